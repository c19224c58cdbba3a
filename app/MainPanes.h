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

// A layout read back from the profile, as it would come out in the frame: its panes, and the
// size it would leave the view.
struct SavedLayoutState {
    std::vector<SavedPaneState> panes;
    int viewWidth = 0;
    int viewHeight = 0;
};

// The least a layout must leave. A pane needs its caption and a line of its tree or list, the
// view the first lines of the start page or of a panel. A user who drags a splitter cannot go
// below the toolkit's 22 pixels for a pane or 60 for the view, and on a frame of the size the
// program opens at, an arrangement made by hand keeps well above these; what does not comes from
// a saved value that went wrong (a zero width, a maximum below zero, a size of two billion).
constexpr int kMinimumPaneRoom = 32;
constexpr int kMinimumViewWidth = 120;
constexpr int kMinimumViewHeight = 90;

// Whether a saved layout that loaded may replace the frame's own. A layout passes the toolkit's
// own checks as long as its tree of containers holds together and its sizes can be summed; it
// may still name other panes than the program's, lack one, name one twice, keep the tree closed,
// or leave a pane or the view without room. Applied, any of those would leave the frame without
// its tree, without its output pane or without a usable view, and the frame saves what it shows
// when it closes, so the next start would be the same. A layout that holds each of the program's
// two panes exactly once, and nothing else, with room for the view and for every pane it places,
// is taken. The output pane may be closed: the user closes it with its caption button, and the
// View menu's command or the next output line shows it again in the tab group it was last in.
bool IsUsableMainLayout(const SavedLayoutState& layout);
