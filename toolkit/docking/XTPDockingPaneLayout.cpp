#include "toolkit/docking/XTPDockingPaneLayout.h"

#include "toolkit/docking/XTPDockingPane.h"

CXTPDockingPaneLayout::CXTPDockingPaneLayout(CXTPDockingPaneManager* manager) : m_pManager(manager) {}

CXTPDockingPaneLayout::~CXTPDockingPaneLayout()
{
    Free();
}

void CXTPDockingPaneLayout::Free()
{
    m_pTopContainer = nullptr;
    m_pClient = nullptr;
    m_lstPanes.clear();
    // Take the list first: a node's release may run code that asks this layout for its objects.
    CXTPDockingPaneBaseList objects;
    objects.swap(m_lstObjects);
    for (CXTPDockingPaneBase* node : objects)
        node->Release();
}

BOOL CXTPDockingPaneLayout::IsValid() const
{
    return m_pTopContainer && m_pClient && m_pClient->GetType() == xtpPaneTypeClient && m_pManager;
}

XTP_DOCKINGPANE_INFO* CXTPDockingPaneLayout::FindPaneInfo(const CXTPDockingPane* pane)
{
    for (XTP_DOCKINGPANE_INFO& info : m_lstPanes) {
        if (info.pPane == pane)
            return &info;
    }
    return nullptr;
}
