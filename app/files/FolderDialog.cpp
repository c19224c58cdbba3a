/*
 * Lists the system folder table's rows in a combo box and shows the chosen row's description and
 * path beside it. Initialisation fills the combo and selects its first entry. Every selection
 * change then looks the row up again by its displayed text. Rows without a description are neither
 * listed nor matched.
 */
#include "app/files/FolderDialog.h"

#include "engine/files/Globals.h"

#include "framework/window/DataExchange.h"

#include "resources/app/AppResource.h"

BEGIN_MESSAGE_MAP(CFolderDialog, AppDialog)
    ON_CONTROL(CBN_SELCHANGE, IDC_SYSTEM_FOLDER_NAME, OnSelChange)
END_MESSAGE_MAP()

CFolderDialog::CFolderDialog(CWnd* pParent) : AppDialog(IDD_SYSTEM_FOLDER, pParent) {}

BOOL CFolderDialog::OnInitDialog()
{
    const BOOL result = AppDialog::OnInitDialog();
    HWND combo = ::GetDlgItem(m_hWnd, IDC_SYSTEM_FOLDER_NAME);
    for (int i = 0; i < CSystemFolderTable::kRowCount; ++i) {
        const SystemFolderRow& row = SystemFolderTable.Row(i);
        // Rows with no description are skipped here and in ShowRow alike, so every listed text has
        // a row to show.
        if (row.description)
            ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.property));
    }
    ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
    // CB_SETCURSEL sends no selection-change notification, so the first entry's details are filled
    // in directly.
    ShowRow();
    return result;
}

void CFolderDialog::DoDataExchange(CDataExchange* pDX)
{
    AppDialog::DoDataExchange(pDX);
    // bound both ways; the first load meets a still-empty list and selects nothing, so the
    // selection the initialisation makes stands
    DDX_CBString(pDX, IDC_SYSTEM_FOLDER_NAME, m_folderName);
}

void CFolderDialog::OnSelChange()
{
    ShowRow();
}

void CFolderDialog::ShowRow()
{
    CString name;
    GetDlgItemText(IDC_SYSTEM_FOLDER_NAME, name);
    for (int i = 0; i < CSystemFolderTable::kRowCount; ++i) {
        const SystemFolderRow& row = SystemFolderTable.Row(i);
        // The first matching row wins. If no row matches, as when the list is empty, both text
        // fields keep their previous contents.
        if (row.description && name == row.property) {
            SetDlgItemText(IDC_SYSTEM_FOLDER_DESCRIPTION, row.description);
            SetDlgItemText(IDC_SYSTEM_FOLDER_PATH, row.path);
            return;
        }
    }
}
