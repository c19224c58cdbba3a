/*
 * Keeps the state that a skinned frame shares between the frame paint manager, the ribbon and the
 * window: style queries, paint manager lookup, caption and status-bar heights, and the window
 * region or glass margin. The height and region answers come from virtual ribbon and
 * frame-paint-manager questions. Here those answer with the system caption and no region, so
 * derived classes change the results by overriding them. SetFrameRegion stores the border width
 * and the size the region was made for, which GetCaptionHeight and ExtendFrameIntoClient then
 * read.
 */
#include "toolkit/commandbars/XTPFrameSkinHook.h"

#include "framework/ScopeGuard.h"
#include "framework/window/FrameWnd.h"
#include "framework/window/Wnd.h"
#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPDockBar.h"
#include "toolkit/foundation/XTPWinThemeWrapper.h"
#include "toolkit/themes/XTPPaintManager.h"

namespace {

// The frame's status bar, by the framework's child id.
constexpr UINT kStatusBarId = 59393;
// A composed (glass) frame that is not maximized keeps this sizing border.
constexpr int kGlassFrameBorder = 4;
// The caption text keeps this far from a close button's side of the caption.
constexpr int kFrameHookCloseTextGap = 18;

} // namespace

CXTPFrameSkinHook::CXTPFrameSkinHook(CWnd* window, CXTPCommandBars* commandBars)
    : m_pWindow(window), m_pCommandBars(commandBars)
{
}

CXTPFrameSkinHook::~CXTPFrameSkinHook()
{
    // Releases the reference taken in SetPaintManager.
    if (m_pPaintManager)
        m_pPaintManager->InternalRelease();
}

DWORD CXTPFrameSkinHook::GetStyle(BOOL extended) const
{
    const HWND window = m_pWindow ? m_pWindow->GetSafeHwnd() : nullptr;
    if (!window)
        return 0;
    return static_cast<DWORD>(::GetWindowLongW(window, extended ? GWL_EXSTYLE : GWL_STYLE));
}

CXTPPaintManager* CXTPFrameSkinHook::GetPaintManager() const
{
    // Whenever command bars exist, their paint manager wins; the hook's own paint manager is used
    // only without them.
    return m_pCommandBars ? m_pCommandBars->ResolvePaintManager() : m_pPaintManager;
}

void CXTPFrameSkinHook::SetPaintManager(CXTPPaintManager* paintManager)
{
    // The new manager is referenced before the old one is released, so passing the current manager
    // again never drops its last reference.
    if (paintManager)
        paintManager->InternalAddRef();
    if (m_pPaintManager)
        m_pPaintManager->InternalRelease();
    m_pPaintManager = paintManager;
}

CXTPFramePaintManager* CXTPFrameSkinHook::GetFramePaintManager() const
{
    CXTPPaintManager* paintManager = GetPaintManager();
    return paintManager ? paintManager->GetFramePaintManager() : nullptr;
}

BOOL CXTPFrameSkinHook::IsMaximizedMdiChild() const
{
    return (GetStyle() & WS_MAXIMIZE) && (GetStyle(TRUE) & WS_EX_MDICHILD);
}

BOOL CXTPFrameSkinHook::IsCaptionStandard() const
{
    if (!HasCaptionRibbon())
        return TRUE;
    // A minimized child window shows the system's own small caption.
    const DWORD minimizedChild = WS_CHILD | WS_MINIMIZE;
    // Both bits must be set; a minimized top-level window with a caption-painting ribbon still
    // reports a non-standard caption.
    return (GetStyle() & minimizedChild) == minimizedChild;
}

void CXTPFrameSkinHook::DrawCaptionByRibbon(CDC* dc)
{
    DrawRibbonCaption(dc);
}

BOOL CXTPFrameSkinHook::HasCaptionRibbon() const
{
    return m_pRibbonBar && m_pRibbonBar->PaintsFrameCaption();
}

BOOL CXTPFrameSkinHook::HasRibbon() const
{
    return m_pRibbonBar != nullptr;
}

int CXTPFrameSkinHook::GetRibbonCaptionHeight() const
{
    return m_pRibbonBar ? m_pRibbonBar->GetCaptionHeight() : 0;
}

int CXTPFrameSkinHook::GetRibbonTabsHeight() const
{
    return m_pRibbonBar ? m_pRibbonBar->GetTabsHeight() : 0;
}

void CXTPFrameSkinHook::DrawRibbonCaption(CDC* dc)
{
    if (m_pRibbonBar && dc)
        m_pRibbonBar->DrawFrameCaption(dc, m_bActive);
}

void CXTPFrameSkinHook::RedrawRibbon()
{
    if (m_pRibbonBar && m_pRibbonBar->GetSafeHwnd())
        ::RedrawWindow(m_pRibbonBar->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CXTPFrameSkinHook::PostIdleUpdate()
{
    m_bPendingUpdate = TRUE;
    if (m_pWindow && m_pWindow->GetSafeHwnd())
        ::PostMessageW(m_pWindow->GetSafeHwnd(), WM_IDLEUPDATECMDUI, 0, 0);
}

int CXTPFrameSkinHook::GetFrameCaptionHeight() const
{
    return ::GetSystemMetrics(SM_CYCAPTION);
}

int CXTPFrameSkinHook::GetCaptionHeight() const
{
    // The ribbon's caption height is used only while the ribbon paints the caption. Example:
    // ribbon caption 30 and border 8 give 38.
    const int caption = !IsCaptionStandard() && HasRibbon() ? GetRibbonCaptionHeight() : GetFrameCaptionHeight();
    return caption + m_nFrameBorder;
}

BOOL CXTPFrameSkinHook::GetStatusBarHeight(int& height) const
{
    // The base class answers FALSE to FrameSkinsStatusBar, so this returns FALSE unless a derived
    // class says otherwise.
    if (!FrameSkinsStatusBar() || !StatusBarUsesVisualStyle() || !m_pWindow || !m_pWindow->GetSafeHwnd())
        return FALSE;
    const HWND statusBar = ::GetDlgItem(m_pWindow->GetSafeHwnd(), kStatusBarId);
    if (!statusBar || !::IsWindowVisible(statusBar))
        return FALSE;
    RECT rect;
    ::GetWindowRect(statusBar, &rect);
    height = rect.bottom - rect.top;
    return TRUE;
}

void CXTPFrameSkinHook::ExtendFrameIntoClient()
{
    if (!m_pWindow || !m_pWindow->GetSafeHwnd())
        return;
    // Example: caption 38 plus ribbon tabs 24 plus 1 gives a 63-pixel glass margin, before any top
    // dock bar height is added.
    int top = IsCaptionStandard() ? 0 : GetCaptionHeight();
    if (FrameUsesGlassCaption() && HasCaptionRibbon())
        top += GetRibbonTabsHeight() + 1;
    if (m_bExtendGlassOverTopDockBar && m_pCommandBars) {
        if (CXTPDockBar* dockBar = m_pCommandBars->GetDockBar(0); dockBar && dockBar->GetSafeHwnd()) {
            RECT rect;
            ::GetWindowRect(dockBar->GetSafeHwnd(), &rect);
            top += rect.bottom - rect.top;
        }
    }
    // (fails quietly where the desktop window manager is missing)
    CallDwmExtendFrameIntoClientArea(m_pWindow->GetSafeHwnd(), 0, 0, top, 0);
}

void CXTPFrameSkinHook::RecalcFrame()
{
    // A zeroed size differs from any real window size, so the next SetFrameRegion computes the
    // border again.
    m_szFrameRegion = CSize(0, 0);
    m_bPendingUpdate = FALSE;
    if (!m_pWindow || !m_pWindow->GetSafeHwnd())
        return;
    const HWND window = m_pWindow->GetSafeHwnd();
    ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // SWP_FRAMECHANGED above makes the window recompute its non-client area; the client content is
    // then laid out again, through RecalcLayout for frames or a WM_SIZE with the current client
    // size for other windows.
    if (m_pWindow->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
        static_cast<CFrameWnd*>(m_pWindow)->RecalcLayout(TRUE);
    } else {
        RECT client;
        ::GetClientRect(window, &client);
        ::SendMessageW(window, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
    }
    RedrawRibbon();
}

void CXTPFrameSkinHook::SetFrameRegion(int width, int height, BOOL force)
{
    // The region and glass calls below send messages back to the window, which can call this
    // method again; m_bBusy stops that re-entry until the ScopedValue restores the flag.
    if (m_bBusy)
        return;
    ScopedValue busy(m_bBusy, TRUE);
    const CSize size(width, height);
    const DWORD style = GetStyle();
    const DWORD exStyle = GetStyle(TRUE);
    // AdjustWindowRectEx grows a rectangle that starts at 0, so its negative left is the border
    // width. Example: a left of -8 gives a border of 8.
    if (size != m_szFrameRegion || force) {
        RECT frame = {0, 0, width, height};
        ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
        m_nFrameBorder = -frame.left;
    }
    const HWND window = m_pWindow ? m_pWindow->GetSafeHwnd() : nullptr;
    if (m_bDwmEnabled) {
        // With glass, the window gets no region, and a frame that is not maximized uses the fixed
        // 4-pixel border.
        if (!(style & WS_MAXIMIZE))
            m_nFrameBorder = kGlassFrameBorder;
        ExtendFrameIntoClient();
    } else if (window) {
        HRGN region = nullptr;
        if (IsMaximizedMdiChild()) {
            // A maximized MDI child gets a null region, which removes any region it had.
            region = nullptr;
        } else if (style & WS_MAXIMIZE) {
            // A maximized frame is clipped by its border on every side, 2 pixels less with a
            // client edge. Example: width 1936 and border 8 give a region from x 8 to 1928.
            const int inset = (exStyle & WS_EX_CLIENTEDGE) ? m_nFrameBorder - 2 : m_nFrameBorder;
            region = ::CreateRectRgn(inset, inset, width - inset, height - inset);
        } else {
            region = CalcFrameRegion(size);
        }
        // The window owns the region from here on.
        ::SetWindowRgn(window, region, TRUE);
    }
    m_szFrameRegion = size;
}

void CXTPFrameSkinHook::UpdateFrameRegion(BOOL force)
{
    if (!m_pWindow || !m_pWindow->GetSafeHwnd())
        return;
    RECT rect;
    ::GetWindowRect(m_pWindow->GetSafeHwnd(), &rect);
    SetFrameRegion(rect.right - rect.left, rect.bottom - rect.top, force);
}

// ---- caption helpers ----------------------------------------------------------------------------------

XTP_FRAME_CAPTION_BUTTON* FindCaptionButton(CXTPFrameSkinHook* hook, UINT id)
{
    if (!hook)
        return nullptr;
    // Returns a pointer into the hook's button vector, valid only until that vector is changed,
    // for example by a new button layout.
    for (XTP_FRAME_CAPTION_BUTTON& button : hook->GetCaptionButtons()) {
        if (button.nId == id)
            return &button;
    }
    return nullptr;
}

CRect GetFrameCaptionTextRect(CXTPFrameSkinHook* hook)
{
    if (!hook)
        return CRect(0, 0, 0, 0);
    CRect rect(0, 0, 0, 0);
    CWnd* window = hook->GetSkinnedWindow();
    if (window && window->GetSafeHwnd())
        ::GetClientRect(window->GetSafeHwnd(), &rect);
    const CRect borders = hook->GetBorders();
    // The borders are all zero until set, and then the text rectangle is the whole client
    // rectangle.
    rect.DeflateRect(borders.left, borders.top, borders.right, borders.bottom);
    if (FindCaptionButton(hook, SC_CLOSE))
        rect.right -= kFrameHookCloseTextGap;
    return rect;
}
