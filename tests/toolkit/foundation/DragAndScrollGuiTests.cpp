// The two modal mouse loops of the drawing layer with real windows and real input: the splitter
// drag tracker and a windowless scroll bar in a test window. Both loops run on the test thread
// and block it, so a driver thread sends the input and waits on what the loop has done; the
// window answers probes (posted WM_APP) that the loops dispatch, and the scroll bar publishes its
// calls through atomics.

#include "framework/window/Wnd.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPScrollBase.h"
#include "toolkit/foundation/XTPWinThemeWrapper.h"

#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <vssym32.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using testsupport::kGuiTimeoutMs;
using testsupport::MouseButton;
using testsupport::MovePointerTo;
using testsupport::PressButton;

namespace {

constexpr UINT kProbe = WM_APP + 1;

void Key(WORD vk)
{
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = inputs[1].ki.wVk = vk;
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, inputs, sizeof(INPUT));
}

// Waits from another thread; polls every 10 ms up to the GUI limit.
bool WaitFromDriver(const std::function<bool()>& condition, DWORD timeoutMs = kGuiTimeoutMs)
{
    DWORD start = ::GetTickCount();
    while (!condition()) {
        if (::GetTickCount() - start > timeoutMs)
            return false;
        ::Sleep(10);
    }
    return true;
}

// ---- a host window ----

struct Host;
thread_local Host* t_host = nullptr;

struct Host {
    HWND hwnd = nullptr;
    std::function<void(HWND, UINT, WPARAM, LPARAM)> onMessage;
    std::atomic<int> probes{0};
    std::atomic<int> ownTicks{0};

    Host(int x, int y, int width, int height)
    {
        RegisterWndClass(nullptr, L"XTPDrawingGuiHost", CS_DBLCLKS, nullptr,
                         reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
        WNDCLASSW wc = {};
        ::GetClassInfoW(::GetModuleHandleW(nullptr), L"XTPDrawingGuiHost", &wc);
        hwnd = ::CreateWindowExW(0, L"XTPDrawingGuiHost", L"drawing host", WS_POPUP | WS_VISIBLE, x, y, width,
                                 height, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        t_host = this;
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Host::Proc));
        ::UpdateWindow(hwnd);
    }
    ~Host()
    {
        ::DestroyWindow(hwnd);
        t_host = nullptr;
        testsupport::PumpPending();
    }
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        Host* host = t_host;
        if (host && host->onMessage)
            host->onMessage(window, message, wParam, lParam);
        if (host && message == kProbe)
            ++host->probes;
        if (host && message == WM_TIMER && wParam == 1)
            ++host->ownTicks;
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    POINT Screen(POINT client) const
    {
        ::ClientToScreen(hwnd, &client);
        return client;
    }
};

}    // namespace

// ---- drag tracker ----

namespace {

struct DragFixture : testing::Test {
    DragFixture() : host(100, 100, 400, 300), owner()
    {
        owner.Attach(host.hwnd);
        EXPECT_TRUE(testsupport::BringToForeground(host.hwnd));
        // The loop dispatches the probes: each answer shows the rectangle as the loop left it.
        host.onMessage = [this](HWND, UINT message, WPARAM, LPARAM) {
            if (message == kProbe) {
                seenLeft = trackRect.left;
                layered = tracker ? tracker->GetLayeredWindow() : nullptr;
            }
        };
    }
    ~DragFixture() override { owner.Detach(); }

    // Driver side: posts probes until the loop reports the left edge.
    bool WaitForLeft(int left)
    {
        return WaitFromDriver([&] {
            ::PostMessageW(host.hwnd, kProbe, 0, 0);
            return seenLeft.load() == left;
        });
    }

    Host host;
    CWnd owner;
    CRect trackRect;
    std::atomic<int> seenLeft{-1};
    std::atomic<HWND> layered{nullptr};
    CXTPSplitterDragTracker* tracker = nullptr;
};

using SplitterDragTracker = DragFixture;

}    // namespace

TEST_F(SplitterDragTracker, FollowsThePointerWithinTheBoundsAndEndsOnRelease)
{
    CXTPSplitterDragTracker dragger(TRUE, FALSE);
    tracker = &dragger;
    const POINT start = host.Screen({103, 150});
    trackRect = CRect(host.Screen({100, 0}), CSize(6, 300));
    const int boundsLeft = host.Screen({50, 0}).x, boundsRight = host.Screen({300, 0}).x;
    CRect bounds(boundsLeft, trackRect.top, boundsRight, trackRect.bottom);
    MovePointerTo(start);

    std::atomic<bool> steps[3] = {};
    std::atomic<bool> tracking{true};
    std::thread driver([&] {
        MovePointerTo({start.x + 47, start.y});    // the bar keeps its offset from the pointer: left = x - 3
        steps[0] = WaitForLeft(start.x + 47 - 3);
        MovePointerTo({start.x + 400, start.y});    // beyond the right bound: clamped
        steps[1] = WaitForLeft(boundsRight);
        // Beyond the left bound, yet over the host: a click that lands on another program's
        // window never reaches the loop.
        MovePointerTo(host.Screen({10, 150}));
        steps[2] = WaitForLeft(boundsLeft);
        // The buttons reach the loop's capture only while the host is in the foreground, which
        // a window of another test may have taken: the click is repeated until the loop ends.
        for (int attempt = 0; attempt < 5 && tracking; ++attempt) {
            ::SetForegroundWindow(host.hwnd);
            PressButton(MouseButton::Left, true);
            PressButton(MouseButton::Left, false);
            WaitFromDriver([&] { return !tracking; }, 10000);
        }
    });
    BOOL result = dragger.Track(&owner, bounds, trackRect, start, TRUE);
    tracking = false;
    driver.join();
    EXPECT_TRUE(steps[0]) << "moved with the pointer";
    EXPECT_TRUE(steps[1]) << "clamped at the right bound";
    EXPECT_TRUE(steps[2]) << "clamped at the left bound";
    EXPECT_TRUE(result);
    EXPECT_EQ(boundsLeft, trackRect.left);
    EXPECT_EQ(6, trackRect.Width());
    EXPECT_EQ(nullptr, ::GetCapture());
}

TEST_F(SplitterDragTracker, EscapeCancelsAndLeftBoundWinsOverRight)
{
    CXTPSplitterDragTracker dragger(FALSE, FALSE);
    tracker = &dragger;
    const POINT start = host.Screen({103, 150});
    trackRect = CRect(host.Screen({100, 0}), CSize(6, 300));
    const int left = host.Screen({250, 0}).x, right = host.Screen({80, 0}).x;    // left > right
    CRect bounds(left, trackRect.top, right, trackRect.bottom);
    MovePointerTo(start);
    std::atomic<bool> clamped{false};
    std::thread driver([&] {
        MovePointerTo({start.x + 20, start.y});
        clamped = WaitForLeft(left);
        Key(VK_ESCAPE);
    });
    BOOL result = dragger.Track(&owner, bounds, trackRect, start, TRUE);
    driver.join();
    EXPECT_TRUE(clamped);
    EXPECT_FALSE(result);
    EXPECT_EQ(nullptr, ::GetCapture());
}

// A quit request during the drag used to be swallowed by the loop, so the program did not quit.
TEST_F(SplitterDragTracker, QuitDuringTheDragIsStillQueuedAfterwards)
{
    CXTPSplitterDragTracker dragger(TRUE, FALSE);
    tracker = &dragger;
    const POINT start = host.Screen({103, 150});
    trackRect = CRect(host.Screen({100, 0}), CSize(6, 300));
    CRect bounds(host.Screen({0, 0}).x, trackRect.top, host.Screen({400, 0}).x, trackRect.bottom);
    MovePointerTo(start);
    const DWORD thread = ::GetCurrentThreadId();
    std::thread driver([&] {
        MovePointerTo({start.x + 30, start.y});
        WaitForLeft(start.x + 27);
        ::PostThreadMessageW(thread, WM_QUIT, 7, 0);
    });
    BOOL result = dragger.Track(&owner, bounds, trackRect, start, TRUE);
    driver.join();
    EXPECT_FALSE(result);
    MSG msg = {};
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "WM_QUIT was swallowed";
    EXPECT_EQ(7u, msg.wParam);
}

// A close waiting in the queue, dispatched by the drag's loop, destroys the owner: the drag ends
// as for a lost capture, the window-update lock is let go, and the bar's last erase is not drawn
// through the context the closed window gave back to the system's cache: a window made meanwhile
// over the same place, which may have painted with that very context, keeps its own pixels.
TEST_F(SplitterDragTracker, Bug_AnOwnerClosedDuringTheDragEndsItAndNothingIsDrawnAfterwards)
{
    constexpr UINT kClose = WM_APP + 2;
    for (const BOOL invert : {TRUE, FALSE}) {
        SCOPED_TRACE(invert ? "inverted bar" : "halftone bar");
        Host owned(100, 100, 400, 300);
        CWnd ownerWnd;
        ownerWnd.Attach(owned.hwnd);
        ASSERT_TRUE(testsupport::BringToForeground(owned.hwnd));
        CXTPSplitterDragTracker dragger(invert, FALSE);
        const POINT start = owned.Screen({103, 150});
        CRect bar(owned.Screen({100, 0}), CSize(6, 300));
        const CRect barAtStart = bar;
        CRect bounds(owned.Screen({0, 0}).x, bar.top, owned.Screen({400, 0}).x, bar.bottom);
        HWND newcomer = nullptr;
        HDC newcomerDC = nullptr;
        owned.onMessage = [&](HWND window, UINT message, WPARAM, LPARAM) {
            if (message != kClose || newcomer)
                return;
            ::DestroyWindow(window);
            // at the screen's origin: a context it took over draws screen coordinates in place
            newcomer = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE | SS_WHITERECT, 0, 0,
                                         barAtStart.right + 100, barAtStart.bottom + 100, nullptr, nullptr,
                                         ::GetModuleHandleW(nullptr), nullptr);
            ::UpdateWindow(newcomer);
            // It takes a context from the system's cache and keeps it across the drag's end, as a
            // window that draws outside its paint does: the one the closed owner gave back may be it.
            newcomerDC = ::GetDCEx(newcomer, nullptr, DCX_WINDOW | DCX_CACHE);
        };
        ::PostMessageW(owned.hwnd, kClose, 0, 0);
        const BOOL result = dragger.Track(&ownerWnd, bounds, bar, start, TRUE);
        ownerWnd.Detach();
        EXPECT_FALSE(result);
        EXPECT_FALSE(::IsWindow(owned.hwnd));
        EXPECT_EQ(::GetCapture(), nullptr);
        ASSERT_NE(newcomer, nullptr);
        EXPECT_TRUE(::LockWindowUpdate(newcomer)) << "the drag kept the window-update lock";
        ::LockWindowUpdate(nullptr);
        // the newcomer shows its own colour where the bar was drawn
        const CRect probe(barAtStart.left, barAtStart.top + 10, barAtStart.right, barAtStart.bottom - 10);
        EXPECT_TRUE(testsupport::PumpUntil([&] {
            const testsupport::RgbImage image = testsupport::CaptureScreen(probe);
            return !image.IsEmpty() &&
                   testsupport::CountColour(image, {0, 0, image.width, image.height}, ::GetSysColor(COLOR_WINDOW), 0) ==
                       image.width * image.height;
        })) << "the bar was drawn over the window made after the close";
        EXPECT_EQ(1, ::ReleaseDC(newcomer, newcomerDC)) << "the drag released the newcomer's context";
        ::DestroyWindow(newcomer);
        owned.onMessage = nullptr;
    }
}

TEST_F(SplitterDragTracker, ScreenModeShowsATranslucentLayeredWindow)
{
    CXTPSplitterDragTracker dragger(FALSE, TRUE);
    tracker = &dragger;
    const POINT start = host.Screen({103, 150});
    trackRect = CRect(host.Screen({100, 0}), CSize(6, 300));
    CRect bounds(host.Screen({0, 0}).x, trackRect.top, host.Screen({400, 0}).x, trackRect.bottom);
    MovePointerTo(start);
    std::atomic<LONG_PTR> exStyle{0};
    std::atomic<int> alpha{-1};
    std::atomic<bool> placed{false};
    std::thread driver([&] {
        MovePointerTo({start.x + 30, start.y});
        WaitForLeft(start.x + 27);
        HWND window = layered.load();
        if (window) {
            exStyle = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
            BYTE value = 0;
            DWORD flags = 0;
            if (::GetLayeredWindowAttributes(window, nullptr, &value, &flags) && (flags & LWA_ALPHA))
                alpha = value;
            RECT rect{};
            ::GetWindowRect(window, &rect);
            placed = rect.left == start.x + 27 && rect.right - rect.left == 6;
        }
        PressButton(MouseButton::Left, true);
        PressButton(MouseButton::Left, false);
    });
    BOOL result = dragger.Track(&owner, bounds, trackRect, start, TRUE);
    driver.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(0x80088, exStyle.load() & 0x80088);
    EXPECT_EQ(100, alpha.load());
    EXPECT_TRUE(placed);
    EXPECT_EQ(nullptr, dragger.GetLayeredWindow());
}

// ---- scroll bar in a test window ----

namespace {

class HostedBar : public CXTPScrollBase {
public:
    HostedBar(HWND window, CRect rect, BOOL vertical) : m_window(window), m_rect(rect)
    {
        m_spi.fVert = vertical;
        m_paint.m_cyVScroll = 17;
        m_paint.m_cxHScroll = 17;
        RecalcLayout();
    }
    BOOL IsScrollBarEnabled() const override { return TRUE; }
    CWnd* GetParentWindow() const override { return nullptr; }
    CRect GetScrollBarRect() override { return m_rect; }
    void GetScrollInfo(SCROLLINFO* info) override
    {
        *info = {sizeof(SCROLLINFO), SIF_ALL, 0, 99, 10, position.load(), 0};
    }
    void DoScroll(int command, int pos) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            calls.emplace_back(command, pos);
        }
        if (command == SB_LINEDOWN)
            ++lineDowns;
        if (command == SB_LINEDOWN)
            position = std::min(position.load() + 1, 90);
        if (command == SB_THUMBTRACK || command == SB_THUMBPOSITION)
            lastThumb = pos;
        if (command == SB_ENDSCROLL)
            ended = true;
        if (command != SB_THUMBTRACK)
            RecalcLayout();
    }
    void RedrawScrollBar() override
    {
        over = m_pSBTrack && m_pSBTrack->fHitOld;
        thumbTop = m_spi.pxThumbTop;
        ::InvalidateRect(m_window, nullptr, FALSE);
    }
    CXTPScrollBarPaintManager* GetScrollBarPaintManager() const override
    {
        return const_cast<CXTPScrollBarPaintManager*>(&m_paint);
    }

    std::atomic<int> position{0};
    std::atomic<int> lineDowns{0};
    std::atomic<int> lastThumb{-1};
    std::atomic<int> thumbTop{0};
    std::atomic<bool> over{false};
    std::atomic<bool> ended{false};
    std::mutex mutex;
    std::vector<std::pair<int, int>> calls;

private:
    HWND m_window;
    CRect m_rect;
    CXTPScrollBarPaintManager m_paint;
};

// Swaps the mouse buttons for the scope (SwapMouseButton is the setting that SM_SWAPBUTTON
// reports) and afterwards puts the setting back and lets go of any button a test left held.
struct SwappedButtons {
    explicit SwappedButtons(BOOL swap) : was(::SwapMouseButton(swap)) {}
    SwappedButtons(const SwappedButtons&) = delete;
    SwappedButtons& operator=(const SwappedButtons&) = delete;
    ~SwappedButtons()
    {
        testsupport::ReleaseHeldButtons();
        ::SwapMouseButton(was);
    }
    BOOL was;
};

struct ScrollFixture : testing::Test {
    ScrollFixture() : host(100, 100, 300, 300), bar(host.hwnd, CRect(200, 20, 217, 220), TRUE)
    {
        host.onMessage = [this](HWND window, UINT message, WPARAM, LPARAM lParam) {
            if (message == WM_LBUTTONDOWN) {
                POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
                bar.TrackMouse(point, window, &bar.GetGeometry());
                trackingDone = true;
            }
        };
        EXPECT_TRUE(testsupport::BringToForeground(host.hwnd));
        // A timer of our own at the repeat interval: the loop dispatches it, so its ticks
        // measure time passing without a fixed sleep.
        ::SetTimer(host.hwnd, 1, ::GetDoubleClickTime() / 10, nullptr);
    }
    ~ScrollFixture() override { ::KillTimer(host.hwnd, 1); }

    bool WaitOwnTicks(int count)
    {
        int target = host.ownTicks + count;
        return WaitFromDriver([&] { return host.ownTicks.load() >= target; });
    }

    Host host;
    HostedBar bar;
    std::atomic<bool> trackingDone{false};
};

using ScrollBarGui = ScrollFixture;

}    // namespace

TEST_F(ScrollBarGui, HoldingAnArrowRepeatsAndLeavingItStops)
{
    const POINT arrow = host.Screen({208, 210});    // the second arrow: 203..220 of the client
    const POINT away = host.Screen({100, 150});
    MovePointerTo(arrow);
    ASSERT_TRUE(testsupport::PumpUntil([&] {
        POINT at{};
        return ::GetCursorPos(&at) && at.x == arrow.x && at.y == arrow.y;
    }));
    std::atomic<bool> repeated{false}, stopped{false}, resumed{false};
    std::atomic<int> whileAway{0}, afterLeaving{0};
    std::thread driver([&] {
        PressButton(MouseButton::Left, true);
        repeated = WaitFromDriver([&] { return bar.lineDowns.load() >= 4; });
        MovePointerTo(away);
        stopped = WaitFromDriver([&] { return !bar.over.load(); });
        afterLeaving = bar.lineDowns.load();
        WaitOwnTicks(8);    // eight repeat intervals away from the arrow
        whileAway = bar.lineDowns.load() - afterLeaving;
        int before = bar.lineDowns.load();
        MovePointerTo(arrow);
        resumed = WaitFromDriver([&] { return bar.lineDowns.load() >= before + 3; });
        PressButton(MouseButton::Left, false);
    });
    EXPECT_TRUE(testsupport::PumpUntil([&] { return trackingDone.load(); }, 2 * kGuiTimeoutMs));
    driver.join();
    EXPECT_TRUE(repeated) << "line-down calls while held: " << bar.lineDowns;
    EXPECT_TRUE(stopped);
    EXPECT_LE(whileAway.load(), 1) << "the repeat went on away from the arrow";
    EXPECT_TRUE(resumed);
    ASSERT_FALSE(bar.calls.empty());
    EXPECT_EQ(SB_LINEDOWN, bar.calls.front().first);
    EXPECT_EQ(SB_ENDSCROLL, bar.calls.back().first);
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_EQ(0, CXTPScrollBase::GetTrackingDepth());
}

TEST_F(ScrollBarGui, ThumbDraggedFarSidewaysSnapsBack)
{
    bar.position = 20;
    bar.RecalcLayout();
    const SCROLLBARPOSINFO& g = bar.GetGeometry();
    const int startTop = g.pxThumbTop;
    const POINT grip = host.Screen({208, startTop + 5});
    const POINT along = host.Screen({208, startTop + 45});
    const POINT sideways = host.Screen({217 + 9 * 17, startTop + 45});    // nine breadths out
    MovePointerTo(grip);
    ASSERT_TRUE(testsupport::PumpUntil([&] {
        POINT at{};
        return ::GetCursorPos(&at) && at.x == grip.x && at.y == grip.y;
    }));
    std::atomic<bool> followed{false}, snapped{false};
    std::thread driver([&] {
        PressButton(MouseButton::Left, true);
        WaitFromDriver([&] { return bar.lastThumb.load() == 20; });    // the drag began
        MovePointerTo(along);
        followed = testsupport::WaitWithPointerAt(along, [&] { return bar.thumbTop.load() == startTop + 40; });
        MovePointerTo(sideways);
        snapped = testsupport::WaitWithPointerAt(
            sideways, [&] { return bar.thumbTop.load() == startTop && bar.lastThumb.load() == 20; });
        PressButton(MouseButton::Left, false);
    });
    EXPECT_TRUE(testsupport::PumpUntil([&] { return trackingDone.load(); }, 2 * kGuiTimeoutMs));
    driver.join();
    EXPECT_TRUE(followed) << "thumb top " << bar.thumbTop << ", started at " << startTop;
    EXPECT_TRUE(snapped) << "thumb top " << bar.thumbTop << ", last position " << bar.lastThumb;
    ASSERT_GE(bar.calls.size(), 2u);
    EXPECT_EQ(std::make_pair(int(SB_THUMBPOSITION), 20), bar.calls[bar.calls.size() - 2]);
    EXPECT_EQ(SB_ENDSCROLL, bar.calls.back().first);
}

// A wheel turned during a thumb drag is a mouse message of the loop like the others, but its
// point is on the screen: taken as a client point it threw the thumb far down the bar.
TEST_F(ScrollBarGui, Bug_AWheelDuringAThumbDragLeavesTheThumbUnderThePointer)
{
    bar.position = 20;
    bar.RecalcLayout();
    const int startTop = bar.GetGeometry().pxThumbTop;
    const POINT grip = host.Screen({208, startTop + 5});
    const POINT along = host.Screen({208, startTop + 45});
    const POINT further = host.Screen({208, startTop + 46});
    MovePointerTo(grip);
    ASSERT_TRUE(testsupport::PumpUntil([&] {
        POINT at{};
        return ::GetCursorPos(&at) && at.x == grip.x && at.y == grip.y;
    }));
    std::atomic<bool> followed{false}, after{false};
    std::atomic<size_t> callsBeforeWheel{0};
    std::thread driver([&] {
        PressButton(MouseButton::Left, true);
        WaitFromDriver([&] { return bar.lastThumb.load() == 20; });
        MovePointerTo(along);
        followed = testsupport::WaitWithPointerAt(along, [&] { return bar.thumbTop.load() == startTop + 40; });
        {
            std::lock_guard<std::mutex> lock(bar.mutex);
            callsBeforeWheel = bar.calls.size();
        }
        INPUT wheel = {};
        wheel.type = INPUT_MOUSE;
        wheel.mi.dwFlags = MOUSEEVENTF_WHEEL;
        wheel.mi.mouseData = static_cast<DWORD>(-WHEEL_DELTA);
        ::SendInput(1, &wheel, sizeof(wheel));
        // The move after the wheel is handled after it: once the thumb follows it, the wheel
        // has been through the loop.
        MovePointerTo(further);
        after = testsupport::WaitWithPointerAt(further, [&] { return bar.thumbTop.load() == startTop + 41; });
        PressButton(MouseButton::Left, false);
    });
    EXPECT_TRUE(testsupport::PumpUntil([&] { return trackingDone.load(); }, 2 * kGuiTimeoutMs));
    driver.join();
    ASSERT_TRUE(followed) << "thumb top " << bar.thumbTop << ", started at " << startTop;
    EXPECT_TRUE(after) << "thumb top " << bar.thumbTop << ", started at " << startTop;
    std::lock_guard<std::mutex> lock(bar.mutex);
    const int finalPosition = bar.lastThumb.load();
    for (size_t i = callsBeforeWheel.load(); i < bar.calls.size(); ++i) {
        if (bar.calls[i].first == SB_THUMBTRACK) {
            EXPECT_LE(bar.calls[i].second, finalPosition) << "the thumb went beyond the pointer at call " << i;
        }
    }
}

// With the buttons swapped the primary button's press reaches the bar as WM_LBUTTONDOWN while the
// key state names the button held: the physical right one on Windows (made here by posting the
// press while the right button is held), the left one on Wine. Either way the thumb follows the
// pointer until that button is let go; read as the left button alone, the Windows press ended
// the drag at its first look.
TEST_F(ScrollBarGui, ThumbDragWithSwappedButtonsLastsWhileThePrimaryButtonIsHeld)
{
    SwappedButtons swapped(TRUE);
    ASSERT_TRUE(::GetSystemMetrics(SM_SWAPBUTTON));
    for (const bool asWindows : {true, false}) {
        SCOPED_TRACE(asWindows ? "the right button held, as Windows reports it" : "the left button held, as Wine reports it");
        bar.position = 20;
        bar.lastThumb = -1;
        bar.RecalcLayout();
        {
            std::lock_guard<std::mutex> lock(bar.mutex);
            bar.calls.clear();
        }
        trackingDone = false;
        const int startTop = bar.GetGeometry().pxThumbTop;
        const POINT gripClient = {208, startTop + 5};
        const POINT grip = host.Screen(gripClient);
        const POINT along = host.Screen({208, startTop + 45});
        MovePointerTo(grip);
        ASSERT_TRUE(testsupport::PumpUntil([&] {
            POINT at{};
            return ::GetCursorPos(&at) && at.x == grip.x && at.y == grip.y;
        }));
        const MouseButton held = asWindows ? MouseButton::Right : MouseButton::Left;
        if (asWindows) {
            // The right button's own message is taken first (the key state follows it).
            ASSERT_TRUE(PressButton(MouseButton::Right, true));
            ASSERT_TRUE(testsupport::PumpUntil([] { return ::GetKeyState(VK_RBUTTON) < 0; }));
            ::PostMessageW(host.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(gripClient.x, gripClient.y));
        }
        std::atomic<bool> began{false}, followed{false};
        std::thread driver([&] {
            if (!asWindows)
                PressButton(MouseButton::Left, true);
            began = WaitFromDriver([&] { return bar.lastThumb.load() == 20; });
            MovePointerTo(along);
            followed = testsupport::WaitWithPointerAt(along, [&] { return bar.thumbTop.load() == startTop + 40; }, 5000);
            PressButton(held, false);
        });
        EXPECT_TRUE(testsupport::PumpUntil([&] { return trackingDone.load(); }, 2 * kGuiTimeoutMs));
        driver.join();
        EXPECT_TRUE(began) << "no drag began";
        EXPECT_TRUE(followed) << "thumb top " << bar.thumbTop << ", started at " << startTop;
        std::lock_guard<std::mutex> lock(bar.mutex);
        ASSERT_GE(bar.calls.size(), 2u);
        EXPECT_EQ(std::make_pair(int(SB_THUMBPOSITION), bar.PositionFromPixel(startTop + 40)),
                  bar.calls[bar.calls.size() - 2]);
        EXPECT_EQ(SB_ENDSCROLL, bar.calls.back().first);
        EXPECT_EQ(nullptr, ::GetCapture());
    }
}

// ---- looks, region by region ----

namespace {

struct Dib {
    Dib(int width, int height) : width(width)
    {
        BITMAPINFO info = {};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        dc.CreateCompatibleDC(nullptr);
        old = ::SelectObject(dc.GetSafeHdc(), bitmap);
        dc.FillSolidRect(0, 0, width, height, RGB(1, 2, 3));
    }
    ~Dib()
    {
        ::SelectObject(dc.GetSafeHdc(), old);
        ::DeleteObject(bitmap);
    }
    COLORREF At(int x, int y) const
    {
        ::GdiFlush();
        DWORD v = bits[y * width + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    int width;
    HBITMAP bitmap;
    DWORD* bits = nullptr;
    HGDIOBJ old;
    CDC dc;
};

int DifferentPixels(const Dib& a, const Dib& b, const RECT& region)
{
    int count = 0;
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x)
            count += a.At(x, y) != b.At(x, y);
    return count;
}

}    // namespace

TEST(ScrollBarLooks, ClassicArrowsAreTheSystemsFrameControls)
{
    Host host(100, 100, 50, 50);
    HostedBar bar(host.hwnd, CRect(0, 0, 17, 100), TRUE);
    bar.SetScrollBarStyle(1);
    Dib drawn(17, 100), reference(17, 100);
    bar.GetScrollBarPaintManager()->DrawScrollBar(&drawn.dc, &bar);
    CRect up(0, 0, 17, 17), down(0, 83, 17, 100);
    reference.dc.DrawFrameControl(&up, DFC_SCROLL, DFCS_SCROLLUP);
    reference.dc.DrawFrameControl(&down, DFC_SCROLL, DFCS_SCROLLDOWN);
    EXPECT_EQ(0, DifferentPixels(drawn, reference, up));
    EXPECT_EQ(0, DifferentPixels(drawn, reference, down));
    // The thumb: face filled, raised edge.
    const SCROLLBARPOSINFO& g = bar.GetGeometry();
    CRect thumb(0, g.pxThumbTop, 17, g.pxThumbBottom);
    CRect edge = thumb;
    reference.dc.FillSolidRect(&thumb, GetColorManager()->GetColor(COLOR_BTNFACE));
    reference.dc.DrawEdge(&edge, EDGE_RAISED, BF_RECT | BF_ADJUST);
    EXPECT_EQ(0, DifferentPixels(drawn, reference, thumb));
    // The track is filled (no pixel keeps the background).
    EXPECT_NE(RGB(1, 2, 3), drawn.At(8, 17 + 2));
}

TEST(ScrollBarLooks, FlatArrowsAreFramedFaces)
{
    Host host(100, 100, 50, 50);
    HostedBar bar(host.hwnd, CRect(0, 0, 17, 100), TRUE);
    bar.SetScrollBarStyle(2);
    Dib drawn(17, 100);
    bar.GetScrollBarPaintManager()->DrawScrollBar(&drawn.dc, &bar);
    CXTPColorManager* colors = GetColorManager();
    EXPECT_EQ(colors->GetColor(COLOR_BTNHIGHLIGHT), drawn.At(0, 0));
    EXPECT_EQ(colors->GetColor(COLOR_BTNSHADOW), drawn.At(16, 16));
    EXPECT_EQ(colors->GetColor(COLOR_BTNFACE), drawn.At(2, 2));
    // The Marlett glyph puts black pixels inside the arrow.
    int black = 0;
    for (int y = 2; y < 15; ++y)
        for (int x = 2; x < 15; ++x)
            black += drawn.At(x, y) == RGB(0, 0, 0);
    EXPECT_GT(black, 4);
}

namespace {

// The visual style's parts as the scroll bar asks for them, recorded on their way to the library.
struct ThemeDraw {
    int part, state;
    RECT rect;
};
std::vector<ThemeDraw> g_themeDraws;

HRESULT WINAPI RecordingThemeDraw(HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip)
{
    g_themeDraws.push_back({part, state, rect ? *rect : RECT{}});
    using Draw = HRESULT(WINAPI*)(HTHEME, HDC, int, int, const RECT*, const RECT*);
    auto real = reinterpret_cast<Draw>(reinterpret_cast<void*>(
        GetWinThemeTableA().GetEntry(CXTPWinThemeTable::EntryDrawThemeBackground)));
    return real ? real(theme, dc, part, state, rect, clip) : E_FAIL;
}

}    // namespace

// Every piece in its "SCROLLBAR" part, by number, in both orientations: arrows part 1, the track
// before the thumb 6 (vertical) or 4 (horizontal), after it 7 or 5, the thumb 3 or 2 and its
// gripper 9 or 8. The style under Wine draws both track pieces alike, so the parts asked for are
// read on their way to the library, and the pixels compared as well.
TEST(ScrollBarLooks, ThemedPartsAreTheVisualStylesParts)
{
    CXTPWinThemeWrapper theme;
    ASSERT_TRUE(testsupport::VisualStyleOn());
    ASSERT_TRUE(theme.OpenThemeData(nullptr, L"SCROLLBAR")) << "the style has no \"SCROLLBAR\" class";
    ASSERT_TRUE(theme.IsAppThemed());
    struct Orientation {
        const char* what;
        BOOL vertical;
        int firstArrow, secondArrow, trackBefore, trackAfter, thumb, gripper;
    };
    const Orientation orientations[] = {
        {"vertical", TRUE, ABS_UPNORMAL, ABS_DOWNNORMAL, 6, 7, 3, 9},
        {"horizontal", FALSE, ABS_LEFTNORMAL, ABS_RIGHTNORMAL, 4, 5, 2, 8},
    };
    Host host(100, 100, 50, 50);
    for (const Orientation& o : orientations) {
        SCOPED_TRACE(o.what);
        const int w = o.vertical ? 17 : 100;
        const int h = o.vertical ? 100 : 17;
        HostedBar bar(host.hwnd, CRect(0, 0, w, h), o.vertical);
        bar.position = 40;    // track on both sides of the thumb
        bar.RecalcLayout();
        bar.SetScrollBarStyle(3);
        CXTPScrollBarPaintManager* paint = bar.GetScrollBarPaintManager();
        auto table = std::make_unique<CXTPWinThemeTable>(GetWinThemeTableA().GetModule(),
                                                         GetWinThemeTableA().GetComCtlVersion());
        table->SetEntry(CXTPWinThemeTable::EntryDrawThemeBackground,
                        reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&RecordingThemeDraw)));
        paint->m_themeScrollBar = std::make_unique<CXTPWinThemeWrapper>(std::move(table));
        ASSERT_NE(paint->m_themeScrollBar->OpenThemeData(nullptr, L"SCROLLBAR"), nullptr);
        g_themeDraws.clear();
        Dib drawn(w, h), reference(w, h);
        paint->DrawScrollBar(&drawn.dc, &bar);

        const SCROLLBARPOSINFO& g = bar.GetGeometry();
        auto along = [&](int from, int to) { return o.vertical ? CRect(0, from, w, to) : CRect(from, 0, to, h); };
        const CRect first = along(g.pxTop, g.pxUpArrow);
        const CRect second = along(g.pxDownArrow, g.pxBottom);
        const CRect before = along(g.pxUpArrow, g.pxThumbTop);
        const CRect thumb = along(g.pxThumbTop, g.pxThumbBottom);
        const CRect after = along(g.pxThumbBottom, g.pxDownArrow);
        ASSERT_FALSE(before.IsRectEmpty());
        ASSERT_FALSE(after.IsRectEmpty());
        struct Expected {
            const char* name;
            int part, state;
            CRect rect;
        };
        std::vector<Expected> expected = {
            {"first arrow", SBP_ARROWBTN, o.firstArrow, first},
            {"second arrow", SBP_ARROWBTN, o.secondArrow, second},
            {"track before the thumb", o.trackBefore, SCRBS_NORMAL, before},
            {"track after the thumb", o.trackAfter, SCRBS_NORMAL, after},
            {"thumb", o.thumb, SCRBS_NORMAL, thumb},
        };
        if (g.cpxThumb > 13)
            expected.push_back({"gripper", o.gripper, SCRBS_NORMAL, thumb});
        for (const Expected& e : expected)
            theme.DrawThemeBackground(reference.dc.GetSafeHdc(), e.part, e.state, &e.rect, nullptr);
        for (const Expected& e : expected) {
            const auto drawnAt = std::find_if(g_themeDraws.begin(), g_themeDraws.end(), [&](const ThemeDraw& d) {
                return CRect(d.rect) == e.rect && d.part == e.part;
            });
            EXPECT_NE(drawnAt, g_themeDraws.end()) << e.name << ": part " << e.part << " not drawn there";
            if (drawnAt != g_themeDraws.end()) {
                EXPECT_EQ(drawnAt->state, e.state) << e.name;
            }
            EXPECT_EQ(0, DifferentPixels(drawn, reference, e.rect)) << e.name;
        }
        EXPECT_EQ(g_themeDraws.size(), expected.size());
    }
}

// The track pieces are asked for whatever their size: with the thumb at either end, the piece
// before or after it is empty, and it is still handed to the style (which draws nothing there).
TEST(ScrollBarLooks, AnEmptyTrackPieceIsStillAskedFor)
{
    CXTPWinThemeWrapper theme;
    ASSERT_TRUE(testsupport::VisualStyleOn());
    ASSERT_TRUE(theme.OpenThemeData(nullptr, L"SCROLLBAR"));
    const struct {
        const char* what;
        int position;
        int emptyPart;
    } rows[] = {{"thumb at the start", 0, 6}, {"thumb at the end", 90, 7}};
    Host host(100, 100, 50, 50);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        HostedBar bar(host.hwnd, CRect(0, 0, 17, 100), TRUE);
        bar.position = row.position;
        bar.RecalcLayout();
        bar.SetScrollBarStyle(3);
        CXTPScrollBarPaintManager* paint = bar.GetScrollBarPaintManager();
        auto table = std::make_unique<CXTPWinThemeTable>(GetWinThemeTableA().GetModule(),
                                                         GetWinThemeTableA().GetComCtlVersion());
        table->SetEntry(CXTPWinThemeTable::EntryDrawThemeBackground,
                        reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&RecordingThemeDraw)));
        paint->m_themeScrollBar = std::make_unique<CXTPWinThemeWrapper>(std::move(table));
        ASSERT_NE(paint->m_themeScrollBar->OpenThemeData(nullptr, L"SCROLLBAR"), nullptr);
        g_themeDraws.clear();
        Dib drawn(17, 100);
        paint->DrawScrollBar(&drawn.dc, &bar);
        const auto empty = std::find_if(g_themeDraws.begin(), g_themeDraws.end(),
                                        [&](const ThemeDraw& d) { return d.part == row.emptyPart; });
        ASSERT_NE(empty, g_themeDraws.end()) << "part " << row.emptyPart << " not asked for";
        EXPECT_TRUE(CRect(empty->rect).IsRectEmpty());
        EXPECT_EQ(0, CRect(empty->rect).Height());
    }
}

// ---- the paint-context buffer and the active-window test ----

TEST(BufferPaintDC, CopiesOnlyThePaintRectangle)
{
    Host host(100, 100, 200, 150);
    CWnd wnd;
    wnd.Attach(host.hwnd);
    ASSERT_TRUE(testsupport::BringToForeground(host.hwnd));
    ::UpdateWindow(host.hwnd);
    std::atomic<int> painted{0};
    host.onMessage = [&](HWND, UINT message, WPARAM, LPARAM) {
        if (message != WM_PAINT)
            return;
        CPaintDC paint(&wnd);
        CXTPBufferDC buffer(paint);
        // Everything is painted red; only the paint rectangle may reach the window.
        buffer.FillSolidRect(0, 0, 200, 150, RGB(255, 0, 0));
        ++painted;
    };
    RECT part = {10, 10, 60, 40};
    ::InvalidateRect(host.hwnd, &part, TRUE);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return painted.load() > 0; }));
    testsupport::RgbImage image = testsupport::CaptureClient(host.hwnd);
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_TRUE(testsupport::RegionIs(image, part, RGB(255, 0, 0)));
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    EXPECT_TRUE(testsupport::RegionIs(image, RECT{0, 0, 200, 10}, window));
    EXPECT_TRUE(testsupport::RegionIs(image, RECT{60, 10, 200, 40}, window));
    EXPECT_TRUE(testsupport::RegionIs(image, RECT{0, 40, 200, 150}, window));
    host.onMessage = nullptr;
    wnd.Detach();
}

TEST(TopLevelWindowActive, FollowsTheForegroundWindow)
{
    Host host(100, 100, 200, 150);
    ASSERT_TRUE(testsupport::BringToForeground(host.hwnd));
    HWND child = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, host.hwnd, nullptr,
                                   nullptr, nullptr);
    EXPECT_TRUE(IsTopLevelWindowActive(host.hwnd));
    EXPECT_TRUE(IsTopLevelWindowActive(child));
    Host other(400, 100, 100, 100);
    ASSERT_TRUE(testsupport::BringToForeground(other.hwnd));
    EXPECT_FALSE(IsTopLevelWindowActive(child));
    EXPECT_FALSE(IsTopLevelWindowActive(nullptr));
}

// The mouse loops ask whether the primary button is still held. Unswapped it is the left button;
// swapped it is the physical right one, whose press arrives as the left button's, and the left
// one counts too: Wine does not swap, and there the left button's press is the primary one.
TEST(PrimaryMouseButton, FollowsTheSwappedButtons)
{
    Host host(100, 100, 200, 150);
    ASSERT_TRUE(testsupport::BringToForeground(host.hwnd));
    ASSERT_TRUE(MovePointerTo(host.Screen({100, 75})));
    enum class Held { Nothing, Left, Right };
    const struct {
        const char* name;
        BOOL swapped;
        Held held;
        BOOL primary;
    } cases[] = {
        {"nothing held", FALSE, Held::Nothing, FALSE},
        {"the left button", FALSE, Held::Left, TRUE},
        {"the right button", FALSE, Held::Right, FALSE},
        {"swapped, nothing held", TRUE, Held::Nothing, FALSE},
        {"swapped, the right button", TRUE, Held::Right, TRUE},
        {"swapped, the left button", TRUE, Held::Left, TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SwappedButtons swapped(c.swapped);
        ASSERT_EQ(c.swapped != FALSE, ::GetSystemMetrics(SM_SWAPBUTTON) != 0);
        const int key = c.held == Held::Right ? VK_RBUTTON : VK_LBUTTON;
        const MouseButton button = c.held == Held::Right ? MouseButton::Right : MouseButton::Left;
        if (c.held != Held::Nothing) {
            ASSERT_TRUE(PressButton(button, true));
            // (the key state follows the button's message as this thread takes it)
            ASSERT_TRUE(testsupport::PumpUntil([&] { return ::GetKeyState(key) < 0; }));
        }
        EXPECT_EQ(c.primary, IsPrimaryMouseButtonDown());
        if (c.held != Held::Nothing) {
            ASSERT_TRUE(PressButton(button, false));
            ASSERT_TRUE(testsupport::PumpUntil([&] { return ::GetKeyState(key) >= 0; }));
            EXPECT_FALSE(IsPrimaryMouseButtonDown()) << "after the release";
        }
    }
}

TEST(ScrollBarLoop, Bug_ABarDeletedInsideItsTrackingLoopIsNotTouchedAfterIt)
{
    // The press on the arrow starts the loop with its repeat timer; a message queued before it
    // deletes the bar when the loop dispatches it. Reading the bar afterwards (its track, its
    // timer's steps) crashes under the heap check; the loop must end instead, capture released.
    Host host(100, 100, 300, 300);
    auto* bar = new HostedBar(host.hwnd, CRect(200, 20, 217, 220), TRUE);
    bool tracked = false;
    host.onMessage = [&](HWND window, UINT message, WPARAM, LPARAM lParam) {
        if (message == WM_LBUTTONDOWN && bar) {
            POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            bar->TrackMouse(point, window, &bar->GetGeometry());
            tracked = true;
        } else if (message == WM_APP) {
            delete bar;
            bar = nullptr;
        }
    };
    ::PostMessageW(host.hwnd, WM_APP, 0, 0);
    ::SendMessageW(host.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(208, 210));
    host.onMessage = nullptr;
    EXPECT_TRUE(tracked);
    EXPECT_EQ(nullptr, bar) << "the bar went inside the loop";
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_EQ(0, CXTPScrollBase::GetTrackingDepth());
}

// ---- an owner that ends the bar in its answer to a scroll ----

namespace {

// Each scroll command goes first to the owner's answer, which may end the bar (delete it, or
// destroy the window whose destruction deletes it) and then says so.
class AnsweredBar : public HostedBar {
public:
    using HostedBar::HostedBar;
    void DoScroll(int command, int pos) override
    {
        const std::function<bool(int)> answer = owner;    // a copy: the bar may go in the call
        if (answer && answer(command))
            return;
        HostedBar::DoScroll(command, pos);
    }
    std::function<bool(int)> owner;
};

}    // namespace

TEST(ScrollBarOwner, Bug_ABarEndedInTheOwnersAnswerToAScrollIsNotTouchedAfterIt)
{
    // The owner hears of a drag's start, of each thumb move, of the drop and of the end; under the
    // heap check a bar read or written after the answer that deleted it crashes.
    struct Case {
        const char* what;
        bool onThumb;        // a thumb drag; else a press on the second arrow
        int endOn;           // the command whose answer ends the bar
        int endAt;           // its n-th call
        bool destroyWindow;  // the window goes, and the bar with it; else only the bar
    };
    const Case cases[] = {
        {"the drag's start, the bar deleted", true, SB_THUMBTRACK, 1, false},
        {"the drag's start, the window destroyed", true, SB_THUMBTRACK, 1, true},
        {"a thumb move, the bar deleted", true, SB_THUMBTRACK, 2, false},
        {"a thumb move, the window destroyed", true, SB_THUMBTRACK, 2, true},
        {"the drop, the bar deleted", true, SB_THUMBPOSITION, 1, false},
        {"the end of the drag, the bar deleted", true, SB_ENDSCROLL, 1, false},
        {"the end of the drag, the window destroyed", true, SB_ENDSCROLL, 1, true},
        {"an arrow's first step, the bar deleted", false, SB_LINEDOWN, 1, false},
        {"the end of an arrow's repeat, the bar deleted", false, SB_ENDSCROLL, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host host(100, 100, 300, 300);
        const HWND window = host.hwnd;
        auto* bar = new AnsweredBar(window, CRect(200, 20, 217, 220), TRUE);
        bar->position = 20;
        bar->RecalcLayout();
        const int thumbTop = bar->GetGeometry().pxThumbTop;
        std::atomic<int> calls[SB_ENDSCROLL + 1] = {};
        std::atomic<bool> ended{false}, tracked{false}, released{false};
        bar->owner = [&](int command) {
            const int n = ++calls[command];
            if (command != c.endOn || n != c.endAt)
                return false;
            ended = true;
            if (c.destroyWindow) {
                ::DestroyWindow(window);    // its WM_DESTROY deletes the bar
            } else {
                delete bar;
                bar = nullptr;
            }
            return true;
        };
        host.onMessage = [&](HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
            if (message == WM_LBUTTONDOWN && bar) {
                POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
                bar->TrackMouse(point, hwnd, &bar->GetGeometry());
                tracked = true;
            } else if (message == WM_DESTROY) {
                delete bar;
                bar = nullptr;
            }
        };
        ASSERT_TRUE(testsupport::BringToForeground(window));
        const POINT press = host.Screen(c.onThumb ? POINT{208, thumbTop + 5} : POINT{208, 210});
        const POINT along = host.Screen({208, thumbTop + 45});
        MovePointerTo(press);
        ASSERT_TRUE(testsupport::PumpUntil([&] {
            POINT at{};
            return ::GetCursorPos(&at) && at.x == press.x && at.y == press.y;
        }));
        const int started = c.onThumb ? SB_THUMBTRACK : SB_LINEDOWN;
        std::thread driver([&] {
            PressButton(MouseButton::Left, true);
            WaitFromDriver([&] { return ended.load() || calls[started].load() >= 1; });
            if (c.onThumb && !ended) {
                MovePointerTo(along);
                testsupport::WaitWithPointerAt(along, [&] { return ended.load() || calls[SB_THUMBTRACK].load() >= 2; });
            }
            PressButton(MouseButton::Left, false);
            released = true;
        });
        EXPECT_TRUE(testsupport::PumpUntil([&] { return tracked.load() && released.load(); }, 2 * kGuiTimeoutMs));
        driver.join();
        testsupport::PumpPending();
        host.onMessage = nullptr;
        EXPECT_TRUE(ended) << "the owner's answer never came";
        EXPECT_EQ(nullptr, bar);
        EXPECT_EQ(nullptr, ::GetCapture());
        EXPECT_EQ(0, CXTPScrollBase::GetTrackingDepth());
        EXPECT_EQ(!c.destroyWindow, ::IsWindow(window) != FALSE);
        delete bar;
    }
}
