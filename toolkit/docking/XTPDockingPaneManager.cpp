#include "toolkit/docking/XTPDockingPaneManager.h"

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneContext.h"
#include "toolkit/docking/XTPDockingPaneAutoHidePanel.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneMiniWnd.h"
#include "toolkit/docking/XTPDockingPaneSidePanel.h"
#include "toolkit/docking/XTPDockingPaneTheme.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPToolTipContext.h"
#include "toolkit/docking/XTPDockingPaneSplitterContainer.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"
#include "framework/window/FrameWnd.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/docking/XTPDockingPaneKeyboardHook.h"

#include <algorithm>
#include <vector>

namespace {

// Whether node is still one of the layout's objects (an owner's answer may release nodes).
bool ManagerHoldsNode(CXTPDockingPaneLayout* layout, const CXTPDockingPaneBase* node)
{
    const CXTPDockingPaneBaseList& objects = layout->GetObjects();
    return std::find(objects.begin(), objects.end(), node) != objects.end();
}

// The layout's floating frames that have a window now, each held: a walk over them reaches the
// owner, whose answer may release the arrangement; a held frame keeps its address, so that it
// cannot be mistaken for a new node born there (ManagerHoldsNode then tells that it left).
struct ManagerHeldFrames {
    std::vector<CXTPDockingPaneMiniWnd*> frames;
    std::vector<CXTPDockingPaneNodeHold> holds;
};

ManagerHeldFrames ManagerFloatingFrames(CXTPDockingPaneLayout* layout)
{
    ManagerHeldFrames held;
    if (!layout)
        return held;
    for (CXTPDockingPaneBase* object : layout->GetObjects()) {
        if (object->GetType() == xtpPaneTypeMiniWnd && object->GetPaneHwnd()) {
            held.frames.push_back(static_cast<CXTPDockingPaneMiniWnd*>(object));
            held.holds.emplace_back(object);
        }
    }
    return held;
}

}    // namespace

CXTPDockingPaneManager::CXTPDockingPaneManager()
{
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    RegisterWndClass(instance, L"XTPDockingPaneSplitter", 0);
    RegisterWndClass(instance, L"XTPDockingPaneTabbedContainer", CS_DBLCLKS);
    RegisterWndClass(instance, L"XTPDockingPaneManager", 0);
    RegisterWndClass(instance, L"XTPDockingPaneAutoHidePanel", 0);
    RegisterWndClass(instance, L"XTPDockingPaneMiniWnd", CS_DBLCLKS);
    RegisterWndClass(instance, L"XTPDockingPaneSidePanel", CS_DBLCLKS);
    m_pImageManager = new CXTPImageManager();
    if (HMODULE user = ::GetModuleHandleW(L"USER32"))
        m_pfnSetLayeredWindowAttributes = reinterpret_cast<SetLayeredWindowAttributesFn>(
            reinterpret_cast<void*>(::GetProcAddress(user, "SetLayeredWindowAttributes")));
    m_pToolTipContext = new CXTPToolTipContext();
    m_pDockingContext = new CXTPDockingPaneContext();
    m_pDockingContext->m_pManager = this;
    SetTheme(0);
    // The containers' drop targets need OLE on this thread.
    m_bOleInitialized = SUCCEEDED(::OleInitialize(nullptr));
}

void CXTPDockingPaneManager::SetThemedFloatingFrames(BOOL themed)
{
    m_bThemedFloatingFrames = themed;
    ChangeFloatingFrames([](CXTPDockingPaneMiniWnd* frame) { frame->OnThemedFramesChanged(); });
}

void CXTPDockingPaneManager::ChangeFloatingFrames(void (*change)(CXTPDockingPaneMiniWnd* frame))
{
    // Each change resizes a window, which the owner hears of (and leaving collapse mode too); an
    // answer that applies another layout or closes the frame frees the layout's list and the
    // windows: the frames are walked from a copy, each held, and one that left the layout is
    // passed over.
    const std::shared_ptr<bool> alive = m_pAlive;
    const ManagerHeldFrames held = ManagerFloatingFrames(m_pLayout);
    for (CXTPDockingPaneMiniWnd* frame : held.frames) {
        if (!*alive)
            return;
        if (!m_pLayout || !ManagerHoldsNode(m_pLayout, frame))
            continue;
        change(frame);
    }
}

void CXTPDockingPaneManager::SetFloatingFrameOpacity(int alpha)
{
    m_nFloatingFramesOpacity = alpha;
    ChangeFloatingFrames([](CXTPDockingPaneMiniWnd* frame) { frame->UpdateTransparency(); });
}

CXTPDockingPaneManager::~CXTPDockingPaneManager()
{
    // The hook must never reach a manager that is gone, whatever happened to its site window.
    if (CXTPDockingPaneKeyboardHook* hook = CXTPDockingPaneKeyboardHook::GetExisting())
        hook->Install(this, FALSE);
    // A container held across a nested loop (a tab drag, the drag context) outlives the layout and
    // this manager, and leaves its strip registration when it dies: it must not find the theme's
    // tab paint manager there, released below. Detached now, as a theme change does.
    DetachTabStrips();
    // The layout goes first: its nodes still reach the paint manager through this manager.
    *m_pAlive = false;
    if (CXTPDockingPaneLayout* layout = std::exchange(m_pLayout, nullptr))
        layout->InternalRelease();
    // A layout held past this point (by a node's handler still running, or by the application)
    // must not reach this manager: its nodes then find no manager and stand down.
    for (CXTPDockingPaneLayout* layout : std::exchange(m_lstLayouts, {}))
        layout->ForgetManager();
    if (CXTPDockingPane* active = std::exchange(m_pActivePane, nullptr))
        active->InternalRelease();
    if (CXTPDockingPanePaintManager* paint = std::exchange(m_pPaintManager, nullptr))
        paint->InternalRelease();
    if (CXTPImageManager* images = std::exchange(m_pImageManager, nullptr))
        images->InternalRelease();
    if (CXTPToolTipContext* tips = std::exchange(m_pToolTipContext, nullptr))
        tips->InternalRelease();
    delete std::exchange(m_pDockingContext, nullptr);
    if (m_bOleInitialized)
        ::OleUninitialize();
}

CXTPDockingPaneLayout* CXTPDockingPaneManager::CreateLayout()
{
    return new CXTPDockingPaneLayout(this);
}

void CXTPDockingPaneManager::OnLayoutLife(CXTPDockingPaneLayout* layout, BOOL alive)
{
    if (!layout)
        return;
    auto at = std::find(m_lstLayouts.begin(), m_lstLayouts.end(), layout);
    if (alive && at == m_lstLayouts.end())
        m_lstLayouts.push_back(layout);
    else if (!alive && at != m_lstLayouts.end())
        m_lstLayouts.erase(at);
}

LRESULT CXTPDockingPaneManager::NotifyOwner(UINT code, LPARAM parameter)
{
    HWND target = nullptr;
    if (GetSafeHwnd())
        target = ::GetWindow(GetSafeHwnd(), GW_OWNER);
    if (!target && m_pSite)
        target = m_pSite->GetSafeHwnd();
    if (!target || !::IsWindow(target))
        return 0;
    return ::SendMessageW(target, XTPWM_DOCKINGPANE_NOTIFY, code, parameter);
}

CXTPDockingPaneBase* CXTPDockingPaneManager::CreatePaneObject(int type, CXTPDockingPaneLayout* layout)
{
    // A node enters its layout's list as its construction begins: when memory runs out part way,
    // the layout must not keep (and later release) a node that no longer exists.
    const size_t listed = layout ? layout->GetObjects().size() : 0;
    try {
        return NewPaneObject(type, layout);
    } catch (...) {
        if (layout)
            layout->ForgetObjectsAfter(listed);
        throw;
    }
}

CXTPDockingPaneBase* CXTPDockingPaneManager::NewPaneObject(int type, CXTPDockingPaneLayout* layout)
{
    switch (type) {
    case xtpPaneTypeDockingPane:
        return new CXTPDockingPane(layout);
    case xtpPaneTypeSplitterContainer:
        return new CXTPDockingPaneSplitterContainer(layout);
    case xtpPaneTypeTabbedContainer:
        return new CXTPDockingPaneTabbedContainer(layout);
    case xtpPaneTypeClient:
        return new CXTPDockingPaneClientContainer(layout);
    case xtpPaneTypeMiniWnd:
        return new CXTPDockingPaneMiniWnd(layout);
    case xtpPaneTypeAutoHidePanel:
        return new CXTPDockingPaneAutoHidePanel(layout);
    case xtpPaneTypeSidePanel:
        return new CXTPDockingPaneSidePanel(layout);
    default:
        return nullptr;
    }
}

BOOL CXTPDockingPaneManager::NotifyAction(int action, CXTPDockingPane* pane, CXTPDockingPaneBase* container,
                                          int direction)
{
    if (!pane)
        return FALSE;
    XTP_DOCKINGPANE_ACTION record;
    record.action = action;
    record.bCancel = (pane->GetEnabledState() & 0x2) == 0;
    record.pPane = pane;
    record.pDockContainer = container;
    record.dockDirection = direction;
    NotifyOwner(XTP_DPN_ACTION, reinterpret_cast<LPARAM>(&record));
    return record.bCancel;
}

std::vector<CXTPDockingPaneTabbedContainer*> CXTPDockingPaneManager::DetachTabStrips()
{
    std::vector<CXTPDockingPaneTabbedContainer*> strips;
    if (!m_pLayout)
        return strips;
    for (CXTPDockingPaneBase* node : m_pLayout->GetObjects()) {
        if (node->GetType() == xtpPaneTypeTabbedContainer) {
            auto* tabbed = static_cast<CXTPDockingPaneTabbedContainer*>(node);
            tabbed->AttachTabPaintManager(nullptr);
            strips.push_back(tabbed);
        }
    }
    return strips;
}

void CXTPDockingPaneManager::SetTheme(int theme)
{
    // The strips leave the old theme's tab paint manager before it goes.
    const std::vector<CXTPDockingPaneTabbedContainer*> strips = DetachTabStrips();
    if (CXTPDockingPanePaintManager* old = std::exchange(m_pPaintManager, nullptr))
        old->InternalRelease();
    m_pPaintManager = XTPDockingPanePaintThemes::CreateDockingPaneTheme(theme);
    for (CXTPDockingPaneTabbedContainer* tabbed : strips) {
        if (tabbed->GetSafeHwnd())
            tabbed->AttachTabPaintManager(m_pPaintManager->GetTabPaintManager());
    }
    // A drawn floating frame is as high as the theme's caption: its non-client area is measured
    // again, not just repainted.
    if (m_bThemedFloatingFrames) {
        const std::shared_ptr<bool> alive = m_pAlive;
        ChangeFloatingFrames([](CXTPDockingPaneMiniWnd* frame) { frame->OnThemedFramesChanged(); });
        if (!*alive)
            return;
    }
    RedrawPanes();
}

void CXTPDockingPaneManager::RedrawPanes()
{
    if (!GetSafeHwnd() || !m_pLayout)
        return;
    for (XTP_DOCKINGPANE_INFO& info : m_pLayout->GetPaneList()) {
        CXTPDockingPane* pane = info.pPane;
        // A site that is no frame (the manager in a dialog or a plain window) is laid out by the
        // WM_SIZE this posts; a frame, the floating ones included, at its next idle time.
        RecalcFrameLayout(pane, TRUE);
        if (CXTPDockingPaneBase* container = pane->GetContainer()) {
            container->Invalidate();
            // A side panel draws the caption of the group it holds.
            if (CXTPDockingPaneBase* holder = container->GetContainer(); holder && holder->GetType() == xtpPaneTypeSidePanel)
                holder->Invalidate();
        }
    }
}

void CXTPDockingPaneManager::RefreshFloatingFrames()
{
    // Each window laid out here asks again at its end: the walk that runs already covers it.
    if (m_bRefreshingFloatingFrames || !m_pLayout)
        return;
    m_bRefreshingFloatingFrames = TRUE;
    // Laying a window out shows its panes, which ask the owner for their windows: the owner may
    // end this manager or apply another layout there.
    const std::shared_ptr<bool> alive = m_pAlive;
    const ManagerHeldFrames held = ManagerFloatingFrames(m_pLayout);
    for (CXTPDockingPaneMiniWnd* frame : held.frames) {
        if (!m_pLayout || !ManagerHoldsNode(m_pLayout, frame))
            continue;
        if (frame->GetSafeHwnd())
            frame->RecalcLayout();
        if (!*alive)
            return;
    }
    m_bRefreshingFloatingFrames = FALSE;
}

void CXTPDockingPaneManager::RecalcFrameLayout(CXTPDockingPaneBase* node, BOOL delay)
{
    CWnd* site = node ? node->GetDockingSite() : m_pSite;
    if (!site || !::IsWindow(site->GetSafeHwnd()))
        return;
    if (!site->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
        // A site that is no frame (a dialog, a plain window) lays its panes out on WM_SIZE. Many
        // delayed requests make one message: a second one waiting would lay out twice for nothing.
        HWND window = site->GetSafeHwnd();
        CRect client;
        ::GetClientRect(window, &client);
        const LPARAM size = MAKELPARAM(client.Width(), client.Height());
        MSG waiting;
        if (!delay)
            ::SendMessageW(window, WM_SIZE, SIZE_RESTORED, size);
        else if (!::PeekMessageW(&waiting, window, WM_SIZE, WM_SIZE, PM_NOREMOVE))
            ::PostMessageW(window, WM_SIZE, SIZE_RESTORED, size);
        return;
    }
    auto* frame = static_cast<CFrameWnd*>(site);
    if (delay) {
        frame->DelayRecalcLayout(FALSE);
        // The idle message lays the frame out once the queue reaches it, also where the
        // application's idle time does not come (a modal loop, a floating window).
        ::PostMessageW(frame->GetSafeHwnd(), 0x0363, 0, 0);
    }
    else
        frame->RecalcLayout(FALSE);
}

void CXTPDockingPaneManager::SetActivePane(BOOL activate, CXTPDockingPane* pane)
{
    if (activate && pane && pane != m_pActivePane) {
        // The pane that loses the activation hears it while it is still the active one, and is
        // let go before the new one is stored.
        if (CXTPDockingPane* old = m_pActivePane) {
            // (an owner that ends this manager here hears of no activation; one that applies
            // another layout frees the new pane with the arrangement it was in, unless held)
            const std::shared_ptr<bool> alive = m_pAlive;
            CXTPDockingPaneNodeHold hold(pane);
            NotifyAction(xtpPaneActionDeactivated, old);
            if (!*alive || !pane->IsInOwnLayout())
                return;
            if (m_pActivePane == old) {
                m_pActivePane = nullptr;
                old->InternalRelease();
            } else if (m_pActivePane) {
                return;    // the owner's answer activated a pane itself: that one stands
            }
            // (an answer that cleared the activation itself released the old pane already)
            // A pane the answer closed is still in the layout, among the closed ones: it has no
            // container then, and is not stored as active.
            if (!pane->GetContainer())
                return;
        }
        pane->InternalAddRef();
        m_pActivePane = pane;
        NotifyAction(xtpPaneActionActivated, pane);
    } else if (!activate && pane && pane == m_pActivePane) {
        CXTPDockingPane* old = std::exchange(m_pActivePane, nullptr);
        NotifyAction(xtpPaneActionDeactivated, old);
        old->InternalRelease();
    }
}

namespace {
const CXTPDockingPaneBaseList kManagerNoNodes;
const CXTPDockingPaneInfoList kManagerNoPanes;
}    // namespace

const CXTPDockingPaneBaseList& CXTPDockingPaneManager::GetContainerList() const
{
    return m_pLayout ? m_pLayout->GetObjects() : kManagerNoNodes;
}

const CXTPDockingPaneInfoList& CXTPDockingPaneManager::GetPaneInfoList() const
{
    return m_pLayout ? m_pLayout->GetPaneList() : kManagerNoPanes;
}

CXTPDockingPaneBase* CXTPDockingPaneManager::GetClientContainer() const
{
    return m_pLayout ? m_pLayout->m_pClient : nullptr;
}

CXTPDockingPaneSplitterContainer* CXTPDockingPaneManager::GetTopContainer() const
{
    return m_pLayout ? m_pLayout->GetTopContainer() : nullptr;
}

void CXTPDockingPaneManager::UpdateFocus()
{
    HWND focus = ::GetFocus();
    if (focus == m_hwndLastFocus || !m_pLayout)
        return;
    m_hwndLastFocus = focus;
    // Copy: a container's focus check may notify the owner, who may change the layout or end
    // this manager.
    const CXTPDockingPaneBaseList objects = m_pLayout->GetObjects();
    const std::shared_ptr<bool> alive = m_pAlive;
    for (CXTPDockingPaneBase* node : objects) {
        if (!*alive || !m_pLayout)
            return;
        // (a node the owner's answers released meanwhile is no longer in the layout)
        const CXTPDockingPaneBaseList& live = m_pLayout->GetObjects();
        if (std::find(live.begin(), live.end(), node) == live.end())
            continue;
        const int type = node->GetType();
        if (type == xtpPaneTypeTabbedContainer || type == xtpPaneTypeMiniWnd || type == xtpPaneTypeSidePanel)
            node->OnFocusChanged();
    }
}

BOOL CXTPDockingPaneManager::InstallInFrame(CWnd* frame, BOOL addClipping)
{
    if (!frame || !::IsWindow(frame->GetSafeHwnd()) || m_pSite)
        return FALSE;
    HWND frameWnd = frame->GetSafeHwnd();
    if (addClipping) {
        const LONG_PTR style = ::GetWindowLongPtrW(frameWnd, GWL_STYLE);
        if ((style & (WS_CLIPCHILDREN | WS_CLIPSIBLINGS)) != (WS_CLIPCHILDREN | WS_CLIPSIBLINGS))
            ::SetWindowLongPtrW(frameWnd, GWL_STYLE, style | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
    }
    if (!CreateEx(0, L"XTPDockingPaneManager", L"", WS_CHILD, CRect(0, 0, 0, 0), frame, 1300))
        return FALSE;
    m_pSite = frame;
    if (CXTPDockingPaneLayout* old = std::exchange(m_pLayout, CreateLayout()))
        old->InternalRelease();
    m_pLayout->m_bUserLayout = FALSE;
    if (HMENU menu = ::GetSystemMenu(frameWnd, FALSE)) {
        wchar_t text[128] = {};
        if (::GetMenuStringW(menu, SC_MOVE, text, static_cast<int>(sizeof(text) / sizeof(text[0])), MF_BYCOMMAND) > 0)
            m_strMove = text;
    }
    // Navigation asked for before there was a site could not register then.
    if (m_dwKeyboardNavigation)
        SetKeyboardNavigation(m_dwKeyboardNavigation);
    return TRUE;
}

CXTPDockingPane* CXTPDockingPaneManager::CreatePane(int id, CRect rect, int direction, CXTPDockingPaneBase* neighbour)
{
    if (!m_pLayout)
        return nullptr;
    auto* pane = static_cast<CXTPDockingPane*>(CreatePaneObject(xtpPaneTypeDockingPane, m_pLayout));
    if (!pane)
        return nullptr;
    pane->SetID(id);
    pane->SetDockingRect(rect.left, rect.top, rect.right, rect.bottom);
    XTP_DOCKINGPANE_INFO info;
    info.pPane = pane;
    m_pLayout->GetPaneList().push_back(info);
    DockPaneInternal(pane, direction, neighbour);
    UpdateHolders();
    return pane;
}

BOOL CXTPDockingPaneManager::DockPaneInternal(CXTPDockingPaneBase* object, int direction,
                                              CXTPDockingPaneBase* neighbour)
{
    if (!m_pLayout || !object)
        return FALSE;
    // Find the place before anything is made: a pane wrapped in a tab group that then has
    // nowhere to go would be lost with its pane.
    neighbour = ResolveDockNeighbour(neighbour);
    if (!neighbour || object->ContainsPane(neighbour))
        return FALSE;
    CWnd* site = neighbour->GetDockingSite();
    const BOOL horizontal = direction == xtpPaneDockLeft || direction == xtpPaneDockRight;
    const BOOL after = direction == xtpPaneDockRight || direction == xtpPaneDockBottom;

    if (object->GetType() == xtpPaneTypeDockingPane) {
        auto* tabbed = static_cast<CXTPDockingPaneTabbedContainer*>(CreatePaneObject(xtpPaneTypeTabbedContainer, m_pLayout));
        if (!tabbed)
            return FALSE;
        tabbed->Init(static_cast<CXTPDockingPane*>(object), site);
        object = tabbed;
    }

    auto* top = m_pLayout->GetTopContainer();
    if (neighbour == top) {
        if (top->IsHorizontal() == horizontal) {
            top->Insert(object, nullptr, after);
        } else {
            auto* outer = static_cast<CXTPDockingPaneSplitterContainer*>(CreatePaneObject(xtpPaneTypeSplitterContainer, m_pLayout));
            outer->Init(top, horizontal, site);
            outer->Insert(object, top, after);
            m_pLayout->m_pTopContainer = outer;
        }
    } else {
        auto* splitter = static_cast<CXTPDockingPaneSplitterContainer*>(neighbour->GetContainer());
        if (splitter->IsHorizontal() == horizontal) {
            splitter->Insert(object, neighbour, after);
        } else {
            auto* inner = static_cast<CXTPDockingPaneSplitterContainer*>(CreatePaneObject(xtpPaneTypeSplitterContainer, m_pLayout));
            inner->Init(neighbour, horizontal, site);
            inner->Insert(object, neighbour, after);
            splitter->Replace(neighbour, inner);
        }
    }
    RecalcFrameLayout(neighbour, TRUE);
    return TRUE;
}

void CXTPDockingPaneManager::UpdateHolders()
{
    if (!m_pLayout)
        return;
    for (XTP_DOCKINGPANE_INFO& info : m_pLayout->GetPaneList()) {
        CXTPDockingPane* pane = info.pPane;
        CXTPDockingPaneBase* parent = pane->GetContainer();
        if (!parent || !pane->GetDockingSite() || parent->IsHidden())
            continue;
        info.pLastHolder = parent;
        if (pane->IsFloating())
            info.pFloatingHolder = parent;
        else
            info.pDockingHolder = parent;
    }
}

CXTPDockingPane* CXTPDockingPaneManager::FindPaneById(int id) const
{
    if (!m_pLayout)
        return nullptr;
    for (const XTP_DOCKINGPANE_INFO& info : m_pLayout->GetPaneList()) {
        if (info.pPane->GetID() == id)
            return info.pPane;
    }
    return nullptr;
}

void CXTPDockingPaneManager::ShowPane(CXTPDockingPane* pane, BOOL activate)
{
    if (!pane || !m_pLayout)
        return;
    // Selecting the pane tells the owner, who may apply another layout or end this manager.
    CXTPDockingPaneNodeHold hold(pane);
    const std::shared_ptr<bool> alive = m_pAlive;
    if (CXTPDockingPaneBase* parent = pane->GetContainer()) {
        if (parent->GetType() != xtpPaneTypeTabbedContainer)
            return;
        CXTPDockingPaneBase* holder = parent->GetContainer();
        const bool hidden = holder && holder->GetType() == xtpPaneTypeAutoHidePanel;
        static_cast<CXTPDockingPaneTabbedContainer*>(parent)->ShowPane(pane, activate);
        // A hidden pane is shown by sliding it out, which also gives it the focus when asked: a
        // slide-out the owner refused leaves the group hidden, and no focus goes into it.
        if (hidden || !*alive || !pane->IsInOwnLayout() || pane->GetContainer() != parent)
            return;
    } else {
        // A closed pane goes back to the tab group it was last in; a holder that is gone or is
        // no tab group leaves it closed rather than guessing a place.
        XTP_DOCKINGPANE_INFO* info = m_pLayout->FindPaneInfo(pane);
        CXTPDockingPaneBase* holder = info ? info->pLastHolder : nullptr;
        const CXTPDockingPaneBaseList& objects = m_pLayout->GetObjects();
        if (!holder || holder->GetType() != xtpPaneTypeTabbedContainer ||
            std::find(objects.begin(), objects.end(), holder) == objects.end())
            return;
        static_cast<CXTPDockingPaneTabbedContainer*>(holder)->AddPane(pane, TRUE);
    }
    if (!activate || !*alive || !pane->IsInOwnLayout())
        return;
    if (m_bLayoutCreated)
        pane->ShowPaneWindow(TRUE);
    // (showing the window asks the owner for it)
    if (*alive && pane->IsInOwnLayout())
        pane->SetFocus();
}

BOOL CXTPDockingPaneManager::ActivateNextPane(CXTPDockingPane* current, BOOL forward)
{
    if (!m_pLayout)
        return FALSE;
    std::vector<CXTPDockingPane*> panes;
    for (const XTP_DOCKINGPANE_INFO& info : m_pLayout->GetPaneList())
        panes.push_back(info.pPane);
    if (!forward)
        std::reverse(panes.begin(), panes.end());
    const size_t count = panes.size();
    size_t start = 0;
    if (current) {
        auto at = std::find(panes.begin(), panes.end(), current);
        if (at != panes.end())
            start = static_cast<size_t>(at - panes.begin()) + 1;
    }
    for (size_t step = 0; step < count; ++step) {
        CXTPDockingPane* pane = panes[(start + step) % count];
        if (pane->GetEnabledState() & 0x1) {
            ShowPane(pane, TRUE);
            return TRUE;
        }
    }
    return FALSE;
}

LRESULT CXTPDockingPaneManager::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZEPARENT:
        if (m_pLayout && m_pLayout->m_pTopContainer) {
            auto* params = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
            // Panes shown by the layout ask the owner for their windows; one that closes the
            // frame there ends this manager.
            const std::shared_ptr<bool> alive = m_pAlive;
            m_pLayout->RecalcLayout(m_pSite, CRect(params->rect), params);
            if (!*alive)
                return 0;
            // The layout brought the groups, bars and side panels it placed to the top of the
            // site's z-order; a window out of an auto-hide panel lies over them and goes back
            // above them, last in the batch.
            for (int side = 0; m_pLayout && m_pSite && side < 4; ++side) {
                CXTPDockingPaneAutoHidePanel* panel = m_pLayout->m_wndPanels[side];
                CXTPDockingPaneAutoHideWnd* out = panel ? panel->GetActiveWnd() : nullptr;
                HWND window = out ? out->GetSafeHwnd() : nullptr;
                if (window && params->hDWP && ::GetParent(window) == m_pSite->GetSafeHwnd())
                    params->hDWP = ::DeferWindowPos(params->hDWP, window, HWND_TOP, 0, 0, 0, 0,
                                                    SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
            }
            UpdateHolders();
            m_bLayoutCreated = TRUE;
        }
        return 0;
    case 0x0363:    // WM_IDLEUPDATECMDUI
        UpdateFocus();
        return 0;
    case WM_INITIALUPDATE: {
        if (m_pSite && m_pSite->IsKindOf(RUNTIME_CLASS(CFrameWnd)) &&
            (static_cast<CFrameWnd*>(m_pSite)->m_nIdleFlags & CFrameWnd::idleLayout))
            RecalcFrameLayout(nullptr, FALSE);
        UpdateFocus();
        // Floating windows are not the frame's descendants: the frame's initial update never
        // reaches the windows of the panes they hold.
        if (m_bSendInitialUpdate) {
            const std::shared_ptr<bool> alive = m_pAlive;
            const ManagerHeldFrames held = ManagerFloatingFrames(m_pLayout);
            for (CXTPDockingPaneMiniWnd* floating : held.frames) {
                // (laying one out shows its panes: the owner, asked for their windows, may change
                // the layout meanwhile or close the frame)
                if (!*alive)
                    return 0;
                if (!m_pLayout || !ManagerHoldsNode(m_pLayout, floating))
                    continue;
                if (floating->m_nIdleFlags & CFrameWnd::idleLayout)
                    floating->RecalcLayout();
                // (every window below it: the panes' windows are the owner's, with no object here)
                if (floating->GetSafeHwnd())
                    floating->SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, FALSE);
            }
            if (!*alive)
                return 0;
        }
        m_bInitialUpdateCalled = TRUE;
        return 0;
    }
    case WM_GETOBJECT:
        if (static_cast<LONG>(lParam) == OBJID_CLIENT) {
            const LRESULT result = MakeGetObjectResult(__uuidof(IAccessible), wParam, GetAccessible());
            if (result > 0)
                return result;
        }
        break;
    case WM_SYSCOLORCHANGE:
        RefreshToolkitColors();
        if (m_pPaintManager)
            m_pPaintManager->RefreshMetrics();
        RedrawPanes();
        break;
    case WM_SETTINGCHANGE: {
        // New metrics (caption fonts, sizes) change the layout itself, not only the colours;
        // floating windows have frames and captions of their own to measure again.
        if (m_pPaintManager)
            m_pPaintManager->RefreshMetrics();
        // (laying one out may show its panes: the owner, asked for their windows, may change the
        // layout meanwhile or close the frame)
        const std::shared_ptr<bool> alive = m_pAlive;
        const ManagerHeldFrames held = ManagerFloatingFrames(m_pLayout);
        for (CXTPDockingPaneMiniWnd* floating : held.frames) {
            if (!*alive)
                return 0;
            if (!m_pLayout || !ManagerHoldsNode(m_pLayout, floating))
                continue;
            HWND window = floating->GetSafeHwnd();
            if (!::IsWindowVisible(window))
                continue;
            // Moved onto its own rectangle so that its frame is measured anew, then laid out in
            // the client area that leaves.
            CRect rect;
            ::GetWindowRect(window, &rect);
            ::SetWindowPos(window, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                           SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
            floating->RecalcLayout();
            ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
        }
        if (!*alive)
            return 0;
        RecalcFrameLayout(nullptr, FALSE);
        break;
    }
    case WM_DESTROY:
        // The manager ends with its frame's window, though its memory waits until the frame's
        // message is answered: whoever holds the token now (a selector, a drag, a handler of this
        // manager that sent a notice) stops. A later installation works with a fresh token.
        *m_pAlive = false;
        m_pAlive = std::make_shared<bool>(true);
        // The navigation belonged to the frame going away: a later installation (in another
        // frame) asks for it anew instead of finding the old frame's keys registered.
        m_dwKeyboardNavigation = 0;
        if (CXTPDockingPaneKeyboardHook* hook = CXTPDockingPaneKeyboardHook::GetExisting())
            hook->Install(this, FALSE);
        break;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_NEXTWINDOW || (wParam & 0xFFF0) == SC_PREVWINDOW)
            return ActivateNextPane(m_pActivePane, (wParam & 0xFFF0) == SC_NEXTWINDOW);
        if ((wParam & 0xFFF0) == SC_KEYMENU && lParam == '-' && ShowPaneMenu())
            return 1;
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CXTPDockingPaneManager::IsLayoutRTL() const
{
    return m_pSite && ::IsWindow(m_pSite->GetSafeHwnd()) && (m_pSite->GetExStyle() & WS_EX_LAYOUTRTL) != 0;
}

int CXTPDockingPaneManager::MirrorDirection(int direction) const
{
    if (!IsLayoutRTL())
        return direction;
    if (direction == xtpPaneDockLeft)
        return xtpPaneDockRight;
    if (direction == xtpPaneDockRight)
        return xtpPaneDockLeft;
    return direction;
}

BOOL CXTPDockingPaneManager::ShowPaneMenu()
{
    CXTPDockingPane* pane = m_pActivePane;
    CXTPDockingPaneBase* container = pane ? pane->GetContainer() : nullptr;
    if (!container || container->GetType() == xtpPaneTypeAutoHidePanel)
        return FALSE;
    // The owner may close the pane while the menu is up.
    pane->InternalAddRef();
    CRect below = container->GetScreenRect();
    if (container->GetType() == xtpPaneTypeTabbedContainer && m_pPaintManager)
        m_pPaintManager->AdjustCaptionRect(static_cast<CXTPDockingPaneTabbedContainer*>(container), below);
    // A floating pane moves with its whole window: the menu sits at the window's client area and
    // Move drags the window's content.
    CXTPDockingPaneBase* moved = container;
    if (CWnd* site = pane->GetDockingSite(); site && site->GetSafeHwnd() && m_pLayout) {
        for (CXTPDockingPaneBase* node : m_pLayout->GetObjects()) {
            if (node->GetType() != xtpPaneTypeMiniWnd || node->GetPaneHwnd() != site->GetSafeHwnd())
                continue;
            CPoint origin(0, 0);
            ::ClientToScreen(site->GetSafeHwnd(), &origin);
            below = CRect(origin, origin);
            if (CXTPDockingPaneBase* top = static_cast<CXTPDockingPaneMiniWnd*>(node)->GetTopContainer())
                moved = top;
        }
    }
    HMENU menu = ::CreatePopupMenu();
    if (menu) {
        ::AppendMenuW(menu, MF_STRING, SC_MOVE, m_strMove.GetString());
        // (the menu's loop dispatches messages: a close of the frame among them ends this manager)
        const std::shared_ptr<bool> alive = m_pAlive;
        const UINT chosen = TrackPaneMenu(menu, below.TopLeft());
        ::DestroyMenu(menu);
        // Moving with the keyboard belongs to the drag context.
        if (*alive && chosen == SC_MOVE && m_pDockingContext && m_pLayout &&
            std::find(m_pLayout->GetObjects().begin(), m_pLayout->GetObjects().end(), moved) != m_pLayout->GetObjects().end())
            m_pDockingContext->Drag(moved, CPoint(-1, -1));
    }
    pane->InternalRelease();
    return TRUE;
}

UINT CXTPDockingPaneManager::TrackPaneMenu(HMENU menu, CPoint point)
{
    if (m_fnTrackPaneMenu) {
        const std::function<UINT(HMENU, CPoint)> track = m_fnTrackPaneMenu;    // (this manager may go in it)
        return track(menu, point);
    }
    HWND owner = m_pSite ? m_pSite->GetSafeHwnd() : m_hWnd;
    return static_cast<UINT>(
        ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, point.x, point.y, 0, owner, nullptr));
}

void CXTPDockingPaneManager::ClosePane(CXTPDockingPane* pane)
{
    if (!pane)
        return;
    // The owner may close or release things while it answers, apply another layout or end this
    // manager: the pane and its layout stay alive until done, and a pane left out of the
    // arrangement is not taken out of a container that may be gone.
    CXTPDockingPaneNodeHold hold(pane);
    if (NotifyOwner(XTP_DPN_CLOSEPANE, reinterpret_cast<LPARAM>(pane)) != -1 && pane->IsInOwnLayout()) {
        if (CXTPDockingPaneBase* container = pane->GetContainer())
            container->RemovePane(pane);
    }
}

void CXTPDockingPaneManager::ApplyLayout(CXTPDockingPaneLayout* layout)
{
    if (!layout || !layout->IsValid() || !m_pLayout || layout == m_pLayout)
        return;
    // The active pane belongs to the arrangement that goes away, and is deactivated while it
    // still stands. The owner hears it and may close the frame (this manager goes with it) or
    // apply another layout itself: that one then stands, and this apply goes no further.
    if (CXTPDockingPane* active = m_pActivePane) {
        CXTPDockingPaneNodeHold hold(active);
        const std::shared_ptr<bool> alive = m_pAlive;
        SetActivePane(FALSE, active);
        if (!*alive || !active->IsInOwnLayout())
            return;
    }
    // What stands now, kept aside: a copy that throws part way (memory running out) puts it back,
    // so that the frame never keeps a half-built arrangement. (Made before anything changes: a
    // failure here changes nothing.)
    const auto before = CXTPCmdTargetRef<CXTPDockingPaneLayout>::Adopt(CreateLayout());
    before->Copy(m_pLayout);
    // Every pane hands its window back, whatever the layout holds: the panes made from it ask the
    // owner again as they first show.
    for (XTP_DOCKINGPANE_INFO& info : m_pLayout->GetPaneList()) {
        CXTPDockingPane* pane = info.pPane;
        if (!pane->HasAttachedWindow())
            continue;
        // Detach by hand rather than through DetachWindow: its redraw would walk the layout
        // that is about to go.
        HWND window = pane->GetChild();
        if (::IsWindow(window)) {
            ::ShowWindow(window, SW_HIDE);
            if (m_pSite && m_pSite->GetSafeHwnd())
                ::SetParent(window, m_pSite->GetSafeHwnd());
        }
        pane->m_hwndChild = nullptr;
    }
    m_hwndLastFocus = nullptr;
    try {
        m_pLayout->Copy(layout);
    } catch (...) {
        // The arrangement that stood comes back (its panes ask for their windows again); when
        // even that cannot be made the layout stays empty. The caller hears of the failure.
        m_pLayout->Copy(before.Get());
        RecalcFrameLayout(nullptr, TRUE);
        RedrawPanes();
        throw;
    }
    RecalcFrameLayout(nullptr, TRUE);
    RedrawPanes();
}

void CXTPDockingPaneManager::CopyLayoutTo(CXTPDockingPaneLayout* layout)
{
    if (layout && m_pLayout && layout != m_pLayout)
        layout->Copy(m_pLayout);
}

void CXTPDockingPaneManager::HidePane(CXTPDockingPaneBase* object)
{
    if (!object || !m_pLayout)
        return;
    if (object->GetType() == xtpPaneTypeDockingPane && m_bHideGroupOnButtonClick) {
        object = object->GetContainer();
        if (!object)
            return;
    }
    CXTPDockingPaneBase* container = object->GetType() == xtpPaneTypeDockingPane ? object->GetContainer() : object;
    if (!container)
        return;
    // Already hidden: hiding again only collapses the window that is out.
    if (CXTPDockingPaneBase* parent = container->GetContainer(); parent && parent->GetType() == xtpPaneTypeAutoHidePanel) {
        static_cast<CXTPDockingPaneAutoHidePanel*>(parent)->CloseSlideOut(FALSE);
        return;
    }
    // (moving the active group away tells the owner, who may end this manager there)
    const std::shared_ptr<bool> alive = m_pAlive;
    m_pLayout->HideToAutoHide(object);
    if (*alive)
        RecalcFrameLayout(nullptr, TRUE);
}

void CXTPDockingPaneManager::HidePaneById(int id)
{
    HidePane(FindPaneById(id));
}

CXTPImageManagerIcon* CXTPDockingPaneManager::GetPaneIcon(int iconId, int width) const
{
    return m_pImageManager ? m_pImageManager->LookupIcon(static_cast<UINT>(iconId), width) : nullptr;
}

int CXTPDockingPaneManager::GetPaneDirection(CXTPDockingPaneBase* object) const
{
    return m_pLayout ? m_pLayout->GetObjectSide(object) : xtpPaneDockTop;
}

// ---- Accessibility ---------------------------------------------------------------------------

// The window's identity answers for its accessible object, or marshalling it fails.
BEGIN_INTERFACE_MAP(CXTPDockingPaneManager, CWnd)
    INTERFACE_PART(CXTPDockingPaneManager, __uuidof(IAccessible), Accessible)
END_INTERFACE_MAP()

HRESULT CXTPDockingPaneManager::get_accParent(IDispatch** parent)
{
    if (!parent)
        return E_POINTER;
    *parent = nullptr;
    if (!m_pSite || !::IsWindow(m_pSite->GetSafeHwnd()))
        return S_FALSE;
    return GetWindowAccessibleObject(m_pSite->GetSafeHwnd(), OBJID_WINDOW, IID_IDispatch,
                                     reinterpret_cast<void**>(parent));
}

HRESULT CXTPDockingPaneManager::get_accChildCount(long* count)
{
    if (!count)
        return E_POINTER;
    *count = m_pLayout ? static_cast<long>(m_pLayout->GetPaneList().size()) : 0;
    return S_OK;
}

HRESULT CXTPDockingPaneManager::get_accChild(VARIANT childId, IDispatch** child)
{
    if (!child)
        return E_POINTER;
    *child = nullptr;
    const long id = ChildIdFromVariant(&childId);
    if (!m_pLayout || id < 1 || id > static_cast<long>(m_pLayout->GetPaneList().size()))
        return E_INVALIDARG;
    auto at = m_pLayout->GetPaneList().begin();
    std::advance(at, id - 1);
    return at->pPane->GetAccessible()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(child));
}

HRESULT CXTPDockingPaneManager::get_accName(VARIANT childId, BSTR* name)
{
    if (!name)
        return E_POINTER;
    *name = nullptr;
    if (ChildIdFromVariant(&childId) != CHILDID_SELF)
        return E_INVALIDARG;
    *name = ::SysAllocString(L"XTPDockingPaneManager");
    return S_OK;
}

HRESULT CXTPDockingPaneManager::get_accRole(VARIANT childId, VARIANT* role)
{
    if (!role)
        return E_POINTER;
    role->vt = VT_EMPTY;
    if (ChildIdFromVariant(&childId) != CHILDID_SELF)
        return E_INVALIDARG;
    role->vt = VT_I4;
    role->lVal = ROLE_SYSTEM_PROPERTYPAGE;
    return S_OK;
}

HRESULT CXTPDockingPaneManager::get_accState(VARIANT childId, VARIANT* state)
{
    if (!state)
        return E_POINTER;
    state->vt = VT_EMPTY;
    if (ChildIdFromVariant(&childId) != CHILDID_SELF)
        return E_INVALIDARG;
    state->vt = VT_I4;
    state->lVal = 0;
    return S_OK;
}

HRESULT CXTPDockingPaneManager::accLocation(long* left, long* top, long* width, long* height, VARIANT)
{
    if (!left || !top || !width || !height)
        return E_POINTER;
    // The manager's window is hidden and takes no room: a token place.
    *left = 0;
    *top = 0;
    *width = 10;
    *height = 10;
    return S_OK;
}

HRESULT CXTPDockingPaneManager::accHitTest(long, long, VARIANT* child)
{
    if (child)
        child->vt = VT_EMPTY;
    return S_FALSE;
}

void CXTPDockingPaneManager::SetKeyboardNavigation(DWORD bits)
{
    m_dwKeyboardNavigation = bits;
    if (bits)
        CXTPDockingPaneKeyboardHook::GetThreadState()->Install(this, TRUE);
    else if (CXTPDockingPaneKeyboardHook* hook = CXTPDockingPaneKeyboardHook::GetExisting())
        hook->Install(this, FALSE);
}
