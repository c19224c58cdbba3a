#pragma once
// Three themes on top of the Office 2003 look:
// - CXTPWhidbeyTheme (4): fixed neutral colours, never an Office 2003 scheme;
// - CXTPVisualStudio2008Theme (7): rounded, blended highlight frames, a separator line beside the
//   icon column and colours of its own per visual style, including a full set for Aero. The
//   main window installs it, so it is the look of the program's menus and toolbars;
// - CXTPVisualStudio2010Theme (9): blue-grey bars with rounded toolbars, a dark status bar and
//   light yellow highlights.
//
// The rounded outlines blend their corner pixels with what is already drawn (SetPixelAlpha), so
// they are drawn after the face they frame.

#include "toolkit/themes/XTPOffice2003Theme.h"

// Sets the pixel to color at alpha 255, else to the blend of color over the current pixel.
void SetPixelAlpha(CDC* dc, int x, int y, COLORREF color, int alpha);
// A one-pixel frame whose straight parts stop three pixels short of each corner; each corner is
// closed by five blended pixels (alpha 255 on the diagonal, 120 and 60 on the edges).
void DrawRoundedOutline(CDC* dc, int left, int top, int right, int bottom, COLORREF color);
inline void DrawRoundedOutline(CDC* dc, const CRect& rect, COLORREF color)
{
    DrawRoundedOutline(dc, rect.left, rect.top, rect.right, rect.bottom, color);
}

class CXTPWhidbeyTheme : public CXTPOffice2003Theme {
public:
    CXTPWhidbeyTheme();

    void RefreshMetrics() override;
    int GetBaseThemeNumber() const override { return xtpThemeWhidbey; }

protected:
    // The Whidbey colours without rebuilding the glyph (the later themes change more first).
    void RefreshWhidbeyColors();
};

class CXTPVisualStudio2008Theme : public CXTPWhidbeyTheme {
public:
    CXTPVisualStudio2008Theme();

    COLORREF GetRectangleTextColor(BOOL selected, BOOL pressed, BOOL enabled, BOOL checked, BOOL popuped,
                                   int barType, int barPosition) override;
    void DrawRectangle(CDC* dc, CRect rect, BOOL selected, BOOL pressed, BOOL enabled, BOOL checked, BOOL popuped,
                       int barType, int barPosition) override;
    CSize DrawCommandBarSeparator(CDC* dc, CXTPCommandBar* bar, CXTPControl* control, BOOL draw) override;
    void AdjustPopupExclusionRect(CRect& rect, CXTPControl* control, BOOL vertical) override;
    void RefreshMetrics() override;
    CRect GetCommandBarMargins(CXTPCommandBar* bar) override;
    void FillIconColumn(CDC* dc, int left, int top, int width, int height, BOOL flag) override;
    int GetBaseThemeNumber() const override { return xtpThemeVisualStudio2008; }

    CXTPPaintManagerColorGradient m_grcPopupHighlight;    // face of a hot popup item
    CXTPPaintManagerColor m_clrPopupHighlightBorder;      // its rounded frame
    CXTPPaintManagerColor m_clrPopupHighlightText;        // its caption
};

class CXTPVisualStudio2010Theme : public CXTPOffice2003Theme {
public:
    CXTPVisualStudio2010Theme();

    void DrawCommandBarFrame(CDC* dc, CXTPCommandBar* bar) override;
    void DrawRectangle(CDC* dc, CRect rect, BOOL selected, BOOL pressed, BOOL enabled, BOOL checked, BOOL popuped,
                       int barType, int barPosition) override;
    CSize DrawCommandBarSeparator(CDC* dc, CXTPCommandBar* bar, CXTPControl* control, BOOL draw) override;
    void DrawStatusBarSizeGrip(CDC* dc, CRect clientRect) override;
    void FillStatusBarBackground(CDC* dc, CWnd* statusBar) override;
    void RefreshMetrics() override;
    CRect GetCommandBarMargins(CXTPCommandBar* bar) override;
    int GetBaseThemeNumber() const override { return xtpThemeVisualStudio2010; }

    CXTPPaintManagerColor m_clrPopupSeparator;
};

// The factory's part for the Office family: themes 1, 2, 4, 7 and 9 (reference count 1; the
// caller records the number); null for any other number.
CXTPPaintManager* CreateOfficeFamilyTheme(int theme);
