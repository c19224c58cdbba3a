#pragma once
// The tabbed container is the window that shows panes: one or more panes as tabs, the selected
// pane's client window in its client area and a caption with buttons above or beside it. It is
// the only container that holds panes directly.
#include "toolkit/docking/XTPDockingPaneBase.h"
#include "toolkit/docking/XTPTabManager.h"
#include "toolkit/foundation/XTPAccessible.h"
#include "framework/window/OleDropTarget.h"
#include "framework/window/Wnd.h"

#include <memory>
#include <vector>

class CXTPDockingPaneTabbedContainer : public CWnd,
                                       public CXTPDockingPaneBaseContainer,
                                       public CXTPTabManager,
                                       public CXTPAccessible {
public:
    // An OLE drag held over a tab selects that tab, so the user can drop onto a pane that is not
    // in front. Answers DROPEFFECT_NONE: the container itself takes no data.
    class CContainerDropTarget : public COleDropTarget {
    public:
        explicit CContainerDropTarget(CXTPDockingPaneTabbedContainer* container) : m_pContainer(container) {}
        DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
        // One drag-over at point (client coordinates) at tick count now.
        void Hover(CPoint point, DWORD now);

        CXTPDockingPaneTabbedContainer* m_pContainer;    // not owned: the container owns this
        DWORD m_dwHoverStart = 0;                        // (DWORD)-1: select at the next drag-over
        CPoint m_ptLast = CPoint(-1, -1);
    };

    explicit CXTPDockingPaneTabbedContainer(CXTPDockingPaneLayout* layout);
    ~CXTPDockingPaneTabbedContainer() override;

    virtual void SelectPane(CXTPDockingPane* pane, BOOL activate = TRUE, BOOL delayed = TRUE);
    virtual BOOL IsCaptionVertical() const;
    virtual BOOL IsTabsVisible() const;
    // A press on the caption at the screen point: drags the container while the button is held.
    virtual void StartCaptionDrag(CPoint point);
    // Whether a drag at the screen point would attach to this group: over its caption strip
    // (the caption, or without one the docking site's part before rect) or its tab strip. rect
    // (screen, the group's) comes back with the strips taken off.
    virtual BOOL IsAttachTarget(CRect& rect, CPoint point) const;
    virtual void OnCaptionButtonClick(CXTPDockingPaneCaptionButton* button);
    virtual void UpdateTabs();

    // Base operations.
    BOOL IsHidden() const override;
    HWND GetPaneHwnd() const override { return m_hWnd; }
    void Refresh(BOOL reposition) override;
    void OnSizeParent(CWnd* parent, CRect rect, AFX_SIZEPARENTPARAMS* params) override;
    void OnFocusChanged() override;
    void SetDockingSite(CWnd* site) override { m_pDockingSite = site; }
    void OnChildContainerChanged(CXTPDockingPaneBase* child) override;
    void OnParentContainerChanged(CXTPDockingPaneBase* parent) override;
    void Copy(CXTPDockingPaneBase* source, CXTPPaneToPaneMap* map, DWORD flags) override;
    // Its panes by number in tab order, the selected one and, from schema 33 on, the maximised
    // state; loading takes only panes that are not placed yet.
    BOOL DoPropExchange(CXTPPropExchange* px) override;
    void RemovePane(CXTPDockingPaneBase* child) override;
    BOOL IsCaptionButtonVisible(CXTPDockingPaneCaptionButton* button) const override;
    void Release() override { InternalRelease(); }
    void CreateContainer() override;
    void GetMinMaxInfo(LPMINMAXINFO info) const override;
    // The selected pane's limits with the caption and tab strip around them (a group shown
    // out of its auto-hide panel shows that pane only).
    void GetSelectedPaneMinMaxInfo(LPMINMAXINFO info) const;
    // (the node's Invalidate, not the window's of the same name)
    using CXTPDockingPaneBase::Invalidate;
    CXTPDockingPane* GetSelectedPane() const { return m_pSelectedPane; }
    // Whether the group holds the focused pane (the tab manager's own flag is another).
    BOOL IsActive() const { return m_bActive; }

    using CXTPDockingPaneBase::GetLayout;
    // Tab strip operations.
    void Reposition() override;
    CXTPTabPaintManager* GetPaintManager() const override;
    void RedrawControl(const RECT* rc, BOOL bAnimate) override;
    BOOL DrawIcon(CDC* pDC, CPoint pt, CXTPTabManagerItem* item, BOOL bDraw, CSize& szIcon) const override;
    // A tab's close button closes that tab's pane, asking the owner first (actions 2 and 3).
    void OnNavigateButtonClick(CXTPTabManagerNavigateButton* button) override;

    void Init(CXTPDockingPane* pane, CWnd* site);
    void AddPane(CXTPDockingPane* pane, BOOL select = TRUE);
    // Moves source's panes here as tabs, except those whose options share a bit with keep, which
    // stay behind. Nothing is activated on the way; the pane source had selected is selected
    // here, and source keeps a selected tab when panes stay.
    void MovePanesFrom(CXTPDockingPaneTabbedContainer* source, DWORD keep);
    CString GetTitle() const;
    // Shows pane, one of this group's: slid out of the auto-hide panel that holds the group,
    // otherwise selected (delayed), and a collapsed floating window or side panel holding the
    // group grows back. The manager's ShowPane shows placed panes through here.
    void ShowPane(CXTPDockingPane* pane, BOOL activate);
    // -2 on the caption, the index of the tab under point, else -1 (client coordinates).
    int HitTest(CPoint point) const;
    BOOL IsCaptionVisible() const;
    void SetShowCaption(BOOL show);
    BOOL CanMaximize() const;
    void Maximize();
    void Restore();
    BOOL IsMaximized() const { return m_bMaximized; }
    BOOL IsSiblingMaximized() const;
    // Before hiding into an auto-hide panel: the docking size along the frame edge becomes the
    // current size, for the container and its panes.
    void NormalizeDockingSize();
    // Asks the owner (action 2), closes the pane and reports it (action 3); panes that may not
    // close are left alone.
    void CloseTabPane(CXTPDockingPane* pane);
    CXTPDockingPane* GetItemPane(int index) const;
    // Moves the strip's registration to paint (null: registered nowhere), so that option changes
    // of a theme reach only live strips and never one that died or belongs to an old theme.
    void AttachTabPaintManager(CXTPTabPaintManager* paint);
    CContainerDropTarget* GetDropTarget() const { return m_pDropTarget.get(); }

    // Accessibility: child 1 the selected pane's window, 2 .. 1 + n the panes in tab order, then
    // the caption buttons as simple elements.
    HRESULT get_accParent(IDispatch** parent) override;
    HRESULT get_accChildCount(long* count) override;
    HRESULT get_accChild(VARIANT childId, IDispatch** child) override;
    HRESULT get_accName(VARIANT childId, BSTR* name) override;
    HRESULT get_accRole(VARIANT childId, VARIANT* role) override;
    HRESULT get_accState(VARIANT childId, VARIANT* state) override;
    HRESULT get_accDefaultAction(VARIANT childId, BSTR* action) override;
    HRESULT accDoDefaultAction(VARIANT childId) override;
    HRESULT accLocation(long* left, long* top, long* width, long* height, VARIANT childId) override;
    HRESULT accHitTest(long left, long top, VARIANT* child) override;
    CCmdTarget* GetCmdTarget() override { return this; }
    // Tips: a caption button's name, the tab under the point, else the selected pane's tooltip
    // over the caption.
    INT_PTR OnToolHitTest(CPoint point, tagTOOLINFOW* ti) const override;
    DECLARE_INTERFACE_MAP()
public:

protected:
    // Grows the limits by the caption and the tab strip.
    void AddFrameToLimits(LPMINMAXINFO info) const;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDown(CPoint point);
    void OnMouseMoveInside(CPoint point);
    // A dragged tab at point takes the place of the recorded tab it is over; false when over none.
    BOOL MoveTrackedTabTo(CPoint point);
    void OnRButtonDown(CPoint point);
    void OnRButtonUp(CPoint point);
    void EndTabDrag();
    void PlacePanes(CRect client, AFX_SIZEPARENTPARAMS* params);
    void SwapPanes(CXTPDockingPane* first, CXTPDockingPane* second);

    BOOL m_bActive = FALSE;
    BOOL m_bShowCaption = TRUE;
    int m_nLockReposition = 0;         // update depth: tab rebuilds in progress
    BOOL m_bForcePlacement = FALSE;
    CXTPDockingPane* m_pSelectedPane = nullptr;    // not owned
    CXTPDockingPane* m_pTrackingPane = nullptr;    // not owned: the tab being dragged in the strip
    std::vector<CRect> m_lstRects;                 // tab rectangles when the tab drag started
    BOOL m_bMaximized = FALSE;
    BOOL m_bEnsureSelectedTab = FALSE;
    CXTPTabPaintManager* m_pAttachedTabs = nullptr;    // not owned: where this strip is registered
    std::unique_ptr<CContainerDropTarget> m_pDropTarget;    // registered on the window while it lives
};
