#pragma once
// CMainFrame: the program's only top-level window. It carries the command bars (the menu bar and
// the "Standard" toolbar, kept between runs under "CommandBars"), the status bar ("Ready" and the
// command prompts), and a static splitter: the packages tree beside the main
// view, and below both the output list, whose row starts collapsed. It enables the commands by the
// tree's selection, hands Delete and Enter (the accelerators) to the panel that has the focus,
// passes WM_CONTEXTMENU on to the tree, and takes the two output messages of the worker threads.
//
// Closing is refused while a worker runs; otherwise the bars are saved, then the tree saves the
// package list, and when that fails the user may stay.

#include "app/AppBases.h"
#include "app/OutputList.h"
#include "app/ProjectsTree.h"

class CtarnwickView;

class CMainFrame : public AppFrameBase {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    // The output list pane (pane id 4001 in the layout the toolkit will keep).
    static constexpr UINT kOutputPaneId = 4001;
    // The packages tree pane.
    static constexpr UINT kTreePaneId = 4000;
    // The tree column's first width and the output row's height when it opens, in pixels.
    static constexpr int kTreeWidth = 200;
    static constexpr int kOutputHeight = 120;

    // What the tree is made with (parent, host and id are the frame's); set before the frame is
    // created to use another list or data file.
    ProjectsTreeArgs& TreeArgs() { return m_treeArgs; }
    CProjectsTree& Tree() { return m_tree; }
    COutputList& OutputList() { return m_output; }
    CtarnwickView* MainView() const { return m_view; }
    AppStatusBar& StatusBar() { return m_statusBar; }
    // Opens the output row (when it is collapsed) without changing its contents.
    void ShowOutputWindow();
    bool IsOutputWindowOpen() const;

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
    void OnContextMenu(CWnd* pWnd, CPoint point);
    LRESULT OnOutputMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnAppendOutput(WPARAM wParam, LPARAM lParam);

    void OnNewProject();
    void OnOpenProject();
    void OnOpenInExplorer();
    // The command bars make a control for a menu item: the "&Actions" placeholder becomes the
    // package actions menu (also when the tree's context menu shows that submenu).
    LRESULT OnCreateControl(WPARAM wParam, LPARAM lParam);
    void OnDeleteItem();
    void OnViewOutput();
    void OnViewStartPage();
    void OnEmptyCommand() {}
    void OnInstalledPrograms();
    void OnMonitorSettings();
    void OnUpdateDeleteItem(CCmdUI* pCmdUI);
    void OnUpdateBuildPackage(CCmdUI* pCmdUI);
    void OnBuildPackage();

private:
    // The menu bar, the "Standard" toolbar with its icons, the theme and the saved state.
    bool CreateBars();
    // Refuses while a worker runs; then saves; a failed save asks whether to close anyway.
    bool CanClose();

    ProjectsTreeArgs m_treeArgs;
    AppStatusBar m_statusBar;
    AppSplitterWnd m_outerSplitter;    // rows: the work area, the output list
    AppSplitterWnd m_innerSplitter;    // columns: the tree, the view
    // Both draw the toolkit's flat one-pixel frame in place of the system's client edge.
    CXTPOfficeBorder<COutputList, 1> m_output;
    CXTPOfficeBorder<CProjectsTree, 1> m_tree;
    CtarnwickView* m_view = nullptr;   // not owned: a view deletes itself

    DECLARE_MESSAGE_MAP()
};
