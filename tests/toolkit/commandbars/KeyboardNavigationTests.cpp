// The keyboard in tracking bars on the sample's frame, by real key presses: mnemonics and first
// letters in a menu (a shared letter selects, a unique one runs), arrows into and out of a
// submenu, Escape back to the parent, Home and End; Up and Down in a floating toolbar of one row;
// Ctrl+Tab between toolbars; and the shortcut manager's wait for the second chord of a pair
// (driven through the thread's queue, since the wait is a nested loop on this thread).

#include "framework/window/Menu.h"   // (the popup control header names CMenu)
#include "toolkit/commandbars/XTPControlCustom.h"
#include "toolkit/commandbars/XTPControlPopup.h"
#include "toolkit/commandbars/XTPKeyboardTip.h"
#include "toolkit/commandbars/XTPMouseManager.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/commandbars/XTPShortcutManager.h"
#include "toolkit/commandbars/XTPToolBar.h"

#include "BarTestSupport.h"

#include "tests/support/DibCanvas.h"
#include "tests/support/TestSupport.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace testsupport;

namespace {

// Ends the process with a message unless it goes first: a test whose thread is caught in an
// endless loop then fails at once instead of holding the run until its time-out.
class HangWatchdog {
public:
    explicit HangWatchdog(const char* what)
        : m_thread([this, what] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_done.wait_for(lock, std::chrono::seconds(60), [this] { return m_finished; })) {
                  std::fprintf(stderr, "hang: %s\n", what);
                  std::fflush(stderr);
                  std::_Exit(3);
              }
          })
    {
    }
    ~HangWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

class KeyboardNavigationTest : public BarTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MakeBar({L"One", L"Two"}));
        ASSERT_TRUE(BringToForeground(frame->m_hWnd));
        frame->GetCommandBars()->GetCommandBarsOptions()->animationType = xtpAnimateNone;
    }
    void TearDown() override
    {
        CXTPCommandBars::EndAllTracking();
        for (CXTPPopupBar* popup : popups)
            popup->InternalRelease();
        popups.clear();
        BarTest::TearDown();
    }
    CXTPPopupBar* MakePopup(std::initializer_list<const wchar_t*> captions, UINT firstId)
    {
        CXTPPopupBar* popup = CXTPCommandBars::CreatePopupBar(frame->GetCommandBars());
        EXPECT_NE(nullptr, popup);
        if (!popup)
            return nullptr;
        popups.push_back(popup);
        UINT id = firstId;
        for (const wchar_t* caption : captions)
            popup->GetControls()->Add(xtpControlButton, static_cast<int>(id++))->SetCaption(caption);
        return popup;
    }
    ::testing::AssertionResult Open(CXTPPopupBar* popup)
    {
        if (!popup->TrackAt(200, 200))
            return ::testing::AssertionFailure() << "TrackAt answered FALSE";
        if (!PumpUntil([&] { return popup->IsVisible() == TRUE; }))
            return ::testing::AssertionFailure() << "the popup did not show";
        PumpPending();
        return ::testing::AssertionSuccess();
    }
    // Presses the key and waits until the condition holds.
    ::testing::AssertionResult Press(std::initializer_list<WORD> keys, const std::function<bool()>& until)
    {
        if (!PressKeys(keys))
            return ::testing::AssertionFailure() << "the keys could not be sent";
        if (!PumpUntil(until))
            return ::testing::AssertionFailure() << "nothing happened";
        PumpPending();
        return ::testing::AssertionSuccess();
    }

    std::vector<CXTPPopupBar*> popups;
};

// "&File" and "&Find" share F: F selects the first without running it, F again the second; a
// letter only one item answers to runs it, and a caption without "&" answers to its first letter
// in a tracking menu.
TEST_F(KeyboardNavigationTest, SharedMnemonicsSelectAndUniqueOnesRun)
{
    // (the test frame enables only some of its commands)
    CXTPPopupBar* popup = MakePopup({L"&File", L"&Find", L"Open", L"E&xit"}, ID_TEST_PLAIN);
    popup->GetControl(1)->SetID(ID_TEST_CHECKED);
    popup->GetControl(2)->SetID(ID_TEST_CHECKED);
    popup->GetControl(3)->SetID(ID_TEST_PLAIN);
    ASSERT_TRUE(Open(popup));

    ASSERT_TRUE(Press({'F'}, [&] { return popup->GetHotIndex() == 0; }));
    EXPECT_TRUE(popup->IsTrackingMode());
    ASSERT_TRUE(Press({'F'}, [&] { return popup->GetHotIndex() == 1; }));
    ASSERT_TRUE(Press({'F'}, [&] { return popup->GetHotIndex() == 0; })) << "the search goes around";
    EXPECT_TRUE(frame->events.empty()) << "an ambiguous letter runs nothing";

    ASSERT_TRUE(Press({VK_END}, [&] { return popup->GetHotIndex() == 3; }));
    ASSERT_TRUE(Press({VK_HOME}, [&] { return popup->GetHotIndex() == 0; }));
    ASSERT_TRUE(Press({VK_UP}, [&] { return popup->GetHotIndex() == 3; })) << "Up wraps to the last item";
    ASSERT_TRUE(Press({VK_DOWN}, [&] { return popup->GetHotIndex() == 0; }));

    ASSERT_TRUE(Press({'X'}, [&] { return frame->CommandCount(ID_TEST_PLAIN) == 1; }));
    EXPECT_FALSE(popup->IsTrackingMode()) << "running the item closes the menu";
}

TEST_F(KeyboardNavigationTest, FirstLetterRunsAnItemOfATrackingMenu)
{
    CXTPPopupBar* popup = MakePopup({L"&File", L"Open"}, ID_TEST_PLAIN);
    popup->GetControl(1)->SetID(ID_TEST_CHECKED);
    ASSERT_TRUE(Open(popup));
    ASSERT_TRUE(Press({'O'}, [&] { return frame->CommandCount(ID_TEST_CHECKED) == 1; }));

    // With first letters switched off, O finds nothing and the menu stays.
    frame->GetCommandBars()->GetCommandBarsOptions()->keyboardCuesUse = xtpKeyboardCuesUseAmpersandOnly;
    ASSERT_TRUE(Open(popup));
    ASSERT_TRUE(PressKeys({'O'}));
    PumpPending();
    ASSERT_TRUE(Press({'F'}, [&] { return frame->CommandCount(ID_TEST_PLAIN) == 1; }));
    EXPECT_EQ(1u, frame->CommandCount(ID_TEST_CHECKED));
    frame->GetCommandBars()->GetCommandBarsOptions()->keyboardCuesUse = xtpKeyboardCuesUseAll;
}

// Right opens a submenu with its first item selected, Left closes it again; Escape in the submenu
// goes back to the parent, which keeps tracking; Escape there ends the menu.
TEST_F(KeyboardNavigationTest, ArrowsAndEscapeWalkSubmenus)
{
    CXTPPopupBar* sub = MakePopup({L"Alpha", L"Beta"}, ID_TEST_CHECKED);
    CXTPPopupBar* popup = MakePopup({L"Plain"}, ID_TEST_PLAIN);
    CXTPControl* more = popup->GetControls()->Add(xtpControlPopup, 0);
    more->SetCaption(L"&More");
    static_cast<CXTPControlPopup*>(more)->SetCommandBar(sub);
    ASSERT_TRUE(Open(popup));

    ASSERT_TRUE(Press({VK_DOWN}, [&] { return popup->GetHotIndex() == 0; }));
    ASSERT_TRUE(Press({VK_DOWN}, [&] { return popup->GetHotIndex() == 1; }));
    ASSERT_TRUE(Press({VK_RIGHT}, [&] { return sub->IsVisible() == TRUE; }));
    ASSERT_TRUE(PumpUntil([&] { return sub->GetHotIndex() == 0; })) << "opened from the keyboard: first item hot";
    ASSERT_TRUE(Press({VK_DOWN}, [&] { return sub->GetHotIndex() == 1; }));
    ASSERT_TRUE(Press({VK_LEFT}, [&] { return !sub->IsVisible(); }));
    EXPECT_TRUE(popup->IsTrackingMode());
    EXPECT_EQ(1, popup->GetHotIndex());

    ASSERT_TRUE(Press({VK_RIGHT}, [&] { return sub->IsVisible() == TRUE; }));
    ASSERT_TRUE(Press({VK_ESCAPE}, [&] { return !sub->IsVisible(); }));
    EXPECT_TRUE(popup->IsTrackingMode()) << "Escape goes back one level only";
    EXPECT_FALSE(more->IsPopupOpen()) << "the item that opened the submenu no longer shows it open";
    EXPECT_EQ(-1, popup->GetPopupedIndex());
    ASSERT_TRUE(Press({VK_ESCAPE}, [&] { return !popup->IsTrackingMode(); }));
    EXPECT_TRUE(frame->events.empty());
}

// Ctrl+Tab moves keyboard tracking to the next shown toolbar, Ctrl+Shift+Tab back; with a single
// toolbar nothing moves.
TEST_F(KeyboardNavigationTest, CtrlTabMovesBetweenToolBars)
{
    CXTPCommandBars* bars = frame->GetCommandBars();
    std::vector<CXTPToolBar*> toolBars;
    for (int i = 0; i < bars->GetCount(); ++i)
        toolBars.push_back(bars->GetAt(i));
    const int existing = bars->GetCount();
    for (const wchar_t* title : {L"First", L"Second"}) {
        CXTPToolBar* toolBar = bars->CreateToolBar(title, xtpBarTop);
        ASSERT_NE(nullptr, toolBar);
        toolBar->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN)->SetCaption(L"Go");
        toolBar->GetControls()->Add(xtpControlButton, ID_TEST_CHECKED)->SetCaption(L"Stop");
        toolBars.push_back(toolBar);
    }
    bars->RelayoutFrame();
    PumpPending();
    // Only the two new bars count when the frame has no others.
    std::vector<CXTPToolBar*> shown;
    for (int i = 0; i < bars->GetCount(); ++i) {
        if (bars->FindNextVisibleToolBar(i - 1, 1) == i)
            shown.push_back(bars->GetAt(i));
    }
    ASSERT_GE(shown.size(), 2u) << existing << " toolbars before";

    CXTPToolBar* first = shown[0];
    CXTPToolBar* second = shown[1];
    ASSERT_TRUE(bars->SetToolBarFocus(first));
    ASSERT_TRUE(first->IsTrackingMode());
    EXPECT_EQ(0, first->GetHotIndex());
    ASSERT_TRUE(Press({VK_CONTROL, VK_TAB}, [&] { return second->IsTrackingMode(); }));
    EXPECT_FALSE(first->IsTrackingMode());
    EXPECT_EQ(0, second->GetHotIndex());
    ASSERT_TRUE(Press({VK_RIGHT}, [&] { return second->GetHotIndex() == 1; }));
    ASSERT_TRUE(Press({VK_CONTROL, VK_SHIFT, VK_TAB}, [&] { return first->IsTrackingMode(); }));

    // Alone, the bar keeps the keyboard.
    for (size_t i = 1; i < shown.size(); ++i)
        shown[i]->SetVisible(FALSE);
    PumpPending();
    EXPECT_FALSE(bars->SetToolBarFocus(first, 1));
    CXTPCommandBars::EndAllTracking();
}

// Space typed into a window hosted on a tracking toolbar belongs to that window: only the menu
// bar takes Space (for the system menu), and for any other bar it is a key like the rest, which a
// focused child of the bar keeps.
TEST_F(KeyboardNavigationTest, SpaceInAFocusedHostedWindowOfATrackingToolBarReachesIt)
{
    CXTPCommandBars* bars = frame->GetCommandBars();
    CXTPToolBar* toolBar = bars->CreateToolBar(L"Hosting", xtpBarTop);
    ASSERT_NE(nullptr, toolBar);
    toolBar->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN)->SetCaption(L"Go");
    HWND check = ::CreateWindowExW(0, L"BUTTON", L"Check", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0,
                                   60, 20, frame->m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(4471)),
                                   nullptr, nullptr);
    ASSERT_NE(nullptr, check);
    auto* custom = new CXTPControlCustom;
    toolBar->GetControls()->AddPrepared(custom, 0);
    custom->SetSize(CSize(60, 20));
    custom->SetControl(check);
    bars->RelayoutFrame();
    PumpPending();
    ASSERT_EQ(toolBar->GetSafeHwnd(), ::GetParent(check));

    ASSERT_TRUE(bars->SetToolBarFocus(toolBar));
    ASSERT_TRUE(toolBar->IsTrackingMode());
    ::SetFocus(check);
    ASSERT_EQ(check, ::GetFocus());
    ASSERT_TRUE(Press({VK_SPACE}, [&] { return ::SendMessageW(check, BM_GETCHECK, 0, 0) == BST_CHECKED; }))
        << "the check box never saw Space; tracking " << toolBar->IsTrackingMode();
    CXTPCommandBars::EndAllTracking();
    PumpPending();
}

// Up and Down in a floating toolbar move between its rows. With the hot control one the keys pass
// by (a label, a control that skips the focus) and every other control in its row, there is no
// row to go to: nothing changes, and the keys after them are still handled.
TEST_F(KeyboardNavigationTest, UpAndDownFromAControlTheKeysPassByEndInABarOfOneRow)
{
    CXTPCommandBars* bars = frame->GetCommandBars();
    CXTPToolBar* toolBar = bars->CreateToolBar(L"Floating", xtpBarFloating);
    ASSERT_NE(nullptr, toolBar);
    // (no close or expand button: in the caption, they would be a row of their own)
    toolBar->SetCloseable(FALSE);
    toolBar->ShowExpandButton(FALSE);
    CXTPControl* label = toolBar->GetControls()->Add(xtpControlLabel, 0);
    label->SetCaption(L"Find:");
    CXTPControl* skipped = toolBar->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN);
    skipped->SetCaption(L"Skip");
    skipped->SetFlags(skipped->GetFlags() | xtpFlagSkipFocus);
    CXTPControl* go = toolBar->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN);
    go->SetCaption(L"Go");
    toolBar->GetControls()->Add(xtpControlButton, ID_TEST_CHECKED)->SetCaption(L"Stop");
    toolBar->RecalcLayout();
    PumpPending();
    ASSERT_TRUE(toolBar->IsFloating());
    for (int i = 0; i < toolBar->GetControlCount(); ++i) {
        if (toolBar->GetControl(i)->IsVisible()) {
            ASSERT_EQ(go->GetRect().top, toolBar->GetControl(i)->GetRect().top) << "one row: control " << i;
        }
    }

    for (CXTPControl* passed : {label, skipped}) {
        SCOPED_TRACE(passed == label ? "a label" : "a control that skips the focus");
        ASSERT_TRUE(bars->SetToolBarFocus(toolBar));
        CRect rect = passed->GetRect();
        toolBar->ClientToScreen(&rect);
        ASSERT_TRUE(MovePointerTo({rect.CenterPoint().x, rect.CenterPoint().y}));
        ASSERT_TRUE(PumpUntil([&] { return toolBar->GetHotIndex() == passed->GetIndex(); }))
            << "hot " << toolBar->GetHotIndex();
        {
            HangWatchdog watchdog("Up or Down from a control the keys pass by never came back");
            ASSERT_TRUE(PressKeys({VK_DOWN}));
            ASSERT_TRUE(PressKeys({VK_UP}));
            ASSERT_TRUE(Press({VK_RIGHT}, [&] { return toolBar->GetHotIndex() == go->GetIndex(); }))
                << "Right after them goes on to the next control; hot " << toolBar->GetHotIndex();
        }
        CXTPCommandBars::EndAllTracking();
        PumpPending();
    }
}

// Menu items show the shortcut of their command: the frame's accelerator table while the
// shortcut manager holds none, its own records once it does; a command without a shortcut shows
// none, whatever its caption brought after a tab (a key that runs nothing is not shown).
TEST_F(KeyboardNavigationTest, MenuItemsShowTheirShortcuts)
{
    CXTPPopupBar* popup = MakePopup({L"&Count", L"Tabbed\tF9"}, ID_TEST_PLAIN);
    popup->GetControl(0)->SetID(ID_SAMPLE_COUNT);
    ASSERT_TRUE(Open(popup));
    EXPECT_EQ(L"Ctrl+K", std::wstring(popup->GetControl(0)->GetShortcutTextAuto().GetString()));
    EXPECT_EQ(L"", std::wstring(popup->GetControl(1)->GetShortcutTextAuto().GetString()));
    CXTPCommandBars::EndAllTracking();

    XTP_SHORTCUTMANAGER_ACCEL own;
    own.cmd = ID_SAMPLE_COUNT;
    own.key[0] = {FVIRTKEY | FCONTROL | FSHIFT, 0, 'N'};
    frame->GetCommandBars()->GetShortcutManager()->SetShortcutRecords(&own, 1);
    popup->GetControl(1)->SetCaption(L"Tabbed\tF9");
    ASSERT_EQ(L"F9", std::wstring(popup->GetControl(1)->GetShortcutTextAuto().GetString()));
    ASSERT_TRUE(Open(popup));
    EXPECT_EQ(L"Ctrl+Shift+N", std::wstring(popup->GetControl(0)->GetShortcutTextAuto().GetString()));
    EXPECT_EQ(L"", std::wstring(popup->GetControl(1)->GetShortcutTextAuto().GetString()));
    frame->GetCommandBars()->GetShortcutManager()->SetShortcutRecords(nullptr, 0);
}

// Every bar collects its controls' shortcut texts, not only popup menus: a floating toolbar laid
// out as a popup list shows the frame's accelerator text beside its command (while the options
// fill texts automatically); a control hidden at the layout is left alone.
TEST_F(KeyboardNavigationTest, APopupTypeToolBarShowsItsCommandsShortcuts)
{
    CXTPCommandBars* bars = frame->GetCommandBars();
    CXTPToolBar* toolBar = bars->CreateToolBar(L"Listed", xtpBarFloating);
    ASSERT_NE(nullptr, toolBar);
    toolBar->SetType(xtpBarTypePopup);
    CXTPControl* count = toolBar->GetControls()->Add(xtpControlButton, ID_SAMPLE_COUNT);
    count->SetCaption(L"&Count");
    CXTPControl* hidden = toolBar->GetControls()->Add(xtpControlButton, ID_SAMPLE_COUNT);
    hidden->SetCaption(L"Hidden");
    hidden->SetHideFlags(hidden->GetHideFlags() | xtpHideGeneric);
    CXTPCommandBarsOptions* options = bars->GetCommandBarsOptions();

    struct Case {
        const char* what;
        BOOL automatic;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {"texts filled automatically", TRUE, L"Ctrl+K"},
        {"automatic texts off", FALSE, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        count->SetShortcutTextAuto(L"");
        options->bAutoUpdateShortcuts = c.automatic;
        toolBar->RecalcLayout();
        PumpPending();
        ASSERT_TRUE(toolBar->IsFloating());
        EXPECT_EQ(std::wstring(c.shown), std::wstring(count->GetShortcutTextAuto().GetString()));
        EXPECT_EQ(L"", std::wstring(hidden->GetShortcutTextAuto().GetString()));
    }
    options->bAutoUpdateShortcuts = TRUE;
}

// Alt+letter reaches the toolbars' mnemonics when the options let cues work in every bar; "2"
// (none) and the menu-only setting without a menu bar turn it off.
TEST_F(KeyboardNavigationTest, AltLetterReachesToolBarMnemonicsUnlessTheOptionsForbidIt)
{
    CXTPCommandBars* bars = frame->GetCommandBars();
    CXTPToolBar* toolBar = bars->CreateToolBar(L"Letters", xtpBarTop);
    ASSERT_NE(nullptr, toolBar);
    toolBar->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN)->SetCaption(L"&Go");
    toolBar->GetControls()->Add(xtpControlButton, ID_TEST_CHECKED)->SetCaption(L"&Stop");
    toolBar->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN)->SetCaption(L"Pause");
    bars->RelayoutFrame();
    PumpPending();
    CXTPCommandBarsOptions* options = bars->GetCommandBarsOptions();

    struct Case {
        const char* what;
        int cuesUse;
        BOOL reached;
    };
    const Case cases[] = {
        {"cues in every bar", xtpKeyboardCuesUseAll, TRUE},
        {"no cues", xtpKeyboardCuesUseNone, FALSE},
        {"menu only, no menu bar", xtpKeyboardCuesUseMenuOnly, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->events.clear();
        options->keyboardCuesUse = c.cuesUse;
        EXPECT_EQ(c.reached, bars->OnAltLetter('S'));
        PumpPending();
        EXPECT_EQ(c.reached ? 1u : 0u, frame->CommandCount(ID_TEST_CHECKED));
        EXPECT_FALSE(bars->OnAltLetter(VK_F4)) << "a key without a character";
        EXPECT_FALSE(bars->OnAltLetter('P')) << "a first letter does not count in a bar that does not track";
        CXTPCommandBars::EndAllTracking();
    }
    options->keyboardCuesUse = xtpKeyboardCuesUseAll;
}

// ---- the chord wait ----------------------------------------------------------------------------------

struct ChordStep {
    HWND site;
    HWND statusBar;
    std::vector<MSG> post;     // posted once the wait runs
    std::wstring statusSeen;
    HWND captureSeen;
};
ChordStep* g_chord = nullptr;

void CALLBACK PostChordSteps(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    if (!g_chord)
        return;
    g_chord->statusSeen = WindowText(g_chord->statusBar);
    g_chord->captureSeen = ::GetCapture();
    for (const MSG& msg : g_chord->post) {
        if (msg.message == WM_QUIT)
            ::PostQuitMessage(static_cast<int>(msg.wParam));
        else
            ::PostMessageW(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    }
}

// Gives the frame's shortcut manager one pair, Ctrl+K then Ctrl+C, for ID_TEST_PLAIN.
CXTPShortcutManager* SetCtrlKCtrlCPair(CBarTestFrame* frame)
{
    CXTPShortcutManager* manager = frame->GetCommandBars()->GetShortcutManager();
    XTP_SHORTCUTMANAGER_ACCEL pair;
    pair.cmd = ID_TEST_PLAIN;
    pair.key[0] = {FVIRTKEY | FCONTROL, 0, 'K'};
    pair.key[1] = {FVIRTKEY | FCONTROL, 0, 'C'};
    manager->SetShortcutRecords(&pair, 1);
    return manager;
}

TEST_F(KeyboardNavigationTest, ChordPairWaitsForItsSecondKey)
{
    CXTPShortcutManager* manager = SetCtrlKCtrlCPair(frame);
    HWND statusBar = ::GetDlgItem(frame->m_hWnd, AFX_IDW_STATUS_BAR);
    ASSERT_NE(nullptr, statusBar);
    HWND site = frame->m_hWnd;

    struct Case {
        const char* what;
        std::vector<MSG> post;
        size_t commands;
        bool quitLeft;
    };
    const Case cases[] = {
        {"Ctrl alone keeps waiting, Ctrl+C runs",
         {{site, WM_KEYDOWN, VK_CONTROL, 0, 0, {}}, {site, WM_KEYDOWN, 'C', 0, 0, {}}}, 1, false},
        {"Ctrl+X runs nothing", {{site, WM_KEYDOWN, 'X', 0, 0, {}}}, 0, false},
        {"a click ends the wait", {{site, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5), 0, {}}}, 0, false},
        {"a quit ends the wait and is left for the loop outside", {{nullptr, WM_QUIT, 7, 0, 0, {}}}, 0, true},
    };
    BYTE saved[256];
    ASSERT_TRUE(::GetKeyboardState(saved));
    PumpPending();    // (the frame's own "Ready" must not arrive during the first wait)
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->events.clear();
        BYTE state[256] = {};
        state[VK_CONTROL] = state[VK_LCONTROL] = 0x80;
        ASSERT_TRUE(::SetKeyboardState(state));

        ChordStep step{site, statusBar, c.post, L"", nullptr};
        g_chord = &step;
        ::SetTimer(nullptr, 0, 10, PostChordSteps);
        MSG key{site, WM_KEYDOWN, 'K', 0, 0, {}};
        EXPECT_TRUE(manager->TranslateShortcut(&key));
        g_chord = nullptr;

        EXPECT_EQ(L"(Ctrl+K) was pressed. Waiting for second key of chord...", step.statusSeen);
        EXPECT_EQ(site, step.captureSeen) << "the site holds the capture while it waits";
        EXPECT_EQ(c.commands, frame->CommandCount(ID_TEST_PLAIN));
        EXPECT_EQ(nullptr, ::GetCapture());
        EXPECT_EQ(0, manager->m_nDisableShortcuts);
        EXPECT_EQ(std::wstring::npos, WindowText(statusBar).find(L"Waiting for second key"))
            << "the chord message goes when the wait ends";
        MSG quit;
        EXPECT_EQ(c.quitLeft, ::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE);
    }
    ::SetKeyboardState(saved);

    // A single chord is sent at once; print preview turns shortcuts off.
    XTP_SHORTCUTMANAGER_ACCEL single;
    single.cmd = ID_TEST_CHECKED;
    single.key[0] = {FVIRTKEY | FSHIFT, 0, VK_F5};
    manager->SetShortcutRecords(&single, 1);
    BYTE shift[256] = {};
    shift[VK_SHIFT] = 0x80;
    ::SetKeyboardState(shift);
    MSG f5{site, WM_KEYDOWN, VK_F5, 0, 0, {}};
    frame->GetCommandBars()->OnSetPreviewMode(TRUE);
    EXPECT_FALSE(manager->TranslateShortcut(&f5));
    frame->GetCommandBars()->OnSetPreviewMode(FALSE);
    EXPECT_TRUE(manager->TranslateShortcut(&f5));
    EXPECT_EQ(1u, frame->CommandCount(ID_TEST_CHECKED));
    ::SetKeyboardState(saved);
    manager->SetShortcutRecords(nullptr, 0);
}

TEST_F(KeyboardNavigationTest, Bug_AFrameClosedDuringTheChordWaitIsNotTouchedAfterIt)
{
    // The close releases the command bars and the manager with them; the wait must neither write
    // to the manager nor reach the command bars afterwards (the heap check sees either).
    bar->InternalRelease();
    bar = nullptr;
    CXTPShortcutManager* manager = SetCtrlKCtrlCPair(frame);
    const HWND site = frame->m_hWnd;
    BYTE saved[256];
    ASSERT_TRUE(::GetKeyboardState(saved));
    BYTE state[256] = {};
    state[VK_CONTROL] = state[VK_LCONTROL] = 0x80;
    ASSERT_TRUE(::SetKeyboardState(state));
    PumpPending();

    ChordStep step{site, ::GetDlgItem(site, AFX_IDW_STATUS_BAR), {{site, WM_CLOSE, 0, 0, 0, {}}}, L"", nullptr};
    g_chord = &step;
    ::SetTimer(nullptr, 0, 10, PostChordSteps);
    MSG key{site, WM_KEYDOWN, 'K', 0, 0, {}};
    EXPECT_TRUE(manager->TranslateShortcut(&key));
    g_chord = nullptr;
    ::SetKeyboardState(saved);

    EXPECT_EQ(site, step.captureSeen) << "the wait ran";
    EXPECT_FALSE(::IsWindow(site)) << "the close went through inside the wait";
    EXPECT_EQ(nullptr, ::GetCapture());
    frame = nullptr;   // deleted itself with its window
}

// ---- keyboard tips ----------------------------------------------------------------------------------------

class KeyboardTipsTest : public BarTest {
protected:
    void TearDown() override
    {
        if (frame) {
            frame->GetCommandBars()->CloseKeyboardTips();
            frame->GetCommandBars()->GetCommandBarsOptions()->bShowKeyboardTips = FALSE;
        }
        CXTPCommandBars::EndAllTracking();
        BarTest::TearDown();
    }
    std::vector<std::wstring> TipTexts() const
    {
        std::vector<std::wstring> texts;
        CXTPCommandBars* bars = frame->GetCommandBars();
        // (the frame's other toolbars get tips too)
        for (int i = 0; i < bars->GetKeyboardTipCount(); ++i) {
            if (dynamic_cast<CXTPControl*>(bars->GetKeyboardTip(i)->m_pTarget))
                texts.emplace_back(bars->GetKeyboardTip(i)->m_strTip.GetString());
        }
        return texts;
    }
    CXTPCommandBarKeyboardTip* TipOf(const CXTPControl* control) const
    {
        CXTPCommandBars* bars = frame->GetCommandBars();
        for (int i = 0; i < bars->GetKeyboardTipCount(); ++i) {
            if (bars->GetKeyboardTip(i)->m_pTarget == control)
                return bars->GetKeyboardTip(i);
        }
        return nullptr;
    }
};

TEST_F(KeyboardTipsTest, SwitchedOffNoTipWindowIsMade)
{
    ASSERT_NO_FATAL_FAILURE(MakeBar({L"&Save", L"&Apply"}));
    frame->GetCommandBars()->OpenKeyboardTips(bar, 1);
    EXPECT_EQ(0, frame->GetCommandBars()->GetKeyboardTipCount());
}

// Mnemonics give one-letter tips, captions sharing a first letter two-letter ones from later
// words; typing the first letter hides the others, the second runs the control; a disabled
// control's tip is translucent and typing it runs nothing.
TEST_F(KeyboardTipsTest, TypingATipNarrowsThenRunsItsControl)
{
    ASSERT_NO_FATAL_FAILURE(MakeBar({L"&Save", L"&Apply", L"Print Preview", L"Page Setup", L"&Zoom"}));
    bar->GetControl(1)->SetID(ID_TEST_CHECKED);
    bar->GetControl(2)->SetID(ID_TEST_PLAIN);
    bar->GetControl(3)->SetID(ID_TEST_CHECKED);
    bar->GetControl(4)->SetID(ID_TEST_PLAIN);
    bar->GetControl(4)->SetEnabled(FALSE);
    CXTPCommandBars* bars = frame->GetCommandBars();
    bars->GetCommandBarsOptions()->bShowKeyboardTips = TRUE;
    ASSERT_TRUE(BringToForeground(frame->m_hWnd));
    ASSERT_TRUE(bar->SetTrackingState(1, FALSE, TRUE));
    bars->OpenKeyboardTips(bar, 1);
    EXPECT_EQ((std::vector<std::wstring>{L"S", L"A", L"PP", L"PS", L"Z"}), TipTexts());

    // Each tip is a tool window of its own just below the control's left part.
    CXTPCommandBarKeyboardTip* saveTip = TipOf(bar->GetControl(0));
    ASSERT_NE(nullptr, saveTip);
    ASSERT_TRUE(saveTip->GetSafeHwnd());
    EXPECT_TRUE(::IsWindowVisible(saveTip->GetSafeHwnd()));
    EXPECT_TRUE(saveTip->GetExStyle() & WS_EX_TOOLWINDOW);
    // (a child bar cannot own a window: its top-level window does)
    EXPECT_EQ(::GetAncestor(bar->GetSafeHwnd(), GA_ROOT), ::GetWindow(saveTip->GetSafeHwnd(), GW_OWNER));
    CRect tipRect;
    saveTip->GetWindowRect(&tipRect);
    POINT anchor = {bar->GetControl(0)->GetRect().left + 12, bar->GetControl(0)->GetRect().bottom - 11};
    ::ClientToScreen(bar->GetSafeHwnd(), &anchor);
    EXPECT_EQ(anchor.x, tipRect.left);
    EXPECT_EQ(anchor.y, tipRect.top);
    EXPECT_GE(tipRect.Width(), 16);
    EXPECT_GE(tipRect.Height(), 15);

    CXTPCommandBarKeyboardTip* zoomTip = TipOf(bar->GetControl(4));
    ASSERT_NE(nullptr, zoomTip);
    ASSERT_TRUE(zoomTip->GetExStyle() & WS_EX_LAYERED);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(::GetLayeredWindowAttributes(zoomTip->GetSafeHwnd(), nullptr, &alpha, &flags));
    EXPECT_EQ(150, alpha);
    EXPECT_TRUE(flags & LWA_ALPHA);
    EXPECT_FALSE(saveTip->GetExStyle() & WS_EX_LAYERED);

    // The disabled tip only beeps.
    ASSERT_TRUE(PressKeys({'Z'}));
    PumpPending();
    EXPECT_TRUE(frame->events.empty());
    EXPECT_EQ(5u, TipTexts().size());

    ASSERT_TRUE(PressKeys({'P'}));
    ASSERT_TRUE(PumpUntil([&] { return TipTexts().size() == 2; }));
    EXPECT_EQ((std::vector<std::wstring>{L"PP", L"PS"}), TipTexts());
    ASSERT_TRUE(PressKeys({'S'}));
    ASSERT_TRUE(PumpUntil([&] { return frame->CommandCount(ID_TEST_CHECKED) == 1; }));
    EXPECT_EQ(0u, frame->CommandCount(ID_TEST_PLAIN));
}

// The timer that brings keyboard tips back after a relayout serves the bar the keys go to, the
// last one tracked, and only while none of its tips are up: the menu below an open submenu gets
// none, and a deeper level the user reached stays.
TEST_F(KeyboardTipsTest, TheTipsTimerServesOnlyTheLastTrackedBarWithoutTips)
{
    ASSERT_NO_FATAL_FAILURE(MakeBar({L"&Save"}));
    CXTPCommandBars* bars = frame->GetCommandBars();
    bars->GetCommandBarsOptions()->bShowKeyboardTips = TRUE;
    bars->GetCommandBarsOptions()->animationType = xtpAnimateNone;
    CXTPPopupBar* sub = CXTPCommandBars::CreatePopupBar(bars);
    CXTPPopupBar* menu = CXTPCommandBars::CreatePopupBar(bars);
    ASSERT_TRUE(sub && menu);
    sub->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN)->SetCaption(L"&Alpha");
    sub->GetControls()->Add(xtpControlButton, ID_TEST_CHECKED)->SetCaption(L"&Beta");
    menu->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN)->SetCaption(L"&Plain");
    CXTPControl* more = menu->GetControls()->Add(xtpControlPopup, 0);
    more->SetCaption(L"&More");
    static_cast<CXTPControlPopup*>(more)->SetCommandBar(sub);
    ASSERT_TRUE(menu->TrackAt(200, 200));
    ASSERT_TRUE(menu->OpenControlPopup(more->GetIndex(), TRUE));
    ASSERT_TRUE(PumpUntil([&] { return menu->IsVisible() && sub->IsVisible(); }));
    CXTPMouseManager* mouse = XTPMouseManager();
    ASSERT_EQ(sub, mouse->GetTrackedAt(mouse->GetTrackedCount() - 1));

    const auto timerFires = [](CXTPCommandBar* target) {
        ::PostMessageW(target->GetSafeHwnd(), WM_TIMER, XTP_TID_SHOWKEYBOARDTIPS, 0);
        PumpPending();
    };
    timerFires(menu);
    EXPECT_EQ(nullptr, bars->GetKeyboardTipsBar()) << "the menu below the submenu took tips";
    EXPECT_EQ(0, bars->GetKeyboardTipCount());

    timerFires(sub);
    EXPECT_EQ(sub, bars->GetKeyboardTipsBar());
    EXPECT_EQ(1, bars->GetKeyboardTipsLevel());

    bars->OpenKeyboardTips(sub, 2);
    timerFires(sub);
    EXPECT_EQ(sub, bars->GetKeyboardTipsBar());
    EXPECT_EQ(2, bars->GetKeyboardTipsLevel()) << "the level reached was dropped";

    bars->CloseKeyboardTips();
    CXTPCommandBars::EndAllTracking();
    PumpPending();
    menu->InternalRelease();
    sub->InternalRelease();
}

// A tracking change while tips show closes them and brings them back on the bar the keys now go
// to: a WM_TIMER message posted to that bar, no timer armed on it (one would fire again until
// killed, and a bar that kills it in its handler drops a second change's reopening).
TEST_F(KeyboardTipsTest, ATrackingChangeWithTipsShownPostsTheirReturnToTheLastTrackedBar)
{
    ASSERT_NO_FATAL_FAILURE(MakeBar({L"&Save"}));
    CXTPCommandBars* bars = frame->GetCommandBars();
    bars->GetCommandBarsOptions()->bShowKeyboardTips = TRUE;
    bars->GetCommandBarsOptions()->animationType = xtpAnimateNone;
    CXTPPopupBar* sub = CXTPCommandBars::CreatePopupBar(bars);
    CXTPPopupBar* menu = CXTPCommandBars::CreatePopupBar(bars);
    ASSERT_TRUE(sub && menu);
    sub->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN)->SetCaption(L"&Alpha");
    menu->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN)->SetCaption(L"&Plain");
    CXTPControl* more = menu->GetControls()->Add(xtpControlPopup, 0);
    more->SetCaption(L"&More");
    static_cast<CXTPControlPopup*>(more)->SetCommandBar(sub);
    ASSERT_TRUE(menu->TrackAt(200, 200));
    ASSERT_TRUE(menu->OpenControlPopup(more->GetIndex(), TRUE));
    ASSERT_TRUE(PumpUntil([&] { return menu->IsVisible() && sub->IsVisible(); }));
    bars->OpenKeyboardTips(sub, 1);
    ASSERT_EQ(sub, bars->GetKeyboardTipsBar());

    // The submenu closes: its tips go, and the menu below it is the last bar tracked.
    ASSERT_TRUE(menu->OpenControlPopup(-1));
    EXPECT_EQ(nullptr, bars->GetKeyboardTipsBar());
    EXPECT_FALSE(::KillTimer(menu->GetSafeHwnd(), XTP_TID_SHOWKEYBOARDTIPS)) << "a timer was armed on the menu";
    MSG posted{};
    EXPECT_TRUE(::PeekMessageW(&posted, menu->GetSafeHwnd(), WM_TIMER, WM_TIMER, PM_NOREMOVE)
                && posted.wParam == XTP_TID_SHOWKEYBOARDTIPS)
        << "no WM_TIMER waits in the menu's queue";
    PumpPending();
    EXPECT_EQ(menu, bars->GetKeyboardTipsBar()) << "the tips did not come back on the menu";
    EXPECT_EQ(1, bars->GetKeyboardTipsLevel());

    bars->CloseKeyboardTips();
    CXTPCommandBars::EndAllTracking();
    PumpPending();
    menu->InternalRelease();
    sub->InternalRelease();
}

// Every tip of a group stays reachable: a counter never repeats a character a caption gave, and
// more members than digits go on with letters.
TEST_F(KeyboardTipsTest, TipsOfOneGroupAreAlwaysDistinct)
{
    struct Case {
        const char* what;
        std::initializer_list<const wchar_t*> captions;
    };
    const Case cases[] = {
        {"a counter digit and a caption's next character", {L"Q", L"Q1", L"Q2"}},
        {"more members than digits", {L"Q", L"Q", L"Q", L"Q", L"Q", L"Q", L"Q", L"Q", L"Q", L"Q", L"Q"}},
        {"later words that repeat", {L"Go Back", L"Go Back", L"Go Bye"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (bar) {
            bar->InternalRelease();
            bar = nullptr;
        }
        if (frame && ::IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
        frame = nullptr;
        PumpPending();
        ASSERT_NO_FATAL_FAILURE(MakeBar(c.captions));
        frame->GetCommandBars()->GetCommandBarsOptions()->bShowKeyboardTips = TRUE;
        frame->GetCommandBars()->OpenKeyboardTips(bar, 1);
        const std::vector<std::wstring> texts = TipTexts();
        ASSERT_EQ(c.captions.size(), texts.size());
        EXPECT_EQ(texts.size(), std::set<std::wstring>(texts.begin(), texts.end()).size());
        for (const std::wstring& text : texts)
            EXPECT_EQ(2u, text.size()) << testsupport::Utf8(text);
        frame->GetCommandBars()->CloseKeyboardTips();
    }
}

// The base theme's tip: info background framed in the button shadow, the text in the info text
// colour, or in the grey text colour for a disabled control; the set-up call (flag 1) draws nothing.
TEST_F(KeyboardTipsTest, TheDefaultThemeDrawsEnabledAndDisabledTips)
{
    ASSERT_NO_FATAL_FAILURE(MakeBar({L"&W", L"&M"}));
    bar->GetControl(1)->SetEnabled(FALSE);
    CXTPCommandBars* bars = frame->GetCommandBars();
    bars->GetCommandBarsOptions()->bShowKeyboardTips = TRUE;
    bars->OpenKeyboardTips(bar, 1);
    CXTPPaintManager* paint = bars->ResolvePaintManager();
    ASSERT_NE(nullptr, paint);

    struct Case {
        const char* what;
        int control;
        COLORREF text;
        COLORREF otherText;
    };
    const Case cases[] = {
        {"enabled", 0, paint->GetColor(COLOR_INFOTEXT), paint->GetColor(COLOR_GRAYTEXT)},
        {"disabled", 1, paint->GetColor(COLOR_GRAYTEXT), paint->GetColor(COLOR_INFOTEXT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CXTPCommandBarKeyboardTip* tip = TipOf(bar->GetControl(c.control));
        ASSERT_NE(nullptr, tip);
        CRect client;
        tip->GetClientRect(&client);
        DibCanvas canvas(client.Width(), client.Height());
        CDC* dc = CDC::FromHandle(canvas.DC());
        paint->DrawKeyboardTip(dc, tip, TRUE);
        EXPECT_EQ(RGB(255, 255, 255), canvas.At(client.Width() / 2, client.Height() / 2)) << "flag 1 draws nothing";

        paint->DrawKeyboardTip(dc, tip, FALSE);
        const COLORREF frameColour = ::GetSysColor(COLOR_BTNSHADOW);
        EXPECT_EQ(frameColour, canvas.At(0, 0));
        EXPECT_EQ(frameColour, canvas.At(client.Width() - 1, client.Height() - 1));
        EXPECT_EQ(paint->GetColor(COLOR_INFOBK), canvas.At(1, 1));
        int textPixels = 0;
        int otherPixels = 0;
        for (int y = 1; y < client.Height() - 1; ++y) {
            for (int x = 1; x < client.Width() - 1; ++x) {
                textPixels += canvas.At(x, y) == c.text;
                otherPixels += canvas.At(x, y) == c.otherText;
            }
        }
        EXPECT_GT(textPixels, 4) << "the letter is drawn in its colour";
        if (c.text != c.otherText) {
            EXPECT_EQ(0, otherPixels);
        }
    }
}

} // namespace
