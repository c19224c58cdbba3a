#include "toolkit/docking/XTPDockingPaneBase.h"

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPanePaintManager.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "framework/window/Wnd.h"

#include <algorithm>

long CXTPDockingPaneBase::s_nLiveNodes = 0;

long XTPDockingPaneLoadedExtent(long value)
{
    return std::clamp<long>(value, 0, XTP_DOCKINGPANE_MAX_EXTENT);
}

long XTPDockingPaneScreenExtent(int metric)
{
    // (no screen at all, as in a service: only the largest extent bounds)
    const int extent = ::GetSystemMetrics(metric);
    return extent > 0 ? std::min<long>(extent, XTP_DOCKINGPANE_MAX_EXTENT) : XTP_DOCKINGPANE_MAX_EXTENT;
}

RECT XTPDockingPaneLoadedRect(const RECT& rect)
{
    const long limit = XTP_DOCKINGPANE_MAX_EXTENT;
    RECT sound;
    sound.left = std::clamp<long>(rect.left, -limit, limit);
    sound.top = std::clamp<long>(rect.top, -limit, limit);
    sound.right = std::clamp<long>(rect.right, sound.left, sound.left + limit);
    sound.bottom = std::clamp<long>(rect.bottom, sound.top, sound.top + limit);
    return sound;
}

CXTPDockingPaneBase::CXTPDockingPaneBase(XTPDockingPaneType type, CXTPDockingPaneLayout* layout)
    : m_pLayout(layout), m_type(type)
{
    if (CXTPDockingPaneManager* manager = GetManager())
        m_pDockingSite = manager->GetSite();
    if (m_pLayout)
        m_pLayout->AddObject(this);
    // Counted once nothing here can fail: a constructor that throws runs no destructor.
    ++s_nLiveNodes;
}

CXTPDockingPaneBase::~CXTPDockingPaneBase()
{
    --s_nLiveNodes;
    for (CXTPDockingPaneCaptionButton* button : m_arrCaptionButtons)
        delete button;
}

CXTPDockingPaneManager* CXTPDockingPaneBase::GetManager() const
{
    return m_pLayout ? m_pLayout->GetManager() : nullptr;
}

BOOL CXTPDockingPaneBase::IsInOwnLayout() const
{
    const CXTPDockingPaneLayout* layout = m_pLayout;
    if (!layout || !layout->GetManager())
        return FALSE;
    const CXTPDockingPaneBaseList& objects = layout->GetObjects();
    return std::find(objects.begin(), objects.end(), this) != objects.end();
}

CXTPDockingPaneNodeHold::CXTPDockingPaneNodeHold(CXTPDockingPaneBase* node)
    : m_layout(node ? node->GetLayout() : nullptr), m_node(node ? dynamic_cast<CCmdTarget*>(node) : nullptr)
{
}

CXTPDockingPanePaintManager* CXTPDockingPaneBase::GetPaintManager() const
{
    CXTPDockingPaneManager* manager = GetManager();
    return manager ? manager->GetPaintManager() : nullptr;
}

void CXTPDockingPaneBase::Invalidate()
{
    if (HWND window = GetPaneHwnd())
        ::InvalidateRect(window, nullptr, FALSE);
}

int CXTPDockingPaneBase::ContainsPane(CXTPDockingPaneBase* node) const
{
    return node == this ? 1 : 0;
}

void CXTPDockingPaneBase::FindPane(XTPDockingPaneType type, CXTPDockingPaneBaseList* list)
{
    if (m_type == type)
        list->push_back(this);
}

void CXTPDockingPaneBase::GetMinMaxInfo(LPMINMAXINFO info) const
{
    *info = MINMAXINFO{};
    info->ptMaxTrackSize = CPoint(32000, 32000);
    // The view's place keeps the manager's minimum size while it shows.
    if (m_type == xtpPaneTypeClient) {
        CXTPDockingPaneManager* manager = GetManager();
        if (manager && !manager->IsClientHidden())
            info->ptMinTrackSize = CPoint(manager->m_szClientMin.cx, manager->m_szClientMin.cy);
    }
}

BOOL CXTPDockingPaneBase::IsEmpty() const
{
    if (m_type != xtpPaneTypeClient)
        return FALSE;
    CXTPDockingPaneManager* manager = GetManager();
    return manager && manager->IsClientHidden();
}

void CXTPDockingPaneBase::Refresh(BOOL reposition)
{
    if (m_pParentContainer)
        m_pParentContainer->Refresh(reposition);
}

void CXTPDockingPaneBase::OnSizeParent(CWnd*, CRect rect, AFX_SIZEPARENTPARAMS* params)
{
    m_rcWindow = rect;
    if (params)
        params->rect = rect;
}

BOOL CXTPDockingPaneBase::DoPropExchange(CXTPPropExchange* px)
{
    long cx = m_szDocking.cx;
    long cy = m_szDocking.cy;
    if (!ExchangeLongPropertyDefault(px, L"DockingCX", cx, 0) || !ExchangeLongPropertyDefault(px, L"DockingCY", cy, 0))
        return FALSE;
    if (px->IsLoading())
        m_szDocking = CSize(XTPDockingPaneLoadedExtent(cx), XTPDockingPaneLoadedExtent(cy));
    return TRUE;
}

CXTPDockingPaneBase* CXTPDockingPaneBase::Clone(CXTPDockingPaneLayout* layout, CXTPPaneToPaneMap* map,
                                                DWORD flags)
{
    CXTPDockingPaneManager* manager = GetManager();
    CXTPDockingPaneBase* clone = manager ? manager->CreatePaneObject(m_type, layout) : nullptr;
    if (!clone)
        return nullptr;
    if (map) {
        (*map)[this] = clone;
        clone->Copy(this, map, flags);
        return clone;
    }
    // Without a map the clone is a move: the panes leave this node for it, and the last one
    // leaving the active group tells the owner, who may apply another layout there or end the
    // manager. Both nodes stay alive to the end; a clone that left the arrangement is no place.
    CXTPDockingPaneNodeHold keepClone(clone);
    CXTPDockingPaneNodeHold keepThis(this);
    clone->Copy(this, nullptr, flags);
    return clone->IsInOwnLayout() ? clone : nullptr;
}

void CXTPDockingPaneBase::Copy(CXTPDockingPaneBase* source, CXTPPaneToPaneMap*, DWORD)
{
    m_szDocking = source->m_szDocking;
}

void CXTPDockingPaneBase::CreateContainer()
{
    if (m_pParentContainer)
        m_pParentContainer->CreateContainer();
}

CRect CXTPDockingPaneBase::GetScreenRect() const
{
    CRect rect = m_rcWindow;
    CWnd* site = GetDockingSite();
    if (site && ::IsWindow(site->GetSafeHwnd()))
        ::MapWindowPoints(site->GetSafeHwnd(), HWND_DESKTOP, reinterpret_cast<LPPOINT>(&rect), 2);
    return rect;
}

CXTPDockingPaneCaptionButton* CXTPDockingPaneBase::FindCaptionButton(int id) const
{
    for (CXTPDockingPaneCaptionButton* button : m_arrCaptionButtons) {
        if (button->GetID() == id)
            return button;
    }
    return nullptr;
}

BOOL CXTPDockingPaneBase::UpdateCaptionButtonsHot(POINT point)
{
    BOOL any = FALSE;
    for (CXTPDockingPaneCaptionButton* button : m_arrCaptionButtons) {
        if (button->UpdateHot(point))
            any = TRUE;
    }
    return any;
}

int CXTPDockingPaneBaseContainer::ContainsPane(CXTPDockingPaneBase* node) const
{
    if (node == this)
        return 1;
    int position = 1;
    for (CXTPDockingPaneBase* child : m_lstPanes) {
        if (child->ContainsPane(node))
            return position;
        ++position;
    }
    return 0;
}

void CXTPDockingPaneBaseContainer::FindPane(XTPDockingPaneType type, CXTPDockingPaneBaseList* list)
{
    if (m_type == type && !IsEmpty())
        list->push_back(this);
    for (CXTPDockingPaneBase* child : m_lstPanes)
        child->FindPane(type, list);
}

BOOL CXTPDockingPaneBaseContainer::IsEmpty() const
{
    return std::all_of(m_lstPanes.begin(), m_lstPanes.end(),
                       [](const CXTPDockingPaneBase* child) { return child->IsEmpty(); });
}

BOOL CXTPDockingPaneBaseContainer::NotifyActionForPanes(int action)
{
    if (!GetManager())
        return FALSE;
    CXTPDockingPaneBaseList panes;
    FindPane(xtpPaneTypeDockingPane, &panes);
    // The owner may close panes while it answers, apply another layout or end the manager: this
    // container, its layout and each pane stay alive for the question, and a pane that has left
    // this container, or this container out of its layout, stops the action as if cancelled.
    // (Out of its layout, its children are asked nothing: they may be gone.)
    CXTPDockingPaneNodeHold hold(this);
    for (CXTPDockingPaneBase* node : panes) {
        auto* pane = static_cast<CXTPDockingPane*>(node);
        if (!IsInOwnLayout() || !ContainsPane(pane))
            return TRUE;
        CXTPCmdTargetRef<CCmdTarget> keepPane(pane);
        if (GetManager()->NotifyAction(action, pane, this) || !IsInOwnLayout() || !ContainsPane(pane))
            return TRUE;
    }
    return FALSE;
}

CXTPDockingPaneClientContainer::CXTPDockingPaneClientContainer(CXTPDockingPaneLayout* layout)
    : CXTPDockingPaneBase(xtpPaneTypeClient, layout)
{
}

