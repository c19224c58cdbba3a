/*
 * Lays out a host window's child controls by per-edge anchor factors. Init records the host's
 * client size as both the starting and the last size, sets the minimum tracking size and
 * WS_CLIPCHILDREN, and registers the size gripper. Because Init drops every item, controls must be
 * registered with SetControlAnchors after it. Each Relayout, driven by the host's WM_SIZE, has
 * MoveItem turn the size change into a target float rectangle per item, moves all controls in one
 * deferred batch (or one by one if that fails), and only then commits the targets. GetMinMaxInfo
 * turns the client-size limits into window-size limits, and CXTPResizeDialog wires these calls to
 * its messages.
 */
#include "toolkit/foundation/XTPResize.h"

#include "framework/window/WinApp.h"

#include <cwchar>

namespace {

// Maps the window's screen rectangle into the host's client coordinates, converting its two
// corners as two POINTs.
RECT WindowRectInHost(HWND wnd, HWND host)
{
    RECT rect{};
    ::GetWindowRect(wnd, &rect);
    ::MapWindowPoints(HWND_DESKTOP, host, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool IsGroupBox(HWND wnd)
{
    // The buffer holds eight characters plus the null. A class name that only begins with "Button"
    // therefore differs from it at the seventh character and is rejected.
    wchar_t className[9] = {};
    ::GetClassNameW(wnd, className, 9);
    if (_wcsnicmp(className, L"Button", 8) != 0)
        return false;
    // A button counts as a group box only when its style masked with 0x7 equals BS_GROUPBOX and it
    // has no WS_TABSTOP.
    const LONG_PTR style = ::GetWindowLongPtrW(wnd, GWL_STYLE);
    return (style & 0x7) == BS_GROUPBOX && !(style & WS_TABSTOP);
}

}    // namespace

// ---- CXTPResizeItem ----

CXTPResizeItem::CXTPResizeItem(CWnd* wnd, const CXTPResizeFactorRect& factors, const CXTPResizeFactorRect& rect,
                               bool ownsWindow)
    : m_bOwnsWindow(ownsWindow), m_pWnd(wnd), m_factors(factors), m_rect(rect), m_rectStart(rect), m_rectPending(rect)
{
}

CXTPResizeItem::~CXTPResizeItem()
{
    // The wrapper is detached first, so deleting it leaves the control's window in place. Wrappers
    // found through FromHandlePermanent are not owned and are never deleted here.
    if (m_bOwnsWindow && m_pWnd) {
        m_pWnd->Detach();
        delete m_pWnd;
    }
}

void CXTPResizeItem::PrepareItem(CXTPResize* resize)
{
    if (resize->GetOptionFlags() & CXTPResize::xtpResizeNoTransparentGroup)
        return;
    HWND wnd = m_pWnd->GetSafeHwnd();
    if (!wnd || !IsGroupBox(wnd))
        return;
    // A group box paints its whole rectangle; transparent, the controls inside it stay visible
    // while it moves over them.
    ::SetWindowLongPtrW(wnd, GWL_EXSTYLE, ::GetWindowLongPtrW(wnd, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
    ::SetWindowPos(wnd, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // Makes Relayout invalidate this control after every pass, so the moved transparent frame is
    // redrawn over what now lies beneath it.
    m_bRepaint = true;
}

// ---- CXTPSizeIcon ----

IMPLEMENT_DYNAMIC(CXTPSizeIcon, CScrollBar)

BEGIN_MESSAGE_MAP(CXTPSizeIcon, CScrollBar)
    ON_WM_SETCURSOR()
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CXTPSizeIcon::CXTPSizeIcon() : m_hCursor(::LoadCursorW(nullptr, IDC_SIZENWSE)) {}

BOOL CXTPSizeIcon::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // The diagonal cursor is forced only over the client area; other hit codes keep the scroll
    // bar's own handling.
    if (nHitTest == HTCLIENT && m_hCursor) {
        ::SetCursor(m_hCursor);
        return TRUE;
    }
    return CScrollBar::OnSetCursor(pWnd, nHitTest, message);
}

void CXTPSizeIcon::OnSetFocus(CWnd*)
{
    // swallowed: the gripper is a handle, not a control to type into
}

// ---- CXTPResize ----

CXTPResize::CXTPResize(CWnd* pHost, int nOptionFlags) : m_nOptionFlags(nOptionFlags), m_pHost(pHost) {}

CXTPResize::~CXTPResize()
{
    RemoveAllItems();
}

CSize CXTPResize::ClientSize() const
{
    RECT client{};
    ::GetClientRect(m_pHost->GetSafeHwnd(), &client);
    return CSize(client.right - client.left, client.bottom - client.top);
}

void CXTPResize::Init()
{
    // Without a created host nothing is measured, and the previous items and sizes stay as they
    // were.
    if (!m_pHost || !m_pHost->GetSafeHwnd())
        return;
    RemoveAllItems();

    // Both sizes start equal, so the first Relayout measures its change from here. With
    // xtpResizeNoMinsize, m_szMin keeps whatever SetMinSize gave it.
    m_szInitial = m_szLast = ClientSize();
    if (!(m_nOptionFlags & xtpResizeNoMinsize))
        m_szMin = m_szInitial;

    HWND host = m_pHost->GetSafeHwnd();
    if (!(m_nOptionFlags & xtpResizeNoClipChildren))
        ::SetWindowLongPtrW(host, GWL_STYLE, ::GetWindowLongPtrW(host, GWL_STYLE) | WS_CLIPCHILDREN);

    if (m_nOptionFlags & xtpResizeNoSizeIcon)
        return;
    // A gripper created by an earlier Init is kept. It is only raised to the top and registered
    // again, because RemoveAllItems dropped its item.
    if (!m_scrollIcon.GetSafeHwnd()) {
        RECT client{};
        ::GetClientRect(host, &client);
        // The gripper is one scroll-bar width by one scroll-bar height, at the bottom-right
        // corner, inset by one pixel. For example, a 400x300 client with 17-pixel metrics gives
        // (382, 282, 399, 299).
        const RECT grip{client.right - 1 - ::GetSystemMetrics(SM_CXVSCROLL),
                        client.bottom - 1 - ::GetSystemMetrics(SM_CYHSCROLL), client.right - 1, client.bottom - 1};
        if (!m_scrollIcon.Create(WS_CHILD | WS_VISIBLE | SBS_SIZEGRIP, grip, m_pHost, kSizeIconId))
            return;
    }
    ::SetWindowPos(m_scrollIcon.GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED);
    // Factors of 1 on all four edges move the whole gripper by the full change, so it follows the
    // corner without changing size.
    SetControlAnchors(kSizeIconId, m_scrollIcon.GetSafeHwnd(), {1, 1, 1, 1});
}

void CXTPResize::AdjustClientSize(CSize&) {}

void CXTPResize::SetControlAnchors(int nID, HWND hWnd, const CXTPResizeFactorRect& factors)
{
    if (!m_pHost || !m_pHost->GetSafeHwnd())
        return;
    // Items are matched by control id alone. Registering the same id again adds the factors:
    // {0,0,1,0} followed by {0,0,0,1} gives {0,0,1,1}.
    for (auto& item : m_items) {
        HWND wnd = item->m_pWnd ? item->m_pWnd->GetSafeHwnd() : nullptr;
        if (wnd && ::IsWindow(wnd) && ::GetDlgCtrlID(wnd) == nID) {
            item->m_factors += factors;
            return;
        }
    }

    HWND host = m_pHost->GetSafeHwnd();
    if (!hWnd)
        hWnd = ::GetDlgItem(host, nID);

    // An id with no control still gets its item; it holds no window, and every pass skips it.
    CWnd* wnd = hWnd ? CWnd::FromHandlePermanent(hWnd) : nullptr;
    // An existing permanent wrapper is used as it is. Otherwise a new CWnd wraps the handle (or
    // nothing) and the item owns it.
    bool owns = false;
    if (!wnd) {
        wnd = new CWnd;
        if (hWnd)
            wnd->Attach(hWnd);
        owns = true;
    }
    // The start rectangle is where the control stands now, in host client coordinates; with no
    // window it is all zeros.
    const CXTPResizeFactorRect rect = ::IsWindow(hWnd) ? CXTPResizeFactorRect(WindowRectInHost(hWnd, host))
                                                       : CXTPResizeFactorRect();
    auto item = std::make_unique<CXTPResizeItem>(wnd, factors, rect, owns);
    // Prepared before joining the list, so a group box is already transparent on the first pass.
    item->PrepareItem(this);
    m_items.push_back(std::move(item));
}

void CXTPResize::RemoveAllItems()
{
    m_items.clear();
}

BOOL CXTPResize::MoveItem(HDWP& hdwp, CXTPResizeItem* pItem, float dx, float dy)
{
    HWND wnd = pItem->m_pWnd ? pItem->m_pWnd->GetSafeHwnd() : nullptr;
    if (!wnd || !::IsWindow(wnd))
        return TRUE;

    // The first pass ignores the caller's dx. With an initial width of 400, a control first
    // positioned while the client is 460 wide gets dx 60. Later passes use the change since the
    // last pass.
    if (!pItem->m_bPositioned) {
        // An item's first pass takes the whole change since the start, so a control registered
        // after the host had already been resized still lands where its factors put it.
        CSize size = ClientSize();
        AdjustClientSize(size);
        dx = static_cast<float>(size.cx - m_szInitial.cx);
        dy = static_cast<float>(size.cy - m_szInitial.cy);
    }

    const CXTPResizeFactorRect& cur = pItem->m_rect;
    const CXTPResizeFactorRect& f = pItem->m_factors;
    // Each edge moves by its factor times the change, kept as float. A left factor of 0.5 with dx
    // 60 moves the left edge by 30, and halves add up correctly over passes.
    const CXTPResizeFactorRect next(cur.left + f.left * dx, cur.top + f.top * dy, cur.right + f.right * dx,
                                    cur.bottom + f.bottom * dy);
    // The target is recorded even when nothing moves, because Relayout commits m_rectPending for
    // every item that has a window.
    pItem->m_rectPending = next;
    if (next == cur)
        return TRUE;

    const int x = static_cast<int>(next.left);
    const int y = static_cast<int>(next.top);
    const int cx = static_cast<int>(next.right - next.left);
    const int cy = static_cast<int>(next.bottom - next.top);
    const RECT now = WindowRectInHost(wnd, m_pHost->GetSafeHwnd());
    // SWP_NOMOVE is set when the truncated position is unchanged, and SWP_NOSIZE when the
    // truncated size is unchanged. A size change instead gets SWP_NOCOPYBITS, so the control
    // repaints rather than keeping its old pixels.
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    if (x == now.left && y == now.top)
        flags |= SWP_NOMOVE;
    if (static_cast<int>(next.right) - x == now.right - now.left && static_cast<int>(next.bottom) - y == now.bottom - now.top)
        flags |= SWP_NOSIZE;
    else
        flags |= SWP_NOCOPYBITS;

    // DeferWindowPos may return a different handle, so the result replaces hdwp. On failure the
    // old structure is gone and null reaches Relayout.
    hdwp = ::DeferWindowPos(hdwp, wnd, nullptr, x, y, cx, cy, flags);
    return hdwp != nullptr;
}

void CXTPResize::MoveItemsDirectly()
{
    HWND host = m_pHost->GetSafeHwnd();
    for (auto& item : m_items) {
        HWND wnd = item->m_pWnd ? item->m_pWnd->GetSafeHwnd() : nullptr;
        if (!wnd || !::IsWindow(wnd))
            continue;
        // Reuses the targets MoveItem computed. Controls already at their truncated target are
        // skipped.
        const CXTPResizeFactorRect& next = item->m_rectPending;
        const int x = static_cast<int>(next.left);
        const int y = static_cast<int>(next.top);
        const RECT now = WindowRectInHost(wnd, host);
        if (x == now.left && y == now.top && static_cast<int>(next.right) - x == now.right - now.left &&
            static_cast<int>(next.bottom) - y == now.bottom - now.top)
            continue;
        ::SetWindowPos(wnd, nullptr, x, y, static_cast<int>(next.right - next.left),
                       static_cast<int>(next.bottom - next.top),
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOCOPYBITS);
    }
}

void CXTPResize::Relayout()
{
    if (m_items.empty() || !m_pHost || !m_pHost->GetSafeHwnd())
        return;
    CSize size = ClientSize();
    if (size.cx == 0 || size.cy == 0)
        return;    // minimised: the controls stay, and restoring continues from the last size

    AdjustClientSize(size);
    // Measured from the last committed size after AdjustClientSize. For example, last 400x300 and
    // now 460x300 give dx 60 and dy 0.
    const float dx = static_cast<float>(size.cx - m_szLast.cx);
    const float dy = static_cast<float>(size.cy - m_szLast.cy);

    // The new rectangles are taken over only once the controls are really there: a pass that
    // failed half-way and still advanced the rectangles would leave the controls off their
    // anchors for good.
    HDWP hdwp = ::BeginDeferWindowPos(static_cast<int>(m_items.size()));
    // If BeginDeferWindowPos fails, every item is only computed and the whole pass goes to
    // MoveItemsDirectly.
    bool deferred = hdwp != nullptr;
    for (auto& item : m_items) {
        if (deferred) {
            if (!MoveItem(hdwp, item.get(), dx, dy))
                deferred = false;    // DeferWindowPos freed the structure; the rest is computed below
        } else {
            HDWP none = nullptr;
            // still computes the target; nothing is deferred on a null handle
            MoveItem(none, item.get(), dx, dy);
        }
    }
    // A failed EndDeferWindowPos also falls back to moving each control directly to its target.
    if (!deferred || !::EndDeferWindowPos(hdwp))
        MoveItemsDirectly();

    for (auto& item : m_items) {
        HWND wnd = item->m_pWnd ? item->m_pWnd->GetSafeHwnd() : nullptr;
        if (!wnd || !::IsWindow(wnd))
            continue;
        // Only items with a live window take over their targets and count as positioned; a
        // windowless item keeps its first-pass state.
        item->m_rect = item->m_rectPending;
        item->m_bPositioned = true;
        if (item->m_bRepaint)
            ::InvalidateRect(wnd, nullptr, TRUE);
    }
    m_szLast = size;
}

void CXTPResize::GetMinMaxInfo(MINMAXINFO* pMMI) const
{
    HWND host = m_pHost ? m_pHost->GetSafeHwnd() : nullptr;
    if (!host)
        return;
    RECT client{}, window{};
    ::GetClientRect(host, &client);
    // A minimised host has an empty client rectangle, and the system's limits are then left
    // untouched.
    if (::IsRectEmpty(&client))
        return;
    ::GetWindowRect(host, &window);
    // The frame's extent is window size minus client size. For example, a 416-wide window with a
    // 400-wide client gives ex 16, so a 300 minimum client width becomes a 316 minimum tracking
    // width.
    const int ex = (window.right - window.left) - (client.right - client.left);
    const int ey = (window.bottom - window.top) - (client.bottom - client.top);

    // The direction locks pin the maximum to the last laid-out size, and are skipped while no size
    // has been recorded.
    if (m_szLast.cx != 0 || m_szLast.cy != 0) {
        if (m_nOptionFlags & xtpResizeNoHorizontal)
            pMMI->ptMaxSize.x = pMMI->ptMaxTrackSize.x = ex + m_szLast.cx;
        if (m_nOptionFlags & xtpResizeNoVertical)
            pMMI->ptMaxSize.y = pMMI->ptMaxTrackSize.y = ey + m_szLast.cy;
    }
    if (m_szMin.cx)
        pMMI->ptMinTrackSize.x = ex + m_szMin.cx;
    if (m_szMin.cy)
        pMMI->ptMinTrackSize.y = ey + m_szMin.cy;
    // A zero limit leaves the system's value. The explicit maximums come last, so they override
    // the direction locks.
    if (m_szMax.cx)
        pMMI->ptMaxTrackSize.x = ex + m_szMax.cx;
    if (m_szMax.cy)
        pMMI->ptMaxTrackSize.y = ey + m_szMax.cy;
}

BOOL CXTPResize::SavePlacement(const wchar_t* lpszSection)
{
    HWND host = m_pHost ? m_pHost->GetSafeHwnd() : nullptr;
    CWinApp* app = AfxGetApp();
    if (!host || !app)
        return FALSE;
    WINDOWPLACEMENT placement{};
    // GetWindowPlacement needs the length field set before the call.
    placement.length = sizeof(placement);
    if (!::GetWindowPlacement(host, &placement))
        return FALSE;
    // Stored as the structure is: 44 bytes on both architectures, so that the 32-bit and the
    // 64-bit program read each other's saved placement.
    static_assert(sizeof(WINDOWPLACEMENT) == 44);
    return app->WriteProfileBinary(lpszSection, L"WindowPlacement", reinterpret_cast<LPBYTE>(&placement),
                                   sizeof(placement));
}

// ---- CXTPResizeDialog ----

IMPLEMENT_DYNCREATE(CXTPResizeDialog, CDialog)

BEGIN_MESSAGE_MAP(CXTPResizeDialog, CDialog)
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CXTPResizeDialog::CXTPResizeDialog() : CXTPResize(this, 0) {}

CXTPResizeDialog::CXTPResizeDialog(UINT nIDTemplate, CWnd* pParentWnd, int nOptionFlags)
    : CDialog(nIDTemplate, pParentWnd), CXTPResize(this, nOptionFlags), m_nDialogID(nIDTemplate)
{
}

BOOL CXTPResizeDialog::OnInitDialog()
{
    // A dialog without a sizing frame cannot be dragged larger, so it gets no gripper;
    // SetOptionFlags only adds the flag.
    if (!(GetStyle() & WS_THICKFRAME))
        SetOptionFlags(xtpResizeNoSizeIcon);
    CDialog::OnInitDialog();
    // Init follows the base handling. Because Init drops every item, any control registered before
    // it is lost.
    Init();
    return TRUE;
}

void CXTPResizeDialog::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    // Relayout skips minimised sizes itself, so every WM_SIZE is passed on to it.
    Relayout();
}

void CXTPResizeDialog::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    GetMinMaxInfo(lpMMI);
}

void CXTPResizeDialog::OnDestroy()
{
    // The placement is written only when SetPlacementSection gave a non-empty section, and before
    // the base handling.
    if (!m_strSection.IsEmpty())
        SavePlacement(m_strSection);
    CDialog::OnDestroy();
}
