// Normalize on detached layouts (no windows): what docking leaves behind goes, what panes still
// remember stays, and chains of lone-child splitters collapse over repeated passes.
#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPaneSplitterContainer.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

std::string NormalizeDescribe(CXTPDockingPaneBase* node)
{
    switch (node->GetType()) {
    case xtpPaneTypeClient:
        return "C";
    case xtpPaneTypeDockingPane:
        return std::to_string(static_cast<CXTPDockingPane*>(node)->GetID());
    case xtpPaneTypeTabbedContainer:
    case xtpPaneTypeSplitterContainer: {
        const bool tabbed = node->GetType() == xtpPaneTypeTabbedContainer;
        std::string text = tabbed ? "T("
                                  : static_cast<CXTPDockingPaneSplitterContainer*>(node)->IsHorizontal() ? "H["
                                                                                                          : "V[";
        bool first = true;
        for (CXTPDockingPaneBase* child : static_cast<CXTPDockingPaneBaseContainer*>(node)->GetPanes()) {
            text += first ? "" : ",";
            text += NormalizeDescribe(child);
            first = false;
        }
        return text + (tabbed ? ")" : "]");
    }
    default:
        return "?";
    }
}

// A detached layout (its containers make no windows) whose top splitter holds the client.
class NormalizeTest : public ::testing::Test {
public:    // the case tables act through a reference to the fixture
    void SetUp() override { layout = new CXTPDockingPaneLayout(&manager); }
    void TearDown() override { layout->InternalRelease(); }

    CXTPDockingPane* Pane(int id)
    {
        auto* pane = static_cast<CXTPDockingPane*>(manager.CreatePaneObject(xtpPaneTypeDockingPane, layout));
        pane->SetID(id);
        XTP_DOCKINGPANE_INFO info;
        info.pPane = pane;
        layout->GetPaneList().push_back(info);
        return pane;
    }
    // A tab group holding the given panes (none: an empty group).
    CXTPDockingPaneTabbedContainer* Group(std::initializer_list<CXTPDockingPane*> panes = {})
    {
        auto* group = static_cast<CXTPDockingPaneTabbedContainer*>(manager.CreatePaneObject(xtpPaneTypeTabbedContainer, layout));
        for (CXTPDockingPane* pane : panes)
            group->AddPane(pane);
        return group;
    }
    CXTPDockingPaneSplitterContainer* Splitter(BOOL horizontal, std::initializer_list<CXTPDockingPaneBase*> children)
    {
        auto* splitter = static_cast<CXTPDockingPaneSplitterContainer*>(manager.CreatePaneObject(xtpPaneTypeSplitterContainer, layout));
        splitter->SetHorizontal(horizontal);
        for (CXTPDockingPaneBase* child : children)
            splitter->Insert(child, nullptr, TRUE);
        return splitter;
    }
    CXTPDockingPaneSplitterContainer* Top() { return layout->GetTopContainer(); }
    std::string Tree() { return NormalizeDescribe(layout->m_pTopContainer); }
    bool Alive(CXTPDockingPaneBase* node)
    {
        const CXTPDockingPaneBaseList& objects = layout->GetObjects();
        return std::find(objects.begin(), objects.end(), node) != objects.end();
    }

    CXTPDockingPaneManager manager;
    CXTPDockingPaneLayout* layout = nullptr;
};

TEST_F(NormalizeTest, LoneChildSplittersCollapseIntoTheOuterSplitter)
{
    // A splitter holding only a splitter holding only a group: the group ends directly in the
    // outer splitter, however deep the chain.
    struct Case {
        const char* name;
        int depth;    // lone-child splitters below the outer one
    };
    for (const Case c : {Case{"two deep", 1}, Case{"three deep", 2}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        CXTPDockingPaneTabbedContainer* group = Group({Pane(4000)});
        CXTPDockingPaneBase* inner = group;
        for (int i = 0; i < c.depth; ++i)
            inner = Splitter(i % 2 == 0, {inner});
        CXTPDockingPaneSplitterContainer* outer = Splitter(FALSE, {inner});
        Top()->Insert(outer, nullptr, FALSE);
        const size_t before = layout->GetObjects().size();

        layout->Normalize();
        EXPECT_EQ(Tree(), "H[V[T(4000)],C]");
        EXPECT_EQ(group->GetContainer(), outer);
        EXPECT_EQ(outer->GetContainer(), Top());
        EXPECT_EQ(layout->GetObjects().size(), before - static_cast<size_t>(c.depth));
    }
}

TEST_F(NormalizeTest, SplitterWithSeveralChildrenKeepsALoneChildSplitter)
{
    // Only a lone child of a lone child dissolves: the top keeps its client beside the column.
    CXTPDockingPaneSplitterContainer* column = Splitter(FALSE, {Group({Pane(4000)})});
    Top()->Insert(column, nullptr, FALSE);
    layout->Normalize();
    EXPECT_EQ(Tree(), "H[V[T(4000)],C]");
    EXPECT_TRUE(Alive(column));
}

TEST_F(NormalizeTest, EmptyGroupsGoUnlessAPaneRemembersThem)
{
    using Arrange = std::function<void(NormalizeTest&, CXTPDockingPane* pane, CXTPDockingPaneTabbedContainer* empty)>;
    struct Case {
        const char* name;
        Arrange arrange;
        bool survives;
        const char* tree;
    };
    const Case cases[] = {
        {"nobody's holder", [](NormalizeTest&, CXTPDockingPane*, CXTPDockingPaneTabbedContainer*) {}, false,
         "H[T(4000),C]"},
        {"a pane's docking holder",
         [](NormalizeTest& t, CXTPDockingPane* pane, CXTPDockingPaneTabbedContainer* empty) {
             t.layout->FindPaneInfo(pane)->pDockingHolder = empty;
         },
         true, "H[T(4000),T(),C]"},
        {"a pane's floating holder",
         [](NormalizeTest& t, CXTPDockingPane* pane, CXTPDockingPaneTabbedContainer* empty) {
             t.layout->FindPaneInfo(pane)->pFloatingHolder = empty;
         },
         true, "H[T(4000),T(),C]"},
        // A group remembered only as the last one is forgotten, and so is the memory.
        {"a pane's last holder only",
         [](NormalizeTest& t, CXTPDockingPane* pane, CXTPDockingPaneTabbedContainer* empty) {
             t.layout->FindPaneInfo(pane)->pLastHolder = empty;
         },
         false, "H[T(4000),C]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        CXTPDockingPane* pane = Pane(4000);
        CXTPDockingPaneTabbedContainer* group = Group({pane});
        CXTPDockingPaneTabbedContainer* empty = Group();
        Top()->Insert(empty, nullptr, FALSE);
        Top()->Insert(group, nullptr, FALSE);
        c.arrange(*this, pane, empty);
        layout->Normalize();
        EXPECT_EQ(Alive(empty), c.survives);
        EXPECT_EQ(Tree(), c.tree);
        EXPECT_TRUE(Alive(group));
        const XTP_DOCKINGPANE_INFO* info = layout->FindPaneInfo(pane);
        for (CXTPDockingPaneBase* holder : {info->pDockingHolder, info->pFloatingHolder, info->pLastHolder})
            EXPECT_TRUE(!holder || Alive(holder)) << "a holder was released under its pane";
    }
}

TEST_F(NormalizeTest, EmptiedBranchesGoOverRepeatedPassesAndTopAndClientStay)
{
    // A group nobody uses, two splitters deep. The splitter comes first in the object list, so the
    // pass that drops the group has already passed the splitter that it empties: only a second
    // pass finds that one.
    CXTPDockingPaneSplitterContainer* inner = Splitter(TRUE, {});
    CXTPDockingPaneTabbedContainer* stale = Group();
    inner->Insert(stale, nullptr, TRUE);
    CXTPDockingPaneSplitterContainer* outer = Splitter(FALSE, {inner, Group({Pane(4001)})});
    Top()->Insert(outer, nullptr, TRUE);
    // A closed pane's group that still holds panes is never dropped, record or not.
    CXTPDockingPaneTabbedContainer* kept = Group();
    auto* unrecorded = static_cast<CXTPDockingPane*>(manager.CreatePaneObject(xtpPaneTypeDockingPane, layout));
    unrecorded->SetID(4009);
    kept->AddPane(unrecorded);
    Top()->Insert(kept, nullptr, FALSE);
    const size_t before = layout->GetObjects().size();

    layout->Normalize();
    EXPECT_EQ(Tree(), "H[T(4009),C,V[T(4001)]]");
    EXPECT_FALSE(Alive(stale));
    EXPECT_FALSE(Alive(inner));
    EXPECT_TRUE(Alive(outer));
    EXPECT_TRUE(Alive(kept));
    EXPECT_EQ(layout->GetObjects().size(), before - 2);
    EXPECT_TRUE(Alive(layout->m_pTopContainer));
    EXPECT_TRUE(Alive(layout->m_pClient));

    // A second run finds nothing more to do.
    layout->Normalize();
    EXPECT_EQ(layout->GetObjects().size(), before - 2);
}

}    // namespace
