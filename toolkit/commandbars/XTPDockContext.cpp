/*
 * Runs the modal mouse loops that drag one toolbar between its frame's dock bars and floating,
 * resize a floating bar, and toggle it between docked and floating. StartDrag and StartResize take
 * a reference on the bar, set m_nMode and call Track. Track captures the mouse and pumps messages,
 * passing each new pointer position to OnMove or to a resize handler until the button is released,
 * Escape is pressed, a quit arrives or the capture is lost. The handlers move the tracking
 * rectangles by the delta from m_ptLast. Afterwards the remembered float position and dock side
 * are stored for ToggleDocking, which uses them to return the bar to an earlier place.
 */
#include "toolkit/commandbars/XTPDockContext.h"

#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPDialogBar.h"
#include "toolkit/commandbars/XTPDockBar.h"
#include "toolkit/commandbars/XTPMouseManager.h"
#include "toolkit/commandbars/XTPToolBar.h"

#include <algorithm>

namespace {

// The floating layout: one row at the most-recently-used width, committed.
constexpr DWORD kDockFloatingLayout = xtpLayoutCommit | xtpLayoutMRUWidth | xtpLayoutHorz;

} // namespace

CXTPDockContext::CXTPDockContext(CXTPToolBar* bar) : m_pBar(bar) {}

CXTPDockContext::~CXTPDockContext() = default;

CXTPCommandBars* CXTPDockContext::GetCommandBars() const
{
    // Null while the context has no bar; OnMove, ToggleDocking and the end of StartDrag then skip
    // all command-bar work.
    return m_pBar ? m_pBar->GetCommandBars() : nullptr;
}

// Shifts the rectangle and never resizes it; right and bottom are exclusive, so a point past them
// lands on the last column or row. Example: rect (100,100,200,150) and point (250,120): since 250
// >= 200, the offset is 250-200+1 = 51, giving (151,100,251,150) with x 250 inside, while y 120
// already fits.
void CXTPDockContext::ClampPointIntoRect(CRect& rect, CPoint point)
{
    if (point.x < rect.left)
        rect.OffsetRect(point.x - rect.left, 0);
    else if (point.x >= rect.right)
        rect.OffsetRect(point.x - rect.right + 1, 0);
    if (point.y < rect.top)
        rect.OffsetRect(0, point.y - rect.top);
    else if (point.y >= rect.bottom)
        rect.OffsetRect(0, point.y - rect.bottom + 1);
}

// Uses the nearest monitor, so a point that is off every screen still gets a work area. If the
// monitor query fails, the primary screen's size is the fallback, replaced by the system work area
// when SPI_GETWORKAREA succeeds.
CRect CXTPDockContext::WorkAreaAt(CPoint point)
{
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    if (::GetMonitorInfoW(::MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &info))
        return CRect(info.rcWork);
    CRect area(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

// Each edge is tested separately, vertical edges first. Example with keep 10 and work area
// (0,0,1920,1040): a rect with top 1100 and bottom 1130 has top > 1030, so it moves up by 70 to
// top 1030, leaving its top 10 pixels inside.
void CXTPDockContext::KeepOnWorkArea(CRect& rect, const CRect& workArea)
{
    const int keep = XTP_KEEP_ON_WORKAREA;
    if (rect.top > workArea.bottom - keep)
        rect.OffsetRect(0, workArea.bottom - keep - rect.top);
    if (rect.bottom < workArea.top + keep)
        rect.OffsetRect(0, workArea.top + keep - rect.bottom);
    if (rect.left > workArea.right - keep)
        rect.OffsetRect(workArea.right - keep - rect.left, 0);
    if (rect.right < workArea.left + keep)
        rect.OffsetRect(workArea.left + keep - rect.right, 0);
}

void CXTPDockContext::StartDrag(CPoint point)
{
    CXTPToolBar* bar = m_pBar;
    if (!bar || !bar->GetSafeHwnd())
        return;
    // The loop may end with the frame gone: the bar and this context stay alive until it returns.
    bar->InternalAddRef();
    bar->GetWindowRect(&m_rectTracking);
    // Puts the press point inside the tracked rectangle, so the deltas of later moves keep the bar
    // under the pointer.
    ClampPointIntoRect(m_rectTracking, point);
    // This rectangle is the one handed to DockCommandBar. It is moved apart from m_rectTracking
    // because docking replaces it with the bar's docked window rectangle.
    m_rectDragDock = m_rectTracking;
    m_ptLast = point;
    ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEALL));
    // Taken before the loop, because floating the bar inside the loop may replace the remembered
    // dock side and rectangle; the end of this method puts them back.
    const BOOL wasDocked = bar->IsDocked();
    const int dockSide = m_uMRUDockPosition;
    const CRect dockRect = m_rectMRUDockPos;

    m_nMode = XTP_DOCKCONTEXT_MOVE;
    // Kept as a handle so that IsWindow can test it after the loop, when the bar's window may
    // already be destroyed.
    const HWND barWindow = bar->GetSafeHwnd();
    Track();
    m_nMode = 0;
    if (!::IsWindow(barWindow)) {
        // Closed with its frame inside the loop: the command bars went too.
        bar->InternalRelease();
        return;
    }

    if (bar->GetSafeHwnd() && bar->IsFloating()) {
        CRect window;
        bar->GetWindowRect(&window);
        // A drag that ends with the bar floating records the new top-left for the next
        // ToggleDocking from docked.
        m_ptMRUFloatPos = window.TopLeft();
        // Above its frame, which the press that started the drag may have raised meanwhile.
        ::SetWindowPos(bar->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (wasDocked) {
            // Docking it again (a double click) returns it to where it was before this drag.
            m_uMRUDockPosition = dockSide;
            m_rectMRUDockPos = dockRect;
        }
    }
    // Set after every drag that reaches this point, including one cancelled with Escape.
    if (CXTPCommandBars* commandBars = GetCommandBars())
        commandBars->GetCommandBarsOptions()->bDirtyState = TRUE;
    // Balances the reference taken above; after this call the bar may be deleted.
    bar->InternalRelease();
}

void CXTPDockContext::StartResize(int hitTest, CPoint point)
{
    CXTPToolBar* bar = m_pBar;
    if (!bar || !bar->GetSafeHwnd())
        return;
    bar->InternalAddRef();
    bar->GetWindowRect(&m_rectTracking);
    m_ptLast = point;
    // Any mode other than XTP_DOCKCONTEXT_MOVE sends Track's pointer moves to a resize handler,
    // which reads this hit code to pick the edge.
    m_nMode = hitTest;
    Track();
    m_nMode = 0;
    if (::IsWindow(bar->GetSafeHwnd()) && bar->IsFloating()) {
        CRect window;
        bar->GetWindowRect(&window);
        m_ptMRUFloatPos = window.TopLeft();
        // Saved so that later floating layouts, which ask ComputeLayout for the MRU width, keep
        // the width the user dragged to.
        bar->SetMRUWidth(window.Width());
    }
    bar->InternalRelease();
}

BOOL CXTPDockContext::Track()
{
    CHandlingScope handling;    // a loop: what its messages end is freed once it is over
    CXTPToolBar* bar = m_pBar;
    const HWND window = bar ? bar->GetSafeHwnd() : nullptr;
    if (!window)
        return FALSE;
    CXTPCommandBars* commandBars = GetCommandBars();
    CXTPMouseManager* mouse = XTPMouseManager();
    // Every path out of the loop reaches the unlock below, so the lock never outlives the loop.
    mouse->LockTrackingMode(TRUE);
    ::SetCapture(window);

    BOOL quit = FALSE;
    WPARAM quitCode = 0;
    // Besides the breaks below, the loop ends as soon as another window takes the capture.
    while (::GetCapture() == window) {
        MSG msg;
        // GetMessage returns 0 for WM_QUIT. Its exit code is kept and posted again once the
        // capture is released, so the outer message loop still ends.
        if (!::GetMessageW(&msg, nullptr, 0, 0)) {
            quit = TRUE;
            quitCode = msg.wParam;
            break;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
            break;     // the bar stays where the last move put it
        const bool release = msg.message == WM_LBUTTONUP;
        if (msg.message == WM_MOUSEMOVE || release) {
            // Where the pointer is now: queued moves may have been merged, and the bar follows
            // the pointer, not the history of its moves. The release carries its own point, and
            // the system need not send a move before it: the bar ends where the button went up.
            CPoint point(msg.pt);
            if (release) {
                // The release's lParam holds client coordinates of the capture window, as signed
                // 16-bit values, so points left of or above it stay negative.
                point = CPoint(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
                ::ClientToScreen(msg.hwnd, &point);
            } else {
                ::GetCursorPos(&point);
            }
            // A message at the last point is skipped, because each handler computes its step as
            // the delta from m_ptLast.
            if (point != m_ptLast) {
                if (m_nMode == XTP_DOCKCONTEXT_MOVE)
                    OnMove(point);
                else if (bar->IsDialogBar())
                    OnResizeDialogBar(point);
                else
                    OnResizeToolBar(point);
            }
        } else {
            // (dispatched as it comes, untranslated: a key typed meanwhile makes no character)
            ::DispatchMessageW(&msg);
            // A close of the frame dispatched here takes the command bars and this bar's window.
            if (!::IsWindow(window))
                break;
        }
        // Layout requested by the handlers or by dispatched messages is applied after each
        // message, so the frame follows the drag step by step.
        if (commandBars)
            commandBars->ApplyDelayedFrameLayout();
        if (release)
            break;
    }
    // The capture is released only if this window still holds it; a capture taken by another
    // window is left alone.
    if (::GetCapture() == window)
        ::ReleaseCapture();
    mouse->LockTrackingMode(FALSE);
    if (quit)
        ::PostQuitMessage(static_cast<int>(quitCode));
    return TRUE;
}

void CXTPDockContext::OnMove(CPoint point)
{
    CXTPToolBar* bar = m_pBar;
    CXTPCommandBars* commandBars = GetCommandBars();
    if (!commandBars)
        return;
    const CSize delta = point - m_ptLast;
    m_ptLast = point;
    m_rectTracking.OffsetRect(delta.cx, delta.cy);
    m_rectDragDock.OffsetRect(delta.cx, delta.cy);

    CXTPDockBar* before = bar->GetDockBar();
    // CanDock is given the current dock bar and returns the dock bar under the point, or null.
    CXTPDockBar* dockBar = commandBars->CanDock(point, before);
    // The bar's flags hold one bit per dock position, so a dock bar at position 2 needs bit 4.
    // Without that bit the move is treated as if no dock bar were there.
    if (dockBar && (bar->GetFlags() & (1u << dockBar->GetPosition()))) {
        const BOOL wasFloating = bar->IsFloating();
        commandBars->DockCommandBar(bar, &m_rectDragDock, dockBar);
        // The frame is laid out again only when the bar changed dock bars or left floating.
        // m_rectDragDock then takes the bar's real docked rectangle, so later deltas start from
        // where the bar actually landed.
        if (dockBar != before || wasFloating) {
            commandBars->RelayoutFrame(FALSE);
            bar->GetWindowRect(&m_rectDragDock);
        }
        return;
    }
    // A bar without the floating flag stays where it is when the pointer leaves the dock bars.
    if (!(bar->GetFlags() & xtpBarFlagFloating))
        return;
    // CanDockAt(xtpBarFloating) floats a docked bar but can refuse, so the state is checked again.
    if (!bar->IsFloating())
        bar->CanDockAt(xtpBarFloating);
    if (!bar->IsFloating())
        return;
    // Example: a docked bar 800 pixels wide floats at 300 wide. With the pointer 600 pixels right
    // of the bar's left edge, the clamp below moves the rectangle right by 600-300+1 = 301, so the
    // pointer stays on its last column.
    const CSize size = bar->ComputeLayout(0, kDockFloatingLayout);
    m_rectTracking = CRect(m_rectTracking.TopLeft(), size);
    ClampPointIntoRect(m_rectTracking, point);
    KeepOnWorkArea(m_rectTracking, WorkAreaAt(point));
    bar->SetWindowPos(nullptr, m_rectTracking.left, m_rectTracking.top, m_rectTracking.Width(),
                      m_rectTracking.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    bar->Redraw();
}

void CXTPDockContext::OnResizeDialogBar(CPoint point)
{
    auto* bar = static_cast<CXTPDialogBar*>(m_pBar);
    const CSize delta = point - m_ptLast;
    m_ptLast = point;
    const CRect before = m_rectTracking;
    // Hit codes 10 to 17 run left, right, top, top-left, top-right, bottom, bottom-left,
    // bottom-right. The range tests below therefore take codes 12 to 14 for the top edge and codes
    // 15 to 17 for the bottom edge.
    if (m_nMode == HTLEFT || m_nMode == HTTOPLEFT || m_nMode == HTBOTTOMLEFT)
        m_rectTracking.left += delta.cx;
    if (m_nMode == HTRIGHT || m_nMode == HTTOPRIGHT || m_nMode == HTBOTTOMRIGHT)
        m_rectTracking.right += delta.cx;
    if (m_nMode >= HTTOP && m_nMode <= HTTOPRIGHT)
        m_rectTracking.top += delta.cy;
    if (m_nMode >= HTBOTTOM && m_nMode <= HTBOTTOMRIGHT)
        m_rectTracking.bottom += delta.cy;
    // Motion along the other axis only, such as vertical motion on HTLEFT, leaves the size
    // unchanged, and nothing is done.
    if (m_rectTracking.Size() == before.Size())
        return;
    // The work area of the bar's monitor, as for a toolbar (the pointer may be on another one).
    CRect window;
    bar->GetWindowRect(&window);
    CRect meet;
    // When the rectangle no longer overlaps that work area, the step is dropped. The tracking
    // rectangle still keeps the moved edge, so bringing the pointer back resumes the resize.
    if (!meet.IntersectRect(m_rectTracking, WorkAreaAt(window.CenterPoint())))
        return;
    // The tracking rectangle keeps following the pointer; the bar refuses the sizes below its
    // minimum and takes the next one it accepts.
    if (bar->ResizeToRect(m_rectTracking, m_nMode))
        bar->Redraw();
}

void CXTPDockContext::OnResizeToolBar(CPoint point)
{
    CXTPToolBar* bar = m_pBar;
    const CSize delta = point - m_ptLast;
    m_ptLast = point;
    int length;
    DWORD flags;
    // Only the three edges left, right and top have their own cases; HTBOTTOM and every other
    // code, corners included, move the bottom edge.
    switch (m_nMode) {
    case HTLEFT:
        m_rectTracking.left += delta.cx;
        length = m_rectTracking.Width();
        flags = xtpLayoutCommit | xtpLayoutHorz;
        break;
    case HTRIGHT:
        m_rectTracking.right += delta.cx;
        length = m_rectTracking.Width();
        flags = xtpLayoutCommit | xtpLayoutHorz;
        break;
    case HTTOP:
        m_rectTracking.top += delta.cy;
        length = m_rectTracking.Height();
        flags = xtpLayoutCommit | xtpLayoutLengthIsHeight | xtpLayoutHorz;
        break;
    default:
        m_rectTracking.bottom += delta.cy;
        length = m_rectTracking.Height();
        flags = xtpLayoutCommit | xtpLayoutLengthIsHeight | xtpLayoutHorz;
        break;
    }
    // A negative length, from an edge dragged past the opposite one, is passed as 0. The bar picks
    // its own size for the requested length, so its window can differ from m_rectTracking, which
    // keeps following the pointer.
    const CSize size = bar->ComputeLayout(std::max(0, length), flags);
    CRect window;
    bar->GetWindowRect(&window);
    if (size == window.Size())
        return;
    CRect place;
    // The edge opposite the dragged one stays put. Example: window (100,100,400,160) dragged by
    // HTLEFT to a 200 by 90 layout is placed at (200,100,400,190).
    switch (m_nMode) {
    case HTLEFT:
        place = CRect(window.right - size.cx, window.top, window.right, window.top + size.cy);
        break;
    case HTTOP:
        place = CRect(window.left, window.bottom - size.cy, window.left + size.cx, window.bottom);
        break;
    default:
        place = CRect(window.TopLeft(), size);
        break;
    }
    // Never lost off the monitor.
    const CRect work = WorkAreaAt(window.CenterPoint());
    CRect meet;
    // Only a rectangle that lies wholly off the work area is moved. On each axis it moves just far
    // enough to put its edge on the work area's edge; a rectangle that still overlaps stays as it
    // is.
    if (!meet.IntersectRect(place, work)) {
        if (place.right <= work.left)
            place.OffsetRect(work.left - place.left, 0);
        else if (place.left >= work.right)
            place.OffsetRect(work.right - place.right, 0);
        if (place.bottom <= work.top)
            place.OffsetRect(0, work.top - place.top);
        else if (place.top >= work.bottom)
            place.OffsetRect(0, work.bottom - place.bottom);
    }
    bar->SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    bar->Redraw();
}

BOOL CXTPDockContext::ToggleDocking()
{
    CXTPToolBar* bar = m_pBar;
    CXTPCommandBars* commandBars = GetCommandBars();
    if (!bar || !commandBars)
        return FALSE;
    if (bar->IsFloating()) {
        if (!(bar->GetFlags() & xtpBarFlagAlignAny))
            return FALSE;
        CXTPDockBar* dockBar = commandBars->GetDockBar(m_uMRUDockPosition);
        if (!dockBar || !dockBar->GetSafeHwnd())
            return FALSE;
        CRect rect = m_rectMRUDockPos;
        BOOL docked;
        // An empty remembered rectangle lets DockCommandBar choose the place. Otherwise the
        // rectangle is converted from the dock bar's client coordinates to the screen.
        if (rect.IsRectEmpty()) {
            docked = commandBars->DockCommandBar(bar, nullptr, dockBar);
        } else {
            dockBar->ClientToScreen(&rect);
            docked = commandBars->DockCommandBar(bar, &rect, dockBar);
        }
        // A refused dock returns FALSE before any relayout or dirty flag.
        if (!docked)
            return FALSE;
        commandBars->RelayoutFrame(FALSE);
    } else {
        if (!(bar->GetFlags() & xtpBarFlagFloating) || !commandBars->GetCommandBarsOptions()->bDblClickFloat)
            return FALSE;
        CPoint position = m_ptMRUFloatPos;
        // A remembered float position with either coordinate at zero or below counts as none. The
        // bar then floats at the screen top-left of its remembered dock rectangle, converted
        // through its current dock bar.
        if (position.x <= 0 || position.y <= 0) {
            CRect rect = m_rectMRUDockPos;
            if (CXTPDockBar* dockBar = bar->GetDockBar())
                dockBar->ClientToScreen(&rect);
            position = rect.TopLeft();
        }
        // CanDockAt may replace these values, so they are put back afterwards; the next toggle
        // then docks the bar where it was.
        const int side = m_uMRUDockPosition;
        const CRect dockRect = m_rectMRUDockPos;
        if (!bar->CanDockAt(xtpBarFloating))
            return FALSE;
        m_uMRUDockPosition = side;
        m_rectMRUDockPos = dockRect;
        const CSize size = bar->ComputeLayout(0, kDockFloatingLayout);
        bar->SetWindowPos(nullptr, position.x, position.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        m_ptMRUFloatPos = position;
        commandBars->RelayoutFrame(FALSE);
    }
    // Reached only after a successful dock or float.
    commandBars->GetCommandBarsOptions()->bDirtyState = TRUE;
    return TRUE;
}
