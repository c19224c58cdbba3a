#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"
#include "toolkit/docking/XTPDockingPaneContext.h"

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneAutoHidePanel.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPaneMiniWnd.h"
#include "toolkit/docking/XTPDockingPanePaintManager.h"
#include "toolkit/docking/XTPDockingPaneSidePanel.h"
#include "toolkit/docking/XTPDockingPaneSplitterContainer.h"
#include "toolkit/docking/XTPTabPaintManager.h"
#include "toolkit/foundation/XTPCmdTargetRef.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPHelpContext.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "toolkit/foundation/XTPResourceManager.h"
#include "toolkit/foundation/XTPToolTipContext.h"

#include <algorithm>

namespace {

// Holds a reference on a command target for a scope: owner notifications may close panes or
// destroy containers while they run.
using TabbedKeepAlive = CXTPCmdTargetRef<CCmdTarget>;

CPoint TabbedPointFromLParam(LPARAM lParam)
{
    return CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
}

}    // namespace

CXTPDockingPaneTabbedContainer::CXTPDockingPaneTabbedContainer(CXTPDockingPaneLayout* layout)
    : CXTPDockingPaneBaseContainer(xtpPaneTypeTabbedContainer, layout)
{
    for (int id : {XTP_IDS_DOCKINGPANE_CLOSE, XTP_IDS_DOCKINGPANE_MAXIMIZE, XTP_IDS_DOCKINGPANE_RESTORE,
                   XTP_IDS_DOCKINGPANE_AUTOHIDE, XTP_IDS_DOCKINGPANE_MENU})
        m_arrCaptionButtons.push_back(new CXTPDockingPaneCaptionButton(id, this));
}

CXTPDockingPaneTabbedContainer::~CXTPDockingPaneTabbedContainer()
{
    AttachTabPaintManager(nullptr);
    // Revoked while the window lives: the registration is given back only through it.
    if (m_pDropTarget)
        m_pDropTarget->Revoke();
    if (m_hWnd)
        DestroyWindow();
}

// ---- Children and selection ------------------------------------------------------------------

void CXTPDockingPaneTabbedContainer::Init(CXTPDockingPane* pane, CWnd* site)
{
    m_pDockingSite = site;
    m_szDocking = pane->m_szDocking;
    m_rcWindow = pane->GetPaneWindowRect();
    AddPane(pane, TRUE);
    SelectPane(pane, TRUE);
}

void CXTPDockingPaneTabbedContainer::CreateContainer()
{
    if (m_hWnd)
        return;
    CXTPDockingPaneLayout* layout = CXTPDockingPaneBase::GetLayout();
    if (!layout || layout->m_bUserLayout)
        return;
    if (m_pParentContainer)
        m_pParentContainer->CreateContainer();
    CWnd* site = m_pDockingSite;
    if (!site || !site->GetSafeHwnd())
        return;
    if (!CreateEx(0, L"XTPDockingPaneTabbedContainer", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                  CRect(0, 0, 0, 0), site, 0))
        return;
    AttachTabPaintManager(GetPaintManager());
    if (!m_pDropTarget)
        m_pDropTarget = std::make_unique<CContainerDropTarget>(this);
    // (fails quietly on a thread without OLE: the drag-over selection is then simply absent)
    m_pDropTarget->Register(this);
}

DROPEFFECT CXTPDockingPaneTabbedContainer::CContainerDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint point)
{
    Hover(point, ::GetTickCount());
    return DROPEFFECT_NONE;
}

void CXTPDockingPaneTabbedContainer::CContainerDropTarget::Hover(CPoint point, DWORD now)
{
    CXTPTabPaintManager* tabs = m_pContainer->GetPaintManager();
    const int mode = tabs ? tabs->m_nDragOverSelection : 0;
    if (mode == 0 || !m_pContainer->GetSafeHwnd())
        return;
    const DWORD fire = static_cast<DWORD>(-1);
    // Only mode 2 waits for the pointer to rest; every other mode but 0 selects at once.
    if (mode != 2 || m_dwHoverStart == fire) {
        const int hit = m_pContainer->IsTabsVisible() ? m_pContainer->HitTest(point) : -1;
        if (hit < 0) {
            m_dwHoverStart = 0;
            return;
        }
        CXTPDockingPane* pane = m_pContainer->GetItemPane(hit);
        if (pane && pane != m_pContainer->GetSelectedPane())
            m_pContainer->SelectPane(pane, FALSE, FALSE);
        return;
    }
    // The pointer must rest: every move starts the wait again.
    if (point != m_ptLast) {
        m_ptLast = point;
        m_dwHoverStart = now;
    }
    if (now - m_dwHoverStart > 300)
        m_dwHoverStart = fire;
}

void CXTPDockingPaneTabbedContainer::AttachTabPaintManager(CXTPTabPaintManager* paint)
{
    if (paint == m_pAttachedTabs)
        return;
    if (m_pAttachedTabs)
        m_pAttachedTabs->RemoveAtom(this);
    m_pAttachedTabs = paint;
    if (paint)
        paint->AddAtom(this);
}

void CXTPDockingPaneTabbedContainer::AddPane(CXTPDockingPane* pane, BOOL select)
{
    if (!m_hWnd)
        CreateContainer();
    m_lstPanes.push_back(pane);
    pane->SetParentContainer(this);
    pane->SetDockingSite(m_pDockingSite);
    m_bForcePlacement = TRUE;
    if (CXTPDockingPaneManager* manager = GetManager())
        manager->RecalcFrameLayout(this, TRUE);
    // Selecting the new tab of the active group activates its pane, and the owner hears of it
    // (and of the pane active before): it may apply another layout there or end the manager.
    CXTPDockingPaneNodeHold keepThis(this);
    SelectPane(pane, select, TRUE);
    if (!IsInOwnLayout())
        return;
    if (m_pParentContainer)
        m_pParentContainer->OnChildContainerChanged(this);
}

void CXTPDockingPaneTabbedContainer::RemovePane(CXTPDockingPaneBase* child)
{
    auto at = std::find(m_lstPanes.begin(), m_lstPanes.end(), child);
    if (at == m_lstPanes.end())
        return;
    m_lstPanes.erase(at);
    auto* pane = static_cast<CXTPDockingPane*>(child);
    if (m_pTrackingPane == pane)
        EndTabDrag();
    UpdateTabs();
    // The focus moves and the owner hears the deactivation below: an owner that applies another
    // layout there releases this container, which is then held to the end of this call and no
    // longer part of the arrangement (its window goes, and the manager is left alone).
    CXTPDockingPaneNodeHold keepThis(this);
    TabbedKeepAlive keepLayout(CXTPDockingPaneBase::GetLayout());
    pane->SetParentContainer(nullptr);
    if (m_pParentContainer)
        m_pParentContainer->OnChildContainerChanged(this);
    // An auto-hide panel closes its window out there and the owner hears it: an answer that
    // applied another layout released the window this container was in, so the manager is no
    // longer asked; the focus goes to the top window instead.
    const BOOL inLayout = IsInOwnLayout();

    if (m_lstPanes.empty()) {
        if (m_bActive) {
            // The frame, not the container's own site: a floating window or a slide-out that
            // held this group is about to hide.
            CXTPDockingPaneManager* siteManager = inLayout ? GetManager() : nullptr;
            CWnd* site = siteManager ? siteManager->GetSite() : nullptr;
            if (site && site->GetSafeHwnd())
                ::SetFocus(site->GetSafeHwnd());
            else if (HWND top = m_hWnd ? ::GetAncestor(m_hWnd, GA_ROOT) : nullptr; !inLayout && top && top != m_hWnd)
                ::SetFocus(top);
            m_bActive = FALSE;
            // The focus left with the last pane: no pane is active now. Left standing, the
            // closed or hidden pane would stay the active one, so showing it again would not
            // activate it and the keyboard hook would keep keys for a pane that has no place.
            CXTPDockingPaneManager* manager = inLayout ? GetManager() : nullptr;
            if (manager && manager->GetActivePane())
                manager->SetActivePane(FALSE, manager->GetActivePane());
        }
        AttachTabPaintManager(nullptr);
        if (m_hWnd)
            DestroyWindow();
    }
    if (!IsInOwnLayout())
        return;
    CXTPDockingPaneManager* manager = GetManager();
    m_bForcePlacement = TRUE;
    if (manager)
        manager->RecalcFrameLayout(this, TRUE);
    if (m_pSelectedPane == pane) {
        m_pSelectedPane = nullptr;
        CXTPDockingPane* next = m_lstPanes.empty() ? nullptr : static_cast<CXTPDockingPane*>(m_lstPanes.front());
        if (next)
            SelectPane(next, TRUE);
    }
}

void CXTPDockingPaneTabbedContainer::SelectPane(CXTPDockingPane* pane, BOOL activate, BOOL delayed)
{
    // Laying the selected pane out at once asks the owner for its window, and the activation
    // reaches the owner too: either answer may close or move panes, apply another layout or end
    // the manager.
    CXTPDockingPaneNodeHold keepThis(this);
    CXTPDockingPaneManager* manager = GetManager();
    if (pane != m_pSelectedPane) {
        m_pSelectedPane = pane;
        if (delayed) {
            m_bEnsureSelectedTab = TRUE;
            m_bForcePlacement = TRUE;
            if (manager)
                manager->RecalcFrameLayout(this, TRUE);
            if (m_pParentContainer) {
                m_pParentContainer->OnChildContainerChanged(this);
                // (a panel closes its window out there and the owner hears it)
                if (!IsInOwnLayout())
                    return;
            }
        } else {
            Refresh(TRUE);
            if (!IsInOwnLayout())
                return;
            for (int i = 0; i < GetItemCount(); ++i) {
                if (GetItemPane(i) == pane)
                    EnsureItemVisible(GetItem(i));
            }
        }
        if (m_hWnd)
            ::SetWindowTextW(m_hWnd, pane ? pane->GetTitle().GetString() : L"");
    }
    if (activate && pane) {
        TabbedKeepAlive keepPane(pane);
        if (m_bActive && manager)
            manager->SetActivePane(TRUE, pane);
        // The owner heard the activation and may have moved or closed the pane, or applied
        // another layout.
        if (pane->GetContainer() == this && m_hWnd && IsInOwnLayout())
            pane->SetFocus();
    }
}

CXTPDockingPane* CXTPDockingPaneTabbedContainer::GetItemPane(int index) const
{
    CXTPTabManagerItem* item = GetItem(index);
    return item ? reinterpret_cast<CXTPDockingPane*>(item->GetData()) : nullptr;
}

CString CXTPDockingPaneTabbedContainer::GetTitle() const
{
    return m_pSelectedPane ? m_pSelectedPane->GetTitle() : CString();
}

void CXTPDockingPaneTabbedContainer::ShowPane(CXTPDockingPane* pane, BOOL activate)
{
    if (!pane || pane->GetContainer() != this)
        return;
    CXTPDockingPaneBase* holder = GetContainer();
    if (holder && holder->GetType() == xtpPaneTypeAutoHidePanel) {
        static_cast<CXTPDockingPaneAutoHidePanel*>(holder)->ShowSlideOut(pane, activate);
        return;
    }
    // Selecting tells the owner, who may apply another layout or end the manager.
    CXTPDockingPaneNodeHold keepThis(this);
    CXTPDockingPaneNodeHold keepPane(pane);
    SelectPane(pane, activate, TRUE);
    if (!IsInOwnLayout() || pane->GetContainer() != this)
        return;
    // A floating window collapsed to its caption shows what it holds again.
    if (m_pDockingSite && CXTPDockingPaneBase::GetLayout()) {
        for (CXTPDockingPaneBase* node : CXTPDockingPaneBase::GetLayout()->GetObjects()) {
            if (node->GetType() == xtpPaneTypeMiniWnd && node->GetPaneHwnd() &&
                node->GetPaneHwnd() == m_pDockingSite->GetSafeHwnd()) {
                static_cast<CXTPDockingPaneMiniWnd*>(node)->Expand();
                break;
            }
        }
        if (!IsInOwnLayout() || pane->GetContainer() != this)
            return;
    }
    holder = GetContainer();
    if (holder && holder->GetType() == xtpPaneTypeSidePanel)
        static_cast<CXTPDockingPaneSidePanel*>(holder)->Expand();
}

void CXTPDockingPaneTabbedContainer::OnChildContainerChanged(CXTPDockingPaneBase*)
{
    // A pane's title or tab caption changed: its tab and the caption follow.
    UpdateTabs();
    Invalidate();
}

void CXTPDockingPaneTabbedContainer::OnParentContainerChanged(CXTPDockingPaneBase* parent)
{
    if (parent)
        m_pDockingSite = parent->GetDockingSite();
    m_bShowCaption = TRUE;
    if (parent && parent->GetType() == xtpPaneTypeAutoHidePanel && m_hWnd)
        ::ShowWindow(m_hWnd, SW_HIDE);
}

void CXTPDockingPaneTabbedContainer::Copy(CXTPDockingPaneBase* source, CXTPPaneToPaneMap* map, DWORD flags)
{
    auto* other = static_cast<CXTPDockingPaneTabbedContainer*>(source);
    CXTPDockingPaneManager* manager = GetManager();
    m_bActive = FALSE;
    m_pDockingSite = manager ? manager->GetSite() : nullptr;
    m_pSelectedPane = nullptr;
    m_pTrackingPane = nullptr;
    m_rcWindow = other->m_rcWindow;
    m_szDocking = other->m_szDocking;
    m_bShowCaption = TRUE;
    m_nLockReposition = 0;
    if (other->CXTPDockingPaneBase::GetLayout() != CXTPDockingPaneBase::GetLayout())
        m_bMaximized = other->m_bMaximized;
    if (!map) {
        MovePanesFrom(other, flags);
        return;
    }
    CXTPDockingPane* selected = nullptr;
    const CXTPDockingPaneBaseList panes = other->m_lstPanes;
    for (CXTPDockingPaneBase* node : panes) {
        auto* pane = static_cast<CXTPDockingPane*>(node);
        auto* counterpart = static_cast<CXTPDockingPane*>(pane->Clone(CXTPDockingPaneBase::GetLayout(), map, flags));
        if (!counterpart)
            continue;
        AddPane(counterpart, FALSE);
        if (pane == other->m_pSelectedPane)
            selected = counterpart;
    }
    if (selected)
        SelectPane(selected, FALSE);
}

void CXTPDockingPaneTabbedContainer::MovePanesFrom(CXTPDockingPaneTabbedContainer* source, DWORD keep)
{
    // The source's selection is noted and cleared first: taking its selected pane out would
    // otherwise select (activate and focus) each of its other panes in turn, the owner hearing
    // of every one, and the group would arrive with its last tab selected.
    CXTPDockingPane* sourceSelected = source->m_pSelectedPane;
    source->m_pSelectedPane = nullptr;
    CXTPDockingPane* selected = nullptr;
    // The last pane leaving an active source tells the owner that no pane is active, and the
    // selection below may ask it for a window: it may apply another layout there or end the
    // manager. Both groups stay alive to the end; the move stops once either left the arrangement.
    CXTPDockingPaneNodeHold keepThis(this);
    CXTPDockingPaneNodeHold keepSource(source);
    const CXTPDockingPaneBaseList panes = source->m_lstPanes;
    for (CXTPDockingPaneBase* node : panes) {
        auto* pane = static_cast<CXTPDockingPane*>(node);
        // (an answer may have taken a pane further down the list elsewhere)
        if (pane->GetContainer() != source || (pane->GetOptions() & keep))
            continue;
        TabbedKeepAlive keepPane(pane);
        source->RemovePane(pane);
        if (!IsInOwnLayout() || !pane->IsInOwnLayout() || pane->GetContainer())
            return;
        AddPane(pane, FALSE);
        if (pane == sourceSelected)
            selected = pane;
    }
    if (selected && selected->GetContainer() == this)
        SelectPane(selected, FALSE);
    // Panes that stayed behind keep a selected tab: the one selected before when it stayed.
    if (source->IsInOwnLayout() && !source->m_lstPanes.empty()) {
        const auto stayed = std::find(source->m_lstPanes.begin(), source->m_lstPanes.end(), sourceSelected);
        source->SelectPane(
            static_cast<CXTPDockingPane*>(stayed != source->m_lstPanes.end() ? *stayed : source->m_lstPanes.front()),
            FALSE);
    }
}

// ---- Questions -------------------------------------------------------------------------------

BOOL CXTPDockingPaneTabbedContainer::IsHidden() const
{
    return m_pParentContainer && m_pParentContainer->GetType() == xtpPaneTypeAutoHidePanel;
}

BOOL CXTPDockingPaneTabbedContainer::IsCaptionVisible() const
{
    CXTPDockingPanePaintManager* paint = CXTPDockingPaneBase::GetPaintManager();
    return m_bShowCaption && m_pSelectedPane && !(m_pSelectedPane->GetOptions() & xtpPaneNoCaption) && paint &&
           paint->m_bShowCaption;
}

BOOL CXTPDockingPaneTabbedContainer::IsTabsVisible() const
{
    if (!m_hWnd)
        return FALSE;
    // In a slide-out window the auto-hide panel's tabs stand for the strip.
    if (dynamic_cast<CXTPDockingPaneAutoHideWnd*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd))))
        return FALSE;
    CXTPDockingPanePaintManager* paint = CXTPDockingPaneBase::GetPaintManager();
    return m_lstPanes.size() > 1 || (paint && paint->m_bDrawSingleTab);
}

void CXTPDockingPaneTabbedContainer::NormalizeDockingSize()
{
    // The size it has now is the size it should slide out with, and come back with.
    CXTPDockingPaneManager* manager = GetManager();
    const int side = manager ? manager->GetPaneDirection(this) : -1;
    const BOOL across = side == xtpPaneDockLeft || side == xtpPaneDockRight;
    (across ? m_szDocking.cx : m_szDocking.cy) = across ? m_rcWindow.Width() : m_rcWindow.Height();
    for (CXTPDockingPaneBase* child : m_lstPanes)
        (across ? child->m_szDocking.cx : child->m_szDocking.cy) = across ? m_rcWindow.Width() : m_rcWindow.Height();
}

BOOL CXTPDockingPaneTabbedContainer::IsCaptionVertical() const
{
    CXTPDockingPaneManager* manager = GetManager();
    switch (manager ? manager->m_captionDirection : 0) {
    case 1:
        return TRUE;
    case 2: {
        const int side = manager->GetPaneDirection(const_cast<CXTPDockingPaneTabbedContainer*>(this));
        return side == xtpPaneDockTop || side == xtpPaneDockBottom;
    }
    case 3:
        return m_rcWindow.Width() > m_rcWindow.Height();
    default:
        return FALSE;
    }
}

void CXTPDockingPaneTabbedContainer::SetShowCaption(BOOL show)
{
    if (m_bShowCaption == show)
        return;
    m_bShowCaption = show;
    m_bForcePlacement = TRUE;
    if (CXTPDockingPaneManager* manager = GetManager())
        manager->RecalcFrameLayout(this, TRUE);
}

BOOL CXTPDockingPaneTabbedContainer::CanMaximize() const
{
    CXTPDockingPaneManager* manager = GetManager();
    if (!manager || !manager->m_bShowMaximizeButton || !m_pParentContainer ||
        m_pParentContainer->GetType() != xtpPaneTypeSplitterContainer)
        return FALSE;
    auto* parent = static_cast<CXTPDockingPaneSplitterContainer*>(m_pParentContainer);
    int tabbed = 0;
    for (CXTPDockingPaneBase* child : parent->GetPanes()) {
        if (child->GetType() == xtpPaneTypeClient)
            return FALSE;
        if (child->GetType() == xtpPaneTypeTabbedContainer && !child->IsEmpty())
            ++tabbed;
    }
    return tabbed > 1;
}

void CXTPDockingPaneTabbedContainer::Maximize()
{
    if (!m_pParentContainer || m_pParentContainer->GetType() != xtpPaneTypeSplitterContainer)
        return;
    auto* parent = static_cast<CXTPDockingPaneSplitterContainer*>(m_pParentContainer);
    for (CXTPDockingPaneBase* child : parent->GetPanes()) {
        if (child->GetType() == xtpPaneTypeTabbedContainer && !child->IsEmpty())
            static_cast<CXTPDockingPaneTabbedContainer*>(child)->m_bMaximized = child == this;
    }
    if (CXTPDockingPaneManager* manager = GetManager())
        manager->RecalcFrameLayout(this, FALSE);
}

void CXTPDockingPaneTabbedContainer::Restore()
{
    if (!m_pDockingSite || !m_pParentContainer)
        return;
    m_bMaximized = FALSE;
    if (CXTPDockingPaneManager* manager = GetManager())
        manager->RecalcFrameLayout(this, FALSE);
}

BOOL CXTPDockingPaneTabbedContainer::IsSiblingMaximized() const
{
    CXTPDockingPaneManager* manager = GetManager();
    if (m_bMaximized || !manager || !manager->m_bShowMaximizeButton || !m_pParentContainer ||
        m_pParentContainer->GetType() != xtpPaneTypeSplitterContainer)
        return FALSE;
    auto* parent = static_cast<CXTPDockingPaneSplitterContainer*>(m_pParentContainer);
    for (CXTPDockingPaneBase* child : parent->GetPanes()) {
        if (child != this && child->GetType() == xtpPaneTypeTabbedContainer &&
            static_cast<CXTPDockingPaneTabbedContainer*>(child)->m_bMaximized)
            return TRUE;
    }
    return FALSE;
}

BOOL CXTPDockingPaneTabbedContainer::IsCaptionButtonVisible(CXTPDockingPaneCaptionButton* button) const
{
    const DWORD options = m_pSelectedPane ? m_pSelectedPane->GetOptions() : 0;
    switch (button->GetID()) {
    case XTP_IDS_DOCKINGPANE_AUTOHIDE:
        return m_pSelectedPane && !(options & xtpPaneNoHideable) && (button->GetState() & 0x1);
    case XTP_IDS_DOCKINGPANE_CLOSE:
        return m_pSelectedPane && !(options & xtpPaneNoCloseable);
    case XTP_IDS_DOCKINGPANE_MAXIMIZE:
        return CanMaximize() && !m_bMaximized && !IsSiblingMaximized();
    case XTP_IDS_DOCKINGPANE_RESTORE:
        return CanMaximize() && m_bMaximized;
    case XTP_IDS_DOCKINGPANE_MENU:
        return m_pSelectedPane && (options & xtpPaneHasMenuButton);
    default:
        return TRUE;
    }
}

void CXTPDockingPaneTabbedContainer::GetMinMaxInfo(LPMINMAXINFO info) const
{
    CXTPDockingPaneBase::GetMinMaxInfo(info);
    if (IsEmpty())
        return;
    if (IsSiblingMaximized()) {
        const BOOL across = static_cast<CXTPDockingPaneSplitterContainer*>(m_pParentContainer)->IsHorizontal();
        (across ? info->ptMaxTrackSize.x : info->ptMaxTrackSize.y) = 0;
    } else {
        for (CXTPDockingPaneBase* child : m_lstPanes) {
            MINMAXINFO limits{};
            child->GetMinMaxInfo(&limits);
            info->ptMinTrackSize.x = std::max(info->ptMinTrackSize.x, limits.ptMinTrackSize.x);
            info->ptMinTrackSize.y = std::max(info->ptMinTrackSize.y, limits.ptMinTrackSize.y);
            info->ptMaxTrackSize.x = std::min(info->ptMaxTrackSize.x, limits.ptMaxTrackSize.x);
            info->ptMaxTrackSize.y = std::min(info->ptMaxTrackSize.y, limits.ptMaxTrackSize.y);
        }
    }
    AddFrameToLimits(info);
}

void CXTPDockingPaneTabbedContainer::GetSelectedPaneMinMaxInfo(LPMINMAXINFO info) const
{
    CXTPDockingPaneBase::GetMinMaxInfo(info);
    if (!m_pSelectedPane)
        return;
    m_pSelectedPane->GetMinMaxInfo(info);
    AddFrameToLimits(info);
}

void CXTPDockingPaneTabbedContainer::AddFrameToLimits(LPMINMAXINFO info) const
{
    // Caption and tab strip come on top of what the panes need. The strip's place is known only
    // from its last layout: measured in any other rectangle, the strip's thickness would come
    // out as the difference between the two sizes, and each layout would then demand the size of
    // the one before (a splitter flipping between two arrangements on every layout). Before the
    // strip's first layout only the caption counts.
    if (CXTPDockingPanePaintManager* paint = CXTPDockingPaneBase::GetPaintManager()) {
        const BOOL stripMeasured = IsTabsVisible() && !GetHeaderRect().IsRectEmpty() && !m_rcWindow.IsRectEmpty();
        const CRect outer = stripMeasured ? m_rcWindow : CRect(0, 0, 1000, 1000);
        CRect probe = outer;
        if (stripMeasured)
            paint->AdjustClientRect(const_cast<CXTPDockingPaneTabbedContainer*>(this), probe, FALSE);
        else
            paint->AdjustCaptionRect(this, probe);
        const LONG borderX = outer.Width() - probe.Width();
        const LONG borderY = outer.Height() - probe.Height();
        info->ptMinTrackSize.x += borderX;
        info->ptMinTrackSize.y += borderY;
        info->ptMaxTrackSize.x += borderX;
        info->ptMaxTrackSize.y += borderY;
    }
}

int CXTPDockingPaneTabbedContainer::HitTest(CPoint point) const
{
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    if (!client.PtInRect(point))
        return -1;
    if (IsCaptionVisible()) {
        CRect inside = client;
        if (CXTPDockingPanePaintManager* paint = CXTPDockingPaneBase::GetPaintManager())
            paint->AdjustCaptionRect(this, inside);
        if (!inside.PtInRect(point))
            return -2;
    }
    if (IsTabsVisible()) {
        if (CXTPTabManagerItem* item = CXTPTabManager::HitTest(point))
            return item->GetIndex();
    }
    return -1;
}

// ---- Tabs and placement ----------------------------------------------------------------------

void CXTPDockingPaneTabbedContainer::UpdateTabs()
{
    if (!m_hWnd)
        return;
    ++m_nLockReposition;
    // The strip is made anew from the panes: one item per pane, in child order, so no item can
    // outlive or misname the pane it stands for.
    DeleteAllItems();
    CXTPDockingPaneManager* manager = GetManager();
    SetCloseButtonMode(manager ? manager->m_nTabCloseButtons : 0);
    for (CXTPDockingPaneBase* node : m_lstPanes) {
        auto* pane = static_cast<CXTPDockingPane*>(node);
        CXTPTabManagerItem* item = InsertItem(GetItemCount());
        item->SetCaption(pane->GetTabCaption());
        item->SetColor(pane->GetTabColor());
        item->SetTooltip(pane->GetTitle());
        item->SetEnabled((pane->GetEnabledState() & 0x1) != 0);
        item->SetClosable(!(pane->GetOptions() & xtpPaneNoCloseable));
        item->SetData(reinterpret_cast<DWORD_PTR>(pane));
        if (pane == m_pSelectedPane)
            SetSelectedItem(item);
    }
    --m_nLockReposition;
    for (CXTPDockingPaneCaptionButton* button : m_arrCaptionButtons)
        button->m_bSelected = FALSE;
}

void CXTPDockingPaneTabbedContainer::PlacePanes(CRect client, AFX_SIZEPARENTPARAMS* params)
{
    // Showing a pane asks the owner, who may close or move panes, empty this container, apply
    // another layout or end the manager meanwhile: walk a copy, keep this container and every
    // pane of the copy alive, and stop once this container has lost its window or left its
    // layout.
    CXTPDockingPaneNodeHold keepThis(this);
    const CXTPDockingPaneBaseList panes = m_lstPanes;
    const std::vector<CXTPDockingPaneNodeHold> keepPanes(panes.begin(), panes.end());
    for (CXTPDockingPaneBase* node : panes) {
        if (!m_hWnd || !IsInOwnLayout())
            return;
        auto* pane = static_cast<CXTPDockingPane*>(node);
        if (pane->GetContainer() != this)
            continue;
        pane->OnSizeParent(m_pDockingSite, pane == m_pSelectedPane ? client : CRect(0, 0, 0, 0), params);
    }
}

void CXTPDockingPaneTabbedContainer::OnSizeParent(CWnd* parent, CRect rect, AFX_SIZEPARENTPARAMS* params)
{
    // (placing the panes reaches the owner: see PlacePanes)
    CXTPDockingPaneNodeHold keepThis(this);
    m_pDockingSite = parent;
    m_rcWindow = rect;
    if (m_hWnd && (!params || params->hDWP)) {
        CRect current;
        ::GetWindowRect(m_hWnd, &current);
        ::MapWindowPoints(HWND_DESKTOP, ::GetParent(m_hWnd), reinterpret_cast<LPPOINT>(&current), 2);
        // The frame's windows move together at the end of its layout: one repaint, not one per
        // container. Without copied bits the whole container repaints where it lands; the
        // frame's background is erased once at its paint, not after every move. The splitter
        // bars, which may reach over their neighbours' edges, are raised after the groups by
        // their splitter, and a window out of an auto-hide panel after the whole layout.
        const BOOL place = current != rect || m_bForcePlacement;
        const UINT flags = place ? SWP_NOACTIVATE | SWP_DEFERERASE | SWP_NOCOPYBITS
                                 : SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW;
        if (place) {
            // (also where the rectangle stays: a forced placement follows a change of content)
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
            m_bForcePlacement = FALSE;
        }
        if (params && params->hDWP)
            params->hDWP = ::DeferWindowPos(params->hDWP, m_hWnd, HWND_TOP, rect.left, rect.top, rect.Width(),
                                            rect.Height(), flags);
        else
            ::SetWindowPos(m_hWnd, HWND_TOP, rect.left, rect.top, rect.Width(), rect.Height(), flags);
    }
    UpdateTabs();
    if (CXTPDockingPaneCaptionButton* pin = FindCaptionButton(XTP_IDS_DOCKINGPANE_AUTOHIDE)) {
        const BOOL floating = m_pDockingSite && CXTPDockingPaneBase::GetLayout() && [&] {
            for (CXTPDockingPaneBase* node : CXTPDockingPaneBase::GetLayout()->GetObjects())
                if (node->GetType() == xtpPaneTypeMiniWnd && node->GetPaneHwnd() == m_pDockingSite->GetSafeHwnd())
                    return true;
            return false;
        }();
        pin->SetState(IsHidden() ? 3 : floating ? 0 : 1);
    }
    CRect client = rect;
    if (CXTPDockingPanePaintManager* paint = CXTPDockingPaneBase::GetPaintManager())
        paint->AdjustClientRect(this, client, TRUE);
    PlacePanes(client, params);
    if (!IsInOwnLayout())
        return;
    if (m_bEnsureSelectedTab) {
        m_bEnsureSelectedTab = FALSE;
        if (CXTPTabManagerItem* item = GetSelectedItem())
            EnsureItemVisible(item);
    }
}

void CXTPDockingPaneTabbedContainer::Refresh(BOOL reposition)
{
    if (!m_hWnd || !m_pParentContainer || m_nLockReposition > 0)
        return;
    // (placing the panes reaches the owner: see PlacePanes)
    CXTPDockingPaneNodeHold keepThis(this);
    UpdateTabs();
    CRect client = m_rcWindow;
    if (CXTPDockingPanePaintManager* paint = CXTPDockingPaneBase::GetPaintManager())
        paint->AdjustClientRect(this, client, TRUE);
    if (reposition) {
        AFX_SIZEPARENTPARAMS params;
        params.hDWP = ::BeginDeferWindowPos(static_cast<int>(m_lstPanes.size()));
        PlacePanes(client, &params);
        if (params.hDWP)
            ::EndDeferWindowPos(params.hDWP);
        if (!m_hWnd || !m_pParentContainer || !IsInOwnLayout())
            return;
    }
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    m_pParentContainer->Refresh(reposition);
}

void CXTPDockingPaneTabbedContainer::Reposition()
{
    if (m_nLockReposition > 0)
        return;
    Refresh(FALSE);
}

CXTPTabPaintManager* CXTPDockingPaneTabbedContainer::GetPaintManager() const
{
    CXTPDockingPanePaintManager* paint = CXTPDockingPaneBase::GetPaintManager();
    return paint ? paint->GetTabPaintManager() : nullptr;
}

void CXTPDockingPaneTabbedContainer::RedrawControl(const RECT* rc, BOOL)
{
    if (m_nLockReposition > 0 || !m_hWnd)
        return;
    ::InvalidateRect(m_hWnd, rc, FALSE);
}

BOOL CXTPDockingPaneTabbedContainer::DrawIcon(CDC* pDC, CPoint pt, CXTPTabManagerItem* item, BOOL bDraw,
                                              CSize& szIcon) const
{
    return CXTPDockingPane::DrawTabIcon(GetPaintManager(), pDC, pt, item, bDraw, szIcon);
}

void CXTPDockingPaneTabbedContainer::OnNavigateButtonClick(CXTPTabManagerNavigateButton* button)
{
    CXTPTabManagerItem* item = button ? button->GetItem() : nullptr;
    if (!item || button->GetID() != xtpTabNavigateButtonClose || !item->IsClosable())
        return;
    // (the tab dies with the close; the pane stays in the layout)
    CloseTabPane(reinterpret_cast<CXTPDockingPane*>(item->GetData()));
}

void CXTPDockingPaneTabbedContainer::OnFocusChanged()
{
    if (!m_hWnd || IsEmpty())
        return;
    HWND focus = ::GetFocus();
    // A window placed in a pane without the child style (a dialog made as a popup, then given a
    // new parent) is no "child" to the system, though its parent is ours.
    HWND parent = focus ? ::GetAncestor(focus, GA_PARENT) : nullptr;
    const BOOL focused = focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus) ||
                                   (parent && (parent == m_hWnd || ::IsChild(m_hWnd, parent))));
    CXTPDockingPaneManager* manager = GetManager();
    if (focused != m_bActive) {
        m_bActive = focused;
        CXTPDockingPaneNodeHold keepThis(this);
        if (manager)
            manager->SetActivePane(focused, m_pSelectedPane);
        // (a container emptied by the owner meanwhile has no window left to repaint)
        if (m_hWnd)
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
    } else if (m_bActive && manager && manager->GetActivePane() != m_pSelectedPane) {
        manager->SetActivePane(TRUE, m_pSelectedPane);
    }
}

// ---- Commands --------------------------------------------------------------------------------

void CXTPDockingPaneTabbedContainer::CloseTabPane(CXTPDockingPane* pane)
{
    CXTPDockingPaneManager* manager = GetManager();
    if (!pane || !manager || (pane->GetOptions() & xtpPaneNoCloseable))
        return;
    CXTPDockingPaneNodeHold keepThis(this);
    TabbedKeepAlive keepPane(pane);
    // (an owner that applied another layout meanwhile left this container and its panes out)
    if (manager->NotifyAction(xtpPaneActionClosing, pane, this) || pane->GetContainer() != this || !IsInOwnLayout())
        return;
    manager->ClosePane(pane);
    // (the close reaches the owner too, who may have ended the manager meanwhile)
    if (CXTPDockingPaneManager* live = IsInOwnLayout() ? GetManager() : nullptr)
        live->NotifyAction(xtpPaneActionClosed, pane, this);
}

void CXTPDockingPaneTabbedContainer::OnCaptionButtonClick(CXTPDockingPaneCaptionButton* button)
{
    CXTPDockingPaneManager* manager = GetManager();
    if (!manager)
        return;
    switch (button->GetID()) {
    case XTP_IDS_DOCKINGPANE_CLOSE: {
        CXTPDockingPaneNodeHold keepThis(this);
        if (manager->m_bCloseGroupOnButtonClick) {
            const CXTPDockingPaneBaseList panes = m_lstPanes;
            for (CXTPDockingPaneBase* node : panes) {
                // The owner may have moved the pane elsewhere meanwhile.
                if (node->GetContainer() == this)
                    CloseTabPane(static_cast<CXTPDockingPane*>(node));
            }
        } else {
            CloseTabPane(m_pSelectedPane);
        }
        break;
    }
    case XTP_IDS_DOCKINGPANE_AUTOHIDE: {
        // In an auto-hide panel the pin docks the group (or only its selected pane) back where it
        // was; elsewhere it pins the group away to the frame's edge.
        CXTPDockingPane* pane = m_pSelectedPane;
        if (IsHidden()) {
            CXTPDockingPaneNodeHold keepThis(this);
            if (manager->m_bHideGroupOnButtonClick)
                manager->ToggleDocking(this);
            else if (pane)
                manager->ToggleDocking(pane);
            break;
        }
        if (!pane)
            break;
        CXTPDockingPaneNodeHold keepThis(this);
        TabbedKeepAlive keepPane(pane);
        if (manager->NotifyAction(xtpPaneActionPinning, pane, this) || pane->GetContainer() != this ||
            !IsInOwnLayout())
            break;
        if (CWnd* site = m_pDockingSite; site && site->GetSafeHwnd())
            ::SetFocus(site->GetSafeHwnd());
        // (the focus moving reaches the owner too)
        if (pane->GetContainer() != this || !IsInOwnLayout())
            break;
        NormalizeDockingSize();
        manager->HidePane(pane);
        if (CXTPDockingPaneManager* live = IsInOwnLayout() ? GetManager() : nullptr)
            live->NotifyAction(xtpPaneActionPinned, pane, this);
        break;
    }
    case XTP_IDS_DOCKINGPANE_MAXIMIZE:
        Maximize();
        break;
    case XTP_IDS_DOCKINGPANE_RESTORE:
        Restore();
        break;
    default:
        break;
    }
}

// ---- Messages --------------------------------------------------------------------------------

void CXTPDockingPaneTabbedContainer::EndTabDrag()
{
    if (!m_pTrackingPane)
        return;
    m_pTrackingPane = nullptr;
    m_lstRects.clear();
    if (m_hWnd && ::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

void CXTPDockingPaneTabbedContainer::SwapPanes(CXTPDockingPane* first, CXTPDockingPane* second)
{
    auto a = std::find(m_lstPanes.begin(), m_lstPanes.end(), first);
    auto b = std::find(m_lstPanes.begin(), m_lstPanes.end(), second);
    if (a != m_lstPanes.end() && b != m_lstPanes.end())
        std::iter_swap(a, b);
}

void CXTPDockingPaneTabbedContainer::OnLButtonDown(CPoint point)
{
    CXTPDockingPaneManager* manager = GetManager();
    for (CXTPDockingPaneCaptionButton* button : m_arrCaptionButtons) {
        if (!button->GetRect().PtInRect(point) || !button->IsVisible())
            continue;
        ::SetFocus(m_hWnd);
        CXTPDockingPaneNodeHold keepThis(this);
        if (button->GetID() == XTP_IDS_DOCKINGPANE_MENU) {
            if (m_pSelectedPane && manager) {
                XTP_DOCKINGPANE_CLICK click;
                click.pPane = m_pSelectedPane;
                click.pContainer = this;
                CRect screen = button->GetRect();
                ::MapWindowPoints(m_hWnd, HWND_DESKTOP, reinterpret_cast<LPPOINT>(&screen), 2);
                // The menu opens under the button's leading corner: its right one when the
                // window lays out right to left.
                const BOOL rtl = (::GetWindowLongW(m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
                click.pt = CPoint(rtl ? screen.right : screen.left, screen.bottom);
                click.rcExclude = screen;
                button->m_bPressed = TRUE;
                button->Redraw();
                manager->NotifyOwner(XTP_DPN_CONTEXTMENU, reinterpret_cast<LPARAM>(&click));
                button->m_bPressed = FALSE;
                if (m_hWnd)
                    button->Redraw();
            }
        } else if (button->Click(this, point) && m_pSelectedPane && m_hWnd) {
            OnCaptionButtonClick(button);
        }
        return;
    }
    if (IsTabsVisible() && CXTPTabManager::OnLButtonDown(m_hWnd, point, TRUE))
        return;
    const int hit = HitTest(point);
    if (hit >= 0) {
        CXTPDockingPane* pane = GetItemPane(hit);
        if (!pane || !manager)
            return;
        CXTPDockingPaneNodeHold keepThis(this);
        TabbedKeepAlive keepPane(pane);
        if (manager->NotifyAction(xtpPaneActionDragging, pane, this)) {
            if (pane->GetContainer() == this && IsInOwnLayout())
                SelectPane(pane, TRUE, FALSE);
            return;
        }
        if (pane->GetContainer() != this || !m_hWnd || !IsInOwnLayout())
            return;
        m_lstRects.clear();
        for (int i = 0; i < GetItemCount(); ++i)
            m_lstRects.push_back(GetItem(i)->GetRect());
        m_pTrackingPane = pane;
        SelectPane(pane, TRUE, FALSE);
        // Selecting shows the pane and activates it: an owner that closes it there ended the tab
        // drag already, and a capture taken now would wait for a release that ends nothing.
        if (m_pTrackingPane != pane || pane->GetContainer() != this || !m_hWnd || !IsInOwnLayout()) {
            if (m_pTrackingPane == pane)
                m_pTrackingPane = nullptr;
            return;
        }
        ::SetCapture(m_hWnd);
        return;
    }
    if (hit == -2 && !(GetContainer() && GetContainer()->GetType() == xtpPaneTypeAutoHidePanel)) {
        CPoint screen = point;
        ::ClientToScreen(m_hWnd, &screen);
        StartCaptionDrag(screen);
        return;
    }
    ::SetFocus(m_hWnd);
}

void CXTPDockingPaneTabbedContainer::StartCaptionDrag(CPoint point)
{
    CXTPDockingPaneNodeHold keepThis(this);
    if (m_pSelectedPane)
        m_pSelectedPane->SetFocus();
    else
        ::SetFocus(m_hWnd);
    // (the activation reaches the owner, who may apply another layout or end the manager)
    CXTPDockingPaneManager* manager = IsInOwnLayout() ? GetManager() : nullptr;
    if (!manager)
        return;
    manager->UpdateFocus();
    if (!IsInOwnLayout())
        return;
    if (!IsPrimaryMouseButtonDown())
        return;    // released meanwhile: a click, not a drag
    CXTPDockingPane* selected = m_pSelectedPane;
    if (!selected || GetContainer() == nullptr)
        return;
    if (manager->NotifyAction(xtpPaneActionDragging, selected, this) || !IsInOwnLayout())
        return;
    if (m_pSelectedPane && GetContainer() && manager->GetDockingContext())
        manager->GetDockingContext()->Drag(this, point);
}

BOOL CXTPDockingPaneTabbedContainer::IsAttachTarget(CRect& rect, CPoint point) const
{
    CXTPDockingPanePaintManager* paint = CXTPDockingPaneBase::GetPaintManager();
    if (!paint)
        return FALSE;
    CRect strip = rect;
    if (IsCaptionVisible()) {
        const int depth = paint->GetCaptionHeight() + 3;
        if (IsCaptionVertical()) {
            strip.right = strip.left + depth;
            rect.left += depth;
        } else {
            strip.bottom = strip.top + depth;
            rect.top += depth;
        }
    } else {
        // Without a caption the strip above the group within its site stands in for it (a
        // floating window's own caption).
        CRect site;
        CWnd* dockingSite = GetDockingSite();
        if (dockingSite && dockingSite->GetSafeHwnd())
            ::GetWindowRect(dockingSite->GetSafeHwnd(), &site);
        strip = CRect(rect.left, site.top, rect.right, rect.top);
    }
    if (strip.PtInRect(point))
        return TRUE;
    if (IsTabsVisible()) {
        rect.bottom -= paint->GetTabsHeight();
        const CRect tabs(rect.left, rect.bottom, rect.right, rect.bottom + paint->GetTabsHeight());
        if (tabs.PtInRect(point))
            return TRUE;
    }
    return FALSE;
}

void CXTPDockingPaneTabbedContainer::OnMouseMoveInside(CPoint point)
{
    if (!m_pTrackingPane) {
        UpdateCaptionButtonsHot(point);
        CXTPTabManager::OnMouseMove(m_hWnd, point);
        return;
    }
    if (MoveTrackedTabTo(point))
        return;
    BOOL overTab = FALSE;
    for (const CRect& rc : m_lstRects)
        overTab = overTab || rc.PtInRect(point);
    if (overTab)
        return;
    // Leaving the strip would start a drag of the pane alone; the owner may refuse it.
    CXTPDockingPaneManager* manager = GetManager();
    CXTPDockingPaneNodeHold keepThis(this);
    if (manager && manager->NotifyAction(xtpPaneActionDetaching, m_pTrackingPane, this))
        return;
    if (!IsInOwnLayout()) {
        // The owner applied another layout: its panes are not this container's to drag.
        EndTabDrag();
        return;
    }
    CXTPDockingPane* pulled = m_pTrackingPane;
    EndTabDrag();
    // Out of the strip: the pane alone is dragged from here.
    CXTPDockingPane* selected = m_pSelectedPane ? m_pSelectedPane : pulled;
    if (manager && manager->GetDockingContext() && selected && selected->GetContainer() == this) {
        CPoint screen = point;
        ::ClientToScreen(m_hWnd, &screen);
        manager->GetDockingContext()->Drag(selected, screen);
    }
}

BOOL CXTPDockingPaneTabbedContainer::MoveTrackedTabTo(CPoint point)
{
    if (!m_pTrackingPane)
        return FALSE;
    for (size_t i = 0; i < m_lstRects.size() && static_cast<int>(i) < GetItemCount(); ++i) {
        CXTPDockingPane* other = GetItemPane(static_cast<int>(i));
        if (other == m_pTrackingPane || !m_lstRects[i].PtInRect(point))
            continue;
        SwapPanes(m_pTrackingPane, other);
        Refresh(TRUE);
        return TRUE;
    }
    return FALSE;
}

void CXTPDockingPaneTabbedContainer::OnRButtonDown(CPoint point)
{
    CXTPDockingPaneManager* manager = GetManager();
    CXTPDockingPaneNodeHold keepThis(this);
    const int hit = HitTest(point);
    if (hit >= 0) {
        if (CXTPDockingPane* pane = GetItemPane(hit)) {
            SelectPane(pane, TRUE, FALSE);
            if (manager && IsInOwnLayout())
                manager->RecalcFrameLayout(this, FALSE);
        }
    }
    // (the activation reaches the owner, which may have applied another layout)
    if (!m_hWnd || !IsInOwnLayout())
        return;
    ::SetFocus(m_hWnd);
    // Every group checks the focus, not this one alone: the group that had it must not go on
    // drawing an active caption while the owner shows its menu. (The checks reach the owner.)
    if (CXTPDockingPaneManager* live = IsInOwnLayout() ? GetManager() : nullptr)
        live->UpdateFocus();
    if (CXTPDockingPaneManager* live = IsInOwnLayout() ? GetManager() : nullptr)
        live->NotifyOwner(XTP_DPN_RCLICK, reinterpret_cast<LPARAM>(static_cast<CXTPDockingPaneBase*>(this)));
}

void CXTPDockingPaneTabbedContainer::OnRButtonUp(CPoint point)
{
    CXTPDockingPaneManager* manager = GetManager();
    if (!manager)
        return;
    CXTPDockingPaneNodeHold keepThis(this);
    XTP_DOCKINGPANE_CLICK click;
    const int hit = HitTest(point);
    click.pPane = hit >= 0 ? GetItemPane(hit) : m_pSelectedPane;
    click.pContainer = this;
    click.pt = point;
    ::ClientToScreen(m_hWnd, &click.pt);
    manager->NotifyOwner(XTP_DPN_CONTEXTMENU, reinterpret_cast<LPARAM>(&click));
}

LRESULT CXTPDockingPaneTabbedContainer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    CXTPDockingPanePaintManager* paint = CXTPDockingPaneBase::GetPaintManager();
    if (CXTPDockingPaneManager* manager = GetManager()) {
        if (CXTPToolTipContext* tips = manager->GetToolTipContext())
            tips->RelayMouseMessage(this, message, wParam, lParam);
    }
    switch (message) {
    case WM_PAINT: {
        CPaintDC paintDC(this);
        CXTPBufferDC buffer(paintDC);
        CRect client;
        ::GetClientRect(m_hWnd, &client);
        if (paint)
            paint->DrawPane(&buffer, this, client);
        return 0;
    }
    case WM_PRINTCLIENT: {
        CRect client;
        ::GetClientRect(m_hWnd, &client);
        if (paint)
            paint->DrawPane(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), this, client);
        return 0;
    }
    case WM_ERASEBKGND:
        return TRUE;
    case WM_LBUTTONDOWN:
        OnLButtonDown(TabbedPointFromLParam(lParam));
        return 0;
    case WM_LBUTTONDBLCLK: {
        // A second quick click on a caption button or on one of the strip's small buttons (a
        // tab's close button, a scroll arrow) is another press of it; double clicks elsewhere
        // toggle docking, which this container leaves to the docking operations.
        const CPoint point = TabbedPointFromLParam(lParam);
        for (CXTPDockingPaneCaptionButton* button : m_arrCaptionButtons) {
            if (button->GetRect().PtInRect(point) && button->IsVisible()) {
                OnLButtonDown(point);
                return 0;
            }
        }
        if (IsTabsVisible() && HitTestNavigateButton(point, FALSE)) {
            OnLButtonDown(point);
            return 0;
        }
        CXTPDockingPaneManager* manager = GetManager();
        const int hit = HitTest(point);
        if (!manager || hit == -1)
            return 0;
        CXTPDockingPaneNodeHold keepThis(this);
        if (hit == -2) {
            const DWORD options = m_pSelectedPane ? m_pSelectedPane->GetOptions() : 0;
            if (!(options & (IsHidden() ? xtpPaneNoHideable : xtpPaneNoFloatableByCaptionDoubleClick)))
                manager->ToggleDocking(this);
        } else if (CXTPDockingPane* pane = GetItemPane(hit); pane && !(pane->GetOptions() & xtpPaneNoFloatableByTabDoubleClick)) {
            manager->ToggleDocking(pane);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        OnMouseMoveInside(TabbedPointFromLParam(lParam));
        return 0;
    case WM_LBUTTONUP:
        // The release carries the pointer's last place, and the system need not send a move
        // before it: the dragged tab ends over the tab where the button went up. (Off the strip
        // the release only ends the drag: pulling a pane out takes a move.)
        MoveTrackedTabTo(TabbedPointFromLParam(lParam));
        EndTabDrag();
        return 0;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != m_hWnd)
            EndTabDrag();
        return 0;
    case WM_MOUSELEAVE:
        UpdateCaptionButtonsHot(CPoint(-1, -1));
        CXTPTabManager::OnMouseMove(m_hWnd, CPoint(-1, -1));
        return 0;
    case WM_RBUTTONDOWN:
        OnRButtonDown(TabbedPointFromLParam(lParam));
        return 0;
    case WM_RBUTTONUP:
        OnRButtonUp(TabbedPointFromLParam(lParam));
        return 0;
    case WM_SETCURSOR: {
        CXTPDockingPaneManager* manager = GetManager();
        if (manager && manager->m_bShowSizeCursorWhileDragging && paint && LOWORD(lParam) == HTCLIENT) {
            CPoint point;
            ::GetCursorPos(&point);
            ::ScreenToClient(m_hWnd, &point);
            if (paint->GetCaptionGripperRect(this).PtInRect(point)) {
                ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEALL));
                return TRUE;
            }
        }
        break;
    }
    case WM_GETOBJECT:
        if (static_cast<LONG>(lParam) == OBJID_CLIENT) {
            const LRESULT result = MakeGetObjectResult(__uuidof(IAccessible), wParam, GetAccessible());
            if (result > 0)
                return result;
        }
        break;
    case WM_HELPHITTEST: {
        const int hit = HitTest(TabbedPointFromLParam(lParam));
        CXTPDockingPane* pane = hit >= 0 ? GetItemPane(hit) : m_pSelectedPane;
        if (!pane)
            return 0;
        return XTPHelpContext(0x10000, pane->m_nHelpID ? pane->m_nHelpID : pane->GetID());
    }
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CXTPDockingPaneTabbedContainer::DoPropExchange(CXTPPropExchange* px)
{
    if (!CXTPDockingPaneBase::DoPropExchange(px))
        return FALSE;
    long count = static_cast<long>(m_lstPanes.size());
    long selected = m_pSelectedPane ? m_pSelectedPane->m_nIndex : 0;
    BOOL maximized = m_bMaximized;
    ExchangeLayoutNumber(px, L"Panes", count);
    ExchangeLongPropertyDefault(px, L"Selected", selected, 0);
    if (px->m_nSchema > 32)
        ExchangeBoolProperty(px, L"Maximized", maximized, FALSE);
    if (px->IsStoring()) {
        long position = 1;
        for (CXTPDockingPaneBase* pane : m_lstPanes) {
            long number = pane->m_nIndex;
            CString key;
            key.Format(L"Pane-%d", static_cast<int>(position++));
            ExchangeLayoutNumber(px, key, number);
        }
        return TRUE;
    }

    const XTP_DOCKINGPANE_NUMBERS* numbers = XTP_DOCKINGPANE_NUMBERS::From(px);
    if (!numbers)
        return FALSE;
    m_bMaximized = maximized;
    for (long position = 1; position <= count; ++position) {
        long number = 0;
        CString key;
        key.Format(L"Pane-%d", static_cast<int>(position));
        ExchangeLayoutNumber(px, key, number);
        CXTPDockingPaneBase* node = numbers->Find(number);
        if (!node || node->GetType() != xtpPaneTypeDockingPane ||
            !CXTPDockingPaneLayout::CanAdoptChild(this, node))
            return FALSE;
        AddPane(static_cast<CXTPDockingPane*>(node), FALSE);
    }
    // Only one of its own panes can be the selected one.
    CXTPDockingPaneBase* chosen = numbers->Find(selected);
    if (chosen && chosen->GetContainer() == this)
        SelectPane(static_cast<CXTPDockingPane*>(chosen), FALSE);
    else if (!m_lstPanes.empty())
        SelectPane(static_cast<CXTPDockingPane*>(m_lstPanes.front()), FALSE);
    return TRUE;
}

// ---- Accessibility ---------------------------------------------------------------------------

// The window's identity answers for its accessible object, or marshalling it fails.
BEGIN_INTERFACE_MAP(CXTPDockingPaneTabbedContainer, CWnd)
    INTERFACE_PART(CXTPDockingPaneTabbedContainer, __uuidof(IAccessible), Accessible)
END_INTERFACE_MAP()

namespace {

// The caption button of an accessible child id (after the window and the panes), or null.
CXTPDockingPaneCaptionButton* TabbedAccessibleButton(CXTPDockingPaneCaptionButtons* buttons, long id, long panes)
{
    // The id is any number a client asks about: reckoned wider than a long, LONG_MIN is no overflow.
    const long long index = static_cast<long long>(id) - 2 - panes;
    if (index < 0 || index >= static_cast<long long>(buttons->size()))
        return nullptr;
    return (*buttons)[static_cast<size_t>(index)];
}

}    // namespace

HRESULT CXTPDockingPaneTabbedContainer::get_accParent(IDispatch** parent)
{
    if (!parent)
        return E_POINTER;
    *parent = nullptr;
    if (!m_hWnd)
        return E_FAIL;
    return GetWindowAccessibleObject(m_hWnd, OBJID_WINDOW, IID_IDispatch, reinterpret_cast<void**>(parent));
}

HRESULT CXTPDockingPaneTabbedContainer::get_accChildCount(long* count)
{
    if (!count)
        return E_POINTER;
    *count = 1 + static_cast<long>(m_lstPanes.size() + m_arrCaptionButtons.size());
    return S_OK;
}

HRESULT CXTPDockingPaneTabbedContainer::get_accChild(VARIANT childId, IDispatch** child)
{
    if (!child)
        return E_POINTER;
    *child = nullptr;
    const long id = ChildIdFromVariant(&childId);
    const long panes = static_cast<long>(m_lstPanes.size());
    if (id == 1) {
        HWND window = m_pSelectedPane ? m_pSelectedPane->GetChild() : nullptr;
        if (!window)
            return S_FALSE;
        return GetWindowAccessibleObject(window, OBJID_WINDOW, IID_IDispatch, reinterpret_cast<void**>(child));
    }
    if (id >= 2 && id < 2 + panes) {
        auto* pane = static_cast<CXTPDockingPane*>(m_lstPanes[static_cast<size_t>(id - 2)]);
        return pane->GetAccessible()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(child));
    }
    // Caption buttons are simple elements of this object.
    return TabbedAccessibleButton(&m_arrCaptionButtons, id, panes) ? S_FALSE : E_INVALIDARG;
}

HRESULT CXTPDockingPaneTabbedContainer::get_accName(VARIANT childId, BSTR* name)
{
    if (!name)
        return E_POINTER;
    *name = nullptr;
    const long id = ChildIdFromVariant(&childId);
    if (id == CHILDID_SELF) {
        *name = ::SysAllocString(GetTitle());
        return S_OK;
    }
    CXTPDockingPaneCaptionButton* button =
        TabbedAccessibleButton(&m_arrCaptionButtons, id, static_cast<long>(m_lstPanes.size()));
    if (!button)
        return E_INVALIDARG;
    *name = ::SysAllocString(GetResourceManager()->LoadString(static_cast<UINT>(button->GetID())));
    return S_OK;
}

HRESULT CXTPDockingPaneTabbedContainer::get_accRole(VARIANT childId, VARIANT* role)
{
    if (!role)
        return E_POINTER;
    const long id = ChildIdFromVariant(&childId);
    role->vt = VT_I4;
    if (id == CHILDID_SELF) {
        role->lVal = ROLE_SYSTEM_PAGETABLIST;
        return S_OK;
    }
    if (!TabbedAccessibleButton(&m_arrCaptionButtons, id, static_cast<long>(m_lstPanes.size()))) {
        role->vt = VT_EMPTY;
        return E_INVALIDARG;
    }
    role->lVal = ROLE_SYSTEM_PUSHBUTTON;
    return S_OK;
}

HRESULT CXTPDockingPaneTabbedContainer::get_accState(VARIANT childId, VARIANT* state)
{
    if (!state)
        return E_POINTER;
    const long id = ChildIdFromVariant(&childId);
    state->vt = VT_I4;
    state->lVal = 0;
    if (id == CHILDID_SELF)
        return S_OK;
    CXTPDockingPaneCaptionButton* button =
        TabbedAccessibleButton(&m_arrCaptionButtons, id, static_cast<long>(m_lstPanes.size()));
    if (!button) {
        state->vt = VT_EMPTY;
        return E_INVALIDARG;
    }
    if (!IsCaptionVisible() || !button->IsVisible())
        state->lVal |= STATE_SYSTEM_INVISIBLE;
    return S_OK;
}

HRESULT CXTPDockingPaneTabbedContainer::get_accDefaultAction(VARIANT childId, BSTR* action)
{
    if (!action)
        return E_POINTER;
    *action = nullptr;
    const long id = ChildIdFromVariant(&childId);
    if (!TabbedAccessibleButton(&m_arrCaptionButtons, id, static_cast<long>(m_lstPanes.size())))
        return id == CHILDID_SELF ? S_FALSE : E_INVALIDARG;
    *action = ::SysAllocString(L"Press");
    return S_OK;
}

HRESULT CXTPDockingPaneTabbedContainer::accDoDefaultAction(VARIANT childId)
{
    CXTPDockingPaneCaptionButton* button = TabbedAccessibleButton(&m_arrCaptionButtons, ChildIdFromVariant(&childId),
                                                                  static_cast<long>(m_lstPanes.size()));
    if (!button)
        return E_INVALIDARG;
    CXTPDockingPaneNodeHold keepThis(this);
    OnCaptionButtonClick(button);
    return S_OK;
}

HRESULT CXTPDockingPaneTabbedContainer::accLocation(long* left, long* top, long* width, long* height,
                                                    VARIANT childId)
{
    if (!left || !top || !width || !height)
        return E_POINTER;
    *left = *top = *width = *height = 0;
    if (!m_hWnd)
        return E_FAIL;
    const long id = ChildIdFromVariant(&childId);
    CRect rect;
    if (id == CHILDID_SELF) {
        ::GetWindowRect(m_hWnd, &rect);
    } else {
        CXTPDockingPaneCaptionButton* button =
            TabbedAccessibleButton(&m_arrCaptionButtons, id, static_cast<long>(m_lstPanes.size()));
        if (!button)
            return E_INVALIDARG;
        rect = button->GetRect();
        ::MapWindowPoints(m_hWnd, HWND_DESKTOP, reinterpret_cast<LPPOINT>(&rect), 2);
    }
    *left = rect.left;
    *top = rect.top;
    *width = rect.Width();
    *height = rect.Height();
    return S_OK;
}

HRESULT CXTPDockingPaneTabbedContainer::accHitTest(long left, long top, VARIANT* child)
{
    if (!child)
        return E_POINTER;
    child->vt = VT_EMPTY;
    if (!m_hWnd)
        return E_FAIL;
    CPoint point(left, top);
    ::ScreenToClient(m_hWnd, &point);
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    if (!client.PtInRect(point))
        return S_FALSE;
    const long panes = static_cast<long>(m_lstPanes.size());
    for (size_t i = 0; i < m_arrCaptionButtons.size(); ++i) {
        CXTPDockingPaneCaptionButton* button = m_arrCaptionButtons[i];
        if (button->IsVisible() && button->GetRect().PtInRect(point)) {
            child->vt = VT_I4;
            child->lVal = 2 + panes + static_cast<long>(i);
            return S_OK;
        }
    }
    const int hit = HitTest(point);
    if (hit == -2) {
        child->vt = VT_I4;
        child->lVal = CHILDID_SELF;
        return S_OK;
    }
    if (hit >= 0) {
        CXTPDockingPane* pane = GetItemPane(hit);
        auto at = std::find(m_lstPanes.begin(), m_lstPanes.end(), pane);
        if (at != m_lstPanes.end()) {
            // The tab answers with the pane's own object.
            auto* found = static_cast<CXTPDockingPane*>(*at);
            if (SUCCEEDED(found->GetAccessible()->QueryInterface(IID_IDispatch,
                                                                  reinterpret_cast<void**>(&child->pdispVal)))) {
                child->vt = VT_DISPATCH;
                return S_OK;
            }
        }
    }
    child->vt = VT_I4;
    child->lVal = 1;    // the client window
    return S_OK;
}

// ---- Tooltips --------------------------------------------------------------------------------

INT_PTR CXTPDockingPaneTabbedContainer::OnToolHitTest(CPoint point, TOOLINFOW* ti) const
{
    const INT_PTR framework = CWnd::OnToolHitTest(point, ti);
    if (framework != -1)
        return framework;
    for (CXTPDockingPaneCaptionButton* button : m_arrCaptionButtons) {
        if (!button->IsVisible() || !button->GetRect().PtInRect(point))
            continue;
        if (ti) {
            const CString text = GetResourceManager()->LoadString(static_cast<UINT>(button->GetID()));
            CXTPToolTipContext::SetToolInfo(ti, m_hWnd, static_cast<UINT_PTR>(button->GetID()), button->GetRect(),
                                            text);
        }
        return button->GetID();
    }
    if (HitTest(point) != -2)
        return IsTabsVisible() ? CXTPTabManager::OnToolHitTest(const_cast<CXTPDockingPaneTabbedContainer*>(this), point, ti)
                               : -1;
    const CString tip = m_pSelectedPane ? m_pSelectedPane->GetTooltip() : CString();
    if (tip.IsEmpty())
        return -1;
    CXTPDockingPanePaintManager* paint = CXTPDockingPaneBase::GetPaintManager();
    const CRect caption = paint ? paint->GetCaptionRect(this) : CRect();
    if (ti)
        CXTPToolTipContext::SetToolInfo(ti, m_hWnd, 2, caption, tip);
    return 2;
}
