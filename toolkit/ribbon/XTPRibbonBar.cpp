// The ribbon bar: construction, heights, states, tabs, saved state, drawing and mouse handling.
// The placing of its parts is in XTPRibbonBarLayout.cpp.

#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonBackstageView.h"

#include "framework/window/Dc.h"
#include "framework/window/Menu.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPMouseManager.h"
#include "toolkit/commandbars/XTPFrameSkinHook.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "toolkit/foundation/XTPResourceManager.h"
#include "toolkit/foundation/XTPWinThemeWrapper.h"
#include "toolkit/ribbon/XTPRibbonControls.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/ribbon/XTPRibbonPaintManager.h"
#include "toolkit/ribbon/XTPRibbonPopups.h"
#include "toolkit/ribbon/XTPRibbonQuickAccess.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <algorithm>

IMPLEMENT_SERIAL(CXTPRibbonBar, CXTPMenuBar, VERSIONABLE_SCHEMA | 38)

BEGIN_MESSAGE_MAP(CXTPRibbonBar, CXTPMenuBar)
    ON_WM_CREATE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_RBUTTONUP()
    ON_WM_SETCURSOR()
    ON_WM_SHOWWINDOW()
    ON_WM_NCHITTEST()
    ON_COMMAND(XTP_ID_RIBBON_QUICKACCESS_BELOW, OnQuickAccessBelow)
    ON_COMMAND(XTP_ID_RIBBON_QUICKACCESS_ABOVE, OnQuickAccessAbove)
    ON_MESSAGE(XTPWM_CONTROLNOTIFY, OnControlNotify)
END_MESSAGE_MAP()

namespace {

// The bar flags of a ribbon.
constexpr DWORD kRibbonBarFlags = 0x440;
// Fallback metrics while the bar's theme has no ribbon painter.
constexpr int kRibbonFallbackTabsHeight = 23;
constexpr int kRibbonFallbackControlHeight = 22;
constexpr int kRibbonFallbackGroupCaption = 17;
// Asks a frame to pop up its system menu at the screen point in lParam.
constexpr UINT kRibbonPopupSystemMenu = 0x313;
// The layout flag of a final docking layout.
constexpr DWORD kRibbonCommitLayout = 0x40;
// The most-recently-used width of the popup of quick-access commands that did not fit: wide enough
// for a row of them before it wraps.
constexpr int kRibbonMorePopupWidth = 300;
// Where the toolbars list goes in the customize button's menu and in a control's menu.
constexpr int kRibbonCustomizeMenuToolbarsIndex = 0;
constexpr int kRibbonControlMenuToolbarsIndex = 2;
// TrackPopupMenu flags of the context menu: the right button chooses too; nested above the popup
// that holds the control.
constexpr UINT kRibbonMenuRightButton = 0x2;
constexpr UINT kRibbonMenuNested = 0x1;
// The command id of the command bars' toolbars list (CXTPControlToolbars by the factory).
constexpr int kRibbonToolbarsListId = 0xE800;

}    // namespace

// ---- the more button ---------------------------------------------------------------------------------

CXTPRibbonBar::CControlQuickAccessMorePopup::CControlQuickAccessMorePopup()
{
    m_controlType = xtpControlButtonPopup;
    m_dwFlags = xtpFlagNoMovable | xtpFlagManualUpdate;
    m_bTemporary = TRUE;
}

CSize CXTPRibbonBar::CControlQuickAccessMorePopup::Measure(CDC* /*dc*/)
{
    return XTPRibbonQuickAccessButtonSize(GetParent());
}

void CXTPRibbonBar::CControlQuickAccessMorePopup::Draw(CDC* dc)
{
    CXTPCommandBar* bar = GetParent();
    if (CXTPRibbonPaintManager* painter = bar ? bar->GetOwnerPaintManager() : nullptr)
        painter->DrawQuickAccessMoreButton(dc, this);
}

BOOL CXTPRibbonBar::CControlQuickAccessMorePopup::SetPopupOpen(BOOL open)
{
    if (open && !(m_pCommandBar && m_pCommandBar->IsTrackingMode())) {
        SetCommandBar(nullptr);
        if (auto* ribbon = dynamic_cast<CXTPRibbonBar*>(GetParent())) {
            if (CXTPPopupBar* popup = ribbon->CreateMoreQuickAccessPopup()) {
                SetCommandBar(popup);
                popup->InternalRelease();
            }
        }
    }
    return CXTPControlPopup::SetPopupOpen(open);
}

void CXTPRibbonBar::CControlQuickAccessMorePopup::OnClick(BOOL keyboard, CPoint point)
{
    if (!XTPRibbonClickMadePopup(this, keyboard))
        CXTPControlPopup::OnClick(keyboard, point);
}

void CXTPRibbonBar::CControlQuickAccessMorePopup::ActivateByKeyboardTip()
{
    if (m_pParent)
        m_pParent->OpenControlPopup(m_nIndex, TRUE);
}

// ---- construction ----------------------------------------------------------------------------------------

CXTPRibbonBar::CXTPRibbonBar()
{
    m_barType = XTP_BARTYPE_RIBBON;
    SetControls(new CXTPRibbonControls);
    m_pQuickAccessControls = new CXTPRibbonQuickAccessControls;
    m_pQuickAccessControls->SetParentBar(this);
    m_pControls->SetParentBar(this);

    InitScrollableBar(this);
    m_pRibbonBar = this;

    // (temporary: none of them is saved or copied with the bar's controls)
    m_pControlQuickAccess = m_pControls->AddPrepared(new CXTPRibbonBarControlQuickAccessPopup,
                                                     XTP_ID_RIBBONCUSTOMIZE_QUICKACCESS, L"", -1, TRUE);
    m_pControlQuickAccessMore =
        m_pControls->AddPrepared(new CControlQuickAccessMorePopup, XTP_ID_RIBBON_QUICKACCESS_MORE, L"", -1, TRUE);
    m_pControlTab = static_cast<CXTPRibbonControlTab*>(
        m_pControls->AddPrepared(new CXTPRibbonControlTab, XTP_ID_RIBBONCONTROLTAB, L"", -1, TRUE));
    m_pControlTab->SetFlags(xtpFlagNoMovable);
    m_pControlTab->SetTemporary(TRUE);
    m_dwFlags = kRibbonBarFlags;
    m_bCustomizable = FALSE;
    SetAnimationHelperFlag(TRUE);
    SetAnimationEnabled(TRUE);
}

CXTPRibbonBar::~CXTPRibbonBar()
{
    if (m_pControlTab)
        m_pControlTab->DeleteAllItems();
    if (m_pQuickAccessControls) {
        m_pQuickAccessControls->RemoveAll();
        // A menu line may hold the collection beyond this bar.
        m_pQuickAccessControls->SetParentBar(nullptr);
        m_pQuickAccessControls->InternalRelease();
        m_pQuickAccessControls = nullptr;
    }
    {
        // (unhooking makes the frame lay its bars out again: this bar must not see the hook then)
        CXTPFrameSkinHook* hook = m_pFrameHook;
        m_pFrameHook = nullptr;
        delete hook;
    }
    RemoveContextHeaders();
}

void CXTPRibbonBar::SetFrameHook(CXTPFrameSkinHook* hook)
{
    if (hook == m_pFrameHook)
        return;
    // The caption buttons point at the hook: they go with it, and the next layout makes them for
    // the new one.
    if (m_pControls) {
        for (int i = m_pControls->GetCount() - 1; i >= 0; i--) {
            CXTPControl* control = m_pControls->GetAt(i);
            if (dynamic_cast<CXTPRibbonBarControlCaptionButton*>(control))
                static_cast<CXTPRibbonControls*>(m_pControls)->RemoveFixed(control);
        }
    }
    // (unhooking makes the frame lay its bars out again: this bar must not see the old hook then)
    CXTPFrameSkinHook* old = m_pFrameHook;
    m_pFrameHook = nullptr;
    AfxDeleteObject(old);
    m_pFrameHook = hook;
    if (!hook)
        return;
    hook->SetRibbonBar(this);
    // The frame gives its caption up to the strip (or takes it back): its non-client area and the
    // layout of its bars are computed again.
    if (m_hWnd)
        hook->RecalcFrame();
}

// ---- heights ------------------------------------------------------------------------------------------

int CXTPRibbonBar::GetTabsHeight() const
{
    if (!m_bTabsVisible)
        return 2;
    CXTPRibbonPaintManager* painter = GetOwnerPaintManager();
    return painter ? painter->GetTabsHeight() : kRibbonFallbackTabsHeight;
}

int CXTPRibbonBar::GetGroupRowHeight() const
{
    if (m_nGroupRowHeight > 0)
        return m_nGroupRowHeight;
    CXTPRibbonPaintManager* painter = GetOwnerPaintManager();
    return 3 * (painter ? painter->GetControlHeight() : kRibbonFallbackControlHeight);
}

int CXTPRibbonBar::GetGroupsHeight() const
{
    if (m_nGroupsHeight > 0)
        return m_nGroupsHeight;
    CXTPRibbonPaintManager* painter = GetOwnerPaintManager();
    return GetGroupRowHeight() + (painter ? painter->GetGroupCaptionHeight() : kRibbonFallbackGroupCaption) + 10;
}

BOOL CXTPRibbonBar::IsGroupsVisible() const
{
    return m_bGroupsVisible && GetSelectedTab() && !m_bMinimized;
}

int CXTPRibbonBar::GetVisibleGroupsHeight() const
{
    return IsGroupsVisible() ? GetGroupsHeight() : 0;
}

int CXTPRibbonBar::GetCaptionHeight() const
{
    if (!m_pFrameHook && !m_bShowCaptionAlways)
        return 0;
    CXTPRibbonPaintManager* painter = GetOwnerPaintManager();
    int height = painter ? painter->GetCaptionHeight() : std::max(::GetSystemMetrics(SM_CYCAPTION) + 1, 18);
    if (m_bShowQuickAccessToolBar && !m_bQuickAccessBelow)
        height = std::max(height, std::max(m_nQuickAccessHeight, GetTabsHeight() - 2));
    return height;
}

int CXTPRibbonBar::GetFrameTopBorder() const
{
    return m_pFrameHook && m_pFrameHook->IsDwmEnabled() ? m_pFrameHook->GetFrameBorder() : 0;
}

int CXTPRibbonBar::CalcQuickAccessHeight()
{
    int height = GetButtonSize().cy + 4;
    CClientDC dc(this);
    CFont* font = ResolvePaintManager() ? ResolvePaintManager()->GetCommandBarFont(this) : nullptr;
    HGDIOBJ old = font && font->GetSafeHandle() && dc.GetSafeHdc() ? ::SelectObject(dc.GetSafeHdc(), font->GetSafeHandle())
                                                                   : nullptr;
    for (int i = 0; i < m_pQuickAccessControls->GetCount(); i++) {
        CXTPControl* control = m_pQuickAccessControls->GetAt(i);
        if (control->IsVisible())
            height = std::max(height, static_cast<int>(control->Measure(&dc).cy) + 4);
    }
    if (old)
        ::SelectObject(dc.GetSafeHdc(), old);
    return height;
}

CSize CXTPRibbonBar::GetIconSize() const
{
    if (m_szIcons.cx > 0)
        return m_szIcons;
    CXTPCommandBarsOptions* options = CXTPCommandBars::OptionsOf(m_pCommandBars);
    if (options && options->szIcons.cx > 0)
        return CSize(options->szIcons);
    return CXTPMenuBar::GetIconSize();
}

CSize CXTPRibbonBar::GetButtonSize() const
{
    if (m_szButtons.cx > 0)
        return m_szButtons;
    CXTPPaintManager* paintManager = ResolvePaintManager();
    const int height = paintManager ? paintManager->GetControlHeight() : kRibbonFallbackControlHeight;
    return CSize(height, height);
}

// ---- states -------------------------------------------------------------------------------------------

void CXTPRibbonBar::RebuildControlsVisibility()
{
    const CXTPRibbonTab* selected = GetSelectedTab();
    for (int i = 0; i < m_pControls->GetCount(); i++) {
        CXTPControl* control = m_pControls->GetAt(i);
        // The group's option and popup buttons count as its controls: the layout places only the
        // selected tab's groups, so an option button left visible keeps the rectangle it had on
        // another tab, where a hover, a click or an arrow key would reach it.
        CXTPRibbonGroup* group = control->GetRibbonGroup();
        const DWORD flags = control->GetHideFlags();
        BOOL shown = TRUE;
        if (group)
            shown = group->IsVisible() && group->GetRibbonTab() == selected && selected && !m_bMinimized;
        control->SetHideFlags(shown ? flags & ~xtpHideRibbonTab : flags | xtpHideRibbonTab);
    }
}

void CXTPRibbonBar::SetMinimized(BOOL minimized)
{
    if (m_bMinimized == minimized)
        return;
    m_bMinimized = minimized;
    if (!minimized && !GetSelectedTab())
        m_pControlTab->SetSelectedItem(m_pControlTab->FindNextSelectableItem(-1, +1));
    // The layout and the end of every tracking tell the site (a tab change, a closed popup), whose
    // answer may remove this ribbon or close the frame: held, and no notice goes out for a ribbon
    // whose window is gone.
    CXTPReferenceHold<CXTPCommandBar> hold(this);
    const HWND window = m_hWnd;
    auto gone = [this, window] { return window && (!::IsWindow(window) || m_hWnd != window); };
    RebuildControlsVisibility();
    RecalcLayout();
    if (gone())
        return;
    // Every tracking ends: a popup open on any bar belongs to the layout that just changed.
    CXTPCommandBars::EndAllTracking();
    if (gone())
        return;
    if (CWnd* site = GetSiteWindow())
        if (site->GetSafeHwnd())
            ::SendMessageW(site->GetSafeHwnd(), XTPWM_RIBBON_MINIMIZED, reinterpret_cast<WPARAM>(this), 0);
}

void CXTPRibbonBar::SetGroupsVisible(BOOL visible)
{
    m_bGroupsVisible = visible;
    RecalcLayout();
}

void CXTPRibbonBar::SetTabsVisible(BOOL visible)
{
    m_bTabsVisible = visible;
    RecalcLayout();
}

void CXTPRibbonBar::ShowQuickAccess(BOOL show)
{
    m_bShowQuickAccessToolBar = show;
    RecalcLayout();
}

void CXTPRibbonBar::ShowCaptionAlways(BOOL show)
{
    m_bShowCaptionAlways = show;
    RecalcLayout();
}

void CXTPRibbonBar::SetQuickAccessBelow(BOOL below)
{
    m_bQuickAccessBelow = below;
    RecalcLayout();
    if (m_pFrameHook && m_pFrameHook->IsDwmEnabled()) {
        if (m_hWnd)
            UpdateWindow();
        m_pFrameHook->UpdateFrameRegion();
    } else if (m_pFrameHook && m_pFrameHook->GetSkinnedWindow() && m_pFrameHook->GetSkinnedWindow()->GetSafeHwnd()) {
        ::SendMessageW(m_pFrameHook->GetSkinnedWindow()->GetSafeHwnd(), WM_NCPAINT, 0, 0);
    }
}

void CXTPRibbonBar::OnQuickAccessBelow()
{
    // Every bar's tracking ends, not only the ribbon's: the command may come from a menu of
    // another bar, which would otherwise stay open over the moved toolbar.
    CXTPCommandBars::EndAllTracking();
    SetQuickAccessBelow(TRUE);
}

void CXTPRibbonBar::OnQuickAccessAbove()
{
    CXTPCommandBars::EndAllTracking();
    SetQuickAccessBelow(FALSE);
}

BOOL CXTPRibbonBar::IsBackstageViewVisible() const
{
    auto* view = m_pControlSystemButton ? dynamic_cast<CXTPRibbonBackstageView*>(m_pControlSystemButton->GetSubBar())
                                        : nullptr;
    return view && view->IsTrackingMode() && view->GetSafeHwnd();
}

void CXTPRibbonBar::CloseBackstageView()
{
    if (!IsBackstageViewVisible())
        return;
    // The view keeps its tracking flag itself and is never one of the mouse manager's tracked
    // bars: ending all tracking leaves it open, so it is told on its own. Its window dies here and
    // gives the frame's windows back; the hold keeps it alive until it has.
    CXTPReferenceHold<CXTPCommandBar> holdView(m_pControlSystemButton->GetSubBar());
    m_pControlSystemButton->GetSubBar()->SetTrackingState(0);
}

BOOL CXTPRibbonBar::IsAllowQuickAccessControl(CXTPControl* control) const
{
    if (!control)
        return FALSE;
    if (!m_bAllowQuickAccessDuplicates && m_pQuickAccessControls->FindDuplicate(control))
        return FALSE;
    // A group's own buttons are fixed on the ribbon, yet stand for a command when they carry one.
    if (dynamic_cast<CXTPRibbonGroupOption*>(control) || dynamic_cast<CXTPRibbonGroupControlPopup*>(control))
        return control->GetID() > 0;
    return !(control->GetFlags() & xtpFlagNoMovable);
}

LRESULT CXTPRibbonBar::OnTabChanging(CXTPRibbonTab* tab)
{
    NMXTPCONTROL record;
    record.hdr.code = XTP_RIBBON_TCN_SELCHANGING;
    (void)tab;
    return m_pControlTab->NotifySiteWithRecord(XTP_RIBBON_TCN_SELCHANGING, &record);
}

void CXTPRibbonBar::OnTabChanged(CXTPRibbonTab* tab)
{
    NMXTPCONTROL record;
    record.hdr.code = XTP_RIBBON_TCN_SELCHANGED_SITE;
    (void)tab;
    m_pControlTab->NotifySiteWithRecord(XTP_RIBBON_TCN_SELCHANGED_SITE, &record);
}

// (CreateTabPopupToolBar is with the popup it makes: XTPRibbonPopups.cpp)

namespace {

// The item of the menu with the id, or null.
CXTPControl* RibbonMenuItem(CXTPPopupBar* menu, int id)
{
    return menu->GetControls()->FindControlById(id);
}

// Lets the site change a freshly built menu.
void RibbonNotifyMenuBuilt(CXTPRibbonBar* ribbon, CXTPPopupBar* menu)
{
    CWnd* site = ribbon->GetSiteWindow();
    if (site && site->GetSafeHwnd())
        site->SendMessage(XTPWM_TOOLBARCONTEXTMENU, reinterpret_cast<WPARAM>(ribbon), reinterpret_cast<LPARAM>(menu));
}

}    // namespace

CXTPPopupBar* CXTPRibbonBar::CreateContextMenu(CXTPControl* control)
{
    CXTPCommandBars* commandBars = GetCommandBars();
    if (!m_bShowQuickAccessToolBar) {
        CXTPPopupBar* menu = commandBars ? commandBars->CreateToolbarsContextMenu() : nullptr;
        if (menu)
            RibbonNotifyMenuBuilt(this, menu);
        return menu;
    }
    if (!control)
        return nullptr;
    // A gallery shown inside a popup stands for the control that opened the popup.
    if (control->GetType() == xtpControlGallery && !control->GetSubBar())
        if (auto* holder = dynamic_cast<CXTPPopupBar*>(control->GetParent()))
            if (holder->GetParentControl())
                control = holder->GetParentControl();

    const BOOL customizeButton = control->GetID() == XTP_ID_RIBBONCUSTOMIZE_QUICKACCESS;
    CMenu resource;
    if (!GetResourceManager()->LoadMenu(&resource, customizeButton ? XTP_IDR_RIBBONCUSTOMIZEMENU : XTP_IDR_RIBBONCONTEXTMENU))
        return nullptr;
    CMenu* items = resource.GetSubMenu(0);
    if (!items)
        return nullptr;
    CXTPPopupBar* menu = CXTPCommandBars::CreatePopupBar(commandBars);
    if (!menu)
        return nullptr;
    menu->SetOwnerWindow(this);
    if (!menu->BuildFromMenu(items, TRUE)) {
        menu->InternalRelease();
        return nullptr;
    }
    CXTPControls* controls = menu->GetControls();
    if (CXTPControl* toolbars = controls->Add(xtpControlButton, kRibbonToolbarsListId, L"",
                                              customizeButton ? kRibbonCustomizeMenuToolbarsIndex
                                                              : kRibbonControlMenuToolbarsIndex))
        toolbars->SetBeginGroup(TRUE);

    const BOOL onToolbar = control->GetControls() == static_cast<CXTPControls*>(m_pQuickAccessControls) ||
                           control == m_pControlQuickAccess || control == m_pControlQuickAccessMore;
    const BOOL allowed = IsAllowQuickAccessControl(control);
    const BOOL locked = ((control->GetFlags() & xtpFlagNoMovable) && !allowed) || control->IsTemporary();
    const BOOL customizable = m_bAllowQuickAccessCustomization;
    CXTPOriginalControls* offered = m_pQuickAccessControls->GetOriginalControls();
    const BOOL offers = customizable && offered && offered->GetCount() > 0;

    // Menu 9601 names its lines apart from the control menu's; they run the same commands.
    const std::pair<int, int> renumbered[] = {{XTP_ID_RIBBONCUSTOMIZE_MORE, XTP_ID_RIBBONCUSTOMIZE},
                                              {XTP_ID_RIBBONCUSTOMIZE_BELOW, XTP_ID_RIBBON_QUICKACCESS_BELOW},
                                              {XTP_ID_RIBBONCUSTOMIZE_ABOVE, XTP_ID_RIBBON_QUICKACCESS_ABOVE}};
    for (const auto& [from, to] : renumbered)
        if (CXTPControl* item = RibbonMenuItem(menu, from))
            item->SetID(to);

    // The state set here is final: the command-UI update of the menu must not touch it.
    auto manual = [](CXTPControl* item) { item->SetFlags(item->GetFlags() | xtpFlagManualUpdate); };
    if (CXTPControl* item = RibbonMenuItem(menu, XTP_ID_RIBBONCONTROL_REMOVE_QUICKACCESS)) {
        manual(item);
        item->SetVisible(onToolbar && !locked && customizable);
        if (item->IsVisible())
            XTPRibbonSetMenuItemTarget(item, control);
    }
    if (CXTPControl* item = RibbonMenuItem(menu, XTP_ID_RIBBONCONTROL_ADD_QUICKACCESS)) {
        manual(item);
        item->SetVisible(!onToolbar && !locked && customizable);
        item->SetEnabled(allowed);
        if (item->IsVisible())
            XTPRibbonSetMenuItemTarget(item, control);
    }
    if (CXTPControl* item = RibbonMenuItem(menu, XTP_ID_RIBBONCUSTOMIZE)) {
        manual(item);
        if (!customizable) {
            if (commandBars && commandBars->IsCustomizeAvail())
                item->SetCaptionFromResource(XTP_IDS_RIBBONCUSTOMIZE);
            else
                item->SetVisible(FALSE);
        }
    }
    if (CXTPControl* item = RibbonMenuItem(menu, XTP_ID_RIBBON_QUICKACCESS_BELOW)) {
        manual(item);
        item->SetVisible(!m_bQuickAccessBelow);
    }
    if (CXTPControl* item = RibbonMenuItem(menu, XTP_ID_RIBBON_QUICKACCESS_ABOVE)) {
        manual(item);
        item->SetVisible(m_bQuickAccessBelow);
    }
    if (CXTPControl* item = RibbonMenuItem(menu, XTP_ID_RIBBON_MINIMIZE)) {
        manual(item);
        item->SetVisible(m_bAllowMinimize);
        item->SetChecked(m_bMinimized);
        item->SetEnabled(GetTabCount() > 0);
    }
    if (CXTPControl* place = RibbonMenuItem(menu, XTP_ID_RIBBONCUSTOMIZE_COMMANDS)) {
        manual(place);
        place->SetVisible(FALSE);
        if (offers) {
            int at = place->GetIndex();
            for (int i = 0; i < offered->GetCount(); i++) {
                CXTPControl* command = offered->GetAt(i);
                auto* line = new CControlQuickAccessCommand(m_pQuickAccessControls, command);
                controls->AddPrepared(line, 0, L"", at++);
                line->SetCaption(command->GetCaption());
                line->SetFlags(line->GetFlags() | xtpFlagManualUpdate);
                line->SetQuickAccessCommand(m_pQuickAccessControls->FindDuplicate(command));
            }
        }
    }
    if (CXTPControl* label = RibbonMenuItem(menu, XTP_ID_RIBBONCUSTOMIZE_LABEL)) {
        if (CXTPControl* changed = controls->ChangeType(label, xtpControlLabel))
            label = changed;
        label->SetFlags(xtpFlagSkipFocus | xtpFlagManualUpdate);
        label->SetDefaultItem(TRUE);
        label->SetVisible(offers);
    }

    RibbonNotifyMenuBuilt(this, menu);
    return menu;
}

CXTPPopupBar* CXTPRibbonBar::CreateMoreQuickAccessPopup()
{
    auto* popup = new CXTPRibbonBarMorePopupToolBar(this);
    CXTPControls* controls = popup->GetControls();
    for (int i = 0; i < m_pQuickAccessControls->GetCount(); i++) {
        CXTPControl* command = m_pQuickAccessControls->GetAt(i);
        // Only what the layout hid for lack of room: a command the user hid stays hidden.
        if (!(command->GetHideFlags() & xtpHideWrap) || !command->IsVisible(xtpHideWrap))
            continue;
        if (CXTPControl* copy = controls->AddCopyOf(command))
            copy->SetHideFlags(copy->GetHideFlags() & ~xtpHideWrap);
    }
    if (CXTPControl* copy = controls->AddCopyOf(m_pControlQuickAccess))
        copy->SetHideFlags(copy->GetHideFlags() & ~xtpHideWrap);
    popup->SetMRUWidth(kRibbonMorePopupWidth);
    return popup;
}

// ---- tabs -------------------------------------------------------------------------------------------------

CXTPRibbonTab* CXTPRibbonBar::AddTab(const wchar_t* caption, int id)
{
    return InsertTab(m_pControlTab->GetItemCount(), caption, id);
}

CXTPRibbonTab* CXTPRibbonBar::InsertTab(int index, const wchar_t* caption, int id)
{
    CXTPRibbonTab* tab = m_pControlTab->InsertTab(index, caption, id);
    if (!GetSelectedTab() && !m_bMinimized)
        m_pControlTab->SetSelectedItem(tab);
    RebuildControlsVisibility();
    return tab;
}

int CXTPRibbonBar::GetTabCount() const
{
    return m_pControlTab->GetItemCount();
}

CXTPRibbonTab* CXTPRibbonBar::GetTab(int index) const
{
    return m_pControlTab->GetTab(index);
}

CXTPRibbonTab* CXTPRibbonBar::GetSelectedTab() const
{
    return m_pControlTab ? m_pControlTab->GetSelectedTab() : nullptr;
}

void CXTPRibbonBar::SetSelectedTab(CXTPRibbonTab* tab)
{
    m_pControlTab->SetSelectedItem(tab);
}

CXTPRibbonTab* CXTPRibbonBar::FindTab(int id) const
{
    return m_pControlTab->FindTab(id);
}

CXTPRibbonGroup* CXTPRibbonBar::FindGroup(int id) const
{
    for (int i = 0; i < GetTabCount(); i++) {
        CXTPRibbonGroups* groups = GetTab(i)->GetGroups();
        for (int g = 0; g < groups->GetCount(); g++)
            if (groups->GetAt(g)->GetID() == id)
                return groups->GetAt(g);
    }
    return nullptr;
}

CXTPRibbonGroup* CXTPRibbonBar::FindGroupBySerial(unsigned serial) const
{
    for (int i = 0; i < GetTabCount() && serial; i++) {
        CXTPRibbonGroups* groups = GetTab(i)->GetGroups();
        for (int g = 0; g < groups->GetCount(); g++)
            if (groups->GetAt(g)->GetSerial() == serial)
                return groups->GetAt(g);
    }
    return nullptr;
}

CXTPControl* CXTPRibbonBar::AddSystemButton(int id)
{
    if (m_pControlSystemButton)
        return m_pControlSystemButton;
    m_pControlSystemButton = m_pControls->AddPrepared(new CXTPRibbonControlSystemButton, id, L"", 0);
    return m_pControlSystemButton;
}

// ---- command-bar behaviour ------------------------------------------------------------------------------

BOOL CXTPRibbonBar::SetTrackingState(int mode, BOOL selectFirst, BOOL keyboard)
{
    if (m_pControlTab)
        m_pControlTab->ClearHotTab();
    if (mode || IsTrackingMode())
        SetHotGroup(nullptr);
    // Ending the tracking takes the focus from a group's edit box, whose site may answer by
    // closing the frame: the bar is held, and left alone once its window is gone.
    CXTPReferenceHold<CXTPCommandBar> holdSelf(this);
    const HWND self = m_hWnd;
    const BOOL result = CXTPMenuBar::SetTrackingState(mode, selectFirst, keyboard);
    if (self && !::IsWindow(self))
        return result;
    if (!mode && m_pControlSystemButton && m_pControlSystemButton->IsPopupOpen())
        m_pControlSystemButton->SetPopupOpen(FALSE);
    return result;
}

int CXTPRibbonBar::GetControlEnabledOverride(const CXTPControl* control) const
{
    // The tab strip is no command: a site without a handler for its id must not disable it by
    // the idle update (a minimised ribbon's tabs could no longer open their popups).
    if (control == static_cast<const CXTPControl*>(m_pControlTab) && !IsBackstageViewVisible())
        return TRUE;
    if (!IsBackstageViewVisible())
        return -1;
    if (control == m_pControlSystemButton || dynamic_cast<const CXTPRibbonBarControlCaptionButton*>(control))
        return -1;
    if (control->GetFlags() & xtpFlagManualUpdate)
        return (control == m_pControlQuickAccess || control == m_pControlQuickAccessMore ||
                dynamic_cast<const CXTPRibbonGroupControlPopup*>(control))
                   ? 0
                   : -1;
    return 0;
}

INT_PTR CXTPRibbonBar::OnToolHitTest(CPoint point, tagTOOLINFOW* toolInfo) const
{
    if (m_pControlTab) {
        const INT_PTR hit = m_pControlTab->CXTPTabManager::OnToolHitTest(const_cast<CXTPRibbonBar*>(this), point, toolInfo);
        if (hit != -1)
            return hit;
    }
    const INT_PTR hit = CXTPMenuBar::OnToolHitTest(point, toolInfo);
    if (hit != -1 && toolInfo) {
        CXTPControl* control = m_pControls->HitTest(point);
        if (control && control->GetRibbonGroup())
            toolInfo->rect = m_rcGroups;
    }
    return hit;
}

void CXTPRibbonBar::SetVisible(BOOL visible)
{
    const BOOL was = IsVisible();
    CXTPMenuBar::SetVisible(visible);
    if (was != IsVisible() && m_pFrameHook)
        m_pFrameHook->RecalcFrame();
}

BOOL CXTPRibbonBar::CanDockAt(int position)
{
    if (position != xtpBarTop)
        return FALSE;
    // The docking code asks the flags for the side; they allow it for this one call only, so that
    // no drag of the user ever finds another side open.
    m_dwFlags |= xtpBarFlagAlignTop;
    const BOOL docked = CXTPMenuBar::CanDockAt(position);
    m_dwFlags &= ~static_cast<DWORD>(xtpBarFlagAlignTop);
    return docked;
}

BOOL CXTPRibbonBar::AreKeyboardCuesShown() const
{
    return CXTPMenuBar::AreKeyboardCuesShown();
}

void CXTPRibbonBar::EnsureVisible(CXTPControl* control)
{
    if (control && control->GetRibbonGroup())
        EnsureVisibleGroupControl(control);
}

BOOL CXTPRibbonBar::OnMouseWheel(BOOL forward)
{
    if (!m_hWnd)
        return FALSE;
    CPoint cursor;
    ::GetCursorPos(&cursor);
    CRect window;
    GetWindowRect(&window);
    if (!window.PtInRect(cursor))
        return FALSE;
    HWND under = ::WindowFromPoint(cursor);
    if (under != m_hWnd && !::IsChild(m_hWnd, under))
        return FALSE;
    CWnd* site = GetSiteWindow();
    if (site && site->GetSafeHwnd() && !::IsWindowEnabled(site->GetSafeHwnd()))
        return FALSE;
    // as the arrow keys turn the tabs, mirrored on a right-to-left bar
    m_pControlTab->PerformKeyDown(m_hWnd, forward ? VK_RIGHT : VK_LEFT);
    return TRUE;
}

void CXTPRibbonBar::UpdateMdiButtons()
{
    CWnd* site = GetSiteWindow();
    if (!site || !site->GetSafeHwnd())
        return;
    CString title;
    site->GetWindowText(title);
    if (title != m_strCaptionText)
        m_dwPendingWork |= 1;
}

BOOL CXTPRibbonBar::IsRectOnGlass(const CRect& rect) const
{
    return ::IsRectOnGlass(const_cast<CXTPRibbonBar*>(this), rect);
}

BOOL CXTPRibbonBar::PaintsFrameCaption() const
{
    return IsVisible() && m_bRibbonBarVisible && (m_pFrameHook || m_bShowCaptionAlways) && GetPosition() == xtpBarTop;
}

void CXTPRibbonBar::DrawFrameCaption(CDC* dc, BOOL active)
{
    CXTPRibbonPaintManager* painter = GetOwnerPaintManager();
    CWnd* frame = m_pFrameHook ? m_pFrameHook->GetSkinnedWindow() : nullptr;
    if (!painter || !dc || !dc->GetSafeHdc() || !m_hWnd || !frame || !frame->GetSafeHwnd() || m_rcCaption.IsRectEmpty())
        return;
    // The strip is laid out in the bar's client coordinates: move the origin there.
    RECT frameRect{};
    ::GetWindowRect(frame->GetSafeHwnd(), &frameRect);
    POINT origin{0, 0};
    ::ClientToScreen(m_hWnd, &origin);
    const HDC hdc = dc->GetSafeHdc();
    const int saved = ::SaveDC(hdc);
    ::OffsetViewportOrgEx(hdc, origin.x - frameRect.left, origin.y - frameRect.top, nullptr);
    ::SetBkMode(hdc, TRANSPARENT);
    painter->DrawRibbonFrameCaption(dc, this, active);
    painter->DrawRibbonFrameEdges(dc, this);
    ::RestoreDC(hdc, saved);
}

// ---- drawing ----------------------------------------------------------------------------------------------

void CXTPRibbonBar::DrawBar(CDC* dc, CRect clip)
{
    CXTPRibbonPaintManager* painter = GetOwnerPaintManager();
    if (!painter)
        return;
    ::SetBkMode(dc->GetSafeHdc(), TRANSPARENT);
    CXTPPaintManager* paintManager = ResolvePaintManager();
    HGDIOBJ oldFont = nullptr;
    CFont* barFont = paintManager ? paintManager->GetCommandBarFont(this) : nullptr;
    if (barFont && barFont->GetSafeHandle())
        oldFont = ::SelectObject(dc->GetSafeHdc(), barFont->GetSafeHandle());
    painter->FillRibbonBar(dc, this);
    CRect meet;
    if (meet.IntersectRect(m_rcCaption, clip)) {
        if (m_pFrameHook)
            painter->DrawRibbonFrameCaption(dc, this, m_pFrameHook->IsActive());
        else if (m_bShowCaptionAlways)
            painter->DrawRibbonCaptionArea(dc, this);
    }
    if (IsGroupsVisible())
        painter->FillRibbonGroupsArea(dc, m_rcGroups, GetSelectedTab() ? GetSelectedTab()->GetContextColor() : 0);
    // The tab strip, drawn by the bar through the tab paint manager: the mnemonics are underlined
    // only while the keyboard cues show (Alt held, keyboard navigation); the tab paint manager is
    // shared, so the switch lasts for this drawing only.
    if (m_pControlTab->IsVisible() && meet.IntersectRect(m_pControlTab->GetRect(), clip)) {
        if (CXTPTabPaintManager* tabPainter = m_pControlTab->GetPaintManager()) {
            const BOOL hidePrefix = tabPainter->m_bDrawTextHidePrefix;
            tabPainter->m_bDrawTextHidePrefix = !AreKeyboardCuesShown();
            tabPainter->DrawTabControl(m_pControlTab, dc, m_pControlTab->GetRect());
            tabPainter->m_bDrawTextHidePrefix = hidePrefix;
        }
    }
    if (CXTPRibbonTab* tab = GetSelectedTab()) {
        if (IsGroupsVisible()) {
            CXTPRibbonGroups* groups = tab->GetGroups();
            for (int i = 0; i < groups->GetCount(); i++) {
                CXTPRibbonGroup* group = groups->GetAt(i);
                if (group->IsVisible() && meet.IntersectRect(group->GetRect(), clip))
                    group->Draw(dc, clip);
            }
        }
    }
    BOOL firstOutsideGroups = TRUE;
    for (int i = 0; i < m_pControls->GetCount(); i++) {
        CXTPControl* control = m_pControls->GetAt(i);
        if (control == static_cast<CXTPControl*>(m_pControlTab) || control->GetRibbonGroup() || !control->IsVisible())
            continue;
        // A group's own buttons are drawn by their group; a copy on the quick-access toolbar is
        // one of its commands.
        if ((dynamic_cast<CXTPRibbonGroupOption*>(control) || dynamic_cast<CXTPRibbonGroupControlPopup*>(control)) &&
            control->GetControls() != static_cast<CXTPControls*>(m_pQuickAccessControls))
            continue;
        if (control->GetBeginGroup() && !firstOutsideGroups && paintManager)
            paintManager->DrawCommandBarSeparator(dc, this, control, TRUE);
        firstOutsideGroups = FALSE;
        if (meet.IntersectRect(control->GetRect(), clip))
            control->Draw(dc);
    }
    if (InCustomizeMode()) {
        const CRect selection = GetCustomizeFrameRect();
        if (!selection.IsRectEmpty()) {
            // Two pixels of black, as every command bar frames its customize selection.
            dc->Draw3dRect(selection, RGB(0, 0, 0), RGB(0, 0, 0));
            dc->Draw3dRect(CRect(selection.left + 1, selection.top + 1, selection.right - 1, selection.bottom - 1),
                           RGB(0, 0, 0), RGB(0, 0, 0));
        }
    }
    const CRect marker = GetInsertionMarker();
    if (!marker.IsRectEmpty())
        DrawInsertionMarker(dc, marker, IsInsertionMarkerVertical());
    if (oldFont)
        ::SelectObject(dc->GetSafeHdc(), oldFont);
}

// ---- saved state ---------------------------------------------------------------------------------------

void CXTPRibbonBar::ExchangeProperties(CXTPPropExchange* px)
{
    if (px->IsLoading()) {
        if (const auto* params = static_cast<const XTP_COMMANDBARS_PROPEXCHANGE_PARAM*>(px->m_pContext))
            if (params->pCommandBars)
                m_pCommandBars = params->pCommandBars;
    }
    ExchangeBoolProperty(px, L"ShowQuickAccessBelow", m_bQuickAccessBelow, FALSE);
    if (px->m_nSchema > 18)
        ExchangeBoolProperty(px, L"Minimized", m_bMinimized, FALSE);
    if (px->m_nSchema > 23)
        ExchangeBoolProperty(px, L"Customizable", m_bCustomizable, FALSE);

    if (m_bCustomizable) {
        // Loading the bar's controls empties the collection; the system button stays until its
        // replacement has loaded below.
        auto* ribbonControls = static_cast<CXTPRibbonControls*>(m_pControls);
        ribbonControls->SetKeptDuringLoad(px->IsLoading() ? m_pControlSystemButton : nullptr);
        try {
            CXTPMenuBar::ExchangeProperties(px);
        } catch (...) {
            ribbonControls->SetKeptDuringLoad(nullptr);
            throw;
        }
        ribbonControls->SetKeptDuringLoad(nullptr);
        // The command bar's own exchange keeps "Customizable" with the default TRUE, so a keyed
        // store drops the value just written; written again, it is there when the bar loads (a
        // positional archive keeps both and must not get a third).
        if (px->IsStoring() && px->m_nSchema > 23 && px->AllowsOmittedValues())
            ExchangeBoolProperty(px, L"Customizable", m_bCustomizable, FALSE);
        CXTPPropExchangeSection system(px->GetSection(L"SystemButton"));
        BOOL hasSystemButton = m_pControlSystemButton != nullptr;
        ExchangeBoolProperty(system.Get(), L"SystemButton", hasSystemButton, TRUE);
        if (hasSystemButton) {
            if (px->IsStoring()) {
                CObject* object = m_pControlSystemButton;
                system->ExchangeObject(object, RUNTIME_CLASS(CXTPControl));
                m_pControlSystemButton->ExchangeProperties(system.Get());
            } else {
                // The new button is made and read first; the old one goes only once that worked,
                // so a damaged store leaves the ribbon with its button.
                CObject* object = nullptr;
                if (!system->ExchangeObject(object, RUNTIME_CLASS(CXTPControl)) || !object) {
                    AfxDeleteObject(object);
                    AfxThrowArchiveException(CArchiveException::badClass);
                }
                auto* loaded = static_cast<CXTPControl*>(object);
                try {
                    loaded->ExchangeProperties(system.Get());
                } catch (...) {
                    loaded->InternalRelease();
                    throw;
                }
                if (m_pControlSystemButton)
                    static_cast<CXTPRibbonControls*>(m_pControls)->RemoveFixed(m_pControlSystemButton);
                m_pControlSystemButton = m_pControls->InsertAt(loaded, 0);
            }
        }
        CXTPPropExchangeSection tabs(px->GetSection(L"Tabs"));
        m_pControlTab->ExchangeProperties(tabs.Get());
    }
    CXTPPropExchangeSection quickAccess(px->GetSection(L"QuickAccessControls"));
    m_pQuickAccessControls->ExchangeProperties(quickAccess.Get());
    if (px->IsLoading()) {
        m_pQuickAccessControls->SetParentBar(this);
        RebuildControlsVisibility();
    }
}

void CXTPRibbonBar::CollectBarsForSaving(void* list)
{
    if (m_bCustomizable) {
        CXTPMenuBar::CollectBarsForSaving(list);
        return;
    }
    for (int i = 0; i < m_pQuickAccessControls->GetCount(); i++)
        m_pQuickAccessControls->GetAt(i)->CollectBarsForSaving(list);
}

void CXTPRibbonBar::RestoreCommandBarReferences(void* list)
{
    if (m_bCustomizable) {
        CXTPMenuBar::RestoreCommandBarReferences(list);
        return;
    }
    for (int i = 0; i < m_pQuickAccessControls->GetCount(); i++)
        m_pQuickAccessControls->GetAt(i)->RestoreCommandBarReferences(list);
}

void CXTPRibbonBar::CopyFrom(CXTPCommandBar* other, BOOL recursive)
{
    auto* source = dynamic_cast<CXTPRibbonBar*>(other);
    if (!source || source == this)
        return;
    m_bQuickAccessBelow = source->m_bQuickAccessBelow;
    m_bMinimized = source->m_bMinimized;
    if (m_bMinimized)
        ClearSelection();
    if (source->m_bCustomizable) {
        CXTPMenuBar::CopyFrom(other, recursive);
        m_pControlTab->CopyFrom(source->m_pControlTab, recursive);
        if (source->m_pControlSystemButton) {
            if (m_pControlSystemButton)
                static_cast<CXTPRibbonControls*>(m_pControls)->RemoveFixed(m_pControlSystemButton);
            m_pControlSystemButton = m_pControls->InsertAt(source->m_pControlSystemButton->Clone(recursive), 0);
        }
        RebuildControlsVisibility();
    }
    m_pQuickAccessControls->CopyFrom(source->m_pQuickAccessControls, recursive);
}

CXTPCommandBar* CXTPRibbonBar::CloneBar(BOOL recursive)
{
    auto* clone = new CXTPRibbonBar;
    clone->SetCommandBars(m_pCommandBars);
    clone->CopyFrom(this, recursive);
    return clone;
}

void CXTPRibbonBar::OnLoaded()
{
    if (CWnd* site = GetSiteWindow())
        if (site->GetSafeHwnd())
            ::SendMessageW(site->GetSafeHwnd(), XTPWM_RIBBON_LOADED, 0, reinterpret_cast<LPARAM>(this));
    RefreshMdiState();
    OnIdleUpdate();
    RecalcLayout();
}

void CXTPRibbonBar::DestroyBar()
{
    {
        // (unhooking makes the frame lay its bars out again: this bar must not see the hook then)
        CXTPFrameSkinHook* hook = m_pFrameHook;
        m_pFrameHook = nullptr;
        AfxDeleteObject(hook);
    }
    m_pQuickAccessControls->RemoveAll();
    m_pControlTab->DeleteAllItems();
    CXTPMenuBar::DestroyBar();
}

// ---- mouse -----------------------------------------------------------------------------------------------------

int CXTPRibbonBar::OnCreate(LPCREATESTRUCTW createStruct)
{
    if (CXTPMenuBar::OnCreate(createStruct) == -1)
        return -1;
    // A ribbon is often made by name from saved bars or handed to the command bars ready made,
    // and nobody loads a menu into it: the frame's Alt keys reach it only through these hooks.
    HookSiteWindows();
    return 0;
}

void CXTPRibbonBar::OnLButtonDown(UINT flags, CPoint point)
{
    CXTPTabManagerItem* hit = m_pControlTab->IsVisible() ? m_pControlTab->HitTest(point) : nullptr;
    m_bTabPressedOnSelected = hit && hit == m_pControlTab->GetSelectedItem() && !InCustomizeMode() &&
                              !(m_bMinimized && !m_pControlTab->IsPopupOpen());
    if (CXTPRibbonTabContextHeader* header = m_contextHeaders.HitTest(point)) {
        if (header->m_pFirstTab)
            m_pControlTab->SetSelectedItem(header->m_pFirstTab);
        return;
    }
    const int code = HitTestCaption(point);
    if (code == HTCAPTION || code == HTSYSMENU || (code >= HTLEFT && code <= HTBOTTOMRIGHT)) {
        // Every bar's tracking ends, not only the ribbon's (a bar driven from the keyboard lets go);
        // the ribbon is held across it, as the site may answer the tracking's end.
        CXTPReferenceHold<CXTPCommandBar> holdSelf(this);
        CXTPCommandBars::EndAllTracking();
        if (!m_hWnd)
            return;
        CWnd* site = GetSiteWindow();
        if (site && site->GetSafeHwnd()) {
            if (code == HTSYSMENU) {
                // The corner stands for the frame's icon: the system menu opens below the
                // caption strip, where a frame's own caption opens it.
                CPoint corner(m_rcCaption.left, m_rcCaption.bottom);
                ClientToScreen(&corner);
                ::SendMessageW(site->GetSafeHwnd(), kRibbonPopupSystemMenu, 0, MAKELPARAM(corner.x, corner.y));
            } else {
                CPoint screen = point;
                ClientToScreen(&screen);
                ::SendMessageW(site->GetSafeHwnd(), WM_NCLBUTTONDOWN, static_cast<WPARAM>(code),
                               MAKELPARAM(screen.x, screen.y));
            }
        }
        return;
    }
    const CRect tabRow(0, m_pControlTab->GetRect().top, m_rcGroups.right, m_pControlTab->GetRect().bottom);
    if (tabRow.PtInRect(point) && m_pControlTab->GetRect().PtInRect(point)) {
        CXTPReferenceHold<CXTPCommandBar> holdSelf(this);
        if (IsTrackingMode())
            SetTrackingState(0);
        // Minimised or not: a backstage view left open would stay over the frame, and a minimised
        // ribbon's tab press then opens or closes its tab's popup through the tab strip.
        CXTPCommandBars::EndAllTracking();
        CloseBackstageView();
        if (!m_hWnd)
            return;
        if (!m_bTabPressedOnSelected && m_pControlTab->CXTPTabManager::OnLButtonDown(m_hWnd, point)) {
            if (m_bMinimized)
                m_pControlTab->ShowTabPopup(FALSE);
            m_bTabPressedOnSelected = TRUE;
            return;
        }
        // A press on the selected tab (or one the strip did not take) is the toolbar's: on a
        // minimised ribbon it closes the tab's open popup as a press on an open drop-down does.
    }
    if (InCustomizeMode() && !m_pControls->HitTest(point))
        if (CXTPRibbonGroup* group = HitTestGroup(point)) {
            SetCustomizeSelectedItem(group);
            return;
        }
    CXTPMenuBar::OnLButtonDown(flags, point);
}

void CXTPRibbonBar::OnLButtonDblClk(UINT flags, CPoint point)
{
    CXTPTabManagerItem* hit = m_pControlTab->IsVisible() ? m_pControlTab->HitTest(point) : nullptr;
    if (hit && hit == m_pControlTab->GetSelectedItem() && m_bAllowMinimize) {
        if (m_bMinimized) {
            SetMinimized(FALSE);
            return;
        }
        if (m_bTabPressedOnSelected) {
            SetMinimized(TRUE);
            return;
        }
    }
    const int code = m_contextHeaders.HitTest(point) ? HTCAPTION : HitTestCaption(point);
    if (code == HTCAPTION || code == HTSYSMENU) {
        CWnd* site = GetSiteWindow();
        if (site && site->GetSafeHwnd()) {
            CPoint screen = point;
            ClientToScreen(&screen);
            // The frame's own handling decides: a double click on the caption maximises or
            // restores, one on the system-menu corner closes, as on the frame's icon.
            ::SendMessageW(site->GetSafeHwnd(), WM_NCLBUTTONDBLCLK, static_cast<WPARAM>(code),
                           MAKELPARAM(screen.x, screen.y));
        }
        return;
    }
    // Any other double click is the toolbar's, on a tab too: the strip control takes it as the
    // press on it that it stands for.
    CXTPMenuBar::OnLButtonDblClk(flags, point);
}

void CXTPRibbonBar::OnRButtonDown(UINT flags, CPoint point)
{
    if (InCustomizeMode()) {
        CXTPMenuBar::OnRButtonDown(flags, point);
        return;
    }
    // Ending the tracking deselects and leaves a focused box (its kill-focus notice reaches the
    // site), whose answer may remove this ribbon or close the frame: held, and the press goes no
    // further once the window is gone.
    CXTPReferenceHold<CXTPCommandBar> hold(this);
    const HWND window = m_hWnd;
    SetTrackingState(0);
    if (!::IsWindow(window) || m_hWnd != window)
        return;
    if (HitTestCaption(point))
        return;
    if (CXTPControl* control = m_pControls->HitTest(point))
        control->OnRButtonDown(point);
}

void CXTPRibbonBar::OnRButtonUp(UINT flags, CPoint point)
{
    if (InCustomizeMode()) {
        CXTPMenuBar::OnRButtonUp(flags, point);
        return;
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    CWnd* site = GetSiteWindow();
    const HWND siteWindow = site ? site->GetSafeHwnd() : nullptr;
    if (HitTestCaption(point)) {
        // The caption strip stands for the frame's caption: its menu is the system menu.
        if (siteWindow)
            ::SendMessageW(siteWindow, kRibbonPopupSystemMenu, 0, MAKELPARAM(screen.x, screen.y));
        return;
    }
    // The site's answer may remove the control, this ribbon or the frame: both are held; a
    // removed control does nothing more, and the release goes no further once the window is gone.
    CXTPReferenceHold<CXTPCommandBar> hold(this);
    const HWND window = m_hWnd;
    if (CXTPControl* control = m_pControls->HitTest(point)) {
        CXTPReferenceHold<CXTPControl> holdControl(control);
        if (siteWindow && ::SendMessageW(siteWindow, XTPWM_CONTROLRBUTTONUP, reinterpret_cast<WPARAM>(&point),
                                         reinterpret_cast<LPARAM>(control)) == 1)
            return;
        if (!::IsWindow(window) || m_hWnd != window)
            return;
        // (what the point falls on now is asked again below)
        if (control->GetParent() == this && control->OnRButtonUp(point))
            return;
        if (!::IsWindow(window) || m_hWnd != window)
            return;
    }
    if (CXTPControl* target = HitTestContextMenuControl(point))
        ShowContextMenu(screen, target);
}

CXTPControl* CXTPRibbonBar::HitTestContextMenuControl(CPoint point) const
{
    if (CXTPControl* control = m_pControls->HitTest(point))
        return control;
    if (CXTPRibbonGroup* group = HitTestGroup(point))
        if (group->GetCaptionRect().PtInRect(point))
            return group->GetControlGroupPopup();
    const CRect tabRow(m_rcGroups.left, m_rcTabControl.top, m_rcGroups.right, m_rcTabControl.bottom);
    if (m_bTabsVisible && !m_rcTabControl.IsRectEmpty() && tabRow.PtInRect(point))
        return m_pControlTab;
    return nullptr;
}

void CXTPRibbonBar::ShowContextMenu(CPoint screen, CXTPControl* control)
{
    // The run may end every tracking and with it the popup that holds the control.
    CXTPReferenceHold<CXTPControl> holdControl(control);
    CXTPReferenceHold<CXTPCommandBar> holdBar(this);
    CXTPPopupBar* menu = CreateContextMenu(control);
    if (!menu)
        return;
    if (menu->GetControls()->GetVisibleCount() > 0) {
        // The quick-access commands of the menu are the ribbon's to handle; without the toolbar the
        // menu is the command bars' toolbars list, whose commands go where the ribbon's go.
        CWnd* commandWindow = m_bShowQuickAccessToolBar ? static_cast<CWnd*>(this) : GetCommandRoutingWindow();
        UINT flags = kRibbonMenuRightButton;
        if (control && control->GetParent() != this)
            flags |= kRibbonMenuNested;
        // A control that locked the tracking (an edit box's own menu) must not keep the menu from
        // tracking: one level is lifted while it runs.
        CXTPMouseManager* mouse = XTPMouseManager();
        const BOOL suspended = mouse->IsTrackingModeLocked();
        if (suspended)
            mouse->LockTrackingMode(FALSE);
        CXTPCommandBars::RunPopupBar(menu, flags, screen.x, screen.y, nullptr, nullptr, commandWindow);
        if (suspended)
            mouse->LockTrackingMode(TRUE);
    }
    menu->InternalRelease();
}

void CXTPRibbonBar::SetCustomizeSelectedItem(CCmdTarget* item)
{
    if (item == m_pCustomizeSelectedItem)
        return;
    m_pCustomizeSelectedItem = item;
    if (item)
        if (CXTPCommandBars* commandBars = GetCommandBars())
            commandBars->SetCustomizeSelection(nullptr);
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

CRect CXTPRibbonBar::GetCustomizeFrameRect() const
{
    CXTPCommandBars* commandBars = GetCommandBars();
    if (CXTPControl* control = commandBars ? commandBars->GetCustomizeSelection() : nullptr) {
        for (int i = 0; i < m_pControls->GetCount(); i++)
            if (m_pControls->GetAt(i) == control)
                return control->IsVisible() ? control->GetRect() : CRect();
        return CRect();
    }
    if (!m_pCustomizeSelectedItem)
        return CRect();
    // The item is not owned: it counts only while it is still one of this bar's tabs or shown groups.
    for (int t = 0; t < GetTabCount(); t++) {
        CXTPRibbonTab* tab = GetTab(t);
        if (tab == m_pCustomizeSelectedItem)
            return tab->IsVisible() ? tab->GetRect() : CRect();
        CXTPRibbonGroups* groups = tab->GetGroups();
        for (int g = 0; g < groups->GetCount(); g++)
            if (groups->GetAt(g) == m_pCustomizeSelectedItem)
                return tab == GetSelectedTab() && IsGroupsVisible() && groups->GetAt(g)->IsVisible()
                           ? groups->GetAt(g)->GetRect()
                           : CRect();
    }
    return CRect();
}

void CXTPRibbonBar::OnMouseMove(UINT flags, CPoint point)
{
    TrackHotGroup(point);
    if (m_pControlTab->IsVisible())
        m_pControlTab->CXTPTabManager::OnMouseMove(m_hWnd, point);
    CXTPMenuBar::OnMouseMove(flags, point);
}

void CXTPRibbonBar::OnMouseLeave()
{
    SetHotGroup(nullptr);
    if (m_pControlTab->IsVisible())
        m_pControlTab->CXTPTabManager::OnMouseMove(m_hWnd, CPoint(-1, -1));
    CXTPMenuBar::OnMouseLeave();
}

void CXTPRibbonBar::OnSysColorChange()
{
    if (CXTPRibbonPaintManager* painter = GetOwnerPaintManager())
        painter->RefreshMetrics();
    m_pControlTab->Reposition();
}

void CXTPRibbonBar::OnShowWindow(BOOL show, UINT status)
{
    // WM_SHOWWINDOW comes before the visible bit changes: compare with what it is now.
    const BOOL changed = (show != FALSE) != (::IsWindowVisible(m_hWnd) != FALSE);
    CXTPMenuBar::OnShowWindow(show, status);
    if (changed && m_pFrameHook)
        m_pFrameHook->RecalcFrame();
}

BOOL CXTPRibbonBar::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    int code = static_cast<int>(hitTest);
    if (code < HTLEFT || code > HTBOTTOMRIGHT) {
        CPoint point;
        ::GetCursorPos(&point);
        ScreenToClient(&point);
        code = HitTestCaption(point);
    }
    CWnd* frame = m_pFrameHook ? m_pFrameHook->GetSkinnedWindow() : nullptr;
    if (code >= HTLEFT && code <= HTBOTTOMRIGHT && frame && frame->GetSafeHwnd()) {
        // The top band of the caption strip sizes the frame: the frame shows its sizing cursor.
        ::SendMessageW(frame->GetSafeHwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(frame->GetSafeHwnd()),
                       MAKELPARAM(code, message));
        return TRUE;
    }
    return CXTPMenuBar::OnSetCursor(wnd, hitTest, message);
}

LRESULT CXTPRibbonBar::OnNcHitTest(CPoint point)
{
    // On glass the frame's own caption buttons show through the caption strip: the desktop window
    // manager answers for them, and the bar lets the press go through to the frame.
    CWnd* frame = m_pFrameHook ? m_pFrameHook->GetSkinnedWindow() : nullptr;
    if (frame && frame->GetSafeHwnd() && m_pFrameHook->IsDwmEnabled()) {
        LRESULT code = 0;
        if (CallDwmDefWindowProc(frame->GetSafeHwnd(), WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y), &code) &&
            (code == HTMINBUTTON || code == HTMAXBUTTON || code == HTCLOSE || code == HTHELP))
            return HTTRANSPARENT;
    }
    return CXTPMenuBar::OnNcHitTest(point);
}


