#include "toolkit/commandbars/XTPControlButton.h"

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "toolkit/foundation/XTPCurrentThread.h"


IMPLEMENT_SERIAL(CXTPControlButton, CXTPControl, XTP_CONTROL_SCHEMA)

CXTPControlButton::CXTPControlButton()
{
    m_controlType = xtpControlButton;
}

void CXTPControlButton::CopyFrom(CXTPControl* other, BOOL recursive)
{
    CXTPControl::CopyFrom(other, recursive);
}

CXTPControl* CXTPControlButton::Clone(BOOL recursive)
{
    // A kind derived from the button keeps its class when it is creatable by name; one that is
    // not still clones into a plain button rather than into nothing.
    if (CXTPControl* clone = CXTPControl::Clone(recursive))
        return clone;
    auto* clone = new CXTPControlButton;
    clone->CopyFrom(this, recursive);
    return clone;
}

void CXTPControlButton::ExchangeProperties(CXTPPropExchange* px)
{
    CXTPControl::ExchangeProperties(px);
    // Older streams kept the button style here instead of with the control's keys.
    if (px && px->m_nSchema < 18) {
        long style = m_buttonStyle;
        ExchangeLongPropertyDefault(px, L"Style", style, 0);
        if (px->IsLoading())
            m_buttonStyle = static_cast<int>(style);
    }
}

// ---- the press loop -------------------------------------------------------------------------------------

void CXTPControlButton::OnLButtonUp(CPoint)
{
    CXTPCommandBar* bar = GetParent();
    if (!bar || !GetEnabled())
        return;
    if (bar->GetType() == xtpBarTypePopup || bar->GetPosition() == xtpBarPopup)
        Execute();
}

void CXTPControlButton::OnClick(BOOL keyboard, CPoint point)
{
    if (!GetEnabled())
        return;
    CXTPCommandBar* bar = GetParent();
    if (IsParentInCustomizeMode()) {
        // The closing and the selection reach the site, which may take this control away.
        CXTPReferenceHold<CXTPControl> hold(this);
        if (bar) {
            bar->OpenControlPopup(-1);
            if (GetParent() == bar)
                bar->SelectControl(-1);
        }
        if (GetParent() == bar)
            CustomizeStartDrag(point);
        return;
    }
    if (keyboard) {
        Execute();
        return;
    }
    if (bar && bar->IsPopupBar() && m_nExecuteOnPressInterval <= 0)
        return;
    TrackPress(CRect());
}

void CXTPControlButton::TrackPress(CRect rect)
{
    CHandlingScope handling;    // a loop: what its messages end is freed once it is over
    CXTPCommandBar* bar = GetParent();
    if (!bar || !bar->GetSafeHwnd())
        return;
    if (rect.IsRectEmpty())
        rect = m_rcControl;
    CXTPReferenceHold<CXTPControl> holdControl(this);
    CXTPReferenceHold<CXTPCommandBar> holdBar(bar);
    const HWND barWindow = bar->GetSafeHwnd();

    bar->OpenControlPopup(-1);
    bar->SelectControl(m_nIndex);
    m_nPressed = 1;
    InvalidateOnBar();
    const BOOL repeating = m_nExecuteOnPressInterval > 0;

    ::SetCapture(barWindow);
    if (repeating) {
        ::SetTimer(barWindow, XTP_TID_PRESS_REPEAT, static_cast<UINT>(m_nExecuteOnPressInterval), nullptr);
        ExecuteCommand(this, bar->GetCommandRoutingWindow());
    }

    BOOL releasedInside = FALSE;
    BOOL quit = FALSE;
    WPARAM quitCode = 0;
    while (::GetCapture() == barWindow && ::IsWindow(barWindow)) {
        MSG msg;
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (!got || msg.message == WM_QUIT) {
            quit = TRUE;
            quitCode = msg.wParam;
            break;
        }
        if (msg.message == WM_LBUTTONUP) {
            CPoint at(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
            if (msg.hwnd != barWindow) {
                ::ClientToScreen(msg.hwnd, &at);
                ::ScreenToClient(barWindow, &at);
            }
            // The release decides by its own point, not by the last move's state: the system
            // need not send a move before it.
            releasedInside = rect.PtInRect(at);
            break;
        }
        // The repeat is this loop's only while the pointer is on the button; a tick with the
        // pointer off it goes to the bar as any other timer does.
        if (msg.message == WM_TIMER && msg.hwnd == barWindow && msg.wParam == XTP_TID_PRESS_REPEAT &&
            m_nSelected != xtpNotSelected) {
            ExecuteCommand(this, bar->GetCommandRoutingWindow());
            continue;
        }
        if (msg.message == WM_MOUSEMOVE && msg.hwnd == barWindow) {
            const CPoint at(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
            const int state = rect.PtInRect(at) ? xtpSelectedByMouse : xtpNotSelected;
            if (state != m_nSelected) {
                m_nSelected = state;
                InvalidateOnBar();
            }
            continue;
        }
        // Everything else is dispatched as it comes (no translation: a key typed meanwhile
        // makes no character).
        ::DispatchMessageW(&msg);
    }

    const BOOL barAlive = ::IsWindow(barWindow);
    if (barAlive)
        ::KillTimer(barWindow, XTP_TID_PRESS_REPEAT);
    m_nPressed = releasedInside && !repeating && bar->GetPosition() != xtpBarPopup ? 2 : 0;
    if (::GetCapture() == barWindow)
        ::ReleaseCapture();
    if (quit) {
        // The loop outside ends too, with the code it was asked to end with.
        ::PostQuitMessage(static_cast<int>(quitCode));
        m_nPressed = 0;
        if (barAlive)
            InvalidateOnBar();
        return;
    }
    if (!barAlive)
        return;
    if (!repeating && m_nSelected != xtpNotSelected) {
        bar->SelectControl(-1);
        m_nSelected = xtpNotSelected;
        bar->SetLastPressedIndex(m_nIndex);
    }
    if (releasedInside) {
        if (!repeating)
            Execute();
        else if (bar->IsPopupBar() && m_bCloseSubMenuOnClick)
            Execute();
    }
    if (::IsWindow(barWindow))
        InvalidateOnBar();
}
