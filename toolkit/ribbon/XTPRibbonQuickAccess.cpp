// The quick-access toolbar's menu lines and more popup, and what the ribbon does with its menus'
// commands, with right clicks inside its popups and with customize drops.
//
// The menus' commands reach the ribbon as control notifications: the context menu runs with the
// ribbon as its command window, and the customize button's menu gets the ribbon as its own. The
// notifying control is the menu line; the lines that act on a control hold it (see the header).

#include "toolkit/ribbon/XTPRibbonQuickAccess.h"

#include "framework/window/Dc.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControlDragTracker.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/ribbon/XTPRibbonControls.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/ribbon/XTPRibbonPaintManager.h"
#include "toolkit/ribbon/XTPRibbonPopups.h"
#include "toolkit/ribbon/XTPRibbonTab.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <cstdlib>
#include <vector>

namespace {

// The more popup's borders on every side.
constexpr int kMorePopupBorder = 3;
// Ids the ribbon's own menus use; a command in this range that the ribbon does not handle is
// left to the menu's normal road (WM_COMMAND to the ribbon: below and above).
constexpr int kRibbonMenuIdFirst = 9000;
constexpr int kRibbonMenuIdLast = 10000;
// A control dropped on its own place moves its group mark only when dragged further than this
// (pixels, in either direction).
constexpr int kSelfDropThreshold = 4;
// The insertion marker's width across a control's edge.
constexpr int kMarkerBand = 6;
// The marker on a group's empty area, from the group's top left corner.
constexpr int kGroupEndMarkerLeft = 2;
constexpr int kGroupEndMarkerTop = 2;
constexpr int kGroupEndMarkerRight = 8;
constexpr int kGroupEndMarkerBottom = 22;
// The small-icon size a copy on the toolbar must have an icon of.
constexpr int kQuickAccessIconWidth = 16;

// Where a customize drop on the ribbon goes.
struct RibbonDropPlace {
    CRect marker;
    BOOL vertical = FALSE;
    int index = -1;                      // the bar's control nearest the point, -1 for none
    BOOL after = FALSE;                  // the drop goes after it
    CXTPRibbonGroup* group = nullptr;    // not owned: the group the control goes into, if any
    int groupIndex = -1;                 // where in the group (-1: its end)
};

BOOL IsQuickAccessPart(CXTPRibbonBar* ribbon, CXTPControl* control)
{
    return control->GetControls() == static_cast<CXTPControls*>(ribbon->GetQuickAccessControls()) ||
           control == ribbon->GetControlQuickAccess() || control == ribbon->GetControlQuickAccessMore();
}

// The control nearest the point along x among the candidates whose rows hold the point, with the
// side and the marker band as every command bar draws them.
void RibbonNearestInRow(CXTPControl* const* controls, int count, CPoint point,
                        RibbonDropPlace& place)
{
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < count; i++) {
        CXTPControl* control = controls[i];
        if (!control->IsVisible() || !control->CanBeCustomized())
            continue;
        const CRect rect = control->GetRect();
        if (point.y < rect.top || point.y >= rect.bottom)
            continue;
        const int distance = std::abs(point.x - rect.CenterPoint().x);
        if (best == -1 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    if (best == -1)
        return;
    CXTPControl* control = controls[best];
    const CRect rect = control->GetRect();
    place.index = control->GetIndex();
    place.after = rect.CenterPoint().x < point.x;
    if (place.after)
        place.marker.SetRect(rect.right - kMarkerBand, rect.top, rect.right, rect.bottom);
    else
        place.marker.SetRect(rect.left, rect.top, rect.left + kMarkerBand, rect.bottom);
}

}    // namespace

// ---- the customize menu's command lines -----------------------------------------------------------------

CXTPRibbonBar::CControlQuickAccessCommand::CControlQuickAccessCommand(CXTPRibbonQuickAccessControls* quickAccess,
                                                                      CXTPControl* offered)
    : m_pControl(offered), m_pQuickAccessControls(quickAccess)
{
    m_controlType = xtpControlButton;
    if (m_pControl)
        m_pControl->InternalAddRef();
    if (m_pQuickAccessControls)
        m_pQuickAccessControls->InternalAddRef();
}

CXTPRibbonBar::CControlQuickAccessCommand::~CControlQuickAccessCommand()
{
    SetQuickAccessCommand(nullptr);
    if (m_pControl)
        m_pControl->InternalRelease();
    if (m_pQuickAccessControls)
        m_pQuickAccessControls->InternalRelease();
}

void CXTPRibbonBar::CControlQuickAccessCommand::SetQuickAccessCommand(CXTPControl* command)
{
    if (command)
        command->InternalAddRef();
    if (m_pQuickAccessControl)
        m_pQuickAccessControl->InternalRelease();
    m_pQuickAccessControl = command;
    SetChecked(command != nullptr);
}

void CXTPRibbonBar::CControlQuickAccessCommand::Execute()
{
    CXTPReferenceHold<CXTPControl> hold(this);
    // The line has no command of its own: the normal execution only closes the menu.
    CXTPControlButton::Execute();
    if (!m_pControl || !m_pQuickAccessControls)
        return;
    auto* ribbon = dynamic_cast<CXTPRibbonBar*>(m_pQuickAccessControls->GetParent());
    if (!ribbon)
        return;
    // The stand-in counts only while it is still on the toolbar.
    if (m_pQuickAccessControl && m_pQuickAccessControl->GetControls() == static_cast<CXTPControls*>(m_pQuickAccessControls)) {
        ribbon->RemoveQuickAccessCommand(m_pQuickAccessControl);
        SetQuickAccessCommand(nullptr);
        return;
    }
    if (CXTPControl* copy = ribbon->AddQuickAccessCopy(m_pControl)) {
        copy->SetHideFlags(copy->GetHideFlags() & ~xtpHideCustomize);
        SetQuickAccessCommand(copy);
        ribbon->RecalcLayout();
    }
}

// ---- the context menu's lines that act on a control ------------------------------------------------------

CXTPRibbonControlMenuTarget::CXTPRibbonControlMenuTarget(CXTPControl* target) : m_pTarget(target)
{
    m_controlType = xtpControlButton;
    if (m_pTarget)
        m_pTarget->InternalAddRef();
}

CXTPRibbonControlMenuTarget::~CXTPRibbonControlMenuTarget()
{
    if (m_pTarget)
        m_pTarget->InternalRelease();
}

CXTPControl* XTPRibbonSetMenuItemTarget(CXTPControl* item, CXTPControl* target)
{
    CXTPControls* controls = item ? item->GetControls() : nullptr;
    if (!controls)
        return item;
    auto* line = new CXTPRibbonControlMenuTarget(target);
    line->CopyFrom(item);
    const int index = item->GetIndex();
    controls->Remove(item);
    controls->InsertAt(line, index);
    return line;
}

// ---- the more popup ----------------------------------------------------------------------------------------

CXTPRibbonBarMorePopupToolBar::CXTPRibbonBarMorePopupToolBar(CXTPRibbonBar* ribbon) : m_pRibbonBar(ribbon)
{
    SetBorders(CRect(kMorePopupBorder, kMorePopupBorder, kMorePopupBorder, kMorePopupBorder));
    if (!ribbon)
        return;
    SetCommandBars(ribbon->GetCommandBars());
    SetIconSize(ribbon->GetIconSize());
    SetButtonSize(ribbon->GetButtonSize());
    SetCustomizable(FALSE);
}

void CXTPRibbonBarMorePopupToolBar::DrawBar(CDC* dc, CRect clip)
{
    CXTPRibbonPaintManager* painter = GetOwnerPaintManager();
    if (!dc || !painter) {
        CXTPPopupToolBar::DrawBar(dc, clip);
        return;
    }
    CXTPPaintManager* paintManager = ResolvePaintManager();
    CFont* font = paintManager ? paintManager->GetCommandBarFont(this) : nullptr;
    HGDIOBJ oldFont = font && font->GetSafeHandle() ? ::SelectObject(dc->GetSafeHdc(), font->GetSafeHandle()) : nullptr;
    ::SetBkMode(dc->GetSafeHdc(), TRANSPARENT);
    painter->FillMorePopupToolBarFrame(dc, this);
    CRect meet;
    for (int i = 0; i < GetControlCount(); i++) {
        CXTPControl* control = GetControl(i);
        if (control->IsVisible() && meet.IntersectRect(control->GetRect(), clip))
            control->Draw(dc);
    }
    if (oldFont)
        ::SelectObject(dc->GetSafeHdc(), oldFont);
}

// ---- the ribbon: quick-access commands --------------------------------------------------------------------

CXTPControl* CXTPRibbonBar::AddQuickAccessCopy(CXTPControl* source)
{
    if (!source)
        return nullptr;
    CXTPReferenceHold<CXTPControl> hold(source);
    CXTPControl* copy = m_pQuickAccessControls->AddCopyOf(source);
    if (!copy)
        return nullptr;
    // Kept with the bar's state, so that the command is still there after a restart and can be
    // taken off again (a temporary control offers neither).
    copy->SetTemporary(FALSE);
    copy->SetBeginGroup(FALSE);
    copy->SetHideFlags(copy->GetHideFlags() & ~(xtpHideGeneric | xtpHideRibbonTab));
    copy->SetFlags(copy->GetFlags() & ~xtpFlagNoMovable);
    const int type = copy->GetType();
    copy->SetStyle(type == xtpControlGallery || type == xtpControlPopup ? xtpButtonIcon : xtpButtonAutomatic);
    if (m_nQuickAccessEmptyIconId > 0 && ((type >= xtpControlButton && type <= xtpControlSplitButtonPopup) ||
                                          type == xtpControlGallery) &&
        !copy->GetIcon(kQuickAccessIconWidth))
        copy->SetIconId(m_nQuickAccessEmptyIconId);
    RecalcLayout();
    return copy;
}

BOOL CXTPRibbonBar::RemoveQuickAccessCommand(CXTPControl* command)
{
    if (!command || command->GetControls() != static_cast<CXTPControls*>(m_pQuickAccessControls))
        return FALSE;
    m_pQuickAccessControls->Remove(command);
    RecalcLayout();
    return TRUE;
}

LRESULT CXTPRibbonBar::OnControlNotify(WPARAM wParam, LPARAM lParam)
{
    auto* record = reinterpret_cast<NMXTPCONTROL*>(lParam);
    if (!record || record->hdr.code != XTP_CN_EXECUTE)
        return 0;
    const int id = static_cast<int>(wParam);
    CXTPReferenceHold<CXTPCommandBar> holdBar(this);
    CXTPReferenceHold<CXTPControl> holdLine(record->pControl);
    auto* line = dynamic_cast<CXTPRibbonControlMenuTarget*>(record->pControl);
    CXTPControl* target = line ? line->GetTarget() : nullptr;
    switch (id) {
    case XTP_ID_RIBBONCONTROL_ADD_QUICKACCESS:
        CXTPCommandBars::EndAllTracking();
        AddQuickAccessCopy(target);
        return 1;
    case XTP_ID_RIBBONCONTROL_REMOVE_QUICKACCESS:
        RemoveQuickAccessCommand(target);
        return 1;
    case XTP_ID_RIBBONCUSTOMIZE: {
        CXTPCommandBars::EndAllTracking();
        CWnd* routing = GetCommandRoutingWindow();
        if (routing && routing->GetSafeHwnd() && !routing->SendMessage(XTPWM_CONTROLNOTIFY, wParam, lParam) &&
            routing->GetSafeHwnd())
            routing->SendMessage(WM_COMMAND, wParam, 0);
        return 1;
    }
    case XTP_ID_RIBBON_MINIMIZE:
        SetMinimized(!m_bMinimized);
        return 1;
    default:
        break;
    }
    if (id >= kRibbonMenuIdFirst && id <= kRibbonMenuIdLast)
        return 0;
    // Any other command of the menus is the application's.
    if (CXTPCommandBar* menu = record->pControl ? record->pControl->GetParent() : nullptr)
        menu->GetRootParentBar()->SetTrackingState(0);
    CWnd* site = GetSiteWindow();
    if (site && site->GetSafeHwnd() && !site->SendMessage(XTPWM_CONTROLNOTIFY, wParam, lParam) && site->GetSafeHwnd())
        site->SendMessage(WM_COMMAND, wParam, 0);
    return 1;
}

// ---- right clicks inside the ribbon's popups ----------------------------------------------------------------

void CXTPRibbonBar::OnBarContextMenu(CXTPCommandBar* bar, CPoint screen)
{
    if (!m_bShowQuickAccessToolBar || !bar || !bar->GetSafeHwnd())
        return;
    // The customize and more buttons' own popups are the toolbar's menus already.
    if (dynamic_cast<CXTPRibbonBarMorePopupToolBar*>(bar))
        return;
    if (auto* popup = dynamic_cast<CXTPPopupBar*>(bar)) {
        CXTPControl* opener = popup->GetParentControl();
        if (opener && (opener->GetID() == XTP_ID_RIBBONCUSTOMIZE_QUICKACCESS || opener == m_pControlQuickAccessMore))
            return;
    }
    CXTPReferenceHold<CXTPCommandBar> holdBar(bar);
    bar->OpenControlPopup(-1);
    CPoint client = screen;
    bar->ScreenToClient(&client);
    CXTPControl* control = bar->GetControls()->HitTest(client);
    if (!control) {
        auto* scrollable = dynamic_cast<CXTPRibbonScrollableBar*>(bar);
        const BOOL groupsPopup =
            dynamic_cast<CXTPRibbonTabPopupToolBar*>(bar) || dynamic_cast<CXTPRibbonGroupPopupToolBar*>(bar);
        if (scrollable && groupsPopup)
            if (CXTPRibbonGroup* group = scrollable->HitTestGroup(client))
                if (group->GetCaptionRect().PtInRect(client))
                    control = group->GetControlGroupPopup();
    }
    if (control)
        ShowContextMenu(screen, control);
}

// ---- customize drops ------------------------------------------------------------------------------------------

namespace {

// The drop place on the ribbon for the point (client coordinates).
RibbonDropPlace RibbonFindDropPlace(CXTPRibbonBar* ribbon, CPoint point)
{
    RibbonDropPlace place;
    CXTPRibbonGroup* group = ribbon->HitTestGroup(point);
    if (group) {
        std::vector<CXTPControl*> controls;
        for (int i = 0; i < group->GetCount(); i++)
            controls.push_back(group->GetAt(i));
        RibbonNearestInRow(controls.data(), static_cast<int>(controls.size()), point, place);
        if (place.index != -1) {
            place.group = group;
            const int inGroup = group->IndexOf(ribbon->GetControl(place.index));
            place.groupIndex = inGroup + (place.after ? 1 : 0);
            return place;
        }
        // The group's empty area: the end of the group.
        if (ribbon->IsCustomizable() && ribbon->GetSelectedTab()) {
            const CRect rect = group->GetRect();
            place.marker.SetRect(rect.left + kGroupEndMarkerLeft, rect.top + kGroupEndMarkerTop,
                                 rect.left + kGroupEndMarkerRight, rect.top + kGroupEndMarkerBottom);
            place.group = group;
            place.groupIndex = group->GetCount();
        }
        return place;
    }
    std::vector<CXTPControl*> controls;
    for (int i = 0; i < ribbon->GetControlCount(); i++) {
        CXTPControl* control = ribbon->GetControl(i);
        if (!control->GetRibbonGroup())
            controls.push_back(control);
    }
    RibbonNearestInRow(controls.data(), static_cast<int>(controls.size()), point, place);
    // A tab row without controls of its own: after the tab strip, which no drop may move.
    CXTPControl* strip = ribbon->GetControlTab();
    if (place.index == -1 && strip && strip->IsVisible() && point.y >= strip->GetRect().top &&
        point.y < strip->GetRect().bottom) {
        const CRect rect = strip->GetRect();
        place.index = strip->GetIndex();
        place.after = TRUE;
        place.marker.SetRect(rect.right - kMarkerBand, rect.top, rect.right, rect.bottom);
        return place;
    }
    if (place.index != -1) {
        CXTPControl* nearest = ribbon->GetControl(place.index);
        // Neither the system button nor the quick-access toolbar takes drops.
        if (nearest == ribbon->GetSystemButton() || IsQuickAccessPart(ribbon, nearest)) {
            place = RibbonDropPlace();
        }
    }
    return place;
}

}    // namespace

BOOL CXTPRibbonBar::FindInsertPosition(CXTPControl* dragged, CPoint point, CRect& marker, int& index, BOOL& after)
{
    const RibbonDropPlace place = RibbonFindDropPlace(this, point);
    m_bVerticalMarker = FALSE;
    index = place.index;
    after = place.after;
    marker = place.marker;
    // The control's own place shows no marker.
    if (index != -1 && GetControl(index) == dragged)
        marker.SetRectEmpty();
    return index != -1 || !place.marker.IsRectEmpty();
}

void CXTPRibbonBar::OnCustomizeDrop(CXTPControl* control, int& dropEffect, CPoint start, CPoint end)
{
    CXTPReferenceHold<CXTPCommandBar> holdBar(this);
    const RibbonDropPlace place = control ? RibbonFindDropPlace(this, end) : RibbonDropPlace();
    CXTPControl* nearest = place.index != -1 ? GetControl(place.index) : nullptr;
    if (!control) {
        dropEffect = 0;
    } else if (nearest == control) {
        if (std::abs(end.x - start.x) > kSelfDropThreshold || std::abs(end.y - start.y) > kSelfDropThreshold)
            control->SetBeginGroup(place.after && place.index != 0);
        // Not "move": the drag's end removes a moved control from where it came from, which is
        // where it is now.
        dropEffect = xtpDropCancelled;
    } else if (nearest || place.group) {
        CXTPCommandBars::EndAllTracking();
        SelectControl(-1);
        CXTPControl* copy = nullptr;
        if (place.group) {
            // The control displaced keeps its place after the new one; the group mark moves on.
            CXTPControl* displaced = place.groupIndex < place.group->GetCount() ? place.group->GetAt(place.groupIndex) : nullptr;
            const BOOL beginGroup = displaced && displaced->GetBeginGroup();
            if (beginGroup)
                displaced->SetBeginGroup(FALSE);
            copy = place.group->AddControl(control, place.groupIndex, beginGroup);
            if (!copy && beginGroup)
                displaced->SetBeginGroup(TRUE);
        } else {
            const int at = place.index + (place.after ? 1 : 0);
            CXTPControl* displaced = at < GetControlCount() ? GetControl(at) : nullptr;
            const BOOL beginGroup = displaced && displaced->GetBeginGroup();
            if (beginGroup)
                displaced->SetBeginGroup(FALSE);
            copy = m_pControls->AddCopyOf(control, at);
            if (copy) {
                copy->SetBeginGroup(beginGroup);
                // Right after the tab strip: the control stands at the right end of the tab row.
                if (at > 0 && GetControl(at - 1) == static_cast<CXTPControl*>(m_pControlTab))
                    copy->SetFlags(copy->GetFlags() | xtpFlagRightAlign);
            } else if (beginGroup) {
                displaced->SetBeginGroup(TRUE);
            }
        }
        if (copy)
            if (CXTPCommandBars* commandBars = FindCommandBars())
                commandBars->SetCustomizeSelection(copy);
    }
    RecalcLayout();
    m_rcMarker.SetRectEmpty();
    Redraw();
}
