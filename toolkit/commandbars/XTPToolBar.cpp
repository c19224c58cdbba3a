/*
 * Runs the toolbar command bar: it makes the bar's window, lays out its controls docked or
 * floating, keeps the expand and hide buttons, and builds the expand menu with its add/remove
 * list. Docked bars are sized through WM_SIZEPARENT and CalcDockedSize, and floating bars through
 * RecalcLayout and ComputeLayout, which places the hide and expand buttons in the caption. The
 * controls' hide flags are shared state: xtpHideGeneric keeps a special button out of layout,
 * xtpHideWrap marks controls the layout could not fit, and xtpHideCustomize marks buttons the user
 * hid. Calls that reach the site window may remove the bar or close the frame, so the bar is held
 * by reference and its window and command bars are checked again afterwards.
 */
#include "toolkit/commandbars/XTPToolBar.h"

#include "framework/ScopeGuard.h"
#include "framework/window/Dc.h"
#include "framework/window/FrameWnd.h"
#include "framework/window/MiniFrame.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPDockBar.h"
#include "toolkit/commandbars/XTPDockContext.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <algorithm>
#include <vector>

// The schema number saved with the bar; ExchangeProperties reads the newer keys only when the
// loaded schema is above 6, 7 or 16.
IMPLEMENT_SERIAL(CXTPToolBar, CXTPCommandBar, VERSIONABLE_SCHEMA | 38)

BEGIN_MESSAGE_MAP(CXTPToolBar, CXTPCommandBar)
    ON_WM_SETCURSOR()
    ON_WM_RBUTTONDOWN()
    ON_WM_NCCREATE()
    ON_MESSAGE(WM_NCACTIVATE, OnNcActivate)
    ON_MESSAGE(WM_FLOATSTATUS, OnFloatStatus)
    TARNWICK_WND_ENTRY(WM_MOUSEACTIVATE, return self->OnMouseActivate(CWnd::FromHandle(reinterpret_cast<HWND>(call.wParam)), LOWORD(call.lParam), HIWORD(call.lParam));)
    ON_WM_LBUTTONDOWN()
    ON_WM_NCHITTEST()
    TARNWICK_WND_ENTRY(WM_NCLBUTTONDOWN, self->OnNcLButtonDown(static_cast<UINT>(call.wParam), TARNWICK_POINT_LPARAM); return 0;)
    ON_WM_SETFOCUS()
    // Closing goes through the bar's own close button and the command bars, never WM_CLOSE.
    TARNWICK_WND_ENTRY(WM_CLOSE, return 0;)
    ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

namespace {

// The sizing band of a floating toolbar.
constexpr int kToolBarSizingBand = 3;
// A floating bar's border on every side.
constexpr int kToolBarFloatingBorder = 3;

} // namespace

// ---- the special controls ---------------------------------------------------------------------------

CXTPToolBar::CControlButtonExpand::CControlButtonExpand()
{
    // (caption and tip from string 9148)
    SetID(XTP_ID_TOOLBAR_EXPAND);
    // A popup type, so a click opens a menu instead of running a command.
    SetType(xtpControlButtonPopup);
    SetFlags(xtpFlagManualUpdate | xtpFlagNoMovable | 0x4);
    // Temporary, so Reset does not copy it back from the original controls; GetExpandButton makes
    // it again when needed.
    SetTemporary(TRUE);
}

// TRUE when at least one control on the parent bar has exactly xtpHideWrap as its hide flags; a
// control that is also hidden for another reason does not count.
BOOL CXTPToolBar::CControlButtonExpand::HasHiddenControls() const
{
    CXTPCommandBar* bar = GetParent();
    if (!bar)
        return FALSE;
    for (int i = 0; i < bar->GetControlCount(); ++i) {
        if (bar->GetControl(i)->GetHideFlags() == xtpHideWrap)
            return TRUE;
    }
    return FALSE;
}

void CXTPToolBar::CControlButtonExpand::Draw(CDC* dc)
{
    CXTPPaintManager* paintManager = ResolvePaintManager();
    CXTPCommandBar* bar = GetParent();
    if (!paintManager || !bar)
        return;
    // The painter is given this flag so the button can show whether anything is hidden behind it.
    BOOL hidden = HasHiddenControls();
    paintManager->DrawSpecialControl(dc, bar->GetPosition() == xtpBarFloating ? 3 : 0, this, bar, TRUE, &hidden);
}

void CXTPToolBar::CControlButtonExpand::OnClick(BOOL keyboard, CPoint point)
{
    // The popup is made as the button opens (SetPopupOpen), so before the first opening there is
    // none: a popup control without one runs as a plain button, which would execute 9148 and open
    // nothing. Opened here as the parent bar opens any popup control, not from the keyboard.
    CXTPCommandBar* bar = GetParent();
    // In customize mode, or once a popup already exists, the base class handles the click.
    if (!m_pCommandBar && bar && !IsParentInCustomizeMode()) {
        // A disabled button swallows the click and opens nothing.
        if (GetEnabled())
            bar->OpenControlPopup(GetIndex(), FALSE);
        return;
    }
    CXTPControlPopup::OnClick(keyboard, point);
}

void CXTPToolBar::CControlButtonExpand::ActivateByKeyboardTip()
{
    // Same as OnClick, but the popup is opened as a keyboard opening.
    if (!m_pCommandBar && GetParent()) {
        GetParent()->OpenControlPopup(GetIndex(), TRUE);
        return;
    }
    CXTPControlPopup::ActivateByKeyboardTip();
}

BOOL CXTPToolBar::CControlButtonExpand::SetPopupOpen(BOOL open)
{
    auto* toolBar = static_cast<CXTPToolBar*>(GetParent());
    // The site may supply the popup, and hears of the popups made for it and of its close. Its
    // answer may also remove the toolbar or close the frame (and the command bars with it): both
    // this button and its bar are held, and nothing is built or drawn once the bar's window is
    // gone or this button left it.
    CXTPReferenceHold<CXTPControl> hold(this);
    CXTPReferenceHold<CXTPCommandBar> holdBar(toolBar);
    // The window is taken before any send; if the bar had none, gone() stays false throughout.
    const HWND barWindow = toolBar ? toolBar->GetSafeHwnd() : nullptr;
    const auto gone = [&] { return barWindow && (!::IsWindow(barWindow) || GetParent() != toolBar); };
    // The menu is built only when it is about to open, is not open yet, and the parent really is a
    // CXTPToolBar; every other call goes straight to the base class.
    if (open && !IsPopupOpen() && toolBar && toolBar->IsKindOf(RUNTIME_CLASS(CXTPToolBar))) {
        CXTPCommandBars* commandBars = toolBar->GetCommandBars();
        CXTPPopupBar* popup = nullptr;
        if (CWnd* site = toolBar->GetSiteWindow(); site && site->GetSafeHwnd()) {
            XTP_COMMANDBARS_CREATEBAR record;
            record.bExpandBar = TRUE;
            // The site may fill record.pCommandBar. An answer that is not a popup bar is ignored.
            site->SendMessage(XTPWM_CREATECOMMANDBAR, 0, reinterpret_cast<LPARAM>(&record));
            if (record.pCommandBar && record.pCommandBar->IsKindOf(RUNTIME_CLASS(CXTPPopupBar)))
                popup = static_cast<CXTPPopupBar*>(record.pCommandBar);
        }
        // A popup the site supplied is released when the bar went away during the send, so it does
        // not leak.
        if (gone()) {
            if (popup)
                popup->InternalRelease();
            return FALSE;
        }
        if (!popup) {
            // Made from the process-wide popup-toolbar class, as popup bars are from theirs.
            const CRuntimeClass* popupClass = GetCommandBarsClasses().pPopupToolBarClass;
            CObject* object = popupClass ? popupClass->CreateObject() : nullptr;
            // An object of the wrong class is deleted instead of being cast, and the button then
            // opens nothing.
            if (object && !object->IsKindOf(RUNTIME_CLASS(CXTPPopupBar))) {
                AfxDeleteObject(object);
                object = nullptr;
            }
            if (!object)
                return FALSE;
            popup = static_cast<CXTPPopupBar*>(object);
            popup->SetCommandBars(commandBars);
        }
        popup->SetCustomizable(FALSE);
        // Only bars with a dock context and command bars get the hidden controls and the
        // add/remove entry; other bars open whatever popup they were given.
        if (toolBar->GetDockContext() && commandBars) {
            commandBars->AddHiddenControlsToExpandMenu(toolBar, popup);
            if (commandBars->GetCommandBarsOptions()->bShowExpandButtonAlways || commandBars->IsCustomizeAvail()) {
                // The item count before the add decides the separator. For example, before = 3
                // draws a group line above the add/remove entry, and before = 0 or 1 does not.
                const int before = popup->GetControlCount();
                CXTPControl* addRemove = popup->GetControls()->Add(xtpControlPopup, XTP_ID_TOOLBAR_ADDREMOVE);
                // (the item's own popup bar is asked of the site too)
                if (gone()) {
                    popup->InternalRelease();
                    return FALSE;
                }
                if (addRemove && addRemove->IsKindOf(RUNTIME_CLASS(CXTPControlPopup))) {
                    addRemove->SetFlags(addRemove->GetFlags() | xtpFlagManualUpdate);
                    addRemove->SetBeginGroup(before > 1);
                    if (CXTPPopupBar* submenu = CXTPCommandBars::CreatePopupBar(commandBars)) {
                        commandBars->AddAddRemoveMenuToExpandMenu(toolBar, submenu);
                        // The submenu is handed to the control, and then the local reference from
                        // CreatePopupBar is dropped.
                        static_cast<CXTPControlPopup*>(addRemove)->SetCommandBar(submenu);
                        submenu->InternalRelease();
                    }
                }
            }
        }
        // The popup becomes this button's command bar, and the reference this function got for it
        // is then released.
        SetCommandBar(popup);
        popup->InternalRelease();
    }
    // The base class does the real opening or closing, also when no menu was built here.
    const BOOL result = CXTPControlPopup::SetPopupOpen(open);
    // No repaint goes to a bar that was destroyed or that this button left while the menu ran.
    if (!gone())
        InvalidateOnBar();
    return result;
}

CXTPToolBar::CControlButtonHide::CControlButtonHide()
{
    // Temporary, like the expand button, so Reset skips it and ComputeLayout recreates it for
    // closeable bars.
    SetID(XTP_ID_TOOLBAR_HIDE);
    SetFlags(26);
    SetTemporary(TRUE);
}

void CXTPToolBar::CControlButtonHide::Draw(CDC* dc)
{
    CXTPPaintManager* paintManager = ResolvePaintManager();
    // Drawn only while the button sits on a bar and a painter resolves.
    if (paintManager && GetParent())
        paintManager->DrawSpecialControl(dc, 2, this, GetParent(), TRUE, nullptr);
}

void CXTPToolBar::CControlButtonHide::Execute()
{
    auto* bar = static_cast<CXTPToolBar*>(GetParent());
    // Does nothing unless the parent is a toolbar.
    if (!bar || !bar->IsKindOf(RUNTIME_CLASS(CXTPToolBar)))
        return;
    // The press loop that called this is still on the stack: a tear-off bar is only hidden here
    // and removed once the loop has returned (SetVisible posts that to the site).
    bar->InternalAddRef();
    bar->SetVisible(FALSE);
    bar->InternalRelease();
}

// A menu item of the add/remove list. With a target control it toggles that control; without one
// it resets the whole bar. Both the toolbar and the target stay referenced until the destructor.
CXTPToolBar::CControlButtonCustomize::CControlButtonCustomize(CXTPToolBar* toolBar, CXTPControl* control)
    : m_pToolBar(toolBar), m_pTarget(control)
{
    m_pToolBar->InternalAddRef();
    if (m_pTarget)
        m_pTarget->InternalAddRef();
    // Toggle items carry id 0, and only the reset item carries XTP_ID_TOOLBAR_RESET.
    SetID(control ? 0 : XTP_ID_TOOLBAR_RESET);
    SetFlags(xtpFlagManualUpdate);
    SetTemporary(TRUE);
}

CXTPToolBar::CControlButtonCustomize::~CControlButtonCustomize()
{
    if (m_pTarget)
        m_pTarget->InternalRelease();
    m_pToolBar->InternalRelease();
}

void CXTPToolBar::CControlButtonCustomize::Execute()
{
    // The reset item ends all menu tracking first, so the confirmation in Reset does not run under
    // an open menu.
    if (!m_pTarget) {
        CXTPCommandBars::EndAllTracking();
        m_pToolBar->Reset(TRUE);
        return;
    }
    // The XOR flips only the customize bit. For example, a hidden target loses xtpHideCustomize
    // and its item becomes checked (1).
    const DWORD flags = m_pTarget->GetHideFlags() ^ xtpHideCustomize;
    m_pTarget->SetHideFlags(flags);
    SetChecked((flags & xtpHideCustomize) ? 0 : 1);
    // The change is recorded as unsaved state, and the target's own bar is laid out again to show
    // or drop the control.
    if (CXTPCommandBars* commandBars = m_pToolBar->GetCommandBars())
        commandBars->GetCommandBarsOptions()->bDirtyState = TRUE;
    if (CXTPCommandBar* bar = m_pTarget->GetParent())
        bar->RecalcLayout();
    InvalidateOnBar();
}

namespace {

// The index of the first control from 'from' on with the id and type of 'control', else -1.
int FindMatchingControlIndex(const std::vector<CXTPControl*>& controls, const CXTPControl* control, size_t from)
{
    for (size_t i = from; i < controls.size(); ++i) {
        if (controls[i]->GetID() == control->GetID() && controls[i]->GetType() == control->GetType())
            return static_cast<int>(i);
    }
    return -1;
}

std::vector<CXTPControl*> ToolBarControlList(const CXTPControls* controls)
{
    std::vector<CXTPControl*> list;
    // A null list yields an empty vector.
    for (int i = 0; controls && i < controls->GetCount(); ++i)
        list.push_back(controls->GetAt(i));
    return list;
}

} // namespace

// Builds the add/remove menu. It rebuilds the bar so that originals the user deleted come back as
// hidden copies, then adds one check item per customizable control. For example, originals A B C
// and current A C give the walk A, a hidden copy of B, C, so B's item is unchecked.
void CXTPToolBar::FillAddRemoveButtons(CXTPCommandBar* popup)
{
    if (!popup)
        return;
    CXTPOriginalControls* originalControls = m_pControls->GetOriginalControls();
    const std::vector<CXTPControl*> allOriginals = ToolBarControlList(originalControls);
    std::vector<CXTPControl*> originals = allOriginals;

    // The user's hidden buttons go; the originals among them come back below at their places.
    for (int i = m_pControls->GetCount() - 1; i >= 0; --i) {
        if (m_pControls->GetAt(i)->GetHideFlags() & xtpHideCustomize)
            m_pControls->RemoveAt(i);
    }

    std::vector<CXTPControl*> walked;
    size_t original = 0;
    int index = 0;
    while (index < m_pControls->GetCount() || original < originals.size()) {
        // The list is taken again on each pass because AddCopyOf changes the bar's controls.
        const std::vector<CXTPControl*> current = ToolBarControlList(m_pControls);
        // An original with no match at or after the current index was deleted; its copy goes in at
        // the current index.
        if (original < originals.size() &&
            FindMatchingControlIndex(current, originals[original], static_cast<size_t>(index)) == -1) {
            // Deleted by the user: back in its place, hidden by the user.
            CXTPControl* copy = m_pControls->AddCopyOf(originals[original], index);
            if (copy) {
                copy->SetHideFlags(copy->GetHideFlags() | xtpHideCustomize);
                walked.push_back(copy);
                ++index;
            }
            // A copy that could not be made still moves past its original, so the loop ends.
            ++original;
            continue;
        }
        if (index >= m_pControls->GetCount())
            break;
        CXTPControl* control = m_pControls->GetAt(index);
        walked.push_back(control);
        ++index;
        // A control that matches the next original consumes it.
        if (original < originals.size() && control->GetID() == originals[original]->GetID() &&
            control->GetType() == originals[original]->GetType()) {
            ++original;
            continue;
        }
        // Another control: an original it matches further on is not inserted later.
        const int later = FindMatchingControlIndex(originals, control, original + 1);
        if (later != -1)
            originals.erase(originals.begin() + later);
    }

    CXTPControls* items = popup->GetControls();
    for (CXTPControl* control : walked) {
        const int id = control->GetID();
        // The special buttons never appear in the list.
        if (id == XTP_ID_TOOLBAR_EXPAND || id == XTP_ID_TOOLBAR_HIDE)
            continue;
        // Controls whose action makes them invisible, and controls hidden for generic,
        // document-template or ribbon-tab reasons, are left out.
        if (control->GetAction() && !control->IsVisible(~0u))
            continue;
        if (control->GetHideFlags() & (xtpHideGeneric | xtpHideDocTemplate | xtpHideRibbonTab))
            continue;
        if (!control->CanBeCustomized())
            continue;
        auto* item = new CControlButtonCustomize(this, control);
        items->InsertAt(item);
        item->SetCaption(control->GetCaption());
        // Icons are copied only for types in the button-to-split-button-popup range.
        if (control->GetType() >= xtpControlButton && control->GetType() <= xtpControlSplitButtonPopup)
            item->SetIconId(control->GetIconIdUsed());
        item->SetShortcutText(control->GetShortcutLabelOrKeys());
        // Only controls found among the originals can be toggled; buttons the user added show
        // disabled.
        item->SetEnabled(FindMatchingControlIndex(allOriginals, control, 0) != -1);
        item->SetChecked((control->GetHideFlags() & xtpHideCustomize) ? 0 : 1);
    }
    // The reset entry is offered only for built-in, non-tear-off bars that have an original set to
    // return to.
    if (m_bBuiltIn && !m_bTearOff && originalControls) {
        auto* reset = new CControlButtonCustomize(this, nullptr);
        items->InsertAt(reset);
        reset->SetBeginGroup(TRUE);
    }
}

// ---- life ---------------------------------------------------------------------------------------------

CXTPToolBar::CXTPToolBar()
{
    RegisterToolBarClass();
    // The dock context is owned and deleted in the destructor.
    m_pDockContext = new CXTPDockContext(this);
    // Docking anywhere is allowed, and wrapped controls are hidden, which makes OnSizeParent pass
    // xtpLayoutHideWrap.
    m_dwFlags = xtpBarFlagDockAny | xtpBarFlagHideWrap;
    m_bCloseable = TRUE;
}

CXTPToolBar::~CXTPToolBar()
{
    delete m_pDockContext;
    m_pDockContext = nullptr;
}

BOOL CXTPToolBar::RegisterToolBarClass()
{
    // Runs once per process. A class already registered under the name counts as success, and a
    // failed registration is cached and not retried.
    static const BOOL registered = [] {
        WNDCLASSW windowClass{};
        if (::GetClassInfoW(::GetModuleHandleW(nullptr), kToolBarClassName, &windowClass))
            return TRUE;
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = ::DefWindowProcW;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kToolBarClassName;
        return ::RegisterClassW(&windowClass) != 0 ? TRUE : FALSE;
    }();
    return registered;
}

BOOL CXTPToolBar::CreateBarWindow(CWnd* parent, BOOL floating)
{
    if (!m_hWnd) {
        if (!RegisterToolBarClass())
            return FALSE;
        // Floating bars are popups and docked bars are children; both clip their siblings and
        // children and take part in floating-bar activation sync.
        const DWORD style = (floating ? WS_POPUP : WS_CHILD) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | XTP_MFS_SYNCACTIVE;
        const DWORD exStyle = m_pCommandBars && m_pCommandBars->IsRightToLeftLayout() ? WS_EX_LAYOUTRTL : 0;
        CPoint origin(100, 100);
        if (m_pDockContext)
            origin = m_pDockContext->GetRememberedFloatPos();
        // Made at the dock context's remembered floating position with zero size; the layout gives
        // it its size later.
        if (!CreateEx(exStyle, kToolBarClassName, m_strTitle, style, CRect(origin, origin), parent, 0))
            return FALSE;
        SetDlgCtrlID(0);
        // Shown without activation, and only when the bar is meant to be visible.
        if (m_bVisible)
            ShowWindow(SW_SHOWNA);
    }
    if (floating) {
        HWND owner = parent ? parent->GetSafeHwnd() : nullptr;
        // A child is unparented before it becomes a popup, and its former parent then becomes its
        // owner.
        if (GetStyle() & WS_CHILD)
            ::SetParent(m_hWnd, nullptr);
        ModifyStyle(WS_CHILD, WS_POPUP | XTP_MFS_SYNCACTIVE);
        ::SetWindowLongPtrW(m_hWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
        // A new owner does not reorder the windows: the bar goes above its frame now.
        const HWND above = owner && (::GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_TOP;
        ::SetWindowPos(m_hWnd, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else {
        ModifyStyle(WS_POPUP, WS_CHILD);
    }
    return TRUE;
}

// Docks the bar at a dock-bar position or floats it. Docking needs the flag bit at the position's
// value in m_dwFlags, and the window is made on the dock bar when there is none.
BOOL CXTPToolBar::CanDockAt(int position)
{
    if (!m_pCommandBars)
        return FALSE;
    if (position >= xtpBarTop && position <= xtpBarRight) {
        CXTPDockBar* dockBar = m_pCommandBars->GetDockBar(position);
        if (!dockBar || !(m_dwFlags & (1u << position)))
            return FALSE;
        if (!m_hWnd && !CreateBarWindow(dockBar, FALSE))
            return FALSE;
        return m_pCommandBars->DockCommandBar(this, nullptr, dockBar);
    }
    // To float, the command bars move the bar first, and then the window becomes a popup owned by
    // the site and is laid out.
    if (position != xtpBarFloating || !m_pCommandBars->FloatCommandBar(this))
        return FALSE;
    if (!CreateBarWindow(m_pCommandBars->GetSite(), TRUE))
        return FALSE;
    RecalcLayout();
    return TRUE;
}

void CXTPToolBar::SetVisible(BOOL visible)
{
    // Normalized so that, for example, a value of 2 compares equal to a stored TRUE.
    visible = visible ? TRUE : FALSE;
    if (m_bVisible == visible)
        return;
    // Keyboard or menu tracking ends before the bar is hidden.
    if (!visible && m_nTrackingMode)
        SetTrackingState(0);
    m_bVisible = visible;
    if (m_hWnd)
        ShowWindow(visible ? SW_SHOWNA : SW_HIDE);
    if (visible) {
        RecalcLayout();
    } else if (IsDocked()) {
        if (m_pCommandBars) {
            m_pCommandBars->RelayoutFrame(FALSE);
        } else if (CWnd* site = GetSiteWindow(); site && site->GetSafeHwnd()) {
            CRect client;
            site->GetClientRect(&client);
            site->SendMessage(WM_SIZE, 0, MAKELPARAM(client.Width(), client.Height()));
        }
    }
    CXTPCommandBars* commandBars = m_pCommandBars;
    if (!commandBars)
        return;
    CWnd* site = commandBars->GetSite();
    const HWND siteWindow = site ? site->GetSafeHwnd() : nullptr;
    if (siteWindow) {
        // The site's handler may remove this bar, close the frame with the command bars or make
        // its command bars anew: the bar is held, and what follows runs only while both are
        // still in place.
        CXTPReferenceHold<CXTPCommandBar> hold(this);
        const CWndEndWatch barsEnd(commandBars->GetEndMark());
        ::SendMessageW(siteWindow, XTPWM_TOOLBARVISIBLECHANGED, reinterpret_cast<WPARAM>(this), visible);
        if (!::IsWindow(siteWindow) || barsEnd.Ended() || commandBars->FindIndex(this) == -1)
            return;
    }
    if (!visible && m_bTearOff && !m_bRemovalPosted) {
        // Removed later: the caller (often this bar's own close button) is still running.
        if (siteWindow) {
            // A process-wide counter gives each posted removal a ticket, and the bar stores it.
            static UINT_PTR s_lastTicket = 0;
            m_nRemovalTicket = ++s_lastTicket;
            // Keeps a second hide from posting the removal again.
            m_bRemovalPosted = TRUE;
            ::PostMessageW(siteWindow, XTPWM_REMOVETEAROFF, m_nRemovalTicket, 0);
        } else {
            // With no site window the bar is removed at once, and the function returns before
            // touching any more state.
            commandBars->RemoveToolBar(this);
            return;
        }
    }
    // Any completed visibility change marks the layout as unsaved.
    commandBars->GetCommandBarsOptions()->bDirtyState = TRUE;
}

BOOL CXTPToolBar::LoadToolBarResource(UINT id, BOOL loadIcons)
{
    // The id is kept for Reset, which reloads the resource when there are no originals.
    m_nBarID = static_cast<int>(id);
    if (!CXTPCommandBar::LoadToolBarResource(id, loadIcons))
        return FALSE;
    // The loaded controls become the original set that the add/remove list and NeedsSaving compare
    // against.
    m_pControls->CreateOriginalControls();
    return TRUE;
}

void CXTPToolBar::Reset(BOOL ask)
{
    // Only built-in, customizable bars loaded from a resource id can be reset.
    if (!m_bBuiltIn || m_nBarID == 0 || !IsCustomizable())
        return;
    // The question's loop and the site's answer to the notice may remove this bar: held.
    CXTPReferenceHold<CXTPCommandBar> hold(this);
    const HWND window = m_hWnd;
    CWnd* site = GetSiteWindow();
    if (ask) {
        CString format;
        if (!format.LoadString(XTP_IDS_CONFIRM_RESETTOOLBAR))
            format = L"Are you sure you want to reset the changes made to the '%s' toolbar?";
        CString question;
        question.Format(format, static_cast<const wchar_t*>(m_strTitle));
        const HWND owner = site ? site->GetSafeHwnd() : nullptr;
        // Cancel, or a window destroyed during the question's modal loop, leaves the bar
        // unchanged.
        if (XTPCommandBarsQuestion(owner, question, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK ||
            (window && !::IsWindow(window)))
            return;
    }
    CXTPOriginalControls* originals = m_pControls->GetOriginalControls();
    if (originals) {
        // The originals are held while the current controls are removed and copied back.
        originals->InternalAddRef();
        m_pControls->RemoveAll();
        for (int i = 0; i < originals->GetCount(); ++i) {
            CXTPControl* original = originals->GetAt(i);
            // Temporary originals such as the expand and hide buttons are not copied; layout
            // recreates them.
            if (!original->IsTemporary())
                m_pControls->AddCopyOf(original);
        }
        originals->InternalRelease();
    } else {
        // Without an original set the resource is loaded again, icons included.
        CXTPCommandBar::LoadToolBarResource(static_cast<UINT>(m_nBarID), TRUE);
    }
    OnControlsReset();
}

void CXTPToolBar::OnControlsReset()
{
    // The site's handler may remove this bar (its window goes with it): held, and left alone then.
    CXTPReferenceHold<CXTPCommandBar> hold(this);
    // After the site hears of the reset, the update and layout run only if the bar's window still
    // exists.
    if (!TellSiteOfReset())
        return;
    OnIdleUpdate();
    RecalcLayout();
}

BOOL CXTPToolBar::TellSiteOfReset()
{
    const HWND window = m_hWnd;
    CWnd* site = GetSiteWindow();
    if (!site || !site->GetSafeHwnd())
        return TRUE;
    site->SendMessage(XTPWM_TOOLBARRESET, 0, reinterpret_cast<LPARAM>(this));
    // FALSE only when the bar had a window and the send destroyed it.
    return !window || ::IsWindow(window);
}

BOOL CXTPToolBar::NeedsSaving()
{
    if (!m_bCustomizable)
        return FALSE;
    // A customizable bar needs saving when it has no originals to rebuild from, or when its
    // controls changed.
    return !m_pControls->GetOriginalControls() || m_pControls->IsChanged();
}

void CXTPToolBar::ExchangeProperties(CXTPPropExchange* px)
{
    CXTPCommandBar::ExchangeProperties(px);
    if (!px)
        return;
    const int schema = px->m_nSchema;
    // Each key is exchanged with its default, so a missing key loads as that default.
    ExchangeBoolProperty(px, L"BuiltIn", m_bBuiltIn, TRUE);
    ExchangeBoolProperty(px, L"TearOff", m_bTearOff, FALSE);
    if (schema > 6)
        ExchangeBoolProperty(px, L"Closeable", m_bCloseable, TRUE);
    if (schema > 7)
        ExchangeBoolProperty(px, L"ContextMenuPresent", m_bContextMenuPresent, TRUE);
    // Older states that are loaded as menu bars become non-closeable.
    if (schema > 16)
        ExchangeBoolProperty(px, L"CustomizeDialogPresent", m_bCustomizeDialogPresent, TRUE);
    else if (px->IsLoading() && m_barType == xtpBarTypeMenuBar)
        m_bCloseable = FALSE;
}

void CXTPToolBar::CopyFrom(CXTPCommandBar* other, BOOL recursive)
{
    CXTPCommandBar::CopyFrom(other, recursive);
    // The toolbar flags are copied only from another toolbar; other bars give only the base
    // properties.
    if (other && other->IsKindOf(RUNTIME_CLASS(CXTPToolBar))) {
        auto* toolBar = static_cast<CXTPToolBar*>(other);
        m_bBuiltIn = toolBar->m_bBuiltIn;
        m_bTearOff = toolBar->m_bTearOff;
        m_bCloseable = toolBar->m_bCloseable;
    }
}

CXTPCommandBar* CXTPToolBar::CloneBar(BOOL recursive)
{
    // The clone is always a plain CXTPToolBar carrying this bar's copied properties.
    auto* clone = new CXTPToolBar;
    clone->CopyFrom(this, recursive);
    return clone;
}

void CXTPToolBar::OnSetPreviewMode(BOOL preview)
{
    if (preview) {
        // The visibility before preview is remembered, so only bars that were shown come back
        // afterwards.
        m_bVisibleBeforePreview = m_bVisible;
        if (m_bVisible)
            SetVisible(FALSE);
    } else if (m_bVisibleBeforePreview) {
        SetVisible(TRUE);
        // Non-popup bars also trigger a frame relayout after reappearing.
        if (!IsPopupBar() && m_pCommandBars)
            m_pCommandBars->RelayoutFrame(FALSE);
    }
    m_bPreviewMode = preview;
}

// ---- special controls ------------------------------------------------------------------------------------

CXTPControl* CXTPToolBar::FindExpandButton() const
{
    // Found by id, so the first control with that id counts.
    return m_pControls->FindControlById(XTP_ID_TOOLBAR_EXPAND);
}

CXTPControl* CXTPToolBar::FindHideButton() const
{
    return m_pControls->FindControlById(XTP_ID_TOOLBAR_HIDE);
}

CXTPControl* CXTPToolBar::GetExpandButton()
{
    // Returns null when the expand button is turned off or there are no command bars; otherwise
    // the button is made once and reused.
    if (!m_bShowExpandButton || !m_pCommandBars)
        return nullptr;
    if (CXTPControl* expand = FindExpandButton())
        return expand;
    return m_pControls->InsertAt(new CControlButtonExpand);
}

void CXTPToolBar::SetOutOfPlay(CXTPControl* control, BOOL out)
{
    if (!control)
        return;
    // Back in play it is shown whatever the layout marked it while it was out.
    const DWORD flags = control->GetHideFlags();
    // Taking a control out adds xtpHideGeneric, which the layout skips.
    control->SetHideFlags(out ? (flags | xtpHideGeneric) : (flags & ~(xtpHideGeneric | xtpHideWrap)));
}

BOOL CXTPToolBar::AnyControlWrapHidden() const
{
    for (int i = 0; i < GetControlCount(); ++i) {
        if (GetControl(i)->GetHideFlags() & xtpHideWrap)
            return TRUE;
    }
    return FALSE;
}

// ---- layout --------------------------------------------------------------------------------------------

CRect CXTPToolBar::GetBorders()
{
    // Floating bars use a fixed border of 3 on every side; docked bars use the painter's margins
    // plus the gripper's width on the left and height on the top.
    if (IsFloating())
        return CRect(kToolBarFloatingBorder, kToolBarFloatingBorder, kToolBarFloatingBorder, kToolBarFloatingBorder);
    CXTPPaintManager* paintManager = ResolvePaintManager();
    if (!paintManager)
        return CRect(0, 0, 0, 0);
    CRect borders = paintManager->GetCommandBarMargins(this);
    if (HasGripper()) {
        const CSize gripper = paintManager->DrawCommandBarGripper(nullptr, this, FALSE);
        borders.left += gripper.cx;
        borders.top += gripper.cy;
    }
    return borders;
}

CSize CXTPToolBar::LayoutDocked(CDC* dc, int length, DWORD layoutFlags, CRect borders)
{
    CSize size;
    DWORD flags = layoutFlags;
    m_pControls->CalcLayout(size, dc, length, flags, borders);
    return size;
}

CSize CXTPToolBar::CalcDockedSize(int length, DWORD layoutFlags)
{
    // Measures with the bar's own DC, or a screen DC when there is no window yet.
    CClientDC dc(m_hWnd ? this : nullptr);
    CXTPPaintManager* paintManager = ResolvePaintManager();
    CXTPFontDC font(&dc, paintManager ? paintManager->GetCommandBarFont(this) : nullptr);
    CRect borders = GetBorders();
    // The hide button never shows on a docked bar.
    SetOutOfPlay(FindHideButton(), TRUE);

    const BOOL commit = (layoutFlags & xtpLayoutCommit) != 0;
    CSize size;
    if (!m_bShowExpandButton || !m_pCommandBars) {
        size = LayoutDocked(&dc, length, layoutFlags, borders);
    } else {
        CXTPControl* expand = GetExpandButton();
        SetOutOfPlay(expand, TRUE);
        // The expand space goes at the end of the bar's length: the bottom for vertical bars, the
        // right for horizontal ones.
        const BOOL vertical = !(layoutFlags & xtpLayoutHorzDock);
        auto layoutWithExpand = [&] {
            CRect reserved = borders;
            if (vertical)
                reserved.bottom += XTP_EXPAND_BUTTON_RESERVE;
            else
                reserved.right += XTP_EXPAND_BUTTON_RESERVE;
            CSize result = LayoutDocked(&dc, length, layoutFlags, reserved);
            // The expand button returns to play only after the other controls are placed, and the
            // painter then gets the resulting size.
            SetOutOfPlay(expand, FALSE);
            if (paintManager && expand)
                paintManager->DrawSpecialControl(&dc, 0, expand, this, FALSE, &result);
            return result;
        };
        if (m_pCommandBars->GetCommandBarsOptions()->bShowExpandButtonAlways) {
            size = layoutWithExpand();
        } else if (commit) {
            size = LayoutDocked(&dc, length, layoutFlags, borders);
            if (AnyControlWrapHidden())
                size = layoutWithExpand();
        } else {
            size = LayoutDocked(&dc, length, layoutFlags, borders);
            // A measuring pass also lays out at length 1. With more than one visible control, the
            // length is raised to leave expand room; for example, cx 40, compact 30 and a reserve
            // R give max(40, 30 + R).
            const CSize compact = LayoutDocked(&dc, 1, layoutFlags, borders);
            int visible = 0;
            for (int i = 0; i < GetControlCount(); ++i)
                visible += GetControl(i)->IsVisible(xtpHideWrap) ? 1 : 0;
            if (visible > 1) {
                if (vertical)
                    size.cy = std::max(static_cast<int>(size.cy), static_cast<int>(compact.cy) + XTP_EXPAND_BUTTON_RESERVE);
                else
                    size.cx = std::max(static_cast<int>(size.cx), static_cast<int>(compact.cx) + XTP_EXPAND_BUTTON_RESERVE);
            }
        }
    }
    // The pending redraw bit is cleared and honoured only on a committing layout.
    if (commit && (m_dwPendingWork & 1)) {
        m_dwPendingWork &= ~1u;
        Redraw();
    }
    return size;
}

CSize CXTPToolBar::ComputeLayout(int length, DWORD layoutFlags)
{
    CClientDC dc(m_hWnd ? this : nullptr);
    CXTPPaintManager* paintManager = ResolvePaintManager();
    CXTPFontDC font(&dc, paintManager ? paintManager->GetCommandBarFont(this) : nullptr);
    CRect borders = GetBorders();
    // The gripper height serves as the caption height and as the size of the caption buttons; the
    // top border grows by it plus one.
    const int caption = paintManager ? static_cast<int>(paintManager->DrawCommandBarGripper(&dc, this, FALSE).cy) : 0;
    borders.top += caption + 1;

    CXTPControl* close = nullptr;
    // Closeable bars get a hide button made once; other bars keep any hide button out of layout.
    if (m_bCloseable) {
        close = FindHideButton();
        if (!close)
            close = m_pControls->InsertAt(new CControlButtonHide);
    } else {
        SetOutOfPlay(FindHideButton(), TRUE);
    }
    CXTPControl* expand = m_bShowExpandButton && m_pCommandBars ? GetExpandButton() : FindExpandButton();
    SetOutOfPlay(close, TRUE);
    SetOutOfPlay(expand, TRUE);

    CSize size;
    // Popup-type bars collect shortcut texts and use the popup layout; the others use the normal
    // control layout with the given length.
    if (m_barType == xtpBarTypePopup) {
        CollectShortcutTexts();
        m_pControls->CalcPopupLayout(size, &dc, 0, 0, borders);
    } else {
        DWORD flags = layoutFlags;
        m_pControls->CalcLayout(size, &dc, length, flags, borders);
    }

    if (close) {
        // The close button sits square in the top-right corner. For example, with size.cx 200 and
        // caption 14 it spans x 183 to 197 and y 3 to 17.
        close->SetRect(size.cx - 3 - caption, 3, size.cx - 3, caption + 3);
        SetOutOfPlay(close, FALSE);
    }
    CXTPCommandBarsOptions* options = CXTPCommandBars::OptionsOf(m_pCommandBars);
    // Without options, the expand button is treated as always shown.
    const BOOL showAlways = options ? options->bShowExpandButtonAlways : TRUE;
    if (expand && m_bShowExpandButton && m_pCommandBars && showAlways) {
        const int right = close ? static_cast<int>(close->GetRect().left) : static_cast<int>(size.cx) - 3;
        // The expand button goes just left of the close button, or of the right edge, and is shown
        // only if its left edge keeps at least the border width.
        if (right - caption >= kToolBarFloatingBorder) {
            expand->SetRect(right - caption, 3, right, caption + 3);
            SetOutOfPlay(expand, FALSE);
        }
    }
    if ((layoutFlags & xtpLayoutCommit) && (m_dwPendingWork & 1)) {
        m_dwPendingWork &= ~1u;
        Redraw();
    }
    return size;
}

void CXTPToolBar::RecalcLayout()
{
    // Skipped for hidden or windowless bars and when already inside a layout; ScopedValue clears
    // the guard on every exit.
    if (!m_hWnd || !m_bVisible || m_bInRecalcLayout)
        return;
    ScopedValue inLayout(m_bInRecalcLayout, TRUE);
    if (IsFloating()) {
        // Length -1 with the MRU-width flag lets a floating bar choose its own width, and the
        // window is resized to the result in place.
        const CSize size = ComputeLayout(-1, xtpLayoutCommit | xtpLayoutMRUWidth | xtpLayoutHorz);
        SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (m_pCommandBars) {
        m_pCommandBars->RelayoutFrame(FALSE);
    } else if (CWnd* site = GetSiteWindow(); site && site->GetSafeHwnd()) {
        CRect client;
        site->GetClientRect(&client);
        site->SendMessage(WM_SIZE, 0, MAKELPARAM(client.Width(), client.Height()));
    }
    Redraw();
}

LRESULT CXTPToolBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    auto* params = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    // Hidden bars take no room.
    if (!params || !(GetStyle() & WS_VISIBLE))
        return 0;
    DWORD flags = xtpLayoutHorz | xtpLayoutHorzDock | xtpLayoutCommit;
    if (m_dwFlags & xtpBarFlagStretched)
        flags |= xtpLayoutStretch;
    if (m_dwFlags & xtpBarFlagHideWrap)
        flags |= xtpLayoutHideWrap;
    // Without a deferred-position handle the call only measures, so the layout is not committed.
    if (!params->hDWP)
        flags &= ~xtpLayoutCommit;
    const CRect free(params->rect);
    CSize size = CalcDockedSize(free.Width(), flags);
    // The size is clamped to the free rectangle; for example, 820 by 26 in an 800 by 600 space
    // becomes 800 by 26.
    size.cx = std::min(static_cast<int>(size.cx), std::max(0, static_cast<int>(free.Width())));
    size.cy = std::min(static_cast<int>(size.cy), std::max(0, static_cast<int>(free.Height())));
    const CRect place(free.left, free.top, free.left + size.cx, free.top + size.cy);
    // The bar always takes a strip at the top of the free rectangle, and the rest moves down for
    // the next bar.
    params->rect.top += size.cy;
    params->sizeTotal.cx = std::max(params->sizeTotal.cx, size.cx);
    params->sizeTotal.cy += size.cy;
    if (params->hDWP)
        AfxRepositionWindow(params, m_hWnd, &place);
    Redraw();
    return 0;
}

// ---- mouse ------------------------------------------------------------------------------------------------

CRect CXTPToolBar::GetGripperRect()
{
    CXTPPaintManager* paintManager = ResolvePaintManager();
    if (!m_hWnd || !paintManager || !HasGripper())
        return CRect();
    CRect client;
    GetClientRect(&client);
    const CRect margins = paintManager->GetCommandBarMargins(this);
    const CSize gripper = paintManager->DrawCommandBarGripper(nullptr, this, FALSE);
    // A dialog bar's gripper sits in the corner beside its caption, clear of the frame edge.
    if (IsDialogBar())
        return CRect(client.left + 3, client.top, margins.left + gripper.cx, margins.top + gripper.cy);
    // Vertically docked bars have their gripper as a strip across the top; other bars have it as a
    // strip down the left side.
    if (m_barPosition == xtpBarLeft || m_barPosition == xtpBarRight)
        return CRect(client.left, client.top, client.right, margins.top + gripper.cy);
    return CRect(client.left, client.top, margins.left + gripper.cx, client.bottom);
}

BOOL CXTPToolBar::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    // The move cursor shows only over the gripper of a docked bar that may move.
    if (HasGripper() && IsDocked() && m_pDockContext && (m_dwFlags & xtpBarFlagDockAny)) {
        CPoint point;
        ::GetCursorPos(&point);
        ScreenToClient(&point);
        if (GetGripperRect().PtInRect(point)) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEALL));
            return TRUE;
        }
    }
    (void)wnd;
    (void)hitTest;
    (void)message;
    return static_cast<BOOL>(Default());
}

int CXTPToolBar::HitTestSizingEdge(CPoint screenPoint) const
{
    // Only floating, non-popup bars have sizing edges.
    if (!m_hWnd || !IsFloating() || IsPopupBar())
        return 0;
    CRect window;
    GetWindowRect(&window);
    if (!window.PtInRect(screenPoint))
        return 0;
    CRect inner = window;
    // A band 3 pixels wide inside the window rectangle. Corners count as top or bottom; for
    // example, a point in the top-left corner gives HTTOP.
    inner.DeflateRect(kToolBarSizingBand, kToolBarSizingBand);
    if (inner.PtInRect(screenPoint))
        return 0;
    if (screenPoint.y < inner.top)
        return HTTOP;
    if (screenPoint.y >= inner.bottom)
        return HTBOTTOM;
    return screenPoint.x < inner.left ? HTLEFT : HTRIGHT;
}

LRESULT CXTPToolBar::OnNcHitTest(CPoint point)
{
    if (const int edge = HitTestSizingEdge(point))
        return edge;
    return CXTPCommandBar::OnNcHitTest(point);
}

void CXTPToolBar::OnNcLButtonDown(UINT hitTest, CPoint point)
{
    if (!m_pDockContext)
        return;
    // Hit codes outside the sizing range go to the base class.
    if (hitTest < HTLEFT || hitTest > HTBOTTOMRIGHT) {
        CXTPCommandBar::OnNcLButtonDown(hitTest, point);
        return;
    }
    // The top-level window is activated and the bar is raised before the resize loop starts, with
    // open menus already closed.
    if (CWnd* top = GetTopLevelParent())
        top->SetActiveWindow();
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    CXTPCommandBars::EndAllTracking();
    m_pDockContext->StartResize(static_cast<int>(hitTest), point);
}

void CXTPToolBar::OnLButtonDown(UINT flags, CPoint point)
{
    if (IsFloating())
        ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // A click on a control goes to the base class; a click on empty bar space starts a drag in
    // screen coordinates, if docking is allowed.
    if (m_pControls->HitTest(point)) {
        CXTPCommandBar::OnLButtonDown(flags, point);
        return;
    }
    CXTPCommandBars::EndAllTracking();
    if (m_pDockContext && (m_dwFlags & xtpBarFlagDockAny)) {
        ClientToScreen(&point);
        m_pDockContext->StartDrag(point);
    }
}

void CXTPToolBar::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (m_pControls->HitTest(point)) {
        CXTPCommandBar::OnLButtonDblClk(flags, point);
        return;
    }
    // A double click on empty space switches between docked and floating.
    if (m_pDockContext)
        m_pDockContext->ToggleDocking();
}

void CXTPToolBar::OnRButtonDown(UINT flags, CPoint point)
{
    CXTPControl* control = m_pControls->HitTest(point);
    // A control that handles the right click itself keeps it from the context menu.
    if (control && control->OnRButtonDown(point))
        return;
    if (!m_pCommandBars)
        return;
    // In customize mode the base class handles the click.
    if (InCustomizeMode()) {
        CXTPCommandBar::OnRButtonDown(flags, point);
        return;
    }
    // Ending the tracking and the deselection tell the site (0x2856), whose answer may take this
    // bar away or close the frame with its command bars: no menu is shown for them then.
    CXTPReferenceHold<CXTPCommandBar> hold(this);
    CXTPCommandBars* commandBars = m_pCommandBars;
    const CWndEndWatch barsEnd(commandBars->GetEndMark());
    const HWND window = m_hWnd;
    const auto gone = [&] {
        // The bar is treated as gone when the command bars ended, its window was destroyed or
        // replaced, or it now belongs to other command bars.
        return barsEnd.Ended() || !::IsWindow(window) || m_hWnd != window || m_pCommandBars != commandBars;
    };
    CXTPCommandBars::EndAllTracking();
    if (gone())
        return;
    SelectControl(-1);
    if (gone())
        return;
    Redraw();
    ClientToScreen(&point);
    m_pCommandBars->ShowToolbarsContextMenu(this, point);
}

int CXTPToolBar::OnMouseActivate(CWnd*, UINT, UINT)
{
    // Floating bars and bars in customize mode never take activation.
    if (IsFloating() || InCustomizeMode())
        return MA_NOACTIVATE;
    // A mini frame (a floating pane) of the active window keeps the focus.
    const HWND focus = ::GetFocus();
    if (focus) {
        CWnd* focusWnd = CWnd::FromHandlePermanent(::GetAncestor(focus, GA_ROOT));
        // Clicking a docked bar in the active window does not take activation while focus is in a
        // mini frame.
        if (focusWnd && focusWnd->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)) &&
            ::GetActiveWindow() == ::GetAncestor(m_hWnd, GA_ROOT))
            return MA_NOACTIVATE;
    }
    return static_cast<int>(Default());
}

void CXTPToolBar::OnSetFocus(CWnd* oldWnd)
{
    // Only the first previous focus window is kept; later focus changes do not overwrite a stored
    // one.
    if (!m_hwndFocus && oldWnd)
        m_hwndFocus = oldWnd->GetSafeHwnd();
    Default();
    // A bar without a dock context enters keyboard tracking when it receives focus.
    if (!m_pDockContext)
        SetTrackingState(1, TRUE, TRUE);
}

BOOL CXTPToolBar::HandleTrackingKey(UINT key, LPARAM keyData)
{
    // Only Tab on a bar without a dock context gets special handling.
    if (key != VK_TAB || m_pDockContext)
        return CXTPCommandBar::HandleTrackingKey(key, keyData);
    // A toolbar placed in a dialog passes Tab on to the dialog's items.
    HWND dialog = ::GetParent(m_hWnd);
    if (dialog) {
        const BOOL previous = ::GetKeyState(VK_SHIFT) < 0;
        // Shift chooses the previous dialog item instead of the next one.
        if (HWND next = ::GetNextDlgTabItem(dialog, m_hWnd, previous))
            ::SetFocus(next);
    }
    // Tracking ends even when there is no dialog parent to move to.
    SetTrackingState(0);
    return TRUE;
}

// ---- activation of floating bars --------------------------------------------------------------------------

BOOL CXTPToolBar::OnNcCreate(LPCREATESTRUCTW createStruct)
{
    // A sync-active bar starts active when the foreground window is its parent's root, or is that
    // root's last active popup and answers the sync query with a nonzero value.
    if (createStruct && (createStruct->style & XTP_MFS_SYNCACTIVE)) {
        HWND top = createStruct->hwndParent ? ::GetAncestor(createStruct->hwndParent, GA_ROOT) : nullptr;
        const HWND foreground = ::GetForegroundWindow();
        BOOL active = top && foreground == top;
        if (!active && top && foreground && ::GetLastActivePopup(top) == foreground)
            active = ::SendMessageW(foreground, WM_FLOATSTATUS, FS_SYNCACTIVE, 0) != 0;
        ::SendMessageW(m_hWnd, WM_FLOATSTATUS, active ? FS_ACTIVATE : FS_DEACTIVATE, 0);
    }
    return static_cast<BOOL>(Default());
}

LRESULT CXTPToolBar::OnNcActivate(WPARAM wParam, LPARAM)
{
    // Activation is swallowed without default handling; only deactivation reaches the default.
    if (wParam)
        return 0;
    return Default();
}

LRESULT CXTPToolBar::OnFloatStatus(WPARAM wParam, LPARAM)
{
    if (IsFloating() && m_bVisible && m_hWnd) {
        CXTPCommandBarsOptions* options = CXTPCommandBars::OptionsOf(m_pCommandBars);
        // Without options, floating bars are synced.
        const BOOL sync = options ? options->bSyncFloatingBars : TRUE;
        HWND top = ::GetWindow(m_hWnd, GW_OWNER);
        if (top)
            top = ::GetAncestor(top, GA_ROOT);
        const BOOL topActive = top && (::GetActiveWindow() == top || ::GetForegroundWindow() == top);
        // Deactivation hides the bar only when neither the active window nor the foreground window
        // is its owner's root.
        if (sync && (wParam & FS_DEACTIVATE) && !topActive)
            SetWindowPos(nullptr, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
        if (sync && (wParam & FS_ACTIVATE) && topActive) {
            CRect window;
            GetWindowRect(&window);
            const HWND foreground = ::GetForegroundWindow();
            // Activation shows the bar again only if it is hidden or empty and the foreground
            // window is visible and enabled.
            if ((!IsWindowVisible() || window.IsRectEmpty()) && foreground && ::IsWindowVisible(foreground) &&
                ::IsWindowEnabled(foreground))
                SetWindowPos(nullptr, 0, 0, 0, 0,
                             SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
        }
        // Explicit show, hide, enable and disable requests apply whether or not syncing is on.
        if (wParam & (FS_SHOW | FS_HIDE))
            SetWindowPos(nullptr, 0, 0, 0, 0,
                         ((wParam & FS_SHOW) ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOMOVE | SWP_NOSIZE |
                             SWP_NOACTIVATE | SWP_NOZORDER);
        if (wParam & (FS_ENABLE | FS_DISABLE))
            EnableWindow((wParam & FS_ENABLE) ? TRUE : FALSE);
    }
    // Answers TRUE only to a sync query, and only for a bar created with the sync-active style.
    return (GetStyle() & XTP_MFS_SYNCACTIVE) && (wParam & FS_SYNCACTIVE) ? TRUE : FALSE;
}
