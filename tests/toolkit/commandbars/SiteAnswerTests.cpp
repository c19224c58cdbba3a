// A site that answers with the worst: the command bars tell their site of nearly everything they do
// (a bar tracking, a popup about to show or closed, a control selected, executed, focused, typed
// into, spun, a combo's list dropped or closed, a popup torn off, the customize selection), and the
// site may answer any of these by removing the control that sent it, removing its bar, destroying
// the bar's window, rebuilding the menu or closing the frame. Whatever was asked next must touch
// nothing of what the answer freed. The roads are driven by real input on the sample's frame, each
// notice a road sends is answered in turn with each worst answer, and the program runs under
// Wine's heap check (scripts/lib/wine-exec), where a read of a freed object crashes.
//
// The faults the table found first have tests of their own in front of it.

#include "BarTestSupport.h"

#include "toolkit/commandbars/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/XTPControlComboBox.h"
#include "toolkit/commandbars/XTPControlEdit.h"
#include "toolkit/commandbars/XTPControlPopup.h"
#include "toolkit/commandbars/XTPMenuBar.h"
#include "toolkit/commandbars/XTPMouseManager.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/commandbars/XTPShortcutManager.h"
#include "toolkit/commandbars/XTPToolBar.h"

#include "framework/window/Wnd.h"

#include "tests/framework/window/AppPump.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace testsupport;

namespace {

constexpr UINT kRunNested = 0x1;   // RunPopupBar: keep the popups already open
constexpr UINT kRunNestedMenu = WM_APP + 0x61;   // posted: the frame runs its nested menu

// Command bars of a program's own class, larger than the toolkit's: made anew in place of those,
// they never take the block just freed, so that a read of the old ones stays a read of freed
// memory (and the heap check catches it).
class CProgramCommandBars : public CXTPCommandBars {
    DECLARE_DYNCREATE(CProgramCommandBars)
public:
    char extra[1024] = {};
};
IMPLEMENT_DYNCREATE(CProgramCommandBars, CXTPCommandBars)

// What the site heard: the message and, for a control notice, its code.
struct Notice {
    UINT message = 0;
    UINT code = 0;
    bool operator==(const Notice& other) const { return message == other.message && code == other.code; }
};

std::string NoticeName(const Notice& notice)
{
    char text[48];
    if (notice.message == XTPWM_CONTROLNOTIFY)
        std::snprintf(text, sizeof(text), "0x2862 code 0x%X", notice.code);
    else if (notice.message == WM_COMMAND)
        std::snprintf(text, sizeof(text), "WM_COMMAND %u", notice.code);
    else
        std::snprintf(text, sizeof(text), "0x%X", notice.message);
    return text;
}

// The sample's frame, telling a hand of every command-bar message, control notice and command it
// gets. The hand answers true when it closed the frame: nothing of the frame is touched then.
class CAnswerFrame : public CBarTestFrame {
public:
    std::vector<Notice> heard;
    std::function<bool(const Notice&, WPARAM, LPARAM)> hand;
    std::function<void()> nestedMenu;   // run for kRunNestedMenu

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        if (message == kRunNestedMenu && nestedMenu) {
            const auto run = nestedMenu;
            run();
            return TRUE;
        }
        const bool barMessage = message >= XTPWM_TOOLBARVISIBLECHANGED && message <= XTPWM_TEAROFFPOPUP;
        const bool command = message == WM_COMMAND && lParam == 0 && HIWORD(wParam) == 0;
        if (barMessage || command) {
            Notice notice{message, 0};
            if (message == XTPWM_CONTROLNOTIFY && lParam)
                notice.code = reinterpret_cast<const NMXTPCONTROL*>(lParam)->hdr.code;
            if (command)
                notice.code = LOWORD(wParam);
            heard.push_back(notice);
            if (hand) {
                // (copied: the hand may end itself, and the frame with it)
                const auto answer = hand;
                if (answer(notice, wParam, lParam)) {
                    if (result)
                        *result = 0;
                    return TRUE;
                }
            }
        }
        return CBarTestFrame::OnWndMsg(message, wParam, lParam, result);
    }
};

// A visible popup bar window of this thread (menus, lists and popup toolbars are such windows).
bool PopupWindowShown()
{
    bool shown = false;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM parameter) CALLBACK -> BOOL {
            wchar_t name[32] = {};
            ::GetClassNameW(window, name, 32);
            if (::IsWindowVisible(window) && (std::wcscmp(name, L"XTPPopupBar") == 0 || std::wcscmp(name, L"ListBox") == 0)) {
                *reinterpret_cast<bool*>(parameter) = true;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&shown));
    return shown;
}

// The visible popup bar windows of a thread.
int ShownPopupCount(DWORD thread)
{
    int count = 0;
    ::EnumThreadWindows(
        thread,
        [](HWND window, LPARAM parameter) CALLBACK -> BOOL {
            wchar_t name[32] = {};
            ::GetClassNameW(window, name, 32);
            if (::IsWindowVisible(window) && std::wcscmp(name, L"XTPPopupBar") == 0)
                ++*reinterpret_cast<int*>(parameter);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

// The first visible popup bar window of a thread, or null.
HWND FirstShownPopup(DWORD thread)
{
    HWND found = nullptr;
    ::EnumThreadWindows(
        thread,
        [](HWND window, LPARAM parameter) CALLBACK -> BOOL {
            wchar_t name[32] = {};
            ::GetClassNameW(window, name, 32);
            if (::IsWindowVisible(window) && std::wcscmp(name, L"XTPPopupBar") == 0) {
                *reinterpret_cast<HWND*>(parameter) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// The site's shortcuts: Ctrl+J alone, and Ctrl+K followed by Ctrl+D, both for ID_TEST_PLAIN.
// (The sample's own Ctrl+K accelerator is off: OpenFrame drops the frame's table.)
void SetTestShortcuts(CXTPCommandBars* bars)
{
    XTP_SHORTCUTMANAGER_ACCEL records[2];
    records[0].cmd = ID_TEST_PLAIN;
    records[0].key[0] = {FVIRTKEY | FCONTROL, 0, 'J'};
    records[1].cmd = ID_TEST_PLAIN;
    records[1].key[0] = {FVIRTKEY | FCONTROL, 0, 'K'};
    records[1].key[1] = {FVIRTKEY | FCONTROL, 0, 'D'};
    bars->GetShortcutManager()->SetShortcutRecords(records, 2);
}

// The window holding the capture of a thread, asked from another one.
HWND CaptureOfThread(DWORD thread)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    return ::GetGUIThreadInfo(thread, &info) ? info.hwndCapture : nullptr;
}

// What a hand saw of a wait for a second chord.
struct ChordWaitSeen {
    bool began = false;   // the site took the capture
    bool ended = false;   // after the step, the site lost it and this thread's loop ran again
};

// Presses Ctrl+K on this thread's site and, from a thread of its own once the site holds the
// capture (the wait for the second chord runs here then), takes the step; then waits for the wait
// to end, which it knows by the loop outside running again. A wait that does not end is woken
// and ended (a message, then an Escape: any key ends it), so that a fault costs a failure and
// not the run.
ChordWaitSeen RunChordWait(HWND site, const std::function<void()>& step)
{
    const DWORD thread = ::GetCurrentThreadId();
    ChordWaitSeen seen;
    std::atomic<unsigned> outerTurns{0};
    std::atomic<bool> done{false};
    std::thread hand([&] {
        seen.began = WaitFor([&] { return CaptureOfThread(thread) == site; }, kGuiTimeoutMs);
        if (seen.began) {
            // (the loop outside takes no turn while the wait runs)
            const unsigned turns = outerTurns.load();
            step();
            seen.ended = WaitFor([&] { return CaptureOfThread(thread) != site && outerTurns.load() != turns; }, 10000);
            if (!seen.ended) {
                ::PostThreadMessageW(thread, WM_NULL, 0, 0);
                if (CaptureOfThread(thread) == site)
                    PressKeys({VK_ESCAPE});
            }
        }
        done = true;
    });
    PressKeys({VK_CONTROL, 'K'});
    apppump::RunUntil([&] {
        ++outerTurns;
        return done.load();
    }, 3 * kGuiTimeoutMs);
    hand.join();
    return seen;
}

// Presses the left button where the pointer is and, from a thread of its own once this thread
// holds a capture (a press, drag or tear-off loop runs here) or after a short while without one,
// runs the hand; the button goes up afterwards. A press that does not end by itself once the
// button is up (a loop left waiting for a message that never comes) fails the test: the hand
// wakes the thread after a wide limit, so that the hang does not stop the whole run.
void HoldWhile(const std::function<void()>& whileHeld)
{
    const DWORD thread = ::GetCurrentThreadId();
    std::atomic<bool> released{false};
    std::atomic<bool> back{false};
    std::atomic<bool> woken{false};
    std::thread hand([&] {
        WaitFor(
            [&] {
                GUITHREADINFO info{};
                info.cbSize = sizeof(info);
                return ::GetGUIThreadInfo(thread, &info) && info.hwndCapture;
            },
            2000);
        whileHeld();
        PressButton(MouseButton::Left, false);
        released = true;
        if (!WaitFor([&] { return back.load(); }, 20000)) {
            woken = true;
            ::PostThreadMessageW(thread, WM_NULL, 0, 0);
        }
    });
    PressButton(MouseButton::Left, true);
    // (back from the press: this runs only between the messages of this loop)
    PumpUntil([&] {
        if (released)
            back = true;
        return back.load();
    });
    hand.join();
    EXPECT_FALSE(woken) << "the press went on waiting after the button went up";
}

class SiteAnswerTest : public ::testing::Test {
public:
    void TearDown() override
    {
        CloseCase();
        if (pointerMoved)
            MovePointerTo(pointerBefore);
    }
    // A new frame with the menu bar from the sample's menu, placed and in front.
    void OpenFrame()
    {
        std::string why;
        frame = LoadBarSampleFrame(new CAnswerFrame, WS_OVERLAPPEDWINDOW, &why);
        ASSERT_NE(nullptr, frame) << why;
        frameWindow = frame->m_hWnd;
        frame->m_hAccelTable = nullptr;
        bars = frame->GetCommandBars();
        bars->GetCommandBarsOptions()->animationType = xtpAnimateNone;
        menuBar = bars->CreateMenuBar(L"Menu Bar", IDR_MAINFRAME);
        ASSERT_NE(nullptr, menuBar);
        frame->SetWindowPos(nullptr, 100, 80, 640, 420, SWP_NOZORDER | SWP_SHOWWINDOW);
        if (!pointerMoved)
            pointerMoved = ::GetCursorPos(&pointerBefore) != FALSE;
        ASSERT_TRUE(MovePointerTo({20, 20}));
        ASSERT_TRUE(BringToForeground(frameWindow));
    }
    // Lays the frame out and lets it draw.
    void Relayout()
    {
        bars->RelayoutFrame(FALSE);
        PumpPending();
    }
    bool FrameAlive() const { return frameWindow && ::IsWindow(frameWindow); }
    // The site answers the first such notice by making its command bars anew (a layout reset),
    // with the frame staying; madeAnew tells it happened. The fixture's pointers into the old
    // command bars are dropped then.
    void MakeBarsAnewAt(Notice at, bool& madeAnew)
    {
        frame->hand = [this, at, &madeAnew](const Notice& notice, WPARAM, LPARAM) {
            if (!(notice == at))
                return false;
            frame->hand = nullptr;
            madeAnew = frame->CreateCommandBars(RUNTIME_CLASS(CProgramCommandBars)) != FALSE;
            bars = nullptr;
            menuBar = nullptr;
            return true;
        };
    }
    // Ends what a case left: its tracking, held buttons, the frame.
    void CloseCase()
    {
        CXTPCommandBars::EndAllTracking();
        ReleaseHeldButtons();
        if (FrameAlive()) {
            frame->hand = nullptr;
            frame->nestedMenu = nullptr;
            frame->DestroyWindow();
        }
        frame = nullptr;
        frameWindow = nullptr;
        bars = nullptr;
        menuBar = nullptr;
        PumpPending();
    }
    // Runs the framework's own loop until the condition holds or the frame is gone.
    bool RunUntil(const std::function<bool()>& condition, DWORD timeoutMs = kGuiTimeoutMs)
    {
        return apppump::RunUntil([&] { return !FrameAlive() || condition(); }, timeoutMs);
    }
    static POINT ScreenCentre(CXTPControl* control)
    {
        const CRect rect = control->GetRect();
        POINT point = rect.CenterPoint();
        ::ClientToScreen(control->GetParent()->GetSafeHwnd(), &point);
        return point;
    }

    RegistryApp app{L"SiteAnswers"};
    CAnswerFrame* frame = nullptr;   // deletes itself with its window
    HWND frameWindow = nullptr;
    CXTPCommandBars* bars = nullptr;
    CXTPMenuBar* menuBar = nullptr;
    POINT pointerBefore{};
    bool pointerMoved = false;
};

} // namespace

// ---- the faults found first ----------------------------------------------------------------------------

// A toolbar button's execute notice whose handler closes the frame and opens another answers 0:
// the command that follows goes to the closed frame's window, which is gone, and to no other one.
// (It was sent through the closed frame's object, whose memory the new frame may have taken.)
TEST_F(SiteAnswerTest, Bug_AnExecuteNoticeThatReplacesTheFrameSendsTheCommandToNoOtherFrame)
{
    ASSERT_NO_FATAL_FAILURE(OpenFrame());
    CXTPToolBar* bar = bars->CreateToolBar(L"Buttons", xtpBarTop);
    ASSERT_NE(nullptr, bar);
    CXTPControl* button = bar->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN);
    button->SetCaption(L"Go");
    button->SetStyle(xtpButtonCaption);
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

// ---- the table ---------------------------------------------------------------------------------------

namespace {

enum class Answer { RemoveSender, RemoveBar, DestroyBarWindow, RebuildMenu, CloseFrame };
constexpr Answer kAnswers[] = {Answer::RemoveSender, Answer::RemoveBar, Answer::DestroyBarWindow, Answer::RebuildMenu,
                               Answer::CloseFrame};

const char* AnswerName(Answer answer)
{
    switch (answer) {
    case Answer::RemoveSender:
        return "the sender removed";
    case Answer::RemoveBar:
        return "its bar removed";
    case Answer::DestroyBarWindow:
        return "its bar's window destroyed";
    case Answer::RebuildMenu:
        return "its menu rebuilt";
    case Answer::CloseFrame:
        return "the frame closed";
    }
    return "?";
}

} // namespace

// Every road of real input is run once to learn the notices it sends its site; then each notice is
// answered, at its first coming, with each worst answer in a run of its own on a new frame. A run
// passes when nothing crashes (the heap check turns a read of freed memory into one), no loop is
// left holding the capture and the thread's loop goes on.
TEST_F(SiteAnswerTest, EveryNoticeOfEveryRoadAnsweredWithTheWorst)
{
    struct Road {
        const char* name;
        // Builds what the road needs on the open frame; the control the road works on.
        std::function<CXTPControl*(SiteAnswerTest&)> make;
        // The input; waits use the fixture's RunUntil with the hand's mark (fired): once the
        // answer came, what a wait waits for may never come.
        std::function<void(SiteAnswerTest&, CXTPControl*, const bool& fired)> drive;
        // Notices the road must send (a road that sends none of what it is for walks nothing).
        std::vector<Notice> expected = {};
    };
    // (the waits between steps: what they wait for comes at once on an idle machine)
    const DWORD stepMs = 3000;
    auto quiet = [] { return !::GetCapture() && !PopupWindowShown(); };
    auto waitShown = [&](SiteAnswerTest& t, const bool& fired) {
        t.RunUntil([&] { return PopupWindowShown() || (fired && quiet()); }, stepMs);
    };
    auto waitQuiet = [&](SiteAnswerTest& t) { t.RunUntil([&] { return quiet(); }, stepMs); };
    // A wait for a second chord that ended leaves shortcuts on and, on a site still there, no
    // chord message in its status bar.
    auto expectWaitLeftNothing = [](SiteAnswerTest& t) {
        if (!t.FrameAlive())
            return;
        EXPECT_EQ(0, t.bars->GetShortcutManager()->m_nDisableShortcuts);
        const HWND statusBar = ::GetDlgItem(t.frameWindow, AFX_IDW_STATUS_BAR);
        EXPECT_EQ(std::wstring::npos, WindowText(statusBar).find(L"second key"));
    };
    auto toolbarWith = [](SiteAnswerTest& t, int type, const wchar_t* caption) {
        CXTPToolBar* bar = t.bars->CreateToolBar(L"Road", xtpBarTop);
        CXTPControl* control = bar->GetControls()->Add(type, ID_TEST_PLAIN);
        control->SetCaption(caption);
        return control;
    };

    // A toolbar button for the shortcuts' command, and the site's shortcuts.
    auto withShortcuts = [&](SiteAnswerTest& t) {
        CXTPControl* button = toolbarWith(t, xtpControlButton, L"Go");
        SetTestShortcuts(t.bars);
        t.Relayout();
        return button;
    };

    const std::vector<Road> roads = {
        {"a menu by the mouse", [](SiteAnswerTest& t) { t.Relayout(); return t.menuBar->GetControl(0); },
         [&](SiteAnswerTest& t, CXTPControl* title, const bool& fired) {
             const POINT at = ScreenCentre(title);
             CXTPCommandBar* file = title->GetSubBar();
             ClickAt(at);
             waitShown(t, fired);
             if (!t.FrameAlive() || fired || !file->GetSafeHwnd())
                 return;
             POINT item = ScreenCentre(file->GetControl(0));
             MovePointerTo({item.x + 5, item.y});
             ClickAt(item);
             waitQuiet(t);
         }},
        {"Alt+letter into a menu", [](SiteAnswerTest& t) { t.Relayout(); return t.menuBar->GetControl(0); },
         [&](SiteAnswerTest& t, CXTPControl*, const bool& fired) {
             PressKeys({VK_MENU, 'F'});
             waitShown(t, fired);
             if (!t.FrameAlive())
                 return;
             PressKeys({'C'});
             waitQuiet(t);
         }},
        {"Alt+letter on a menu-bar button",
         [](SiteAnswerTest& t) {
             CXTPControl* button = t.menuBar->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN);
             button->SetCaption(L"&Quick");
             t.Relayout();
             return button;
         },
         [&](SiteAnswerTest& t, CXTPControl*, const bool&) {
             PressKeys({VK_MENU, 'Q'});
             t.RunUntil([&] { return !t.frame->heard.empty() && quiet(); }, stepMs);
         }},
        // Shortcuts reach the shortcut manager as the program's own keys do: the thread's loop
        // offers each key to the frame, whose command bars hand it to the manager.
        {"a shortcut of one chord (Ctrl+J)",
         withShortcuts,
         [&](SiteAnswerTest& t, CXTPControl*, const bool& fired) {
             PressKeys({VK_CONTROL, 'J'});
             t.RunUntil([&] { return fired ? quiet() : t.frame->CommandCount(ID_TEST_PLAIN) > 0; }, stepMs);
         },
         {{WM_COMMAND, ID_TEST_PLAIN}}},
        // The pair waits for its second chord in a loop of its own, with the site holding the
        // capture: the command comes after the wait.
        {"a shortcut of two chords (Ctrl+K, Ctrl+D)",
         withShortcuts,
         [&](SiteAnswerTest& t, CXTPControl*, const bool& fired) {
             const ChordWaitSeen seen = RunChordWait(t.frameWindow, [] { PressKeys({VK_CONTROL, 'D'}); });
             EXPECT_TRUE(seen.began) << "Ctrl+K did not start the wait for the second chord";
             EXPECT_TRUE(seen.ended) << "Ctrl+D did not end the wait";
             t.RunUntil([&] { return fired ? quiet() : t.frame->CommandCount(ID_TEST_PLAIN) > 0; }, stepMs);
             expectWaitLeftNothing(t);
         },
         {{WM_COMMAND, ID_TEST_PLAIN}}},
        // A command that comes while the pair waits (another part of the program posts it) is
        // handled inside the wait, and ends it.
        {"a command during a two-chord wait",
         withShortcuts,
         [&](SiteAnswerTest& t, CXTPControl*, const bool& fired) {
             const HWND site = t.frameWindow;
             const ChordWaitSeen seen =
                 RunChordWait(site, [site] { ::PostMessageW(site, WM_COMMAND, ID_TEST_CHECKED, 0); });
             EXPECT_TRUE(seen.began) << "Ctrl+K did not start the wait for the second chord";
             EXPECT_TRUE(seen.ended) << "the command did not end the wait";
             t.RunUntil([&] { return fired ? quiet() : t.frame->CommandCount(ID_TEST_CHECKED) > 0; }, stepMs);
             expectWaitLeftNothing(t);
         },
         {{WM_COMMAND, ID_TEST_CHECKED}}},
        {"a popup toolbar",
         [&](SiteAnswerTest& t) {
             CXTPControl* popup = toolbarWith(t, xtpControlPopup, L"Tools");
             auto* tools = new CXTPPopupToolBar;
             tools->SetCommandBars(t.bars);
             tools->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN)->SetCaption(L"One");
             tools->GetControls()->Add(xtpControlButton, ID_TEST_CHECKED)->SetCaption(L"Two");
             static_cast<CXTPControlPopup*>(popup)->SetCommandBar(tools);
             tools->InternalRelease();
             t.Relayout();
             return popup;
         },
         [&](SiteAnswerTest& t, CXTPControl* popup, const bool& fired) {
             CXTPCommandBar* tools = popup->GetSubBar();
             ClickAt(ScreenCentre(popup));
             waitShown(t, fired);
             if (!t.FrameAlive() || fired || !tools->GetSafeHwnd())
                 return;
             ClickAt(ScreenCentre(tools->GetControl(0)));
             waitQuiet(t);
         }},
        {"a tear-off",
         [&](SiteAnswerTest& t) {
             CXTPControl* popup = toolbarWith(t, xtpControlPopup, L"Tear");
             auto* menu = static_cast<CXTPPopupBar*>(popup->GetSubBar());
             menu->SetTearOffPopup(L"Torn", 7001, 200);
             menu->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN)->SetCaption(L"One");
             t.Relayout();
             return popup;
         },
         [&](SiteAnswerTest& t, CXTPControl* popup, const bool& fired) {
             auto* menu = static_cast<CXTPPopupBar*>(popup->GetSubBar());
             ClickAt(ScreenCentre(popup));
             waitShown(t, fired);
             if (!t.FrameAlive() || fired || !menu->GetSafeHwnd())
                 return;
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
             waitQuiet(t);
         }},
        {"a customize drag",
         [&](SiteAnswerTest& t) {
             CXTPControl* first = toolbarWith(t, xtpControlButton, L"Drag");
             first->GetParent()->GetControls()->Add(xtpControlButton, ID_TEST_CHECKED)->SetCaption(L"Stay");
             CXTPToolBar* other = t.bars->CreateToolBar(L"Other", xtpBarTop);
             other->GetControls()->Add(xtpControlButton, ID_TEST_RENAMED)->SetCaption(L"Target");
             t.Relayout();
             t.bars->SetCustomizeMode(TRUE);
             return first;
         },
         [&](SiteAnswerTest& t, CXTPControl* first, const bool&) {
             const POINT from = ScreenCentre(first);
             CXTPControl* target = t.bars->GetAt(t.bars->GetCount() - 1)->GetControl(0);
             const POINT to = ScreenCentre(target);
             MovePointerTo(from);
             HoldWhile([&] {
                 for (int i = 1; i <= 5; ++i) {
                     MovePointerTo({from.x + (to.x - from.x) * i / 5, from.y + (to.y - from.y) * i / 5});
                     ::Sleep(30);
                 }
             });
             waitQuiet(t);
             if (t.FrameAlive())
                 t.bars->SetCustomizeMode(FALSE);
         }},
        {"typing in an edit box",
         [&](SiteAnswerTest& t) {
             CXTPControl* edit = toolbarWith(t, xtpControlEdit, L"");
             t.Relayout();
             return edit;
         },
         [&](SiteAnswerTest& t, CXTPControl* edit, const bool&) {
             ClickAt(ScreenCentre(edit));
             t.RunUntil([&] { return !t.frame->heard.empty(); }, stepMs);
             TypeText(L"12");
             PressKeys({VK_RETURN});
             t.RunUntil([] { return false; }, 150);
             PressKeys({VK_ESCAPE});
             waitQuiet(t);
         }},
        {"typing in a combo box",
         [&](SiteAnswerTest& t) {
             auto* combo = static_cast<CXTPControlComboBox*>(toolbarWith(t, xtpControlComboBox, L""));
             combo->SetWidth(140);
             combo->SetDropDownListStyle(TRUE);
             combo->SetAutoComplete(TRUE);
             for (const wchar_t* item : {L"cherry", L"apple", L"banana"})
                 combo->AddString(item);
             t.Relayout();
             return combo;
         },
         [&](SiteAnswerTest& t, CXTPControl* combo, const bool& fired) {
             const CRect rect = combo->GetRect();
             POINT text = {rect.left + 20, rect.CenterPoint().y};
             ::ClientToScreen(combo->GetParent()->GetSafeHwnd(), &text);
             ClickAt(text);
             t.RunUntil([&] { return !t.frame->heard.empty(); }, stepMs);
             TypeText(L"ap");
             PressKeys({VK_MENU, VK_DOWN});
             waitShown(t, fired);
             PressKeys({VK_DOWN});
             PressKeys({VK_RETURN});
             t.RunUntil([] { return false; }, 150);
             PressKeys({VK_ESCAPE});
             waitQuiet(t);
         }},
        {"a combo's list by the mouse",
         [&](SiteAnswerTest& t) {
             auto* combo = static_cast<CXTPControlComboBox*>(toolbarWith(t, xtpControlComboBox, L""));
             combo->SetWidth(140);
             combo->SetDropDownListStyle(FALSE);
             for (const wchar_t* item : {L"cherry", L"apple", L"banana"})
                 combo->AddString(item);
             t.Relayout();
             return combo;
         },
         [&](SiteAnswerTest& t, CXTPControl* combo, const bool& fired) {
             const CRect rect = combo->GetRect();
             POINT arrow = {rect.right - 6, rect.CenterPoint().y};
             ::ClientToScreen(combo->GetParent()->GetSafeHwnd(), &arrow);
             ClickAt(arrow);
             waitShown(t, fired);
             if (!t.FrameAlive())
                 return;
             // The second item of the list, below the field.
             ClickAt({arrow.x - 40, arrow.y + rect.Height() + 12});
             waitQuiet(t);
         }},
        {"a held spin button",
         [&](SiteAnswerTest& t) {
             auto* edit = static_cast<CXTPControlEdit*>(toolbarWith(t, xtpControlEdit, L""));
             edit->SetEditText(L"5");
             edit->ShowSpinButtons(TRUE);
             t.Relayout();
             return edit;
         },
         [&](SiteAnswerTest& t, CXTPControl* control, const bool&) {
             auto* edit = static_cast<CXTPControlEdit*>(control);
             const CRect spin = edit->GetSpinButtonsRect();
             POINT up = {spin.CenterPoint().x, spin.top + spin.Height() / 4};
             ::ClientToScreen(edit->GetParent()->GetSafeHwnd(), &up);
             MovePointerTo(up);
             // (past the first repeat, 530 ms after the press)
             HoldWhile([] { ::Sleep(700); });
             waitQuiet(t);
         }},
        // The buddy button's press loop dispatches what it does not take: keys typed into the
        // focused box while the button is held step its spin (Up), change its text (Delete) and
        // end its editing (Escape), each telling the site from inside that loop.
        {"keys typed while a box's buddy button is held",
         [&](SiteAnswerTest& t) {
             auto* edit = static_cast<CXTPControlEdit*>(toolbarWith(t, xtpControlEdit, L""));
             edit->SetWidth(140);
             edit->SetEditText(L"57");
             edit->ShowSpinButtons(TRUE);
             edit->SetBuddyButtonId(ID_TEST_CHECKED);
             t.Relayout();
             return edit;
         },
         [&](SiteAnswerTest& t, CXTPControl* control, const bool& fired) {
             auto* edit = static_cast<CXTPControlEdit*>(control);
             const HWND barWindow = edit->GetParent()->GetSafeHwnd();
             POINT text = {edit->GetRect().left + 30, edit->GetRect().CenterPoint().y};
             const CRect buddyRect = edit->GetBuddyButtonRect();
             POINT buddy = buddyRect.CenterPoint();
             ::ClientToScreen(barWindow, &text);
             ::ClientToScreen(barWindow, &buddy);
             ClickAt(text);
             // (the answer may have taken the box: it is not read once the hand fired)
             t.RunUntil([&] { return fired || edit->IsFocused(); }, stepMs);
             if (!t.FrameAlive() || !::IsWindow(barWindow))
                 return;
             PressKeys({VK_HOME});
             MovePointerTo(buddy);
             HoldWhile([] {
                 PressKeys({VK_UP});
                 PressKeys({VK_DELETE});
                 PressKeys({VK_ESCAPE});
             });
             waitQuiet(t);
         },
         // (the step, the change and the end of the editing, all from inside the loop; the step's
         // key is taken by the keyboard hook, so a frame closed in answer to it leaves that loop
         // with nothing to wake it but what the hook posts)
         {{XTPWM_CONTROLNOTIFY, XTP_FN_SPINUP}, {XTPWM_CONTROLNOTIFY, XTP_FN_CHANGE},
          {XTPWM_CONTROLNOTIFY, XTP_FN_KILLFOCUS}}},
    };

    // The answer, given the notice: who sent it (a control, else a bar), found from the message.
    auto apply = [&](Answer answer, const Notice& notice, WPARAM wParam, LPARAM lParam, CXTPControl* roadControl) {
        CXTPControl* control = nullptr;
        CXTPCommandBar* bar = nullptr;
        switch (notice.message) {
        case XTPWM_CONTROLNOTIFY:
            control = reinterpret_cast<const NMXTPCONTROL*>(lParam)->pControl;
            break;
        case XTPWM_CONTROLSELECTED:
            control = reinterpret_cast<CXTPControl*>(wParam);
            break;
        case XTPWM_CONTROLRBUTTONUP:
            control = reinterpret_cast<CXTPControl*>(lParam);
            break;
        case XTPWM_TRACKINGMODECHANGED:
        case XTPWM_TOOLBARVISIBLECHANGED:
            bar = reinterpret_cast<CXTPCommandBar*>(wParam);
            break;
        case XTPWM_TRACKINGKEYDOWN:
        case XTPWM_INITCOMMANDSPOPUP:
        case XTPWM_UNINITCOMMANDSPOPUP:
        case XTPWM_TEAROFFPOPUP:
        case XTPWM_TOOLBARRESET:
            bar = reinterpret_cast<CXTPCommandBar*>(lParam);
            break;
        case XTPWM_CUSTOMIZESELECTIONCHANGED:
            control = bars->GetCustomizeSelection();
            break;
        default:   // commands, and the records of bars and controls being made
            control = roadControl;
        }
        if (auto* popup = dynamic_cast<CXTPPopupBar*>(bar); popup && !control)
            control = popup->GetParentControl();
        if (bar && !control && bar->GetHotIndex() >= 0)
            control = bar->GetControl(bar->GetHotIndex());
        if (control && !bar)
            bar = control->GetParent();
        switch (answer) {
        case Answer::RemoveSender:
            if (control && control->GetControls())
                control->GetControls()->Remove(control);
            return false;
        case Answer::RemoveBar: {
            // The toolbar the sender is on, or that its menus open from.
            CXTPCommandBar* root = bar;
            while (auto* popup = dynamic_cast<CXTPPopupBar*>(root)) {
                CXTPControl* parent = popup->GetParentControl();
                if (!parent || !parent->GetParent())
                    break;
                root = parent->GetParent();
            }
            if (auto* toolBar = dynamic_cast<CXTPToolBar*>(root); toolBar && bars->FindIndex(toolBar) >= 0)
                bars->RemoveToolBar(toolBar);
            return false;
        }
        case Answer::DestroyBarWindow:
            if (bar && bar->GetSafeHwnd())
                bar->DestroyWindow();
            return false;
        case Answer::RebuildMenu:
            if (bar && bar->GetControls()) {
                bar->GetControls()->RemoveAll();
                bar->GetControls()->Add(xtpControlButton, ID_TEST_RENAMED)->SetCaption(L"Rebuilt");
            }
            return false;
        case Answer::CloseFrame:
            frame->DestroyWindow();
            return true;
        }
        return false;
    };

    size_t runs = 0;
    std::vector<std::string> sizes;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // The notices the road sends, in the order they first come.
        ASSERT_NO_FATAL_FAILURE(OpenFrame());
        CXTPControl* control = road.make(*this);
        const bool never = false;
        road.drive(*this, control, never);
        std::vector<Notice> notices;
        for (const Notice& notice : frame->heard) {
            if (std::find(notices.begin(), notices.end(), notice) == notices.end())
                notices.push_back(notice);
        }
        for (const Notice& notice : road.expected)
            EXPECT_NE(notices.end(), std::find(notices.begin(), notices.end(), notice))
                << NoticeName(notice) << " never reached the site";
        CloseCase();
        std::string list;
        for (const Notice& notice : notices)
            list += " " + NoticeName(notice);
        sizes.push_back(std::string(road.name) + ": " + std::to_string(notices.size()) + " notices:" + list);

        for (const Notice& chosen : notices) {
            for (Answer answer : kAnswers) {
                SCOPED_TRACE(NoticeName(chosen) + ", " + AnswerName(answer));
                ASSERT_NO_FATAL_FAILURE(OpenFrame());
                CXTPControl* roadControl = road.make(*this);
                bool fired = false;
                frame->hand = [&](const Notice& notice, WPARAM wParam, LPARAM lParam) {
                    if (fired || !(notice == chosen))
                        return false;
                    fired = true;
                    frame->hand = nullptr;
                    return apply(answer, notice, wParam, lParam, roadControl);
                };
                road.drive(*this, roadControl, fired);
                // The thread's loop goes on, with no capture left behind.
                RunUntil([&] { return quiet(); }, stepMs);
                EXPECT_EQ(nullptr, ::GetCapture());
                if (FrameAlive())
                    bars->SetCustomizeMode(FALSE);
                CloseCase();
                ++runs;
            }
        }
    }
    std::printf("site answers: %zu roads, %zu runs\n", roads.size(), runs);
    for (const std::string& line : sizes)
        std::printf("  %s\n", line.c_str());
}
