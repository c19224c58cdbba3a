// The manager's docking operations: moving panes and containers between places (docked beside a
// neighbour or at the frame's edge, attached as tabs, toggled back to where they were) and
// computing where a pane would land, for drag previews.
//
// Every move follows one order: find the place, then take the object out of its old place,
// then put it in. A move that cannot find its place changes nothing, so no pane is ever left
// without a container by a failed move. Containers move by cloning: the clone takes the panes
// over and the emptied original stays behind for the layout's Normalize to collect, unless a
// pane still remembers it as a holder (a toggle then returns the pane there).
#include "toolkit/docking/XTPDockingPaneManager.h"

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneAutoHidePanel.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneMiniWnd.h"
#include "toolkit/docking/XTPDockingPaneSidePanel.h"
#include "toolkit/docking/XTPDockingPaneSplitterContainer.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"
#include "toolkit/foundation/XTPCmdTargetRef.h"
#include "framework/ScopeGuard.h"

#include <algorithm>
#include <vector>

namespace {

// Actions of the owner's notification 4 that the moves below report.
constexpr int DockOpsActionFloating = 0;
constexpr int DockOpsActionFloated = 1;
constexpr int DockOpsActionDocking = 4;
constexpr int DockOpsActionDocked = 5;
constexpr int DockOpsActionDockingBack = 8;
constexpr int DockOpsActionDockedBack = 9;
// Smallest client side of a floating window that was given no area.
constexpr LONG DockOpsFloatMinimum = 46;

// Keeps a pane alive across owner notifications, which may close or release it.
using DockOpsPaneHold = CXTPCmdTargetRef<CXTPDockingPane>;

BOOL DockOpsIsMovable(const CXTPDockingPaneBase* object)
{
    const int type = object->GetType();
    return type == xtpPaneTypeDockingPane || type == xtpPaneTypeTabbedContainer || type == xtpPaneTypeSplitterContainer;
}

BOOL DockOpsIsInLayout(CXTPDockingPaneLayout* layout, CXTPDockingPaneBase* node)
{
    const CXTPDockingPaneBaseList& objects = layout->GetObjects();
    return node && std::find(objects.begin(), objects.end(), node) != objects.end();
}

// The floating frame whose window is node's docking site, or null.
CXTPDockingPaneMiniWnd* DockOpsFloatingFrameOf(CXTPDockingPaneLayout* layout, const CXTPDockingPaneBase* node)
{
    CWnd* site = node->GetDockingSite();
    if (!layout || !site || !site->GetSafeHwnd())
        return nullptr;
    for (CXTPDockingPaneBase* object : layout->GetObjects()) {
        if (object->GetType() == xtpPaneTypeMiniWnd && object->GetPaneHwnd() == site->GetSafeHwnd())
            return static_cast<CXTPDockingPaneMiniWnd*>(object);
    }
    return nullptr;
}

// A node floats when its docking site is the window of one of the layout's floating frames.
BOOL DockOpsIsOnFloatingFrame(CXTPDockingPaneLayout* layout, const CXTPDockingPaneBase* node)
{
    return DockOpsFloatingFrameOf(layout, node) != nullptr;
}

CXTPDockingPaneBaseList DockOpsPanesOf(CXTPDockingPaneBase* object)
{
    CXTPDockingPaneBaseList panes;
    if (object->GetType() == xtpPaneTypeDockingPane)
        panes.push_back(object);
    else
        object->FindPane(xtpPaneTypeDockingPane, &panes);
    return panes;
}

// Whether node holds no pane once object's panes have left it.
BOOL DockOpsIsLeftEmpty(CXTPDockingPaneBase* node, CXTPDockingPaneBase* object)
{
    if (node == object)
        return TRUE;
    const CXTPDockingPaneBaseList panes = DockOpsPanesOf(node);
    return !panes.empty() && std::all_of(panes.begin(), panes.end(), [object](CXTPDockingPaneBase* pane) { return object->ContainsPane(pane) != 0; });
}

// The rectangle pane gets when rect is split between neighbour and pane along the direction's
// axis, both keeping their docking sizes as shares (the client's branch takes the slack).
CRect DockOpsSplitRect(CXTPDockingPaneManager* manager, CRect rect, CXTPDockingPaneBase* neighbour,
                       CXTPDockingPaneBase* pane, int direction)
{
    const BOOL horizontal = direction == xtpPaneDockLeft || direction == xtpPaneDockRight;
    const BOOL after = direction == xtpPaneDockRight || direction == xtpPaneDockBottom;
    const CXTPDockingPaneBaseList children = after ? CXTPDockingPaneBaseList{neighbour, pane}
                                                   : CXTPDockingPaneBaseList{pane, neighbour};
    return CXTPDockingPaneSplitterContainer::CalcChildRect(manager, horizontal, children, rect, pane);
}

// The rectangle pane gets when inserted into splitter beside neighbour (screen coordinates).
CRect DockOpsInsertRect(CXTPDockingPaneManager* manager, CXTPDockingPaneSplitterContainer* splitter,
                        CXTPDockingPaneBase* pane, int direction, CXTPDockingPaneBase* neighbour)
{
    CWnd* site = splitter->GetDockingSite();
    if (direction == xtpPaneDockLeft || direction == xtpPaneDockRight) {
        // The splitter lays out in mirrored client coordinates under a right-to-left frame.
        if (site && site->GetSafeHwnd() && (site->GetExStyle() & WS_EX_LAYOUTRTL))
            direction = direction == xtpPaneDockLeft ? xtpPaneDockRight : xtpPaneDockLeft;
    }
    const BOOL after = direction == xtpPaneDockRight || direction == xtpPaneDockBottom;
    CXTPDockingPaneBaseList children;
    for (CXTPDockingPaneBase* child : splitter->GetPanes()) {
        // A child that the move empties (the moving object, or the group it leaves alone)
        // takes no room afterwards.
        if (child->IsEmpty() || DockOpsIsLeftEmpty(child, pane))
            continue;
        if (child == neighbour && !after)
            children.push_back(pane);
        children.push_back(child);
        if (child == neighbour && after)
            children.push_back(pane);
    }
    CRect rect = CXTPDockingPaneSplitterContainer::CalcChildRect(manager, splitter->IsHorizontal(), children,
                                                                 splitter->GetPaneWindowRect(), pane);
    if (site && ::IsWindow(site->GetSafeHwnd()))
        ::MapWindowPoints(site->GetSafeHwnd(), HWND_DESKTOP, reinterpret_cast<LPPOINT>(&rect), 2);
    return rect;
}

}    // namespace

CXTPDockingPaneBase* CXTPDockingPaneManager::ResolveDockNeighbour(CXTPDockingPaneBase* neighbour) const
{
    if (!m_pLayout || !m_pLayout->m_pTopContainer)
        return nullptr;
    CXTPDockingPaneBase* top = m_pLayout->m_pTopContainer;
    if (!neighbour || neighbour == top)
        return top;
    if (neighbour->GetLayout() != m_pLayout)
        return nullptr;
    if (neighbour->GetType() == xtpPaneTypeDockingPane &&
        (neighbour->IsHidden() || static_cast<CXTPDockingPane*>(neighbour)->IsClosed()))
        return top;
    CXTPDockingPaneBase* parent = neighbour->GetContainer();
    if (!parent)
        return nullptr;
    if (parent->GetType() == xtpPaneTypeTabbedContainer) {
        // Panes dock beside their whole tab group.
        neighbour = parent;
        parent = neighbour->GetContainer();
    }
    // Only a splitter can take a neighbour beside it: a group in an auto-hide panel has none.
    if (!parent || parent->GetType() != xtpPaneTypeSplitterContainer)
        return nullptr;
    return neighbour;
}

CXTPDockingPaneBase* CXTPDockingPaneManager::GetPaneHolder(CXTPDockingPane* pane, BOOL floating)
{
    XTP_DOCKINGPANE_INFO* info = m_pLayout && pane ? m_pLayout->FindPaneInfo(pane) : nullptr;
    if (!info)
        return nullptr;
    return floating ? info->pFloatingHolder : info->pDockingHolder;
}

void CXTPDockingPaneManager::DockPane(CXTPDockingPaneBase* object, int direction, CXTPDockingPaneBase* neighbour)
{
    if (!m_pLayout || !object || object->GetLayout() != m_pLayout || !DockOpsIsMovable(object))
        return;
    // The view's place never moves, and a container without panes has nothing to dock.
    if ((m_pLayout->m_pClient && object->ContainsPane(m_pLayout->m_pClient)) || DockOpsPanesOf(object).empty())
        return;
    // A splitter around a single tab group moves as that group.
    if (object->GetType() == xtpPaneTypeSplitterContainer) {
        CXTPDockingPaneBaseList groups;
        object->FindPane(xtpPaneTypeTabbedContainer, &groups);
        if (groups.size() == 1)
            object = groups.front();
    }
    CXTPDockingPaneBase* place = ResolveDockNeighbour(neighbour);
    if (!place || object->ContainsPane(place) || (neighbour && object->ContainsPane(neighbour)))
        return;

    if (object->GetType() == xtpPaneTypeDockingPane) {
        if (CXTPDockingPaneBase* parent = object->GetContainer()) {
            // Taking the active pane's last place tells the owner; one that applies another
            // layout there leaves this pane out of the arrangement.
            // An owner that ends the manager there leaves nothing of this call to finish.
            const std::shared_ptr<bool> alive = m_pAlive;
            CXTPCmdTargetRef<CCmdTarget> held(static_cast<CXTPDockingPane*>(object));
            parent->RemovePane(object);
            if (!*alive || !DockOpsIsInLayout(m_pLayout, object) || object->GetContainer())
                return;
        }
    } else {
        // The clone takes the panes; the emptied original stays until Normalize. Emptying the
        // active group tells the owner (Clone answers null when that ended the move), and an
        // answer that only moved other panes may have taken the neighbour's place away.
        CXTPDockingPaneBase* clone = object->Clone(m_pLayout, nullptr, 0);
        if (!clone)
            return;
        object = clone;
        if (!DockOpsIsInLayout(m_pLayout, place))
            place = m_pLayout->m_pTopContainer;
    }
    DockPaneInternal(object, direction, place);
    UpdateHolders();
    m_pLayout->Normalize();
    m_hwndLastFocus = nullptr;
}

CXTPDockingPaneBase* CXTPDockingPaneManager::FloatPane(CXTPDockingPaneBase* object, CRect rect)
{
    if (!m_pLayout || !object || object->GetLayout() != m_pLayout || !DockOpsIsMovable(object))
        return nullptr;
    if ((m_pLayout->m_pClient && object->ContainsPane(m_pLayout->m_pClient)) || DockOpsPanesOf(object).empty())
        return nullptr;
    // A rectangle without area (a damaged layout, a careless caller) would hide the panes in a
    // window nobody can see or grab: it gets the panes' smallest size instead.
    if (rect.IsRectEmpty()) {
        MINMAXINFO limits{};
        object->GetMinMaxInfo(&limits);
        CRect frame(0, 0, std::max<LONG>(limits.ptMinTrackSize.x, DockOpsFloatMinimum),
                    std::max<LONG>(limits.ptMinTrackSize.y, DockOpsFloatMinimum));
        ::AdjustWindowRectEx(&frame, WS_POPUP | WS_CAPTION | WS_THICKFRAME, FALSE, WS_EX_TOOLWINDOW);
        rect = CRect(rect.TopLeft(), frame.Size());
    }
    // The window must exist before the object leaves its place.
    auto* mini = static_cast<CXTPDockingPaneMiniWnd*>(CreatePaneObject(xtpPaneTypeMiniWnd, m_pLayout));
    if (!mini)
        return nullptr;
    // Held before its window is made: sizing the window lays the other floating frames out,
    // whose notices the owner may answer by applying another layout, which ends this one. (The
    // owner may answer the removal below so too; an answer that only normalises the layout
    // collects the window while it is still empty.)
    const std::shared_ptr<bool> alive = m_pAlive;
    CXTPDockingPaneNodeHold heldFrame(mini);
    mini->m_rcWindow = rect;
    mini->CreateContainer();
    if (!*alive || !DockOpsIsInLayout(m_pLayout, mini) || !DockOpsIsInLayout(m_pLayout, object))
        return nullptr;
    if (!mini->GetSafeHwnd())
        return nullptr;    // left without content: the layout's Normalize collects it
    if (object->GetType() == xtpPaneTypeDockingPane) {
        if (CXTPDockingPaneBase* parent = object->GetContainer()) {
            CXTPCmdTargetRef<CCmdTarget> held(static_cast<CXTPDockingPane*>(object));
            parent->RemovePane(object);
            if (!*alive || !DockOpsIsInLayout(m_pLayout, object) || object->GetContainer() || !DockOpsIsInLayout(m_pLayout, mini))
                return nullptr;
        }
    } else {
        CXTPDockingPaneBase* clone = object->Clone(m_pLayout, nullptr, 0);
        if (!clone || !DockOpsIsInLayout(m_pLayout, mini))
            return nullptr;
        object = clone;
    }
    mini->Init(object, rect);
    UpdateHolders();
    m_hwndLastFocus = nullptr;
    return mini;
}

CXTPDockingPaneBase* CXTPDockingPaneManager::CreateSidePanel(CXTPDockingPaneBase* object, int direction, CRect rect)
{
    if (!m_pLayout || !object || object->GetLayout() != m_pLayout || !DockOpsIsMovable(object))
        return nullptr;
    // As everywhere a direction is taken: a value that names no edge means the top.
    if (direction < xtpPaneDockLeft || direction > xtpPaneDockBottom)
        direction = xtpPaneDockTop;
    auto* panel = static_cast<CXTPDockingPaneSidePanel*>(CreatePaneObject(xtpPaneTypeSidePanel, m_pLayout));
    if (!panel)
        return nullptr;
    // Moving the panes over may tell the owner that the active pane left its group, and the
    // panel's focus check may tell it of an activation: it may end this manager there, or apply
    // another layout that leaves the panel out.
    const std::shared_ptr<bool> alive = m_pAlive;
    CXTPDockingPaneNodeHold heldPanel(panel);
    if (!panel->Init(object, direction, rect) || !*alive || !DockOpsIsInLayout(m_pLayout, panel))
        return nullptr;    // left without content: the layout's Normalize collects it
    UpdateHolders();
    m_hwndLastFocus = nullptr;
    RecalcFrameLayout(nullptr, TRUE);
    return panel;
}

void CXTPDockingPaneManager::AttachPane(CXTPDockingPaneBase* object, CXTPDockingPaneBase* target)
{
    if (!m_pLayout || !object || !target || object->GetLayout() != m_pLayout || !DockOpsIsMovable(object))
        return;
    if (target->GetType() == xtpPaneTypeDockingPane)
        target = target->GetContainer();
    // Only a live tab group of this layout takes tabs, and never one inside the object.
    if (!target || target->GetType() != xtpPaneTypeTabbedContainer || !DockOpsIsInLayout(m_pLayout, target) ||
        object->ContainsPane(target))
        return;
    auto* group = static_cast<CXTPDockingPaneTabbedContainer*>(target);
    // (the owner may answer the removal by applying another layout, as above, and so may it
    // answer the activation of a pane that becomes the active group's selected tab)
    const std::shared_ptr<bool> alive = m_pAlive;
    CXTPDockingPaneNodeHold heldGroup(group);
    for (CXTPDockingPaneBase* node : DockOpsPanesOf(object)) {
        auto* pane = static_cast<CXTPDockingPane*>(node);
        CXTPDockingPaneBase* parent = pane->GetContainer();
        if (parent == group)
            continue;    // already one of its tabs
        if (parent) {
            CXTPCmdTargetRef<CCmdTarget> held(pane);
            parent->RemovePane(pane);
            if (!*alive || !DockOpsIsInLayout(m_pLayout, pane) || pane->GetContainer() || !DockOpsIsInLayout(m_pLayout, group))
                return;
        }
        group->AddPane(pane, TRUE);
        if (!*alive || !DockOpsIsInLayout(m_pLayout, group))
            return;
    }
    m_hwndLastFocus = nullptr;
    UpdateHolders();
}

BOOL CXTPDockingPaneManager::TogglePaneDocking(CXTPDockingPane* pane, CXTPDockingPaneBase* holder)
{
    // A pane without record (one an owner's notification took out of this layout) has no place.
    if (!m_pLayout || !pane || !m_pLayout->FindPaneInfo(pane))
        return FALSE;
    // A remembered holder counts only while it is a tab group of this layout; going back to the
    // group the pane is in would move nothing.
    if (holder && (holder->GetType() != xtpPaneTypeTabbedContainer || !DockOpsIsInLayout(m_pLayout, holder)))
        holder = nullptr;
    if (holder && holder == pane->GetContainer())
        return FALSE;
    const BOOL floating = pane->IsFloating();
    const BOOL hidden = pane->IsHidden();
    int action = DockOpsActionFloating;
    if (floating || hidden) {
        if (floating && (pane->GetOptions() & xtpPaneNoDockable))
            return FALSE;
        action = hidden ? DockOpsActionDockingBack : DockOpsActionDocking;
    } else if (pane->GetOptions() & xtpPaneNoFloatable) {
        return FALSE;
    }
    DockOpsPaneHold hold(pane);
    // The owner may apply another layout or end this manager while it answers: the move then
    // stops, touching neither.
    const std::shared_ptr<bool> alive = m_pAlive;
    if (NotifyAction(action, pane, holder) || !*alive || !DockOpsIsInLayout(m_pLayout, pane) ||
        (holder && !DockOpsIsInLayout(m_pLayout, holder)))
        return FALSE;
    if (holder) {
        m_bAttachingPane = TRUE;
        {
            // (cleared however the attach ends, unless it ended this manager)
            ScopeGuard attached([this, &alive] {
                if (*alive)
                    m_bAttachingPane = FALSE;
            });
            AttachPane(pane, holder);
        }
        if (!*alive)
            return FALSE;
        if (pane->GetContainer() != holder)
            return FALSE;
    } else {
        CXTPDockingPaneBase* parent = pane->GetContainer();
        if (!FloatPane(pane, parent ? parent->GetScreenRect() : pane->GetScreenRect()) || !*alive)
            return FALSE;    // no floating frame could take it: it stays, nothing to report
    }
    const int done = hidden ? DockOpsActionDockedBack : (action == DockOpsActionFloating ? DockOpsActionFloated : DockOpsActionDocked);
    NotifyAction(done, pane, holder);
    return TRUE;
}

void CXTPDockingPaneManager::ToggleDocking(CXTPDockingPaneBase* object)
{
    if (!m_pLayout || !object || object->GetLayout() != m_pLayout)
        return;
    // A docked object goes to its panes' floating holders, a floating or hidden one back to
    // their docking holders.
    const BOOL docked = !DockOpsIsOnFloatingFrame(m_pLayout, object) && !object->IsHidden();
    const int type = object->GetType();
    // Each move asks the owner, who may end this manager: nothing of it is touched after that.
    const std::shared_ptr<bool> alive = m_pAlive;
    if (type == xtpPaneTypeDockingPane) {
        auto* pane = static_cast<CXTPDockingPane*>(object);
        TogglePaneDocking(pane, GetPaneHolder(pane, docked));
        if (!*alive)
            return;
    } else if (type == xtpPaneTypeTabbedContainer || type == xtpPaneTypeSplitterContainer) {
        const CXTPDockingPaneBaseList panes = DockOpsPanesOf(object);
        CXTPDockingPane* selected = type == xtpPaneTypeTabbedContainer
                                        ? static_cast<CXTPDockingPaneTabbedContainer*>(object)->GetSelectedPane()
                                        : nullptr;
        CXTPDockingPane* focused = nullptr;
        std::vector<CCmdTarget*> held;
        for (CXTPDockingPaneBase* node : panes) {
            auto* pane = static_cast<CXTPDockingPane*>(node);
            if (pane->HasFocus())
                focused = pane;
            pane->InternalAddRef();
            held.push_back(pane);
        }
        CXTPDockingPane* previous = nullptr;
        CXTPDockingPaneBase* previousHolder = nullptr;
        for (CXTPDockingPaneBase* node : panes) {
            if (!*alive)
                break;
            auto* pane = static_cast<CXTPDockingPane*>(node);
            // (a pane the owner's answers took out of the arrangement stays where it is)
            if (!DockOpsIsInLayout(m_pLayout, pane))
                continue;
            CXTPDockingPaneBase* holder = GetPaneHolder(pane, docked);
            if (holder && (holder->GetType() != xtpPaneTypeTabbedContainer || !DockOpsIsInLayout(m_pLayout, holder)))
                holder = nullptr;    // gone or no tab group: as if never recorded
            // Without a holder of its own a pane follows the one before it, so a group that
            // never moved before moves together.
            if (!holder && previous && DockOpsIsInLayout(m_pLayout, previous))
                holder = previousHolder ? previousHolder : previous->GetContainer();
            // Following a pane that could not move means staying where it is.
            if (holder && holder == pane->GetContainer()) {
                previous = pane;
                previousHolder = holder;
                continue;
            }
            if (!TogglePaneDocking(pane, holder)) {
                if (selected == pane)
                    selected = nullptr;
                if (focused == pane)
                    focused = nullptr;
            }
            previous = pane;
            previousHolder = holder;
        }
        if (!*alive) {
            for (CCmdTarget* pane : held)
                pane->InternalRelease();
            return;
        }
        if (CXTPDockingPane* restore = focused ? focused : selected) {
            if (!restore->IsClosed() && DockOpsIsInLayout(m_pLayout, restore))
                ShowPane(restore, TRUE);
        }
        for (CCmdTarget* pane : held)
            pane->InternalRelease();
        if (!*alive)
            return;
    } else {
        return;
    }
    m_pLayout->Normalize();
    m_hwndLastFocus = nullptr;
}

CRect CXTPDockingPaneManager::GetDockingRect(CXTPDockingPaneBase* pane, int direction, CXTPDockingPaneBase* neighbour)
{
    CXTPDockingPaneBase* place = pane ? ResolveDockNeighbour(neighbour) : nullptr;
    if (!place || pane->ContainsPane(place) || (neighbour && pane->ContainsPane(neighbour)))
        return CRect(0, 0, 0, 0);
    const BOOL horizontal = direction == xtpPaneDockLeft || direction == xtpPaneDockRight;
    if (place != m_pLayout->m_pTopContainer) {
        auto* splitter = static_cast<CXTPDockingPaneSplitterContainer*>(place->GetContainer());
        if (splitter->IsHorizontal() == horizontal)
            return DockOpsInsertRect(this, splitter, pane, direction, place);
    }
    return DockOpsSplitRect(this, place->GetScreenRect(), place, pane, direction);
}

void CXTPDockingPaneManager::ActivateContainer(CXTPDockingPaneBase* object)
{
    if (!m_pLayout || !object)
        return;
    // Showing reaches the owner (a pane shown asks for its window, a slide-out or a collapsed
    // window asks before it opens), who may take the object out of the layout or end this manager.
    CXTPDockingPaneNodeHold heldObject(object);
    const std::shared_ptr<bool> alive = m_pAlive;
    if (object->GetType() == xtpPaneTypeDockingPane) {
        ShowPane(static_cast<CXTPDockingPane*>(object), FALSE);
        if (!*alive || !object->IsInOwnLayout())
            return;
        object = object->GetContainer();
        if (!object)
            return;
    }
    CXTPDockingPaneNodeHold heldContainer(object);
    if (object->GetType() == xtpPaneTypeTabbedContainer) {
        // The group shows itself: its auto-hide panel slides it out, or the floating window that
        // holds it grows back from its caption.
        CXTPDockingPaneBase* holder = object->GetContainer();
        if (holder && holder->GetType() == xtpPaneTypeAutoHidePanel) {
            if (CXTPDockingPane* selected = static_cast<CXTPDockingPaneTabbedContainer*>(object)->GetSelectedPane())
                static_cast<CXTPDockingPaneAutoHidePanel*>(holder)->ShowSlideOut(selected, FALSE);
        } else if (CXTPDockingPaneMiniWnd* floating = DockOpsFloatingFrameOf(m_pLayout, object)) {
            floating->Expand();
        }
        if (!*alive || !m_pLayout || !object->IsInOwnLayout())
            return;
    }
    if (DockOpsIsOnFloatingFrame(m_pLayout, object)) {
        if (CWnd* site = object->GetDockingSite())
            ::BringWindowToTop(site->GetSafeHwnd());
    }
}
