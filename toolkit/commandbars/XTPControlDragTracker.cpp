#include "toolkit/commandbars/XTPControlDragTracker.h"

#include "framework/window/Wnd.h"
#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/foundation/XTPResourceManager.h"

#include <algorithm>
#include <cstdlib>

namespace {

int DragTrackerIndexOf(const CPtrArray& bars, const CXTPCommandBar* bar)
{
    for (INT_PTR i = 0; i < bars.GetSize(); ++i) {
        if (bars.GetAt(i) == bar)
            return static_cast<int>(i);
    }
    return -1;
}

CPoint DragTrackerToClient(HWND window, CPoint screen)
{
    POINT point = screen;
    ::ScreenToClient(window, &point);
    return CPoint(point);
}

} // namespace

CXTPControlDragTracker::~CXTPControlDragTracker()
{
    SetCustomizeDialog(nullptr);
}

void CXTPControlDragTracker::SetCustomizeDialog(CWnd* dialog, CXTPPopupBar* contextMenu)
{
    m_pCustomizeDialog = dialog;
    if (contextMenu == m_pCustomizeContextMenu)
        return;
    if (contextMenu)
        contextMenu->InternalAddRef();
    if (CXTPPopupBar* old = m_pCustomizeContextMenu) {
        m_pCustomizeContextMenu = nullptr;
        old->InternalRelease();
    }
    m_pCustomizeContextMenu = contextMenu;
}

BOOL CXTPControlDragTracker::ShowContextMenu(CPoint screen)
{
    if (!m_pCommandBars || !m_pCommandBars->IsCustomizeMode() || !m_pCustomizeDialog ||
        !m_pCustomizeDialog->GetSafeHwnd() || !m_pCustomizeContextMenu)
        return FALSE;
    // Held for the menu's length: the dialog may close, and let go of its menu, from a command.
    CXTPReferenceHold<CXTPPopupBar> hold(m_pCustomizeContextMenu);
    const UINT flags = TPM_RECURSE | (m_pCommandBars->IsRightToLeftLayout() ? TPM_RIGHTALIGN : 0);
    CXTPCommandBars::RunPopupBar(m_pCustomizeContextMenu, flags, screen.x, screen.y, m_pCustomizeDialog, nullptr,
                                 m_pCustomizeDialog);
    return TRUE;
}

void CXTPControlDragTracker::Register(CXTPCommandBar* bar)
{
    if (bar && DragTrackerIndexOf(m_arrBars, bar) == -1)
        m_arrBars.Add(bar);
}

void CXTPControlDragTracker::Unregister(CXTPCommandBar* bar)
{
    const int index = DragTrackerIndexOf(m_arrBars, bar);
    if (index != -1)
        m_arrBars.RemoveAt(index);
    // A target destroyed during the drag (a popup closing) is forgotten, not sent drag-leave.
    if (m_pTarget == bar)
        m_pTarget = nullptr;
}

HCURSOR CXTPControlDragTracker::GetDragCursor(UINT id)
{
    HCURSOR* slot = id == XTP_IDC_COMMANDBARS_DRAGCOPY   ? &m_hCursorCopy
                    : id == XTP_IDC_COMMANDBARS_DRAGMOVE ? &m_hCursorMove
                                                         : &m_hCursorDelete;
    if (!*slot)
        *slot = GetResourceManager()->LoadCursor(id);
    if (!*slot) {
        // A program without the toolkit's resources still shows the drag's state.
        *slot = ::LoadCursorW(nullptr, id == XTP_IDC_COMMANDBARS_DRAGDELETE ? IDC_NO : IDC_ARROW);
    }
    return *slot;
}

void CXTPControlDragTracker::UpdateCursor()
{
    UINT id = XTP_IDC_COMMANDBARS_DRAGDELETE;
    if (m_pTarget)
        id = IsMoving() ? XTP_IDC_COMMANDBARS_DRAGMOVE : XTP_IDC_COMMANDBARS_DRAGCOPY;
    ::SetCursor(GetDragCursor(id));
}

int CXTPControlDragTracker::DoDragDrop(CXTPControl* control, BOOL copyOnly)
{
    if (!m_pCommandBars || !control || m_pDragged)
        return 0;
    CWnd* capture = m_pCaptureWindow ? m_pCaptureWindow : m_pCommandBars->GetSite();
    if (!capture || !capture->GetSafeHwnd())
        return 0;
    m_hwndCapture = capture->GetSafeHwnd();
    // The drop can close the popup that holds the control; the control lives until the end.
    control->InternalAddRef();
    m_pDragged = control;
    m_bMove = TRUE;
    m_bCopyOnly = copyOnly;
    m_pTarget = nullptr;
    m_bDragStarted = FALSE;
    POINT start{};
    ::GetCursorPos(&start);
    m_ptStart = start;

    const HWND captureWindow = m_hwndCapture;
    // The site's answers inside the loop may end the command bars and this tracker with them (the
    // frame closed, or its command bars made anew with the frame staying): the bars they had are
    // then neither told nor read afterwards.
    const CWndEndWatch barsEnd(m_pCommandBars->GetEndMark());
    ::SetCapture(captureWindow);
    UpdateCursor();
    const int result = TrackLoop();
    if (!::IsWindow(captureWindow) || barsEnd.Ended()) {
        if (::GetCapture() == captureWindow)
            ::ReleaseCapture();
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        control->InternalRelease();
        return xtpDropCancelled;
    }
    if (m_pTarget) {
        m_pTarget->OnCustomizeDragLeave();
        m_pTarget = nullptr;
    }
    if (::GetCapture() == m_hwndCapture)
        ::ReleaseCapture();
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    m_pDragged = nullptr;
    m_hwndCapture = nullptr;
    control->InternalRelease();
    return result;
}

namespace {

// Dispatches a message the drag loop does not take (untranslated: a key makes no character) and
// answers whether the capture window is still there: a close of the frame dispatched here (Alt+F4,
// a key the frame's own handling turns into a close) ends the command bars and this tracker.
bool DispatchInLoop(const MSG& msg, HWND captureWindow)
{
    ::DispatchMessageW(&msg);
    return ::IsWindow(captureWindow) != FALSE;
}

}    // namespace

int CXTPControlDragTracker::TrackLoop()
{
    CHandlingScope handling;    // a loop: what its messages end is freed once it is over
    CXTPControl* control = m_pDragged;
    const HWND captureWindow = m_hwndCapture;
    const int dragX = std::max(1, ::GetSystemMetrics(SM_CXDRAG));
    const int dragY = std::max(1, ::GetSystemMetrics(SM_CYDRAG));
    BOOL firstMove = TRUE;
    int result = xtpDropCancelled;
    CPoint lastPoint = m_ptStart;    // where the pointer was last reported, the release included
    while (::GetCapture() == captureWindow) {
        MSG msg{};
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // The loop outside must see the quit too.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return xtpDropCancelled;
        }
        if (got == -1)
            return xtpDropCancelled;
        // Windows the pointer passes may have set their own cursor meanwhile (WM_SETCURSOR is
        // sent while GetMessage waits): the drag's cursor comes back with every message.
        UpdateCursor();
        switch (msg.message) {
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE)
                return xtpDropCancelled;
            if (msg.wParam == VK_CONTROL && m_bMove) {
                m_bMove = FALSE;
                UpdateCursor();
                break;
            }
            // Any other key goes on to the window it was meant for.
            if (!DispatchInLoop(msg, captureWindow))
                return xtpDropCancelled;
            break;
        case WM_KEYUP:
            if (msg.wParam == VK_CONTROL && !m_bMove) {
                m_bMove = TRUE;
                UpdateCursor();
                break;
            }
            if (!DispatchInLoop(msg, captureWindow))
                return xtpDropCancelled;
            break;
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE: {
            // The release carries the pointer's last place, and the system need not send a move
            // before it: the drop goes where the button went up, as if a move had come first.
            const bool release = msg.message == WM_LBUTTONUP;
            CPoint point(msg.pt);
            if (release) {
                point = CPoint(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
                ::ClientToScreen(msg.hwnd, &point);
            }
            if (!m_bDragStarted) {
                // Moves inside the drag threshold are the jitter of a click.
                if (std::abs(point.x - m_ptStart.x) < dragX && std::abs(point.y - m_ptStart.y) < dragY) {
                    if (release || !(msg.wParam & MK_LBUTTON))
                        return xtpDropCancelled;
                    break;
                }
                m_bDragStarted = TRUE;
            }
            if (firstMove) {
                firstMove = FALSE;
                if (CXTPCommandBar* bar = control->GetParent(); bar && bar->GetSafeHwnd())
                    control->OnCustomizeDragOverControl(control, DragTrackerToClient(bar->GetSafeHwnd(), m_ptStart));
            }
            // At the release, Ctrl as the queue had it when the button went up: the key may well
            // be let go before this loop reads the release (and the release's MK_CONTROL is not
            // always set here when it was down). During the drag, Ctrl as it is now: a move the
            // system makes up after a key (a cursor change) can carry a stale MK_CONTROL, and the
            // key state of the queue lags behind it as well.
            m_bMove = (release ? ::GetKeyState(VK_CONTROL) : ::GetAsyncKeyState(VK_CONTROL)) >= 0;
            OnDragOver(point);
            lastPoint = point;
            result = xtpDropNone;
            if (release || !(msg.wParam & MK_LBUTTON))
                goto finished;
            break;
        }
        case WM_RBUTTONDOWN:
            return xtpDropCancelled;
        default:
            if (!DispatchInLoop(msg, captureWindow))
                return xtpDropCancelled;
            break;
        }
    }
    // The capture went elsewhere (another window took it, or the desktop switched).
    return xtpDropCancelled;

finished:
    if (!m_bDragStarted)
        return xtpDropCancelled;
    if (CXTPCommandBar* target = m_pTarget) {
        result = IsMoving() ? xtpDropMove : xtpDropCopy;
        const CPoint end = lastPoint;
        const HWND window = target->GetSafeHwnd();
        m_pTarget = nullptr;
        // (a target taken away by the last move's answer gets no drop)
        if (!window || !::IsWindow(window))
            return xtpDropCancelled;
        target->OnCustomizeDrop(control, result, DragTrackerToClient(window, m_ptStart),
                                DragTrackerToClient(window, CPoint(end)));
    }
    return result;
}

void CXTPControlDragTracker::OnDragOver(CPoint screen)
{
    const HWND under = ::WindowFromPoint(screen);
    CXTPCommandBar* found = nullptr;
    for (INT_PTR i = m_arrBars.GetSize() - 1; i >= 0 && !found; --i) {
        auto* bar = static_cast<CXTPCommandBar*>(m_arrBars.GetAt(i));
        const HWND window = bar->GetSafeHwnd();
        if (!window || !::IsWindowVisible(window))
            continue;
        RECT rect{};
        ::GetWindowRect(window, &rect);
        if (!::PtInRect(&rect, screen))
            continue;
        if (under == window || ::IsChild(window, under))
            found = bar;
    }
    // Over a menu bar, entering, hovering and leaving open and close its menus, which the site
    // hears of (0x285B, 0x285D); its answer may take a bar away or close the frame. A bar whose
    // window went is left alone and is no target.
    const auto windowGone = [](CXTPCommandBar* bar, HWND window) {
        return !window || !::IsWindow(window) || bar->GetSafeHwnd() != window;
    };
    const HWND foundWindow = found ? found->GetSafeHwnd() : nullptr;
    if (found && found == m_pTarget) {
        // A bar that stops accepting (a control it refuses) is no target any more.
        if (!found->OnCustomizeDragOver(m_pDragged, DragTrackerToClient(foundWindow, screen))) {
            if (!windowGone(found, foundWindow))
                found->OnCustomizeDragLeave();
            m_pTarget = nullptr;
        } else if (windowGone(found, foundWindow)) {
            m_pTarget = nullptr;
        }
    } else {
        if (CXTPCommandBar* leaving = m_pTarget) {
            m_pTarget = nullptr;
            const HWND leavingWindow = leaving->GetSafeHwnd();
            if (!windowGone(leaving, leavingWindow))
                leaving->OnCustomizeDragLeave();
        }
        if (found && !windowGone(found, foundWindow) &&
            found->OnCustomizeDragEnter(m_pDragged, DragTrackerToClient(foundWindow, screen)) &&
            !windowGone(found, foundWindow))
            m_pTarget = found;
    }
    UpdateCursor();
}
