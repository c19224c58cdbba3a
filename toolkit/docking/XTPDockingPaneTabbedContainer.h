#pragma once
// The tabbed container is the window that shows panes: one or more panes as tabs, the selected
// pane's client window in its client area and a caption with buttons above or beside it. It is
// the only container that holds panes directly.
#include "toolkit/docking/XTPDockingPaneBase.h"
#include "toolkit/docking/XTPTabManager.h"
#include "framework/window/Wnd.h"

#include <vector>

class CXTPDockingPaneTabbedContainer : public CWnd, public CXTPDockingPaneBaseContainer, public CXTPTabManager {
public:
    explicit CXTPDockingPaneTabbedContainer(CXTPDockingPaneLayout* layout);
    ~CXTPDockingPaneTabbedContainer() override;

    virtual void SelectPane(CXTPDockingPane* pane, BOOL activate = TRUE, BOOL delayed = TRUE);
    virtual BOOL IsCaptionVertical() const;
    virtual BOOL IsTabsVisible() const;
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
    CXTPDockingPane* GetSelectedPane() const override { return m_pSelectedPane; }
    BOOL IsActive() const override { return m_bActive; }
    void Invalidate() override;

    using CXTPDockingPaneBase::GetLayout;
    using CXTPDockingPaneBase::IsActive;
    // Tab strip operations.
    void Reposition() override;
    CXTPTabPaintManager* GetPaintManager() const override;
    void RedrawControl(const RECT* rc, BOOL bAnimate) override;
    BOOL DrawIcon(CDC* pDC, CPoint pt, CXTPTabManagerItem* item, BOOL bDraw, CSize& szIcon) const override;

    void Init(CXTPDockingPane* pane, CWnd* site);
    void AddPane(CXTPDockingPane* pane, BOOL select = TRUE);
    CString GetTitle() const;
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

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDown(CPoint point);
    void OnMouseMoveInside(CPoint point);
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
};
