#pragma once
// The command-bar sample's main frame: a command-bar site with a status bar, whose command bars are
// made at creation, loaded from the profile and saved when it closes. The tests use it in process
// and the sample program shows it.

#include "toolkit/commandbars/XTPFrameWnd.h"

#include "framework/window/ControlBar.h"

#include <string>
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
    // The step of OnCreate that failed last ("status bar", "command bars", ...), or null.
    static const char* s_pszCreateFailure;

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

// Makes the frame's window from the sample's resources with the style given. Returns the frame, or
// null with *why saying which step failed, the error code and whether the thread could reach a
// desktop window: a frame whose creation failed may have deleted itself already, so the caller
// never holds it afterwards.
[[nodiscard]] CBarSampleFrame* LoadBarSampleFrame(CBarSampleFrame* frame, DWORD style, std::string* why);

template <class TFrame>
[[nodiscard]] TFrame* LoadBarSampleFrame(TFrame* frame, DWORD style, std::string* why)
{
    return static_cast<TFrame*>(LoadBarSampleFrame(static_cast<CBarSampleFrame*>(frame), style, why));
}
