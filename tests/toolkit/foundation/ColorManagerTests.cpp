// The colour manager through its seams: a system-colour provider in place of GetSysColor and a
// theme-name source in place of the visual-styles library; and once through the prefix's own
// visual style.

#include "toolkit/foundation/XTPColorManager.h"

#include "framework/File.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Renders a colour as "RGB(r, g, b)", so a failed expectation prints its three channels instead of
// one packed integer.
std::string ColourText(COLORREF c)
{
    return "RGB(" + std::to_string(GetRValue(c)) + ", " + std::to_string(GetGValue(c)) + ", " +
           std::to_string(GetBValue(c)) + ")";
}
// Compares the text forms. Equal text means equal channels, and a mismatch shows both colours
// channel by channel.
#define EXPECT_COLOUR(expected, actual) EXPECT_EQ(ColourText(expected), ColourText(actual))

// The system colours with a few replaced.
CXTPColorManager::SystemColorProvider Colours(std::map<int, COLORREF> replaced)
{
    // The map is captured by value, so the provider outlives the argument. Any index not in the
    // map falls through to the real GetSysColor.
    return [replaced](int index) {
        auto it = replaced.find(index);
        return it != replaced.end() ? it->second : ::GetSysColor(index);
    };
}

// The weighted mix the toolkit's gradients use, worked out here for the system's own colours:
// w thousandths of a, the rest of b, rounded (w of 100 below 100).
COLORREF PartMix(COLORREF a, COLORREF b, int w)
{
    // The scale comes from w alone: 205 gives d = 1000, so 20.5 % of a and 79.5 % of b; 95 gives d
    // = 100, so 95 % of a.
    const int d = w < 100 ? 100 : 1000;
    // Adding d / 2 before the integer division rounds to the nearest value: with w = 95, channels
    // 212 and 128 give (20140 + 640 + 50) / 100 = 208.
    auto mix = [&](int x, int y) { return (x * w + y * (d - w) + d / 2) / d; };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

// The source reports an active style with the given file and colour names and a successful query.
// The pointers are captured, not the strings, so these must outlive it; the tests pass literals.
CXTPColorManager::ThemeNameSource Style(const wchar_t* file, const wchar_t* colour)
{
    return [file, colour](BOOL* active, CString* fileName, CString* colorName) {
        *active = TRUE;
        *fileName = file;
        *colorName = colour;
        return TRUE;
    };
}

CXTPColorManager::ThemeNameSource NoStyle()
{
    // Reports a successful query with no active style and leaves both name outputs untouched.
    return [](BOOL* active, CString*, CString*) {
        *active = FALSE;
        return TRUE;
    };
}

}    // namespace

// Two faces: one near white, where channels clamp at 255, and one with unequal channels, to see
// colour 48 scaled per channel.
TEST(ColorManager, LightenedFaceIsColour48)
{
    struct Case {
        COLORREF face, expected;
    } cases[] = {
        {RGB(240, 240, 240), RGB(255, 255, 255)},    // the brightest channel gains 15, up to 255
        {RGB(200, 100, 50), RGB(235, 117, 58)},
    };
    for (const Case& c : cases) {
        // Only the face is replaced; every other index is the running system's own colour.
        CXTPColorManager manager(Colours({{COLOR_BTNFACE, c.face}}), NoStyle());
        // The streamed face names the failing case, since both cases share the loop.
        EXPECT_COLOUR(c.expected, manager.GetColor(48)) << "face " << ColourText(c.face);
        // Colour 22 is the face plus 15 per channel.
        EXPECT_COLOUR(RGB(std::min(GetRValue(c.face) + 15, 255), std::min(GetGValue(c.face) + 15, 255),
                       std::min(GetBValue(c.face) + 15, 255)),
                   manager.GetColor(22));
    }
}

TEST(ColorManager, HighContrastBlackFace)
{
    const COLORREF highlight = RGB(255, 255, 0);
    // A high-contrast-like palette: a black face, white text, a yellow highlight and a mid-grey
    // shadow.
    CXTPColorManager manager(Colours({{COLOR_BTNFACE, RGB(0, 0, 0)},
                                      {COLOR_BTNTEXT, RGB(255, 255, 255)},
                                      {COLOR_HIGHLIGHT, highlight},
                                      {COLOR_BTNSHADOW, RGB(128, 128, 128)}}),
                             NoStyle());
    // 127, one below the supplied shadow of 128, so colour 49 is not the shadow taken as is.
    EXPECT_COLOUR(RGB(127, 127, 127), manager.GetColor(49));
    EXPECT_COLOUR(highlight, manager.GetColor(31));
    EXPECT_COLOUR(highlight, manager.GetColor(36));
    EXPECT_COLOUR(RGB(255, 255, 255), manager.GetColor(32));    // button text
}

TEST(ColorManager, ClassicMixesAndDerivedColours)
{
    const COLORREF face = RGB(212, 208, 200), window = RGB(255, 255, 255), shadow = RGB(128, 128, 128);
    CXTPColorManager manager(Colours({{COLOR_BTNFACE, face}, {COLOR_WINDOW, window}, {COLOR_BTNSHADOW, shadow}}),
                             NoStyle());
    // With no style active the scheme is 0, the value the schemes table uses for classic.
    EXPECT_EQ(0, manager.GetCurrentSystemTheme());
    // Colour 49: the shadow darkened so that its brightest channel loses 43.
    EXPECT_COLOUR(RGB(85, 85, 85), manager.GetColor(49));
    // 34 is three quarters of 31, 53 is 30, 58 is 40.
    COLORREF c31 = manager.GetColor(31);
    // Integer division truncates each channel, so this expected value is exact; a channel of 255
    // gives 191.
    EXPECT_COLOUR(RGB(GetRValue(c31) * 3 / 4, GetGValue(c31) * 3 / 4, GetBValue(c31) * 3 / 4), manager.GetColor(34));
    EXPECT_COLOUR(manager.GetColor(30), manager.GetColor(53));
    EXPECT_COLOUR(manager.GetColor(40), manager.GetColor(58));
    // Classic gradients.
    EXPECT_COLOUR(shadow, manager.grcCaption.clrLight.GetStandardColor());
    // 21.5 % of the face and the rest white: (212 x 215 + 255 x 785 + 500) / 1000 = 246, ...
    EXPECT_COLOUR(RGB(246, 245, 243), manager.grcDockBar.clrDark.GetStandardColor());
    // 95 % of the face and 5 % of the shadow: (212 x 95 + 128 x 5 + 50) / 100 = 208, ...
    EXPECT_COLOUR(RGB(208, 204, 196), manager.grcMenuExpanded.clrDark.GetStandardColor());
    // Fixed at construction, whatever the system.
    EXPECT_COLOUR(RGB(255, 213, 140), manager.grcLunaChecked.clrLight.GetStandardColor());
    EXPECT_COLOUR(RGB(255, 212, 151), manager.grcLunaSelected.clrDark.GetStandardColor());
}

TEST(ColorManager, GetColorOverridesAndPlainValues)
{
    CXTPColorManager manager(Colours({}), NoStyle());
    // Index 62 is still looked up as a standard colour.
    EXPECT_EQ(manager.GetStandardColor(62), manager.GetColor(62));
    // 63 comes back as the number itself, like the plain RGB value on the next line, so it is not
    // taken as an index.
    EXPECT_EQ(63u, manager.GetColor(63));
    EXPECT_EQ(RGB(1, 2, 3), manager.GetColor(RGB(1, 2, 3)));
    // A custom colour set on an index takes precedence over the standard one in GetColor.
    manager.SetCustomColor(40, RGB(9, 9, 9));
    EXPECT_COLOUR(RGB(9, 9, 9), manager.GetColor(40));
    EXPECT_COLOUR(RGB(9, 9, 9), manager.GetLunaColor(40));    // no scheme entry: as GetColor
}

TEST(ColorManager, SchemesFromTheStyleNames)
{
    struct Case {
        const wchar_t* file;
        const wchar_t* colour;
        BOOL allowRoyale, disableLuna;
        int scheme;
        COLORREF luna30;            // -1: no scheme colour
        COLORREF gradient3First;    // expected first colour of gradient 3; 0: classic
        float gradient3Factor;
    } cases[] = {
        {L"C:\\Windows\\Resources\\Themes\\Luna\\LUNA.MSSTYLES", L"NormalColor", TRUE, FALSE, 1,
         RGB(158, 190, 245), RGB(221, 236, 254), 0.75f},
        {L"c:\\themes\\luna.msstyles", L"HomeStead", TRUE, FALSE, 2, RGB(217, 217, 167), RGB(244, 247, 222), 0.3f},
        {L"c:\\themes\\luna.msstyles", L"Metallic", TRUE, FALSE, 3, RGB(215, 215, 229), RGB(249, 249, 255), 0.75f},
        {L"c:\\themes\\royale.msstyles", L"NormalColor", TRUE, FALSE, 4, RGB(158, 190, 245), RGB(221, 236, 254), 0.75f},
        {L"c:\\themes\\royale.msstyles", L"NormalColor", FALSE, FALSE, 0, static_cast<COLORREF>(-1), 0, 0.5f},
        {L"c:\\themes\\aero.msstyles", L"NormalColor", TRUE, FALSE, 5, RGB(158, 190, 245), RGB(221, 236, 254), 0.75f},
        {L"c:\\themes\\luna.msstyles", L"HomeStead", TRUE, TRUE, 2, static_cast<COLORREF>(-1), 0, 0.5f},
        {L"c:\\themes\\light.msstyles", L"", TRUE, FALSE, 0, static_cast<COLORREF>(-1), 0, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.file)) + " " +
                     testing::PrintToString(std::wstring(c.colour)));
        // Only the theme-name source varies; no system colour is replaced, which lets the classic
        // rows check against the real GetSysColor.
        CXTPColorManager manager(Colours({}), Style(c.file, c.colour));
        manager.SetAllowRoyale(c.allowRoyale);
        manager.DisableLunaColors(c.disableLuna);
        // Both switches are set first so that this refresh sees them. The table shows the file
        // matched by its last component and regardless of case, Royale needing its switch, and
        // DisableLunaColors keeping scheme 2 while dropping its colours.
        manager.RefreshColors();
        EXPECT_EQ(c.scheme, manager.GetCurrentSystemTheme());
        // -1 marks a row with no scheme colour, where GetLunaColor must give what GetColor gives.
        if (c.luna30 == static_cast<COLORREF>(-1))
            EXPECT_EQ(manager.GetColor(30), manager.GetLunaColor(30));
        else
            EXPECT_COLOUR(c.luna30, manager.GetLunaColor(30));
        // A zero first colour marks a classic row: 20.5 % face and 79.5 % window, both taken from
        // the real system.
        const COLORREF expected = c.gradient3First ? c.gradient3First : PartMix(::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_WINDOW), 205);
        EXPECT_COLOUR(expected, manager.grcToolBar.clrLight.GetStandardColor());
        EXPECT_FLOAT_EQ(c.gradient3Factor, manager.grcToolBar.fGradientFactor);
    }
}

TEST(ColorManager, FailedStyleQueryMeansClassic)
{
    // The callback sets active to TRUE but returns FALSE, so the check below shows the failed
    // return outweighs the flag.
    CXTPColorManager manager(Colours({}), [](BOOL* active, CString*, CString*) {
        *active = TRUE;
        return FALSE;
    });
    EXPECT_EQ(0, manager.GetSystemTheme());
}

TEST(ColorManager, LowColourKeepsClassicRulesAndSolidGradients)
{
    const COLORREF face = RGB(192, 192, 192);
    CXTPColorManager manager(Colours({{COLOR_BTNFACE, face}}), Style(L"luna.msstyles", L"NormalColor"));
    // Forcing a low-colour screen overrides the Luna style just named: the scheme falls to 0, and
    // colour 30 and every gradient end checked equal the plain face.
    manager.SetLowColorOverride(1);
    manager.RefreshColors();
    EXPECT_EQ(0, manager.GetSystemTheme());
    EXPECT_COLOUR(face, manager.GetColor(30));    // no mixes on a low-colour screen
    EXPECT_COLOUR(face, manager.grcToolBar.clrLight.GetStandardColor());
    EXPECT_COLOUR(face, manager.grcToolBar.clrDark.GetStandardColor());
    EXPECT_COLOUR(face, manager.grcDockBar.clrDark.GetStandardColor());
}

TEST(ColorManager, ContrastRoutines)
{
    // Brightness of white is 442 (rounded); thresholds scale up to twice for dark references.
    EXPECT_FLOAT_EQ(70.0f, CXTPColorManager::ScaleThreshold(0, 35));
    // A reference of 300 leaves the threshold as given, 0 doubles it, and 110 gives 1.5 times,
    // 52.5.
    EXPECT_FLOAT_EQ(35.0f, CXTPColorManager::ScaleThreshold(300, 35));
    EXPECT_FLOAT_EQ(52.5f, CXTPColorManager::ScaleThreshold(110, 35));
    // Black to pure red measures about 195, not 255, so channels are weighted rather than compared
    // raw.
    EXPECT_NEAR(195.0, CXTPColorManager::ColorDistance(RGB(0, 0, 0), RGB(255, 0, 0)), 1e-3);
    EXPECT_TRUE(CXTPColorManager::ColorDistanceExceeds(RGB(0, 0, 0), RGB(255, 255, 255), TRUE, 100));
    // Black to pure blue stays within 50, so blue weighs much less than red.
    EXPECT_FALSE(CXTPColorManager::ColorDistanceExceeds(RGB(0, 0, 0), RGB(0, 0, 255), TRUE, 50));

    // EnsureContrast moves B along its ray until it is the scaled threshold away from A.
    const COLORREF white = RGB(255, 255, 255), nearWhite = RGB(250, 250, 250);
    COLORREF pushed = CXTPColorManager::EnsureContrast(white, nearWhite, 50);
    // The 2.0 tolerance allows for the result being rounded to whole channels.
    EXPECT_NEAR(50.0, CXTPColorManager::ColorDistance(white, pushed), 2.0);
    EXPECT_LT(GetGValue(pushed), 250);    // darker: white has no room above it
    // SetColorDistance pulls B toward A until they are the threshold apart.
    COLORREF pulled = CXTPColorManager::SetColorDistance(white, RGB(0, 0, 0), 100);
    EXPECT_NEAR(100.0, CXTPColorManager::ColorDistance(white, pulled), 2.0);
}

TEST(ColorManager, ArchiveFormsOfBothColourTypes)
{
    CXTPPaintManagerColorGradient gradient;
    gradient.SetStandardValue(RGB(1, 2, 3), RGB(4, 5, 6), 0.25f);
    // The dark end gets a custom value over its standard one; the light end keeps none.
    gradient.clrDark.SetCustomValue(RGB(7, 8, 9));
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        gradient.Serialize(ar);
        ar.Close();
    }
    // Twenty bytes, five DWORDs: each end's standard value and custom slot in turn, then the
    // factor's raw bits.
    ASSERT_EQ(20u, file.GetLength());
    file.SeekToBegin();
    DWORD words[5] = {};
    file.Read(words, sizeof(words));
    EXPECT_EQ(RGB(1, 2, 3), words[0]);
    // The light end has no custom value, and its slot holds all ones.
    EXPECT_EQ(0xFFFFFFFFu, words[1]);
    EXPECT_EQ(RGB(4, 5, 6), words[2]);
    EXPECT_EQ(RGB(7, 8, 9), words[3]);
    EXPECT_EQ(0x3E800000u, words[4]);    // 0.25f

    file.SeekToBegin();
    CXTPPaintManagerColorGradient loaded;
    {
        CArchive ar(&file, CArchive::load);
        loaded.Serialize(ar);
    }
    // GetEffective gives the custom value where one is set, else the standard one. Both are
    // restored, and so is the factor.
    EXPECT_EQ(RGB(1, 2, 3), loaded.clrLight.GetEffective());
    EXPECT_EQ(RGB(7, 8, 9), loaded.clrDark.GetEffective());
    EXPECT_EQ(RGB(4, 5, 6), loaded.clrDark.GetStandardColor());
    EXPECT_FLOAT_EQ(0.25f, loaded.fGradientFactor);

    CXTPPaintManagerColorGradient copy;
    // Only the effective colours cross over, as standard ones: the source's custom 7, 8, 9 becomes
    // the copy's standard, and the copy has no custom value.
    copy.SetStandardValueFrom(loaded);
    EXPECT_EQ(RGB(7, 8, 9), copy.clrDark.GetStandardColor());
    EXPECT_FALSE(copy.clrDark.IsCustomValue());
}

// The prefix's own style is light.msstyles: no XP scheme, classic gradients from GetSysColor.
TEST(ColorManager, RealRefreshGivesTheClassicScheme)
{
    // The global manager with its real system queries, no seams replaced.
    RefreshToolkitColors();
    CXTPColorManager* manager = GetColorManager();
    EXPECT_EQ(0, manager->GetCurrentSystemTheme());
    EXPECT_COLOUR(::GetSysColor(COLOR_BTNSHADOW), manager->grcCaption.clrLight.GetStandardColor());
    EXPECT_COLOUR(::GetSysColor(COLOR_BTNFACE), manager->grcShortcutBarGripper.clrLight.GetStandardColor());
    EXPECT_COLOUR(PartMix(::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_WINDOW), 205),
               manager->grcToolBar.clrLight.GetStandardColor());
    // Classic scheme: colour 30 has no Luna entry, so GetLunaColor matches GetColor.
    EXPECT_EQ(manager->GetColor(30), manager->GetLunaColor(30));
}
