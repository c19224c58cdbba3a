#pragma once
// CXTPRibbonTheme: command-bar theme 6, the resource-image look of theme 5 refined for frames that
// carry a ribbon. Fonts are Segoe UI (when installed) scaled up from the system menu font; toolbar
// buttons, split buttons, check and radio boxes, edit and combo fields, the status bar, popup
// frames and keyboard tips come from named images of the process-wide resource-image store. Every
// piece whose image is missing either draws nothing (buttons, split buttons, status-bar pieces) or
// falls back to the Office 2003 drawing of the base (bar faces, specials, check marks), so the theme
// stays usable with a partial skin or none at all.
//
// The theme lives with the ribbon because it reads ribbon classes (a split button in a grouped
// ribbon group, controls that sit on a ribbon bar, the quick-access toolbar); the command-bar theme
// factory makes it for number 6.
//
// User-interface thread only, like every paint manager.

#include "toolkit/themes/XTPResourceTheme.h"

class CXTPControl;

// The two parts of a split button and which frame of their images each shows; -1 draws none.
struct XTPRibbonSplitStates {
    int selection = 0;    // S: 0 none, 2/3 keyboard, 4 over the command part, 5 over the drop-down part
    int pressed = 0;      // P: 2/3 pressed from the keyboard
    BOOL popupOpen = FALSE;    // O
    BOOL checked = FALSE;      // C
    int enabled = 1;      // E: 0 disabled, 4 only the command part, 5 only the drop-down part
    BOOL zeroGroupSpacing = FALSE;    // Z
};
// The number n of the command part (frame n + G of 6 + G), -1 for none.
int XTPRibbonSplitCommandFrame(const XTPRibbonSplitStates& s);
// The number n of the drop-down part (frame n + G of 5 + G), -1 for none.
int XTPRibbonSplitDropDownFrame(const XTPRibbonSplitStates& s);

// The state of a spin button's arrow (0 normal, 1 hot, 2 pressed, 3 disabled) for the frame its
// button takes (0 normal, 1 selected, 2 mouse over it, 3 pressed on it, 4 disabled).
int XTPRibbonSpinArrowState(int buttonFrame);

// The status bar's background split: the x where the light part ends, from the left edges of the
// panes in order (hidden panes as INT_MIN), the divider index and the client width. A bar without
// panes, or without a shown pane from the divider on, splits by the width rule.
int XTPRibbonStatusSplit(const int* paneLefts, int paneCount, int dividerIndex, int clientLeft, int clientWidth);

class CXTPRibbonTheme : public CXTPResourceTheme {
public:
    CXTPRibbonTheme();
    ~CXTPRibbonTheme() override;

    void DrawSplitButtonFrame(CDC* dc, CXTPControl* control, CRect rect) override;
    CSize DrawControlComboBox(CDC* dc, CXTPControl* control, BOOL draw) override;
    COLORREF GetEditBackgroundColor(CXTPControl* control) override;
    CSize DrawControlEdit(CDC* dc, CXTPControl* control, BOOL draw) override;
    void DrawCommandBarFrame(CDC* dc, CXTPCommandBar* bar) override;
    COLORREF GetControlTextColor(CXTPControl* control) override;
    COLORREF GetRectangleTextColor(BOOL selected, BOOL pressed, BOOL enabled, BOOL checked, BOOL popuped,
                                   int barType, int barPosition) override;
    void DrawRectangle(CDC* dc, CRect rect, BOOL selected, BOOL pressed, BOOL enabled, BOOL checked, BOOL popuped,
                       int barType, int barPosition) override;
    CSize DrawCommandBarGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw) override;
    CSize DrawCommandBarSeparator(CDC* dc, CXTPCommandBar* bar, CXTPControl* control, BOOL draw) override;
    void AdjustPopupExclusionRect(CRect& rect, CXTPControl* control, BOOL vertical) override;
    int DrawStatusBarSwitchPane(CDC* dc, CRect rect, CXTPStatusBarPane* pane) override;
    void DrawStatusPaneBorder(CDC* dc, CRect rect, CXTPStatusBarPane* pane, BOOL lastPane) override;
    void DrawStatusPaneDivider(CDC* dc, CRect rect, CXTPStatusBarPane* pane) override;
    void DrawStatusBarSizeGrip(CDC* dc, CRect clientRect) override;
    void FillStatusBarBackground(CDC* dc, CWnd* statusBar) override;
    void RefreshMetrics() override;
    CSize DrawSpecialControl(CDC* dc, int kind, CXTPControl* control, CXTPCommandBar* bar, BOOL draw,
                             LPVOID parameter) override;
    void DrawPopupBarResizeGripper(CDC* dc, CRect rect, int gripperKind) override;
    void PreparePopupBar(CXTPPopupBar* popupBar) override;
    CSize DrawCheckBoxMark(CDC* dc, CRect rect, BOOL draw, BOOL selected, BOOL pressed, BOOL checked,
                           BOOL enabled) override;
    CSize DrawRadioButtonMark(CDC* dc, CRect rect, BOOL draw, BOOL selected, BOOL pressed, BOOL checked,
                              BOOL enabled) override;
    void FillIconColumn(CDC* dc, int left, int top, int width, int height, BOOL flag) override;
    int GetBaseThemeNumber() const override { return xtpThemeRibbon; }
    void UpdateFonts() override;
    void DrawCheckMark(CDC* dc, CRect rect, BOOL enabled, COLORREF color) override;
    void DrawRadioMark(CDC* dc, CRect rect, BOOL enabled, COLORREF color) override;
    void DrawDropDownArrow(CDC* dc, CXTPControl* control, CPoint point, BOOL selected, BOOL popuped, BOOL enabled,
                           BOOL leftPointing) override;
    void DrawKeyboardTip(CDC* dc, CXTPCommandBarKeyboardTip* tip, BOOL flag) override;
    void DrawPopupControlDivider(CDC* dc, CXTPControl* control, CRect rect, BOOL selected, BOOL enabled,
                                 BOOL popuped) override;
    void DrawSubmenuArrow(CDC* dc, CXTPControl* control, CRect rect, BOOL selected, BOOL enabled) override;
    void FillLabelBackground(CDC* dc, CRect rect) override;

    // The status-bar background over a client rectangle, split where the panes say.
    void FillStatusBarSplit(CDC* dc, CRect client, int splitX);
    // The text height and fixed control size for a font height h (after the theme's clamping).
    static int TextHeightForFont(int h);
    static int ControlSizeForFont(int h);
    // Whether a piece of a bar is drawn on glass: the top bar of a frame whose skinning hook composes
    // on glass, or a ribbon bar's rectangle on its glass caption.
    static BOOL IsPopupBarRectOnGlass(CXTPCommandBar* bar, CRect rect);

    // ---- members, in declaration order -------------------------------------------------------
    COLORREF m_clrEditBack = static_cast<COLORREF>(-1);
    COLORREF m_clrEditBackSelected = RGB(255, 255, 255);
    COLORREF m_clrEditDisabledBorder = static_cast<COLORREF>(-1);
    COLORREF m_clrRibbonText = static_cast<COLORREF>(-1);
    COLORREF m_clrRibbonGrayText = RGB(141, 141, 141);
    COLORREF m_clrPopupSeparator = RGB(197, 197, 197);
    COLORREF m_clrPopupGripperShadow = RGB(197, 197, 197);
    BOOL m_bZeroGroupSpacing = FALSE;    // the style's "GroupSpacing" is 0: flat frames
    // The two popup icon-column gradients (solid and expanded).
    CXTPPaintManagerColorGradient m_grcPopupGripper;
    CXTPPaintManagerColorGradient m_grcPopupExpandedGripper;
    COLORREF m_clrGroupClientText = static_cast<COLORREF>(-1);
    COLORREF m_clrMenuPopupText = static_cast<COLORREF>(-1);
    COLORREF m_clrControlHighlightText = static_cast<COLORREF>(-1);

private:
    // Draws frame `frame` of `frames` of the named image; FALSE (nothing drawn) without the image.
    enum ImageMode { kImageStretch, kImageKeyed, kImageAlphaKey };
    BOOL DrawThemeImage(CDC* dc, const wchar_t* name, const CRect& dst, int frame, int frames, const CRect& margins,
                        ImageMode mode, BOOL glass = FALSE);
    // The edit or combo field right of the label, filled and framed by state.
    void FillEditField(CDC* dc, CXTPControl* control, CRect field);
};

