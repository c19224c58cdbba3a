#pragma once
// CXTPOfficeTheme: the flat look (theme 1). Bars have a light face, menus a shaded icon column,
// and a hot control is a filled rectangle with a one-pixel border. It adds no colours: everything
// comes from the paint manager's table, which the colour manager derives from the system colours.
// It is the base of the whole Office family (Office 2003, Whidbey, Visual Studio 2008 and 2010).
//
// Colour arguments are paint-manager colour indices (GetColor). "Border B, fill F" means: fill
// with F (skipped for -1), then a one-pixel frame in B (skipped for -1 or when equal to F).

#include "toolkit/themes/XTPPaintManager.h"

class CXTPControlEdit;

class CXTPOfficeTheme : public CXTPPaintManager {
public:
    CXTPOfficeTheme();

    CSize DrawControlOnPopupBar(CDC* dc, CXTPControl* control, BOOL draw) override;
    void DrawSplitButtonFrame(CDC* dc, CXTPControl* control, CRect rect) override;
    CSize DrawControlComboBox(CDC* dc, CXTPControl* control, BOOL draw) override;
    CSize DrawControlEdit(CDC* dc, CXTPControl* control, BOOL draw) override;
    CSize DrawCommandListItem(CDC* dc, CXTPControl* control, CRect rect, BOOL selected, BOOL draw,
                              CXTPCommandBars* commandBars) override;
    void DrawCommandBarFrame(CDC* dc, CXTPCommandBar* bar) override;
    COLORREF GetRectangleTextColor(BOOL selected, BOOL pressed, BOOL enabled, BOOL checked, BOOL popuped,
                                   int barType, int barPosition) override;
    void DrawRectangle(CDC* dc, CRect rect, BOOL selected, BOOL pressed, BOOL enabled, BOOL checked, BOOL popuped,
                       int barType, int barPosition) override;
    CSize DrawCommandBarGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw) override;
    CSize DrawCommandBarSeparator(CDC* dc, CXTPCommandBar* bar, CXTPControl* control, BOOL draw) override;
    void AdjustPopupExclusionRect(CRect& rect, CXTPControl* control, BOOL vertical) override;
    void DrawStatusPaneBorder(CDC* dc, CRect rect, CXTPStatusBarPane* pane, BOOL lastPane) override;
    void DrawStatusPaneDivider(CDC* dc, CRect rect, CXTPStatusBarPane* pane) override;
    CSize DrawTearOffStrip(CDC* dc, CRect rect, BOOL selected, BOOL draw) override;
    void DrawPopupBarResizeGripper(CDC* dc, CRect rect, int gripperKind) override;
    void DrawControlIcon(CDC* dc, CPoint position, CSize size, CXTPImageManagerIcon* icon, BOOL selected,
                         BOOL pressed, BOOL enabled, BOOL checked, BOOL popuped, BOOL toolBar) override;
    CSize DrawDialogBarGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw) override;
    CSize DrawCheckBoxMark(CDC* dc, CRect rect, BOOL draw, BOOL selected, BOOL pressed, BOOL checked,
                           BOOL enabled) override;
    CSize DrawRadioButtonMark(CDC* dc, CRect rect, BOOL draw, BOOL selected, BOOL pressed, BOOL checked,
                              BOOL enabled) override;
    void FillIconColumn(CDC* dc, int left, int top, int width, int height, BOOL flag) override;
    int GetBaseThemeNumber() const override { return xtpThemeOffice; }

    // ---- slots of the Office family, after the base's ----------------------------------------
    // The divider of a split item on a popup (the arrow part is the last split-width pixels).
    virtual void DrawPopupControlDivider(CDC* dc, CXTPControl* control, CRect rect, BOOL selected, BOOL enabled,
                                         BOOL popuped);
    // The right-pointing arrow of a popup item.
    virtual void DrawSubmenuArrow(CDC* dc, CXTPControl* control, CRect rect, BOOL selected, BOOL enabled);
    // Behind a label on a popup.
    virtual void FillLabelBackground(CDC* dc, CRect rect);

protected:
    // The up and down buttons in the right 18 pixels of an edit's field, and its buddy button.
    void DrawOfficeSpinButtons(CDC* dc, CXTPControlEdit* edit, const CRect& field);
    void DrawOfficeBuddyButton(CDC* dc, CXTPControlEdit* edit);
    // Paints over the piece of a popup's border that touches the control it was opened from, so
    // that popup and control look joined. parentControl may be null (nothing to join).
    void FillPopupJoint(CDC* dc, CXTPCommandBar* popup, CXTPControl* parentControl, COLORREF color);
    // The control whose popup bar is drawn: the open control of the bar's parent bar, if any.
    static CXTPControl* OpeningControlOf(CXTPCommandBar* popup);
    // The layout row box of the first visible control; FALSE when no control is visible.
    static BOOL FirstRowBox(CXTPCommandBar* bar, CRect& row);
    static CRect ClientRectOf(CXTPCommandBar* bar);
    // Docked at the left or right edge: such bars run top to bottom.
    static BOOL IsSideDocked(int position);
    // The colour manager's mix: weight parts of a, out of 100 below 100, else out of 1000.
    static COLORREF Mix(COLORREF a, COLORREF b, int weight) { return CXTPColorManager::MixColors(a, b, weight); }
};
