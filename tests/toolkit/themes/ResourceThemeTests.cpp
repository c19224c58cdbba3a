// Theme 5 and the frame paint manager with the test skin of fixtures/skin (make-skin.py): a style
// text and solid-coloured state images, loaded into the process-wide store for each case and taken
// away afterwards. Pixels are read from DIB sections; every expected colour comes from the
// fixture's own numbers.

#include "toolkit/themes/XTPFramePaintManager.h"
#include "toolkit/themes/XTPResourceTheme.h"

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPFrameSkinHook.h"
#include "toolkit/commandbars/XTPMessageBar.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPResourceImage.h"

#include "framework/window/Wnd.h"

#include "tests/support/DibCanvas.h"
#include "tests/support/TestSupport.h"
#include "tests/toolkit/foundation/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using testsupport::DibCanvas;

namespace {

constexpr COLORREF kNoColor = static_cast<COLORREF>(-1);
constexpr COLORREF kBackground = RGB(255, 255, 255);

// Colours of the fixture images.
constexpr COLORREF kWorkspaceBody = RGB(200, 10, 10);
constexpr COLORREF kWorkspaceLastColumn = RGB(10, 200, 10);
constexpr COLORREF kProgressTrack = RGB(50, 60, 70);
constexpr COLORREF kProgressBody = RGB(0, 150, 0);
constexpr COLORREF kProgressEnd = RGB(0, 0, 150);
constexpr COLORREF kFaceNormal = RGB(250, 250, 0);
constexpr COLORREF kFaceHotPressed = RGB(0, 250, 250);

// The close glyph of a size in a state (make-skin.py adds 10 per state to the size's colour).
COLORREF CloseGlyph(int size, int state)
{
    const int add = 10 * state;
    switch (size) {
    case 13:
        return RGB(200 + add, add, add);
    case 17:
        return RGB(add, 200 + add, add);
    default:
        return RGB(add, add, 200 + add);
    }
}

HMODULE SkinModule()
{
    static HMODULE module = ::LoadLibraryExW(testsupport::ModuleFolder() + L"\\fixtures\\toolkit-test-skin.dll",
                                             nullptr, LOAD_LIBRARY_AS_DATAFILE);
    return module;
}

struct ReleasePaintManager {
    void operator()(CXTPPaintManager* paintManager) const { paintManager->InternalRelease(); }
};

// The store holds the test skin (or nothing) while a case runs.
class ResourceThemeTest : public ::testing::Test {
protected:
    // The test skin with its full style text, or with the named one of its style texts; or no skin.
    void UseSkin(BOOL skin, const wchar_t* styleName = nullptr)
    {
        ASSERT_NE(SkinModule(), nullptr);
        GetResourceImages()->SetHandle(skin ? SkinModule() : ::GetModuleHandleW(nullptr), styleName);
        m_theme.reset(static_cast<CXTPResourceTheme*>(CreatePaintTheme(xtpThemeResource)));
        m_theme->RefreshMetrics();
    }
    void TearDown() override
    {
        m_theme.reset();
        GetResourceImages()->SetHandle(::GetModuleHandleW(nullptr));
    }

    std::unique_ptr<CXTPResourceTheme, ReleasePaintManager> m_theme;
};

class CanvasDC {
public:
    explicit CanvasDC(DibCanvas& canvas) { m_dc.Attach(canvas.DC()); }
    ~CanvasDC() { m_dc.Detach(); }
    CDC* operator->() { return &m_dc; }
    CDC* get() { return &m_dc; }

private:
    CDC m_dc;
};

TEST_F(ResourceThemeTest, KeysOfTheStyleBecomeColoursAndMissingKeysMinusOne)
{
    UseSkin(TRUE);
    CXTPResourceTheme& t = *m_theme;
    EXPECT_EQ(t.GetBaseThemeNumber(), xtpThemeResource);
    struct Row {
        const char* what;
        COLORREF actual;
        COLORREF expected;
    } rows[] = {
        {"menu-bar text", t.m_clrMenuBarText, RGB(10, 20, 30)},
        {"colour 30 (ToolbarFace)", t.GetColor(30), RGB(40, 50, 60)},
        {"colour 43 (MenuPopupBorder)", t.GetColor(43), RGB(7, 8, 9)},
        {"colour 31 (HighlightSelected)", t.GetColor(31), RGB(70, 80, 90)},
        {"hot highlight light", t.m_grcHotHighlight.clrLight, RGB(71, 81, 91)},
        {"hot highlight dark", t.m_grcHotHighlight.clrDark, RGB(72, 82, 92)},
        {"popuped light", t.m_grcPopuped.clrLight, RGB(1, 2, 3)},
        {"glyph light (copy of popuped)", t.m_grcGlyph.clrLight, RGB(1, 2, 3)},
        {"glyph dark (copy of popuped)", t.m_grcGlyph.clrDark, RGB(4, 5, 6)},
        {"status-bar shadow", t.m_clrStatusBarShadow, RGB(11, 22, 33)},
        {"workspace middle", t.m_clrWorkspaceClientMiddle, RGB(0, 255, 0)},
        {"message-bar face", t.m_clrMessageBarFace, RGB(12, 13, 14)},
        {"colour 41 (fixed)", t.GetColor(41), RGB(246, 246, 246)},
        // keys the style lacks
        {"status text (missing)", t.m_clrStatusTextColor, kNoColor},
        {"message-bar frame", t.m_clrMessageBarFrame, RGB(0, 0, 0)},
        {"message-bar text (missing)", t.m_clrInfoTextColor, kNoColor},
        {"toolbar light (missing)", t.m_grcToolBar.clrLight, kNoColor},
        {"checked highlight dark (missing)", t.m_grcCheckedHighlight.clrDark, kNoColor},
        {"colour 39 (missing)", t.m_arrColor[39].GetStandardColor(), kNoColor},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.actual, row.expected) << row.what;
    EXPECT_FLOAT_EQ(t.m_grcGlyph.fGradientFactor, t.m_grcPopuped.fGradientFactor);
    EXPECT_TRUE(t.m_bSchemeColorsApplied);

    // The frame paint manager reads the "Window" keys of the same style.
    CXTPFramePaintManager* frame = t.GetFramePaintManager();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(t.GetFramePaintManager(), frame) << "made once";
    EXPECT_EQ(frame->m_clrActiveBorder[2], RGB(0, 0, 255));
    EXPECT_EQ(frame->m_clrInactiveBorder[3], RGB(128, 128, 0));
    EXPECT_EQ(frame->m_clrCaptionTextActiveTitle, RGB(3, 3, 3));
    EXPECT_EQ(frame->m_nFlatFrame, 0);
    EXPECT_GE(frame->GetCaptionHeight(), 17);
}

TEST_F(ResourceThemeTest, WithoutAStyleEveryKeyIsMinusOneButTheFixedValues)
{
    UseSkin(FALSE);
    CXTPResourceTheme& t = *m_theme;
    EXPECT_EQ(t.m_clrMenuBarText, kNoColor);
    EXPECT_EQ(t.m_arrColor[30].GetStandardColor(), kNoColor);
    EXPECT_EQ(t.m_grcHotHighlight.clrLight.GetStandardColor(), kNoColor);
    EXPECT_EQ(t.GetColor(41), RGB(246, 246, 246));
    EXPECT_TRUE(t.m_bSchemeColorsApplied);
    EXPECT_NE(t.GetRibbonPaintManager(), nullptr) << "the theme makes its ribbon painter on request, skin or none";
}

TEST_F(ResourceThemeTest, MenuBarItemsUseTheMenuBarTextUntilHot)
{
    UseSkin(TRUE);
    EXPECT_EQ(m_theme->GetRectangleTextColor(FALSE, FALSE, TRUE, FALSE, FALSE, xtpBarTypeMenuBar, xtpBarTop),
              RGB(10, 20, 30));
    EXPECT_EQ(m_theme->GetRectangleTextColor(TRUE, FALSE, TRUE, FALSE, FALSE, xtpBarTypeMenuBar, xtpBarTop),
              m_theme->GetColor(45));
    EXPECT_EQ(m_theme->GetRectangleTextColor(FALSE, FALSE, TRUE, FALSE, FALSE, xtpBarTypeNormal, xtpBarTop),
              m_theme->GetColor(46))
        << "toolbars keep the Office rule";
}

TEST_F(ResourceThemeTest, WorkspaceFromTheImageAndGradientsLeavingTheExclusionAndTheCallersClip)
{
    UseSkin(TRUE);
    DibCanvas canvas(60, 40);
    CanvasDC dc(canvas);
    // The caller clips to the left 50 columns; that clipping must be there afterwards.
    HRGN callerClip = ::CreateRectRgn(0, 0, 50, 40);
    ::SelectClipRgn(canvas.DC(), callerClip);
    m_theme->FillWorkspace(dc.get(), CRect(0, 0, 60, 40), CRect(20, 20, 30, 30));

    EXPECT_EQ(canvas.At(0, 0), kWorkspaceBody);
    EXPECT_EQ(canvas.At(8, 5), kWorkspaceBody);
    EXPECT_EQ(canvas.At(30, 3), kWorkspaceLastColumn) << "only the last column stretches";
    EXPECT_EQ(canvas.At(25, 25), kBackground) << "the excluded rectangle";
    EXPECT_EQ(canvas.At(55, 3), kBackground) << "outside the caller's clip";
    // Below the image: top colour (blue) to middle (green) over two thirds, then to red.
    const COLORREF first = canvas.At(5, 6);
    EXPECT_GT(GetBValue(first), 200);
    const COLORREF last = canvas.At(5, 39);
    EXPECT_GT(GetRValue(last), 200);
    EXPECT_LT(GetBValue(last), 30);

    RECT box{};
    EXPECT_EQ(::GetClipBox(canvas.DC(), &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 50) << "the caller's clip region is back";
    ::SelectClipRgn(canvas.DC(), nullptr);
    ::DeleteObject(callerClip);
}

TEST_F(ResourceThemeTest, WorkspaceWithoutItsImageDrawsNothing)
{
    UseSkin(FALSE);
    DibCanvas canvas(40, 30);
    CanvasDC dc(canvas);
    m_theme->FillWorkspace(dc.get(), CRect(0, 0, 40, 30));
    EXPECT_EQ(canvas.Count(kBackground), 40 * 30);
}

TEST_F(ResourceThemeTest, ProgressFillsItsShareOfTheRangeAndNothingForAnEmptyRange)
{
    UseSkin(TRUE);
    auto* progress = dynamic_cast<CXTPProgressResourceTheme*>(m_theme->GetProgressPaintManager());
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->m_cyProgress, 12);
    // The bar is 64 x 12; inside its 2-pixel track border the fill may use 60 columns from x = 2.
    struct Row {
        const char* what;
        int position, minimum, maximum;
        int bodyEnd;    // first column after the fill's body (2 = no body)
        bool end;       // the rounded end follows the body
    } rows[] = {
        {"half", 50, 0, 100, 32, true},
        {"full", 100, 0, 100, 62, false},
        {"position above the range is clamped", 500, 0, 100, 62, false},
        {"position below the range is clamped", -50, 0, 100, 2, true},
        {"empty range: only the track", 5, 5, 5, 2, false},
        {"reversed range: only the track", 3, 10, 0, 2, false},
    };
    for (const Row& row : rows) {
        DibCanvas canvas(64, 12);
        CanvasDC dc(canvas);
        progress->DrawProgressBar(dc.get(), CRect(0, 0, 64, 12), row.position, row.minimum, row.maximum);
        const int y = 6;
        EXPECT_EQ(canvas.At(0, y), kProgressTrack) << row.what;
        for (int x = 2; x < row.bodyEnd; ++x)
            ASSERT_EQ(canvas.At(x, y), kProgressBody) << row.what << " at " << x;
        if (row.end) {
            EXPECT_EQ(canvas.At(row.bodyEnd, y), kProgressEnd) << row.what;
            EXPECT_EQ(canvas.At(row.bodyEnd + 3, y), kProgressEnd) << row.what;
            EXPECT_EQ(canvas.At(row.bodyEnd + 4, y), kProgressTrack) << row.what;
        } else {
            for (int x = row.bodyEnd; x < 62; ++x)
                ASSERT_EQ(canvas.At(x, y), kProgressTrack) << row.what << " at " << x;
        }
    }
}

TEST_F(ResourceThemeTest, ProgressWithoutItsTrackDrawsNothing)
{
    UseSkin(FALSE);
    auto* progress = dynamic_cast<CXTPProgressResourceTheme*>(m_theme->GetProgressPaintManager());
    ASSERT_NE(progress, nullptr);
    DibCanvas canvas(64, 12);
    CanvasDC dc(canvas);
    progress->DrawProgressBar(dc.get(), CRect(0, 0, 64, 12), 50, 0, 100);
    EXPECT_EQ(canvas.Count(kBackground), 64 * 12);
}

TEST_F(ResourceThemeTest, CaptionButtonGlyphStateAndFaceByButtonState)
{
    UseSkin(TRUE);
    CXTPFramePaintManager* frame = m_theme->GetFramePaintManager();
    struct Row {
        const char* what;
        int width;
        BOOL hot, pressed, enabled;
        int glyphSize, glyphState;
        COLORREF face;    // at the button's corner; the background when no face is drawn
    } rows[] = {
        {"normal", 30, FALSE, FALSE, TRUE, 23, 0, kBackground},
        {"hot", 30, TRUE, FALSE, TRUE, 23, 1, kFaceNormal},
        {"pressed, pointer away", 26, FALSE, TRUE, TRUE, 17, 1, kFaceNormal},
        {"pressed and hot", 26, TRUE, TRUE, TRUE, 17, 2, kFaceHotPressed},
        {"disabled", 14, FALSE, FALSE, FALSE, 13, 3, kBackground},
    };
    for (const Row& row : rows) {
        DibCanvas canvas(40, 30);
        CanvasDC dc(canvas);
        const CRect rect(2, 2, 2 + row.width, 28);
        frame->DrawFrameCaptionButton(dc.get(), rect, SC_CLOSE, row.hot, row.pressed, row.enabled);
        const CPoint centre = rect.CenterPoint();
        EXPECT_EQ(canvas.At(centre.x, centre.y), CloseGlyph(row.glyphSize, row.glyphState)) << row.what;
        EXPECT_EQ(canvas.At(rect.left, rect.top), row.face) << row.what;
    }
    EXPECT_EQ(CXTPFramePaintManager::GetCaptionGlyphSize(14), 13);
    EXPECT_EQ(CXTPFramePaintManager::GetCaptionGlyphSize(15), 17);
    EXPECT_EQ(CXTPFramePaintManager::GetCaptionGlyphSize(26), 17);
    EXPECT_EQ(CXTPFramePaintManager::GetCaptionGlyphSize(27), 23);
}

// The caption helpers of a skinned frame: a caption button by its command id, and the caption
// text's place, the window's client area less the hook's border margins and 18 pixels more on
// the right while a close button is among the caption buttons.
TEST(FrameCaptionHelpers, CaptionButtonByIdAndTheCaptionTextRectangle)
{
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), L"Skinned", WS_OVERLAPPEDWINDOW, CRect(40, 40, 440, 340),
                                nullptr, 0));
    CRect client;
    window.GetClientRect(&client);
    ASSERT_FALSE(client.IsRectEmpty());
    CXTPFrameSkinHook hook(&window, nullptr);
    EXPECT_EQ(nullptr, FindCaptionButton(&hook, SC_CLOSE)) << "no buttons yet";
    EXPECT_EQ(client, GetFrameCaptionTextRect(&hook)) << "no margins, no close button";

    hook.SetBorders(CRect(4, 30, 5, 6));
    const CRect inset(client.left + 4, client.top + 30, client.right - 5, client.bottom - 6);
    EXPECT_EQ(inset, GetFrameCaptionTextRect(&hook));

    for (const UINT id : {static_cast<UINT>(SC_MINIMIZE), static_cast<UINT>(SC_MAXIMIZE)}) {
        XTP_FRAME_CAPTION_BUTTON button;
        button.nId = id;
        button.rect = CRect(300 + static_cast<int>(id & 0xF0), 4, 320 + static_cast<int>(id & 0xF0), 24);
        hook.GetCaptionButtons().push_back(button);
    }
    EXPECT_EQ(nullptr, FindCaptionButton(&hook, SC_CLOSE));
    EXPECT_EQ(inset, GetFrameCaptionTextRect(&hook)) << "only a close button narrows it";
    XTP_FRAME_CAPTION_BUTTON* maximize = FindCaptionButton(&hook, SC_MAXIMIZE);
    ASSERT_NE(nullptr, maximize);
    EXPECT_EQ(&hook.GetCaptionButtons()[1], maximize) << "the hook's own button, found by its id";

    XTP_FRAME_CAPTION_BUTTON close;
    close.nId = SC_CLOSE;
    close.bVisible = FALSE;    // hidden or not, the hook has one
    hook.GetCaptionButtons().push_back(close);
    EXPECT_EQ(&hook.GetCaptionButtons()[2], FindCaptionButton(&hook, SC_CLOSE));
    EXPECT_EQ(CRect(inset.left, inset.top, inset.right - 18, inset.bottom), GetFrameCaptionTextRect(&hook));

    EXPECT_EQ(nullptr, FindCaptionButton(nullptr, SC_CLOSE));
    EXPECT_EQ(CRect(0, 0, 0, 0), GetFrameCaptionTextRect(nullptr));
    window.DestroyWindow();
}

TEST_F(ResourceThemeTest, StatusBarAndSizeGripFromTheSkinColours)
{
    UseSkin(TRUE);
    DibCanvas canvas(40, 24);
    CanvasDC dc(canvas);
    m_theme->FillStatusBar(dc.get(), CRect(0, 0, 40, 24));
    EXPECT_EQ(canvas.At(10, 0), RGB(11, 22, 33)) << "the shadow line";

    DibCanvas grip(20, 20);
    CanvasDC gripDC(grip);
    m_theme->m_arrColor[39].SetStandardValue(RGB(1, 2, 3));
    m_theme->DrawStatusBarSizeGrip(gripDC.get(), CRect(0, 0, 20, 20));
    // Rows of 3, 2 and 1 dots from the bottom-right corner; each dot's own corner in colour 39,
    // white one pixel further down and right.
    int dots = 0;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const int x = 20 - 3 - 4 * column;
            const int y = 20 - 3 - 4 * row;
            const bool expected = column < 3 - row;
            EXPECT_EQ(grip.At(x, y) == RGB(1, 2, 3), expected) << x << "," << y;
            if (expected) {
                EXPECT_EQ(grip.At(x + 2, y + 2), RGB(255, 255, 255));
                ++dots;
            }
        }
    EXPECT_EQ(dots, 6);
}

// A skin's colours are RGB values, also where they are small enough to be colour-table indices:
// black and a red below 63 come out as themselves, not as system colours.
TEST_F(ResourceThemeTest, SkinColoursThatLookLikeColourIndicesDrawAsThemselves)
{
    UseSkin(TRUE);
    // The entries those values would name, made unlike them.
    m_theme->m_arrColor[0].SetStandardValue(RGB(200, 200, 200));
    m_theme->m_arrColor[30].SetStandardValue(RGB(210, 210, 210));
    m_theme->m_arrColor[40].SetStandardValue(RGB(220, 220, 220));
    DibCanvas status(40, 24);
    CanvasDC statusDC(status);
    m_theme->FillStatusBar(statusDC.get(), CRect(0, 0, 40, 24));
    EXPECT_EQ(RGB(0, 0, 0), status.At(10, 4)) << "the top gradient";
    EXPECT_EQ(RGB(40, 0, 0), status.At(10, 18)) << "the bottom gradient";

    DibCanvas message(60, 30);
    CanvasDC messageDC(message);
    CXTPMessageBar bar(CRect(0, 0, 60, 30), CRect(5, 5, 55, 25));
    m_theme->FillMessageBarBackground(messageDC.get(), &bar);
    EXPECT_EQ(RGB(12, 13, 14), message.At(1, 1)) << "the face";
    EXPECT_EQ(RGB(0, 0, 0), message.At(5, 15)) << "the message frame";
    EXPECT_EQ(RGB(30, 0, 0), message.At(30, 15)) << "the message gradient";

    DibCanvas button(30, 30);
    CanvasDC buttonDC(button);
    CXTPMessageBarButton plain(CRect(0, 0, 30, 30), 1);
    m_theme->DrawMessageBarButton(buttonDC.get(), &plain);
    EXPECT_EQ(RGB(0, 0, 0), button.At(0, 0)) << "a plain button's frame";
}

// A skin that leaves out the status-bar, message-bar and lower workspace colours: those stay
// "no colour" and draw nothing, where painting -1 as a colour filled with whatever the context held.
// A gradient with one end given is drawn solid in that end.
TEST_F(ResourceThemeTest, ColoursTheStyleLacksDrawNothing)
{
    UseSkin(TRUE, L"SKINSTYLE_SPARSE_INI");
    ASSERT_EQ(m_theme->m_clrStatusBarShadow, kNoColor);
    ASSERT_EQ(m_theme->m_clrWorkspaceClientMiddle, kNoColor);
    // A context whose background colour is not the canvas's, as a paint's context often is.
    constexpr COLORREF kLeftOver = RGB(1, 99, 1);

    DibCanvas status(40, 24);
    CanvasDC statusDC(status);
    ::SetBkColor(status.DC(), kLeftOver);
    m_theme->FillStatusBar(statusDC.get(), CRect(0, 0, 40, 24));
    EXPECT_EQ(status.Count(kBackground), 40 * 24) << "status bar: shadow line and both gradients missing";

    DibCanvas message(60, 30);
    CanvasDC messageDC(message);
    ::SetBkColor(message.DC(), kLeftOver);
    CXTPMessageBar bar(CRect(0, 0, 60, 30), CRect(5, 5, 55, 25));
    m_theme->FillMessageBarBackground(messageDC.get(), &bar);
    EXPECT_EQ(message.Count(kBackground), 60 * 30) << "message bar: face, frame and gradient missing";

    DibCanvas workspace(60, 40);
    CanvasDC workspaceDC(workspace);
    ::SetBkColor(workspace.DC(), kLeftOver);
    m_theme->FillWorkspace(workspaceDC.get(), CRect(0, 0, 60, 40));
    EXPECT_EQ(workspace.At(0, 0), kWorkspaceBody) << "the image is drawn";
    // Below the 6-row image: two thirds of the remaining 34 rows (to row 28) from the top colour
    // to the missing middle, drawn in the top colour; the rest, middle to bottom, nothing.
    EXPECT_EQ(workspace.At(5, 6), RGB(0, 0, 255));
    EXPECT_EQ(workspace.At(5, 27), RGB(0, 0, 255));
    for (int y = 28; y < 40; ++y)
        ASSERT_EQ(workspace.At(5, y), kBackground) << "row " << y;
}

// The theme's frame of a floating bar of the box's size: the bar is given a message-only window of
// that size, from which the frame takes its client rectangle.
void DrawFloatingFrame(CXTPResourceTheme& theme, CDC* dc, const CRect& box, BOOL flatFace, DWORD flags)
{
    HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, box.Width(), box.Height(), HWND_MESSAGE,
                                    nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    CXTPCommandBar bar;
    bar.SetPosition(xtpBarFloating);
    bar.ModifyFlags(flags, ~flags);
    bar.Attach(window);
    const BOOL flat = theme.m_bFlatToolBar;
    theme.m_bFlatToolBar = flatFace;
    theme.DrawCommandBarFrame(dc, &bar);
    theme.m_bFlatToolBar = flat;
    bar.Detach();
    ::DestroyWindow(window);
}

// True when each channel of the pixel lies the same part of the way from one colour to the other,
// allowing for the truncation of each channel: an anti-aliased edge mixes two colours a drawing
// may leave, and such a mix is no colour of its own.
bool IsMixOf(COLORREF pixel, COLORREF from, COLORREF to)
{
    const int channels[3][3] = {{GetRValue(pixel), GetRValue(from), GetRValue(to)},
                                {GetGValue(pixel), GetGValue(from), GetGValue(to)},
                                {GetBValue(pixel), GetBValue(from), GetBValue(to)}};
    double low = 0, high = 1;    // the part of the way each channel allows
    for (const auto& c : channels) {
        const int value = c[0], a = c[1], b = c[2];
        if (a == b) {
            if (value != a)
                return false;
            continue;
        }
        // value = trunc(a + f (b - a)), so a + f (b - a) lies in [value, value + 1).
        const double span = b - a;
        const double f1 = (value - a) / span, f2 = (value + 1 - a) / span;
        low = std::max(low, std::min(f1, f2) - 1e-9);
        high = std::min(high, std::max(f1, f2) + 1e-9);
    }
    return low <= high;
}

// A style without a single key: every colour of the theme is "no colour". Each drawing that takes
// a skin colour skips it (or, for text and gradients, falls back), so none paints the context's
// leftover colours, black, or the white that -1 turns into inside a gradient. The canvas starts
// grey; a row lists the colours its drawing may leave besides that grey, and the anti-aliased
// edges of the radio mark may mix any two of those.
TEST_F(ResourceThemeTest, EveryDrawingWithAColourTheStyleLacksSkipsIt)
{
    UseSkin(TRUE, L"SKINSTYLE_NOKEYS_INI");
    ASSERT_EQ(m_theme->GetColor(39), kNoColor);
    ASSERT_EQ(m_theme->GetColor(38), kNoColor);
    constexpr COLORREF kCanvas = RGB(90, 90, 90);
    constexpr COLORREF kLeftOverBack = RGB(1, 99, 1);
    constexpr COLORREF kLeftOverText = RGB(99, 1, 99);
    constexpr COLORREF kWhite = RGB(255, 255, 255);
    constexpr COLORREF kGiven = RGB(1, 2, 3);
    // The button text, unlike black (what -1 often turns into): where a glyph falls back to it.
    constexpr COLORREF kButtonText = RGB(7, 77, 7);
    m_theme->m_arrColor[COLOR_BTNTEXT].SetStandardValue(kButtonText);
    // A disabled icon of an image list, with no disabled image of its own: its silhouette.
    HICON handle = imagetest::Solid24BitIcon(RGB(200, 0, 0));
    auto* icon = new CXTPImageManagerIcon(1, 16, 16);
    ASSERT_TRUE(icon->SetNormalIcon(handle));
    ::DestroyIcon(handle);
    ASSERT_FALSE(icon->HasDisabledImage());
    auto drawDisabledIcon = [icon](CXTPResourceTheme& t, CDC* dc) {
        const BOOL useDisabled = t.GetIconOptions()->bUseDisabledIcons;
        t.GetIconOptions()->bUseDisabledIcons = FALSE;
        t.DrawControlIcon(dc, CPoint(2, 2), CSize(16, 16), icon, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE);
        t.GetIconOptions()->bUseDisabledIcons = useDisabled;
    };
    // The radio mark's other colours, 35 (disabled rim and dot) and 52 (rim), are the theme's own
    // rather than the skin's; made missing too, so that each of its colours is tried missing.
    m_theme->m_arrColor[35].SetStandardValue(kNoColor);
    m_theme->m_arrColor[52].SetStandardValue(kNoColor);
    // A face unlike white, which is what a rim of -1 blended into a white face looks like.
    constexpr COLORREF kWindow = RGB(200, 210, 220);
    auto radio = [](BOOL selected, BOOL pressed, BOOL checked, BOOL enabled) {
        return [=](CXTPResourceTheme& t, CDC* dc) {
            const COLORREF window = t.m_arrColor[COLOR_WINDOW].GetStandardColor();
            t.m_arrColor[COLOR_WINDOW].SetStandardValue(kWindow);
            t.DrawRadioButtonMark(dc, CRect(2, 2, 15, 15), TRUE, selected, pressed, checked, enabled);
            t.m_arrColor[COLOR_WINDOW].SetStandardValue(window);
        };
    };
    const CRect box(0, 0, 40, 30);
    struct Row {
        const char* what;
        std::function<void(CXTPResourceTheme&, CDC*)> draw;
        std::vector<COLORREF> alsoAllowed;
    } rows[] = {
        {"status pane divider (colour 39)",
         [](CXTPResourceTheme& t, CDC* dc) { t.DrawStatusPaneBorder(dc, CRect(0, 0, 20, 20), nullptr, FALSE); },
         {kWhite}},
        {"size grip (colour 39)",
         [&](CXTPResourceTheme& t, CDC* dc) { t.DrawStatusBarSizeGrip(dc, box); }, {kWhite}},
        {"status bar", [&](CXTPResourceTheme& t, CDC* dc) { t.FillStatusBar(dc, box); }, {}},
        {"dialog-bar gripper (toolbar gradient, colour 38)",
         [](CXTPResourceTheme& t, CDC* dc) { t.DrawDialogBarGripper(dc, nullptr, TRUE); },
         {::GetSysColor(COLOR_WINDOW)}},
        {"lines in colours 38 and 39",
         [](CXTPResourceTheme& t, CDC* dc) {
             t.HorizontalLine(dc, 0, 5, 40, 39);
             t.VerticalLine(dc, 5, 0, 30, 38);
             t.DrawLine(dc, 0, 0, 30, 20, 39);
         },
         {}},
        {"fill and frame in colours 30 and 43",
         [&](CXTPResourceTheme& t, CDC* dc) { t.FillRectAndFrame(dc, box, 43, 30); }, {}},
        {"three-dimensional frame in colours 31 and 32",
         [&](CXTPResourceTheme& t, CDC* dc) { t.Draw3dRect(dc, box, 31, 32); }, {}},
        {"gradient of colours 31 and 32", [&](CXTPResourceTheme& t, CDC* dc) { t.GradientFill(dc, box, 31, 32, FALSE); },
         {}},
        {"gradient with one end given: solid in it",
         [&](CXTPResourceTheme& t, CDC* dc) { t.GradientFillRgb(dc, box, kNoColor, kGiven, FALSE); }, {kGiven}},
        // The frame of a floating bar: border and rounded inner corners in colour 61
        // ("FloatingBarBorder"), in each of the three looks that draw it.
        {"floating bar frame (colour 61)",
         [&](CXTPResourceTheme& t, CDC* dc) { DrawFloatingFrame(t, dc, box, FALSE, 0); }, {}},
        {"floating bar frame, flat face (colour 61)",
         [&](CXTPResourceTheme& t, CDC* dc) { DrawFloatingFrame(t, dc, box, TRUE, 0); },
         {::GetSysColor(COLOR_BTNFACE)}},
        // (bits 0xF: a bar that docks somewhere, which Office 2003 frames as a toolbar)
        {"floating bar frame, toolbar look (colour 61)",
         [&](CXTPResourceTheme& t, CDC* dc) { DrawFloatingFrame(t, dc, box, FALSE, 0xF); }, {}},
        {"disabled icon without a disabled image: silhouette in colour 40, else the button text",
         drawDisabledIcon, {kButtonText}},
        // Rim in colour 52 (32 when hot) round a face in the window colour (31 when hot, 33 when
        // also pressed); disabled, rim 35 round face 51; the dot in the button text, 35 when
        // disabled, which falls back to the button text.
        {"radio mark", radio(FALSE, FALSE, FALSE, TRUE), {kWindow}},
        {"radio mark, checked", radio(FALSE, FALSE, TRUE, TRUE), {kWindow, kButtonText}},
        {"radio mark, hot and pressed", radio(TRUE, TRUE, FALSE, TRUE), {}},
        {"radio mark, hot and checked", radio(TRUE, FALSE, TRUE, TRUE), {kButtonText}},
        {"radio mark, disabled", radio(FALSE, FALSE, FALSE, FALSE), {}},
        {"radio mark, disabled and checked", radio(FALSE, FALSE, TRUE, FALSE), {kButtonText}},
    };
    GetColorManager()->SetCustomColor(COLOR_BTNTEXT, kButtonText);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DibCanvas canvas(box.Width(), box.Height());
        CanvasDC dc(canvas);
        dc->FillSolidRect(&box, kCanvas);
        ::SetBkColor(canvas.DC(), kLeftOverBack);
        ::SetTextColor(canvas.DC(), kLeftOverText);
        row.draw(*m_theme, dc.get());
        int strays = 0;
        COLORREF stray = kCanvas;
        for (int y = 0; y < box.Height(); ++y)
            for (int x = 0; x < box.Width(); ++x) {
                const COLORREF pixel = canvas.At(x, y);
                std::vector<COLORREF> allowed = row.alsoAllowed;
                allowed.push_back(kCanvas);
                bool left = false;
                for (COLORREF from : allowed)
                    for (COLORREF to : allowed)
                        left = left || IsMixOf(pixel, from, to);
                if (!left) {
                    ++strays;
                    stray = pixel;
                }
            }
        EXPECT_EQ(strays, 0) << "pixels painted in a colour the style lacks, e.g. 0x" << std::hex << stray;
    }
    GetColorManager()->SetCustomColor(COLOR_BTNTEXT, kNoColor);
    icon->InternalRelease();
    // A gradient with one end given is drawn solid in that end, not as a blend towards white.
    DibCanvas solid(box.Width(), box.Height());
    CanvasDC solidDC(solid);
    m_theme->GradientFillRgb(solidDC.get(), box, kNoColor, kGiven, FALSE);
    EXPECT_EQ(solid.Count(kGiven), box.Width() * box.Height());
}

TEST_F(ResourceThemeTest, MessageBarCloseButtonShowsOnlyItsGlyphUntilHot)
{
    UseSkin(TRUE);
    m_theme->m_arrColor[31].SetStandardValue(RGB(9, 9, 9));
    m_theme->m_arrColor[32].SetStandardValue(RGB(8, 8, 8));
    m_theme->m_arrColor[33].SetStandardValue(RGB(7, 7, 7));
    m_theme->m_arrColor[50].SetStandardValue(RGB(6, 6, 6));
    const struct {
        BOOL hot, pressed;
        COLORREF frame, fill;
    } rows[] = {
        {FALSE, FALSE, kBackground, kBackground},
        {TRUE, FALSE, RGB(8, 8, 8), RGB(9, 9, 9)},
        {TRUE, TRUE, RGB(6, 6, 6), RGB(7, 7, 7)},
        {FALSE, TRUE, RGB(6, 6, 6), RGB(7, 7, 7)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "hot " << row.hot << ", pressed " << row.pressed);
        DibCanvas canvas(30, 30);
        CanvasDC dc(canvas);
        CXTPMessageBarButton close(CRect(0, 0, 30, 30), SC_CLOSE, row.hot, row.pressed);
        m_theme->DrawMessageBarButton(dc.get(), &close);
        EXPECT_EQ(canvas.At(15, 15), CloseGlyph(17, 0));
        EXPECT_EQ(canvas.At(0, 0), row.frame);
        EXPECT_EQ(canvas.At(2, 2), row.fill);
    }
}

// A horizontal slider whose geometry the case sets by hand: 100 x 20, buttons of 16, a thumb of 11.
class SliderProbe : public CXTPScrollBase {
public:
    SliderProbe()
    {
        SCROLLBARPOSINFO& g = GetGeometry();
        g = SCROLLBARPOSINFO{};
        g.rc = RECT{0, 0, 100, 20};
        g.pxTop = 0;
        g.pxUpArrow = 16;
        g.pxDownArrow = 84;
        g.pxBottom = 100;
        g.pxThumbTop = 40;
        g.pxThumbBottom = 51;
        g.posMin = 0;
        g.posMax = 100;
        g.page = 10;
    }
    BOOL IsScrollBarEnabled() const override { return TRUE; }
    CWnd* GetParentWindow() const override { return nullptr; }
    CRect GetScrollBarRect() override { return CRect(0, 0, 100, 20); }
    void GetScrollInfo(SCROLLINFO* info) override { *info = SCROLLINFO{}; }
    void DoScroll(int, int) override {}
    void RedrawScrollBar() override {}
    CXTPScrollBarPaintManager* GetScrollBarPaintManager() const override { return nullptr; }
    // A press tracked by the slider's loop, or none.
    void SetTrack(SCROLLBARTRACKINFO* track) { m_pSBTrack = track; }
};

TEST_F(ResourceThemeTest, SliderFromItsImagesByHotPartSkippingMissingOnes)
{
    UseSkin(TRUE);
    auto* slider = dynamic_cast<CXTPSliderResourceTheme*>(m_theme->GetSliderPaintManager());
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->m_cxHScroll, 16) << "the up button's width";
    EXPECT_EQ(slider->m_cyHScroll, 20) << "one of its three states";
    EXPECT_EQ(slider->m_nThumbWidth, 11);

    constexpr COLORREF track = RGB(30, 30, 30);
    const COLORREF up[3] = {RGB(0, 10, 0), RGB(0, 20, 0), RGB(0, 30, 0)};
    const COLORREF thumb[3] = {RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0)};
    struct Row {
        const char* what;
        int hot;
        int page;
        COLORREF upColour, thumbColour;
    } rows[] = {
        {"nothing hot", 0, 10, up[0], thumb[0]},
        {"thumb hot", XTP_HTSCROLLTHUMB, 10, up[0], thumb[1]},
        {"page area hot", XTP_HTSCROLLUPPAGE, 10, up[0], thumb[1]},
        {"up button hot", XTP_HTSCROLLUP, 10, up[1], thumb[0]},
        {"page as large as the range: no thumb", 0, 200, up[0], track},
    };
    for (const Row& row : rows) {
        SliderProbe probe;
        probe.GetGeometry().ht = row.hot;
        probe.GetGeometry().page = row.page;
        DibCanvas canvas(100, 20);
        CanvasDC dc(canvas);
        slider->DrawScrollBar(dc.get(), &probe);
        EXPECT_EQ(canvas.At(30, 9), track) << row.what;
        EXPECT_EQ(canvas.At(30, 3), kBackground) << row.what << ": the track is its own height";
        EXPECT_EQ(canvas.At(8, 10), row.upColour) << row.what;
        EXPECT_EQ(canvas.At(92, 10), kBackground) << row.what << ": no down-button image";
        EXPECT_EQ(canvas.At(45, 9), row.thumbColour) << row.what;
    }

    // While a press is tracked, the tracked part shows pressed, with the pointer over it or moved
    // off it, and no part is hot.
    for (const BOOL over : {TRUE, FALSE}) {
        const char* what = over ? "pressed, pointer over the button" : "pressed, pointer moved off the button";
        SliderProbe probe;
        SCROLLBARTRACKINFO press{};
        press.fHitOld = over;
        probe.GetGeometry().ht = XTP_HTSCROLLUP;
        probe.SetTrack(&press);
        DibCanvas canvas(100, 20);
        CanvasDC dc(canvas);
        slider->DrawScrollBar(dc.get(), &probe);
        probe.SetTrack(nullptr);
        EXPECT_EQ(canvas.At(8, 10), up[2]) << what;
        EXPECT_EQ(canvas.At(45, 9), thumb[0]) << what;
    }

    // Ticks: the tick image at each value's place on the channel less 6 pixels at each end, in
    // floating point, so that a range wider than an int holds still places them; one in the
    // middle without a list or without a range.
    constexpr COLORREF tick = RGB(0, 0, 90);
    struct TickRow {
        const char* what;
        int minimum, maximum;
        std::vector<double> values;
        std::vector<int> columns;   // where the ticks stand (channel 16..84: 22..78 with the inset)
    } ticks[] = {
        {"a list", 0, 100, {0, 50, 100}, {22, 50, 78}},
        {"a range wider than an int", -2000000000, 2000000000, {-2000000000, 0, 1000000000}, {22, 50, 64}},
        {"a value outside the range is left out", 0, 10, {20}, {}},
        {"no list: one in the middle", 0, 100, {}, {50}},
        {"no range: one in the middle", 5, 5, {5}, {50}},
    };
    for (const TickRow& row : ticks) {
        SliderProbe probe;
        probe.GetGeometry().posMin = row.minimum;
        probe.GetGeometry().posMax = row.maximum;
        probe.GetGeometry().pxThumbTop = 0;   // (the thumb out of the channel's way)
        probe.GetGeometry().pxThumbBottom = 0;
        probe.SetTicks(row.values.data(), static_cast<int>(row.values.size()));
        DibCanvas canvas(100, 20);
        CanvasDC dc(canvas);
        slider->DrawScrollBar(dc.get(), &probe);
        std::vector<int> columns;
        for (int x = 16; x < 84; ++x) {
            if (canvas.At(x, 7) == tick)
                columns.push_back(x);
        }
        EXPECT_EQ(row.columns, columns) << row.what;
    }

    SliderProbe empty;
    empty.GetGeometry().pxDownArrow = empty.GetGeometry().pxUpArrow;
    DibCanvas canvas(100, 20);
    CanvasDC dc(canvas);
    slider->DrawScrollBar(dc.get(), &empty);
    EXPECT_EQ(canvas.Count(kBackground), 100 * 20) << "an empty channel draws nothing";
}

}    // namespace
