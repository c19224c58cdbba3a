// The popup bar. Reading order: tunables, the expand button and scroll areas, life and window,
// opening (Popup, direction, placement), layout (menu layout, rarely used controls, expansion,
// re-layout, scrolling), animation and shadows, drawing, mouse and timers, keys, the tear-off and
// resize loops, copying.
//
// Opening is not a modal loop: Popup places and shows the window and starts tracking; the
// thread's mouse and keyboard managers then feed the popup until tracking ends, which destroys the
// window (the object stays). The tear-off and gallery-resize loops are modal: they capture the
// mouse and pump the thread's messages until the button is released, Esc is pressed or the
// capture is lost; a WM_QUIT seen there is posted again so the program's own loop still ends.

#include "toolkit/commandbars/XTPPopupBar.h"

#include "framework/ScopeGuard.h"
#include "framework/window/Dc.h"
#include "framework/window/FrameWnd.h"
#include "framework/window/Gdi.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControlPopup.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPMouseManager.h"
#include "toolkit/commandbars/XTPShortcutManager.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPMenuSoundPlayer.h"
#include "toolkit/foundation/XTPMonitorApi.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "toolkit/foundation/XTPShadowManager.h"
#include "toolkit/foundation/XTPToolTipContext.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <algorithm>
#include <cstdlib>

IMPLEMENT_SERIAL(CXTPPopupBar, CXTPCommandBar, VERSIONABLE_SCHEMA | 38)
IMPLEMENT_SERIAL(CXTPPopupToolBar, CXTPPopupBar, VERSIONABLE_SCHEMA | 38)

BEGIN_MESSAGE_MAP(CXTPPopupBar, CXTPCommandBar)
    ON_WM_DESTROY()
    ON_WM_NCCREATE()
    ON_MESSAGE(WM_NCACTIVATE, OnNcActivateMessage)
    ON_WM_MOUSEMOVE()
    // A menu never takes the activation from the window it belongs to.
    TARNWICK_WND_ENTRY(WM_MOUSEACTIVATE, return MA_NOACTIVATE;)
    ON_WM_LBUTTONDOWN()
    ON_WM_SETCURSOR()
    ON_WM_TIMER()
    ON_MESSAGE(WM_FLOATSTATUS, OnFloatStatus)
END_MESSAGE_MAP()

namespace {

// ---- tunables ----------------------------------------------------------------------------------
constexpr const wchar_t* kPopupClassName = L"XTPPopupBar";
// Height of a scroll area at the top or bottom of a scrolling popup, in pixels.
// The gripper style that popups read from streams older than schema 20 get.
constexpr DWORD kOldSchemaGripperStyle = 0x400000;
constexpr int kScrollAreaHeight = 16;
// Scroll and gripper-hover timers tick every 80 ms: one control per tick scrolls a long menu
// at a readable pace.
constexpr UINT kScrollInterval = 80;
// Resting on the expand button this long expands the popup.
constexpr UINT kExpandDelay = 900;
// The tear-off gripper's rectangle grown by this much still counts as "on the gripper".
constexpr int kTearOffSlack = 10;
// The window style bit that marks a bar window as a floating-capable bar (answers the floating
// status message).
constexpr DWORD kBarStyleBit = 0x100;
// Bar flag: a popup of this bar drops below its control even when the bar is a popup.
constexpr DWORD kBarFlagDropDownPopups = 0x200000;
// Control flag: the popup of this control opens to the left.
constexpr DWORD kControlFlagLeftPopup = 0x4;
// The control type whose popups always drop below it when its bar is no popup (edit fields).
constexpr int kControlTypeEdit = 5;
// The control type of galleries (resizable popup content).
constexpr int kControlTypeGallery = 10;
// The floating-status sync-active bit.
constexpr WPARAM kFloatStatusSyncActive = 0x40;
// Layout flags of the popup toolbar: horizontal, committed, a balanced floating shape.
constexpr DWORD kPopupToolBarLayout = xtpLayoutHorz | xtpLayoutCommit | xtpLayoutFloatShape;
// Layout flags of a floating toolbar measured for the tear-off.
constexpr DWORD kTearOffMeasureLayout = xtpLayoutHorz | xtpLayoutMRUWidth | xtpLayoutCommit;

// A toolbar derives from the bar class alone, so the two pointers are the same object; the
// toolbar class is only declared where this is compiled.
CXTPCommandBar* AsBar(CXTPToolBar* toolBar)
{
    return static_cast<CXTPCommandBar*>(static_cast<void*>(toolBar));
}

} // namespace

// ---- the expand button ----------------------------------------------------------------------------

CXTPPopupBar::CControlExpandButton::CControlExpandButton()
{
    SetType(xtpControlButton);
    SetFlags(xtpFlagSkipFocus | xtpFlagManualUpdate | xtpFlagNoMovable | xtpFlagShowPopupBarTip);
}

void CXTPPopupBar::CControlExpandButton::Draw(CDC* dc)
{
    if (CXTPPaintManager* paintManager = ResolvePaintManager())
        paintManager->DrawSpecialControl(dc, 1, this, GetParent(), TRUE, nullptr);
}

void CXTPPopupBar::CControlExpandButton::Execute()
{
    if (CXTPCommandBar* bar = GetParent(); bar && bar->IsKindOf(RUNTIME_CLASS(CXTPPopupBar)))
        static_cast<CXTPPopupBar*>(bar)->Expand();
}

// ---- scroll areas ---------------------------------------------------------------------------------

void CXTPPopupBar::SCROLLINFO::Start()
{
    if (nTimer || !pParent || !pParent->GetSafeHwnd())
        return;
    nTimer = pParent->SetTimer(nId, kScrollInterval);
}

void CXTPPopupBar::SCROLLINFO::Stop()
{
    if (nTimer && pParent && pParent->GetSafeHwnd())
        pParent->KillTimer(nId);
    nTimer = 0;
}

// ---- life ----------------------------------------------------------------------------------------

CXTPPopupBar::CXTPPopupBar()
{
    SetType(xtpBarTypePopup);
    SetPosition(xtpBarPopup);
    ModifyFlags(0, GetFlags());
    SetMRUWidth(0);
    m_scrollDown.pParent = this;
    m_scrollDown.nId = XTP_TID_SCROLLDOWN;
    m_scrollUp.pParent = this;
    m_scrollUp.nId = XTP_TID_SCROLLUP;
}

CXTPPopupBar::~CXTPPopupBar() = default;

BOOL CXTPPopupBar::CreatePopupWindow()
{
    if (m_hWnd)
        return TRUE;
    CXTPCommandBars* commandBars = FindCommandBars();
    CXTPCommandBarsOptions* options = CXTPCommandBars::OptionsOf(commandBars);
    const UINT classStyle = CS_DBLCLKS | (!options || options->bUseSystemSaveBitsStyle ? CS_SAVEBITS : 0);

    WNDCLASSW windowClass{};
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    if (!::GetClassInfoW(instance, kPopupClassName, &windowClass)) {
        windowClass.style = classStyle;
        windowClass.lpfnWndProc = ::DefWindowProcW;
        windowClass.hInstance = instance;
        windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kPopupClassName;
        if (!::RegisterClassW(&windowClass))
            return FALSE;
    }

    CWnd* site = GetSiteWindow();
    DWORD exStyle = WS_EX_TOOLWINDOW;
    if (commandBars) {
        if (commandBars->IsRightToLeftLayout())
            exStyle |= WS_EX_LAYOUTRTL;
    } else {
        // Without command bars the bar's image manager set to mirror always, or the site's own
        // layout, says the popup reads right to left.
        CXTPImageManager* images = ResolveImageManager();
        if ((images && images->GetMirroringMode() == 1) ||
            (site && site->GetSafeHwnd() && (site->GetExStyle() & WS_EX_LAYOUTRTL)))
            exStyle |= WS_EX_LAYOUTRTL;
    }
    const DWORD style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | kBarStyleBit;
    if (!CreateEx(exStyle, kPopupClassName, m_strTitle, style, 0, 0, 0, 0, site ? site->GetSafeHwnd() : nullptr,
                  nullptr))
        return FALSE;
    // The class was registered by the first popup; a later change of the save-bits option follows
    // at the next creation.
    if ((static_cast<UINT>(::GetClassLongPtrW(m_hWnd, GCL_STYLE)) & CS_SAVEBITS) != (classStyle & CS_SAVEBITS))
        ::SetClassLongPtrW(m_hWnd, GCL_STYLE, static_cast<LONG_PTR>(classStyle));
    return TRUE;
}

void CXTPPopupBar::OnDestroy()
{
    // Destroyed from outside (its owner went): tracking ends without destroying it again.
    ScopedValue destroying(m_bInDestroy, TRUE);
    m_scrollDown.Stop();
    m_scrollUp.Stop();
    CXTPCommandBar::OnDestroy();
}

BOOL CXTPPopupBar::DestroyWindow()
{
    if (!m_hWnd || m_bInDestroy)
        return FALSE;
    m_scrollDown.Stop();
    m_scrollUp.Stop();
    // Windows of custom controls outlive the popup: they go back to the site, hidden.
    CWnd* site = GetSiteWindow();
    const HWND siteWindow = site ? site->GetSafeHwnd() : nullptr;
    while (HWND child = ::GetWindow(m_hWnd, GW_CHILD)) {
        ::ShowWindow(child, SW_HIDE);
        if (!siteWindow || !::SetParent(child, siteWindow))
            break;    // it stays and goes with the popup
    }
    return CXTPCommandBar::DestroyWindow();
}

CXTPCommandBar* CXTPPopupBar::GetParentBar() const
{
    return m_pControlPopup ? m_pControlPopup->GetParent() : nullptr;
}

namespace {

// Whether the control is the ribbon's application button. The ribbon is built on the command
// bars, so they know the button only by its class name (it is creatable by name); classes register
// during static initialisation, so the first popup's look-up is final (none without the ribbon).
BOOL PopupParentIsSystemButton(const CXTPControl* control)
{
    static const CRuntimeClass* const systemButton = CRuntimeClass::FromName("CXTPRibbonControlSystemButton");
    return control && systemButton && control->IsKindOf(systemButton);
}

}    // namespace

BOOL CXTPPopupBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Any popup of the ribbon's application button lets the pointer through over the button, which
    // its menu overlaps: the button stays clickable (a second press closes the menu, a double
    // click the frame).
    if (message == WM_NCHITTEST && PopupParentIsSystemButton(m_pControlPopup)) {
        CXTPCommandBar* ribbon = m_pControlPopup->GetParent();
        if (ribbon && ribbon->GetSafeHwnd()) {
            const CPoint screen(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            CRect button = m_pControlPopup->GetRect();
            ribbon->ClientToScreen(&button);
            if (button.PtInRect(screen)) {
                if (pResult)
                    *pResult = HTTRANSPARENT;
                return TRUE;
            }
        }
    }
    return CXTPCommandBar::OnWndMsg(message, wParam, lParam, pResult);
}

BOOL CXTPPopupBar::IsVisible() const
{
    return m_hWnd && ::IsWindowVisible(m_hWnd);
}

void CXTPPopupBar::SetTearOffPopup(const wchar_t* caption, UINT id, int width)
{
    m_bTearOffPopup = TRUE;
    m_strTearOffCaption = caption ? caption : L"";
    m_nTearOffID = id;
    m_nTearOffWidth = width;
}

// ---- tracking -------------------------------------------------------------------------------------

BOOL CXTPPopupBar::SetTrackingState(int mode, BOOL selectFirst, BOOL keyboard)
{
    // (a start whose first selection closed the site answers FALSE: the popup is gone with it)
    if (!CXTPCommandBar::SetTrackingState(mode, selectFirst, keyboard))
        return FALSE;
    // The site's answer to the popup's end may close it (a frame deletes itself with its window):
    // the site is reached afterwards through its window handle alone.
    CWnd* site = GetSiteWindow();
    const HWND siteWindow = site ? site->GetSafeHwnd() : nullptr;
    if (mode) {
        if (m_hWnd)
            ::NotifyWinEvent(EVENT_SYSTEM_MENUPOPUPSTART, m_hWnd, OBJID_MENU, CHILDID_SELF);
    } else {
        if (m_hWnd)
            ::NotifyWinEvent(EVENT_SYSTEM_MENUPOPUPEND, m_hWnd, OBJID_MENU, CHILDID_SELF);
        // The object outlives its window: this popup opens again later from the same control.
        CXTPReferenceHold<CXTPCommandBar> hold(this);
        // (a control that went with the site's earlier answer has let go of this popup already)
        CXTPReferenceHold<CXTPControl> holdControl(m_pControlPopup);
        DestroyWindow();
        if (CXTPCommandBar* parent = GetParentBar();
            parent && m_pControlPopup && parent->m_nPopuped == m_pControlPopup->GetIndex())
            parent->m_nPopuped = -1;
        if (siteWindow)
            ::SendMessageW(siteWindow, XTPWM_UNINITCOMMANDSPOPUP, 0, reinterpret_cast<LPARAM>(this));
        // Let the windows uncovered by the popup repaint before the next one opens.
        ::Sleep(1);
        m_pControlPopup = nullptr;
        // Popups open expanded only until the tracking that expanded one ends.
        if (CXTPMouseManager* mouse = XTPMouseManagerIfAny(); mouse && mouse->GetTrackedCount() == 0)
            mouse->SetPopupsExpanded(FALSE);
    }
    if (siteWindow && ::IsWindow(siteWindow))
        ::UpdateWindow(siteWindow);
    return TRUE;
}

BOOL CXTPPopupBar::SelectControl(int index, BOOL keyboard)
{
    // The site hears of the selection and may remove this popup or close the frame with its
    // command bars: the popup is held, and goes no further once its window is gone.
    CXTPReferenceHold<CXTPCommandBar> hold(this);
    const HWND window = m_hWnd;
    if (!CXTPCommandBar::SelectControl(index, keyboard))
        return FALSE;
    if (!window || !::IsWindow(window) || m_hWnd != window)
        return TRUE;
    CXTPControl* selected = GetControl(index);
    CXTPCommandBarsOptions* options = CXTPCommandBars::OptionsOf(FindCommandBars());
    if (m_hWnd) {
        if (selected && selected == FindExpandButton() && options && options->bShowFullAfterDelay)
            SetTimer(XTP_TID_EXPANDEDPOPUP, kExpandDelay);
        else
            KillTimer(XTP_TID_EXPANDEDPOPUP);
    }
    return TRUE;
}

// ---- opening ---------------------------------------------------------------------------------------

BOOL CXTPPopupBar::TrackAt(int x, int y, LPCRECT exclude)
{
    m_ptPopup = CPoint(x, y);
    m_rcExclude = exclude ? CRect(*exclude) : CRect(0, 0, 0, 0);
    return Popup(nullptr, FALSE);
}

BOOL CXTPPopupBar::Popup(CXTPControl* parentControl, BOOL selectFirst)
{
    // 1. the parent control and the window
    m_pControlPopup = parentControl;
    if (!CreatePopupWindow()) {
        m_pControlPopup = nullptr;
        return FALSE;
    }
    const HWND window = m_hWnd;
    CXTPReferenceHold<CXTPCommandBar> hold(this);

    // 2. no tooltip over the menu; redraws wait until the popup is in place
    CXTPCommandBars* commandBars = FindCommandBars();
    if (CXTPToolTipContext* tips = commandBars ? commandBars->GetToolTipContext() : nullptr)
        tips->CancelToolTip();
    LockRedraw();

    // 3. the program may fill or adjust the popup now
    if (CWnd* routing = GetCommandRoutingWindow(); routing && routing->GetSafeHwnd()) {
        const HWND routingWindow = routing->GetSafeHwnd();
        routing->SendMessage(XTPWM_INITCOMMANDSPOPUP, 0, reinterpret_cast<LPARAM>(this));
        // The answer may close the frame (and its command bars, which the layout below reads) or
        // take the opening control or its bar away: the popup does not open then.
        CXTPCommandBar* parentBar = parentControl ? parentControl->GetParent() : nullptr;
        if (!::IsWindow(routingWindow) || (parentControl && (!parentBar || !parentBar->GetSafeHwnd()))) {
            UnlockRedraw();
            if (::IsWindow(window) && m_hWnd == window)
                DestroyWindow();
            m_pControlPopup = nullptr;
            return FALSE;
        }
    }

    // 4. adaptive state: a popup of a tracking that already expanded one opens expanded
    m_bTearOffSelected = FALSE;
    m_bHiddenItems = FALSE;
    m_bExpanded = InCustomizeMode() || XTPMouseManager()->IsPopupsExpanded();
    m_bScrolling = FALSE;
    m_nFirstShown = 0;

    // 5. direction, layout, place
    UpdatePopupDirection();
    const CSize size = ComputeLayout(0, 0);
    m_nPendingAnimation = ::IsWindow(window) ? DecideOpeningAnimation() : xtpAnimateNone;
    if (::IsWindow(window))
        PlaceWindow(size);

    // 6. the window may be gone already (the program closed it from the message above)
    if (!::IsWindow(window) || m_hWnd != window) {
        UnlockRedraw();
        Redraw();
        return TRUE;
    }
    if (CXTPCommandBar* parentBar = parentControl ? parentControl->GetParent() : nullptr;
        parentControl && (!parentBar || !parentBar->GetSafeHwnd())) {
        UnlockRedraw();
        DestroyWindow();
        m_pControlPopup = nullptr;
        return FALSE;
    }

    // 7. tracking and the first command-UI update (the first selection of a keyboard start is
    // told to the site, which may close itself and its command bars there)
    SetTrackingState(1, selectFirst, selectFirst);
    if (!::IsWindow(window) || m_hWnd != window) {
        UnlockRedraw();
        return TRUE;
    }
    m_dwPendingWork &= ~1u;
    // (not OnIdleUpdate: that skips hidden windows, and an animated popup is still hidden here)
    UpdateDocTemplateVisibility();
    UpdateCommandUI();
    if (!::IsWindow(window) || m_hWnd != window) {
        UnlockRedraw();
        return TRUE;
    }

    // 8. show
    AnimatePopup();
    GetMenuSoundPlayer().Play(CXTPMenuSoundPlayer::SoundPopup);

    // 9. the popup's own shadow (the one along the parent control is the control's to lay)
    UpdateShadows();

    // 10. the next idle update lays the popup out again (its command UI may have changed items)
    m_dwPendingWork |= 1;
    UnlockRedraw();
    return TRUE;
}

void CXTPPopupBar::UpdatePopupDirection()
{
    CXTPControl* control = m_pControlPopup;
    CXTPCommandBar* parentBar = control ? control->GetParent() : nullptr;
    if (!control || !parentBar)
        return;
    CXTPCommandBars* commandBars = FindCommandBars();
    const BOOL rightToLeft = (commandBars && commandBars->IsRightToLeftLayout()) || parentBar->IsRightToLeft();
    int direction = (control->GetFlags() & kControlFlagLeftPopup) || rightToLeft ? xtpPopupLeft : 0;

    const int position = parentBar->GetPosition();
    // A popup-type bar that floats (a torn-off menu) opens its popups like a menu does.
    const BOOL popupLike = position == xtpBarPopup ||
                           (position == xtpBarFloating && parentBar->GetType() == xtpBarTypePopup);
    const BOOL parentOpensLeft = parentBar->IsKindOf(RUNTIME_CLASS(CXTPPopupBar)) &&
                                 (static_cast<CXTPPopupBar*>(parentBar)->m_popupFlags & xtpPopupLeft);
    BOOL beside = FALSE;
    if ((parentBar->GetFlags() & kBarFlagDropDownPopups) && position == xtpBarPopup) {
        // Below its control, but the control sits in a popup: for the exclusion it opens beside it.
        direction |= xtpPopupDown;
        beside = TRUE;
    } else if (position == xtpBarRight) {
        direction = xtpPopupLeft;
        beside = TRUE;
    } else if (position == xtpBarLeft || popupLike) {
        beside = TRUE;
        if (parentOpensLeft)
            direction = xtpPopupLeft;
    } else {
        direction |= xtpPopupDown;
    }

    CRect exclude = control->GetRect();
    if (control->GetType() == kControlTypeEdit && parentBar->GetType() != xtpBarTypePopup)
        direction |= xtpPopupDown;
    else
        AdjustExcludeRect(exclude, beside);
    if (parentBar->GetSafeHwnd())
        parentBar->ClientToScreen(&exclude);
    m_popupFlags = direction;
    m_rcExclude = exclude;
    m_ptPopup = direction & xtpPopupDown ? CPoint(exclude.left, exclude.bottom) : CPoint(exclude.right, exclude.top);
}

void CXTPPopupBar::AdjustExcludeRect(CRect& rect, BOOL beside)
{
    // The popup control adjusts the rectangle of its own popup; other controls leave it.
    if (m_pControlPopup && m_pControlPopup->IsKindOf(RUNTIME_CLASS(CXTPControlPopup)))
        static_cast<CXTPControlPopup*>(m_pControlPopup)->AdjustExcludeRect(rect, beside);
}

void CXTPPopupBar::ParentUpdateShadow()
{
    if (m_pControlPopup && m_pControlPopup->IsKindOf(RUNTIME_CLASS(CXTPControlPopup)))
        static_cast<CXTPControlPopup*>(m_pControlPopup)->UpdateShadow();
}

CRect CXTPPopupBar::CalcPopupRect(CPoint anchor, CSize size)
{
    const CXTPMonitorApi& monitors = GetMonitorApi();
    const BOOL pointPopup = m_rcExclude.Height() <= 0;
    const BOOL realRect = !m_rcExclude.IsRectEmpty();

    // 1. the work area of the monitor, the monitor itself when the anchor lies in its taskbar
    CRect work = realRect ? CRect(monitors.GetWorkAreaOfRect(m_rcExclude)) : CRect(monitors.GetWorkAreaAtPoint(anchor));
    const CRect monitor =
        realRect ? CRect(monitors.GetMonitorRectOfRect(m_rcExclude)) : CRect(monitors.GetMonitorRectAtPoint(anchor));
    CRect meet;
    if ((monitor.PtInRect(anchor) && !work.PtInRect(anchor)) ||
        (realRect && !meet.IntersectRect(m_rcExclude, work) && meet.IntersectRect(m_rcExclude, monitor)))
        work = monitor;
    work.bottom -= 5;

    // 2. a height limit scrolls what is taller
    const BOOL wasScrolling = m_bScrolling && IsVisible();
    BOOL scrolling = FALSE;
    if (m_nMaxHeight > 0 && m_nMaxHeight < size.cy) {
        size.cy = m_nMaxHeight;
        scrolling = TRUE;
    }

    // 3. the no-scroll rule: columns instead of scrolling
    CXTPCommandBarsOptions* options = CXTPCommandBars::OptionsOf(FindCommandBars());
    const BOOL noScroll = (options && options->bFlyByPopupPlacement) || m_bNoScroll;

    // 4. vertically
    int x = anchor.x;
    int y = anchor.y;
    const BOOL dropDown = (m_popupFlags & xtpPopupDown) != 0;
    if (pointPopup && (m_popupFlags & xtpPopupUp)) {
        y = anchor.y - size.cy;
    } else if (pointPopup && anchor.y > work.bottom) {
        y = anchor.y - size.cy;
    } else if (y + size.cy > work.bottom) {
        if (pointPopup) {
            if (anchor.y - work.top < work.Height() / 2)
                y = work.bottom - size.cy;
            else
                y = anchor.y - size.cy;
        } else if (!dropDown) {
            y = work.bottom - size.cy;
        } else if (m_rcExclude.top - size.cy >= work.top) {
            y = m_rcExclude.top - size.cy;
        } else if (noScroll) {
            // Neither below nor above: beside the control, ending at the bottom of the work area.
            m_popupFlags &= ~xtpPopupDown;
            if (CXTPControl* control = m_pControlPopup) {
                CRect exclude = control->GetRect();
                AdjustExcludeRect(exclude, TRUE);
                if (CXTPCommandBar* parentBar = control->GetParent(); parentBar && parentBar->GetSafeHwnd())
                    parentBar->ClientToScreen(&exclude);
                m_rcExclude = exclude;
            }
            y = work.bottom - size.cy;
            if (!(m_popupFlags & xtpPopupLeft))
                x = m_rcExclude.right;
        } else {
            scrolling = TRUE;
            if (m_rcExclude.CenterPoint().y - work.top < work.Height() / 2) {
                y = m_rcExclude.bottom;
                size.cy = work.bottom - m_rcExclude.bottom;
            } else {
                y = work.top;
                size.cy = m_rcExclude.top - work.top;
            }
        }
    }
    y = std::max(y, static_cast<int>(work.top));
    if (size.cy > work.Height()) {
        if (noScroll) {
            if (m_barType == xtpBarTypePopup && !m_bNoScroll) {
                const CSize columns = ComputeLayout(work.Height(), 0);
                size.cx = columns.cx;
                size.cy = std::min(columns.cy, static_cast<LONG>(work.Height()));
            }
        } else {
            size.cy = work.Height();
            scrolling = TRUE;
        }
    }
    if (y + size.cy > work.bottom && !noScroll && scrolling)
        size.cy = work.bottom - y;

    // 5. horizontally
    const BOOL besideControl = realRect && !(m_popupFlags & xtpPopupDown);
    if (m_popupFlags & xtpPopupLeft) {
        if (realRect)
            x = (m_popupFlags & xtpPopupDown) ? m_rcExclude.right - size.cx : m_rcExclude.left - size.cx;
        else
            x = anchor.x - size.cx;
    }
    if (x + size.cx > work.right) {
        if (!realRect) {
            // A context menu that does not fit right of its point opens left of it, as long as
            // it fits there; else it ends at the right edge.
            x = anchor.x - size.cx >= work.left ? anchor.x - size.cx : work.right - size.cx;
        } else {
            x = (m_popupFlags & xtpPopupDown) ? work.right - size.cx : m_rcExclude.left - size.cx;
            m_popupFlags |= xtpPopupLeft;
        }
    }
    if (x < work.left) {
        if (besideControl)
            x = m_rcExclude.right;
        else
            x = work.left;
        m_popupFlags &= ~xtpPopupLeft;
    }
    x = std::max(x, static_cast<int>(work.left));

    // 6. scrolling belongs to menus only
    m_bScrolling = scrolling && m_barType == xtpBarTypePopup && m_barPosition == xtpBarPopup;
    m_nLayoutWidth = size.cx;
    if (m_bScrolling) {
        if (!wasScrolling)
            m_nFirstShown = 0;
        LayoutScrolled(size.cy, FALSE);
    }
    return CRect(x, y, x + size.cx, y + size.cy);
}

void CXTPPopupBar::PlaceWindow(CSize size)
{
    if (!m_hWnd)
        return;
    const CRect rect = CalcPopupRect(m_ptPopup, size);
    const BOOL visible = ::IsWindowVisible(m_hWnd);
    UINT flags = SWP_NOACTIVATE;
    if (visible)
        flags |= SWP_NOZORDER;
    else if (m_nPendingAnimation == xtpAnimateNone)
        flags |= SWP_SHOWWINDOW;
    ::SetWindowPos(m_hWnd, visible ? nullptr : HWND_TOPMOST, rect.left, rect.top, rect.Width(), rect.Height(), flags);
}

// ---- layout ------------------------------------------------------------------------------------------

CRect CXTPPopupBar::GetBorders()
{
    if (m_barType != xtpBarTypePopup)
        return m_rcBorders;
    return CXTPCommandBar::GetBorders();
}

CXTPControl* CXTPPopupBar::FindGallery() const
{
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* control = GetControl(i);
        if (control->GetType() == kControlTypeGallery)
            return control;
    }
    return nullptr;
}

CXTPControl* CXTPPopupBar::FindExpandButton() const
{
    for (int i = GetControlCount() - 1; i >= 0; --i) {
        CXTPControl* control = GetControl(i);
        if (dynamic_cast<CControlExpandButton*>(control))
            return control;
    }
    return nullptr;
}

CSize CXTPPopupBar::ComputeLayout(int length, DWORD)
{
    ScopedValue dynamic(m_bDynamicLayout, TRUE);
    CXTPPaintManager* paintManager = ResolvePaintManager();
    CWindowDC dc(nullptr);
    CXTPFontDC font(&dc, paintManager ? paintManager->GetCommandBarFont(this) : nullptr);
    CRect borders = GetBorders();
    const CRect baseBorders = borders;

    // the tear-off gripper above everything
    int gripperHeight = 0;
    if (m_bTearOffPopup && paintManager) {
        gripperHeight = paintManager->DrawTearOffStrip(nullptr, CRect(), FALSE, FALSE).cy;
        borders.top += gripperHeight;
    }

    CSize size(0, 0);
    m_nExpandHeight = 0;
    m_nResizeHeight = 0;
    m_rcResizeGripper.SetRectEmpty();
    if (m_barType != xtpBarTypePopup) {
        // a popup toolbar: rows like a toolbar, no expand button, no resize gripper
        CollectShortcutTexts();
        DWORD flags = kPopupToolBarLayout;
        m_pControls->CalcLayout(size, &dc, m_nMRUWidth, flags, borders);
    } else {
        CXTPControl* gallery = FindGallery();
        m_nResizeMode = gallery ? gallery->IsCustomizeResizable() : 0;
        if (m_nResizeMode) {
            m_nResizeHeight = m_nResizeMode == 2 ? 8 : 11;
            borders.bottom += m_nResizeHeight;
        }
        if (length == 0) {
            for (int i = 0; i < GetControlCount(); ++i)
                GetControl(i)->OnBeforeLayout(0);
            HideRarelyUsedControls();
            CollectShortcutTexts();
        }
        CXTPControl* expand = FindExpandButton();
        if (m_bHiddenItems) {
            m_nExpandHeight = paintManager ? paintManager->DrawSpecialControl(&dc, 1, expand, this, FALSE, nullptr).cy
                                           : 12;
            borders.bottom += m_nExpandHeight;
            if (!expand) {
                expand = new CControlExpandButton;
                // (its tip from string 9150)
                m_pControls->AddPrepared(expand, XTP_ID_POPUPBAR_EXPAND, L"", -1, TRUE);
            }
        }
        // The column layout must not place the expand button among the controls: it is kept out
        // while the columns are made and put below them afterwards.
        if (expand)
            expand->SetHideFlags(expand->GetHideFlags() | xtpHideGeneric);
        m_pControls->CalcPopupLayout(size, &dc, length, m_nMRUWidth, borders);
        const int controlsBottom = size.cy - borders.bottom;
        if (expand && m_bHiddenItems) {
            expand->SetHideFlags(expand->GetHideFlags() & ~DWORD(xtpHideGeneric | xtpHideExpand | xtpHideScroll));
            expand->SetRect(baseBorders.left, controlsBottom, size.cx - baseBorders.right,
                            controlsBottom + m_nExpandHeight);
        }
        if (m_nResizeMode) {
            const int top = controlsBottom + m_nExpandHeight;
            m_rcResizeGripper.SetRect(baseBorders.left, top, size.cx - baseBorders.right, top + m_nResizeHeight);
        }
    }
    if (m_bTearOffPopup)
        m_rcTearOffGripper.SetRect(baseBorders.left, baseBorders.top, size.cx - baseBorders.right,
                                   baseBorders.top + gripperHeight);
    else
        m_rcTearOffGripper.SetRectEmpty();
    m_rcLayoutBorders = borders;
    m_nLayoutWidth = size.cx;
    return size;
}

void CXTPPopupBar::HideRarelyUsedControls()
{
    CXTPCommandBars* commandBars = FindCommandBars();
    CXTPCommandBarsOptions* options = CXTPCommandBars::OptionsOf(commandBars);
    CXTPControl* expand = FindExpandButton();
    m_bHiddenItems = FALSE;
    if (!commandBars || options->bAlwaysShowFullMenus) {
        m_bExpanded = TRUE;
        for (int i = 0; i < GetControlCount(); ++i) {
            CXTPControl* control = GetControl(i);
            control->SetHideFlags(control->GetHideFlags() & ~DWORD(xtpHideExpand));
            control->SetRarelyUsed(FALSE);
        }
        return;
    }
    constexpr DWORD kIgnored = xtpHideExpand | xtpHideScroll;
    BOOL anyMarked = FALSE;
    BOOL anyShown = FALSE;
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* control = GetControl(i);
        if (control == expand)
            continue;
        const BOOL marked = control->IsVisible(kIgnored) && commandBars->IsControlHidden(control);
        control->SetRarelyUsed(marked);
        control->SetHideFlags(control->GetHideFlags() & ~DWORD(xtpHideExpand));
        anyMarked |= marked;
        anyShown |= !marked && control->IsVisible(kIgnored);
    }
    if (!anyMarked || !anyShown || m_bExpanded)
        return;
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* control = GetControl(i);
        if (control != expand && control->IsRarelyUsed())
            control->SetHideFlags(control->GetHideFlags() | xtpHideExpand);
    }
    m_bHiddenItems = TRUE;
}

BOOL CXTPPopupBar::Expand()
{
    if (m_bExpanded || !m_bHiddenItems)
        return FALSE;
    if (CXTPToolTipContext* tips = GetToolTipContext())
        tips->CancelToolTip();
    {
        ScopedValue expanding(m_bExpanding, TRUE);
        m_bExpanded = TRUE;
        OpenControlPopup(-1);
        SelectControl(-1);
        KillTimer(XTP_TID_EXPANDEDPOPUP);
        RecalcLayout();
    }
    XTPMouseManager()->SetPopupsExpanded(TRUE);
    return TRUE;
}

void CXTPPopupBar::OnControlsChanged()
{
    CXTPCommandBar::OnControlsChanged();
    if (IsVisible())
        RecalcLayout();
}

void CXTPPopupBar::RecalcLayout()
{
    if (m_bDynamicLayout || !m_hWnd || !m_nTrackingMode || !::IsWindowVisible(m_hWnd))
        return;
    CollectShortcutTexts();
    UpdatePopupDirection();
    const CSize size = ComputeLayout(0, 0);
    const CRect rect = CalcPopupRect(m_ptPopup, size);
    CRect old;
    GetWindowRect(&old);
    if (!m_bExpanding && rect == old) {
        Redraw();
        return;
    }
    const BOOL tipsShown = GetKeyboardTipsLevel() > 0;
    if (tipsShown)
        CloseOwnerKeyboardTips();
    CXTPPaintManager* paintManager = ResolvePaintManager();
    CXTPShadowManager* shadows = paintManager ? paintManager->GetShadowManager() : nullptr;
    if (shadows)
        shadows->RemoveShadows(m_hWnd);

    const int animation = m_bExpanding ? ChooseAnimation() : xtpAnimateNone;
    CDC screenCopy;
    CBitmap screenBitmap;
    if (m_bExpanding && animation != xtpAnimateNone && paintManager && CopyScreen(rect, screenCopy, screenBitmap)) {
        // The grown menu unrolls over what lies under it: the window moves there hidden, shows
        // the screen it covers, then the paint manager draws the growth from the new layout.
        ShowWindow(SW_HIDE);
        if (CWnd* site = GetSiteWindow(); site && site->GetSafeHwnd())
            site->UpdateWindow();
        ::SetWindowPos(m_hWnd, HWND_TOPMOST, rect.left, rect.top, rect.Width(), rect.Height(),
                       SWP_NOACTIVATE | SWP_NOREDRAW | SWP_SHOWWINDOW);
        paintManager->PreparePopupBar(this);
        CClientDC windowDC(this);
        ::BitBlt(windowDC.GetSafeHdc(), 0, 0, rect.Width(), rect.Height(), screenCopy.GetSafeHdc(), 0, 0, SRCCOPY);
        CDC buffer;
        CBitmap bufferBitmap;
        if (buffer.CreateCompatibleDC(&windowDC) &&
            bufferBitmap.CreateCompatibleBitmap(&windowDC, rect.Width(), rect.Height())) {
            CGdiObject* oldBitmap = buffer.SelectObject(&bufferBitmap);
            DrawBar(&buffer, CRect(0, 0, rect.Width(), rect.Height()));
            paintManager->AnimateExpanding(this, &windowDC, &buffer, rect.bottom > old.bottom);
            buffer.SelectObject(oldBitmap);
        }
        GetMenuSoundPlayer().Play(CXTPMenuSoundPlayer::SoundPopup);
    } else {
        ::SetWindowPos(m_hWnd, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                       SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
        if (paintManager)
            paintManager->PreparePopupBar(this);
        if (m_bExpanding)
            GetMenuSoundPlayer().Play(CXTPMenuSoundPlayer::SoundPopup);
    }
    UpdateShadows();
    ParentUpdateShadow();
    Redraw();
    if (tipsShown)
        PostMessage(WM_TIMER, XTP_TID_SHOWKEYBOARDTIPS, 0);
    m_bExpanding = FALSE;
}

void CXTPPopupBar::RelayoutInPlace()
{
    if (m_bDynamicLayout || !m_hWnd)
        return;
    const CSize size = ComputeLayout(0, 0);
    CRect window;
    GetWindowRect(&window);
    CRect rect(window.TopLeft(), size);
    if (IsRightToLeft())
        rect = CRect(window.right - size.cx, window.top, window.right, window.top + size.cy);
    if (m_bScrolling)
        LayoutScrolled(size.cy, FALSE);
    ::SetWindowPos(m_hWnd, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                   SWP_NOACTIVATE | SWP_NOZORDER);
    UpdateShadows();
    Redraw();
}

// ---- scrolling -------------------------------------------------------------------------------------

void CXTPPopupBar::CollectScrolledControls(CPtrArray& controls) const
{
    CXTPControl* expand = FindExpandButton();
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* control = GetControl(i);
        if (control != expand && control->GetParent() == this && control->IsVisible(xtpHideScroll))
            controls.Add(control);
    }
}

void CXTPPopupBar::LayoutScrolled(int height, BOOL fromLast)
{
    CPtrArray controls;
    CollectScrolledControls(controls);
    const int count = static_cast<int>(controls.GetSize());
    auto at = [&](int i) { return static_cast<CXTPControl*>(controls[i]); };
    const CRect borders = m_rcLayoutBorders;
    const int top = borders.top;
    const int bottom = height - borders.bottom;
    // A control's slot is its height and the separator gap above it when it begins a group (the
    // first control of the slice drops its gap when placed).
    CXTPPaintManager* paintManager = ResolvePaintManager();
    const int separator = paintManager ? paintManager->DrawCommandBarSeparator(nullptr, this, nullptr, FALSE).cy : 0;
    auto gap = [&](int i) { return i > 0 && at(i)->GetBeginGroup() ? separator : 0; };
    auto slot = [&](int i) { return at(i)->GetRect().Height() + gap(i); };

    int first = std::clamp(m_nFirstShown, 0, std::max(count - 1, 0));
    int last = first;
    if (fromLast) {
        last = std::clamp(m_nLastShown, 1, std::max(count, 1));
        int y = bottom - (last < count ? kScrollAreaHeight : 0);
        first = last;
        while (first > 0) {
            const int limit = top + (first - 1 > 0 ? kScrollAreaHeight : 0);
            if (y - slot(first - 1) < limit)
                break;
            y -= slot(first - 1);
            --first;
        }
        if (first == last && last > 0)
            first = last - 1;
    } else {
        int y = top + (first > 0 ? kScrollAreaHeight : 0);
        while (last < count) {
            const int limit = bottom - (last + 1 < count ? kScrollAreaHeight : 0);
            if (y + slot(last) > limit)
                break;
            y += slot(last);
            ++last;
        }
        if (last == first && first < count)
            last = first + 1;
    }
    m_nFirstShown = first;
    m_nLastShown = last;

    int y = top + (first > 0 ? kScrollAreaHeight : 0);
    for (int i = 0; i < count; ++i) {
        CXTPControl* control = at(i);
        if (i < first || i >= last) {
            control->SetHideFlags(control->GetHideFlags() | xtpHideScroll);
            continue;
        }
        control->SetHideFlags(control->GetHideFlags() & ~DWORD(xtpHideScroll));
        if (i != first)
            y += gap(i);
        const CRect rect = control->GetRect();
        control->SetRect(rect.left, y, rect.right, y + rect.Height());
        y += rect.Height();
    }

    const int right = m_nLayoutWidth - borders.right;
    m_scrollUp.rc = first > 0 ? CRect(borders.left, top, right, top + kScrollAreaHeight) : CRect(0, 0, 0, 0);
    m_scrollDown.rc =
        last < count ? CRect(borders.left, bottom - kScrollAreaHeight, right, bottom) : CRect(0, 0, 0, 0);
    // The expand button and the resize gripper stay at the bottom of the shrunk popup.
    if (CXTPControl* expand = FindExpandButton(); expand && m_bHiddenItems) {
        const CRect rect = expand->GetRect();
        expand->SetRect(rect.left, bottom, rect.right, bottom + m_nExpandHeight);
    }
    if (m_nResizeMode)
        m_rcResizeGripper.SetRect(m_rcResizeGripper.left, bottom + m_nExpandHeight, m_rcResizeGripper.right,
                                  bottom + m_nExpandHeight + m_nResizeHeight);
    if (first == 0)
        m_scrollUp.Stop();
    if (last >= count)
        m_scrollDown.Stop();
}

BOOL CXTPPopupBar::ScrollStep(BOOL down)
{
    if (!m_bScrolling || !m_hWnd)
        return FALSE;
    CPtrArray controls;
    CollectScrolledControls(controls);
    const int count = static_cast<int>(controls.GetSize());
    CRect client;
    GetClientRect(&client);
    if (down) {
        if (m_nLastShown >= count)
            return FALSE;
        ++m_nLastShown;
        LayoutScrolled(client.Height(), TRUE);
    } else {
        if (m_nFirstShown <= 0)
            return FALSE;
        --m_nFirstShown;
        LayoutScrolled(client.Height(), FALSE);
    }
    Redraw();
    return TRUE;
}

void CXTPPopupBar::EnsureVisible(CXTPControl* control)
{
    if (!m_bScrolling || !control || !m_hWnd || !(control->GetHideFlags() & xtpHideScroll))
        return;
    CPtrArray controls;
    CollectScrolledControls(controls);
    int index = -1;
    for (int i = 0; i < static_cast<int>(controls.GetSize()); ++i) {
        if (controls[i] == control)
            index = i;
    }
    if (index < 0)
        return;
    CRect client;
    GetClientRect(&client);
    if (index < m_nFirstShown) {
        m_nFirstShown = index;
        LayoutScrolled(client.Height(), FALSE);
    } else {
        m_nLastShown = index + 1;
        LayoutScrolled(client.Height(), TRUE);
    }
    Redraw();
}

// ---- animation and shadows ---------------------------------------------------------------------------

int CXTPPopupBar::ChooseAnimation() const
{
    CXTPCommandBarsOptions* options = CXTPCommandBars::OptionsOf(FindCommandBars());
    if (!options || (m_hWnd && ::GetWindow(m_hWnd, GW_CHILD)))
        return xtpAnimateNone;
    int type = options->animationType;
    if (type == xtpAnimateRandom) {
        const int pick = std::rand() % 3;
        type = pick == 0 ? xtpAnimateFade : pick == 1 ? xtpAnimateSlide : xtpAnimateUnfold;
    } else if (type == xtpAnimateWindowsDefault) {
        BOOL menuAnimation = FALSE;
        ::SystemParametersInfoW(SPI_GETMENUANIMATION, 0, &menuAnimation, 0);
        if (!menuAnimation)
            return xtpAnimateNone;
        BOOL fade = FALSE;
        ::SystemParametersInfoW(SPI_GETMENUFADE, 0, &fade, 0);
        type = fade ? xtpAnimateFade : xtpAnimateSlide;
    }
    return type == xtpAnimateUnfold || type == xtpAnimateSlide || type == xtpAnimateFade ? type : xtpAnimateNone;
}

int CXTPPopupBar::DecideOpeningAnimation()
{
    // Only a context menu, or the first popup after its parent bar began tracking by the mouse,
    // animates: moving along a menu bar opens the neighbours at once.
    CXTPCommandBar* parent = GetParentBar();
    const BOOL asked = !parent || parent->m_bTrackOnHover;
    if (parent)
        parent->m_bTrackOnHover = FALSE;
    if (!asked || InCustomizeMode() || (m_hWnd && ::GetWindow(m_hWnd, GW_CHILD)))
        return xtpAnimateNone;
    return ChooseAnimation();
}

BOOL CXTPPopupBar::CopyScreen(const CRect& rect, CDC& memory, CBitmap& bitmap) const
{
    if (rect.IsRectEmpty())
        return FALSE;
    CWindowDC screen(nullptr);
    if (!memory.CreateCompatibleDC(&screen) || !bitmap.CreateCompatibleBitmap(&screen, rect.Width(), rect.Height()))
        return FALSE;
    memory.SelectObject(&bitmap);
    ::BitBlt(memory.GetSafeHdc(), 0, 0, rect.Width(), rect.Height(), screen.GetSafeHdc(), rect.left, rect.top,
             SRCCOPY);
    return TRUE;
}

void CXTPPopupBar::AnimatePopup()
{
    CXTPPaintManager* paintManager = ResolvePaintManager();
    const int animation = m_nPendingAnimation;
    m_nPendingAnimation = xtpAnimateNone;
    if (!m_hWnd)
        return;
    CRect window;
    GetWindowRect(&window);
    CDC screenCopy;
    CBitmap screenBitmap;
    if (animation == xtpAnimateNone || !paintManager || ::IsWindowVisible(m_hWnd) ||
        !CopyScreen(window, screenCopy, screenBitmap)) {
        if (!::IsWindowVisible(m_hWnd))
            ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        if (paintManager)
            paintManager->PreparePopupBar(this);
        return;
    }
    // The parent's pressed look and the site's own painting come first, so that the copy of the
    // screen the popup grows over is what the user sees.
    if (CXTPCommandBar* parent = GetParentBar()) {
        parent->Redraw();
        if (parent->GetSafeHwnd())
            parent->UpdateWindow();
    }
    if (CWnd* site = GetSiteWindow(); site && site->GetSafeHwnd())
        site->UpdateWindow();
    // (the copy above was taken while the window was still hidden)
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOREDRAW);
    const CRect client(0, 0, window.Width(), window.Height());
    CClientDC windowDC(this);
    ::BitBlt(windowDC.GetSafeHdc(), 0, 0, client.Width(), client.Height(), screenCopy.GetSafeHdc(), 0, 0, SRCCOPY);
    paintManager->PreparePopupBar(this);
    CDC buffer;
    CBitmap bufferBitmap;
    if (buffer.CreateCompatibleDC(&windowDC) &&
        bufferBitmap.CreateCompatibleBitmap(&windowDC, client.Width(), client.Height())) {
        CGdiObject* oldBitmap = buffer.SelectObject(&bufferBitmap);
        DrawBar(&buffer, client);
        paintManager->AnimatePopupBar(&windowDC, &buffer, client, animation);
        // The last frame is the popup itself, whatever the animation drew.
        ::BitBlt(windowDC.GetSafeHdc(), 0, 0, client.Width(), client.Height(), buffer.GetSafeHdc(), 0, 0, SRCCOPY);
        buffer.SelectObject(oldBitmap);
    }
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CXTPPopupBar::UpdateShadows()
{
    if (!m_hWnd)
        return;
    CXTPPaintManager* paintManager = ResolvePaintManager();
    CXTPShadowManager* shadows = paintManager ? paintManager->GetShadowManager() : nullptr;
    if (!shadows)
        return;
    shadows->RemoveShadows(m_hWnd);
    if (m_barPosition == xtpBarPopup && m_bShowShadow && paintManager->m_bPopupShadows && !InCustomizeMode() &&
        ::IsWindowVisible(m_hWnd))
        shadows->SetShadowForWindow(this, m_rcExclude, 0);
}

// ---- drawing -----------------------------------------------------------------------------------------

void CXTPPopupBar::DrawScrollArea(CDC* dc, const SCROLLINFO& area, BOOL up)
{
    if (area.rc.IsRectEmpty())
        return;
    const CPoint c = area.rc.CenterPoint();
    const COLORREF color = ::GetSysColor(COLOR_BTNTEXT);
    // A small triangle: three pixels to each side of the centre, pointing to where the menu goes.
    for (int row = 0; row <= 3; ++row) {
        const int half = up ? row : 3 - row;
        dc->FillSolidRect(c.x - half, c.y - 2 + row, 2 * half + 1, 1, color);
    }
}

void CXTPPopupBar::DrawBar(CDC* dc, CRect clip)
{
    if (!dc)
        return;
    CXTPCommandBar::DrawBar(dc, clip);
    CXTPPaintManager* paintManager = ResolvePaintManager();
    if (paintManager && m_bTearOffPopup && !m_rcTearOffGripper.IsRectEmpty())
        paintManager->DrawTearOffStrip(dc, m_rcTearOffGripper, m_bTearOffSelected, TRUE);
    if (paintManager && m_nResizeMode && !m_rcResizeGripper.IsRectEmpty())
        paintManager->DrawPopupBarResizeGripper(dc, m_rcResizeGripper, m_nResizeMode == 2 ? 2 : 1);
    if (m_bScrolling) {
        DrawScrollArea(dc, m_scrollUp, TRUE);
        DrawScrollArea(dc, m_scrollDown, FALSE);
    }
}

// ---- mouse and timers -------------------------------------------------------------------------------

void CXTPPopupBar::OnMouseMove(UINT flags, CPoint point)
{
    if (m_nLockMouseMove > 0)
        return;
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(point)) {
        // The control that opened this popup stays lit while the pointer is on the popup.
        CXTPCommandBar* parent = GetParentBar();
        if (parent && m_pControlPopup && parent->GetHotIndex() != m_pControlPopup->GetIndex() &&
            parent->GetControl(m_pControlPopup->GetIndex()) == m_pControlPopup)
            parent->SelectControl(m_pControlPopup->GetIndex(), FALSE);
    }
    if (m_bScrolling) {
        for (SCROLLINFO* area : {&m_scrollDown, &m_scrollUp}) {
            if (!area->rc.IsRectEmpty() && area->rc.PtInRect(point)) {
                if (!area->IsActive()) {
                    area->Start();
                    SelectControl(-1);
                }
            } else {
                area->Stop();
            }
        }
    }
    if (m_bTearOffPopup && !InCustomizeMode() && !m_bTearOffSelected && m_rcTearOffGripper.PtInRect(point)) {
        SelectControl(-1);
        m_nTearOffTimer = SetTimer(XTP_TID_TEAROFFSELECTED, kScrollInterval);
    }
    CXTPCommandBar::OnMouseMove(flags, point);
}

void CXTPPopupBar::OnLButtonDown(UINT flags, CPoint point)
{
    const BOOL onTearOff = m_bTearOffPopup && m_rcTearOffGripper.PtInRect(point);
    const BOOL onResize = m_nResizeMode && m_rcResizeGripper.PtInRect(point);
    if (!onTearOff && !onResize) {
        CXTPCommandBar::OnLButtonDown(flags, point);
        return;
    }
    CXTPReferenceHold<CXTPCommandBar> hold(this);
    CXTPMouseManager* mouse = XTPMouseManager();
    mouse->LockTrackingMode(TRUE);
    if (onTearOff) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEALL));
        TrackTearOff();
    } else {
        TrackResize();
    }
    mouse->LockTrackingMode(FALSE);
    CXTPMouseManager::ResetMousePosition();
}

BOOL CXTPPopupBar::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    if (m_nResizeMode && hitTest == HTCLIENT) {
        CPoint point;
        ::GetCursorPos(&point);
        ScreenToClient(&point);
        if (m_rcResizeGripper.PtInRect(point)) {
            const wchar_t* cursor = m_nResizeMode == 2 ? IDC_SIZENS : IsRightToLeft() ? IDC_SIZENESW : IDC_SIZENWSE;
            ::SetCursor(::LoadCursorW(nullptr, cursor));
            return TRUE;
        }
    }
    return CWnd::OnSetCursor(window, hitTest, message);
}

void CXTPPopupBar::OnTimer(UINT_PTR id)
{
    switch (id) {
    case XTP_TID_SCROLLDOWN:
        if (!ScrollStep(TRUE))
            m_scrollDown.Stop();
        return;
    case XTP_TID_SCROLLUP:
        if (!ScrollStep(FALSE))
            m_scrollUp.Stop();
        return;
    case XTP_TID_TEAROFFSELECTED: {
        CPoint point;
        ::GetCursorPos(&point);
        ScreenToClient(&point);
        const BOOL on = m_rcTearOffGripper.PtInRect(point);
        if (on && !m_bTearOffSelected) {
            m_bTearOffSelected = TRUE;
            Redraw();
        } else if (!on) {
            m_bTearOffSelected = FALSE;
            KillTimer(XTP_TID_TEAROFFSELECTED);
            m_nTearOffTimer = 0;
            Redraw();
        }
        return;
    }
    case XTP_TID_EXPANDEDPOPUP:
        KillTimer(id);
        if (GetSelected() && GetSelected() == FindExpandButton())
            Expand();
        return;
    default:
        CXTPCommandBar::OnTimer(id);
        return;
    }
}

BOOL CXTPPopupBar::OnNcCreate(LPCREATESTRUCTW createStruct)
{
    if (!CWnd::OnNcCreate(createStruct))
        return FALSE;
    // A bar window starts in the activation state of the frame it belongs to.
    if (createStruct && (createStruct->style & kBarStyleBit)) {
        const HWND owner = createStruct->hwndParent ? ::GetAncestor(createStruct->hwndParent, GA_ROOT) : nullptr;
        const HWND foreground = ::GetForegroundWindow();
        const BOOL active = owner && (foreground == owner ||
                                      (foreground == ::GetLastActivePopup(owner) &&
                                       ::SendMessageW(foreground, WM_FLOATSTATUS, FS_SYNCACTIVE, 0) != 0));
        ::SendMessageW(m_hWnd, WM_FLOATSTATUS, active ? FS_ACTIVATE : FS_DEACTIVATE, 0);
    }
    return TRUE;
}

LRESULT CXTPPopupBar::OnNcActivateMessage(WPARAM wParam, LPARAM)
{
    // The frame's caption keeps its active look while a menu shows: activation is swallowed.
    if (wParam)
        return 0;
    return Default();
}

LRESULT CXTPPopupBar::OnFloatStatus(WPARAM wParam, LPARAM)
{
    return (wParam & kFloatStatusSyncActive) && (GetStyle() & kBarStyleBit) ? TRUE : FALSE;
}

// ---- accessibility -------------------------------------------------------------------------------------

HRESULT CXTPPopupBar::get_accParent(IDispatch** parent)
{
    if (!parent)
        return E_INVALIDARG;
    *parent = nullptr;
    if (!m_pControlPopup)
        return CXTPCommandBar::get_accParent(parent);
    IAccessible* accessible = m_pControlPopup->GetAccessible();
    if (!accessible)
        return E_FAIL;
    accessible->AddRef();
    *parent = accessible;
    return S_OK;
}

// ---- keys ----------------------------------------------------------------------------------------------

BOOL CXTPPopupBar::HandleTrackingKey(UINT key, LPARAM keyData)
{
    // The thread's keyboard hook sees keys before the modal loops do: while one runs, Esc ends it
    // by taking its capture away, and every other key is swallowed.
    if (m_bTearOffTracking || m_bResizeTracking) {
        if (key == VK_ESCAPE) {
            m_bLoopCancelled = TRUE;
            if (::GetCapture() == m_hWnd)
                ::ReleaseCapture();
        }
        return TRUE;
    }
    // Expanding lays the popup out again with the command-UI update, whose handlers may end it or
    // let go of it: held until the key is handled, and the key goes no further when it closed.
    CXTPReferenceHold<CXTPCommandBar> hold(this);
    if (key == VK_DOWN && m_bHiddenItems && !m_bExpanded) {
        const BOOL control = ::GetKeyState(VK_CONTROL) < 0;
        const int next = m_pControls->FindNextNavigable(m_nSelected, 1);
        const BOOL wraps = m_nSelected != -1 && next != -1 && next <= m_nSelected;
        if ((control || wraps) && Expand() && !m_hWnd)
            return TRUE;
    }
    // Then the bars' own handling, whose answer stands: 2 leaves the key to the focused window (a
    // box on this popup being typed into, customize and help mode), 0 to the other hook targets.
    return CXTPCommandBar::HandleTrackingKey(key, keyData);
}

// ---- shortcut texts ------------------------------------------------------------------------------------

void CXTPPopupBar::CollectShortcutTexts()
{
    CXTPCommandBarsOptions* options = CXTPCommandBars::OptionsOf(FindCommandBars());
    if (!options || !options->bAutoUpdateShortcuts)
        return;
    // Context menus show no shortcut texts unless the options ask for them.
    const CXTPCommandBar* root = GetRootParentBar();
    const BOOL contextMenu = root->IsKindOf(RUNTIME_CLASS(CXTPPopupBar)) &&
                             static_cast<const CXTPPopupBar*>(root)->m_bContextMenu;
    if (contextMenu && !options->bShowContextMenuAccelerators) {
        for (int i = 0; i < GetControlCount(); ++i)
            GetControl(i)->SetShortcutTextAuto(L"");
        return;
    }
    CXTPCommandBar::CollectShortcutTexts();
}

// ---- the tear-off loop -----------------------------------------------------------------------------------

void CXTPPopupBar::TrackTearOff()
{
    CHandlingScope handling;    // a loop: what its messages end is freed once it is over
    if (::GetCapture() || !m_hWnd)
        return;
    const HWND window = m_hWnd;
    m_pTearOffBar = nullptr;
    SetCapture();
    m_bTearOffTracking = TRUE;
    m_bLoopCancelled = FALSE;
    CRect gripper = m_rcTearOffGripper;
    ClientToScreen(&gripper);
    gripper.InflateRect(kTearOffSlack, kTearOffSlack);
    BOOL inside = TRUE;
    CPoint last(-1, -1);
    while (::IsWindow(window) && ::GetCapture() == window) {
        MSG msg;
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (!got || got == -1) {
            // The program's loop must still see the quit.
            if (!got)
                ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        const bool release = msg.message == WM_LBUTTONUP;
        if (msg.message == WM_MOUSEMOVE || release) {
            // The release carries the pointer's last place, and the system need not send a move
            // before it: the torn-off bar ends where the button went up.
            CPoint point;
            if (release) {
                point = CPoint(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
                ::ClientToScreen(msg.hwnd, &point);
            } else {
                ::GetCursorPos(&point);
            }
            if (point != last) {
                last = point;
                const BOOL nowInside = gripper.PtInRect(point);
                if (nowInside != inside) {
                    inside = nowInside;
                    ShowTearOffToolBar(inside, point);
                    // Hiding the window may let the capture go with it; the drag is not over.
                    if (!release && ::IsWindow(window) && ::GetCapture() != window)
                        ::SetCapture(window);
                }
                if (m_pTearOffBar)
                    MoveTearOffBar(point);
            }
            if (release)
                break;
            continue;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
            break;
        if ((msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST))
            continue;
        ::DispatchMessageW(&msg);
    }
    if (::GetCapture() == window)
        ::ReleaseCapture();
    m_bTearOffTracking = FALSE;
    if (m_pTearOffBar) {
        m_pTearOffBar = nullptr;
        CXTPCommandBars::EndAllTracking();
    } else if (::IsWindow(window) && !::IsWindowVisible(window)) {
        // Released away from the gripper without a toolbar to show: the menu comes back.
        ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
}

void CXTPPopupBar::ShowTearOffToolBar(BOOL inside, CPoint point)
{
    if (m_hWnd)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                           (inside ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    if (inside) {
        if (m_pTearOffBar) {
            m_pTearOffBar->SetVisible(FALSE);
            m_pTearOffBar = nullptr;
        }
        return;
    }
    if (m_pTearOffBar)
        return;
    CXTPCommandBars* commandBars = FindCommandBars();
    if (!commandBars)
        return;
    CXTPCommandBar* bar = nullptr;
    if (CXTPToolBar* existing = m_nTearOffID ? commandBars->GetToolBarById(static_cast<int>(m_nTearOffID)) : nullptr) {
        // The toolbar leaves its dock bar and becomes a window of its own, so that it follows the
        // pointer in screen coordinates and is saved where it floats. One that may not float is
        // not torn off.
        bar = AsBar(existing);
        if (!bar->CanDockAt(xtpBarFloating))
            return;
        // The site hears the toolbar show (0x2855) and may take it away, close this popup or
        // close the frame with the command bars: nothing is torn off then.
        CXTPReferenceHold<CXTPCommandBar> holdPopup(this);
        CXTPReferenceHold<CXTPCommandBar> holdBar(bar);
        const CWndEndWatch barsEnd(commandBars->GetEndMark());
        const HWND popupWindow = m_hWnd;
        bar->SetVisible(TRUE);
        if (barsEnd.Ended() || (popupWindow && !::IsWindow(popupWindow)) || commandBars->FindIndex(existing) < 0)
            return;
        commandBars->RelayoutFrame();
    } else if (CXTPToolBar* made = commandBars->CreateCustomToolBar(m_strTearOffCaption,
                                                                    static_cast<int>(m_nTearOffID), TRUE)) {
        bar = AsBar(made);
        bar->SetMRUWidth(m_nTearOffWidth);
        CXTPControl* expand = FindExpandButton();
        for (int i = 0; i < GetControlCount(); ++i) {
            CXTPControl* control = GetControl(i);
            if (control == expand)
                continue;
            if (CXTPControl* copy = bar->GetControls()->AddCopyOf(control))
                copy->SetHideFlags(copy->GetHideFlags() & ~DWORD(xtpHideExpand | xtpHideScroll));
        }
    }
    if (!bar)
        return;
    m_pTearOffBar = bar;
    if (CWnd* site = GetSiteWindow(); site && site->GetSafeHwnd()) {
        // The site's handler may take the new bar away again, or close the frame with this popup:
        // both are held, and the bar is placed only while both windows are still there.
        CXTPReferenceHold<CXTPCommandBar> holdPopup(this);
        CXTPReferenceHold<CXTPCommandBar> holdBar(bar);
        const HWND popupWindow = m_hWnd;
        const HWND barWindow = bar->GetSafeHwnd();
        site->SendMessage(XTPWM_TEAROFFPOPUP, reinterpret_cast<WPARAM>(bar), reinterpret_cast<LPARAM>(this));
        if ((barWindow && !::IsWindow(barWindow)) || (popupWindow && !::IsWindow(popupWindow))) {
            if (m_pTearOffBar == bar)
                m_pTearOffBar = nullptr;
            return;
        }
    }
    m_szTearOffBar = bar->ComputeLayout(-1, kTearOffMeasureLayout);
    MoveTearOffBar(point);
    bar->OnIdleUpdate();
    bar->Redraw();
}

void CXTPPopupBar::MoveTearOffBar(CPoint point)
{
    if (!m_pTearOffBar || !m_pTearOffBar->GetSafeHwnd())
        return;
    ::SetWindowPos(m_pTearOffBar->GetSafeHwnd(), nullptr, point.x - m_szTearOffBar.cx / 2, point.y - kTearOffSlack,
                   m_szTearOffBar.cx, m_szTearOffBar.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// ---- the gallery resize loop ---------------------------------------------------------------------------

void CXTPPopupBar::TrackResize()
{
    CHandlingScope handling;    // a loop: what its messages end is freed once it is over
    CXTPControl* gallery = FindGallery();
    if (!gallery || !m_nResizeMode || ::GetCapture() || !m_hWnd)
        return;
    const HWND window = m_hWnd;
    CXTPReferenceHold<CXTPControl> holdGallery(gallery);
    OpenControlPopup(-1);
    SelectControl(-1);
    SetCapture();
    // The sizes follow the pointer from where the button went down (the press this runs for): the
    // pointer may be elsewhere already when the loop begins, after a quick drag or on a busy thread.
    const DWORD pressedAt = ::GetMessagePos();
    const CPoint start(static_cast<short>(LOWORD(pressedAt)), static_cast<short>(HIWORD(pressedAt)));
    const int startWidth = gallery->GetWidth() > 0 ? gallery->GetWidth() : gallery->GetRect().Width();
    const int startHeight = gallery->GetHeight() > 0 ? gallery->GetHeight() : gallery->GetRect().Height();
    const int minWidth = std::max(gallery->GetCustomizeMinWidth(), 0);
    const int minHeight = std::max(gallery->GetResizeMinHeight(), 0);
    const BOOL mirrored = IsRightToLeft();
    m_bResizeTracking = TRUE;
    m_bLoopCancelled = FALSE;
    auto restore = [&] {
        if (m_nResizeMode & 1)
            gallery->SetWidth(startWidth);
        if (m_nResizeMode & 2)
            gallery->SetHeight(startHeight);
        RelayoutInPlace();
    };
    while (::IsWindow(window) && ::GetCapture() == window) {
        MSG msg;
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (!got || got == -1) {
            if (!got)
                ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        const bool release = msg.message == WM_LBUTTONUP;
        if (msg.message == WM_MOUSEMOVE || release) {
            // The release carries the pointer's last place, and the system need not send a move
            // before it: the gallery ends at the size the button went up at.
            CPoint point;
            if (release) {
                point = CPoint(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
                ::ClientToScreen(msg.hwnd, &point);
            } else {
                ::GetCursorPos(&point);
            }
            const int dx = mirrored ? start.x - point.x : point.x - start.x;
            const int dy = point.y - start.y;
            BOOL changed = FALSE;
            if (m_nResizeMode & 1) {
                const int width = std::max(startWidth + dx, minWidth);
                changed |= width != gallery->GetWidth();
                gallery->SetWidth(width);
            }
            if (m_nResizeMode & 2) {
                const int height = std::max(startHeight + dy, minHeight);
                changed |= height != gallery->GetHeight();
                gallery->SetHeight(height);
            }
            if (changed)
                RelayoutInPlace();
            if (release)
                break;
            continue;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            m_bLoopCancelled = TRUE;
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    if (::GetCapture() == window)
        ::ReleaseCapture();
    m_bResizeTracking = FALSE;
    if (m_bLoopCancelled && ::IsWindow(window))
        restore();
    m_bLoopCancelled = FALSE;
}

// ---- copying and the selection -------------------------------------------------------------------------

int CXTPPopupBar::GetSelectedCommand(BOOL asIndex) const
{
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* control = GetControl(i);
        if (control->IsVisible() && control->GetChecked())
            return asIndex ? i : control->GetID();
    }
    return -1;
}

void CXTPPopupBar::CopyFrom(CXTPCommandBar* other, BOOL recursive)
{
    CXTPCommandBar::CopyFrom(other, recursive);
    if (!other || !other->IsKindOf(RUNTIME_CLASS(CXTPPopupBar)))
        return;
    const auto* popup = static_cast<const CXTPPopupBar*>(other);
    m_bTearOffPopup = popup->m_bTearOffPopup;
    m_strTearOffCaption = popup->m_strTearOffCaption;
    m_nTearOffID = popup->m_nTearOffID;
    m_nTearOffWidth = popup->m_nTearOffWidth;
    m_bShowShadow = popup->m_bShowShadow;
    m_rcBorders = popup->m_rcBorders;
    m_bContextMenu = popup->m_bContextMenu;
}

void CXTPPopupBar::SetDoubleGripper(BOOL on)
{
    if (on)
        m_dwStyle |= XTP_CBRS_GRIPPER;
    else
        m_dwStyle &= ~XTP_CBRS_GRIPPER;
}

CXTPCommandBar* CXTPPopupBar::CloneBar(BOOL recursive)
{
    return CXTPCommandBar::CloneBar(recursive);
}

void CXTPPopupBar::ExchangeProperties(CXTPPropExchange* px)
{
    CXTPCommandBar::ExchangeProperties(px);
    if (!px)
        return;
    const int schema = px->m_nSchema;
    ExchangeBoolProperty(px, L"TearOffPopup", m_bTearOffPopup, FALSE);
    ExchangeStringPropertyDefault(px, L"TearOffCaption", m_strTearOffCaption, L"");
    long value = static_cast<long>(m_nTearOffID);
    ExchangeLongPropertyDefault(px, L"TearOffId", value, 0);
    m_nTearOffID = static_cast<UINT>(value);
    value = m_nTearOffWidth;
    ExchangeLongPropertyDefault(px, L"TearOffWidth", value, 0);
    m_nTearOffWidth = static_cast<int>(value);
    if (schema > 3) {
        ExchangeRectProperty(px, L"Borders", m_rcBorders, CRect(2, 4, 2, 4));
        if (px->IsLoading())
            m_rcBorders = XTPBoundedStoredBorders(m_rcBorders);
        ExchangeBoolProperty(px, L"ShowShadow", m_bShowShadow, TRUE);
    }
    if (schema > 8)
        ExchangeBoolProperty(px, L"DoubleGripper", m_bDoubleGripper, FALSE);
    if (px->IsLoading() && schema < 20)
        m_dwStyle |= kOldSchemaGripperStyle;
    if (schema > 18)
        ExchangeBoolProperty(px, L"ContextMenu", m_bContextMenu, FALSE);
}

// ---- the popup toolbar ------------------------------------------------------------------------------------

CXTPPopupToolBar::CXTPPopupToolBar()
{
    SetType(xtpBarTypeNormal);
}

CSize CXTPPopupToolBar::ComputeLayout(int, DWORD)
{
    return CXTPPopupBar::ComputeLayout(0, 0);
}
