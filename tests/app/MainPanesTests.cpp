// Which saved pane layouts the main window takes, and which window each pane asks for.

#include "app/MainPanes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SavedLayoutCase {
    const char* name;
    std::vector<SavedPaneState> panes;
    bool usable;
};

void PrintTo(const SavedLayoutCase& c, std::ostream* out)
{
    *out << c.name;
}

class SavedLayoutTest : public ::testing::TestWithParam<SavedLayoutCase> {};

TEST_P(SavedLayoutTest, IsTakenOnlyWhenItPlacesEachOfTheTwoPanesOnce)
{
    EXPECT_EQ(IsUsableMainLayout(GetParam().panes), GetParam().usable);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SavedLayoutTest,
    ::testing::Values(
        SavedLayoutCase{"both placed", {{kTreePaneId, true}, {kOutputPaneId, true}}, true},
        SavedLayoutCase{"both placed, other order", {{kOutputPaneId, true}, {kTreePaneId, true}}, true},
        SavedLayoutCase{"no panes", {}, false},
        SavedLayoutCase{"no tree", {{kOutputPaneId, true}}, false},
        SavedLayoutCase{"no output", {{kTreePaneId, true}}, false},
        // a closed pane without a tab group to go back to would never show again
        SavedLayoutCase{"tree closed", {{kTreePaneId, false}, {kOutputPaneId, true}}, false},
        SavedLayoutCase{"output closed", {{kTreePaneId, true}, {kOutputPaneId, false}}, false},
        SavedLayoutCase{"tree twice", {{kTreePaneId, true}, {kTreePaneId, true}, {kOutputPaneId, true}}, false},
        SavedLayoutCase{"a pane the program does not have",
                        {{kTreePaneId, true}, {kOutputPaneId, true}, {4002, true}}, false}),
    [](const ::testing::TestParamInfo<SavedLayoutCase>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            c = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? c : '_';
        return name;
    });

TEST(MainPaneWindows, EachPaneAsksForItsOwnWindowAndOthersForNone)
{
    EXPECT_EQ(PaneWindowFor(4000), MainPaneWindow::Tree);
    EXPECT_EQ(PaneWindowFor(4001), MainPaneWindow::Output);
    EXPECT_EQ(PaneWindowFor(4002), MainPaneWindow::None);
    EXPECT_EQ(PaneWindowFor(0), MainPaneWindow::None);
}

} // namespace
