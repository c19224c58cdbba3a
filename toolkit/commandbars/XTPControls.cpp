// The control collection: membership with the index, collection and bar of every control kept up
// to date, the control factory, the searches of the bars, and the conversion of Windows menus.
//
// The gallery (type 10) is the ribbon's gallery control, made through CreateControlGallery.

#include "toolkit/commandbars/XTPControls.h"

#include "framework/window/Menu.h"
#include "framework/window/Wnd.h"
#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControlAction.h"
#include "toolkit/commandbars/XTPControlButton.h"
#include "toolkit/commandbars/XTPControlCustom.h"
#include "toolkit/commandbars/XTPControlComboBox.h"
#include "toolkit/commandbars/XTPControlEdit.h"
#include "toolkit/commandbars/XTPControlExt.h"
#include "toolkit/commandbars/XTPControlPopup.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/foundation/XTPResourceManager.h"
#include "toolkit/ribbon/XTPRibbonGallery.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <cwchar>

IMPLEMENT_DYNCREATE(CXTPControls, CCmdTarget)
IMPLEMENT_DYNCREATE(CXTPOriginalControls, CXTPControls)

namespace {

// Command ids with a control class of their own (window list, workspace actions, recent files,
// the OLE verbs, the toolbars list), and the menu id that is never a control.
constexpr int kIdWindowList = 35000;
constexpr int kIdWorkspaceActions = 35002;
constexpr int kIdRecentFileList = 35003;
constexpr int kIdToolbarsList = 0xE800;
constexpr int kIdFileMruFirst = 57616;
constexpr int kIdOleVerbFirst = 57872;
constexpr UINT kIdNoControl = 0xFF00;
constexpr const wchar_t* kOleVerbsCaption = L"<<OLE VERBS GO HERE>>";

// Ids that never get an action of their own: the toolkit's customize and list commands keep
// their own texts.
bool KeepsOwnTexts(int id)
{
    return (id >= 9100 && id <= 9299) || (id >= kIdWindowList && id <= kIdRecentFileList);
}

bool IsPopupKind(int type)
{
    return type >= xtpControlPopup && type <= xtpControlSplitButtonPopup;
}

// Buttons whose command ids make them lists of their own (windows, workspace actions, toolbars),
// by the factory and by the menu import alike.
bool IsListButtonId(int id)
{
    return id == kIdWindowList || id == kIdWorkspaceActions || id == kIdToolbarsList;
}

// The kinds with a class of their own beyond buttons and popups.
CXTPControl* CreateSpecialKind(int type)
{
    switch (type) {
    case xtpControlGallery:
        return CreateControlGallery();
    case xtpControlComboBox:
        return new CXTPControlComboBox;
    case xtpControlEdit:
        return new CXTPControlEdit;
    case xtpControlCustom:
        return new CXTPControlCustom;
    case xtpControlLabel:
        return new CXTPControlLabel;
    case xtpControlCheckBox:
        return new CXTPControlCheckBox;
    case xtpControlRadioButton:
        return new CXTPControlRadioButton;
    default:
        return nullptr;
    }
}

// The button for a command id that makes it a list of its own.
CXTPControl* CreateListButton(int id)
{
    switch (id) {
    case kIdWindowList:
        return new CXTPControlWindowList;
    case kIdWorkspaceActions:
        return new CXTPControlWorkspaceActions;
    case kIdToolbarsList:
        return new CXTPControlToolbars;
    default:
        return nullptr;
    }
}

// The control the factory makes for a type and command id; null for a kind this build has no
// class for.
CXTPControl* CreateFactoryControl(int type, int id, BOOL temporary)
{
    if (IsPopupKind(type))
        return CXTPControlPopup::CreateControlPopup(type);
    if (type != xtpControlButton)
        return CreateSpecialKind(type);
    if (IsListButtonId(id))
        return CreateListButton(id);
    // A temporary copy of the recent-file list is a plain button.
    if (id == kIdRecentFileList && !temporary)
        return new CXTPControlRecentFileList;
    return new CXTPControlButton;
}

// The control the menu import makes for an item (type 7, custom, is never made from a menu).
CXTPControl* CreateMenuItemControl(int type, int id, const CString& caption)
{
    if (IsPopupKind(type))
        return CXTPControlPopup::CreateControlPopup(type);
    if (type == xtpControlCustom)
        return nullptr;
    if (type != xtpControlButton)
        return CreateSpecialKind(type);
    if (IsListButtonId(id))
        return CreateListButton(id);
    if (id == kIdFileMruFirst)
        return new CXTPControlRecentFileList;
    if (id == kIdOleVerbFirst && caption == kOleVerbsCaption)
        return new CXTPControlOleItems;
    return new CXTPControlButton;
}

// The window the create-bar message goes to: the command bars' site, else the bar's
// command-routing window.
CWnd* SiteForBars(CXTPCommandBars* commandBars, CXTPCommandBar* bar)
{
    CWnd* site = commandBars ? commandBars->GetSite() : nullptr;
    if (!site && bar)
        site = bar->GetCommandRoutingWindow();
    return site && site->GetSafeHwnd() ? site : nullptr;
}

// A popup control's new popup bar (one reference for the caller): the site's own when it puts one
// into the create-bar record, else a popup bar of the command bars. Null without either.
CXTPCommandBar* MakePopupBarFor(CXTPCommandBars* commandBars, CXTPCommandBar* bar, CString& title, int id)
{
    XTP_COMMANDBARS_CREATEBAR record;
    record.bPopup = TRUE;
    record.lpcstrCaption = title;
    record.nID = id;
    if (CWnd* site = SiteForBars(commandBars, bar))
        site->SendMessage(XTPWM_CREATECOMMANDBAR, 0, reinterpret_cast<LPARAM>(&record));
    // The site may have pointed the title elsewhere; copied before anything can change it.
    if (record.lpcstrCaption && record.lpcstrCaption != static_cast<const wchar_t*>(title))
        title = record.lpcstrCaption;
    // A bar the site made hands its creation reference over with the record.
    CXTPCommandBar* popupBar = record.pCommandBar;
    if (!popupBar)
        popupBar = CXTPCommandBars::CreatePopupBar(commandBars);
    if (popupBar)
        popupBar->SetTitle(title);
    return popupBar;
}

// The first submenu of the menu resource with the id and its text; FALSE when there is none.
BOOL LoadFirstSubMenu(int id, CMenu& menu, HMENU& subMenu, CString& text)
{
    if (id <= 0 || !GetResourceManager()->LoadMenu(&menu, static_cast<UINT>(id)))
        return FALSE;
    subMenu = ::GetSubMenu(menu.GetSafeHmenu(), 0);
    if (!subMenu)
        return FALSE;
    GetResourceManager()->GetMenuItemText(&menu, 0, text, MF_BYPOSITION);
    return TRUE;
}

// Builds the popup bar from the submenu (removing what it had).
void BuildPopupBarFromMenu(CXTPCommandBar* popupBar, HMENU subMenu)
{
    if (!popupBar || !subMenu)
        return;
    CMenu wrapper;
    wrapper.Attach(subMenu);
    popupBar->BuildFromMenu(&wrapper, TRUE);
    // The submenu belongs to its parent menu, which destroys it.
    wrapper.Detach();
}

} // namespace

// ---- life -------------------------------------------------------------------------------------------

CXTPControls::CXTPControls() = default;

CXTPControls::~CXTPControls()
{
    // Not through Remove: the bar is going away (or has gone) and must not hear about it, and a
    // collection that keeps some controls must still let go of them now.
    for (int i = 0; i < GetCount(); i++) {
        CXTPControl* control = GetAt(i);
        control->SetControls(nullptr);
        control->OnRemoved();
        control->SetParentBar(nullptr);
        control->InternalRelease();
    }
    m_arrControls.RemoveAll();
    ReleaseOriginalControls();
}

// ---- membership -----------------------------------------------------------------------------------------

CXTPControl* CXTPControls::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return static_cast<CXTPControl*>(m_arrControls[index]);
}

void CXTPControls::SetParentBar(CXTPCommandBar* bar)
{
    m_pParent = bar;
    if (GetCount() > 0)
        Renumber();
}

CXTPCommandBars* CXTPControls::GetCommandBars() const
{
    if (m_pParent) {
        if (CXTPCommandBars* commandBars = m_pParent->FindCommandBars())
            return commandBars;
    }
    return m_pCommandBars;
}

void CXTPControls::Renumber()
{
    for (int i = 0; i < GetCount(); i++) {
        CXTPControl* control = GetAt(i);
        control->SetIndex(i);
        control->SetControls(this);
        control->SetParentBar(m_pParent);
    }
    if (m_pParent)
        m_pParent->OnControlsChanged();
}

void CXTPControls::OnControlAdded(CXTPControl* /*control*/)
{
    Renumber();
}

void CXTPControls::OnControlRemoved(CXTPControl* control)
{
    control->SetControls(nullptr);
    control->OnRemoved();
    control->SetParentBar(nullptr);
    Renumber();
}

BOOL CXTPControls::ShouldSaveControl(CXTPControl* control) const
{
    return control && !control->IsTemporary();
}

CXTPControl* CXTPControls::InsertAt(CXTPControl* control, int before)
{
    if (!control)
        return nullptr;
    if (before < 0 || before >= GetCount())
        before = GetCount();
    m_arrControls.InsertAt(before, control);
    OnControlAdded(control);
    return control;
}

CXTPControl* CXTPControls::AddCopyOf(CXTPControl* control, int before, BOOL recursive)
{
    if (!control)
        return nullptr;
    auto* copy = static_cast<CXTPControl*>(control->GetRuntimeClass()->CreateObject());
    if (!copy)
        return nullptr;
    InsertAt(copy, before);
    copy->CopyFrom(control, recursive);
    return copy;
}

void CXTPControls::Remove(CXTPControl* control)
{
    if (!control || control->GetControls() != this)
        return;
    int index = FindPointerInArray(m_arrControls, control);
    if (index == -1)
        return;
    // A selected control is deselected first, even one the collection then keeps. Deselecting
    // tells the bar and its site, whose answer may change the collection: the control is held
    // and looked up again.
    CXTPReferenceHold<CXTPControl> hold(control);
    if (m_pParent && m_pParent->GetHotIndex() == index) {
        m_pParent->SelectControl(-1);
        index = FindPointerInArray(m_arrControls, control);
        if (index == -1 || control->GetControls() != this)
            return;
    }
    if (KeepsControl(control))
        return;
    m_arrControls.RemoveAt(index);
    OnControlRemoved(control);
    control->SetParentBar(nullptr);
    control->InternalRelease();
}

void CXTPControls::RemoveAt(int index)
{
    if (CXTPControl* control = GetAt(index))
        Remove(control);
}

void CXTPControls::RemoveAll()
{
    for (int i = GetCount() - 1; i >= 0; i--) {
        CXTPControl* control = GetAt(i);
        if (control && !KeepsControl(control))
            Remove(control);
    }
}

void CXTPControls::CopyFrom(CXTPControls* other, BOOL recursive)
{
    if (!other || other == this)
        return;
    RemoveAll();
    for (int i = 0; i < other->GetCount(); i++) {
        CXTPControl* control = other->GetAt(i);
        if (!control->IsTemporary())
            AddCopyOf(control, -1, recursive);
    }
    ReleaseOriginalControls();
    if (CXTPOriginalControls* original = other->GetOriginalControls())
        SetOriginalControls(static_cast<CXTPOriginalControls*>(original->Duplicate(recursive)));
}

CXTPControls* CXTPControls::Duplicate(BOOL recursive)
{
    auto* copy = static_cast<CXTPControls*>(GetRuntimeClass()->CreateObject());
    if (!copy)
        return nullptr;
    for (int i = 0; i < GetCount(); i++) {
        CXTPControl* control = GetAt(i);
        if (!control->IsTemporary())
            copy->AddCopyOf(control, -1, recursive);
    }
    if (m_pOriginalControls)
        copy->SetOriginalControls(static_cast<CXTPOriginalControls*>(m_pOriginalControls->Duplicate(recursive)));
    return copy;
}

void CXTPControls::CreateOriginalControls()
{
    auto* original = new CXTPOriginalControls;
    for (int i = 0; i < GetCount(); i++) {
        CXTPControl* control = GetAt(i);
        if (!control->IsTemporary())
            original->AddCopyOf(control, -1, TRUE);
    }
    SetOriginalControls(original);
}

void CXTPControls::SetOriginalControls(CXTPOriginalControls* original)
{
    if (original == m_pOriginalControls)
        return;
    ReleaseOriginalControls();
    m_pOriginalControls = original;
}

void CXTPControls::ReleaseOriginalControls()
{
    if (m_pOriginalControls)
        m_pOriginalControls->InternalRelease();
    m_pOriginalControls = nullptr;
}

BOOL CXTPControls::IsEqualTo(CXTPControls* other) const
{
    if (!other)
        return FALSE;
    int mine = 0;
    int theirs = 0;
    for (;;) {
        while (mine < GetCount() && GetAt(mine)->IsTemporary())
            mine++;
        while (theirs < other->GetCount() && other->GetAt(theirs)->IsTemporary())
            theirs++;
        const bool mineDone = mine >= GetCount();
        const bool theirsDone = theirs >= other->GetCount();
        if (mineDone || theirsDone)
            return mineDone && theirsDone;
        if (!GetAt(mine)->IsEqual(other->GetAt(theirs)))
            return FALSE;
        mine++;
        theirs++;
    }
}

BOOL CXTPControls::IsChanged() const
{
    return !m_pOriginalControls || !IsEqualTo(m_pOriginalControls);
}

// ---- the factory -------------------------------------------------------------------------------------------

CXTPControl* CXTPControls::AddNew(int type, int id, const wchar_t* parameter, int before, BOOL temporary)
{
    if (type < xtpControlButton || type > xtpControlRadioButton)
        return nullptr;
    CXTPControl* control = CreateFactoryControl(type, id, temporary);
    if (!control)
        return nullptr;
    if (IsPopupKind(type)) {
        auto* popup = static_cast<CXTPControlPopup*>(control);
        CXTPCommandBars* commandBars = GetCommandBars();
        CXTPCommandBar* popupBar = nullptr;
        if (id <= 0) {
            popupBar = CXTPCommandBars::CreatePopupBar(commandBars);
        } else {
            // A command id names the menu resource the popup shows, when there is one.
            CMenu menu;
            HMENU subMenu = nullptr;
            CString caption;
            LoadFirstSubMenu(id, menu, subMenu, caption);
            // The site is asked for the popup bar (0x2861) and may end these command bars in its
            // answer: no control is made for ended ones.
            CXTPReferenceHold<CXTPCommandBars> holdBars(commandBars);
            popupBar = MakePopupBarFor(commandBars, m_pParent, caption, id);
            if (commandBars && commandBars->HasEnded()) {
                if (popupBar)
                    popupBar->InternalRelease();
                control->InternalRelease();
                return nullptr;
            }
            popup->SetCaption(caption);
            BuildPopupBarFromMenu(popupBar, subMenu);
        }
        popup->SetCommandBar(popupBar);
        if (popupBar)
            popupBar->InternalRelease();
    }
    control->SetType(type);
    return AddPrepared(control, id, parameter, before, temporary);
}

CXTPControl* CXTPControls::AddPrepared(CXTPControl* control, int id, const wchar_t* parameter, int before,
                                       BOOL temporary)
{
    if (!control)
        return nullptr;
    control->SetParameter(parameter);
    control->SetTemporary(temporary);
    if (!control->GetAction()) {
        CXTPCommandBars* commandBars = GetCommandBars();
        CXTPControlAction* action = commandBars ? commandBars->FindAction(id) : nullptr;
        const bool mayCreate = commandBars && commandBars->IsActionsEnabled() &&
                               CXTPControlActions::IsActionId(id) && !KeepsOwnTexts(id);
        if (action)
            control->SetAction(action);
        else if (mayCreate)
            control->SetAction(commandBars->CreateAction(id));
        else
            control->SetID(id);
    }
    return InsertAt(control, before);
}

CXTPControl* CXTPControls::ChangeType(CXTPControl* control, int type)
{
    if (!control || control->GetControls() != this)
        return nullptr;
    if (IsPopupKind(control->GetType()) && IsPopupKind(type)) {
        control->SetType(type);
        return control;
    }
    CXTPControl* replacement = AddNew(type, control->GetID(), L"", control->GetIndex() + 1, FALSE);
    if (!replacement)
        return nullptr;
    replacement->CopyFrom(control);
    replacement->SetType(type);
    Remove(control);
    return replacement;
}

CXTPControl* CXTPControls::ChangeTypeAt(int index, int type)
{
    // An index outside the collection names no control: nothing to change.
    CXTPControl* control = GetAt(index);
    return control ? ChangeType(control, type) : nullptr;
}

// ---- searches ------------------------------------------------------------------------------------------------

CXTPControl* CXTPControls::FindControl(int type, int id, BOOL visibleOnly, BOOL recursive) const
{
    for (int i = 0; i < GetCount(); i++) {
        CXTPControl* control = GetAt(i);
        if ((type == 0 || control->GetType() == type) && (id == -1 || control->GetID() == id) &&
            (!visibleOnly || control->IsVisible()))
            return control;
        if (!recursive)
            continue;
        CXTPCommandBar* subBar = control->GetSubBar();
        CXTPControls* subControls = subBar ? subBar->GetControls() : nullptr;
        if (CXTPControl* found = subControls ? subControls->FindControl(type, id, visibleOnly, TRUE) : nullptr)
            return found;
    }
    return nullptr;
}

CXTPControl* CXTPControls::HitTest(CPoint point) const
{
    for (int i = 0; i < GetCount(); i++) {
        CXTPControl* control = GetAt(i);
        if (control->IsVisible() && control->GetRect().PtInRect(point))
            return control;
    }
    return nullptr;
}

int CXTPControls::FindNextNavigable(int start, int step, BOOL skipNoFocus, BOOL skipTemporary,
                                    BOOL skipRarelyUsed) const
{
    const int count = GetCount();
    if (count == 0)
        return -1;
    // Rarely used items hidden in a popup that is not expanded are reachable unless skipped; the
    // popup's own layout (0x8) never hides a control from the keys.
    const DWORD mask = skipRarelyUsed ? xtpHideScroll : (xtpHideScroll | xtpHideExpand);
    auto counts = [&](const CXTPControl* control) {
        return control->IsVisible(mask) && !(skipNoFocus && (control->GetFlags() & xtpFlagSkipFocus)) &&
               !(skipTemporary && control->IsTemporary());
    };

    int candidate = start == -1 && step == -1 ? count - 1 : start + step;
    bool wrapped = false;
    // The start is compared only before each round: a wrap that lands on the start looks at the
    // start control too.
    while (candidate != start) {
        if (candidate >= count) {
            if ((start == -1 && step == 1) || wrapped)
                return -1;
            wrapped = true;
            candidate = 0;
        } else if (candidate < 0) {
            if ((start == -1 && step == -1) || wrapped)
                return -1;
            wrapped = true;
            candidate = count - 1;
        }
        if (counts(GetAt(candidate)))
            return candidate;
        candidate += step;
    }
    return start;
}

int CXTPControls::GetVisibleCount(BOOL strict) const
{
    const DWORD mask = strict ? 0u : static_cast<DWORD>(xtpHideWrap);
    int visible = 0;
    for (int i = 0; i < GetCount(); i++) {
        if (GetAt(i)->IsVisible(mask))
            visible++;
    }
    return visible;
}

CXTPControl* CXTPControls::GetVisibleAt(int n, BOOL strict) const
{
    const DWORD mask = strict ? 0u : static_cast<DWORD>(xtpHideWrap);
    for (int i = 0; i < GetCount(); i++) {
        CXTPControl* control = GetAt(i);
        if (control->IsVisible(mask) && n-- == 0)
            return control;
    }
    return nullptr;
}

// ---- menu import ------------------------------------------------------------------------------------------------

CWnd* CXTPControls::GetSiteForMessages() const
{
    CXTPCommandBars* commandBars = GetCommandBars();
    CWnd* site = commandBars ? commandBars->GetSite() : nullptr;
    if (!site && m_pParent)
        site = m_pParent->GetCommandRoutingWindow();
    return site && site->GetSafeHwnd() ? site : nullptr;
}

BOOL CXTPControls::BuildFromMenu(CMenu* menu)
{
    if (!menu || !menu->GetSafeHmenu())
        return FALSE;
    const int count = static_cast<int>(menu->GetMenuItemCount());
    BOOL pendingGroup = FALSE;
    for (int position = 0; position < count; position++) {
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STATE | MIIM_TYPE;
        if (!menu->GetMenuItemInfo(static_cast<UINT>(position), &info, TRUE))
            continue;
        if ((info.fType & MFT_SEPARATOR) || menu->GetMenuItemID(position) == 0) {
            pendingGroup = TRUE;
            continue;
        }
        CXTPControl* control = AddMenuItem(menu, position);
        if (!control)
            continue;
        if (info.fType & (MFT_MENUBARBREAK | MFT_MENUBREAK)) {
            // A new column; a bar break draws a line between the columns, a plain break does not.
            control->SetFlags(control->GetFlags() | xtpFlagWrapRow);
            control->SetBeginGroup((info.fType & MFT_MENUBARBREAK) != 0);
        }
        if (pendingGroup) {
            control->SetBeginGroup(TRUE);
            pendingGroup = FALSE;
        }
        // An action owns the state of its command; the menu's own state is for the rest.
        if (!control->GetAction()) {
            if (info.fState & MFS_CHECKED)
                control->SetChecked(TRUE);
            if (info.fState & (MFS_GRAYED | MFS_DISABLED))
                control->SetEnabled(FALSE);
        }
    }
    return TRUE;
}

CXTPControl* CXTPControls::AddMenuItem(CMenu* menu, int position)
{
    if (!menu || !menu->GetSafeHmenu())
        return nullptr;
    const HMENU subMenu = ::GetSubMenu(menu->GetSafeHmenu(), position);
    int id = subMenu ? 0 : static_cast<int>(menu->GetMenuItemID(position));
    if (static_cast<UINT>(id) == kIdNoControl)
        return nullptr;
    const BOOL isDefault =
        static_cast<int>(::GetMenuDefaultItem(menu->GetSafeHmenu(), TRUE, GMDI_USEDISABLED)) == position;

    CString caption;
    GetResourceManager()->GetMenuItemText(menu, static_cast<UINT>(position), caption, MF_BYPOSITION);
    if (subMenu) {
        // A submenu has no command of its own; "Name\t32811" gives it one.
        const int tab = caption.Find(L'\t');
        if (tab > 0) {
            const int tabId = static_cast<int>(std::wcstol(caption.Mid(tab + 1), nullptr, 10));
            if (tabId != 0)
                id = tabId;
            caption = caption.Left(tab);
        }
    }

    int type = subMenu ? xtpControlPopup : xtpControlButton;
    int style = xtpButtonAutomatic;
    CWnd* site = GetSiteForMessages();
    XTP_COMMANDBARS_CREATECONTROL record;
    record.nID = id;
    record.nIndex = position;
    record.pMenu = menu;
    record.pCommandBar = m_pParent;
    record.strCaption = caption;
    record.controlType = type;
    record.buttonStyle = style;

    CXTPControl* control = nullptr;
    if (site && site->SendMessage(XTPWM_BEFORECREATECONTROL, 0, reinterpret_cast<LPARAM>(&record))) {
        type = record.controlType;
        caption = record.strCaption;
        style = record.buttonStyle;
        id = record.nID;
        // The site's own control is used as it is; this collection takes over its reference.
        control = record.pControl;
    }

    if (!control) {
        control = CreateMenuItemControl(type, id, caption);
        if (!control)
            return nullptr;
        if (IsPopupKind(type)) {
            CString title = caption;
            CXTPPaintManager::StripCaptionAmpersands(title);
            CXTPCommandBar* popupBar = MakePopupBarFor(GetCommandBars(), m_pParent, title, id);
            if (subMenu) {
                BuildPopupBarFromMenu(popupBar, subMenu);
            } else if (id != 0) {
                CMenu resource;
                HMENU resourceSub = nullptr;
                CString ignored;
                if (LoadFirstSubMenu(id, resource, resourceSub, ignored))
                    BuildPopupBarFromMenu(popupBar, resourceSub);
            }
            static_cast<CXTPControlPopup*>(control)->SetCommandBar(popupBar);
            if (popupBar)
                popupBar->InternalRelease();
        }
        control->SetType(type);
        if (style != control->GetStyle())
            control->SetStyle(style);
        MENUITEMINFOW data = {};
        data.cbSize = sizeof(data);
        data.fMask = MIIM_DATA;
        if (menu->GetMenuItemInfo(static_cast<UINT>(position), &data, TRUE))
            control->SetTag(data.dwItemData);
    }

    if (!control->GetAction()) {
        CXTPCommandBars* commandBars = GetCommandBars();
        CXTPControlAction* action = commandBars ? commandBars->FindAction(id) : nullptr;
        if (!action && commandBars && commandBars->IsActionsEnabled() && CXTPControlActions::IsActionId(id))
            action = commandBars->CreateAction(id);
        if (action) {
            control->SetAction(action);
            // The first menu item of a command names its action.
            if (action->GetOwnCaption().IsEmpty())
                action->SetCaption(caption);
        } else {
            control->SetID(id);
            control->SetCaption(caption);
        }
    }

    if (isDefault)
        control->SetDefaultItem(TRUE);
    InsertAt(control, -1);

    if (site && site->GetSafeHwnd()) {
        // The site may take the new control away in its answer: none is returned then.
        CXTPReferenceHold<CXTPControl> hold(control);
        record.pControl = control;
        site->SendMessage(XTPWM_AFTERCREATECONTROL, 0, reinterpret_cast<LPARAM>(&record));
        if (control->GetControls() != this)
            return nullptr;
    }
    return control;
}
