#pragma once
// CXTPCommandBar: the window from which every bar derives (toolbar, menu bar, popup bar). It owns
// an ordered collection of controls and implements what all bars share: hot tracking with the
// mouse, the tracking state (the bar owns the keyboard and the mouse while a menu is open), the
// selected and the open-popup control, the command-UI update at idle time, painting through the
// paint manager, context-help hit testing and the accessibility interface.
//
// Bars are reference counted: releasing the last reference destroys the window and the object.
// Everything runs on the bar's user-interface thread; the tracking state lives in the thread's
// mouse and keyboard managers.

#include "framework/CmdUI.h"
#include "framework/Rect.h"
#include "framework/String.h"
#include "framework/window/Wnd.h"
#include "toolkit/foundation/XTPAccessible.h"
#include "toolkit/foundation/XTPHookManager.h"

#include <memory>

class CDC;
class CFrameWnd;
class CXTPCommandBarAnimation;
class CXTPCommandBars;
class CXTPControl;
class CXTPControls;
class CXTPImageManager;
class CXTPPaintManager;
class CXTPPropExchange;
class CXTPRibbonPaintManager;
class CXTPToolTipContext;

// Bar types (Type).
enum XTPBarType : int {
    xtpBarTypeMenuBar = 0,
    xtpBarTypeNormal = 1,
    xtpBarTypePopup = 2,
};

// Bar positions (Position).
enum XTPBarPosition : int {
    xtpBarTop = 0,
    xtpBarBottom = 1,
    xtpBarLeft = 2,
    xtpBarRight = 3,
    xtpBarFloating = 4,
    xtpBarPopup = 5,
    xtpBarListBox = 6,
    xtpBarNone = 7,
};

// The bar's timers.
constexpr UINT_PTR XTP_TID_HOVER = 112223;
constexpr UINT_PTR XTP_TID_EXPANDED_POPUP = 112224;
constexpr UINT_PTR XTP_TID_SHOWKEYBOARDTIPS = 52426;
// Answers of CXTPCommandBar::HitTestBar.
constexpr int XTP_HITTEST_BAR = 1;
constexpr int XTP_HITTEST_NOT_MINE = -2;
constexpr UINT_PTR XTP_TID_ANIMATION = 707907;

// The context-help hit-test message of a frame in help mode (WM_HELPHITTEST, framework/window).
// The answer offsets of a bar: a control's help id, and the bar's own dialog id.
constexpr DWORD XTP_HELPHITTEST_CONTROL = 0x10000;
constexpr DWORD XTP_HELPHITTEST_BAR = 0x50000;

// The CBRS_GRIPPER style bit: a gripper is drawn.
constexpr DWORD XTP_CBRS_GRIPPER = 0x400000;

class CXTPCommandBar : public CWnd, public CXTPHookManagerHookAble, public CXTPAccessible {
    DECLARE_SERIAL(CXTPCommandBar)
public:
    // The command-UI object of one control: Enable, SetCheck and SetText change the control.
    class CCommandBarCmdUI : public CCmdUI {
    public:
        void Enable(BOOL on = TRUE) override;
        void SetCheck(int check = 1) override;
        void SetText(const wchar_t* text) override;

        CXTPControl* m_pControl = nullptr;   // not owned
        BOOL m_bCheckedChanged = FALSE;       // SetCheck ran during this update
    };

    CXTPCommandBar();
    ~CXTPCommandBar() override;

    // ---- virtual slots, in order ---------------------------------------------------------------
    virtual void RequestRedraw() { m_dwPendingWork |= 2; }
    virtual BOOL SetTrackingState(int mode, BOOL selectFirst = TRUE, BOOL keyboard = FALSE);
    virtual BOOL BuildFromMenu(CMenu* menu, BOOL removeOld = TRUE);
    virtual BOOL SelectControl(int index, BOOL keyboard = FALSE);
    // Replaces the controls by those of the toolbar resource (type 241) of the id and, with
    // loadIcons, adds the bitmap of the same id to the image manager; FALSE for id 0, a missing or
    // damaged resource or a bitmap that cannot be loaded.
    virtual BOOL LoadToolBarResource(UINT id, BOOL loadIcons = TRUE);
    virtual CSize GetIconSize() const;
    virtual CSize GetButtonSize() const;
    virtual BOOL Popup(CXTPControl* /*parentControl*/, BOOL /*keyboard*/ = FALSE) { return FALSE; }
    virtual void SetVisible(BOOL /*visible*/) {}
    virtual BOOL IsVisible() const { return FALSE; }
    virtual BOOL CanDockAt(int /*position*/) { return FALSE; }
    // Customize drops (client points). Enter and over answer the drop effect: 0 refuses the drag,
    // otherwise the marker shows where the control would go. Drop inserts a copy there (or, for
    // the control dropped on itself, only moves its group mark) and sets the effect to 5 for the
    // latter.
    virtual int OnCustomizeDragEnter(CXTPControl* control, CPoint point);
    virtual void OnCustomizeDragLeave();
    virtual int OnCustomizeDragOver(CXTPControl* control, CPoint point);
    virtual void OnCustomizeDrop(CXTPControl* control, int& dropEffect, CPoint start, CPoint end);
    virtual BOOL IsCustomizable() const { return m_bCustomizable; }
    virtual void RecalcLayout() {}
    virtual void EndTracking() { SetTrackingState(0); }
    virtual void ClearSelection() { SelectControl(-1); }
    virtual void OnControlSelected(BOOL selected, CXTPControl* control);
    virtual CXTPCommandBar* GetParentBar() const { return nullptr; }
    // TRUE for bars that keep their own floating size: the dialog bars, which host a window below
    // a caption (XTPDialogBar.h) and take their client sizes from the saved placement.
    virtual BOOL IsDialogBar() const { return FALSE; }
    virtual BOOL HasNoDropPositionWhenEmpty() const { return FALSE; }
    virtual BOOL IsPopupBar() const { return FALSE; }
    virtual void ExchangeProperties(CXTPPropExchange* px);
    virtual BOOL AreKeyboardCuesShown() const;
    virtual void Redraw(LPCRECT rect = nullptr, BOOL animate = FALSE);
    virtual void DrawBar(CDC* dc, CRect clip);
    virtual void EnsureVisible(CXTPControl* /*control*/) {}
    virtual CRect GetBorders();
    virtual void FillBackground(CDC* dc);
    virtual BOOL AllowsWidePopupItems() const { return FALSE; }
    // Appends the tips of this bar's controls (and, for a bar that is no popup, of the other
    // shown toolbars) to the command bars' list.
    virtual void CollectKeyboardTips();
    // tip: the CXTPCommandBarKeyboardTip typed; its control runs, its toolbar takes the keyboard.
    virtual void ActivateKeyboardTip(void* tip);
    // 0 passes the key to the next tracking bar, 1 consumes it, 2 leaves it to the focused window.
    virtual BOOL HandleTrackingKey(UINT key, LPARAM keyData);
    virtual CSize ComputeLayout(int /*length*/, DWORD /*layoutFlags*/) { return CSize(0, 0); }
    // Key classes: 0 next, 1 previous, 2 collapse, 3 expand, 4 escape, 5 return, 6 home, 7 end,
    // 8 and 9 previous and next along a horizontal bar, 10 the site's system menu.
    virtual BOOL HandleNavigationKey(int keyClass);
    virtual void OnControlsChanged();
    virtual void CopyFrom(CXTPCommandBar* other, BOOL recursive = FALSE);
    // Whether the screen point belongs to the bar for the mouse manager: XTP_HITTEST_BAR (mine),
    // XTP_HITTEST_NOT_MINE (never mine, whatever window lies there) or 0 (mine only when the
    // window under the point is the bar or one of its children).
    virtual int HitTestBar(CPoint screenPoint) const;
    // Gives every visible control the text the shortcut manager has for its command (while the
    // options fill texts automatically); a command without one keeps its caption's text.
    virtual void CollectShortcutTexts();
    // Appends the bar (and the bars its controls open) to the CXTPCommandBarList once.
    virtual void CollectBarsForSaving(void* list);
    // Turns the bar ids its popup controls read from a stream into bars of the list.
    virtual void RestoreCommandBarReferences(void* list);
    virtual void DestroyBar();
    virtual int GetControlEnabledOverride(const CXTPControl* /*control*/) const { return -1; }
    // Where a control dropped at the client point would go: the index of the nearest control and
    // the side (after), and the 6-pixel marker band. index -1 when no control is near; the marker
    // is empty when the nearest control is the dragged one. TRUE when a place was found.
    virtual BOOL FindInsertPosition(CXTPControl* dragged, CPoint point, CRect& marker, int& index, BOOL& after);
    virtual void OnIdleUpdate(WPARAM = 0, LPARAM = 0);
    // The frame's Alt key processing offered to the bar first (a ribbon's key tips); TRUE takes it.
    virtual BOOL OnSystemKey(UINT /*key*/) { return FALSE; }
    // A right-button release inside one of this root bar's popups (screen point).
    virtual void OnBarContextMenu(CXTPCommandBar* /*bar*/, CPoint /*screen*/) {}
    virtual CXTPCommandBar* CloneBar(BOOL recursive = FALSE);
    // What the command bars ask of a bar that may paint the frame's caption (a ribbon, which lives
    // in a library built above this one and answers by overriding these; any other bar paints no
    // caption). IsRectOnGlass: whether the bar draws the rectangle on a caption on desktop glass
    // (the controls' glass test). PaintsFrameCaption: whether it paints the caption now (visible,
    // showing its caption strip, docked at the top). GetCaptionHeight and GetTabsHeight: the
    // caption strip's and the tab row's heights. DrawFrameCaption: the caption drawn on the frame
    // window's context in window coordinates, where the strip reaches over the frame's borders.
    virtual BOOL IsRectOnGlass(const CRect& /*rect*/) const { return FALSE; }
    virtual BOOL PaintsFrameCaption() const { return FALSE; }
    virtual int GetCaptionHeight() const { return 0; }
    virtual int GetTabsHeight() const { return 0; }
    virtual void DrawFrameCaption(CDC* /*dc*/, BOOL /*active*/) {}
    // The ribbon query: TRUE only for a ribbon bar, known by its registered run-time class (the top
    // dock bar holding one lets hit tests through to the frame).
    BOOL IsRibbonBar() const;

    void OnFinalRelease() override;
    // The tip of the control under the point: none while a popup of the bar is open, while the bar
    // tracks from the keyboard, while the thread's bars are locked or another bar tracks, or with
    // the options' screen tips off. Answers the control's id, -1 for no tip.
    INT_PTR OnToolHitTest(CPoint point, tagTOOLINFOW* toolInfo) const override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // The hook-able part: keys and wheel while tracking.
    int OnHookMessage(HWND hWnd, UINT message, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override;

    // Adds a control per id; a 0 makes the next control begin a group. The site may supply or
    // adjust each control (XTPWM_BEFORECREATECONTROL, XTPWM_AFTERCREATECONTROL).
    void BuildFromCommandIds(const UINT* ids, int count);

    // ---- lookup ------------------------------------------------------------------------------------
    CXTPCommandBar* GetRootParentBar() const;
    CXTPCommandBars* FindCommandBars() const;
    CXTPCommandBars* GetCommandBars() const { return m_pCommandBars; }
    void SetCommandBars(CXTPCommandBars* commandBars) { m_pCommandBars = commandBars; }
    BOOL InCustomizeMode() const;
    CXTPPaintManager* ResolvePaintManager() const;
    CXTPImageManager* ResolveImageManager() const;
    // The ribbon painter of the bar's paint manager (null while its theme has none).
    CXTPRibbonPaintManager* GetOwnerPaintManager() const;
    // Takes a reference; null goes back to the command bars' one.
    void SetPaintManager(CXTPPaintManager* paintManager);
    void SetImageManager(CXTPImageManager* imageManager);
    CWnd* GetSiteWindow() const;
    CWnd* GetCommandRoutingWindow() const;
    CFrameWnd* GetSiteFrame() const;
    BOOL IsSiteInHelpMode() const;
    int GetControlCount() const;
    CXTPControl* GetControl(int index) const;
    // Copies every control that the layout hid for want of room (hide flags exactly 2) to the end of
    // target, shown and without a group separator: the toolbar's share of its expand popup.
    void CopyWrappedControlsTo(CXTPCommandBar* target);
    CXTPControls* GetControls() const { return m_pControls; }
    // Releases the old collection and takes over the caller's reference on the new one.
    void SetControls(CXTPControls* controls);
    void ModifyFlags(DWORD add, DWORD remove) { m_dwFlags = (m_dwFlags | add) & ~remove; }
    DWORD GetFlags() const { return m_dwFlags; }
    BOOL HasGripper() const { return (m_dwStyle & XTP_CBRS_GRIPPER) != 0; }
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD style) { m_dwStyle = style; }
    void SetMRUWidth(int width) { m_nMRUWidth = width; }
    int GetMRUWidth() const { return m_nMRUWidth; }
    BOOL IsRightToLeft() const;
    BOOL IsTopBarOfSkinnedFrame() const;
    int GetKeyboardTipsLevel() const;
    void CloseOwnerKeyboardTips();
    // The control whose mnemonic (else first letter) is the key, starting after the hot control
    // and going once around; ambiguous when another control shares it. -1 when none.
    int FindMnemonicControl(UINT key, BOOL* ambiguous) const;
    void RedrawWithParents();
    // WM_SETMESSAGESTRING with the text to the site, WM_POPMESSAGESTRING for an empty one.
    void ShowStatusText(const CString& text);

    int GetType() const { return m_barType; }
    void SetType(int type) { m_barType = type; }
    int GetPosition() const { return m_barPosition; }
    void SetPosition(int position) { m_barPosition = position; }
    // The bar's own text orientation: 0 follows the docked side, 1 vertical, 2 horizontal.
    int GetTextOrientation() const { return m_nTextOrientation; }
    void SetTextOrientation(int orientation) { m_nTextOrientation = orientation; }
    int GetBarID() const { return m_nBarID; }
    void SetBarID(int id) { m_nBarID = id; }
    const CString& GetTitle() const { return m_strTitle; }
    void SetTitle(const wchar_t* title) { m_strTitle = title; }
    void SetCustomizable(BOOL customizable) { m_bCustomizable = customizable; }
    void SetCommandWindow(CWnd* window) { m_pCommandWindow = window; }
    CWnd* GetCommandWindow() const { return m_pCommandWindow; }
    void SetOwnerWindow(CWnd* window) { m_pOwner = window; }
    CWnd* GetOwnerWindow() const { return m_pOwner; }
    void SetIconSize(CSize size) { m_szIcons = size; }
    void SetButtonSize(CSize size) { m_szButtons = size; }
    CSize GetOwnIconSize() const { return m_szIcons; }
    CSize GetOwnButtonSize() const { return m_szButtons; }
    // The large-icon size of the bar (icons below captions).
    CSize GetLargeIconSize() const;
    // The paint manager's icon size for the bar's fonts, small or large (16 or 32 without one).
    CSize GetDefaultIconSize(BOOL large) const;
    void SetShowTextBelowIcons(int show) { m_nShowTextBelowIcons = show; }
    BOOL IsTextBelowIcons() const;
    int GetDefaultButtonStyle() const { return m_buttonStyle; }
    void SetDefaultButtonStyle(int style) { m_buttonStyle = style; }
    int GetHotIndex() const { return m_nSelected; }
    CXTPControl* GetSelected() const;
    int GetPopupedIndex() const { return m_nPopuped; }
    int GetTrackingMode() const { return m_nTrackingMode; }
    BOOL IsTrackingMode() const { return m_nTrackingMode != 0; }
    int GetMouseMoveLockCount() const { return m_nLockMouseMove; }
    void LockMouseMove(BOOL lock) { m_nLockMouseMove += lock ? 1 : -1; }
    void ResetMouseMoveLock() { m_nLockMouseMove = 0; }
    BOOL IsSelectedByKeyboard() const { return m_nSelectedByKeyboard != 0; }
    void SetIgnoreMouseLock(BOOL ignore) { m_bIgnoreMouseLock = ignore; }
    void SetHotTrackDuringPopup(BOOL on) { m_bHotTrackDuringPopup = on; }
    void SetHideCaret(BOOL hide) { m_bHideCaret = hide; }
    // The window that had the focus before the bar or one of its text boxes took it. A text box
    // that gets the focus while the bar remembers none names the window it came from (null: the
    // site window); tracking keeps it until it ends.
    void RememberFocusWindow(HWND previous);
    HWND GetRememberedFocusWindow() const { return m_hwndFocus; }
    // Where a text box of the bar gives the focus back: the remembered window while it is still a
    // window other than the box, else the site window.
    HWND GetFocusReturnWindow(HWND box) const;
    // The flags a popup was run with (the command bars' TrackPopupMenu).
    void SetRunFlags(BOOL rightButtonSelects, BOOL noNotifications, BOOL keepOtherPopups)
    {
        m_bRightButtonSelects = rightButtonSelects;
        m_bNoNotifications = noNotifications;
        m_bKeepOtherPopups = keepOtherPopups;
    }
    BOOL GetRightButtonSelects() const { return m_bRightButtonSelects; }
    BOOL GetNoNotifications() const { return m_bNoNotifications; }
    BOOL GetKeepOtherPopups() const { return m_bKeepOtherPopups; }
    // Where a popup run with the return-command flag stores the chosen id (null: not so run).
    void SetReturnCommandTarget(int* target) { m_pReturnCmd = target; }
    int* GetReturnCommandTarget() const { return m_pReturnCmd; }
    int GetLastPressedIndex() const { return m_nLastPressedIndex; }
    void SetLastPressedIndex(int index) { m_nLastPressedIndex = index; }
    DWORD GetPendingWork() const { return m_dwPendingWork; }
    BOOL IsMultiColumn() const { return m_bMultiColumn; }
    void SetMultiColumn(BOOL multi) { m_bMultiColumn = multi; }
    CXTPToolTipContext* GetToolTipContext() const { return m_pToolTipContext; }
    CSize GetControlSpacing() const { return m_szControlSpacing; }
    void SetControlSpacing(CSize spacing) { m_szControlSpacing = spacing; }
    BOOL GetCustomizeDialogPresent() const { return m_bCustomizeDialogPresent; }
    void SetCustomizeDialogPresent(BOOL present) { m_bCustomizeDialogPresent = present; }
    CRect GetInsertionMarker() const { return m_rcMarker; }
    BOOL IsInsertionMarkerVertical() const { return m_bVerticalMarker; }
    // Inverts the marker's shape in the rectangle (drawing it twice removes it).
    void DrawInsertionMarker(CDC* dc, const CRect& marker, BOOL vertical) const;
    void SetAnimationEnabled(BOOL enable);
    BOOL GetAnimationEnabled() const;
    void SetAnimationHelperFlag(BOOL on);
    CXTPCommandBarAnimation* GetAnimation() const { return m_pAnimation.get(); }

    // The redraw lock: while it is held, Redraw only marks pending work 2.
    void LockRedraw() { ++m_nLockRedraw; }
    void UnlockRedraw();

    // ---- selection and tracking ----------------------------------------------------------------
    BOOL OpenControlPopup(int index, BOOL keyboard = FALSE);
    // The modal loop of a popup run: pumps the thread's messages while this bar tracks. A click
    // outside the tracked bars ends tracking; a WM_QUIT taken here is posted again for the loop
    // outside. FALSE when it ended on WM_QUIT.
    BOOL PumpTrackingMessages();
    void UpdateCommandUI();
    void UpdateDocTemplateVisibility();

    // ---- window ------------------------------------------------------------------------------------
    // The window class of bars ("XTPCommandBar", double clicks, arrow cursor); registered once.
    static constexpr const wchar_t* kClassName = L"XTPCommandBar";
    static BOOL RegisterWindowClass();
    // A child bar window of parent (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN).
    [[nodiscard]] BOOL CreateBarWindow(CWnd* parent, const CRect& rect, UINT id = 0);

    // ---- accessibility (child ids are control index + 1) ----------------------------------------
    CCmdTarget* GetCmdTarget() override { return this; }
    HRESULT get_accParent(IDispatch** parent) override;
    HRESULT get_accChildCount(long* count) override;
    HRESULT get_accChild(VARIANT childId, IDispatch** child) override;
    HRESULT get_accName(VARIANT childId, BSTR* name) override;
    HRESULT get_accRole(VARIANT childId, VARIANT* role) override;
    HRESULT get_accState(VARIANT childId, VARIANT* state) override;
    HRESULT accLocation(long* left, long* top, long* width, long* height, VARIANT childId) override;
    HRESULT accHitTest(long left, long top, VARIANT* child) override;

protected:
    // ---- message handlers ----
    int OnCreate(LPCREATESTRUCTW createStruct);
    void OnDestroy();
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseLeave();
    void OnNcMouseMove(UINT hitTest, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnPaint();
    LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    LRESULT OnHelpHitTest(WPARAM wParam, LPARAM lParam);
    LRESULT OnNcHitTest(CPoint point);
    void OnNcLButtonDown(UINT hitTest, CPoint point);
    void OnTimer(UINT_PTR id);
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    LRESULT OnInitialUpdate(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetObject(WPARAM wParam, LPARAM lParam);

    // The hot-tracking step of a mouse move at the client point (also relayed by the mouse
    // manager while the bar tracks).
    void HotTrackAt(CPoint point);
    // Takes the bar off the thread's keyboard-hook targets and out of its mouse manager.
    void LeaveThreadManagers();
    friend class CXTPMouseManager;
    friend class CXTPControl;
    friend class CXTPPopupBar;   // clears its parent bar's open popup and tracked-by-mouse mark

    DECLARE_MESSAGE_MAP()
    DECLARE_INTERFACE_MAP()
protected:

    // ---- fields, in order ------------------------------------------------------------------------
    BOOL m_bIgnoreMouseLock = FALSE;
    BOOL m_bHotTrackDuringPopup = TRUE;
    BOOL m_bHideCaret = TRUE;
    int m_nMRUWidth = 32767;
    int m_nSelected = -1;
    int m_nPopuped = -1;
    HWND m_hwndFocus = nullptr;            // whose caret was hidden; where the focus goes back
    int m_nBarID = 0;
    int m_nTrackingMode = 0;
    CWnd* m_pOwner = nullptr;              // not owned
    DWORD m_dwPendingWork = 0;             // 1 layout, 2 redraw
    DWORD m_dwFlags = 0;
    DWORD m_dwStyle = XTP_CBRS_GRIPPER;
    CString m_strTitle;
    int m_barType = xtpBarTypeNormal;
    CXTPControls* m_pControls = nullptr;   // reference held
    int m_barPosition = xtpBarNone;
    int m_nTextOrientation = 0;
    CXTPCommandBars* m_pCommandBars = nullptr; // not owned
    CWnd* m_pCommandWindow = nullptr;      // not owned
    CSize m_szIcons;
    CSize m_szButtons;
    int m_nShowTextBelowIcons = 2;
    BOOL m_bRightButtonSelects = FALSE;
    BOOL m_bNoNotifications = FALSE;
    BOOL m_bKeepOtherPopups = FALSE;
    int m_nLockMouseMove = 0;
    int m_nSelectedByKeyboard = 0;
    BOOL m_bCloseable = FALSE;
    BOOL m_bCustomizable = TRUE;
    CRect m_rcMarker;
    BOOL m_bVerticalMarker = FALSE;
    int* m_pReturnCmd = nullptr;           // not owned
    BOOL m_bCustomizeDialogPresent = TRUE;
    BOOL m_bTrackOnHover = FALSE;          // tracking began by the mouse
    int m_nLockRedraw = 0;
    CXTPPaintManager* m_pPaintManager = nullptr;   // reference held
    CXTPImageManager* m_pImageManager = nullptr;   // reference held
    BOOL m_bMultiColumn = FALSE;
    int m_buttonStyle = 0;
    CXTPToolTipContext* m_pToolTipContext = nullptr; // reference held
    // Painting through a back buffer and the fades of animated redraws.
    std::unique_ptr<CXTPCommandBarAnimation> m_pAnimation;
    CSize m_szControlSpacing;
    int m_nLastPressedIndex = -1;
};
