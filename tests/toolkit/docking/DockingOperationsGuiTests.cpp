// Moving panes in a real frame with a view: docking beside panes, tab groups and the frame's
// edges, attaching, the moves that must do nothing, and the double-click toggle with the owner's
// action records and vetoes. Each case asserts the container tree (types, child order,
// orientation) and the rectangles of every tab group's window and of the view.
#include "DockingFrameSupport.h"

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPanePaintManager.h"
#include "toolkit/docking/XTPDockingPaneSplitterContainer.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"

#include "framework/window/Document.h"
#include "framework/window/FrameWnd.h"
#include "framework/window/View.h"
#include "framework/window/WinApp.h"

#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

using testsupport::BringToForeground;
using testsupport::PumpUntil;

namespace {

constexpr UINT DockOpsIdleMessage = dockingtest::IdleMessage;
using CDockOpsApp = dockingtest::CTestApp;

struct DockOpsRecord {
    int action;
    BOOL cancel;    // as the owner left it
    int pane;
    CXTPDockingPaneBase* container;
    bool operator==(const DockOpsRecord& other) const
    {
        return action == other.action && cancel == other.cancel && pane == other.pane && container == other.container;
    }
};

void PrintTo(const DockOpsRecord& record, std::ostream* out)
{
    *out << "{action " << record.action << ", cancel " << record.cancel << ", pane " << record.pane << ", container "
         << record.container << "}";
}

// The shared test owner, vetoing one action number (for one pane or every pane) while told to.
class CDockOpsFrame : public dockingtest::CTestFrame {
public:
    int vetoAction = -1;
    int vetoPane = 0;    // 0: every pane

    CDockOpsFrame()
    {
        veto = [this](const XTP_DOCKINGPANE_ACTION& record) {
            return record.action == vetoAction && (vetoPane == 0 || (record.pPane && record.pPane->GetID() == vetoPane));
        };
    }
    // The move actions seen, without their directions.
    std::vector<DockOpsRecord> Records() const
    {
        std::vector<DockOpsRecord> seen;
        for (const dockingtest::ActionRecord& record : records)
            seen.push_back({record.action, record.cancel, record.pane, record.container});
        return seen;
    }
};

CRect DockOpsRectIn(HWND parent, HWND child)
{
    return dockingtest::RectIn(parent, child);
}

std::string DockOpsDescribe(CXTPDockingPaneBase* node)
{
    return dockingtest::Describe(node);
}

// Stands in for an auto-hide panel until those exist: groups inside it count as hidden.
class CDockOpsAutoHideStandIn : public CCmdTarget, public CXTPDockingPaneBaseContainer {
public:
    explicit CDockOpsAutoHideStandIn(CXTPDockingPaneLayout* layout)
        : CXTPDockingPaneBaseContainer(xtpPaneTypeAutoHidePanel, layout)
    {
    }
    void Add(CXTPDockingPaneBase* group)
    {
        m_lstPanes.push_back(group);
        group->SetParentContainer(this);
        group->OnParentContainerChanged(this);
    }
    void RemovePane(CXTPDockingPaneBase* child) override
    {
        m_lstPanes.erase(std::find(m_lstPanes.begin(), m_lstPanes.end(), child));
        child->SetParentContainer(nullptr);
    }
    void Release() override { InternalRelease(); }
};

class DockingOperationsTest : public ::testing::Test {
public:    // the case tables act through a reference to the fixture
    CDockOpsApp app;
    CDockOpsFrame* frame = nullptr;
    CXTPDockingPane* left = nullptr;
    CXTPDockingPane* bottom = nullptr;

    // Each case starts from a fresh frame: pane 4000 left of the view, 4001 below both.
    void Start()
    {
        ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
        auto* doc = new CDockTestDoc();
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CDockTestView);
        context.m_pCurrentDoc = doc;
        frame = new CDockOpsFrame();
        ASSERT_TRUE(frame->Create(nullptr, L"Docking operations", WS_OVERLAPPEDWINDOW, CRect(20, 20, 840, 640),
                                  nullptr, nullptr, 0, &context));
        ASSERT_TRUE(frame->manager.InstallInFrame(frame));
        left = Manager().CreatePane(4000, CRect(0, 0, 200, 120), xtpPaneDockLeft);
        bottom = Manager().CreatePane(4001, CRect(0, 0, 150, 120), xtpPaneDockBottom);
        ASSERT_NE(left, nullptr);
        ASSERT_NE(bottom, nullptr);
        frame->InitialUpdateFrame(doc, TRUE);
        frame->ShowWindow(SW_SHOW);
        ASSERT_TRUE(BringToForeground(frame->m_hWnd));
        Idle();
    }
    void Stop()
    {
        if (frame && frame->m_hWnd)
            frame->DestroyWindow();
        frame = nullptr;
        AfxDeleteTempMaps();
    }
    void TearDown() override { Stop(); }
    CXTPDockingPaneManager& Manager() { return frame->manager; }
    CXTPDockingPaneLayout* Layout() { return frame->manager.GetLayout(); }
    CXTPDockingPane* Pane(int id) { return Manager().FindPaneById(id); }
    // A pane's tab group (its parent): null when it has none.
    CXTPDockingPaneTabbedContainer* Group(int id)
    {
        CXTPDockingPaneBase* parent = Pane(id)->GetContainer();
        return parent && parent->GetType() == xtpPaneTypeTabbedContainer
                   ? static_cast<CXTPDockingPaneTabbedContainer*>(parent)
                   : nullptr;
    }
    // What the application's idle time would do: delayed layouts and the focus check.
    void Idle()
    {
        testsupport::PumpPending();
        frame->SendMessage(DockOpsIdleMessage);
        frame->manager.SendMessage(DockOpsIdleMessage);
        testsupport::PumpPending();
    }
    std::string Tree() { return DockOpsDescribe(Layout()->m_pTopContainer); }
    CSize Client()
    {
        CRect client;
        frame->GetClientRect(&client);
        return client.Size();
    }
    HWND View() const { return ::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST); }
    // Window rectangles (frame client coordinates) of every tab group that shows, by the id of
    // its first pane, and of the view under id 0.
    std::map<int, CRect> WindowRects()
    {
        std::map<int, CRect> rects;
        for (CXTPDockingPaneBase* node : Layout()->GetObjects()) {
            if (node->GetType() != xtpPaneTypeTabbedContainer || node->IsEmpty())
                continue;
            auto* group = static_cast<CXTPDockingPaneTabbedContainer*>(node);
            const int id = static_cast<CXTPDockingPane*>(group->GetPanes().front())->GetID();
            rects[id] = ::IsWindowVisible(group->m_hWnd) ? DockOpsRectIn(frame->m_hWnd, group->m_hWnd) : CRect();
        }
        rects[0] = DockOpsRectIn(frame->m_hWnd, View());
        return rects;
    }
    // The splitter's share for a child of docking length `size` out of `total` in `length`.
    static int Share(int length, int size, int total) { return static_cast<int>(static_cast<long long>(length) * size / total); }
};

// The starting point of every case: 4000 left of the view, 4001 below both.
std::map<int, CRect> DockOpsStartRects(int W, int H)
{
    return {{4000, CRect(0, 0, 200, H - 124)}, {4001, CRect(0, H - 120, W, H)}, {0, CRect(204, 0, W, H - 124)}};
}
constexpr const char* DockOpsStartTree = "V[H[T(4000),C],T(4001)]";

TEST_F(DockingOperationsTest, DockingMovesPanesAndGroupsToTheirPlaces)
{
    using Rects = std::map<int, CRect>;
    struct Case {
        const char* name;
        std::function<void(DockingOperationsTest&)> act;
        const char* tree;
        size_t objects;    // every node of the layout, panes included: nothing left behind
        std::function<Rects(int W, int H)> rects;
    };
    const Case cases[] = {
        {"4000 left, then 4001 at the bottom spanning the width", [](DockingOperationsTest&) {}, DockOpsStartTree, 7,
         DockOpsStartRects},
        {"a pane docked right of a pane alone in the bottom row",
         [](DockingOperationsTest& t) { t.Manager().DockPane(t.Pane(4000), xtpPaneDockRight, t.Pane(4001)); },
         "V[H[C],H[T(4001),T(4000)]]", 8,
         [](int W, int H) {
             const int split = Share(W - 4, 150, 350);
             return Rects{{4001, CRect(0, H - 120, split, H)}, {4000, CRect(split + 4, H - 120, W, H)},
                          {0, CRect(0, 0, W, H - 124)}};
         }},
        {"a pane docked beside a tab group goes beside the whole group",
         [](DockingOperationsTest& t) {
             CXTPDockingPane* third = t.Manager().CreatePane(4002, CRect(0, 0, 180, 90), xtpPaneDockRight);
             t.Manager().AttachPane(third, t.Pane(4000));
             t.Manager().DockPane(t.Pane(4001), xtpPaneDockRight, third);
         },
         "H[H[T(4000,4002),T(4001),C]]", 8,
         [](int W, int H) {
             return Rects{{4000, CRect(0, 0, 200, H)}, {4001, CRect(204, 0, 354, H)}, {0, CRect(358, 0, W, H)}};
         }},
        {"a splitter holding one tab group moves as that group",
         [](DockingOperationsTest& t) {
             t.Manager().CreatePane(4002, CRect(0, 0, 300, 100), xtpPaneDockBottom, t.Pane(4000));
             CXTPDockingPaneBase* column = t.Group(4000)->GetContainer();
             t.Manager().DockPane(t.Pane(4002), xtpPaneDockRight);
             ASSERT_EQ(DockOpsDescribe(column), "V[T(4000)]");
             t.Manager().DockPane(column, xtpPaneDockBottom);
         },
         "V[H[V[H[C],T(4001)],T(4002)],T(4000)]", 11,
         [](int W, int H) {
             return Rects{{4000, CRect(0, H - 120, W, H)},
                          {4002, CRect(W - 300, 0, W, H - 124)},
                          {4001, CRect(0, H - 244, W - 304, H - 124)},
                          {0, CRect(0, 0, W - 304, H - 248)}};
         }},
        {"a splitter of the other orientation is made in the neighbour's place",
         [](DockingOperationsTest& t) { t.Manager().DockPane(t.Pane(4001), xtpPaneDockTop, t.Pane(4000)); },
         "V[H[V[T(4001),T(4000)],C]]", 8,
         [](int W, int H) {
             const int split = Share(H - 4, 120, 240);
             return Rects{{4001, CRect(0, 0, 200, split)}, {4000, CRect(0, split + 4, 200, H)}, {0, CRect(204, 0, W, H)}};
         }},
        {"a lone pane docked below its own group lands where the group was",
         [](DockingOperationsTest& t) { t.Manager().DockPane(t.Pane(4000), xtpPaneDockBottom, t.Group(4000)); },
         "V[H[V[T(4000)],C],T(4001)]", 8, DockOpsStartRects},
        {"a pane docked beside itself stays",
         [](DockingOperationsTest& t) { t.Manager().DockPane(t.Pane(4000), xtpPaneDockRight, t.Pane(4000)); },
         DockOpsStartTree, 7, DockOpsStartRects},
        {"a group docked beside its own pane stays",
         [](DockingOperationsTest& t) { t.Manager().DockPane(t.Group(4000), xtpPaneDockBottom, t.Pane(4000)); },
         DockOpsStartTree, 7, DockOpsStartRects},
        {"a splitter docked beside a pane inside it stays",
         [](DockingOperationsTest& t) {
             t.Manager().CreatePane(4002, CRect(0, 0, 300, 100), xtpPaneDockBottom, t.Pane(4000));
             t.Manager().DockPane(t.Group(4000)->GetContainer(), xtpPaneDockRight, t.Pane(4002));
         },
         "V[H[V[T(4000),T(4002)],C],T(4001)]", 10,
         [](int W, int H) {
             const int split = Share(H - 128, 120, 220);
             return Rects{{4000, CRect(0, 0, 200, split)}, {4002, CRect(0, split + 4, 200, H - 124)},
                          {4001, CRect(0, H - 120, W, H)}, {0, CRect(204, 0, W, H - 124)}};
         }},
        {"the tree holding the view never moves",
         [](DockingOperationsTest& t) { t.Manager().DockPane(t.Layout()->m_pTopContainer, xtpPaneDockRight, t.Pane(4001)); },
         DockOpsStartTree, 7, DockOpsStartRects},
        {"a group attached into itself stays",
         [](DockingOperationsTest& t) { t.Manager().AttachPane(t.Group(4000), t.Pane(4000)); }, DockOpsStartTree, 7,
         DockOpsStartRects},
        {"a pane docked beside a group that sits nowhere stays where it was",
         [](DockingOperationsTest& t) {
             CXTPDockingPaneBase* stray = t.Manager().CreatePaneObject(xtpPaneTypeTabbedContainer, t.Layout());
             t.Manager().DockPane(t.Pane(4000), xtpPaneDockRight, stray);
             // A new pane with nowhere to go is made closed, not wrapped in a group left nowhere.
             CXTPDockingPane* homeless = t.Manager().CreatePane(4003, CRect(0, 0, 100, 100), xtpPaneDockRight, stray);
             ASSERT_NE(homeless, nullptr);
             EXPECT_TRUE(homeless->IsClosed());
         },
         DockOpsStartTree, 9, DockOpsStartRects},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        if (::testing::Test::HasFatalFailure())
            return;
        c.act(*this);
        Idle();
        EXPECT_EQ(Tree(), c.tree);
        EXPECT_EQ(Layout()->GetObjects().size(), c.objects);
        const CSize client = Client();
        EXPECT_EQ(WindowRects(), c.rects(client.cx, client.cy));
        // The view stands exactly where the client container was laid out.
        EXPECT_EQ(Layout()->m_pClient->GetPaneWindowRect(), DockOpsRectIn(frame->m_hWnd, View()));
        // Every pane remembers the group it now sits in.
        for (XTP_DOCKINGPANE_INFO& info : Layout()->GetPaneList()) {
            EXPECT_EQ(info.pDockingHolder, info.pPane->GetContainer()) << "pane " << info.pPane->GetID();
            EXPECT_EQ(info.pLastHolder, info.pPane->GetContainer()) << "pane " << info.pPane->GetID();
        }
        Stop();
    }
}

TEST_F(DockingOperationsTest, DockingRectsPredictWhereThePaneLands)
{
    struct Case {
        const char* name;
        int direction;
        int neighbour;    // pane id, 0 for the whole frame
    };
    // Each prediction is checked against where the pane really lands.
    const Case cases[] = {
        {"frame's right edge", xtpPaneDockRight, 0},
        {"frame's top edge", xtpPaneDockTop, 0},
        {"inserted right of the bottom pane", xtpPaneDockRight, 4001},
        {"split above the left pane", xtpPaneDockTop, 4000},
        {"inserted left of the left pane", xtpPaneDockLeft, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        if (::testing::Test::HasFatalFailure())
            return;
        CXTPDockingPane* moving = Manager().CreatePane(4002, CRect(0, 0, 160, 110), xtpPaneDockRight, Pane(4001));
        Idle();
        CXTPDockingPaneBase* neighbour = c.neighbour ? Pane(c.neighbour) : nullptr;
        const CRect predicted = Manager().GetDockingRect(moving, c.direction, neighbour);
        Manager().DockPane(moving, c.direction, neighbour);
        Idle();
        CRect landed;
        ::GetWindowRect(static_cast<CXTPDockingPaneTabbedContainer*>(moving->GetContainer())->m_hWnd, &landed);
        EXPECT_EQ(predicted, landed);
        // Nowhere to go beside itself.
        EXPECT_TRUE(Manager().GetDockingRect(moving, c.direction, moving).IsRectEmpty());
        Stop();
    }
}

TEST_F(DockingOperationsTest, ToggleReportsActionsHonoursVetoesAndKeepsGroupsTogether)
{
    using Records = std::vector<DockOpsRecord>;
    struct Case {
        const char* name;
        int vetoPane;    // the owner vetoes action 0 for this pane (0 every pane, -1 none)
        // Arranges holders and options; returns the object to toggle.
        std::function<CXTPDockingPaneBase*(DockingOperationsTest&)> arrange;
        std::function<Records(DockingOperationsTest&)> records;
        const char* tree;
        int nextActivated = 0;    // the pane the group selects with activation as its first pane leaves
    };
    auto floatingHolder = [](DockingOperationsTest& t, int id, CXTPDockingPaneBase* holder) {
        t.Layout()->FindPaneInfo(t.Pane(id))->pFloatingHolder = holder;
    };
    const Case cases[] = {
        // Without a floating holder a pane floats in a window of its own; its docked group waits.
        {"docked pane without a floating holder", -1, [](DockingOperationsTest& t) { return t.Pane(4000); },
         [](DockingOperationsTest&) { return Records{{0, FALSE, 4000, nullptr}, {1, FALSE, 4000, nullptr}}; },
         "V[H[T(),C],T(4001)]"},
        {"docked pane that may not float", -1,
         [](DockingOperationsTest& t) {
             t.Pane(4000)->SetOptions(xtpPaneNoFloatable);
             return t.Pane(4000);
         },
         [](DockingOperationsTest&) { return Records{}; }, DockOpsStartTree},
        {"docked pane going to its floating holder", -1,
         [&](DockingOperationsTest& t) {
             floatingHolder(t, 4000, t.Group(4001));
             return t.Pane(4000);
         },
         [](DockingOperationsTest& t) { return Records{{0, FALSE, 4000, t.Group(4001)}, {1, FALSE, 4000, t.Group(4001)}}; },
         "V[H[C],T(4001,4000)]"},
        {"the owner vetoes floating", 0,
         [&](DockingOperationsTest& t) {
             floatingHolder(t, 4000, t.Group(4001));
             return t.Pane(4000);
         },
         [](DockingOperationsTest& t) { return Records{{0, TRUE, 4000, t.Group(4001)}}; }, DockOpsStartTree},
        {"a group without holders stays together", -1,
         [](DockingOperationsTest& t) {
             t.Manager().AttachPane(t.Manager().CreatePane(4002, CRect(0, 0, 100, 100), xtpPaneDockRight, t.Pane(4000)),
                                    t.Pane(4000));
             return t.Group(4000);
         },
         [](DockingOperationsTest& t) {
             // The second pane follows the first into the group it floats in.
             CXTPDockingPaneBase* floating = t.Group(4000);
             return Records{{0, FALSE, 4000, nullptr}, {1, FALSE, 4000, nullptr}, {0, FALSE, 4002, floating},
                            {1, FALSE, 4002, floating}};
         },
         "V[H[T(),C],T(4001)]", 4002},
        {"a group follows its first pane's holder", -1,
         [&](DockingOperationsTest& t) {
             t.Manager().AttachPane(t.Manager().CreatePane(4002, CRect(0, 0, 100, 100), xtpPaneDockRight, t.Pane(4000)),
                                    t.Pane(4000));
             floatingHolder(t, 4000, t.Group(4001));
             return t.Group(4000);
         },
         [](DockingOperationsTest& t) {
             CXTPDockingPaneBase* target = t.Group(4001);
             return Records{{0, FALSE, 4000, target}, {1, FALSE, 4000, target}, {0, FALSE, 4002, target},
                            {1, FALSE, 4002, target}};
         },
         "V[H[C],T(4001,4000,4002)]", 4002},
        {"a vetoed pane stays behind while the next one goes to its own holder", 4000,
         [&](DockingOperationsTest& t) {
             t.Manager().AttachPane(t.Manager().CreatePane(4002, CRect(0, 0, 100, 100), xtpPaneDockRight, t.Pane(4000)),
                                    t.Pane(4000));
             floatingHolder(t, 4000, t.Group(4001));
             floatingHolder(t, 4002, t.Group(4001));
             return t.Group(4000);
         },
         [](DockingOperationsTest& t) {
             CXTPDockingPaneBase* target = t.Group(4001);
             return Records{{0, TRUE, 4000, target}, {0, FALSE, 4002, target}, {1, FALSE, 4002, target}};
         },
         "V[H[T(4000),C],T(4001,4002)]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        if (::testing::Test::HasFatalFailure())
            return;
        CXTPDockingPaneBase* object = c.arrange(*this);
        Idle();
        // The first pane of the group is selected and focused: both come back after the move.
        CXTPDockingPane* selected =
            object->GetType() == xtpPaneTypeDockingPane
                ? static_cast<CXTPDockingPane*>(object)
                : static_cast<CXTPDockingPane*>(static_cast<CXTPDockingPaneBaseContainer*>(object)->GetPanes().front());
        Manager().ShowPane(selected, TRUE);
        Idle();
        ASSERT_EQ(Manager().GetActivePane(), selected);
        frame->records.clear();
        frame->activations.clear();
        frame->vetoAction = c.vetoPane >= 0 ? 0 : -1;
        frame->vetoPane = c.vetoPane > 0 ? c.vetoPane : 0;
        Manager().ToggleDocking(object);
        // A group that loses its selected pane selects the next one with activation, as on any
        // removal: when the first pane leaves a group that keeps another, the owner hears that
        // one activated on the way. No other pane is activated before the move brings the
        // selected one forward.
        std::vector<int> activated;
        for (const dockingtest::ActionRecord& record : frame->activations) {
            if (record.action == xtpPaneActionActivated)
                activated.push_back(record.pane);
        }
        const std::vector<int> next = c.nextActivated ? std::vector<int>{c.nextActivated} : std::vector<int>{};
        EXPECT_EQ(std::vector<int>(activated.begin(), std::find(activated.begin(), activated.end(), selected->GetID())),
                  next);
        Idle();
        EXPECT_EQ(frame->Records(), c.records(*this));
        EXPECT_EQ(Tree(), c.tree);
        ASSERT_NE(selected->GetContainer(), nullptr);
        EXPECT_EQ(static_cast<CXTPDockingPaneTabbedContainer*>(selected->GetContainer())->GetSelectedPane(), selected);
        // A pane the owner kept behind is no longer the one brought forward at the end.
        if (c.vetoPane <= 0 || selected->GetID() != c.vetoPane) {
            EXPECT_EQ(::GetFocus(), selected->GetChild());
        }
        Stop();
    }
}

TEST_F(DockingOperationsTest, ToggleBringsFloatingAndHiddenPanesBackToTheirDockedGroups)
{
    using Records = std::vector<DockOpsRecord>;
    enum Place { Floating, Hidden };
    struct Case {
        const char* name;
        Place place;
        DWORD options;
        int veto;    // action the owner vetoes, -1 none
        bool back;   // the pane is in its old group afterwards
        int actions[2];    // expected actions, -1 for none
    };
    const Case cases[] = {
        {"floating pane docks back", Floating, 0, -1, true, {4, 5}},
        {"the owner vetoes docking", Floating, 0, 4, false, {4, -1}},
        {"a floating pane that may not dock", Floating, xtpPaneNoDockable, -1, false, {-1, -1}},
        {"hidden group docks back", Hidden, 0, -1, true, {8, 9}},
        {"the owner vetoes docking back", Hidden, 0, 8, false, {8, -1}},
        // Not docking only concerns floating panes.
        {"a hidden pane that may not dock still comes back", Hidden, xtpPaneNoDockable, -1, true, {8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        if (::testing::Test::HasFatalFailure())
            return;
        CXTPDockingPane* pane = Pane(4001);
        pane->SetOptions(c.options);
        CXTPDockingPaneBase* docked = Group(4001);
        CXTPDockingPaneBase* toggled = nullptr;
        if (c.place == Floating) {
            // The pane moves into a floating window; its docked group stays empty.
            ASSERT_NE(Manager().FloatPane(pane, CRect(500, 300, 700, 500)), nullptr);
            toggled = pane;
        } else {
            // As hiding does: a new group takes the panes into the panel.
            auto* panel = new CDockOpsAutoHideStandIn(Layout());
            CXTPDockingPaneBase* group = docked->Clone(Layout(), nullptr, 0);
            panel->Add(group);
            toggled = group;
        }
        Manager().UpdateHolders();
        Idle();
        ASSERT_EQ(pane->IsFloating(), c.place == Floating);
        ASSERT_EQ(pane->IsHidden(), c.place == Hidden);
        ASSERT_EQ(Manager().GetPaneHolder(pane, FALSE), docked);
        frame->records.clear();
        frame->vetoAction = c.veto;
        frame->vetoPane = 0;
        Manager().ToggleDocking(toggled);
        Idle();
        Records expected;
        for (int action : c.actions) {
            if (action >= 0)
                expected.push_back({action, action == c.veto, 4001, docked});
        }
        EXPECT_EQ(frame->Records(), expected);
        EXPECT_EQ(pane->GetContainer() == docked, c.back);
        if (c.back) {
            EXPECT_EQ(Tree(), DockOpsStartTree);
            const CSize client = Client();
            EXPECT_EQ(WindowRects(), DockOpsStartRects(client.cx, client.cy));
            EXPECT_EQ(Layout()->FindPaneInfo(pane)->pLastHolder, docked);
        } else {
            // Its docked group waits for it, empty.
            EXPECT_EQ(Tree(), "V[H[T(4000),C],T()]");
        }
        Stop();
    }
}

// A tab group moved whole (docked elsewhere, floated, pinned to the frame's edge) arrives with the
// tab it had selected, the first one here, and no pane is activated on the way; the active pane is
// only deactivated, once, as its old group empties.
TEST_F(DockingOperationsTest, AGroupMovedWholeKeepsItsSelectedTabAndActivatesNothingOnTheWay)
{
    struct Case {
        const char* name;
        std::function<void(DockingOperationsTest&, CXTPDockingPaneBase*)> move;
        const char* arrived;    // the group where it lands
    };
    const Case cases[] = {
        {"docked right of pane 4001",
         [](DockingOperationsTest& t, CXTPDockingPaneBase* group) { t.Manager().DockPane(group, xtpPaneDockRight, t.Pane(4001)); },
         "T(4000,4002,4003)"},
        {"floated", [](DockingOperationsTest& t, CXTPDockingPaneBase* group) { t.Manager().FloatPane(group, CRect(500, 300, 700, 500)); },
         "T(4000,4002,4003)"},
        {"pinned to the frame's edge", [](DockingOperationsTest& t, CXTPDockingPaneBase* group) { t.Manager().HidePane(group); },
         "T(4000,4002,4003)"},
        // Pane 4003 pinned alone before: the rest of its group joins it at the edge.
        {"pinned beside a pane pinned from it before",
         [](DockingOperationsTest& t, CXTPDockingPaneBase* group) {
             t.Manager().m_bHideGroupOnButtonClick = FALSE;
             t.Manager().HidePane(t.Pane(4003));
             t.Idle();
             t.frame->activations.clear();
             t.Manager().HidePane(group);
         },
         "T(4003,4000,4002)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        if (::testing::Test::HasFatalFailure())
            return;
        for (int id : {4002, 4003})
            Manager().AttachPane(Manager().CreatePane(id, CRect(0, 0, 100, 100), xtpPaneDockRight, Pane(4000)), Pane(4000));
        Manager().ShowPane(Pane(4000), TRUE);
        Idle();
        CXTPDockingPaneTabbedContainer* group = Group(4000);
        ASSERT_EQ(DockOpsDescribe(group), "T(4000,4002,4003)");
        ASSERT_EQ(group->GetSelectedPane(), Pane(4000));
        ASSERT_EQ(::GetFocus(), Pane(4000)->GetChild());
        ASSERT_EQ(Manager().GetActivePane(), Pane(4000));
        frame->activations.clear();
        c.move(*this, group);
        // Nothing is activated between start and end; the active pane is deactivated once, as the
        // group that held the focus empties.
        EXPECT_LE(frame->activations.size(), 1u) << "nothing between start and end but one deactivation";
        for (const dockingtest::ActionRecord& record : frame->activations) {
            EXPECT_EQ(record.action, xtpPaneActionDeactivated);
            EXPECT_EQ(record.pane, 4000);
        }
        Idle();
        EXPECT_EQ(DockOpsDescribe(Group(4000)), c.arrived);
        EXPECT_EQ(Group(4000)->GetSelectedPane(), Pane(4000));
        Stop();
    }
}

TEST_F(DockingOperationsTest, ActivatingAContainerShowsItsPaneWithoutTakingTheFocus)
{
    Start();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    CXTPDockingPane* third = Manager().CreatePane(4002, CRect(0, 0, 100, 100), xtpPaneDockRight, Pane(4000));
    Manager().AttachPane(third, Pane(4000));
    Manager().ShowPane(Pane(4000), TRUE);
    Idle();
    ::SetFocus(View());
    Idle();
    ASSERT_EQ(Group(4000)->GetSelectedPane(), Pane(4000));
    Manager().ActivateContainer(third);
    Idle();
    EXPECT_EQ(Group(4000)->GetSelectedPane(), third);
    EXPECT_EQ(::GetFocus(), View());
    EXPECT_TRUE(::IsWindowVisible(third->GetChild()));
    EXPECT_FALSE(::IsWindowVisible(Pane(4000)->GetChild()));
}

}    // namespace
