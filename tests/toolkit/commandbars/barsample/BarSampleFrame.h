#pragma once
// The command-bar sample's main frame: a command-bar site with a status bar, whose command bars are
// made at creation, loaded from the profile and saved when it closes. The tests use it in process
// and the sample program shows it.

#include "toolkit/commandbars/XTPFrameWnd.h"

#include "framework/window/ControlBar.h"

#include <vector>

class CBarSampleFrame : public CXTPFrameWnd {
    DECLARE_DYNCREATE(CBarSampleFrame)
public:
    int m_nCount = 0;        // ID_SAMPLE_COUNT commands run
    static int s_nCountsRun; // by every frame of the process (the sample's exit code)
    int m_nAltCommands = 0;  // ID_SAMPLE_ALT commands run
    // What AreKeyboardCuesShown answered when the Alt command ran.
    BOOL m_bCuesShownAtAlt = FALSE;
    int m_nHelpCommands = 0;             // ID_HELP commands the frame ran itself
    std::vector<LPARAM> m_commandHelp;   // lParam of each WM_COMMANDHELP
    // A failure to make the command bars fails the frame's creation (tests set it).
    static const CRuntimeClass* s_pCommandBarsClass;

protected:
    CStatusBar m_wndStatusBar;

    int OnCreate(LPCREATESTRUCTW cs);
    void OnClose();
    void OnCount();
    void OnAlt();
    void OnHelp();
    LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
