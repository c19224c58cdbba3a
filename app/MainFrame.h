#pragma once
// CMainFrame: the program's only top-level window. It carries the command bars (the menu bar and
// the "Standard" toolbar, kept between runs under "CommandBars"), the status bar ("Ready" and the
// command prompts), and two docking panes around the main view: pane 4000 with the packages tree
// docked at the left, and pane 4001 with the output list at the bottom, which on a first start
// (no saved "NormalLayout") waits as a collapsed tab in the bottom auto-hide panel. A pane's window
// is made when the pane manager first asks for it (OnDockingPaneNotify). The frame enables the
// commands by the tree's selection, hands Delete and Enter (the accelerators) to the panel that
// has the focus, passes WM_CONTEXTMENU on to the tree, and takes the two output messages of the
// worker threads.
//
// Closing is refused while a worker runs; otherwise the bars and the pane layout are saved, then
// the tree saves the package list, and when that fails the user may stay.

#include "app/AppBases.h"
#include "app/MainPanes.h"
#include "app/OutputList.h"
#include "app/ProjectsTree.h"

#include "toolkit/docking/XTPDockingPaneManager.h"

class CtarnwickView;

class CMainFrame : public AppFrameBase {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    // The tree pane's first width and the output pane's first height, in pixels.
    static constexpr int kTreeWidth = 200;
    static constexpr int kOutputHeight = 120;
    // The docking theme of the panes (the Visual Studio 2005 look).
    static constexpr int kPaneTheme = 9;
    // The output list's control id: its pane's.
    static constexpr UINT kOutputListId = kOutputPaneId;
    // Where the pane layout is kept, under "DockingPaneLayouts".
    static constexpr const wchar_t* kLayoutName = L"NormalLayout";

    // What the tree is made with (parent, host and id are the frame's); set before the frame is
    // created to use another list or data file.
    ProjectsTreeArgs& TreeArgs() { return m_treeArgs; }
    CProjectsTree& Tree() { return m_tree; }
    COutputList& OutputList() { return m_output; }
    CtarnwickView* MainView() const { return m_view; }
    AppStatusBar& StatusBar() { return m_statusBar; }
    CXTPDockingPaneManager& PaneManager() { return m_paneManager; }
    // Shows the output pane (sliding it out when it is auto-hidden) and, unless a modal dialog
    // runs, activates it; its contents do not change.
    void ShowOutputWindow();
    // What a worker's line does first: shows the output as ShowOutputWindow does, but leaves the
    // focus in a box the user is typing in.
    void ShowOutputForLine();

    // The profile name of the saved command bars.
    static constexpr const wchar_t* kCommandBarsProfile = L"CommandBars";

    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    // The caption is the product's, set once at start-up: neither the document's name nor a change
    // of the active view (a panel's tree taking the focus) rebuilds it.
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    BOOL OnCreateClient(LPCREATESTRUCTW lpcs, CCreateContext* pContext) override;
    int OnCreate(LPCREATESTRUCTW lpcs);
    void OnClose();
    // Leaving the front, the frame remembers which of its windows had the focus; coming back, the
    // focus returns there rather than to the view, so what the user types next lands in the box
    // they left.
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    void OnContextMenu(CWnd* pWnd, CPoint point);
    LRESULT OnClearOutput(WPARAM wParam, LPARAM lParam);
    LRESULT OnAppendOutput(WPARAM wParam, LPARAM lParam);
    // A pane is about to show its window for the first time (code 1): the tree or the list is
    // made when missing and attached. Answers 1 for that code, 0 for the others.
    LRESULT OnDockingPaneNotify(WPARAM code, LPARAM lParam);
    // The output list's line heights (it asks the frame, where it was made).
    void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);

    void OnNewProject();
    void OnOpenProject();
    void OnOpenInExplorer();
    // The command bars make a control for a menu item: the "&Actions" placeholder becomes the
    // package actions menu (also when the tree's context menu shows that submenu).
    LRESULT OnCreateControl(WPARAM wParam, LPARAM lParam);
    void OnDeleteItem();
    void OnViewOutput();
    void OnViewStartPage();
    // The toolbar's "Add new MSI Package" button (32776): enabled, and it does nothing.
    void EmptyHandler() {}
    void OnInstalledPrograms();
    void OnMonitorSettings();
    void OnUpdateDeleteItem(CCmdUI* pCmdUI);
    void OnUpdateBuildPackage(CCmdUI* pCmdUI);
    void OnBuildPackage();

private:
    // The menu bar, the "Standard" toolbar with its icons, the theme and the saved state.
    bool CreateBars();
    // The pane manager, the two panes and the saved layout (or the first start's arrangement).
    bool CreatePanes();
    // The panes' windows, made once each as children of the frame; false when making failed.
    bool CreateTreeWindow();
    bool CreateOutputWindow();
    // Refuses while a worker runs; then saves; a failed save asks whether to close anyway.
    bool CanClose();

    ProjectsTreeArgs m_treeArgs;
    // Destroyed in reverse: the tree first, then the list, the manager and the status bar.
    AppStatusBar m_statusBar;
    CXTPDockingPaneManager m_paneManager;
    // Both draw the toolkit's flat one-pixel frame in place of the system's client edge.
    CXTPOfficeBorder<COutputList, 1> m_output;
    CXTPOfficeBorder<CProjectsTree, 1> m_tree;
    CtarnwickView* m_view = nullptr;   // not owned: a view deletes itself
    HWND m_focusLeft = nullptr;        // not owned: the focused window when the frame left the front

    DECLARE_MESSAGE_MAP()
};
