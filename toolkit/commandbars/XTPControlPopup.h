#pragma once
// CXTPControlPopup: the control that owns a second bar and opens it. It is a menu item with a
// submenu and a menu-bar title (type 2), a toolbar button with a drop-down (type 3), and a split
// button whose left part executes a command and whose arrow drops a menu (type 4). The paint
// manager draws it from its type and selection state; this class decides when the popup opens,
// closes and what a click on each part does.
//
// The popup bar is reference counted: the control holds one reference, and several controls may
// share one bar (a plain copy shares, a recursive copy clones). Everything runs on the bar's
// user-interface thread.

#include "toolkit/commandbars/XTPControlButton.h"

class CXTPCommandBar;

// Selection states of a split button: the pointer over the command part or over the arrow.
enum : int {
    xtpSelectedSplitCommand = 4,
    xtpSelectedSplitArrow = 5,
};

// Enabled values of a split button beyond 0 and 1.
enum : int {
    xtpSplitDropDownDisabled = 4,   // the command part works, the drop-down does not
    xtpSplitCommandDisabled = 5,    // only the drop-down works
};

class CXTPControlPopup : public CXTPControlButton {
    DECLARE_SERIAL(CXTPControlPopup)
public:
    CXTPControlPopup();
    ~CXTPControlPopup() override;

    // A popup control of the type (2, 3 or 4); the factory's and the menu import's maker.
    static CXTPControlPopup* CreateControlPopup(int type);

    // ---- overrides of the control's slots ----
    BOOL IsEqual(CXTPControl* other) const override;
    CXTPCommandBar* GetSubBar() const override { return m_pCommandBar; }
    void ExchangeProperties(CXTPPropExchange* px) override;
    void ActivateByKeyboardTip() override;
    BOOL IsPopupOpen() const override { return m_bPopup; }
    void CopyFrom(CXTPControl* other, BOOL recursive = FALSE) override;
    void OnClick(BOOL keyboard = FALSE, CPoint point = CPoint(0, 0)) override;
    BOOL SetPopupOpen(BOOL open) override;
    void OnLButtonUp(CPoint point) override;
    BOOL OnLButtonDblClk(CPoint point) override;
    void OnMouseMove(CPoint point) override;
    void OnHoverOpen() override;
    BOOL SetSelectionState(int state) override;
    void OnCustomizeDragOverControl(CXTPControl* dragged, CPoint point) override;
    BOOL CanDropOnBar(CXTPCommandBar* bar, CPoint point, int& effect) override;
    void RestoreCommandBarReferences(void* barList) override;
    CXTPControl* Clone(BOOL recursive = FALSE) override;

    // ---- new slots ----
    // The screen rectangle the opening popup must keep clear, adjusted by the paint manager for
    // this control; the popup bar asks before it places itself.
    virtual void AdjustExcludeRect(CRect& rect, BOOL vertical);
    // Lets the popup's drop shadow run along this control too (drop-downs on bars).
    virtual void UpdateShadow();

    // Releases the current popup bar and holds a reference on the new one (null allowed).
    void SetCommandBar(CXTPCommandBar* bar);
    // TRUE when this control's popup bar, or that of a popup control anywhere inside it, is the
    // other control's sub-bar; FALSE when either side has none.
    BOOL SharesPopupWith(CXTPControl* other) const;
    // The bar's delayed-expand timer: an open submenu shows its rarely used items.
    void OnExpandTimer();

    BOOL GetShadowWithControl() const { return m_bShowShadow; }
    void SetShadowWithControl(BOOL on) { m_bShowShadow = on; }
    // The "CommandBarId" read with the control, resolved after the whole bar list is loaded.
    int GetPendingBarId() const { return m_nPendingBarId; }
    void SetPendingBarId(int id) { m_nPendingBarId = id; }

protected:
    // The command part of a split button in the bar's client coordinates.
    CRect GetSplitCommandRect() const;
    // Whether the client point lies on a split button's command part.
    BOOL IsOnCommandPart(CPoint point) const;

    BOOL m_bPopup = FALSE;
    CXTPCommandBar* m_pCommandBar = nullptr;   // reference held
    int m_nPendingBarId = 0;
    BOOL m_bShowShadow = TRUE;
};
