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
};

// Whether a saved layout that loaded may replace the frame's own. A layout passes the toolkit's
// own checks as long as its tree of containers holds together; it may still name other panes
// than the program's, lack one, name one twice, or keep one closed. Applied, any of those would
// leave the frame without its tree or without a place for the output (a closed pane with no
// container to go back to never shows again), so only a layout that places each of the program's
// two panes exactly once, and nothing else, is taken.
bool IsUsableMainLayout(const std::vector<SavedPaneState>& panes);
