// A strip in a real window, driven by real input, and drawn through WM_PRINTCLIENT.
//
// The strip's mouse loops run nested message loops inside the window procedure, so the host
// window lives on a thread of its own: the test thread sends the input (and waits for the host
// thread to take each move), the host thread runs the loops. Everything the test reads or changes
// on the strip goes through Run, which executes on the host thread.
#include "TabTestSupport.h"

#include "tests/support/GuiSupport.h"
#include "tests/support/DibCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

using namespace testsupport;
using tabtests::TestStrip;

namespace {

constexpr UINT kRunMessage = WM_APP + 1;
constexpr UINT_PTR kReleaseTimer = 1;

class StripWindow {
public:
    explicit StripWindow(DWORD exStyle = 0)
    {
        std::atomic<bool> ready{false};
        m_thread = std::thread([this, exStyle, &ready] {
            Register();
            m_paint = new CXTPTabPaintManager;
            tabtests::UseFixedLengths(*m_paint);
            m_strip = new TestStrip(m_paint);
            m_hwnd = ::CreateWindowExW(exStyle, L"TarnwickTabStripHost", L"tabs", WS_POPUP | WS_VISIBLE, 50, 50, 300,
                                       120, nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
            m_strip->window = m_hwnd;
            m_strip->Layout(CRect(0, 0, 300, 120));
            ready = true;
            MSG msg;
            while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
            m_quitCode = static_cast<int>(msg.wParam);
            if (::IsWindow(m_hwnd))
                ::DestroyWindow(m_hwnd);
            m_finished = true;
            delete m_strip;
            m_paint->InternalRelease();
        });
        PumpUntil([&] { return ready.load(); }, 60000);
        Activate();
    }
    StripWindow(const StripWindow&) = delete;
    StripWindow& operator=(const StripWindow&) = delete;
    ~StripWindow()
    {
        ReleaseHeldButtons();
        if (!m_finished)
            ::PostMessageW(m_hwnd, WM_CLOSE, 0, 0);
        // Pumped while waiting: closing may send this thread messages (activation moves on).
        if (PumpUntil([&] { return m_finished.load(); }, 60000)) {
            m_thread.join();
        } else {
            ADD_FAILURE() << "the strip's window thread did not end";
            m_thread.detach();
        }
    }

    // Makes the window the foreground and focus window, from its own thread (the system lets the
    // thread that owns a window activate it), and waits until the system reports it.
    bool Activate()
    {
        Run([&](TestStrip&, CXTPTabPaintManager&) {
            ::SetForegroundWindow(m_hwnd);
            ::SetActiveWindow(m_hwnd);
            ::SetFocus(m_hwnd);
        });
        return PumpUntil([&] { return ::GetForegroundWindow() == m_hwnd; }) || BringToForeground(m_hwnd);
    }
    // Runs f on the host thread (also while one of the strip's loops runs there).
    void Run(const std::function<void(TestStrip&, CXTPTabPaintManager&)>& f)
    {
        RunRaw([&] { f(*m_strip, *m_paint); });
    }
    void RunRaw(const std::function<void()>& f)
    {
        std::function<void()> call = f;
        ::SendMessageW(m_hwnd, kRunMessage, 0, reinterpret_cast<LPARAM>(&call));
    }
    HWND Hwnd() const { return m_hwnd; }
    POINT Screen(POINT client) const
    {
        ::ClientToScreen(m_hwnd, &client);
        return client;
    }
    // Whether the host thread's own loop has ended, and with which WM_QUIT code.
    bool Finished() const { return m_finished.load(); }
    int QuitCode() const { return m_quitCode.load(); }
    // Whether the window holds the mouse capture (asked on the host thread).
    bool Captured()
    {
        bool captured = false;
        RunRaw([&] { captured = ::GetCapture() == m_hwnd; });
        return captured;
    }
    // Left presses handled so far (each returns when its loop is over).
    int Presses() const { return m_presses.load(); }
    // Key downs of the letter Q (with Alt or without) and character messages that reached the
    // window.
    int Letters() const { return m_letters.load(); }
    int Chars() const { return m_chars.load(); }
    // Releases the held left button from the host thread's timer once until() holds.
    std::function<bool(TestStrip&)> releaseWhen;
    // Deletes the strip (on the host thread), as a host does whose strip goes with its last tab.
    void DeleteStrip()
    {
        delete m_strip;
        m_strip = nullptr;
    }
    // Whether the strip still exists (asked on the host thread).
    bool HasStrip()
    {
        bool has = false;
        RunRaw([&] { has = m_strip != nullptr; });
        return has;
    }

private:
    static void Register()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = Procedure;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TarnwickTabStripHost";
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        ::RegisterClassW(&wc);
    }
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NCCREATE)
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                                reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        auto* self = reinterpret_cast<StripWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && message == kRunMessage) {
            (*reinterpret_cast<std::function<void()>*>(lParam))();
            return 0;
        }
        // (the thread's loop ends with the window, strip or not)
        if (message == WM_DESTROY)
            ::PostQuitMessage(0);
        if (!self || !self->m_strip)
            return ::DefWindowProcW(hwnd, message, wParam, lParam);
        TestStrip& strip = *self->m_strip;
        const CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(hwnd, &ps);
            self->m_paint->DrawTabControl(&strip, CDC::FromHandle(dc), strip.control);
            ::EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_PRINTCLIENT:
            self->m_paint->DrawTabControl(&strip, CDC::FromHandle(reinterpret_cast<HDC>(wParam)), strip.control);
            return 0;
        case WM_LBUTTONDOWN:
            ::SetTimer(hwnd, kReleaseTimer, 10, nullptr);
            strip.OnLButtonDown(hwnd, point);
            ++self->m_presses;
            return 0;
        case WM_MOUSEMOVE:
            strip.OnMouseMove(hwnd, point);
            return 0;
        case WM_KEYDOWN:
            if (wParam == 'Q')
                ++self->m_letters;
            strip.PerformKeyDown(hwnd, static_cast<UINT>(wParam));
            return 0;
        // (kept from the default handling: Alt and a letter would look for a menu)
        case WM_SYSKEYDOWN:
            if (wParam == 'Q')
                ++self->m_letters;
            return 0;
        case WM_SYSKEYUP:
            return 0;
        case WM_CHAR:
        case WM_SYSCHAR:
            ++self->m_chars;
            return 0;
        case WM_TIMER:
            if (wParam == kReleaseTimer && self->releaseWhen && self->releaseWhen(strip)) {
                self->releaseWhen = nullptr;
                ::KillTimer(hwnd, kReleaseTimer);
                INPUT up = {};
                up.type = INPUT_MOUSE;
                up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
                ::SendInput(1, &up, sizeof(up));
            }
            return 0;
        case WM_CLOSE:
            ::DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            return 0;
        default:
            return ::DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }

    std::thread m_thread;
    HWND m_hwnd = nullptr;
    CXTPTabPaintManager* m_paint = nullptr;    // owned by the host thread
    TestStrip* m_strip = nullptr;              // owned by the host thread
    std::atomic<int> m_presses{0};
    std::atomic<int> m_letters{0};
    std::atomic<int> m_chars{0};
    std::atomic<bool> m_finished{false};
    std::atomic<int> m_quitCode{-1};
};

// Centre of tab i of a strip of 60-pixel tabs on top (2 + 60 i + 30, 3 + 14).
POINT TabCentre(int i)
{
    return POINT{32 + 60 * i, 17};
}

// The tabs of such a strip that the pointer moves taken by one thread go over, in order, each
// once until the pointer leaves it. Wine tells the X server of every move and the server echoes
// it back; an echo taken late puts the pointer back on an earlier tab for a moment, and a drag
// then rightly swaps back and forth once more (the input support puts the pointer back at once).
// What a drag did is judged against the tabs its window was shown, not the ones the test meant:
// its moves, and its release, which a strip follows as well (Wine may merge the last move into
// one the thread was already taking, and the release is then the only word of that point).
class TabsCrossed {
public:
    // from: the tab the pointer is on now.
    TabsCrossed(DWORD thread, HWND window, int from)
    {
        std::lock_guard<std::mutex> lock(Lock());
        Visited().assign(1, from);
        Released() = false;
        Window() = window;
        m_hook = ::SetWindowsHookExW(WH_GETMESSAGE, Record, nullptr, thread);
    }
    ~TabsCrossed() { ::UnhookWindowsHookEx(m_hook); }
    bool Hooked() const { return m_hook != nullptr; }
    // The number of times the pointer went from one tab to another.
    static size_t Crossings()
    {
        std::lock_guard<std::mutex> lock(Lock());
        return Visited().size() - 1;
    }

private:
    static std::mutex& Lock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::vector<int>& Visited()
    {
        static std::vector<int> visited;
        return visited;
    }
    static bool& Released()
    {
        static bool released;
        return released;
    }
    static HWND& Window()
    {
        static HWND window;
        return window;
    }
    static LRESULT CALLBACK Record(int code, WPARAM removed, LPARAM lParam)
    {
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        // The release counts as the drag's last point (a strip follows it too); a move taken
        // after it is no part of the drag.
        if (code == HC_ACTION && removed == PM_REMOVE &&
            (msg->message == WM_MOUSEMOVE || msg->message == WM_LBUTTONUP)) {
            POINT client = msg->pt;
            ::ScreenToClient(Window(), &client);
            const int tab = std::clamp((static_cast<int>(client.x) - 2) / 60, 0, 3);
            std::lock_guard<std::mutex> lock(Lock());
            if (!Released() && (Visited().empty() || Visited().back() != tab))
                Visited().push_back(tab);
            if (msg->message == WM_LBUTTONUP)
                Released() = true;
        }
        return ::CallNextHookEx(nullptr, code, removed, lParam);
    }
    HHOOK m_hook;
};

} // namespace

TEST(TabStripInput, DraggingATabAcrossTwoNeighboursMovesItThereInTwoSwaps)
{
    StripWindow host;
    CXTPTabManagerItem* dragged = nullptr;
    host.Run([&](TestStrip& strip, CXTPTabPaintManager&) {
        strip.AddTabs({60, 60, 60, 60});
        strip.SetSelectedIndex(3);
        dragged = strip.GetItem(0);
    });
    ASSERT_TRUE(MovePointerTo(host.Screen(TabCentre(0))));
    const TabsCrossed crossed(::GetWindowThreadProcessId(host.Hwnd(), nullptr), host.Hwnd(), 0);
    ASSERT_TRUE(crossed.Hooked());
    // The release goes with a move to its point: a late echo of the pointer at the tab before,
    // landing between the last move and the release, took the tab back a step.
    ASSERT_TRUE(PressButton(MouseButton::Left, true));
    ASSERT_TRUE(MovePointerTo(host.Screen(TabCentre(1))));
    ASSERT_TRUE(MovePointerTo(host.Screen(TabCentre(2))));
    ASSERT_TRUE(PressButtonAt(host.Screen(TabCentre(2)), MouseButton::Left, false));
    ASSERT_TRUE(PumpUntil([&] { return host.Presses() == 1; }));
    host.Run([&](TestStrip& strip, CXTPTabPaintManager&) {
        EXPECT_EQ(dragged, strip.GetItem(2));
        // One swap per neighbour crossed: two, unless an echo of the pointer went back a tab.
        EXPECT_GE(TabsCrossed::Crossings(), 2u);
        EXPECT_EQ(TabsCrossed::Crossings(), strip.swaps.size());
        ASSERT_EQ(1u, strip.moves.size()) << "one move reported for the whole drag";
        EXPECT_EQ(0, strip.moves[0].first);
        EXPECT_EQ(2, strip.moves[0].second);
        EXPECT_EQ(dragged, strip.GetSelectedItem());
        EXPECT_EQ(nullptr, strip.GetPressedItem());
        EXPECT_EQ(nullptr, ::GetCapture());
    });
}

// The release alone tells where the drag ended when no move came before it (the system need not
// send one, and Wine merges a late move into one the thread was already taking): the tab goes
// over each neighbour to the place the button went up.
TEST(TabStripInput, AReleaseWithNoMoveBeforeItDropsTheTabWhereTheButtonWentUp)
{
    StripWindow host;
    CXTPTabManagerItem* dragged = nullptr;
    host.Run([&](TestStrip& strip, CXTPTabPaintManager&) {
        strip.AddTabs({60, 60, 60, 60});
        dragged = strip.GetItem(0);
    });
    ASSERT_TRUE(PressButtonAt(host.Screen(TabCentre(0)), MouseButton::Left, true));
    ASSERT_TRUE(PumpUntil([&] { return host.Captured(); })) << "the press started no drag";
    const POINT release = TabCentre(2);
    ASSERT_TRUE(::PostMessageW(host.Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(release.x, release.y)));
    ASSERT_TRUE(PumpUntil([&] { return host.Presses() == 1; }));
    host.Run([&](TestStrip& strip, CXTPTabPaintManager&) {
        EXPECT_EQ(dragged, strip.GetItem(2));
        EXPECT_EQ(2u, strip.swaps.size());
        ASSERT_EQ(1u, strip.moves.size());
        EXPECT_EQ(0, strip.moves[0].first);
        EXPECT_EQ(2, strip.moves[0].second);
        EXPECT_EQ(nullptr, ::GetCapture());
    });
}

TEST(TabStripInput, APressReleasedOutsideTheTabDoesNothing)
{
    StripWindow host;
    host.Run([](TestStrip& strip, CXTPTabPaintManager& paint) {
        strip.AddTabs({60, 60, 60});
        strip.SetSelectedIndex(0);
        strip.SetReorderAllowed(FALSE);
        paint.m_bSelectOnButtonDown = FALSE;
    });
    ASSERT_TRUE(MovePointerTo(host.Screen(TabCentre(1))));
    ASSERT_TRUE(PressButton(MouseButton::Left, true));
    ASSERT_TRUE(MovePointerTo(host.Screen(POINT{92, 80})));
    ASSERT_TRUE(PressButton(MouseButton::Left, false));
    ASSERT_TRUE(PumpUntil([&] { return host.Presses() == 1; }));
    host.Run([](TestStrip& strip, CXTPTabPaintManager&) {
        EXPECT_TRUE(strip.clicks.empty());
        EXPECT_EQ(0, strip.GetSelectedIndex());
        EXPECT_EQ(nullptr, strip.GetPressedItem());
    });

    ASSERT_TRUE(MovePointerTo(host.Screen(TabCentre(1))));
    ASSERT_TRUE(PressButton(MouseButton::Left, true));
    ASSERT_TRUE(PressButton(MouseButton::Left, false));
    ASSERT_TRUE(PumpUntil([&] { return host.Presses() == 2; }));
    host.Run([](TestStrip& strip, CXTPTabPaintManager&) {
        EXPECT_EQ(std::vector<int>{1}, strip.clicks);
        EXPECT_EQ(1, strip.GetSelectedIndex());
    });
}

TEST(TabStripInput, HoldingTheRightArrowScrollsInStepsUntilItDisables)
{
    StripWindow host;
    POINT arrow{};
    host.Run([&](TestStrip& strip, CXTPTabPaintManager&) {
        strip.AddTabs({60, 60, 60, 60, 60, 60, 60, 60, 60, 60});
        const CRect rc = strip.FindNavigateButton(xtpTabNavigateButtonRight)->GetRect();
        arrow = rc.CenterPoint();
    });
    // Released from the host thread's timer (inside the press loop) once the arrow has been
    // disabled for 100 ms: holding it longer must not scroll any further.
    std::atomic<DWORD> disabledAt{0};
    const auto until = [&disabledAt](TestStrip& strip) {
        if (strip.FindNavigateButton(xtpTabNavigateButtonRight)->IsEnabled())
            return false;
        if (disabledAt == 0)
            disabledAt = ::GetTickCount();
        return ::GetTickCount() - disabledAt > 100;
    };
    host.Run([&](TestStrip&, CXTPTabPaintManager&) { host.releaseWhen = until; });
    const DWORD started = ::GetTickCount();
    ASSERT_TRUE(MovePointerTo(host.Screen(arrow)));
    ASSERT_TRUE(PressButton(MouseButton::Left, true));
    ASSERT_TRUE(PumpUntil([&] { return host.Presses() == 1; }));
    const DWORD elapsed = ::GetTickCount() - started;
    host.Run([&](TestStrip& strip, CXTPTabPaintManager&) {
        // 600 pixels of tabs in a header of 271 (both arrows shown) with 2 + 6 of margin: the
        // offset stops at 263 - 600 = -337, reached by the 17th step of 20 (pulled back from -340).
        EXPECT_EQ(-337, strip.GetScrollOffset());
        ASSERT_EQ(17u, strip.scrollTimes.size()) << "no step after the arrow disabled, none on release";
        for (size_t i = 1; i < strip.scrollTimes.size(); ++i)
            EXPECT_GE(strip.scrollTimes[i] - strip.scrollTimes[i - 1], 20u) << "step " << i;
        EXPECT_FALSE(strip.FindNavigateButton(xtpTabNavigateButtonRight)->IsEnabled());
        EXPECT_EQ(nullptr, ::GetCapture());
    });
    EXPECT_GE(elapsed, 17u * 20u);
    EXPECT_LT(elapsed, 15000u);
}

// Only Escape belongs to a held navigate button: any other key goes on to the window, here
// the arrow key that selects the tab before.
TEST(TabStripInput, AKeyPressedWhileAnArrowIsHeldReachesTheWindow)
{
    StripWindow host;
    POINT arrow{};
    host.Run([&](TestStrip& strip, CXTPTabPaintManager&) {
        strip.AddTabs({60, 60, 60, 60, 60, 60, 60, 60, 60, 60});
        strip.SetSelectedIndex(1);
        arrow = strip.FindNavigateButton(xtpTabNavigateButtonRight)->GetRect().CenterPoint();
    });
    ASSERT_TRUE(MovePointerTo(host.Screen(arrow)));
    ASSERT_TRUE(PressButton(MouseButton::Left, true));
    ASSERT_TRUE(PumpUntil([&] { return host.Captured(); })) << "the press started no loop";
    ASSERT_TRUE(PressKeys({VK_LEFT}));
    int selected = -1;
    EXPECT_TRUE(PumpUntil(
        [&] {
            host.Run([&](TestStrip& strip, CXTPTabPaintManager&) { selected = strip.GetSelectedIndex(); });
            return selected != 1;
        },
        5000))
        << "the key did not reach the window while the button was held";
    EXPECT_EQ(0, selected);
    EXPECT_TRUE(host.Captured()) << "the key ended the press";
    ASSERT_TRUE(PressButton(MouseButton::Left, false));
    ASSERT_TRUE(PumpUntil([&] { return host.Presses() == 1; }));
}

// The strip's three mouse loops dispatch the messages they do not take, untranslated: a letter
// typed (with Alt or without) while a button or a tab is held reaches the window as its key, and
// no character message is made of it.
TEST(TabStripInput, KeysTypedWhileALoopRunsAreDispatchedUntranslated)
{
    struct LoopCase {
        const char* name;
        std::function<POINT(TestStrip&, CXTPTabPaintManager&)> arrange;    // answers the point to press
    };
    const LoopCase cases[] = {
        {"a navigate button held",
         [](TestStrip& strip, CXTPTabPaintManager&) {
             strip.AddTabs({60, 60, 60, 60, 60, 60, 60, 60, 60, 60});
             return POINT(strip.FindNavigateButton(xtpTabNavigateButtonRight)->GetRect().CenterPoint());
         }},
        {"a tab clicked",
         [](TestStrip& strip, CXTPTabPaintManager& paint) {
             strip.AddTabs({60, 60, 60});
             strip.SetReorderAllowed(FALSE);
             paint.m_bSelectOnButtonDown = FALSE;
             return TabCentre(1);
         }},
        {"a tab dragged",
         [](TestStrip& strip, CXTPTabPaintManager&) {
             strip.AddTabs({60, 60, 60});
             strip.SetReorderAllowed(TRUE);
             return TabCentre(1);
         }},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        StripWindow host;
        POINT press{};
        host.Run([&](TestStrip& strip, CXTPTabPaintManager& paint) { press = c.arrange(strip, paint); });
        ASSERT_TRUE(MovePointerTo(host.Screen(press)));
        ASSERT_TRUE(PressButton(MouseButton::Left, true));
        ASSERT_TRUE(PumpUntil([&] { return host.Captured(); })) << "the press started no loop";
        ASSERT_TRUE(PressKeys({'Q'}));
        ASSERT_TRUE(PressKeys({VK_MENU, 'Q'}));
        EXPECT_TRUE(PumpUntil([&] { return host.Letters() == 2; }, 5000)) << "the keys did not reach the window";
        EXPECT_TRUE(host.Captured()) << "a key ended the loop";
        ASSERT_TRUE(PressButton(MouseButton::Left, false));
        ASSERT_TRUE(PumpUntil([&] { return host.Presses() == 1; }));
        EXPECT_EQ(host.Chars(), 0) << "the loop translated the keys it dispatched";
    }
}

// A reorder drag ended by WM_CANCELMODE (which carries no point) follows the pointer's last place:
// the tab under it stays hot.
TEST(TabStripInput, ACancelledReorderKeepsTheTabUnderThePointerHot)
{
    StripWindow host;
    host.Run([](TestStrip& strip, CXTPTabPaintManager& paint) {
        strip.AddTabs({60, 60, 60});
        strip.SetReorderAllowed(TRUE);
        paint.m_bHotTracking = TRUE;
    });
    ASSERT_TRUE(MovePointerTo(host.Screen(TabCentre(1))));
    ASSERT_TRUE(PressButton(MouseButton::Left, true));
    ASSERT_TRUE(PumpUntil([&] { return host.Captured(); })) << "the press started no drag";
    ASSERT_TRUE(::PostMessageW(host.Hwnd(), WM_CANCELMODE, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return host.Presses() == 1; }));
    host.Run([](TestStrip& strip, CXTPTabPaintManager&) {
        EXPECT_EQ(strip.GetItem(1), strip.GetHighlightedItem());
        EXPECT_EQ(nullptr, ::GetCapture());
    });
    ASSERT_TRUE(PressButton(MouseButton::Left, false));
}

// The hot tab given up for an empty part of the strip asks again for the leave notice, as any
// change of the hot tab does.
TEST(TabStripInput, AHotTabGivenUpForNoneAsksForTheLeaveNotice)
{
    StripWindow host;
    host.Run([](TestStrip& strip, CXTPTabPaintManager& paint) {
        strip.AddTabs({60, 60, 60});
        paint.m_bHotTracking = TRUE;
    });
    const POINT empty{260, 17};
    ASSERT_TRUE(MovePointerTo(host.Screen(empty)));
    host.Run([&](TestStrip& strip, CXTPTabPaintManager&) {
        ASSERT_EQ(nullptr, strip.HitTest(empty));
        strip.OnMouseMove(host.Hwnd(), TabCentre(0));
        ASSERT_EQ(strip.GetItem(0), strip.GetHighlightedItem());
        TRACKMOUSEEVENT cancel = {sizeof(cancel), TME_CANCEL | TME_LEAVE, host.Hwnd(), 0};
        ::TrackMouseEvent(&cancel);
        strip.OnMouseMove(host.Hwnd(), empty);
        EXPECT_EQ(nullptr, strip.GetHighlightedItem());
        TRACKMOUSEEVENT query = {sizeof(query), TME_QUERY, nullptr, 0};
        ASSERT_TRUE(::TrackMouseEvent(&query));
        EXPECT_TRUE(query.dwFlags & TME_LEAVE) << "flags " << query.dwFlags;
        EXPECT_EQ(host.Hwnd(), query.hwndTrack);
    });
}

TEST(TabStripInput, ArrowKeysSwapUnderARightToLeftLayout)
{
    for (DWORD exStyle : {0ul, static_cast<unsigned long>(WS_EX_LAYOUTRTL)}) {
        SCOPED_TRACE(exStyle ? "right to left" : "left to right");
        StripWindow host(exStyle);
        host.Run([](TestStrip& strip, CXTPTabPaintManager&) {
            strip.AddTabs({60, 60, 60});
            strip.SetSelectedIndex(1);
        });
        ASSERT_TRUE(host.Activate());
        int selected = -1;
        ASSERT_TRUE(PressKeys({VK_LEFT}));
        ASSERT_TRUE(PumpUntil([&] {
            host.Run([&](TestStrip& strip, CXTPTabPaintManager&) { selected = strip.GetSelectedIndex(); });
            return selected != 1;
        }));
        EXPECT_EQ(exStyle ? 2 : 0, selected);
    }
}

TEST(TabStripInput, ClosingTheSelectedLastTabFromItsOwnButtonSelectsTheNewLast)
{
    StripWindow host;
    POINT close{};
    host.Run([&](TestStrip& strip, CXTPTabPaintManager&) {
        strip.SetCloseButtonMode(xtpTabNavigateButtonAutomatic);
        strip.closeDeletesTab = true;
        strip.AddTabs({60, 60, 60});
        strip.SetSelectedIndex(2);
        // The tab's buttons are placed while it is drawn.
        ::UpdateWindow(host.Hwnd());
        ::RedrawWindow(host.Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        close = strip.GetItem(2)->GetNavigateButtons()[0]->GetRect().CenterPoint();
    });
    ASSERT_GT(close.x, 0);
    ASSERT_TRUE(MovePointerTo(host.Screen(close)));
    ASSERT_TRUE(PressButton(MouseButton::Left, true));
    ASSERT_TRUE(PressButton(MouseButton::Left, false));
    ASSERT_TRUE(PumpUntil([&] { return host.Presses() == 1; }));
    host.Run([](TestStrip& strip, CXTPTabPaintManager&) {
        EXPECT_EQ(std::vector<int>{xtpTabNavigateButtonClose}, strip.buttonClicks);
        EXPECT_EQ(2, strip.GetItemCount());
        EXPECT_EQ(1, strip.GetSelectedIndex());
    });
}

TEST(TabStripInput, ATabDeletedWhileALoopRunsIsNeitherClickedNorSelectedAgain)
{
    // The click loop: the pressed tab goes away before the release inside it.
    {
        StripWindow host;
        host.Run([](TestStrip& strip, CXTPTabPaintManager& paint) {
            strip.AddTabs({60, 60, 60});
            strip.SetSelectedIndex(0);
            strip.SetReorderAllowed(FALSE);
            paint.m_bSelectOnButtonDown = FALSE;
        });
        ASSERT_TRUE(MovePointerTo(host.Screen(TabCentre(1))));
        ASSERT_TRUE(PressButton(MouseButton::Left, true));
        ASSERT_TRUE(PumpUntil([&] { return host.Captured(); }));
        host.Run([](TestStrip& strip, CXTPTabPaintManager&) {
            EXPECT_EQ(strip.GetItem(1), strip.GetPressedItem());
            strip.DeleteItem(1);
            EXPECT_EQ(nullptr, strip.GetPressedItem()) << "deleting the pressed tab forgets it";
        });
        ASSERT_TRUE(PressButton(MouseButton::Left, false));
        ASSERT_TRUE(PumpUntil([&] { return host.Presses() == 1; }));
        host.Run([](TestStrip& strip, CXTPTabPaintManager&) {
            EXPECT_TRUE(strip.clicks.empty());
            EXPECT_EQ(0, strip.GetSelectedIndex());
        });
    }
    // The reorder loop: the selection it remembers goes away during the drag.
    {
        StripWindow host;
        CXTPTabManagerItem* dragged = nullptr;
        host.Run([&](TestStrip& strip, CXTPTabPaintManager&) {
            strip.AddTabs({60, 60, 60});
            strip.SetSelectedIndex(2);
            dragged = strip.GetItem(0);
        });
        ASSERT_TRUE(MovePointerTo(host.Screen(TabCentre(0))));
        ASSERT_TRUE(PressButton(MouseButton::Left, true));
        ASSERT_TRUE(PumpUntil([&] { return host.Captured(); }));
        host.Run([](TestStrip& strip, CXTPTabPaintManager&) { strip.DeleteItem(2); });
        ASSERT_TRUE(PressButton(MouseButton::Left, false));
        ASSERT_TRUE(PumpUntil([&] { return host.Presses() == 1; }));
        host.Run([&](TestStrip& strip, CXTPTabPaintManager&) {
            EXPECT_EQ(2, strip.GetItemCount());
            EXPECT_EQ(dragged, strip.GetSelectedItem());
            EXPECT_EQ(std::vector<int>{0}, strip.clicks);
        });
    }
}

// A host may delete the whole strip from a navigate button's click (a tab group that goes with
// its last document): the button's press loop then touches neither the strip nor the button's
// own storage again, whether the click came on release (the strip's close button, a tab's) or
// while held (a scroll arrow).
TEST(TabStripInput, AStripDeletedByItsOwnButtonIsLeftAlone)
{
    enum Button { StripClose, TabClose, RightArrow };
    const struct {
        const char* name;
        Button button;
    } cases[] = {{"the strip's close button, on release", StripClose},
                 {"a tab's close button, on release", TabClose},
                 {"the right arrow, while held", RightArrow}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StripWindow host;
        POINT button{};
        host.Run([&](TestStrip& strip, CXTPTabPaintManager&) {
            if (c.button == TabClose)
                strip.SetCloseButtonMode(xtpTabNavigateButtonAutomatic);
            strip.AddTabs({60, 60, 60, 60, 60, 60, 60, 60, 60, 60});
            strip.SetSelectedIndex(0);
            strip.FindNavigateButton(xtpTabNavigateButtonClose)->SetFlags(xtpTabNavigateButtonAlways);
            strip.Reposition();
            // A tab's buttons are placed while it is drawn.
            ::RedrawWindow(host.Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            if (c.button == TabClose)
                button = strip.GetItem(0)->GetNavigateButtons()[0]->GetRect().CenterPoint();
            else
                button = strip.FindNavigateButton(c.button == StripClose ? xtpTabNavigateButtonClose
                                                                         : xtpTabNavigateButtonRight)
                             ->GetRect()
                             .CenterPoint();
            (c.button == RightArrow ? strip.afterScroll : strip.afterButtonClick) = [&host] { host.DeleteStrip(); };
        });
        ASSERT_GT(button.x, 0);
        ASSERT_TRUE(MovePointerTo(host.Screen(button)));
        ASSERT_TRUE(PressButton(MouseButton::Left, true));
        if (c.button == RightArrow)
            ASSERT_TRUE(PumpUntil([&] { return !host.HasStrip(); }));
        else
            ASSERT_TRUE(PressButton(MouseButton::Left, false));
        ASSERT_TRUE(PumpUntil([&] { return host.Presses() == 1; }));
        ASSERT_TRUE(PressButton(MouseButton::Left, false));
        EXPECT_FALSE(host.HasStrip());
        EXPECT_FALSE(host.Captured());
    }
}

TEST(TabStripInput, AQuitMetInsideALoopEndsItAndReachesTheOuterLoop)
{
    StripWindow host;
    host.Run([](TestStrip& strip, CXTPTabPaintManager& paint) {
        strip.AddTabs({60, 60, 60});
        strip.SetReorderAllowed(FALSE);
        paint.m_bSelectOnButtonDown = FALSE;
    });
    ASSERT_TRUE(MovePointerTo(host.Screen(TabCentre(1))));
    ASSERT_TRUE(PressButton(MouseButton::Left, true));
    ASSERT_TRUE(PumpUntil([&] { return host.Captured(); }));
    host.Run([](TestStrip&, CXTPTabPaintManager&) { ::PostQuitMessage(7); });
    ASSERT_TRUE(PumpUntil([&] { return host.Finished(); }));
    EXPECT_EQ(7, host.QuitCode());
    EXPECT_EQ(1, host.Presses());
    ReleaseHeldButtons();
}

// ---- pixels ----

namespace {

// The strip drawn through WM_PRINTCLIENT into a white DIB.
void Print(StripWindow& host, DibCanvas& canvas)
{
    canvas.Clear();
    ::SendMessageW(host.Hwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.DC()), PRF_CLIENT);
    ::GdiFlush();
}

int CountInRow(const DibCanvas& canvas, int y, int x0, int x1, COLORREF colour, bool equal)
{
    int n = 0;
    for (int x = x0; x < x1; ++x)
        n += (canvas.At(x, y) == colour) == equal ? 1 : 0;
    return n;
}

} // namespace

TEST(TabStripPixels, PropertyPageEdgesRaiseTheSelectedTabAndJoinItToThePage)
{
    const COLORREF face = ::GetSysColor(COLOR_3DFACE);
    const COLORREF light = ::GetSysColor(COLOR_3DHIGHLIGHT);
    const COLORREF shadow = ::GetSysColor(COLOR_3DSHADOW);
    const COLORREF dark = ::GetSysColor(COLOR_3DDKSHADOW);
    ASSERT_TRUE(face != light && face != shadow && face != dark && shadow != dark);
    StripWindow host;
    host.Run([](TestStrip& strip, CXTPTabPaintManager&) {
        strip.AddTabs({60, 80, 40});
        for (int i = 0; i < 3; ++i)
            strip.GetItem(i)->SetCaption(L"");
        strip.SetSelectedIndex(1);
    });
    DibCanvas canvas(300, 120);
    Print(host, canvas);
    // Tab 1 (62..142) grows to 60..144 and up to y = 1; tab 2 (142..182) keeps y = 3.
    EXPECT_EQ(light, canvas.At(100, 1)) << "selected tab's top edge";
    EXPECT_EQ(face, canvas.At(160, 1)) << "an unselected tab starts lower";
    EXPECT_EQ(light, canvas.At(160, 3));
    EXPECT_EQ(light, canvas.At(60, 15)) << "selected tab's left edge";
    EXPECT_EQ(shadow, canvas.At(142, 15));
    EXPECT_EQ(dark, canvas.At(143, 15));
    EXPECT_EQ(shadow, canvas.At(180, 15));
    EXPECT_EQ(dark, canvas.At(181, 15));
    // The selected tab's sides run down to the header's last row, where its face joins the page;
    // the page's frame lies 2 outside the client area, the header repainted over its top line.
    EXPECT_EQ(light, canvas.At(60, 30));
    EXPECT_EQ(face, canvas.At(100, 30));
    EXPECT_EQ(dark, canvas.At(143, 29));
    EXPECT_EQ(dark, canvas.At(299, 60));
    EXPECT_EQ(shadow, canvas.At(298, 60));
    EXPECT_EQ(dark, canvas.At(150, 119));
    EXPECT_EQ(shadow, canvas.At(150, 118));
    EXPECT_EQ(light, canvas.At(0, 60));
}

TEST(TabStripPixels, FocusRectangleOnlyOnAFocusedStrip)
{
    StripWindow host;
    host.Run([](TestStrip& strip, CXTPTabPaintManager&) {
        strip.AddTabs({60, 80, 40});
        strip.SetSelectedIndex(1);
    });
    DibCanvas canvas(300, 120);
    const COLORREF face = ::GetSysColor(COLOR_3DFACE);
    Print(host, canvas);
    // The focus rectangle lies 3 inside the tab (62..142, 3..31): its top row is y = 6.
    EXPECT_EQ(0, CountInRow(canvas, 6, 66, 138, face, false));
    host.Run([](TestStrip& strip, CXTPTabPaintManager&) { strip.focused = true; });
    Print(host, canvas);
    EXPECT_GE(CountInRow(canvas, 6, 66, 138, face, false), 20);
    EXPECT_EQ(0, CountInRow(canvas, 5, 66, 138, face, false));
}

TEST(TabStripPixels, SelectedCaptionIsBoldOnlyOnAnActiveStrip)
{
    StripWindow host;
    host.Run([](TestStrip& strip, CXTPTabPaintManager& paint) {
        paint.m_bBoldSelected = TRUE;
        strip.AddTabs({60, 100});
        strip.GetItem(1)->SetCaption(L"MMMMMM");
        strip.SetSelectedIndex(1);
    });
    DibCanvas canvas(300, 120);
    const COLORREF text = ::GetSysColor(COLOR_BTNTEXT);
    auto inkOfTab = [&] {
        int n = 0;
        for (int y = 6; y < 29; ++y)
            n += CountInRow(canvas, y, 66, 158, text, true);
        return n;
    };
    Print(host, canvas);
    const int active = inkOfTab();
    host.Run([](TestStrip& strip, CXTPTabPaintManager&) { strip.SetActive(FALSE); });
    Print(host, canvas);
    const int inactive = inkOfTab();
    EXPECT_GT(inactive, 0);
    EXPECT_GT(active, inactive) << "bold ink on the active strip";
}

TEST(TabStripPixels, EnabledArrowsAreFilledAndDisabledOnesHollow)
{
    StripWindow host;
    CRect left, right;
    host.Run([&](TestStrip& strip, CXTPTabPaintManager&) {
        strip.AddTabs({60, 60, 60, 60, 60, 60, 60, 60, 60, 60});
        left = strip.FindNavigateButton(xtpTabNavigateButtonLeft)->GetRect();
        right = strip.FindNavigateButton(xtpTabNavigateButtonRight)->GetRect();
        EXPECT_FALSE(strip.FindNavigateButton(xtpTabNavigateButtonLeft)->IsEnabled());
        EXPECT_TRUE(strip.FindNavigateButton(xtpTabNavigateButtonRight)->IsEnabled());
    });
    ASSERT_FALSE(left.IsRectEmpty());
    DibCanvas canvas(300, 120);
    Print(host, canvas);
    const COLORREF glyph = ::GetSysColor(COLOR_BTNTEXT);
    const CPoint l = left.CenterPoint();
    const CPoint r = right.CenterPoint();
    // Right: (x-2, y-5), (x+2, y-1), (x-2, y+3); left: (x+2, y-5), (x-2, y-1), (x+2, y+3).
    EXPECT_EQ(glyph, canvas.At(r.x - 1, r.y - 1)) << "inside the enabled arrow";
    EXPECT_EQ(glyph, canvas.At(r.x - 2, r.y - 5));
    EXPECT_NE(glyph, canvas.At(l.x + 1, l.y - 1)) << "inside the disabled arrow";
    EXPECT_EQ(glyph, canvas.At(l.x + 2, l.y - 5)) << "its outline";
    EXPECT_NE(glyph, canvas.At(r.x + 4, r.y - 1)) << "beside the enabled arrow";
}
