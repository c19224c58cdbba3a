#include "toolkit/docking/XTPDockingPaneLayout.h"

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPaneMiniWnd.h"
#include "toolkit/docking/XTPDockingPaneSplitterContainer.h"

CXTPDockingPaneLayout::CXTPDockingPaneLayout(CXTPDockingPaneManager* manager) : m_pManager(manager)
{
    if (!manager)
        return;
    m_pClient = manager->CreatePaneObject(xtpPaneTypeClient, this);
    CXTPDockingPaneBase* top = manager->CreatePaneObject(xtpPaneTypeSplitterContainer, this);
    if (m_pClient && top) {
        static_cast<CXTPDockingPaneSplitterContainer*>(top)->Init(m_pClient, TRUE, manager->GetSite());
        m_pTopContainer = top;
    }
}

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
    for (CXTPDockingPaneSplitterWnd*& margin : m_wndMargins) {
        delete margin;
        margin = nullptr;
    }
}

BOOL CXTPDockingPaneLayout::IsValid() const
{
    return m_pTopContainer && m_pClient && m_pClient->GetType() == xtpPaneTypeClient && m_pManager;
}

CXTPDockingPaneSplitterContainer* CXTPDockingPaneLayout::GetTopContainer() const
{
    return static_cast<CXTPDockingPaneSplitterContainer*>(m_pTopContainer);
}

XTP_DOCKINGPANE_INFO* CXTPDockingPaneLayout::FindPaneInfo(const CXTPDockingPane* pane)
{
    for (XTP_DOCKINGPANE_INFO& info : m_lstPanes) {
        if (info.pPane == pane)
            return &info;
    }
    return nullptr;
}

int CXTPDockingPaneLayout::GetObjectSide(CXTPDockingPaneBase* object) const
{
    for (CXTPDockingPaneBase* node = object; node;) {
        if (node->GetType() == xtpPaneTypeMiniWnd)
            return 4;
        CXTPDockingPaneBase* parent = node->GetContainer();
        if (!parent || node == m_pClient)
            return -1;
        if (parent->GetType() == xtpPaneTypeSplitterContainer && m_pClient && parent->ContainsPane(m_pClient)) {
            auto* splitter = static_cast<CXTPDockingPaneSplitterContainer*>(parent);
            const CXTPDockingPaneBaseList& children = splitter->GetPanes();
            for (CXTPDockingPaneBase* child : children) {
                if (child == node)
                    return splitter->IsHorizontal() ? 0 : 2;    // before the client's branch
                if (child->ContainsPane(m_pClient))
                    return splitter->IsHorizontal() ? 1 : 3;
            }
        }
        node = parent;
    }
    return -1;
}

void CXTPDockingPaneLayout::RecalcLayout(CWnd* frame, CRect rect, AFX_SIZEPARENTPARAMS* params)
{
    const int margin = m_pManager ? m_pManager->m_nClientMargin : 0;
    if (params && params->hDWP) {
        if (margin == 0) {
            for (CXTPDockingPaneSplitterWnd*& strip : m_wndMargins) {
                delete strip;
                strip = nullptr;
            }
        } else {
            const CRect strips[4] = {
                CRect(rect.left, rect.top, rect.left + margin, rect.bottom),
                CRect(rect.right - margin, rect.top, rect.right, rect.bottom),
                CRect(rect.left + margin, rect.top, rect.right - margin, rect.top + margin),
                CRect(rect.left + margin, rect.bottom - margin, rect.right - margin, rect.bottom),
            };
            for (int i = 0; i < 4; ++i) {
                if (!m_wndMargins[i]) {
                    m_wndMargins[i] = new CXTPDockingPaneSplitterWnd();
                    m_wndMargins[i]->CreateMargin(m_pManager, i >= 2);
                }
                if (HWND window = m_wndMargins[i]->GetSafeHwnd()) {
                    ::SetWindowPos(window, HWND_TOP, strips[i].left, strips[i].top, strips[i].Width(),
                                   strips[i].Height(), SWP_NOACTIVATE);
                    ::InvalidateRect(window, nullptr, FALSE);
                }
            }
        }
    }
    rect.DeflateRect(margin, margin);
    if (m_pClient)
        m_pClient->OnSizeParent(frame, rect, params);
    if (m_pTopContainer)
        m_pTopContainer->OnSizeParent(frame, rect, params);
}

// ---- Normalize ------------------------------------------------------------------------------

#include <algorithm>
#include <set>

void CXTPDockingPaneLayout::Normalize()
{
    // Tab groups in use: where a pane is now and where its toggles would take it back. The last
    // holder does not count; a group kept only by it is forgotten below instead.
    std::set<CXTPDockingPaneBase*> used;
    for (const XTP_DOCKINGPANE_INFO& info : m_lstPanes) {
        used.insert(info.pFloatingHolder);
        used.insert(info.pDockingHolder);
        used.insert(info.pPane->GetContainer());
    }
    auto drop = [this](CXTPDockingPaneBase* node) {
        if (CXTPDockingPaneBase* parent = node->GetContainer())
            parent->RemovePane(node);
        m_lstObjects.erase(std::find(m_lstObjects.begin(), m_lstObjects.end(), node));
        for (XTP_DOCKINGPANE_INFO& info : m_lstPanes) {
            if (info.pLastHolder == node)
                info.pLastHolder = nullptr;
        }
        node->Release();
    };
    for (bool dropped = true; dropped;) {
        dropped = false;
        // A copy: dropping edits the list, and a dropped node is never met again in it.
        const CXTPDockingPaneBaseList objects = m_lstObjects;
        for (CXTPDockingPaneBase* node : objects) {
            if (node == m_pTopContainer || node == m_pClient)
                continue;
            if (node->GetType() == xtpPaneTypeTabbedContainer) {
                const auto* group = static_cast<CXTPDockingPaneBaseContainer*>(node);
                // A group that still holds panes is never dropped, record or not.
                if (used.count(node) || !group->GetPanes().empty())
                    continue;
                drop(node);
                dropped = true;
            } else if (node->GetType() == xtpPaneTypeMiniWnd) {
                // A floating window whose content went elsewhere has nothing left to show.
                if (static_cast<CXTPDockingPaneMiniWnd*>(node)->GetTopContainer())
                    continue;
                drop(node);
                dropped = true;
            } else if (node->GetType() == xtpPaneTypeSplitterContainer) {
                auto* splitter = static_cast<CXTPDockingPaneSplitterContainer*>(node);
                const CXTPDockingPaneBaseList& children = splitter->GetPanes();
                if (children.empty()) {
                    drop(node);
                    dropped = true;
                    continue;
                }
                CXTPDockingPaneBase* parent = splitter->GetContainer();
                if (children.size() != 1 || !parent || parent->GetType() != xtpPaneTypeSplitterContainer)
                    continue;
                auto* outer = static_cast<CXTPDockingPaneSplitterContainer*>(parent);
                if (outer->GetPanes().size() != 1)
                    continue;
                // A lone child of a lone child: its own child takes its place in the outer one.
                CXTPDockingPaneBase* child = children.front();
                splitter->m_lstPanes.clear();
                splitter->UpdateSplitters();
                outer->Replace(splitter, child);
                child->OnParentContainerChanged(outer);
                splitter->SetParentContainer(nullptr);
                drop(node);
                dropped = true;
            }
        }
    }
}
