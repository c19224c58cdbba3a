// The menu bar worked from the keyboard on a real frame with docked toolbars and a status bar, by
// real key presses through the framework's own loop (which offers each key to the frame first, as
// the program's loop does): Alt alone and Alt+letter, letters shared by two titles, arrows through
// titles, menus and submenus in both reading directions, Space for the window menu, Ctrl+Tab
// between the bars, the option that turns Alt+letter off, a chord pair waiting in the status bar,
// keyboard tips with their switch on, and an MDI frame whose maximized child puts its controls
// into the bar.
//
// The frames keep the system-menu requests that reach their own handling: let through, the system
// would open the window menu in a modal loop that only keys end.

#include "MenuBarKeysTestsResource.h"

#include "BarTestSupport.h"

#include "toolkit/commandbars/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/XTPFrameWnd.h"
#include "toolkit/commandbars/XTPKeyboardTip.h"
#include "toolkit/commandbars/XTPMenuBar.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/commandbars/XTPShortcutManager.h"
#include "toolkit/commandbars/XTPToolBar.h"

#include "framework/window/MdiFrame.h"

#include "tests/framework/window/AppPump.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace testsupport;

static_assert(ID_MK_RUN == ID_TEST_PLAIN && ID_MK_OTHER == ID_TEST_CHECKED, "the menus use the commands the frame records");

namespace {

// The lParam of every SC_KEYMENU that reached a frame's own handling (nothing of the bars took it).
bool MenuKeysKeepKeyMenu(UINT message, WPARAM wParam, LPARAM lParam, std::vector<LPARAM>& kept, LRESULT* result)
{
    if (message != WM_SYSCOMMAND || (wParam & 0xFFF0) != SC_KEYMENU)
        return false;
    kept.push_back(lParam);
    if (result)
        *result = 0;
    return true;
}

// The sample's frame with the test commands, laid out right to left when asked before it is made.
class CMenuKeysFrame : public CBarTestFrame {
public:
    static DWORD s_exStyle;    // added to the next frame's extended style
    std::vector<LPARAM> keyMenus;

    BOOL PreCreateWindow(CREATESTRUCTW& cs) override
    {
        cs.dwExStyle |= s_exStyle;
        return CBarTestFrame::PreCreateWindow(cs);
    }
    // Told of each text the status bar is given (an empty one for a string id), as it is given.
    std::function<void(const std::wstring&)> onMessageText;

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        if (MenuKeysKeepKeyMenu(message, wParam, lParam, keyMenus, result))
            return TRUE;
        if (message == WM_SETMESSAGESTRING && onMessageText)
            onMessageText(wParam == 0 && lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"");
        return CBarTestFrame::OnWndMsg(message, wParam, lParam, result);
    }
};
DWORD CMenuKeysFrame::s_exStyle = 0;

// The system's "hide keyboard cues until Alt" setting, switched on for the test's time.
class MenuKeysCuesHidden {
public:
    MenuKeysCuesHidden()
    {
        ::SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &m_original, 0);
        ::SystemParametersInfoW(SPI_SETKEYBOARDCUES, 0, reinterpret_cast<void*>(static_cast<INT_PTR>(FALSE)), 0);
    }
    ~MenuKeysCuesHidden()
    {
        ::SystemParametersInfoW(SPI_SETKEYBOARDCUES, 0, reinterpret_cast<void*>(static_cast<INT_PTR>(m_original)), 0);
    }
    MenuKeysCuesHidden(const MenuKeysCuesHidden&) = delete;
    MenuKeysCuesHidden& operator=(const MenuKeysCuesHidden&) = delete;

private:
    BOOL m_original = FALSE;
};

bool MenuKeysShown(CXTPCommandBar* bar)
{
    return bar && bar->GetSafeHwnd() && bar->IsWindowVisible();
}

// Presses the keys, then runs the framework's loop until the condition holds.
::testing::AssertionResult MenuKeysPress(std::initializer_list<WORD> keys, const std::function<bool()>& until)
{
    if (!PressKeys(keys))
        return ::testing::AssertionFailure() << "the keys could not be sent";
    if (!apppump::RunUntil(until))
        return ::testing::AssertionFailure() << "the keys did not have their effect";
    apppump::RunUntil([] { return false; }, 0);
    return ::testing::AssertionSuccess();
}

class MenuBarKeysTest : public ::testing::Test {
protected:
    // The frame with a menu bar from the menu resource and two docked toolbars below it.
    void MakeFrame(UINT menuId, DWORD exStyle = 0)
    {
        CMenuKeysFrame::s_exStyle = exStyle;
        frame = new CMenuKeysFrame;
        const BOOL loaded = frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW);
        CMenuKeysFrame::s_exStyle = 0;
        ASSERT_TRUE(loaded);
        // (the sample binds Alt alone to a command of its own, which would hide the key from the bars)
        frame->m_hAccelTable = nullptr;
        bars = frame->GetCommandBars();
        bars->GetCommandBarsOptions()->animationType = xtpAnimateNone;
        menuBar = bars->CreateMenuBar(L"Menu Bar", menuId);
        ASSERT_NE(nullptr, menuBar);
        for (const wchar_t* title : {L"First", L"Second"}) {
            CXTPToolBar* toolBar = bars->CreateToolBar(title, xtpBarTop);
            ASSERT_NE(nullptr, toolBar);
            toolBars.push_back(toolBar);
        }
        // (letters of their own, so that each one answers alone)
        toolBars[0]->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN)->SetCaption(L"&Go");
        toolBars[0]->GetControls()->Add(xtpControlButton, ID_TEST_CHECKED)->SetCaption(L"&Stop");
        toolBars[1]->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN)->SetCaption(L"&Back");
        toolBars[1]->GetControls()->Add(xtpControlButton, ID_TEST_CHECKED)->SetCaption(L"&Jump");
        frame->SetWindowPos(nullptr, 100, 80, 600, 400, SWP_NOZORDER | SWP_SHOWWINDOW);
        bars->RelayoutFrame(FALSE);
        PumpPending();
        ASSERT_TRUE(BringToForeground(frame->m_hWnd));
        // The pointer off the frame: left over a bar by the test before on this display, it would
        // make a button hot under the keys (a bar entered by keyboard hot-tracked the button
        // under the pointer instead of its first one). It goes back where it was at the end, so
        // that the tests after these on the display find it as they would have.
        pointerMoved = ::GetCursorPos(&pointerBefore) != FALSE;
        ASSERT_TRUE(MovePointerTo({40, 40}));
        PumpPending();
    }
    void TearDown() override
    {
        CXTPCommandBars::EndAllTracking();
        ReleaseHeldButtons();
        if (frame && ::IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
        frame = nullptr;
        toolBars.clear();
        PumpPending();
        if (pointerMoved)
            MovePointerTo(pointerBefore);
    }
    POINT pointerBefore{};
    bool pointerMoved = false;
    CXTPCommandBar* SubBar(CXTPCommandBar* bar, int index) const { return bar->GetControl(index)->GetSubBar(); }
    // Alt alone, and the menu bar tracking with its first title hot.
    ::testing::AssertionResult EnterMenuBar()
    {
        return MenuKeysPress({VK_MENU}, [&] { return menuBar->IsTrackingMode() && menuBar->GetHotIndex() == 0; });
    }

    // The frame of the chord tests: the pair Ctrl+K, Ctrl+C bound to ID_MK_RUN, and the pointer
    // over the middle of the client area, where a hand's click goes (a hand that clicks cannot
    // wait for moves). Wrap the call in ASSERT_NO_FATAL_FAILURE.
    void MakeChordFrame()
    {
        ASSERT_NO_FATAL_FAILURE(MakeFrame(IDR_MK_MENU));
        chordManager = bars->GetShortcutManager();
        XTP_SHORTCUTMANAGER_ACCEL pair;
        pair.cmd = ID_MK_RUN;
        pair.key[0] = {FVIRTKEY | FCONTROL, 0, 'K'};
        pair.key[1] = {FVIRTKEY | FCONTROL, 0, 'C'};
        chordManager->SetShortcutRecords(&pair, 1);
        statusBar = ::GetDlgItem(frame->m_hWnd, AFX_IDW_STATUS_BAR);
        ASSERT_NE(nullptr, statusBar);
        CRect client;
        frame->GetClientRect(&client);
        POINT inside = client.CenterPoint();
        frame->ClientToScreen(&inside);
        ASSERT_TRUE(MovePointerTo(inside));
    }
    // The status bar's text while the chord pair waits for its second key.
    const std::wstring chordWaiting = L"(Ctrl+K) was pressed. Waiting for second key of chord...";
    CXTPShortcutManager* chordManager = nullptr;    // the command bars'
    HWND statusBar = nullptr;

    RegistryApp app{L"MenuBarKeys"};
    CMenuKeysFrame* frame = nullptr;    // deletes itself with its window
    CXTPCommandBars* bars = nullptr;
    CXTPMenuBar* menuBar = nullptr;     // the command bars' reference
    std::vector<CXTPToolBar*> toolBars;
};

} // namespace

// Alt pressed and released on its own enters the menu bar at its first title with the cues shown;
// with Shift held the bar leaves the key to the system.
TEST_F(MenuBarKeysTest, AltAloneEntersTheMenuBarUnlessShiftIsHeld)
{
    MenuKeysCuesHidden hidden;
    MakeFrame(IDR_MK_MENU);
    bars->GetCommandBarsOptions()->SetKeyboardCuesMode(xtpKeyboardCuesShowWindowsDefault);
    ASSERT_TRUE(bars->AreKeyboardCuesOnDemand());
    ASSERT_FALSE(bars->AreKeyboardCuesShown());

    ASSERT_TRUE(MenuKeysPress({VK_SHIFT, VK_MENU}, [&] { return !frame->keyMenus.empty(); }))
        << "the system's request for the menu never came";
    EXPECT_EQ(std::vector<LPARAM>{0}, frame->keyMenus);
    EXPECT_FALSE(menuBar->IsTrackingMode());
    EXPECT_EQ(-1, menuBar->GetHotIndex());
    EXPECT_FALSE(bars->AreKeyboardCuesShown());

    frame->keyMenus.clear();
    ASSERT_TRUE(EnterMenuBar());
    EXPECT_TRUE(bars->AreKeyboardCuesShown());
    EXPECT_EQ(-1, menuBar->GetPopupedIndex()) << "nothing opens";
    EXPECT_TRUE(frame->keyMenus.empty()) << "the menu bar took the request";

    // Alt again leaves the bar.
    ASSERT_TRUE(MenuKeysPress({VK_MENU}, [&] { return !menuBar->IsTrackingMode(); }));
    EXPECT_TRUE(frame->events.empty());
}

// Alt+letter opens its title with the first item selected, and the menu stays open once Alt is
// let go; Escape closes it back to the title and Escape again leaves the bar; the letter of an
// item runs it.
TEST_F(MenuBarKeysTest, AltLetterOpensItsTitle)
{
    MakeFrame(IDR_MK_MENU);
    CXTPCommandBar* file = SubBar(menuBar, 0);
    ASSERT_NE(nullptr, file);
    ASSERT_TRUE(MenuKeysPress({VK_MENU, 'F'}, [&] { return MenuKeysShown(file) && file->GetHotIndex() == 0; }));
    // (a menu closed by the release of Alt would open again on Down, at its first item)
    ASSERT_TRUE(MenuKeysPress({VK_DOWN}, [&] { return file->GetHotIndex() == 1; })) << "releasing Alt closed the menu";
    EXPECT_TRUE(MenuKeysShown(file));
    EXPECT_TRUE(menuBar->IsTrackingMode());
    EXPECT_EQ(0, menuBar->GetHotIndex());
    EXPECT_TRUE(bars->AreKeyboardCuesShown());
    EXPECT_TRUE(frame->keyMenus.empty());

    ASSERT_TRUE(MenuKeysPress({VK_ESCAPE}, [&] { return !MenuKeysShown(file); }));
    EXPECT_TRUE(menuBar->IsTrackingMode());
    EXPECT_EQ(0, menuBar->GetHotIndex());
    ASSERT_TRUE(MenuKeysPress({VK_ESCAPE}, [&] { return !menuBar->IsTrackingMode(); }));
    EXPECT_EQ(-1, menuBar->GetHotIndex());

    ASSERT_TRUE(MenuKeysPress({VK_MENU, 'F'}, [&] { return MenuKeysShown(file); }));
    ASSERT_TRUE(MenuKeysPress({'O'}, [&] { return frame->CommandCount(ID_MK_RUN) == 1; }));
    EXPECT_TRUE(apppump::RunUntil([&] { return !MenuKeysShown(file) && !menuBar->IsTrackingMode(); }));
}

// "&File" and "&Find" share F: Alt+F selects File without opening it, F then Find, F File again;
// a letter of one title alone opens it.
TEST_F(MenuBarKeysTest, ALetterTwoTitlesShareSelectsThemInTurn)
{
    MakeFrame(IDR_MK_SHARED);
    ASSERT_TRUE(MenuKeysPress({VK_MENU, 'F'}, [&] { return menuBar->IsTrackingMode() && menuBar->GetHotIndex() == 0; }));
    EXPECT_EQ(-1, menuBar->GetPopupedIndex());
    ASSERT_TRUE(MenuKeysPress({'F'}, [&] { return menuBar->GetHotIndex() == 1; }));
    EXPECT_EQ(-1, menuBar->GetPopupedIndex());
    ASSERT_TRUE(MenuKeysPress({'F'}, [&] { return menuBar->GetHotIndex() == 0; }));
    EXPECT_EQ(-1, menuBar->GetPopupedIndex());

    CXTPCommandBar* help = SubBar(menuBar, 2);
    ASSERT_TRUE(MenuKeysPress({'H'}, [&] { return MenuKeysShown(help); }));
    EXPECT_EQ(2, menuBar->GetPopupedIndex());
    EXPECT_TRUE(frame->events.empty());
}

// Arrows walk the titles, open a title's menu (Down, and Up too), a submenu (towards the reading
// direction's end) and close it again; Escape goes back one level at a time. A right-to-left frame
// swaps left and right.
TEST_F(MenuBarKeysTest, ArrowsWalkTitlesMenusAndSubmenus)
{
    struct Case {
        const char* what;
        DWORD exStyle;
        WORD forward;    // towards the end of a line
        WORD back;
    };
    const Case cases[] = {
        {"left to right", 0, VK_RIGHT, VK_LEFT},
        {"right to left", WS_EX_LAYOUTRTL, VK_LEFT, VK_RIGHT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeFrame(IDR_MK_MENU, c.exStyle);
        ASSERT_EQ(c.exStyle != 0, menuBar->IsRightToLeft() != FALSE);
        CXTPCommandBar* file = SubBar(menuBar, 0);
        ASSERT_NE(nullptr, file);
        CXTPCommandBar* recent = SubBar(file, 1);
        ASSERT_NE(nullptr, recent);

        ASSERT_TRUE(EnterMenuBar());
        ASSERT_TRUE(MenuKeysPress({c.forward}, [&] { return menuBar->GetHotIndex() == 1; }));
        ASSERT_TRUE(MenuKeysPress({c.back}, [&] { return menuBar->GetHotIndex() == 0; }));
        ASSERT_TRUE(MenuKeysPress({c.back}, [&] { return menuBar->GetHotIndex() == 2; })) << "the titles wrap";
        ASSERT_TRUE(MenuKeysPress({c.forward}, [&] { return menuBar->GetHotIndex() == 0; }));

        ASSERT_TRUE(MenuKeysPress({VK_DOWN}, [&] { return MenuKeysShown(file) && file->GetHotIndex() == 0; }));
        ASSERT_TRUE(MenuKeysPress({VK_DOWN}, [&] { return file->GetHotIndex() == 1; }));
        ASSERT_TRUE(MenuKeysPress({c.forward}, [&] { return MenuKeysShown(recent) && recent->GetHotIndex() == 0; }));
        ASSERT_TRUE(MenuKeysPress({VK_DOWN}, [&] { return recent->GetHotIndex() == 1; }));
        ASSERT_TRUE(MenuKeysPress({c.back}, [&] { return !MenuKeysShown(recent); }));
        EXPECT_TRUE(MenuKeysShown(file));
        EXPECT_EQ(1, file->GetHotIndex());
        ASSERT_TRUE(MenuKeysPress({c.forward}, [&] { return MenuKeysShown(recent); }));
        ASSERT_TRUE(MenuKeysPress({VK_ESCAPE}, [&] { return !MenuKeysShown(recent); }));
        EXPECT_TRUE(MenuKeysShown(file)) << "Escape closes one level";
        ASSERT_TRUE(MenuKeysPress({VK_ESCAPE}, [&] { return !MenuKeysShown(file); }));
        EXPECT_TRUE(menuBar->IsTrackingMode());
        EXPECT_EQ(0, menuBar->GetHotIndex());

        ASSERT_TRUE(MenuKeysPress({VK_UP}, [&] { return MenuKeysShown(file); })) << "Up on a title opens it too";
        ASSERT_TRUE(MenuKeysPress({VK_ESCAPE}, [&] { return !MenuKeysShown(file); }));
        ASSERT_TRUE(MenuKeysPress({VK_ESCAPE}, [&] { return !menuBar->IsTrackingMode(); }));
        EXPECT_TRUE(frame->events.empty());
        TearDown();
    }
}

// Space in the menu bar leaves it and asks the frame for its window menu.
TEST_F(MenuBarKeysTest, SpaceAsksTheFrameForItsWindowMenu)
{
    MakeFrame(IDR_MK_MENU);
    MessageRecorder recorder(frame->m_hWnd, {WM_SYSCOMMAND});
    ASSERT_TRUE(EnterMenuBar());
    recorder.Clear();    // (the bar took Alt's request)
    ASSERT_TRUE(MenuKeysPress({VK_SPACE}, [&] { return recorder.Contains(WM_SYSCOMMAND); }));
    ExpectMessages(recorder, {{WM_SYSCOMMAND, SC_KEYMENU, 32}}, "Space in the menu bar");
    EXPECT_FALSE(menuBar->IsTrackingMode());
    EXPECT_EQ(std::vector<LPARAM>{32}, frame->keyMenus) << "the request reaches the frame's own handling";
}

// Ctrl+Tab moves the keyboard from the menu bar through the shown toolbars and back around;
// Ctrl+Shift+Tab goes the other way; an open menu goes with the bar it belongs to.
TEST_F(MenuBarKeysTest, CtrlTabMovesBetweenTheBars)
{
    MakeFrame(IDR_MK_MENU);
    CXTPToolBar* first = toolBars[0];
    CXTPToolBar* second = toolBars[1];
    ASSERT_TRUE(EnterMenuBar());
    ASSERT_TRUE(MenuKeysPress({VK_CONTROL, VK_TAB}, [&] { return first->IsTrackingMode(); }));
    EXPECT_FALSE(menuBar->IsTrackingMode());
    EXPECT_EQ(0, first->GetHotIndex());
    ASSERT_TRUE(MenuKeysPress({VK_RIGHT}, [&] { return first->GetHotIndex() == 1; }));
    ASSERT_TRUE(MenuKeysPress({VK_CONTROL, VK_TAB}, [&] { return second->IsTrackingMode(); }));
    EXPECT_FALSE(first->IsTrackingMode());
    ASSERT_TRUE(MenuKeysPress({VK_CONTROL, VK_TAB}, [&] { return menuBar->IsTrackingMode(); })) << "around to the menu bar";
    EXPECT_EQ(0, menuBar->GetHotIndex());
    ASSERT_TRUE(MenuKeysPress({VK_CONTROL, VK_SHIFT, VK_TAB}, [&] { return second->IsTrackingMode(); }));
    ASSERT_TRUE(MenuKeysPress({VK_CONTROL, VK_SHIFT, VK_TAB}, [&] { return first->IsTrackingMode(); }));

    // From an open menu of the menu bar.
    ASSERT_TRUE(MenuKeysPress({VK_CONTROL, VK_SHIFT, VK_TAB}, [&] { return menuBar->IsTrackingMode(); }));
    CXTPCommandBar* file = SubBar(menuBar, 0);
    ASSERT_TRUE(MenuKeysPress({VK_DOWN}, [&] { return MenuKeysShown(file); }));
    ASSERT_TRUE(MenuKeysPress({VK_CONTROL, VK_TAB}, [&] { return first->IsTrackingMode(); }));
    EXPECT_FALSE(MenuKeysShown(file));
    EXPECT_TRUE(frame->events.empty());
}

// Alt+letter reaches the titles and the toolbars' mnemonics; "KeyboardCuesUse" 2 turns it off and
// leaves the key to the system.
TEST_F(MenuBarKeysTest, KeyboardCuesUseNoneTurnsAltLetterOff)
{
    MakeFrame(IDR_MK_MENU);
    ASSERT_TRUE(MenuKeysPress({VK_MENU, 'S'}, [&] { return frame->CommandCount(ID_TEST_CHECKED) == 1; }))
        << "a toolbar's mnemonic";
    // The release of that Alt is no Alt pressed alone: no bar has the keyboard, and the next key
    // reaches the frame.
    MessageRecorder keys(frame->m_hWnd, {WM_KEYDOWN});
    ASSERT_TRUE(MenuKeysPress({VK_F7}, [&] { return keys.Contains(WM_KEYDOWN); })) << "a bar took the keyboard";
    EXPECT_FALSE(menuBar->IsTrackingMode());

    bars->GetCommandBarsOptions()->keyboardCuesUse = xtpKeyboardCuesUseNone;
    for (WORD letter : {WORD('V'), WORD('S')}) {
        frame->keyMenus.clear();
        ASSERT_TRUE(MenuKeysPress({VK_MENU, letter}, [&] { return !frame->keyMenus.empty(); }));
        EXPECT_EQ(std::vector<LPARAM>{static_cast<LPARAM>(towlower(letter))}, frame->keyMenus);
        EXPECT_FALSE(menuBar->IsTrackingMode());
        EXPECT_FALSE(MenuKeysShown(SubBar(menuBar, 2)));
    }
    EXPECT_EQ(1u, frame->CommandCount(ID_TEST_CHECKED));
}

// The status bar's text read from the hand's thread. Not with WindowText: its query gives up at
// once on a window whose thread looks hung, and a thread waiting for a second chord takes no
// message for as long as no input comes (Wine counts it hung after five seconds), so on a loaded
// machine the hand could never see the wait it was to end. The query itself wakes the wait.
std::wstring StatusTextFromHand(HWND statusBar)
{
    wchar_t text[256] = {};
    DWORD_PTR copied = 0;
    if (!::SendMessageTimeoutW(statusBar, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text), SMTO_NORMAL,
                               5000, &copied))
        return {};
    return text;
}

// The chord pair Ctrl+K, Ctrl+C typed for real with the menu bar and toolbars in place: after
// Ctrl+K the status bar shows the wait; Ctrl alone keeps waiting and Ctrl+C runs the command,
// while Ctrl+X runs nothing and a click ends the wait.
TEST_F(MenuBarKeysTest, AChordPairTypedForRealWaitsInTheStatusBar)
{
    ASSERT_NO_FATAL_FAILURE(MakeChordFrame());
    CXTPShortcutManager* manager = chordManager;
    const std::wstring& waiting = chordWaiting;

    struct Case {
        const char* what;
        std::function<bool()> then;
        size_t commands;
    };
    const Case cases[] = {
        {"Ctrl alone, then Ctrl+C", [] { return PressKeys({VK_CONTROL}) && PressKeys({VK_CONTROL, 'C'}); }, 1},
        {"Ctrl+X", [] { return PressKeys({VK_CONTROL, 'X'}); }, 0},
        {"a click", [] { return PressButton(MouseButton::Left, true) && PressButton(MouseButton::Left, false); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->events.clear();
        std::atomic<bool> done{false};
        bool sawWait = false;
        bool sent = false;
        bool ended = false;
        // The wait is a loop of this thread's: the keys after the first come from another one.
        std::thread hand([&] {
            sawWait = WaitFor([&] { return StatusTextFromHand(statusBar) == waiting; }, kGuiTimeoutMs);
            if (sawWait) {
                sent = c.then();
                ended = WaitFor([&] { return StatusTextFromHand(statusBar) != waiting; }, kGuiTimeoutMs);
            }
            done = true;
        });
        const bool pressed = PressKeys({VK_CONTROL, 'K'});
        const bool finished = apppump::RunUntil([&] { return done.load(); });
        hand.join();
        ASSERT_TRUE(pressed);
        ASSERT_TRUE(finished);
        EXPECT_TRUE(sawWait) << "the status bar never showed the wait";
        EXPECT_TRUE(sent);
        EXPECT_TRUE(ended) << "the wait did not end";
        apppump::RunUntil([&] { return frame->CommandCount(ID_MK_RUN) >= c.commands; });
        EXPECT_EQ(c.commands, frame->CommandCount(ID_MK_RUN));
        EXPECT_EQ(0, manager->m_nDisableShortcuts);
        EXPECT_EQ(nullptr, ::GetCapture());
    }
    manager->SetShortcutRecords(nullptr, 0);
}

// With the keyboard-tips switch on, Alt shows tips beside the titles and the other toolbars; a
// title's tip opens it (and its items get tips of their own), and a letter two tips share narrows
// them to those two until the second letter reaches the toolbar.
TEST_F(MenuBarKeysTest, KeyboardTipsOnTheMenuBarReachTitlesAndToolBars)
{
    MakeFrame(IDR_MK_MENU);
    bars->GetCommandBarsOptions()->bShowKeyboardTips = TRUE;
    auto tipOf = [&](CCmdTarget* target) -> std::wstring {
        for (int i = 0; i < bars->GetKeyboardTipCount(); ++i) {
            if (bars->GetKeyboardTip(i)->m_pTarget == target)
                return bars->GetKeyboardTip(i)->m_strTip.GetString();
        }
        return L"";
    };
    auto tipsOf = [&](CXTPCommandBar* bar) {
        return bars->GetKeyboardTipCount() > 0 && !tipOf(bar->GetControl(0)).empty();
    };

    ASSERT_TRUE(MenuKeysPress({VK_MENU}, [&] { return menuBar->IsTrackingMode() && tipsOf(menuBar); }));
    // "&File" and the toolbar "First" share F; the others answer to one letter.
    const std::wstring fileTip = tipOf(menuBar->GetControl(0));
    const std::wstring firstTip = tipOf(toolBars[0]);
    EXPECT_EQ(L"E", tipOf(menuBar->GetControl(1)));
    EXPECT_EQ(L"V", tipOf(menuBar->GetControl(2)));
    EXPECT_EQ(L"S", tipOf(toolBars[1]));
    ASSERT_EQ(2u, fileTip.size());
    ASSERT_EQ(2u, firstTip.size());
    EXPECT_EQ(L'F', fileTip[0]);
    EXPECT_NE(fileTip, firstTip);
    std::set<std::wstring> texts;
    for (int i = 0; i < bars->GetKeyboardTipCount(); ++i) {
        CXTPCommandBarKeyboardTip* tip = bars->GetKeyboardTip(i);
        texts.insert(tip->m_strTip.GetString());
        EXPECT_TRUE(tip->GetSafeHwnd() && ::IsWindowVisible(tip->GetSafeHwnd())) << Utf8(tip->m_strTip.GetString());
    }
    EXPECT_EQ(static_cast<size_t>(bars->GetKeyboardTipCount()), texts.size()) << "every tip can be typed";

    CXTPCommandBar* edit = SubBar(menuBar, 1);
    ASSERT_TRUE(MenuKeysPress({'E'}, [&] { return MenuKeysShown(edit) && tipsOf(edit); }));
    EXPECT_EQ(L"U", tipOf(edit->GetControl(0)));
    EXPECT_TRUE(tipOf(menuBar->GetControl(0)).empty()) << "the titles' tips went";
    ASSERT_TRUE(MenuKeysPress({'U'}, [&] { return frame->CommandCount(ID_MK_RUN) == 1; }));
    ASSERT_TRUE(apppump::RunUntil([&] { return !menuBar->IsTrackingMode() && bars->GetKeyboardTipCount() == 0; }));

    ASSERT_TRUE(MenuKeysPress({VK_MENU}, [&] { return tipsOf(menuBar); }));
    ASSERT_TRUE(MenuKeysPress({'F'}, [&] { return bars->GetKeyboardTipCount() == 2; }));
    EXPECT_EQ(fileTip, tipOf(menuBar->GetControl(0)));
    EXPECT_EQ(firstTip, tipOf(toolBars[0]));
    ASSERT_TRUE(MenuKeysPress({static_cast<WORD>(towupper(firstTip[1]))}, [&] { return toolBars[0]->IsTrackingMode(); }));
    EXPECT_EQ(0, toolBars[0]->GetHotIndex());
    EXPECT_FALSE(menuBar->IsTrackingMode());
    EXPECT_FALSE(MenuKeysShown(SubBar(menuBar, 0)));

    // Escape from a deeper level of tips (as a ribbon opens them) goes back one level in the same
    // bar, which keeps tracking.
    ASSERT_TRUE(apppump::RunUntil([&] { return tipsOf(toolBars[0]); }));
    bars->OpenKeyboardTips(toolBars[0], 2);
    ASSERT_EQ(2, bars->GetKeyboardTipsLevel());
    ASSERT_TRUE(MenuKeysPress({VK_ESCAPE}, [&] { return bars->GetKeyboardTipsLevel() == 1; }));
    EXPECT_TRUE(toolBars[0]->IsTrackingMode());
    EXPECT_TRUE(tipsOf(toolBars[0]));
    ASSERT_TRUE(MenuKeysPress({VK_ESCAPE}, [&] { return !toolBars[0]->IsTrackingMode(); }));
    EXPECT_TRUE(apppump::RunUntil([&] { return bars->GetKeyboardTipCount() == 0; }));
}

// ---- an MDI frame ---------------------------------------------------------------------------------------

namespace {

using CMenuKeysMdiFrameBase = CXTPFrameWndBase<CMDIFrameWnd>;

class CMenuKeysMdiFrame : public CMenuKeysMdiFrameBase {
public:
    std::vector<LPARAM> keyMenus;

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        if (MenuKeysKeepKeyMenu(message, wParam, lParam, keyMenus, result))
            return TRUE;
        return CMenuKeysMdiFrameBase::OnWndMsg(message, wParam, lParam, result);
    }
};

} // namespace

// A maximized child adds its system menu before the titles and its buttons after them: Alt
// passes the system menu by, the buttons are never reached by the keys, while the system menu is.
TEST(MenuBarKeysMdi, TheKeysPassTheMaximizedChildsControlsBy)
{
    RegistryApp app(L"MenuBarKeysMdi");
    auto* frame = new CMenuKeysMdiFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
    const HWND frameWindow = frame->m_hWnd;
    frame->m_hAccelTable = nullptr;    // (the sample's Alt command)
    ASSERT_TRUE(frame->CreateCommandBars());
    frame->GetCommandBars()->GetCommandBarsOptions()->animationType = xtpAnimateNone;
    CXTPMenuBar* menuBar = frame->GetCommandBars()->CreateMenuBar(L"Menu Bar", IDR_MK_MENU);
    ASSERT_NE(nullptr, menuBar);
    menuBar->ModifyFlags(xtpFlagAddMDISysPopup, 0);
    frame->SetWindowPos(nullptr, 100, 80, 600, 400, SWP_NOZORDER | SWP_SHOWWINDOW);
    frame->RecalcLayout();
    const int titles = menuBar->GetControlCount();
    ASSERT_EQ(3, titles);

    auto* child = new CMDIChildWnd;
    ASSERT_TRUE(child->Create(nullptr, L"Child", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(10, 10, 300, 200),
                              frame));
    child->ShowWindow(SW_SHOW);
    frame->MDIMaximize(child);
    ASSERT_TRUE(PumpUntil([&] { return menuBar->GetControlCount() == titles + 4; }));
    ASSERT_EQ(XTP_ID_MENUBAR_SYSMENU, menuBar->GetControl(0)->GetID());
    ASSERT_EQ(XTP_ID_MENUBAR_CLOSE, menuBar->GetControl(titles + 3)->GetID());
    ASSERT_TRUE(BringToForeground(frameWindow));
    ASSERT_EQ(child->m_hWnd, ::GetFocus()) << "the keys go to the child";

    ASSERT_TRUE(MenuKeysPress({VK_MENU}, [&] { return menuBar->IsTrackingMode(); }));
    EXPECT_EQ(1, menuBar->GetHotIndex()) << "the first title, not the system menu";
    ASSERT_TRUE(MenuKeysPress({VK_END}, [&] { return menuBar->GetHotIndex() == titles; })) << "the last title";
    ASSERT_TRUE(MenuKeysPress({VK_RIGHT}, [&] { return menuBar->GetHotIndex() == 0; }))
        << "past the buttons to the system menu";
    ASSERT_TRUE(MenuKeysPress({VK_LEFT}, [&] { return menuBar->GetHotIndex() == titles; }));
    ASSERT_TRUE(MenuKeysPress({VK_ESCAPE}, [&] { return !menuBar->IsTrackingMode(); }));
    EXPECT_TRUE(frame->keyMenus.empty());

    CXTPCommandBars::EndAllTracking();
    ::DestroyWindow(frameWindow);
    PumpPending();
}

// Ctrl+K typed for real and then nothing: the wait for the second key lasts as long as the user
// takes: seconds without input leave it waiting, and a click then ends it with no command run,
// the status bar cleared, the capture let go and the shortcuts working again. The hand ends the
// wait with its click in every case, so that a wait its keys never reached fails the case
// instead of hanging.
TEST_F(MenuBarKeysTest, AChordWaitWithoutInputWaitsUntilAClickEndsIt)
{
    ASSERT_NO_FATAL_FAILURE(MakeChordFrame());
    CXTPShortcutManager* manager = chordManager;
    const std::wstring& waiting = chordWaiting;

    // The wait's texts are seen as the frame is given them: a hand asking the status bar from its
    // own thread could miss a whole wait when the machine kept it from running for that long.
    std::atomic<bool> shown{false};
    std::atomic<bool> ended{false};
    frame->onMessageText = [&](const std::wstring& text) {
        if (text == waiting)
            shown = true;
        else if (shown)
            ended = true;
    };
    // How long the hand leaves the wait alone: a pause any user may take.
    constexpr DWORD kIdleMs = 5000;
    std::atomic<bool> done{false};
    bool sawWait = false;
    bool endedByItself = false;
    std::thread hand([&] {
        sawWait = WaitFor([&] { return shown.load(); }, kGuiTimeoutMs);
        if (sawWait) {
            endedByItself = WaitFor([&] { return ended.load(); }, kIdleMs);
            if (PressButton(MouseButton::Left, true))
                PressButton(MouseButton::Left, false);
        }
        done = true;
    });
    const bool pressed = PressKeys({VK_CONTROL, 'K'});
    const bool finished = apppump::RunUntil([&] { return done.load(); }, 60000);
    hand.join();
    frame->onMessageText = nullptr;
    ASSERT_TRUE(pressed);
    ASSERT_TRUE(finished);
    EXPECT_TRUE(sawWait) << "the status bar was never given the wait's text";
    EXPECT_FALSE(endedByItself) << "the wait ended with no key or click";
    EXPECT_TRUE(PumpUntil([&] { return ended.load(); })) << "the click ended the wait";
    PumpPending();
    EXPECT_EQ(0u, frame->CommandCount(ID_MK_RUN));
    EXPECT_EQ(0, manager->m_nDisableShortcuts);
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_NE(waiting, WindowText(statusBar));
    manager->SetShortcutRecords(nullptr, 0);
}

namespace {

// Posted from the hand, this destroys the frame outright, with no close to refuse.
constexpr UINT kDestroyFrameNow = WM_APP + 0x52;

LRESULT CALLBACK DestroyFrameOnRequest(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == kDestroyFrameNow) {
        ::DestroyWindow(window);
        return 0;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

} // namespace

// The frame goes while Ctrl+K waits for its second key: closed by a posted WM_CLOSE (as another
// program or the taskbar would), or destroyed by a message the wait dispatches. The wait ends at
// once, and nothing of the frame, its command bars or their shortcut manager is touched after
// they went (the heap check crashes on a read of freed memory and finds a write into it).
TEST_F(MenuBarKeysTest, AFrameThatGoesWhileAChordWaitsEndsTheWait)
{
    for (const UINT message : {UINT(WM_CLOSE), kDestroyFrameNow}) {
        SCOPED_TRACE(message == WM_CLOSE ? "closed" : "destroyed");
        ASSERT_NO_FATAL_FAILURE(MakeChordFrame());
        const HWND frameWindow = frame->m_hWnd;
        ASSERT_TRUE(::SetWindowSubclass(frameWindow, DestroyFrameOnRequest, 1, 0));
        std::atomic<bool> done{false};
        bool sawWait = false;
        bool gone = false;
        const HWND status = statusBar;
        const std::wstring waiting = chordWaiting;
        std::thread hand([&] {
            sawWait = WaitFor([&] { return StatusTextFromHand(status) == waiting; }, kGuiTimeoutMs);
            if (sawWait && ::PostMessageW(frameWindow, message, 0, 0))
                gone = WaitFor([&] { return !::IsWindow(frameWindow); }, kGuiTimeoutMs);
            done = true;
        });
        const bool pressed = PressKeys({VK_CONTROL, 'K'});
        const ULONGLONG started = ::GetTickCount64();
        const bool finished = apppump::RunUntil([&] { return done.load(); }, 60000);
        const ULONGLONG took = ::GetTickCount64() - started;
        hand.join();
        if (!::IsWindow(frameWindow)) {
            frame = nullptr;    // deleted itself with its window
            bars = nullptr;
            menuBar = nullptr;
            toolBars.clear();
        } else {
            ::RemoveWindowSubclass(frameWindow, DestroyFrameOnRequest, 1);
        }
        ASSERT_TRUE(pressed);
        ASSERT_TRUE(finished);
        EXPECT_TRUE(sawWait) << "the status bar never showed the wait";
        EXPECT_TRUE(gone) << "the frame is still there";
        EXPECT_LT(took, 60000u) << "the wait outlived the frame";
        EXPECT_EQ(nullptr, ::GetCapture());
        PumpPending();
        TearDown();
    }
}
