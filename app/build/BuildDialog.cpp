/*
 * Implements the build dialog, whose controls read and write the bound package's deployment,
 * media, output and debug fields directly through the exchange, with no copy. OnInitDialog fills
 * the two combos and then reloads, because the first load ran against empty combos. It also
 * applies the kind rule, which forces loose files and locks the media combo for an administrative
 * image. The rule runs again on every kind change. OnOK accepts only an existing output directory
 * and a valid file name before the base OK runs.
 */
#include "app/build/BuildDialog.h"

#include "app/wizard/WizardRules.h"

#include "engine/files/PathHelpers.h"

#include "resources/app/AppResource.h"

#include "framework/window/WinApp.h"

#include <shlobj.h>

BEGIN_MESSAGE_MAP(CBuildDialog, AppDialog)
    ON_CONTROL(CBN_SELCHANGE, IDC_DEPLOYMENT_METHOD, OnKindChanged)
    ON_COMMAND(IDC_BROWSE_OUTPUT_FOLDER, OnBrowse)
END_MESSAGE_MAP()

bool PackageShowsDebugOption(const CProjectSettings& package)
{
    // The debug check is offered only when at least one project uses the GUI-script or
    // command-line conversion mode, so a package with no projects hides it.
    for (int i = 0; i < package.m_projects.GetSize(); ++i) {
        const int mode = package.m_projects[i].m_conversionMode;
        if (mode == CFeature::modeGuiScript || mode == CFeature::modeCommandLine)
            return true;
    }
    return false;
}

CBuildDialog::CBuildDialog(CWnd* parent) : AppDialog(IDD_BUILD_DIALOG, parent) {}

void CBuildDialog::DoDataExchange(CDataExchange* pDX)
{
    AppDialog::DoDataExchange(pDX);
    // Without a bound package only the base exchange runs, so nothing is loaded into or stored
    // from the package fields.
    if (!m_package)
        return;
    if (!pDX->m_bSaveAndValidate)
        SetWindowText(L"Build " + m_package->m_productName);
    // DDX_CBIndex stores the selected item's index, so the combo item order in OnInitDialog has to
    // match the package's numeric values.
    DDX_CBIndex(pDX, IDC_DEPLOYMENT_METHOD, m_package->m_deploymentMethod);
    DDX_CBIndex(pDX, IDC_MEDIA, m_package->m_packageFiles);
    DDX_Text(pDX, IDC_OUTPUT_FOLDER, m_package->m_outputFolder);
    DDX_Text(pDX, IDC_OUTPUT_FILE_NAME, m_package->m_outputFileName);
    DDX_Check(pDX, IDC_DEBUG_MODE, m_package->m_debugMode);
}

BOOL CBuildDialog::OnInitDialog()
{
    AppDialog::OnInitDialog();
    if (auto* kind = static_cast<AppComboBox*>(GetDlgItem(IDC_DEPLOYMENT_METHOD))) {
        kind->AddString(L"MSI Setup Package");
        kind->AddString(L"Administrative installation point");
    }
    if (auto* media = static_cast<AppComboBox*>(GetDlgItem(IDC_MEDIA))) {
        media->AddString(L"In setup file");
        media->AddString(L"As loose uncompressed files");
    }
    if (CWnd* debug = GetDlgItem(IDC_DEBUG_MODE))
        debug->ShowWindow(m_package && PackageShowsDebugOption(*m_package) ? SW_SHOW : SW_HIDE);
    // the first loading ran before the combos had their items
    UpdateData(FALSE);
    // This runs after the reload, so a package stored as an administrative image opens with the
    // media combo already set to loose files and disabled.
    ApplyKindRule();
    return TRUE;
}

void CBuildDialog::ApplyKindRule()
{
    auto* kind = static_cast<AppComboBox*>(GetDlgItem(IDC_DEPLOYMENT_METHOD));
    auto* media = static_cast<AppComboBox*>(GetDlgItem(IDC_MEDIA));
    if (!kind || !media)
        return;
    // The selection index is compared with the package constant directly, which works only while
    // "Administrative installation point" sits at the index equal to deployAdministrativeImage.
    const bool administrative = kind->GetCurSel() == CProjectSettings::deployAdministrativeImage;
    if (administrative)
        media->SetCurSel(CProjectSettings::filesLoose);
    media->EnableWindow(!administrative);
}

void CBuildDialog::OnKindChanged()
{
    ApplyKindRule();
}

void CBuildDialog::OnBrowse()
{
    CString start;
    GetDlgItemText(IDC_OUTPUT_FOLDER, start);
    // An empty box starts the browser in the user's Documents folder. If that lookup fails, the
    // browser starts from an empty path.
    if (start.IsEmpty()) {
        wchar_t documents[MAX_PATH] = L"";
        if (SUCCEEDED(::SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents)))
            start = documents;
    }
    AppBrowseDialog browse(this);
    browse.SetFolderPath(start);
    if (browse.DoModal() == IDOK)
        SetDlgItemText(IDC_OUTPUT_FOLDER, browse.GetFolderPath());
}

void CBuildDialog::OnOK()
{
    CString folder;
    GetDlgItemText(IDC_OUTPUT_FOLDER, folder);
    // Trailing backslashes are removed before the check, so "C:\out\\" is tested as "C:\out". An
    // empty box counts as missing without asking the file system. An existing plain file is
    // refused just as a missing path is.
    TrimTrailingBackslashes(folder);
    const DWORD attributes = folder.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        AfxMessageBox(L"Invalid Output Didectory path", MB_OK | MB_ICONINFORMATION);
        if (CWnd* edit = GetDlgItem(IDC_OUTPUT_FOLDER))
            GotoDlgCtrl(edit);
        return;
    }
    // The trimmed path is written back into the box, so whatever later reads the control sees it
    // without the trailing backslashes.
    SetDlgItemText(IDC_OUTPUT_FOLDER, folder);
    CString name;
    GetDlgItemText(IDC_OUTPUT_FILE_NAME, name);
    if (!IsValidOutputFileName(name)) {
        AfxMessageBox(L"Invalid Output File name", MB_OK | MB_ICONINFORMATION);
        if (CWnd* edit = GetDlgItem(IDC_OUTPUT_FILE_NAME))
            GotoDlgCtrl(edit);
        return;
    }
    AppDialog::OnOK();
}
