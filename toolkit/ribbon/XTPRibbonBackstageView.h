#pragma once
// CXTPRibbonBackstageView: the full-window alternative to the application menu. When it is the
// system button's popup, pressing the button covers the frame's client area below the ribbon's tab
// row with a window that lists commands and tabs in a menu column on the left and shows the page
// window of the active tab on the right. Commands run at once and close the view; tabs switch the
// page. While the view shows, the frame's other visible child windows (but the top dock bar) are
// hidden; they come back when it closes.
//
// The view watches the frame's messages through the hook manager and the thread's keys as a hook
// target of the keyboard manager; it leaves both on every way out, also when the frame is
// destroyed while the view is open. Runs on the frame's user-interface thread.

#include "framework/Array.h"
#include "framework/window/Gdi.h"
#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPControl.h"

class CXTPRibbonControlSystemButton;

// Sent to the command-routing window when the view opens (the view in lParam).
constexpr UINT XTPWM_BACKSTAGE_POPUP = 10331;
// Sent to the site by a tab that became active.
constexpr UINT XTP_BACKSTAGE_TABACTIVATED = 0x1100;
// The id of the top dock bar, which stays visible above the view.
constexpr int XTP_ID_DOCKBAR_TOP = 59419;

class CXTPRibbonBackstageCommand : public CXTPControl {
    DECLARE_SERIAL(CXTPRibbonBackstageCommand)
public:
    CXTPRibbonBackstageCommand();
};

class CXTPRibbonBackstageTab : public CXTPControl {
    DECLARE_SERIAL(CXTPRibbonBackstageTab)
public:
    CXTPRibbonBackstageTab();
    void CopyFrom(CXTPControl* other, BOOL recursive = FALSE) override;

    HWND GetControlPane() const { return m_hwndPane; }
    void SetControlPane(HWND page) { m_hwndPane = page; }
    CSize GetControlPaneMinSize() const { return m_szPaneMin; }
    void SetControlPaneMinSize(CSize size) { m_szPaneMin = size; }

private:
    HWND m_hwndPane = nullptr;    // not owned: the program's page window
    CSize m_szPaneMin;
};

class CXTPRibbonBackstageView : public CXTPCommandBar {
    DECLARE_SERIAL(CXTPRibbonBackstageView)
public:
    CXTPRibbonBackstageView();
    ~CXTPRibbonBackstageView() override;

    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL SetTrackingState(int mode, BOOL selectFirst = TRUE, BOOL keyboard = FALSE) override;
    // Opens for a system button only.
    BOOL Popup(CXTPControl* control, BOOL keyboard = FALSE) override;
    void EndTracking() override { SetTrackingState(0); }
    CXTPCommandBar* CloneBar(BOOL recursive = FALSE) override;
    int OnHookMessage(HWND hWnd, UINT message, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override;
    void RecalcLayout() override;

    CXTPRibbonBackstageCommand* AddCommand(int id, const wchar_t* caption = L"");
    CXTPRibbonBackstageTab* AddTab(HWND page, int id, const wchar_t* caption = L"");

    void SetFocusedItem(CXTPControl* item);
    void SetActiveTab(CXTPControl* tab);
    BOOL HasItem(const CXTPControl* item) const;
    // Clears the active, focused and hot items that are no longer the view's (the site's answer
    // to a notice removed them).
    void ForgetRemovedItems();
    // Items leave the view at any time (a site's answer to a notice it sent in the middle of a
    // press, a key or a selection): the view forgets them then, and gives the active tab's page
    // back to the frame.
    void OnControlsChanged() override;
    CXTPControl* GetFocusedItem() const { return m_pFocusedItem; }
    CXTPControl* GetHotItem() const { return m_pHotItem; }
    CXTPControl* GetActiveTab() const { return m_pActiveTab; }
    CXTPControl* GetSystemButton() const { return m_pSystemButton; }
    int GetMenuWidth() const { return m_nMenuWidth; }
    // The top of the view in the frame's client area.
    int GetTopOffset() const;
    // The windows hidden while the view shows (tests).
    const CArray<HWND, HWND>& GetHiddenWindows() const { return m_arrHiddenWindows; }

protected:
    BOOL CreateViewWindow();
    void OnViewDestroyed();
    void Paint(CDC* dc);
    void ExecuteItem(CXTPControl* item);
    void OnKey(UINT key);
    void SetHotItem(CXTPControl* item);
    // The enabled visible item at the client point, or null.
    CXTPControl* ItemAt(CPoint point) const;
    CWnd* GetFrame() const;

    void OnPaint();
    LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseLeave();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    UINT OnGetDlgCode();
    void OnCancel();
    void OnDestroy();

    // ---- fields, in order ----
    int m_nMenuWidth = 0;
    CFont m_fntCommand;
    CFont m_fntTab;
    CXTPControl* m_pHotItem = nullptr;        // not owned: one of the view's items
    CXTPControl* m_pFocusedItem = nullptr;    // not owned
    CXTPControl* m_pActiveTab = nullptr;      // not owned
    CXTPControl* m_pSystemButton = nullptr;   // reference held while the view is open
    CArray<HWND, HWND> m_arrHiddenWindows;
    HWND m_hwndFrame = nullptr;               // the frame hooked while the view is open
    BOOL m_bFrameDying = FALSE;               // the hooked frame got WM_DESTROY
    BOOL m_bMouseLeaveTracked = FALSE;

    DECLARE_MESSAGE_MAP()
};
