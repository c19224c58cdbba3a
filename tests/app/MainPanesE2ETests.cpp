// The main window's docking panes through the program itself: the first start's arrangement (the
// tree docked along the left edge, the output only a tab on the bottom edge until a line comes),
// the output pane docked back by a caption double-click and refusing to float, the tree pane's
// width set with the mouse and kept across a restart, a damaged saved layout, and saved layouts
// whose sizes and limits would leave the view or a pane without room.

#include "tests/support/AppDriver.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

constexpr int kPanesStatusBarId = 59393;

std::string PanesRectText(const RECT& rect)
{
    return "(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " + std::to_string(rect.right) +
           ", " + std::to_string(rect.bottom) + ")";
}

CRect PanesScreenRect(HWND window)
{
    CRect rect;
    ::GetWindowRect(window, &rect);
    return rect;
}

CRect PanesClientOnScreen(HWND window)
{
    CRect rect;
    ::GetClientRect(window, &rect);
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The visible window of the class below main whose rectangle passes the test; null when none.
template <class Test>
HWND PanesFindWindow(HWND parent, const wchar_t* className, const Test& test)
{
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[64] = {};
        ::GetClassNameW(child, name, 64);
        if (::IsWindowVisible(child) && _wcsicmp(name, className) == 0 && test(PanesScreenRect(child)))
            return child;
        if (HWND found = PanesFindWindow(child, className, test))
            return found;
    }
    return nullptr;
}

// The classes of the windows below parent, depth-first, for failure messages.
std::string PanesChildClasses(HWND parent)
{
    std::string text;
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[64] = {};
        ::GetClassNameW(child, name, 64);
        text += Utf8(name) + "#" + std::to_string(::GetDlgCtrlID(child)) + (::IsWindowVisible(child) ? "" : "(hidden)");
        const std::string below = PanesChildClasses(child);
        text += below.empty() ? " " : " [" + below + "] ";
    }
    return text;
}

HWND AutoHidePanelOf(HWND main)
{
    return PanesFindWindow(main, L"XTPDockingPaneAutoHidePanel", [](const CRect&) { return true; });
}

// The frame's client area between the command bars and the status bar, on the screen.
CRect WorkArea(HWND main)
{
    CRect area = PanesClientOnScreen(main);
    if (HWND status = FindDescendant(main, {nullptr, nullptr, kPanesStatusBarId}))
        area.bottom = PanesScreenRect(status).top;
    return area;
}

// What a first start shows: the tree docked along the work area's left edge over most of its
// height, the output list not shown, and the auto-hide panel along the bottom edge holding its
// tab. Empty when all holds, else what did not.
std::string FirstRunLookProblems(HWND main)
{
    HWND tree = WaitForPackagesTree(main);
    if (!tree)
        return "no packages tree";
    const CRect area = WorkArea(main);
    const CRect treeRect = PanesScreenRect(tree);
    std::string problems;
    if (std::abs(treeRect.left - area.left) > 6 || treeRect.Width() < 150 || treeRect.Width() > 210 ||
        treeRect.Height() < area.Height() / 2)
        problems += "the tree is at " + PanesRectText(treeRect) + " in " + PanesRectText(area) + "; ";
    HWND list = FindOutputList(main);
    if (list && ::IsWindowVisible(list))
        problems += "the output list shows at " + PanesRectText(PanesScreenRect(list)) + "; ";
    HWND panel = AutoHidePanelOf(main);
    if (!panel)
        return problems + "no auto-hide panel";
    const CRect panelRect = PanesScreenRect(panel);
    if (std::abs(panelRect.bottom - area.bottom) > 6 || panelRect.Width() < area.Width() * 8 / 10 ||
        panelRect.Height() > 40 || panelRect.top < treeRect.bottom - 2)
        problems += "the auto-hide panel is at " + PanesRectText(panelRect) + " in " + PanesRectText(area);
    return problems;
}

// Waits until the output list is fully out (or docked): shown at more than a sliver, and inside
// the work area, which a list still sliding is not (it moves in from the far edge). False, with
// where it was, after the time-out.
::testing::AssertionResult WaitForOutputShown(HWND main, HWND list)
{
    CRect rect;
    CRect area;
    const bool shown = WaitFor(
        [&] {
            rect = PanesScreenRect(list);
            area = WorkArea(main);
            return ::IsWindowVisible(list) && rect.Height() > 40 && rect.left >= area.left && rect.right <= area.right &&
                   rect.top >= area.top && rect.bottom <= area.bottom;
        },
        20000);
    if (shown)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the output list is at " << PanesRectText(rect) << " in the work area "
                                         << PanesRectText(area) << (::IsWindowVisible(list) ? "" : ", hidden");
}

// The tabbed container holding window, and a point on its caption (left of its buttons).
HWND ContainerOf(HWND window)
{
    for (HWND parent = ::GetParent(window); parent; parent = ::GetParent(parent)) {
        wchar_t name[64] = {};
        ::GetClassNameW(parent, name, 64);
        if (_wcsicmp(name, L"XTPDockingPaneTabbedContainer") == 0)
            return parent;
    }
    return nullptr;
}

// Waits until the output's tab group stands in its place, and gives its rectangle and the list's:
// fully out against the auto-hide panel while it is slid out, else docked along the work area's
// bottom edge. The frame lays its panes out again at its next idle time (a panel or a bar that
// changed its size), and the group moves with that: a point taken on its caption a moment before
// then falls on the list, or on a group still being put in place. False, with where it was, after
// the time-out.
::testing::AssertionResult WaitForOutputPlaced(HWND main, HWND list, CRect& outer, CRect& inner)
{
    CRect area;
    CRect panel;
    const bool placed = WaitFor(
        [&] {
            HWND container = ContainerOf(list);
            if (!container || !::IsWindowVisible(list) || !::IsWindowVisible(container))
                return false;
            outer = PanesScreenRect(container);
            inner = PanesScreenRect(list);
            area = WorkArea(main);
            HWND autoHide = AutoHidePanelOf(main);
            panel = autoHide ? PanesScreenRect(autoHide) : CRect();
            if (outer.left < area.left || outer.right > area.right || outer.top < area.top ||
                outer.bottom > area.bottom || outer.Width() < area.Width() / 2 || inner.top - outer.top < 8 ||
                inner.bottom > outer.bottom || inner.Height() < 40)
                return false;
            if (autoHide)
                return std::abs(outer.bottom - panel.top) <= 2 && std::abs(panel.bottom - area.bottom) <= 6;
            return outer.bottom >= area.bottom - 6 && outer.top > area.CenterPoint().y;
        },
        20000);
    if (placed)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the output's group is at " << PanesRectText(outer) << ", its list at "
                                         << PanesRectText(inner) << ", the auto-hide panel at " << PanesRectText(panel)
                                         << " in the work area " << PanesRectText(area);
}

// Slides the output pane out with the keyboard focus in it and the main window in the foreground,
// and waits until it is fully out. A slid-out pane that holds neither the focus nor the pointer
// slides back in after a moment: when the line that showed it came before the window was
// activated, the activation took the focus back to the view, and under load the pane was on its
// way back in by the time a click reached its caption. False, with what did not hold, after the
// time-out.
::testing::AssertionResult HoldOutputOut(AppDriver& program, HWND main, HWND& list)
{
    if (!BringToForeground(main))
        return ::testing::AssertionFailure() << "the main window did not come to the foreground";
    // a lParam of 1 only shows the pane, with the focus in it
    if (!program.SendOutputLine(L"", 1))
        return ::testing::AssertionFailure() << "the program did not take the request to show the output";
    if (!WaitFor([&] { return (list = FindOutputList(main)) != nullptr; }, 20000))
        return ::testing::AssertionFailure() << "showing the output made no output list";
    HWND focus = nullptr;
    const DWORD thread = ::GetWindowThreadProcessId(main, nullptr);
    const bool focused = WaitFor(
        [&] {
            GUITHREADINFO info{};
            info.cbSize = sizeof(info);
            focus = ::GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
            HWND container = ContainerOf(list);
            return focus && (focus == list || (container && (focus == container || ::IsChild(container, focus))));
        },
        20000);
    if (!focused) {
        wchar_t name[64] = {};
        if (focus)
            ::GetClassNameW(focus, name, 64);
        return ::testing::AssertionFailure() << "the output pane did not take the focus; it is in "
                                             << (focus ? Utf8(name) : std::string("no window"));
    }
    return WaitForOutputShown(main, list);
}

bool DoubleClickCaptionOf(HWND main, HWND list)
{
    CRect outer;
    CRect inner;
    if (!WaitForOutputPlaced(main, list, outer, inner))
        return false;
    const POINT caption = {outer.left + outer.Width() / 4, (outer.top + inner.top) / 2};
    // Both clicks in one batch of input: sent one after the other, on a loaded machine they can
    // land further apart than the double-click time, and the pane then sees two single clicks.
    return ButtonEventsAt(caption, {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
}

bool ProgramHasFloatingWindow(const AppDriver& program)
{
    for (HWND window : program.TopLevelWindows()) {
        wchar_t name[64] = {};
        ::GetClassNameW(window, name, 64);
        if (_wcsicmp(name, L"XTPDockingPaneMiniWnd") == 0)
            return true;
    }
    return false;
}

// Makes the saved layout unreadable: every value under the program's "DockingPaneLayouts"
// branch becomes a few bytes of nothing in particular. False when closing saved no layout.
bool DamageSavedLayout()
{
    const CString root = AppDriver::ProgramKey() + L"\\DockingPaneLayouts";
    std::vector<std::wstring> pending = {root.GetString()};
    int damaged = 0;
    while (!pending.empty()) {
        const std::wstring path = pending.back();
        pending.pop_back();
        HKEY key = nullptr;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
            continue;
        std::vector<std::wstring> values;
        for (DWORD i = 0;; ++i) {
            wchar_t name[256];
            DWORD length = 256;
            if (::RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            pending.push_back(path + L"\\" + name);
        }
        for (DWORD i = 0;; ++i) {
            wchar_t name[256];
            DWORD length = 256;
            if (::RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            values.push_back(name);
        }
        const BYTE garbage[] = {0xFF, 0x07, 0x00, 0x41};
        for (const std::wstring& value : values) {
            if (::RegSetValueExW(key, value.c_str(), 0, REG_BINARY, garbage, sizeof(garbage)) == ERROR_SUCCESS)
                ++damaged;
        }
        ::RegCloseKey(key);
    }
    return damaged > 0;
}

// The program's saved layout: "DockingPaneLayouts\NormalLayout" under its key.
CString SavedLayoutKey()
{
    return AppDriver::ProgramKey() + L"\\DockingPaneLayouts\\NormalLayout";
}

bool ReadSavedNumber(const CString& section, const wchar_t* name, DWORD& value)
{
    DWORD size = sizeof(value);
    return ::RegGetValueW(HKEY_CURRENT_USER, SavedLayoutKey() + L"\\" + section, name, RRF_RT_REG_DWORD, nullptr,
                          &value, &size) == ERROR_SUCCESS;
}

bool WriteSavedNumber(const CString& section, const wchar_t* name, DWORD value)
{
    return ::RegSetKeyValueW(HKEY_CURRENT_USER, SavedLayoutKey() + L"\\" + section, name, REG_DWORD, &value,
                             sizeof(value)) == ERROR_SUCCESS;
}

// The sections of the saved layout that hold the pane with that id and its tab group ("Pane-3",
// "Pane-5"); empty when the layout has none.
struct SavedPaneSections {
    CString pane;
    CString group;
};

SavedPaneSections FindSavedPane(int id)
{
    SavedPaneSections found;
    DWORD count = 0;
    if (!ReadSavedNumber(L"Summary", L"Panes", count))
        return found;
    auto section = [](DWORD number) {
        CString name;
        name.Format(L"Pane-%u", number);
        return name;
    };
    DWORD paneNumber = 0;
    for (DWORD i = 1; i <= count && !paneNumber; ++i) {
        DWORD type = 99;
        DWORD paneId = 0;
        if (ReadSavedNumber(section(i), L"Type", type) && type == 0 && ReadSavedNumber(section(i), L"ID", paneId) &&
            paneId == static_cast<DWORD>(id))
            paneNumber = i;
    }
    if (!paneNumber)
        return found;
    found.pane = section(paneNumber);
    for (DWORD i = 1; i <= count && found.group.IsEmpty(); ++i) {
        DWORD type = 99;
        DWORD tabs = 0;
        if (!ReadSavedNumber(section(i), L"Type", type) || type != 1 || !ReadSavedNumber(section(i), L"Panes", tabs))
            continue;
        for (DWORD tab = 1; tab <= tabs; ++tab) {
            DWORD number = 0;
            if (ReadSavedNumber(section(i), section(tab), number) && number == paneNumber)
                found.group = section(i);
        }
    }
    return found;
}

// Empty when the program shows its view and both panes so that they can be used: the first
// start's arrangement, a view with room, the output sliding out at more than a sliver for a line,
// and the program answering messages. Else what did not hold.
std::string UsableProblems(AppDriver& program, HWND main)
{
    std::string problems;
    if (!WaitFor([&] { return (problems = FirstRunLookProblems(main)).empty(); }, 20000))
        return problems;
    HWND view = FindDescendant(main, {nullptr, nullptr, 0xE900});
    if (!view)
        return "no view";
    const CRect viewRect = PanesScreenRect(view);
    if (viewRect.Width() < 200 || viewRect.Height() < 150)
        return "the view is at " + PanesRectText(viewRect);
    if (!program.SendOutputLine(L"> a line"))
        return "the program did not take an output line";
    HWND list = nullptr;
    if (!WaitFor([&] { return (list = FindOutputList(main)) != nullptr; }, 20000))
        return "the line made no output list";
    const ::testing::AssertionResult shown = WaitForOutputShown(main, list);
    if (!shown)
        return shown.message();
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &answer))
        return "the program does not answer";
    return {};
}

} // namespace

// Saved values that no arrangement made on screen has: each is refused or brought within what a
// window can be as the layout loads, and the program starts with its view and both panes usable,
// closes normally, and starts usable again (it never saves back an arrangement without room).
TEST(MainPanes, ASavedLayoutThatWouldLeaveAPaneOrTheViewWithoutRoomGivesAUsableWindowAtEveryStart)
{
    struct DamagedState {
        const char* name;
        std::function<bool()> damage;
    };
    const DamagedState states[] = {
        // (the view was laid out at x = 32767 and the tree pane was 32767 pixels wide)
        {"the tree pane's maximum width below zero",
         [] { return WriteSavedNumber(FindSavedPane(4000).pane, L"MaxTrackX", static_cast<DWORD>(-5)); }},
        // (the tree pane was gone)
        {"the tree's tab group 0 wide", [] { return WriteSavedNumber(FindSavedPane(4000).group, L"DockingCX", 0); }},
        // (the view was left 60 pixels)
        {"the tree's tab group two billion wide",
         [] { return WriteSavedNumber(FindSavedPane(4000).group, L"DockingCX", 0x7FFFFFFF); }},
        // (the output slid out a few pixels high)
        {"the output pane two billion high",
         [] { return WriteSavedNumber(FindSavedPane(4001).pane, L"DockingCY", 0x7FFFFFFF); }},
    };
    for (const DamagedState& state : states) {
        SCOPED_TRACE(state.name);
        ASSERT_TRUE(AppDriver::ResetDataFolder());
        {
            AppDriver program;
            ASSERT_TRUE(program.Start());
            ASSERT_NE(program.MainWindowPastTheWizard(), nullptr);
            ASSERT_TRUE(program.Close());
        }
        ASSERT_TRUE(state.damage()) << "the saved layout lacks what to damage";
        for (const char* start : {"first start", "next start"}) {
            SCOPED_TRACE(start);
            AppDriver program;
            ASSERT_TRUE(program.Start());
            HWND main = program.MainWindowPastTheWizard();
            ASSERT_NE(main, nullptr) << "the program showed no window";
            const std::string problems = UsableProblems(program, main);
            EXPECT_TRUE(problems.empty()) << problems;
            ASSERT_TRUE(program.Close());
            DWORD exitCode = 1;
            ASSERT_TRUE(program.WaitForExit(1000, &exitCode));
            EXPECT_EQ(exitCode, 0u) << "the program did not end normally";
        }
    }
}

TEST(MainPanes, AFirstStartShowsTheTreeAndAnOutputTabAndALineSlidesTheListOutWithTheLineSelected)
{
    ASSERT_TRUE(AppDriver::ResetDataFolder());
    CRect docked;
    {
        AppDriver program;
        ASSERT_TRUE(program.Start());
        HWND main = program.MainWindowPastTheWizard();
        ASSERT_NE(main, nullptr) << "the program showed no window";
        std::string problems;
        EXPECT_TRUE(WaitFor([&] { return (problems = FirstRunLookProblems(main)).empty(); }, 20000)) << problems;

        ASSERT_TRUE(program.SendOutputLine(L"> first line"));
        // (under load the list has been seen in the frame a moment after the send returned)
        HWND list = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (list = FindOutputList(main)) != nullptr; }, 20000))
            << "the line made no output list; the program " << (program.IsRunning() ? "runs" : "ended")
            << ", its frame holds: " << PanesChildClasses(main);
        EXPECT_EQ(ReadListBoxItems(list), std::vector<std::wstring>{L"> first line"});
        EXPECT_EQ(::SendMessageW(list, LB_GETCURSEL, 0, 0), 0) << "the new line is selected";
        // the slide-out keeps the list out while the list has the focus
        ASSERT_TRUE(WaitForOutputShown(main, list));

        // a lParam of 1 only shows the pane
        ASSERT_TRUE(program.SendOutputLine(L"> not added", 1));
        EXPECT_EQ(ReadListBoxItems(list).size(), 1u);

        // a caption double-click docks the slid-out pane back at the bottom edge
        ASSERT_TRUE(HoldOutputOut(program, main, list));
        ASSERT_TRUE(DoubleClickCaptionOf(main, list));
        // (docking lays the frame out at the next idle time: wait for the list's place)
        ASSERT_TRUE(WaitFor(
            [&] {
                docked = PanesScreenRect(list);
                const CRect area = WorkArea(main);
                return AutoHidePanelOf(main) == nullptr && ::IsWindowVisible(list) &&
                       docked.top > area.CenterPoint().y && docked.bottom >= area.bottom - 6;
            },
            20000))
            << "the output pane is at " << PanesRectText(docked) << (AutoHidePanelOf(main) ? ", still auto-hidden" : "");
        ASSERT_TRUE(WaitForOutputShown(main, list));
        // the output pane may not float: a second double-click leaves it where it is
        ASSERT_TRUE(DoubleClickCaptionOf(main, list));
        EXPECT_FALSE(WaitFor([&] { return ProgramHasFloatingWindow(program); }, 1500)) << "the output pane floated";
        EXPECT_EQ(PanesScreenRect(list), docked) << PanesRectText(PanesScreenRect(list));
        ASSERT_TRUE(program.Close());
    }
    // the docked output comes back docked, without any line
    AppDriver again;
    ASSERT_TRUE(again.Start());
    HWND main = again.MainWindowPastTheWizard();
    ASSERT_NE(main, nullptr);
    HWND list = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (list = FindOutputList(main)) && ::IsWindowVisible(list); }, 20000))
        << "the output pane did not come back docked";
    EXPECT_EQ(AutoHidePanelOf(main), nullptr);
    if (list) {
        EXPECT_TRUE(WaitFor([&] { return PanesScreenRect(list) == docked; }, 20000))
            << PanesRectText(PanesScreenRect(list)) << ", was " << PanesRectText(docked);
    }
    ASSERT_TRUE(again.Close());
}

TEST(MainPanes, TheTreePanesWidthSetWithTheMouseComesBackAfterARestart)
{
    ASSERT_TRUE(AppDriver::ResetDataFolder());
    int width = 0;
    {
        AppDriver program;
        ASSERT_TRUE(program.Start());
        HWND main = program.MainWindowPastTheWizard();
        ASSERT_NE(main, nullptr);
        HWND tree = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (tree = FindDescendant(main, {L"SysTreeView32", nullptr, -1})) != nullptr; },
                            20000));
        // the bar between the tree's pane and the view: tall, just right of the tree. Both are
        // read with the window in the foreground, as the press will find them: the frame lays its
        // panes out again at its next idle time.
        std::string problems;
        ASSERT_TRUE(WaitFor([&] { return (problems = FirstRunLookProblems(main)).empty(); }, 20000)) << problems;
        ASSERT_TRUE(BringToForeground(main));
        CRect before;
        HWND splitter = nullptr;
        ASSERT_TRUE(WaitFor(
            [&] {
                before = PanesScreenRect(tree);
                splitter = PanesFindWindow(main, L"XTPDockingPaneSplitter", [&](const CRect& rect) {
                    return rect.Height() > rect.Width() && rect.left >= before.right - 2 && rect.left <= before.right + 8;
                });
                return splitter != nullptr;
            },
            20000))
            << "no splitter beside the tree at " << PanesRectText(before);
        const CRect bar = PanesScreenRect(splitter);
        const POINT from = bar.CenterPoint();
        const POINT to = {from.x + 90, from.y};
        // (the release goes with a move to its point: see PressButtonAt)
        ASSERT_TRUE(MovePointerTo(from));
        ASSERT_TRUE(PressButton(MouseButton::Left, true));
        ASSERT_TRUE(MovePointerTo({from.x + 30, from.y}));
        ASSERT_TRUE(MovePointerTo(to));
        ASSERT_TRUE(PressButtonAt(to, MouseButton::Left, false));
        EXPECT_TRUE(WaitFor([&] { return PanesScreenRect(tree).Width() > before.Width() + 60; }, 20000))
            << "the tree is " << PanesScreenRect(tree).Width() << " wide, was " << before.Width();
        width = PanesScreenRect(tree).Width();
        ReleaseHeldButtons();
        ASSERT_TRUE(program.Close());
    }
    AppDriver again;
    ASSERT_TRUE(again.Start());
    HWND main = again.MainWindowPastTheWizard();
    ASSERT_NE(main, nullptr);
    HWND tree = nullptr;
    EXPECT_TRUE(WaitFor(
        [&] {
            tree = FindDescendant(main, {L"SysTreeView32", nullptr, -1});
            return tree && PanesScreenRect(tree).Width() == width;
        },
        20000))
        << "the tree came back " << (tree ? PanesScreenRect(tree).Width() : 0) << " wide, not " << width;
    ASSERT_TRUE(again.Close());
}

TEST(MainPanes, ADamagedSavedLayoutGivesTheFirstStartsPanes)
{
    ASSERT_TRUE(AppDriver::ResetDataFolder());
    {
        AppDriver program;
        ASSERT_TRUE(program.Start());
        HWND main = program.MainWindowPastTheWizard();
        ASSERT_NE(main, nullptr);
        // a layout unlike the first start's, the output docked, so that taking the damaged
        // values for a layout would show
        ASSERT_TRUE(program.SendOutputLine(L"> a line"));
        HWND list = nullptr;
        ASSERT_TRUE(HoldOutputOut(program, main, list));
        ASSERT_TRUE(DoubleClickCaptionOf(main, list));
        ASSERT_TRUE(WaitFor([&] { return AutoHidePanelOf(main) == nullptr; }, 20000)) << "the output did not dock";
        ASSERT_TRUE(program.Close());
    }
    ASSERT_TRUE(DamageSavedLayout()) << "closing saved no pane layout";
    AppDriver again;
    ASSERT_TRUE(again.Start());
    HWND main = again.MainWindowPastTheWizard();
    ASSERT_NE(main, nullptr) << "a damaged layout must not keep the program from starting";
    std::string problems;
    EXPECT_TRUE(WaitFor([&] { return (problems = FirstRunLookProblems(main)).empty(); }, 20000)) << problems;
    ASSERT_TRUE(again.Close());
}

// The tree's pane carries the title of its string resource, "Project": the tab group that holds
// it shows it as its window text (read by the system's window lists and by screen readers).
// The output pane, closed with its caption's close button, stays closed at the next start, and
// the View menu's "Output window" brings it back.
TEST(MainPanes, TheTreePaneIsTitledProjectAndAClosedOutputPaneStaysClosedUntilTheViewMenuShowsIt)
{
    constexpr UINT kShowOutputCommand = 32781;
    ASSERT_TRUE(AppDriver::ResetDataFolder());
    {
        AppDriver program;
        ASSERT_TRUE(program.Start());
        HWND main = program.MainWindowPastTheWizard();
        ASSERT_NE(main, nullptr);
        HWND tree = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (tree = FindDescendant(main, {L"SysTreeView32", nullptr, -1})) != nullptr; },
                            20000));
        HWND group = ContainerOf(tree);
        ASSERT_NE(group, nullptr) << "the tree is in no tab group";
        wchar_t title[64] = {};
        ::GetWindowTextW(group, title, 64);
        EXPECT_EQ(std::wstring(title), L"Project");

        // dock the output, then close it with the close button at the right end of its caption
        HWND list = nullptr;
        ASSERT_TRUE(HoldOutputOut(program, main, list));
        ASSERT_TRUE(DoubleClickCaptionOf(main, list));
        ASSERT_TRUE(WaitFor([&] { return AutoHidePanelOf(main) == nullptr; }, 20000)) << "the output did not dock";
        ASSERT_TRUE(WaitForOutputShown(main, list));
        CRect outer;
        CRect inner;
        ASSERT_TRUE(WaitForOutputPlaced(main, list, outer, inner));
        ASSERT_TRUE(ClickAt({outer.right - 8, (outer.top + inner.top) / 2}));
        ASSERT_TRUE(WaitFor([&] { return !::IsWindowVisible(list) && AutoHidePanelOf(main) == nullptr; }, 20000))
            << "the output pane did not close" << (AutoHidePanelOf(main) ? "; its tab is still there" : "")
            << "; its group was at " << PanesRectText(outer) << ", its list at " << PanesRectText(inner);
        ASSERT_TRUE(program.Close());
    }
    AppDriver again;
    ASSERT_TRUE(again.Start());
    HWND main = again.MainWindowPastTheWizard();
    ASSERT_NE(main, nullptr);
    HWND tree = nullptr;
    ASSERT_TRUE(
        WaitFor([&] { return (tree = FindDescendant(main, {L"SysTreeView32", nullptr, -1})) != nullptr; }, 20000));
    // the saved layout was taken: no tab of the output on the bottom edge as on a first start
    EXPECT_FALSE(WaitFor([&] { return AutoHidePanelOf(main) != nullptr; }, 2000))
        << "the closed output came back as a first start's tab: the saved layout was thrown away";
    HWND list = FindOutputList(main);
    EXPECT_TRUE(!list || !::IsWindowVisible(list)) << "the closed output pane shows";
    ASSERT_TRUE(again.PostCommand(kShowOutputCommand));
    ASSERT_TRUE(WaitFor([&] { return (list = FindOutputList(main)) != nullptr; }, 20000))
        << "the View menu's command made no output list";
    EXPECT_TRUE(WaitForOutputShown(main, list));
    ASSERT_TRUE(again.Close());
}

// An arrangement made with the mouse comes back at the next start, also at the ends a drag can
// reach: the tree's pane dragged as narrow as the bar lets it, or so wide that the view keeps only
// the least the bar leaves it.
TEST(MainPanes, Bug_ATreeOrViewDraggedToItsSmallestComesBackAfterARestart)
{
    struct Row {
        const char* name;
        bool towardsLeft;    // the bar dragged to the frame's left edge, else to its right edge
    };
    for (const Row& row : {Row{"the tree at its narrowest", true}, Row{"the view at its narrowest", false}}) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(AppDriver::ResetDataFolder());
        int width = 0;
        {
            AppDriver program;
            ASSERT_TRUE(program.Start());
            HWND main = program.MainWindowPastTheWizard();
            ASSERT_NE(main, nullptr);
            HWND tree = nullptr;
            ASSERT_TRUE(WaitFor([&] { return (tree = FindDescendant(main, {L"SysTreeView32", nullptr, -1})) != nullptr; },
                                20000));
            std::string problems;
            ASSERT_TRUE(WaitFor([&] { return (problems = FirstRunLookProblems(main)).empty(); }, 20000)) << problems;
            ASSERT_TRUE(BringToForeground(main));
            CRect before;
            HWND splitter = nullptr;
            ASSERT_TRUE(WaitFor(
                [&] {
                    before = PanesScreenRect(tree);
                    splitter = PanesFindWindow(main, L"XTPDockingPaneSplitter", [&](const CRect& rect) {
                        return rect.Height() > rect.Width() && rect.left >= before.right - 2 &&
                               rect.left <= before.right + 8;
                    });
                    return splitter != nullptr;
                },
                20000))
                << "no splitter beside the tree at " << PanesRectText(before);
            const CRect area = WorkArea(main);
            const POINT from = PanesScreenRect(splitter).CenterPoint();
            const POINT to = {row.towardsLeft ? area.left + 1 : area.right - 1, from.y};
            ASSERT_TRUE(MovePointerTo(from));
            ASSERT_TRUE(PressButton(MouseButton::Left, true));
            ASSERT_TRUE(MovePointerTo({(from.x + to.x) / 2, from.y}));
            ASSERT_TRUE(MovePointerTo(to));
            ASSERT_TRUE(PressButtonAt(to, MouseButton::Left, false));
            ReleaseHeldButtons();
            EXPECT_TRUE(WaitFor(
                [&] {
                    const int now = PanesScreenRect(tree).Width();
                    return row.towardsLeft ? now < 60 : now > area.Width() - 200;
                },
                20000))
                << "the drag left the tree " << PanesScreenRect(tree).Width() << " wide in " << PanesRectText(area);
            width = PanesScreenRect(tree).Width();
            ASSERT_TRUE(program.Close());
        }
        AppDriver again;
        ASSERT_TRUE(again.Start());
        HWND main = again.MainWindowPastTheWizard();
        ASSERT_NE(main, nullptr);
        HWND tree = nullptr;
        EXPECT_TRUE(WaitFor(
            [&] {
                tree = FindDescendant(main, {L"SysTreeView32", nullptr, -1});
                return tree && PanesScreenRect(tree).Width() == width;
            },
            20000))
            << "the tree came back " << (tree ? PanesScreenRect(tree).Width() : 0) << " wide, not " << width;
        ASSERT_TRUE(again.Close());
    }
}

// A frame stretched over two monitors saves sizes wider and taller than one screen; started again
// with one of them unplugged, the arrangement comes back with those sizes fitted to the screen
// left, not as a first start's.
TEST(MainPanes, Bug_ALayoutSavedOnWiderScreensComesBackFittedToTheScreenLeft)
{
    ASSERT_TRUE(AppDriver::ResetDataFolder());
    int width = 0;
    {
        AppDriver program;
        ASSERT_TRUE(program.Start());
        HWND main = program.MainWindowPastTheWizard();
        ASSERT_NE(main, nullptr);
        HWND tree = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (tree = FindDescendant(main, {L"SysTreeView32", nullptr, -1})) != nullptr; },
                            20000));
        std::string problems;
        ASSERT_TRUE(WaitFor([&] { return (problems = FirstRunLookProblems(main)).empty(); }, 20000)) << problems;
        ASSERT_TRUE(BringToForeground(main));
        CRect before;
        HWND splitter = nullptr;
        ASSERT_TRUE(WaitFor(
            [&] {
                before = PanesScreenRect(tree);
                splitter = PanesFindWindow(main, L"XTPDockingPaneSplitter", [&](const CRect& rect) {
                    return rect.Height() > rect.Width() && rect.left >= before.right - 2 && rect.left <= before.right + 8;
                });
                return splitter != nullptr;
            },
            20000))
            << "no splitter beside the tree at " << PanesRectText(before);
        const POINT from = PanesScreenRect(splitter).CenterPoint();
        const POINT to = {from.x + 90, from.y};
        ASSERT_TRUE(MovePointerTo(from));
        ASSERT_TRUE(PressButton(MouseButton::Left, true));
        ASSERT_TRUE(MovePointerTo({from.x + 30, from.y}));
        ASSERT_TRUE(MovePointerTo(to));
        ASSERT_TRUE(PressButtonAt(to, MouseButton::Left, false));
        ReleaseHeldButtons();
        ASSERT_TRUE(WaitFor([&] { return PanesScreenRect(tree).Width() > before.Width() + 60; }, 20000))
            << "the tree is " << PanesScreenRect(tree).Width() << " wide, was " << before.Width();
        width = PanesScreenRect(tree).Width();
        ASSERT_TRUE(program.Close());
    }
    // what the two monitors had room for: the output as wide as both, the tree's group as tall
    // as a portrait screen (the screen here is 1024 by 768)
    ASSERT_TRUE(WriteSavedNumber(FindSavedPane(4001).pane, L"DockingCX", 2560));
    ASSERT_TRUE(WriteSavedNumber(FindSavedPane(4000).group, L"DockingCY", 1920));
    AppDriver again;
    ASSERT_TRUE(again.Start());
    HWND main = again.MainWindowPastTheWizard();
    ASSERT_NE(main, nullptr);
    HWND tree = nullptr;
    EXPECT_TRUE(WaitFor(
        [&] {
            tree = FindDescendant(main, {L"SysTreeView32", nullptr, -1});
            return tree && PanesScreenRect(tree).Width() == width;
        },
        20000))
        << "the tree came back " << (tree ? PanesScreenRect(tree).Width() : 0) << " wide, not " << width
        << ": the saved arrangement was thrown away";
    HWND view = FindDescendant(main, {nullptr, nullptr, 0xE900});
    ASSERT_NE(view, nullptr);
    EXPECT_GE(PanesScreenRect(view).Width(), 200) << "the view is at " << PanesRectText(PanesScreenRect(view));
    ASSERT_TRUE(again.Close());
}
