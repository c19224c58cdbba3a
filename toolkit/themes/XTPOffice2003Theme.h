#pragma once
// CXTPOffice2003Theme: the Office look with gradient-filled bars, rounded toolbar corners, dotted
// grippers, an orange highlight and colour schemes that follow the Windows XP visual style (blue,
// olive, silver; Royale and Aero take the blue values). Theme 2, and the base of the Whidbey and
// Visual Studio 2008/2010 themes.
//
// Gradients are vertical (top to bottom) unless stated horizontal (left to right). The rounded
// corners come from excluding single pixels from the clipping region; each frame that does so
// saves the device context first and restores it after, so a caller's own clipping (a buffered
// paint, WM_PRINTCLIENT of one part) survives.

#include "toolkit/themes/XTPOfficeTheme.h"

#include "framework/window/ImageList.h"
#include "toolkit/foundation/XTPDrawHelpers.h"


// Saves the context's state and restores it when the scope ends: the clipping region a caller set
// (a buffered paint, WM_PRINTCLIENT of one part) comes back as it was, whatever was excluded.
class CXTPSavedDC {
public:
    explicit CXTPSavedDC(CDC* dc) : m_dc(dc), m_saved(dc->SaveDC()) {}
    CXTPSavedDC(const CXTPSavedDC&) = delete;
    CXTPSavedDC& operator=(const CXTPSavedDC&) = delete;
    ~CXTPSavedDC()
    {
        if (m_saved)
            m_dc->RestoreDC(m_saved);
    }

private:
    CDC* m_dc;    // not owned
    int m_saved;
};

class CXTPOffice2003Theme : public CXTPOfficeTheme {
public:
    CXTPOffice2003Theme();
    ~CXTPOffice2003Theme() override;

    void DrawCommandBarFrame(CDC* dc, CXTPCommandBar* bar) override;
    void DrawRectangle(CDC* dc, CRect rect, BOOL selected, BOOL pressed, BOOL enabled, BOOL checked, BOOL popuped,
                       int barType, int barPosition) override;
    CSize DrawCommandBarGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw) override;
    CSize DrawCommandBarSeparator(CDC* dc, CXTPCommandBar* bar, CXTPControl* control, BOOL draw) override;
    void DrawStatusPaneBorder(CDC* dc, CRect rect, CXTPStatusBarPane* pane, BOOL lastPane) override;
    void DrawStatusBarSizeGrip(CDC* dc, CRect clientRect) override;
    void FillDockBarBackground(CDC* dc, CXTPDockBar* dockBar) override;
    void FillMessageBarBackground(CDC* dc, CXTPMessageBar* messageBar) override;
    void RefreshMetrics() override;
    CSize DrawSpecialControl(CDC* dc, int kind, CXTPControl* control, CXTPCommandBar* bar, BOOL draw,
                             LPVOID parameter) override;
    CRect GetCommandBarMargins(CXTPCommandBar* bar) override;
    CSize DrawTearOffStrip(CDC* dc, CRect rect, BOOL selected, BOOL draw) override;
    CSize DrawDialogBarGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw) override;
    void FillIconColumn(CDC* dc, int left, int top, int width, int height, BOOL flag) override;
    int GetBaseThemeNumber() const override { return xtpThemeOffice2003; }

    // ---- the family's own slot ---------------------------------------------------------------
    // A toolbar with a raised face that can dock: drawn floating with the gradient rows.
    virtual BOOL UsesFloatingToolbarLook(CXTPCommandBar* bar);

    // Rebuilds the 16 x 16 menu-expand glyph from the glyph gradient (end of every refresh).
    void CreateGlyphImage();
    // The glyph's pixels drawn into a new screen-compatible bitmap; pixels outside the chevron
    // are kGlyphMask. FALSE when no bitmap could be made.
    BOOL BuildGlyphBitmap(CBitmap& bitmap) const;
    // The glyph's pixel at (x, y), 0..15 each, for the two gradient colours.
    static COLORREF GlyphPixel(int x, int y, COLORREF first, COLORREF second);
    static constexpr COLORREF kGlyphMask = RGB(0, 255, 0);

    // The expand button's chevrons (and the hidden-controls marks) in one colour.
    void DrawExpandGlyph(CDC* dc, BOOL vertical, CRect rect, BOOL hidden, COLORREF color);

    // ---- members, in declaration order -------------------------------------------------------
    CXTPPaintManagerColorGradient m_grcDockBar;         // behind the bars
    CXTPPaintManagerColorGradient m_grcToolBar;         // face of toolbars
    CXTPPaintManagerColorGradient m_grcExpandButton;    // face of a toolbar's expand button
    CXTPPaintManagerColorGradient m_grcGlyph;           // the two colours of the expand glyph
    CXTPPaintManagerColorGradient m_grcExpandedColumn;  // icon column of items shown by expanding
    CXTPPaintManagerColorGradient m_grcIconColumn;      // icon column; the toolbar gradient's values
    CXTPPaintManagerColorGradient m_grcPopuped;         // face of a control whose popup is open
    CXTPPaintManagerColor m_clrToolbarShadow;           // the line under a toolbar, message-bar frame
    CXTPPaintManagerColor m_clrStatusPaneBorder;
    CXTPPaintManagerColor m_clrTearOffStrip;
    BOOL m_bSchemeColorsApplied = FALSE;                // a scheme or later theme set fixed colours
    BOOL m_bSeparatorWithoutHighlight = FALSE;          // no light line beside separators
    BOOL m_bGripperWithoutHighlight = FALSE;            // no light square beside gripper dots
    int m_nSeparatorInset = 4;
    CImageList m_ilGlyph;                               // one 16 x 16 image
    CXTPPaintManagerColorGradient m_grcCheckedHighlight;
    CXTPPaintManagerColorGradient m_grcPressedHighlight;
    CXTPPaintManagerColorGradient m_grcHotHighlight;

protected:
    // The dock-bar gradient, horizontal, over the bar's parent (or the bar itself) at least half
    // a screen wide, clipped to the bar: the gradient runs on across the bars of one dock bar.
    void FillDockBarGradient(CDC* dc, CXTPCommandBar* bar, const CRect& client);
    void FillGradient(CDC* dc, const CRect& rect, const CXTPPaintManagerColorGradient& gradient, BOOL horizontal,
                      LPCRECT clip = nullptr);
    // The derived values and the scheme tables (steps shared with the later themes).
    void RefreshOffice2003Colors();
};
