#pragma once
// A pane the user pins away leaves the docked tree and shows as a tab on a thin panel along one
// edge of the frame's client area. Each panel keeps one tab group per tabbed container it holds;
// pointing at a tab (or clicking it) slides a window out of the panel edge that shows the pane's
// container, and the window slides back in when the mouse has been away for a while.
#include "toolkit/docking/XTPDockingPaneBase.h"
#include "toolkit/docking/XTPTabManager.h"
#include "framework/window/MiniFrame.h"
#include "framework/window/OleDropTarget.h"
#include "framework/window/Wnd.h"

#include <memory>
#include <vector>

class CXTPDockingPaneAutoHideWnd;
class CXTPDockingPaneTabbedContainer;

class CXTPDockingPaneAutoHidePanel : public CWnd, public CXTPDockingPaneBaseContainer, public CXTPTabManager {
public:
    class CAutoHidePanelTabManagersArray;

    // One tab per pane of one tabbed container of the panel; the panel lays the groups out.
    class CAutoHidePanelTabManager : public CXTPTabManager {
    public:
        explicit CAutoHidePanelTabManager(CAutoHidePanelTabManagersArray* owner);

        CXTPTabPaintManager* GetPaintManager() const override;
        void RedrawControl(const RECT* rc, BOOL bAnimate) override;
        BOOL DrawIcon(CDC* pDC, CPoint pt, CXTPTabManagerItem* item, BOOL bDraw, CSize& szIcon) const override;
        int GetPosition() const override;
        void Reposition() override {}

        CXTPDockingPaneTabbedContainer* m_pContainer = nullptr;    // not owned: the container it shows
        CRect m_rcManager;                                         // where the group lies in the panel
        CAutoHidePanelTabManagersArray* m_pOwner;                  // not owned
    };

    // Owns its groups: they go when the array is emptied or destroyed.
    class CAutoHidePanelTabManagersArray {
    public:
        explicit CAutoHidePanelTabManagersArray(CXTPDockingPaneAutoHidePanel* panel) : m_pPanel(panel) {}
        CAutoHidePanelTabManagersArray(const CAutoHidePanelTabManagersArray&) = delete;
        CAutoHidePanelTabManagersArray& operator=(const CAutoHidePanelTabManagersArray&) = delete;
        ~CAutoHidePanelTabManagersArray() { RemoveAll(); }

        void RemoveAll();
        CAutoHidePanelTabManager* Add();
        int GetSize() const { return static_cast<int>(m_groups.size()); }
        CAutoHidePanelTabManager* GetAt(int index) const { return m_groups[static_cast<size_t>(index)]; }
        CXTPDockingPaneAutoHidePanel* GetPanel() const { return m_pPanel; }

    private:
        std::vector<CAutoHidePanelTabManager*> m_groups;    // owned
        CXTPDockingPaneAutoHidePanel* m_pPanel;              // not owned
    };

    // An OLE drag resting over a tab slides its pane out; nothing is ever dropped here.
    class CPanelDropTarget : public COleDropTarget {
    public:
        explicit CPanelDropTarget(CXTPDockingPaneAutoHidePanel* panel) : m_pPanel(panel) {}
        DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
        void OnDragLeave(CWnd* pWnd) override;

        DWORD m_dwHoverStarted = 0;
        CPoint m_ptLast = CPoint(-1, -1);
        CXTPDockingPaneAutoHidePanel* m_pPanel;    // not owned
    };

    explicit CXTPDockingPaneAutoHidePanel(CXTPDockingPaneLayout* layout);
    ~CXTPDockingPaneAutoHidePanel() override;

    // Node operations.
    HWND GetPaneHwnd() const override { return m_hWnd; }
    void Refresh(BOOL reposition) override;
    void RemovePane(CXTPDockingPaneBase* child) override;
    void Copy(CXTPDockingPaneBase* source, CXTPPaneToPaneMap* map, DWORD flags) override;
    // Its side and its tab groups by number; loading takes only tab groups that are not placed
    // yet and makes the panel its layout's panel of that side, one panel per side.
    BOOL DoPropExchange(CXTPPropExchange* px) override;
    void OnChildContainerChanged(CXTPDockingPaneBase* child) override;
    BOOL IsCaptionButtonVisible(CXTPDockingPaneCaptionButton*) const override { return TRUE; }
    void Release() override { InternalRelease(); }
    // (the node's Invalidate, not the window's of the same name)
    using CXTPDockingPaneBase::Invalidate;

    using CXTPDockingPaneBase::GetLayout;
    // Tab strip operations (the panel's own strip holds no tabs, only the two scroll buttons).
    void Reposition() override;
    int GetItemsLength() const override { return m_nItemsLength; }
    CXTPTabPaintManager* GetPaintManager() const override;
    void RedrawControl(const RECT* rc, BOOL bAnimate) override;
    BOOL DrawIcon(CDC* pDC, CPoint pt, CXTPTabManagerItem* item, BOOL bDraw, CSize& szIcon) const override;
    int GetPosition() const override;

    // 0 left, 1 right, 2 top, 3 bottom: the frame side the panel lies on.
    int GetDirection() const { return m_direction; }
    void SetDirection(int direction) { m_direction = direction; }
    // Appends container, which from now on shows as a tab group here.
    void AddContainer(CXTPDockingPaneTabbedContainer* container);
    void ShowSlideOut(CXTPDockingPane* pane, BOOL activate = TRUE);
    void CloseSlideOut(BOOL delayed = FALSE);
    CXTPDockingPane* HitTestPane(CPoint point) const;
    int GetPanelSize() const;
    void RepositionPanel(CDC* pDC, CRect rect);
    // Takes the panel's strip off rect (the frame's remaining client area); with a deferred
    // position handle in params the window moves there.
    void OnSizeParentPanel(CWnd* site, CRect& rect, AFX_SIZEPARENTPARAMS* params);
    void DrawPanel(CDC* pDC, CRect rect);
    CXTPDockingPaneAutoHideWnd* GetActiveWnd() const { return m_pActiveWnd; }
    CPanelDropTarget* GetDropTarget() const { return m_pDropTarget; }
    const CAutoHidePanelTabManagersArray& GetTabGroups() const { return m_lstTabManagers; }
    CRect GetPanelRect() const { return m_rcFrameRect; }
    // Whether the window that is out shows pane.
    BOOL IsPaneShown(const CXTPDockingPane* pane) const;
    // The frame is the active top-level window.
    BOOL IsSiteActive() const;

    CXTPDockingPaneAutoHideWnd* m_pActiveWnd = nullptr;    // not owned: the window that is out

protected:
    friend class CXTPDockingPaneAutoHideWnd;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL CreatePanelWindow(CWnd* site);
    void OnMouseMovePanel(CPoint point, BOOL track);
    void OnMouseHoverPanel(CPoint point);
    void OnLButtonDownPanel(CPoint point);
    void OnRButtonUpPanel(CPoint point);
    CXTPDockingPane* HitTestPaneWithItem(CPoint point, CXTPTabManagerItem** item) const;
    // Lays the groups out one after the other from start; answers where the next would begin.
    int LayoutGroups(CDC* pDC, CRect rect, int start, int gap);

    int m_direction = 0;
    CAutoHidePanelTabManagersArray m_lstTabManagers;
    CPanelDropTarget* m_pDropTarget;    // owned
    int m_nItemsLength = 0;
    CRect m_rcFrameRect;
};

// The window that slides out of a panel and holds the pane's tabbed container while it is out.
class CXTPDockingPaneAutoHideWnd : public CMiniFrameWnd {
public:
    CXTPDockingPaneAutoHideWnd(CXTPDockingPaneAutoHidePanel* panel, CXTPDockingPaneTabbedContainer* container);
    ~CXTPDockingPaneAutoHideWnd() override;

    // Starts the slide out: lays the container out in the window and shows it. The layout
    // reaches the owner; hold the window across it.
    void Open();
    void SetAnimationStep();
    // Hides the window, gives the container back to the frame and lets the window end.
    void Close();
    void GetMinMaxInfo(LPMINMAXINFO info, BOOL withSplitter) const;
    // The room the splitter edge may move in (screen coordinates); FALSE when there is none.
    BOOL GetSplitterLimits(CRect& limits, CRect& splitter) const;
    void RecalcLayout(BOOL notify = TRUE) override;
    void PostNcDestroy() override;
    // The mouse and focus check of the check timer: keeps the window out while the pointer is
    // over it or the panel, or its pane has the focus, and counts down to sliding in otherwise.
    void CheckMouse();
    // Hands the container back to the frame (hidden) and forgets it.
    void ReturnContainer();

    CXTPDockingPaneTabbedContainer* GetContainer() const { return m_pContainer; }
    CXTPDockingPaneAutoHidePanel* GetPanel() const { return m_pPanel; }
    BOOL IsSlidingIn() const { return m_bSlidingIn; }
    CRect GetFullRect() const { return m_rcFull; }

    CXTPDockingPaneTabbedContainer* m_pContainer;    // not owned
    CXTPDockingPaneAutoHidePanel* m_pPanel;          // not owned; null once the panel is gone
    // The manager, or null once it is gone: an owner may end it while it answers this window's
    // notifications, and this window may outlive it by a few messages.
    CXTPDockingPaneManager* GetManager() const { return m_pManagerAlive && *m_pManagerAlive ? m_pManager : nullptr; }

    CXTPDockingPaneManager* m_pManager;              // not owned: reached through GetManager
    std::shared_ptr<bool> m_pManagerAlive;
    int m_direction = 0;
    BOOL m_bVertical = FALSE;
    BOOL m_bOpened = FALSE;    // laid out only once Open has begun
    int m_nStep = 0;
    int m_nStepsCount = 1;
    CRect m_rcFull;    // fully out, in the site's client coordinates
    BOOL m_bSlidingIn = FALSE;
    BOOL m_bResizing = FALSE;
    int m_nCloseCountdown = 6;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimerSlide(UINT_PTR id);
    BOOL IsCurrent() const;
    CRect GetDockingArea() const;
    // The panel's side as the screen shows it (left and right swap under a right-to-left frame).
    int ScreenDirection() const;
    void OnSplitterDrag(CPoint point);
    void ApplySplitterPosition(int position);
    void OnPaintSlide(CDC* pDC);
};
