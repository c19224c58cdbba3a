#include "toolkit/commandbars/XTPMouseManager.h"

#include "framework/window/Wnd.h"
#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/foundation/XTPHookManager.h"

#include <atomic>

namespace {

CThreadLocal<CXTPMouseManager> g_mouseManager;
CThreadLocal<CXTPKeyboardManager> g_keyboardManager;

// The last point the mouse hook of the tracking thread saw; written by that hook only.
std::atomic<LONG> g_lastMouseX{-1};
std::atomic<LONG> g_lastMouseY{-1};

BOOL IsButtonDown(UINT message)
{
    switch (message) {
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        return TRUE;
    default:
        return FALSE;
    }
}

// An input-method window (class style CS_IME) under the point keeps its clicks to itself.
BOOL IsImeWindow(HWND window)
{
    return window && (::GetClassLongPtrW(window, GCL_STYLE) & CS_IME) != 0;
}

// Whether the window's topmost parent or owner has the foreground window as its last active
// popup: the window belongs to the application the user works in.
BOOL IsForegroundApplicationWindow(HWND window)
{
    HWND top = window;
    for (HWND above = top; above; above = ::GetParent(above))
        top = above;
    return ::GetLastActivePopup(top) == ::GetForegroundWindow();
}

} // namespace

CXTPMouseManager* XTPMouseManager()
{
    return g_mouseManager.GetData();
}

CXTPKeyboardManager* XTPKeyboardManager()
{
    return g_keyboardManager.GetData();
}

CXTPMouseManager* XTPMouseManagerIfAny()
{
    return g_mouseManager.GetDataNA();
}

CXTPKeyboardManager* XTPKeyboardManagerIfAny()
{
    return g_keyboardManager.GetDataNA();
}

// ---- the mouse manager -----------------------------------------------------------------------------------

CXTPMouseManager::CXTPMouseManager()
{
    m_hHookMouse = ::SetWindowsHookExW(WH_MOUSE, MouseHookProc, nullptr, ::GetCurrentThreadId());
}

CXTPMouseManager::~CXTPMouseManager()
{
    if (m_hHookMouse)
        ::UnhookWindowsHookEx(m_hHookMouse);
}

void CXTPMouseManager::AddTracked(CXTPCommandBar* bar)
{
    if (m_arrTracked.GetSize() == 0 && m_pHotBar && m_pHotBar != bar) {
        // The deselection tells the site (0x2856), whose answer may take either bar away or close
        // the frame: a bar whose window went is not tracked (the caller looks again and stops).
        CXTPCommandBar* hot = m_pHotBar;
        CXTPReferenceHold<CXTPCommandBar> holdHot(hot);
        CXTPReferenceHold<CXTPCommandBar> holdBar(bar);
        const HWND window = bar->GetSafeHwnd();
        hot->ClearSelection();
        if (window && (!::IsWindow(window) || bar->GetSafeHwnd() != window))
            return;
    }
    if (!IsTracked(bar))
        m_arrTracked.Add(bar);
}

void CXTPMouseManager::RemoveFromTracked(const CXTPCommandBar* bar)
{
    for (INT_PTR i = m_arrTracked.GetSize() - 1; i >= 0; --i) {
        if (m_arrTracked[i] == bar)
            m_arrTracked.RemoveAt(i);
    }
}

void CXTPMouseManager::RemoveTracked(CXTPCommandBar* bar)
{
    RemoveFromTracked(bar);
    if (m_arrTracked.GetSize() == 0) {
        ResetMousePosition();
        m_bEatNextButtonUp = FALSE;
    }
}

BOOL CXTPMouseManager::IsTracked(const CXTPCommandBar* bar) const
{
    for (INT_PTR i = 0; i < m_arrTracked.GetSize(); ++i) {
        if (m_arrTracked[i] == bar)
            return TRUE;
    }
    return FALSE;
}

void CXTPMouseManager::SendTrackLost()
{
    // Each end of tracking removes its bar from the list; a bar that refuses to leave would keep
    // the loop going, so each bar is asked once.
    for (INT_PTR guard = m_arrTracked.GetSize(); m_arrTracked.GetSize() > 0 && guard >= 0; --guard) {
        CXTPCommandBar* first = m_arrTracked[0];
        first->EndTracking();
        if (m_arrTracked.GetSize() > 0 && m_arrTracked[0] == first)
            m_arrTracked.RemoveAt(0);
    }
}

void CXTPMouseManager::LockMouseMove(BOOL lock)
{
    for (INT_PTR i = 0; i < m_arrTracked.GetSize(); ++i)
        m_arrTracked[i]->LockMouseMove(lock);
}

void CXTPMouseManager::EndUnlockedTracking()
{
    if (m_arrTracked.GetSize() == 0 || m_arrTracked[0]->GetMouseMoveLockCount() <= 0)
        return;
    // Copied first: ending a bar's tracking removes it from the list.
    CTrackArray unlocked;
    for (INT_PTR i = 0; i < m_arrTracked.GetSize(); ++i) {
        if (m_arrTracked[i]->GetMouseMoveLockCount() == 0)
            unlocked.Add(m_arrTracked[i]);
    }
    // Each end reaches the site (a closed popup's 0x285D), whose answer may rebuild the menu and
    // free the next bar of the copy: only bars still tracked are ended.
    for (INT_PTR i = 0; i < unlocked.GetSize(); ++i) {
        if (IsTracked(unlocked[i]))
            unlocked[i]->EndTracking();
    }
}

BOOL CXTPMouseManager::IsTrackedOtherThan(const CXTPCommandBar* bar) const
{
    if (m_arrTracked.GetSize() == 0)
        return FALSE;
    return !bar || bar->GetMouseMoveLockCount() > 0 || !IsTracked(bar);
}

BOOL CXTPMouseManager::IsOutsideClick(const CXTPCommandBar* bar, UINT message) const
{
    if (!IsButtonDown(message))
        return FALSE;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    const BOOL askingUnlocked = bar && bar->GetMouseMoveLockCount() == 0;
    for (INT_PTR i = 0; i < m_arrTracked.GetSize(); ++i) {
        CXTPCommandBar* tracked = m_arrTracked[i];
        if (tracked->HitTestBar(cursor) != XTP_HITTEST_BAR)
            continue;
        if (tracked->GetMouseMoveLockCount() > 0 && askingUnlocked)
            continue;
        return FALSE;
    }
    if (m_arrTracked.GetSize() == 0)
        return TRUE;
    return !IsInTrustedWindow(cursor) && !IsImeWindow(::WindowFromPoint(cursor));
}

BOOL CXTPMouseManager::IsInTrustedWindow(POINT screenPoint) const
{
    for (INT_PTR i = 0; i < m_arrTrusted.GetSize(); ++i) {
        RECT rect{};
        if (::IsWindowVisible(m_arrTrusted[i]) && ::GetWindowRect(m_arrTrusted[i], &rect) && ::PtInRect(&rect, screenPoint))
            return TRUE;
    }
    return FALSE;
}

void CXTPMouseManager::AddTrustedWindow(HWND window)
{
    m_arrTrusted.Add(window);
}

void CXTPMouseManager::RemoveTrustedWindow(HWND window)
{
    for (INT_PTR i = m_arrTrusted.GetSize() - 1; i >= 0; --i) {
        if (m_arrTrusted[i] == window)
            m_arrTrusted.RemoveAt(i);
    }
}

void CXTPMouseManager::TrackMouseLeave(HWND window)
{
    if (window == m_hwndMouseLeave)
        return;
    if (m_hwndMouseLeave && ::IsWindow(m_hwndMouseLeave)) {
        ::KillTimer(m_hwndMouseLeave, XTP_TID_MOUSELEAVE);
        ::SendMessageW(m_hwndMouseLeave, WM_MOUSELEAVE, 0, 0);
    }
    m_hwndMouseLeave = window;
    if (window)
        ::SetTimer(window, XTP_TID_MOUSELEAVE, 50, MouseLeaveTimerProc);
}

void CXTPMouseManager::ForgetBar(const CXTPCommandBar* bar)
{
    RemoveFromTracked(bar);
    if (m_pHotBar == bar)
        m_pHotBar = nullptr;
}

CPoint CXTPMouseManager::GetLastMousePosition()
{
    return CPoint(g_lastMouseX.load(), g_lastMouseY.load());
}

void CXTPMouseManager::ResetMousePosition()
{
    g_lastMouseX = -1;
    g_lastMouseY = -1;
    // Putting the cursor where it is makes a fresh move, so hover states are worked out again.
    POINT cursor{};
    if (::GetCursorPos(&cursor))
        ::SetCursorPos(cursor.x, cursor.y);
}

void CALLBACK CXTPMouseManager::MouseLeaveTimerProc(HWND window, UINT, UINT_PTR id, DWORD)
{
    CHandlingScope handling;    // what ends meanwhile is freed once the callback is over
    CXTPMouseManager* manager = XTPMouseManagerIfAny();
    if (!::IsWindow(window)) {
        if (manager && manager->m_hwndMouseLeave == window)
            manager->m_hwndMouseLeave = nullptr;
        return;
    }
    POINT cursor{};
    RECT rect{};
    ::GetCursorPos(&cursor);
    ::GetWindowRect(window, &rect);
    const LONG style = ::GetWindowLongW(window, GWL_STYLE);
    if (::PtInRect(&rect, cursor) &&
        (!::GetParent(window) || (style & WS_POPUP) || IsForegroundApplicationWindow(window)))
        return;
    ::KillTimer(window, id);
    if (manager && manager->m_hwndMouseLeave == window)
        manager->m_hwndMouseLeave = nullptr;
    ::PostMessageW(window, WM_MOUSELEAVE, 0, 0);
}

LRESULT CALLBACK CXTPMouseManager::MouseHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    CHandlingScope handling;    // what ends meanwhile is freed once the callback is over
    CXTPMouseManager* manager = XTPMouseManagerIfAny();
    if (code != HC_ACTION || !manager)
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    const UINT message = static_cast<UINT>(wParam);
    const CPoint point = info->pt;

    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
        manager->m_bEatNextButtonUp = FALSE;
    } else if ((message == WM_LBUTTONUP || message == WM_NCLBUTTONUP) && manager->m_bEatNextButtonUp) {
        // The release of the click that opened a context menu.
        manager->m_bEatNextButtonUp = FALSE;
        return 1;
    }
    const BOOL tracking = manager->m_arrTracked.GetSize() > 0;
    if (tracking && (message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE) && point.x == g_lastMouseX.load() &&
        point.y == g_lastMouseY.load())
        return 1;
    g_lastMouseX = point.x;
    g_lastMouseY = point.y;
    if (tracking)
        manager->OnHookMouse(message, point);
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

void CXTPMouseManager::OnHookMouse(UINT message, CPoint point)
{
    const HWND under = ::WindowFromPoint(point);
    for (INT_PTR i = m_arrTracked.GetSize() - 1; i >= 0; --i) {
        CXTPCommandBar* bar = m_arrTracked[i];
        if (!bar->GetSafeHwnd())
            continue;
        const int hit = bar->HitTestBar(point);
        if (hit == XTP_HITTEST_NOT_MINE)
            continue;
        if (hit != XTP_HITTEST_BAR && !(under && (under == bar->m_hWnd || ::IsChild(bar->m_hWnd, under))))
            continue;
        if (bar->GetMouseMoveLockCount() > 0 && message != WM_MOUSEMOVE && message != WM_NCMOUSEMOVE &&
            !m_bEatNextButtonUp) {
            // A click on a bar below the nested popup: the popups above it close.
            EndUnlockedTracking();
            g_lastMouseX = 0;
            g_lastMouseY = 0;
        }
        return;
    }
    if (IsInTrustedWindow(point) || IsImeWindow(under))
        return;
    // Copied first: ending tracking changes the list.
    CTrackArray bars;
    bars.Copy(m_arrTracked);
    for (INT_PTR i = 0; i < bars.GetSize(); ++i) {
        if (IsTracked(bars[i]))
            RelayToTrackedBar(bars[i], message, point);
    }
}

void CXTPMouseManager::RelayToTrackedBar(CXTPCommandBar* bar, UINT message, CPoint point)
{
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
        if (bar->GetMouseMoveLockCount() <= 0 && bar->GetSafeHwnd()) {
            CPoint client = point;
            bar->ScreenToClient(&client);
            bar->HotTrackAt(client);
        }
        break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        if (m_nLock <= 0)
            SendTrackLost();
        break;
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        SendTrackLost();
        break;
    default:
        break;
    }
}

// ---- the keyboard manager -----------------------------------------------------------------------------

CXTPKeyboardManager::~CXTPKeyboardManager()
{
    RemoveHooks();
}

void CXTPKeyboardManager::RemoveHooks()
{
    if (m_hHookKeyboard)
        ::UnhookWindowsHookEx(m_hHookKeyboard);
    if (m_hHookCallWndProc)
        ::UnhookWindowsHookEx(m_hHookCallWndProc);
    m_hHookKeyboard = nullptr;
    m_hHookCallWndProc = nullptr;
}

void CXTPKeyboardManager::AddHookTarget(CXTPHookManagerHookAble* target)
{
    if (!m_hHookKeyboard)
        m_hHookKeyboard = ::SetWindowsHookExW(WH_KEYBOARD, KeyboardHookProc, nullptr, ::GetCurrentThreadId());
    if (!m_hHookCallWndProc)
        m_hHookCallWndProc = ::SetWindowsHookExW(WH_CALLWNDPROC, CallWndProcHookProc, nullptr, ::GetCurrentThreadId());
    if (!IsHookTarget(target))
        m_arrTargets.Add(target);
}

void CXTPKeyboardManager::RemoveHookTarget(CXTPHookManagerHookAble* target)
{
    for (INT_PTR i = m_arrTargets.GetSize() - 1; i >= 0; --i) {
        if (m_arrTargets[i] == target)
            m_arrTargets.RemoveAt(i);
    }
    if (m_arrTargets.GetSize() == 0)
        RemoveHooks();
}

BOOL CXTPKeyboardManager::IsHookTarget(const CXTPHookManagerHookAble* target) const
{
    for (INT_PTR i = 0; i < m_arrTargets.GetSize(); ++i) {
        if (m_arrTargets[i] == target)
            return TRUE;
    }
    return FALSE;
}

BOOL CXTPKeyboardManager::ProcessKeyboardHooks(UINT message, WPARAM wParam, LPARAM lParam)
{
    for (INT_PTR i = m_arrTargets.GetSize() - 1; i >= 0; --i) {
        // A target may leave the list while it handles the key (the key ended its tracking).
        if (i >= m_arrTargets.GetSize())
            continue;
        WPARAM w = wParam;
        LPARAM l = lParam;
        LRESULT result = 0;
        const int answer = m_arrTargets[i]->OnHookMessage(nullptr, message, w, l, result);
        if (answer == 1)
            return TRUE;
        if (answer == 2)
            return FALSE;
    }
    return TRUE;
}

LRESULT CALLBACK CXTPKeyboardManager::KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    CHandlingScope handling;    // what ends meanwhile is freed once the callback is over
    CXTPKeyboardManager* manager = XTPKeyboardManagerIfAny();
    const BOOL press = (lParam & 0x80000000) == 0;
    if (code != HC_ACTION || !manager || manager->m_arrTargets.GetSize() == 0 || !press)
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    CXTPMouseManager* mouse = XTPMouseManager();
    const HWND captureBefore = ::GetCapture();
    BOOL eaten = FALSE;
    if (lParam & 0x20000000) {
        if (wParam == VK_MENU && !mouse->IsTrackingModeLocked()) {
            if (lParam & 0x40000000)
                return ::CallNextHookEx(nullptr, code, wParam, lParam);
            // Alt pressed alone leaves the menus, as it does in every Windows program.
            mouse->SendTrackLost();
            XTPWakeLoopWhoseCaptureEnded(captureBefore);
            return 1;
        }
        eaten = manager->ProcessKeyboardHooks(WM_KEYDOWN, wParam, lParam);
    } else {
        eaten = manager->ProcessKeyboardHooks(WM_KEYDOWN, wParam, lParam);
    }
    if (eaten) {
        XTPWakeLoopWhoseCaptureEnded(captureBefore);
        return 1;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK CXTPKeyboardManager::CallWndProcHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    CHandlingScope handling;    // what ends meanwhile is freed once the callback is over
    if (code == HC_ACTION) {
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (message->message == WM_ACTIVATEAPP && !message->wParam)
            CXTPCommandBars::EndAllTracking();
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
