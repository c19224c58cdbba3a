#pragma once
// What the quick-access toolbar adds to the ribbon besides its collection and buttons
// (XTPRibbonControls.h):
// - CXTPRibbonBar::CControlQuickAccessCommand, one offered command as a check line of the
//   customize button's menu: choosing it puts a copy of the command on the toolbar or takes the
//   command off again;
// - CXTPRibbonControlMenuTarget, a line of the ribbon's context menu that acts on the control the
//   menu was opened for ("Add to" and "Remove from Quick Access Toolbar");
// - CXTPRibbonBarMorePopupToolBar, the popup of the commands that did not fit.
//
// The menu lines hold a reference on the control they act on from the menu's creation until the
// command has run: ending the tracking, the first thing a command does, may close and release the
// popup that held the control.

#include "toolkit/commandbars/XTPControlButton.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/ribbon/XTPRibbonBar.h"

class CXTPRibbonQuickAccessControls;

class CXTPRibbonBar::CControlQuickAccessCommand : public CXTPControlButton {
public:
    // offered: the command as the toolbar offers it (a reference is held).
    CControlQuickAccessCommand(CXTPRibbonQuickAccessControls* quickAccess, CXTPControl* offered);
    ~CControlQuickAccessCommand() override;
    CControlQuickAccessCommand(const CControlQuickAccessCommand&) = delete;
    CControlQuickAccessCommand& operator=(const CControlQuickAccessCommand&) = delete;

    // The toolbar command that stands for the offered one (null: none); the line shows checked
    // while there is one. A reference is held.
    void SetQuickAccessCommand(CXTPControl* command);
    CXTPControl* GetQuickAccessCommand() const { return m_pQuickAccessControl; }
    CXTPControl* GetOfferedControl() const { return m_pControl; }

    // Closes the menu, then adds a copy of the offered command or removes its stand-in.
    void Execute() override;

private:
    CXTPControl* m_pControl;                             // reference held
    CXTPControl* m_pQuickAccessControl = nullptr;        // reference held
    CXTPRibbonQuickAccessControls* m_pQuickAccessControls;   // reference held
};

// A line of the ribbon's context menu with the control it acts on.
class CXTPRibbonControlMenuTarget : public CXTPControlButton {
public:
    explicit CXTPRibbonControlMenuTarget(CXTPControl* target);
    ~CXTPRibbonControlMenuTarget() override;
    CXTPRibbonControlMenuTarget(const CXTPRibbonControlMenuTarget&) = delete;
    CXTPRibbonControlMenuTarget& operator=(const CXTPRibbonControlMenuTarget&) = delete;

    CXTPControl* GetTarget() const { return m_pTarget; }

private:
    CXTPControl* m_pTarget;   // reference held
};

// Puts a line that holds target in the place of the menu item (taking its texts and state); the
// new line.
CXTPControl* XTPRibbonSetMenuItemTarget(CXTPControl* item, CXTPControl* target);

class CXTPRibbonBarMorePopupToolBar : public CXTPPopupToolBar {
public:
    explicit CXTPRibbonBarMorePopupToolBar(CXTPRibbonBar* ribbon);
    void DrawBar(CDC* dc, CRect clip) override;
    CXTPRibbonBar* GetRibbonBar() const { return m_pRibbonBar; }

private:
    CXTPRibbonBar* m_pRibbonBar;   // not owned: the popup closes before the ribbon goes
};
