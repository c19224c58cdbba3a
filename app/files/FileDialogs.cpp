/*
 * Implements the file and shortcut editors. Each binds to one entry of a CFileEntries list, lets
 * the controls edit a copy through the exchange, and copies it over the entry in OnOK only when
 * the exchange succeeded. The shortcut editor shows the first icon it can get from the saved icon
 * file, the entry's own icon file, or the target entry's source file. Choosing a new icon extracts
 * a module's icon group into a temporary file, which OnOK copies into the output folder; OK,
 * Cancel and the destructor all delete it.
 */
#include "app/files/FileDialogs.h"

#include "app/files/FilePickers.h"
#include "app/files/FileRules.h"
#include "app/files/SelectIcoDlg.h"

#include "engine/files/IconGroup.h"
#include "engine/files/PathHelpers.h"
#include "engine/files/WideBuffer.h"

#include "framework/ResourceHandle.h"
#include "framework/window/DataExchange.h"

#include "resources/app/AppResource.h"

#include <shellapi.h>

namespace {
// Label and pattern pairs are separated by bars, in the form the MFC file dialog expects.
const wchar_t kShortcutIconFilter[] = L"Executable Files (*.exe)|*.exe|DLL Files (*.dll)|*.dll|Icon Files (*.ico)|*.ico|| ";

// The icon at index of the file, or null; ExtractIconW answers 1 for a file that is no module,
// and for the index -1 (which a package file may hold) the module's icon count.
HICON ExtractUsableIcon(const CString& file, UINT index)
{
    // Index -1 and an empty path are refused before the call, so a count is never mistaken for an
    // icon handle.
    if (file.IsEmpty() || index == static_cast<UINT>(-1))
        return nullptr;
    HICON icon = ::ExtractIconW(AfxGetInstanceHandle(), file, index);
    if (reinterpret_cast<UINT_PTR>(icon) <= 1)
        return nullptr;
    return icon;
}
}  // namespace

// ---- CFileDlg ----

CFileDlg::CFileDlg(CWnd* pParent) : AppDialog(IDD_FILE_DIALOG, pParent) {}

bool CFileDlg::Init(CFileEntries* entries, const CString& path)
{
    m_entries = entries;
    m_entry = entries ? entries->FindByPath(path) : nullptr;
    // a shortcut or folder entry of that path is no file: its attributes mean something else
    if (!m_entry || m_entry->m_kind != CFileEntry::kindFile) {
        m_entry = nullptr;
        return false;
    }
    // m_startPath keeps the path the entry had when bound, and the rename check gets it together
    // with the edited path.
    m_edit = *m_entry;
    m_startPath = m_entry->m_path;
    return true;
}

void CFileDlg::DoDataExchange(CDataExchange* pDX)
{
    AppDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FILE_CONDITION, m_edit.m_condition);
    if (!pDX->m_bSaveAndValidate) {
        CString name = GetNamePart(m_edit.m_path);
        DDX_Text(pDX, IDC_ENTRY_NAME, name);
        // Each check box mirrors one attribute bit. On save, apply sets or clears only these four
        // bits, so any other bit in m_attributes is kept as it was.
        m_vital = (m_edit.m_attributes & CFileEntry::attrVital) ? 1 : 0;
        m_readOnly = (m_edit.m_attributes & CFileEntry::attrReadOnly) ? 1 : 0;
        m_hidden = (m_edit.m_attributes & CFileEntry::attrHidden) ? 1 : 0;
        m_system = (m_edit.m_attributes & CFileEntry::attrSystem) ? 1 : 0;
    } else {
        CString name;
        DDX_Text(pDX, IDC_ENTRY_NAME, name);
        // The folder part of the path stays and only the typed last name changes. Fail throws out
        // of the exchange, so the path and the checks below are not stored, although the condition
        // read above already is.
        const CString path = m_entries ? RenamedPath(*m_entries, m_edit.m_path, m_startPath, name) : CString();
        if (path.IsEmpty())
            pDX->Fail();
        m_edit.m_path = path;
    }
    DDX_Check(pDX, IDC_FILE_VITAL, m_vital);
    DDX_Check(pDX, IDC_FILE_READ_ONLY, m_readOnly);
    DDX_Check(pDX, IDC_FILE_HIDDEN, m_hidden);
    DDX_Check(pDX, IDC_FILE_SYSTEM, m_system);
    if (pDX->m_bSaveAndValidate) {
        const auto apply = [&](int checked, int bit) {
            m_edit.m_attributes = checked ? (m_edit.m_attributes | bit) : (m_edit.m_attributes & ~bit);
        };
        apply(m_vital, CFileEntry::attrVital);
        apply(m_readOnly, CFileEntry::attrReadOnly);
        apply(m_hidden, CFileEntry::attrHidden);
        apply(m_system, CFileEntry::attrSystem);
    }
}

void CFileDlg::OnOK()
{
    // A failed exchange leaves the dialog open and the real entry untouched, because m_entry is
    // written only here.
    if (!UpdateData(TRUE))
        return;
    *m_entry = m_edit;
    EndDialog(IDOK);
}

// ---- CShortcutDlg ----

BEGIN_MESSAGE_MAP(CShortcutDlg, AppDialog)
    ON_COMMAND(IDC_SHORTCUT_BROWSE_TARGET, OnBrowseTarget)
    ON_COMMAND(IDC_SHORTCUT_BROWSE_DIRECTORY, OnBrowseDirectory)
    ON_COMMAND(IDC_SHORTCUT_ICON, OnChooseIcon)
END_MESSAGE_MAP()

CShortcutDlg::CShortcutDlg(CWnd* pParent) : AppDialog(IDD_SHORTCUT_DIALOG, pParent) {}

CShortcutDlg::~CShortcutDlg()
{
    // A dialog destroyed while a temporary icon is still pending deletes that file here.
    DropTempIcon();
}

bool CShortcutDlg::Init(CFileEntries* entries, const CString& path)
{
    m_entries = entries;
    m_entry = entries ? entries->FindByPath(path) : nullptr;
    // the dialog writes its "Advertised" check into the attributes and its target into the source
    // path: on a file entry that would clear Vital and point the file at a destination path
    if (!m_entry || m_entry->m_kind != CFileEntry::kindShortcut) {
        m_entry = nullptr;
        return false;
    }
    m_edit = *m_entry;
    m_startPath = path;
    // Only InitNew sets this flag, and it is passed to the rename check as m_new.
    m_new = false;
    return true;
}

void CShortcutDlg::InitNew(CFileEntries* entries, CFileEntry* entry, const CString& path)
{
    m_entries = entries;
    m_entry = entry;
    m_edit = *entry;
    m_startPath = path;
    m_new = true;
}

CString CShortcutDlg::IconFilePath() const
{
    CString path;
    // For example, the output folder "C:\out" and id "S5" give "C:\out\resources\IS5.ico".
    path.Format(L"%s\\resources\\I%s.ico", m_outputFolder.GetString(), m_edit.m_id.GetString());
    return path;
}

BOOL CShortcutDlg::OnInitDialog()
{
    const BOOL result = AppDialog::OnInitDialog();
    // The icon is shown after the base init, whose exchange has attached m_iconButton. ShowIcon
    // ignores a button that has no window yet.
    UpdateIcon();
    return result;
}

void CShortcutDlg::DoDataExchange(CDataExchange* pDX)
{
    AppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SHORTCUT_ICON, m_iconButton);
    DDX_Text(pDX, IDC_SHORTCUT_DIRECTORY, m_edit.m_workingDirectory);
    DDX_Text(pDX, IDC_SHORTCUT_ARGUMENTS, m_edit.m_arguments);
    // Any nonzero attribute value shows as advertised, and on save 0 or 1 replaces the attributes,
    // so a shortcut entry keeps only that flag.
    int advertised = m_edit.m_attributes ? 1 : 0;
    DDX_Check(pDX, IDC_SHORTCUT_ADVERTISED, advertised);
    if (!pDX->m_bSaveAndValidate) {
        CString name = GetNamePart(m_edit.m_path);
        DDX_Text(pDX, IDC_ENTRY_NAME, name);
        // On load only the name and target are filled in. Everything after this point is the save
        // path.
        DDX_Text(pDX, IDC_SHORTCUT_TARGET, m_edit.m_sourcePath);
        return;
    }
    m_edit.m_attributes = advertised;
    CString target;
    DDX_Text(pDX, IDC_SHORTCUT_TARGET, target);
    // The target is trimmed, so a target of only blanks fails the exchange.
    target.Trim();
    if (target.IsEmpty())
        pDX->Fail();
    m_edit.m_sourcePath = target;
    CString name;
    DDX_Text(pDX, IDC_ENTRY_NAME, name);
    const CString path = m_entries ? RenamedPath(*m_entries, m_edit.m_path, m_startPath, name, m_new) : CString();
    if (path.IsEmpty())
        pDX->Fail();
    m_edit.m_path = path;
}

void CShortcutDlg::ShowIcon(HICON icon)
{
    if (!icon || !m_iconButton.m_hWnd)
        return;
    // The toolkit button draws the icon itself, at 32 x 32, from a copy of its own: the caller's
    // handle may go at once.
    m_iconButton.SetWindowText(L"");
    m_iconButton.SetIcon(CSize(32, 32), icon, nullptr, TRUE);
}

void CShortcutDlg::UpdateIcon()
{
    // The first usable icon wins. Each source is tried only while the previous ones gave nothing,
    // and the handle that was found is destroyed after it is shown.
    HICON icon = ExtractUsableIcon(IconFilePath(), 0);
    if (!icon && !m_edit.m_iconFile.IsEmpty())
        icon = ExtractUsableIcon(m_outputFolder + L"\\" + m_edit.m_iconFile, static_cast<UINT>(m_edit.m_iconIndex));
    if (!icon && m_entries) {
        CString target;
        GetDlgItemText(IDC_SHORTCUT_TARGET, target);
        // The target is looked up by the box's current text, not by m_edit, so an icon follows a
        // newly browsed target before OK.
        if (const CFileEntry* entry = m_entries->FindByPath(target))
            icon = ExtractUsableIcon(entry->GetSourcePath(m_packageFolder), 0);
    }
    if (!icon)
        return;
    ShowIcon(icon);
    ::DestroyIcon(icon);
}

void CShortcutDlg::OnBrowseTarget()
{
    CBrowseFilesDlg dialog(m_entries, CString(), this);
    // files kept in the package have no source path of their own: they lie beside its file
    dialog.m_packageFolder = m_packageFolder;
    GetDlgItemText(IDC_SHORTCUT_TARGET, dialog.m_selection);
    if (dialog.DoModal() != IDOK)
        return;
    SetDlgItemText(IDC_SHORTCUT_TARGET, dialog.m_selection);
    UpdateIcon();
}

void CShortcutDlg::OnBrowseDirectory()
{
    CBrowseFolderDlg dialog(m_entries, this);
    GetDlgItemText(IDC_SHORTCUT_DIRECTORY, dialog.m_selection);
    // With no working directory entered yet, the folder browser starts from the target's text.
    if (dialog.m_selection.IsEmpty())
        GetDlgItemText(IDC_SHORTCUT_TARGET, dialog.m_selection);
    if (dialog.DoModal() == IDOK)
        SetDlgItemText(IDC_SHORTCUT_DIRECTORY, dialog.m_selection);
}

void CShortcutDlg::OnChooseIcon()
{
    CString suggested;
    // The target's icon serves both as proof that the target can be suggested and as the fallback
    // to show. Each way out below either shows and destroys it or destroys it unshown.
    HICON targetIcon = nullptr;
    if (m_entries) {
        CString target;
        GetDlgItemText(IDC_SHORTCUT_TARGET, target);
        if (const CFileEntry* entry = m_entries->FindByPath(target)) {
            const CString source = entry->GetSourcePath(m_packageFolder);
            if ((targetIcon = ExtractUsableIcon(source, 0)) != nullptr)
                suggested = source;
        }
    }
    IconChoice choice;
    bool chosen;
    // When set, the hook replaces both the file-open dialog and the icon picker.
    if (chooseIcon) {
        chosen = chooseIcon(suggested, choice);
    } else {
        choice.source = suggested;
        chosen = true;
        // The file-open dialog appears only when the target gave no usable icon to suggest.
        if (choice.source.IsEmpty()) {
            AppFileDialog files(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, kShortcutIconFilter, this);
            chosen = files.DoModal() == IDOK;
            if (chosen)
                choice.source = files.GetPathName();
        }
        if (chosen) {
            CSelectIcoDlg picker(this);
            picker.m_file = choice.source;
            chosen = picker.DoModal() == IDOK;
            if (chosen) {
                choice.id = picker.GroupNumber();
                choice.name = picker.GroupName();
            }
        }
    }
    if (!chosen) {
        if (targetIcon)
            ::DestroyIcon(targetIcon);
        return;
    }
    const CString temp = MakeTempFileName();
    // A group with an empty name is passed as an integer resource id; for example, id 3 becomes
    // MAKEINTRESOURCEW(3).
    const wchar_t* group = choice.name.IsEmpty() ? MAKEINTRESOURCEW(choice.id) : choice.name.GetString();
    HICON icon = nullptr;
    // On success the new temporary file replaces any earlier one. On failure both the new file and
    // any earlier pending icon are dropped, so a failed choice also withdraws a previous one.
    if (!temp.IsEmpty() && ExtractIconGroupToIcoFile(group, nullptr, choice.source, temp)) {
        DropTempIcon();
        m_tempIcon = temp;
        icon = ExtractUsableIcon(temp, 0);
    } else {
        if (!temp.IsEmpty())
            ::DeleteFileW(temp);
        DropTempIcon();
    }
    // The new icon is shown if there is one, otherwise the target's. Whichever is not shown is
    // destroyed, so neither handle leaks.
    if (!icon)
        icon = targetIcon;
    else if (targetIcon)
        ::DestroyIcon(targetIcon);
    if (icon) {
        ShowIcon(icon);
        ::DestroyIcon(icon);
    }
}

void CShortcutDlg::DropTempIcon()
{
    if (m_tempIcon.IsEmpty())
        return;
    ::DeleteFileW(m_tempIcon);
    m_tempIcon.Empty();
}

void CShortcutDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    *m_entry = m_edit;
    // the icon goes into the output folder only once the entry is written, so a refused name or
    // a Cancel leaves no icon file behind
    if (!m_tempIcon.IsEmpty() && !m_outputFolder.IsEmpty()) {
        const CString folder = m_outputFolder + L"\\resources\\";
        // The folder-creation result is ignored. CopyFileW with FALSE overwrites an existing icon
        // of the same id.
        static_cast<void>(CreateDirectoryTree(folder));
        ::CopyFileW(m_tempIcon, IconFilePath(), FALSE);
    }
    // The temporary file is deleted once it has been copied, or when there was no output folder to
    // copy it to.
    DropTempIcon();
    EndDialog(IDOK);
}

void CShortcutDlg::OnCancel()
{
    // Cancel drops the temporary icon, so the output folder never receives it.
    DropTempIcon();
    AppDialog::OnCancel();
}
