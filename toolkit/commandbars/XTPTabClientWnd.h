#pragma once
// Document tabs for an MDI frame. CXTPTabClientWnd subclasses the frame's MDI client window and
// shows one tab per MDI child. The tabs live in groups (workspaces) laid out side by side or
// stacked, with a splitter between neighbours; each child window is placed over its group's
// document area, the selected one on top. With grouping on, a tab dragged inside its strip swaps
// places with the tabs it passes, dropped on another group's strip moves there, and dropped near a
// group's right or lower edge splits off a new group; anywhere else in the client it offers a
// menu of the group commands.
//
// A single workspace can also live on a toolbar as CXTPControlTabWorkspace. A control that no
// client has bound (made by class name or from saved state) behaves as a plain button.
//
// Everything runs on the user-interface thread that owns the frame. The reorder drag is a nested
// GetMessage loop under mouse capture; while it runs, messages it dispatches may close documents,
// so groups emptied meanwhile are removed only once the drag is over. While the drag frame shows,
// the desktop is locked against updates and the frame is drawn by inversion (each draw erases the
// last one), so it is always erased and the desktop always unlocked before the drag returns, also
// when the loop meets WM_QUIT.
#include "toolkit/commandbars/XTPControlButton.h"
#include "toolkit/docking/XTPTabManager.h"
#include "toolkit/foundation/XTPHookManager.h"
#include "framework/window/Wnd.h"

#include <memory>
#include <vector>

class CMDIFrameWnd;
class CXTPCommandBars;
class CXTPTabPaintManager;
class CXTPMarkupContext;

// The drop menu's cancel item (the group commands 9155 to 9158 are in XTPControlExt.h).
constexpr int XTP_ID_WORKSPACE_CANCEL = 9159;
// The new-document tab's command when the program sets none (the framework's File New).
constexpr int XTP_ID_WORKSPACE_NEWDOCUMENT = 0xE100;

// Drop kinds of a dragged tab.
enum XTPTabClientDropKind {
    xtpTabClientDropNone = 0,
    xtpTabClientDropMenu = 1,
    xtpTabClientDropIntoGroup = 2,
    xtpTabClientDropNewGroupBelow = 3,
    xtpTabClientDropNewGroupRight = 4,
};

class CXTPTabClientWnd : public CWnd, public CXTPTabManagerAtom {
public:
    // One tab group: a strip bound to the client, which answers the strip's questions.
    class CWorkspace : public CXTPTabManager {
    public:
        CWorkspace() = default;
        ~CWorkspace() override = default;

        void Reposition() override;
        HICON GetItemIcon(const CXTPTabManagerItem* item) const override;
        COLORREF GetItemColor(const CXTPTabManagerItem* item) const override;
        CString GetItemTooltip(const CXTPTabManagerItem* item) const override;
        void SetSelectedItem(CXTPTabManagerItem* item) override;
        CXTPTabPaintManager* GetPaintManager() const override;
        void RedrawControl(const RECT* rc, BOOL bAnimate) override;
        BOOL IsReorderAllowed() const override;
        void SetReorderAllowed(BOOL allowed) override;
        BOOL IsDrawStaticFrame() const override;
        BOOL DrawIcon(CDC* pDC, CPoint pt, CXTPTabManagerItem* item, BOOL bDraw, CSize& szIcon) const override;
        BOOL DrawParentBackground(CDC* pDC, CRect rc) override;
        CXTPMarkupContext* GetMarkupContext() const override;
        void OnItemClick(CXTPTabManagerItem* item) override;
        BOOL OnBeforeItemClick(CXTPTabManagerItem* item) override;
        void TrackReorder(HWND hwnd, CPoint point, CXTPTabManagerItem* item) override;
        void OnNavigateButtonClick(CXTPTabManagerNavigateButton* button) override;
        BOOL IsMouseLocked() const override;

        // The window that shows the strip.
        virtual CWnd* GetHostWindow() const;
        virtual void RequestLayout() {}
        // Appends the new-document tab once, when the client shows one.
        virtual void CreateNewItem();

        // The first tab whose data is the window, else null (the new-document tab holds none).
        CXTPTabManagerItem* FindItem(HWND window) const;
        CXTPTabManagerItem* GetNewItem() const { return m_pNewItem; }
        // Whether the item is one of this strip's tabs (a dispatched message may remove it).
        BOOL HoldsItem(const CXTPTabManagerItem* item) const { return item && item->GetTabManager() == this; }
        // Number of document tabs (the new-document tab left out).
        int GetDocumentCount() const;

        CXTPTabClientWnd* m_pTabClientWnd = nullptr;    // not owned; null until bound
        double m_dSize = 100.0;                          // extent along the split direction
        CXTPTabManagerItem* m_pNewItem = nullptr;        // not owned (held by the strip)

    protected:
        friend class CXTPTabClientWnd;
        // The swap of two tabs of the strip by position.
        void SwapItems(int first, int second);
    };

    CXTPTabClientWnd();
    ~CXTPTabClientWnd() override;

    // Takes over the frame's MDI client: subclasses it, makes the first group and a tab for every
    // child there is. FALSE when the frame has no MDI client or this client is attached already.
    [[nodiscard]] BOOL Attach(CMDIFrameWnd* frame, BOOL enableGroups = FALSE);
    // Gives the MDI client back (the children keep where they are).
    void Detach();

    // ---- the tab client's own operations ----
    virtual void UpdateContents();
    virtual CXTPCommandBars* GetCommandBars() const;
    // -1: the strip's own colour.
    virtual COLORREF GetItemColor(const CXTPTabManagerItem* item) const;
    virtual HICON GetItemIcon(const CXTPTabManagerItem* item) const;
    virtual CString GetItemTooltip(const CXTPTabManagerItem* item) const;
    virtual CWorkspace* AddWorkspace(int index);
    virtual BOOL OnBeforeItemClick(CXTPTabManagerItem* item);
    // Lays all groups out and places the children.
    void Reposition() override;

    void ActivateMDIChild(HWND child);
    HWND MDIGetActive() const;
    int GetWorkspaceCount() const { return static_cast<int>(m_arrWorkspace.size()); }
    CWorkspace* GetWorkspace(int index) const;
    int FindWorkspaceIndex(const CWorkspace* workspace) const;
    CXTPTabManagerItem* FindItem(HWND window) const;
    void SetActiveWorkspace(CWorkspace* workspace);
    CWorkspace* GetActiveWorkspace() const { return m_pActiveWorkspace; }
    CPoint ScreenToWorkspace(CPoint point) const;
    void OnMouseMove(UINT flags, CPoint point);
    void UpdateWorkspaceSizes();
    void UpdateDropTarget(int x, int y, CXTPTabManagerItem* item);
    void BeginDragFrame();
    void DrawDragFrame(BOOL erase);
    void EndDragFrame();
    void ShowDropMenu(CPoint point);
    BOOL IsActionAvailable(int commandId, CXTPTabManagerItem** item = nullptr) const;
    void MoveItemToWorkspace(CXTPTabManagerItem* item, CWorkspace* target, int kind);
    void Refresh(BOOL recalcFrame = FALSE);
    // Runs one of the group commands 9155 to 9158 on the active document; FALSE when it is not
    // available.
    BOOL ExecuteAction(int commandId);

    // ---- options ----
    CXTPTabPaintManager* GetPaintManager() const { return m_pPaintManager; }
    void SetPaintTheme(int theme) { m_nPaintTheme = theme; }
    int GetPaintTheme() const { return m_nPaintTheme; }
    BOOL IsGroupingEnabled() const { return m_bEnableGroups; }
    BOOL IsStacked() const { return m_bHorizSplitting; }
    void SetStacked(BOOL stacked);
    int GetSplitterWidth() const { return m_nSplitterSize; }
    void ShowNewDocumentTab(BOOL show, int commandId = XTP_ID_WORKSPACE_NEWDOCUMENT);
    CMDIFrameWnd* GetFrame() const { return m_pFrame; }
    // The command bars whose images and popups the client uses; by default the frame's own when
    // it is a command-bar site.
    void SetCommandBars(CXTPCommandBars* commandBars) { m_pCommandBars = commandBars; }
    CWorkspace* GetDropTarget() const { return m_pDropTarget; }
    int GetDropKind() const { return m_nDropKind; }
    BOOL IsDragFrameShowing() const { return m_hDragDC != nullptr; }
    // The group that shows its tabs on a toolbar control, when one does.
    CWorkspace* GetControlWorkspace() const { return m_pControlWorkspace; }
    // Binds a tab-workspace control to this client: it shows the single group's tabs.
    void BindControlWorkspace(CWorkspace* workspace);
    void UnbindControlWorkspace();

    // The splitter between group index and index + 1 (client coordinates); empty when none.
    CRect GetSplitterRect(int index) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PaintClient(CDC* pDC);
    // Drops groups that hold no document (never the last one, never during a drag).
    void RemoveEmptyWorkspaces();
    void DeleteWorkspace(CWorkspace* workspace);
    // The splitter under a client point, or -1.
    int HitTestSplitter(CPoint point) const;
    void TrackSplitter(int index, CPoint point);
    BOOL IsChildOfClient(HWND window) const;

    // Sees the frame's commands: the group commands the drop menu and the actions placeholder send.
    class CFrameHook : public CXTPHookManagerHookAble {
    public:
        explicit CFrameHook(CXTPTabClientWnd* client) : m_pClient(client) {}
        int OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override;
        CXTPTabClientWnd* m_pClient;    // not owned
    };

    // ---- fields, in order (the groups and the control share the first four) ----
    BOOL m_bUserAction = FALSE;                         // a click on the control's tabs
    BOOL m_bUserAction2 = FALSE;                        // the same, also held during a group move
    BOOL m_bDelayLayout = FALSE;                        // a relayout was asked for while locked
    BOOL m_bLockUpdate = FALSE;                         // groups neither redraw nor lay out the client
    std::vector<CWorkspace*> m_arrWorkspace;            // owned, first to last
    CWorkspace* m_pControlWorkspace = nullptr;          // not owned (the control's)
    BOOL m_bControlHosted = FALSE;
    CMDIFrameWnd* m_pFrame = nullptr;                   // not owned
    BOOL m_bRefreshing = FALSE;
    CXTPTabPaintManager* m_pPaintManager = nullptr;     // owned
    int m_nPaintTheme = 0;
    CWorkspace* m_pActiveWorkspace = nullptr;           // not owned
    BOOL m_bHorizSplitting = FALSE;
    HCURSOR m_hCursorDrop = nullptr;                    // shared system cursor
    HCURSOR m_hCursorNoDrop = nullptr;                  // shared system cursor
    BOOL m_bEnableGroups = FALSE;
    BOOL m_bAllowReorder = TRUE;
    int m_nSplitterSize = 4;
    CXTPMarkupContext* m_pMarkupContext = nullptr;      // not owned
    BOOL m_bShowNewDocumentTab = FALSE;
    int m_nNewDocumentCommand = XTP_ID_WORKSPACE_NEWDOCUMENT;
    CRect m_rcDragFrame;
    CWorkspace* m_pDropTarget = nullptr;                // not owned
    int m_nDropKind = xtpTabClientDropNone;
    CRect m_rcLastDragFrame;                            // screen coordinates
    CSize m_szLastDragFrame;
    HDC m_hDragDC = nullptr;                            // the desktop's, released by EndDragFrame
    CXTPCommandBars* m_pCommandBars = nullptr;          // not owned
    int m_nReorderDepth = 0;                            // reorder drags running
    // False once this object is destroyed: a reorder drag's loop may dispatch the close of the
    // frame, which may delete this client with it (or leave it for a later frame).
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
    CFrameHook m_frameHook{this};
    BOOL m_bHooked = FALSE;

    friend class CWorkspace;
    friend class CXTPControlTabWorkspace;
};

// A single group's tabs shown on a toolbar. Unbound it is a plain button.
class CXTPControlTabWorkspace : public CXTPControlButton {
    DECLARE_SERIAL(CXTPControlTabWorkspace)
public:
    // The control's own group: it redraws and lays out through the bar that holds the control.
    class CControlWorkspace : public CXTPTabClientWnd::CWorkspace {
    public:
        explicit CControlWorkspace(CXTPControlTabWorkspace* control) : m_pControl(control) {}
        CXTPTabPaintManager* GetPaintManager() const override;
        void RedrawControl(const RECT* rc, BOOL bAnimate) override;
        int GetPosition() const override;
        CWnd* GetHostWindow() const override;
        void RequestLayout() override;
        CXTPControlTabWorkspace* m_pControl;    // not owned: the owner
    };

    CXTPControlTabWorkspace();
    ~CXTPControlTabWorkspace() override;

    void SetRect(int left, int top, int right, int bottom) override;
    CSize Measure(CDC* dc) override;
    void Draw(CDC* dc) override;
    void OnClick(BOOL keyboard = FALSE, CPoint point = CPoint(0, 0)) override;
    void OnMouseMove(CPoint point) override;
    void OnRemoved() override;
    INT_PTR OnToolHitTest(CPoint point, tagTOOLINFOW* toolInfo) const override;
    CXTPControl* Clone(BOOL recursive = FALSE) override;

    CXTPTabClientWnd::CWorkspace* GetWorkspace() { return &m_workspace; }
    BOOL IsBound() const { return m_workspace.m_pTabClientWnd != nullptr; }

    CControlWorkspace m_workspace;
    BOOL m_bDirty = FALSE;    // the strip must be laid out again at the next SetRect
};
