#include "toolkit/docking/XTPDockingPaneSidePanel.h"

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneContext.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPanePaintManager.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"
#include "toolkit/foundation/XTPCmdTargetRef.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "toolkit/foundation/XTPResourceManager.h"
#include "toolkit/foundation/XTPToolTipContext.h"
#include "framework/ScopeGuard.h"
#include "framework/window/Dc.h"

#include <algorithm>
#include <vector>

namespace {

constexpr UINT SidePanelIdleMessage = 0x0363;    // the framework's idle update

// Actions reported to the owner.
constexpr int SidePanelActionClosing = 2;
constexpr int SidePanelActionClosed = 3;
constexpr int SidePanelActionUnpinning = 8;
constexpr int SidePanelActionUnpinned = 9;
constexpr int SidePanelActionDragging = 17;
constexpr int SidePanelActionPinning = 18;
constexpr int SidePanelActionPinned = 19;

constexpr int SidePanelBorder = 3;         // sizing border on the free edges
constexpr int SidePanelCorner = 11;        // length of a sizing corner along each edge
constexpr int SidePanelFrameExtra = 6;     // border around the tab group, both sides together
constexpr LONG SidePanelMaxTrack = 32000;

BOOL SidePanelIsHorizontalEdge(int direction)
{
    return direction == xtpPaneDockTop || direction == xtpPaneDockBottom;
}

int SidePanelClampInt(int value, int low, int high)
{
    return std::max(low, std::min(value, std::max(low, high)));
}

// Sorts records [first, last) by position; equal positions keep their order.
void SidePanelSortByPosition(std::vector<CXTPDockingPaneSidePanel::SidePanelRecord>& records, size_t first,
                             size_t last)
{
    std::stable_sort(records.begin() + static_cast<std::ptrdiff_t>(first),
                     records.begin() + static_cast<std::ptrdiff_t>(last),
                     [](const auto& a, const auto& b) { return a.position < b.position; });
}

}    // namespace

CXTPDockingPaneSidePanel::CXTPDockingPaneSidePanel(CXTPDockingPaneLayout* layout)
    : CXTPDockingPaneBaseContainer(xtpPaneTypeSidePanel, layout)
{
    m_nStepsCount = dockingcollapse::StepCount();
    m_nStep = m_nStepsCount;
    m_arrCaptionButtons.push_back(new CXTPDockingPaneCaptionButton(XTP_IDS_DOCKINGPANE_CLOSE, this));
    m_arrCaptionButtons.push_back(new CXTPDockingPaneCaptionButton(XTP_IDS_DOCKINGPANE_AUTOHIDE, this));
}

CXTPDockingPaneSidePanel::~CXTPDockingPaneSidePanel()
{
    if (m_hWnd)
        DestroyWindow();
}

void CXTPDockingPaneSidePanel::Release()
{
    // The layout lets go: the window goes now, not when the last other holder lets go.
    if (m_hWnd)
        DestroyWindow();
    InternalRelease();
}

// ---- Content -----------------------------------------------------------------------------------

CXTPDockingPaneTabbedContainer* CXTPDockingPaneSidePanel::GetContainer() const
{
    return m_lstPanes.empty() ? nullptr : static_cast<CXTPDockingPaneTabbedContainer*>(m_lstPanes.front());
}

CXTPDockingPane* CXTPDockingPaneSidePanel::GetSelectedPane() const
{
    CXTPDockingPaneTabbedContainer* container = GetContainer();
    return container ? container->GetSelectedPane() : nullptr;
}

CString CXTPDockingPaneSidePanel::GetTitle() const
{
    CXTPDockingPaneTabbedContainer* container = GetContainer();
    return container ? container->GetTitle() : CString();
}

BOOL CXTPDockingPaneSidePanel::CreatePanelWindow()
{
    if (m_hWnd)
        return TRUE;
    CXTPDockingPaneManager* manager = GetManager();
    CWnd* site = manager ? manager->GetSite() : nullptr;
    if (!site || !site->GetSafeHwnd())
        return FALSE;
    m_pDockingSite = site;
    // Hidden until the frame layout places it: an unplaced panel would flash at the origin.
    return CMiniFrameWnd::CreateEx(0, L"XTPDockingPaneSidePanel", L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                   CRect(0, 0, 0, 0), site, 0);
}

void CXTPDockingPaneSidePanel::CreateContainer()
{
    CXTPDockingPaneLayout* layout = GetLayout();
    if (m_hWnd || !layout || layout->m_bUserLayout)
        return;
    CreatePanelWindow();
}

BOOL CXTPDockingPaneSidePanel::Init(CXTPDockingPaneBase* object, int direction, CRect rect)
{
    CXTPDockingPaneManager* manager = GetManager();
    if (!manager || !object)
        return FALSE;
    CXTPDockingPaneBaseList panes;
    if (object->GetType() == xtpPaneTypeDockingPane)
        panes.push_back(object);
    else
        object->FindPane(xtpPaneTypeDockingPane, &panes);
    if (panes.empty())
        return FALSE;
    m_rcWindow = rect;
    m_direction = direction;
    // The window comes first: a move that cannot finish must leave the panes where they were.
    CreateContainer();
    if (!m_hWnd)
        return FALSE;
    auto* group = static_cast<CXTPDockingPaneTabbedContainer*>(
        manager->CreatePaneObject(xtpPaneTypeTabbedContainer, GetLayout()));
    if (!group)
        return FALSE;
    group->SetDockingSite(this);
    group->m_szDocking = object->m_szDocking;
    AddContainer(group);
    // The last pane leaving the active group tells the owner, who may apply another layout there
    // or end the manager: the panel, its group and the pane stay alive to the end, and the move
    // stops once one of them left the arrangement.
    CXTPDockingPaneNodeHold keepThis(this);
    CXTPDockingPaneNodeHold keepGroup(group);
    for (CXTPDockingPaneBase* node : panes) {
        auto* pane = static_cast<CXTPDockingPane*>(node);
        if (CXTPDockingPaneBase* parent = pane->GetContainer()) {
            CXTPDockingPaneNodeHold keepPane(pane);
            parent->RemovePane(pane);
            if (!IsInOwnLayout() || !group->IsInOwnLayout() || !pane->IsInOwnLayout() || pane->GetContainer())
                return FALSE;
        }
        group->AddPane(pane, TRUE);
        if (!IsInOwnLayout() || !group->IsInOwnLayout())
            return FALSE;
    }
    OnFocusChanged();
    return TRUE;
}

void CXTPDockingPaneSidePanel::AddContainer(CXTPDockingPaneBase* container)
{
    if (!container)
        return;
    CreateContainer();
    m_lstPanes.push_back(container);
    container->SetParentContainer(this);
    container->OnParentContainerChanged(this);
    // (after the parent change, which hands the group its parent's site: the panel's own site is
    // the frame, while the group lives inside the panel)
    container->SetDockingSite(this);
    auto* group = static_cast<CXTPDockingPaneTabbedContainer*>(container);
    // The panel draws the caption; the group's own would repeat it.
    group->SetShowCaption(FALSE);
    // A group made on the frame (moved here from a docked place) becomes the panel's child.
    if (HWND window = group->GetPaneHwnd(); window && m_hWnd && ::GetParent(window) != m_hWnd)
        ::SetParent(window, m_hWnd);
    CXTPDockingPaneBaseList panes;
    group->FindPane(xtpPaneTypeDockingPane, &panes);
    for (CXTPDockingPaneBase* pane : panes)
        pane->SetDockingSite(this);
}

void CXTPDockingPaneSidePanel::SetPanelPosition(int direction, CRect rect)
{
    m_direction = direction;
    m_rcWindow = rect;
    if (CXTPDockingPaneLayout* layout = GetLayout())
        layout->MoveObjectToEnd(this);
    // (the layout places the panes, which ask the owner for their windows: see SetCollapsedSize)
    CXTPDockingPaneNodeHold hold(this);
    if (CXTPDockingPaneManager* manager = GetManager())
        manager->RecalcFrameLayout(this, FALSE);
    if (!IsInOwnLayout())
        return;
    Refresh(TRUE);
}

void CXTPDockingPaneSidePanel::RemovePane(CXTPDockingPaneBase* container)
{
    auto at = std::find(m_lstPanes.begin(), m_lstPanes.end(), container);
    if (at == m_lstPanes.end())
        return;
    m_lstPanes.erase(at);
    container->SetParentContainer(nullptr);
    if (m_lstPanes.empty() && m_hWnd)
        DestroyWindow();
}

void CXTPDockingPaneSidePanel::OnChildContainerChanged(CXTPDockingPaneBase*)
{
    // New content starts folded: a panel pinned off and grown back shrinks to its caption strip
    // at the next layout, and grows again on hover.
    m_bExpanded = FALSE;
    m_nStep = 0;
    if (!m_hWnd)
        return;
    if (IsEmpty()) {
        DestroyWindow();
    } else {
        ::PostMessageW(m_hWnd, SidePanelIdleMessage, 0, 0);
    }
    if (CXTPDockingPaneManager* manager = GetManager())
        manager->RecalcFrameLayout(nullptr, TRUE);
}

void CXTPDockingPaneSidePanel::Copy(CXTPDockingPaneBase* source, CXTPPaneToPaneMap* map, DWORD flags)
{
    CXTPDockingPaneBase::Copy(source, map, flags);
    auto* other = static_cast<CXTPDockingPaneSidePanel*>(source);
    m_direction = other->m_direction;
    m_rcWindow = other->m_rcWindow;
    m_bCollapsed = other->m_bCollapsed;
    m_bExpanded = FALSE;
    m_nStep = m_bCollapsed ? 0 : m_nStepsCount;
    CXTPDockingPaneManager* manager = GetManager();
    m_pDockingSite = manager ? manager->GetSite() : nullptr;
    if (CXTPDockingPaneTabbedContainer* container = other->GetContainer()) {
        if (CXTPDockingPaneBase* clone = container->Clone(GetLayout(), map, flags))
            AddContainer(clone);
    }
}

BOOL CXTPDockingPaneSidePanel::DoPropExchange(CXTPPropExchange* px)
{
    if (!CXTPDockingPaneBase::DoPropExchange(px))
        return FALSE;
    long direction = m_direction;
    RECT rect = m_rcWindow;
    BOOL collapsed = m_bCollapsed;
    CXTPDockingPaneTabbedContainer* container = GetContainer();
    long number = container ? container->m_nIndex : 0;
    if (!ExchangeLongProperty(px, L"Direction", direction))
        return FALSE;
    ExchangeRectProperty(px, L"WindowRect", rect, RECT{});
    ExchangeBoolProperty(px, L"Collapsed", collapsed, FALSE);
    if (!ExchangeLayoutNumber(px, L"TopContaner", number))
        return FALSE;
    if (px->IsStoring())
        return TRUE;

    const XTP_DOCKINGPANE_NUMBERS* numbers = XTP_DOCKINGPANE_NUMBERS::From(px);
    CXTPDockingPaneBase* node = numbers ? numbers->Find(number) : nullptr;
    // Only a tab group that sits nowhere else can be the panel's content; an edge outside the
    // four would place the panel nowhere.
    if (!node || node->GetType() != xtpPaneTypeTabbedContainer || !CXTPDockingPaneLayout::CanAdoptChild(this, node) ||
        direction < xtpPaneDockLeft || direction > xtpPaneDockBottom)
        return FALSE;
    m_direction = static_cast<int>(direction);
    m_rcWindow = XTPDockingPaneLoadedRect(rect);
    m_bCollapsed = collapsed ? TRUE : FALSE;
    m_bExpanded = FALSE;
    m_nStep = m_bCollapsed ? 0 : m_nStepsCount;
    AddContainer(node);
    return TRUE;
}

// ---- Questions -----------------------------------------------------------------------------------

int CXTPDockingPaneSidePanel::GetCaptionSize() const
{
    CXTPDockingPanePaintManager* paint = GetPaintManager();
    if (!paint)
        return ::GetSystemMetrics(SM_CYSMCAPTION) + 2;
    // The strip's thickness does not depend on the panel's size; any roomy rectangle gives it.
    const CRect strip = paint->GetSidePanelCaptionRect(CRect(0, 0, 1000, 1000), m_direction);
    return (IsHorizontalEdge() ? strip.Height() : strip.Width()) + 2;
}

void CXTPDockingPaneSidePanel::GetMinMaxInfo(LPMINMAXINFO info) const
{
    CXTPDockingPaneBase::GetMinMaxInfo(info);
    if (CXTPDockingPaneTabbedContainer* container = GetContainer())
        container->GetMinMaxInfo(info);
    // The caption strip that the paint manager takes from the group's place (without the 2 pixels
    // of GetCaptionSize, which places and folds the panel).
    CXTPDockingPanePaintManager* paint = GetPaintManager();
    const int caption = paint ? paint->GetCaptionHeight() : GetCaptionSize();
    // Along the edge the frame around the group; across it the caption strip as well.
    const CSize extra = IsHorizontalEdge() ? CSize(SidePanelFrameExtra, caption + SidePanelFrameExtra)
                                           : CSize(caption + SidePanelFrameExtra, SidePanelFrameExtra);
    info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x + extra.cx, 2 * caption);
    info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y + extra.cy, 2 * caption);
    info->ptMaxTrackSize.x = std::min<LONG>(info->ptMaxTrackSize.x + extra.cx, SidePanelMaxTrack);
    info->ptMaxTrackSize.y = std::min<LONG>(info->ptMaxTrackSize.y + extra.cy, SidePanelMaxTrack);
}

BOOL CXTPDockingPaneSidePanel::IsCaptionButtonVisible(CXTPDockingPaneCaptionButton* button) const
{
    CXTPDockingPane* pane = GetSelectedPane();
    switch (button->GetID()) {
    case XTP_IDS_DOCKINGPANE_CLOSE:
        return pane && !(pane->GetOptions() & xtpPaneNoCloseable);
    case XTP_IDS_DOCKINGPANE_AUTOHIDE:
        button->SetState(m_bCollapsed ? xtpPanePinPushed : 0);
        return pane && !(pane->GetOptions() & xtpPaneNoHideable);
    default:
        return TRUE;
    }
}

CRect CXTPDockingPaneSidePanel::GetCaptionRect() const
{
    CXTPDockingPanePaintManager* paint = GetPaintManager();
    if (!paint || !m_hWnd)
        return CRect(0, 0, 0, 0);
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    return paint->GetSidePanelCaptionRect(client, m_direction);
}

CXTPDockingPaneCaptionButton* CXTPDockingPaneSidePanel::HitTestCaptionButton(CPoint point) const
{
    for (CXTPDockingPaneCaptionButton* button : m_arrCaptionButtons) {
        if (button->IsVisible() && button->PtInRect(point))
            return button;
    }
    return nullptr;
}

BOOL CXTPDockingPaneSidePanel::HasFocusInside() const
{
    HWND focus = ::GetFocus();
    return focus && m_hWnd && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
}

// ---- Drawing and refreshing -------------------------------------------------------------------

void CXTPDockingPaneSidePanel::Invalidate()
{
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CXTPDockingPaneSidePanel::Refresh(BOOL)
{
    if (!m_hWnd)
        return;
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
}

void CXTPDockingPaneSidePanel::OnFocusChanged()
{
    CXTPDockingPaneTabbedContainer* container = GetContainer();
    if (!container)
        return;
    CXTPDockingPaneNodeHold hold(this);
    // The group's check tells the owner of the activation: it may apply another layout there or
    // end the manager, leaving this panel and its group out of the arrangement.
    CXTPDockingPaneNodeHold holdContainer(container);
    container->OnFocusChanged();
    if (!IsInOwnLayout() || !container->IsInOwnLayout() || container->GetContainer() != this)
        return;
    const BOOL active = container->IsActive();
    if (active != m_bActive) {
        m_bActive = active;
        Refresh(FALSE);
    }
}

void CXTPDockingPaneSidePanel::OnPaint()
{
    CPaintDC paintDC(this);
    CXTPBufferDC buffer(paintDC);
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    if (CXTPDockingPanePaintManager* paint = GetPaintManager())
        paint->DrawSidePanel(&buffer, this, client, m_direction);
}

void CXTPDockingPaneSidePanel::PlaceContainer()
{
    CXTPDockingPaneTabbedContainer* container = GetContainer();
    CXTPDockingPanePaintManager* paint = GetPaintManager();
    if (!container || !paint || !m_hWnd)
        return;
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    paint->AdjustSidePanelClientRect(client, m_direction);
    client.right = std::max(client.right, client.left);
    client.bottom = std::max(client.bottom, client.top);
    // A placement, not a measuring pass: the group's selected pane is sized to what the group
    // leaves of it and asks the owner for its window (which may end this panel: see callers).
    AFX_SIZEPARENTPARAMS params;
    params.hDWP = ::BeginDeferWindowPos(4);
    container->OnSizeParent(this, client, &params);
    if (params.hDWP)
        ::EndDeferWindowPos(params.hDWP);
}

void CXTPDockingPaneSidePanel::RecalcLayout(BOOL)
{
    // The frame's layout places the panel; the panel's own layout only fills it.
    if (!m_hWnd)
        return;
    m_nIdleFlags &= ~(idleLayout | idleNotify);
    PlaceContainer();
}

// ---- Edge layout ------------------------------------------------------------------------------

void CXTPDockingPaneSidePanel::ArrangeRecords(std::vector<SidePanelRecord>& records, int areaLength)
{
    const size_t count = records.size();
    if (count == 0)
        return;
    SidePanelSortByPosition(records, 0, count);
    auto at = [&records](int index) {
        for (size_t k = 0; k < records.size(); ++k) {
            if (records[k].index == index)
                return k;
        }
        return records.size();
    };

    // Each panel in list order pushes the panels before it in the list out of its way; a panel
    // later in the list was moved there later and keeps its place. Only the records a walk went
    // over are sorted again: the others did not move.
    for (int i = 1; i < static_cast<int>(count); ++i) {
        const size_t k = at(i);
        int start = records[k].position;
        size_t first = k;
        for (size_t j = k; j-- > 0;) {
            SidePanelRecord& other = records[j];
            if (other.End() <= start)
                break;
            first = j;
            if (other.index < i) {
                other.position = start - other.length;
                start = other.position;
            }
        }
        int end = records[k].End();
        size_t last = k + 1;
        for (size_t j = k + 1; j < count && records[j].position < end; ++j) {
            SidePanelRecord& other = records[j];
            last = j + 1;
            if (other.index < i) {
                other.position = end;
                end = other.End();
            }
        }
        SidePanelSortByPosition(records, first, k);
        SidePanelSortByPosition(records, k + 1, last);
    }

    // Back inside the far end, then inside the near end.
    int limit = areaLength;
    for (size_t j = count; j-- > 0;) {
        if (records[j].End() <= limit)
            break;
        records[j].position = limit - records[j].length;
        limit = records[j].position;
    }
    int runningEnd = 0;
    for (size_t j = 0; j < count; ++j) {
        if (records[j].position >= runningEnd)
            break;
        records[j].position = runningEnd;
        runningEnd = records[j].End();
    }

    // Still too long together: every panel gives up its share of the excess.
    int total = records.back().End();
    int over = total - areaLength;
    if (over > 0) {
        int sum = 0;
        const int n = static_cast<int>(count);
        for (SidePanelRecord& record : records) {
            record.position = sum;
            const int cut = total > 0 ? static_cast<int>(static_cast<long long>(over) * record.length / total) : over / n;
            const int old = record.length;
            record.length -= cut;
            sum += record.length;
            total -= old;
            over -= cut;
        }
    }
}

void CXTPDockingPaneSidePanel::RepositionSidePanels(CXTPDockingPaneManager* manager, CWnd*, CRect area)
{
    CXTPDockingPaneLayout* layout = manager ? manager->GetLayout() : nullptr;
    if (!layout)
        return;
    std::vector<CXTPDockingPaneSidePanel*> groups[4];
    std::vector<CXTPDockingPaneNodeHold> holds;
    for (CXTPDockingPaneBase* node : layout->GetObjects()) {
        if (node->GetType() != xtpPaneTypeSidePanel || node->IsEmpty())
            continue;
        auto* panel = static_cast<CXTPDockingPaneSidePanel*>(node);
        holds.emplace_back(panel);
        if (panel->m_direction >= 0 && panel->m_direction < 4)
            groups[panel->m_direction].push_back(panel);
    }
    for (int direction = 0; direction < 4; ++direction) {
        const BOOL horizontal = SidePanelIsHorizontalEdge(direction);
        std::vector<SidePanelRecord> records;
        for (CXTPDockingPaneSidePanel* panel : groups[direction]) {
            MINMAXINFO limits{};
            panel->GetMinMaxInfo(&limits);
            const CRect& rect = panel->m_rcWindow;
            const int width = SidePanelClampInt(rect.Width(), limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x);
            const int height = SidePanelClampInt(rect.Height(), limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y);
            SidePanelRecord record;
            record.position = horizontal ? rect.left : rect.top;
            record.length = horizontal ? width : height;
            record.depth = std::min(horizontal ? height : width, horizontal ? area.Height() : area.Width());
            record.index = static_cast<int>(records.size());
            record.panel = panel;
            records.push_back(record);
        }
        ArrangeRecords(records, horizontal ? area.Width() : area.Height());
        for (size_t k = 0; k < records.size(); ++k) {
            records[k].panel->m_nOrder = static_cast<int>(k);
            records[k].panel->PlacePanel(records[k], area);
            // Placing a panel may end its shrink, which tells the owner: an answer that applies
            // another layout or closes the frame releases the panels listed here (held above).
            if (!records[k].panel->IsInOwnLayout())
                return;
        }
    }
}

void CXTPDockingPaneSidePanel::StopCollapsing()
{
    if (!m_bCollapsing)
        return;
    m_nStep = 0;
    m_bExpanded = FALSE;
    dockingcollapse::Steps<CXTPDockingPaneSidePanel>::EndCollapsing(*this);
}

void CXTPDockingPaneSidePanel::PlacePanel(const SidePanelRecord& record, CRect area)
{
    if (!m_hWnd)
        return;
    // (declared first: the flag below is restored before the hold lets go)
    CXTPDockingPaneNodeHold hold(this);
    ScopedValue inLayout(m_bInLayout, TRUE);
    m_rcArea = area;
    // A running shrink ends here and the owner hears that the panel collapsed: its answer may
    // release this panel (another layout, the frame closed).
    StopCollapsing();
    if (!m_hWnd || !IsInOwnLayout())
        return;
    const int caption = GetCaptionSize();
    int depth = record.depth;
    if (!m_bCollapsed || m_bExpanded)
        depth = std::max(depth, caption);
    m_nFullDepth = std::max(record.depth, caption);
    if (m_bCollapsed && !m_bExpanded)
        depth = caption;
    const BOOL horizontal = IsHorizontalEdge();
    const int width = horizontal ? record.length : depth;
    const int height = horizontal ? depth : record.length;
    int x = area.left;
    int y = area.top;
    switch (m_direction) {
    case xtpPaneDockLeft: y = area.top + record.position; break;
    case xtpPaneDockRight: x = area.right - width; y = area.top + record.position; break;
    case xtpPaneDockTop: x = area.left + record.position; break;
    default: x = area.left + record.position; y = area.bottom - height; break;
    }
    ::SetWindowPos(m_hWnd, HWND_TOP, x, y, width, height, SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
    // (a new size lays the panel out at once, and its pane asks the owner for its window)
    if (!m_hWnd || !IsInOwnLayout())
        return;
    PlaceContainer();
}

// ---- Collapse to caption ----------------------------------------------------------------------

void CXTPDockingPaneSidePanel::SetCollapsedSize(BOOL activate)
{
    if (!m_hWnd)
        return;
    const int steps = std::max(1, m_nStepsCount);
    const int depth = std::max(GetCaptionSize(), m_nFullDepth * m_nStep / steps);
    CRect rect;
    ::GetWindowRect(m_hWnd, &rect);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(m_hWnd), reinterpret_cast<LPPOINT>(&rect), 2);
    // The panel keeps the side that lies on the frame's edge.
    switch (m_direction) {
    case xtpPaneDockLeft: rect.right = rect.left + depth; break;
    case xtpPaneDockRight: rect.left = rect.right - depth; break;
    case xtpPaneDockTop: rect.bottom = rect.top + depth; break;
    default: rect.top = rect.bottom - depth; break;
    }
    UINT flags = SWP_NOACTIVATE;
    if (!activate)
        flags |= SWP_NOZORDER;
    // Each step places the pane, which asks the owner for its window: an answer that applies
    // another layout or closes the frame ends this panel.
    CXTPDockingPaneNodeHold hold(this);
    ::SetWindowPos(m_hWnd, HWND_TOP, rect.left, rect.top, rect.Width(), rect.Height(), flags);
    if (!m_hWnd || !IsInOwnLayout())
        return;
    PlaceContainer();
    if (!m_hWnd || !IsInOwnLayout())
        return;
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void CXTPDockingPaneSidePanel::TogglePin()
{
    if (!m_hWnd)
        return;
    CXTPDockingPaneNodeHold hold(this);
    if (!m_bCollapsed) {
        if (NotifyPanes(SidePanelActionPinning))
            return;
        Collapse(TRUE);
        Refresh(TRUE);
        NotifyPanes(SidePanelActionPinned);
        return;
    }
    if (NotifyPanes(SidePanelActionUnpinning))
        return;
    const BOOL fullyExpanded = m_bExpanded && m_nStep == m_nStepsCount && !m_bCollapsing;
    m_bCollapsed = m_bExpanded = m_bCollapsing = FALSE;
    m_nStep = m_nStepsCount;
    if (m_hWnd) {
        KillTimer(dockingcollapse::kTimerCheck);
        KillTimer(dockingcollapse::kTimerAnimate);
        if (!fullyExpanded)
            SetCollapsedSize(FALSE);
    }
    Refresh(TRUE);
    NotifyPanes(SidePanelActionUnpinned);
}

void CXTPDockingPaneSidePanel::Collapse(BOOL keepExpanded)
{
    dockingcollapse::Steps<CXTPDockingPaneSidePanel>::Collapse(*this, keepExpanded);
}

void CXTPDockingPaneSidePanel::Expand()
{
    dockingcollapse::Steps<CXTPDockingPaneSidePanel>::Expand(*this);
}

void CXTPDockingPaneSidePanel::OnTimer(UINT_PTR id)
{
    (void)dockingcollapse::Steps<CXTPDockingPaneSidePanel>::OnTimer(*this, id);
}

// ---- Mouse ------------------------------------------------------------------------------------

LRESULT CXTPDockingPaneSidePanel::OnNcHitTest(CPoint screen)
{
    if (m_bCollapsed && !m_bExpanded)
        return HTCLIENT;
    CRect window;
    ::GetWindowRect(m_hWnd, &window);
    const CPoint local(screen.x - window.left, screen.y - window.top);
    const int width = window.Width();
    const int height = window.Height();
    const bool onLeft = local.x < SidePanelBorder;
    const bool onRight = local.x >= width - SidePanelBorder;
    const bool onTop = local.y < SidePanelBorder;
    const bool onBottom = local.y >= height - SidePanelBorder;
    if (!onLeft && !onRight && !onTop && !onBottom)
        return HTCLIENT;
    // The edge on the frame's side stays put; along the edges that may move, the corners reach
    // 11 pixels in.
    const BOOL horizontal = IsHorizontalEdge();
    const bool canTop = horizontal ? m_direction == xtpPaneDockBottom : true;
    const bool canBottom = horizontal ? m_direction == xtpPaneDockTop : true;
    const bool canLeft = horizontal ? true : m_direction == xtpPaneDockRight;
    const bool canRight = horizontal ? true : m_direction == xtpPaneDockLeft;
    const bool sideBorder = onLeft || onRight;
    const bool endBorder = onTop || onBottom;
    const bool top = canTop && (onTop || (sideBorder && local.y < SidePanelCorner));
    const bool bottom = canBottom && (onBottom || (sideBorder && local.y >= height - SidePanelCorner));
    const bool left = canLeft && (onLeft || (endBorder && local.x < SidePanelCorner));
    const bool right = canRight && (onRight || (endBorder && local.x >= width - SidePanelCorner));
    int code = HTMAXBUTTON;    // 9: the base the parts add up on
    if (top)
        code += 3;
    else if (bottom)
        code += 6;
    if (left)
        code += 1;
    else if (right)
        code += 2;
    // A border where nothing may move is inert: not the caption, not a button.
    return code == HTMAXBUTTON ? HTBORDER : code;
}

void CXTPDockingPaneSidePanel::TrackSize(UINT hit, CPoint start)
{
    CHandlingScope handling;    // a loop: what its messages end is freed once it is over
    CXTPDockingPaneManager* manager = GetManager();
    if (!manager || !m_hWnd || ::GetCapture())
        return;
    CXTPDockingPaneNodeHold hold(this);
    if (CXTPDockingPane* pane = GetSelectedPane())
        manager->ShowPane(pane, TRUE);
    // (the activation reaches the owner, who may apply another layout or end the manager)
    if (!m_hWnd || !IsInOwnLayout())
        return;
    Expand();
    // (expanding asks the owner as well)
    if (!m_hWnd || !IsInOwnLayout())
        return;
    if (CXTPDockingPaneLayout* layout = GetLayout())
        layout->MoveObjectToEnd(this);

    // The sizing starts from where the panel shows, which a neighbour may have pushed it to.
    CRect startRect;
    ::GetWindowRect(m_hWnd, &startRect);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(m_hWnd), reinterpret_cast<LPPOINT>(&startRect), 2);
    startRect.OffsetRect(-m_rcArea.TopLeft());
    m_rcWindow = startRect;

    const int part = static_cast<int>(hit) - HTMAXBUTTON;
    const bool moveTop = part >= 3 && part < 6;
    const bool moveBottom = part >= 6;
    const bool moveLeft = part % 3 == 1;
    const bool moveRight = part % 3 == 2;

    HWND window = m_hWnd;
    ::SetCapture(window);
    BOOL quit = FALSE;
    WPARAM quitCode = 0;
    while (::GetCapture() == window) {
        MSG msg;
        if (!::GetMessageW(&msg, nullptr, 0, 0)) {
            // WM_QUIT ends the loop; the program's own loop must see it too.
            quit = TRUE;
            quitCode = msg.wParam;
            break;
        }
        if (msg.message == WM_CANCELMODE || msg.message == WM_RBUTTONDOWN)
            break;
        if (msg.message == WM_KEYDOWN) {
            if (msg.wParam == VK_ESCAPE)
                break;
            continue;
        }
        if (msg.message != WM_MOUSEMOVE && msg.message != WM_LBUTTONUP) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
            continue;
        }
        CPoint cursor;
        if (msg.message == WM_LBUTTONUP) {
            // The release carries the pointer's last place, and the system need not send a move
            // before it: the panel ends where the button went up.
            cursor = CPoint(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
            ::ClientToScreen(msg.hwnd, &cursor);
        } else {
            ::GetCursorPos(&cursor);
        }
        const CSize delta = cursor - start;
        CRect rect = startRect;
        if (moveLeft)
            rect.left += delta.cx;
        if (moveRight)
            rect.right += delta.cx;
        if (moveTop)
            rect.top += delta.cy;
        if (moveBottom)
            rect.bottom += delta.cy;
        MINMAXINFO limits{};
        GetMinMaxInfo(&limits);
        // The edge opposite the moving one stays where it was.
        const int width = SidePanelClampInt(rect.Width(), limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x);
        const int height = SidePanelClampInt(rect.Height(), limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y);
        if (moveLeft)
            rect.left = rect.right - width;
        else
            rect.right = rect.left + width;
        if (moveTop)
            rect.top = rect.bottom - height;
        else
            rect.bottom = rect.top + height;
        // (a message dispatched above may have closed the frame and its manager)
        if (!IsInOwnLayout())
            break;
        if (rect != m_rcWindow) {
            m_rcWindow = rect;
            RepositionSidePanels(GetManager(), GetManager()->GetSite(), m_rcArea);
        }
        if (!::IsWindow(window) || msg.message == WM_LBUTTONUP)
            break;
    }
    if (::GetCapture() == window)
        ::ReleaseCapture();
    if (quit)
        ::PostQuitMessage(static_cast<int>(quitCode));
}

void CXTPDockingPaneSidePanel::OnLButtonDown(CPoint point)
{
    CXTPDockingPaneManager* manager = GetManager();
    if (!manager)
        return;
    CXTPDockingPaneNodeHold hold(this);
    if (m_bCollapsed && !m_bExpanded) {
        Expand();
        // (expanding asks the owner, who may apply another layout or end the manager)
        if (!m_hWnd || !IsInOwnLayout())
            return;
        ::UpdateWindow(m_hWnd);
    }
    if (CXTPDockingPane* pane = GetSelectedPane())
        GetManager()->ShowPane(pane, TRUE);
    // (the activation reaches the owner, who may apply another layout or end the manager)
    if (!m_hWnd || !IsInOwnLayout())
        return;
    // A disabled button is part of the caption: a press there drags.
    if (CXTPDockingPaneCaptionButton* button = HitTestCaptionButton(point); button && button->IsEnabled()) {
        if (button->Click(this, point, TRUE))
            OnCaptionButtonClick(button);
        return;
    }
    if (!GetCaptionRect().PtInRect(point))
        return;
    // A caption drag: the owner may refuse it; the drag itself belongs to the manager's drag
    // context, which takes the panel's tab group from here. The ghost is the panel as it stands,
    // so a panel moved along its edge keeps the size the user gave it (the group's docking size
    // is the size it had before it came here).
    if (IsPrimaryMouseButtonDown() && !NotifyPanes(SidePanelActionDragging)) {
        CXTPDockingPaneTabbedContainer* container = GetContainer();
        if (CXTPDockingPaneContext* context = GetManager()->GetDockingContext(); context && container && m_hWnd) {
            CPoint screen = point;
            ::ClientToScreen(m_hWnd, &screen);
            CRect window;
            ::GetWindowRect(m_hWnd, &window);
            context->StartDrag(container, screen, window);
        }
    }
}

void CXTPDockingPaneSidePanel::OnLButtonDblClk(CPoint point)
{
    CXTPDockingPaneManager* manager = GetManager();
    CXTPDockingPaneTabbedContainer* container = GetContainer();
    if (!manager || !container || HitTestCaptionButton(point) || !GetCaptionRect().PtInRect(point))
        return;
    manager->ToggleDocking(container);
}

void CXTPDockingPaneSidePanel::OnRButtonUp(CPoint point)
{
    CXTPDockingPaneManager* manager = GetManager();
    if (!manager)
        return;
    XTP_DOCKINGPANE_CLICK click;
    click.pPane = GetSelectedPane();
    click.pContainer = this;
    CPoint screen = point;
    ::ClientToScreen(m_hWnd, &screen);
    click.pt = screen;
    CXTPDockingPaneNodeHold hold(this);
    manager->NotifyOwner(XTP_DPN_CONTEXTMENU, reinterpret_cast<LPARAM>(&click));
}

void CXTPDockingPaneSidePanel::OnMouseMove(CPoint point)
{
    if (UpdateCaptionButtonsHot(point))
        Refresh(FALSE);
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof(track);
    track.hwndTrack = m_hWnd;
    track.dwFlags = TME_LEAVE;
    if (m_bCollapsed && !m_bExpanded) {
        track.dwFlags |= TME_HOVER;
        UINT hover = HOVER_DEFAULT;
        ::SystemParametersInfoW(SPI_GETMOUSEHOVERTIME, 0, &hover, 0);
        track.dwHoverTime = hover;
    }
    ::TrackMouseEvent(&track);
}

void CXTPDockingPaneSidePanel::OnCaptionButtonClick(CXTPDockingPaneCaptionButton* button)
{
    if (button->GetID() == XTP_IDS_DOCKINGPANE_CLOSE)
        ClosePanes();
    else if (button->GetID() == XTP_IDS_DOCKINGPANE_AUTOHIDE)
        TogglePin();
}

void CXTPDockingPaneSidePanel::ClosePanes()
{
    CXTPDockingPaneManager* manager = GetManager();
    if (!manager)
        return;
    // The list comes first: closing the last pane destroys this window while its handler runs.
    CXTPDockingPaneBaseList panes;
    FindPane(xtpPaneTypeDockingPane, &panes);
    std::vector<CXTPCmdTargetRef<CXTPDockingPane>> closable;
    for (CXTPDockingPaneBase* node : panes) {
        auto* pane = static_cast<CXTPDockingPane*>(node);
        if (!(pane->GetOptions() & xtpPaneNoCloseable))
            closable.emplace_back(pane);
    }
    CXTPDockingPaneNodeHold hold(this);
    for (const auto& held : closable) {
        CXTPDockingPane* pane = held.Get();
        // The owner may apply another layout or end the manager while it answers: the panes of
        // the old arrangement are then left alone (their containers may be gone).
        if (!pane->IsInOwnLayout())
            break;
        CXTPDockingPaneBase* container = pane->GetContainer();
        if (!container || GetManager()->NotifyAction(SidePanelActionClosing, pane, container) || !pane->IsInOwnLayout())
            continue;
        GetManager()->ClosePane(pane);
        if (CXTPDockingPaneManager* live = pane->IsInOwnLayout() ? GetManager() : nullptr)
            live->NotifyAction(SidePanelActionClosed, pane, container);
    }
}

INT_PTR CXTPDockingPaneSidePanel::OnToolHitTest(CPoint point, tagTOOLINFOW* ti) const
{
    for (CXTPDockingPaneCaptionButton* button : m_arrCaptionButtons) {
        if (!button->IsVisible() || !button->GetRect().PtInRect(point))
            continue;
        if (ti) {
            const CString text = GetResourceManager()->LoadString(static_cast<UINT>(button->GetID()));
            CXTPToolTipContext::SetToolInfo(ti, m_hWnd, static_cast<UINT_PTR>(button->GetID()), button->GetRect(), text);
        }
        return button->GetID();
    }
    return -1;
}

LRESULT CXTPDockingPaneSidePanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (CXTPDockingPaneManager* manager = GetManager()) {
        if (CXTPToolTipContext* tips = manager->GetToolTipContext())
            tips->RelayMouseMessage(this, message, wParam, lParam);
    }
    const CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_PRINTCLIENT: {
        CRect client;
        ::GetClientRect(m_hWnd, &client);
        if (CXTPDockingPanePaintManager* paint = GetPaintManager())
            paint->DrawSidePanel(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), this, client, m_direction);
        return 0;
    }
    case WM_ERASEBKGND:
        return TRUE;
    case WM_SIZE: {
        const LRESULT result = CMiniFrameWnd::WindowProc(message, wParam, lParam);
        Invalidate();
        return result;
    }
    case WM_NCHITTEST:
        return OnNcHitTest(point);
    case WM_NCLBUTTONDOWN:
        if (wParam >= HTLEFT && wParam <= HTBOTTOMRIGHT) {
            TrackSize(static_cast<UINT>(wParam), point);
            return 0;
        }
        if (wParam == HTBORDER)
            return 0;
        break;
    case WM_LBUTTONDOWN:
        OnLButtonDown(point);
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(point);
        return 0;
    case WM_RBUTTONUP:
        OnRButtonUp(point);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(point);
        return 0;
    case WM_MOUSELEAVE:
        for (CXTPDockingPaneCaptionButton* button : m_arrCaptionButtons)
            button->m_bSelected = FALSE;
        Refresh(FALSE);
        return 0;
    case WM_MOUSEHOVER: {
        HWND root = ::GetAncestor(m_hWnd, GA_ROOT);
        if (m_bCollapsed && !m_bExpanded && root && ::GetForegroundWindow() == root)
            Expand();
        return 0;
    }
    case WM_TIMER:
        if (wParam == dockingcollapse::kTimerCheck || wParam == dockingcollapse::kTimerAnimate) {
            OnTimer(wParam);
            return 0;
        }
        break;
    case SidePanelIdleMessage:
        Refresh(TRUE);
        break;
    case WM_DESTROY:
        for (UINT_PTR timer : {dockingcollapse::kTimerCheck, dockingcollapse::kTimerAnimate})
            ::KillTimer(m_hWnd, timer);
        m_bActive = FALSE;
        m_bCollapsing = FALSE;
        break;
    default:
        break;
    }
    return CMiniFrameWnd::WindowProc(message, wParam, lParam);
}
