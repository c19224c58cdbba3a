#pragma once
// A splitter container arranges its children side by side (horizontal) or stacked and shares its
// length among them: the child holding the client container takes the slack, the others keep
// their docking sizes within their limits. A splitter window lies over each gap between two
// neighbouring non-empty children and moves length from one to the other when dragged.
#include "toolkit/docking/XTPDockingPaneBase.h"
#include "framework/window/Wnd.h"

#include <vector>

class CXTPDockingPaneSplitterContainer;

class CXTPDockingPaneSplitterWnd : public CWnd {
public:
    CXTPDockingPaneSplitterWnd() = default;
    ~CXTPDockingPaneSplitterWnd() override;

    BOOL Create(CXTPDockingPaneSplitterContainer* container, CXTPDockingPaneBase* before,
                CXTPDockingPaneBase* after);
    // A strip of the client margin: no container, no cursor, never dragged.
    BOOL CreateMargin(CXTPDockingPaneManager* manager, BOOL horizontal);
    BOOL IsHorizontal() const { return m_bHorizontal; }
    CXTPDockingPaneSplitterContainer* GetContainer() const { return m_pContainer; }
    CXTPDockingPaneBase* GetBefore() const { return m_pFirst; }
    CXTPDockingPaneBase* GetAfter() const { return m_pSecond; }

    // The range the bar's left (top) edge may take in screen coordinates; FALSE when the two
    // neighbours can neither give nor take length.
    BOOL GetTrackingLimits(int& low, int& high) const;
    // New docking sizes of the two neighbours for the bar's left (top) edge at position.
    void SetSplitterPosition(int position);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDown(CPoint point);
    void TrackLive(const CRect& start, CPoint pointer, int low, int high);
    CRect GetUnionRect() const;

    CXTPDockingPaneSplitterContainer* m_pContainer = nullptr;    // not owned
    CXTPDockingPaneBase* m_pFirst = nullptr;                      // not owned
    CXTPDockingPaneBase* m_pSecond = nullptr;                     // not owned
    CXTPDockingPaneManager* m_pManager = nullptr;                 // not owned
    HCURSOR m_hCursor = nullptr;                                  // shared, not owned
    BOOL m_bHorizontal = FALSE;
};

class CXTPDockingPaneSplitterContainer : public CCmdTarget, public CXTPDockingPaneBaseContainer {
public:
    explicit CXTPDockingPaneSplitterContainer(CXTPDockingPaneLayout* layout);
    ~CXTPDockingPaneSplitterContainer() override;

    virtual CXTPDockingPaneSplitterWnd* CreateSplitterWnd() { return new CXTPDockingPaneSplitterWnd(); }

    void GetMinMaxInfo(LPMINMAXINFO info) const override;
    void OnSizeParent(CWnd* parent, CRect rect, AFX_SIZEPARENTPARAMS* params) override;
    void SetDockingSite(CWnd* site) override { m_pDockingSite = site; }
    void OnChildContainerChanged(CXTPDockingPaneBase* child) override;
    void OnParentContainerChanged(CXTPDockingPaneBase* parent) override;
    void Copy(CXTPDockingPaneBase* source, CXTPPaneToPaneMap* map, DWORD flags) override;
    // Its orientation and its children by number; loading takes only tab groups, splitters and
    // the client container that are not placed yet.
    BOOL DoPropExchange(CXTPPropExchange* px) override;
    void RemovePane(CXTPDockingPaneBase* child) override;
    void Release() override { InternalRelease(); }

    void Init(CXTPDockingPaneBase* child, BOOL horizontal, CWnd* site);
    void Insert(CXTPDockingPaneBase* child, CXTPDockingPaneBase* neighbour, BOOL after);
    void Replace(CXTPDockingPaneBase* oldChild, CXTPDockingPaneBase* newChild);
    void UpdateSplitters();
    BOOL IsHorizontal() const { return m_bHorizontal; }
    void SetHorizontal(BOOL horizontal) { m_bHorizontal = horizontal; }
    const std::vector<CXTPDockingPaneSplitterWnd*>& GetSplitters() const { return m_lstSpliters; }

    // Shares rect's length among children by their scratch lengths (a positive value a share, a
    // negative one a fixed length); total gets the sum of the shares left, available the length
    // they divide (the shares' sum is wide: a splitter may hold many children). With apply the
    // client child's docking size follows. Ends whatever limits the children report.
    static void Distribute(CXTPDockingPaneManager* manager, const CXTPDockingPaneBaseList& children, CRect rect,
                           BOOL horizontal, BOOL apply, long long& total, int& available);
    // The rectangle target would get if children were laid out in rect (no docking size changes).
    static CRect CalcChildRect(CXTPDockingPaneManager* manager, BOOL horizontal,
                               const CXTPDockingPaneBaseList& children, CRect rect, CXTPDockingPaneBase* target);
    // Splitter size and the gap added on both sides of a bar when captions are shown.
    // Where pane would land (screen coordinates) if inserted here beside neighbour: after it for
    // direction right or bottom, before it otherwise.
    CRect GetInsertRect(CXTPDockingPaneBase* pane, int direction, CXTPDockingPaneBase* neighbour);
    // Where pane would land (screen coordinates) if neighbour's place were split between the
    // two: side by side for left and right, stacked otherwise.
    static CRect GetSplitRect(CXTPDockingPaneBase* neighbour, CXTPDockingPaneBase* pane, int direction);
    static int GetSplitterSize(CXTPDockingPaneManager* manager);
    static int GetSplitterIndent(CXTPDockingPaneManager* manager);

protected:
    // Walks the distributed children from p; calls place for each child rectangle and bar end.
    template <class Place>
    static void WalkChildren(CXTPDockingPaneManager* manager, const CXTPDockingPaneBaseList& children, CRect rect,
                             BOOL horizontal, long long total, int available, Place place);
    CXTPDockingPaneBaseList NonEmptyChildren() const;
    void DestroySplitters();
    void RecalcFrameLayout();

    std::vector<CXTPDockingPaneSplitterWnd*> m_lstSpliters;    // owned
    BOOL m_bHorizontal = FALSE;
    BOOL m_bRecalcLayout = FALSE;    // in layout: guards the distribution against re-entry
};
