// Floating windows in a real frame with a view: double clicks that float a tab group into one
// window and back, closing through the window (vetoes, panes that may not close, the last pane
// taking the window with it), captions and titles, translucency of inactive windows, collapse to
// caption driven by the mouse, and drawn frames sampled on screen.
#include "DockingTestSupport.h"

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPaneMiniWnd.h"
#include "toolkit/docking/XTPDockingPanePaintManager.h"
#include "toolkit/docking/XTPDockingPaneSplitterContainer.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"

#include "toolkit/foundation/XTPPropExchangeXMLNode.h"
#include "toolkit/foundation/XTPToolTipContext.h"

#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using testsupport::BringToForeground;
using testsupport::ClickAt;
using testsupport::ClickCentre;
using testsupport::MovePointerTo;
using testsupport::PumpUntil;

namespace {

using FloatRecord = dockingtest::DockingActionRecord;

class DockingFloatingTest : public dockingtest::DockingFrameFixture {
protected:
    // Panes 4000, 4001 and 4002 share one group left of the view; 4003 sits below.
    void SetUp() override
    {
        CreateFrame(L"Floating windows", CRect(20, 20, 700, 560));
        ASSERT_FALSE(HasFatalFailure());
        CXTPDockingPane* first = Manager().CreatePane(4000, CRect(0, 0, 200, 120), xtpPaneDockLeft);
        ASSERT_NE(first, nullptr);
        for (int id : {4001, 4002}) {
            CXTPDockingPane* pane = Manager().CreatePane(id, CRect(0, 0, 200, 120), xtpPaneDockLeft);
            ASSERT_NE(pane, nullptr);
            Manager().AttachPane(pane, first);
        }
        ASSERT_NE(Manager().CreatePane(4003, CRect(0, 0, 150, 120), xtpPaneDockBottom), nullptr);
        for (int id : {4000, 4001, 4002, 4003})
            Pane(id)->SetTitle(CString(L"Pane ") + CString(std::to_wstring(id).c_str()));
        Manager().m_strFloatingFrameCaption = L"Floating panes";
        ShowFrame();
    }
    CXTPDockingPaneLayout* Layout() { return frame->manager.GetLayout(); }
    CXTPDockingPaneTabbedContainer* Group(int id)
    {
        return static_cast<CXTPDockingPaneTabbedContainer*>(Pane(id)->GetContainer());
    }
    // The floating windows that have a window now.
    std::vector<CXTPDockingPaneMiniWnd*> Windows()
    {
        std::vector<CXTPDockingPaneMiniWnd*> windows;
        for (CXTPDockingPaneBase* node : Layout()->GetObjects()) {
            if (node->GetType() == xtpPaneTypeMiniWnd && node->GetPaneHwnd())
                windows.push_back(static_cast<CXTPDockingPaneMiniWnd*>(node));
        }
        return windows;
    }
    // The floating window that holds pane, once it shows.
    CXTPDockingPaneMiniWnd* WindowOf(int id)
    {
        for (CXTPDockingPaneMiniWnd* window : Windows()) {
            CXTPDockingPaneBase* top = window->GetTopContainer();
            if (top && top->ContainsPane(Pane(id)) && ::IsWindowVisible(window->m_hWnd))
                return window;
        }
        return nullptr;
    }
    std::vector<int> PaneIds(CXTPDockingPaneTabbedContainer* group)
    {
        std::vector<int> ids;
        for (CXTPDockingPaneBase* node : group->GetPanes())
            ids.push_back(static_cast<CXTPDockingPane*>(node)->GetID());
        return ids;
    }
    // The child's rectangle in the parent's client coordinates.
    static CRect RectIn(HWND parent, HWND child)
    {
        CRect rect = WindowRect(child);
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }
    // A point on the floating window's caption, left of any caption button.
    static CPoint CaptionPoint(HWND window)
    {
        CRect outer = WindowRect(window);
        CRect client;
        ::GetClientRect(window, &client);
        ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
        return CPoint(outer.left + 24, (outer.top + client.top) / 2 + 1);
    }
    void DoubleClick(CPoint point)
    {
        // Far from the last click: two tests' clicks must not pair up.
        PumpUntil([] { return false; }, ::GetDoubleClickTime() + 50);
        ASSERT_TRUE(ClickAt(point));
        ASSERT_TRUE(ClickAt(point));
    }
    CXTPDockingPaneMiniWnd* FloatGroup(int id, CRect rect)
    {
        auto* window = static_cast<CXTPDockingPaneMiniWnd*>(Manager().FloatPane(Group(id), rect));
        Idle();
        EXPECT_TRUE(PumpUntil([&] {
            Idle();
            return window && ::IsWindowVisible(window->m_hWnd);
        }));
        return window;
    }
};

TEST_F(DockingFloatingTest, DoubleClicksFloatTheGroupInOneWindowAndBringItBack)
{
    Manager().ShowPane(4001, FALSE);
    Idle();
    CXTPDockingPaneTabbedContainer* docked = Group(4000);
    CRect caption = Manager().GetPaintManager()->GetCaptionRect(docked);
    ASSERT_FALSE(caption.IsRectEmpty());
    CPoint point(caption.left + 12, caption.CenterPoint().y);
    ::ClientToScreen(docked->m_hWnd, &point);
    DoubleClick(point);

    // All three panes end up as tabs of one group in one floating window, 4001 still selected.
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return WindowOf(4000) != nullptr;
    }));
    CXTPDockingPaneMiniWnd* window = WindowOf(4000);
    EXPECT_EQ(Windows().size(), 1u);
    EXPECT_EQ(PaneIds(Group(4000)), (std::vector<int>{4000, 4001, 4002}));
    EXPECT_EQ(Group(4000)->GetSelectedPane(), Pane(4001));
    for (int id : {4000, 4001, 4002})
        EXPECT_TRUE(Pane(id)->IsFloating()) << id;
    EXPECT_FALSE(Pane(4003)->IsFloating());
    EXPECT_EQ(Layout()->GetObjectSide(Group(4000)), 4);
    // The first press starts a drag (17 for the selected pane, then each pane is asked whether
    // it may float, 0), which the release ends without a move.
    EXPECT_EQ(frame->records, (std::vector<FloatRecord>{{17, 4001}, {0, 4000}, {0, 4001}, {0, 4002}, {0, 4000}, {1, 4000},
                                                        {0, 4001}, {1, 4001}, {0, 4002}, {1, 4002}}));
    EXPECT_EQ(::GetWindow(window->m_hWnd, GW_OWNER), frame->m_hWnd);

    // Its caption's double click docks the group back into the group it came from.
    frame->records.clear();
    const HWND floating = window->m_hWnd;
    const CPoint title = CaptionPoint(floating);
    ASSERT_EQ(::SendMessageW(floating, WM_NCHITTEST, 0, MAKELPARAM(title.x, title.y)), HTCAPTION);
    DoubleClick(title);
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return !Pane(4000)->IsFloating() && !Pane(4002)->IsFloating();
    }));
    EXPECT_EQ(Group(4000), docked);
    EXPECT_EQ(PaneIds(docked), (std::vector<int>{4000, 4001, 4002}));
    EXPECT_EQ(docked->GetSelectedPane(), Pane(4001));
    EXPECT_FALSE(::IsWindow(floating));
    EXPECT_EQ(frame->records, (std::vector<FloatRecord>{{0, 4000}, {0, 4001}, {0, 4002}, {4, 4000}, {5, 4000}, {4, 4001},
                                                        {5, 4001}, {4, 4002}, {5, 4002}}));
}

TEST_F(DockingFloatingTest, AFloatingPaneThatNeverDockedFloatsAgainInANewWindow)
{
    auto* first = static_cast<CXTPDockingPaneMiniWnd*>(Manager().FloatPane(Pane(4003), CRect(400, 200, 620, 380)));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return WindowOf(4003) == first;
    }));
    Layout()->FindPaneInfo(Pane(4003))->pDockingHolder = nullptr;
    const CRect was = Group(4003)->GetScreenRect();
    frame->records.clear();
    Manager().ToggleDocking(first->GetTopContainer());
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return WindowOf(4003) && WindowOf(4003) != first;
    }));
    EXPECT_EQ(frame->records, (std::vector<FloatRecord>{{4, 4003}, {5, 4003}}));
    EXPECT_EQ(WindowRect(WindowOf(4003)->m_hWnd), was);
    EXPECT_EQ(Windows().size(), 1u);
}

// The last pane of a floating group goes while the group has the focus: the focus goes to the
// frame, not to the floating window that is about to hide.
TEST_F(DockingFloatingTest, ClosingTheFocusedLastPaneOfAFloatingGroupGivesTheFocusToTheFrame)
{
    CXTPDockingPaneMiniWnd* window = FloatGroup(4003, CRect(400, 200, 620, 380));
    ASSERT_NE(window, nullptr);
    Manager().ShowPane(4003, TRUE);
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return Manager().GetActivePane() == Pane(4003) && Group(4003)->IsActive();
    }));
    const HWND windowHwnd = window->m_hWnd;
    ASSERT_TRUE(::IsChild(windowHwnd, ::GetFocus()));
    Manager().ClosePane(Pane(4003));
    // (the frame hands the focus on to its view)
    const HWND focus = ::GetFocus();
    EXPECT_TRUE(focus == frame->m_hWnd || ::IsChild(frame->m_hWnd, focus)) << focus;
    EXPECT_FALSE(focus == windowHwnd || ::IsChild(windowHwnd, focus));
    EXPECT_EQ(Manager().GetActivePane(), nullptr);
}

TEST_F(DockingFloatingTest, ClosingTheWindowAsksEveryClosablePane)
{
    CXTPDockingPaneMiniWnd* window = FloatGroup(4000, CRect(380, 150, 620, 400));
    ASSERT_NE(window, nullptr);
    const HWND hwnd = window->m_hWnd;
    for (int id : {4000, 4001, 4002})
        Pane(id)->SetOptions(xtpPaneNoCloseable);
    window->Refresh(TRUE);
    HMENU menu = ::GetSystemMenu(hwnd, FALSE);
    EXPECT_TRUE(::GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
    wchar_t closeText[64] = L"";
    ::GetMenuStringW(menu, SC_CLOSE, closeText, 64, MF_BYCOMMAND);
    EXPECT_STREQ(closeText, L"&Hide") << "the system menu's Close hides the panes";
    EXPECT_FALSE(window->FindCaptionButton(XTP_IDS_DOCKINGPANE_CLOSE)->IsVisible());
    EXPECT_EQ(::GetMenuState(menu, SC_MINIMIZE, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_EQ(::GetMenuState(menu, SC_MAXIMIZE, MF_BYCOMMAND), static_cast<UINT>(-1));
    // The system's Close (Alt+F4 too, whatever the menu shows) is the window's close: here it
    // closes nothing, and the caption buttons lose their hot state as for WM_CLOSE.
    CXTPDockingPaneCaptionButton* pin = window->FindCaptionButton(XTP_IDS_DOCKINGPANE_AUTOHIDE);
    ASSERT_NE(pin, nullptr);
    pin->m_bSelected = TRUE;
    frame->records.clear();
    ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(pin->IsHot());
    EXPECT_TRUE(frame->records.empty());
    EXPECT_TRUE(::IsWindow(hwnd));

    // One pane may close; the owner vetoes it first.
    Pane(4001)->SetOptions(0);
    window->Refresh(TRUE);
    EXPECT_FALSE(::GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(window->FindCaptionButton(XTP_IDS_DOCKINGPANE_CLOSE)->IsVisible());
    frame->records.clear();
    frame->vetoAction = 2;
    ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(frame->records, (std::vector<FloatRecord>{{2, 4001}}));
    EXPECT_FALSE(Pane(4001)->IsClosed());
    EXPECT_TRUE(::IsWindow(hwnd));

    frame->records.clear();
    frame->vetoAction = -1;
    ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(frame->records, (std::vector<FloatRecord>{{2, 4001}, {3, 4001}}));
    EXPECT_TRUE(Pane(4001)->IsClosed());
    EXPECT_FALSE(Pane(4000)->IsClosed());
    Idle();
    EXPECT_TRUE(::IsWindow(hwnd));

    // Closing the last panes takes the window down inside its own close handling.
    Pane(4000)->SetOptions(0);
    Pane(4002)->SetOptions(0);
    frame->records.clear();
    ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(frame->records, (std::vector<FloatRecord>{{2, 4000}, {3, 4000}, {2, 4002}, {3, 4002}}));
    EXPECT_TRUE(Pane(4000)->IsClosed() && Pane(4002)->IsClosed());
    Idle();
    EXPECT_FALSE(::IsWindow(hwnd));
    Layout()->Normalize();
    EXPECT_TRUE(Windows().empty());

    // The closed panes come back in a new window where the old one was.
    Manager().ShowPane(4000, FALSE);
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return WindowOf(4000) != nullptr;
    }));
}

TEST_F(DockingFloatingTest, OneGroupTitlesTheWindowAndSeveralShowTheirCaptions)
{
    CXTPDockingPaneMiniWnd* window = FloatGroup(4000, CRect(380, 150, 620, 420));
    ASSERT_NE(window, nullptr);
    Manager().ShowPane(4002, FALSE);
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return testsupport::WindowText(window->m_hWnd) == L"Pane 4002";
    }));
    EXPECT_FALSE(Group(4000)->IsCaptionVisible());

    // A second group docked below the first in the same window.
    Manager().DockPane(Pane(4003), xtpPaneDockBottom, Pane(4000));
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return testsupport::WindowText(window->m_hWnd) == L"Floating panes";
    }));
    EXPECT_TRUE(Pane(4003)->IsFloating());
    EXPECT_NE(Group(4003), Group(4000));
    EXPECT_TRUE(Group(4000)->IsCaptionVisible());
    EXPECT_TRUE(Group(4003)->IsCaptionVisible());
    EXPECT_EQ(::GetParent(Group(4003)->m_hWnd), window->m_hWnd);
}

TEST_F(DockingFloatingTest, InactiveFloatingWindowsAreTranslucent)
{
    // (every system the program runs on has layered windows: a manager that found no
    // SetLayeredWindowAttributes is at fault)
    ASSERT_NE(nullptr, Manager().m_pfnSetLayeredWindowAttributes);
    Manager().SetFloatingFrameOpacity(128);
    CXTPDockingPaneMiniWnd* window = FloatGroup(4003, CRect(420, 200, 640, 400));
    ASSERT_NE(window, nullptr);
    const HWND hwnd = window->m_hWnd;
    auto alpha = [hwnd] {
        BYTE value = 0;
        DWORD flags = 0;
        COLORREF key = 0;
        if (!(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) ||
            !::GetLayeredWindowAttributes(hwnd, &key, &value, &flags))
            return -1;
        return static_cast<int>(value);
    };
    const HWND view = ::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST);
    ASSERT_TRUE(testsupport::ClickClient(view, POINT{8, 8}));    // clear of the floating window
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return alpha() == 128;
    }));
    EXPECT_FALSE(window->IsActive());

    ASSERT_TRUE(Pane(4003)->GetChild());
    ASSERT_TRUE(ClickCentre(Pane(4003)->GetChild()));
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return alpha() == 255;
    }));
    EXPECT_TRUE(window->IsActive());

    ASSERT_TRUE(testsupport::ClickClient(view, POINT{8, 8}));    // clear of the floating window
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return alpha() == 128;
    }));

    // Opaque again: the window stops being layered.
    Manager().SetFloatingFrameOpacity(255);
    EXPECT_FALSE(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
}

TEST_F(DockingFloatingTest, CollapseModeShrinksToTheCaptionAndGrowsOnHover)
{
    Manager().SetThemedFloatingFrames(TRUE);
    CXTPDockingPaneMiniWnd* window = FloatGroup(4003, CRect(420, 200, 640, 420));
    ASSERT_NE(window, nullptr);
    const HWND hwnd = window->m_hWnd;
    const int collapsed = Manager().GetPaintManager()->GetCaptionHeight() + 8;
    const int full = WindowRect(hwnd).Height();
    ASSERT_GT(full, collapsed);
    EXPECT_EQ(::SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(WindowRect(hwnd).left + 1, WindowRect(hwnd).top + 1)), HTTOPLEFT);

    // The pin, drawn on the caption, switches collapse mode on.
    CXTPDockingPaneCaptionButton* pin = window->FindCaptionButton(XTP_IDS_DOCKINGPANE_AUTOHIDE);
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return !pin->GetRect().IsRectEmpty();
    }));
    frame->records.clear();
    const CPoint pinPoint = WindowRect(hwnd).TopLeft() + pin->GetRect().CenterPoint();
    ASSERT_TRUE(ClickAt(pinPoint));
    ASSERT_TRUE(PumpUntil([&] { return window->IsCollapsed(); }));
    EXPECT_EQ(frame->records, (std::vector<FloatRecord>{{18, 4003}, {19, 4003}}));

    // Away from it, the window shrinks to its caption.
    const CPoint away = WindowRect(frame->m_hWnd).TopLeft() + CPoint(60, 200);
    ASSERT_TRUE(MovePointerTo(away));
    ASSERT_TRUE(PumpUntil([&] { return WindowRect(hwnd).Height() == collapsed && !window->IsExpanded(); }));

    // Over the caption it grows back at once.
    frame->records.clear();
    ASSERT_TRUE(MovePointerTo(CaptionPoint(hwnd)));
    ASSERT_TRUE(PumpUntil([&] { return WindowRect(hwnd).Height() == full; }));
    EXPECT_TRUE(window->IsExpanded());
    EXPECT_EQ(frame->records, (std::vector<FloatRecord>{{12, 4003}, {13, 4003}}));

    // Left alone, it waits eight ticks of 100 ms and then shrinks in eight steps.
    frame->records.clear();
    const DWORD start = ::GetTickCount();
    ASSERT_TRUE(MovePointerTo(away));
    ASSERT_TRUE(PumpUntil([&] { return WindowRect(hwnd).Height() == collapsed && !window->IsExpanded(); }));
    EXPECT_GE(::GetTickCount() - start, 700u);
    EXPECT_EQ(frame->records, (std::vector<FloatRecord>{{10, 4003}, {11, 4003}}));

    // A double click on the collapsed caption leaves collapse mode instead of docking.
    frame->records.clear();
    ASSERT_TRUE(MovePointerTo(CaptionPoint(hwnd)));
    ASSERT_TRUE(PumpUntil([&] { return WindowRect(hwnd).Height() == full; }));
    DoubleClick(CaptionPoint(hwnd));
    ASSERT_TRUE(PumpUntil([&] { return !window->IsCollapsed(); }));
    EXPECT_TRUE(Pane(4003)->IsFloating());
    EXPECT_EQ(WindowRect(hwnd).Height(), full);
    EXPECT_EQ(frame->records, (std::vector<FloatRecord>{{12, 4003}, {13, 4003}, {0, 4003}, {8, 4003}, {9, 4003}}));
}

// A drawn frame answers hit tests itself: its 3-pixel border sizes, the client area is the
// client, the caption runs caption height + 4 pixels from the window's top, and the row left
// between it and the client is nowhere.
TEST_F(DockingFloatingTest, DrawnFramesHitTestTheirBorderCaptionAndClient)
{
    Manager().SetThemedFloatingFrames(TRUE);
    CXTPDockingPaneMiniWnd* window = FloatGroup(4003, CRect(420, 200, 640, 420));
    ASSERT_NE(window, nullptr);
    const HWND hwnd = window->m_hWnd;
    const CRect outer = WindowRect(hwnd);
    CRect client;
    ::GetClientRect(hwnd, &client);
    ::MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    const int caption = Manager().GetPaintManager()->GetCaptionHeight();
    ASSERT_EQ(client.top - outer.top, caption + 5);    // border 3, caption, 2 below it
    const int w = outer.Width();
    const int h = outer.Height();
    const int middle = w / 2;
    struct HitCase {
        const char* what;
        int x;    // from the window's top-left corner
        int y;
        LRESULT expected;
    };
    const HitCase cases[] = {
        {"top-left corner", 1, 1, HTTOPLEFT},
        {"top edge", middle, 2, HTTOP},
        {"right edge", w - 1, h / 2, HTRIGHT},
        {"bottom-right corner", w - 2, h - 1, HTBOTTOMRIGHT},
        {"first caption row", middle, 3, HTCAPTION},
        {"last caption row", middle, caption + 3, HTCAPTION},
        {"row above the client", middle, caption + 4, HTNOWHERE},
        {"client", middle, caption + 5, HTCLIENT},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.what);
        const LPARAM at = MAKELPARAM(outer.left + c.x, outer.top + c.y);
        EXPECT_EQ(::SendMessageW(hwnd, WM_NCHITTEST, 0, at), c.expected);
    }
}

// A press on a caption button that is disabled (its pane allows no actions) is a press on the
// caption: it starts the caption drag, which asks whether the panes may float.
TEST_F(DockingFloatingTest, APressOnADisabledCaptionButtonDragsTheWindow)
{
    Manager().SetThemedFloatingFrames(TRUE);
    CXTPDockingPaneMiniWnd* window = FloatGroup(4003, CRect(420, 200, 640, 420));
    ASSERT_NE(window, nullptr);
    const HWND hwnd = window->m_hWnd;
    CXTPDockingPaneCaptionButton* close = window->FindCaptionButton(XTP_IDS_DOCKINGPANE_CLOSE);
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return !close->GetRect().IsRectEmpty();
    }));
    Pane(4003)->SetEnabled(1);    // no actions: the buttons are disabled
    ASSERT_FALSE(close->IsEnabled());
    frame->records.clear();
    const CPoint at = WindowRect(hwnd).TopLeft() + close->GetRect().CenterPoint();
    ASSERT_TRUE(MovePointerTo(at));
    EXPECT_TRUE(testsupport::HoldLeftButtonWhile(frame->m_hWnd, [&] { MovePointerTo(at + CPoint(-60, 40)); }))
        << "the press started no drag";
    Idle();
    ASSERT_FALSE(frame->records.empty());
    EXPECT_EQ(frame->records.front(), (FloatRecord{0, 4003})) << "the drag asks whether the pane may float";
    for (const FloatRecord& record : frame->records)
        EXPECT_TRUE(record.action == 0 || record.action == 4 || record.action == 6)
            << "the pane allows no action, yet action " << record.action << " followed";
    EXPECT_TRUE(::IsWindow(hwnd));
    EXPECT_FALSE(Pane(4003)->IsClosed());
}

// Laying one floating window out lays the others out too: a window whose layout waits for its idle
// time (its group shows a caption now) is placed at once.
TEST_F(DockingFloatingTest, LayingOneFloatingWindowOutLaysTheOthersOut)
{
    CXTPDockingPaneMiniWnd* first = FloatGroup(4000, CRect(380, 150, 620, 400));
    CXTPDockingPaneMiniWnd* second = FloatGroup(4003, CRect(120, 180, 340, 400));
    ASSERT_TRUE(first && second);
    HWND list = Pane(4003)->GetChild();
    ASSERT_TRUE(list);
    ASSERT_FALSE(Group(4003)->IsCaptionVisible()) << "one group: the window's caption names it";
    const CRect before = RectIn(second->m_hWnd, list);
    Group(4003)->SetShowCaption(TRUE);    // laid out at the window's idle time, which does not come
    ASSERT_EQ(RectIn(second->m_hWnd, list), before);
    first->RecalcLayout();
    const int caption = Manager().GetPaintManager()->GetCaptionRect(Group(4003)).Height();
    ASSERT_GT(caption, 0);
    EXPECT_EQ(RectIn(second->m_hWnd, list).top, before.top + caption) << "the other window was not laid out";
}

TEST_F(DockingFloatingTest, AWindowInCollapseModeComesBackFromASavedLayout)
{
    Manager().SetThemedFloatingFrames(TRUE);
    CXTPDockingPaneMiniWnd* window = FloatGroup(4003, CRect(420, 200, 640, 420));
    ASSERT_NE(window, nullptr);
    const int full = WindowRect(window->m_hWnd).Height();
    const int collapsed = Manager().GetPaintManager()->GetCaptionHeight() + 8;
    window->ToggleCollapsed();
    ASSERT_TRUE(window->IsCollapsed());
    const CRect at = WindowRect(window->m_hWnd);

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
    for (const wchar_t* key : {L"WindowRectTopPos", L"ExpandedHeight", L"Collapsed", L"TopContaner"})
        EXPECT_NE(text.Find(key), -1) << testsupport::Utf8(key);

    CXTPDockingPaneLayout* loaded = Manager().CreateLayout();
    {
        auto* xml = new CXTPPropExchangeXMLNode(TRUE, nullptr, L"Layout");
        CXTPPropExchangeSection px(xml);
        ASSERT_TRUE(xml->LoadFromString(testsupport::Utf8(text.GetString()).c_str()));
        ASSERT_TRUE(loaded->DoPropExchange(px.Get()));
    }
    CXTPDockingPaneMiniWnd* copy = nullptr;
    for (CXTPDockingPaneBase* node : loaded->GetObjects()) {
        if (node->GetType() == xtpPaneTypeMiniWnd)
            copy = static_cast<CXTPDockingPaneMiniWnd*>(node);
    }
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsCollapsed());
    EXPECT_EQ(copy->GetExpandedHeight(), full);
    EXPECT_EQ(copy->GetPaneWindowRect(), CRect(at.left, at.top, at.right, at.top + collapsed));
    EXPECT_EQ(loaded->GetObjectSide(copy->GetTopContainer()), 4);

    // The pointer stays off the window: passing over its caption would grow it.
    ASSERT_TRUE(MovePointerTo(WindowRect(frame->m_hWnd).TopLeft() + CPoint(60, 200)));
    Manager().ApplyLayout(loaded);
    loaded->InternalRelease();
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return WindowOf(4003) && WindowRect(WindowOf(4003)->m_hWnd).Height() == collapsed;
    }));
    window = WindowOf(4003);
    EXPECT_TRUE(window->IsCollapsed());
    ASSERT_TRUE(MovePointerTo(CaptionPoint(window->m_hWnd)));
    ASSERT_TRUE(PumpUntil([&] { return WindowRect(window->m_hWnd).Height() == full; }));
}

// A floating window collapsed to its caption grows back when one of its panes is shown or its
// group is brought forward, the owner asked as on hover (actions 12 and 13).
TEST_F(DockingFloatingTest, ShowingAPaneOfACollapsedWindowExpandsIt)
{
    Manager().SetThemedFloatingFrames(TRUE);
    CXTPDockingPaneMiniWnd* window = FloatGroup(4003, CRect(420, 200, 640, 420));
    ASSERT_NE(window, nullptr);
    const HWND hwnd = window->m_hWnd;
    const int full = WindowRect(hwnd).Height();
    const int collapsed = Manager().GetPaintManager()->GetCaptionHeight() + 8;
    // Off the window: passing over its caption would grow it.
    ASSERT_TRUE(MovePointerTo(WindowRect(frame->m_hWnd).TopLeft() + CPoint(60, 200)));
    window->ToggleCollapsed();
    ASSERT_TRUE(window->IsCollapsed());
    const struct {
        const char* name;
        std::function<void()> show;
    } ways[] = {
        {"ShowPane", [&] { Manager().ShowPane(Pane(4003), FALSE); }},
        {"ActivateContainer", [&] { Manager().ActivateContainer(Group(4003)); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(PumpUntil([&] { return WindowRect(hwnd).Height() == collapsed && !window->IsExpanded(); }));
        frame->records.clear();
        way.show();
        EXPECT_EQ(WindowRect(hwnd).Height(), full);
        EXPECT_TRUE(window->IsExpanded());
        EXPECT_TRUE(window->IsCollapsed()) << "still in collapse mode: it shrinks again when left alone";
        EXPECT_EQ(frame->records, (std::vector<FloatRecord>{{12, 4003}, {13, 4003}}));
    }
}

// Asked to follow new system settings, the manager lays floating windows out again too: a group
// knocked out of place inside one is put back.
TEST_F(DockingFloatingTest, ASettingChangeLaysFloatingWindowsOutAgain)
{
    CXTPDockingPaneMiniWnd* window = FloatGroup(4003, CRect(420, 200, 640, 420));
    ASSERT_NE(window, nullptr);
    const HWND group = Group(4003)->m_hWnd;
    const CRect placed = WindowRect(group);
    ::SetWindowPos(group, nullptr, 0, 0, 10, 10, SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_NE(WindowRect(group), placed);
    Manager().SendMessage(WM_SETTINGCHANGE);
    EXPECT_EQ(WindowRect(group), placed);
    EXPECT_TRUE(::IsWindowVisible(window->m_hWnd));
}

TEST_F(DockingFloatingTest, AFloatingRectangleWithoutAreaGetsThePanesSmallestSize)
{
    Pane(4003)->SetMinTrackSize(CSize(120, 90));
    auto* window = static_cast<CXTPDockingPaneMiniWnd*>(Manager().FloatPane(Pane(4003), CRect(300, 300, 300, 300)));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return WindowOf(4003) == window;
    }));
    CRect client;
    ::GetClientRect(window->m_hWnd, &client);
    EXPECT_GE(client.Width(), 120);
    EXPECT_GE(client.Height(), 90);
    EXPECT_EQ(WindowRect(window->m_hWnd).TopLeft(), CPoint(300, 300));
    EXPECT_TRUE(::IsWindowVisible(Pane(4003)->GetChild()));
}

// Drawn frames on screen: the rings the themes put around the window, in their own colours.
TEST_F(DockingFloatingTest, DrawnFramesShowTheThemesRings)
{
    Manager().SetThemedFloatingFrames(TRUE);
    CXTPDockingPaneMiniWnd* window = FloatGroup(4003, CRect(420, 200, 640, 420));
    ASSERT_NE(window, nullptr);
    const HWND hwnd = window->m_hWnd;
    CRect client;
    ::GetClientRect(hwnd, &client);
    const int caption = Manager().GetPaintManager()->GetCaptionHeight();
    EXPECT_EQ(WindowRect(hwnd).Width() - client.Width(), 6);
    EXPECT_EQ(WindowRect(hwnd).Height() - client.Height(), 3 + caption + 2 + 3);

    struct Sample {
        int x, y;    // window coordinates; negative from the right or bottom edge
        int colour;  // what the theme draws there: a system colour index, or -1 for black
    };
    struct Case {
        int theme;
        std::vector<Sample> samples;
    };
    // The Default theme's raised frame: light outer top-left, black outer bottom-right, then
    // highlight and shadow.
    const Case cases[] = {
        {0, {{0, 40, COLOR_BTNFACE}, {-1, 40, -1}, {1, 40, COLOR_BTNHIGHLIGHT}, {-2, 40, COLOR_BTNSHADOW},
             {40, -1, -1}, {40, -2, COLOR_BTNSHADOW}, {2, 40, COLOR_BTNFACE}}},
        {4, {{0, 40, COLOR_BTNFACE}, {-1, 40, -1}, {1, 40, COLOR_BTNHIGHLIGHT}, {-2, 40, COLOR_BTNSHADOW}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme);
        Manager().SetTheme(c.theme);
        ::SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ::RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Idle();
        const CRect outer = WindowRect(hwnd);
        for (const Sample& sample : c.samples) {
            const int x = sample.x < 0 ? outer.Width() + sample.x : sample.x;
            const int y = sample.y < 0 ? outer.Height() + sample.y : sample.y;
            const COLORREF expected = sample.colour < 0 ? RGB(0, 0, 0) : ::GetSysColor(sample.colour);
            EXPECT_TRUE(PumpUntil([&] {
                const testsupport::RgbImage image = testsupport::CaptureScreen(outer);
                return !image.IsEmpty() && image.At(x, y) == expected;
            }, 5000)) << "at " << x << ", " << y;
        }
    }
    // Office 2003: three rings of its border colour.
    Manager().SetTheme(2);
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const COLORREF border = Manager().GetPaintManager()->GetColor(43);
    const CRect outer = WindowRect(hwnd);
    EXPECT_TRUE(PumpUntil([&] {
        const testsupport::RgbImage image = testsupport::CaptureScreen(outer);
        return !image.IsEmpty() && image.At(0, 40) == border && image.At(1, 40) == border &&
               image.At(2, 40) == border && image.At(outer.Width() - 1, 40) == border &&
               image.At(40, outer.Height() - 3) == border;
    }, 5000));
}

}    // namespace

namespace {

// The tip the manager's tooltip context shows now, or an empty text while none shows.
std::wstring ShownTip(CXTPDockingPaneManager& manager)
{
    CWnd* tip = manager.GetToolTipContext() ? manager.GetToolTipContext()->GetToolTip() : nullptr;
    if (!tip || !tip->GetSafeHwnd() || !::IsWindowVisible(tip->GetSafeHwnd()))
        return std::wstring();
    return testsupport::WindowText(tip->GetSafeHwnd());
}

// Floating windows are not the frame's descendants, so the frame's initial update reaches the
// windows of their panes through the manager: once, and after the floating window, whose layout
// was still pending, has placed and shown them.
class DockingFloatingStartTest : public dockingtest::DockingFrameFixture {};

struct InitialUpdateProbe {
    WNDPROC original = nullptr;
    int updates = 0;
    bool visibleAtUpdate = false;
};
InitialUpdateProbe g_initialUpdateProbe;

LRESULT CALLBACK CountInitialUpdates(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITIALUPDATE) {
        ++g_initialUpdateProbe.updates;
        // (its floating window may not show yet: the pane's own window is what was placed)
        g_initialUpdateProbe.visibleAtUpdate = (::GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
    }
    return ::CallWindowProcW(g_initialUpdateProbe.original, window, message, wParam, lParam);
}

TEST_F(DockingFloatingStartTest, InitialUpdateReachesThePanesOfFloatingWindowsLaidOut)
{
    CreateFrame(L"Floating from the start", CRect(20, 20, 700, 560));
    ASSERT_FALSE(HasFatalFailure());
    CXTPDockingPane* pane = Manager().CreatePane(4000, CRect(0, 0, 200, 120), xtpPaneDockLeft);
    ASSERT_NE(pane, nullptr);
    HWND list = ::CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD, 0, 0, 10, 10, frame->m_hWnd, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    g_initialUpdateProbe = InitialUpdateProbe{};
    g_initialUpdateProbe.original = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountInitialUpdates)));
    pane->AttachWindow(list);
    auto* window = static_cast<CXTPDockingPaneMiniWnd*>(Manager().FloatPane(pane, CRect(360, 200, 560, 400)));
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->m_nIdleFlags & CFrameWnd::idleLayout, 0u);
    ASSERT_EQ(g_initialUpdateProbe.updates, 0);
    ShowFrame();
    EXPECT_EQ(g_initialUpdateProbe.updates, 1);
    EXPECT_TRUE(g_initialUpdateProbe.visibleAtUpdate);
}

}    // namespace

// A caption button under the pointer names itself in a tip, on a docked caption and on a floating
// window's drawn caption alike. The names alternate, so a tip left over from the case before
// cannot pass for the next one.
TEST_F(DockingFloatingTest, CaptionButtonsNameThemselvesInTips)
{
    Manager().SetThemedFloatingFrames(TRUE);
    CXTPDockingPaneMiniWnd* window = FloatGroup(4003, CRect(420, 200, 640, 420));
    ASSERT_NE(window, nullptr);
    CXTPDockingPaneTabbedContainer* docked = Group(4000);
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return !docked->FindCaptionButton(XTP_IDS_DOCKINGPANE_CLOSE)->GetRect().IsRectEmpty() &&
               !window->FindCaptionButton(XTP_IDS_DOCKINGPANE_AUTOHIDE)->GetRect().IsRectEmpty();
    }));
    auto onDocked = [&](int id) {
        CPoint point = docked->FindCaptionButton(id)->GetRect().CenterPoint();
        ::ClientToScreen(docked->m_hWnd, &point);
        return point;
    };
    auto onFloating = [&](int id) {
        return WindowRect(window->m_hWnd).TopLeft() + window->FindCaptionButton(id)->GetRect().CenterPoint();
    };
    struct TipCase {
        const char* where;
        CPoint point;
        const wchar_t* text;
    };
    const TipCase cases[] = {
        {"docked close", onDocked(XTP_IDS_DOCKINGPANE_CLOSE), L"Close"},
        {"floating pin", onFloating(XTP_IDS_DOCKINGPANE_AUTOHIDE), L"Auto Hide"},
        {"floating close", onFloating(XTP_IDS_DOCKINGPANE_CLOSE), L"Close"},
        {"docked pin", onDocked(XTP_IDS_DOCKINGPANE_AUTOHIDE), L"Auto Hide"},
    };
    for (const TipCase& c : cases) {
        SCOPED_TRACE(c.where);
        // A hand resting on a button still moves by a pixel now and then; the tip must come
        // either way.
        bool shown = false;
        for (int nudge = 0; nudge < 3 && !shown; ++nudge) {
            ASSERT_TRUE(MovePointerTo(c.point + CPoint(nudge, 0)));
            shown = PumpUntil([&] { return ShownTip(Manager()) == c.text; }, 4000);
        }
        EXPECT_TRUE(shown) << "shown: " << testsupport::Utf8(ShownTip(Manager()).c_str());
    }
    // Off the buttons, on the floating window's caption: no tip.
    ASSERT_TRUE(MovePointerTo(CaptionPoint(window->m_hWnd)));
    EXPECT_TRUE(PumpUntil([&] { return ShownTip(Manager()).empty(); }, 10000));
}
