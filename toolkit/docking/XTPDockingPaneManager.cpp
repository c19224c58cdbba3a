#include "toolkit/docking/XTPDockingPaneManager.h"

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneTheme.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/docking/XTPDockingPaneSplitterContainer.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"
#include "framework/window/FrameWnd.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/docking/XTPDockingPaneKeyboardHook.h"

#include <algorithm>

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
    SetTheme(0);
}

CXTPDockingPaneManager::~CXTPDockingPaneManager()
{
    // The hook must never reach a manager that is gone, whatever happened to its site window.
    if (CXTPDockingPaneKeyboardHook* hook = CXTPDockingPaneKeyboardHook::GetExisting())
        hook->Install(this, FALSE);
    // The layout goes first: its nodes still reach the paint manager through this manager.
    if (CXTPDockingPaneLayout* layout = std::exchange(m_pLayout, nullptr))
        layout->InternalRelease();
    if (CXTPDockingPane* active = std::exchange(m_pActivePane, nullptr))
        active->InternalRelease();
    if (CXTPDockingPanePaintManager* paint = std::exchange(m_pPaintManager, nullptr))
        paint->InternalRelease();
    if (CXTPImageManager* images = std::exchange(m_pImageManager, nullptr))
        images->InternalRelease();
}

CXTPDockingPaneLayout* CXTPDockingPaneManager::CreateLayout()
{
    return new CXTPDockingPaneLayout(this);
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
    switch (type) {
    case xtpPaneTypeDockingPane:
        return new CXTPDockingPane(layout);
    case xtpPaneTypeSplitterContainer:
        return new CXTPDockingPaneSplitterContainer(layout);
    case xtpPaneTypeTabbedContainer:
        return new CXTPDockingPaneTabbedContainer(layout);
    case xtpPaneTypeClient:
        return new CXTPDockingPaneClientContainer(layout);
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

void CXTPDockingPaneManager::SetTheme(int theme)
{
    // The strips leave the old theme's tab paint manager before it goes.
    std::vector<CXTPDockingPaneTabbedContainer*> strips;
    if (m_pLayout) {
        for (CXTPDockingPaneBase* node : m_pLayout->GetObjects()) {
            if (node->GetType() == xtpPaneTypeTabbedContainer) {
                auto* tabbed = static_cast<CXTPDockingPaneTabbedContainer*>(node);
                tabbed->AttachTabPaintManager(nullptr);
                strips.push_back(tabbed);
            }
        }
    }
    if (CXTPDockingPanePaintManager* old = std::exchange(m_pPaintManager, nullptr))
        old->InternalRelease();
    // Every number gives the Default theme until the other themes exist.
    m_pPaintManager = new XTPDockingPanePaintThemes::CXTPDockingPaneDefaultTheme();
    m_pPaintManager->m_themeCurrent = theme;
    m_pPaintManager->RefreshMetrics();
    for (CXTPDockingPaneTabbedContainer* tabbed : strips) {
        if (tabbed->GetSafeHwnd())
            tabbed->AttachTabPaintManager(m_pPaintManager->GetTabPaintManager());
    }
    RedrawPanes();
}

void CXTPDockingPaneManager::RedrawPanes()
{
    if (!GetSafeHwnd() || !m_pLayout)
        return;
    for (XTP_DOCKINGPANE_INFO& info : m_pLayout->GetPaneList()) {
        CXTPDockingPane* pane = info.pPane;
        if (CWnd* site = pane->GetDockingSite()) {
            if (site->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
                static_cast<CFrameWnd*>(site)->DelayRecalcLayout();
        }
        if (CXTPDockingPaneBase* container = pane->GetContainer())
            container->Invalidate();
    }
}

void CXTPDockingPaneManager::RecalcFrameLayout(CXTPDockingPaneBase* node, BOOL delay)
{
    CWnd* site = node ? node->GetDockingSite() : m_pSite;
    if (!site || !::IsWindow(site->GetSafeHwnd()) || !site->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        return;
    auto* frame = static_cast<CFrameWnd*>(site);
    if (delay)
        frame->DelayRecalcLayout();
    else
        frame->RecalcLayout();
}

void CXTPDockingPaneManager::SetActivePane(BOOL activate, CXTPDockingPane* pane)
{
    if (activate && pane && pane != m_pActivePane) {
        pane->InternalAddRef();
        if (CXTPDockingPane* old = std::exchange(m_pActivePane, pane)) {
            NotifyAction(xtpPaneActionDeactivated, old);
            old->InternalRelease();
        }
        NotifyAction(xtpPaneActionActivated, pane);
    } else if (!activate && pane && pane == m_pActivePane) {
        CXTPDockingPane* old = std::exchange(m_pActivePane, nullptr);
        NotifyAction(xtpPaneActionDeactivated, old);
        old->InternalRelease();
    }
}

void CXTPDockingPaneManager::UpdateFocus()
{
    HWND focus = ::GetFocus();
    if (focus == m_hwndLastFocus || !m_pLayout)
        return;
    m_hwndLastFocus = focus;
    // Copy: a container's focus check may notify the owner, who may change the layout.
    const CXTPDockingPaneBaseList objects = m_pLayout->GetObjects();
    for (CXTPDockingPaneBase* node : objects) {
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

void CXTPDockingPaneManager::DockPaneInternal(CXTPDockingPaneBase* object, int direction,
                                              CXTPDockingPaneBase* neighbour)
{
    if (!m_pLayout || !object)
        return;
    if (!neighbour || (neighbour->GetType() == xtpPaneTypeDockingPane &&
                       (neighbour->IsHidden() || static_cast<CXTPDockingPane*>(neighbour)->IsClosed())))
        neighbour = m_pLayout->m_pTopContainer;
    if (!neighbour)
        return;
    CWnd* site = neighbour->GetDockingSite();
    if (!site)
        site = m_pSite;
    const BOOL horizontal = direction == xtpPaneDockLeft || direction == xtpPaneDockRight;
    const BOOL after = direction == xtpPaneDockRight || direction == xtpPaneDockBottom;

    if (object->GetType() == xtpPaneTypeDockingPane) {
        auto* tabbed = static_cast<CXTPDockingPaneTabbedContainer*>(CreatePaneObject(xtpPaneTypeTabbedContainer, m_pLayout));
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
        CXTPDockingPaneBase* parent = neighbour->GetContainer();
        if (!parent)
            return;
        if (parent->GetType() == xtpPaneTypeTabbedContainer) {
            // Panes dock beside their whole tab group.
            if (!parent->GetContainer())
                return;
            neighbour = parent;
        }
        auto* splitter = static_cast<CXTPDockingPaneSplitterContainer*>(neighbour->GetContainer());
        if (splitter->IsHorizontal() == horizontal) {
            splitter->Insert(object, neighbour, after);
        } else {
            auto* inner = static_cast<CXTPDockingPaneSplitterContainer*>(CreatePaneObject(xtpPaneTypeSplitterContainer, m_pLayout));
            splitter->Replace(neighbour, inner);
            inner->Init(neighbour, horizontal, site);
            inner->Insert(object, neighbour, after);
        }
    }
    RecalcFrameLayout(neighbour, TRUE);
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
    if (CXTPDockingPaneBase* parent = pane->GetContainer()) {
        if (parent->GetType() == xtpPaneTypeTabbedContainer)
            static_cast<CXTPDockingPaneTabbedContainer*>(parent)->SelectPane(pane, activate, TRUE);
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
    if (activate) {
        if (m_bLayoutCreated)
            pane->ShowPaneWindow(TRUE);
        pane->SetFocus();
    }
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
            m_pLayout->RecalcLayout(m_pSite, CRect(params->rect), params);
            UpdateHolders();
            m_bLayoutCreated = TRUE;
        }
        return 0;
    case 0x0363:    // WM_IDLEUPDATECMDUI
        UpdateFocus();
        return 0;
    case WM_INITIALUPDATE:
        RecalcFrameLayout(nullptr, FALSE);
        UpdateFocus();
        m_bInitialUpdateCalled = TRUE;
        return 0;
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
        RefreshToolkitColors();
        if (m_pPaintManager)
            m_pPaintManager->RefreshMetrics();
        RedrawPanes();
        break;
    case WM_DESTROY:
        if (CXTPDockingPaneKeyboardHook* hook = CXTPDockingPaneKeyboardHook::GetExisting())
            hook->Install(this, FALSE);
        break;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_NEXTWINDOW || (wParam & 0xFFF0) == SC_PREVWINDOW)
            return ActivateNextPane(m_pActivePane, (wParam & 0xFFF0) == SC_NEXTWINDOW);
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CXTPDockingPaneManager::ClosePane(CXTPDockingPane* pane)
{
    if (!pane)
        return;
    // The owner may close or release things while it answers: the pane stays alive until done.
    pane->InternalAddRef();
    if (NotifyOwner(XTP_DPN_CLOSEPANE, reinterpret_cast<LPARAM>(pane)) != -1) {
        if (CXTPDockingPaneBase* container = pane->GetContainer())
            container->RemovePane(pane);
    }
    pane->InternalRelease();
}

void CXTPDockingPaneManager::SetKeyboardNavigation(DWORD bits)
{
    m_dwKeyboardNavigation = bits;
    if (bits)
        CXTPDockingPaneKeyboardHook::GetThreadState()->Install(this, TRUE);
    else if (CXTPDockingPaneKeyboardHook* hook = CXTPDockingPaneKeyboardHook::GetExisting())
        hook->Install(this, FALSE);
}
