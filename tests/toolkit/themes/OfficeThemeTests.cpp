// The Office family of themes (Office, Office 2003, Whidbey, Visual Studio 2008 and 2010) on the
// pixels of DIB sections and through their refreshed colours. Visual-style schemes are forced
// through the colour manager's theme-name seam and the system version through the version cache;
// both are given back after each case. Canvases start magenta, a colour no theme draws. Cases
// named Classic need visual styles off (TARNWICK_CLASSIC_LOOK=1) and skip otherwise.

#include "toolkit/themes/XTPWhidbeyTheme.h"

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControlComboBox.h"
#include "toolkit/commandbars/XTPControlEdit.h"
#include "toolkit/commandbars/XTPMessageBar.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPOfficeBorder.h"
#include "toolkit/foundation/XTPOsVersion.h"
#include "toolkit/foundation/XTPScrollBase.h"
#include "toolkit/foundation/XTPShadowManager.h"
#include "toolkit/foundation/XTPWinThemeWrapper.h"

#include "tests/support/DibCanvas.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/toolkit/foundation/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using testsupport::CountColour;
using testsupport::DibCanvas;
using testsupport::RegionIs;
using testsupport::RgbImage;

namespace {

constexpr COLORREF kUntouched = RGB(255, 0, 255);
constexpr int kNone = -1;

struct ReleasePaintManager {
    void operator()(CXTPPaintManager* paintManager) const { paintManager->InternalRelease(); }
};
using ThemePtr = std::unique_ptr<CXTPPaintManager, ReleasePaintManager>;

ThemePtr MakeTheme(int number)
{
    ThemePtr theme(CreatePaintTheme(number));
    theme->RefreshMetrics();
    return theme;
}

template <class Theme>
Theme* As(const ThemePtr& theme)
{
    return dynamic_cast<Theme*>(theme.get());
}

std::unique_ptr<DibCanvas> Canvas(int width, int height, COLORREF color = kUntouched)
{
    auto canvas = std::make_unique<DibCanvas>(width, height);
    CDC::FromHandle(canvas->DC())->FillSolidRect(0, 0, width, height, color);
    return canvas;
}

CDC* DcOf(const DibCanvas& canvas)
{
    return CDC::FromHandle(canvas.DC());
}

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

std::string Hex(COLORREF color)
{
    char text[16];
    snprintf(text, sizeof(text), "%06lx", static_cast<unsigned long>(color & 0xFFFFFF));
    return text;
}

// A visual-style scheme given to the colour manager for the scope (null file: no style active).
class SchemeScope {
public:
    SchemeScope(const wchar_t* file, const wchar_t* colour)
    {
        GetColorManager()->SetThemeNameSource([file, colour](BOOL* active, CString* fileName, CString* colorName) {
            *active = file != nullptr;
            *fileName = file ? file : L"";
            *colorName = colour ? colour : L"";
            return TRUE;
        });
        RefreshToolkitColors();
    }
    SchemeScope(const SchemeScope&) = delete;
    SchemeScope& operator=(const SchemeScope&) = delete;
    ~SchemeScope()
    {
        GetColorManager()->SetThemeNameSource(nullptr);
        RefreshToolkitColors();
    }
};

// A system version for the scope (major 0 keeps the real one).
class VersionScope {
public:
    explicit VersionScope(DWORD major) : m_saved(GetOsVersionCache())
    {
        if (major == 0)
            return;
        OSVERSIONINFOW record = m_saved.GetRecord();
        record.dwMajorVersion = major;
        record.dwMinorVersion = major == 5 ? 1 : 0;
        record.dwPlatformId = VER_PLATFORM_WIN32_NT;
        GetOsVersionCache() = CXTPOsVersionCache(record);
    }
    VersionScope(const VersionScope&) = delete;
    VersionScope& operator=(const VersionScope&) = delete;
    ~VersionScope() { GetOsVersionCache() = m_saved; }

private:
    const CXTPOsVersionCache m_saved;
};

// The low-colour answer of the colour manager for the scope.
class LowColorScope {
public:
    explicit LowColorScope(int lowColor)
    {
        GetColorManager()->SetLowColorOverride(lowColor);
        RefreshToolkitColors();
    }
    LowColorScope(const LowColorScope&) = delete;
    LowColorScope& operator=(const LowColorScope&) = delete;
    ~LowColorScope()
    {
        GetColorManager()->SetLowColorOverride(-1);
        RefreshToolkitColors();
    }
};

}    // namespace

// ---- the factory and the constructors ------------------------------------------------------------

TEST(OfficeThemes, FactoryMakesEachFamilyMemberWithItsSettings)
{
    const struct {
        int number;
        int textGap;
        int shadowOptions;
        BOOL fadedIcons;
        BOOL iconShadows;
        BOOL separatorWithoutHighlight;    // Office 2003 and later only
        int separatorInset;
        int colorScheme;
    } cases[] = {
        {1, 8, 3, TRUE, TRUE, kNone, kNone, 7},
        {2, 8, 3, FALSE, FALSE, FALSE, 4, 7},
        {4, 8, 3, FALSE, FALSE, TRUE, 4, 0},
        {7, 10, 1, FALSE, FALSE, TRUE, 4, 0},
        {9, 10, 1, FALSE, FALSE, TRUE, 2, 7},
    };
    for (const auto& c : cases) {
        ThemePtr theme(CreatePaintTheme(c.number));
        ASSERT_NE(nullptr, As<CXTPOfficeTheme>(theme)) << "theme " << c.number;
        EXPECT_EQ(c.number, theme->GetBaseThemeNumber());
        EXPECT_EQ(c.number, theme->GetCurrentTheme());
        EXPECT_EQ(1, static_cast<LONG>(theme->m_dwRef));
        EXPECT_EQ(c.textGap, theme->m_nTextGap) << "theme " << c.number;
        EXPECT_EQ(c.shadowOptions, theme->GetShadowManager()->m_nOptions) << "theme " << c.number;
        EXPECT_EQ(c.fadedIcons, theme->GetIconOptions()->bUseFadedIcons) << "theme " << c.number;
        EXPECT_EQ(c.iconShadows, theme->GetIconOptions()->bIconsWithShadow) << "theme " << c.number;
        EXPECT_TRUE(theme->GetIconOptions()->bUseDisabledIcons);
        EXPECT_TRUE(theme->GetIconOptions()->bDisabledFromFaceGradient);
        EXPECT_FALSE(theme->m_bEmbossedDisabledText);
        EXPECT_TRUE(theme->m_bFlatMenuBar);
        EXPECT_EQ(c.colorScheme, theme->m_nColorScheme) << "theme " << c.number;
        if (auto* office2003 = As<CXTPOffice2003Theme>(theme)) {
            EXPECT_EQ(c.separatorWithoutHighlight, office2003->m_bSeparatorWithoutHighlight) << "theme " << c.number;
            EXPECT_EQ(c.separatorInset, office2003->m_nSeparatorInset) << "theme " << c.number;
            EXPECT_TRUE(office2003->m_bUseStatusBarTheme);
        } else {
            EXPECT_EQ(kNone, c.separatorInset) << "theme " << c.number << " should be an Office 2003 theme";
        }
    }
    // The class hierarchy the later looks build on.
    EXPECT_NE(nullptr, As<CXTPWhidbeyTheme>(ThemePtr(CreatePaintTheme(7))));
    EXPECT_EQ(nullptr, As<CXTPWhidbeyTheme>(ThemePtr(CreatePaintTheme(9))));
}

// ---- colours by scheme ---------------------------------------------------------------------------

// One row per scheme and theme: the dock-bar and toolbar gradients' first colours, colour 32 and
// whether scheme colours apply; the Visual Studio 2008 rows also give the popup highlight.
TEST(OfficeThemes, RefreshFollowsTheVisualStyleScheme)
{
    constexpr COLORREF kAny = CLR_INVALID;
    const struct {
        const char* name;
        int theme;
        const wchar_t* file;
        const wchar_t* colour;
        DWORD major;    // 0: the system's own version
        BOOL schemeApplied;
        COLORREF dockBar;
        COLORREF toolBar;
        COLORREF color32;
        COLORREF popupHighlight;
    } cases[] = {
        {"2003 blue", 2, L"luna.msstyles", L"normalcolor", 0, TRUE, RGB(158, 190, 245), RGB(221, 236, 254),
         RGB(0, 0, 128), kAny},
        {"2003 olive", 2, L"luna.msstyles", L"homestead", 0, TRUE, RGB(217, 217, 167), RGB(244, 247, 222),
         RGB(63, 93, 56), kAny},
        {"2003 silver", 2, L"luna.msstyles", L"metallic", 0, TRUE, RGB(215, 215, 229), RGB(249, 249, 255),
         RGB(75, 75, 111), kAny},
        {"2003 Royale takes blue", 2, L"royale.msstyles", L"", 0, TRUE, RGB(158, 190, 245), RGB(221, 236, 254),
         RGB(0, 0, 128), kAny},
        {"2003 Aero takes blue", 2, L"aero.msstyles", L"", 0, TRUE, RGB(158, 190, 245), RGB(221, 236, 254),
         RGB(0, 0, 128), kAny},
        {"Whidbey blue: no 2003 table", 4, L"luna.msstyles", L"normalcolor", 0, FALSE, RGB(229, 229, 215),
         RGB(250, 249, 245), kAny, kAny},
        {"Whidbey silver", 4, L"luna.msstyles", L"metallic", 0, FALSE, RGB(215, 215, 229), RGB(243, 244, 250),
         RGB(75, 75, 111), kAny},
        {"2008 Royale takes blue", 7, L"royale.msstyles", L"", 0, FALSE, kAny, kAny, kAny, RGB(239, 243, 250)},
        {"2008 Aero", 7, L"aero.msstyles", L"", 0, TRUE, RGB(233, 236, 250), RGB(250, 250, 253), RGB(41, 153, 255),
         RGB(241, 248, 251)},
        {"2010 on Vista", 9, nullptr, nullptr, 6, TRUE, RGB(156, 170, 193), RGB(188, 199, 216), RGB(231, 195, 99),
         kAny},
        {"2010 before Vista", 9, nullptr, nullptr, 5, FALSE, RGB(173, 186, 206), RGB(189, 199, 222),
         RGB(231, 195, 99), kAny},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SchemeScope scheme(c.file, c.colour);
        VersionScope version(c.major);
        ThemePtr theme = MakeTheme(c.theme);
        auto* office2003 = As<CXTPOffice2003Theme>(theme);
        ASSERT_NE(nullptr, office2003);
        EXPECT_EQ(c.schemeApplied, office2003->m_bSchemeColorsApplied);
        if (c.dockBar != kAny) {
            EXPECT_EQ(Hex(c.dockBar), Hex(office2003->m_grcDockBar.clrLight));
        }
        if (c.toolBar != kAny) {
            EXPECT_EQ(Hex(c.toolBar), Hex(office2003->m_grcToolBar.clrLight));
        }
        if (c.color32 != kAny) {
            EXPECT_EQ(Hex(c.color32), Hex(theme->GetColor(32)));
        }
        if (c.popupHighlight != kAny) {
            EXPECT_EQ(Hex(c.popupHighlight), Hex(As<CXTPVisualStudio2008Theme>(theme)->m_grcPopupHighlight.clrLight));
        }
        // The icon column of the 2003 look always follows the toolbar gradient.
        if (c.theme == 2 || c.theme == 4) {
            EXPECT_EQ(office2003->m_grcToolBar.clrLight.GetEffective(), office2003->m_grcIconColumn.clrLight);
            EXPECT_EQ(office2003->m_grcToolBar.fGradientFactor, office2003->m_grcIconColumn.fGradientFactor);
        }
        // Fixed colours bring the greyed text and floating-caption colours with them.
        if (c.theme == 2 && c.schemeApplied) {
            EXPECT_EQ(Hex(RGB(141, 141, 141)), Hex(theme->GetColor(35)));
            EXPECT_EQ(Hex(theme->m_clrFloatingCaption.GetEffective()), Hex(theme->GetColor(61)));
        }
    }
}

TEST(OfficeThemes, LowColorDisplaysGetSolidFacesThatASchemeStillOverrides)
{
    LowColorScope lowColor(1);
    ThemePtr theme = MakeTheme(2);
    auto* office2003 = As<CXTPOffice2003Theme>(theme);
    const COLORREF face = theme->GetColor(COLOR_BTNFACE);
    const CXTPPaintManagerColorGradient* solid[] = {&office2003->m_grcToolBar, &office2003->m_grcDockBar,
                                                    &office2003->m_grcPopuped, &office2003->m_grcExpandButton};
    for (const auto* gradient : solid) {
        EXPECT_EQ(Hex(face), Hex(gradient->clrLight));
        EXPECT_EQ(Hex(face), Hex(gradient->clrDark));
    }
    EXPECT_FALSE(office2003->m_bSchemeColorsApplied) << "a palette display detects no scheme";

    // A scheme the application chose still replaces them.
    theme->m_nColorScheme = 1;
    theme->RefreshMetrics();
    EXPECT_EQ(Hex(RGB(158, 190, 245)), Hex(office2003->m_grcDockBar.clrLight));
    EXPECT_TRUE(office2003->m_bSchemeColorsApplied);
}

// ---- the expand glyph ----------------------------------------------------------------------------

TEST(OfficeThemes, GlyphImageBlendsTheGlyphGradientWithAGreenMask)
{
    ThemePtr theme = MakeTheme(2);
    auto* office2003 = As<CXTPOffice2003Theme>(theme);
    ASSERT_EQ(1, ImageList_GetImageCount(office2003->m_ilGlyph.GetSafeHandle())) << "made by every refresh";

    const struct {
        COLORREF first, second;
        COLORREF at44;    // intensity 252 at (4, 4)
    } pairs[] = {
        {RGB(255, 255, 255), RGB(0, 0, 0), RGB(252, 252, 252)},
        // Channels falling from second to first truncate toward zero: 20 + 177 in green.
        {RGB(10, 200, 30), RGB(250, 20, 130), RGB(250 - 237, 20 + 177, 130 - 98)},
    };
    for (const auto& pair : pairs) {
        office2003->m_grcGlyph.SetStandardValue(pair.first, pair.second);
        CBitmap bitmap;
        ASSERT_TRUE(office2003->BuildGlyphBitmap(bitmap));
        BITMAP info = {};
        ::GetObjectW(bitmap.GetSafeHandle(), sizeof(info), &info);
        ASSERT_EQ(16, info.bmWidth);
        ASSERT_EQ(16, info.bmHeight);
        DibCanvas canvas(16, 16);
        HDC source = ::CreateCompatibleDC(canvas.DC());
        HGDIOBJ old = ::SelectObject(source, bitmap.GetSafeHandle());
        ::BitBlt(canvas.DC(), 0, 0, 16, 16, source, 0, 0, SRCCOPY);
        ::SelectObject(source, old);
        ::DeleteDC(source);
        const RgbImage image = ImageOf(canvas);

        EXPECT_EQ(40, CountColour(image, CRect(0, 0, 16, 16), RGB(0, 255, 0))) << "the mask around the chevron";
        EXPECT_EQ(Hex(RGB(0, 255, 0)), Hex(image.At(0, 0)));
        EXPECT_EQ(Hex(pair.second), Hex(image.At(8, 15))) << "intensity 0 is the second colour";
        EXPECT_EQ(Hex(pair.at44), Hex(image.At(4, 4)));
    }
}

// ---- Office control faces ------------------------------------------------------------------------

TEST(OfficeThemes, OfficeRectangleStateTable)
{
    ThemePtr theme = MakeTheme(1);
    const struct {
        const char* name;
        BOOL selected;
        BOOL pressed;
        BOOL enabled;
        BOOL checked;
        BOOL popuped;
        int position;
        int border;
        int fill;
    } cases[] = {
        {"disabled, keyboard-selected", 2, 0, FALSE, 0, FALSE, xtpBarTop, 32, 31},
        {"disabled, keyboard-selected, checked", 3, 0, FALSE, 1, FALSE, xtpBarTop, 32, 33},
        {"disabled, keyboard-selected in a popup", 2, 0, FALSE, 0, FALSE, xtpBarPopup, 32, 41},
        {"disabled, checked", 0, 0, FALSE, 1, FALSE, xtpBarTop, 58, 36},
        {"disabled, checked in a popup", 0, 0, FALSE, 1, FALSE, xtpBarPopup, 58, kNone},
        {"disabled, hot by the mouse", 1, 0, FALSE, 0, FALSE, xtpBarTop, kNone, kNone},
        {"popuped wins", 1, 1, TRUE, 1, TRUE, xtpBarTop, 43, 30},
        {"hot and checked", 1, 0, TRUE, 1, FALSE, xtpBarTop, 50, 33},
        {"indeterminate", 0, 0, TRUE, 2, FALSE, xtpBarTop, 37, 51},
        {"checked", 0, 0, TRUE, 1, FALSE, xtpBarTop, 37, 36},
        {"shown pressed", 0, 2, TRUE, 0, FALSE, xtpBarTop, 50, 33},
        {"hot and pressed", 1, 1, TRUE, 0, FALSE, xtpBarTop, 50, 33},
        {"hot", 1, 0, TRUE, 0, FALSE, xtpBarTop, 32, 31},
        {"pressed, pointer away", 0, 1, TRUE, 0, FALSE, xtpBarTop, 32, 31},
        {"plain", 0, 0, TRUE, 0, FALSE, xtpBarTop, kNone, kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = Canvas(12, 12);
        theme->DrawRectangle(DcOf(*canvas), CRect(1, 1, 11, 11), c.selected, c.pressed, c.enabled, c.checked,
                             c.popuped, xtpBarTypeNormal, c.position);
        const RgbImage image = ImageOf(*canvas);
        EXPECT_EQ(kUntouched, image.At(0, 0)) << "nothing outside the rectangle";
        const COLORREF border = c.border == kNone ? (c.fill == kNone ? kUntouched : theme->GetColor(c.fill))
                                                  : theme->GetColor(c.border);
        EXPECT_EQ(Hex(border), Hex(image.At(1, 1))) << "border";
        EXPECT_EQ(Hex(border), Hex(image.At(10, 10))) << "border";
        const COLORREF fill = c.fill == kNone ? kUntouched : theme->GetColor(c.fill);
        EXPECT_TRUE(RegionIs(image, CRect(2, 2, 10, 10), fill)) << "fill " << Hex(fill);
    }
}

TEST(OfficeThemes, OfficeTextColourByState)
{
    ThemePtr theme = MakeTheme(1);
    const struct {
        BOOL selected, pressed, enabled, checked, popuped;
        int barType, position, color;
    } cases[] = {
        {0, 0, FALSE, 0, 0, xtpBarTypePopup, xtpBarPopup, 35},
        {1, 0, TRUE, 0, 0, xtpBarTypePopup, xtpBarPopup, 45},
        {0, 0, TRUE, 0, 0, xtpBarTypePopup, xtpBarPopup, 44},
        {1, 0, FALSE, 0, 1, xtpBarTypeNormal, xtpBarTop, 60},
        {1, 1, TRUE, 1, 1, xtpBarTypeNormal, xtpBarTop, 46},
        {0, 0, TRUE, 1, 0, xtpBarTypeNormal, xtpBarTop, 45},
        {0, 2, TRUE, 0, 0, xtpBarTypeNormal, xtpBarTop, 47},
        {1, 0, TRUE, 1, 0, xtpBarTypeNormal, xtpBarTop, 47},
        {1, 0, TRUE, 0, 0, xtpBarTypeNormal, xtpBarTop, 45},
        {0, 0, TRUE, 0, 0, xtpBarTypeNormal, xtpBarTop, 46},
        {0, 0, TRUE, 0, 0, xtpBarTypeNormal, xtpBarPopup, 44},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Hex(theme->GetColor(c.color)),
                  Hex(theme->GetRectangleTextColor(c.selected, c.pressed, c.enabled, c.checked, c.popuped, c.barType,
                                                   c.position)))
            << "row expecting colour " << c.color;
    }
}

TEST(OfficeThemes, SeparatorsGrippersMarginsAndExclusion)
{
    ThemePtr office = MakeTheme(1);
    ThemePtr office2003 = MakeTheme(2);
    ThemePtr vs2008 = MakeTheme(7);
    ThemePtr vs2010 = MakeTheme(9);
    CXTPCommandBar toolbar;
    toolbar.SetPosition(xtpBarTop);
    CXTPCommandBar sideBar;
    sideBar.SetPosition(xtpBarLeft);
    CXTPCommandBar floating;
    floating.SetPosition(xtpBarFloating);
    CXTPCommandBar popup;
    popup.SetType(xtpBarTypePopup);
    popup.SetPosition(xtpBarPopup);

    EXPECT_EQ(CSize(3, 3), office->DrawCommandBarSeparator(nullptr, &popup, nullptr, FALSE));
    EXPECT_EQ(CSize(6, 6), office->DrawCommandBarSeparator(nullptr, &toolbar, nullptr, FALSE));
    EXPECT_EQ(CSize(6, 0), office2003->DrawCommandBarSeparator(nullptr, &floating, nullptr, FALSE));
    EXPECT_EQ(CSize(6, 0), office->DrawCommandBarGripper(nullptr, &toolbar, FALSE));
    EXPECT_EQ(CSize(0, 8), office->DrawCommandBarGripper(nullptr, &sideBar, FALSE));
    EXPECT_EQ(CSize(0, 9), office2003->DrawCommandBarGripper(nullptr, &sideBar, FALSE));
    EXPECT_EQ(CSize(0, 0), office->DrawCommandBarGripper(nullptr, &popup, FALSE));

    EXPECT_EQ(CRect(4, 2, 2, 2), office2003->GetCommandBarMargins(&toolbar));
    EXPECT_EQ(CRect(2, 2, 2, 2), office2003->GetCommandBarMargins(&sideBar));
    EXPECT_EQ(CRect(4, 3, 4, 3), vs2008->GetCommandBarMargins(&popup));
    EXPECT_EQ(CRect(3, 3, 3, 3), vs2010->GetCommandBarMargins(&popup));
    EXPECT_EQ(CRect(4, 2, 2, 2), vs2010->GetCommandBarMargins(&toolbar));

    // The rectangle a popup may not cover.
    CXTPControl onToolbar;
    onToolbar.SetParentBar(&toolbar);
    CXTPControl onPopup;
    onPopup.SetParentBar(&popup);
    const struct {
        CXTPPaintManager* theme;
        CXTPControl* control;
        BOOL vertical;
        CRect expected;
    } exclusions[] = {
        {office.get(), &onToolbar, FALSE, CRect(10, 11, 20, 19)},
        {office.get(), &onToolbar, TRUE, CRect(11, 10, 19, 20)},
        {office.get(), &onPopup, FALSE, CRect(9, 10, 21, 20)},
        {vs2008.get(), &onToolbar, FALSE, CRect(10, 10, 20, 20)},
        {vs2008.get(), &onPopup, TRUE, CRect(9, 10, 21, 20)},
    };
    for (const auto& e : exclusions) {
        CRect rect(10, 10, 20, 20);
        e.theme->AdjustPopupExclusionRect(rect, e.control, e.vertical);
        EXPECT_EQ(e.expected, rect) << "theme " << e.theme->GetBaseThemeNumber() << " vertical " << e.vertical;
    }
    onToolbar.SetParentBar(nullptr);
    onPopup.SetParentBar(nullptr);
}

// The marks of a tear-off strip are sized by the strip's width: the Office lines are twice
// (half the width - 10) long, at most 32; the Office 2003 dots span twice (half the width - 10),
// at most 64, one dot every 4 pixels.
TEST(OfficeThemes, TearOffStripMarksFollowTheStripWidth)
{
    ThemePtr office = MakeTheme(1);
    ThemePtr office2003 = MakeTheme(2);
    const struct {
        CXTPPaintManager* theme;
        int width;
        int darkPixels;    // colour 38: 3 lines of the length, or 4 pixels a dot; 0: no marks
    } cases[] = {
        {office.get(), 20, 0},          {office.get(), 21, 0},          {office.get(), 22, 3 * 2},
        {office.get(), 40, 3 * 20},     {office.get(), 52, 3 * 32},     {office.get(), 53, 3 * 32},
        {office.get(), 60, 3 * 32},     {office.get(), 200, 3 * 32},    {office2003.get(), 21, 0},
        {office2003.get(), 22, 4 * 1},  {office2003.get(), 54, 4 * 9},  {office2003.get(), 86, 4 * 16},
        {office2003.get(), 200, 4 * 16},
    };
    for (const auto& c : cases) {
        auto canvas = Canvas(c.width + 4, 12);
        EXPECT_EQ(CSize(0, 9), c.theme->DrawTearOffStrip(DcOf(*canvas), CRect(0, 0, c.width, 9), FALSE, TRUE));
        const RgbImage image = ImageOf(*canvas);
        const int dark = CountColour(image, CRect(0, 0, c.width + 4, 12), c.theme->GetColor(38));
        EXPECT_EQ(c.darkPixels, dark) << "theme " << c.theme->GetBaseThemeNumber() << ", width " << c.width;
    }
}

// Under a colour scheme the Office 2003 faces of bar controls are the highlight gradients, across
// the bar (vertical on horizontal bars, horizontal on side bars); popup items keep the Office table.
TEST(OfficeThemes, Office2003SchemeFacesAreHighlightGradients)
{
    ThemePtr theme = MakeTheme(2);
    theme->m_nColorScheme = 1;
    theme->RefreshMetrics();
    auto* office2003 = As<CXTPOffice2003Theme>(theme);
    ASSERT_TRUE(office2003->m_bSchemeColorsApplied);
    const struct {
        const char* name;
        BOOL selected, pressed, enabled, checked;
        int barType, position;
        int border;
        const CXTPPaintManagerColorGradient* face;    // null: solid colour solidFill
        int solidFill;
    } cases[] = {
        {"hot", 1, 0, TRUE, 0, xtpBarTypeNormal, xtpBarTop, 32, &office2003->m_grcHotHighlight, kNone},
        {"hot on a side bar", 1, 0, TRUE, 0, xtpBarTypeNormal, xtpBarLeft, 32, &office2003->m_grcHotHighlight, kNone},
        {"pressed", 1, 1, TRUE, 0, xtpBarTypeNormal, xtpBarTop, 50, &office2003->m_grcPressedHighlight, kNone},
        {"checked", 0, 0, TRUE, 1, xtpBarTypeNormal, xtpBarTop, 37, &office2003->m_grcCheckedHighlight, kNone},
        {"indeterminate", 0, 0, TRUE, 2, xtpBarTypeNormal, xtpBarTop, 50, nullptr, 51},
        {"disabled, keyboard-selected, checked", 2, 0, FALSE, 1, xtpBarTypeNormal, xtpBarTop, 50,
         &office2003->m_grcPressedHighlight, kNone},
        {"hot popup item: the Office table", 1, 0, TRUE, 0, xtpBarTypePopup, xtpBarPopup, 32, nullptr, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = Canvas(20, 20);
        theme->DrawRectangle(DcOf(*canvas), CRect(0, 0, 20, 20), c.selected, c.pressed, c.enabled, c.checked, FALSE,
                             c.barType, c.position);
        const RgbImage image = ImageOf(*canvas);
        EXPECT_EQ(Hex(theme->GetColor(c.border)), Hex(image.At(0, 0)));
        if (!c.face) {
            EXPECT_TRUE(RegionIs(image, CRect(1, 1, 19, 19), theme->GetColor(c.solidFill)));
            continue;
        }
        const COLORREF first = c.face->clrLight.GetEffective();
        const COLORREF second = c.face->clrDark.GetEffective();
        // The gradient's start along its direction: the first inner row, or column on side bars.
        const BOOL acrossX = c.position == xtpBarLeft;
        const CRect start = acrossX ? CRect(1, 1, 2, 19) : CRect(1, 1, 19, 2);
        const CRect end = acrossX ? CRect(18, 1, 19, 19) : CRect(1, 18, 19, 19);
        EXPECT_TRUE(RegionIs(image, start, first, 8)) << "starts at " << Hex(first);
        EXPECT_TRUE(RegionIs(image, end, second, 8)) << "ends at " << Hex(second);
    }
}

// The message bar continues the dock bars' gradient: horizontal, spread over at least half the
// screen from the bar's left edge, so a narrow bar shows only the light end of it.
TEST(OfficeThemes, Office2003MessageBarIsTheDockBarGradientWithAFramedInfoArea)
{
    ThemePtr theme = MakeTheme(2);
    auto* office2003 = As<CXTPOffice2003Theme>(theme);
    constexpr COLORREF kLight = RGB(240, 0, 0);
    constexpr COLORREF kDark = RGB(0, 0, 240);
    constexpr COLORREF kShadow = RGB(10, 120, 10);
    office2003->m_grcDockBar.SetStandardValue(kLight, kDark, 0.5f);
    office2003->m_clrToolbarShadow.SetStandardValue(kShadow);
    constexpr int kWidth = 60;
    auto canvas = Canvas(kWidth, 30);
    CXTPMessageBar bar(CRect(0, 0, kWidth, 30), CRect(5, 5, 55, 25));
    theme->FillMessageBarBackground(DcOf(*canvas), &bar);
    const RgbImage image = ImageOf(*canvas);

    ASSERT_GT(::GetSystemMetrics(SM_CXFULLSCREEN) / 2, kWidth * 3) << "the screen is wide enough to tell";
    EXPECT_TRUE(RegionIs(image, CRect(0, 0, 1, 30), kLight, 8)) << "the gradient starts at the bar's left edge";
    const COLORREF right = image.At(kWidth - 1, 2);
    EXPECT_GT(GetRValue(right), 150) << "a narrow bar shows the light end only, got " << Hex(right);
    EXPECT_LT(GetBValue(right), 90) << Hex(right);
    EXPECT_TRUE(RegionIs(image, CRect(5, 5, 55, 6), kShadow));
    EXPECT_TRUE(RegionIs(image, CRect(5, 24, 55, 25), kShadow));
    EXPECT_TRUE(RegionIs(image, CRect(5, 5, 6, 25), kShadow));
    EXPECT_TRUE(RegionIs(image, CRect(54, 5, 55, 25), kShadow));
    EXPECT_TRUE(RegionIs(image, CRect(6, 6, 54, 24), theme->GetColor(COLOR_INFOBK)));
}

// The status bar's visual style is opened at every refresh, whether or not the status bar is
// drawn with it: the drawing decides by the switch, the style stays at hand.
TEST(OfficeThemes, Office2003OpensTheStatusStyleEvenWhenItsStatusBarDoesNotUseIt)
{
    {
        CXTPWinThemeWrapper globals;
        if (!globals.OpenThemeData(nullptr, L"GLOBALS"))
            GTEST_SKIP() << "no visual style in this prefix";
    }
    class CPlainStatusTheme : public CXTPOffice2003Theme {
    public:
        CPlainStatusTheme() { m_bUseStatusBarTheme = FALSE; }
    };
    auto* theme = new CPlainStatusTheme;
    theme->RefreshMetrics();
    EXPECT_NE(nullptr, theme->GetStatusTheme()->GetThemeHandle());
    theme->InternalRelease();
}

TEST(OfficeThemes, ExpandButtonTakesTheFarEndOfTheBar)
{
    ThemePtr theme = MakeTheme(2);
    const struct {
        int position;
        CRect expected;
    } cases[] = {
        {xtpBarTop, CRect(88, 1, 100, 26)},
        {xtpBarLeft, CRect(0, 14, 100, 26)},
        {xtpBarPopup, CRect(0, 14, 100, 26)},
    };
    for (const auto& c : cases) {
        CXTPCommandBar bar;
        bar.SetPosition(c.position);
        CXTPControl control;
        SIZE barSize = {100, 26};
        EXPECT_EQ(CSize(0, 0), theme->DrawSpecialControl(nullptr, 0, &control, &bar, FALSE, &barSize));
        EXPECT_EQ(c.expected, control.GetRect()) << "position " << c.position;
    }
    CXTPControl item;
    EXPECT_EQ(CSize(0, 18), theme->DrawSpecialControl(nullptr, 1, &item, nullptr, FALSE, nullptr));
    // Drawn, the item answers the same size as measured.
    auto canvas = Canvas(40, 20);
    item.SetRect(0, 0, 40, 18);
    EXPECT_EQ(CSize(0, 18), theme->DrawSpecialControl(DcOf(*canvas), 1, &item, nullptr, TRUE, nullptr));
}

// ---- corners, outlines and clipping --------------------------------------------------------------

TEST(OfficeThemes, ExcludeRectCornersSparesExactlyTheFourCorners)
{
    auto canvas = Canvas(10, 10);
    CDC* dc = DcOf(*canvas);
    const int saved = dc->SaveDC();
    ExcludeRectCorners(dc, 2, 3, 8, 9);
    dc->FillSolidRect(0, 0, 10, 10, RGB(0, 0, 0));
    dc->RestoreDC(saved);
    const RgbImage image = ImageOf(*canvas);
    EXPECT_EQ(4, CountColour(image, CRect(0, 0, 10, 10), kUntouched));
    for (const POINT p : {POINT{2, 3}, POINT{7, 3}, POINT{2, 8}, POINT{7, 8}})
        EXPECT_EQ(kUntouched, image.At(p.x, p.y)) << p.x << "," << p.y;
}

TEST(OfficeThemes, RoundedOutlineBlendsItsCorners)
{
    auto canvas = Canvas(12, 10, RGB(255, 255, 255));
    const COLORREF ink = RGB(0, 0, 128);
    DrawRoundedOutline(DcOf(*canvas), 1, 1, 11, 9, ink);
    const RgbImage image = ImageOf(*canvas);
    const COLORREF white = RGB(255, 255, 255);
    const COLORREF outer = BlendColors(ink, white, 60 / 255.0);
    const COLORREF inner = BlendColors(ink, white, 120 / 255.0);
    const struct {
        int x, y;
        COLORREF color;
    } pixels[] = {
        {1, 1, white}, {2, 2, ink}, {2, 1, outer}, {3, 1, inner}, {1, 2, outer}, {1, 3, inner}, {4, 1, ink}, {1, 4, ink},
        {10, 8, white}, {9, 7, ink}, {9, 8, outer}, {8, 8, inner}, {10, 7, outer}, {10, 6, inner}, {7, 8, ink},
        {5, 5, white},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(Hex(p.color), Hex(image.At(p.x, p.y))) << p.x << "," << p.y;
}

// A caller that clipped to part of the bar (a buffered paint, WM_PRINTCLIENT of one part) keeps
// its clipping after a frame that excludes corner pixels: nothing outside it is painted over.
TEST(OfficeThemes, Bug_CornerExclusionKeepsTheCallersClipRegion)
{
    ThemePtr theme = MakeTheme(9);
    auto canvas = Canvas(20, 20);
    CDC* dc = DcOf(*canvas);
    dc->IntersectClipRect(0, 0, 10, 20);
    theme->DrawRectangle(dc, CRect(0, 0, 20, 20), TRUE, FALSE, TRUE, FALSE, FALSE, xtpBarTypeMenuBar, xtpBarTop);
    dc->FillSolidRect(0, 0, 20, 20, RGB(0, 0, 0));
    const RgbImage image = ImageOf(*canvas);
    EXPECT_TRUE(RegionIs(image, CRect(10, 0, 20, 20), kUntouched)) << "the caller's clip survives";
    EXPECT_TRUE(RegionIs(image, CRect(0, 0, 10, 20), RGB(0, 0, 0))) << "the excluded corners come back";
    dc->SelectClipRgn(nullptr);
}

// A docked toolbar's frame leaves its left columns (top row on side bars) and rounded corners out
// of the clipping while it fills; afterwards the caller's own clipping is back, not taken away:
// the gripper, separators and controls drawn after the frame must not spill past it.
TEST(OfficeThemes, Bug_DockedToolbarFrameGivesTheCallersClipBack)
{
    for (const int number : {2, 7}) {
        ThemePtr theme = MakeTheme(number);
        for (const int position : {xtpBarTop, xtpBarBottom, xtpBarLeft, xtpBarRight}) {
            SCOPED_TRACE(testing::Message() << "theme " << number << ", position " << position);
            CXTPCommandBar bar;
            bar.SetPosition(position);
            auto canvas = Canvas(20, 20);
            CDC* dc = DcOf(*canvas);
            dc->IntersectClipRect(0, 0, 10, 20);
            theme->DrawCommandBarFrame(dc, &bar);
            CRect box;
            EXPECT_EQ(SIMPLEREGION, dc->GetClipBox(&box));
            EXPECT_EQ(CRect(0, 0, 10, 20), box) << "the caller's clip";
            dc->FillSolidRect(0, 0, 20, 20, RGB(0, 0, 0));
            EXPECT_TRUE(RegionIs(ImageOf(*canvas), CRect(10, 0, 20, 20), kUntouched)) << "nothing spills past it";
            dc->SelectClipRgn(nullptr);
        }
    }
}

// ---- Visual Studio 2008 faces --------------------------------------------------------------------

TEST(OfficeThemes, VisualStudio2008HotItemsAreFramedWithBlendedCorners)
{
    ThemePtr theme = MakeTheme(7);
    auto* vs2008 = As<CXTPVisualStudio2008Theme>(theme);
    const COLORREF white = theme->GetColor(COLOR_WINDOW);
    const COLORREF frame = theme->GetColor(32);

    // A hot menu-bar item: white frame without corners, a colour-32 frame with blended corners.
    auto canvas = Canvas(20, 16);
    theme->DrawRectangle(DcOf(*canvas), CRect(0, 0, 20, 16), TRUE, FALSE, TRUE, FALSE, FALSE, xtpBarTypeMenuBar,
                         xtpBarTop);
    RgbImage image = ImageOf(*canvas);
    EXPECT_EQ(kUntouched, image.At(0, 0));
    EXPECT_EQ(kUntouched, image.At(19, 15));
    EXPECT_TRUE(RegionIs(image, CRect(1, 0, 19, 1), white));
    EXPECT_TRUE(RegionIs(image, CRect(0, 1, 1, 15), white));
    EXPECT_EQ(Hex(BlendColors(frame, white, 0.5)), Hex(image.At(1, 1)));
    EXPECT_EQ(Hex(BlendColors(frame, white, 0.5)), Hex(image.At(18, 14)));
    EXPECT_TRUE(RegionIs(image, CRect(2, 1, 18, 2), frame));

    // Hot and checked falls back to the Office 2003 look: a plain frame over the whole rectangle.
    canvas = Canvas(20, 16);
    theme->DrawRectangle(DcOf(*canvas), CRect(0, 0, 20, 16), TRUE, FALSE, TRUE, TRUE, FALSE, xtpBarTypeMenuBar,
                         xtpBarTop);
    image = ImageOf(*canvas);
    EXPECT_EQ(Hex(theme->GetColor(50)), Hex(image.At(0, 0)));

    // A hot popup item: the highlight inside a rounded outline in the highlight border colour.
    canvas = Canvas(30, 16);
    theme->DrawRectangle(DcOf(*canvas), CRect(0, 0, 30, 16), TRUE, FALSE, TRUE, FALSE, FALSE, xtpBarTypePopup,
                         xtpBarPopup);
    image = ImageOf(*canvas);
    const COLORREF border = vs2008->m_clrPopupHighlightBorder.GetEffective();
    EXPECT_EQ(kUntouched, image.At(0, 0)) << "the corner stays";
    EXPECT_EQ(Hex(border), Hex(image.At(1, 1)));
    EXPECT_TRUE(RegionIs(image, CRect(3, 0, 27, 1), border));
    EXPECT_EQ(Hex(vs2008->m_grcPopupHighlight.clrLight), Hex(image.At(15, 1)));
    EXPECT_EQ(Hex(vs2008->m_clrPopupHighlightText.GetEffective()), Hex(vs2008->GetRectangleTextColor(
                                                             TRUE, FALSE, TRUE, FALSE, FALSE, xtpBarTypePopup,
                                                             xtpBarPopup)));
}

// Colours a theme has resolved already are drawn as they are, also black, which the drawing
// operations that take colour indices would take for colour 0: the Visual Studio 2008 menu-bar
// frame in colour 32 and the Office split divider in colour 16, both set to black here.
TEST(OfficeThemes, ResolvedBlackStaysBlackInFramesAndDividers)
{
    ThemePtr theme = MakeTheme(7);
    theme->m_arrColor[0].SetStandardValue(RGB(200, 200, 200));
    theme->m_arrColor[32].SetStandardValue(RGB(0, 0, 0));
    theme->m_arrColor[16].SetStandardValue(RGB(0, 0, 0));
    auto canvas = Canvas(20, 16);
    theme->DrawRectangle(DcOf(*canvas), CRect(0, 0, 20, 16), TRUE, FALSE, TRUE, FALSE, FALSE, xtpBarTypeMenuBar,
                         xtpBarTop);
    RgbImage image = ImageOf(*canvas);
    EXPECT_TRUE(RegionIs(image, CRect(2, 1, 18, 2), RGB(0, 0, 0))) << Hex(image.At(5, 1));

    canvas = Canvas(60, 16);
    auto* office = As<CXTPOfficeTheme>(theme);
    office->DrawPopupControlDivider(DcOf(*canvas), nullptr, CRect(0, 0, 60, 16), FALSE, TRUE, FALSE);
    image = ImageOf(*canvas);
    const int x = 60 - office->m_nSplitWidthOnPopups;
    EXPECT_TRUE(RegionIs(image, CRect(x, 1, x + 1, 15), RGB(0, 0, 0))) << Hex(image.At(x, 5));
}

TEST(OfficeThemes, VisualStudio2008IconColumnAndPopupSeparatorLines)
{
    ThemePtr theme = MakeTheme(7);
    auto canvas = Canvas(40, 20);
    theme->FillIconColumn(DcOf(*canvas), 2, 0, 24, 20, FALSE);
    RgbImage image = ImageOf(*canvas);
    EXPECT_TRUE(RegionIs(image, CRect(26, 0, 27, 20), theme->GetColor(39)));
    EXPECT_TRUE(RegionIs(image, CRect(27, 0, 28, 20), theme->GetColor(COLOR_BTNHIGHLIGHT)));
    EXPECT_TRUE(RegionIs(image, CRect(28, 0, 40, 20), kUntouched));

    CXTPCommandBar popup;
    popup.SetType(xtpBarTypePopup);
    popup.SetPosition(xtpBarPopup);
    CXTPControl control;
    control.SetParentBar(&popup);
    control.SetRect(3, 10, 90, 30);
    control.SetLayoutRect(CRect(3, 3, 90, 30));
    canvas = Canvas(100, 32);
    theme->DrawCommandBarSeparator(DcOf(*canvas), &popup, &control, TRUE);
    image = ImageOf(*canvas);
    const int x1 = 3 + theme->GetIconColumnWidth(&popup) + theme->m_nTextGap - 1;
    EXPECT_TRUE(RegionIs(image, CRect(x1, 8, 91, 9), theme->GetColor(39)));
    EXPECT_TRUE(RegionIs(image, CRect(x1, 9, 91, 10), theme->GetColor(COLOR_BTNHIGHLIGHT)));
    EXPECT_EQ(kUntouched, image.At(x1 - 1, 8));
    control.SetParentBar(nullptr);
}

// ---- the foundation follows the theme --------------------------------------------------------------

TEST(OfficeThemes, FoundationFollowsTheInstalledTheme)
{
    class ScrollProbe : public CXTPScrollBase {
    public:
        BOOL IsScrollBarEnabled() const override { return TRUE; }
        CWnd* GetParentWindow() const override { return nullptr; }
        CRect GetScrollBarRect() override { return CRect(0, 0, 17, 100); }
        void GetScrollInfo(SCROLLINFO* info) override { *info = SCROLLINFO{}; }
        void DoScroll(int, int) override {}
        void RedrawScrollBar() override {}
        CXTPScrollBarPaintManager* GetScrollBarPaintManager() const override { return nullptr; }
    } scroll;

    const struct {
        int theme;
        int frameColor;
    } cases[] = {{2, 54}, {7, 52}, {9, 52}};
    for (const auto& c : cases) {
        SetGlobalPaintTheme(c.theme);
        EXPECT_EQ(c.theme, GetGlobalPaintThemeNumber());
        EXPECT_EQ(Hex(ManagerColour(c.frameColor)), Hex(XTPOfficeBorderColor(TRUE))) << "theme " << c.theme;
        EXPECT_EQ(3, scroll.GetScrollBarStyle()) << "theme " << c.theme;
    }
    ReleaseGlobalPaintManager();
}

// ---- popup items and marks -----------------------------------------------------------------------

// A checked item without an icon gets a check mark in its square: black on the usual light face,
// white once the checked face (colour 36) comes close to black.
TEST(OfficeThemes, PopupCheckMarkTurnsWhiteOnADarkCheckedFace)
{
    ThemePtr theme = MakeTheme(1);
    CXTPCommandBar popup;
    popup.SetType(xtpBarTypePopup);
    popup.SetPosition(xtpBarPopup);
    CXTPControl control;
    control.SetParentBar(&popup);
    control.SetRect(0, 0, 120, 24);
    control.SetChecked(1);
    const CRect square(4, 2, 28, 22);    // around the check square, inside the item

    const struct {
        COLORREF checkedFace;    // CLR_INVALID: the theme's own
        COLORREF mark;
        COLORREF notMark;
    } cases[] = {
        {CLR_INVALID, RGB(0, 0, 0), RGB(255, 255, 255)},
        {RGB(20, 20, 30), RGB(255, 255, 255), RGB(0, 0, 0)},
    };
    for (const auto& c : cases) {
        if (c.checkedFace != CLR_INVALID)
            theme->m_arrColor[36].SetCustomValue(c.checkedFace);
        ASSERT_TRUE(CXTPColorManager::ColorDistanceExceeds(RGB(0, 0, 0), theme->GetColor(36), TRUE, 50) ==
                    (c.checkedFace == CLR_INVALID))
            << "the case's face is on the expected side of the threshold";
        auto canvas = Canvas(130, 24);
        theme->DrawControl(DcOf(*canvas), &control, TRUE);
        const RgbImage image = ImageOf(*canvas);
        EXPECT_GT(CountColour(image, square, c.mark), 4) << "mark " << Hex(c.mark);
        EXPECT_EQ(0, CountColour(image, square, c.notMark)) << "no " << Hex(c.notMark);
    }
    control.SetParentBar(nullptr);
}

// A disabled popup item shows where the keyboard stands (selection state 2 or 3: border 32 round
// the popup's face colour 41) but not where the mouse passes (state 1: nothing at all). The item
// used to pass only "selected or not", so the keyboard's frame never showed.
TEST(OfficeThemes, Bug_DisabledPopupItemSelectedByTheKeyboardKeepsItsFrame)
{
    ThemePtr theme = MakeTheme(1);
    CXTPCommandBar popup;
    popup.SetType(xtpBarTypePopup);
    popup.SetPosition(xtpBarPopup);
    CXTPControl control;
    control.SetParentBar(&popup);
    control.SetRect(0, 0, 120, 24);
    control.SetEnabled(FALSE);
    const struct {
        int state;
        bool framed;
    } cases[] = {
        {xtpNotSelected, false},
        {xtpSelectedByMouse, false},
        {xtpSelectedByKeyboardForward, true},
        {xtpSelectedByKeyboardBackward, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("selection state " + std::to_string(c.state));
        control.SetSelectionState(c.state);
        auto canvas = Canvas(120, 24);
        theme->DrawControl(DcOf(*canvas), &control, TRUE);
        const RgbImage image = ImageOf(*canvas);
        if (c.framed) {
            EXPECT_EQ(Hex(theme->GetColor(32)), Hex(canvas->At(0, 0)));
            EXPECT_EQ(Hex(theme->GetColor(32)), Hex(canvas->At(119, 23)));
            EXPECT_TRUE(RegionIs(image, CRect(60, 1, 119, 23), theme->GetColor(41))) << "the face";
        } else {
            EXPECT_TRUE(RegionIs(image, CRect(0, 0, 120, 24), kUntouched)) << "nothing drawn";
        }
    }
    control.SetParentBar(nullptr);
}

// An edit field with spin buttons in the Office look, by state: framed in colour 32 only while
// selected (53 on a popup, none on a toolbar otherwise); its spin area colour 31 with the pressed
// half in 33 and colour-32 lines down its left edge and across its middle while selected; disabled,
// a colour-40 frame (32 where the keyboard stands) round the disabled background. The pressed value
// names the held half (4 up, 5 down); a selection over a half (4, 5) only makes it hot.
TEST(OfficeThemes, EditFieldFrameAndSpinButtonsByState)
{
    ThemePtr theme = MakeTheme(1);
    const COLORREF none = kUntouched;
    const struct {
        const char* name;
        int barType;
        BOOL enabled;
        int selection;
        int pressed;
        COLORREF frame;        // at (0, 0)
        COLORREF face;         // inside the field at (5, 5)
        COLORREF upperSpin;    // in the spin area's upper half, clear of its arrow
        COLORREF lowerSpin;
    } cases[] = {
        {"plain", xtpBarTypeNormal, TRUE, xtpNotSelected, FALSE, none, theme->GetColor(COLOR_WINDOW), none, none},
        {"hot", xtpBarTypeNormal, TRUE, xtpSelectedByMouse, FALSE, theme->GetColor(32), theme->GetColor(COLOR_WINDOW),
         theme->GetColor(31), theme->GetColor(31)},
        {"up held", xtpBarTypeNormal, TRUE, xtpSelectedByMouse, xtpEditSpinUp, theme->GetColor(32),
         theme->GetColor(COLOR_WINDOW), theme->GetColor(33), theme->GetColor(31)},
        {"down held", xtpBarTypeNormal, TRUE, xtpSelectedByMouse, xtpEditSpinDown, theme->GetColor(32),
         theme->GetColor(COLOR_WINDOW), theme->GetColor(31), theme->GetColor(33)},
        {"up pressed at first", xtpBarTypeNormal, TRUE, xtpEditSpinUp, xtpEditSpinUp, theme->GetColor(32),
         theme->GetColor(COLOR_WINDOW), theme->GetColor(33), theme->GetColor(31)},
        {"over the up half", xtpBarTypeNormal, TRUE, xtpEditSpinUp, 0, theme->GetColor(32),
         theme->GetColor(COLOR_WINDOW), theme->GetColor(31), theme->GetColor(31)},
        {"on a popup", xtpBarTypePopup, TRUE, xtpNotSelected, FALSE, theme->GetColor(53),
         theme->GetColor(COLOR_WINDOW), none, none},
        {"disabled", xtpBarTypeNormal, FALSE, xtpNotSelected, FALSE, theme->GetColor(40),
         theme->GetColor(COLOR_BTNFACE), theme->GetColor(COLOR_BTNFACE), theme->GetColor(COLOR_BTNFACE)},
        {"disabled under the keyboard", xtpBarTypeNormal, FALSE, xtpSelectedByKeyboardForward, FALSE,
         theme->GetColor(32), theme->GetColor(COLOR_BTNFACE), theme->GetColor(COLOR_BTNFACE),
         theme->GetColor(COLOR_BTNFACE)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CXTPCommandBar bar;
        bar.SetType(c.barType);
        bar.SetPosition(c.barType == xtpBarTypePopup ? xtpBarPopup : xtpBarTop);
        CXTPControlEdit edit;
        edit.SetParentBar(&bar);
        edit.ShowSpinButtons(TRUE);
        edit.SetRect(0, 0, 120, 22);
        edit.SetEnabled(c.enabled);
        edit.SetSelectionState(c.selection);
        edit.SetPressed(c.pressed);
        auto canvas = Canvas(120, 22);
        theme->DrawControl(DcOf(*canvas), &edit, TRUE);
        const RgbImage image = ImageOf(*canvas);
        EXPECT_EQ(Hex(c.frame), Hex(canvas->At(0, 0))) << "the frame";
        EXPECT_EQ(Hex(c.frame), Hex(canvas->At(60, 21)));
        EXPECT_EQ(Hex(c.face), Hex(canvas->At(5, 5))) << "the field";
        // The spin area is the field's right 18 pixels: x 102 to 119, its middle at y 11.
        if (c.upperSpin != none) {
            EXPECT_TRUE(RegionIs(image, CRect(104, 2, 107, 5), c.upperSpin)) << "upper half";
            EXPECT_TRUE(RegionIs(image, CRect(104, 14, 107, 18), c.lowerSpin)) << "lower half";
        }
        if (c.enabled && c.selection != xtpNotSelected) {
            EXPECT_TRUE(RegionIs(image, CRect(102, 1, 103, 21), theme->GetColor(32))) << "the spin area's left line";
            EXPECT_TRUE(RegionIs(image, CRect(103, 11, 119, 12), theme->GetColor(32))) << "its middle line";
        }
        EXPECT_GT(CountColour(image, CRect(108, 2, 115, 10), theme->GetColor(c.enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT)),
                  2)
            << "the up arrow";
        edit.SetParentBar(nullptr);
    }
}

// An edit's own icon (its edit icon id) stands in its field left of the text box, on the field's
// fill, in every theme of the family, as in the classic look.
TEST(OfficeThemes, TheEditIconStandsInTheFieldLeftOfTheText)
{
    constexpr UINT kEditIcon = 47131;
    constexpr COLORREF kIconColour = RGB(12, 140, 34);
    HICON icon = imagetest::SolidIcon(16, kIconColour);
    ASSERT_NE(nullptr, icon);
    // (a bar of no command bars takes its icons from the global image manager; the id is this test's)
    ASSERT_TRUE(GetGlobalImageManager()->SetIcon(icon, kEditIcon, 16, 16));
    ::DestroyIcon(icon);
    for (int number : {xtpThemeOffice, xtpThemeOffice2003, xtpThemeWhidbey}) {
        SCOPED_TRACE(number);
        ThemePtr theme = MakeTheme(number);
        CXTPCommandBar bar;
        bar.SetType(xtpBarTypeNormal);
        bar.SetPosition(xtpBarTop);
        CXTPControlEdit edit;
        edit.SetParentBar(&bar);
        edit.SetRect(0, 0, 120, 22);
        edit.SetEditIconId(static_cast<int>(kEditIcon));
        auto canvas = Canvas(120, 22);
        theme->DrawControl(DcOf(*canvas), &edit, TRUE);
        // (16 pixels from the field's left + 3, centred in its height)
        EXPECT_EQ(Hex(kIconColour), Hex(canvas->At(3 + 8, 11))) << "the edit icon";
        EXPECT_EQ(Hex(theme->GetEditBackgroundColor(&edit)), Hex(canvas->At(60, 11))) << "the field beside it";
        edit.SetParentBar(nullptr);
    }
}

// A combo field in the Office look, by state: on a toolbar only its inner edge in the background
// colour until it is hot, then a colour-32 frame and the hot face (border 32, fill 31) on its
// button; on a popup a colour-53 frame and a colour-53 button inside a window-coloured edge;
// disabled, a colour-40 frame. The arrow's colour follows the state (46, 45, 40).
TEST(OfficeThemes, ComboFieldFrameAndButtonByState)
{
    ThemePtr theme = MakeTheme(1);
    const COLORREF none = kUntouched;
    const struct {
        const char* name;
        int barType;
        BOOL enabled;
        int selection;
        COLORREF frame;     // at (0, 0)
        COLORREF farCorner; // at the field's bottom-right corner
        COLORREF edge;      // one pixel in, at (1, 5)
        COLORREF button;    // inside the drop-down button, clear of its arrow
        int arrow;
    } cases[] = {
        // Plain, the field left of the button is the background and the button keeps the bar's face.
        {"plain", xtpBarTypeNormal, TRUE, xtpNotSelected, theme->GetColor(COLOR_WINDOW), none,
         theme->GetColor(COLOR_WINDOW), none, 46},
        {"hot", xtpBarTypeNormal, TRUE, xtpSelectedByMouse, theme->GetColor(32), theme->GetColor(32),
         theme->GetColor(COLOR_WINDOW), theme->GetColor(31), 45},
        {"on a popup", xtpBarTypePopup, TRUE, xtpNotSelected, theme->GetColor(53), theme->GetColor(53),
         theme->GetColor(COLOR_WINDOW), theme->GetColor(53), 46},
        {"disabled", xtpBarTypeNormal, FALSE, xtpNotSelected, theme->GetColor(40), theme->GetColor(40),
         theme->GetColor(COLOR_BTNFACE), theme->GetColor(COLOR_BTNFACE), 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CXTPCommandBar bar;
        bar.SetType(c.barType);
        bar.SetPosition(c.barType == xtpBarTypePopup ? xtpBarPopup : xtpBarTop);
        CXTPControlComboBox combo;
        combo.SetParentBar(&bar);
        combo.SetRect(0, 0, 120, 22);
        combo.SetDropDownButtonWidth(16);
        combo.SetEnabled(c.enabled);
        combo.SetSelectionState(c.selection);
        auto canvas = Canvas(120, 22);
        theme->DrawControl(DcOf(*canvas), &combo, TRUE);
        const RgbImage image = ImageOf(*canvas);
        EXPECT_EQ(Hex(c.frame), Hex(canvas->At(0, 0))) << "the frame";
        EXPECT_EQ(Hex(c.farCorner), Hex(canvas->At(119, 21)));
        EXPECT_EQ(Hex(c.edge), Hex(canvas->At(1, 5))) << "one pixel in";
        // The button is the field's right 16 pixels (x 104 to 119).
        EXPECT_TRUE(RegionIs(image, CRect(106, 3, 108, 6), c.button)) << "the button's face";
        EXPECT_GT(CountColour(image, CRect(105, 2, 119, 20), theme->GetColor(c.arrow)), 2) << "the arrow";
        combo.SetParentBar(nullptr);
    }
}

// With the "BUTTON" visual style in use, check boxes are the base look; without it, the Office
// box: border 52 around a window-coloured face.
TEST(OfficeThemes, CheckBoxTakesTheBaseLookWhileTheButtonStyleIsActive)
{
    ThemePtr office = MakeTheme(1);
    office->m_bUseButtonTheme = TRUE;
    office->RefreshMetrics();
    ASSERT_TRUE(testsupport::VisualStyleOn());
    ASSERT_NE(nullptr, office->GetButtonTheme()->GetThemeHandle()) << "the theme opened no \"BUTTON\" style";
    ThemePtr classic = MakeTheme(0);
    classic->m_bUseButtonTheme = TRUE;
    classic->RefreshMetrics();

    auto styled = Canvas(13, 13);
    auto base = Canvas(13, 13);
    EXPECT_EQ(CSize(13, 13), office->DrawCheckBoxMark(DcOf(*styled), CRect(0, 0, 13, 13), TRUE, FALSE, FALSE, TRUE,
                                                      TRUE));
    classic->DrawCheckBoxMark(DcOf(*base), CRect(0, 0, 13, 13), TRUE, FALSE, FALSE, TRUE, TRUE);
    const RgbImage styledImage = ImageOf(*styled);
    EXPECT_TRUE(testsupport::SameRegion(styledImage, CRect(0, 0, 13, 13), ImageOf(*base), POINT{0, 0}));

    office->m_bUseButtonTheme = FALSE;
    auto own = Canvas(13, 13);
    office->DrawCheckBoxMark(DcOf(*own), CRect(0, 0, 13, 13), TRUE, FALSE, FALSE, FALSE, TRUE);
    const RgbImage ownImage = ImageOf(*own);
    EXPECT_EQ(Hex(office->GetColor(52)), Hex(ownImage.At(0, 0)));
    EXPECT_TRUE(RegionIs(ownImage, CRect(1, 1, 12, 12), office->GetColor(COLOR_WINDOW)));
}

// ---- Visual Studio 2010 status bar ---------------------------------------------------------------

TEST(OfficeThemes, VisualStudio2010SizeGripIsATriangleOfTenDots)
{
    ThemePtr theme = MakeTheme(9);
    if (!theme->GetStatusTheme()->GetThemeHandle())
        GTEST_SKIP() << "no \"STATUS\" visual style: the Office 2003 grip is drawn instead";
    auto canvas = Canvas(40, 30);
    theme->DrawStatusBarSizeGrip(DcOf(*canvas), CRect(0, 0, 40, 30));
    const RgbImage image = ImageOf(*canvas);
    EXPECT_EQ(10, CountColour(image, CRect(0, 0, 40, 30), RGB(248, 249, 250)));
    EXPECT_EQ(10, CountColour(image, CRect(0, 0, 40, 30), RGB(170, 183, 205)));
    EXPECT_EQ(Hex(RGB(248, 249, 250)), Hex(image.At(36, 26)));
    EXPECT_EQ(Hex(RGB(170, 183, 205)), Hex(image.At(37, 27)));
    EXPECT_EQ(Hex(RGB(248, 249, 250)), Hex(image.At(27, 26))) << "four dots in the bottom row";
    EXPECT_EQ(Hex(RGB(248, 249, 250)), Hex(image.At(36, 17))) << "one in the top row";
    EXPECT_EQ(kUntouched, image.At(33, 17));
}

// ---- with visual styles off ----------------------------------------------------------------------

// Asked to use the "BUTTON" style while none is active, the check box is the Office box.
TEST(OfficeThemes, CheckBoxClassicIsTheOfficeBoxWhateverTheButtonStyleSetting)
{
    if (!testsupport::ClassicLookRequested())
        GTEST_SKIP() << "needs visual styles off (the classic-look run)";
    ThemePtr office = MakeTheme(1);
    office->m_bUseButtonTheme = TRUE;
    office->RefreshMetrics();
    auto canvas = Canvas(13, 13);
    office->DrawCheckBoxMark(DcOf(*canvas), CRect(0, 0, 13, 13), TRUE, TRUE, FALSE, FALSE, TRUE);
    const RgbImage image = ImageOf(*canvas);
    EXPECT_EQ(Hex(office->GetColor(32)), Hex(image.At(0, 0))) << "hot: border 32";
    EXPECT_TRUE(RegionIs(image, CRect(1, 1, 12, 12), office->GetColor(31))) << "and fill 31";
}

// Without the "STATUS" style the Visual Studio 2010 grip is the Office 2003 one: diagonal lines.
TEST(OfficeThemes, VisualStudio2010SizeGripClassicIsTheDiagonalLines)
{
    if (!testsupport::ClassicLookRequested())
        GTEST_SKIP() << "needs visual styles off (the classic-look run)";
    ThemePtr theme = MakeTheme(9);
    auto canvas = Canvas(40, 30);
    theme->DrawStatusBarSizeGrip(DcOf(*canvas), CRect(0, 0, 40, 30));
    const RgbImage image = ImageOf(*canvas);
    EXPECT_EQ(0, CountColour(image, CRect(0, 0, 40, 30), RGB(248, 249, 250)));
    EXPECT_EQ(Hex(theme->GetColor(COLOR_BTNSHADOW)), Hex(image.At(39, 29)));
    EXPECT_EQ(Hex(theme->GetColor(COLOR_BTNHIGHLIGHT)), Hex(image.At(37, 29)));
}
