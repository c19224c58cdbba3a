// Side panels over a real frame's view: panels against each edge, panels on one edge pushed aside
// and shrunk to fit, a bottom panel sized by the mouse on its free edges only, close and pin by
// click, collapse to the caption strip and back on hover, every theme's panel drawing sampled on
// screen, and a layout with side panels saved and loaded.
#include "toolkit/docking/XTPDockingPaneSidePanel.h"
#include "toolkit/docking/XTPDockingPanePaintManager.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"
#include "toolkit/docking/XTPDockingPaneTheme.h"
#include "toolkit/foundation/XTPPropExchangeXMLNode.h"
#include "toolkit/foundation/XTPWinThemeWrapper.h"

#include "tests/support/TestSupport.h"
#include "tests/toolkit/docking/DockingTestFrame.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using dockingtests::ActionRecord;
using testsupport::ClickAt;
using testsupport::MovePointerTo;
using testsupport::PumpUntil;

namespace {

std::string SideRectText(const CRect& rect)
{
    return "(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " + std::to_string(rect.right) +
           ", " + std::to_string(rect.bottom) + ")";
}

// Posts WM_QUIT (code 7) once the window holds the capture, that is once its loop runs.
constexpr UINT_PTR SidePanelQuitTimer = 0x5151;
VOID CALLBACK SidePanelQuitWhenCaptured(HWND window, UINT, UINT_PTR id, DWORD)
{
    if (::GetCapture() == window) {
        ::KillTimer(window, id);
        ::PostQuitMessage(7);
    }
}

class SidePanelTest : public dockingtests::DockingFrameTest {
protected:
    void SetUp() override { MakeFrame(CRect(20, 20, 780, 600), {4000, 4001, 4002, 4003}); }

    // The view's place in the frame: the area side panels lie in.
    CRect Area() { return Layout()->m_pClient->GetPaneWindowRect(); }
    CXTPDockingPaneSidePanel* MakePanel(int id, int direction, CRect rect)
    {
        auto* panel = static_cast<CXTPDockingPaneSidePanel*>(Manager().CreateSidePanel(Pane(id), direction, rect));
        if (panel)
            Settle();
        return panel;
    }
    // Lays the frame out now and lets the panels paint.
    void Settle()
    {
        Idle();
        frame->RecalcLayout();
        testsupport::PumpPending();
        ::UpdateWindow(frame->m_hWnd);
        ::RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    // The panel's window relative to the area.
    CRect PanelRect(CXTPDockingPaneSidePanel* panel)
    {
        CRect rect = FrameRect(panel->m_hWnd);
        rect.OffsetRect(-Area().TopLeft());
        return rect;
    }
    CPoint ScreenPoint(CXTPDockingPaneSidePanel* panel, CPoint client)
    {
        ::ClientToScreen(panel->m_hWnd, &client);
        return client;
    }
    // The screen centre of a caption button, once the panel painted it.
    CPoint ButtonPoint(CXTPDockingPaneSidePanel* panel, int id)
    {
        ::UpdateWindow(panel->m_hWnd);
        CXTPDockingPaneCaptionButton* button = panel->FindCaptionButton(id);
        EXPECT_TRUE(button && !button->GetRect().IsRectEmpty()) << "button " << id << " not laid out";
        return button ? ScreenPoint(panel, button->GetRect().CenterPoint()) : CPoint();
    }
    // Takes the focus out of every panel (into the view) and lets the panels hear of it.
    void FocusView()
    {
        ::SetFocus(view->m_hWnd);
        Manager().UpdateFocus();
        Settle();
    }
};

// Each edge: the panel lies against it at the given place along it, its group fills the panel
// inside the frame and caption it draws, and its group shows no caption of its own.
TEST_F(SidePanelTest, PanelsLieAgainstEachEdge)
{
    struct EdgeCase {
        int id;
        int direction;
        CRect rect;
    };
    const EdgeCase cases[] = {
        {4000, xtpPaneDockLeft, CRect(0, 20, 150, 170)},
        {4001, xtpPaneDockRight, CRect(0, 200, 140, 330)},
        {4002, xtpPaneDockTop, CRect(180, 0, 330, 110)},
        {4003, xtpPaneDockBottom, CRect(30, 0, 230, 120)},
    };
    std::vector<CXTPDockingPaneSidePanel*> panels;
    for (const EdgeCase& c : cases) {
        CXTPDockingPaneSidePanel* panel = MakePanel(c.id, c.direction, c.rect);
        ASSERT_NE(panel, nullptr) << c.direction;
        panels.push_back(panel);
    }
    Settle();
    const CRect area = Area();
    ASSERT_FALSE(area.IsRectEmpty());
    for (size_t i = 0; i < panels.size(); ++i) {
        const EdgeCase& c = cases[i];
        CXTPDockingPaneSidePanel* panel = panels[i];
        SCOPED_TRACE(::testing::Message() << "direction " << c.direction);
        ASSERT_TRUE(::IsWindowVisible(panel->m_hWnd));
        const CRect got = PanelRect(panel);
        CRect want;
        switch (c.direction) {
        case xtpPaneDockLeft: want = CRect(0, c.rect.top, c.rect.Width(), c.rect.top + c.rect.Height()); break;
        case xtpPaneDockRight:
            want = CRect(area.Width() - c.rect.Width(), c.rect.top, area.Width(), c.rect.top + c.rect.Height());
            break;
        case xtpPaneDockTop: want = CRect(c.rect.left, 0, c.rect.right, c.rect.Height()); break;
        default:
            want = CRect(c.rect.left, area.Height() - c.rect.Height(), c.rect.right, area.Height());
            break;
        }
        EXPECT_EQ(got, want) << SideRectText(got) << " against " << SideRectText(want);
        EXPECT_EQ(Layout()->GetObjectSide(Pane(c.id)), c.direction);

        CXTPDockingPaneTabbedContainer* group = panel->GetContainer();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(Pane(c.id)->GetContainer(), group);
        EXPECT_EQ(::GetParent(group->m_hWnd), panel->m_hWnd);
        EXPECT_FALSE(group->IsCaptionVisible());
        CRect inside;
        ::GetClientRect(panel->m_hWnd, &inside);
        Manager().GetPaintManager()->AdjustSidePanelClientRect(inside, c.direction);
        CRect groupRect = WindowRect(group->m_hWnd);
        ::MapWindowPoints(HWND_DESKTOP, panel->m_hWnd, reinterpret_cast<LPPOINT>(&groupRect), 2);
        EXPECT_EQ(groupRect, inside);
        // Over the view, not beside it.
        CRect onView;
        const CRect panelInFrame = FrameRect(panel->m_hWnd);
        const CRect viewInFrame = FrameRect(view->m_hWnd);
        EXPECT_TRUE(onView.IntersectRect(&panelInFrame, &viewInFrame));
    }
    // Nothing to put in a panel: no panel.
    EXPECT_EQ(Manager().CreateSidePanel(nullptr, xtpPaneDockLeft, CRect(0, 0, 100, 100)), nullptr);
}

// The pane in a panel: at every layout of the panel its selected pane's window fills what the
// panel's group leaves of itself (below its caption and tabs), and a pane shown for the first
// time asks the owner for its window (notification 1): a pane that never showed, put in a panel;
// a pane brought from its docked place at its docked size; the panel sized by its edge; and the
// layout rebuilt, which lets every window go, so each pane asks again.
TEST_F(SidePanelTest, ThePanesWindowFillsItsGroupAtEveryLayoutOfThePanel)
{
    // Where the selected pane's window must lie, in its group window's coordinates.
    auto wanted = [&](CXTPDockingPaneSidePanel* panel) {
        CXTPDockingPaneTabbedContainer* group = panel->GetContainer();
        CRect inPanel = WindowRect(group->m_hWnd);
        ::MapWindowPoints(HWND_DESKTOP, panel->m_hWnd, reinterpret_cast<LPPOINT>(&inPanel), 2);
        CRect client = inPanel;
        Manager().GetPaintManager()->AdjustClientRect(group, client, FALSE);
        client.OffsetRect(-inPanel.TopLeft());
        return client;
    };
    // The pane's window in its parent's coordinates; empty without a window.
    auto placed = [&](int id) {
        HWND window = Pane(id)->GetChild();
        if (!window)
            return CRect();
        CRect rect = WindowRect(window);
        ::MapWindowPoints(HWND_DESKTOP, ::GetParent(window), reinterpret_cast<LPPOINT>(&rect), 2);
        return rect;
    };
    auto expectFilled = [&](CXTPDockingPaneSidePanel* panel, int id) {
        SCOPED_TRACE(::testing::Message() << "pane " << id);
        HWND window = Pane(id)->GetChild();
        ASSERT_NE(window, nullptr) << "the pane never asked for its window";
        EXPECT_EQ(::GetParent(window), panel->GetContainer()->m_hWnd);
        EXPECT_TRUE(::IsWindowVisible(window));
        CRect want = wanted(panel);
        ASSERT_FALSE(want.IsRectEmpty());
        // (the test's list box keeps a whole number of its lines: it cuts its bottom to that)
        const int line = static_cast<int>(::SendMessageW(window, LB_GETITEMHEIGHT, 0, 0));
        ASSERT_GT(line, 0);
        want.bottom -= want.Height() % line;
        EXPECT_EQ(placed(id), want) << SideRectText(placed(id)) << " against " << SideRectText(want);
    };
    auto askedFor = [&](int id) { return std::count(frame->asked.begin(), frame->asked.end(), id); };

    // The docked group shows one pane (it has its window); one behind it never showed.
    int fresh = 0;
    int shown = 0;
    for (int id : {4000, 4001, 4002, 4003})
        (Pane(id)->GetChild() ? shown : fresh) = id;
    ASSERT_NE(fresh, 0);
    ASSERT_NE(shown, 0);
    ASSERT_TRUE(Pane(shown)->IsSelected());
    frame->asked.clear();
    CXTPDockingPaneSidePanel* right = MakePanel(fresh, xtpPaneDockRight, CRect(0, 40, 220, 300));
    ASSERT_NE(right, nullptr);
    EXPECT_GE(askedFor(fresh), 1);
    expectFilled(right, fresh);

    // The shown pane comes with the window it had docked, of another size.
    const CSize docked = placed(shown).Size();
    CXTPDockingPaneSidePanel* bottom = MakePanel(shown, xtpPaneDockBottom, CRect(40, 0, 440, 180));
    ASSERT_NE(bottom, nullptr);
    expectFilled(bottom, shown);
    EXPECT_NE(placed(shown).Size(), docked);

    // The bottom panel's top edge pulled up by 40: the window grows with it.
    const CRect before = placed(shown);
    const CRect start = PanelRect(bottom);
    const CPoint from = ScreenPoint(bottom, CPoint(start.Width() / 2, 1));
    CRect grown = start;
    grown.top -= 40;
    ASSERT_TRUE(MovePointerTo(from));
    ASSERT_TRUE(testsupport::HoldLeftButtonWhile(bottom->m_hWnd, [&] {
        testsupport::WaitWithPointerAt(from + CSize(0, -40), [&] { return PanelRect(bottom) == grown; });
    }));
    PumpUntil([&] { return ::GetCapture() == nullptr; });
    Settle();
    ASSERT_EQ(PanelRect(bottom), grown);
    expectFilled(bottom, shown);
    EXPECT_EQ(placed(shown).Width(), before.Width());
    EXPECT_GT(placed(shown).Height(), before.Height() + 20);

    // The layout rebuilt from a copy of itself: new panels, every window let go and asked for.
    CXTPDockingPaneLayout* copy = Manager().CreateLayout();
    Manager().CopyLayoutTo(copy);
    frame->asked.clear();
    Manager().ApplyLayout(copy);
    copy->InternalRelease();
    Settle();
    for (int id : {fresh, shown}) {
        CXTPDockingPaneBase* group = Pane(id)->GetContainer();
        ASSERT_NE(group, nullptr) << id;
        CXTPDockingPaneBase* holder = group->GetContainer();
        ASSERT_TRUE(holder && holder->GetType() == xtpPaneTypeSidePanel) << id;
        EXPECT_GE(askedFor(id), 1) << id;
        expectFilled(static_cast<CXTPDockingPaneSidePanel*>(holder), id);
    }
}

// A direction that names no edge puts the panel on the top edge, as docking does.
TEST_F(SidePanelTest, ADirectionNamingNoEdgeMeansTheTop)
{
    for (const int direction : {7, -1}) {
        SCOPED_TRACE(::testing::Message() << "direction " << direction);
        const int id = direction < 0 ? 4001 : 4000;
        CXTPDockingPaneSidePanel* panel = MakePanel(id, direction, CRect(40, 0, 240, 100));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->GetDirection(), xtpPaneDockTop);
        EXPECT_EQ(Layout()->GetObjectSide(Pane(id)), xtpPaneDockTop);
        EXPECT_EQ(PanelRect(panel).top, 0) << SideRectText(PanelRect(panel));
    }
}

// Two panels on one edge at overlapping places: the one that came last keeps its place and
// pushes the other aside, backwards or forwards; moving the other one gives it the priority.
TEST_F(SidePanelTest, OverlappingPanelsArePushedAside)
{
    struct PushCase {
        const char* what;
        CRect first;       // made first
        CRect second;      // made second: keeps its place
        CRect firstAfter;  // where the first one ends
        CRect moved;       // the first one moved again, onto the second
    };
    const PushCase cases[] = {
        {"pushed back", CRect(200, 0, 400, 100), CRect(300, 0, 450, 120), CRect(100, 0, 300, 100),
         CRect(320, 0, 520, 100)},
        {"pushed forward", CRect(100, 0, 300, 100), CRect(50, 0, 150, 120), CRect(150, 0, 350, 100),
         CRect(130, 0, 330, 100)},
    };
    for (const PushCase& c : cases) {
        SCOPED_TRACE(c.what);
        CXTPDockingPaneSidePanel* first = MakePanel(4000, xtpPaneDockBottom, c.first);
        CXTPDockingPaneSidePanel* second = MakePanel(4001, xtpPaneDockBottom, c.second);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        Settle();
        const int bottom = Area().Height();
        EXPECT_EQ(PanelRect(second), CRect(c.second.left, bottom - c.second.Height(), c.second.right, bottom));
        EXPECT_EQ(PanelRect(first), CRect(c.firstAfter.left, bottom - c.first.Height(), c.firstAfter.right, bottom));
        EXPECT_EQ(first->GetOrder() < second->GetOrder(), c.firstAfter.left < c.second.left);

        // The first one moved onto the second: now the second gives way.
        const CRect moved = c.moved;
        first->SetPanelPosition(xtpPaneDockBottom, moved);
        Settle();
        const CRect firstNow = PanelRect(first);
        const CRect secondNow = PanelRect(second);
        EXPECT_EQ(firstNow.left, moved.left);
        EXPECT_EQ(firstNow.Width(), moved.Width());
        EXPECT_EQ(secondNow.right, moved.left) << SideRectText(secondNow);
        EXPECT_EQ(secondNow.Width(), c.second.Width());

        // Back to docked places for the next case.
        for (int id : {4000, 4001})
            Manager().DockPane(Pane(id), xtpPaneDockLeft);
        Layout()->Normalize();
        Settle();
    }
}

// The edge's passes on records alone, three overlapping panels each: the later one in the list
// keeps its place and pushes the earlier ones, one passed over on the way is left where it is;
// then the ends are kept inside the edge and an excess is shared out.
TEST(SidePanelRecordsTest, ThreeOverlappingPanelsOnOneEdge)
{
    struct Span {
        int index, position, length;
    };
    const struct {
        const char* what;
        int areaLength;
        std::vector<Span> records;    // in list order
        std::vector<Span> arranged;   // in position order
    } cases[] = {
        {"each pushes the ones before it back, then all move inside", 300,
         {{0, 0, 100}, {1, 50, 100}, {2, 120, 100}},
         {{0, 0, 100}, {1, 100, 100}, {2, 200, 100}}},
        {"the walk back stops at a panel clear of the pushed one", 1000,
         {{0, 300, 100}, {1, 100, 100}, {2, 350, 100}},
         {{1, 100, 100}, {0, 250, 100}, {2, 350, 100}}},
        {"a later panel is passed over, then pushes both ways itself", 1000,
         {{0, 0, 100}, {1, 80, 50}, {2, 60, 30}},
         {{0, 0, 100}, {2, 100, 30}, {1, 130, 50}}},
        {"too long together: each gives up its share", 150,
         {{0, 0, 100}, {1, 80, 50}, {2, 60, 30}},
         {{0, 0, 84}, {2, 84, 25}, {1, 109, 41}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CXTPDockingPaneSidePanel::SidePanelRecord> records;
        for (const Span& span : c.records) {
            CXTPDockingPaneSidePanel::SidePanelRecord record;
            record.index = span.index;
            record.position = span.position;
            record.length = span.length;
            records.push_back(record);
        }
        CXTPDockingPaneSidePanel::ArrangeRecords(records, c.areaLength);
        ASSERT_EQ(records.size(), c.arranged.size());
        for (size_t k = 0; k < records.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(records[k].index, c.arranged[k].index);
            EXPECT_EQ(records[k].position, c.arranged[k].position);
            EXPECT_EQ(records[k].length, c.arranged[k].length);
        }
    }
}

// Three panels longer together than the edge: all three share it, abutting, in proportion to the
// lengths they asked for.
TEST_F(SidePanelTest, PanelsLongerThanTheEdgeShrinkToFit)
{
    std::vector<CXTPDockingPaneSidePanel*> panels;
    for (int id : {4000, 4001, 4002}) {
        CXTPDockingPaneSidePanel* panel = MakePanel(id, xtpPaneDockTop, CRect(0, 0, 100, 100));
        ASSERT_NE(panel, nullptr);
        panels.push_back(panel);
    }
    // The lengths asked for once the view's place is final, in list order again.
    const int length = Area().Width() / 2;
    const int asked[] = {length, length, length / 2};
    int at = 0;
    for (size_t i = 0; i < panels.size(); ++i) {
        panels[i]->SetPanelPosition(xtpPaneDockTop, CRect(at, 0, at + asked[i], 100));
        at += asked[i];
    }
    Settle();
    const int total = asked[0] + asked[1] + asked[2];
    const int room = Area().Width();
    ASSERT_GT(total, room);
    int expectedLeft = 0;
    for (size_t i = 0; i < panels.size(); ++i) {
        const CRect rect = PanelRect(panels[i]);
        SCOPED_TRACE(::testing::Message() << "panel " << i << " " << SideRectText(rect));
        EXPECT_EQ(rect.top, 0);
        EXPECT_EQ(rect.left, expectedLeft);
        EXPECT_NEAR(rect.Width(), static_cast<double>(asked[i]) * room / total, 1.0);
        EXPECT_EQ(panels[i]->GetOrder(), static_cast<int>(i));
        expectedLeft = rect.right;
    }
    EXPECT_EQ(expectedLeft, room);
}

// A bottom panel's sizing border: the top edge, the left and right edges and their corners
// size it; the bottom edge lies on the frame's edge and does nothing.
TEST_F(SidePanelTest, BottomPanelSizesOnItsFreeEdgesOnly)
{
    CXTPDockingPaneSidePanel* panel = MakePanel(4000, xtpPaneDockBottom, CRect(100, 0, 400, 150));
    ASSERT_NE(panel, nullptr);
    CRect start = PanelRect(panel);
    const int w = start.Width();
    const int h = start.Height();
    struct HitCase {
        CPoint client;
        LRESULT code;
    };
    const HitCase hits[] = {
        {CPoint(w / 2, 1), HTTOP},         {CPoint(1, h / 2), HTLEFT},
        {CPoint(w - 2, h / 2), HTRIGHT},   {CPoint(w / 2, h - 2), HTBORDER},
        {CPoint(5, 1), HTTOPLEFT},         {CPoint(1, 5), HTTOPLEFT},
        {CPoint(w - 5, 1), HTTOPRIGHT},    {CPoint(1, h - 2), HTLEFT},
        {CPoint(w / 2, h / 2), HTCLIENT},
    };
    for (const HitCase& hit : hits) {
        const CPoint screen = ScreenPoint(panel, hit.client);
        EXPECT_EQ(::SendMessageW(panel->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)), hit.code)
            << "at (" << hit.client.x << ", " << hit.client.y << ")";
    }

    struct DragCase {
        const char* what;
        CPoint press;    // client point of the panel, in fractions of 2 (0 start, 1 middle, 2 end)
        CSize move;
        CRect expected;  // relative to the rectangle before the drag
    };
    const DragCase drags[] = {
        {"top edge up", CPoint(1, 0), CSize(0, -40), CRect(0, -40, 0, 0)},
        {"left edge left", CPoint(0, 1), CSize(-30, 0), CRect(-30, 0, 0, 0)},
        {"right edge right", CPoint(2, 1), CSize(35, 0), CRect(0, 0, 35, 0)},
    };
    for (const DragCase& drag : drags) {
        SCOPED_TRACE(drag.what);
        start = PanelRect(panel);
        // One pixel inside the border at the end, its middle along it.
        auto at = [](int fraction, int size) { return fraction == 0 ? 1 : fraction == 1 ? size / 2 : size - 2; };
        const CPoint from =
            ScreenPoint(panel, CPoint(at(drag.press.x, start.Width()), at(drag.press.y, start.Height())));
        const CPoint to = from + drag.move;
        CRect want = start;
        want.left += drag.expected.left;
        want.top += drag.expected.top;
        want.right += drag.expected.right;
        want.bottom += drag.expected.bottom;
        ASSERT_TRUE(MovePointerTo(from));
        ASSERT_TRUE(testsupport::HoldLeftButtonWhile(panel->m_hWnd, [&] {
            testsupport::WaitWithPointerAt(to, [&] { return PanelRect(panel) == want; });
        }));
        PumpUntil([&] { return ::GetCapture() == nullptr; });
        Settle();
        EXPECT_EQ(PanelRect(panel), want) << SideRectText(PanelRect(panel)) << " from " << SideRectText(start);
        EXPECT_EQ(::GetCapture(), nullptr);
    }

    // A press on the bottom edge neither captures nor sizes.
    start = PanelRect(panel);
    ASSERT_TRUE(MovePointerTo(ScreenPoint(panel, CPoint(start.Width() / 2, start.Height() - 2))));
    ASSERT_TRUE(testsupport::PressButton(testsupport::MouseButton::Left, true));
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(::GetCapture(), nullptr);
    ASSERT_TRUE(MovePointerTo(ScreenPoint(panel, CPoint(start.Width() / 2, start.Height() / 2))));
    ASSERT_TRUE(testsupport::PressButton(testsupport::MouseButton::Left, false));
    Settle();
    EXPECT_EQ(PanelRect(panel), start);
}

// A release at a new place with no move reported before it (the system may send just that): the
// panel ends where the button went up, not where the last move left it.
TEST_F(SidePanelTest, Bug_SizingEndsWhereTheButtonWentUpWithNoMoveBeforeIt)
{
    CXTPDockingPaneSidePanel* panel = MakePanel(4000, xtpPaneDockBottom, CRect(100, 0, 400, 150));
    ASSERT_NE(panel, nullptr);
    const CRect start = PanelRect(panel);
    const CPoint press(start.Width() / 2, 1);
    // The pointer rests at the press: a move the capture may bring changes nothing.
    const CPoint screen = ScreenPoint(panel, press);
    ASSERT_TRUE(MovePointerTo(screen));
    ::PostMessageW(panel->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(press.x, press.y - 40));
    ::SendMessageW(panel->m_hWnd, WM_NCLBUTTONDOWN, HTTOP, MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(::GetCapture(), nullptr);
    Settle();
    CRect want = start;
    want.top -= 40;
    EXPECT_EQ(PanelRect(panel), want) << SideRectText(PanelRect(panel)) << " from " << SideRectText(start);
}

// The sizing loop meets WM_QUIT: it ends, gives the capture back and leaves the quit for the
// program's own loop.
TEST_F(SidePanelTest, SizingLoopEndsOnQuitAndPostsItAgain)
{
    CXTPDockingPaneSidePanel* panel = MakePanel(4000, xtpPaneDockBottom, CRect(100, 0, 400, 150));
    ASSERT_NE(panel, nullptr);
    const CRect start = PanelRect(panel);
    ASSERT_TRUE(MovePointerTo(ScreenPoint(panel, CPoint(start.Width() / 2, 1))));
    // The quit is posted once the loop holds the capture; the button stays down meanwhile.
    ::SetTimer(panel->m_hWnd, SidePanelQuitTimer, 50, SidePanelQuitWhenCaptured);
    ASSERT_TRUE(testsupport::PressButton(testsupport::MouseButton::Left, true));
    MSG quit{};
    const bool sawQuit = PumpUntil([&] { return ::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0; });
    ::KillTimer(panel->m_hWnd, SidePanelQuitTimer);
    ASSERT_TRUE(testsupport::PressButton(testsupport::MouseButton::Left, false));
    EXPECT_TRUE(sawQuit);
    EXPECT_EQ(quit.wParam, 7u);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_TRUE(::IsWindowEnabled(frame->m_hWnd));
}

// Close by click: a veto keeps the pane; otherwise the pane closes and the panel goes with its
// last pane.
TEST_F(SidePanelTest, CloseButtonClosesThePanesUnlessVetoed)
{
    CXTPDockingPaneSidePanel* panel = MakePanel(4000, xtpPaneDockRight, CRect(0, 40, 160, 260));
    ASSERT_NE(panel, nullptr);
    frame->records.clear();
    frame->vetoAction = xtpPaneActionClosing;
    ASSERT_TRUE(ClickAt(ButtonPoint(panel, XTP_IDS_DOCKINGPANE_CLOSE)));
    PumpUntil([&] { return !frame->records.empty(); });
    EXPECT_EQ(frame->records, (std::vector<ActionRecord>{{2, 4000}}));
    EXPECT_EQ(Pane(4000)->GetContainer(), panel->GetContainer());

    frame->records.clear();
    frame->vetoAction = -1;
    PumpUntil([] { return false; }, ::GetDoubleClickTime() + 50);
    ASSERT_TRUE(ClickAt(ButtonPoint(panel, XTP_IDS_DOCKINGPANE_CLOSE)));
    ASSERT_TRUE(PumpUntil([&] { return Pane(4000)->GetContainer() == nullptr; }));
    EXPECT_EQ(frame->records, (std::vector<ActionRecord>{{2, 4000}, {3, 4000}}));
    EXPECT_FALSE(::IsWindow(panel->GetSafeHwnd()));
    // The pane comes back to the group it left; the panel is made again around it.
    Manager().ShowPane(Pane(4000));
    Settle();
    ASSERT_NE(Pane(4000)->GetContainer(), nullptr);
    EXPECT_EQ(Layout()->GetObjectSide(Pane(4000)), xtpPaneDockRight);
}

// The close button decides by where the button went up, with no move before the release: let go
// off it, nothing closes; moved off and let go back on it, the pane closes.
TEST_F(SidePanelTest, Bug_TheCloseButtonDecidesByWhereTheButtonWentUp)
{
    CXTPDockingPaneSidePanel* panel = MakePanel(4000, xtpPaneDockRight, CRect(0, 40, 160, 260));
    ASSERT_NE(panel, nullptr);
    const CPoint screen = ButtonPoint(panel, XTP_IDS_DOCKINGPANE_CLOSE);
    CPoint press = screen;
    ::ScreenToClient(panel->m_hWnd, &press);
    // The pointer rests at the press: a move the capture may bring changes nothing.
    ASSERT_TRUE(MovePointerTo(screen));
    testsupport::PumpPending();
    frame->records.clear();
    ::PostMessageW(panel->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(press.x - 60, press.y + 60));
    ::SendMessageW(panel->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    EXPECT_EQ(::GetCapture(), nullptr);
    Settle();
    EXPECT_TRUE(frame->records.empty());
    EXPECT_EQ(Pane(4000)->GetContainer(), panel->GetContainer());

    ::PostMessageW(panel->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x - 60, press.y + 60));
    ::PostMessageW(panel->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(press.x, press.y));
    ::SendMessageW(panel->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    EXPECT_EQ(::GetCapture(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Pane(4000)->GetContainer() == nullptr; }));
    EXPECT_EQ(frame->records, (std::vector<ActionRecord>{{2, 4000}, {3, 4000}}));
}

// The pin: the panel shrinks to its caption strip once the mouse and the focus are away, grows
// back on hover and stays full size when pinned again.
TEST_F(SidePanelTest, PinCollapsesToTheCaptionAndHoverExpands)
{
    CXTPDockingPaneSidePanel* panel = MakePanel(4000, xtpPaneDockLeft, CRect(0, 30, 180, 280));
    ASSERT_NE(panel, nullptr);
    const CRect full = PanelRect(panel);
    frame->records.clear();
    ASSERT_TRUE(ClickAt(ButtonPoint(panel, XTP_IDS_DOCKINGPANE_AUTOHIDE)));
    ASSERT_TRUE(PumpUntil([&] { return panel->IsCollapsed(); }));
    EXPECT_TRUE(panel->IsExpanded());
    EXPECT_EQ(PanelRect(panel), full);

    // Away: the focus in the view, the pointer over it.
    FocusView();
    ASSERT_TRUE(MovePointerTo(CPoint(WindowRect(view->m_hWnd).right - 30, WindowRect(view->m_hWnd).bottom - 30)));
    ASSERT_TRUE(PumpUntil([&] { return !panel->IsExpanded() && PanelRect(panel).Width() == panel->GetCaptionSize(); }));
    EXPECT_EQ(PanelRect(panel).Height(), full.Height());
    EXPECT_EQ(PanelRect(panel).left, 0);
    // A collapsed panel is all client: no sizing border to catch.
    const CPoint edge = ScreenPoint(panel, CPoint(panel->GetCaptionSize() - 1, full.Height() / 2));
    EXPECT_EQ(::SendMessageW(panel->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(edge.x, edge.y)), HTCLIENT);

    // Resting on the strip brings it back at full size.
    ASSERT_TRUE(MovePointerTo(ScreenPoint(panel, CPoint(panel->GetCaptionSize() / 2, full.Height() / 2))));
    ASSERT_TRUE(PumpUntil([&] { return panel->IsExpanded() && PanelRect(panel).Width() == full.Width(); }));

    // Pinned again it stays full size, with the pointer away as long as it likes.
    PumpUntil([] { return false; }, ::GetDoubleClickTime() + 50);
    ASSERT_TRUE(ClickAt(ButtonPoint(panel, XTP_IDS_DOCKINGPANE_AUTOHIDE)));
    ASSERT_TRUE(PumpUntil([&] { return !panel->IsCollapsed(); }));
    FocusView();
    ASSERT_TRUE(MovePointerTo(CPoint(WindowRect(view->m_hWnd).right - 30, WindowRect(view->m_hWnd).bottom - 30)));
    PumpUntil([] { return false; }, 1200);
    EXPECT_EQ(PanelRect(panel), full);

    const std::vector<ActionRecord> expected = {{18, 4000}, {19, 4000}, {10, 4000}, {11, 4000},
                                                {12, 4000}, {13, 4000}, {8, 4000},  {9, 4000}};
    EXPECT_EQ(frame->records, expected);
}

// Bringing a folded panel's group forward (as a drop beside it does) leaves the panel folded:
// a group shows itself out of an auto-hide panel or a collapsed floating window only. Its pane
// brought forward is shown, and that grows the panel back, the owner asked (actions 12 and 13).
TEST_F(SidePanelTest, ActivatingAFoldedPanelsGroupLeavesItFoldedAndActivatingItsPaneGrowsItBack)
{
    CXTPDockingPaneSidePanel* panel = MakePanel(4000, xtpPaneDockLeft, CRect(0, 30, 180, 280));
    ASSERT_NE(panel, nullptr);
    FocusView();
    ASSERT_TRUE(MovePointerTo(CPoint(WindowRect(view->m_hWnd).right - 30, WindowRect(view->m_hWnd).bottom - 30)));
    panel->Collapse(FALSE);
    ASSERT_TRUE(panel->IsCollapsed());
    ASSERT_FALSE(panel->IsExpanded());
    frame->records.clear();

    Manager().ActivateContainer(panel->GetContainer());
    EXPECT_FALSE(panel->IsExpanded()) << "the group brought forward grew its panel back";
    EXPECT_TRUE(frame->records.empty());

    Manager().ActivateContainer(Pane(4000));
    EXPECT_TRUE(panel->IsExpanded());
    EXPECT_EQ(frame->records, (std::vector<ActionRecord>{{12, 4000}, {13, 4000}}));
}

// A panel pinned off and grown back under the pointer folds to its caption strip again as soon as
// what it holds changes, here when the user closes one of its tabs with the tab's close button,
// though the pointer and the focus are still in it.
TEST_F(SidePanelTest, AnExpandedPanelFoldsToItsCaptionWhenWhatItHoldsChanges)
{
    Manager().m_nTabCloseButtons = xtpTabNavigateButtonAlways;
    auto* panel = static_cast<CXTPDockingPaneSidePanel*>(
        Manager().CreateSidePanel(Pane(4000)->GetContainer(), xtpPaneDockLeft, CRect(0, 30, 240, 300)));
    ASSERT_NE(panel, nullptr);
    Settle();
    CXTPDockingPaneTabbedContainer* group = panel->GetContainer();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetItemCount(), 4);
    const CRect full = PanelRect(panel);
    ASSERT_TRUE(ClickAt(ButtonPoint(panel, XTP_IDS_DOCKINGPANE_AUTOHIDE)));
    ASSERT_TRUE(PumpUntil([&] { return panel->IsCollapsed(); }));
    FocusView();
    ASSERT_TRUE(MovePointerTo(CPoint(WindowRect(view->m_hWnd).right - 30, WindowRect(view->m_hWnd).bottom - 30)));
    ASSERT_TRUE(PumpUntil([&] { return !panel->IsExpanded() && PanelRect(panel).Width() == panel->GetCaptionSize(); }));
    ASSERT_TRUE(MovePointerTo(ScreenPoint(panel, CPoint(panel->GetCaptionSize() / 2, full.Height() / 2))));
    ASSERT_TRUE(PumpUntil([&] { return panel->IsExpanded() && PanelRect(panel).Width() == full.Width(); }));

    // The close button of the selected tab, once the strip has drawn it.
    CXTPTabManagerNavigateButton* close = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        ::RedrawWindow(group->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        for (int i = 0; i < group->GetItemCount(); ++i) {
            CXTPTabManagerNavigateButtons& buttons = group->GetItem(i)->GetNavigateButtons();
            if (group->GetItemPane(i) == group->GetSelectedPane() && buttons.GetSize() > 0)
                close = buttons[0];
        }
        return close && !close->GetRect().IsRectEmpty();
    }));
    CXTPDockingPane* closing = group->GetSelectedPane();
    CPoint point = close->GetRect().CenterPoint();
    ::ClientToScreen(group->m_hWnd, &point);
    ASSERT_TRUE(ClickAt(point));
    ASSERT_TRUE(PumpUntil([&] { return closing->IsClosed(); }));
    EXPECT_TRUE(PumpUntil([&] {
        Settle();
        return !panel->IsExpanded() && PanelRect(panel).Width() == panel->GetCaptionSize();
    })) << "the panel stays " << PanelRect(panel).Width() << " wide, expanded " << panel->IsExpanded();
    EXPECT_TRUE(panel->IsCollapsed());
    EXPECT_EQ(group->GetItemCount(), 3);
}

// The caption: a right click asks the owner for the panel's menu at the point; a double click
// floats the panel's group, the panel going with its last pane.
TEST_F(SidePanelTest, CaptionClicksAskForTheMenuAndFloatTheGroup)
{
    CXTPDockingPaneSidePanel* panel = MakePanel(4000, xtpPaneDockLeft, CRect(0, 30, 180, 280));
    ASSERT_NE(panel, nullptr);
    CRect client;
    ::GetClientRect(panel->m_hWnd, &client);
    const CRect strip = Manager().GetPaintManager()->GetSidePanelCaptionRect(client, xtpPaneDockLeft);
    const CPoint onStrip(strip.CenterPoint().x, strip.top + strip.Height() / 3);
    ::UpdateWindow(panel->m_hWnd);
    for (int id : {XTP_IDS_DOCKINGPANE_CLOSE, XTP_IDS_DOCKINGPANE_AUTOHIDE})
        ASSERT_FALSE(panel->FindCaptionButton(id)->GetRect().PtInRect(onStrip)) << "a button lies on the point";
    const CPoint screen = ScreenPoint(panel, onStrip);

    ASSERT_TRUE(ClickAt(screen, testsupport::MouseButton::Right));
    ASSERT_TRUE(PumpUntil([&] { return !frame->menus.empty(); }));
    ASSERT_EQ(frame->menus.size(), 1u);
    EXPECT_EQ(frame->menus[0].pPane, Pane(4000));
    EXPECT_EQ(frame->menus[0].pContainer, static_cast<CXTPDockingPaneBase*>(panel));
    EXPECT_EQ(CPoint(frame->menus[0].pt), screen);

    frame->records.clear();
    PumpUntil([] { return false; }, ::GetDoubleClickTime() + 50);
    ASSERT_TRUE(ClickAt(screen));
    ASSERT_TRUE(ClickAt(screen));
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return Layout()->GetObjectSide(Pane(4000)) == 4;
    }));
    // The first press starts a drag (17, then the pane is asked whether it may float); the
    // second is the double click that floats it (0, 1).
    EXPECT_EQ(frame->records, (std::vector<ActionRecord>{{17, 4000}, {0, 4000}, {0, 4000}, {1, 4000}}));
    EXPECT_FALSE(::IsWindow(panel->GetSafeHwnd()));
}

// A press on a caption button that is disabled (its pane allows no actions) is a press on the
// caption: the panel asks whether its group may be dragged (here the pane refuses every action).
TEST_F(SidePanelTest, APressOnADisabledCaptionButtonAsksForACaptionDrag)
{
    CXTPDockingPaneSidePanel* panel = MakePanel(4000, xtpPaneDockRight, CRect(0, 40, 160, 260));
    ASSERT_NE(panel, nullptr);
    const CPoint close = ButtonPoint(panel, XTP_IDS_DOCKINGPANE_CLOSE);
    Pane(4000)->SetEnabled(1);
    ASSERT_FALSE(panel->FindCaptionButton(XTP_IDS_DOCKINGPANE_CLOSE)->IsEnabled());
    frame->records.clear();
    ASSERT_TRUE(ClickAt(close));
    EXPECT_TRUE(PumpUntil([&] { return !frame->records.empty(); }, 5000));
    EXPECT_EQ(frame->records, (std::vector<ActionRecord>{{17, 4000}}));
    EXPECT_EQ(Pane(4000)->GetContainer(), panel->GetContainer()) << "nothing closed";
}

// With the mouse buttons swapped the user's primary button is the physical right one. Its press
// reaches a caption as WM_LBUTTONDOWN while the key state names the button held: the physical
// right one on Windows; Wine does not swap, and a left press arrives with the left button held.
// Either way a press on the caption of a side panel or of a docked group drags (the owner hears
// 17, the frame takes the capture). The Windows arrival is made here by posting the left press
// while the physical right button is held.
TEST_F(SidePanelTest, CaptionsDragWithSwappedMouseButtons)
{
    CXTPDockingPaneSidePanel* panel = MakePanel(4000, xtpPaneDockLeft, CRect(0, 30, 180, 280));
    ASSERT_NE(panel, nullptr);
    CRect client;
    ::GetClientRect(panel->m_hWnd, &client);
    const CRect strip = Manager().GetPaintManager()->GetSidePanelCaptionRect(client, xtpPaneDockLeft);
    ::UpdateWindow(panel->m_hWnd);
    const CPoint onStrip(strip.CenterPoint().x, strip.top + strip.Height() / 3);
    for (int id : {XTP_IDS_DOCKINGPANE_CLOSE, XTP_IDS_DOCKINGPANE_AUTOHIDE})
        ASSERT_FALSE(panel->FindCaptionButton(id)->GetRect().PtInRect(onStrip)) << "a button lies on the point";
    CXTPDockingPaneTabbedContainer* group = static_cast<CXTPDockingPaneTabbedContainer*>(Pane(4001)->GetContainer());
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(group->IsCaptionVisible());
    struct Place {
        const char* name;
        HWND window;
        CPoint client;
        int pane;    // the pane whose drag the owner hears of (the selected one)
    };
    const Place places[] = {
        {"side panel", panel->m_hWnd, onStrip, 4000},
        {"docked group", group->m_hWnd, CPoint(24, Manager().GetPaintManager()->GetCaptionHeight() / 2 + 2),
         group->GetSelectedPane()->GetID()},
    };
    const BOOL wasSwapped = ::SwapMouseButton(TRUE);
    struct Unswap {
        BOOL swapped;
        ~Unswap() { ::SwapMouseButton(swapped); }
    } unswap{wasSwapped};
    const HWND site = frame->m_hWnd;
    const DWORD thread = ::GetCurrentThreadId();
    for (const Place& place : places) {
        for (const bool posted : {true, false}) {
            SCOPED_TRACE(::testing::Message() << place.name << (posted ? ", as Windows sends it" : ", as Wine sends it"));
            CPoint screen = place.client;
            ::ClientToScreen(place.window, &screen);
            ASSERT_TRUE(MovePointerTo(screen));
            frame->records.clear();
            // A hand on another thread ends the drag once it holds the capture: a move away, then
            // Escape, queued for the frame (nothing moves: the next case finds the same places).
            std::atomic<bool> captured{false};
            std::atomic<bool> done{false};
            std::thread hand([&] {
                const DWORD start = ::GetTickCount();
                GUITHREADINFO info{};
                info.cbSize = sizeof(info);
                while (::GetTickCount() - start < 5000) {
                    if (::GetGUIThreadInfo(thread, &info) && info.hwndCapture == site) {
                        captured = true;
                        break;
                    }
                    ::Sleep(5);
                }
                CPoint away = screen + CPoint(160, 120);
                ::ScreenToClient(site, &away);
                ::PostMessageW(site, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(away.x, away.y));
                ::PostMessageW(site, WM_KEYDOWN, VK_ESCAPE, 0);
                done = true;
            });
            const testsupport::MouseButton held = posted ? testsupport::MouseButton::Right : testsupport::MouseButton::Left;
            bool pressed = testsupport::PressButton(held, true);
            if (posted) {
                // The right button's own message is taken first (the key state follows it).
                PumpUntil([] { return false; }, 100);
                ::PostMessageW(place.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(place.client.x, place.client.y));
            }
            const bool finished = PumpUntil([&] { return done.load(); });
            hand.join();
            pressed = testsupport::PressButton(held, false) && pressed;
            PumpUntil([] { return ::GetCapture() == nullptr; });
            Settle();
            ASSERT_TRUE(pressed && finished);
            EXPECT_TRUE(captured.load()) << "the primary button's press started no drag";
            EXPECT_EQ((frame->records.empty() ? ActionRecord{0, 0} : frame->records.front()), (ActionRecord{17, place.pane}));
            ASSERT_TRUE(panel->IsInOwnLayout() && Pane(4000)->GetContainer() == panel->GetContainer());
        }
    }
}

// A panel's limits are its group's with the frame and caption it draws around the group: 6
// pixels along its edge, the caption height and 6 across it; each minimum at least twice the
// caption height.
TEST_F(SidePanelTest, LimitsAddTheFrameAndTheCaptionHeight)
{
    for (int direction : {xtpPaneDockLeft, xtpPaneDockBottom}) {
        SCOPED_TRACE(direction);
        const int id = direction == xtpPaneDockLeft ? 4000 : 4001;
        Pane(id)->SetMinTrackSize(CSize(120, 140));
        CXTPDockingPaneSidePanel* panel = MakePanel(id, direction, CRect(0, 30, 180, 280));
        ASSERT_NE(panel, nullptr);
        MINMAXINFO group{};
        group.ptMaxTrackSize = CPoint(32000, 32000);
        panel->GetContainer()->GetMinMaxInfo(&group);
        MINMAXINFO limits{};
        limits.ptMaxTrackSize = CPoint(32000, 32000);
        panel->GetMinMaxInfo(&limits);
        const int caption = Manager().GetPaintManager()->GetCaptionHeight();
        const bool across = direction == xtpPaneDockLeft;    // the caption lies across the width
        EXPECT_EQ(limits.ptMinTrackSize.x, group.ptMinTrackSize.x + 6 + (across ? caption : 0));
        EXPECT_EQ(limits.ptMinTrackSize.y, group.ptMinTrackSize.y + 6 + (across ? 0 : caption));

        Pane(id)->SetMinTrackSize(CSize(0, 0));
        group = MINMAXINFO{};
        group.ptMaxTrackSize = CPoint(32000, 32000);
        panel->GetContainer()->GetMinMaxInfo(&group);
        limits = MINMAXINFO{};
        limits.ptMaxTrackSize = CPoint(32000, 32000);
        panel->GetMinMaxInfo(&limits);
        EXPECT_EQ(limits.ptMinTrackSize.x, std::max<LONG>(group.ptMinTrackSize.x + 6 + (across ? caption : 0), 2 * caption));
        EXPECT_EQ(limits.ptMinTrackSize.y, std::max<LONG>(group.ptMinTrackSize.y + 6 + (across ? 0 : caption), 2 * caption));
    }
}

// Placing a panel does not ask the system to keep it from being activated: as a child window it
// hears WM_CHILDACTIVATE when it is placed.
TEST_F(SidePanelTest, APlacedPanelHearsItWasActivatedAsAChild)
{
    static HWND watched = nullptr;
    static int heard = 0;
    struct Hook {
        HHOOK handle;
        ~Hook() { ::UnhookWindowsHookEx(handle); }
        static LRESULT CALLBACK Seen(int code, WPARAM wParam, LPARAM lParam)
        {
            const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
            if (code == HC_ACTION && message->message == WM_CHILDACTIVATE && message->hwnd == watched)
                ++heard;
            return ::CallNextHookEx(nullptr, code, wParam, lParam);
        }
    };
    CXTPDockingPaneSidePanel* panel = MakePanel(4000, xtpPaneDockRight, CRect(0, 40, 160, 260));
    ASSERT_NE(panel, nullptr);
    watched = panel->m_hWnd;
    heard = 0;
    Hook hook{::SetWindowsHookExW(WH_CALLWNDPROC, &Hook::Seen, nullptr, ::GetCurrentThreadId())};
    ASSERT_NE(hook.handle, nullptr);
    panel->SetPanelPosition(xtpPaneDockRight, CRect(0, 60, 160, 280));
    Settle();
    EXPECT_GT(heard, 0);
    watched = nullptr;
}

// The visual-style close button of a caption: (part, state) of every EXPLORERBAR draw.
std::vector<std::pair<int, int>> g_sidePanelThemeDraws;
FARPROC g_sidePanelRealDraw = nullptr;

HRESULT WINAPI SidePanelRecordingDraw(HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip)
{
    g_sidePanelThemeDraws.emplace_back(part, state);
    using Draw = HRESULT(WINAPI*)(HTHEME, HDC, int, int, const RECT*, const RECT*);
    auto real = reinterpret_cast<Draw>(reinterpret_cast<void*>(g_sidePanelRealDraw));
    return real ? real(theme, dc, part, state, rect, clip) : E_FAIL;
}

// A side panel's caption is drawn active while it holds the focus, but its close button is not:
// the buttons' active look belongs to a focused tab group or an active floating window.
TEST_F(SidePanelTest, AnActiveSidePanelsCloseButtonKeepsItsInactiveLook)
{
    CXTPDockingPaneSidePanel* panel = MakePanel(4000, xtpPaneDockBottom, CRect(60, 0, 420, 140));
    ASSERT_NE(panel, nullptr);
    CXTPDockingPanePaintManager* paint = nullptr;
    for (int number = 0; number <= 18 && !paint; ++number) {
        Manager().SetTheme(number);
        paint = dynamic_cast<XTPDockingPanePaintThemes::CXTPDockingPaneWinNativeTheme*>(Manager().GetPaintManager());
    }
    ASSERT_NE(paint, nullptr);
    ASSERT_EQ(paint->m_nCaptionButtonStyle, 3);
    if (!paint->GetThemeWrapper(0)->IsAppThemed())
        GTEST_SKIP() << "no visual style: the close button falls back to the plain look";
    CXTPDockingPaneCaptionButton* close = panel->FindCaptionButton(XTP_IDS_DOCKINGPANE_CLOSE);
    ASSERT_NE(close, nullptr);
    CXTPWinThemeTable& table = GetWinThemeTableB();
    g_sidePanelRealDraw = table.GetEntry(CXTPWinThemeTable::EntryDrawThemeBackground);
    table.SetEntry(CXTPWinThemeTable::EntryDrawThemeBackground,
                   reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&SidePanelRecordingDraw)));
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 64, 64);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    const BOOL wasActive = panel->m_bActive;
    std::vector<std::pair<int, int>> seen[2];
    for (BOOL active : {FALSE, TRUE}) {
        panel->m_bActive = active;
        g_sidePanelThemeDraws.clear();
        paint->DrawCaptionButton(CDC::FromHandle(memory), close, RGB(0, 0, 0));
        seen[active] = g_sidePanelThemeDraws;
    }
    panel->m_bActive = wasActive;
    table.SetEntry(CXTPWinThemeTable::EntryDrawThemeBackground, g_sidePanelRealDraw);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    const std::vector<std::pair<int, int>> normal{{2, 1}};
    EXPECT_EQ(seen[0], normal) << "inactive panel";
    EXPECT_EQ(seen[1], normal) << "active panel";
}

// Every theme draws the panel on screen: its frame line, the fill between the frame and the
// group, and, where the theme fills it, the start of the caption strip.
TEST_F(SidePanelTest, EveryThemeDrawsThePanelOnScreen)
{
    CXTPDockingPaneSidePanel* panel = MakePanel(4000, xtpPaneDockBottom, CRect(60, 0, 420, 140));
    ASSERT_NE(panel, nullptr);
    for (int number = 0; number <= 18; ++number) {
        SCOPED_TRACE(::testing::Message() << "theme " << number);
        Manager().SetTheme(number);
        FocusView();
        ASSERT_FALSE(panel->IsActive());
        CXTPDockingPanePaintManager* paint = Manager().GetPaintManager();
        const testsupport::RgbImage image = testsupport::CaptureScreen(WindowRect(panel->m_hWnd));
        ASSERT_FALSE(image.IsEmpty());
        const int mid = image.width / 2;
        const auto* office = dynamic_cast<XTPDockingPanePaintThemes::CXTPDockingPaneOffice2003Theme*>(paint);
        const COLORREF frameLine = paint->GetColor(COLOR_WINDOWFRAME);
        const COLORREF fill = office ? COLORREF(paint->m_clrNormalCaption.clrDark) : paint->GetColor(COLOR_BTNFACE);
        EXPECT_EQ(image.At(mid, 0), frameLine);
        EXPECT_EQ(image.At(0, image.height / 2), frameLine);
        EXPECT_EQ(image.At(mid, 1), fill);
        EXPECT_EQ(image.At(1, 10), fill);
        if (number == 0 || office) {
            CRect client(0, 0, image.width, image.height);
            const CRect bar = paint->GetSidePanelCaptionRect(client, xtpPaneDockBottom);
            const COLORREF got = image.At(bar.left, bar.top);
            const COLORREF want = paint->m_clrNormalCaption.clrLight;
            EXPECT_LE(std::abs(GetRValue(got) - GetRValue(want)) + std::abs(GetGValue(got) - GetGValue(want)) +
                          std::abs(GetBValue(got) - GetBValue(want)),
                      12)
                << "strip start";
        }
    }
}

// A layout with two side panels (one pinned off) saved as XML and loaded into a new layout:
// the panels keep edge, place and pin; applied, they show where they were.
TEST_F(SidePanelTest, LayoutWithSidePanelsSavesAndLoads)
{
    CXTPDockingPaneSidePanel* left = MakePanel(4000, xtpPaneDockLeft, CRect(0, 10, 170, 210));
    CXTPDockingPaneSidePanel* bottom = MakePanel(4001, xtpPaneDockBottom, CRect(200, 0, 420, 130));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(bottom, nullptr);
    ASSERT_TRUE(MovePointerTo(CPoint(WindowRect(view->m_hWnd).right - 30, WindowRect(view->m_hWnd).top + 30)));
    bottom->TogglePin();
    const CRect leftRect = PanelRect(left);

    CXTPDockingPaneLayout* saved = Manager().CreateLayout();
    Manager().CopyLayoutTo(saved);
    CString text;
    {
        auto* xml = new CXTPPropExchangeXMLNode(FALSE, nullptr, L"Layout");
        CXTPPropExchangeSection px(xml);
        EXPECT_TRUE(saved->DoPropExchange(px.Get()));
        text = xml->GetXML(FALSE);
    }
    saved->InternalRelease();
    for (const wchar_t* key : {L"Direction", L"WindowRect", L"Collapsed", L"TopContaner"})
        EXPECT_NE(text.Find(key), -1) << testsupport::Utf8(key);

    CXTPDockingPaneLayout* loaded = Manager().CreateLayout();
    {
        auto* xml = new CXTPPropExchangeXMLNode(TRUE, nullptr, L"Layout");
        CXTPPropExchangeSection px(xml);
        ASSERT_TRUE(xml->LoadFromString(testsupport::Utf8(text.GetString()).c_str()));
        ASSERT_TRUE(loaded->DoPropExchange(px.Get()));
    }
    std::vector<CXTPDockingPaneSidePanel*> copies;
    for (CXTPDockingPaneBase* node : loaded->GetObjects()) {
        if (node->GetType() == xtpPaneTypeSidePanel)
            copies.push_back(static_cast<CXTPDockingPaneSidePanel*>(node));
    }
    ASSERT_EQ(copies.size(), 2u);
    for (CXTPDockingPaneSidePanel* copy : copies) {
        const int id = copy->GetSelectedPane() ? copy->GetSelectedPane()->GetID() : 0;
        SCOPED_TRACE(::testing::Message() << "pane " << id);
        EXPECT_EQ(copy->GetPaneHwnd(), nullptr);    // a detached layout makes no windows
        EXPECT_EQ(copy->GetDirection(), id == 4000 ? xtpPaneDockLeft : xtpPaneDockBottom);
        EXPECT_EQ(copy->GetPaneWindowRect(), id == 4000 ? CRect(0, 10, 170, 210) : CRect(200, 0, 420, 130));
        EXPECT_EQ(copy->IsCollapsed(), id == 4001);
    }

    Manager().ApplyLayout(loaded);
    loaded->InternalRelease();
    Settle();
    CXTPDockingPaneSidePanel* leftAgain = nullptr;
    CXTPDockingPaneSidePanel* bottomAgain = nullptr;
    for (CXTPDockingPaneBase* node : Layout()->GetObjects()) {
        if (node->GetType() != xtpPaneTypeSidePanel)
            continue;
        auto* panel = static_cast<CXTPDockingPaneSidePanel*>(node);
        (panel->ContainsPane(Pane(4000)) ? leftAgain : bottomAgain) = panel;
    }
    ASSERT_NE(leftAgain, nullptr);
    ASSERT_NE(bottomAgain, nullptr);
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return ::IsWindowVisible(leftAgain->m_hWnd) && ::IsWindowVisible(bottomAgain->m_hWnd);
    }));
    EXPECT_EQ(PanelRect(leftAgain), leftRect);
    EXPECT_TRUE(bottomAgain->IsCollapsed());
    EXPECT_EQ(PanelRect(bottomAgain).Height(), bottomAgain->GetCaptionSize());
    EXPECT_EQ(PanelRect(bottomAgain).bottom, Area().Height());
}

}    // namespace
