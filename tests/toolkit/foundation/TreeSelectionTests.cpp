// Multiple selection in a real three-level tree driven by SendInput: Shift and Ctrl clicks, a
// click on empty space, the marquee (with and without Ctrl, and Escape in the middle), keyboard
// ranges, collapsing around the caret, what the selected-item walk reports, a veto from the
// parent, and FindItem. The marquee runs its own message loop on the test thread, so its input
// comes from a driver thread that waits on the tree's state through sent messages.

#include "TreeTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <thread>
#include <utility>

using testsupport::PumpUntil;
using treetest::ClickWith;
using treetest::Labels;

namespace {

struct TreeSelectionTest : treetest::TreeFixture {};

using testsupport::MouseButton;

// Input the driver holds down. Whatever is still down when it goes out of scope (a step failed or
// timed out) is released: a button left down would keep the tree's mouse loop on the test thread
// waiting for its release for ever, and the test would hang instead of failing.
class HeldInput {
public:
    HeldInput() = default;
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;
    ~HeldInput()
    {
        while (!m_held.empty())
            Release(m_held.back());
    }

    bool Press(MouseButton button) { return Hold({false, button == MouseButton::Left ? WORD(VK_LBUTTON) : WORD(VK_RBUTTON)}); }
    bool Release(MouseButton button) { return Release({false, button == MouseButton::Left ? WORD(VK_LBUTTON) : WORD(VK_RBUTTON)}); }
    bool KeyDown(WORD vk) { return Hold({true, vk}); }
    bool KeyUp(WORD vk) { return Release({true, vk}); }

private:
    struct Input {
        bool key;
        WORD code;
        bool operator==(const Input&) const = default;
    };
    static bool Send(Input input, bool down)
    {
        if (input.key)
            return treetest::KeyEvent(input.code, !down);
        return testsupport::PressButton(input.code == VK_LBUTTON ? MouseButton::Left : MouseButton::Right, down);
    }
    bool Hold(Input input)
    {
        // Counted as held even when sending failed: a release of something not down is harmless.
        m_held.push_back(input);
        return Send(input, true);
    }
    bool Release(Input input)
    {
        std::erase(m_held, input);
        return Send(input, false);
    }

    std::vector<Input> m_held;
};

// Waits from the driver thread (the test thread is inside the tree's loop meanwhile).
bool WaitFromDriver(const std::function<bool()>& condition)
{
    const DWORD start = ::GetTickCount();
    while (!condition()) {
        if (::GetTickCount() - start > testsupport::kGuiTimeoutMs)
            return false;
        ::Sleep(10);
    }
    return true;
}

// Moves the pointer to screen from the driver thread and waits until condition holds, moving it
// again every half second meanwhile, a pixel down and back in turn: a move that comes while the
// one before is being taken from the tree's queue can be lost (the pointer is there, the tree was
// never told), and a move to where the pointer already is reports nothing.
bool MoveUntil(POINT screen, const std::function<bool()>& condition)
{
    const DWORD start = ::GetTickCount();
    for (int attempt = 0;; ++attempt) {
        testsupport::MovePointerTo({screen.x, screen.y + attempt % 2});    // a miss is retried below
        const DWORD moved = ::GetTickCount();
        while (::GetTickCount() - moved < 500) {
            if (condition())
                return true;
            ::Sleep(10);
        }
        if (::GetTickCount() - start > testsupport::kGuiTimeoutMs)
            return false;
    }
}

// The selected bit of an item, asked from the driver thread as any other window would ask; a
// sent message that is not answered within a second counts as not selected.
bool SelectedFromDriver(HWND tree, HTREEITEM item)
{
    DWORD_PTR state = 0;
    if (!::SendMessageTimeoutW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_SELECTED,
                               SMTO_ABORTIFHUNG, 1000, &state))
        return false;
    return (state & TVIS_SELECTED) != 0;
}

// Whether the thread of window holds the mouse capture (GetCapture answers for the caller's own
// thread only).
bool CaptureHeldBy(HWND window)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    return ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info) && info.hwndCapture != nullptr;
}

// Runs driver on its own thread and pumps this thread's messages until it has finished; the
// driver answers the step that failed (null: none). Every step of a driver ends by itself (its
// waits have limits, its input is released by HeldInput), so the pumping ends too, and the
// thread is joined only once it has finished: joining earlier would block this thread while the
// driver may still wait for an answer from it.
testing::AssertionResult Drive(const std::function<const char*(HeldInput&)>& driver)
{
    std::atomic<bool> done{false};
    const char* failed = nullptr;
    std::thread thread([&] {
        {
            HeldInput input;
            failed = driver(input);
        }
        done = true;
    });
    while (!PumpUntil([&] { return done.load(); })) {
    }
    thread.join();
    if (failed)
        return testing::AssertionFailure() << "the driver failed at: " << failed;
    return testing::AssertionSuccess();
}

}    // namespace

TEST_F(TreeSelectionTest, ShiftWithoutAnAnchorStartsAtTheCaretAndCtrlShiftExtends)
{
    ASSERT_TRUE(tree.SelectItem((*this)[L"Alpha one"]));
    ASSERT_EQ(Selected(), Labels{L"Alpha one"});

    ASSERT_TRUE(ClickWith(LabelPoint(L"Alpha three"), {VK_SHIFT}));
    ASSERT_TRUE(PumpUntil([&] { return Selected().size() == 5; })) << "Shift+click did not select the range";
    EXPECT_EQ(Selected(), (Labels{L"Alpha one", L"Alpha two", L"Alpha two a", L"Alpha two b", L"Alpha three"}));
    EXPECT_EQ(CaretLabel(), L"Alpha three");

    ASSERT_TRUE(ClickWith(LabelPoint(L"Charlie"), {VK_CONTROL}));
    ASSERT_TRUE(PumpUntil([&] { return IsSelected(L"Charlie"); }))
        << "Ctrl+click did not add the item; caret " << testsupport::Utf8(CaretLabel()) << ", "
        << Selected().size() << " selected, " << host.Count(NM_CLICK) << " clicks";
    EXPECT_EQ(Selected().size(), 6u);
    EXPECT_EQ(CaretLabel(), L"Charlie");

    // Ctrl+Shift: the range from the caret (the anchor went with the Ctrl click) is added.
    ASSERT_TRUE(ClickWith(LabelPoint(L"Bravo one"), {VK_CONTROL, VK_SHIFT}));
    ASSERT_TRUE(PumpUntil([&] { return IsSelected(L"Bravo one"); }));
    EXPECT_EQ(Selected(), (Labels{L"Alpha one", L"Alpha two", L"Alpha two a", L"Alpha two b", L"Alpha three",
                                  L"Bravo one", L"Bravo two", L"Charlie"}));
    EXPECT_EQ(CaretLabel(), L"Bravo one");

    // A plain click keeps only the clicked item and tells the parent.
    ASSERT_TRUE(ClickWith(LabelPoint(L"Bravo"), {}));
    ASSERT_TRUE(PumpUntil([&] { return Selected() == Labels{L"Bravo"}; })) << "a plain click kept others";
    EXPECT_EQ(CaretLabel(), L"Bravo");
    EXPECT_GE(host.Count(NM_CLICK), 1);
}

TEST_F(TreeSelectionTest, AClickOnEmptySpaceClearsTheSelectionUnlessAModifierIsHeld)
{
    ASSERT_TRUE(tree.SetItemState((*this)[L"Alpha"], TVIS_SELECTED, TVIS_SELECTED));
    ASSERT_TRUE(tree.SetItemState((*this)[L"Bravo"], TVIS_SELECTED, TVIS_SELECTED));
    ASSERT_EQ(Selected(), (Labels{L"Alpha", L"Bravo"}));

    // Below the last row, each click well away from the one before: two presses close together in
    // time and place would make the second a double-click, which the tree leaves to the platform.
    testsupport::MessageRecorder presses(tree.GetSafeHwnd(), {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
    auto handled = [&](size_t count) {
        return presses.Count(WM_LBUTTONDOWN) == count && ::GetCapture() == nullptr;    // and its loop ended
    };
    ASSERT_TRUE(ClickWith(TreeScreen(150, 300), {VK_CONTROL}));
    ASSERT_TRUE(PumpUntil([&] { return handled(1); }));
    ASSERT_TRUE(ClickWith(TreeScreen(170, 285), {VK_SHIFT}));
    ASSERT_TRUE(PumpUntil([&] { return handled(2); })) << presses.Count(WM_LBUTTONDBLCLK) << " double-clicks";
    EXPECT_EQ(Selected(), (Labels{L"Alpha", L"Bravo"})) << "a click with a modifier must keep the selection";

    ASSERT_TRUE(ClickWith(TreeScreen(130, 305), {}));
    ASSERT_TRUE(PumpUntil([&] { return handled(3); })) << presses.Count(WM_LBUTTONDBLCLK) << " double-clicks";
    EXPECT_TRUE(Selected().empty()) << "a plain click on empty space keeps the selection";
}

TEST_F(TreeSelectionTest, AMarqueeSelectsWhatItCoversAndCtrlGivesBackWhatItLeaves)
{
    ASSERT_TRUE(tree.SetItemState((*this)[L"Charlie"], TVIS_SELECTED, TVIS_SELECTED));
    const POINT start = TreeScreen(280, RowMiddle(L"Alpha one"));
    const POINT end = TreeScreen(5, RowMiddle(L"Alpha two b"));
    HWND hwnd = tree.GetSafeHwnd();
    auto selected = [hwnd, this](const wchar_t* label) { return SelectedFromDriver(hwnd, items.at(label)); };
    ASSERT_TRUE(treetest::SettlePointerAt(start));
    ASSERT_TRUE(Drive([&](HeldInput& input) -> const char* {
        if (!input.Press(MouseButton::Left))
            return "the press";
        testsupport::MovePointerTo({start.x - 20, start.y + 10});    // past the drag distance
        if (!MoveUntil(end, [&] { return selected(L"Alpha two b"); }))
            return "waiting for the rectangle to reach \"Alpha two b\"";
        return input.Release(MouseButton::Left) ? nullptr : "the release";
    }));
    ASSERT_TRUE(PumpUntil([] { return ::GetCapture() == nullptr; }));
    EXPECT_EQ(Selected(), (Labels{L"Alpha one", L"Alpha two", L"Alpha two a", L"Alpha two b"}))
        << "without a modifier the marquee replaces the selection";

    // Ctrl: the items selected at the start are deselected under the rectangle and come back
    // when it leaves them; an item it newly covered and left again is dropped.
    const POINT ctrlStart = TreeScreen(280, RowMiddle(L"Alpha two"));
    const POINT down = TreeScreen(5, RowMiddle(L"Alpha three")), back = TreeScreen(5, RowMiddle(L"Alpha two") + 2);
    ASSERT_TRUE(treetest::SettlePointerAt(ctrlStart));
    ASSERT_TRUE(Drive([&](HeldInput& input) -> const char* {
        if (!input.KeyDown(VK_CONTROL) || !input.Press(MouseButton::Left))
            return "the press with Ctrl";
        testsupport::MovePointerTo({ctrlStart.x - 20, ctrlStart.y + 5});
        if (!MoveUntil(down, [&] { return selected(L"Alpha three") && !selected(L"Alpha two a"); }))
            return "waiting for the rectangle to reach \"Alpha three\"";
        if (!MoveUntil(back, [&] { return !selected(L"Alpha three") && selected(L"Alpha two a"); }))
            return "waiting for the rectangle to leave \"Alpha two a\"";
        return input.Release(MouseButton::Left) && input.KeyUp(VK_CONTROL) ? nullptr : "the release";
    }));
    ASSERT_TRUE(PumpUntil([] { return ::GetCapture() == nullptr; }));
    EXPECT_EQ(Selected(), (Labels{L"Alpha one", L"Alpha two a", L"Alpha two b"}));
}

// Shift: an item selected before the marquee stays selected while the rectangle covers it, but
// the rectangle has taken it over: when the rectangle leaves it again it is deselected, like the
// items the rectangle itself selected. Items it never covered keep their selection.
TEST_F(TreeSelectionTest, AShiftMarqueeTakesOverTheSelectedItemsItCovers)
{
    ASSERT_TRUE(tree.SetItemState((*this)[L"Alpha two"], TVIS_SELECTED, TVIS_SELECTED));
    ASSERT_TRUE(tree.SetItemState((*this)[L"Charlie"], TVIS_SELECTED, TVIS_SELECTED));
    const POINT start = TreeScreen(280, RowMiddle(L"Alpha one"));
    const POINT down = TreeScreen(5, RowMiddle(L"Alpha three")), back = TreeScreen(5, RowMiddle(L"Alpha one") + 2);
    HWND hwnd = tree.GetSafeHwnd();
    auto selected = [hwnd, this](const wchar_t* label) { return SelectedFromDriver(hwnd, items.at(label)); };
    ASSERT_TRUE(treetest::SettlePointerAt(start));
    bool coveredKeptSelected = false;
    ASSERT_TRUE(Drive([&](HeldInput& input) -> const char* {
        if (!input.KeyDown(VK_SHIFT) || !input.Press(MouseButton::Left))
            return "the press with Shift";
        testsupport::MovePointerTo({start.x - 20, start.y + 10});
        if (!MoveUntil(down, [&] { return selected(L"Alpha three"); }))
            return "waiting for the rectangle to reach \"Alpha three\"";
        coveredKeptSelected = selected(L"Alpha two") && selected(L"Charlie");
        if (!MoveUntil(back, [&] { return !selected(L"Alpha three") && !selected(L"Alpha two b"); }))
            return "waiting for the rectangle to leave \"Alpha two b\"";
        return input.Release(MouseButton::Left) && input.KeyUp(VK_SHIFT) ? nullptr : "the release";
    }));
    ASSERT_TRUE(PumpUntil([] { return ::GetCapture() == nullptr; }));
    EXPECT_TRUE(coveredKeptSelected) << "under the rectangle the items selected before it stay selected";
    EXPECT_EQ(Selected(), (Labels{L"Alpha one", L"Charlie"}))
        << "an item selected before a Shift marquee and left by it again must be deselected";
}

// The release carries the pointer's last place, and the system need not send a move before it:
// a marquee whose only report of its far corner is the release selects up to there.
TEST_F(TreeSelectionTest, Bug_AMarqueeEndsWhereTheButtonWentUpWithNoMoveBeforeIt)
{
    ASSERT_TRUE(tree.SetItemState((*this)[L"Charlie"], TVIS_SELECTED, TVIS_SELECTED));
    const POINT start = {280, RowMiddle(L"Alpha one")};
    const POINT end = {5, RowMiddle(L"Alpha two b")};
    // The pointer rests at the press: a move the capture may bring changes nothing.
    ASSERT_TRUE(treetest::SettlePointerAt(TreeScreen(start.x, start.y)));
    HWND hwnd = tree.GetSafeHwnd();
    ::PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(end.x, end.y));
    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(start.x, start.y));
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(Selected(), (Labels{L"Alpha one", L"Alpha two", L"Alpha two a", L"Alpha two b"}));
}

// A press on an item is a drag once a move goes beyond the drag distance, while the button is
// still down; a release before that is a click on the item, wherever the button went up. Real
// input brings the move to the release's point ahead of the release, so letting go far away in
// one input is still a drag.
TEST_F(TreeSelectionTest, APressOnAnItemIsADragOnlyAfterAMoveBeyondTheDistance)
{
    const int dragX = ::GetSystemMetrics(SM_CXDRAG);
    const int drag = static_cast<int>(TVN_BEGINDRAGW), click = static_cast<int>(NM_CLICK);
    struct Case {
        const char* what;
        bool realInput;              // one SendInput batch: press, then a move with the release
        std::vector<POINT> moves;    // posted, offsets from the press, before the release
        POINT release;               // offset from the press
        int expected;
        int notExpected;
    };
    const Case cases[] = {
        {"a release far below with no move before it", false, {}, {0, 60}, click, drag},
        {"a release far aside after a move within the distance", false, {{1, 0}}, {120, 0}, click, drag},
        {"a release within the distance", false, {}, {dragX, 0}, click, drag},
        {"a move beyond the distance, then the release", false, {{0, 60}}, {0, 60}, drag, click},
        {"pressed and let go far below in one real input", true, {}, {0, 60}, drag, click},
    };
    HWND hwnd = tree.GetSafeHwnd();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree.SelectAll(FALSE);
        host.codes.clear();
        const POINT press = TreeScreen(0, 0);
        POINT at = LabelPoint(L"Bravo");
        // The pointer rests at the press: a move the capture may bring changes nothing.
        ASSERT_TRUE(treetest::SettlePointerAt(at));
        if (c.realInput) {
            // Absolute coordinates at the pixel's middle, so that Wine's cut-off maps them back.
            const auto absolute = [](int value, int extent) {
                return static_cast<LONG>((static_cast<long long>(value) * 65536 + 32768) / extent);
            };
            const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
            INPUT inputs[2]{};
            inputs[0].type = inputs[1].type = INPUT_MOUSE;
            inputs[0].mi.dx = absolute(at.x, width);
            inputs[0].mi.dy = absolute(at.y, height);
            inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN;
            inputs[1].mi.dx = absolute(at.x + c.release.x, width);
            inputs[1].mi.dy = absolute(at.y + c.release.y, height);
            inputs[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP;
            ASSERT_EQ(2u, ::SendInput(2, inputs, sizeof(INPUT)));
            ASSERT_TRUE(PumpUntil([&] { return host.Count(drag) + host.Count(click) > 0; }));
        } else {
            at.x -= press.x;
            at.y -= press.y;
            for (const POINT& move : c.moves)
                ::PostMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x + move.x, at.y + move.y));
            ::PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x + c.release.x, at.y + c.release.y));
            ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        }
        EXPECT_EQ(::GetCapture(), nullptr);
        EXPECT_EQ(host.Count(c.expected), 1);
        EXPECT_EQ(host.Count(c.notExpected), 0);
        EXPECT_EQ(Selected(), Labels{L"Bravo"});
        // (a release the wait left behind after a drag goes by here, before the next case)
        testsupport::PumpPending();
    }
}

namespace {

// What the press loops dispatched: keys and characters to a window of the test, and the tree's
// own moves (seen ahead of the framework's procedure, through a subclass).
struct TreeLoopHeard {
    int keys = 0;
    int chars = 0;
    std::vector<LPARAM> treeMoves;
};
TreeLoopHeard g_treeLoopHeard;

LRESULT CALLBACK RecordTreeLoopKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN) {
        ++g_treeLoopHeard.keys;
        return 0;
    }
    if (message == WM_CHAR) {
        ++g_treeLoopHeard.chars;
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK RecordTreeLoopMoves(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == WM_MOUSEMOVE)
        g_treeLoopHeard.treeMoves.push_back(lParam);
    return ::DefSubclassProc(window, message, wParam, lParam);
}

}    // namespace

// The two press loops pass on what they do not take themselves as it came, untranslated: a key
// that goes by makes no character. The click-or-drag wait takes only a move beyond the drag
// distance (a drag) and the release (a click); a move within the distance is passed on.
TEST_F(TreeSelectionTest, ThePressLoopsDispatchWithoutTranslatingAndPassOnShortMoves)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = RecordTreeLoopKeys;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TreeLoopKeyRecorder";
    ::RegisterClassW(&windowClass);
    const HWND recorder = ::CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                            nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(nullptr, recorder);
    HWND hwnd = tree.GetSafeHwnd();
    ASSERT_TRUE(::SetWindowSubclass(hwnd, RecordTreeLoopMoves, 1, 0));
    const UINT scan = ::MapVirtualKeyW('A', MAPVK_VK_TO_VSC);
    const LPARAM keyData = static_cast<LPARAM>(1 | (scan << 16));

    // The click-or-drag wait on an item, let go where it was pressed.
    g_treeLoopHeard = TreeLoopHeard{};
    POINT at = LabelPoint(L"Bravo");
    ASSERT_TRUE(treetest::SettlePointerAt(at));
    ::ScreenToClient(hwnd, &at);
    const LPARAM shortMove = MAKELPARAM(at.x + 1, at.y);
    ::PostMessageW(recorder, WM_KEYDOWN, 'A', keyData);
    ::PostMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, shortMove);
    ::PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    g_treeLoopHeard.treeMoves.clear();
    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    EXPECT_EQ(host.Count(static_cast<int>(NM_CLICK)), 1) << "still a click";
    EXPECT_EQ(1, g_treeLoopHeard.keys) << "the key was dispatched";
    EXPECT_EQ(1, std::count(g_treeLoopHeard.treeMoves.begin(), g_treeLoopHeard.treeMoves.end(), shortMove))
        << "the move within the drag distance was passed on";
    MSG made{};
    EXPECT_FALSE(::PeekMessageW(&made, recorder, WM_CHAR, WM_CHAR, PM_REMOVE)) << "a character was made of the key";

    // The marquee on empty space, let go where it was pressed.
    g_treeLoopHeard = TreeLoopHeard{};
    const POINT start = {280, RowMiddle(L"Alpha one")};
    ASSERT_TRUE(treetest::SettlePointerAt(TreeScreen(start.x, start.y)));
    ::PostMessageW(recorder, WM_KEYDOWN, 'A', keyData);
    ::PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(start.x, start.y));
    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(start.x, start.y));
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(1, g_treeLoopHeard.keys) << "the key was dispatched";
    EXPECT_FALSE(::PeekMessageW(&made, recorder, WM_CHAR, WM_CHAR, PM_REMOVE)) << "a character was made of the key";
    EXPECT_EQ(0, g_treeLoopHeard.chars);

    ::RemoveWindowSubclass(hwnd, RecordTreeLoopMoves, 1);
    ::DestroyWindow(recorder);
}

TEST_F(TreeSelectionTest, EscapeInTheMiddleOfAMarqueeClearsEverySelection)
{
    ASSERT_TRUE(tree.SetItemState((*this)[L"Charlie"], TVIS_SELECTED, TVIS_SELECTED));
    const POINT start = TreeScreen(280, RowMiddle(L"Alpha one"));
    HWND hwnd = tree.GetSafeHwnd();
    HTREEITEM two = (*this)[L"Alpha two"];
    const POINT end = TreeScreen(5, RowMiddle(L"Alpha two"));
    ASSERT_TRUE(treetest::SettlePointerAt(start));
    ASSERT_TRUE(Drive([&](HeldInput& input) -> const char* {
        if (!input.KeyDown(VK_CONTROL) || !input.Press(MouseButton::Left))
            return "the press with Ctrl";
        testsupport::MovePointerTo({start.x - 20, start.y + 5});
        if (!MoveUntil(end, [&] { return SelectedFromDriver(hwnd, two); }))
            return "waiting for the rectangle to reach \"Alpha two\"";
        if (!input.KeyUp(VK_CONTROL) || !input.KeyDown(VK_ESCAPE) || !input.KeyUp(VK_ESCAPE))
            return "Escape";
        // Escape, not the release below, has to end the loop.
        if (!WaitFromDriver([hwnd] { return !CaptureHeldBy(hwnd); }))
            return "waiting for Escape to end the marquee";
        return input.Release(MouseButton::Left) ? nullptr : "the release";
    }));
    testsupport::PumpPending();
    EXPECT_TRUE(Selected().empty()) << "Escape kept " << Selected().size() << " items";
}

TEST_F(TreeSelectionTest, ShiftDownExtendsFromTheCaretAndAPlainKeyStartsAgain)
{
    ASSERT_TRUE(tree.SelectItem((*this)[L"Alpha one"]));
    ASSERT_TRUE(testsupport::PressKeys({VK_SHIFT, VK_DOWN}));
    ASSERT_TRUE(PumpUntil([&] { return Selected().size() == 2; }));
    ASSERT_TRUE(testsupport::PressKeys({VK_SHIFT, VK_DOWN}));
    ASSERT_TRUE(PumpUntil([&] { return Selected().size() == 3; }));
    EXPECT_EQ(Selected(), (Labels{L"Alpha one", L"Alpha two", L"Alpha two a"}));
    EXPECT_EQ(CaretLabel(), L"Alpha two a");

    ASSERT_TRUE(testsupport::PressKeys({VK_SHIFT, VK_UP}));
    ASSERT_TRUE(PumpUntil([&] { return Selected().size() == 2; })) << "Shift+Up must shrink the range";
    EXPECT_EQ(CaretLabel(), L"Alpha two");

    ASSERT_TRUE(testsupport::PressKeys({VK_DOWN}));
    ASSERT_TRUE(PumpUntil([&] { return CaretLabel() == L"Alpha two a"; }));
    EXPECT_EQ(Selected(), Labels{L"Alpha two a"});
}

TEST_F(TreeSelectionTest, CollapsingMovesTheCaretOutAndHiddenItemsAreNeverReported)
{
    ASSERT_TRUE(tree.SetItemState((*this)[L"Alpha one"], TVIS_SELECTED, TVIS_SELECTED));
    ASSERT_TRUE(tree.SetItemState((*this)[L"Alpha two a"], TVIS_SELECTED, TVIS_SELECTED));
    ASSERT_TRUE(tree.SetItemState((*this)[L"Alpha two b"], TVIS_FOCUSED | TVIS_SELECTED, TVIS_FOCUSED | TVIS_SELECTED));
    ASSERT_EQ(CaretLabel(), L"Alpha two b");
    ASSERT_EQ(Selected(), (Labels{L"Alpha one", L"Alpha two a", L"Alpha two b"}));

    // Find the expand button of "Alpha two" by hit-testing its row.
    const int y = RowMiddle(L"Alpha two");
    POINT button{-1, y};
    for (int x = 0; x < 120 && button.x < 0; ++x) {
        TVHITTESTINFO info{};
        info.pt = {x, y};
        ::SendMessageW(tree.GetSafeHwnd(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
        if (info.flags & TVHT_ONITEMBUTTON)
            button.x = x + 2;
    }
    ASSERT_GE(button.x, 0) << "no expand button on the row";
    ASSERT_TRUE(ClickWith(TreeScreen(button.x, button.y), {}));
    ASSERT_TRUE(PumpUntil([&] {
        return !(tree.CTreeCtrl::GetItemState((*this)[L"Alpha two"], TVIS_EXPANDED) & TVIS_EXPANDED);
    })) << "the branch did not collapse";
    EXPECT_EQ(CaretLabel(), L"Alpha two");
    EXPECT_FALSE(IsSelected(L"Alpha two")) << "the caret moves without selecting the collapsed item";
    EXPECT_FALSE(IsSelected(L"Alpha two a"));
    EXPECT_FALSE(IsSelected(L"Alpha two b"));
    EXPECT_EQ(Selected(), Labels{L"Alpha one"});

    // A selected bit inside a collapsed branch (set behind the tree's back) is never reported.
    ASSERT_TRUE(tree.CTreeCtrl::SetItemState((*this)[L"Alpha two a"], TVIS_SELECTED, TVIS_SELECTED));
    EXPECT_EQ(tree.GetSelectedCount(), 1u);
    EXPECT_EQ(tree.GetFirstSelectedItem(), (*this)[L"Alpha one"]);
    EXPECT_EQ(tree.GetNextSelectedItem((*this)[L"Alpha one"]), nullptr);
    EXPECT_EQ(tree.GetPrevSelectedItem((*this)[L"Charlie"]), (*this)[L"Alpha one"]);
}

// The branch is deselected for the two collapse actions, TVE_COLLAPSE and TVE_COLLAPSERESET
// alone; any other action word (the two combined, a partial collapse, an expand) leaves it.
TEST_F(TreeSelectionTest, OnlyAPlainCollapseOrAResetDeselectsTheBranch)
{
    const struct {
        UINT action;
        bool deselects;
    } rows[] = {
        {TVE_COLLAPSE, true},
        {TVE_COLLAPSERESET, true},
        {TVE_COLLAPSE | TVE_COLLAPSERESET, false},
        {TVE_COLLAPSE | TVE_EXPANDPARTIAL, false},
        {TVE_EXPAND, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "action 0x" << std::hex << row.action);
        ASSERT_TRUE(tree.SetItemState((*this)[L"Alpha two a"], TVIS_SELECTED, TVIS_SELECTED));
        NMTREEVIEWW notify{};
        notify.hdr = {tree.GetSafeHwnd(), 100, static_cast<UINT>(TVN_ITEMEXPANDINGW)};
        notify.action = row.action;
        notify.itemNew.mask = TVIF_HANDLE | TVIF_STATE;
        notify.itemNew.hItem = (*this)[L"Alpha two"];
        notify.itemNew.state = TVIS_EXPANDED;
        EXPECT_EQ(0, ::SendMessageW(host.GetSafeHwnd(), WM_NOTIFY, 100, reinterpret_cast<LPARAM>(&notify)));
        EXPECT_EQ(!row.deselects, IsSelected(L"Alpha two a"));
    }
}

TEST_F(TreeSelectionTest, TheParentCanVetoASelection)
{
    ASSERT_TRUE(tree.SelectItem((*this)[L"Bravo"]));
    host.vetoed = (*this)[L"Bravo two"];
    host.codes.clear();

    EXPECT_FALSE(tree.SetItemState((*this)[L"Bravo two"], TVIS_SELECTED, TVIS_SELECTED));
    EXPECT_FALSE(IsSelected(L"Bravo two"));
    EXPECT_EQ(host.Count(TVN_SELCHANGEDW), 0);

    ASSERT_TRUE(ClickWith(LabelPoint(L"Bravo two"), {VK_CONTROL}));
    ASSERT_TRUE(PumpUntil([&] { return host.Count(NM_CLICK) == 1; }));
    EXPECT_EQ(Selected(), Labels{L"Bravo"}) << "the vetoed item was selected";
    EXPECT_EQ(CaretLabel(), L"Bravo") << "a refused caret move must leave the caret where it was";

    host.vetoed = nullptr;
    host.codes.clear();
    EXPECT_TRUE(tree.SetItemState((*this)[L"Bravo two"], TVIS_SELECTED, TVIS_SELECTED));
    EXPECT_EQ(host.Count(TVN_SELCHANGEDW), 1);
    EXPECT_EQ(Selected(), (Labels{L"Bravo", L"Bravo two"}));
}

TEST_F(TreeSelectionTest, TheDragLoopPostsAQuitItTakesAgain)
{
    // A WM_QUIT that arrives while the press waits for its release ends the loop and must
    // reach the loop outside with its exit code.
    HTREEITEM item = (*this)[L"Bravo"];
    const RECT rect = treetest::ItemRect(tree.GetSafeHwnd(), item, TRUE);
    ::PostQuitMessage(42);
    ::SendMessageW(tree.GetSafeHwnd(), WM_LBUTTONDOWN, 0, MAKELPARAM(rect.left + 3, (rect.top + rect.bottom) / 2));
    MSG msg{};
    bool quit = false;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quit = true;
            break;
        }
        ::DispatchMessageW(&msg);
    }
    EXPECT_TRUE(quit) << "the quit message was swallowed";
    EXPECT_EQ(msg.wParam, 42u);

    // The same for the marquee (a press on empty space).
    ::PostQuitMessage(7);
    ::SendMessageW(tree.GetSafeHwnd(), WM_LBUTTONDOWN, 0, MAKELPARAM(150, 300));
    quit = false;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quit = true;
            break;
        }
        ::DispatchMessageW(&msg);
    }
    EXPECT_TRUE(quit) << "the marquee swallowed the quit message";
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(::GetCapture(), nullptr);
}

// ---- FindItem ----

namespace {

struct FindCase {
    const wchar_t* text;
    BOOL caseSensitive;
    BOOL down;
    BOOL wholeWord;
    const wchar_t* start;      // null: the caret
    const wchar_t* expected;   // null: nothing found
};

}    // namespace

TEST_F(TreeSelectionTest, FindItemMatchesWholeWordsAndWrapsAround)
{
    tree.DeleteAllItems();
    items.clear();
    Add(L"Program Files", nullptr);
    Add(L"my_file data", L"Program Files");
    Add(L"my file list", L"Program Files");
    Add(L"Readme", nullptr);
    Add(L"FILEs", L"Readme");    // collapsed branch: still searched
    Add(L"profile", nullptr);
    tree.Expand((*this)[L"Program Files"], TVE_EXPAND);
    ASSERT_TRUE(tree.SelectItem((*this)[L"Readme"]));

    const FindCase cases[] = {
        {L"file", FALSE, TRUE, TRUE, L"Program Files", L"my file list"},    // "_file" is not a word
        {L"file", FALSE, TRUE, FALSE, L"Program Files", L"Program Files"},  // the start counts
        {L"FILE", TRUE, TRUE, FALSE, nullptr, L"FILEs"},                    // collapsed child
        {L"file", TRUE, TRUE, TRUE, nullptr, L"my file list"},              // wraps past the end
        {L"my", FALSE, FALSE, TRUE, L"Readme", L"my file list"},            // upward
        {L"profile", FALSE, FALSE, FALSE, L"Program Files", L"profile"},    // upward wrap to the last
        {L"data", FALSE, TRUE, TRUE, L"profile", L"my_file data"},
        {L"missing", FALSE, TRUE, FALSE, nullptr, nullptr},
        {L"", FALSE, TRUE, FALSE, nullptr, nullptr},
    };
    for (const FindCase& c : cases) {
        HTREEITEM found = tree.FindItem(c.text, c.caseSensitive, c.down, c.wholeWord, c.start ? (*this)[c.start] : nullptr);
        std::wstring label = found ? std::wstring(static_cast<const wchar_t*>(tree.CTreeCtrl::GetItemText(found))) : L"(none)";
        EXPECT_EQ(label, c.expected ? c.expected : L"(none)")
            << "text '" << testsupport::Utf8(c.text) << "' from " << (c.start ? testsupport::Utf8(c.start) : "caret");
    }

    HTREEITEM inBranch = tree.FindItemInBranch(L"file", FALSE, TRUE, (*this)[L"Program Files"]);
    ASSERT_NE(inBranch, nullptr);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(tree.CTreeCtrl::GetItemText(inBranch))), L"my file list");
    EXPECT_EQ(tree.FindItemInBranch(L"file", FALSE, TRUE, (*this)[L"profile"]), nullptr);
}

// ---- the selection as others see it ----

namespace {

UINT StateMessage(HWND tree, HTREEITEM item, UINT mask)
{
    return static_cast<UINT>(::SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), mask));
}

bool SelectedByGetItem(HWND tree, HTREEITEM item)
{
    TVITEMW record{};
    record.mask = TVIF_HANDLE | TVIF_STATE;
    record.hItem = item;
    record.stateMask = TVIS_SELECTED;
    return ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record)) &&
           (record.state & TVIS_SELECTED) != 0;
}

}    // namespace

TEST_F(TreeSelectionTest, StateMessagesFromOutsideAnswerFromTheSelection)
{
    HWND hwnd = tree.GetSafeHwnd();
    ASSERT_TRUE(tree.SelectItem((*this)[L"Bravo"]));
    tree.SelectAll(TRUE);
    for (const auto& [label, item] : items) {
        EXPECT_TRUE(StateMessage(hwnd, item, TVIS_SELECTED) & TVIS_SELECTED) << testsupport::Utf8(label);
        EXPECT_TRUE(SelectedByGetItem(hwnd, item)) << testsupport::Utf8(label);
    }
    EXPECT_EQ(tree.GetSelectedCount(), items.size());
    EXPECT_TRUE(StateMessage(hwnd, (*this)[L"Alpha"], TVIS_SELECTED | TVIS_EXPANDED) & TVIS_EXPANDED)
        << "the platform's other bits must come through";

    // TVM_SETITEM from outside takes the caret out of the selection; it stays the caret.
    TVITEMW clear{};
    clear.mask = TVIF_HANDLE | TVIF_STATE;
    clear.hItem = (*this)[L"Bravo"];
    clear.stateMask = TVIS_SELECTED;
    EXPECT_TRUE(::SendMessageW(hwnd, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&clear)));
    EXPECT_FALSE(StateMessage(hwnd, (*this)[L"Bravo"], TVIS_SELECTED) & TVIS_SELECTED);
    EXPECT_FALSE(tree.GetItemState((*this)[L"Bravo"], TVIS_SELECTED) & TVIS_SELECTED);
    EXPECT_EQ(tree.GetSelectedCount(), items.size() - 1);
    EXPECT_EQ(CaretLabel(), L"Bravo");

    // Cleared: no item answers selected, the caret included, though the platform's own bit
    // stays on it.
    tree.SelectAll(FALSE);
    for (const auto& [label, item] : items) {
        EXPECT_FALSE(StateMessage(hwnd, item, TVIS_SELECTED) & TVIS_SELECTED) << testsupport::Utf8(label);
        EXPECT_FALSE(SelectedByGetItem(hwnd, item)) << testsupport::Utf8(label);
    }
    EXPECT_EQ(tree.GetFirstSelectedItem(), nullptr);
}

TEST_F(TreeSelectionTest, DeletedItemsLeaveTheSelection)
{
    ASSERT_TRUE(tree.SetItemState((*this)[L"Alpha two a"], TVIS_SELECTED, TVIS_SELECTED));
    ASSERT_TRUE(tree.SetItemState((*this)[L"Alpha two b"], TVIS_SELECTED, TVIS_SELECTED));
    ASSERT_TRUE(tree.SetItemState((*this)[L"Bravo one"], TVIS_SELECTED, TVIS_SELECTED));
    ASSERT_EQ(tree.GetSelectedCount(), 3u);

    // The branch goes with its selected children. The platform hands freed handles out again:
    // none of the new items may come up selected under an old handle.
    const HTREEITEM gone[] = {(*this)[L"Alpha two a"], (*this)[L"Alpha two b"]};
    ASSERT_TRUE(tree.DeleteItem((*this)[L"Alpha two"]));
    EXPECT_EQ(Selected(), Labels{L"Bravo one"});
    bool reused = false;
    for (int i = 0; i < 20; ++i) {
        HTREEITEM added = tree.InsertItem(L"new", (*this)[L"Charlie"]);
        reused = reused || added == gone[0] || added == gone[1];
        EXPECT_FALSE(tree.GetItemState(added, TVIS_SELECTED) & TVIS_SELECTED) << "new item " << i;
    }
    tree.Expand((*this)[L"Charlie"], TVE_EXPAND);
    EXPECT_EQ(Selected(), Labels{L"Bravo one"}) << (reused ? "an old handle came back selected" : "");

    // Deleting everything empties the selection.
    ASSERT_TRUE(tree.DeleteAllItems());
    HTREEITEM fresh = tree.InsertItem(L"fresh");
    EXPECT_EQ(tree.GetSelectedCount(), 0u);
    EXPECT_FALSE(tree.GetItemState(fresh, TVIS_SELECTED) & TVIS_SELECTED);
}

// ---- a tree closed inside its own press loops ----

namespace {

// A tree that deletes itself with its window, as a tree view does.
class CSelfDeletingTree : public CXTPTreeCtrl {
protected:
    void PostNcDestroy() override { delete this; }
};

// Closes the tree on WM_APP (queued for the loop to dispatch) or on one notification code.
class ClosingHost : public treetest::TreeHost {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const bool notified = message == WM_NOTIFY && closeOnCode != 0 &&
                              reinterpret_cast<NMHDR*>(lParam)->code == closeOnCode;
        if ((message == WM_APP || notified) && ::IsWindow(tree)) {
            ::DestroyWindow(tree);
            return 0;
        }
        return TreeHost::WindowProc(message, wParam, lParam);
    }

    HWND tree = nullptr;    // not owned
    UINT closeOnCode = 0;
};

}    // namespace

TEST(TreePressLoops, Bug_ATreeClosedInsideItsPressLoopsIsNotTouchedAfterThem)
{
    // The press is sent and its loop takes the queued message; under the heap check a tree read or
    // written after it deleted itself crashes or leaves a damaged heap.
    struct Case {
        const char* what;
        bool onItem;        // the click-or-drag wait; else the marquee on empty space
        UINT queued;        // WM_APP to the host, or input to the tree
        LPARAM queuedAt;
        UINT closeOnCode;
        WPARAM keys;        // held with the press, beside the button
        // The tree is focused and its first item the caret, unselected, before the press: every
        // selection notification then comes from the tree's own selection, none from a caret
        // move of the platform's (which would close the tree inside the platform's own code).
        bool caretFirst;
    };
    const UINT changing = static_cast<UINT>(TVN_SELCHANGINGW), changed = static_cast<UINT>(TVN_SELCHANGEDW);
    const Case cases[] = {
        {"a message inside the click-or-drag wait", true, WM_APP, 0, 0, 0, false},
        {"the owner's answer to the click", true, WM_LBUTTONUP, 0, static_cast<UINT>(NM_CLICK), 0, false},
        {"the owner's answer to the drag", true, WM_MOUSEMOVE, MAKELPARAM(200, 150), static_cast<UINT>(TVN_BEGINDRAGW), 0,
         false},
        {"a message inside the marquee", false, WM_APP, 0, 0, 0, false},
        // The selection changes that the press, the click, the drag and the marquee make are
        // told to the owner, who may close the tree in its answer.
        {"the owner's answer to the press selecting the item", true, WM_LBUTTONUP, 0, changing, 0, true},
        {"the owner's answer to a Ctrl click selecting the item", true, WM_LBUTTONUP, 0, changed, MK_CONTROL, true},
        {"the owner's answer to a Ctrl drag selecting the item", true, WM_MOUSEMOVE, MAKELPARAM(200, 150), changing,
         MK_CONTROL, true},
        {"the owner's answer to the marquee selecting an item", false, WM_MOUSEMOVE, MAKELPARAM(10, 5), changing, 0, true},
        {"the owner's answer to the marquee having selected an item", false, WM_MOUSEMOVE, MAKELPARAM(10, 5), changed, 0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClosingHost host;
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"tree host", WS_POPUP | WS_VISIBLE, 60, 60, 320, 420,
                                  nullptr, nullptr));
        auto* tree = new CSelfDeletingTree;
        ASSERT_TRUE(tree->Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES, CRect(0, 0, 300, 320), &host, 100));
        tree->EnableMultiSelect(TRUE);
        const HTREEITEM first = tree->InsertItem(L"Alpha", TVI_ROOT);
        tree->InsertItem(L"Bravo", TVI_ROOT);
        const HWND window = tree->GetSafeHwnd();
        if (c.caretFirst) {
            ::SetFocus(window);
            tree->SetItemState(first, TVIS_FOCUSED, TVIS_FOCUSED);
            testsupport::PumpPending();
            tree->SelectAll(FALSE);    // (the platform selects its first caret as the focus comes)
            ASSERT_EQ(first, tree->GetNextItem(nullptr, TVGN_CARET));
            ASSERT_EQ(0u, tree->GetItemState(first, TVIS_SELECTED) & TVIS_SELECTED);
        }
        host.tree = window;
        host.closeOnCode = c.closeOnCode;
        const RECT rect = treetest::ItemRect(window, first, TRUE);
        const LPARAM press = c.onItem ? MAKELPARAM(rect.left + 3, (rect.top + rect.bottom) / 2) : MAKELPARAM(150, 300);
        if (c.queued == WM_APP)
            ::PostMessageW(host.GetSafeHwnd(), WM_APP, 0, 0);
        else
            ::PostMessageW(window, c.queued, c.keys, c.queuedAt ? c.queuedAt : press);
        ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON | c.keys, press);
        EXPECT_FALSE(::IsWindow(window)) << "the tree went inside the loop";
        EXPECT_EQ(nullptr, ::GetCapture());
        host.DestroyWindow();
        testsupport::PumpPending();
    }
}

namespace {

// Closes the tree in its answer to one notification code, then takes DCs of its own window and
// keeps them: the closed tree's DC went back to the system's cache, and one of these is it again.
class ClosingDCTakingHost : public ClosingHost {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const bool closing = message == WM_NOTIFY && ::IsWindow(tree) &&
                             reinterpret_cast<NMHDR*>(lParam)->code == closeOnCode;
        const LRESULT result = ClosingHost::WindowProc(message, wParam, lParam);
        if (closing && !::IsWindow(tree)) {
            for (HDC& dc : taken)
                dc = ::GetDC(m_hWnd);
        }
        return result;
    }

    HDC taken[32] = {};
};

}    // namespace

TEST(TreePressLoops, Bug_AMarqueeWhoseTreeWasClosedLeavesTheDCsOthersTookSinceAlone)
{
    // The marquee holds a DC of the tree while it runs. When the owner closes the tree in its
    // answer to the marquee's selection, that DC is given back with the window and may be handed
    // to the next window asking for one; the marquee must then neither draw its rectangle on it
    // nor release it (the owner's own DC would be taken from under it).
    ClosingDCTakingHost host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"tree host", WS_POPUP | WS_VISIBLE, 60, 60, 320, 420,
                              nullptr, nullptr));
    auto* tree = new CSelfDeletingTree;
    ASSERT_TRUE(tree->Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES, CRect(0, 0, 300, 320), &host, 100));
    tree->EnableMultiSelect(TRUE);
    const HTREEITEM first = tree->InsertItem(L"Alpha", TVI_ROOT);
    tree->InsertItem(L"Bravo", TVI_ROOT);
    const HWND window = tree->GetSafeHwnd();
    ::SetFocus(window);
    tree->SetItemState(first, TVIS_FOCUSED, TVIS_FOCUSED);
    testsupport::PumpPending();
    tree->SelectAll(FALSE);
    host.tree = window;
    host.closeOnCode = static_cast<UINT>(TVN_SELCHANGEDW);
    // A move past the drag distance that covers the first item, taken by the marquee's loop.
    ::PostMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 5));
    ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 300));
    ASSERT_FALSE(::IsWindow(window)) << "the owner never closed the tree";
    int lost = 0;
    for (HDC dc : host.taken) {
        ASSERT_NE(nullptr, dc);
        lost += ::ReleaseDC(host.GetSafeHwnd(), dc) ? 0 : 1;
    }
    EXPECT_EQ(0, lost) << "DCs of the host released by someone else";
    host.DestroyWindow();
    testsupport::PumpPending();
}

namespace {

// Invalidates the tree when told (WM_APP) and, at the first selection change the tree tells it,
// notes whether the tree still waited to be painted.
class PaintWatchingHost : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP)
            ::InvalidateRect(tree, nullptr, FALSE);
        if (message == WM_NOTIFY && !noted && reinterpret_cast<NMHDR*>(lParam)->hwndFrom == tree &&
            reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(TVN_SELCHANGINGW)) {
            noted = true;
            pendingPaint = ::GetUpdateRect(tree, nullptr, FALSE) != FALSE;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    HWND tree = nullptr;    // not owned
    bool noted = false;
    bool pendingPaint = false;
};

}    // namespace

TEST(TreePressLoops, Bug_AMarqueeWithAModifierPaintsWhatWaitsBeforeItsFirstRectangle)
{
    // The marquee's rectangle is drawn by inverting; a paint that comes after its first rectangle
    // covers part of it, and the next inversion leaves that part on the screen. So as tracking
    // starts the tree paints what waits, with Ctrl or Shift held as without: by the time the
    // rectangle selects its first item nothing waits. Here the tree is invalidated just before
    // the move that starts tracking (posted messages come before a paint).
    for (const WPARAM keys : {static_cast<WPARAM>(MK_CONTROL), static_cast<WPARAM>(MK_SHIFT), static_cast<WPARAM>(0)}) {
        SCOPED_TRACE(keys == MK_CONTROL ? "Ctrl" : keys == MK_SHIFT ? "Shift" : "no modifier");
        PaintWatchingHost host;
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"tree host", WS_POPUP | WS_VISIBLE, 60, 60, 320, 420,
                                  nullptr, nullptr));
        auto* tree = new CSelfDeletingTree;
        ASSERT_TRUE(tree->Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES, CRect(0, 0, 300, 320), &host, 100));
        tree->EnableMultiSelect(TRUE);
        tree->InsertItem(L"Alpha", TVI_ROOT);
        tree->InsertItem(L"Bravo", TVI_ROOT);
        const HWND window = tree->GetSafeHwnd();
        ::SetFocus(window);
        testsupport::PumpPending();
        tree->SelectAll(FALSE);
        ::UpdateWindow(window);
        host.tree = window;
        ::PostMessageW(host.GetSafeHwnd(), WM_APP, 0, 0);
        ::PostMessageW(window, WM_MOUSEMOVE, MK_LBUTTON | keys, MAKELPARAM(10, 5));
        ::PostMessageW(window, WM_LBUTTONUP, keys, MAKELPARAM(10, 5));
        ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(150, 300));
        ASSERT_TRUE(host.noted) << "the marquee selected nothing";
        EXPECT_FALSE(host.pendingPaint) << "the tree still waited to be painted when the rectangle selected";
        EXPECT_EQ(nullptr, ::GetCapture());
        host.DestroyWindow();
        testsupport::PumpPending();
    }
}

namespace {

// Removes one item in its answer to the platform's caret move onto it (the platform's records
// carry TVIF_STATE), then counts the selection notices that still name it.
class CaretRemovingHost : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->hwndFrom == tree) {
            const auto* notify = reinterpret_cast<const NMTREEVIEWW*>(lParam);
            const UINT code = notify->hdr.code;
            if (code == static_cast<UINT>(TVN_SELCHANGINGW) || code == static_cast<UINT>(TVN_SELCHANGEDW)) {
                if (removed && notify->itemNew.hItem == victim)
                    ++namedAfter;
                if (!removed && code == static_cast<UINT>(TVN_SELCHANGEDW) && notify->itemNew.hItem == victim &&
                    (notify->itemNew.mask & TVIF_STATE)) {
                    removed = true;
                    ::SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(victim));
                }
            }
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    HWND tree = nullptr;    // not owned
    HTREEITEM victim = nullptr;
    bool removed = false;
    int namedAfter = 0;
};

}    // namespace

TEST(TreeOwnerAnswers, Bug_AnItemRemovedInTheAnswerToTheCaretMovingOntoItIsNeitherToldOfNorSelected)
{
    // Making an item the caret and selecting it at once: the owner removes it when the caret
    // arrives. Its handle is freed (and may come back as the next inserted item's), so the tree
    // neither tells the owner of its selection nor keeps it in the selection.
    CaretRemovingHost host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"tree host", WS_POPUP | WS_VISIBLE, 60, 60, 320, 420,
                              nullptr, nullptr));
    auto* tree = new CSelfDeletingTree;
    ASSERT_TRUE(tree->Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES, CRect(0, 0, 300, 320), &host, 100));
    tree->EnableMultiSelect(TRUE);
    const HTREEITEM alpha = tree->InsertItem(L"Alpha", TVI_ROOT);
    const HTREEITEM bravo = tree->InsertItem(L"Bravo", TVI_ROOT);
    tree->InsertItem(L"Charlie", TVI_ROOT);
    const HWND window = tree->GetSafeHwnd();
    tree->SetItemState(alpha, TVIS_FOCUSED, TVIS_FOCUSED);
    tree->SelectAll(FALSE);
    testsupport::PumpPending();
    host.tree = window;
    host.victim = bravo;
    EXPECT_FALSE(tree->SetItemState(bravo, TVIS_FOCUSED | TVIS_SELECTED, TVIS_FOCUSED | TVIS_SELECTED));
    ASSERT_TRUE(host.removed) << "the caret never moved onto the item";
    EXPECT_EQ(0, host.namedAfter) << "the owner was told of the removed item's selection";
    EXPECT_EQ(0u, tree->GetSelectedCount()) << "the removed item stayed in the selection";
    host.DestroyWindow();
    testsupport::PumpPending();
}

// ---- a tree closed by its owner in answer to a selection change that real input made ----

namespace {

// Closes the tree in its answer to the first selection notification of the tree's own (its
// records carry no TVIF_STATE; the platform's caret moves do) that selects (or deselects) an
// item: closing inside the platform's own code is out of this tree's hands.
class SelectionClosingHost : public treetest::TreeHost {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY && armed && ::IsWindow(tree)) {
            const auto* notify = reinterpret_cast<const NMTREEVIEWW*>(lParam);
            const UINT code = notify->hdr.code;
            if (closeOnCode != 0) {
                if (code == closeOnCode && notify->hdr.hwndFrom == tree) {
                    armed = false;
                    ::DestroyWindow(tree);
                    return 0;
                }
            } else if (code == static_cast<UINT>(TVN_SELCHANGINGW) || code == static_cast<UINT>(TVN_SELCHANGEDW)) {
                const TVITEMW& item = closeOnSelect ? notify->itemNew : notify->itemOld;
                if (item.hItem && !(item.mask & TVIF_STATE) && (item.stateMask & TVIS_SELECTED)) {
                    armed = false;
                    ::DestroyWindow(tree);
                    return 0;
                }
            }
        }
        return TreeHost::WindowProc(message, wParam, lParam);
    }

    HWND tree = nullptr;    // not owned
    bool armed = false;
    bool closeOnSelect = false;    // else on a deselection
    UINT closeOnCode = 0;          // else on a selection notification, as above
};

}    // namespace

TEST(TreeOwnerAnswers, Bug_ATreeClosedInTheOwnersAnswerToAClicksSelectionIsNotTouchedAfterIt)
{
    // Right-clicks, the second click on the caret of an editable tree and the collapse of a branch
    // change the selection, and each change is told to the owner; under the heap check a tree
    // read or written after the answer that closed it crashes or leaves a damaged heap.
    // The collapse's notification is sent here as the platform sends it: Wine's own collapse
    // reads its freed item once the notification returns from a tree closed in it (whatever
    // this tree does), so a click on the expand button would crash inside the platform.
    // Taking and losing the focus are told to the owner as well (NM_SETFOCUS, NM_KILLFOCUS).
    enum class At { Label, EmptySpace, CollapseNotification, OtherControl };
    struct Case {
        const char* what;
        DWORD style;
        const wchar_t* caret;
        const wchar_t* preselected;    // null: nothing selected
        const wchar_t* target;
        At at;
        testsupport::MouseButton button;
        bool closeOnSelect;
        UINT closeOnCode = 0;          // else on the selection change above
        bool focusElsewhere = false;   // another control has the focus before the click
    };
    using testsupport::MouseButton;
    const Case cases[] = {
        {"a right-click on an unselected item clearing the others", 0, L"Alpha", L"Bravo", L"Alpha one", At::Label,
         MouseButton::Right, false},
        {"a right-click on an unselected item selecting it", 0, L"Alpha", nullptr, L"Bravo", At::Label, MouseButton::Right, true},
        {"a right-click on empty space clearing the selection", 0, L"Alpha", L"Bravo", nullptr, At::EmptySpace,
         MouseButton::Right, false},
        {"the second click on the caret clearing the others", TVS_EDITLABELS, L"Alpha", L"Bravo", L"Alpha", At::Label,
         MouseButton::Left, false},
        {"the second click on the caret selecting it", TVS_EDITLABELS, L"Alpha", nullptr, L"Alpha", At::Label,
         MouseButton::Left, true},
{"a collapse deselecting the selected caret inside", 0, L"Alpha one", L"Alpha one", L"Alpha",
         At::CollapseNotification, MouseButton::Left, false},
        {"the focus leaving for another control", 0, L"Alpha", L"Alpha", nullptr, At::OtherControl,
         MouseButton::Left, false, static_cast<UINT>(NM_KILLFOCUS)},
        {"a click on an item taking the focus", 0, L"Alpha", nullptr, L"Bravo", At::Label, MouseButton::Left, false,
         static_cast<UINT>(NM_SETFOCUS), true},
        {"a marquee taking the focus", 0, L"Alpha", nullptr, nullptr, At::EmptySpace, MouseButton::Left, false,
         static_cast<UINT>(NM_SETFOCUS), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectionClosingHost host;
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"tree host", WS_POPUP | WS_VISIBLE, 60, 60, 320, 420,
                                  nullptr, nullptr));
        auto* tree = new CSelfDeletingTree;
        ASSERT_TRUE(tree->Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | c.style,
                                 CRect(0, 0, 300, 320), &host, 100));
        tree->EnableMultiSelect(TRUE);
        std::map<std::wstring, HTREEITEM> items;
        items[L"Alpha"] = tree->InsertItem(L"Alpha", TVI_ROOT);
        items[L"Alpha one"] = tree->InsertItem(L"Alpha one", items[L"Alpha"]);
        items[L"Bravo"] = tree->InsertItem(L"Bravo", TVI_ROOT);
        tree->Expand(items[L"Alpha"], TVE_EXPAND);
        const HWND window = tree->GetSafeHwnd();
        const HWND edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 330, 300, 30,
                                            host.GetSafeHwnd(), nullptr, nullptr, nullptr);
        ASSERT_TRUE(testsupport::BringToForeground(host.GetSafeHwnd()));
        ::SetFocus(window);
        tree->SetItemState(items[c.caret], TVIS_FOCUSED, TVIS_FOCUSED);
        testsupport::PumpPending();
        tree->SelectAll(FALSE);    // (the platform selects its first caret as the focus comes)
        if (c.preselected) {
            ASSERT_TRUE(tree->SetItemState(items[c.preselected], TVIS_SELECTED, TVIS_SELECTED));
        }
        ASSERT_EQ(items[c.caret], tree->GetNextItem(nullptr, TVGN_CARET));

        POINT point{150, 300};
        if (c.at == At::Label) {
            const RECT label = treetest::ItemRect(window, items[c.target], TRUE);
            point = {label.left + 3, (label.top + label.bottom) / 2};
        }
        ::ClientToScreen(c.at == At::OtherControl ? edit : window, &point);
        if (c.at == At::OtherControl)
            point = {point.x - 150 + 40, point.y - 300 + 10};    // inside the edit box
        if (c.focusElsewhere) {
            ::SetFocus(edit);
            ASSERT_EQ(edit, ::GetFocus());
        }
        host.tree = window;
        host.closeOnSelect = c.closeOnSelect;
        host.closeOnCode = c.closeOnCode;
        host.armed = true;
        if (c.at == At::CollapseNotification) {
            NMTREEVIEWW notify{};
            notify.hdr = {window, 100, static_cast<UINT>(TVN_ITEMEXPANDINGW)};
            notify.action = TVE_COLLAPSE;
            notify.itemNew.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
            notify.itemNew.hItem = items[c.target];
            notify.itemNew.state = TVIS_EXPANDED;
            ::SendMessageW(host.GetSafeHwnd(), WM_NOTIFY, 100, reinterpret_cast<LPARAM>(&notify));
        } else {
            ASSERT_TRUE(ClickWith(point, {}, c.button));
        }
        EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(window); })) << "the owner never closed the tree";
        testsupport::PumpPending();
        EXPECT_EQ(nullptr, ::GetCapture());
        host.DestroyWindow();
        testsupport::PumpPending();
    }
}

// ---- an owner that removes the item a press or a key is about ----

namespace {

// Removes the victim item in its answer to the caret's arrival on it (the platform's
// TVN_SELCHANGED, whose record carries TVIF_STATE) or to its selection (the tree's own
// TVN_SELCHANGED); records what the tree tells it after that.
class ItemRemovingHost : public treetest::TreeHost {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY && ::IsWindow(tree)) {
            const auto* notify = reinterpret_cast<const NMTREEVIEWW*>(lParam);
            const UINT code = notify->hdr.code;
            const bool selection = code == static_cast<UINT>(TVN_SELCHANGINGW) || code == static_cast<UINT>(TVN_SELCHANGEDW);
            if (removed) {
                after.push_back(code);
                if (selection && (notify->itemNew.hItem == victim || notify->itemOld.hItem == victim))
                    namedAfter++;
                if ((code == static_cast<UINT>(TVN_BEGINDRAGW) || code == static_cast<UINT>(TVN_BEGINRDRAGW)) &&
                    notify->itemNew.hItem == victim)
                    namedAfter++;
            } else if (victim && code == static_cast<UINT>(TVN_SELCHANGEDW) && notify->itemNew.hItem == victim &&
                       ((notify->itemNew.mask & TVIF_STATE) != 0) == onCaret) {
                removed = true;
                ::SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(victim));
                return 0;
            }
        }
        return TreeHost::WindowProc(message, wParam, lParam);
    }

    HWND tree = nullptr;    // not owned
    HTREEITEM victim = nullptr;
    bool onCaret = false;    // else on its selection
    bool removed = false;
    std::vector<UINT> after;
    int namedAfter = 0;
};

}    // namespace

TEST(TreeOwnerAnswers, Bug_AnItemRemovedInTheAnswerToItsPressIsNeitherClickedDraggedNorARangesEnd)
{
    // The owner removes the pressed (or the key's) item when it hears of the caret moving onto it
    // or of its selection. Its handle is freed (and comes back with the next insertion): the tree
    // neither asks the platform about it, selects it, tells a click or a drag of it, nor takes it
    // for the end of a range, which it would never meet and so select every item after the anchor.
    enum class Input { Click, CtrlClick, Drag, ShiftClick, ShiftDown };
    struct Case {
        const char* what;
        Input input;
        bool onCaret;
        const wchar_t* target;
    };
    const Case cases[] = {
        {"a click, removed when the caret comes", Input::Click, true, L"Bravo"},
        {"a click, removed once selected", Input::Click, false, L"Bravo"},
        {"a Ctrl+click, removed when the caret comes", Input::CtrlClick, true, L"Bravo"},
        {"a Ctrl+click, removed once selected", Input::CtrlClick, false, L"Bravo"},
        {"a drag, removed once selected", Input::Drag, false, L"Bravo"},
        {"a Shift+click, removed when the caret comes", Input::ShiftClick, true, L"Bravo"},
        {"Shift+Down, removed when the caret comes", Input::ShiftDown, true, L"Bravo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemRemovingHost host;
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"tree host", WS_POPUP | WS_VISIBLE, 60, 60, 320, 420,
                                  nullptr, nullptr));
        CXTPTreeCtrl tree;
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_SHOWSELALWAYS, CRect(0, 0, 300, 320), &host, 100));
        tree.EnableMultiSelect(TRUE);
        std::map<std::wstring, HTREEITEM> items;
        for (const wchar_t* label : {L"Alpha", L"Bravo", L"Charlie", L"Delta"})
            items[label] = tree.InsertItem(label, TVI_ROOT);
        const HWND window = tree.GetSafeHwnd();
        ASSERT_TRUE(testsupport::BringToForeground(host.GetSafeHwnd()));
        ::SetFocus(window);
        tree.SetItemState(items[L"Alpha"], TVIS_FOCUSED, TVIS_FOCUSED);
        testsupport::PumpPending();
        tree.SelectAll(FALSE);
        if (c.input == Input::ShiftClick || c.input == Input::ShiftDown) {
            ASSERT_TRUE(tree.SetItemState(items[L"Alpha"], TVIS_SELECTED, TVIS_SELECTED));
        }
        const RECT label = treetest::ItemRect(window, items[c.target], TRUE);
        POINT point{label.left + 3, (label.top + label.bottom) / 2};
        ::ClientToScreen(window, &point);
        host.tree = window;
        host.victim = items[c.target];
        host.onCaret = c.onCaret;
        switch (c.input) {
        case Input::Click: ASSERT_TRUE(ClickWith(point, {})); break;
        case Input::CtrlClick: ASSERT_TRUE(ClickWith(point, {VK_CONTROL})); break;
        case Input::ShiftClick: ASSERT_TRUE(ClickWith(point, {VK_SHIFT})); break;
        case Input::ShiftDown:
            ASSERT_TRUE(testsupport::PressKeys({VK_SHIFT, VK_DOWN}));
            break;
        case Input::Drag:
            ASSERT_TRUE(treetest::SettlePointerAt(point));
            ASSERT_TRUE(testsupport::PressButtonAt(point, MouseButton::Left, true));
            ASSERT_TRUE(testsupport::MovePointerTo({point.x + 30, point.y + 40}));
            ASSERT_TRUE(testsupport::PressButtonAt({point.x + 30, point.y + 40}, MouseButton::Left, false));
            break;
        }
        EXPECT_TRUE(PumpUntil([&] { return host.removed; })) << "the owner never removed the item";
        testsupport::PumpPending();
        testsupport::ReleaseHeldButtons();
        testsupport::PumpPending();
        EXPECT_EQ(nullptr, ::GetCapture());
        EXPECT_EQ(0, host.namedAfter) << "the removed item was told of after its removal";
        for (UINT code : host.after) {
            EXPECT_NE(static_cast<UINT>(NM_CLICK), code) << "a click on the removed item was told";
            EXPECT_NE(static_cast<UINT>(TVN_BEGINDRAGW), code) << "a drag of the removed item was told";
        }
        // A range to the removed end stops: the last item stays as it was. (The platform hands the
        // caret, and with it the selection, to the item after a removed caret item.)
        EXPECT_FALSE(tree.GetItemState(items[L"Delta"], TVIS_SELECTED) & TVIS_SELECTED);
        host.DestroyWindow();
        testsupport::PumpPending();
    }
}

// ---- owners that remove or replace items in their answers to the walks over every item ----

namespace {

// Answers every TVN_SELCHANGING of the tree with answer (null: no answer of its own), counting
// the notices.
class AnsweringHost : public treetest::TreeHost {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY && answer &&
            reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(TVN_SELCHANGINGW)) {
            ++changing;
            if (answer(*reinterpret_cast<NMTREEVIEWW*>(lParam)))
                return TRUE;
        }
        return TreeHost::WindowProc(message, wParam, lParam);
    }

    std::function<bool(const NMTREEVIEWW&)> answer;    // true: veto
    int changing = 0;
};

struct TreeOwnerWalkTest : testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"tree host", WS_POPUP | WS_VISIBLE, 60, 60, 320, 420,
                                  nullptr, nullptr));
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_SHOWSELALWAYS, CRect(0, 0, 300, 320), &host, 100));
        tree.EnableMultiSelect(TRUE);
    }
    void TearDown() override
    {
        host.answer = nullptr;
        if (host.GetSafeHwnd())
            host.DestroyWindow();
        testsupport::PumpPending();
    }
    std::vector<std::wstring> Selected() const
    {
        std::vector<std::wstring> labels;
        for (HTREEITEM h = tree.GetFirstSelectedItem(); h; h = tree.GetNextSelectedItem(h))
            labels.push_back(std::wstring(static_cast<const wchar_t*>(tree.CTreeCtrl::GetItemText(h))));
        return labels;
    }

    AnsweringHost host;
    CXTPTreeCtrl tree;
};

}    // namespace

TEST_F(TreeOwnerWalkTest, Bug_ASelectionFromAnItemStartsAgainThereAfterTheOwnerRemovedAnItem)
{
    // Selecting every item from Charlie on: the owner removes an item in its answer, which makes
    // the walk start again. It starts again at Charlie, never before it; and when the owner
    // removes Charlie itself, the walk has no start left and ends.
    struct Case {
        const char* what;
        const wchar_t* removed;
        Labels expected;
    };
    const Case cases[] = {
        {"an item before the start removed", L"Alpha", {L"Charlie", L"Delta", L"Echo"}},
        {"the start removed", L"Charlie", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree.DeleteAllItems();
        std::map<std::wstring, HTREEITEM> items;
        for (const wchar_t* label : {L"Alpha", L"Bravo", L"Charlie", L"Delta", L"Echo"})
            items[label] = tree.InsertItem(label, TVI_ROOT);
        tree.SelectAll(FALSE);
        HTREEITEM victim = items[c.removed];
        host.answer = [&](const NMTREEVIEWW&) {
            if (victim)
                tree.DeleteItem(std::exchange(victim, nullptr));
            return false;
        };
        tree.SelectAll(TRUE, items[L"Charlie"]);
        host.answer = nullptr;
        EXPECT_EQ(nullptr, victim) << "the owner was never asked";
        EXPECT_EQ(Selected(), c.expected);
    }
}

TEST_F(TreeOwnerWalkTest, Bug_AnOwnerThatReplacesEveryItemItIsToldOfDoesNotKeepAWalkGoing)
{
    // The owner refuses every selection and puts a new item in the refused one's place. Each
    // removal makes the walks start again, and each new start meets a new unselected item: the
    // walks end after at most as many new starts as the tree had items. (The owner stops
    // replacing after many notices, so that a walk without that bound ends too and fails here.)
    constexpr int kItems = 6;
    constexpr int kOwnerGivesUpAfter = 3000;
    struct Case {
        const char* what;
        std::function<void(CXTPTreeCtrl&)> walk;
    };
    const Case cases[] = {
        {"SelectAll", [](CXTPTreeCtrl& tree) { tree.SelectAll(TRUE); }},
        {"SelectAllExcept", [](CXTPTreeCtrl& tree) { tree.SelectAllExcept(TRUE, nullptr); }},
        {"SelectRect",
         [](CXTPTreeCtrl& tree) {
             CXTPTreeItemList atStart;
             tree.SelectRect(CRect(0, 0, 300, 320), 0, atStart);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree.DeleteAllItems();
        for (int i = 0; i < kItems; ++i)
            tree.InsertItem(std::to_wstring(i).c_str(), TVI_ROOT);
        tree.SelectAll(FALSE);
        host.changing = 0;
        int replaced = 0;
        host.answer = [&](const NMTREEVIEWW& notify) {
            if (host.changing > kOwnerGivesUpAfter)
                return true;
            HTREEITEM item = notify.itemNew.hItem;
            HTREEITEM before = tree.GetNextItem(item, TVGN_PREVIOUS);
            tree.DeleteItem(item);
            tree.InsertItem((L"new " + std::to_wstring(++replaced)).c_str(), TVI_ROOT, before ? before : TVI_FIRST);
            return true;
        };
        c.walk(tree);
        host.answer = nullptr;
        EXPECT_GT(host.changing, 0);
        EXPECT_LE(host.changing, 2 * kItems + 2) << "the walk went on with the owner's new items";
        EXPECT_EQ(static_cast<UINT>(kItems), tree.GetCount());
        EXPECT_TRUE(Selected().empty());
    }
}

namespace {

// Removes the victim in its answer to the first selection notice, and at once puts a new item in
// under the freed handle.
class ReplacingHost : public treetest::TreeHost {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY && victim && !replacement &&
            reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(TVN_SELCHANGINGW)) {
            ::SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(victim));
            // The freed handle need not be the next one given out (a heap that checks frees keeps
            // freed blocks back for a while): new items are put in and taken out again until it
            // comes back.
            for (int i = 0; i < 5000 && replacement != victim; ++i) {
                if (replacement)
                    ::SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(replacement));
                TVINSERTSTRUCTW insert{};
                insert.hParent = TVI_ROOT;
                insert.hInsertAfter = TVI_LAST;
                insert.item.mask = TVIF_TEXT;
                insert.item.pszText = const_cast<wchar_t*>(L"Delta");
                replacement =
                    reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
            }
        }
        return TreeHost::WindowProc(message, wParam, lParam);
    }

    HWND tree = nullptr;    // not owned
    HTREEITEM victim = nullptr;
    HTREEITEM replacement = nullptr;
};

}    // namespace

TEST(TreeOwnerAnswers, Bug_AnItemRemovedDuringACtrlMarqueeIsNotGivenBackUnderItsReusedHandle)
{
    // Charlie is selected when a Ctrl marquee starts: the marquee keeps it, to select it again
    // whenever the rectangle does not cover it. The owner removes Charlie in its answer to the
    // rectangle's first selection and adds Delta, which the platform gives Charlie's freed handle.
    // Delta was never selected and the rectangle never covers it: it stays unselected.
    ReplacingHost host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"tree host", WS_POPUP | WS_VISIBLE, 60, 60, 320, 420,
                              nullptr, nullptr));
    CXTPTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_SHOWSELALWAYS, CRect(0, 0, 300, 320), &host, 100));
    tree.EnableMultiSelect(TRUE);
    std::map<std::wstring, HTREEITEM> items;
    for (const wchar_t* label : {L"Alpha", L"Bravo", L"Charlie"})
        items[label] = tree.InsertItem(label, TVI_ROOT);
    const HWND window = tree.GetSafeHwnd();
    ASSERT_TRUE(testsupport::BringToForeground(host.GetSafeHwnd()));
    tree.SetFocus();
    testsupport::PumpPending();
    tree.SelectAll(FALSE);
    ASSERT_TRUE(tree.SetItemState(items[L"Charlie"], TVIS_SELECTED, TVIS_SELECTED));
    host.tree = window;
    host.victim = items[L"Charlie"];

    auto rowMiddle = [&](const wchar_t* label) {
        const RECT rect = treetest::ItemRect(window, items[label], FALSE);
        return (rect.top + rect.bottom) / 2;
    };
    POINT start{280, rowMiddle(L"Alpha")}, end{5, rowMiddle(L"Bravo")};
    ::ClientToScreen(window, &start);
    ::ClientToScreen(window, &end);
    ASSERT_TRUE(treetest::SettlePointerAt(start));
    ASSERT_TRUE(Drive([&](HeldInput& input) -> const char* {
        if (!input.KeyDown(VK_CONTROL) || !input.Press(MouseButton::Left))
            return "the press with Ctrl";
        testsupport::MovePointerTo({start.x - 20, start.y + 5});
        if (!MoveUntil(end, [&] { return SelectedFromDriver(window, items[L"Bravo"]); }))
            return "waiting for the rectangle to reach \"Bravo\"";
        return input.Release(MouseButton::Left) && input.KeyUp(VK_CONTROL) ? nullptr : "the release";
    }));
    ASSERT_TRUE(PumpUntil([] { return ::GetCapture() == nullptr; }));
    ASSERT_NE(nullptr, host.replacement) << "the owner was never asked";
    // (Wine's tree gives a freed handle back within a few inserts; without that the case is not reached)
    ASSERT_EQ(items[L"Charlie"], host.replacement) << "the platform never gave the removed item's handle back";
    EXPECT_EQ(Labels({L"Alpha", L"Bravo"}), [&] {
        Labels labels;
        for (HTREEITEM h = tree.GetFirstSelectedItem(); h; h = tree.GetNextSelectedItem(h))
            labels.push_back(std::wstring(static_cast<const wchar_t*>(tree.CTreeCtrl::GetItemText(h))));
        return labels;
    }()) << "the new item took the removed one's place in the marquee's list";
    host.DestroyWindow();
    testsupport::PumpPending();
}
