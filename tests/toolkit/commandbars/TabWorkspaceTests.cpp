// The MDI tab workspace on a real MDI frame with three documents: tabs dragged with the mouse to
// reorder them, into a group's right edge to split off a new group and back onto their own
// strip; Esc in the middle of a drag; clicks that activate documents; which group commands are
// offered in which layout; the unbound toolbar control; and a drag that meets WM_QUIT.

#include "toolkit/commandbars/XTPTabClientWnd.h"

#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControlExt.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPFrameWnd.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/commandbars/XTPToolBar.h"
#include "toolkit/docking/XTPTabPaintManager.h"
#include "toolkit/themes/XTPPaintManager.h"
#include "framework/window/MdiFrame.h"

#include "TabWorkspaceTestsResource.h"

#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

using CTabWorkspaceFrameBase = CXTPFrameWndBase<CMDIFrameWnd>;

// An MDI frame that is a command-bar site and counts its new-document commands.
class CTabWorkspaceFrame : public CTabWorkspaceFrameBase {
    DECLARE_DYNCREATE(CTabWorkspaceFrame)
public:
    int newCommands = 0;

protected:
    void OnNew() { ++newCommands; }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTabWorkspaceFrame, CMDIFrameWnd)
BEGIN_MESSAGE_MAP(CTabWorkspaceFrame, CTabWorkspaceFrameBase)
    ON_COMMAND(ID_TW_NEW, OnNew)
END_MESSAGE_MAP()

constexpr UINT kTabWorkspaceProbe = WM_APP + 41;
CXTPTabClientWnd* g_tabWorkspaceProbeClient = nullptr;
bool g_tabWorkspaceFrameShowed = false;

LRESULT CALLBACK WatchDragFrame(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == kTabWorkspaceProbe)
        g_tabWorkspaceFrameShowed = g_tabWorkspaceProbeClient->IsDragFrameShowing();
    return ::DefSubclassProc(window, message, wParam, lParam);
}

// Counts the characters a window is handed and swallows them (a menu key would open a menu
// loop); the probe posts the cancel that ends a drag, behind whatever is queued by then.
constexpr UINT kTabWorkspaceCancelProbe = WM_APP + 42;
int g_tabWorkspaceCharacters = 0;

LRESULT CALLBACK CountCharacters(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    switch (message) {
    case WM_CHAR:
    case WM_SYSCHAR:
        ++g_tabWorkspaceCharacters;
        return 0;
    case kTabWorkspaceCancelProbe:
        ::PostMessageW(window, WM_CANCELMODE, 0, 0);
        return 0;
    default:
        return ::DefSubclassProc(window, message, wParam, lParam);
    }
}

class TabWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override { MakeFrame(); }
    // A new frame with the three documents, the tab client attached to it.
    void MakeFrame()
    {
        children.clear();
        frame = new CTabWorkspaceFrame;
        ASSERT_TRUE(frame->LoadFrame(IDR_TW_MDIFRAME, WS_OVERLAPPEDWINDOW));
        frameWindow = frame->GetSafeHwnd();
        ASSERT_TRUE(frame->CreateCommandBars());
        frame->SetWindowPos(nullptr, 60, 60, 640, 480, SWP_NOZORDER | SWP_SHOWWINDOW);
        frame->RecalcLayout();
        ASSERT_TRUE(client.Attach(frame, TRUE));
        for (const wchar_t* title : {L"Doc 1", L"Doc 2", L"Doc 3"}) {
            auto* child = new CMDIChildWnd;
            ASSERT_TRUE(child->Create(nullptr, title, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                                      CRect(10, 10, 300, 200), frame));
            // (activated as a document's frame is once it is made)
            frame->MDIActivate(child);
            children.push_back(child->GetSafeHwnd());
        }
        PumpPending();
        ASSERT_TRUE(BringToForeground(frameWindow));
        ASSERT_EQ(1, client.GetWorkspaceCount());
        ASSERT_EQ(3, client.GetWorkspace(0)->GetItemCount());
        ASSERT_EQ(children[2], client.MDIGetActive());
    }
    void TearDown() override
    {
        ReleaseHeldButtons();
        if (frameWindow && ::IsWindow(frameWindow))
            ::DestroyWindow(frameWindow);
        PumpPending();
    }

    CXTPTabClientWnd::CWorkspace* Group(int index) const { return client.GetWorkspace(index); }
    CXTPTabManagerItem* TabOf(HWND child) const { return client.FindItem(child); }
    // The tab's centre on the screen.
    POINT ScreenCentreOf(const CXTPTabManagerItem* tab) const
    {
        POINT point = {tab->GetRect().CenterPoint().x, tab->GetRect().CenterPoint().y};
        ::ClientToScreen(client.m_hWnd, &point);
        return point;
    }
    POINT Screen(POINT point) const
    {
        ::ClientToScreen(client.m_hWnd, &point);
        return point;
    }
    // The documents' titles in the order of a group's tabs.
    std::vector<std::wstring> Titles(int group) const
    {
        std::vector<std::wstring> titles;
        for (int i = 0; i < Group(group)->GetItemCount(); ++i)
            titles.push_back(WindowText(reinterpret_cast<HWND>(Group(group)->GetItem(i)->GetData())));
        return titles;
    }
    // Presses the left button on the tab and runs whileHeld on a helper thread while the drag
    // holds the capture; returns once the drag is over and its effects are pumped through.
    void DragTab(const CXTPTabManagerItem* tab, const std::function<void()>& whileHeld)
    {
        ASSERT_TRUE(MovePointerTo(ScreenCentreOf(tab)));
        ASSERT_TRUE(HoldLeftButtonWhile(client.m_hWnd, whileHeld));
        ASSERT_TRUE(PumpUntil([&] { return ::GetCapture() == nullptr; }));
        PumpPending();
    }
    // Waits on the helper thread, with the pointer kept at the point, until the drag shows the
    // drop kind there.
    bool HoverUntilDropKind(POINT screen, int kind)
    {
        return WaitWithPointerAt(screen, [&] { return client.GetDropKind() == kind; });
    }

    CTabWorkspaceFrame* frame = nullptr;    // deletes itself with its window
    HWND frameWindow = nullptr;
    CXTPTabClientWnd client;
    std::vector<HWND> children;    // the documents, oldest first
};

} // namespace

// A tab dropped into the right 30 pixels of its group splits off a new group on the right; the
// two groups share what the old one had, less one splitter.
TEST_F(TabWorkspaceTest, TabDroppedNearTheRightEdgeMakesANewGroupThatSharesTheOldWidth)
{
    const CRect before = Group(0)->GetControlRect();
    CXTPTabManagerItem* tab = TabOf(children[0]);
    const COLORREF colour = tab->GetColor();
    const POINT zone = Screen({before.right - 10, before.CenterPoint().y + 40});
    DragTab(tab, [&] { EXPECT_TRUE(HoverUntilDropKind(zone, xtpTabClientDropNewGroupRight)); });

    ASSERT_TRUE(PumpUntil([&] { return client.GetWorkspaceCount() == 2; }));
    EXPECT_FALSE(client.IsStacked());
    EXPECT_FALSE(client.IsDragFrameShowing());
    EXPECT_EQ(before.Width() - client.GetSplitterWidth(),
              Group(0)->GetControlRect().Width() + Group(1)->GetControlRect().Width());
    EXPECT_EQ(Group(1), TabOf(children[0])->GetTabManager());
    EXPECT_EQ((std::vector<std::wstring>{L"Doc 2", L"Doc 3"}), Titles(0));
    EXPECT_EQ((std::vector<std::wstring>{L"Doc 1"}), Titles(1));
    EXPECT_EQ(TabOf(children[0]), Group(1)->GetSelectedItem());
    EXPECT_EQ(colour, TabOf(children[0])->GetColor()) << "a moved tab keeps its colour";
    // The documents lie over their groups' document areas, the splitter between the groups.
    CRect placed;
    ::GetWindowRect(children[0], &placed);
    ::MapWindowPoints(nullptr, client.m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(Group(1)->GetClientRect(), placed);
    const RgbImage image = CaptureClient(client.m_hWnd, CaptureMethod::Print);
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_TRUE(RegionIs(image, client.GetSplitterRect(0), ::GetSysColor(COLOR_3DFACE)));
    // The desktop is unlocked again: another lock succeeds.
    EXPECT_TRUE(::LockWindowUpdate(frameWindow));
    ::LockWindowUpdate(nullptr);
}

// A group's close button closes the group's document; closing its last one takes the group with
// it while the button's press loop still runs, and the loop leaves the deleted group alone.
TEST_F(TabWorkspaceTest, ClosingTheLastDocumentOfAGroupFromItsCloseButtonRemovesTheGroup)
{
    client.MoveItemToWorkspace(TabOf(children[0]), Group(0), xtpTabClientDropNewGroupRight);
    PumpPending();
    ASSERT_EQ(2, client.GetWorkspaceCount());
    ASSERT_EQ(1, Group(1)->GetDocumentCount());
    CXTPTabManagerNavigateButton* close = Group(1)->FindNavigateButton(xtpTabNavigateButtonClose);
    ASSERT_NE(nullptr, close);
    close->SetFlags(xtpTabNavigateButtonAlways);
    client.Reposition();
    ASSERT_FALSE(close->GetRect().IsRectEmpty());
    ASSERT_TRUE(ClickAt(Screen(close->GetRect().CenterPoint())));
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(children[0]); }));
    PumpPending();
    EXPECT_EQ(1, client.GetWorkspaceCount());
    EXPECT_EQ((std::vector<std::wstring>{L"Doc 2", L"Doc 3"}), Titles(0));
    EXPECT_EQ(nullptr, ::GetCapture());
}

// The split zones are open at both ends: on the edge and 30 pixels in nothing splits.
TEST_F(TabWorkspaceTest, SplitZoneIsOpenAtBothEnds)
{
    const CRect control = Group(0)->GetControlRect();
    CXTPTabManagerItem* tab = TabOf(children[1]);
    struct Case {
        int fromRight;
        bool splits;
    };
    const Case cases[] = {{0, false}, {1, true}, {29, true}, {30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fromRight);
        client.UpdateDropTarget(control.right - c.fromRight, control.CenterPoint().y, tab);
        EXPECT_EQ(c.splits, client.GetDropKind() == xtpTabClientDropNewGroupRight);
        EXPECT_EQ(c.splits ? Group(0) : nullptr, client.GetDropTarget());
    }
}

// A tab dragged out of its strip and dropped back on the strip's own header stays where it was.
TEST_F(TabWorkspaceTest, TabDroppedOnItsOwnHeaderMovesNothing)
{
    CXTPTabManagerItem* tab = TabOf(children[1]);
    const CRect header = Group(0)->GetHeaderRect();
    const CRect last = Group(0)->GetItem(2)->GetRect();
    const POINT outside = Screen({header.CenterPoint().x, header.bottom + 60});
    const POINT emptyHeader = Screen({(last.right + header.right) / 2, header.CenterPoint().y});
    ASSERT_LT(last.right + 4, header.right) << "the strip needs room right of its last tab";
    DragTab(tab, [&] {
        EXPECT_TRUE(HoverUntilDropKind(outside, xtpTabClientDropMenu));
        EXPECT_TRUE(WaitWithPointerAt(emptyHeader, [&] { return !client.IsDragFrameShowing(); }));
    });

    EXPECT_EQ(1, client.GetWorkspaceCount());
    EXPECT_EQ((std::vector<std::wstring>{L"Doc 1", L"Doc 2", L"Doc 3"}), Titles(0));
    EXPECT_EQ(tab, Group(0)->GetSelectedItem());
    EXPECT_EQ(children[1], client.MDIGetActive());
}

// Esc ends a drag without a drop, but the swaps made so far stay. A swap exchanges the two tabs
// directly: the one between them keeps its place.
TEST_F(TabWorkspaceTest, EscKeepsTheSwapsAlreadyMade)
{
    CXTPTabManagerItem* first = TabOf(children[0]);
    const POINT overThird = ScreenCentreOf(TabOf(children[2]));
    DragTab(first, [&] {
        EXPECT_TRUE(WaitWithPointerAt(overThird, [&] { return first->GetIndex() == 2; }));
        EXPECT_TRUE(PressKeys({VK_ESCAPE}));
        EXPECT_TRUE(WaitFor([&] {
            GUITHREADINFO info{};
            info.cbSize = sizeof(info);
            return ::GetGUIThreadInfo(::GetWindowThreadProcessId(client.m_hWnd, nullptr), &info) &&
                   info.hwndCapture == nullptr;
        }, kGuiTimeoutMs));
    });

    EXPECT_EQ(1, client.GetWorkspaceCount());
    EXPECT_EQ((std::vector<std::wstring>{L"Doc 3", L"Doc 2", L"Doc 1"}), Titles(0));
    EXPECT_FALSE(client.IsDragFrameShowing());
}

// A click on a tab activates its document and selects the tab.
TEST_F(TabWorkspaceTest, ClickingATabActivatesItsDocument)
{
    for (HWND child : {children[0], children[1], children[2], children[0]}) {
        SCOPED_TRACE(WindowText(child).c_str());
        ASSERT_TRUE(ClickAt(ScreenCentreOf(TabOf(child))));
        EXPECT_TRUE(PumpUntil([&] { return client.MDIGetActive() == child && ::GetCapture() == nullptr; }));
        EXPECT_EQ(TabOf(child), Group(0)->GetSelectedItem());
    }
}

// Which group commands the active document is offered, layout by layout.
TEST_F(TabWorkspaceTest, GroupCommandsAreOfferedByLayout)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool previous, next, horizontal, vertical;
    };
    auto activate = [&](HWND child) {
        client.ActivateMDIChild(child);
        PumpPending();
    };
    const Case cases[] = {
        {"one group of three", [&] { activate(children[2]); }, false, false, true, true},
        {"alone in the lower of two stacked groups",
         [&] {
             ASSERT_TRUE(client.ExecuteAction(XTP_ID_WORKSPACE_NEWHORIZONTAL));
             activate(children[2]);
         },
         true, false, false, false},
        {"one of two in the upper stacked group", [&] { activate(children[0]); }, false, true, true, false},
        {"no active document",
         [&] {
             for (HWND child : children)
                 ::SendMessageW(client.m_hWnd, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
             PumpPending();
         },
         false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        EXPECT_EQ(c.previous, !!client.IsActionAvailable(XTP_ID_WORKSPACE_MOVEPREVIOUS));
        EXPECT_EQ(c.next, !!client.IsActionAvailable(XTP_ID_WORKSPACE_MOVENEXT));
        EXPECT_EQ(c.horizontal, !!client.IsActionAvailable(XTP_ID_WORKSPACE_NEWHORIZONTAL));
        EXPECT_EQ(c.vertical, !!client.IsActionAvailable(XTP_ID_WORKSPACE_NEWVERTICAL));
        const bool any = client.MDIGetActive() != nullptr;
        EXPECT_EQ(any, !!client.IsActionAvailable(XTP_ID_WORKSPACE_CANCEL)) << "other ids, with a document";
    }
}

// Grouping off offers no group command at all.
TEST_F(TabWorkspaceTest, NoGroupCommandWithoutGrouping)
{
    CXTPTabClientWnd plain;
    client.Detach();
    ASSERT_TRUE(plain.Attach(frame, FALSE));
    PumpPending();
    ASSERT_NE(nullptr, plain.MDIGetActive());
    for (int id : {XTP_ID_WORKSPACE_MOVEPREVIOUS, XTP_ID_WORKSPACE_MOVENEXT, XTP_ID_WORKSPACE_NEWHORIZONTAL,
                   XTP_ID_WORKSPACE_NEWVERTICAL, XTP_ID_WORKSPACE_CANCEL})
        EXPECT_FALSE(plain.IsActionAvailable(id)) << id;

    // Nor does a tab dragged out of the strip show a frame or drop anywhere.
    CXTPTabClientWnd::CWorkspace* strip = plain.GetWorkspace(0);
    CXTPTabManagerItem* tab = plain.FindItem(children[0]);
    const CRect control = strip->GetControlRect();
    POINT start = {tab->GetRect().CenterPoint().x, tab->GetRect().CenterPoint().y};
    POINT zone = {control.right - 10, control.CenterPoint().y + 40};
    ::ClientToScreen(plain.m_hWnd, &start);
    ::ClientToScreen(plain.m_hWnd, &zone);
    ASSERT_TRUE(MovePointerTo(start));
    ASSERT_TRUE(HoldLeftButtonWhile(plain.m_hWnd, [&] {
        EXPECT_TRUE(MovePointerTo(zone));
        EXPECT_FALSE(plain.IsDragFrameShowing());
    }));
    ASSERT_TRUE(PumpUntil([&] { return ::GetCapture() == nullptr; }));
    EXPECT_FALSE(plain.IsDragFrameShowing());
    EXPECT_EQ(1, plain.GetWorkspaceCount());
    EXPECT_EQ(3, strip->GetItemCount());
    EXPECT_EQ(tab, strip->GetSelectedItem());
    plain.Detach();
}

// The client's fields keep their order: the flags its groups share first, then the groups, the
// frame and the paint state, the grouping switch, the reorder flag, the splitter width, the markup
// context, the new-document tab and its command, and last the drag frame's state.
class CTabClientFieldOrder : public CXTPTabClientWnd {
public:
    std::vector<const void*> Fields() const
    {
        return {&m_bUserAction, &m_bUserAction2, &m_bDelayLayout, &m_bLockUpdate, &m_arrWorkspace,
                &m_pControlWorkspace, &m_bControlHosted, &m_pFrame, &m_bRefreshing, &m_pPaintManager,
                &m_nPaintTheme, &m_pActiveWorkspace, &m_bHorizSplitting, &m_hCursorDrop, &m_hCursorNoDrop,
                &m_bEnableGroups, &m_bAllowReorder, &m_nSplitterSize, &m_pMarkupContext,
                &m_bShowNewDocumentTab, &m_nNewDocumentCommand, &m_rcDragFrame, &m_pDropTarget, &m_nDropKind,
                &m_rcLastDragFrame, &m_szLastDragFrame, &m_hDragDC};
    }
};

TEST(TabClientFields, LieInTheirListedOrder)
{
    CTabClientFieldOrder client;
    const std::vector<const void*> fields = client.Fields();
    for (size_t i = 1; i < fields.size(); ++i)
        EXPECT_LT(static_cast<const char*>(fields[i - 1]), static_cast<const char*>(fields[i])) << "field " << i;
}

// The only tab of the only group is clicked, not dragged: it takes no capture.
TEST_F(TabWorkspaceTest, OnlyTabIsClickedWithoutCapture)
{
    for (HWND child : {children[1], children[2]})
        ::SendMessageW(client.m_hWnd, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
    PumpPending();
    ASSERT_EQ(1, Group(0)->GetItemCount());
    MessageRecorder recorder(client.m_hWnd, {WM_CAPTURECHANGED});
    ASSERT_TRUE(ClickAt(ScreenCentreOf(TabOf(children[0]))));
    EXPECT_TRUE(PumpUntil([&] { return ::GetFocus() == children[0] || ::IsChild(children[0], ::GetFocus()); }));
    EXPECT_EQ(0u, recorder.Count(WM_CAPTURECHANGED));
    EXPECT_EQ(children[0], client.MDIGetActive());
}

// A tab-workspace control that no client has bound, as saved state or the class name makes it,
// takes a button's place on a toolbar and leaves tooltips to the bar.
TEST_F(TabWorkspaceTest, UnboundControlIsAButton)
{
    CXTPToolBar* bar = frame->GetCommandBars()->CreateToolBar(L"Tabs", xtpBarTop);
    ASSERT_NE(nullptr, bar);
    CXTPControl* button = bar->GetControls()->Add(xtpControlButton, ID_TW_NEW);
    auto* workspace = static_cast<CXTPControlTabWorkspace*>(RUNTIME_CLASS(CXTPControlTabWorkspace)->CreateObject());
    ASSERT_NE(nullptr, workspace);
    workspace->SetID(ID_TW_NEW);
    bar->GetControls()->Append(workspace);
    button->SetCaption(L"New");
    workspace->SetCaption(L"New");
    // (the same width as the control's, which a button measure honours)
    button->SetWidth(workspace->GetWidth());
    frame->RecalcLayout();
    PumpPending();

    EXPECT_FALSE(workspace->IsBound());
    EXPECT_EQ(button->GetRect().Size(), workspace->GetRect().Size());
    TOOLINFOW info{};
    info.cbSize = sizeof(info);
    EXPECT_EQ(-1, workspace->OnToolHitTest(workspace->GetRect().CenterPoint(), &info));
}

// A drag whose loop meets WM_QUIT ends without a drop: the quit is posted again for the outer
// loop, the capture is let go and the desktop is unlocked with its device context released.
TEST_F(TabWorkspaceTest, DragEndsWithoutADropWhenItMeetsQuit)
{
    CXTPTabManagerItem* tab = TabOf(children[0]);
    const CRect control = Group(0)->GetControlRect();
    // In the right split zone: a drop there would split.
    const POINT zone = {control.right - 10, control.CenterPoint().y + 40};
    ASSERT_TRUE(MovePointerTo(Screen(zone)));
    PumpPending();

    // The drag's loop dispatches a probe to the frame; it notes whether the drag frame showed.
    g_tabWorkspaceProbeClient = &client;
    g_tabWorkspaceFrameShowed = false;
    const UINT probe = kTabWorkspaceProbe;
    ASSERT_TRUE(::SetWindowSubclass(frameWindow, WatchDragFrame, 1, 0));
    ::PostMessageW(client.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(zone.x, zone.y));
    ::PostMessageW(frameWindow, probe, 0, 0);
    ::PostQuitMessage(7);
    Group(0)->TrackReorder(client.m_hWnd, tab->GetRect().CenterPoint(), tab);
    ::RemoveWindowSubclass(frameWindow, WatchDragFrame, 1);

    EXPECT_TRUE(g_tabWorkspaceFrameShowed) << "the drag frame showed before the quit";
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_FALSE(client.IsDragFrameShowing());
    EXPECT_TRUE(::LockWindowUpdate(frameWindow)) << "the desktop is unlocked";
    ::LockWindowUpdate(nullptr);
    MSG msg{};
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "WM_QUIT posted again";
    EXPECT_EQ(7u, msg.wParam);
    EXPECT_EQ(1, client.GetWorkspaceCount()) << "no drop";
    EXPECT_EQ((std::vector<std::wstring>{L"Doc 1", L"Doc 2", L"Doc 3"}), Titles(0));
}

// Keys that reach the drag's loop become no characters: Alt with a letter would otherwise come
// back as a menu key and open the frame's menu in the middle of the drag.
TEST_F(TabWorkspaceTest, KeysDuringATabDragBecomeNoCharacters)
{
    CXTPTabManagerItem* tab = TabOf(children[0]);
    g_tabWorkspaceCharacters = 0;
    ASSERT_TRUE(::SetWindowSubclass(client.m_hWnd, CountCharacters, 1, 0));
    const LPARAM altX = static_cast<LPARAM>(::MapVirtualKeyW('X', MAPVK_VK_TO_VSC) << 16) | 1 | (1 << 29);
    ::PostMessageW(client.m_hWnd, WM_SYSKEYDOWN, 'X', altX);
    ::PostMessageW(client.m_hWnd, WM_KEYUP, 'X', altX | (1u << 30) | (1u << 31));
    ::PostMessageW(client.m_hWnd, kTabWorkspaceCancelProbe, 0, 0);
    Group(0)->TrackReorder(client.m_hWnd, tab->GetRect().CenterPoint(), tab);
    PumpPending();
    ::RemoveWindowSubclass(client.m_hWnd, CountCharacters, 1);

    EXPECT_EQ(0, g_tabWorkspaceCharacters);
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_EQ((std::vector<std::wstring>{L"Doc 1", L"Doc 2", L"Doc 3"}), Titles(0));
}

// A close of the frame dispatched by the tab drag's loop ends the frame and the tab client's window
// with its groups inside the loop: the loop and what follows it touch none of them afterwards.
TEST_F(TabWorkspaceTest, Bug_AFrameClosedDuringATabDragIsNotTouchedAfterIt)
{
    CXTPTabManagerItem* tab = TabOf(children[0]);
    const CPoint at = tab->GetRect().CenterPoint();
    CXTPTabClientWnd::CWorkspace* group = Group(0);
    const HWND clientWindow = client.m_hWnd;
    ::PostMessageW(frameWindow, WM_CLOSE, 0, 0);
    group->TrackReorder(clientWindow, at, tab);
    EXPECT_FALSE(::IsWindow(frameWindow)) << "the close went through inside the drag";
    EXPECT_EQ(nullptr, ::GetCapture());
}

// The tab client outlives its frame, closed inside a drag: attached to the next frame, a group
// emptied there still goes (groups are kept only while a drag runs).
TEST_F(TabWorkspaceTest, Bug_AGroupEmptiedAfterAFrameClosedDuringATabDragIsStillRemoved)
{
    CXTPTabManagerItem* tab = TabOf(children[0]);
    ::PostMessageW(frameWindow, WM_CLOSE, 0, 0);
    Group(0)->TrackReorder(client.m_hWnd, tab->GetRect().CenterPoint(), tab);
    ASSERT_FALSE(::IsWindow(frameWindow));
    ASSERT_EQ(nullptr, client.m_hWnd);
    MakeFrame();
    if (HasFatalFailure())
        return;
    client.MoveItemToWorkspace(TabOf(children[0]), Group(0), xtpTabClientDropNewGroupRight);
    PumpPending();
    ASSERT_EQ(2, client.GetWorkspaceCount());
    ASSERT_EQ(1, Group(1)->GetDocumentCount());
    ::SendMessageW(client.m_hWnd, WM_MDIDESTROY, reinterpret_cast<WPARAM>(children[0]), 0);
    PumpPending();
    ASSERT_FALSE(::IsWindow(children[0]));
    client.UpdateContents();
    EXPECT_EQ(1, client.GetWorkspaceCount()) << "the emptied group stays: the client counts a drag still running";
    EXPECT_EQ((std::vector<std::wstring>{L"Doc 2", L"Doc 3"}), Titles(0));
}

// A tab dropped in a group's document area offers the group commands for its document, with a
// Cancel item; the one chosen goes to the frame and is carried out.
TEST_F(TabWorkspaceTest, DropInTheDocumentAreaOffersTheGroupCommands)
{
    const CRect area = Group(0)->GetClientRect();
    const POINT middle = Screen(area.CenterPoint());
    HWND popup = nullptr;
    DragTab(TabOf(children[0]), [&] {
        EXPECT_TRUE(HoverUntilDropKind(middle, xtpTabClientDropMenu));
        EXPECT_TRUE(PressButton(MouseButton::Left, false));
        EXPECT_TRUE(WaitFor([&] { return (popup = FindProcessWindow({L"XTPPopupBar"})) != nullptr; }, kGuiTimeoutMs));
        // The first item is the new horizontal group of the document just dragged.
        EXPECT_TRUE(PressKeys({VK_DOWN}));
        EXPECT_TRUE(PressKeys({VK_RETURN}));
        EXPECT_TRUE(WaitFor([&] { return !::IsWindowVisible(popup); }, kGuiTimeoutMs));
    });

    ASSERT_TRUE(PumpUntil([&] { return client.GetWorkspaceCount() == 2; }));
    EXPECT_TRUE(client.IsStacked());
    EXPECT_EQ((std::vector<std::wstring>{L"Doc 2", L"Doc 3"}), Titles(0));
    EXPECT_EQ((std::vector<std::wstring>{L"Doc 1"}), Titles(1));
}

// Under the Visual Studio 2008 bars the strips continue the bars' gradient, inside the given
// rectangle only; otherwise the tab paint manager fills the background itself.
TEST_F(TabWorkspaceTest, Theme7StripsDrawTheBarsGradientInsideTheirRectangle)
{
    CXTPPaintManager* theme7 = CreatePaintTheme(xtpThemeVisualStudio2008);
    frame->GetCommandBars()->SetPaintManager(theme7);
    theme7->InternalRelease();
    const COLORREF paper = RGB(1, 2, 3);
    const CRect inside(10, 4, 60, 24);
    struct Case {
        const char* name;
        int clientTheme;
        bool drawn;
    };
    const Case cases[] = {{"client theme 7", xtpThemeVisualStudio2008, true}, {"client theme 0", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client.SetPaintTheme(c.clientTheme);
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        CBitmap bitmap;
        HDC screen = ::GetDC(nullptr);
        ASSERT_TRUE(bitmap.Attach(::CreateCompatibleBitmap(screen, 80, 40)));
        ::ReleaseDC(nullptr, screen);
        HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), bitmap.GetSafeHandle());
        const CRect all(0, 0, 80, 40);
        HBRUSH brush = ::CreateSolidBrush(paper);
        ::FillRect(dc.GetSafeHdc(), &all, brush);
        ::DeleteObject(brush);

        EXPECT_EQ(c.drawn, !!Group(0)->DrawParentBackground(&dc, inside));
        int changedInside = 0;
        int changedOutside = 0;
        for (int y = 0; y < all.bottom; ++y)
            for (int x = 0; x < all.right; ++x)
                if ((::GetPixel(dc.GetSafeHdc(), x, y) & 0xFFFFFF) != paper)
                    ++(inside.PtInRect(CPoint(x, y)) ? changedInside : changedOutside);
        EXPECT_EQ(c.drawn ? inside.Width() * inside.Height() : 0, changedInside);
        EXPECT_EQ(0, changedOutside);
        ::SelectObject(dc.GetSafeHdc(), old);
    }
}

// A bound control shows the documents' tabs on its bar: a header high and its width long along
// a top bar, turned on a bar docked left, with the tabs standing on that side.
TEST_F(TabWorkspaceTest, BoundControlLiesAlongItsBar)
{
    struct Case {
        const char* name;
        int barPosition;
        int tabPosition;
        bool across;    // the header's height runs along x
    };
    const Case cases[] = {{"top", xtpBarTop, xtpTabPositionTop, false}, {"left", xtpBarLeft, xtpTabPositionLeft, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXTPToolBar* bar = frame->GetCommandBars()->CreateToolBar(L"Tabs", c.barPosition);
        ASSERT_NE(nullptr, bar);
        auto* control = new CXTPControlTabWorkspace;
        bar->GetControls()->Append(control);
        client.BindControlWorkspace(control->GetWorkspace());
        frame->RecalcLayout();
        frame->RecalcLayout();
        PumpPending();

        ASSERT_TRUE(control->IsBound());
        EXPECT_EQ(3, control->GetWorkspace()->GetItemCount());
        EXPECT_EQ(c.tabPosition, control->GetWorkspace()->GetPosition());
        CXTPTabPaintManager* paint = client.GetPaintManager();
        const int header = paint->GetAppearanceSet()->GetMultiRowHeaderHeight(control->GetWorkspace()) +
                           (paint->m_bStaticFrame ? 2 : 0);
        EXPECT_LT(0, header);
        const CSize expected = c.across ? CSize(header, control->GetWidth()) : CSize(control->GetWidth(), header);
        EXPECT_EQ(expected, control->GetRect().Size());

        frame->GetCommandBars()->RemoveToolBar(bar);
        PumpPending();
        EXPECT_EQ(nullptr, client.GetControlWorkspace()) << "the removed control left the client";
    }
}

// The new-document tab stays last: a dragged tab passes over it without a swap, and a click on
// it sends the new-document command to the frame without selecting anything.
TEST_F(TabWorkspaceTest, NewDocumentTabIsNeverSwappedAndClickingItSendsTheCommand)
{
    client.ShowNewDocumentTab(TRUE, ID_TW_NEW);
    PumpPending();
    CXTPTabManagerItem* newTab = Group(0)->GetNewItem();
    ASSERT_NE(nullptr, newTab);
    ASSERT_EQ(3, newTab->GetIndex());
    EXPECT_EQ(newTab, client.FindItem(nullptr)) << "the tab that holds no window";

    CXTPTabManagerItem* third = TabOf(children[2]);
    const POINT overNew = ScreenCentreOf(newTab);
    const POINT overFirst = ScreenCentreOf(TabOf(children[0]));
    DragTab(third, [&] {
        EXPECT_TRUE(MovePointerTo(overNew));
        EXPECT_TRUE(WaitWithPointerAt(overFirst, [&] { return third->GetIndex() == 0; }));
    });
    EXPECT_EQ((std::vector<std::wstring>{L"Doc 3", L"Doc 2", L"Doc 1", L""}), Titles(0));
    EXPECT_EQ(3, newTab->GetIndex());

    ASSERT_TRUE(ClickAt(ScreenCentreOf(newTab)));
    EXPECT_TRUE(PumpUntil([&] { return frame->newCommands == 1; }));
    EXPECT_EQ(third, Group(0)->GetSelectedItem());
    EXPECT_EQ(children[2], client.MDIGetActive());
}

// The splitter between two groups side by side moves with the mouse; the two groups keep their
// sum.
TEST_F(TabWorkspaceTest, SplitterDragResizesTheGroupsBesideIt)
{
    ASSERT_TRUE(client.ExecuteAction(XTP_ID_WORKSPACE_NEWVERTICAL));
    PumpPending();
    ASSERT_EQ(2, client.GetWorkspaceCount());
    ASSERT_FALSE(client.IsStacked());
    const int left = Group(0)->GetControlRect().Width();
    const int right = Group(1)->GetControlRect().Width();
    const CRect splitter = client.GetSplitterRect(0);
    ASSERT_FALSE(splitter.IsRectEmpty());

    ASSERT_TRUE(MovePointerTo(Screen(splitter.CenterPoint())));
    const POINT target = Screen({splitter.CenterPoint().x + 40, splitter.CenterPoint().y});
    ASSERT_TRUE(HoldLeftButtonWhile(client.m_hWnd, [&] {
        EXPECT_TRUE(WaitWithPointerAt(target, [&] { return Group(0)->GetControlRect().Width() == left + 40; }));
    }));
    ASSERT_TRUE(PumpUntil([&] { return ::GetCapture() == nullptr; }));

    EXPECT_EQ(left + 40, Group(0)->GetControlRect().Width());
    EXPECT_EQ(right - 40, Group(1)->GetControlRect().Width());

    // The release carries the pointer's last place, and the system need not send a move before it:
    // a release 30 pixels on, with no move between, moves the split there.
    const CRect moved = client.GetSplitterRect(0);
    const CPoint press = moved.CenterPoint();
    ASSERT_TRUE(MovePointerTo(Screen(press)));
    PumpPending();
    ::PostMessageW(client.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(press.x + 30, press.y));
    ::SendMessageW(client.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    EXPECT_EQ(nullptr, ::GetCapture());
    PumpPending();
    EXPECT_EQ(left + 70, Group(0)->GetControlRect().Width());
    EXPECT_EQ(right - 70, Group(1)->GetControlRect().Width());
}

// The tab-workspace actions in a menu of the frame: outside customize mode the placeholder hides
// behind the group commands the active document allows; in customize mode it shows itself and
// offers none, and after customizing the commands come back. Each layout removes the previous
// expansion's items first.
TEST_F(TabWorkspaceTest, ActionsPlaceholderShowsItselfWhileCustomizing)
{
    CXTPCommandBars* bars = frame->GetCommandBars();
    CXTPPopupBar* menu = CXTPCommandBars::CreatePopupBar(bars);
    ASSERT_NE(nullptr, menu);
    auto* actions = new CXTPControlWorkspaceActions;
    menu->GetControls()->AddPrepared(actions, ID_TW_NEW);
    actions->SetCaption(L"Tab Groups");
    struct Case {
        const char* name;
        BOOL customizing;
        int controls;
        bool placeholderShown;
    };
    // One group of three documents: the new horizontal and new vertical group commands.
    for (const Case& c : {Case{"working", FALSE, 3, false}, Case{"customizing", TRUE, 1, true},
                          Case{"customizing ended", FALSE, 3, false}}) {
        SCOPED_TRACE(c.name);
        bars->SetCustomizeMode(c.customizing);
        actions->OnBeforeLayout(0);
        EXPECT_EQ(c.controls, menu->GetControlCount());
        EXPECT_EQ(c.placeholderShown, (actions->GetHideFlags() & xtpHideGeneric) == 0);
        if (c.controls == 3) {
            EXPECT_EQ(XTP_ID_WORKSPACE_NEWHORIZONTAL, menu->GetControl(1)->GetID());
            EXPECT_EQ(XTP_ID_WORKSPACE_NEWVERTICAL, menu->GetControl(2)->GetID());
        }
    }
    bars->SetCustomizeMode(FALSE);
    menu->InternalRelease();
}

namespace {

constexpr UINT kRemoveTabControl = WM_APP + 42;
CXTPToolBar* g_tabControlBar = nullptr;
CXTPControl* g_tabControl = nullptr;
bool g_tabControlFreed = false;
bool g_tabControlFreedByRemoval = false;

// The toolbar's tab-workspace control, saying when it is freed: its group is a member, and the
// drag's loop runs on that group.
class CWatchedTabWorkspace : public CXTPControlTabWorkspace {
public:
    ~CWatchedTabWorkspace() override { g_tabControlFreed = true; }
};

// Takes the tab-workspace control off its bar when the probe arrives, as a toolbar reset would,
// and notes whether that freed it there and then, under the loop that is still running on it.
LRESULT CALLBACK RemoveTabControlOnProbe(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == kRemoveTabControl && g_tabControl) {
        g_tabControlBar->GetControls()->Remove(g_tabControl);
        g_tabControl = nullptr;
        g_tabControlFreedByRemoval = g_tabControlFreed;
        return 0;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

}    // namespace

// A tab of the toolbar's tab-workspace control dragged with the mouse runs the drag's loop on the
// control's own group. A message that loop dispatches takes the control off its bar: the group
// and its control stay until the loop and the click are over (freed at the removal, the rest of
// the loop and the click would run on freed memory), and the client lets go of it.
TEST_F(TabWorkspaceTest, Bug_AControlRemovedDuringItsTabDragIsNotTouchedAfterIt)
{
    CXTPToolBar* bar = frame->GetCommandBars()->CreateToolBar(L"Tabs", xtpBarTop);
    ASSERT_NE(nullptr, bar);
    g_tabControlFreed = false;
    g_tabControlFreedByRemoval = false;
    auto* control = new CWatchedTabWorkspace;
    bar->GetControls()->Append(control);
    client.BindControlWorkspace(control->GetWorkspace());
    frame->RecalcLayout();
    frame->RecalcLayout();
    PumpPending();
    ASSERT_TRUE(control->IsBound());
    ASSERT_EQ(3, control->GetWorkspace()->GetItemCount());

    const CRect tabRect = control->GetWorkspace()->GetItem(0)->GetRect();
    POINT tab = {tabRect.CenterPoint().x, tabRect.CenterPoint().y};
    ::ClientToScreen(bar->GetSafeHwnd(), &tab);
    g_tabControlBar = bar;
    g_tabControl = control;
    ASSERT_TRUE(::SetWindowSubclass(frameWindow, RemoveTabControlOnProbe, 1, 0));
    ASSERT_TRUE(MovePointerTo(tab));
    const bool held = HoldLeftButtonWhile(bar->GetSafeHwnd(), [&] {
        ::PostMessageW(frameWindow, kRemoveTabControl, 0, 0);
        EXPECT_TRUE(WaitFor([&] { return client.GetControlWorkspace() == nullptr; }, kGuiTimeoutMs))
            << "the control left the client inside the drag";
    });
    ::RemoveWindowSubclass(frameWindow, RemoveTabControlOnProbe, 1);
    EXPECT_TRUE(held) << "the drag never took the capture";
    ASSERT_TRUE(PumpUntil([&] { return ::GetCapture() == nullptr; }));
    PumpPending();
    EXPECT_EQ(nullptr, g_tabControl) << "the probe was dispatched";
    EXPECT_FALSE(g_tabControlFreedByRemoval) << "the control was freed under its own drag's loop";
    EXPECT_TRUE(g_tabControlFreed) << "the control was not freed once its click was over";
    EXPECT_EQ(nullptr, client.GetControlWorkspace());
    EXPECT_TRUE(::IsWindow(frameWindow));
    g_tabControlBar = nullptr;
}
