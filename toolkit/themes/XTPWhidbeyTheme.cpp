/*
 * Implements the Whidbey, Visual Studio 2008 and Visual Studio 2010 paint managers on top of the
 * Office 2003 look, a factory that builds an Office-family theme from its number, and two pixel
 * helpers for one-pixel outlines with blended corners. Each theme's RefreshMetrics first runs the
 * Office base metrics and the Office 2003 colours, then overwrites chosen gradients and
 * colour-table entries for the current visual style, and rebuilds the glyph image only after the
 * glyph gradient is set. The drawing overrides handle hot popup and menu-bar items, separators,
 * margins and, for 2010, toolbar frames and the status bar; every other case falls through to the
 * Office 2003 code. The menu-bar highlights of both Visual Studio themes choose a gradient or a
 * solid face by m_bSchemeColorsApplied, which the 2008 Aero scheme or, for 2010, the OS version
 * turns on.
 */
#include "toolkit/themes/XTPWhidbeyTheme.h"

#include "toolkit/themes/XTPResourceTheme.h"

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPOsVersion.h"
#include "toolkit/foundation/XTPShadowManager.h"
#include "toolkit/ribbon/XTPRibbonTheme.h"

#include <algorithm>

namespace {

// The colour manager's visual-style schemes.
enum : int { kSchemeNone = 0, kLunaBlue = 1, kLunaOlive = 2, kLunaSilver = 3, kRoyale = 4, kAero = 5 };

// Only popups cast shadows in the Visual Studio looks.
constexpr int kPopupShadowsOnly = 1;

// Blend strengths of a rounded outline's corner pixels (0..255).
constexpr int kCornerDiagonalAlpha = 255;
// With the diagonal alpha these close a corner. Each corner gets one pixel at 255 on its diagonal,
// then 60 and 120 on each edge, moving outwards from the corner.
constexpr int kCornerNearAlpha = 120;
constexpr int kCornerFarAlpha = 60;

// The Visual Studio 2010 status bar and the dots of its size grip.
constexpr COLORREF kVs2010StatusBar = RGB(41, 57, 85);
// The grip is a triangle of 2x2 dots: the bottom row has four dots and each row above has one
// fewer, so there are 4+3+2+1 = 10 dots. Dots sit 3 pixels apart on both axes.
constexpr int kGripRows = 4;
constexpr int kGripStep = 3;

// Only an item on a popup bar that is shown as a popup gets the special popup highlight. Popup
// bars at other positions keep the Office 2003 drawing.
BOOL IsPopupAtPopupPosition(int barType, int barPosition)
{
    return barType == xtpBarTypePopup && barPosition == xtpBarPopup;
}

// A null bar counts as not a popup, so callers can pass GetParent results unchecked.
BOOL IsPopupAtPopupPosition(CXTPCommandBar* bar)
{
    return bar && IsPopupAtPopupPosition(bar->GetType(), bar->GetPosition());
}

}    // namespace

// Each listed number gets a newly allocated theme object on every call; nothing is cached or
// shared. Any unlisted number returns nullptr, so callers must check the result.
CXTPPaintManager* CreateOfficeFamilyTheme(int theme)
{
    switch (theme) {
    case xtpThemeOffice:
        return new CXTPOfficeTheme();
    case xtpThemeOffice2003:
        return new CXTPOffice2003Theme();
    case xtpThemeWhidbey:
        return new CXTPWhidbeyTheme();
    case xtpThemeResource:
        return new CXTPResourceTheme();
    case xtpThemeRibbon:
        return new CXTPRibbonTheme();
    case xtpThemeVisualStudio2008:
        return new CXTPVisualStudio2008Theme();
    case xtpThemeVisualStudio2010:
        return new CXTPVisualStudio2010Theme();
    default:
        return nullptr;
    }
}

// ---- blended pixels ------------------------------------------------------------------------------

void SetPixelAlpha(CDC* dc, int x, int y, COLORREF color, int alpha)
{
    // At full strength the pixel is set directly, which also skips the GetPixel read-back.
    if (alpha >= 255) {
        dc->SetPixel(x, y, color);
        return;
    }
    // The blend weight is alpha scaled to 0..1. For example, alpha 120 passes about 0.47 and alpha
    // 60 about 0.24, mixed with whatever pixel is already on the context.
    dc->SetPixel(x, y, BlendColors(color, dc->GetPixel(x, y), alpha / 255.0));
}

void DrawRoundedOutline(CDC* dc, int left, int top, int right, int bottom, COLORREF color)
{
    // The four straight edges stop 3 pixels short of every corner. For a rectangle from x 0 to 20,
    // the top edge runs from x 3 to x 16, 14 pixels wide. The corner loop fills the gap.
    dc->FillSolidRect(left + 3, top, right - left - 6, 1, color);
    dc->FillSolidRect(left + 3, bottom - 1, right - left - 6, 1, color);
    dc->FillSolidRect(left, top + 3, 1, bottom - top - 6, color);
    dc->FillSolidRect(right - 1, top + 3, 1, bottom - top - 6, color);

    // Each corner mirrors the top-left one: (x, y) offsets from the corner pixel inwards.
    struct Corner {
        int x, y, dx, dy;
    };
    const Corner corners[] = {
        {left, top, 1, 1}, {right - 1, top, -1, 1}, {left, bottom - 1, 1, -1}, {right - 1, bottom - 1, -1, -1}};
    // The corner pixel itself, at offset (0,0), is left untouched, so whatever lies behind it
    // shows through. The outline must therefore be drawn after the face under it.
    for (const Corner& c : corners) {
        SetPixelAlpha(dc, c.x + c.dx, c.y + c.dy, color, kCornerDiagonalAlpha);
        SetPixelAlpha(dc, c.x + c.dx, c.y, color, kCornerFarAlpha);
        SetPixelAlpha(dc, c.x + 2 * c.dx, c.y, color, kCornerNearAlpha);
        SetPixelAlpha(dc, c.x, c.y + c.dy, color, kCornerFarAlpha);
        SetPixelAlpha(dc, c.x, c.y + 2 * c.dy, color, kCornerNearAlpha);
    }
}

// ---- Whidbey -------------------------------------------------------------------------------------

CXTPWhidbeyTheme::CXTPWhidbeyTheme()
{
    // Scheme 0 is kept as the colour scheme here; the Visual Studio looks pick their colours from
    // the system visual style in RefreshMetrics instead.
    m_nColorScheme = 0;
    m_bSeparatorWithoutHighlight = TRUE;
}

// The order matters: the Office 2003 colours are the defaults that RefreshWhidbeyColors partly
// overwrites. The glyph image is built last because it uses m_grcGlyph, which the Luna and Silver
// branches set.
void CXTPWhidbeyTheme::RefreshMetrics()
{
    CXTPOfficeTheme::RefreshMetrics();
    RefreshOffice2003Colors();
    RefreshWhidbeyColors();
    CreateGlyphImage();
}

void CXTPWhidbeyTheme::RefreshWhidbeyColors()
{
    // On a low-colour display the expand button is a flat button face. Otherwise it is a gradient
    // from a window and button-face mix down to the button shadow.
    if (GetColorManager()->IsLowColor())
        m_grcExpandButton.SetStandardSolid(GetColor(COLOR_BTNFACE));
    else
        m_grcExpandButton.SetStandardValue(Mix(GetColor(COLOR_WINDOW), GetColor(COLOR_BTNFACE), 550),
                                           GetColor(COLOR_BTNSHADOW));

    // Schemes other than Luna Blue, Olive and Silver (none, Royale, Aero) keep the Office 2003
    // values here. Only the expand button and icon column are changed for them.
    const int scheme = GetColorManager()->GetCurrentSystemTheme();
    if (scheme == kLunaBlue || scheme == kLunaOlive) {
        m_grcToolBar.SetStandardValue(RGB(250, 249, 245), RGB(192, 192, 168), 0.75f);
        // Blue and Olive share the toolbar, dock, glyph and shadow colours. They differ in the
        // expand button's dark end, in the face gradient, and in the colour-table entries that
        // only Olive sets.
        if (scheme == kLunaBlue)
            m_grcExpandButton.SetStandardValue(RGB(238, 237, 234), RGB(152, 152, 126), 0.75f);
        else
            m_grcExpandButton.SetStandardValue(RGB(238, 237, 234), RGB(176, 172, 158), 0.75f);
        m_grcDockBar.SetStandardValue(RGB(229, 229, 215), RGB(244, 241, 231));
        m_grcExpandedColumn.SetStandardSolid(RGB(204, 199, 186));
        m_grcGlyph.SetStandardValue(RGB(250, 249, 245), RGB(192, 192, 168), 0.75f);
        m_clrToolbarShadow.SetStandardValue(RGB(163, 163, 124));
        if (scheme == kLunaBlue) {
            m_grcFace.SetStandardValue(RGB(247, 245, 249), RGB(122, 121, 153));
        } else {
            m_grcFace.SetStandardValue(RGB(236, 233, 216), RGB(172, 168, 153));
            m_arrColor[31].SetStandardValue(RGB(182, 198, 141));
            m_arrColor[36].SetStandardValue(RGB(182, 198, 141));
            m_arrColor[33].SetStandardValue(RGB(147, 160, 112));
            m_arrColor[47].SetStandardValue(RGB(255, 255, 255));
        }
    } else if (scheme == kLunaSilver) {
        m_grcToolBar.SetStandardValue(RGB(243, 244, 250), RGB(153, 151, 181), 0.75f);
        m_grcExpandButton.SetStandardValue(RGB(179, 178, 200), RGB(118, 116, 146), 0.75f);
        m_grcDockBar.SetStandardValue(RGB(215, 215, 229), RGB(243, 243, 247));
        m_grcExpandedColumn.SetStandardValue(RGB(215, 215, 226), RGB(133, 131, 162));
        m_grcGlyph.SetStandardValue(RGB(232, 232, 241), RGB(176, 174, 197));
        m_clrToolbarShadow.SetStandardValue(RGB(124, 124, 148));
        m_grcFace.SetStandardValue(RGB(247, 245, 249), RGB(122, 121, 153));
        m_arrColor[31].SetStandardValue(RGB(255, 238, 194));
        m_arrColor[36].SetStandardValue(RGB(255, 192, 111));
        m_arrColor[33].SetStandardValue(RGB(254, 128, 62));
        m_arrColor[47].SetStandardValue(RGB(0, 0, 0));
        // These three table entries share one dark blue-grey in the Silver scheme.
        for (int index : {32, 37, 50})
            m_arrColor[index].SetStandardValue(RGB(75, 75, 111));
        m_arrColor[30].SetStandardValue(RGB(219, 218, 228));
        m_arrColor[38].SetStandardValue(RGB(84, 84, 117));
        m_arrColor[39].SetStandardValue(RGB(110, 109, 143));
        m_arrColor[35].SetStandardValue(RGB(141, 141, 141));
        m_arrColor[60].SetStandardValue(RGB(141, 141, 141));
        m_clrTearOffStrip.SetStandardValue(RGB(192, 192, 211));
        m_clrFloatingCaption.SetStandardValue(RGB(122, 121, 153));
        m_arrColor[61].SetStandardValue(RGB(122, 121, 153));
    }
    // The icon column copies the toolbar gradient as it stands after the branches above, including
    // its factor, so it follows the toolbar in every scheme.
    m_grcIconColumn.SetStandardValue(m_grcToolBar.clrLight.GetEffective(), m_grcToolBar.clrDark.GetEffective(),
                                     m_grcToolBar.fGradientFactor);
}

// ---- Visual Studio 2008 --------------------------------------------------------------------------

CXTPVisualStudio2008Theme::CXTPVisualStudio2008Theme()
{
    // The text gap widens the space between the icon column and the captions; separators also
    // start after it, see DrawCommandBarSeparator.
    m_nTextGap = 10;
    // The shadow manager may be absent, so the option is only set when it exists.
    if (m_pShadowManager)
        m_pShadowManager->m_nOptions = kPopupShadowsOnly;
}

void CXTPVisualStudio2008Theme::RefreshMetrics()
{
    // The Whidbey refresh already built the glyph. The lines below then replace its icon-column
    // copy of the toolbar gradient with a blend based on system colours.
    CXTPWhidbeyTheme::RefreshMetrics();

    m_grcIconColumn.SetStandardValue(Mix(GetColor(COLOR_BTNFACE), GetColor(COLOR_WINDOW), 40),
                                     GetColor(COLOR_BTNFACE));
    // These system highlight colours stay in effect for any visual style that the switch below
    // does not name.
    m_grcPopupHighlight.SetStandardSolid(GetColor(COLOR_HIGHLIGHT));
    m_clrPopupHighlightBorder.SetStandardValue(GetColor(COLOR_HIGHLIGHT));
    m_clrPopupHighlightText.SetStandardValue(GetColor(COLOR_HIGHLIGHTTEXT));

    // None of these touches the glyph gradient, so the glyph built above stays valid.
    switch (GetColorManager()->GetCurrentSystemTheme()) {
    case kLunaBlue:
    case kRoyale:
        m_grcPopupHighlight.SetStandardValue(RGB(239, 243, 250), RGB(193, 210, 238));
        m_clrPopupHighlightBorder.SetStandardValue(RGB(152, 181, 226));
        m_clrPopupHighlightText.SetStandardValue(RGB(0, 0, 0));
        m_grcIconColumn.SetStandardSolid(RGB(241, 241, 241));
        m_grcExpandedColumn.SetStandardSolid(RGB(215, 227, 234));
        m_arrColor[56].SetStandardValue(RGB(221, 231, 238));
        break;
    case kLunaOlive:
        m_grcPopupHighlight.SetStandardValue(RGB(239, 242, 227), RGB(194, 207, 158));
        m_clrPopupHighlightBorder.SetStandardValue(RGB(147, 160, 112));
        m_clrPopupHighlightText.SetStandardValue(RGB(0, 0, 0));
        m_grcIconColumn.SetStandardValue(RGB(247, 246, 239), RGB(233, 230, 214));
        break;
    case kLunaSilver:
        m_grcPopupHighlight.SetStandardValue(RGB(255, 246, 204), RGB(255, 194, 115));
        m_clrPopupHighlightBorder.SetStandardValue(RGB(255, 192, 111));
        m_clrPopupHighlightText.SetStandardValue(RGB(0, 0, 0));
        m_grcIconColumn.SetStandardValue(RGB(232, 233, 242), RGB(193, 193, 211));
        m_arrColor[39].SetStandardValue(RGB(110, 109, 143));
        m_grcPopuped.SetStandardValue(RGB(232, 233, 241), RGB(192, 191, 209));
        break;
    // Only Aero turns m_bSchemeColorsApplied on here. The hot menu-bar item then uses the
    // hot-highlight gradient set just below instead of a solid colour.
    case kAero: {
        m_grcPopupHighlight.SetStandardValue(RGB(241, 248, 251), RGB(186, 228, 246));
        m_clrPopupHighlightBorder.SetStandardValue(RGB(150, 217, 249));
        m_clrPopupHighlightText.SetStandardValue(RGB(0, 0, 0));
        m_grcIconColumn.SetStandardValue(RGB(244, 247, 252), RGB(212, 216, 230));
        m_grcDockBar.SetStandardValue(RGB(233, 236, 250), RGB(244, 247, 252));
        m_grcToolBar.SetStandardValue(RGB(250, 250, 253), RGB(196, 203, 219), 0.75f);
        m_clrToolbarShadow.SetStandardValue(RGB(181, 190, 206));
        m_grcPopuped.SetStandardValue(RGB(255, 255, 255), RGB(118, 184, 219));
        m_clrFloatingCaption.SetStandardValue(RGB(128, 128, 128));
        m_grcExpandButton.SetStandardValue(RGB(195, 202, 218), RGB(233, 236, 250), 0.75f);
        m_clrStatusPaneBorder.SetStandardValue(RGB(160, 160, 180));
        m_pShadowManager->m_clrShadow = RGB(0, 0, 0);
        m_grcFace.SetStandardValue(RGB(244, 247, 252), RGB(113, 124, 152));
        static const struct {
            int index;
            COLORREF value;
        } kAeroColors[] = {
            {30, RGB(233, 236, 250)}, {31, RGB(182, 228, 247)}, {32, RGB(41, 153, 255)}, {33, RGB(206, 237, 250)},
            {36, RGB(206, 237, 250)}, {37, RGB(48, 127, 177)},  {38, RGB(160, 160, 180)}, {39, RGB(160, 160, 180)},
            {40, RGB(128, 128, 128)}, {41, RGB(240, 240, 240)}, {43, RGB(160, 160, 160)}, {47, RGB(0, 0, 0)},
            {50, RGB(41, 153, 255)},  {53, RGB(240, 240, 240)},
        };
        // Each table entry overwrites one slot of the colour table with its Aero value.
        for (const auto& entry : kAeroColors)
            m_arrColor[entry.index].SetStandardValue(entry.value);
        m_grcCheckedHighlight.SetStandardValue(RGB(237, 248, 253), RGB(129, 192, 224));
        m_grcPressedHighlight.SetStandardValue(RGB(228, 245, 252), RGB(124, 177, 204));
        m_grcHotHighlight.SetStandardValue(RGB(237, 248, 253), RGB(129, 192, 224));
        m_bSchemeColorsApplied = TRUE;
        break;
    }
    default:
        break;
    }
}

COLORREF CXTPVisualStudio2008Theme::GetRectangleTextColor(BOOL selected, BOOL pressed, BOOL enabled, BOOL checked,
                                                          BOOL popuped, int barType, int barPosition)
{
    // The caption takes the popup highlight colour only for a hot, enabled, unpressed item on a
    // popup shown as a popup. Everything else uses the Office 2003 text colour.
    if (IsPopupAtPopupPosition(barType, barPosition) && selected && enabled && !pressed)
        return m_clrPopupHighlightText.GetEffective();
    return CXTPOffice2003Theme::GetRectangleTextColor(selected, pressed, enabled, checked, popuped, barType,
                                                      barPosition);
}

void CXTPVisualStudio2008Theme::DrawRectangle(CDC* dc, CRect rect, BOOL selected, BOOL pressed, BOOL enabled,
                                              BOOL checked, BOOL popuped, int barType, int barPosition)
{
    // This branch handles popup bars; the next two branches handle menu-bar and popuped items on
    // other bars.
    if (barType == xtpBarTypePopup) {
        // The face fills the rectangle less one pixel on each side, and the rounded outline is
        // drawn afterwards. That way its blended corner pixels mix with the new face, not with the
        // old background.
        if (barPosition == xtpBarPopup && selected && !checked && !pressed) {
            CRect face = rect;
            face.DeflateRect(1, 1);
            GetDrawHelpers()->GradientFillColorGradient(dc, &face, m_grcPopupHighlight, FALSE);
            DrawRoundedOutline(dc, rect, m_clrPopupHighlightBorder.GetEffective());
            return;
        }
        CXTPOffice2003Theme::DrawRectangle(dc, rect, selected, pressed, enabled, checked, popuped, barType,
                                           barPosition);
        return;
    }
    // Hot menu-bar item: a white frame, an inner frame in colour 32, then the face. For a 40x20
    // rectangle the white lines are 38 long, the inner frame is 38x18 and the face is 36x16.
    if (barType == xtpBarTypeMenuBar && selected && enabled && !checked && !pressed) {
        const COLORREF white = GetColor(COLOR_WINDOW);
        const COLORREF frame = GetColor(32);
        const int w = rect.Width();
        const int h = rect.Height();
        // The white outer frame leaves its corner pixels to what lies behind.
        dc->FillSolidRect(rect.left + 1, rect.top, w - 2, 1, white);
        dc->FillSolidRect(rect.left + 1, rect.bottom - 1, w - 2, 1, white);
        dc->FillSolidRect(rect.left, rect.top + 1, 1, h - 2, white);
        dc->FillSolidRect(rect.right - 1, rect.top + 1, 1, h - 2, white);
        CRect inner = rect;
        inner.DeflateRect(1, 1);
        FillRectAndFrameRgb(dc, inner, frame, -1);
        // The inner frame's four corner pixels become a half-and-half mix of the frame colour and
        // white, which softens the corners.
        const COLORREF corner = BlendColors(frame, white, 0.5);
        dc->SetPixel(inner.left, inner.top, corner);
        dc->SetPixel(inner.right - 1, inner.top, corner);
        dc->SetPixel(inner.left, inner.bottom - 1, corner);
        dc->SetPixel(inner.right - 1, inner.bottom - 1, corner);
        inner.DeflateRect(1, 1);
        // An open menu keeps the popuped gradient. Otherwise the hot gradient is used when scheme
        // colours are applied, and a solid fill of colour 31 when they are not.
        if (popuped)
            GetDrawHelpers()->GradientFillColorGradient(dc, &inner, m_grcPopuped, FALSE);
        else if (m_bSchemeColorsApplied)
            GetDrawHelpers()->GradientFillColorGradient(dc, &inner, m_grcHotHighlight, FALSE);
        else
            dc->FillSolidRect(&inner, GetColor(31));
        return;
    }
    // Here the bar is not a popup and the item is not the hot menu-bar case. Any enabled item with
    // an open popup gets the popuped gradient framed in colour 32.
    if (popuped && enabled) {
        GetDrawHelpers()->GradientFillColorGradient(dc, &rect, m_grcPopuped, FALSE);
        FillRectAndFrame(dc, rect, 32, -1);
        return;
    }
    CXTPOffice2003Theme::DrawRectangle(dc, rect, selected, pressed, enabled, checked, popuped, barType, barPosition);
}

CSize CXTPVisualStudio2008Theme::DrawCommandBarSeparator(CDC* dc, CXTPCommandBar* bar, CXTPControl* control,
                                                         BOOL draw)
{
    // Measuring, with draw FALSE, and all non-popup bars go to the base. The base therefore
    // supplies the size, and this path only draws and returns zero.
    if (!dc || !draw || !control || !IsPopupAtPopupPosition(bar))
        return CXTPOffice2003Theme::DrawCommandBarSeparator(dc, bar, control, draw);
    const CRect c = control->GetRect();
    const CRect row = control->GetLayoutRect();
    // A wrapped control starts a new column, so the separator runs vertically beside it, spanning
    // the layout row plus one pixel above and below.
    if (control->GetWrap()) {
        VerticalLine(dc, c.left - 2, row.top - 1, row.bottom + 1, 39);
        VerticalLine(dc, c.left - 1, row.top - 1, row.bottom + 1, COLOR_BTNHIGHLIGHT);
    } else {
        // The horizontal line starts past the icon column and text gap. For example, with c.left
        // 2, an icon column of 22 and a gap of 10, it starts at x 33 and runs to c.right + 1.
        const int x1 = c.left + GetIconColumnWidth(bar) + m_nTextGap - 1;
        HorizontalLine(dc, x1, c.top - 2, c.right + 1, 39);
        HorizontalLine(dc, x1, c.top - 1, c.right + 1, COLOR_BTNHIGHLIGHT);
    }
    return CSize(0, 0);
}

// The vertical flag is ignored. Any control whose parent is a popup bar gets its exclusion
// rectangle widened by one pixel on the left and right; other controls are left unchanged.
void CXTPVisualStudio2008Theme::AdjustPopupExclusionRect(CRect& rect, CXTPControl* control, BOOL)
{
    CXTPCommandBar* bar = control ? control->GetParent() : nullptr;
    if (bar && bar->GetType() == xtpBarTypePopup)
        rect.InflateRect(1, 0);
}

CRect CXTPVisualStudio2008Theme::GetCommandBarMargins(CXTPCommandBar* bar)
{
    // Only popups shown as popups get these margins: 4 pixels left and right, 3 pixels top and
    // bottom.
    if (IsPopupAtPopupPosition(bar))
        return CRect(4, 3, 4, 3);
    return CXTPOffice2003Theme::GetCommandBarMargins(bar);
}

void CXTPVisualStudio2008Theme::FillIconColumn(CDC* dc, int left, int top, int width, int height, BOOL flag)
{
    const CRect column(left, top, left + width, top + height);
    // A non-zero flag selects the expanded-column gradient instead of the normal icon-column one.
    GetDrawHelpers()->GradientFillColorGradient(dc, &column, flag ? m_grcExpandedColumn : m_grcIconColumn, TRUE);
    // The two lines fall just past the column, at right and right + 1, so they lie outside the
    // width the caller passed.
    VerticalLine(dc, column.right, top, top + height, 39);
    VerticalLine(dc, column.right + 1, top, top + height, COLOR_BTNHIGHLIGHT);
}

// ---- Visual Studio 2010 --------------------------------------------------------------------------

CXTPVisualStudio2010Theme::CXTPVisualStudio2010Theme()
{
    // Same popup-only shadows and 10-pixel text gap as the 2008 theme. It also drops the highlight
    // line from grippers and separators, and enables the themed status bar that the size grip
    // below depends on.
    m_nTextGap = 10;
    if (m_pShadowManager)
        m_pShadowManager->m_nOptions = kPopupShadowsOnly;
    m_bGripperWithoutHighlight = TRUE;
    m_bSeparatorWithoutHighlight = TRUE;
    m_bUseStatusBarTheme = TRUE;
    m_nSeparatorInset = 2;
}

void CXTPVisualStudio2010Theme::RefreshMetrics()
{
    // This theme derives from Office 2003 directly, so none of the Whidbey scheme colours apply.
    // Every value here is fixed rather than chosen by visual style.
    CXTPOfficeTheme::RefreshMetrics();
    RefreshOffice2003Colors();

    m_grcToolBar.SetStandardSolid(RGB(188, 199, 216));
    m_grcDockBar.SetStandardSolid(RGB(156, 170, 193));
    // This is only a starting value. The flag is reset from the OS version further down, after the
    // colour table is filled.
    m_bSchemeColorsApplied = FALSE;
    // Slot 55 follows the dark end of the colour manager's gradient 1, so it tracks that gradient
    // rather than a fixed value.
    m_arrColor[55].SetStandardValue(GetColorManager()->Gradient(1).clrDark.GetEffective());
    m_clrToolbarShadow.SetStandardValue(RGB(201, 210, 225));
    m_clrFloatingCaption.SetStandardValue(RGB(72, 92, 127));
    m_grcPopuped.SetStandardSolid(RGB(233, 236, 238));
    m_grcExpandButton.SetStandardSolid(RGB(213, 220, 232));
    m_grcExpandedColumn.SetStandardValue(RGB(203, 221, 246), RGB(121, 161, 220));
    m_grcGlyph.SetStandardValue(RGB(227, 239, 254), RGB(129, 169, 226));
    m_pShadowManager->m_clrShadow = RGB(0, 0, 0);
    m_grcFace.SetStandardValue(RGB(221, 227, 235), RGB(95, 100, 108));
    m_clrTearOffStrip.SetStandardValue(RGB(169, 199, 240));

    static const struct {
        int index;
        COLORREF value;
    } kColors[] = {
        {12, RGB(47, 65, 95)},    {30, RGB(188, 199, 216)}, {31, RGB(255, 243, 206)}, {32, RGB(231, 195, 99)},
        {33, RGB(255, 235, 165)}, {36, RGB(255, 239, 189)}, {37, RGB(229, 195, 101)}, {38, RGB(97, 115, 140)},
        {39, RGB(133, 145, 162)}, {40, RGB(128, 128, 128)}, {41, RGB(221, 226, 232)}, {43, RGB(155, 167, 183)},
        {47, RGB(0, 0, 0)},       {50, RGB(229, 195, 101)}, {51, RGB(156, 170, 193)}, {52, RGB(96, 114, 140)},
        {53, RGB(133, 145, 162)}, {56, RGB(233, 236, 238)}, {35, RGB(128, 128, 128)}, {58, RGB(128, 128, 128)},
        {60, RGB(128, 128, 128)},
    };
    for (const auto& entry : kColors)
        m_arrColor[entry.index].SetStandardValue(entry.value);
    // Slot 61 is copied from the floating caption colour, so it must come after the caption is set
    // above.
    m_arrColor[61].SetStandardValue(m_clrFloatingCaption.GetEffective());

    m_grcIconColumn.SetStandardSolid(RGB(233, 236, 238));

    // On Vista or later the hot items get gradients and the menu bar gets a gradient background.
    // On older systems solid fills are used, and the block below changes the bar colours.
    m_bSchemeColorsApplied = GetOsVersionCache().IsVistaOrLater();
    m_grcCheckedHighlight.SetStandardValue(RGB(255, 251, 241), RGB(255, 238, 190));
    m_grcPressedHighlight.SetStandardSolid(RGB(255, 232, 166));
    m_grcHotHighlight.SetStandardValue(RGB(255, 252, 242), RGB(255, 236, 181));

    m_clrStatusPaneBorder.SetStandardValue(RGB(41, 57, 85));
    m_clrStatusTextColor = RGB(255, 255, 255);
    m_arrColor[46].SetStandardValue(RGB(28, 42, 63));
    m_clrPopupSeparator.SetStandardValue(RGB(190, 195, 203));

    if (!m_bSchemeColorsApplied) {
        // Before Vista the bars sit on the classic grey-blue of that system's frame.
        m_grcDockBar.SetStandardSolid(RGB(173, 186, 206));
        m_grcToolBar.SetStandardSolid(RGB(189, 199, 222));
        m_clrToolbarShadow.SetStandardValue(RGB(206, 211, 231));
        m_arrColor[41].SetStandardValue(RGB(239, 239, 239));
        m_arrColor[43].SetStandardValue(RGB(156, 166, 181));
        m_arrColor[38].SetStandardValue(RGB(99, 113, 140));
        m_arrColor[39].SetStandardValue(RGB(132, 146, 165));
        m_arrColor[46].SetStandardValue(RGB(24, 40, 57));
        m_clrPopupSeparator.SetStandardValue(RGB(189, 195, 206));
    }
    // The glyph is built last, from the m_grcGlyph value set earlier in this method.
    CreateGlyphImage();
}

void CXTPVisualStudio2010Theme::DrawRectangle(CDC* dc, CRect rect, BOOL selected, BOOL pressed, BOOL enabled,
                                              BOOL checked, BOOL popuped, int barType, int barPosition)
{
    // Face fill shared by both hot cases: the hot gradient when scheme colours are applied,
    // otherwise a solid fill of colour 31.
    auto highlight = [&](CRect face) {
        if (m_bSchemeColorsApplied)
            GetDrawHelpers()->GradientFillColorGradient(dc, &face, m_grcHotHighlight, FALSE);
        else
            dc->FillSolidRect(&face, GetColor(31));
    };
    // A hot popup item that is not checked or pressed gets the face first and the outline after.
    // Unlike 2008, this path does not check enabled.
    if (IsPopupAtPopupPosition(barType, barPosition) && selected && !checked && !pressed) {
        CRect face = rect;
        face.DeflateRect(1, 1);
        highlight(face);
        DrawRoundedOutline(dc, rect, GetColor(32));
        return;
    }
    // For the hot menu-bar item, the outline is drawn first. The face's corner pixels are where
    // the outline put its diagonal pixels, so the face fill leaves those corners out to keep them.
    if (barType == xtpBarTypeMenuBar && selected && enabled && !checked && !pressed && !popuped) {
        DrawRoundedOutline(dc, rect, GetColor(32));
        CRect face = rect;
        face.DeflateRect(1, 1);
        // The caller's clipping comes back afterwards: only the corners were taken out.
        CXTPSavedDC saved(dc);
        ExcludeRectCorners(dc, face);
        highlight(face);
        return;
    }
    CXTPOffice2003Theme::DrawRectangle(dc, rect, selected, pressed, enabled, checked, popuped, barType, barPosition);
}

CSize CXTPVisualStudio2010Theme::DrawCommandBarSeparator(CDC* dc, CXTPCommandBar* bar, CXTPControl* control,
                                                         BOOL draw)
{
    // Unlike 2008, every popup bar qualifies whatever its position. Measuring and other bar types
    // go to the base, which supplies the size.
    if (!dc || !draw || !control || !bar || bar->GetType() != xtpBarTypePopup)
        return CXTPOffice2003Theme::DrawCommandBarSeparator(dc, bar, control, draw);
    const CRect c = control->GetRect();
    const CRect row = control->GetLayoutRect();
    const COLORREF color = m_clrPopupSeparator.GetEffective();
    if (control->GetWrap()) {
        // A single one-pixel line in the popup separator colour, covering the row height plus one
        // pixel above and below.
        dc->FillSolidRect(c.left - 2, row.top - 1, 1, row.Height() + 2, color);
    } else {
        const int x1 = c.left + GetIconColumnWidth(bar) + m_nTextGap - 1;
        // The width is measured from x1, so the line ends at c.right + 1, just like the 2008
        // version.
        dc->FillSolidRect(x1, c.top - 2, c.right + 1 - x1, 1, color);
    }
    return CSize(0, 0);
}

CRect CXTPVisualStudio2010Theme::GetCommandBarMargins(CXTPCommandBar* bar)
{
    // Popups shown as popups get 3-pixel margins on every side.
    if (IsPopupAtPopupPosition(bar))
        return CRect(3, 3, 3, 3);
    return CXTPOffice2003Theme::GetCommandBarMargins(bar);
}

void CXTPVisualStudio2010Theme::DrawCommandBarFrame(CDC* dc, CXTPCommandBar* bar)
{
    const CRect client = ClientRectOf(bar);
    const int position = bar->GetPosition();
    // A docked menu bar has no rounded frame, only a background. The gradient is used with scheme
    // colours; otherwise the dock's dark colour is a solid fill.
    if (bar->GetType() == xtpBarTypeMenuBar && position != xtpBarFloating) {
        if (m_bSchemeColorsApplied) {
            // The gradient's last argument is TRUE for bars docked to a side or shown at the popup
            // position.
            const BOOL horizontal = IsSideDocked(position) || position == xtpBarPopup;
            GetDrawHelpers()->GradientFill(dc, &client, RGB(200, 209, 224), RGB(174, 185, 205), horizontal);
        } else {
            dc->FillSolidRect(&client, m_grcDockBar.clrDark.GetEffective());
        }
        return;
    }
    // Floating menu bars, floating and popup bars, and any position past the popup position all
    // get the Office 2003 frame. Only docked toolbars reach the code below.
    if (bar->GetType() == xtpBarTypeMenuBar || position == xtpBarFloating || position == xtpBarPopup ||
        position > xtpBarPopup) {
        CXTPOffice2003Theme::DrawCommandBarFrame(dc, bar);
        return;
    }

    const COLORREF face = m_grcToolBar.clrDark.GetEffective();
    const int l = client.left;
    const int t = client.top;
    const int r = client.right;
    const int b = client.bottom;
    dc->FillSolidRect(&client, GetColor(COLOR_BTNFACE));
    CWnd* parent = bar->GetParent();
    // Top or bottom docked: the face is a rounded block from l+2 to r, with its top and bottom
    // rows shortened by one pixel at each end. The outline is drawn over it last, so its corner
    // pixels blend with the face.
    if (position == xtpBarTop || position == xtpBarBottom) {
        FillDockBarGradient(dc, bar, client);
        dc->FillSolidRect(l + 3, t + 1, r - 1 - (l + 3), 1, face);
        dc->FillSolidRect(l + 2, t + 2, r - (l + 2), b - 1 - (t + 2), face);
        dc->FillSolidRect(l + 3, b - 1, r - 1 - (l + 3), 1, face);
        DrawRoundedOutline(dc, l + 2, t + 1, r, b, m_clrToolbarShadow.GetEffective());
        return;
    }
    // Side-docked toolbars use a solid dark dock fill when the parent's style has all bits of
    // 0x4100 set. Otherwise they use the dock gradient, as top and bottom bars do.
    if (parent && (parent->GetStyle() & 0x4100) == 0x4100)
        dc->FillSolidRect(&client, m_grcDockBar.clrDark.GetEffective());
    else
        FillDockBarGradient(dc, bar, client);
    // This is the same rounded block, shifted one pixel left and one pixel down compared with the
    // top and bottom case.
    dc->FillSolidRect(l + 2, t + 2, r - 1 - (l + 2), 1, face);
    dc->FillSolidRect(l + 1, t + 3, r - (l + 1), b - 1 - (t + 3), face);
    dc->FillSolidRect(l + 2, b - 1, r - 1 - (l + 2), 1, face);
    DrawRoundedOutline(dc, l + 1, t + 2, r, b, m_clrToolbarShadow.GetEffective());
}

void CXTPVisualStudio2010Theme::FillStatusBarBackground(CDC* dc, CWnd* statusBar)
{
    // Without a window handle the rectangle stays empty, so nothing visible is filled.
    CRect client(0, 0, 0, 0);
    if (statusBar && statusBar->GetSafeHwnd())
        statusBar->GetClientRect(&client);
    dc->FillSolidRect(&client, kVs2010StatusBar);
}

void CXTPVisualStudio2010Theme::DrawStatusBarSizeGrip(CDC* dc, CRect clientRect)
{
    // The dotted grip is drawn only while the themed status bar is on and its theme handle is
    // open. Otherwise the Office 2003 grip is drawn.
    if (!m_bUseStatusBarTheme || !m_themeStatus->GetThemeHandle()) {
        CXTPOffice2003Theme::DrawStatusBarSizeGrip(dc, clientRect);
        return;
    }
    // Rows climb 3 pixels from bottom - 4 and dots step 3 pixels left from right - 4. For a corner
    // at (100, 20), row 0 has dots at x 96, 93, 90 and 87 on y 16, and row 3 has a single dot at x
    // 96 on y 7.
    for (int row = 0; row < kGripRows; ++row) {
        const int y = clientRect.bottom - 4 - kGripStep * row;
        for (int k = 0; k < kGripRows - row; ++k) {
            const int x = clientRect.right - 4 - kGripStep * k;
            // Each dot is 2x2 pixels, light at the top left and darker at the bottom right, which
            // makes it look raised against the dark bar.
            dc->SetPixel(x, y, RGB(248, 249, 250));
            dc->SetPixel(x + 1, y, RGB(198, 206, 221));
            dc->SetPixel(x, y + 1, RGB(227, 231, 238));
            dc->SetPixel(x + 1, y + 1, RGB(170, 183, 205));
        }
    }
}
