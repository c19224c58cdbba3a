/*
 * A per-thread keyboard hook that routes Ctrl+Tab, Alt+F7, Alt+F6 and Alt+minus to the docking
 * manager whose site holds the focus. Install registers managers by site window. The first
 * registration sets a WH_KEYBOARD hook on the current thread, and removing the last one unhooks
 * it. KeyboardProc passes each key-down to ProcessKeyDown and swallows any key that was handled.
 * While a window selector runs modally, further shortcut presses are forwarded to it, and the
 * exact key event that opened it is dropped once if it arrives again.
 */
#include "toolkit/docking/XTPDockingPaneKeyboardHook.h"

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPaneMiniWnd.h"
#include "toolkit/docking/XTPDockingPaneWindowSelect.h"
#include "toolkit/foundation/XTPHookManager.h"
#include "framework/ScopeGuard.h"

#include <memory>

namespace {
// One instance per thread, created lazily by GetThreadState; GetExisting never creates it, so the
// hook callback gets null before the first GetThreadState call.
thread_local std::unique_ptr<CXTPDockingPaneKeyboardHook> t_dockingKeyboardHook;

bool DockingHookKeyHeld(int key)
{
    // The high bit of GetKeyState means the key is down as of the message being processed.
    return (::GetKeyState(key) & 0x8000) != 0;
}
}    // namespace

CXTPDockingPaneKeyboardHook::~CXTPDockingPaneKeyboardHook()
{
    if (m_hHook)
        ::UnhookWindowsHookEx(m_hHook);
}

CXTPDockingPaneKeyboardHook* CXTPDockingPaneKeyboardHook::GetThreadState()
{
    if (!t_dockingKeyboardHook)
        t_dockingKeyboardHook = std::make_unique<CXTPDockingPaneKeyboardHook>();
    return t_dockingKeyboardHook.get();
}

CXTPDockingPaneKeyboardHook* CXTPDockingPaneKeyboardHook::GetExisting()
{
    return t_dockingKeyboardHook.get();
}

BOOL CXTPDockingPaneKeyboardHook::IsRegistered(const CXTPDockingPaneManager* manager) const
{
    for (const auto& entry : m_managers)
        if (entry.second == manager)
            return TRUE;
    return FALSE;
}

void CXTPDockingPaneKeyboardHook::Install(CXTPDockingPaneManager* manager, BOOL enable)
{
    if (!manager)
        return;
    if (enable) {
        HWND site = manager->GetSite() ? manager->GetSite()->GetSafeHwnd() : nullptr;
        // A manager is registered only once, and never without a live site window.
        if (!site || IsRegistered(manager))
            return;
        m_managers[site] = manager;
        // The hook is thread-local and is set only when none exists, so later managers share it.
        if (!m_hHook)
            m_hHook = ::SetWindowsHookExW(WH_KEYBOARD, KeyboardProc, ::GetModuleHandleW(nullptr),
                                          ::GetCurrentThreadId());
        return;
    }
    // By manager, not by site: the site window may be gone or have a new handle by now.
    for (auto it = m_managers.begin(); it != m_managers.end();)
        it = it->second == manager ? m_managers.erase(it) : std::next(it);
    if (m_managers.empty() && m_hHook) {
        ::UnhookWindowsHookEx(m_hHook);
        m_hHook = nullptr;
    }
}

CXTPDockingPaneManager* CXTPDockingPaneKeyboardHook::FindManagerOfFocus() const
{
    // The walk goes from the focus up the parent chain, and the first registered site wins. A
    // disabled site, such as a frame behind a modal dialog, answers null.
    for (HWND wnd = ::GetFocus(); wnd; wnd = ::GetParent(wnd)) {
        auto found = m_managers.find(wnd);
        if (found != m_managers.end())
            return ::IsWindowEnabled(wnd) ? found->second : nullptr;
        // A window without WS_CHILD ends the walk.
        if (!(::GetWindowLongW(wnd, GWL_STYLE) & WS_CHILD)) {
            // Keys typed into a floating pane act like keys typed into the frame; any other tool
            // window the frame owns (a find box, say) keeps its keys.
            if (!(::GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW))
                return nullptr;
            auto* floating = dynamic_cast<CXTPDockingPaneMiniWnd*>(CWnd::FromHandlePermanent(wnd));
            return floating ? floating->GetManager() : nullptr;
        }
    }
    return nullptr;
}

BOOL CXTPDockingPaneKeyboardHook::OpenSelector(CXTPDockingPaneManager* manager, int mode)
{
    // The manager may name its own selector class. An object of that class that is not a selector
    // is deleted, and the key then passes on.
    const CRuntimeClass* type = manager->m_pWindowSelectClass ? manager->m_pWindowSelectClass
                                                              : RUNTIME_CLASS(CXTPDockingPaneWindowSelect);
    CObject* made = type->CreateObject();
    auto* selector = dynamic_cast<CXTPDockingPaneWindowSelect*>(made);
    if (!selector) {
        AfxDeleteObject(made);
        return FALSE;
    }
    selector->m_pManager = manager;
    selector->m_nMode = mode;
    // Kept only for the length of the modal loop, so ProcessKeyDown can forward repeated presses.
    // It is cleared before the selector is deleted.
    m_pOpenSelector = selector;
    BOOL shown = selector->DoModal();
    m_pOpenSelector = nullptr;
    AfxDeleteObject(selector);
    return shown;
}

BOOL CXTPDockingPaneKeyboardHook::ProcessKeyDown(WPARAM key, LPARAM flags)
{
    const bool ctrl = DockingHookKeyHeld(VK_CONTROL);
    const bool alt = DockingHookKeyHeld(VK_MENU);
    const bool shift = DockingHookKeyHeld(VK_SHIFT);

    // Shift is not checked here, so Ctrl+Shift+Tab also reaches the selector.
    if ((key == VK_TAB && ctrl && !alt) || (key == VK_F7 && alt && !ctrl)) {
        if (m_pOpenSelector) {
            // Both shortcuts reach an open selector as VK_TAB.
            m_pOpenSelector->SendMessage(WM_KEYDOWN, VK_TAB, 0);
            return TRUE;
        }
        CXTPDockingPaneManager* manager = FindManagerOfFocus();
        // Each shortcut needs its own bit. For example, Alt+F7 with only xtpPaneKeyboardUseCtrlTab
        // set returns FALSE, and the key goes to the next hook.
        const DWORD bit = key == VK_TAB ? xtpPaneKeyboardUseCtrlTab : xtpPaneKeyboardUseAltF7;
        if (!manager || !(manager->GetKeyboardNavigation() & bit))
            return FALSE;
        // ScopedValue restores the flag when OpenSelector returns. Mode 0 is for Ctrl+Tab and 1
        // for Alt+F7.
        ScopedValue echoPending(m_bEchoPending, TRUE);
        m_echoKey = key;
        m_echoFlags = flags;
        return OpenSelector(manager, key == VK_TAB ? 0 : 1);
    }
    if (key == VK_F6 && alt && !ctrl) {
        CXTPDockingPaneManager* manager = FindManagerOfFocus();
        if (!manager || !(manager->GetKeyboardNavigation() & xtpPaneKeyboardUseAltF6))
            return FALSE;
        // Shift reverses the direction of the cycle.
        manager->PostMessage(WM_SYSCOMMAND, shift ? SC_PREVWINDOW : SC_NEXTWINDOW, 0);
        return TRUE;
    }
    if ((key == VK_OEM_MINUS || key == VK_SUBTRACT) && alt && !ctrl && !shift) {
        CXTPDockingPaneManager* manager = FindManagerOfFocus();
        if (!manager || !(manager->GetKeyboardNavigation() & xtpPaneKeyboardUseAltMinus))
            return FALSE;
        CXTPDockingPane* pane = manager->GetActivePane();
        if (!pane)
            return FALSE;
        // The key is consumed even when no menu is posted, that is, for a hidden pane or one
        // without a container.
        if (pane->GetContainer() && !pane->IsHidden())
            manager->PostMessage(WM_SYSCOMMAND, SC_KEYMENU, '-');
        return TRUE;
    }
    return FALSE;
}

LRESULT CALLBACK CXTPDockingPaneKeyboardHook::KeyboardProc(int code, WPARAM wParam, LPARAM lParam)
{
    CHandlingScope handling;    // what ends meanwhile is freed once the callback is over
    CXTPDockingPaneKeyboardHook* self = GetExisting();
    HHOOK next = self ? self->m_hHook : nullptr;
    // Bit 31 of lParam is the transition state; 0 means the key is being pressed.
    const bool keyDown = (static_cast<DWORD>(lParam) & 0x80000000u) == 0;
    // The echo check runs before ProcessKeyDown, so a swallowed echo never reopens the selector.
    if (self && code == HC_ACTION && self->m_bEchoPending) {
        // Autorepeat differs in its flags (previous state bit), so only the very same event is
        // dropped; any other key event ends the watch.
        self->m_bEchoPending = FALSE;
        if (keyDown && wParam == self->m_echoKey && lParam == self->m_echoFlags)
            return 1;
    }
    if (self && code == HC_ACTION && keyDown) {
        // The capture is sampled first, so that after a handled key it can be passed to
        // XTPWakeLoopWhoseCaptureEnded.
        const HWND captureBefore = ::GetCapture();
        if (self->ProcessKeyDown(wParam, lParam)) {
            XTPWakeLoopWhoseCaptureEnded(captureBefore);
            return 1;
        }
    }
    // The hook handle is read on entry; without a hook object, null is passed on.
    return ::CallNextHookEx(next, code, wParam, lParam);
}
