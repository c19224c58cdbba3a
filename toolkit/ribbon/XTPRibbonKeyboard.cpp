// Keyboard access to the ribbon: which keyboard tips it shows and where, what choosing one does,
// the Alt keys the frame hands it, the spatial arrow-key navigation shared with the popups that
// show its groups, and the keys and wheel it takes while it tracks.
//
// The command bars own the tip windows, the tip level and the tracking state; the tips are made
// here with anchors in the tip bar's client coordinates (controls) or on the screen (tabs).
//
// Tip alignment bits (CXTPCommandBarKeyboardTip): 1 centres on x, 4 centres on y.

#include "toolkit/ribbon/XTPRibbonBar.h"

#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPKeyboardTip.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/ribbon/XTPRibbonControls.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/ribbon/XTPRibbonPaintManager.h"
#include "toolkit/ribbon/XTPRibbonPopups.h"
#include "toolkit/ribbon/XTPRibbonTab.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>

namespace {

constexpr DWORD kKeyTipAlignLeftTop = 0;
constexpr DWORD kKeyTipAlignCentreX = 1;
constexpr DWORD kKeyTipAlignCentreY = 4;
constexpr DWORD kKeyTipAlignCentre = 5;
// Quick-access commands get numbered tips up to this many ("1".."9", then "01".."09").
constexpr int kKeyTipMaxQuickAccess = 18;
// The key classes of a horizontal bar (CXTPCommandBar::HandleNavigationKey).
constexpr int kKeyClassUp = 2;
constexpr int kKeyClassDown = 3;
constexpr int kKeyClassEscape = 4;
constexpr int kKeyClassReturn = 5;
constexpr int kKeyClassLeft = 8;
constexpr int kKeyClassRight = 9;
constexpr int kKeyClassSpace = 10;
// Fallback while the bar's theme has no ribbon painter.
constexpr int kKeyTipFallbackCaptionHeight = 17;

int KeyTipGroupCaptionHeight(const CXTPCommandBar* bar)
{
    CXTPRibbonPaintManager* painter = bar ? bar->GetOwnerPaintManager() : nullptr;
    return painter ? painter->GetGroupCaptionHeight() : kKeyTipFallbackCaptionHeight;
}

// The group a control stands in: a copy of a collapsed group's button stands for the group of its
// id without belonging to it.
CXTPRibbonGroup* KeyTipGroupOf(CXTPControl* control)
{
    if (auto* button = dynamic_cast<CXTPRibbonGroupControlPopup*>(control))
        return button->GetTargetGroup();
    return control ? control->GetRibbonGroup() : nullptr;
}

// Opens the bar's tips at the level now. The level-1 return of tips that starting to track posts
// to the bar comes after them and leaves them standing: it opens tips only for a bar that shows none.
void KeyTipOpenNow(CXTPCommandBars* commandBars, CXTPCommandBar* bar, int level)
{
    if (!commandBars || !bar)
        return;
    commandBars->OpenKeyboardTips(bar, level);
}

// The n-th (from 1) visible quick-access command, or null.
CXTPControl* KeyTipQuickAccessCommand(CXTPRibbonBar* ribbon, int n)
{
    CXTPRibbonQuickAccessControls* commands = ribbon->GetQuickAccessControls();
    int number = 0;
    for (int i = 0; commands && i < commands->GetCount(); i++) {
        CXTPControl* command = commands->GetAt(i);
        if (command->IsVisible() && ++number == n)
            return command;
    }
    return nullptr;
}

// The character after the first single "&" of a caption, upper-cased; 0 without one.
wchar_t KeyTipMnemonic(const CString& caption)
{
    for (int i = 0; i + 1 < caption.GetLength(); i++) {
        if (caption[i] != L'&')
            continue;
        if (caption[i + 1] == L'&') {
            i++;
            continue;
        }
        return static_cast<wchar_t>(std::towupper(caption[i + 1]));
    }
    return 0;
}

// Puts the ribbon into keyboard tracking with the tab strip hot and focused. The strip is
// focused before any tab change, because a change on an unfocused strip ends the tracking.
void KeyTipFocusTabStrip(CXTPRibbonBar* ribbon)
{
    CXTPRibbonControlTab* strip = ribbon->GetControlTab();
    ribbon->SetTrackingState(1, FALSE, TRUE);
    if (strip->GetIndex() != -1)
        ribbon->SelectControl(strip->GetIndex(), xtpSelectedByKeyboardForward);
    strip->SetFocused(TRUE);
}

// A tab chosen from the keyboard: selected with the strip focused; a minimised ribbon opens the
// tab's popup, a full one shows the tips of the tab's groups.
void KeyTipChooseTab(CXTPRibbonBar* ribbon, CXTPRibbonTab* tab)
{
    CXTPReferenceHold<CXTPCommandBar> hold(ribbon);
    KeyTipFocusTabStrip(ribbon);
    ribbon->SetSelectedTab(tab);
    if (ribbon->IsMinimized()) {
        ribbon->GetControlTab()->ShowTabPopup(TRUE);
        return;
    }
    // The tips of the groups need the groups of the new tab laid out.
    if (ribbon->GetPendingWork() & 1)
        ribbon->OnIdleUpdate();
    KeyTipOpenNow(ribbon->GetCommandBars(), ribbon, 2);
}

// ---- spatial navigation -------------------------------------------------------------------------------------

enum class KeyNavDirection { Left, Right, Up, Down };

// The rectangle a control takes part in navigation with (see NavigateKey).
CRect KeyNavigationRect(CXTPCommandBar* bar, CXTPControl* control, KeyNavDirection direction, BOOL isHot)
{
    CRect rect = control->GetRect();
    if (auto* option = dynamic_cast<CXTPRibbonGroupOption*>(control)) {
        if (CXTPRibbonGroup* group = option->GetRibbonGroup()) {
            // The whole caption band, so that the caption is reached from any control above it.
            const CRect groupRect = group->GetRect();
            const int y = groupRect.bottom - KeyTipGroupCaptionHeight(bar);
            return CRect(groupRect.left + 4, y + 2, groupRect.right - 4, groupRect.bottom);
        }
    }
    auto* ribbon = dynamic_cast<CXTPRibbonBar*>(bar);
    if (!ribbon)
        return rect;
    if (isHot && direction == KeyNavDirection::Up && control == static_cast<CXTPControl*>(ribbon->GetControlTab())) {
        if (CXTPRibbonTab* tab = ribbon->GetSelectedTab())
            return tab->GetRect();
    }
    if ((direction == KeyNavDirection::Up || direction == KeyNavDirection::Down) &&
        control == ribbon->GetControlQuickAccess() && !control->GetRibbonGroup() && ribbon->GetSafeHwnd()) {
        CRect client;
        ribbon->GetClientRect(&client);
        rect.right = client.right;
    }
    return rect;
}

// A top (or left) edge within the other's span, one pixel of slack before it.
bool KeyNavWithin(int edge, int from, int to)
{
    return edge >= from - 1 && edge < to;
}

bool KeyNavOverlapVertically(const CRect& a, const CRect& b)
{
    return KeyNavWithin(a.top, b.top, b.bottom) || KeyNavWithin(b.top, a.top, a.bottom);
}

bool KeyNavOverlapHorizontally(const CRect& a, const CRect& b)
{
    return KeyNavWithin(a.left, b.left, b.right) || KeyNavWithin(b.left, a.left, a.right);
}

struct KeyNavCandidate {
    int index = -1;
    int edge = 0;        // the edge compared (left, right, top or bottom)
    int distance = 0;    // between centres across the direction, the tie-break
};

// Keeps the better of two candidates: the edge wins (smaller or larger as asked), then the
// distance between centres.
void KeyNavKeepBetter(KeyNavCandidate& best, const KeyNavCandidate& offer, bool smallerEdge)
{
    if (best.index == -1 || (smallerEdge ? offer.edge < best.edge : offer.edge > best.edge) ||
        (offer.edge == best.edge && offer.distance < best.distance))
        best = offer;
}

}    // namespace

// ---- the tips of groups ----------------------------------------------------------------------------------

void CXTPRibbonScrollableBar::AddControlKeyboardTip(CXTPControl* control, const wchar_t* prefix, BOOL groupShown)
{
    CXTPCommandBars* commandBars = m_pParent ? m_pParent->FindCommandBars() : nullptr;
    CXTPRibbonGroup* group = KeyTipGroupOf(control);
    if (!commandBars || !group || (control->GetFlags() & xtpFlagSkipFocus))
        return;
    const CString caption = control->GetCaption();
    const CString keyText = control->GetKeyboardTipText();
    if (caption.IsEmpty() && keyText.IsEmpty())
        return;

    const CRect rect = control->GetRect();
    const CRect groupRect = group->GetRect();
    const CRect groupsRect = GetGroupsRect();
    const int y = groupRect.bottom - KeyTipGroupCaptionHeight(m_pParent);
    const int f = y - groupRect.top + 2;
    const int centreX = (rect.left + rect.right) / 2;
    const int centreY = (rect.top + rect.bottom) / 2;
    const int type = control->GetType();
    CPoint anchor;
    DWORD align = kKeyTipAlignLeftTop;
    if (rect.bottom > y + 2 && rect.top < groupRect.bottom) {
        // In the caption band: the option button, whose tip sits under the groups.
        anchor = CPoint(centreX, groupsRect.bottom - 6);
        align = kKeyTipAlignCentreX;
    } else if (control->GetEffectiveStyle() == xtpButtonIconAndCaptionBelow && rect.Height() > f / 2) {
        anchor = CPoint(centreX, y);
        align = kKeyTipAlignCentre;
    } else if (type == xtpControlGallery) {
        anchor = CPoint(rect.right, y);
        align = kKeyTipAlignCentre;
    } else {
        const int x = rect.left + (type == xtpControlCheckBox || type == xtpControlRadioButton ? 6 : 11);
        // Three bands of the group's rows: top, middle and bottom.
        int anchorY = y;
        if (centreY < groupRect.top + f / 3)
            anchorY = groupRect.top + 2;
        else if (centreY <= groupRect.top + 2 * f / 3)
            anchorY = (groupRect.top + y + 2) / 2 - 1;
        anchor = CPoint(x, anchorY);
        align = kKeyTipAlignCentreY;
    }
    if ((type == xtpControlComboBox || type == xtpControlEdit) && control->GetStyle() == xtpButtonAutomatic) {
        anchor.x = centreX;
        align += 1;
    }

    auto* tip = new CXTPCommandBarKeyboardTip(commandBars, control, caption, anchor, align, control->GetEnabled());
    if (!keyText.IsEmpty())
        tip->m_strTip = keyText;
    if (prefix)
        tip->m_strPrefix = prefix;
    CRect inside;
    tip->m_bVisible = groupShown && control->IsVisible() && inside.IntersectRect(rect, groupsRect) && inside == rect;
    commandBars->AddKeyboardTip(tip);
}

void CXTPRibbonScrollableBar::AddGroupKeyboardTips(CXTPRibbonGroup* group, BOOL groupShown)
{
    if (!group)
        return;
    for (int i = 0; i < group->GetCount(); i++)
        AddControlKeyboardTip(group->GetAt(i), nullptr, groupShown);
    CXTPControl* popupButton = group->GetControlGroupPopup();
    if (popupButton && !(popupButton->GetHideFlags() & xtpHideGeneric))
        AddControlKeyboardTip(popupButton, nullptr, groupShown);
    if (CXTPControl* option = group->GetControlGroupOption())
        AddControlKeyboardTip(option, L"Z", groupShown);
}

void CXTPRibbonScrollableBar::AddGroupsKeyboardTips(CXTPRibbonTab* tab, CXTPRibbonGroup* replaced,
                                                    CXTPRibbonGroup* standIn)
{
    CXTPRibbonGroups* groups = tab ? tab->GetGroups() : nullptr;
    for (int i = 0; groups && i < groups->GetCount(); i++) {
        CXTPRibbonGroup* group = groups->GetAt(i);
        if (replaced && group == replaced)
            AddGroupKeyboardTips(standIn, TRUE);
        else
            AddGroupKeyboardTips(group, !replaced && group->IsGroupVisible());
    }
}

BOOL CXTPRibbonScrollableBar::ActivateControlKeyboardTip(CXTPCommandBarKeyboardTip* tip)
{
    auto* control = tip ? dynamic_cast<CXTPControl*>(tip->m_pTarget) : nullptr;
    if (!control)
        return FALSE;
    CXTPReferenceHold<CXTPControl> hold(control);
    CXTPRibbonGroup* group = control->GetRibbonGroup();
    if (!tip->m_bVisible && group && control->GetHideFlags() == xtpHideWrap) {
        // Hidden only because its group collapsed: open the group and choose it there.
        CXTPRibbonGroupControlPopup* button = group->GetControlGroupPopup();
        CXTPCommandBar* bar = button ? button->GetParent() : nullptr;
        if (!bar || button->GetIndex() == -1)
            return TRUE;
        CXTPReferenceHold<CXTPCommandBar> holdBar(bar);
        const int index = group->IndexOf(control);
        if (auto* scrollable = dynamic_cast<CXTPRibbonScrollableBar*>(bar))
            scrollable->EnsureVisibleGroupControl(button);
        bar->OpenControlPopup(button->GetIndex(), TRUE);
        auto* popup = dynamic_cast<CXTPRibbonGroupPopupToolBar*>(button->GetSubBar());
        if (!popup || !popup->GetGroup() || !popup->IsTrackingMode() || index < 0 ||
            index >= popup->GetGroup()->GetCount())
            return TRUE;
        CXTPReferenceHold<CXTPCommandBar> holdPopup(popup);
        KeyTipOpenNow(popup->FindCommandBars(), popup, 1);
        if (CXTPControl* copy = popup->GetGroup()->GetAt(index)) {
            CXTPReferenceHold<CXTPControl> holdCopy(copy);
            copy->ActivateByKeyboardTip();
        }
        return TRUE;
    }
    if (control->IsVisible())
        control->ActivateByKeyboardTip();
    return TRUE;
}

// ---- spatial navigation ------------------------------------------------------------------------------------

BOOL CXTPRibbonScrollableBar::NavigateKey(int keyClass)
{
    CXTPCommandBar* bar = m_pParent;
    CXTPControl* hot = bar ? bar->GetSelected() : nullptr;
    if (!hot)
        return FALSE;
    if (keyClass == kKeyClassReturn || keyClass == kKeyClassSpace) {
        CXTPReferenceHold<CXTPControl> hold(hot);
        if (hot->IsFocused())
            hot->OnClick(TRUE);
        else
            hot->ActivateByKeyboardTip();
        return TRUE;
    }
    KeyNavDirection direction;
    switch (keyClass) {
    case kKeyClassLeft:
        direction = KeyNavDirection::Left;
        break;
    case kKeyClassRight:
        direction = KeyNavDirection::Right;
        break;
    case kKeyClassUp:
        direction = KeyNavDirection::Up;
        break;
    case kKeyClassDown:
        direction = KeyNavDirection::Down;
        break;
    default:
        return FALSE;
    }
    const bool horizontal = direction == KeyNavDirection::Left || direction == KeyNavDirection::Right;
    const CRect from = KeyNavigationRect(bar, hot, direction, TRUE);
    const CPoint fromCentre = from.CenterPoint();
    KeyNavCandidate best;
    KeyNavCandidate wrap;
    CXTPControls* controls = bar->GetControls();
    for (int i = 0; i < controls->GetCount(); i++) {
        CXTPControl* control = controls->GetAt(i);
        if (control == hot || !control->IsVisible() || (control->GetFlags() & xtpFlagSkipFocus))
            continue;
        const CRect rect = KeyNavigationRect(bar, control, direction, FALSE);
        const CPoint centre = rect.CenterPoint();
        if (horizontal ? !KeyNavOverlapVertically(rect, from) : !KeyNavOverlapHorizontally(rect, from))
            continue;
        KeyNavCandidate offer;
        offer.index = i;
        offer.distance = horizontal ? std::abs(centre.y - fromCentre.y) : std::abs(centre.x - fromCentre.x);
        switch (direction) {
        case KeyNavDirection::Right:
            offer.edge = rect.left;
            KeyNavKeepBetter(wrap, offer, true);
            if (rect.left >= from.right)
                KeyNavKeepBetter(best, offer, true);
            break;
        case KeyNavDirection::Left:
            offer.edge = rect.right;
            KeyNavKeepBetter(wrap, offer, false);
            if (rect.right <= from.left)
                KeyNavKeepBetter(best, offer, false);
            break;
        case KeyNavDirection::Down:
            offer.edge = rect.top;
            if (rect.top >= from.bottom)
                KeyNavKeepBetter(best, offer, true);
            break;
        case KeyNavDirection::Up:
            offer.edge = rect.bottom;
            if (rect.bottom <= from.top)
                KeyNavKeepBetter(best, offer, false);
            break;
        }
    }
    // Only the row wraps around; up and down stop at the edge.
    const int found = best.index != -1 ? best.index : (horizontal ? wrap.index : -1);
    if (found == -1)
        return FALSE;
    const bool forward = direction == KeyNavDirection::Right || direction == KeyNavDirection::Down;
    bar->SelectControl(found, forward ? xtpSelectedByKeyboardForward : xtpSelectedByKeyboardBackward);
    return TRUE;
}

// ---- the ribbon's tips -------------------------------------------------------------------------------------

void CXTPRibbonBar::CollectKeyboardTips()
{
    CXTPCommandBars* commandBars = FindCommandBars();
    if (!commandBars)
        return;
    if (commandBars->GetKeyboardTipsLevel() >= 2) {
        if (CXTPRibbonTab* tab = GetSelectedTab())
            AddGroupsKeyboardTips(tab);
        return;
    }

    // 1. Quick-access commands, numbered.
    int number = 0;
    for (int i = 0; i < m_pQuickAccessControls->GetCount() && number < kKeyTipMaxQuickAccess; i++) {
        CXTPControl* command = m_pQuickAccessControls->GetAt(i);
        if (!command->IsVisible())
            continue;
        ++number;
        CString caption;
        if (number <= 9)
            caption.Format(L"%i", number);
        else
            caption.Format(L"0%i", number - 9);
        const CRect rect = command->GetRect();
        commandBars->AddKeyboardTip(new CXTPCommandBarKeyboardTip(
            commandBars, command, caption, CPoint(rect.CenterPoint().x, rect.bottom - 11), kKeyTipAlignCentreX,
            command->GetEnabled()));
    }

    // 2. The tabs (screen anchors: a tab is no control).
    if (m_bTabsVisible && GetSafeHwnd()) {
        for (int i = 0; i < GetTabCount(); i++) {
            CXTPRibbonTab* tab = GetTab(i);
            if (tab->GetCaption().IsEmpty() || !tab->IsVisible() || !tab->IsEnabled())
                continue;
            const CRect rect = tab->GetRect();
            CPoint anchor(rect.CenterPoint().x, rect.bottom - 9);
            ClientToScreen(&anchor);
            auto* tip = new CXTPCommandBarKeyboardTip(commandBars, tab, tab->GetCaption(), anchor, kKeyTipAlignCentreX,
                                                      TRUE);
            if (!tab->GetKeyboardTip().IsEmpty())
                tip->m_strTip = tab->GetKeyboardTip();
            commandBars->AddKeyboardTip(tip);
        }
    }

    // 3. The system button.
    if (m_pControlSystemButton) {
        commandBars->AddKeyboardTip(new CXTPCommandBarKeyboardTip(
            commandBars, m_pControlSystemButton, m_pControlSystemButton->GetCaption(),
            m_pControlSystemButton->GetRect().CenterPoint(), kKeyTipAlignCentre, m_pControlSystemButton->GetEnabled()));
    }

    // 4. A ribbon without tabs: its other controls, as a toolbar's.
    if (GetTabCount() > 0)
        return;
    for (int i = 0; i < m_pControls->GetCount(); i++) {
        CXTPControl* control = m_pControls->GetAt(i);
        const CString caption = control->GetCaption();
        // Quick-access commands sit among the bar's controls too; they have their numbered tips.
        if (!control->IsVisible() || control->GetRibbonGroup() || control == m_pControlSystemButton ||
            control->GetControls() == static_cast<CXTPControls*>(m_pQuickAccessControls) || caption.IsEmpty() ||
            (control->GetFlags() & xtpFlagSkipFocus) || control->GetType() == xtpControlGallery)
            continue;
        const CRect rect = control->GetRect();
        auto* tip = new CXTPCommandBarKeyboardTip(commandBars, control, caption, CPoint(rect.left + 12, rect.bottom - 11),
                                                  kKeyTipAlignLeftTop, control->GetEnabled());
        if (!control->GetKeyboardTipText().IsEmpty())
            tip->m_strTip = control->GetKeyboardTipText();
        commandBars->AddKeyboardTip(tip);
    }
}

void CXTPRibbonBar::ActivateKeyboardTip(void* tipPointer)
{
    auto* tip = static_cast<CXTPCommandBarKeyboardTip*>(tipPointer);
    if (!tip)
        return;
    if (auto* tab = dynamic_cast<CXTPRibbonTab*>(tip->m_pTarget)) {
        KeyTipChooseTab(this, tab);
        return;
    }
    if (!ActivateControlKeyboardTip(tip))
        CXTPMenuBar::ActivateKeyboardTip(tipPointer);
}

BOOL CXTPRibbonBar::HandleNavigationKey(int keyClass)
{
    if (keyClass != kKeyClassEscape)
        CloseOwnerKeyboardTips();
    if (NavigateKey(keyClass))
        return TRUE;
    return CXTPMenuBar::HandleNavigationKey(keyClass);
}

// ---- Alt keys from the frame -------------------------------------------------------------------------------

BOOL CXTPRibbonBar::OnSystemKey(UINT key)
{
    CXTPCommandBars* commandBars = FindCommandBars();
    if (!commandBars || ::GetKeyState(VK_CONTROL) < 0)
        return FALSE;
    CXTPReferenceHold<CXTPCommandBar> hold(this);

    if (key == VK_MENU) {
        if (GetTabCount() == 0)
            return FALSE;
        CXTPCommandBars::EndAllTracking();
        commandBars->SetKeyboardCuesShown(TRUE);
        // Starting to track opens the level-1 tips (the command bars' tracking notification).
        commandBars->SetKeyboardTipsLevel(1);
        if (m_bMinimized) {
            SetTrackingState(1, FALSE, TRUE);
            const int first = m_pControls->FindNextNavigable(-1, 1);
            if (first != -1)
                SelectControl(first, xtpSelectedByKeyboardForward);
        } else {
            KeyTipFocusTabStrip(this);
        }
        return TRUE;
    }

    if (key >= '1' && key <= '9') {
        CXTPControl* command = KeyTipQuickAccessCommand(this, static_cast<int>(key - '0'));
        if (!command || !command->GetEnabled())
            return FALSE;
        CXTPReferenceHold<CXTPControl> holdCommand(command);
        CXTPCommandBars::EndAllTracking();
        commandBars->SetKeyboardCuesShown(TRUE);
        commandBars->SetKeyboardTipsLevel(2);
        SetTrackingState(1, FALSE, TRUE);
        // The command is hot before it runs, so a popup it opens comes back to it. (A quick-access
        // command's index is its place among the bar's controls.)
        if (GetControl(command->GetIndex()) == command)
            SelectControl(command->GetIndex(), xtpSelectedByKeyboardForward);
        command->ActivateByKeyboardTip();
        return TRUE;
    }

    CXTPRibbonTab* found = nullptr;
    for (int i = 0; i < GetTabCount() && !found; i++) {
        CXTPRibbonTab* tab = GetTab(i);
        const CString caption = tab->GetCaption();
        if (!caption.IsEmpty() && tab->IsVisible() && tab->IsEnabled() &&
            KeyTipMnemonic(caption) == static_cast<wchar_t>(std::towupper(static_cast<wint_t>(key))))
            found = tab;
    }
    if (!found)
        return FALSE;
    commandBars->SetKeyboardCuesShown(TRUE);
    commandBars->SetKeyboardTipsLevel(1);
    KeyTipChooseTab(this, found);
    return TRUE;
}

// ---- while tracking ----------------------------------------------------------------------------------------

int CXTPRibbonBar::OnHookMessage(HWND hWnd, UINT message, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult)
{
    // (the keyboard manager offers a tracking bar's messages without a window)
    if (!hWnd && IsTrackingMode()) {
        switch (message) {
        case WM_CONTEXTMENU:
            if (lParam == -1) {
                if (CXTPControl* hot = GetSelected()) {
                    CXTPReferenceHold<CXTPControl> hold(hot);
                    CPoint corner = hot->GetRect().TopLeft();
                    ClientToScreen(&corner);
                    ShowContextMenu(corner, hot);
                }
                return 1;
            }
            break;
        case WM_MOUSEWHEEL:
            if (m_nPopuped == -1 && GetKeyboardTipsLevel() == 0) {
                const BOOL forward = GET_WHEEL_DELTA_WPARAM(wParam) <= 0;
                CXTPTabManagerItem* next =
                    m_pControlTab->FindNextSelectableItem(m_pControlTab->GetSelectedIndex(), forward ? +1 : -1);
                if (next)
                    m_pControlTab->ClickItem(next);
                return 1;
            }
            break;
        case WM_KEYDOWN:
            if (wParam == VK_F10) {
                SetTrackingState(0);
                return 1;
            }
            break;
        default:
            break;
        }
    }
    return CXTPMenuBar::OnHookMessage(hWnd, message, wParam, lParam, lResult);
}
