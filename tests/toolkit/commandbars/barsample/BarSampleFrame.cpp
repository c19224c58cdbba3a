/*
 * Builds the sample frame and handles its commands, and loads it with a readable failure report.
 * OnCreate creates the base frame, a status bar with one indicator and command bars of the class
 * in s_pCommandBarsClass, then loads the saved bar state; on each failing step it records that
 * step in s_pszCreateFailure. OnClose saves the bar state before the base close.
 * LoadBarSampleFrame presets the failure text, calls LoadFrame, and on failure turns the step and
 * error code into *why.
 */
#include "BarSampleFrame.h"

#include "BarSampleResource.h"

#include <cstdio>

IMPLEMENT_DYNCREATE(CBarSampleFrame, CXTPFrameWnd)

BEGIN_MESSAGE_MAP(CBarSampleFrame, CXTPFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_COMMAND(ID_SAMPLE_COUNT, OnCount)
    ON_COMMAND(ID_SAMPLE_ALT, OnAlt)
    ON_COMMAND(ID_HELP, OnHelp)
    ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

int CBarSampleFrame::s_nCountsRun = 0;
const CRuntimeClass* CBarSampleFrame::s_pCommandBarsClass = RUNTIME_CLASS(CXTPCommandBars);
const char* CBarSampleFrame::s_pszCreateFailure = nullptr;

int CBarSampleFrame::OnCreate(LPCREATESTRUCTW cs)
{
    // Cleared first, so a step that failed in an earlier frame is not reported for this one.
    s_pszCreateFailure = nullptr;
    if (CXTPFrameWnd::OnCreate(cs) == -1) {
        s_pszCreateFailure = "the frame's own creation";
        return -1;
    }
    static const UINT indicators[] = {0};
    if (!m_wndStatusBar.Create(this)) {
        s_pszCreateFailure = "the status bar's window";
        return -1;
    }
    if (!m_wndStatusBar.SetIndicators(indicators, 1)) {
        s_pszCreateFailure = "the status bar's indicators";
        return -1;
    }
    if (!CreateCommandBars(s_pCommandBarsClass)) {
        s_pszCreateFailure = "the command bars";
        return -1;
    }
    // Loaded only after CreateCommandBars succeeded, since the profile restores those bars.
    LoadCommandBars(BARSAMPLE_PROFILE_NAME);
    return 0;
}

void CBarSampleFrame::OnClose()
{
    ::RemovePropW(m_hWnd, BARSAMPLE_COUNT_PROP);
    // Saved before the base handler, while the command bars still exist.
    SaveCommandBars(BARSAMPLE_PROFILE_NAME);
    CXTPFrameWnd::OnClose();
}

void CBarSampleFrame::OnCount()
{
    ++m_nCount;
    // Static, so it sums the commands run by every frame in the process.
    ++s_nCountsRun;
    wchar_t text[32];
    // 32 characters hold "Count " plus any int, which is at most 11 characters.
    swprintf_s(text, L"Count %d", m_nCount);
    SetMessageText(text);
    ::SetPropW(m_hWnd, BARSAMPLE_COUNT_PROP, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(m_nCount)));
}

void CBarSampleFrame::OnAlt()
{
    ++m_nAltCommands;
    // Records FALSE when the frame has no command bars.
    m_bCuesShownAtAlt = m_pCommandBars ? m_pCommandBars->AreKeyboardCuesShown() : FALSE;
}

void CBarSampleFrame::OnHelp()
{
    ++m_nHelpCommands;
}

LRESULT CBarSampleFrame::OnCommandHelp(WPARAM, LPARAM lParam)
{
    m_commandHelp.push_back(lParam);
    return TRUE;
}

CBarSampleFrame* LoadBarSampleFrame(CBarSampleFrame* frame, DWORD style, std::string* why)
{
    // This text stays only if LoadFrame fails before OnCreate runs, because OnCreate clears it
    // first.
    CBarSampleFrame::s_pszCreateFailure = "the frame's window (OnCreate never ran)";
    CWndEndWatch watch(frame);
    if (frame->LoadFrame(IDR_MAINFRAME, style))
        return frame;
    // Read at once, before later calls can overwrite the thread's last error.
    const DWORD error = ::GetLastError();
    // (a frame refused in OnCreate deleted itself in PostNcDestroy)
    if (!watch.Ended())
        delete frame;
    if (why) {
        // A null here means OnCreate returned 0, so the failure came after it.
        const char* step = CBarSampleFrame::s_pszCreateFailure ? CBarSampleFrame::s_pszCreateFailure
                                                               : "the frame's window, after OnCreate";
        HWND desktop = ::GetDesktopWindow();
        char text[256];
        std::snprintf(text, sizeof(text), "the bar sample frame did not load: %s failed (error %lu; desktop window %p%s)",
                      step, static_cast<unsigned long>(error),
                      static_cast<void*>(desktop), ::IsWindow(desktop) ? "" : ", not a window");
        *why = text;
    }
    return nullptr;
}
