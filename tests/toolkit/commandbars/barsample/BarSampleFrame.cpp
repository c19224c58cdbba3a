#include "BarSampleFrame.h"

#include "BarSampleResource.h"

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

int CBarSampleFrame::OnCreate(LPCREATESTRUCTW cs)
{
    if (CXTPFrameWnd::OnCreate(cs) == -1)
        return -1;
    static const UINT indicators[] = {0};
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 1))
        return -1;
    if (!CreateCommandBars(s_pCommandBarsClass))
        return -1;
    LoadCommandBars(BARSAMPLE_PROFILE_NAME);
    return 0;
}

void CBarSampleFrame::OnClose()
{
    SaveCommandBars(BARSAMPLE_PROFILE_NAME);
    CXTPFrameWnd::OnClose();
}

void CBarSampleFrame::OnCount()
{
    ++m_nCount;
    ++s_nCountsRun;
    wchar_t text[32];
    swprintf_s(text, L"Count %d", m_nCount);
    SetMessageText(text);
}

void CBarSampleFrame::OnAlt()
{
    ++m_nAltCommands;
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
