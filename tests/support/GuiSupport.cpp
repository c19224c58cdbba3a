#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

namespace testsupport {

namespace {

// How often waits look at their condition when no message arrives (ms).
constexpr DWORD kPollMs = 10;
// How long the pointer may take to reach the point a click moved it to (ms).
constexpr DWORD kPointerMs = 5000;
// How long a normalised move gets to land exactly before the pointer is put on the point
// directly. Wine's mapping back from 0..65535 rounds some rows a pixel off, and waiting the
// full limit for those made every such click five seconds slow.
constexpr DWORD kPointerExactMs = 500;

// Dispatches the queued messages; false when WM_QUIT came (it is posted again for the loop that
// owns it, and dispatching stops).
bool DispatchQueued()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return true;
}

// Normalised absolute coordinate (0..65535 across the primary screen) whose pixel is value:
// the pixel's middle, so that it maps back to value whether the system rounds or, as Wine does,
// cuts off (value * 65536 / extent alone came back one pixel short on every third row of 768).
LONG Normalise(int value, int extent)
{
    if (extent <= 1)
        return 0;
    return static_cast<LONG>((static_cast<long long>(value) * 65536 + 32768) / extent);
}

bool IsExtendedKey(WORD vk)
{
    switch (vk) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
    case VK_INSERT: case VK_DELETE: case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
    case VK_APPS: case VK_RCONTROL: case VK_RMENU: case VK_LWIN: case VK_RWIN:
    case VK_DIVIDE: case VK_NUMLOCK:
        return true;
    default:
        return false;
    }
}

INPUT KeyInput(WORD vk, bool release)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = (release ? KEYEVENTF_KEYUP : 0) | (IsExtendedKey(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

bool SendAll(std::vector<INPUT>& inputs)
{
    if (inputs.empty())
        return true;
    return ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

std::string Describe(const RecordedMessage& m)
{
    std::ostringstream out;
    out << MessageName(m.message) << "(" << std::hex << "0x" << m.wParam << ", 0x" << static_cast<ULONG_PTR>(m.lParam)
        << ")";
    return out.str();
}

std::string Describe(const ExpectedMessage& m)
{
    std::ostringstream out;
    out << MessageName(m.message) << "(";
    out << std::hex;
    if (m.wParam)
        out << "0x" << *m.wParam;
    else
        out << "*";
    out << ", ";
    if (m.lParam)
        out << "0x" << static_cast<ULONG_PTR>(*m.lParam);
    else
        out << "*";
    out << ")";
    return out.str();
}

bool Matches(const ExpectedMessage& expected, const RecordedMessage& got)
{
    return expected.message == got.message && (!expected.wParam || *expected.wParam == got.wParam)
        && (!expected.lParam || *expected.lParam == got.lParam);
}

bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance
        && std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

RECT Clip(const RgbImage& image, const RECT& region)
{
    RECT clipped{std::max(region.left, 0L), std::max(region.top, 0L),
                 std::min(region.right, static_cast<LONG>(image.width)),
                 std::min(region.bottom, static_cast<LONG>(image.height))};
    if (clipped.right < clipped.left)
        clipped.right = clipped.left;
    if (clipped.bottom < clipped.top)
        clipped.bottom = clipped.top;
    return clipped;
}

} // namespace

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (;;) {
        if (condition())
            return true;
        if (!DispatchQueued())
            return condition(); // a quit is on its way: the loop that owns it must see it
        if (condition())
            return true;
        const ULONGLONG now = ::GetTickCount64();
        if (now >= deadline)
            return false;
        const DWORD wait = static_cast<DWORD>(std::min<ULONGLONG>(kPollMs, deadline - now));
        ::MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

void PumpPending()
{
    DispatchQueued();
}

bool BringToForeground(HWND window, DWORD timeoutMs)
{
    const HWND top = ::GetAncestor(window, GA_ROOT);
    if (!top)
        return false;
    return PumpUntil(
        [top] {
            if (::GetForegroundWindow() == top)
                return true;
            ::SetForegroundWindow(top);
            return ::GetForegroundWindow() == top;
        },
        timeoutMs);
}

namespace {

bool PointerIsAt(POINT screen)
{
    POINT at{};
    return ::GetCursorPos(&at) && at.x == screen.x && at.y == screen.y;
}

// How long one round trip may take: a thread busy for longer is not reading its events anyway (ms).
constexpr UINT kSettleTripMs = 1000;

// Lets the thread of a window read every event it has been sent so far: two round trips through
// its message queue. When the window is this thread's, a look at the queue that removes nothing
// does it: the messages are left to the loop of the test, which may relay or filter them.
void LetWindowThreadReadItsEvents(HWND window)
{
    if (!window)
        return;
    for (int trip = 0; trip < 2; ++trip) {
        if (::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId()) {
            MSG msg;
            ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
            continue;
        }
        DWORD_PTR result = 0;
        ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kSettleTripMs, &result);
    }
}

// Rounds of letting the pointer's echoes land before a move gives up.
constexpr int kSettleRounds = 10;

// How long a window's thread gets to take a move from its queue before the move is delivered
// again (ms). Only a lost move waits this long; a thread merely slow to take it gets one more.
constexpr DWORD kMoveTakenMs = 1000;
// Deliveries of a lost move after the first.
constexpr int kMoveRedeliveries = 5;

// The last pointer move each watched thread has taken from its queue, written by the hook on
// that thread and read by the thread that moved the pointer.
struct TakenMove {
    POINT at{};
    unsigned count = 0;   // moves taken since the watch began
};
std::mutex g_takenMovesLock;
// By thread id, guarded by g_takenMovesLock. One watch at a time per thread: the pointer is the
// display's, and no two threads of a test move it at once.
std::map<DWORD, TakenMove> g_takenMoves;

LRESULT CALLBACK TakenMoveHook(int code, WPARAM removed, LPARAM lParam)
{
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && removed == PM_REMOVE && (msg->message == WM_MOUSEMOVE || msg->message == WM_NCMOUSEMOVE)) {
        std::lock_guard<std::mutex> lock(g_takenMovesLock);
        auto found = g_takenMoves.find(::GetCurrentThreadId());
        if (found != g_takenMoves.end()) {
            found->second.at = msg->pt;
            ++found->second.count;
        }
    }
    return ::CallNextHookEx(nullptr, code, removed, lParam);
}

using UniqueHook = UniqueHandle<ZeroEmptyTraits<HHOOK, ::UnhookWindowsHookEx>>;

// Watches which pointer moves the threads of this process that will receive a move to a point
// take from their queues: the thread of the window under the point and that of the window
// holding the capture. Windows of other processes are not watched (a hook there needs a DLL),
// nor this thread's own: it sends the move and takes it afterwards, so the move cannot meet a
// retrieval under way, and its messages are left to the test's loop, which may relay them.
//
// Wine's server merges a new mouse move into the last one queued, even when the window's thread
// has already been handed that one and is about to remove it: the new position is then removed
// with it, unseen. Real input comes from the window thread's own display connection and never
// meets this, but a move sent from another thread (a helper driving a modal loop) does: under
// load a few drags in a hundred lost a step, and a dragged splitter then stopped a step short,
// although the pointer and the release were where they should be.
class TakenMoveWatch {
public:
    explicit TakenMoveWatch(POINT target)
    {
        GUITHREADINFO foreground{};
        foreground.cbSize = sizeof(foreground);
        const HWND capture = ::GetGUIThreadInfo(0, &foreground) ? foreground.hwndCapture : nullptr;
        for (HWND window : {capture, ::WindowFromPoint(target)}) {
            DWORD process = 0;
            const DWORD thread = window ? ::GetWindowThreadProcessId(window, &process) : 0;
            if (!thread || process != ::GetCurrentProcessId() || thread == ::GetCurrentThreadId() || Watches(thread))
                continue;
            {
                std::lock_guard<std::mutex> lock(g_takenMovesLock);
                g_takenMoves[thread] = TakenMove{};
            }
            UniqueHook hook(::SetWindowsHookExW(WH_GETMESSAGE, TakenMoveHook, nullptr, thread));
            if (!hook) {
                std::lock_guard<std::mutex> lock(g_takenMovesLock);
                g_takenMoves.erase(thread);
                continue;
            }
            m_watched.push_back(Watched{thread, std::move(hook)});
        }
    }
    TakenMoveWatch(const TakenMoveWatch&) = delete;
    TakenMoveWatch& operator=(const TakenMoveWatch&) = delete;
    ~TakenMoveWatch()
    {
        for (Watched& watched : m_watched) {
            watched.hook.Reset();
            std::lock_guard<std::mutex> lock(g_takenMovesLock);
            g_takenMoves.erase(watched.thread);
        }
    }

    bool Empty() const { return m_watched.empty(); }

    // True when the last move a watched thread took went to the point: that thread's windows
    // know where the pointer is. A move taken later elsewhere (an echo of an earlier point)
    // makes it false again.
    bool LastTakenAt(POINT point) const
    {
        std::lock_guard<std::mutex> lock(g_takenMovesLock);
        return std::any_of(m_watched.begin(), m_watched.end(), [point](const Watched& watched) {
            const TakenMove& move = g_takenMoves[watched.thread];
            return move.count > 0 && move.at.x == point.x && move.at.y == point.y;
        });
    }

private:
    bool Watches(DWORD thread) const
    {
        return std::any_of(m_watched.begin(), m_watched.end(), [thread](const Watched& w) { return w.thread == thread; });
    }

    struct Watched {
        DWORD thread;
        UniqueHook hook;
    };
    std::vector<Watched> m_watched;
};

// MovePointerTo up to the point where the system reports the pointer there and the threads that
// read the display's pointer motion have caught up.
bool LandPointer(POINT screen)
{
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dx = Normalise(screen.x, ::GetSystemMetrics(SM_CXSCREEN));
    move.mi.dy = Normalise(screen.y, ::GetSystemMetrics(SM_CYSCREEN));
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    if (::SendInput(1, &move, sizeof(move)) != 1)
        return false;
    const auto there = [screen] { return PointerIsAt(screen); };
    // The system and Wine round normalised coordinates differently; if the pointer landed a
    // pixel off, put it on the point itself at once (button events carry no position, and a
    // window that reads the pointer's position when the move arrives must see the right one).
    // A late landing of the normalised move may still undo the correction: correct once more.
    if (!there())
        ::SetCursorPos(screen.x, screen.y);
    if (!PumpUntil(there, kPointerExactMs) && !(::SetCursorPos(screen.x, screen.y) && PumpUntil(there, kPointerMs)))
        return false;
    // Wine tells the X server of each move, and the server echoes it back as pointer motion to
    // the thread whose window is under the pointer (or holds the capture). That thread turns the
    // echo into a move of its own when it next reads its events, which may be after later moves:
    // the pointer then jumps back to an earlier point, and a window tracking a drag sees that
    // point last (one drag in twenty, measured). So wait until those threads have read their
    // events with the pointer still here, and put it back when an echo moved it.
    for (int round = 0; round < kSettleRounds; ++round) {
        GUITHREADINFO foreground{};
        foreground.cbSize = sizeof(foreground);
        const HWND capture = ::GetGUIThreadInfo(0, &foreground) ? foreground.hwndCapture : nullptr;
        const HWND under = ::WindowFromPoint(screen);
        LetWindowThreadReadItsEvents(under);
        if (capture && ::GetWindowThreadProcessId(capture, nullptr) != ::GetWindowThreadProcessId(under, nullptr))
            LetWindowThreadReadItsEvents(capture);
        if (there())
            return true;
        ::SetCursorPos(screen.x, screen.y);
        PumpUntil(there, kPointerMs);
    }
    return there();
}

// Where this thread last put the pointer (MovePointerTo, WaitWithPointerAt): a press goes there,
// and so does the release of the hand of HoldLeftButtonWhile. Empty until the thread has moved the
// pointer, and again when each test ends (on the thread that runs the tests).
thread_local std::optional<POINT> t_aim;
// Whether this thread is the hand of HoldLeftButtonWhile.
thread_local bool t_isHand = false;

void Aim(POINT screen)
{
    t_aim = screen;
}

} // namespace

bool MovePointerTo(POINT screen)
{
    Aim(screen);
    // A move to where the pointer already is makes no message at all: nothing to watch for.
    const bool moves = !PointerIsAt(screen);
    // Watched before the move is sent, so that a window thread quick to take it is seen doing so.
    TakenMoveWatch watch(screen);
    if (!LandPointer(screen))
        return false;
    if (!moves || watch.Empty())
        return true;
    const auto taken = [&watch, screen] { return watch.LastTakenAt(screen); };
    for (int delivery = 0;; ++delivery) {
        if (PumpUntil(taken, kMoveTakenMs))
            return true;
        if (delivery == kMoveRedeliveries)
            break;
        // Deliver the move again. Wine drops a move to where the pointer already is, so go by a
        // neighbouring pixel: a window tracking the pointer sees that one, then the point.
        const POINT neighbour{screen.x > 0 ? screen.x - 1 : screen.x + 1, screen.y};
        if (!LandPointer(neighbour) || !LandPointer(screen))
            return false;
    }
    // The pointer is there; a window thread that never takes its moves shows in the test's own checks.
    return PointerIsAt(screen);
}

bool MovePointerToClient(HWND window, POINT client)
{
    return ::ClientToScreen(window, &client) && MovePointerTo(client);
}

bool WaitWithPointerAt(POINT screen, const std::function<bool()>& condition, DWORD timeoutMs)
{
    Aim(screen);
    const ULONGLONG start = ::GetTickCount64();
    const ULONGLONG deadline = start + timeoutMs;
    ULONGLONG delivered = start;
    for (;;) {
        const ULONGLONG now = ::GetTickCount64();
        // The condition counts only with the pointer here: a late motion from an earlier point
        // leaves what the condition reads (a drag's last drop kind, say) as it was, and the
        // caller would go on with the pointer elsewhere.
        if (!PointerIsAt(screen)) {
            ::SetCursorPos(screen.x, screen.y);
            delivered = now;
        } else if (condition()) {
            return true;
        } else if (now - delivered >= kMoveTakenMs) {
            // The pointer is here and the window still acts as if it were not: its thread lost
            // the move (see TakenMoveWatch; a late motion queued just before it takes the move
            // with it). Deliver it again by a neighbouring pixel, as MovePointerTo does.
            ::SetCursorPos(screen.x > 0 ? screen.x - 1 : screen.x + 1, screen.y);
            ::SetCursorPos(screen.x, screen.y);
            delivered = now;
        }
        if (now >= deadline)
            return false;
        ::Sleep(10);
    }
}

namespace {

// The buttons this process holds down through PressButton. A test that fails between its press
// and its release would leave the button held on the display for every test after it, in every
// process; the listener below lets go of them when each test ends.
std::atomic<unsigned> g_heldButtons{0};

unsigned ButtonBit(MouseButton button) { return button == MouseButton::Left ? 1u : 2u; }

class HeldButtonsRelease : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        ReleaseHeldButtons();
        // The next test's first press goes where the pointer is until that test puts it somewhere.
        t_aim.reset();
    }
};

const bool g_heldButtonsReleaseAdded = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new HeldButtonsRelease);
    return true;
}();

} // namespace

void ReleaseHeldButtons()
{
    for (MouseButton button : {MouseButton::Left, MouseButton::Right})
        if (g_heldButtons.load() & ButtonBit(button))
            PressButton(button, false);
}

bool PressButton(MouseButton button, bool down)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    if (button == MouseButton::Left)
        input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    else
        input.mi.dwFlags = down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
    if (t_aim && (down || (t_isHand && button == MouseButton::Left))) {
        // A press, and the hand's release, go where this thread put the pointer, in one input:
        // the system puts the pointer there and queues the button with that point, so no motion
        // a window's thread turns up in between can move it. Wine hands that thread, late, the
        // echo of an earlier place of the pointer (the one onto the dragged tab, or where the
        // last test left it when this test's window appeared under it); when it comes after
        // MovePointerTo saw the pointer land, the pointer is back at the old point for a moment,
        // and a plain button event there pressed another tab than the one aimed at, or ended a
        // drag where it began (a tab drop that split nothing), one run in a few hundred under
        // load. A window that took the echo sees a move back to the point first.
        input.mi.dx = Normalise(t_aim->x, ::GetSystemMetrics(SM_CXSCREEN));
        input.mi.dy = Normalise(t_aim->y, ::GetSystemMetrics(SM_CYSCREEN));
        input.mi.dwFlags |= MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    }
    if (::SendInput(1, &input, sizeof(input)) != 1)
        return false;
    if (down)
        g_heldButtons |= ButtonBit(button);
    else
        g_heldButtons &= ~ButtonBit(button);
    return true;
}

bool ButtonEventsAt(POINT screen, std::initializer_list<DWORD> buttonEvents)
{
    if (!MovePointerTo(screen))
        return false;
    std::vector<INPUT> inputs(1 + buttonEvents.size());
    for (INPUT& input : inputs)
        input.type = INPUT_MOUSE;
    inputs[0].mi.dx = Normalise(screen.x, ::GetSystemMetrics(SM_CXSCREEN));
    inputs[0].mi.dy = Normalise(screen.y, ::GetSystemMetrics(SM_CYSCREEN));
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    size_t next = 1;
    for (DWORD event : buttonEvents)
        inputs[next++].mi.dwFlags = event;
    const UINT count = static_cast<UINT>(inputs.size());
    return ::SendInput(count, inputs.data(), sizeof(INPUT)) == count;
}

bool PressButtonAt(POINT screen, MouseButton button, bool down)
{
    const DWORD event = button == MouseButton::Left ? (down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP)
                                                    : (down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP);
    if (!ButtonEventsAt(screen, {event}))
        return false;
    if (down)
        g_heldButtons |= ButtonBit(button);
    else
        g_heldButtons &= ~ButtonBit(button);
    return true;
}

bool HoldLeftButtonWhile(HWND captureWindow, const std::function<void()>& whileHeld)
{
    const DWORD thread = ::GetCurrentThreadId();
    std::atomic<bool> done{false};
    std::thread hand([&] {
        t_isHand = true;
        const bool captured = WaitFor(
            [&] {
                GUITHREADINFO info{};
                info.cbSize = sizeof(info);
                return ::GetGUIThreadInfo(thread, &info) && info.hwndCapture == captureWindow;
            },
            kGuiTimeoutMs);
        if (captured)
            whileHeld();
        if (g_heldButtons.load() & ButtonBit(MouseButton::Left))
            PressButton(MouseButton::Left, false);
        done = true;
    });
    const bool pressed = PressButton(MouseButton::Left, true);
    const bool finished = PumpUntil([&] { return done.load(); });
    hand.join();
    return pressed && finished;
}

bool ClickAt(POINT screen, MouseButton button)
{
    // The click goes with a move to the point, as a press does (see PressButton).
    if (button == MouseButton::Left)
        return ButtonEventsAt(screen, {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
    return ButtonEventsAt(screen, {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP});
}

bool ClickClient(HWND window, POINT client, MouseButton button)
{
    if (!::ClientToScreen(window, &client))
        return false;
    return ClickAt(client, button);
}

bool ClickCentre(HWND window, MouseButton button)
{
    RECT rect{};
    if (!::GetClientRect(window, &rect))
        return false;
    return ClickClient(window, POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}, button);
}

bool PressKeys(std::initializer_list<WORD> chord)
{
    std::vector<INPUT> inputs;
    for (WORD vk : chord)
        inputs.push_back(KeyInput(vk, false));
    for (auto it = std::rbegin(chord); it != std::rend(chord); ++it)
        inputs.push_back(KeyInput(*it, true));
    return SendAll(inputs);
}

bool TypeText(std::wstring_view text)
{
    std::vector<INPUT> inputs;
    for (wchar_t unit : text) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wScan = static_cast<WORD>(unit);
        input.ki.dwFlags = KEYEVENTF_UNICODE;
        inputs.push_back(input);
        input.ki.dwFlags |= KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    return SendAll(inputs);
}

MessageRecorder::MessageRecorder(HWND window, std::initializer_list<UINT> only) : m_window(window), m_only(only)
{
    m_subclassed = ::SetWindowSubclass(window, Procedure, reinterpret_cast<UINT_PTR>(this),
                                       reinterpret_cast<DWORD_PTR>(this)) != FALSE;
    EXPECT_TRUE(m_subclassed) << "cannot record the messages of window " << window;
}

MessageRecorder::~MessageRecorder()
{
    if (m_subclassed && ::IsWindow(m_window))
        ::RemoveWindowSubclass(m_window, Procedure, reinterpret_cast<UINT_PTR>(this));
}

LRESULT CALLBACK MessageRecorder::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                            DWORD_PTR self)
{
    auto* recorder = reinterpret_cast<MessageRecorder*>(self);
    if (recorder->m_only.empty() || std::find(recorder->m_only.begin(), recorder->m_only.end(), message) != recorder->m_only.end())
        recorder->m_messages.push_back({message, wParam, lParam});
    if (message == WM_NCDESTROY) {
        ::RemoveWindowSubclass(window, Procedure, id);
        recorder->m_subclassed = false;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

size_t MessageRecorder::Count(UINT message) const
{
    return static_cast<size_t>(std::count_if(m_messages.begin(), m_messages.end(),
                                             [message](const RecordedMessage& m) { return m.message == message; }));
}

std::optional<RecordedMessage> MessageRecorder::Last(UINT message) const
{
    for (auto it = m_messages.rbegin(); it != m_messages.rend(); ++it) {
        if (it->message == message)
            return *it;
    }
    return std::nullopt;
}

void ExpectMessages(const MessageRecorder& recorder, std::initializer_list<ExpectedMessage> expected,
                    const char* context, std::source_location where)
{
    std::vector<RecordedMessage> relevant;
    for (const RecordedMessage& m : recorder.Messages()) {
        if (std::any_of(expected.begin(), expected.end(), [&m](const ExpectedMessage& e) { return e.message == m.message; }))
            relevant.push_back(m);
    }
    bool same = relevant.size() == expected.size();
    for (size_t i = 0; same && i < relevant.size(); ++i)
        same = Matches(expected.begin()[i], relevant[i]);
    if (same)
        return;

    std::ostringstream text;
    text << context << ": the messages differ\n  expected:";
    for (const ExpectedMessage& e : expected)
        text << " " << Describe(e);
    text << "\n  recorded:";
    for (const RecordedMessage& m : relevant)
        text << " " << Describe(m);
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << text.str();
}

std::string MessageName(UINT message)
{
    struct Name {
        UINT message;
        const char* name;
    };
    static const Name kNames[] = {
        {WM_CREATE, "WM_CREATE"}, {WM_DESTROY, "WM_DESTROY"}, {WM_MOVE, "WM_MOVE"}, {WM_SIZE, "WM_SIZE"},
        {WM_ACTIVATE, "WM_ACTIVATE"}, {WM_SETFOCUS, "WM_SETFOCUS"}, {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_ENABLE, "WM_ENABLE"}, {WM_SETTEXT, "WM_SETTEXT"}, {WM_GETTEXT, "WM_GETTEXT"}, {WM_PAINT, "WM_PAINT"},
        {WM_CLOSE, "WM_CLOSE"}, {WM_ERASEBKGND, "WM_ERASEBKGND"}, {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
        {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"}, {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
        {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"}, {WM_NOTIFY, "WM_NOTIFY"}, {WM_CONTEXTMENU, "WM_CONTEXTMENU"},
        {WM_NCCREATE, "WM_NCCREATE"}, {WM_NCDESTROY, "WM_NCDESTROY"}, {WM_NCHITTEST, "WM_NCHITTEST"},
        {WM_NCPAINT, "WM_NCPAINT"}, {WM_NCACTIVATE, "WM_NCACTIVATE"}, {WM_GETDLGCODE, "WM_GETDLGCODE"},
        {WM_KEYDOWN, "WM_KEYDOWN"}, {WM_KEYUP, "WM_KEYUP"}, {WM_CHAR, "WM_CHAR"}, {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
        {WM_SYSKEYUP, "WM_SYSKEYUP"}, {WM_SYSCHAR, "WM_SYSCHAR"}, {WM_INITDIALOG, "WM_INITDIALOG"},
        {WM_COMMAND, "WM_COMMAND"}, {WM_SYSCOMMAND, "WM_SYSCOMMAND"}, {WM_TIMER, "WM_TIMER"},
        {WM_HSCROLL, "WM_HSCROLL"}, {WM_VSCROLL, "WM_VSCROLL"}, {WM_INITMENUPOPUP, "WM_INITMENUPOPUP"},
        {WM_MOUSEMOVE, "WM_MOUSEMOVE"}, {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"}, {WM_LBUTTONUP, "WM_LBUTTONUP"},
        {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"}, {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"}, {WM_RBUTTONUP, "WM_RBUTTONUP"},
        {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"}, {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"}, {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
        {WM_SETCURSOR, "WM_SETCURSOR"}, {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"}, {WM_PRINT, "WM_PRINT"},
        {WM_PRINTCLIENT, "WM_PRINTCLIENT"}, {WM_CTLCOLORBTN, "WM_CTLCOLORBTN"}, {WM_CTLCOLOREDIT, "WM_CTLCOLOREDIT"},
        {WM_CTLCOLORSTATIC, "WM_CTLCOLORSTATIC"}, {WM_DRAWITEM, "WM_DRAWITEM"}, {WM_MEASUREITEM, "WM_MEASUREITEM"},
        {WM_USER, "WM_USER"}, {WM_APP, "WM_APP"},
    };
    for (const Name& n : kNames) {
        if (n.message == message)
            return n.name;
    }
    char hex[16];
    std::snprintf(hex, sizeof(hex), "0x%04X", message);
    return hex;
}

namespace {

// Copies width x height pixels through copy, which draws into the memory context it is given.
RgbImage CapturePixels(int width, int height, const std::function<bool(HDC memory)>& copy)
{
    if (width <= 0 || height <= 0)
        return {};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueGdiObject dib(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    UniqueHandle<ZeroEmptyTraits<HDC, ::DeleteDC>> memory(::CreateCompatibleDC(nullptr));
    if (!dib || !bits || !memory)
        return {};
    const HGDIOBJ old = ::SelectObject(memory.Get(), dib.Get());
    const bool copied = copy(memory.Get());
    ::GdiFlush();
    ::SelectObject(memory.Get(), old);
    if (!copied)
        return {};

    RgbImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height);
    const auto* source = static_cast<const DWORD*>(bits);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const DWORD pixel = source[i]; // bytes B, G, R, (alpha: ignored)
        image.pixels[i] = RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }
    return image;
}

} // namespace

RgbImage CaptureClient(HWND window, CaptureMethod method)
{
    RECT client{};
    if (!::GetClientRect(window, &client))
        return {};
    return CapturePixels(client.right, client.bottom, [&](HDC memory) {
        if (method == CaptureMethod::Print)
            return ::PrintWindow(window, memory, PW_CLIENTONLY) != FALSE;
        HDC source = ::GetDC(window);
        if (!source)
            return false;
        const bool copied = ::BitBlt(memory, 0, 0, client.right, client.bottom, source, 0, 0, SRCCOPY) != FALSE;
        ::ReleaseDC(window, source);
        return copied;
    });
}

RgbImage CaptureScreen(const RECT& screen)
{
    const int width = screen.right - screen.left;
    const int height = screen.bottom - screen.top;
    return CapturePixels(width, height, [&](HDC memory) {
        HDC source = ::GetDC(nullptr);
        if (!source)
            return false;
        const bool copied =
            ::BitBlt(memory, 0, 0, width, height, source, screen.left, screen.top, SRCCOPY) != FALSE;
        ::ReleaseDC(nullptr, source);
        return copied;
    });
}

int CountColour(const RgbImage& image, const RECT& region, COLORREF colour, int tolerance)
{
    const RECT clipped = Clip(image, region);
    int count = 0;
    for (int y = clipped.top; y < clipped.bottom; ++y) {
        for (int x = clipped.left; x < clipped.right; ++x) {
            if (Near(image.At(x, y), colour, tolerance))
                ++count;
        }
    }
    return count;
}

bool RegionIs(const RgbImage& image, const RECT& region, COLORREF colour, int tolerance)
{
    const RECT clipped = Clip(image, region);
    const int area = (clipped.right - clipped.left) * (clipped.bottom - clipped.top);
    const int asked = (region.right - region.left) * (region.bottom - region.top);
    return area > 0 && area == asked && CountColour(image, clipped, colour, tolerance) == area;
}

bool SameRegion(const RgbImage& a, const RECT& region, const RgbImage& b, POINT at, int tolerance)
{
    const int width = region.right - region.left;
    const int height = region.bottom - region.top;
    if (width <= 0 || height <= 0 || region.left < 0 || region.top < 0 || region.right > a.width
        || region.bottom > a.height || at.x < 0 || at.y < 0 || at.x + width > b.width || at.y + height > b.height)
        return false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!Near(a.At(region.left + x, region.top + y), b.At(at.x + x, at.y + y), tolerance))
                return false;
        }
    }
    return true;
}

HWND FindProcessWindow(const WindowQuery& query)
{
    struct Search {
        const WindowQuery* query;
        HWND found;
    } search{&query, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM parameter) CALLBACK -> BOOL {
            auto* s = reinterpret_cast<Search*>(parameter);
            DWORD process = 0;
            ::GetWindowThreadProcessId(window, &process);
            if (process != ::GetCurrentProcessId() || !::IsWindowVisible(window) || !::IsWindowEnabled(window))
                return TRUE;
            if (s->query->className) {
                wchar_t name[256] = {};
                ::GetClassNameW(window, name, 256);
                if (_wcsicmp(name, s->query->className) != 0)
                    return TRUE;
            }
            if (s->query->title) {
                wchar_t title[512] = {};
                ::GetWindowTextW(window, title, 512);
                if (std::wcscmp(title, s->query->title) != 0)
                    return TRUE;
            }
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

ModalDriver::ModalDriver(WindowQuery query, std::function<void(HWND)> action, DWORD timeoutMs)
    : m_className(query.className ? query.className : L""),
      m_title(query.title ? query.title : L""),
      m_anyClass(!query.className),
      m_anyTitle(!query.title),
      m_action(std::move(action)),
      m_timeoutMs(timeoutMs),
      m_stop(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    m_thread.Reset(::CreateThread(nullptr, 0, Run, this, 0, nullptr));
    EXPECT_TRUE(m_thread.IsValid()) << "cannot start the driver thread";
}

ModalDriver::~ModalDriver()
{
    if (m_thread) {
        ::SetEvent(m_stop.Get());
        ::WaitForSingleObject(m_thread.Get(), INFINITE);
    }
}

bool ModalDriver::Wait(DWORD timeoutMs)
{
    return m_thread && ::WaitForSingleObject(m_thread.Get(), timeoutMs) == WAIT_OBJECT_0 && m_ran;
}

DWORD WINAPI ModalDriver::Run(void* parameter)
{
    auto* self = static_cast<ModalDriver*>(parameter);
    const WindowQuery query{self->m_anyClass ? nullptr : self->m_className.c_str(),
                            self->m_anyTitle ? nullptr : self->m_title.c_str()};
    const ULONGLONG deadline = ::GetTickCount64() + self->m_timeoutMs;
    for (;;) {
        if (HWND found = FindProcessWindow(query)) {
            self->m_found = found;
            self->m_action(found);
            self->m_ran = true;
            return 0;
        }
        const ULONGLONG now = ::GetTickCount64();
        if (now >= deadline) {
            self->m_timedOut = true;
            return 0;
        }
        // The window shows on another thread with no notice to this one: look again shortly,
        // unless the owner calls the search off.
        const DWORD wait = static_cast<DWORD>(std::min<ULONGLONG>(kPollMs, deadline - now));
        if (::WaitForSingleObject(self->m_stop.Get(), wait) == WAIT_OBJECT_0)
            return 0;
    }
}

std::vector<std::wstring> MenuItems(HMENU menu, bool deep)
{
    std::vector<std::wstring> items;
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[128] = {};
        ::GetMenuStringW(menu, static_cast<UINT>(i), text, 127, MF_BYPOSITION);
        if (HMENU sub = ::GetSubMenu(menu, i)) {
            items.push_back(std::wstring(text) + L">");
            if (deep) {
                for (const std::wstring& item : MenuItems(sub, true))
                    items.push_back(L">" + item);
            }
        } else if (::GetMenuItemID(menu, i) == 0) {
            items.emplace_back(L"-");
        } else {
            items.emplace_back(text);
        }
    }
    return items;
}

namespace {

// The menu window a tracked popup shows first, among the popup menus of the thread that shows
// the one found. A submenu opens over its menu when the pointer rests on the item that opens it
// (wherever an earlier test left the pointer), and the popup menu found is then often the
// submenu: the root is the open menu that no other open menu holds as a submenu.
std::pair<HWND, HMENU> RootOfOpenMenus(HWND found)
{
    struct OpenMenus {
        DWORD thread;
        std::vector<std::pair<HWND, HMENU>> menus;
    } open{::GetWindowThreadProcessId(found, nullptr), {}};
    ::EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* menus = reinterpret_cast<OpenMenus*>(param);
            wchar_t className[16] = {};
            ::GetClassNameW(window, className, static_cast<int>(std::size(className)));
            DWORD_PTR menu = 0;
            if (std::wcscmp(className, L"#32768") == 0 && ::IsWindowVisible(window) &&
                ::GetWindowThreadProcessId(window, nullptr) == menus->thread &&
                ::SendMessageTimeoutW(window, MN_GETHMENU, 0, 0, SMTO_ABORTIFHUNG, kGuiTimeoutMs, &menu) && menu)
                menus->menus.emplace_back(window, reinterpret_cast<HMENU>(menu));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&open));
    const auto holds = [](HMENU menu, HMENU sub) {
        const int count = ::GetMenuItemCount(menu);
        for (int i = 0; i < count; ++i) {
            if (::GetSubMenu(menu, i) == sub)
                return true;
        }
        return false;
    };
    for (const auto& [window, menu] : open.menus) {
        const bool isSubmenu = std::any_of(open.menus.begin(), open.menus.end(), [&](const auto& other) {
            return other.second != menu && holds(other.second, menu);
        });
        if (!isSubmenu)
            return {window, menu};
    }
    return {found, reinterpret_cast<HMENU>(::SendMessageW(found, MN_GETHMENU, 0, 0))};
}

}    // namespace

std::vector<std::wstring> TrackedMenuItems(HWND owner, const std::function<void()>& open, bool deep)
{
    std::vector<std::wstring> items;
    ModalDriver driver({L"#32768", nullptr}, [&](HWND found) {
        const auto [menuWindow, menu] = RootOfOpenMenus(found);
        items = MenuItems(menu, deep);
        ::PostMessageW(owner, WM_CANCELMODE, 0, 0);
        ::PostMessageW(menuWindow, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    open();
    // a menu opened by real input shows only while this thread handles that input
    EXPECT_TRUE(PumpUntil([&] { return driver.Wait(0); })) << "no popup menu showed";
    return items;
}

std::vector<std::wstring> ContextMenuAt(HWND owner, POINT screen, bool deep)
{
    return TrackedMenuItems(
        owner,
        [&] { ::SendMessageW(owner, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(owner), MAKELPARAM(screen.x, screen.y)); },
        deep);
}

std::wstring WindowText(HWND window)
{
    // WM_GETTEXT is marshalled between processes for every window class; a hung program under
    // test gives an empty text instead of hanging the test.
    DWORD_PTR length = 0;
    if (!::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kGuiTimeoutMs, &length))
        return {};
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1, 0);
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                          kGuiTimeoutMs, &copied);
    return text.data();
}

std::string DescribeWindow(HWND window)
{
    std::ostringstream out;
    if (!window)
        return "null";
    out << window;
    if (!::IsWindow(window))
        return out.str() + " (no window)";
    wchar_t className[256] = {};
    ::GetClassNameW(window, className, static_cast<int>(std::size(className)));
    DWORD process = 0;
    const DWORD thread = ::GetWindowThreadProcessId(window, &process);
    RECT rect{};
    ::GetWindowRect(window, &rect);
    const LONG_PTR exStyle = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
    out << " class \"" << Utf8(className) << "\" text \"" << Utf8(WindowText(window)) << "\" process " << process
        << (process == ::GetCurrentProcessId() ? " (this process)" : "") << " thread " << thread
        << (thread == ::GetCurrentThreadId() ? " (this thread)" : "") << " owner " << ::GetWindow(window, GW_OWNER)
        << " parent " << ::GetAncestor(window, GA_PARENT) << " rect (" << rect.left << "," << rect.top << ")-("
        << rect.right << "," << rect.bottom << ")" << (::IsWindowVisible(window) ? " visible" : " hidden")
        << ((exStyle & WS_EX_TOPMOST) ? " topmost" : "");
    return out.str();
}

std::wstring MessageBoxText(HWND box)
{
    // the message is the static control with id 0xFFFF (the icon is a static without text)
    std::wstring text;
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[32] = {};
        ::GetClassNameW(child, className, 32);
        if (_wcsicmp(className, L"Static") == 0) {
            const std::wstring part = WindowText(child);
            if (!part.empty())
                text += (text.empty() ? L"" : L"\n") + part;
        }
    }
    return text;
}

HWND FocusOfThread(HWND window)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

void ReplaceTextByKeys(HWND edit, std::wstring_view text)
{
    ClickCentre(edit);
    WaitFor([&] { return FocusOfThread(edit) == edit; }, kGuiTimeoutMs);
    PressKeys({VK_HOME});
    PressKeys({VK_SHIFT, VK_END});
    TypeText(text);
}

namespace {

HTREEITEM FindTreeItemAmong(HWND tree, std::wstring_view text, HTREEITEM first)
{
    for (HTREEITEM item = first; item; item = TreeView_GetNextSibling(tree, item)) {
        wchar_t buffer[260] = {};
        TVITEMW read = {};
        read.mask = TVIF_TEXT;
        read.hItem = item;
        read.pszText = buffer;
        read.cchTextMax = static_cast<int>(std::size(buffer));
        if (TreeView_GetItem(tree, &read) && text == buffer)
            return item;
        if (HTREEITEM found = FindTreeItemAmong(tree, text, TreeView_GetChild(tree, item)))
            return found;
    }
    return nullptr;
}

} // namespace

HTREEITEM FindTreeItem(HWND tree, std::wstring_view text, HTREEITEM parent)
{
    return FindTreeItemAmong(tree, text, parent ? TreeView_GetChild(tree, parent) : TreeView_GetRoot(tree));
}

void PostClick(HWND dialog, int id)
{
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

namespace {

// A window procedure's calling convention: a lambda would not be one on 32-bit Windows.
BOOL CALLBACK FindEditChild(HWND child, LPARAM param)
{
    wchar_t name[16] = {};
    ::GetClassNameW(child, name, 16);
    if (::lstrcmpiW(name, L"Edit") != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(param) = child;
    return FALSE;
}

} // namespace

HWND FileDialogNameBox(HWND dialog)
{
    if (HWND name = ::GetDlgItem(dialog, 0x480))
        return name;
    HWND combo = ::GetDlgItem(dialog, 0x47C);
    if (!combo)
        return nullptr;
    // the edit may sit in a combo box inside a ComboBoxEx
    HWND found = nullptr;
    ::EnumChildWindows(combo, FindEditChild, reinterpret_cast<LPARAM>(&found));
    return found;
}

bool IsLiveImageList(HIMAGELIST handle)
{
    int width = 0, height = 0;
    return handle && ::ImageList_GetIconSize(handle, &width, &height) && width > 0 && height > 0;
}

HIMAGELIST ListViewImageList(HWND list, int kind)
{
    return reinterpret_cast<HIMAGELIST>(::SendMessageW(list, LVM_GETIMAGELIST, static_cast<WPARAM>(kind), 0));
}

INT_PTR RunModal(const WindowQuery& query, const std::function<INT_PTR()>& show,
                 const std::function<void(HWND)>& drive)
{
    ModalDriver driver(query, [&](HWND window) {
        drive(window);
        if (::IsWindow(window))
            PostClick(window, IDCANCEL);
    });
    const INT_PTR result = show();
    EXPECT_TRUE(driver.Wait()) << "the dialog never appeared";
    return result;
}

std::string TestNameFromWords(const char* words)
{
    std::string name;
    bool upper = true;
    for (const char* c = words; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

bool HeapsWhole()
{
    HANDLE heaps[64];
    const DWORD count = std::min<DWORD>(::GetProcessHeaps(64, heaps), 64);
    for (DWORD i = 0; i < count; ++i) {
        if (!::HeapValidate(heaps[i], 0, nullptr))
            return false;
    }
    return true;
}

double ProcessorSeconds()
{
    FILETIME created, ended, kernel, user;
    if (!::GetProcessTimes(::GetCurrentProcess(), &created, &ended, &kernel, &user))
        return 0;
    const auto seconds = [](const FILETIME& time) {
        return double((ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

bool ThreadShowsWindowOfClass(DWORD thread, const wchar_t* className)
{
    struct Search {
        const wchar_t* className;
        bool shown;
    } search{className, false};
    ::EnumThreadWindows(
        thread,
        [](HWND window, LPARAM parameter) CALLBACK -> BOOL {
            auto* search = reinterpret_cast<Search*>(parameter);
            wchar_t name[64] = {};
            ::GetClassNameW(window, name, 64);
            if (::IsWindowVisible(window) && std::wcscmp(name, search->className) == 0) {
                search->shown = true;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.shown;
}

bool SystemMenuShown(DWORD thread)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (::GetGUIThreadInfo(thread, &info) && (info.flags & GUI_INMENUMODE))
        return true;
    return ThreadShowsWindowOfClass(thread, L"#32768");
}

DriveWatch::DriveWatch(DWORD limitMs) : m_thread(::GetCurrentThreadId())
{
    m_hand = std::thread([this, limitMs] {
        ULONGLONG deadline = ::GetTickCount64() + limitMs;
        int wakes = 0;
        while (!m_stop) {
            if (SystemMenuShown(m_thread)) {
                ++systemMenus;
                // (the first Escape closes the menu, the second leaves the menu bar's mode)
                PressKeys({VK_ESCAPE});
                WaitFor([&] { return m_stop.load() || !SystemMenuShown(m_thread); }, 1000);
                PressKeys({VK_ESCAPE});
            } else if (::GetTickCount64() > deadline && wakes < 5) {
                overran = true;
                ++wakes;
                ::PostThreadMessageW(m_thread, WM_NULL, 0, 0);
                PressKeys({VK_ESCAPE});
                deadline = ::GetTickCount64() + 2000;
            }
            ::Sleep(20);
        }
    });
}

DriveWatch::~DriveWatch()
{
    m_stop = true;
    m_hand.join();
}

} // namespace testsupport
