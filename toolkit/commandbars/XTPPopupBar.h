#pragma once
// CXTPPopupBar: the popup menu of the command bars. It opens under a menu-bar item, beside a
// submenu item or at a point (context menus), places itself on the work area of its monitor
// (flipping, shifting, shrinking or scrolling so it never leaves it), lays its controls out in
// columns, hides rarely used commands behind an expand button, animates its appearance, casts a
// shadow, and can be torn off into a floating toolbar or resized when it holds a gallery.
// CXTPPopupToolBar is the same window laid out in rows like a toolbar.
//
// The window exists only while the popup is open: closing (tracking off) destroys it and keeps
// the object with its controls, so that the same popup opens again later.
//
// Everything runs on the user-interface thread of the command bars; the scroll, tear-off and
// expand timers (5001 to 5004) and the tear-off and resize loops run on it.

#include "framework/Array.h"
#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPControlButton.h"

class CBitmap;

// Direction bits of a popup.
enum XTPPopupDirection : int {
    xtpPopupLeft = 0x1,        // opens to the left (of the anchor or the parent control)
    xtpPopupDown = 0x2,        // drops below the anchor; else it opens beside it
    xtpPopupUp = 0x4,          // opens upward from a point
};

// Timers of a popup bar.
constexpr UINT_PTR XTP_TID_SCROLLDOWN = 5001;
constexpr UINT_PTR XTP_TID_SCROLLUP = 5002;
constexpr UINT_PTR XTP_TID_TEAROFFSELECTED = 5003;
constexpr UINT_PTR XTP_TID_EXPANDEDPOPUP = 5004;

// The command id of the expand button at the bottom of a menu with hidden items.
constexpr int XTP_ID_POPUPBAR_EXPAND = 9150;

// Animation kinds (the options' Animation value and what ChooseAnimation answers).
enum XTPAnimationType : int {
    xtpAnimateWindowsDefault = 0,
    xtpAnimateRandom = 1,
    xtpAnimateUnfold = 2,
    xtpAnimateSlide = 3,
    xtpAnimateFade = 4,
    xtpAnimateNone = 5,
};

class CXTPPopupBar : public CXTPCommandBar {
    DECLARE_SERIAL(CXTPPopupBar)
public:
    // The expand button at the bottom of a menu whose rarely used controls are hidden (command id
    // 9150): drawn as the paint manager's special control of kind 1; executing it expands the
    // popup that holds it. Made by the popup's layout as a temporary control, so it is never saved
    // and no stored class name makes one.
    class CControlExpandButton : public CXTPControlButton {
    public:
        CControlExpandButton();
        void Draw(CDC* dc) override;
        void Execute() override;
    };

    // One scroll area of a scrolling popup: where it is and its timer.
    struct SCROLLINFO {
        CRect rc;
        UINT_PTR nTimer = 0;       // non-zero while the timer runs
        CWnd* pParent = nullptr;   // not owned: the popup
        UINT_PTR nId = 0;          // XTP_TID_SCROLLDOWN or XTP_TID_SCROLLUP

        void Start();
        void Stop();
        BOOL IsActive() const { return nTimer != 0; }
    };

    CXTPPopupBar();
    ~CXTPPopupBar() override;

    // ---- own virtual slots, in order --------------------------------------------------------------
    // Registers "XTPPopupBar" and creates the window when there is none. FALSE when that fails.
    virtual BOOL CreatePopupWindow();
    // The screen rectangle for a popup of the size at the anchor, kept on the work area; may
    // change the direction, the scrolling state and the layout (see the .cpp).
    virtual CRect CalcPopupRect(CPoint anchor, CSize size);
    // Direction, exclusion rectangle and anchor from the parent control and its bar.
    virtual void UpdatePopupDirection();
    // Lets the parent control (a popup control) adjust the rectangle the popup keeps clear.
    virtual void AdjustExcludeRect(CRect& rect, BOOL beside);
    // Shows the freshly placed window, animated when it should be.
    virtual void AnimatePopup();

    // ---- overrides -----------------------------------------------------------------------------------
    BOOL DestroyWindow() override;
    // WM_NCHITTEST: HTTRANSPARENT where the parent control asks to stay clickable under the bar.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void RequestRedraw() override { Redraw(); }
    BOOL SetTrackingState(int mode, BOOL selectFirst = TRUE, BOOL keyboard = FALSE) override;
    BOOL SelectControl(int index, BOOL keyboard = FALSE) override;
    // Opens the popup for the parent control; with selectFirst the first selectable control is
    // selected as by the keyboard. FALSE when the window cannot be made or the parent control's
    // bar has no window.
    BOOL Popup(CXTPControl* parentControl, BOOL selectFirst = FALSE) override;
    BOOL IsVisible() const override;
    void RecalcLayout() override;
    CXTPCommandBar* GetParentBar() const override;
    // The accessible parent of an open popup is the control that opened it, so that a screen
    // reader climbs from a menu to its item; a context menu answers as other bars do.
    HRESULT get_accParent(IDispatch** parent) override;
    BOOL IsPopupBar() const override { return TRUE; }
    void ExchangeProperties(CXTPPropExchange* px) override;
    void DrawBar(CDC* dc, CRect clip) override;
    CRect GetBorders() override;
    BOOL AllowsWidePopupItems() const override { return m_nResizeMode != 0; }
    BOOL HandleTrackingKey(UINT key, LPARAM keyData) override;
    CSize ComputeLayout(int length, DWORD layoutFlags) override;
    void OnControlsChanged() override;
    void CopyFrom(CXTPCommandBar* other, BOOL recursive = FALSE) override;
    CXTPCommandBar* CloneBar(BOOL recursive = FALSE) override;
    void CollectShortcutTexts() override;
    void EnsureVisible(CXTPControl* control) override;

    // ---- opening -------------------------------------------------------------------------------------
    // Opens at the screen point without a parent control (context menus); exclude (may be null)
    // is the rectangle the popup keeps clear.
    BOOL TrackAt(int x, int y, LPCRECT exclude = nullptr);
    // Shows the rarely used controls; TRUE when it expanded (not already expanded, had some).
    BOOL Expand();
    BOOL IsExpanded() const { return m_bExpanded; }
    BOOL HasHiddenItems() const { return m_bHiddenItems; }
    // The animation to open with: xtpAnimateUnfold, xtpAnimateSlide, xtpAnimateFade or
    // xtpAnimateNone (never the system default or random: those are resolved here).
    int ChooseAnimation() const;

    // ---- properties ----------------------------------------------------------------------------------
    BOOL GetShowShadow() const { return m_bShowShadow; }
    void SetShowShadow(BOOL show) { m_bShowShadow = show; }
    CXTPControl* GetParentControl() const { return m_pControlPopup; }
    // For popups that open themselves (a combo box's drop-down list).
    void SetParentControl(CXTPControl* control) { m_pControlPopup = control; }
    int GetDirection() const { return m_popupFlags; }
    // A context menu's alignment at its point (XTPPopupDirection bits), set before TrackAt.
    void SetDirection(int direction) { m_popupFlags = direction; }
    CPoint GetAnchor() const { return m_ptPopup; }
    CRect GetExcludeRect() const { return m_rcExclude; }
    void SetContextMenu(BOOL contextMenu) { m_bContextMenu = contextMenu; }
    BOOL IsContextMenu() const { return m_bContextMenu; }
    // A toolbar's add-or-remove-buttons menu: its items show their check in a column of its own
    // beside the icon (the paint managers make the icon column two cells wide).
    void SetAddRemoveButtonsPopup(BOOL addRemove) { m_bAddRemoveButtons = addRemove; }
    BOOL IsAddRemoveButtonsPopup() const { return m_bAddRemoveButtons; }
    // 0: no limit; else the popup is never taller and taller content scrolls.
    void SetMaxHeight(int height) { m_nMaxHeight = height; }
    int GetMaxHeight() const { return m_nMaxHeight; }
    void SetTearOffPopup(const wchar_t* caption, UINT id, int width = 400);
    BOOL IsTearOffPopup() const { return m_bTearOffPopup; }
    const CString& GetTearOffCaption() const { return m_strTearOffCaption; }
    UINT GetTearOffId() const { return m_nTearOffID; }
    int GetTearOffWidth() const { return m_nTearOffWidth; }
    CRect GetTearOffGripperRect() const { return m_rcTearOffGripper; }
    BOOL IsTearOffSelected() const { return m_bTearOffSelected; }
    // The torn-off toolbar while the tear-off loop shows one (a toolbar is a bar).
    CXTPCommandBar* GetTearOffBar() const { return m_pTearOffBar; }
    CRect GetResizeGripperRect() const { return m_rcResizeGripper; }
    int GetResizeMode() const { return m_nResizeMode; }
    void SetBorders(CRect borders) { m_rcBorders = borders; }
    // The gripper bit is what gives a popup its icon column in the flat themes: off, the items
    // start at the left border (an application menu lays out its own columns).
    void SetDoubleGripper(BOOL on);
    // The popup's own column setting: taller content flows into more columns, never scrolls.
    void SetNoScroll(BOOL on) { m_bNoScroll = on; }

    // ---- scrolling -----------------------------------------------------------------------------------
    BOOL IsScrolling() const { return m_bScrolling; }
    int GetFirstShown() const { return m_nFirstShown; }
    int GetLastShown() const { return m_nLastShown; }
    const SCROLLINFO& GetScrollDown() const { return m_scrollDown; }
    const SCROLLINFO& GetScrollUp() const { return m_scrollUp; }
    // Moves the slice one control down (TRUE) or up; FALSE at the end.
    BOOL ScrollStep(BOOL down);

    // The command id (or, with asIndex, the index) of the first visible checked control, else -1.
    int GetSelectedCommand(BOOL asIndex = FALSE) const;

    // Places the window for the size: CalcPopupRect, then top-most without activation; shown
    // unless an opening animation is pending (AnimatePopup shows it then).
    void PlaceWindow(CSize size);

protected:
    // ---- message handlers ----
    void OnDestroy();
    BOOL OnNcCreate(LPCREATESTRUCTW createStruct);
    LRESULT OnNcActivateMessage(WPARAM wParam, LPARAM lParam);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    void OnTimer(UINT_PTR id);
    LRESULT OnFloatStatus(WPARAM wParam, LPARAM lParam);

    // Layout steps.
    void HideRarelyUsedControls();
    // The slice of controls for the height: from the first shown index forwards, or with fromLast
    // from one before the last shown index backwards; controls outside get hide flag 8.
    void LayoutScrolled(int height, BOOL fromLast);
    void RelayoutInPlace();
    void UpdateShadows();
    void DrawScrollArea(CDC* dc, const SCROLLINFO& area, BOOL up);
    CXTPControl* FindGallery() const;
    CXTPControl* FindExpandButton() const;
    // The opening animation: only a context menu, or the first popup after its parent bar began
    // tracking by the mouse, animates. Clears the parent's mark.
    int DecideOpeningAnimation();
    // The controls a scrolled layout moves: visible apart from scrolling, without the expand button.
    void CollectScrolledControls(CPtrArray& controls) const;
    // The screen under rect, copied into a fresh bitmap selected into memory.
    BOOL CopyScreen(const CRect& rect, CDC& memory, CBitmap& bitmap) const;
    void ParentUpdateShadow();

    // The modal loops.
    void TrackTearOff();
    void ShowTearOffToolBar(BOOL inside, CPoint point);
    void MoveTearOffBar(CPoint point);
    void TrackResize();
    // For a popup whose placement departs from UpdatePopupDirection's general rule: the direction
    // bits, the screen rectangle kept clear and the anchor, set together.
    void SetPlacement(int direction, const CRect& exclude, CPoint anchor)
    {
        m_popupFlags = direction;
        m_rcExclude = exclude;
        m_ptPopup = anchor;
    }

    DECLARE_MESSAGE_MAP()

    // ---- fields, in order ----------------------------------------------------------------------------
    CXTPControl* m_pControlPopup = nullptr;    // not owned: the control whose popup this is
    CPoint m_ptPopup;                          // the anchor (screen)
    CRect m_rcExclude;                         // screen rectangle kept clear
    int m_popupFlags = 0;                      // XTPPopupDirection bits
    BOOL m_bDynamicLayout = FALSE;             // the layout guard
    BOOL m_bHiddenItems = FALSE;
    BOOL m_bExpanded = FALSE;
    BOOL m_bExpanding = FALSE;
    BOOL m_bTearOffPopup = FALSE;
    CRect m_rcTearOffGripper;
    CRect m_rcResizeGripper;
    int m_nResizeMode = 0;                     // bit 1 width, bit 2 height
    BOOL m_bTearOffSelected = FALSE;
    UINT_PTR m_nTearOffTimer = 0;
    BOOL m_bTearOffTracking = FALSE;
    CSize m_szTearOffBar;
    CXTPCommandBar* m_pTearOffBar = nullptr;   // not owned: the command bars hold it
    CString m_strTearOffCaption;
    UINT m_nTearOffID = 0;
    int m_nTearOffWidth = 0;
    BOOL m_bShowShadow = TRUE;
    CRect m_rcBorders{2, 4, 2, 4};
    BOOL m_bDoubleGripper = FALSE;    // kept for the saved state only
    BOOL m_bContextMenu = FALSE;
    BOOL m_bAddRemoveButtons = FALSE;
    int m_nMaxHeight = 0;
    BOOL m_bScrolling = FALSE;
    int m_nFirstShown = 0;
    int m_nLastShown = 0;
    SCROLLINFO m_scrollDown;
    SCROLLINFO m_scrollUp;
    BOOL m_bNoScroll = FALSE;                  // the popup's own column setting
    // Layout state kept between ComputeLayout and the scrolled layout.
    CRect m_rcLayoutBorders;                   // borders with the gripper, expand and resize strips
    int m_nExpandHeight = 0;                   // of the expand button while it shows
    int m_nResizeHeight = 0;                   // of the resize gripper strip
    int m_nPendingAnimation = xtpAnimateNone;  // chosen while opening, run by AnimatePopup
    int m_nLayoutWidth = 0;                    // the width the scrolled layout spans
    BOOL m_bResizeTracking = FALSE;            // the gallery resize loop runs
    BOOL m_bLoopCancelled = FALSE;             // Esc ended the running loop
    BOOL m_bInDestroy = FALSE;                 // WM_DESTROY runs: the window is going anyway
};

// The popup laid out in rows like a toolbar (a toolbar's expand popup).
class CXTPPopupToolBar : public CXTPPopupBar {
    DECLARE_SERIAL(CXTPPopupToolBar)
public:
    CXTPPopupToolBar();
    CSize ComputeLayout(int length, DWORD layoutFlags) override;
};
