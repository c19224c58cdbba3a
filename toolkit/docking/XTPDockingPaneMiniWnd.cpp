#include "toolkit/docking/XTPDockingPaneMiniWnd.h"
#include "toolkit/docking/XTPDockingPaneContext.h"

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPanePaintManager.h"
#include "toolkit/docking/XTPDockingPaneSplitterContainer.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"
#include "toolkit/foundation/XTPCmdTargetRef.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "toolkit/foundation/XTPResourceManager.h"
#include "toolkit/foundation/XTPToolTipContext.h"
#include "framework/ScopeGuard.h"
#include "framework/window/Dc.h"
#include "framework/window/WinThread.h"

#include <algorithm>
#include <vector>

namespace {

constexpr UINT MiniWndIdleMessage = 0x0363;    // the framework's idle update
constexpr UINT MiniWndNcActivateNoPaint = 0x0086;

// Collapse mode timers.
constexpr UINT_PTR MiniWndTimerHotTrack = 2345;   // 100 ms: caption buttons lose hot state

// Actions reported while closing and collapsing.
constexpr int MiniWndActionClosing = 2;
constexpr int MiniWndActionClosed = 3;
constexpr int MiniWndActionUnpinning = 8;
constexpr int MiniWndActionUnpinned = 9;
constexpr int MiniWndActionPinning = 18;
constexpr int MiniWndActionPinned = 19;

constexpr int MiniWndBorder = 3;            // drawn frame: border on every side
constexpr int MiniWndMinThemedWidth = 46;   // room for the caption buttons
constexpr int MiniWndCollapsedExtra = 8;    // collapsed height beyond the caption
constexpr int MiniWndKeepOnScreen = 10;     // pixels that stay on the work area
constexpr UINT MiniWndHideStringId = 61457; // "&Hide"


}    // namespace

int CXTPDockingPaneMiniWnd::m_bShowPinButton = 1;

CXTPDockingPaneMiniWnd::CXTPDockingPaneMiniWnd(CXTPDockingPaneLayout* layout)
    : CXTPDockingPaneBase(xtpPaneTypeMiniWnd, layout)
{
    m_nStepsCount = dockingcollapse::StepCount();
    m_arrCaptionButtons.push_back(new CXTPDockingPaneCaptionButton(XTP_IDS_DOCKINGPANE_CLOSE, this));
    m_arrCaptionButtons.push_back(new CXTPDockingPaneCaptionButton(XTP_IDS_DOCKINGPANE_AUTOHIDE, this));
    m_arrCaptionButtons.push_back(new CXTPDockingPaneCaptionButton(XTP_IDS_DOCKINGPANE_MENU, this));
}

CXTPDockingPaneMiniWnd::~CXTPDockingPaneMiniWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

void CXTPDockingPaneMiniWnd::Release()
{
    // The layout lets go: the window goes now, not when the last other holder lets go.
    if (m_hWnd)
        DestroyWindow();
    InternalRelease();
}

BOOL CXTPDockingPaneMiniWnd::IsThemed() const
{
    CXTPDockingPaneManager* manager = GetManager();
    return manager && manager->m_bThemedFloatingFrames;
}

int CXTPDockingPaneMiniWnd::GetCaptionHeight() const
{
    CXTPDockingPanePaintManager* paint = GetPaintManager();
    return paint ? paint->GetCaptionHeight() : ::GetSystemMetrics(SM_CYSMCAPTION);
}

void CXTPDockingPaneMiniWnd::SetTopContainer(CXTPDockingPaneSplitterContainer* top)
{
    m_pTopContainer = top;
    if (top)
        top->SetParentContainer(this);
}

// ---- Base operations ---------------------------------------------------------------------------

void CXTPDockingPaneMiniWnd::Invalidate()
{
    if (!m_hWnd)
        return;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    if (IsThemed())
        RedrawFrame();
}

void CXTPDockingPaneMiniWnd::RedrawFrame()
{
    if (m_hWnd)
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

void CXTPDockingPaneMiniWnd::FindPane(XTPDockingPaneType type, CXTPDockingPaneBaseList* list)
{
    if (type == xtpPaneTypeMiniWnd)
        list->push_back(this);
    else if (m_pTopContainer)
        m_pTopContainer->FindPane(type, list);
}

void CXTPDockingPaneMiniWnd::GetMinMaxInfo(LPMINMAXINFO info) const
{
    // A collapsed window is as small as its caption: the panes' limits do not hold then.
    if (!m_pTopContainer || (m_bCollapsed && !m_bExpanded) || m_bCollapsing)
        return;
    MINMAXINFO inner{};
    m_pTopContainer->GetMinMaxInfo(&inner);
    CSize extra(0, 0);
    if (m_hWnd) {
        CRect window;
        CRect client;
        ::GetWindowRect(m_hWnd, &window);
        ::GetClientRect(m_hWnd, &client);
        extra = CSize(window.Width() - client.Width(), window.Height() - client.Height());
    }
    info->ptMinTrackSize.x = std::max(info->ptMinTrackSize.x, inner.ptMinTrackSize.x + extra.cx);
    info->ptMinTrackSize.y = std::max(info->ptMinTrackSize.y, inner.ptMinTrackSize.y + extra.cy);
    info->ptMaxTrackSize.x = std::min(info->ptMaxTrackSize.x, inner.ptMaxTrackSize.x + extra.cx);
    info->ptMaxTrackSize.y = std::min(info->ptMaxTrackSize.y, inner.ptMaxTrackSize.y + extra.cy);
}

CXTPDockingPane* CXTPDockingPaneMiniWnd::GetSelectedPane() const
{
    if (!m_pTopContainer)
        return nullptr;
    CXTPDockingPaneBaseList groups;
    m_pTopContainer->FindPane(xtpPaneTypeTabbedContainer, &groups);
    return groups.size() == 1 ? static_cast<CXTPDockingPaneTabbedContainer*>(groups.front())->GetSelectedPane()
                              : nullptr;
}

BOOL CXTPDockingPaneMiniWnd::IsCaptionButtonVisible(CXTPDockingPaneCaptionButton* button) const
{
    switch (button->GetID()) {
    case XTP_IDS_DOCKINGPANE_CLOSE:
        return m_bCloseEnabled;
    case XTP_IDS_DOCKINGPANE_AUTOHIDE:
        button->SetState(m_bCollapsed ? xtpPanePinPushed : 0);
        return m_bShowPinButton != 0;
    case XTP_IDS_DOCKINGPANE_MENU: {
        CXTPDockingPane* pane = GetSelectedPane();
        return pane && (pane->GetOptions() & xtpPaneHasMenuButton);
    }
    default:
        return TRUE;
    }
}

BOOL CXTPDockingPaneMiniWnd::NotifyActionForPanes(int action)
{
    // Out of its layout (an owner answering an earlier question applied another one, or ended
    // the manager) this window's tree may be gone: the action stops as if cancelled.
    CXTPDockingPaneNodeHold hold(this);
    if (!IsInOwnLayout())
        return TRUE;
    return m_pTopContainer ? m_pTopContainer->NotifyActionForPanes(action) : FALSE;
}

void CXTPDockingPaneMiniWnd::HostContent()
{
    if (!m_pTopContainer)
        return;
    CXTPDockingPaneBaseList nodes;
    m_pTopContainer->FindPane(xtpPaneTypeSplitterContainer, &nodes);
    m_pTopContainer->FindPane(xtpPaneTypeTabbedContainer, &nodes);
    if (std::find(nodes.begin(), nodes.end(), m_pTopContainer) == nodes.end())
        nodes.push_back(m_pTopContainer);
    for (CXTPDockingPaneBase* node : nodes) {
        node->SetDockingSite(this);
        HWND window = node->GetPaneHwnd();
        // A group made on the frame (a clone of a docked one) moves into this window.
        if (window && m_hWnd && ::GetParent(window) != m_hWnd)
            ::SetParent(window, m_hWnd);
    }
    CXTPDockingPaneBaseList panes;
    m_pTopContainer->FindPane(xtpPaneTypeDockingPane, &panes);
    for (CXTPDockingPaneBase* pane : panes)
        pane->SetDockingSite(this);
}

void CXTPDockingPaneMiniWnd::CreateContainer()
{
    if (m_hWnd)
        return;
    CXTPDockingPaneLayout* layout = GetLayout();
    if (!layout || layout->m_bUserLayout)
        return;
    Create(m_rcWindow);
}

void CXTPDockingPaneMiniWnd::Init(CXTPDockingPaneBase* object, CRect rect)
{
    CXTPDockingPaneManager* manager = GetManager();
    if (!manager || !object)
        return;
    m_rcWindow = rect;
    CreateContainer();
    if (object->GetType() == xtpPaneTypeDockingPane) {
        auto* group = static_cast<CXTPDockingPaneTabbedContainer*>(
            manager->CreatePaneObject(xtpPaneTypeTabbedContainer, GetLayout()));
        if (!group)
            return;
        group->Init(static_cast<CXTPDockingPane*>(object), this);
        object = group;
    }
    auto* top = static_cast<CXTPDockingPaneSplitterContainer*>(
        manager->CreatePaneObject(xtpPaneTypeSplitterContainer, GetLayout()));
    if (!top)
        return;
    top->Init(object, TRUE, this);
    SetTopContainer(top);
    HostContent();

    m_bDelayInvalidate = TRUE;
    if (m_hWnd)
        ::PostMessageW(m_hWnd, MiniWndIdleMessage, 0, 0);
    m_nIdleFlags |= idleLayout | idleNotify;
    OnFocusChanged();
}

BOOL CXTPDockingPaneMiniWnd::Create(CRect rect)
{
    CXTPDockingPaneManager* manager = GetManager();
    if (!manager || m_hWnd)
        return FALSE;
    CWnd* site = manager->GetSite();
    DWORD style = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | MFS_BLOCKSYSMENU;
    if (manager->m_bSyncActiveFloatingFrames)
        style |= MFS_SYNCACTIVE;
    DWORD exStyle = 0;
    if (site && site->GetSafeHwnd() && (site->GetExStyle() & WS_EX_LAYOUTRTL))
        exStyle |= WS_EX_LAYOUTRTL;

    // A window that would land off the desktop keeps a strip on the work area to be caught by.
    if (HMONITOR monitor = ::MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST)) {
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (::GetMonitorInfoW(monitor, &info)) {
            const CRect work(info.rcWork);
            if (rect.left > work.right - MiniWndKeepOnScreen)
                rect.OffsetRect(work.right - MiniWndKeepOnScreen - rect.left, 0);
            if (rect.right < work.left + MiniWndKeepOnScreen)
                rect.OffsetRect(work.left + MiniWndKeepOnScreen - rect.right, 0);
            if (rect.top > work.bottom - MiniWndKeepOnScreen)
                rect.OffsetRect(0, work.bottom - MiniWndKeepOnScreen - rect.top);
            if (rect.bottom < work.top + MiniWndKeepOnScreen)
                rect.OffsetRect(0, work.top + MiniWndKeepOnScreen - rect.bottom);
        }
    }
    // A child site (an MDI child, a view) cannot own a popup: the application's main window does,
    // and none while the application has no main window.
    CWnd* owner = site;
    if (site && site->GetSafeHwnd() && (site->GetStyle() & WS_CHILD))
        owner = AfxGetMainWnd();
    if (!CMiniFrameWnd::CreateEx(exStyle, L"XTPDockingPaneMiniWnd", L"", style, rect, owner, 0))
        return FALSE;

    if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE)) {
        ::DeleteMenu(menu, SC_MINIMIZE, MF_BYCOMMAND);
        ::DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
        ::DeleteMenu(menu, SC_RESTORE, MF_BYCOMMAND);
        CString hide;
        if (GetResourceManager()->LoadStringTo(hide, MiniWndHideStringId) && !hide.IsEmpty())
            ::ModifyMenuW(menu, SC_CLOSE, MF_BYCOMMAND | MF_STRING, SC_CLOSE, hide);
    }
    m_bCloseEnabled = TRUE;
    if (IsThemed()) {
        ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, GetStyle() & ~(WS_BORDER | WS_THICKFRAME));
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    // Sizing lays out what the window holds and the other floating frames, which the owner hears
    // of: an answer that applies another layout ends this window (its caller holds it).
    const HWND hwnd = m_hWnd;
    ::SetWindowPos(hwnd, nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_hWnd != hwnd || !::IsWindow(hwnd) || !IsInOwnLayout())
        return FALSE;
    m_rcWindow = rect;
    UpdateTransparency();
    // Content that lost its windows with an earlier window of this frame comes back here.
    HostContent();
    return TRUE;
}

void CXTPDockingPaneMiniWnd::OnThemedFramesChanged()
{
    if (!m_hWnd)
        return;
    const BOOL themed = IsThemed();
    LONG_PTR style = GetStyle();
    style = themed ? (style & ~(WS_BORDER | WS_THICKFRAME)) : (style | WS_BORDER | WS_THICKFRAME);
    // Collapse mode needs the drawn caption to be found again by the mouse.
    // (leaving collapse mode and the new frame are told to the owner, whose answer may apply
    // another layout and end this window: its caller holds it)
    const HWND hwnd = m_hWnd;
    auto gone = [this, hwnd] { return m_hWnd != hwnd || !::IsWindow(hwnd) || !IsInOwnLayout(); };
    if (!themed && m_bCollapsed)
        ToggleCollapsed();
    if (gone())
        return;
    ::SetWindowLongPtrW(hwnd, GWL_STYLE, style);
    ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (gone())
        return;
    if (m_bCollapsed)
        SetCollapsedHeight(FALSE);
}

void CXTPDockingPaneMiniWnd::Refresh(BOOL)
{
    if (!m_pTopContainer || !m_hWnd || m_bInRefresh)
        return;
    // (a window resized below lays out its panes, and a pane shown for the first time asks the
    // owner for its window: see the idle message)
    CXTPDockingPaneNodeHold keepThis(this);
    ScopedValue refreshing(m_bInRefresh, TRUE);
    CXTPDockingPaneBaseList groups;
    m_pTopContainer->FindPane(xtpPaneTypeTabbedContainer, &groups);
    // One group needs no caption of its own: the window's caption names it.
    for (CXTPDockingPaneBase* group : groups)
        static_cast<CXTPDockingPaneTabbedContainer*>(group)->SetShowCaption(groups.size() > 1);

    CString title;
    if (groups.size() == 1)
        title = static_cast<CXTPDockingPaneTabbedContainer*>(groups.front())->GetTitle();
    else if (CXTPDockingPaneManager* manager = GetManager())
        title = manager->m_strFloatingFrameCaption;
    wchar_t current[256] = L"";
    ::GetWindowTextW(m_hWnd, current, static_cast<int>(sizeof(current) / sizeof(current[0])));
    if (title != CString(current))
        ::SetWindowTextW(m_hWnd, title);

    CXTPDockingPaneBaseList panes;
    m_pTopContainer->FindPane(xtpPaneTypeDockingPane, &panes);
    m_bCloseEnabled = std::any_of(panes.begin(), panes.end(), [](CXTPDockingPaneBase* pane) {
        return (static_cast<CXTPDockingPane*>(pane)->GetOptions() & xtpPaneNoCloseable) == 0;
    });
    if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE))
        ::EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (m_bCloseEnabled ? MF_ENABLED : MF_GRAYED));

    if (!(GetStyle() & WS_CHILD)) {
        if (IsThemed() && !(m_bCollapsed && !m_bExpanded) && !m_bCollapsing) {
            MINMAXINFO limits{};
            limits.ptMaxTrackSize = CPoint(32000, 32000);
            GetMinMaxInfo(&limits);
            CRect window;
            ::GetWindowRect(m_hWnd, &window);
            const int width = std::clamp<int>(window.Width(), limits.ptMinTrackSize.x,
                                              std::max(limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x));
            const int height = std::clamp<int>(window.Height(), limits.ptMinTrackSize.y,
                                               std::max(limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y));
            if (width != window.Width() || height != window.Height()) {
                ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                if (!m_hWnd || !IsInOwnLayout())
                    return;
            }
        }
        if (!::IsWindowVisible(m_hWnd))
            ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    }
    RedrawFrame();
    refreshing.Restore();
    OnFocusChanged();
}

void CXTPDockingPaneMiniWnd::OnChildContainerChanged(CXTPDockingPaneBase*)
{
    if (!m_hWnd)
        return;
    // A move passes through states where the tree is empty for a moment (a splitter put in
    // before its children): whether the window goes is decided at the idle message, once the
    // move is complete.
    m_bDelayInvalidate = TRUE;
    m_nIdleFlags |= idleLayout;
    ::PostMessageW(m_hWnd, MiniWndIdleMessage, 0, 0);
}

void CXTPDockingPaneMiniWnd::RecalcLayout(BOOL)
{
    if (m_bInRecalc || !m_hWnd)
        return;
    // (made while a layout is copied together: laid out at the idle message, once it is whole)
    if (CXTPDockingPaneLayout* layout = GetLayout(); layout && layout->IsCopying()) {
        m_nIdleFlags |= idleLayout;
        return;
    }
    // (laying the tree out may reach the owner, who may end this window: see the idle message)
    CXTPDockingPaneNodeHold keepThis(this);
    ScopedValue inRecalc(m_bInRecalc, TRUE);
    m_nIdleFlags &= ~(idleLayout | idleNotify);
    if (!m_pTopContainer || m_pTopContainer->IsEmpty()) {
        ::ShowWindow(m_hWnd, SW_HIDE);
        m_bCollapsed = m_bExpanded = m_bCollapsing = FALSE;
    } else {
        CRect client;
        ::GetClientRect(m_hWnd, &client);
        AFX_SIZEPARENTPARAMS params;
        params.hDWP = ::BeginDeferWindowPos(8);
        m_pTopContainer->OnSizeParent(this, client, &params);
        if (params.hDWP)
            ::EndDeferWindowPos(params.hDWP);
    }
    // The other floating windows follow (this one is still marked as being laid out). The
    // owner's answers to what was laid out may have taken this window away.
    if (CXTPDockingPaneManager* manager = IsInOwnLayout() ? GetManager() : nullptr)
        manager->RefreshFloatingFrames();
}

void CXTPDockingPaneMiniWnd::OnFocusChanged()
{
    if (!m_hWnd)
        return;
    const BOOL active = HasFocusInside();
    if (active == m_bActive)
        return;
    m_bActive = active;
    if (IsThemed())
        RedrawFrame();
    UpdateTransparency();
}

BOOL CXTPDockingPaneMiniWnd::HasFocusInside() const
{
    HWND focus = ::GetFocus();
    if (!focus || !m_hWnd)
        return FALSE;
    if (focus == m_hWnd || ::IsChild(m_hWnd, focus))
        return TRUE;
    HWND root = ::GetAncestor(focus, GA_ROOT);
    return root && (root == m_hWnd || ::IsChild(m_hWnd, root));
}

void CXTPDockingPaneMiniWnd::UpdateTransparency()
{
    CXTPDockingPaneManager* manager = GetManager();
    if (!m_hWnd || !manager || !manager->m_pfnSetLayeredWindowAttributes)
        return;
    const LONG_PTR exStyle = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    const int alpha = std::clamp(manager->m_nFloatingFramesOpacity, 0, 255);
    if (alpha == 255) {
        if (exStyle & WS_EX_LAYERED)
            ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, exStyle & ~WS_EX_LAYERED);
    } else if (m_bActive) {
        if (exStyle & WS_EX_LAYERED)
            manager->m_pfnSetLayeredWindowAttributes(m_hWnd, 0, 255, LWA_ALPHA);
    } else {
        if (!(exStyle & WS_EX_LAYERED))
            ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
        manager->m_pfnSetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(alpha), LWA_ALPHA);
    }
}

void CXTPDockingPaneMiniWnd::RemovePane(CXTPDockingPaneBase* container)
{
    if (container != m_pTopContainer)
        return;
    container->SetParentContainer(nullptr);
    m_pTopContainer = nullptr;
    if (m_hWnd)
        ::ShowWindow(m_hWnd, SW_HIDE);
    m_bCollapsed = m_bExpanded = m_bCollapsing = FALSE;
}

void CXTPDockingPaneMiniWnd::Copy(CXTPDockingPaneBase* source, CXTPPaneToPaneMap* map, DWORD flags)
{
    CXTPDockingPaneBase::Copy(source, map, flags);
    auto* other = static_cast<CXTPDockingPaneMiniWnd*>(source);
    if (other->m_pTopContainer) {
        auto* top = static_cast<CXTPDockingPaneSplitterContainer*>(other->m_pTopContainer->Clone(GetLayout(), map, flags));
        SetTopContainer(top);
    }
    m_rcWindow = other->m_rcWindow;
    if (other->m_hWnd) {
        ::GetWindowRect(other->m_hWnd, &m_rcWindow);
        // A window in collapse mode is copied shrunk to its caption; the full height is kept
        // separately.
        if (other->m_bCollapsed)
            m_rcWindow.bottom = m_rcWindow.top + other->GetCaptionHeight() + MiniWndCollapsedExtra;
    }
    m_bCollapsed = other->m_bCollapsed;
    m_nExpandedHeight = other->m_nExpandedHeight;
    // A copy in collapse mode starts shrunk to its caption, ready to grow on hover.
    m_bExpanded = FALSE;
    m_nStep = m_bCollapsed ? 0 : m_nStepsCount;
    CXTPDockingPaneLayout* layout = GetLayout();
    if (layout && !layout->m_bUserLayout) {
        CreateContainer();
        HostContent();
        OnChildContainerChanged(m_pTopContainer);
    }
}

BOOL CXTPDockingPaneMiniWnd::DoPropExchange(CXTPPropExchange* px)
{
    if (!CXTPDockingPaneBase::DoPropExchange(px))
        return FALSE;
    CRect rect = m_rcWindow;
    if (px->IsStoring() && m_hWnd) {
        ::GetWindowRect(m_hWnd, &rect);
        if (m_bCollapsed)
            rect.bottom = rect.top + GetCaptionHeight() + MiniWndCollapsedExtra;
    }
    long top = rect.top;
    long bottom = rect.bottom;
    long left = rect.left;
    long right = rect.right;
    BOOL collapsed = m_bCollapsed;
    long expandedHeight = m_nExpandedHeight;
    long container = m_pTopContainer ? m_pTopContainer->m_nIndex : 0;
    if (!ExchangeLongProperty(px, L"WindowRectTopPos", top) || !ExchangeLongProperty(px, L"WindowRectBottomPos", bottom) ||
        !ExchangeLongProperty(px, L"WindowRectLeftPos", left) || !ExchangeLongProperty(px, L"WindowRectRightPos", right))
        return FALSE;
    ExchangeBoolProperty(px, L"Collapsed", collapsed, FALSE);
    ExchangeLongPropertyDefault(px, L"ExpandedHeight", expandedHeight, 0);
    if (!ExchangeLayoutNumber(px, L"TopContaner", container))
        return FALSE;
    if (px->IsStoring())
        return TRUE;

    const XTP_DOCKINGPANE_NUMBERS* numbers = XTP_DOCKINGPANE_NUMBERS::From(px);
    CXTPDockingPaneBase* node = numbers ? numbers->Find(container) : nullptr;
    // Only a splitter that sits nowhere else can be the window's content.
    if (!node || node->GetType() != xtpPaneTypeSplitterContainer || !CXTPDockingPaneLayout::CanAdoptChild(this, node))
        return FALSE;
    m_rcWindow = XTPDockingPaneLoadedRect(RECT{left, top, right, bottom});
    m_nExpandedHeight = XTPDockingPaneLoadedExtent(expandedHeight);
    m_bCollapsed = collapsed ? TRUE : FALSE;
    m_bExpanded = FALSE;
    m_nStep = m_bCollapsed ? 0 : m_nStepsCount;
    SetTopContainer(static_cast<CXTPDockingPaneSplitterContainer*>(node));
    return TRUE;
}

// ---- Collapse to caption -----------------------------------------------------------------------

void CXTPDockingPaneMiniWnd::SetCollapsedHeight(BOOL activate)
{
    if (!m_hWnd)
        return;
    const int steps = std::max(1, m_nStepsCount);
    const int height = std::max(GetCaptionHeight() + MiniWndCollapsedExtra, m_nStep * m_nExpandedHeight / steps);
    CRect window;
    ::GetWindowRect(m_hWnd, &window);
    UINT flags = SWP_NOMOVE | SWP_NOACTIVATE;
    if (!activate)
        flags |= SWP_NOZORDER;
    // The new size lays the panes out, and a pane shown asks the owner for its window: an
    // answer that applies another layout or closes the frame ends this window.
    CXTPDockingPaneNodeHold keepThis(this);
    const HWND hwnd = m_hWnd;
    ::SetWindowPos(hwnd, HWND_TOP, 0, 0, window.Width(), height, flags);
    if (m_hWnd != hwnd || !::IsWindow(hwnd) || !IsInOwnLayout())
        return;
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void CXTPDockingPaneMiniWnd::ToggleCollapsed()
{
    if (!m_hWnd)
        return;
    CXTPDockingPaneNodeHold hold(this);
    if (!m_bCollapsed) {
        if (NotifyActionForPanes(MiniWndActionPinning))
            return;
        Collapse(TRUE);
        RedrawFrame();
        NotifyActionForPanes(MiniWndActionPinned);
        return;
    }
    if (NotifyActionForPanes(MiniWndActionUnpinning))
        return;
    if (m_hWnd && (!m_bExpanded || m_nStep != m_nStepsCount)) {
        CRect window;
        ::GetWindowRect(m_hWnd, &window);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, window.Width(), m_nExpandedHeight,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_bCollapsed = m_bExpanded = m_bCollapsing = FALSE;
    if (m_hWnd) {
        KillTimer(dockingcollapse::kTimerCheck);
        KillTimer(dockingcollapse::kTimerAnimate);
    }
    RedrawFrame();
    NotifyActionForPanes(MiniWndActionUnpinned);
}

void CXTPDockingPaneMiniWnd::Collapse(BOOL keepExpanded)
{
    dockingcollapse::Steps<CXTPDockingPaneMiniWnd>::Collapse(*this, keepExpanded);
}

void CXTPDockingPaneMiniWnd::Expand()
{
    dockingcollapse::Steps<CXTPDockingPaneMiniWnd>::Expand(*this);
}

void CXTPDockingPaneMiniWnd::OnCollapseFromFullSize(BOOL enteringCollapseMode)
{
    CRect window;
    ::GetWindowRect(m_hWnd, &window);
    if (enteringCollapseMode)
        m_rcWindow = window;
    m_nExpandedHeight = window.Height();
}

void CXTPDockingPaneMiniWnd::OnTimer(UINT_PTR id)
{
    if (dockingcollapse::Steps<CXTPDockingPaneMiniWnd>::OnTimer(*this, id))
        return;
    if (id == MiniWndTimerHotTrack) {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        CRect window;
        ::GetWindowRect(m_hWnd, &window);
        CRect strip(window.left, window.top, window.right, window.top + GetCaptionHeight() + 4);
        if (!strip.PtInRect(cursor)) {
            for (CXTPDockingPaneCaptionButton* button : m_arrCaptionButtons)
                button->m_bSelected = FALSE;
            KillTimer(MiniWndTimerHotTrack);
            RedrawFrame();
        }
    }
}

// ---- Caption buttons and the non-client area ---------------------------------------------------

CPoint CXTPDockingPaneMiniWnd::ScreenToWindowPoint(CPoint point) const
{
    CRect window;
    ::GetWindowRect(m_hWnd, &window);
    CPoint local(point.x - window.left, point.y - window.top);
    if (::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL)
        local.x = window.Width() - local.x;
    return local;
}

CXTPDockingPaneCaptionButton* CXTPDockingPaneMiniWnd::HitTestCaptionButton(CPoint windowPoint) const
{
    for (CXTPDockingPaneCaptionButton* button : m_arrCaptionButtons) {
        if (button->IsVisible() && button->PtInRect(windowPoint))
            return button;
    }
    return nullptr;
}

LRESULT CXTPDockingPaneMiniWnd::OnNcHitTest(CPoint point)
{
    CRect window;
    ::GetWindowRect(m_hWnd, &window);
    const CPoint local = ScreenToWindowPoint(point);
    const int width = window.Width();
    const int height = window.Height();
    const bool left = local.x < MiniWndBorder;
    const bool right = local.x >= width - MiniWndBorder;
    const bool top = local.y < MiniWndBorder;
    const bool bottom = local.y >= height - MiniWndBorder;
    if (top)
        return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (bottom)
        return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    if (left)
        return HTLEFT;
    if (right)
        return HTRIGHT;
    // The system's answer covers the client area; with the caption style bits gone (the frame is
    // drawn) it finds no caption of its own and answers HTNOWHERE there.
    const LRESULT standard = CMiniFrameWnd::WindowProc(WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
    if (standard != HTNOWHERE)
        return standard;
    if (local.y < GetCaptionHeight() + 4)
        return HTCAPTION;
    return HTNOWHERE;
}

void CXTPDockingPaneMiniWnd::OnNcPaint()
{
    CXTPDockingPanePaintManager* paint = GetPaintManager();
    if (!paint)
        return;
    CWindowDC dc(this);
    CRect window;
    ::GetWindowRect(m_hWnd, &window);
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    ::MapWindowPoints(m_hWnd, HWND_DESKTOP, reinterpret_cast<LPPOINT>(&client), 2);
    client.NormalizeRect();
    client.OffsetRect(-window.TopLeft());
    if (::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL)
        client = CRect(window.Width() - client.right, client.top, window.Width() - client.left, client.bottom);
    dc.ExcludeClipRect(&client);
    window.OffsetRect(-window.TopLeft());
    paint->DrawFloatingFrame(&dc, this, window);
}

void CXTPDockingPaneMiniWnd::OnNcMouseMove(UINT, CPoint point)
{
    if (IsThemed()) {
        const CPoint local = ScreenToWindowPoint(point);
        if (UpdateCaptionButtonsHot(local)) {
            SetTimer(MiniWndTimerHotTrack, 100, nullptr);
            RedrawFrame();
        }
    }
    Expand();
}

BOOL CXTPDockingPaneMiniWnd::OnNcLButtonDown(UINT hit, CPoint point)
{
    if (!IsThemed())
        return hit == HTCAPTION && StartCaptionDrag(point);
    const CPoint local = ScreenToWindowPoint(point);
    // A disabled button is part of the caption: a press there drags the window.
    CXTPDockingPaneCaptionButton* button = HitTestCaptionButton(local);
    if (button && button->IsEnabled()) {
        CXTPDockingPaneNodeHold hold(this);
        if (!OnCaptionButtonDown(button) && button->Click(this, local, FALSE))
            OnCaptionButtonClick(button);
        return TRUE;
    }
    return hit == HTCAPTION && StartCaptionDrag(point);
}

BOOL CXTPDockingPaneMiniWnd::StartCaptionDrag(CPoint point)
{
    CXTPDockingPaneManager* manager = GetManager();
    if (!manager || !manager->GetDockingContext() || !m_pTopContainer)
        return FALSE;    // the system's own move loop takes it
    CXTPDockingPaneNodeHold hold(this);
    if (CWnd* top = GetTopLevelParent())
        top->SetActiveWindow();
    ::BringWindowToTop(m_hWnd);
    manager->GetDockingContext()->Drag(m_pTopContainer, point);
    return TRUE;
}

void CXTPDockingPaneMiniWnd::OnCaptionButtonClick(CXTPDockingPaneCaptionButton* button)
{
    if (button->GetID() == XTP_IDS_DOCKINGPANE_CLOSE)
        OnClose();
    else if (button->GetID() == XTP_IDS_DOCKINGPANE_AUTOHIDE)
        ToggleCollapsed();
}

BOOL CXTPDockingPaneMiniWnd::OnCaptionButtonDown(CXTPDockingPaneCaptionButton* button)
{
    if (button->GetID() != XTP_IDS_DOCKINGPANE_MENU)
        return FALSE;
    CXTPDockingPane* pane = GetSelectedPane();
    CXTPDockingPaneManager* manager = GetManager();
    if (!pane || !manager)
        return TRUE;
    m_bActive = TRUE;
    button->m_bPressed = TRUE;
    RedrawFrame();
    CRect window;
    ::GetWindowRect(m_hWnd, &window);
    const CRect rect = button->GetRect();
    const BOOL rtl = (::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
    CRect screen = rtl ? CRect(window.right - rect.right, window.top + rect.top, window.right - rect.left,
                               window.top + rect.bottom)
                       : CRect(rect.left + window.left, rect.top + window.top, rect.right + window.left,
                               rect.bottom + window.top);
    XTP_DOCKINGPANE_CLICK click;
    click.pPane = pane;
    click.pContainer = this;
    click.pt = rtl ? CPoint(screen.right, screen.bottom) : CPoint(screen.left, screen.bottom);
    click.rcExclude = screen;
    CXTPDockingPaneNodeHold hold(this);
    manager->NotifyOwner(XTP_DPN_CONTEXTMENU, reinterpret_cast<LPARAM>(&click));
    button->m_bPressed = FALSE;
    RedrawFrame();
    return TRUE;
}

void CXTPDockingPaneMiniWnd::OnNcLButtonDblClk(UINT hit)
{
    if (hit != HTCAPTION)
        return;
    if (m_bCollapsed) {
        ToggleCollapsed();
        return;
    }
    if (CXTPDockingPaneManager* manager = GetManager(); manager && m_pTopContainer)
        manager->ToggleDocking(m_pTopContainer);
}

void CXTPDockingPaneMiniWnd::OnClose()
{
    CXTPDockingPaneManager* manager = GetManager();
    for (CXTPDockingPaneCaptionButton* button : m_arrCaptionButtons)
        button->m_bSelected = FALSE;
    if (!manager || !m_pTopContainer)
        return;
    // The list comes first: closing a pane changes the tree, and closing the last one destroys
    // this window while its handler still runs. Window and panes stay referenced till the end.
    CXTPDockingPaneBaseList panes;
    m_pTopContainer->FindPane(xtpPaneTypeDockingPane, &panes);
    std::vector<CXTPDockingPane*> closable;
    for (CXTPDockingPaneBase* node : panes) {
        auto* pane = static_cast<CXTPDockingPane*>(node);
        if (!(pane->GetOptions() & xtpPaneNoCloseable)) {
            pane->InternalAddRef();
            closable.push_back(pane);
        }
    }
    CXTPDockingPaneNodeHold hold(this);
    for (CXTPDockingPane* pane : closable) {
        // The owner may apply another layout or end the manager while it answers: the panes of
        // the old arrangement are then left alone (their containers may be gone).
        if (!pane->IsInOwnLayout())
            break;
        CXTPDockingPaneBase* container = pane->GetContainer();
        if (!container || GetManager()->NotifyAction(MiniWndActionClosing, pane, container) || !pane->IsInOwnLayout())
            continue;
        GetManager()->ClosePane(pane);
        if (CXTPDockingPaneManager* live = pane->IsInOwnLayout() ? GetManager() : nullptr)
            live->NotifyAction(MiniWndActionClosed, pane, container);
    }
    for (CXTPDockingPane* pane : closable)
        pane->InternalRelease();
}

void CXTPDockingPaneMiniWnd::OnContextMenu(CPoint point)
{
    CXTPDockingPaneManager* manager = GetManager();
    if (!manager)
        return;
    CXTPDockingPane* pane = GetSelectedPane();
    if (!pane && m_pTopContainer) {
        CXTPDockingPaneBaseList groups;
        m_pTopContainer->FindPane(xtpPaneTypeTabbedContainer, &groups);
        for (CXTPDockingPaneBase* node : groups) {
            auto* group = static_cast<CXTPDockingPaneTabbedContainer*>(node);
            if (group->IsActive())
                pane = group->GetSelectedPane();
        }
    }
    CXTPDockingPaneNodeHold hold(this);
    CXTPCmdTargetRef<CCmdTarget> keepPane(pane);
    if (pane) {
        manager->ShowPane(pane, TRUE);
        // (the activation reaches the owner, who may apply another layout or end the manager)
        if (!IsInOwnLayout())
            return;
    }
    XTP_DOCKINGPANE_CLICK click;
    click.pPane = pane;
    click.pContainer = this;
    click.pt = point;
    if (manager->NotifyOwner(XTP_DPN_CONTEXTMENU, reinterpret_cast<LPARAM>(&click)) == 0 && m_hWnd && IsInOwnLayout())
        DefWindowProc(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(point.x, point.y));
}

void CXTPDockingPaneMiniWnd::OnGetMinMaxInfo(LPMINMAXINFO info)
{
    if (IsThemed())
        info->ptMinTrackSize.x = MiniWndMinThemedWidth;
    GetMinMaxInfo(info);
    // The system's smallest window would keep a collapsed window from reaching its caption.
    if (m_bCollapsed || m_bCollapsing)
        info->ptMinTrackSize.y = std::min<LONG>(info->ptMinTrackSize.y, GetCaptionHeight() + MiniWndCollapsedExtra);
}

INT_PTR CXTPDockingPaneMiniWnd::OnToolHitTest(CPoint point, TOOLINFOW* ti) const
{
    if (!IsThemed())
        return CMiniFrameWnd::OnToolHitTest(point, ti);
    // The buttons keep window coordinates; the tip window works in client ones.
    CPoint screen = point;
    ::ClientToScreen(m_hWnd, &screen);
    const CPoint local = ScreenToWindowPoint(screen);
    CXTPDockingPaneCaptionButton* button = HitTestCaptionButton(local);
    if (!button)
        return CMiniFrameWnd::OnToolHitTest(point, ti);
    if (ti) {
        const CSize shift = point - local;
        CRect rect = button->GetRect();
        rect.OffsetRect(shift);
        rect.NormalizeRect();
        const CString text = GetResourceManager()->LoadString(static_cast<UINT>(button->GetID()));
        CXTPToolTipContext::SetToolInfo(ti, m_hWnd, static_cast<UINT_PTR>(button->GetID()), rect, text);
    }
    return button->GetID();
}

void CXTPDockingPaneMiniWnd::RelayToToolTips(UINT message, WPARAM wParam, LPARAM lParam)
{
    CXTPDockingPaneManager* manager = GetManager();
    CXTPToolTipContext* tips = manager ? manager->GetToolTipContext() : nullptr;
    if (!tips)
        return;
    if (message == WM_NCMOUSEMOVE) {
        POINT client{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ::ScreenToClient(m_hWnd, &client);
        tips->RelayMouseMessage(this, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
        return;
    }
    tips->RelayMouseMessage(this, message, wParam, lParam);
}

LRESULT CXTPDockingPaneMiniWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
        (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK))
        RelayToToolTips(message, wParam, lParam);
    switch (message) {
    case MiniWndIdleMessage: {
        // The frame's idle handling below lays this window out, which may reach the owner (a pane
        // shown for the first time asks for its window): an owner that closes the main frame or
        // applies another layout there ends this window too, and the handling goes on to its end.
        CXTPDockingPaneNodeHold keepThis(this);
        if (!m_pTopContainer || m_pTopContainer->IsEmpty()) {
            if (m_bDelayInvalidate) {
                m_bDelayInvalidate = FALSE;
                DestroyWindow();
                return 0;
            }
        } else if (m_bDelayInvalidate) {
            m_bDelayInvalidate = FALSE;
            Refresh(TRUE);
            if (!m_hWnd)
                return 0;
        }
        return CMiniFrameWnd::WindowProc(message, wParam, lParam);
    }
    case WM_NCCALCSIZE:
        if (IsThemed()) {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            rect->left += MiniWndBorder;
            rect->right -= MiniWndBorder;
            rect->top += MiniWndBorder + GetCaptionHeight() + 2;
            rect->bottom -= MiniWndBorder;
            if (rect->bottom < rect->top)
                rect->bottom = rect->top;
            if (rect->right < rect->left)
                rect->right = rect->left;
            return 0;
        }
        break;
    case WM_NCHITTEST:
        if (IsThemed())
            return OnNcHitTest(point);
        break;
    case WM_NCPAINT:
        if (IsThemed()) {
            OnNcPaint();
            return 0;
        }
        break;
    case MiniWndNcActivateNoPaint:
        if (IsThemed()) {
            RedrawFrame();
            return TRUE;
        }
        break;
    case WM_NCMOUSEMOVE: {
        // Hovering a collapsed window expands it, which asks the owner: an answer that closed the
        // frame or applied another layout may have released this window, which stays alive for
        // the rest of the message, and one already destroyed gets nothing more.
        CXTPDockingPaneNodeHold hold(this);
        OnNcMouseMove(static_cast<UINT>(wParam), point);
        if (!m_hWnd)
            return 0;
        return CMiniFrameWnd::WindowProc(message, wParam, lParam);
    }
    case WM_NCLBUTTONDOWN:
        if (OnNcLButtonDown(static_cast<UINT>(wParam), point))
            return 0;
        break;
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCAPTION) {
            OnNcLButtonDblClk(static_cast<UINT>(wParam));
            return 0;
        }
        break;
    case WM_NCRBUTTONUP:
        if (wParam == HTCAPTION) {
            OnContextMenu(point);
            return 0;
        }
        break;
    case WM_CONTEXTMENU:
        OnContextMenu(point);
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_TIMER:
        if (wParam == dockingcollapse::kTimerCheck || wParam == dockingcollapse::kTimerAnimate || wParam == MiniWndTimerHotTrack) {
            OnTimer(wParam);
            return 0;
        }
        break;
    case WM_SIZING: {
        const LRESULT result = CMiniFrameWnd::WindowProc(message, wParam, lParam);
        CXTPDockingPaneManager* manager = GetManager();
        if (manager && manager->GetDockingContext())
            manager->GetDockingContext()->SnapSizingRect(this, static_cast<int>(wParam), reinterpret_cast<LPRECT>(lParam));
        return result;
    }
    case WM_GETMINMAXINFO: {
        const LRESULT result = CMiniFrameWnd::WindowProc(message, wParam, lParam);
        OnGetMinMaxInfo(reinterpret_cast<LPMINMAXINFO>(lParam));
        return result;
    }
    case WM_SETFOCUS: {
        const LRESULT result = CMiniFrameWnd::WindowProc(message, wParam, lParam);
        if (CXTPDockingPane* pane = GetSelectedPane(); pane && GetLayout() && GetLayout()->IsValid())
            pane->SetFocus();
        if (CXTPDockingPaneManager* manager = GetManager())
            manager->UpdateFocus();
        return result;
    }
    case WM_DESTROY:
        ::GetWindowRect(m_hWnd, &m_rcWindow);
        for (UINT_PTR timer : {dockingcollapse::kTimerCheck, dockingcollapse::kTimerAnimate, MiniWndTimerHotTrack})
            ::KillTimer(m_hWnd, timer);
        m_bActive = FALSE;
        break;
    default:
        break;
    }
    return CMiniFrameWnd::WindowProc(message, wParam, lParam);
}
