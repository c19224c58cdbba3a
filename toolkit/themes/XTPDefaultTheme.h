#pragma once
// CXTPDefaultTheme: the classic raised-and-sunken look of menus and toolbars. Grey faces, 3-D
// edges in the shadow and highlight colours, a dithered face for checked buttons and the system
// highlight for menu items. It is theme 0 and the factory's answer to any number it does not know.
// CXTPVisualStudio6Theme (theme 8) differs only in its double grippers.
//
// Colours are paint-manager colour indices (GetColor). "Raised" is a frame 20 / 16 (highlight on
// the top and left, shadow on the bottom and right), "sunken" 16 / 20.
//
// The control layout on bars (DrawControlOnBar) is the base paint manager's; this class decides
// the face of each control state (DrawRectangle) and the text colour that goes with it.

#include "toolkit/themes/XTPPaintManager.h"

class CXTPControlEdit;

class CXTPDefaultTheme : public CXTPPaintManager {
public:
    CXTPDefaultTheme();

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
    void RefreshMetrics() override;
    CSize DrawSpecialControl(CDC* dc, int kind, CXTPControl* control, CXTPCommandBar* bar, BOOL draw,
                             LPVOID parameter) override;
    CRect GetCommandBarMargins(CXTPCommandBar* bar) override;
    CSize DrawTearOffStrip(CDC* dc, CRect rect, BOOL selected, BOOL draw) override;
    void DrawPopupBarResizeGripper(CDC* dc, CRect rect, int gripperKind) override;
    void DrawControlIcon(CDC* dc, CPoint position, CSize size, CXTPImageManagerIcon* icon, BOOL selected,
                         BOOL pressed, BOOL enabled, BOOL checked, BOOL popuped, BOOL toolBar) override;
    CSize DrawDialogBarGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw) override;
    int GetBaseThemeNumber() const override { return xtpThemeDefault; }
    CSize GetButtonSize(CXTPCommandBar* bar) override;

    // ---- slots of the Default family, after the base's ---------------------------------------
    // The frame of an edit or combo field.
    virtual void DrawControlEditFrame(CDC* dc, CRect rect, BOOL enabled, BOOL selected);
    // The drop-down button of a combo field, with its arrow in every state.
    virtual void DrawComboButton(CDC* dc, CRect rect, BOOL enabled, BOOL selected, BOOL dropped);
    // The up and down buttons of an edit control that has them.
    virtual void DrawEditSpinButtons(CDC* dc, CXTPControlEdit* edit);

    // The 8 x 8 checkerboard of colours 15 and 20 that marks a checked button that is not hot.
    void FillCheckedPattern(CDC* dc, CRect rect);
    // The two spin buttons over spinRect (18 pixels at the edit's right edge); pressed 4 holds the
    // up button down, 5 the down button. Shared by DrawEditSpinButtons and the edit control.
    void DrawSpinButtons(CDC* dc, CRect spinRect, BOOL enabled, BOOL selected, int pressed);

    // Text of unhighlighted menu items and of bars at position 5: 18 (COLOR_BTNTEXT) here.
    int m_nMenuTextColor = COLOR_BTNTEXT;

protected:
    // A one-pixel 3-D frame of two colour indices.
    void Draw3dFrame(CDC* dc, CRect rect, int topLeft, int bottomRight) { Draw3dRect(dc, rect, topLeft, bottomRight); }
    void DrawRaised(CDC* dc, CRect rect) { Draw3dFrame(dc, rect, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW); }
    void DrawSunken(CDC* dc, CRect rect) { Draw3dFrame(dc, rect, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT); }
    // The gripper of a docked bar: one raised bar here, two in the Visual Studio 6 theme.
    CSize DrawDockedGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw, int count);
};

// The Default theme with double grippers on docked bars.
class CXTPVisualStudio6Theme : public CXTPDefaultTheme {
public:
    CSize DrawCommandBarGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw) override;
};

// The factory's part for the Default family: theme 8 gets the Visual Studio 6 theme, every other
// number the Default theme (reference count 1; the caller records the number).
CXTPPaintManager* CreateDefaultFamilyTheme(int theme);
