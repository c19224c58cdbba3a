// Theme 3 on the test bar of the sample's frame and on real toolbars docked in its top dock bar,
// read back through the bars' own drawing (WM_PRINTCLIENT). The themed cases compare with the
// visual style's own drawing of the same part and state, made here through uxtheme; a class the
// current style lacks skips its case and says so. The cases named Classic run again with visual
// styles off (the classic-look pass) and compare with theme 0's drawing of the same bar. Control
// states are set by hand right before each print, so no input is needed. An edit control's field
// on the bar is read in themes 0 and 8 as well, the family theme 3 builds on.

#include "BarTestSupport.h"
#include "ToolBarTestSupport.h"

#include "toolkit/commandbars/XTPControlEdit.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPWinThemeWrapper.h"
#include "toolkit/themes/XTPNativeXPTheme.h"

#include "tests/support/DibCanvas.h"
#include "tests/support/TestSupport.h"

#include <uxtheme.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

constexpr int kNativeButtonPart = 1;
constexpr int kNativeSpinUpPart = 1;
constexpr int kNativeSpinDownPart = 2;
constexpr int kNativeTextColor = 3803;

// ASCII names only: the class names and bar titles of these tests.
std::string NativeNarrow(const wchar_t* text)
{
    std::string narrow;
    for (; text && *text; ++text)
        narrow += static_cast<char>(*text);
    return narrow;
}

std::string NativeHex(COLORREF color)
{
    char text[16];
    snprintf(text, sizeof(text), "%06lx", static_cast<unsigned long>(color & 0xFFFFFF));
    return text;
}

// The class opened the way the theme opens it; closed again at once.
bool StyleHasClass(const wchar_t* name)
{
    HTHEME theme = ::OpenThemeData(nullptr, name);
    if (!theme)
        return false;
    ::CloseThemeData(theme);
    return true;
}

// The part drawn by the style itself over rect of the canvas.
void DrawStylePart(DibCanvas& canvas, const wchar_t* name, int part, int state, const CRect& rect)
{
    HTHEME theme = ::OpenThemeData(nullptr, name);
    ASSERT_NE(nullptr, theme) << "class " << NativeNarrow(name);
    ::DrawThemeBackground(theme, canvas.DC(), part, state, &rect, nullptr);
    ::CloseThemeData(theme);
}

// A 16 x 16 icon of one colour, opaque; the caller destroys it.
HICON CreateNativeSolidIcon(COLORREF colour)
{
    HDC screen = ::GetDC(nullptr);
    HBITMAP color = ::CreateCompatibleBitmap(screen, 16, 16);
    HDC memory = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(memory, color);
    const RECT all = {0, 0, 16, 16};
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(memory, &all, brush);
    ::DeleteObject(brush);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    const WORD clear[16] = {};   // rows of the mask, word aligned: all opaque
    HBITMAP mask = ::CreateBitmap(16, 16, 1, 1, clear);
    ICONINFO info = {TRUE, 0, 0, mask, color};
    HICON icon = ::CreateIconIndirect(&info);
    ::DeleteObject(mask);
    ::DeleteObject(color);
    return icon;
}

std::unique_ptr<DibCanvas> NativePrint(CWnd* wnd)
{
    CRect client;
    wnd->GetClientRect(&client);
    auto canvas = std::make_unique<DibCanvas>(client.Width(), client.Height());
    wnd->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas->DC()), PRF_CLIENT);
    return canvas;
}

std::unique_ptr<DibCanvas> NativeCopy(const DibCanvas& source)
{
    auto copy = std::make_unique<DibCanvas>(source.Width(), source.Height());
    ::BitBlt(copy->DC(), 0, 0, source.Width(), source.Height(), source.DC(), 0, 0, SRCCOPY);
    return copy;
}

// The pixels of rect that differ between the two canvases, with the first one described.
int NativeDifferences(const DibCanvas& actual, const DibCanvas& expected, const CRect& rect, std::string* first)
{
    int differences = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            if (actual.At(x, y) == expected.At(x, y))
                continue;
            if (differences++ == 0 && first) {
                *first = "at " + std::to_string(x) + "," + std::to_string(y) + ": " + NativeHex(actual.At(x, y)) +
                         " for " + NativeHex(expected.At(x, y));
            }
        }
    }
    return differences;
}

// ---- a wrapper whose drawing is recorded, or replaced ------------------------------------------

struct NativeDrawCall {
    int part;
    int state;
    RECT rect;
};
std::vector<NativeDrawCall> g_nativeDraws;
// Set: "REBAR" part 0 is drawn as a horizontal ramp over the rectangle it is given (red the
// column's offset from the rectangle's left edge, green its 256s), so that a band started anew
// shows as a step, where the style's own band may be transparent and show nothing.
bool g_nativeRampBand = false;
// Set: "REBAR" part 0 draws nothing, as a style whose band is transparent would.
bool g_nativeBlankBand = false;

HRESULT WINAPI NativeRecordingDraw(HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip)
{
    g_nativeDraws.push_back({part, state, rect ? *rect : RECT{}});
    if (g_nativeBlankBand && part == 0)
        return S_OK;
    if (!g_nativeRampBand || part != 0 || !rect)
        return ::DrawThemeBackground(theme, dc, part, state, rect, clip);
    RECT area = *rect;
    if (clip && !::IntersectRect(&area, rect, clip))
        return S_OK;
    for (int x = area.left; x < area.right; ++x) {
        const int offset = x - rect->left;
        const RECT column{x, area.top, x + 1, area.bottom};
        ::SetBkColor(dc, RGB(offset % 256, offset / 256 % 256, 0x80));
        ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &column, nullptr, 0, nullptr);
    }
    return S_OK;
}

// A wrapper over the system's library whose DrawThemeBackground goes through the recorder.
std::unique_ptr<CXTPWinThemeWrapper> NativeRecordingWrapper()
{
    auto table = std::make_unique<CXTPWinThemeTable>(GetWinThemeTableA().GetModule(),
                                                     GetWinThemeTableA().GetComCtlVersion());
    table->SetEntry(CXTPWinThemeTable::EntryDrawThemeBackground,
                    reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&NativeRecordingDraw)));
    return std::make_unique<CXTPWinThemeWrapper>(std::move(table));
}

HRESULT WINAPI NativeFailingDraw(HTHEME, HDC, int part, int state, const RECT* rect, const RECT*)
{
    g_nativeDraws.push_back({part, state, rect ? *rect : RECT{}});
    return E_FAIL;
}
// A style without the newer popup-menu parts: the border size of the popup is not known.
HRESULT WINAPI NativeMissingInt(HTHEME, int, int, int, int*)
{
    return E_NOTIMPL;
}
// A style that does not ask for flat menus.
BOOL WINAPI NativeNoSysBool(HTHEME, int)
{
    return FALSE;
}

// A style that asks for flat menus; the handles it was asked with are kept.
std::vector<HTHEME> g_nativeSysBoolAsked;
BOOL WINAPI NativeFlatSysBool(HTHEME theme, int id)
{
    g_nativeSysBoolAsked.push_back(theme);
    return id == 1001;
}

// A wrapper over the system's library with one entry replaced.
std::unique_ptr<CXTPWinThemeWrapper> NativeWrapperWith(CXTPWinThemeTable::Entry entry, FARPROC replacement)
{
    auto table = std::make_unique<CXTPWinThemeTable>(GetWinThemeTableA().GetModule(),
                                                     GetWinThemeTableA().GetComCtlVersion());
    table->SetEntry(entry, replacement);
    return std::make_unique<CXTPWinThemeWrapper>(std::move(table));
}

template <typename Fn>
FARPROC NativeProc(Fn fn)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(fn));
}

// The states a toolbar button is put in, and the "TOOLBAR" part-1 state each must show.
struct NativeButtonCase {
    const char* name;
    int selected;
    int pressed;
    int checked;
    int state;
};
const NativeButtonCase kNativeButtonCases[] = {
    {"normal", 0, 0, 0, 1},
    {"hot", 1, 0, 0, 2},
    {"pressed", 1, 1, 0, 3},
    {"checked", 0, 0, 1, 5},
    {"hot checked", 1, 0, 1, 6},
    {"held without hot", 0, 2, 0, 3},
    {"mixed check shows unchecked", 0, 0, 2, 1},
};

// The test bar with one empty button per case (no icon, no caption: the face is all there is)
// and an edit control with spin buttons at its end. All buttons share a command that has a
// handler and no update handler, so the frame's idle updates leave their states alone.
class NativeThemeBarTest : public BarTest {
protected:
    void TearDown() override
    {
        BarTest::TearDown();
        ReleaseGlobalPaintManager();
    }
    void MakeNativeBar()
    {
        ASSERT_NO_FATAL_FAILURE(MakeBar({}));
        for (size_t i = 0; i < std::size(kNativeButtonCases); ++i) {
            CXTPControl* control = bar->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN);
            ASSERT_NE(nullptr, control);
            control->SetStyle(xtpButtonCaption);
        }
        edit = dynamic_cast<CXTPControlEdit*>(bar->GetControls()->Add(xtpControlEdit, ID_TEST_PLAIN));
        ASSERT_NE(nullptr, edit);
        edit->ShowSpinButtons(TRUE);
        Layout();
    }
    // The test bar's row, with the edit widened so that its spin buttons have room.
    void Layout()
    {
        bar->RecalcLayout();
        const CRect last = bar->GetControl(bar->GetControlCount() - 2)->GetRect();
        edit->SetRect(last.right + 8, last.top, last.right + 88, last.bottom);
    }
    void SetStates(bool applied)
    {
        for (size_t i = 0; i < std::size(kNativeButtonCases); ++i) {
            const NativeButtonCase& c = kNativeButtonCases[i];
            CXTPControl* control = bar->GetControl(static_cast<int>(i));
            control->SetSelectionState(applied ? c.selected : 0);
            control->SetPressed(applied ? c.pressed : 0);
            control->SetChecked(applied ? c.checked : 0);
        }
    }
    CXTPNativeXPTheme* UseNativeTheme()
    {
        SetGlobalPaintTheme(xtpThemeNativeXP);
        Layout();
        return dynamic_cast<CXTPNativeXPTheme*>(GetGlobalPaintManager());
    }
    // The spin rectangle less its outer ring, which belongs to the field behind it.
    CRect SpinInside() const
    {
        CRect spin = edit->GetSpinButtonsRect();
        spin.DeflateRect(1, 1);
        return spin;
    }

    CXTPControlEdit* edit = nullptr;    // owned by the bar
};

}    // namespace

// Which of the six classes the running style opens: written to the output, so that a skipped
// case elsewhere can be read against it.
TEST(NativeThemeStyle, ReportsWhichOfTheSixClassesTheStyleOpens)
{
    if (ClassicLookRequested())
        GTEST_SKIP() << "visual styles are off in this process";
    ASSERT_TRUE(testsupport::VisualStyleOn());
    for (const wchar_t* name : {L"REBAR", L"TOOLBAR", L"COMBOBOX", L"WINDOW", L"SPIN", L"MENU"})
        std::printf("style class %s: %s\n", NativeNarrow(name).c_str(), StyleHasClass(name) ? "open" : "missing");
    CXTPPaintManager* made = CreatePaintTheme(xtpThemeNativeXP);
    auto* theme = dynamic_cast<CXTPNativeXPTheme*>(made);
    ASSERT_NE(nullptr, theme) << "the factory makes theme 3";
    EXPECT_EQ(xtpThemeNativeXP, theme->GetBaseThemeNumber());
    EXPECT_EQ(xtpThemeNativeXP, theme->GetCurrentTheme());
    theme->RefreshMetrics();
    EXPECT_EQ(StyleHasClass(L"REBAR") && StyleHasClass(L"TOOLBAR"), theme->IsToolBarThemed() != FALSE);
    // The hot and pressed captions follow the style, or colour 18 when it has none.
    HTHEME toolbar = ::OpenThemeData(nullptr, L"TOOLBAR");
    for (const auto& [state, actual] : {std::pair<int, COLORREF>{2, theme->m_clrSelectedText},
                                        std::pair<int, COLORREF>{3, theme->m_clrPressedText}}) {
        COLORREF expected = 0;
        if (!toolbar || FAILED(::GetThemeColor(toolbar, kNativeButtonPart, state, kNativeTextColor, &expected)))
            expected = theme->GetColor(COLOR_BTNTEXT);
        EXPECT_EQ(NativeHex(expected), NativeHex(actual)) << "state " << state;
    }
    if (toolbar)
        ::CloseThemeData(toolbar);
    made->InternalRelease();
}

// The "TOOLBAR" button state for every combination the bars hand DrawRectangle, as one table
// (several states look alike in some styles, so the state asked for is read, not the pixels).
TEST(NativeThemeStates, ButtonFaceStateFollowsEnabledPopupedPressedSelectedAndChecked)
{
    if (ClassicLookRequested())
        GTEST_SKIP() << "visual styles are off in this process";
    ASSERT_TRUE(testsupport::VisualStyleOn());
    if (!StyleHasClass(L"REBAR") || !StyleHasClass(L"TOOLBAR"))
        GTEST_SKIP() << "the style lacks \"REBAR\" or \"TOOLBAR\": buttons stay classic";
    CXTPNativeXPTheme theme;
    theme.m_themeToolbar = NativeRecordingWrapper();
    theme.RefreshMetrics();
    ASSERT_TRUE(theme.IsToolBarThemed());
    const struct {
        int selected, pressed, enabled, checked, popuped;
        int state;
    } cases[] = {
        {0, 0, 1, 0, 0, 1}, {1, 0, 1, 0, 0, 2}, {1, 1, 1, 0, 0, 3}, {0, 1, 1, 0, 0, 1},
        {0, 2, 1, 0, 0, 3}, {0, 3, 1, 0, 0, 3}, {0, 0, 1, 0, 1, 3}, {1, 0, 1, 0, 1, 3},
        {0, 0, 1, 1, 0, 5}, {1, 0, 1, 1, 0, 6}, {1, 1, 1, 1, 0, 3}, {0, 2, 1, 1, 0, 3},
        {0, 0, 1, 2, 0, 1}, {1, 0, 1, 2, 0, 2},    // a mixed check counts as unchecked
        {0, 0, 0, 0, 0, 4}, {1, 1, 0, 0, 0, 4}, {0, 0, 0, 1, 0, 3},
    };
    DibCanvas canvas(24, 24);
    CDC* dc = CDC::FromHandle(canvas.DC());
    for (const auto& c : cases) {
        g_nativeDraws.clear();
        theme.DrawRectangle(dc, CRect(0, 0, 24, 24), c.selected, c.pressed, c.enabled, c.checked, c.popuped,
                            xtpBarTypeNormal, xtpBarTop);
        ASSERT_EQ(1u, g_nativeDraws.size());
        EXPECT_EQ(kNativeButtonPart, g_nativeDraws[0].part);
        EXPECT_EQ(c.state, g_nativeDraws[0].state) << "selected " << c.selected << " pressed " << c.pressed
                                                   << " enabled " << c.enabled << " checked " << c.checked
                                                   << " popuped " << c.popuped;
    }
    g_nativeDraws.clear();
}

// The refresh: edge colours from the band part, "MENU" kept only while the style knows the
// popup's border size (without it the icon column and check marks are the Default theme's),
// flat menus from the system or else the style, and colour 29 the highlight when neither asks
// for flat menus.
TEST(NativeThemeStates, RefreshReadsTheStyleAndKeepsMenuOnlyWithPopupParts)
{
    if (ClassicLookRequested())
        GTEST_SKIP() << "visual styles are off in this process";
    ASSERT_TRUE(testsupport::VisualStyleOn());
    if (!StyleHasClass(L"REBAR") || !StyleHasClass(L"TOOLBAR") || !StyleHasClass(L"MENU"))
        GTEST_SKIP() << "the style lacks \"REBAR\", \"TOOLBAR\" or \"MENU\"";
    HTHEME rebar = ::OpenThemeData(nullptr, L"REBAR");
    COLORREF shadow = 0;
    COLORREF light = 0;
    const bool hasShadow = SUCCEEDED(::GetThemeColor(rebar, 3, 0, 3806, &shadow));
    const bool hasLight = SUCCEEDED(::GetThemeColor(rebar, 3, 0, 3805, &light));
    ::CloseThemeData(rebar);
    HTHEME menu = ::OpenThemeData(nullptr, L"MENU");
    int border = 0;
    const bool newerMenus = SUCCEEDED(::GetThemeInt(menu, 9, 0, 2403, &border));
    const BOOL styleFlat = ::GetThemeSysBool(menu, 1001);
    ::CloseThemeData(menu);
    BOOL systemFlat = FALSE;
    ::SystemParametersInfoW(SPI_GETFLATMENU, 0, &systemFlat, 0);

    CXTPNativeXPTheme plain;
    plain.RefreshMetrics();
    EXPECT_EQ(NativeHex(hasShadow ? shadow : plain.GetColor(COLOR_BTNSHADOW)), NativeHex(plain.m_clrEdgeShadowColor));
    EXPECT_EQ(NativeHex(hasLight ? light : plain.GetColor(COLOR_BTNHIGHLIGHT)),
              NativeHex(plain.m_clrEdgeHighLightColor));
    EXPECT_EQ(newerMenus, plain.m_themeMenu->GetThemeHandle() != nullptr);
    EXPECT_EQ(systemFlat || styleFlat, plain.m_bFlatMenus != FALSE);

    // The style's gutter widens the icon column by 3; the column still holds one cell.
    {
        CXTPCommandBar* popup = new CXTPCommandBar;
        popup->SetType(xtpBarTypePopup);
        popup->SetPosition(xtpBarPopup);
        popup->SetIconSize(CSize(16, 16));
        CXTPDefaultTheme reference;
        reference.RefreshMetrics();
        EXPECT_EQ(reference.GetIconColumnWidth(popup) + (newerMenus ? 3 : 0), plain.GetIconColumnWidth(popup));
        EXPECT_FALSE(plain.HasCheckColumn(popup)) << "no check cell beside the icon";
        popup->InternalRelease();
    }

    CXTPNativeXPTheme olderMenus;
    olderMenus.m_themeMenu = NativeWrapperWith(CXTPWinThemeTable::EntryGetThemeInt, NativeProc(&NativeMissingInt));
    olderMenus.RefreshMetrics();
    EXPECT_EQ(nullptr, olderMenus.m_themeMenu->GetThemeHandle()) << "closed again";
    EXPECT_TRUE(olderMenus.IsToolBarThemed()) << "toolbars stay themed";
    if (newerMenus) {
        // The popup check in the style's part against the Default theme's drawn mark.
        DibCanvas styled(20, 20);
        DibCanvas classic(20, 20);
        plain.DrawCheckMark(CDC::FromHandle(styled.DC()), CRect(0, 0, 20, 20), TRUE, plain.GetColor(COLOR_BTNTEXT));
        olderMenus.DrawCheckMark(CDC::FromHandle(classic.DC()), CRect(0, 0, 20, 20), TRUE,
                                 olderMenus.GetColor(COLOR_BTNTEXT));
        CXTPDefaultTheme reference;
        reference.RefreshMetrics();
        reference.m_bBoldCheckMark = TRUE;
        DibCanvas expected(20, 20);
        reference.DrawCheckMark(CDC::FromHandle(expected.DC()), CRect(0, 0, 20, 20), TRUE,
                                reference.GetColor(COLOR_BTNTEXT));
        std::string first;
        EXPECT_EQ(0, NativeDifferences(classic, expected, CRect(0, 0, 20, 20), &first)) << first;
        DibCanvas part(20, 20);
        DrawStylePart(part, L"MENU", 11, 1, CRect(0, 0, 20, 20));
        EXPECT_EQ(0, NativeDifferences(styled, part, CRect(0, 0, 20, 20), &first)) << first;
    }

    if (!systemFlat) {
        CXTPNativeXPTheme notFlat;
        notFlat.m_themeMenu = NativeWrapperWith(CXTPWinThemeTable::EntryGetThemeSysBool, NativeProc(&NativeNoSysBool));
        notFlat.m_themeToolbar = NativeWrapperWith(CXTPWinThemeTable::EntryGetThemeSysBool, NativeProc(&NativeNoSysBool));
        notFlat.RefreshMetrics();
        EXPECT_FALSE(notFlat.m_bFlatMenus);
        EXPECT_EQ(NativeHex(notFlat.GetColor(COLOR_HIGHLIGHT)), NativeHex(notFlat.GetColor(COLOR_MENUHILIGHT)));
    }
}

// With visual styles off neither "MENU" nor "TOOLBAR" opens, and the style's flat-menus boolean
// is still asked (the library answers a wrapper without a class for the system as it stands).
// Played by a library that asks for flat menus, so that its answer shows.
TEST(NativeThemeStates, ClassicLookStillAsksTheStyleForFlatMenus)
{
    if (!ClassicLookRequested())
        GTEST_SKIP() << "runs with visual styles off (the classic-look pass)";
    // The system's own setting comes first and the prefix's style turns it on: off for this case
    // (this session only), and put back afterwards. The classic-look pass has the prefix to itself.
    BOOL systemFlat = FALSE;
    ::SystemParametersInfoW(SPI_GETFLATMENU, 0, &systemFlat, 0);
    auto setFlat = [](BOOL flat) {
        return ::SystemParametersInfoW(SPI_SETFLATMENU, 0, reinterpret_cast<PVOID>(static_cast<INT_PTR>(flat)), 0);
    };
    ASSERT_TRUE(setFlat(FALSE));
    struct RestoreFlat {
        decltype(setFlat)& set;
        BOOL value;
        ~RestoreFlat() { set(value); }
    } restore{setFlat, systemFlat};
    CXTPNativeXPTheme theme;
    theme.m_themeMenu = NativeWrapperWith(CXTPWinThemeTable::EntryGetThemeSysBool, NativeProc(&NativeFlatSysBool));
    theme.m_themeToolbar = NativeWrapperWith(CXTPWinThemeTable::EntryGetThemeSysBool, NativeProc(&NativeFlatSysBool));
    g_nativeSysBoolAsked.clear();
    theme.RefreshMetrics();

    ASSERT_EQ(nullptr, theme.m_themeMenu->GetThemeHandle());
    ASSERT_EQ(nullptr, theme.m_themeToolbar->GetThemeHandle());
    EXPECT_TRUE(theme.m_bFlatMenus) << "the style asks for flat menus";
    ASSERT_EQ(1u, g_nativeSysBoolAsked.size());
    EXPECT_EQ(nullptr, g_nativeSysBoolAsked[0]) << "asked without an open class";
    // Flat menus keep colour 29 as the Default refresh left it; only non-flat menus take the highlight.
    CXTPDefaultTheme reference;
    reference.RefreshMetrics();
    EXPECT_EQ(NativeHex(reference.GetColor(COLOR_MENUHILIGHT)), NativeHex(theme.GetColor(COLOR_MENUHILIGHT)));
    g_nativeSysBoolAsked.clear();
}

// MDI buttons of the menu bar: the "WINDOW" part by command and the state by the control; when
// the style fails to draw, the Default theme's "Marlett" glyph instead.
TEST(NativeThemeStates, MdiButtonsUseWindowPartsAndTheGlyphWhenDrawingFails)
{
    if (ClassicLookRequested())
        GTEST_SKIP() << "visual styles are off in this process";
    ASSERT_TRUE(testsupport::VisualStyleOn());
    if (!StyleHasClass(L"WINDOW"))
        GTEST_SKIP() << "the style has no \"WINDOW\" class: MDI buttons are the Default theme's";
    const struct {
        int id, selected, pressed, enabled;
        int part, state;
    } cases[] = {
        {9151, 0, 0, 1, 20, 1}, {9152, 1, 0, 1, 22, 2}, {9153, 1, 1, 1, 16, 3}, {9153, 0, 0, 0, 16, 4},
        {9154, 0, 0, 1, 20, 1},
    };
    CXTPNativeXPTheme theme;
    theme.m_themeWindow = NativeRecordingWrapper();
    theme.RefreshMetrics();
    DibCanvas canvas(30, 24);
    CDC* dc = CDC::FromHandle(canvas.DC());
    for (const auto& c : cases) {
        auto* control = new CXTPControl;
        control->SetID(c.id);
        control->SetRect(4, 2, 24, 20);
        control->SetSelectionState(c.selected);
        control->SetPressed(c.pressed);
        control->SetEnabled(c.enabled);
        g_nativeDraws.clear();
        theme.DrawControlMDIButton(dc, control);
        ASSERT_FALSE(g_nativeDraws.empty()) << "id " << c.id;
        EXPECT_EQ(c.part, g_nativeDraws.back().part) << "id " << c.id;
        EXPECT_EQ(c.state, g_nativeDraws.back().state) << "id " << c.id;
        control->InternalRelease();
    }

    ASSERT_TRUE(CXTPPaintManager::FontExists(L"Marlett")) << "the prefix has Wine's fonts";
    CXTPNativeXPTheme failing;
    failing.m_themeWindow =
        NativeWrapperWith(CXTPWinThemeTable::EntryDrawThemeBackground, NativeProc(&NativeFailingDraw));
    failing.RefreshMetrics();
    auto* control = new CXTPControl;
    control->SetID(9151);
    control->SetParameter(L"r");
    control->SetRect(4, 2, 24, 20);
    canvas.Clear();
    g_nativeDraws.clear();
    failing.DrawControlMDIButton(dc, control);
    EXPECT_FALSE(g_nativeDraws.empty()) << "the style was asked first";
    const COLORREF ink = failing.GetControlTextColor(control);
    EXPECT_GT(canvas.Count(ink), 4) << "the glyph in " << NativeHex(ink);
    control->InternalRelease();
    g_nativeDraws.clear();
}

// Menu items on a popup bar take the "MENU" parts: the hot row part 14, a checked item's box part
// 12 (disabled state 1), nothing for a plain row; a split button takes parts 3 and 4 with the
// drop-down the 12 pixels at its right.
TEST(NativeThemeStates, PopupItemsAndSplitButtonsTakeTheirParts)
{
    if (ClassicLookRequested())
        GTEST_SKIP() << "visual styles are off in this process";
    ASSERT_TRUE(testsupport::VisualStyleOn());
    for (const wchar_t* name : {L"REBAR", L"TOOLBAR", L"MENU"}) {
        if (!StyleHasClass(name))
            GTEST_SKIP() << "the style has no \"" << NativeNarrow(name) << "\" class";
    }
    CXTPNativeXPTheme theme;
    theme.m_themeToolbar = NativeRecordingWrapper();
    theme.m_themeMenu = NativeRecordingWrapper();
    theme.RefreshMetrics();
    ASSERT_NE(nullptr, theme.m_themeMenu->GetThemeHandle()) << "the style has the popup-menu parts";
    DibCanvas canvas(60, 24);
    CDC* dc = CDC::FromHandle(canvas.DC());
    const CRect row(0, 0, 60, 24);
    const struct {
        const char* name;
        int selected, enabled, checked;
        int part, state;    // part 0: nothing drawn
    } items[] = {
        {"plain row", 0, 1, 0, 0, 0},
        {"hot row", 1, 1, 0, 14, 2},
        {"checked", 0, 1, 1, 12, 2},
        {"hot checked", 1, 1, 1, 12, 2},
        {"disabled checked", 0, 0, 1, 12, 1},
    };
    for (const auto& c : items) {
        SCOPED_TRACE(c.name);
        g_nativeDraws.clear();
        theme.DrawRectangle(dc, row, c.selected, FALSE, c.enabled, c.checked, FALSE, xtpBarTypePopup, xtpBarPopup);
        if (c.part == 0) {
            EXPECT_TRUE(g_nativeDraws.empty());
            continue;
        }
        ASSERT_EQ(1u, g_nativeDraws.size());
        EXPECT_EQ(c.part, g_nativeDraws[0].part);
        EXPECT_EQ(c.state, g_nativeDraws[0].state);
    }

    const struct {
        const char* name;
        int selected, pressed, enabled, checked;
        int commandState, dropState;
    } splits[] = {
        {"normal", 0, 0, 1, 0, 1, 1},
        {"hot", 1, 0, 1, 0, 2, 2},
        {"pressed", 1, 1, 1, 0, 3, 3},
        {"checked", 0, 0, 1, 1, 5, 5},
        {"disabled", 0, 0, 0, 0, 4, 4},
        {"drop-down disabled", 1, 0, 4, 0, 2, 4},
    };
    for (const auto& c : splits) {
        SCOPED_TRACE(c.name);
        auto* control = new CXTPControl;
        control->SetType(xtpControlSplitButtonPopup);
        control->SetRect(row.left, row.top, row.right, row.bottom);
        control->SetSelectionState(c.selected);
        control->SetPressed(c.pressed);
        control->SetEnabled(c.enabled);
        control->SetChecked(c.checked);
        g_nativeDraws.clear();
        theme.DrawSplitButtonFrame(dc, control, row);
        ASSERT_EQ(2u, g_nativeDraws.size());
        EXPECT_EQ(3, g_nativeDraws[0].part);
        EXPECT_EQ(c.commandState, g_nativeDraws[0].state);
        EXPECT_EQ(row.right - 12, g_nativeDraws[0].rect.right);
        EXPECT_EQ(4, g_nativeDraws[1].part);
        EXPECT_EQ(c.dropState, g_nativeDraws[1].state);
        EXPECT_EQ(row.right - 12, g_nativeDraws[1].rect.left);
        control->InternalRelease();
    }
    g_nativeDraws.clear();
}

// Caption colours: popup menus with the "MENU" parts use the menu text (grey when disabled);
// toolbar buttons the style's hot and pressed colours when enabled and hot, else colour 18 or 17.
TEST(NativeThemeStates, TextColoursFollowTheBarAndTheState)
{
    if (ClassicLookRequested())
        GTEST_SKIP() << "visual styles are off in this process";
    ASSERT_TRUE(testsupport::VisualStyleOn());
    for (const wchar_t* name : {L"REBAR", L"TOOLBAR", L"MENU"}) {
        if (!StyleHasClass(name))
            GTEST_SKIP() << "the style has no \"" << NativeNarrow(name) << "\" class";
    }
    CXTPNativeXPTheme theme;
    theme.RefreshMetrics();
    ASSERT_NE(nullptr, theme.m_themeMenu->GetThemeHandle());
    theme.m_clrSelectedText = RGB(10, 20, 30);
    theme.m_clrPressedText = RGB(40, 50, 60);
    const struct {
        const char* name;
        int selected, pressed, enabled, barType, position;
        COLORREF expected;
    } cases[] = {
        {"menu item", 1, 0, 1, xtpBarTypePopup, xtpBarPopup, theme.GetColor(COLOR_MENUTEXT)},
        {"disabled menu item", 1, 0, 0, xtpBarTypePopup, xtpBarPopup, theme.GetColor(COLOR_GRAYTEXT)},
        {"hot button", 1, 0, 1, xtpBarTypeNormal, xtpBarTop, RGB(10, 20, 30)},
        {"pressed button", 1, 1, 1, xtpBarTypeNormal, xtpBarTop, RGB(40, 50, 60)},
        {"plain button", 0, 0, 1, xtpBarTypeNormal, xtpBarTop, theme.GetColor(COLOR_BTNTEXT)},
        {"disabled hot button", 1, 0, 0, xtpBarTypeNormal, xtpBarLeft, theme.GetColor(COLOR_GRAYTEXT)},
        {"menu-bar title", 1, 0, 1, xtpBarTypeMenuBar, xtpBarTop, RGB(10, 20, 30)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NativeHex(c.expected), NativeHex(theme.GetRectangleTextColor(c.selected, c.pressed, c.enabled, FALSE,
                                                                              FALSE, c.barType, c.position)))
            << c.name;
    }
}

// A combo field: the style's drop-down button two pixels wider to the left and a pixel in at top,
// right and bottom, in the state of the field; its frame one pixel in the style's border colour.
TEST(NativeThemeStates, ComboButtonAndFieldFrameComeFromTheComboBoxClass)
{
    if (ClassicLookRequested())
        GTEST_SKIP() << "visual styles are off in this process";
    ASSERT_TRUE(testsupport::VisualStyleOn());
    if (!StyleHasClass(L"COMBOBOX"))
        GTEST_SKIP() << "the style has no \"COMBOBOX\" class: combo fields are the Default theme's";
    CXTPNativeXPTheme theme;
    theme.m_themeComboBox = NativeRecordingWrapper();
    theme.RefreshMetrics();
    DibCanvas canvas(60, 24);
    CDC* dc = CDC::FromHandle(canvas.DC());
    const CRect button(40, 0, 58, 22);
    const struct {
        int enabled, selected, dropped;
        int state;
    } cases[] = {{1, 0, 0, 1}, {1, 1, 0, 2}, {1, 1, 1, 3}, {0, 1, 1, 4}};
    for (const auto& c : cases) {
        g_nativeDraws.clear();
        theme.DrawComboButton(dc, button, c.enabled, c.selected, c.dropped);
        ASSERT_EQ(1u, g_nativeDraws.size());
        EXPECT_EQ(1, g_nativeDraws[0].part);
        EXPECT_EQ(c.state, g_nativeDraws[0].state) << "enabled " << c.enabled << " selected " << c.selected;
        const RECT& r = g_nativeDraws[0].rect;
        EXPECT_TRUE(r.left == 38 && r.top == 1 && r.right == 57 && r.bottom == 21)
            << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    HTHEME combo = ::OpenThemeData(nullptr, L"COMBOBOX");
    for (const int enabled : {1, 0}) {
        COLORREF border = 0;
        if (FAILED(::GetThemeColor(combo, 1, enabled ? 1 : 4, 3801, &border)))
            border = theme.GetColor(COLOR_BTNSHADOW);
        canvas.Clear();
        theme.DrawControlEditFrame(dc, CRect(2, 2, 50, 20), enabled, FALSE);
        for (const POINT p : {POINT{2, 2}, POINT{49, 2}, POINT{2, 19}, POINT{49, 19}, POINT{20, 2}, POINT{2, 10}})
            EXPECT_EQ(NativeHex(border), NativeHex(canvas.At(p.x, p.y))) << "enabled " << enabled << " at " << p.x;
        EXPECT_EQ(NativeHex(RGB(255, 255, 255)), NativeHex(canvas.At(3, 3))) << "one pixel only";
    }
    ::CloseThemeData(combo);
    g_nativeDraws.clear();
}

// Each button's face, hot, pressed and checked included, is the style's own "TOOLBAR" button
// drawn over what the bar shows there with every button in its normal state.
TEST_F(NativeThemeBarTest, ThemedButtonFacesAreTheStylesToolbarButtons)
{
    if (ClassicLookRequested())
        GTEST_SKIP() << "visual styles are off in this process";
    ASSERT_TRUE(testsupport::VisualStyleOn());
    for (const wchar_t* name : {L"REBAR", L"TOOLBAR"}) {
        if (!StyleHasClass(name))
            GTEST_SKIP() << "the style has no \"" << NativeNarrow(name) << "\" class: toolbars stay classic";
    }
    ASSERT_NO_FATAL_FAILURE(MakeNativeBar());
    CXTPNativeXPTheme* theme = UseNativeTheme();
    ASSERT_NE(nullptr, theme);
    ASSERT_TRUE(theme->IsToolBarThemed());

    // A normal button's part must leave the face alone for the normal print to be the background.
    {
        DibCanvas probe(24, 24);
        DrawStylePart(probe, L"TOOLBAR", kNativeButtonPart, 1, CRect(0, 0, 24, 24));
        if (probe.Count(RGB(255, 255, 255)) != 24 * 24)
            GTEST_SKIP() << "this style draws the normal toolbar button: no background to compare on";
    }
    SetStates(false);
    auto background = NativePrint(bar);
    SetStates(true);
    auto actual = NativePrint(bar);
    SetStates(false);

    auto expected = NativeCopy(*background);
    for (size_t i = 0; i < std::size(kNativeButtonCases); ++i)
        DrawStylePart(*expected, L"TOOLBAR", kNativeButtonPart, kNativeButtonCases[i].state,
                      bar->GetControl(static_cast<int>(i))->GetRect());
    int shown = 0;
    for (size_t i = 0; i < std::size(kNativeButtonCases); ++i) {
        SCOPED_TRACE(kNativeButtonCases[i].name);
        const CRect rect = bar->GetControl(static_cast<int>(i))->GetRect();
        std::string first;
        EXPECT_EQ(0, NativeDifferences(*actual, *expected, rect, &first)) << first;
        shown += NativeDifferences(*actual, *background, rect, nullptr) > 0 ? 1 : 0;
    }
    EXPECT_GE(shown, 3) << "hot, pressed and checked faces differ from the normal one";
}

// The edit's spin buttons are the style's "SPIN" parts over the upper and lower half, in the
// states the pointer and the press give them.
TEST_F(NativeThemeBarTest, ThemedSpinButtonsAreTheStylesSpinParts)
{
    if (ClassicLookRequested())
        GTEST_SKIP() << "visual styles are off in this process";
    ASSERT_TRUE(testsupport::VisualStyleOn());
    for (const wchar_t* name : {L"REBAR", L"TOOLBAR", L"SPIN"}) {
        if (!StyleHasClass(name))
            GTEST_SKIP() << "the style has no \"" << NativeNarrow(name) << "\" class";
    }
    ASSERT_NO_FATAL_FAILURE(MakeNativeBar());
    ASSERT_NE(nullptr, UseNativeTheme());
    const struct {
        int selected;
        int pressed;
        int upState;
        int downState;
    } cases[] = {
        {0, 0, 1, 1},
        {xtpEditSpinUp, 0, 2, 1},                                // over the up half
        {xtpEditSpinUp, xtpEditSpinUp, 3, 1},                    // pressed, at first
        {xtpSelectedByMouse, xtpEditSpinUp, 3, 1},               // held, the pointer inside the half
        {xtpSelectedByMouse, xtpEditSpinDown, 1, 3},
        {xtpNotSelected, xtpEditSpinDown, 1, 1},                 // held, the pointer gone from the half
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("selected " + std::to_string(c.selected) + " pressed " + std::to_string(c.pressed));
        edit->SetSelectionState(c.selected);
        edit->SetPressed(c.pressed);
        edit->ShowSpinButtons(FALSE);
        Layout();
        auto background = NativePrint(bar);
        edit->ShowSpinButtons(TRUE);
        Layout();
        edit->SetSelectionState(c.selected);
        edit->SetPressed(c.pressed);
        auto actual = NativePrint(bar);

        const CRect spin = edit->GetSpinButtonsRect();
        const int middle = spin.top + spin.Height() / 2;
        auto expected = NativeCopy(*background);
        DrawStylePart(*expected, L"SPIN", kNativeSpinUpPart, c.upState, CRect(spin.left, spin.top, spin.right, middle));
        DrawStylePart(*expected, L"SPIN", kNativeSpinDownPart, c.downState,
                      CRect(spin.left, middle, spin.right, spin.bottom));
        std::string first;
        EXPECT_EQ(0, NativeDifferences(*actual, *expected, spin, &first)) << first;
        EXPECT_GT(NativeDifferences(*actual, *background, spin, nullptr), 0) << "the buttons are drawn";
    }
    edit->SetSelectionState(0);
    edit->SetPressed(0);
}

// A style with toolbars but no "SPIN" class (played by a wrapper whose private table has no
// library, so the class cannot open) still shows spin buttons: the Default theme's.
TEST_F(NativeThemeBarTest, SpinButtonsWithoutTheSpinClassAreTheDefaultThemes)
{
    if (ClassicLookRequested())
        GTEST_SKIP() << "visual styles are off in this process";
    ASSERT_TRUE(testsupport::VisualStyleOn());
    for (const wchar_t* name : {L"REBAR", L"TOOLBAR"}) {
        if (!StyleHasClass(name))
            GTEST_SKIP() << "the style has no \"" << NativeNarrow(name) << "\" class: nothing falls back";
    }
    ASSERT_NO_FATAL_FAILURE(MakeNativeBar());
    SetGlobalPaintTheme(xtpThemeDefault);
    Layout();
    auto classic = NativePrint(bar);

    auto* theme = new CXTPNativeXPTheme();
    theme->m_themeSpin = std::make_unique<CXTPWinThemeWrapper>(std::make_unique<CXTPWinThemeTable>(nullptr, 0));
    SetCustomPaintManager(theme);
    Layout();
    ASSERT_TRUE(theme->IsToolBarThemed());
    ASSERT_FALSE(CXTPNativeXPTheme::IsThemeInUse(theme->m_themeSpin.get()));
    auto actual = NativePrint(bar);

    const CRect inside = SpinInside();
    std::string first;
    EXPECT_EQ(0, NativeDifferences(*actual, *classic, inside, &first)) << first;
    int arrow = 0;
    for (int y = inside.top; y < inside.bottom; ++y)
        for (int x = inside.left; x < inside.right; ++x)
            arrow += actual->At(x, y) == theme->GetColor(COLOR_BTNTEXT) ? 1 : 0;
    EXPECT_GT(arrow, 0) << "the arrows are drawn";
}

// An edit control on a bar shows the theme's own field: in themes 0 and 8 its frame lies one
// pixel in, in the face colour, and the outer ring stays the bar's face until the control is hot
// (then a sunken edge); in theme 3 with the "COMBOBOX" class a one-pixel frame in the style's
// border colour. Nothing paints over it afterwards. Its buddy button is the theme's rectangle with
// the 16-pixel icon of the button's command.
TEST_F(NativeThemeBarTest, EditFieldFrameAndBuddyButtonAreTheThemes)
{
    ASSERT_NO_FATAL_FAILURE(MakeNativeBar());
    edit->ShowSpinButtons(FALSE);
    constexpr int kBuddy = 7301;
    const COLORREF violet = RGB(160, 0, 160);
    auto* images = new CXTPImageManager;
    HICON icon = CreateNativeSolidIcon(violet);
    ASSERT_TRUE(images->SetIcon(icon, kBuddy, 16, 16));
    ::DestroyIcon(icon);
    bar->SetImageManager(images);
    images->InternalRelease();
    edit->SetBuddyButtonId(kBuddy);

    const bool styledCombo = !ClassicLookRequested() && StyleHasClass(L"COMBOBOX");
    for (int number : {xtpThemeDefault, xtpThemeVisualStudio6, xtpThemeNativeXP}) {
        SCOPED_TRACE(number);
        SetGlobalPaintTheme(number);
        CXTPPaintManager* theme = GetGlobalPaintManager();
        edit->SetSelectionState(xtpNotSelected);
        Layout();
        auto plain = NativePrint(bar);
        const CRect field = edit->GetRect();
        const int x = field.left + 10;   // (the bar's own drawing: the text box's window is not in it)
        const COLORREF face = theme->GetColor(COLOR_BTNFACE);
        COLORREF ring = face;
        if (number == xtpThemeNativeXP && styledCombo) {
            HTHEME combo = ::OpenThemeData(nullptr, L"COMBOBOX");
            if (!combo || FAILED(::GetThemeColor(combo, 1, 1, 3801, &ring)))
                ring = theme->GetColor(COLOR_BTNSHADOW);
            if (combo)
                ::CloseThemeData(combo);
        }
        EXPECT_EQ(NativeHex(ring), NativeHex(plain->At(x, field.top))) << "outer ring, top";
        EXPECT_EQ(NativeHex(ring), NativeHex(plain->At(field.left, field.CenterPoint().y))) << "outer ring, left";
        if (number != xtpThemeNativeXP || !styledCombo) {
            EXPECT_EQ(NativeHex(face), NativeHex(plain->At(x, field.top + 1))) << "the frame one pixel in";
            edit->SetSelectionState(xtpSelectedByMouse);
            auto hot = NativePrint(bar);
            EXPECT_EQ(NativeHex(theme->GetColor(COLOR_BTNSHADOW)), NativeHex(hot->At(x, field.top))) << "hot: sunken";
            EXPECT_EQ(NativeHex(theme->GetColor(COLOR_BTNHIGHLIGHT)), NativeHex(hot->At(x, field.bottom - 1)));
            edit->SetSelectionState(xtpNotSelected);
        }
        const CRect buddy = edit->GetBuddyButtonRect();
        ASSERT_FALSE(buddy.IsRectEmpty());
        int iconPixels = 0;
        for (int y = buddy.top; y < buddy.bottom; ++y)
            for (int px = buddy.left; px < buddy.right; ++px)
                iconPixels += plain->At(px, y) == violet ? 1 : 0;
        EXPECT_EQ(16 * 16, iconPixels) << "the buddy button's icon";
    }
}

// With visual styles off every class fails to open, and theme 3 draws the bar, buttons in every
// state and spin buttons included, exactly as theme 0 does.
TEST_F(NativeThemeBarTest, ClassicBarIsDrawnAsThemeZero)
{
    if (!ClassicLookRequested())
        GTEST_SKIP() << "needs visual styles off and TARNWICK_CLASSIC_LOOK=1";
    ASSERT_NO_FATAL_FAILURE(MakeNativeBar());
    SetStates(true);
    SetGlobalPaintTheme(xtpThemeDefault);
    Layout();
    SetStates(true);
    auto expected = NativePrint(bar);
    CXTPNativeXPTheme* theme = UseNativeTheme();
    ASSERT_NE(nullptr, theme);
    EXPECT_FALSE(theme->IsToolBarThemed());
    SetStates(true);
    auto actual = NativePrint(bar);
    SetStates(false);
    std::string first;
    EXPECT_EQ(0, NativeDifferences(*actual, *expected, CRect(0, 0, actual->Width(), actual->Height()), &first))
        << first;
    EXPECT_GT(NativeDifferences(*actual, DibCanvas(actual->Width(), actual->Height()), SpinInside(), nullptr), 0)
        << "spin buttons are drawn";
}

namespace {

class NativeThemeFrameTest : public ToolBarFrameTest {
protected:
    void TearDown() override
    {
        g_nativeRampBand = false;
        g_nativeBlankBand = false;
        ToolBarFrameTest::TearDown();
        ReleaseGlobalPaintManager();
    }
};

}    // namespace

// Two toolbars side by side in the top dock bar: every pixel of either toolbar that shows the
// band (not a button, not the gripper, not the edge frame) is the pixel of one band drawn by the
// style over the whole dock bar, and so is every pixel of the dock bar itself.
TEST_F(NativeThemeFrameTest, TwoToolbarsInOneRowShowOneBand)
{
    if (ClassicLookRequested())
        GTEST_SKIP() << "visual styles are off in this process";
    ASSERT_TRUE(testsupport::VisualStyleOn());
    for (const wchar_t* name : {L"REBAR", L"TOOLBAR"}) {
        if (!StyleHasClass(name))
            GTEST_SKIP() << "the style has no \"" << NativeNarrow(name) << "\" class: no band";
    }
    SetGlobalPaintTheme(xtpThemeNativeXP);
    auto* theme = dynamic_cast<CXTPNativeXPTheme*>(GetGlobalPaintManager());
    ASSERT_NE(nullptr, theme);
    CXTPToolBar* first = AddBar(L"First", 3);
    CXTPToolBar* second = AddBar(L"Second", 3);
    ASSERT_TRUE(first && second);
    CXTPDockBar* top = commandBars->GetDockBar(xtpBarTop);
    const CRect firstPlace = RectInParent(first);
    CRect drop(firstPlace.right + 20, firstPlace.top + 2, firstPlace.right + 70, firstPlace.bottom - 2);
    top->ClientToScreen(&drop);
    ASSERT_TRUE(commandBars->DockCommandBar(second, &drop, top));
    Relayout();
    ASSERT_EQ(1u, Rows(top).size()) << "both toolbars share the row";

    // The band as the style draws it over the dock bar, on a canvas as fresh as the dock bar's.
    CRect dockClient;
    top->GetClientRect(&dockClient);
    DibCanvas band(dockClient.Width(), dockClient.Height());
    DrawStylePart(band, L"REBAR", 0, 0, dockClient);

    DibCanvas dock(dockClient.Width(), dockClient.Height());
    theme->FillDockBarBackground(CDC::FromHandle(dock.DC()), top);
    std::string firstDifference;
    EXPECT_EQ(0, NativeDifferences(dock, band, dockClient, &firstDifference)) << "dock bar " << firstDifference;

    for (CXTPToolBar* bar : {first, second}) {
        SCOPED_TRACE(NativeNarrow(bar->GetTitle()));
        const CRect place = RectInParent(bar);
        auto canvas = NativePrint(bar);
        // Past the gripper and the edge frame, short of the expand button at the far end.
        const CRect inner(8 + 2, 1, canvas->Width() - 14, canvas->Height() - 1);
        int compared = 0;
        int wrong = 0;
        std::string wrongAt;
        for (int y = inner.top; y < inner.bottom; ++y) {
            for (int x = inner.left; x < inner.right; ++x) {
                bool onControl = false;
                for (int i = 0; i < bar->GetControlCount() && !onControl; ++i) {
                    CXTPControl* control = bar->GetControl(i);
                    onControl = control->IsVisible() && control->GetRect().PtInRect(CPoint(x, y));
                }
                const int bx = place.left + x;
                const int by = place.top + y;
                if (onControl || bx >= band.Width() || by >= band.Height())
                    continue;
                ++compared;
                if (canvas->At(x, y) != band.At(bx, by) && wrong++ == 0)
                    wrongAt = std::to_string(x) + "," + std::to_string(y) + ": " + NativeHex(canvas->At(x, y)) +
                              " for " + NativeHex(band.At(bx, by));
            }
        }
        EXPECT_GT(compared, 0);
        EXPECT_EQ(0, wrong) << "first at " << wrongAt;
    }
}

// The same row with a band that shows where it starts: the style's band drawn as a ramp over the
// rectangle each bar hands it. Both toolbars and the dock bar must show one ramp over the whole
// dock bar, so every bar hands over the dock bar's rectangle, not its own.
TEST_F(NativeThemeFrameTest, TwoToolbarsInOneRowContinueOneRampedBand)
{
    if (ClassicLookRequested())
        GTEST_SKIP() << "visual styles are off in this process";
    ASSERT_TRUE(testsupport::VisualStyleOn());
    for (const wchar_t* name : {L"REBAR", L"TOOLBAR"}) {
        if (!StyleHasClass(name))
            GTEST_SKIP() << "the style has no \"" << NativeNarrow(name) << "\" class: no band";
    }
    auto* theme = new CXTPNativeXPTheme();
    theme->m_themeRebar = NativeRecordingWrapper();
    theme->m_themeToolbar = NativeRecordingWrapper();
    SetCustomPaintManager(theme);
    g_nativeRampBand = true;
    CXTPToolBar* first = AddBar(L"First", 3);
    CXTPToolBar* second = AddBar(L"Second", 3);
    ASSERT_TRUE(first && second);
    first->GetControl(2)->SetBeginGroup(TRUE);
    CXTPDockBar* top = commandBars->GetDockBar(xtpBarTop);
    const CRect firstPlace = RectInParent(first);
    CRect drop(firstPlace.right + 20, firstPlace.top + 2, firstPlace.right + 70, firstPlace.bottom - 2);
    top->ClientToScreen(&drop);
    ASSERT_TRUE(commandBars->DockCommandBar(second, &drop, top));
    Relayout();
    ASSERT_EQ(1u, Rows(top).size()) << "both toolbars share the row";

    CRect dockClient;
    top->GetClientRect(&dockClient);
    DibCanvas dock(dockClient.Width(), dockClient.Height());
    theme->FillDockBarBackground(CDC::FromHandle(dock.DC()), top);
    for (int x = 0; x < dock.Width(); x += 37)
        EXPECT_EQ(NativeHex(RGB(x % 256, x / 256, 0x80)), NativeHex(dock.At(x, dock.Height() / 2))) << "x " << x;
    for (CXTPToolBar* bar : {first, second}) {
        SCOPED_TRACE(NativeNarrow(bar->GetTitle()));
        const CRect place = RectInParent(bar);
        auto canvas = NativePrint(bar);
        int compared = 0;
        for (int x = 10; x < canvas->Width() - 14; ++x) {
            const int y = 1;    // the row just under the edge frame, above the buttons
            bool onControl = false;
            for (int i = 0; i < bar->GetControlCount() && !onControl; ++i)
                onControl = bar->GetControl(i)->IsVisible() && bar->GetControl(i)->GetRect().PtInRect(CPoint(x, y));
            if (onControl)
                continue;
            ++compared;
            EXPECT_EQ(NativeHex(dock.At(place.left + x, place.top + y)), NativeHex(canvas->At(x, y))) << "x " << x;
            if (HasFailure())
                break;
        }
        EXPECT_GT(compared, 0);
    }
    // Each toolbar's gripper: "REBAR" part 1 in state 1, from 2 to 8 pixels in, the bar's height.
    g_nativeDraws.clear();
    auto printed = NativePrint(first);
    bool gripper = false;
    for (const NativeDrawCall& call : g_nativeDraws)
        gripper |= call.part == 1 && call.state == 1 && call.rect.left == 2 && call.rect.right == 8 &&
                   call.rect.top == 0 && call.rect.bottom == printed->Height();
    EXPECT_TRUE(gripper) << "the gripper part over (2, 0, 8, height)";
    // The separator before the third button: "TOOLBAR" part 5 over the 6 pixels left of it, the
    // height of its row.
    const CRect grouped = first->GetControl(2)->GetRect();
    const CRect groupRow = first->GetControl(2)->GetLayoutRect();
    bool separator = false;
    for (const NativeDrawCall& call : g_nativeDraws)
        separator |= call.part == 5 && call.rect.left == grouped.left - 6 && call.rect.right == grouped.left &&
                     call.rect.top == groupRow.top && call.rect.bottom == groupRow.bottom;
    EXPECT_TRUE(separator) << "the separator part left of the group's first button";
    g_nativeRampBand = false;
    g_nativeDraws.clear();
}

// With the toolbar themed the band is the style's own and nothing else: where a style leaves it
// transparent, what was there shows through; no face colour is put under it. Without the toolbar
// themed the band is the face colour.
TEST_F(NativeThemeFrameTest, ThemedBandIsTheStylesAloneWithNoFaceUnderIt)
{
    if (ClassicLookRequested())
        GTEST_SKIP() << "visual styles are off in this process";
    ASSERT_TRUE(testsupport::VisualStyleOn());
    for (const wchar_t* name : {L"REBAR", L"TOOLBAR"}) {
        if (!StyleHasClass(name))
            GTEST_SKIP() << "the style has no \"" << NativeNarrow(name) << "\" class: no band";
    }
    auto* theme = new CXTPNativeXPTheme();
    theme->m_themeRebar = NativeRecordingWrapper();
    SetCustomPaintManager(theme);
    ASSERT_TRUE(theme->IsToolBarThemed());
    ASSERT_NE(nullptr, AddBar(L"First", 3));
    CXTPDockBar* top = commandBars->GetDockBar(xtpBarTop);
    CRect dockClient;
    top->GetClientRect(&dockClient);
    ASSERT_FALSE(dockClient.IsRectEmpty());
    const COLORREF before = RGB(255, 0, 255);

    g_nativeBlankBand = true;
    g_nativeDraws.clear();
    DibCanvas dock(dockClient.Width(), dockClient.Height());
    CDC::FromHandle(dock.DC())->FillSolidRect(&dockClient, before);
    theme->FillDockBarBackground(CDC::FromHandle(dock.DC()), top);
    g_nativeBlankBand = false;
    bool band = false;
    for (const NativeDrawCall& call : g_nativeDraws)
        band |= call.part == 0;
    EXPECT_TRUE(band) << "the band part is asked for";
    std::string first;
    DibCanvas untouched(dock.Width(), dock.Height());
    CDC::FromHandle(untouched.DC())->FillSolidRect(&dockClient, before);
    EXPECT_EQ(0, NativeDifferences(dock, untouched, dockClient, &first)) << "under a transparent band " << first;

    // The toolbar not themed: the face colour.
    theme->m_themeToolbar->CloseThemeData();
    ASSERT_FALSE(theme->IsToolBarThemed());
    DibCanvas face(dockClient.Width(), dockClient.Height());
    theme->FillDockBarBackground(CDC::FromHandle(face.DC()), top);
    EXPECT_EQ(NativeHex(theme->GetColor(COLOR_BTNFACE)), NativeHex(face.At(dockClient.Width() / 2, 1)));
}

// With visual styles off, docked toolbars (band, gripper, separator, edge frame, buttons) and the
// dock bar behind them come out of theme 3 exactly as theme 0 draws them.
TEST_F(NativeThemeFrameTest, ClassicDockedToolbarsAreDrawnAsThemeZero)
{
    if (!ClassicLookRequested())
        GTEST_SKIP() << "needs visual styles off and TARNWICK_CLASSIC_LOOK=1";
    CXTPToolBar* first = AddBar(L"First", 3);
    CXTPToolBar* second = AddBar(L"Second", 2, xtpBarTop, 7101);
    ASSERT_TRUE(first && second);
    first->GetControl(1)->SetBeginGroup(TRUE);
    CXTPDockBar* top = commandBars->GetDockBar(xtpBarTop);
    std::unique_ptr<DibCanvas> images[2][3];
    for (const int number : {xtpThemeDefault, xtpThemeNativeXP}) {
        SetGlobalPaintTheme(number);
        Relayout();
        const int i = number == xtpThemeDefault ? 0 : 1;
        images[i][0] = NativePrint(first);
        images[i][1] = NativePrint(second);
        CRect dockClient;
        top->GetClientRect(&dockClient);
        images[i][2] = std::make_unique<DibCanvas>(dockClient.Width(), dockClient.Height());
        GetGlobalPaintManager()->FillDockBarBackground(CDC::FromHandle(images[i][2]->DC()), top);
    }
    ASSERT_NE(nullptr, dynamic_cast<CXTPNativeXPTheme*>(GetGlobalPaintManager()));
    const char* names[] = {"first toolbar", "second toolbar", "dock bar"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(names[k]);
        ASSERT_EQ(images[0][k]->Width(), images[1][k]->Width());
        ASSERT_EQ(images[0][k]->Height(), images[1][k]->Height());
        std::string firstDifference;
        EXPECT_EQ(0, NativeDifferences(*images[1][k], *images[0][k],
                                       CRect(0, 0, images[0][k]->Width(), images[0][k]->Height()), &firstDifference))
            << firstDifference;
    }
}

// A floating toolbar: the style's small caption across the top (as high as the caption font, at
// least 15, plus 3) and the small frame's left, right and bottom parts 3 pixels thick, all in
// state 1, over the toolbar face.
TEST_F(NativeThemeFrameTest, FloatingToolbarHasTheWindowCaptionAndFrameParts)
{
    if (ClassicLookRequested())
        GTEST_SKIP() << "visual styles are off in this process";
    ASSERT_TRUE(testsupport::VisualStyleOn());
    for (const wchar_t* name : {L"REBAR", L"TOOLBAR", L"WINDOW"}) {
        if (!StyleHasClass(name))
            GTEST_SKIP() << "the style has no \"" << NativeNarrow(name) << "\" class";
    }
    auto* theme = new CXTPNativeXPTheme();
    theme->m_themeWindow = NativeRecordingWrapper();
    SetCustomPaintManager(theme);
    CXTPToolBar* bar = AddBar(L"Floating", 3, xtpBarFloating);
    ASSERT_NE(nullptr, bar);
    ASSERT_EQ(xtpBarFloating, bar->GetPosition());
    g_nativeDraws.clear();
    auto canvas = NativePrint(bar);
    const int w = canvas->Width();
    const int h = canvas->Height();
    int caption = 15;
    {
        DibCanvas measure(4, 4);
        HGDIOBJ old = ::SelectObject(measure.DC(), theme->m_fontRegular.GetSafeHandle());
        SIZE space = {};
        ::GetTextExtentPoint32W(measure.DC(), L" ", 1, &space);
        ::SelectObject(measure.DC(), old);
        caption = std::max(15, static_cast<int>(space.cy));
    }
    const struct {
        int part;
        RECT rect;
    } expected[] = {
        {2, {0, 0, w, caption + 3}},
        {10, {0, 0, 3, h}},
        {11, {w - 3, 0, w, h}},
        {12, {0, h - 3, w, h}},
    };
    for (const auto& e : expected) {
        bool found = false;
        for (const NativeDrawCall& call : g_nativeDraws)
            found |= call.part == e.part && call.state == 1 && ::EqualRect(&call.rect, &e.rect);
        EXPECT_TRUE(found) << "part " << e.part << " over " << e.rect.left << "," << e.rect.top << ","
                           << e.rect.right << "," << e.rect.bottom;
    }
    g_nativeDraws.clear();
}
