#include "toolkit/docking/XTPDockingPaneLayout.h"

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneAutoHidePanel.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPaneMiniWnd.h"
#include "toolkit/docking/XTPDockingPaneSidePanel.h"
#include "toolkit/docking/XTPDockingPaneSplitterContainer.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"
#include "toolkit/foundation/XTPProfileExchange.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "toolkit/foundation/XTPPropExchangeArchive.h"
#include "framework/Archive.h"
#include "framework/Exception.h"
#include "framework/ScopeGuard.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <exception>
#include <set>
#include <utility>

namespace {

// The schema this code writes; older layouts lack the keys that came later.
constexpr long LayoutCurrentSchema = 38;
// Fewer objects than the top splitter and the client container cannot make a layout.
constexpr long LayoutMinimumObjects = 2;

CString LayoutSectionName(long number)
{
    CString name;
    name.Format(L"Pane-%d", static_cast<int>(number));
    return name;
}

// Puts the number map into the exchange's context slot for the duration of a load and gives the
// previous value back afterwards, whatever way the load ends.
class LayoutContextScope {
public:
    LayoutContextScope(CXTPPropExchange* px, XTP_DOCKINGPANE_NUMBERS* numbers)
        : m_px(px), m_previous(px->m_pContext)
    {
        px->m_pContext = numbers;
    }
    LayoutContextScope(const LayoutContextScope&) = delete;
    LayoutContextScope& operator=(const LayoutContextScope&) = delete;
    ~LayoutContextScope() { m_px->m_pContext = m_previous; }

private:
    CXTPPropExchange* m_px;
    void* m_previous;
};

}    // namespace

BOOL ExchangeLayoutNumber(CXTPPropExchange* px, const wchar_t* name, long& value)
{
    if (px && px->IsLoading())
        return ExchangeLongPropertyDefault(px, name, value, 0);
    return ExchangeLongProperty(px, name, value);
}

const XTP_DOCKINGPANE_NUMBERS* XTP_DOCKINGPANE_NUMBERS::From(CXTPPropExchange* px)
{
    return px && px->IsLoading() ? static_cast<const XTP_DOCKINGPANE_NUMBERS*>(px->m_pContext) : nullptr;
}

CXTPDockingPaneLayout::CXTPDockingPaneLayout(CXTPDockingPaneManager* manager) : m_pManager(manager)
{
    if (!manager)
        return;
    m_pClient = manager->CreatePaneObject(xtpPaneTypeClient, this);
    CXTPDockingPaneBase* top = manager->CreatePaneObject(xtpPaneTypeSplitterContainer, this);
    if (m_pClient && top) {
        static_cast<CXTPDockingPaneSplitterContainer*>(top)->Init(m_pClient, TRUE, manager->GetSite());
        m_pTopContainer = top;
    }
    // (last: a constructor that throws has no destructor to take this back)
    manager->OnLayoutLife(this, TRUE);
}

CXTPDockingPaneLayout::~CXTPDockingPaneLayout()
{
    Free();
    if (CXTPDockingPaneManager* manager = std::exchange(m_pManager, nullptr))
        manager->OnLayoutLife(this, FALSE);
}

void CXTPDockingPaneLayout::Free()
{
    // A window still out holds a container that is about to go.
    for (CXTPDockingPaneAutoHidePanel* panel : m_wndPanels) {
        if (panel && panel->GetActiveWnd())
            panel->GetActiveWnd()->Close();
    }
    m_pTopContainer = nullptr;
    m_pClient = nullptr;
    for (CXTPDockingPaneAutoHidePanel*& panel : m_wndPanels)
        panel = nullptr;
    m_lstPanes.clear();
    // Take the list first: a node's release may run code that asks this layout for its objects.
    CXTPDockingPaneBaseList objects;
    objects.swap(m_lstObjects);
    for (CXTPDockingPaneBase* node : objects)
        node->Release();
    for (CXTPDockingPaneSplitterWnd*& margin : m_wndMargins) {
        AfxDeleteObject(margin);
        margin = nullptr;
    }
}

BOOL CXTPDockingPaneLayout::IsValid() const
{
    return m_pTopContainer && m_pClient && m_pClient->GetType() == xtpPaneTypeClient && m_pManager;
}

CXTPDockingPaneSplitterContainer* CXTPDockingPaneLayout::GetTopContainer() const
{
    return static_cast<CXTPDockingPaneSplitterContainer*>(m_pTopContainer);
}

XTP_DOCKINGPANE_INFO* CXTPDockingPaneLayout::FindPaneInfo(const CXTPDockingPane* pane)
{
    for (XTP_DOCKINGPANE_INFO& info : m_lstPanes) {
        if (info.pPane == pane)
            return &info;
    }
    return nullptr;
}

int CXTPDockingPaneLayout::GetObjectSide(CXTPDockingPaneBase* object) const
{
    for (CXTPDockingPaneBase* node = object; node;) {
        if (node->GetType() == xtpPaneTypeMiniWnd)
            return 4;
        CXTPDockingPaneBase* parent = node->GetContainer();
        if (!parent || node == m_pClient)
            return -1;
        if (parent->GetType() == xtpPaneTypeAutoHidePanel)
            return static_cast<CXTPDockingPaneAutoHidePanel*>(parent)->GetDirection();
        if (parent->GetType() == xtpPaneTypeSidePanel)
            return static_cast<CXTPDockingPaneSidePanel*>(parent)->GetDirection();
        if (parent->GetType() == xtpPaneTypeSplitterContainer && m_pClient && parent->ContainsPane(m_pClient)) {
            auto* splitter = static_cast<CXTPDockingPaneSplitterContainer*>(parent);
            const CXTPDockingPaneBaseList& children = splitter->GetPanes();
            for (CXTPDockingPaneBase* child : children) {
                if (child == node)
                    return splitter->IsHorizontal() ? 0 : 2;    // before the client's branch
                if (child->ContainsPane(m_pClient))
                    return splitter->IsHorizontal() ? 1 : 3;
            }
        }
        node = parent;
    }
    return -1;
}

void CXTPDockingPaneLayout::RecalcLayout(CWnd* frame, CRect rect, AFX_SIZEPARENTPARAMS* params)
{
    // Placing reaches the owner (a panel closing the group it slid out, a pane shown for the
    // first time asking for its window), who may close or move panes, apply another layout or
    // end the manager. This layout and the node being placed stay alive to the end, and the pass
    // stops at a node that has left the arrangement: what the answer made is laid out by the
    // pass it asked for.
    CXTPCmdTargetRef<CCmdTarget> keepThis(this);
    // The auto-hide panels take their strips first, in side order.
    for (int side = 0; side < 4; ++side) {
        CXTPDockingPaneAutoHidePanel* panel = m_wndPanels[side];
        if (!panel)
            continue;
        CXTPDockingPaneNodeHold keepPanel(panel);
        panel->OnSizeParentPanel(frame, rect, params);
        if (!panel->IsInOwnLayout())
            return;
    }
    const int margin = m_pManager ? m_pManager->m_nClientMargin : 0;
    if (params && params->hDWP) {
        if (margin == 0) {
            for (CXTPDockingPaneSplitterWnd*& strip : m_wndMargins) {
                AfxDeleteObject(strip);
                strip = nullptr;
            }
        } else {
            const CRect strips[4] = {
                CRect(rect.left, rect.top, rect.left + margin, rect.bottom),
                CRect(rect.right - margin, rect.top, rect.right, rect.bottom),
                CRect(rect.left + margin, rect.top, rect.right - margin, rect.top + margin),
                CRect(rect.left + margin, rect.bottom - margin, rect.right - margin, rect.bottom),
            };
            for (int i = 0; i < 4; ++i) {
                if (!m_wndMargins[i]) {
                    m_wndMargins[i] = new CXTPDockingPaneSplitterWnd();
                    m_wndMargins[i]->CreateMargin(m_pManager, i >= 2);
                }
                if (HWND window = m_wndMargins[i]->GetSafeHwnd()) {
                    ::SetWindowPos(window, HWND_TOP, strips[i].left, strips[i].top, strips[i].Width(),
                                   strips[i].Height(), SWP_NOACTIVATE);
                    ::InvalidateRect(window, nullptr, FALSE);
                }
            }
        }
    }
    rect.DeflateRect(margin, margin);
    if (m_pClient)
        m_pClient->OnSizeParent(frame, rect, params);
    if (CXTPDockingPaneBase* top = m_pTopContainer) {
        CXTPDockingPaneNodeHold keepTop(top);
        top->OnSizeParent(frame, rect, params);
        if (!top->IsInOwnLayout())
            return;
    }
    // Side panels lie over the view's place, inside the inset, once that place is known.
    if (params && params->hDWP && m_pManager) {
        CRect area(params->rect);
        const CRect& inset = m_pManager->m_rcSideDockingMargin;
        area.DeflateRect(inset.left, inset.top, inset.right, inset.bottom);
        CXTPDockingPaneSidePanel::RepositionSidePanels(m_pManager, frame, area);
    }
}

CRect CXTPDockingPaneLayout::MeasureRoom(CWnd* site, CRect area, std::vector<XTP_DOCKINGPANE_ROOM>* rooms)
{
    if (rooms)
        rooms->clear();
    if (!IsValid())
        return CRect();
    AFX_SIZEPARENTPARAMS params;
    params.rect = area;
    params.hDWP = nullptr;    // measuring: nothing moves
    RecalcLayout(site, area, &params);
    const CRect view = m_pManager->IsClientHidden() ? CRect() : CRect(params.rect);
    if (!rooms)
        return view;
    // Where the panels slide their groups out and the side panels lie: the docked tree's place.
    const CRect docked = m_pTopContainer->GetPaneWindowRect();
    auto limited = [](long value, const POINT& minimum, const POINT& maximum, bool alongX) {
        const long low = alongX ? minimum.x : minimum.y;
        const long high = std::max(low, alongX ? maximum.x : maximum.y);
        return std::clamp(value, low, high);
    };
    for (const XTP_DOCKINGPANE_INFO& info : m_lstPanes) {
        XTP_DOCKINGPANE_ROOM room;
        room.pPane = info.pPane;
        CXTPDockingPaneBase* group = info.pPane ? info.pPane->GetContainer() : nullptr;
        CXTPDockingPaneBase* holder = group ? group->GetContainer() : nullptr;
        CXTPDockingPaneBase* root = group;
        while (root && root->GetContainer())
            root = root->GetContainer();
        MINMAXINFO limits{};
        if (!group) {
            // closed: no room
        } else if (holder && holder->GetType() == xtpPaneTypeAutoHidePanel) {
            // A pane slides out at its own docking size, within its group's limits.
            group->GetMinMaxInfo(&limits);
            const int side = static_cast<CXTPDockingPaneAutoHidePanel*>(holder)->GetDirection();
            const bool alongX = side == xtpPaneDockLeft || side == xtpPaneDockRight;
            const CSize& docking = info.pPane->m_szDocking;
            const long out = limited(alongX ? docking.cx : docking.cy, limits.ptMinTrackSize, limits.ptMaxTrackSize,
                                     alongX);
            room.szRoom = alongX ? CSize(std::min<long>(out, docked.Width()), docked.Height())
                                 : CSize(docked.Width(), std::min<long>(out, docked.Height()));
        } else if (root->GetType() == xtpPaneTypeSidePanel) {
            root->GetMinMaxInfo(&limits);
            const CRect& rect = root->m_rcWindow;
            room.szRoom = CSize(std::min<long>(limited(rect.Width(), limits.ptMinTrackSize, limits.ptMaxTrackSize, true),
                                               docked.Width()),
                                std::min<long>(limited(rect.Height(), limits.ptMinTrackSize, limits.ptMaxTrackSize, false),
                                               docked.Height()));
        } else if (root->GetType() == xtpPaneTypeMiniWnd) {
            // A frame collapsed to its caption grows back to its full height on hover.
            const auto* floating = static_cast<const CXTPDockingPaneMiniWnd*>(root);
            const CRect& rect = root->m_rcWindow;
            room.szRoom = CSize(rect.Width(), floating->m_bCollapsed ? floating->GetExpandedHeight() : rect.Height());
        } else if (root == m_pTopContainer) {
            room.szRoom = group->GetPaneWindowRect().Size();
        }
        rooms->push_back(room);
    }
    return view;
}

void CXTPDockingPaneLayout::Copy(CXTPDockingPaneLayout* source)
{
    Free();
    if (!source)
        return;
    // A floating window made for a clone is sized as it is made, and would lay its panes out at
    // once: each pane shown asks the owner for its window, and the owner would find neither the
    // panes nor their records yet, nor could it close the frame or apply another layout without
    // pulling the copy from under this loop. The windows lay out once the copy is whole (each
    // floating window has asked for its idle time). The mark is undone on every way out: a clone
    // that throws (memory running out) must not leave every floating window of this layout
    // deferring its layout for good.
    ScopedValue copying(m_bCopying, static_cast<BOOL>(!m_bUserLayout));
    // A copy that throws leaves this layout empty, never half made: a half copy has no top
    // container, and saved or applied it would stand for an arrangement nobody made.
    try {
        CopyNodes(source);
    } catch (...) {
        Free();
        throw;
    }
}

void CXTPDockingPaneLayout::CopyNodes(CXTPDockingPaneLayout* source)
{
    CXTPPaneToPaneMap clones;
    // Cloning a root clones what it holds; a copy of the list guards against nodes that a clone
    // appends to the source (none should, but the walk must not depend on it).
    const CXTPDockingPaneBaseList roots = source->m_lstObjects;
    for (CXTPDockingPaneBase* node : roots) {
        if (!node->GetContainer() && clones.find(node) == clones.end())
            node->Clone(this, &clones, 0);
    }
    auto cloneOf = [&clones](CXTPDockingPaneBase* node) -> CXTPDockingPaneBase* {
        if (!node)
            return nullptr;
        auto at = clones.find(node);
        return at == clones.end() ? nullptr : at->second;
    };
    m_pClient = cloneOf(source->m_pClient);
    m_pTopContainer = cloneOf(source->m_pTopContainer);
    for (int side = 0; side < 4; ++side)
        m_wndPanels[side] = static_cast<CXTPDockingPaneAutoHidePanel*>(cloneOf(source->m_wndPanels[side]));
    for (const XTP_DOCKINGPANE_INFO& info : source->m_lstPanes) {
        XTP_DOCKINGPANE_INFO copy;
        copy.pPane = static_cast<CXTPDockingPane*>(cloneOf(info.pPane));
        if (!copy.pPane)
            continue;
        copy.pFloatingHolder = cloneOf(info.pFloatingHolder);
        copy.pDockingHolder = cloneOf(info.pDockingHolder);
        copy.pLastHolder = cloneOf(info.pLastHolder);
        m_lstPanes.push_back(copy);
    }
    // Clones are put together without their windows' bookkeeping; a live layout rebuilds the
    // bars between the children now that every splitter holds its final children.
    if (!m_bUserLayout) {
        for (CXTPDockingPaneBase* node : m_lstObjects) {
            if (node->GetType() == xtpPaneTypeSplitterContainer)
                static_cast<CXTPDockingPaneSplitterContainer*>(node)->UpdateSplitters();
        }
    }
}

void CXTPDockingPaneLayout::MoveObjectToEnd(CXTPDockingPaneBase* object)
{
    auto at = std::find(m_lstObjects.begin(), m_lstObjects.end(), object);
    if (at == m_lstObjects.end())
        return;
    m_lstObjects.erase(at);
    m_lstObjects.push_back(object);
}

int CXTPDockingPaneLayout::CountLevels(const CXTPDockingPaneBase* node)
{
    // Without recursion: the tree being measured may be the one that is too deep.
    int deepest = 0;
    std::vector<std::pair<const CXTPDockingPaneBase*, int>> pending;
    if (node)
        pending.push_back({node, 1});
    while (!pending.empty()) {
        const auto [at, level] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, level);
        if (level > LayoutMaximumDepth)
            continue;    // deep enough to refuse: what lies further down changes nothing
        switch (at->GetType()) {
        case xtpPaneTypeTabbedContainer:
        case xtpPaneTypeSplitterContainer:
        case xtpPaneTypeAutoHidePanel:
        case xtpPaneTypeSidePanel:
            for (const CXTPDockingPaneBase* child : static_cast<const CXTPDockingPaneBaseContainer*>(at)->GetPanes())
                pending.push_back({child, level + 1});
            break;
        case xtpPaneTypeMiniWnd:
            if (const CXTPDockingPaneBase* top = static_cast<const CXTPDockingPaneMiniWnd*>(at)->GetTopContainer())
                pending.push_back({top, level + 1});
            break;
        default:
            break;
        }
    }
    return deepest;
}

BOOL CXTPDockingPaneLayout::CanAdoptChild(const CXTPDockingPaneBase* container, const CXTPDockingPaneBase* node)
{
    if (!container || !node || node == container || node->GetContainer())
        return FALSE;
    int levels = 1;    // the container's own
    for (const CXTPDockingPaneBase* above = container->GetContainer(); above; above = above->GetContainer()) {
        if (above == node || ++levels > LayoutMaximumDepth)
            return FALSE;
    }
    // Laying out, copying and checking a tree walk it recursively, one call per level: a stored
    // nesting without end would take the stack with it.
    return levels + CountLevels(node) <= LayoutMaximumDepth;
}

BOOL CXTPDockingPaneLayout::DoPropExchange(CXTPPropExchange* px)
{
    if (!px)
        return FALSE;
    return px->IsLoading() ? LoadLayout(px) : SaveLayout(px);
}

BOOL CXTPDockingPaneLayout::SaveLayout(CXTPPropExchange* px)
{
    // What the section held and this save does not write goes; what it holds already stays.
    px->BeginRewrite();
    Normalize();

    long count = static_cast<long>(m_lstObjects.size());
    {
        CXTPPropExchangeSection summary(px->GetSection(L"Summary"));
        ExchangeLongProperty(summary.Get(), L"Panes", count);
    }
    px->ExchangeSchemaCurrent();

    // Panes first, in the order of their records, so that a pane keeps its number across saves;
    // then everything else in list order.
    std::vector<CXTPDockingPaneBase*> order;
    std::set<CXTPDockingPaneBase*> numbered;
    for (const XTP_DOCKINGPANE_INFO& info : m_lstPanes) {
        if (std::find(m_lstObjects.begin(), m_lstObjects.end(), info.pPane) != m_lstObjects.end() &&
            numbered.insert(info.pPane).second)
            order.push_back(info.pPane);
    }
    for (CXTPDockingPaneBase* node : m_lstObjects) {
        if (numbered.insert(node).second)
            order.push_back(node);
    }
    for (size_t i = 0; i < order.size(); ++i)
        order[i]->m_nIndex = static_cast<int>(i + 1);

    // Every type comes before any object's keys (a reader makes all objects before it fills
    // them); each section stays open from its type to its keys, as a store may pay for every open.
    std::deque<CXTPPropExchangeSection> sections;
    for (CXTPDockingPaneBase* node : order) {
        CXTPPropExchangeSection& section = sections.emplace_back(px->GetSection(LayoutSectionName(node->m_nIndex)));
        long type = node->GetType();
        ExchangeLongPropertyDefault(section.Get(), L"Type", type, -1);
    }
    for (size_t i = 0; i < order.size(); ++i)
        order[i]->DoPropExchange(sections[i].Get());

    long top = m_pTopContainer ? m_pTopContainer->m_nIndex : 0;
    long client = m_pClient ? m_pClient->m_nIndex : 0;
    {
        CXTPPropExchangeSection summary(px->GetSection(L"Summary"));
        ExchangeLongProperty(summary.Get(), L"TopContainer", top);
        ExchangeLongProperty(summary.Get(), L"Client", client);
    }
    sections.clear();
    return px->EndRewrite();
}

BOOL CXTPDockingPaneLayout::LoadLayout(CXTPPropExchange* px)
{
    if (!px->OpenStore() || !m_pManager)
        return FALSE;
    Free();

    long count = 0;
    {
        CXTPPropExchangeSection summary(px->GetSection(L"Summary"));
        ExchangeLongPropertyDefault(summary.Get(), L"Panes", count, 0);
    }
    if (count < LayoutMinimumObjects)
        return FALSE;
    px->ExchangeSchemaCurrent();

    XTP_DOCKINGPANE_NUMBERS numbers;
    LayoutContextScope context(px, &numbers);
    // Each section stays open from its type to its keys (see saving).
    std::deque<CXTPPropExchangeSection> sections;
    for (long i = 1; i <= count; ++i) {
        CXTPPropExchangeSection& section = sections.emplace_back(px->GetSection(LayoutSectionName(i)));
        long type = -1;
        ExchangeLongPropertyDefault(section.Get(), L"Type", type, -1);
        CXTPDockingPaneBase* node = m_pManager->CreatePaneObject(static_cast<int>(type), this);
        if (!node)
            return FALSE;
        node->m_nIndex = static_cast<int>(i);
        numbers.objects.push_back(node);
    }
    // The objects' list order is their number order here; nodes that load may not add objects,
    // but walk a copy all the same.
    const CXTPDockingPaneBaseList objects = m_lstObjects;
    for (CXTPDockingPaneBase* node : objects) {
        const size_t at = static_cast<size_t>(node->m_nIndex - 1);
        CXTPPropExchangeSection reopened;
        if (at >= sections.size())
            reopened.Reset(px->GetSection(LayoutSectionName(node->m_nIndex)));
        if (!node->DoPropExchange(at < sections.size() ? sections[at].Get() : reopened.Get()))
            return FALSE;
    }

    long top = 0;
    long client = 0;
    CXTPPropExchangeSection summary(px->GetSection(L"Summary"));
    if (!ExchangeLongProperty(summary.Get(), L"TopContainer", top) ||
        !ExchangeLongProperty(summary.Get(), L"Client", client))
        return FALSE;
    CXTPDockingPaneBase* topNode = numbers.Find(top);
    CXTPDockingPaneBase* clientNode = numbers.Find(client);
    if (!topNode || !clientNode || clientNode->GetType() != xtpPaneTypeClient)
        return FALSE;
    m_pTopContainer = topNode;
    m_pClient = clientNode;
    if (!IsLoadedTreeSound()) {
        // An unsound tree must not pass IsValid, or ApplyLayout would take it.
        m_pTopContainer = nullptr;
        m_pClient = nullptr;
        return FALSE;
    }
    return TRUE;
}

BOOL CXTPDockingPaneLayout::IsLoadedTreeSound() const
{
    // The docked tree hangs from a splitter of its own and holds the place of the view.
    if (m_pTopContainer->GetType() != xtpPaneTypeSplitterContainer || m_pTopContainer->GetContainer() ||
        !m_pTopContainer->ContainsPane(m_pClient))
        return FALSE;
    for (CXTPDockingPaneBase* node : m_lstObjects) {
        if (node->GetContainer() || node == m_pTopContainer)
            continue;
        // A root other than the docked tree and the panels would hold panes that show nowhere.
        const int type = node->GetType();
        if ((type == xtpPaneTypeTabbedContainer || type == xtpPaneTypeSplitterContainer) && !node->IsEmpty())
            return FALSE;
    }
    return TRUE;
}

void CXTPDockingPaneLayout::Serialize(CArchive& ar)
{
    CXTPPropExchangeArchive px(ar);
    BOOL done = FALSE;
    try {
        done = DoPropExchange(&px);
    } catch (const CException&) {
        // A stream that ends early or holds nonsense fails the load; what it half filled stays
        // behind for Free, and IsValid keeps it from being applied.
    } catch (const std::exception&) {
        // A damaged length can ask for more memory than there is.
    }
    if (!done && ar.IsLoading()) {
        m_pTopContainer = nullptr;
        m_pClient = nullptr;
    }
}

BOOL CXTPDockingPaneLayout::LoadFromProfile(const wchar_t* name)
{
    if (!name)
        return FALSE;
    try {
        ProfileExchangeHolder profile(TRUE, L"DockingPaneLayouts");
        if (!profile.Get())
            return FALSE;
        CXTPPropExchangeSection section(profile->GetSection(name));
        return DoPropExchange(section.Get());
    } catch (const CException&) {
        // Out of memory part way (the framework's form or the standard one): a failed load, as
        // a damaged one is. What it half filled stays behind for Free, and IsValid keeps it from
        // being applied.
    } catch (const std::exception&) {
    }
    m_pTopContainer = nullptr;
    m_pClient = nullptr;
    return FALSE;
}

void CXTPDockingPaneLayout::SaveToProfile(const wchar_t* name)
{
    ProfileExchangeHolder profile(FALSE, L"DockingPaneLayouts");
    if (!profile.Get() || !name)
        return;
    CXTPPropExchangeSection section(profile->GetSection(name));
    DoPropExchange(section.Get());
}
// ---- Normalize ------------------------------------------------------------------------------

#include <algorithm>
#include <set>

void CXTPDockingPaneLayout::Normalize()
{
    // Tab groups in use: where a pane is now and where its toggles would take it back. The last
    // holder does not count; a group kept only by it is forgotten below instead.
    std::set<CXTPDockingPaneBase*> used;
    for (const XTP_DOCKINGPANE_INFO& info : m_lstPanes) {
        used.insert(info.pFloatingHolder);
        used.insert(info.pDockingHolder);
        used.insert(info.pPane->GetContainer());
    }
    auto drop = [this](CXTPDockingPaneBase* node) {
        if (CXTPDockingPaneBase* parent = node->GetContainer())
            parent->RemovePane(node);
        m_lstObjects.erase(std::find(m_lstObjects.begin(), m_lstObjects.end(), node));
        for (XTP_DOCKINGPANE_INFO& info : m_lstPanes) {
            if (info.pLastHolder == node)
                info.pLastHolder = nullptr;
        }
        node->Release();
    };
    for (bool dropped = true; dropped;) {
        dropped = false;
        // A copy: dropping edits the list, and a dropped node is never met again in it.
        const CXTPDockingPaneBaseList objects = m_lstObjects;
        for (CXTPDockingPaneBase* node : objects) {
            if (node == m_pTopContainer || node == m_pClient)
                continue;
            if (node->GetType() == xtpPaneTypeTabbedContainer) {
                const auto* group = static_cast<CXTPDockingPaneBaseContainer*>(node);
                // A group that still holds panes is never dropped, record or not.
                if (used.count(node) || !group->GetPanes().empty())
                    continue;
                drop(node);
                dropped = true;
            } else if (node->GetType() == xtpPaneTypeSidePanel) {
                if (!static_cast<CXTPDockingPaneSidePanel*>(node)->GetPanes().empty())
                    continue;
                drop(node);
                dropped = true;
            } else if (node->GetType() == xtpPaneTypeMiniWnd) {
                // A floating window whose content went elsewhere has nothing left to show.
                if (static_cast<CXTPDockingPaneMiniWnd*>(node)->GetTopContainer())
                    continue;
                drop(node);
                dropped = true;
            } else if (node->GetType() == xtpPaneTypeSplitterContainer) {
                auto* splitter = static_cast<CXTPDockingPaneSplitterContainer*>(node);
                const CXTPDockingPaneBaseList& children = splitter->GetPanes();
                if (children.empty()) {
                    drop(node);
                    dropped = true;
                    continue;
                }
                CXTPDockingPaneBase* parent = splitter->GetContainer();
                if (children.size() != 1 || !parent || parent->GetType() != xtpPaneTypeSplitterContainer)
                    continue;
                auto* outer = static_cast<CXTPDockingPaneSplitterContainer*>(parent);
                if (outer->GetPanes().size() != 1)
                    continue;
                // A lone child of a lone child: its own child takes its place in the outer one.
                CXTPDockingPaneBase* child = children.front();
                splitter->m_lstPanes.clear();
                splitter->UpdateSplitters();
                outer->Replace(splitter, child);
                child->OnParentContainerChanged(outer);
                splitter->SetParentContainer(nullptr);
                drop(node);
                dropped = true;
            }
        }
    }
}
