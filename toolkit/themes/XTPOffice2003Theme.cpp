/*
 * Draws the Office 2003 look of command bars: gradient faces for docked and floating toolbars,
 * dock bars, the message bar and the status bar, plus grippers, separators, tear-off strips and
 * the expand button. RefreshMetrics runs the Office theme's refresh, then RefreshOffice2003Colors
 * sets system-derived gradients and, for system schemes 1 to 5, overwrites them from the kSchemes
 * and kSchemeColors tables. CreateGlyphImage then builds the popup expand glyph from the refreshed
 * glyph gradient. m_bSchemeColorsApplied, set by that refresh, decides in DrawRectangle, the
 * dialog-bar gripper and the expand button whether highlight gradients or plain colour-table fills
 * are used. Cases the code does not handle itself fall through to CXTPOfficeTheme.
 */
#include "toolkit/themes/XTPOffice2003Theme.h"

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPDockBar.h"
#include "toolkit/commandbars/XTPMessageBar.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPShadowManager.h"

#include "framework/window/WinThread.h"

#include <algorithm>

namespace {

// The visual style's status-bar gripper: part 3, drawn over the status bar's last 18 pixels.
constexpr int kStatusStyleGripperPart = 3;
constexpr int kStatusStyleGripperWidth = 18;

// A right dock bar carries both of these window-style bits.
constexpr DWORD kRightDockStyle = 0x4100;

// The four docking flags of a bar.
constexpr DWORD kDockingFlags = 0xF;

// The expand button of a toolbar and the expand item of a popup.
constexpr int kExpandButtonExtent = 12;
// Height that DrawSpecialControl returns for kind 1, whether it measures or draws.
constexpr int kExpandItemHeight = 18;

// Intensity of each glyph pixel, one row per pixel column x, entries for y = 0..15. 255 is
// outside the glyph (the mask); v runs from the second gradient colour at 0 towards the first.
constexpr unsigned char kGlyphTable[16][16] = {
    {255, 255, 255, 255, 252, 234, 198, 180, 180, 180, 198, 252, 255, 255, 255, 255},
    {255, 255, 255, 234, 234, 234, 234, 198, 180, 144, 126, 126, 198, 255, 255, 255},
    {255, 255, 234, 252, 252, 234, 234, 198, 180, 144, 126, 108, 90, 144, 255, 255},
    {255, 234, 252, 252, 252, 234, 234, 198, 180, 144, 126, 108, 90, 54, 126, 255},
    {234, 252, 252, 252, 252, 234, 234, 198, 180, 144, 126, 108, 90, 54, 36, 234},
    {234, 252, 252, 252, 252, 234, 234, 198, 180, 144, 126, 108, 72, 54, 36, 90},
    {234, 234, 234, 234, 234, 234, 198, 180, 144, 144, 126, 108, 72, 36, 18, 36},
    {198, 234, 234, 234, 198, 198, 198, 180, 144, 126, 126, 72, 54, 36, 18, 18},
    {198, 198, 198, 198, 198, 180, 180, 144, 126, 126, 108, 72, 54, 18, 18, 0},
    {198, 180, 180, 180, 180, 180, 144, 126, 126, 108, 90, 54, 36, 18, 0, 0},
    {198, 144, 144, 144, 144, 144, 126, 126, 108, 108, 72, 54, 36, 18, 0, 54},
    {252, 144, 126, 126, 126, 126, 108, 108, 90, 90, 54, 36, 18, 0, 0, 180},
    {255, 198, 108, 108, 108, 108, 90, 90, 90, 72, 54, 36, 18, 0, 72, 255},
    {255, 255, 180, 108, 90, 90, 90, 72, 72, 54, 36, 18, 0, 54, 255, 255},
    {255, 255, 255, 198, 90, 72, 72, 72, 54, 36, 36, 18, 108, 255, 255, 255},
    {255, 255, 255, 255, 252, 180, 108, 72, 54, 90, 126, 234, 255, 255, 255, 255},
};
// Both sides of the glyph bitmap and of the image-list cell; GlyphPixel reads kGlyphTable[x][y]
// with x and y below this value.
constexpr int kGlyphSide = 16;
static_assert(sizeof(kGlyphTable) == kGlyphSide * kGlyphSide, "one intensity per glyph pixel");

// One column of a colour scheme: blue (schemes 1, 4, 5), olive (2), silver (3).
struct SchemeGradient {
    // Ends of a gradient and its factor, handed unchanged to SetStandardValue by SetGradient.
    COLORREF first, second;
    float factor;
};
struct SchemeValues {
    // The kSchemes initialisers are positional, so each row must list seven gradients and then
    // five colours, in this field order.
    SchemeGradient dockBar, toolBar, expandButton, glyph, expandedColumn, popuped, face;
    COLORREF toolbarShadow, floatingCaption, statusPaneBorder, tearOffStrip, shadow;
};
// Indexed by the column that RefreshOffice2003Colors derives from the system scheme number.
constexpr SchemeValues kSchemes[3] = {
    {{RGB(158, 190, 245), RGB(196, 218, 250), 0.5f}, {RGB(221, 236, 254), RGB(129, 169, 226), 0.75f},
     {RGB(117, 166, 241), RGB(0, 53, 145), 0.75f}, {RGB(227, 239, 254), RGB(129, 169, 226), 0.5f},
     {RGB(203, 221, 246), RGB(121, 161, 220), 0.5f}, {RGB(227, 239, 255), RGB(147, 181, 231), 0.5f},
     {RGB(233, 236, 242), RGB(97, 122, 172), 0.5f}, RGB(59, 97, 156), RGB(42, 102, 201), RGB(211, 211, 211),
     RGB(169, 199, 240), RGB(22, 30, 54)},
    {{RGB(217, 217, 167), RGB(242, 241, 228), 0.5f}, {RGB(244, 247, 222), RGB(183, 198, 145), 0.3f},
     {RGB(176, 194, 140), RGB(96, 119, 107), 0.3f}, {RGB(236, 240, 213), RGB(184, 198, 147), 0.5f},
     {RGB(230, 230, 209), RGB(164, 180, 120), 0.3f}, {RGB(236, 240, 213), RGB(194, 206, 159), 0.5f},
     {RGB(243, 244, 240), RGB(131, 144, 113), 0.5f}, RGB(96, 128, 88), RGB(116, 134, 94), RGB(211, 211, 211),
     RGB(197, 212, 159), RGB(31, 34, 25)},
    {{RGB(215, 215, 229), RGB(243, 243, 247), 0.5f}, {RGB(249, 249, 255), RGB(156, 155, 183), 0.75f},
     {RGB(179, 178, 200), RGB(118, 116, 146), 0.75f}, {RGB(232, 232, 241), RGB(176, 174, 197), 0.5f},
     {RGB(215, 215, 226), RGB(133, 131, 162), 0.5f}, {RGB(233, 231, 241), RGB(186, 185, 205), 0.5f},
     {RGB(247, 245, 249), RGB(122, 121, 153), 0.5f}, RGB(124, 124, 148), RGB(122, 121, 153), RGB(236, 234, 218),
     RGB(192, 192, 211), RGB(36, 32, 41)},
};

// Colour-table entries a scheme sets, one value per column (blue, olive, silver).
struct SchemeColor {
    // Slot in m_arrColor that RefreshOffice2003Colors overwrites.
    int index;
    COLORREF values[3];
};
// Every entry is applied whenever a scheme 1 to 5 is active, taking the value of that scheme's
// column; slots not listed keep their earlier value.
constexpr SchemeColor kSchemeColors[] = {
    {12, {RGB(144, 153, 174), RGB(151, 160, 123), RGB(155, 154, 179)}},
    {30, {RGB(196, 219, 249), RGB(209, 222, 173), RGB(219, 218, 228)}},
    {31, {RGB(255, 238, 194), RGB(255, 238, 194), RGB(255, 238, 194)}},
    {32, {RGB(0, 0, 128), RGB(63, 93, 56), RGB(75, 75, 111)}},
    {33, {RGB(254, 128, 62), RGB(254, 128, 62), RGB(254, 128, 62)}},
    {36, {RGB(255, 192, 111), RGB(255, 192, 111), RGB(255, 192, 111)}},
    {37, {RGB(0, 0, 128), RGB(63, 93, 56), RGB(75, 75, 111)}},
    {38, {RGB(39, 65, 118), RGB(81, 94, 51), RGB(84, 84, 117)}},
    {39, {RGB(106, 140, 203), RGB(96, 128, 88), RGB(110, 109, 143)}},
    {40, {RGB(109, 150, 208), RGB(159, 174, 122), RGB(168, 167, 190)}},
    {41, {RGB(246, 246, 246), RGB(244, 244, 238), RGB(253, 250, 255)}},
    {43, {RGB(0, 45, 150), RGB(117, 141, 94), RGB(124, 124, 148)}},
    {47, {RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0)}},
    {50, {RGB(0, 0, 128), RGB(63, 93, 56), RGB(75, 75, 111)}},
    {51, {RGB(216, 231, 252), RGB(226, 231, 191), RGB(223, 223, 234)}},
    {52, {RGB(158, 190, 245), RGB(171, 192, 138), RGB(177, 176, 195)}},
    {53, {RGB(203, 225, 252), RGB(216, 227, 182), RGB(214, 211, 231)}},
    {56, {RGB(189, 211, 247), RGB(222, 227, 189), RGB(214, 215, 231)}},
};

// Copies one table gradient into a paint-manager gradient as its standard value.
void SetGradient(CXTPPaintManagerColorGradient& gradient, const SchemeGradient& values)
{
    gradient.SetStandardValue(values.first, values.second, values.factor);
}

}    // namespace

// ---- construction and colours --------------------------------------------------------------------

CXTPOffice2003Theme::CXTPOffice2003Theme()
{
    // RefreshOffice2003Colors does not change the three highlight gradients set here.
    // DrawRectangle, the dialog-bar gripper and the expand button read them when scheme colours
    // are applied.
    m_iconOptions.bUseFadedIcons = FALSE;
    m_iconOptions.bIconsWithShadow = FALSE;
    m_bUseStatusBarTheme = TRUE;
    m_bSeparatorWithoutHighlight = FALSE;
    m_bGripperWithoutHighlight = FALSE;
    m_nSeparatorInset = 4;
    m_grcCheckedHighlight.SetStandardValue(RGB(255, 213, 140), RGB(255, 173, 85));
    m_grcPressedHighlight.SetStandardValue(RGB(254, 142, 75), RGB(255, 207, 139));
    m_grcHotHighlight.SetStandardValue(RGB(255, 242, 200), RGB(255, 212, 151));
}

CXTPOffice2003Theme::~CXTPOffice2003Theme() = default;

// Order matters: CreateGlyphImage paints from m_grcGlyph, so it must run after
// RefreshOffice2003Colors has set that gradient.
void CXTPOffice2003Theme::RefreshMetrics()
{
    CXTPOfficeTheme::RefreshMetrics();
    RefreshOffice2003Colors();
    CreateGlyphImage();
}

void CXTPOffice2003Theme::RefreshOffice2003Colors()
{
    // The status bar follows the main window's visual style.
    m_themeStatus->CloseThemeData();
    // Closing first means each refresh reopens the STATUS class against the current main window.
    // With no main window a null handle is passed.
    CWnd* mainWindow = AfxGetMainWnd();
    m_themeStatus->OpenThemeData(mainWindow ? mainWindow->GetSafeHwnd() : nullptr, L"STATUS");

    // System-derived defaults; they stay in force when no scheme 1 to 5 is active.
    const COLORREF window = GetColor(COLOR_WINDOW);
    const COLORREF face = GetColor(COLOR_BTNFACE);
    m_grcExpandedColumn.SetStandardValue(Mix(window, GetColor(42), 550), GetColor(42));
    m_grcToolBar.SetStandardValue(Mix(face, window, 205), face);
    m_grcDockBar.SetStandardValue(face, Mix(face, window, 205));
    m_clrTearOffStrip.SetStandardValue(GetColor(30));
    m_clrToolbarShadow.SetStandardValue(GetColor(30));
    m_clrFloatingCaption.SetStandardValue(GetColor(COLOR_BTNSHADOW));
    m_grcPopuped.SetStandardValue(GetColor(41), Mix(window, face, 550));
    m_grcExpandButton.SetStandardValue(Mix(GetColor(51), GetColor(COLOR_BTNSHADOW), 51), GetColor(COLOR_BTNSHADOW));
    // Cleared on every refresh so that the flag reflects only the current scheme. The scheme
    // branch below sets it again.
    m_bSchemeColorsApplied = FALSE;
    m_grcGlyph.SetStandardValue(GetColor(41), Mix(window, face, 550));
    m_clrStatusPaneBorder.SetStandardValue(Mix(face, window, 70));
    m_arrColor[55].SetStandardValue(GetColorManager()->Gradient(1).clrDark.GetEffective());

    // Low-colour displays get solid faces. When a scheme 1 to 5 is also active, that scheme's
    // gradients below replace these solids.
    if (GetColorManager()->IsLowColor()) {
        // A palette display dithers gradients into noise.
        m_grcToolBar.SetStandardSolid(face);
        m_grcDockBar.SetStandardSolid(face);
        m_grcPopuped.SetStandardSolid(face);
        m_grcExpandButton.SetStandardSolid(face);
    }

    // Scheme numbers outside 1 to 5 keep the defaults. Scheme 2 maps to olive column 1, scheme 3
    // to silver column 2, and schemes 1, 4 and 5 to blue column 0; for example scheme 4 reads
    // kSchemes[0].
    const int scheme = GetCurrentSystemTheme();
    if (scheme >= 1 && scheme <= 5) {
        const int column = scheme == 2 ? 1 : scheme == 3 ? 2 : 0;
        const SchemeValues& values = kSchemes[column];
        SetGradient(m_grcDockBar, values.dockBar);
        SetGradient(m_grcToolBar, values.toolBar);
        SetGradient(m_grcExpandButton, values.expandButton);
        SetGradient(m_grcGlyph, values.glyph);
        SetGradient(m_grcExpandedColumn, values.expandedColumn);
        SetGradient(m_grcPopuped, values.popuped);
        SetGradient(m_grcFace, values.face);
        m_clrToolbarShadow.SetStandardValue(values.toolbarShadow);
        m_clrFloatingCaption.SetStandardValue(values.floatingCaption);
        m_clrStatusPaneBorder.SetStandardValue(values.statusPaneBorder);
        m_clrTearOffStrip.SetStandardValue(values.tearOffStrip);
        // The shadow manager's colour is assigned directly rather than as a standard value.
        m_pShadowManager->m_clrShadow = values.shadow;
        for (const SchemeColor& entry : kSchemeColors)
            m_arrColor[entry.index].SetStandardValue(entry.values[column]);
        m_bSchemeColorsApplied = TRUE;
    }
    // These four slots change only when a scheme applied. Slot 61 copies the floating-caption
    // colour chosen above, and DrawCommandBarFrame uses it for floating frames and their inner
    // corners.
    if (m_bSchemeColorsApplied) {
        for (int index : {35, 58, 60})
            m_arrColor[index].SetStandardValue(RGB(141, 141, 141));
        m_arrColor[61].SetStandardValue(m_clrFloatingCaption.GetEffective());
    }
    // Set last so that the icon column matches whichever toolbar gradient won: the system default,
    // the low-colour solid or the scheme.
    m_grcIconColumn.SetStandardValue(m_grcToolBar.clrLight.GetEffective(), m_grcToolBar.clrDark.GetEffective(),
                                     m_grcToolBar.fGradientFactor);
}

// Blends the two colours channel by channel by the table's intensity: v 0 gives second, and larger
// v moves toward first. Example: first red 227, second red 129 and v 180 give 129 - (-98 * 180) /
// 255 = 129 - (-69) = 198. A 255 entry returns kGlyphMask, which CreateGlyphImage uses as the mask
// colour.
COLORREF CXTPOffice2003Theme::GlyphPixel(int x, int y, COLORREF first, COLORREF second)
{
    const int v = kGlyphTable[x][y];
    if (v == 255)
        return kGlyphMask;
    // Integer division truncating toward zero, as the channel difference may be negative.
    auto channel = [v](int a, int b) { return b - (b - a) * v / 255; };
    return RGB(channel(GetRValue(first), GetRValue(second)), channel(GetGValue(first), GetGValue(second)),
               channel(GetBValue(first), GetBValue(second)));
}

// Paints the glyph pixel by pixel into a screen-compatible bitmap and hands that bitmap to the out
// parameter. Returns FALSE, leaving the out parameter untouched, when the screen DC, the bitmap or
// the memory DC can't be made.
BOOL CXTPOffice2003Theme::BuildGlyphBitmap(CBitmap& bitmap) const
{
    HDC screen = ::GetDC(nullptr);
    if (!screen)
        return FALSE;
    HBITMAP handle = ::CreateCompatibleBitmap(screen, kGlyphSide, kGlyphSide);
    HDC memory = handle ? ::CreateCompatibleDC(screen) : nullptr;
    ::ReleaseDC(nullptr, screen);
    if (!memory) {
        if (handle)
            ::DeleteObject(handle);
        return FALSE;
    }
    // The memory DC's original object is kept and selected back before DeleteDC. The glyph bitmap
    // is then selected into no DC when the image list reads it.
    HGDIOBJ old = ::SelectObject(memory, handle);
    const COLORREF first = m_grcGlyph.clrLight.GetEffective();
    const COLORREF second = m_grcGlyph.clrDark.GetEffective();
    for (int x = 0; x < kGlyphSide; ++x)
        for (int y = 0; y < kGlyphSide; ++y)
            ::SetPixel(memory, x, y, GlyphPixel(x, y, first, second));
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    // Any earlier bitmap in the out parameter is released before the new handle is attached. The
    // CBitmap then owns the handle and frees it when destroyed.
    bitmap.DeleteObject();
    return bitmap.Attach(handle);
}

void CXTPOffice2003Theme::CreateGlyphImage()
{
    // The old list is dropped first. If building fails, m_ilGlyph stays empty, and
    // DrawSpecialControl skips the glyph because it checks the list's handle.
    m_ilGlyph.DeleteImageList();
    CBitmap bitmap;
    if (!BuildGlyphBitmap(bitmap))
        return;
    // One 16-by-16 cell; pixels equal to kGlyphMask become transparent through the mask.
    if (m_ilGlyph.Create(kGlyphSide, kGlyphSide, ILC_COLOR24 | ILC_MASK, 0, 1))
        ImageList_AddMasked(m_ilGlyph.GetSafeHandle(), static_cast<HBITMAP>(bitmap.GetSafeHandle()), kGlyphMask);
}

// ---- faces ---------------------------------------------------------------------------------------

void CXTPOffice2003Theme::FillGradient(CDC* dc, const CRect& rect, const CXTPPaintManagerColorGradient& gradient,
                                       BOOL horizontal, LPCRECT clip)
{
    // The draw helper renders the gradient object itself, factor included, only when both ends
    // pass XTPIsSkinColor. Otherwise GradientFillRgb receives the two colours.
    const COLORREF light = gradient.clrLight.GetEffective();
    const COLORREF dark = gradient.clrDark.GetEffective();
    if (!XTPIsSkinColor(light) || !XTPIsSkinColor(dark)) {
        // A skin gave one end or none: the end given, solid, as the plain gradient fill does.
        GradientFillRgb(dc, rect, light, dark, horizontal, clip);
        return;
    }
    GetDrawHelpers()->GradientFillColorGradient(dc, &rect, gradient, horizontal, clip);
}

// An open popup control always gets the popup gradient inside frame 43. With scheme colours, bars
// at positions xtpBarTop through xtpBarFloating that are not popups get gradient faces. Every
// other case goes to the Office theme with popuped cleared.
void CXTPOffice2003Theme::DrawRectangle(CDC* dc, CRect rect, BOOL selected, BOOL pressed, BOOL enabled,
                                        BOOL checked, BOOL popuped, int barType, int barPosition)
{
    if (popuped) {
        FillGradient(dc, rect, m_grcPopuped, FALSE);
        FillRectAndFrame(dc, rect, 43, -1);
        return;
    }
    if (!m_bSchemeColorsApplied || barType == xtpBarTypePopup || barPosition < xtpBarTop ||
        barPosition > xtpBarFloating) {
        CXTPOfficeTheme::DrawRectangle(dc, rect, selected, pressed, enabled, checked, FALSE, barType, barPosition);
        return;
    }

    const BOOL horizontal = IsSideDocked(barPosition);
    auto face = [&](const CXTPPaintManagerColorGradient& gradient, int border) {
        FillGradient(dc, rect, gradient, horizontal);
        FillRectAndFrame(dc, rect, border, -1);
    };
    // Only the values 2 and 3 of pressed count as held. Other tests below treat selected, pressed
    // and checked as plain truth values unless 2 or 3 is named.
    const BOOL held = pressed == 2 || pressed == 3;
    // A disabled control shows a face only when selected is 2 or 3 or when it is checked;
    // otherwise nothing is drawn.
    if (!enabled) {
        if (selected == 2 || selected == 3)
            face(checked ? m_grcPressedHighlight : m_grcHotHighlight, 50);
        else if (checked)
            face(m_grcCheckedHighlight, 58);
        return;
    }
    // checked == 2 must be tested before plain checked because 2 is also true. For example,
    // checked 2 with no selection or press gets frame 50 over fill 51 instead of the checked
    // gradient.
    if (checked == 2 && !selected && !pressed)
        FillRectAndFrame(dc, rect, 50, 51);
    else if (checked && !selected && !pressed)
        face(m_grcCheckedHighlight, 37);
    else if (held || (selected && checked && !pressed) || (selected && pressed))
        face(m_grcPressedHighlight, 50);
    else if ((selected && !pressed && !checked) || (pressed && !selected))
        face(m_grcHotHighlight, 32);
}

// ---- bars ----------------------------------------------------------------------------------------

BOOL CXTPOffice2003Theme::UsesFloatingToolbarLook(CXTPCommandBar* bar)
{
    // A floating bar uses the toolbar look only when its face is not flat and at least one docking
    // side is allowed.
    return !IsFlatBarFace(bar) && (bar->GetFlags() & kDockingFlags) != 0;
}

// The gradient spans at least half the SM_CXFULLSCREEN width. For positions up to xtpBarRight it
// starts at the parent's left edge in the bar's coordinates, so the bar shows its slice of one
// shared gradient. Example: a 300-pixel bar with SM_CXFULLSCREEN at 1920 fills a 960-wide extent
// clipped to its 300 pixels.
void CXTPOffice2003Theme::FillDockBarGradient(CDC* dc, CXTPCommandBar* bar, const CRect& client)
{
    const int halfScreen = ::GetSystemMetrics(SM_CXFULLSCREEN) / 2;
    CRect extent(0, 0, std::max(static_cast<int>(client.Width()), halfScreen), client.Height());
    CWnd* parent = bar->GetParent();
    if (parent && bar->GetPosition() <= xtpBarRight) {
        CRect parentRect;
        parent->GetWindowRect(&parentRect);
        bar->ScreenToClient(&parentRect);
        extent.left = parentRect.left;
        extent.right = parentRect.left + std::max(static_cast<int>(parentRect.Width()), halfScreen);
    }
    FillGradient(dc, extent, m_grcDockBar, TRUE, &client);
}

void CXTPOffice2003Theme::DrawCommandBarFrame(CDC* dc, CXTPCommandBar* bar)
{
    const CRect client = ClientRectOf(bar);
    const int w = client.Width();
    const int h = client.Height();
    const int position = bar->GetPosition();
    // Sets the pixel two in from each corner to colour 61, inside the two-pixel frames drawn by
    // the floating cases.
    auto roundInnerCorners = [&] {
        for (const POINT p : {POINT{2, 2}, POINT{w - 3, 2}, POINT{2, h - 3}, POINT{w - 3, h - 3}})
            XTPSetSkinPixel(dc, p.x, p.y, GetColor(61));
    };

    // Popups draw no gradient: fill 41 inside frame 43, then the joint with the control that
    // opened them, in 41.
    if (position == xtpBarPopup) {
        FillRectAndFrame(dc, client, 43, 41);
        FillPopupJoint(dc, bar, OpeningControlOf(bar), 41);
        return;
    }
    // A flat-faced bar shows only the dock-bar gradient. When floating it adds a two-pixel frame
    // in colour 61 with the inner corner pixels set.
    if (IsFlatBarFace(bar)) {
        FillDockBarGradient(dc, bar, client);
        if (position == xtpBarFloating) {
            FillRectAndFrame(dc, client, 61, -1);
            FillRectAndFrame(dc, CRect(1, 1, w - 1, h - 1), 61, -1);
            roundInnerCorners();
        }
        return;
    }

    CWnd* parent = bar->GetParent();
    // The face colour goes down first so that a bar without a parent still has a background.
    // Clipping then keeps the left three columns and, through ExcludeRectCorners, the corners out
    // of the toolbar gradient.
    if (position == xtpBarTop || position == xtpBarBottom) {
        XTPFillSkinColor(dc, &client, GetColor(COLOR_BTNFACE));
        if (parent)
            FillDockBarGradient(dc, bar, client);
        CXTPSavedDC saved(dc);
        dc->ExcludeClipRect(0, 0, 3, h);
        ExcludeRectCorners(dc, 3, 1, w, h - 1);
        CRect row;
        // The toolbar gradient stops one pixel below the first row, and any lower rows get its
        // dark end solid. Example: h 26 with the first row ending at 23 gives a gradient over y 1
        // to 23, a solid line at y 24, and the shadow line at y 25 from x 5 to w - 3.
        const int split = FirstRowBox(bar, row) ? row.bottom + 1 : h;
        FillGradient(dc, CRect(0, 1, w, split), m_grcToolBar, FALSE);
        if (split < h - 1)
            XTPFillSkinColor(dc, 0, split, w, h - 1 - split, m_grcToolBar.clrDark.GetEffective());
        XTPFillSkinColor(dc, 5, h - 1, w - 7, 1, m_clrToolbarShadow.GetEffective());
        return;
    }
    // Side bars mirror this with rows and columns swapped. A parent carrying both right-dock style
    // bits gets the dock gradient's dark end solid instead of the gradient.
    if (IsSideDocked(position)) {
        XTPFillSkinColor(dc, &client, GetColor(COLOR_BTNFACE));
        if (parent) {
            if ((parent->GetStyle() & kRightDockStyle) == kRightDockStyle)
                XTPFillSkinColor(dc, &client, m_grcDockBar.clrDark.GetEffective());
            else
                FillDockBarGradient(dc, bar, client);
        }
        CXTPSavedDC saved(dc);
        dc->ExcludeClipRect(0, 0, w, 3);
        ExcludeRectCorners(dc, 1, 3, w - 1, h);
        CRect row;
        const int split = FirstRowBox(bar, row) ? row.right + 1 : w;
        FillGradient(dc, CRect(1, 0, split, h), m_grcToolBar, TRUE);
        XTPFillSkinColor(dc, w - 1, 5, 1, h - 7, m_clrToolbarShadow.GetEffective());
        return;
    }
    // A floating toolbar gets fill 30 inside a two-pixel frame in 61. Below the caption, the
    // toolbar gradient restarts for each wrapped row.
    if (position == xtpBarFloating && UsesFloatingToolbarLook(bar)) {
        XTPFillSkinColor(dc, &client, GetColor(30));
        FillRectAndFrame(dc, client, 61, -1);
        FillRectAndFrame(dc, CRect(1, 1, w - 1, h - 1), 61, -1);
        CSize space(0, 0);
        {
            CXTPFontDC font(dc, &m_fontRegular);
            ::GetTextExtentPoint32W(dc->GetSafeHdc(), L" ", 1, &space);
        }
        // The caption is the font's space height, at least 15, plus 3: a 13-pixel font gives 18.
        // Each visible wrapping control below the current top closes one band at its row's top.
        // The last band runs to 3 pixels above the bottom.
        int top = std::max(static_cast<int>(space.cy), 15) + 3;
        for (int i = 0; i < bar->GetControlCount(); ++i) {
            CXTPControl* control = bar->GetControl(i);
            if (!control || !control->IsVisible() || !control->GetWrap() || control->GetRect().top <= top)
                continue;
            const int next = control->GetLayoutRect().top;
            FillGradient(dc, CRect(3, top, w - 3, next), m_grcToolBar, FALSE);
            top = next;
        }
        FillGradient(dc, CRect(3, top, w - 3, h - 3), m_grcToolBar, FALSE);
        roundInnerCorners();
        return;
    }
    CXTPOfficeTheme::DrawCommandBarFrame(dc, bar);
}

// Dialog bars, popup-typed popups and floating bars go to their own routines. Docked bars get a
// line of dots. Measuring returns 6 wide for top and bottom bars and 9 high for side bars; drawing
// returns zero.
CSize CXTPOffice2003Theme::DrawCommandBarGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw)
{
    // Without a bar there is no position to put a gripper at.
    if (!bar)
        return CSize(0, 0);
    if (bar->IsDialogBar())
        return DrawDialogBarGripper(dc, bar, draw);
    const int position = bar->GetPosition();
    if ((bar->GetType() == xtpBarTypePopup && position == xtpBarPopup) || position == xtpBarFloating)
        return CXTPOfficeTheme::DrawCommandBarGripper(dc, bar, draw);
    const BOOL drawing = dc && draw;
    const CRect client = ClientRectOf(bar);
    auto dot = [&](int x, int y, int color) { XTPFillSkinColor(dc, x, y, 2, 2, GetColor(color)); };
    if (position == xtpBarTop || position == xtpBarBottom) {
        if (!drawing)
            return CSize(6, 0);
        // Dots are 4 pixels apart while y - 3 stays below height - 7: a 26-pixel bar gets dots at
        // y 5, 9, 13 and 17. Each has a window-colour copy one pixel down and right unless
        // m_bGripperWithoutHighlight is set.
        for (int y = 8; y - 3 < client.Height() - 7; y += 4) {
            if (!m_bGripperWithoutHighlight)
                dot(7, y - 2, COLOR_WINDOW);
            dot(6, y - 3, 38);
        }
        return CSize(0, 0);
    }
    if (IsSideDocked(position)) {
        if (!drawing)
            return CSize(0, 9);
        for (int x = 8; x - 3 < client.Width() - 7; x += 4) {
            if (!m_bGripperWithoutHighlight)
                dot(x - 2, 7, COLOR_WINDOW);
            dot(x - 3, 6, 38);
        }
        return CSize(0, 0);
    }
    return CSize(0, 0);
}

CSize CXTPOffice2003Theme::DrawCommandBarSeparator(CDC* dc, CXTPCommandBar* bar, CXTPControl* control, BOOL draw)
{
    // A null bar counts as top-docked, which only affects measuring, since drawing without a bar
    // returns zero.
    const int position = bar ? bar->GetPosition() : xtpBarTop;
    const BOOL popup = bar && bar->GetType() == xtpBarTypePopup;
    // When measuring, a floating bar that is not a popup reserves 6 pixels of width; every other
    // bar asks the Office theme.
    if (!dc || !draw) {
        if (position == xtpBarFloating && !popup)
            return CSize(6, 0);
        return CXTPOfficeTheme::DrawCommandBarSeparator(dc, bar, control, draw);
    }
    // Without a bar there is no row to draw the line across.
    if (!control || !bar)
        return CSize(0, 0);
    const BOOL horizontalBar = position == xtpBarTop || position == xtpBarBottom || position == xtpBarFloating;
    if (popup || (!horizontalBar && !IsSideDocked(position)))
        return CXTPOfficeTheme::DrawCommandBarSeparator(dc, bar, control, draw);

    // Lines sit 4 pixels before the control and are inset by m_nSeparatorInset from the row ends.
    // The highlight line follows 1 pixel later, shifted 1 along its length.
    const int s = m_nSeparatorInset;
    const CRect c = control->GetRect();
    const CRect row = control->GetLayoutRect();
    const BOOL wrap = control->GetWrap();
    // On side bars a wrapping control starts a new column, so the line runs down beside its row's
    // right edge. Otherwise it runs across above the control.
    if (IsSideDocked(position)) {
        if (wrap) {
            DrawLine(dc, row.right + 2, row.top + s, row.right + 2, row.bottom, 39);
            DrawLine(dc, row.right + 3, row.top + s + 1, row.right + 3, row.bottom, COLOR_BTNHIGHLIGHT);
        } else {
            DrawLine(dc, row.left + s, c.top - 4, row.right - s, c.top - 4, 39);
            if (!m_bSeparatorWithoutHighlight)
                DrawLine(dc, row.left + s + 1, c.top - 3, row.right - s + 1, c.top - 3, COLOR_BTNHIGHLIGHT);
        }
        return CSize(0, 0);
    }
    // On horizontal bars a non-wrapping control gets a vertical line at its left. A wrapping one
    // gets a horizontal line above its row, except on floating bars.
    if (!wrap) {
        DrawLine(dc, c.left - 4, row.top + s, c.left - 4, row.bottom - s, 39);
        if (!m_bSeparatorWithoutHighlight)
            DrawLine(dc, c.left - 3, row.top + s + 1, c.left - 3, row.bottom - s + 1, COLOR_BTNHIGHLIGHT);
    } else if (position != xtpBarFloating) {
        DrawLine(dc, row.left + s, row.top - 4, row.right, row.top - 4, 39);
        DrawLine(dc, row.left + s + 1, row.top - 3, row.right, row.top - 3, COLOR_BTNHIGHLIGHT);
    }
    return CSize(0, 0);
}

CSize CXTPOffice2003Theme::DrawDialogBarGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw)
{
    // The height is the text height plus 6, at least 25: a text height of 13 gives 8 by 25, and 22
    // gives 8 by 28.
    const CSize size(8, std::max(m_nTextHeight + 6, 25));
    if (!dc || !draw)
        return size;
    CRect strip = ClientRectOf(bar);
    strip.DeflateRect(3, 3);
    strip.bottom = strip.top + size.cy;
    HWND focus = ::GetFocus();
    // Active means focus is on the bar or on any window inside it. The active strip uses the
    // checked highlight with scheme colours, or colour 36 without them.
    const BOOL active = focus && bar->GetSafeHwnd() &&
                        (focus == bar->GetSafeHwnd() || ::IsChild(bar->GetSafeHwnd(), focus));
    if (!active)
        FillGradient(dc, strip, m_grcToolBar, FALSE);
    else if (m_bSchemeColorsApplied)
        FillGradient(dc, strip, m_grcCheckedHighlight, FALSE);
    else
        XTPFillSkinColor(dc, &strip, GetColor(36));
    for (int y = strip.top + 4; y < strip.bottom - 5; y += 4) {
        XTPFillSkinColor(dc, 6, y + 1, 2, 2, GetColor(COLOR_WINDOW));
        XTPFillSkinColor(dc, 5, y, 2, 2, GetColor(38));
    }
    return size;
}

void CXTPOffice2003Theme::FillIconColumn(CDC* dc, int left, int top, int width, int height, BOOL flag)
{
    // flag selects the expanded-column gradient over the icon-column one; both are filled with the
    // horizontal flag set.
    FillGradient(dc, CRect(left, top, left + width, top + height), flag ? m_grcExpandedColumn : m_grcIconColumn,
                 TRUE);
}

CRect CXTPOffice2003Theme::GetCommandBarMargins(CXTPCommandBar* bar)
{
    // Top and bottom bars get 4 pixels on the left and 2 on the other sides. Others take the paint
    // manager's margins directly, not the Office theme's.
    if (bar && (bar->GetPosition() == xtpBarTop || bar->GetPosition() == xtpBarBottom))
        return CRect(4, 2, 2, 2);
    return CXTPPaintManager::GetCommandBarMargins(bar);
}

// Always reports a height of 9. It draws only when both a DC and draw are given.
CSize CXTPOffice2003Theme::DrawTearOffStrip(CDC* dc, CRect rect, BOOL selected, BOOL draw)
{
    if (dc && draw) {
        XTPFillSkinColor(dc, 1, 1, rect.right, rect.Height(), GetColor(41));
        CRect inner(1, 1, rect.right + 1, rect.Height() + 1);
        inner.DeflateRect(1, 1);
        if (selected)
            FillRectAndFrame(dc, inner, 32, 31);
        else
            XTPFillSkinColor(dc, &inner, m_clrTearOffStrip.GetEffective());
        const int centre = inner.CenterPoint().x;
        // The dots' span follows the strip's own width, not the inset face's.
        const int half = rect.Width() / 2 > 42 ? 32 : rect.Width() / 2 - 10;
        if (half > 0) {
            // With half 20 the loop places 10 dots 4 pixels apart, the first 20 pixels left of
            // centre. Each dot has a highlight copy one pixel down and right.
            for (int x = centre - half + 3; x - 3 < centre + half; x += 4) {
                XTPFillSkinColor(dc, x - 2, 5, 2, 2, GetColor(COLOR_BTNHIGHLIGHT));
                XTPFillSkinColor(dc, x - 3, 4, 2, 2, GetColor(38));
            }
        }
    }
    return CSize(0, 9);
}

// ---- the status bar and dock bars ----------------------------------------------------------------

void CXTPOffice2003Theme::DrawStatusBarSizeGrip(CDC* dc, CRect clientRect)
{
    // The style's gripper needs both the flag and an open STATUS class, which
    // RefreshOffice2003Colors reopens on each refresh.
    if (m_bUseStatusBarTheme && m_themeStatus->GetThemeHandle()) {
        const CRect grip(clientRect.right - kStatusStyleGripperWidth, clientRect.top, clientRect.right, clientRect.bottom);
        m_themeStatus->DrawThemeBackground(dc->GetSafeHdc(), kStatusStyleGripperPart, 0, &grip, nullptr);
        return;
    }
    const int w = clientRect.Width();
    const int h = clientRect.Height();
    CXTPPenDC pen(dc->GetSafeHdc(), GetColor(COLOR_BTNSHADOW));
    // Without the style: three groups of diagonals, 5 pixels apart, from the bottom-right corner.
    // Each group has three shadow lines and one highlight line a pixel further out.
    for (int i = 0; i <= 10; i += 5) {
        pen.SetColor(GetColor(COLOR_BTNSHADOW));
        for (int k = 0; k < 3; ++k)
            DrawPenLine(dc, w - i - k, h - 1, w, h - i - 1 - k);
        pen.SetColor(GetColor(COLOR_BTNHIGHLIGHT));
        DrawPenLine(dc, w - i - 3, h - 1, w, h - i - 4);
    }
}

void CXTPOffice2003Theme::DrawStatusPaneBorder(CDC* dc, CRect rect, CXTPStatusBarPane* pane, BOOL lastPane)
{
    if (m_bUseStatusBarTheme && m_themeStatus->GetThemeHandle()) {
        CXTPPaintManager::DrawStatusPaneBorder(dc, rect, pane, lastPane);
        return;
    }
    // Drawn directly: a member colour is an RGB value even when it is dark enough to look like
    // a colour index to GetColor.
    const COLORREF border = m_clrStatusPaneBorder.GetEffective();
    XTPFrameSkinColor(dc, &rect, border, border);
}

// A right dock bar (both style bits set) is solid dark. Other dock bars get a half-screen-wide
// gradient starting at the client's left edge and clipped to the client.
void CXTPOffice2003Theme::FillDockBarBackground(CDC* dc, CXTPDockBar* dockBar)
{
    if (!dockBar)
        return;
    CRect client(0, 0, 0, 0);
    InitClientRectOfWnd(client, dockBar);
    CXTPCommandBars* commandBars = dockBar->GetCommandBars();
    if (dockBar->GetPosition() == xtpBarTop && commandBars && commandBars->IsFrameHookActive()) {
        // The skinned frame's caption continues into the top dock bar.
        XTPFillSkinColor(dc, &client, RGB(0, 0, 0));
        return;
    }
    if ((dockBar->GetStyle() & kRightDockStyle) == kRightDockStyle) {
        XTPFillSkinColor(dc, &client, m_grcDockBar.clrDark.GetEffective());
        return;
    }
    const int halfScreen = ::GetSystemMetrics(SM_CXFULLSCREEN) / 2;
    const CRect extent(client.left, client.top, client.left + std::max(static_cast<int>(client.Width()), halfScreen),
                       client.bottom);
    FillGradient(dc, extent, m_grcDockBar, TRUE, &client);
}

void CXTPOffice2003Theme::FillMessageBarBackground(CDC* dc, CXTPMessageBar* messageBar)
{
    if (!dc || !messageBar)
        return;
    // The same gradient as the dock bars beside it, so the strip reads as part of the bar area.
    const CRect client = messageBar->GetClientRect();
    const int halfScreen = ::GetSystemMetrics(SM_CXFULLSCREEN) / 2;
    const CRect extent(client.left, client.top, client.left + std::max(static_cast<int>(client.Width()), halfScreen),
                       client.bottom);
    FillGradient(dc, extent, m_grcDockBar, TRUE, &client);
    CRect message = messageBar->GetMessageRect();
    if (message.IsRectEmpty())
        return;
    // A message rectangle gets a toolbar-shadow frame with the info background inside. The second
    // emptiness check skips the fill when the rectangle is 2 pixels or less across.
    FillRectAndFrameRgb(dc, message, m_clrToolbarShadow.GetEffective(), static_cast<COLORREF>(-1));
    message.DeflateRect(1, 1);
    if (!message.IsRectEmpty())
        XTPFillSkinColor(dc, &message, GetColor(COLOR_INFOBK));
}

// ---- the expand button ---------------------------------------------------------------------------

void CXTPOffice2003Theme::DrawExpandGlyph(CDC* dc, BOOL vertical, CRect rect, BOOL hidden, COLORREF color)
{
    // The vertical form puts a 5-pixel bar and a triangle between 10 and 5 pixels in from the
    // right, centred vertically. hidden adds two small triangles 4 pixels apart near the top-left
    // corner. The horizontal form swaps the axes, measuring from the bottom.
    if (vertical) {
        const int cy = rect.CenterPoint().y;
        XTPFillSkinColor(dc, rect.right - 10, cy - 2, 1, 5, color);
        CXTPDrawHelpers::DrawFilledTriangle(dc, CPoint(rect.right - 7, cy - 2), CPoint(rect.right - 5, cy),
                           CPoint(rect.right - 7, cy + 2), color);
        if (hidden) {
            for (int dy : {0, 4}) {
                CXTPDrawHelpers::DrawFilledTriangle(dc, CPoint(rect.left + 5, rect.top + 3 + dy), CPoint(rect.left + 6, rect.top + 4 + dy),
                                   CPoint(rect.left + 7, rect.top + 3 + dy), color);
            }
        }
        return;
    }
    const int cx = rect.CenterPoint().x;
    XTPFillSkinColor(dc, cx - 2, rect.bottom - 10, 5, 1, color);
    CXTPDrawHelpers::DrawFilledTriangle(dc, CPoint(cx - 2, rect.bottom - 7), CPoint(cx + 2, rect.bottom - 7),
                       CPoint(cx, rect.bottom - 5), color);
    if (hidden) {
        for (int dx : {0, 4}) {
            CXTPDrawHelpers::DrawFilledTriangle(dc, CPoint(rect.left + 3 + dx, rect.top + 5), CPoint(rect.left + 4 + dx, rect.top + 6),
                               CPoint(rect.left + 3 + dx, rect.top + 7), color);
        }
    }
}

CSize CXTPOffice2003Theme::DrawSpecialControl(CDC* dc, int kind, CXTPControl* control, CXTPCommandBar* bar,
                                              BOOL draw, LPVOID parameter)
{
    // Kind 0 is the toolbar's expand button and kind 1 the popup's expand item. Other kinds, or
    // either kind without a control, go to the Office theme.
    const int position = bar ? bar->GetPosition() : xtpBarTop;
    const BOOL sideways = IsSideDocked(position) || position == xtpBarPopup;
    if (kind == 0 && control) {
        if (!draw) {
            // When measuring, parameter points to the bar's size, and the button takes the last 12
            // pixels along the bar: a 200-by-24 horizontal bar gives rect (188, 1, 200, 24). When
            // drawing, parameter points to an int whose nonzero value adds the hidden-controls
            // marks.
            const SIZE barSize = parameter ? *static_cast<const SIZE*>(parameter) : SIZE{0, 0};
            if (sideways)
                control->SetRect(0, barSize.cy - kExpandButtonExtent, barSize.cx, barSize.cy);
            else
                control->SetRect(barSize.cx - kExpandButtonExtent, 1, barSize.cx, barSize.cy);
            return CSize(0, 0);
        }
        if (!dc)
            return CSize(0, 0);
        const BOOL hidden = parameter && *static_cast<const int*>(parameter) != 0;
        const CRect rect = control->GetRect();
        const BOOL selected = control->GetSelectionState() != 0;
        const BOOL popuped = control->IsPopupOpen();
        CXTPSavedDC saved(dc);
        // The button's open side is rounded; its attached side shares the bar's edge line.
        if (sideways) {
            dc->ExcludeClipRect(rect.left, rect.bottom - 1, rect.left + 1, rect.bottom);
            dc->ExcludeClipRect(rect.right - 1, rect.bottom - 1, rect.right, rect.bottom);
            dc->ExcludeClipRect(rect.left, rect.top, rect.right, rect.top + 1);
        } else {
            dc->ExcludeClipRect(rect.right - 1, rect.top, rect.right, rect.top + 1);
            dc->ExcludeClipRect(rect.right - 1, rect.bottom - 1, rect.right, rect.bottom);
            dc->ExcludeClipRect(rect.left, rect.top, rect.left + 1, rect.bottom);
        }
        // Gradients run across the bar.
        const BOOL horizontal = sideways;
        // An open button gets the pressed gradient, or colour 36 without scheme colours. An idle
        // button gets the expand-button gradient. A hot one gets the hot gradient, or colour 31
        // without scheme colours.
        if (popuped) {
            if (m_bSchemeColorsApplied)
                FillGradient(dc, rect, m_grcPressedHighlight, horizontal);
            else
                XTPFillSkinColor(dc, &rect, GetColor(36));
        } else if (!selected) {
            FillGradient(dc, rect, m_grcExpandButton, horizontal);
        } else if (m_bSchemeColorsApplied) {
            FillGradient(dc, rect, m_grcHotHighlight, horizontal);
        } else {
            XTPFillSkinColor(dc, &rect, GetColor(31));
        }
        // The glyph is drawn twice: first a highlight copy offset by one pixel, then the main
        // glyph, which uses colour 45 only when hot and not open.
        CRect shadow = rect;
        shadow.OffsetRect(1, 1);
        DrawExpandGlyph(dc, sideways, shadow, hidden, GetColor(COLOR_BTNHIGHLIGHT));
        DrawExpandGlyph(dc, sideways, rect, hidden, GetColor(popuped || !selected ? 46 : 45));
        return CSize(0, 0);
    }
    if (kind == 1 && control) {
        if (!dc || !draw)
            return CSize(0, kExpandItemHeight);
        // The item's normal entry is drawn first, then the glyph image near the centre. Over it go
        // two black V-shaped strokes, each two pixels thick and 4 pixels apart.
        DrawControlEntry(dc, control);
        const CRect rect = control->GetRect();
        const int cx = rect.CenterPoint().x;
        if (m_ilGlyph.GetSafeHandle())
            ImageList_Draw(m_ilGlyph.GetSafeHandle(), 0, dc->GetSafeHdc(), cx - 7, rect.top + 1, ILD_TRANSPARENT);
        CXTPPenDC pen(dc->GetSafeHdc(), RGB(0, 0, 0));
        for (int dy : {0, 1, 4, 5}) {
            ::MoveToEx(dc->GetSafeHdc(), cx - 2, rect.top + 5 + dy, nullptr);
            ::LineTo(dc->GetSafeHdc(), cx, rect.top + 7 + dy);
            ::LineTo(dc->GetSafeHdc(), cx + 3, rect.top + 4 + dy);
        }
        return CSize(0, kExpandItemHeight);
    }
    return CXTPOfficeTheme::DrawSpecialControl(dc, kind, control, bar, draw, parameter);
}
