#pragma once
// A pane layout owns every node of one arrangement of panes (the object list) and remembers, for
// each pane, the holders it was last floating, docked and shown in (the pane-info list).
#include "toolkit/docking/XTPDockingPaneBase.h"

#include <vector>

// Where a pane lives and lived: its holders when floating, when docked and the last one.
class CXTPDockingPaneAutoHidePanel;
class CXTPDockingPaneSplitterContainer;
class CXTPDockingPaneSplitterWnd;

struct XTP_DOCKINGPANE_INFO {
    CXTPDockingPane* pPane = nullptr;                 // not owned
    CXTPDockingPaneBase* pFloatingHolder = nullptr;   // not owned
    CXTPDockingPaneBase* pDockingHolder = nullptr;    // not owned
    CXTPDockingPaneBase* pLastHolder = nullptr;       // not owned
};
using CXTPDockingPaneInfoList = std::vector<XTP_DOCKINGPANE_INFO>;

class CXTPDockingPaneLayout : public CCmdTarget {
public:
    explicit CXTPDockingPaneLayout(CXTPDockingPaneManager* manager);
    ~CXTPDockingPaneLayout() override;
    CXTPDockingPaneLayout(const CXTPDockingPaneLayout&) = delete;
    CXTPDockingPaneLayout& operator=(const CXTPDockingPaneLayout&) = delete;

    // Forgets top and client and releases every node; the layout is empty afterwards.
    void Free();
    BOOL IsValid() const;
    CXTPDockingPaneManager* GetManager() const { return m_pManager; }

    void AddObject(CXTPDockingPaneBase* node) { m_lstObjects.push_back(node); }
    const CXTPDockingPaneBaseList& GetObjects() const { return m_lstObjects; }
    CXTPDockingPaneInfoList& GetPaneList() { return m_lstPanes; }
    XTP_DOCKINGPANE_INFO* FindPaneInfo(const CXTPDockingPane* pane);
    // 0 left, 1 right, 2 top, 3 bottom of the client area, 4 floating, -1 none.
    int GetObjectSide(CXTPDockingPaneBase* object) const;
    // Moves a pane or a tabbed container into the auto-hide panel of its side (made when missing);
    // panes that may not hide stay where they are.
    void HideToAutoHide(CXTPDockingPaneBase* object);
    // Lays out the frame's remaining client rectangle: the client margin, then the docked tree.
    // params->rect ends as the client container's rectangle, where the frame puts its view.
    void RecalcLayout(CWnd* frame, CRect rect, AFX_SIZEPARENTPARAMS* params);
    CXTPDockingPaneSplitterContainer* GetTopContainer() const;
    // Drops what docking left behind: tab groups nobody is in or remembers, splitters without
    // children, and a splitter that is the lone child of a lone-child splitter; repeats until a
    // pass drops nothing. The top container and the client container always stay.
    void Normalize();

    CXTPDockingPaneBase* m_pTopContainer = nullptr;      // not owned (in the object list)
    CXTPDockingPaneBase* m_pClient = nullptr;            // not owned (in the object list)
    BOOL m_bUserLayout = TRUE;    // detached: made by the application, its containers make no windows
    // The auto-hide panels by side (left, right, top, bottom); null until a pane is hidden there.
    CXTPDockingPaneAutoHidePanel* m_wndPanels[4] = {};    // not owned (in the object list)

protected:
    CXTPDockingPaneManager* m_pManager;    // not owned
    CXTPDockingPaneBaseList m_lstObjects;  // each holds one reference taken by this layout
    CXTPDockingPaneInfoList m_lstPanes;
    CXTPDockingPaneSplitterWnd* m_wndMargins[4] = {};    // owned: left, right, top, bottom
};
