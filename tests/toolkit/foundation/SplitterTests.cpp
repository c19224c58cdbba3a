// The themed splitter in a real frame: a 1 x 3 splitter of views (or a dynamic one with split
// boxes) under Xvfb, driven by SendInput. The desktop's full-drag setting is answered through the
// splitter's reader, never changed for the prefix (other GUI tests run beside these). The tests
// read back what Windows reports (ids, rectangles, visibility, hit codes, cursors) and then the
// pixels the splitter prints through WM_PRINTCLIENT, in colours read from the system.

#include "framework/window/Document.h"
#include "framework/window/FrameWnd.h"
#include "framework/window/View.h"
#include "framework/window/WinApp.h"
#include "toolkit/foundation/XTPAuxData.h"
#include "toolkit/foundation/XTPButton.h"
#include "toolkit/foundation/XTPSplitterWnd.h"
#include "toolkit/foundation/XTPSplitterWndTheme.h"

#include "tests/support/DibCanvas.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

using testsupport::BringToForeground;
using testsupport::DibCanvas;
using testsupport::MouseButton;
using testsupport::MovePointerTo;
using testsupport::PressButton;
using testsupport::PumpUntil;

namespace {

// Global because the full-drag reader installed in OnCreateClient is a lambda with no captures.
// SetUp resets it to TRUE, and a test that wants the other answer sets it before Open. The
// splitter keeps the value it read until WM_SETTINGCHANGE makes it read again.
BOOL g_fullDrag = TRUE;       // what the splitter's reader answers
// Open sets this before the frame is created, because OnCreateClient reads it then. TearDown
// clears it so the next test gets the static 1 x 3 layout.
bool g_dynamic = false;       // the next frame holds a dynamic 1 x 2 splitter
// Raised by the destructors of the three refusing view classes. SetUp zeroes it, and the
// ReplaceView case loop zeroes it again before each case so that exactly one deletion can be
// checked.
int g_viewsDeleted = 0;       // views of the failing classes that were deleted

// Formats a COLORREF as six hex digits, so a colour mismatch reads as text in the failure message.
// The COLORREF keeps red in the low byte, so RGB(173, 186, 206) prints as "CEBAAD". The 16-byte
// buffer holds any 32-bit value at 8 digits plus the terminator.
std::string Hex(COLORREF colour)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%06lX", static_cast<unsigned long>(colour));
    return text;
}

// Each fixture instance owns one application object as a member, so it is built before SetUp calls
// AfxWinInit.
class CSplitTestApp : public CWinApp {
public:
    CSplitTestApp() : CWinApp(L"Splitter Tests") {}
};

// Only serves as the context's current document, so a view made later can be checked to be
// attached to it.
class CSplitDoc : public CDocument {
    DECLARE_DYNCREATE(CSplitDoc)
};
IMPLEMENT_DYNCREATE(CSplitDoc, CDocument)

class CPaneView : public CView {
    DECLARE_DYNCREATE(CPaneView)
public:
    // Counts OnInitialUpdate calls; the ReplaceView test expects a replacement view to get exactly
    // one.
    int initialUpdates = 0;
    // Draws nothing, so a pane adds no pixels of its own between the splitter's bars.
    void OnDraw(CDC*) override {}
    // Counts the call, then forwards it so the base view's initial update still runs.
    void OnInitialUpdate() override
    {
        ++initialUpdates;
        CView::OnInitialUpdate();
    }
};
IMPLEMENT_DYNCREATE(CPaneView, CView)

class CAltView : public CPaneView {
    // A separate runtime class, so ReplaceView sees a class different from the one shown and
    // dynamic_cast can pick the new view out.
    DECLARE_DYNCREATE(CAltView)
};
IMPLEMENT_DYNCREATE(CAltView, CPaneView)

// Views whose window cannot be made, each in another way.
class CRefusingView : public CView {
    DECLARE_DYNCREATE(CRefusingView)
public:
    // Each deletion is counted; a failed ReplaceView must delete the view it made once, and only
    // once.
    ~CRefusingView() override { ++g_viewsDeleted; }
    void OnDraw(CDC*) override {}
    // Returning FALSE stops creation before any window exists.
    BOOL PreCreateWindow(CREATESTRUCTW&) override { return FALSE; }
};
IMPLEMENT_DYNCREATE(CRefusingView, CView)

class CNoClassView : public CView {
    DECLARE_DYNCREATE(CNoClassView)
public:
    ~CNoClassView() override { ++g_viewsDeleted; }
    void OnDraw(CDC*) override {}
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override
    {
        // Names a window class that nothing in these tests registers, so creating the window fails
        // inside the system call.
        cs.lpszClass = L"TarnwickNoSuchSplitterViewClass";
        return TRUE;
    }
};
IMPLEMENT_DYNCREATE(CNoClassView, CView)

class CFailingCreateView : public CView {
    DECLARE_DYNCREATE(CFailingCreateView)
public:
    ~CFailingCreateView() override { ++g_viewsDeleted; }
    void OnDraw(CDC*) override {}

protected:
    // Returning -1 from WM_CREATE aborts creation after the window has begun to exist. It is
    // reached through ON_WM_CREATE in the message map, not as an override.
    int OnCreate(LPCREATESTRUCTW) { return -1; }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CFailingCreateView, CView)
BEGIN_MESSAGE_MAP(CFailingCreateView, CView)
    ON_WM_CREATE()
END_MESSAGE_MAP()

// Records the tracker feedback it draws.
class CRecordingSplitter : public CXTPSplitterWnd {
public:
    // Every rectangle handed to DrawTracker, in order. Tests count them, and read the first and
    // the last.
    std::vector<CRect> trackers;
    // Records the rectangle, then calls the base, so the tracker still appears on screen for the
    // pixel captures.
    void DrawTracker(const CRect& rect, HBRUSH hBrush) override
    {
        trackers.push_back(rect);
        CXTPSplitterWnd::DrawTracker(rect, hBrush);
    }
    using CSplitterWnd::m_cxBorder;
};

class CSplitFrame : public CFrameWnd {
public:
    // The splitter is a member of the frame, so its window lives and dies with the frame's.
    CRecordingSplitter splitter;

protected:
    // The reader is installed before the splitter is made, so the first full-drag answer already
    // comes from g_fullDrag. The dynamic form lets the context's view class make the first pane.
    // The static form chains with && and fails at the first step that fails.
    BOOL OnCreateClient(LPCREATESTRUCTW, CCreateContext* pContext) override
    {
        splitter.SetFullDragReader([] { return g_fullDrag; });
        if (g_dynamic)
            return splitter.Create(this, 1, 2, CSize(10, 10), pContext);
        return splitter.CreateStatic(this, 1, 3) &&
               splitter.CreateView(0, 0, RUNTIME_CLASS(CPaneView), CSize(150, 100), pContext) &&
               splitter.CreateView(0, 1, RUNTIME_CLASS(CPaneView), CSize(150, 100), pContext) &&
               splitter.CreateView(0, 2, RUNTIME_CLASS(CPaneView), CSize(100, 100), pContext);
    }
};

// Maps the child's screen rectangle into the parent's client coordinates by passing the CRect as
// two POINTs. For example, a pane at screen x 250 inside a splitter whose client origin is at
// screen x 50 gets left 200.
CRect RectIn(HWND parent, HWND child)
{
    CRect rect;
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Converts a client point of a window to screen coordinates, the form that MovePointerTo and
// WM_NCHITTEST take.
POINT ToScreen(HWND window, POINT client)
{
    ::ClientToScreen(window, &client);
    return client;
}

// The high bit of GetAsyncKeyState reports the button's physical state now, so it follows
// SendInput without waiting for queued messages.
bool ButtonDown()
{
    return (::GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
}

class SplitterTest : public ::testing::Test {
protected:
    CSplitTestApp app;
    CSplitFrame* frame = nullptr;
    CSplitDoc* doc = nullptr;

    // Resets the globals a previous test may have changed, before the framework is initialised for
    // this one.
    void SetUp() override
    {
        g_fullDrag = TRUE;
        g_viewsDeleted = 0;
        ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
    }
    // A test that failed mid-drag may leave the button down. It is released here, so later GUI
    // tests do not start with a pressed button. The frame is destroyed only if its window still
    // exists, since some tests destroy it themselves and null the pointer.
    void TearDown() override
    {
        if (ButtonDown())
            PressButton(MouseButton::Left, false);
        if (frame && frame->m_hWnd)
            frame->DestroyWindow();
        // Frees the temporary CWnd wrappers made by FromHandle during the test.
        AfxDeleteTempMaps();
        g_dynamic = false;
    }
    void Open(bool dynamic = false)
    {
        g_dynamic = dynamic;
        doc = new CSplitDoc();
        // CPaneView here is what the dynamic splitter uses for its first pane. The static layout
        // names its classes itself.
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CPaneView);
        context.m_pCurrentDoc = doc;
        frame = new CSplitFrame();
        // An outer size of 640 x 400 leaves room for the static columns of 150, 150 and 100.
        ASSERT_TRUE(frame->Create(nullptr, L"Splitter tests", WS_OVERLAPPEDWINDOW, CRect(40, 40, 680, 440), nullptr,
                                  nullptr, 0, &context));
        // Sends the views their initial update, so each CPaneView starts with initialUpdates at 1.
        frame->InitialUpdateFrame(doc, TRUE);
        frame->ShowWindow(SW_SHOW);
        // Input sent with SendInput reaches only the foreground window's thread, so the frame must
        // be in front first.
        ASSERT_TRUE(BringToForeground(frame->m_hWnd));
        // Showing is asynchronous under the pumped loop, so the helper waits until the splitter
        // itself is visible.
        ASSERT_TRUE(PumpUntil([&] { return ::IsWindowVisible(Splitter().m_hWnd) != FALSE; }));
    }
    CRecordingSplitter& Splitter() { return frame->splitter; }
    // Finds a pane by the dialog id the splitter gives to that row and column. A parked pane, or
    // one whose id was cleared, is not found here.
    HWND Pane(int row, int col) { return ::GetDlgItem(Splitter().m_hWnd, Splitter().IdFromRowCol(row, col)); }
    // The pane's real window width, unlike ColumnSize, which is the splitter's recorded size.
    int PaneWidth(int col) { return RectIn(Splitter().m_hWnd, Pane(0, col)).Width(); }
    // The current size from GetColumnInfo; the minimum it also returns is ignored.
    int ColumnSize(int col)
    {
        int cur = 0, minimum = 0;
        Splitter().GetColumnInfo(col, cur, minimum);
        return cur;
    }
    // The splitter's own rectangle for a hit code, such as a bar between two columns.
    CRect BarRect(int ht)
    {
        CRect bar;
        Splitter().GetHitRect(ht, bar);
        return bar;
    }
    // Presses the left button at a client point of the splitter. With tracking expected, waits
    // until the splitter has it: the framework's tracker takes its offset from where the pointer
    // is when the press is handled, so a move sent before that would be lost in the offset.
    bool PressAt(POINT client, bool tracking = true)
    {
        // Each step runs only if the one before succeeded. With tracking false, as on a fixed bar,
        // it waits for the button only.
        return MovePointerTo(ToScreen(Splitter().m_hWnd, client)) && PressButton(MouseButton::Left, true) &&
               PumpUntil(ButtonDown) && (!tracking || PumpUntil([&] { return Splitter().m_bTracking != FALSE; }));
    }
    // Moves the real pointer to a client point of the splitter.
    bool MoveTo(POINT client) { return MovePointerTo(ToScreen(Splitter().m_hWnd, client)); }
    // Waits for both the system's button-up and the splitter's end of tracking, so what follows
    // sees the finished drag.
    bool Release()
    {
        return PressButton(MouseButton::Left, false) && PumpUntil([] { return !ButtonDown(); }) &&
               PumpUntil([&] { return !Splitter().m_bTracking; });
    }
};

} // namespace

// ---- dragging ----

TEST_F(SplitterTest, FullWindowDragResizesThePanesAtEachMoveWithoutATracker)
{
    Open();
    // With g_fullDrag left TRUE and no style bits set, the drag resizes live.
    ASSERT_TRUE(Splitter().IsFullDragActive());
    const int before = ColumnSize(0);
    const int paneBefore = PaneWidth(0);
    // The first bar, between columns 0 and 1.
    const CRect bar = BarRect(CSplitterWnd::hSplitterBar1);
    // Confirms that the bar's centre hit-tests to that bar before a press relies on it.
    ASSERT_EQ(Splitter().HitTest(bar.CenterPoint()), CSplitterWnd::hSplitterBar1);

    const CPoint start = bar.CenterPoint();
    ASSERT_TRUE(PressAt(start));
    // The panes follow while the button is still down.
    ASSERT_TRUE(MoveTo({start.x + 30, start.y}));
    // Moves arrive through the message queue, so the width is polled until it has followed the
    // pointer.
    EXPECT_TRUE(PumpUntil([&] { return PaneWidth(0) == paneBefore + 30; })) << "width " << PaneWidth(0);
    EXPECT_TRUE(ButtonDown());
    EXPECT_TRUE(Splitter().m_bTracking);
    // The 20-pixel vertical part is ignored by a bar between columns; only the 60 across counts.
    ASSERT_TRUE(MoveTo({start.x + 60, start.y + 20}));
    EXPECT_TRUE(PumpUntil([&] { return PaneWidth(0) == paneBefore + 60; })) << "width " << PaneWidth(0);
    EXPECT_TRUE(Splitter().m_bTracking);
    ASSERT_TRUE(Release());

    // The recorded column size and the pane's real width both grow by the full 60.
    EXPECT_EQ(ColumnSize(0), before + 60);
    EXPECT_EQ(PaneWidth(0), paneBefore + 60);
    EXPECT_TRUE(Splitter().trackers.empty()) << "a full-window drag draws no tracker";
    // The drag must give up the mouse capture when it ends.
    EXPECT_EQ(::GetCapture(), nullptr);
}

// The release carries the pointer's last place, and the system need not send a move before it:
// a release 40 pixels on, with no move between, puts the bar there, dragged live or through the
// tracker.
TEST_F(SplitterTest, Bug_ADragEndsWhereTheButtonWentUpWithNoMoveBeforeIt)
{
    // Runs the same drag once live and once through the tracker; each pass opens its own frame.
    for (const BOOL fullDrag : {TRUE, FALSE}) {
        SCOPED_TRACE(fullDrag ? "live" : "tracker");
        // Set before Open, because the reader is consulted when the splitter is made.
        g_fullDrag = fullDrag;
        Open();
        ASSERT_EQ(Splitter().IsFullDragActive(), fullDrag);
        const int paneBefore = PaneWidth(0);
        const CPoint start = BarRect(CSplitterWnd::hSplitterBar1).CenterPoint();
        // The tracker takes its offset from where the pointer is when the press is handled.
        ASSERT_TRUE(MoveTo(start));
        // Lets the pointer move be handled before the press, since the tracker's offset comes from
        // the pointer's place at the press.
        testsupport::PumpPending();
        ::SendMessageW(Splitter().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(start.x, start.y));
        // SendMessage handles the press synchronously, so tracking is already on when it returns.
        ASSERT_TRUE(Splitter().m_bTracking);
        ::SendMessageW(Splitter().m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(start.x + 40, start.y));
        // The single release, sent with no move before it, ends tracking.
        EXPECT_FALSE(Splitter().m_bTracking);
        EXPECT_EQ(::GetCapture(), nullptr);
        testsupport::PumpPending();
        // The bar lands at the release's x, 40 pixels on.
        EXPECT_EQ(PaneWidth(0), paneBefore + 40);
        // Destroyed here so the next pass can open a frame with the other setting; the null
        // pointer keeps TearDown from destroying it a second time.
        frame->DestroyWindow();
        frame = nullptr;
        AfxDeleteTempMaps();
    }
}

// A second press while a bar is dragged (a second pointing device: a touch beside the mouse)
// changes nothing of the drag: the bar pressed first follows the pointer and is the one let go,
// and the bar under the second press is not dragged (its column keeps its width).
TEST_F(SplitterTest, Bug_APressWhileABarIsDraggedKeepsDraggingThatBar)
{
    Open();
    ASSERT_TRUE(Splitter().IsFullDragActive());
    const HWND splitter = Splitter().m_hWnd;
    const int paneBefore = PaneWidth(0);
    const int middleBefore = ColumnSize(1);
    const CPoint start = BarRect(CSplitterWnd::hSplitterBar1).CenterPoint();
    // The hit code after hSplitterBar1 is the bar between columns 1 and 2.
    const CPoint other = BarRect(CSplitterWnd::hSplitterBar1 + 1).CenterPoint();
    ASSERT_EQ(Splitter().HitTest(other), CSplitterWnd::hSplitterBar1 + 1);
    ASSERT_TRUE(MoveTo(start));
    testsupport::PumpPending();
    ::SendMessageW(splitter, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(start.x, start.y));
    // The first press starts tracking the first bar at once.
    ASSERT_TRUE(Splitter().m_bTracking);
    ::SendMessageW(splitter, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(other.x, other.y));
    ::SendMessageW(splitter, WM_LBUTTONUP, 0, MAKELPARAM(start.x + 30, start.y));
    // One release ends the drag, even after two presses.
    EXPECT_FALSE(Splitter().m_bTracking);
    testsupport::PumpPending();
    EXPECT_EQ(PaneWidth(0), paneBefore + 30) << "the bar pressed first followed the pointer";
    EXPECT_EQ(ColumnSize(1), middleBefore) << "the middle column keeps its width: the bar under the second press "
                                              "was not dragged";
}

// A drag that finds the capture gone at a move (taken without the notice reaching the splitter)
// ends there unaccepted, and that same move sets the sizing cursor of the bar under the pointer.
TEST_F(SplitterTest, AMoveThatFindsTheCaptureGoneEndsTheDragAndSetsTheBarsCursor)
{
    Open();
    ASSERT_TRUE(Splitter().IsFullDragActive());
    const int paneBefore = PaneWidth(0);
    const CPoint bar = BarRect(CSplitterWnd::hSplitterBar1).CenterPoint();
    // Puts the splitter into a drag by hand, so that it holds no capture.
    Splitter().m_htTrack = CSplitterWnd::hSplitterBar1;
    Splitter().m_bTracking = TRUE;
    // The test needs the capture to be elsewhere when the move arrives.
    ASSERT_NE(::GetCapture(), Splitter().m_hWnd);
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    ::SendMessageW(Splitter().m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(bar.x, bar.y));
    EXPECT_FALSE(Splitter().m_bTracking);
    EXPECT_EQ(::GetCursor(), GetAuxData().hcurHSplitBar) << "the move outside a drag shows the bar's cursor";
    testsupport::PumpPending();
    EXPECT_EQ(PaneWidth(0), paneBefore) << "the drag ended without moving the bar";
}

TEST_F(SplitterTest, FullDragFollowsTheStyleBitAndTheSettingReadOnSettingChange)
{
    // The reader answers FALSE from the moment the splitter is made.
    g_fullDrag = FALSE;
    Open();
    CRecordingSplitter& splitter = Splitter();
    EXPECT_FALSE(splitter.IsFullDragActive());
    g_fullDrag = TRUE;
    EXPECT_FALSE(splitter.IsFullDragActive()) << "the setting is read only when it changes";
    // The splitter reads the setting again only on this notification.
    splitter.SendMessage(WM_SETTINGCHANGE, SPI_SETDRAGFULLWINDOWS, 0);
    EXPECT_TRUE(splitter.IsFullDragActive());
    // The style bit turns full drag off whatever the setting says.
    splitter.SetSplitterStyle(XTP_SPLIT_NOFULLDRAG);
    EXPECT_FALSE(splitter.IsFullDragActive());
    EXPECT_EQ(splitter.GetSplitterStyle(), XTP_SPLIT_NOFULLDRAG);

    // Without full drag the bar shows the 4-pixel inverted tracker and moves on release only.
    splitter.SetTheme(4);
    const int paneBefore = PaneWidth(0);
    const CPoint start = BarRect(CSplitterWnd::hSplitterBar1).CenterPoint();
    ASSERT_TRUE(PressAt(start));
    ASSERT_TRUE(MoveTo({start.x + 40, start.y}));
    // The tracker is polled until at least three drawings are recorded.
    ASSERT_TRUE(PumpUntil([&] { return splitter.trackers.size() >= 3; }))
        << "trackers " << splitter.trackers.size() << ", tracking " << splitter.m_bTracking << ", code "
        << splitter.m_htTrack;
    // While the tracker shows, the pane keeps its width.
    EXPECT_EQ(PaneWidth(0), paneBefore);
    ASSERT_TRUE(Release());
    // The bar moves on release, by the full 40.
    EXPECT_EQ(PaneWidth(0), paneBefore + 40);

    // Clearing the style gives back full drag, because the setting last read is now TRUE.
    splitter.SetSplitterStyle(0);
    EXPECT_TRUE(splitter.IsFullDragActive());
}

TEST_F(SplitterTest, DottedTrackerIsAFocusFrameFromTheInsideCornerToTheBar)
{
    Open();
    CRecordingSplitter& splitter = Splitter();
    // The no-full-drag bit is needed too, or the drag would be live and draw no tracker.
    splitter.SetSplitterStyle(XTP_SPLIT_DOTTRACKER | XTP_SPLIT_NOFULLDRAG);
    EXPECT_EQ(splitter.GetSplitterStyle(), XTP_SPLIT_DOTTRACKER | XTP_SPLIT_NOFULLDRAG);
    ::RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    testsupport::PumpPending();
    // A picture of the splitter before the press, to compare with the one taken during the drag.
    const testsupport::RgbImage before = testsupport::CaptureClient(splitter.m_hWnd);
    ASSERT_FALSE(before.IsEmpty());

    const CPoint start = BarRect(CSplitterWnd::hSplitterBar1).CenterPoint();
    ASSERT_TRUE(PressAt(start));
    ASSERT_TRUE(MoveTo({start.x + 40, start.y}));
    ASSERT_TRUE(PumpUntil([&] { return splitter.trackers.size() >= 3; }));
    // The last rectangle recorded is the tracker now on screen.
    const CRect tracker = splitter.trackers.back();
    const testsupport::RgbImage during = testsupport::CaptureClient(splitter.m_hWnd);
    ASSERT_FALSE(during.IsEmpty());
    // A dotted line along the top from the left edge to the bar's right edge, nothing past it.
    auto changedOnTop = [&](int from, int to) {
        int changed = 0;
        for (int x = from; x < to; ++x)
            changed += during.At(x, 0) != before.At(x, 0) ? 1 : 0;
        return changed;
    };
    // A dotted line changes only some pixels, so at least a third of the span is required, not all
    // of it.
    EXPECT_GE(changedOnTop(0, tracker.right), tracker.right / 3);
    // The span starts one past the tracker's right edge, so nothing beyond the frame may change.
    EXPECT_EQ(changedOnTop(tracker.right + 1, before.width), 0);
    ASSERT_TRUE(Release());
}

TEST_F(SplitterTest, SplitBoxesKeepTheInvertedTrackerUnderFullDrag)
{
    Open(true);
    CRecordingSplitter& splitter = Splitter();
    splitter.SetTheme(4);    // a white brush: the tracker is the exact inverse of what is under it
    // A dynamic splitter starts with one column and offers a split box.
    ASSERT_EQ(splitter.GetColumnCount(), 1);
    CRect inside;
    splitter.GetInsideRect(inside);
    // A point just inside the inside rectangle's left edge and below its bottom, where the split
    // box hit-tests.
    const CPoint box(inside.left + 3, inside.bottom + 4);
    ASSERT_EQ(splitter.HitTest(box), CSplitterWnd::hSplitterBox);
    // Everything painted before the picture that the tracker is compared with.
    ::RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    testsupport::PumpPending();
    const testsupport::RgbImage before = testsupport::CaptureClient(splitter.m_hWnd);
    ASSERT_FALSE(before.IsEmpty());

    ASSERT_TRUE(PressAt(box));
    ASSERT_TRUE(MoveTo({box.x + 200, box.y - 100}));
    // The tracker is polled until it has moved to at least x 150 towards the pointer.
    ASSERT_TRUE(PumpUntil([&] { return !splitter.trackers.empty() && splitter.trackers.back().left >= 150; }))
        << "trackers " << splitter.trackers.size() << ", tracking " << splitter.m_bTracking << ", code "
        << splitter.m_htTrack;
    // A drag from a split box reports full drag off, even though the setting is on.
    EXPECT_FALSE(splitter.IsFullDragActive());
    // The tracker began on the window's edge, where nothing is drawn.
    EXPECT_EQ(splitter.trackers.front().left, 0);
    const CRect tracker = splitter.trackers.back();
    const testsupport::RgbImage during = testsupport::CaptureClient(splitter.m_hWnd);
    ASSERT_FALSE(during.IsEmpty());
    // A row through the middle of the tracker, where it crosses the whole image.
    const int y = tracker.CenterPoint().y;
    // The first six columns are compared with the picture from before the press.
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(Hex(during.At(x, y)), Hex(before.At(x, y))) << "edge x " << x;
    // With the white brush, each of the tracker's last four columns is the exact inverse of the
    // earlier picture.
    for (int x = tracker.right - 4; x < tracker.right; ++x)
        EXPECT_EQ(Hex(during.At(x, y)), Hex(before.At(x, y) ^ 0xFFFFFF)) << "x " << x;
    // The pixel just left of those four is unchanged, which bounds the tracker's thickness at 4.
    EXPECT_EQ(Hex(during.At(tracker.right - 5, y)), Hex(before.At(tracker.right - 5, y))) << "4 pixels thick";

    ASSERT_TRUE(Release());
    // Releasing a split-box drag splits the window into two columns.
    EXPECT_EQ(splitter.GetColumnCount(), 2);
}

TEST_F(SplitterTest, FixedBarsAnswerHtBorderKeepTheArrowAndDoNotMove)
{
    Open();
    CRecordingSplitter& splitter = Splitter();
    const CPoint centre = BarRect(CSplitterWnd::hSplitterBar1).CenterPoint();
    const POINT screen = ToScreen(splitter.m_hWnd, centre);
    // WM_NCHITTEST takes screen coordinates, so the point is converted before it is packed.
    const LPARAM at = MAKELPARAM(screen.x, screen.y);
    ASSERT_NE(GetAuxData().hcurHSplitBar, nullptr);
    ASSERT_NE(GetAuxData().hcurVSplitBar, nullptr);

    // Movable bars: the column-split cursor (9970) over a bar between columns.
    EXPECT_EQ(splitter.SendMessage(WM_NCHITTEST, 0, at), HTCLIENT);
    ASSERT_TRUE(MovePointerTo(screen));
    // The cursor is set as the pointer moves, so it is polled.
    EXPECT_TRUE(PumpUntil([] { return ::GetCursor() == GetAuxData().hcurHSplitBar; }));
    // Asking for the cursor of a bar between rows shows the other cursor at once.
    splitter.SetSplitCursor(CSplitterWnd::vSplitterBar1);
    EXPECT_EQ(::GetCursor(), GetAuxData().hcurVSplitBar);

    splitter.SetSplitterStyle(XTP_SPLIT_NOSIZE);
    EXPECT_EQ(splitter.GetSplitterStyle(), XTP_SPLIT_NOSIZE);
    // With XTP_SPLIT_NOSIZE the bar answers HTBORDER instead of HTCLIENT.
    EXPECT_EQ(splitter.SendMessage(WM_NCHITTEST, 0, at), HTBORDER);
    // Ten pixels lower is still on the bar; the split cursor must not come back there.
    ASSERT_TRUE(MovePointerTo(ToScreen(splitter.m_hWnd, {centre.x, centre.y + 10})));
    EXPECT_TRUE(PumpUntil([] { return ::GetCursor() != GetAuxData().hcurHSplitBar; }));
    const int paneBefore = PaneWidth(0);
    // No tracking is expected, so the press waits only for the button.
    ASSERT_TRUE(PressAt(centre, false));
    ASSERT_TRUE(MoveTo({centre.x + 50, centre.y}));
    // Releases directly; Release would also wait for tracking, which never started.
    ASSERT_TRUE(PressButton(MouseButton::Left, false));
    ASSERT_TRUE(PumpUntil([] { return !ButtonDown(); }));
    testsupport::PumpPending();
    EXPECT_FALSE(splitter.m_bTracking);
    // A fixed bar keeps the pane's width after the press, the move and the release.
    EXPECT_EQ(PaneWidth(0), paneBefore);
}

// ---- hidden columns ----

TEST_F(SplitterTest, HiddenColumnComesBackWithEveryPaneIdAndItsWidth)
{
    Open();
    CRecordingSplitter& splitter = Splitter();
    // The handles are kept, so ids can be checked to follow the same windows.
    HWND panes[3] = {Pane(0, 0), Pane(0, 1), Pane(0, 2)};
    const int width1 = PaneWidth(1);
    const int size1 = ColumnSize(1);

    // Hiding the middle column shifts the columns to its right down by one.
    ASSERT_TRUE(splitter.HideColumn(1));
    EXPECT_EQ(splitter.GetColumnCount(), 2);
    EXPECT_EQ(splitter.GetHiddenColumn(), 1);
    EXPECT_EQ(Pane(0, 0), panes[0]);
    // The third pane now answers as column 1.
    EXPECT_EQ(Pane(0, 1), panes[2]);
    EXPECT_EQ(::GetDlgCtrlID(panes[1]), splitter.IdFromRowCol(0, 3)) << "parked under column 3";
    EXPECT_FALSE(::IsWindowVisible(panes[1]));
    // The third pane takes the rest of the width.
    EXPECT_GT(PaneWidth(1), width1);
    EXPECT_TRUE(splitter.HideColumn(1)) << "hiding the hidden column again does nothing";
    EXPECT_EQ(splitter.GetColumnCount(), 2);

    // ShowColumn takes no index; it brings back the one hidden column.
    ASSERT_TRUE(splitter.ShowColumn());
    EXPECT_EQ(splitter.GetColumnCount(), 3);
    EXPECT_EQ(splitter.GetHiddenColumn(), -1);
    for (int col = 0; col < 3; ++col)
        EXPECT_EQ(Pane(0, col), panes[col]) << "column " << col;
    EXPECT_TRUE(::IsWindowVisible(panes[1]));
    // Both the recorded size and the real width come back exactly.
    EXPECT_EQ(ColumnSize(1), size1);
    EXPECT_EQ(PaneWidth(1), width1);
    EXPECT_TRUE(splitter.ShowColumn()) << "nothing hidden";

    // Hiding another column first shows the hidden one.
    ASSERT_TRUE(splitter.HideColumn(2));
    // Hiding column 0 while column 2 is hidden brings column 2 back before hiding column 0.
    ASSERT_TRUE(splitter.HideColumn(0));
    EXPECT_EQ(splitter.GetHiddenColumn(), 0);
    // The remaining panes shift left: the middle one answers as column 0 and the third as column
    // 1.
    EXPECT_EQ(Pane(0, 0), panes[1]);
    EXPECT_EQ(Pane(0, 1), panes[2]);
    EXPECT_TRUE(::IsWindowVisible(panes[2]));
    ASSERT_TRUE(splitter.ShowColumn());
    for (int col = 0; col < 3; ++col)
        EXPECT_EQ(Pane(0, col), panes[col]) << "column " << col;
}

TEST_F(SplitterTest, HidesThatCannotFinishChangeNothing)
{
    Open();
    CRecordingSplitter& splitter = Splitter();
    HWND panes[3] = {Pane(0, 0), Pane(0, 1), Pane(0, 2)};
    // Checks the hidden indexes and counts; the single row must stay untouched in every case.
    auto unchanged = [&](int hiddenCol, int cols, const char* what) {
        EXPECT_EQ(splitter.GetHiddenColumn(), hiddenCol) << what;
        EXPECT_EQ(splitter.GetColumnCount(), cols) << what;
        EXPECT_EQ(splitter.GetHiddenRow(), -1) << what;
        EXPECT_EQ(splitter.GetRowCount(), 1) << what;
    };

    // Bad indexes, and the only row.
    for (int bad : {-1, 3, 15})
        EXPECT_FALSE(splitter.HideColumn(bad)) << "column " << bad;
    // A splitter with one row refuses to hide it.
    EXPECT_FALSE(splitter.HideRow(0)) << "the only row";
    unchanged(-1, 3, "bad indexes");

    // A missing pane right of the hidden column: no id moves.
    HWND moved = panes[2];
    ::SetWindowLongPtrW(moved, GWLP_ID, 0);
    // With the pane at column 2 not found by its id, the hide fails before any id is moved.
    EXPECT_FALSE(splitter.HideColumn(1));
    unchanged(-1, 3, "missing pane");
    // Column 1 keeps its pane, still visible.
    EXPECT_EQ(Pane(0, 1), panes[1]);
    EXPECT_TRUE(::IsWindowVisible(panes[1]));
    ::SetWindowLongPtrW(moved, GWLP_ID, splitter.IdFromRowCol(0, 2));

    // A parked pane gone: neither ShowColumn nor a hide that must show first changes anything.
    ASSERT_TRUE(splitter.HideColumn(1));
    ::SetWindowLongPtrW(panes[1], GWLP_ID, 0);
    // The parked pane cannot be found under its parked id, so ShowColumn fails.
    EXPECT_FALSE(splitter.ShowColumn());
    unchanged(1, 2, "parked pane gone");
    // Hiding another column must first show the hidden one, so it fails the same way.
    EXPECT_FALSE(splitter.HideColumn(0));
    unchanged(1, 2, "hide after a failed show");
    EXPECT_EQ(Pane(0, 0), panes[0]);
    EXPECT_EQ(Pane(0, 1), panes[2]);
    ::SetWindowLongPtrW(panes[1], GWLP_ID, splitter.IdFromRowCol(0, 3));
    // Once the parked id is back, the show succeeds and every pane is in place.
    EXPECT_TRUE(splitter.ShowColumn());
    for (int col = 0; col < 3; ++col)
        EXPECT_EQ(Pane(0, col), panes[col]) << "column " << col;
}

// A row and a column hidden together, in either order, give every pane its id back when both
// are shown again, in either order.
TEST_F(SplitterTest, HiddenRowAndColumnTogetherRestoreEveryPane)
{
    Open();
    // No view class is set; each CreateView below names its own.
    CCreateContext context;
    context.m_pCurrentDoc = doc;
    CXTPSplitterWnd grid;
    // A second, independent 3 x 3 static splitter made as a child of the frame, beside the frame's
    // own.
    ASSERT_TRUE(grid.CreateStatic(frame, 3, 3, WS_CHILD | WS_VISIBLE, 0x1234));
    HWND panes[3][3] = {};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            ASSERT_TRUE(grid.CreateView(row, col, RUNTIME_CLASS(CPaneView), CSize(60, 40), &context));
            panes[row][col] = ::GetDlgItem(grid.m_hWnd, grid.IdFromRowCol(row, col));
        }
    }
    // Gives the grid room for nine panes.
    grid.MoveWindow(0, 0, 400, 300);
    auto pane = [&](int row, int col) { return ::GetDlgItem(grid.m_hWnd, grid.IdFromRowCol(row, col)); };
    const struct {
        const char* name;
        bool rowFirst;
        bool showRowFirst;
        int row, col;
    } cases[] = {
        {"column then row, shown row first", false, true, 1, 0},
        {"column then row, shown column first", false, false, 0, 2},
        {"row then column, shown row first", true, true, 2, 1},
        {"row then column, shown column first", true, false, 0, 0},
    };
    // Each case shows both again at its end, so the next case starts from the full grid.
    for (const auto& c : cases) {
        if (c.rowFirst) {
            ASSERT_TRUE(grid.HideRow(c.row)) << c.name;
            ASSERT_TRUE(grid.HideColumn(c.col)) << c.name;
        } else {
            ASSERT_TRUE(grid.HideColumn(c.col)) << c.name;
            ASSERT_TRUE(grid.HideRow(c.row)) << c.name;
        }
        EXPECT_EQ(grid.GetRowCount(), 2) << c.name;
        EXPECT_EQ(grid.GetColumnCount(), 2) << c.name;
        // The visible panes are the others, in order.
        for (int row = 0, realRow = 0; row < 2; ++row, ++realRow) {
            // Skips the hidden row. With c.row 1: grid row 0 gives real row 0, grid row 1 gives
            // real row 2.
            realRow += realRow == c.row ? 1 : 0;
            for (int col = 0, realCol = 0; col < 2; ++col, ++realCol) {
                // Skips the hidden column the same way.
                realCol += realCol == c.col ? 1 : 0;
                EXPECT_EQ(pane(row, col), panes[realRow][realCol]) << c.name << " at " << row << ", " << col;
                EXPECT_TRUE(::IsWindowVisible(pane(row, col))) << c.name;
            }
        }
        if (c.showRowFirst) {
            ASSERT_TRUE(grid.ShowRow()) << c.name;
            ASSERT_TRUE(grid.ShowColumn()) << c.name;
        } else {
            ASSERT_TRUE(grid.ShowColumn()) << c.name;
            ASSERT_TRUE(grid.ShowRow()) << c.name;
        }
        // After both shows, every pane answers at its own row and column again, and is visible.
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                EXPECT_EQ(pane(row, col), panes[row][col]) << c.name << " at " << row << ", " << col;
                EXPECT_TRUE(::IsWindowVisible(panes[row][col])) << c.name << " at " << row << ", " << col;
            }
        }
    }
    // The grid's window is destroyed before its C++ object leaves scope.
    grid.DestroyWindow();
}

// ---- exchanging views ----

TEST_F(SplitterTest, ReplaceViewMakesTheNewClassOnceAndSwitchViewExchangesIds)
{
    Open();
    CRecordingSplitter& splitter = Splitter();
    HWND oldPane = Pane(0, 1);
    const int size1 = ColumnSize(1);

    // Asking for the class already shown changes nothing and returns null.
    EXPECT_EQ(splitter.ReplaceView(0, 1, RUNTIME_CLASS(CPaneView)), nullptr) << "the class already shown";
    EXPECT_EQ(Pane(0, 1), oldPane);

    // Returns the view that was replaced.
    CWnd* old = splitter.ReplaceView(0, 1, RUNTIME_CLASS(CAltView));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->m_hWnd, oldPane);
    // The old view's window is kept, but its id is cleared and it is hidden, so it can be put
    // back.
    EXPECT_EQ(::GetDlgCtrlID(oldPane), 0);
    EXPECT_FALSE(::IsWindowVisible(oldPane));
    // FromHandlePermanent returns only a CWnd object that was attached for good, so the cast
    // checks the real new view.
    auto* alt = dynamic_cast<CAltView*>(CWnd::FromHandlePermanent(Pane(0, 1)));
    ASSERT_NE(alt, nullptr);
    EXPECT_EQ(alt->GetDocument(), doc);
    // The new view gets exactly one initial update.
    EXPECT_EQ(alt->initialUpdates, 1);
    EXPECT_TRUE(::IsWindowVisible(alt->m_hWnd));
    // The column keeps its size across the exchange.
    EXPECT_EQ(ColumnSize(1), size1);
    EXPECT_EQ(splitter.ReplaceView(0, 1, RUNTIME_CLASS(CAltView)), nullptr);

    // The window form puts the first view back.
    HWND current = Pane(0, 1);
    // The overload taking a window puts the given window back and returns the current one.
    CWnd* previous = splitter.ReplaceView(0, 1, old);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->m_hWnd, current);
    EXPECT_EQ(Pane(0, 1), oldPane);
    EXPECT_TRUE(::IsWindowVisible(oldPane));
    EXPECT_EQ(splitter.ReplaceView(0, 1, old), nullptr) << "the same window";

    // SwitchView: two panes exchange places, both stay visible.
    HWND first = Pane(0, 0), third = Pane(0, 2);
    // Switching a pane with the window that is already in its place fails.
    EXPECT_FALSE(splitter.SwitchView(0, 0, CWnd::FromHandle(first)));
    // Swaps the two panes' places, ids and positions.
    ASSERT_TRUE(splitter.SwitchView(0, 0, CWnd::FromHandle(third)));
    EXPECT_EQ(Pane(0, 0), third);
    EXPECT_EQ(Pane(0, 2), first);
    EXPECT_TRUE(::IsWindowVisible(first) && ::IsWindowVisible(third));
    // Column 0's pane starts 2 pixels into the splitter, and the third pane now sits there.
    EXPECT_EQ(RectIn(splitter.m_hWnd, third).left, 2);
}

TEST_F(SplitterTest, ReplaceViewThatCannotMakeItsWindowDeletesTheViewOnce)
{
    Open();
    CRecordingSplitter& splitter = Splitter();
    HWND pane = Pane(0, 1);
    const struct {
        const char* name;
        const CRuntimeClass* viewClass;
    } cases[] = {
        {"PreCreateWindow refuses", RUNTIME_CLASS(CRefusingView)},
        {"no such window class", RUNTIME_CLASS(CNoClassView)},
        {"OnCreate fails", RUNTIME_CLASS(CFailingCreateView)},
    };
    for (const auto& c : cases) {
        // Zeroed per case, so each case's one deletion is counted on its own.
        g_viewsDeleted = 0;
        // A view whose window cannot be made leaves ReplaceView returning null.
        EXPECT_EQ(splitter.ReplaceView(0, 1, c.viewClass), nullptr) << c.name;
        EXPECT_EQ(g_viewsDeleted, 1) << c.name;
        // The pane that was shown stays in place and visible.
        EXPECT_EQ(Pane(0, 1), pane) << c.name;
        EXPECT_TRUE(::IsWindowVisible(pane)) << c.name;
    }
}

// ---- themes and drawing ----

TEST_F(SplitterTest, ThemeNumbersChooseTheThemeClasses)
{
    // The splitter's window is never made; theme selection is checked on the object alone.
    CXTPSplitterWnd splitter;
    const struct {
        int number;
        int theme;
        const std::type_info& type;
    } cases[] = {
        {0, 0, typeid(CXTPSplitterWndTheme)},          {1, 0, typeid(CXTPSplitterWndTheme)},
        {2, 0, typeid(CXTPSplitterWndTheme)},          {3, 4, typeid(CXTPSplitterWndThemeOfficeXP)},
        {4, 4, typeid(CXTPSplitterWndThemeOfficeXP)},  {5, 5, typeid(CXTPSplitterWndThemeOffice2003)},
        {6, 0, typeid(CXTPSplitterWndTheme)},          {7, 7, typeid(CXTPSplitterWndThemeResource)},
        {8, 4, typeid(CXTPSplitterWndThemeOfficeXP)},  {9, 4, typeid(CXTPSplitterWndThemeOfficeXP)},
        {10, 10, typeid(CXTPSplitterWndThemeVisualStudio2010)}, {11, 0, typeid(CXTPSplitterWndTheme)},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(splitter.SetTheme(c.number));
        // typeid on the dereferenced theme gives its dynamic class.
        EXPECT_EQ(typeid(*splitter.GetTheme()), c.type) << "theme " << c.number;
        EXPECT_EQ(splitter.GetTheme()->GetThemeNumber(), c.theme) << "theme " << c.number;
    }
    // After theme 11 left the plain theme in place, turning flat look off reports theme 4.
    splitter.SetFlatLook(FALSE);
    EXPECT_EQ(splitter.GetTheme()->GetThemeNumber(), 4);
    splitter.SetTheme(0);
    // Enabling flat look from theme 0 also reports theme 4.
    splitter.EnableFlatLook(TRUE);
    EXPECT_EQ(splitter.GetTheme()->GetThemeNumber(), 4);
    // Neither call touches the style bits; gap and bar sizes stay at 6.
    EXPECT_EQ(splitter.GetSplitterStyle(), 0u);
    EXPECT_EQ(splitter.m_cxSplitterGap, 6);
    EXPECT_EQ(splitter.m_cySplitter, 6);
}

TEST_F(SplitterTest, PrintClientDrawsBarsAndBordersInTheThemesColours)
{
    Open();
    CRecordingSplitter& splitter = Splitter();
    // The expected colours are read from the system, so the test follows the current colour
    // scheme.
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE), shadow = ::GetSysColor(COLOR_BTNSHADOW),
                   light = ::GetSysColor(COLOR_BTNHIGHLIGHT), frameColour = ::GetSysColor(COLOR_WINDOWFRAME);
    const struct {
        const char* name;
        int theme;          // sent as WM_CONTROL_SET_THEME
        DWORD style;
        COLORREF bar, outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
    } cases[] = {
        {"theme 0", 0, 0, face, shadow, light, frameColour, face},
        {"theme 6 is the plain theme", 6, 0, face, shadow, light, frameColour, face},
        {"theme 8 is Office XP", 8, 0, face, face, face, shadow, light},
        {"flat border", 0, XTP_SPLIT_NOBORDER, face, face, face, face, face},
        {"theme 10", 10, 0, RGB(173, 186, 206), RGB(173, 186, 206), RGB(173, 186, 206), RGB(132, 146, 165),
         RGB(132, 146, 165)},
    };
    CRect client;
    splitter.GetClientRect(&client);
    const CRect pane = RectIn(splitter.m_hWnd, Pane(0, 1));
    const int y = pane.CenterPoint().y;
    // The border width is read from the member that CRecordingSplitter exposes.
    const int border = splitter.m_cxBorder;
    const int barX = pane.left - border - 3;    // the middle of the 6-pixel bar left of the pane
    for (const auto& c : cases) {
        splitter.SendMessage(WM_CONTROL_SET_THEME, static_cast<WPARAM>(c.theme), 0);
        splitter.SetSplitterStyle(c.style);
        // A fresh canvas for each case, the size of the splitter's client area.
        DibCanvas canvas(client.Width(), client.Height());
        // The splitter prints into the canvas and answers 0.
        EXPECT_EQ(splitter.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.DC()), PRF_CLIENT), 0)
            << c.name;
        EXPECT_EQ(Hex(canvas.At(barX, y)), Hex(c.bar)) << c.name << ": bar";
        // Two pixels left of the pane is the border's outer edge; one pixel left is its inner
        // edge.
        EXPECT_EQ(Hex(canvas.At(pane.left - 2, y)), Hex(c.outerTopLeft)) << c.name << ": outer left edge";
        // CRect's right is exclusive, so pane.right is the inner right edge and pane.right + 1 is
        // the outer one.
        EXPECT_EQ(Hex(canvas.At(pane.right + 1, y)), Hex(c.outerBottomRight)) << c.name << ": outer right edge";
        EXPECT_EQ(Hex(canvas.At(pane.left - 1, y)), Hex(c.innerTopLeft)) << c.name << ": inner left edge";
        EXPECT_EQ(Hex(canvas.At(pane.right, y)), Hex(c.innerBottomRight)) << c.name << ": inner right edge";
        // The canvas must stay white inside the pane, since the splitter paints nothing there.
        EXPECT_EQ(Hex(canvas.At(pane.CenterPoint().x, y)), Hex(RGB(255, 255, 255))) << c.name << ": panes untouched";
    }
}
