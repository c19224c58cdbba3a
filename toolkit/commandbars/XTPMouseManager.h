#pragma once
// The thread's mouse and keyboard managers. While a menu or a bar tracks, keys and clicks
// anywhere in the thread reach the command bars first: a click outside the tracking bars ends
// tracking, Alt pressed alone or a switch to another application ends it, and keys typed while a
// bar tracks go to the bar and not to the focused window. Both are per-thread objects made on
// first use (GetThreadMouseManager, GetThreadKeyboardManager) and destroyed with the thread.
//
// The keyboard manager's hooks exist only while it has targets; the mouse manager's hook exists
// for the manager's life.

#include "framework/Array.h"
#include "framework/Rect.h"
#include "framework/ThreadLocal.h"

#include <windows.h>

class CXTPCommandBar;
class CXTPHookManagerHookAble;

// The mouse-leave polling timer (on the mouse-leave window).
constexpr UINT_PTR XTP_TID_MOUSELEAVE = 113341;

class CXTPMouseManager : public CNoTrackObject {
public:
    class CTrackArray : public CArray<CXTPCommandBar*, CXTPCommandBar*> {};
    class CTrustedArray : public CArray<HWND, HWND> {};

    CXTPMouseManager();
    ~CXTPMouseManager() override;
    CXTPMouseManager(const CXTPMouseManager&) = delete;
    CXTPMouseManager& operator=(const CXTPMouseManager&) = delete;

    void AddTracked(CXTPCommandBar* bar);
    void RemoveTracked(CXTPCommandBar* bar);
    BOOL IsTracked(const CXTPCommandBar* bar) const;
    int GetTrackedCount() const { return static_cast<int>(m_arrTracked.GetSize()); }
    CXTPCommandBar* GetTrackedAt(int index) const { return m_arrTracked[index]; }
    // Ends the tracking of every tracked bar, the first first.
    void SendTrackLost();
    void LockMouseMove(BOOL lock);
    void EndUnlockedTracking();
    BOOL IsTrackedOtherThan(const CXTPCommandBar* bar) const;
    BOOL IsOutsideClick(const CXTPCommandBar* bar, UINT message) const;
    void AddTrustedWindow(HWND window);
    void RemoveTrustedWindow(HWND window);
    void TrackMouseLeave(HWND window);
    // Forgets the bar wherever it is remembered (a bar being destroyed).
    void ForgetBar(const CXTPCommandBar* bar);

    // Raised around the modal loops of popups: button-ups outside the tracked bars do not end
    // tracking and the menu bar ignores Alt.
    void LockTrackingMode(BOOL lock) { m_nLock += lock ? 1 : -1; }
    BOOL IsTrackingModeLocked() const { return m_nLock > 0; }
    CXTPCommandBar* GetHotBar() const { return m_pHotBar; }
    void SetHotBar(CXTPCommandBar* bar) { m_pHotBar = bar; }
    BOOL IsPopupsExpanded() const { return m_bPopupsExpanded; }
    void SetPopupsExpanded(BOOL expanded) { m_bPopupsExpanded = expanded; }
    void SetEatNextButtonUp(BOOL eat) { m_bEatNextButtonUp = eat; }
    BOOL GetEatNextButtonUp() const { return m_bEatNextButtonUp; }
    HWND GetMouseLeaveWindow() const { return m_hwndMouseLeave; }
    HHOOK GetMouseHook() const { return m_hHookMouse; }

    // The last point the thread's mouse hook saw (-1, -1 after a reset).
    static CPoint GetLastMousePosition();
    // The last position becomes (-1, -1) and the cursor is put where it is (a fresh move).
    static void ResetMousePosition();

    // Routing of a hooked mouse message while bars are tracked.
    void OnHookMouse(UINT message, CPoint point);

private:
    static LRESULT CALLBACK MouseHookProc(int code, WPARAM wParam, LPARAM lParam);
    static void CALLBACK MouseLeaveTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
    void RelayToTrackedBar(CXTPCommandBar* bar, UINT message, CPoint point);
    // Takes the bar off the tracked list, nothing more (no reset of the pointer's position).
    void RemoveFromTracked(const CXTPCommandBar* bar);
    // Whether a visible trusted window holds the screen point: its clicks end no tracking.
    BOOL IsInTrustedWindow(POINT screenPoint) const;

    int m_nLock = 0;
    CTrackArray m_arrTracked;                 // not owned, in the order they began tracking
    HHOOK m_hHookMouse = nullptr;             // owned
    CXTPCommandBar* m_pHotBar = nullptr;      // not owned
    HWND m_hwndMouseLeave = nullptr;
    BOOL m_bPopupsExpanded = FALSE;
    CTrustedArray m_arrTrusted;
    BOOL m_bEatNextButtonUp = FALSE;
};

class CXTPKeyboardManager : public CNoTrackObject {
public:
    CXTPKeyboardManager() = default;
    ~CXTPKeyboardManager() override;
    CXTPKeyboardManager(const CXTPKeyboardManager&) = delete;
    CXTPKeyboardManager& operator=(const CXTPKeyboardManager&) = delete;

    void AddHookTarget(CXTPHookManagerHookAble* target);
    void RemoveHookTarget(CXTPHookManagerHookAble* target);
    BOOL IsHookTarget(const CXTPHookManagerHookAble* target) const;
    int GetHookTargetCount() const { return static_cast<int>(m_arrTargets.GetSize()); }
    // The targets from the last added to the first; the first non-zero answer decides (1 eaten,
    // 2 passed on); TRUE (eaten) when every target answers 0 or there is none.
    BOOL ProcessKeyboardHooks(UINT message, WPARAM wParam, LPARAM lParam);
    HHOOK GetKeyboardHook() const { return m_hHookKeyboard; }
    HHOOK GetCallWndProcHook() const { return m_hHookCallWndProc; }

private:
    static LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK CallWndProcHookProc(int code, WPARAM wParam, LPARAM lParam);
    void RemoveHooks();

    HHOOK m_hHookKeyboard = nullptr;          // owned
    HHOOK m_hHookCallWndProc = nullptr;       // owned
    CArray<CXTPHookManagerHookAble*, CXTPHookManagerHookAble*> m_arrTargets; // not owned
};

// The calling thread's managers, made on first use.
CXTPMouseManager* XTPMouseManager();
CXTPKeyboardManager* XTPKeyboardManager();
// The calling thread's managers when it has them (nothing is made): for destructors, which may
// run while the thread ends.
CXTPMouseManager* XTPMouseManagerIfAny();
CXTPKeyboardManager* XTPKeyboardManagerIfAny();
