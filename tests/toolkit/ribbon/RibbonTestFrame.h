#pragma once
// The ribbon on a real frame, for the ribbon's window tests: the command-bar sample frame with its
// command bars on theme 5, a ribbon docked at its top, and icons for every test command. The frame
// records what reaches it (control notifications, commands) and can veto a tab change, so a test
// asserts on what the site saw.

#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/ribbon/XTPRibbonTab.h"

#include "barsample/BarSampleFrame.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Command ids of the test ribbon: large buttons have a 32-pixel icon (and a 16-pixel one), small
// ones and quick-access commands only a 16-pixel one; each range holds 100 ids.
enum : int {
    ID_RIBBON_LARGE_FIRST = 6000,
    ID_RIBBON_SMALL_FIRST = 6100,
    ID_RIBBON_QUICK_FIRST = 6200,
};

class CRibbonTestFrame : public CBarSampleFrame {
public:
    BOOL vetoTabChange = FALSE;
    int changingNotifications = 0;
    int changedNotifications = 0;
    std::vector<int> notifications;   // the code of each XTPWM_CONTROLNOTIFY, in order
    std::vector<UINT> commands;       // the id of each WM_COMMAND that reached the frame
    std::vector<LPARAM> ribbonsLoaded;   // the bar of each "ribbon loaded" message (0x2864)
    // Answers a control notification before the frame's own handling; unset, the frame answers 0
    // (or the veto for a changing tab).
    std::function<LRESULT(const NMXTPCONTROL&)> onControlNotify;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnControlNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnRibbonLoaded(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

// Adds a large (icon 32) or small (icon 16) button numbered n of its range to a group.
CXTPControl* AddLargeButton(CXTPRibbonGroup* group, int n, BOOL beginGroup = FALSE);
CXTPControl* AddSmallButton(CXTPRibbonGroup* group, int n, BOOL beginGroup = FALSE);

// The test ribbon as code builds it: four tabs (two of them context tabs of one run); the first
// holds the cases of the size reduction (a group of one control, a group whose caption is wider
// than its controls, a grouping group, a group of edit and combo pairs with labels, and groups
// ending in three large buttons) and twelve quick-access commands. The window tests load the same
// ribbon from the saved state checked in as fixtures/ribbon-state.xml (LoadTestRibbonState); this
// is what wrote it, and a test keeps the two the same.
void BuildTestRibbon(CXTPRibbonBar* bar);
// The ribbon's own saved state in the XML store (root "Ribbon"), tabs included.
CString SaveRibbonState(CXTPRibbonBar* bar);
// Replaces the ribbon's tabs, groups and quick-access commands by those of the XML text; FALSE
// when the text does not load.
BOOL LoadRibbonState(CXTPRibbonBar* bar, const CString& xml);
// The checked-in state next to the test program (bin/fixtures/ribbon-state.xml); empty when absent.
CString ReadTestRibbonState();
BOOL LoadTestRibbonState(CXTPRibbonBar* bar);

// The frame made, shown at the origin with the size given, its command bars on theme 5 with the
// icons of every test command, and an empty ribbon at its top; TearDown destroys it. Tests fill the
// ribbon and call Relayout.
class RibbonFrameTest : public ::testing::Test {
protected:
    void MakeFrame(int width = 1000, int height = 600);
    void Relayout();
    // Moves the pointer over the frame's client area below the ribbon, where it makes no ribbon
    // control hot yet keeps what goes by the pointer's place (the wheel) within this program: a
    // test's pointer otherwise rests wherever an earlier program on the desktop left it.
    bool ParkPointer();
    void TearDown() override;

    CRibbonTestFrame* frame = nullptr;
    CXTPRibbonBar* ribbon = nullptr;    // not owned: the command bars hold it
    // Makes the ribbon MakeFrame docks (a test's own derived bar); unset, a plain CXTPRibbonBar.
    std::function<CXTPRibbonBar*()> makeRibbon;
};
