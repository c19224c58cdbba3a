#pragma once
// A floating window: a small top-level frame owned by the manager's frame that holds one splitter
// container (its top container), which holds the tab groups of the floating panes. It uses the
// system's tool-window frame, or, with the manager's themed floating frames, draws its own frame
// and caption through the docking paint manager with close, pin and menu buttons. The pin puts
// the window into collapse mode: it shrinks to its caption while the mouse stays away and grows
// back when the mouse passes over the caption. Inactive floating windows may be translucent.
//
// The layout owns the object (one reference); the window lives while the top container holds
// panes and is made again at the remembered rectangle when panes come back to it.
#include "toolkit/docking/XTPDockingPaneBase.h"
#include "toolkit/docking/XTPDockingPaneCollapseSteps.h"
#include "framework/window/MiniFrame.h"

class CXTPDockingPaneSplitterContainer;

class CXTPDockingPaneMiniWnd : public CMiniFrameWnd, public CXTPDockingPaneBase {
public:
    explicit CXTPDockingPaneMiniWnd(CXTPDockingPaneLayout* layout);
    ~CXTPDockingPaneMiniWnd() override;

    // Base operations.
    void Invalidate() override;
    void FindPane(XTPDockingPaneType type, CXTPDockingPaneBaseList* list) override;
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

    // Puts object (a pane, which gets a tab group of its own, or a container) into this window
    // at rect (screen), making the window when it has none.
    // The window's virtual operations after the mini frame's, in slot order: Init, Create,
    // OnCaptionButtonClick, OnCaptionButtonDown, UpdateTransparency.
    virtual void Init(CXTPDockingPaneBase* object, CRect rect);
    virtual BOOL Create(CRect rect);
    virtual void OnCaptionButtonClick(CXTPDockingPaneCaptionButton* button);
    // TRUE when the press was handled here (the menu button), without a click loop.
    virtual BOOL OnCaptionButtonDown(CXTPDockingPaneCaptionButton* button);
    virtual void UpdateTransparency();
    // The manager's themed-frames option changed: the frame switches between drawn and system.
    void OnThemedFramesChanged();

    // ---- Collapse to caption ----
    // Shows a collapsed window at full size, when the owner agrees.
    void Expand();
    // Turns collapse mode on. keepExpanded leaves the window at full size for now (it shrinks
    // after the usual wait); otherwise it shrinks at once unless the owner refuses.
    void Collapse(BOOL keepExpanded);
    void ToggleCollapsed();
    // Sizes the window for m_nStep of m_nStepsCount, never below its caption.
    void SetCollapsedHeight(BOOL activate);
    BOOL IsCollapsed() const { return m_bCollapsed; }
    BOOL IsExpanded() const { return m_bExpanded; }
    int GetExpandedHeight() const { return m_nExpandedHeight; }
    // The selected pane of the single tab group inside; none with more groups or none.
    CXTPDockingPane* GetSelectedPane() const;
    // Whether the window holds the focus.
    BOOL IsActive() const { return m_bActive; }
    // Asks the owner about action for every pane inside; TRUE when one cancelled it.
    BOOL NotifyActionForPanes(int action);

    CXTPDockingPaneSplitterContainer* GetTopContainer() const { return m_pTopContainer; }
    void SetTopContainer(CXTPDockingPaneSplitterContainer* top);
    BOOL IsThemed() const;
    // Height of the drawn caption strip (the paint manager's caption height).
    int GetCaptionHeight() const;
    // The frame's layout: the top container fills the client area.
    void RecalcLayout(BOOL notify = TRUE) override;
    // Tips of the drawn caption's buttons: point and the tool's rectangle in client coordinates
    // (the caption lies above the client area, at negative y).
    INT_PTR OnToolHitTest(CPoint point, tagTOOLINFOW* ti) const override;

    // Show the pin on floating windows (every window of the process).
    static int m_bShowPinButton;

    CXTPDockingPaneSplitterContainer* m_pTopContainer = nullptr;    // not owned (a node of the layout)
    BOOL m_bCloseEnabled = TRUE;    // some pane may close
    int m_nExpandedHeight = 0;
    int m_nStepsCount = 1;
    int m_nStep = 0;               // steps * current height / expanded height
    int m_nCountdown = 0;          // checks left before the window shrinks
    BOOL m_bCollapsed = FALSE;     // collapse mode on
    BOOL m_bExpanded = FALSE;      // in collapse mode, shown full size
    BOOL m_bCollapsing = FALSE;    // the shrinking animation runs
    BOOL m_bDelayInvalidate = FALSE;    // panes changed: Refresh at the next idle message
    BOOL m_bActive = FALSE;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnNcHitTest(CPoint point);
    void OnNcPaint();
    void OnNcMouseMove(UINT hit, CPoint point);
    BOOL OnNcLButtonDown(UINT hit, CPoint point);
    // A press on the caption: the drag context moves the window's content; FALSE leaves the
    // press to the system.
    BOOL StartCaptionDrag(CPoint point);
    void OnNcLButtonDblClk(UINT hit);
    void OnClose();
    void OnContextMenu(CPoint point);
    void OnTimer(UINT_PTR id);
    void OnGetMinMaxInfo(LPMINMAXINFO info);
    // Moves every node inside to this window (docking site, window parent).
    void HostContent();
    // pt (screen) in window coordinates, mirrored under a right-to-left layout.
    CPoint ScreenToWindowPoint(CPoint point) const;
    CXTPDockingPaneCaptionButton* HitTestCaptionButton(CPoint windowPoint) const;
    void RedrawFrame();
    // Hands a mouse message to the manager's tooltip context; moves over the drawn caption go as
    // client moves, the only moves a tip window follows.
    void RelayToToolTips(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL HasFocusInside() const;
    // Collapse to caption: the steps run through these.
    friend struct dockingcollapse::Steps<CXTPDockingPaneMiniWnd>;
    void SizeForStep(BOOL activate) { SetCollapsedHeight(activate); }
    // The window leaves its full size: its height comes back on expanding, and on entering
    // collapse mode its place is also what the layout remembers.
    void OnCollapseFromFullSize(BOOL enteringCollapseMode);

    BOOL m_bInRecalc = FALSE;
    BOOL m_bInRefresh = FALSE;
};
