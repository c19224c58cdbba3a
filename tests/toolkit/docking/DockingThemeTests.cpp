// The nineteen docking themes without a window: what each number's constructor and RefreshMetrics
// leave (metrics, fonts, caption colours, colour-table entries, the tab strips' shapes and colour
// sets) under the classic colours and the three Windows XP schemes, the skin reads of the Office
// 2007 themes, and the floating frames and side panels drawn into DIBs.
#include "../../support/DibCanvas.h"
#include "TabTestSupport.h"
#include "tests/support/TestSupport.h"

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPaneMiniWnd.h"
#include "toolkit/docking/XTPDockingPaneSidePanel.h"
#include "toolkit/docking/XTPDockingPaneTheme.h"
#include "toolkit/docking/XTPTabPaintManager.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/foundation/XTPOsVersion.h"
#include "toolkit/foundation/XTPResourceImage.h"
#include "toolkit/foundation/XTPWinThemeWrapper.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using testsupport::DibCanvas;
using namespace XTPDockingPanePaintThemes;

namespace {

// Forces the colour manager's scheme (nullptr: no visual style, the classic colours).
class ThemeSchemeScope {
public:
    // Installs a theme-name source on the colour manager and refreshes the toolkit colours at
    // once, so every theme built inside the scope reads the chosen scheme. A non-null colour
    // reports an active style with a fixed style file and that colour name. Null reports no active
    // style and empty names. The lambda keeps the pointer itself, so the string must live as long
    // as the scope; the string literals used in this file do.
    explicit ThemeSchemeScope(const wchar_t* colour)
    {
        GetColorManager()->SetThemeNameSource([colour](BOOL* active, CString* fileName, CString* colorName) {
            *active = colour != nullptr;
            *fileName = colour ? L"C:\\Windows\\Resources\\Themes\\Luna\\Luna.msstyles" : L"";
            *colorName = colour ? colour : L"";
            return TRUE;
        });
        // The refresh has to follow the new source; otherwise the colour manager keeps the values
        // it read under the previous source until something else refreshes it.
        RefreshToolkitColors();
    }
    // Copying is deleted so that only one destructor runs per scope and the source is removed
    // exactly once.
    ThemeSchemeScope(const ThemeSchemeScope&) = delete;
    ThemeSchemeScope& operator=(const ThemeSchemeScope&) = delete;
    // Removes the source and refreshes again, so later tests read the colours the platform reports
    // rather than the scheme forced here.
    ~ThemeSchemeScope()
    {
        GetColorManager()->SetThemeNameSource(nullptr);
        RefreshToolkitColors();
    }
};

// The function-local static loads the fixture library once, on the first call, as a data file
// only, and never frees it. It yields nullptr when the load fails, which the Office 2007 test
// asserts against before using it.
HMODULE ThemeSkinModule()
{
    static HMODULE module = ::LoadLibraryExW(testsupport::ModuleFolder() + L"\\fixtures\\toolkit-tabskin.dll", nullptr,
                                             LOAD_LIBRARY_AS_DATAFILE);
    return module;
}

// Points the resource images at a module for the length of the scope and sets the handle back to
// null on exit. Passing nullptr runs the scope with no skin.
class ThemeSkinScope {
public:
    explicit ThemeSkinScope(HMODULE module) { GetResourceImages()->SetHandle(module); }
    ThemeSkinScope(const ThemeSkinScope&) = delete;
    ThemeSkinScope& operator=(const ThemeSkinScope&) = delete;
    ~ThemeSkinScope() { GetResourceImages()->SetHandle(nullptr); }
};

// The deleter calls InternalRelease rather than delete. This is the same way the themes built
// directly with new are freed further down.
struct ThemeReleaser {
    void operator()(CXTPDockingPanePaintManager* theme) const { theme->InternalRelease(); }
};
using ThemePtr = std::unique_ptr<CXTPDockingPanePaintManager, ThemeReleaser>;

// Each call builds a fresh theme from its number. When the result is a temporary, it lives until
// the end of the full expression, so a get() taken inside that expression stays valid there.
ThemePtr MakeTheme(int number)
{
    return ThemePtr(CreateDockingPaneTheme(number));
}

// A colour the table asks for: below 63 the colour manager's entry, kGradientInactive the
// system's inactive caption gradient colour, anything else an RGB value.
constexpr COLORREF kGradientInactive = 0x7000000;
// This marks a table cell the test must skip. Only the normal caption text column is ever compared
// against it.
constexpr COLORREF kAny = 0x7000001;
// Looks up the colour the table names. For example, Expected(15) returns the colour manager's
// entry 15, Expected(kGradientInactive) returns the system's inactive caption gradient colour, and
// Expected(RGB(255, 231, 162)) returns that value unchanged.
COLORREF Expected(COLORREF wanted)
{
    if (wanted < 63)
        return GetColorManager()->GetColor(static_cast<int>(wanted));
    if (wanted == kGradientInactive)
        return ::GetSysColor(COLOR_GRADIENTINACTIVECAPTION);
    return wanted;
}

// Opens the rebar's theme data with no window and asks whether the application is themed. Rows
// whose shapes are -1 take their expected values from this answer.
BOOL RebarThemed()
{
    CXTPWinThemeWrapper rebar;
    rebar.OpenThemeData(nullptr, L"REBAR");
    return rebar.IsAppThemed();
}

// Height of " " in a font on the desktop window's context.
int FontTextHeight(const LOGFONTW& logFont)
{
    // Creates the font, selects it into the screen context and measures one space. The old object
    // is put back before DeleteObject so the font is no longer selected when it is deleted. The
    // result is the text height in pixels that the caption height is built on.
    HFONT font = ::CreateFontIndirectW(&logFont);
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE size{};
    ::GetTextExtentPoint32W(dc, L" ", 1, &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    ::DeleteObject(font);
    return size.cy;
}

// The cbSize field must be set before the query. When bold is FALSE the weight is forced to
// normal; when it is TRUE the system's own weight is kept and is not forced to bold.
LOGFONTW SmallCaptionFont(BOOL bold)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    LOGFONTW font = metrics.lfSmCaptionFont;
    if (!bold)
        font.lfWeight = FW_NORMAL;
    return font;
}

// One row per theme number. The colour columns pass through Expected, so each one is either a
// colour-manager entry, the inactive gradient sentinel, kAny or a literal RGB value.
struct ThemeRow {
    int number;
    const char* name;
    int buttonStyle;
    int spacing;
    BOOL bold;
    int paneAppearance;     // -1: depends on the rebar's visual style
    // This column is compared only when it is above 1, or when the row's shape follows a themed
    // rebar.
    int paneColor;
    int panelAppearance;
    int panelColor;
    BOOL hot;               // both strips hot-tracked
    // This is the expected value of m_bLunaButtons.
    BOOL luna;
    COLORREF activeLight, activeDark, normalLight, normalDark, activeText, normalText;
};

}    // namespace

// Every number under the classic colours (no Windows XP scheme). Themes whose tab shapes follow
// the rebar's visual style are checked against what the platform answers for it.
TEST(DockingThemeTest, RefreshMetricsPerThemeUnderTheClassicColours)
{
    // Both scopes are declared before any theme is made, so every theme in the loop sees the
    // classic colours and no skin. They unwind in reverse order when the test ends.
    ThemeSchemeScope classic(nullptr);
    ThemeSkinScope noSkin(nullptr);
    // The Vista answer picks both the Visual Studio 2010 expected colours and that row's expected
    // Luna-buttons flag.
    const BOOL vista = GetOsVersionCache().IsVistaOrLater();
    const COLORREF vs2010Normal = vista ? RGB(77, 96, 130) : RGB(74, 97, 132);
    const COLORREF vs2010NormalDark = vista ? RGB(61, 82, 119) : RGB(74, 97, 132);
    const COLORREF vs2010Active = vista ? RGB(255, 232, 166) : RGB(255, 243, 206);
    // The Office 2003 family's inactive light colour is mixed here from the colour manager's
    // entries 15 and 5. Computing it at this point makes it follow whatever those entries hold
    // under the classic colours.
    const COLORREF office2003Normal =
        CXTPColorManager::MixColors(Expected(15), Expected(5), 205);
    // The Outlook variant mixes entry 16 with entry 5 instead of entry 15.
    const COLORREF outlookNormal = CXTPColorManager::MixColors(Expected(16), Expected(5), 205);
    // The columns run: number, name, button style, caption spacing, bold font, pane shape and
    // colour, panel shape and colour, hot tracking, Luna buttons, then the caption colours as
    // active light, active dark, normal light, normal dark, active text and normal text.
    const ThemeRow rows[] = {
        {0, "Default", 0, 5, TRUE, 0, 1, 0, 1, FALSE, FALSE, 2, 2, 3, 3, 9, 19},
        {1, "VisualStudio2003", 1, 5, FALSE, 5, 2, 6, 2, FALSE, FALSE, 2, 27, 3, kGradientInactive, 9, 18},
        {2, "Office2003", 2, 7, TRUE, 2, 4, 2, 4, TRUE, FALSE, 36, 36, office2003Normal, 15, 18, 18},
        {3, "WinNative", 3, 7, FALSE, 0, 8, 0, 8, TRUE, FALSE, 2, 27, 3, kGradientInactive, 9, kAny},
        {4, "Grippered", 1, 5, TRUE, 0, 1, 0, 1, FALSE, FALSE, 15, 15, 15, 15, 18, 18},
        {5, "Office2002Visio", 2, 2, FALSE, 8, 1, 6, 2, FALSE, FALSE, 2, 27, 3, kGradientInactive, 9, 18},
        {6, "VisualStudio2005Beta1", 1, 5, FALSE, 2, 1, 2, 1, FALSE, FALSE, 2, 27, 3, kGradientInactive, 9, 19},
        {7, "Office2003Outlook", 2, 3, TRUE, 2, 4, 2, 4, TRUE, FALSE, 36, 36, outlookNormal, 16, 18, 18},
        {8, "WinExplorer", 5, 9, FALSE, -1, 0, -1, 0, FALSE, FALSE, 15, 15, 15, 15, 18, 18},
        {9, "VisualStudio2005", 1, 5, FALSE, 9, 1, 9, 1, FALSE, FALSE, 2, 2, 3, 3, 9, 19},
        {10, "Office2007", 2, 5, TRUE, 10, 32, 10, 32, TRUE, TRUE, RGB(255, 231, 162), RGB(255, 166, 76),
         RGB(227, 239, 255), RGB(175, 210, 255), RGB(8, 55, 114), RGB(8, 55, 114)},
        {11, "Office2007Word", 2, 2, TRUE, 11, 128, 11, 128, TRUE, FALSE, 36, 36, office2003Normal, 15, 18, 18},
        {12, "Office2007Outlook", 2, 3, TRUE, 10, 32, 10, 32, TRUE, TRUE, RGB(255, 231, 162), RGB(255, 166, 76),
         RGB(227, 239, 255), RGB(175, 210, 255), RGB(8, 55, 114), RGB(8, 55, 114)},
        {13, "VisualStudio6", 0, 5, TRUE, 0, 1, 0, 1, FALSE, FALSE, 15, 15, 15, 15, 18, 18},
        {14, "VisualStudio2005Beta2", 1, 5, FALSE, 9, 1, 9, 1, FALSE, FALSE, 2, 2, 3, 3, 9, 19},
        {15, "VisualStudio2008", 1, 5, FALSE, -1, 1, -1, 1, FALSE, FALSE, 2, 2, 3, 3, 9, 19},
        {16, "VisualStudio2010", 2, 6, FALSE, 9, 256, 9, 256, TRUE, vista, vs2010Active, vs2010Active,
         vs2010Normal, vs2010NormalDark, RGB(0, 0, 0), RGB(255, 255, 255)},
        {17, "Office2003Visio", 2, 2, FALSE, 8, 1, 6, 2, FALSE, FALSE, 2, 27, 3, kGradientInactive, 9, 18},
        {18, "Office2007Visio", 2, 2, FALSE, 8, 1, 6, 2, FALSE, FALSE, 2, 27, 3, kGradientInactive, 9, 18},
    };
    // The rebar answer is read once here, outside the loop, because it does not change between
    // themes.
    const BOOL rebar = RebarThemed();
    for (const ThemeRow& row : rows) {
        // The trace adds the row's name to every failure reported inside this iteration.
        SCOPED_TRACE(row.name);
        ThemePtr theme = MakeTheme(row.number);
        EXPECT_EQ(theme->m_themeCurrent, row.number);
        EXPECT_EQ(theme->m_nCaptionButtonStyle, row.buttonStyle);
        EXPECT_EQ(theme->m_nCaptionFontGap, row.spacing);
        EXPECT_EQ(theme->m_bLunaButtons, row.luna);

        // Caption font and height: the small caption font (the Outlook themes their own).
        LOGFONTW made{};
        theme->GetCaptionFont()->GetLogFont(&made);
        // Only themes 7 and 12 carry their own font: bold with height 20, and m_bUseStandardFont
        // cleared. Their caption height is not checked.
        const BOOL outlook = row.number == 7 || row.number == 12;
        if (outlook) {
            EXPECT_EQ(made.lfWeight, FW_BOLD);
            EXPECT_EQ(made.lfHeight, 20);
            EXPECT_FALSE(theme->m_bUseStandardFont);
        } else {
            const LOGFONTW expected = SmallCaptionFont(row.bold);
            EXPECT_EQ(made.lfWeight, expected.lfWeight);
            EXPECT_EQ(std::wstring(made.lfFaceName), std::wstring(expected.lfFaceName));
            // The caption height is the font's text height with a floor of 13, plus the row's
            // spacing. For example, a text height of 16 with spacing 5 gives 21, while a text
            // height of 11 with spacing 5 gives 13 + 5 = 18.
            EXPECT_EQ(theme->GetCaptionHeight(), std::max(13, FontTextHeight(expected)) + row.spacing);
        }

        EXPECT_EQ(COLORREF(theme->m_clrActiveCaption.clrLight), Expected(row.activeLight));
        EXPECT_EQ(COLORREF(theme->m_clrActiveCaption.clrDark), Expected(row.activeDark));
        EXPECT_EQ(COLORREF(theme->m_clrNormalCaption.clrLight), Expected(row.normalLight));
        EXPECT_EQ(COLORREF(theme->m_clrNormalCaption.clrDark), Expected(row.normalDark));
        EXPECT_EQ(COLORREF(theme->m_clrActiveCaptionText), Expected(row.activeText));
        if (row.normalText != kAny) {
            EXPECT_EQ(COLORREF(theme->m_clrNormalCaptionText), Expected(row.normalText));
        }

        CXTPTabPaintManager* pane = theme->GetTabPaintManager();
        CXTPTabPaintManager* panel = theme->GetPanelPaintManager();
        if (row.paneAppearance >= 0) {
            EXPECT_EQ(pane->GetAppearance(), row.paneAppearance);
            EXPECT_EQ(panel->GetAppearance(), row.panelAppearance);
        } else {
            // Rows 8 and 15 are the ones that come here. With a themed rebar both strips expect
            // shape 0. Without one, theme 8 expects 5 for the pane strip and 6 for the panel
            // strip, and theme 15 expects 9 for both.
            const int paneShape = rebar ? 0 : (row.number == 8 ? 5 : 9);
            const int panelShape = rebar ? 0 : (row.number == 8 ? 6 : 9);
            EXPECT_EQ(pane->GetAppearance(), paneShape);
            EXPECT_EQ(panel->GetAppearance(), panelShape);
        }
        // Rows whose colour is 0 or 1 skip this check. For example, row 8 under a themed rebar
        // expects colour 8 on both strips, but with an unthemed rebar its pane colour of 0 skips
        // the check.
        if (row.paneColor > 1 || (row.paneAppearance < 0 && rebar)) {
            EXPECT_EQ(pane->GetColor(), row.paneAppearance < 0 && rebar ? 8 : row.paneColor);
            EXPECT_EQ(panel->GetColor(), row.paneAppearance < 0 && rebar ? 8 : row.panelColor);
        }
        // Hot tracking is checked only for the rows whose shapes are fixed.
        if (row.paneAppearance >= 0) {
            EXPECT_EQ(pane->m_bHotTracking, row.hot);
            EXPECT_EQ(panel->m_bHotTracking, row.hot);
        }
        // The base's strip options survive every theme unless the theme says otherwise.
        EXPECT_EQ(pane->GetLayout(), xtpTabLayoutSizeToFit);
        // Only themes 5, 17 and 18 put the pane tabs on top; every other number expects the
        // bottom.
        EXPECT_EQ(pane->GetPosition(), (row.number == 5 || row.number == 17 || row.number == 18)
                                           ? xtpTabPositionTop
                                           : xtpTabPositionBottom);
        // The Visual Studio 2005 family lays its auto-hide tabs out at their own size.
        const BOOL studio2005 = row.number == 6 || row.number == 9 || (row.number >= 14 && row.number <= 16);
        EXPECT_EQ(panel->GetLayout(), studio2005 ? xtpTabLayoutAutoSize : xtpTabLayoutCompressed);
        // No entry of the colour table is left unset.
        for (int i = 0; i < XPCOLOR_COUNT; ++i)
            EXPECT_NE(theme->GetColor(i), COLORREF(-1)) << "entry " << i;
    }
}

// The settings each number's constructor gives, inherited down the class tree where a theme
// names none: caption margins, splitters, the Visual Studio 2003 branch's caption gradient and
// button size, the Office 2003 branch's gripper dots and frame fill, the pane strip's client frame
// and margin, and whether hidden groups mark their selected tab.
TEST(DockingThemeTest, ConstructorSettingsPerTheme)
{
    // The classic colours and no skin are forced for every row, as in the test above.
    ThemeSchemeScope classic(nullptr);
    ThemeSkinScope noSkin(nullptr);
    const CRect standard(0, 2, 0, 1);
    const CRect none(0, 0, 0, 0);
    // A row holding this marker in a branch column expects the dynamic_cast to that branch to
    // fail.
    constexpr int kNotInBranch = -1;
    struct SettingsRow {
        int number;
        CRect margins;
        DWORD splitterStyle;
        int splitterSize, splitterGap;
        int gradientCaptions, buttonSize;    // the Visual Studio 2003 branch only
        int gripperDots, frameFill;          // the Office 2003 branch only
        int clientFrame, clientMarginTop;    // of the pane strip; -1: the strip's own default
        BOOL markSelectedHidden;
    };
    // The rows are grouped by branch: the base themes first, then the Visual Studio 2003 branch,
    // the Office 2003 branch inside it, and finally the Visual Studio 2005 themes.
    const SettingsRow rows[] = {
        {0, standard, 0, 4, 0, kNotInBranch, kNotInBranch, kNotInBranch, kNotInBranch, 1, -1, TRUE},
        {4, standard, 0, 4, 0, kNotInBranch, kNotInBranch, kNotInBranch, kNotInBranch, 1, -1, TRUE},
        {8, none, 0, 4, 0, kNotInBranch, kNotInBranch, kNotInBranch, kNotInBranch, 1, -1, TRUE},
        {13, standard, 0, 4, 0, kNotInBranch, kNotInBranch, kNotInBranch, kNotInBranch, 1, -1, TRUE},
        {1, standard, 0, 4, 0, 0, 14, kNotInBranch, kNotInBranch, 1, -1, TRUE},
        {5, standard, 0, 4, 0, 0, 14, kNotInBranch, kNotInBranch, 1, -1, TRUE},
        {17, standard, 0, 4, 0, 0, 14, kNotInBranch, kNotInBranch, 1, -1, TRUE},
        {18, standard, 0, 4, 0, 0, 14, kNotInBranch, kNotInBranch, 1, -1, TRUE},
        {2, standard, 0, 4, 0, 0, 14, 1, 1, 1, -1, TRUE},
        {7, standard, 0, 4, 0, 0, 14, 0, 0, 1, -1, TRUE},
        {10, standard, xtpPaneSplitterGradientVert, 4, 0, 0, 14, 0, 0, 1, -1, TRUE},
        {12, standard, xtpPaneSplitterGradientVert, 4, 0, 0, 14, 0, 0, 1, -1, TRUE},
        {11, standard, 0, 0, 2, 0, 14, 0, 0, 1, -1, TRUE},
        {3, standard, 0, 4, 0, 1, 14, kNotInBranch, kNotInBranch, 1, -1, TRUE},
        {6, none, xtpPaneSplitterGradient, 4, 0, 1, 14, kNotInBranch, kNotInBranch, 2, -1, TRUE},
        {14, none, xtpPaneSplitterGradient, 4, 0, 1, 14, kNotInBranch, kNotInBranch, 2, -1, TRUE},
        {9, none, xtpPaneSplitterGradient, 4, 0, 1, 14, kNotInBranch, kNotInBranch, 1, 1, TRUE},
        {15, none, xtpPaneSplitterGradient, 4, 0, 1, 14, kNotInBranch, kNotInBranch, 1, 1, TRUE},
        {16, none, xtpPaneSplitterGradient, 4, 0, 1, 15, kNotInBranch, kNotInBranch, 1, 1, FALSE},
    };
    for (const SettingsRow& row : rows) {
        SCOPED_TRACE(::testing::Message() << "theme " << row.number);
        ThemePtr theme = MakeTheme(row.number);
        EXPECT_EQ(theme->m_rcCaptionMargin, row.margins);
        EXPECT_EQ(theme->m_dwSplitterStyle, row.splitterStyle);
        EXPECT_EQ(theme->GetSplitterSize(), row.splitterSize);
        EXPECT_EQ(theme->m_nSplitterIndent, row.splitterGap);
        // The cast must succeed exactly when the row gives a value for the branch. For example,
        // theme 2 fills both the gripper columns and the gradient columns, so it is expected to be
        // both a Visual Studio 2003 theme and an Office 2003 theme.
        auto* studio = dynamic_cast<CXTPDockingPaneVisualStudio2003Theme*>(theme.get());
        EXPECT_EQ(studio != nullptr, row.gradientCaptions != kNotInBranch);
        if (studio) {
            EXPECT_EQ(studio->m_bGradientCaption, row.gradientCaptions);
            EXPECT_EQ(studio->m_nCaptionButtonSize, row.buttonSize);
        }
        auto* office = dynamic_cast<CXTPDockingPaneOffice2003Theme*>(theme.get());
        EXPECT_EQ(office != nullptr, row.gripperDots != kNotInBranch);
        if (office) {
            EXPECT_EQ(office->m_bDrawGripper, row.gripperDots);
            EXPECT_EQ(office->m_bRoundedCaption, row.frameFill);
        }
        // The client frame is checked for every row. The top margin is checked only where the row
        // gives a value of 0 or more.
        EXPECT_EQ(theme->GetTabPaintManager()->m_clientFrame, row.clientFrame);
        if (row.clientMarginTop >= 0) {
            EXPECT_EQ(theme->GetTabPaintManager()->m_rcClientMargin.top, row.clientMarginTop);
        }
        EXPECT_EQ(theme->m_bSelectHiddenTab, row.markSelectedHidden);
    }
}

// Numbers outside the table give the Default theme, which keeps the number it was given.
TEST(DockingThemeTest, UnknownNumbersGiveTheDefaultTheme)
{
    // The numbers 19, -1 and 99 all lie outside the table. The second check rules out landing on
    // the Gripperered theme, and m_themeCurrent keeps the number exactly as it was passed, even
    // -1.
    for (int number : {19, -1, 99}) {
        ThemePtr theme = MakeTheme(number);
        EXPECT_NE(dynamic_cast<CXTPDockingPaneDefaultTheme*>(theme.get()), nullptr) << number;
        EXPECT_EQ(dynamic_cast<CXTPDockingPaneGripperedTheme*>(theme.get()), nullptr) << number;
        EXPECT_EQ(theme->m_themeCurrent, number);
    }
    // The class tree: each family's members are found as their parents.
    EXPECT_NE(dynamic_cast<CXTPDockingPaneOffice2003Theme*>(MakeTheme(12).get()), nullptr);
    EXPECT_NE(dynamic_cast<CXTPDockingPaneOffice2007Theme*>(MakeTheme(12).get()), nullptr);
    EXPECT_NE(dynamic_cast<CXTPDockingPaneOffice2002VisioTheme*>(MakeTheme(18).get()), nullptr);
    EXPECT_NE(dynamic_cast<CXTPDockingPaneVisualStudio2005Beta2Theme*>(MakeTheme(16).get()), nullptr);
    EXPECT_NE(dynamic_cast<CXTPDockingPaneVisualStudio2003Theme*>(MakeTheme(3).get()), nullptr);
    EXPECT_NE(dynamic_cast<CXTPDockingPaneGripperedTheme*>(MakeTheme(13).get()), nullptr);
    // Theme 11 is expected not to be in the Office 2007 class.
    EXPECT_EQ(dynamic_cast<CXTPDockingPaneOffice2007Theme*>(MakeTheme(11).get()), nullptr);
}

// The colour sets each Visual Studio theme installs, and the options that go with them.
TEST(DockingThemeTest, VisualStudioStripsGetTheThemesOwnColourSets)
{
    ThemeSchemeScope classic(nullptr);
    using Beta1 = CXTPDockingPaneVisualStudio2005Beta1Theme;
    {
        ThemePtr theme = MakeTheme(6);
        // Both strips of theme 6 are expected to hold the same nested colour-set class. The ASSERT
        // ends this block as soon as one cast fails, so the members read after it are never
        // reached on a null pointer.
        auto* pane = dynamic_cast<Beta1::CColorSetVisualStudio2005*>(theme->GetTabPaintManager()->GetColorSet());
        auto* panel = dynamic_cast<Beta1::CColorSetVisualStudio2005*>(theme->GetPanelPaintManager()->GetColorSet());
        ASSERT_NE(pane, nullptr);
        ASSERT_NE(panel, nullptr);
        // The pane strip's set and the panel strip's set differ only in this flag.
        EXPECT_TRUE(pane->m_bPaneVariant);
        EXPECT_FALSE(panel->m_bPaneVariant);
        EXPECT_TRUE(theme->GetTabPaintManager()->m_bDisableLunaColors);
        EXPECT_EQ(theme->GetTabPaintManager()->m_clientFrame, 2);
        EXPECT_EQ(theme->m_dwSplitterStyle, DWORD(xtpPaneSplitterGradient));
        EXPECT_EQ(theme->m_nColorScheme, 0);
        EXPECT_EQ(theme->m_rcCaptionMargin, CRect(0, 0, 0, 0));
        // Classic colours: the pane tabs mark their selection, the auto-hide tabs only darken.
        EXPECT_EQ(COLORREF(pane->m_clrSelectedFace),
                  CXTPColorManager::MixColors(::GetSysColor(COLOR_HIGHLIGHT), ::GetSysColor(COLOR_WINDOW), 2));
        EXPECT_EQ(COLORREF(pane->m_clrSelectedText), ::GetSysColor(COLOR_WINDOWTEXT));
        EXPECT_EQ(COLORREF(panel->m_clrSelectedText), ::GetSysColor(COLOR_3DDKSHADOW));
        EXPECT_EQ(COLORREF(pane->m_clrNormalText), ::GetSysColor(COLOR_3DDKSHADOW));
        EXPECT_FALSE(pane->m_bOfficeLook);
    }
    {
        ThemePtr theme = MakeTheme(9);
        // Theme 9 also uses a colour set nested in the Beta1 theme, but a different one from theme
        // 6.
        auto* pane = dynamic_cast<Beta1::CColorSetVisualStudio2003*>(theme->GetTabPaintManager()->GetColorSet());
        auto* panel = dynamic_cast<Beta1::CColorSetVisualStudio2003*>(theme->GetPanelPaintManager()->GetColorSet());
        ASSERT_NE(pane, nullptr);
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(pane->m_bTransparentButton);
        EXPECT_TRUE(panel->m_bTransparentButton);
        EXPECT_TRUE(pane->m_bPaneVariant);
        EXPECT_FALSE(panel->m_bPaneVariant);
        EXPECT_EQ(theme->GetTabPaintManager()->m_clientFrame, 1);
        EXPECT_EQ(theme->GetTabPaintManager()->m_rcClientMargin.top, 1);
        EXPECT_TRUE(theme->GetPanelPaintManager()->m_bRotateImageOnVerticalDraw);
        // The pane strip's shape is expected to be the flat property-page set, with its corner
        // blending off and its frame rounded.
        auto* shape = dynamic_cast<CXTPTabPaintManager::CAppearanceSetPropertyPageFlat*>(
            theme->GetTabPaintManager()->GetAppearanceSet());
        ASSERT_NE(shape, nullptr);
        EXPECT_FALSE(shape->m_bBlendCorners);
        EXPECT_TRUE(shape->m_bRoundedFrame);
        // The second gradient copies the header, which the classic colours take from the face.
        EXPECT_EQ(COLORREF(pane->m_clrHeaderFace.clrLight), ::GetSysColor(COLOR_BTNFACE));
        // Under the classic colours the auto-hide gradient's dark end matches the header's dark
        // end.
        EXPECT_EQ(COLORREF(pane->m_clrAutoHideFace.clrDark), COLORREF(pane->m_clrHeaderFace.clrDark));
    }
    {
        ThemePtr theme = MakeTheme(16);
        auto* pane = dynamic_cast<CXTPTabPaintManager::CColorSetVisualStudio2010*>(
            theme->GetTabPaintManager()->GetColorSet());
        ASSERT_NE(pane, nullptr);
        EXPECT_TRUE(pane->m_bLightSelection);
        EXPECT_EQ(theme->GetPanelPaintManager()->GetColor(), xtpTabColorVisualStudio2010);
        EXPECT_FALSE(theme->m_bSelectHiddenTab);
        auto* panelShape = dynamic_cast<CXTPTabPaintManager::CAppearanceSetVisualStudio2010*>(
            theme->GetPanelPaintManager()->GetAppearanceSet());
        ASSERT_NE(panelShape, nullptr);
        EXPECT_TRUE(panelShape->m_bFrameEveryTab);
        // The pane colour set's header colour is expected to be reused both for the splitter and
        // for entry 51 of the theme's table.
        const COLORREF header = pane->m_clrHeaderFace.clrLight;
        EXPECT_EQ(COLORREF(theme->m_clrSplitter), header);
        EXPECT_EQ(theme->GetColor(51), header);
        EXPECT_EQ(theme->GetColor(32), RGB(231, 195, 99));
        EXPECT_EQ(theme->GetColor(31), RGB(255, 255, 247));
    }
    {
        // The flat auto-hide tabs of Visual Studio 2003 draw dark text.
        ThemePtr theme = MakeTheme(1);
        auto* panel = dynamic_cast<CXTPDockingPaneVisualStudio2003Theme::COfficePanelColorSet*>(
            theme->GetPanelPaintManager()->GetColorSet());
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(COLORREF(panel->m_clrNormalText), ::GetSysColor(COLOR_3DDKSHADOW));
        EXPECT_EQ(COLORREF(panel->m_clrSelectedText), ::GetSysColor(COLOR_3DDKSHADOW));
    }
}

// Office 2003 and the Visual Studio 2005 themes under each Windows XP scheme.
TEST(DockingThemeTest, SchemesGiveTheirTables)
{
    // One row per Windows XP colour name. The fields named with an e and a number hold the
    // expected value of that entry of the theme's table.
    struct SchemeRow {
        const wchar_t* colour;
        COLORREF normalLight, normalDark, background, e38, e39, e43, e32, e30;
        COLORREF beta2NormalSolid, beta2ActiveLight, headerLight;
    };
    const SchemeRow rows[] = {
        {L"NormalColor", RGB(221, 236, 254), RGB(129, 169, 226), RGB(216, 231, 252), RGB(39, 65, 118),
         RGB(106, 140, 203), RGB(0, 45, 150), RGB(0, 0, 128), RGB(158, 190, 245), RGB(204, 199, 186),
         RGB(59, 128, 237), RGB(229, 229, 215)},
        {L"HomeStead", RGB(244, 247, 222), RGB(183, 198, 145), RGB(226, 231, 191), RGB(81, 94, 51), RGB(96, 128, 88),
         RGB(117, 141, 94), RGB(63, 93, 56), RGB(217, 217, 167), RGB(204, 199, 186), RGB(182, 195, 146),
         RGB(229, 229, 215)},
        {L"Metallic", RGB(249, 249, 255), RGB(156, 155, 183), RGB(223, 223, 234), RGB(84, 84, 117),
         RGB(110, 109, 143), RGB(124, 124, 148), RGB(75, 75, 111), RGB(215, 215, 229), RGB(240, 240, 245),
         RGB(211, 212, 221), RGB(215, 215, 229)},
    };
    for (const SchemeRow& row : rows) {
        // The row's index, taken from the pointer difference, labels failures 0, 1 or 2.
        SCOPED_TRACE(::testing::Message() << static_cast<int>(&row - rows));
        // The scope lives inside the loop, so each iteration installs its own scheme and removes
        // it again at the iteration's end.
        ThemeSchemeScope scheme(row.colour);
        // The colour manager's entry 38 is read before any theme is made. The splitter gripper is
        // expected to keep this value, while the theme's own entry 38 is expected to hold row.e38;
        // the theme's table is therefore checked apart from the manager's.
        const COLORREF oldGrip = GetColorManager()->GetColor(38);
        {
            ThemePtr theme = MakeTheme(2);
            EXPECT_TRUE(theme->m_bLunaButtons);
            EXPECT_EQ(COLORREF(theme->m_clrNormalCaption.clrLight), row.normalLight);
            EXPECT_EQ(COLORREF(theme->m_clrNormalCaption.clrDark), row.normalDark);
            EXPECT_EQ(COLORREF(theme->m_clrSplitter), row.background);
            EXPECT_EQ(COLORREF(theme->m_clrSplitterGripper), oldGrip);
            EXPECT_EQ(theme->GetColor(38), row.e38);
            EXPECT_EQ(theme->GetColor(39), row.e39);
            EXPECT_EQ(theme->GetColor(43), row.e43);
            // Entries 32, 37 and 50 are expected to share one value under each scheme.
            for (int entry : {32, 37, 50})
                EXPECT_EQ(theme->GetColor(entry), row.e32) << "entry " << entry;
            EXPECT_EQ(theme->GetColor(30), row.e30);
            EXPECT_EQ(theme->GetColor(31), RGB(255, 238, 194));
            EXPECT_EQ(theme->GetColor(33), RGB(254, 128, 62));
            EXPECT_EQ(theme->GetColor(36), RGB(255, 192, 111));
            EXPECT_EQ(theme->GetColor(47), RGB(0, 0, 0));
            EXPECT_EQ(COLORREF(theme->m_clrActiveCaption.clrLight), RGB(255, 213, 140));
            EXPECT_EQ(COLORREF(theme->m_clrActiveCaption.clrDark), RGB(255, 166, 76));
            // The splitter gradient is expected to follow the colour manager's second gradient.
            EXPECT_EQ(COLORREF(theme->m_clrSplitterGradient.clrLight),
                      COLORREF(GetColorManager()->Gradient(1).clrLight));
        }
        {
            // Outlook: the inactive captions take the colour manager's first gradient, white text.
            ThemePtr theme = MakeTheme(7);
            EXPECT_EQ(COLORREF(theme->m_clrNormalCaption.clrLight), COLORREF(GetColorManager()->Gradient(0).clrLight));
            EXPECT_EQ(COLORREF(theme->m_clrNormalCaptionText), RGB(255, 255, 255));
        }
        {
            ThemePtr theme = MakeTheme(14);
            auto* beta2 = static_cast<CXTPDockingPaneVisualStudio2005Beta2Theme*>(theme.get());
            EXPECT_EQ(COLORREF(theme->m_clrNormalCaption.clrLight), row.beta2NormalSolid);
            EXPECT_EQ(COLORREF(theme->m_clrActiveCaption.clrLight), row.beta2ActiveLight);
            EXPECT_EQ(COLORREF(theme->m_clrNormalCaptionText), RGB(0, 0, 0));
            // The comparison uses the string's contents. Only the Metallic scheme expects a fixed
            // border colour; the other schemes expect the system's button-shadow colour.
            EXPECT_EQ(beta2->m_clrBorder, row.colour == std::wstring(L"Metallic") ? RGB(145, 155, 156)
                                                                                  : ::GetSysColor(COLOR_BTNSHADOW));
        }
        {
            ThemePtr theme = MakeTheme(9);
            auto* pane = dynamic_cast<CXTPDockingPaneVisualStudio2005Beta1Theme::CColorSetVisualStudio2003*>(
                theme->GetTabPaintManager()->GetColorSet());
            ASSERT_NE(pane, nullptr);
            // Under each scheme the header and the auto-hide face are expected to start from the
            // same light colour.
            EXPECT_EQ(COLORREF(pane->m_clrHeaderFace.clrLight), row.headerLight);
            EXPECT_EQ(COLORREF(pane->m_clrAutoHideFace.clrLight), row.headerLight);
            EXPECT_EQ(COLORREF(pane->m_clrNormalText), RGB(113, 111, 100));
            EXPECT_EQ(COLORREF(pane->m_clrTabLightLine2), RGB(255, 255, 255));
            EXPECT_FALSE(pane->m_bOfficeLook);
        }
    }
}

// Office 2003 under colour scheme 0 keeps the non-Luna colours even on a Windows XP scheme; a
// low-colour display gives the solid highlight captions.
TEST(DockingThemeTest, Office2003ColourSchemeZeroAndLowColour)
{
    ThemeSchemeScope blue(L"NormalColor");
    // The theme is built with new instead of through the factory, so m_nColorScheme can be set
    // before RefreshMetrics reads it. It is freed by hand with InternalRelease further down.
    auto* office = new CXTPDockingPaneOffice2003Theme();
    office->m_nColorScheme = 0;
    office->RefreshMetrics();
    EXPECT_FALSE(office->m_bLunaButtons);
    EXPECT_EQ(COLORREF(office->m_clrActiveCaption.clrLight), GetColorManager()->GetColor(36));
    EXPECT_EQ(office->GetColor(38), GetColorManager()->GetColor(38));
    // Changing the scheme takes effect only through another RefreshMetrics call, which is why the
    // call is repeated here.
    office->m_nColorScheme = 6;
    office->RefreshMetrics();
    EXPECT_TRUE(office->m_bLunaButtons);
    office->InternalRelease();

    // The override followed by a refresh sends the colour manager down its low-colour path. A
    // theme made after this point reads the solid highlight colours.
    GetColorManager()->SetLowColorOverride(1);
    RefreshToolkitColors();
    ThemePtr low = MakeTheme(2);
    EXPECT_EQ(COLORREF(low->m_clrActiveCaption.clrLight), GetColorManager()->GetColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(COLORREF(low->m_clrActiveCaptionText), GetColorManager()->GetColor(COLOR_HIGHLIGHTTEXT));
    EXPECT_EQ(COLORREF(low->m_clrNormalCaption.clrDark), GetColorManager()->GetColor(COLOR_BTNFACE));
    // Setting the override to -1 and refreshing clears it, so the low-colour path does not reach
    // later tests.
    GetColorManager()->SetLowColorOverride(-1);
    RefreshToolkitColors();
}

// Office 2007 reads the skin where it has the keys and falls back to the fixed blue look where it
// has not; Word writes nothing for keys the skin lacks, so no entry becomes -1.
TEST(DockingThemeTest, Office2007SkinReadsAndWordKeepsEntriesTheSkinLacks)
{
    // The fixture library must have loaded before any skin step runs.
    ASSERT_NE(ThemeSkinModule(), nullptr) << "fixture library";
    ThemeSchemeScope classic(nullptr);
    {
        ThemePtr word = MakeTheme(11);    // no skin at all
        // A plain Office 2003 theme serves as the reference. Entries 45 and 47 are left out of the
        // loop; entry 45 is checked on its own below.
        auto* plain = new CXTPDockingPaneOffice2003Theme();
        plain->RefreshMetrics();
        for (int i = 0; i < XPCOLOR_COUNT; ++i) {
            if (i == 45 || i == 47)
                continue;
            EXPECT_EQ(word->GetColor(i), plain->GetColor(i)) << "entry " << i;
        }
        EXPECT_EQ(COLORREF(word->m_clrNormalCaption.clrLight), COLORREF(plain->m_clrNormalCaption.clrLight));
        EXPECT_EQ(COLORREF(word->m_clrActiveCaptionText), COLORREF(plain->m_clrActiveCaptionText));
        EXPECT_EQ(COLORREF(word->m_clrSplitter), COLORREF(plain->m_clrSplitter));
        EXPECT_EQ(word->GetColor(45), RGB(0, 0, 0));
        EXPECT_EQ(word->GetSplitterSize(), 0);
        EXPECT_EQ(word->m_nSplitterIndent, 2);
        plain->InternalRelease();

        // With no skin handle, Office 2007 is expected to give the fixed blue values.
        ThemePtr office = MakeTheme(10);
        EXPECT_EQ(office->GetColor(54), RGB(101, 147, 207));
        EXPECT_EQ(office->GetColor(51), RGB(191, 219, 255));
        EXPECT_EQ(office->GetColor(38), RGB(39, 65, 118));
        EXPECT_EQ(COLORREF(office->m_clrSplitter), RGB(216, 231, 252));
        EXPECT_EQ(COLORREF(office->m_clrActiveCaption.clrLight), RGB(255, 231, 162));
        EXPECT_EQ(office->m_dwSplitterStyle, DWORD(xtpPaneSplitterGradientVert));
        EXPECT_EQ(office->GetTabPaintManager()->m_rcButtonMargin, CRect(2, 1, 2, 1));
    }
    // From here on the skin module is active. The scope ends with the test, setting the handle
    // back to null for later tests.
    ThemeSkinScope skin(ThemeSkinModule());
    // A valid handle shows that the skin was read from the module, so the checks below test the
    // skin's values and not the fixed blue look.
    ASSERT_TRUE(GetResourceImages()->IsValid());
    {
        ThemePtr office = MakeTheme(10);
        EXPECT_EQ(office->GetColor(54), RGB(121, 122, 123));    // "Window"/"WindowFrame"
        EXPECT_EQ(office->GetColor(51), RGB(91, 92, 93));       // "Window"/"ButtonFace"
        EXPECT_EQ(COLORREF(office->m_clrSplitterGripper), RGB(121, 122, 123));
        EXPECT_EQ(office->GetColor(20), RGB(255, 255, 255));    // not in the skin
        EXPECT_EQ(COLORREF(office->m_clrNormalCaption.clrLight), RGB(227, 239, 255));
        EXPECT_TRUE(office->m_bLunaButtons);
    }
    {
        ThemePtr word = MakeTheme(11);
        EXPECT_EQ(word->GetColor(31), RGB(111, 112, 113));    // "Window"/"HighlightSelected"
        // Keys the skin lacks leave Word's entries as they were, so no entry is expected to be -1.
        for (int i = 0; i < XPCOLOR_COUNT; ++i)
            EXPECT_NE(word->GetColor(i), COLORREF(-1)) << "entry " << i;
        EXPECT_NE(COLORREF(word->m_clrNormalCaption.clrLight), COLORREF(-1));
        EXPECT_NE(COLORREF(word->m_clrSplitterGripper), COLORREF(-1));
    }
}

// The caption gripper of the Office 2003 family and the side-panel strips.
TEST(DockingThemeTest, GripperAndSidePanelRectangles)
{
    // No scheme scope is used here, so the colours are the platform's; the checks only concern
    // geometry.
    ThemePtr office = MakeTheme(2);
    const int h = office->GetCaptionHeight();
    // The Office 2003 gripper is 10 pixels wide and as tall as the caption. For a left dock the
    // side-panel caption is inset by 1 pixel and is h + 2 wide; with h = 20, a 100 by 200 rect
    // gives (1, 1, 23, 199).
    EXPECT_EQ(office->GetCaptionGripperRect(nullptr), CRect(0, 0, 10, h));
    EXPECT_EQ(office->GetSidePanelCaptionRect(CRect(0, 0, 100, 200), xtpPaneDockLeft), CRect(1, 1, 1 + h + 2, 199));
    ThemePtr plain = MakeTheme(0);
    EXPECT_TRUE(plain->GetCaptionGripperRect(nullptr).IsRectEmpty());
    const int ph = plain->GetCaptionHeight();
    // With ph = 18, the bottom strip is (1, 181, 99, 199) and the right strip is (81, 1, 99, 199).
    EXPECT_EQ(plain->GetSidePanelCaptionRect(CRect(0, 0, 100, 200), xtpPaneDockBottom), CRect(1, 199 - ph, 99, 199));
    EXPECT_EQ(plain->GetSidePanelCaptionRect(CRect(0, 0, 100, 200), xtpPaneDockRight), CRect(99 - ph, 1, 99, 199));
    CRect client(0, 0, 100, 200);
    // For a top dock the client rect is inset by 3 on each side and loses the caption height at
    // the top; with ph = 18 it becomes (3, 21, 97, 197).
    plain->AdjustSidePanelClientRect(client, xtpPaneDockTop);
    EXPECT_EQ(client, CRect(3, 3 + ph, 97, 197));
}

namespace {

// A floating window or side panel of a layout of its own, with no window, no panes and no caption
// buttons: its frame and caption draw bare, in the state its active flag says.
template <class Node>
class BareFrame {
public:
    // Members are built in the order they are declared. The manager comes first so the layout
    // receives a built manager, and the node comes last so it receives the layout. The caption
    // buttons are deleted and the list is cleared, which leaves no dangling pointers and nothing
    // button-shaped to draw.
    BareFrame() : m_layout(new CXTPDockingPaneLayout(&m_manager)), node(new Node(m_layout))
    {
        for (CXTPDockingPaneCaptionButton* button : *node->GetCaptionButtons())
            delete button;
        node->GetCaptionButtons()->clear();
    }
    BareFrame(const BareFrame&) = delete;
    BareFrame& operator=(const BareFrame&) = delete;
    // The destructor body releases the layout, together with the node it owns, before the manager
    // member itself is destroyed.
    ~BareFrame() { m_layout->InternalRelease(); }

private:
    CXTPDockingPaneManager m_manager;
    CXTPDockingPaneLayout* m_layout;

public:
    Node* node;    // owned by the layout
};

}    // namespace

// Floating frames per theme on a memory context: the lines the themes fix at the window's edge.
TEST(DockingThemeTest, FloatingFramesDrawTheirBorders)
{
    ThemeSchemeScope blue(L"NormalColor");
    BareFrame<CXTPDockingPaneMiniWnd> frame;
    CXTPDockingPaneMiniWnd& owner = *frame.node;
    // The canvas is a DIB that At reads pixel by pixel. Clear resets it before each draw, and the
    // open-corner check below expects the cleared colour to read as white.
    DibCanvas canvas(200, 120);
    CDC* dc = CDC::FromHandle(canvas.DC());
    const CRect all(0, 0, 200, 120);
    {
        // The Default theme is expected to draw entry 15 on the outer top line, black on the outer
        // bottom line, and entries 20 and 16 just inside them.
        ThemePtr theme = MakeTheme(0);
        canvas.Clear();
        theme->DrawFloatingFrame(dc, &owner, all);
        EXPECT_EQ(canvas.At(100, 0), theme->GetColor(15));
        EXPECT_EQ(canvas.At(100, 119), RGB(0, 0, 0));
        EXPECT_EQ(canvas.At(100, 1), theme->GetColor(20));
        EXPECT_EQ(canvas.At(100, 118), theme->GetColor(16));
        EXPECT_EQ(canvas.At(100, 2), theme->GetColor(15));
        EXPECT_EQ(canvas.At(100, 3), theme->GetColor(15));    // the caption strip's fill
    }
    {
        ThemePtr theme = MakeTheme(2);
        canvas.Clear();
        theme->DrawFloatingFrame(dc, &owner, all);
        EXPECT_EQ(canvas.At(0, 0), RGB(255, 255, 255));    // the corners stay open
        // The corner pixel stays cleared, while the edges take the blue scheme's entry 43 to a
        // depth of three pixels.
        EXPECT_EQ(canvas.At(100, 0), RGB(0, 45, 150));      // entry 43 of the blue scheme
        EXPECT_EQ(canvas.At(0, 60), RGB(0, 45, 150));
        EXPECT_EQ(canvas.At(2, 60), RGB(0, 45, 150));
        EXPECT_EQ(canvas.At(3, 60), RGB(129, 169, 226));    // the inactive fill's second colour
    }
    {
        ThemePtr theme = MakeTheme(16);
        // The three outer columns on the left are all expected in the theme's border colour.
        const COLORREF border = static_cast<CXTPDockingPaneVisualStudio2010Theme*>(theme.get())->m_clrBorder;
        canvas.Clear();
        theme->DrawFloatingFrame(dc, &owner, all);
        for (int x : {0, 1, 2})
            EXPECT_EQ(canvas.At(x, 60), border) << x;
    }
    {
        ThemePtr theme = MakeTheme(5);
        // The shared window is set active only for this draw and set back afterwards, so it is
        // inactive again for any later use.
        owner.m_bActive = TRUE;
        canvas.Clear();
        theme->DrawFloatingFrame(dc, &owner, all);
        EXPECT_EQ(canvas.At(100, 0), theme->GetColor(31));
        EXPECT_EQ(canvas.At(199, 60), RGB(0, 0, 0));
        owner.m_bActive = FALSE;
    }
}

// Side panels per theme: the fill, the frame and the caption strip on the panel's edge.
TEST(DockingThemeTest, SidePanelsDrawFrameAndCaptionStrip)
{
    ThemeSchemeScope blue(L"NormalColor");
    BareFrame<CXTPDockingPaneSidePanel> frame;
    CXTPDockingPaneSidePanel& panel = *frame.node;
    DibCanvas canvas(120, 200);
    CDC* dc = CDC::FromHandle(canvas.DC());
    const CRect all(0, 0, 120, 200);
    {
        ThemePtr theme = MakeTheme(0);
        canvas.Clear();
        // The Default theme's side panel draws entry 6 on its top line and entry 15 inside. A left
        // dock puts the vertical caption strip at the left edge.
        theme->DrawSidePanel(dc, &panel, all, xtpPaneDockLeft);
        EXPECT_EQ(canvas.At(60, 0), theme->GetColor(6));
        EXPECT_EQ(canvas.At(60, 100), theme->GetColor(15));
        // The vertical caption strip at the left edge in the inactive fill.
        EXPECT_EQ(canvas.At(5, 100), COLORREF(theme->m_clrNormalCaption.clrLight));
    }
    {
        ThemePtr theme = MakeTheme(2);
        canvas.Clear();
        // For a top dock the Office 2003 caption strip lies along the top, so the middle of the
        // panel shows the inactive fill's dark colour.
        theme->DrawSidePanel(dc, &panel, all, xtpPaneDockTop);
        EXPECT_EQ(canvas.At(60, 0), theme->GetColor(6));
        EXPECT_EQ(canvas.At(60, 150), COLORREF(theme->m_clrNormalCaption.clrDark));
    }
}

// The tab fills of the themes' own colour sets, as the pane and auto-hide strips draw them: with
// transparent unselected tabs only the pane strip's selected tab is filled.
TEST(DockingThemeTest, ThemeColourSetsFillOnlyTheTabsTheyShould)
{
    ThemeSchemeScope classic(nullptr);
    // Each case names a theme, which strip is tested, and whether the selected tab and the other
    // tab are expected to be filled.
    struct FillCase {
        int theme;
        BOOL panelStrip;
        BOOL selectedFilled;
        BOOL otherFilled;
    };
    const FillCase cases[] = {
        {9, FALSE, TRUE, FALSE},     // pane tabs: transparent but the selected one
        {9, TRUE, FALSE, FALSE},     // auto-hide tabs: transparent throughout
        {6, FALSE, TRUE, TRUE},      // the first beta fills every tab
        {6, TRUE, TRUE, TRUE},
    };
    DibCanvas canvas(40, 20);
    CDC* dc = CDC::FromHandle(canvas.DC());
    for (const FillCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "theme " << c.theme << (c.panelStrip ? " auto-hide" : " pane"));
        ThemePtr theme = MakeTheme(c.theme);
        CXTPTabPaintManager* paint = c.panelStrip ? theme->GetPanelPaintManager() : theme->GetTabPaintManager();
        // The test strip holds two tabs with the first one selected. Tab 0 is filled as the
        // selected tab and tab 1 as a normal tab.
        tabtests::TestStrip strip(paint);
        strip.AddTabs({0, 0});
        strip.SetSelectedItem(strip.GetItem(0));
        for (int i = 0; i < 2; ++i) {
            canvas.Clear();
            // A tab counts as filled when the centre pixel is no longer the cleared white after
            // FillTab has drawn on the cleared canvas.
            const COLORREF face = paint->GetColorSet()->FillTab(dc, CRect(0, 0, 40, 20), strip.GetItem(i));
            const BOOL filled = canvas.At(20, 10) != RGB(255, 255, 255);
            EXPECT_EQ(filled, i == 0 ? c.selectedFilled : c.otherFilled) << "tab " << i;
            // The returned face colour is compared only for the selected pane tab, the one case
            // whose fill is checked against it.
            if (filled && i == 0 && !c.panelStrip) {
                EXPECT_EQ(canvas.At(20, 10), face);
            }
        }
    }
}
