// Saved pane layouts: one rich arrangement saved to and loaded back from the four stores (the
// same tree, sizes, tabs, selection, pane texts, options and holders), layouts of older schemas,
// and a table of damaged layouts that must either fail or load as a sound tree, never reach the
// frame when they fail, and give back every node they made.
#include "../foundation/ExchangeTestSupport.h"
#include "tests/support/AllocationWatch.h"

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneAutoHidePanel.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPaneMiniWnd.h"
#include "toolkit/docking/XTPDockingPanePaintManager.h"
#include "toolkit/docking/XTPDockingPaneSidePanel.h"
#include "toolkit/docking/XTPDockingPaneSplitterContainer.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"
#include "toolkit/foundation/XTPPropExchangeArchive.h"
#include "toolkit/foundation/XTPPropExchangeIniFile.h"
#include "toolkit/foundation/XTPPropExchangeRegistry.h"
#include "toolkit/foundation/XTPPropExchangeXMLNode.h"

#include "framework/Archive.h"
#include "framework/File.h"
#include "framework/window/WinApp.h"
#include "framework/window/Wnd.h"

#include "tests/support/GuiSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using exchangetests::ComApartment;
using exchangetests::ScratchRegistryKey;

namespace {

// ---- describing a layout ---------------------------------------------------------------------

// What a node holds: a floating window its top splitter, a container its children.
CXTPDockingPaneBaseList NodeChildren(CXTPDockingPaneBase* node)
{
    if (node->GetType() == xtpPaneTypeMiniWnd) {
        CXTPDockingPaneBase* top = static_cast<CXTPDockingPaneMiniWnd*>(node)->GetTopContainer();
        return top ? CXTPDockingPaneBaseList{top} : CXTPDockingPaneBaseList{};
    }
    if (node->GetType() == xtpPaneTypeClient || node->GetType() == xtpPaneTypeDockingPane)
        return {};
    return static_cast<CXTPDockingPaneBaseContainer*>(node)->GetPanes();
}

// Where a node sits: "top/2/1" inside the docked tree, "root<k>" for the k-th parentless node,
// "-" for none; holders are compared by these paths.
std::string LayoutNodePath(CXTPDockingPaneLayout* layout, CXTPDockingPaneBase* node)
{
    if (!node)
        return "-";
    std::vector<int> steps;
    CXTPDockingPaneBase* at = node;
    while (CXTPDockingPaneBase* parent = at->GetContainer()) {
        const CXTPDockingPaneBaseList children = NodeChildren(parent);
        int position = 1;
        for (CXTPDockingPaneBase* child : children) {
            if (child == at)
                break;
            ++position;
        }
        steps.insert(steps.begin(), position);
        at = parent;
    }
    std::string path;
    if (at == layout->m_pTopContainer) {
        path = "top";
    } else {
        int root = 0;
        for (CXTPDockingPaneBase* object : layout->GetObjects()) {
            if (object->GetContainer())
                continue;
            ++root;
            if (object == at)
                break;
        }
        path = "root" + std::to_string(root);
    }
    for (int step : steps)
        path += "/" + std::to_string(step);
    return path;
}

std::string DescribeNode(CXTPDockingPaneBase* node)
{
    std::ostringstream out;
    out << "t" << node->GetType() << "(" << node->m_szDocking.cx << "x" << node->m_szDocking.cy;
    if (node->GetType() == xtpPaneTypeDockingPane) {
        out << " id" << static_cast<CXTPDockingPane*>(node)->GetID() << ")";
        return out.str();
    }
    if (node->GetType() == xtpPaneTypeSplitterContainer)
        out << (static_cast<CXTPDockingPaneSplitterContainer*>(node)->IsHorizontal() ? " H" : " V");
    if (node->GetType() == xtpPaneTypeAutoHidePanel)
        out << " side" << static_cast<CXTPDockingPaneAutoHidePanel*>(node)->GetDirection();
    if (node->GetType() == xtpPaneTypeTabbedContainer) {
        auto* tabbed = static_cast<CXTPDockingPaneTabbedContainer*>(node);
        out << " sel" << (tabbed->GetSelectedPane() ? tabbed->GetSelectedPane()->GetID() : 0);
    }
    out << ")";
    if (node->GetType() != xtpPaneTypeClient && node->GetType() != xtpPaneTypeDockingPane) {
        out << "[";
        for (CXTPDockingPaneBase* child : NodeChildren(node))
            out << DescribeNode(child) << " ";
        out << "]";
    }
    return out.str();
}

// The whole arrangement as text: the docked tree, the other roots, then every pane's record with
// its tab colour and help id unless withColour is off.
std::string DescribeLayout(CXTPDockingPaneLayout* layout, bool withColour = true)
{
    std::ostringstream out;
    out << "top " << (layout->m_pTopContainer ? DescribeNode(layout->m_pTopContainer) : "none") << "\n";
    out << "client " << LayoutNodePath(layout, layout->m_pClient) << "\n";
    for (CXTPDockingPaneAutoHidePanel* panel : layout->m_wndPanels)
        out << "panel " << LayoutNodePath(layout, panel) << "\n";
    for (CXTPDockingPaneBase* object : layout->GetObjects()) {
        if (!object->GetContainer() && object != layout->m_pTopContainer &&
            object->GetType() != xtpPaneTypeDockingPane)
            out << "root " << DescribeNode(object) << "\n";
    }
    for (XTP_DOCKINGPANE_INFO& info : layout->GetPaneList()) {
        CXTPDockingPane* pane = info.pPane;
        out << "pane " << pane->GetID() << " '" << testsupport::Utf8(pane->GetTitle().GetString()) << "' '"
            << testsupport::Utf8(pane->m_strTabCaption.GetString()) << "' '"
            << testsupport::Utf8(pane->GetTooltip().GetString()) << "' icon" << pane->m_nIconID << " opt"
            << pane->m_dwOptions << " min" << pane->m_ptMinTrackSize.cx << "," << pane->m_ptMinTrackSize.cy << " max"
            << pane->m_ptMaxTrackSize.cx << "," << pane->m_ptMaxTrackSize.cy;
        if (withColour)
            out << " colour" << static_cast<long>(pane->m_clrTab) << " help" << pane->m_nHelpID;
        out << " tag" << pane->m_nTag << " size"
            << pane->m_szDocking.cx << "x" << pane->m_szDocking.cy << " at " << LayoutNodePath(layout, pane)
            << " docking " << LayoutNodePath(layout, info.pDockingHolder) << " floating "
            << LayoutNodePath(layout, info.pFloatingHolder) << " last " << LayoutNodePath(layout, info.pLastHolder)
            << "\n";
    }
    return out.str();
}

// Every rule a loaded layout must keep: children point back at their parent, containers hold
// only what they may, the docked tree hangs from a parentless splitter and holds the client.
void ExpectSoundTree(CXTPDockingPaneLayout* layout)
{
    ASSERT_TRUE(layout->IsValid());
    CXTPDockingPaneBase* top = layout->m_pTopContainer;
    EXPECT_EQ(top->GetType(), xtpPaneTypeSplitterContainer);
    EXPECT_EQ(top->GetContainer(), nullptr);
    EXPECT_NE(top->ContainsPane(layout->m_pClient), 0);
    for (CXTPDockingPaneBase* object : layout->GetObjects()) {
        const int type = object->GetType();
        if (type == xtpPaneTypeAutoHidePanel) {
            auto* panel = static_cast<CXTPDockingPaneAutoHidePanel*>(object);
            EXPECT_EQ(panel->GetContainer(), nullptr);
            ASSERT_TRUE(panel->GetDirection() >= 0 && panel->GetDirection() <= 3);
            EXPECT_EQ(layout->m_wndPanels[panel->GetDirection()], panel);
            for (CXTPDockingPaneBase* child : panel->GetPanes()) {
                EXPECT_EQ(child->GetType(), xtpPaneTypeTabbedContainer);
                EXPECT_EQ(child->GetContainer(), object);
            }
        }
        if (type == xtpPaneTypeTabbedContainer || type == xtpPaneTypeSplitterContainer) {
            auto* container = static_cast<CXTPDockingPaneBaseContainer*>(object);
            for (CXTPDockingPaneBase* child : container->GetPanes()) {
                EXPECT_EQ(child->GetContainer(), object);
                if (type == xtpPaneTypeTabbedContainer) {
                    EXPECT_EQ(child->GetType(), xtpPaneTypeDockingPane);
                } else {
                    EXPECT_TRUE(child->GetType() == xtpPaneTypeTabbedContainer ||
                                child->GetType() == xtpPaneTypeSplitterContainer ||
                                child->GetType() == xtpPaneTypeClient);
                }
            }
            if (type == xtpPaneTypeTabbedContainer) {
                CXTPDockingPane* selected = static_cast<CXTPDockingPaneTabbedContainer*>(object)->GetSelectedPane();
                if (selected) {
                    EXPECT_EQ(selected->GetContainer(), object);
                }
            }
        }
    }
    for (XTP_DOCKINGPANE_INFO& info : layout->GetPaneList()) {
        for (CXTPDockingPaneBase* holder : {info.pDockingHolder, info.pFloatingHolder, info.pLastHolder}) {
            if (holder) {
                EXPECT_EQ(holder->GetType(), xtpPaneTypeTabbedContainer);
            }
        }
    }
}

// ---- the manager and the rich layout ---------------------------------------------------------

class DockingLayoutTest : public ::testing::Test {
protected:
    ComApartment com;
    CXTPDockingPaneManager manager;
    long nodesAtStart = 0;

    void SetUp() override { nodesAtStart = CXTPDockingPaneBase::GetLiveNodeCount(); }

    CXTPDockingPane* NewPane(CXTPDockingPaneLayout* layout, int id, const wchar_t* title, const wchar_t* caption,
                             const wchar_t* tooltip, CSize size)
    {
        auto* pane = static_cast<CXTPDockingPane*>(manager.CreatePaneObject(xtpPaneTypeDockingPane, layout));
        pane->m_nID = id;
        pane->m_strTitle = title;
        pane->m_strTabCaption = caption;
        pane->m_strTooltip = tooltip;
        pane->m_szDocking = size;
        XTP_DOCKINGPANE_INFO info;
        info.pPane = pane;
        layout->GetPaneList().push_back(info);
        return pane;
    }
    CXTPDockingPaneTabbedContainer* NewTabbed(CXTPDockingPaneLayout* layout, std::vector<CXTPDockingPane*> panes,
                                              CXTPDockingPane* selected, CSize size)
    {
        auto* tabbed = static_cast<CXTPDockingPaneTabbedContainer*>(
            manager.CreatePaneObject(xtpPaneTypeTabbedContainer, layout));
        for (CXTPDockingPane* pane : panes)
            tabbed->AddPane(pane, FALSE);
        tabbed->SelectPane(selected, FALSE);
        tabbed->m_szDocking = size;
        for (CXTPDockingPane* pane : panes) {
            XTP_DOCKINGPANE_INFO* info = layout->FindPaneInfo(pane);
            info->pDockingHolder = tabbed;
            info->pLastHolder = tabbed;
        }
        return tabbed;
    }
    CXTPDockingPaneSplitterContainer* NewSplitter(CXTPDockingPaneLayout* layout, BOOL horizontal,
                                                  std::vector<CXTPDockingPaneBase*> children, CSize size)
    {
        auto* splitter = static_cast<CXTPDockingPaneSplitterContainer*>(
            manager.CreatePaneObject(xtpPaneTypeSplitterContainer, layout));
        splitter->SetHorizontal(horizontal);
        for (CXTPDockingPaneBase* child : children)
            splitter->Insert(child, nullptr, TRUE);
        splitter->m_szDocking = size;
        return splitter;
    }

    CXTPDockingPaneAutoHidePanel* NewPanel(CXTPDockingPaneLayout* layout, int side,
                                           std::vector<CXTPDockingPaneTabbedContainer*> groups)
    {
        auto* panel = static_cast<CXTPDockingPaneAutoHidePanel*>(
            manager.CreatePaneObject(xtpPaneTypeAutoHidePanel, layout));
        panel->SetDirection(side);
        for (CXTPDockingPaneTabbedContainer* group : groups)
            panel->AddContainer(group);
        layout->m_wndPanels[side] = panel;
        return panel;
    }

    // Nested splitters around the client, a three-tab group with the middle tab selected, texts
    // with and without tab caption and tooltip, every pane option kept by a layout, a closed pane
    // whose holders stay, a holder that floats, and hidden groups in the panels of two sides (the
    // hidden panes remember where they were docked).
    CXTPDockingPaneLayout* MakeRichLayout()
    {
        auto* layout = new CXTPDockingPaneLayout(&manager);
        layout->Free();
        CXTPDockingPane* tools = NewPane(layout, 101, L"Tools", L"Tool tab", L"", CSize(210, 130));
        CXTPDockingPane* files = NewPane(layout, 102, L"Files", L"", L"All the files", CSize(220, 140));
        CXTPDockingPane* classes = NewPane(layout, 103, L"Classes", L"", L"", CSize(230, 150));
        CXTPDockingPane* output = NewPane(layout, 104, L"Output", L"Out", L"Build output", CSize(300, 160));
        CXTPDockingPane* props = NewPane(layout, 105, L"Properties", L"", L"", CSize(180, 170));
        CXTPDockingPane* find = NewPane(layout, 106, L"Find", L"", L"", CSize(190, 180));
        CXTPDockingPane* closed = NewPane(layout, 107, L"Closed", L"", L"", CSize(100, 90));
        files->m_nIconID = 7;
        files->m_dwOptions = xtpPaneNoCloseable | xtpPaneNoHoverShow;
        files->m_ptMinTrackSize = CSize(40, 50);
        files->m_ptMaxTrackSize = CSize(400, 500);
        files->m_clrTab = RGB(10, 20, 30);
        files->m_nHelpID = 55;
        files->m_nTag = -9;
        output->m_dwOptions = xtpPaneHasMenuButton;

        CXTPDockingPaneTabbedContainer* left = NewTabbed(layout, {tools, files, classes}, files, CSize(210, 130));
        CXTPDockingPaneTabbedContainer* bottom = NewTabbed(layout, {output}, output, CSize(300, 160));
        CXTPDockingPaneTabbedContainer* right1 = NewTabbed(layout, {props}, props, CSize(180, 170));
        CXTPDockingPaneTabbedContainer* right2 = NewTabbed(layout, {find}, find, CSize(190, 180));
        layout->m_pClient = manager.CreatePaneObject(xtpPaneTypeClient, layout);
        CXTPDockingPaneSplitterContainer* rightColumn = NewSplitter(layout, FALSE, {right1, right2}, CSize(185, 175));
        CXTPDockingPaneSplitterContainer* row =
            NewSplitter(layout, TRUE, {left, layout->m_pClient, rightColumn}, CSize(0, 0));
        layout->m_pTopContainer = NewSplitter(layout, FALSE, {row, bottom}, CSize(0, 0));
        CXTPDockingPane* hiddenLeft = NewPane(layout, 108, L"Hidden left", L"", L"", CSize(120, 100));
        CXTPDockingPane* hiddenA = NewPane(layout, 109, L"Hidden A", L"", L"", CSize(110, 90));
        CXTPDockingPane* hiddenB = NewPane(layout, 110, L"Hidden B", L"", L"", CSize(110, 90));
        NewPanel(layout, xtpPaneDockLeft, {NewTabbed(layout, {hiddenLeft}, hiddenLeft, CSize(120, 100))});
        NewPanel(layout, xtpPaneDockBottom, {NewTabbed(layout, {hiddenA, hiddenB}, hiddenB, CSize(110, 90))});
        layout->FindPaneInfo(hiddenLeft)->pDockingHolder = left;
        layout->FindPaneInfo(hiddenA)->pDockingHolder = bottom;
        XTP_DOCKINGPANE_INFO* closedInfo = layout->FindPaneInfo(closed);
        closedInfo->pLastHolder = left;
        closedInfo->pDockingHolder = left;
        layout->FindPaneInfo(find)->pFloatingHolder = right1;
        return layout;
    }

    void ExpectNodesBackAtStart() { EXPECT_EQ(CXTPDockingPaneBase::GetLiveNodeCount(), nodesAtStart); }
};

// One store: saving into it, then loading from what was saved into a fresh layout.
struct StoreCase {
    const char* name;
    std::function<BOOL(DockingLayoutTest&, CXTPDockingPaneLayout* saved, CXTPDockingPaneLayout* loaded)> roundTrip;
};

TEST_F(DockingLayoutTest, RichLayoutComesBackFromEveryStore)
{
    const CString iniPath = testsupport::ModuleFolder() + L"\\docking-layout-test.ini";
    ScratchRegistryKey registry(L"DockingLayout");
    const StoreCase cases[] = {
        {"registry",
         [&](DockingLayoutTest&, CXTPDockingPaneLayout* saved, CXTPDockingPaneLayout* loaded) {
             {
                 CXTPPropExchangeSection px(new CXTPPropExchangeRegistry(FALSE, registry.Get(), L"Layout"));
                 EXPECT_TRUE(saved->DoPropExchange(px.Get()));
             }
             CXTPPropExchangeSection px(new CXTPPropExchangeRegistry(TRUE, registry.Get(), L"Layout"));
             return loaded->DoPropExchange(px.Get());
         }},
        {"ini",
         [&](DockingLayoutTest&, CXTPDockingPaneLayout* saved, CXTPDockingPaneLayout* loaded) {
             ::DeleteFileW(iniPath);
             {
                 auto* ini = new CXTPPropExchangeIniFile(FALSE, nullptr, L"Layout");
                 ini->AssignFile(iniPath);
                 CXTPPropExchangeSection px(ini);
                 EXPECT_TRUE(saved->DoPropExchange(px.Get()));
             }
             auto* ini = new CXTPPropExchangeIniFile(TRUE, nullptr, L"Layout");
             ini->AssignFile(iniPath);
             CXTPPropExchangeSection px(ini);
             return loaded->DoPropExchange(px.Get());
         }},
        {"xml",
         [&](DockingLayoutTest&, CXTPDockingPaneLayout* saved, CXTPDockingPaneLayout* loaded) {
             CString text;
             {
                 auto* xml = new CXTPPropExchangeXMLNode(FALSE, nullptr, L"Layout");
                 CXTPPropExchangeSection px(xml);
                 EXPECT_TRUE(saved->DoPropExchange(px.Get()));
                 text = xml->GetXML(FALSE);
             }
             auto* xml = new CXTPPropExchangeXMLNode(TRUE, nullptr, L"Layout");
             CXTPPropExchangeSection px(xml);
             EXPECT_TRUE(xml->LoadFromString(testsupport::Utf8(text.GetString()).c_str()));
             return loaded->DoPropExchange(px.Get());
         }},
        {"archive",
         [&](DockingLayoutTest&, CXTPDockingPaneLayout* saved, CXTPDockingPaneLayout* loaded) {
             CMemFile stored;
             {
                 CArchive ar(&stored, CArchive::store);
                 saved->Serialize(ar);
                 ar.Close();
             }
             CMemFile file(stored.Data().data(), static_cast<UINT>(stored.Data().size()));
             CArchive ar(&file, CArchive::load);
             loaded->Serialize(ar);
             return loaded->IsValid();
         }},
    };
    for (const StoreCase& store : cases) {
        SCOPED_TRACE(store.name);
        CXTPDockingPaneLayout* saved = MakeRichLayout();
        const std::string before = DescribeLayout(saved);
        auto* loaded = new CXTPDockingPaneLayout(&manager);
        ASSERT_TRUE(store.roundTrip(*this, saved, loaded));
        ExpectSoundTree(loaded);
        EXPECT_EQ(DescribeLayout(loaded), before);
        saved->InternalRelease();
        loaded->InternalRelease();
        ExpectNodesBackAtStart();
    }
    ::DeleteFileW(iniPath);
}

// A failure to allocate anywhere in a load from the application's profile (the store, the
// layout's own objects) ends that load: it never leaves LoadFromProfile, and
// a layout loaded in part is not taken for valid.
TEST_F(DockingLayoutTest, AnAllocationFailingInAProfileLoadEndsTheLoad)
{
    ScratchRegistryKey registry(L"ProfileAllocation");
    CWinApp app(L"Profile Allocation");
    // The profile then lives at HKCU\Software\<registry key>\<application name>.
    app.SetRegistryKey(registry.Path().Mid(static_cast<int>(std::wcslen(L"Software\\"))));
    CXTPDockingPaneLayout* saved = MakeRichLayout();
    const std::string described = DescribeLayout(saved);
    saved->SaveToProfile(L"Layout");
    saved->InternalRelease();

    // How many allocations a whole load makes.
    const auto load = [&](size_t failAt, BOOL& result, std::string& loaded) {
        auto* layout = new CXTPDockingPaneLayout(&manager);
        allocwatch::Arm(failAt);
        try {
            result = layout->LoadFromProfile(L"Layout");
        } catch (...) {
            allocwatch::Disarm();
            layout->InternalRelease();
            throw;
        }
        const allocwatch::Result seen = allocwatch::Disarm();
        loaded = result ? DescribeLayout(layout) : std::string();
        EXPECT_EQ(result, layout->IsValid());
        layout->InternalRelease();
        return seen;
    };
    BOOL result = FALSE;
    std::string loaded;
    const size_t allocations = load(0, result, loaded).count;
    ASSERT_TRUE(result);
    ASSERT_EQ(loaded, described);
    ASSERT_GT(allocations, 10u);

    // Allocations through the whole load fail in turn, some hundred of them.
    const size_t stride = std::max<size_t>(1, allocations / 150);
    size_t failedLoads = 0;
    for (size_t failAt = 1; failAt <= allocations; failAt += stride) {
        SCOPED_TRACE(failAt);
        EXPECT_NO_THROW(load(failAt, result, loaded));
        EXPECT_EQ(CXTPDockingPaneBase::GetLiveNodeCount(), nodesAtStart) << "every node made is given back";
        if (result)
            EXPECT_EQ(loaded, described) << "a load that went on past the failure is whole";
        else
            ++failedLoads;
    }
    EXPECT_GT(failedLoads, 0u);
    ExpectNodesBackAtStart();
}

TEST_F(DockingLayoutTest, SavedKeysKeepTitlesWholeAndNoSchema)
{
    ScratchRegistryKey registry(L"DockingLayoutKeys");
    CXTPDockingPaneLayout* layout = MakeRichLayout();
    {
        CXTPPropExchangeSection px(new CXTPPropExchangeRegistry(FALSE, registry.Get(), L"Layout"));
        layout->DoPropExchange(px.Get());
    }
    layout->InternalRelease();
    const CString root = registry.Path() + L"\\Layout";
    EXPECT_FALSE(exchangetests::ReadRegistryValue(HKEY_CURRENT_USER, root, L"Schema").present);
    // Panes are numbered first, in the order of their records: "Tools" is number 1.
    CXTPPropExchangeSection px(new CXTPPropExchangeRegistry(TRUE, registry.Get(), L"Layout"));
    struct Expected {
        const wchar_t* section;
        const wchar_t* title;
    };
    for (const Expected& expected : {Expected{L"Pane-1", L"Tools\nTool tab\n"},
                                     Expected{L"Pane-2", L"Files\n\nAll the files"},
                                     Expected{L"Pane-4", L"Output\nOut\nBuild output"}}) {
        CXTPPropExchangeSection section(px->GetSection(expected.section));
        CString title = L"unset";
        EXPECT_TRUE(ExchangeStringProperty(section.Get(), L"Title", title));
        EXPECT_EQ(testsupport::Utf8(title.GetString()), testsupport::Utf8(expected.title));
    }
    // Values equal to their defaults are left out: pane 1 has no icon, options or colour.
    const CString first = root + L"\\Pane-1";
    for (const wchar_t* absent : {L"IconID", L"Options", L"TabColor", L"HelpId", L"Tag", L"MaxTrackX"})
        EXPECT_FALSE(exchangetests::ReadRegistryValue(HKEY_CURRENT_USER, first, absent).present)
            << testsupport::Utf8(absent);
    EXPECT_TRUE(exchangetests::ReadRegistryValue(HKEY_CURRENT_USER, root + L"\\Pane-2", L"TabColor").present);
    ExpectNodesBackAtStart();
}

// ---- fixtures written as XML text ------------------------------------------------------------

// A layout in the XML store's compact form: one element per section, values as attributes.
struct FixtureSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;
};
using Fixture = std::vector<FixtureSection>;

// Two panes in one tab group beside the client: 1, 2 panes, 3 the tab group, 4 the client, 5 the
// top splitter.
Fixture SmallFixture()
{
    return {
        {"Summary", {{"Panes", "5"}, {"TopContainer", "5"}, {"Client", "4"}}},
        {"Pane-1", {{"Type", "0"}, {"ID", "11"}, {"Title", "One"}, {"DockingHolder", "3"}, {"LastHolder", "3"}}},
        {"Pane-2", {{"Type", "0"}, {"ID", "12"}, {"Title", "Two"}, {"DockingHolder", "3"}, {"LastHolder", "3"}}},
        {"Pane-3", {{"Type", "1"}, {"DockingCX", "150"}, {"Panes", "2"}, {"Selected", "2"}, {"Pane-1", "1"},
                    {"Pane-2", "2"}}},
        {"Pane-4", {{"Type", "4"}}},
        {"Pane-5", {{"Type", "2"}, {"Horiz", "1"}, {"Panes", "2"}, {"Pane-1", "3"}, {"Pane-2", "4"}}},
    };
}

void SetFixtureValue(Fixture& fixture, const std::string& section, const std::string& key, const std::string& value)
{
    for (FixtureSection& at : fixture) {
        if (at.name != section)
            continue;
        for (auto& pair : at.values) {
            if (pair.first == key) {
                pair.second = value;
                return;
            }
        }
        at.values.push_back({key, value});
        return;
    }
    fixture.push_back({section, {{key, value}}});
}

void RemoveFixtureValue(Fixture& fixture, const std::string& section, const std::string& key)
{
    for (FixtureSection& at : fixture) {
        if (at.name != section)
            continue;
        for (auto it = at.values.begin(); it != at.values.end(); ++it) {
            if (it->first == key) {
                at.values.erase(it);
                return;
            }
        }
    }
}

std::string FixtureXml(const Fixture& fixture, const std::string& rootAttributes = "")
{
    std::string xml = "<Layout CompactMode=\"1\"" + rootAttributes + ">";
    for (const FixtureSection& section : fixture) {
        xml += "<" + section.name;
        for (const auto& value : section.values)
            xml += " " + value.first + "=\"" + value.second + "\"";
        xml += "/>";
    }
    return xml + "</Layout>";
}

BOOL LoadFixture(CXTPDockingPaneLayout* layout, const std::string& xml)
{
    auto* store = new CXTPPropExchangeXMLNode(TRUE, nullptr, L"Layout");
    CXTPPropExchangeSection px(store);
    if (!store->LoadFromString(xml.c_str()))
        return FALSE;
    return layout->DoPropExchange(px.Get());
}

TEST_F(DockingLayoutTest, OlderSchemasLoadWithoutTheLaterKeys)
{
    Fixture fixture = SmallFixture();
    SetFixtureValue(fixture, "Pane-1", "TabColor", "255");
    SetFixtureValue(fixture, "Pane-1", "HelpId", "77");
    SetFixtureValue(fixture, "Pane-1", "Tag", "5");
    SetFixtureValue(fixture, "Pane-3", "Maximized", "1");
    struct Case {
        const char* schema;    // the root's "Schema" attribute, empty for none
        long tabColor;
        int helpId;
        int tag;
        BOOL maximized;
    };
    const Case cases[] = {
        {"9", -1, 0, 0, FALSE},
        {"32", 255, 77, 5, FALSE},
        {"", 255, 77, 5, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schema);
        const std::string attributes = *c.schema ? std::string(" Schema=\"") + c.schema + "\"" : "";
        auto* layout = new CXTPDockingPaneLayout(&manager);
        ASSERT_TRUE(LoadFixture(layout, FixtureXml(fixture, attributes)));
        ExpectSoundTree(layout);
        CXTPDockingPane* pane = layout->GetPaneList().front().pPane;
        EXPECT_EQ(static_cast<long>(pane->m_clrTab), c.tabColor);
        EXPECT_EQ(pane->m_nHelpID, c.helpId);
        EXPECT_EQ(pane->m_nTag, c.tag);
        EXPECT_EQ(static_cast<CXTPDockingPaneTabbedContainer*>(pane->GetContainer())->IsMaximized(), c.maximized);
        layout->InternalRelease();
    }
    ExpectNodesBackAtStart();
}

// ---- damaged layouts -------------------------------------------------------------------------

// The frame a failed layout must not touch: a real manager installed in a window, with two panes.
class DamagedLayoutTest : public DockingLayoutTest {
protected:
    CWnd site;

    void SetUp() override
    {
        DockingLayoutTest::SetUp();
        ASSERT_TRUE(site.CreateEx(0, L"STATIC", L"site", WS_POPUP, CRect(0, 0, 600, 400), nullptr, 0));
        ASSERT_TRUE(manager.InstallInFrame(&site));
        ASSERT_NE(manager.CreatePane(21, CRect(0, 0, 200, 120), xtpPaneDockLeft), nullptr);
        ASSERT_NE(manager.CreatePane(22, CRect(0, 0, 150, 120), xtpPaneDockBottom), nullptr);
        nodesAtStart = CXTPDockingPaneBase::GetLiveNodeCount();
    }
    void TearDown() override
    {
        if (site.GetSafeHwnd())
            site.DestroyWindow();
    }
};

// A manager in a window that is no frame lays its panes out on WM_SIZE: redrawing the panes (a
// new theme, a window attached or detached) asks that window for a layout, as it asks a frame for
// a delayed one.
TEST_F(DamagedLayoutTest, RedrawingThePanesAsksASiteThatIsNoFrameForALayout)
{
    const HWND window = site.GetSafeHwnd();
    const HWND client = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, window, nullptr, nullptr, nullptr);
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"a new theme", [&] { manager.SetTheme(2); }},
        {"a window attached", [&] { manager.FindPaneById(21)->AttachWindow(client); }},
        {"a window detached", [&] { manager.FindPaneById(21)->DetachWindow(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        MSG message;
        while (::PeekMessageW(&message, window, WM_SIZE, WM_SIZE, PM_REMOVE)) {
        }
        step.run();
        EXPECT_TRUE(::PeekMessageW(&message, window, WM_SIZE, WM_SIZE, PM_NOREMOVE)) << "no WM_SIZE waits for the site";
    }
    ::DestroyWindow(client);
}

struct DamageCase {
    const char* name;
    std::function<void(Fixture&)> damage;
    BOOL loads;    // the damage is one the loader repairs: the layout loads as a sound tree
    std::function<void(CXTPDockingPaneLayout*)> check = nullptr;
};

TEST_F(DamagedLayoutTest, EachLoadsFalseOrASoundTreeAndFailuresLeaveTheFrameAlone)
{
    const DamageCase cases[] = {
        {"intact", [](Fixture&) {}, TRUE},
        {"one object", [](Fixture& f) { SetFixtureValue(f, "Summary", "Panes", "1"); }, FALSE},
        {"no summary count", [](Fixture& f) { RemoveFixtureValue(f, "Summary", "Panes"); }, FALSE},
        {"unknown type", [](Fixture& f) { SetFixtureValue(f, "Pane-2", "Type", "9"); }, FALSE},
        {"floating frame not made yet", [](Fixture& f) { SetFixtureValue(f, "Pane-2", "Type", "3"); }, FALSE},
        {"a pane's section read as a side panel", [](Fixture& f) { SetFixtureValue(f, "Pane-2", "Type", "6"); }, FALSE},
        {"pane id 0", [](Fixture& f) { SetFixtureValue(f, "Pane-1", "ID", "0"); }, FALSE},
        {"pane id negative", [](Fixture& f) { SetFixtureValue(f, "Pane-2", "ID", "-4"); }, FALSE},
        {"child naming nothing", [](Fixture& f) { SetFixtureValue(f, "Pane-3", "Pane-2", "77"); }, FALSE},
        {"tab that is no pane", [](Fixture& f) { SetFixtureValue(f, "Pane-3", "Pane-2", "4"); }, FALSE},
        {"pane in a splitter", [](Fixture& f) { SetFixtureValue(f, "Pane-5", "Pane-1", "1"); }, FALSE},
        {"pane in two groups",
         [](Fixture& f) {
             SetFixtureValue(f, "Summary", "Panes", "6");
             f.push_back({"Pane-6", {{"Type", "1"}, {"Panes", "1"}, {"Pane-1", "1"}}});
             SetFixtureValue(f, "Pane-5", "Panes", "3");
             SetFixtureValue(f, "Pane-5", "Pane-3", "6");
         },
         FALSE},
        {"splitter holding itself",
         [](Fixture& f) {
             SetFixtureValue(f, "Pane-5", "Panes", "3");
             SetFixtureValue(f, "Pane-5", "Pane-3", "5");
         },
         FALSE},
        {"splitter holding its parent",
         [](Fixture& f) {
             SetFixtureValue(f, "Summary", "Panes", "6");
             SetFixtureValue(f, "Pane-5", "Pane-2", "6");
             f.push_back({"Pane-6", {{"Type", "2"}, {"Panes", "2"}, {"Pane-1", "4"}, {"Pane-2", "5"}}});
         },
         FALSE},
        {"top is a tab group", [](Fixture& f) { SetFixtureValue(f, "Summary", "TopContainer", "3"); }, FALSE},
        {"top inside another splitter",
         [](Fixture& f) {
             SetFixtureValue(f, "Summary", "Panes", "6");
             f.push_back({"Pane-6", {{"Type", "2"}, {"Panes", "1"}, {"Pane-1", "5"}}});
         },
         FALSE},
        {"client outside the top tree",
         [](Fixture& f) {
             SetFixtureValue(f, "Pane-5", "Panes", "1");
             RemoveFixtureValue(f, "Pane-5", "Pane-2");
         },
         FALSE},
        {"client naming a tab group", [](Fixture& f) { SetFixtureValue(f, "Summary", "Client", "3"); }, FALSE},
        {"no top container", [](Fixture& f) { RemoveFixtureValue(f, "Summary", "TopContainer"); }, FALSE},
        {"tab group showing nowhere",
         [](Fixture& f) {
             SetFixtureValue(f, "Summary", "Panes", "6");
             SetFixtureValue(f, "Pane-3", "Panes", "1");
             SetFixtureValue(f, "Pane-3", "Selected", "1");
             f.push_back({"Pane-6", {{"Type", "1"}, {"Panes", "1"}, {"Pane-1", "2"}}});
         },
         FALSE},
        {"panel side 7",
         [](Fixture& f) {
             SetFixtureValue(f, "Summary", "Panes", "6");
             f.push_back({"Pane-6", {{"Type", "5"}, {"Direction", "7"}, {"Panes", "0"}}});
         },
         FALSE},
        {"two panels for one side",
         [](Fixture& f) {
             SetFixtureValue(f, "Summary", "Panes", "7");
             f.push_back({"Pane-6", {{"Type", "5"}, {"Direction", "1"}, {"Panes", "0"}}});
             f.push_back({"Pane-7", {{"Type", "5"}, {"Direction", "1"}, {"Panes", "0"}}});
         },
         FALSE},
        {"panel holding a pane",
         [](Fixture& f) {
             SetFixtureValue(f, "Summary", "Panes", "6");
             SetFixtureValue(f, "Pane-3", "Panes", "1");
             SetFixtureValue(f, "Pane-3", "Selected", "1");
             f.push_back({"Pane-6", {{"Type", "5"}, {"Direction", "0"}, {"Panes", "1"}, {"Pane-1", "2"}}});
         },
         FALSE},
        {"panel holding a docked group",
         [](Fixture& f) {
             SetFixtureValue(f, "Summary", "Panes", "6");
             f.push_back({"Pane-6", {{"Type", "5"}, {"Direction", "0"}, {"Panes", "1"}, {"Pane-1", "3"}}});
         },
         FALSE},
        {"panel with a hidden group",
         [](Fixture& f) {
             SetFixtureValue(f, "Summary", "Panes", "7");
             SetFixtureValue(f, "Pane-3", "Panes", "1");
             SetFixtureValue(f, "Pane-3", "Selected", "1");
             f.push_back({"Pane-6", {{"Type", "1"}, {"Panes", "1"}, {"Pane-1", "2"}}});
             f.push_back({"Pane-7", {{"Type", "5"}, {"Direction", "3"}, {"Panes", "1"}, {"Pane-1", "6"}}});
         },
         TRUE,
         [](CXTPDockingPaneLayout* layout) {
             CXTPDockingPane* second = layout->GetPaneList()[1].pPane;
             ASSERT_NE(layout->m_wndPanels[3], nullptr);
             EXPECT_EQ(second->GetContainer()->GetContainer(), layout->m_wndPanels[3]);
             EXPECT_EQ(layout->GetObjectSide(second->GetContainer()), 3);
         }},
        {"selected pane of another group",
         [](Fixture& f) {
             SetFixtureValue(f, "Pane-3", "Panes", "1");
             SetFixtureValue(f, "Pane-3", "Selected", "2");
         },
         TRUE,
         [](CXTPDockingPaneLayout* layout) {
             CXTPDockingPane* first = layout->GetPaneList()[0].pPane;
             CXTPDockingPane* second = layout->GetPaneList()[1].pPane;
             EXPECT_TRUE(second->IsClosed());
             EXPECT_EQ(static_cast<CXTPDockingPaneTabbedContainer*>(first->GetContainer())->GetSelectedPane(), first);
         }},
        {"holder naming a splitter",
         [](Fixture& f) {
             SetFixtureValue(f, "Pane-1", "DockingHolder", "5");
             SetFixtureValue(f, "Pane-1", "FloatingHolder", "4");
             SetFixtureValue(f, "Pane-1", "LastHolder", "99");
         },
         TRUE,
         [](CXTPDockingPaneLayout* layout) {
             const XTP_DOCKINGPANE_INFO& info = layout->GetPaneList()[0];
             EXPECT_EQ(info.pDockingHolder, nullptr);
             EXPECT_EQ(info.pFloatingHolder, nullptr);
             EXPECT_EQ(info.pLastHolder, nullptr);
         }},
    };
    CXTPDockingPaneLayout* current = manager.GetLayout();
    const std::string frameBefore = DescribeLayout(current);
    const HWND leftWindow = manager.FindPaneById(21)->GetContainer()->GetPaneHwnd();
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fixture = SmallFixture();
        c.damage(fixture);
        auto* layout = new CXTPDockingPaneLayout(&manager);
        const BOOL loaded = LoadFixture(layout, FixtureXml(fixture));
        EXPECT_EQ(loaded, c.loads);
        if (loaded) {
            ExpectSoundTree(layout);
            if (c.check)
                c.check(layout);
        } else {
            EXPECT_FALSE(layout->IsValid());
            manager.ApplyLayout(layout);
            EXPECT_EQ(manager.GetLayout(), current);
            EXPECT_EQ(DescribeLayout(current), frameBefore);
            EXPECT_EQ(manager.FindPaneById(21)->GetContainer()->GetPaneHwnd(), leftWindow);
        }
        layout->InternalRelease();
        ExpectNodesBackAtStart();
    }
}

TEST_F(DamagedLayoutTest, TruncatedArchivesFailWithoutLeaks)
{
    CMemFile stored;
    {
        CXTPDockingPaneLayout* rich = MakeRichLayout();
        CArchive ar(&stored, CArchive::store);
        rich->Serialize(ar);
        ar.Close();
        rich->InternalRelease();
    }
    const std::vector<BYTE> bytes = stored.Data();
    ASSERT_GT(bytes.size(), 64u);
    const std::string frameBefore = DescribeLayout(manager.GetLayout());
    for (size_t length : {size_t{0}, size_t{3}, size_t{20}, bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(length);
        CMemFile file(bytes.data(), static_cast<UINT>(length));
        CArchive ar(&file, CArchive::load);
        auto* layout = new CXTPDockingPaneLayout(&manager);
        layout->Serialize(ar);
        EXPECT_FALSE(layout->IsValid());
        manager.ApplyLayout(layout);
        EXPECT_EQ(DescribeLayout(manager.GetLayout()), frameBefore);
        layout->InternalRelease();
        ExpectNodesBackAtStart();
    }
}

// A manager whose node factory runs out of memory after a number of nodes, as an exhausted heap
// would in the middle of a clone.
class CFailingManager : public CXTPDockingPaneManager {
public:
    int nodesLeft = -1;    // nodes made before the next one throws; -1: never
    int nodesMade = 0;
    bool once = false;     // the heap recovers after that one failure

    CXTPDockingPaneBase* CreatePaneObject(int type, CXTPDockingPaneLayout* layout) override
    {
        ++nodesMade;
        if (nodesLeft == 0) {
            if (once)
                nodesLeft = -1;
            throw std::bad_alloc();
        }
        if (nodesLeft > 0)
            --nodesLeft;
        return CXTPDockingPaneManager::CreatePaneObject(type, layout);
    }
};

// Applying a layout marks the live layout as being copied, so that the floating windows made for
// its clones wait for their layout until the copy is whole. A clone that cannot be made (memory
// running out at any node of the copy) ends the apply with the exception, but never leaves that
// mark behind: every floating window of the live layout would defer its layout for good.
TEST(DockingLayoutCopy, Bug_AnApplyEndedByAFailedCloneLeavesTheLiveLayoutNotCopying)
{
    ComApartment com;
    CWnd site;
    ASSERT_TRUE(site.CreateEx(0, L"STATIC", L"site", WS_POPUP, CRect(0, 0, 600, 400), nullptr, 0));
    CFailingManager manager;
    ASSERT_TRUE(manager.InstallInFrame(&site));
    ASSERT_NE(manager.CreatePane(21, CRect(0, 0, 200, 120), xtpPaneDockLeft), nullptr);
    ASSERT_NE(manager.CreatePane(22, CRect(0, 0, 150, 120), xtpPaneDockBottom), nullptr);
    // pane 22 floats in a window of its own; that arrangement, copied out, is what is applied
    ASSERT_NE(manager.FloatPane(manager.FindPaneById(22)->GetContainer(), CRect(100, 100, 320, 260)), nullptr);
    auto* saved = new CXTPDockingPaneLayout(&manager);
    manager.CopyLayoutTo(saved);
    // how many nodes a whole apply makes
    manager.nodesMade = 0;
    manager.ApplyLayout(saved);
    const int nodes = manager.nodesMade;
    ASSERT_GT(nodes, 4);

    for (int made = 0; made < nodes; ++made) {
        SCOPED_TRACE(made);
        // (from the same arrangement each time: an apply needs as many nodes as the first did)
        manager.ApplyLayout(saved);
        manager.nodesLeft = made;
        EXPECT_THROW(manager.ApplyLayout(saved), std::bad_alloc);
        manager.nodesLeft = -1;
        ASSERT_FALSE(manager.GetLayout()->IsCopying()) << "the failed apply left the live layout marked as copying";
    }

    // Applied whole once more, the floating window lays its pane out at its idle message.
    manager.ApplyLayout(saved);
    EXPECT_EQ(DescribeLayout(manager.GetLayout()), DescribeLayout(saved));
    CXTPDockingPaneMiniWnd* window = nullptr;
    for (CXTPDockingPaneBase* node : manager.GetLayout()->GetObjects()) {
        if (node->GetType() == xtpPaneTypeMiniWnd && node->GetPaneHwnd())
            window = static_cast<CXTPDockingPaneMiniWnd*>(node);
    }
    ASSERT_NE(window, nullptr);
    CXTPDockingPaneBase* group = manager.FindPaneById(22)->GetContainer();
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(testsupport::PumpUntil([&] {
        return group->GetPaneHwnd() && ::IsWindowVisible(group->GetPaneHwnd()) &&
               CRect(group->GetPaneWindowRect()).Width() > 0;
    })) << "the floating window never laid its pane out";
    saved->InternalRelease();
    site.DestroyWindow();
}

// An apply that a failed clone ends leaves the frame's arrangement as it was, whole: never the
// half-built copy (no top container, some groups made, the rest missing). The exception still
// tells the caller that the layout was not applied.
TEST(DockingLayoutCopy, Bug_AnApplyEndedByAFailedCloneLeavesTheArrangementItHad)
{
    ComApartment com;
    CWnd site;
    ASSERT_TRUE(site.CreateEx(0, L"STATIC", L"site", WS_POPUP, CRect(0, 0, 600, 400), nullptr, 0));
    CFailingManager manager;
    ASSERT_TRUE(manager.InstallInFrame(&site));
    ASSERT_NE(manager.CreatePane(21, CRect(0, 0, 200, 120), xtpPaneDockLeft), nullptr);
    ASSERT_NE(manager.CreatePane(22, CRect(0, 0, 150, 120), xtpPaneDockBottom), nullptr);
    ASSERT_NE(manager.CreatePane(23, CRect(0, 0, 150, 120), xtpPaneDockRight), nullptr);
    // The layout applied: 22 floating, 23 at the top; the arrangement on screen keeps them docked.
    ASSERT_NE(manager.FloatPane(manager.FindPaneById(22)->GetContainer(), CRect(100, 100, 320, 260)), nullptr);
    manager.DockPane(manager.FindPaneById(23), xtpPaneDockTop);
    auto* applied = new CXTPDockingPaneLayout(&manager);
    manager.CopyLayoutTo(applied);
    manager.ToggleDocking(manager.FindPaneById(22));
    manager.DockPane(manager.FindPaneById(23), xtpPaneDockRight);
    manager.GetLayout()->Normalize();
    const std::string before = DescribeLayout(manager.GetLayout());
    ASSERT_NE(before, DescribeLayout(applied));
    auto* kept = new CXTPDockingPaneLayout(&manager);
    manager.CopyLayoutTo(kept);

    manager.nodesMade = 0;
    manager.ApplyLayout(applied);
    const int nodes = manager.nodesMade;
    ASSERT_GT(nodes, 6);
    for (int made = 0; made < nodes; ++made) {
        SCOPED_TRACE(made);
        manager.ApplyLayout(kept);
        ASSERT_EQ(DescribeLayout(manager.GetLayout()), before);
        manager.nodesLeft = made;
        manager.once = true;
        EXPECT_THROW(manager.ApplyLayout(applied), std::bad_alloc);
        manager.nodesLeft = -1;
        EXPECT_TRUE(manager.GetLayout()->IsValid());
        EXPECT_EQ(DescribeLayout(manager.GetLayout()), before) << "the failed apply left another arrangement";
        for (int id : {21, 22, 23}) {
            CXTPDockingPane* pane = manager.FindPaneById(id);
            ASSERT_NE(pane, nullptr) << "pane " << id;
            ASSERT_NE(pane->GetContainer(), nullptr) << "pane " << id;
            EXPECT_NE(pane->GetContainer()->GetPaneHwnd(), nullptr) << "pane " << id << "'s group has no window";
        }
    }

    // Copied out, a failed clone leaves the copy empty (never taken for valid), not half made.
    auto* copy = new CXTPDockingPaneLayout(&manager);
    manager.nodesLeft = 3;
    manager.once = true;
    EXPECT_THROW(manager.CopyLayoutTo(copy), std::bad_alloc);
    EXPECT_TRUE(copy->GetObjects().empty());
    EXPECT_TRUE(copy->GetPaneList().empty());
    EXPECT_FALSE(copy->IsValid());
    copy->InternalRelease();

    kept->InternalRelease();
    applied->InternalRelease();
    site.DestroyWindow();
}

// Applying a loaded layout rebuilds the frame's arrangement from it, and copying the frame's
// arrangement out gives the same description back.
TEST_F(DamagedLayoutTest, ApplyAndCopyOutKeepTheArrangement)
{
    CXTPDockingPaneLayout* rich = MakeRichLayout();
    // (tab colours and help ids included: the layout brings them to the panes it makes)
    const std::string wanted = DescribeLayout(rich);
    manager.ApplyLayout(rich);
    EXPECT_EQ(DescribeLayout(manager.GetLayout()), wanted);
    // The live copy has windows: each tab group that shows panes got one.
    for (CXTPDockingPaneBase* node : manager.GetLayout()->GetObjects()) {
        if (node->GetType() == xtpPaneTypeTabbedContainer) {
            EXPECT_NE(node->GetPaneHwnd(), nullptr);
        }
    }
    auto* copy = new CXTPDockingPaneLayout(&manager);
    manager.CopyLayoutTo(copy);
    EXPECT_EQ(DescribeLayout(copy), wanted);
    for (CXTPDockingPaneBase* node : copy->GetObjects())
        EXPECT_EQ(node->GetPaneHwnd(), nullptr);
    copy->InternalRelease();
    rich->InternalRelease();
}

// The windows of a site's children of one class.
std::set<HWND> LayoutChildWindows(HWND site, const wchar_t* className)
{
    struct Search {
        const wchar_t* className;
        std::set<HWND> found;
    } search{className, {}};
    ::EnumChildWindows(
        site,
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t name[64] = {};
            ::GetClassNameW(window, name, 64);
            if (std::wstring(name) == s->className)
                s->found.insert(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Lays the site's client area out as a frame would, every window moved in one batch; answers
// the view's rectangle.
CRect LayoutSite(CXTPDockingPaneManager& manager, CWnd& site)
{
    AFX_SIZEPARENTPARAMS params;
    ::GetClientRect(site.GetSafeHwnd(), &params.rect);
    params.hDWP = ::BeginDeferWindowPos(8);
    manager.GetLayout()->RecalcLayout(&site, CRect(params.rect), &params);
    ::EndDeferWindowPos(params.hDWP);
    return params.rect;
}

// Applying a layout over one of the same shape frees the old containers with their windows and
// bars: the new containers and splitters make windows of their own. Every container and bar has
// a window that is its own and routes to it, hidden groups stay hidden, a container whose
// rectangle stays but whose selection changed still repaints, and a smaller layout leaves no
// window behind.
TEST_F(DamagedLayoutTest, ApplyingAgainMakesNewWindowsAndLeavesNoStaleOrLeftoverWindow)
{
    site.ShowWindow(SW_SHOWNOACTIVATE);
    CXTPDockingPaneLayout* small = new CXTPDockingPaneLayout(&manager);
    manager.CopyLayoutTo(small);
    CXTPDockingPaneLayout* rich = MakeRichLayout();
    manager.ApplyLayout(rich);
    LayoutSite(manager, site);
    const std::set<HWND> groups = LayoutChildWindows(site.GetSafeHwnd(), L"XTPDockingPaneTabbedContainer");
    const std::set<HWND> bars = LayoutChildWindows(site.GetSafeHwnd(), L"XTPDockingPaneSplitter");
    std::map<int, CRect> placed;    // id of the selected pane -> its group's rectangle
    for (CXTPDockingPaneBase* node : manager.GetLayout()->GetObjects()) {
        if (node->GetType() != xtpPaneTypeTabbedContainer)
            continue;
        if (CXTPDockingPane* selected = static_cast<CXTPDockingPaneTabbedContainer*>(node)->GetSelectedPane())
            placed[selected->GetID()] = node->GetPaneWindowRect();
    }
    ::RedrawWindow(site.GetSafeHwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);

    // The same shape with another tab selected in the three-tab group (102 before, 101 now).
    CXTPDockingPaneLayout* reselected = MakeRichLayout();
    for (CXTPDockingPaneBase* node : reselected->GetObjects()) {
        auto* tabbed = node->GetType() == xtpPaneTypeTabbedContainer
                           ? static_cast<CXTPDockingPaneTabbedContainer*>(node) : nullptr;
        if (tabbed && tabbed->GetSelectedPane() && tabbed->GetSelectedPane()->GetID() == 102)
            tabbed->SelectPane(static_cast<CXTPDockingPane*>(tabbed->GetPanes().front()), FALSE);
    }
    manager.ApplyLayout(reselected);
    LayoutSite(manager, site);
    const std::set<HWND> newGroups = LayoutChildWindows(site.GetSafeHwnd(), L"XTPDockingPaneTabbedContainer");
    EXPECT_EQ(newGroups.size(), groups.size());
    for (HWND group : groups) {
        EXPECT_EQ(newGroups.count(group), 0u) << "a window of the old containers went on to a new one";
        EXPECT_FALSE(::IsWindow(group));
    }
    const std::set<HWND> newBars = LayoutChildWindows(site.GetSafeHwnd(), L"XTPDockingPaneSplitter");
    EXPECT_EQ(newBars.size(), bars.size());
    for (HWND bar : bars) {
        EXPECT_EQ(newBars.count(bar), 0u) << "a bar of the old splitters stayed";
        EXPECT_FALSE(::IsWindow(bar));
    }
    std::set<HWND> owned;
    for (CXTPDockingPaneBase* node : manager.GetLayout()->GetObjects()) {
        if (node->GetType() == xtpPaneTypeSplitterContainer) {
            for (CXTPDockingPaneSplitterWnd* bar : static_cast<CXTPDockingPaneSplitterContainer*>(node)->GetSplitters()) {
                EXPECT_EQ(bar->GetContainer(), node);
                EXPECT_TRUE(owned.insert(bar->GetSafeHwnd()).second);
            }
        }
        if (node->GetType() != xtpPaneTypeTabbedContainer)
            continue;
        auto* tabbed = static_cast<CXTPDockingPaneTabbedContainer*>(node);
        HWND window = tabbed->GetSafeHwnd();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(owned.insert(window).second);
        EXPECT_EQ(CWnd::FromHandlePermanent(window), static_cast<CWnd*>(tabbed));
        EXPECT_EQ(::IsWindowVisible(window) != FALSE, !tabbed->IsHidden());
        const int id = tabbed->GetSelectedPane()->GetID();
        wchar_t text[64] = {};
        ::GetWindowTextW(window, text, 64);
        EXPECT_EQ(CString(text), tabbed->GetSelectedPane()->GetTitle()) << id;
        if (id == 101) {
            // Same place as the group had with 102 selected: only the content changed.
            EXPECT_EQ(tabbed->GetPaneWindowRect(), placed[102]);
            CRect pending;
            EXPECT_TRUE(::GetUpdateRect(window, &pending, FALSE));
        }
    }
    EXPECT_EQ(owned.size(), newGroups.size() + newBars.size());

    // Choosing another tab for later keeps the group where it is; the next layout still shows
    // the new content.
    ::RedrawWindow(site.GetSafeHwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    for (CXTPDockingPaneBase* node : manager.GetLayout()->GetObjects()) {
        auto* tabbed = node->GetType() == xtpPaneTypeTabbedContainer
                           ? static_cast<CXTPDockingPaneTabbedContainer*>(node) : nullptr;
        if (!tabbed || !tabbed->GetSelectedPane() || tabbed->GetSelectedPane()->GetID() != 101)
            continue;
        const CRect before = tabbed->GetPaneWindowRect();
        CRect pending;
        ASSERT_FALSE(::GetUpdateRect(tabbed->GetSafeHwnd(), &pending, FALSE));
        tabbed->SelectPane(static_cast<CXTPDockingPane*>(tabbed->GetPanes().back()), FALSE, TRUE);
        LayoutSite(manager, site);
        EXPECT_EQ(tabbed->GetPaneWindowRect(), before);
        EXPECT_TRUE(::GetUpdateRect(tabbed->GetSafeHwnd(), &pending, FALSE));
    }

    // Back to the two panes the fixture started with: the windows nobody took are gone.
    manager.ApplyLayout(small);
    LayoutSite(manager, site);
    size_t windowed = 0;
    size_t barsLeft = 0;
    for (CXTPDockingPaneBase* node : manager.GetLayout()->GetObjects()) {
        if (node->GetType() == xtpPaneTypeTabbedContainer && node->GetPaneHwnd())
            ++windowed;
        if (node->GetType() == xtpPaneTypeSplitterContainer)
            barsLeft += static_cast<CXTPDockingPaneSplitterContainer*>(node)->GetSplitters().size();
    }
    EXPECT_EQ(windowed, 2u);
    EXPECT_EQ(barsLeft, 2u);
    EXPECT_EQ(LayoutChildWindows(site.GetSafeHwnd(), L"XTPDockingPaneTabbedContainer").size(), windowed);
    EXPECT_EQ(LayoutChildWindows(site.GetSafeHwnd(), L"XTPDockingPaneSplitter").size(), barsLeft);
    small->InternalRelease();
    reselected->InternalRelease();
    rich->InternalRelease();
}

// ---- applying the arrangement on screen ---------------------------------------------------------

// The site's windows and their rectangles in their parents (by handle: a move to the top of the
// z-order reorders them).
std::map<HWND, CRect> SiteWindows(HWND site)
{
    std::map<HWND, CRect> found;
    ::EnumChildWindows(
        site,
        [](HWND window, LPARAM data) -> BOOL {
            CRect rect;
            ::GetWindowRect(window, &rect);
            ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
            (*reinterpret_cast<std::map<HWND, CRect>*>(data))[window] = rect;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// window's rectangle in site's client coordinates.
CRect WindowRectIn(HWND site, HWND window)
{
    CRect rect;
    ::GetWindowRect(window, &rect);
    ::MapWindowPoints(nullptr, site, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool HasPendingPaint(HWND window)
{
    CRect pending;
    return ::GetUpdateRect(window, &pending, FALSE) != FALSE;
}

std::set<HWND> PendingPaints(HWND site)
{
    std::set<HWND> pending;
    for (const auto& [window, rect] : SiteWindows(site)) {
        if (HasPendingPaint(window))
            pending.insert(window);
    }
    return pending;
}

class AppliedLayoutTest : public DamagedLayoutTest {
protected:
    ScratchRegistryKey registry{L"AppliedLayout"};
    HWND client = nullptr;    // pane 101's window

    void SetUp() override
    {
        DamagedLayoutTest::SetUp();
        site.ShowWindow(SW_SHOWNOACTIVATE);
        CXTPDockingPaneLayout* rich = MakeRichLayout();
        manager.ApplyLayout(rich);
        rich->InternalRelease();
        client = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, site.GetSafeHwnd(), nullptr, nullptr,
                                   nullptr);
        manager.FindPaneById(101)->AttachWindow(client);
        Settle();
    }
    // What a layout pass of the site repaints on its own, where nothing changed.
    std::set<HWND> repaintedByALayoutPass;

    // Laid out and painted: nothing is left to move or to paint.
    void Settle()
    {
        LayoutSite(manager, site);
        ::RedrawWindow(site.GetSafeHwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        LayoutSite(manager, site);
        repaintedByALayoutPass = PendingPaints(site.GetSafeHwnd());
        ::RedrawWindow(site.GetSafeHwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    // The live arrangement as a detached copy, saved to the registry over what the last save left
    // there and loaded back, as a program restores its layout.
    CXTPDockingPaneLayout* SavedAndLoaded(const std::function<void(CXTPDockingPaneLayout*)>& change)
    {
        auto* copy = new CXTPDockingPaneLayout(&manager);
        manager.CopyLayoutTo(copy);
        change(copy);
        {
            CXTPPropExchangeSection px(new CXTPPropExchangeRegistry(FALSE, registry.Get(), L"Layout"));
            EXPECT_TRUE(copy->DoPropExchange(px.Get()));
        }
        copy->InternalRelease();
        auto* loaded = new CXTPDockingPaneLayout(&manager);
        CXTPPropExchangeSection px(new CXTPPropExchangeRegistry(TRUE, registry.Get(), L"Layout"));
        EXPECT_TRUE(loaded->DoPropExchange(px.Get()));
        return loaded;
    }
    static CXTPDockingPaneTabbedContainer* GroupOf(CXTPDockingPaneLayout* layout, int id)
    {
        for (XTP_DOCKINGPANE_INFO& info : layout->GetPaneList()) {
            if (info.pPane->GetID() == id)
                return static_cast<CXTPDockingPaneTabbedContainer*>(info.pPane->GetContainer());
        }
        return nullptr;
    }
};

// Where each docked group stands (site client coordinates), by the id of its first pane.
std::map<int, CRect> GroupPlaces(CXTPDockingPaneLayout* layout)
{
    std::map<int, CRect> places;
    for (CXTPDockingPaneBase* node : layout->GetObjects()) {
        if (node->GetType() != xtpPaneTypeTabbedContainer || !node->GetPaneHwnd() ||
            !::IsWindowVisible(node->GetPaneHwnd()))
            continue;
        const CXTPDockingPaneBaseList& panes = static_cast<CXTPDockingPaneTabbedContainer*>(node)->GetPanes();
        if (!panes.empty())
            places[static_cast<CXTPDockingPane*>(panes.front())->GetID()] = node->GetPaneWindowRect();
    }
    return places;
}

// The arrangement on screen saved, loaded back and applied (twice over): the same arrangement
// stands in the same places, made of new panes. The window of a pane on show went back to the
// site, hidden, and once given to that pane's successor it shows where it showed before.
TEST_F(AppliedLayoutTest, TheArrangementOnScreenAppliedAgainStandsWhereItStoodWithItsWindowsGivenAgain)
{
    // The window goes to the selected pane of pane 101's group, which shows.
    const int id = GroupOf(manager.GetLayout(), 101)->GetSelectedPane()->GetID();
    manager.FindPaneById(101)->DetachWindow();
    manager.FindPaneById(id)->AttachWindow(client);
    Settle();
    ASSERT_TRUE(::IsWindowVisible(client));
    const std::map<int, CRect> places = GroupPlaces(manager.GetLayout());
    const CRect shown = WindowRectIn(site.GetSafeHwnd(), client);
    const std::string arrangement = DescribeLayout(manager.GetLayout());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        CXTPDockingPaneLayout* loaded = SavedAndLoaded([](CXTPDockingPaneLayout*) {});
        manager.ApplyLayout(loaded);
        loaded->InternalRelease();
        CXTPDockingPane* again = manager.FindPaneById(id);
        ASSERT_NE(again, nullptr);
        EXPECT_FALSE(again->HasAttachedWindow());
        EXPECT_FALSE(::IsWindowVisible(client));
        EXPECT_EQ(::GetParent(client), site.GetSafeHwnd());
        EXPECT_EQ(DescribeLayout(manager.GetLayout()), arrangement);
        LayoutSite(manager, site);
        EXPECT_EQ(GroupPlaces(manager.GetLayout()), places);
        // The owner gives the window back (here by hand: the site is no frame that is asked).
        again->AttachWindow(client);
        LayoutSite(manager, site);
        EXPECT_EQ(::GetParent(client), GroupOf(manager.GetLayout(), id)->GetSafeHwnd());
        EXPECT_TRUE(::IsWindowVisible(client));
        EXPECT_EQ(WindowRectIn(site.GetSafeHwnd(), client), shown);
        Settle();
    }
}

// A layout that differs from the arrangement on screen (in a group's docking size, the selected
// tab, a pane's title and options, or a pane the less): the arrangement becomes the layout's, the
// groups the change did not touch stand where they stood, and the group that changed shows it.
TEST_F(AppliedLayoutTest, ALayoutThatDiffersIsShownAsItSays)
{
    struct Case {
        const char* name;
        std::function<void(CXTPDockingPaneLayout*)> change;
        int changedPane;    // the pane whose group shows the change (it may move too); 0 none
        bool moves;         // the changed group stands elsewhere
    };
    const Case cases[] = {
        {"a group's docking size", [](CXTPDockingPaneLayout* l) { GroupOf(l, 104)->m_szDocking.cy += 40; }, 104, true},
        {"another tab selected",
         [](CXTPDockingPaneLayout* l) {
             CXTPDockingPaneTabbedContainer* group = GroupOf(l, 102);
             group->SelectPane(static_cast<CXTPDockingPane*>(group->GetPanes().front()), FALSE);
         },
         101, false},
        {"a pane's title and options",
         [](CXTPDockingPaneLayout* l) {
             for (XTP_DOCKINGPANE_INFO& info : l->GetPaneList()) {
                 if (info.pPane->GetID() == 105) {
                     info.pPane->m_strTitle = L"Settings";
                     info.pPane->m_dwOptions |= xtpPaneNoCloseable;
                 }
             }
         },
         105, false},
        {"a pane closed", [](CXTPDockingPaneLayout* l) { GroupOf(l, 106)->RemovePane(GroupOf(l, 106)->GetPanes().front()); },
         0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settle();
        const std::map<int, CRect> before = GroupPlaces(manager.GetLayout());
        CXTPDockingPaneLayout* loaded = SavedAndLoaded(c.change);
        const std::string wanted = DescribeLayout(loaded, false);
        manager.ApplyLayout(loaded);
        loaded->InternalRelease();
        // (before the layout pass, which sizes the client's branch anew)
        EXPECT_EQ(DescribeLayout(manager.GetLayout(), false), wanted);
        LayoutSite(manager, site);
        if (!c.changedPane)
            continue;
        CXTPDockingPaneTabbedContainer* changed = GroupOf(manager.GetLayout(), c.changedPane);
        ASSERT_TRUE(changed && changed->GetSafeHwnd());
        EXPECT_TRUE(HasPendingPaint(changed->GetSafeHwnd()));
        wchar_t text[64] = {};
        ::GetWindowTextW(changed->GetSafeHwnd(), text, 64);
        EXPECT_EQ(CString(text), changed->GetSelectedPane()->GetTitle());
        const int key = static_cast<CXTPDockingPane*>(changed->GetPanes().front())->GetID();
        std::map<int, CRect> after = GroupPlaces(manager.GetLayout());
        EXPECT_EQ(after.at(key) != before.at(key), c.moves);
        // The groups beside the one that changed size give it room; all others stand still.
        if (!c.moves) {
            EXPECT_EQ(after, before);
        }
        // Back to the arrangement the fixture made, pane 101 with its window.
        CXTPDockingPaneLayout* rich = MakeRichLayout();
        manager.ApplyLayout(rich);
        rich->InternalRelease();
        manager.FindPaneById(101)->AttachWindow(client);
    }
}

// What a pane says of itself shows beyond its tab group too: a floating window takes its single
// pane's title and offers Close (button and system menu) only while a pane may close; a side panel
// draws its pane's title in its own caption. A layout that changes those panes' titles, options,
// tab colours and help ids, in the arrangement on screen or in another one, shows them there.
TEST_F(AppliedLayoutTest, FloatingWindowsAndSidePanelsShowTheirPanesNewTextsInEveryAppliedLayout)
{
    auto pump = [] { testsupport::PumpPending(); };
    ASSERT_NE(manager.FloatPane(manager.FindPaneById(106), CRect(300, 200, 500, 360)), nullptr);
    ASSERT_NE(manager.CreateSidePanel(manager.FindPaneById(105), xtpPaneDockRight, CRect(0, 20, 150, 220)), nullptr);
    // (as a save leaves it: without the groups the two moves emptied, which a saved layout lacks)
    manager.GetLayout()->Normalize();
    pump();
    Settle();
    auto holder = [&](int id, XTPDockingPaneType type) -> CXTPDockingPaneBase* {
        for (CXTPDockingPaneBase* node : manager.GetLayout()->GetObjects()) {
            if (node->GetType() != type)
                continue;
            // (a floating window holds its panes through its top container)
            CXTPDockingPaneBase* inside =
                type == xtpPaneTypeMiniWnd ? static_cast<CXTPDockingPaneMiniWnd*>(node)->GetTopContainer() : node;
            if (inside && inside->ContainsPane(manager.FindPaneById(id)))
                return node;
        }
        return nullptr;
    };
    auto windowText = [](HWND window) {
        wchar_t text[64] = {};
        ::GetWindowTextW(window, text, 64);
        return CString(text);
    };
    ASSERT_NE(holder(106, xtpPaneTypeMiniWnd), nullptr);
    ASSERT_NE(holder(105, xtpPaneTypeSidePanel), nullptr);
    EXPECT_EQ(windowText(holder(106, xtpPaneTypeMiniWnd)->GetPaneHwnd()), CString(L"Find"));

    struct Case {
        const char* name;
        bool sameShape;
        const wchar_t* floatingTitle;
        const wchar_t* panelTitle;
        COLORREF colour;
        int helpId;
    };
    const Case cases[] = {
        {"the arrangement on screen", true, L"Search", L"Settings", RGB(1, 2, 3), 66},
        {"another arrangement", false, L"Look up", L"Options", RGB(4, 5, 6), 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXTPDockingPaneLayout* loaded = SavedAndLoaded([&](CXTPDockingPaneLayout* l) {
            for (XTP_DOCKINGPANE_INFO& info : l->GetPaneList()) {
                CXTPDockingPane* pane = info.pPane;
                if (pane->GetID() != 105 && pane->GetID() != 106)
                    continue;
                pane->m_strTitle = pane->GetID() == 106 ? c.floatingTitle : c.panelTitle;
                pane->m_dwOptions |= xtpPaneNoCloseable;
                pane->m_clrTab = c.colour;
                pane->m_nHelpID = c.helpId;
            }
            // Another shape: a pane closed.
            if (!c.sameShape)
                GroupOf(l, 103)->RemovePane(GroupOf(l, 103)->GetPanes().back());
        });
        const std::string wanted = DescribeLayout(loaded);
        manager.ApplyLayout(loaded);
        loaded->InternalRelease();
        EXPECT_EQ(DescribeLayout(manager.GetLayout()), wanted);

        CXTPDockingPaneBase* floating = holder(106, xtpPaneTypeMiniWnd);
        CXTPDockingPaneBase* panel = holder(105, xtpPaneTypeSidePanel);
        ASSERT_NE(floating, nullptr);
        ASSERT_NE(panel, nullptr);
        pump();
        LayoutSite(manager, site);
        pump();
        const HWND window = floating->GetPaneHwnd();
        ASSERT_TRUE(::IsWindow(window));
        EXPECT_EQ(windowText(window), CString(c.floatingTitle));
        EXPECT_TRUE(::GetMenuState(::GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
        CXTPDockingPaneCaptionButton* close = floating->FindCaptionButton(XTP_IDS_DOCKINGPANE_CLOSE);
        ASSERT_NE(close, nullptr);
        EXPECT_FALSE(floating->IsCaptionButtonVisible(close));
        CXTPDockingPaneCaptionButton* panelClose = panel->FindCaptionButton(XTP_IDS_DOCKINGPANE_CLOSE);
        ASSERT_NE(panelClose, nullptr);
        EXPECT_FALSE(panel->IsCaptionButtonVisible(panelClose));
        EXPECT_EQ(static_cast<CXTPDockingPaneTabbedContainer*>(GroupOf(manager.GetLayout(), 105))->GetTitle(),
                  CString(c.panelTitle));
        for (int id : {105, 106}) {
            CXTPDockingPane* pane = manager.FindPaneById(id);
            EXPECT_EQ(pane->GetTabColor(), c.colour) << "pane " << id;
            EXPECT_EQ(pane->m_nHelpID, c.helpId) << "pane " << id;
        }
        Settle();
    }
}

// ---- nesting -----------------------------------------------------------------------------------

// A chain of `levels` splitters under the top one, each holding the next, the last holding the
// tab group of pane 1 and the client: the pane sits levels + 2 deep. Numbered from the top down,
// or with each child numbered before its parent.
Fixture NestedFixture(int levels, bool childrenFirst)
{
    const int first = 4;    // 1 the pane, 2 its group, 3 the client
    auto number = [&](int level) { return childrenFirst ? first + levels - 1 - level : first + level; };
    Fixture f = {
        {"Summary", {{"Panes", std::to_string(3 + levels)}, {"TopContainer", std::to_string(number(0))},
                     {"Client", "3"}}},
        {"Pane-1", {{"Type", "0"}, {"ID", "11"}, {"Title", "One"}, {"DockingHolder", "2"}, {"LastHolder", "2"}}},
        {"Pane-2", {{"Type", "1"}, {"DockingCX", "150"}, {"Panes", "1"}, {"Selected", "1"}, {"Pane-1", "1"}}},
        {"Pane-3", {{"Type", "4"}}},
    };
    std::vector<FixtureSection> splitters(levels);
    for (int level = 0; level < levels; ++level) {
        FixtureSection& section = splitters[number(level) - first];
        section.name = "Pane-" + std::to_string(number(level));
        section.values = {{"Type", "2"}, {"Horiz", level % 2 ? "0" : "1"}};
        if (level + 1 < levels)
            section.values.insert(section.values.end(), {{"Panes", "1"}, {"Pane-1", std::to_string(number(level + 1))}});
        else
            section.values.insert(section.values.end(), {{"Panes", "2"}, {"Pane-1", "2"}, {"Pane-2", "3"}});
    }
    f.insert(f.end(), splitters.begin(), splitters.end());
    return f;
}

// A keyed store in memory: values by section path and name, as text. Finds any of thousands of
// sections at once, where the file and XML stores look through them one by one.
class MemoryExchange : public CXTPPropExchange {
public:
    using Values = std::map<std::wstring, std::map<std::wstring, std::wstring>>;

    MemoryExchange(const Values* values, std::wstring path) : m_values(values), m_path(std::move(path))
    {
        m_bLoading = TRUE;
    }
    BOOL OpenStore() override { return TRUE; }
    CXTPPropExchange* GetSection(const wchar_t* name) override
    {
        auto* section = new MemoryExchange(m_values, m_path + L"\\" + name);
        section->InitSection(this);
        return section;
    }
    BOOL ExchangeValue(const wchar_t* name, VARTYPE type, void* value, const void* defaultValue) override
    {
        return ExchangeKeyedValue(*this, name, type, value, defaultValue);
    }

private:
    friend class CXTPPropExchange;
    BOOL SaveKeyedValue(const wchar_t*, VARTYPE, void*, const void*) { return FALSE; }    // loads only
    BOOL LoadStoredValue(const wchar_t* name, VARTYPE type, void* value, const void* effectiveDefault)
    {
        const auto section = m_values->find(m_path);
        if (section == m_values->end() || section->second.find(name) == section->second.end())
            return CopyDefault(type, value, effectiveDefault);
        CString text(section->second.at(name).c_str());
        return ExchangeText(text, type, value, effectiveDefault);
    }

    const Values* m_values;    // not owned
    std::wstring m_path;
};

BOOL LoadFixtureFromMemory(CXTPDockingPaneLayout* layout, const Fixture& fixture)
{
    MemoryExchange::Values values;
    for (const FixtureSection& section : fixture) {
        auto& keys = values[L"Layout\\" + std::wstring(section.name.begin(), section.name.end())];
        for (const auto& value : section.values)
            keys[std::wstring(value.first.begin(), value.first.end())] =
                std::wstring(value.second.begin(), value.second.end());    // (plain ASCII)
    }
    CXTPPropExchangeSection px(new MemoryExchange(&values, L"Layout"));
    return layout->DoPropExchange(px.Get());
}

// Laying out, copying and checking a tree walk it one call per level: a stored nesting without
// end took the stack with it. A layout nests at most 64 levels, panes included.
TEST_F(DamagedLayoutTest, NestingBeyondTheDeepestALayoutMayBeIsRefusedWithoutRecursingThrough)
{
    struct Case {
        const char* name;
        int levels;
        bool childrenFirst;
        BOOL loads;
    };
    const Case cases[] = {
        {"as deep as a layout may be", 62, false, TRUE},
        {"as deep, children numbered first", 62, true, TRUE},
        {"a level deeper", 63, false, FALSE},
        // (deep enough that a walk of one call per level would take the stack; deeper only
        // costs time, most of all under the heap check, which validates the heap at each
        // allocation)
        {"ten thousand levels", 10000, false, FALSE},
        {"ten thousand levels, children numbered first", 10000, true, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string frameBefore = DescribeLayout(manager.GetLayout());
        auto* layout = new CXTPDockingPaneLayout(&manager);
        const BOOL loaded = LoadFixtureFromMemory(layout, NestedFixture(c.levels, c.childrenFirst));
        EXPECT_EQ(loaded, c.loads);
        // What loads, the frame takes: the copy and the layout walk the whole tree.
        if (loaded) {
            ExpectSoundTree(layout);
            manager.ApplyLayout(layout);
            site.ShowWindow(SW_SHOWNOACTIVATE);
            LayoutSite(manager, site);
            CXTPDockingPane* pane = manager.FindPaneById(11);
            ASSERT_NE(pane, nullptr);
            EXPECT_EQ(CXTPDockingPaneLayout::CountLevels(manager.GetLayout()->m_pTopContainer), c.levels + 2);
            EXPECT_FALSE(pane->GetContainer()->GetPaneWindowRect().IsRectEmpty());
        } else {
            EXPECT_FALSE(layout->IsValid());
            EXPECT_EQ(DescribeLayout(manager.GetLayout()), frameBefore);
        }
        layout->InternalRelease();
    }
}

// ---- hostile sizes ---------------------------------------------------------------------------

// Two panes, each in a tab group of its own, on either side of the client: 1, 2 panes, 3 and 4
// their groups, 5 the client, 6 the top splitter.
Fixture SizesFixture()
{
    return {
        {"Summary", {{"Panes", "6"}, {"TopContainer", "6"}, {"Client", "5"}}},
        {"Pane-1", {{"Type", "0"}, {"ID", "11"}, {"Title", "One"}, {"DockingHolder", "3"}, {"LastHolder", "3"}}},
        {"Pane-2", {{"Type", "0"}, {"ID", "12"}, {"Title", "Two"}, {"DockingHolder", "4"}, {"LastHolder", "4"}}},
        {"Pane-3", {{"Type", "1"}, {"DockingCX", "150"}, {"Panes", "1"}, {"Selected", "1"}, {"Pane-1", "1"}}},
        {"Pane-4", {{"Type", "1"}, {"DockingCX", "120"}, {"Panes", "1"}, {"Selected", "2"}, {"Pane-1", "2"}}},
        {"Pane-5", {{"Type", "4"}}},
        {"Pane-6", {{"Type", "2"}, {"Horiz", "1"}, {"Panes", "3"}, {"Pane-1", "3"}, {"Pane-2", "5"}, {"Pane-3", "4"}}},
    };
}

// Pane 2's group leaves the docked tree for new objects 7 and on, which the caller adds.
void TakeSecondGroupOut(Fixture& f, int objects)
{
    SetFixtureValue(f, "Summary", "Panes", std::to_string(objects));
    SetFixtureValue(f, "Pane-6", "Panes", "2");
    RemoveFixtureValue(f, "Pane-6", "Pane-3");
}

struct HostileSizeCase {
    const char* name;
    std::function<void(Fixture&)> damage;
    // What the room of the two panes must be; the view, every room and every window of the frame
    // must in any case lie within the frame.
    std::function<void(const CRect& view, const std::vector<XTP_DOCKINGPANE_ROOM>& rooms)> check = nullptr;
};

::testing::AssertionResult IsWithin(const CRect& rect, const CRect& bounds)
{
    if (rect.left >= bounds.left && rect.top >= bounds.top && rect.right <= bounds.right &&
        rect.bottom <= bounds.bottom && rect.left <= rect.right && rect.top <= rect.bottom)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << rect.left << ", " << rect.top << ", " << rect.right << ", "
                                         << rect.bottom;
}

// Every window below parent (shown or not) and every docked node lies within bounds (parent
// client coordinates).
void ExpectLaidOutWithin(CXTPDockingPaneLayout* layout, HWND parent, const CRect& bounds)
{
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        CRect rect;
        ::GetWindowRect(child, &rect);
        ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<LPPOINT>(&rect), 2);
        wchar_t name[64] = {};
        ::GetClassNameW(child, name, 64);
        EXPECT_TRUE(IsWithin(rect, bounds)) << testsupport::Utf8(name);
    }
    for (CXTPDockingPaneBase* node : layout->GetObjects()) {
        const int type = node->GetType();
        if ((type == xtpPaneTypeTabbedContainer || type == xtpPaneTypeSplitterContainer) &&
            layout->m_pTopContainer->ContainsPane(node)) {
            EXPECT_TRUE(IsWithin(node->GetPaneWindowRect(), bounds)) << "node of type " << type;
        }
    }
}

// Sizes and limits that no arrangement made on screen has, as a damaged or hostile store brings
// them: the layout loads with them brought within what a window can be, measures without
// overflowing, and lays the frame out inside it.
TEST_F(DamagedLayoutTest, HostileSizesLoadWithinWhatAWindowCanBeAndLayTheFrameOutInsideIt)
{
    const std::string big = "2147483647";
    const std::string small = "-2147483648";
    auto roomOf = [](const std::vector<XTP_DOCKINGPANE_ROOM>& rooms, int id) {
        for (const XTP_DOCKINGPANE_ROOM& room : rooms) {
            if (room.pPane->GetID() == id)
                return room.szRoom;
        }
        return CSize(-1, -1);
    };
    const HostileSizeCase cases[] = {
        // (the division handed length back at every pass until int overflowed)
        {"a pane's maximum width below zero", [](Fixture& f) { SetFixtureValue(f, "Pane-1", "MaxTrackX", "-5"); },
         [&](const CRect& view, const std::vector<XTP_DOCKINGPANE_ROOM>& rooms) {
             EXPECT_LT(roomOf(rooms, 11).cx, 32);
             EXPECT_EQ(roomOf(rooms, 12).cx, 120);
             EXPECT_GT(view.Width(), 400);
         }},
        {"a tab group 0 wide", [](Fixture& f) { SetFixtureValue(f, "Pane-3", "DockingCX", "0"); },
         [&](const CRect&, const std::vector<XTP_DOCKINGPANE_ROOM>& rooms) { EXPECT_LT(roomOf(rooms, 11).cx, 32); }},
        // (the slide-out added its edge to the width and came out at its least)
        {"an auto-hidden pane two billion wide",
         [&](Fixture& f) {
             TakeSecondGroupOut(f, 7);
             f.push_back({"Pane-7", {{"Type", "5"}, {"Direction", "1"}, {"Panes", "1"}, {"Pane-1", "4"}}});
             SetFixtureValue(f, "Pane-2", "DockingCX", big);
             SetFixtureValue(f, "Pane-2", "DockingCY", small);
         },
         [&](const CRect& view, const std::vector<XTP_DOCKINGPANE_ROOM>& rooms) {
             // over the whole docked area: the view and the group beside it
             EXPECT_GT(roomOf(rooms, 12).cx, view.Width());
             EXPECT_EQ(roomOf(rooms, 12).cy, view.Height());
         }},
        {"minimum sizes of two billion",
         [&](Fixture& f) {
             for (const char* pane : {"Pane-1", "Pane-2"}) {
                 SetFixtureValue(f, pane, "MinTrackX", big);
                 SetFixtureValue(f, pane, "MinTrackY", big);
             }
         }},
        {"a floating frame wider than the screens and collapsed from a height of two billion",
         [&](Fixture& f) {
             TakeSecondGroupOut(f, 8);
             f.push_back({"Pane-7", {{"Type", "2"}, {"Panes", "1"}, {"Pane-1", "4"}}});
             f.push_back({"Pane-8", {{"Type", "3"}, {"WindowRectLeftPos", small}, {"WindowRectTopPos", small},
                                     {"WindowRectRightPos", big}, {"WindowRectBottomPos", big}, {"Collapsed", "1"},
                                     {"ExpandedHeight", big}, {"TopContaner", "7"}}});
             SetFixtureValue(f, "Pane-2", "FloatingHolder", "4");
         },
         [&](const CRect&, const std::vector<XTP_DOCKINGPANE_ROOM>& rooms) {
             EXPECT_EQ(roomOf(rooms, 12), CSize(XTP_DOCKINGPANE_MAX_EXTENT, XTP_DOCKINGPANE_MAX_EXTENT));
         }},
        {"a side panel from one end of int to the other",
         [&](Fixture& f) {
             TakeSecondGroupOut(f, 7);
             f.push_back({"Pane-7", {{"Type", "6"}, {"Direction", "3"},
                                     {"WindowRect", small + ", " + small + ", " + big + ", " + big},
                                     {"TopContaner", "4"}}});
         }},
    };
    const CRect frame(0, 0, 600, 400);
    for (const HostileSizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fixture = SizesFixture();
        c.damage(fixture);
        auto* layout = new CXTPDockingPaneLayout(&manager);
        ASSERT_TRUE(LoadFixture(layout, FixtureXml(fixture)));
        ExpectSoundTree(layout);
        std::vector<XTP_DOCKINGPANE_ROOM> rooms;
        const CRect view = layout->MeasureRoom(&site, frame, &rooms);
        EXPECT_TRUE(IsWithin(view, frame)) << "the measured view";
        ASSERT_EQ(rooms.size(), 2u);
        for (const XTP_DOCKINGPANE_ROOM& room : rooms) {
            EXPECT_TRUE(room.szRoom.cx >= 0 && room.szRoom.cx <= XTP_DOCKINGPANE_MAX_EXTENT && room.szRoom.cy >= 0 &&
                        room.szRoom.cy <= XTP_DOCKINGPANE_MAX_EXTENT)
                << room.pPane->GetID() << ": " << room.szRoom.cx << " x " << room.szRoom.cy;
        }
        if (c.check)
            c.check(view, rooms);

        manager.ApplyLayout(layout);
        site.ShowWindow(SW_SHOWNOACTIVATE);
        EXPECT_TRUE(IsWithin(LayoutSite(manager, site), frame)) << "the view";
        ExpectLaidOutWithin(manager.GetLayout(), site.GetSafeHwnd(), frame);
        for (CXTPDockingPaneBase* node : manager.GetLayout()->GetObjects()) {
            if (node->GetType() != xtpPaneTypeMiniWnd || !node->GetPaneHwnd())
                continue;
            // Collapsed: the full height it grows back to is a window's too.
            auto* floating = static_cast<CXTPDockingPaneMiniWnd*>(node);
            CRect rect;
            ::GetWindowRect(floating->GetSafeHwnd(), &rect);
            EXPECT_TRUE(std::abs(rect.left) <= XTP_DOCKINGPANE_MAX_EXTENT && rect.Width() >= 0 &&
                        rect.Width() <= XTP_DOCKINGPANE_MAX_EXTENT && rect.Height() >= 0)
                << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom;
            EXPECT_TRUE(floating->GetExpandedHeight() >= 0 && floating->GetExpandedHeight() <= XTP_DOCKINGPANE_MAX_EXTENT)
                << floating->GetExpandedHeight();
        }
        // A hidden pane slides out as far as the frame lets it.
        CXTPDockingPaneAutoHidePanel* panel = manager.GetLayout()->m_wndPanels[xtpPaneDockRight];
        if (panel) {
            manager.ShowPane(manager.FindPaneById(12), FALSE);
            ASSERT_NE(panel->GetActiveWnd(), nullptr);
            const CRect out = panel->GetActiveWnd()->GetFullRect();
            EXPECT_TRUE(IsWithin(out, frame)) << "the slid-out group";
            EXPECT_GT(out.Width(), frame.Width() / 2) << "the slid-out group";
            panel->CloseSlideOut();
        }
        layout->InternalRelease();
    }
}

}    // namespace
