#include "app/ActionsMenu.h"

#include "app/MainFrame.h"
#include "app/NodeData.h"

#include "resources/app/AppResource.h"

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControls.h"

#include "framework/window/Menu.h"
#include "framework/window/WinApp.h"

// The runtime-class macros take the base by its own name, not its alias.
IMPLEMENT_DYNCREATE(CPackageActionsMenu, CXTPControlButton)

int ActionsSubmenuFor(const TreeSelection& selection)
{
    if (!selection.hasNode)
        return -1;
    switch (NodeKindOf(selection.data)) {
    case NodeKind::package:
        return 1;
    case NodeKind::project:
        return 2;
    default:
        return 3;
    }
}

void CPackageActionsMenu::OnBeforeLayout(DWORD)
{
    CXTPCommandBar* bar = GetParent();
    CXTPControls* controls = GetControls();
    if (!bar || bar->GetType() != xtpBarTypePopup || !controls)
        return;
    // what an earlier opening added goes first, so that the actions never show twice. The menu
    // may keep a control (Remove leaves it where it is): it is passed over rather than asked for
    // again forever, and what follows it still goes, since the actions are appended at the end.
    // The hold keeps each control alive until its removal is checked.
    int next = GetIndex() + 1;
    while (CXTPControl* following = controls->GetAt(next)) {
        CXTPReferenceHold<CXTPControl> hold(following);
        controls->Remove(following);
        if (controls->GetAt(next) == following)
            ++next;
    }
    SetHideFlags(0);

    CXTPCommandBars* commandBars = GetCommandBars();
    if (commandBars && commandBars->IsCustomizeMode())
        return;
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!frame || !frame->Tree().m_hWnd)
        return;
    const int submenu = ActionsSubmenuFor(frame->Tree().Selection());
    if (submenu < 0)
        return;
    CMenu actions;
    if (!actions.LoadMenu(IDR_ACTIONS_MENU))
        return;
    // the actions replace the placeholder, so the bar shows only them
    if (CMenu* source = actions.GetSubMenu(submenu))
        controls->BuildFromMenu(source);
    SetHideFlags(xtpHideGeneric);
    actions.DestroyMenu();
}

BOOL CPackageActionsMenu::CanDropOnBar(CXTPCommandBar* bar, CPoint, int& effect)
{
    if (bar && bar->GetType() == xtpBarTypePopup)
        return TRUE;
    effect = 0;    // no drop
    return FALSE;
}

CXTPControl* CPackageActionsMenu::Clone(BOOL recursive)
{
    auto* clone = new CPackageActionsMenu;
    clone->CopyFrom(this, recursive);
    return clone;
}
