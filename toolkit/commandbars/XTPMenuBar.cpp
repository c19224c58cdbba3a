// The menu bar: a toolbar built from a menu resource that replaces the frame's Windows menu.
//
// The frame, its MDI client and the active MDI child are watched through the hook manager rather
// than the frame's message table, so that any frame class can carry a menu bar. MDI changes arrive
// in the middle of the system's own MDI processing (WM_MDIACTIVATE, a child's WM_SIZE while it is
// being maximized); the bar therefore only posts itself a timer message there and looks at the MDI
// state once the system has finished.

#include "toolkit/commandbars/XTPMenuBar.h"

#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPMouseManager.h"
#include "toolkit/foundation/XTPHookManager.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/themes/XTPPaintManager.h"

#include "framework/ResourceHandle.h"
#include "framework/window/Dc.h"
#include "framework/window/DocTemplate.h"
#include "framework/window/MdiFrame.h"
#include "framework/window/Menu.h"
#include "framework/window/WinApp.h"

namespace {

// The size of the MDI controls and of the child's icon on the system-menu popup.
constexpr int kMdiControlSize = 16;
// Control flags of the MDI controls on top of their class's: right-aligned, passed by keyboard
// navigation, left alone by the command-UI update and not movable.
constexpr DWORD kMdiButtonFlags = xtpFlagRightAlign | xtpFlagSkipFocus | xtpFlagManualUpdate | xtpFlagNoMovable;
constexpr DWORD kMdiSysPopupFlags = xtpFlagManualUpdate | xtpFlagNoMovable;
// System commands have ids 0xF000..0xF1EF; the framework's prompt for each is 0xEF00 + (id - 0xF000) / 16.
constexpr UINT kFirstSysCommand = 0xF000;
constexpr UINT kLastSysCommand = 0xF1EF;
constexpr UINT kFirstSysCommandPrompt = 0xEF00;
// Longest menu text read from the system menu.
constexpr int kMaxMenuText = 1024;

// The three buttons in the order they are appended; the glyph is the parameter the paint manager
// draws.
struct MdiButtonKind {
    int id;
    DWORD childStyle;    // the child needs this style besides WS_SYSMENU
    DWORD hideFlag;      // the bar flag that suppresses the button
    const wchar_t* glyph;
    UINT sysCommand;
};
constexpr MdiButtonKind kMdiButtons[] = {
    {XTP_ID_MENUBAR_MINIMIZE, WS_MINIMIZEBOX, xtpFlagHideMinimizeBox, L"0", SC_MINIMIZE},
    {XTP_ID_MENUBAR_RESTORE, WS_MAXIMIZEBOX, xtpFlagHideMaximizeBox, L"2", SC_RESTORE},
    {XTP_ID_MENUBAR_CLOSE, 0, xtpFlagHideClose, L"r", SC_CLOSE},
};

// Only the menu bar adds temporary controls with these ids, so the id and the temporary mark
// identify its MDI controls (the nested classes have no run-time class to ask).
CXTPMenuBar::CControlMDIButton* FindMdiButton(CXTPControls* controls, int id)
{
    for (int i = 0; i < controls->GetCount(); ++i) {
        CXTPControl* control = controls->GetAt(i);
        if (control->GetID() == id && control->IsTemporary() && control->GetType() == xtpControlButton)
            return static_cast<CXTPMenuBar::CControlMDIButton*>(control);
    }
    return nullptr;
}

CXTPMenuBar::CControlMDISysMenuPopup* FindMdiSysPopup(CXTPControls* controls)
{
    for (int i = 0; i < controls->GetCount(); ++i) {
        CXTPControl* control = controls->GetAt(i);
        if (control->GetID() == XTP_ID_MENUBAR_SYSMENU && control->IsTemporary() &&
            control->GetType() == xtpControlPopup)
            return static_cast<CXTPMenuBar::CControlMDISysMenuPopup*>(control);
    }
    return nullptr;
}

// The multi-document template whose resource id is the menu id, else null.
CDocTemplate* FindTemplateOfMenuId(UINT menuId)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return nullptr;
    for (int i = 0; i < app->GetDocTemplateCount(); ++i) {
        CDocTemplate* candidate = app->GetDocTemplate(i);
        if (candidate && candidate->m_nIDResource == menuId)
            return candidate;
    }
    return nullptr;
}

// The confirmation of a reset; TRUE when the user answered OK.
BOOL ConfirmMenuBarReset(CWnd* site, const CString& title)
{
    CString format;
    if (!format.LoadString(XTP_IDS_CONFIRM_RESETTOOLBAR))
        format = L"Are you sure you want to reset the changes made to the '%s' toolbar?";
    CString question;
    question.Format(format, static_cast<const wchar_t*>(title));
    const HWND owner = site ? site->GetSafeHwnd() : nullptr;
    return XTPCommandBarsQuestion(owner, question, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
}

// The icon that stands for an MDI child: the one the child offers, its window icons, its class's,
// else the system's logo.
HICON MdiChildIcon(HWND child)
{
    auto icon = reinterpret_cast<HICON>(::SendMessageW(child, XTPWM_GETMDICHILDICON, 0, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(::SendMessageW(child, WM_GETICON, ICON_SMALL, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(::SendMessageW(child, WM_GETICON, ICON_BIG, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(::GetClassLongPtrW(child, GCLP_HICONSM));
    if (!icon)
        icon = ::LoadIconW(nullptr, IDI_WINLOGO);
    return icon;
}

} // namespace

// ---- the per-template control sets ---------------------------------------------------------------------

CXTPMenuBarMDIMenuInfo::CXTPMenuBarMDIMenuInfo(CXTPCommandBars* commandBars, UINT menuId)
    : m_nIDResource(menuId)
{
    m_pControls = new CXTPControls;
    m_pControls->SetCommandBars(commandBars);
    if (CDocTemplate* docTemplate = FindTemplateOfMenuId(menuId)) {
        docTemplate->GetDocString(m_strDescription, CDocTemplate::docName);
        docTemplate->GetDocString(m_strFileTypeName, CDocTemplate::regFileTypeName);
    }
    // The resources' shared icon at the standard size: the system owns it, so it is never destroyed.
    m_hIcon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(menuId));
}

CXTPMenuBarMDIMenuInfo::~CXTPMenuBarMDIMenuInfo()
{
    if (m_pControls)
        m_pControls->InternalRelease();
    m_pControls = nullptr;
}

CXTPMenuBarMDIMenus::CXTPMenuBarMDIMenus(CXTPMenuBar* menuBar) : m_pMenuBar(menuBar)
{
    m_map.InitHashTable(10);
}

CXTPMenuBarMDIMenus::~CXTPMenuBarMDIMenus()
{
    RemoveAll();
}

CXTPMenuBarMDIMenuInfo* CXTPMenuBarMDIMenus::Lookup(UINT menuId) const
{
    CXTPMenuBarMDIMenuInfo* info = nullptr;
    return m_map.Lookup(menuId, info) ? info : nullptr;
}

void CXTPMenuBarMDIMenus::SetAt(UINT menuId, CXTPMenuBarMDIMenuInfo* info)
{
    CXTPMenuBarMDIMenuInfo* old = Lookup(menuId);
    if (old == info) {
        // The caller's reference is one too many: the map holds one already.
        if (info)
            info->InternalRelease();
        return;
    }
    m_map.SetAt(menuId, info);
    if (old)
        old->InternalRelease();
}

void CXTPMenuBarMDIMenus::Remove(UINT menuId)
{
    CXTPMenuBarMDIMenuInfo* info = Lookup(menuId);
    if (!info)
        return;
    m_map.RemoveKey(menuId);
    info->InternalRelease();
}

void CXTPMenuBarMDIMenus::RemoveAll()
{
    // Taken out of the map first: releasing an entry may run code that looks the map up.
    CPtrArray entries;
    POSITION position = m_map.GetStartPosition();
    while (position) {
        UINT menuId = 0;
        CXTPMenuBarMDIMenuInfo* info = nullptr;
        m_map.GetNextAssoc(position, menuId, info);
        entries.Add(info);
    }
    m_map.RemoveAll();
    for (INT_PTR i = 0; i < entries.GetSize(); ++i)
        static_cast<CXTPMenuBarMDIMenuInfo*>(entries[i])->InternalRelease();
}

// ---- the MDI controls -------------------------------------------------------------------------------------

CXTPMenuBar::CControlMDIButton::CControlMDIButton()
{
    SetFlags(GetFlags() | kMdiButtonFlags);
}

CSize CXTPMenuBar::CControlMDIButton::Measure(CDC*)
{
    return CSize(kMdiControlSize, kMdiControlSize);
}

void CXTPMenuBar::CControlMDIButton::Draw(CDC* dc)
{
    if (CXTPPaintManager* paintManager = ResolvePaintManager())
        paintManager->DrawControlMDIButton(dc, this);
}

UINT CXTPMenuBar::CControlMDIButton::GetSysCommand() const
{
    for (const MdiButtonKind& kind : kMdiButtons) {
        if (kind.id == GetID())
            return kind.sysCommand;
    }
    return 0;
}

void CXTPMenuBar::CControlMDIButton::Execute()
{
    auto* bar = static_cast<CXTPMenuBar*>(GetParent());
    if (!bar || !bar->IsKindOf(RUNTIME_CLASS(CXTPMenuBar)))
        return;
    const UINT command = GetSysCommand();
    const HWND child = bar->GetActiveMdiChild();
    // Posted: closing the child destroys state this press loop still stands on.
    if (child && command)
        ::PostMessageW(child, WM_SYSCOMMAND, command, 0);
}

CXTPMenuBar::CControlMDISysMenuPopup::CControlMDISysMenuPopup()
{
    SetType(xtpControlPopup);
    SetFlags(GetFlags() | kMdiSysPopupFlags);
    SetCaption(L"-");
}

CXTPMenuBar::CControlMDISysMenuPopup::~CControlMDISysMenuPopup()
{
    if (m_hIcon)
        ::DestroyIcon(m_hIcon);
}

CSize CXTPMenuBar::CControlMDISysMenuPopup::Measure(CDC*)
{
    return CSize(kMdiControlSize, kMdiControlSize);
}

void CXTPMenuBar::CControlMDISysMenuPopup::Draw(CDC* dc)
{
    if (!dc || !dc->GetSafeHdc() || !m_hIcon)
        return;
    const CRect rect = GetRect();
    const int x = rect.left + (rect.Width() - kMdiControlSize) / 2;
    const int y = rect.top + (rect.Height() - kMdiControlSize) / 2;
    ::DrawStateW(dc->GetSafeHdc(), nullptr, nullptr, reinterpret_cast<LPARAM>(m_hIcon), 0, x, y, kMdiControlSize,
                 kMdiControlSize, DST_ICON);
}

void CXTPMenuBar::CControlMDISysMenuPopup::AdjustExcludeRect(CRect& rect, BOOL)
{
    // The icon is smaller than the bar's buttons; the menu keeps clear of a pixel around it.
    rect.InflateRect(1, 1);
}

void CXTPMenuBar::CControlMDISysMenuPopup::Rebuild(CWnd* child, HMENU systemMenu)
{
    const HWND childWindow = child ? child->GetSafeHwnd() : nullptr;
    if (childWindow) {
        const HICON source = MdiChildIcon(childWindow);
        const auto copy = static_cast<HICON>(
            ::CopyImage(source, IMAGE_ICON, kMdiControlSize, kMdiControlSize, 0));
        if (m_hIcon)
            ::DestroyIcon(m_hIcon);
        m_hIcon = copy;
    }
    m_hSysMenu = systemMenu;

    CXTPCommandBar* popupBar = GetSubBar();
    if (!popupBar) {
        auto* made = new CXTPSysMenuPopupBar;
        CXTPCommandBar* parent = GetParent();
        made->SetCommandBars(parent ? parent->GetCommandBars() : nullptr);
        SetCommandBar(made);
        made->InternalRelease();
        popupBar = made;
    }
    CXTPControls* controls = popupBar->GetControls();
    controls->RemoveAll();
    if (!systemMenu || !::IsMenu(systemMenu))
        return;

    CMenu menu;
    menu.Attach(systemMenu);
    BOOL beginGroup = FALSE;
    const int count = ::GetMenuItemCount(systemMenu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[kMaxMenuText + 1] = {};
        MENUITEMINFOW item{};
        item.cbSize = sizeof(item);
        item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_STRING;
        item.dwTypeData = text;
        item.cch = kMaxMenuText;
        if (!::GetMenuItemInfoW(systemMenu, static_cast<UINT>(i), TRUE, &item))
            continue;
        if (item.fType & MFT_SEPARATOR) {
            beginGroup = TRUE;
            continue;
        }
        CXTPControl* control = nullptr;
        if (item.wID >= kFirstSysCommand && item.wID <= kLastSysCommand) {
            control = controls->Add(xtpControlButton, static_cast<int>(item.wID));
            if (control) {
                control->SetFlags(control->GetFlags() | xtpFlagManualUpdate);
                control->SetCaption(text);
                CString prompt;
                if (prompt.LoadString(kFirstSysCommandPrompt + (item.wID - kFirstSysCommand) / 16))
                    control->SetDescription(prompt);
                control->SetDefaultItem((item.fState & MFS_DEFAULT) != 0);
                control->SetEnabled((item.fState & MFS_DISABLED) == 0);
            }
        } else {
            control = controls->AddMenuItem(&menu, i);
        }
        if (control && beginGroup)
            control->SetBeginGroup(TRUE);
        beginGroup = FALSE;
    }
    // The system menu belongs to the child.
    menu.Detach();
}

// ---- the menu bar ------------------------------------------------------------------------------------------

IMPLEMENT_SERIAL(CXTPMenuBar, CXTPToolBar, VERSIONABLE_SCHEMA | 38)

BEGIN_MESSAGE_MAP(CXTPMenuBar, CXTPToolBar)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CXTPMenuBar::CXTPMenuBar()
{
    m_barType = xtpBarTypeMenuBar;
    m_nBarID = 1;
    // Docks anywhere, floats, takes the whole row, and wraps rather than hiding what does not fit.
    m_dwFlags = xtpBarFlagDockAny | xtpBarFlagStretched;
    m_bCloseable = FALSE;
    m_bShowExpandButton = FALSE;
    m_pMDIMenus = new CXTPMenuBarMDIMenus(this);
}

CXTPMenuBar::~CXTPMenuBar()
{
    UnhookAll();
    if (m_pMDIMenus) {
        m_pMDIMenus->RemoveAll();
        m_pMDIMenus->InternalRelease();
    }
    m_pMDIMenus = nullptr;
}

BOOL CXTPMenuBar::LoadMenu(UINT menuId)
{
    if (menuId == 0) {
        AttachToFrame();
        return TRUE;
    }
    CMenu menu;
    if (!menu.LoadMenu(menuId))
        return FALSE;
    if (!BuildFromMenu(&menu, TRUE))
        return FALSE;
    m_nIDResource = menuId;
    m_nCurrentMenuId = menuId;
    menu.DestroyMenu();
    AttachToFrame();
    return TRUE;
}

HWND CXTPMenuBar::GetMdiClient() const
{
    CWnd* site = GetSiteWindow();
    if (!site || !site->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)))
        return nullptr;
    return static_cast<CMDIFrameWnd*>(site)->m_hWndMDIClient;
}

BOOL CXTPMenuBar::HookSiteWindows()
{
    CWnd* site = GetSiteWindow();
    if (!site || !site->GetSafeHwnd())
        return FALSE;
    CXTPHookManager* hooks = GetHookManager();
    if (m_hWndSite != site->m_hWnd) {
        if (m_hWndSite)
            hooks->RemoveHook(m_hWndSite, this);
        m_hWndSite = site->m_hWnd;
        hooks->SetHook(m_hWndSite, this);
    }
    m_bMdiApp = site->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd));
    const HWND client = m_bMdiApp ? GetMdiClient() : nullptr;
    if (client != m_hWndMdiClient) {
        if (m_hWndMdiClient)
            hooks->RemoveHook(m_hWndMdiClient, this);
        m_hWndMdiClient = client;
        if (client)
            hooks->SetHook(client, this);
    }
    return TRUE;
}

void CXTPMenuBar::AttachToFrame()
{
    if (!HookSiteWindows())
        return;
    CWnd* site = GetSiteWindow();

    // The system-menu commands get icons; a program without the toolkit's resources goes without.
    static const UINT kSysCommandIcons[] = {SC_RESTORE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE};
    CXTPImageManager* images = m_pCommandBars ? m_pCommandBars->ResolveImageManager() : ResolveImageManager();
    if (images)
        images->AddIconsFromBitmapResourceId(XTP_IDB_MENUBAR_ICONS, kSysCommandIcons,
                                             static_cast<int>(sizeof(kSysCommandIcons) / sizeof(kSysCommandIcons[0])),
                                             kMdiControlSize, kMdiControlSize);

    if (!m_hMenu) {
        // The frame's own menu, not whatever a document put there: that one belongs to its
        // template, while the frame's is destroyed with the frame once it is given back.
        HMENU own = nullptr;
        if (site->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            own = static_cast<CFrameWnd*>(site)->m_hMenuDefault;
        if (!own)
            own = ::GetMenu(m_hWndSite);
        m_hMenu = own;
        RemoveFrameMenu();
    }
}

void CXTPMenuBar::RemoveFrameMenu()
{
    if (m_hWndSite && ::IsWindow(m_hWndSite) && ::GetMenu(m_hWndSite))
        ::SetMenu(m_hWndSite, nullptr);
}

void CXTPMenuBar::GiveFrameMenuBack()
{
    const HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    if (menu && ::IsMenu(menu) && m_hWndSite && ::IsWindow(m_hWndSite))
        ::SetMenu(m_hWndSite, menu);
}

void CXTPMenuBar::UnhookAll()
{
    CXTPHookManager* hooks = GetHookManager();
    if (!hooks)
        return;
    if (m_hWndActiveChild)
        hooks->RemoveHook(m_hWndActiveChild, this);
    if (m_hWndMdiClient)
        hooks->RemoveHook(m_hWndMdiClient, this);
    if (m_hWndSite)
        hooks->RemoveHook(m_hWndSite, this);
    m_hWndActiveChild = nullptr;
    m_hWndMdiClient = nullptr;
    m_hWndSite = nullptr;
}

void CXTPMenuBar::OnDestroy()
{
    GiveFrameMenuBack();
    UnhookAll();
    CXTPCommandBar::OnDestroy();
}

void CXTPMenuBar::PostMdiRefresh()
{
    if (m_hWnd)
        ::PostMessageW(m_hWnd, WM_TIMER, XTP_TID_MDI_REFRESH, 0);
}

void CXTPMenuBar::OnTimer(UINT_PTR id)
{
    if (id == XTP_TID_MDI_REFRESH)
        RefreshMdiState();
    CXTPCommandBar::OnTimer(id);
}

HWND CXTPMenuBar::GetActiveMdiChild(BOOL* maximized) const
{
    if (maximized)
        *maximized = FALSE;
    if (!m_bMdiApp)
        return nullptr;
    const HWND client = m_hWndMdiClient ? m_hWndMdiClient : GetMdiClient();
    if (!client || !::IsWindow(client))
        return nullptr;
    BOOL isMaximized = FALSE;
    const auto child = reinterpret_cast<HWND>(
        ::SendMessageW(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&isMaximized)));
    if (maximized)
        *maximized = child && isMaximized;
    return child;
}

void CXTPMenuBar::HookActiveMdiChild()
{
    const HWND child = GetActiveMdiChild();
    if (child == m_hWndActiveChild)
        return;
    // The framework has no in-place OLE documents, so no child needs to be passed over here.
    CXTPHookManager* hooks = GetHookManager();
    if (m_hWndActiveChild)
        hooks->RemoveHook(m_hWndActiveChild, this);
    m_hWndActiveChild = child;
    if (child)
        hooks->SetHook(child, this);
}

void CXTPMenuBar::RefreshMdiState()
{
    HookActiveMdiChild();
    if (IsVisible())
        UpdateMdiButtons();
}

void CXTPMenuBar::UpdateMdiButtons()
{
    BOOL maximized = FALSE;
    const HWND child = GetActiveMdiChild(&maximized);
    const BOOL showMdi = child && maximized;
    BOOL changed = FALSE;

    CControlMDISysMenuPopup* popup = FindMdiSysPopup(m_pControls);
    const HMENU systemMenu = showMdi && (m_dwFlags & xtpFlagAddMDISysPopup) ? ::GetSystemMenu(child, FALSE) : nullptr;
    if (systemMenu) {
        if (!popup) {
            popup = new CControlMDISysMenuPopup;
            m_pControls->AddPrepared(popup, XTP_ID_MENUBAR_SYSMENU, L"", 0, TRUE);
            // The popup has no string of its own: its caption stays the placeholder.
            popup->SetCaption(L"-");
            popup->Rebuild(CWnd::FromHandle(child), systemMenu);
            changed = TRUE;
        } else if (popup->GetSystemMenu() != systemMenu) {
            popup->Rebuild(CWnd::FromHandle(child), systemMenu);
            Redraw();
        }
    } else if (popup) {
        m_pControls->Remove(popup);
        changed = TRUE;
    }

    const DWORD childStyle = child ? static_cast<DWORD>(::GetWindowLongPtrW(child, GWL_STYLE)) : 0;
    for (const MdiButtonKind& kind : kMdiButtons) {
        CControlMDIButton* button = FindMdiButton(m_pControls, kind.id);
        if (!showMdi) {
            if (button) {
                m_pControls->Remove(button);
                changed = TRUE;
            }
            continue;
        }
        // A change of the child's styles alone does not take a button away.
        if (button || (m_dwFlags & kind.hideFlag) || !(childStyle & WS_SYSMENU) ||
            (childStyle & kind.childStyle) != kind.childStyle)
            continue;
        m_pControls->AddPrepared(new CControlMDIButton, kind.id, kind.glyph, -1, TRUE);
        changed = TRUE;
    }

    if (changed) {
        RecalcLayout();
        if (m_pCommandBars)
            m_pCommandBars->RelayoutFrame(FALSE);
        Redraw();
    }
}

BOOL CXTPMenuBar::StartKeyboardNavigation()
{
    // The command bars own the keyboard focus of bars: every other bar stops tracking, the cues
    // show and the first control that is not an MDI control is selected.
    return m_pCommandBars ? m_pCommandBars->SetToolBarFocus(this) : FALSE;
}

UINT CXTPMenuBar::GetMenuIdOf(HMENU menu) const
{
    if (!menu)
        return 0;
    if (menu == m_hMenu)
        return m_nIDResource;
    CWinApp* app = AfxGetApp();
    if (!app)
        return 0;
    for (int i = 0; i < app->GetDocTemplateCount(); ++i) {
        CDocTemplate* candidate = app->GetDocTemplate(i);
        if (candidate && candidate->m_hMenuShared == menu)
            return candidate->m_nIDResource;
    }
    return 0;
}

int CXTPMenuBar::OnHookMessage(HWND hWnd, UINT message, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult)
{
    // The keyboard manager offers the keys of a tracking bar without a window; the windows are
    // the hooked frame, MDI client and child.
    if (!hWnd)
        return CXTPToolBar::OnHookMessage(hWnd, message, wParam, lParam, lResult);
    if (hWnd != m_hWndSite && hWnd != m_hWndMdiClient && hWnd != m_hWndActiveChild)
        return 0;
    LRESULT result = 0;
    if (!OnSiteMessage(hWnd, message, wParam, lParam, result))
        return 0;
    lResult = result;
    return 1;
}

int CXTPMenuBar::OnSiteMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& lResult)
{
    switch (message) {
    case WM_DESTROY:
        // Set back before the window goes, so that Windows destroys the menu with it.
        if (hWnd == m_hWndSite)
            GiveFrameMenuBack();
        return 0;
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
        if (hWnd == m_hWndActiveChild)
            PostMdiRefresh();
        return 0;
    case WM_MDICREATE:
    case WM_MDIDESTROY:
    case WM_MDIACTIVATE:
    // The client is told of these too; a child maximized or restored through them may not be
    // the hooked one yet.
    case WM_MDIMAXIMIZE:
    case WM_MDIRESTORE:
    case WM_MDINEXT:
        PostMdiRefresh();
        return 0;
    case WM_SYSCOMMAND: {
        if (hWnd != m_hWndSite || (wParam & 0xFFF0) != SC_KEYMENU || lParam != 0)
            return 0;
        if (!IsVisible() || GetControlCount() == 0 || InCustomizeMode() || ::GetKeyState(VK_SHIFT) < 0)
            return 0;
        if (m_pCommandBars && m_pCommandBars->GetThreadMouseManager()->IsTrackingModeLocked())
            return 0;
        if (!OnSystemKey(VK_MENU))
            StartKeyboardNavigation();
        lResult = 0;
        return 1;
    }
    case WM_MDISETMENU: {
        if (hWnd != m_hWndMdiClient)
            return 0;
        if (!IsVisible()) {
            // A hidden bar leaves a frame that has a menu to the system.
            if (::GetMenu(m_hWndSite))
                return 0;
            lResult = 0;
            return 1;
        }
        if (!InCustomizeMode() && !(m_dwFlags & xtpFlagIgnoreSetMenuMessage)) {
            const auto menu = wParam ? reinterpret_cast<HMENU>(wParam) : m_hMenu;
            const UINT menuId = GetMenuIdOf(menu);
            if (menuId && m_nCurrentMenuId && menuId != m_nCurrentMenuId && ::GetMenuItemCount(menu) > 0)
                SwitchMDIMenu(menuId, CMenu::FromHandle(menu));
        }
        RemoveFrameMenu();
        RefreshMdiState();
        lResult = 0;
        return 1;
    }
    default:
        return 0;
    }
}

void CXTPMenuBar::SwitchMDIMenu(UINT menuId, CMenu* menu)
{
    if (menuId == 0 || m_nCurrentMenuId == 0 || menuId == m_nCurrentMenuId)
        return;
    CXTPMenuBarMDIMenuInfo* target = m_pMDIMenus->Lookup(menuId);
    const BOOL customizable = m_pCommandBars && m_pCommandBars->IsCustomizeAvail();
    if (!customizable && !target) {
        // Nothing the user changes needs keeping: rebuild in place.
        if (menu)
            BuildFromMenu(menu, TRUE);
        m_nCurrentMenuId = menuId;
        RecalcLayout();
        return;
    }
    if (!menu && !target)
        return;

    // Store the shown set under its menu id as it is, MDI controls included: they are temporary
    // (never saved, copied or compared with the originals), and the MDI refresh that follows a
    // switch adds, rebuilds or removes them for whichever child is active when the set is shown
    // again.
    CXTPControls* outgoing = m_pControls;
    CXTPMenuBarMDIMenuInfo* current = m_pMDIMenus->Lookup(m_nCurrentMenuId);
    if (!current) {
        current = new CXTPMenuBarMDIMenuInfo(m_pCommandBars, m_nCurrentMenuId);
        current->m_pControls->InternalRelease();
        current->m_pControls = nullptr;
        m_pMDIMenus->SetAt(m_nCurrentMenuId, current);
    }
    if (current->m_pControls != outgoing) {
        outgoing->InternalAddRef();
        if (current->m_pControls)
            current->m_pControls->InternalRelease();
        current->m_pControls = outgoing;
    }

    if (target) {
        CXTPControls* incoming = target->m_pControls;
        incoming->InternalAddRef();
        SetControls(incoming);   // the bar lets go of the outgoing set
        if (!incoming->GetOriginalControls() && menu) {
            auto* originals = new CXTPOriginalControls;
            originals->SetCommandBars(m_pCommandBars);
            originals->BuildFromMenu(menu);
            incoming->SetOriginalControls(originals);
        }
        // The bar owns the default menu's set itself.
        if (menuId == m_nIDResource)
            m_pMDIMenus->Remove(menuId);
    } else {
        auto* info = new CXTPMenuBarMDIMenuInfo(m_pCommandBars, menuId);
        info->m_pControls->InternalAddRef();
        SetControls(info->m_pControls);
        BuildFromMenu(menu, TRUE);
        m_pControls->CreateOriginalControls();
        m_pMDIMenus->SetAt(menuId, info);
    }
    OnControlsChanged();
    m_nCurrentMenuId = menuId;
    RecalcLayout();
}

void CXTPMenuBar::Reset(BOOL ask)
{
    // The site's answer to the reset notice may remove this bar (its window goes with it): held,
    // and left alone then.
    CXTPReferenceHold<CXTPCommandBar> hold(this);
    const HWND window = m_hWnd;
    if (m_pControls->GetOriginalControls()) {
        CXTPToolBar::Reset(ask);
    } else if (m_nCurrentMenuId) {
        CWnd* site = GetSiteWindow();
        if (ask && (!ConfirmMenuBarReset(site, m_strTitle) || (window && !::IsWindow(window))))
            return;
        // Only the notice here: the update and the layout below run once for both roads.
        CMenu menu;
        if (menu.LoadMenu(m_nCurrentMenuId) && BuildFromMenu(&menu, TRUE))
            TellSiteOfReset();
    }
    if (window && !::IsWindow(window))
        return;
    RefreshMdiState();
    OnIdleUpdate();
    RecalcLayout();
}

BOOL CXTPMenuBar::NeedsSaving()
{
    if (!IsCustomizable())
        return FALSE;
    // Asked while saving: the bar goes back to the default menu's set, as writing it would, and
    // the command bars switch back to the active menu once the state is stored.
    if (CheckMdiMenusChanged())
        return TRUE;
    return !m_pControls->GetOriginalControls() || m_pControls->IsChanged();
}

BOOL CXTPMenuBar::CheckMdiMenusChanged()
{
    if (m_pMDIMenus->GetCount() > 0) {
        SwitchMDIMenu(m_nIDResource, nullptr);
        m_bSwitchedBack = TRUE;
    }
    BOOL changed = FALSE;
    POSITION position = m_pMDIMenus->GetStartPosition();
    while (position) {
        UINT menuId = 0;
        CXTPMenuBarMDIMenuInfo* info = nullptr;
        m_pMDIMenus->GetNextAssoc(position, menuId, info);
        info->m_bChanged = info->m_pControls && info->m_pControls->IsChanged();
        changed = changed || info->m_bChanged;
    }
    return changed;
}

void CXTPMenuBar::RestoreActiveMdiMenu()
{
    CWnd* site = GetSiteWindow();
    if (site && site->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) {
        auto* frame = static_cast<CMDIFrameWnd*>(site);
        if (CMDIChildWnd* child = frame->MDIGetActive())
            child->OnUpdateFrameMenu(TRUE, child, nullptr);
        else if (frame->m_hMenuDefault)
            frame->MDISetMenu(frame->m_hMenuDefault, nullptr);
    }
    m_bSwitchedBack = FALSE;
}

CXTPCommandBar* CXTPMenuBar::CloneBar(BOOL recursive)
{
    auto* clone = new CXTPMenuBar;
    clone->CopyFrom(this, recursive);
    return clone;
}

void CXTPMenuBar::CopyFrom(CXTPCommandBar* other, BOOL recursive)
{
    CXTPToolBar::CopyFrom(other, recursive);
    if (!other || !other->IsKindOf(RUNTIME_CLASS(CXTPMenuBar)))
        return;
    auto* source = static_cast<CXTPMenuBar*>(other);
    m_nIDResource = source->m_nIDResource;
    POSITION position = source->m_pMDIMenus->GetStartPosition();
    while (position) {
        UINT menuId = 0;
        CXTPMenuBarMDIMenuInfo* theirs = nullptr;
        source->m_pMDIMenus->GetNextAssoc(position, menuId, theirs);
        CXTPMenuBarMDIMenuInfo* mine = m_pMDIMenus->Lookup(menuId);
        if (!mine) {
            theirs->InternalAddRef();
            m_pMDIMenus->SetAt(menuId, theirs);
            continue;
        }
        CXTPControls* incoming = theirs->m_pControls;
        if (!incoming || incoming == mine->m_pControls)
            continue;
        // A loaded set has no originals of its own: it keeps the ones made from the resource.
        CXTPOriginalControls* kept = mine->m_pControls ? mine->m_pControls->GetOriginalControls() : nullptr;
        if (kept && !incoming->GetOriginalControls()) {
            kept->InternalAddRef();
            incoming->SetOriginalControls(kept);
        }
        incoming->InternalAddRef();
        if (mine->m_pControls)
            mine->m_pControls->InternalRelease();
        mine->m_pControls = incoming;
    }
}
