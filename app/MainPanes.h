#pragma once
// The main window's two docking panes, as far as their handling needs no window: which window a
// pane asks for, and whether a layout read back from the profile may replace the one the frame
// builds itself. The frame (MainFrame.cpp) does the window work around these answers.

#include <vector>

// Pane identifiers. The saved layout names the panes by them, so they never change.
constexpr int kTreePaneId = 4000;      // the packages tree, docked at the left
constexpr int kOutputPaneId = 4001;    // the output list, docked at the bottom or auto-hidden

// The window a pane gets when it first shows.
enum class MainPaneWindow {
    None,      // a pane the program does not know: it stays empty
    Tree,
    Output,
};
MainPaneWindow PaneWindowFor(int paneId);

// One pane of a layout read back from the profile.
struct SavedPaneState {
    int id = 0;
    bool placed = false;    // in a container (docked, floating or auto-hidden), not closed
    // The size of the place that would show it (see CXTPDockingPaneLayout::MeasureRoom).
    int width = 0;
    int height = 0;
};

// The least room the docking manager's own drags leave: a pane dragged as small as its splitter
// lets it (the manager's least track extent), the view as small as its least size. A layout that
// gives a pane or the view less was not made on screen.
constexpr int kMinimumPaneRoom = 22;
constexpr int kMinimumViewWidth = 60;
constexpr int kMinimumViewHeight = 60;

// A layout read back from the profile, as it would come out in the frame: its panes, the size it
// would leave the view, the largest docking size any of its nodes carried as it loaded, against the
// toolkit's largest extent (a size at that limit is a saved value that went wrong, two billion
// pixels brought down as it loaded, which the layout would squeeze the view against), and the
// least room the manager's drags leave a pane and the view. A size below that limit but beyond
// this start's screens is one the user made on screens that are gone (a frame stretched over two
// monitors, one since unplugged): the frame fits it to the screens before it measures the rest.
struct SavedLayoutState {
    std::vector<SavedPaneState> panes;
    int viewWidth = 0;
    int viewHeight = 0;
    long long largestDockingExtent = 0;
    long long damagedExtent = 0;
    int minimumPaneRoom = kMinimumPaneRoom;
    int minimumViewWidth = kMinimumViewWidth;
    int minimumViewHeight = kMinimumViewHeight;
};

// Whether a saved layout that loaded may replace the frame's own. A layout passes the toolkit's
// own checks as long as its tree of containers holds together and its sizes can be summed; it
// may still name other panes than the program's, lack one, name one twice, keep the tree closed,
// carry a size that went wrong, or leave a pane or the view less room than a drag can.
// Applied, any of those would leave the frame without its tree, without its output pane or
// without a usable view, and the frame saves what it shows when it closes, so the next start
// would be the same. A layout that holds each of the program's two panes exactly once, and
// nothing else, with no size that went wrong and at least the room the manager's drags leave
// the view and every pane it places, is taken: whatever a user arranged with the mouse comes
// back. The output pane may be closed: the user closes it with its caption button, and the View
// menu's command or the next output line shows it again in the tab group it was last in.
bool IsUsableMainLayout(const SavedLayoutState& layout);
