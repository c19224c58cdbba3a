// The command-bar sample program: one frame that is a command-bar site, its profile in the
// registry. The tests that start it count commands through its exit code. Started with "/bars" it
// shows a menu bar and two toolbars.

#include "BarSampleFrame.h"
#include "BarSampleResource.h"

#include "toolkit/commandbars/XTPMenuBar.h"
#include "toolkit/commandbars/XTPToolBar.h"

#include "framework/window/WinApp.h"

#include <cwchar>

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
        if (m_lpCmdLine && std::wcsstr(m_lpCmdLine, L"/bars") && !AddBars(frame)) {
            frame->DestroyWindow();
            m_bStarted = false;
            return FALSE;
        }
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
    // The menu bar from the frame's menu, "Standard" from its toolbar resource, and a second
    // toolbar of the same commands in the other order.
    static bool AddBars(CBarSampleFrame* frame)
    {
        CXTPCommandBars* commandBars = frame->GetCommandBars();
        if (!commandBars || !commandBars->CreateMenuBar(L"Menu Bar", IDR_MAINFRAME))
            return false;
        CXTPToolBar* standard = commandBars->CreateToolBar(L"Standard", xtpBarTop);
        if (!standard || !standard->LoadToolBarResource(IDR_MAINFRAME))
            return false;
        CXTPToolBar* second = commandBars->CreateToolBar(L"Second", xtpBarTop);
        if (!second)
            return false;
        static const UINT kSecondIds[] = {ID_SAMPLE_ORPHAN, ID_SAMPLE_COUNT};
        second->BuildFromCommandIds(kSecondIds, static_cast<int>(sizeof(kSecondIds) / sizeof(kSecondIds[0])));
        frame->RecalcLayout();
        return true;
    }

    bool m_bStarted = true;
};

CBarSampleApp theApp;

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show)
{
    return AfxWinMain(instance, previous, commandLine, show);
}
