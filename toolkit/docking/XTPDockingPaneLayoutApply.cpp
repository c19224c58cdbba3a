// Applying a layout to the live one where it already stands. Most layouts an application applies
// describe the arrangement on screen, or one that differs only in sizes, the selected tabs or what
// the panes say of themselves (a saved layout loaded back, a layout restored after a drag that was
// cancelled). Rebuilding for those would hand every client window out and back, move every
// window and repaint all of them. Here the live nodes are paired with the other layout's, node for
// node, and the live ones take over the few values that may differ: what did not change keeps its
// window where it is and repaints nothing; a size moves only the windows it moves, a selection or a
// pane's text repaints only its group. Any other difference (a node more or less, another type or
// place, a floating frame or side panel elsewhere) is left to Copy, which rebuilds.
#include "toolkit/docking/XTPDockingPaneLayout.h"

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneAutoHidePanel.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPaneMiniWnd.h"
#include "toolkit/docking/XTPDockingPaneSidePanel.h"
#include "toolkit/docking/XTPDockingPaneSplitterContainer.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"
#include "toolkit/foundation/XTPPropExchange.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// What one node would write into a saved layout, by value name, as text. Two paired nodes that
// would save the same values are the same node; the values are the format's own, so a value the
// format gains is compared without this file knowing of it.
class NodeValues : public CXTPPropExchange {
public:
    NodeValues()
    {
        m_bLoading = FALSE;
        m_bEmptySection = TRUE;    // nothing stored to remove
    }
    BOOL OpenStore() override
    {
        m_bInitialized = TRUE;
        return TRUE;
    }
    // A node writes its own values only; its children are numbers.
    CXTPPropExchange* GetSection(const wchar_t*) override { return nullptr; }
    BOOL ExchangeValue(const wchar_t* name, VARTYPE type, void* value, const void* defaultValue) override
    {
        return ExchangeKeyedValue(name, type, value, defaultValue);
    }

    std::map<std::wstring, CString> values;

protected:
    BOOL WriteStoredValue(const wchar_t* name, VARTYPE type, void* value, const void* defaultValue) override
    {
        CString text;
        if (!ExchangeText(text, type, value, defaultValue))
            return FALSE;
        values[name] = text;
        return TRUE;
    }
};

// The values that may differ between a node and its counterpart, which the live node then takes:
// sizes, the selected tab, and what a pane says of itself, its tab colour and help id included
// (a rebuild gives the panes the layout's colour and help id as well).
bool MayDiffer(XTPDockingPaneType type, const std::wstring& name)
{
    if (name == L"DockingCX" || name == L"DockingCY")
        return true;
    if (type == xtpPaneTypeTabbedContainer)
        return name == L"Selected";
    if (type != xtpPaneTypeDockingPane)
        return false;
    static const wchar_t* const paneValues[] = {L"Title",     L"IconID",    L"Options",   L"MinTrackX", L"MinTrackY",
                                                L"MaxTrackX", L"MaxTrackY", L"Tag",       L"TabColor",  L"HelpId"};
    for (const wchar_t* value : paneValues) {
        if (name == value)
            return true;
    }
    return false;
}

// Nodes of the other layout and the live layout, paired where they stand.
class NodePairs {
public:
    // Pairs two nodes and everything they hold, child for child; false when the two differ in
    // type, in children, or in what says which pane a pane is.
    bool Pair(CXTPDockingPaneBase* other, CXTPDockingPaneBase* live)
    {
        if (!other || !live)
            return other == live;
        if (other->GetType() != live->GetType() || m_liveOf.count(other) || !m_paired.insert(live).second)
            return false;
        m_liveOf[other] = live;
        m_pairs.push_back({other, live});
        switch (other->GetType()) {
        case xtpPaneTypeDockingPane: {
            const auto* from = static_cast<CXTPDockingPane*>(other);
            const auto* to = static_cast<CXTPDockingPane*>(live);
            // The enabled state is no saved value, but a copy carries it.
            return from->GetID() == to->GetID() && from->m_nEnabled == to->m_nEnabled;
        }
        case xtpPaneTypeTabbedContainer:
        case xtpPaneTypeSplitterContainer:
        case xtpPaneTypeAutoHidePanel:
        case xtpPaneTypeSidePanel: {
            const CXTPDockingPaneBaseList& from = static_cast<CXTPDockingPaneBaseContainer*>(other)->GetPanes();
            const CXTPDockingPaneBaseList& to = static_cast<CXTPDockingPaneBaseContainer*>(live)->GetPanes();
            if (from.size() != to.size())
                return false;
            for (size_t i = 0; i < from.size(); ++i) {
                if (!Pair(from[i], to[i]))
                    return false;
            }
            return true;
        }
        case xtpPaneTypeMiniWnd:
            return Pair(static_cast<CXTPDockingPaneMiniWnd*>(other)->GetTopContainer(),
                        static_cast<CXTPDockingPaneMiniWnd*>(live)->GetTopContainer());
        default:
            return true;
        }
    }

    // The live counterpart of a node of the other layout; null for null and for a node unpaired.
    CXTPDockingPaneBase* LiveOf(CXTPDockingPaneBase* other) const
    {
        const auto at = m_liveOf.find(other);
        return at == m_liveOf.end() ? nullptr : at->second;
    }
    bool IsPaired(CXTPDockingPaneBase* live) const { return m_paired.count(live) != 0; }
    const std::vector<std::pair<CXTPDockingPaneBase*, CXTPDockingPaneBase*>>& Pairs() const { return m_pairs; }

private:
    std::map<CXTPDockingPaneBase*, CXTPDockingPaneBase*> m_liveOf;
    std::set<CXTPDockingPaneBase*> m_paired;
    std::vector<std::pair<CXTPDockingPaneBase*, CXTPDockingPaneBase*>> m_pairs;    // (other, live) in walk order
};

// The roots of a layout that are neither its docked tree nor an auto-hide panel: floating frames,
// side panels, and tab groups or panes that sit nowhere (closed panes, groups kept as holders).
std::vector<CXTPDockingPaneBase*> OtherRoots(const CXTPDockingPaneLayout* layout, bool panes)
{
    std::vector<CXTPDockingPaneBase*> roots;
    for (CXTPDockingPaneBase* node : layout->GetObjects()) {
        if (node->GetContainer() || node == layout->m_pTopContainer || node->GetType() == xtpPaneTypeAutoHidePanel)
            continue;
        if ((node->GetType() == xtpPaneTypeDockingPane) == panes)
            roots.push_back(node);
    }
    return roots;
}

bool SameHolder(const NodePairs& pairs, CXTPDockingPaneBase* other, CXTPDockingPaneBase* live)
{
    return other ? pairs.LiveOf(other) == live : live == nullptr;
}

}    // namespace

BOOL CXTPDockingPaneLayout::ApplyInPlace(CXTPDockingPaneLayout* source)
{
    if (m_bUserLayout || !source || source == this || source->m_pManager != m_pManager || !IsValid() ||
        !source->IsValid() || source->m_lstObjects.size() != m_lstObjects.size() ||
        source->m_lstPanes.size() != m_lstPanes.size())
        return FALSE;

    NodePairs pairs;
    if (!pairs.Pair(source->m_pTopContainer, m_pTopContainer) || pairs.LiveOf(source->m_pClient) != m_pClient)
        return FALSE;
    for (int side = 0; side < 4; ++side) {
        if (!pairs.Pair(source->m_wndPanels[side], m_wndPanels[side]))
            return FALSE;
    }
    // Floating frames and side panels in list order (saving and loading keep it); panes that sit
    // nowhere by their id, since the panes of a saved layout come first in its list.
    const std::vector<CXTPDockingPaneBase*> otherRoots = OtherRoots(source, false);
    const std::vector<CXTPDockingPaneBase*> liveRoots = OtherRoots(this, false);
    if (otherRoots.size() != liveRoots.size())
        return FALSE;
    for (size_t i = 0; i < otherRoots.size(); ++i) {
        if (!pairs.Pair(otherRoots[i], liveRoots[i]))
            return FALSE;
    }
    const std::vector<CXTPDockingPaneBase*> livePanes = OtherRoots(this, true);
    for (CXTPDockingPaneBase* node : OtherRoots(source, true)) {
        CXTPDockingPaneBase* counterpart = nullptr;
        for (CXTPDockingPaneBase* live : livePanes) {
            if (!pairs.IsPaired(live) && static_cast<CXTPDockingPane*>(live)->GetID() ==
                                             static_cast<CXTPDockingPane*>(node)->GetID()) {
                counterpart = live;
                break;
            }
        }
        if (!pairs.Pair(node, counterpart))
            return FALSE;
    }
    // Both lists are as long, so every live node has its counterpart too.
    if (pairs.Pairs().size() != m_lstObjects.size())
        return FALSE;
    for (size_t i = 0; i < m_lstPanes.size(); ++i) {
        const XTP_DOCKINGPANE_INFO& other = source->m_lstPanes[i];
        const XTP_DOCKINGPANE_INFO& live = m_lstPanes[i];
        if (pairs.LiveOf(other.pPane) != live.pPane || !SameHolder(pairs, other.pFloatingHolder, live.pFloatingHolder) ||
            !SameHolder(pairs, other.pDockingHolder, live.pDockingHolder) ||
            !SameHolder(pairs, other.pLastHolder, live.pLastHolder))
            return FALSE;
    }

    // Both nodes of a pair get one number, so that children, selections and holders, which save
    // as numbers, compare as equal when they name counterparts.
    int number = 0;
    for (const auto& [other, live] : pairs.Pairs()) {
        other->m_nIndex = ++number;
        live->m_nIndex = number;
    }
    for (const auto& [other, live] : pairs.Pairs()) {
        NodeValues from;
        NodeValues to;
        other->DoPropExchange(&from);
        live->DoPropExchange(&to);
        const XTPDockingPaneType type = other->GetType();
        for (const auto* values : {&from.values, &to.values}) {
            for (const auto& [name, text] : *values) {
                const auto a = from.values.find(name);
                const auto b = to.values.find(name);
                const bool same = a != from.values.end() && b != to.values.end() && a->second == b->second;
                if (!same && !MayDiffer(type, name))
                    return FALSE;
            }
        }
    }

    // The same arrangement: the live nodes take the values and keep their windows.
    std::set<CXTPDockingPaneBase*> resized;
    std::set<CXTPDockingPaneTabbedContainer*> retold;
    std::set<CXTPDockingPaneBase*> holders;
    for (const auto& [other, live] : pairs.Pairs()) {
        if (live->m_szDocking != other->m_szDocking) {
            live->m_szDocking = other->m_szDocking;
            resized.insert(live);
        }
        if (other->GetType() != xtpPaneTypeDockingPane)
            continue;
        auto* from = static_cast<CXTPDockingPane*>(other);
        auto* to = static_cast<CXTPDockingPane*>(live);
        if (from->m_strTitle == to->m_strTitle && from->m_strTabCaption == to->m_strTabCaption &&
            from->m_strTooltip == to->m_strTooltip && from->m_nIconID == to->m_nIconID &&
            from->m_dwOptions == to->m_dwOptions && from->m_nTag == to->m_nTag &&
            from->m_ptMinTrackSize == to->m_ptMinTrackSize && from->m_ptMaxTrackSize == to->m_ptMaxTrackSize &&
            from->m_clrTab == to->m_clrTab && from->m_nHelpID == to->m_nHelpID)
            continue;
        // Copy forgets the client window: it is the copy's, and here the pane keeps its own.
        const HWND child = to->m_hwndChild;
        to->Copy(from, nullptr, 0);
        to->m_hwndChild = child;
        // Options and limits can change the caption and the room the pane asks for.
        resized.insert(live);
        if (CXTPDockingPaneBase* group = to->GetContainer(); group && group->GetType() == xtpPaneTypeTabbedContainer)
            retold.insert(static_cast<CXTPDockingPaneTabbedContainer*>(group));
        // The windows that show what a pane says of itself beyond its group: a floating window's
        // title, close button and system menu, a side panel's caption.
        CXTPDockingPaneBase* root = to;
        while (root->GetContainer())
            root = root->GetContainer();
        if (root->GetType() == xtpPaneTypeMiniWnd || root->GetType() == xtpPaneTypeSidePanel)
            holders.insert(root);
    }
    for (const auto& [other, live] : pairs.Pairs()) {
        if (other->GetType() != xtpPaneTypeTabbedContainer)
            continue;
        auto* group = static_cast<CXTPDockingPaneTabbedContainer*>(live);
        auto* selected = static_cast<CXTPDockingPane*>(pairs.LiveOf(other->GetSelectedPane()));
        if (group->GetSelectedPane() != selected) {
            // (delayed: the group repaints with its new content at the next layout, without
            // taking the focus or telling the owner of an activation)
            group->SelectPane(selected, FALSE, TRUE);
            retold.erase(group);
        }
    }
    // A group told of its new content, a holder's refresh and a window laid out again may lay out
    // panes never shown yet, each of which asks the owner for its window (a holder's refresh may
    // also resize its window): the owner may close the frame there, or close panes or apply
    // another layout, which rebuilds this one in place and releases the nodes named here. Every
    // node named stays held until the end, what left the arrangement is passed over, and nothing
    // more is done once the manager went.
    const std::shared_ptr<bool> managerAlive = m_pManager->GetAliveToken();
    std::vector<std::unique_ptr<CXTPDockingPaneNodeHold>> held;
    for (CXTPDockingPaneTabbedContainer* group : retold)
        held.push_back(std::make_unique<CXTPDockingPaneNodeHold>(group));
    for (CXTPDockingPaneBase* node : holders)
        held.push_back(std::make_unique<CXTPDockingPaneNodeHold>(node));
    for (CXTPDockingPaneBase* node : resized)
        held.push_back(std::make_unique<CXTPDockingPaneNodeHold>(node));
    for (CXTPDockingPaneTabbedContainer* group : retold) {
        if (!*managerAlive)
            return TRUE;
        if (!group->IsInOwnLayout())
            continue;
        group->OnChildContainerChanged(nullptr);
        if (CXTPDockingPane* selected = group->GetSelectedPane(); selected && group->GetSafeHwnd())
            ::SetWindowTextW(group->GetSafeHwnd(), selected->GetTitle().GetString());
    }
    for (CXTPDockingPaneBase* holder : holders) {
        if (!*managerAlive)
            return TRUE;
        if (holder->IsInOwnLayout())
            holder->Refresh(FALSE);
    }
    // Each window that holds a changed node lays out again; where nothing changed nothing happens.
    std::set<CWnd*> sites;
    for (CXTPDockingPaneBase* node : resized) {
        if (!*managerAlive)
            return TRUE;
        if (!node->IsInOwnLayout())
            continue;
        CWnd* site = node->GetDockingSite();
        if (sites.insert(site).second)
            m_pManager->RecalcFrameLayout(node, TRUE);
    }
    return TRUE;
}
