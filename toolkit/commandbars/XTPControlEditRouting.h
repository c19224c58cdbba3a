#pragma once
// How a bar's text box passes its window messages to the control it belongs to. The edit control
// and the combo box keep their boxes in two classes, with controls of two unrelated types behind
// them, but handle the box's messages alike; both window procedures come here. Included by their
// sources only.

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControlEdit.h"

#include "toolkit/foundation/XTPToolTipContext.h"

#include "framework/window/Wnd.h"

template <class Control>
BOOL CXTPControlEditCtrl::NotifyChangeTo(Control* control, UINT message, WPARAM wParam, LPARAM lParam,
                                         LRESULT* pResult)
{
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && control) {
        control->OnWindowChanged();
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return CXTPCommandBarEditCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

template <class Control>
LRESULT CXTPControlEditCtrl::RouteToControl(Control* control, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!control)
        return DefaultMessage(message, wParam, lParam);
    // The control's handlers below tell the site that the focus came or went, and the tooltip
    // filter tells the bar's owner of its tips: an answer may remove the control or its bar, and
    // this window with them. The control is held for the message (a control that is being
    // destroyed is not), the bar looked up again after each such call, and once this window is
    // ending (this object lives to the end of the message: WindowProc) the message ends there.
    CXTPReferenceHold<CXTPControl> hold(control);
    const HWND self = m_hWnd;
    const auto gone = [this, self] {
        return IsEnding() || !::IsWindow(self) || CWnd::FromHandlePermanent(self) != this;
    };
    const BOOL customize = control->IsParentInCustomizeMode();
    // Every message of the box first passes the bar's tooltip filter, as the bar's own do: a
    // button pressed on the box or a key puts the tip away. The filter works in the bar's client
    // coordinates. Mouse moves pass it when they go on to the bar below.
    if (CXTPCommandBar* bar = control->GetParent(); message != WM_MOUSEMOVE && bar && bar->GetSafeHwnd()) {
        if (CXTPToolTipContext* tips = bar->GetToolTipContext()) {
            LPARAM filtered = lParam;
            if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && message != WM_MOUSEWHEEL &&
                message != WM_MOUSEHWHEEL) {
                POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                ::MapWindowPoints(m_hWnd, bar->GetSafeHwnd(), &point, 1);
                filtered = MAKELPARAM(point.x, point.y);
            }
            POINT cursor{};
            ::GetCursorPos(&cursor);
            tips->FilterToolTipMessage(bar, message, wParam, filtered, cursor);
            if (gone())
                return 0;
        }
    }
    switch (message) {
    case WM_SETFOCUS:
        if (!customize) {
            control->OnSetFocus(reinterpret_cast<HWND>(wParam));
            if (gone())
                return 0;
            const LRESULT result = DefaultMessage(message, wParam, lParam);
            // The caret at the start first, so that a long text shows its beginning, then all
            // of it selected once the focus change is through.
            SendMessage(EM_SETSEL, 0, 0);
            SendMessage(EM_SCROLLCARET);
            PostMessage(EM_SETSEL, 0, -1);
            return result;
        }
        break;
    case WM_KILLFOCUS:
        m_bImeComposing = FALSE;
        control->OnKillFocus();
        if (gone())
            return 0;
        break;
    case WM_IME_STARTCOMPOSITION:
        m_bImeComposing = TRUE;
        break;
    case WM_IME_ENDCOMPOSITION:
        m_bImeComposing = FALSE;
        break;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN && ::GetFocus() == m_hWnd) {
            control->Execute();
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
        // In customize mode a press selects a control that can be customized; a box that cannot
        // be is edited as always.
        if (customize && control->CanBeCustomized()) {
            CXTPCommandBar* bar = control->GetParent();
            POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ::MapWindowPoints(m_hWnd, bar ? bar->GetSafeHwnd() : nullptr, &point, 1);
            control->OnClick(FALSE, CPoint(point.x, point.y));
            return 0;
        }
        break;
    case WM_RBUTTONDOWN: {
        POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (customize) {
            if (CXTPCommandBar* bar = control->GetParent(); bar && bar->GetSafeHwnd()) {
                ::MapWindowPoints(m_hWnd, bar->GetSafeHwnd(), &point, 1);
                bar->SendMessage(WM_RBUTTONDOWN, wParam, MAKELPARAM(point.x, point.y));
            }
            return 0;
        }
        if (::GetFocus() != m_hWnd) {
            SetFocus();
            if (gone())
                return 0;
        }
        ::ClientToScreen(m_hWnd, &point);
        if (ShowContextMenu(control, CPoint(point.x, point.y)))
            return 0;
        break;
    }
    case WM_CONTEXTMENU:
        return 0;
    case WM_MOUSEMOVE: {
        const LRESULT result = DefaultMessage(message, wParam, lParam);
        if (CXTPCommandBar* bar = control->GetParent(); bar && bar->GetSafeHwnd() && !gone()) {
            POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ::MapWindowPoints(m_hWnd, bar->GetSafeHwnd(), &point, 1);
            bar->SendMessage(WM_MOUSEMOVE, wParam, MAKELPARAM(point.x, point.y));
        }
        return result;
    }
    case XTP_WM_TOOLTIPQUERY:
        return 1;
    case WM_DESTROY:
        control->OnWindowDestroyed();
        break;
    default:
        break;
    }
    return DefaultMessage(message, wParam, lParam);
}
