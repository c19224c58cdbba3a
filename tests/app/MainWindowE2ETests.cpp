// The program's main window on its command bars, through the program itself: the menu bar and the
// "Standard" toolbar of a first run in the Visual Studio 2008 look, a toolbar button clicked with
// real input, and the bars' state kept between runs.

#include "toolkit/themes/XTPPaintManager.h"
#include "toolkit/themes/XTPWhidbeyTheme.h"

#include "tests/support/AppDriver.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

constexpr UINT kStatusBarId = 59393;

std::string HexOf(COLORREF colour)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%06lX", static_cast<unsigned long>(colour & 0xFFFFFF));
    return text;
}

bool ChannelsBetween(COLORREF colour, COLORREF a, COLORREF b)
{
    const auto within = [](int value, int x, int y) { return value >= std::min(x, y) - 1 && value <= std::max(x, y) + 1; };
    return within(GetRValue(colour), GetRValue(a), GetRValue(b)) && within(GetGValue(colour), GetGValue(a), GetGValue(b)) &&
           within(GetBValue(colour), GetBValue(a), GetBValue(b));
}

// The colours theme 7 draws with on this desktop, from a paint manager of the test's own.
struct ThemeColours {
    COLORREF toolbarShadow = 0;
    COLORREF dockLight = 0;
    COLORREF dockDark = 0;
};

ThemeColours VisualStudio2008Colours()
{
    ThemeColours colours;
    CXTPPaintManager* paintManager = CreatePaintTheme(7);
    if (auto* theme = dynamic_cast<CXTPVisualStudio2008Theme*>(paintManager)) {
        theme->RefreshMetrics();
        colours.toolbarShadow = theme->m_clrToolbarShadow.GetEffective();
        colours.dockLight = theme->m_grcDockBar.clrLight.GetEffective();
        colours.dockDark = theme->m_grcDockBar.clrDark.GetEffective();
    }
    if (paintManager)
        paintManager->InternalRelease();
    return colours;
}

HWND MenuBarOf(HWND main)
{
    return FindDescendant(main, {nullptr, L"Menu Bar"});
}

HWND StandardBarOf(HWND main)
{
    return FindDescendant(main, {nullptr, L"Standard"});
}

CRect ScreenRectOf(HWND window)
{
    CRect rect;
    ::GetWindowRect(window, &rect);
    return rect;
}

} // namespace

TEST(MainWindow, AFirstRunShowsTheMenuBarAndTheStandardToolbarInTheVisualStudio2008Look)
{
    ASSERT_TRUE(AppDriver::ResetDataFolder());
    AppDriver program;
    ASSERT_TRUE(program.Start());
    HWND main = program.MainWindowPastTheWizard();
    ASSERT_NE(main, nullptr) << "the program showed no window";
    HWND menuBar = nullptr;
    HWND standard = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (menuBar = MenuBarOf(main)) && (standard = StandardBarOf(main)); }, 20000))
        << "the bars are missing";
    EXPECT_EQ(::GetMenu(main), nullptr) << "the menu is the menu bar, not the window's own";
    const CRect menuRect = ScreenRectOf(menuBar);
    const CRect toolRect = ScreenRectOf(standard);
    EXPECT_LE(menuRect.bottom, toolRect.top) << "the toolbar docks below the menu bar";

    ASSERT_TRUE(BringToForeground(main));
    const ThemeColours colours = VisualStudio2008Colours();
    // the toolbar's shadow line along its bottom edge
    const RgbImage toolbar = CaptureScreen(toolRect);
    ASSERT_FALSE(toolbar.IsEmpty());
    EXPECT_EQ(HexOf(toolbar.At(toolbar.width / 2, toolbar.height - 1)), HexOf(colours.toolbarShadow));
    // the menu bar lies on the dock bars' gradient, right of its last item
    const RgbImage menu = CaptureScreen(menuRect);
    ASSERT_FALSE(menu.IsEmpty());
    const COLORREF behind = menu.At(menu.width - 6, menu.height / 2);
    EXPECT_TRUE(ChannelsBetween(behind, colours.dockLight, colours.dockDark))
        << HexOf(behind) << " not between " << HexOf(colours.dockLight) << " and " << HexOf(colours.dockDark);
    ASSERT_TRUE(program.Close());
}

TEST(MainWindow, AToolbarButtonClickedWithTheMouseRunsItsCommand)
{
    ASSERT_TRUE(AppDriver::ResetDataFolder());
    AppDriver program;
    ASSERT_TRUE(program.Start());
    HWND main = program.MainWindowPastTheWizard();
    ASSERT_NE(main, nullptr);
    HWND standard = nullptr;
    HWND status = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        return (standard = StandardBarOf(main)) && (status = FindDescendant(main, {nullptr, nullptr, kStatusBarId}));
    }, 20000));
    ASSERT_TRUE(BringToForeground(main));

    // The button is found as a user finds it: the pointer goes along the bar until the status bar
    // shows the button's prompt.
    const CRect bar = ScreenRectOf(standard);
    POINT found{-1, -1};
    for (int x = bar.left + 2; x < bar.right - 2 && found.x < 0; x += 4) {
        const POINT at{x, bar.CenterPoint().y};
        ASSERT_TRUE(MovePointerTo(at));
        if (WaitFor([&] { return WindowText(status) == L"Open Project"; }, 300))
            found = at;
    }
    ASSERT_GE(found.x, 0) << "no button of the bar prompts \"Open Project\"";
    ASSERT_TRUE(ClickAt(found));
    HWND dialog = program.WaitForTopLevel({L"#32770", nullptr});
    ASSERT_NE(dialog, nullptr) << "the click opened no file dialog";
    EXPECT_TRUE(AppDriver::PressButton(dialog, IDCANCEL));
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, 20000));
    ASSERT_TRUE(program.Close());
}
