/*
 * Shows the installed programs that ReadUninstallRows returns as a report list and acts on the
 * selected row. OnInitDialog sets the anchors, columns and icon and then calls FillList. The
 * refresh button and both filter check boxes also call FillList, which rebuilds every row from the
 * current check states. Each row's item data is an index into m_names, and CompareNames reads it
 * when the Name header is clicked. OnUninstall copies the selected row's command into
 * m_chosenCommand. In pick mode it then ends the dialog; otherwise it starts the command and keeps
 * the dialog open.
 */
#include "app/monitor/UninstallerDialog.h"

#include "app/ImageMask.h"

#include "engine/files/LocalFormat.h"

#include "framework/ResourceHandle.h"
#include "framework/window/Gdi.h"

#include "resources/app/AppResource.h"

#include <shellapi.h>

#include <cwchar>

namespace {
// Full-row selection and info tips.
constexpr DWORD kListStyles = LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP;

struct Column {
    const wchar_t* title;
    int width;    // pixels
};
// The order here is the column order. kCommandColumn must stay the index of "Uninstall Command",
// since OnUninstall reads the command back from the list's text in that column.
constexpr Column kColumns[] = {
    {L"Name", 370}, {L"Version", 80}, {L"Installed On", 80}, {L"Uninstall Command", 100}};
constexpr int kCommandColumn = 3;
} // namespace

IMPLEMENT_DYNAMIC(CUninstallerDialog, CXTPResizeDialog)

BEGIN_MESSAGE_MAP(CUninstallerDialog, AppResizeDialog)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_PROGRAMS_LIST, OnItemChanged)
    // the list view's header (control id 0) passes its item clicks on to the dialog
    ON_NOTIFY(HDN_ITEMCLICK, 0, OnColumnClick)
    ON_COMMAND(IDC_UNINSTALL, OnUninstall)
    ON_COMMAND(IDC_PROGRAMS_REFRESH, OnRefresh)
    ON_COMMAND(IDC_SHOW_UPDATES, OnFilterChanged)
    ON_COMMAND(IDC_SHOW_MSI, OnFilterChanged)
END_MESSAGE_MAP()

CUninstallerDialog::CUninstallerDialog(CWnd* pParent) : AppResizeDialog(IDD_INSTALLED_PROGRAMS, pParent) {}

BOOL CUninstallerDialog::OnInitDialog()
{
    AppResizeDialog::OnInitDialog();
    m_list.SubclassDlgItem(IDC_PROGRAMS_LIST, this);
    // The list stretches with the dialog on both axes. The check boxes keep their distance to the
    // bottom-left corner, and the three buttons move with the bottom-right corner.
    SetControlAnchors(IDC_PROGRAMS_LIST, CXTPResizeFactorRect(0, 0, 1, 1));
    SetControlAnchors(IDC_SHOW_UPDATES, CXTPResizeFactorRect(0, 1, 0, 1));
    SetControlAnchors(IDC_SHOW_MSI, CXTPResizeFactorRect(0, 1, 0, 1));
    for (int id : {IDC_UNINSTALL, IDCANCEL, IDC_PROGRAMS_REFRESH})
        SetControlAnchors(id, CXTPResizeFactorRect(1, 1, 1, 1));

    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | kListStyles);
    for (int column = 0; column < static_cast<int>(std::size(kColumns)); ++column)
        m_list.InsertColumn(column, kColumns[column].title, LVCFMT_LEFT, kColumns[column].width);
    FillList();

    // LR_SHARED leaves the icon to the system, so nothing here destroys it.
    HICON icon = static_cast<HICON>(::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDI_MAINFRAME), IMAGE_ICON,
                                                 ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON),
                                                 LR_SHARED));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));

    // The caller must set pick mode before DoModal, because only this point reads it for the
    // controls; OnUninstall and OnOK read it again later.
    if (m_pickMode) {
        GetDlgItem(IDC_PROGRAMS_REFRESH)->ShowWindow(SW_HIDE);
        SetDlgItemText(IDC_UNINSTALL, L"OK");
    }
    return TRUE;
}

void CUninstallerDialog::FillList()
{
    // The options are taken from the check boxes on every rebuild, so Refresh and a filter toggle
    // both use the current states.
    m_options.showUpdates = IsDlgButtonChecked(IDC_SHOW_UPDATES) == BST_CHECKED;
    m_options.showInstallerPackages = IsDlgButtonChecked(IDC_SHOW_MSI) == BST_CHECKED;

    m_list.DeleteAllItems();
    m_names.clear();
    // The list keeps using the old image list until the new one is set: replace, then destroy.
    CImageList images;
    // The default program bitmap is added first so that it becomes image 0, the index ImageFor
    // falls back to.
    images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 2);
    CBitmap defaultImage;
    if (defaultImage.LoadBitmap(IDB_DEFAULT_PROGRAM))
        images.Add(&defaultImage, kMaskColour);
    m_list.SetImageList(CImageList::FromHandle(images.GetSafeHandle()), LVSIL_SMALL);
    m_images.DeleteImageList();
    // Detach hands the handle to m_images, so the local list's destructor no longer owns it.
    m_images.Attach(images.Detach());

    const CLocalFormat format;
    const std::vector<UninstallRow> rows =
        ReadUninstallRows(m_options, UninstallKeysToVisit(ReadProfileIds(), OtherRegistryView()));
    for (const UninstallRow& row : rows) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = m_list.GetItemCount();
        item.pszText = const_cast<wchar_t*>(row.name.GetString());
        item.iImage = ImageFor(row.iconPath);
        // The item data is the index the name is about to get in m_names. The name is stored even
        // if the insert fails, so every row's index still matches its name.
        item.lParam = static_cast<LPARAM>(m_names.size());
        m_names.push_back(row.name);
        const int index = m_list.InsertItem(&item);
        if (index < 0)
            continue;
        m_list.SetItemText(index, 1, row.version);
        // The date column is the entry's last write time, converted to Unix seconds and formatted
        // by the local format.
        m_list.SetItemText(index, 2, format.FormatDate(FileTimeToUnixSeconds(row.lastWrite)));
        m_list.SetItemText(index, kCommandColumn, row.command);
    }
    UpdateUninstallButton();
}

int CUninstallerDialog::ImageFor(const CString& iconPath)
{
    if (iconPath.IsEmpty())
        return 0;
    // The whole value is the path: a value with ",<index>" names no file and keeps the default.
    HICON small = nullptr;
    // ExtractIconExW returns how many icons it extracted. Only the small icon at index 0 is asked
    // for, so a zero count or a null handle means the file gave none.
    if (::ExtractIconExW(iconPath, 0, nullptr, &small, 1) == 0 || !small)
        return 0;
    // The image list keeps its own copy of the icon, so the extracted handle is destroyed right
    // after.
    const int image = m_images.Add(small);
    ::DestroyIcon(small);
    return image < 0 ? 0 : image;
}

void CUninstallerDialog::UpdateUninstallButton()
{
    GetDlgItem(IDC_UNINSTALL)->EnableWindow(m_list.GetSelectedCount() > 0);
}

void CUninstallerDialog::OnItemChanged(NMHDR*, LRESULT* pResult)
{
    UpdateUninstallButton();
    *pResult = 0;
}

int CALLBACK CUninstallerDialog::CompareNames(LPARAM first, LPARAM second, LPARAM self)
{
    const auto* dialog = reinterpret_cast<const CUninstallerDialog*>(self);
    const size_t a = static_cast<size_t>(first);
    const size_t b = static_cast<size_t>(second);
    // An index outside m_names compares as equal instead of reading past the vector.
    if (a >= dialog->m_names.size() || b >= dialog->m_names.size())
        return 0;
    // Code units, case-sensitive: wcscmp compares wchar_t values, which are UTF-16 units here.
    const int order = std::wcscmp(dialog->m_names[a].GetString(), dialog->m_names[b].GetString());
    // Flipping the sign gives descending order. For example, "Alpha" against "beta" is negative
    // when ascending, because L'A' is below L'b', and positive when descending.
    return dialog->m_sortAscending ? order : -order;
}

void CUninstallerDialog::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* header = reinterpret_cast<const NMHEADERW*>(pNMHDR);
    // Only the list's own header and its first column (Name) sort; other clicks do nothing.
    // m_sortAscending starts true and flips before sorting, so the first click sorts descending.
    if (header->hdr.hwndFrom != ListView_GetHeader(m_list.m_hWnd) || header->iItem != 0)
        return;
    m_sortAscending = !m_sortAscending;
    // LVM_SORTITEMS passes each row's item data, together with this wParam, on to CompareNames.
    // That is why the item data holds indexes into m_names.
    m_list.SendMessage(LVM_SORTITEMS, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&CompareNames));
}

void CUninstallerDialog::OnOK()
{
    if (m_pickMode)
        OnUninstall();
    else
        AppResizeDialog::OnOK();
}

void CUninstallerDialog::OnUninstall()
{
    // The first selected row, if there is one, is the row acted on.
    const int selected = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (selected < 0)
        return;
    m_chosenCommand = m_list.GetItemText(selected, kCommandColumn);
    // In pick mode the dialog ends here with the command, which the caller reads from
    // m_chosenCommand.
    if (m_pickMode) {
        EndDialog(IDOK);
        return;
    }
    // CreateProcess may write into the command line, so it gets a copy of its own.
    std::wstring commandLine(m_chosenCommand.GetString());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // No application name is given, so the first token of the command line names the program. The
    // dialog does not wait for it and closes both handles at once.
    if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                         &process)) {
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
}

void CUninstallerDialog::OnRefresh()
{
    FillList();
}

void CUninstallerDialog::OnFilterChanged()
{
    FillList();
}
