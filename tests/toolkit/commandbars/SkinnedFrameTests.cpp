// A window skinned by the frame-skin window hook with theme 5 and the test skin of
// tests/toolkit/themes/fixtures/skin: the window region against the frame paint manager's, hit
// codes, the frame's pixels through WM_PRINT (the system's own drawing of the frame never runs),
// the caption buttons' glyph sizes, and a real click on the close button. The system-colour frame
// theme's markup glyphs are measured on a DIB. Wine has no composition: no glass path here.

#include "toolkit/commandbars/XTPFrameSkinWindowHook.h"

#include "framework/window/Wnd.h"
#include "toolkit/foundation/XTPResourceImage.h"
#include "toolkit/themes/XTPFramePaintManager.h"
#include "toolkit/themes/XTPResourceTheme.h"

#include "tests/support/DibCanvas.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using testsupport::DibCanvas;

namespace {

// Colours of the test skin (make-skin.py and its style text).
constexpr COLORREF kActiveBorder[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
// Border colours are indexed from the window's outer edge inward: the tests read [0] at column 0,
// [1] and [2] at columns 1 and 2, and [3] at the innermost border column. The inactive array is
// what SetActive(FALSE) shows in those same places.
constexpr COLORREF kInactiveBorder[4] = {RGB(128, 0, 0), RGB(0, 128, 0), RGB(0, 0, 128), RGB(128, 128, 0)};
// Image colours come in pairs indexed by state, [0] active and [1] inactive, matching the `active
// ? 0 : 1` the tests compute.
constexpr COLORREF kTopLeft[2] = {RGB(100, 0, 0), RGB(50, 0, 0)};
constexpr COLORREF kTopCenter[2] = {RGB(0, 0, 100), RGB(0, 0, 50)};
constexpr COLORREF kBottomCorner[2] = {RGB(90, 90, 0), RGB(45, 45, 0)};

// Picks the colour the test skin's close glyph of a given image size shows in its normal state.
// Sizes 13 and 17 have their own colours, and any other size (23 in the tests) falls to the third.
COLORREF CloseGlyphNormal(int size)
{
    return size == 13 ? RGB(200, 0, 0) : size == 17 ? RGB(0, 200, 0) : RGB(0, 0, 200);
}

// Loads the skin module once per process through the function-local static, so every call returns
// the same handle. LOAD_LIBRARY_AS_DATAFILE maps it for its resources only, and a failed load
// yields nullptr, which SetUp asserts against.
HMODULE SkinModule()
{
    static HMODULE module = ::LoadLibraryExW(testsupport::ModuleFolder() + L"\\fixtures\\toolkit-test-skin.dll",
                                             nullptr, LOAD_LIBRARY_AS_DATAFILE);
    return module;
}

// Deleter for ThemePtr: ending a ThemePtr drops the theme through InternalRelease rather than
// delete.
struct ReleasePaintManager {
    void operator()(CXTPPaintManager* paintManager) const { paintManager->InternalRelease(); }
};
using ThemePtr = std::unique_ptr<CXTPPaintManager, ReleasePaintManager>;

// A window that records the system commands the skinned frame sends to it, and swallows them
// instead of acting on them.
class CCommandRecordingWnd : public CWnd {
public:
    std::vector<WPARAM> commands;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SYSCOMMAND) {
            // The low four bits of a WM_SYSCOMMAND wParam are the system's own, so they are masked
            // off to compare with SC_ values.
            commands.push_back(wParam & 0xFFF0);
            return 0;    // the window stays: the test closes it
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Each test gets a fresh 400 by 300 overlapped window at (80,80), with the frame-skin hook
// installed over the resource theme.
class SkinnedFrameTest : public ::testing::Test {
protected:
    // Order matters here. The resource images must point at the skin module before the theme is
    // created and RefreshMetrics reads them, and the window must exist before the hook is built on
    // it.
    void SetUp() override
    {
        ASSERT_NE(SkinModule(), nullptr);
        GetResourceImages()->SetHandle(SkinModule());
        m_theme.reset(CreatePaintTheme(xtpThemeResource));
        m_theme->RefreshMetrics();
        const RECT rect = {80, 80, 480, 380};
        ASSERT_TRUE(m_window.CreateEx(0, AfxRegisterWndClass(0), L"Skinned frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                      rect, nullptr, 0));
        m_hook = std::make_unique<CXTPFrameSkinWindowHook>(&m_window, nullptr, m_theme.get());
        ASSERT_TRUE(m_hook->Install());
        // Lets the messages the install caused (frame recalculation, region, repaint) run before
        // any test inspects the window.
        testsupport::PumpPending();
    }
    // Releases any button a failed input test left held, then undoes SetUp in reverse: hook,
    // window, theme. The resource images go back to the executable's own module, so later tests do
    // not read the skin.
    void TearDown() override
    {
        testsupport::ReleaseHeldButtons();
        m_hook.reset();
        m_window.DestroyWindow();
        testsupport::PumpPending();
        m_theme.reset();
        GetResourceImages()->SetHandle(::GetModuleHandleW(nullptr));
    }

    HWND Hwnd() const { return m_window.GetSafeHwnd(); }
    // The whole window including its frame. Region and WM_PRINT coordinates are relative to the
    // window's top-left, so this is the extent they use.
    CSize WindowSize() const
    {
        RECT rect{};
        ::GetWindowRect(Hwnd(), &rect);
        return CSize(rect.right - rect.left, rect.bottom - rect.top);
    }
    // The frame paint manager belongs to the theme. Tests set its flags (m_bRoundedBottom,
    // m_bSkinStatusBar) directly, and those take effect on the next region update or print.
    CXTPFramePaintManager* Frame() const { return m_theme->GetFramePaintManager(); }
    // The window with its frame, as WM_PRINT draws it.
    std::unique_ptr<DibCanvas> Print()
    {
        // PRF_NONCLIENT alone asks the window to draw its frame, into a canvas the size of the
        // whole window.
        const CSize size = WindowSize();
        auto canvas = std::make_unique<DibCanvas>(size.cx, size.cy);
        ::SendMessageW(Hwnd(), WM_PRINT, reinterpret_cast<WPARAM>(canvas->DC()), PRF_NONCLIENT);
        return canvas;
    }
    // The window's region equals the frame paint manager's for the window's size.
    void ExpectRegionOfFrame(const char* what)
    {
        // An empty region for GetWindowRgn to copy into; ERROR from it means the window has no
        // region at all.
        HRGN actual = ::CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(::GetWindowRgn(Hwnd(), actual), ERROR) << what;
        // The expected region is built for the current window size and deleted below; nullptr here
        // fails the comparison outright.
        HRGN expected = Frame()->CreateFrameRegion(m_hook.get(), WindowSize());
        ASSERT_NE(expected, nullptr) << what;
        EXPECT_TRUE(::EqualRgn(actual, expected)) << what;
        ::DeleteObject(expected);
        ::DeleteObject(actual);
    }

    // Members are destroyed in reverse order of declaration, so the hook would go before the
    // window and the theme last even without TearDown.
    ThemePtr m_theme;
    CCommandRecordingWnd m_window;
    std::unique_ptr<CXTPFrameSkinWindowHook> m_hook;
};

// Traced on the 400 by 300 window: (0,0) lies outside the rounded top corner while (4,0) is
// inside. The bottom-left pixel (0,299) is inside until m_bRoundedBottom is set; after that, x 0
// through 3 of the bottom row are cut and x 4 stays.
TEST_F(SkinnedFrameTest, WindowRegionIsTheFrameRegionAndNoneOfItsOwnWhenMaximized)
{
    const CSize size = WindowSize();
    ExpectRegionOfFrame("square bottom");
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    ::GetWindowRgn(Hwnd(), region);
    EXPECT_FALSE(::PtInRegion(region, 0, 0)) << "rounded top corner";
    EXPECT_TRUE(::PtInRegion(region, 4, 0));
    EXPECT_TRUE(::PtInRegion(region, 0, size.cy - 1)) << "square bottom corner";

    // The rounded bottom cuts up to four pixels of the bottom row, so the border must be wider
    // than 3 for that shape to fit.
    ASSERT_GT(m_hook->GetFrameBorder(), 3) << "a sizing frame is wide enough for rounded corners";
    Frame()->m_bRoundedBottom = TRUE;
    // The flag changes nothing until the hook rebuilds the window region here.
    m_hook->UpdateFrameRegion(TRUE);
    ExpectRegionOfFrame("rounded bottom");
    ::GetWindowRgn(Hwnd(), region);
    EXPECT_FALSE(::PtInRegion(region, 0, size.cy - 1)) << "rounded bottom corner";
    EXPECT_FALSE(::PtInRegion(region, 3, size.cy - 1));
    EXPECT_TRUE(::PtInRegion(region, 4, size.cy - 1));

    ::ShowWindow(Hwnd(), SW_MAXIMIZE);
    // Maximizing runs through queued messages, so the test pumps until the window reports itself
    // zoomed.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return ::IsZoomed(Hwnd()) != FALSE; }));
    // The paint manager gives no frame region for a maximized window.
    EXPECT_EQ(Frame()->CreateFrameRegion(m_hook.get(), WindowSize()), nullptr);
    // The hook clips a maximized frame to the screen part only: its border width all round.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return ::GetWindowRgn(Hwnd(), region) == SIMPLEREGION; }));
    RECT box{};
    ::GetRgnBox(region, &box);
    const CSize maximized = WindowSize();
    const int border = m_hook->GetFrameBorder();
    // The box is inset by the border width on every side: with a border of 8 on a window 1000
    // wide, it runs from x 8 to x 992.
    EXPECT_EQ(CRect(box), CRect(border, border, maximized.cx - border, maximized.cy - border));
    ::DeleteObject(region);
}

TEST_F(SkinnedFrameTest, FrameImagesAndBorderColoursByActiveState)
{
    const int border = m_hook->GetFrameBorder();
    const int caption = m_hook->GetCaptionHeight();
    ASSERT_GE(border, 4);
    // Twenty rows below the caption, every sample lies in the plain side borders, clear of the
    // caption images.
    const int y = caption + 20;
    for (BOOL active : {TRUE, FALSE}) {
        // SetActive changes only the state the hook paints with; the following WM_PRINT redraws
        // the frame in that state.
        m_hook->SetActive(active);
        const auto canvas = Print();
        const COLORREF* colours = active ? kActiveBorder : kInactiveBorder;
        const CSize size = WindowSize();
        EXPECT_EQ(canvas->At(0, y), colours[0]) << active;
        EXPECT_EQ(canvas->At(1, y), colours[1]) << active;
        EXPECT_EQ(canvas->At(2, y), colours[2]) << active;
        EXPECT_EQ(canvas->At(border - 1, y), colours[3]) << active;
        EXPECT_EQ(canvas->At(size.cx - 1, y), colours[0]) << active;
        EXPECT_EQ(canvas->At(size.cx - 3, y), colours[2]) << active;
        // The bottom border shows [0] on its outer row and [3] on the row above it.
        EXPECT_EQ(canvas->At(size.cx / 2, size.cy - 1), colours[0]) << active;
        EXPECT_EQ(canvas->At(size.cx / 2, size.cy - 2), colours[3]) << active;
        const int state = active ? 0 : 1;
        // x 2 at half the caption height lies in the caption's left image; y 2 at mid-width lies
        // in its centre image.
        EXPECT_EQ(canvas->At(2, caption / 2), kTopLeft[state]) << active;
        EXPECT_EQ(canvas->At(size.cx / 2, 2), kTopCenter[state]) << active;
    }
}

// The caption is drawn only through a buffered context over it. A target that no memory context
// can be made for (an old-style metafile handed to WM_PRINT) therefore records the borders, drawn
// straight on it, and no caption: the buffered context paints nothing there.
TEST_F(SkinnedFrameTest, CaptionIsDrawnOnlyThroughItsBuffer)
{
    m_hook->SetActive(TRUE);
    const CSize size = WindowSize();
    const int caption = m_hook->GetCaptionHeight();
    // A null file name makes the metafile record in memory.
    HDC recorder = ::CreateMetaFileW(nullptr);
    ASSERT_NE(recorder, nullptr);
    ::SendMessageW(Hwnd(), WM_PRINT, reinterpret_cast<WPARAM>(recorder), PRF_NONCLIENT);
    HMETAFILE metafile = ::CloseMetaFile(recorder);
    ASSERT_NE(metafile, nullptr);
    DibCanvas played(size.cx, size.cy);
    // The background is read before playback, so the caption checks compare against whatever the
    // fresh canvas holds. The assertion keeps that background apart from the caption centre
    // colour, so the later check cannot pass by coincidence.
    const COLORREF background = played.At(size.cx / 2, 2);
    ASSERT_NE(background, kTopCenter[0]);
    EXPECT_TRUE(::PlayMetaFile(played.DC(), metafile));
    ::DeleteMetaFile(metafile);
    EXPECT_EQ(played.At(0, caption + 20), kActiveBorder[0]) << "the borders";
    EXPECT_EQ(played.At(size.cx / 2, 2), background) << "no caption centre image";
    EXPECT_EQ(played.At(2, caption / 2), background) << "no caption left image";
}

TEST_F(SkinnedFrameTest, BottomCornerImagesOnlyWithRoundedBottomAndKeyedAtTheOuterPixel)
{
    m_hook->SetActive(TRUE);
    const CSize size = WindowSize();
    const auto square = Print();
    // With a square bottom, x 1 of the last row is just the outer border colour.
    EXPECT_EQ(square->At(1, size.cy - 1), kActiveBorder[0]) << "no corner images without a rounded bottom";

    Frame()->m_bRoundedBottom = TRUE;
    // Made inactive so the corner images are checked in their second state, kBottomCorner[1].
    m_hook->SetActive(FALSE);
    const auto rounded = Print();
    EXPECT_EQ(rounded->At(1, size.cy - 1), kBottomCorner[1]) << "inactive state";
    // size.cx - 2 on the right mirrors x 1 on the left: both are corner image pixels next to the
    // keyed outer pixel.
    EXPECT_EQ(rounded->At(size.cx - 2, size.cy - 1), kBottomCorner[1]);
    // The outer corner pixel is the colour key: the bottom row shows through.
    EXPECT_EQ(rounded->At(0, size.cy - 1), kInactiveBorder[0]);
    EXPECT_EQ(rounded->At(size.cx - 1, size.cy - 1), kInactiveBorder[0]);
}

TEST_F(SkinnedFrameTest, SkinnedStatusBarGetsBorderPiecesAndRoundedCorners)
{
    constexpr int statusHeight = 22;
    RECT client{};
    ::GetClientRect(Hwnd(), &client);
    CWnd statusBar;
    const RECT statusRect = {0, client.bottom - statusHeight, client.right, client.bottom};
    ASSERT_TRUE(statusBar.CreateEx(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, statusRect, &m_window, 59393));
    int height = 0;
    // Until m_bSkinStatusBar is set, the hook reports no status bar even though the child exists.
    EXPECT_FALSE(m_hook->GetStatusBarHeight(height)) << "the frame does not skin status bars yet";

    Frame()->m_bSkinStatusBar = TRUE;
    ASSERT_TRUE(m_hook->GetStatusBarHeight(height));
    // The reported height is the child's own 22 pixels.
    EXPECT_EQ(height, statusHeight);
    m_hook->UpdateFrameRegion(TRUE);
    ExpectRegionOfFrame("status bar");
    const CSize size = WindowSize();
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    ::GetWindowRgn(Hwnd(), region);
    EXPECT_FALSE(::PtInRegion(region, 0, size.cy - 1)) << "a skinned status bar rounds the bottom";
    ::DeleteObject(region);

    m_hook->SetActive(TRUE);
    const auto canvas = Print();
    const int border = m_hook->GetFrameBorder();
    // A row through the middle of the status bar, 11 pixels above its bottom, which itself lies
    // one border width above the window's bottom.
    const int y = size.cy - border - statusHeight / 2;
    EXPECT_EQ(canvas->At(1, y), RGB(0, 60, 60)) << "the light piece on the left";
    // size.cx - border is the first column of the right border, just past the client area.
    EXPECT_EQ(canvas->At(size.cx - border, y), RGB(60, 0, 60)) << "the dark piece on the right";
    EXPECT_EQ(canvas->At(0, y), kActiveBorder[0]);
    // One status-bar height higher, the row lies above the bar, where the ordinary border columns
    // return.
    EXPECT_EQ(canvas->At(1, y - statusHeight), kActiveBorder[1]) << "above the status bar the columns stay";
    statusBar.DestroyWindow();
}

// A hook whose ribbon paints the caption in a colour of its own.
class RibbonCaptionHook : public CXTPFrameSkinWindowHook {
public:
    using CXTPFrameSkinWindowHook::CXTPFrameSkinWindowHook;
    static constexpr COLORREF kRibbon = RGB(7, 77, 7);
    static constexpr int kRibbonCaption = 30;
    // Counts DrawRibbonCaption calls, so a test can check that one print paints the ribbon caption
    // exactly once.
    int drawn = 0;

protected:
    // Together these make the hook treat the window as having a ribbon that draws its own 30-pixel
    // caption.
    BOOL HasCaptionRibbon() const override { return TRUE; }
    BOOL HasRibbon() const override { return TRUE; }
    int GetRibbonCaptionHeight() const override { return kRibbonCaption; }
    void DrawRibbonCaption(CDC* dc) override
    {
        ++drawn;
        RECT window{};
        ::GetWindowRect(GetSkinnedWindow()->GetSafeHwnd(), &window);
        const int border = GetFrameBorder();
        // Fills from the top border down for 30 rows and between the side borders, in the window
        // coordinates the DC uses.
        dc->FillSolidRect(border, border, window.right - window.left - 2 * border, kRibbonCaption, kRibbon);
    }
};

TEST_F(SkinnedFrameTest, RibbonCaptionGetsOnlyTheBorderSlicesOfTheCaptionImages)
{
    // The fixture's hook is removed first, so that only the ribbon hook sits on the window.
    m_hook.reset();
    auto hook = std::make_unique<RibbonCaptionHook>(&m_window, nullptr, m_theme.get());
    ASSERT_TRUE(hook->Install());
    hook->SetActive(TRUE);
    const int border = hook->GetFrameBorder();
    // The caption height is the ribbon's 30 pixels plus the top border: 38 with a border of 8.
    EXPECT_EQ(hook->GetCaptionHeight(), RibbonCaptionHook::kRibbonCaption + border);
    RECT window{};
    ::GetWindowRect(Hwnd(), &window);
    POINT origin{0, 0};
    ::ClientToScreen(Hwnd(), &origin);
    // The client area starts right below the top border, so the ribbon caption lies inside it.
    EXPECT_EQ(origin.y - window.top, border) << "the ribbon's caption lies in the client area";

    const CSize size = WindowSize();
    auto canvas = std::make_unique<DibCanvas>(size.cx, size.cy);
    hook->drawn = 0;
    ::SendMessageW(Hwnd(), WM_PRINT, reinterpret_cast<WPARAM>(canvas->DC()), PRF_NONCLIENT);
    EXPECT_EQ(hook->drawn, 1);
    // Only the border slices come from the caption images: x 1 down the left side and the top rows
    // across the middle. Below the border the ribbon's fill shows.
    EXPECT_EQ(canvas->At(1, 20), kTopLeft[0]) << "the left border slice";
    EXPECT_EQ(canvas->At(size.cx / 2, 1), kTopCenter[0]) << "the top rows";
    EXPECT_EQ(canvas->At(size.cx / 2, border + 10), RibbonCaptionHook::kRibbon) << "the rest is the ribbon's";
    hook.reset();
}

// WM_NCACTIVATE is sent straight to the window; the hook takes its active state from the wParam,
// and the next print shows the matching border colour.
TEST_F(SkinnedFrameTest, ActivationFollowsTheNonClientMessages)
{
    ::SendMessageW(Hwnd(), WM_NCACTIVATE, FALSE, 0);
    EXPECT_FALSE(m_hook->IsActive());
    EXPECT_EQ(Print()->At(0, m_hook->GetCaptionHeight() + 20), kInactiveBorder[0]);
    ::SendMessageW(Hwnd(), WM_NCACTIVATE, TRUE, 0);
    EXPECT_TRUE(m_hook->IsActive());
    EXPECT_EQ(Print()->At(0, m_hook->GetCaptionHeight() + 20), kActiveBorder[0]);
}

TEST_F(SkinnedFrameTest, CaptionTextInTheSkinColoursFollowsTheWindowText)
{
    // The test skin's caption text colours (style text "Window" section).
    constexpr COLORREF active = RGB(1, 1, 1);
    constexpr COLORREF inactive = RGB(2, 2, 2);
    // Prints afresh on every call and counts caption pixels of exactly the given colour, so each
    // count reflects the current state.
    auto countInCaption = [&](COLORREF colour) {
        const auto canvas = Print();
        int count = 0;
        for (int y = 0; y < m_hook->GetCaptionHeight(); ++y)
            for (int x = 0; x < canvas->Width(); ++x)
                count += canvas->At(x, y) == colour ? 1 : 0;
        return count;
    };
    m_hook->SetActive(TRUE);
    EXPECT_GT(countInCaption(active), 0);
    m_hook->SetActive(FALSE);
    EXPECT_GT(countInCaption(inactive), 0);
    // After deactivation no pixel keeps the active text colour: the whole caption text is redrawn.
    EXPECT_EQ(countInCaption(active), 0);

    // The style is compared before and after, so emptying the text is shown to leave the window's
    // style, visibility included, as it was.
    const DWORD styleBefore = static_cast<DWORD>(::GetWindowLongW(Hwnd(), GWL_STYLE));
    ::SetWindowTextW(Hwnd(), L"");
    EXPECT_EQ(::GetWindowTextLengthW(Hwnd()), 0);
    EXPECT_EQ(static_cast<DWORD>(::GetWindowLongW(Hwnd(), GWL_STYLE)), styleBefore) << "still visible";
    EXPECT_EQ(countInCaption(inactive), 0) << "no text left to draw";
}

// A style without a single key: the borders and the caption text take the system's caption
// colours, where drawing "no colour" painted whatever colours the context held.
TEST_F(SkinnedFrameTest, BordersAndCaptionTextOfAStyleWithoutColoursAreTheSystemCaptionColours)
{
    // The second argument selects another style resource of the same module, one without colour
    // keys; RefreshMetrics must run again for the theme to read it.
    GetResourceImages()->SetHandle(SkinModule(), L"SKINSTYLE_NOKEYS_INI");
    m_theme->RefreshMetrics();
    // (COLORREF)-1 is what the frame reports for a border colour the style leaves out.
    ASSERT_EQ(Frame()->GetBorderColor(0, TRUE), static_cast<COLORREF>(-1));
    CXTPColorManager* colors = GetColorManager();
    const int border = m_hook->GetFrameBorder();
    const int caption = m_hook->GetCaptionHeight();
    ASSERT_GE(border, 4);
    const int y = caption + 20;
    for (BOOL active : {TRUE, FALSE}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        m_hook->SetActive(active);
        const auto canvas = Print();
        // The outer border column takes the caption colour, and the columns inside it take the
        // gradient caption colour.
        const COLORREF outer = colors->GetColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        const COLORREF inner = colors->GetColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
        const CSize size = WindowSize();
        EXPECT_EQ(canvas->At(0, y), outer);
        EXPECT_EQ(canvas->At(1, y), inner);
        EXPECT_EQ(canvas->At(border - 1, y), inner);
        EXPECT_EQ(canvas->At(size.cx - 1, y), outer);
        EXPECT_EQ(canvas->At(size.cx / 2, size.cy - 1), outer);

        const COLORREF text = colors->GetColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
        int textPixels = 0;
        for (int row = 0; row < caption; ++row)
            for (int x = 0; x < canvas->Width(); ++x)
                textPixels += canvas->At(x, row) == text ? 1 : 0;
        EXPECT_GT(textPixels, 0) << "the caption text in the system's caption text colour";
    }
}

TEST_F(SkinnedFrameTest, CaptionIconsByWindowStyle)
{
    // The window class registered with AfxRegisterWndClass(0) has no icon, yet the frame still
    // finds the system's application icon; a null window gets none.
    EXPECT_NE(CXTPFramePaintManager::GetFrameSmallIcon(&m_window), nullptr) << "the system's application icon";
    EXPECT_EQ(CXTPFramePaintManager::GetFrameSmallIcon(nullptr), nullptr);
    // Neither a tool window nor a window without WS_SYSMENU gets a caption icon.
    struct Row {
        const char* what;
        DWORD style, exStyle;
    } rows[] = {
        {"tool window", WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW},
        {"no system menu", WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME, 0},
    };
    for (const Row& row : rows) {
        CWnd other;
        const RECT rect = {10, 10, 200, 120};
        ASSERT_TRUE(other.CreateEx(row.exStyle, AfxRegisterWndClass(0), L"Other", row.style, rect, nullptr, 0));
        EXPECT_EQ(CXTPFramePaintManager::GetFrameSmallIcon(&other), nullptr) << row.what;
        other.DestroyWindow();
    }
}

// Three close buttons, 14, 26 and 30 pixels wide, pick glyph images of size 13, 17 and 23; each
// button's centre pixel shows that size's colour.
TEST_F(SkinnedFrameTest, CaptionButtonsUseGlyphImagesBySize)
{
    m_hook->SetActive(TRUE);
    const int caption = m_hook->GetCaptionHeight();
    struct Row {
        int left, width, glyph;
    } rows[] = {{40, 14, 13}, {70, 26, 17}, {110, 30, 23}};
    // The hook's button list is edited in place; clearing it leaves only these three buttons for
    // the next print to draw.
    std::vector<XTP_FRAME_CAPTION_BUTTON>& buttons = m_hook->GetCaptionButtons();
    buttons.clear();
    for (const Row& row : rows) {
        XTP_FRAME_CAPTION_BUTTON button;
        // Each button spans the caption less one pixel at the top and bottom.
        button.rect = CRect(row.left, 1, row.left + row.width, caption - 1);
        button.nId = SC_CLOSE;
        buttons.push_back(button);
    }
    const auto canvas = Print();
    for (const Row& row : rows) {
        const CPoint centre = CRect(row.left, 1, row.left + row.width, caption - 1).CenterPoint();
        EXPECT_EQ(canvas->At(centre.x, centre.y), CloseGlyphNormal(row.glyph)) << row.width << " pixels wide";
    }
}

TEST_F(SkinnedFrameTest, HitCodesOfTheSkinnedFrame)
{
    // The layout stores the buttons as close, maximize, minimize from index 0.
    m_hook->LayoutCaptionButtons();
    RECT window{};
    ::GetWindowRect(Hwnd(), &window);
    const std::vector<XTP_FRAME_CAPTION_BUTTON>& buttons = m_hook->GetCaptionButtons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0].nId, static_cast<UINT>(SC_CLOSE));
    EXPECT_EQ(buttons[1].nId, static_cast<UINT>(SC_MAXIMIZE));
    EXPECT_EQ(buttons[2].nId, static_cast<UINT>(SC_MINIMIZE));
    const int caption = m_hook->GetCaptionHeight();
    struct Row {
        const char* what;
        CPoint point;    // window coordinates
        LRESULT code;
    } rows[] = {
        {"caption", CPoint(200, caption / 2 + 2), HTCAPTION},
        {"client", CPoint(200, 150), HTCLIENT},
        {"close button", buttons[0].rect.CenterPoint(), HTCLOSE},
        {"maximize button", buttons[1].rect.CenterPoint(), HTMAXBUTTON},
        {"minimize button", buttons[2].rect.CenterPoint(), HTMINBUTTON},
        {"left border", CPoint(1, 150), HTLEFT},
        {"bottom-right corner", CPoint(window.right - window.left - 1, window.bottom - window.top - 1), HTBOTTOMRIGHT},
    };
    for (const Row& row : rows) {
        // WM_NCHITTEST takes screen coordinates, so window-relative points are offset by the
        // window's top-left corner.
        const LPARAM lParam = MAKELPARAM(window.left + row.point.x, window.top + row.point.y);
        EXPECT_EQ(::SendMessageW(Hwnd(), WM_NCHITTEST, 0, lParam), row.code) << row.what;
    }
    // The client area is what the border and the caption leave.
    RECT client{};
    ::GetClientRect(Hwnd(), &client);
    const int border = m_hook->GetFrameBorder();
    // The client area is the window less a border on each side, and less the caption on top and a
    // border at the bottom.
    EXPECT_EQ(client.right, window.right - window.left - 2 * border);
    EXPECT_EQ(client.bottom, window.bottom - window.top - caption - border);
}

TEST_F(SkinnedFrameTest, ClickOnTheCloseButtonSendsTheCloseCommand)
{
    // The real click has to reach this window, so it is brought to the foreground first.
    ASSERT_TRUE(testsupport::BringToForeground(Hwnd()));
    m_hook->LayoutCaptionButtons();
    RECT window{};
    ::GetWindowRect(Hwnd(), &window);
    const CPoint centre = m_hook->GetCaptionButtons()[0].rect.CenterPoint();
    ASSERT_TRUE(testsupport::MovePointerTo(POINT{window.left + centre.x, window.top + centre.y}));
    BOOL pressedWhileHeld = FALSE;
    // The lambda runs while the left button is held, catching the pressed state the hook shows
    // mid-click.
    ASSERT_TRUE(testsupport::HoldLeftButtonWhile(Hwnd(), [&] {
        pressedWhileHeld = m_hook->GetCaptionButtons()[0].bPressed;
    }));
    // SC_CLOSE arrives as a WM_SYSCOMMAND after the release; CCommandRecordingWnd records and
    // swallows it, so the window survives until TearDown.
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !m_window.commands.empty(); }));
    EXPECT_TRUE(pressedWhileHeld);
    ASSERT_EQ(m_window.commands.size(), 1u);
    EXPECT_EQ(m_window.commands[0], static_cast<WPARAM>(SC_CLOSE));
    // Once the release has been handled, the button is no longer drawn pressed.
    EXPECT_FALSE(m_hook->GetCaptionButtons()[0].bPressed);
}

// The glyph's extent: the columns holding pixels other than the background.
int GlyphWidth(const DibCanvas& canvas, COLORREF background)
{
    // left starts past the last column and right before the first, so a canvas with no foreground
    // pixel gives right < left and a width of 0. Foreground pixels in columns 5 to 14 give 10.
    int left = canvas.Width();
    int right = -1;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            if (canvas.At(x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < left ? 0 : right - left + 1;
}

TEST(SystemFrameThemeTest, CaptionButtonGlyphsOfNineAndElevenPixels)
{
    ThemePtr theme(CreatePaintTheme(xtpThemeDefault));
    theme->RefreshMetrics();
    // dynamic_cast gives nullptr if the default theme's frame is of another kind, which fails the
    // assertion below.
    auto* frame = dynamic_cast<CXTPRibbonSystemFrameTheme*>(theme->GetFramePaintManager());
    ASSERT_NE(frame, nullptr) << "themes without a frame of their own use the system-colour one";
    EXPECT_EQ(frame->m_clrActiveBorder[0], ::GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_EQ(frame->m_clrCaptionTextActive, ::GetSysColor(COLOR_CAPTIONTEXT));

    // A background the caption text colour is not.
    const COLORREF text = ::GetSysColor(COLOR_CAPTIONTEXT);
    // Magenta, unless the caption text is magenta, then green, so glyph pixels never match the
    // background.
    const COLORREF background = text == RGB(255, 0, 255) ? RGB(0, 255, 0) : RGB(255, 0, 255);
    int widths[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        // Widths 20 and 21 sit on either side of the size step: GetCaptionGlyphSize gives 9 for 20
        // and 11 for 21.
        const int width = 20 + i;
        DibCanvas canvas(width, 20);
        HBRUSH brush = ::CreateSolidBrush(background);
        const RECT all = {0, 0, width, 20};
        ::FillRect(canvas.DC(), &all, brush);
        ::DeleteObject(brush);
        CDC dc;
        // The canvas's DC is attached only for the call and detached afterwards, so the CDC's
        // destructor does not delete a DC the canvas owns.
        dc.Attach(canvas.DC());
        frame->DrawFrameCaptionButton(&dc, CRect(0, 0, width, 20), SC_CLOSE, FALSE, FALSE, TRUE);
        dc.Detach();
        widths[i] = GlyphWidth(canvas, background);
    }
    // The checks use ranges up to two columns over the nominal glyph size rather than exact
    // widths.
    EXPECT_GE(widths[0], 9);
    EXPECT_LE(widths[0], 11) << "20 pixels: the 9-pixel glyph";
    EXPECT_GE(widths[1], 11) << "21 pixels: the 11-pixel glyph";
    EXPECT_LE(widths[1], 13);
    EXPECT_EQ(CXTPRibbonSystemFrameTheme::GetCaptionGlyphSize(20), 9);
    EXPECT_EQ(CXTPRibbonSystemFrameTheme::GetCaptionGlyphSize(21), 11);
}

}    // namespace
