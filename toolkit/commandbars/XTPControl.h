#pragma once
// CXTPControl: one item that a command bar shows (a button, a popup, an edit box...). It carries
// the command id, the texts, the icon ids, the state (enabled, checked, selected, pressed), the
// hide flags and the layout rectangles, and may share all of that with the other controls of its
// command id through a CXTPControlAction. Executing a control sends XTPWM_CONTROLNOTIFY with
// XTP_CN_EXECUTE to the bar's command-routing window, and WM_COMMAND when nobody answered it.
//
// Controls are reference counted command targets: the collection that holds a control holds one
// reference, and code that may outlive the collection's hold (executing, pressing) takes its own.
// Everything runs on the bar's user-interface thread.

#include "framework/CmdTarget.h"
#include "framework/Map.h"
#include "framework/Rect.h"
#include "framework/String.h"
#include "toolkit/foundation/XTPAccessible.h"

#include <windows.h>

class CDC;
class CWnd;
class CXTPCommandBar;
class CXTPCommandBars;
class CXTPControlAction;
class CXTPControls;
class CXTPImageManager;
class CXTPImageManagerIcon;
class CXTPPaintManager;
class CXTPPropExchange;
class CXTPRibbonGroup;
struct NMXTPCONTROL;
struct tagTOOLINFOW;

// Reasons to hide a control (HideFlags).
enum XTPControlHideFlags : DWORD {
    xtpHideGeneric = 0x1,          // SetVisible(FALSE)
    xtpHideWrap = 0x2,             // no room in the bar
    xtpHideDockingPosition = 0x4,  // edit and combo boxes in a vertically docked bar
    xtpHideScroll = 0x8,           // a popup's or the ribbon's own layout
    xtpHideCustomize = 0x10,       // the user removed it
    xtpHideExpand = 0x20,          // rarely used, in a popup that is not expanded
    xtpHideDocTemplate = 0x40,     // not for the active document template
    xtpHideRibbonTab = 0x80,
};

// Control flags (Flags).
enum XTPControlFlags : DWORD {
    xtpFlagRightAlign = 0x1,
    xtpFlagSkipFocus = 0x2,        // keyboard navigation and keyboard tips pass it by
    xtpFlagManualUpdate = 0x8,     // the command-UI update leaves its state alone
    xtpFlagNoMovable = 0x10,       // cannot be customized
    xtpFlagControlStretched = 0x20,
    xtpFlagShowPopupBarTip = 0x40,
    xtpFlagWrapRow = 0x80,         // begins a new row or column
};

// Control types (Type), the factory's numbers.
enum XTPControlType : int {
    xtpControlError = 0,
    xtpControlButton = 1,
    xtpControlPopup = 2,
    xtpControlButtonPopup = 3,
    xtpControlSplitButtonPopup = 4,
    xtpControlComboBox = 5,
    xtpControlEdit = 6,
    xtpControlCustom = 7,
    xtpControlLabel = 8,
    xtpControlCheckBox = 9,
    xtpControlGallery = 10,
    xtpControlRadioButton = 11,
};

// Button styles (Style, CustomStyle).
enum XTPButtonStyle : int {
    xtpButtonAutomatic = 0,
    xtpButtonCaption = 1,
    xtpButtonIcon = 2,
    xtpButtonIconAndCaption = 3,
    xtpButtonIconAndCaptionBelow = 4,
};

// Selection states.
enum : int {
    xtpNotSelected = 0,
    xtpSelectedByMouse = 1,
    xtpSelectedByKeyboardForward = 2,
    xtpSelectedByKeyboardBackward = 3,
};

// The properties an action tells its controls about (OnActionChanged).
enum : int {
    xtpActionEnabled = 0,
    xtpActionChecked = 1,
    xtpActionVisible = 2,
    xtpActionCaption = 3,
    xtpActionEditHint = 4,
    xtpActionTooltip = 5,
    xtpActionDescription = 6,
    xtpActionIcon = 7,
    xtpActionShortcut = 8,
};

// The command-target query (id, code) that redraws a control: the command bars send it to the
// controls they frame in customize mode.
constexpr UINT XTP_CONTROL_REDRAW_QUERY_ID = 1;
constexpr int XTP_CONTROL_REDRAW_QUERY_CODE = -2;

// The cursor resource of a control's resizing edges in customize mode.
constexpr UINT XTP_IDC_COMMANDBARS_RESIZE = 9972;
// The timer of a pressed auto-repeat button (on its bar's window).
constexpr UINT_PTR XTP_TID_PRESS_REPEAT = 4269;

// The largest width or height a control's saved state may give it (pixels): beyond a large
// screen, the number is damage. Stored sides are cut back to 0..this as they load.
constexpr int XTP_MAX_STORED_CONTROL_SIDE = 4096;
inline int XTPBoundedStoredControlSide(long side)
{
    return side < 0 ? 0 : side > XTP_MAX_STORED_CONTROL_SIDE ? XTP_MAX_STORED_CONTROL_SIDE : static_cast<int>(side);
}
// A stored size (a bar's or control's "IconSize", a bar's "ButtonSize"), each side cut back as a
// control's side is. 0 keeps meaning "the default".
inline CSize XTPBoundedStoredSize(const SIZE& size)
{
    return CSize(XTPBoundedStoredControlSide(size.cx), XTPBoundedStoredControlSide(size.cy));
}
// The widest border or margin a saved state may give a side (pixels): a popup's "Borders", a
// custom control's "Borders", a gallery's "GalleryMargin". Stored sides are cut back to 0..this.
constexpr int XTP_MAX_STORED_BORDER = 256;
inline CRect XTPBoundedStoredBorders(const RECT& borders)
{
    const auto side = [](LONG value) {
        return value < 0 ? 0 : value > XTP_MAX_STORED_BORDER ? XTP_MAX_STORED_BORDER : static_cast<int>(value);
    };
    return CRect(side(borders.left), side(borders.top), side(borders.right), side(borders.bottom));
}

class CXTPControl : public CCmdTarget, public CXTPAccessible {
    DECLARE_SERIAL(CXTPControl)
public:
    // Menu resource id -> TRUE.
    class CDocTemplateMap : public CMap<UINT, UINT, BOOL, BOOL> {
    public:
        CDocTemplateMap() : CMap<UINT, UINT, BOOL, BOOL>(10) {}
        void Copy(const CDocTemplateMap& other);
        // The framework's form: the count, then each id with its value. A count beyond the bytes
        // left raises the archive exception for a bad index.
        void Serialize(CArchive& ar) override;
    };

    CXTPControl();
    ~CXTPControl() override;

    // ---- virtual slots, in order ---------------------------------------------------------------
    virtual CString GetCaption() const;
    virtual CString GetDescription() const;
    virtual CString GetTooltip() const;
    virtual void SetBeginGroup(BOOL beginGroup);
    virtual void SetEnabled(int enabled);
    virtual void OnEnabledChanged() {}
    virtual void SetChecked(int checked);
    virtual int GetSelectionState() const { return m_nSelected; }
    virtual void SetFocused(BOOL) {}
    virtual BOOL IsFocused() const { return FALSE; }
    virtual int GetPressed() const { return m_nPressed; }
    virtual void SetRect(int left, int top, int right, int bottom);
    virtual BOOL IsVisible(DWORD mask = 0) const;
    virtual BOOL IsCaptionVisible() const;
    virtual BOOL IsEqual(CXTPControl* other) const;
    virtual CXTPCommandBar* GetSubBar() const { return nullptr; }
    // A control that draws no face of its own, so the bar shows through (a gallery can be).
    virtual BOOL IsTransparent() const { return FALSE; }
    virtual void SetHideFlags(DWORD flags) { m_dwHideFlags = flags; }
    virtual void Execute();
    virtual CSize Measure(CDC* dc);
    virtual void Draw(CDC* dc);
    virtual void OnBeforeLayout(DWORD /*layoutFlags*/) {}
    virtual CXTPImageManagerIcon* GetIcon(int width = 0) const;
    virtual void ExchangeProperties(CXTPPropExchange* px);
    virtual void ActivateByKeyboardTip() { Execute(); }
    virtual BOOL IsPopupOpen() const { return FALSE; }
    virtual void SetAction(CXTPControlAction* action);
    virtual void OnThemeChanged() {}
    virtual void SetWidth(int width);
    virtual void SetHeight(int height);
    virtual CSize GetButtonSize() const;
    virtual CSize GetIconSize() const;
    virtual void CopyFrom(CXTPControl* other, BOOL recursive = FALSE);
    virtual void OnClick(BOOL /*keyboard*/ = FALSE, CPoint /*point*/ = CPoint(0, 0)) {}
    virtual BOOL CanBeCustomized() const;
    virtual BOOL HasEditWindow() const { return FALSE; }
    virtual int OnHookKeyDown(UINT /*key*/, LPARAM /*keyData*/) { return 0; }
    // The wheel while the control has the focus; non-zero when it scrolled.
    virtual int OnMouseWheel(WPARAM /*wheelData*/) { return 0; }
    virtual void SetParentBar(CXTPCommandBar* bar) { m_pParent = bar; }
    virtual BOOL SetPopupOpen(BOOL /*open*/) { return FALSE; }
    virtual void OnLButtonUp(CPoint /*point*/) {}
    virtual void OnLButtonDown(CPoint point);
    virtual BOOL OnRButtonDown(CPoint /*point*/) { return FALSE; }
    virtual BOOL OnRButtonUp(CPoint /*point*/) { return FALSE; }
    virtual BOOL OnLButtonDblClk(CPoint point);
    virtual void OnMouseMove(CPoint /*point*/) {}
    virtual void OnHoverOpen();
    virtual BOOL SetSelectionState(int state);
    virtual void CustomizeStartDrag(CPoint point);
    virtual BOOL CustomizeResize(CPoint point);
    virtual void OnCustomizeDragOverControl(CXTPControl* dragged, CPoint point);
    virtual BOOL CanDropOnBar(CXTPCommandBar* /*bar*/, CPoint /*point*/, int& /*effect*/) { return TRUE; }
    virtual BOOL IsCustomizeResizable() const { return FALSE; }
    virtual int GetCustomizeMinWidth() const { return 0; }
    // The smallest height a resized popup leaves a gallery (0: no limit).
    virtual int GetResizeMinHeight() const { return 0; }
    virtual void OnIdleUpdate() {}
    virtual void OnRemoved();
    virtual INT_PTR OnToolHitTest(CPoint /*point*/, tagTOOLINFOW* /*toolInfo*/) const { return -1; }
    virtual void RestoreCommandBarReferences(void* /*barList*/) {}
    virtual void CollectBarsForSaving(void* barList);
    virtual void OnActionChanged(int property);
    virtual void OnActionChanging(int /*property*/) {}
    virtual void OnCaptionChanged() {}
    virtual CXTPControl* Clone(BOOL recursive = FALSE);

    // The command-target query with id 1 and code -2 redraws the control and answers TRUE.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // ---- texts and ids ---------------------------------------------------------------------------
    // A tab in the text splits it: the part after it becomes the automatic shortcut text.
    void SetCaption(const wchar_t* caption);
    void SetCaptionFromResource(UINT stringId);
    const CString& GetOwnCaption() const { return m_strCaption; }
    const CString& GetOwnKeyboardTip() const { return m_strKeyboardTip; }
    // The user's caption (a rename in customize mode), shown in place of the others.
    void SetCustomCaption(const wchar_t* caption);
    const CString& GetCustomCaption() const { return m_strCustomCaption; }
    void SetShortcutText(const wchar_t* text) { m_strShortcutText = text; }
    const CString& GetShortcutText() const { return m_strShortcutText; }
    void SetShortcutTextAuto(const wchar_t* text) { m_strShortcutTextAuto = text; }
    const CString& GetShortcutTextAuto() const { return m_strShortcutTextAuto; }
    void SetTooltip(const wchar_t* text) { m_strTooltipText = text; }
    const CString& GetOwnTooltip() const { return m_strTooltipText; }
    void SetDescription(const wchar_t* text) { m_strDescriptionText = text; }
    const CString& GetOwnDescription() const { return m_strDescriptionText; }
    void SetParameter(const wchar_t* text) { m_strParameter = text ? text : L""; }
    const CString& GetParameter() const { return m_strParameter; }
    void SetKeyboardTip(const wchar_t* text) { m_strKeyboardTip = text; }
    CString GetKeyboardTipText() const;
    void SetCategory(const wchar_t* text) { m_strCategory = text; }
    const CString& GetCategory() const { return m_strCategory; }
    // Loads the id's string resource as the prompt when the id changes.
    void SetID(int id);
    int GetID() const { return m_nId; }
    CString GetShortcutLabel() const;
    // The shortcut label, else the keys the command bars' shortcut manager knows for the id (the
    // frame's accelerators among them): a toolbar button collects no automatic text of its own.
    CString GetShortcutLabelOrKeys() const;
    int GetIconIdUsed() const;
    // Whether an edit or combo label shows the control's icon: in a popup bar whenever the
    // control has one; on other bars only in the icon styles (2 and 3).
    BOOL IsIconShown() const;
    void SetIconId(int id) { m_nIconId = id; }
    int GetIconId() const { return m_nIconId; }
    void SetCustomIconId(int id) { m_nCustomIconId = id; }
    int GetCustomIconId() const { return m_nCustomIconId; }
    void SetHelpId(int id) { m_nHelpId = id; }
    int GetHelpId() const { return m_nHelpId; }
    void SetTag(DWORD_PTR tag) { m_nTag = tag; }
    DWORD_PTR GetTag() const { return m_nTag; }

    // ---- state -------------------------------------------------------------------------------------
    // The bar's override, else the own value, else (for -1) the action's.
    BOOL GetEnabled() const;
    int GetOwnEnabled() const { return m_nEnabled; }
    int GetChecked() const;
    int GetOwnChecked() const { return m_nChecked; }
    void SetPressed(int pressed) { m_nPressed = pressed; }
    void SetVisible(BOOL visible);
    DWORD GetHideFlags() const { return m_dwHideFlags; }
    BOOL GetBeginGroup() const { return m_bBeginGroup; }
    BOOL GetDefaultItem() const { return m_bDefaultItem; }
    void SetDefaultItem(BOOL defaultItem);
    DWORD GetFlags() const { return m_dwFlags; }
    void SetFlags(DWORD flags) { m_dwFlags = flags; }
    CRect GetRect() const { return m_rcControl; }
    CRect GetLayoutRect() const { return m_rcLayout; }
    void SetLayoutRect(const CRect& rect) { m_rcLayout = rect; }
    BOOL GetWrap() const { return m_bWrap; }
    void SetWrap(BOOL wrap) { m_bWrap = wrap; }
    BOOL IsTemporary() const { return m_bTemporary; }
    void SetTemporary(BOOL temporary) { m_bTemporary = temporary; }
    BOOL IsRarelyUsed() const { return m_bRarelyUsed; }
    void SetRarelyUsed(BOOL rarelyUsed);
    int GetType() const { return m_controlType; }
    void SetType(int type) { m_controlType = type; }
    int GetStyle() const { return m_buttonStyle; }
    void SetStyle(int style);
    int GetCustomStyle() const { return m_buttonCustomStyle; }
    void SetCustomStyle(int style) { m_buttonCustomStyle = style; }
    int GetEffectiveStyle() const;
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    BOOL GetCloseSubMenuOnClick() const { return m_bCloseSubMenuOnClick; }
    void SetCloseSubMenuOnClick(BOOL close) { m_bCloseSubMenuOnClick = close; }
    int GetExecuteOnPressInterval() const { return m_nExecuteOnPressInterval; }
    void SetExecuteOnPressInterval(int interval) { m_nExecuteOnPressInterval = interval; }
    void SetIconSize(CSize size) { m_szIcon = size; }
    // The size a ribbon group gives the control (a button style: 0 not managed, 4 large, 3 small
    // with caption, 2 icon only); it stands after the control's own styles in the effective style.
    int GetRibbonSizeLevel() const { return m_buttonKindStyle; }
    void SetRibbonSizeLevel(int level) { m_buttonKindStyle = level; }
    // The ribbon group that holds the control (null outside ribbons).
    CXTPRibbonGroup* GetRibbonGroup() const { return m_pRibbonGroup; }
    void SetRibbonGroup(CXTPRibbonGroup* group) { m_pRibbonGroup = group; }
    // Whether the control sits on desktop glass: its rectangle is on a ribbon's glass caption, or
    // its bar is docked at the top of a skinned frame that composes on glass. FALSE without a bar.
    BOOL IsOnGlass() const;
    CDocTemplateMap& GetDocTemplatesAssigned() { return m_mapDocTemplatesAssigned; }
    CDocTemplateMap& GetDocTemplatesExcluded() { return m_mapDocTemplatesExcluded; }

    // ---- where it lives ------------------------------------------------------------------------------
    CXTPCommandBar* GetParent() const { return m_pParent; }
    CXTPControls* GetControls() const { return m_pControls; }
    void SetControls(CXTPControls* controls) { m_pControls = controls; }
    int GetIndex() const { return m_nIndex; }
    void SetIndex(int index) { m_nIndex = index; }
    CXTPControlAction* GetAction() const { return m_pAction; }
    CXTPCommandBars* GetCommandBars() const;

    void RequestBarLayout();
    void InvalidateOnBar(BOOL animate = FALSE);
    CXTPPaintManager* ResolvePaintManager() const;
    CXTPImageManager* ResolveImageManager() const;
    BOOL IsParentInCustomizeMode() const;
    static BOOL IsPopupControlType(int type) { return type == xtpControlPopup || type == xtpControlButtonPopup; }

    // ---- execution --------------------------------------------------------------------------------------
    // The notification to the bar's command-routing window; its answer.
    LRESULT NotifySite(UINT code);
    LRESULT NotifySiteWithRecord(UINT code, NMXTPCONTROL* record);

    // ---- customize mode --------------------------------------------------------------------------------
    // Cursor 9972 over the left or right 3 pixels of a resizable control.
    void OnCustomizeMouseMove(CPoint point);
    // Whether the client point lies on a resizing edge of the control.
    BOOL IsOnResizeEdge(CPoint point) const;

    // ---- accessibility --------------------------------------------------------------------------------
    CCmdTarget* GetCmdTarget() override { return this; }
    HRESULT get_accParent(IDispatch** parent) override;
    HRESULT get_accChildCount(long* count) override;
    HRESULT get_accChild(VARIANT childId, IDispatch** child) override;
    HRESULT get_accName(VARIANT childId, BSTR* name) override;
    HRESULT get_accDescription(VARIANT childId, BSTR* description) override;
    HRESULT get_accRole(VARIANT childId, VARIANT* role) override;
    HRESULT get_accState(VARIANT childId, VARIANT* state) override;
    HRESULT get_accKeyboardShortcut(VARIANT childId, BSTR* shortcut) override;
    HRESULT get_accDefaultAction(VARIANT childId, BSTR* action) override;
    HRESULT accDoDefaultAction(VARIANT childId) override;
    HRESULT accSelect(long flags, VARIANT childId) override;
    HRESULT accLocation(long* left, long* top, long* width, long* height, VARIANT childId) override;
    HRESULT accHitTest(long left, long top, VARIANT* child) override;
    // The texts the accessible object shows (tests and the bar's own answers use them).
    CString AccGetName() const;
    long AccGetState() const;
    long AccGetRole() const;
    CString AccGetDescription() const;
    // The mnemonic character of the caption; empty without one.
    CString AccGetKeyboardShortcut() const;
    CString AccGetDefaultAction() const;
    // Clicks the control as the keyboard would.
    void AccDoDefaultAction();
    // Puts the bar into tracking with this control selected; FALSE without a bar.
    BOOL AccSelect();
    // The control's rectangle on the screen; FALSE (and empty) without a bar window.
    BOOL AccGetLocation(CRect& screenRect) const;
    // The control itself: it has no accessible parts of its own.
    CXTPControl* AccHitTest(CPoint screenPoint);

protected:
    friend class CXTPControls;
    friend class CXTPControlAction;

    // Stores a changed value that moves or resizes the control and asks the bar for a layout.
    template <typename T>
    void SetLayoutValue(T& field, T value)
    {
        if (field == value)
            return;
        field = value;
        RequestBarLayout();
    }

    // Sets the own enabled and checked values without the redraw (the action's join and leave).
    void SetStateRaw(int enabled, int checked)
    {
        m_nEnabled = enabled;
        m_nChecked = checked;
    }

    DECLARE_INTERFACE_MAP()
protected:

    // ---- fields, in order -------------------------------------------------------------------------------
    DWORD_PTR m_nTag = 0;
    int m_nIndex = 0;
    int m_nId = 0;
    int m_nIconId = 0;
    int m_nHelpId = 0;
    int m_nCustomIconId = 0;
    BOOL m_bWrap = FALSE;
    BOOL m_bBeginGroup = FALSE;
    int m_nEnabled = 1;
    int m_nChecked = 0;
    int m_nSelected = 0;
    int m_nPressed = 0;
    BOOL m_bTemporary = FALSE;
    CRect m_rcLayout;
    CRect m_rcControl;
    DWORD m_dwHideFlags = 0;
    DWORD m_dwFlags = 0;
    CString m_strCaption;
    CString m_strCustomCaption;
    CString m_strShortcutText;
    CString m_strShortcutTextAuto;
    CString m_strTooltipText;
    CString m_strDescriptionText;
    CString m_strParameter;
    CString m_strKeyboardTip;
    CXTPControls* m_pControls = nullptr;      // not owned: the collection holds this control
    int m_controlType = xtpControlError;
    CXTPCommandBar* m_pParent = nullptr;      // not owned
    BOOL m_bRarelyUsed = FALSE;
    CString m_strCategory;
    BOOL m_bDefaultItem = FALSE;
    CDocTemplateMap m_mapDocTemplatesAssigned;
    CDocTemplateMap m_mapDocTemplatesExcluded;
    int m_buttonStyle = xtpButtonAutomatic;
    int m_buttonCustomStyle = -1;
    int m_buttonKindStyle = xtpButtonAutomatic;
    BOOL m_bCloseSubMenuOnClick = TRUE;
    CXTPControlAction* m_pAction = nullptr;   // not owned: the action lists this control
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nExecuteOnPressInterval = 0;
    CSize m_szIcon;
    CXTPRibbonGroup* m_pRibbonGroup = nullptr;    // not owned: the group lists this control
};

// Serialization schema of the control classes.
constexpr UINT XTP_CONTROL_SCHEMA = VERSIONABLE_SCHEMA | 38;

// A prompt string "description\ntooltip\ncaption\nkeyboard tip" in its parts (missing ones empty).
struct XTP_PROMPT_PARTS {
    BOOL hasBreak = FALSE;   // the prompt has at least one line break
    CString description;
    CString tooltip;
    CString caption;
    CString keyboardTip;
};
XTP_PROMPT_PARTS SplitPromptString(const CString& prompt);

// Fills description, tooltip, caption (when empty) and keyboard tip (when empty) from a prompt
// "description\ntooltip\ncaption\nkeyboard tip".
void ApplyPromptString(CXTPControl* control, const CString& prompt);

// XTPWM_CONTROLNOTIFY to the window (the control's routing window when null), then the window's
// notify handlers; the first non-zero answer, else 0. record may be null (one on the stack).
LRESULT SendControlNotification(CXTPControl* control, CWnd* window, UINT code, NMXTPCONTROL* record = nullptr);
// XTP_CN_EXECUTE, and WM_COMMAND with the id when nobody answered it.
void ExecuteCommand(CXTPControl* control, CWnd* window);

// The customize-mode resizing of a control by one of its side edges: a 2-pixel inverted frame on
// the desktop follows the pointer while the capture window holds the mouse.
struct XTP_RESIZE_TRACK {
    HWND captureWindow = nullptr;   // not owned: takes the capture; pointer moves are in its client
    CRect screenRect;               // in: the control on the screen; out: where the frame ended
    BOOL rightEdge = TRUE;          // which side edge moves
    int pointerOffset = 0;          // the moving edge's x minus the pointer's x when the drag began
    int minWidth = 0;               // the frame is never narrower
};
enum XTPResizeTrackResult : int {
    xtpResizeCancelled = 0,   // Escape, or the capture went elsewhere
    xtpResizeCommitted = 1,   // the left button was released
    xtpResizeQuit = 2,        // WM_QUIT arrived; it is posted again for the loop outside
};
// Runs the loop. Messages it does not own go through the thread's PumpMessage. On every way out
// the frame is erased, the capture released, the desktop unlocked and its DC released.
[[nodiscard]] int TrackCustomizeResize(XTP_RESIZE_TRACK& track);

// Holds one reference on a command target for a scope: what a control's handler runs may release
// the last other reference (closing a menu removes its controls). An object whose count is
// already 0 is being destroyed (a bar ends its tracking from its destructor): it is not held,
// since letting go of it again would delete it a second time.
template <typename T>
class CXTPReferenceHold {
public:
    explicit CXTPReferenceHold(T* object) : m_pObject(object && object->m_dwRef > 0 ? object : nullptr)
    {
        if (m_pObject)
            m_pObject->InternalAddRef();
    }
    CXTPReferenceHold(const CXTPReferenceHold&) = delete;
    CXTPReferenceHold& operator=(const CXTPReferenceHold&) = delete;
    ~CXTPReferenceHold()
    {
        if (m_pObject)
            m_pObject->InternalRelease();
    }

private:
    T* m_pObject;
};
