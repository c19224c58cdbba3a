// The owner's worst answers, run rather than read: for every road a user takes through the panes
// (focus between groups, the selector keys, sliding out and in, a side panel shrinking and
// expanding, pins, drags with stickers, floating and docking back, tabs clicked and reordered,
// context clicks, a pane floated while another floats, the floating frames' theme changed), every
// notice the owner hears on that road is answered, in turn, with each of
// the worst answers: another layout applied, the pane closed, its whole group closed (the group
// that sent the notice goes with it), the frame closed. Whatever sent the notice must touch
// nothing that the answer ended; the program runs under the heap check, so a slip crashes it.
//
// Each case is one road with one answer. The road's first case walks it once with an owner that
// only listens, to learn which notices the road sends and how often each comes; every case then
// walks it again once per notice and coming, answering that notice the k-th time it comes (an
// animation's steps, a second float while a window floats, a frame's relayout after another's). The input is real (SendInput), given by a "hand" that a
// thread timer drives one step at a time, so that the steps also reach the modal loops of drags,
// caption buttons and sizing, which dispatch the timer.
#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneAutoHidePanel.h"
#include "toolkit/docking/XTPDockingPaneContext.h"
#include "toolkit/docking/XTPDockingPaneKeyboardHook.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPaneMiniWnd.h"
#include "toolkit/docking/XTPDockingPanePaintManager.h"
#include "toolkit/docking/XTPDockingPaneSidePanel.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"
#include "toolkit/docking/XTPTabManager.h"

#include "framework/window/Document.h"
#include "framework/window/FrameWnd.h"
#include "framework/window/View.h"
#include "framework/window/WinApp.h"

#include "PaneListBox.h"
#include "tests/support/GuiSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

using testsupport::PumpUntil;

namespace {

constexpr UINT WorstIdleMessage = 0x0363;    // the framework's idle update
constexpr UINT HandPeriodMs = 20;            // one step of the hand per tick

class CWorstApp : public CWinApp {
public:
    CWorstApp() : CWinApp(L"Docking worst answers") {}
};

}    // namespace

class CWorstDoc : public CDocument {
    DECLARE_DYNCREATE(CWorstDoc)
};
IMPLEMENT_DYNCREATE(CWorstDoc, CDocument)

class CWorstView : public CView {
    DECLARE_DYNCREATE(CWorstView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CWorstView, CView)

namespace {

// A notice the owner hears: the code of message 0x2AAD and, for code 4, the action.
struct Notice {
    WPARAM code;
    int action;    // -1 for codes other than 4
    bool operator==(const Notice& other) const { return code == other.code && action == other.action; }
};

std::string NoticeName(const Notice& notice)
{
    return notice.code == XTP_DPN_ACTION ? "action " + std::to_string(notice.action)
                                         : "code " + std::to_string(notice.code);
}

// The owner: gives every pane a list box, records what it hears, and lets a test answer.
class CWorstFrame : public CFrameWnd {
public:
    CXTPDockingPaneManager manager;
    std::vector<Notice> heard;
    CString lastTitle;    // of the last pane named
    // Run after a notice is recorded, with the pane it names (null when none); it may end this
    // frame.
    std::function<void(const Notice&, CXTPDockingPane*)> onNotice;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // A lone Alt release after a shortcut would open the system menu's key mode.
        if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU && lParam == 0)
            return 0;
        if (message != XTPWM_DOCKINGPANE_NOTIFY)
            return CFrameWnd::WindowProc(message, wParam, lParam);
        Notice notice{wParam, -1};
        CXTPDockingPane* pane = nullptr;
        switch (wParam) {
        case XTP_DPN_SHOWWINDOW:
            pane = reinterpret_cast<CXTPDockingPane*>(lParam);
            AttachTestListBox(pane, m_hWnd);
            break;
        case XTP_DPN_CLOSEPANE: pane = reinterpret_cast<CXTPDockingPane*>(lParam); break;
        case XTP_DPN_ACTION: {
            auto* record = reinterpret_cast<XTP_DOCKINGPANE_ACTION*>(lParam);
            notice.action = record->action;
            pane = record->pPane;
            break;
        }
        case XTP_DPN_CONTEXTMENU: pane = reinterpret_cast<XTP_DOCKINGPANE_CLICK*>(lParam)->pPane; break;
        case XTP_DPN_RCLICK: {
            auto* node = reinterpret_cast<CXTPDockingPaneBase*>(lParam);
            if (node && node->GetType() == xtpPaneTypeTabbedContainer)
                pane = static_cast<CXTPDockingPaneTabbedContainer*>(node)->GetSelectedPane();
            else if (node && node->GetType() == xtpPaneTypeDockingPane)
                pane = static_cast<CXTPDockingPane*>(node);
            break;
        }
        default: break;
        }
        heard.push_back(notice);
        // As an application's owner does, it looks at the pane it is told about.
        if (pane)
            lastTitle = pane->GetTitle();
        if (onNotice) {
            const auto run = onNotice;    // (this frame may go with it)
            run(notice, pane);
        }
        return 0;
    }
};

enum class Answer { ApplyLayout, ClosePane, CloseGroup, CloseFrame };

const char* AnswerName(Answer answer)
{
    switch (answer) {
    case Answer::ApplyLayout: return "AppliesALayout";
    case Answer::ClosePane: return "ClosesThePane";
    case Answer::CloseGroup: return "ClosesTheGroup";
    default: return "ClosesTheFrame";
    }
}

// ---- the hand ---------------------------------------------------------------------------------

struct HandStep {
    enum Kind { Move, LeftDown, LeftUp, RightDown, RightUp, DoubleClick, Keys, Wait, Until };
    explicit HandStep(Kind k) : kind(k) {}
    Kind kind;
    CPoint point;               // screen, for the mouse steps
    std::vector<int> keys;      // for Keys: positive codes go down, negative ones come up
    DWORD ms = 0;               // for Wait
    std::function<bool()> until;    // for Until: the hand goes on once it holds (or the walk ended)
};

struct Hand {
    std::vector<HandStep> steps;
    size_t next = 0;
    DWORD waitUntil = 0;
    UINT_PTR timer = 0;
    bool Done() const { return next >= steps.size(); }
};

Hand g_hand;

void SendMouseAt(CPoint screen, DWORD event)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = static_cast<LONG>((static_cast<long long>(screen.x) * 65536 + 32768) / ::GetSystemMetrics(SM_CXSCREEN));
    input.mi.dy = static_cast<LONG>((static_cast<long long>(screen.y) * 65536 + 32768) / ::GetSystemMetrics(SM_CYSCREEN));
    input.mi.dwFlags = event | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &input, sizeof(input));
}

// Both clicks in one input batch: they carry the same time and point, so the second one is a
// double click however late the queue reads them.
void SendDoubleClickAt(CPoint screen)
{
    INPUT inputs[4]{};
    const DWORD events[4] = {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
    for (int i = 0; i < 4; ++i) {
        inputs[i].type = INPUT_MOUSE;
        inputs[i].mi.dx = static_cast<LONG>((static_cast<long long>(screen.x) * 65536 + 32768) / ::GetSystemMetrics(SM_CXSCREEN));
        inputs[i].mi.dy = static_cast<LONG>((static_cast<long long>(screen.y) * 65536 + 32768) / ::GetSystemMetrics(SM_CYSCREEN));
        inputs[i].mi.dwFlags = events[i] | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        inputs[i].mi.time = ::GetTickCount();
    }
    ::SendInput(4, inputs, sizeof(INPUT));
}

void SendKeys(const std::vector<int>& keys)
{
    std::vector<INPUT> inputs;
    for (int key : keys) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = static_cast<WORD>(key < 0 ? -key : key);
        input.ki.dwFlags = key < 0 ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    }
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// One step per tick; a Wait holds the hand for its time.
void CALLBACK HandTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_hand.Done())
        return;
    if (g_hand.waitUntil) {
        if (static_cast<LONG>(::GetTickCount() - g_hand.waitUntil) < 0)
            return;
        g_hand.waitUntil = 0;
    }
    if (g_hand.steps[g_hand.next].kind == HandStep::Until && !g_hand.steps[g_hand.next].until())
        return;
    const HandStep& step = g_hand.steps[g_hand.next++];
    switch (step.kind) {
    case HandStep::Move: SendMouseAt(step.point, 0); break;
    case HandStep::LeftDown: SendMouseAt(step.point, MOUSEEVENTF_LEFTDOWN); break;
    case HandStep::LeftUp: SendMouseAt(step.point, MOUSEEVENTF_LEFTUP); break;
    case HandStep::RightDown: SendMouseAt(step.point, MOUSEEVENTF_RIGHTDOWN); break;
    case HandStep::RightUp: SendMouseAt(step.point, MOUSEEVENTF_RIGHTUP); break;
    case HandStep::DoubleClick: SendDoubleClickAt(step.point); break;
    case HandStep::Keys: SendKeys(step.keys); break;
    case HandStep::Wait: g_hand.waitUntil = ::GetTickCount() + step.ms; break;
    case HandStep::Until: break;
    }
}

void StartHand(std::vector<HandStep> steps)
{
    g_hand.steps = std::move(steps);
    g_hand.next = 0;
    g_hand.waitUntil = 0;
    g_hand.timer = ::SetTimer(nullptr, 0, HandPeriodMs, HandTick);
}

void StopHand()
{
    if (g_hand.timer)
        ::KillTimer(nullptr, g_hand.timer);
    g_hand = Hand{};
}

HandStep MouseStep(HandStep::Kind kind, CPoint at)
{
    HandStep step{kind};
    step.point = at;
    return step;
}

// Gestures as steps.
std::vector<HandStep> Click(CPoint at)
{
    return {MouseStep(HandStep::Move, at), MouseStep(HandStep::LeftDown, at), MouseStep(HandStep::LeftUp, at)};
}
std::vector<HandStep> DoubleClick(CPoint at)
{
    return {MouseStep(HandStep::Move, at), MouseStep(HandStep::DoubleClick, at)};
}
std::vector<HandStep> RightClick(CPoint at)
{
    return {MouseStep(HandStep::Move, at), MouseStep(HandStep::RightDown, at), MouseStep(HandStep::RightUp, at)};
}
// Press at from, move in a few steps to to, release there.
std::vector<HandStep> DragTo(CPoint from, CPoint to, int moves = 6)
{
    std::vector<HandStep> steps{MouseStep(HandStep::Move, from), MouseStep(HandStep::LeftDown, from)};
    for (int i = 1; i <= moves; ++i)
        steps.push_back(MouseStep(HandStep::Move, from + CPoint((to.x - from.x) * i / moves, (to.y - from.y) * i / moves)));
    steps.push_back(MouseStep(HandStep::Move, to));
    steps.push_back(MouseStep(HandStep::LeftUp, to));
    return steps;
}
HandStep WaitMs(DWORD ms)
{
    HandStep step{HandStep::Wait};
    step.ms = ms;
    return step;
}
// Holds the hand until condition holds; it must hold too once an answer ended the walk.
HandStep UntilStep(std::function<bool()> condition)
{
    HandStep step{HandStep::Until};
    step.until = std::move(condition);
    return step;
}
HandStep MoveTo(CPoint at)
{
    return MouseStep(HandStep::Move, at);
}
HandStep KeysStep(std::vector<int> keys)
{
    HandStep step{HandStep::Keys};
    step.keys = std::move(keys);
    return step;
}
std::vector<HandStep> operator+(std::vector<HandStep> a, const std::vector<HandStep>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

CPoint CentreOnScreen(HWND window)
{
    CRect rect;
    ::GetWindowRect(window, &rect);
    return rect.CenterPoint();
}

Notice ActionNotice(int action)
{
    return {XTP_DPN_ACTION, action};
}

// ---- one walk of a road -------------------------------------------------------------------------

// A frame with pane 4000 at the left and 4001 at the bottom; the layout an owner applies has 4001
// at the top instead, so that every node on screen is released by it.
class Walk {
public:
    CWorstFrame* frame = nullptr;
    HWND site = nullptr;
    CXTPDockingPane* left = nullptr;      // valid until an answer
    CXTPDockingPane* bottom = nullptr;    // valid until an answer
    CXTPDockingPaneLayout* other = nullptr;
    CXTPDockingPaneSidePanel* sidePanel = nullptr;
    CXTPDockingPaneMiniWnd* floating = nullptr;

    bool Open()
    {
        if (!AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW))
            return false;
        auto* doc = new CWorstDoc();
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CWorstView);
        context.m_pCurrentDoc = doc;
        frame = new CWorstFrame();
        if (!frame->Create(nullptr, L"Worst answers", WS_OVERLAPPEDWINDOW, CRect(20, 20, 780, 580), nullptr, nullptr,
                           0, &context))
            return false;
        site = frame->m_hWnd;
        if (!Manager().InstallInFrame(frame))
            return false;
        left = Manager().CreatePane(4000, CRect(0, 0, 200, 120), xtpPaneDockLeft);
        bottom = Manager().CreatePane(4001, CRect(0, 0, 150, 120), xtpPaneDockBottom);
        if (!left || !bottom)
            return false;
        left->SetTitle(L"Project");
        bottom->SetTitle(L"Output");
        frame->InitialUpdateFrame(doc, TRUE);
        frame->ShowWindow(SW_SHOW);
        if (!testsupport::BringToForeground(site))
            return false;
        Idle();
        Manager().DockPane(bottom, xtpPaneDockTop);
        other = Manager().CreateLayout();
        Manager().CopyLayoutTo(other);
        Manager().DockPane(bottom, xtpPaneDockBottom);
        Idle();
        frame->RecalcLayout();
        return true;
    }
    void Close()
    {
        StopHand();
        testsupport::ReleaseHeldButtons();
        if (Alive()) {
            frame->onNotice = nullptr;
            ::DestroyWindow(site);
        }
        frame = nullptr;
        testsupport::PumpPending();
        if (other)
            other->InternalRelease();
        other = nullptr;
        AfxDeleteTempMaps();
    }
    bool Alive() const { return frame && ::IsWindow(site); }
    CXTPDockingPaneManager& Manager() { return frame->manager; }
    CXTPDockingPaneLayout* Layout() { return frame->manager.GetLayout(); }
    // What the application's idle time does: pending messages, then the idle update.
    void Idle()
    {
        testsupport::PumpPending();
        if (!Alive())
            return;
        ::SendMessageW(site, WorstIdleMessage, 0, 0);
        if (Alive())
            ::SendMessageW(Manager().m_hWnd, WorstIdleMessage, 0, 0);
        testsupport::PumpPending();
    }
    CXTPDockingPaneTabbedContainer* Holder(CXTPDockingPane* pane)
    {
        return static_cast<CXTPDockingPaneTabbedContainer*>(pane->GetContainer());
    }
    // Until the condition holds, with idle time between; false at the time-out.
    bool IdleUntil(const std::function<bool()>& condition, DWORD ms = testsupport::kGuiTimeoutMs)
    {
        return PumpUntil(
            [&] {
                Idle();
                return Alive() && condition();
            },
            ms);
    }
    CPoint ButtonOnScreen(CXTPDockingPaneBase* node, UINT id)
    {
        CXTPDockingPaneCaptionButton* button = node->FindCaptionButton(id);
        if (!button)
            return CPoint();
        IdleUntil([&] {
            ::UpdateWindow(node->GetPaneHwnd());
            return !button->GetRect().IsRectEmpty();
        });
        CPoint centre = button->GetRect().CenterPoint();
        ::ClientToScreen(node->GetPaneHwnd(), &centre);
        return centre;
    }
    // A point on a docked group's caption, clear of its buttons.
    CPoint CaptionOf(CXTPDockingPane* pane)
    {
        CRect group;
        ::GetWindowRect(Holder(pane)->m_hWnd, &group);
        return CPoint(group.left + 24, group.top + Manager().GetPaintManager()->GetCaptionHeight() / 2 + 2);
    }
    CPoint FloatingCaption()
    {
        CRect outer, client;
        ::GetWindowRect(floating->m_hWnd, &outer);
        ::GetClientRect(floating->m_hWnd, &client);
        ::MapWindowPoints(floating->m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
        return CPoint(outer.left + 24, (outer.top + client.top) / 2 + 1);
    }
    CPoint ViewCentre() { return CentreOnScreen(::GetDlgItem(site, AFX_IDW_PANE_FIRST)); }
    // The screen centre of pane's tab on its auto-hide panel.
    CPoint PanelTab(CXTPDockingPane* pane)
    {
        CXTPDockingPaneAutoHidePanel* panel = Layout()->m_wndPanels[Layout()->GetObjectSide(pane)];
        if (!panel)
            return CPoint();
        CRect client;
        ::GetClientRect(panel->m_hWnd, &client);
        for (int x = client.left; x < client.right; x += 4) {
            CPoint point(x, client.CenterPoint().y);
            if (panel->HitTestPane(point) != pane)
                continue;
            ::ClientToScreen(panel->m_hWnd, &point);
            return point + CPoint(8, 0);
        }
        return CPoint();
    }
    // The screen centre of pane's tab in its group's strip.
    CPoint GroupTab(CXTPDockingPane* pane)
    {
        CXTPDockingPaneTabbedContainer* group = Holder(pane);
        for (int i = 0; i < group->GetItemCount(); ++i) {
            if (group->GetItemPane(i) != pane)
                continue;
            CPoint tab = group->GetItem(i)->GetRect().CenterPoint();
            ::ClientToScreen(group->m_hWnd, &tab);
            return tab;
        }
        return CPoint();
    }
    bool Activate(CXTPDockingPane* pane)
    {
        Manager().ShowPane(pane, TRUE);
        return IdleUntil([&] { return Manager().GetActivePane() == pane; });
    }
    bool FloatBottom()
    {
        floating = static_cast<CXTPDockingPaneMiniWnd*>(Manager().FloatPane(bottom, CRect(420, 240, 640, 420)));
        return floating && IdleUntil([&] { return ::IsWindowVisible(floating->m_hWnd) != FALSE; });
    }
    bool HideBottom()
    {
        Manager().HidePane(bottom);
        Idle();
        frame->RecalcLayout();
        return Layout()->m_wndPanels[xtpPaneDockBottom] != nullptr && PanelTab(bottom) != CPoint();
    }
    // The bottom group out of its panel, fully, with the pointer over it.
    bool SlideBottomOut()
    {
        Manager().ShowPane(bottom, FALSE);
        if (!IdleUntil([&] { return SlidOut(xtpPaneDockBottom) && Heard(ActionNotice(13)); }))
            return false;
        return testsupport::MovePointerTo(CentreOnScreen(Holder(bottom)->m_hWnd));
    }
    bool ShowSidePanel()
    {
        sidePanel = static_cast<CXTPDockingPaneSidePanel*>(
            Manager().CreateSidePanel(bottom, xtpPaneDockRight, CRect(0, 20, 180, 260)));
        return sidePanel && IdleUntil([&] { return ::IsWindowVisible(sidePanel->m_hWnd) != FALSE; });
    }
    bool AttachBottomToLeft()
    {
        Manager().AttachPane(bottom, Holder(left));
        Idle();
        return Holder(bottom) == Holder(left) && Holder(left)->GetItemCount() == 2 &&
               IdleUntil([&] { return !Holder(left)->GetItem(0)->GetRect().IsRectEmpty(); });
    }
    // Whether the live layout's panel on side has a window out.
    bool SlidOut(int side)
    {
        CXTPDockingPaneAutoHidePanel* panel = Layout()->m_wndPanels[side];
        CXTPDockingPaneAutoHideWnd* out = panel ? panel->GetActiveWnd() : nullptr;
        return out && ::IsWindowVisible(out->m_hWnd);
    }
    bool Heard(Notice notice) const
    {
        return frame && std::find(frame->heard.begin(), frame->heard.end(), notice) != frame->heard.end();
    }
};

// A road: what it needs first, the hand's steps, and when its effect is complete (asked of a
// walk whose owner only listened; it may look up nodes afresh).
struct Road {
    const char* name;
    std::function<bool(Walk&)> arrange;
    std::function<std::vector<HandStep>(Walk&)> gesture;
    std::function<bool(Walk&)> complete;
};


const Road kRoads[] = {
    {"FocusClickedFromOneGroupIntoAnother", [](Walk& w) { return w.Activate(w.bottom); },
     [](Walk& w) { return Click(CentreOnScreen(w.left->GetChild())); },
     [](Walk& w) { return w.Manager().GetActivePane() == w.Manager().FindPaneById(4000); }},
    {"TheSelectorsKeysChooseTheNextPane",
     [](Walk& w) {
         w.Manager().SetKeyboardNavigation(xtpPaneKeyboardUseAltF7);
         return w.Activate(w.left);
     },
     [](Walk&) {
         return std::vector<HandStep>{KeysStep({VK_MENU, VK_F7, -VK_F7, -VK_MENU}), WaitMs(300),
                                      KeysStep({VK_RETURN, -VK_RETURN})};
     },
     [](Walk& w) { return w.Manager().GetActivePane() == w.Manager().FindPaneById(4001); }},
    {"TheNextPaneKeys",
     [](Walk& w) {
         w.Manager().SetKeyboardNavigation(xtpPaneKeyboardUseAltF6);
         return w.Activate(w.left);
     },
     [](Walk&) { return std::vector<HandStep>{KeysStep({VK_MENU, VK_F6, -VK_F6, -VK_MENU})}; },
     [](Walk& w) { return w.Manager().GetActivePane() == w.Manager().FindPaneById(4001); }},
    {"AnAutoHideTabClickedSlidesItsGroupOut", [](Walk& w) { return w.HideBottom(); },
     [](Walk& w) { return Click(w.PanelTab(w.bottom)); },
     [](Walk& w) { return w.Heard(ActionNotice(13)); }},
    {"ASlidOutGroupSlidesInWhenThePointerLeaves",
     [](Walk& w) { return w.HideBottom() && w.SlideBottomOut(); },
     [](Walk& w) { return std::vector<HandStep>{MoveTo(w.ViewCentre())}; },
     [](Walk& w) { return w.Heard(ActionNotice(11)) && !w.SlidOut(xtpPaneDockBottom); }},
    {"ThePinOfASlidOutGroupDocksItBack",
     [](Walk& w) { return w.HideBottom() && w.SlideBottomOut(); },
     [](Walk& w) { return Click(w.ButtonOnScreen(w.Holder(w.bottom), XTP_IDS_DOCKINGPANE_AUTOHIDE)); },
     [](Walk& w) { return w.Heard(ActionNotice(9)); }},
    {"ThePinOfADockedGroupHidesIt", [](Walk&) { return true; },
     [](Walk& w) { return Click(w.ButtonOnScreen(w.Holder(w.bottom), XTP_IDS_DOCKINGPANE_AUTOHIDE)); },
     [](Walk& w) { return w.Heard(ActionNotice(19)); }},
    {"ASidePanelPinnedOffShrinksAndExpandsUnderThePointer",
     [](Walk& w) { return w.ShowSidePanel() && w.Activate(w.left); },
     [](Walk& w) {
         CRect panel;
         ::GetWindowRect(w.sidePanel->m_hWnd, &panel);
         // Collapsed, the panel keeps the caption strip at the frame's edge.
         const CPoint strip(panel.right - 6, panel.CenterPoint().y);
         // The pin's click activates the panel's pane (the manager hears of the focus on idle);
         // then the focus goes to the left pane, since a panel that holds the focus stays at full
         // depth. (An owner that closed the left pane meanwhile leaves the view under that click,
         // which takes the focus as well.)
         const HWND site = w.site;
         const HWND panelWnd = w.sidePanel->m_hWnd;
         const CPoint leftPane = CentreOnScreen(w.left->GetChild());
         CXTPDockingPaneSidePanel* sidePanel = w.sidePanel;
         auto ended = [site, panelWnd] { return !::IsWindow(site) || !::IsWindow(panelWnd); };
         auto pinned = [ended, &w] { return ended() || (w.Heard(ActionNotice(19)) && w.Heard(ActionNotice(14))); };
         auto focusOut = [ended, panelWnd] {
             const HWND focus = ::GetFocus();
             return ended() || (focus && focus != panelWnd && !::IsChild(panelWnd, focus));
         };
         // (the panel shrinks to its strip after the pointer stayed away a while)
         auto shrunk = [ended, sidePanel, &w] {
             return ended() || w.Heard(ActionNotice(11)) || (sidePanel->IsCollapsed() && sidePanel->m_nStep == 0);
         };
         // Then the pointer comes to rest on the strip, and the panel grows back when the hover
         // time passed.
         return Click(w.ButtonOnScreen(w.sidePanel, XTP_IDS_DOCKINGPANE_AUTOHIDE)) + std::vector<HandStep>{UntilStep(pinned)} +
                Click(leftPane) +
                std::vector<HandStep>{UntilStep(focusOut), UntilStep(shrunk), MoveTo(strip), MoveTo(strip + CPoint(0, 2))};
     },
     [](Walk& w) { return w.Heard(ActionNotice(11)) && w.Heard(ActionNotice(13)); }},
    {"AGroupDraggedOverAnotherWithStickers",
     [](Walk& w) {
         w.Manager().m_bAlphaDockingContext = TRUE;
         w.Manager().m_bShowDockingContextStickers = TRUE;
         return w.Manager().m_pfnSetLayeredWindowAttributes != nullptr;
     },
     [](Walk& w) {
         // Over the left group's body, on its cross's left arrow's way, then dropped on the centre.
         const CPoint over = CentreOnScreen(w.Holder(w.left)->m_hWnd);
         return DragTo(w.CaptionOf(w.bottom), over, 8);
     },
     [](Walk& w) { return !w.Manager().GetDockingContext()->IsDragging(); }},
    {"ADockedGroupsCaptionDoubleClickedFloatsIt", [](Walk&) { return true; },
     [](Walk& w) { return DoubleClick(w.CaptionOf(w.bottom)); },
     [](Walk& w) { return w.Heard(ActionNotice(1)); }},
    {"AFloatingWindowsCaptionDoubleClickedDocksIt", [](Walk& w) { return w.FloatBottom(); },
     [](Walk& w) { return DoubleClick(w.FloatingCaption()); },
     [](Walk& w) { return w.Heard(ActionNotice(5)); }},
    {"AFloatingWindowDraggedBackOntoTheFrame", [](Walk& w) { return w.FloatBottom(); },
     [](Walk& w) {
         CRect client;
         ::GetWindowRect(w.Holder(w.left)->m_hWnd, &client);
         return DragTo(w.FloatingCaption(), CPoint(client.left + 4, client.CenterPoint().y), 8);
     },
     [](Walk& w) { return !w.Manager().GetDockingContext()->IsDragging() && ::GetCapture() == nullptr; }},
    {"ATabClicked", [](Walk& w) { return w.AttachBottomToLeft(); },
     [](Walk& w) {
         CXTPDockingPaneTabbedContainer* group = w.Holder(w.left);
         CXTPDockingPane* other = group->GetSelectedPane() == w.left ? w.bottom : w.left;
         return Click(w.GroupTab(other));
     },
     [](Walk& w) { return w.Manager().GetActivePane() != nullptr; }},
    {"ATabDraggedOntoItsNeighbour", [](Walk& w) { return w.AttachBottomToLeft(); },
     [](Walk& w) { return DragTo(w.GroupTab(w.bottom), w.GroupTab(w.left), 4); },
     [](Walk&) { return ::GetCapture() == nullptr; }},
    {"ATabDraggedOutOfItsStrip", [](Walk& w) { return w.AttachBottomToLeft(); },
     [](Walk& w) { return DragTo(w.GroupTab(w.bottom), w.GroupTab(w.bottom) + CPoint(220, -120), 8); },
     [](Walk& w) { return !w.Manager().GetDockingContext()->IsDragging() && ::GetCapture() == nullptr; }},
    // The press tells the owner of the pane under it (code 2) and the release asks for its menu.
    {"AnAutoHideTabRightClicked", [](Walk& w) { return w.HideBottom(); },
     [](Walk& w) { return RightClick(w.PanelTab(w.bottom)); },
     [](Walk& w) { return w.Heard({XTP_DPN_RCLICK, -1}); }},
    {"AGroupsCaptionRightClicked", [](Walk&) { return true; },
     [](Walk& w) { return RightClick(w.CaptionOf(w.bottom)); },
     [](Walk& w) { return w.Heard({XTP_DPN_CONTEXTMENU, -1}); }},
    {"TheCloseButtonOfADockedGroup", [](Walk&) { return true; },
     [](Walk& w) { return Click(w.ButtonOnScreen(w.Holder(w.bottom), XTP_IDS_DOCKINGPANE_CLOSE)); },
     [](Walk& w) { return w.Heard(ActionNotice(3)); }},
    // The new floating window's sizing lays the other one out, which the owner hears of.
    {"ADockedGroupFloatedWhileAnotherFloats", [](Walk& w) { return w.FloatBottom(); },
     [](Walk& w) { return DoubleClick(w.CaptionOf(w.left)); },
     [](Walk& w) {
         CXTPDockingPane* pane = w.Manager().FindPaneById(4000);
         return pane && pane->IsFloating() && w.Heard(ActionNotice(1));
     }},
    // Two windows float; the theme of their frames changes, as a menu command does.
    {"TheFloatingFramesThemeChangedWhileTwoFloat",
     [](Walk& w) {
         if (!w.FloatBottom())
             return false;
         return w.Manager().FloatPane(w.left, CRect(120, 240, 320, 420)) != nullptr &&
                w.IdleUntil([&] { return w.left->IsFloating() != FALSE; });
     },
     [](Walk& w) {
         CXTPDockingPaneManager* manager = &w.Manager();
         const HWND site = w.site;
         return std::vector<HandStep>{UntilStep([manager, site] {
                                          if (::IsWindow(site))
                                              manager->SetThemedFloatingFrames(TRUE);
                                          return true;
                                      }),
                                      WaitMs(100), UntilStep([manager, site] {
                                          if (::IsWindow(site))
                                              manager->SetTheme(2);
                                          return true;
                                      })};
     },
     [](Walk& w) { return w.Manager().IsThemedFloatingFrames() != FALSE; }},
};

void PrintTo(const Road& road, std::ostream* out)
{
    *out << road.name;
}

void PrintTo(Answer answer, std::ostream* out)
{
    *out << AnswerName(answer);
}

class DockingWorstAnswerTest : public ::testing::TestWithParam<std::tuple<Road, Answer>> {
protected:
    CWorstApp app;

    // Walks the road; with an answer, answers notice the first time it comes. Returns the
    // notices heard, in order (until the frame went).
    std::vector<Notice> WalkRoad(const Road& road, const Notice* answerAt, int coming, Answer answer, bool* answered)
    {
        int comings = 0;    // of answerAt so far
        Walk walk;
        std::vector<Notice> heard;
        if (!walk.Open()) {
            ADD_FAILURE() << "no frame";
            walk.Close();
            return heard;
        }
        if (!road.arrange(walk)) {
            ADD_FAILURE() << road.name << ": could not arrange";
            walk.Close();
            return heard;
        }
        walk.Idle();
        walk.frame->heard.clear();
        std::vector<HandStep> steps = road.gesture(walk);
        if (answerAt) {
            walk.frame->onNotice = [&walk, &heard, answerAt, coming, &comings, answer, answered](const Notice& notice,
                                                                                CXTPDockingPane* pane) {
                if (*answered || !(notice == *answerAt) || ++comings < coming)
                    return;
                *answered = true;
                heard = walk.frame->heard;
                switch (answer) {
                case Answer::ApplyLayout: walk.Manager().ApplyLayout(walk.other); break;
                case Answer::ClosePane:
                    walk.Manager().ClosePane(pane ? pane : walk.Manager().FindPaneById(4001));
                    break;
                case Answer::CloseGroup: {
                    CXTPDockingPane* named = pane ? pane : walk.Manager().FindPaneById(4001);
                    std::vector<int> ids;
                    if (auto* group = named->GetContainer()) {
                        for (CXTPDockingPaneBase* child : static_cast<CXTPDockingPaneBaseContainer*>(group)->GetPanes())
                            ids.push_back(static_cast<CXTPDockingPane*>(child)->GetID());
                    } else {
                        ids.push_back(named->GetID());
                    }
                    const HWND site = walk.site;
                    for (int id : ids) {
                        if (!::IsWindow(site))
                            break;
                        walk.Manager().ClosePane(walk.Manager().FindPaneById(id));
                    }
                    break;
                }
                case Answer::CloseFrame:
                    walk.frame = nullptr;    // deletes itself with its window
                    ::DestroyWindow(walk.site);
                    break;
                }
            };
        }
        StartHand(std::move(steps));
        // With idle time between the steps, as an application's own loop gives it: the manager
        // learns of a focus change (and tells the owner of the activation) only then.
        if (!PumpUntil([&] {
                walk.Idle();
                return g_hand.Done();
            })) {
            std::string seen;
            for (const Notice& notice : walk.Alive() ? walk.frame->heard : std::vector<Notice>{})
                seen += NoticeName(notice) + "; ";
            ADD_FAILURE() << road.name << ": the hand did not finish, held at step " << g_hand.next << " of "
                          << g_hand.steps.size() << "; heard " << seen;
        }
        if (!answerAt) {
            const bool complete = walk.IdleUntil([&] { return road.complete(walk); });
            std::string seen;
            for (const Notice& notice : walk.frame ? walk.frame->heard : std::vector<Notice>{})
                seen += NoticeName(notice) + "; ";
            EXPECT_TRUE(complete) << road.name << ": the road did not complete; heard " << seen;
            if (!complete && walk.sidePanel && walk.Alive()) {
                CRect panel;
                ::GetWindowRect(walk.sidePanel->m_hWnd, &panel);
                CPoint cursor;
                ::GetCursorPos(&cursor);
                ADD_FAILURE() << "side panel collapsed " << walk.sidePanel->IsCollapsed() << " expanded "
                              << walk.sidePanel->IsExpanded() << " step " << walk.sidePanel->m_nStep << " focus in "
                              << (::GetFocus() && (::GetFocus() == walk.sidePanel->m_hWnd || ::IsChild(walk.sidePanel->m_hWnd, ::GetFocus()))) << " cursor in " << panel.PtInRect(cursor)
                              << " capture " << ::GetCapture() << " rect " << panel.left << "," << panel.top << ","
                              << panel.right << "," << panel.bottom << " cursor " << cursor.x << "," << cursor.y;
            }
            heard = walk.frame->heard;
        } else {
            EXPECT_TRUE(PumpUntil([&] {
                walk.Idle();
                return *answered;
            })) << road.name << ": never heard " << NoticeName(*answerAt);
            // What the road still does after the answer (timers, animations, a loop ending).
            PumpUntil([&] {
                walk.Idle();
                return false;
            }, 250);
            testsupport::ReleaseHeldButtons();
            walk.Idle();
            EXPECT_EQ(::GetCapture(), nullptr) << road.name << ", " << NoticeName(*answerAt);
            if (walk.Alive()) {
                // The frame still lays out and names both panes.
                walk.frame->onNotice = nullptr;
                walk.frame->RecalcLayout();
                EXPECT_NE(walk.Manager().FindPaneById(4000), nullptr);
                EXPECT_NE(walk.Manager().FindPaneById(4001), nullptr);
            }
        }
        walk.Close();
        return heard;
    }
};

TEST_P(DockingWorstAnswerTest, Bug_EveryNoticeOfTheRoadAnsweredTheWorstWayEndsCleanly)
{
    const Road& road = std::get<0>(GetParam());
    const Answer answer = std::get<1>(GetParam());
    // A road's notices do not depend on the answer: it is walked listening once, by its first
    // case, which counts the comings of each notice.
    static std::map<std::string, std::vector<std::pair<Notice, int>>> noticesOfRoad;
    auto known = noticesOfRoad.find(road.name);
    if (known == noticesOfRoad.end()) {
        const std::vector<Notice> heard = WalkRoad(road, nullptr, 0, answer, nullptr);
        ASSERT_FALSE(HasFailure());
        std::vector<std::pair<Notice, int>> counted;
        for (const Notice& notice : heard) {
            auto at = std::find_if(counted.begin(), counted.end(), [&](const auto& c) { return c.first == notice; });
            if (at == counted.end())
                counted.emplace_back(notice, 1);
            else
                ++at->second;
        }
        known = noticesOfRoad.emplace(road.name, counted).first;
    }
    const std::vector<std::pair<Notice, int>> notices = known->second;
    ASSERT_FALSE(notices.empty()) << road.name << " sends nothing";
    std::string names;
    int walks = 0;
    for (const auto& [notice, comings] : notices) {
        names += NoticeName(notice) + " x" + std::to_string(comings) + "; ";
        walks += comings;
    }
    RecordProperty("notices", names);
    const DWORD began = ::GetTickCount();
    for (const auto& [notice, comings] : notices) {
        for (int coming = 1; coming <= comings; ++coming) {
            SCOPED_TRACE(NoticeName(notice) + ", coming " + std::to_string(coming));
            bool answered = false;
            WalkRoad(road, &notice, coming, answer, &answered);
        }
    }
    printf("[ table ] %s, %s: %zu notices, %d comings (cells); %.1f s\n", road.name, AnswerName(answer),
           notices.size(), walks, (::GetTickCount() - began) / 1000.0);
    printf("%s: notices: %s\n", road.name, names.c_str());
}

// The table runs in a few programs side by side (each has its own desktop): program part of parts
// takes every parts-th road.
#ifndef WORST_ANSWER_PARTS
#define WORST_ANSWER_PARTS 1
#define WORST_ANSWER_PART 0
#endif
std::vector<Road> RoadsOfThisProgram()
{
    std::vector<Road> roads;
    for (size_t i = 0; i < std::size(kRoads); ++i) {
        if (i % WORST_ANSWER_PARTS == WORST_ANSWER_PART)
            roads.push_back(kRoads[i]);
    }
    return roads;
}

#if WORST_ANSWER_PART == 0
// Bug: an owner that answers the old pane's deactivation by closing the pane being activated, alone
// in its group, left it stored as the active pane though it had no group any more (a closed
// pane stays in the layout, among the closed ones). A click moves the focus between the groups,
// and the groups hear of it in the layout's order: the group that gains the focus may hear first
// (the new pane's activation asks about the old one) or last (the old pane has already let go),
// so both ways are clicked.
TEST(DockingActivationAnswer, Bug_APaneClosedInTheAnswerToTheOldPanesDeactivationIsNotStoredAsActive)
{
    for (const bool toTheLeft : {false, true}) {
        SCOPED_TRACE(toTheLeft ? "from the bottom pane to the left one" : "from the left pane to the bottom one");
        CWorstApp app;
        Walk walk;
        ASSERT_TRUE(walk.Open());
        CXTPDockingPane* from = toTheLeft ? walk.bottom : walk.left;
        CXTPDockingPane* to = toTheLeft ? walk.left : walk.bottom;
        ASSERT_TRUE(walk.Activate(from));
        bool answered = false;
        walk.frame->onNotice = [&walk, &answered, to](const Notice& notice, CXTPDockingPane* pane) {
            if (answered || !(notice == ActionNotice(xtpPaneActionDeactivated)) || pane == to)
                return;
            answered = true;
            walk.Manager().ClosePane(to);
        };
        StartHand(Click(CentreOnScreen(to->GetChild())));
        EXPECT_TRUE(PumpUntil([&] {
            walk.Idle();
            return g_hand.Done() && answered;
        })) << "the old pane's deactivation never came";
        walk.Idle();
        ASSERT_TRUE(walk.Alive());
        EXPECT_EQ(nullptr, to->GetContainer()) << "the answer closed the pane";
        EXPECT_NE(to, walk.Manager().GetActivePane()) << "the closed pane was stored as active";
        walk.frame->onNotice = nullptr;
        walk.frame->RecalcLayout();
        walk.Close();
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(
    Roads, DockingWorstAnswerTest,
    ::testing::Combine(::testing::ValuesIn(RoadsOfThisProgram()), ::testing::Values(Answer::ApplyLayout, Answer::ClosePane,
                                                                      Answer::CloseGroup, Answer::CloseFrame)),
    [](const ::testing::TestParamInfo<DockingWorstAnswerTest::ParamType>& info) {
        return std::string(std::get<0>(info.param).name) + "_TheOwner" + AnswerName(std::get<1>(info.param));
    });

}    // namespace
