/*
 * Dialogs that edit one registry record of a project. CRegKeyDlg edits a key's name, condition and
 * options, CRegValueDlg edits a value's name, data and condition, and CEditValDlg is the large
 * text editor opened from the value dialog. The key and value dialogs are bound to a records
 * collection before DoModal and edit the bound record in place through DoDataExchange.
 * DoDataExchange reads and checks every box before it writes anything, so a refused box throws
 * through pDX->Fail and leaves the record untouched. The checks and text conversions come from
 * RegistryRules.
 */
#include "app/registry/RegistryDialogs.h"

#include "app/registry/RegistryRules.h"

#include "framework/window/DataExchange.h"
#include "framework/window/FrameworkPrompts.h"
#include "framework/window/WinApp.h"

#include "resources/app/AppResource.h"

// ---- CRegKeyDlg ----

IMPLEMENT_DYNAMIC(CRegKeyDlg, CDialog)

CRegKeyDlg::CRegKeyDlg(CWnd* pParent) : AppDialog(IDD_REG_KEY, pParent)
{
    // m_record is never null, so DoDataExchange works even when Bind was not called.
    m_record = &m_ownRecord;
}

void CRegKeyDlg::Bind(CRegistryEntries& records, const CString& keyPath)
{
    m_records = &records;
    // The opening path lets the name check accept the key's own path in another letter case.
    m_openingPath = keyPath;
    // A key that has its own record is edited in place. Otherwise the dialog edits m_ownRecord,
    // and OnOK decides whether that record joins the collection.
    m_record = records.FindKey(keyPath);
    if (!m_record) {
        m_ownRecord.m_kind = CRegistryEntry::kindKey;
        m_ownRecord.m_keyPath = keyPath;
        m_record = &m_ownRecord;
    }
}

BOOL CRegKeyDlg::OnInitDialog()
{
    return AppDialog::OnInitDialog();
}

void CRegKeyDlg::DoDataExchange(CDataExchange* pDX)
{
    AppDialog::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate) {
        // The box shows only the last part of the path, for example "Foo" for
        // "HKEY_CURRENT_USER\Software\Foo\"; the parent part is kept on save.
        CString name = LastKeyName(m_record->m_keyPath);
        CString condition = m_record->m_condition;
        int alwaysCreate = KeyAlwaysCreates(m_record->m_keyOptions) ? BST_CHECKED : BST_UNCHECKED;
        int deleteAtUninstall = KeyDeletesAtUninstall(m_record->m_keyOptions) ? BST_CHECKED : BST_UNCHECKED;
        DDX_Text(pDX, IDC_REG_NAME, name);
        DDX_Text(pDX, IDC_REG_CONDITION, condition);
        DDX_Check(pDX, IDC_REG_ALWAYS_CREATE, alwaysCreate);
        DDX_Check(pDX, IDC_REG_DELETE_AT_UNINSTALL, deleteAtUninstall);
        return;
    }

    CString box;
    DDX_Text(pDX, IDC_REG_NAME, box);
    CString name;
    CString newPath;
    const CRegistryEntries empty;
    // Without bound records an empty set is checked, so no clash can be found. The new path is the
    // old parent plus the cleaned name and a backslash: renaming "...\Software\Foo\" to "Bar"
    // gives "...\Software\Bar\". Fail throws, so nothing below runs and the record keeps its old
    // path and options.
    if (CheckKeyDialogName(m_records ? *m_records : empty, m_record->m_keyPath, m_openingPath, box, &name,
                           &newPath) != KeyNameCheck::ok)
        pDX->Fail();
    CString condition;
    int alwaysCreate = 0;
    int deleteAtUninstall = 0;
    DDX_Text(pDX, IDC_REG_CONDITION, condition);
    DDX_Check(pDX, IDC_REG_ALWAYS_CREATE, alwaysCreate);
    DDX_Check(pDX, IDC_REG_DELETE_AT_UNINSTALL, deleteAtUninstall);

    m_record->m_keyPath = newPath;
    // With both boxes unchecked the options are 0.
    m_record->m_keyOptions = KeyOptionsFromChecks(alwaysCreate == BST_CHECKED, deleteAtUninstall == BST_CHECKED);
    m_record->m_condition = condition;
}

void CRegKeyDlg::OnOK()
{
    // UpdateData returns false when DoDataExchange failed, and the dialog then stays open.
    if (!UpdateData(TRUE))
        return;
    // A key that lives only inside longer paths gets a record of its own once it has something
    // to carry; without options or a condition it stays as it was, a path and nothing more.
    if (m_records && m_record == &m_ownRecord && !m_records->FindKey(m_ownRecord.m_keyPath)) {
        CString condition = m_ownRecord.m_condition;
        // The trim works on a copy, so the stored condition keeps its spaces.
        if (m_ownRecord.m_keyOptions != 0 || !condition.Trim().IsEmpty())
            m_records->Add(m_ownRecord);
    }
    // EndDialog is called instead of the base OnOK, which would run UpdateData a second time.
    EndDialog(IDOK);
}

// ---- CRegValueDlg ----

IMPLEMENT_DYNAMIC(CRegValueDlg, CDialog)

BEGIN_MESSAGE_MAP(CRegValueDlg, CDialog)
    ON_COMMAND(IDC_REG_EDIT_LARGE, OnEditLarge)
END_MESSAGE_MAP()

CRegValueDlg::CRegValueDlg(CWnd* pParent) : AppDialog(IDD_REG_VALUE, pParent) {}

bool CRegValueDlg::Bind(CRegistryEntries& records, const CString& keyPath, const CString& name)
{
    m_records = &records;
    // The value is looked up by key path and name. When Bind returns false the caller must not
    // call DoModal, because OnInitDialog and DoDataExchange dereference m_record.
    m_record = records.FindValue(keyPath, name);
    if (!m_record)
        return false;
    m_openingName = m_record->m_valueName;
    // m_multiString is the working copy of multi-string data. It changes only through OnEditLarge
    // and is written to the record on save.
    m_multiString = m_record->m_value;
    return true;
}

BOOL CRegValueDlg::OnInitDialog()
{
    const BOOL result = AppDialog::OnInitDialog();
    // Types not listed keep the template's caption.
    switch (m_record->m_valueType) {
    case CRegistryEntry::typeBinary:
        SetWindowText(L"Edit Binary");
        break;
    case CRegistryEntry::typeDword:
        SetWindowText(L"Edit DWORD");
        break;
    case CRegistryEntry::typeString:
    case CRegistryEntry::typeExpandString:
    case CRegistryEntry::typeMultiString:
        SetWindowText(L"Edit String");
        break;
    default:
        break;
    }
    // multi-string data holds line breaks that one line of text cannot show: only "..." edits it
    if (m_record->m_valueType == CRegistryEntry::typeMultiString)
        if (CWnd* box = GetDlgItem(IDC_REG_VALUE))
            box->EnableWindow(FALSE);
    return result;
}

void CRegValueDlg::DoDataExchange(CDataExchange* pDX)
{
    AppDialog::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate) {
        CString name = m_record->m_valueName;
        CString value = ShownValueText(*m_record);
        CString condition = m_record->m_condition;
        DDX_Text(pDX, IDC_REG_NAME, name);
        DDX_Text(pDX, IDC_REG_VALUE, value);
        DDX_Text(pDX, IDC_REG_CONDITION, condition);
        return;
    }

    // Every box is read and checked before anything is written, so a refused box leaves the
    // record as it was.
    CString name;
    DDX_Text(pDX, IDC_REG_NAME, name);
    name.Trim();
    // The clash search runs only when the name differs from the opening name by more than letter
    // case. Finding the dialog's own record again does not count as a clash.
    if (name.CompareNoCase(m_openingName) != 0) {
        const CRegistryEntry* other = m_records->FindValue(m_record->m_keyPath, name);
        if (other && other != m_record)
            pDX->Fail();
    }

    CString value = m_record->m_value;
    switch (m_record->m_valueType) {
    case CRegistryEntry::typeMultiString:
        value = m_multiString;
        break;
    case CRegistryEntry::typeBinary:
        DDX_Text(pDX, IDC_REG_VALUE, value);
        // Any count of hex digits in either case passes, and so does an empty box.
        if (!IsBinaryText(value))
            pDX->Fail();
        break;
    case CRegistryEntry::typeDword: {
        CString typed;
        DDX_Text(pDX, IDC_REG_VALUE, typed);
        // The typed text is stored as unsigned decimal. "-5" is refused without a message, and a
        // number past the signed range, such as "4294967295", is read unsigned.
        switch (ReadDwordText(typed, &value)) {
        case DwordText::accepted:
            break;
        case DwordText::negative:
            pDX->Fail();    // without a message; the box keeps the focus
            break;
        case DwordText::notInteger:
            AfxMessageBox(FrameworkPrompt(IDP_FW_PARSE_INT), MB_ICONEXCLAMATION);
            pDX->Fail();
            break;
        }
        break;
    }
    default:
        DDX_Text(pDX, IDC_REG_VALUE, value);
        break;
    }

    CString condition;
    DDX_Text(pDX, IDC_REG_CONDITION, condition);

    // This point is reached only when every check passed, and the trimmed name is the one stored.
    m_record->m_valueName = name;
    m_record->m_value = value;
    m_record->m_condition = condition;
}

void CRegValueDlg::OnEditLarge()
{
    // Multi-string data travels as lines: the stored separators become CRLF for the editor and are
    // turned back after OK.
    const bool multiString = m_record->m_valueType == CRegistryEntry::typeMultiString;
    CEditValDlg editor(this);
    if (multiString)
        editor.m_text = MultiStringToLines(m_multiString);
    else
        GetDlgItemText(IDC_REG_VALUE, editor.m_text);
    if (editor.DoModal() != IDOK)
        return;
    if (multiString) {
        m_multiString = LinesToMultiString(editor.m_text);
        CString shown = m_multiString;
        // The box shows the separators as spaces, the same form ShownValueText gives.
        shown.Replace(kMultiStringSeparator, L" ");
        SetDlgItemText(IDC_REG_VALUE, shown);
    } else {
        SetDlgItemText(IDC_REG_VALUE, editor.m_text);
    }
}

// ---- CEditValDlg ----

IMPLEMENT_DYNAMIC(CEditValDlg, CXTPResizeDialog)

CEditValDlg::CEditValDlg(CWnd* pParent) : AppResizeDialog(IDD_EDIT_VALUE, pParent) {}

BOOL CEditValDlg::OnInitDialog()
{
    // No gripper: the edit box reaches into the corner. Set before the layout starts, which makes it.
    SetOptionFlags(xtpResizeNoSizeIcon);
    const BOOL result = AppResizeDialog::OnInitDialog();
    // The text box grows with the dialog, and OK and Cancel follow the bottom-right corner.
    SetControlAnchors(IDC_EDIT_VALUE_TEXT, CXTPResizeFactorRect(0, 0, 1, 1));
    SetControlAnchors(IDOK, CXTPResizeFactorRect(1, 1, 1, 1));
    SetControlAnchors(IDCANCEL, CXTPResizeFactorRect(1, 1, 1, 1));
    return result;
}

void CEditValDlg::DoDataExchange(CDataExchange* pDX)
{
    AppResizeDialog::DoDataExchange(pDX);
    // m_text is exchanged both ways: the caller sets it before DoModal and reads it after OK.
    DDX_Text(pDX, IDC_EDIT_VALUE_TEXT, m_text);
}
