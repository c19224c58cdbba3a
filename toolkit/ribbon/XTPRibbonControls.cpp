// The ribbon bar's control collection and the small controls the ribbon makes for itself.

#include "toolkit/ribbon/XTPRibbonControls.h"

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPFrameSkinHook.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/ribbon/XTPRibbonPaintManager.h"
#include "toolkit/ribbon/XTPRibbonPopups.h"
#include "toolkit/themes/XTPFramePaintManager.h"
#include "toolkit/themes/XTPPaintManager.h"
#include "framework/ScopeGuard.h"

IMPLEMENT_DYNCREATE(CXTPRibbonControls, CXTPControls)
IMPLEMENT_DYNCREATE(CXTPRibbonQuickAccessControls, CXTPControls)
IMPLEMENT_SERIAL(CXTPRibbonBarControlQuickAccessPopup, CXTPControlPopup, XTP_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CXTPRibbonControlSystemButton, CXTPControlPopup, XTP_CONTROL_SCHEMA)

namespace {

// Scroll buttons are recognised by their type alone, whatever their id or flags.
BOOL RibbonControlIsScrollButton(const CXTPControl* control)
{
    return dynamic_cast<const CXTPRibbonScrollableBar::CControlGroupsScroll*>(control) != nullptr;
}

// Linear search by pointer identity over the raw array; returns the first matching index, or -1
// when the pointer is absent (including null when no slot holds null).
int RibbonFindPointer(const CPtrArray& array, const void* pointer)
{
    for (INT_PTR i = 0; i < array.GetSize(); i++)
        if (array[i] == pointer)
            return static_cast<int>(i);
    return -1;
}

}    // namespace

// The width is 13/22 of the painter's control height, with integer division: height 22 gives 13 x
// 22, height 30 gives 390 / 22 = 17 x 30. Without a bar or painter the height falls back to 22.
CSize XTPRibbonQuickAccessButtonSize(CXTPCommandBar* bar)
{
    CXTPRibbonPaintManager* painter = bar ? bar->GetOwnerPaintManager() : nullptr;
    const int height = painter ? painter->GetControlHeight() : 22;
    return CSize(height * 13 / 22, height);
}

// Returns FALSE, leaving the caller to do its ordinary click, when there is no parent bar, the bar
// is being customized or the button is disabled. Otherwise it toggles: an open popup is closed by
// resetting the bar's tracking state, and a closed one is opened by index. The reference hold
// keeps the button alive while that runs.
BOOL XTPRibbonClickMadePopup(CXTPControl* button, BOOL keyboard)
{
    CXTPCommandBar* bar = button ? button->GetParent() : nullptr;
    if (!bar || button->IsParentInCustomizeMode() || !button->GetEnabled())
        return FALSE;
    CXTPReferenceHold<CXTPControl> hold(button);
    if (button->IsPopupOpen())
        bar->SetTrackingState(0);
    else
        bar->OpenControlPopup(button->GetIndex(), keyboard);
    return TRUE;
}

// ---- CXTPRibbonControls ----------------------------------------------------------------------------

CXTPRibbonBar* CXTPRibbonControls::GetRibbonBar() const
{
    return dynamic_cast<CXTPRibbonBar*>(m_pParent);
}

// The flag is set only for the duration of this one Remove, so KeepsControl answers FALSE and even
// a control it would otherwise keep, such as a caption button, can leave. ScopedValue puts the
// flag back afterwards.
void CXTPRibbonControls::RemoveFixed(CXTPControl* control)
{
    ScopedValue removingFixed(m_bRemovingFixed, TRUE);
    Remove(control);
}

// After the base bookkeeping, the control is untied from its group. The ribbon's system-button
// pointer is cleared when it is the control removed, so the ribbon holds no pointer to a control
// it no longer has.
void CXTPRibbonControls::OnControlRemoved(CXTPControl* control)
{
    CXTPControls::OnControlRemoved(control);
    if (CXTPRibbonGroup* group = control->GetRibbonGroup())
        group->UntieControl(control);
    if (CXTPRibbonBar* ribbon = GetRibbonBar()) {
        if (ribbon->GetSystemButton() == control)
            ribbon->SetSystemButtonRaw(nullptr);
    }
}

void CXTPRibbonControls::Remove(CXTPControl* control)
{
    // A quick-access command sits here as well but belongs to its own collection, which the base
    // would not touch: removed from the bar, it leaves the quick-access toolbar (which takes it
    // out of this collection too).
    if (control && RibbonFindPointer(m_arrControls, control) != -1) {
        CXTPRibbonBar* ribbon = GetRibbonBar();
        CXTPRibbonQuickAccessControls* quickAccess = ribbon ? ribbon->GetQuickAccessControls() : nullptr;
        if (quickAccess && control->GetControls() == quickAccess) {
            quickAccess->Remove(control);
            return;
        }
    }
    // Reached by controls that are not quick-access commands, and by any control this array does
    // not hold.
    CXTPControls::Remove(control);
}

// Every control gets its index here and the bar as its parent, but quick-access commands keep
// their own collection as owner. The parent is told afterwards so it can react to the new order.
void CXTPRibbonControls::Renumber()
{
    CXTPRibbonBar* ribbon = GetRibbonBar();
    CXTPControls* quickAccess = ribbon ? ribbon->GetQuickAccessControls() : nullptr;
    for (int i = 0; i < GetCount(); i++) {
        CXTPControl* control = GetAt(i);
        control->SetIndex(i);
        if (!quickAccess || control->GetControls() != quickAccess)
            control->SetControls(this);
        control->SetParentBar(m_pParent);
    }
    if (m_pParent)
        m_pParent->OnControlsChanged();
}

// A command already in the array is ignored. An out-of-range position appends: before = -1 with 5
// controls inserts at 5. The reference added here is the one RemoveQuickAccessCommand releases.
void CXTPRibbonControls::InsertQuickAccessCommand(CXTPControl* command, int before)
{
    if (!command || RibbonFindPointer(m_arrControls, command) != -1)
        return;
    if (before < 0 || before > GetCount())
        before = GetCount();
    command->InternalAddRef();
    m_arrControls.InsertAt(before, command);
    Renumber();
}

void CXTPRibbonControls::RemoveQuickAccessCommand(CXTPControl* command)
{
    int index = RibbonFindPointer(m_arrControls, command);
    if (index == -1)
        return;
    if (m_pParent) {
        // Closing its popup and deselecting it reach the site, whose answer may remove other
        // controls (the index moves), this one, the ribbon or the frame: all held, and the
        // command looked up again before it leaves.
        CXTPReferenceHold<CXTPCommandBar> holdBar(m_pParent);
        CXTPReferenceHold<CXTPControl> holdCommand(command);
        CXTPCommandBar* bar = m_pParent;
        if (bar->GetPopupedIndex() == index)
            bar->OpenControlPopup(-1);
        index = RibbonFindPointer(m_arrControls, command);
        if (index != -1 && bar->GetHotIndex() == index)
            bar->SelectControl(-1);
        index = RibbonFindPointer(m_arrControls, command);
        if (index == -1)
            return;    // the answer took it out, and released it there
    }
    // The command is released only after renumbering, so it is still alive while the remaining
    // controls are renumbered.
    m_arrControls.RemoveAt(index);
    Renumber();
    command->InternalRelease();
}

// With m_bRemovingFixed set, nothing is kept, which lets RemoveFixed take out any control.
// Otherwise the control set aside during a load, tied group buttons, scroll buttons, the tab
// control and both quick-access buttons are kept.
BOOL CXTPRibbonControls::KeepsControl(CXTPControl* control) const
{
    if (m_bRemovingFixed || !control)
        return FALSE;
    if (control == m_pKeptDuringLoad)
        return TRUE;
    // a group's buttons: one that belongs to no group is an ordinary control
    if (dynamic_cast<CXTPRibbonGroupOption*>(control) || dynamic_cast<CXTPRibbonGroupControlPopup*>(control))
        return control->GetRibbonGroup() != nullptr;
    if (RibbonControlIsScrollButton(control))
        return TRUE;
    CXTPRibbonBar* ribbon = GetRibbonBar();
    if (!ribbon)
        return FALSE;
    return control == static_cast<CXTPControl*>(ribbon->GetControlTab()) || control == ribbon->GetControlQuickAccess() ||
           control == ribbon->GetControlQuickAccessMore();
}

// A control counts as the bar's own unless it is temporary, tied to a group, a group button, a
// scroll button, the system button, the tab control or a quick-access command. Saving and copying
// use only this set.
BOOL CXTPRibbonControls::IsBarOwnControl(CXTPControl* control) const
{
    if (!control || control->IsTemporary() || control->GetRibbonGroup())
        return FALSE;
    if (dynamic_cast<CXTPRibbonGroupOption*>(control) || dynamic_cast<CXTPRibbonGroupControlPopup*>(control))
        return FALSE;
    if (RibbonControlIsScrollButton(control))
        return FALSE;
    if (CXTPRibbonBar* ribbon = GetRibbonBar()) {
        if (control == ribbon->GetSystemButton() || control == static_cast<CXTPControl*>(ribbon->GetControlTab()))
            return FALSE;
        if (control->GetControls() == reinterpret_cast<CXTPControls*>(ribbon->GetQuickAccessControls()))
            return FALSE;
    }
    return TRUE;
}

BOOL CXTPRibbonControls::ShouldSaveControl(CXTPControl* control) const
{
    return IsBarOwnControl(control) && CXTPControls::ShouldSaveControl(control);
}

// Null or self is ignored, and the collection is emptied before copying. From another ribbon
// collection only its own controls are copied; from any other collection, every non-temporary
// control is.
void CXTPRibbonControls::CopyFrom(CXTPControls* other, BOOL recursive)
{
    if (!other || other == this)
        return;
    RemoveAll();
    auto* ribbonOther = dynamic_cast<CXTPRibbonControls*>(other);
    for (int i = 0; i < other->GetCount(); i++) {
        CXTPControl* control = other->GetAt(i);
        if (ribbonOther ? ribbonOther->IsBarOwnControl(control) : !control->IsTemporary())
            AddCopyOf(control, -1, recursive);
    }
}

// ---- the quick-access commands ------------------------------------------------------------------------

CXTPControl* CXTPRibbonQuickAccessControls::FindDuplicate(CXTPControl* control) const
{
    // A command matches when it is the same object, or when id, type and runtime class all agree
    // and it is not wrap-hidden. A hidden twin therefore does not count as a duplicate.
    if (!control)
        return nullptr;
    for (int i = 0; i < GetCount(); i++) {
        CXTPControl* command = GetAt(i);
        if (command == control)
            return command;
        if (command->GetID() == control->GetID() && command->GetType() == control->GetType() &&
            command->GetRuntimeClass() == control->GetRuntimeClass() && command->IsVisible(xtpHideWrap))
            return command;
    }
    return nullptr;
}

CXTPRibbonControls* CXTPRibbonQuickAccessControls::GetBarControls() const
{
    // Null when there is no parent, or when the parent's collection is not a ribbon collection.
    return m_pParent ? dynamic_cast<CXTPRibbonControls*>(m_pParent->GetControls()) : nullptr;
}

// Unlike the bar's Renumber, indices are not set here, since the bar's collection numbers these
// commands.
void CXTPRibbonQuickAccessControls::Renumber()
{
    for (int i = 0; i < GetCount(); i++) {
        CXTPControl* command = GetAt(i);
        command->SetControls(this);
        command->SetParentBar(m_pParent);
    }
    if (m_pParent)
        m_pParent->OnControlsChanged();
}

// The new command is also placed in the bar's collection at its own position here, shifted by one
// when a system button exists. For example, the third command (index 2) goes to bar index 3.
void CXTPRibbonQuickAccessControls::OnControlAdded(CXTPControl* control)
{
    Renumber();
    CXTPRibbonControls* bar = GetBarControls();
    if (!bar)
        return;
    const int index = RibbonFindPointer(m_arrControls, control);
    auto* ribbon = dynamic_cast<CXTPRibbonBar*>(m_pParent);
    bar->InsertQuickAccessCommand(control, index + (ribbon && ribbon->GetSystemButton() ? 1 : 0));
}

// Only commands owned by this collection are handled. A command is taken out of this array before
// the bar's collection is asked, so anything that answer triggers already finds it gone here. Its
// parent is cleared and this collection's reference is released last.
void CXTPRibbonQuickAccessControls::Remove(CXTPControl* control)
{
    if (!control || control->GetControls() != this)
        return;
    const int index = RibbonFindPointer(m_arrControls, control);
    if (index == -1)
        return;
    m_arrControls.RemoveAt(index);
    if (CXTPRibbonControls* bar = GetBarControls())
        bar->RemoveQuickAccessCommand(control);
    OnControlRemoved(control);
    control->SetParentBar(nullptr);
    control->InternalRelease();
}

// ---- the ribbon's own controls --------------------------------------------------------------------------

CXTPRibbonBarControlQuickAccessPopup::CXTPRibbonBarControlQuickAccessPopup()
{
    m_controlType = xtpControlButtonPopup;
    m_dwFlags = xtpFlagNoMovable | xtpFlagManualUpdate;
    // Marking it temporary keeps it out of IsBarOwnControl, so it is neither saved nor copied.
    m_bTemporary = TRUE;
}

CSize CXTPRibbonBarControlQuickAccessPopup::Measure(CDC* /*dc*/)
{
    // Its size follows the painter's control height, not the text, so the DC is unused.
    return XTPRibbonQuickAccessButtonSize(GetParent());
}

void CXTPRibbonBarControlQuickAccessPopup::Draw(CDC* dc)
{
    CXTPCommandBar* bar = GetParent();
    if (CXTPRibbonPaintManager* painter = bar ? bar->GetOwnerPaintManager() : nullptr)
        painter->DrawQuickAccessCustomizeButton(dc, this);
}

BOOL CXTPRibbonBarControlQuickAccessPopup::SetPopupOpen(BOOL open)
{
    // The menu depends on the toolbar as it is now (checked commands, above or below), so it is
    // made afresh; a menu still open stays the one shown. Its commands go to the ribbon, which
    // handles the quick-access ones itself.
    if (open && !(m_pCommandBar && m_pCommandBar->IsTrackingMode())) {
        SetCommandBar(nullptr);
        if (CXTPRibbonBar* ribbon = ::GetRibbonBar(this)) {
            if (CXTPPopupBar* menu = ribbon->CreateContextMenu(this)) {
                menu->SetCommandWindow(ribbon);
                SetCommandBar(menu);
                menu->InternalRelease();
            }
        }
    }
    return CXTPControlPopup::SetPopupOpen(open);
}

void CXTPRibbonBarControlQuickAccessPopup::OnClick(BOOL keyboard, CPoint point)
{
    // The base click runs only when the helper declined (disabled, customizing, or no parent bar).
    if (!XTPRibbonClickMadePopup(this, keyboard))
        CXTPControlPopup::OnClick(keyboard, point);
}

void CXTPRibbonBarControlQuickAccessPopup::ActivateByKeyboardTip()
{
    // A keyboard tip opens the popup directly by index, flagged as a keyboard open.
    if (m_pParent)
        m_pParent->OpenControlPopup(m_nIndex, TRUE);
}

CXTPRibbonControlSystemButton::CXTPRibbonControlSystemButton()
{
    m_controlType = xtpControlPopup;
    m_dwFlags = xtpFlagNoMovable | xtpFlagManualUpdate;
    m_bCloseSubMenuOnClick = TRUE;
}

void CXTPRibbonControlSystemButton::Draw(CDC* dc)
{
    CXTPCommandBar* bar = GetParent();
    if (CXTPRibbonPaintManager* painter = bar ? bar->GetOwnerPaintManager() : nullptr)
        painter->DrawSystemButton(dc, this, GetRect());
}

CXTPRibbonBarControlCaptionButton::CXTPRibbonBarControlCaptionButton(CXTPFrameSkinHook* frameHook)
    : m_pFrameHook(frameHook)
{
    m_controlType = xtpControlButton;
    m_dwFlags = xtpFlagSkipFocus | xtpFlagNoMovable | xtpFlagManualUpdate;
}

CSize CXTPRibbonBarControlCaptionButton::Measure(CDC* /*dc*/)
{
    // Returns the size of its current rectangle, the one the ribbon's layout last set, so
    // measuring never changes a caption button's size.
    return GetRect().Size();
}

void CXTPRibbonBarControlCaptionButton::Draw(CDC* dc)
{
    CXTPPaintManager* paintManager = ResolvePaintManager();
    CXTPFramePaintManager* frame = paintManager ? paintManager->GetFramePaintManager() : nullptr;
    if (!frame)
        return;
    // Without a frame hook the button is drawn as active. Otherwise it is shown enabled only when
    // it is enabled and the frame is active.
    const BOOL active = m_pFrameHook ? m_pFrameHook->IsActive() : TRUE;
    // Any selection state other than xtpNotSelected draws the button hot; the id tells the frame
    // painter which glyph to draw.
    frame->DrawFrameCaptionButton(dc, GetRect(), static_cast<UINT>(GetID()), GetSelectionState() != xtpNotSelected,
                                  GetPressed(), GetEnabled() && active);
}

void CXTPRibbonBarControlCaptionButton::Execute()
{
    CXTPCommandBar* bar = GetParent();
    CWnd* site = bar ? bar->GetSiteWindow() : nullptr;
    // The button's id is sent as a system command to the site window. Posting queues it, so the
    // command runs after the click handling has returned rather than inside it.
    if (site && site->GetSafeHwnd())
        ::PostMessageW(site->GetSafeHwnd(), WM_SYSCOMMAND, static_cast<WPARAM>(GetID()), 0);
}
