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

// The toolkit's largest extent: a saved size beyond it is brought down to it as it loads.
constexpr long long kDamagedExtent = 32000;

SavedLayoutState Layout(std::vector<SavedPaneState> panes, int viewWidth = 600, int viewHeight = 400,
                        long long largestDockingExtent = 600)
{
    SavedLayoutState layout;
    layout.damagedExtent = kDamagedExtent;
    layout.panes = std::move(panes);
    layout.viewWidth = viewWidth;
    layout.viewHeight = viewHeight;
    layout.largestDockingExtent = largestDockingExtent;
    return layout;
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
        // what a user can make by dragging: a pane or the view as small as the drags leave them
        SavedLayoutCase{"tree and output at their smallest",
                        Layout({Sized(kTree, kMinimumPaneRoom, 400), Sized(kOutput, 600, kMinimumPaneRoom)}), true},
        SavedLayoutCase{"view at its smallest", Layout({kTree, kOutput}, kMinimumViewWidth, kMinimumViewHeight),
                        true},
        // a maximum width below zero, or a tab group 0 wide: the tree gets its border only
        SavedLayoutCase{"tree without width", Layout({Sized(kTree, 2, 400), kOutput}), false},
        SavedLayoutCase{"output without height", Layout({kTree, Sized(kOutput, 600, 0)}), false},
        SavedLayoutCase{"tree a pixel below what a drag leaves",
                        Layout({Sized(kTree, kMinimumPaneRoom - 1, 400), kOutput}), false},
        SavedLayoutCase{"view a pixel narrower than a drag leaves", Layout({kTree, kOutput}, kMinimumViewWidth - 1, 400),
                        false},
        SavedLayoutCase{"view without height", Layout({kTree, kOutput}, 600, 0), false},
        // a tree two billion wide (brought down to the toolkit's largest extent as it loaded)
        // would leave the view the least a drag leaves
        SavedLayoutCase{"a size brought down as it loaded", Layout({kTree, kOutput}, kMinimumViewWidth, 400, 32000),
                        false},
        // sizes made on wider screens than this start's are fitted to them before they count
        SavedLayoutCase{"a size below the toolkit's largest", Layout({kTree, kOutput}, 600, 400, kDamagedExtent - 1),
                        true}),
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
