#include "toolkit/docking/XTPDockingPaneManager.h"

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneTheme.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/docking/XTPDockingPaneSplitterContainer.h"
#include "framework/window/FrameWnd.h"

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
    // The layout goes first: its nodes still reach the paint manager through this manager.
    if (CXTPDockingPaneLayout* layout = std::exchange(m_pLayout, nullptr))
        layout->InternalRelease();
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
    if (CXTPDockingPanePaintManager* old = std::exchange(m_pPaintManager, nullptr))
        old->InternalRelease();
    // Every number gives the Default theme until the other themes exist.
    m_pPaintManager = new XTPDockingPanePaintThemes::CXTPDockingPaneDefaultTheme();
    m_pPaintManager->m_themeCurrent = theme;
    m_pPaintManager->RefreshMetrics();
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
