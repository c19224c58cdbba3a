// Dragging panes with the real mouse and keyboard in a frame with a view and four panes: each
// drag is proven by the resulting tree, the moved group's rectangle against what the preview
// showed, and the completion actions the owner saw. The inverted frame is drawn on the
// desktop's DC, which Wine need not show, so the ghost is read from the drag context's state at
// every move; the translucent preview and the stickers are real windows and are read as such.
#include "DockingFrameSupport.h"
#include "tests/support/TestSupport.h"

#include "toolkit/docking/XTPDockingPaneContext.h"
#include "toolkit/docking/XTPDockingPaneKeyboardHook.h"
#include "toolkit/docking/XTPDockingPaneMiniWnd.h"
#include "toolkit/docking/XTPDockingPanePaintManager.h"
#include "toolkit/docking/XTPDockingPaneSidePanel.h"
#include "toolkit/foundation/XTPMonitorApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using dockingtest::ActionRecord;
using dockingtest::Describe;
using dockingtest::ScreenRectOf;
using testsupport::HoldLeftButtonWhile;
using testsupport::MovePointerTo;
using testsupport::PressKeys;
using testsupport::PumpUntil;

namespace {

constexpr int DragTestFloated = 1;
constexpr int DragTestDocked = 5;
constexpr int DragTestAttached = 7;

// Waits on a helper thread (no pumping) until condition holds.
bool DragTestWait(const std::function<bool()>& condition, DWORD timeoutMs = testsupport::kGuiTimeoutMs)
{
    const DWORD start = ::GetTickCount();
    while (!condition()) {
        if (::GetTickCount() - start > timeoutMs)
            return false;
        ::Sleep(5);
    }
    return true;
}

HWND DragTestCaptureOf(DWORD thread)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    return ::GetGUIThreadInfo(thread, &info) ? info.hwndCapture : nullptr;
}

void DragTestKey(WORD key, bool down)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    ::SendInput(1, &input, sizeof(INPUT));
}

// What one move showed: the context's state and, in alpha mode, the preview window and the
// highlighted sticker part.
struct DragTestMove {
    CXTPDockingPaneContext::State state;
    CRect previewWindow;    // empty without one
    int highlighted = 0;
};

class DockingDragTest : public ::testing::Test {
public:
    dockingtest::CTestApp app;
    dockingtest::CTestFrame* frame = nullptr;
    std::vector<DragTestMove> moves;
    CXTPDockingPaneBase* topBefore = nullptr;    // the top container when the last drag began

    // 4000 left of the view, 4001 below both, 4002 and 4003 as tabs of one group at the right.
    void SetUp() override
    {
        const bool unmap = UnmapNodesOnFree();
        frame = dockingtest::MakeFrame(CRect(20, 20, 840, 640), [unmap](CXTPDockingPaneManager& manager) {
            static_cast<dockingtest::CTestManager&>(manager).unmapOnFree = unmap;
            manager.CreatePane(4000, CRect(0, 0, 200, 120), xtpPaneDockLeft);
            manager.CreatePane(4001, CRect(0, 0, 150, 120), xtpPaneDockBottom);
            CXTPDockingPane* right = manager.CreatePane(4002, CRect(0, 0, 180, 120), xtpPaneDockRight);
            CXTPDockingPane* fourth = manager.CreatePane(4003, CRect(0, 0, 180, 120), xtpPaneDockRight);
            manager.AttachPane(fourth, right);
            manager.GetLayout()->Normalize();
        });
        ASSERT_NE(frame, nullptr);
        Idle();
        ASSERT_EQ(Tree(), StartTree);
        Context()->m_fnMoved = [this](const CXTPDockingPaneContext& context) {
            DragTestMove move;
            move.state = context.GetState();
            if (HWND preview = Context()->GetPreviewWnd().GetSafeHwnd())
                move.previewWindow = ScreenRectOf(preview);
            for (int i = 0; i < Context()->GetStickers().GetStickerCount(); ++i)
                move.highlighted |= Context()->GetStickers().GetSticker(i)->GetHighlighted();
            moves.push_back(move);
        };
        frame->records.clear();
    }
    void TearDown() override
    {
        testsupport::ReleaseHeldButtons();
        if (frame && frame->m_hWnd)
            frame->DestroyWindow();
        frame = nullptr;
        AfxDeleteTempMaps();
    }

    // Tab groups and floating windows whose memory goes back to the system when they are freed.
    virtual bool UnmapNodesOnFree() const { return false; }
    static constexpr const char* StartTree = "H[V[H[T(4000),C],T(4001)],T(4002,4003)]";
    CXTPDockingPaneManager& Manager() { return frame->manager; }
    CXTPDockingPaneContext* Context() { return frame->manager.GetDockingContext(); }
    CXTPDockingPaneLayout* Layout() { return frame->manager.GetLayout(); }
    CXTPDockingPane* Pane(int id) { return Manager().FindPaneById(id); }
    CXTPDockingPaneTabbedContainer* Group(int id)
    {
        return static_cast<CXTPDockingPaneTabbedContainer*>(Pane(id)->GetContainer());
    }
    CRect GroupScreen(int id) { return ScreenRectOf(Group(id)->m_hWnd); }
    CRect ClientScreen() { return Layout()->m_pClient->GetScreenRect(); }
    CRect TopScreen() { return Layout()->m_pTopContainer->GetScreenRect(); }
    void Idle() { dockingtest::Idle(frame); }
    std::string Tree() { return Describe(Layout()->m_pTopContainer); }
    // A point on the caption of pane id's group, away from its buttons. Successive presses
    // take different points (dx), or the second would be a double click.
    CPoint CaptionPoint(int id, int dx = 0)
    {
        const CRect rect = GroupScreen(id);
        return CPoint(rect.left + 30 + dx, rect.top + Manager().GetPaintManager()->GetCaptionHeight() / 2 + 1);
    }
    // Presses at from, moves through path (Ctrl held with ctrl) and lets go at its end. A press
    // that first captures into another window (a tab) names it: the drag proper starts after
    // the first point.
    void Drag(CPoint from, const std::vector<CPoint>& path, bool ctrl = false, HWND pressCapture = nullptr)
    {
        moves.clear();
        topBefore = Layout()->m_pTopContainer;
        ASSERT_TRUE(MovePointerTo(from));
        const DWORD thread = ::GetCurrentThreadId();
        const HWND site = frame->m_hWnd;
        std::atomic<bool> done{false};
        std::thread hand([&] {
            if (DragTestWait([&] { return DragTestCaptureOf(thread) == (pressCapture ? pressCapture : site); })) {
                if (ctrl)
                    DragTestKey(VK_CONTROL, true);
                for (size_t i = 0; i < path.size(); ++i) {
                    MovePointerTo(path[i]);
                    if (i == 0 && pressCapture)
                        DragTestWait([&] { return DragTestCaptureOf(thread) == site; });
                }
            }
            testsupport::PressButton(testsupport::MouseButton::Left, false);
            if (ctrl)
                DragTestKey(VK_CONTROL, false);
            done = true;
        });
        const bool pressed = testsupport::PressButton(testsupport::MouseButton::Left, true);
        const bool finished = PumpUntil([&] { return done.load(); });
        hand.join();
        ASSERT_TRUE(pressed && finished);
        Idle();
    }
    CXTPDockingPaneMiniWnd* FloatingFrameOf(int id)
    {
        CWnd* site = Pane(id)->GetDockingSite();
        for (CXTPDockingPaneBase* node : Layout()->GetObjects()) {
            if (node->GetType() == xtpPaneTypeMiniWnd && site && node->GetPaneHwnd() == site->GetSafeHwnd())
                return static_cast<CXTPDockingPaneMiniWnd*>(node);
        }
        return nullptr;
    }
};

TEST_F(DockingDragTest, MouseDragsDockAttachAndFloatAsThePreviewShowed)
{
    enum class Proof { DockedWhereShown, FloatingWhereShown, Attached };
    struct Case {
        const char* name;
        int source;      // the group dragged by its caption, or a tab pulled out (tab set)
        bool tab;
        bool ctrl;
        BOOL alpha;
        BOOL stickers;
        DWORD options;   // of pane 4000
        std::function<std::vector<CPoint>(DockingDragTest&)> path;
        const char* tree;
        int moved;       // the pane whose group is checked
        Proof proof;
        std::function<std::vector<ActionRecord>(DockingDragTest&)> actions;
        std::function<bool(const XTP_DOCKINGPANE_ACTION&)> veto = nullptr;
    };
    auto viewRightEdge = [](DockingDragTest& t) {
        const CRect view = t.ClientScreen();
        const CPoint mid = view.CenterPoint();
        return std::vector<CPoint>{mid, CPoint(view.right - 8, mid.y)};
    };
    auto viewMiddle = [](DockingDragTest& t) {
        const CPoint mid = t.ClientScreen().CenterPoint();
        return std::vector<CPoint>{CPoint(mid.x - 40, mid.y), mid};
    };
    auto client = [](DockingDragTest& t) { return t.Layout()->m_pClient; };
    const Case cases[] = {
        {"a caption dragged to the view's right edge docks right of the view", 4000, false, false, FALSE, FALSE, 0,
         viewRightEdge, "H[V[H[C,T(4000)],T(4001)],T(4002,4003)]", 4000, Proof::DockedWhereShown,
         [&](DockingDragTest& t) { return std::vector<ActionRecord>{{DragTestDocked, FALSE, 4000, client(t), 1}}; }},
        {"Ctrl held over the same edge floats instead", 4000, false, true, FALSE, FALSE, 0, viewRightEdge,
         "H[V[H[T(),C],T(4001)],T(4002,4003)]", 4000, Proof::FloatingWhereShown,
         [](DockingDragTest&) { return std::vector<ActionRecord>{{DragTestFloated, FALSE, 4000, nullptr, -1}}; }},
        {"a caption dropped in the middle of the view floats", 4000, false, false, FALSE, FALSE, 0, viewMiddle,
         "H[V[H[T(),C],T(4001)],T(4002,4003)]", 4000, Proof::FloatingWhereShown,
         [](DockingDragTest&) { return std::vector<ActionRecord>{{DragTestFloated, FALSE, 4000, nullptr, -1}}; }},
        {"a pane that may not dock floats at the view's edge", 4000, false, false, FALSE, FALSE, xtpPaneNoDockable,
         viewRightEdge, "H[V[H[T(),C],T(4001)],T(4002,4003)]", 4000, Proof::FloatingWhereShown,
         [](DockingDragTest&) { return std::vector<ActionRecord>{{DragTestFloated, FALSE, 4000, nullptr, -1}}; }},
        {"a caption dropped on another group's caption attaches as a tab", 4000, false, false, FALSE, FALSE, 0,
         [](DockingDragTest& t) {
             const CPoint target = t.CaptionPoint(4001);
             return std::vector<CPoint>{CPoint(target.x + 40, target.y - 30), CPoint(target.x + 60, target.y)};
         },
         "H[V[H[T(),C],T(4001,4000)],T(4002,4003)]", 4000, Proof::Attached,
         [](DockingDragTest& t) {
             return std::vector<ActionRecord>{{DragTestAttached, FALSE, 4000, t.Group(4001), -1}};
         }},
        {"a tab pulled out of its strip docks alone at the frame's outer left edge", 4003, true, false, FALSE, FALSE, 0,
         [](DockingDragTest& t) {
             const CRect top = t.TopScreen();
             const CRect group = t.GroupScreen(4003);
             return std::vector<CPoint>{CPoint(group.CenterPoint().x, group.CenterPoint().y - 40),
                                        CPoint(top.left - 8, top.CenterPoint().y)};
         },
         "H[T(4003),V[H[T(4000),C],T(4001)],T(4002)]", 4003, Proof::DockedWhereShown,
         [](DockingDragTest& t) {
             return std::vector<ActionRecord>{{DragTestDocked, FALSE, 4003, t.topBefore, 0}};
         }},
        {"translucent previews: above the frame's top edge docks across the top", 4001, false, false, TRUE, FALSE, 0,
         [](DockingDragTest& t) {
             const CRect top = t.TopScreen();
             return std::vector<CPoint>{CPoint(top.CenterPoint().x, top.top + 60), CPoint(top.CenterPoint().x, top.top - 8)};
         },
         "V[T(4001),H[V[H[T(4000),C]],T(4002,4003)]]", 4001, Proof::DockedWhereShown,
         [](DockingDragTest& t) {
             return std::vector<ActionRecord>{{DragTestDocked, FALSE, 4001, t.topBefore, 2}};
         }},
        {"stickers: the cross's top arrow over the view docks above the view", 4001, false, false, TRUE, TRUE, 0,
         [](DockingDragTest& t) {
             const CPoint mid = t.ClientScreen().CenterPoint();
             // The flat cross (89 by 89) centred on the view; its top arrow at (30, 0), 29 by 30.
             const CPoint cross(mid.x - 44, mid.y - 44);
             return std::vector<CPoint>{CPoint(mid.x + 20, mid.y + 60), mid, CPoint(cross.x + 44, cross.y + 15)};
         },
         "H[V[H[T(4000),V[T(4001),C]]],T(4002,4003)]", 4001, Proof::DockedWhereShown,
         [&](DockingDragTest& t) { return std::vector<ActionRecord>{{DragTestDocked, FALSE, 4001, client(t), 2}}; }},
        {"stickers: a vetoed direction has no arrow, and letting go where it would be floats", 4001, false, false, TRUE,
         TRUE, 0,
         [](DockingDragTest& t) {
             const CPoint mid = t.ClientScreen().CenterPoint();
             const CPoint cross(mid.x - 44, mid.y - 44);
             return std::vector<CPoint>{CPoint(mid.x + 20, mid.y + 60), mid, CPoint(cross.x + 44, cross.y + 15)};
         },
         "H[V[H[T(4000),C],T()],T(4002,4003)]", 4001, Proof::FloatingWhereShown,
         [](DockingDragTest&) { return std::vector<ActionRecord>{{DragTestFloated, FALSE, 4001, nullptr, -1}}; },
         [](const XTP_DOCKINGPANE_ACTION& action) { return action.action == 4 && action.dockDirection == xtpPaneDockTop; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (frame)
            TearDown();
        SetUp();
        ASSERT_FALSE(HasFatalFailure());
        Manager().m_bAlphaDockingContext = c.alpha;
        Manager().m_bShowDockingContextStickers = c.stickers;
        Pane(4000)->SetOptions(c.options);
        frame->veto = c.veto;
        CPoint from = CaptionPoint(c.source);
        HWND pressCapture = nullptr;
        if (c.tab) {
            CXTPDockingPaneTabbedContainer* group = Group(c.source);
            int index = 0;
            while (index < group->GetItemCount() && group->GetItemPane(index) != Pane(c.source))
                ++index;
            ASSERT_LT(index, group->GetItemCount());
            from = group->GetItem(index)->GetRect().CenterPoint();
            ::ClientToScreen(group->m_hWnd, &from);
            pressCapture = group->m_hWnd;
        }
        const std::vector<CPoint> path = c.path(*this);
        Drag(from, path, c.ctrl, pressCapture);
        ASSERT_FALSE(moves.empty());
        const DragTestMove last = moves.back();
        EXPECT_EQ(Tree(), c.tree);
        EXPECT_EQ(frame->Only({DragTestFloated, DragTestDocked, DragTestAttached}), c.actions(*this));
        EXPECT_EQ(::GetCapture(), nullptr);
        ASSERT_NE(Pane(c.moved)->GetContainer(), nullptr);
        switch (c.proof) {
        case Proof::DockedWhereShown:
            EXPECT_EQ(GroupScreen(c.moved), last.state.targetRect);
            break;
        case Proof::FloatingWhereShown: {
            CXTPDockingPaneMiniWnd* floating = FloatingFrameOf(c.moved);
            ASSERT_NE(floating, nullptr);
            EXPECT_EQ(ScreenRectOf(floating->m_hWnd), last.state.dragRect);
            EXPECT_TRUE(last.state.target == nullptr);
            break;
        }
        case Proof::Attached:
            EXPECT_TRUE(last.state.attach);
            break;
        }
        if (c.alpha) {
            // The translucent window covered exactly the place the drop gave.
            EXPECT_EQ(last.previewWindow, last.state.target ? last.state.targetRect : last.state.dragRect);
            EXPECT_FALSE(last.state.screenDCHeld);
            EXPECT_EQ(Context()->GetPreviewWnd().GetSafeHwnd(), nullptr);
        }
        if (c.stickers) {
            EXPECT_EQ(last.highlighted, c.veto ? 0 : xtpStickerTop);
            EXPECT_EQ(Context()->GetStickers().GetStickerCount(), 0);
        }
        if (!c.alpha) {
            // The inverted frame followed the ghost and was taken off with the desktop unlocked.
            EXPECT_TRUE(last.state.screenDCHeld);
            EXPECT_EQ(last.state.lastRect, last.state.target ? last.state.targetRect : last.state.dragRect);
            EXPECT_FALSE(Context()->GetState().screenDCHeld);
        }
    }
}

// A group takes drops while one of its panes may dock: its selected pane refusing docking does not
// close it to the others; a group none of whose panes may dock is no target, and the drop floats.
TEST_F(DockingDragTest, AGroupTakesDropsWhileOneOfItsPanesMayDock)
{
    for (const bool both : {false, true}) {
        SCOPED_TRACE(both ? "no pane of the group may dock" : "only its selected pane may not");
        if (frame)
            TearDown();
        SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Group(4002)->GetSelectedPane(), Pane(4003));
        Pane(4003)->SetOptions(xtpPaneNoDockable);
        if (both)
            Pane(4002)->SetOptions(xtpPaneNoDockable);
        const CPoint target = CaptionPoint(4002);
        Drag(CaptionPoint(4000), {CPoint(target.x - 40, target.y + 30), CPoint(target.x - 20, target.y)});
        EXPECT_EQ(Tree(), both ? "H[V[H[T(),C],T(4001)],T(4002,4003)]" : "H[V[H[T(),C],T(4001)],T(4002,4003,4000)]");
        const std::vector<ActionRecord> expected =
            both ? std::vector<ActionRecord>{{DragTestFloated, FALSE, 4000, nullptr, -1}}
                 : std::vector<ActionRecord>{{DragTestAttached, FALSE, 4000, Group(4002), -1}};
        EXPECT_EQ(frame->Only({DragTestFloated, DragTestAttached}), expected);
    }
}

TEST_F(DockingDragTest, SmallMovesEscapeAndAStolenCaptureLeaveTheLayoutAlone)
{
    // Three pixels stay under the drag threshold: no move, no drop.
    const CPoint from = CaptionPoint(4000);
    Drag(from, {CPoint(from.x + 3, from.y + 3)});
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(Tree(), StartTree);

    // Escape ends the loop without a drop, even over a target.
    const CRect view = ClientScreen();
    moves.clear();
    ASSERT_TRUE(MovePointerTo(CaptionPoint(4000, 40)));
    ASSERT_TRUE(HoldLeftButtonWhile(frame->m_hWnd, [&] {
        MovePointerTo(view.CenterPoint());
        MovePointerTo(CPoint(view.right - 8, view.CenterPoint().y));
        PressKeys({VK_ESCAPE});
        DragTestWait([&] { return DragTestCaptureOf(::GetWindowThreadProcessId(frame->m_hWnd, nullptr)) == nullptr; });
    }));
    Idle();
    ASSERT_FALSE(moves.empty());
    EXPECT_TRUE(moves.back().state.target != nullptr);
    EXPECT_EQ(Tree(), StartTree);

    // A window that takes the capture from a timer ends the drag: nothing is dropped.
    static HWND s_thief = nullptr;
    static std::atomic<bool> s_ready{false};
    s_thief = ::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST);
    s_ready = false;
    moves.clear();
    ASSERT_TRUE(MovePointerTo(CaptionPoint(4000, 80)));
    const DWORD thread = ::GetCurrentThreadId();
    ::SetTimer(frame->m_hWnd, 0x51, 20, [](HWND window, UINT, UINT_PTR id, DWORD) {
        if (!s_ready)
            return;
        ::KillTimer(window, id);
        ::SetCapture(s_thief);
    });
    ASSERT_TRUE(HoldLeftButtonWhile(frame->m_hWnd, [&] {
        MovePointerTo(view.CenterPoint());
        MovePointerTo(CPoint(view.right - 8, view.CenterPoint().y));
        s_ready = true;
        DragTestWait([&] { return DragTestCaptureOf(thread) == s_thief; });
    }));
    ::ReleaseCapture();
    Idle();
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(Tree(), StartTree);
    EXPECT_TRUE(frame->Only({DragTestFloated, DragTestDocked, DragTestAttached}).empty());
    EXPECT_FALSE(Context()->GetState().screenDCHeld);
}

TEST_F(DockingDragTest, AQuitMessageEndsTheDragAndIsPostedAgain)
{
    ::PostQuitMessage(7);
    Context()->Drag(Group(4000), CaptionPoint(4000));
    EXPECT_EQ(::GetCapture(), nullptr);
    MSG msg;
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(Context()->IsDragging());
    EXPECT_FALSE(Context()->GetState().screenDCHeld);
    Idle();
    EXPECT_EQ(Tree(), StartTree);
}

// The release carries the pointer's last place, and the system need not send a move before it:
// a drag whose only report of the new place is the release drops there, as a drag whose moves
// went there does; one let go within the threshold of its start still drops nothing.
TEST_F(DockingDragTest, Bug_ADragDropsWhereTheButtonWentUpWithNoMoveBeforeIt)
{
    const struct {
        const char* name;
        std::function<CPoint(DockingDragTest&)> release;    // on screen
        const char* tree;
    } cases[] = {
        {"let go at the view's right edge: docked right of the view",
         [](DockingDragTest& t) { return CPoint(t.ClientScreen().right - 8, t.ClientScreen().CenterPoint().y); },
         "H[V[H[C,T(4000)],T(4001)],T(4002,4003)]"},
        {"let go within the threshold: nothing moves",
         [](DockingDragTest& t) { return t.CaptionPoint(4000) + CPoint(3, 3); }, StartTree},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (frame)
            TearDown();
        SetUp();
        ASSERT_FALSE(HasFatalFailure());
        Manager().m_bAlphaDockingContext = FALSE;
        Manager().m_bShowDockingContextStickers = FALSE;
        // The pointer rests at the press: a move the capture may bring changes nothing.
        const CPoint from = CaptionPoint(4000);
        ASSERT_TRUE(MovePointerTo(from));
        CPoint release = c.release(*this);
        ::ScreenToClient(frame->m_hWnd, &release);
        ::PostMessageW(frame->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(release.x, release.y));
        Context()->Drag(Group(4000), from);
        EXPECT_EQ(::GetCapture(), nullptr);
        Idle();
        EXPECT_EQ(Tree(), c.tree);
        EXPECT_FALSE(Context()->GetState().screenDCHeld);
    }
}

TEST_F(DockingDragTest, APaneClosedDuringTheDragIsNotDropped)
{
    // A timer of the owner's closes the dragged pane while the drag shows a place for it.
    static CXTPDockingPaneManager* s_manager = nullptr;
    static std::atomic<bool> s_ready{false};
    s_manager = &Manager();
    s_ready = false;
    ::SetTimer(frame->m_hWnd, 0x52, 20, [](HWND window, UINT, UINT_PTR id, DWORD) {
        if (!s_ready)
            return;
        ::KillTimer(window, id);
        s_manager->ClosePane(s_manager->FindPaneById(4000));
    });
    const CRect view = ClientScreen();
    moves.clear();
    ASSERT_TRUE(MovePointerTo(CaptionPoint(4000)));
    ASSERT_TRUE(HoldLeftButtonWhile(frame->m_hWnd, [&] {
        MovePointerTo(view.CenterPoint());
        MovePointerTo(CPoint(view.right - 8, view.CenterPoint().y));
        s_ready = true;
        DragTestWait([&] { return Pane(4000)->GetContainer() == nullptr; });
    }));
    Idle();
    ASSERT_FALSE(moves.empty());
    EXPECT_TRUE(moves.back().state.target != nullptr);
    EXPECT_EQ(Pane(4000)->GetContainer(), nullptr);
    EXPECT_TRUE(frame->Only({DragTestFloated, DragTestDocked, DragTestAttached}).empty());
    EXPECT_FALSE(Context()->GetState().screenDCHeld);
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(DockingDragTest, ShowContentsFloatsThePaneAtOnceAndMovesItsWindow)
{
    Manager().m_bShowContentsWhileDragging = TRUE;
    std::vector<HWND> floatingDuringDrag;
    auto recordMove = Context()->m_fnMoved;
    Context()->m_fnMoved = [&](const CXTPDockingPaneContext& context) {
        recordMove(context);
        CXTPDockingPaneMiniWnd* floating = FloatingFrameOf(4000);
        floatingDuringDrag.push_back(floating ? floating->m_hWnd : nullptr);
    };
    const CPoint mid = ClientScreen().CenterPoint();
    Drag(CaptionPoint(4000), {CPoint(mid.x - 40, mid.y), mid, CPoint(mid.x + 30, mid.y + 20)});
    ASSERT_GE(floatingDuringDrag.size(), 3u);
    // Floating from the first move on, in one window that followed the pointer.
    ASSERT_NE(floatingDuringDrag.front(), nullptr);
    for (HWND window : floatingDuringDrag)
        EXPECT_EQ(window, floatingDuringDrag.front());
    EXPECT_EQ(ScreenRectOf(floatingDuringDrag.front()), moves.back().state.dragRect);
    // The inverted frame is gone while the window itself moves.
    EXPECT_FALSE(moves.back().state.screenDCHeld);
    EXPECT_EQ(frame->Only({DragTestFloated}),
              (std::vector<ActionRecord>{{DragTestFloated, FALSE, 4000, nullptr, 0},
                                         {DragTestFloated, FALSE, 4000, nullptr, -1}}));
}

TEST_F(DockingDragTest, AGhostNearTheViewsEdgeMakesASidePanelThere)
{
    Manager().m_bSideDocking = TRUE;
    Manager().m_rcSideDockingMargin = CRect(0, 0, 0, 0);
    const CRect view = ClientScreen();
    const CPoint from = CaptionPoint(4000);
    // The ghost (pane 4000's docking size at its group's corner) moves with the pointer: its
    // left edge 4 pixels inside the view's, its top well inside.
    const CPoint shift(view.left + 4 - GroupScreen(4000).left, view.top + 60 - GroupScreen(4000).top);
    Drag(from, {CPoint(from.x + shift.x / 2, from.y + shift.y / 2), from + shift});
    ASSERT_FALSE(moves.empty());
    const CXTPDockingPaneContext::State& last = moves.back().state;
    EXPECT_TRUE(last.sideTarget);
    EXPECT_EQ(last.target, Layout()->m_pClient);
    EXPECT_EQ(last.direction, xtpPaneDockLeft);
    CRect proposal = last.dragRect;
    proposal.OffsetRect(view.left - proposal.left, 0);
    EXPECT_EQ(last.targetRect, proposal);

    // The drop put the group into a panel along the view's left edge.
    Idle();
    CXTPDockingPaneBase* group = Pane(4000)->GetContainer();
    ASSERT_NE(group, nullptr);
    CXTPDockingPaneBase* parent = group->GetContainer();
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(parent->GetType(), xtpPaneTypeSidePanel);
    auto* panel = static_cast<CXTPDockingPaneSidePanel*>(parent);
    EXPECT_EQ(panel->GetDirection(), xtpPaneDockLeft);
    CRect placed;
    ::GetWindowRect(panel->GetSafeHwnd(), &placed);
    EXPECT_TRUE(::IsWindowVisible(panel->GetSafeHwnd()));
    // (the group's old place went to the view, which grew to the left)
    EXPECT_EQ(placed.left, ClientScreen().left);
    const std::vector<ActionRecord> docked = frame->Only({DragTestDocked});
    ASSERT_EQ(docked.size(), 1u);
    EXPECT_EQ(docked[0].pane, 4000);
}

// With a side-docking inset the panel lands where its ghost showed: the side test measures the
// ghost against the view's place less the inset, and the panel's place along the edge counts from
// that same corner.
TEST_F(DockingDragTest, ADroppedSidePanelLandsOnItsGhostInsideTheInset)
{
    const CRect inset(12, 30, 8, 6);
    Manager().m_bSideDocking = TRUE;
    Manager().m_rcSideDockingMargin = inset;
    const CRect view = ClientScreen();
    const CPoint from = CaptionPoint(4000);
    const CPoint shift(view.left + inset.left + 4 - GroupScreen(4000).left, view.top + 90 - GroupScreen(4000).top);
    Drag(from, {CPoint(from.x + shift.x / 2, from.y + shift.y / 2), from + shift});
    ASSERT_FALSE(moves.empty());
    const CXTPDockingPaneContext::State& last = moves.back().state;
    ASSERT_TRUE(last.sideTarget);
    ASSERT_EQ(last.direction, xtpPaneDockLeft);
    const CRect ghost = last.targetRect;
    ASSERT_EQ(ghost.left, view.left + inset.left);

    Idle();
    CXTPDockingPaneBase* group = Pane(4000)->GetContainer();
    ASSERT_NE(group, nullptr);
    CXTPDockingPaneBase* parent = group->GetContainer();
    ASSERT_TRUE(parent && parent->GetType() == xtpPaneTypeSidePanel);
    const CRect landed = ScreenRectOf(parent->GetPaneHwnd());
    // Along the edge where the ghost was and as large; across it against the inset area's edge,
    // which moved left with the view (the group's old place went to it).
    EXPECT_EQ(landed.top, ghost.top);
    EXPECT_EQ(landed.bottom, ghost.bottom);
    EXPECT_EQ(landed.Width(), ghost.Width());
    EXPECT_EQ(landed.left, ClientScreen().left + inset.left);
}

// A side panel dragged by its caption along its edge keeps the size it has: the ghost starts as
// the panel's own window, not as its group's docking size (pane 4000 docks at 200 x 120; the
// panel stands larger, as sizing it by its edges leaves it).
TEST_F(DockingDragTest, ASidePanelDraggedAlongItsEdgeKeepsItsSize)
{
    Manager().m_bSideDocking = TRUE;
    Manager().m_rcSideDockingMargin = CRect(0, 0, 0, 0);
    auto* panel = static_cast<CXTPDockingPaneSidePanel*>(
        Manager().CreateSidePanel(Pane(4000), xtpPaneDockLeft, CRect(0, 20, 260, 320)));
    ASSERT_NE(panel, nullptr);
    Idle();
    frame->RecalcLayout();
    ::UpdateWindow(panel->GetSafeHwnd());
    const CRect before = ScreenRectOf(panel->GetSafeHwnd());
    ASSERT_EQ(before.Size(), CSize(260, 300));
    ASSERT_NE(before.Size(), Pane(4000)->m_szDocking);
    ASSERT_EQ(before.left, ClientScreen().left);

    // A point on the caption strip, away from its buttons.
    CRect client;
    ::GetClientRect(panel->GetSafeHwnd(), &client);
    const CRect strip = Manager().GetPaintManager()->GetSidePanelCaptionRect(client, xtpPaneDockLeft);
    CPoint from(strip.CenterPoint().x, strip.top + strip.Height() / 3);
    for (int id : {XTP_IDS_DOCKINGPANE_CLOSE, XTP_IDS_DOCKINGPANE_AUTOHIDE})
        ASSERT_FALSE(panel->FindCaptionButton(id)->GetRect().PtInRect(from)) << "a button lies on the point";
    ::ClientToScreen(panel->GetSafeHwnd(), &from);

    Drag(from, {CPoint(from.x, from.y + 30), CPoint(from.x, from.y + 60)});
    ASSERT_FALSE(moves.empty());
    const CXTPDockingPaneContext::State& last = moves.back().state;
    EXPECT_TRUE(last.sideTarget);
    EXPECT_EQ(last.direction, xtpPaneDockLeft);
    EXPECT_EQ(CRect(CPoint(0, 0), CRect(last.targetRect).Size()), CRect(CPoint(0, 0), before.Size()));

    // The same panel, 60 pixels further down its edge, as large as it was.
    Idle();
    ASSERT_EQ(Pane(4000)->GetContainer()->GetContainer(), static_cast<CXTPDockingPaneBase*>(panel));
    EXPECT_EQ(panel->GetDirection(), xtpPaneDockLeft);
    const CRect after = ScreenRectOf(panel->GetSafeHwnd());
    EXPECT_EQ(after, CRect(before.left, before.top + 60, before.right, before.bottom + 60));
}

TEST_F(DockingDragTest, AltMinusMoveArrowsAndEnterDragByKeyboard)
{
    Manager().SetKeyboardNavigation(xtpPaneKeyboardUseAltMinus);
    Manager().ShowPane(4000);
    Idle();
    ASSERT_EQ(Manager().GetActivePane(), Pane(4000));
    const CRect group = GroupScreen(4000);
    const CRect top = TopScreen();
    CXTPDockingPaneBase* topBefore = Layout()->m_pTopContainer;
    const DWORD thread = ::GetCurrentThreadId();
    std::atomic<bool> done{false};
    CPoint pointerAtStart;
    std::thread hand([&] {
        PressKeys({VK_MENU, VK_OEM_MINUS});
        // The pane menu, then Move by its mnemonic.
        DragTestWait([] { return ::FindWindowW(L"#32768", nullptr) != nullptr; });
        PressKeys({'M'});
        DragTestWait([&] { return DragTestCaptureOf(thread) == frame->m_hWnd; });
        ::GetCursorPos(&pointerAtStart);
        // Left past the frame's edge, ten pixels a key, then Return drops.
        const int keys = (pointerAtStart.x - (top.left - 8)) / 10 + 1;
        for (int i = 0; i < keys; ++i)
            PressKeys({VK_LEFT});
        PressKeys({VK_RETURN});
        DragTestWait([&] { return DragTestCaptureOf(thread) == nullptr; });
        done = true;
    });
    const bool finished = PumpUntil([&] { return done.load(); });
    hand.join();
    ASSERT_TRUE(finished);
    Idle();
    // The pointer started 15 pixels below the middle of the ghost's top edge (the group's
    // docking size at its top-left corner).
    EXPECT_EQ(pointerAtStart, CPoint(group.left + 200 / 2, group.top + 15));
    ASSERT_FALSE(moves.empty());
    EXPECT_TRUE(moves.front().state.keyboard);
    // Each arrow moved the ghost ten pixels (the pointer put there repeats a point: no step).
    std::vector<LONG> lefts;
    for (const DragTestMove& move : moves) {
        if (lefts.empty() || lefts.back() != move.state.dragRect.left)
            lefts.push_back(move.state.dragRect.left);
    }
    for (size_t i = 1; i < lefts.size(); ++i)
        EXPECT_EQ(lefts[i], lefts[i - 1] - 10) << i;
    EXPECT_EQ(Tree(), "H[T(4000),V[H[C],T(4001)],T(4002,4003)]");
    EXPECT_EQ(frame->Only({DragTestDocked}),
              (std::vector<ActionRecord>{{DragTestDocked, FALSE, 4000, topBefore, 0}}));
}

TEST_F(DockingDragTest, APaneThatCannotFloatMapsEveryPointOverAGroupToItsNearestEdge)
{
    Pane(4000)->SetOptions(xtpPaneNoFloatable);
    const CRect wide = GroupScreen(4001);
    ASSERT_GT(wide.Width(), 4 * wide.Height());
    // Measured in proportion to the group's shape, the middle of a wide group 50 pixels below
    // its top is nearer the top than either side (each side counts as half the height away); far from every container nothing is shown and nothing is dropped.
    const CPoint overWide(wide.CenterPoint().x, wide.top + 50);
    const CRect frameRect = ScreenRectOf(frame->m_hWnd);
    const CPoint away(frameRect.right + 60, frameRect.top + 100);
    Drag(CaptionPoint(4000), {overWide, away});
    // The owner is asked whether the pane may float all the same (here it would let it).
    EXPECT_EQ(frame->Only({0}), (std::vector<ActionRecord>{{0, FALSE, 4000, nullptr, 0}}));
    ASSERT_GE(moves.size(), 2u);
    const DragTestMove& over = moves[moves.size() - 2];
    EXPECT_EQ(over.state.target, Group(4001));
    EXPECT_EQ(over.state.direction, xtpPaneDockTop);
    EXPECT_FALSE(over.state.canFloat);
    EXPECT_TRUE(moves.back().state.target == nullptr);
    EXPECT_TRUE(moves.back().state.lastRect.IsRectEmpty());
    EXPECT_EQ(Tree(), StartTree);
    EXPECT_TRUE(frame->Only({DragTestFloated, DragTestDocked, DragTestAttached}).empty());

    // Dropped over the wide group it docks at that edge.
    Drag(CaptionPoint(4000, 50), {CPoint(overWide.x + 10, overWide.y), overWide});
    EXPECT_EQ(Tree(), "H[V[H[C],T(4000),T(4001)],T(4002,4003)]");
}

// A pane made at the bottom with no width asked for has no width to take beside a group: its place
// at the group's left computes empty. Neither road offers that place, the edge of the group nor
// its sticker's left arrow: the drop there floats the pane, where before the sticker docked it into
// a place that shows nothing.
TEST_F(DockingDragTest, Bug_NeitherTheEdgeNorTheStickerOffersAPlaceThatComputesEmpty)
{
    const struct {
        const char* name;
        BOOL stickers;
        int id;
    } cases[] = {{"the group's left edge", FALSE, 4005}, {"the left arrow of the group's sticker", TRUE, 4006}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Manager().m_bAlphaDockingContext = c.stickers;
        Manager().m_bShowDockingContextStickers = c.stickers;
        if (c.stickers && !Manager().m_pfnSetLayeredWindowAttributes)
            GTEST_SKIP() << "no layered windows";
        ASSERT_NE(nullptr, Manager().CreatePane(c.id, CRect(0, 0, 0, 100), xtpPaneDockBottom));
        Idle();
        ASSERT_FALSE(Pane(c.id)->IsFloating());
        ASSERT_TRUE(Manager().GetDockingRect(Group(c.id), xtpPaneDockLeft, Group(4002)).IsRectEmpty());
        const CRect group = GroupScreen(4002);
        const CPoint middle = group.CenterPoint();
        // (the cross sticker sits in the middle of the group, its left arrow 30 pixels left of it)
        const CPoint place = c.stickers ? CPoint(middle.x - 30, middle.y) : CPoint(group.left + 5, middle.y);
        Drag(CaptionPoint(c.id), {middle, middle + CPoint(1, 1), place});
        ASSERT_FALSE(moves.empty());
        EXPECT_EQ(nullptr, moves.back().state.target) << "an empty place was offered";
        EXPECT_EQ(0, moves.back().highlighted) << "the arrow of an empty place lights up";
        EXPECT_TRUE(Pane(c.id)->IsFloating()) << "docked where nothing shows: " << Tree();
        // (closed: its floating window would lie over the next case's group)
        Manager().ClosePane(Pane(c.id));
        Idle();
    }
}

// Over a group, away from its caption and tab strips, the edge test measures from the group's
// content: a point just below the caption is near the top edge there, though far from the top of
// the whole group.
TEST_F(DockingDragTest, TheEdgeTestOfAGroupMeasuresFromBelowItsCaption)
{
    const CRect group = GroupScreen(4000);
    const int strip = Manager().GetPaintManager()->GetCaptionHeight() + 3;
    ASSERT_GT(strip + 6, 20) << "the point must be out of reach of the whole group's top";
    const CPoint below(group.CenterPoint().x, group.top + strip + 6);
    Drag(CaptionPoint(4001), {below + CPoint(0, 30), below});
    ASSERT_FALSE(moves.empty());
    const DragTestMove& over = moves.back();
    EXPECT_EQ(over.state.target, Group(4000));
    EXPECT_EQ(over.state.direction, xtpPaneDockTop);
    EXPECT_FALSE(over.state.attach);
    EXPECT_FALSE(Pane(4001)->IsFloating());
    EXPECT_EQ(frame->Only({DragTestDocked}).size(), 1u);
}

TEST_F(DockingDragTest, FloatingWindowsSnapToEachOtherAndToTheWorkArea)
{
    Manager().m_bStickyFloatingFrames = TRUE;
    const CRect work(GetPrimaryWorkArea());
    Manager().FloatPane(Group(4002), CRect(500, 300, 700, 450));
    Manager().FloatPane(Group(4000), CRect(150, 320, 350, 470));
    Idle();
    CXTPDockingPaneMiniWnd* other = FloatingFrameOf(4002);
    CXTPDockingPaneMiniWnd* dragged = FloatingFrameOf(4000);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(dragged, nullptr);
    const CRect otherRect = ScreenRectOf(other->m_hWnd);
    const CRect start = ScreenRectOf(dragged->m_hWnd);
    const CPoint caption(start.left + 40, start.top + ::GetSystemMetrics(SM_CYSMCAPTION) / 2 + 2);

    // Its right edge 10 pixels short of the other's left: it lands against it.
    const int dx = otherRect.left - 10 - start.right;
    Drag(caption, {CPoint(caption.x + dx / 2, caption.y + 5), CPoint(caption.x + dx, caption.y + 5)}, true);
    CRect now = ScreenRectOf(dragged->m_hWnd);
    EXPECT_EQ(now.right, otherRect.left);
    EXPECT_EQ(now.Size(), start.Size());
    EXPECT_EQ(FloatingFrameOf(4000), dragged);

    // Resizing: the right edge dragged to 9 pixels short of the other window snaps onto it, the
    // other edges stay.
    CRect sizing(now.left - 100, now.top, otherRect.left - 9, now.bottom);
    ::SendMessageW(dragged->m_hWnd, WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&sizing));
    EXPECT_EQ(sizing, CRect(now.left - 100, now.top, otherRect.left, now.bottom));
    CRect leftEdge(otherRect.right + 9, now.top, otherRect.right + 300, now.bottom);
    ::SendMessageW(dragged->m_hWnd, WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&leftEdge));
    EXPECT_EQ(leftEdge, CRect(otherRect.right + 9, now.top, otherRect.right + 300, now.bottom));

    // Its top 12 pixels below the work area's top: it lands on it.
    const CPoint caption2(now.left + 40, now.top + ::GetSystemMetrics(SM_CYSMCAPTION) / 2 + 2);
    const int dy = work.top + 12 - now.top;
    ::Sleep(::GetDoubleClickTime() + 50);
    Drag(caption2, {CPoint(caption2.x - 30, caption2.y + dy / 2), CPoint(caption2.x - 60, caption2.y + dy)}, true);
    now = ScreenRectOf(dragged->m_hWnd);
    EXPECT_EQ(now.top, work.top);
}

// Two monitors: the primary and one of the same size above it.
HMONITOR WINAPI DragTestMonitorFromRect(LPCRECT rect, DWORD)
{
    return reinterpret_cast<HMONITOR>(static_cast<INT_PTR>((rect->top + rect->bottom) / 2 < 0 ? 2 : 1));
}
HMONITOR WINAPI DragTestMonitorFromPoint(POINT point, DWORD)
{
    return reinterpret_cast<HMONITOR>(static_cast<INT_PTR>(point.y < 0 ? 2 : 1));
}
HMONITOR WINAPI DragTestMonitorFromWindow(HWND, DWORD)
{
    return reinterpret_cast<HMONITOR>(static_cast<INT_PTR>(1));
}
BOOL WINAPI DragTestMonitorInfo(HMONITOR monitor, LPMONITORINFO info)
{
    const bool upper = reinterpret_cast<INT_PTR>(monitor) == 2;
    info->rcMonitor = upper ? RECT{0, -768, 1024, 0} : RECT{0, 0, 1024, 768};
    info->rcWork = upper ? RECT{0, -768, 1024, -40} : RECT{0, 0, 1024, 768};
    info->dwFlags = upper ? 0 : MONITORINFOF_PRIMARY;
    return TRUE;
}

TEST_F(DockingDragTest, SnappingUsesTheWorkAreaOfTheMonitorTheGhostIsOn)
{
    XTP_MONITOR_ENTRIES entries;
    entries.getSystemMetrics = ::GetSystemMetrics;
    entries.monitorFromRect = DragTestMonitorFromRect;
    entries.monitorFromPoint = DragTestMonitorFromPoint;
    entries.monitorFromWindow = DragTestMonitorFromWindow;
    entries.getMonitorInfo = DragTestMonitorInfo;
    const CXTPMonitorApi monitors(entries);
    Context()->SetMonitorApi(&monitors);
    Manager().m_bStickyFloatingFrames = TRUE;
    struct Case {
        CRect ghost;
        CRect snapped;
    };
    const Case cases[] = {
        // On the upper monitor: its top (-768) and its work area's bottom (-40) attract.
        {CRect(300, -760, 500, -600), CRect(300, -768, 500, -608)},
        {CRect(300, -200, 500, -50), CRect(300, -190, 500, -40)},
        // On the primary the same offsets from its top.
        {CRect(300, 8, 500, 168), CRect(300, 0, 500, 160)},
    };
    for (const Case& c : cases) {
        CRect rect = c.ghost;
        Context()->SnapRect(rect);
        EXPECT_EQ(rect, c.snapped);
    }
    Context()->SetMonitorApi(nullptr);
}

}    // namespace

namespace {

TEST_F(DockingDragTest, Bug_AFrameClosedDuringAPaneDragIsNotTouchedAfterIt)
{
    // The close is dispatched by the drag's loop: the frame, its pane manager and the drag context
    // go inside it. The loop and the drag must not touch them afterwards (the heap check crashes).
    Context()->m_fnMoved = nullptr;
    const CRect view = ClientScreen();
    const HWND site = frame->m_hWnd;
    ASSERT_TRUE(MovePointerTo(CaptionPoint(4000)));
    ASSERT_TRUE(HoldLeftButtonWhile(site, [&] {
        MovePointerTo(view.CenterPoint());
        ::PostMessageW(site, WM_CLOSE, 0, 0);
        DragTestWait([&] { return !::IsWindow(site); });
    }));
    EXPECT_FALSE(::IsWindow(site)) << "the close went through inside the drag";
    frame = nullptr;   // deleted itself with its window
    EXPECT_EQ(::GetCapture(), nullptr);
}


// The owner's answers below release the node they are asked about: the tab group the drag points
// at, the floating window being collapsed. Those nodes give their memory back to the system when
// freed, so whatever asked touches them afterwards faults.
class DockingDragReleaseTest : public DockingDragTest {
public:
    bool UnmapNodesOnFree() const override { return true; }
    // The owner moves pane 4000 into the group at the right and tidies the layout: the group it
    // leaves, empty and holding no pane's place, goes.
    void MoveLeftPaneAway()
    {
        Manager().AttachPane(Pane(4000), Group(4002));
        Layout()->Normalize();
    }
};

// Asked whether the dragged group may attach to the group under the pointer, the owner moves
// that group's pane away, which lets the group go, and opens a new pane (whose group may take the
// old one's memory): the drag takes it as a refusal and asks nothing more
// about that group, neither on this move nor at the drop, which lands as if it were never there.
TEST_F(DockingDragReleaseTest, Bug_AGroupTheAnswerLetGoIsNoTargetAndIsAskedNothingMore)
{
    CXTPDockingPaneBase* const asked = Group(4000);
    int answers = 0;
    int askedAfter = 0;
    bool sameAddress = false;
    frame->veto = [&](const XTP_DOCKINGPANE_ACTION& record) {
        if (record.pDockContainer != asked)
            return false;
        if (answers++ == 0) {
            MoveLeftPaneAway();
            // and opens a new pane at the right, whose group the heap may place where the old one was
            Manager().CreatePane(4010, CRect(0, 0, 120, 120), xtpPaneDockRight);
            sameAddress = Pane(4010) && Pane(4010)->GetContainer() == asked;
        } else {
            ++askedAfter;
        }
        return false;
    };
    // Over the group's caption, where a drop attaches.
    const CPoint onCaption = CaptionPoint(4000, 20);
    Drag(CaptionPoint(4001), {ClientScreen().CenterPoint(), onCaption});
    frame->veto = nullptr;
    EXPECT_EQ(answers, 1) << "the owner was not asked once about the group under the pointer";
    EXPECT_EQ(askedAfter, 0) << "questions about the group the answer let go";
    EXPECT_EQ(Pane(4000)->GetContainer(), Pane(4002)->GetContainer());
    EXPECT_TRUE(frame->Only({DragTestAttached}).empty()) << "attached to a group that is gone";
    ASSERT_NE(Pane(4001)->GetContainer(), nullptr);
    EXPECT_NE(Pane(4001)->GetContainer(), Pane(4000)->GetContainer());
    EXPECT_NE(Pane(4001)->GetContainer(), Pane(4010)->GetContainer()) << "dropped onto the new group"
                                                                       << (sameAddress ? " made where the old one was" : "");
    EXPECT_EQ(::GetCapture(), nullptr);
}

// With stickers, the group under the pointer is asked about up to five times while its sticker
// is made, and the frame's edges four times more. The owner lets the group go at the first
// question (its pane moved away): the rest of them must not reach into it, the sticker made for it takes no drop, and
// the next move looks for a target afresh.
TEST_F(DockingDragReleaseTest, Bug_AStickerGroupTheAnswerLetGoIsForgottenAcrossItsQuestions)
{
    Manager().m_bAlphaDockingContext = TRUE;
    Manager().m_bShowDockingContextStickers = TRUE;
    if (!Manager().m_pfnSetLayeredWindowAttributes)
        GTEST_SKIP() << "no layered windows";
    CXTPDockingPaneBase* const asked = Group(4000);
    int answers = 0;
    frame->veto = [&](const XTP_DOCKINGPANE_ACTION& record) {
        if (record.pDockContainer == asked && answers++ == 0)
            MoveLeftPaneAway();
        return false;
    };
    // The middle of the group's body, where its sticker's centre part comes up.
    const CPoint middle = GroupScreen(4000).CenterPoint();
    const CPoint view = ClientScreen().CenterPoint();
    Drag(CaptionPoint(4001), {view, middle, middle + CPoint(1, 1), view});
    frame->veto = nullptr;
    EXPECT_GE(answers, 1) << "the owner was never asked about the group under the pointer";
    EXPECT_EQ(Pane(4000)->GetContainer(), Pane(4002)->GetContainer());
    EXPECT_TRUE(frame->Only({DragTestAttached}).empty()) << "attached to a group that is gone";
    ASSERT_NE(Pane(4001)->GetContainer(), nullptr);
    EXPECT_NE(Pane(4001)->GetContainer(), Pane(4000)->GetContainer());
    EXPECT_EQ(Context()->GetStickers().GetStickerCount(), 0);
    EXPECT_EQ(::GetCapture(), nullptr);
}

// A floating window told to shrink to its caption asks the owner first (action 10); an owner that
// answers by putting back a layout without the window ends it there. The shrinking stops: nothing
// of the window is set or sized afterwards, and the owner hears no "collapsed" of it.
TEST_F(DockingDragReleaseTest, Bug_ACollapseWhoseAnswerEndedTheFloatingWindowStopsThere)
{
    CXTPDockingPaneLayout* docked = Manager().CreateLayout();
    Manager().CopyLayoutTo(docked);
    auto* floating = static_cast<CXTPDockingPaneMiniWnd*>(Manager().FloatPane(Group(4001), CRect(420, 240, 640, 420)));
    ASSERT_NE(floating, nullptr);
    const HWND window = floating->GetSafeHwnd();
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return ::IsWindowVisible(window);
    }));
    frame->records.clear();
    int answers = 0;
    frame->veto = [&](const XTP_DOCKINGPANE_ACTION& record) {
        if (record.action == dockingcollapse::kActionCollapsing && answers++ == 0)
            Manager().ApplyLayout(docked);
        return false;
    };
    floating->Collapse(FALSE);
    frame->veto = nullptr;
    Idle();
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_TRUE(frame->Only({dockingcollapse::kActionCollapsed}).empty()) << "a collapse went on after its window";
    EXPECT_FALSE(Pane(4001)->IsFloating());
    EXPECT_EQ(Tree(), StartTree);
    docked->InternalRelease();
}

} // namespace

namespace {

// A context that draws its own preview: it hears every call of the preview operation.
class PreviewRecordingContext : public CXTPDockingPaneContext {
public:
    void UpdatePreview(BOOL remove) override
    {
        calls.push_back(remove);
        CXTPDockingPaneContext::UpdatePreview(remove);
    }
    std::vector<BOOL> calls;
};

TEST_F(DockingDragTest, TheEndOfADragTakesThePreviewAwayThroughItsOwnOperation)
{
    const struct {
        const char* name;
        BOOL alpha;
        std::vector<BOOL> expected;    // the calls of the preview operation: two moves, then the end
    } cases[] = {
        {"inverted frame: the end removes the preview", FALSE, {FALSE, FALSE, TRUE}},
        {"translucent windows: the end destroys them itself", TRUE, {FALSE, FALSE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Manager().m_bAlphaDockingContext = c.alpha;
        Manager().m_bShowDockingContextStickers = FALSE;
        PreviewRecordingContext context;
        context.m_pManager = &Manager();
        const CPoint from = CaptionPoint(4001);
        ASSERT_TRUE(MovePointerTo(from));
        // Two moves past the threshold over the view, then Escape: no drop, nothing moves.
        CPoint over = ClientScreen().CenterPoint();
        ::ScreenToClient(frame->m_hWnd, &over);
        ::PostMessageW(frame->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(over.x, over.y + 20));
        ::PostMessageW(frame->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(over.x, over.y));
        ::PostMessageW(frame->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
        context.Drag(Group(4001), from);
        EXPECT_EQ(::GetCapture(), nullptr);
        EXPECT_EQ(context.calls, c.expected);
        EXPECT_FALSE(context.GetState().screenDCHeld);
        Idle();
        EXPECT_EQ(Tree(), StartTree);
    }
}

// Whether the dragged object may dock or attach is the context's own question to the owner: a
// derived context cannot answer it in the owner's place.
class AnsweringContext : public CXTPDockingPaneContext {
public:
    BOOL CanDock(CXTPDockingPaneBase*, XTPDockingPaneDirection)
    {
        ++answers;
        return FALSE;
    }
    BOOL CanAttach(CXTPDockingPaneBase*)
    {
        ++answers;
        return FALSE;
    }
    int answers = 0;
};

TEST_F(DockingDragTest, DockingQuestionsAreNoOperationADerivedContextTakesOver)
{
    AnsweringContext derived;
    derived.m_pManager = &Manager();
    CXTPDockingPaneContext& context = derived;
    // No drag: no pane to ask, so the context's own answer is yes.
    EXPECT_TRUE(context.CanDock(Group(4000), xtpPaneDockLeft));
    EXPECT_TRUE(context.CanAttach(Group(4000)));
    EXPECT_EQ(derived.answers, 0);
}

}    // namespace
