#pragma once
// A side panel lies over the frame's view against one of its four edges without taking room from
// the docked layout. It holds one tab group, draws its own caption with close and pin buttons,
// can be sized on the edges that face away from the frame's edge, and, pinned off, shrinks to its
// caption strip while the mouse stays away and grows back when the mouse rests on it.
//
// Panels on the same edge share it: the frame layout keeps them from overlapping, the panel that
// came last in the layout's object list keeping its place and pushing the others aside, and all
// of them shrinking in proportion when together they are longer than the edge.
//
// The layout owns the object (one reference); the window lives while the panel holds panes.
#include "toolkit/docking/XTPDockingPaneBase.h"
#include "toolkit/docking/XTPDockingPaneCollapseSteps.h"
#include "framework/window/MiniFrame.h"

#include <vector>

class CXTPDockingPaneTabbedContainer;

class CXTPDockingPaneSidePanel : public CMiniFrameWnd, public CXTPDockingPaneBaseContainer {
public:
    // One panel's place along its edge while the panels of that edge are laid out. Position and
    // length run along the edge (from the docking area's start), depth across it.
    struct SidePanelRecord {
        int position = 0;
        int length = 0;
        int index = 0;    // place in the edge's group, which follows the layout's object list
        int depth = 0;
        CXTPDockingPaneSidePanel* panel = nullptr;    // not owned
        int End() const { return position + length; }
    };

    explicit CXTPDockingPaneSidePanel(CXTPDockingPaneLayout* layout);
    ~CXTPDockingPaneSidePanel() override;

    // Base operations.
    void Invalidate() override;
    void GetMinMaxInfo(LPMINMAXINFO info) const override;
    HWND GetPaneHwnd() const override { return m_hWnd; }
    void Refresh(BOOL reposition) override;
    void OnFocusChanged() override;
    void OnChildContainerChanged(CXTPDockingPaneBase* child) override;
    BOOL DoPropExchange(CXTPPropExchange* px) override;
    void Copy(CXTPDockingPaneBase* source, CXTPPaneToPaneMap* map, DWORD flags) override;
    void RemovePane(CXTPDockingPaneBase* container) override;
    BOOL IsCaptionButtonVisible(CXTPDockingPaneCaptionButton* button) const override;
    void Release() override;
    void CreateContainer() override;

    // Puts the panes of object (a pane or a container) into a new tab group of this panel at
    // direction, with rect relative to the docking area. FALSE, with nothing moved, when the
    // object holds no panes or no window could be made.
    BOOL Init(CXTPDockingPaneBase* object, int direction, CRect rect);
    // Moves the panel (rect relative to the docking area) and gives it priority on its edge.
    void SetPanelPosition(int direction, CRect rect);
    void AddContainer(CXTPDockingPaneBase* container);
    CXTPDockingPaneTabbedContainer* GetContainer() const;
    // The tab group's selected pane; none without a group.
    CXTPDockingPane* GetSelectedPane() const;
    // Whether the panel's tab group holds the focus.
    BOOL IsActive() const { return m_bActive; }
    CString GetTitle() const;
    // Thickness of the caption strip across the edge, with its margin.
    int GetCaptionSize() const;
    int GetDirection() const { return m_direction; }
    int GetOrder() const { return m_nOrder; }
    // Whether the panel runs along a horizontal edge (top or bottom).
    BOOL IsHorizontalEdge() const { return m_direction == 2 || m_direction == 3; }

    // ---- Collapse to caption ----
    // Shows a collapsed panel at full depth, when the owner agrees.
    void Expand();
    // Turns collapse mode on. keepExpanded leaves the panel at full depth for now (it shrinks
    // after the usual wait); otherwise it shrinks at once unless the owner refuses.
    void Collapse(BOOL keepExpanded);
    void TogglePin();
    // Sizes the panel for m_nStep of m_nStepsCount, never below its caption.
    void SetCollapsedSize(BOOL activate);
    BOOL IsCollapsed() const { return m_bCollapsed; }
    BOOL IsExpanded() const { return m_bExpanded; }

    // Places the panel at its record inside area (site client coordinates).
    void PlacePanel(const SidePanelRecord& record, CRect area);
    // Lays out every side panel of the manager's layout over area (the docking area in the
    // site's client coordinates, already shrunk by the side-docking inset).
    static void RepositionSidePanels(CXTPDockingPaneManager* manager, CWnd* site, CRect area);
    // The records of one edge after the layout passes, in position order; area length is the
    // room along the edge. Exposed for the frame layout and for checks of the passes.
    static void ArrangeRecords(std::vector<SidePanelRecord>& records, int areaLength);

    void RecalcLayout(BOOL notify = TRUE) override;
    // Tips: a caption button's name over the button.
    INT_PTR OnToolHitTest(CPoint point, tagTOOLINFOW* ti) const override;

    int m_direction = 3;        // 0 left, 1 right, 2 top, 3 bottom edge
    int m_nOrder = 0;           // rank on its edge after the last layout
    int m_nStepsCount = 1;
    int m_nStep = 0;               // steps * current depth / full depth
    int m_nCountdown = 0;          // checks left before the panel shrinks
    BOOL m_bCollapsed = FALSE;     // collapse mode on (pinned off)
    BOOL m_bExpanded = FALSE;      // in collapse mode, shown full size
    BOOL m_bCollapsing = FALSE;    // the shrinking animation runs
    BOOL m_bActive = FALSE;
    BOOL m_bInLayout = FALSE;
    // m_rcWindow (the base rectangle) holds the panel's full rectangle relative to the docking
    // area; m_rcArea is that area as the last layout found it (site client coordinates).
    CRect m_rcArea;
    int m_nFullDepth = 0;       // depth of the panel at full size, as last placed

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL CreatePanelWindow();
    void OnPaint();
    LRESULT OnNcHitTest(CPoint screen);
    // Runs the sizing loop for hit (a sizing code) from the screen point start.
    void TrackSize(UINT hit, CPoint start);
    void OnLButtonDown(CPoint point);
    void OnLButtonDblClk(CPoint point);
    void OnRButtonUp(CPoint point);
    void OnMouseMove(CPoint point);
    void OnTimer(UINT_PTR id);
    void OnCaptionButtonClick(CXTPDockingPaneCaptionButton* button);
    void ClosePanes();
    CRect GetCaptionRect() const;
    CXTPDockingPaneCaptionButton* HitTestCaptionButton(CPoint point) const;
    BOOL HasFocusInside() const;
    // Collapse to caption (pinned off): the steps run through these.
    friend struct dockingcollapse::Steps<CXTPDockingPaneSidePanel>;
    void SizeForStep(BOOL activate) { SetCollapsedSize(activate); }
    void OnCollapseFromFullSize(BOOL) {}
    void PlaceContainer();
    // Asks the owner about action for every pane inside; TRUE when one cancelled it.
    BOOL NotifyPanes(int action) { return NotifyActionForPanes(action); }
    void StopCollapsing();

    BOOL m_bTrackingLeave = FALSE;
};
