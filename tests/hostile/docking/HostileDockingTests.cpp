// The docking layout's loader under the hostile-input harness: the seeds hold every kind of place a
// pane can have, and a fixed run of damaged layouts loads into a live frame without a crash, a hang
// or a fault (see HostileDockingLoader.h for what a fault is).

#include "tests/hostile/docking/HostileDockingLoader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace hostile;

namespace {

std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(HostileDocking, SeedsHoldDockedTabbedFloatingAutoHiddenAndSidePanelPanes)
{
    const Loader loader = DockingLoader();
    const std::vector<Seed> seeds = loader.makeSeeds();
    ASSERT_EQ(seeds.size(), 3u);
    // The types the layout saves: 1 a tab group, 2 a splitter, 3 a floating frame, 5 an auto-hide
    // panel, 6 a side panel.
    const std::string xml = Text(seeds[0].bytes);
    for (const char* type : {"Type=\"1\"", "Type=\"2\"", "Type=\"3\"", "Type=\"5\"", "Type=\"6\""})
        EXPECT_NE(xml.find(type), std::string::npos) << type << " in " << xml;
    EXPECT_FALSE(seeds[1].map.fields.empty());
    EXPECT_FALSE(seeds[1].map.sections.empty());
    EXPECT_NE(Text(seeds[2].bytes).find("<Key Name=\"Summary\">"), std::string::npos) << Text(seeds[2].bytes);
    for (const Seed& seed : seeds) {
        SCOPED_TRACE(seed.name);
        const Result intact = loader.load(seed, seed.bytes);
        EXPECT_EQ(intact.kind, Result::kLoaded) << intact.fault;
    }
}

// Damaged values in the saved keys, as another program or an older version leaves them: each
// load ends loaded or refused, and none writes to the registry (the loader checks it).
TEST(HostileDocking, ALayoutLoadedFromDamagedRegistryValuesWritesNothingThere)
{
    const Loader loader = DockingRegistryLoader();
    const std::vector<Seed> seeds = loader.makeSeeds();
    ASSERT_EQ(seeds.size(), 1u);
    const std::string text = Text(seeds[0].bytes);
    ASSERT_NE(text.find("<Key Name=\"Summary\">"), std::string::npos) << text;
    // The layout's summary key (its count and the numbers of its top and view), whole.
    const size_t summaryAt = text.find("<Key Name=\"Summary\">");
    const size_t summaryEnd = text.find("</Key>", summaryAt);
    ASSERT_NE(summaryEnd, std::string::npos) << text;
    const std::string summary = text.substr(summaryAt, summaryEnd + 6 - summaryAt);
    struct Case {
        std::string name;
        std::string from;
        std::string to;
    };
    const Case cases[] = {
        {"intact", "", ""},
        {"a count of two billion", "<Value Name=\"Panes\" Type=\"4\">", "<Value Name=\"Panes\" Type=\"4\">2147483647"},
        {"numbers as text", "Type=\"4\"", "Type=\"1\""},
        // Looked for and not there: opening it must not make it.
        {"no Summary key", summary, ""},
    };
    for (const Case& c : cases) {
        std::string damaged = text;
        if (!c.from.empty()) {
            const size_t at = damaged.find(c.from);
            ASSERT_NE(at, std::string::npos) << c.name;
            damaged.replace(at, c.from.size(), c.to);
        }
        const std::vector<uint8_t> bytes(damaged.begin(), damaged.end());
        const std::vector<Failure> failures = RunCase(c.name, [&] { return loader.load(seeds[0], bytes); });
        EXPECT_TRUE(failures.empty()) << Describe(failures);
    }
    const Result intact = loader.load(seeds[0], seeds[0].bytes);
    EXPECT_EQ(intact.kind, Result::kLoaded) << intact.fault;
}

// The auto-hidden pane (27, on the right panel) with stored minimum sizes far beyond the frame: the
// layout loads, and the placement check slides the pane out and finds its window inside the frame.
TEST(HostileDocking, Bug_AnAutoHiddenPaneWithADamagedMinimumSlidesOutInsideTheFrame)
{
    const Loader loader = DockingLoader();
    const std::vector<Seed> seeds = loader.makeSeeds();
    ASSERT_FALSE(seeds.empty());
    std::string xml = Text(seeds[0].bytes);
    const size_t id = xml.find("ID=\"27\"");
    ASSERT_NE(id, std::string::npos) << xml;
    for (const std::string key : {"MinTrackX", "MinTrackY"}) {
        const size_t end = xml.find('>', id);
        const size_t stored = xml.find(key + "=\"", id);
        if (stored != std::string::npos && stored < end)
            xml.replace(stored, xml.find('"', stored + key.size() + 2) + 1 - stored, key + "=\"30000\"");
        else
            xml.insert(id, key + "=\"30000\" ");
    }
    const std::vector<uint8_t> bytes(xml.begin(), xml.end());
    const Result result = loader.load(seeds[0], bytes);
    EXPECT_EQ(result.kind, Result::kLoaded) << result.fault;
}

// 300 damaged layouts, in two runs that each stay well within a test's time on a loaded machine
// (every input makes a frame of its own).
class HostileDockingRun : public ::testing::TestWithParam<uint64_t> {};

TEST_P(HostileDockingRun, DamagedLayoutsLoadOrAreRefusedCleanly)
{
    const std::vector<Failure> failures = RunInProcess(DockingLoader(), GetParam(), 150);
    EXPECT_TRUE(failures.empty()) << Describe(failures);
}

INSTANTIATE_TEST_SUITE_P(Inputs, HostileDockingRun, ::testing::Values(0u, 150u),
                         [](const ::testing::TestParamInfo<uint64_t>& info) {
                             return "From" + std::to_string(info.param);
                         });
