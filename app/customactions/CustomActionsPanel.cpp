/*
 * Builds the custom actions panel as a one-row, two-column splitter. On the left is a tree view
 * whose roots are the four phases, on the right a three-column report list. CreatePanel makes the
 * splitter and then both views, and it reports success only when both panes cast to their expected
 * classes. ShowActions hands the actions and the list to the tree and refills the phase roots. The
 * tree only stores those two pointers, and the list is filled with no rows here.
 */
#include "app/customactions/CustomActionsPanel.h"

#include "app/ImageMask.h"

#include "framework/window/Gdi.h"

#include <commctrl.h>

namespace {
// The files editor's image strip; its image 0, a root folder, stands for a phase.
constexpr UINT kPhaseImagesBitmap = 152;
// Inserted in this order as root items, each showing image 0 in both the normal and selected
// state.
const wchar_t* const kPhases[] = {L"Install", L"Commit", L"Rollback", L"Uninstall"};
} // namespace

// ---- CCustomActionsTree ----

IMPLEMENT_DYNCREATE(CCustomActionsTree, CXTPTreeView)

BEGIN_MESSAGE_MAP(CCustomActionsTree, AppTreeView)
    ON_WM_CREATE()
END_MESSAGE_MAP()

BOOL CCustomActionsTree::PreCreateWindow(CREATESTRUCTW& cs)
{
    if (!AppTreeView::PreCreateWindow(cs))
        return FALSE;
    // The style is assigned rather than OR-ed, so every style bit the base class set is replaced
    // by kStyle.
    cs.style = kStyle;
    return TRUE;
}

int CCustomActionsTree::OnCreate(LPCREATESTRUCTW lpCreateStruct)
{
    if (AppTreeView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // If the image list or its bitmap cannot be created, the tree is still created, just without
    // images.
    if (m_images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 2)) {
        CBitmap bitmap;
        if (bitmap.LoadBitmap(kPhaseImagesBitmap) && m_images.Add(&bitmap, kMaskColour) >= 0)
            GetTreeCtrl().SetImageList(&m_images, TVSIL_NORMAL);
    }
    return 0;
}

void CCustomActionsTree::Bind(CCustomActions* actions, CCustomActionsList* list)
{
    m_actions = actions;
    m_list = list;
}

void CCustomActionsTree::ShowPhases()
{
    CTreeCtrl& tree = GetTreeCtrl();
    tree.DeleteAllItems();
    // Clearing first lets ShowPhases run repeatedly without doubling the four roots.
    for (const wchar_t* phase : kPhases)
        tree.InsertItem(phase, 0, 0, TVI_ROOT, TVI_LAST);
}

// ---- CCustomActionsList ----

IMPLEMENT_DYNCREATE(CCustomActionsList, CListView)

BEGIN_MESSAGE_MAP(CCustomActionsList, AppListView)
    ON_WM_CREATE()
END_MESSAGE_MAP()

BOOL CCustomActionsList::PreCreateWindow(CREATESTRUCTW& cs)
{
    cs.style |= LVS_REPORT | LVS_SHOWSELALWAYS;
    return AppListView::PreCreateWindow(cs);
}

int CCustomActionsList::OnCreate(LPCREATESTRUCTW lpCreateStruct)
{
    if (AppListView::OnCreate(lpCreateStruct) == -1)
        return -1;
    CListCtrl& list = GetListCtrl();
    list.SetExtendedStyle(LVS_EX_HEADERDRAGDROP | LVS_EX_INFOTIP);
    list.InsertColumn(0, L"Type", LVCFMT_LEFT, 200);
    list.InsertColumn(1, L"Source", LVCFMT_RIGHT, 90);
    list.InsertColumn(2, L"Target", LVCFMT_LEFT, 90);
    return 0;
}

// ---- CCustomActionsPanel ----

IMPLEMENT_DYNAMIC(CCustomActionsPanel, CXTPSplitterWnd)

bool CCustomActionsPanel::CreatePanel(CWnd* parent, UINT id)
{
    return CreateStatic(parent, 1, 2, WS_CHILD | WS_VISIBLE, id) && CreatePanes();
}

bool CCustomActionsPanel::CreatePanes()
{
    // The tree pane asks for 200 pixels of width and the list for 200 of height. Either creation
    // failing makes the whole panel creation report false.
    if (!CreateView(0, 0, RUNTIME_CLASS(CCustomActionsTree), CSize(200, 0), nullptr) ||
        !CreateView(0, 1, RUNTIME_CLASS(CCustomActionsList), CSize(0, 200), nullptr))
        return false;
    SetFlatLook(TRUE);
    // A pane that is not of the expected class leaves its member null. That makes CreatePanes
    // report false and ShowActions do nothing.
    m_tree = dynamic_cast<CCustomActionsTree*>(GetPane(0, 0));
    m_list = dynamic_cast<CCustomActionsList*>(GetPane(0, 1));
    return m_tree && m_list;
}

void CCustomActionsPanel::ShowActions(CCustomActions* actions)
{
    if (!m_tree)
        return;
    m_tree->Bind(actions, m_list);
    m_tree->ShowPhases();
}
