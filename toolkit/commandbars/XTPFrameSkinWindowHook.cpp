/*
 * Skins a window's non-client area through the frame paint manager. Install hooks the window once,
 * then recomputes the frame, region and caption buttons. OnHookMessage answers the non-client
 * messages itself: it sizes the client inside the borders and caption, paints the frame, and
 * hit-tests the borders and caption buttons. A pressed button is tracked in a modal loop;
 * releasing over it posts its system command. Hit-testing, hot tracking and painting share one
 * caption-button vector, which is rebuilt on size and style changes. Uninstall, also run by the
 * destructor, removes the hook and the region.
 */
#include "toolkit/commandbars/XTPFrameSkinWindowHook.h"

#include "framework/window/Wnd.h"
#include "toolkit/themes/XTPFramePaintManager.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <algorithm>

namespace {

// Caption buttons: as high as the caption less this margin, this much wider than high, and this
// far apart; the last one keeps this distance from the right border.
constexpr int kSkinButtonMargin = 4;
constexpr int kSkinButtonExtraWidth = 4;
constexpr int kSkinButtonGap = 2;
constexpr int kSkinButtonRightInset = 2;

// The window's rectangle in its own coordinates.
CRect SkinWindowRect(HWND hwnd)
{
    RECT rect{};
    ::GetWindowRect(hwnd, &rect);
    // Window coordinates start at the window's own top-left, (0,0), which is what hit-testing, the
    // buttons and the frame painting use.
    return CRect(0, 0, rect.right - rect.left, rect.bottom - rect.top);
}

// The client rectangle in window coordinates.
CRect SkinClientRect(HWND hwnd)
{
    RECT window{};
    ::GetWindowRect(hwnd, &window);
    RECT client{};
    ::GetClientRect(hwnd, &client);
    POINT origin{0, 0};
    ::ClientToScreen(hwnd, &origin);
    // Example: a window at screen (100,100) whose client origin is at screen (108,131) with an 800
    // by 600 client gives (8,31,808,631).
    return CRect(origin.x - window.left, origin.y - window.top, origin.x - window.left + client.right,
                 origin.y - window.top + client.bottom);
}

int SkinHitCodeOfButton(UINT id)
{
    switch (id) {
    case SC_CLOSE:
        return HTCLOSE;
    case SC_MINIMIZE:
        return HTMINBUTTON;
    default:
        // SC_MAXIMIZE and SC_RESTORE both land here, so either restore button reports HTMAXBUTTON.
        return HTMAXBUTTON;
    }
}

}    // namespace

CXTPFrameSkinWindowHook::CXTPFrameSkinWindowHook(CWnd* window, CXTPCommandBars* commandBars,
                                                 CXTPPaintManager* paintManager)
    : CXTPFrameSkinHook(window, commandBars)
{
    // An explicit paint manager wins. With command bars none is held, because GetPaintManager then
    // uses theirs; otherwise the global one is taken.
    SetPaintManager(paintManager ? paintManager : (commandBars ? nullptr : GetGlobalPaintManager()));
}

CXTPFrameSkinWindowHook::~CXTPFrameSkinWindowHook()
{
    Uninstall();
}

HWND CXTPFrameSkinWindowHook::GetHwnd() const
{
    CWnd* window = GetSkinnedWindow();
    return window ? window->GetSafeHwnd() : nullptr;
}

BOOL CXTPFrameSkinWindowHook::Install()
{
    const HWND hwnd = GetHwnd();
    if (!hwnd || !GetFramePaintManager())
        return FALSE;
    // The hook is set only once; calling Install again repeats only the recomputation below.
    if (!m_bInstalled) {
        GetHookManager()->SetHook(hwnd, this);
        m_bInstalled = TRUE;
    }
    // The hook is in place before the frame change, so the WM_NCCALCSIZE that change causes is
    // answered by it. Buttons are laid out last because they read the border that
    // UpdateFrameRegion sets.
    RecalcFrame();
    UpdateFrameRegion(TRUE);
    LayoutCaptionButtons();
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    return TRUE;
}

void CXTPFrameSkinWindowHook::Uninstall()
{
    if (!m_bInstalled)
        return;
    // Cleared first, so messages raised by the region and frame calls below pass through
    // OnHookMessage unhandled.
    m_bInstalled = FALSE;
    const HWND hwnd = GetHwnd();
    GetHookManager()->RemoveHook(hwnd, this);
    if (hwnd && ::IsWindow(hwnd)) {
        ::SetWindowRgn(hwnd, nullptr, TRUE);
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                       SWP_FRAMECHANGED | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// ---- the answers the frame needs ----------------------------------------------------------------

int CXTPFrameSkinWindowHook::GetFrameCaptionHeight() const
{
    CXTPFramePaintManager* frame = GetFramePaintManager();
    // Without a frame paint manager, the system caption height of the base class is used.
    return frame ? frame->GetCaptionHeight() : CXTPFrameSkinHook::GetFrameCaptionHeight();
}

BOOL CXTPFrameSkinWindowHook::FrameSkinsStatusBar() const
{
    CXTPFramePaintManager* frame = GetFramePaintManager();
    return frame && frame->m_bSkinStatusBar;
}

BOOL CXTPFrameSkinWindowHook::StatusBarUsesVisualStyle() const
{
    CXTPPaintManager* paintManager = GetPaintManager();
    return paintManager && paintManager->m_bUseStatusBarTheme;
}

HRGN CXTPFrameSkinWindowHook::CalcFrameRegion(CSize size) const
{
    CXTPFramePaintManager* frame = GetFramePaintManager();
    // The region asks the hook for state only; the hook itself is not changed.
    return frame ? frame->CreateFrameRegion(const_cast<CXTPFrameSkinWindowHook*>(this), size) : nullptr;
}

int CXTPFrameSkinWindowHook::CalcBorderWidth() const
{
    // The same rule as the frame region's border, so client and frame agree.
    RECT frame{0, 0, 100, 100};
    ::AdjustWindowRectEx(&frame, GetStyle(), FALSE, GetStyle(TRUE));
    // The result does not depend on the 100 by 100 size, because AdjustWindowRectEx adds fixed
    // margins for the style.
    return static_cast<int>(-frame.left);
}

// ---- caption buttons -----------------------------------------------------------------------------

void CXTPFrameSkinWindowHook::LayoutCaptionButtons()
{
    std::vector<XTP_FRAME_CAPTION_BUTTON>& buttons = GetCaptionButtons();
    // Cleared first, so each early return leaves no buttons, and hit-testing and painting then
    // find none.
    buttons.clear();
    const HWND hwnd = GetHwnd();
    const DWORD style = GetStyle();
    // A ribbon that paints the caption has caption buttons of its own, inside its strip.
    if (!hwnd || !(style & WS_SYSMENU) || !IsCaptionStandard())
        return;
    const CRect window = SkinWindowRect(hwnd);
    const int border = GetFrameBorder();
    // Example: frame caption 23 and border 8 give height 19, width 23 and top 8+2 = 10. A
    // 1000-wide window then gets close at (967,10,990,29), maximize at (942,10,965,29) and
    // minimize at (917,10,940,29).
    const int caption = GetCaptionHeight() - border;
    const int height = std::max(caption - kSkinButtonMargin, 1);
    const int width = height + kSkinButtonExtraWidth;
    const int top = border + (caption - height) / 2;
    int right = window.right - border - kSkinButtonRightInset;

    auto add = [&](UINT id, BOOL enabled) {
        XTP_FRAME_CAPTION_BUTTON button;
        button.rect = CRect(right - width, top, right, top + height);
        button.nId = id;
        button.bEnabled = enabled;
        buttons.push_back(button);
        // Each added button moves the next one left by its width plus the gap.
        right -= width + kSkinButtonGap;
    };
    add(SC_CLOSE, TRUE);
    // Both buttons of the pair are added when either box style is set; the missing box only makes
    // its button disabled.
    if ((style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) && !(GetStyle(TRUE) & WS_EX_TOOLWINDOW)) {
        // The maximize slot shows restore on a maximized window, and the minimize slot shows
        // restore on a minimized one.
        add((style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, (style & WS_MAXIMIZEBOX) != 0);
        add((style & WS_MINIMIZE) ? SC_RESTORE : SC_MINIMIZE, (style & WS_MINIMIZEBOX) != 0);
    }
}

int CXTPFrameSkinWindowHook::CaptionButtonFromPoint(CPoint point) const
{
    const std::vector<XTP_FRAME_CAPTION_BUTTON>& buttons = GetCaptionButtons();
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Disabled buttons are still found; only hidden ones are skipped.
        if (buttons[i].bVisible && buttons[i].rect.PtInRect(point))
            return static_cast<int>(i);
    }
    return -1;
}

int CXTPFrameSkinWindowHook::HitTestFrame(CPoint point) const
{
    const HWND hwnd = GetHwnd();
    if (!hwnd)
        return HTNOWHERE;
    const CRect window = SkinWindowRect(hwnd);
    if (!window.PtInRect(point))
        return HTNOWHERE;
    // Buttons and the client area are tested before the borders, so a button overlapping a sizing
    // edge wins.
    const int button = CaptionButtonFromPoint(point);
    if (button >= 0)
        return SkinHitCodeOfButton(GetCaptionButtons()[static_cast<size_t>(button)].nId);
    if (SkinClientRect(hwnd).PtInRect(point))
        return HTCLIENT;

    const DWORD style = GetStyle();
    const int border = GetFrameBorder();
    const int caption = GetCaptionHeight();
    // Sizing edges exist only for a thick frame that is neither maximized nor minimized. Example
    // with border 8 and caption 31: (3,20) is HTTOPLEFT, while (3,200) is HTLEFT.
    if ((style & WS_THICKFRAME) && !(style & (WS_MAXIMIZE | WS_MINIMIZE))) {
        // Corners reach as far along each edge as the caption is high.
        const BOOL left = point.x < border;
        const BOOL right = point.x >= window.right - border;
        const BOOL top = point.y < border;
        const BOOL bottom = point.y >= window.bottom - border;
        const BOOL nearLeft = point.x < caption;
        const BOOL nearRight = point.x >= window.right - caption;
        const BOOL nearTop = point.y < caption;
        const BOOL nearBottom = point.y >= window.bottom - caption;
        if ((top && nearLeft) || (left && nearTop))
            return HTTOPLEFT;
        if ((top && nearRight) || (right && nearTop))
            return HTTOPRIGHT;
        if ((bottom && nearLeft) || (left && nearBottom))
            return HTBOTTOMLEFT;
        if ((bottom && nearRight) || (right && nearBottom))
            return HTBOTTOMRIGHT;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
        if (top)
            return HTTOP;
        if (bottom)
            return HTBOTTOM;
    }
    if (point.y < caption) {
        // The system-menu zone is the border plus the small icon width plus 12 pixels, and counts
        // only when the frame has a small icon.
        if ((style & WS_SYSMENU) && point.x < border + ::GetSystemMetrics(SM_CXSMICON) + 12 &&
            CXTPFramePaintManager::GetFrameSmallIcon(GetSkinnedWindow()))
            return HTSYSMENU;
        return HTCAPTION;
    }
    return HTBORDER;
}

// ---- painting ------------------------------------------------------------------------------------

void CXTPFrameSkinWindowHook::DrawFrameOn(HDC dc, BOOL excludeClient)
{
    CXTPFramePaintManager* frame = GetFramePaintManager();
    const HWND hwnd = GetHwnd();
    if (!frame || !hwnd || !dc)
        return;
    // SaveDC and RestoreDC keep the clip change local to this paint.
    const int saved = ::SaveDC(dc);
    if (excludeClient) {
        const CRect client = SkinClientRect(hwnd);
        ::ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
    }
    CDC target;
    // The handle is attached only for the paint call and detached afterwards, leaving it to the
    // caller.
    target.Attach(dc);
    frame->DrawFrame(&target, this);
    target.Detach();
    ::RestoreDC(dc, saved);
}

void CXTPFrameSkinWindowHook::RedrawFrame()
{
    const HWND hwnd = GetHwnd();
    if (!hwnd || !::IsWindowVisible(hwnd))
        return;
    HDC dc = ::GetWindowDC(hwnd);
    if (!dc)
        return;
    // The client area is excluded, so the frame paint never covers client content.
    DrawFrameOn(dc, TRUE);
    ::ReleaseDC(hwnd, dc);
}

LRESULT CXTPFrameSkinWindowHook::CallWithoutSystemCaption(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CXTPHookManager::CHookSink* sink = GetHookManager()->FindSink(hWnd);
    if (!sink || !sink->m_pOldWndProc)
        return 0;
    const LONG style = ::GetWindowLongW(hWnd, GWL_STYLE);
    const BOOL visible = (style & WS_VISIBLE) != 0;
    // Set while the style is toggled, so the WM_STYLECHANGED messages those toggles cause are
    // ignored below. Clearing WS_VISIBLE keeps the old procedure from drawing its own caption for
    // a new title or icon.
    m_bHidingCaption = TRUE;
    if (visible)
        ::SetWindowLongW(hWnd, GWL_STYLE, style & ~WS_VISIBLE);
    const LRESULT result = sink->m_bUnicode ? ::CallWindowProcW(sink->m_pOldWndProc, hWnd, message, wParam, lParam)
                                            : ::CallWindowProcA(sink->m_pOldWndProc, hWnd, message, wParam, lParam);
    // The style is read again before WS_VISIBLE is restored, so any style the old procedure set is
    // kept; the skinned frame is then redrawn with the new text or icon.
    if (visible && ::IsWindow(hWnd))
        ::SetWindowLongW(hWnd, GWL_STYLE, ::GetWindowLongW(hWnd, GWL_STYLE) | WS_VISIBLE);
    m_bHidingCaption = FALSE;
    if (visible && ::IsWindow(hWnd))
        RedrawFrame();
    return result;
}

// ---- the caption-button loop ----------------------------------------------------------------------

CPoint CXTPFrameSkinWindowHook::ScreenToWindow(CPoint point) const
{
    RECT window{};
    ::GetWindowRect(GetHwnd(), &window);
    return CPoint(point.x - window.left, point.y - window.top);
}

void CXTPFrameSkinWindowHook::TrackCaptionButton(int index)
{
    CHandlingScope handling;    // a loop: what its messages end is freed once it is over
    const HWND hwnd = GetHwnd();
    std::vector<XTP_FRAME_CAPTION_BUTTON>& buttons = GetCaptionButtons();
    if (!hwnd || index < 0 || index >= static_cast<int>(buttons.size()))
        return;
    // Disabled buttons and out-of-range indices start no loop.
    if (!buttons[static_cast<size_t>(index)].bEnabled)
        return;
    const UINT id = buttons[static_cast<size_t>(index)].nId;
    auto setState = [&](BOOL hot, BOOL pressed) {
        // The layout may change under the loop (a message resized the window): look again.
        if (index >= static_cast<int>(buttons.size()))
            return;
        XTP_FRAME_CAPTION_BUTTON& button = buttons[static_cast<size_t>(index)];
        if (button.bHot == hot && button.bPressed == pressed)
            return;
        button.bHot = hot;
        button.bPressed = pressed;
        RedrawFrame();
    };

    // m_bTracking stops WM_NCMOUSELEAVE from redrawing while this loop owns the button states.
    m_bTracking = TRUE;
    ::SetCapture(hwnd);
    setState(TRUE, TRUE);
    BOOL execute = FALSE;
    MSG msg;
    for (;;) {
        if (::GetCapture() != hwnd)
            break;
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (!got || msg.message == WM_QUIT) {
            // The quit belongs to the loop further out.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            // The position at the time of the message, in screen coordinates, read as signed
            // values so that points on monitors left of or above the primary monitor stay
            // negative.
            const DWORD position = ::GetMessagePos();
            const CPoint point = ScreenToWindow(CPoint(static_cast<short>(LOWORD(position)),
                                                       static_cast<short>(HIWORD(position))));
            const BOOL over = CaptionButtonFromPoint(point) == index;
            if (msg.message == WM_LBUTTONUP) {
                // The command runs only if the button is released over the same button; Escape or
                // the loss of capture cancel it.
                execute = over;
                break;
            }
            setState(over, TRUE);
            continue;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
            break;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    if (::GetCapture() == hwnd)
        ::ReleaseCapture();
    // A close dispatched above destroys the frame, and its command bars delete this hook.
    if (!::IsWindow(hwnd))
        return;
    m_bTracking = FALSE;
    setState(FALSE, FALSE);
    // The command is posted rather than sent, so it runs after this loop and the capture are done.
    if (execute)
        ::PostMessageW(hwnd, WM_SYSCOMMAND, id, 0);
}

// ---- messages -----------------------------------------------------------------------------------

int CXTPFrameSkinWindowHook::OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam,
                                           LRESULT& lResult)
{
    // Returning 1 means the hook handled the message and set lResult; returning 0 lets the window
    // procedure run.
    if (!m_bInstalled || hWnd != GetHwnd() || !GetFramePaintManager())
        return 0;
    switch (nMessage) {
    case WM_NCCALCSIZE: {
        // Both forms carry the proposed window rectangle first; the client is what the borders
        // and the caption leave of it.
        RECT* rect = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        // A ribbon that paints the caption does so inside the client area: only the border stays.
        const int border = CalcBorderWidth();
        // Example: border 8 and frame caption 23 turn window (0,0,1000,700) into client
        // (8,31,992,692). The two max calls below keep a very small window's client from having a
        // negative size.
        const int caption = IsCaptionStandard() ? GetFrameCaptionHeight() + border : border;
        rect->left += border;
        rect->right -= border;
        rect->bottom -= border;
        rect->top += caption;
        rect->right = std::max(rect->right, rect->left);
        rect->bottom = std::max(rect->bottom, rect->top);
        lResult = 0;
        return 1;
    }
    case WM_NCPAINT:
        // The whole frame is drawn through the window DC, so the update region in wParam is not
        // used.
        RedrawFrame();
        lResult = 0;
        return 1;
    case WM_NCACTIVATE:
        SetActive(wParam != 0);
        RedrawFrame();
        // TRUE lets the activation change go ahead, without the default procedure drawing the
        // system caption.
        lResult = TRUE;
        return 1;
    case WM_NCHITTEST: {
        const CPoint point = ScreenToWindow(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
        lResult = HitTestFrame(point);
        return 1;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        // HitTestFrame returns these codes only over caption buttons, so a double click there also
        // tracks the button instead of maximizing.
        if (wParam == HTCLOSE || wParam == HTMAXBUTTON || wParam == HTMINBUTTON) {
            const int index = CaptionButtonFromPoint(
                ScreenToWindow(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)))));
            TrackCaptionButton(index);
            lResult = 0;
            return 1;
        }
        return 0;
    case WM_NCMOUSEMOVE: {
        const int index = CaptionButtonFromPoint(
            ScreenToWindow(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)))));
        BOOL changed = FALSE;
        std::vector<XTP_FRAME_CAPTION_BUTTON>& buttons = GetCaptionButtons();
        for (size_t i = 0; i < buttons.size(); ++i) {
            // Only an enabled button can be hot; changed records whether any button's state moved,
            // so the frame is redrawn just once.
            const BOOL hot = static_cast<int>(i) == index && buttons[i].bEnabled;
            changed = changed || buttons[i].bHot != hot;
            buttons[i].bHot = hot;
        }
        if (!m_bMouseLeaveTracked) {
            // One leave notification is requested per entry; WM_NCMOUSELEAVE clears the flag
            // again.
            TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE | TME_NONCLIENT, hWnd, 0};
            m_bMouseLeaveTracked = ::TrackMouseEvent(&track);
        }
        if (changed)
            RedrawFrame();
        return 0;
    }
    case WM_NCMOUSELEAVE: {
        m_bMouseLeaveTracked = FALSE;
        BOOL changed = FALSE;
        for (XTP_FRAME_CAPTION_BUTTON& button : GetCaptionButtons()) {
            changed = changed || button.bHot;
            button.bHot = FALSE;
        }
        // During TrackCaptionButton the loop's own state updates redraw the frame, so this redraw
        // is skipped.
        if (changed && !m_bTracking)
            RedrawFrame();
        return 0;
    }
    case WM_SETTEXT:
    case WM_SETICON:
        lResult = CallWithoutSystemCaption(hWnd, nMessage, wParam, lParam);
        return 1;
    case WM_PRINT:
        // The frame is drawn without excluding the client, and the viewport is shifted to the
        // client origin so that WM_PRINTCLIENT paints the client in place.
        if (lParam & PRF_NONCLIENT) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            DrawFrameOn(dc, FALSE);
            if (lParam & PRF_CLIENT) {
                const CRect client = SkinClientRect(hWnd);
                POINT old{};
                ::OffsetViewportOrgEx(dc, client.left, client.top, &old);
                ::SendMessageW(hWnd, WM_PRINTCLIENT, wParam, lParam & ~PRF_NONCLIENT);
                ::SetViewportOrgEx(dc, old.x, old.y, nullptr);
            }
            lResult = 0;
            return 1;
        }
        return 0;
    case WM_WINDOWPOSCHANGED: {
        const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        // Pure moves are ignored; a frame change forces the border to be recomputed even at the
        // same size.
        if (!(pos->flags & SWP_NOSIZE) || (pos->flags & SWP_FRAMECHANGED)) {
            const CRect window = SkinWindowRect(hWnd);
            SetFrameRegion(window.Width(), window.Height(), (pos->flags & SWP_FRAMECHANGED) != 0);
            LayoutCaptionButtons();
        }
        // Returns 0 so the default procedure still produces WM_SIZE and WM_MOVE.
        return 0;
    }
    case WM_STYLECHANGED:
        if (m_bHidingCaption)
            return 0;
        UpdateFrameRegion(TRUE);
        LayoutCaptionButtons();
        return 0;
    case WM_IDLEUPDATECMDUI:
        // A ribbon that appeared or vanished by size asked for this: the caption changes hands.
        if (IsUpdatePending())
            RecalcFrame();
        return 0;
    case WM_NCDESTROY:
        // After this, Uninstall returns at once and every later message is passed through.
        m_bInstalled = FALSE;
        return 0;
    default:
        return 0;
    }
}
