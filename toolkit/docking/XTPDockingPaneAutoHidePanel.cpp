// The slide-out window's life: ShowSlideOut makes it (its own reference, released in
// PostNcDestroy) and the panel points at it without owning it. Close hides it, gives the
// container back to the frame and posts WM_CLOSE, so that a window whose timer or mouse handler
// is running never goes away under it; every path that can reach the owner (notifications) holds
// an extra reference meanwhile, because the owner may close panes or apply a layout right there.
// Timers: 1 checks mouse and focus, 2 and 3 step the slide out and in, 4 ends a window whose
// container was taken back while panes were being moved.
#include "toolkit/docking/XTPDockingPaneAutoHidePanel.h"

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPanePaintManager.h"
#include "toolkit/docking/XTPDockingPaneSplitterContainer.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"
#include "toolkit/docking/XTPTabPaintManager.h"
#include "toolkit/foundation/XTPCmdTargetRef.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "toolkit/foundation/XTPResourceManager.h"
#include "framework/ScopeGuard.h"

#include <algorithm>

namespace {

constexpr UINT AutoHideTimerCheck = 1;
constexpr UINT AutoHideTimerSlideOut = 2;
constexpr UINT AutoHideTimerSlideIn = 3;
constexpr UINT AutoHideTimerDestroy = 4;
// Animation: 128 ms in steps of 16 ms (eight steps), quick enough not to be in the way.
constexpr UINT AutoHideAnimationPeriod = 16;
constexpr int AutoHideAnimationDuration = 128;
// Mouse and focus check every 100 ms; six checks without the mouse (600 ms) slide the window in,
// so that crossing the frame on the way elsewhere does not close it at once.
constexpr UINT AutoHideCheckPeriod = 100;
constexpr int AutoHideCloseCountdown = 6;
// A window whose container was taken back ends 50 ms later, after the messages in progress.
constexpr UINT AutoHideDestroyDelay = 50;
// Pixels of the window's edge towards the frame, the handle that resizes it.
constexpr int AutoHideSplitterEdge = 4;
// ms an OLE drag must rest on a tab before it opens (the tabbed containers wait as long).
constexpr DWORD AutoHideDragOverDelay = 300;
// Scrolled tabs may end this many pixels before the buttons before they are pulled back.
constexpr int AutoHideScrollPullBack = 24;
// Resource cursors of the sizing edge: side-by-side and stacked splitters.
constexpr UINT AutoHideCursorSideBySide = 9970;
constexpr UINT AutoHideCursorStacked = 9971;

// Owner notifications of the slide-out window.
constexpr int AutoHideActionCollapsing = 10;
constexpr int AutoHideActionCollapsed = 11;
constexpr int AutoHideActionExpanding = 12;
constexpr int AutoHideActionExpanded = 13;

// Holds a reference on a command target for a scope: the owner may close or destroy things from
// a notification handler.
using AutoHideKeepAlive = CXTPCmdTargetRef<CCmdTarget>;

CPoint AutoHidePointFromLParam(LPARAM lParam)
{
    return CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
}

BOOL AutoHideIsVerticalSide(int direction)
{
    return direction == xtpPaneDockTop || direction == xtpPaneDockBottom;
}

}    // namespace

// ---- Tab groups ------------------------------------------------------------------------------

CXTPDockingPaneAutoHidePanel::CAutoHidePanelTabManager::CAutoHidePanelTabManager(
    CAutoHidePanelTabManagersArray* owner)
    : m_pOwner(owner)
{
    GetNavigateButtons()[xtpTabNavigateButtonLeft]->SetFlags(xtpTabNavigateButtonNone);
    GetNavigateButtons()[xtpTabNavigateButtonRight]->SetFlags(xtpTabNavigateButtonNone);
}

CXTPTabPaintManager* CXTPDockingPaneAutoHidePanel::CAutoHidePanelTabManager::GetPaintManager() const
{
    return m_pOwner->GetPanel()->GetPaintManager();
}

void CXTPDockingPaneAutoHidePanel::CAutoHidePanelTabManager::RedrawControl(const RECT* rc, BOOL bAnimate)
{
    m_pOwner->GetPanel()->RedrawControl(rc, bAnimate);
}

BOOL CXTPDockingPaneAutoHidePanel::CAutoHidePanelTabManager::DrawIcon(CDC* pDC, CPoint pt, CXTPTabManagerItem* item,
                                                                      BOOL bDraw, CSize& szIcon) const
{
    return m_pOwner->GetPanel()->DrawIcon(pDC, pt, item, bDraw, szIcon);
}

int CXTPDockingPaneAutoHidePanel::CAutoHidePanelTabManager::GetPosition() const
{
    return m_pOwner->GetPanel()->GetPosition();
}

void CXTPDockingPaneAutoHidePanel::CAutoHidePanelTabManagersArray::RemoveAll()
{
    for (CAutoHidePanelTabManager* group : m_groups)
        AfxDeleteObject(group);
    m_groups.clear();
}

CXTPDockingPaneAutoHidePanel::CAutoHidePanelTabManager*
CXTPDockingPaneAutoHidePanel::CAutoHidePanelTabManagersArray::Add()
{
    m_groups.push_back(new CAutoHidePanelTabManager(this));
    return m_groups.back();
}

// ---- Panel: the node ----------------------------------------------------------------------------

CXTPDockingPaneAutoHidePanel::CXTPDockingPaneAutoHidePanel(CXTPDockingPaneLayout* layout)
    : CXTPDockingPaneBaseContainer(xtpPaneTypeAutoHidePanel, layout), m_lstTabManagers(this),
      m_pDropTarget(new CPanelDropTarget(this))
{
    GetNavigateButtons()[xtpTabNavigateButtonLeft]->SetFlags(xtpTabNavigateButtonNone);
    GetNavigateButtons()[xtpTabNavigateButtonRight]->SetFlags(xtpTabNavigateButtonNone);
}

CXTPDockingPaneAutoHidePanel::~CXTPDockingPaneAutoHidePanel()
{
    if (m_pActiveWnd) {
        // The window outlives the panel by a few messages: it must not reach back here.
        CXTPDockingPaneAutoHideWnd* wnd = m_pActiveWnd;
        m_pActiveWnd = nullptr;
        wnd->m_pPanel = nullptr;
        wnd->Close();
    }
    m_lstTabManagers.RemoveAll();
    // Revoked while the window lives: the registration is given back only through it.
    m_pDropTarget->Revoke();
    if (m_hWnd)
        DestroyWindow();
    m_pDropTarget->InternalRelease();
}

void CXTPDockingPaneAutoHidePanel::AddContainer(CXTPDockingPaneTabbedContainer* container)
{
    if (!container)
        return;
    m_lstPanes.push_back(container);
    container->SetParentContainer(this);
    container->SetDockingSite(GetDockingSite());
    if (CXTPDockingPaneManager* manager = GetManager())
        manager->RecalcFrameLayout(this, TRUE);
    container->OnParentContainerChanged(this);
    // A hidden container must not keep the focus in a window nobody sees.
    HWND focus = ::GetFocus();
    HWND window = container->GetSafeHwnd();
    if (focus && window && (focus == window || ::IsChild(window, focus))) {
        if (CWnd* site = GetDockingSite(); site && site->GetSafeHwnd())
            ::SetFocus(site->GetSafeHwnd());
    }
    Invalidate();
}

void CXTPDockingPaneAutoHidePanel::RemovePane(CXTPDockingPaneBase* child)
{
    auto at = std::find(m_lstPanes.begin(), m_lstPanes.end(), child);
    if (at == m_lstPanes.end())
        return;
    // A container taken away while it is out must not stay inside the slide-out window.
    if (m_pActiveWnd && m_pActiveWnd->m_pContainer == child)
        m_pActiveWnd->Close();
    m_lstPanes.erase(at);
    if (child->GetContainer() == this)
        child->SetParentContainer(nullptr);
    Invalidate();
    if (CXTPDockingPaneManager* manager = GetManager())
        manager->RecalcFrameLayout(this, TRUE);
    if (m_lstPanes.empty()) {
        m_lstTabManagers.RemoveAll();
        if (m_hWnd)
            DestroyWindow();
    }
}

void CXTPDockingPaneAutoHidePanel::Copy(CXTPDockingPaneBase* source, CXTPPaneToPaneMap* map, DWORD)
{
    auto* other = static_cast<CXTPDockingPaneAutoHidePanel*>(source);
    m_direction = other->m_direction;
    m_szDocking = other->m_szDocking;
    CXTPDockingPaneManager* manager = GetManager();
    m_pDockingSite = manager ? manager->GetSite() : nullptr;
    const CXTPDockingPaneBaseList containers = other->m_lstPanes;
    for (CXTPDockingPaneBase* node : containers) {
        if (!map && node->IsEmpty())
            continue;
        CXTPDockingPaneBase* clone = node->Clone(CXTPDockingPaneBase::GetLayout(), map, 0);
        if (clone && clone->GetType() == xtpPaneTypeTabbedContainer)
            AddContainer(static_cast<CXTPDockingPaneTabbedContainer*>(clone));
    }
}

void CXTPDockingPaneAutoHidePanel::OnChildContainerChanged(CXTPDockingPaneBase*)
{
    CXTPDockingPaneManager* manager = GetManager();
    // Closing the window out tells the owner, who may apply another layout there: that releases
    // this panel, which then lays nothing out.
    CXTPDockingPaneNodeHold keepThis(this);
    CloseSlideOut(manager && manager->m_bAttachingPane);
    if (!IsInOwnLayout())
        return;
    if (manager)
        manager->RecalcFrameLayout(this, TRUE);
}

void CXTPDockingPaneAutoHidePanel::Refresh(BOOL)
{
    if (!m_hWnd)
        return;
    CClientDC dc(this);
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    RepositionPanel(&dc, client);
    Invalidate();
}

// ---- Panel: the tab-strip side -------------------------------------------------------------------

void CXTPDockingPaneAutoHidePanel::Reposition()
{
    if (CXTPDockingPaneManager* manager = GetManager())
        manager->RecalcFrameLayout(this, FALSE);
}

CXTPTabPaintManager* CXTPDockingPaneAutoHidePanel::GetPaintManager() const
{
    CXTPDockingPanePaintManager* paint = CXTPDockingPaneBase::GetPaintManager();
    return paint ? paint->GetPanelPaintManager() : nullptr;
}

void CXTPDockingPaneAutoHidePanel::RedrawControl(const RECT*, BOOL)
{
    Invalidate();
}

BOOL CXTPDockingPaneAutoHidePanel::DrawIcon(CDC* pDC, CPoint pt, CXTPTabManagerItem* item, BOOL bDraw,
                                            CSize& szIcon) const
{
    return CXTPDockingPane::DrawTabIcon(GetPaintManager(), pDC, pt, item, bDraw, szIcon);
}

int CXTPDockingPaneAutoHidePanel::GetPosition() const
{
    // The tabs hang from the panel's inner edge: a left panel's tabs face right, and so on.
    switch (m_direction) {
    case xtpPaneDockLeft:
        return 3;
    case xtpPaneDockRight:
        return 1;
    case xtpPaneDockTop:
        return 2;
    default:
        return 0;
    }
}

int CXTPDockingPaneAutoHidePanel::GetPanelSize() const
{
    CXTPTabPaintManager* tabs = GetPaintManager();
    CXTPTabPaintManagerAppearanceSet* appearance = tabs ? tabs->GetAppearanceSet() : nullptr;
    if (!appearance)
        return 0;
    const CRect margin = appearance->GetHeaderMargin();
    return appearance->GetRowHeight() + margin.top + margin.bottom;
}

CXTPDockingPane* CXTPDockingPaneAutoHidePanel::HitTestPaneWithItem(CPoint point, CXTPTabManagerItem** found) const
{
    for (int i = 0; i < m_lstTabManagers.GetSize(); ++i) {
        if (CXTPTabManagerItem* item = m_lstTabManagers.GetAt(i)->HitTest(point)) {
            if (found)
                *found = item;
            return reinterpret_cast<CXTPDockingPane*>(item->GetData());
        }
    }
    return nullptr;
}

CXTPDockingPane* CXTPDockingPaneAutoHidePanel::HitTestPane(CPoint point) const
{
    return HitTestPaneWithItem(point, nullptr);
}

// ---- Panel: window and layout -------------------------------------------------------------------

BOOL CXTPDockingPaneAutoHidePanel::CreatePanelWindow(CWnd* site)
{
    if (!site || !site->GetSafeHwnd())
        return FALSE;
    if (!CreateEx(0, L"XTPDockingPaneAutoHidePanel", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                  CRect(0, 0, 0, 0), site, 0))
        return FALSE;
    m_pDropTarget->Register(this);
    return TRUE;
}

void CXTPDockingPaneAutoHidePanel::OnSizeParentPanel(CWnd* site, CRect& rect, AFX_SIZEPARENTPARAMS* params)
{
    if (IsEmpty()) {
        if (m_hWnd) {
            m_pDropTarget->Revoke();
            DestroyWindow();
        }
        return;
    }
    // Only a placing pass makes the window and closes what is out: measuring passes ask about
    // rectangles the frame may never take.
    const BOOL placing = params && params->hDWP;
    if (placing) {
        if (!m_hWnd)
            CreatePanelWindow(site);
        if (rect != m_rcFrameRect) {
            // The frame changed size: a window sized for the old one must not stay out. Closing
            // it tells the owner, who may apply another layout or end the manager: a panel left
            // out of the arrangement places nothing more (its groups may be gone).
            if (m_pActiveWnd) {
                CXTPDockingPaneNodeHold keepThis(this);
                CloseSlideOut(FALSE);
                if (!IsInOwnLayout())
                    return;
            }
            m_rcFrameRect = rect;
        }
    }
    const int size = GetPanelSize();
    CRect strip = rect;
    switch (m_direction) {
    case xtpPaneDockLeft:
        strip.right = strip.left + size;
        rect.left = strip.right;
        break;
    case xtpPaneDockRight:
        strip.left = strip.right - size;
        rect.right = strip.left;
        break;
    case xtpPaneDockTop:
        strip.bottom = strip.top + size;
        rect.top = strip.bottom;
        break;
    default:
        strip.top = strip.bottom - size;
        rect.bottom = strip.top;
        break;
    }
    m_rcWindow = strip;
    if (!m_hWnd)
        return;
    {
        CClientDC dc(this);
        RepositionPanel(&dc, CRect(0, 0, strip.Width(), strip.Height()));
    }
    if (placing) {
        params->hDWP = ::DeferWindowPos(params->hDWP, m_hWnd, nullptr, strip.left, strip.top, strip.Width(),
                                        strip.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        Invalidate();
    }
}

int CXTPDockingPaneAutoHidePanel::LayoutGroups(CDC* pDC, CRect rect, int start, int gap)
{
    CXTPTabPaintManager* tabs = GetPaintManager();
    const BOOL alongY = m_direction == xtpPaneDockLeft || m_direction == xtpPaneDockRight;
    for (int i = 0; i < m_lstTabManagers.GetSize(); ++i) {
        CAutoHidePanelTabManager* group = m_lstTabManagers.GetAt(i);
        const CRect remaining = alongY ? CRect(rect.left, start, rect.right, rect.bottom)
                                       : CRect(start, rect.top, rect.right, rect.bottom);
        tabs->RepositionTabControl(group, pDC, remaining);
        const int length = group->GetItemsLength();
        group->m_rcManager = alongY ? CRect(rect.left, start, rect.right, start + length)
                                    : CRect(start, rect.top, start + length, rect.bottom);
        start += length + gap;
    }
    return start;
}

void CXTPDockingPaneAutoHidePanel::RepositionPanel(CDC* pDC, CRect rect)
{
    CXTPTabPaintManager* tabs = GetPaintManager();
    CXTPTabPaintManagerAppearanceSet* appearance = tabs ? tabs->GetAppearanceSet() : nullptr;
    CXTPDockingPanePaintManager* paint = CXTPDockingPaneBase::GetPaintManager();
    if (!appearance || !paint)
        return;
    CXTPDockingPaneManager* manager = GetManager();
    CXTPDockingPaneLayout* layout = CXTPDockingPaneBase::GetLayout();
    const BOOL alongY = m_direction == xtpPaneDockLeft || m_direction == xtpPaneDockRight;

    // Side panels run the frame's full height: their tabs start below a top panel's strip.
    int topSize = 0;
    if (alongY && layout && layout->m_wndPanels[xtpPaneDockTop] && !layout->m_wndPanels[xtpPaneDockTop]->IsEmpty())
        topSize = layout->m_wndPanels[xtpPaneDockTop]->GetPanelSize();
    const int first = (alongY ? rect.top : rect.left) + topSize + (manager ? manager->m_nClientMargin : 0);

    m_lstTabManagers.RemoveAll();
    const CRect margin = appearance->GetHeaderMargin();
    const int gap = margin.left + margin.right + 8;
    for (CXTPDockingPaneBase* node : m_lstPanes) {
        if (node->IsEmpty() || node->GetType() != xtpPaneTypeTabbedContainer)
            continue;
        auto* container = static_cast<CXTPDockingPaneTabbedContainer*>(node);
        CAutoHidePanelTabManager* group = m_lstTabManagers.Add();
        group->m_pContainer = container;
        for (CXTPDockingPaneBase* child : container->GetPanes()) {
            auto* pane = static_cast<CXTPDockingPane*>(child);
            CXTPTabManagerItem* item = group->InsertItem(group->GetItemCount());
            item->SetData(reinterpret_cast<DWORD_PTR>(pane));
            item->SetCaption(pane->GetTabCaption());
            item->SetEnabled((pane->GetEnabledState() & 0x1) != 0);
            if (paint->m_bSelectHiddenTab && pane == container->GetSelectedPane())
                group->SetSelectedItem(item);
        }
    }
    const int end = LayoutGroups(pDC, rect, first, gap);
    m_nItemsLength = std::max(0, end - first - gap);

    const int limit = alongY ? rect.bottom : rect.right;
    CXTPTabManagerNavigateButton* back = GetNavigateButtons()[xtpTabNavigateButtonLeft];
    CXTPTabManagerNavigateButton* forward = GetNavigateButtons()[xtpTabNavigateButtonRight];
    const BOOL scrolling = manager && manager->m_bShowAutoHideScrollButtons;
    if (!scrolling || end - gap <= limit) {
        back->SetFlags(xtpTabNavigateButtonNone);
        forward->SetFlags(xtpTabNavigateButtonNone);
        back->SetRect(CRect());
        forward->SetRect(CRect());
        m_nScrollDelta = 0;
        return;
    }
    back->SetFlags(xtpTabNavigateButtonAlways);
    forward->SetFlags(xtpTabNavigateButtonAlways);
    tabs->RepositionTabControl(this, pDC, rect);
    // Tabs scrolled so far that a gap opens before the buttons come back towards the start.
    const int buttons = alongY ? back->GetRect().Height() + forward->GetRect().Height()
                               : back->GetRect().Width() + forward->GetRect().Width();
    const int available = limit - buttons;
    const int slack = available - (first + m_nScrollDelta + m_nItemsLength);
    if (m_nScrollDelta < 0 && slack > AutoHideScrollPullBack + gap + topSize)
        m_nScrollDelta = std::min(0, m_nScrollDelta + slack - (AutoHideScrollPullBack + gap + topSize));
    LayoutGroups(pDC, rect, first + m_nScrollDelta, gap);
}

void CXTPDockingPaneAutoHidePanel::DrawPanel(CDC* pDC, CRect rect)
{
    CXTPTabPaintManager* tabs = GetPaintManager();
    CXTPTabPaintManagerColorSet* colours = tabs ? tabs->GetColorSet() : nullptr;
    if (!colours)
        return;
    const COLORREF from = colours->m_clrHeaderFace.clrLight;
    const COLORREF to = colours->m_clrHeaderFace.clrDark;
    if (from == to) {
        pDC->FillSolidRect(rect, from);
    } else {
        // The gradient runs across the whole frame, so that the four panels join up.
        CRect inParent = rect;
        HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
        CRect parentClient = rect;
        if (parent) {
            ::GetClientRect(parent, &parentClient);
            ::MapWindowPoints(m_hWnd, parent, reinterpret_cast<POINT*>(&inParent), 2);
        }
        const int extent = std::max(parentClient.Width(), ::GetSystemMetrics(SM_CXFULLSCREEN) / 2);
        const int left = rect.left - inParent.left;
        const CRect whole(left, rect.top, left + extent, rect.bottom);
        GetDrawHelpers()->GradientFillClipped(pDC, whole, from, to, TRUE, rect);
    }

    const BOOL scrolling = GetNavigateButtons()[xtpTabNavigateButtonLeft]->IsVisible();
    const BOOL clipHeader = tabs->m_bClipHeader;
    if (scrolling) {
        tabs->DrawTabControl(this, pDC, GetControlRect());
        // The groups scroll underneath the buttons: nothing of them is drawn from there on.
        CRect buttons = GetNavigateButtons()[xtpTabNavigateButtonLeft]->GetRect();
        buttons.UnionRect(buttons, GetNavigateButtons()[xtpTabNavigateButtonRight]->GetRect());
        const BOOL alongY = m_direction == xtpPaneDockLeft || m_direction == xtpPaneDockRight;
        CRect excluded = rect;
        (alongY ? excluded.top : excluded.left) = alongY ? buttons.top : buttons.left;
        pDC->ExcludeClipRect(excluded);
        tabs->m_bClipHeader = FALSE;
    }
    CRect clip;
    pDC->GetClipBox(&clip);
    for (int i = 0; i < m_lstTabManagers.GetSize(); ++i) {
        CAutoHidePanelTabManager* group = m_lstTabManagers.GetAt(i);
        CRect meets;
        if (meets.IntersectRect(group->m_rcManager, clip))
            tabs->DrawTabControl(group, pDC, group->GetControlRect());
    }
    // The option belongs to the theme: every other strip it draws still wants its headers clipped.
    tabs->m_bClipHeader = clipHeader;
}

BOOL CXTPDockingPaneAutoHidePanel::IsSiteActive() const
{
    CWnd* site = GetDockingSite();
    return site && IsTopLevelWindowActive(site->GetSafeHwnd());
}

BOOL CXTPDockingPaneAutoHidePanel::IsPaneShown(const CXTPDockingPane* pane) const
{
    return pane && m_pActiveWnd && m_pActiveWnd->m_pContainer &&
           m_pActiveWnd->m_pContainer->GetSelectedPane() == pane;
}

void CXTPDockingPaneAutoHidePanel::OnMouseMovePanel(CPoint point, BOOL track)
{
    CXTPTabManager::OnMouseMove(m_hWnd, point);
    // Over a hot scroll button the tabs underneath are not hot.
    const CPoint groupPoint = GetHighlightedNavigateButton() ? CPoint(-1, -1) : point;
    for (int i = 0; i < m_lstTabManagers.GetSize(); ++i)
        m_lstTabManagers.GetAt(i)->OnMouseMove(m_hWnd, groupPoint);
    if (track && HitTestPane(point)) {
        TRACKMOUSEEVENT request{};
        request.cbSize = sizeof(request);
        request.dwFlags = TME_HOVER | TME_LEAVE;
        request.hwndTrack = m_hWnd;
        request.dwHoverTime = HOVER_DEFAULT;
        ::TrackMouseEvent(&request);
    }
}

void CXTPDockingPaneAutoHidePanel::OnMouseHoverPanel(CPoint point)
{
    if (GetHighlightedNavigateButton() || !IsSiteActive())
        return;
    CXTPDockingPane* pane = HitTestPane(point);
    if (!pane || IsPaneShown(pane) || (pane->GetOptions() & xtpPaneNoHoverShow))
        return;
    ShowSlideOut(pane, FALSE);
}

void CXTPDockingPaneAutoHidePanel::OnLButtonDownPanel(CPoint point)
{
    if (GetHighlightedNavigateButton()) {
        CXTPTabManager::OnLButtonDown(m_hWnd, point, TRUE);
        return;
    }
    CXTPDockingPane* pane = HitTestPane(point);
    if (!pane)
        return;
    if (IsPaneShown(pane)) {
        pane->SetFocus();
        return;
    }
    ShowSlideOut(pane, TRUE);
}

void CXTPDockingPaneAutoHidePanel::OnRButtonUpPanel(CPoint point)
{
    CXTPDockingPaneManager* manager = GetManager();
    if (!manager)
        return;
    XTP_DOCKINGPANE_CLICK click;
    click.pPane = HitTestPane(point);
    click.pContainer = this;
    CPoint screen = point;
    ::ClientToScreen(m_hWnd, &screen);
    click.pt = screen;
    manager->NotifyOwner(XTP_DPN_CONTEXTMENU, reinterpret_cast<LPARAM>(&click));
}

LRESULT CXTPDockingPaneAutoHidePanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        CPaintDC paintDC(this);
        CRect client;
        ::GetClientRect(m_hWnd, &client);
        CXTPBufferDC dc(paintDC);
        DrawPanel(&dc, client);
        return 0;
    }
    case WM_PRINTCLIENT: {
        CRect client;
        ::GetClientRect(m_hWnd, &client);
        DrawPanel(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), client);
        return 0;
    }
    case WM_ERASEBKGND:
        return TRUE;
    case WM_MOUSEMOVE:
        OnMouseMovePanel(AutoHidePointFromLParam(lParam), TRUE);
        return 0;
    case WM_MOUSELEAVE:
        OnMouseMovePanel(CPoint(-1, -1), FALSE);
        return 0;
    case WM_MOUSEHOVER:
        OnMouseHoverPanel(AutoHidePointFromLParam(lParam));
        return 0;
    case WM_LBUTTONDOWN: {
        CXTPDockingPaneNodeHold keepThis(this);
        OnLButtonDownPanel(AutoHidePointFromLParam(lParam));
        return 0;
    }
    case WM_RBUTTONDOWN:
        if (CXTPDockingPane* pane = HitTestPane(AutoHidePointFromLParam(lParam))) {
            if (CXTPDockingPaneManager* manager = GetManager())
                manager->NotifyOwner(XTP_DPN_RCLICK, reinterpret_cast<LPARAM>(static_cast<CXTPDockingPaneBase*>(pane)));
        }
        return 0;
    case WM_RBUTTONUP: {
        CXTPDockingPaneNodeHold keepThis(this);
        OnRButtonUpPanel(AutoHidePointFromLParam(lParam));
        return 0;
    }
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

DROPEFFECT CXTPDockingPaneAutoHidePanel::CPanelDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint point)
{
    CXTPTabPaintManager* tabs = m_pPanel->GetPaintManager();
    if (!tabs || tabs->m_nDragOverSelection == 0)
        return DROPEFFECT_NONE;
    if (tabs->m_nDragOverSelection == 2) {
        // The pointer has to rest on the tab before it opens.
        if (point != m_ptLast || m_dwHoverStarted == 0) {
            m_ptLast = point;
            m_dwHoverStarted = ::GetTickCount();
            return DROPEFFECT_NONE;
        }
        if (::GetTickCount() - m_dwHoverStarted < AutoHideDragOverDelay)
            return DROPEFFECT_NONE;
    }
    CXTPDockingPane* pane = m_pPanel->HitTestPane(point);
    if (pane && !m_pPanel->IsPaneShown(pane))
        m_pPanel->ShowSlideOut(pane, FALSE);
    return DROPEFFECT_NONE;
}

void CXTPDockingPaneAutoHidePanel::CPanelDropTarget::OnDragLeave(CWnd*)
{
    m_dwHoverStarted = 0;
    m_ptLast = CPoint(-1, -1);
}

// ---- Panel: sliding out and in ------------------------------------------------------------------

void CXTPDockingPaneAutoHidePanel::ShowSlideOut(CXTPDockingPane* pane, BOOL activate)
{
    CXTPDockingPaneManager* manager = GetManager();
    if (!pane || !manager || !m_hWnd)
        return;
    CXTPDockingPaneBase* parent = pane->GetContainer();
    if (!parent || parent->GetType() != xtpPaneTypeTabbedContainer || parent->GetContainer() != this)
        return;
    auto* container = static_cast<CXTPDockingPaneTabbedContainer*>(parent);
    // Closing the other windows and the expanding are told to the owner, who may close panes,
    // apply another layout or end the manager: this panel, its layout, the group and the pane
    // stay alive meanwhile, and nothing goes on for a panel or group left out of the layout.
    CXTPDockingPaneNodeHold keepThis(this);
    CXTPDockingPaneNodeHold keepContainer(container);
    AutoHideKeepAlive keepPane(pane);

    if (IsPaneShown(pane)) {
        CXTPDockingPaneAutoHideWnd* wnd = m_pActiveWnd;
        AutoHideKeepAlive keepWnd(wnd);
        if (activate)
            container->SelectPane(pane, TRUE, FALSE);
        if (wnd->m_bSlidingIn)
            wnd->CheckMouse();
        return;
    }

    CXTPDockingPaneLayout* layout = CXTPDockingPaneBase::GetLayout();
    for (int side = 0; side < 4; ++side) {
        if (!IsInOwnLayout())
            return;
        if (CXTPDockingPaneAutoHidePanel* panel = layout ? layout->m_wndPanels[side] : nullptr)
            panel->CloseSlideOut(FALSE);
    }
    if (!IsInOwnLayout())
        return;
    // The owner kept a window out: a second one would never be closed by anything.
    for (int side = 0; side < 4; ++side) {
        CXTPDockingPaneAutoHidePanel* panel = layout ? layout->m_wndPanels[side] : nullptr;
        if (panel && panel->m_pActiveWnd)
            return;
    }
    if (manager->NotifyAction(AutoHideActionExpanding, pane))
        return;
    if (!IsInOwnLayout() || !container->IsInOwnLayout() || pane->GetContainer() != container ||
        container->GetContainer() != this || !m_hWnd)
        return;

    container->SelectPane(pane, FALSE, FALSE);
    auto* wnd = new CXTPDockingPaneAutoHideWnd(this, container);
    if (!wnd->GetSafeHwnd()) {
        wnd->m_pContainer = nullptr;
        wnd->InternalRelease();
        return;
    }
    {
        // Its first layout shows the pane, which asks the owner for its window: the owner may
        // close the frame (the window goes with it) or apply another layout there. The window
        // is held meanwhile, and becomes this panel's only when the arrangement still stands.
        AutoHideKeepAlive keepWnd(wnd);
        wnd->Open();
        if (!IsInOwnLayout() || !container->IsInOwnLayout() || container->GetContainer() != this ||
            wnd->m_pContainer != container || !wnd->GetSafeHwnd()) {
            wnd->Close();
            return;
        }
    }
    m_pActiveWnd = wnd;
    if (activate)
        container->SelectPane(pane, TRUE, FALSE);
    // (the activation reaches the owner too)
    if (!IsInOwnLayout())
        return;
    Invalidate();
    GetManager()->RecalcFrameLayout(this, FALSE);
}

void CXTPDockingPaneAutoHidePanel::CloseSlideOut(BOOL delayed)
{
    CXTPDockingPaneAutoHideWnd* wnd = m_pActiveWnd;
    if (!wnd)
        return;
    CXTPDockingPaneNodeHold keepThis(this);
    AutoHideKeepAlive keepWnd(wnd);
    CXTPDockingPaneManager* manager = GetManager();
    CXTPDockingPane* pane = wnd->m_pContainer ? wnd->m_pContainer->GetSelectedPane() : nullptr;
    if (pane && manager) {
        AutoHideKeepAlive keepPane(pane);
        if (manager->NotifyAction(AutoHideActionCollapsing, pane))
            return;
        // (an owner that applied another layout or ended the manager closed the window with it)
        if (!IsInOwnLayout())
            return;
        manager->NotifyAction(AutoHideActionCollapsed, pane);
        if (!IsInOwnLayout())
            return;
    }
    if (m_pActiveWnd != wnd)
        return;    // the owner closed it meanwhile
    m_pActiveWnd = nullptr;
    if (delayed) {
        // Panes are being moved from inside the window's own messages: it ends a little later.
        wnd->ReturnContainer();
        wnd->m_pPanel = nullptr;    // the panel may go before the window does
        if (wnd->GetSafeHwnd())
            wnd->SetTimer(AutoHideTimerDestroy, AutoHideDestroyDelay, nullptr);
    } else {
        wnd->Close();
    }
    Invalidate();
}

// ---- Slide-out window ---------------------------------------------------------------------------

CXTPDockingPaneAutoHideWnd::CXTPDockingPaneAutoHideWnd(CXTPDockingPaneAutoHidePanel* panel,
                                                       CXTPDockingPaneTabbedContainer* container)
    : m_pContainer(container), m_pPanel(panel), m_pManager(panel ? panel->GetManager() : nullptr),
      m_pManagerAlive(m_pManager ? m_pManager->GetAliveToken() : nullptr)
{
    if (!panel || !container || !container->GetSelectedPane() || !m_pManager)
        return;
    m_direction = panel->GetDirection();
    m_bVertical = AutoHideIsVerticalSide(m_direction);
    CWnd* site = panel->GetDockingSite();
    if (!site || !site->GetSafeHwnd())
        return;

    CXTPDockingPane* pane = container->GetSelectedPane();
    int size = (m_bVertical ? pane->m_szDocking.cy : pane->m_szDocking.cx) + AutoHideSplitterEdge;
    const CRect area = GetDockingArea();
    CRect limits, splitter;
    if (GetSplitterLimits(limits, splitter)) {
        switch (ScreenDirection()) {
        case xtpPaneDockLeft:
            size = std::min(size, static_cast<int>(limits.right - area.left));
            break;
        case xtpPaneDockRight:
            size = std::min(size, static_cast<int>(area.right - limits.left));
            break;
        case xtpPaneDockTop:
            size = std::min(size, static_cast<int>(limits.bottom - area.top));
            break;
        default:
            size = std::min(size, static_cast<int>(area.bottom - limits.top));
            break;
        }
    }
    MINMAXINFO info{};
    GetMinMaxInfo(&info, TRUE);
    size = std::max(static_cast<int>(m_bVertical ? info.ptMinTrackSize.y : info.ptMinTrackSize.x),
                    std::min(size, static_cast<int>(m_bVertical ? info.ptMaxTrackSize.y : info.ptMaxTrackSize.x)));
    // The window stays over the docking area whatever the pane's limits ask: a minimum larger than
    // the frame (a layout saved elsewhere, or damaged) would otherwise cover the frame's bars.
    if (!area.IsRectEmpty())
        size = std::min(size, static_cast<int>(m_bVertical ? area.Height() : area.Width()));

    CRect full = area;
    switch (ScreenDirection()) {
    case xtpPaneDockLeft:
        full.right = full.left + size;
        break;
    case xtpPaneDockRight:
        full.left = full.right - size;
        break;
    case xtpPaneDockTop:
        full.bottom = full.top + size;
        break;
    default:
        full.top = full.bottom - size;
        break;
    }
    ::MapWindowPoints(nullptr, site->GetSafeHwnd(), reinterpret_cast<POINT*>(&full), 2);
    m_rcFull = full;

    HCURSOR cursor = ::LoadCursorW(nullptr, IDC_ARROW);
    if (!GetManager()->m_bLockSplitters && GetSplitterLimits(limits, splitter)) {
        if (HCURSOR sizing = GetResourceManager()->LoadCursor(m_bVertical ? AutoHideCursorStacked
                                                                          : AutoHideCursorSideBySide))
            cursor = sizing;
    }
    const wchar_t* className = AfxRegisterWndClass(0, cursor, nullptr);
    const DWORD exStyle = (::GetWindowLongPtrW(site->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_LAYOUTRTL) ? WS_EX_LAYOUTRTL : 0;
    if (!CreateEx(exStyle, className, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, m_rcFull, site, 0))
        return;

    if (HWND containerWnd = container->GetSafeHwnd())
        ::SetParent(containerWnd, m_hWnd);
    container->SetDockingSite(this);
}

void CXTPDockingPaneAutoHideWnd::Open()
{
    CXTPDockingPaneTabbedContainer* container = m_pContainer;
    if (!m_hWnd || !container)
        return;
    m_bOpened = TRUE;
    m_nStep = 0;
    m_nStepsCount = std::max(1, AutoHideAnimationDuration / static_cast<int>(AutoHideAnimationPeriod));
    m_bSlidingIn = FALSE;
    if (m_nStepsCount > 1)
        SetTimer(AutoHideTimerSlideOut, AutoHideAnimationPeriod, nullptr);
    SetAnimationStep();
    // (the first layout showed the pane, and the owner, asked for its window, may have closed
    // the frame or taken the group away)
    if (!m_hWnd || m_pContainer != container)
        return;
    if (HWND containerWnd = container->GetSafeHwnd())
        ::ShowWindow(containerWnd, SW_SHOWNA);
    SetTimer(AutoHideTimerCheck, AutoHideCheckPeriod, nullptr);
    m_nCloseCountdown = AutoHideCloseCountdown;
}

CXTPDockingPaneAutoHideWnd::~CXTPDockingPaneAutoHideWnd()
{
    if (m_pPanel && m_pPanel->m_pActiveWnd == this)
        m_pPanel->m_pActiveWnd = nullptr;
}

int CXTPDockingPaneAutoHideWnd::ScreenDirection() const
{
    // A right-to-left frame shows its left panel on the screen's right.
    CWnd* site = GetManager() ? GetManager()->GetSite() : nullptr;
    const BOOL mirrored = site && site->GetSafeHwnd() &&
                          (::GetWindowLongPtrW(site->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
    if (mirrored && (m_direction == xtpPaneDockLeft || m_direction == xtpPaneDockRight))
        return m_direction == xtpPaneDockLeft ? xtpPaneDockRight : xtpPaneDockLeft;
    return m_direction;
}

CRect CXTPDockingPaneAutoHideWnd::GetDockingArea() const
{
    // What the panels leave of the frame's client area (screen coordinates): the docked tree's
    // rectangle with the client margin around it.
    CRect area;
    CXTPDockingPaneLayout* layout = m_pPanel ? m_pPanel->CXTPDockingPaneBase::GetLayout() : nullptr;
    CWnd* site = m_pPanel ? m_pPanel->GetDockingSite() : nullptr;
    if (!layout || !layout->m_pTopContainer || !site || !site->GetSafeHwnd())
        return area;
    area = layout->m_pTopContainer->GetPaneWindowRect();
    const int margin = GetManager() ? GetManager()->m_nClientMargin : 0;
    area.InflateRect(margin, margin);
    ::MapWindowPoints(site->GetSafeHwnd(), nullptr, reinterpret_cast<POINT*>(&area), 2);
    return area;
}

void CXTPDockingPaneAutoHideWnd::GetMinMaxInfo(LPMINMAXINFO info, BOOL withSplitter) const
{
    *info = MINMAXINFO{};
    info->ptMaxTrackSize = CPoint(32000, 32000);
    if (m_pContainer)
        m_pContainer->GetSelectedPaneMinMaxInfo(info);
    if (withSplitter) {
        LONG& minimum = m_bVertical ? info->ptMinTrackSize.y : info->ptMinTrackSize.x;
        LONG& maximum = m_bVertical ? info->ptMaxTrackSize.y : info->ptMaxTrackSize.x;
        minimum += AutoHideSplitterEdge;
        maximum += AutoHideSplitterEdge;
    }
}

BOOL CXTPDockingPaneAutoHideWnd::GetSplitterLimits(CRect& limits, CRect& splitter) const
{
    const CRect area = GetDockingArea();
    limits = area;
    if (area.IsRectEmpty())
        return FALSE;
    MINMAXINFO info{};
    GetMinMaxInfo(&info, TRUE);
    const int m = (GetManager() ? GetManager()->m_nMinTrackExtent : 22) + AutoHideSplitterEdge;
    CRect window;
    if (m_hWnd)
        ::GetWindowRect(m_hWnd, &window);
    const int minX = std::max(static_cast<int>(info.ptMinTrackSize.x), m);
    const int minY = std::max(static_cast<int>(info.ptMinTrackSize.y), m);
    // The limits bound the window's edge on the splitter side.
    switch (ScreenDirection()) {
    case xtpPaneDockLeft:
        limits.left += minX;
        limits.right -= m;
        limits.right = std::min(limits.right, area.left + info.ptMaxTrackSize.x);
        splitter = CRect(window.right - AutoHideSplitterEdge, window.top, window.right, window.bottom);
        return limits.left < limits.right;
    case xtpPaneDockRight:
        limits.right -= minX;
        limits.left += m;
        limits.left = std::max(limits.left, area.right - info.ptMaxTrackSize.x);
        splitter = CRect(window.left, window.top, window.left + AutoHideSplitterEdge, window.bottom);
        return limits.left < limits.right;
    case xtpPaneDockTop:
        limits.top += minY;
        limits.bottom -= m;
        limits.bottom = std::min(limits.bottom, area.top + info.ptMaxTrackSize.y);
        splitter = CRect(window.left, window.bottom - AutoHideSplitterEdge, window.right, window.bottom);
        return limits.top < limits.bottom;
    default:
        limits.bottom -= minY;
        limits.top += m;
        limits.top = std::max(limits.top, area.bottom - info.ptMaxTrackSize.y);
        splitter = CRect(window.left, window.top, window.right, window.top + AutoHideSplitterEdge);
        return limits.top < limits.bottom;
    }
}

void CXTPDockingPaneAutoHideWnd::SetAnimationStep()
{
    if (!m_hWnd)
        return;
    CRect visible = m_rcFull;
    const int steps = std::max(1, m_nStepsCount);
    const int part = std::clamp(m_nStep + 1, 1, steps);
    switch (m_direction) {
    case xtpPaneDockLeft:
        visible.right = visible.left + m_rcFull.Width() * part / steps;
        break;
    case xtpPaneDockRight:
        visible.left = visible.right - m_rcFull.Width() * part / steps;
        break;
    case xtpPaneDockTop:
        visible.bottom = visible.top + m_rcFull.Height() * part / steps;
        break;
    default:
        visible.top = visible.bottom - m_rcFull.Height() * part / steps;
        break;
    }
    ::SetWindowPos(m_hWnd, HWND_TOP, visible.left, visible.top, visible.Width(), visible.Height(),
                   SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
    RecalcLayout();
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void CXTPDockingPaneAutoHideWnd::RecalcLayout(BOOL)
{
    // (the window's creation sizes it before it is opened: nothing is laid out then)
    if (!m_hWnd || !m_pContainer || !m_bOpened)
        return;
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    const int width = m_rcFull.Width();
    const int height = m_rcFull.Height();
    // The container keeps its full size and rides on the window's far edge, so that it slides
    // in and out with the window instead of being squeezed.
    CRect rect;
    switch (m_direction) {
    case xtpPaneDockLeft:
        rect = CRect(client.right - width, 0, client.right - AutoHideSplitterEdge, height);
        break;
    case xtpPaneDockRight:
        rect = CRect(client.left + AutoHideSplitterEdge, 0, client.left + width, height);
        break;
    case xtpPaneDockTop:
        rect = CRect(0, client.bottom - height, width, client.bottom - AutoHideSplitterEdge);
        break;
    default:
        rect = CRect(0, client.top + AutoHideSplitterEdge, width, client.top + height);
        break;
    }
    AFX_SIZEPARENTPARAMS params;
    params.hDWP = ::BeginDeferWindowPos(4);
    m_pContainer->OnSizeParent(this, rect, &params);
    if (params.hDWP)
        ::EndDeferWindowPos(params.hDWP);
}

void CXTPDockingPaneAutoHideWnd::ReturnContainer()
{
    CXTPDockingPaneTabbedContainer* container = m_pContainer;
    m_pContainer = nullptr;
    if (!container)
        return;
    CWnd* site = GetManager() ? GetManager()->GetSite() : nullptr;
    HWND containerWnd = container->GetSafeHwnd();
    if (containerWnd && m_hWnd && ::GetParent(containerWnd) == m_hWnd) {
        // The focus must not stay in a window that nobody sees.
        HWND focus = ::GetFocus();
        if (focus && (focus == containerWnd || ::IsChild(containerWnd, focus)) && site && site->GetSafeHwnd())
            ::SetFocus(site->GetSafeHwnd());
        ::ShowWindow(containerWnd, SW_HIDE);
        if (site && site->GetSafeHwnd())
            ::SetParent(containerWnd, site->GetSafeHwnd());
    }
    container->SetDockingSite(site);
}

void CXTPDockingPaneAutoHideWnd::Close()
{
    if (m_hWnd)
        ::ShowWindow(m_hWnd, SW_HIDE);
    ReturnContainer();
    if (m_pPanel && m_pPanel->m_pActiveWnd == this) {
        m_pPanel->m_pActiveWnd = nullptr;
        m_pPanel->Invalidate();
    }
    // The panel may go before the posted close arrives.
    m_pPanel = nullptr;
    if (m_hWnd)
        ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void CXTPDockingPaneAutoHideWnd::PostNcDestroy()
{
    if (m_pPanel && m_pPanel->m_pActiveWnd == this)
        m_pPanel->m_pActiveWnd = nullptr;
    m_pPanel = nullptr;
    InternalRelease();
}

BOOL CXTPDockingPaneAutoHideWnd::IsCurrent() const
{
    return m_pContainer && m_pPanel && m_pPanel->m_pActiveWnd == this;
}

void CXTPDockingPaneAutoHideWnd::CheckMouse()
{
    if (m_bResizing || !IsCurrent())
        return;
    HWND containerWnd = m_pContainer->GetSafeHwnd();
    HWND focus = ::GetFocus();
    const BOOL focused = focus && containerWnd && (focus == containerWnd || ::IsChild(containerWnd, focus));
    POINT cursor{};
    ::GetCursorPos(&cursor);
    CRect window, panel;
    ::GetWindowRect(m_hWnd, &window);
    if (m_pPanel->GetSafeHwnd())
        ::GetWindowRect(m_pPanel->GetSafeHwnd(), &panel);
    if (focused || window.PtInRect(cursor) || panel.PtInRect(cursor)) {
        m_nCloseCountdown = AutoHideCloseCountdown;
        if (m_bSlidingIn) {
            // The mouse came back: slide out again from where the window is now.
            m_bSlidingIn = FALSE;
            KillTimer(AutoHideTimerSlideIn);
            SetTimer(AutoHideTimerSlideOut, AutoHideAnimationPeriod, nullptr);
        }
        return;
    }
    if (m_bSlidingIn || !m_pPanel->IsSiteActive())
        return;
    if (--m_nCloseCountdown > 0)
        return;
    CXTPDockingPaneManager* manager = GetManager();
    // (an owner that closes the frame here releases the panel: held, it can still be asked
    // whether this window is its current one)
    CXTPDockingPaneNodeHold keepPanel(m_pPanel);
    if (!manager || manager->NotifyAction(AutoHideActionCollapsing, m_pContainer->GetSelectedPane())) {
        if (IsCurrent())
            m_nCloseCountdown = AutoHideCloseCountdown;
        return;
    }
    if (!IsCurrent() || !m_pPanel->IsInOwnLayout())
        return;
    m_bSlidingIn = TRUE;
    KillTimer(AutoHideTimerSlideOut);
    SetTimer(AutoHideTimerSlideIn, AutoHideAnimationPeriod, nullptr);
}

void CXTPDockingPaneAutoHideWnd::OnTimerSlide(UINT_PTR id)
{
    if (id == AutoHideTimerDestroy) {
        KillTimer(AutoHideTimerDestroy);
        Close();
        return;
    }
    if (!IsCurrent())
        return;
    switch (id) {
    case AutoHideTimerCheck:
        CheckMouse();
        break;
    case AutoHideTimerSlideIn:
        if (--m_nStep >= 0) {
            SetAnimationStep();
        } else {
            m_bSlidingIn = FALSE;
            KillTimer(AutoHideTimerSlideIn);
            // The owner hears the window went in; an answer that closes the frame releases the
            // panel and the group (held here, the panel only): the group is not given back then.
            CXTPDockingPaneNodeHold keepPanel(m_pPanel);
            if (CXTPDockingPaneManager* manager = GetManager())
                manager->NotifyAction(AutoHideActionCollapsed, m_pContainer->GetSelectedPane());
            if (m_pPanel && !m_pPanel->IsInOwnLayout()) {
                m_pContainer = nullptr;
                if (m_pPanel->m_pActiveWnd == this)
                    m_pPanel->m_pActiveWnd = nullptr;
                m_pPanel = nullptr;
                if (m_hWnd)
                    ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
                return;
            }
            Close();
        }
        break;
    case AutoHideTimerSlideOut:
        if (m_bSlidingIn)
            break;
        if (++m_nStep < m_nStepsCount) {
            SetAnimationStep();
        } else {
            m_nStep = m_nStepsCount - 1;
            KillTimer(AutoHideTimerSlideOut);
            if (CXTPDockingPaneManager* manager = GetManager())
                manager->NotifyAction(AutoHideActionExpanded, m_pContainer->GetSelectedPane());
        }
        break;
    default:
        break;
    }
}

void CXTPDockingPaneAutoHideWnd::ApplySplitterPosition(int edge)
{
    if (!m_hWnd || !m_pContainer)
        return;
    CRect window;
    ::GetWindowRect(m_hWnd, &window);
    switch (ScreenDirection()) {
    case xtpPaneDockLeft:
        window.right = edge;
        break;
    case xtpPaneDockRight:
        window.left = edge;
        break;
    case xtpPaneDockTop:
        window.bottom = edge;
        break;
    default:
        window.top = edge;
        break;
    }
    // The docking size is what the pane shows, so that the window opens as large next time.
    const int size = (m_bVertical ? window.Height() : window.Width()) - AutoHideSplitterEdge;
    if (CXTPDockingPane* pane = m_pContainer->GetSelectedPane())
        (m_bVertical ? pane->m_szDocking.cy : pane->m_szDocking.cx) = size;
    (m_bVertical ? m_pContainer->m_szDocking.cy : m_pContainer->m_szDocking.cx) = size;
    HWND parent = ::GetParent(m_hWnd);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&window), 2);
    m_rcFull = window;
    m_nStep = m_nStepsCount - 1;
    ::SetWindowPos(m_hWnd, nullptr, window.left, window.top, window.Width(), window.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE);
    RecalcLayout();
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void CXTPDockingPaneAutoHideWnd::OnSplitterDrag(CPoint point)
{
    CHandlingScope handling;    // a loop: what its messages end is freed once it is over
    CXTPDockingPaneManager* manager = GetManager();
    if (!manager || !m_pContainer || manager->m_bLockSplitters)
        return;
    CRect limits, splitter;
    if (!GetSplitterLimits(limits, splitter))
        return;
    AutoHideKeepAlive keepThis(this);
    const HWND self = m_hWnd;
    CXTPDockingPaneTabbedContainer* container = m_pContainer;
    CXTPDockingPaneNodeHold keepContainer(container);
    if (container->NotifyActionForPanes(xtpPaneActionSplitterResizing) || m_pContainer != container)
        return;
    ScopedValue resizing(m_bResizing, TRUE);
    const BOOL across = !m_bVertical;
    // The edge position is the window's side towards the frame; the bar lies just inside it.
    const BOOL barInside = ScreenDirection() == xtpPaneDockLeft || ScreenDirection() == xtpPaneDockTop;
    const int barShift = barInside ? AutoHideSplitterEdge : 0;
    CPoint screen = point;
    ::ClientToScreen(m_hWnd, &screen);
    if (!GetManager() || !GetManager()->m_bSplitterTracker) {
        const int start = across ? splitter.left + barShift : splitter.top + barShift;
        const int offset = start - (across ? screen.x : screen.y);
        const int low = across ? limits.left : limits.top;
        const int high = across ? limits.right : limits.bottom;
        HWND window = m_hWnd;
        ::SetCapture(window);
        XTPLoopQuit quit;
        int current = start;
        auto follow = [&](POINT pointer) {
            const int position = std::clamp(static_cast<int>(across ? pointer.x : pointer.y) + offset, low, high);
            if (position != current) {
                current = position;
                ApplySplitterPosition(position);
            }
        };
        while (::GetCapture() == window) {
            MSG msg;
            if (!::GetMessageW(&msg, nullptr, 0, 0)) {
                quit.quit = true;
                quit.code = msg.wParam;
                break;
            }
            if (msg.message == WM_MOUSEMOVE) {
                POINT pointer{};
                ::GetCursorPos(&pointer);
                follow(pointer);
                continue;
            }
            if (msg.message == WM_LBUTTONUP) {
                // The release carries the pointer's last place, and the system need not send a
                // move before it: the edge ends where the button went up.
                POINT pointer = AutoHidePointFromLParam(msg.lParam);
                ::ClientToScreen(msg.hwnd, &pointer);
                follow(pointer);
                break;
            }
            if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
                break;
            ::DispatchMessageW(&msg);
        }
        if (::GetCapture() == window)
            ::ReleaseCapture();
        quit.Repost();
    } else {
        CXTPSplitterDragTracker tracker(FALSE, TRUE);    // on the screen: drawn on this window, the bar was clipped to it
        CRect bounds = limits;
        bounds.OffsetRect(across ? -barShift : 0, across ? 0 : -barShift);
        CRect bar = splitter;
        if (m_hWnd && (::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL)) {
            CRect window;
            ::GetWindowRect(m_hWnd, &window);
            screen = window.TopLeft();
        }
        if (tracker.Track(this, bounds, bar, screen, across) && bar != splitter)
            ApplySplitterPosition((across ? bar.left : bar.top) + barShift);
    }
    resizing.Restore();
    // A close of the frame dispatched by the drag took the pane manager and the panes with it.
    if (m_pContainer == container && ::IsWindow(self))
        container->NotifyActionForPanes(xtpPaneActionSplitterResized);
}

void CXTPDockingPaneAutoHideWnd::OnPaintSlide(CDC* pDC)
{
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    CXTPDockingPanePaintManager* paint = GetManager() ? GetManager()->GetPaintManager() : nullptr;
    if (!paint)
        return;
    pDC->FillSolidRect(client, paint->GetColor(51));
    switch (m_direction) {
    case xtpPaneDockLeft:
        pDC->FillSolidRect(client.right - 1, client.top, 1, client.Height(), paint->GetColor(18));
        pDC->FillSolidRect(client.right - 2, client.top, 1, client.Height(), paint->GetColor(16));
        break;
    case xtpPaneDockRight:
        pDC->FillSolidRect(client.left + 1, client.top, 1, client.Height(), paint->GetColor(20));
        break;
    case xtpPaneDockTop:
        pDC->FillSolidRect(client.left, client.bottom - 1, client.Width(), 1, paint->GetColor(18));
        pDC->FillSolidRect(client.left, client.bottom - 2, client.Width(), 1, paint->GetColor(16));
        break;
    default:
        pDC->FillSolidRect(client.left, client.top + 1, client.Width(), 1, paint->GetColor(20));
        break;
    }
}

LRESULT CXTPDockingPaneAutoHideWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        CPaintDC dc(this);
        OnPaintSlide(&dc);
        return 0;
    }
    case WM_PRINTCLIENT:
        OnPaintSlide(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
        return 0;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_TIMER: {
        AutoHideKeepAlive keepThis(this);
        OnTimerSlide(static_cast<UINT_PTR>(wParam));
        return 0;
    }
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_LBUTTONDOWN:
        OnSplitterDrag(AutoHidePointFromLParam(lParam));
        return 0;
    case WM_MOUSEMOVE:
        if (m_bSlidingIn) {
            AutoHideKeepAlive keepThis(this);
            CheckMouse();
        }
        break;
    case WM_SIZE:
        // A frame would lay out its children for WM_SIZEPARENT; this one holds one container only.
        RecalcLayout();
        return 0;
    case WM_SETFOCUS:
        // Not a frame of its own: the focus stays where the user put it inside the container.
        return 0;
    case WM_MOUSEACTIVATE:
        return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
    default:
        break;
    }
    return CMiniFrameWnd::WindowProc(message, wParam, lParam);
}
// ---- Layout: hiding into a panel -----------------------------------------------------------------

void CXTPDockingPaneLayout::HideToAutoHide(CXTPDockingPaneBase* object)
{
    if (!object || !m_pManager)
        return;
    const int type = object->GetType();
    if (type != xtpPaneTypeDockingPane && type != xtpPaneTypeTabbedContainer)
        return;
    // Taking a pane out of the active group tells the owner, who may apply another layout there
    // or end the manager: this layout stays alive to the end, and the move stops when the pane
    // or its new place has left the arrangement.
    CXTPCmdTargetRef<CCmdTarget> keepThis(this);
    int side = GetObjectSide(object);
    if (side < xtpPaneDockLeft || side > xtpPaneDockBottom)
        side = xtpPaneDockLeft;
    if (!m_wndPanels[side]) {
        CXTPDockingPaneBase* made = m_pManager->CreatePaneObject(xtpPaneTypeAutoHidePanel, this);
        if (!made)
            return;
        m_wndPanels[side] = static_cast<CXTPDockingPaneAutoHidePanel*>(made);
        m_wndPanels[side]->SetDirection(side);
    }
    CXTPDockingPaneAutoHidePanel* panel = m_wndPanels[side];

    CXTPDockingPaneBaseList panes;
    object->FindPane(xtpPaneTypeDockingPane, &panes);
    if (panes.empty())
        return;
    auto dockingHolderOf = [this](CXTPDockingPaneBase* pane) -> CXTPDockingPaneBase* {
        XTP_DOCKINGPANE_INFO* info = FindPaneInfo(static_cast<CXTPDockingPane*>(pane));
        return info ? info->pDockingHolder : nullptr;
    };

    // Panes that were docked together come back together: they join the group already hidden
    // from the same place.
    if (CXTPDockingPaneBase* holder = dockingHolderOf(panes.front())) {
        for (CXTPDockingPaneBase* node : panel->GetPanes()) {
            auto* hidden = static_cast<CXTPDockingPaneTabbedContainer*>(node);
            if (hidden->GetPanes().empty() || dockingHolderOf(hidden->GetPanes().front()) != holder)
                continue;
            if (type == xtpPaneTypeTabbedContainer) {
                CXTPDockingPaneNodeHold keepHidden(hidden);
                CXTPDockingPaneNodeHold keepPanel(panel);
                hidden->MovePanesFrom(static_cast<CXTPDockingPaneTabbedContainer*>(object), xtpPaneNoHideable);
                if (!hidden->IsInOwnLayout() || !panel->IsInOwnLayout())
                    return;
            } else if (!(static_cast<CXTPDockingPane*>(object)->GetOptions() & xtpPaneNoHideable)) {
                if (CXTPDockingPaneBase* parent = object->GetContainer()) {
                    CXTPDockingPaneNodeHold keepPane(object);
                    CXTPDockingPaneNodeHold keepHidden(hidden);
                    CXTPDockingPaneNodeHold keepPanel(panel);
                    parent->RemovePane(object);
                    if (!object->IsInOwnLayout() || object->GetContainer() || !hidden->IsInOwnLayout() ||
                        !panel->IsInOwnLayout())
                        return;
                }
                hidden->AddPane(static_cast<CXTPDockingPane*>(object), FALSE);
            }
            panel->OnChildContainerChanged(hidden);
            return;
        }
    }

    auto* tabbed = static_cast<CXTPDockingPaneTabbedContainer*>(
        m_pManager->CreatePaneObject(xtpPaneTypeTabbedContainer, this));
    if (!tabbed)
        return;
    if (type == xtpPaneTypeDockingPane) {
        auto* pane = static_cast<CXTPDockingPane*>(object);
        CXTPDockingPaneBase* parent = pane->GetContainer();
        tabbed->m_szDocking = parent ? parent->m_szDocking : pane->m_szDocking;
        tabbed->m_rcWindow = parent ? parent->GetPaneWindowRect() : pane->GetPaneWindowRect();
        tabbed->SetDockingSite(m_pManager->GetSite());
        if (parent) {
            CXTPDockingPaneNodeHold keepPane(pane);
            CXTPDockingPaneNodeHold keepPanel(panel);
            CXTPDockingPaneNodeHold keepTabbed(tabbed);
            parent->RemovePane(pane);
            // (a new group left empty is collected by the layout's Normalize)
            if (!pane->IsInOwnLayout() || pane->GetContainer() || !tabbed->IsInOwnLayout() || !panel->IsInOwnLayout())
                return;
        }
        tabbed->AddPane(pane, FALSE);
    } else {
        // The panes move over; those that may not hide stay behind in the old container.
        CXTPDockingPaneNodeHold keepPanel(panel);
        CXTPDockingPaneNodeHold keepTabbed(tabbed);
        tabbed->Copy(object, nullptr, xtpPaneNoHideable);
        if (!tabbed->IsInOwnLayout() || !panel->IsInOwnLayout())
            return;
    }
    panel->AddContainer(tabbed);
}

// ---- Saved layouts -------------------------------------------------------------------------------

BOOL CXTPDockingPaneAutoHidePanel::DoPropExchange(CXTPPropExchange* px)
{
    if (!CXTPDockingPaneBase::DoPropExchange(px))
        return FALSE;
    long direction = m_direction;
    long count = static_cast<long>(m_lstPanes.size());
    ExchangeLongProperty(px, L"Direction", direction);
    ExchangeLayoutNumber(px, L"Panes", count);
    if (px->IsStoring()) {
        long position = 1;
        for (CXTPDockingPaneBase* container : m_lstPanes) {
            long number = container->m_nIndex;
            CString key;
            key.Format(L"Pane-%d", static_cast<int>(position++));
            ExchangeLayoutNumber(px, key, number);
        }
        return TRUE;
    }

    const XTP_DOCKINGPANE_NUMBERS* numbers = XTP_DOCKINGPANE_NUMBERS::From(px);
    CXTPDockingPaneLayout* layout = CXTPDockingPaneBase::GetLayout();
    // The layout has one panel per side: a side outside the frame or taken twice is damage.
    if (!numbers || !layout || direction < xtpPaneDockLeft || direction > xtpPaneDockBottom ||
        layout->m_wndPanels[direction])
        return FALSE;
    m_direction = static_cast<int>(direction);
    layout->m_wndPanels[direction] = this;
    for (long position = 1; position <= count; ++position) {
        long number = 0;
        CString key;
        key.Format(L"Pane-%d", static_cast<int>(position));
        ExchangeLayoutNumber(px, key, number);
        CXTPDockingPaneBase* node = numbers->Find(number);
        if (!node || node->GetType() != xtpPaneTypeTabbedContainer ||
            !CXTPDockingPaneLayout::CanAdoptChild(this, node))
            return FALSE;
        AddContainer(static_cast<CXTPDockingPaneTabbedContainer*>(node));
    }
    return TRUE;
}
