// Which saved pane layouts the main window takes, and which window each pane asks for.

#include "app/MainPanes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SavedLayoutCase {
    const char* name;
    SavedLayoutState layout;
    bool usable;
};

void PrintTo(const SavedLayoutCase& c, std::ostream* out)
{
    *out << c.name;
}

// The two panes as a first start shows them, in a view of 600 by 400.
constexpr SavedPaneState kTree{kTreePaneId, true, 200, 400};
constexpr SavedPaneState kOutput{kOutputPaneId, true, 600, 120};

SavedLayoutState Layout(std::vector<SavedPaneState> panes, int viewWidth = 600, int viewHeight = 400)
{
    return {std::move(panes), viewWidth, viewHeight};
}

SavedPaneState Sized(SavedPaneState pane, int width, int height)
{
    pane.width = width;
    pane.height = height;
    return pane;
}

class SavedLayoutTest : public ::testing::TestWithParam<SavedLayoutCase> {};

TEST_P(SavedLayoutTest, IsTakenOnlyWhenItHoldsEachOfTheTwoPanesOnceWithRoomForTheViewAndWhatItPlaces)
{
    EXPECT_EQ(IsUsableMainLayout(GetParam().layout), GetParam().usable);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SavedLayoutTest,
    ::testing::Values(
        SavedLayoutCase{"both placed", Layout({kTree, kOutput}), true},
        SavedLayoutCase{"both placed, other order", Layout({kOutput, kTree}), true},
        SavedLayoutCase{"no panes", Layout({}), false},
        SavedLayoutCase{"no tree", Layout({kOutput}), false},
        SavedLayoutCase{"no output", Layout({kTree}), false},
        // a closed pane without a tab group to go back to would never show again
        SavedLayoutCase{"tree closed", Layout({{kTreePaneId, false, 0, 0}, kOutput}), false},
        // the user may close the output: the View menu brings it back
        SavedLayoutCase{"output closed", Layout({kTree, {kOutputPaneId, false, 0, 0}}), true},
        SavedLayoutCase{"output closed and tree twice", Layout({kTree, kTree, {kOutputPaneId, false, 0, 0}}), false},
        SavedLayoutCase{"tree twice", Layout({kTree, kTree, kOutput}), false},
        SavedLayoutCase{"a pane the program does not have", Layout({kTree, kOutput, {4002, true, 200, 200}}), false},
        // what a user can make by dragging, on a frame of the size the program opens at
        SavedLayoutCase{"tree and output at their smallest", Layout({Sized(kTree, 32, 400), Sized(kOutput, 600, 32)}),
                        true},
        SavedLayoutCase{"view at its smallest", Layout({kTree, kOutput}, 120, 90), true},
        // a maximum width below zero, or a tab group 0 wide: the tree gets its border only
        SavedLayoutCase{"tree without width", Layout({Sized(kTree, 2, 400), kOutput}), false},
        SavedLayoutCase{"output without height", Layout({kTree, Sized(kOutput, 600, 0)}), false},
        SavedLayoutCase{"tree a pixel too narrow", Layout({Sized(kTree, 31, 400), kOutput}), false},
        // a tree two billion wide leaves the view the toolkit's least
        SavedLayoutCase{"view squeezed to its least", Layout({kTree, kOutput}, 60, 400), false},
        SavedLayoutCase{"view without height", Layout({kTree, kOutput}, 600, 89), false}),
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
