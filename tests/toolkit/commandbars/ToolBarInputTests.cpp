// Toolbars dragged by real input: by their grippers between the dock bars and floating, onto each
// other, with Esc in the middle, to the edge of the screen, and docked back by a double click.

#include "ToolBarTestSupport.h"

#include "tests/support/TestSupport.h"
#include "toolkit/foundation/XTPToolTipContext.h"

#include <atomic>
#include <functional>
#include <thread>

using namespace testsupport;

namespace {

class ToolBarInputTest : public ToolBarFrameTest {
protected:
    void SetUp() override
    {
        ToolBarFrameTest::SetUp();
        ASSERT_TRUE(BringToForeground(frame->GetSafeHwnd()));
    }

    // Presses the left button at the screen point and runs the hand on a thread of its own once
    // the bar holds the capture (the drag loop runs on this thread until the button is let go);
    // the hand's last step lets go, unless it did itself.
    void Drag(CXTPToolBar* bar, POINT from, const std::function<void()>& hand)
    {
        ASSERT_TRUE(MovePointerTo(from));
        // (the hand lets go where it last put the pointer: Wine may hand the loop a late echo of
        // an earlier step, which moves the pointer back for a moment, and a release there would
        // end the drag there)
        ASSERT_TRUE(HoldLeftButtonWhile(bar->GetSafeHwnd(), hand));
        ASSERT_TRUE(PumpUntil([&] { return ::GetCapture() == nullptr; }));
        PumpPending();
    }
    // Moves in a few steps, each taken by the loop before the next, then holds the pointer at the
    // end until settled() (read from the hand's thread: window rectangles and styles) holds.
    static void MoveInSteps(POINT from, POINT to, const std::function<bool()>& settled, int steps = 4)
    {
        for (int i = 1; i <= steps; ++i)
            MovePointerTo({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
        // Wine may hand the loop a late echo of an earlier step after the last one: then the
        // pointer goes a pixel aside and back, which the loop follows to the end point again.
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (WaitWithPointerAt(to, settled, 3000)) {
                MovePointerTo(to);
                if (settled())
                    return;
            }
            MovePointerTo({to.x - 1, to.y});
            MovePointerTo(to);
        }
    }
    // Two clicks at the point, sent at once so that they make a double click.
    static bool DoubleClickAt(POINT screen)
    {
        if (!MovePointerTo(screen))
            return false;
        INPUT clicks[4] = {};
        for (int i = 0; i < 4; ++i) {
            clicks[i].type = INPUT_MOUSE;
            clicks[i].mi.dwFlags = i % 2 == 0 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
        }
        return ::SendInput(4, clicks, sizeof(INPUT)) == 4;
    }
    static bool IsPopup(HWND window) { return (::GetWindowLongW(window, GWL_STYLE) & WS_POPUP) != 0; }
    // A point of the gripper of a docked bar, or of the caption of a floating one, on screen.
    static POINT GripPoint(CXTPToolBar* bar)
    {
        CRect client;
        bar->GetClientRect(&client);
        POINT point;
        if (bar->IsFloating())
            point = {5, 5};
        else if (bar->GetPosition() == xtpBarLeft || bar->GetPosition() == xtpBarRight)
            point = {client.Width() / 2, 3};
        else
            point = {3, client.Height() / 2};
        ::ClientToScreen(bar->GetSafeHwnd(), &point);
        return point;
    }
    CRect FrameClientOnScreen() const
    {
        CRect client;
        frame->GetClientRect(&client);
        frame->ClientToScreen(&client);
        return client;
    }
};

TEST_F(ToolBarInputTest, GripperDragsABarToTheLeftDockBarThenFloatingThenBackToTheTop)
{
    AddBar(L"Other", 3);
    CXTPToolBar* bar = AddBar(L"Moving", 4);
    ASSERT_NE(nullptr, bar);
    const CRect client = FrameClientOnScreen();
    CXTPDockBar* top = commandBars->GetDockBar(0);
    CXTPDockBar* left = commandBars->GetDockBar(2);

    // To the left side, half-way down.
    POINT from = GripPoint(bar);
    POINT to{client.left + 4, client.top + client.Height() / 2};
    const HWND window = bar->GetSafeHwnd();
    Drag(bar, from, [&] { MoveInSteps(from, to, [&] { return ::GetParent(window) == left->GetSafeHwnd(); }); });
    EXPECT_EQ(left, bar->GetDockBar());
    EXPECT_EQ(xtpBarLeft, bar->GetPosition());
    EXPECT_EQ(left->GetSafeHwnd(), ::GetParent(bar->GetSafeHwnd()));
    EXPECT_EQ(std::vector<std::vector<CXTPToolBar*>>{{bar}}, Rows(left));
    EXPECT_EQ(-1, top->FindBar(bar));
    CRect rect = ScreenRect(bar);
    EXPECT_GT(rect.Height(), rect.Width()) << "runs down the side";
    CRect leftRect = ScreenRect(left);
    EXPECT_EQ(rect.Width(), leftRect.Width()) << "the dock bar is as wide as its bar";
    EXPECT_TRUE(leftRect.PtInRect(rect.TopLeft()));

    // Into the middle of the frame: floating there, the pointer on the bar.
    from = GripPoint(bar);
    to = {client.CenterPoint().x, client.CenterPoint().y};
    Drag(bar, from, [&] { MoveInSteps(from, to, [&] { return IsPopup(window) && ScreenRect(bar).PtInRect(to); }); });
    EXPECT_TRUE(bar->IsFloating());
    EXPECT_EQ(nullptr, bar->GetDockBar());
    EXPECT_EQ(-1, left->FindBar(bar));
    EXPECT_TRUE(bar->GetStyle() & WS_POPUP);
    EXPECT_EQ(frame->GetSafeHwnd(), ::GetWindow(bar->GetSafeHwnd(), GW_OWNER));
    rect = ScreenRect(bar);
    EXPECT_TRUE(rect.PtInRect(to));
    EXPECT_GT(rect.Width(), rect.Height()) << "one row";
    EXPECT_EQ(0, ScreenRect(left).Width()) << "the empty left dock bar gives its strip back";
    EXPECT_EQ(CPoint(rect.TopLeft()), bar->GetDockContext()->GetRememberedFloatPos());

    // By the caption back onto the top dock bar: near it, it docks in a row of its own under the
    // other bar's (the floating shape is taller); moved up, it joins the other bar's row.
    from = GripPoint(bar);
    const CRect other = ScreenRect(commandBars->GetAt(0));
    to = {other.right + 60, other.bottom + 12};
    Drag(bar, from, [&] {
        MoveInSteps(from, to, [&] { return ::GetParent(window) == top->GetSafeHwnd(); });
        const POINT up{to.x, other.top + 2};
        MovePointerTo(up);
        WaitWithPointerAt(up, [&] { return ScreenRect(bar).top == other.top; });
    });
    EXPECT_EQ(top, bar->GetDockBar());
    EXPECT_EQ(xtpBarTop, bar->GetPosition());
    EXPECT_TRUE(bar->GetStyle() & WS_CHILD);
    EXPECT_EQ(top->GetSafeHwnd(), ::GetParent(bar->GetSafeHwnd()));
    rect = ScreenRect(bar);
    EXPECT_EQ(other.top, rect.top) << "in the other bar's row";
    EXPECT_GE(rect.left, other.right);
    EXPECT_EQ(1u, Rows(top).size());
}

TEST_F(ToolBarInputTest, ABarDraggedOntoAnotherInItsRowIsPushedRightOfIt)
{
    CXTPToolBar* first = AddBar(L"First", 3);
    CXTPToolBar* second = AddBar(L"Second", 3);
    ASSERT_TRUE(first && second);
    CXTPDockBar* top = commandBars->GetDockBar(0);
    // The second bar to the first row, far right, then dragged onto the first bar's right half.
    POINT from = GripPoint(second);
    const CRect a = ScreenRect(first);
    POINT to{a.right + 150, a.CenterPoint().y};
    Drag(second, from, [&] { MoveInSteps(from, to, [&] { return ScreenRect(second).left == a.right + 147; }); });
    ASSERT_EQ(1u, Rows(top).size());
    ASSERT_EQ(a.right + 150 - 3, ScreenRect(second).left) << "where it was dropped";

    from = GripPoint(second);
    to = {a.right - 10, a.CenterPoint().y};
    Drag(second, from, [&] { MoveInSteps(from, to, [&] { return ScreenRect(second).left == a.right; }); });
    const CRect b = ScreenRect(second);
    EXPECT_EQ(a, ScreenRect(first)) << "the first bar stays";
    EXPECT_EQ(a.right, b.left);
    EXPECT_EQ(a.top, b.top);
    EXPECT_EQ(1u, Rows(top).size());
}

TEST_F(ToolBarInputTest, EscapeEndsADragWhereTheLastMoveLeftTheBar)
{
    CXTPToolBar* bar = AddBar(L"Floating", 3, xtpBarFloating);
    ASSERT_NE(nullptr, bar);
    const CRect client = FrameClientOnScreen();
    bar->SetWindowPos(nullptr, client.left + 150, client.top + 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const CRect start = ScreenRect(bar);
    const POINT from = GripPoint(bar);
    const POINT last{from.x + 60, from.y + 50};
    const DWORD loopThread = ::GetCurrentThreadId();
    CRect atEscape;
    Drag(bar, from, [&] {
        MoveInSteps(
            from, last, [&] { return ScreenRect(bar).TopLeft() == CPoint(start.left + 60, start.top + 50); }, 3);
        PressKeys({VK_ESCAPE});
        // (the loop's thread lets the capture go; this thread's own capture is always none)
        WaitFor(
            [&] {
                GUITHREADINFO info{};
                info.cbSize = sizeof(info);
                return ::GetGUIThreadInfo(loopThread, &info) && info.hwndCapture == nullptr;
            },
            kGuiTimeoutMs);
        atEscape = ScreenRect(bar);
        // After the loop, moves no longer drag.
        MovePointerTo({last.x + 40, last.y});
    });
    const CRect end = ScreenRect(bar);
    EXPECT_EQ(start.left + 60, end.left);
    EXPECT_EQ(start.top + 50, end.top);
    EXPECT_EQ(atEscape, end);
    EXPECT_TRUE(bar->IsFloating());
}

// The mouse loops of a toolbar (its drag, a held button) dispatch what they do not take as it
// comes: a letter typed meanwhile reaches the focused window as its key down and up, with no
// character made of it.
TEST_F(ToolBarInputTest, AKeyTypedInsideABarsMouseLoopIsDispatchedUntranslated)
{
    CXTPToolBar* bar = AddBar(L"Floating", 3, xtpBarFloating);
    ASSERT_NE(nullptr, bar);
    const CRect client = FrameClientOnScreen();
    bar->SetWindowPos(nullptr, client.left + 150, client.top + 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const struct {
        const char* loop;
        std::function<POINT()> from;
    } loops[] = {
        {"the drag", [&] { return GripPoint(bar); }},
        {"a held button",
         [&] {
             const CRect rect = bar->GetControl(0)->GetRect();
             POINT point = {rect.CenterPoint().x, rect.CenterPoint().y};
             ::ClientToScreen(bar->GetSafeHwnd(), &point);
             return point;
         }},
    };
    for (const auto& loop : loops) {
        SCOPED_TRACE(loop.loop);
        KeyCountingEdit edit;
        ASSERT_TRUE(edit.Make(frame->GetSafeHwnd()));
        const POINT from = loop.from();
        Drag(bar, from, [&] {
            PressKeys({'A'});
            WaitFor([&] { return edit.keyUps.load() > 0; }, kGuiTimeoutMs);
        });
        EXPECT_EQ(1, edit.keyUps.load()) << "the key never reached the focused window";
        EXPECT_EQ(0, edit.chars.load()) << "the loop made a character of the key";
    }
}

// The release carries the pointer's last place, and the system need not send a move before it: a
// drag whose only report of the new place is the release ends with the bar there.
TEST_F(ToolBarInputTest, Bug_ADragEndsWhereTheButtonWentUpWithNoMoveBeforeIt)
{
    CXTPToolBar* bar = AddBar(L"Floating", 3, xtpBarFloating);
    ASSERT_NE(nullptr, bar);
    const CRect client = FrameClientOnScreen();
    bar->SetWindowPos(nullptr, client.left + 150, client.top + 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpPending();
    const CRect start = ScreenRect(bar);
    const POINT from = GripPoint(bar);
    // The pointer rests at the press: a move the capture may bring changes nothing.
    ASSERT_TRUE(MovePointerTo(from));
    PumpPending();
    POINT press = from;
    ::ScreenToClient(bar->GetSafeHwnd(), &press);
    ::PostMessageW(bar->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(press.x + 60, press.y + 50));
    ::SendMessageW(bar->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    EXPECT_EQ(nullptr, ::GetCapture());
    PumpPending();
    EXPECT_EQ(CPoint(start.left + 60, start.top + 50), ScreenRect(bar).TopLeft());
    EXPECT_TRUE(bar->IsFloating());
}

TEST_F(ToolBarInputTest, AFloatingBarDraggedToTheScreenCornerKeepsTenPixelsOnTheWorkArea)
{
    CXTPToolBar* bar = AddBar(L"Floating", 3, xtpBarFloating);
    ASSERT_NE(nullptr, bar);
    const CRect client = FrameClientOnScreen();
    bar->SetWindowPos(nullptr, client.left + 150, client.top + 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const CRect work = CXTPDockContext::WorkAreaAt(client.CenterPoint());
    const POINT from = GripPoint(bar);
    // (a few pixels in: Wine rounds moves onto the screen's last pixels unreliably; grabbed 5
    // pixels into the caption, the bar would still leave less than 10 pixels there)
    const POINT corner{work.right - 3, work.bottom - 3};
    const CPoint kept(work.right - XTP_KEEP_ON_WORKAREA, work.bottom - XTP_KEEP_ON_WORKAREA);
    Drag(bar, from, [&] { MoveInSteps(from, corner, [&] { return ScreenRect(bar).TopLeft() == kept; }); });
    const CRect rect = ScreenRect(bar);
    EXPECT_EQ(work.right - XTP_KEEP_ON_WORKAREA, rect.left);
    EXPECT_EQ(work.bottom - XTP_KEEP_ON_WORKAREA, rect.top);
    EXPECT_TRUE(bar->IsFloating());
}

TEST_F(ToolBarInputTest, DoubleClickDocksAFloatingBarWhereItWasDockedAndFloatsOnlyWithTheOption)
{
    AddBar(L"Other", 3);
    CXTPToolBar* bar = AddBar(L"Moving", 3);
    ASSERT_NE(nullptr, bar);
    CXTPDockBar* top = commandBars->GetDockBar(0);
    // Into the first row, right of the other bar: that is where it belongs from now on.
    const CRect other = ScreenRect(commandBars->GetAt(0));
    POINT from = GripPoint(bar);
    POINT to{other.right + 80, other.CenterPoint().y};
    Drag(bar, from, [&] { MoveInSteps(from, to, [&] { return ScreenRect(bar).top == other.top; }); });
    const CRect docked = ScreenRect(bar);
    ASSERT_EQ(other.top, docked.top);

    // A double click on the gripper does nothing without DblClickFloat.
    const POINT grip = GripPoint(bar);
    ASSERT_TRUE(DoubleClickAt(grip));
    ASSERT_TRUE(PumpUntil([&] { return ::GetCapture() == nullptr && !(::GetAsyncKeyState(VK_LBUTTON) & 0x8000); }));
    PumpPending();
    EXPECT_EQ(top, bar->GetDockBar());
    EXPECT_EQ(docked, ScreenRect(bar));

    // Floated by a drag, docked back by a double click on its caption.
    const CRect client = FrameClientOnScreen();
    from = GripPoint(bar);
    to = {client.CenterPoint().x, client.CenterPoint().y + 40};
    const HWND window = bar->GetSafeHwnd();
    Drag(bar, from, [&] { MoveInSteps(from, to, [&] { return IsPopup(window) && ScreenRect(bar).PtInRect(to); }); });
    ASSERT_TRUE(bar->IsFloating());
    const POINT caption = GripPoint(bar);
    // Now and then Wine restacks the frame above its new owned popup after the drag (the press
    // that started it on the docked bar raises the frame late); the bar is brought up again the way
    // a click on it would.
    if (::WindowFromPoint(caption) != bar->GetSafeHwnd())
        ::SetWindowPos(bar->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE(PumpUntil([&] { return ::WindowFromPoint(caption) == bar->GetSafeHwnd(); }));
    ASSERT_TRUE(DoubleClickAt(caption));
    ASSERT_TRUE(PumpUntil([&] { return !bar->IsFloating(); }));
    PumpPending();
    EXPECT_EQ(top, bar->GetDockBar());
    EXPECT_EQ(docked, ScreenRect(bar));

    // With the option a double click floats it where it last floated.
    commandBars->GetCommandBarsOptions()->bDblClickFloat = TRUE;
    const CPoint floated = bar->GetDockContext()->GetRememberedFloatPos();
    const POINT again = GripPoint(bar);
    ASSERT_TRUE(DoubleClickAt(again));
    ASSERT_TRUE(PumpUntil([&] { return bar->IsFloating(); }));
    EXPECT_EQ(floated, CPoint(ScreenRect(bar).TopLeft()));
}

TEST_F(ToolBarInputTest, DraggingAFloatingBarsRightEdgeRewrapsItKeepingItsLeftEdge)
{
    CXTPToolBar* bar = AddBar(L"Floating", 6, xtpBarFloating);
    ASSERT_NE(nullptr, bar);
    const CRect client = FrameClientOnScreen();
    bar->SetWindowPos(nullptr, client.left + 100, client.top + 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const CRect before = ScreenRect(bar);
    const POINT edge{before.right - 2, before.CenterPoint().y};
    ASSERT_EQ(HTRIGHT, bar->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(edge.x, edge.y)));
    const POINT to{before.left + before.Width() / 2, edge.y};
    Drag(bar, edge, [&] { MoveInSteps(edge, to, [&] { return ScreenRect(bar).Width() <= before.Width() / 2 + 2; }, 2); });
    const CRect after = ScreenRect(bar);
    EXPECT_EQ(before.TopLeft(), after.TopLeft());
    EXPECT_LE(after.Width(), before.Width() / 2 + 2);
    EXPECT_GT(after.Height(), before.Height()) << "the buttons wrapped to more rows";
    EXPECT_EQ(after.Width(), bar->GetMRUWidth()) << "remembered for the next floating layout";
    EXPECT_TRUE(bar->IsFloating());
}

} // namespace

TEST_F(ToolBarInputTest, Bug_AFrameClosedInsideABarsMouseLoopIsNotTouchedAfterIt)
{
    // Each loop runs on this thread while the button is held; a close posted to the frame meanwhile
    // is dispatched by the loop and destroys the frame, its command bars and the bar. What the loop
    // or its caller touches afterwards crashes under the heap check.
    struct Case {
        const char* what;
        int position;
        bool onButton;   // a button's press loop; else the gripper's drag loop
    };
    const Case cases[] = {
        {"the drag of a docked bar by its gripper", xtpBarTop, false},
        {"the drag of a floating bar by its caption", xtpBarFloating, false},
        {"a toolbar button held down", xtpBarTop, true},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!first) {
            ASSERT_NO_FATAL_FAILURE(SetUp());
        }
        first = false;
        CXTPToolBar* bar = AddBar(L"Closing", 3, c.position);
        ASSERT_NE(nullptr, bar);
        if (c.position == xtpBarFloating) {
            const CRect client = FrameClientOnScreen();
            bar->SetWindowPos(nullptr, client.left + 150, client.top + 120, 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            PumpPending();
        }
        POINT at = GripPoint(bar);
        if (c.onButton) {
            const CRect button = bar->GetControl(1)->GetRect();
            at = button.CenterPoint();
            ::ClientToScreen(bar->GetSafeHwnd(), &at);
        }
        const HWND frameWindow = frame->GetSafeHwnd();
        Drag(bar, at, [&] {
            ::PostMessageW(frameWindow, WM_CLOSE, 0, 0);
            WaitFor([&] { return !::IsWindow(frameWindow); }, kGuiTimeoutMs);
        });
        EXPECT_FALSE(::IsWindow(frameWindow)) << "the close went through inside the loop";
        frame = nullptr;   // deleted itself with its window
    }
}

// With the accelerator tips on, the tip of a docked button names its key: the button's own
// shortcut text when it has one, else the key the frame's accelerator table gives its command.
TEST_F(ToolBarInputTest, AHoveredButtonsTipNamesTheKeyOfItsCommand)
{
    CXTPToolBar* bar = AddBar(L"Tips", 3);
    ASSERT_NE(nullptr, bar);
    bar->GetControls()->GetAt(1)->SetTooltip(L"Second");
    bar->GetControls()->GetAt(2)->SetTooltip(L"Third");
    bar->GetControls()->GetAt(2)->SetShortcutText(L"F9");
    commandBars->GetCommandBarsOptions()->bToolBarAccelTips = TRUE;
    ACCEL accels[] = {{FVIRTKEY | FCONTROL, 'K', 7002}, {FVIRTKEY, VK_F5, 7003}};
    HACCEL table = ::CreateAcceleratorTableW(accels, 2);
    ASSERT_NE(nullptr, table);
    struct Restore {
        CBarSampleFrame* frame;
        HACCEL original, table;
        ~Restore()
        {
            frame->m_hAccelTable = original;
            ::DestroyAcceleratorTable(table);
        }
    } restore{frame, frame->m_hAccelTable, table};
    frame->m_hAccelTable = table;
    CXTPToolTipContext* tips = commandBars->GetToolTipContext();
    ASSERT_NE(nullptr, tips);
    tips->SetStyle(xtpToolTipOffice);
    const auto shownTip = [&] { return ShownTipText(tips); };
    const struct {
        int index;
        const wchar_t* tip;
    } cases[] = {{1, L"Second (Ctrl+K)"}, {2, L"Third (F9)"}};
    for (const auto& c : cases) {
        const POINT centre = bar->GetControls()->GetAt(c.index)->GetRect().CenterPoint();
        ASSERT_TRUE(MovePointerToClient(bar->GetSafeHwnd(), centre));
        PumpPending();
        ASSERT_TRUE(MovePointerToClient(bar->GetSafeHwnd(), {centre.x + 1, centre.y}));
        EXPECT_TRUE(PumpUntil([&] { return shownTip() == c.tip; }))
            << "the tip shows \"" << Utf8(shownTip()) << "\"";
    }
}
