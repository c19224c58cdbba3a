/*
 * Implements the draggable bar and the two pickers that browse a project's file entries instead of
 * the disk. The bar sets its own cursor and, while it holds the mouse capture, draws a tracker
 * over the screen. On release it recentres itself on the tracker and sends its owner a WM_NOTIFY
 * with the distance moved, which the files dialog catches in OnNotify to shift the edge between
 * its tree and list. Both dialogs build their tree with FillPickerTree. In the files dialog,
 * selecting a tree item lists that folder's rows, and OK is enabled only while a file row is
 * selected.
 */
#include "app/files/FilePickers.h"

#include "app/ImageMask.h"
#include "app/TreeItems.h"
#include "app/files/FileRules.h"

#include "engine/files/Globals.h"

#include "framework/window/DataExchange.h"

#include "resources/app/AppResource.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {
// The tracker is drawn with R2_NOTXORPEN, so this colour is mixed with the screen rather than
// painted over it; drawing the same lines a second time restores what was there.
constexpr COLORREF kTrackerColour = RGB(200, 200, 200);
// How far the picker's bar may move to either side, in pixels.
constexpr int kSplitterRange = 50;

// System cursors are loaded once, by the first bar created; every later bar reuses them.
HCURSOR g_sizeWE = nullptr;   // shared by every bar, loaded with the first
HCURSOR g_sizeNS = nullptr;
}  // namespace

// ---- CSplitterControl ----

BEGIN_MESSAGE_MAP(CSplitterControl, CStatic)
    ON_WM_PAINT()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

BOOL CSplitterControl::Create(const RECT& rect, CWnd* parent)
{
    CRect bar(rect);
    // The bar's direction follows its shape: a 10×200 placeholder gives a vertical bar that moves
    // left and right, while a square or empty rectangle gives a horizontal bar.
    m_orientation = bar.Width() < bar.Height() ? vertical : horizontal;
    if (m_orientation == vertical)
        bar.right = bar.left + kThickness;
    else
        bar.bottom = bar.top + kThickness;
    if (!CStatic::Create(L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, bar, parent, kControlId))
        return FALSE;
    if (!g_sizeWE) {
        g_sizeWE = ::LoadCursorW(nullptr, IDC_SIZEWE);
        g_sizeNS = ::LoadCursorW(nullptr, IDC_SIZENS);
    }
    // An empty range pins the bar: min and max both equal its centre, so every drag is clamped
    // back to where it began until the owner calls SetRange.
    SetRange(0, 0);
    return TRUE;
}

void CSplitterControl::SetRange(int before, int after)
{
    CRect bar;
    GetWindowRect(&bar);
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&bar);
    // The centre is measured in the parent's client coordinates, the same space OnMouseMove clamps
    // in; a centre at x 300 with SetRange(50, 50) lets the tracker run from 250 to 350.
    const long long centre = m_orientation == vertical ? bar.CenterPoint().x : bar.CenterPoint().y;
    // The range always holds the centre, so it can never cross (a drag clamped into a minimum
    // above its maximum jumped to the far side of the bar). A negative distance comes from an
    // owner whose pane on that side is already smaller than it may get: the bar does not move
    // that way, and with no room on either side it stays where it is, as without a range. Sums
    // beyond a position's numbers stop at their ends.
    m_min = static_cast<int>(std::max<long long>(centre - std::max(before, 0), INT_MIN));
    m_max = static_cast<int>(std::min<long long>(centre + std::max(after, 0), INT_MAX));
}

void CSplitterControl::OnPaint()
{
    // BeginPaint and EndPaint are still called so that the update region is validated; without
    // them Windows would keep sending WM_PAINT.
    PAINTSTRUCT paint;
    ::BeginPaint(m_hWnd, &paint);   // nothing to draw: the bar shows the parent's background
    ::EndPaint(m_hWnd, &paint);
}

BOOL CSplitterControl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // The cursor changes only over the bar's own client area, and it shows the axis the bar moves
    // along, so a vertical bar gets the west-east arrows.
    if (nHitTest == HTCLIENT) {
        ::SetCursor(m_orientation == vertical ? g_sizeWE : g_sizeNS);
        return TRUE;
    }
    return CStatic::OnSetCursor(pWnd, nHitTest, message);
}

void CSplitterControl::DrawTracker(CPoint screen)
{
    CRect bar;
    GetWindowRect(&bar);
    // Drawing goes to the whole screen's DC, so the point must be in screen coordinates and the
    // lines may cross other windows. Two lines are drawn, one pixel either side of the point,
    // along the bar's full length.
    HDC dc = ::GetDC(nullptr);
    const int oldMode = ::SetROP2(dc, R2_NOTXORPEN);
    HPEN pen = ::CreatePen(PS_SOLID, 1, kTrackerColour);
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    for (int side : {-1, 1}) {
        if (m_orientation == vertical) {
            ::MoveToEx(dc, screen.x + side, bar.top, nullptr);
            ::LineTo(dc, screen.x + side, bar.bottom);
        } else {
            ::MoveToEx(dc, bar.left, screen.y + side, nullptr);
            ::LineTo(dc, bar.right, screen.y + side);
        }
    }
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
    ::SetROP2(dc, oldMode);
    ::ReleaseDC(nullptr, dc);
}

void CSplitterControl::OnLButtonDown(UINT, CPoint)
{
    Default();
    // Capture keeps mouse moves and the release coming to the bar even after the pointer leaves
    // it. The tracker starts at the bar's centre, and m_start records that screen position along
    // the axis so OnLButtonUp can report the distance.
    m_dragging = true;
    SetCapture();
    CRect bar;
    GetWindowRect(&bar);
    m_tracker = bar.CenterPoint();
    m_start = Along(m_tracker);
    DrawTracker(m_tracker);
}

void CSplitterControl::OnMouseMove(UINT, CPoint point)
{
    if (!m_dragging)
        return;
    // The previous tracker is erased first by drawing it again; the mixing mode cancels out only
    // when exactly the same lines are redrawn.
    DrawTracker(m_tracker);
    CWnd* parent = GetParent();
    // The point arrives in the bar's client coordinates. It is taken through the screen to the
    // parent's client coordinates, where m_min and m_max lie, is clamped on the bar's axis only,
    // and then goes back to the screen for drawing.
    ClientToScreen(&point);
    if (parent)
        parent->ScreenToClient(&point);
    if (m_orientation == vertical)
        point.x = std::clamp(static_cast<int>(point.x), m_min, m_max);
    else
        point.y = std::clamp(static_cast<int>(point.y), m_min, m_max);
    if (parent)
        parent->ClientToScreen(&point);
    m_tracker = point;
    DrawTracker(m_tracker);
}

void CSplitterControl::OnLButtonUp(UINT, CPoint)
{
    if (m_dragging) {
        // The tracker is erased and m_dragging is cleared before ReleaseCapture below, so the
        // WM_CAPTURECHANGED that the release causes finds no drag and does nothing more.
        DrawTracker(m_tracker);
        m_dragging = false;
        // The notification goes to the owner if there is one, otherwise to the parent, and the bar
        // is repositioned in that window's client coordinates.
        HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
        if (!owner)
            owner = ::GetParent(m_hWnd);
        CRect bar;
        GetWindowRect(&bar);
        ::MapWindowPoints(nullptr, owner, reinterpret_cast<POINT*>(&bar), 2);
        CPoint position = m_tracker;
        ::ScreenToClient(owner, &position);
        // The bar is shifted so its centre sits on the tracker along the axis; a centre at 300
        // with the tracker at 340 moves the rectangle 40 pixels to the right.
        if (m_orientation == vertical)
            bar.OffsetRect(position.x - bar.CenterPoint().x, 0);
        else
            bar.OffsetRect(0, position.y - bar.CenterPoint().y);
        MoveWindow(&bar, TRUE);
        SplitterNotify notify{};
        notify.header.hwndFrom = m_hWnd;
        notify.header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
        notify.header.code = kSplitterMoved;
        // The distance is taken in screen coordinates from where the drag began, so a drag from
        // 300 to 340 reports 40, and a clamped drag reports only the clamped distance.
        notify.delta = Along(m_tracker) - m_start;
        ::SendMessageW(owner, WM_NOTIFY, notify.header.idFrom, reinterpret_cast<LPARAM>(&notify));
        Default();
    }
    // Capture is released whether or not a drag ran, but only while the bar still holds it.
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

void CSplitterControl::OnCaptureChanged(CWnd*)
{
    // The capture went elsewhere before the button came up (a mode cancelled, another window
    // took the mouse): the release will never reach the bar, so the drag ends here where it
    // stands, without a move, and the tracker it drew over the screen goes with it.
    if (!m_dragging)
        return;
    DrawTracker(m_tracker);
    m_dragging = false;
}

// ---- shared tree filling ----

void FillPickerTree(CTreeCtrl& tree, const CFileEntries& entries, const CString& preselect)
{
    // Each entry's path is added one folder at a time through the index. The first callback picks
    // each item's image: a top-level item gets the root image when the entry is a root entry or
    // its name is a system folder. The second callback collects the items along the preselected
    // entry's path.
    treeitems::CTreePathIndex index(tree);
    HTREEITEM selected = nullptr;
    for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
        const CFileEntry& entry = entries[i];
        const bool rootKind = entry.m_kind == CFileEntry::kindRoot;
        const bool chosen = !preselect.IsEmpty() && SamePathNoCase(entry.m_path, preselect);
        std::vector<HTREEITEM> along;
        HTREEITEM deepest = index.AddPath(
            entry.m_path,
            [&](bool isRoot, const CString& name) {
                return isRoot && (rootKind || IsSystemFolderName(name)) ? imageRoot : imageFolder;
            },
            [&](HTREEITEM item) {
                if (chosen)
                    along.push_back(item);
            });
        // Every matching entry has its folders expanded, but when several entries match the
        // preselect, the last one takes the selection.
        if (chosen && deepest) {
            for (HTREEITEM item : along)
                tree.Expand(item, TVE_EXPAND);
            selected = deepest;
        }
    }
    // Sorting happens once, after all paths are added and before the selection is made, so
    // EnsureVisible scrolls to the item's final place.
    treeitems::SortChildren(tree, nullptr);
    if (selected) {
        // Selecting sends TVN_SELCHANGED, which in the files dialog lists that folder's rows.
        tree.SelectItem(selected);
        tree.EnsureVisible(selected);
    }
}

// ---- CBrowseFilesDlg ----

BEGIN_MESSAGE_MAP(CBrowseFilesDlg, AppDialog)
    ON_NOTIFY(TVN_SELCHANGEDW, IDC_PICKER_TREE, OnTreeSelChanged)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_PICKER_LIST, OnListItemChanged)
    ON_NOTIFY(NM_DBLCLK, IDC_PICKER_LIST, OnListDblClk)
END_MESSAGE_MAP()

CBrowseFilesDlg::CBrowseFilesDlg(CFileEntries* entries, const CString& filter, CWnd* pParent)
    : AppDialog(IDD_BROWSE_FILES, pParent), m_entries(entries), m_filter(filter)
{
}

void CBrowseFilesDlg::DoDataExchange(CDataExchange* pDX)
{
    AppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PICKER_TREE, m_tree);
    DDX_Control(pDX, IDC_PICKER_LIST, m_list);
}

BOOL CBrowseFilesDlg::OnInitDialog()
{
    const BOOL result = AppDialog::OnInitDialog();
    CRect bar;
    // The dialog template holds a placeholder control whose rectangle says where the bar goes.
    // Without it the bar is created over an empty rectangle and, since it is not narrower than
    // tall, comes out horizontal.
    if (CWnd* place = GetDlgItem(IDC_PICKER_SPLITTER)) {
        place->GetWindowRect(&bar);
        ScreenToClient(&bar);
    }
    // The range is set only after Create, because it is measured from the position where the bar
    // was created.
    if (m_splitter.Create(bar, this))
        m_splitter.SetRange(kSplitterRange, kSplitterRange);
    // One bitmap of 16-pixel images serves both tree and list, so the image indexes that
    // ListFolderRows returns apply to both.
    if (m_images.Create(IDB_FILE_IMAGES, 16, 2, kMaskColour)) {
        m_tree.SetImageList(&m_images, TVSIL_NORMAL);
        m_list.SetImageList(&m_images, LVSIL_SMALL);
    }
    m_list.InsertColumn(0, L"Name", LVCFMT_LEFT, 230);
    m_list.InsertColumn(1, L"Type", LVCFMT_LEFT, 50);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(FALSE);
    // m_preselect is copied before the tree is filled, because selecting the preselected folder
    // already calls ShowFolder, and ShowFolder looks for the row through m_preselect.
    m_preselect = m_selection;
    if (m_entries)
        FillPickerTree(m_tree, *m_entries, m_preselect);
    return result;
}

void CBrowseFilesDlg::ShowFolder(const CString& folder)
{
    m_list.DeleteAllItems();
    if (m_entries) {
        // Only files and folders are listed here, under the filter, with each file's source path
        // resolved against the package folder.
        FolderRowsArgs args;
        args.folder = folder;
        args.filter = m_filter;
        args.filesOnly = true;
        args.baseFolder = m_packageFolder;
        for (const FolderRow& row : ListFolderRows(*m_entries, args)) {
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
            item.iItem = m_list.GetItemCount();
            item.pszText = const_cast<wchar_t*>(row.text.GetString());
            item.iImage = row.image;
            // The row stores the entry's index in the array, and SelectedFile reads it back.
            item.lParam = row.entry;
            const int index = m_list.InsertItem(&item);
            // A failed insert skips the row's type text and its preselect check.
            if (index < 0)
                continue;
            m_list.SetItemText(index, 1, row.type);
            // The first time the preselected file's folder is shown, its row is selected and
            // scrolled into view; emptying m_preselect keeps later visits to the folder from
            // selecting it again.
            if (!m_preselect.IsEmpty() && SamePathNoCase((*m_entries)[row.entry].m_path, m_preselect)) {
                m_list.SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                m_list.EnsureVisible(index, FALSE);
                m_preselect.Empty();   // used once
            }
        }
    }
    // The list was cleared and refilled, so OK is checked again against whatever is now selected.
    UpdateOk();
}

const CFileEntry* CBrowseFilesDlg::SelectedFile() const
{
    // Only the first selected row counts. Its type column must read File, so folder rows give
    // null, and the stored index is checked against the array before it is used.
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0 || !m_entries || m_list.GetItemText(row, 1) != L"File")
        return nullptr;
    const INT_PTR entry = static_cast<INT_PTR>(m_list.GetItemData(row));
    if (entry < 0 || entry >= m_entries->GetSize())
        return nullptr;
    return &(*m_entries)[entry];
}

void CBrowseFilesDlg::UpdateOk()
{
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(SelectedFile() != nullptr);
}

void CBrowseFilesDlg::OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* change = reinterpret_cast<const NMTREEVIEWW*>(pNMHDR);
    // A null new item leaves the list as it was.
    if (change->itemNew.hItem)
        ShowFolder(treeitems::ItemPath(m_tree, change->itemNew.hItem));
}

void CBrowseFilesDlg::OnListItemChanged(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    // Any list item change, not only a change of selection, re-checks OK.
    UpdateOk();
}

void CBrowseFilesDlg::OnListDblClk(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
    if (activate->iItem < 0)
        return;
    // A folder row opens that folder by selecting the tree child of the same name under the
    // current tree item, and the tree's selection change then refills the list. Any other row goes
    // to OnOK, which closes the dialog only for a file.
    if (m_list.GetItemText(activate->iItem, 1) == L"Folder") {
        HTREEITEM selected = m_tree.GetSelectedItem();
        if (HTREEITEM child = selected ? treeitems::FindChild(m_tree, selected, m_list.GetItemText(activate->iItem, 0))
                                       : nullptr)
            m_tree.SelectItem(child);
    } else {
        OnOK();
    }
}

void CBrowseFilesDlg::OnOK()
{
    const CFileEntry* file = SelectedFile();
    if (!file)
        return;   // a folder row names no file: the dialog stays open
    m_selection = file->m_path;
    EndDialog(IDOK);
}

BOOL CBrowseFilesDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // The bar's notification is recognised by its window handle and code before the base routing
    // runs, and its distance is passed to MoveSplitter.
    if (header && header->hwndFrom == m_splitter.m_hWnd && header->code == CSplitterControl::kSplitterMoved) {
        MoveSplitter(reinterpret_cast<const SplitterNotify*>(lParam)->delta);
        *pResult = 0;
        return TRUE;
    }
    return AppDialog::OnNotify(wParam, lParam, pResult);
}

void CBrowseFilesDlg::MoveSplitter(int delta)
{
    // The tree's right edge and the list's left edge follow the bar by the same distance; a delta
    // of 20 widens the tree and narrows the list by 20 pixels each, and their outer edges stay in
    // place.
    CRect tree, list;
    m_tree.GetWindowRect(&tree);
    m_list.GetWindowRect(&list);
    ScreenToClient(&tree);
    ScreenToClient(&list);
    tree.right += delta;
    list.left += delta;
    m_tree.MoveWindow(&tree, TRUE);
    m_list.MoveWindow(&list, TRUE);
    // The whole dialog is repainted so the bar's old place and the gap between the panes show the
    // background again.
    Invalidate();
}

// ---- CBrowseFolderDlg ----

BEGIN_MESSAGE_MAP(CBrowseFolderDlg, AppDialog)
    ON_NOTIFY(NM_DBLCLK, IDC_PICKER_TREE, OnTreeDblClk)
END_MESSAGE_MAP()

CBrowseFolderDlg::CBrowseFolderDlg(CFileEntries* entries, CWnd* pParent)
    : AppDialog(IDD_BROWSE_FOLDER, pParent), m_entries(entries)
{
}

void CBrowseFolderDlg::DoDataExchange(CDataExchange* pDX)
{
    AppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PICKER_TREE, m_tree);
}

BOOL CBrowseFolderDlg::OnInitDialog()
{
    const BOOL result = AppDialog::OnInitDialog();
    if (m_images.Create(IDB_FILE_IMAGES, 16, 2, kMaskColour))
        m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    // The tree is filled from m_selection as the caller set it, so that folder opens selected.
    if (m_entries)
        FillPickerTree(m_tree, *m_entries, m_selection);
    return result;
}

void CBrowseFolderDlg::OnTreeDblClk(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    OnOK();
}

void CBrowseFolderDlg::OnOK()
{
    // With no tree item selected, the caller's m_selection is kept and the dialog still closes
    // with IDOK.
    if (HTREEITEM selected = m_tree.GetSelectedItem())
        m_selection = treeitems::ItemPath(m_tree, selected);
    EndDialog(IDOK);
}
