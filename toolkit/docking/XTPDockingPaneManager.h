#pragma once
// The docking-pane manager gives a frame window dockable panes. It owns the current layout, the
// paint manager that draws every pane and container, and the image manager of the pane icons,
// and it reports every state change of a pane to its owner with one synchronous message.
#include "toolkit/docking/XTPDockingPaneBase.h"
#include "framework/window/Wnd.h"

class CXTPImageManager;

// Sent to the owner: wParam a notification code, lParam a pane or an action record.
constexpr UINT XTPWM_DOCKINGPANE_NOTIFY = 0x2AAD;
// Notification codes.
enum XTPDockingPaneNotifyCode {
    XTP_DPN_SHOWWINDOW = 1,
    XTP_DPN_RCLICK = 2,
    XTP_DPN_CLOSEPANE = 3,
    XTP_DPN_ACTION = 4,
    XTP_DPN_CONTEXTMENU = 5,
};

// Actions reported with notification 4 (those used so far).
enum XTPDockingPaneAction {
    xtpPaneActionClosing = 2,
    xtpPaneActionClosed = 3,
    xtpPaneActionActivated = 14,
    xtpPaneActionDeactivated = 15,
    xtpPaneActionDetaching = 16,
    xtpPaneActionDragging = 17,
    xtpPaneActionPinning = 18,
    xtpPaneActionPinned = 19,
    xtpPaneActionSplitterResizing = 20,
    xtpPaneActionSplitterResized = 21,
};

// The record of notification 5: what was clicked and where (screen coordinates).
struct XTP_DOCKINGPANE_CLICK {
    CXTPDockingPane* pPane = nullptr;                 // not owned
    CXTPDockingPaneBase* pContainer = nullptr;        // not owned
    POINT pt{};
    RECT rcExclude{};
};

// The record of notification 4; the owner sets bCancel to veto the action.
struct XTP_DOCKINGPANE_ACTION {
    int action = 0;
    BOOL bCancel = FALSE;
    CXTPDockingPane* pPane = nullptr;           // not owned
    CXTPDockingPaneBase* pDockContainer = nullptr;    // not owned
    int dockDirection = 0;
};

class CXTPDockingPaneManager : public CWnd {
public:
    CXTPDockingPaneManager();
    ~CXTPDockingPaneManager() override;

    virtual CXTPDockingPaneLayout* CreateLayout();
    virtual LRESULT NotifyOwner(UINT code, LPARAM parameter);
    // Makes a node of a factory type in layout; null for a type it does not know.
    virtual CXTPDockingPaneBase* CreatePaneObject(int type, CXTPDockingPaneLayout* layout);

    // Asks the owner about an action on pane; TRUE when it is cancelled. A pane whose enabled
    // state forbids actions arrives with the cancel preset.
    BOOL NotifyAction(int action, CXTPDockingPane* pane, CXTPDockingPaneBase* container = nullptr,
                      int direction = 0);
    virtual void SetActivePane(BOOL activate, CXTPDockingPane* pane);
    // Every container checks whether it holds the focus now.
    virtual void UpdateFocus();

    // Makes the manager's window (a hidden child of frame, id 1300) and its current layout; fails
    // for a frame without window and for a second call. With addClipping the frame gets
    // WS_CLIPCHILDREN and WS_CLIPSIBLINGS.
    BOOL InstallInFrame(CWnd* frame, BOOL addClipping = TRUE);
    // A pane with id docked at direction of neighbour (or of the whole frame without one); its
    // docking size is right - left by bottom - top. Null when no pane can be made.
    CXTPDockingPane* CreatePane(int id, CRect rect, int direction, CXTPDockingPaneBase* neighbour = nullptr);
    CXTPDockingPane* FindPaneById(int id) const;
    void ShowPane(CXTPDockingPane* pane, BOOL activate = TRUE);
    void ShowPane(int id, BOOL activate = TRUE) { ShowPane(FindPaneById(id), activate); }
    // Puts the next (or previous) enabled pane forward, wrapping once; FALSE when there is none.
    BOOL ActivateNextPane(CXTPDockingPane* current, BOOL forward);
    // Docks object beside neighbour (the whole frame without one) at direction.
    void DockPaneInternal(CXTPDockingPaneBase* object, int direction, CXTPDockingPaneBase* neighbour);
    // Records for every placed pane the container it now sits in.
    void UpdateHolders();
    // Asks the owner (notification 3; an answer of -1 keeps the pane) and takes the pane out of
    // its container; it keeps its record and holders, so ShowPane brings it back.
    void ClosePane(CXTPDockingPane* pane);
    CXTPDockingPane* GetActivePane() const { return m_pActivePane; }
    void SetTheme(int theme);
    void RedrawPanes();
    // Lays out the frame that holds node now, or at the next idle update with delay.
    void RecalcFrameLayout(CXTPDockingPaneBase* node, BOOL delay = FALSE);

    CWnd* GetSite() const { return m_pSite; }
    // Until InstallInFrame exists for tests and embedders that place the site themselves.
    void SetSite(CWnd* site) { m_pSite = site; }
    CXTPDockingPaneLayout* GetLayout() const { return m_pLayout; }
    CXTPDockingPanePaintManager* GetPaintManager() const { return m_pPaintManager; }
    CXTPImageManager* GetImageManager() const { return m_pImageManager; }
    DWORD GetGlobalOptions() const { return m_dwDefaultPaneOptions; }
    void SetDefaultPaneOptions(DWORD options) { m_dwDefaultPaneOptions = options; }
    BOOL IsClientHidden() const { return m_bHideClient; }
    void HideClient(BOOL hide) { m_bHideClient = hide; }
    // Keyboard navigation bits (8 Ctrl+Tab, 4 Alt+F7, 2 Alt+F6, 1 Alt+'-'): any bit registers the
    // manager with the thread's keyboard hook, 0 takes it out again.
    void SetKeyboardNavigation(DWORD bits);
    DWORD GetKeyboardNavigation() const { return m_dwKeyboardNavigation; }

    int m_nMinTrackExtent = 22;            // smallest length a splitter drag leaves a pane
    BOOL m_bCloseGroupOnButtonClick = FALSE;
    BOOL m_bHideGroupOnButtonClick = TRUE;
    BOOL m_bShowSizeCursorWhileDragging = FALSE;
    CSize m_szClientMin = CSize(60, 60);
    BOOL m_bInitialUpdateCalled = FALSE;
    BOOL m_bSendInitialUpdate = TRUE;
    int m_nClientMargin = 0;
    BOOL m_bHideClient = FALSE;
    BOOL m_bSplitterTracker = TRUE;
    BOOL m_bShowMaximizeButton = FALSE;
    BOOL m_bLockSplitters = FALSE;
    DWORD m_dwDefaultPaneOptions = 0;
    int m_captionDirection = 0;
    int m_nTabCloseButtons = 0;
    DWORD m_dwKeyboardNavigation = 0;
    // Class of the Ctrl+Tab selector (a CXTPDockingPaneWindowSelect); null for that class itself.
    const CRuntimeClass* m_pWindowSelectClass = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CWnd* m_pSite = nullptr;                              // not owned: the frame
    CXTPDockingPaneLayout* m_pLayout = nullptr;           // owned (a reference)
    CXTPDockingPanePaintManager* m_pPaintManager = nullptr;    // owned (a reference)
    CXTPImageManager* m_pImageManager = nullptr;          // owned (a reference)
    CXTPDockingPane* m_pActivePane = nullptr;             // a reference held
    HWND m_hwndLastFocus = nullptr;
    BOOL m_bLayoutCreated = FALSE;                        // laid out by a WM_SIZEPARENT
    CString m_strMove = L"&Move";
};
