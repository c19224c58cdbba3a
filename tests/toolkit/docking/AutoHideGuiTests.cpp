// Panes pinned away to the frame's edges, driven by real input: the pin button, the panels'
// strips and rectangles (with a client margin), the window that slides out on hover or click,
// stays while the pointer is over it, slides back in after the pointer left (and reverses when
// it comes back), one window at a time across the panels, the owner's veto, and the window's
// edge drag.
#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneAutoHidePanel.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPanePaintManager.h"
#include "toolkit/docking/XTPDockingPaneSplitterContainer.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"
#include "toolkit/docking/XTPTabPaintManager.h"
#include "toolkit/foundation/XTPPropExchangeXMLNode.h"

#include "framework/window/Document.h"
#include "framework/window/FrameWnd.h"
#include "framework/window/View.h"
#include "framework/window/WinApp.h"

#include "PaneListBox.h"
#include "tests/support/DibCanvas.h"
#include "tests/support/GuiSupport.h"
#include "TrackerFeedback.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <vector>

using testsupport::BringToForeground;
using testsupport::ClickAt;
using testsupport::HoldLeftButtonWhile;
using testsupport::MovePointerTo;
using testsupport::PumpUntil;

namespace {

constexpr UINT AutoHideTestIdleMessage = 0x0363;    // the framework's idle update

class CAutoHideTestApp : public CWinApp {
public:
    CAutoHideTestApp() : CWinApp(L"Auto-hide Tests") {}
};

class CAutoHideTestDoc : public CDocument {
    DECLARE_DYNCREATE(CAutoHideTestDoc)
};
IMPLEMENT_DYNCREATE(CAutoHideTestDoc, CDocument)

class CAutoHideTestView : public CView {
    DECLARE_DYNCREATE(CAutoHideTestView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CAutoHideTestView, CView)

// The owner: gives every pane a list box, records the actions and vetoes collapsing on demand.
class CAutoHideTestFrame : public CFrameWnd {
public:
    CXTPDockingPaneManager manager;
    std::vector<std::pair<int, int>> actions;    // action, pane id
    std::vector<std::pair<WPARAM, int>> clicks;  // code 2 or 5, pane id (0 for none)
    CXTPDockingPaneBase* clickedContainer = nullptr;
    BOOL vetoCollapsing = FALSE;

    int Count(int action, int id) const
    {
        int count = 0;
        for (const auto& entry : actions)
            count += entry.first == action && entry.second == id ? 1 : 0;
        return count;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != XTPWM_DOCKINGPANE_NOTIFY)
            return CFrameWnd::WindowProc(message, wParam, lParam);
        if (wParam == XTP_DPN_SHOWWINDOW) {
            AttachTestListBox(reinterpret_cast<CXTPDockingPane*>(lParam), m_hWnd);
        } else if (wParam == XTP_DPN_RCLICK) {
            // As for a tab group's right press: a node, whose type says what it is.
            auto* node = reinterpret_cast<CXTPDockingPaneBase*>(lParam);
            const bool pane = node && node->GetType() == xtpPaneTypeDockingPane;
            clicks.push_back({wParam, pane ? static_cast<CXTPDockingPane*>(node)->GetID() : -1});
        } else if (wParam == XTP_DPN_CONTEXTMENU) {
            auto* record = reinterpret_cast<XTP_DOCKINGPANE_CLICK*>(lParam);
            clicks.push_back({wParam, record->pPane ? record->pPane->GetID() : 0});
            clickedContainer = record->pContainer;
        } else if (wParam == XTP_DPN_ACTION) {
            auto* record = reinterpret_cast<XTP_DOCKINGPANE_ACTION*>(lParam);
            actions.push_back({record->action, record->pPane ? record->pPane->GetID() : 0});
            if (record->action == 10 && vetoCollapsing)
                record->bCancel = TRUE;
        }
        return 0;
    }
};

CRect AutoHideRectIn(HWND parent, HWND child)
{
    CRect rect;
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

class AutoHideTest : public ::testing::Test {
protected:
    CAutoHideTestApp app;
    CAutoHideTestFrame* frame = nullptr;
    CXTPDockingPane* left = nullptr;
    CXTPDockingPane* bottom = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
        auto* doc = new CAutoHideTestDoc();
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CAutoHideTestView);
        context.m_pCurrentDoc = doc;
        frame = new CAutoHideTestFrame();
        ASSERT_TRUE(frame->Create(nullptr, L"Auto-hide tests", WS_OVERLAPPEDWINDOW, CRect(20, 20, 840, 640), nullptr,
                                  nullptr, 0, &context));
        ASSERT_TRUE(frame->manager.InstallInFrame(frame));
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
        testsupport::PumpPending();
        AfxDeleteTempMaps();
    }
    void Idle()
    {
        testsupport::PumpPending();
        frame->SendMessage(AutoHideTestIdleMessage);
        frame->manager.SendMessage(AutoHideTestIdleMessage);
    }
    CXTPDockingPaneLayout* Layout() const { return frame->manager.GetLayout(); }
    CXTPDockingPaneAutoHidePanel* Panel(int side) const { return Layout()->m_wndPanels[side]; }
    CXTPDockingPaneTabbedContainer* Holder(CXTPDockingPane* pane) const
    {
        return static_cast<CXTPDockingPaneTabbedContainer*>(pane->GetContainer());
    }
    HWND View() const { return ::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST); }
    // The screen centre of pane's tab on its panel.
    CPoint TabOnScreen(CXTPDockingPane* pane) const
    {
        CXTPDockingPaneAutoHidePanel* panel = Panel(frame->manager.GetLayout()->GetObjectSide(pane));
        const auto& groups = panel->GetTabGroups();
        for (int i = 0; i < groups.GetSize(); ++i) {
            for (int j = 0; j < groups.GetAt(i)->GetItemCount(); ++j) {
                CXTPTabManagerItem* item = groups.GetAt(i)->GetItem(j);
                if (reinterpret_cast<CXTPDockingPane*>(item->GetData()) == pane) {
                    CPoint centre = item->GetRect().CenterPoint();
                    ::ClientToScreen(panel->m_hWnd, &centre);
                    return centre;
                }
            }
        }
        ADD_FAILURE() << "no tab for pane " << pane->GetID();
        return CPoint();
    }
    // The window out of side's panel once it is fully out (its rectangle at full size).
    CXTPDockingPaneAutoHideWnd* WaitFullyOut(int side)
    {
        CXTPDockingPaneAutoHideWnd* out = nullptr;
        const bool reached = PumpUntil([&] {
            out = Panel(side) ? Panel(side)->GetActiveWnd() : nullptr;
            return out && out->m_hWnd && ::IsWindowVisible(out->m_hWnd) &&
                   AutoHideRectIn(frame->m_hWnd, out->m_hWnd) == out->GetFullRect();
        });
        EXPECT_TRUE(reached) << "no window fully out of panel " << side;
        return reached ? out : nullptr;
    }
    CPoint ViewCentre() const
    {
        CRect rect;
        ::GetWindowRect(View(), &rect);
        return rect.CenterPoint();
    }
    void ClickPin(CXTPDockingPaneTabbedContainer* holder)
    {
        CXTPDockingPaneCaptionButton* pin = holder->FindCaptionButton(XTP_IDS_DOCKINGPANE_AUTOHIDE);
        ASSERT_NE(pin, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return !pin->GetRect().IsRectEmpty(); }));
        CPoint point = pin->GetRect().CenterPoint();
        ::ClientToScreen(holder->m_hWnd, &point);
        ASSERT_TRUE(ClickAt(point));
    }
};

TEST_F(AutoHideTest, PinsHideTheGroupsIntoPanelStripsAroundTheClientMargin)
{
    frame->manager.m_nClientMargin = 5;
    ClickPin(Holder(bottom));
    ASSERT_TRUE(PumpUntil([&] { return bottom->IsHidden(); }));
    ClickPin(Holder(left));
    ASSERT_TRUE(PumpUntil([&] { return left->IsHidden(); }));
    EXPECT_EQ(frame->Count(18, 4001), 1);
    EXPECT_EQ(frame->Count(19, 4001), 1);
    EXPECT_EQ(frame->Count(19, 4000), 1);
    Idle();
    frame->RecalcLayout();

    ASSERT_NE(Panel(xtpPaneDockLeft), nullptr);
    ASSERT_NE(Panel(xtpPaneDockBottom), nullptr);
    EXPECT_EQ(Panel(xtpPaneDockRight), nullptr);
    EXPECT_EQ(Layout()->GetObjectSide(bottom), xtpPaneDockBottom);
    EXPECT_EQ(Layout()->GetObjectSide(left), xtpPaneDockLeft);

    // The left panel runs the full height, the bottom one what is left of the width; the view
    // keeps the margin inside both.
    CRect client;
    frame->GetClientRect(&client);
    const int S = Panel(xtpPaneDockLeft)->GetPanelSize();
    ASSERT_GT(S, 0);
    const int W = client.Width();
    const int H = client.Height();
    EXPECT_EQ(AutoHideRectIn(frame->m_hWnd, Panel(xtpPaneDockLeft)->m_hWnd), CRect(0, 0, S, H));
    EXPECT_EQ(AutoHideRectIn(frame->m_hWnd, Panel(xtpPaneDockBottom)->m_hWnd), CRect(S, H - S, W, H));
    EXPECT_EQ(AutoHideRectIn(frame->m_hWnd, View()), CRect(S + 5, 5, W - 5, H - S - 5));
    EXPECT_EQ(Layout()->m_pClient->GetPaneWindowRect(), CRect(S + 5, 5, W - 5, H - S - 5));
    EXPECT_FALSE(::IsWindowVisible(Holder(bottom)->m_hWnd));

    // The groups' tabs: one each, the bottom one after the margin, no scroll buttons.
    const auto& groups = Panel(xtpPaneDockBottom)->GetTabGroups();
    ASSERT_EQ(groups.GetSize(), 1);
    EXPECT_EQ(groups.GetAt(0)->GetItemCount(), 1);
    EXPECT_EQ(groups.GetAt(0)->GetItem(0)->GetRect().left >= 5, true);
    EXPECT_FALSE(Panel(xtpPaneDockBottom)->GetNavigateButtons()[0]->IsVisible());

    // Hiding a pane that is hidden already only collapses; it makes no second group.
    frame->manager.HidePaneById(4001);
    frame->RecalcLayout();
    EXPECT_EQ(Panel(xtpPaneDockBottom)->GetTabGroups().GetSize(), 1);
}

TEST_F(AutoHideTest, ThePinOfASlidOutGroupDocksItBackWhereItWas)
{
    Idle();
    frame->RecalcLayout();
    CXTPDockingPaneTabbedContainer* docked = Holder(bottom);
    const CRect before = AutoHideRectIn(frame->m_hWnd, docked->m_hWnd);
    ClickPin(docked);
    ASSERT_TRUE(PumpUntil([&] { return bottom->IsHidden(); }));
    Idle();
    frame->RecalcLayout();

    ASSERT_TRUE(ClickAt(TabOnScreen(bottom)));
    ASSERT_NE(WaitFullyOut(xtpPaneDockBottom), nullptr);
    ClickPin(Holder(bottom));
    ASSERT_TRUE(PumpUntil([&] { return !bottom->IsHidden(); }));
    Idle();
    frame->RecalcLayout();

    EXPECT_EQ(Layout()->GetObjectSide(bottom), xtpPaneDockBottom);
    EXPECT_TRUE(::IsWindowVisible(Holder(bottom)->m_hWnd));
    EXPECT_EQ(AutoHideRectIn(frame->m_hWnd, Holder(bottom)->m_hWnd), before);
    EXPECT_TRUE(Panel(xtpPaneDockBottom) == nullptr || Panel(xtpPaneDockBottom)->GetTabGroups().GetSize() == 0);
}

// A group of two panes slid out: the window's limits are those of the pane it shows, so each
// pane's own minimum height holds while it is out, not the larger one of the other pane.
TEST_F(AutoHideTest, TheWindowOutTakesTheLimitsOfThePaneItShows)
{
    CXTPDockingPane* second = frame->manager.CreatePane(4002, CRect(0, 0, 150, 120), xtpPaneDockBottom);
    ASSERT_NE(second, nullptr);
    frame->manager.AttachPane(second, bottom);
    bottom->SetMinTrackSize(CSize(0, 40));
    second->SetMinTrackSize(CSize(0, 200));
    frame->manager.HidePane(Holder(bottom));
    Idle();
    frame->RecalcLayout();
    ASSERT_TRUE(bottom->IsHidden() && second->IsHidden());
    LONG minimum[2] = {};
    CXTPDockingPane* panes[2] = {bottom, second};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(panes[i]->GetID());
        ASSERT_TRUE(ClickAt(TabOnScreen(panes[i])));
        CXTPDockingPaneAutoHideWnd* out = nullptr;
        ASSERT_TRUE(PumpUntil([&] {
            out = WaitFullyOut(xtpPaneDockBottom);
            return out && out->GetContainer()->GetSelectedPane() == panes[i];
        }));
        MINMAXINFO info{};
        out->GetMinMaxInfo(&info, FALSE);
        minimum[i] = info.ptMinTrackSize.y;
        Panel(xtpPaneDockBottom)->CloseSlideOut(FALSE);
        Idle();
    }
    // The same caption and strip around both: the difference is the panes' own.
    EXPECT_EQ(minimum[1] - minimum[0], 160);
    EXPECT_GE(minimum[0], 40);
}

// A group out of its auto-hide panel shows the pin lying (the pinned form: pressing it pins the
// group back), a docked group the pin upright; the glyph's pixels are the ones the pin's form
// draws around the button's centre.
TEST_F(AutoHideTest, Bug_ASlidOutGroupsPinLiesWhereADockedGroupsStandsUpright)
{
    auto pinPixels = [&](CXTPDockingPaneTabbedContainer* holder, DWORD* state) {
        CXTPDockingPaneCaptionButton* pin = holder->FindCaptionButton(XTP_IDS_DOCKINGPANE_AUTOHIDE);
        EXPECT_NE(pin, nullptr);
        EXPECT_TRUE(PumpUntil([&] {
            Idle();
            ::UpdateWindow(holder->m_hWnd);
            return pin && !pin->GetRect().IsRectEmpty();
        }));
        *state = pin ? pin->GetState() : 0;
        const CPoint c = pin ? pin->GetRect().CenterPoint() : CPoint();
        const testsupport::RgbImage image = testsupport::CaptureClient(holder->m_hWnd);
        EXPECT_FALSE(image.IsEmpty());
        struct Pixels {
            COLORREF ground, lyingNeedle, lyingHead, lyingBar, uprightNeedle, uprightHead;
        };
        if (image.IsEmpty() || c.x < 6 || c.y < 6 || c.x + 6 > image.width || c.y + 6 > image.height)
            return Pixels{};
        // (x-4, y+3) belongs to neither form: the button's face.
        return Pixels{image.At(c.x - 4, c.y + 3), image.At(c.x - 4, c.y - 1), image.At(c.x + 3, c.y - 3),
                      image.At(c.x - 1, c.y + 2), image.At(c.x, c.y + 3),     image.At(c.x - 2, c.y - 5)};
    };

    DWORD state = 0;
    auto docked = pinPixels(Holder(bottom), &state);
    EXPECT_EQ(state, 1u);
    EXPECT_NE(docked.uprightNeedle, docked.ground) << "a docked group's pin stands upright";
    EXPECT_EQ(docked.uprightHead, docked.uprightNeedle);
    EXPECT_EQ(docked.lyingNeedle, docked.ground);

    ClickPin(Holder(bottom));
    ASSERT_TRUE(PumpUntil([&] { return bottom->IsHidden(); }));
    Idle();
    frame->RecalcLayout();
    ASSERT_TRUE(ClickAt(TabOnScreen(bottom)));
    ASSERT_NE(WaitFullyOut(xtpPaneDockBottom), nullptr);
    auto out = pinPixels(Holder(bottom), &state);
    EXPECT_EQ(state, 3u);
    EXPECT_NE(out.lyingNeedle, out.ground) << "the pin of a group out of its panel lies";
    EXPECT_EQ(out.lyingHead, out.lyingNeedle);
    EXPECT_EQ(out.lyingBar, out.lyingNeedle);
    EXPECT_EQ(out.uprightNeedle, out.ground);
    EXPECT_EQ(out.uprightHead, out.ground);
}

// The pin of a group that is out docks it back while the manager attaches its panes: the emptied
// window gives the group back at once but ends only at its destroy timer, a moment later.
TEST_F(AutoHideTest, AGroupDockedBackWhileOutLeavesItsWindowToTheDestroyTimer)
{
    Idle();
    frame->RecalcLayout();
    ClickPin(Holder(bottom));
    ASSERT_TRUE(PumpUntil([&] { return bottom->IsHidden(); }));
    Idle();
    frame->RecalcLayout();
    ASSERT_TRUE(ClickAt(TabOnScreen(bottom)));
    CXTPDockingPaneAutoHideWnd* out = WaitFullyOut(xtpPaneDockBottom);
    ASSERT_NE(out, nullptr);
    const HWND window = out->m_hWnd;

    // (the pin's command itself, with no message pumped until the checks)
    CXTPDockingPaneTabbedContainer* group = Holder(bottom);
    group->OnCaptionButtonClick(group->FindCaptionButton(XTP_IDS_DOCKINGPANE_AUTOHIDE));
    ASSERT_FALSE(bottom->IsHidden());
    EXPECT_TRUE(Panel(xtpPaneDockBottom) == nullptr || Panel(xtpPaneDockBottom)->GetActiveWnd() == nullptr);
    EXPECT_NE(::GetParent(Holder(bottom)->m_hWnd), window);
    EXPECT_TRUE(::IsWindowVisible(window));
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(window); }));
    Idle();
    frame->RecalcLayout();
    EXPECT_TRUE(::IsWindowVisible(Holder(bottom)->m_hWnd));
}

// A panel always takes a strip of its full size off the room it is given, even a room smaller
// than the strip: the room left is what the strip leaves of it.
TEST_F(AutoHideTest, APanelTakesItsWholeStripFromARoomSmallerThanIt)
{
    ClickPin(Holder(bottom));
    ASSERT_TRUE(PumpUntil([&] { return bottom->IsHidden(); }));
    ClickPin(Holder(left));
    ASSERT_TRUE(PumpUntil([&] { return left->IsHidden(); }));
    Idle();
    frame->RecalcLayout();
    const int S = Panel(xtpPaneDockLeft)->GetPanelSize();
    ASSERT_GT(S, 2);
    struct StripCase {
        const char* what;
        int side;
        CRect room;
        CRect strip;
        CRect left;
    };
    const int half = S / 2;
    const StripCase cases[] = {
        {"left, room wide enough", xtpPaneDockLeft, CRect(0, 0, 300, 200), CRect(0, 0, S, 200), CRect(S, 0, 300, 200)},
        {"left, narrower room", xtpPaneDockLeft, CRect(0, 0, half, 200), CRect(0, 0, S, 200), CRect(S, 0, half, 200)},
        {"bottom, lower room", xtpPaneDockBottom, CRect(0, 0, 300, half), CRect(0, half - S, 300, half),
         CRect(0, 0, 300, half - S)},
    };
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.what);
        AFX_SIZEPARENTPARAMS params{};    // measuring: nothing moves
        CRect room = c.room;
        Panel(c.side)->OnSizeParentPanel(frame, room, &params);
        EXPECT_EQ(Panel(c.side)->GetPaneWindowRect(), c.strip);
        EXPECT_EQ(room, c.left);
    }
    frame->RecalcLayout();
}

TEST_F(AutoHideTest, HoveredTabSlidesOutStaysUnderThePointerAndSlidesInAfterwards)
{
    frame->manager.HidePaneById(4001);
    Idle();
    frame->RecalcLayout();
    ASSERT_TRUE(MovePointerTo(TabOnScreen(bottom)));
    CXTPDockingPaneAutoHideWnd* out = WaitFullyOut(xtpPaneDockBottom);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetContainer(), Holder(bottom));
    EXPECT_TRUE(::IsChild(out->m_hWnd, Holder(bottom)->m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(bottom->GetChild()));
    // Full size: the pane's docking height and the 4-pixel edge, along the bottom of the area
    // the panel leaves.
    CRect client;
    frame->GetClientRect(&client);
    const int S = Panel(xtpPaneDockBottom)->GetPanelSize();
    EXPECT_EQ(out->GetFullRect(), CRect(0, client.Height() - S - 124, client.Width(), client.Height() - S));
    EXPECT_EQ(frame->Count(12, 4001), 1);
    ASSERT_TRUE(PumpUntil([&] { return frame->Count(13, 4001) == 1; }));

    // Over the window it stays out well past the countdown.
    CRect window;
    ::GetWindowRect(out->m_hWnd, &window);
    ASSERT_TRUE(MovePointerTo(window.CenterPoint()));
    EXPECT_FALSE(PumpUntil([&] { return Panel(xtpPaneDockBottom)->GetActiveWnd() == nullptr; }, 1200));

    // Away from window and panel it slides in, 600 ms or more after the pointer left.
    const DWORD left_at = ::GetTickCount();
    ASSERT_TRUE(MovePointerTo(ViewCentre()));
    ASSERT_TRUE(PumpUntil([&] { return Panel(xtpPaneDockBottom)->GetActiveWnd() == nullptr; }));
    EXPECT_GE(::GetTickCount() - left_at, 600u);
    EXPECT_EQ(frame->Count(11, 4001), 1);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindowVisible(Holder(bottom)->m_hWnd); }));

    // Coming back during the slide-in reverses it.
    ASSERT_TRUE(MovePointerTo(TabOnScreen(bottom)));
    out = WaitFullyOut(xtpPaneDockBottom);
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(MovePointerTo(ViewCentre()));
    ASSERT_TRUE(PumpUntil([&] { return out->IsSlidingIn(); }));
    ::GetWindowRect(out->m_hWnd, &window);
    ASSERT_TRUE(MovePointerTo(CPoint(window.CenterPoint().x, window.bottom - 2)));
    ASSERT_TRUE(PumpUntil([&] {
        return !out->IsSlidingIn() && AutoHideRectIn(frame->m_hWnd, out->m_hWnd) == out->GetFullRect();
    }));
    EXPECT_EQ(Panel(xtpPaneDockBottom)->GetActiveWnd(), out);
    EXPECT_EQ(frame->Count(11, 4001), 1);
}

// A group of two panes hidden into a panel keeps its tab strip while its window waits with the
// frame; only inside the slide-out window do the panel's tabs stand for it.
TEST_F(AutoHideTest, AHiddenGroupHidesItsTabStripOnlyInsideTheSlideOutWindow)
{
    CXTPDockingPane* third = frame->manager.CreatePane(4002, CRect(0, 0, 150, 120), xtpPaneDockBottom);
    ASSERT_NE(third, nullptr);
    frame->manager.AttachPane(third, bottom);
    Idle();
    frame->RecalcLayout();
    ASSERT_EQ(Holder(bottom), Holder(third));
    EXPECT_TRUE(Holder(bottom)->IsTabsVisible());

    frame->manager.HidePaneById(4001);
    Idle();
    frame->RecalcLayout();
    ASSERT_TRUE(bottom->IsHidden() && third->IsHidden());
    CXTPDockingPaneTabbedContainer* group = Holder(bottom);
    ASSERT_EQ(group, Holder(third));
    ASSERT_NE(group->m_hWnd, nullptr);
    EXPECT_EQ(::GetParent(group->m_hWnd), frame->m_hWnd);
    EXPECT_TRUE(group->IsTabsVisible()) << "in the panel, its window with the frame";

    frame->manager.ShowPane(bottom, FALSE);
    CXTPDockingPaneAutoHideWnd* out = WaitFullyOut(xtpPaneDockBottom);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(::GetParent(group->m_hWnd), out->m_hWnd);
    EXPECT_FALSE(group->IsTabsVisible()) << "in the slide-out window";

    frame->manager.HidePane(bottom);
    ASSERT_TRUE(PumpUntil([&] { return ::GetParent(group->m_hWnd) == frame->m_hWnd; }));
    EXPECT_TRUE(group->IsTabsVisible()) << "back with the frame";
}

TEST_F(AutoHideTest, NoHoverOptionOpensOnClickOnlyAndClickFocusesThePane)
{
    frame->manager.HidePaneById(4001);
    Idle();
    frame->RecalcLayout();
    bottom->SetOptions(xtpPaneNoHoverShow);
    const CPoint tab = TabOnScreen(bottom);
    ASSERT_TRUE(MovePointerTo(tab));
    EXPECT_FALSE(PumpUntil([&] { return Panel(xtpPaneDockBottom)->GetActiveWnd() != nullptr; }, 1500));
    ASSERT_TRUE(ClickAt(tab));
    ASSERT_NE(WaitFullyOut(xtpPaneDockBottom), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return bottom->GetChild() && ::GetFocus() == bottom->GetChild(); }));
    // With the focus inside, it stays out though the pointer goes away.
    ASSERT_TRUE(MovePointerTo(ViewCentre()));
    EXPECT_FALSE(PumpUntil([&] { return Panel(xtpPaneDockBottom)->GetActiveWnd() == nullptr; }, 1200));

    // Nor does it slide in while another program's window is active.
    ::SetFocus(View());
    HWND other = ::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_CAPTION | WS_VISIBLE, 860, 660, 140, 90,
                                   nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(BringToForeground(other));
    EXPECT_FALSE(PumpUntil([&] { return Panel(xtpPaneDockBottom)->GetActiveWnd() == nullptr; }, 1200));
    ASSERT_TRUE(BringToForeground(frame->m_hWnd));
    ::DestroyWindow(other);
    ASSERT_TRUE(MovePointerTo(ViewCentre()));
    EXPECT_TRUE(PumpUntil([&] { return Panel(xtpPaneDockBottom)->GetActiveWnd() == nullptr; }));
}

TEST_F(AutoHideTest, OneWindowAtATimeAcrossPanelsAndTheOwnersVetoKeepsTheFirst)
{
    frame->manager.HidePaneById(4001);
    frame->manager.HidePaneById(4000);
    Idle();
    frame->RecalcLayout();
    ASSERT_NE(Panel(xtpPaneDockLeft), nullptr);
    ASSERT_TRUE(MovePointerTo(TabOnScreen(bottom)));
    CXTPDockingPaneAutoHideWnd* first = WaitFullyOut(xtpPaneDockBottom);
    ASSERT_NE(first, nullptr);

    // The owner refuses to collapse the first: the other tab opens nothing.
    frame->vetoCollapsing = TRUE;
    ASSERT_TRUE(MovePointerTo(TabOnScreen(left)));
    EXPECT_FALSE(PumpUntil([&] { return Panel(xtpPaneDockLeft)->GetActiveWnd() != nullptr; }, 1500));
    EXPECT_EQ(Panel(xtpPaneDockBottom)->GetActiveWnd(), first);
    EXPECT_EQ(frame->Count(12, 4000), 0);

    // Allowed, hovering the other tab swaps the windows.
    frame->vetoCollapsing = FALSE;
    ASSERT_TRUE(MovePointerTo(TabOnScreen(bottom)));
    ASSERT_TRUE(MovePointerTo(TabOnScreen(left)));
    CXTPDockingPaneAutoHideWnd* second = WaitFullyOut(xtpPaneDockLeft);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Panel(xtpPaneDockBottom)->GetActiveWnd(), nullptr);
    EXPECT_EQ(second->GetContainer(), Holder(left));
    EXPECT_GE(frame->Count(11, 4001), 1);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindowVisible(Holder(bottom)->m_hWnd); }));
}

TEST_F(AutoHideTest, EdgeDragResizesTheWindowAndKeepsTheDockingSize)
{
    frame->manager.HidePaneById(4001);
    Idle();
    frame->RecalcLayout();
    struct Mode {
        const char* name;
        BOOL tracker;
        int by;
    };
    int height = 120;
    for (const Mode mode : {Mode{"tracker", TRUE, -40}, Mode{"live", FALSE, 30}}) {
        SCOPED_TRACE(mode.name);
        frame->manager.m_bSplitterTracker = mode.tracker;
        const CPoint tab = TabOnScreen(bottom);
        ASSERT_TRUE(ClickAt(tab));
        CXTPDockingPaneAutoHideWnd* out = WaitFullyOut(xtpPaneDockBottom);
        ASSERT_NE(out, nullptr);
        CRect window;
        ::GetWindowRect(out->m_hWnd, &window);
        const CPoint edge(window.CenterPoint().x, window.top + 2);
        ASSERT_TRUE(MovePointerTo(edge));
        ASSERT_TRUE(HoldLeftButtonWhile(out->m_hWnd, [&] {
            MovePointerTo(CPoint(edge.x, edge.y + mode.by / 2));
            MovePointerTo(CPoint(edge.x, edge.y + mode.by));
        }));
        height -= mode.by;
        ASSERT_TRUE(PumpUntil([&] { return bottom->m_szDocking.cy == height; })) << "height " << bottom->m_szDocking.cy;
        EXPECT_EQ(out->GetFullRect().Height(), height + 4);
        EXPECT_EQ(AutoHideRectIn(frame->m_hWnd, out->m_hWnd), out->GetFullRect());
        EXPECT_EQ(frame->Count(20, 4001), frame->Count(21, 4001));
        // Closed and opened again, the window keeps the new size.
        Panel(xtpPaneDockBottom)->CloseSlideOut(FALSE);
        ASSERT_TRUE(ClickAt(tab));
        out = WaitFullyOut(xtpPaneDockBottom);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->GetFullRect().Height(), height + 4);
        Panel(xtpPaneDockBottom)->CloseSlideOut(FALSE);
    }
    EXPECT_EQ(frame->Count(21, 4001), 2);
}

// With the tracker, the edge of a window out of its panel shows, while it is dragged, as the
// translucent feedback bar at the pointer's place over the view: drawn on the window itself it was
// clipped away there.
TEST_F(AutoHideTest, TheTrackersBarShowsOverTheViewWhileTheEdgeIsDragged)
{
    frame->manager.HidePaneById(4001);
    Idle();
    frame->RecalcLayout();
    frame->manager.m_bSplitterTracker = TRUE;
    ASSERT_TRUE(ClickAt(TabOnScreen(bottom)));
    CXTPDockingPaneAutoHideWnd* out = WaitFullyOut(xtpPaneDockBottom);
    ASSERT_NE(out, nullptr);
    CRect limits, splitter;
    ASSERT_TRUE(out->GetSplitterLimits(limits, splitter));
    CRect window;
    ::GetWindowRect(out->m_hWnd, &window);
    const CPoint edge(window.CenterPoint().x, window.top + 2);
    CRect newBar = splitter;
    newBar.OffsetRect(0, -40);
    const int height = bottom->m_szDocking.cy;
    const trackerfeedback::Seen seen = trackerfeedback::DragAndLook(out->m_hWnd, edge, {0, -40}, newBar);
    EXPECT_EQ(trackerfeedback::Text(seen.window), trackerfeedback::Text(newBar)) << "the feedback window";
    EXPECT_GT(seen.darkened, 0.9) << "the bar does not show at its new place";
    EXPECT_EQ(trackerfeedback::FindFeedbackWindow(), nullptr) << "the feedback stayed after the drop";
    EXPECT_TRUE(PumpUntil([&] { return bottom->m_szDocking.cy == height + 40; })) << "height " << bottom->m_szDocking.cy;
    Panel(xtpPaneDockBottom)->CloseSlideOut(FALSE);
}

// The window out of a panel lies over the docked groups and bars beside it (the bottom one over
// pane 4000's group at the left and the bar between it and the view). While it stays out (the
// focus is inside), nothing the frame lays out covers it: neither a layout at the same size, nor
// the docked group moved by its splitter bar, nor the group placed anew for a pane that joins it.
TEST_F(AutoHideTest, TheWindowOutStaysAboveTheDockedGroupsThroughLayouts)
{
    frame->manager.HidePaneById(4001);
    Idle();
    frame->RecalcLayout();
    bottom->SetOptions(xtpPaneNoHoverShow);
    frame->manager.m_bSplitterTracker = FALSE;
    struct Case {
        const char* name;
        std::function<void()> layout;
    };
    const Case cases[] = {
        {"a layout at the same size", [&] { frame->RecalcLayout(); }},
        {"the group's bar dragged",
         [&] {
             auto* row = static_cast<CXTPDockingPaneSplitterContainer*>(Holder(left)->GetContainer());
             ASSERT_FALSE(row->GetSplitters().empty());
             CRect bar;
             ::GetWindowRect(row->GetSplitters().front()->m_hWnd, &bar);
             const CPoint grip(bar.CenterPoint().x, bar.top + 20);
             ASSERT_TRUE(MovePointerTo(grip));
             ASSERT_TRUE(HoldLeftButtonWhile(row->GetSplitters().front()->m_hWnd, [&] {
                 MovePointerTo(CPoint(grip.x + 20, grip.y));
                 MovePointerTo(CPoint(grip.x + 40, grip.y));
             }));
             PumpUntil([] { return ::GetCapture() == nullptr; });
         }},
        {"a pane joins the group",
         [&] {
             CXTPDockingPane* extra = frame->manager.CreatePane(4002, CRect(0, 0, 200, 120), xtpPaneDockRight);
             ASSERT_NE(extra, nullptr);
             frame->manager.AttachPane(extra, left);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ClickAt(TabOnScreen(bottom)));
        CXTPDockingPaneAutoHideWnd* out = WaitFullyOut(xtpPaneDockBottom);
        ASSERT_NE(out, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == bottom->GetChild(); }));
        const HWND outWnd = out->m_hWnd;
        const CRect groupBefore = AutoHideRectIn(frame->m_hWnd, Holder(left)->m_hWnd);

        c.layout();
        if (::testing::Test::HasFatalFailure())
            return;
        Idle();
        ASSERT_EQ(Panel(xtpPaneDockBottom)->GetActiveWnd(), out) << "the window went in";
        // Where the window lies over the group and over the bar beside it: the window (or what
        // it holds) answers there.
        auto* row = static_cast<CXTPDockingPaneSplitterContainer*>(Holder(left)->GetContainer());
        ASSERT_FALSE(row->GetSplitters().empty());
        const HWND barWnd = row->GetSplitters().front()->m_hWnd;
        CRect window, group, bar, overGroup, overBar;
        ::GetWindowRect(outWnd, &window);
        ::GetWindowRect(Holder(left)->m_hWnd, &group);
        ::GetWindowRect(barWnd, &bar);
        ASSERT_TRUE(overGroup.IntersectRect(&window, &group)) << "the window does not reach the group";
        ASSERT_TRUE(overBar.IntersectRect(&window, &bar)) << "the window does not reach the bar";
        for (const CPoint probe : {overGroup.CenterPoint(), overBar.CenterPoint()}) {
            const HWND hit = ::WindowFromPoint(probe);
            EXPECT_TRUE(hit == outWnd || ::IsChild(outWnd, hit))
                << (::IsChild(Holder(left)->m_hWnd, hit) || hit == Holder(left)->m_hWnd ? "the docked group"
                    : hit == barWnd                                                      ? "the bar"
                                                                                         : "another window")
                << " covers the window out at (" << probe.x << ", " << probe.y << "); the group was at ("
                << groupBefore.left << ", " << groupBefore.top << ", " << groupBefore.right << ", "
                << groupBefore.bottom << ")";
        }
        Panel(xtpPaneDockBottom)->CloseSlideOut(FALSE);
        Idle();
    }
}

TEST_F(AutoHideTest, Bug_AnEdgeDragEndsWhereTheButtonWentUpWithNoMoveBeforeIt)
{
    // A release at a new place, with no move reported before it: the system may send just that.
    frame->manager.HidePaneById(4001);
    Idle();
    frame->RecalcLayout();
    int height = bottom->m_szDocking.cy;
    for (const BOOL tracker : {FALSE, TRUE}) {
        SCOPED_TRACE(tracker ? "tracker" : "live");
        frame->manager.m_bSplitterTracker = tracker;
        ASSERT_TRUE(ClickAt(TabOnScreen(bottom)));
        CXTPDockingPaneAutoHideWnd* out = WaitFullyOut(xtpPaneDockBottom);
        ASSERT_NE(out, nullptr);
        CRect window;
        ::GetWindowRect(out->m_hWnd, &window);
        // The pointer rests at the press: a move the capture may bring changes nothing.
        const CPoint edge(window.CenterPoint().x, window.top + 2);
        ASSERT_TRUE(MovePointerTo(edge));
        CPoint press = edge;
        ::ScreenToClient(out->m_hWnd, &press);
        ::PostMessageW(out->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(press.x, press.y - 30));
        ::SendMessageW(out->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
        EXPECT_EQ(::GetCapture(), nullptr);
        height += 30;
        EXPECT_EQ(bottom->m_szDocking.cy, height);
        EXPECT_EQ(out->GetFullRect().Height(), height + 4);
        EXPECT_EQ(AutoHideRectIn(frame->m_hWnd, out->m_hWnd), out->GetFullRect());
        Panel(xtpPaneDockBottom)->CloseSlideOut(FALSE);
    }
}

// A stored minimum height far beyond any screen (a damaged layout) is cut back to the screens'
// height as the layout loads, and the slid-out window, whose height that minimum sets, stays over
// the docking area instead of covering the frame's bars.
TEST_F(AutoHideTest, Bug_ADamagedMinimumNeitherLoadsNorSlidesOutBeyondTheFrame)
{
    frame->manager.HidePaneById(4001);
    Idle();
    bottom->SetMinTrackSize(CSize(0, 30000));
    CString text;
    {
        CXTPDockingPaneLayout* saved = frame->manager.CreateLayout();
        frame->manager.CopyLayoutTo(saved);
        auto* xml = new CXTPPropExchangeXMLNode(FALSE, nullptr, L"Layout");
        CXTPPropExchangeSection px(xml);
        EXPECT_TRUE(saved->DoPropExchange(px.Get()));
        text = xml->GetXML(FALSE);
        saved->InternalRelease();
    }
    ASSERT_NE(text.Find(L"30000"), -1) << "the damaged minimum is in the saved text";
    CXTPDockingPaneLayout* loaded = frame->manager.CreateLayout();
    {
        auto* xml = new CXTPPropExchangeXMLNode(TRUE, nullptr, L"Layout");
        CXTPPropExchangeSection px(xml);
        ASSERT_TRUE(xml->LoadFromString(testsupport::Utf8(text.GetString()).c_str()));
        ASSERT_TRUE(loaded->DoPropExchange(px.Get()));
    }
    frame->manager.ApplyLayout(loaded);
    loaded->InternalRelease();
    Idle();
    frame->RecalcLayout();
    bottom = frame->manager.FindPaneById(4001);
    ASSERT_NE(bottom, nullptr);
    EXPECT_LE(bottom->m_ptMinTrackSize.cy, ::GetSystemMetrics(SM_CYVIRTUALSCREEN)) << "bounded as it loaded";

    ASSERT_TRUE(ClickAt(TabOnScreen(bottom)));
    CXTPDockingPaneAutoHideWnd* out = WaitFullyOut(xtpPaneDockBottom);
    ASSERT_NE(out, nullptr);
    CRect client;
    frame->GetClientRect(&client);
    const CRect window = AutoHideRectIn(frame->m_hWnd, out->m_hWnd);
    EXPECT_GE(window.top, client.top) << "the window reaches above the frame's client area";
    EXPECT_LE(window.bottom, client.bottom);
    // Over the docking area only (the docked tree's rectangle, in the frame's client coordinates):
    // the panel's strip and the frame's bars stay uncovered.
    const CRect area = Layout()->m_pTopContainer->GetPaneWindowRect();
    EXPECT_GE(window.top, area.top);
    EXPECT_GT(window.Height(), 120) << "still as tall as the docking area lets it be";
    Panel(xtpPaneDockBottom)->CloseSlideOut(FALSE);
}

TEST_F(AutoHideTest, Bug_AFrameClosedInsideTheEdgeDragIsNotTouchedAfterIt)
{
    // The close is dispatched by the edge's drag loop: the frame, its pane manager and the panes
    // go inside it, and neither the loop nor the window's notification after it may reach them.
    frame->manager.HidePaneById(4001);
    Idle();
    frame->RecalcLayout();
    frame->manager.m_bSplitterTracker = FALSE;
    ASSERT_TRUE(ClickAt(TabOnScreen(bottom)));
    CXTPDockingPaneAutoHideWnd* out = WaitFullyOut(xtpPaneDockBottom);
    ASSERT_NE(out, nullptr);
    CRect window;
    ::GetWindowRect(out->m_hWnd, &window);
    ASSERT_TRUE(MovePointerTo(CPoint(window.CenterPoint().x, window.top + 2)));
    const HWND site = frame->m_hWnd;
    ASSERT_TRUE(HoldLeftButtonWhile(out->m_hWnd, [&] {
        ::PostMessageW(site, WM_CLOSE, 0, 0);
        testsupport::WaitFor([&] { return !::IsWindow(site); }, testsupport::kGuiTimeoutMs);
    }));
    EXPECT_FALSE(::IsWindow(site)) << "the close went through inside the drag";
    frame = nullptr;   // deleted itself with its window
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(AutoHideTest, HidingGroupsByDockingHolderAndLeavesPanesThatMayNotHide)
{
    // Three panes in the bottom group: 4002 may not hide.
    CXTPDockingPane* second = frame->manager.CreatePane(4002, CRect(0, 0, 150, 120), xtpPaneDockBottom);
    CXTPDockingPane* third = frame->manager.CreatePane(4003, CRect(0, 0, 150, 120), xtpPaneDockBottom);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    CXTPDockingPaneTabbedContainer* group = Holder(bottom);
    for (CXTPDockingPane* pane : {second, third}) {
        pane->GetContainer()->RemovePane(pane);
        group->AddPane(pane, FALSE);
    }
    Idle();
    frame->manager.UpdateHolders();
    second->SetOptions(xtpPaneNoHideable);

    // One pane at a time: the first makes a group, the next joins it, as it came from there.
    frame->manager.m_bHideGroupOnButtonClick = FALSE;
    frame->manager.HidePane(bottom);
    frame->manager.HidePane(third);
    Idle();
    frame->RecalcLayout();
    ASSERT_NE(Panel(xtpPaneDockBottom), nullptr);
    ASSERT_EQ(Panel(xtpPaneDockBottom)->GetPanes().size(), 1u);
    EXPECT_EQ(Holder(third), Holder(bottom));
    EXPECT_EQ(Holder(second), group);
    const auto& groups = Panel(xtpPaneDockBottom)->GetTabGroups();
    ASSERT_EQ(groups.GetSize(), 1);
    EXPECT_EQ(groups.GetAt(0)->GetItemCount(), 2);

    // The whole group: what may hide goes, 4002 stays docked where it was.
    frame->manager.m_bHideGroupOnButtonClick = TRUE;
    frame->manager.ShowPane(second, FALSE);
    CXTPDockingPane* fourth = frame->manager.CreatePane(4004, CRect(0, 0, 200, 120), xtpPaneDockLeft);
    ASSERT_NE(fourth, nullptr);
    left->GetContainer()->RemovePane(left);
    Holder(fourth)->AddPane(left, FALSE);
    fourth->SetOptions(xtpPaneNoHideable);
    frame->manager.HidePane(left);
    Idle();
    frame->RecalcLayout();
    ASSERT_NE(Panel(xtpPaneDockLeft), nullptr);
    EXPECT_TRUE(left->IsHidden());
    EXPECT_FALSE(fourth->IsHidden());
    EXPECT_FALSE(fourth->IsClosed());
    EXPECT_EQ(Layout()->GetObjectSide(fourth), xtpPaneDockLeft);
}

TEST_F(AutoHideTest, ScrollButtonsOnlyWhenTheGroupsOverflowAndDrawingKeepsTheThemesOption)
{
    frame->manager.m_bShowAutoHideScrollButtons = TRUE;
    std::vector<CXTPDockingPane*> panes{bottom};
    bottom->SetTitle(L"A long pane title");
    for (int id = 4002; id < 4008; ++id) {
        CXTPDockingPane* pane = frame->manager.CreatePane(id, CRect(0, 0, 150, 60), xtpPaneDockBottom);
        ASSERT_NE(pane, nullptr);
        pane->SetTitle(L"A long pane title");
        panes.push_back(pane);
    }
    Idle();
    for (CXTPDockingPane* pane : panes)
        frame->manager.HidePane(pane);
    Idle();
    CXTPDockingPaneAutoHidePanel* panel = Panel(xtpPaneDockBottom);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetTabGroups().GetSize(), 7);

    struct Case {
        int width;
        bool buttons;
    };
    for (const Case c : {Case{400, true}, Case{1000, false}}) {
        SCOPED_TRACE(c.width);
        frame->SetWindowPos(nullptr, 0, 0, c.width, 500, SWP_NOMOVE | SWP_NOZORDER);
        Idle();
        frame->RecalcLayout();
        EXPECT_EQ(panel->GetNavigateButtons()[0]->IsVisible() != FALSE, c.buttons);
        EXPECT_EQ(panel->GetNavigateButtons()[1]->IsVisible() != FALSE, c.buttons);
        if (!c.buttons) {
            EXPECT_EQ(panel->GetScrollOffset(), 0);
            EXPECT_TRUE(panel->GetNavigateButtons()[0]->GetRect().IsRectEmpty());
        } else {
            EXPECT_FALSE(panel->GetNavigateButtons()[0]->GetRect().IsRectEmpty());
            EXPECT_FALSE(panel->GetNavigateButtons()[1]->GetRect().IsRectEmpty());
        }
        CRect client;
        ::GetClientRect(panel->m_hWnd, &client);
        testsupport::DibCanvas canvas(client.Width(), client.Height());
        CXTPTabPaintManager* tabs = panel->GetPaintManager();
        ASSERT_TRUE(tabs->m_bClipHeader);
        ::SendMessageW(panel->m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.DC()), PRF_CLIENT);
        EXPECT_TRUE(tabs->m_bClipHeader);
        // The panel's face is the strip theme's header colour where no tab lies.
        const CXTPTabManagerItem* last = panel->GetTabGroups().GetAt(6)->GetItem(0);
        // The first tab is drawn (its caption at least) before the buttons.
        const CRect firstTab = panel->GetTabGroups().GetAt(0)->GetItem(0)->GetRect();
        int marked = 0;
        for (int y = std::max(0L, firstTab.top); y < std::min(client.bottom, firstTab.bottom); ++y) {
            for (int x = std::max(0L, firstTab.left); x < std::min(client.right, firstTab.right); ++x)
                marked += canvas.At(x, y) != tabs->GetColorSet()->m_clrHeaderFace.clrLight ? 1 : 0;
        }
        EXPECT_GT(marked, 20);
        if (!c.buttons) {
            const COLORREF face = tabs->GetColorSet()->m_clrHeaderFace.clrLight;
            EXPECT_EQ(canvas.At(client.right - 2, client.Height() / 2), face);
            EXPECT_LT(last->GetRect().right, client.right - 2);
        }
    }
}

TEST_F(AutoHideTest, RightButtonOnATabReportsTheClickAndTheContextMenu)
{
    frame->manager.HidePaneById(4001);
    Idle();
    frame->RecalcLayout();
    bottom->SetOptions(xtpPaneNoHoverShow);
    ASSERT_TRUE(ClickAt(TabOnScreen(bottom), testsupport::MouseButton::Right));
    ASSERT_TRUE(PumpUntil([&] { return frame->clicks.size() == 2; }));
    EXPECT_EQ(frame->clicks[0], (std::pair<WPARAM, int>{XTP_DPN_RCLICK, 4001}));
    EXPECT_EQ(frame->clicks[1], (std::pair<WPARAM, int>{XTP_DPN_CONTEXTMENU, 4001}));
    EXPECT_EQ(frame->clickedContainer, Panel(xtpPaneDockBottom));

    // The slide-out window's own face and its edge towards the frame, in the theme's colours.
    ASSERT_TRUE(ClickAt(TabOnScreen(bottom)));
    CXTPDockingPaneAutoHideWnd* out = WaitFullyOut(xtpPaneDockBottom);
    ASSERT_NE(out, nullptr);
    CRect client;
    ::GetClientRect(out->m_hWnd, &client);
    testsupport::DibCanvas canvas(client.Width(), client.Height());
    ::SendMessageW(out->m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.DC()), PRF_CLIENT);
    CXTPDockingPanePaintManager* paint = frame->manager.GetPaintManager();
    EXPECT_EQ(canvas.At(client.Width() / 2, 1), paint->GetColor(20));
    EXPECT_EQ(canvas.At(client.Width() / 2, 0), paint->GetColor(51));
    EXPECT_EQ(canvas.At(client.Width() / 2, 3), paint->GetColor(51));
}

TEST_F(AutoHideTest, DragOverATabOpensItAfterTheRestTheStripAsksFor)
{
    frame->manager.HidePaneById(4001);
    Idle();
    frame->RecalcLayout();
    CXTPDockingPaneAutoHidePanel* panel = Panel(xtpPaneDockBottom);
    ASSERT_NE(panel, nullptr);
    CXTPDockingPaneAutoHidePanel::CPanelDropTarget* target = panel->GetDropTarget();
    CPoint tab = TabOnScreen(bottom);
    ::ScreenToClient(panel->m_hWnd, &tab);
    CXTPTabPaintManager* tabs = panel->GetPaintManager();
    auto over = [&](CPoint point) {
        EXPECT_EQ(target->OnDragOver(panel, nullptr, 0, point), static_cast<DROPEFFECT>(DROPEFFECT_NONE));
        return panel->GetActiveWnd() != nullptr;
    };

    // Option 0: never.
    tabs->m_nDragOverSelection = 0;
    EXPECT_FALSE(PumpUntil([&] { return over(tab); }, 500));
    // Option 2: only after the pointer rested 300 ms; moving starts the wait again.
    tabs->m_nDragOverSelection = 2;
    EXPECT_FALSE(over(tab));
    EXPECT_FALSE(over(CPoint(tab.x + 1, tab.y)));
    const DWORD rested = ::GetTickCount();
    ASSERT_TRUE(PumpUntil([&] { return over(CPoint(tab.x + 1, tab.y)); }));
    EXPECT_GE(::GetTickCount() - rested, 300u);
    ASSERT_NE(WaitFullyOut(xtpPaneDockBottom), nullptr);
    target->OnDragLeave(panel);
    EXPECT_EQ(target->m_dwHoverStarted, 0u);
    EXPECT_EQ(target->m_ptLast, CPoint(-1, -1));
    panel->CloseSlideOut(FALSE);
    // Option 1: at once.
    tabs->m_nDragOverSelection = 1;
    EXPECT_TRUE(over(tab));
    tabs->m_nDragOverSelection = 2;
}

TEST_F(AutoHideTest, UnderARightToLeftFrameTheWindowOpensBesideItsPanel)
{
    ::SetWindowLongPtrW(frame->m_hWnd, GWL_EXSTYLE, ::GetWindowLongPtrW(frame->m_hWnd, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
    frame->manager.HidePaneById(4000);
    Idle();
    frame->RecalcLayout();
    CXTPDockingPaneAutoHidePanel* panel = Panel(xtpPaneDockLeft);
    ASSERT_NE(panel, nullptr);
    CRect client;
    frame->GetClientRect(&client);
    const int S = panel->GetPanelSize();
    ASSERT_TRUE(ClickAt(TabOnScreen(left)));
    CXTPDockingPaneAutoHideWnd* out = WaitFullyOut(xtpPaneDockLeft);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetFullRect(), CRect(S, 0, S + 204, client.Height()));
    // On the screen the panel is at the right, and the window just left of it.
    CRect panelOnScreen, outOnScreen;
    ::GetWindowRect(panel->m_hWnd, &panelOnScreen);
    ::GetWindowRect(out->m_hWnd, &outOnScreen);
    EXPECT_EQ(outOnScreen.right, panelOnScreen.left);
    EXPECT_EQ(outOnScreen.Width(), 204);
}

}    // namespace
