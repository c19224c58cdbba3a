// The backstage view: its window over the frame's client area, layout, painting, mouse and keys.

#include "toolkit/ribbon/XTPRibbonBackstageView.h"

#include "framework/window/PropertySheet.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPMouseManager.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPHookManager.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPResourceImage.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonControls.h"
#include "toolkit/themes/XTPFramePaintManager.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <algorithm>

IMPLEMENT_SERIAL(CXTPRibbonBackstageCommand, CXTPControl, XTP_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CXTPRibbonBackstageTab, CXTPControl, XTP_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CXTPRibbonBackstageView, CXTPCommandBar, VERSIONABLE_SCHEMA | 38)

namespace {

// Items show their small icon, drawn at this size whatever size the picture was made at.
constexpr int kBackstageIconSize = 16;

// Only controls of the tab class or a class derived from it count as tabs; everything else in the
// view is treated as a command.
BOOL BackstageIsTab(const CXTPControl* item)
{
    return dynamic_cast<const CXTPRibbonBackstageTab*>(item) != nullptr;
}

void BackstageMakeFont(CFont& font, int height)
{
    LOGFONTW logFont = {};
    ::SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(logFont), &logFont, 0);
    logFont.lfHeight = height;
    font.CreateFontIndirect(&logFont);
}

// The image of the resource-image store filling dst with frame `state` of `count`.
void BackstageDrawImage(CDC* dc, const wchar_t* key, const CRect& dst, int state, int count)
{
    CXTPResourceImage* image = GetSharedResourceImage(key);
    // Nothing is drawn when the store has no image under the key or the target is empty.
    if (!image || dst.IsRectEmpty())
        return;
    image->DrawImage(dc, dst, image->GetStateRect(state, count), CRect(0, 0, 0, 0));
}

}    // namespace

// ---- items -----------------------------------------------------------------------------------------

CXTPRibbonBackstageCommand::CXTPRibbonBackstageCommand()
{
    m_controlType = xtpControlButton;
}

CXTPRibbonBackstageTab::CXTPRibbonBackstageTab()
{
    // Tabs and commands are both plain buttons to the command-bar machinery; the view lays them
    // out and paints them itself.
    m_controlType = xtpControlButton;
    // A tab switches a page; no command handler decides whether it is enabled.
    m_dwFlags |= xtpFlagManualUpdate;
}

void CXTPRibbonBackstageTab::CopyFrom(CXTPControl* other, BOOL recursive)
{
    CXTPControl::CopyFrom(other, recursive);
    // The pane handle and its minimum size are copied only from another tab; copying from a
    // command keeps this tab's own.
    if (auto* tab = dynamic_cast<CXTPRibbonBackstageTab*>(other)) {
        m_hwndPane = tab->m_hwndPane;
        m_szPaneMin = tab->m_szPaneMin;
    }
}

// ---- the view ----------------------------------------------------------------------------------------

CXTPRibbonBackstageView::CXTPRibbonBackstageView()
{
    // Command captions use the smaller height (-11) and tab captions the larger (-12).
    BackstageMakeFont(m_fntCommand, -11);
    BackstageMakeFont(m_fntTab, -12);
}

CXTPRibbonBackstageView::~CXTPRibbonBackstageView()
{
    // Destroying the window runs OnDestroy, which clears m_hwndFrame through OnViewDestroyed, so
    // the second test below then finds nothing left to do.
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
    // Whatever happened to the window, nothing may keep calling into a view that is gone.
    if (m_hwndFrame)
        OnViewDestroyed();
}

CXTPCommandBar* CXTPRibbonBackstageView::CloneBar(BOOL recursive)
{
    return CXTPCommandBar::CloneBar(recursive);
}

CXTPRibbonBackstageCommand* CXTPRibbonBackstageView::AddCommand(int id, const wchar_t* caption)
{
    auto* command = new CXTPRibbonBackstageCommand;
    // The item joins the collection before its caption is set; a null or empty caption leaves the
    // control's caption unchanged.
    m_pControls->AddPrepared(command, id);
    if (caption && *caption)
        command->SetCaption(caption);
    return command;
}

CXTPRibbonBackstageTab* CXTPRibbonBackstageView::AddTab(HWND page, int id, const wchar_t* caption)
{
    auto* tab = new CXTPRibbonBackstageTab;
    m_pControls->AddPrepared(tab, id);
    // The page window is only remembered here; it is moved into the view when its tab becomes
    // active.
    tab->SetControlPane(page);
    if (caption && *caption)
        tab->SetCaption(caption);
    return tab;
}

CWnd* CXTPRibbonBackstageView::GetFrame() const
{
    // Null until Popup stores the system button, and again after OnViewDestroyed clears it.
    CXTPCommandBar* ribbon = m_pSystemButton ? m_pSystemButton->GetParent() : nullptr;
    return ribbon ? ribbon->GetSiteWindow() : nullptr;
}

BOOL CXTPRibbonBackstageView::Popup(CXTPControl* control, BOOL)
{
    auto* button = dynamic_cast<CXTPRibbonControlSystemButton*>(control);
    CXTPCommandBar* ribbon = button ? button->GetParent() : nullptr;
    CWnd* frame = ribbon ? ribbon->GetSiteWindow() : nullptr;
    // Only a system button whose ribbon sits in a live window can open the view.
    if (!frame || !frame->GetSafeHwnd())
        return FALSE;
    // An already open view reports success without opening again.
    if (m_hWnd)
        return TRUE;
    // The button is referenced for as long as the view holds it; OnViewDestroyed releases it.
    button->InternalAddRef();
    m_pSystemButton = button;
    if (!m_pCommandBars)
        m_pCommandBars = ribbon->GetCommandBars();
    // Other tracking ends before the view opens, and tracking mode 1 marks the view as open.
    CXTPCommandBars::EndAllTracking();
    m_nTrackingMode = 1;
    button->SetPopupStateRaw(TRUE);
    m_pHotItem = nullptr;
    m_pFocusedItem = nullptr;
    // The routing window hears of the popup before the view window exists. The test that follows
    // covers a handler that has already let go of the system button.
    if (CWnd* routing = ribbon->GetCommandRoutingWindow(); routing && routing->GetSafeHwnd())
        routing->SendMessage(XTPWM_BACKSTAGE_POPUP, 0, reinterpret_cast<LPARAM>(this));
    // On failure, everything set up so far is undone. A created window is destroyed, and its
    // OnDestroy cleans up; otherwise OnViewDestroyed releases the button directly.
    if (!m_pSystemButton || !CreateViewWindow()) {
        if (m_hWnd)
            DestroyWindow();
        else if (m_hwndFrame || m_pSystemButton)
            OnViewDestroyed();
        m_nTrackingMode = 0;
        return FALSE;
    }
    // Commands' enabled states are refreshed, and the ribbon rebuilds its controls while the view
    // is tracking.
    UpdateCommandUI();
    if (auto* ribbonBar = dynamic_cast<CXTPRibbonBar*>(ribbon)) {
        ribbonBar->RebuildControlsVisibility();
        ribbonBar->Redraw();
    }
    return TRUE;
}

BOOL CXTPRibbonBackstageView::CreateViewWindow()
{
    CWnd* frame = GetFrame();
    if (!frame || !RegisterWindowClass())
        return FALSE;
    // The window is created as a hidden, zero-size child of the frame; RecalcLayout then places it
    // and shows it.
    if (!CreateEx(0, kClassName, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), frame, 0))
        return FALSE;
    m_hwndFrame = frame->GetSafeHwnd();
    // The frame hook feeds OnHookMessage with the frame's keys, moves and destruction.
    // OnViewDestroyed removes this hook and the keyboard target.
    GetHookManager()->SetHook(m_hwndFrame, this);
    XTPKeyboardManager()->AddHookTarget(this);
    // The ribbon keeps its height while its groups are hidden: the view lies above its lower part
    // (a new child starts at the bottom of its siblings' order).
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RecalcLayout();

    // Every other visible, enabled child of the frame, except the top dock bar, is hidden and
    // remembered. Children that were already hidden or disabled are left alone and are not shown
    // again later.
    for (HWND child = ::GetWindow(m_hwndFrame, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (child == m_hWnd || ::GetDlgCtrlID(child) == XTP_ID_DOCKBAR_TOP)
            continue;
        if (::IsWindowVisible(child) && ::IsWindowEnabled(child)) {
            ::ShowWindow(child, SW_HIDE);
            m_arrHiddenWindows.Add(child);
        }
    }
    // The view takes the keyboard focus. The first item marked as default then becomes focused,
    // which also activates it if it is an enabled tab.
    SetFocus();
    for (int i = 0; i < GetControlCount(); ++i) {
        if (GetControl(i)->GetDefaultItem()) {
            SetFocusedItem(GetControl(i));
            break;
        }
    }
    return TRUE;
}

BOOL CXTPRibbonBackstageView::SetTrackingState(int mode, BOOL, BOOL)
{
    // Setting the current mode again does nothing and returns FALSE, so a second close has no
    // effect.
    if (mode == m_nTrackingMode)
        return FALSE;
    m_nTrackingMode = mode;
    CXTPCommandBar* ribbon = m_pSystemButton ? m_pSystemButton->GetParent() : nullptr;
    if (auto* ribbonBar = dynamic_cast<CXTPRibbonBar*>(ribbon))
        ribbonBar->RebuildControlsVisibility();
    // Mode 0 closes the view: destroying the window reaches OnViewDestroyed through OnDestroy.
    if (!mode && m_hWnd)
        DestroyWindow();
    return TRUE;
}

void CXTPRibbonBackstageView::OnViewDestroyed()
{
    // The view is held until the end, so none of the calls below can free it partway through the
    // cleanup.
    CXTPReferenceHold<CXTPCommandBar> holdSelf(this);
    m_nTrackingMode = 0;
    const HWND frame = m_hwndFrame;
    // The handle is cleared first, so a later call (from the destructor or from OnDestroy) skips
    // the frame work.
    m_hwndFrame = nullptr;
    if (frame)
        GetHookManager()->RemoveHook(frame, this);
    // The keyboard manager is only asked if it exists.
    if (CXTPKeyboardManager* keyboard = XTPKeyboardManagerIfAny())
        keyboard->RemoveHookTarget(this);

    // The active page is the program's: it goes back to the frame rather than dying with the view.
    auto* active = dynamic_cast<CXTPRibbonBackstageTab*>(m_pActiveTab);
    const HWND page = active ? active->GetControlPane() : nullptr;
    // The page goes back only while it is alive and still the view's child, and the frame is alive
    // to take it.
    if (page && ::IsWindow(page) && m_hWnd && ::GetParent(page) == m_hWnd && frame && ::IsWindow(frame)) {
        ::ShowWindow(page, SW_HIDE);
        ::SetParent(page, frame);
    }
    m_pActiveTab = nullptr;
    m_pHotItem = nullptr;
    m_pFocusedItem = nullptr;

    // Only windows that still exist and are still the frame's children come back: a handle may
    // have died, or been given to another window, while the view was open.
    if (!m_bFrameDying && frame && ::IsWindow(frame)) {
        for (INT_PTR i = 0; i < m_arrHiddenWindows.GetSize(); ++i) {
            const HWND hidden = m_arrHiddenWindows[i];
            if (::IsWindow(hidden) && ::GetParent(hidden) == frame)
                ::ShowWindow(hidden, SW_SHOWNOACTIVATE);
        }
    }
    // The list is emptied even when nothing was shown again, for example while the frame is dying.
    m_arrHiddenWindows.RemoveAll();

    if (auto* button = dynamic_cast<CXTPRibbonControlSystemButton*>(m_pSystemButton)) {
        // The member is cleared before the ribbon is told, so any re-entrant call finds no button.
        m_pSystemButton = nullptr;
        button->SetPopupStateRaw(FALSE);
        CXTPCommandBar* ribbon = button->GetParent();
        // A dying frame gets no ribbon redraw and no frame relayout.
        if (!m_bFrameDying) {
            if (ribbon && ribbon->GetSafeHwnd()) {
                if (auto* ribbonBar = dynamic_cast<CXTPRibbonBar*>(ribbon))
                    ribbonBar->RebuildControlsVisibility();
                ribbon->Redraw();
            }
            if (CXTPCommandBars* commandBars = ribbon ? ribbon->GetCommandBars() : nullptr)
                commandBars->RelayoutFrame();
        }
        // The reference Popup took is released last, after the ribbon no longer needs the button.
        button->InternalRelease();
    }
    m_pSystemButton = nullptr;
    // The flag is reset so that a later Popup starts without it.
    m_bFrameDying = FALSE;
}

int CXTPRibbonBackstageView::GetTopOffset() const
{
    CXTPCommandBars* commandBars = m_pCommandBars;
    auto* ribbon = dynamic_cast<CXTPRibbonBar*>(commandBars ? commandBars->GetMenuBar() : nullptr);
    // With no visible ribbon menu bar, the view covers the frame's whole client area.
    if (!ribbon || !ribbon->GetSafeHwnd() || !ribbon->IsWindowVisible())
        return 0;
    // The view starts one pixel below the ribbon's caption, tabs and top frame border.
    return ribbon->GetTabsHeight() + ribbon->GetCaptionHeight() + ribbon->GetFrameTopBorder() + 1;
}

void CXTPRibbonBackstageView::RecalcLayout()
{
    CWnd* frame = CWnd::FromHandle(m_hwndFrame);
    // There is nothing to place without the view window or a frame.
    if (!m_hWnd || !frame)
        return;
    CRect client;
    frame->GetClientRect(&client);
    const int offset = GetTopOffset();
    // The view fills the client area below the offset, never with a negative height, and
    // SWP_SHOWWINDOW shows it.
    SetWindowPos(nullptr, 0, offset, client.Width(), std::max<int>(client.Height() - offset, 0),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);

    CClientDC dc(this);
    CXTPFontDC font(&dc, &m_fntCommand);
    // Row heights follow the command font's text height, with minimums. A 13 px text gives
    // commands max(26,19)=26 and tabs max(37,23)=37.
    const int textHeight = dc.GetTextExtent(CString(L"X")).cy;
    const int commandHeight = std::max<int>(26, textHeight + 6);
    const int tabHeight = std::max<int>(37, textHeight + 10);

    // The menu column is at least 132 px and widens to the widest visible caption plus padding. A
    // 120 px caption with an icon needs 120+16+40=176.
    m_nMenuWidth = 132;
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* item = GetControl(i);
        if (!item->IsVisible())
            continue;
        font.SetFont(BackstageIsTab(item) ? &m_fntTab : &m_fntCommand);
        CRect text(0, 0, 0, 0);
        CString caption = item->GetCaption();
        dc.DrawText(caption, &text, DT_SINGLELINE | DT_CALCRECT);
        CXTPImageManagerIcon* icon = item->GetIcon(kBackstageIconSize);
        const int width = icon ? text.Width() + kBackstageIconSize + 40 : text.Width() + 33;
        m_nMenuWidth = std::max<int>(m_nMenuWidth, width);
    }
    // Rows start 7 px down. Tabs span the column and are spaced 1 px apart; commands are inset 6
    // px on each side and spaced 2 px apart. Hidden items keep their old rectangles.
    int y = 7;
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* item = GetControl(i);
        if (!item->IsVisible())
            continue;
        if (BackstageIsTab(item)) {
            item->SetRect(0, y, m_nMenuWidth, y + tabHeight);
            y += tabHeight + 1;
        } else {
            item->SetRect(6, y, m_nMenuWidth - 6, y + commandHeight);
            y += commandHeight + 2;
        }
    }

    auto* active = dynamic_cast<CXTPRibbonBackstageTab*>(m_pActiveTab);
    const HWND page = active ? active->GetControlPane() : nullptr;
    // The active page fills the view to the right of the column, 2 px down, but never less than
    // its minimum size, so it can reach past the view's edge.
    if (page && ::IsWindow(page)) {
        const CSize minimum = active->GetControlPaneMinSize();
        const int width = std::max<int>(client.right - m_nMenuWidth, minimum.cx);
        const int height = std::max<int>(client.Height() - offset - 2, minimum.cy);
        ::SetWindowPos(page, nullptr, m_nMenuWidth, 2, width, height,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    // The view repaints without erasing, since Paint fills the whole client area.
    Invalidate(FALSE);
}

void CXTPRibbonBackstageView::SetHotItem(CXTPControl* item)
{
    if (item == m_pHotItem)
        return;
    m_pHotItem = item;
    // Leave tracking is requested once while an item is lit; OnMouseLeave clears the flag, so the
    // next hot item asks again.
    if (item && !m_bMouseLeaveTracked) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, m_hWnd, 0};
        m_bMouseLeaveTracked = ::TrackMouseEvent(&track);
    }
    Invalidate(FALSE);
}

void CXTPRibbonBackstageView::SetFocusedItem(CXTPControl* item)
{
    if (item == m_pFocusedItem)
        return;
    // A tab that becomes active tells the site, whose answer may release this view (another popup
    // for the system button) or remove items: the view is held to the end.
    CXTPReferenceHold<CXTPCommandBar> holdSelf(this);
    m_pFocusedItem = item;
    // Only an enabled tab becomes active; a disabled tab or a command just takes the focus.
    if (item && BackstageIsTab(item) && item->GetEnabled())
        SetActiveTab(item);
    // Without a window, only the pointer changes.
    if (m_hWnd)
        Invalidate(FALSE);
}

BOOL CXTPRibbonBackstageView::HasItem(const CXTPControl* item) const
{
    // This is an identity test; a null item is never found.
    for (int i = 0; item && i < GetControlCount(); ++i)
        if (GetControl(i) == item)
            return TRUE;
    return FALSE;
}

void CXTPRibbonBackstageView::ForgetRemovedItems()
{
    // Each pointer that no longer names an item of the view is cleared, so painting, keys and
    // layout never use a removed control.
    if (!HasItem(m_pActiveTab))
        m_pActiveTab = nullptr;
    if (!HasItem(m_pFocusedItem))
        m_pFocusedItem = nullptr;
    if (!HasItem(m_pHotItem))
        m_pHotItem = nullptr;
}

void CXTPRibbonBackstageView::OnControlsChanged()
{
    CXTPCommandBar::OnControlsChanged();
    // (a removed item is still alive here: its collection lets go of it afterwards)
    if (m_pActiveTab && !HasItem(m_pActiveTab)) {
        auto* tab = dynamic_cast<CXTPRibbonBackstageTab*>(m_pActiveTab);
        const HWND page = tab ? tab->GetControlPane() : nullptr;
        // The removed tab's page goes back to the frame, as when the view closes, but only while
        // it is still the view's child.
        if (page && ::IsWindow(page) && m_hWnd && ::GetParent(page) == m_hWnd) {
            ::ShowWindow(page, SW_HIDE);
            if (m_hwndFrame && ::IsWindow(m_hwndFrame))
                ::SetParent(page, m_hwndFrame);
        }
    }
    ForgetRemovedItems();
}

void CXTPRibbonBackstageView::SetActiveTab(CXTPControl* tab)
{
    // The active tab given again (the focus back on it) tells the site again; its page neither
    // leaves nor arrives.
    const BOOL arrives = tab != m_pActiveTab;
    // The site hears of the new tab: its answer may release this view (another popup for the
    // system button) or remove the tab or other items. The view and the tab are held to the end,
    // and the items that left the view are forgotten before the layout.
    CXTPReferenceHold<CXTPCommandBar> holdSelf(this);
    CXTPReferenceHold<CXTPControl> holdTab(tab);
    auto* previous = dynamic_cast<CXTPRibbonBackstageTab*>(m_pActiveTab);
    auto* next = dynamic_cast<CXTPRibbonBackstageTab*>(tab);
    const HWND oldPage = previous ? previous->GetControlPane() : nullptr;
    const HWND newPage = next ? next->GetControlPane() : nullptr;
    const HWND site = m_hwndFrame;

    // A page window that has died is never handed to the view or back to the frame.
    if (oldPage && oldPage != newPage && ::IsWindow(oldPage)) {
        // A page that is an MFC property page gets its deactivation call; any other window is just
        // hidden.
        if (auto* page = dynamic_cast<CPropertyPage*>(CWnd::FromHandlePermanent(oldPage)))
            page->OnKillActive();
        ::ShowWindow(oldPage, SW_HIDE);
        // The old page is handed back to the frame only if the view still parents it and the frame
        // is alive.
        if (m_hWnd && ::GetParent(oldPage) == m_hWnd && site && ::IsWindow(site))
            ::SetParent(oldPage, site);
    }
    if (newPage && ::IsWindow(newPage) && m_hWnd) {
        // The new page's popup style and control-parent extended style are removed, making it a
        // plain child before it is reparented into the view.
        LONG_PTR style = ::GetWindowLongPtrW(newPage, GWL_STYLE);
        style = (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_CHILD;
        ::SetWindowLongPtrW(newPage, GWL_STYLE, style);
        const LONG_PTR exStyle = ::GetWindowLongPtrW(newPage, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_CONTROLPARENT);
        ::SetWindowLongPtrW(newPage, GWL_EXSTYLE, exStyle);
        ::SetParent(newPage, m_hWnd);
        auto* page = dynamic_cast<CPropertyPage*>(CWnd::FromHandlePermanent(newPage));
        // OnSetActive runs only on a real change, so giving the focus back to the active tab does
        // not activate its page again.
        if (page && arrives)
            page->OnSetActive();
    }
    m_pActiveTab = tab;
    if (tab)
        tab->NotifySite(XTP_BACKSTAGE_TABACTIVATED);
    // A tab the site removed in its answer leaves its page to the program, as a closing view does.
    if (tab && !HasItem(tab) && newPage && ::IsWindow(newPage) && m_hWnd && ::GetParent(newPage) == m_hWnd) {
        ::ShowWindow(newPage, SW_HIDE);
        // If the frame is gone, the page stays hidden in the view.
        if (site && ::IsWindow(site))
            ::SetParent(newPage, site);
    }
    // Items the site removed are forgotten first, so RecalcLayout places only the page of a tab
    // that is still present.
    ForgetRemovedItems();
    RecalcLayout();
}

CXTPControl* CXTPRibbonBackstageView::ItemAt(CPoint point) const
{
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* item = GetControl(i);
        // Items are checked in collection order; disabled items never become hot or focused by the
        // mouse.
        if (item->IsVisible() && item->GetEnabled() && item->GetRect().PtInRect(point))
            return item;
    }
    return nullptr;
}

void CXTPRibbonBackstageView::ExecuteItem(CXTPControl* item)
{
    // Tabs are never executed, and neither are disabled commands.
    if (!item || BackstageIsTab(item) || !item->GetEnabled())
        return;
    CXTPReferenceHold<CXTPControl> holdItem(item);
    CXTPReferenceHold<CXTPCommandBar> holdSelf(this);
    // The view closes before the command runs, and both are held because closing runs
    // OnViewDestroyed and its releases.
    SetTrackingState(0);
    item->Execute();
}

void CXTPRibbonBackstageView::OnKey(UINT key)
{
    switch (key) {
    case VK_TAB: {
        auto* active = dynamic_cast<CXTPRibbonBackstageTab*>(m_pActiveTab);
        const HWND page = active ? active->GetControlPane() : nullptr;
        // Through the page's dialog manager, which also selects an edit box's text and moves the
        // default button as a dialog's own Tab does.
        if (page && ::IsWindow(page)) {
            // Tab moves into the active page's first tab stop; with no page, or no tab stop in it,
            // nothing happens.
            if (const HWND first = ::GetNextDlgTabItem(page, nullptr, FALSE))
                ::SendMessageW(page, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
        }
        break;
    }
    case VK_RETURN:
    case VK_SPACE:
        // Return and Space execute the focused command; on a tab they do nothing.
        ExecuteItem(m_pFocusedItem);
        break;
    case VK_ESCAPE:
        // Escape closes the view.
        SetTrackingState(0);
        break;
    case VK_UP:
    case VK_DOWN: {
        // The next navigable item, wrapping; a disabled command too (it takes the focus, not a
        // Return: ExecuteItem refuses it).
        CXTPControl* from = m_pFocusedItem ? m_pFocusedItem : m_pActiveTab;
        // With nothing focused or active, the search starts at -1.
        const int start = from ? from->GetIndex() : -1;
        const int index = m_pControls->FindNextNavigable(start, key == VK_DOWN ? 1 : -1);
        if (CXTPControl* item = GetControl(index))
            SetFocusedItem(item);
        break;
    }
    default:
        break;
    }
}

void CXTPRibbonBackstageView::Paint(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    // A white background goes under everything, then a 2 px top border strip and the menu column
    // image.
    dc->FillSolidRect(client, RGB(255, 255, 255));
    dc->SetBkMode(TRANSPARENT);
    CXTPResourceImages* images = GetResourceImages();
    // The menu text colour comes from the resource images' Ribbon section, with black as the
    // fallback.
    const COLORREF textColor =
        images ? images->GetColor(L"Ribbon", L"BackstageMenuTextColor", RGB(0, 0, 0)) : RGB(0, 0, 0);
    BackstageDrawImage(dc, L"BackstageTopBorder", CRect(0, 0, client.right, 2), 0, 1);
    BackstageDrawImage(dc, L"BackstageMenuBackground", CRect(0, 2, m_nMenuWidth, client.bottom), 0, 1);

    CXTPPaintManager* paintManager = ResolvePaintManager();
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* item = GetControl(i);
        if (!item->IsVisible())
            continue;
        const BOOL enabled = item->GetEnabled();
        const BOOL tab = BackstageIsTab(item);
        const BOOL active = item == m_pActiveTab;
        const BOOL lit = item == m_pHotItem || item == m_pFocusedItem;
        const CRect rect = item->GetRect();
        // Disabled text uses a paint-manager colour, or the system gray text colour without a
        // paint manager.
        COLORREF color = enabled ? textColor : (paintManager ? paintManager->GetColor(35) : ::GetSysColor(COLOR_GRAYTEXT));
        CRect text;
        if (tab) {
            // The tab highlight uses frame 3 when disabled, 1 when active and 0 when only lit, out
            // of 4 frames.
            if (lit || active)
                BackstageDrawImage(dc, L"BackstageMenuPage", rect, !enabled ? 3 : active ? 1 : 0, 4);
            if (active) {
                // The active tab's caption turns white, and its glyph sits at the tab's right
                // edge, centred vertically.
                color = RGB(255, 255, 255);
                if (CXTPResourceImage* glyph = GetSharedResourceImage(L"BackstageMenuPageGlyph")) {
                    const CSize size = glyph->GetExtent();
                    const int top = (rect.top + rect.bottom - size.cy) / 2;
                    glyph->DrawImage(dc, CRect(rect.right - size.cx, top, rect.right, top + size.cy),
                                     glyph->GetStateRect(0, 1), CRect(0, 0, 0, 0));
                }
            }
            // Tab captions start 21 px in and command captions 15 px in, with 2 px margins on the
            // other sides.
            text = CRect(rect.left + 21, rect.top + 2, rect.right - 2, rect.bottom - 2);
        } else {
            if (lit)
                BackstageDrawImage(dc, L"BackstageMenuCommand", rect, enabled ? 0 : 2, 3);
            text = CRect(rect.left + 15, rect.top + 2, rect.right - 2, rect.bottom - 2);
        }
        if (CXTPImageManagerIcon* icon = item->GetIcon(kBackstageIconSize)) {
            // An icon is centred on the text rectangle's height and pushes the caption 16+7=23 px
            // further right.
            const int top = (text.top + text.bottom - kBackstageIconSize) / 2;
            icon->Draw(dc->GetSafeHdc(), text.left, top, enabled ? icon->GetNormalImage() : icon->GetDisabledImage(),
                       kBackstageIconSize, kBackstageIconSize);
            text.left += kBackstageIconSize + 7;
        }
        CXTPFontDC font(dc, tab ? &m_fntTab : &m_fntCommand);
        dc->SetTextColor(color);
        CString caption = item->GetCaption();
        // Ampersand prefixes are hidden rather than underlined.
        dc->DrawText(caption, &text, DT_SINGLELINE | DT_VCENTER | DT_HIDEPREFIX);
    }
}

// ---- messages ------------------------------------------------------------------------------------------
// The view's own handlers; every other message goes to the command bar's table (tooltips, help mode).

void CXTPRibbonBackstageView::OnPaint()
{
    CPaintDC paintDC(this);
    // Painting goes through a buffer DC over the paint DC rather than straight to the screen.
    CXTPBufferDC buffer(paintDC);
    Paint(&buffer);
}

LRESULT CXTPRibbonBackstageView::OnPrintClient(WPARAM wParam, LPARAM)
{
    // WM_PRINTCLIENT draws straight into the DC it is given.
    if (CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam)))
        Paint(dc);
    return 0;
}

void CXTPRibbonBackstageView::OnMouseMove(UINT, CPoint point)
{
    SetHotItem(ItemAt(point));
}

void CXTPRibbonBackstageView::OnMouseLeave()
{
    // The flag is cleared so that SetHotItem asks for leave tracking again next time.
    m_bMouseLeaveTracked = FALSE;
    SetHotItem(nullptr);
}

void CXTPRibbonBackstageView::OnLButtonDown(UINT, CPoint point)
{
    // A press focuses the view and the item under the mouse; a press on empty space clears the
    // focused item.
    SetFocus();
    SetFocusedItem(ItemAt(point));
}

void CXTPRibbonBackstageView::OnLButtonUp(UINT, CPoint point)
{
    CXTPControl* item = ItemAt(point);
    // A release executes only the item that the press focused, so dragging off an item cancels it.
    if (item && item == m_pFocusedItem)
        ExecuteItem(item);
}

void CXTPRibbonBackstageView::OnKeyDown(UINT key, UINT, UINT)
{
    OnKey(key);
}

UINT CXTPRibbonBackstageView::OnGetDlgCode()
{
    // Asking for all keys lets arrows, Tab, Return and Escape reach OnKeyDown instead of dialog
    // navigation.
    return DLGC_WANTALLKEYS;
}

void CXTPRibbonBackstageView::OnCancel()
{
    SetTrackingState(0);
}

void CXTPRibbonBackstageView::OnDestroy()
{
    // Cleanup runs before the base handler, while the window handle still exists, so pages can
    // still be checked against it as their parent.
    OnViewDestroyed();
    CXTPCommandBar::OnDestroy();
}

BEGIN_MESSAGE_MAP(CXTPRibbonBackstageView, CXTPCommandBar)
    ON_WM_PAINT()
    ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_LBUTTONDOWN()
    // The second press of a double click is a press like the first.
    TARNWICK_WND_ENTRY(WM_LBUTTONDBLCLK, self->OnLButtonDown(static_cast<UINT>(call.wParam), TARNWICK_POINT_LPARAM); return 0;)
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_GETDLGCODE()
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

int CXTPRibbonBackstageView::OnHookMessage(HWND hWnd, UINT message, WPARAM& wParam, LPARAM&, LRESULT&)
{
    // Once the view window is gone, the hook does nothing.
    if (!m_hWnd)
        return 0;
    switch (message) {
    case WM_KEYDOWN: {
        CWnd* frame = CWnd::FromHandle(m_hwndFrame);
        // Escape with no target window, on an enabled frame, closes the view and returns 1; other
        // key downs, key ups and wheel messages return 2.
        if (!hWnd && wParam == VK_ESCAPE && frame && frame->IsWindowEnabled()) {
            SetTrackingState(0);
            return 1;
        }
        return 2;
    }
    case WM_KEYUP:
    case WM_MOUSEWHEEL:
        return 2;
    case WM_CLOSE:
        // A frame close also closes the view.
        SetTrackingState(0);
        return 0;
    case WM_ACTIVATEAPP:
        // When the application is activated again, the focus returns to the view.
        SetFocus();
        return 0;
    case WM_WINDOWPOSCHANGED:
        // Only the frame's own moves and resizes lay the view and its page out again.
        if (hWnd == m_hwndFrame)
            RecalcLayout();
        return 0;
    case WM_DESTROY:
        // The frame goes with its children: the view leaves its hooks now, and shows nothing again.
        if (hWnd == m_hwndFrame) {
            // The flag stops OnViewDestroyed from showing hidden windows or relaying out the
            // frame.
            m_bFrameDying = TRUE;
            SetTrackingState(0);
        }
        return 0;
    default:
        return 0;
    }
}

BOOL CXTPRibbonBackstageView::PreTranslateMessage(MSG* msg)
{
    if (CWnd::PreTranslateMessage(msg))
        return TRUE;
    CWnd* frame = CWnd::FromHandle(m_hwndFrame);
    CWnd* top = frame ? frame->GetTopLevelParent() : nullptr;
    // Nothing is translated while the top-level window is disabled.
    if (!top || !top->IsWindowEnabled())
        return FALSE;
    auto* active = dynamic_cast<CXTPRibbonBackstageTab*>(m_pActiveTab);
    const HWND page = active ? active->GetControlPane() : nullptr;
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_CANCEL)) {
        // The buffer holds 15 characters plus the terminator, which is enough to compare against
        // "Edit".
        wchar_t className[16] = {};
        ::GetClassNameW(msg->hwnd, className, 16);
        const BOOL multiLine = lstrcmpiW(className, L"Edit") == 0 &&
                               (::GetWindowLongW(msg->hwnd, GWL_STYLE) & ES_MULTILINE) != 0;
        // In a multiline edit, Escape or Cancel becomes IDCANCEL to the view, unless the page has
        // a disabled Cancel button. The key is consumed either way.
        if (multiLine) {
            const HWND cancel = page ? ::GetDlgItem(page, IDCANCEL) : nullptr;
            if (!cancel || ::IsWindowEnabled(cancel))
                SendMessage(WM_COMMAND, IDCANCEL, 0);
            return TRUE;
        }
    }
    // Other keyboard messages for the page or its descendants go through the page's dialog
    // manager.
    if (page && ::IsWindow(page) && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST &&
        (msg->hwnd == page || ::IsChild(page, msg->hwnd)))
        return ::IsDialogMessageW(page, msg);
    return FALSE;
}
