// The command-bar sample program: one frame that is a command-bar site, its profile in the
// registry. The tests that start it count commands through its exit code.

#include "BarSampleFrame.h"
#include "BarSampleResource.h"

#include "framework/window/WinApp.h"

namespace {

class CBarSampleApp : public CWinApp {
public:
    CBarSampleApp() : CWinApp(BARSAMPLE_APP_NAME) {}
    BOOL InitInstance() override
    {
        SetRegistryKey(BARSAMPLE_REGISTRY_KEY);
        auto* frame = new CBarSampleFrame;
        if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW)) {
            // (the frame deleted itself when its window went)
            m_bStarted = false;
            return FALSE;
        }
        m_pMainWnd = frame;
        frame->SetWindowText(L"Bar Sample");
        frame->ShowWindow(SW_SHOW);
        frame->UpdateWindow();
        return TRUE;
    }
    int ExitInstance() override
    {
        CWinApp::ExitInstance();
        return m_bStarted ? BARSAMPLE_EXIT_BASE + CBarSampleFrame::s_nCountsRun : BARSAMPLE_EXIT_NO_START;
    }

private:
    bool m_bStarted = true;
};

CBarSampleApp theApp;

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show)
{
    return AfxWinMain(instance, previous, commandLine, show);
}
