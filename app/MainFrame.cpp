#include "app/MainFrame.h"

#include "app/ActionsMenu.h"
#include "app/TarnwickApp.h"
#include "app/TarnwickView.h"
#include "app/monitor/MonitorSettings.h"
#include "app/monitor/UninstallerDialog.h"

#include "engine/files/OutputSink.h"

#include "resources/app/AppResource.h"

#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPMenuBar.h"
#include "toolkit/commandbars/XTPToolBar.h"
#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/themes/XTPPaintManager.h"

#include "framework/window/Menu.h"
#include "framework/window/WinApp.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <vector>

// The runtime-class macros take the base by its own name, not its alias.
IMPLEMENT_DYNCREATE(CMainFrame, CXTPFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CXTPFrameWnd)
    ON_WM_CREATE()
    ON_MESSAGE(XTPWM_BEFORECREATECONTROL, OnCreateControl)
    ON_WM_CLOSE()
    ON_WM_ACTIVATE()
    ON_WM_CONTEXTMENU()
    ON_MESSAGE(WM_APP_CLEAR_OUTPUT, OnClearOutput)
    ON_MESSAGE(WM_APP_APPEND_OUTPUT, OnAppendOutput)
    ON_MESSAGE(XTPWM_DOCKINGPANE_NOTIFY, OnDockingPaneNotify)
    ON_WM_MEASUREITEM()
    ON_COMMAND(ID_NEW_PROJECT, OnNewProject)
    ON_COMMAND(ID_DELETE_ITEM, OnDeleteItem)
    ON_COMMAND(ID_OPEN_PROJECT, OnOpenProject)
    ON_COMMAND(ID_OPEN_IN_EXPLORER, OnOpenInExplorer)
    ON_COMMAND(ID_VIEW_OUTPUT, OnViewOutput)
    ON_COMMAND(ID_VIEW_START_PAGE, OnViewStartPage)
    ON_COMMAND(ID_ADD_MSI_PACKAGE, EmptyHandler)
    ON_COMMAND(ID_INSTALLED_PROGRAMS, OnInstalledPrograms)
    ON_COMMAND(ID_MONITOR_SETTINGS, OnMonitorSettings)
    ON_UPDATE_COMMAND_UI(ID_DELETE_ITEM, OnUpdateDeleteItem)
    ON_UPDATE_COMMAND_UI(ID_BUILD_PACKAGE, OnUpdateBuildPackage)
    ON_COMMAND(ID_BUILD_PACKAGE, OnBuildPackage)
END_MESSAGE_MAP()

namespace {

// The status bar: child, visible, clipping, at the bottom with a top border.
constexpr DWORD kStatusBarStyle = 0x56008200;
// One stretching message pane.
constexpr UINT kIndicators[] = {0};
constexpr COLORREF kToolbarMask = RGB(255, 0, 255);
// The main window's look: the Visual Studio 2008 theme of the command bars.
constexpr int kFrameTheme = 7;
// The tree pane may not be closed, hidden or floated and has no caption; the output pane may
// not float.
constexpr DWORD kTreePaneOptions = xtpPaneNoCloseable | xtpPaneNoHideable | xtpPaneNoFloatable | xtpPaneNoCaption;
constexpr DWORD kOutputPaneOptions = xtpPaneNoFloatable;

// Brings every docking size of a loaded layout within the screens of this start, width within
// their width and height within their height: a layout arranged on a frame stretched over two
// monitors, one since unplugged, is kept with its sizes fitted rather than thrown away for one
// size the screens left now cannot show. Gives the largest size as it loaded.
long long FitToScreens(CXTPDockingPaneLayout& layout)
{
    const long width = XTPDockingPaneScreenExtent(SM_CXVIRTUALSCREEN);
    const long height = XTPDockingPaneScreenExtent(SM_CYVIRTUALSCREEN);
    long long largest = 0;
    for (CXTPDockingPaneBase* node : layout.GetObjects()) {
        if (!node)
            continue;
        largest = std::max<long long>({largest, node->m_szDocking.cx, node->m_szDocking.cy});
        node->m_szDocking.cx = std::min(node->m_szDocking.cx, width);
        node->m_szDocking.cy = std::min(node->m_szDocking.cy, height);
    }
    return largest;
}

// What the loaded layout would show in the frame's area for panes (its client area less the
// command bars and the status bar), its sizes fitted to the screens first.
SavedLayoutState SavedLayoutOf(CXTPDockingPaneLayout& layout, CWnd* frame, const CRect& area)
{
    SavedLayoutState state;
    state.largestDockingExtent = FitToScreens(layout);
    state.damagedExtent = XTP_DOCKINGPANE_MAX_EXTENT;
    if (const CXTPDockingPaneManager* manager = layout.GetManager()) {
        state.minimumPaneRoom = manager->m_nMinTrackExtent;
        state.minimumViewWidth = static_cast<int>(manager->m_szClientMin.cx);
        state.minimumViewHeight = static_cast<int>(manager->m_szClientMin.cy);
    }
    std::vector<XTP_DOCKINGPANE_ROOM> rooms;
    const CRect view = layout.MeasureRoom(frame, area, &rooms);
    state.viewWidth = view.Width();
    state.viewHeight = view.Height();
    for (const XTP_DOCKINGPANE_ROOM& room : rooms) {
        if (room.pPane)
            state.panes.push_back({room.pPane->GetID(), !room.pPane->IsClosed(), static_cast<int>(room.szRoom.cx),
                                   static_cast<int>(room.szRoom.cy)});
    }
    return state;
}
} // namespace

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTW& cs)
{
    if (!AppFrameBase::PreCreateWindow(cs))
        return FALSE;
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // The frame exists, hidden, while a first start's wizard runs inside its creation; other
    // programs see its caption from then on, so it is the product's from the start rather than
    // the template's until start-up ends.
    m_strTitle = MainWindowTitle();
    cs.lpszName = m_strTitle;
    return TRUE;
}

// The caption stays the product's title: the framework's update would add the active document's
// name to it whenever the view or the document title changes.
void CMainFrame::OnUpdateFrameTitle(BOOL)
{
}

int CMainFrame::OnCreate(LPCREATESTRUCTW lpcs)
{
    if (AppFrameBase::OnCreate(lpcs) == -1)
        return -1;
    if (!m_statusBar.Create(this, kStatusBarStyle, AFX_IDW_STATUS_BAR) ||
        !m_statusBar.CreatePanesFromIds(kIndicators, static_cast<int>(std::size(kIndicators))))
        return -1;
    if (!CreateBars())
        return -1;
    if (!CreatePanes())
        return -1;
    // The builder's and the monitor's lines come here, from now on: a first start's wizard runs
    // inside the tree's creation below, and a monitoring run started from it reports its copy,
    // snapshot and registry failures as lines that would otherwise reach no window.
    SetOutputWindow(m_hWnd);
    // before any layout asks for it: making it may run the first start's wizard
    CreateTreeWindow();
    return 0;
}

bool CMainFrame::CreateBars()
{
    if (!CreateCommandBars())
        return false;
    CXTPCommandBars* bars = GetCommandBars();
    m_statusBar.SetCommandBars(bars);
    if (!bars->CreateMenuBar(L"Menu Bar", IDR_MAINFRAME))
        return false;
    CXTPToolBar* standard = bars->CreateToolBar(L"Standard", xtpBarTop);
    // the command icons come from their own 16 by 16 strip, not the toolbar resource's bitmap
    if (!standard || !standard->LoadToolBarResource(IDR_MAINFRAME, FALSE))
        return false;
    if (CXTPImageManager* images = bars->ResolveImageManager()) {
        images->AddToolBarIcons(IDR_MAINFRAME, IDB_TOOLBAR_ICONS);
        images->SetTransparentColor(kToolbarMask);
    }
    SetGlobalPaintTheme(kFrameTheme);
    LoadCommandBars(kCommandBarsProfile);
    // after loading, so that a saved state never turns it back on
    bars->GetCommandBarsOptions()->bShowExpandButtonAlways = FALSE;
    return true;
}

LRESULT CMainFrame::OnCreateControl(WPARAM, LPARAM lParam)
{
    auto* record = reinterpret_cast<XTP_COMMANDBARS_CREATECONTROL*>(lParam);
    if (!record || record->nID != ID_NO_ACTIONS)
        return FALSE;
    record->pControl = new CPackageActionsMenu;
    return TRUE;
}

bool CMainFrame::CreatePanes()
{
    if (!m_paneManager.InstallInFrame(this, TRUE))
        return false;
    m_paneManager.SetTheme(kPaneTheme);
    CXTPDockingPane* tree = m_paneManager.CreatePane(kTreePaneId, CRect(0, 0, kTreeWidth, 120), xtpPaneDockLeft);
    CXTPDockingPane* output = m_paneManager.CreatePane(kOutputPaneId, CRect(0, 0, 150, kOutputHeight), xtpPaneDockBottom);
    if (!tree || !output)
        return false;
    tree->SetOptions(kTreePaneOptions);
    output->SetOptions(kOutputPaneOptions);

    // The panes get what the command bars and the status bar leave of the client area (the
    // docking manager's own window is left out of the question: it would answer the view's).
    CRect area;
    GetClientRect(&area);
    const UINT managerId = static_cast<UINT>(::GetDlgCtrlID(m_paneManager.GetSafeHwnd()));
    RepositionBars(managerId + 1, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &area, &area, TRUE);
    CXTPDockingPaneLayout layout(&m_paneManager);
    if (layout.LoadFromProfile(kLayoutName) && layout.IsValid() &&
        IsUsableMainLayout(SavedLayoutOf(layout, this, area))) {
        m_paneManager.ApplyLayout(&layout);
        // A saved layout carries the pane options of the build that saved it, or of whoever wrote
        // the profile: this build's own win, so that no saved value makes the tree closable (no
        // command of the program shows a closed tree again).
        for (int id : {kTreePaneId, kOutputPaneId}) {
            if (CXTPDockingPane* pane = m_paneManager.FindPaneById(id))
                pane->SetOptions(id == kTreePaneId ? kTreePaneOptions : kOutputPaneOptions);
        }
    } else {
        m_paneManager.HidePaneById(kOutputPaneId);    // a first start shows only the output's tab
    }
    return true;
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCTW, CCreateContext* pContext)
{
    m_view = dynamic_cast<CtarnwickView*>(CreateView(pContext, AFX_IDW_PANE_FIRST));
    if (!m_view)
        return FALSE;
    // the start page's link runs the wizard as the File menu's command does
    m_view->SetOnNewProject([this] { OnNewProject(); });
    SetActiveView(m_view, FALSE);
    return TRUE;
}

bool CMainFrame::CreateTreeWindow()
{
    if (m_tree.m_hWnd)
        return true;
    // The tree makes its panels as children of the view, so the view comes first.
    ProjectsTreeArgs args = m_treeArgs;
    args.parent = this;
    args.host = m_view;
    args.id = 0;
    return m_tree.CreateTree(args) != FALSE;
}

bool CMainFrame::CreateOutputWindow()
{
    // The list's id is not 0: an owner-drawn list's parent tells its measure and draw requests
    // from a menu's by the control id, and with 0 they never reach the list, whose lines would
    // then neither take the toolkit's height nor be drawn by it.
    return m_output.m_hWnd || m_output.CreateList(this, kOutputListId);
}

LRESULT CMainFrame::OnDockingPaneNotify(WPARAM code, LPARAM lParam)
{
    if (code != XTP_DPN_SHOWWINDOW)
        return 0;
    auto* pane = reinterpret_cast<CXTPDockingPane*>(lParam);
    if (!pane || pane->HasAttachedWindow())
        return 1;
    HWND window = nullptr;
    switch (PaneWindowFor(pane->GetID())) {
    case MainPaneWindow::Tree:
        window = CreateTreeWindow() ? m_tree.m_hWnd : nullptr;
        break;
    case MainPaneWindow::Output:
        window = CreateOutputWindow() ? m_output.m_hWnd : nullptr;
        break;
    case MainPaneWindow::None:
        break;
    }
    if (window)
        pane->AttachWindow(window);
    return 1;
}

void CMainFrame::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    // A list box asks the parent it was made in, for good: the frame. Moved into its pane, the
    // list is no child of the frame any more, so the question is not handed back by id.
    if (lpMeasureItemStruct && lpMeasureItemStruct->CtlType == ODT_LISTBOX && nIDCtl == static_cast<int>(kOutputListId) &&
        m_output.m_hWnd) {
        m_output.MeasureItem(lpMeasureItemStruct);
        return;
    }
    AppFrameBase::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
}

void CMainFrame::ShowOutputWindow()
{
    // Showing activates the pane, which moves the focus into the list. While a modal dialog runs
    // (the wizard's monitor page writes lines, the build ends with a message box) the frame is
    // disabled, and taking the focus would activate the frame behind the dialog: the user's
    // keys would stop reaching the dialog. Then the pane only shows.
    if (m_paneManager.m_hWnd)
        m_paneManager.ShowPane(kOutputPaneId, IsWindowEnabled());
}

namespace {

// A box the user types text into: an edit control, a combo box's edit part, a rich edit, a tree's
// label edit. All of them, and nothing else the frame holds, answer DLGC_HASSETSEL.
bool IsTypingBox(HWND window)
{
    return window && (::SendMessageW(window, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0;
}

} // namespace

void CMainFrame::ShowOutputForLine()
{
    // A build goes on in the background so that the user can keep editing meanwhile: a line
    // that took the focus from the box being typed in would send the rest of the user's keys
    // into the list. The output then shows without the focus.
    if (IsTypingBox(::GetFocus())) {
        if (m_paneManager.m_hWnd)
            m_paneManager.ShowPane(kOutputPaneId, FALSE);
        return;
    }
    ShowOutputWindow();
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Delete and Enter belong to the panel that has the focus (and its parents inside the view).
    if (nID == ID_PANEL_DELETE || nID == ID_PANEL_ENTER) {
        for (HWND focus = ::GetFocus(); focus && focus != m_hWnd; focus = ::GetParent(focus)) {
            CWnd* target = CWnd::FromHandlePermanent(focus);
            if (target && target != m_view && target->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
                return TRUE;
        }
    }
    return AppFrameBase::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CMainFrame::OnClearOutput(WPARAM wParam, LPARAM lParam)
{
    return HandleOutputMessage(m_output, WM_APP_CLEAR_OUTPUT, wParam, lParam, nullptr);
}

LRESULT CMainFrame::OnAppendOutput(WPARAM wParam, LPARAM lParam)
{
    return HandleOutputMessage(m_output, WM_APP_APPEND_OUTPUT, wParam, lParam, [this, lParam] {
        ShowOutputForLine();
        // Showing makes the list, as its pane asks for it. Should the pane not ask (an owner
        // vetoed the slide-out), the list is made hidden all the same, so that no line of a build
        // is dropped; the pane takes it when it next shows.
        if (!m_output.m_hWnd && lParam == 0 && CreateOutputWindow())
            m_output.ShowWindow(SW_HIDE);
    });
}

void CMainFrame::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (m_tree.m_hWnd)
        m_tree.OnContextMenu(pWnd, point);
}

void CMainFrame::OnNewProject()
{
    if (m_tree.m_hWnd)
        m_tree.NewProject();
}

void CMainFrame::OnOpenProject()
{
    if (m_tree.m_hWnd)
        m_tree.OpenPackage();
}

void CMainFrame::OnOpenInExplorer()
{
    if (m_tree.m_hWnd)
        m_tree.OpenOutputFolder();
}

void CMainFrame::OnDeleteItem()
{
    if (m_tree.m_hWnd && m_tree.CanDelete())
        m_tree.DeleteSelected();
}

void CMainFrame::OnInstalledPrograms()
{
    CUninstallerDialog dialog(this);
    dialog.DoModal();
}

void CMainFrame::OnMonitorSettings()
{
    CProjects& projects = m_treeArgs.projects ? *m_treeArgs.projects : Projects;
    CMonitorSettingsPS sheet(this, projects);
    sheet.DoModal();
}

void CMainFrame::OnViewOutput()
{
    ShowOutputWindow();
}

void CMainFrame::OnViewStartPage()
{
    if (!m_view)
        return;
    SetActiveView(m_view, TRUE);
    if (m_tree.m_hWnd)
        m_tree.SetFocus();
    m_view->ShowPanel(nullptr);
}

void CMainFrame::OnUpdateDeleteItem(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_tree.m_hWnd && m_tree.CanDelete());
}

void CMainFrame::OnBuildPackage()
{
    if (m_tree.m_hWnd)
        m_tree.BuildSelectedPackage();
}

void CMainFrame::OnUpdateBuildPackage(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_tree.m_hWnd && m_tree.CanBuild());
}

void CMainFrame::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    if (nState == WA_INACTIVE) {
        // still the window that had the focus: it moves only after this message
        const HWND focus = ::GetFocus();
        m_focusLeft = focus && ::IsChild(m_hWnd, focus) ? focus : nullptr;
        AppFrameBase::OnActivate(nState, pWndOther, bMinimized);
        return;
    }
    // the default activation puts the focus on the frame, which hands it to the view
    AppFrameBase::OnActivate(nState, pWndOther, bMinimized);
    const HWND left = m_focusLeft;
    m_focusLeft = nullptr;
    // only a window still there, shown and usable, below this frame (a panel hidden since, a
    // closed pane's window, a disabled box keep the default)
    if (bMinimized || !left || !::IsWindow(left) || !::IsChild(m_hWnd, left) || !::IsWindowVisible(left) ||
        !::IsWindowEnabled(left))
        return;
    ::SetFocus(left);
}

void CMainFrame::OnClose()
{
    if (!CanClose())
        return;
    AppFrameBase::OnClose();
}

bool CMainFrame::CanClose()
{
    CString message;
    // A Play alone is no reason to stay open: the user is asked, and Yes stops it. What else runs
    // (a build, a monitoring run) still refuses the close below.
    const RunningWork work = m_tree.m_hWnd ? m_tree.Work() : RunningWork{};
    if (work.replaying && !work.building && !work.monitoring) {
        const HWND frame = m_hWnd;
        const bool stop = AfxMessageBox(kStopPlayClosePrompt, MB_YESNO | MB_ICONQUESTION) == IDYES;
        // the question's loop may have ended the frame
        if (!::IsWindow(frame) || !stop)
            return false;
        if (m_tree.m_hWnd)
            m_tree.StopScriptTest();
    }
    if (m_tree.m_hWnd && !CanCloseNow(m_tree.Work(), &message)) {
        AfxMessageBox(message, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // the bars first: whatever the projects' save answers, the look the user left is kept
    SaveCommandBars(kCommandBarsProfile);
    CXTPDockingPaneLayout layout(&m_paneManager);
    m_paneManager.CopyLayoutTo(&layout);
    layout.SaveToProfile(kLayoutName);
    if (!m_tree.m_hWnd || m_tree.SaveProjects())
        return true;
    return AfxMessageBox(kSaveFailedClosePrompt, MB_YESNO | MB_ICONWARNING) == IDYES;
}
