/*
 * Keeps the folder tree of the files editor and the small context it shares with the file list.
 * The tree holds no data of its own: Fill rebuilds it from the entries' destination paths, and an
 * item is known only by its item path. Selecting an item sends that path to the bound CFileList
 * through ShowInList. Folder commands (new, rename, delete) edit the entries first and then the
 * items, so both panes agree. Bind must be called before any command, and Release before the
 * entries' array moves; while m_handleSelection is false, selection changes are ignored.
 */
#include "app/files/FilesPanel.h"

#include "app/ImageMask.h"
#include "app/TreeItems.h"
#include "app/files/FileRules.h"
#include "app/files/FolderDialog.h"
#include "app/monitor/MonitorSettings.h"

#include "engine/files/Globals.h"
#include "engine/files/PathHelpers.h"
#include "engine/storage/Projects.h"

#include "framework/window/WinApp.h"

#include "resources/app/AppResource.h"

#include <shlwapi.h>

namespace {
// Exactly: child, visible, clip siblings, buttons, lines at root, label edits, selection always shown.
constexpr DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TVS_HASBUTTONS | TVS_LINESATROOT |
                             TVS_EDITLABELS | TVS_SHOWSELALWAYS;
// Pins the combined style, so any change to the flag list above fails to compile.
static_assert(kTreeStyle == 0x5400002D);
const wchar_t kNewFolderName[] = L"New Folder";
}  // namespace

// ---- FilesContext ----

CProjects& FilesContext::List() const
{
    // A null projects pointer means the global package list.
    return projects ? *projects : Projects;
}

CString FilesContext::OutputFolder() const
{
    CProjects& list = List();
    if (CurrentPackageIndex < 0 || CurrentPackageIndex >= list.GetSize())
        return CString();
    return list[CurrentPackageIndex].m_outputFolder;
}

CString FilesContext::PackageFolder() const
{
    return PackageFileFolder(List(), CurrentPackageIndex);
}

CFeature* FilesContext::CurrentProject() const
{
    CProjects& list = List();
    if (CurrentPackageIndex < 0 || CurrentPackageIndex >= list.GetSize())
        return nullptr;
    CFeatures& features = list[CurrentPackageIndex].m_projects;
    if (CurrentProjectIndex < 0 || CurrentProjectIndex >= features.GetSize())
        return nullptr;
    return &features[CurrentProjectIndex];
}

CFeature* FilesContext::ProjectOf(const CFileEntries* entries) const
{
    CFeature* project = CurrentProject();
    // The entries count as the project's only when they are that project's own m_files array,
    // compared by address; setup-program updates are made only then.
    return project && entries == &project->m_files ? project : nullptr;
}

// ---- CFileTree ----

IMPLEMENT_DYNCREATE(CFileTree, CXTPTreeView)

BEGIN_MESSAGE_MAP(CFileTree, AppTreeView)
    ON_WM_CREATE()
    ON_NOTIFY_REFLECT(TVN_SELCHANGEDW, OnSelChanged)
    ON_NOTIFY_REFLECT(TVN_BEGINLABELEDITW, OnBeginLabelEdit)
    ON_NOTIFY_REFLECT(TVN_ENDLABELEDITW, OnEndLabelEdit)
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDEDW, OnItemExpanded)
    ON_NOTIFY_REFLECT(NM_RCLICK, OnRightClick)
    ON_WM_CONTEXTMENU()
    ON_COMMAND(ID_FILES_NEW_FOLDER, OnNewFolder)
    ON_COMMAND(ID_FILES_ADD_SYSTEM_FOLDER, OnAddSystemFolder)
    ON_COMMAND(ID_FILES_ADD_FILES, OnAddFiles)
    ON_COMMAND(ID_FILES_NEW_SHORTCUT, OnNewShortcut)
    ON_COMMAND(ID_PANEL_ENTER, OnEditFolder)
    ON_COMMAND(ID_PANEL_DELETE, OnDeleteFolder)
    ON_COMMAND(ID_FILES_OPEN_IN_EXPLORER, OnOpenInExplorer)
    ON_COMMAND(ID_FILES_ADD_TO_FILTER, OnAddToFilter)
    ON_COMMAND(ID_FILES_REMOVE_FROM_FILTER, OnRemoveFromFilter)
END_MESSAGE_MAP()

BOOL CFileTree::PreCreateWindow(CREATESTRUCTW& cs)
{
    if (!AppTreeView::PreCreateWindow(cs))
        return FALSE;
    // The fixed style replaces whatever the base class set, rather than adding to it.
    cs.style = kTreeStyle;
    return TRUE;
}

int CFileTree::OnCreate(LPCREATESTRUCTW lpCreateStruct)
{
    if (AppTreeView::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (m_images.Create(IDB_FILE_IMAGES, 16, 2, kMaskColour))
        GetTreeCtrl().SetImageList(&m_images, TVSIL_NORMAL);
    return 0;
}

void CFileTree::Bind(CFileEntries* entries, CFileList* list, FilesContext* context)
{
    m_entries = entries;
    m_list = list;
    m_context = context;
}

CString CFileTree::GetItemPath(HTREEITEM item) const
{
    return treeitems::ItemPath(GetTreeCtrl(), item);
}

HTREEITEM CFileTree::FindChild(HTREEITEM parent, const CString& name) const
{
    return treeitems::FindChild(GetTreeCtrl(), parent, name);
}

void CFileTree::ShowInList(const CString& folder)
{
    if (m_list)
        m_list->ShowFolder(m_entries, this, folder);
}

void CFileTree::Release()
{
    m_handleSelection = false;
    GetTreeCtrl().DeleteAllItems();
    m_handleSelection = true;
    m_entries = nullptr;
}

void CFileTree::Fill()
{
    CTreeCtrl& tree = GetTreeCtrl();
    // Deleting items fires selection changes; with handling off, the list is not refilled from
    // items about to vanish.
    m_handleSelection = false;
    SetRedraw(FALSE);
    tree.DeleteAllItems();
    if (m_entries) {
        treeitems::CTreePathIndex index(tree);
        for (INT_PTR i = 0; i < m_entries->GetSize(); ++i)
            AddEntryPath((*m_entries)[i], index);
        // Sorted once after every path is in; OnItemExpanded sorts an item's children again
        // whenever it opens.
        treeitems::SortChildren(tree, nullptr);
    }
    SetRedraw(TRUE);
    Invalidate();
    m_handleSelection = true;

    // Selecting here, after handling is back on, is what makes the list show that folder.
    SelectLastFolder();
    if (!tree.GetSelectedItem()) {
        if (HTREEITEM first = tree.GetNextItem(nullptr, TVGN_FIRSTVISIBLE))
            tree.SelectItem(first);
    }
}

void CFileTree::AddEntryPath(const CFileEntry& entry, treeitems::CTreePathIndex& index)
{
    const bool rootKind = entry.m_kind == CFileEntry::kindRoot;
    index.AddPath(entry.m_path, [&](bool isRoot, const CString& name) {
        // Only the first name of a path can get the root image: when the entry is itself a root
        // entry or that name is a system folder name; every deeper name is a plain folder.
        return isRoot && (rootKind || IsSystemFolderName(name)) ? imageRoot : imageFolder;
    });
}

void CFileTree::SelectLastFolder()
{
    CTreeCtrl& tree = GetTreeCtrl();
    // The remembered folder is selected only below a root: a root that matches is left to the
    // first-visible rule, as the tree always did.
    HTREEITEM last = m_entries ? treeitems::FindItemByPath(tree, m_entries->m_lastShownFolder) : nullptr;
    // A remembered top-level item is skipped, so the first-visible item is chosen instead.
    if (last && tree.GetParentItem(last)) {
        tree.SelectItem(last);
        tree.Expand(tree.GetParentItem(last), TVE_EXPAND);
    }
}

HTREEITEM CFileTree::AddFolder(HTREEITEM parent, const CString& name)
{
    if (!m_entries)
        return nullptr;
    const CString clean = treeitems::RemoveForbiddenChars(name);
    if (clean.IsEmpty())
        return nullptr;
    CTreeCtrl& tree = GetTreeCtrl();
    // An existing child of that name (any case) is returned as it is, so no duplicate entry is
    // made.
    if (HTREEITEM existing = FindChild(parent, clean))
        return existing;
    const CString parentPath = GetItemPath(parent);
    // Example: parent "ProgramFilesFolder\App\" and name "Data" give
    // "ProgramFilesFolder\App\Data\"; a parent path of a lone backslash stands for the top level
    // and gives "Data\".
    const CString path = (parentPath == L"\\" ? CString() : parentPath) + clean + L"\\";
    const bool system = IsSystemFolderName(clean);
    // a folder the installation cannot make, or one named like a file or shortcut beside it (the
    // package would hold both under one name), is not added
    if (!system && (!IsInstallableName(clean) || m_entries->FindByPath(path.Left(path.GetLength() - 1))))
        return nullptr;
    CFileEntry entry;
    entry.m_kind = system ? CFileEntry::kindRoot : CFileEntry::kindFolder;
    entry.m_path = path;
    m_entries->Add(entry);
    const int image = system ? imageRoot : imageFolder;
    HTREEITEM item = tree.InsertItem(clean, image, image, parent ? parent : TVI_ROOT, TVI_LAST);
    treeitems::SortChildren(tree, parent);
    // The selection change shows the new folder in the list.
    tree.SelectItem(item);
    return item;
}

void CFileTree::SelectChild(const CString& name)
{
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM selected = tree.GetSelectedItem();
    if (!selected)
        return;
    if (HTREEITEM child = FindChild(selected, name))
        tree.SelectItem(child);
}

void CFileTree::RemoveChildFolder(const CString& name)
{
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM selected = tree.GetSelectedItem();
    HTREEITEM child = selected ? FindChild(selected, name) : nullptr;
    if (child && m_entries) {
        // The folder's entries go before its item, while the item path can still be read.
        m_entries->RemoveUnderPath(GetItemPath(child));
        tree.DeleteItem(child);
    }
    // An emptied tree selects nothing, so the list is cleared to the top level here.
    if (tree.GetCount() == 0)
        ShowInList(CString());
}

void CFileTree::OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (!m_handleSelection)
        return;
    const auto* change = reinterpret_cast<const NMTREEVIEWW*>(pNMHDR);
    if (change->itemNew.hItem)
        ShowInList(GetItemPath(change->itemNew.hItem));
}

void CFileTree::OnNewFolder()
{
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM selected = tree.GetSelectedItem();
    HTREEITEM item = AddFolder(selected, kNewFolderName);
    if (!item)
        return;
    // The parent is opened so the new item is visible before its label is edited.
    if (selected)
        tree.Expand(selected, TVE_EXPAND);
    tree.SelectItem(item);
    SetFocus();
    tree.EditLabel(item);
}

bool CFileTree::ChooseSystemFolder(CString& property)
{
    CFolderDialog dialog(this);
    if (dialog.DoModal() != IDOK)
        return false;
    property = dialog.m_folderName;
    // An empty name from the dialog counts as a cancel.
    return !property.IsEmpty();
}

void CFileTree::OnAddSystemFolder()
{
    CString property;
    if (ChooseSystemFolder(property))
        AddFolder(nullptr, property);
}

void CFileTree::OnEditFolder()
{
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM selected = tree.GetSelectedItem();
    if (!selected)
        return;
    CString path = GetItemPath(selected);
    // Example: a top-level "ProgramFilesFolder\" trims to "ProgramFilesFolder" and is refused;
    // "ProgramFilesFolder\App\" trims to "ProgramFilesFolder\App" and can be renamed.
    TrimTrailingBackslashes(path);
    if (IsSystemFolderName(path))
        return;   // a root system folder keeps its name
    SetFocus();
    tree.EditLabel(selected);
}

void CFileTree::OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* info = reinterpret_cast<const NMTVDISPINFOW*>(pNMHDR);
    // CheckLabelEdit compares the typed text with this label to tell an unchanged or new name.
    m_labelBeforeEdit = GetTreeCtrl().GetItemText(info->item.hItem);
    *pResult = FALSE;
}

void CFileTree::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = FALSE;   // refused: the old label stays
    const auto* info = reinterpret_cast<const NMTVDISPINFOW*>(pNMHDR);
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM item = info->item.hItem;
    const treeitems::LabelEditCheck check = treeitems::CheckLabelEdit(
        tree, item, info->item.pszText, m_labelBeforeEdit, [](const CString& name) { return IsSystemFolderName(name); });
    if (!check.accepted || !m_entries)
        return;
    // below a root, the new name must make a folder, and not one named like a file or shortcut
    // beside it (the package would hold both under one name)
    if (tree.GetParentItem(item) &&
        (!IsInstallableName(check.name) ||
         m_entries->FindByPath(check.newPrefix.Left(check.newPrefix.GetLength() - 1))))
        return;
    // Every entry path beginning with the old prefix is rewritten: renaming
    // "ProgramFilesFolder\App\" to "ProgramFilesFolder\Tool\" turns
    // "ProgramFilesFolder\App\app.exe" into "ProgramFilesFolder\Tool\app.exe".
    treeitems::MovePathPrefix(*m_entries, check.oldPrefix, check.newPrefix,
                              [](CFileEntry& entry) -> CString& { return entry.m_path; });
    FollowMovedPath(*m_entries, m_context ? m_context->ProjectOf(m_entries) : nullptr, check.oldPrefix,
                    check.newPrefix);
    // The control was told to refuse the edit, so the accepted name is set here, after the entries
    // have moved.
    tree.SetItemText(item, check.name);
    treeitems::SortChildren(tree, tree.GetParentItem(item));
    // The renamed folder's path has changed, so the list is shown again under the new path.
    ShowInList(check.newPrefix);
}

void CFileTree::OnItemExpanded(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* change = reinterpret_cast<const NMTREEVIEWW*>(pNMHDR);
    if (change->action & TVE_EXPAND)
        treeitems::SortChildren(GetTreeCtrl(), change->itemNew.hItem);
}

void CFileTree::OnDeleteFolder()
{
    // The shared delete command acts only while the tree is shown.
    if (!IsWindowVisible())
        return;
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM selected = tree.GetSelectedItem();
    if (!selected || !m_entries)
        return;
    if (AfxMessageBox(L"Delete selected folder?", MB_YESNO) != IDYES)
        return;
    // Removes the folder's own entry along with every file, shortcut and folder below it.
    m_entries->RemoveUnderPath(GetItemPath(selected));
    tree.DeleteItem(selected);
    if (tree.GetCount() == 0)
        ShowInList(CString());
}

void CFileTree::OnOpenInExplorer()
{
    HTREEITEM selected = GetTreeCtrl().GetSelectedItem();
    if (!selected)
        return;
    const CString folder = MapToMachinePath(GetItemPath(selected), SystemFolderTable);
    // A path whose first name maps to no machine folder is usually not found here, and then
    // nothing opens.
    if (!::PathFileExistsW(folder))
        return;
    if (m_context && m_context->openFolder)
        m_context->openFolder(folder);
    else
        ::ShellExecuteW(nullptr, L"open", folder, nullptr, nullptr, SW_SHOWNORMAL);
}

void CFileTree::OnAddToFilter()
{
    HTREEITEM selected = GetTreeCtrl().GetSelectedItem();
    // The item path is the filter text offered; the filter belongs to the whole package list, not
    // to the project.
    if (selected && m_context)
        AddPathToFilterByDialog(this, m_context->List().m_fileFilter, GetItemPath(selected));
}

void CFileTree::OnRemoveFromFilter()
{
    HTREEITEM selected = GetTreeCtrl().GetSelectedItem();
    if (selected && m_context)
        RemovePathFromFilterByQuestion(m_context->List().m_fileFilter, GetItemPath(selected));
}

void CFileTree::OnAddFiles()
{
    if (!m_list)
        return;
    // The list adds to the folder it shows, which is the folder selected here.
    m_list->OnAddFiles();
    m_list->SetFocus();
}

void CFileTree::OnNewShortcut()
{
    if (!m_list)
        return;
    m_list->OnNewShortcut();
    m_list->SetFocus();
}

void CFileTree::OnRightClick(NMHDR*, LRESULT* pResult)
{
    const DWORD position = ::GetMessagePos();
    // The click becomes a context-menu request at the cursor, so the mouse and the keyboard take
    // one path.
    SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd), static_cast<LPARAM>(position));
    *pResult = 1;
}

void CFileTree::OnContextMenu(CWnd*, CPoint point)
{
    // A position of (-1, -1) comes from the keyboard; the last message position is used instead.
    if (point.x == -1 && point.y == -1) {
        const DWORD position = ::GetMessagePos();
        point = CPoint(GET_X_LPARAM(position), GET_Y_LPARAM(position));
    }
    TVHITTESTINFO hit{};
    hit.pt = point;
    ScreenToClient(&hit.pt);
    // The hit test needs client coordinates, while the menu is placed in screen coordinates.
    const bool onItem = ::SendMessageW(m_hWnd, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)) != 0 &&
                        (hit.flags & TVHT_ONITEM);
    if (!onItem) {
        // Off an item, focus moves to the parent window and the empty-area menu is shown.
        if (CWnd* parent = GetParent())
            parent->SetFocus();
    }
    HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(onItem ? IDR_FILES_ITEM_MENU : IDR_FILES_EMPTY_MENU));
    if (!menu)
        return;
    ::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_LEFTALIGN | TPM_LEFTBUTTON, point.x, point.y, 0, m_hWnd, nullptr);
    ::DestroyMenu(menu);
}
