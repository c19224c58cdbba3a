// The ribbon's saved state as hostile input: seeded damage of a real customised ribbon (its
// controls stream and its XML form), and the lists whose "Count" a keyed store cannot back, each
// loaded into the ribbon of a new frame, loaded or refused.

#include "tests/hostile/ribbon/HostileRibbon.h"
#include "toolkit/commandbars/XTPStateNesting.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "toolkit/foundation/XTPPropExchangeXMLNode.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/ribbon/XTPRibbonTab.h"

#include <gtest/gtest.h>
#include <algorithm>

#include <string>

using namespace hostile;

namespace {

const RibbonState& State()
{
    static const RibbonState state = MakeRibbonState();
    return state;
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The XML state with the attribute added to the first element of that name.
std::string WithAttribute(const std::string& xml, const std::string& element, const std::string& attribute)
{
    std::string text = xml;
    const size_t at = text.find("<" + element);
    if (at != std::string::npos)
        text.insert(at + 1 + element.size(), " " + attribute);
    return text;
}

// A list of tabs whose one group holds a control tab with the same list again, levels deep: the
// form a stored group's control takes when it is a control tab.
std::string NestedControlTabs(int levels)
{
    std::string open;
    std::string close;
    for (int i = 0; i < levels; ++i) {
        open += "<Tab Class=\"CXTPRibbonTab\" Caption=\"T" + std::to_string(i) +
                "\"><Groups><Group Class=\"CXTPRibbonGroup\"><Controls>";
        close = "</Controls></Group></Groups></Tab>" + close;
        if (i + 1 < levels) {
            open += "<Control Class=\"CXTPRibbonControlTab\">";
            close = "</Control>" + close;
        }
    }
    return "<Tabs CompactMode=\"1\">" + open + close + "</Tabs>";
}

// The levels of control tabs read below this one (1 for a list of tabs without one).
int LoadedLevels(CXTPRibbonControlTab* controlTab)
{
    int levels = 0;
    while (controlTab && controlTab->GetItemCount() > 0) {
        ++levels;
        CXTPRibbonGroups* groups = controlTab->GetTab(0)->GetGroups();
        CXTPRibbonGroup* group = groups->GetCount() > 0 ? groups->GetAt(0) : nullptr;
        controlTab = group && group->GetCount() > 0 ? dynamic_cast<CXTPRibbonControlTab*>(group->GetAt(0)) : nullptr;
    }
    return levels;
}

} // namespace

// A group's stored control may be a control tab, whose tabs hold groups with controls again: a
// state nesting them a few thousand times (a few bytes each, compressed) would end the thread's
// stack. The chain is bounded with the control collections: a few levels load, more fail the load
// with the archive's exception.
TEST(HostileRibbonTest, ControlTabsNestedInGroupsAreBoundedLikeControlLists)
{
    struct Row {
        int levels;
        bool loads;
    } rows[] = {{1, true}, {3, true}, {40, false}};
    // The XML store reads through the system's parser, a COM object.
    const HRESULT com = ::CoInitialize(nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.levels);
        auto* store = new CXTPPropExchangeXMLNode(TRUE, nullptr, L"Tabs");
        CXTPPropExchangeSection px(store);
        ASSERT_TRUE(store->LoadFromString(NestedControlTabs(row.levels).c_str()));
        auto* controlTab = new CXTPRibbonControlTab;
        bool failed = false;
        try {
            controlTab->ExchangeProperties(px.Get());
        } catch (const CException&) {
            failed = true;
        }
        EXPECT_EQ(!row.loads, failed);
        if (row.loads)
            EXPECT_EQ(row.levels, LoadedLevels(controlTab));
        else
            EXPECT_GT(40, LoadedLevels(controlTab));
        controlTab->InternalRelease();
    }
    if (SUCCEEDED(com))
        ::CoUninitialize();
}

// The generator's seed with control tabs nested in a group: loaded as it is, the ribbon refuses it or
// keeps what it read, and nothing crashes or hangs.
TEST(HostileRibbonTest, TheSeedWithNestedControlTabsLoadsOrFailsCleanly)
{
    const Loader loader = RibbonLoader();
    const std::vector<Seed> seeds = loader.makeSeeds();
    const auto deep = std::find_if(seeds.begin(), seeds.end(), [](const Seed& seed) {
        return seed.name == "ribbon xml with nested control tabs";
    });
    ASSERT_NE(seeds.end(), deep);
    const std::string text(deep->bytes.begin(), deep->bytes.end());
    EXPECT_NE(std::string::npos, text.find("Nested 39"));
    const std::vector<Failure> failures = RunCase(deep->name, [&] { return loader.load(*deep, deep->bytes); });
    EXPECT_TRUE(failures.empty()) << Describe(failures);
}

// The same chain in the stored form a frame loads its saved state from: the controls stream as
// the command bars' save writes it, compressed into the profile. The save itself writes the
// streams of one, two and three levels (all the bound lets load); each level more adds the bytes
// the second added to the first (the third shows it), so a stream nests as deep as asked:
// thousands of levels, unbounded, ended the thread's stack. Loaded by a new frame, the state is
// refused or kept only as far as the bound, and nothing crashes or hangs.
TEST(HostileRibbonTest, AStoredStreamNestingControlTabsThousandsDeepLoadsOrFailsCleanly)
{
    const RibbonState& state = State();
    ASSERT_FALSE(state.profile.empty());
    const std::vector<uint8_t> one = RecordNestedControlTabsStream(state, 1);
    const std::vector<uint8_t> two = RecordNestedControlTabsStream(state, 2);
    const std::vector<uint8_t> three = RecordNestedControlTabsStream(state, 3);
    ASSERT_FALSE(one.empty()) << "a chain of one level was not saved";
    ASSERT_FALSE(three.empty()) << "a chain of three levels was not saved";
    const NestedStreamPattern pattern = FindNestedStreamPattern(one, two, three);
    ASSERT_FALSE(pattern.base.empty()) << "the levels the save writes do not repeat";
    // (ten thousand levels: as deep as the numbered references after the chain can count)
    for (const size_t levels : {size_t(200), size_t(10000)}) {
        SCOPED_TRACE(levels);
        const std::vector<uint8_t> stream = pattern.WithMoreLevels(levels - 1);
        ASSERT_FALSE(stream.empty()) << "the references after the chain outgrow their form";
        int loaded = -1;
        RunOptions options;
        options.hangMs = 60000;
        const std::vector<Failure> failures = RunCase(
            "ribbon stream with nested control tabs",
            [&] {
                return LoadRibbonStream(state.profile, stream, [&](CXTPRibbonBar* ribbon) {
                    loaded = NestedControlTabLevels(ribbon);
                    return std::string();
                });
            },
            options);
        EXPECT_TRUE(failures.empty()) << Describe(failures);
        EXPECT_GE(CXTPStateNesting::kMaxLevels, loaded) << "levels read past the bound";
    }
}

// 300 damaged states in three runs of 100: each input makes a frame of its own, and a run stays
// well within a test's time on a loaded machine under the heap check.
class HostileRibbonSeeded : public ::testing::TestWithParam<uint64_t> {};

TEST_P(HostileRibbonSeeded, SeededDamagedStatesLoadOrFailCleanly)
{
    const std::vector<Failure> failures = RunInProcess(RibbonLoader(), GetParam(), 100);
    EXPECT_TRUE(failures.empty()) << Describe(failures);
}

INSTANTIATE_TEST_SUITE_P(Inputs, HostileRibbonSeeded, ::testing::Values(0u, 100u, 200u),
                         [](const ::testing::TestParamInfo<uint64_t>& info) {
                             return "From" + std::to_string(info.param);
                         });

TEST(HostileRibbonTest, ListsOfAKeyedStoreEndWhereTheStoreEnds)
{
    // An XML state whose lists carry a "Count" of 2^31 - 1: the store hands out a section of
    // defaults for every number, so each list must end at the first entry it does not have.
    const RibbonState& state = State();
    ASSERT_FALSE(state.xml.empty());
    ASSERT_NE(std::string::npos, state.xml.find("<Tabs")) << state.xml.substr(0, 400);
    struct Case {
        const char* name;
        std::string xml;
    };
    const Case cases[] = {
        {"tabs", WithAttribute(state.xml, "Tabs", "Count=\"2147483647\"")},
        {"groups", WithAttribute(state.xml, "Groups", "Count=\"2147483647\"")},
        {"controls of a group", WithAttribute(state.xml, "Controls", "Count=\"2147483647\"")},
        {"quick-access controls", WithAttribute(state.xml, "QuickAccessControls", "Count=\"2147483647\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(state.xml, c.xml);
        // What these rows catch is a list that never ends (the watchdog names it).
        const std::vector<Failure> failures = RunCase(c.name, [&] { return LoadRibbonXml(Bytes(c.xml)); });
        EXPECT_TRUE(failures.empty()) << Describe(failures);
    }
}

TEST(HostileRibbonTest, ARibbonStoredWithTheLastBarIdThereIsLoadsAndIsSavedAgain)
{
    // The ribbon is a toolbar and keeps its stored id; the menus saved with it are given new ids
    // above the highest, and there was none above 2^31 - 1 (the sum wrapped).
    const RibbonState& state = State();
    const std::string id = "BarID=\"1\"";
    const size_t at = state.xml.find(id);
    ASSERT_NE(std::string::npos, at) << state.xml.substr(0, 400);
    for (const char* value : {"2147483647", "-2147483648", "16777216"}) {
        SCOPED_TRACE(value);
        std::string xml = state.xml;
        xml.replace(at, id.size(), std::string("BarID=\"") + value + "\"");
        const std::vector<Failure> failures = RunCase(value, [&] { return LoadRibbonXml(Bytes(xml)); });
        EXPECT_TRUE(failures.empty()) << Describe(failures);
    }
}
