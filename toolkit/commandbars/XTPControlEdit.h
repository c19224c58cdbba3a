#pragma once
// CXTPControlEdit: a one-line text box on a bar (control type 6): an optional label and icon, the
// text box itself (a real child window, rich edit when the system has it), optional spin buttons
// and a buddy button at the right end. The window is made at the first layout and kept over the
// control's rectangle. While it has the focus the bar tracks the keyboard with this control
// selected, hover opening is held off, and the site hears of focus, changes, spins and the buddy
// through control notifications.
//
// Also here: the text-box window classes (CXTPCommandBarEditCtrl, the base that the combo box
// uses too, and CXTPControlEditCtrl) and the shell auto-complete link.

#include "framework/window/Controls.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/foundation/XTPHookManager.h"

#include <richedit.h>

class CXTPControlEdit;

// Notification codes of edit and combo boxes (XTPWM_CONTROLNOTIFY).
constexpr UINT XTP_FN_SETFOCUS = 0x100;
constexpr UINT XTP_FN_KILLFOCUS = 0x200;
constexpr UINT XTP_FN_CHANGE = 0x300;
constexpr UINT XTP_FN_SPINUP = 0x1008;
constexpr UINT XTP_FN_SPINDOWN = 0x1009;
constexpr UINT XTP_FN_BUDDYBUTTONCLICK = 0x100A;
// Posted to a text box when the shell's suggestion window appears.
constexpr UINT XTP_WM_SHELLAUTOCOMPLETESTART = 0x2872;
// The tooltip context's query; a text box answers 1 so that its bar's tooltips are used.
constexpr UINT XTP_WM_TOOLTIPQUERY = 0x2A48;
// The bar-window timer of a held spin button.
constexpr UINT_PTR XTP_TID_SPIN = 435;

// Selection states of an edit control beyond the common ones.
enum : int {
    xtpEditSpinUp = 4,
    xtpEditSpinDown = 5,
    xtpEditBuddy = 6,
};

// The spin notification's record: the signed step.
struct NMXTPUPDOWN : NMXTPCONTROL {
    int iDelta = 0;
};

// The rich-edit library of the process, loaded on first use: version 2 ("RichEdit20W"), else
// version 1 ("RICHEDIT"); without either, plain EDIT windows are made.
struct RichEditLibrary {
    HMODULE module = nullptr;
    const wchar_t* className = L"EDIT";
    BOOL version2 = FALSE;
};
const RichEditLibrary& GetRichEditLibrary();

// The link between a text box and the shell's auto-complete, and the watch for the shell's
// suggestion window while the box has the focus.
class CXTPControlComboBoxAutoCompleteWnd : public CXTPHookManagerHookAble {
public:
    CXTPControlComboBoxAutoCompleteWnd() = default;
    ~CXTPControlComboBoxAutoCompleteWnd() override;

    // SHAutoComplete on the window; E_FAIL without the shell's function.
    HRESULT Attach(HWND edit, DWORD flags);
    void EnableHook(BOOL enable);
    // Page and arrow keys go to the suggestion list while it shows (Alt up). TRUE when taken.
    BOOL HandleKey(UINT key, LPARAM keyData);
    void HideSuggestions();
    void SetSuggestionWindow(HWND window);
    HWND GetSuggestionWindow() const { return m_hwndSuggestions; }
    DWORD GetFlags() const { return m_dwFlags; }
    int OnHookMessage(HWND hWnd, UINT message, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override;

private:
    static LRESULT CALLBACK CallWndProcHook(int code, WPARAM wParam, LPARAM lParam);
    HWND m_hwndSuggestions = nullptr;   // the shell's, while shown
    HWND m_hwndEdit = nullptr;          // not owned
    DWORD m_dwFlags = 0;
};

// Ends a link at once (its hooks go, the suggestions hide) and frees it once the message being
// handled is over; the pointer is cleared. Nothing for null.
void XTPEndAutoComplete(CXTPControlComboBoxAutoCompleteWnd*& link);

// The window of every command-bar text box.
//
// Its window procedure counts the messages of its own under way. The system's rich edit goes on
// with its freed editor when its window is destroyed inside one of them (a typed character's
// change notice, to which a site may answer by removing the box; a click whose focus change ends
// another box's editing): while one runs, EndWindow hides the window and takes it off its bar,
// and the window and this object end once the message is through. A window destroyed by its
// parent inside one of its own messages (the frame closed in answer to a change) cannot wait:
// its WM_DESTROY is kept from the rich edit, which then keeps its editor (a small leak, where the
// freed one would be written to).
class CXTPCommandBarEditCtrl : public CEdit {
    DECLARE_DYNAMIC(CXTPCommandBarEditCtrl)
public:
    CXTPCommandBarEditCtrl() = default;

    // Destroys the window now, or (inside one of its own messages) once that message is through,
    // this object with it. TRUE when the object now ends itself: the caller lets go of it and
    // must not delete it; FALSE when the window is gone and the object is the caller's still.
    BOOL EndWindow();
    // The object ends itself (EndWindow): its control has let go of it.
    BOOL IsEnding() const { return m_bEndsItself; }

    // The cut, copy and paste menu at the screen point, its choice run on this window. FALSE
    // when the program has no cut prompt (0xE123) to show.
    virtual BOOL ShowContextMenu(CXTPControl* control, CPoint point);
    // A rich-edit window when the library is there, else EDIT; control id 0.
    virtual BOOL CreateEdit(DWORD style, CWnd* parent);

    // Copy needs a selection; cut a selection in a writable, enabled box; paste a writable,
    // enabled box and text on the clipboard.
    BOOL IsEditCommandEnabled(UINT id) const;
    // Editing keys given to the window while its bar tracks the keyboard. TRUE when handled.
    BOOL ForwardEditKey(UINT key, LPARAM keyData);
    // Empties the window without the change reaching the control, then sets the text (a change
    // the control hears of as any other).
    void SetTextSilently(const CString& text);
    // Empties the window without the change reaching the control.
    void EmptyTextSilently();
    CString GetEditWindowText() const;
    BOOL IsImeComposing() const { return m_bImeComposing; }
    // The bar draws the box on a glass frame (each layout of its control sets it).
    void SetOnGlass(BOOL onGlass) { m_bOnGlass = onGlass; }
    BOOL IsOnGlass() const { return m_bOnGlass; }
    BOOL IsSettingText() const { return m_bSettingText; }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    // A window procedure's whole handling of one message (route: the box's own handling): counts
    // it, and ends a window that EndWindow left for the end of its own messages.
    template <class Route>
    LRESULT HandleCounted(UINT message, Route&& route);
    LRESULT DefaultMessage(UINT message, WPARAM wParam, LPARAM lParam) { return CEdit::WindowProc(message, wParam, lParam); }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The control owns the object; one that ends itself goes with its window.
    void PostNcDestroy() override;

    BOOL m_bImeComposing = FALSE;
    BOOL m_bOnGlass = FALSE;
    BOOL m_bSettingText = FALSE;

private:
    // The deferred end, once the outermost message is through: this object goes with it.
    void EndAfterMessages();

    int m_nHandling = 0;          // messages of this window under way (nested)
    BOOL m_bEndsItself = FALSE;   // EndWindow left the end to this object
    BOOL m_bEnding = FALSE;       // the deferred end is under way
    BOOL m_bWithholdDestroy = FALSE;   // a WM_DESTROY inside another message of the window
};

// The edit control's window: routes focus, changes, keys and the mouse to its control. (Its
// run-time class is the command-bar text box's.)
class CXTPControlEditCtrl : public CXTPCommandBarEditCtrl {
public:
    CXTPControlEditCtrl() = default;
    // Colours (and the format record of the loaded rich edit) from the control.
    void ApplyCharFormat(const CHARFORMAT2W& format, COLORREF background);

    CXTPControlEdit* m_pControl = nullptr;   // not owned; cleared by the control before it goes

protected:
    // The box's messages handled for the control it belongs to (the edit control, or a combo box
    // for its box): focus, IME state, Enter, customize clicks, the context menu, mouse moves
    // passed on to the bar. Defined in XTPControlEditRouting.h.
    template <class Control>
    LRESULT RouteToControl(Control* control, UINT message, WPARAM wParam, LPARAM lParam);
    // The reflected EN_CHANGE, told to the control.
    template <class Control>
    BOOL NotifyChangeTo(Control* control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The reflected EN_CHANGE.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

template <class Route>
LRESULT CXTPCommandBarEditCtrl::HandleCounted(UINT message, Route&& route)
{
    // While the count is above 0 this object lives: its control lets go of it rather than delete
    // it (EndWindow), and one that ends itself is deleted only here or once its window is gone.
    const BOOL withhold = message == WM_DESTROY && m_nHandling > 0;
    ++m_nHandling;
    if (withhold)
        m_bWithholdDestroy = TRUE;
    const LRESULT result = route();
    if (withhold)
        m_bWithholdDestroy = FALSE;
    if (--m_nHandling == 0 && m_bEndsItself && !m_bEnding)
        EndAfterMessages();   // nothing of this object is touched after it
    return result;
}

class CXTPControlEdit : public CXTPControl {
    DECLARE_SERIAL(CXTPControlEdit)
public:
    CXTPControlEdit();
    ~CXTPControlEdit() override;

    // ---- overrides ----
    void OnEnabledChanged() override;
    void SetFocused(BOOL focused) override;
    BOOL IsFocused() const override { return m_bFocused; }
    void SetRect(int left, int top, int right, int bottom) override;
    BOOL IsCaptionVisible() const override;
    BOOL IsEqual(CXTPControl* other) const override;
    void SetHideFlags(DWORD flags) override;
    void OnBeforeLayout(DWORD layoutFlags) override;
    void ExchangeProperties(CXTPPropExchange* px) override;
    void ActivateByKeyboardTip() override;
    void OnThemeChanged() override { m_bReplacePending = TRUE; }
    void CopyFrom(CXTPControl* other, BOOL recursive = FALSE) override;
    void OnClick(BOOL keyboard = FALSE, CPoint point = CPoint(0, 0)) override;
    BOOL HasEditWindow() const override;
    int OnHookKeyDown(UINT key, LPARAM keyData) override;
    void SetParentBar(CXTPCommandBar* bar) override;
    void OnMouseMove(CPoint point) override;
    void OnHoverOpen() override;
    BOOL SetSelectionState(int state) override;
    BOOL IsCustomizeResizable() const override { return TRUE; }
    int GetCustomizeMinWidth() const override { return GetLabelWidth() + 10; }
    void OnRemoved() override;
    void OnActionChanged(int property) override;
    void OnActionChanging(int property) override;
    CXTPControl* Clone(BOOL recursive = FALSE) override;

    // ---- new slots ----
    virtual CXTPControlEditCtrl* CreateEditControl() { return new CXTPControlEditCtrl; }
    virtual void DrawEditIcon(CDC* dc, int left, int top, int right, int bottom);
    virtual void OnSetFocus(HWND previous);
    virtual void OnKillFocus();
    virtual void AdjustEditRect(CRect& rect);
    virtual void OnEditChanged() { NotifySite(XTP_FN_CHANGE); }
    virtual void GetCharFormat(CHARFORMAT2W& format);
    virtual void OnSpin(int step, int direction);

    // ---- text ----
    // What the user sees; empty while the hint shows.
    CString GetEditText() const;
    // An empty text shows the hint.
    void SetEditText(const CString& text);
    CString GetDisplayedText() const;
    void SetDisplayedText(const CString& text);
    CString GetEditHint() const;
    void SetEditHint(const CString& hint);
    BOOL IsHintShowing() const;
    BOOL GetReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(BOOL readOnly);
    void EnableShellAutoComplete(DWORD flags);
    DWORD GetShellAutoCompleteFlags() const { return m_dwShellAutoCompleteFlags; }

    // ---- parts ----
    CRect GetSpinButtonsRect() const;
    CRect GetBuddyButtonRect() const;
    void ShowLabel(BOOL show) { SetLayoutValue(m_bShowLabel, show); }
    void ShowSpinButtons(BOOL show) { SetLayoutValue(m_bShowSpinButtons, show); }
    BOOL IsSpinButtonsVisible() const { return m_bShowSpinButtons; }
    void SetBuddyButtonId(int id) { SetLayoutValue(m_nBuddyButtonId, id); }
    int GetBuddyButtonId() const { return m_nBuddyButtonId; }
    void SetEditIconId(int id) { SetLayoutValue(m_nEditIconId, id); }
    void SetTextLimit(int limit);
    void SetEditStyle(DWORD style) { m_dwEditStyle = style; }
    CXTPControlEditCtrl* GetEditCtrl() const { return m_pEdit; }
    // The label in front of the field, measured by the paint manager; a new width moves the box
    // at the next layout.
    int GetLabelWidth() const { return m_nLabelWidth; }
    void SetLabelWidth(int width)
    {
        if (m_nLabelWidth != width)
            m_bReplacePending = TRUE;
        m_nLabelWidth = width;
    }
    // The text before editing began (Esc brings it back).
    const CString& GetTextBeforeEditing() const { return m_strLastText; }

    // Called by the window.
    void OnWindowChanged();
    void OnWindowDestroyed();
    void TrackSpinButtons(CPoint point);
    void TrackBuddyButton();

protected:
    void ApplyColours();
    // Ends the box's window (EndWindow); a window that ends itself later is let go of, and a
    // new object without window takes its place when keepObject is set.
    void EndEditWindow(BOOL keepObject);
    BOOL IsWindowShowable() const;

    CXTPControlEditCtrl* m_pEdit = nullptr;                        // owned
    BOOL m_bShowLabel = FALSE;
    BOOL m_bReadOnly = FALSE;
    int m_nLabelWidth = 0;
    BOOL m_bReplacePending = FALSE;
    CString m_strEditHint;
    BOOL m_bFocused = FALSE;
    CString m_strLastText;
    mutable CString m_strEditText;
    mutable BOOL m_bTextStale = TRUE;
    CXTPControlComboBoxAutoCompleteWnd* m_pAutoComplete = nullptr;   // owned
    DWORD m_dwShellAutoCompleteFlags = 0;
    DWORD m_dwEditStyle = 0;
    BOOL m_bShowSpinButtons = FALSE;
    int m_nEditIconId = 0;
    int m_nTextLimit = 0;
    int m_nBuddyButtonId = 0;
    BOOL m_bHintShowing = FALSE;
};

// The next value of a spin step: the text read as a decimal (nearest limit beyond the int range,
// 0 when not a number), plus step times direction, then on in the direction to the next multiple
// of the step; never beyond INT_MIN..INT_MAX.
int XTPNextSpinValue(const CString& text, int step, int direction);
