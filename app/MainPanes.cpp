/*
 * Maps pane identifiers to the window each pane gets. It also tests a layout read from the profile
 * against the header's rules, refusing it at the first rule it breaks.
 */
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

bool IsUsableMainLayout(const SavedLayoutState& layout)
{
    if (layout.largestDockingExtent >= layout.damagedExtent)
        return false;
    if (layout.viewWidth < layout.minimumViewWidth || layout.viewHeight < layout.minimumViewHeight)
        return false;
    int tree = 0;
    int output = 0;
    for (const SavedPaneState& pane : layout.panes) {
        // An unknown identifier refuses the layout at once. A repeated one is only counted, and
        // the final test refuses it.
        if (pane.id == kTreePaneId)
            ++tree;
        else if (pane.id == kOutputPaneId)
            ++output;
        else
            return false;
        // the output may be closed: it comes back through the View menu (or with the next line)
        if (!pane.placed && pane.id == kOutputPaneId)
            continue;
        // A closed tree fails here, since its placed is false.
        if (!pane.placed || pane.width < layout.minimumPaneRoom || pane.height < layout.minimumPaneRoom)
            return false;
    }
    return tree == 1 && output == 1;
}

