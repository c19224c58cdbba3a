// The custom control: a hosted child window laid out, shown and hidden by its bar.

#include "toolkit/commandbars/XTPControlCustom.h"

#include "framework/window/Wnd.h"
#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPToolBar.h"
#include "framework/window/Wnd.h"
#include "toolkit/foundation/XTPPropExchange.h"

#include <algorithm>

// Hosts an application window on a command bar and falls back to plain button behaviour while that
// window is not shown. SetControl records the handle and can hook it, FindWindowById locates a
// window by id, and ExchangeProperties uses it to reattach the window after loading. Measure
// reports ControlSize plus Borders. SetRect stores the layout rectangle, re-parents the window
// into the bar as a child, moves it inside the borders and then calls UpdateWindowVisibility.
// OnBeforeLayout applies the vertical docking option, either hiding the whole control or hiding
// only the window.
IMPLEMENT_SERIAL(CXTPControlCustom, CXTPControlButton, XTP_CONTROL_SCHEMA)

CXTPControlCustom::CXTPControlCustom()
{
    m_controlType = xtpControlCustom;
    m_dwFlags = xtpFlagNoMovable;
}

CXTPControlCustom::~CXTPControlCustom()
{
    // Every hook this control set is dropped, so the hook manager cannot call back into a
    // destroyed control.
    GetHookManager()->RemoveAll(this);
}

void CXTPControlCustom::SetControl(HWND window, BOOL hook)
{
    // Switching windows unhooks the old one; passing the same window keeps its hook and calls
    // SetHook again.
    if (m_hwndControl && m_hwndControl != window)
        GetHookManager()->RemoveHook(m_hwndControl, this);
    m_hwndControl = window;
    if (window && hook)
        GetHookManager()->SetHook(window, this);
    // Measure depends on whether a window is hosted, so the bar must lay out again.
    RequestBarLayout();
}

HWND CXTPControlCustom::FindWindowById(CXTPCommandBars* commandBars, int id)
{
    if (!commandBars)
        return nullptr;
    CWnd* site = commandBars->GetSite();
    // The site's children are searched first; a toolbar is searched only when the site has no
    // child with this id, and the first toolbar match wins.
    if (site && site->GetSafeHwnd())
        if (HWND found = ::GetDlgItem(site->GetSafeHwnd(), id))
            return found;
    for (int i = 0; i < commandBars->GetCount(); ++i) {
        CXTPToolBar* toolBar = commandBars->GetAt(i);
        if (toolBar && toolBar->GetSafeHwnd())
            if (HWND found = ::GetDlgItem(toolBar->GetSafeHwnd(), id))
                return found;
    }
    return nullptr;
}

void CXTPControlCustom::OnEnabledChanged()
{
    if (m_hwndControl && ::IsWindow(m_hwndControl))
        ::EnableWindow(m_hwndControl, GetEnabled());
}

void CXTPControlCustom::SetRect(int left, int top, int right, int bottom)
{
    const CRect rect(left, top, right, bottom);
    CXTPCommandBar* bar = GetParent();
    HWND barWindow = bar ? bar->GetSafeHwnd() : nullptr;
    // The early return happens only when the rectangle is unchanged and the window is already the
    // bar's child. A window that still needs re-parenting goes through even with the same
    // rectangle.
    if (rect == m_rcControl && (!m_hwndControl || ::GetParent(m_hwndControl) == barWindow))
        return;
    m_rcControl = rect;
    if (!m_hwndControl || !::IsWindow(m_hwndControl) || !barWindow)
        return;
    if (::GetParent(m_hwndControl) != barWindow)
        ::SetParent(m_hwndControl, barWindow);
    // Swapping WS_POPUP for WS_CHILD keeps the window clipped to the bar and moving with it. For
    // example, rect (10,2,110,24) with borders (2,1,2,1) puts the window at (12,3), sized 96x20.
    const LONG_PTR style = ::GetWindowLongPtrW(m_hwndControl, GWL_STYLE);
    ::SetWindowLongPtrW(m_hwndControl, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_CHILD);
    ::MoveWindow(m_hwndControl, rect.left + m_rcBorders.left, rect.top + m_rcBorders.top,
                 rect.Width() - m_rcBorders.left - m_rcBorders.right,
                 rect.Height() - m_rcBorders.top - m_rcBorders.bottom, TRUE);
    UpdateWindowVisibility();
}

void CXTPControlCustom::UpdateWindowVisibility()
{
    CXTPControls* controls = GetControls();
    CXTPCommandBar* bar = GetParent();
    // Controls of an original set never touch the window. Neither does a control whose window is
    // not yet the bar's child, so SetRect must re-parent before visibility is applied.
    if ((controls && controls->IsOriginal()) || !bar || !bar->GetSafeHwnd())
        return;
    if (!m_hwndControl || !::IsWindow(m_hwndControl) || ::GetParent(m_hwndControl) != bar->GetSafeHwnd())
        return;
    const BOOL show = m_bShowInLayout && IsVisible();
    ::SetWindowPos(m_hwndControl, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                       (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void CXTPControlCustom::SetHideFlags(DWORD flags)
{
    // An unchanged value returns early, so no extra layout request is made.
    if (flags == m_dwHideFlags)
        return;
    m_dwHideFlags = flags;
    UpdateWindowVisibility();
    RequestBarLayout();
}

CSize CXTPControlCustom::Measure(CDC* dc)
{
    // For example, ControlSize 100x20 with borders (2,1,2,1) measures 104x22. With no window, or
    // with the window held out of the layout, the control measures as a button.
    if (m_hwndControl && ::IsWindow(m_hwndControl) && m_bShowInLayout)
        return CSize(m_szControl.cx + m_rcBorders.left + m_rcBorders.right,
                     m_szControl.cy + m_rcBorders.top + m_rcBorders.bottom);
    return CXTPControlButton::Measure(dc);
}

BOOL CXTPControlCustom::IsCaptionVisible() const
{
    // An automatic-style control with a caption, outside a popup and with no window showing, shows
    // its caption only when it has no icon.
    if (!IsWindowShown() && GetEffectiveStyle() == xtpButtonAutomatic && !GetCaption().IsEmpty() &&
        !(m_pParent && m_pParent->GetType() == xtpBarTypePopup))
        return GetIcon(0) == nullptr;
    return CXTPControlButton::IsCaptionVisible();
}

void CXTPControlCustom::Draw(CDC* dc)
{
    if (!IsWindowShown())
        CXTPControlButton::Draw(dc);
}

void CXTPControlCustom::OnBeforeLayout(DWORD layoutFlags)
{
    const BOOL vertical = (layoutFlags & 0x10) != 0;
    // SetHideFlags requests a layout only when the docking hide flag actually changes.
    if (m_nVerticalOptions == xtpVerticalHide) {
        SetHideFlags(vertical ? (m_dwHideFlags | xtpHideDockingPosition) : (m_dwHideFlags & ~xtpHideDockingPosition));
    } else if (m_nVerticalOptions == xtpVerticalButton) {
        m_bShowInLayout = !vertical;
        UpdateWindowVisibility();
    }
}

void CXTPControlCustom::ExchangeProperties(CXTPPropExchange* px)
{
    CXTPControlButton::ExchangeProperties(px);
    // Values are exchanged through locals; only loaded values pass through the bounding helpers
    // before being stored.
    RECT borders = m_rcBorders;
    ExchangeRectProperty(px, L"Borders", borders, RECT{0, 0, 0, 0});
    SIZE size = m_szControl;
    ExchangeSizeProperty(px, L"ControlSize", size, SIZE{0, 0});
    if (px->IsLoading()) {
        m_rcBorders = XTPBoundedStoredBorders(borders);
        m_szControl = XTPBoundedStoredSize(size);
    }
    long vertical = m_nVerticalOptions;
    ExchangeLongPropertyDefault(px, L"VerticalOptions", vertical, 0);
    m_nVerticalOptions = static_cast<int>(vertical);
    // With schema 5 or below, ControlId is not exchanged, so the current id stays.
    if (px->m_nSchema > 5) {
        long controlId = m_nControlId;
        ExchangeLongPropertyDefault(px, L"ControlId", controlId, 0);
        m_nControlId = static_cast<int>(controlId);
    }
    // A nonzero loaded id reattaches and hooks the window, searching the controls' command bars
    // first.
    if (px->IsLoading() && m_nControlId != 0) {
        CXTPControls* controls = GetControls();
        if (HWND found = FindWindowById(controls ? controls->GetCommandBars() : GetCommandBars(), m_nControlId))
            SetControl(found);
    }
}

void CXTPControlCustom::CopyFrom(CXTPControl* other, BOOL recursive)
{
    if (auto* custom = dynamic_cast<CXTPControlCustom*>(other)) {
        m_rcBorders = custom->m_rcBorders;
        m_nVerticalOptions = custom->m_nVerticalOptions;
        m_szControl = custom->m_szControl;
        // The handle is shared with the source, not duplicated; neither control owns the window.
        m_hwndControl = custom->m_hwndControl;
        m_nControlId = custom->m_nControlId;
    }
    CXTPControlButton::CopyFrom(other, recursive);
}

void CXTPControlCustom::OnClick(BOOL keyboard, CPoint point)
{
    // While the window is showing, clicks act as a button only in customize mode.
    if (!IsWindowShown() || IsParentInCustomizeMode())
        CXTPControlButton::OnClick(keyboard, point);
}

BOOL CXTPControlCustom::CanDropOnBar(CXTPCommandBar* bar, CPoint, int& effect)
{
    // Only popup bars accept the drop; anywhere else, effect is set to 0 and the drop is refused.
    if (bar && bar->GetType() == xtpBarTypePopup)
        return TRUE;
    effect = 0;
    return FALSE;
}

void CXTPControlCustom::OnRemoved()
{
    // The window belongs to the application: it is hidden, never destroyed.
    m_bShowInLayout = FALSE;
    if (m_hwndControl && ::IsWindow(m_hwndControl))
        ::ShowWindow(m_hwndControl, SW_HIDE);
    CXTPControlButton::OnRemoved();
}

void CXTPControlCustom::OnActionChanged(int property)
{
    // The base handler runs first so that IsVisible already reflects the change.
    CXTPControlButton::OnActionChanged(property);
    if (property == xtpActionVisible)
        UpdateWindowVisibility();
}

CXTPControl* CXTPControlCustom::Clone(BOOL recursive)
{
    auto* copy = new CXTPControlCustom;
    copy->CopyFrom(this, recursive);
    return copy;
}

int CXTPControlCustom::OnHookMessage(HWND hWnd, UINT message, WPARAM& wParam, LPARAM& lParam, LRESULT&)
{
    CXTPCommandBar* bar = GetParent();
    if (message == WM_MOUSEMOVE && bar && bar->GetSafeHwnd()) {
        // The coordinates are signed client coordinates of the hooked window; they are mapped into
        // the bar's client area before being resent.
        POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::MapWindowPoints(hWnd, bar->GetSafeHwnd(), &point, 1);
        ::SendMessageW(bar->GetSafeHwnd(), WM_MOUSEMOVE, wParam, MAKELPARAM(point.x, point.y));
    }
    return 0;
}
