// The frame-skin hook's operations on real windows: styles, the caption rule with and without a
// ribbon that paints the caption, the idle update it asks for, and the region and border it keeps
// for the frame's size.

#include "toolkit/commandbars/XTPFrameSkinHook.h"

#include "framework/window/FrameWnd.h"
#include "framework/window/Wnd.h"

#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A hook whose ribbon answers are the test's.
class RibbonHook : public CXTPFrameSkinHook {
public:
    using CXTPFrameSkinHook::CXTPFrameSkinHook;
    BOOL captionRibbon = FALSE;
    int ribbonCaption = 0;
    int redraws = 0;
    bool regionAsked = false;

protected:
    BOOL HasCaptionRibbon() const override { return captionRibbon; }
    BOOL HasRibbon() const override { return captionRibbon; }
    int GetRibbonCaptionHeight() const override { return ribbonCaption; }
    void RedrawRibbon() override { ++redraws; }
    HRGN CalcFrameRegion(CSize size) const override
    {
        const_cast<RibbonHook*>(this)->regionAsked = true;
        return ::CreateRoundRectRgn(0, 0, size.cx + 1, size.cy + 1, 9, 9);
    }
};

// A window that records the messages the hook makes it receive.
class CRecordingWnd : public CWnd {
public:
    std::vector<UINT> received;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SIZE || message == WM_IDLEUPDATECMDUI)
            received.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class FrameSkinHookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const RECT rect = {60, 60, 460, 360};
        ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), L"Skinned", WS_OVERLAPPEDWINDOW | WS_VISIBLE, rect,
                                    nullptr, 0));
    }
    void TearDown() override
    {
        window.DestroyWindow();
        testsupport::PumpPending();
    }

    CRecordingWnd window;
};

} // namespace

TEST_F(FrameSkinHookTest, StylesAndTheCaptionRule)
{
    RibbonHook hook(&window, nullptr);
    EXPECT_EQ(static_cast<DWORD>(::GetWindowLongW(window.GetSafeHwnd(), GWL_STYLE)), hook.GetStyle());
    EXPECT_EQ(static_cast<DWORD>(::GetWindowLongW(window.GetSafeHwnd(), GWL_EXSTYLE)), hook.GetStyle(TRUE));
    EXPECT_FALSE(hook.IsMaximizedMdiChild());
    EXPECT_EQ(nullptr, hook.GetPaintManager());
    EXPECT_EQ(nullptr, hook.GetFramePaintManager());

    // Without a ribbon the caption is the standard one, and its height the system's plus the border.
    EXPECT_TRUE(hook.IsCaptionStandard());
    EXPECT_EQ(::GetSystemMetrics(SM_CYCAPTION) + hook.GetFrameBorder(), hook.GetCaptionHeight());

    // A ribbon that paints the caption takes it over, with its own height.
    hook.captionRibbon = TRUE;
    hook.ribbonCaption = 44;
    EXPECT_FALSE(hook.IsCaptionStandard());
    EXPECT_EQ(44 + hook.GetFrameBorder(), hook.GetCaptionHeight());

    // No window: no style, and the operations do nothing.
    RibbonHook alone(nullptr, nullptr);
    EXPECT_EQ(0u, alone.GetStyle());
    alone.PostIdleUpdate();
    alone.RecalcFrame();
    alone.UpdateFrameRegion(TRUE);
    int height = 0;
    EXPECT_FALSE(alone.GetStatusBarHeight(height));
}

TEST_F(FrameSkinHookTest, IdleUpdateAndRecalcReachTheWindow)
{
    RibbonHook hook(&window, nullptr);
    hook.PostIdleUpdate();
    EXPECT_TRUE(hook.IsUpdatePending());
    EXPECT_TRUE(testsupport::PumpUntil([&] {
        return std::find(window.received.begin(), window.received.end(), WM_IDLEUPDATECMDUI) != window.received.end();
    }));

    window.received.clear();
    hook.RecalcFrame();
    EXPECT_FALSE(hook.IsUpdatePending());
    EXPECT_EQ(CSize(0, 0), hook.GetLastFrameSize());
    EXPECT_NE(std::find(window.received.begin(), window.received.end(), static_cast<UINT>(WM_SIZE)),
              window.received.end())
        << "a window that is no frame gets WM_SIZE";
    EXPECT_EQ(1, hook.redraws);
}

// The border comes from AdjustWindowRectEx of the window's styles; a maximized window is cut to its
// client-side rectangle, another one gets the frame paint manager's region.
TEST_F(FrameSkinHookTest, TheRegionFollowsTheFramesSizeAndState)
{
    RibbonHook hook(&window, nullptr);
    RECT adjusted = {0, 0, 400, 300};
    ::AdjustWindowRectEx(&adjusted, hook.GetStyle(), FALSE, hook.GetStyle(TRUE));

    hook.SetFrameRegion(400, 300, FALSE);
    EXPECT_EQ(-adjusted.left, hook.GetFrameBorder());
    EXPECT_EQ(CSize(400, 300), hook.GetLastFrameSize());
    EXPECT_TRUE(hook.regionAsked);
    RECT box = {};
    EXPECT_NE(ERROR, ::GetWindowRgnBox(window.GetSafeHwnd(), &box));
    EXPECT_EQ(400, box.right - box.left);

    ::SetWindowLongW(window.GetSafeHwnd(), GWL_STYLE, ::GetWindowLongW(window.GetSafeHwnd(), GWL_STYLE) | WS_MAXIMIZE);
    hook.regionAsked = false;
    hook.SetFrameRegion(400, 300, TRUE);
    EXPECT_FALSE(hook.regionAsked);
    const int border = hook.GetFrameBorder();
    ASSERT_NE(ERROR, ::GetWindowRgnBox(window.GetSafeHwnd(), &box));
    EXPECT_EQ(border, box.left);
    EXPECT_EQ(border, box.top);
    EXPECT_EQ(400 - border, box.right);
    EXPECT_EQ(300 - border, box.bottom);

    // Composed on glass a frame that is maximized keeps its border; one that is not gets 4.
    hook.SetDwmEnabled(TRUE);
    ::SetWindowLongW(window.GetSafeHwnd(), GWL_STYLE, ::GetWindowLongW(window.GetSafeHwnd(), GWL_STYLE) & ~WS_MAXIMIZE);
    hook.SetFrameRegion(410, 300, FALSE);
    EXPECT_EQ(4, hook.GetFrameBorder());
}
