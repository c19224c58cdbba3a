// Popup controls and popup runs under real input: context menus run from a menu resource (the
// command, the returned id, dismissal, the menu key's cues, a quit arriving meanwhile, nested
// runs), popup controls on the test bar (drop-downs, submenus on hover, split buttons in menus and
// from the keyboard), and what copies of popup controls share.
//
// A popup run blocks the test until the popup closes, so the input that must reach it is sent by
// an InputScript: steps run from a timer of the test's thread, inside the run's own loop.

#include "toolkit/commandbars/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/XTPControlPopup.h"
#include "toolkit/commandbars/XTPMouseManager.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/foundation/XTPPropExchangeRegistry.h"

#include "framework/window/Menu.h"

#include "BarTestSupport.h"
#include "PopupControlsTestsResource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

using namespace testsupport;

namespace {

// ---- driving a run from inside its loop --------------------------------------------------------------

// Steps run one after another from a thread timer, so they run inside whatever loop pumps the
// test's thread (a popup run's). A step answers true when it is done, else it is asked again at
// the next tick. Past the time-out the script gives up and ends all tracking, so that a broken run
// fails the test instead of hanging it.
class InputScript {
public:
    using Step = std::function<bool()>;

    explicit InputScript(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        s_current = this;
        m_deadline = ::GetTickCount64() + kGuiTimeoutMs;
        m_timer = ::SetTimer(nullptr, 0, kTickMs, &InputScript::Tick);
    }
    InputScript(const InputScript&) = delete;
    InputScript& operator=(const InputScript&) = delete;
    ~InputScript()
    {
        ::KillTimer(nullptr, m_timer);
        s_current = nullptr;
    }

    bool Finished() const { return m_next == m_steps.size() && !m_timedOut; }
    bool TimedOut() const { return m_timedOut; }

private:
    static constexpr UINT kTickMs = 20;

    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        InputScript* self = s_current;
        // A step that pumps (moving the pointer waits for the move to arrive) meets its own timer.
        if (!self || self->m_busy)
            return;
        self->m_busy = true;
        const bool stepsLeft = self->m_next < self->m_steps.size();
        if (::GetTickCount64() > self->m_deadline) {
            // Steps left, or a menu that outlived its script (a click that missed): end the run so
            // that the test fails instead of hanging.
            if (stepsLeft || XTPMouseManager()->GetTrackedCount() > 0) {
                self->m_timedOut = true;
                self->m_next = self->m_steps.size();
                CXTPCommandBars::EndAllTracking();
            }
        } else if (stepsLeft && self->m_steps[self->m_next]()) {
            ++self->m_next;
        }
        self->m_busy = false;
    }

    static inline InputScript* s_current = nullptr;
    std::vector<Step> m_steps;
    size_t m_next = 0;
    bool m_busy = false;
    bool m_timedOut = false;
    ULONGLONG m_deadline = 0;
    UINT_PTR m_timer = 0;
};

// The popup bars of this thread whose windows show, the last opened last.
std::vector<CXTPPopupBar*> ShownPopups()
{
    std::vector<CXTPPopupBar*> popups;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM found) -> BOOL {
            CWnd* object = CWnd::FromHandlePermanent(window);
            if (::IsWindowVisible(window) && object && object->IsKindOf(RUNTIME_CLASS(CXTPPopupBar)))
                reinterpret_cast<std::vector<CXTPPopupBar*>*>(found)->push_back(static_cast<CXTPPopupBar*>(object));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&popups));
    // EnumThreadWindows goes from the top of the z-order: the newest popup comes first.
    return {popups.rbegin(), popups.rend()};
}

CXTPPopupBar* TopPopup()
{
    const std::vector<CXTPPopupBar*> popups = ShownPopups();
    return popups.empty() ? nullptr : popups.back();
}

// The screen point of a control's centre, or of a point inside it dx pixels from its left edge
// (from its right edge when dx is negative).
POINT ScreenPointOf(CXTPControl* control, int dx = 0)
{
    const CRect rect = control->GetRect();
    POINT point{rect.CenterPoint().x, rect.CenterPoint().y};
    if (dx > 0)
        point.x = rect.left + dx;
    else if (dx < 0)
        point.x = rect.right + dx;
    ::ClientToScreen(control->GetParent()->GetSafeHwnd(), &point);
    return point;
}

// Script steps.
InputScript::Step WaitForPopups(size_t count)
{
    return [count] { return ShownPopups().size() >= count; };
}
InputScript::Step ClickItem(int index, MouseButton button = MouseButton::Left)
{
    return [index, button] {
        CXTPPopupBar* popup = TopPopup();
        return popup && ClickAt(ScreenPointOf(popup->GetControl(index)), button);
    };
}
// Clicks the item of the top popup that runs the command (menus may hold more than the test put in).
InputScript::Step ClickCommand(int id)
{
    return [id] {
        CXTPPopupBar* popup = TopPopup();
        CXTPControl* control = popup ? popup->GetControls()->FindControl(0, id, TRUE, FALSE) : nullptr;
        return control && ClickAt(ScreenPointOf(control));
    };
}
InputScript::Step Keys(std::initializer_list<WORD> chord)
{
    std::vector<WORD> keys(chord);
    return [keys] {
        for (WORD key : keys) {
            if (!PressKeys({key}))
                return false;
        }
        return true;
    };
}
InputScript::Step Do(std::function<void()> action)
{
    return [action = std::move(action)] {
        action();
        return true;
    };
}

// A frame that runs the context menu from its WM_CONTEXTMENU and notes whether the keyboard cues
// showed while the menu was open.
class CContextMenuFrame : public CBarTestFrame {
public:
    int result = -1;
    BOOL cuesShownInRun = FALSE;

protected:
    void OnContextMenu(CWnd*, CPoint point)
    {
        CMenu menu;
        if (!menu.LoadMenu(IDR_POPUP_TEST_MENU))
            return;
        CMenu* popup = menu.GetSubMenu(0);
        if (point.x == -1 && point.y == -1) {
            CRect rect;
            GetWindowRect(&rect);
            point = rect.CenterPoint();
        }
        CXTPCommandBars* commandBars = GetCommandBars();
        InputScript script({WaitForPopups(1), Do([&] { cuesShownInRun = commandBars->AreKeyboardCuesShown(); }),
                            Keys({VK_ESCAPE})});
        result = commandBars->RunMenuAsPopup(popup, TPM_RETURNCMD, point.x, point.y);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CContextMenuFrame, CBarTestFrame)
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

// ---- the fixture --------------------------------------------------------------------------------------

class PopupControlsTest : public BarTest {
protected:
    void MakeForegroundBar(std::initializer_list<const wchar_t*> captions = {})
    {
        ASSERT_NO_FATAL_FAILURE(MakeBar(captions));
        // No opening animation: the popups are where the tests look at once.
        frame->GetCommandBars()->GetCommandBarsOptions()->animationType = xtpAnimateNone;
        ASSERT_TRUE(BringToForeground(frame->m_hWnd));
    }
    // A popup control of the type on the test bar, its popup holding plain items with the ids.
    CXTPControlPopup* AddPopupControl(int type, const wchar_t* caption, std::initializer_list<UINT> ids,
                                      int id = 0)
    {
        auto* control = static_cast<CXTPControlPopup*>(bar->GetControls()->Add(type, id));
        EXPECT_NE(nullptr, control);
        if (!control)
            return nullptr;
        control->SetCaption(caption);
        FillPopup(control->GetSubBar(), ids);
        bar->RecalcLayout();
        bar->UpdateWindow();
        return control;
    }
    static void FillPopup(CXTPCommandBar* popup, std::initializer_list<UINT> ids)
    {
        ASSERT_NE(nullptr, popup);
        for (UINT id : ids)
            ASSERT_NE(nullptr, popup->GetControls()->Add(xtpControlButton, static_cast<int>(id)));
    }
    // Runs the context menu of the test menu resource at the point with the script beside it.
    int RunTestMenu(UINT flags, POINT at, std::vector<InputScript::Step> steps)
    {
        CMenu menu;
        EXPECT_TRUE(menu.LoadMenu(IDR_POPUP_TEST_MENU));
        InputScript script(std::move(steps));
        const int result = frame->GetCommandBars()->RunMenuAsPopup(menu.GetSubMenu(0), flags, at.x, at.y);
        EXPECT_TRUE(script.Finished()) << "the run ended before its script, or the script timed out";
        return result;
    }
    POINT FramePoint(int x, int y) const
    {
        POINT point{x, y};
        ::ClientToScreen(frame->m_hWnd, &point);
        return point;
    }
};

// A test frame whose update handler of ID_TEST_NO_HANDLER lets go of the test bar once, as a
// program that takes a bar away while a popup of it fills itself.
class CReleasingFrame : public CBarTestFrame {
public:
    std::function<void()> release;    // run at the next update, then forgotten

protected:
    void OnUpdateRelease(CCmdUI* cmdUI)
    {
        if (auto once = std::move(release)) {
            release = nullptr;
            once();
        }
        cmdUI->Enable(TRUE);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CReleasingFrame, CBarTestFrame)
    ON_UPDATE_COMMAND_UI(ID_TEST_NO_HANDLER, OnUpdateRelease)
END_MESSAGE_MAP()

} // namespace

// ---- popup runs ------------------------------------------------------------------------------------------

// A click on an item executes it through the frame; with TPM_RETURNCMD the id comes back instead
// and the frame gets nothing.
TEST_F(PopupControlsTest, RunMenuAsPopupExecutesTheClickedItemOrReturnsItsId)
{
    struct Case {
        const char* name;
        UINT flags;
        int expectedResult;
        size_t expectedCommands;
    };
    const Case cases[] = {
        {"executes", 0, 1, 1},
        {"returns the id", TPM_RETURNCMD, ID_TEST_CHECKED, 0},
        {"right button selects", TPM_RETURNCMD | TPM_RIGHTBUTTON, ID_TEST_CHECKED, 0},
    };
    ASSERT_NO_FATAL_FAILURE(MakeForegroundBar());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->events.clear();
        const MouseButton button = (c.flags & TPM_RIGHTBUTTON) ? MouseButton::Right : MouseButton::Left;
        const int result = RunTestMenu(c.flags, FramePoint(40, 40), {WaitForPopups(1), ClickItem(1, button)});
        PumpPending();
        EXPECT_EQ(c.expectedResult, result);
        EXPECT_EQ(c.expectedCommands, frame->CommandCount(ID_TEST_CHECKED));
        EXPECT_TRUE(ShownPopups().empty());
        EXPECT_EQ(0, XTPMouseManager()->GetTrackedCount());
    }
}

TEST_F(PopupControlsTest, DismissedRunReturnsZeroAndExecutesNothing)
{
    struct Case {
        const char* name;
        std::function<InputScript::Step()> dismiss;
    };
    const Case cases[] = {
        {"Esc", [] { return Keys({VK_ESCAPE}); }},
        {"click outside", [this] {
             return InputScript::Step([this] { return ClickAt(FramePoint(400, 200)); });
         }},
    };
    ASSERT_NO_FATAL_FAILURE(MakeForegroundBar());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->events.clear();
        EXPECT_EQ(0, RunTestMenu(TPM_RETURNCMD, FramePoint(40, 40), {WaitForPopups(1), c.dismiss()}));
        PumpPending();
        EXPECT_TRUE(frame->events.empty());
        EXPECT_TRUE(ShownPopups().empty());
    }
}

// The id a run returns is written through a pointer into the run's own frame: after the run the
// popup must hold neither that pointer nor the run's flags.
TEST_F(PopupControlsTest, RunLeavesNoResultPointerOrFlagsInThePopup)
{
    ASSERT_NO_FATAL_FAILURE(MakeForegroundBar());
    CXTPPopupBar* popup = CXTPCommandBars::CreatePopupBar(frame->GetCommandBars());
    ASSERT_NE(nullptr, popup);
    FillPopup(popup, {ID_TEST_PLAIN});
    CXTPCommandBar* seen = nullptr;
    int* targetInRun = nullptr;
    InputScript script({WaitForPopups(1), Do([&] {
                            seen = TopPopup();
                            targetInRun = popup->GetReturnCommandTarget();
                        }),
                        ClickItem(0)});
    const POINT at = FramePoint(40, 40);
    EXPECT_EQ(ID_TEST_PLAIN, CXTPCommandBars::RunPopupBar(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                         at.x, at.y, frame));
    EXPECT_EQ(popup, seen);
    EXPECT_NE(nullptr, targetInRun);
    EXPECT_EQ(nullptr, popup->GetReturnCommandTarget());
    EXPECT_FALSE(popup->GetRightButtonSelects());
    EXPECT_FALSE(popup->GetNoNotifications());
    EXPECT_FALSE(popup->GetKeepOtherPopups());

    // The same popup run again without the flag executes through the frame.
    InputScript again({WaitForPopups(1), ClickItem(0)});
    EXPECT_EQ(1, CXTPCommandBars::RunPopupBar(popup, 0, at.x, at.y, frame));
    EXPECT_EQ(1u, frame->CommandCount(ID_TEST_PLAIN));
    popup->InternalRelease();
}

TEST_F(PopupControlsTest, RunWithoutPopupOrWithInvalidMenuReturnsZero)
{
    ASSERT_NO_FATAL_FAILURE(MakeForegroundBar());
    EXPECT_EQ(0, CXTPCommandBars::RunPopupBar(nullptr, 0, 10, 10));
    CMenu destroyed;
    ASSERT_TRUE(destroyed.CreatePopupMenu());
    const HMENU handle = destroyed.GetSafeHmenu();
    destroyed.DestroyMenu();
    CMenu stale;
    stale.Attach(handle);
    EXPECT_EQ(0, frame->GetCommandBars()->RunMenuAsPopup(&stale, 0, 10, 10));
    stale.Detach();
    EXPECT_EQ(0, frame->GetCommandBars()->RunMenuAsPopup(nullptr, 0, 10, 10));
}

// A quit posted while the menu runs ends the run and is still there, with its code, for the loop
// outside.
TEST_F(PopupControlsTest, QuitDuringRunEndsItAndReachesTheOuterLoop)
{
    ASSERT_NO_FATAL_FAILURE(MakeForegroundBar());
    const int result = RunTestMenu(TPM_RETURNCMD, FramePoint(40, 40),
                                   {WaitForPopups(1), Do([] { ::PostQuitMessage(7); })});
    EXPECT_EQ(0, result);
    MSG msg{};
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit was lost";
    EXPECT_EQ(7u, msg.wParam);
    EXPECT_TRUE(ShownPopups().empty());
    EXPECT_EQ(0, XTPMouseManager()->GetTrackedCount());
}

// A message the run's loop takes after its tracking ended belongs to the loop outside: it is posted
// again, not handled inside the finished run. Tracking ends here from the message hook, while
// GetMessage takes the message, as a message sent from another thread would end it.
namespace {
constexpr UINT kLateMessage = WM_APP + 40;
bool g_endTrackingOnTake = false;
LRESULT CALLBACK EndTrackingOnTake(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == kLateMessage && g_endTrackingOnTake) {
        g_endTrackingOnTake = false;
        CXTPCommandBars::EndAllTracking();
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
} // namespace

TEST_F(PopupControlsTest, MessageTakenAfterTrackingEndedIsPostedAgainForTheOuterLoop)
{
    ASSERT_NO_FATAL_FAILURE(MakeForegroundBar());
    HHOOK hook = ::SetWindowsHookExW(WH_GETMESSAGE, EndTrackingOnTake, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(nullptr, hook);
    g_endTrackingOnTake = true;
    const int result = RunTestMenu(TPM_RETURNCMD, FramePoint(40, 40), {WaitForPopups(1), Do([] {
                                                                           ::PostThreadMessageW(::GetCurrentThreadId(),
                                                                                                kLateMessage, 5, 6);
                                                                       })});
    ::UnhookWindowsHookEx(hook);
    EXPECT_EQ(0, result);
    EXPECT_FALSE(g_endTrackingOnTake) << "the loop never took the message";
    MSG msg{};
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, kLateMessage, kLateMessage, PM_REMOVE)) << "the message was lost";
    EXPECT_EQ(5u, msg.wParam);
    EXPECT_EQ(6, msg.lParam);
    EXPECT_TRUE(ShownPopups().empty());
}

// The menu key (WM_CONTEXTMENU with lParam -1) shows the mnemonics even while the system hides
// them; a click's context menu does not.
TEST_F(PopupControlsTest, MenuKeyContextMenuShowsKeyboardCues)
{
    auto* cuesFrame = new CContextMenuFrame;
    ASSERT_TRUE(cuesFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
    cuesFrame->SetWindowPos(nullptr, 100, 100, 500, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
    CXTPCommandBars* commandBars = cuesFrame->GetCommandBars();
    commandBars->GetCommandBarsOptions()->animationType = xtpAnimateNone;
    commandBars->GetCommandBarsOptions()->SetKeyboardCuesMode(xtpKeyboardCuesShowWindowsDefault);
    commandBars->SetKeyboardCuesShown(FALSE);
    ASSERT_TRUE(BringToForeground(cuesFrame->m_hWnd));
    const bool onDemand = commandBars->AreKeyboardCuesOnDemand();

    struct Case {
        const char* name;
        LPARAM lParam;
        BOOL expectedCues;
    };
    const Case cases[] = {
        {"menu key", -1, TRUE},
        {"click", MAKELPARAM(200, 200), !onDemand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        commandBars->SetKeyboardCuesShown(FALSE);
        cuesFrame->result = -1;
        cuesFrame->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(cuesFrame->m_hWnd), c.lParam);
        EXPECT_EQ(0, cuesFrame->result);
        EXPECT_EQ(c.expectedCues, cuesFrame->cuesShownInRun);
    }
    cuesFrame->DestroyWindow();
    PumpPending();
}

// A run nested above an open popup (TPM_RECURSE) locks the mouse moves of the popups below it
// while it runs and hands them back afterwards; the popup below stays open.
TEST_F(PopupControlsTest, NestedRunLocksTheTrackedBarsForItsTime)
{
    ASSERT_NO_FATAL_FAILURE(MakeForegroundBar());
    CXTPControlPopup* control = AddPopupControl(xtpControlPopup, L"Outer", {ID_TEST_PLAIN, ID_TEST_CHECKED});
    ASSERT_NE(nullptr, control);
    ASSERT_TRUE(ClickAt(ScreenPointOf(control)));
    ASSERT_TRUE(PumpUntil([&] { return control->IsPopupOpen() && ShownPopups().size() == 1; }));
    CXTPCommandBar* outer = control->GetSubBar();

    CXTPPopupBar* nested = CXTPCommandBars::CreatePopupBar(frame->GetCommandBars());
    ASSERT_NE(nullptr, nested);
    FillPopup(nested, {ID_TEST_RENAMED});
    struct Case {
        const char* name;
        InputScript::Step end;
        int expectedResult;
    };
    const Case cases[] = {
        {"chosen", ClickItem(0), static_cast<int>(ID_TEST_RENAMED)},
        {"Esc", Keys({VK_ESCAPE}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int outerLockInRun = -1;
        int barLockInRun = -1;
        InputScript script({WaitForPopups(2), Do([&] {
                                outerLockInRun = outer->GetMouseMoveLockCount();
                                barLockInRun = bar->GetMouseMoveLockCount();
                            }),
                            c.end});
        const POINT at = FramePoint(300, 60);
        EXPECT_EQ(c.expectedResult,
                  CXTPCommandBars::RunPopupBar(nested, TPM_RECURSE | TPM_RETURNCMD, at.x, at.y, frame));
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(1, outerLockInRun);
        EXPECT_EQ(1, barLockInRun);
        EXPECT_EQ(0, outer->GetMouseMoveLockCount());
        EXPECT_EQ(0, bar->GetMouseMoveLockCount());
        EXPECT_TRUE(outer->IsTrackingMode()) << "the popup below the nested run stays open";
        EXPECT_TRUE(control->IsPopupOpen());
    }
    nested->InternalRelease();
    CXTPCommandBars::EndAllTracking();
    PumpPending();
}

// A frame that answers the toolbars context menu's 0x285C: it notes the call and adds an item
// unless told to leave the menu empty.
class CToolbarsMenuFrame : public CBarTestFrame {
public:
    int asked = 0;
    BOOL fill = TRUE;
    CXTPCommandBar* toolBarAsked = nullptr;    // not owned

protected:
    LRESULT OnToolbarsMenu(WPARAM wParam, LPARAM lParam)
    {
        ++asked;
        toolBarAsked = reinterpret_cast<CXTPCommandBar*>(wParam);
        auto* popup = reinterpret_cast<CXTPPopupBar*>(lParam);
        // The menu comes with the list of toolbars; a site that wants none empties it.
        if (fill)
            popup->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN);
        else
            popup->GetControls()->RemoveAll();
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CToolbarsMenuFrame, CBarTestFrame)
    ON_MESSAGE(XTPWM_TOOLBARCONTEXTMENU, OnToolbarsMenu)
END_MESSAGE_MAP()

// The toolbars context menu asks the site first: an item it adds shows and runs; a menu it empties
// does not show; in customize mode there is none at all.
TEST_F(PopupControlsTest, ToolbarsContextMenuShowsWhatTheSiteLeavesInIt)
{
    auto* site = new CToolbarsMenuFrame;
    ASSERT_TRUE(site->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
    site->SetWindowPos(nullptr, 100, 100, 500, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
    ASSERT_TRUE(BringToForeground(site->m_hWnd));
    CXTPCommandBars* commandBars = site->GetCommandBars();
    commandBars->GetCommandBarsOptions()->animationType = xtpAnimateNone;
    auto* toolBar = new CTestBar;    // only passed on to the site
    const CPoint at(200, 200);

    {
        size_t shown = 0;
        InputScript script({WaitForPopups(1), Do([&] { shown = ShownPopups().size(); }), ClickCommand(ID_TEST_PLAIN)});
        commandBars->ShowToolbarsContextMenu(toolBar, at);
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(1u, shown);
        EXPECT_EQ(1, site->asked);
        EXPECT_EQ(toolBar, site->toolBarAsked);
        EXPECT_EQ(1u, site->CommandCount(ID_TEST_PLAIN));
    }
    site->fill = FALSE;
    {
        InputScript guard({});
        commandBars->ShowToolbarsContextMenu(toolBar, at);
        EXPECT_FALSE(guard.TimedOut()) << "an emptied menu must not run";
    }
    EXPECT_EQ(2, site->asked);
    EXPECT_TRUE(ShownPopups().empty());
    EXPECT_EQ(0, XTPMouseManager()->GetTrackedCount());

    commandBars->SetCustomizeMode(TRUE);
    commandBars->ShowToolbarsContextMenu(toolBar, at);
    commandBars->SetCustomizeMode(FALSE);
    EXPECT_EQ(2, site->asked) << "customize mode shows no toolbars menu";
    toolBar->InternalRelease();
    site->DestroyWindow();
    PumpPending();
}

// ---- popup controls on a bar -------------------------------------------------------------------------

// A click on a drop-down opens its popup below it; a click on the open drop-down closes it.
TEST_F(PopupControlsTest, ClickOpensThePopupBelowTheControlAndClickingAgainClosesIt)
{
    ASSERT_NO_FATAL_FAILURE(MakeForegroundBar());
    AddPopupControl(xtpControlPopup, L"Menu", {ID_TEST_PLAIN});
    AddPopupControl(xtpControlButtonPopup, L"Drop", {ID_TEST_CHECKED});
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        auto* control = static_cast<CXTPControlPopup*>(bar->GetControl(index));
        ASSERT_TRUE(ClickAt(ScreenPointOf(control, 4)));
        ASSERT_TRUE(PumpUntil([&] { return TopPopup() != nullptr; }));
        CXTPPopupBar* popup = TopPopup();
        EXPECT_EQ(control->GetSubBar(), popup);
        EXPECT_TRUE(control->IsPopupOpen());
        EXPECT_EQ(index, bar->GetPopupedIndex());
        CRect controlRect = control->GetRect();
        bar->ClientToScreen(&controlRect);
        CRect popupRect;
        popup->GetWindowRect(&popupRect);
        EXPECT_GE(popupRect.top, controlRect.bottom - 1) << "below the control";
        EXPECT_LE(popupRect.top, controlRect.bottom + 2);
        EXPECT_NEAR(controlRect.left, popupRect.left, 2);

        // Away from the first click, or the two make a double click.
        ASSERT_TRUE(ClickAt(ScreenPointOf(control, -4)));
        EXPECT_TRUE(PumpUntil([&] { return ShownPopups().empty(); }));
        EXPECT_FALSE(control->IsPopupOpen());
        EXPECT_EQ(-1, bar->GetPopupedIndex());
        PumpPending();
        EXPECT_TRUE(ShownPopups().empty()) << "the click closed it and did not open it again";
    }
    EXPECT_TRUE(frame->events.empty());

    // A double click opens the menu and runs its default item.
    auto* menu = static_cast<CXTPControlPopup*>(bar->GetControl(0));
    menu->GetSubBar()->GetControl(0)->SetDefaultItem(TRUE);
    const POINT at = ScreenPointOf(menu);
    ASSERT_TRUE(ClickAt(at));
    ASSERT_TRUE(ClickAt(at));
    EXPECT_TRUE(PumpUntil([&] { return frame->CommandCount(ID_TEST_PLAIN) == 1; }));
    PumpPending();
    EXPECT_TRUE(ShownPopups().empty());
}

// While a bar tracks with a popup open, moving onto another menu title opens that one's popup
// in place of the first, as across a menu bar.
TEST_F(PopupControlsTest, MovingOntoAnotherTitleWhileAPopupIsOpenSwitchesPopups)
{
    ASSERT_NO_FATAL_FAILURE(MakeForegroundBar());
    CXTPControlPopup* first = AddPopupControl(xtpControlPopup, L"First", {ID_TEST_PLAIN});
    CXTPControlPopup* second = AddPopupControl(xtpControlPopup, L"Second", {ID_TEST_CHECKED});
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(ClickAt(ScreenPointOf(first)));
    ASSERT_TRUE(PumpUntil([&] { return first->IsPopupOpen(); }));
    ASSERT_TRUE(MovePointerTo(ScreenPointOf(second)));
    EXPECT_TRUE(PumpUntil([&] { return second->IsPopupOpen() && TopPopup() == second->GetSubBar(); }));
    EXPECT_FALSE(first->IsPopupOpen());
    EXPECT_EQ(1u, ShownPopups().size());
    EXPECT_EQ(second->GetIndex(), bar->GetPopupedIndex());
    CXTPCommandBars::EndAllTracking();
    PumpPending();
}

// Resting on a submenu item opens its submenu beside the menu after the hover delay.
TEST_F(PopupControlsTest, RestingOnASubmenuItemOpensTheSubmenu)
{
    ASSERT_NO_FATAL_FAILURE(MakeForegroundBar());
    CXTPControlPopup* control = AddPopupControl(xtpControlPopup, L"Menu", {ID_TEST_PLAIN});
    ASSERT_NE(nullptr, control);
    auto* item = static_cast<CXTPControlPopup*>(control->GetSubBar()->GetControls()->Add(xtpControlPopup, 0));
    ASSERT_NE(nullptr, item);
    item->SetCaption(L"More");
    FillPopup(item->GetSubBar(), {ID_TEST_RENAMED});

    ASSERT_TRUE(ClickAt(ScreenPointOf(control)));
    ASSERT_TRUE(PumpUntil([&] { return ShownPopups().size() == 1; }));
    const ULONGLONG moved = ::GetTickCount64();
    ASSERT_TRUE(MovePointerTo(ScreenPointOf(item)));
    ASSERT_TRUE(PumpUntil([&] { return ShownPopups().size() == 2; }));
    EXPECT_GE(::GetTickCount64() - moved, 250u) << "opened after the hover delay, not at once";
    EXPECT_TRUE(item->IsPopupOpen());
    EXPECT_EQ(item->GetSubBar(), TopPopup());
    CRect menuRect;
    control->GetSubBar()->GetWindowRect(&menuRect);
    CRect subRect;
    TopPopup()->GetWindowRect(&subRect);
    EXPECT_GE(subRect.left, menuRect.right - 8) << "beside the menu";
    CXTPCommandBars::EndAllTracking();
    PumpPending();
}

// In a menu, a press on a split item's command part opens nothing and the release executes it;
// a click on its arrow part executes nothing.
TEST_F(PopupControlsTest, SplitItemInAMenuExecutesOnReleaseOverItsCommandPartOnly)
{
    ASSERT_NO_FATAL_FAILURE(MakeForegroundBar());
    CXTPControlPopup* control = AddPopupControl(xtpControlPopup, L"Menu", {ID_TEST_CHECKED});
    ASSERT_NE(nullptr, control);
    auto* split = static_cast<CXTPControlPopup*>(
        control->GetSubBar()->GetControls()->Add(xtpControlSplitButtonPopup, ID_TEST_PLAIN));
    ASSERT_NE(nullptr, split);
    split->SetCaption(L"Split");
    FillPopup(split->GetSubBar(), {ID_TEST_RENAMED});

    ASSERT_TRUE(ClickAt(ScreenPointOf(control)));
    ASSERT_TRUE(PumpUntil([&] { return ShownPopups().size() == 1; }));
    ASSERT_TRUE(MovePointerTo(ScreenPointOf(split, 6)));
    ASSERT_TRUE(PressButton(MouseButton::Left, true));
    EXPECT_FALSE(PumpUntil([&] { return ShownPopups().size() == 2; }, 700)) << "the press opened the submenu";
    ASSERT_TRUE(PressButton(MouseButton::Left, false));
    EXPECT_TRUE(PumpUntil([&] { return frame->CommandCount(ID_TEST_PLAIN) == 1; }));
    PumpPending();
    EXPECT_TRUE(ShownPopups().empty()) << "executing closed the menu";

    frame->events.clear();
    ASSERT_TRUE(ClickAt(ScreenPointOf(control)));
    ASSERT_TRUE(PumpUntil([&] { return ShownPopups().size() == 1; }));
    ASSERT_TRUE(ClickAt(ScreenPointOf(split, -3)));
    EXPECT_TRUE(PumpUntil([&] { return ShownPopups().size() == 2; })) << "the arrow part opens the submenu";
    PumpPending();
    EXPECT_EQ(0u, frame->CommandCount(ID_TEST_PLAIN));
    CXTPCommandBars::EndAllTracking();
    PumpPending();
}

// Enter on a split item whose enabled value is 5 (only the drop-down works) opens its submenu;
// on an ordinary one it executes. Value 4 (the drop-down disabled) keeps the popup shut.
TEST_F(PopupControlsTest, SplitButtonEnabledValuesDecideWhatTheKeyboardAndTheArrowDo)
{
    struct Case {
        const char* name;
        int enabled;
        size_t expectedPopups;    // shown at most after Enter
        size_t expectedCommands;
    };
    const Case cases[] = {
        {"drop-down only", xtpSplitCommandDisabled, 2, 0},
        {"enabled", 1, 1, 1},
    };
    ASSERT_NO_FATAL_FAILURE(MakeForegroundBar());
    CXTPPopupBar* menu = CXTPCommandBars::CreatePopupBar(frame->GetCommandBars());
    ASSERT_NE(nullptr, menu);
    auto* split = static_cast<CXTPControlPopup*>(menu->GetControls()->Add(xtpControlSplitButtonPopup, ID_TEST_PLAIN));
    ASSERT_NE(nullptr, split);
    split->SetCaption(L"Split");
    // The command's update handler would set the enabled value back to 1.
    split->SetFlags(split->GetFlags() | xtpFlagManualUpdate);
    FillPopup(split->GetSubBar(), {ID_TEST_RENAMED});
    const POINT at = FramePoint(40, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->events.clear();
        split->SetEnabled(c.enabled);
        size_t mostPopups = 0;
        CXTPCommandBar* top = nullptr;
        // Executing ends the run by itself; an open submenu is closed from here.
        InputScript script({WaitForPopups(1), Keys({VK_DOWN, VK_RETURN}), [&] {
                                mostPopups = std::max(mostPopups, ShownPopups().size());
                                if (ShownPopups().size() < 2)
                                    return false;
                                top = TopPopup();
                                CXTPCommandBars::EndAllTracking();
                                return true;
                            }});
        CXTPCommandBars::RunPopupBar(menu, 0, at.x, at.y, frame);
        PumpPending();
        EXPECT_EQ(c.expectedPopups, std::max<size_t>(mostPopups, 1));
        if (c.expectedPopups == 2) {
            EXPECT_EQ(split->GetSubBar(), top);
        }
        EXPECT_EQ(c.expectedCommands, frame->CommandCount(ID_TEST_PLAIN));
    }
    menu->InternalRelease();

    // On the bar, value 4 refuses to open, by call and by a click on the arrow.
    CXTPControlPopup* onBar = AddPopupControl(xtpControlSplitButtonPopup, L"Split", {ID_TEST_RENAMED}, ID_TEST_CHECKED);
    ASSERT_NE(nullptr, onBar);
    onBar->SetEnabled(xtpSplitDropDownDisabled);
    EXPECT_FALSE(onBar->SetPopupOpen(TRUE));
    EXPECT_FALSE(onBar->IsPopupOpen());
    ASSERT_TRUE(ClickAt(ScreenPointOf(onBar, -3)));
    EXPECT_FALSE(PumpUntil([&] { return !ShownPopups().empty(); }, 500));
    onBar->SetEnabled(1);
    // Its command part runs through the press loop and opens nothing.
    ASSERT_TRUE(ClickAt(ScreenPointOf(onBar, 4)));
    EXPECT_TRUE(PumpUntil([&] { return frame->CommandCount(ID_TEST_CHECKED) == 1; }));
    EXPECT_TRUE(ShownPopups().empty());
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_TRUE(onBar->SetPopupOpen(TRUE)) << "with the drop-down enabled it opens";
    CXTPCommandBars::EndAllTracking();
    onBar->SetPopupOpen(FALSE);
    PumpPending();
}

// Executing a command that an adaptive menu hides marks it used.
TEST_F(PopupControlsTest, ExecutingAHiddenCommandOfAnAdaptiveMenuMarksItUsed)
{
    ASSERT_NO_FATAL_FAILURE(MakeForegroundBar());
    CXTPCommandBars* commandBars = frame->GetCommandBars();
    CXTPCommandBarsOptions* options = commandBars->GetCommandBarsOptions();
    options->bAlwaysShowFullMenus = FALSE;
    options->bShowFullAfterDelay = FALSE;
    options->m_mapHiddenCommands.SetAt(ID_TEST_CHECKED, TRUE);
    CXTPControlPopup* control = AddPopupControl(xtpControlPopup, L"Menu", {ID_TEST_PLAIN, ID_TEST_CHECKED});
    ASSERT_NE(nullptr, control);
    CXTPControl* hidden = control->GetSubBar()->GetControl(1);
    ASSERT_TRUE(commandBars->IsCommandHidden(ID_TEST_CHECKED));

    ASSERT_TRUE(ClickAt(ScreenPointOf(control)));
    ASSERT_TRUE(PumpUntil([&] { return ShownPopups().size() == 1; }));
    auto* popup = static_cast<CXTPPopupBar*>(control->GetSubBar());
    EXPECT_TRUE(popup->HasHiddenItems());
    EXPECT_FALSE(hidden->IsVisible());
    // The bar's full-menus delay ends (its timer, sent rather than waited for): the open
    // submenu shows its rarely used items.
    bar->SendMessage(WM_TIMER, XTP_TID_EXPANDED_POPUP);
    ASSERT_TRUE(PumpUntil([&] { return popup->IsExpanded() && hidden->IsVisible(); }));
    ASSERT_TRUE(ClickAt(ScreenPointOf(hidden)));
    EXPECT_TRUE(PumpUntil([&] { return frame->CommandCount(ID_TEST_CHECKED) == 1; }))
        << "enabled " << hidden->GetEnabled() << ", popups shown " << ShownPopups().size();
    EXPECT_FALSE(commandBars->IsCommandHidden(ID_TEST_CHECKED)) << "marked used";
    PumpPending();
}

// The full-menus delay expands the open submenu only while the pointer rests on its control: a
// user who went on into the submenu (or elsewhere) keeps the short menu until the pointer is back.
TEST_F(PopupControlsTest, TheFullMenusDelayExpandsOnlyWithThePointerOnTheOpenControl)
{
    ASSERT_NO_FATAL_FAILURE(MakeForegroundBar());
    CXTPCommandBarsOptions* options = frame->GetCommandBars()->GetCommandBarsOptions();
    options->bAlwaysShowFullMenus = FALSE;
    options->bShowFullAfterDelay = FALSE;
    options->m_mapHiddenCommands.SetAt(ID_TEST_CHECKED, TRUE);
    CXTPControlPopup* control = AddPopupControl(xtpControlPopup, L"Menu", {ID_TEST_PLAIN, ID_TEST_CHECKED});
    ASSERT_NE(nullptr, control);
    ASSERT_TRUE(ClickAt(ScreenPointOf(control)));
    ASSERT_TRUE(PumpUntil([&] { return ShownPopups().size() == 1; }));
    auto* popup = static_cast<CXTPPopupBar*>(control->GetSubBar());
    ASSERT_TRUE(popup->HasHiddenItems());

    // On the submenu's first item: the control stays hot and open, the pointer is off it.
    const POINT inSubmenu = ScreenPointOf(popup->GetControl(0));
    ASSERT_TRUE(WaitWithPointerAt(inSubmenu, [&] {
        POINT at = {};
        return ::GetCursorPos(&at) && at.x == inSubmenu.x && at.y == inSubmenu.y &&
               ::WindowFromPoint(at) == popup->GetSafeHwnd();
    }));
    PumpPending();
    ASSERT_EQ(control->GetIndex(), bar->GetHotIndex());
    ASSERT_EQ(control->GetIndex(), bar->GetPopupedIndex());
    bar->SendMessage(WM_TIMER, XTP_TID_EXPANDED_POPUP);
    PumpPending();
    EXPECT_FALSE(popup->IsExpanded()) << "the pointer is in the submenu, not on its control";

    // Back on the control: the next delay expands it.
    ASSERT_TRUE(WaitWithPointerAt(ScreenPointOf(control), [&] { return bar->GetHotIndex() == control->GetIndex(); }));
    ASSERT_EQ(control->GetIndex(), bar->GetPopupedIndex());
    bar->SendMessage(WM_TIMER, XTP_TID_EXPANDED_POPUP);
    EXPECT_TRUE(PumpUntil([&] { return popup->IsExpanded() == TRUE; }));
    CXTPCommandBars::EndAllTracking();
    PumpPending();
}

// ---- copies, factory and menu import ----------------------------------------------------------------------

// A plain copy shares the popup bar (one more reference, alive until both controls are gone); a
// recursive copy gets a clone of its own with equal controls.
TEST_F(PopupControlsTest, CopiesShareOrCloneThePopupBar)
{
    ASSERT_NO_FATAL_FAILURE(MakeBar({}));
    CXTPControlPopup* original = AddPopupControl(xtpControlPopup, L"Menu", {ID_TEST_PLAIN, ID_TEST_CHECKED});
    ASSERT_NE(nullptr, original);
    CXTPCommandBar* shared = original->GetSubBar();
    const LONG before = shared->m_dwRef;

    CXTPControl* plain = original->Clone(FALSE);
    ASSERT_TRUE(plain->IsKindOf(RUNTIME_CLASS(CXTPControlPopup)));
    EXPECT_EQ(shared, plain->GetSubBar());
    EXPECT_EQ(before + 1, shared->m_dwRef);

    CXTPControl* deep = original->Clone(TRUE);
    ASSERT_NE(nullptr, deep->GetSubBar());
    EXPECT_NE(shared, deep->GetSubBar());
    EXPECT_EQ(1, deep->GetSubBar()->m_dwRef) << "the copy holds the only reference on its clone";
    EXPECT_EQ(2, deep->GetSubBar()->GetControlCount());
    EXPECT_TRUE(deep->IsEqual(original));
    EXPECT_EQ(before + 1, shared->m_dwRef) << "cloning took no reference on the original's bar";

    // The original goes; the shared bar lives on with the plain copy.
    bar->GetControls()->Remove(original);
    EXPECT_EQ(before, shared->m_dwRef);
    EXPECT_EQ(2, plain->GetSubBar()->GetControlCount());
    plain->InternalRelease();
    deep->InternalRelease();
}

// A popup cannot be dropped into itself: its own bar and bars inside it are refused, and a popup
// control dragged over a control of its own submenu shares its popup chain.
TEST_F(PopupControlsTest, DropTargetsInsideTheDraggedPopupAreRefused)
{
    ASSERT_NO_FATAL_FAILURE(MakeBar({}));
    CXTPControlPopup* outer = AddPopupControl(xtpControlPopup, L"Outer", {ID_TEST_PLAIN});
    CXTPControlPopup* other = AddPopupControl(xtpControlPopup, L"Other", {ID_TEST_PLAIN});
    ASSERT_TRUE(outer && other);
    auto* inner = static_cast<CXTPControlPopup*>(outer->GetSubBar()->GetControls()->Add(xtpControlPopup, 0));
    ASSERT_NE(nullptr, inner);
    CXTPControlButton plainButton;

    int effect = 0;
    struct Case {
        const char* name;
        CXTPCommandBar* target;
        BOOL expected;
    };
    const Case drops[] = {
        {"its own popup", outer->GetSubBar(), FALSE},
        {"a submenu inside it", inner->GetSubBar(), FALSE},
        {"the bar it sits on", bar, TRUE},
        {"another popup", other->GetSubBar(), TRUE},
    };
    for (const Case& c : drops) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, outer->CanDropOnBar(c.target, CPoint(0, 0), effect));
    }
    EXPECT_TRUE(outer->SharesPopupWith(inner));
    EXPECT_FALSE(inner->SharesPopupWith(outer));
    EXPECT_FALSE(outer->SharesPopupWith(other));
    EXPECT_FALSE(outer->SharesPopupWith(&plainButton));

    // A menu that holds itself again (possible after customizing) still gives an answer.
    inner->SetCommandBar(outer->GetSubBar());
    EXPECT_FALSE(outer->SharesPopupWith(other));
    inner->SetCommandBar(nullptr);
}

// The factory gives types 2 to 4 a popup control with a popup bar; with a command id the menu
// resource of that id fills it and names the control. Menu import gives a submenu item a popup bar
// of its own built from the submenu.
TEST_F(PopupControlsTest, FactoryAndMenuImportMakePopupControlsWithTheirBars)
{
    ASSERT_NO_FATAL_FAILURE(MakeBar({}));
    for (int type : {xtpControlPopup, xtpControlButtonPopup, xtpControlSplitButtonPopup}) {
        SCOPED_TRACE(type);
        CXTPControl* control = bar->GetControls()->Add(type, 0);
        ASSERT_NE(nullptr, control);
        EXPECT_TRUE(control->IsKindOf(RUNTIME_CLASS(CXTPControlPopup)));
        EXPECT_EQ(type, control->GetType());
        ASSERT_NE(nullptr, control->GetSubBar());
        EXPECT_TRUE(control->GetSubBar()->IsKindOf(RUNTIME_CLASS(CXTPPopupBar)));
    }
    CXTPControl* tools = bar->GetControls()->Add(xtpControlPopup, IDR_POPUP_TEST_TOOLS);
    ASSERT_NE(nullptr, tools);
    EXPECT_STREQ(L"&Tools", tools->GetOwnCaption().GetString());
    ASSERT_NE(nullptr, tools->GetSubBar());
    EXPECT_EQ(2, tools->GetSubBar()->GetControlCount());
    EXPECT_EQ(static_cast<int>(ID_TEST_HIDDEN), tools->GetSubBar()->GetControl(1)->GetID());

    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_POPUP_TEST_MENU));
    CXTPPopupBar* popup = CXTPCommandBars::CreatePopupBar(frame->GetCommandBars());
    ASSERT_TRUE(popup->BuildFromMenu(menu.GetSubMenu(0), TRUE));
    ASSERT_EQ(3, popup->GetControlCount());
    CXTPControl* more = popup->GetControl(2);
    EXPECT_TRUE(more->IsKindOf(RUNTIME_CLASS(CXTPControlPopup)));
    EXPECT_TRUE(more->GetBeginGroup());
    ASSERT_NE(nullptr, more->GetSubBar());
    EXPECT_STREQ(L"More", more->GetSubBar()->GetTitle().GetString());
    ASSERT_EQ(2, more->GetSubBar()->GetControlCount());
    EXPECT_EQ(static_cast<int>(ID_TEST_MANUAL), more->GetSubBar()->GetControl(1)->GetID());
    popup->InternalRelease();
}

// A popup control without a popup bar is a plain button: it executes.
TEST_F(PopupControlsTest, PopupControlWithoutBarExecutesLikeAButton)
{
    ASSERT_NO_FATAL_FAILURE(MakeForegroundBar());
    auto* control = static_cast<CXTPControlPopup*>(bar->GetControls()->Add(xtpControlButtonPopup, ID_TEST_PLAIN));
    ASSERT_NE(nullptr, control);
    control->SetCommandBar(nullptr);
    control->SetCaption(L"Bare");
    bar->RecalcLayout();
    bar->UpdateWindow();
    ASSERT_TRUE(ClickAt(ScreenPointOf(control)));
    EXPECT_TRUE(PumpUntil([&] { return frame->CommandCount(ID_TEST_PLAIN) == 1; }));
    EXPECT_FALSE(control->SetPopupOpen(TRUE));
    control->ActivateByKeyboardTip();
    EXPECT_EQ(2u, frame->CommandCount(ID_TEST_PLAIN));
}

// A popup control saves its popup bar by the bar's id ("CommandBarId") and keeps the id it loads
// until the bars are all there; without a bar nothing is written.
TEST_F(PopupControlsTest, CommandBarIdIsSavedAndKeptPendingWhenLoaded)
{
    CString path;
    path.Format(L"Software\\TarnwickTests\\PopupExchange-%lu", ::GetCurrentProcessId());
    HKEY raw = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw,
                                               nullptr));
    UniqueRegKey key(raw);
    struct Case {
        const char* name;
        int barId;       // 0: the control has no popup bar
        DWORD stored;    // what the registry holds afterwards (0: no value)
    };
    const Case cases[] = {{"with a bar", 7, 7}, {"without a bar", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::RegDeleteTreeW(raw, L"Control");
        CXTPControlPopup* saved = CXTPControlPopup::CreateControlPopup(xtpControlPopup);
        if (c.barId) {
            CXTPPopupBar* popup = CXTPCommandBars::CreatePopupBar(nullptr);
            ASSERT_NE(nullptr, popup);
            popup->SetBarID(c.barId);
            saved->SetCommandBar(popup);
            popup->InternalRelease();
        }
        {
            CXTPPropExchangeRegistry store(FALSE, raw, L"Control");
            saved->ExchangeProperties(&store);
        }
        DWORD value = 0;
        DWORD size = sizeof(value);
        const LSTATUS read =
            ::RegGetValueW(raw, L"Control", L"CommandBarId", RRF_RT_REG_DWORD, nullptr, &value, &size);
        EXPECT_EQ(c.stored, read == ERROR_SUCCESS ? value : 0u);

        CXTPControlPopup* loaded = CXTPControlPopup::CreateControlPopup(xtpControlPopup);
        {
            CXTPPropExchangeRegistry load(TRUE, raw, L"Control");
            loaded->ExchangeProperties(&load);
        }
        EXPECT_EQ(c.barId, loaded->GetPendingBarId());
        EXPECT_EQ(nullptr, loaded->GetSubBar());
        saved->InternalRelease();
        loaded->InternalRelease();
    }
    ::RegDeleteTreeW(HKEY_CURRENT_USER, path);
}

// The first command-UI update of a popup opened by a click lets go of the bar that holds its
// control (its last owner): the bar that opened the popup reads nothing of itself once the popup
// is open and its own hold is the last one (the heap check crashes on a read of the freed bar).
TEST_F(PopupControlsTest, Bug_ABarReleasedWhileItsPopupOpensIsNotTouchedAfterwards)
{
    auto* releasing = new CReleasingFrame;
    ASSERT_NO_FATAL_FAILURE(MakeBar({}, releasing));
    frame->GetCommandBars()->GetCommandBarsOptions()->animationType = xtpAnimateNone;
    frame->GetCommandBars()->GetCommandBarsOptions()->bShowFullAfterDelay = TRUE;
    ASSERT_TRUE(BringToForeground(frame->m_hWnd));
    CXTPControlPopup* control = AddPopupControl(xtpControlPopup, L"Menu", {ID_TEST_PLAIN, ID_TEST_NO_HANDLER});
    ASSERT_NE(nullptr, control);
    const HWND barWindow = bar->GetSafeHwnd();
    const POINT centre = CentreOf(0);
    releasing->release = [&] {
        CXTPCommandBar* last = bar;
        bar = nullptr;
        last->InternalRelease();
    };
    ASSERT_TRUE(ClickClient(barWindow, centre));
    EXPECT_TRUE(PumpUntil([&] { return bar == nullptr; })) << "the update handler ran";
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(barWindow); })) << "the bar went with its last reference";
    CXTPCommandBars::EndAllTracking();
    PumpPending();
}
