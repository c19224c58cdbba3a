#include "app/MainPanes.h"

MainPaneWindow PaneWindowFor(int paneId)
{
    switch (paneId) {
    case kTreePaneId:
        return MainPaneWindow::Tree;
    case kOutputPaneId:
        return MainPaneWindow::Output;
    default:
        return MainPaneWindow::None;
    }
}

bool IsUsableMainLayout(const std::vector<SavedPaneState>& panes)
{
    int tree = 0;
    int output = 0;
    for (const SavedPaneState& pane : panes) {
        if (!pane.placed)
            return false;
        if (pane.id == kTreePaneId)
            ++tree;
        else if (pane.id == kOutputPaneId)
            ++output;
        else
            return false;
    }
    return tree == 1 && output == 1;
}
