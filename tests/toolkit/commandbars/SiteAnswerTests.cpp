// A site that answers with the worst: the command bars tell their site of nearly everything they do
// (a bar tracking, a popup about to show or closed, a control selected, executed, focused, typed
// into, spun, a combo's list dropped or closed, a popup torn off, the customize selection), and the
// site may answer any of these by removing the control that sent it, removing its bar, destroying
// the bar's window, rebuilding the menu or closing the frame. Whatever was asked next must touch
// nothing of what the answer freed. The roads are driven by real input on the sample's frame, each
// notice a road sends is answered in turn with each worst answer, and the program runs under
// Wine's heap check (scripts/lib/wine-exec), where a read of a freed object crashes.
//
// The table that walks every road is in SiteAnswerTableTests.cpp; the faults it found, and the
// roads that end an object the code goes on with, have tests of their own here.

#include "SiteAnswerSupport.h"

#include "toolkit/commandbars/XTPControlExt.h"

// A button showing its caption, added at the end of the bar.
static CXTPControl* AddCaptionButton(CXTPToolBar* bar, int id, const wchar_t* caption)
{
    CXTPControl* button = bar->GetControls()->Add(xtpControlButton, id);
    button->SetCaption(caption);
    button->SetStyle(xtpButtonCaption);
    return button;
}

// ---- the faults found first ----------------------------------------------------------------------------

// A toolbar button's execute notice whose handler closes the frame and opens another answers 0:
// the command that follows goes to the closed frame's window, which is gone, and to no other one.
// (It was sent through the closed frame's object, whose memory the new frame may have taken.)
TEST_F(SiteAnswerTest, Bug_AnExecuteNoticeThatReplacesTheFrameSendsTheCommandToNoOtherFrame)
{
    ASSERT_NO_FATAL_FAILURE(OpenFrame());
    CXTPToolBar* bar = bars->CreateToolBar(L"Buttons", xtpBarTop);
    ASSERT_NE(nullptr, bar);
    CXTPControl* button = AddCaptionButton(bar, ID_TEST_PLAIN, L"Go");
    Relayout();
    std::vector<CAnswerFrame*> replacements;
    frame->hand = [&](const Notice& notice, WPARAM, LPARAM) {
        if (notice.message != XTPWM_CONTROLNOTIFY || notice.code != XTP_CN_EXECUTE)
            return false;
        frame->hand = nullptr;
        frame->DestroyWindow();
        // The program's next main window, made at once (a few, to take the freed memory back).
        for (int i = 0; i < 4; ++i) {
            std::string why;
            if (CAnswerFrame* next = LoadBarSampleFrame(new CAnswerFrame, WS_OVERLAPPEDWINDOW, &why))
                replacements.push_back(next);
        }
        return true;
    };
    ASSERT_TRUE(ClickAt(ScreenCentre(button)));
    EXPECT_TRUE(apppump::RunUntil([&] { return !::IsWindow(frameWindow); })) << "the notice never came";
    PumpPending();
    ASSERT_FALSE(replacements.empty());
    for (CAnswerFrame* next : replacements) {
        EXPECT_EQ(0u, next->CommandCount(ID_TEST_PLAIN)) << "the command reached a new frame";
        next->DestroyWindow();
    }
    frame = nullptr;
    frameWindow = nullptr;
}

// Alt+letter on a menu-bar button runs its command at once; a command that closes the frame takes
// the command bars with it, and the key's handling writes nothing into them afterwards.
TEST_F(SiteAnswerTest, Bug_AnAltLetterWhoseCommandClosesTheFrameTouchesNothingAfterIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenFrame());
    CXTPControl* button = menuBar->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN);
    button->SetCaption(L"&Quit");
    Relayout();
    ASSERT_TRUE(button->IsCaptionVisible());
    frame->hand = [&](const Notice& notice, WPARAM, LPARAM) {
        if (notice.message != WM_COMMAND || notice.code != ID_TEST_PLAIN)
            return false;
        frame->hand = nullptr;
        frame->DestroyWindow();
        return true;
    };
    ASSERT_TRUE(PressKeys({VK_MENU, 'Q'}));
    EXPECT_TRUE(apppump::RunUntil([&] { return !::IsWindow(frameWindow); })) << "the command never ran";
    apppump::RunUntil([] { return false; }, 200);
    frame = nullptr;
    frameWindow = nullptr;
}

// The same command answered by making the command bars anew (a layout reset) leaves the frame
// there: the key's handling writes nothing into the command bars it began with either.
TEST_F(SiteAnswerTest, Bug_AnAltLetterWhoseCommandMakesTheCommandBarsAnewTouchesNothingOfTheOldOnes)
{
    ASSERT_NO_FATAL_FAILURE(OpenFrame());
    CXTPControl* button = menuBar->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN);
    button->SetCaption(L"&Quit");
    Relayout();
    ASSERT_TRUE(button->IsCaptionVisible());
    bool madeAnew = false;
    MakeBarsAnewAt({WM_COMMAND, ID_TEST_PLAIN}, madeAnew);
    ASSERT_TRUE(PressKeys({VK_MENU, 'Q'}));
    EXPECT_TRUE(RunUntil([&] { return madeAnew; })) << "the command never ran";
    RunUntil([] { return false; }, 200);
    EXPECT_TRUE(FrameAlive());
}

// A click on a menu below a nested menu closes the nested menus above it, one after the other;
// a site that rebuilds the nested menu when its submenu closes frees that submenu, which is not
// ended a second time.
TEST_F(SiteAnswerTest, Bug_ASubmenuFreedWhenTheNestedMenuAboveAClickClosesIsNotEndedAgain)
{
    ASSERT_NO_FATAL_FAILURE(OpenFrame());
    Relayout();
    CXTPCommandBar* file = menuBar->GetControl(0)->GetSubBar();
    ASSERT_NE(nullptr, file);

    // The nested menu: an item and a submenu with one item.
    CXTPPopupBar* nested = CXTPCommandBars::CreatePopupBar(bars);
    nested->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN)->SetCaption(L"&Plain");
    CXTPControl* more = nested->GetControls()->Add(xtpControlPopup, ID_TEST_CHECKED);
    more->SetCaption(L"&More");
    CXTPCommandBar* submenu = more->GetSubBar();
    ASSERT_NE(nullptr, submenu);
    submenu->GetControls()->Add(xtpControlButton, ID_TEST_RENAMED)->SetCaption(L"&Inner");

    CRect fileTitle = menuBar->GetControl(0)->GetRect();
    menuBar->ClientToScreen(&fileTitle);
    frame->nestedMenu = [&] {
        CXTPCommandBars::RunPopupBar(nested, kRunNested, fileTitle.left + 200, fileTitle.bottom + 40);
    };
    bool rebuilt = false;
    frame->hand = [&](const Notice& notice, WPARAM, LPARAM lParam) {
        if (notice.message == XTPWM_UNINITCOMMANDSPOPUP && reinterpret_cast<CXTPCommandBar*>(lParam) == submenu) {
            // The nested menu made anew: its submenu goes with its old items.
            frame->hand = nullptr;
            nested->GetControls()->RemoveAll();
            nested->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN)->SetCaption(L"&Again");
            rebuilt = true;
        }
        return false;
    };

    ASSERT_TRUE(ClickAt(fileTitle.CenterPoint()));
    ASSERT_TRUE(RunUntil([&] { return file->GetSafeHwnd() && file->IsWindowVisible(); })) << "File did not open";
    CRect fileRect;
    file->GetWindowRect(&fileRect);
    // The nested menu runs its own loop on this thread: the keys and the click come from a hand
    // of their own once the menus they are meant for show.
    const DWORD thread = ::GetCurrentThreadId();
    std::atomic<bool> clicked{false};
    std::thread hand([&] {
        // (a menu that never shows: Escapes end the nested loop, which nothing else would)
        const auto giveUp = [] {
            for (int i = 0; i < 4; ++i)
                PressKeys({VK_ESCAPE});
        };
        if (!WaitFor([&] { return ShownPopupCount(thread) >= 2; }, kGuiTimeoutMs))
            return giveUp();
        PressKeys({VK_DOWN});
        PressKeys({VK_DOWN});
        PressKeys({VK_RIGHT});
        if (!WaitFor([&] { return ShownPopupCount(thread) >= 3; }, kGuiTimeoutMs))
            return giveUp();
        // A click on the File menu, below both.
        ClickAt({fileRect.left + 10, fileRect.bottom - 6});
        clicked = true;
    });
    frame->PostMessageW(kRunNestedMenu);
    const bool closed = RunUntil([&] { return clicked && rebuilt && !nested->IsTrackingMode(); });
    CXTPCommandBars::EndAllTracking();
    hand.join();
    EXPECT_TRUE(clicked.load()) << "the submenu did not open";
    EXPECT_TRUE(closed) << "the nested menus did not close";
    RunUntil([] { return false; }, 200);
    CloseCase();
    nested->InternalRelease();
}

// The first step of a held spin button tells the site, which removes the toolbar: the press ends
// there, with no loop left running without the capture and no timer of the thread left behind.
TEST_F(SiteAnswerTest, Bug_ASpinButtonWhoseFirstStepRemovesTheBarLeavesNoLoopNorTimer)
{
    ASSERT_NO_FATAL_FAILURE(OpenFrame());
    CXTPToolBar* bar = bars->CreateToolBar(L"Fields", xtpBarTop);
    auto* edit = static_cast<CXTPControlEdit*>(bar->GetControls()->Add(xtpControlEdit, ID_TEST_PLAIN));
    edit->SetEditText(L"3");
    edit->ShowSpinButtons(TRUE);
    Relayout();
    const CRect spin = edit->GetSpinButtonsRect();
    const HWND barWindow = bar->GetSafeHwnd();
    ASSERT_TRUE(MovePointerToClient(barWindow, {spin.CenterPoint().x, spin.top + spin.Height() / 4}));
    frame->hand = [&](const Notice& notice, WPARAM, LPARAM) {
        if (notice.message == XTPWM_CONTROLNOTIFY && notice.code == XTP_FN_SPINUP) {
            frame->hand = nullptr;
            bars->RemoveToolBar(bar);
        }
        return false;
    };
    HoldWhile([&] { WaitFor([&] { return !::IsWindow(barWindow); }, 5000); });
    EXPECT_FALSE(::IsWindow(barWindow));
    EXPECT_EQ(nullptr, ::GetCapture());
    // A second and a half of the thread's own messages: a timer of no window ticks in them.
    int threadTicks = 0;
    const ULONGLONG end = ::GetTickCount64() + 1500;
    while (::GetTickCount64() < end) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_TIMER && !message.hwnd)
                ++threadTicks;
            else
                ::DispatchMessageW(&message);
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    EXPECT_EQ(0, threadTicks) << "a timer of the thread was left running";
}

// A key typed into a box while its buddy button is held is taken by the keyboard hook, inside the
// wait of the button's press loop. A site that closes the frame in answer to the key's spin step
// takes the capture away with the bar's window: the press ends then, rather than waiting on for a
// message that no window of this thread will get any more.
TEST_F(SiteAnswerTest, Bug_AFrameClosedByAKeyTypedWhileTheBuddyButtonIsHeldEndsThePress)
{
    ASSERT_NO_FATAL_FAILURE(OpenFrame());
    CXTPToolBar* bar = bars->CreateToolBar(L"Fields", xtpBarTop);
    auto* edit = static_cast<CXTPControlEdit*>(bar->GetControls()->Add(xtpControlEdit, ID_TEST_PLAIN));
    edit->SetWidth(140);
    edit->SetEditText(L"57");
    edit->ShowSpinButtons(TRUE);
    edit->SetBuddyButtonId(ID_TEST_CHECKED);
    Relayout();
    const HWND barWindow = bar->GetSafeHwnd();
    POINT text = {edit->GetRect().left + 30, edit->GetRect().CenterPoint().y};
    POINT buddy = edit->GetBuddyButtonRect().CenterPoint();
    ::ClientToScreen(barWindow, &text);
    ::ClientToScreen(barWindow, &buddy);
    ASSERT_TRUE(ClickAt(text));
    ASSERT_TRUE(RunUntil([&] { return edit->IsFocused() != FALSE; }));
    ASSERT_TRUE(MovePointerTo(buddy));
    frame->hand = [&](const Notice& notice, WPARAM, LPARAM) {
        if (notice.message != XTPWM_CONTROLNOTIFY || notice.code != XTP_FN_SPINUP)
            return false;
        frame->hand = nullptr;
        frame->DestroyWindow();
        return true;
    };
    HoldWhile([] { PressKeys({VK_UP}); });
    EXPECT_FALSE(FrameAlive());
    EXPECT_EQ(nullptr, ::GetCapture());
}

// A menu item that, when the menu is laid out again, takes the menu away from the control that
// opened it (a program rebuilding its menus from their items' layout): the opening control's
// reference was the menu's last one but for the hold of the key that expanded it.
class CDetachingButton : public CXTPControlButton {
public:
    CXTPControlPopup* owner = nullptr;   // not owned
    bool armed = false;

    void OnBeforeLayout(DWORD layoutFlags) override
    {
        CXTPControlButton::OnBeforeLayout(layoutFlags);
        if (armed && owner) {
            armed = false;
            owner->SetCommandBar(nullptr);
        }
    }
};

// Ctrl+Down expands a menu with hidden items; the layout that follows takes the menu away from
// its control, and the key's handling goes on with the menu held until it is done.
TEST_F(SiteAnswerTest, Bug_AMenuLetGoWhileCtrlDownExpandsItIsHeldUntilTheKeyIsHandled)
{
    ASSERT_NO_FATAL_FAILURE(OpenFrame());
    CXTPCommandBarsOptions* options = bars->GetCommandBarsOptions();
    options->bAlwaysShowFullMenus = FALSE;
    options->bShowFullAfterDelay = FALSE;
    options->m_mapHiddenCommands.SetAt(ID_TEST_CHECKED, TRUE);
    CXTPToolBar* bar = bars->CreateToolBar(L"Menus", xtpBarTop);
    auto* popup = static_cast<CXTPControlPopup*>(bar->GetControls()->Add(xtpControlPopup, ID_TEST_RENAMED));
    popup->SetCaption(L"Menu");
    CXTPCommandBar* menu = popup->GetSubBar();
    ASSERT_NE(nullptr, menu);
    auto* detaching = new CDetachingButton;
    detaching->owner = popup;
    menu->GetControls()->AddPrepared(detaching, ID_TEST_PLAIN);
    detaching->SetCaption(L"&Plain");
    menu->GetControls()->Add(xtpControlButton, ID_TEST_CHECKED)->SetCaption(L"&Hidden");
    menu->GetControls()->Add(xtpControlButton, ID_TEST_MANUAL)->SetCaption(L"&Last");
    Relayout();
    ASSERT_TRUE(ClickAt(ScreenCentre(popup)));
    ASSERT_TRUE(RunUntil([&] { return menu->GetSafeHwnd() && menu->IsWindowVisible(); })) << "the menu did not open";
    ASSERT_TRUE(static_cast<CXTPPopupBar*>(menu)->HasHiddenItems());
    const HWND menuWindow = menu->GetSafeHwnd();
    detaching->armed = true;
    ASSERT_TRUE(PressKeys({VK_CONTROL, VK_DOWN}));
    EXPECT_TRUE(RunUntil([&] { return popup->GetSubBar() == nullptr; })) << "the menu was not let go";
    RunUntil([&] { return !::IsWindow(menuWindow); }, 2000);
    EXPECT_FALSE(::IsWindow(menuWindow)) << "the menu let go of is still shown";
}

// A site may make its command bars anew in answer to a command (a layout reset); one that comes
// while a pair of chords waits ends the wait, which then clears the chord message on the site
// without touching the command bars it began with, freed with their old shortcut manager's list.
TEST_F(SiteAnswerTest, Bug_CommandBarsMadeAnewDuringAChordWaitAreNotTouchedWhenItEnds)
{
    ASSERT_NO_FATAL_FAILURE(OpenFrame());
    SetTestShortcuts(bars);
    bool madeAnew = false;
    MakeBarsAnewAt({WM_COMMAND, ID_TEST_CHECKED}, madeAnew);
    const HWND site = frameWindow;
    const ChordWaitSeen seen = RunChordWait(site, [site] { ::PostMessageW(site, WM_COMMAND, ID_TEST_CHECKED, 0); });
    EXPECT_TRUE(seen.began) << "Ctrl+K did not start the wait for the second chord";
    EXPECT_TRUE(seen.ended) << "the command did not end the wait";
    ASSERT_TRUE(madeAnew);
    ASSERT_TRUE(FrameAlive());
    EXPECT_EQ(std::wstring::npos, WindowText(::GetDlgItem(site, AFX_IDW_STATUS_BAR)).find(L"second key"))
        << "the chord message stayed";
    EXPECT_EQ(nullptr, ::GetCapture());
}

// The same answer to what the command bars tell their site when they make a bar and before the
// toolbars' context menu shows: each call goes no further into the command bars it began with.
TEST_F(SiteAnswerTest, Bug_CommandBarsMadeAnewWhenTheyMakeACustomToolBarAreNotTouchedAfterIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenFrame());
    bool madeAnew = false;
    MakeBarsAnewAt({XTPWM_CREATECOMMANDBAR, 0}, madeAnew);
    CXTPCommandBars* old = bars;
    EXPECT_EQ(nullptr, old->CreateCustomToolBar(L"Custom", 0xE840)) << "a bar of the released command bars";
    EXPECT_TRUE(madeAnew);
    EXPECT_TRUE(FrameAlive());
}

TEST_F(SiteAnswerTest, Bug_CommandBarsMadeAnewBeforeTheToolBarsMenuShowsAreNotTouchedAfterIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenFrame());
    CXTPToolBar* bar = bars->CreateToolBar(L"Menu", xtpBarTop);
    ASSERT_NE(nullptr, bar);
    Relayout();
    bool madeAnew = false;
    MakeBarsAnewAt({XTPWM_TOOLBARCONTEXTMENU, 0}, madeAnew);
    // (a menu that shows anyway runs a loop of its own here: a hand ends it)
    const DWORD thread = ::GetCurrentThreadId();
    std::atomic<bool> done{false};
    std::thread hand([&] {
        if (WaitFor([&] { return done.load() || ShownPopupCount(thread) > 0; }, 3000) && !done)
            PressKeys({VK_ESCAPE});
    });
    CRect rect;
    bar->GetWindowRect(&rect);
    bars->ShowToolbarsContextMenu(bar, rect.CenterPoint());
    done = true;
    hand.join();
    EXPECT_TRUE(madeAnew);
    EXPECT_TRUE(FrameAlive());
}

// An item of the toolbars' context menu, clicked, closes the menu before it shows or hides its
// toolbar; the site answers the menu's closing by making its command bars anew: the item flips no
// toolbar of the released command bars (a freed read under the heap check).
TEST_F(SiteAnswerTest, CommandBarsMadeAnewWhenAToolbarsMenuItemClosesTheMenuAreNotTouchedAfterIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenFrame());
    CXTPToolBar* bar = bars->CreateToolBar(L"Listed", xtpBarTop);
    ASSERT_NE(nullptr, bar);
    bar->SetCloseable(TRUE);
    Relayout();
    bool madeAnew = false;
    MakeBarsAnewAt({XTPWM_UNINITCOMMANDSPOPUP, 0}, madeAnew);
    const DWORD thread = ::GetCurrentThreadId();
    std::atomic<bool> done{false};
    std::thread hand([&] {
        // (the menu lists the one closeable toolbar: its item fills the menu)
        HWND menu = nullptr;
        if (WaitFor([&] { return done.load() || (menu = FirstShownPopup(thread)) != nullptr; }, kGuiTimeoutMs) &&
            !done) {
            RECT rect{};
            ::GetWindowRect(menu, &rect);
            ClickAt({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
        }
    });
    CRect rect;
    bar->GetWindowRect(&rect);
    bars->ShowToolbarsContextMenu(bar, rect.CenterPoint());
    done = true;
    hand.join();
    EXPECT_TRUE(madeAnew) << "the item's command closed the menu";
    EXPECT_TRUE(FrameAlive());
}

// A command sent from another thread while a pair of chords waits for its second one is handled
// inside the wait; a handler that closes the frame takes the site's capture with it, and the wait
// ends then, not at whatever input comes next.
TEST_F(SiteAnswerTest, AChordWaitWhoseSiteACommandSentFromAnotherThreadClosesEndsWithNoFurtherInput)
{
    ASSERT_NO_FATAL_FAILURE(OpenFrame());
    SetTestShortcuts(bars);
    frame->hand = [&](const Notice& notice, WPARAM, LPARAM) {
        if (notice.message != WM_COMMAND || notice.code != ID_TEST_CHECKED)
            return false;
        frame->hand = nullptr;
        frame->DestroyWindow();
        return true;
    };
    const HWND site = frameWindow;
    const ChordWaitSeen seen = RunChordWait(site, [site] {
        DWORD_PTR answer = 0;
        ::SendMessageTimeoutW(site, WM_COMMAND, ID_TEST_CHECKED, 0, SMTO_NORMAL, kGuiTimeoutMs, &answer);
    });
    EXPECT_TRUE(seen.began) << "Ctrl+K did not start the wait for the second chord";
    EXPECT_FALSE(::IsWindow(site)) << "the command did not close the frame";
    EXPECT_TRUE(seen.ended) << "the wait went on after its site was gone";
    EXPECT_EQ(nullptr, ::GetCapture());
    frame = nullptr;
    frameWindow = nullptr;
}

// ---- what the code does after an answer that ended what it works on -----------------------------------------

namespace {

// The two answers that end the command bars: the frame closed, or the bars made anew in place with
// the frame staying (a layout reset).
enum class BarsEnd { FrameClosed, MadeAnew };
constexpr BarsEnd kBarsEnds[] = {BarsEnd::FrameClosed, BarsEnd::MadeAnew};

const char* BarsEndName(BarsEnd end)
{
    return end == BarsEnd::FrameClosed ? "the frame closed" : "the command bars made anew";
}

} // namespace

// The answer that ends the command bars, given at the notice the test picks.
static bool SiteAnswerTest_EndBars(SiteAnswerTest& t, BarsEnd end)
{
    t.frame->hand = nullptr;
    if (end == BarsEnd::FrameClosed) {
        t.frame->DestroyWindow();
        return true;
    }
    t.frame->CreateCommandBars(RUNTIME_CLASS(CProgramCommandBars));
    t.bars = nullptr;
    t.menuBar = nullptr;
    return true;
}

// The site ends the command bars at the first notice with this message; answered tells it came.
static void SiteAnswerTest_EndBarsAt(SiteAnswerTest& t, UINT message, BarsEnd end, bool& answered)
{
    t.frame->hand = [&t, message, end, &answered](const Notice& notice, WPARAM, LPARAM) {
        if (notice.message != message)
            return false;
        answered = true;
        return SiteAnswerTest_EndBars(t, end);
    };
}

// After an answer: the thread's loop goes on, no capture is left, no bar is tracked and no menu shows.
static void ExpectNothingLeft(SiteAnswerTest& t)
{
    t.RunUntil([] { return false; }, 300);
    apppump::RunUntil([] { return false; }, 100);
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_EQ(0, XTPMouseManager()->GetTrackedCount()) << "a bar is still tracked";
    EXPECT_FALSE(PopupWindowShown());
}

// A release at a point no move reported takes the grid up to that point, which tells the site of the
// new selection (0x1006). A site that takes the selector away in its answer leaves nothing to run:
// the selector's command never comes.
TEST_F(SiteAnswerTest, Bug_ASelectorTakenAwayByTheSelectionItsReleaseMakesRunsNoCommand)
{
    ASSERT_NO_FATAL_FAILURE(OpenFrame());
    CXTPToolBar* bar = bars->CreateToolBar(L"Grid", xtpBarTop);
    ASSERT_NE(nullptr, bar);
    auto* selector = new CXTPControlSelector;
    selector->m_szItemsCount = CSize(3, 2);
    selector->m_szItem = CSize(20, 12);
    bar->GetControls()->AddPrepared(selector, ID_TEST_PLAIN);
    Relayout();
    const CRect grid = selector->GetRect();
    const HWND barWindow = bar->GetSafeHwnd();
    ASSERT_TRUE(MovePointerToClient(barWindow, {grid.left + 5, grid.top + 5}));
    ASSERT_TRUE(RunUntil([&] { return selector->GetSelection() == CSize(1, 1); })) << "the move selects one cell";
    const int controls = bar->GetControlCount();
    bool taken = false;
    frame->hand = [&](const Notice& notice, WPARAM, LPARAM) {
        if (notice.message != XTPWM_CONTROLNOTIFY || notice.code != XTP_SLN_SELCHANGE)
            return false;
        frame->hand = nullptr;
        taken = true;
        bar->GetControls()->Remove(selector);   // the bar held the only reference
        return false;
    };
    frame->heard.clear();
    // (posted as the system queues it: a release at three columns and two rows, no move before it)
    ASSERT_TRUE(::PostMessageW(barWindow, WM_LBUTTONUP, 0, MAKELPARAM(grid.left + 45, grid.top + 17)));
    EXPECT_TRUE(RunUntil([&] { return taken; })) << "the release's selection never reached the site";
    ExpectNothingLeft(*this);
    EXPECT_EQ(controls - 1, bar->GetControlCount());
    EXPECT_EQ(0u, frame->CommandCount(ID_TEST_PLAIN)) << "the removed selector ran its command";
    for (const Notice& notice : frame->heard)
        EXPECT_FALSE(notice.message == XTPWM_CONTROLNOTIFY && notice.code == XTP_CN_EXECUTE)
            << "the removed selector told the site it ran";
}

// Ctrl+Tab in an open menu moves the keyboard to the next toolbar; the open menu closes first and its
// close reaches the site (0x285D). A site that answers by ending the command bars leaves nothing to
// focus: no bar tracks afterwards (a bar tracked after its window went stays listed by the mouse
// manager).
TEST_F(SiteAnswerTest, Bug_CtrlTabFromAMenuWhoseCloseEndsTheCommandBarsFocusesNoBar)
{
    for (const BarsEnd end : kBarsEnds) {
        SCOPED_TRACE(BarsEndName(end));
        ASSERT_NO_FATAL_FAILURE(OpenFrame());
        CXTPToolBar* next = bars->CreateToolBar(L"Next", xtpBarTop);
        ASSERT_NE(nullptr, next);
        next->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN)->SetCaption(L"Go");
        Relayout();
        CXTPCommandBar* file = menuBar->GetControl(0)->GetSubBar();
        ASSERT_TRUE(PressKeys({VK_MENU, 'F'}));
        ASSERT_TRUE(RunUntil([&] { return file->GetSafeHwnd() && file->IsWindowVisible(); })) << "File did not open";
        bool answered = false;
        SiteAnswerTest_EndBarsAt(*this, XTPWM_UNINITCOMMANDSPOPUP, end, answered);
        ASSERT_TRUE(PressKeys({VK_CONTROL, VK_TAB}));
        RunUntil([&] { return answered; });
        EXPECT_TRUE(answered) << "the menu's close never reached the site";
        ExpectNothingLeft(*this);
        CloseCase();
    }
}

// A right click on a hot toolbar button deselects it before the toolbars' menu shows, and the site
// hears of it (0x2856); a site that answers by taking the toolbar away or ending the command bars
// gets no menu for them.
TEST_F(SiteAnswerTest, Bug_ARightClickWhoseDeselectionEndsTheToolBarShowsNoMenu)
{
    enum class Answer { BarRemoved, FrameClosed, MadeAnew };
    for (const Answer answer : {Answer::BarRemoved, Answer::FrameClosed, Answer::MadeAnew}) {
        SCOPED_TRACE(static_cast<int>(answer));
        ASSERT_NO_FATAL_FAILURE(OpenFrame());
        CXTPToolBar* bar = bars->CreateToolBar(L"Hot", xtpBarTop);
        ASSERT_NE(nullptr, bar);
        CXTPControl* button = AddCaptionButton(bar, ID_TEST_PLAIN, L"Go");
        Relayout();
        const POINT at = ScreenCentre(button);
        ASSERT_TRUE(MovePointerTo(at));
        ASSERT_TRUE(RunUntil([&] { return bar->GetHotIndex() == button->GetIndex(); })) << "the button is not hot";
        bool answered = false;
        frame->hand = [&](const Notice& notice, WPARAM wParam, LPARAM) {
            if (notice.message != XTPWM_CONTROLSELECTED || wParam != 0)
                return false;
            answered = true;
            if (answer == Answer::BarRemoved) {
                frame->hand = nullptr;
                bars->RemoveToolBar(bar);
                return false;
            }
            return SiteAnswerTest_EndBars(*this, answer == Answer::FrameClosed ? BarsEnd::FrameClosed : BarsEnd::MadeAnew);
        };
        PopupEnder ender;
        ASSERT_TRUE(ClickAt(at, MouseButton::Right));
        RunUntil([&] { return answered; });
        EXPECT_TRUE(answered) << "the deselection never reached the site";
        ExpectNothingLeft(*this);
        ender.Stop();
        EXPECT_EQ(0, ender.shown.load()) << "the toolbars' menu showed for what the answer ended";
        CloseCase();
    }
}

// With the pointer on a toolbar button, Alt and a letter make the menu bar track; joining the tracked
// bars deselects the hot toolbar, which tells the site (0x2856). A site that answers by ending the
// command bars leaves the menu bar tracking nothing, and a click afterwards meets no tracked bar.
TEST_F(SiteAnswerTest, Bug_AMenuBarWhoseTrackingDeselectsAHotBarThatEndsItTracksNothing)
{
    for (const BarsEnd end : kBarsEnds) {
        SCOPED_TRACE(BarsEndName(end));
        ASSERT_NO_FATAL_FAILURE(OpenFrame());
        CXTPToolBar* bar = bars->CreateToolBar(L"Hot", xtpBarTop);
        ASSERT_NE(nullptr, bar);
        CXTPControl* button = AddCaptionButton(bar, ID_TEST_PLAIN, L"Go");
        Relayout();
        const POINT at = ScreenCentre(button);
        ASSERT_TRUE(MovePointerTo(at));
        ASSERT_TRUE(RunUntil([&] { return bar->GetHotIndex() == button->GetIndex(); })) << "the button is not hot";
        bool answered = false;
        frame->hand = [&](const Notice& notice, WPARAM wParam, LPARAM) {
            if (notice.message != XTPWM_CONTROLSELECTED || wParam != 0)
                return false;
            answered = true;
            return SiteAnswerTest_EndBars(*this, end);
        };
        ASSERT_TRUE(PressKeys({VK_MENU, 'F'}));
        RunUntil([&] { return answered; });
        EXPECT_TRUE(answered) << "the hot bar's deselection never reached the site";
        ClickAt(at);
        ExpectNothingLeft(*this);
        CloseCase();
    }
}

// A customize drag over the menu bar opens the menu under the pointer (0x285B) and closes it again
// (0x285D); a site that answers either by ending the command bars ends the drag with nothing of
// theirs touched, no capture left and no bar taken as the drop's target.
TEST_F(SiteAnswerTest, Bug_ACustomizeDragOverTheMenuBarWhoseMenusEndTheCommandBarsEndsCleanly)
{
    for (const UINT at : {XTPWM_INITCOMMANDSPOPUP, XTPWM_UNINITCOMMANDSPOPUP}) {
        for (const BarsEnd end : kBarsEnds) {
            SCOPED_TRACE(std::string(BarsEndName(end)) + (at == XTPWM_INITCOMMANDSPOPUP ? ", at 0x285B" : ", at 0x285D"));
            ASSERT_NO_FATAL_FAILURE(OpenFrame());
            CXTPToolBar* bar = bars->CreateToolBar(L"Drag", xtpBarTop);
            ASSERT_NE(nullptr, bar);
            CXTPControl* button = AddCaptionButton(bar, ID_TEST_PLAIN, L"Drag");
            Relayout();
            bars->SetCustomizeMode(TRUE);
            const POINT from = ScreenCentre(button);
            const POINT first = ScreenCentre(menuBar->GetControl(0));
            const POINT second = ScreenCentre(menuBar->GetControl(1));
            bool answered = false;
            SiteAnswerTest_EndBarsAt(*this, at, end, answered);
            MovePointerTo(from);
            HoldWhile([&] {
                for (const POINT to : {first, second, first}) {
                    MovePointerTo({to.x + 2, to.y + 1});
                    ::Sleep(60);
                    MovePointerTo(to);
                    ::Sleep(120);
                }
            });
            EXPECT_TRUE(answered) << "the drag opened or closed no menu of the menu bar";
            ExpectNothingLeft(*this);
            if (FrameAlive() && bars)
                bars->SetCustomizeMode(FALSE);
            CloseCase();
        }
    }
}

// Alt+drag moves a button without the customize dialog: customize mode starts, the button is dropped
// and customize mode ends, and the end tells the site again that the selection went (0x2857). A site
// that answers that by ending the command bars gets nothing laid out or drawn for them afterwards.
TEST_F(SiteAnswerTest, Bug_AnAltDragWhoseCustomizeEndEndsTheCommandBarsTouchesNothingAfterIt)
{
    for (const BarsEnd end : kBarsEnds) {
        SCOPED_TRACE(BarsEndName(end));
        ASSERT_NO_FATAL_FAILURE(OpenFrame(true));
        bars->GetCommandBarsOptions()->bAltDragCustomization = TRUE;
        CXTPToolBar* source = bars->CreateToolBar(L"Source", xtpBarTop);
        CXTPToolBar* target = bars->CreateToolBar(L"Target", xtpBarTop);
        ASSERT_TRUE(source && target);
        CXTPControl* moved = AddCaptionButton(source, ID_TEST_PLAIN, L"Moved");
        source->GetControls()->Add(xtpControlButton, ID_TEST_CHECKED)->SetCaption(L"Stay");
        CXTPControl* there = AddCaptionButton(target, ID_TEST_RENAMED, L"There");
        Relayout();
        ASSERT_TRUE(bars->IsCustomizeAvail());
        const POINT from = ScreenCentre(moved);
        const POINT to = ScreenCentre(there);
        CXTPCommandBars* began = bars;
        bool answered = false;
        frame->hand = [&](const Notice& notice, WPARAM, LPARAM) {
            // (the one that comes once customize mode has ended)
            if (notice.message != XTPWM_CUSTOMIZESELECTIONCHANGED || began->IsCustomizeMode())
                return false;
            answered = true;
            return SiteAnswerTest_EndBars(*this, end);
        };
        MovePointerTo(from);
        SendKey(VK_MENU, true);
        HoldWhile([&] {
            for (int i = 1; i <= 5; ++i) {
                MovePointerTo({from.x + (to.x - from.x) * i / 5, from.y + (to.y - from.y) * i / 5});
                ::Sleep(40);
            }
        });
        SendKey(VK_MENU, false);
        RunUntil([&] { return answered; });
        EXPECT_TRUE(answered) << "the end of customize mode never reached the site";
        CXTPCommandBars::EndAllTracking();
        ExpectNothingLeft(*this);
        CloseCase();
    }
}

// A customize drop onto another toolbar selects the copy it made there, which tells the site (0x2857);
// a site that answers by taking that toolbar away gets it neither laid out nor drawn afterwards.
TEST_F(SiteAnswerTest, Bug_ACustomizeDropWhoseSelectionRemovesTheTargetBarLeavesItAlone)
{
    ASSERT_NO_FATAL_FAILURE(OpenFrame());
    CXTPToolBar* source = bars->CreateToolBar(L"Source", xtpBarTop);
    CXTPToolBar* target = bars->CreateToolBar(L"Target", xtpBarTop);
    ASSERT_TRUE(source && target);
    CXTPControl* moved = AddCaptionButton(source, ID_TEST_PLAIN, L"Moved");
    source->GetControls()->Add(xtpControlButton, ID_TEST_CHECKED)->SetCaption(L"Stay");
    CXTPControl* there = AddCaptionButton(target, ID_TEST_RENAMED, L"There");
    Relayout();
    bars->SetCustomizeMode(TRUE);
    const POINT from = ScreenCentre(moved);
    const POINT to = ScreenCentre(there);
    const HWND targetWindow = target->GetSafeHwnd();
    bool answered = false;
    frame->hand = [&](const Notice& notice, WPARAM, LPARAM) {
        CXTPControl* selected = bars->GetCustomizeSelection();
        if (notice.message != XTPWM_CUSTOMIZESELECTIONCHANGED || !selected || selected->GetParent() != target)
            return false;
        frame->hand = nullptr;
        answered = true;
        bars->RemoveToolBar(target);
        return false;
    };
    MovePointerTo(from);
    HoldWhile([&] {
        for (int i = 1; i <= 5; ++i) {
            MovePointerTo({from.x + (to.x - from.x) * i / 5, from.y + (to.y - from.y) * i / 5});
            ::Sleep(40);
        }
    });
    RunUntil([&] { return answered; });
    EXPECT_TRUE(answered) << "the drop selected no copy on the target";
    ExpectNothingLeft(*this);
    EXPECT_FALSE(::IsWindow(targetWindow));
    EXPECT_TRUE(FrameAlive());
    bars->SetCustomizeMode(FALSE);
}

// A tear-off menu whose toolbar exists, hidden, shows that toolbar when it is torn off (0x2855); a
// site that answers by ending the command bars gets no frame laid out for them and no tear-off
// notice (0x2867) for their toolbar.
TEST_F(SiteAnswerTest, Bug_ATearOffOntoAHiddenToolBarWhoseShowingEndsTheCommandBarsStopsThere)
{
    constexpr UINT kTornId = 7001;
    for (const BarsEnd end : kBarsEnds) {
        SCOPED_TRACE(BarsEndName(end));
        ASSERT_NO_FATAL_FAILURE(OpenFrame());
        CXTPToolBar* torn = bars->CreateToolBar(L"Torn", xtpBarTop);
        ASSERT_NE(nullptr, torn);
        torn->SetBarID(kTornId);
        torn->GetControls()->Add(xtpControlButton, ID_TEST_CHECKED)->SetCaption(L"Two");
        torn->SetVisible(FALSE);
        CXTPToolBar* bar = bars->CreateToolBar(L"Road", xtpBarTop);
        ASSERT_NE(nullptr, bar);
        CXTPControl* popup = bar->GetControls()->Add(xtpControlPopup, ID_TEST_PLAIN);
        popup->SetCaption(L"Tear");
        auto* menu = static_cast<CXTPPopupBar*>(popup->GetSubBar());
        ASSERT_NE(nullptr, menu);
        menu->SetTearOffPopup(L"Torn", kTornId, 200);
        menu->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN)->SetCaption(L"One");
        Relayout();
        ASSERT_TRUE(ClickAt(ScreenCentre(popup)));
        ASSERT_TRUE(RunUntil([&] { return menu->GetSafeHwnd() && menu->IsWindowVisible(); })) << "the menu did not open";
        size_t answeredAt = 0;
        frame->hand = [&](const Notice& notice, WPARAM wParam, LPARAM) {
            if (notice.message != XTPWM_TOOLBARVISIBLECHANGED || reinterpret_cast<CXTPToolBar*>(wParam) != torn)
                return false;
            answeredAt = frame->heard.size();
            return SiteAnswerTest_EndBars(*this, end);
        };
        CRect gripper = menu->GetTearOffGripperRect();
        menu->ClientToScreen(&gripper);
        const POINT from = gripper.CenterPoint();
        MovePointerTo(from);
        HoldWhile([&] {
            for (int i = 1; i <= 6; ++i) {
                MovePointerTo({from.x + 30 * i, from.y + 25 * i});
                ::Sleep(30);
            }
        });
        ExpectNothingLeft(*this);
        EXPECT_NE(0u, answeredAt) << "the hidden toolbar was not shown";
        if (FrameAlive()) {
            for (size_t i = answeredAt; i < frame->heard.size(); ++i)
                EXPECT_NE(XTPWM_TEAROFFPOPUP, frame->heard[i].message) << "a tear-off notice for an ended toolbar";
        }
        CloseCase();
    }
}

// An item of the toolbars' context menu shows or hides its toolbar, which tells the site (0x2855); a
// site that answers by ending the command bars gets nothing stored into them afterwards.
TEST_F(SiteAnswerTest, Bug_AToolbarsMenuItemWhoseToolbarsChangeEndsTheCommandBarsStoresNothing)
{
    for (const BarsEnd end : kBarsEnds) {
        SCOPED_TRACE(BarsEndName(end));
        ASSERT_NO_FATAL_FAILURE(OpenFrame());
        CXTPToolBar* bar = bars->CreateToolBar(L"Listed", xtpBarTop);
        ASSERT_NE(nullptr, bar);
        bar->SetCloseable(TRUE);
        Relayout();
        bool answered = false;
        SiteAnswerTest_EndBarsAt(*this, XTPWM_TOOLBARVISIBLECHANGED, end, answered);
        const DWORD thread = ::GetCurrentThreadId();
        std::atomic<bool> done{false};
        std::thread hand([&] {
            // (the menu lists the one closeable toolbar: its item fills the menu)
            HWND menu = nullptr;
            if (WaitFor([&] { return done.load() || (menu = FirstShownPopup(thread)) != nullptr; }, kGuiTimeoutMs) &&
                !done) {
                RECT rect{};
                ::GetWindowRect(menu, &rect);
                ClickAt({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
            }
        });
        CRect rect;
        bar->GetWindowRect(&rect);
        bars->ShowToolbarsContextMenu(bar, rect.CenterPoint());
        done = true;
        hand.join();
        RunUntil([&] { return answered; });
        EXPECT_TRUE(answered) << "the item changed no toolbar";
        ExpectNothingLeft(*this);
        CloseCase();
    }
}

// In customize mode without the dialog, a right click on a button selects it for customizing, which
// tells the site (0x2857); a site that answers by ending the command bars gets no context menu and
// nothing of theirs asked afterwards.
TEST_F(SiteAnswerTest, Bug_ACustomizeRightClickWhoseSelectionEndsTheCommandBarsStopsThere)
{
    for (const BarsEnd end : kBarsEnds) {
        SCOPED_TRACE(BarsEndName(end));
        ASSERT_NO_FATAL_FAILURE(OpenFrame());
        CXTPToolBar* bar = bars->CreateToolBar(L"Custom", xtpBarTop);
        ASSERT_NE(nullptr, bar);
        CXTPControl* button = AddCaptionButton(bar, ID_TEST_PLAIN, L"Go");
        Relayout();
        bars->SetCustomizeMode(TRUE);
        bool answered = false;
        SiteAnswerTest_EndBarsAt(*this, XTPWM_CUSTOMIZESELECTIONCHANGED, end, answered);
        PopupEnder ender;
        ASSERT_TRUE(ClickAt(ScreenCentre(button), MouseButton::Right));
        RunUntil([&] { return answered; });
        EXPECT_TRUE(answered) << "the right click selected nothing";
        ExpectNothingLeft(*this);
        ender.Stop();
        EXPECT_EQ(0, ender.shown.load());
        if (FrameAlive() && bars)
            bars->SetCustomizeMode(FALSE);
        CloseCase();
    }
}

// A toolbar's expand button asks the site for its menu (0x2861) and again for the add-or-remove
// item's submenu; closing the menu tells the site (0x285D) before the button is redrawn. A site that
// answers the second ask, or the close, by ending the command bars gets nothing of theirs touched:
// no menu shows for the ended bars and the button is not drawn.
TEST_F(SiteAnswerTest, Bug_AnExpandMenuWhoseAskOrCloseEndsTheCommandBarsTouchesNothingAfterIt)
{
    struct Case {
        UINT message;
        int coming;
        const char* name;
    };
    for (const Case c : {Case{XTPWM_CREATECOMMANDBAR, 2, ", at the second 0x2861"}, Case{XTPWM_UNINITCOMMANDSPOPUP, 1, ", at 0x285D"}}) {
        for (const BarsEnd end : kBarsEnds) {
            SCOPED_TRACE(std::string(BarsEndName(end)) + c.name);
            ASSERT_NO_FATAL_FAILURE(OpenFrame(true));
            bars->GetCommandBarsOptions()->bShowExpandButtonAlways = TRUE;
            CXTPToolBar* bar = bars->CreateToolBar(L"Expand", xtpBarTop);
            ASSERT_NE(nullptr, bar);
            AddCaptionButton(bar, ID_TEST_PLAIN, L"Go");
            Relayout();
            CXTPControl* expand = bar->FindExpandButton();
            ASSERT_NE(nullptr, expand) << "the toolbar shows no expand button";
            ASSERT_TRUE(expand->IsVisible());
            int comings = 0;
            bool answered = false;
            frame->hand = [&](const Notice& notice, WPARAM, LPARAM) {
                if (notice.message != c.message || ++comings != c.coming)
                    return false;
                answered = true;
                return SiteAnswerTest_EndBars(*this, end);
            };
            PopupEnder ender;
            ASSERT_TRUE(ClickAt(ScreenCentre(expand)));
            RunUntil([&] { return answered; });
            ender.Stop();
            EXPECT_TRUE(answered) << "the expand menu never reached that notice (" << comings << " seen)";
            ExpectNothingLeft(*this);
            CloseCase();
        }
    }
}
