#pragma once
// The docking-pane manager gives a frame window dockable panes. It owns the current layout, the
// paint manager that draws every pane and container, and the image manager of the pane icons,
// and it reports every state change of a pane to its owner with one synchronous message.
#include "toolkit/docking/XTPDockingPaneBase.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/foundation/XTPAccessible.h"
#include "framework/window/Wnd.h"

#include <functional>
#include <memory>
#include <vector>

class CXTPImageManager;
class CXTPImageManagerIcon;
class CXTPToolTipContext;
class CXTPDockingPaneContext;
class CXTPDockingPaneTabbedContainer;
class CXTPDockingPaneMiniWnd;

// Sent to the owner: wParam a notification code, lParam a pane or an action record.
constexpr UINT XTPWM_DOCKINGPANE_NOTIFY = 0x2AAD;
// Notification codes.
enum XTPDockingPaneNotifyCode {
    XTP_DPN_SHOWWINDOW = 1,
    // lParam: the node pressed on, always as a CXTPDockingPaneBase pointer (a pane's node part
    // lies elsewhere than the pane itself): a tab group, or a pane of an auto-hide panel; GetType
    // tells which.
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

class CXTPDockingPaneManager : public CWnd, public CXTPAccessible {
public:
    CXTPDockingPaneManager();
    ~CXTPDockingPaneManager() override;

    // The virtual operations, in slot order: CreateLayout, UpdateFocus, NotifyOwner,
    // CreatePaneObject, SetActivePane.
    virtual CXTPDockingPaneLayout* CreateLayout();
    // Every container checks whether it holds the focus now.
    virtual void UpdateFocus();
    // A layout made for this manager (its own, or one the application keeps) says so when it
    // begins and ends: at this manager's end, every layout still alive forgets it.
    void OnLayoutLife(CXTPDockingPaneLayout* layout, BOOL alive);
    // False once this manager is gone: an owner may end it while it answers a notification, and
    // the code that asked touches nothing of the manager after that.
    std::shared_ptr<bool> GetAliveToken() const { return m_pAlive; }
    virtual LRESULT NotifyOwner(UINT code, LPARAM parameter);
    // Makes a node of a factory type in layout; null for a type it does not know.
    virtual CXTPDockingPaneBase* CreatePaneObject(int type, CXTPDockingPaneLayout* layout);
    // CreatePaneObject's construction of a node of the type (null for an unknown one).
    static CXTPDockingPaneBase* NewPaneObject(int type, CXTPDockingPaneLayout* layout);

    // Asks the owner about an action on pane; TRUE when it is cancelled. A pane whose enabled
    // state forbids actions arrives with the cancel preset.
    BOOL NotifyAction(int action, CXTPDockingPane* pane, CXTPDockingPaneBase* container = nullptr,
                      int direction = 0);
    virtual void SetActivePane(BOOL activate, CXTPDockingPane* pane);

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
    // Docks object beside neighbour (the whole frame without one) at direction. FALSE, with
    // nothing changed, when the neighbour offers no place.
    BOOL DockPaneInternal(CXTPDockingPaneBase* object, int direction, CXTPDockingPaneBase* neighbour);
    // Records for every placed pane the container it now sits in.
    void UpdateHolders();

    // ---- Moving panes and containers between places ----
    // Takes object (a pane, a tab group or a splitter of them) out of its place and docks it at
    // direction of neighbour, or at the frame's outermost edge without one. Nothing moves when
    // the neighbour offers no place, is the object or lies inside it, or when the object holds
    // the view's place.
    void DockPane(CXTPDockingPaneBase* object, int direction, CXTPDockingPaneBase* neighbour = nullptr);
    // Floats object in a new floating window at rect (screen); null, with nothing moved, when
    // the object cannot float or no window could be made.
    CXTPDockingPaneBase* FloatPane(CXTPDockingPaneBase* object, CRect rect);
    // Moves the panes of object into target's tab group (a pane target stands for its group).
    // Nothing for a target that is no tab group of this layout, or lies inside object.
    void AttachPane(CXTPDockingPaneBase* object, CXTPDockingPaneBase* target);
    // Puts the panes of object into a new side panel at direction, rect relative to the docking
    // area (the view's place shrunk by the side-docking inset). Null, with nothing moved, when
    // the object holds no panes or no panel could be made.
    CXTPDockingPaneBase* CreateSidePanel(CXTPDockingPaneBase* object, int direction, CRect rect);
    // Sends a docked pane to holder (or floats it) and a floating or hidden one back to holder,
    // asking the owner first; FALSE when refused, cancelled or not possible.
    BOOL TogglePaneDocking(CXTPDockingPane* pane, CXTPDockingPaneBase* holder);
    // The double-click operation: a pane or every pane of a container toggles to its remembered
    // holders; panes without holders stay together; focus and selection come back afterwards.
    void ToggleDocking(CXTPDockingPaneBase* object);
    // Where pane would land (screen) when docked at direction of neighbour; empty when nowhere.
    CRect GetDockingRect(CXTPDockingPaneBase* pane, int direction, CXTPDockingPaneBase* neighbour);
    // Brings object's tab group forward: a pane is shown without activation.
    void ActivateContainer(CXTPDockingPaneBase* object);
    // The pane's floating holder with floating set, else its docking holder; null without record.
    CXTPDockingPaneBase* GetPaneHolder(CXTPDockingPane* pane, BOOL floating);
    // The node a docking beside neighbour attaches to: the top container for none (or for a
    // hidden or closed pane), a pane's tab group, else neighbour itself; null when the node has
    // no splitter to go into.
    CXTPDockingPaneBase* ResolveDockNeighbour(CXTPDockingPaneBase* neighbour) const;
    BOOL IsAttaching() const { return m_bAttachingPane; }
    BOOL m_bAttachingPane = FALSE;    // set while a pane toggles back to a remembered holder
    // Asks the owner (notification 3; an answer of -1 keeps the pane) and takes the pane out of
    // its container; it keeps its record and holders, so ShowPane brings it back.
    void ClosePane(CXTPDockingPane* pane);
    // Moves a pane (its whole tab group while hide whole group is on) or a tabbed container into
    // the auto-hide panel of its side; one that is hidden already only slides back in.
    void HidePane(CXTPDockingPaneBase* object);
    void HidePaneById(int id);
    CXTPDockingPane* GetActivePane() const { return m_pActivePane; }
    // The icon of that id at that width from the manager's image manager; null when it has none.
    CXTPImageManagerIcon* GetPaneIcon(int iconId, int width) const;
    // The side of the client area object lies on (0 left, 1 right, 2 top, 3 bottom, 4 floating,
    // -1 none, as the layout tells it); 2 without a layout.
    int GetPaneDirection(CXTPDockingPaneBase* object) const;
    void SetTheme(int theme);
    // Makes the current arrangement a copy of layout when it is valid (a failed load changes
    // nothing): the panes' windows go back to the frame, hidden, and are asked for again.
    void ApplyLayout(CXTPDockingPaneLayout* layout);
    // Copies the current arrangement into layout, for saving.
    void CopyLayoutTo(CXTPDockingPaneLayout* layout);
    void RedrawPanes();
    // Lays every floating window of the current layout out again (a floating window asks this
    // after its own layout). A call made while one runs does nothing.
    void RefreshFloatingFrames();
    // Lays out the frame that holds node now, or at the next idle update with delay.
    void RecalcFrameLayout(CXTPDockingPaneBase* node, BOOL delay = FALSE);

    // The site frame lays out right to left; MirrorDirection then swaps left and right.
    BOOL IsLayoutRTL() const;
    int MirrorDirection(int direction) const;
    // The active pane's one-item menu (Alt+'-'), just below its container's caption; FALSE when
    // there is no active pane in a container to show it for.
    BOOL ShowPaneMenu();

    // Accessibility: one child per pane, in the order of the pane list.
    HRESULT get_accParent(IDispatch** parent) override;
    HRESULT get_accChildCount(long* count) override;
    HRESULT get_accChild(VARIANT childId, IDispatch** child) override;
    HRESULT get_accName(VARIANT childId, BSTR* name) override;
    HRESULT get_accRole(VARIANT childId, VARIANT* role) override;
    HRESULT get_accState(VARIANT childId, VARIANT* state) override;
    HRESULT accLocation(long* left, long* top, long* width, long* height, VARIANT childId) override;
    HRESULT accHitTest(long left, long top, VARIANT* child) override;
    CCmdTarget* GetCmdTarget() override { return this; }
    DECLARE_INTERFACE_MAP()
public:

    CWnd* GetSite() const { return m_pSite; }
    // For tests and embedders that place the site themselves rather than through InstallInFrame.
    void SetSite(CWnd* site) { m_pSite = site; }
    CXTPDockingPaneLayout* GetLayout() const { return m_pLayout; }
    // The current layout's nodes (every pane and container), its pane records, its client
    // container and its top container; empty lists and null before a layout exists.
    const CXTPDockingPaneBaseList& GetContainerList() const;
    const CXTPDockingPaneInfoList& GetPaneInfoList() const;
    CXTPDockingPaneBase* GetClientContainer() const;
    CXTPDockingPaneSplitterContainer* GetTopContainer() const;
    CXTPDockingPanePaintManager* GetPaintManager() const { return m_pPaintManager; }
    CXTPImageManager* GetImageManager() const { return m_pImageManager; }
    // The tips of every container's caption buttons, caption and tabs.
    CXTPToolTipContext* GetToolTipContext() const { return m_pToolTipContext; }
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
    BOOL m_bShowAutoHideScrollButtons = FALSE;    // auto-hide panels scroll their tab groups
    CRect m_rcSideDockingMargin = CRect(0, 0, 0, 0);    // side panels, and drops that make them, keep this far inside the view's place

    // ---- Floating windows ----
    // Switches every floating window between its drawn frame and the system's.
    void SetThemedFloatingFrames(BOOL themed);
    BOOL IsThemedFloatingFrames() const { return m_bThemedFloatingFrames; }
    // Alpha of inactive floating windows; 255 keeps them opaque.
    void SetFloatingFrameOpacity(int alpha);
    BOOL m_bThemedFloatingFrames = FALSE;
    BOOL m_bSyncActiveFloatingFrames = TRUE;
    int m_nFloatingFramesOpacity = 255;
    CString m_strFloatingFrameCaption;    // title of a floating window with several tab groups
    using SetLayeredWindowAttributesFn = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
    SetLayeredWindowAttributesFn m_pfnSetLayeredWindowAttributes = nullptr;    // null: no translucency

    // ---- Dragging panes ----
    // The drag context that moves panes, tab groups and floating windows' content.
    CXTPDockingPaneContext* GetDockingContext() const { return m_pDockingContext; }
    BOOL m_bAlphaDockingContext = FALSE;           // translucent previews instead of an inverted frame
    BOOL m_bShowDockingContextStickers = FALSE;    // docking stickers (with the translucent previews)
    int m_nDockingContextStickerStyle = 1;         // 1 flat stickers, 0 classic
    BOOL m_bShowContentsWhileDragging = FALSE;     // a dragged pane floats at once and follows
    BOOL m_bStickyFloatingFrames = FALSE;          // dragged and resized floating windows snap
    int m_nStickyGap = 15;                         // pixels within which they snap
    BOOL m_bSideDocking = FALSE;                   // a drop near the view's edge makes a side panel
    DWORD m_dwKeyboardNavigation = 0;
    // Tracks the pane menu in place of the system's menu loop (an embedder's own menus, tests);
    // answers the chosen command or 0. Empty: TrackPopupMenu.
    std::function<UINT(HMENU menu, CPoint point)> m_fnTrackPaneMenu;
    // Class of the Ctrl+Tab selector (a CXTPDockingPaneWindowSelect); null for that class itself.
    const CRuntimeClass* m_pWindowSelectClass = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Tracks menu at point (screen) for the site frame and answers the chosen command or 0,
    // through m_fnTrackPaneMenu when one is set.
    UINT TrackPaneMenu(HMENU menu, CPoint point);
    // Takes every tab strip of the current layout off the theme's tab paint manager, before that
    // goes (a theme change, this manager's end); answers the strips.
    std::vector<CXTPDockingPaneTabbedContainer*> DetachTabStrips();
    // Runs change for each floating frame of the layout, walking a held copy.
    void ChangeFloatingFrames(void (*change)(CXTPDockingPaneMiniWnd* frame));

    CWnd* m_pSite = nullptr;                              // not owned: the frame
    CXTPDockingPaneLayout* m_pLayout = nullptr;           // owned (a reference)
    CXTPDockingPanePaintManager* m_pPaintManager = nullptr;    // owned (a reference)
    CXTPImageManager* m_pImageManager = nullptr;          // owned (a reference)
    CXTPToolTipContext* m_pToolTipContext = nullptr;      // owned (a reference)
    CXTPDockingPaneContext* m_pDockingContext = nullptr;  // owned
    CXTPDockingPane* m_pActivePane = nullptr;             // a reference held
    HWND m_hwndLastFocus = nullptr;
    BOOL m_bLayoutCreated = FALSE;                        // laid out by a WM_SIZEPARENT
    BOOL m_bRefreshingFloatingFrames = FALSE;             // RefreshFloatingFrames runs
    CString m_strMove = L"&Move";
    BOOL m_bOleInitialized = FALSE;    // this manager's OleInitialize, undone by its destructor
    std::vector<CXTPDockingPaneLayout*> m_lstLayouts;    // not owned: the layouts made for this manager
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};
