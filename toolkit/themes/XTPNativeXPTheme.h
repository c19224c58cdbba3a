#pragma once
// CXTPNativeXPTheme (theme 3): menus and toolbars drawn by the system's visual style, so that
// they look like the platform's own rebar, toolbar and menu controls.
//
// Six wrappers hold the style's classes, opened by every refresh. A class is "in use" when its
// wrapper holds an open theme while the application is themed; a slot whose class is not in use
// draws as the Default theme does, slot by slot, so that classic Windows, a style switched off or
// a style without a class all give the classic look where the style has nothing to offer. Most
// bar slots ask for both the "REBAR" and the "TOOLBAR" class (IsToolBarThemed).
//
// The popup-menu parts of the "MENU" class exist only in newer styles: the class is kept open
// only when the style answers for its popup background, otherwise menus stay classic while
// toolbars are themed.
//
// Colours are paint-manager colour indices (GetColor) except the members read from the style,
// which are RGB values and are drawn directly.

#include "toolkit/themes/XTPDefaultTheme.h"

#include <memory>

class CXTPNativeXPTheme : public CXTPDefaultTheme {
public:
    CXTPNativeXPTheme();
    ~CXTPNativeXPTheme() override;

    void RefreshMetrics() override;
    int GetBaseThemeNumber() const override { return xtpThemeNativeXP; }

    COLORREF GetRectangleTextColor(BOOL selected, BOOL pressed, BOOL enabled, BOOL checked, BOOL popuped,
                                   int barType, int barPosition) override;
    COLORREF GetControlTextColor(CXTPControl* control) override;
    void DrawControlEntry(CDC* dc, CXTPControl* control) override;
    void DrawRectangle(CDC* dc, CRect rect, BOOL selected, BOOL pressed, BOOL enabled, BOOL checked, BOOL popuped,
                       int barType, int barPosition) override;
    void DrawSplitButtonFrame(CDC* dc, CXTPControl* control, CRect rect) override;
    void DrawCommandBarFrame(CDC* dc, CXTPCommandBar* bar) override;
    void FillDockBarBackground(CDC* dc, CXTPDockBar* dockBar) override;
    void FillIconColumn(CDC* dc, int left, int top, int width, int height, BOOL flag) override;
    CSize DrawCommandBarGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw) override;
    CSize DrawDialogBarGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw) override;
    CSize DrawCommandBarSeparator(CDC* dc, CXTPCommandBar* bar, CXTPControl* control, BOOL draw) override;
    void AdjustPopupExclusionRect(CRect& rect, CXTPControl* control, BOOL vertical) override;
    int GetIconColumnWidth(CXTPCommandBar* bar) override;
    void DrawCheckMark(CDC* dc, CRect rect, BOOL enabled, COLORREF color) override;
    void DrawRadioMark(CDC* dc, CRect rect, BOOL enabled, COLORREF color) override;
    CSize DrawSpecialControl(CDC* dc, int kind, CXTPControl* control, CXTPCommandBar* bar, BOOL draw,
                             LPVOID parameter) override;
    void DrawControlMDIButton(CDC* dc, CXTPControl* control) override;
    void DrawControlEditFrame(CDC* dc, CRect rect, BOOL enabled, BOOL selected) override;
    void DrawComboButton(CDC* dc, CRect rect, BOOL enabled, BOOL selected, BOOL dropped) override;
    void DrawEditSpinButtons(CDC* dc, CXTPControlEdit* edit) override;

    // Both the "REBAR" and the "TOOLBAR" classes are in use.
    BOOL IsToolBarThemed() const;
    // The wrapper holds an open theme and the application is themed.
    static BOOL IsThemeInUse(CXTPWinThemeWrapper* wrapper);

    // The style's band behind the bar's client area: "REBAR" part 0 over the reference window's
    // rectangle, clipped to the client area, so that every bar of one row (and the dock bar
    // around them) shows one band. Without the toolbar themed the face colour.
    void FillBandBackground(CDC* dc, CWnd* wnd, CWnd* reference);

    // ---- members, in order; the wrappers are made closed and opened by RefreshMetrics -----------
    std::unique_ptr<CXTPWinThemeWrapper> m_themeRebar;      // band backgrounds, grippers
    std::unique_ptr<CXTPWinThemeWrapper> m_themeToolbar;    // buttons, separators, text colours
    std::unique_ptr<CXTPWinThemeWrapper> m_themeComboBox;   // combo buttons and field borders
    std::unique_ptr<CXTPWinThemeWrapper> m_themeWindow;     // MDI buttons, floating captions and frames
    std::unique_ptr<CXTPWinThemeWrapper> m_themeSpin;       // spin buttons of edit controls
    std::unique_ptr<CXTPWinThemeWrapper> m_themeMenu;       // popup menus, where the style has their parts
    COLORREF m_clrEdgeShadowColor = 0;       // RGB: bottom and right edge of a docked bar's frame
    COLORREF m_clrEdgeHighLightColor = 0;    // RGB: top and left edge
    BOOL m_bFlatMenus = TRUE;
    COLORREF m_clrSelectedText = 0;          // RGB: caption of a hot toolbar button
    COLORREF m_clrPressedText = 0;           // RGB: caption of a pressed toolbar button

private:
    BOOL IsMenuThemed() const { return IsThemeInUse(m_themeMenu.get()); }
    // A popup control on a flat-faced menu bar while the toolbar is themed: drawn like a
    // flat menu's title (highlight face and text when open or hot).
    BOOL IsFlatMenuBarTitle(CXTPControl* control);
};

// The factory's part for the native look: theme 3 (reference count 1; the caller records the
// number); null for any other number.
CXTPPaintManager* CreateNativeFamilyTheme(int theme);
