#pragma once
// A pane layout owns every node of one arrangement of panes (the object list) and remembers, for
// each pane, the holders it was last floating, docked and shown in (the pane-info list).
#include "toolkit/docking/XTPDockingPaneBase.h"

#include <vector>

// Where a pane lives and lived: its holders when floating, when docked and the last one.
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

    CXTPDockingPaneBase* m_pTopContainer = nullptr;      // not owned (in the object list)
    CXTPDockingPaneBase* m_pClient = nullptr;            // not owned (in the object list)
    BOOL m_bUserLayout = TRUE;

protected:
    CXTPDockingPaneManager* m_pManager;    // not owned
    CXTPDockingPaneBaseList m_lstObjects;  // each holds one reference taken by this layout
    CXTPDockingPaneInfoList m_lstPanes;
};
