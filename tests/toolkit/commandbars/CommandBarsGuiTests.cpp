// The command-bar manager on the sample's frame under Xvfb, the frame being its site: the four dock
// bars it makes, a creation that fails, docking near their real rectangles, and the frame messages
// it filters before the frame sees them.

#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPDialogBase.h"
#include "toolkit/commandbars/XTPDockBar.h"
#include "toolkit/commandbars/XTPMenuBar.h"
#include "toolkit/commandbars/XTPToolBar.h"
#include "toolkit/foundation/XTPResize.h"

#include "framework/window/FrameWnd.h"

#include "barsample/BarSampleFrame.h"
#include "barsample/BarSampleResource.h"

#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include "CommandBarsTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <concepts>
#include <vector>

namespace {

// A dock bar whose window can never be made.
class CRefusedDockBar : public CXTPDockBar {
    DECLARE_DYNCREATE(CRefusedDockBar)
public:
    BOOL PreCreateWindow(CREATESTRUCTW&) override { return FALSE; }
};
IMPLEMENT_DYNCREATE(CRefusedDockBar, CXTPDockBar)

// Bars that count the wheel turns offered to them as a ribbon's.
template <class TBar>
class CWheelCountingBar : public TBar {
public:
    BOOL OnMouseWheel(BOOL forward) override
    {
        ++turns;
        lastForward = forward;
        return TRUE;
    }
    int turns = 0;
    BOOL lastForward = FALSE;
};

// The sample's frame, loaded from its resources with its command bars made; the frame deletes itself
// when its window goes. Its profile is a registry key of the test's own.
class CommandBarsFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new CBarSampleFrame;
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
        frame->SetWindowPos(nullptr, 100, 100, 600, 440, SWP_NOZORDER | SWP_SHOWWINDOW);
        bars = frame->GetCommandBars();
        ASSERT_NE(nullptr, bars);
    }
    void TearDown() override
    {
        if (frame && ::IsWindow(hwnd()))
            frame->DestroyWindow();
        frame = nullptr;
        testsupport::PumpPending();
    }
    HWND hwnd() const { return frame->GetSafeHwnd(); }

    RegistryApp app{L"CommandBarsSite"};
    CBarSampleFrame* frame = nullptr;
    CXTPCommandBars* bars = nullptr;    // the frame's
};

} // namespace

TEST_F(CommandBarsFrameTest, CreatesTheFourDockBars)
{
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
        CXTPDockBar* object = bars->GetDockBar(e.side);
        ASSERT_NE(nullptr, object);
        EXPECT_EQ(dockBar, object->GetSafeHwnd());
        EXPECT_EQ(e.side, object->GetPosition());
        EXPECT_EQ(bars, object->GetCommandBars());
    }
    wchar_t className[64] = {};
    ::GetClassNameW(bars->GetDockBar(0)->GetSafeHwnd(), className, 64);
    EXPECT_STREQ(L"XTPDockBar", className);
    WNDCLASSW wc = {};
    ASSERT_TRUE(::GetClassInfoW(::GetModuleHandleW(nullptr), L"XTPDockBar", &wc));
    EXPECT_EQ(0u, wc.style);
}

// A site whose command bars cannot be made fails its creation (-1 from WM_CREATE, FALSE from
// LoadFrame) and keeps no command bars; no exception crosses the window procedure.
TEST_F(CommandBarsFrameTest, CommandBarsThatCannotBeMadeFailTheFramesCreation)
{
    struct Case {
        const char* name;
        const CRuntimeClass* commandBarsClass;
        const CRuntimeClass* dockBarClass;
    };
    const Case cases[] = {
        {"a dock bar refuses its window", RUNTIME_CLASS(CXTPCommandBars), RUNTIME_CLASS(CRefusedDockBar)},
        {"the class is no command bars", RUNTIME_CLASS(CXTPDockBar), nullptr},
        {"no class", nullptr, nullptr},
    };
    XTP_COMMANDBARS_CLASSES& classes = GetCommandBarsClasses();
    const CRuntimeClass* originalDockBar = classes.pDockBarClass;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.dockBarClass)
            classes.pDockBarClass = c.dockBarClass;
        CBarSampleFrame::s_pCommandBarsClass = c.commandBarsClass;
        auto* failing = new CBarSampleFrame;    // deletes itself with its window
        EXPECT_FALSE(failing->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
        classes.pDockBarClass = originalDockBar;
        CBarSampleFrame::s_pCommandBarsClass = RUNTIME_CLASS(CXTPCommandBars);
        testsupport::PumpPending();
    }
    // On an existing site the manager answers FALSE and keeps no dock bar.
    CXTPCommandBars* fresh = new CXTPCommandBars;
    fresh->SetSite(frame);
    classes.pDockBarClass = RUNTIME_CLASS(CRefusedDockBar);
    const BOOL created = fresh->CreateDockBars();
    classes.pDockBarClass = originalDockBar;
    EXPECT_FALSE(created);
    EXPECT_EQ(nullptr, fresh->GetDockBar(0));
    fresh->InternalRelease();
}

TEST_F(CommandBarsFrameTest, TheSiteOwnsItsCommandBarsAndRoutesThroughThem)
{
    EXPECT_TRUE(frame->IsKindOf(RUNTIME_CLASS(CXTPFrameWnd)));
    EXPECT_EQ(frame, bars->GetSite());
    // Made again, the first command bars and their dock bars go.
    ASSERT_TRUE(frame->CreateCommandBars());
    EXPECT_NE(nullptr, frame->GetCommandBars());
    int dockBars = 0;
    for (HWND child = ::GetWindow(hwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[64] = {};
        ::GetClassNameW(child, className, 64);
        dockBars += std::wstring(className) == L"XTPDockBar";
    }
    EXPECT_EQ(4, dockBars);
    bars = frame->GetCommandBars();
    // The frame keeps the resource accelerators while no shortcut manager owns a table.
    EXPECT_NE(nullptr, frame->m_hAccelTable);
}

// The dock bars get rectangles of the test's own (their row layout belongs to the toolbars); a
// point picks a dock bar while it lies less than 20 pixels outside its rectangle.
TEST_F(CommandBarsFrameTest, CanDockNearTheRealDockBarRectangles)
{
    CXTPDockBar* top = bars->GetDockBar(0);
    CXTPDockBar* bottom = bars->GetDockBar(1);
    CXTPDockBar* left = bars->GetDockBar(2);
    CXTPDockBar* right = bars->GetDockBar(3);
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
        EXPECT_EQ(c.expected, bars->CanDock(CPoint(c.point.x, c.point.y), c.preferred));
    }
}

TEST_F(CommandBarsFrameTest, CloseIsRefusedWhileACustomizeDialogIsOpen)
{
    CWnd dialog;
    const RECT rect = {0, 0, 100, 50};
    ASSERT_TRUE(dialog.CreateEx(0, AfxRegisterWndClass(0), L"Customize", WS_POPUP, rect, nullptr, 0));
    bars->GetDragTracker()->SetCustomizeDialog(&dialog);

    frame->SendMessage(WM_CLOSE);
    testsupport::PumpPending();
    EXPECT_TRUE(::IsWindow(hwnd())) << "the frame closed under the customize dialog";

    bars->GetDragTracker()->SetCustomizeDialog(nullptr);
    dialog.DestroyWindow();
    const HWND window = hwnd();
    ::SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(testsupport::PumpUntil([window] { return !::IsWindow(window); }));
    frame = nullptr;
    // Closing saved the options under the sample's profile name.
    EXPECT_FALSE(RegistryValueNames(app.SectionPath(L"CommandBars-Options")).empty());
}

TEST_F(CommandBarsFrameTest, F1OverASelectedControlAsksForItsHelp)
{
    // A help id from a saved state gives the 32-bit context it stands for, whatever the int.
    const struct {
        int helpId;
        DWORD context;
    } rows[] = {{500, 500 + 0x10000}, {0x7FFF0000, 0x80000000u}, {INT_MAX, 0x8000FFFFu}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.helpId);
        frame->m_commandHelp.clear();
        bars->m_nHelpIdOfSelection = row.helpId;
        frame->SendMessage(WM_COMMAND, ID_HELP);
        ASSERT_EQ(1u, frame->m_commandHelp.size());
        EXPECT_EQ(row.context, static_cast<DWORD>(frame->m_commandHelp[0]));
        EXPECT_EQ(0, frame->m_nHelpCommands) << "the help command was consumed";
    }

    frame->m_commandHelp.clear();
    bars->m_nHelpIdOfSelection = 0;
    frame->SendMessage(WM_COMMAND, ID_HELP);
    EXPECT_EQ(0u, frame->m_commandHelp.size());
    EXPECT_EQ(1, frame->m_nHelpCommands) << "without a selected control F1 is the frame's own";
}

TEST_F(CommandBarsFrameTest, RelayoutWaitsForTheIdleUpdateAndTheLock)
{
    frame->m_nIdleFlags = 0;
    bars->RelayoutFrame(TRUE);
    EXPECT_EQ(static_cast<UINT>(CFrameWnd::idleLayout), frame->m_nIdleFlags & CFrameWnd::idleLayout);
    bars->ApplyDelayedFrameLayout();
    EXPECT_EQ(0u, frame->m_nIdleFlags & CFrameWnd::idleLayout);

    bars->LockLayout(TRUE);
    bars->RelayoutFrame(TRUE);
    EXPECT_EQ(0u, frame->m_nIdleFlags & CFrameWnd::idleLayout) << "a locked layout does nothing";
    bars->LockLayout(FALSE);
}

// Redrawing after a theme change and removing every toolbar each end with the layout unlocked
// and the frame laid out (at once for the theme, at idle time for the removal), whatever lock
// was set before.
TEST_F(CommandBarsFrameTest, ThemeRedrawAndRemovingAllToolBarsLeaveTheLayoutUnlocked)
{
    bars->LockLayout(TRUE);
    bars->RedrawCommandBars();
    EXPECT_FALSE(bars->IsLayoutLocked()) << "after the theme redraw";

    frame->m_nIdleFlags = 0;
    bars->LockLayout(TRUE);
    bars->RemoveAllToolBars();
    EXPECT_FALSE(bars->IsLayoutLocked()) << "after removing every toolbar";
    EXPECT_EQ(0, bars->GetCount());
    EXPECT_EQ(static_cast<UINT>(CFrameWnd::idleLayout), frame->m_nIdleFlags & CFrameWnd::idleLayout)
        << "the frame is laid out again at idle time";
}

// The wheel outside a tracking bar goes to the menu bar when it is a ribbon (bar type 3), never to
// another toolbar of that type: the ribbon is the site's menu bar.
TEST_F(CommandBarsFrameTest, TheWheelGoesToARibbonMenuBarOnly)
{
    auto* other = new CXTPToolBar;
    ASSERT_TRUE(bars->AddToolBar(other, L"Other", xtpBarTop));
    other->SetType(3);
    auto* menuBar = new CWheelCountingBar<CXTPMenuBar>;
    ASSERT_TRUE(bars->AddToolBar(menuBar, L"Menu", xtpBarTop));
    ASSERT_EQ(menuBar, bars->GetMenuBar());

    MSG wheel{hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(200, 200), 0, {}};
    menuBar->SetType(xtpBarTypeMenuBar);
    EXPECT_FALSE(bars->PreTranslateFrameMessage(&wheel)) << "a menu bar that is no ribbon";

    menuBar->SetType(3);
    EXPECT_TRUE(bars->PreTranslateFrameMessage(&wheel));
    EXPECT_EQ(1, menuBar->turns);
    EXPECT_TRUE(menuBar->lastForward) << "a wheel turned towards the user";
    bars->RemoveToolBar(menuBar);
    bars->RemoveToolBar(other);
}

// The load's end and the wheel are slots of the bars that use them: a toolbar's (the command
// bars tell each loaded toolbar) and the menu bar's (the wheel goes to the site's menu bar), not
// every bar's.
template <class TBar>
concept TakesTheWheel = requires(TBar& bar) {
    { bar.OnMouseWheel(TRUE) } -> std::same_as<BOOL>;
};
template <class TBar>
concept HearsOfTheLoad = requires(TBar& bar) { bar.OnLoaded(); };

TEST(CommandBarSlots, TheLoadIsAToolbarsSlotAndTheWheelAMenuBars)
{
    EXPECT_FALSE(HearsOfTheLoad<CXTPCommandBar>);
    EXPECT_TRUE(HearsOfTheLoad<CXTPToolBar>);
    EXPECT_FALSE(TakesTheWheel<CXTPCommandBar>);
    EXPECT_FALSE(TakesTheWheel<CXTPToolBar>);
    EXPECT_TRUE(TakesTheWheel<CXTPMenuBar>);
}

TEST_F(CommandBarsFrameTest, CustomizeModeShowsTheCuesAndMarksTheOptions)
{
    bars->GetCommandBarsOptions()->bDirtyState = FALSE;
    bars->SetCustomizeMode(TRUE);
    EXPECT_TRUE(bars->IsCustomizeMode());
    EXPECT_TRUE(bars->AreKeyboardCuesShown());
    EXPECT_TRUE(bars->GetCommandBarsOptions()->bDirtyState);
    bars->SetCustomizeMode(FALSE);
    EXPECT_FALSE(bars->IsCustomizeMode());
}

// A resizable dialog as a site: its command bars are made on request with their dock bars inside
// it, and they see its messages first.
TEST_F(CommandBarsFrameTest, AResizableDialogIsASiteWhenItMakesCommandBars)
{
    CXTPDialogBase<CXTPResizeDialog> dialog(IDD_SAMPLE_DIALOG, frame);
    ASSERT_TRUE(dialog.Create(IDD_SAMPLE_DIALOG, frame));
    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(::IsWindowVisible(dialog.GetSafeHwnd()));
    EXPECT_EQ(nullptr, dialog.GetCommandBars()) << "a dialog has command bars only when it makes them";
    dialog.SaveCommandBars(L"Dialog");    // nothing to save, and no failure
    EXPECT_TRUE(RegistryValueNames(app.SectionPath(L"Dialog-Options")).empty());

    ASSERT_TRUE(dialog.CreateCommandBars());
    CXTPCommandBars* dialogBars = dialog.GetCommandBars();
    ASSERT_NE(nullptr, dialogBars);
    EXPECT_EQ(&dialog, dialogBars->GetSite());
    for (const wchar_t* name : {L"xtpBarTop", L"xtpBarBottom", L"xtpBarLeft", L"xtpBarRight"})
        EXPECT_NE(nullptr, ::FindWindowExW(dialog.GetSafeHwnd(), nullptr, L"XTPDockBar", name)) << testsupport::Utf8(name);

    CWnd customize;
    const RECT rect = {0, 0, 100, 50};
    ASSERT_TRUE(customize.CreateEx(0, AfxRegisterWndClass(0), L"Customize", WS_POPUP, rect, nullptr, 0));
    dialogBars->GetDragTracker()->SetCustomizeDialog(&customize);
    dialog.SendMessage(WM_CLOSE);
    testsupport::PumpPending();
    EXPECT_TRUE(::IsWindowVisible(dialog.GetSafeHwnd())) << "the dialog closed under the customize dialog";
    dialogBars->GetDragTracker()->SetCustomizeDialog(nullptr);
    customize.DestroyWindow();

    dialog.SaveCommandBars(L"Dialog");
    EXPECT_EQ(1u, RegistryValueNames(app.SectionPath(L"Dialog-Options")).count(L"Schema"));
    dialog.DestroyWindow();
}
