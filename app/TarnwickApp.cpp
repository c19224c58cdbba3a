#include "app/TarnwickApp.h"

#include "app/AppPaths.h"
#include "app/MainFrame.h"
#include "app/TarnwickView.h"

#include "engine/files/FileVersionInfo.h"
#include "engine/files/Globals.h"
#include "engine/replay/JobProcess.h"

#include "resources/app/AppResource.h"
#include "toolkit/foundation/XTPPropExchangeRegistry.h"
#include "toolkit/markup/XTPMarkupContext.h"

#include "framework/window/DocTemplate.h"

#include <commctrl.h>
#include <shellapi.h>

BEGIN_MESSAGE_MAP(CtarnwickApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
    ON_COMMAND(ID_HELP_INDEX, OnHelpContents)
END_MESSAGE_MAP()

BOOL CtarnwickApp::InitInstance()
{
    if (const CInstanceMutex* mutex = ProgramInstanceMutex(); mutex && mutex->AnotherInstanceRuns())
        return FALSE;

    INITCOMMONCONTROLSEX controls{sizeof(controls), 0xFF};
    ::InitCommonControlsEx(&controls);
    XTPMarkupInstallServices();

    if (!CWinApp::InitInstance())
        return FALSE;

    if (!AfxOleInit()) {
        AfxMessageBox(IDP_OLE_INIT_FAILED);
        return FALSE;
    }

    CString message;
    if (InitGlobals(&message) != 0) {
        AfxMessageBox(message.IsEmpty() ? CString(L"The program's data folder could not be prepared.") : message,
                      MB_OK | MB_ICONERROR);
        return FALSE;
    }

    AfxEnableControlContainer();
    SetRegistryKey(kRegistryCompany);
    // The toolkit's own saved state (bars, panes, dialog placements) lives beside the profile.
    CXTPPropExchangeRegistry::SetApplicationKey(ToolkitRegistryKey(m_pszRegistryKey, m_pszProfileName));

    if (!CreateMainWindow())
        return FALSE;

    SetAppName(kProductNameWithEdition);
    m_pMainWnd->SetWindowText(MainWindowTitle());
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    return TRUE;
}

BOOL CtarnwickApp::CreateMainWindow()
{
    // The application owns the template; processing the (empty) command line makes the document,
    // the main frame and the view through it. The framework's processing succeeds only with a main
    // window: every command the standard parser can give either makes one or fails.
    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CtarnwickDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CtarnwickView)));
    CCommandLineInfo commandLine;
    ParseCommandLine(commandLine);
    return ProcessShellCommand(commandLine);
}

int CtarnwickApp::ExitInstance()
{
    CloseScriptJob();
    return CWinApp::ExitInstance();
}

void CtarnwickApp::OnAppAbout()
{
    CAboutDialog about;
    about.DoModal();
}

void CtarnwickApp::OnHelpContents()
{
    // a missing help file is the shell's to report
    ::ShellExecuteW(nullptr, L"open", GetHelpFilePath(), nullptr, nullptr, SW_SHOWNORMAL);
}

CString MainWindowTitle()
{
    CString title;
    title.Format(L"%s %s", kProductNameWithEdition, CFileVersionInfo().GetProductVersion().GetString());
    return title;
}

CString ToolkitRegistryKey(const wchar_t* company, const wchar_t* profile)
{
    CString key;
    key.Format(L"Software\\%s\\%s", company ? company : L"", profile ? profile : L"");
    return key;
}

CString AboutBuildText()
{
    CString text;
    text.Format(L"%s build %s", kProductNameWithEdition, CFileVersionInfo().GetFileVersion().GetString());
    return text;
}

CAboutDialog::CAboutDialog() : CDialog(IDD_ABOUTBOX) {}

BOOL CAboutDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_ABOUT_BUILD, AboutBuildText());
    SetWindowText(kProductNameWithEdition);
    return TRUE;
}
