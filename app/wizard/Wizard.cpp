/*
 * Builds the new-project wizard from four fixed pages plus an optional monitor page. The start
 * page collects the package choice, project name, location and installer. The mode page sets the
 * conversion mode and jumps to the parameters or finish page. The parameters page edits the
 * arguments through CArgsDialog. Before leaving, each page pushes itself onto m_history, and
 * GoBack pops that history, so Back retraces the pages actually visited. JumpTo only activates a
 * page: callers push their history entry first and return -1 so the sheet does not move again.
 */
#include "app/wizard/Wizard.h"

#include "app/monitor/MonitorPage.h"
#include "app/wizard/ArgsDialog.h"
#include "app/wizard/WizardRules.h"

#include "engine/detection/ParseManifest.h"
#include "engine/files/Globals.h"
#include "engine/files/PathHelpers.h"

#include "framework/window/WinApp.h"

#include "resources/app/AppResource.h"

namespace {

// Always combo index 0; the package at list index i appears at index i + 1.
constexpr wchar_t kCreateNewPackage[] = L"<Create new Package>";
constexpr wchar_t kExecutableFilter[] = L"Executable Files (*.exe)|*.exe||";

// An empty path or a directory does not count as an existing file.
bool FileExists(const CString& path)
{
    const DWORD attributes = ::GetFileAttributesW(path);
    return !path.IsEmpty() && attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void FocusControl(CDialog& page, int id)
{
    if (CWnd* control = page.GetDlgItem(id))
        page.GotoDlgCtrl(control);
}

} // namespace

// --- pages -------------------------------------------------------------------------------------

LRESULT CWizardPage::OnWizardBack()
{
    // Back goes to the page visited before, not to the previous page in the sheet's order.
    return m_wizard.GoBack();
}

void CWizardPage::PostButtons(DWORD buttons)
{
    // Does nothing before the sheet's window exists.
    if (m_wizard.m_hWnd)
        ::PostMessageW(m_wizard.m_hWnd, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(buttons));
}

BEGIN_MESSAGE_MAP(CStartPropertyPage, AppPropertyPage)
    ON_CONTROL(CBN_SELCHANGE, IDC_PACKAGE_CHOICE, OnPackageChanged)
    ON_COMMAND(IDC_BROWSE_LOCATION, OnBrowseLocation)
    ON_COMMAND(IDC_BROWSE_INSTALLER, OnBrowseInstaller)
END_MESSAGE_MAP()

CStartPropertyPage::CStartPropertyPage(CWizard& wizard) : CWizardPage(IDD_WIZARD_START, wizard) {}

void CStartPropertyPage::DoDataExchange(CDataExchange* pDX)
{
    AppPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MARKUP_LABEL, m_header);
    DDX_CBIndex(pDX, IDC_PACKAGE_CHOICE, m_choice);
    DDX_Text(pDX, IDC_PROJECT_NAME, m_wizard.Project().m_name);
    DDX_Text(pDX, IDC_PROJECT_LOCATION, m_wizard.m_location);
    DDX_Text(pDX, IDC_INSTALLER_PATH, m_wizard.m_installerPath);
}

BOOL CStartPropertyPage::OnSetActive()
{
    // Back is offered by no page before this one
    PostButtons(PSWIZB_NEXT);
    // The combo is filled and the location reset only on the first activation, so coming back
    // keeps the user's choices.
    if (m_bFirstSetActive) {
        auto* combo = static_cast<AppComboBox*>(GetDlgItem(IDC_PACKAGE_CHOICE));
        if (combo) {
            combo->ResetContent();
            combo->AddString(kCreateNewPackage);
            const CProjects& projects = m_wizard.List();
            for (int i = 0; i < projects.GetSize(); ++i)
                combo->AddString(projects[i].m_productName);
        }
        m_choice = 0;
        m_wizard.m_location = DataFolder;
        UpdateData(FALSE);
    }
    return AppPropertyPage::OnSetActive();
}

void CStartPropertyPage::ApplyPackageChoice(int choice)
{
    const CProjects& projects = m_wizard.List();
    // An existing package must also have a stored path. Choice 2 means package 1, and the location
    // becomes the folder of m_packagePaths[1], made read-only. Anything else falls back to
    // DataFolder with the box editable.
    const bool existing = choice > 0 && choice <= projects.GetSize() && choice <= projects.m_packagePaths.GetSize();
    m_wizard.m_location = existing ? GetFolderPart(projects.m_packagePaths[choice - 1]) : DataFolder;
    if (CWnd* location = GetDlgItem(IDC_PROJECT_LOCATION))
        location->SendMessage(EM_SETREADONLY, existing ? TRUE : FALSE);
    if (CWnd* browse = GetDlgItem(IDC_BROWSE_LOCATION))
        browse->EnableWindow(!existing);
}

void CStartPropertyPage::OnPackageChanged()
{
    // Reads the new combo index into m_choice, lets ApplyPackageChoice replace the location, then
    // shows it.
    UpdateData(TRUE);
    ApplyPackageChoice(m_choice);
    UpdateData(FALSE);
}

void CStartPropertyPage::OnBrowseLocation()
{
    // The page is read first so that edits in other boxes survive the UpdateData(FALSE) after
    // browsing.
    UpdateData(TRUE);
    AppBrowseDialog browse(this);
    browse.SetFolderPath(m_wizard.m_location);
    if (browse.DoModal() != IDOK)
        return;
    m_wizard.m_location = browse.GetFolderPath();
    UpdateData(FALSE);
}

void CStartPropertyPage::OnBrowseInstaller()
{
    UpdateData(TRUE);
    AppFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, kExecutableFilter, this);
    if (dialog.DoModal() != IDOK)
        return;
    TakeInstaller(dialog.GetPathName());
}

void CStartPropertyPage::TakeInstaller(const CString& path)
{
    m_wizard.m_installerPath = path;
    auto* combo = static_cast<AppComboBox*>(GetDlgItem(IDC_PACKAGE_CHOICE));
    // With no selection GetCurSel gives -1, which counts as a new package.
    m_choice = combo ? combo->GetCurSel() : 0;
    if (m_choice < 0)
        m_choice = 0;
    // Overwrites any typed name with one proposed from the file and made unique for the chosen
    // package.
    m_wizard.Project().m_name =
        MakeUniqueProjectName(ProposedProjectName(path), m_choice, m_wizard.List());
    // m_recognised is set from any existing file, but the header markup is replaced only when a
    // maker name was found; otherwise the earlier header stays.
    if (FileExists(path)) {
        CParseManifest maker;
        m_wizard.m_recognised = maker.Detect(path);
        if (!maker.m_strInstallerName.IsEmpty())
            m_wizard.m_headerMarkup = MakeWizardHeaderMarkup(maker.m_strInstallerName, maker.m_strWebLink);
    }
    // a click on the header's link does nothing on this page
    m_header.SetMarkupText(m_wizard.m_headerMarkup);
    UpdateData(FALSE);
}

LRESULT CStartPropertyPage::OnWizardNext()
{
    // A failed data exchange and each refusal below return -1, which keeps the sheet on this page.
    if (!UpdateData(TRUE))
        return -1;
    CFeature& project = m_wizard.Project();
    // Trimming in place stores the trimmed name, and a name of only spaces is refused.
    project.m_name.Trim();
    if (project.m_name.IsEmpty()) {
        AfxMessageBox(L"Please, enter the project name", MB_OK);
        FocusControl(*this, IDC_PROJECT_NAME);
        return -1;
    }
    if (!FileExists(m_wizard.m_installerPath)) {
        AfxMessageBox(L"Please, select the installer file", MB_OK);
        FocusControl(*this, IDC_INSTALLER_PATH);
        return -1;
    }
    CString packageName;
    if (m_choice == kNewPackageChoice) {
        // The location is typed, and a relative one would follow the program's current folder:
        // the package is made and stored under the full path, which the box then shows.
        CString location, reason;
        if (!MakeFullLocation(m_wizard.m_location, DataFolder, location, reason)) {
            AfxMessageBox(reason, MB_OK | MB_ICONINFORMATION);
            FocusControl(*this, IDC_PROJECT_LOCATION);
            return -1;
        }
        m_wizard.m_location = location;
        SetDlgItemText(IDC_PROJECT_LOCATION, location);
        // the name becomes a folder and a file name: refuse it now, not after the whole wizard,
        // and fix the folder now, because a monitoring run copies into it before Finish
        if (IsValidPackageName(project.m_name))
            packageName = MakeUniquePackageName(project.m_name, m_wizard.List(), m_wizard.m_location);
        // Empty both when the name is invalid and when no unique package name could be made.
        if (packageName.IsEmpty()) {
            AfxMessageBox(L"The project name cannot be used as a folder name.\nIt may not contain \\ / : * ? \" < > "
                          L"| and may not end with a dot or a space.",
                          MB_OK | MB_ICONINFORMATION);
            FocusControl(*this, IDC_PROJECT_NAME);
            return -1;
        }
    }
    (void)AddInstallerToProject(project, m_wizard.m_installerPath);   // a file that vanished has size 0
    m_wizard.m_packageChoice = m_choice;
    m_wizard.m_packageName = packageName;
    // A new package gets its own folder under the location; an existing package's folder is the
    // location itself.
    m_wizard.m_packageFolder =
        m_choice == kNewPackageChoice ? NewPackageFolder(m_wizard.m_location, packageName) : m_wizard.m_location;
    // Pushed only once every check has passed, so Back from the next page returns here.
    m_wizard.m_history.push_back(this);
    return 0;
}

CSelectWrapperPP::CSelectWrapperPP(CWizard& wizard) : CWizardPage(IDD_WIZARD_MODE, wizard) {}

void CSelectWrapperPP::DoDataExchange(CDataExchange* pDX)
{
    AppPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MARKUP_LABEL, m_header);
}

BOOL CSelectWrapperPP::OnSetActive()
{
    PostButtons(PSWIZB_BACK | PSWIZB_NEXT);
    int checked = IDC_MODE_SCRIPT;
    // Repackage is preselected only while a monitor page exists; otherwise the script mode is the
    // default.
    if (m_wizard.Project().m_conversionMode == CFeature::modeRepackage && m_wizard.MonitorPage())
        checked = IDC_MODE_REPACKAGE;
    else if (m_wizard.Project().m_conversionMode == CFeature::modeCommandLine)
        checked = IDC_MODE_COMMAND_LINE;
    // Checking and reading use the range from the script button to the command-line button, so the
    // repackage button's id must lie inside that range.
    CheckRadioButton(IDC_MODE_SCRIPT, IDC_MODE_COMMAND_LINE, checked);
    if (CWnd* repackage = GetDlgItem(IDC_MODE_REPACKAGE))
        repackage->EnableWindow(m_wizard.MonitorPage() != nullptr);
    return AppPropertyPage::OnSetActive();
}

LRESULT CSelectWrapperPP::OnWizardNext()
{
    // Pushed before branching, so Back from whichever page follows returns here.
    m_wizard.m_history.push_back(this);
    CFeature& project = m_wizard.Project();
    switch (GetCheckedRadioButton(IDC_MODE_SCRIPT, IDC_MODE_COMMAND_LINE)) {
    case IDC_MODE_REPACKAGE:
        if (m_wizard.MonitorPage()) {
            project.m_conversionMode = CFeature::modeRepackage;
            // Returning 0 lets the sheet move to the next page in order, which is the monitor page
            // inserted after this one.
            m_wizard.PrepareMonitorPage();
            return 0;
        }
        // Without a monitor page, repackage falls through to the script mode.
        break;
    case IDC_MODE_COMMAND_LINE:
        project.m_conversionMode = CFeature::modeCommandLine;
        m_wizard.JumpTo(&m_wizard.ParamsPage());
        return -1;
    default:
        break;
    }
    // Script mode skips the parameters page. For example, the history start, mode then Back on
    // finish returns to mode.
    project.m_conversionMode = CFeature::modeGuiScript;
    m_wizard.JumpTo(&m_wizard.FinishPage());
    return -1;
}

BEGIN_MESSAGE_MAP(CParamsPP, AppPropertyPage)
    ON_COMMAND(IDC_EDIT_INSTALL_ARGUMENTS, OnEditInstallArguments)
    ON_COMMAND(IDC_EDIT_UNINSTALL_ARGUMENTS, OnEditUninstallArguments)
END_MESSAGE_MAP()

CParamsPP::CParamsPP(CWizard& wizard) : CWizardPage(IDD_WIZARD_PARAMS, wizard) {}

void CParamsPP::DoDataExchange(CDataExchange* pDX)
{
    AppPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MARKUP_LABEL, m_header);
    DDX_Text(pDX, IDC_INSTALL_ARGUMENTS, m_wizard.Project().m_installerArguments);
    DDX_Text(pDX, IDC_UNINSTALL_ARGUMENTS, m_wizard.Project().m_uninstallArguments);
}

BOOL CParamsPP::OnSetActive()
{
    PostButtons(PSWIZB_BACK | PSWIZB_NEXT);
    m_header.SetMarkupText(m_wizard.m_headerMarkup);
    for (int id : {IDC_EDIT_INSTALL_ARGUMENTS, IDC_EDIT_UNINSTALL_ARGUMENTS})
        if (CWnd* button = GetDlgItem(id))
            button->EnableWindow(m_wizard.m_recognised != 0);
    return AppPropertyPage::OnSetActive();
}

void CParamsPP::EditArguments(CString& arguments)
{
    // Reads the boxes first, so the field passed by reference holds the typed text the dialog
    // starts from.
    UpdateData(TRUE);
    if (!FileExists(m_wizard.m_installerPath)) {
        AfxMessageBox(L"Invalid installer path. Please, select the installer file.", MB_OK);
        return;
    }
    CArgsDialog dialog(this);
    dialog.m_path = m_wizard.m_installerPath;
    dialog.m_arguments = arguments;
    // On Cancel the arguments stay as they were typed.
    if (dialog.DoModal() != IDOK)
        return;
    arguments = dialog.m_arguments;
    UpdateData(FALSE);
}

void CParamsPP::OnEditInstallArguments()
{
    EditArguments(m_wizard.Project().m_installerArguments);
}

void CParamsPP::OnEditUninstallArguments()
{
    EditArguments(m_wizard.Project().m_uninstallArguments);
}

LRESULT CParamsPP::OnWizardNext()
{
    m_wizard.m_history.push_back(this);
    // The parameters page always continues to the finish page.
    m_wizard.JumpTo(&m_wizard.FinishPage());
    return -1;
}

CFinishPP::CFinishPP(CWizard& wizard) : CWizardPage(IDD_WIZARD_FINISH, wizard) {}

void CFinishPP::DoDataExchange(CDataExchange* pDX)
{
    AppPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FINISH_TEXT, m_text);
}

BOOL CFinishPP::OnSetActive()
{
    PostButtons(PSWIZB_BACK | PSWIZB_FINISH);
    // Without a text for the mode, the previous text stays.
    if (const wchar_t* text = FinishTextForMode(m_wizard.Project().m_conversionMode))
        m_text = text;
    // the first activation follows the dialog's own loading, which ran before the text was set
    if (m_bFirstSetActive)
        UpdateData(FALSE);
    return AppPropertyPage::OnSetActive();
}

// --- the sheet ---------------------------------------------------------------------------------

CWizard::CWizard(CFeature& project, CProjects& projects, CWnd* parent)
    : AppPropertySheet(kWizardCaption, parent), m_project(project), m_projects(projects), m_start(*this),
      m_mode(*this), m_params(*this), m_finish(*this)
{
    AddPage(&m_start);
    AddPage(&m_mode);
    AddPage(&m_params);
    AddPage(&m_finish);
    SetWizardMode();
}

void CWizard::SetMonitorPage(CMonitorPP* page)
{
    // Any earlier monitor page is removed first, so the sheet holds at most one.
    if (m_monitor)
        RemovePage(m_monitor);
    m_monitor = page;
    if (!page)
        return;
    page->m_data.project = &m_project;
    // The monitor page's Back uses the same history as the other pages.
    page->m_data.back = [this] { return GoBack(); };
    // between the mode and parameters pages: the pages after it are added again behind it
    RemovePage(&m_params);
    RemovePage(&m_finish);
    AddPage(page);
    AddPage(&m_params);
    AddPage(&m_finish);
}

void CWizard::PrepareMonitorPage()
{
    if (!m_monitor)
        return;
    // Copies the installer path and package folder that the start page fixed on Next; this is
    // called as repackage is chosen, so the values are current.
    m_monitor->m_data.project = &m_project;
    m_monitor->m_data.installerPath = m_installerPath;
    m_monitor->m_data.packageFolder = m_packageFolder;
}

LRESULT CWizard::GoBack()
{
    // With an empty history the sheet stays where it is.
    if (m_history.empty())
        return -1;
    CPropertyPage* page = m_history.back();
    // A page whose window does not exist is not activated, yet its entry is still popped.
    if (page->m_hWnd)
        SetActivePage(page);
    m_history.pop_back();
    // Always -1, so the sheet never makes its own Back move after this one.
    return -1;
}

void CWizard::JumpTo(CPropertyPage* page)
{
    SetActivePage(page);
}
