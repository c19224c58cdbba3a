// Docked panes in a real frame with a view, driven by real input: the layout at several frame
// sizes, splitter drags with the tracker and live, locked splitters, the close button with the
// owner's veto, notification 1 on every first showing, and the next-pane command.
#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneAutoHidePanel.h"
#include "toolkit/docking/XTPDockingPaneContext.h"
#include "toolkit/docking/XTPDockingPaneKeyboardHook.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPaneMiniWnd.h"
#include "toolkit/docking/XTPDockingPanePaintManager.h"
#include "toolkit/docking/XTPDockingPaneSidePanel.h"
#include "toolkit/docking/XTPDockingPaneSplitterContainer.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"
#include "toolkit/docking/XTPTabPaintManager.h"
#include "toolkit/foundation/XTPImageManager.h"

#include "framework/window/Document.h"
#include "framework/window/FrameWnd.h"
#include "framework/window/View.h"
#include "framework/window/WinApp.h"

#include "PaneListBox.h"
#include "tests/support/DibCanvas.h"
#include "tests/support/GuiSupport.h"
#include "TrackerFeedback.h"
#include "tests/support/RaisedFaults.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>

#include <oleacc.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using testsupport::BringToForeground;
using testsupport::ClickAt;
using testsupport::DibCanvas;
using testsupport::HoldLeftButtonWhile;
using testsupport::MovePointerTo;
using testsupport::PumpUntil;

namespace {

constexpr UINT DockFrameIdleMessage = 0x0363;    // the framework's idle update

class CDockTestApp : public CWinApp {
public:
    CDockTestApp() : CWinApp(L"Docking Tests") {}
};

class CDockTestDoc : public CDocument {
    DECLARE_DYNCREATE(CDockTestDoc)
};
IMPLEMENT_DYNCREATE(CDockTestDoc, CDocument)

// Alt+'-' key downs that reached the frame or its view (the frame hands its focus to the view).
int g_altMinusSeen = 0;

bool KeepAltMinus(UINT message, WPARAM wParam)
{
    if (message != WM_SYSKEYDOWN || (wParam != VK_OEM_MINUS && wParam != VK_SUBTRACT))
        return false;
    // Kept here: the default handling would look for a system menu to open.
    ++g_altMinusSeen;
    return true;
}

class CDockTestView : public CView {
    DECLARE_DYNCREATE(CDockTestView)
public:
    void OnDraw(CDC*) override {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return KeepAltMinus(message, wParam) ? 0 : CView::WindowProc(message, wParam, lParam);
    }
};
IMPLEMENT_DYNCREATE(CDockTestView, CView)

// Records the pane menu instead of tracking it (a tracked menu would wait for the user), and
// answers it with menuChoice, as a user choosing that command would.
class CDockTestManager : public CXTPDockingPaneManager {
public:
    int menus = 0;
    CPoint menuPoint;
    CString menuText;
    UINT menuCommand = 0;
    UINT menuChoice = 0;
    // Run while the menu is up, as a message the menu's loop dispatches: it may end this manager.
    std::function<void()> whileTracking;

    CDockTestManager()
    {
        m_fnTrackPaneMenu = [this](HMENU menu, CPoint point) { return Track(menu, point); };
    }

private:
    UINT Track(HMENU menu, CPoint point)
    {
        ++menus;
        menuPoint = point;
        wchar_t text[64] = {};
        ::GetMenuStringW(menu, 0, text, static_cast<int>(sizeof(text) / sizeof(text[0])), MF_BYPOSITION);
        menuText = text;
        menuCommand = ::GetMenuItemID(menu, 0);
        const UINT choice = menuChoice;
        if (whileTracking) {
            const std::function<void()> run = whileTracking;    // (this manager may go with it)
            run();
        }
        return choice;
    }
};

// The owner: records notifications, attaches a list box to every pane that asks, and answers
// code 3 with -1 while told to.
class CDockTestFrame : public CFrameWnd {
public:
    CDockTestManager manager;
    std::vector<std::pair<WPARAM, int>> notes;    // code, pane id (0 for records)
    std::vector<int> actions;                     // the actions of code 4, in order
    // While hearing notification 1 for pane closeOnShow, the owner closes the panes listed.
    int closeOnShow = 0;
    std::vector<int> closeWhat;
    BOOL refuseClose = FALSE;
    std::vector<HWND> clients;
    std::vector<XTP_DOCKINGPANE_CLICK> clicks;    // the records of code 5
    // Run after an action of code 4 is recorded, and with MenuAsked after a record of code 5.
    std::function<void(int action)> onAction;
    static constexpr int MenuAsked = -1;          // no action: a menu asked for (code 5)
    static constexpr int MenuTracked = -2;        // no action: the pane menu's loop ran a message
    static constexpr int RightClicked = -3;       // no action: a right press on a group (code 2)
    std::function<void(int id)> onShow;           // run after a pane asking for its window got it

    // The actions of code 4 below the activation ones, in order.
    std::vector<int> MoveActions() const
    {
        std::vector<int> kept;
        for (int action : actions)
            if (action < xtpPaneActionActivated)
                kept.push_back(action);
        return kept;
    }

    // How often action appears in the actions heard from index from on.
    int ActionsSince(size_t from, int action) const
    {
        int count = 0;
        for (size_t i = from; i < actions.size(); ++i)
            count += actions[i] == action ? 1 : 0;
        return count;
    }

    int Count(WPARAM code, int id) const
    {
        int count = 0;
        for (const auto& note : notes)
            count += note.first == code && note.second == id ? 1 : 0;
        return count;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (KeepAltMinus(message, wParam))
            return 0;
        if (message != XTPWM_DOCKINGPANE_NOTIFY)
            return CFrameWnd::WindowProc(message, wParam, lParam);
        if (wParam == XTP_DPN_SHOWWINDOW || wParam == XTP_DPN_CLOSEPANE) {
            auto* pane = reinterpret_cast<CXTPDockingPane*>(lParam);
            notes.push_back({wParam, pane->GetID()});
            if (wParam == XTP_DPN_SHOWWINDOW) {
                if (HWND list = AttachTestListBox(pane, m_hWnd))
                    clients.push_back(list);
            }
            if (wParam == XTP_DPN_CLOSEPANE && refuseClose)
                return -1;
            if (wParam == XTP_DPN_SHOWWINDOW && onShow) {
                auto run = onShow;
                run(pane->GetID());
                return 0;
            }
            if (wParam == XTP_DPN_SHOWWINDOW && pane->GetID() == closeOnShow) {
                closeOnShow = 0;
                for (int id : closeWhat)
                    manager.ClosePane(manager.FindPaneById(id));
            }
            return 0;
        }
        notes.push_back({wParam, 0});
        if (wParam == XTP_DPN_RCLICK && onAction) {
            auto run = onAction;
            run(RightClicked);
        }
        if (wParam == XTP_DPN_CONTEXTMENU) {
            clicks.push_back(*reinterpret_cast<XTP_DOCKINGPANE_CLICK*>(lParam));
            if (onAction) {
                auto run = onAction;
                run(MenuAsked);
            }
        }
        if (wParam == XTP_DPN_ACTION) {
            const int action = reinterpret_cast<XTP_DOCKINGPANE_ACTION*>(lParam)->action;
            actions.push_back(action);
            if (onAction) {
                auto run = onAction;
                run(action);
            }
        }
        return 0;
    }
};

CRect RectIn(HWND parent, HWND child)
{
    CRect rect;
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

CPoint CentreOnScreen(HWND window)
{
    CRect rect;
    ::GetWindowRect(window, &rect);
    return rect.CenterPoint();
}

class DockingFrameTest : public ::testing::Test {
protected:
    CDockTestApp app;
    CDockTestFrame* frame = nullptr;
    CXTPDockingPane* left = nullptr;
    CXTPDockingPane* bottom = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
        auto* doc = new CDockTestDoc();
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CDockTestView);
        context.m_pCurrentDoc = doc;
        frame = new CDockTestFrame();
        ASSERT_TRUE(frame->Create(nullptr, L"Docking tests", WS_OVERLAPPEDWINDOW, CRect(20, 20, 840, 640), nullptr,
                                  nullptr, 0, &context));
        ASSERT_TRUE(frame->manager.InstallInFrame(frame));
        EXPECT_FALSE(frame->manager.InstallInFrame(frame));    // once only
        left = frame->manager.CreatePane(4000, CRect(0, 0, 200, 120), xtpPaneDockLeft);
        bottom = frame->manager.CreatePane(4001, CRect(0, 0, 150, 120), xtpPaneDockBottom);
        ASSERT_NE(left, nullptr);
        ASSERT_NE(bottom, nullptr);
        frame->InitialUpdateFrame(doc, TRUE);
        frame->ShowWindow(SW_SHOW);
        ASSERT_TRUE(BringToForeground(frame->m_hWnd));
        Idle();
    }
    void TearDown() override
    {
        testsupport::ReleaseHeldButtons();
        if (frame && frame->m_hWnd)
            frame->DestroyWindow();
        AfxDeleteTempMaps();
    }
    // What the application's idle time would do: delayed layouts and the focus check.
    void Idle()
    {
        testsupport::PumpPending();
        frame->SendMessage(DockFrameIdleMessage);
        frame->manager.SendMessage(DockFrameIdleMessage);
    }
    HWND View() const { return ::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST); }
    CXTPDockingPaneTabbedContainer* Holder(CXTPDockingPane* pane) const
    {
        return static_cast<CXTPDockingPaneTabbedContainer*>(pane->GetContainer());
    }
    // The bar between pane 4000 and the view.
    CXTPDockingPaneSplitterWnd* SideBar() const
    {
        auto* row = static_cast<CXTPDockingPaneSplitterContainer*>(Holder(left)->GetContainer());
        return row->GetSplitters().empty() ? nullptr : row->GetSplitters().front();
    }
    CXTPDockingPaneSplitterWnd* BottomBar() const
    {
        auto* column = frame->manager.GetLayout()->GetTopContainer();
        return column->GetSplitters().empty() ? nullptr : column->GetSplitters().front();
    }
    void ResizeFrame(int width, int height)
    {
        frame->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        Idle();
    }
};

TEST_F(DockingFrameTest, ContainersSplittersAndViewFollowTheFrameSize)
{
    struct Size {
        int width;
        int height;
    };
    // (the frame was made 820 x 620: the first size is a change too)
    for (const Size size : {Size{1000, 740}, Size{600, 420}, Size{820, 620}}) {
        const int asked[] = {frame->Count(XTP_DPN_SHOWWINDOW, 4000), frame->Count(XTP_DPN_SHOWWINDOW, 4001)};
        ResizeFrame(size.width, size.height);
        // A resize lays the panes out again, and each placement with room asks the owner first.
        EXPECT_GT(frame->Count(XTP_DPN_SHOWWINDOW, 4000), asked[0]);
        EXPECT_GT(frame->Count(XTP_DPN_SHOWWINDOW, 4001), asked[1]);
        CRect client;
        frame->GetClientRect(&client);
        SCOPED_TRACE(testing::Message() << "client " << client.Width() << " x " << client.Height());
        const int W = client.Width();
        const int H = client.Height();
        HWND site = frame->m_hWnd;
        EXPECT_EQ(RectIn(site, Holder(left)->m_hWnd), CRect(0, 0, 200, H - 124));
        EXPECT_EQ(RectIn(site, Holder(bottom)->m_hWnd), CRect(0, H - 120, W, H));
        ASSERT_NE(SideBar(), nullptr);
        ASSERT_NE(BottomBar(), nullptr);
        EXPECT_EQ(RectIn(site, SideBar()->m_hWnd), CRect(200, 0, 204, H - 124));
        EXPECT_EQ(RectIn(site, BottomBar()->m_hWnd), CRect(0, H - 124, W, H - 120));
        EXPECT_EQ(RectIn(site, View()), CRect(204, 0, W, H - 124));
        EXPECT_EQ(frame->manager.GetLayout()->m_pClient->GetPaneWindowRect(), RectIn(site, View()));
        // Each pane's window fills what caption and strip leave of its container.
        CRect inside = RectIn(Holder(left)->m_hWnd, left->GetChild());
        EXPECT_EQ(inside.top, frame->manager.GetPaintManager()->GetCaptionBarThickness());
        EXPECT_TRUE(::IsWindowVisible(left->GetChild()));
    }
    // One layout pass places each pane once: both are the selected (only) pane of their group,
    // so each is asked once per pass, and the windows the owner gave are kept.
    const size_t attached = frame->clients.size();
    for (int pass = 1; pass <= 3; ++pass) {
        const int asked[] = {frame->Count(XTP_DPN_SHOWWINDOW, 4000), frame->Count(XTP_DPN_SHOWWINDOW, 4001)};
        frame->RecalcLayout();
        EXPECT_EQ(frame->Count(XTP_DPN_SHOWWINDOW, 4000), asked[0] + 1) << "pass " << pass;
        EXPECT_EQ(frame->Count(XTP_DPN_SHOWWINDOW, 4001), asked[1] + 1) << "pass " << pass;
    }
    EXPECT_EQ(frame->clients.size(), attached);

    // A hidden client gives its room to the panes beside it.
    frame->manager.HideClient(TRUE);
    frame->RecalcLayout();
    CRect client;
    frame->GetClientRect(&client);
    EXPECT_EQ(RectIn(frame->m_hWnd, Holder(left)->m_hWnd), CRect(0, 0, client.Width(), client.Height() - 124));
}

// The paint manager's client adjustment says whether a tab strip took its part: a group of one
// pane shows only its caption, a group of two its tabs as well.
TEST_F(DockingFrameTest, TheClientAdjustmentTellsWhetherTheTabsTookTheirPart)
{
    CXTPDockingPane* extra = frame->manager.CreatePane(4002, CRect(0, 0, 200, 120), xtpPaneDockRight);
    ASSERT_NE(extra, nullptr);
    frame->manager.AttachPane(extra, left);
    Idle();
    ASSERT_EQ(extra->GetContainer(), left->GetContainer());
    CXTPDockingPanePaintManager* paint = frame->manager.GetPaintManager();
    const int caption = paint->GetCaptionBarThickness();
    struct AdjustCase {
        const char* what;
        CXTPDockingPaneTabbedContainer* group;
        BOOL tabs;
    };
    const AdjustCase cases[] = {{"one pane", Holder(bottom), FALSE}, {"two panes", Holder(left), TRUE}};
    for (const AdjustCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.group->IsTabsVisible(), c.tabs);
        const CRect whole = c.group->GetPaneWindowRect();
        CRect rect = whole;
        EXPECT_EQ(paint->AdjustClientRect(c.group, rect, FALSE), c.tabs);
        EXPECT_EQ(rect.top, whole.top + caption);
        EXPECT_EQ(rect.bottom < whole.bottom, c.tabs != FALSE);
    }
}

// An owner that answers notification 1 by laying the frame out at once, by showing and
// activating the pane, or by attaching its window again, reaches the pane's placement (or its
// showing) from inside the answer: that must not ask again, and the layouts must come to rest.
TEST_F(DockingFrameTest, AnOwnerThatLaysOutOrAttachesInItsAnswerComesToRest)
{
    int answers = 0;
    int depth = 0;
    int deepest = 0;
    frame->onShow = [&](int id) {
        ++answers;
        deepest = std::max(deepest, ++depth);
        CXTPDockingPane* pane = frame->manager.FindPaneById(id);
        if (answers < 500 && pane) {
            frame->manager.RecalcFrameLayout(pane, FALSE);
            frame->manager.ShowPane(pane, TRUE);
            pane->AttachWindow(pane->GetChild());
        }
        --depth;
    };
    const int before = answers;
    ResizeFrame(900, 660);
    frame->RecalcLayout();
    for (int i = 0; i < 4; ++i)
        Idle();
    EXPECT_GT(answers, before);
    EXPECT_EQ(deepest, 1) << "the owner was asked again inside its own answer";
    // At rest, idle time lays nothing out any more, so the owner hears nothing more.
    const int settled = answers;
    for (int i = 0; i < 4; ++i)
        Idle();
    EXPECT_EQ(answers, settled) << "the answers keep the layouts going";
    EXPECT_LT(answers, 500);
    frame->onShow = nullptr;
    EXPECT_TRUE(::IsWindowVisible(left->GetChild()));
    EXPECT_TRUE(::IsWindowVisible(bottom->GetChild()));
}

// A redraw of the panes asked for while the frame lays them out (the owner, answering for one
// pane, gives another pane a new window) is done there and then: the frame is asked for a layout
// at its idle time and the other pane's group repaints, before the answer returns.
TEST_F(DockingFrameTest, PanesRedrawnDuringALayoutPassAreRedrawnAtOnce)
{
    HWND replacement = ::CreateWindowExW(0, L"STATIC", L"replacement", WS_CHILD, 0, 0, 10, 10, frame->m_hWnd,
                                         nullptr, nullptr, nullptr);
    ASSERT_NE(replacement, nullptr);
    bool answered = false;
    bool layoutAsked = false;
    bool groupInvalidated = false;
    frame->onShow = [&](int id) {
        if (id != 4000 || answered)
            return;
        answered = true;
        HWND group = Holder(bottom)->m_hWnd;
        frame->m_nIdleFlags &= ~CFrameWnd::idleLayout;
        ::ValidateRect(group, nullptr);
        bottom->AttachWindow(replacement);
        layoutAsked = (frame->m_nIdleFlags & CFrameWnd::idleLayout) != 0;
        CRect pending;
        groupInvalidated = ::GetUpdateRect(group, &pending, FALSE) != FALSE;
    };
    frame->RecalcLayout();
    frame->onShow = nullptr;
    ASSERT_TRUE(answered) << "pane 4000 was not shown by the layout";
    EXPECT_TRUE(layoutAsked) << "no frame layout asked for while the answer ran";
    EXPECT_TRUE(groupInvalidated) << "pane 4001's group was not invalidated while the answer ran";
    Idle();
    EXPECT_EQ(bottom->GetChild(), replacement);
    EXPECT_TRUE(::IsWindowVisible(replacement));
}

// The containers tile the site and keep their place in the z-order when they move; the bars,
// which may reach over their neighbours' edges, stay above the containers beside them however
// often the frame is resized.
TEST_F(DockingFrameTest, SplitterBarsStayAboveTheContainersBesideThemAcrossResizes)
{
    struct Size {
        int width;
        int height;
    };
    for (const Size size : {Size{1000, 740}, Size{600, 420}, Size{820, 620}, Size{900, 500}}) {
        ResizeFrame(size.width, size.height);
        SCOPED_TRACE(testing::Message() << "frame " << size.width << " x " << size.height);
        ASSERT_NE(SideBar(), nullptr);
        ASSERT_NE(BottomBar(), nullptr);
        std::vector<HWND> order;    // top first
        for (HWND child = ::GetWindow(frame->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            order.push_back(child);
        auto depth = [&](HWND window) { return std::find(order.begin(), order.end(), window) - order.begin(); };
        EXPECT_LT(depth(SideBar()->m_hWnd), depth(Holder(left)->m_hWnd));
        EXPECT_LT(depth(SideBar()->m_hWnd), depth(View()));
        EXPECT_LT(depth(BottomBar()->m_hWnd), depth(Holder(bottom)->m_hWnd));
        EXPECT_LT(depth(BottomBar()->m_hWnd), depth(Holder(left)->m_hWnd));
    }
}

// A theme change repaints the bars that stay where they were: what a bar draws comes from the
// theme, which its rectangle does not show. (Pairs of themes whose bars lie alike and look
// different.)
TEST_F(DockingFrameTest, AThemeChangeRepaintsTheBarsThatStayInPlace)
{
    struct Switch {
        int from;
        int to;
    };
    for (const Switch change : {Switch{0, 6}, Switch{6, 10}, Switch{10, 0}}) {
        SCOPED_TRACE(testing::Message() << "theme " << change.from << " to " << change.to);
        frame->manager.SetTheme(change.from);
        Idle();
        ::RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ASSERT_NE(SideBar(), nullptr);
        const HWND bar = SideBar()->m_hWnd;
        const CRect place = RectIn(frame->m_hWnd, bar);
        const testsupport::RgbImage old = testsupport::CaptureClient(bar, testsupport::CaptureMethod::Print);

        frame->manager.SetTheme(change.to);
        Idle();
        ASSERT_EQ(SideBar()->m_hWnd, bar);
        ASSERT_EQ(RectIn(frame->m_hWnd, bar), place) << "the bar moved: the case shows nothing";
        const testsupport::RgbImage drawn = testsupport::CaptureClient(bar, testsupport::CaptureMethod::Print);
        const CRect whole(0, 0, drawn.width, drawn.height);
        ASSERT_FALSE(testsupport::SameRegion(old, whole, drawn, CPoint(0, 0))) << "both themes draw the bar alike";
        // The layout that followed the change left the bar to be painted again (the layout runs
        // as its idle message arrives, and the paint may follow at once), so that what the
        // screen shows is the bar in the new theme.
        ::RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        const testsupport::RgbImage shown = testsupport::CaptureClient(bar, testsupport::CaptureMethod::Screen);
        EXPECT_TRUE(testsupport::SameRegion(shown, whole, drawn, CPoint(0, 0)));
    }
}

// A list box keeps whole lines and so stands shorter than the place it was given, which the pane
// then leaves alone. Once its font changed, a change of settings places it again: it takes the
// height that whole lines of its new font give.
TEST_F(DockingFrameTest, AListBoxInAPaneTakesTheHeightOfItsNewFontAfterASystemChange)
{
    HWND list = bottom->GetChild();
    ASSERT_NE(list, nullptr);
    struct Change {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        int fontHeight;
    };
    const Change changes[] = {
        {WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0, -23},
    };
    std::vector<HFONT> fonts;
    for (const Change& change : changes) {
        SCOPED_TRACE(testing::Message() << "message 0x" << std::hex << change.message);
        HFONT font = ::CreateFontW(change.fontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0,
                                   0, L"Tahoma");
        ASSERT_NE(font, nullptr);
        fonts.push_back(font);
        ::SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        const int line = static_cast<int>(::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
        ASSERT_GT(line, 0);
        CRect client;
        ::GetClientRect(list, &client);
        // (else the old font's lines would fit the new font's too, and the case showed nothing)
        ASSERT_NE(client.Height() % line, 0) << "line " << line << ", height " << client.Height();
        frame->SendMessage(change.message, change.wParam, change.lParam);
        Idle();
        ::GetClientRect(list, &client);
        EXPECT_EQ(client.Height() % line, 0) << "line " << line << ", height " << client.Height();
        EXPECT_GT(client.Height(), bottom->GetPaneWindowRect().Height() - line);
    }
    ::SendMessageW(list, WM_SETFONT, 0, FALSE);
    for (HFONT font : fonts)
        ::DeleteObject(font);
}

// A delayed layout of the main frame is asked for by the idle message posted to it, as for any
// frame; a change of fonts or display asks for none (the manager lays out at settings changes).
TEST_F(DockingFrameTest, ADelayedLayoutPostsTheIdleMessageAndFontOrDisplayChangesAskNone)
{
    Idle();
    MSG waiting;
    while (::PeekMessageW(&waiting, frame->m_hWnd, DockFrameIdleMessage, DockFrameIdleMessage, PM_REMOVE)) {
    }
    frame->m_nIdleFlags = 0;
    frame->manager.RecalcFrameLayout(nullptr, TRUE);
    EXPECT_EQ(frame->m_nIdleFlags, static_cast<UINT>(CFrameWnd::idleLayout)) << "the layout bit alone";
    EXPECT_TRUE(::PeekMessageW(&waiting, frame->m_hWnd, DockFrameIdleMessage, DockFrameIdleMessage, PM_NOREMOVE))
        << "no idle message waits for the main frame";
    Idle();

    for (const UINT message : {static_cast<UINT>(WM_FONTCHANGE), static_cast<UINT>(WM_DISPLAYCHANGE)}) {
        SCOPED_TRACE(testing::Message() << "message 0x" << std::hex << message);
        frame->m_nIdleFlags = 0;
        frame->SendMessage(message, message == WM_DISPLAYCHANGE ? 24 : 0,
                           message == WM_DISPLAYCHANGE ? MAKELPARAM(1024, 768) : 0);
        EXPECT_FALSE(frame->m_nIdleFlags & CFrameWnd::idleLayout);
    }
}

// Theme 11's bars are 0 pixels wide and reach 2 pixels into each neighbour, where they take the
// mouse. Every kind of placement that brings a tab group to the top of the z-order (new content,
// a window taken over) leaves the bar beside it above it: the bar is grabbed and dragged over the
// group's edge right after each.
TEST_F(DockingFrameTest, SplitterBarsAreGrabbedOverTheirNeighboursRightAfterEveryForcedPlacement)
{
    frame->manager.SetTheme(11);
    CXTPDockingPane* extra = frame->manager.CreatePane(4002, CRect(0, 0, 200, 120), xtpPaneDockRight);
    ASSERT_NE(extra, nullptr);
    frame->manager.AttachPane(extra, left);
    Idle();
    ASSERT_EQ(extra->GetContainer(), left->GetContainer());
    ASSERT_EQ(frame->manager.GetPaintManager()->m_nSplitterSize, 0);

    // A copy of the arrangement as it stands, applied later with another tab selected or with a
    // pane closed: either way every group is placed anew.
    auto appliedCopy = [&](bool sameShape) {
        auto* copy = new CXTPDockingPaneLayout(&frame->manager);
        frame->manager.CopyLayoutTo(copy);
        for (XTP_DOCKINGPANE_INFO& info : copy->GetPaneList()) {
            auto* group = static_cast<CXTPDockingPaneTabbedContainer*>(info.pPane->GetContainer());
            if (info.pPane->GetID() != 4000 || !group)
                continue;
            auto* other = static_cast<CXTPDockingPane*>(group->GetPanes().front() == info.pPane ? group->GetPanes().back()
                                                                                                : group->GetPanes().front());
            if (sameShape)
                group->SelectPane(group->GetSelectedPane() == other ? info.pPane : other, FALSE, FALSE);
            else
                group->RemovePane(other);
        }
        frame->manager.ApplyLayout(copy);
        copy->InternalRelease();
    };
    struct Case {
        const char* name;
        std::function<void()> place;
    };
    const Case cases[] = {
        {"first layout of an applied arrangement", [&] { appliedCopy(false); }},
        {"a closed pane back in the group", [&] { frame->manager.ShowPane(4002, FALSE); }},
        {"a pane closed", [&] { frame->manager.ClosePane(frame->manager.FindPaneById(4002)); }},
        {"another pane added",
         [&] { frame->manager.AttachPane(frame->manager.FindPaneById(4001), frame->manager.FindPaneById(4000)); }},
        {"a delayed selection",
         [&] {
             CXTPDockingPaneTabbedContainer* group = Holder(frame->manager.FindPaneById(4000));
             for (CXTPDockingPaneBase* pane : group->GetPanes()) {
                 if (pane != group->GetSelectedPane()) {
                     group->SelectPane(static_cast<CXTPDockingPane*>(pane), FALSE, TRUE);
                     break;
                 }
             }
         }},
        {"the caption hidden", [&] { Holder(frame->manager.FindPaneById(4000))->SetShowCaption(FALSE); }},
        {"the caption shown", [&] { Holder(frame->manager.FindPaneById(4000))->SetShowCaption(TRUE); }},
        {"the same shape applied, another tab selected", [&] { appliedCopy(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.place();
        Idle();
        left = frame->manager.FindPaneById(4000);
        ASSERT_NE(SideBar(), nullptr);
        const HWND bar = SideBar()->m_hWnd;
        const HWND group = Holder(left)->m_hWnd;
        CRect barRect;
        ::GetWindowRect(bar, &barRect);
        ASSERT_GT(barRect.Width(), 0);
        // The bar's column over the group's edge.
        const CPoint grip(barRect.left + 1, barRect.CenterPoint().y);
        const int width = RectIn(frame->m_hWnd, group).Width();
        ASSERT_LT(RectIn(frame->m_hWnd, group).left + width, RectIn(frame->m_hWnd, bar).right);
        if (const HWND under = ::WindowFromPoint(grip); under != bar) {
            wchar_t name[64] = {};
            ::GetClassNameW(under, name, 64);
            ADD_FAILURE() << "the bar's grip at (" << grip.x << ", " << grip.y << ") lies under "
                          << (under == group ? "the group" : testsupport::Utf8(name));
            continue;
        }
        ASSERT_TRUE(MovePointerTo(grip));
        ASSERT_TRUE(HoldLeftButtonWhile(bar, [&] {
            MovePointerTo(CPoint(grip.x + 15, grip.y));
            MovePointerTo(CPoint(grip.x + 30, grip.y));
        }));
        EXPECT_TRUE(PumpUntil([&] {
            Idle();
            return std::abs(RectIn(frame->m_hWnd, Holder(left)->m_hWnd).Width() - (width + 30)) <= 1;
        })) << "width " << RectIn(frame->m_hWnd, Holder(left)->m_hWnd).Width() << ", was " << width;
    }
}

TEST_F(DockingFrameTest, SplitterDragsWithTrackerLiveAndLocked)
{
    struct Mode {
        const char* name;
        BOOL tracker;
        BOOL locked;
        int expected;
    };
    const Mode modes[] = {{"tracker", TRUE, FALSE, 250}, {"live", FALSE, FALSE, 300}, {"locked", FALSE, TRUE, 300}};
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        frame->manager.m_bSplitterTracker = mode.tracker;
        frame->manager.m_bLockSplitters = mode.locked;
        ASSERT_NE(SideBar(), nullptr);
        HWND bar = SideBar()->m_hWnd;
        const CPoint start = CentreOnScreen(bar);
        ASSERT_TRUE(MovePointerTo(start));
        if (mode.locked) {
            // Neither the sizing cursor nor a capture.
            ASSERT_TRUE(PumpUntil([&] { return ::WindowFromPoint(start) == bar; }));
            EXPECT_EQ(::SendMessageW(bar, WM_SETCURSOR, reinterpret_cast<WPARAM>(bar), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 0);
            ASSERT_TRUE(testsupport::ClickAt(CPoint(start.x, start.y)));
            PumpUntil([] { return false; }, 200);
        } else {
            ASSERT_TRUE(HoldLeftButtonWhile(bar, [&] {
                MovePointerTo(CPoint(start.x + 25, start.y));
                MovePointerTo(CPoint(start.x + 50, start.y));
            }));
        }
        ASSERT_TRUE(PumpUntil([&] {
            Idle();
            return RectIn(frame->m_hWnd, Holder(left)->m_hWnd).Width() == mode.expected;
        })) << "width " << RectIn(frame->m_hWnd, Holder(left)->m_hWnd).Width();
        EXPECT_EQ(::GetCapture(), nullptr);
    }
}

// With the tracker, the bar being dragged shows at the pointer's place over the pane and the view
// beside the splitter, as the translucent feedback window: drawn on the splitter's own narrow
// window it was clipped away there.
TEST_F(DockingFrameTest, TheTrackersBarShowsOverThePaneAndTheViewWhileTheSplitterIsDragged)
{
    frame->manager.m_bSplitterTracker = TRUE;
    ASSERT_NE(SideBar(), nullptr);
    HWND bar = SideBar()->m_hWnd;
    CRect newBar;
    ::GetWindowRect(bar, &newBar);
    newBar.OffsetRect(40, 0);
    const int width = RectIn(frame->m_hWnd, Holder(left)->m_hWnd).Width();
    const trackerfeedback::Seen seen = trackerfeedback::DragAndLook(bar, CentreOnScreen(bar), {40, 0}, newBar);
    EXPECT_EQ(trackerfeedback::Text(seen.window), trackerfeedback::Text(newBar)) << "the feedback window";
    EXPECT_GT(seen.darkened, 0.9) << "the bar does not show at its new place";
    EXPECT_EQ(trackerfeedback::FindFeedbackWindow(), nullptr) << "the feedback stayed after the drop";
    EXPECT_TRUE(PumpUntil([&] {
        Idle();
        return RectIn(frame->m_hWnd, Holder(left)->m_hWnd).Width() == width + 40;
    })) << "width " << RectIn(frame->m_hWnd, Holder(left)->m_hWnd).Width();
}

TEST_F(DockingFrameTest, CloseButtonHonoursTheOwnerAndShowPaneBringsThePaneBack)
{
    CXTPDockingPaneTabbedContainer* holder = Holder(bottom);
    CXTPDockingPaneCaptionButton* close = holder->FindCaptionButton(XTP_IDS_DOCKINGPANE_CLOSE);
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !close->GetRect().IsRectEmpty(); }));
    auto clickClose = [&] {
        CPoint point = close->GetRect().CenterPoint();
        ::ClientToScreen(holder->m_hWnd, &point);
        ASSERT_TRUE(ClickAt(point));
    };

    frame->refuseClose = TRUE;
    clickClose();
    ASSERT_TRUE(PumpUntil([&] { return frame->Count(XTP_DPN_CLOSEPANE, 4001) == 1; }));
    EXPECT_FALSE(bottom->IsClosed());

    frame->refuseClose = FALSE;
    const int shown = frame->Count(XTP_DPN_SHOWWINDOW, 4001);
    clickClose();
    ASSERT_TRUE(PumpUntil([&] { return bottom->IsClosed(); }));
    Idle();
    CRect client;
    frame->GetClientRect(&client);
    EXPECT_EQ(RectIn(frame->m_hWnd, View()), CRect(204, 0, client.Width(), client.Height()));
    EXPECT_FALSE(::IsWindowVisible(bottom->GetChild()));

    // Back into its old tab group; its first showing asks the owner again.
    frame->manager.ShowPane(4001);
    Idle();
    EXPECT_FALSE(bottom->IsClosed());
    EXPECT_TRUE(PumpUntil([&] { return frame->Count(XTP_DPN_SHOWWINDOW, 4001) > shown; }));
    EXPECT_TRUE(::IsWindowVisible(bottom->GetChild()));
}

// A caption button's click loop decides by the point the button went up at: the system need not
// send a move before the release. Pressed on the button and let go off it is no click, even with
// no move between; moved off and let go back on it is one.
TEST_F(DockingFrameTest, Bug_ACaptionButtonDecidesByWhereTheButtonWentUp)
{
    const struct {
        const char* name;
        UINT button;
        std::vector<CPoint> moves;    // from the press, before the release
        CPoint release;               // from the press
        bool clicked;
    } cases[] = {
        {"close, let go off it", XTP_IDS_DOCKINGPANE_CLOSE, {}, CPoint(0, 40), false},
        {"pin, let go off it", XTP_IDS_DOCKINGPANE_AUTOHIDE, {}, CPoint(0, 40), false},
        {"close, moved off and let go back on it", XTP_IDS_DOCKINGPANE_CLOSE, {CPoint(0, 40)}, CPoint(0, 0), true},
        // (last: the pane stays in the auto-hide panel)
        {"pin, moved off and let go back on it", XTP_IDS_DOCKINGPANE_AUTOHIDE, {CPoint(0, 40)}, CPoint(0, 0), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (bottom->IsClosed()) {
            frame->manager.ShowPane(4001);
            Idle();
        }
        ASSERT_FALSE(bottom->IsClosed() || bottom->IsHidden());
        CXTPDockingPaneTabbedContainer* holder = Holder(bottom);
        CXTPDockingPaneCaptionButton* button = holder->FindCaptionButton(c.button);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(PumpUntil([&] {
            Idle();
            return !button->GetRect().IsRectEmpty();
        }));
        const CPoint press = button->GetRect().CenterPoint();
        // The pointer rests at the press: a move the capture may bring changes nothing.
        CPoint screen = press;
        ::ClientToScreen(holder->m_hWnd, &screen);
        ASSERT_TRUE(MovePointerTo(screen));
        testsupport::PumpPending();
        const int closes = frame->Count(XTP_DPN_CLOSEPANE, 4001);
        for (const CPoint& move : c.moves)
            ::PostMessageW(holder->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x + move.x, press.y + move.y));
        ::PostMessageW(holder->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(press.x + c.release.x, press.y + c.release.y));
        ::SendMessageW(holder->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
        EXPECT_EQ(::GetCapture(), nullptr);
        Idle();
        if (c.button == XTP_IDS_DOCKINGPANE_CLOSE) {
            EXPECT_EQ(frame->Count(XTP_DPN_CLOSEPANE, 4001) - closes, c.clicked ? 1 : 0);
            EXPECT_EQ(bottom->IsClosed(), c.clicked);
        } else {
            EXPECT_EQ(bottom->IsHidden(), c.clicked);
        }
    }
}

TEST_F(DockingFrameTest, NextWindowCommandWrapsAndClickedPaneDrawsAnActiveCaption)
{
    frame->manager.ShowPane(left);
    Idle();
    ASSERT_EQ(frame->manager.GetActivePane(), left);
    frame->manager.SendMessage(WM_SYSCOMMAND, SC_NEXTWINDOW);
    Idle();
    EXPECT_EQ(frame->manager.GetActivePane(), bottom);
    frame->manager.SendMessage(WM_SYSCOMMAND, SC_NEXTWINDOW);
    Idle();
    EXPECT_EQ(frame->manager.GetActivePane(), left);    // wrapped
    left->SetEnabled(2);
    bottom->SetEnabled(2);
    EXPECT_EQ(frame->manager.SendMessage(WM_SYSCOMMAND, SC_NEXTWINDOW), 0);
    left->SetEnabled(7);
    bottom->SetEnabled(7);

    // A click into the bottom pane's window makes its caption active, the other one inactive.
    ASSERT_TRUE(testsupport::ClickCentre(bottom->GetChild()));
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return frame->manager.GetActivePane() == bottom;
    }));
    for (CXTPDockingPane* pane : {bottom, left}) {
        HWND window = Holder(pane)->m_hWnd;
        CRect rect;
        ::GetClientRect(window, &rect);
        DibCanvas canvas(rect.Width(), rect.Height());
        ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.DC()), PRF_CLIENT);
        const COLORREF expected = ::GetSysColor(pane == bottom ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        // Right of the title, left of the buttons, in the middle of the bar.
        const int y = 2 + frame->manager.GetPaintManager()->GetCaptionHeight() / 2;
        EXPECT_EQ(canvas.At(rect.Width() / 2, y), expected) << "pane " << pane->GetID();
        EXPECT_EQ(canvas.At(rect.Width() / 2, 0), ::GetSysColor(COLOR_BTNFACE));
    }
}

// A right press on a group hands it the focus and lets the manager check the focus everywhere
// before the owner hears of it: while the owner's menu is up, the group that had the focus no
// longer draws an active caption.
TEST_F(DockingFrameTest, ARightPressLeavesOnlyThePressedGroupActiveWhileTheOwnerAnswers)
{
    ASSERT_TRUE(testsupport::ClickCentre(left->GetChild()));
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return frame->manager.GetActivePane() == left && Holder(left)->IsActive();
    }));
    struct Seen {
        int code;
        BOOL leftActive;
        BOOL bottomActive;
        CXTPDockingPane* active;
    };
    std::vector<Seen> seen;
    frame->onAction = [&](int code) {
        if (code == CDockTestFrame::RightClicked || code == CDockTestFrame::MenuAsked)
            seen.push_back({code, Holder(left)->IsActive(), Holder(bottom)->IsActive(), frame->manager.GetActivePane()});
    };
    CRect group;
    ::GetWindowRect(Holder(bottom)->m_hWnd, &group);
    const CPoint caption(group.left + 24, group.top + frame->manager.GetPaintManager()->GetCaptionHeight() / 2 + 2);
    ASSERT_TRUE(ClickAt(caption, testsupport::MouseButton::Right));
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 2; }));
    frame->onAction = nullptr;
    for (const Seen& at : seen) {
        SCOPED_TRACE(at.code == CDockTestFrame::RightClicked ? "code 2" : "code 5");
        EXPECT_FALSE(at.leftActive) << "the group that lost the focus still drew an active caption";
        EXPECT_TRUE(at.bottomActive);
        EXPECT_EQ(at.active, bottom);
    }
}

// A change of the active pane: the pane that loses it hears 15 while it is still the active one,
// then the new one is stored and hears 14.
TEST_F(DockingFrameTest, TheOldActivePaneHearsItLostTheActivationBeforeTheNewOneIsStored)
{
    frame->manager.ShowPane(left);
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return frame->manager.GetActivePane() == left;
    }));
    std::vector<std::pair<int, CXTPDockingPane*>> heard;    // action, the active pane meanwhile
    frame->onAction = [&](int action) {
        if (action == xtpPaneActionActivated || action == xtpPaneActionDeactivated)
            heard.push_back({action, frame->manager.GetActivePane()});
    };
    frame->manager.SetActivePane(TRUE, bottom);
    frame->onAction = nullptr;
    const std::vector<std::pair<int, CXTPDockingPane*>> expected{{xtpPaneActionDeactivated, left},
                                                                  {xtpPaneActionActivated, bottom}};
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(frame->manager.GetActivePane(), bottom);
}

TEST_F(DockingFrameTest, HelpHitTestAndMaximiseBesideANeighbour)
{
    // Without a help id the pane id answers, offset by 0x10000.
    CRect rect;
    ::GetClientRect(Holder(bottom)->m_hWnd, &rect);
    const CPoint middle = rect.CenterPoint();
    EXPECT_EQ(::SendMessageW(Holder(bottom)->m_hWnd, WM_HELPHITTEST, 0, MAKELPARAM(middle.x, middle.y)), 0x10FA1);
    bottom->m_nHelpID = 7;
    EXPECT_EQ(::SendMessageW(Holder(bottom)->m_hWnd, WM_HELPHITTEST, 0, MAKELPARAM(middle.x, middle.y)), 0x10007);
    // Help ids come from saved layouts: any int gives the 32-bit context it stands for.
    const struct {
        int helpId;
        DWORD context;
    } stored[] = {{0x7FFF0000, 0x80000000u}, {INT_MAX, 0x8000FFFFu}, {INT_MIN, 0x80010000u}, {-1, 0xFFFFu}};
    for (const auto& row : stored) {
        bottom->m_nHelpID = row.helpId;
        EXPECT_EQ(static_cast<DWORD>(::SendMessageW(Holder(bottom)->m_hWnd, WM_HELPHITTEST, 0,
                                                    MAKELPARAM(middle.x, middle.y))),
                  row.context)
            << "help id " << row.helpId;
    }
    bottom->m_nHelpID = 7;

    // A pane docked right of pane 4001 shares a splitter without the client: both may maximise.
    frame->manager.m_bShowMaximizeButton = TRUE;
    CXTPDockingPane* right = frame->manager.CreatePane(4002, CRect(0, 0, 300, 120), xtpPaneDockRight, bottom);
    ASSERT_NE(right, nullptr);
    Idle();
    CXTPDockingPaneTabbedContainer* holder = Holder(bottom);
    ASSERT_TRUE(holder->CanMaximize());
    CXTPDockingPaneCaptionButton* maximise = holder->FindCaptionButton(XTP_IDS_DOCKINGPANE_MAXIMIZE);
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return !maximise->GetRect().IsRectEmpty();
    }));
    const int shared = RectIn(frame->m_hWnd, Holder(right)->m_hWnd).Width();
    ASSERT_GT(shared, 0);
    CPoint point = maximise->GetRect().CenterPoint();
    ::ClientToScreen(holder->m_hWnd, &point);
    ASSERT_TRUE(ClickAt(point));
    CRect client;
    frame->GetClientRect(&client);
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return holder->IsMaximized() && RectIn(frame->m_hWnd, Holder(right)->m_hWnd).Width() == 0;
    }));
    EXPECT_EQ(RectIn(frame->m_hWnd, holder->m_hWnd).Width(), client.Width() - 4);
    EXPECT_FALSE(Holder(right)->IsCaptionButtonVisible(Holder(right)->FindCaptionButton(XTP_IDS_DOCKINGPANE_MAXIMIZE)));
    EXPECT_TRUE(holder->IsCaptionButtonVisible(holder->FindCaptionButton(XTP_IDS_DOCKINGPANE_RESTORE)));

    // Restore through its button gives the neighbour its width back.
    CXTPDockingPaneCaptionButton* restore = holder->FindCaptionButton(XTP_IDS_DOCKINGPANE_RESTORE);
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return !restore->GetRect().IsRectEmpty();
    }));
    point = restore->GetRect().CenterPoint();
    ::ClientToScreen(holder->m_hWnd, &point);
    PumpUntil([] { return false; }, ::GetDoubleClickTime() + 50);    // not a double click
    ASSERT_TRUE(ClickAt(point));
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return !holder->IsMaximized() && RectIn(frame->m_hWnd, Holder(right)->m_hWnd).Width() == shared;
    }));
}

TEST_F(DockingFrameTest, ThemeChangesReachOnlyLiveStrips)
{
    CXTPTabPaintManager* first = frame->manager.GetPaintManager()->GetTabPaintManager();
    EXPECT_EQ(first->GetAtomCount(), 2u);
    frame->manager.SetTheme(19);
    EXPECT_EQ(frame->manager.GetPaintManager()->m_themeCurrent, 19);
    CXTPTabPaintManager* second = frame->manager.GetPaintManager()->GetTabPaintManager();
    EXPECT_EQ(second->GetAtomCount(), 2u);

    // A container that lost its last pane and its window leaves the list; an option change
    // afterwards reaches the live strip only.
    frame->manager.ClosePane(bottom);
    EXPECT_EQ(second->GetAtomCount(), 1u);
    second->OnPropertyChanged();
    frame->manager.ShowPane(bottom);
    Idle();
    EXPECT_EQ(second->GetAtomCount(), 2u);
}

TEST_F(DockingFrameTest, Bug_AStripHeldPastItsFrameIsNoLongerRegisteredWithTheThemeThatWent)
{
    // A nested loop holds the container (a tab drag, the drag context) while the frame goes: the
    // container outlives the manager and its theme, and leaves its strip registration in its own
    // destructor. Freed, the theme's tab paint manager is filled by the heap check so that the
    // leaving reads an empty list and passes unseen; here the test holds the tab paint manager
    // itself, so the stale registration shows as a count.
    CXTPTabPaintManager* tabs = frame->manager.GetPaintManager()->GetTabPaintManager();
    ASSERT_EQ(tabs->GetAtomCount(), 2u);
    CXTPDockingPaneTabbedContainer* holder = Holder(bottom);
    ASSERT_NE(holder, nullptr);
    tabs->InternalAddRef();
    holder->InternalAddRef();
    frame->DestroyWindow();
    frame = nullptr;    // deleted itself with its window
    EXPECT_EQ(tabs->GetAtomCount(), 0u) << "a strip that outlives its manager is still registered with its theme";
    holder->InternalRelease();
    EXPECT_EQ(tabs->GetAtomCount(), 0u);
    tabs->InternalRelease();
}

// An owner may answer a notification by closing its frame (the pane manager goes with it) or by
// applying another layout (the nodes of the arrangement on screen go). Whatever sent the
// notification, a caption button, a splitter, a floating window, an auto-hide tab, a side panel,
// the pane menu or the drag context, stops there: it touches nothing of the manager or the old arrangement
// afterwards. The applied arrangement stands: pane 4001 docked at the top, 4000 at the left.
enum class OwnerAnswer { CloseFrame, ApplyLayout };

class DockingOwnerAnswerTest;

struct OwnerAnswerPlace {
    const char* name;
    int action;    // the action of code 4 the owner answers
    // Brings the arrangement the place needs; false when it could not.
    std::function<bool(DockingOwnerAnswerTest&)> arrange;
    // Sends the user's input there (or the command it gives).
    std::function<void(DockingOwnerAnswerTest&)> trigger;
    // What the user does next, sent by the owner right after its answer (for a gesture still
    // under way then); none when empty.
    std::function<void(DockingOwnerAnswerTest&)> afterAnswer = nullptr;
};

// Queues one mouse event at a screen point, without waiting for any window to take it.
void SendMouse(CPoint screen, DWORD event)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = static_cast<LONG>((static_cast<long long>(screen.x) * 65536 + 32768) / ::GetSystemMetrics(SM_CXSCREEN));
    input.mi.dy = static_cast<LONG>((static_cast<long long>(screen.y) * 65536 + 32768) / ::GetSystemMetrics(SM_CYSCREEN));
    input.mi.dwFlags = event | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &input, sizeof(input));
}

void PrintTo(const OwnerAnswerPlace& place, std::ostream* out)
{
    *out << place.name;
}

void PrintTo(OwnerAnswer answer, std::ostream* out)
{
    *out << (answer == OwnerAnswer::CloseFrame ? "the owner closes the frame" : "the owner applies a layout");
}

// The frame fixture as the tables' arrange and trigger functions reach it.
class DockingFrameTableTest : public DockingFrameTest {
public:
    using DockingFrameTest::bottom;
    using DockingFrameTest::frame;
    using DockingFrameTest::Holder;
    using DockingFrameTest::Idle;
    using DockingFrameTest::left;
    using DockingFrameTest::SideBar;
    CDockTestManager& Manager() { return frame->manager; }
    CXTPDockingPaneMiniWnd* floating = nullptr;
    // The layout an owner applies in the tables: the same panes with 4001 docked at the top, an
    // arrangement other than the one on screen, so that every node of that one is released. The
    // arrangement on screen is put back.
    CXTPDockingPaneLayout* LayoutWithBottomAtTheTop()
    {
        frame->manager.DockPane(bottom, xtpPaneDockTop);
        CXTPDockingPaneLayout* saved = frame->manager.CreateLayout();
        frame->manager.CopyLayoutTo(saved);
        frame->manager.DockPane(bottom, xtpPaneDockBottom);
        Idle();
        return saved;
    }
};

class DockingOwnerAnswerTest : public DockingFrameTableTest,
                               public ::testing::WithParamInterface<std::tuple<OwnerAnswerPlace, OwnerAnswer>> {
public:
    CXTPDockingPaneLayout* Layout() { return frame->manager.GetLayout(); }
    // The centre (screen) of a caption button of a node with a window, once it is laid out.
    CPoint ButtonOnScreen(CXTPDockingPaneBase* node, UINT id)
    {
        CXTPDockingPaneCaptionButton* button = node->FindCaptionButton(id);
        EXPECT_NE(button, nullptr) << "button " << id;
        if (!button)
            return CPoint();
        EXPECT_TRUE(PumpUntil([&] {
            Idle();
            ::UpdateWindow(node->GetPaneHwnd());
            return !button->GetRect().IsRectEmpty();
        })) << "button " << id << " not laid out";
        CPoint centre = button->GetRect().CenterPoint();
        ::ClientToScreen(node->GetPaneHwnd(), &centre);
        return centre;
    }
    CXTPDockingPaneSidePanel* sidePanel = nullptr;
    // The bottom group floating, shown; false when it could not be.
    bool FloatBottom()
    {
        floating = static_cast<CXTPDockingPaneMiniWnd*>(Manager().FloatPane(bottom, CRect(420, 240, 640, 420)));
        return floating && PumpUntil([&] {
                   Idle();
                   return ::IsWindowVisible(floating->m_hWnd);
               });
    }
    // A point on the floating window's caption, clear of its buttons.
    CPoint FloatingCaption() const
    {
        CRect outer, client;
        ::GetWindowRect(floating->m_hWnd, &outer);
        ::GetClientRect(floating->m_hWnd, &client);
        ::MapWindowPoints(floating->m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
        return CPoint(outer.left + 24, (outer.top + client.top) / 2 + 1);
    }
    // The centre (screen) of a button on the floating window's drawn caption, once laid out.
    CPoint FloatingButton(UINT id)
    {
        CXTPDockingPaneCaptionButton* button = floating->FindCaptionButton(id);
        EXPECT_NE(button, nullptr) << "button " << id;
        if (!button)
            return CPoint();
        EXPECT_TRUE(PumpUntil([&] {
            Idle();
            return !button->GetRect().IsRectEmpty();
        })) << "button " << id << " not laid out";
        CRect outer;
        ::GetWindowRect(floating->m_hWnd, &outer);
        return outer.TopLeft() + button->GetRect().CenterPoint();
    }
    // Pane 4000 takes the activation, so that the next place reached activates pane 4001 anew.
    bool ActivateLeft()
    {
        Manager().ShowPane(left, TRUE);
        return PumpUntil([&] {
            Idle();
            return Manager().GetActivePane() == left;
        });
    }
    // Pane 4001 takes the activation, as a press on its group's caption gives it before a drag.
    bool ActivateBottom()
    {
        ClickAt(CentreOnScreen(bottom->GetChild()));
        return PumpUntil([&] {
            Idle();
            return Manager().GetActivePane() == bottom;
        });
    }
    // Drags the bottom group to a point (frame client coordinates) and drops it there: the drag's
    // own loop takes the moves and the release queued for the frame.
    void DragBottomGroupTo(CPoint to)
    {
        const HWND site = frame->m_hWnd;
        ::PostMessageW(site, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y + 20));
        ::PostMessageW(site, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
        ::PostMessageW(site, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
        const CPoint start = CentreOnScreen(Holder(bottom)->m_hWnd);
        Manager().GetDockingContext()->Drag(Holder(bottom), start);
    }
    // Translucent previews with docking stickers; false where layered windows are missing.
    bool UseStickers()
    {
        Manager().m_bAlphaDockingContext = TRUE;
        Manager().m_bShowDockingContextStickers = TRUE;
        return Manager().m_pfnSetLayeredWindowAttributes != nullptr;
    }
    // Drags the bottom group over the middle of the left group (clear of its caption) and drops
    // it there: the drag's own loop takes the moves and the release queued for the frame.
    void DragBottomGroupOverLeftBody()
    {
        const CPoint over = RectIn(frame->m_hWnd, Holder(left)->m_hWnd).CenterPoint();
        const HWND site = frame->m_hWnd;
        ::PostMessageW(site, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(over.x, over.y + 20));
        ::PostMessageW(site, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(over.x, over.y));
        ::PostMessageW(site, WM_LBUTTONUP, 0, MAKELPARAM(over.x, over.y));
        Manager().GetDockingContext()->Drag(Holder(bottom), CentreOnScreen(Holder(bottom)->m_hWnd));
    }
    // A point on the bottom group's caption, clear of its buttons.
    CPoint BottomCaption()
    {
        CRect group;
        ::GetWindowRect(Holder(bottom)->m_hWnd, &group);
        return CPoint(group.left + 24, group.top + Manager().GetPaintManager()->GetCaptionHeight() / 2 + 2);
    }
    // The bottom group hidden and slid out of its auto-hide panel; false when it did not come out.
    bool SlideBottomOut()
    {
        Manager().HidePane(bottom);
        Idle();
        CXTPDockingPaneAutoHidePanel* panel = Layout()->m_wndPanels[xtpPaneDockBottom];
        if (!panel)
            return false;
        Manager().ShowPane(bottom, FALSE);
        return PumpUntil([&] {
            Idle();
            CXTPDockingPaneAutoHideWnd* out = panel->GetActiveWnd();
            return out && ::IsWindowVisible(out->m_hWnd);
        });
    }
    // The side panel collapsed to its caption strip; false when it did not collapse.
    bool CollapseSidePanel()
    {
        sidePanel->Collapse(FALSE);
        return PumpUntil([&] { return sidePanel->IsCollapsed() && !sidePanel->IsExpanded(); });
    }
    // The bottom group in a side panel on the right, shown; false when it could not be.
    bool ShowSidePanel()
    {
        sidePanel = static_cast<CXTPDockingPaneSidePanel*>(
            Manager().CreateSidePanel(bottom, xtpPaneDockRight, CRect(0, 20, 180, 260)));
        return sidePanel && PumpUntil([&] {
                   Idle();
                   return ::IsWindowVisible(sidePanel->m_hWnd);
               });
    }
};

const OwnerAnswerPlace kOwnerAnswerPlaces[] = {
    {"TheCloseButtonOfADockedGroup", xtpPaneActionClosing, [](DockingOwnerAnswerTest&) { return true; },
     [](DockingOwnerAnswerTest& t) {
         ClickAt(t.ButtonOnScreen(t.Holder(t.bottom), XTP_IDS_DOCKINGPANE_CLOSE));
     }},
    {"ThePinOfADockedGroup", xtpPaneActionPinning, [](DockingOwnerAnswerTest&) { return true; },
     [](DockingOwnerAnswerTest& t) {
         ClickAt(t.ButtonOnScreen(t.Holder(t.bottom), XTP_IDS_DOCKINGPANE_AUTOHIDE));
     }},
    {"ASplitterBarPressed", xtpPaneActionSplitterResizing, [](DockingOwnerAnswerTest& t) { return t.SideBar() != nullptr; },
     [](DockingOwnerAnswerTest& t) { ClickAt(CentreOnScreen(t.SideBar()->m_hWnd)); }},
    {"AFloatingWindowsCaptionDoubleClicked", 4,    // docking back
     [](DockingOwnerAnswerTest& t) { return t.FloatBottom(); },
     [](DockingOwnerAnswerTest& t) {
         const CPoint caption = t.FloatingCaption();
         PumpUntil([] { return false; }, ::GetDoubleClickTime() + 50);    // no pairing with an earlier click
         ClickAt(caption);
         ClickAt(caption);
     }},
    {"ThePinOfAFloatingWindow", xtpPaneActionPinning,
     [](DockingOwnerAnswerTest& t) {
         t.Manager().SetThemedFloatingFrames(TRUE);
         return t.FloatBottom();
     },
     [](DockingOwnerAnswerTest& t) { ClickAt(t.FloatingButton(XTP_IDS_DOCKINGPANE_AUTOHIDE)); }},
    {"ThePinOfACollapsedFloatingWindow", 8,    // unpinning
     [](DockingOwnerAnswerTest& t) {
         t.Manager().SetThemedFloatingFrames(TRUE);
         if (!t.FloatBottom())
             return false;
         t.floating->ToggleCollapsed();
         return t.floating->IsCollapsed() != FALSE;
     },
     [](DockingOwnerAnswerTest& t) { ClickAt(t.FloatingButton(XTP_IDS_DOCKINGPANE_AUTOHIDE)); }},
    {"ACollapsedFloatingWindowsCaptionHovered", 12,    // expanding
     [](DockingOwnerAnswerTest& t) {
         t.Manager().SetThemedFloatingFrames(TRUE);
         if (!t.FloatBottom() || !MovePointerTo(CPoint(60, 700)))
             return false;
         t.floating->Collapse(FALSE);
         return PumpUntil([&] { return t.floating->IsCollapsed() && !t.floating->IsExpanded(); });
     },
     [](DockingOwnerAnswerTest& t) { MovePointerTo(t.FloatingCaption()); }},
    {"AFloatingWindowsCaptionRightClickedAsksForAMenu", CDockTestFrame::MenuAsked,
     [](DockingOwnerAnswerTest& t) { return t.FloatBottom(); },
     [](DockingOwnerAnswerTest& t) { ClickAt(t.FloatingCaption(), testsupport::MouseButton::Right); }},
    {"AFloatingWindowClosed", xtpPaneActionClosing,
     [](DockingOwnerAnswerTest& t) { return t.FloatBottom(); },
     [](DockingOwnerAnswerTest& t) {
         ::PostMessageW(t.floating->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
         testsupport::PumpPending();
     }},
    {"AnAutoHideTabClicked", 12,    // sliding out
     [](DockingOwnerAnswerTest& t) {
         t.Manager().HidePane(t.bottom);
         t.Idle();
         return t.Layout()->m_wndPanels[xtpPaneDockBottom] != nullptr;
     },
     [](DockingOwnerAnswerTest& t) {
         CXTPDockingPaneAutoHidePanel* panel = t.Layout()->m_wndPanels[xtpPaneDockBottom];
         CRect client;
         ::GetClientRect(panel->m_hWnd, &client);
         for (int x = client.left; x < client.right; x += 4) {
             CPoint point(x, client.CenterPoint().y);
             if (panel->HitTestPane(point) != t.bottom)
                 continue;
             ::ClientToScreen(panel->m_hWnd, &point);
             ClickAt(point);
             return;
         }
         ADD_FAILURE() << "no tab of pane 4001 on the panel";
     }},
    {"TheCloseButtonOfASidePanel", xtpPaneActionClosing,
     [](DockingOwnerAnswerTest& t) { return t.ShowSidePanel(); },
     [](DockingOwnerAnswerTest& t) { ClickAt(t.ButtonOnScreen(t.sidePanel, XTP_IDS_DOCKINGPANE_CLOSE)); }},
    {"ThePinOfASidePanel", xtpPaneActionPinning,
     [](DockingOwnerAnswerTest& t) { return t.ShowSidePanel(); },
     [](DockingOwnerAnswerTest& t) { ClickAt(t.ButtonOnScreen(t.sidePanel, XTP_IDS_DOCKINGPANE_AUTOHIDE)); }},
    {"ACollapsedSidePanelClicked", 12,    // expanding
     [](DockingOwnerAnswerTest& t) {
         return t.ShowSidePanel() && t.CollapseSidePanel();
     },
     [](DockingOwnerAnswerTest& t) { ClickAt(CentreOnScreen(t.sidePanel->m_hWnd)); }},
    {"ACollapsedSidePanelHovered", 12,    // expanding
     [](DockingOwnerAnswerTest& t) {
         return t.ShowSidePanel() && MovePointerTo(CPoint(60, 700)) && t.CollapseSidePanel();
     },
     [](DockingOwnerAnswerTest& t) { MovePointerTo(CentreOnScreen(t.sidePanel->m_hWnd)); }},
    {"ASidePanelSizedWhileASlidOutPaneAsksToSlideIn", 10,    // collapsing
     [](DockingOwnerAnswerTest& t) {
         if (!t.ShowSidePanel())
             return false;
         // Pane 4000 slid out with the focus: once the sizing takes the focus away, its window
         // asks the owner whether it may slide back in, from a timer the sizing's loop dispatches.
         t.Manager().HidePane(t.left);
         t.Idle();
         CXTPDockingPaneAutoHidePanel* panel = t.Layout()->m_wndPanels[xtpPaneDockLeft];
         if (!panel)
             return false;
         t.Manager().ShowPane(t.left, TRUE);
         return PumpUntil([&] {
             t.Idle();
             CXTPDockingPaneAutoHideWnd* out = panel->GetActiveWnd();
             return out && ::IsChild(out->m_hWnd, ::GetFocus());
         });
     },
     [](DockingOwnerAnswerTest& t) {
         // The panel lies on the right: its left edge faces the view and sizes it. The button
         // stays down until the owner has answered.
         CRect panel;
         ::GetWindowRect(t.sidePanel->m_hWnd, &panel);
         const CPoint edge(panel.left + 1, panel.CenterPoint().y);
         EXPECT_EQ(::SendMessageW(t.sidePanel->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(edge.x, edge.y)), HTLEFT);
         testsupport::PressButtonAt(edge, testsupport::MouseButton::Left, true);
     },
     [](DockingOwnerAnswerTest&) {
         // The hand goes on sizing, then lets go (from inside the sizing's loop: no waiting).
         CPoint at;
         ::GetCursorPos(&at);
         SendMouse(at + CPoint(-20, 0), MOUSEEVENTF_MOVE);
         SendMouse(at + CPoint(-20, 0), MOUSEEVENTF_LEFTUP);
     }},
    {"ThePaneMenusMove", 0,    // may it float: asked as the move starts
     [](DockingOwnerAnswerTest& t) {
         t.Manager().SetKeyboardNavigation(xtpPaneKeyboardUseAltMinus);
         t.Manager().menuChoice = SC_MOVE;
         ClickAt(CentreOnScreen(t.bottom->GetChild()));
         return PumpUntil([&] {
             t.Idle();
             return t.Manager().GetActivePane() == t.bottom;
         });
     },
     [](DockingOwnerAnswerTest&) { testsupport::PressKeys({VK_MENU, VK_OEM_MINUS}); }},
    // The pane menu's own loop dispatches messages while it is up: one of them is answered (Move
    // is chosen all the same).
    {"ThePaneMenusOwnLoop", CDockTestFrame::MenuTracked,
     [](DockingOwnerAnswerTest& t) {
         t.Manager().SetKeyboardNavigation(xtpPaneKeyboardUseAltMinus);
         t.Manager().menuChoice = SC_MOVE;
         t.Manager().whileTracking = [&t] {
             if (t.frame && t.frame->onAction) {
                 const std::function<void(int)> run = t.frame->onAction;    // (the frame may go with it)
                 run(CDockTestFrame::MenuTracked);
             }
         };
         ClickAt(CentreOnScreen(t.bottom->GetChild()));
         return PumpUntil([&] {
             t.Idle();
             return t.Manager().GetActivePane() == t.bottom;
         });
     },
     [](DockingOwnerAnswerTest&) { testsupport::PressKeys({VK_MENU, VK_OEM_MINUS}); }},
    // Applying a layout (here a copy of the arrangement on screen) first takes the activation
    // from the active pane, whose arrangement goes.
    {"ALayoutAppliedOverTheActivePane", xtpPaneActionDeactivated,
     [](DockingOwnerAnswerTest& t) { return t.ActivateLeft(); },
     [](DockingOwnerAnswerTest& t) {
         CXTPDockingPaneLayout* copy = t.Manager().CreateLayout();
         t.Manager().CopyLayoutTo(copy);
         t.Manager().ApplyLayout(copy);    // (t's frame may be gone after it)
         copy->InternalRelease();
     }},
    {"AGroupDraggedOverAnother", 4,    // may it dock there
     [](DockingOwnerAnswerTest&) { return true; },
     [](DockingOwnerAnswerTest& t) {
         // The drag's own loop takes the moves and the release queued for the frame: over the
         // left group, just inside its left edge, which asks whether the group may dock there.
         const CRect target = RectIn(t.frame->m_hWnd, t.Holder(t.left)->m_hWnd);
         const CPoint over(target.left + 4, target.CenterPoint().y);
         const HWND site = t.frame->m_hWnd;
         ::PostMessageW(site, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(over.x, over.y + 20));
         ::PostMessageW(site, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(over.x, over.y));
         ::PostMessageW(site, WM_LBUTTONUP, 0, MAKELPARAM(over.x, over.y));
         CPoint start = CentreOnScreen(t.Holder(t.bottom)->m_hWnd);
         t.Manager().GetDockingContext()->Drag(t.Holder(t.bottom), start);
     }},
    // With docking stickers the drag asks, for the group under the pointer, where the cross may
    // show an arrow (docking) and its centre (attaching), then for the frame's edge arrows.
    {"AGroupDraggedOverAnotherWithStickers", 4,    // may it dock there: an arrow of the cross
     [](DockingOwnerAnswerTest& t) { return t.UseStickers(); },
     [](DockingOwnerAnswerTest& t) { t.DragBottomGroupOverLeftBody(); }},
    {"AGroupDraggedOverAnotherWithStickersMayAttach", 6,    // the cross's centre
     [](DockingOwnerAnswerTest& t) { return t.UseStickers(); },
     [](DockingOwnerAnswerTest& t) { t.DragBottomGroupOverLeftBody(); }},
    // A group that holds the active pane moves by cloning: its panes leave it one by one, and the
    // last one leaving tells the owner that the pane is no longer active.
    {"TheActiveGroupsPin", xtpPaneActionDeactivated, [](DockingOwnerAnswerTest& t) { return t.ActivateBottom(); },
     [](DockingOwnerAnswerTest& t) {
         ClickAt(t.ButtonOnScreen(t.Holder(t.bottom), XTP_IDS_DOCKINGPANE_AUTOHIDE));
     }},
    {"TheActiveGroupDroppedBesideAnother", xtpPaneActionDeactivated,
     [](DockingOwnerAnswerTest& t) { return t.ActivateBottom(); },
     [](DockingOwnerAnswerTest& t) {
         const CRect target = RectIn(t.frame->m_hWnd, t.Holder(t.left)->m_hWnd);
         t.DragBottomGroupTo(CPoint(target.left + 4, target.CenterPoint().y));
     }},
    {"TheActiveGroupDroppedOutsideTheFrame", xtpPaneActionDeactivated,    // floats there
     [](DockingOwnerAnswerTest& t) { return t.ActivateBottom(); },
     [](DockingOwnerAnswerTest& t) {
         CRect client;
         ::GetClientRect(t.frame->m_hWnd, &client);
         t.DragBottomGroupTo(CPoint(client.right + 60, client.CenterPoint().y));
     }},
    {"TheActiveGroupFloatingAsTheDragStarts", xtpPaneActionDeactivated,    // contents shown while dragging
     [](DockingOwnerAnswerTest& t) {
         t.Manager().m_bShowContentsWhileDragging = TRUE;
         return t.ActivateBottom();
     },
     [](DockingOwnerAnswerTest& t) {
         CRect client;
         ::GetClientRect(t.frame->m_hWnd, &client);
         t.DragBottomGroupTo(CPoint(client.right + 60, client.CenterPoint().y));
     }},
    {"TheActiveGroupDroppedAtTheViewsEdge", xtpPaneActionDeactivated,    // the drop's side panel
     [](DockingOwnerAnswerTest& t) { return t.ActivateBottom(); },
     [](DockingOwnerAnswerTest& t) {
         t.Manager().CreateSidePanel(t.Holder(t.bottom), xtpPaneDockRight, CRect(0, 20, 180, 260));
     }},
    // A floating window's two groups docked back at once: the splitter's clone takes its groups'
    // clones one after the other, and the first, active, group tells the owner as it empties.
    {"TheActiveGroupOfAFloatingPairDocked", xtpPaneActionDeactivated,
     [](DockingOwnerAnswerTest& t) {
         if (!t.FloatBottom())
             return false;
         t.Manager().DockPane(t.left, xtpPaneDockRight, t.bottom);
         t.Idle();
         CXTPDockingPaneBase* pair = t.Holder(t.bottom)->GetContainer();
         return pair && pair->GetType() == xtpPaneTypeSplitterContainer && t.Holder(t.left)->GetContainer() == pair &&
                t.ActivateBottom();
     },
     [](DockingOwnerAnswerTest& t) { t.Manager().DockPane(t.Holder(t.bottom)->GetContainer(), xtpPaneDockTop); }},
    // A pane attached to the active group becomes its selected tab and the active pane: the pane
    // active before hears 15, the new one 14.
    {"APaneAttachedToTheActiveGroupDeactivatesTheOther", xtpPaneActionDeactivated,
     [](DockingOwnerAnswerTest& t) { return t.ActivateLeft(); },
     [](DockingOwnerAnswerTest& t) { t.Manager().AttachPane(t.bottom, t.Holder(t.left)); }},
    {"APaneAttachedToTheActiveGroupIsActivated", xtpPaneActionActivated,
     [](DockingOwnerAnswerTest& t) { return t.ActivateLeft(); },
     [](DockingOwnerAnswerTest& t) { t.Manager().AttachPane(t.bottom, t.Holder(t.left)); }},
    // The focus check of a side panel asks its group first, which tells the owner.
    {"ASidePanelsGroupTakesTheFocus", xtpPaneActionActivated,
     [](DockingOwnerAnswerTest& t) { return t.ShowSidePanel() && t.ActivateLeft(); },
     [](DockingOwnerAnswerTest& t) {
         const HWND manager = t.Manager().m_hWnd;
         ::SetFocus(t.bottom->GetChild());
         ::SendMessageW(manager, DockFrameIdleMessage, 0, 0);
     }},
    {"ADockedGroupsCaptionDoubleClickedFloatsIt", 1,    // floated
     [](DockingOwnerAnswerTest&) { return true; },
     [](DockingOwnerAnswerTest& t) {
         const CPoint caption = t.BottomCaption();
         PumpUntil([] { return false; }, ::GetDoubleClickTime() + 50);    // no pairing with an earlier click
         ClickAt(caption);
         ClickAt(caption);
     }},
    {"TheCloseButtonOfADockedGroupClosed", xtpPaneActionClosed, [](DockingOwnerAnswerTest&) { return true; },
     [](DockingOwnerAnswerTest& t) {
         ClickAt(t.ButtonOnScreen(t.Holder(t.bottom), XTP_IDS_DOCKINGPANE_CLOSE));
     }},
    {"AFloatingWindowsCaptionDoubleClickedDocked", 5,    // docked
     [](DockingOwnerAnswerTest& t) { return t.FloatBottom(); },
     [](DockingOwnerAnswerTest& t) {
         const CPoint caption = t.FloatingCaption();
         PumpUntil([] { return false; }, ::GetDoubleClickTime() + 50);
         ClickAt(caption);
         ClickAt(caption);
     }},
    {"AGroupDraggedOntoAnothersCaption", 6,    // may it attach there
     [](DockingOwnerAnswerTest&) { return true; },
     [](DockingOwnerAnswerTest& t) {
         const CRect target = RectIn(t.frame->m_hWnd, t.Holder(t.left)->m_hWnd);
         t.DragBottomGroupTo(CPoint(target.CenterPoint().x, target.top + 8));
     }},
    {"AGroupDroppedOntoAnothersCaption", 7,    // attached
     [](DockingOwnerAnswerTest&) { return true; },
     [](DockingOwnerAnswerTest& t) {
         const CRect target = RectIn(t.frame->m_hWnd, t.Holder(t.left)->m_hWnd);
         t.DragBottomGroupTo(CPoint(target.CenterPoint().x, target.top + 8));
     }},
    {"AHiddenGroupDockedBack", 9,    // docked back
     [](DockingOwnerAnswerTest& t) {
         t.Manager().HidePane(t.bottom);
         t.Idle();
         return t.Layout()->m_wndPanels[xtpPaneDockBottom] != nullptr;
     },
     [](DockingOwnerAnswerTest& t) { t.Manager().ToggleDocking(t.Holder(t.bottom)); }},
    {"ASlidOutGroupHiddenAgain", 11,    // collapsed
     [](DockingOwnerAnswerTest& t) { return t.SlideBottomOut(); },
     [](DockingOwnerAnswerTest& t) { t.Manager().HidePane(t.bottom); }},
    {"ASlidOutGroupsAnimationEnds", 13,    // expanded
     [](DockingOwnerAnswerTest& t) {
         t.Manager().HidePane(t.bottom);
         t.Idle();
         return t.Layout()->m_wndPanels[xtpPaneDockBottom] != nullptr;
     },
     [](DockingOwnerAnswerTest& t) { t.Manager().ShowPane(t.bottom, FALSE); }},
    {"ADockedGroupsCaptionPressed", xtpPaneActionDragging, [](DockingOwnerAnswerTest&) { return true; },
     [](DockingOwnerAnswerTest& t) {
         testsupport::PressButtonAt(t.BottomCaption(), testsupport::MouseButton::Left, true);
     }},
    {"ThePinOfADockedGroupPinned", xtpPaneActionPinned, [](DockingOwnerAnswerTest&) { return true; },
     [](DockingOwnerAnswerTest& t) {
         ClickAt(t.ButtonOnScreen(t.Holder(t.bottom), XTP_IDS_DOCKINGPANE_AUTOHIDE));
     }},
    {"ATabDraggedOutOfItsStrip", xtpPaneActionDetaching,
     [](DockingOwnerAnswerTest& t) {
         t.Manager().AttachPane(t.bottom, t.Holder(t.left));
         t.Idle();
         return t.Holder(t.bottom) == t.Holder(t.left) && t.Holder(t.left)->GetItemCount() == 2;
     },
     [](DockingOwnerAnswerTest& t) {
         CXTPDockingPaneTabbedContainer* group = t.Holder(t.left);
         for (int i = 0; i < group->GetItemCount(); ++i) {
             if (group->GetItemPane(i) != t.bottom)
                 continue;
             CPoint tab = group->GetItem(i)->GetRect().CenterPoint();
             ::ClientToScreen(group->m_hWnd, &tab);
             testsupport::PressButtonAt(tab, testsupport::MouseButton::Left, true);
             MovePointerTo(tab + CPoint(0, -80));
             return;
         }
         ADD_FAILURE() << "no tab of pane 4001 in the group";
     }},
    // The focus moves from one group into another by a click: the pane that had it hears it is
    // no longer active before the pane clicked is stored.
    {"TheFocusClickedIntoAnotherGroup", xtpPaneActionDeactivated,
     [](DockingOwnerAnswerTest& t) { return t.ActivateBottom(); },
     [](DockingOwnerAnswerTest& t) {
         const HWND manager = t.Manager().m_hWnd;
         const HWND list = t.left->GetChild();
         ClickAt(CentreOnScreen(list));
         // The idle time after the click finds the focus moved.
         PumpUntil([&] { return ::GetFocus() == list; });
         ::SendMessageW(manager, DockFrameIdleMessage, 0, 0);    // (gone with the frame: nothing)
     }},
    // A frame layout that comes while a side panel is shrinking ends the shrink where it is: the
    // owner hears that the panel collapsed from inside the layout.
    {"AFrameLaidOutWhileASidePanelShrinks", 11,    // collapsed
     [](DockingOwnerAnswerTest& t) {
         // (the focus outside the panel: a panel that holds it stays at full depth)
         if (!t.ShowSidePanel() || !t.ActivateLeft() || !MovePointerTo(CPoint(60, 700)))
             return false;
         t.sidePanel->Collapse(TRUE);
         return true;
     },
     [](DockingOwnerAnswerTest& t) {
         // The shrink starts once the pointer has stayed away; the layout comes at its first
         // step, before the next one.
         ASSERT_TRUE(PumpUntil([&] { return t.sidePanel->m_bCollapsing != FALSE; }));
         t.frame->RecalcLayout();
     }},
    {"ASplitterBarReleased", xtpPaneActionSplitterResized,
     [](DockingOwnerAnswerTest& t) { return t.SideBar() != nullptr; },
     [](DockingOwnerAnswerTest& t) { ClickAt(CentreOnScreen(t.SideBar()->m_hWnd)); }},
};

TEST_P(DockingOwnerAnswerTest, Bug_WhatSentTheNotificationTouchesNothingOfWhatTheAnswerEnded)
{
    const OwnerAnswerPlace& place = std::get<0>(GetParam());
    const OwnerAnswer answer = std::get<1>(GetParam());
    CXTPDockingPaneLayout* saved = LayoutWithBottomAtTheTop();
    ASSERT_TRUE(place.arrange(*this));
    Idle();

    const HWND site = frame->m_hWnd;
    int answered = 0;
    frame->onAction = [&](int action) {
        if (action != place.action || answered++)
            return;
        if (answer == OwnerAnswer::CloseFrame) {
            frame = nullptr;    // deletes itself with its window
            ::DestroyWindow(site);
        } else {
            frame->manager.ApplyLayout(saved);
        }
        if (place.afterAnswer)
            place.afterAnswer(*this);
    };
    place.trigger(*this);
    EXPECT_TRUE(PumpUntil([&] { return answered > 0; })) << "the owner never heard action " << place.action;
    testsupport::ReleaseHeldButtons();
    testsupport::PumpPending();
    EXPECT_EQ(::GetCapture(), nullptr);
    if (answer == OwnerAnswer::CloseFrame) {
        EXPECT_FALSE(::IsWindow(site));
        EXPECT_EQ(saved->GetManager(), nullptr) << "a layout kept by the application still names the manager that went";
    } else {
        frame->onAction = nullptr;
        Idle();
        CXTPDockingPane* output = frame->manager.FindPaneById(4001);
        CXTPDockingPane* project = frame->manager.FindPaneById(4000);
        ASSERT_NE(output, nullptr);
        ASSERT_NE(project, nullptr);
        EXPECT_FALSE(output->IsClosed());
        EXPECT_FALSE(output->IsFloating());
        EXPECT_EQ(Layout()->GetObjectSide(output), xtpPaneDockTop);
        EXPECT_EQ(Layout()->GetObjectSide(project), xtpPaneDockLeft);
        ASSERT_NE(output->GetContainer(), nullptr);
        EXPECT_TRUE(::IsWindowVisible(output->GetContainer()->GetPaneHwnd()));
    }
    saved->InternalRelease();
}

INSTANTIATE_TEST_SUITE_P(
    Places, DockingOwnerAnswerTest,
    ::testing::Combine(::testing::ValuesIn(kOwnerAnswerPlaces),
                       ::testing::Values(OwnerAnswer::CloseFrame, OwnerAnswer::ApplyLayout)),
    [](const ::testing::TestParamInfo<DockingOwnerAnswerTest::ParamType>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == OwnerAnswer::CloseFrame ? "_OwnerClosesTheFrame" : "_OwnerAppliesALayout");
    });

// A layout that outlives its manager (one the application keeps, or the live one held by a
// handler while the frame closes) forgets it: its nodes find no manager rather than a freed one.
TEST_F(DockingFrameTest, Bug_ALayoutHeldPastItsManagerForgetsIt)
{
    CXTPDockingPaneLayout* kept = frame->manager.CreateLayout();
    frame->manager.CopyLayoutTo(kept);
    CXTPDockingPaneLayout* live = frame->manager.GetLayout();
    live->InternalAddRef();
    CXTPDockingPaneTabbedContainer* holder = Holder(bottom);
    holder->InternalAddRef();
    frame->DestroyWindow();
    frame = nullptr;    // deleted itself with its window
    for (CXTPDockingPaneLayout* layout : {kept, live}) {
        EXPECT_EQ(layout->GetManager(), nullptr);
        EXPECT_FALSE(layout->IsValid());
    }
    EXPECT_EQ(holder->GetManager(), nullptr);
    holder->InternalRelease();
    live->InternalRelease();
    kept->InternalRelease();
}

// A layout pass shows the panes that were hidden, and a pane shown for the first time asks the
// owner for its window; a pass that closes a slid-out group tells the owner too. The owner may
// answer there by closing or moving another pane, closing the frame or applying another layout.
// The pass goes on over nothing that answer took away (the heap check turns a freed node walked
// on into a crash), and the next pass lays out what is there.
enum class PassAnswer { CloseSibling, MoveSibling, CloseFrame, ApplyLayout };

class DockingLayoutPassAnswerTest;

struct LayoutPassPlace {
    const char* name;
    int asked;      // the pane whose showing the owner answers; 0 for an action
    int action;     // the action of code 4 the owner answers when asked is 0
    int sibling;    // the pane the owner closes or moves
    bool staysShown;    // whether the pane asked about stays on screen (a slide-out may close)
    // Brings the arrangement without laying it out; false when it could not.
    std::function<bool(DockingLayoutPassAnswerTest&)> arrange;
    // Runs the layout pass that reaches the owner.
    std::function<void(DockingLayoutPassAnswerTest&)> trigger;
};

void PrintTo(const LayoutPassPlace& place, std::ostream* out)
{
    *out << place.name;
}

const char* PassAnswerName(PassAnswer answer)
{
    switch (answer) {
    case PassAnswer::CloseSibling:
        return "OwnerClosesAnotherPane";
    case PassAnswer::MoveSibling:
        return "OwnerFloatsAnotherPane";
    case PassAnswer::CloseFrame:
        return "OwnerClosesTheFrame";
    default:
        return "OwnerAppliesALayout";
    }
}

void PrintTo(PassAnswer answer, std::ostream* out)
{
    *out << PassAnswerName(answer);
}

class DockingLayoutPassAnswerTest : public DockingFrameTableTest,
                                    public ::testing::WithParamInterface<std::tuple<LayoutPassPlace, PassAnswer>> {
public:
    CXTPDockingPane* added = nullptr;
    // Idle time, for as long as the frame lives: its pass may close it.
    void IdleWhileTheFrameLives()
    {
        testsupport::PumpPending();
        if (frame)
            frame->SendMessage(DockFrameIdleMessage);
        if (frame)
            frame->manager.SendMessage(DockFrameIdleMessage);
        testsupport::PumpPending();
    }
    // Pane 4002, made where direction and neighbour say and not laid out yet.
    bool AddPane(int direction, CXTPDockingPaneBase* neighbour)
    {
        added = Manager().CreatePane(4002, CRect(0, 0, 160, 110), direction, neighbour);
        return added != nullptr;
    }
    // Applies a copy of the live layout in which change has altered pane 4002.
    void ApplyACopyChangingTheNewPane(const std::function<void(CXTPDockingPane&)>& change)
    {
        auto* copy = new CXTPDockingPaneLayout(&Manager());
        Manager().CopyLayoutTo(copy);
        for (XTP_DOCKINGPANE_INFO& info : copy->GetPaneList()) {
            if (info.pPane->GetID() == 4002)
                change(*info.pPane);
        }
        Manager().ApplyLayout(copy);
        copy->InternalRelease();
    }
    // Pane 4001 floating, shown, and pane 4002 made left of it in its window, not laid out yet.
    bool FloatWithANewNeighbour()
    {
        floating = static_cast<CXTPDockingPaneMiniWnd*>(Manager().FloatPane(bottom, CRect(420, 240, 700, 440)));
        if (!floating || !PumpUntil([&] {
                Idle();
                return ::IsWindowVisible(floating->m_hWnd) && ::IsWindowVisible(bottom->GetChild());
            }))
            return false;
        return AddPane(xtpPaneDockLeft, Holder(bottom));
    }
};

const LayoutPassPlace kLayoutPassPlaces[] = {
    // The frame's pass walks the docked tree: the new group at the top comes before the others.
    {"TheFramesPassOverTheDockedTree", 4002, 0, 4000, true,
     [](DockingLayoutPassAnswerTest& t) { return t.AddPane(xtpPaneDockTop, nullptr); },
     [](DockingLayoutPassAnswerTest& t) { t.IdleWhileTheFrameLives(); }},
    // A floating window lays out its own tree: the new group left of the one it floats with.
    {"AFloatingWindowsPass", 4002, 0, 4001, true, [](DockingLayoutPassAnswerTest& t) { return t.FloatWithANewNeighbour(); },
     [](DockingLayoutPassAnswerTest& t) { t.IdleWhileTheFrameLives(); }},
    // A floating window made for a pane not shown yet lays it out as it first shows.
    {"AFloatingWindowsFirstShowing", 4002, 0, 4001, true,
     [](DockingLayoutPassAnswerTest& t) {
         return t.AddPane(xtpPaneDockLeft, nullptr) && t.Manager().FloatPane(t.added, CRect(420, 240, 640, 420));
     },
     [](DockingLayoutPassAnswerTest& t) { t.IdleWhileTheFrameLives(); }},
    // An applied layout (one that retitles a pane) makes the floating window holding a pane not
    // shown yet anew, and the new window lays its panes out, each asking for its window.
    {"AnAppliedLayoutsFloatingWindowWithAPaneNotShownYet", 4002, 0, 4001, true,
     [](DockingLayoutPassAnswerTest& t) { return t.FloatWithANewNeighbour(); },
     [](DockingLayoutPassAnswerTest& t) {
         t.ApplyACopyChangingTheNewPane([](CXTPDockingPane& pane) { pane.SetTitle(L"Retitled"); });
         t.IdleWhileTheFrameLives();
     }},
    // An applied layout that raises a pane's least width makes the themed floating window
    // holding it anew, which widens to hold it and lays out its panes there.
    {"AnAppliedLayoutWideningAFloatingWindow", 4002, 0, 4001, true,
     [](DockingLayoutPassAnswerTest& t) {
         t.Manager().SetThemedFloatingFrames(TRUE);
         return t.FloatWithANewNeighbour();
     },
     [](DockingLayoutPassAnswerTest& t) {
         t.ApplyACopyChangingTheNewPane([](CXTPDockingPane& pane) { pane.SetMinTrackSize(CSize(520, 0)); });
         t.IdleWhileTheFrameLives();
     }},
    // A tab group selecting a pane refreshes the themed floating window around it, which widens
    // to the least width its other group's new pane now asks for and lays that pane out.
    {"ATabGroupGrowingItsFloatingWindow", 4002, 0, 4000, true,
     [](DockingLayoutPassAnswerTest& t) {
         t.Manager().SetThemedFloatingFrames(TRUE);
         if (!t.FloatWithANewNeighbour())
             return false;
         CXTPDockingPane* wide = t.Manager().CreatePane(4003, CRect(0, 0, 150, 110), xtpPaneDockRight);
         if (!wide)
             return false;
         t.Manager().ClosePane(wide);
         t.Holder(t.bottom)->AddPane(wide, FALSE);
         t.Holder(t.bottom)->SelectPane(t.bottom, FALSE, TRUE);
         return t.Holder(wide) == t.Holder(t.bottom) && !::IsWindowVisible(t.added->GetChild());
     },
     [](DockingLayoutPassAnswerTest& t) {
         CXTPDockingPane* wide = t.Manager().FindPaneById(4003);
         t.added->SetMinTrackSize(CSize(520, 0));
         t.Holder(wide)->SelectPane(wide, FALSE, FALSE);
         t.IdleWhileTheFrameLives();
     }},
    // New settings lay every floating window out again, one after another.
    {"TheSettingsPassOverFloatingWindows", 4002, 0, 4001, true,
     [](DockingLayoutPassAnswerTest& t) { return t.FloatWithANewNeighbour(); },
     [](DockingLayoutPassAnswerTest& t) {
         ::SendMessageW(t.Manager().GetSafeHwnd(), WM_SETTINGCHANGE, 0, 0);
         t.IdleWhileTheFrameLives();
     }},
    // A tab group selecting a pane it has not shown yet lays out its panes at once.
    {"ATabGroupSelectingAPane", 4002, 0, 4000, true,
     [](DockingLayoutPassAnswerTest& t) {
         if (!t.AddPane(xtpPaneDockRight, nullptr))
             return false;
         t.Manager().ClosePane(t.added);
         t.Holder(t.bottom)->AddPane(t.added, FALSE);
         t.Holder(t.bottom)->SelectPane(t.bottom, FALSE, FALSE);
         return t.Holder(t.added) == t.Holder(t.bottom);
     },
     [](DockingLayoutPassAnswerTest& t) { t.Holder(t.bottom)->SelectPane(t.added, FALSE, FALSE); }},
    // The frame's pass first places the auto-hide panels, and a panel whose frame changed size
    // closes the group slid out of it.
    {"TheFramesPassOverTheAutoHidePanels", 0, 10, 4000, true,    // collapsing
     [](DockingLayoutPassAnswerTest& t) {
         t.Manager().HidePane(t.bottom);
         t.Idle();
         CXTPDockingPaneAutoHidePanel* panel = t.Manager().GetLayout()->m_wndPanels[xtpPaneDockBottom];
         if (!panel)
             return false;
         t.Manager().ShowPane(t.bottom, TRUE);
         return PumpUntil([&] { return panel->GetActiveWnd() != nullptr; });
     },
     [](DockingLayoutPassAnswerTest& t) {
         ::SetWindowPos(t.frame->m_hWnd, nullptr, 0, 0, 760, 580, SWP_NOMOVE | SWP_NOZORDER);
         t.IdleWhileTheFrameLives();
     }},
    // A group sliding out of its panel lays its panes out in the slide-out window, and a pane
    // hidden there asks for its window again.
    {"ASlideOutsFirstLayout", 4001, 0, 4000, false,
     [](DockingLayoutPassAnswerTest& t) {
         t.Manager().HidePane(t.bottom);
         t.Idle();
         return t.Manager().GetLayout()->m_wndPanels[xtpPaneDockBottom] != nullptr && !::IsWindowVisible(t.bottom->GetChild());
     },
     [](DockingLayoutPassAnswerTest& t) {
         t.Manager().ShowPane(t.bottom, TRUE);
         t.IdleWhileTheFrameLives();
     }},
};

TEST_P(DockingLayoutPassAnswerTest, Bug_ThePassWalksOnOverNothingTheOwnersAnswerTookAway)
{
    const LayoutPassPlace& place = std::get<0>(GetParam());
    const PassAnswer answer = std::get<1>(GetParam());
    CXTPDockingPaneLayout* saved = LayoutWithBottomAtTheTop();
    ASSERT_TRUE(place.arrange(*this));

    const HWND site = frame->m_hWnd;
    int answered = 0;
    auto answerOnce = [&] {
        if (answered++)
            return;
        switch (answer) {
        case PassAnswer::CloseSibling:
            frame->manager.ClosePane(frame->manager.FindPaneById(place.sibling));
            break;
        case PassAnswer::MoveSibling:
            frame->manager.FloatPane(frame->manager.FindPaneById(place.sibling), CRect(60, 420, 300, 600));
            break;
        case PassAnswer::CloseFrame:
            frame = nullptr;    // deletes itself with its window
            ::DestroyWindow(site);
            break;
        case PassAnswer::ApplyLayout:
            frame->manager.ApplyLayout(saved);
            break;
        }
    };
    if (place.asked) {
        frame->onShow = [&](int id) {
            if (id == place.asked)
                answerOnce();
        };
    } else {
        frame->onAction = [&](int action) {
            if (action == place.action)
                answerOnce();
        };
    }
    testsupport::RaisedFaults faults;
    place.trigger(*this);
    EXPECT_TRUE(PumpUntil([&] { return answered > 0; })) << "the owner was never asked";
    testsupport::PumpPending();
    EXPECT_EQ(faults.Count(), 0) << "a crash was raised while the pass went on after the answer";
    if (answer == PassAnswer::CloseFrame) {
        EXPECT_FALSE(::IsWindow(site));
        saved->InternalRelease();
        return;
    }
    frame->onShow = nullptr;
    frame->onAction = nullptr;
    Idle();
    CXTPDockingPane* project = frame->manager.FindPaneById(4000);
    CXTPDockingPane* output = frame->manager.FindPaneById(4001);
    ASSERT_NE(project, nullptr);
    ASSERT_NE(output, nullptr);
    if (answer == PassAnswer::ApplyLayout) {
        EXPECT_EQ(frame->manager.GetLayout()->GetObjectSide(output), xtpPaneDockTop);
        EXPECT_EQ(frame->manager.GetLayout()->GetObjectSide(project), xtpPaneDockLeft);
        ASSERT_NE(output->GetContainer(), nullptr);
        EXPECT_TRUE(PumpUntil([&] {
            Idle();
            return ::IsWindowVisible(output->GetContainer()->GetPaneHwnd()) && ::IsWindowVisible(output->GetChild());
        }));
    } else {
        CXTPDockingPane* sibling = frame->manager.FindPaneById(place.sibling);
        ASSERT_NE(sibling, nullptr);
        if (answer == PassAnswer::CloseSibling)
            EXPECT_TRUE(sibling->IsClosed());
        else
            EXPECT_TRUE(sibling->IsFloating());
        // What the pass was showing shows once the next pass has laid out what is there.
        CXTPDockingPane* asked = place.asked ? frame->manager.FindPaneById(place.asked) : nullptr;
        if (asked && place.staysShown) {
            EXPECT_TRUE(PumpUntil([&] {
                Idle();
                return asked->GetContainer() && ::IsWindowVisible(asked->GetChild()) &&
                       ::IsWindowVisible(asked->GetContainer()->GetPaneHwnd());
            })) << "pane " << place.asked << " is not shown";
        }
    }
    saved->InternalRelease();
}

INSTANTIATE_TEST_SUITE_P(
    Passes, DockingLayoutPassAnswerTest,
    ::testing::Combine(::testing::ValuesIn(kLayoutPassPlaces),
                       ::testing::Values(PassAnswer::CloseSibling, PassAnswer::MoveSibling, PassAnswer::CloseFrame,
                                         PassAnswer::ApplyLayout)),
    [](const ::testing::TestParamInfo<DockingLayoutPassAnswerTest::ParamType>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + PassAnswerName(std::get<1>(info.param));
    });

}    // namespace

// Pane 4002 joins pane 4001's tab group: two tabs in the bottom container.
class DockingTabGroupTest : public DockingFrameTest {
protected:
    CXTPDockingPane* second = nullptr;

    void SetUp() override
    {
        DockingFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        second = frame->manager.CreatePane(4002, CRect(0, 0, 150, 120), xtpPaneDockRight);
        ASSERT_NE(second, nullptr);
        frame->manager.ClosePane(second);
        Holder(bottom)->AddPane(second, FALSE);
        Idle();
        ASSERT_EQ(Holder(second), Holder(bottom));
        ASSERT_TRUE(PumpUntil([&] {
            Idle();
            return Holder(bottom)->IsTabsVisible() && Holder(bottom)->GetItemCount() == 2 &&
                   !Holder(bottom)->GetItem(1)->GetRect().IsRectEmpty();
        }));
    }
    CPoint TabCentre(int index) const
    {
        CRect rect = Holder(bottom)->GetItem(index)->GetRect();
        CPoint centre = rect.CenterPoint();
        ::ClientToScreen(Holder(bottom)->m_hWnd, &centre);
        return centre;
    }
};

// A group shows one of its panes: selected (the layout follows at idle), and slid out of its
// auto-hide panel once the group is hidden there.
TEST_F(DockingTabGroupTest, TheGroupShowsItsPanesSelectedOrSlidOut)
{
    CXTPDockingPaneTabbedContainer* group = Holder(bottom);
    group->ShowPane(bottom, FALSE);
    EXPECT_EQ(group->GetSelectedPane(), bottom);
    group->ShowPane(second, FALSE);
    EXPECT_EQ(group->GetSelectedPane(), second);
    group->ShowPane(left, FALSE);    // not one of its panes: nothing
    EXPECT_EQ(group->GetSelectedPane(), second);
    Idle();
    EXPECT_TRUE(::IsWindowVisible(second->GetChild()));

    frame->manager.HidePane(bottom);
    Idle();
    CXTPDockingPaneAutoHidePanel* panel = frame->manager.GetLayout()->m_wndPanels[xtpPaneDockBottom];
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetActiveWnd(), nullptr);
    Holder(bottom)->ShowPane(bottom, FALSE);
    ASSERT_NE(panel->GetActiveWnd(), nullptr) << "the hidden group did not slide out";
    EXPECT_EQ(Holder(bottom)->GetSelectedPane(), bottom);
}

// A group whose tab strip shows measures the strip where the strip was laid out: its minimum does
// not depend on the size the last layout gave it, so the group keeps the height it asked for and
// layouts repeated at one frame size keep every rectangle; and the room its panes get is taken
// from the group's own place, well below the frame's top.
TEST_F(DockingTabGroupTest, RepeatedLayoutsAtOneSizeKeepEveryRectangle)
{
    auto rectangles = [&] {
        std::vector<CRect> rects;
        for (HWND window : {Holder(bottom)->m_hWnd, Holder(left)->m_hWnd, View(), bottom->GetChild()}) {
            CRect rect;
            ::GetWindowRect(window, &rect);
            rects.push_back(rect);
        }
        return rects;
    };
    Holder(bottom)->SelectPane(bottom, FALSE, FALSE);
    frame->RecalcLayout();
    Idle();
    const std::vector<CRect> first = rectangles();
    EXPECT_EQ(first[0].Height(), 120);
    // The selected pane's window lies inside its group, between the caption and the strip.
    const CRect group = first[0];
    const CRect pane = first[3];
    EXPECT_TRUE(::IsWindowVisible(bottom->GetChild()));
    EXPECT_GT(pane.top, group.top);
    EXPECT_LT(pane.bottom, group.bottom);
    EXPECT_GT(pane.Height(), 20);
    for (int pass = 0; pass < 3; ++pass) {
        frame->RecalcLayout();
        Idle();
        EXPECT_EQ(rectangles(), first) << "layout " << pass;
    }
    // The other tab gets the same room.
    Holder(bottom)->SelectPane(second, FALSE, FALSE);
    Idle();
    CRect other;
    ::GetWindowRect(second->GetChild(), &other);
    EXPECT_TRUE(::IsWindowVisible(second->GetChild()));
    EXPECT_EQ(other, pane);
}

// Windows moved or sized on this thread while a recorder is in.
class MoveRecorder {
public:
    MoveRecorder() : m_hook(::SetWindowsHookExW(WH_CALLWNDPROC, Record, nullptr, ::GetCurrentThreadId()))
    {
        Moved().clear();
    }
    ~MoveRecorder() { ::UnhookWindowsHookEx(m_hook); }
    bool Hooked() const { return m_hook != nullptr; }
    static std::vector<HWND>& Moved()
    {
        static std::vector<HWND> moved;
        return moved;
    }

private:
    static LRESULT CALLBACK Record(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && sent->message == WM_WINDOWPOSCHANGED) {
            const auto* position = reinterpret_cast<const WINDOWPOS*>(sent->lParam);
            if ((position->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
                Moved().push_back(position->hwnd);
        }
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
    HHOOK m_hook;
};

// A layout at the size the frame has already leaves the containers, bars and view where they
// are (none of them moves), and places each showing pane's window again: it is moved to its place and repainted, also
// when it stands there (the panes' list boxes round the height they are given down to whole
// lines, so they never stand exactly where their pane asks). At each of several frame heights
// the left pane's list box is asked for another height, most of them not whole lines.
TEST_F(DockingTabGroupTest, ALayoutThatChangesNothingMovesAndRepaintsOnlyThePanesWindows)
{
    const CRect frameRect = [&] {
        CRect rect;
        frame->GetWindowRect(&rect);
        return rect;
    }();
    for (int extra = 0; extra < 8; ++extra) {
        SCOPED_TRACE(extra);
        ResizeFrame(frameRect.Width(), frameRect.Height() + extra);
        frame->RecalcLayout();
        Idle();
        ASSERT_TRUE(PumpUntil([&] { return !::GetUpdateRect(frame->m_hWnd, nullptr, FALSE); }));

        std::vector<HWND> showing;
        for (XTP_DOCKINGPANE_INFO& info : frame->manager.GetLayout()->GetPaneList()) {
            if (info.pPane->GetChild() && ::IsWindowVisible(info.pPane->GetChild()))
                showing.push_back(info.pPane->GetChild());
        }
        ASSERT_FALSE(showing.empty());
        auto isPaneWindow = [&](HWND window) {
            return std::any_of(showing.begin(), showing.end(),
                               [&](HWND pane) { return window == pane || ::IsChild(pane, window); });
        };
        const MoveRecorder recorder;
        ASSERT_TRUE(recorder.Hooked());
        frame->RecalcLayout();
        for (HWND moved : MoveRecorder::Moved()) {
            char className[64] = {};
            ::GetClassNameA(moved, className, 64);
            EXPECT_TRUE(isPaneWindow(moved)) << "a window of class " << className << " moved";
        }
        // (a list box settling back to whole lines uncovers a strip of its group, which repaints)
        for (HWND window : showing)
            EXPECT_TRUE(::GetUpdateRect(window, nullptr, FALSE)) << "a pane's window was not repainted";
    }
}

// Every layout makes the strip's items anew from the panes, one per pane in child order: the
// items of the layout before leave the strip, the hovered tab is forgotten until the pointer
// moves again, and a pane's new title reaches its tab; a change of panes gives each its item.
TEST_F(DockingTabGroupTest, LayoutsMakeTheTabItemsAnewFromThePanes)
{
    CXTPDockingPaneTabbedContainer* group = Holder(bottom);
    CXTPTabPaintManager* tabs = frame->manager.GetPaintManager()->GetTabPaintManager();
    tabs->m_bHotTracking = TRUE;
    ASSERT_TRUE(BringToForeground(frame->m_hWnd));
    ASSERT_TRUE(MovePointerTo(TabCentre(1)));
    ASSERT_TRUE(PumpUntil([&] { return group->GetHighlightedItem() == group->GetItem(1); }));
    // (at one size: a resize would move the tab from under the pointer)
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(testing::Message() << "layout " << pass);
        // Held, so that a new item cannot take the old one's address.
        const CXTPCmdTargetRef<CXTPTabManagerItem> before(group->GetItem(1));
        frame->RecalcLayout();
        Idle();
        ASSERT_EQ(group->GetItemCount(), 2);
        EXPECT_EQ(before->GetTabManager(), nullptr);
        EXPECT_NE(group->GetItem(1), before.Get());
        EXPECT_EQ(group->GetItemPane(0), bottom);
        EXPECT_EQ(group->GetItemPane(1), second);
        EXPECT_EQ(group->GetHighlightedItem(), nullptr);
        // The next move over the tab highlights it again.
        ASSERT_TRUE(MovePointerTo(TabCentre(1) + CPoint(pass % 2 ? -2 : 2, 0)));
        EXPECT_TRUE(PumpUntil([&] { return group->GetHighlightedItem() == group->GetItem(1); }));
    }

    second->SetTitle(L"Renamed");
    frame->RecalcLayout();
    EXPECT_EQ(group->GetItem(1)->GetCaption(), CString(L"Renamed"));

    // A third pane joins: every pane has its item, in order, and the selection follows the pane.
    CXTPDockingPane* third = frame->manager.CreatePane(4003, CRect(0, 0, 150, 120), xtpPaneDockRight);
    ASSERT_NE(third, nullptr);
    frame->manager.ClosePane(third);
    group->AddPane(third, FALSE);
    EXPECT_EQ(group->GetItemCount(), 2) << "the items are made at the layout, not as a pane is added";
    group->SelectPane(second, FALSE, FALSE);
    Idle();
    frame->RecalcLayout();
    ASSERT_EQ(group->GetItemCount(), 3);
    EXPECT_EQ(group->GetItemPane(0), bottom);
    EXPECT_EQ(group->GetItemPane(1), second);
    EXPECT_EQ(group->GetItemPane(2), third);
    ASSERT_NE(group->GetSelectedItem(), nullptr);
    EXPECT_EQ(group->GetSelectedItem()->GetIndex(), 1);
}

TEST_F(DockingTabGroupTest, TabDraggedOverItsNeighbourSwaps)
{
    CXTPDockingPaneTabbedContainer* holder = Holder(bottom);
    ASSERT_EQ(holder->GetItemPane(0), bottom);
    ASSERT_EQ(holder->GetItemPane(1), second);
    const CPoint from = TabCentre(0);
    const CPoint to = TabCentre(1);
    frame->actions.clear();
    ASSERT_TRUE(MovePointerTo(from));
    ASSERT_TRUE(HoldLeftButtonWhile(holder->m_hWnd, [&] {
        MovePointerTo(CPoint((from.x + to.x) / 2, to.y));
        MovePointerTo(to);
    }));
    ASSERT_TRUE(PumpUntil([&] { return holder->GetItemPane(0) == second; }));
    EXPECT_EQ(holder->GetItemPane(1), bottom);
    EXPECT_EQ(holder->GetPanes().front(), second);    // the child order swapped, not just the tabs
    EXPECT_EQ(holder->GetSelectedPane(), bottom);     // the dragged tab stays selected
    // (the swap came with the moves; the release may still be on its way)
    EXPECT_TRUE(PumpUntil([] { return ::GetCapture() == nullptr; }));
    // A drag starts with action 17 and never left the strip (no action 16).
    ASSERT_FALSE(frame->actions.empty());
    EXPECT_EQ(std::count(frame->actions.begin(), frame->actions.end(), xtpPaneActionDragging), 1);
    EXPECT_EQ(std::count(frame->actions.begin(), frame->actions.end(), xtpPaneActionDetaching), 0);
}

// The tab strip's reorder drag ends where the button went up: a release over the neighbour's tab
// with no move before it swaps the two, as a drag whose moves went there does.
TEST_F(DockingTabGroupTest, Bug_ATabDragEndsOverTheTabWhereTheButtonWentUpWithNoMoveBeforeIt)
{
    CXTPDockingPaneTabbedContainer* holder = Holder(bottom);
    ASSERT_EQ(holder->GetItemPane(0), bottom);
    ASSERT_EQ(holder->GetItemPane(1), second);
    const CPoint press = holder->GetItem(0)->GetRect().CenterPoint();
    const CPoint release = holder->GetItem(1)->GetRect().CenterPoint();
    // The pointer rests at the press: a move the capture may bring changes nothing.
    ASSERT_TRUE(MovePointerTo(TabCentre(0)));
    testsupport::PumpPending();
    frame->actions.clear();
    ::PostMessageW(holder->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(release.x, release.y));
    ::SendMessageW(holder->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    EXPECT_TRUE(PumpUntil([] { return ::GetCapture() == nullptr; }));
    Idle();
    EXPECT_EQ(holder->GetItemPane(0), second);
    EXPECT_EQ(holder->GetItemPane(1), bottom);
    EXPECT_EQ(holder->GetPanes().front(), second);
    EXPECT_EQ(holder->GetSelectedPane(), bottom);
    // Let go over the strip: no pane was pulled out of it.
    EXPECT_EQ(std::count(frame->actions.begin(), frame->actions.end(), xtpPaneActionDetaching), 0);
    EXPECT_EQ(holder, Holder(second));
}

TEST_F(DockingTabGroupTest, DoubleClicksOnPanesThatRefuseFloatingChangeNothing)
{
    CXTPDockingPaneTabbedContainer* holder = Holder(bottom);
    bottom->SetOptions(xtpPaneNoFloatableByTabDoubleClick | xtpPaneNoFloatableByCaptionDoubleClick);
    second->SetOptions(xtpPaneNoFloatableByTabDoubleClick | xtpPaneNoFloatableByCaptionDoubleClick);
    const CRect before = RectIn(frame->m_hWnd, holder->m_hWnd);
    CRect caption = frame->manager.GetPaintManager()->GetCaptionRect(holder);
    CPoint onCaption(caption.left + 10, caption.CenterPoint().y);
    ::ClientToScreen(holder->m_hWnd, &onCaption);
    const CPoint points[] = {TabCentre(1), onCaption};
    for (const CPoint& point : points) {
        SCOPED_TRACE(testing::Message() << "at " << point.x << ", " << point.y);
        ASSERT_TRUE(ClickAt(point));
        ASSERT_TRUE(ClickAt(point));
        Idle();
        EXPECT_EQ(Holder(bottom), holder);
        EXPECT_EQ(Holder(second), holder);
        EXPECT_FALSE(bottom->IsFloating());
        EXPECT_FALSE(second->IsFloating());
        EXPECT_EQ(RectIn(frame->m_hWnd, holder->m_hWnd), before);
        EXPECT_EQ(::GetCapture(), nullptr);
    }
}

TEST_F(DockingTabGroupTest, DragRestingOnATabSelectsItAfter300Milliseconds)
{
    CXTPDockingPaneTabbedContainer* holder = Holder(bottom);
    CXTPDockingPaneTabbedContainer::CContainerDropTarget* target = holder->GetDropTarget();
    ASSERT_NE(target, nullptr);
    holder->SelectPane(bottom, FALSE, FALSE);
    const CPoint onSecond = holder->GetItem(1)->GetRect().CenterPoint();
    const DWORD start = 100000;
    struct Step {
        CPoint point;
        DWORD at;
        CXTPDockingPane* selected;
    };
    // Moving restarts the wait; resting past 300 ms arms it; the next drag-over selects.
    const Step steps[] = {
        {onSecond, start, bottom},
        {onSecond + CPoint(1, 0), start + 200, bottom},
        {onSecond + CPoint(1, 0), start + 450, bottom},
        {onSecond + CPoint(1, 0), start + 520, bottom},
        {onSecond + CPoint(1, 0), start + 530, second},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "at " << step.at - start << " ms");
        target->Hover(step.point, step.at);
        EXPECT_EQ(holder->GetSelectedPane(), step.selected);
    }
    // Off the tabs the wait starts over.
    target->Hover(CPoint(-5, -5), start + 600);
    holder->SelectPane(bottom, FALSE, FALSE);
    target->Hover(onSecond, start + 610);
    EXPECT_EQ(holder->GetSelectedPane(), bottom);

    // With drag-over selection 1 (or any value but 0 and 2) a tab is taken at once; with 0 never.
    CXTPTabPaintManager* tabs = holder->GetPaintManager();
    const int saved = tabs->m_nDragOverSelection;
    tabs->m_nDragOverSelection = 0;
    target->m_dwHoverStart = static_cast<DWORD>(-1);
    target->Hover(onSecond, start + 2000);
    EXPECT_EQ(holder->GetSelectedPane(), bottom);
    for (const int other : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "drag-over selection " << other);
        holder->SelectPane(bottom, FALSE, FALSE);
        target->m_dwHoverStart = 0;
        tabs->m_nDragOverSelection = other;
        target->Hover(onSecond, start + 2001);
        EXPECT_EQ(holder->GetSelectedPane(), second);
    }
    tabs->m_nDragOverSelection = saved;
}

// The active pane leaves with the last pane of its tab group, closed or pinned by its caption
// button: the manager has no active pane left, the owner hears it deactivated once, Alt+'-' goes on
// to the focused window instead of being kept for a pane menu that cannot open, and showing the
// pane again activates it anew.
TEST_F(DockingFrameTest, ClosingOrPinningTheActivePaneLeavesNoneActive)
{
    frame->manager.SetKeyboardNavigation(xtpPaneKeyboardUseAltMinus);
    const struct {
        const char* what;
        UINT button;
    } cases[] = {
        {"closed", XTP_IDS_DOCKINGPANE_CLOSE},
        {"pinned", XTP_IDS_DOCKINGPANE_AUTOHIDE},    // last: the pane stays in the auto-hide panel
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ClickAt(CentreOnScreen(bottom->GetChild())));
        ASSERT_TRUE(PumpUntil([&] {
            Idle();
            return frame->manager.GetActivePane() == bottom;
        }));
        CXTPDockingPaneTabbedContainer* holder = Holder(bottom);
        CXTPDockingPaneCaptionButton* button = holder->FindCaptionButton(c.button);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return !button->GetRect().IsRectEmpty(); }));
        CPoint point = button->GetRect().CenterPoint();
        ::ClientToScreen(holder->m_hWnd, &point);
        const size_t before = frame->actions.size();
        ASSERT_TRUE(ClickAt(point));
        ASSERT_TRUE(PumpUntil([&] { return bottom->IsClosed() || bottom->IsHidden(); }));
        Idle();
        EXPECT_EQ(frame->manager.GetActivePane(), nullptr);
        EXPECT_EQ(frame->ActionsSince(before, xtpPaneActionDeactivated), 1);
        EXPECT_EQ(frame->ActionsSince(before, xtpPaneActionActivated), 0);

        const int seen = g_altMinusSeen;
        ASSERT_TRUE(testsupport::PressKeys({VK_MENU, VK_OEM_MINUS}));
        EXPECT_TRUE(PumpUntil([&] { return g_altMinusSeen > seen; })) << "Alt+'-' was kept by the hook";
        EXPECT_EQ(frame->manager.menus, 0);

        const size_t hidden = frame->actions.size();
        bottom->Select();
        EXPECT_TRUE(PumpUntil([&] {
            Idle();
            return frame->manager.GetActivePane() == bottom;
        }));
        EXPECT_EQ(frame->ActionsSince(hidden, xtpPaneActionActivated), 1);
    }
}

// Taking the last pane out of the active group tells the owner that no pane is active (action
// 15); an owner that applies another layout right there releases that group and the panes of the
// old arrangement. The operation under way stops, touching none of them: the applied arrangement
// stands, whichever operation took the pane out.
TEST_F(DockingFrameTest, Bug_AnOwnerApplyingALayoutAsTheActiveGroupEmptiesLeavesTheAppliedOneStanding)
{
    const struct {
        const char* name;
        std::function<void(CXTPDockingPaneManager&, CXTPDockingPane* pane, CXTPDockingPane* other)> take;
    } cases[] = {
        {"closed", [](CXTPDockingPaneManager& m, CXTPDockingPane* pane, CXTPDockingPane*) { m.ClosePane(pane); }},
        {"docked beside another pane",
         [](CXTPDockingPaneManager& m, CXTPDockingPane* pane, CXTPDockingPane* other) {
             m.DockPane(pane, xtpPaneDockBottom, other);
         }},
        {"floated",
         [](CXTPDockingPaneManager& m, CXTPDockingPane* pane, CXTPDockingPane*) {
             m.FloatPane(pane, CRect(300, 200, 500, 400));
         }},
        {"attached to another group",
         [](CXTPDockingPaneManager& m, CXTPDockingPane* pane, CXTPDockingPane* other) { m.AttachPane(pane, other); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!frame) {
            ASSERT_NO_FATAL_FAILURE(SetUp());
        }
        CXTPDockingPaneLayout* saved = frame->manager.CreateLayout();
        frame->manager.CopyLayoutTo(saved);
        const CRect bottomRect = RectIn(frame->m_hWnd, Holder(bottom)->m_hWnd);
        ASSERT_TRUE(ClickAt(CentreOnScreen(bottom->GetChild())));
        ASSERT_TRUE(PumpUntil([&] {
            Idle();
            return frame->manager.GetActivePane() == bottom;
        }));
        int applied = 0;
        frame->onAction = [&](int action) {
            if (action != xtpPaneActionDeactivated || applied++)
                return;
            frame->manager.ApplyLayout(saved);
        };
        c.take(frame->manager, bottom, left);
        frame->onAction = nullptr;
        EXPECT_EQ(applied, 1);
        Idle();
        // The applied arrangement, with new panes: 4001 below, 4000 at the left.
        CXTPDockingPane* output = frame->manager.FindPaneById(4001);
        CXTPDockingPane* project = frame->manager.FindPaneById(4000);
        ASSERT_NE(output, nullptr);
        ASSERT_NE(project, nullptr);
        EXPECT_FALSE(output->IsClosed());
        ASSERT_NE(output->GetContainer(), nullptr);
        EXPECT_NE(output->GetContainer(), project->GetContainer());
        EXPECT_EQ(RectIn(frame->m_hWnd, output->GetContainer()->GetPaneHwnd()), bottomRect);
        EXPECT_TRUE(::IsWindowVisible(output->GetContainer()->GetPaneHwnd()));
        saved->InternalRelease();
        TearDown();
        frame = nullptr;
    }
}

// The application applies a layout over panes the user has been working in (its saved one, or
// one it kept), however like the arrangement on screen that layout is: every pane's window goes
// back to the frame, hidden, the panes come without windows, and each pane that shows again asks
// the owner for its window once more (notification 1), which the owner attaches anew.
TEST_F(DockingFrameTest, ApplyingALayoutHandsThePanesWindowsBackAndThePanesAskAgain)
{
    const struct {
        const char* what;
        bool floatBottom;    // the user works in pane 4001 floating, not docked
        std::function<void(CXTPDockingPaneLayout*)> change;
    } cases[] = {
        {"the arrangement on screen", false, [](CXTPDockingPaneLayout*) {}},
        {"other sizes and another title", false,
         [](CXTPDockingPaneLayout* layout) {
             for (XTP_DOCKINGPANE_INFO& info : layout->GetPaneList()) {
                 info.pPane->GetContainer()->m_szDocking.cy += 30;
                 if (info.pPane->GetID() == 4000)
                     info.pPane->SetTitle(L"Retitled");
             }
         }},
        {"the arrangement on screen, the focus in a floating window", true, [](CXTPDockingPaneLayout*) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.floatBottom) {
            ASSERT_NE(frame->manager.FloatPane(bottom, CRect(420, 240, 640, 420)), nullptr);
            ASSERT_TRUE(PumpUntil([&] {
                Idle();
                return ::IsWindowVisible(bottom->GetChild());
            }));
        }
        ASSERT_TRUE(ClickAt(CentreOnScreen(bottom->GetChild())));
        ASSERT_TRUE(PumpUntil([&] {
            Idle();
            return frame->manager.GetActivePane() == bottom && ::GetFocus() == bottom->GetChild();
        }));
        const HWND given[] = {left->GetChild(), bottom->GetChild()};
        CXTPDockingPaneLayout* layout = frame->manager.CreateLayout();
        frame->manager.CopyLayoutTo(layout);
        c.change(layout);
        const int sides[] = {layout->GetObjectSide(layout->GetPaneList()[0].pPane),
                             layout->GetObjectSide(layout->GetPaneList()[1].pPane)};
        const CString title = layout->GetPaneList()[0].pPane->GetTitle();
        const int asked[] = {frame->Count(XTP_DPN_SHOWWINDOW, 4000), frame->Count(XTP_DPN_SHOWWINDOW, 4001)};
        const size_t attached = frame->clients.size();
        // Whenever the owner is asked (a floating window lays its panes out at once, the frame
        // at its next layout), the windows it gave are back with the frame, hidden.
        int askedWhileAWindowWasOut = 0;
        auto handedBack = [&] {
            return std::all_of(std::begin(given), std::end(given), [&](HWND window) {
                return !::IsWindowVisible(window) && ::GetParent(window) == frame->m_hWnd;
            });
        };
        frame->onShow = [&](int) { askedWhileAWindowWasOut += handedBack() ? 0 : 1; };

        frame->manager.ApplyLayout(layout);
        layout->InternalRelease();
        left = frame->manager.FindPaneById(4000);
        bottom = frame->manager.FindPaneById(4001);
        ASSERT_NE(left, nullptr);
        ASSERT_NE(bottom, nullptr);
        EXPECT_TRUE(handedBack());
        EXPECT_EQ(frame->manager.GetActivePane(), nullptr);

        EXPECT_TRUE(PumpUntil([&] {
            Idle();
            return ::IsWindowVisible(left->GetChild()) && ::IsWindowVisible(bottom->GetChild());
        })) << "the panes do not show again";
        // (each pass of the frame's layout asks again: at least once more)
        EXPECT_GT(frame->Count(XTP_DPN_SHOWWINDOW, 4000), asked[0]);
        EXPECT_GT(frame->Count(XTP_DPN_SHOWWINDOW, 4001), asked[1]);
        // (the test owner gives a pane asking without a window a new list box)
        EXPECT_EQ(frame->clients.size(), attached + 2);
        EXPECT_EQ(askedWhileAWindowWasOut, 0);
        EXPECT_TRUE(handedBack());
        frame->onShow = nullptr;
        EXPECT_EQ(frame->manager.GetLayout()->GetObjectSide(left), sides[0]);
        EXPECT_EQ(frame->manager.GetLayout()->GetObjectSide(bottom), sides[1]);
        EXPECT_EQ(left->GetTitle(), title);
    }
}

// The pane's own Close, Hide and Select are the manager's operations for it; the manager tells
// the side a pane lies on and gives pane icons from its image manager.
TEST_F(DockingFrameTest, PaneCloseHideSelectAndTheManagersPaneQueries)
{
    EXPECT_EQ(frame->manager.GetPaneDirection(Holder(left)), xtpPaneDockLeft);
    EXPECT_EQ(frame->manager.GetPaneDirection(Holder(bottom)), xtpPaneDockBottom);
    CXTPDockingPaneManager unplaced;    // no layout before it is installed
    EXPECT_EQ(unplaced.GetPaneDirection(nullptr), xtpPaneDockTop);
    EXPECT_TRUE(unplaced.GetContainerList().empty());
    EXPECT_TRUE(unplaced.GetPaneInfoList().empty());
    EXPECT_EQ(unplaced.GetClientContainer(), nullptr);
    EXPECT_EQ(unplaced.GetTopContainer(), nullptr);

    // The current layout's lists and its two fixed nodes, reached through the manager.
    CXTPDockingPaneLayout* layout = frame->manager.GetLayout();
    EXPECT_EQ(&frame->manager.GetContainerList(), &layout->GetObjects());
    EXPECT_EQ(&frame->manager.GetPaneInfoList(), &layout->GetPaneList());
    ASSERT_EQ(frame->manager.GetPaneInfoList().size(), 2u);
    EXPECT_EQ(frame->manager.GetPaneInfoList().front().pPane, left);
    EXPECT_EQ(frame->manager.GetClientContainer(), layout->m_pClient);
    EXPECT_EQ(frame->manager.GetClientContainer()->GetType(), xtpPaneTypeClient);
    EXPECT_EQ(frame->manager.GetTopContainer(), layout->m_pTopContainer);

    EXPECT_EQ(frame->manager.GetPaneIcon(4000, 16), nullptr);
    HICON icon = static_cast<HICON>(::LoadImageW(nullptr, MAKEINTRESOURCEW(32512), IMAGE_ICON, 16, 16, LR_SHARED));
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(frame->manager.GetImageManager()->SetIcon(icon, 4000, 16, 16));
    CXTPImageManagerIcon* found = frame->manager.GetPaneIcon(4000, 16);
    EXPECT_NE(found, nullptr);
    EXPECT_EQ(left->GetIcon(16), found);
    EXPECT_EQ(frame->manager.GetPaneIcon(4001, 16), nullptr);

    left->Select();
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return frame->manager.GetActivePane() == left;
    }));
    EXPECT_TRUE(left->HasFocus());

    bottom->Hide();
    Idle();
    EXPECT_TRUE(bottom->IsHidden());
    EXPECT_EQ(frame->manager.GetPaneDirection(bottom), xtpPaneDockBottom) << "in the bottom auto-hide panel";

    frame->refuseClose = TRUE;
    left->Close();
    EXPECT_FALSE(left->IsClosed()) << "the owner refused";
    frame->refuseClose = FALSE;
    left->Close();
    EXPECT_TRUE(left->IsClosed());
    EXPECT_EQ(frame->Count(XTP_DPN_CLOSEPANE, 4000), 2);
}

TEST_F(DockingFrameTest, PaneMenuOpensBelowTheCaptionOfTheActivePane)
{
    // Nothing to show without an active pane.
    ASSERT_EQ(frame->manager.GetActivePane(), nullptr);
    EXPECT_EQ(frame->manager.SendMessage(WM_SYSCOMMAND, SC_KEYMENU, '-'), 0);
    EXPECT_EQ(frame->manager.menus, 0);

    ASSERT_TRUE(ClickAt(CentreOnScreen(bottom->GetChild())));
    ASSERT_TRUE(PumpUntil([&] {
        Idle();
        return frame->manager.GetActivePane() == bottom;
    }));
    EXPECT_EQ(frame->manager.SendMessage(WM_SYSCOMMAND, SC_KEYMENU, '-'), 1);
    ASSERT_EQ(frame->manager.menus, 1);
    const CRect holder = Holder(bottom)->GetScreenRect();
    EXPECT_EQ(frame->manager.menuPoint,
              CPoint(holder.left, holder.top + frame->manager.GetPaintManager()->GetCaptionBarThickness()));
    EXPECT_EQ(frame->manager.menuCommand, static_cast<UINT>(SC_MOVE));
    // The frame's own words for moving a window.
    wchar_t move[64] = {};
    ::GetMenuStringW(::GetSystemMenu(frame->m_hWnd, FALSE), SC_MOVE, move, 64, MF_BYCOMMAND);
    EXPECT_EQ(frame->manager.menuText, CString(move[0] ? move : L"&Move"));
}

// The menu button's press tells the owner where to open the pane's menu: under the button's
// leading corner, its bottom-left, or bottom-right when the frame lays out right to left; the
// button's rectangle is what the menu must not cover.
TEST_F(DockingFrameTest, MenuButtonOpensTheMenuUnderItsLeadingCorner)
{
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        if (rtl)
            ::SetWindowLongPtrW(frame->m_hWnd, GWL_EXSTYLE, ::GetWindowLongPtrW(frame->m_hWnd, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
        // A new group's window takes the frame's layout.
        CXTPDockingPane* pane = frame->manager.CreatePane(rtl ? 4011 : 4010, CRect(0, 0, 150, 120), xtpPaneDockRight);
        ASSERT_NE(pane, nullptr);
        pane->SetOptions(xtpPaneHasMenuButton);
        Idle();
        CXTPDockingPaneTabbedContainer* holder = Holder(pane);
        ASSERT_EQ((::GetWindowLongPtrW(holder->m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0, rtl);
        CXTPDockingPaneCaptionButton* menu = holder->FindCaptionButton(XTP_IDS_DOCKINGPANE_MENU);
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(PumpUntil([&] {
            Idle();
            return menu->IsVisible() && !menu->GetRect().IsRectEmpty();
        }));
        CRect screen = menu->GetRect();
        ::MapWindowPoints(holder->m_hWnd, nullptr, reinterpret_cast<POINT*>(&screen), 2);
        frame->clicks.clear();
        ASSERT_TRUE(ClickAt(screen.CenterPoint()));
        ASSERT_TRUE(PumpUntil([&] { return !frame->clicks.empty(); }));
        const XTP_DOCKINGPANE_CLICK& click = frame->clicks.front();
        EXPECT_EQ(click.pPane, pane);
        EXPECT_EQ(click.pContainer, static_cast<CXTPDockingPaneBase*>(holder));
        EXPECT_EQ(CPoint(click.pt), CPoint(rtl ? screen.right : screen.left, screen.bottom));
        EXPECT_EQ(CRect(click.rcExclude), screen);
    }
}

TEST_F(DockingFrameTest, InsertAndSplitRectanglesPredictWhereAPaneWouldLand)
{
    auto* probe = frame->manager.CreatePane(4003, CRect(0, 0, 100, 90), xtpPaneDockRight);
    ASSERT_NE(probe, nullptr);
    frame->manager.ClosePane(probe);
    Idle();
    CRect client;
    frame->GetClientRect(&client);
    const int W = client.Width();
    const int H = client.Height();
    CPoint origin(0, 0);
    ::ClientToScreen(frame->m_hWnd, &origin);
    auto screen = [&](CRect rect) {
        rect.OffsetRect(origin);
        return rect;
    };
    // Beside pane 4000 in the row it shares with the view: the view gives up the room.
    auto* row = static_cast<CXTPDockingPaneSplitterContainer*>(Holder(left)->GetContainer());
    EXPECT_EQ(row->GetInsertRect(probe, xtpPaneDockRight, Holder(left)), screen(CRect(204, 0, 304, H - 124)));
    EXPECT_EQ(row->GetInsertRect(probe, xtpPaneDockLeft, Holder(left)), screen(CRect(0, 0, 100, H - 124)));
    // The whole frame split: the part holding the view keeps the slack.
    CXTPDockingPaneBase* top = frame->manager.GetLayout()->GetTopContainer();
    EXPECT_EQ(CXTPDockingPaneSplitterContainer::GetSplitRect(top, probe, xtpPaneDockTop), screen(CRect(0, 0, W, 90)));
    EXPECT_EQ(CXTPDockingPaneSplitterContainer::GetSplitRect(top, probe, xtpPaneDockRight),
              screen(CRect(W - 100, 0, W, H)));
}

namespace {

// An accessible object's answers, released at the end of the scope.
struct DockAccessible {
    IAccessible* object = nullptr;
    ~DockAccessible()
    {
        if (object)
            object->Release();
    }
    long Role(long child = CHILDID_SELF) const
    {
        VARIANT id{};
        id.vt = VT_I4;
        id.lVal = child;
        VARIANT role{};
        return object->get_accRole(id, &role) == S_OK && role.vt == VT_I4 ? role.lVal : -1;
    }
    long State(long child) const
    {
        VARIANT id{};
        id.vt = VT_I4;
        id.lVal = child;
        VARIANT state{};
        return object->get_accState(id, &state) == S_OK && state.vt == VT_I4 ? state.lVal : -1;
    }
    CString Name(long child = CHILDID_SELF) const
    {
        VARIANT id{};
        id.vt = VT_I4;
        id.lVal = child;
        BSTR name = nullptr;
        if (object->get_accName(id, &name) != S_OK || !name)
            return L"<none>";
        CString text(name);
        ::SysFreeString(name);
        return text;
    }
    long Count() const
    {
        long count = -1;
        object->get_accChildCount(&count);
        return count;
    }
    // The child's own object, or null for a simple element.
    IAccessible* Child(long child) const
    {
        VARIANT id{};
        id.vt = VT_I4;
        id.lVal = child;
        IDispatch* dispatch = nullptr;
        if (object->get_accChild(id, &dispatch) != S_OK || !dispatch)
            return nullptr;
        IAccessible* accessible = nullptr;
        dispatch->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&accessible));
        dispatch->Release();
        return accessible;
    }
};

}    // namespace

TEST_F(DockingTabGroupTest, AccessibleObjectsGiveContainerTabsButtonsAndManager)
{
    CXTPDockingPaneTabbedContainer* holder = Holder(bottom);
    holder->SelectPane(bottom, FALSE, FALSE);
    DockAccessible container;
    ASSERT_EQ(::AccessibleObjectFromWindow(holder->m_hWnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                           reinterpret_cast<void**>(&container.object)),
              S_OK);
    ASSERT_NE(container.object, nullptr);
    EXPECT_EQ(container.Role(), ROLE_SYSTEM_PAGETABLIST);
    EXPECT_EQ(container.Name(), bottom->GetTitle());
    const long buttons = static_cast<long>(holder->GetCaptionButtons()->size());
    ASSERT_EQ(container.Count(), 1 + 2 + buttons);

    // Child 1 is the selected pane's own window.
    DockAccessible client{container.Child(1)};
    EXPECT_NE(client.object, nullptr);
    // Children 2 and 3 are the panes, as tabs, in tab order.
    const CXTPDockingPane* tabs[] = {bottom, second};
    for (long i = 0; i < 2; ++i) {
        DockAccessible tab{container.Child(2 + i)};
        ASSERT_NE(tab.object, nullptr);
        EXPECT_EQ(tab.Role(), ROLE_SYSTEM_PAGETAB);
        EXPECT_EQ(tab.Name(), tabs[i]->GetTabCaption());
    }
    // Then the caption buttons, simple push buttons; a hidden one says so.
    for (long i = 0; i < buttons; ++i) {
        CXTPDockingPaneCaptionButton* button = (*holder->GetCaptionButtons())[static_cast<size_t>(i)];
        const long id = 4 + i;
        SCOPED_TRACE(testing::Message() << "button " << button->GetID());
        EXPECT_EQ(container.Child(id), nullptr);
        EXPECT_EQ(container.Role(id), ROLE_SYSTEM_PUSHBUTTON);
        EXPECT_NE(container.Name(id), L"<none>");
        EXPECT_EQ((container.State(id) & STATE_SYSTEM_INVISIBLE) != 0, !button->IsVisible());
    }
    // Ids past the children, below them, and at the ends of the range name nothing (and reckoning
    // the button of LONG_MIN does not overflow).
    for (long id : {1 + 2 + buttons + 1, -1L, LONG_MIN, LONG_MAX}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(container.Role(id), -1);
        EXPECT_EQ(container.Name(id), L"<none>");
    }
    // The close button is where the caption draws it, and pressing it closes the selected pane.
    CXTPDockingPaneCaptionButton* close = holder->FindCaptionButton(XTP_IDS_DOCKINGPANE_CLOSE);
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(close->IsVisible());
    const long closeId = 4 + static_cast<long>(std::find(holder->GetCaptionButtons()->begin(),
                                                         holder->GetCaptionButtons()->end(), close) -
                                               holder->GetCaptionButtons()->begin());
    VARIANT id{};
    id.vt = VT_I4;
    id.lVal = closeId;
    long x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(container.object->accLocation(&x, &y, &w, &h, id), S_OK);
    CRect expected = close->GetRect();
    ::MapWindowPoints(holder->m_hWnd, nullptr, reinterpret_cast<POINT*>(&expected), 2);
    EXPECT_EQ(CRect(x, y, x + w, y + h), expected);
    VARIANT hit{};
    ASSERT_EQ(container.object->accHitTest(expected.CenterPoint().x, expected.CenterPoint().y, &hit), S_OK);
    EXPECT_EQ(hit.vt, VT_I4);
    EXPECT_EQ(hit.lVal, closeId);

    // The manager: one child per pane.
    DockAccessible manager;
    ASSERT_EQ(::AccessibleObjectFromWindow(frame->manager.m_hWnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                           reinterpret_cast<void**>(&manager.object)),
              S_OK);
    EXPECT_EQ(manager.Role(), ROLE_SYSTEM_PROPERTYPAGE);
    EXPECT_EQ(manager.Name(), L"XTPDockingPaneManager");
    EXPECT_EQ(manager.Count(), 3);
    DockAccessible first{manager.Child(1)};
    ASSERT_NE(first.object, nullptr);
    EXPECT_EQ(first.Name(), left->GetTabCaption());

    ASSERT_EQ(container.object->accDoDefaultAction(id), S_OK);
    Idle();
    EXPECT_EQ(bottom->GetContainer(), nullptr);
    EXPECT_EQ(Holder(second), holder);
}

// A pane's own accessible object: its tab group is its parent, it stands where its tab is (the
// group's window for a lone pane, its window for child 1), and selecting it, or its default
// action, brings it forward with the focus as a click on its tab does.
TEST_F(DockingTabGroupTest, APaneAnswersItsParentPlaceAndSelection)
{
    CXTPDockingPaneTabbedContainer* holder = Holder(bottom);
    holder->SelectPane(bottom, TRUE, FALSE);
    Idle();
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT window = self;
    window.lVal = 1;

    IDispatch* parent = nullptr;
    ASSERT_EQ(second->get_accParent(&parent), S_OK);
    ASSERT_NE(parent, nullptr);
    IAccessible* group = nullptr;
    ASSERT_EQ(parent->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&group)), S_OK);
    EXPECT_EQ(group, holder->GetAccessible()) << "the tab group's own object";
    group->Release();
    parent->Release();

    long x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(second->accLocation(&x, &y, &w, &h, self), S_OK);
    CRect tab = holder->GetItem(1)->GetRect();
    ::MapWindowPoints(holder->m_hWnd, nullptr, reinterpret_cast<POINT*>(&tab), 2);
    EXPECT_EQ(CRect(x, y, x + w, y + h), tab);
    ASSERT_EQ(bottom->accLocation(&x, &y, &w, &h, window), S_OK);
    CRect client;
    ::GetWindowRect(bottom->GetChild(), &client);
    EXPECT_EQ(CRect(x, y, x + w, y + h), client);

    // Select: pane 4002 comes forward and takes the focus.
    ASSERT_EQ(second->accSelect(SELFLAG_TAKESELECTION, self), S_OK);
    Idle();
    EXPECT_EQ(holder->GetSelectedPane(), second);
    EXPECT_TRUE(PumpUntil([&] { return second->HasFocus(); }));
    // The default action does the same.
    ASSERT_EQ(bottom->accDoDefaultAction(self), S_OK);
    Idle();
    EXPECT_EQ(holder->GetSelectedPane(), bottom);
    EXPECT_TRUE(PumpUntil([&] { return bottom->HasFocus(); }));

    // Alone in its group the pane stands where the group's window is; closed, it has no parent.
    frame->manager.ClosePane(second);
    Idle();
    ASSERT_EQ(bottom->accLocation(&x, &y, &w, &h, self), S_OK);
    CRect whole;
    ::GetWindowRect(holder->m_hWnd, &whole);
    EXPECT_EQ(CRect(x, y, x + w, y + h), whole);
    EXPECT_EQ(second->get_accParent(&parent), E_FAIL);
    EXPECT_EQ(parent, nullptr);
}

// With the manager's tab close buttons, a tab's own button closes that tab's pane as the caption's
// close button does, asking the owner (actions 2 and 3): always-shown buttons on every closable
// tab, automatic ones on the selected tab only; a pane that may not close has none.
TEST_F(DockingTabGroupTest, TabCloseButtonsCloseTheirPanes)
{
    CXTPDockingPaneTabbedContainer* holder = Holder(bottom);
    auto button = [&](CXTPDockingPane* pane) -> CXTPTabManagerNavigateButton* {
        for (int i = 0; i < holder->GetItemCount(); ++i) {
            CXTPTabManagerNavigateButtons& buttons = holder->GetItem(i)->GetNavigateButtons();
            if (holder->GetItemPane(i) == pane && buttons.GetSize() > 0)
                return buttons[0];
        }
        return nullptr;
    };
    // A tab's buttons are placed while the tab is drawn.
    auto settle = [&] {
        frame->manager.RecalcFrameLayout(nullptr, FALSE);
        Idle();
        ::RedrawWindow(holder->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    };
    auto closeOnScreen = [&](CXTPDockingPane* pane) {
        CXTPTabManagerNavigateButton* close = button(pane);
        CPoint point = close && !close->GetRect().IsRectEmpty() ? close->GetRect().CenterPoint() : CPoint(-1, -1);
        ::ClientToScreen(holder->m_hWnd, &point);
        return point;
    };
    // (far from the last click: two clicks must not pair up into a double click)
    auto pause = [] { PumpUntil([] { return false; }, ::GetDoubleClickTime() + 50); };
    auto clickClose = [&](CXTPDockingPane* pane) {
        const CPoint point = closeOnScreen(pane);
        ASSERT_GT(point.x, 0);
        frame->actions.clear();
        pause();
        ASSERT_TRUE(ClickAt(point));
        ASSERT_TRUE(PumpUntil([&] { return pane->IsClosed(); }));
        EXPECT_EQ(frame->MoveActions(), (std::vector<int>{xtpPaneActionClosing, xtpPaneActionClosed}));
    };

    // Always: pane 4001, which may not close, has no button; the unselected pane 4002 has one.
    frame->manager.m_nTabCloseButtons = xtpTabNavigateButtonAlways;
    bottom->SetOptions(xtpPaneNoCloseable);
    holder->SelectPane(bottom, FALSE, FALSE);
    settle();
    ASSERT_NE(button(bottom), nullptr);
    EXPECT_FALSE(button(bottom)->IsVisible());
    // A quick double click on the button is two presses, never the tab's double click (which
    // would float the pane): the owner refuses both.
    frame->refuseClose = TRUE;
    const CPoint point = closeOnScreen(second);
    ASSERT_GT(point.x, 0);
    const int asked = frame->Count(XTP_DPN_CLOSEPANE, 4002);
    pause();
    ASSERT_TRUE(ClickAt(point));
    ASSERT_TRUE(ClickAt(point));
    EXPECT_TRUE(PumpUntil([&] { return frame->Count(XTP_DPN_CLOSEPANE, 4002) == asked + 2; }));
    Idle();
    EXPECT_EQ(Holder(second), holder);
    frame->refuseClose = FALSE;
    clickClose(second);
    EXPECT_EQ(holder->GetSelectedPane(), bottom);

    // Automatic: only the selected tab shows its button.
    bottom->SetOptions(0);
    frame->manager.m_nTabCloseButtons = xtpTabNavigateButtonAutomatic;
    frame->manager.ShowPane(second, FALSE);
    settle();
    ASSERT_EQ(holder->GetSelectedPane(), second);
    EXPECT_FALSE(button(bottom)->IsVisible());
    EXPECT_TRUE(button(second)->IsVisible());
    clickClose(second);
    EXPECT_EQ(holder->GetSelectedPane(), bottom);
    EXPECT_FALSE(bottom->IsClosed());
}

// The focus counts as inside a group also in a window placed there without the child style (a
// dialog made as a popup and given the pane's window as parent), which the system counts as
// nobody's child.
TEST_F(DockingTabGroupTest, FocusInAPopupStyledWindowPlacedInAPaneActivatesTheGroup)
{
    ::SetFocus(View());
    Idle();
    ASSERT_EQ(frame->manager.GetActivePane(), nullptr);
    CXTPDockingPaneTabbedContainer* holder = Holder(bottom);
    HWND placed = ::CreateWindowExW(0, L"EDIT", L"", WS_POPUP | WS_VISIBLE, 0, 0, 60, 20, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(placed, nullptr);
    ::SetParent(placed, holder->m_hWnd);
    ASSERT_FALSE(::IsChild(holder->m_hWnd, placed));
    ::SetFocus(placed);
    ASSERT_EQ(::GetFocus(), placed);
    Idle();
    EXPECT_TRUE(holder->IsActive());
    EXPECT_EQ(frame->manager.GetActivePane(), holder->GetSelectedPane());
    ::DestroyWindow(placed);
}

TEST_F(DockingTabGroupTest, OwnerClosingPanesWhileAPaneShowsLeavesASoundLayout)
{
    struct Case {
        const char* name;
        std::vector<int> close;
        bool containerLives;
    };
    const Case cases[] = {
        {"the pane being shown", {4002}, true},
        {"the whole group", {4001, 4002}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXTPDockingPaneTabbedContainer* holder = Holder(bottom);
        ASSERT_NE(holder, nullptr);
        // Hidden once, pane 4002 asks again when it next shows.
        holder->SelectPane(bottom, FALSE, FALSE);
        Idle();
        ASSERT_FALSE(::IsWindowVisible(second->GetChild()));
        frame->closeOnShow = 4002;
        frame->closeWhat = c.close;
        holder->SelectPane(second, FALSE, FALSE);
        Idle();
        EXPECT_EQ(frame->closeOnShow, 0);    // the owner was asked
        EXPECT_EQ(second->GetContainer(), nullptr);
        EXPECT_FALSE(::IsWindowVisible(second->GetChild()));
        EXPECT_EQ(holder->GetSafeHwnd() != nullptr, c.containerLives);
        if (c.containerLives) {
            EXPECT_EQ(holder->GetSelectedPane(), bottom);
            EXPECT_TRUE(::IsWindowVisible(bottom->GetChild()));
        } else {
            EXPECT_EQ(bottom->GetContainer(), nullptr);
            // The view takes the room the group had.
            CRect client;
            frame->GetClientRect(&client);
            EXPECT_EQ(RectIn(frame->m_hWnd, View()).bottom, client.bottom);
        }
        // Back for the next case.
        frame->manager.ShowPane(bottom, FALSE);
        if (!Holder(bottom))
            break;
        Holder(bottom)->AddPane(second, FALSE);
        Idle();
    }
}

TEST_F(DockingTabGroupTest, TipsNameCaptionButtonsTabsAndTheCaption)
{
    CXTPDockingPaneTabbedContainer* holder = Holder(bottom);
    holder->SelectPane(bottom, FALSE, FALSE);
    bottom->SetTooltip(L"Build output");
    second->SetTitle(L"Find results");
    holder->Refresh(TRUE);    // the tabs again, laid out
    Idle();
    struct Tip {
        INT_PTR id;
        CString text;
    };
    auto tipAt = [&](CPoint point) {
        TOOLINFOW info{};
        info.cbSize = sizeof(info);
        Tip tip{holder->OnToolHitTest(point, &info), CString()};
        if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKW && !IS_INTRESOURCE(info.lpszText)) {
            tip.text = info.lpszText;
            std::free(info.lpszText);
        }
        return tip;
    };
    CXTPDockingPaneCaptionButton* close = holder->FindCaptionButton(XTP_IDS_DOCKINGPANE_CLOSE);
    ASSERT_NE(close, nullptr);
    const Tip onClose = tipAt(close->GetRect().CenterPoint());
    EXPECT_EQ(onClose.id, XTP_IDS_DOCKINGPANE_CLOSE);
    wchar_t closeText[128] = {};
    ::LoadStringW(::GetModuleHandleW(nullptr), XTP_IDS_DOCKINGPANE_CLOSE, closeText, 128);
    EXPECT_EQ(onClose.text, CString(closeText));
    EXPECT_FALSE(onClose.text.IsEmpty());

    const CRect caption = frame->manager.GetPaintManager()->GetCaptionRect(holder);
    const Tip onCaption = tipAt(CPoint(caption.left + 4, caption.CenterPoint().y));
    EXPECT_EQ(onCaption.id, 2);
    EXPECT_EQ(onCaption.text, CString(L"Build output"));

    // Off the caption the strip answers by its own rule: with tips for every tab, the tab of
    // pane 4002 says its title.
    CXTPTabPaintManager* tabs = holder->GetPaintManager();
    const auto behaviour = tabs->m_toolBehaviour;
    tabs->m_toolBehaviour = 1;
    const Tip onTab = tipAt(holder->GetItem(1)->GetRect().CenterPoint());
    tabs->m_toolBehaviour = behaviour;
    EXPECT_NE(onTab.id, -1);
    EXPECT_EQ(std::wstring(onTab.text.GetString()), L"Find results");

    // Without its own tooltip the caption has none.
    bottom->SetTooltip(CString());
    EXPECT_EQ(tipAt(CPoint(caption.left + 4, caption.CenterPoint().y)).id, -1);
}

namespace {

// The least a drag needs to carry: no formats at all.
class DockDragData : public IDataObject {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (::IsEqualIID(iid, IID_IUnknown) || ::IsEqualIID(iid, IID_IDataObject)) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetData(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    STDMETHODIMP QueryGetData(FORMATETC*) override { return DV_E_FORMATETC; }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        if (out)
            out->ptd = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC** out) override
    {
        *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
};

// Puts the pointer over the tab once the drag runs and ends the drag as soon as done() holds,
// or after a wide limit.
class DockDragSource : public IDropSource {
public:
    DockDragSource(CPoint target, std::function<bool()> done) : m_target(target), m_done(std::move(done)) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (::IsEqualIID(iid, IID_IUnknown) || ::IsEqualIID(iid, IID_IDropSource)) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP QueryContinueDrag(BOOL, DWORD) override
    {
        if (!m_started) {
            m_started = ::GetTickCount();
            ::SetCursorPos(m_target.x, m_target.y);
        }
        if (m_done() || ::GetTickCount() - m_started > 10000)
            return DRAGDROP_S_CANCEL;
        return S_OK;
    }
    STDMETHODIMP GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    CPoint m_target;
    std::function<bool()> m_done;
    DWORD m_started = 0;
};

}    // namespace

TEST_F(DockingTabGroupTest, DoDragDropRestingOverATabSelectsIt)
{
    CXTPDockingPaneTabbedContainer* holder = Holder(bottom);
    holder->SelectPane(bottom, FALSE, FALSE);
    Idle();
    ASSERT_NE(holder->GetDropTarget(), nullptr);
    const CPoint tab = TabCentre(1);
    // The drag starts with the button held over the view, as a drag out of it would.
    ASSERT_TRUE(MovePointerTo(CentreOnScreen(View())));
    ASSERT_TRUE(testsupport::PressButton(testsupport::MouseButton::Left, true));
    DockDragData data;
    DockDragSource source(tab, [&] { return holder->GetSelectedPane() == second; });
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT result = ::DoDragDrop(&data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
    testsupport::ReleaseHeldButtons();
    // A drop target that never heard of the pointer is one the container did not register (or
    // registered on another window): that is the fault this test is for, not a platform gap.
    ASSERT_NE(holder->GetDropTarget()->m_ptLast, CPoint(-1, -1))
        << "the drag loop (DoDragDrop answered 0x" << std::hex << result
        << ") never asked the container's drop target about the pointer";
    EXPECT_EQ(holder->GetSelectedPane(), second);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));    // the container takes no data
}

TEST_F(DockingFrameTest, LiveSplitterDragEndsOnQuitReleasingTheCaptureAndPostingItAgain)
{
    frame->manager.m_bSplitterTracker = FALSE;
    ASSERT_NE(SideBar(), nullptr);
    HWND bar = SideBar()->m_hWnd;
    CRect rect;
    ::GetClientRect(bar, &rect);
    ::PostQuitMessage(7);
    ::SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rect.CenterPoint().x, rect.CenterPoint().y));
    EXPECT_EQ(::GetCapture(), nullptr);
    MSG msg;
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
    // The drag ended where it began.
    Idle();
    EXPECT_EQ(RectIn(frame->m_hWnd, Holder(left)->m_hWnd).Width(), 200);
}

TEST_F(DockingFrameTest, Bug_ALiveSplitterDragEndsWhereTheButtonWentUpWithNoMoveBeforeIt)
{
    // A release at a new place, with no move reported before it: the system may send just that.
    // Live, and through the tracker's feedback bar.
    int width = 200;
    for (const BOOL tracker : {FALSE, TRUE}) {
        SCOPED_TRACE(tracker ? "tracker" : "live");
        frame->manager.m_bSplitterTracker = tracker;
        ASSERT_NE(SideBar(), nullptr);
        HWND bar = SideBar()->m_hWnd;
        CRect rect;
        ::GetClientRect(bar, &rect);
        const CPoint press = rect.CenterPoint();
        ASSERT_EQ(RectIn(frame->m_hWnd, Holder(left)->m_hWnd).Width(), width);
        ::PostMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(press.x + 40, press.y));
        ::SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
        EXPECT_EQ(::GetCapture(), nullptr);
        Idle();
        width += 40;
        EXPECT_EQ(RectIn(frame->m_hWnd, Holder(left)->m_hWnd).Width(), width);
    }
}

TEST_F(DockingFrameTest, Bug_AFrameClosedInsideASplitterDragIsNotTouchedAfterIt)
{
    // The close waits in the queue; the splitter's loop dispatches it, and the frame, its pane
    // manager and the containers go inside the loop. Live drag, then the tracker's feedback.
    for (const BOOL tracker : {FALSE, TRUE}) {
        SCOPED_TRACE(tracker ? "the drag tracker" : "the live drag");
        if (!frame) {
            ASSERT_NO_FATAL_FAILURE(SetUp());
        }
        frame->manager.m_bSplitterTracker = tracker;
        ASSERT_NE(SideBar(), nullptr);
        const HWND bar = SideBar()->m_hWnd;
        const HWND site = frame->m_hWnd;
        CRect rect;
        ::GetClientRect(bar, &rect);
        ::PostMessageW(site, WM_CLOSE, 0, 0);
        ::SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rect.CenterPoint().x, rect.CenterPoint().y));
        EXPECT_FALSE(::IsWindow(site)) << "the close went through inside the drag";
        EXPECT_EQ(::GetCapture(), nullptr);
        frame = nullptr;   // deleted itself with its window
        testsupport::PumpPending();
    }
}

TEST_F(DockingFrameTest, ShowPaneLeavesAPaneClosedWhoseLastHolderIsNoTabGroup)
{
    frame->manager.ClosePane(bottom);
    Idle();
    ASSERT_EQ(bottom->GetContainer(), nullptr);
    XTP_DOCKINGPANE_INFO* info = frame->manager.GetLayout()->FindPaneInfo(bottom);
    ASSERT_NE(info, nullptr);
    CXTPDockingPaneBase* holders[] = {nullptr, frame->manager.GetLayout()->GetTopContainer()};
    for (CXTPDockingPaneBase* holder : holders) {
        SCOPED_TRACE(holder ? "a splitter" : "none");
        info->pLastHolder = holder;
        frame->manager.ShowPane(bottom);
        Idle();
        EXPECT_EQ(bottom->GetContainer(), nullptr);
        EXPECT_FALSE(::IsWindowVisible(bottom->GetChild()));
    }
}
