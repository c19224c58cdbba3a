#pragma once
// CXTPControlComboBox: the combo box of bars (control type 5). It is a popup control whose popup
// bar is a drop-down list: CXTPControlComboBoxList, a popup bar whose window is a standard
// LISTBOX kept for the life of the control (closing the list hides it; the popup bars' usual
// "destroy on close" would lose the items). In the editable style the combo also owns a text box
// (CXTPControlComboBoxEditCtrl), made at the first layout like the edit control's; the list
// style draws the selected item's text itself through DrawText, called by the paint manager.
//
// While the combo has the focus its bar tracks the keyboard with the combo selected; keys reach
// OnHookKeyDown through the thread's keyboard hook, and while the list is open the list bar sees
// them first (HandleTrackingKey). The site hears of everything through control notifications
// with the Windows combo-box codes (CBN_*). Everything runs on the bar's user-interface thread.

#include "toolkit/commandbars/XTPControlEdit.h"
#include "toolkit/commandbars/XTPControlPopup.h"
#include "toolkit/commandbars/XTPPopupBar.h"

#include <utility>
#include <vector>

class CXTPControlComboBox;

// Selection state of a combo box while the pointer is over its drop-down button.
constexpr int xtpComboDropDownButton = 5;

// The text box of an editable combo: the edit control's window with its messages routed to the
// combo instead (and the same run-time class).
class CXTPControlComboBoxEditCtrl : public CXTPControlEditCtrl {
public:
    CXTPControlComboBoxEditCtrl() = default;

    CXTPControlComboBox* m_pCombo = nullptr;   // not owned; cleared by the combo before it goes

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// The common popup bar of combo drop-downs: the list operations answer "nothing" here; the list
// box below and other drop-downs fill them in.
class CXTPControlComboBoxPopupBar : public CXTPPopupBar {
    DECLARE_SERIAL(CXTPControlComboBoxPopupBar)
public:
    CXTPControlComboBoxPopupBar();

    virtual int GetCurSel() const { return -1; }
    virtual int FindString(int /*start*/, const wchar_t* /*text*/) const { return -1; }
    virtual int FindStringExact(int /*start*/, const wchar_t* /*text*/) const { return -1; }
    virtual int SetTopIndex(int /*index*/) { return -1; }
    virtual void SetCurSel(int /*index*/) {}
    virtual void GetText(int /*index*/, CString& text) const { text.Empty(); }
    // A key for the drop-down while the combo has the focus; TRUE when handled.
    virtual BOOL ProcessListKey(CXTPControlComboBox* combo, UINT key, LPARAM keyData);

    BOOL HandleTrackingKey(UINT key, LPARAM keyData) override;
    CXTPCommandBar* CloneBar(BOOL recursive = FALSE) override;

protected:
    CXTPControlComboBox* GetCombo() const;
};

// The drop-down list: a popup bar over a LISTBOX window.
class CXTPControlComboBoxList : public CXTPControlComboBoxPopupBar {
    DECLARE_SERIAL(CXTPControlComboBoxList)
public:
    CXTPControlComboBoxList();
    ~CXTPControlComboBoxList() override;
    // Its window, which DestroyWindow only hides, goes as the last reference goes: the site it
    // reaches back to may end before this object's memory is freed.
    void OnFinalRelease() override;

    // ---- list operations ----
    int GetCurSel() const override;
    int FindString(int start, const wchar_t* text) const override;
    int FindStringExact(int start, const wchar_t* text) const override;
    int SetTopIndex(int index) override;
    void SetCurSel(int index) override;
    void GetText(int index, CString& text) const override;
    BOOL ProcessListKey(CXTPControlComboBox* combo, UINT key, LPARAM keyData) override;

    // ---- own slots ----
    // The LISTBOX window (see the .cpp for the owner-drawn variant). FALSE when it cannot be made.
    virtual BOOL CreateListWindow();
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT item);

    // ---- popup-bar overrides ----
    BOOL SetTrackingState(int mode, BOOL selectFirst = TRUE, BOOL keyboard = FALSE) override;
    BOOL Popup(CXTPControl* parentControl, BOOL selectFirst = FALSE) override;
    BOOL HandleTrackingKey(UINT key, LPARAM keyData) override;
    BOOL DestroyWindow() override;
    void ExchangeProperties(CXTPPropExchange* px) override;
    void CopyFrom(CXTPCommandBar* other, BOOL recursive = FALSE) override;
    // Nothing to lay out: the list box places its own items.
    CSize ComputeLayout(int, DWORD) override { return CSize(0, 0); }
    void RecalcLayout() override {}

    // ---- items (the list box's) ----
    int AddString(const wchar_t* text);
    int GetCount() const;
    DWORD_PTR GetItemData(int index) const;
    void SetItemData(int index, DWORD_PTR data);
    void ResetContent();
    int GetItemHeight() const;

    // LBS_* style bits of the window; LBS_OWNERDRAWFIXED or LBS_OWNERDRAWVARIABLE make the items
    // owner drawn (the combo's DrawListItem), and only such a list takes the other bits. Takes
    // effect when the window is made again.
    void SetListStyle(DWORD style) { m_dwListStyle = style; }
    DWORD GetListStyle() const { return m_dwListStyle; }
    int GetListIconId() const { return m_nListIconId; }
    void SetListIconId(int id) { m_nListIconId = id; }
    // Makes the site window the owner of the list window (a combo moved to another bar).
    void SetListOwner(HWND owner);
    // Really destroys the window (the list's end, or a new style).
    void DestroyListWindow();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Selects the item under the client point of a mouse message (nothing outside the client
    // area or off the items).
    void SelectItemAt(LPARAM lParam);
    // The owner-drawn items' WM_DRAWITEM and WM_MEASUREITEM, reflected by the site.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void PaintBuffered();
    void PaintFrame();

    DWORD m_dwListStyle = 0;
    int m_nListIconId = -1;
    BOOL m_bReallyDestroy = FALSE;

private:
    // Texts with their item data, in list order.
    using Items = std::vector<std::pair<CString, DWORD_PTR>>;
    // Adds the items with their data to the window in one batch, the list box redrawing once at
    // the end; nothing without a window.
    void AppendItems(const Items& items);
};

class CXTPControlComboBox : public CXTPControlPopup {
    DECLARE_SERIAL(CXTPControlComboBox)
public:
    // With command bars, the list finds its site and images through them.
    explicit CXTPControlComboBox(CXTPCommandBars* commandBars = nullptr);
    ~CXTPControlComboBox() override;

    // ---- overrides ----
    void OnEnabledChanged() override;
    void SetFocused(BOOL focused) override;
    BOOL IsFocused() const override { return m_bFocused; }
    void SetRect(int left, int top, int right, int bottom) override;
    BOOL IsCaptionVisible() const override;
    BOOL IsEqual(CXTPControl* other) const override;
    void SetHideFlags(DWORD flags) override;
    void Execute() override;
    void OnBeforeLayout(DWORD layoutFlags) override;
    void ExchangeProperties(CXTPPropExchange* px) override;
    void ActivateByKeyboardTip() override;
    void OnThemeChanged() override { m_bReplacePending = TRUE; }
    void CopyFrom(CXTPControl* other, BOOL recursive = FALSE) override;
    void OnClick(BOOL keyboard = FALSE, CPoint point = CPoint(0, 0)) override;
    BOOL HasEditWindow() const override { return TRUE; }
    int OnHookKeyDown(UINT key, LPARAM keyData) override;
    void SetParentBar(CXTPCommandBar* bar) override;
    BOOL SetPopupOpen(BOOL open) override;
    void OnMouseMove(CPoint point) override;
    void OnHoverOpen() override {}
    BOOL SetSelectionState(int state) override;
    BOOL IsCustomizeResizable() const override { return TRUE; }
    int GetCustomizeMinWidth() const override { return GetDropDownButtonWidth() + GetLabelWidth() + 5; }
    void OnRemoved() override;
    void OnActionChanged(int property) override;
    void OnActionChanging(int property) override;
    CXTPControl* Clone(BOOL recursive = FALSE) override;

    // ---- new slots ----
    virtual CString GetListSelectionText() const;
    virtual void GetCharFormat(CHARFORMAT2W& format);
    virtual void DrawText(CDC* dc, CRect rect);
    virtual CString GetText() const { return GetListSelectionText(); }
    virtual void OnEditChanged();
    virtual void OnSelChanged();
    virtual CXTPControlComboBoxEditCtrl* CreateEditControl() { return new CXTPControlComboBoxEditCtrl; }
    virtual void OnSetFocus(HWND previous);
    virtual void OnKillFocus();
    virtual void AdjustEditRect(CRect& rect);
    virtual void DrawListItem(LPDRAWITEMSTRUCT item);
    virtual void MeasureListItem(LPMEASUREITEMSTRUCT) {}

    // FALSE for a wheel the combo does not take.
    int OnMouseWheel(WPARAM wheelData) override;

    // ---- the list ----
    CXTPControlComboBoxPopupBar* GetList() const;
    CXTPControlComboBoxList* GetComboList() const;
    int GetCurSel() const;
    void SetCurSel(int index);
    int AddString(const wchar_t* text);
    int GetCount() const;
    void ResetContent();
    int GetListIconId() const;
    void SyncListSelection();
    void SetDropDownListStyle(BOOL editable = TRUE);
    BOOL GetDropDownListStyle() const { return m_bDropDown; }
    void SetDropDownItemCount(int count) { m_nDropDownItemCount = count; }
    int GetDropDownItemCount() const { return m_nDropDownItemCount; }
    void SetDropDownWidth(int width);
    void SetAutoComplete(BOOL on) { m_bAutoComplete = on; }
    BOOL GetAutoComplete() const { return m_bAutoComplete; }
    // 1 shows the label before the field.
    void SetComboStyle(int comboStyle) { SetLayoutValue(m_nComboStyle, comboStyle); }
    int GetComboStyle() const { return m_nComboStyle; }

    // ---- text (as the edit control's) ----
    CString GetEditText() const;
    void SetEditText(const CString& text);
    CString GetDisplayedText() const;
    void SetDisplayedText(const CString& text);
    CString GetEditHint() const;
    void SetEditHint(const CString& hint);
    void EnableShellAutoComplete(DWORD flags);
    DWORD GetShellAutoCompleteFlags() const { return m_dwShellAutoCompleteFlags; }
    void SetEditIconId(int id) { SetLayoutValue(m_nEditIconId, id); }
    int GetEditIconId() const { return m_nEditIconId; }
    void SetTextLimit(int limit);
    int GetTextLimit() const { return m_nTextLimit; }
    void SetEditStyle(DWORD style) { m_dwEditStyle = style; }
    DWORD GetEditStyle() const { return m_dwEditStyle; }
    CXTPControlComboBoxEditCtrl* GetEditCtrl() const { return m_pEdit; }
    // The label in front of the field and the drop-down button's width, both measured by the
    // paint manager; a new label width moves the box at the next layout, as an edit's does.
    int GetLabelWidth() const { return m_nLabelWidth; }
    void SetLabelWidth(int width)
    {
        if (m_nLabelWidth != width)
            m_bReplacePending = TRUE;
        m_nLabelWidth = width;
    }
    int GetDropDownButtonWidth() const { return m_nDropDownButtonWidth; }
    void SetDropDownButtonWidth(int width) { m_nDropDownButtonWidth = width; }
    BOOL HasTextBox() const { return m_pEdit && m_pEdit->GetSafeHwnd(); }

    // Called by the text box.
    void OnWindowChanged();
    void OnWindowDestroyed();

protected:
    void ApplyColours();
    // As the edit control's (EndWindow): a text box that ends itself later is let go of, and a
    // new object without window takes its place when keepObject is set.
    void EndEditWindow(BOOL keepObject);
    BOOL IsWindowShowable() const;
    BOOL IsEditFocused() const;
    void SelectAllText();

    CXTPControlComboBoxEditCtrl* m_pEdit = nullptr;   // owned
    BOOL m_bDropDown = FALSE;
    int m_nComboStyle = 0;
    int m_nLastSel = -1;
    CString m_strLastText;
    BOOL m_bReplacePending = FALSE;
    int m_nLabelWidth = 0;
    int m_nDropDownButtonWidth = 0;
    CString m_strEditHint;
    BOOL m_bAutoComplete = FALSE;
    BOOL m_bIgnoreAutoComplete = FALSE;
    DWORD m_dwShellAutoCompleteFlags = 0;
    BOOL m_bFocused = FALSE;
    int m_nEditIconId = 0;
    BOOL m_bSelEndOk = FALSE;
    int m_nDropDownItemCount = 12;
    mutable CString m_strEditText;
    mutable BOOL m_bTextStale = TRUE;
    int m_nTextLimit = 0;
    CXTPControlComboBoxAutoCompleteWnd* m_pAutoComplete = nullptr;   // owned
    DWORD m_dwEditStyle = 0;
    int m_nCurSel = -1;
    BOOL m_bUpdatingFromList = FALSE;
    BOOL m_bHintShowing = FALSE;
    BOOL m_bCompleting = FALSE;   // while the completed text replaces the typed one
};

// The label width of a control with a field (an edit or a combo box), which the paint manager
// measures and the field's painters and layouts read; any other control has no label: 0, and
// setting it does nothing.
inline int XTPFieldLabelWidth(const CXTPControl* control)
{
    if (auto* edit = dynamic_cast<const CXTPControlEdit*>(control))
        return edit->GetLabelWidth();
    if (auto* combo = dynamic_cast<const CXTPControlComboBox*>(control))
        return combo->GetLabelWidth();
    return 0;
}

inline void XTPSetFieldLabelWidth(CXTPControl* control, int width)
{
    if (auto* edit = dynamic_cast<CXTPControlEdit*>(control))
        edit->SetLabelWidth(width);
    else if (auto* combo = dynamic_cast<CXTPControlComboBox*>(control))
        combo->SetLabelWidth(width);
}

// A combo box's drop-down button width; 0 for any other control.
inline int XTPDropDownButtonWidth(const CXTPControl* control)
{
    auto* combo = dynamic_cast<const CXTPControlComboBox*>(control);
    return combo ? combo->GetDropDownButtonWidth() : 0;
}
