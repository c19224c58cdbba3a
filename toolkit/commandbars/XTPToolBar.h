#pragma once
// CXTPToolBar: the dockable toolbar. It lives as a child window of one of the four dock bars of its
// frame or as an owned floating window with a caption strip, lays its controls out in rows, hides
// what does not fit behind an expand button, and is dragged, docked, floated and resized by its
// dock context (XTPDockContext.h). It fills itself from a toolbar resource and can be reset to it.
//
// Position 0 to 3 means docked in that dock bar, 4 floating. A tear-off toolbar lives only while
// it is visible: hiding it removes it from the command bars (after the handler that hid it has
// returned).

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPControlButton.h"
#include "toolkit/commandbars/XTPControlPopup.h"

class CXTPDockBar;
class CXTPDockContext;
class CXTPPopupBar;
class CXTPToolBarInfo;

// The ids of the toolbar's own special controls.
enum : int {
    XTP_ID_TOOLBAR_EXPAND = 9148,
    XTP_ID_TOOLBAR_HIDE = 9149,
    XTP_ID_TOOLBAR_ADDREMOVE = 9122,
    XTP_ID_TOOLBAR_RESET = 9123,
};
// "Are you sure you want to reset the changes made to the '%s' toolbar?"
constexpr UINT XTP_IDS_CONFIRM_RESETTOOLBAR = 9173;
// "Due to a software update the toolbar '%s' has changed. ..." (loading a saved state)
constexpr UINT XTP_IDS_TOOLBAR_UPDATED = 9177;

// Bar flags of toolbars (CXTPCommandBar::GetFlags).
enum : DWORD {
    xtpBarFlagAlignTop = 0x1,
    xtpBarFlagAlignBottom = 0x2,
    xtpBarFlagAlignLeft = 0x4,
    xtpBarFlagAlignRight = 0x8,
    xtpBarFlagFloating = 0x10,
    xtpBarFlagHideWrap = 0x20,
    xtpBarFlagStretched = 0x40,
    xtpBarFlagAlignAny = 0xF,
    xtpBarFlagDockAny = 0x1F,
    xtpBarFlagStretchedGap = 0x100000,
};

// The framework's style bit that keeps a floating window's activation in step with its frame.
constexpr DWORD XTP_MFS_SYNCACTIVE = 0x100;

// Pixels the expand button takes at the end of a docked bar.
constexpr int XTP_EXPAND_BUTTON_RESERVE = 11;

// A private message a hidden tear-off bar posts to itself: it is removed once the code that hid it
// (often its own close button's press loop) has returned. wParam is the bar's removal ticket.
constexpr UINT XTPWM_REMOVETEAROFF = WM_APP + 0x3C51;

class CXTPToolBar : public CXTPCommandBar {
    DECLARE_DYNCREATE(CXTPToolBar)
public:
    // The expand button at the end of the bar (a popup-kind control); marked while some control
    // of the bar is hidden for want of room.
    class CControlButtonExpand : public CXTPControlPopup {
    public:
        CControlButtonExpand();
        void Draw(CDC* dc) override;
        // Opening builds the popup afresh: the controls hidden for want of room.
        BOOL SetPopupOpen(BOOL open) override;
        // Until its first opening the button has no popup, which would make it a plain button:
        // a click or its keyboard tip opens it all the same.
        void OnClick(BOOL keyboard, CPoint point) override;
        void ActivateByKeyboardTip() override;
        // Whether any control of the bar is hidden because it did not fit.
        BOOL HasHiddenControls() const;
    };

    // The close button in a floating bar's caption: hides the bar.
    class CControlButtonHide : public CXTPControlButton {
    public:
        CControlButtonHide();
        void Draw(CDC* dc) override;
        void Execute() override;
    };

    // An item of the add-or-remove-buttons submenu: a check item that shows or hides one control
    // of the toolbar, or (id 9123) the item that resets the toolbar.
    class CControlButtonCustomize : public CXTPControlButton {
    public:
        // control null: the reset item. Holds a reference on the control and the toolbar.
        CControlButtonCustomize(CXTPToolBar* toolBar, CXTPControl* control);
        ~CControlButtonCustomize() override;
        void Execute() override;
        CXTPControl* GetTargetControl() const { return m_pTarget; }

    private:
        CXTPToolBar* m_pToolBar;
        CXTPControl* m_pTarget;
    };

    CXTPToolBar();
    ~CXTPToolBar() override;

    static constexpr const wchar_t* kToolBarClassName = L"XTPToolBar";
    static BOOL RegisterToolBarClass();

    // ---- virtual slots added to the bar's ----
    // The size of the bar docked for the length (the framework's layout flags plus hide-wrap 0x80
    // and the floating shape 0x100).
    virtual CSize CalcDockedSize(int length, DWORD layoutFlags);
    // Back to the program's controls; with ask, the user confirms first. Only built-in,
    // customizable bars with an id.
    virtual void Reset(BOOL ask);
    // Makes (or converts) the window: a child of parent when docked, a popup owned by it when
    // floating. FALSE only when the window cannot be made.
    virtual BOOL CreateBarWindow(CWnd* parent, BOOL floating);
    // After the command bars merged a loaded bar list into this bar (or added it from the list).
    virtual void OnLoaded() {}
    virtual BOOL NeedsSaving();
    // Takes over a toolbar read from the saved state (XTPCommandBarsState.cpp).
    virtual void MergeLoadedState(CXTPToolBar* loaded, BOOL silent);
    virtual void OnLayoutChanged(int /*reason*/) {}
    // The end of a reset that rebuilt the controls: the site hears of it (0x2864), then the
    // command-UI update and the layout run. A bar with more to do after a load (the ribbon) does
    // that here as well.
    virtual void OnControlsReset();
    // Tells the site of a reset (0x2864). FALSE when the bar's window went in the site's answer:
    // the bar is then out of its site, and the caller, holding it, leaves it alone.
    BOOL TellSiteOfReset();

    // ---- base slots ----
    BOOL LoadToolBarResource(UINT id, BOOL loadIcons = TRUE) override;
    void SetVisible(BOOL visible) override;
    BOOL IsVisible() const override { return m_bVisible; }
    BOOL CanDockAt(int position) override;
    void RecalcLayout() override;
    CRect GetBorders() override;
    BOOL HandleTrackingKey(UINT key, LPARAM keyData) override;
    CSize ComputeLayout(int length, DWORD layoutFlags) override;
    void CopyFrom(CXTPCommandBar* other, BOOL recursive = FALSE) override;
    // A new toolbar with this bar copied into it, whatever class derived from the toolbar this
    // bar is of (a derived bar that must stay of its class clones itself).
    CXTPCommandBar* CloneBar(BOOL recursive = FALSE) override;
    void ExchangeProperties(CXTPPropExchange* px) override;

    // ---- saved placement (XTPCommandBarsState.cpp) ----
    // Applies a placement record: widths, a dialog bar's client sizes, the dock context's memory,
    // the window's place and visibility, without activating it or changing its z-order.
    void ApplyPlacement(const CXTPToolBarInfo& info);

    // ---- state ----
    CXTPDockBar* GetDockBar() const { return m_pDockBar; }
    void SetDockBar(CXTPDockBar* dockBar) { m_pDockBar = dockBar; }
    CXTPDockContext* GetDockContext() const { return m_pDockContext; }
    BOOL IsBuiltIn() const { return m_bBuiltIn; }
    void SetBuiltIn(BOOL builtIn) { m_bBuiltIn = builtIn; }
    BOOL IsTearOff() const { return m_bTearOff; }
    void SetTearOff(BOOL tearOff) { m_bTearOff = tearOff; }
    // The posted removal of a hidden tear-off bar has arrived (and found the bar hidden or shown
    // again): the next hide posts one again. One removal at most is on its way for a bar.
    void OnRemovalArrived() { m_bRemovalPosted = FALSE; }
    // The ticket of the removal on its way (0 for none): the posted message names the bar by it,
    // never by its address, which a bar made after this one's end may have again.
    UINT_PTR GetRemovalTicket() const { return m_bRemovalPosted ? m_nRemovalTicket : 0; }
    BOOL IsCloseable() const { return m_bCloseable; }
    void SetCloseable(BOOL closeable) { m_bCloseable = closeable; }
    void ShowExpandButton(BOOL show) { m_bShowExpandButton = show; }
    BOOL IsExpandButtonShown() const { return m_bShowExpandButton; }
    BOOL IsContextMenuPresent() const { return m_bContextMenuPresent; }
    void SetContextMenuPresent(BOOL present) { m_bContextMenuPresent = present; }
    BOOL IsFloating() const { return m_barPosition == xtpBarFloating; }
    BOOL IsDocked() const { return m_barPosition >= xtpBarTop && m_barPosition <= xtpBarRight; }
    // The expand button, made on first use (null while the bar may not have one).
    CXTPControl* GetExpandButton();
    CXTPControl* FindExpandButton() const;
    CXTPControl* FindHideButton() const;

    // Fills the add-or-remove-buttons submenu: the original buttons the user deleted come back
    // hidden by the user, every button gets a check item (enabled when it is an original one), and
    // a built-in bar gets the reset item last.
    void FillAddRemoveButtons(CXTPCommandBar* popup);

    // Print preview hides the bar and brings it back afterwards.
    void OnSetPreviewMode(BOOL preview);
    // The sizing edge of a floating bar under the screen point (HTLEFT ... HTBOTTOM), else 0.
    int HitTestSizingEdge(CPoint screenPoint) const;
    // The gripper area of a docked bar, in client coordinates (empty without a gripper).
    CRect GetGripperRect();

protected:
    // Puts a special control out of play (hide flag 1) or back.
    static void SetOutOfPlay(CXTPControl* control, BOOL out);
    // Whether some control of the bar ended up hidden for want of room.
    BOOL AnyControlWrapHidden() const;
    // Lays the controls out with the borders and the expand-button handling of a docked bar.
    CSize LayoutDocked(CDC* dc, int length, DWORD layoutFlags, CRect borders);

    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnRButtonDown(UINT flags, CPoint point);
    BOOL OnNcCreate(LPCREATESTRUCTW createStruct);
    LRESULT OnNcActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnFloatStatus(WPARAM wParam, LPARAM lParam);
    int OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message);
    void OnLButtonDown(UINT flags, CPoint point);
    LRESULT OnNcHitTest(CPoint point);
    void OnNcLButtonDown(UINT hitTest, CPoint point);
    void OnSetFocus(CWnd* oldWnd);
    LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    void OnLButtonDblClk(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()
protected:
    // ---- fields, in order ----
    CXTPDockBar* m_pDockBar = nullptr;          // not owned: the dock bar holding the bar, null when floating
    CXTPDockContext* m_pDockContext = nullptr;  // owned
    BOOL m_bBuiltIn = TRUE;
    BOOL m_bTearOff = FALSE;
    BOOL m_bVisibleBeforePreview = FALSE;
    BOOL m_bPreviewMode = FALSE;
    BOOL m_bShowExpandButton = TRUE;
    BOOL m_bContextMenuPresent = TRUE;
    BOOL m_bInRecalcLayout = FALSE;
    BOOL m_bVisible = TRUE;
    BOOL m_bRemovalPosted = FALSE;              // a hidden tear-off bar waits for its removal
    UINT_PTR m_nRemovalTicket = 0;              // names the posted removal (unique in the process)
};
