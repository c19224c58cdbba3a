#pragma once
// The site that answers with the worst, its frame and the input helpers of its tests (see
// SiteAnswerTests.cpp). Included by one source of each test program: it defines the classes it
// declares.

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

[[maybe_unused]] std::string NoticeName(const Notice& notice)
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

// The same frame offering customisation (it takes the customize command): Alt+drag and the
// expand menu's add-or-remove item need it.
class CCustomizingAnswerFrame : public CAnswerFrame {
public:
    void OnCustomize() {}
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CCustomizingAnswerFrame, CAnswerFrame)
    ON_COMMAND(XTP_ID_CUSTOMIZE, OnCustomize)
END_MESSAGE_MAP()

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
[[maybe_unused]] HWND FirstShownPopup(DWORD thread)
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

// A key held down, or let go, as the keyboard sends it.
[[maybe_unused]] void SendKey(WORD key, bool down)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    ::SendInput(1, &input, sizeof(input));
}

// Ends a popup loop that a case runs on this thread if a popup shows in it: counts what showed,
// then presses Escape, from a thread of its own until stopped.
class PopupEnder {
public:
    PopupEnder() : m_thread(::GetCurrentThreadId())
    {
        m_hand = std::thread([this] {
            while (!m_stop) {
                if (ShownPopupCount(m_thread) > 0) {
                    ++shown;
                    PressKeys({VK_ESCAPE});
                    WaitFor([&] { return m_stop.load() || ShownPopupCount(m_thread) == 0; }, 2000);
                }
                ::Sleep(20);
            }
        });
    }
    PopupEnder(const PopupEnder&) = delete;
    PopupEnder& operator=(const PopupEnder&) = delete;
    ~PopupEnder() { Stop(); }
    void Stop()
    {
        m_stop = true;
        if (m_hand.joinable())
            m_hand.join();
    }
    std::atomic<int> shown{0};

private:
    DWORD m_thread;
    std::atomic<bool> m_stop{false};
    std::thread m_hand;
};

class SiteAnswerTest : public ::testing::Test {
public:
    void TearDown() override
    {
        CloseCase();
        if (pointerMoved)
            MovePointerTo(pointerBefore);
    }
    // A new frame with the menu bar from the sample's menu, placed and in front.
    void OpenFrame(bool customizing = false)
    {
        std::string why;
        frame = LoadBarSampleFrame(customizing ? new CCustomizingAnswerFrame : new CAnswerFrame, WS_OVERLAPPEDWINDOW, &why);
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
