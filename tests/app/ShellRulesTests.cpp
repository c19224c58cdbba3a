// The shell's window-free rules: node data of the packages tree and its 8-bit limits, the
// selection memory's pre-order positions, command enabling, the closing refusal, the names a
// rename gives, and the single-instance mutex.

#include "app/ActionsMenu.h"
#include "app/CommandRules.h"
#include "app/NodeData.h"
#include "app/SelectionMemory.h"
#include "app/SingleInstance.h"
#include "app/UniqueNames.h"

#include "engine/storage/Projects.h"

#include "resources/app/AppResource.h"

#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPPopupBar.h"

#include "tests/support/TestSupport.h"
#include "tests/toolkit/commandbars/KeepingControls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testsupport;

namespace {

// Sets only the name and the conversion mode, which are the fields the node builder and the rename
// rules read.
CFeature Project(const wchar_t* name, int mode)
{
    CFeature project;
    project.m_name = name;
    project.m_conversionMode = mode;
    return project;
}

// Copies the given projects into the package in order, so project indexes follow the list passed
// in.
CProjectSettings Package(const wchar_t* name, std::vector<CFeature> projects = {})
{
    CProjectSettings package;
    package.m_productName = name;
    for (const CFeature& project : projects)
        package.m_projects.Add(project);
    return package;
}

// Renders each node as a line indented by two spaces per level with its kind, package and project
// read back from its data; a project node of package 2 at depth 1 prints as "  Repack k1 p2 j0".
std::string Describe(const std::vector<NodeSpec>& nodes)
{
    std::string text;
    for (const NodeSpec& node : nodes) {
        text += std::string(static_cast<size_t>(node.depth) * 2, ' ') + Utf8(node.text.GetString()) + " k" +
                std::to_string(static_cast<int>(NodeKindOf(node.data))) + " p" +
                std::to_string(NodePackageOf(node.data)) + " j" + std::to_string(NodeProjectOf(node.data)) + "\n";
    }
    return text;
}

} // namespace

// ---- node data --------------------------------------------------------------------------------

TEST(NodeData, PacksKindPackageAndProjectIntoTheirBitsAndMasksIndexesToEightBits)
{
    struct Row {
        NodeKind kind;
        int package, project;
        DWORD data;
    };
    // Traced from the rows: the kind sits in the low bits, the package in bits 16 to 23 and the
    // project in bits 24 to 31, so project 3 of package 3 index 7 gives 0x07030001; 256 and 257
    // keep only their low bytes, 0 and 1, giving 0x01000002.
    const Row rows[] = {
        {NodeKind::package, 0, 0, 0x00000000},
        {NodeKind::project, 3, 7, 0x07030001},
        {NodeKind::uninstallScript, 255, 255, 0xFFFF0005},
        {NodeKind::customActions, 1, 2, 0x02010006},
        {NodeKind::files, 256, 257, 0x01000002},   // masked: the caller's limits keep this from happening
    };
    for (const Row& row : rows) {
        const DWORD data = MakeNodeData(row.kind, row.package, row.project);
        EXPECT_EQ(data, row.data);
        EXPECT_EQ(NodeKindOf(data), row.kind);
        EXPECT_EQ(NodePackageOf(data), row.package & 0xFF);
        EXPECT_EQ(NodeProjectOf(data), row.project & 0xFF);
    }
    EXPECT_EQ(NodeImageOf(NodeKind::registry), 3);
}

TEST(NodeData, PackageNodesHaveScriptNodesOnlyForScriptAndCommandLineProjects)
{
    // A repackage project gets only Files and Registry; the script and command-line projects also
    // get Install Script and Uninstall Script, and the package node carries project 0.
    const CProjectSettings package = Package(L"Tools", {Project(L"Repack", CFeature::modeRepackage),
                                                        Project(L"Script", CFeature::modeGuiScript),
                                                        Project(L"Silent", CFeature::modeCommandLine)});
    EXPECT_EQ(Describe(BuildPackageNodes(package, 2)),
              "Tools k0 p2 j0\n"
              "  Repack k1 p2 j0\n"
              "    Files k2 p2 j0\n"
              "    Registry k3 p2 j0\n"
              "  Script k1 p2 j1\n"
              "    Files k2 p2 j1\n"
              "    Registry k3 p2 j1\n"
              "    Install Script k4 p2 j1\n"
              "    Uninstall Script k5 p2 j1\n"
              "  Silent k1 p2 j2\n"
              "    Files k2 p2 j2\n"
              "    Registry k3 p2 j2\n"
              "    Install Script k4 p2 j2\n"
              "    Uninstall Script k5 p2 j2\n");
}

// An index past 255 would wrap in the node data and make a node open another project's panel.
TEST(NodeData, Bug_AListBeyondTheEightBitLimitShowsTheFirst256AndRefusesAnother)
{
    CProjectSettings big = Package(L"Big");
    // 300 projects, 44 more than the tree can address.
    for (int i = 0; i < 300; ++i)
        big.m_projects.Add(Project(L"p", CFeature::modeRepackage));
    EXPECT_EQ(ShownProjectCount(big), 256);
    const std::vector<NodeSpec> nodes = BuildPackageNodes(big, 0);
    int projectNodes = 0;
    // Each project node's index must equal its place among the shown nodes, proving no index
    // wrapped past 255 back to 0.
    for (const NodeSpec& node : nodes)
        if (NodeKindOf(node.data) == NodeKind::project) {
            EXPECT_EQ(NodeProjectOf(node.data), projectNodes++) << "a project node points at another project";
        }
    EXPECT_EQ(projectNodes, 256);
    EXPECT_EQ(big.m_projects.GetSize(), 300) << "the projects the tree does not show are kept";

    CString message;
    EXPECT_FALSE(HasRoomForProject(big, &message));
    EXPECT_NE(message.Find(L"256"), -1) << Utf8(message.GetString());

    // 255 projects still leave room for one more, and the 256th fills the list; packages follow
    // the same limit below.
    CProjectSettings full = Package(L"Full");
    for (int i = 0; i < 255; ++i)
        full.m_projects.Add(Project(L"p", CFeature::modeRepackage));
    EXPECT_TRUE(HasRoomForProject(full));
    full.m_projects.Add(Project(L"p", CFeature::modeRepackage));
    EXPECT_FALSE(HasRoomForProject(full));

    CProjects list;
    list.SetSize(255);
    EXPECT_TRUE(HasRoomForPackage(list));
    list.SetSize(256);
    message.Empty();
    EXPECT_FALSE(HasRoomForPackage(list, &message));
    EXPECT_FALSE(message.IsEmpty());
    list.SetSize(270);
    EXPECT_EQ(ShownPackageCount(list), 256);
}

// ---- selection memory -------------------------------------------------------------------------

namespace {

// A tree of numbered nodes (0 = none), built from (parent, id) pairs in insertion order.
struct FakeTree {
    struct Item {
        int parent = 0;
        std::vector<int> children;
        bool expanded = false;
    };
    // Item 0 is the hidden root, so id 0 also means "none" for FirstChild, NextSibling and the
    // selection.
    std::vector<Item> items{Item{}};    // item 0 is the invisible root
    int selected = 0;

    // Ids are indexes into items, given out in insertion order, and each child is appended to its
    // parent's list.
    int Add(int parent)
    {
        items.push_back(Item{parent, {}, false});
        const int id = static_cast<int>(items.size()) - 1;
        items[parent].children.push_back(id);
        return id;
    }
    int FirstChild(int node) const { return items[node].children.empty() ? 0 : items[node].children.front(); }
    // Scans the parent's children and returns the one after this node, or 0 when the node is last
    // or absent.
    int NextSibling(int node) const
    {
        const std::vector<int>& siblings = items[items[node].parent].children;
        for (size_t i = 0; i + 1 < siblings.size(); ++i)
            if (siblings[i] == node)
                return siblings[i + 1];
        return 0;
    }
    int Parent(int node) const { return items[node].parent; }
    bool IsSelected(int node) const { return node == selected; }
    void Select(int node) { selected = node; }
    void ExpandNode(int node) { items[node].expanded = true; }
    int FirstRoot() const { return FirstChild(0); }
};

} // namespace

TEST(SelectionMemory, PositionsArePreOrderFromMinusOneAndRoundTrip)
{
    FakeTree tree;
    const int a = tree.Add(0);
    const int a1 = tree.Add(a);
    const int a1files = tree.Add(a1);
    const int a1registry = tree.Add(a1);
    const int b = tree.Add(0);
    const int b1 = tree.Add(b);
    const int b1files = tree.Add(b1);
    // Pre-order positions count from -1: a is -1, a1 is 0, a1files 1, a1registry 2, b 3, b1 4,
    // b1files 5, so the node at place i has position i - 1.
    const int order[] = {a, a1, a1files, a1registry, b, b1, b1files};

    for (int i = 0; i < static_cast<int>(std::size(order)); ++i) {
        tree.selected = order[i];
        // Starts at 1000 so a call that writes nothing cannot pass for a real position.
        int position = 1000;
        ASSERT_TRUE(RememberSelection(tree, tree.FirstRoot(), &position));
        EXPECT_EQ(position, i - 1) << "node " << order[i];

        // Restoring on a copy with no selection shows that the position alone finds the node
        // again.
        FakeTree restored = tree;
        restored.selected = 0;
        ASSERT_TRUE(RestoreSelection(restored, restored.FirstRoot(), position));
        EXPECT_EQ(restored.selected, order[i]);
        const int parent = restored.Parent(order[i]);
        // Top-level nodes have parent 0, the hidden root, which needs no expanding.
        if (parent != 0) {
            EXPECT_TRUE(restored.items[parent].expanded) << "the parent of node " << order[i] << " is expanded";
        }
    }

    tree.selected = 0;
    int position = 42;
    EXPECT_FALSE(RememberSelection(tree, tree.FirstRoot(), &position));
    EXPECT_EQ(position, 42) << "no selection leaves the stored position alone";

    // Six is one past b1files at 5.
    EXPECT_FALSE(RestoreSelection(tree, tree.FirstRoot(), 6)) << "a position past the last node selects nothing";
    EXPECT_EQ(tree.selected, 0);
    FakeTree empty;
    EXPECT_FALSE(RestoreSelection(empty, empty.FirstRoot(), -1));
}

// ---- commands and closing ---------------------------------------------------------------------

TEST(CommandRules, DeleteAndBuildFollowTheSelectedNodeAndTheBuildThread)
{
    CProjects projects;
    // Package 0 has one project and package 1 none, so only package 0 can be built.
    projects.Add(Package(L"With", {Project(L"p", CFeature::modeGuiScript)}));
    projects.Add(Package(L"Without"));
    struct Row {
        const char* name;
        TreeSelection selection;
        bool buildBusy;
        bool canDelete, canBuild;
    };
    // Delete follows the node kind alone, even for a package index past the list, while Build also
    // needs an existing package with projects and no build already running.
    const Row rows[] = {
        {"nothing selected", {}, false, false, false},
        {"package with a project", {true, MakeNodeData(NodeKind::package, 0, 0)}, false, true, true},
        {"package with a project while building", {true, MakeNodeData(NodeKind::package, 0, 0)}, true, true, false},
        {"package without projects", {true, MakeNodeData(NodeKind::package, 1, 0)}, false, true, false},
        {"project", {true, MakeNodeData(NodeKind::project, 0, 0)}, false, true, true},
        {"Files", {true, MakeNodeData(NodeKind::files, 0, 0)}, false, false, true},
        {"Registry", {true, MakeNodeData(NodeKind::registry, 0, 0)}, false, false, true},
        {"Install Script", {true, MakeNodeData(NodeKind::installScript, 0, 0)}, false, false, true},
        {"Uninstall Script", {true, MakeNodeData(NodeKind::uninstallScript, 0, 0)}, false, false, true},
        {"package index past the list", {true, MakeNodeData(NodeKind::package, 9, 0)}, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CanDelete(row.selection), row.canDelete);
        EXPECT_EQ(CanBuild(projects, row.selection, row.buildBusy), row.canBuild);
    }
}

TEST(CommandRules, TheActionsMenuFollowsTheKindOfTheSelectedNode)
{
    struct Row {
        TreeSelection selection;
        int submenu;
    };
    // -1 means no submenu; package nodes use 1, project nodes 2, and every other kind shown uses
    // 3.
    const Row rows[] = {
        {{}, -1},
        {{true, MakeNodeData(NodeKind::package, 2, 0)}, 1},
        {{true, MakeNodeData(NodeKind::project, 2, 3)}, 2},
        {{true, MakeNodeData(NodeKind::files, 0, 0)}, 3},
        {{true, MakeNodeData(NodeKind::registry, 0, 0)}, 3},
        {{true, MakeNodeData(NodeKind::uninstallScript, 0, 0)}, 3},
        {{true, MakeNodeData(NodeKind::customActions, 0, 0)}, 3},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ActionsSubmenuFor(row.selection), row.submenu) << row.selection.data;
}

// Bug: each opening removed what followed the placeholder until nothing did; a control the menu
// keeps stayed there, and the loop asked for it forever. It stays and is passed over; the actions
// of an earlier opening after it still go (they are appended at the end, after it).
TEST(CommandRules, Bug_TheActionsMenuPassesOverAControlItsMenuKeeps)
{
    auto* menu = new CXTPPopupBar;
    auto* controls = new CKeepingControls;
    menu->SetControls(controls);
    // The placeholder after which each opening lists its actions; the control made next is the one
    // the menu refuses to remove.
    CXTPControl* placeholder = controls->AddPrepared(new CPackageActionsMenu, ID_NO_ACTIONS);
    ASSERT_NE(placeholder, nullptr);
    controls->kept = controls->Add(xtpControlButton, ID_NO_ACTIONS + 1);
    controls->Add(xtpControlButton, ID_NO_ACTIONS + 2);    // an action of an earlier opening
    // Two openings show that each asks for the kept control exactly once, and that afterwards only
    // the placeholder and the kept control remain, the earlier action having been removed.
    for (int opening = 1; opening <= 2; opening++) {
        placeholder->OnBeforeLayout(0);
        EXPECT_EQ(controls->refusals, opening) << "the kept control was asked for again and again";
        ASSERT_EQ(controls->GetCount(), 2) << "opening " << opening;
        EXPECT_EQ(controls->GetAt(0), placeholder);
        EXPECT_EQ(controls->GetAt(1), controls->kept);
    }
    // Releases the popup bar made with new at the top of the test.
    menu->InternalRelease();
}

TEST(CommandRules, OpenInExplorerOpensOnlyAnExistingFolderOfTheSelectedPackage)
{
    ScratchFolder scratch;
    const CString folder = scratch / L"Out";
    ASSERT_TRUE(::CreateDirectoryW(folder, nullptr));
    const CString program = scratch / L"setup.exe";
    // A two-byte file, so the path exists but is not a folder.
    ASSERT_TRUE(WriteAllBytes(program, {0x4D, 0x5A}));
    // Package i gets output i: the folder, the folder with a trailing backslash, nothing, a
    // missing folder and the file.
    const CString packages[] = {folder, folder + L"\\", L"", scratch / L"Missing", program};
    CProjects projects;
    for (const CString& output : packages) {
        CProjectSettings package = Package(L"p", {Project(L"x", CFeature::modeRepackage)});
        package.m_outputFolder = output;
        projects.Add(package);
    }
    struct Row {
        const char* name;
        TreeSelection selection;
        CString folder;
        bool told;
    };
    const Row rows[] = {
        {"nothing selected: nothing, quietly", {}, L"", false},
        {"package past the list: nothing, quietly", {true, MakeNodeData(NodeKind::package, 9, 0)}, L"", false},
        {"package node", {true, MakeNodeData(NodeKind::package, 0, 0)}, folder, false},
        {"a project's registry node opens its package's folder", {true, MakeNodeData(NodeKind::registry, 1, 0)},
         folder + L"\\", false},
        {"no output folder", {true, MakeNodeData(NodeKind::project, 2, 0)}, L"", true},
        {"a folder that is gone", {true, MakeNodeData(NodeKind::package, 3, 0)}, L"", true},
        {"a program in place of the folder is never run", {true, MakeNodeData(NodeKind::package, 4, 0)}, L"", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const OutputFolderChoice choice = ChooseOutputFolder(projects, row.selection);
        EXPECT_EQ(Utf8(choice.folder.GetString()), Utf8(row.folder.GetString()));
        // A message is given only when a package was found but has no usable folder; no selection
        // and an index past the list end quietly.
        EXPECT_EQ(!choice.message.IsEmpty(), row.told) << Utf8(choice.message.GetString());
    }
}

TEST(CommandRules, ClosingIsRefusedWithAMessageWhileAWorkerRuns)
{
    struct Row {
        RunningWork work;
        bool canClose;
        const wchar_t* names;
    };
    // Each flag alone refuses closing with a message naming its work; with none set closing is
    // allowed and the message stays empty.
    const Row rows[] = {
        {{false, false, false}, true, nullptr},
        {{true, false, false}, false, L"built"},
        {{false, true, false}, false, L"monitored"},
        {{false, false, true}, false, L"install script"},
    };
    for (const Row& row : rows) {
        CString message;
        EXPECT_EQ(CanCloseNow(row.work, &message), row.canClose);
        if (row.names) {
            EXPECT_NE(message.Find(row.names), -1) << Utf8(message.GetString());
        } else {
            EXPECT_TRUE(message.IsEmpty());
        }
    }
}

// ---- rename -----------------------------------------------------------------------------------

TEST(UniqueNames, ATypedNameThatAnotherRecordCarriesGetsTheFirstFreeCounter)
{
    CProjects projects;
    // Alpha's projects include Tools and Tools(1), and the packages include Beta and Beta(1), so a
    // clash there must skip to the counter 2.
    projects.Add(Package(L"Alpha", {Project(L"Setup", 1), Project(L"Tools", 0), Project(L"Tools(1)", 0)}));
    projects.Add(Package(L"Beta"));
    projects.Add(Package(L"Beta(1)"));
    struct Row {
        int self;
        const wchar_t* typed;
        const wchar_t* expected;
    };
    const Row packageRows[] = {
        {0, L"Beta", L"Beta(2)"},        // (1) is taken as well
        {0, L"Alpha", L"Alpha"},         // the record's own stored name
        {0, L"ALPHA", L"ALPHA"},         // letter case counts
        {1, L"Alpha", L"Alpha(1)"},
        {1, L"Bet", L"Bet"},
        {0, L"", L""},                   // an empty name is allowed
    };
    for (const Row& row : packageRows)
        EXPECT_EQ(Utf8(MakeUniqueNameForRename(projects, row.self, row.typed).GetString()), Utf8(row.expected))
            << "package " << row.self << " typed " << Utf8(row.typed);

    const CFeatures& features = projects[0].m_projects;
    const Row projectRows[] = {
        {0, L"Tools", L"Tools(2)"},
        {1, L"Tools", L"Tools"},
        {1, L"Setup", L"Setup(1)"},
        {2, L"setup", L"setup"},
    };
    for (const Row& row : projectRows)
        EXPECT_EQ(Utf8(MakeUniqueNameForRename(features, row.self, row.typed).GetString()), Utf8(row.expected))
            << "project " << row.self << " typed " << Utf8(row.typed);
}

// ---- single instance --------------------------------------------------------------------------

TEST(SingleInstance, TheSecondMutexOfTheNameReportsAnotherInstanceUntilTheFirstCloses)
{
    // Pins the program's mutex name exactly, so any change to it fails here.
    EXPECT_EQ(Utf8(kInstanceMutexName), "Global\\{ABC4F472-90EF-4136-9209-B3CBD2CC5211}");
    CString name;
    // A name holding the process id, so this test never meets the program's own mutex or another
    // test process.
    name.Format(L"Global\\tarnwick-test-%lu", ::GetCurrentProcessId());
    {
        CInstanceMutex first(name);
        ASSERT_NE(first.Handle(), nullptr);
        EXPECT_FALSE(first.AnotherInstanceRuns());
        CInstanceMutex second(name);
        // The second object opens the existing mutex, so it reports another instance and keeps
        // ERROR_ALREADY_EXISTS from its creation.
        EXPECT_TRUE(second.AnotherInstanceRuns());
        EXPECT_EQ(second.CreationError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    }
    // Both earlier objects ended with the block, so the name is free again and this one is the
    // first.
    CInstanceMutex again(name);
    EXPECT_FALSE(again.AnotherInstanceRuns()) << "closing the handles frees the name";
}
