#pragma once
// The thread's keyboard hook for the docking shortcuts. It sees every key before the focused
// window does, finds the docking-pane manager of the focused window and answers the shortcuts
// that manager's navigation bits allow: Ctrl+Tab and Alt+F7 open the window selector, Alt+F6
// cycles the panes and Alt+'-' opens the active pane's menu.
#include "framework/ThreadLocal.h"
#include <map>
#include <windows.h>

class CXTPDockingPaneManager;
class CXTPDockingPaneWindowSelect;

// Keyboard navigation bits of a manager.
enum : DWORD {
    xtpPaneKeyboardUseAltMinus = 1,
    xtpPaneKeyboardUseAltF6 = 2,
    xtpPaneKeyboardUseAltF7 = 4,
    xtpPaneKeyboardUseCtrlTab = 8,
};

class CXTPDockingPaneKeyboardHook : public CNoTrackObject {
public:
    CXTPDockingPaneKeyboardHook() = default;
    ~CXTPDockingPaneKeyboardHook();
    CXTPDockingPaneKeyboardHook(const CXTPDockingPaneKeyboardHook&) = delete;
    CXTPDockingPaneKeyboardHook& operator=(const CXTPDockingPaneKeyboardHook&) = delete;

    // The calling thread's hook object (made on first use).
    static CXTPDockingPaneKeyboardHook* GetThreadState();
    // The calling thread's hook object when one was made, else null.
    static CXTPDockingPaneKeyboardHook* GetExisting();

    // Enabling registers manager under its site window and installs the hook when none exists;
    // disabling takes every entry of manager out and unhooks when none is left.
    void Install(CXTPDockingPaneManager* manager, BOOL enable);
    // The manager of the focused window, or null.
    CXTPDockingPaneManager* FindManagerOfFocus() const;

    BOOL IsHooked() const { return m_hHook != nullptr; }
    BOOL IsRegistered(const CXTPDockingPaneManager* manager) const;
    int GetManagerCount() const { return static_cast<int>(m_managers.size()); }
    CXTPDockingPaneWindowSelect* GetOpenSelector() const { return m_pOpenSelector; }

    // Acts on one key-down (flags: the hook's lParam); TRUE when the key is eaten.
    BOOL ProcessKeyDown(WPARAM key, LPARAM flags = 0);

private:
    static LRESULT CALLBACK KeyboardProc(int code, WPARAM wParam, LPARAM lParam);
    BOOL OpenSelector(CXTPDockingPaneManager* manager, int mode);

    HHOOK m_hHook = nullptr;
    std::map<HWND, CXTPDockingPaneManager*> m_managers;     // site window -> manager (not owned)
    CXTPDockingPaneWindowSelect* m_pOpenSelector = nullptr;  // not owned: lives for one DoModal
    // The key that opened the selector, until the next key event: the selector's own loop may be
    // handed that same key again (it is still queued while the hook runs) and must not see it.
    BOOL m_bEchoPending = FALSE;
    WPARAM m_echoKey = 0;
    LPARAM m_echoFlags = 0;
};
