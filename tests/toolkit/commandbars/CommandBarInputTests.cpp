// The bar base under real input: clicks that execute, the held button that repeats, the press
// that is taken back, the hot control an accessibility client sees, and a tracking bar that owns
// the keyboard until Alt, a click elsewhere or a switch to another application ends it.

#include "toolkit/commandbars/XTPMouseManager.h"

#include "framework/window/Controls.h"

#include "BarTestSupport.h"

#include "tests/support/TestSupport.h"

#include <oleacc.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace testsupport;

namespace {

class CommandBarInputTest : public BarTest {
protected:
    void MakeForegroundBar(std::initializer_list<const wchar_t*> captions)
    {
        ASSERT_NO_FATAL_FAILURE(MakeBar(captions));
        ASSERT_TRUE(BringToForeground(frame->m_hWnd));
    }
    // Holds the left button down over the control while whileHeld runs on a thread of its own:
    // the press runs the button's loop on this thread until the button is let go, so the hand
    // that lets go must be another thread's. whileHeld starts once the loop has the capture.
    void HoldButtonOn(int index, const std::function<void()>& whileHeld)
    {
        ASSERT_TRUE(MovePointerToClient(bar->m_hWnd, CentreOf(index)));
        ASSERT_TRUE(HoldLeftButtonWhile(bar->m_hWnd, whileHeld));
        ASSERT_TRUE(PumpUntil([&] { return ::GetCapture() == nullptr; }));
        PumpPending();
    }
    // Presses the control and lets go over the point given (client coordinates of the bar).
    void PressAndReleaseAt(int index, POINT release)
    {
        ClientToScreen(bar->m_hWnd, &release);
        HoldButtonOn(index, [&] { MovePointerTo(release); });
    }
};

} // namespace

// A click runs the execute notification first, then WM_COMMAND; a frame that answers the
// notification gets no WM_COMMAND.
TEST_F(CommandBarInputTest, ClickNotifiesTheFrameThenSendsTheCommandUnlessTheNotificationWasAnswered)
{
    struct Case {
        const char* name;
        BOOL answer;
        std::vector<CBarTestFrame::Event> expected;
    };
    const Case cases[] = {
        {"unanswered", FALSE, {{XTPWM_CONTROLNOTIFY, ID_TEST_PLAIN, XTP_CN_EXECUTE}, {WM_COMMAND, ID_TEST_PLAIN, 0}}},
        {"answered", TRUE, {{XTPWM_CONTROLNOTIFY, ID_TEST_PLAIN, XTP_CN_EXECUTE}}},
    };
    ASSERT_NO_FATAL_FAILURE(MakeForegroundBar({L"Plain"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->events.clear();
        frame->answerNotify = c.answer;
        ASSERT_TRUE(ClickClient(bar->m_hWnd, CentreOf(0)));
        ASSERT_TRUE(PumpUntil([&] { return frame->events.size() >= c.expected.size(); }));
        PumpPending();
        ASSERT_EQ(c.expected.size(), frame->events.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(c.expected[i].message, frame->events[i].message) << i;
            EXPECT_EQ(c.expected[i].id, frame->events[i].id) << i;
            EXPECT_EQ(c.expected[i].code, frame->events[i].code) << i;
        }
        EXPECT_EQ(0, bar->GetControl(0)->GetPressed()) << "the update after the command let go of it";
        EXPECT_EQ(nullptr, ::GetCapture());
    }
}

TEST_F(CommandBarInputTest, PressReleasedOutsideTheButtonSendsNothing)
{
    ASSERT_NO_FATAL_FAILURE(MakeForegroundBar({L"Plain", L"Other"}));
    const CRect second = bar->GetControl(1)->GetRect();
    PressAndReleaseAt(0, {second.right + 40, second.CenterPoint().y});
    EXPECT_TRUE(frame->events.empty());
    EXPECT_EQ(0, bar->GetControl(0)->GetPressed());
    EXPECT_EQ(nullptr, ::GetCapture());

    // Back over the button before the release: it executes after all.
    PressAndReleaseAt(0, CentreOf(0));
    EXPECT_EQ(1u, frame->CommandCount(ID_TEST_PLAIN));
}

// The press decides by the point the button went up at, not by the last move: the system need not
// send a move before the release. Moved out and let go back on the button, it executes; let go
// outside with no move between, it does not.
TEST_F(CommandBarInputTest, Bug_APressDecidesByWhereTheButtonWentUp)
{
    ASSERT_NO_FATAL_FAILURE(MakeForegroundBar({L"Plain", L"Other"}));
    const CRect second = bar->GetControl(1)->GetRect();
    const POINT inside = CentreOf(0);
    const POINT outside = {second.right + 40, second.CenterPoint().y};
    const struct {
        const char* name;
        std::vector<POINT> moves;    // before the release
        POINT release;
        int commands;
    } cases[] = {
        {"let go outside", {}, outside, 0},
        {"moved out and let go on the button", {outside}, inside, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = frame->CommandCount(ID_TEST_PLAIN);
        // The pointer rests at the press: a move the capture may bring changes nothing.
        ASSERT_TRUE(MovePointerToClient(bar->m_hWnd, inside));
        PumpPending();
        for (const POINT& move : c.moves)
            ::PostMessageW(bar->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(move.x, move.y));
        ::PostMessageW(bar->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(c.release.x, c.release.y));
        ::SendMessageW(bar->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inside.x, inside.y));
        EXPECT_EQ(nullptr, ::GetCapture());
        PumpPending();
        EXPECT_EQ(frame->CommandCount(ID_TEST_PLAIN) - before, c.commands);
        EXPECT_EQ(0, bar->GetControl(0)->GetPressed());
    }
}

// Held down, a button with a press interval executes at once and then once per interval.
TEST_F(CommandBarInputTest, HeldAutoRepeatButtonExecutesAtOnceAndThenEveryInterval)
{
    ASSERT_NO_FATAL_FAILURE(MakeForegroundBar({L"Repeat"}));
    bar->GetControl(0)->SetExecuteOnPressInterval(100);
    // Held for 550 ms and until three commands have come: a starved thread reads the release
    // before a late timer, since input comes out of the queue ahead of WM_TIMER.
    HoldButtonOn(0, [this] {
        const ULONGLONG pressed = ::GetTickCount64();
        WaitFor([&] { return ::GetTickCount64() - pressed >= 550 && frame->commandsSeen.load() >= 3; },
                kGuiTimeoutMs);
    });
    EXPECT_EQ(0, bar->GetControl(0)->GetPressed());
    const DWORD released = ::GetTickCount();
    const size_t held = frame->CommandCount(ID_TEST_PLAIN);
    // One at the press and a repeat for each interval the button stayed down; timers under load
    // come late, never early. How long it stayed down is counted up to the release being seen
    // here: a starved hand lets go later than the 550 ms it aimed at.
    EXPECT_GE(held, 3u);
    ASSERT_FALSE(frame->commandTimes.empty());
    EXPECT_LE(held, 2u + (released - frame->commandTimes[0]) / 100u);
    // The repeats keep to the timer's schedule from the press: a late one is followed by the next
    // at its usual time, so two may come closer than an interval, but none comes before its turn.
    for (size_t i = 1; i < frame->commandTimes.size(); ++i)
        EXPECT_GE(frame->commandTimes[i] - frame->commandTimes[0], i * 100u - 20u) << "repeat " << i;
    PumpPending();
    EXPECT_EQ(held, frame->CommandCount(ID_TEST_PLAIN)) << "nothing more after the release";
}

// Held down with the pointer moved off it, an auto-repeat button executes no more; its timer's
// ticks go on to the bar meanwhile, as the bar's other timers do, and letting go off it runs
// nothing.
TEST_F(CommandBarInputTest, AHeldAutoRepeatButtonLeavesItsTicksToTheBarWhileThePointerIsOffIt)
{
    ASSERT_NO_FATAL_FAILURE(MakeForegroundBar({L"Repeat", L"Other"}));
    bar->GetControl(0)->SetExecuteOnPressInterval(100);
    const CRect second = bar->GetControl(1)->GetRect();
    POINT off = {second.right + 40, second.CenterPoint().y};
    ::ClientToScreen(bar->m_hWnd, &off);
    static std::atomic<int> ticksToBar;
    ticksToBar = 0;
    const SUBCLASSPROC watch = [](HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (message == WM_TIMER && wParam == XTP_TID_PRESS_REPEAT)
            ++ticksToBar;
        return ::DefSubclassProc(hWnd, message, wParam, lParam);
    };
    ASSERT_TRUE(::SetWindowSubclass(bar->m_hWnd, watch, 1, 0));
    int onTheButton = 0;
    bool ticked = false;
    int offTheButton = 0;
    HoldButtonOn(0, [&] {
        WaitFor([&] { return frame->commandsSeen.load() >= 2; }, kGuiTimeoutMs);
        onTheButton = frame->commandsSeen.load();
        // (a tick reaches the bar only once the loop has taken the move off the button)
        ticked = WaitWithPointerAt(off, [&] { return ticksToBar.load() >= 3; }, 5000);
        offTheButton = frame->commandsSeen.load();
    });
    ::RemoveWindowSubclass(bar->m_hWnd, watch, 1);
    EXPECT_GE(onTheButton, 2);
    EXPECT_TRUE(ticked) << ticksToBar.load() << " ticks reached the bar";
    EXPECT_EQ(offTheButton, frame->commandsSeen.load()) << "a command ran with the pointer off the button";
    EXPECT_EQ(0, bar->GetControl(0)->GetPressed());
}

// The control under the pointer is hot; a client sees it focused, hot-tracked and selected.
TEST_F(CommandBarInputTest, ControlUnderThePointerIsHotForAnAccessibilityClient)
{
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    ASSERT_NO_FATAL_FAILURE(MakeForegroundBar({L"One", L"Two"}));
    ASSERT_TRUE(MovePointerToClient(bar->m_hWnd, CentreOf(1)));
    ASSERT_TRUE(PumpUntil([&] { return bar->GetHotIndex() == 1; }));
    IAccessible* accessible = nullptr;
    ASSERT_EQ(S_OK, bar->GetWindowAccessibleObject(bar->m_hWnd, OBJID_CLIENT, __uuidof(IAccessible),
                                                   reinterpret_cast<void**>(&accessible)));
    VARIANT child;
    ::VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = 2;
    VARIANT state;
    ASSERT_EQ(S_OK, accessible->get_accState(child, &state));
    EXPECT_EQ(0x300086, state.lVal);
    accessible->Release();

    // Leaving the bar clears the hot control (the mouse manager's leave polling).
    RECT window{};
    frame->GetWindowRect(&window);
    ASSERT_TRUE(MovePointerTo({window.right + 30, window.bottom + 30}));
    EXPECT_TRUE(PumpUntil([&] { return bar->GetHotIndex() == -1; }));
    ::CoUninitialize();
}

namespace {

// An edit window in the frame that counts the characters it gets.
class CCountingEdit : public CEdit {
public:
    int chars = 0;

protected:
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        ++chars;
        CEdit::OnChar(nChar, nRepCnt, nFlags);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingEdit, CEdit)
    ON_WM_CHAR()
END_MESSAGE_MAP()

// Counts the key presses the thread's keyboard hooks see; installed after the bar's hook, it sees
// each key first and passes it on to the bar's.
class KeyPressWatch {
public:
    KeyPressWatch() { s_presses = 0; m_hook = ::SetWindowsHookExW(WH_KEYBOARD, Proc, nullptr, ::GetCurrentThreadId()); }
    KeyPressWatch(const KeyPressWatch&) = delete;
    KeyPressWatch& operator=(const KeyPressWatch&) = delete;
    ~KeyPressWatch() { ::UnhookWindowsHookEx(m_hook); }
    int Presses() const { return s_presses; }

private:
    static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HC_ACTION && !(lParam & 0x80000000))
            ++s_presses;
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline int s_presses = 0;
    HHOOK m_hook;
};

} // namespace

// While the bar tracks it owns the keyboard: a key typed never reaches the focused window. Alt
// alone, a click elsewhere in the frame and the application's deactivation each end it.
TEST_F(CommandBarInputTest, TrackingBarTakesTheKeysUntilAltAClickElsewhereOrDeactivationEndsIt)
{
    ASSERT_NO_FATAL_FAILURE(MakeForegroundBar({L"One", L"Two"}));
    CCountingEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(20, 120, 200, 145), frame, 101));
    edit.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == edit.m_hWnd; }));
    // The edit takes keys when nothing tracks.
    ASSERT_TRUE(TypeText(L"a"));
    ASSERT_TRUE(PumpUntil([&] { return edit.chars == 1; }));

    struct Case {
        const char* name;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"Alt alone", [] { PressKeys({VK_MENU}); }},
        {"a click on the frame's client area",
         [&] {
             CRect client;
             frame->GetClientRect(&client);
             ClickClient(frame->m_hWnd, {client.right - 20, client.bottom - 60});
         }},
        {"the application deactivated", [&] { frame->SendMessage(WM_ACTIVATEAPP, FALSE, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(BringToForeground(frame->m_hWnd));
        edit.SetFocus();
        ASSERT_TRUE(bar->SetTrackingState(1, TRUE, TRUE));
        const int before = edit.chars;
        {
            KeyPressWatch watch;
            ASSERT_TRUE(PressKeys({'B'}));
            ASSERT_TRUE(PumpUntil([&] { return watch.Presses() >= 1; }));
            PumpPending();
        }
        EXPECT_EQ(before, edit.chars) << "the tracking bar's hook ate the key";
        EXPECT_TRUE(bar->IsTrackingMode());
        c.end();
        EXPECT_TRUE(PumpUntil([&] { return !bar->IsTrackingMode(); }));
        EXPECT_FALSE(XTPMouseManager()->IsTracked(bar));
    }
    edit.DestroyWindow();
}

namespace {

// Posts WM_QUIT with code 42 from inside the press loop, once the pressed control shows pressed.
CXTPControl* g_quitWhenPressed = nullptr;
void CALLBACK QuitWhenPressed(HWND, UINT, UINT_PTR id, DWORD)
{
    if (g_quitWhenPressed && g_quitWhenPressed->GetPressed() == 1) {
        ::KillTimer(nullptr, id);
        g_quitWhenPressed = nullptr;
        ::PostQuitMessage(42);
    }
}

} // namespace

// A quit arriving while a button is held ends the press loop without executing, lets go of the
// capture and leaves the quit, with its code, for the loop outside.
TEST_F(CommandBarInputTest, QuitDuringAPressEndsTheLoopAndIsPassedOn)
{
    ASSERT_NO_FATAL_FAILURE(MakeForegroundBar({L"Plain"}));
    ASSERT_TRUE(MovePointerToClient(bar->m_hWnd, CentreOf(0)));
    g_quitWhenPressed = bar->GetControl(0);
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, QuitWhenPressed);
    ASSERT_TRUE(PressButton(MouseButton::Left, true));
    // The pump stops at the quit the loop passed on.
    PumpUntil([] { return false; }, kGuiTimeoutMs);
    ::KillTimer(nullptr, timer);
    MSG quit{};
    ASSERT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit was passed on";
    EXPECT_EQ(42u, quit.wParam);
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_EQ(0, bar->GetControl(0)->GetPressed());
    ASSERT_TRUE(PressButton(MouseButton::Left, false));
    PumpPending();
    EXPECT_TRUE(frame->events.empty()) << "nothing executed";
}
