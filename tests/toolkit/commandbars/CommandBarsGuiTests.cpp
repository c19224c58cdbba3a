// The command-bar manager on a real frame under Xvfb: the four dock bars it makes, docking
// near their real rectangles, and the frame messages it filters before the frame sees them.

#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPDockBar.h"

#include "framework/window/FrameWnd.h"

#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A plain frame that offers its messages to the command bars the way a site does.
class CBarsTestFrame : public CFrameWnd {
public:
    CXTPCommandBars* bars = nullptr;    // reference held
    int helpCommands = 0;
    std::vector<LPARAM> commandHelp;    // lParam of each WM_COMMANDHELP

    ~CBarsTestFrame() override
    {
        if (bars)
            bars->InternalRelease();
    }

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        if (bars && bars->OnFrameMessage(message, wParam, lParam, result))
            return TRUE;
        return CFrameWnd::OnWndMsg(message, wParam, lParam, result);
    }
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (bars && bars->PreTranslateFrameMessage(msg))
            return TRUE;
        return CFrameWnd::PreTranslateMessage(msg);
    }

protected:
    void OnHelp() { helpCommands++; }
    LRESULT OnCommandHelp(WPARAM, LPARAM lParam)
    {
        commandHelp.push_back(lParam);
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBarsTestFrame, CFrameWnd)
    ON_COMMAND(ID_HELP, OnHelp)
    ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

// A dock bar whose window can never be made.
class CRefusedDockBar : public CXTPDockBar {
    DECLARE_DYNCREATE(CRefusedDockBar)
public:
    BOOL PreCreateWindow(CREATESTRUCTW&) override { return FALSE; }
};
IMPLEMENT_DYNCREATE(CRefusedDockBar, CXTPDockBar)

// A frame with its command bars set up; the frame deletes itself when its window goes.
class CommandBarsFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new CBarsTestFrame;
        const RECT rect = {100, 100, 700, 540};
        ASSERT_TRUE(frame->Create(nullptr, L"Command bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE, rect));
        frame->bars = new CXTPCommandBars;
        frame->bars->SetSite(frame);
    }
    void TearDown() override
    {
        if (frame && ::IsWindow(hwnd()))
            frame->DestroyWindow();
        frame = nullptr;
        testsupport::PumpPending();
    }
    HWND hwnd() const { return frame->GetSafeHwnd(); }

    CBarsTestFrame* frame = nullptr;
};

} // namespace

TEST_F(CommandBarsFrameTest, CreatesTheFourDockBars)
{
    ASSERT_TRUE(frame->bars->CreateDockBars());
    struct Expected {
        const wchar_t* name;
        UINT id;
        DWORD sideBits;
        int side;
    };
    const Expected expected[] = {
        {L"xtpBarTop", 59419, 0x2800, 0},
        {L"xtpBarBottom", 59422, 0x8200, 1},
        {L"xtpBarLeft", 59420, 0x1400, 2},
        {L"xtpBarRight", 59421, 0x4100, 3},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(testsupport::Utf8(e.name));
        HWND dockBar = ::FindWindowExW(hwnd(), nullptr, L"XTPDockBar", e.name);
        ASSERT_NE(nullptr, dockBar);
        EXPECT_EQ(static_cast<int>(e.id), ::GetDlgCtrlID(dockBar));
        const DWORD style = static_cast<DWORD>(::GetWindowLongW(dockBar, GWL_STYLE));
        EXPECT_EQ(static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN), style & 0xFFFF0000u);
        EXPECT_EQ(e.sideBits, style & 0xFFFFu);
        CXTPDockBar* object = frame->bars->GetDockBar(e.side);
        ASSERT_NE(nullptr, object);
        EXPECT_EQ(dockBar, object->GetSafeHwnd());
        EXPECT_EQ(e.side, object->GetPosition());
        EXPECT_EQ(frame->bars, object->GetCommandBars());
    }
    wchar_t className[64] = {};
    ::GetClassNameW(frame->bars->GetDockBar(0)->GetSafeHwnd(), className, 64);
    EXPECT_STREQ(L"XTPDockBar", className);
    WNDCLASSW wc = {};
    ASSERT_TRUE(::GetClassInfoW(::GetModuleHandleW(nullptr), L"XTPDockBar", &wc));
    EXPECT_EQ(0u, wc.style);
}

TEST_F(CommandBarsFrameTest, DockBarThatCannotBeCreatedFailsTheCreation)
{
    XTP_COMMANDBARS_CLASSES& classes = GetCommandBarsClasses();
    const CRuntimeClass* original = classes.pDockBarClass;
    classes.pDockBarClass = RUNTIME_CLASS(CRefusedDockBar);
    const BOOL created = frame->bars->CreateDockBars();
    classes.pDockBarClass = original;

    EXPECT_FALSE(created);
    EXPECT_EQ(nullptr, ::FindWindowExW(hwnd(), nullptr, L"XTPDockBar", nullptr));
    EXPECT_EQ(nullptr, frame->bars->GetDockBar(0));
}

// The dock bars get rectangles of the test's own (their row layout belongs to the toolbars); a
// point picks a dock bar while it lies less than 20 pixels outside its rectangle.
TEST_F(CommandBarsFrameTest, CanDockNearTheRealDockBarRectangles)
{
    ASSERT_TRUE(frame->bars->CreateDockBars());
    CXTPDockBar* top = frame->bars->GetDockBar(0);
    CXTPDockBar* bottom = frame->bars->GetDockBar(1);
    CXTPDockBar* left = frame->bars->GetDockBar(2);
    CXTPDockBar* right = frame->bars->GetDockBar(3);
    RECT client;
    frame->GetClientRect(&client);
    const int w = client.right;
    const int h = client.bottom;
    // The left and right bars start 10 pixels below the top bar, so that a corner is near two.
    ::MoveWindow(top->GetSafeHwnd(), 0, 0, w, 30, TRUE);
    ::MoveWindow(bottom->GetSafeHwnd(), 0, h - 30, w, 30, TRUE);
    ::MoveWindow(left->GetSafeHwnd(), 0, 40, 30, h - 110, TRUE);
    ::MoveWindow(right->GetSafeHwnd(), w - 30, 40, 30, h - 110, TRUE);

    auto screen = [](CXTPDockBar* bar) {
        RECT rect;
        bar->GetWindowRect(&rect);
        return rect;
    };
    const RECT t = screen(top), b = screen(bottom), l = screen(left), r = screen(right);
    const int leftMid = (l.top + l.bottom) / 2;
    const int topMid = (t.left + t.right) / 2;

    struct Case {
        const char* name;
        POINT point;
        CXTPDockBar* preferred;
        CXTPDockBar* expected;
    };
    const Case cases[] = {
        {"19 left of the left bar", {l.left - 19, leftMid}, nullptr, left},
        {"20 left of the left bar", {l.left - 20, leftMid}, nullptr, nullptr},
        {"19 right of the left bar", {l.right + 19, leftMid}, nullptr, left},
        {"19 right of the right bar", {r.right + 19, leftMid}, nullptr, right},
        {"20 right of the right bar", {r.right + 20, leftMid}, nullptr, nullptr},
        {"19 above the top bar", {topMid, t.top - 19}, nullptr, top},
        {"20 above the top bar", {topMid, t.top - 20}, nullptr, nullptr},
        {"19 below the bottom bar", {topMid, b.bottom + 19}, nullptr, bottom},
        {"20 below the bottom bar", {topMid, b.bottom + 20}, nullptr, nullptr},
        {"inside the top bar", {topMid, t.top + 5}, nullptr, top},
        {"near top and left: top comes first", {l.left + 5, l.top - 5}, nullptr, top},
        {"near top and left: the preferred wins", {l.left + 5, l.top - 5}, left, left},
        {"a preferred bar that is far does not", {l.left + 5, l.top - 5}, right, top},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, frame->bars->CanDock(CPoint(c.point.x, c.point.y), c.preferred));
    }
}

TEST_F(CommandBarsFrameTest, CloseIsRefusedWhileACustomizeDialogIsOpen)
{
    ASSERT_TRUE(frame->bars->CreateDockBars());
    CWnd dialog;
    const RECT rect = {0, 0, 100, 50};
    ASSERT_TRUE(dialog.CreateEx(0, AfxRegisterWndClass(0), L"Customize", WS_POPUP, rect, nullptr, 0));
    frame->bars->GetDragTracker()->SetCustomizeDialog(&dialog);

    frame->SendMessage(WM_CLOSE);
    testsupport::PumpPending();
    EXPECT_TRUE(::IsWindow(hwnd())) << "the frame closed under the customize dialog";

    frame->bars->GetDragTracker()->SetCustomizeDialog(nullptr);
    dialog.DestroyWindow();
    const HWND window = hwnd();
    ::SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(testsupport::PumpUntil([window] { return !::IsWindow(window); }));
    frame = nullptr;
}

TEST_F(CommandBarsFrameTest, F1OverASelectedControlAsksForItsHelp)
{
    frame->bars->m_nHelpIdOfSelection = 500;
    frame->SendMessage(WM_COMMAND, ID_HELP);
    EXPECT_EQ(std::vector<LPARAM>{500 + 0x10000}, frame->commandHelp);
    EXPECT_EQ(0, frame->helpCommands) << "the help command was consumed";

    frame->bars->m_nHelpIdOfSelection = 0;
    frame->SendMessage(WM_COMMAND, ID_HELP);
    EXPECT_EQ(1u, frame->commandHelp.size());
    EXPECT_EQ(1, frame->helpCommands) << "without a selected control F1 is the frame's own";
}

TEST_F(CommandBarsFrameTest, RelayoutWaitsForTheIdleUpdateAndTheLock)
{
    frame->m_nIdleFlags = 0;
    frame->bars->RelayoutFrame(TRUE);
    EXPECT_EQ(static_cast<UINT>(CFrameWnd::idleLayout), frame->m_nIdleFlags & CFrameWnd::idleLayout);
    frame->bars->ApplyDelayedFrameLayout();
    EXPECT_EQ(0u, frame->m_nIdleFlags & CFrameWnd::idleLayout);

    frame->bars->LockLayout(TRUE);
    frame->bars->RelayoutFrame(TRUE);
    EXPECT_EQ(0u, frame->m_nIdleFlags & CFrameWnd::idleLayout) << "a locked layout does nothing";
    frame->bars->LockLayout(FALSE);
}

TEST_F(CommandBarsFrameTest, CustomizeModeShowsTheCuesAndMarksTheOptions)
{
    frame->bars->GetCommandBarsOptions()->bDirtyState = FALSE;
    frame->bars->SetCustomizeMode(TRUE);
    EXPECT_TRUE(frame->bars->IsCustomizeMode());
    EXPECT_TRUE(frame->bars->AreKeyboardCuesShown());
    EXPECT_TRUE(frame->bars->GetCommandBarsOptions()->bDirtyState);
    frame->bars->SetCustomizeMode(FALSE);
    EXPECT_FALSE(frame->bars->IsCustomizeMode());
}
