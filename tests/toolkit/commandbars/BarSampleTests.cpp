// The command-bar sample run as its own process: its frame comes up as a command-bar site with the
// four dock bars, its accelerators still reach the frame, and closing it saves the command bars'
// options into its profile, which the next start reads back.

#include "barsample/BarSampleResource.h"

#include "tests/support/AppDriver.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include "CommandBarsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using testsupport::WaitFor;
using testsupport::WindowText;

const CString kProfileKey = CString(L"Software\\") + BARSAMPLE_REGISTRY_KEY + L"\\" + BARSAMPLE_APP_NAME;

CString SamplePath()
{
    return testsupport::ModuleFolder() + L"\\toolkit_commandbars_sample.exe";
}

// The sample frame's count of Count commands (its window property; 0 before the first).
int CountsOf(HWND frame)
{
    return static_cast<int>(reinterpret_cast<INT_PTR>(::GetPropW(frame, BARSAMPLE_COUNT_PROP)));
}

bool ToForeground(HWND window)
{
    return WaitFor(
        [&] {
            ::SetForegroundWindow(window);
            return ::GetForegroundWindow() == window;
        },
        20000);
}

} // namespace

TEST(BarSampleTest, TheFrameIsASiteWhoseOptionsSurviveARestart)
{
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kProfileKey);
    const CString optionsKey = kProfileKey + L"\\" + BARSAMPLE_PROFILE_NAME + L"-Options";

    testsupport::AppDriver sample;
    ASSERT_TRUE(sample.StartProgram(SamplePath()));
    HWND frame = sample.WaitForMainWindow();
    ASSERT_NE(nullptr, frame);
    // The frame shows before its title is set from the document string: wait for it.
    EXPECT_TRUE(WaitFor([&] { return WindowText(frame) == L"Bar Sample"; }, 20000))
        << testsupport::Utf8(WindowText(frame).c_str());
    struct DockBar {
        const wchar_t* name;
        int id;
    };
    for (const DockBar& dock : {DockBar{L"xtpBarTop", 59419}, DockBar{L"xtpBarBottom", 59422},
                                DockBar{L"xtpBarLeft", 59420}, DockBar{L"xtpBarRight", 59421}}) {
        HWND window = ::FindWindowExW(frame, nullptr, L"XTPDockBar", dock.name);
        EXPECT_NE(nullptr, window) << testsupport::Utf8(dock.name);
        EXPECT_EQ(dock.id, ::GetDlgCtrlID(window)) << testsupport::Utf8(dock.name);
    }

    // The frame's accelerator, through the site's key handling.
    HWND status = ::GetDlgItem(frame, 0xE801);
    ASSERT_NE(nullptr, status);
    ASSERT_TRUE(ToForeground(frame));
    testsupport::PressKeys({VK_CONTROL, 'K'});
    EXPECT_TRUE(WaitFor([&] { return WindowText(status) == L"Count 1"; }, 20000)) << "Ctrl+K did not count";

    ASSERT_TRUE(sample.Close());
    DWORD code = 0;
    ASSERT_TRUE(sample.WaitForExit(0, &code));
    EXPECT_EQ(static_cast<DWORD>(BARSAMPLE_EXIT_BASE + 1), code);
    const std::set<std::wstring> saved = RegistryValueNames(optionsKey);
    EXPECT_EQ(1u, saved.count(L"Schema")) << "closing saved no options";
    EXPECT_EQ(1u, saved.count(L"LargeIcons"));

    // A second start reads them and saves them again on closing.
    testsupport::AppDriver again;
    ASSERT_TRUE(again.StartProgram(SamplePath()));
    ASSERT_NE(nullptr, again.WaitForMainWindow());
    ASSERT_TRUE(again.Close());
    ASSERT_TRUE(again.WaitForExit(0, &code));
    EXPECT_EQ(static_cast<DWORD>(BARSAMPLE_EXIT_BASE), code);
    EXPECT_EQ(saved, RegistryValueNames(optionsKey));
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kProfileKey);
}

namespace {

// The shown popup bar among the thread's windows (popup bars are top-level windows).
HWND FindShownPopupBar(DWORD thread)
{
    HWND found = nullptr;
    ::EnumThreadWindows(
        thread,
        [](HWND window, LPARAM param) -> BOOL {
            wchar_t name[64] = {};
            ::GetClassNameW(window, name, 64);
            if (std::wstring(name) != L"XTPPopupBar" || !::IsWindowVisible(window))
                return TRUE;
            *reinterpret_cast<HWND*>(param) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

} // namespace

TEST(BarSampleTest, TheMenuBarAndAToolbarTakeClicks)
{
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kProfileKey);
    testsupport::AppDriver sample;
    ASSERT_TRUE(sample.StartProgram(SamplePath(), L"/bars"));
    HWND frame = sample.WaitForMainWindow();
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(nullptr, ::GetMenu(frame)) << "the menu bar took the frame's menu";
    HWND top = ::FindWindowExW(frame, nullptr, L"XTPDockBar", L"xtpBarTop");
    ASSERT_NE(nullptr, top);
    HWND menuBar = ::FindWindowExW(top, nullptr, L"XTPToolBar", L"Menu Bar");
    HWND standard = ::FindWindowExW(top, nullptr, L"XTPToolBar", L"Standard");
    ASSERT_NE(nullptr, menuBar);
    ASSERT_NE(nullptr, standard);
    EXPECT_NE(nullptr, ::FindWindowExW(top, nullptr, L"XTPToolBar", L"Second"));
    HWND status = ::GetDlgItem(frame, 0xE801);
    ASSERT_NE(nullptr, status);
    ASSERT_TRUE(ToForeground(frame));

    // "&File" is the bar's first title, just past the gripper.
    RECT bar{};
    ::GetWindowRect(menuBar, &bar);
    const POINT title = {bar.left + 22, (bar.top + bar.bottom) / 2};
    ASSERT_TRUE(testsupport::ClickAt(title));
    const DWORD thread = ::GetWindowThreadProcessId(frame, nullptr);
    HWND popup = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (popup = FindShownPopupBar(thread)) != nullptr; }, 20000));
    RECT placed{};
    ::GetWindowRect(popup, &placed);
    EXPECT_GT(placed.top, title.y) << "the popup opens under its title";
    EXPECT_LE(placed.top, bar.bottom + 2);
    EXPECT_LE(placed.left, title.x);

    // The "&Count" item, the popup's first: found by moving down the popup until the status bar
    // shows its prompt. A busy popup may see the pointer only once it is past Count; the prompt of
    // the item below ("&Orphan") then sends it back up, a pixel at a time. The status bar shows
    // the prompt of the last move the sample took, which need not be the last one made: each
    // point waits long for a prompt, so that the pointer is not taken on down past Count before
    // the prompt of a point on it arrives (a click there would go to the item below).
    POINT item = {placed.left + 40, placed.top + 2};
    bool onCount = false;
    bool past = false;
    for (int step = 0; step < 400 && !onCount && item.y >= placed.top && item.y < placed.bottom; ++step) {
        ASSERT_TRUE(testsupport::MovePointerTo(item));
        std::wstring shown;
        WaitFor(
            [&] {
                shown = WindowText(status);
                return shown == L"Counts one more" || (!past && shown == L"Has no handler");
            },
            past ? 300 : 3000);
        onCount = shown == L"Counts one more";
        past = past || shown == L"Has no handler";
        if (!onCount)
            item.y += past ? -1 : 4;
    }
    ASSERT_TRUE(onCount) << "no item of the popup showed the prompt of Count";
    ASSERT_TRUE(testsupport::ClickAt(item));
    EXPECT_TRUE(WaitFor([&] { return !::IsWindowVisible(popup); }, 20000));
    // The popup goes before its command runs and the menu's tracking ends: a click sent then,
    // while the sample still works on the menu's end, lost its release (the button was pressed,
    // the release came outside it). The next click waits for the command. (Read from the
    // frame's count: the status bar shows "Count 1" only until the next prompt.)
    EXPECT_TRUE(WaitFor([&] { return CountsOf(frame) == 1; }, 20000))
        << "the menu's Count did not count: " << testsupport::Utf8(WindowText(status).c_str());

    // The first button of "Standard" counts as well: two commands in all (the frame's count and
    // the exit code count both).
    RECT buttons{};
    ::GetWindowRect(standard, &buttons);
    ASSERT_TRUE(testsupport::ClickAt({buttons.left + 20, (buttons.top + buttons.bottom) / 2}));
    EXPECT_TRUE(WaitFor([&] { return CountsOf(frame) == 2; }, 20000))
        << "the button did not count: " << testsupport::Utf8(WindowText(status).c_str());

    ASSERT_TRUE(sample.Close());
    DWORD code = 0;
    ASSERT_TRUE(sample.WaitForExit(0, &code));
    EXPECT_EQ(static_cast<DWORD>(BARSAMPLE_EXIT_BASE + 2), code);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kProfileKey);
}
