// The Default and Visual Studio 6 themes and the paint manager's drawing around the bars, checked
// on the pixels of a DIB. Expected colours come from the theme's colour table (GetColor), never
// from literals: Wine's face colour is not the classic grey. Canvases start magenta, a colour no
// theme draws, so that an untouched pixel is never mistaken for the highlight white.

#include "toolkit/themes/XTPDefaultTheme.h"

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControlComboBox.h"
#include "toolkit/commandbars/XTPControlEdit.h"
#include "toolkit/commandbars/XTPMessageBar.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/foundation/XTPImageManager.h"

#include "tests/support/DibCanvas.h"
#include "tests/toolkit/foundation/ImageTestSupport.h"
#include "tests/support/GuiSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <utility>
#include <vector>

using testsupport::CountColour;
using testsupport::DibCanvas;
using testsupport::RegionIs;
using testsupport::RgbImage;
using testsupport::SameRegion;

namespace {

// Tests treat this colour as the mark for "not drawn": ReadFace answers Face::None only when all
// three sampled pixels still hold it, and RegionIs or CountColour against it show exactly which
// pixels a theme call wrote.
constexpr COLORREF kUntouched = RGB(255, 0, 255);

// Deleter for ThemePtr: the theme is handed back through InternalRelease rather than deleted, so a
// theme that arrives holding one reference (as the factory test checks) is freed by its own
// counting. unique_ptr calls this only for non-null pointers.
struct ReleasePaintManager {
    void operator()(CXTPPaintManager* paintManager) const { paintManager->InternalRelease(); }
};
using ThemePtr = std::unique_ptr<CXTPPaintManager, ReleasePaintManager>;

// A theme from the factory, refreshed as installing would.
ThemePtr MakeTheme(int number)
{
    // From here the theme is owned by ThemePtr. RefreshMetrics runs before any drawing, so the
    // colours and the text height that later tests read through GetColor and GetTextHeight are
    // filled in.
    ThemePtr theme(CreatePaintTheme(number));
    theme->RefreshMetrics();
    return theme;
}

// Copies the canvas into a snapshot, row by row and left to right within each row. The snapshot
// stays fixed while the canvas is repainted, so a test can compare a later drawing with an earlier
// one.
RgbImage ImageOf(const DibCanvas& canvas)
{
    RgbImage image;
    image.width = canvas.Width();
    image.height = canvas.Height();
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            image.pixels.push_back(canvas.At(x, y));
    return image;
}

// Fills the whole canvas through a temporary CDC wrapper. Tests call it between cases to reset a
// canvas they reuse to kUntouched, so no case sees the previous one's pixels.
void Paint(DibCanvas& canvas, COLORREF color)
{
    CDC::FromHandle(canvas.DC())->FillSolidRect(0, 0, canvas.Width(), canvas.Height(), color);
}

// A canvas in one colour.
std::unique_ptr<DibCanvas> Canvas(int width, int height, COLORREF color = kUntouched)
{
    // The canvas is created on the heap and returned owned. Filling it at once gives every pixel
    // the starting colour, so a count of kUntouched pixels afterwards equals exactly the area
    // nobody drew on.
    auto canvas = std::make_unique<DibCanvas>(width, height);
    Paint(*canvas, color);
    return canvas;
}

// CDC::FromHandle wraps the canvas's device context in a temporary MFC object. Callers use the
// pointer at once in a single call and do not keep it.
CDC* DcOf(const DibCanvas& canvas)
{
    return CDC::FromHandle(canvas.DC());
}

}    // namespace

// ---- the factory ---------------------------------------------------------------------------------

TEST(ThemeFactory, DefaultForZeroAndUnknownNumbersVisualStudio6ForEight)
{
    // Each case pairs a factory number with whether it must yield the Visual Studio 6 theme. Only
    // 8 does; 0, 42, -1 and 11 must all come back as the plain default theme.
    const struct {
        int number;
        bool visualStudio6;
    } cases[] = {{0, false}, {8, true}, {42, false}, {-1, false}, {11, false}};
    for (const auto& c : cases) {
        // The theme is released when the iteration ends. The reference-count check below shows the
        // factory hands over exactly one reference, which the deleter's InternalRelease then
        // brings to zero.
        ThemePtr theme(CreatePaintTheme(c.number));
        // ASSERT ends the test before the lines below query a theme of the wrong kind.
        ASSERT_NE(nullptr, dynamic_cast<CXTPDefaultTheme*>(theme.get())) << "theme " << c.number;
        EXPECT_EQ(c.visualStudio6, dynamic_cast<CXTPVisualStudio6Theme*>(theme.get()) != nullptr)
            << "theme " << c.number;
        // GetCurrentTheme gives back the number that was asked for, even an unknown one such as 42
        // or -1, while GetBaseThemeNumber stays 0 in every case.
        EXPECT_EQ(c.number, theme->GetCurrentTheme());
        EXPECT_EQ(0, theme->GetBaseThemeNumber());
        EXPECT_EQ(1, static_cast<LONG>(theme->m_dwRef));
    }
}

TEST(ThemeFactory, GlobalPaintManagerIsMadeAsTheDefaultThemeOnFirstUse)
{
    // The global manager is released first, so the test sees it created on first use whatever
    // earlier tests installed. It is released again at the end, so later tests start without one.
    ReleaseGlobalPaintManager();
    CXTPPaintManager* global = GetGlobalPaintManager();
    ASSERT_NE(nullptr, dynamic_cast<CXTPDefaultTheme*>(global));
    EXPECT_EQ(0, global->GetCurrentTheme());
    EXPECT_GT(global->GetTextHeight(), 6) << "installing refreshes the metrics";

    // After SetGlobalPaintTheme the check calls GetGlobalPaintManager again rather than reusing
    // `global`, because the installed manager is replaced.
    SetGlobalPaintTheme(8);
    EXPECT_NE(nullptr, dynamic_cast<CXTPVisualStudio6Theme*>(GetGlobalPaintManager()));
    ReleaseGlobalPaintManager();
}

TEST(DefaultTheme, RefreshGivesFloatingCaptionsTheActiveCaptionColours)
{
    ThemePtr theme = MakeTheme(0);
    // Both sides of each comparison come from the same refreshed theme, so the test holds under
    // any system colour scheme.
    EXPECT_EQ(theme->GetColor(COLOR_ACTIVECAPTION), theme->m_clrFloatingCaption.GetEffective());
    EXPECT_EQ(theme->GetColor(COLOR_CAPTIONTEXT), theme->m_clrFloatingCaptionText.GetEffective());
    EXPECT_FALSE(theme->GetIconOptions()->bUseFadedIcons);
    EXPECT_FALSE(theme->GetIconOptions()->bIconsWithShadow);
}

// ---- control faces -------------------------------------------------------------------------------

namespace {

// The five looks ReadFace can tell apart from three sampled pixels, plus two more for the
// checkerboard. Any other result is reported as a failure and read as None.
enum class Face { None, Raised, Sunken, Dithered, Highlight };

// Turns a Face into text so that EXPECT_STREQ prints readable names on a mismatch. The final
// return covers values outside the enum.
const char* FaceName(Face face)
{
    switch (face) {
    case Face::None: return "none";
    case Face::Raised: return "raised";
    case Face::Sunken: return "sunken";
    case Face::Dithered: return "dithered and sunken";
    case Face::Highlight: return "highlight fill";
    }
    return "?";
}

// What DrawRectangle left on (4, 4, 28, 24) of a magenta canvas.
Face ReadFace(const CXTPPaintManager& theme, const DibCanvas& canvas)
{
    const COLORREF shadow = theme.GetColor(COLOR_BTNSHADOW);
    const COLORREF light = theme.GetColor(COLOR_BTNHIGHLIGHT);
    const COLORREF face = theme.GetColor(COLOR_BTNFACE);
    // (4, 4) is the rectangle's top-left pixel and (27, 23) its bottom-right one (right and bottom
    // are exclusive: 28 - 1 and 24 - 1). (12, 12) lies inside, clear of both edges.
    const COLORREF topLeft = canvas.At(4, 4);
    const COLORREF bottomRight = canvas.At(27, 23);
    const COLORREF inside = canvas.At(12, 12);
    if (topLeft == kUntouched && bottomRight == kUntouched && inside == kUntouched)
        return Face::None;
    // A highlight needs the same highlight colour at both corners and inside, that is, a solid
    // fill.
    if (topLeft == theme.GetColor(COLOR_HIGHLIGHT) && inside == topLeft && bottomRight == topLeft)
        return Face::Highlight;
    // Raised: a light top-left edge, a shadow bottom-right edge, and an interior left unpainted.
    if (topLeft == light && bottomRight == shadow && inside == kUntouched)
        return Face::Raised;
    // Sunken swaps the two edge colours. An untouched interior makes it plain sunken; otherwise
    // the interior must pass the dither test below.
    if (topLeft == shadow && bottomRight == light) {
        if (inside == kUntouched)
            return Face::Sunken;
        // The checkerboard: neighbours differ, diagonal neighbours agree, only face and light.
        const COLORREF right = canvas.At(13, 12);
        // (12, 12) and (13, 12) are horizontal neighbours and must differ, (13, 13) is diagonal to
        // (12, 12) and must match, and both colours must be face or light. A solid fill in either
        // colour therefore fails.
        const bool pattern = inside != right && inside == canvas.At(13, 13) &&
                             (inside == face || inside == light) && (right == face || right == light);
        if (pattern)
            return Face::Dithered;
    }
    // Any other combination adds a failure showing the sampled colours in hex and falls back to
    // None, so the caller's comparison fails as well.
    ADD_FAILURE() << std::hex << "unexpected face: top-left " << topLeft << ", bottom-right " << bottomRight
                  << ", inside " << inside;
    return Face::None;
}

}    // namespace

// The flags take more than 0 and 1, as the case names show: pressed 2 ("pressed until update"),
// checked 2 (indeterminate) and selected 2 (keyboard-selected). Each case is drawn on (4, 4, 28,
// 24) and read back as a Face.
TEST(DefaultTheme, DrawRectangleGivesEachStateItsFace)
{
    const struct {
        const char* name;
        BOOL selected;
        BOOL pressed;
        BOOL enabled;
        BOOL checked;
        BOOL popuped;
        int barType;
        BOOL flatPopupHighlight;
        Face expected;
    } cases[] = {
        {"idle toolbar button", 0, 0, 1, 0, 0, xtpBarTypeNormal, 0, Face::None},
        {"hot", 1, 0, 1, 0, 0, xtpBarTypeNormal, 0, Face::Raised},
        {"hot and pressed", 1, 1, 1, 0, 0, xtpBarTypeNormal, 0, Face::Sunken},
        {"pressed, pointer away", 0, 1, 1, 0, 0, xtpBarTypeNormal, 0, Face::Raised},
        {"pressed until update", 0, 2, 1, 0, 0, xtpBarTypeNormal, 0, Face::Sunken},
        {"popuped", 1, 0, 1, 0, 1, xtpBarTypeNormal, 0, Face::Sunken},
        {"checked, not hot", 0, 0, 1, 1, 0, xtpBarTypeNormal, 0, Face::Dithered},
        {"checked and hot", 1, 0, 1, 1, 0, xtpBarTypeNormal, 0, Face::Sunken},
        {"indeterminate, not hot", 0, 0, 1, 2, 0, xtpBarTypeNormal, 0, Face::Dithered},
        {"disabled, checked", 0, 0, 0, 1, 0, xtpBarTypeNormal, 0, Face::Sunken},
        {"disabled, keyboard-selected", 2, 0, 0, 0, 0, xtpBarTypeNormal, 0, Face::Sunken},
        {"disabled, hot", 1, 0, 0, 0, 0, xtpBarTypeNormal, 0, Face::None},
        {"menu item, hot", 1, 0, 1, 0, 0, xtpBarTypePopup, 0, Face::Highlight},
        {"menu item, idle", 0, 0, 1, 0, 0, xtpBarTypePopup, 0, Face::None},
        {"checked menu item, idle", 0, 0, 1, 1, 0, xtpBarTypePopup, 0, Face::Dithered},
        {"checked menu item, hot", 1, 0, 1, 1, 0, xtpBarTypePopup, 0, Face::Sunken},
        {"flat highlight, checked and hot", 1, 0, 1, 1, 0, xtpBarTypePopup, 1, Face::Dithered},
    };
    // One theme serves every case. The flat-popup-highlight flag is written anew in each
    // iteration, so no case inherits the previous case's setting.
    ThemePtr theme = MakeTheme(0);
    auto canvas = Canvas(32, 28);
    for (const auto& c : cases) {
        // Repainting restores kUntouched, so ReadFace's None and interior checks see only this
        // case's drawing.
        Paint(*canvas, kUntouched);
        theme->m_bFlatPopupHighlight = c.flatPopupHighlight;
        // The bar position passed is xtpBarPopup in every case; only barType and the state flags
        // vary.
        theme->DrawRectangle(DcOf(*canvas), CRect(4, 4, 28, 24), c.selected, c.pressed, c.enabled, c.checked,
                             c.popuped, c.barType, xtpBarPopup);
        EXPECT_STREQ(FaceName(c.expected), FaceName(ReadFace(*theme, *canvas))) << c.name;
    }
}

TEST(DefaultTheme, CheckedPatternIsTheEightByEightDitherAnchoredAtTheOrigin)
{
    ThemePtr theme = MakeTheme(0);
    auto canvas = Canvas(16, 16);
    // FillCheckedPattern is reached through CXTPDefaultTheme, and the static_cast relies on theme
    // 0 being that type, as the factory test checks.
    static_cast<CXTPDefaultTheme*>(theme.get())->FillCheckedPattern(DcOf(*canvas), CRect(0, 0, 16, 16));
    // Worked example of the expected pattern: (0, 0) has an even x + y and expects light, (1, 0)
    // expects face, (1, 1) light again. Anchoring at the origin means every case starts from that
    // same corner.
    const COLORREF face = theme->GetColor(COLOR_BTNFACE);
    const COLORREF light = theme->GetColor(COLOR_BTNHIGHLIGHT);
    // If face and light were the same colour, the checkerboard check could not tell the two apart.
    ASSERT_NE(face, light);
    // Row bits 0x55 and 0xAA, most significant bit leftmost: a set bit takes the background (face).
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ((x + y) % 2 == 1 ? face : light, canvas->At(x, y)) << x << "," << y;
}

// The arguments are selected, pressed (0), enabled, checked, popuped (0), bar type and position.
// The expected value is a system colour index, turned into a colour through GetColor, so the check
// follows the current scheme.
TEST(DefaultTheme, RectangleTextColourByState)
{
    ThemePtr theme = MakeTheme(0);
    const struct {
        const char* name;
        BOOL selected;
        BOOL enabled;
        BOOL checked;
        int barType;
        int position;
        int expected;
    } cases[] = {
        {"hot menu item", 1, 1, 0, xtpBarTypePopup, xtpBarPopup, COLOR_HIGHLIGHTTEXT},
        {"hot checked menu item keeps its text colour", 1, 1, 1, xtpBarTypePopup, xtpBarPopup, COLOR_BTNTEXT},
        {"idle menu item", 0, 1, 0, xtpBarTypePopup, xtpBarPopup, COLOR_BTNTEXT},
        {"disabled menu item", 1, 0, 0, xtpBarTypePopup, xtpBarPopup, COLOR_GRAYTEXT},
        {"toolbar button", 1, 1, 0, xtpBarTypeNormal, xtpBarTop, COLOR_BTNTEXT},
        {"disabled toolbar button", 0, 0, 0, xtpBarTypeNormal, xtpBarTop, COLOR_GRAYTEXT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(theme->GetColor(c.expected),
                  theme->GetRectangleTextColor(c.selected, 0, c.enabled, c.checked, 0, c.barType, c.position))
            << c.name;
    }
    // A theme that reads menu text from COLOR_MENUTEXT does so at position 5 only.
    auto* defaultTheme = static_cast<CXTPDefaultTheme*>(theme.get());
    // This changes the shared theme in place. The two calls below both pass xtpBarTypeNormal, so
    // only the position decides whether the menu text colour is used.
    defaultTheme->m_nMenuTextColor = COLOR_MENUTEXT;
    EXPECT_EQ(theme->GetColor(COLOR_MENUTEXT), theme->GetRectangleTextColor(0, 0, 1, 0, 0, xtpBarTypeNormal, xtpBarPopup));
    EXPECT_EQ(theme->GetColor(COLOR_BTNTEXT), theme->GetRectangleTextColor(0, 0, 1, 0, 0, xtpBarTypeNormal, xtpBarTop));
}

// ---- icons ---------------------------------------------------------------------------------------

TEST(DefaultTheme, DisabledIconWithoutDisabledImagesIsAnEmbossedSilhouette)
{
    // With bUseDisabledIcons off, the disabled drawing below must be made from the normal image,
    // as a silhouette.
    ThemePtr theme = MakeTheme(0);
    theme->GetIconOptions()->bUseDisabledIcons = FALSE;
    const COLORREF red = RGB(200, 0, 0);
    HICON handle = imagetest::Solid24BitIcon(red);
    auto* icon = new CXTPImageManagerIcon(1, 16, 16);
    ASSERT_TRUE(icon->SetNormalIcon(handle));
    ::DestroyIcon(handle);
    // The icon has no alpha image, so this checks the silhouette for a plain 24-bit icon.
    ASSERT_FALSE(icon->HasAlphaImage());

    auto canvas = Canvas(24, 24);
    // The two DrawControlIcon calls differ only in the enabled argument: FALSE here, TRUE in the
    // second one.
    theme->DrawControlIcon(DcOf(*canvas), CPoint(2, 2), CSize(16, 16), icon, FALSE, FALSE, FALSE, FALSE, FALSE, TRUE);
    const RgbImage disabled = ImageOf(*canvas);
    // Worked example: the icon at (2, 2) of size 16 covers (2, 2, 18, 18) in shadow. The light
    // copy, one pixel right and down, shows only in column 18 for rows 3 to 18 and in row 18 for
    // columns 3 to 18. That leaves the corners (18, 2) and (2, 18) untouched.
    EXPECT_TRUE(RegionIs(disabled, CRect(2, 2, 18, 18), theme->GetColor(COLOR_BTNSHADOW)));
    EXPECT_TRUE(RegionIs(disabled, CRect(18, 3, 19, 19), theme->GetColor(COLOR_BTNHIGHLIGHT))) << "right edge";
    EXPECT_TRUE(RegionIs(disabled, CRect(3, 18, 19, 19), theme->GetColor(COLOR_BTNHIGHLIGHT))) << "bottom edge";
    EXPECT_EQ(kUntouched, disabled.At(18, 2));
    EXPECT_EQ(kUntouched, disabled.At(2, 18));
    // Not one red pixel anywhere: the disabled drawing keeps none of the icon's own colours.
    EXPECT_EQ(0, CountColour(disabled, CRect(0, 0, 24, 24), red));

    // Enabled, the same icon draws its own colours in place.
    Paint(*canvas, kUntouched);
    theme->DrawControlIcon(DcOf(*canvas), CPoint(2, 2), CSize(16, 16), icon, FALSE, FALSE, TRUE, FALSE, FALSE, TRUE);
    EXPECT_TRUE(RegionIs(ImageOf(*canvas), CRect(2, 2, 18, 18), red));
    // The icon was made with new and is freed through InternalRelease, not delete.
    icon->InternalRelease();
}

// ---- bars ----------------------------------------------------------------------------------------

TEST(DefaultTheme, GrippersReserveSixPixelsAndVisualStudio6TenForItsDoubleGripper)
{
    // Horizontal bars reserve width for the gripper, vertical ones reserve height, and a popup
    // reserves nothing. The Visual Studio 6 theme reserves 10 on either axis.
    ThemePtr classic = MakeTheme(0);
    ThemePtr visualStudio6 = MakeTheme(8);
    const struct {
        int position;
        CSize classic;
        CSize visualStudio6;
    } cases[] = {
        {xtpBarTop, CSize(6, 0), CSize(10, 0)},
        {xtpBarBottom, CSize(6, 0), CSize(10, 0)},
        {xtpBarLeft, CSize(0, 8), CSize(0, 10)},
        {xtpBarRight, CSize(0, 8), CSize(0, 10)},
        {xtpBarPopup, CSize(0, 0), CSize(0, 0)},
    };
    // One bar serves every case; only its position changes. A null DC with FALSE only measures the
    // gripper, so nothing needs a canvas.
    CXTPCommandBar bar;
    for (const auto& c : cases) {
        bar.SetPosition(c.position);
        EXPECT_EQ(c.classic, classic->DrawCommandBarGripper(nullptr, &bar, FALSE)) << "position " << c.position;
        EXPECT_EQ(c.visualStudio6, visualStudio6->DrawCommandBarGripper(nullptr, &bar, FALSE))
            << "position " << c.position;
    }
}

// A gripper or separator asked for without a bar (a caller that has none yet, or a theme handing
// the call on to its base) has no position to draw at: every theme answers no space and draws
// nothing, where reading the bar's position took the program down.
TEST(ThemeFactory, Bug_GrippersAndSeparatorsWithoutABarDrawNothing)
{
    // Every theme number from xtpThemeDefault to xtpThemeVisualStudio2010 inclusive is tried. The
    // loop relies on these constants running one after another.
    for (int number = xtpThemeDefault; number <= xtpThemeVisualStudio2010; ++number) {
        SCOPED_TRACE(testing::Message() << "theme " << number);
        ThemePtr theme = MakeTheme(number);
        auto canvas = Canvas(60, 40);
        // Both measuring (null DC) and drawing (a real canvas) with a null bar must answer a zero
        // size.
        EXPECT_EQ(CSize(0, 0), theme->DrawCommandBarGripper(nullptr, nullptr, FALSE)) << "measured";
        EXPECT_EQ(CSize(0, 0), theme->DrawCommandBarGripper(DcOf(*canvas), nullptr, TRUE)) << "drawn";
        // The control's rectangles would put a separator inside the canvas if a bar were given.
        // Trying wrap off and on covers both orientations a separator can take.
        CXTPControl control;
        control.SetRect(20, 10, 40, 30);
        control.SetLayoutRect(CRect(2, 8, 58, 32));
        for (const BOOL wrap : {FALSE, TRUE}) {
            control.SetWrap(wrap);
            theme->DrawCommandBarSeparator(DcOf(*canvas), nullptr, &control, TRUE);
        }
        // A canvas still wholly untouched proves that neither the gripper call nor either
        // separator call drew anything.
        EXPECT_TRUE(RegionIs(ImageOf(*canvas), CRect(0, 0, 60, 40), kUntouched)) << "nothing is drawn";
    }
}

TEST(DefaultTheme, BarMetricsMarginsAndSeparators)
{
    ThemePtr theme = MakeTheme(0);
    CXTPCommandBar toolbar;
    toolbar.SetPosition(xtpBarTop);
    CXTPCommandBar popup;
    popup.SetType(xtpBarTypePopup);
    popup.SetPosition(xtpBarPopup);

    // A toolbar gets a 2-pixel margin on every side and a popup 3. The separators, measured with a
    // null DC and control, take 6 and 8 pixels.
    EXPECT_EQ(CRect(2, 2, 2, 2), theme->GetCommandBarMargins(&toolbar));
    EXPECT_EQ(CRect(3, 3, 3, 3), theme->GetCommandBarMargins(&popup));
    EXPECT_EQ(CSize(6, 6), theme->DrawCommandBarSeparator(nullptr, &toolbar, nullptr, FALSE));
    EXPECT_EQ(CSize(8, 8), theme->DrawCommandBarSeparator(nullptr, &popup, nullptr, FALSE));

    // Icons + 4, but never less than the text height.
    const CSize icon = toolbar.GetIconSize();
    const int textHeight = theme->GetTextHeight();
    EXPECT_EQ(CSize(std::max<int>(textHeight, icon.cx + 4), std::max<int>(textHeight, icon.cy + 4)),
              theme->GetButtonSize(&toolbar));
}

TEST(DefaultTheme, TearOffStripAndResizeGripperDots)
{
    ThemePtr theme = MakeTheme(0);
    auto canvas = Canvas(40, 20);
    // The strip's size comes back in cy only: 8 for an 8-pixel-high strip. Rows 0 to 6 take the
    // active caption colour.
    EXPECT_EQ(CSize(0, 8), theme->DrawTearOffStrip(DcOf(*canvas), CRect(0, 0, 40, 8), TRUE, TRUE));
    RgbImage image = ImageOf(*canvas);
    EXPECT_TRUE(RegionIs(image, CRect(0, 0, 40, 7), theme->GetColor(COLOR_ACTIVECAPTION)));
    EXPECT_EQ(kUntouched, image.At(0, 7)) << "the strip's last row stays";

    // The corner gripper: three dots, each a colour-38 square with a window-coloured one
    // offset by a pixel down-right.
    Paint(*canvas, kUntouched);
    // Dot centres at (37, 17), (33, 17) and (37, 13) sit 4 pixels apart. Each dot's 2 x 2 square
    // covers (p.x - 1, p.y - 1) up to p, and its window-coloured pixel sits at (p.x + 1, p.y + 1).
    theme->DrawPopupBarResizeGripper(DcOf(*canvas), CRect(0, 0, 40, 20), 1);
    image = ImageOf(*canvas);
    const COLORREF dot = theme->GetColor(38);
    const COLORREF window = theme->GetColor(COLOR_WINDOW);
    for (const POINT p : {POINT{37, 17}, POINT{33, 17}, POINT{37, 13}}) {
        EXPECT_TRUE(RegionIs(image, CRect(p.x - 1, p.y - 1, p.x + 1, p.y + 1), dot)) << p.x << "," << p.y;
        EXPECT_EQ(window, image.At(p.x + 1, p.y + 1)) << p.x << "," << p.y;
    }
    // Exactly twelve dot pixels means the three 2 x 2 squares are whole and no other pixel has the
    // dot colour.
    EXPECT_EQ(3 * 4, CountColour(image, CRect(0, 0, 40, 20), dot));
}

// ---- the status bar ------------------------------------------------------------------------------

TEST(PaintManagerSurroundings, SizeGripDrawsThreeRidgesOfTwoShadowLinesAndALightOne)
{
    ThemePtr theme = MakeTheme(0);
    constexpr int w = 40;
    constexpr int h = 20;
    auto canvas = Canvas(w, h);
    theme->DrawStatusBarSizeGrip(DcOf(*canvas), CRect(0, 0, w, h));

    // Each line runs up and right at 45 degrees and leaves out its end point.
    std::set<std::pair<int, int>> shadow;
    std::set<std::pair<int, int>> light;
    // Steps from (x1, y1) one pixel right and one up until x reaches x2, so x2 is never included.
    // Worked example: line(shadow, 37, 18, 39) adds (37, 18) and (38, 17).
    auto line = [](std::set<std::pair<int, int>>& into, int x1, int y1, int x2) {
        for (int x = x1, y = y1; x < x2; ++x, --y)
            into.insert({x, y});
    };
    // i = 0, 4 and 8 give three ridges 4 pixels apart. For i = 0 the shadow lines start at x 37
    // and 36 and the light line at 35, all on row 18, and each stops before x 39.
    for (int i = 0; i <= 8; i += 4) {
        line(shadow, w - i - 3, h - 2, w - 1);
        line(shadow, w - i - 4, h - 2, w - 1);
        line(light, w - i - 5, h - 2, w - 1);
    }
    const COLORREF shadowColor = theme->GetColor(COLOR_BTNSHADOW);
    const COLORREF lightColor = theme->GetColor(COLOR_BTNHIGHLIGHT);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Shadow wins over light where both sets hold a pixel. Every other pixel must stay
            // untouched. ASSERT stops at the first mismatch so that one error does not flood the
            // output.
            const COLORREF expected = shadow.count({x, y}) ? shadowColor : light.count({x, y}) ? lightColor : kUntouched;
            ASSERT_EQ(expected, canvas->At(x, y)) << x << "," << y;
        }
}

TEST(PaintManagerSurroundings, PaneDividerIsASunkenFrameTwoPixelsLeftOfThePane)
{
    ThemePtr theme = MakeTheme(0);
    auto canvas = Canvas(60, 20);
    theme->DrawStatusPaneDivider(DcOf(*canvas), CRect(20, 2, 50, 18), nullptr);
    const RgbImage image = ImageOf(*canvas);
    // For the pane (20, 2, 50, 18) the frame sits in columns 18 and 19. Column 18 has shadow in
    // rows 2 to 16 and light at row 17; column 19 is light in rows 2 to 17.
    EXPECT_TRUE(RegionIs(image, CRect(18, 2, 19, 17), theme->GetColor(COLOR_BTNSHADOW)));
    EXPECT_TRUE(RegionIs(image, CRect(19, 2, 20, 18), theme->GetColor(COLOR_BTNHIGHLIGHT)));
    EXPECT_EQ(theme->GetColor(COLOR_BTNHIGHLIGHT), image.At(18, 17));
    // Two columns of 16 pixels each are the only pixels drawn, so 1200 - 32 stay untouched.
    EXPECT_EQ(60 * 20 - 2 * 16, CountColour(image, CRect(0, 0, 60, 20), kUntouched));
}

TEST(PaintManagerSurroundings, WorkspaceAndOpaqueFills)
{
    ThemePtr theme = MakeTheme(0);
    auto canvas = Canvas(20, 20);
    // The workspace fill covers the left half and the opaque face fill the top-right quarter,
    // leaving the bottom-right quarter untouched as a control.
    theme->FillWorkspace(DcOf(*canvas), CRect(0, 0, 10, 20));
    theme->FillRectOpaque(DcOf(*canvas), CRect(10, 0, 20, 10), COLOR_BTNFACE);
    const RgbImage image = ImageOf(*canvas);
    EXPECT_TRUE(RegionIs(image, CRect(0, 0, 10, 20), theme->GetColor(COLOR_APPWORKSPACE)));
    EXPECT_TRUE(RegionIs(image, CRect(10, 0, 20, 10), theme->GetColor(COLOR_BTNFACE)));
    EXPECT_TRUE(RegionIs(image, CRect(10, 10, 20, 20), kUntouched));

    // Making an area opaque keeps its colours.
    theme->MakeRectOpaque(DcOf(*canvas), CRect(0, 0, 20, 20));
    EXPECT_TRUE(SameRegion(ImageOf(*canvas), CRect(0, 0, 20, 20), image, POINT{0, 0}));
}

// ---- message bars --------------------------------------------------------------------------------

namespace {

// The default theme with its state faces recorded instead of drawn: a message-bar button hands its
// hot and pressed looks to DrawRectangle, and the fill under them must stay visible.
class RecordingRectangleTheme : public CXTPDefaultTheme {
public:
    // Holds every DrawRectangle argument except the DC, so the test can check what state a
    // message-bar button handed on.
    struct Call {
        CRect rect;
        BOOL selected, pressed, enabled, checked, popuped;
        int barType, barPosition;
    };
    // Records the call without drawing, so any pixels seen afterwards come only from
    // DrawMessageBarButton's own fill, frame and cross.
    void DrawRectangle(CDC*, CRect rect, BOOL selected, BOOL pressed, BOOL enabled, BOOL checked, BOOL popuped,
                       int barType, int barPosition) override
    {
        calls.push_back({rect, selected, pressed, enabled, checked, popuped, barType, barPosition});
    }
    // One entry per DrawRectangle call, in call order; it is empty for a freshly made theme.
    std::vector<Call> calls;
};

// The close button's cross around the centre (mx, my): four one-pixel lines, end points left out.
std::set<std::pair<int, int>> CrossPixels(int mx, int my)
{
    // Worked example for (10, 10): k = 0 adds (6, 7), (7, 7), (6, 13) and (7, 13); k = 6 adds (12,
    // 13), (13, 13), (12, 7) and (13, 7). Each stroke is two side-by-side diagonals. Where the
    // strokes cross at k = 3, the repeated points collapse in the set.
    std::set<std::pair<int, int>> pixels;
    for (int k = 0; k < 7; ++k) {
        pixels.insert({mx - 4 + k, my - 3 + k});
        pixels.insert({mx - 3 + k, my - 3 + k});
        pixels.insert({mx - 4 + k, my + 3 - k});
        pixels.insert({mx - 3 + k, my + 3 - k});
    }
    return pixels;
}

}    // namespace

TEST(PaintManagerSurroundings, MessageBarIsFaceWithAShadowFramedInfoArea)
{
    ThemePtr theme = MakeTheme(0);
    auto canvas = Canvas(60, 30);
    // The outer rectangle is the whole bar and the inner one (5, 5, 55, 25) the info area. The
    // checks cover the face strips above and below it, its one-pixel shadow frame, and the info
    // colour inside.
    CXTPMessageBar bar(CRect(0, 0, 60, 30), CRect(5, 5, 55, 25));
    theme->FillMessageBarBackground(DcOf(*canvas), &bar);
    const RgbImage image = ImageOf(*canvas);
    const COLORREF face = theme->GetColor(COLOR_BTNFACE);
    const COLORREF frame = theme->GetColor(COLOR_BTNSHADOW);
    const COLORREF info = theme->GetColor(COLOR_INFOBK);
    EXPECT_TRUE(RegionIs(image, CRect(0, 0, 60, 5), face));
    EXPECT_TRUE(RegionIs(image, CRect(0, 25, 60, 30), face));
    EXPECT_TRUE(RegionIs(image, CRect(5, 5, 55, 6), frame));
    EXPECT_TRUE(RegionIs(image, CRect(5, 24, 55, 25), frame));
    EXPECT_TRUE(RegionIs(image, CRect(5, 5, 6, 25), frame));
    EXPECT_TRUE(RegionIs(image, CRect(54, 5, 55, 25), frame));
    EXPECT_TRUE(RegionIs(image, CRect(6, 6, 54, 24), info));
}

TEST(PaintManagerSurroundings, MessageBarButtonsByStateAndTheCloseButtonsCross)
{
    // kOther stands for any button id other than SC_CLOSE, so those rows take the plain-button
    // path.
    constexpr int kSize = 20;    // the button fills the canvas; its centre is (10, 10)
    constexpr int kOther = 1;
    struct Row {
        const char* what;
        UINT id;
        BOOL hot, pressed;
        bool face;        // filled with the face colour
        bool frame;       // framed in the shadow colour
        bool rectangle;   // handed to DrawRectangle, with these selected / pressed flags
        BOOL selected, pressedFlag;
    };
    // A plain button gets face and frame with no DrawRectangle call. A hot or pressed one gets the
    // face and one call whose selected and pressed flags copy hot and pressed. A resting close
    // button draws only its cross.
    const Row rows[] = {
        {"plain button", kOther, FALSE, FALSE, true, true, false, FALSE, FALSE},
        {"hot button", kOther, TRUE, FALSE, true, false, true, TRUE, FALSE},
        {"pressed button, pointer gone", kOther, FALSE, TRUE, true, false, true, FALSE, TRUE},
        {"pressed button under the pointer", kOther, TRUE, TRUE, true, false, true, TRUE, TRUE},
        {"resting close button", SC_CLOSE, FALSE, FALSE, false, false, false, FALSE, FALSE},
        {"hot close button", SC_CLOSE, TRUE, FALSE, true, false, true, TRUE, FALSE},
        {"pressed close button", SC_CLOSE, TRUE, TRUE, true, false, true, TRUE, TRUE},
    };
    constexpr COLORREF kPen = RGB(0, 0, 200);    // the cross is drawn in whatever pen the host selected
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh recording theme per row keeps the calls from earlier rows out of this row's
        // count. It is owned by ThemePtr and released through InternalRelease like the factory
        // themes.
        ThemePtr owner(new RecordingRectangleTheme);
        owner->RefreshMetrics();
        auto* theme = static_cast<RecordingRectangleTheme*>(owner.get());
        auto canvas = Canvas(kSize, kSize);
        CPen pen;
        ASSERT_TRUE(pen.CreatePen(PS_SOLID, 1, kPen));
        CDC* dc = DcOf(*canvas);
        // Selecting a known pen makes the cross colour predictable. The old pen is put back before
        // the canvas and the pen go out of scope.
        CPen* oldPen = dc->SelectObject(&pen);
        CXTPMessageBarButton button(CRect(0, 0, kSize, kSize), row.id, row.hot, row.pressed);
        theme->DrawMessageBarButton(dc, &button);
        dc->SelectObject(oldPen);

        // ASSERT stops the test before calls[0] is read when no call was recorded.
        ASSERT_EQ(theme->calls.size(), row.rectangle ? 1u : 0u);
        if (row.rectangle) {
            const RecordingRectangleTheme::Call& call = theme->calls[0];
            // The rectangle handed on is the whole button. The other arguments are always the
            // same: enabled, not checked, not popuped, and a normal bar at the top.
            EXPECT_EQ(call.rect, CRect(0, 0, kSize, kSize));
            EXPECT_EQ(call.selected, row.selected);
            EXPECT_EQ(call.pressed, row.pressedFlag);
            EXPECT_EQ(call.enabled, TRUE);
            EXPECT_EQ(call.checked, FALSE);
            EXPECT_EQ(call.popuped, FALSE);
            EXPECT_EQ(call.barType, xtpBarTypeNormal);
            EXPECT_EQ(call.barPosition, xtpBarTop);
        }
        const auto cross = row.id == SC_CLOSE ? CrossPixels(kSize / 2, kSize / 2) : std::set<std::pair<int, int>>{};
        const COLORREF face = theme->GetColor(COLOR_BTNFACE);
        const COLORREF frame = theme->GetColor(COLOR_BTNSHADOW);
        int wrong = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Pixels are checked in order of priority: a cross pixel is the pen colour, then a
                // border pixel is the frame if the row is framed, then the face, else untouched.
                // For example, (0, 5) of a plain button expects the frame, (5, 5) the face, and
                // (7, 7) of a close button the pen.
                const bool edge = x == 0 || y == 0 || x == kSize - 1 || y == kSize - 1;
                const COLORREF expected = cross.count({x, y}) ? kPen
                                          : row.frame && edge ? frame
                                          : row.face          ? face
                                                              : kUntouched;
                // Every wrong pixel is counted, but only the first three are reported, which keeps
                // the output short while the final check still fails.
                if (canvas->At(x, y) != expected && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": expected " << std::hex << expected << ", got "
                                  << canvas->At(x, y);
            }
        EXPECT_EQ(wrong, 0);
    }
}

// ---- popup animations ----------------------------------------------------------------------------

namespace {

// The popup's finished image: every pixel its own colour, so a misplaced copy shows.
std::unique_ptr<DibCanvas> PopupImage(int width, int height)
{
    // Each pixel gets RGB(x * 5, y * 5, 128). For the sizes used here (up to 48 x 30) the
    // components stay at or below 235, so no two pixels share a colour and a misplaced copy
    // changes the result.
    auto canvas = Canvas(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ::SetPixelV(canvas->DC(), x, y, RGB(x * 5, y * 5, 128));
    return canvas;
}

}    // namespace

// Unfolding and sliding end on the popup's image, fading on its last blend. The frames are counted
// as the animation shows them, not timed: a loaded machine may hold the thread between two
// readings of the clock far longer than a frame lasts. Only Sleep's waits
// (unfold and slide) are timed, from below: they never end early.
TEST(PaintManagerSurroundings, PopupAnimationsEndWithThePopupsImageOrTheLastBlend)
{
    ThemePtr theme = MakeTheme(0);
    // Four steps over 40 ms of animation time; these values set the frame counts and the lower
    // bound on the elapsed time checked below.
    theme->m_nAnimationSteps = 4;
    theme->m_nAnimationTime = 40;
    constexpr int w = 48;
    constexpr int h = 30;
    auto source = PopupImage(w, h);
    const RgbImage expected = ImageOf(*source);

    // The type numbers match the case names: unfold 2, slide 3, fade 4, random 1, none 5, system
    // default 0.
    const struct {
        const char* name;
        int type;
        int frames;    // unfold and slide show all four steps, fade the three blends between
        bool sleeps;
    } cases[] = {{"unfold", 2, 4, true}, {"slide", 3, 4, true}, {"fade", 4, 3, false}, {"random", 1, 0, false},
                 {"none", 5, 0, false}, {"system default", 0, 0, false}};
    for (const auto& c : cases) {
        auto window = Canvas(w, h);
        std::vector<int> shown;
        // The observer gets the step number of each frame shown. It captures `shown` by reference,
        // which is why it is cleared before `shown` goes out of scope at the end of the iteration.
        theme->SetAnimationFrameObserver([&shown](int step) { shown.push_back(step); });
        const auto start = std::chrono::steady_clock::now();
        theme->AnimatePopupBar(DcOf(*window), DcOf(*source), CRect(0, 0, w, h), c.type);
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        theme->SetAnimationFrameObserver(nullptr);
        std::vector<int> steps;
        // The expected sequence is 1 up to the case's frame count, or empty for the types that
        // show no frames.
        for (int k = 1; k <= c.frames; ++k)
            steps.push_back(k);
        EXPECT_EQ(steps, shown) << c.name << ": the frames shown";
        if (c.type == 4) {
            // The fade ends on its last blend (a = 255 x 3 / 4): the popup's own painting shows
            // the finished image afterwards.
            const RgbImage shownLast = ImageOf(*window);
            int wrong = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const COLORREF fresh = expected.At(x, y);
                    // Worked example: source red 0 over magenta red 255 gives (0 * 191 + 255 * 64)
                    // >> 8 = 63, and source blue 128 over magenta blue 255 gives (24448 + 16320)
                    // >> 8 = 159.
                    auto blend = [](int n, int o) { return (n * 191 + o * (255 - 191)) >> 8; };
                    const COLORREF want =
                        RGB(blend(GetRValue(fresh), GetRValue(kUntouched)), blend(GetGValue(fresh), GetGValue(kUntouched)),
                            blend(GetBValue(fresh), GetBValue(kUntouched)));
                    wrong += shownLast.At(x, y) != want ? 1 : 0;
                }
            }
            EXPECT_EQ(wrong, 0) << c.name << ": pixels other than the last blend";
        } else if (c.frames > 0) {
            // Unfold and slide must leave the window equal to the source, pixel for pixel.
            EXPECT_TRUE(SameRegion(ImageOf(*window), CRect(0, 0, w, h), expected, POINT{0, 0})) << c.name;
        } else {
            // Random, none and system default show no frame, leave the window untouched and come
            // back within a second.
            EXPECT_TRUE(RegionIs(ImageOf(*window), CRect(0, 0, w, h), kUntouched)) << c.name;
            EXPECT_LT(elapsed, 1000) << c.name << " returns at once";
        }
        // Sleeps are never shorter than asked: at least three of the four 10 ms frames wait.
        if (c.sleeps) {
            // Only unfold and slide are held to this lower bound; fade has no minimum time.
            EXPECT_GE(elapsed, 30) << c.name;
        }
    }
}

TEST(PaintManagerSurroundings, Bug_AnimationWithoutStepsOrWithNegativeTimeDrawsNoFramesAndDoesNotWait)
{
    ThemePtr theme = MakeTheme(0);
    constexpr int w = 32;
    constexpr int h = 20;
    auto source = PopupImage(w, h);
    const struct {
        int steps;
        int time;
        CRect rect;
    } cases[] = {
        {0, 100, CRect(0, 0, w, h)},
        {-3, 100, CRect(0, 0, w, h)},
        {10, -1, CRect(0, 0, w, h)},
        {10, -100000, CRect(0, 0, w, h)},
        {1, 100, CRect(0, 0, w, h)},              // fade: one step has no frame between old and new
        {10, 100, CRect(0, 0, 30000, 30000)},     // fade: images too large to make are skipped
    };
    for (const auto& c : cases) {
        // The same theme is reused, so each case overwrites both the step count and the time
        // before it is drawn.
        theme->m_nAnimationSteps = c.steps;
        theme->m_nAnimationTime = c.time;
        const int types[] = {2, 3, 4};
        for (int type : types) {
            // A rectangle larger than the canvas and a single step are tried only with the fade;
            // unfold and slide skip those cases.
            if (c.rect.Width() > w && type != 4)
                continue;
            if (c.steps == 1 && type != 4)
                continue;
            auto window = Canvas(w, h);
            const auto start = std::chrono::steady_clock::now();
            theme->AnimatePopupBar(DcOf(*window), DcOf(*source), c.rect, type);
            const auto elapsed =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                    .count();
            // Each degenerate case must leave the window untouched and come back within a second,
            // for every type tried.
            EXPECT_TRUE(RegionIs(ImageOf(*window), CRect(0, 0, w, h), kUntouched))
                << "type " << type << ", steps " << c.steps << ", time " << c.time;
            EXPECT_LT(elapsed, 1000) << "type " << type << ", steps " << c.steps << ", time " << c.time;
        }
    }
}

// A popup with nothing to show still runs its animation: unfold and slide copy nothing in each of
// their frames and wait as usual, and unrolling a menu without an area takes its steps and
// answers their number. Only the fade, which cannot make images of no size, is skipped.
TEST(PaintManagerSurroundings, AnEmptyPopupStillTakesEveryFrameAndItsWait)
{
    ThemePtr theme = MakeTheme(0);
    theme->m_nAnimationSteps = 4;
    theme->m_nAnimationTime = 40;
    auto source = PopupImage(8, 8);
    const struct {
        int type;
        std::vector<int> frames;
    } cases[] = {{2, {1, 2, 3, 4}}, {3, {1, 2, 3, 4}}, {4, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        auto window = Canvas(8, 8);
        std::vector<int> shown;
        theme->SetAnimationFrameObserver([&shown](int step) { shown.push_back(step); });
        const auto start = std::chrono::steady_clock::now();
        // CRect(4, 4, 4, 4) has no width or height. Unfold and slide still report all four frames,
        // and fade reports none.
        theme->AnimatePopupBar(DcOf(*window), DcOf(*source), CRect(4, 4, 4, 4), c.type);
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        theme->SetAnimationFrameObserver(nullptr);
        EXPECT_EQ(c.frames, shown);
        EXPECT_TRUE(RegionIs(ImageOf(*window), CRect(0, 0, 8, 8), kUntouched)) << "nothing is copied";
        // The time bound applies only to types that showed frames, which leaves the fade untimed.
        if (!c.frames.empty()) {
            EXPECT_GE(elapsed, 30) << "each frame waits its share";
        }
    }

    // A popup bar with no window has no area: the steps still run.
    auto* popup = static_cast<CXTPPopupBar*>(RUNTIME_CLASS(CXTPPopupBar)->CreateObject());
    ASSERT_NE(nullptr, popup);
    auto window = Canvas(8, 8);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(4, theme->AnimateExpanding(popup, DcOf(*window), DcOf(*source), TRUE));
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(elapsed, 30) << "each step waits its share";
    EXPECT_TRUE(RegionIs(ImageOf(*window), CRect(0, 0, 8, 8), kUntouched));
    // The popup is freed through InternalRelease, like the icons and themes.
    popup->InternalRelease();
}

// ---- popups and fields ---------------------------------------------------------------------------

TEST(DefaultTheme, PopupExclusionRectFollowsTheBarOfTheOpeningControl)
{
    ThemePtr theme = MakeTheme(0);
    CXTPCommandBar toolbar;
    toolbar.SetPosition(xtpBarTop);
    CXTPCommandBar menu;
    menu.SetType(xtpBarTypePopup);
    menu.SetPosition(xtpBarPopup);
    // Worked example from (10, 10, 30, 30): a menu item narrows by one pixel on each side to (11,
    // 10, 29, 30), a horizontal toolbar widens to (9, 10, 31, 30), a vertical one grows to (10, 9,
    // 30, 31), and no bar or a combo box leaves it unchanged.
    const CRect start(10, 10, 30, 30);
    const struct {
        const char* name;
        CXTPCommandBar* bar;
        int controlType;
        BOOL vertical;
        CRect expected;
    } cases[] = {
        {"no bar", nullptr, xtpControlPopup, FALSE, start},
        {"combo box", &toolbar, xtpControlComboBox, FALSE, start},
        {"menu item", &menu, xtpControlPopup, FALSE, CRect(11, 10, 29, 30)},
        {"vertical toolbar", &toolbar, xtpControlPopup, TRUE, CRect(10, 9, 30, 31)},
        {"horizontal toolbar", &toolbar, xtpControlPopup, FALSE, CRect(9, 10, 31, 30)},
    };
    for (const auto& c : cases) {
        // A fresh control per case. Its parent bar may be null, which is the "no bar" case.
        CXTPControl control;
        control.SetParentBar(c.bar);
        control.SetType(c.controlType);
        CRect rect = start;
        theme->AdjustPopupExclusionRect(rect, &control, c.vertical);
        EXPECT_EQ(c.expected, rect) << c.name;
    }
}

TEST(DefaultTheme, SpinButtonsSinkThePressedHalfAndGreyTheirArrowsWhenDisabled)
{
    ThemePtr theme = MakeTheme(0);
    auto* defaultTheme = static_cast<CXTPDefaultTheme*>(theme.get());
    const COLORREF shadow = theme->GetColor(COLOR_BTNSHADOW);
    const COLORREF window = theme->GetColor(COLOR_WINDOW);
    ASSERT_NE(shadow, window);
    // An 18 x 20 spin rectangle: up button (1, 1, 17, 10), down button (1, 10, 17, 19).
    const struct {
        const char* name;
        BOOL enabled;
        BOOL selected;
        // The pressed values follow the case names: 4 presses the up half and 5 the down half.
        int pressed;
        COLORREF upTopLeft;
        COLORREF downTopLeft;
        int arrow;
    } cases[] = {
        {"up pressed", TRUE, TRUE, 4, shadow, window, COLOR_BTNTEXT},
        {"down pressed", TRUE, TRUE, 5, window, shadow, COLOR_BTNTEXT},
        {"hot, none pressed", TRUE, TRUE, 0, window, window, COLOR_BTNTEXT},
        {"disabled", FALSE, TRUE, 4, kUntouched, kUntouched, COLOR_GRAYTEXT},
    };
    auto canvas = Canvas(18, 20);
    for (const auto& c : cases) {
        Paint(*canvas, kUntouched);
        defaultTheme->DrawSpinButtons(DcOf(*canvas), CRect(0, 0, 18, 20), c.enabled, c.selected, c.pressed);
        // (1, 1) and (1, 10) are the top-left pixels of the up and down buttons. (9, 5) and (9,
        // 14) lie on the up and down arrows.
        EXPECT_EQ(c.upTopLeft, canvas->At(1, 1)) << c.name;
        EXPECT_EQ(c.downTopLeft, canvas->At(1, 10)) << c.name;
        EXPECT_EQ(theme->GetColor(c.arrow), canvas->At(9, 5)) << c.name << ": up arrow";
        EXPECT_EQ(theme->GetColor(c.arrow), canvas->At(9, 14)) << c.name << ": down arrow";
    }

    // Enabled but not hot: one flat face framed in the window colour, no 3-D edges.
    Paint(*canvas, kUntouched);
    // Enabled but not hot: the outer corner stays untouched, rows 1 and 18 take the window colour,
    // and (3, 3) shows the flat face.
    defaultTheme->DrawSpinButtons(DcOf(*canvas), CRect(0, 0, 18, 20), TRUE, FALSE, 0);
    const RgbImage idle = ImageOf(*canvas);
    EXPECT_EQ(kUntouched, idle.At(0, 0));
    EXPECT_TRUE(RegionIs(idle, CRect(1, 1, 17, 2), window));
    EXPECT_TRUE(RegionIs(idle, CRect(1, 18, 17, 19), window));
    EXPECT_EQ(theme->GetColor(COLOR_BTNFACE), idle.At(3, 3));
}

TEST(DefaultTheme, CommandListRowHighlightsItsTextAreaAndPointsAtSubmenus)
{
    ThemePtr theme = MakeTheme(0);
    const int textHeight = theme->GetTextHeight();
    // Worked example: a text height of 15 gives a box of 20, while a text height of 24 gives 24.
    const int box = std::max(textHeight, 16 + 4);
    EXPECT_EQ(CSize(box, std::max(textHeight, 16 + 4)),
              theme->DrawCommandListItem(nullptr, nullptr, CRect(), FALSE, FALSE, nullptr));

    auto canvas = Canvas(120, 24);
    const CRect row(0, 0, 120, 24);
    // Drawn or measured, with a control or without, the row answers the size it takes.
    EXPECT_EQ(CSize(box, std::max(textHeight, 16 + 4)),
              theme->DrawCommandListItem(DcOf(*canvas), nullptr, row, TRUE, TRUE, nullptr));
    // With no control the whole row is filled with face, even though the selected argument is
    // TRUE.
    EXPECT_TRUE(RegionIs(ImageOf(*canvas), row, theme->GetColor(COLOR_BTNFACE))) << "a row without control";

    const struct {
        BOOL selected;
        int area;
        int text;
    } cases[] = {{TRUE, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT}, {FALSE, COLOR_BTNFACE, COLOR_BTNTEXT}};
    for (const auto& c : cases) {
        CXTPControl control;
        control.SetType(xtpControlPopup);
        Paint(*canvas, kUntouched);
        theme->DrawCommandListItem(DcOf(*canvas), &control, row, c.selected, TRUE, nullptr);
        const RgbImage image = ImageOf(*canvas);
        // The text area, and its highlight, start four pixels after the icon box.
        EXPECT_TRUE(RegionIs(image, CRect(0, 0, box + 4, 24), theme->GetColor(COLOR_BTNFACE))) << c.selected;
        // Worked example with a box of 20: face covers columns 0 to 23 and the area colour columns
        // 24 to 39. The submenu arrow is sampled at (109, 12).
        EXPECT_TRUE(RegionIs(image, CRect(box + 4, 0, box + 20, 24), theme->GetColor(c.area))) << c.selected;
        EXPECT_EQ(theme->GetColor(c.text), image.At(120 - 11, 12)) << c.selected << ": submenu arrow";
    }
}

// A hot split button raises both its parts whenever it is enabled at all: enabled value 5 (only
// the drop-down works) and 4 (only the command works) still count as enabled for the faces. Only
// the arrow tells them apart: grey when the drop-down does not work (4). A disabled one shows
// neither face.
TEST(DefaultTheme, HotSplitButtonRaisesBothPartsAndGreysTheArrowOfADeadDropDown)
{
    ThemePtr theme = MakeTheme(0);
    const COLORREF light = theme->GetColor(COLOR_BTNHIGHLIGHT);
    const struct {
        int enabled;
        bool commandRaised;
        bool dropDownRaised;
        int arrow;
    } cases[] = {
        {1, true, true, COLOR_BTNTEXT},
        {5, true, true, COLOR_BTNTEXT},
        {4, true, true, COLOR_GRAYTEXT},
        {0, false, false, COLOR_GRAYTEXT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "enabled " << c.enabled);
        CXTPControl control;
        control.SetType(xtpControlSplitButtonPopup);
        control.SetStyle(xtpButtonIconAndCaption);
        // Enabled values 1, 5, 4 and 0 are each paired with the faces and arrow colour expected
        // for them.
        control.SetEnabled(c.enabled);
        control.SetSelectionState(xtpSelectedByMouse);
        auto canvas = Canvas(40, 22);
        theme->DrawSplitButtonFrame(DcOf(*canvas), &control, CRect(0, 0, 40, 22));
        const RgbImage image = ImageOf(*canvas);
        // the command part is all but the right 12 pixels
        EXPECT_EQ(c.commandRaised, RegionIs(image, CRect(0, 0, 27, 1), light)) << "command part's top edge";
        EXPECT_EQ(c.dropDownRaised, RegionIs(image, CRect(28, 0, 39, 1), light)) << "drop-down part's top edge";
        EXPECT_EQ(theme->GetColor(c.arrow), image.At(40 - 7, 11 - 1)) << "the arrow";
    }
}

// A hot menu item: the row right of the icon box in the highlight colour with the caption in the
// highlight text colour, the icon box left alone, the shortcut ending 19 pixels before the right
// edge and a submenu's arrow in the text colour near the edge.
TEST(DefaultTheme, HotMenuItemHighlightsItsRowAndRightAlignsItsShortcut)
{
    ThemePtr theme = MakeTheme(0);
    const COLORREF highlight = theme->GetColor(COLOR_HIGHLIGHT);
    const COLORREF highlightText = theme->GetColor(COLOR_HIGHLIGHTTEXT);
    ASSERT_NE(highlight, highlightText);
    CXTPCommandBar bar;
    bar.SetType(xtpBarTypePopup);
    bar.SetPosition(xtpBarPopup);
    // The icon box is the larger of the text height and the bar's icon width plus 4, the same rule
    // as the button size.
    const int box = std::max(theme->GetTextHeight(), static_cast<int>(bar.GetIconSize().cx) + 4);
    const struct {
        const char* name;
        int type;
        const wchar_t* shortcut;
    } cases[] = {{"command with shortcut", xtpControlButton, L"Ctrl+O"}, {"submenu", xtpControlPopup, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CXTPControl item;
        item.SetType(c.type);
        item.SetParentBar(&bar);
        item.SetCaption(L"Open");
        if (c.shortcut)
            item.SetShortcutText(c.shortcut);
        item.SetRect(0, 0, 200, 22);
        item.SetSelectionState(xtpSelectedByMouse);
        auto canvas = Canvas(200, 22);
        theme->DrawControl(DcOf(*canvas), &item, TRUE);
        const RgbImage image = ImageOf(*canvas);

        EXPECT_EQ(0, CountColour(image, CRect(0, 0, box, 22), highlight)) << "the icon box is not the row";
        const int row = CountColour(image, CRect(box, 0, 200, 22), highlight);
        const int text = CountColour(image, CRect(box, 0, 200, 22), highlightText);
        // Every pixel right of the box must be either highlight or highlight text, and there must
        // be more than 20 text pixels.
        EXPECT_EQ((200 - box) * 22, row + text) << "the row is highlight with its text on it";
        EXPECT_GT(text, 20);
        // Finds the rightmost highlight-text pixel in columns 120 to 199, where only the shortcut
        // or the arrow can lie.
        int rightmost = -1;
        for (int y = 0; y < 22; ++y)
            for (int x = 120; x < 200; ++x)
                if (image.At(x, y) == highlightText)
                    rightmost = std::max(rightmost, x);
        if (c.shortcut) {
            // For a 200-wide row the shortcut's last pixel must fall in columns 177 to 180.
            EXPECT_GE(rightmost, 200 - 19 - 4) << "the shortcut ends at the right";
            EXPECT_LT(rightmost, 200 - 19);
        } else {
            // The submenu arrow's point is at column 192 and its back at (189, 11).
            EXPECT_EQ(200 - 8, rightmost) << "the arrow's point";
            EXPECT_EQ(highlightText, image.At(200 - 11, 11)) << "the arrow's back";
        }
    }
}

// Edit and combo fields on a toolbar, right of their label: filled with the window colour inside
// a face-coloured frame, sunken while hot; disabled, only a highlight frame. A combo box adds its
// drop-down button (its stored width at the right) with the arrow in the text colour.
TEST(DefaultTheme, EditAndComboFieldsRightOfTheirLabels)
{
    ThemePtr theme = MakeTheme(0);
    CXTPCommandBar bar;
    const struct {
        const char* name;
        int type;
        BOOL enabled;
        int selected;
    } cases[] = {
        {"edit", xtpControlEdit, TRUE, 0},
        {"hot edit", xtpControlEdit, TRUE, xtpSelectedByMouse},
        {"disabled edit", xtpControlEdit, FALSE, 0},
        {"combo box", xtpControlComboBox, TRUE, 0},
        {"hot combo box", xtpControlComboBox, TRUE, xtpSelectedByMouse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The field controls themselves: they keep the widths the measure stores.
        std::unique_ptr<CXTPControl> owned(c.type == xtpControlComboBox ? static_cast<CXTPControl*>(new CXTPControlComboBox)
                                                                        : new CXTPControlEdit);
        CXTPControl& control = *owned;
        control.SetParentBar(&bar);
        control.SetCaption(L"Find");
        control.SetStyle(xtpButtonCaption);
        control.SetWidth(120);
        control.SetEnabled(c.enabled);
        // The first DrawControl, with a null DC and FALSE, only measures. XTPFieldLabelWidth is
        // read after it, and the measured size becomes the control's rectangle before the real
        // drawing.
        const CSize size = theme->DrawControl(nullptr, &control, FALSE);    // stores the label width
        const int label = XTPFieldLabelWidth(&control);
        ASSERT_GT(label, 5);
        control.SetRect(0, 0, size.cx, size.cy);
        control.SetSelectionState(c.selected);
        auto canvas = Canvas(size.cx, size.cy);
        DcOf(*canvas)->SetBkMode(TRANSPARENT);    // as a bar draws its controls
        theme->DrawControl(DcOf(*canvas), &control, TRUE);
        const RgbImage image = ImageOf(*canvas);
        const CRect field(label, 0, size.cx, size.cy);

        // The field's top-left pixel is shadow when hot and untouched when not hot; it is
        // untouched in any case when the field is disabled.
        const COLORREF outer = c.selected ? theme->GetColor(COLOR_BTNSHADOW) : kUntouched;
        EXPECT_EQ(c.enabled ? outer : kUntouched, image.At(field.left, field.top)) << "outer edge";
        const COLORREF frame = theme->GetColor(c.enabled ? COLOR_BTNFACE : COLOR_BTNHIGHLIGHT);
        // Column field.left + 1 is the inner frame: face when enabled, highlight when disabled.
        EXPECT_TRUE(RegionIs(image, CRect(field.left + 1, 1, field.left + 2, size.cy - 1), frame)) << "inner frame";
        const COLORREF inside = c.enabled ? theme->GetColor(COLOR_WINDOW) : kUntouched;
        // An 18-column sample just inside the frame must be the window colour when enabled, and
        // untouched when disabled.
        EXPECT_TRUE(RegionIs(image, CRect(field.left + 2, 2, field.left + 20, size.cy - 2), inside)) << "inside";
        EXPECT_TRUE(RegionIs(image, CRect(0, 0, label, 1), kUntouched)) << "the field starts after the label";
        if (c.type == xtpControlComboBox) {
            const int button = XTPDropDownButtonWidth(&control);
            ASSERT_GE(button, 15);
            // The button rectangle spans the stored drop-down width at the right, inset by 2
            // pixels at the top, right and bottom.
            const CRect buttonRect(size.cx - button, 2, size.cx - 2, size.cy - 2);
            EXPECT_GE(CountColour(image, buttonRect, theme->GetColor(COLOR_BTNTEXT)), 5) << "the arrow";
            // A further inset of the button must hold no window colour, showing the button is not
            // drawn in the field's colour.
            EXPECT_EQ(0, CountColour(image, CRect(buttonRect.left + 2, buttonRect.top + 1, buttonRect.right - 1,
                                                  buttonRect.bottom - 1),
                                     theme->GetColor(COLOR_WINDOW)))
                << "the button has the face, not the field's colour";
        }
    }
}

// The icon of each control state: a picture per state (normal red, hot green, checked blue,
// pressed yellow) shows which image is drawn and where. Pressed pictures sit one pixel right and
// down; a mixed check is the checked picture's silhouette in the shadow colour; an unknown
// pressed value draws nothing.
TEST(DefaultTheme, ControlIconOfEveryState)
{
    ThemePtr theme = MakeTheme(0);
    const COLORREF normal = RGB(200, 0, 0);
    const COLORREF hot = RGB(0, 200, 0);
    const COLORREF checked = RGB(0, 0, 200);
    const COLORREF pressed = RGB(200, 200, 0);
    auto* icon = new CXTPImageManagerIcon(1, 16, 16);
    HICON normalIcon = imagetest::Solid24BitIcon(normal);
    ASSERT_TRUE(icon->SetNormalIcon(normalIcon));
    ::DestroyIcon(normalIcon);
    // Each state gets its own solid colour, so the colour found on the canvas names the image that
    // was drawn.
    CXTPIconImage hotImage, checkedImage, pressedImage;
    hotImage.SetIcon(imagetest::Solid24BitIcon(hot));
    checkedImage.SetIcon(imagetest::Solid24BitIcon(checked));
    pressedImage.SetIcon(imagetest::Solid24BitIcon(pressed));
    icon->SetHotImage(hotImage);
    icon->SetCheckedImage(checkedImage);
    icon->SetPressedImage(pressedImage);

    const COLORREF shadow = theme->GetColor(COLOR_BTNSHADOW);
    const struct {
        const char* name;
        BOOL selected;
        int pressed;
        int checked;
        BOOL popuped;
        COLORREF expected;    // kUntouched: nothing drawn
        int offset;
    } cases[] = {
        {"normal", FALSE, 0, 0, FALSE, normal, 0},
        {"hot", TRUE, 0, 0, FALSE, hot, 0},
        {"hot and pressed", TRUE, 1, 0, FALSE, pressed, 1},
        {"pressed under the pointer", FALSE, 1, 0, FALSE, pressed, 1},
        {"held pressed", FALSE, 2, 0, FALSE, pressed, 1},
        {"checked", FALSE, 0, 1, FALSE, checked, 0},
        {"checked and hot", TRUE, 0, 1, FALSE, checked, 0},
        {"popup open", TRUE, 0, 0, TRUE, normal, 0},
        {"popup open, checked", FALSE, 0, 1, TRUE, checked, 0},
        {"mixed", FALSE, 0, 2, FALSE, shadow, 0},
        {"unknown pressed value", FALSE, 4, 0, FALSE, kUntouched, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = Canvas(24, 24);
        theme->DrawControlIcon(DcOf(*canvas), CPoint(4, 4), CSize(16, 16), icon, c.selected, c.pressed, TRUE,
                               c.checked, c.popuped, TRUE);
        const RgbImage image = ImageOf(*canvas);
        // Pressed cases expect the picture one pixel right and down: (5, 5, 21, 21) instead of (4,
        // 4, 20, 20).
        const CRect at(4 + c.offset, 4 + c.offset, 20 + c.offset, 20 + c.offset);
        EXPECT_TRUE(RegionIs(image, at, c.expected));
        // The drawn-pixel count is 576 minus the untouched pixels. For the unknown pressed value
        // the expected count adds 256, so the check asks for 576 - 576 + 256 = 256 and holds only
        // when nothing was drawn.
        EXPECT_EQ(16 * 16, 24 * 24 - CountColour(image, CRect(0, 0, 24, 24), kUntouched) +
                               (c.expected == kUntouched ? 16 * 16 : 0))
            << "only the picture is drawn";
    }
    // Frees the icon, with the state images set on it, through InternalRelease.
    icon->InternalRelease();
}

// A separator is a 2-pixel sunken line before its control: across a popup item's top (or down
// the side of one that starts a new column), down before a toolbar control (or across above one
// that starts a new row), across above a control of a side-docked bar (or down beside its column).
TEST(DefaultTheme, SeparatorsSitBeforeTheirControl)
{
    ThemePtr theme = MakeTheme(0);
    const CRect control(40, 30, 80, 52);
    // `row` is the control's layout rectangle, which places separators that span a whole row or
    // column. Worked example: a toolbar control in a new row gets (6, 24, 110, 26), just above the
    // row's top at 28.
    const CRect row(2, 28, 110, 54);
    const struct {
        const char* name;
        int barType;
        int position;
        BOOL wrap;
        CRect line;
    } cases[] = {
        {"menu item", xtpBarTypePopup, xtpBarPopup, FALSE, CRect(51, 25, 69, 27)},
        {"menu item in a new column", xtpBarTypePopup, xtpBarPopup, TRUE, CRect(35, 31, 37, 51)},
        {"toolbar control", xtpBarTypeNormal, xtpBarTop, FALSE, CRect(36, 28, 38, 54)},
        {"toolbar control in a new row", xtpBarTypeNormal, xtpBarTop, TRUE, CRect(6, 24, 110, 26)},
        {"side-docked control", xtpBarTypeNormal, xtpBarLeft, FALSE, CRect(2, 26, 110, 28)},
        {"side-docked control in a new column", xtpBarTypeNormal, xtpBarRight, TRUE, CRect(112, 32, 114, 54)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CXTPCommandBar bar;
        bar.SetType(c.barType);
        bar.SetPosition(c.position);
        CXTPControl item;
        item.SetParentBar(&bar);
        item.SetRect(control.left, control.top, control.right, control.bottom);
        item.SetLayoutRect(row);
        item.SetWrap(c.wrap);
        auto canvas = Canvas(120, 60);
        theme->DrawCommandBarSeparator(DcOf(*canvas), &bar, &item, TRUE);
        const RgbImage image = ImageOf(*canvas);
        // Only the line's pixels may differ from kUntouched: each line is 2 pixels thick.
        EXPECT_EQ(120 * 60 - c.line.Width() * c.line.Height(), CountColour(image, CRect(0, 0, 120, 60), kUntouched))
            << "only the line is drawn";
        // The line's top-left pixel is shadow and its bottom-right pixel highlight, which is the
        // sunken look.
        EXPECT_EQ(theme->GetColor(COLOR_BTNSHADOW), image.At(c.line.left, c.line.top)) << "sunken: shadow first";
        EXPECT_EQ(theme->GetColor(COLOR_BTNHIGHLIGHT), image.At(c.line.right - 1, c.line.bottom - 1));
    }
}
