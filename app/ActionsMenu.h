#pragma once
// The "&Actions" menu: the commands that apply to the node selected in the packages tree, taken
// from menu 158 each time the menu is laid out. The menu resource holds one placeholder item, "No
// Actions" (32811); the main frame answers the command bars' control creation for that id with a
// CPackageActionsMenu, which stays as the placeholder and puts the actions after itself. With no
// selection the placeholder shows, disabled because no handler takes its command.

#include "app/CommandRules.h"

#include "toolkit/commandbars/XTPControlButton.h"

// The submenu of menu 158 for the selection: 1 a package node, 2 a project node, 3 any other
// node; -1 with no selection.
int ActionsSubmenuFor(const TreeSelection& selection);

class CPackageActionsMenu : public CXTPControlButton {
    // Creatable by name: saved bar state stores its controls by class name.
    DECLARE_DYNCREATE(CPackageActionsMenu)
public:
    CPackageActionsMenu() = default;
    ~CPackageActionsMenu() override = default;

    // In a popup bar (outside customisation): replaces what follows it by the actions of the
    // tree's selection and hides itself while there are any.
    void OnBeforeLayout(DWORD layoutFlags) override;
    // Only into menus: a toolbar cannot show what the placeholder stands for.
    BOOL CanDropOnBar(CXTPCommandBar* bar, CPoint point, int& effect) override;
    CXTPControl* Clone(BOOL recursive = FALSE) override;
};
