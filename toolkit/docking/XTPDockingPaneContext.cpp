// The drag context's loop, its target search and its previews.
//
// One drag runs Drag -> StartDrag -> InitLoop -> Track (modal, other windows get their
// dispatched messages) -> EndLoop -> the drop. Every move recomputes the ghost (work-area rules,
// snapping), the target (attach strips, stickers, the edge and side tests) and the preview. The
// drag holds references on the dragged object and the target, so a message dispatched by the
// loop that closes either cannot leave the drop with a dead node; the drop then does nothing.
#include "toolkit/docking/XTPDockingPaneContext.h"

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPaneMiniWnd.h"
#include "toolkit/docking/XTPDockingPanePaintManager.h"
#include "toolkit/docking/XTPDockingPaneSidePanel.h"
#include "toolkit/docking/XTPDockingPaneSplitterContainer.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"
#include "toolkit/docking/XTPTabPaintManager.h"
#include "toolkit/foundation/XTPCurrentThread.h"
#include "toolkit/foundation/XTPMonitorApi.h"
#include "framework/ScopeGuard.h"
#include "framework/window/Dc.h"
#include "framework/window/FrameWnd.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace {

constexpr int DragCtxActionFloating = 0;
constexpr int DragCtxActionFloated = 1;
constexpr int DragCtxActionDocking = 4;
constexpr int DragCtxActionDocked = 5;
constexpr int DragCtxActionAttaching = 6;
constexpr int DragCtxActionAttached = 7;
// A press must travel this far on either axis before it becomes a drag.
constexpr int DragCtxThreshold = 4;
// Pixels a keyboard arrow moves the pointer.
constexpr int DragCtxKeyStep = 10;
// Pixels of the ghost kept on its work area.
constexpr int DragCtxKeepOnScreen = 10;
// Width of the inverted frame.
constexpr int DragCtxFrameWidth = 4;

CCmdTarget* DragCtxTargetOf(CXTPDockingPaneBase* node)
{
    return node ? dynamic_cast<CCmdTarget*>(node) : nullptr;
}

BOOL DragCtxIsFloatingFrame(CXTPDockingPaneLayout* layout, HWND window)
{
    if (!layout || !window)
        return FALSE;
    for (CXTPDockingPaneBase* object : layout->GetObjects()) {
        if (object->GetType() == xtpPaneTypeMiniWnd && object->GetPaneHwnd() == window)
            return TRUE;
    }
    return FALSE;
}

// The floating frame that node lives in, or null for a docked node.
CXTPDockingPaneMiniWnd* DragCtxFloatingFrameOf(CXTPDockingPaneLayout* layout, CXTPDockingPaneBase* node)
{
    CWnd* site = node ? node->GetDockingSite() : nullptr;
    if (!layout || !site || !site->GetSafeHwnd())
        return nullptr;
    for (CXTPDockingPaneBase* object : layout->GetObjects()) {
        if (object->GetType() == xtpPaneTypeMiniWnd && object->GetPaneHwnd() == site->GetSafeHwnd())
            return static_cast<CXTPDockingPaneMiniWnd*>(object);
    }
    return nullptr;
}

// Whether top-level window a lies above b in the z-order.
BOOL DragCtxIsAbove(HWND a, HWND b)
{
    for (HWND h = ::GetWindow(b, GW_HWNDPREV); h; h = ::GetWindow(h, GW_HWNDPREV)) {
        if (h == a)
            return TRUE;
    }
    return FALSE;
}

CRect DragCtxWindowRect(HWND window)
{
    CRect rect;
    ::GetWindowRect(window, &rect);
    return rect;
}

// The 4-pixel border of rect.
HRGN DragCtxFrameRgn(const CRect& rect)
{
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    if (rect.IsRectEmpty())
        return region;
    HRGN outer = ::CreateRectRgnIndirect(&rect);
    CRect inner = rect;
    inner.DeflateRect(DragCtxFrameWidth, DragCtxFrameWidth);
    HRGN hole = inner.IsRectEmpty() ? ::CreateRectRgn(0, 0, 0, 0) : ::CreateRectRgnIndirect(&inner);
    ::CombineRgn(region, outer, hole, RGN_DIFF);
    ::DeleteObject(outer);
    ::DeleteObject(hole);
    return region;
}

// The ghost's outline: a plain frame, or with attach a container with a tab below it that
// opens into the container.
HRGN DragCtxGhostRgn(const CRect& rect, BOOL attach)
{
    if (!attach || rect.IsRectEmpty())
        return DragCtxFrameRgn(rect);
    const int d = std::min(20, rect.Height() / 2);
    CRect main = rect;
    main.bottom -= d;
    const CRect tab(rect.left + 5, main.bottom - DragCtxFrameWidth, rect.left + std::min(55, rect.Width()), rect.bottom);
    HRGN region = DragCtxFrameRgn(main);
    HRGN tabRgn = DragCtxFrameRgn(tab);
    ::CombineRgn(region, region, tabRgn, RGN_OR);
    ::DeleteObject(tabRgn);
    CRect overlap;
    if (overlap.IntersectRect(main, tab)) {
        overlap.DeflateRect(DragCtxFrameWidth, 0);
        HRGN open = DragCtxFrameRgn(overlap);
        ::CombineRgn(region, region, open, RGN_XOR);
        ::DeleteObject(open);
    }
    return region;
}

}    // namespace

// ---- the translucent preview window -----------------------------------------------------------

BOOL CXTPDockingPaneContextAlphaWnd::CreateAlpha(HWND owner, const CRect& rect,
                                                 BOOL(WINAPI* setLayered)(HWND, COLORREF, BYTE, DWORD))
{
    if (m_hWnd)
        return TRUE;
    const wchar_t* windowClass = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW));
    if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_TOPMOST, windowClass, L"", WS_POPUP, rect.left, rect.top,
                  rect.Width(), rect.Height(), owner, nullptr))
        return FALSE;
    if (setLayered)
        setLayered(m_hWnd, 0, 100, LWA_ALPHA);
    return TRUE;
}

LRESULT CXTPDockingPaneContextAlphaWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND)
        return TRUE;
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(m_hWnd, &paint);
        CRect client;
        ::GetClientRect(m_hWnd, &client);
        ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_HIGHLIGHT));
        ::EndPaint(m_hWnd, &paint);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the context --------------------------------------------------------------------------------

CXTPDockingPaneContext::CXTPDockingPaneContext()
{
    if (HMODULE user32 = ::GetModuleHandleW(L"USER32")) {
        m_pfnSetLayeredWindowAttributes = reinterpret_cast<BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD)>(
            reinterpret_cast<void*>(::GetProcAddress(user32, "SetLayeredWindowAttributes")));
    }
}

CXTPDockingPaneContext::~CXTPDockingPaneContext()
{
    *m_pAlive = false;
    ReleaseScreenDC();
    if (m_wndContext.m_hWnd)
        m_wndContext.DestroyWindow();
    if (m_wndAttachedTab.m_hWnd)
        m_wndAttachedTab.DestroyWindow();
}

const CXTPMonitorApi& CXTPDockingPaneContext::GetMonitors() const
{
    return m_pMonitorApi ? *m_pMonitorApi : GetMonitorApi();
}

CRect CXTPDockingPaneContext::WorkAreaOf(const CRect& rect) const
{
    return CRect(GetMonitors().GetWorkAreaOfRect(rect));
}

CWnd* CXTPDockingPaneContext::GetSite() const
{
    return m_pManager ? m_pManager->GetSite() : nullptr;
}

CXTPDockingPaneBaseList CXTPDockingPaneContext::PanesOfObject() const
{
    CXTPDockingPaneBaseList panes;
    if (!m_pPane)
        return panes;
    if (m_pPane->GetType() == xtpPaneTypeDockingPane)
        panes.push_back(m_pPane);
    else
        m_pPane->FindPane(xtpPaneTypeDockingPane, &panes);
    return panes;
}

BOOL CXTPDockingPaneContext::IsPartOfObject(CXTPDockingPaneBase* node) const
{
    return m_pPane && (node == m_pPane || m_pPane->ContainsPane(node));
}

// A node is still in the layout when the current layout lists it and it still sits somewhere:
// a pane in a container, a container with panes.
BOOL CXTPDockingPaneContext::IsInLayout(CXTPDockingPaneBase* node) const
{
    CXTPDockingPaneLayout* layout = m_pManager ? m_pManager->GetLayout() : nullptr;
    if (!layout || !node)
        return FALSE;
    // The list first: a node an owner's answer released is asked nothing (it may be freed).
    const CXTPDockingPaneBaseList& objects = layout->GetObjects();
    if (std::find(objects.begin(), objects.end(), node) == objects.end() || node->GetLayout() != layout)
        return FALSE;
    if (node == layout->m_pClient || node == layout->m_pTopContainer)
        return TRUE;
    if (node->GetType() == xtpPaneTypeDockingPane)
        return node->GetContainer() != nullptr;
    return !node->IsEmpty();
}

void CXTPDockingPaneContext::NotifyPanes(int action, CXTPDockingPaneBase* target, int direction)
{
    const std::shared_ptr<bool> alive = m_pAlive;
    for (CXTPDockingPaneBase* pane : PanesOfObject()) {
        m_pManager->NotifyAction(action, static_cast<CXTPDockingPane*>(pane), target, direction);
        if (!*alive || !IsInLayout(m_pPane))
            return;
    }
}

BOOL CXTPDockingPaneContext::AskOwner(int action, CXTPDockingPaneBase* target, int direction)
{
    const std::shared_ptr<bool> alive = m_pAlive;
    // An answer that rearranges (a normalised layout drops an emptied group) may release the
    // target: held, it is still the object the check below looks for, not a new one at its address.
    CXTPDockingPaneNodeHold holdTarget(target);
    for (CXTPDockingPaneBase* pane : PanesOfObject()) {
        const BOOL refused = m_pManager->NotifyAction(action, static_cast<CXTPDockingPane*>(pane), target, direction);
        if (!*alive)
            return FALSE;
        // (the object's other panes may have gone with it: none of them is asked)
        if (!IsInLayout(m_pPane)) {
            m_bObjectGone = TRUE;
            return FALSE;
        }
        if (refused || (target && !IsInLayout(target)))
            return FALSE;
    }
    return TRUE;
}

BOOL CXTPDockingPaneContext::CanDock(CXTPDockingPaneBase* target, XTPDockingPaneDirection direction)
{
    return AskOwner(DragCtxActionDocking, target, direction);
}

BOOL CXTPDockingPaneContext::CanAttach(CXTPDockingPaneBase* target)
{
    return AskOwner(DragCtxActionAttaching, target, 0);
}

CXTPDockingPaneContext::State CXTPDockingPaneContext::GetState() const
{
    State state;
    state.dragRect = m_rectDragFrame;
    state.targetRect = m_pContainer ? m_rectContainer : CRect();
    state.lastRect = m_rectLast;
    state.target = m_pContainer;
    state.direction = m_containDirection;
    state.attach = m_bAttach;
    state.sideTarget = m_bSideDock;
    state.canFloat = m_bFloatable;
    state.canDock = m_bDockable;
    state.moved = m_bMoved;
    state.keyboard = m_bKeyboard;
    state.alpha = m_bUseAlphaContext;
    state.stickers = m_bUseDockingStickers;
    state.screenDCHeld = m_hScreenDC != nullptr;
    return state;
}

// ---- starting and ending ------------------------------------------------------------------------

void CXTPDockingPaneContext::Drag(CXTPDockingPaneBase* object, CPoint point)
{
    if (!object || !m_pManager || m_bDragging || !m_pManager->GetLayout())
        return;
    CXTPDockingPaneLayout* layout = m_pManager->GetLayout();
    CRect rect = object->GetScreenRect();
    CXTPDockingPaneMiniWnd* floating = DragCtxFloatingFrameOf(layout, object);
    const int type = object->GetType();
    if (type == xtpPaneTypeSplitterContainer && floating && floating->GetTopContainer() == object) {
        // A floating window's content moves with its window: the ghost is the window, so that
        // the drop puts the window exactly where the ghost was and snapping sees real edges.
        rect = DragCtxWindowRect(floating->GetSafeHwnd());
    } else if ((type == xtpPaneTypeDockingPane || type == xtpPaneTypeTabbedContainer) && !floating) {
        CXTPDockingPane* pane = type == xtpPaneTypeDockingPane
                                    ? static_cast<CXTPDockingPane*>(object)
                                    : static_cast<CXTPDockingPaneTabbedContainer*>(object)->GetSelectedPane();
        if (pane) {
            XTP_DOCKINGPANE_INFO* info = layout->FindPaneInfo(pane);
            CXTPDockingPaneBase* holder = info ? info->pFloatingHolder : nullptr;
            if (holder) {
                CWnd* site = holder->GetDockingSite();
                if (site && DragCtxIsFloatingFrame(layout, site->GetSafeHwnd()) && ::IsWindow(site->GetSafeHwnd()))
                    rect = CRect(rect.TopLeft(), DragCtxWindowRect(site->GetSafeHwnd()).Size());
            } else if (pane->m_szDocking.cx > 0 && pane->m_szDocking.cy > 0) {
                rect = CRect(rect.TopLeft(), pane->m_szDocking);
            }
        }
    }
    StartDrag(object, point, rect);
}

void CXTPDockingPaneContext::StartDrag(CXTPDockingPaneBase* object, CPoint point, CRect rect)
{
    // (callers other than Drag come here directly: one drag at a time)
    if (!object || !m_pManager || m_bDragging || !m_pManager->GetLayout())
        return;
    m_bKeyboard = point.x == -1 && point.y == -1;
    if (m_bKeyboard) {
        point = CPoint(rect.left + rect.Width() / 2, rect.top + 15);
        ::SetCursorPos(point.x, point.y);
    }
    m_ptLast = m_ptStart = point;
    m_bMoved = FALSE;
    // The ghost always lies under the pointer.
    if (point.x < rect.left)
        rect.OffsetRect(-(rect.left - point.x) - 6, 0);
    else if (point.x > rect.right)
        rect.OffsetRect(point.x - rect.right + 6, 0);
    if (point.y < rect.top)
        rect.OffsetRect(0, -(rect.top - point.y) - 6);
    else if (point.y > rect.bottom)
        rect.OffsetRect(0, point.y - rect.bottom + 6);
    m_rectDragFrame = m_rectDragFrameScreen = rect;

    m_pPane = object;
    m_bObjectGone = FALSE;
    m_holdObject = CXTPCmdTargetRef<CCmdTarget>(DragCtxTargetOf(object));
    m_holdTarget.Reset();
    m_pContainer = nullptr;
    m_bAttach = m_bSideDock = m_bLastAttach = FALSE;
    m_containDirection = -1;
    m_hScreenDC = nullptr;
    m_bFloatable = m_bDockable = TRUE;
    // Ctrl is followed by its key messages from here (the key state read while a message is
    // handled need not have seen it yet).
    m_bCtrl = ::GetKeyState(VK_CONTROL) < 0;
    m_bUseAlphaContext = m_pManager->m_bAlphaDockingContext && m_pfnSetLayeredWindowAttributes;
    m_bUseDockingStickers = m_pManager->m_bShowDockingContextStickers && m_bUseAlphaContext;

    // The owner may end the manager (and this context) or take the object away while it
    // answers: then there is no drag.
    const std::shared_ptr<bool> alive = m_pAlive;
    for (CXTPDockingPaneBase* node : PanesOfObject()) {
        auto* pane = static_cast<CXTPDockingPane*>(node);
        // Every pane is asked, also one whose options forbid floating anyway.
        const BOOL refused = m_pManager->NotifyAction(DragCtxActionFloating, pane) != FALSE;
        if (!*alive)
            return;
        if (!IsInLayout(m_pPane)) {
            m_pPane = nullptr;
            m_holdObject.Reset();
            return;
        }
        const DWORD options = pane->GetOptions();
        if (refused || (options & xtpPaneNoFloatable))
            m_bFloatable = FALSE;
        if (options & xtpPaneNoDockable)
            m_bDockable = FALSE;
    }
    if (m_pManager->m_bShowSizeCursorWhileDragging)
        ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEALL));

    m_bDragging = TRUE;
    {
        // (cleared however the drag ends, unless the frame closed inside it and took this along)
        ScopeGuard dragged([this, &alive] {
            if (*alive)
                m_bDragging = FALSE;
        });
        InitLoop();
        Track();
    }
    if (!*alive)
        return;    // the frame closed inside the drag; the destructor let go of the holds
    m_holdTarget.Reset();
    m_holdObject.Reset();
    m_pPane = nullptr;
    m_pContainer = nullptr;
}

void CXTPDockingPaneContext::TakeScreenDC()
{
    if (m_hScreenDC)
        return;
    HWND desktop = ::GetDesktopWindow();
    m_bLocked = ::LockWindowUpdate(desktop);
    m_hScreenDC = ::GetDCEx(desktop, nullptr, DCX_WINDOW | DCX_CACHE | (m_bLocked ? DCX_LOCKWINDOWUPDATE : 0));
}

void CXTPDockingPaneContext::ReleaseScreenDC()
{
    if (m_bLocked) {
        ::LockWindowUpdate(nullptr);
        m_bLocked = FALSE;
    }
    if (m_hScreenDC) {
        ::ReleaseDC(::GetDesktopWindow(), m_hScreenDC);
        m_hScreenDC = nullptr;
    }
}

void CXTPDockingPaneContext::InitLoop()
{
    m_rectLast.SetRectEmpty();
    m_bLastAttach = FALSE;
    m_rcSticker.SetRectEmpty();
    m_pStickerPane = nullptr;
    m_bScreenDCReleased = FALSE;
    CXTPDockingPaneContextStickers::Options options;
    options.style = m_pManager->m_nDockingContextStickerStyle;
    options.colorScheme = -1;
    options.ownerFrame = GetSite() ? GetSite()->GetSafeHwnd() : nullptr;
    m_stickers.SetOptions(options);
    m_stickers.DestroyStickers();
    if (!m_bUseAlphaContext) {
        // What is waiting to be painted must be on screen before the desktop is locked, or the
        // inverted frame would be drawn over stale pixels. (Bounded: a window that never
        // validates must not hold the drag.)
        MSG msg;
        for (int i = 0; i < 64 && ::PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i) {
            if (msg.message == WM_QUIT) {
                // (handed out even to this filtered peek on some platforms) The loop must see it.
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            ::DispatchMessageW(&msg);
        }
        TakeScreenDC();
    }
}

void CXTPDockingPaneContext::EndLoop()
{
    CWnd* site = GetSite();
    if (site && ::GetCapture() == site->GetSafeHwnd())
        ::ReleaseCapture();
    if (m_wndContext.m_hWnd)
        m_wndContext.DestroyWindow();
    if (m_wndAttachedTab.m_hWnd)
        m_wndAttachedTab.DestroyWindow();
    m_stickers.DestroyStickers();
    m_stickers.EmptyRegionCache();
    // The preview is removed through its virtual, so that a context drawing its own preview takes
    // it away too.
    if (!m_bUseAlphaContext && !m_bScreenDCReleased && m_hScreenDC) {
        if (m_pManager)
            UpdatePreview(TRUE);
        else
            DrawXorFrame(CRect(), FALSE, TRUE);
    }
    // Whatever happened in the loop, the desktop is unlocked and its DC goes back.
    ReleaseScreenDC();
    m_rectLast.SetRectEmpty();
}

void CXTPDockingPaneContext::Abandon(HWND siteWnd)
{
    if (::GetCapture() == siteWnd)
        ::ReleaseCapture();
}

void CXTPDockingPaneContext::Track()
{
    CHandlingScope handling;    // a loop: what its messages end is freed once it is over
    CWnd* site = GetSite();
    if (::GetCapture() || !site || !site->GetSafeHwnd()) {
        EndLoop();
        return;
    }
    const HWND siteWnd = site->GetSafeHwnd();
    const std::shared_ptr<bool> alive = m_pAlive;
    ::SetCapture(siteWnd);
    BOOL drop = FALSE;
    BOOL quit = FALSE;
    WPARAM quitCode = 0;
    while (::GetCapture() == siteWnd) {
        MSG msg;
        if (!::GetMessageW(&msg, nullptr, 0, 0)) {
            quit = TRUE;
            quitCode = msg.wParam;
            break;
        }
        if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_SYSKEYDOWN ||
            msg.message == WM_SYSKEYUP || msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
            if (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP)
                continue;    // swallowed
            if (msg.wParam == VK_ESCAPE)
                break;
            if (msg.wParam == VK_CONTROL) {
                m_bCtrl = msg.message == WM_KEYDOWN;
                Move(m_ptLast);
                if (!*alive)
                    return Abandon(siteWnd);    // the owner ended the manager while it answered
                if (m_bObjectGone)
                    break;
                m_bMoved = TRUE;
                continue;
            }
            if (!m_bKeyboard || msg.message != WM_KEYDOWN)
                continue;
            if (msg.wParam == VK_RETURN) {
                drop = TRUE;
                break;
            }
            CPoint step(0, 0);
            switch (msg.wParam) {
            case VK_LEFT: step.x = -DragCtxKeyStep; break;
            case VK_UP: step.y = -DragCtxKeyStep; break;
            case VK_RIGHT: step.x = DragCtxKeyStep; break;
            case VK_DOWN: step.y = DragCtxKeyStep; break;
            default: continue;
            }
            CPoint point = m_ptLast + step;
            const CRect work(GetMonitors().GetWorkAreaAtPoint(m_ptLast));
            point.x = std::max(work.left, std::min(point.x, work.right - 1));
            point.y = std::max(work.top, std::min(point.y, work.bottom - 1));
            ::SetCursorPos(point.x, point.y);
            Move(point);
            if (!*alive)
                return Abandon(siteWnd);
            if (m_bObjectGone)
                break;
            m_bMoved = TRUE;
            continue;
        }
        if (msg.message == WM_MOUSEMOVE) {
            CPoint point(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
            ::ClientToScreen(msg.hwnd, &point);
            if (m_bKeyboard) {
                // The keys put the pointer where they go; motions that report another place
                // are echoes of earlier positions and would pull the ghost back.
                CPoint pointer;
                if (::GetCursorPos(&pointer) && pointer != point)
                    continue;
            }
            if (m_bMoved || std::abs(point.x - m_ptStart.x) > DragCtxThreshold ||
                std::abs(point.y - m_ptStart.y) > DragCtxThreshold) {
                Move(point);
                if (!*alive)
                    return Abandon(siteWnd);
                if (m_bObjectGone)
                    break;
                m_bMoved = TRUE;
            }
            continue;
        }
        if (msg.message == WM_LBUTTONUP) {
            // The release carries the pointer's last place, and the system need not send a move
            // before it: the drop goes where the button went up, not where the last move was.
            // (The keys place the pointer themselves in a keyboard drag.)
            CPoint point(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
            ::ClientToScreen(msg.hwnd, &point);
            if (!m_bKeyboard && point != m_ptLast &&
                (m_bMoved || std::abs(point.x - m_ptStart.x) > DragCtxThreshold ||
                 std::abs(point.y - m_ptStart.y) > DragCtxThreshold)) {
                Move(point);
                if (!*alive)
                    return Abandon(siteWnd);
                m_bMoved = TRUE;
            }
            drop = !m_bObjectGone;
            break;
        }
        ::DispatchMessageW(&msg);
        if (!*alive)
            return;    // the destructor unlocked the desktop and took the feedback windows
    }
    EndLoop();
    if (quit)
        ::PostQuitMessage(static_cast<int>(quitCode));
    if (drop && m_bMoved)
        Drop();
}

// ---- the drop -----------------------------------------------------------------------------------

void CXTPDockingPaneContext::Drop()
{
    CXTPDockingPaneManager* manager = m_pManager;
    CXTPDockingPaneLayout* layout = manager->GetLayout();
    // A message dispatched during the loop may have closed the object or the target.
    if (!layout || !IsInLayout(m_pPane) || (m_pContainer && !IsInLayout(m_pContainer)))
        return;
    const CXTPDockingPaneBaseList panes = PanesOfObject();
    std::vector<CXTPCmdTargetRef<CCmdTarget>> holds;
    for (CXTPDockingPaneBase* pane : panes)
        holds.emplace_back(DragCtxTargetOf(pane));
    // Every move below tells the owner, who may end the manager and this context with it.
    const std::shared_ptr<bool> alive = m_pAlive;
    CXTPDockingPaneBase* target = m_pContainer;
    const int direction = m_containDirection;
    int action = 0;
    if (m_bAttach && m_pContainer) {
        manager->AttachPane(m_pPane, m_pContainer);
        action = DragCtxActionAttached;
    } else if (m_bSideDock && m_pContainer && m_pContainer == layout->m_pClient) {
        // Side panels lie in the view's place shrunk by the side-docking inset, and their
        // rectangles count from that area's corner (as the side test measured the ghost): from
        // the view's own corner the panel would land the inset away from its ghost.
        CRect rect = m_rectContainer;
        const CRect client = layout->m_pClient->GetScreenRect();
        const CRect& inset = manager->m_rcSideDockingMargin;
        rect.OffsetRect(-(client.left + inset.left), -(client.top + inset.top));
        // A panel's own tab group dragged to another place at the edge moves the panel; anything
        // else gets a panel of its own. Only a panel that was made or moved is reported.
        CXTPDockingPaneBase* parent = m_pPane->GetContainer();
        if (parent && parent->GetType() == xtpPaneTypeSidePanel)
            static_cast<CXTPDockingPaneSidePanel*>(parent)->SetPanelPosition(m_containDirection, rect);
        else if (!manager->CreateSidePanel(m_pPane, m_containDirection, rect))
            return;
        action = DragCtxActionDocked;
    } else if (m_pContainer) {
        manager->DockPane(m_pPane, manager->MirrorDirection(m_containDirection), m_pContainer);
        // (an answer that applied another layout left the target out of the arrangement)
        if (!*alive || !IsInLayout(m_pContainer))
            return;
        manager->ActivateContainer(m_pContainer);
        action = DragCtxActionDocked;
    } else {
        if (!m_bFloatable)
            return;
        CRect rect = m_rectDragFrame;
        const CRect work = WorkAreaOf(rect);
        if (rect.top < work.top)
            rect.OffsetRect(0, work.top - rect.top);
        CXTPDockingPaneMiniWnd* floating = DragCtxFloatingFrameOf(layout, m_pPane);
        if (m_pPane->GetType() == xtpPaneTypeSplitterContainer && floating && floating->GetTopContainer() == m_pPane) {
            floating->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                                   SWP_NOZORDER | SWP_NOACTIVATE);
            floating->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE);
        } else if (!manager->FloatPane(m_pPane, rect)) {
            return;
        }
        action = DragCtxActionFloated;
    }
    for (CXTPDockingPaneBase* pane : panes) {
        if (!*alive || !manager->GetLayout())
            return;
        // (a pane of an arrangement that an answer replaced is no one's to report)
        const CXTPDockingPaneBaseList& objects = manager->GetLayout()->GetObjects();
        if (std::find(objects.begin(), objects.end(), pane) == objects.end())
            return;
        manager->NotifyAction(action, static_cast<CXTPDockingPane*>(pane), target, direction);
    }
}

// ---- moving -------------------------------------------------------------------------------------

void CXTPDockingPaneContext::Move(CPoint point)
{
    CXTPDockingPaneLayout* layout = m_pManager->GetLayout();
    m_rectDragFrameScreen.OffsetRect(point - m_ptLast);
    const CRect work = WorkAreaOf(m_rectDragFrame);
    CRect overlap;
    if (overlap.IntersectRect(m_rectDragFrameScreen, work))
        m_rectDragFrame = m_rectDragFrameScreen;
    if (m_rectDragFrame.top > work.bottom - DragCtxKeepOnScreen)
        m_rectDragFrame.OffsetRect(0, work.bottom - DragCtxKeepOnScreen - m_rectDragFrame.top);
    if (m_rectDragFrame.bottom < work.top + DragCtxKeepOnScreen)
        m_rectDragFrame.OffsetRect(0, work.top + DragCtxKeepOnScreen - m_rectDragFrame.bottom);
    if (m_rectDragFrame.left > work.right - DragCtxKeepOnScreen)
        m_rectDragFrame.OffsetRect(work.right - DragCtxKeepOnScreen - m_rectDragFrame.left, 0);
    if (m_rectDragFrame.right < work.left + DragCtxKeepOnScreen)
        m_rectDragFrame.OffsetRect(work.left + DragCtxKeepOnScreen - m_rectDragFrame.right, 0);
    if (!m_rectDragFrame.IsRectEmpty() && m_pManager->m_bStickyFloatingFrames)
        SnapRect(m_rectDragFrame);

    m_pContainer = nullptr;
    m_bAttach = FALSE;
    m_rcSticker.SetRectEmpty();
    m_pStickerPane = nullptr;
    m_bSideDock = FALSE;
    m_containDirection = -1;
    // Finding a target asks the owner, who may end the manager (and this context) or take the
    // dragged object away.
    const std::shared_ptr<bool> alive = m_pAlive;
    if (!m_bCtrl && m_bDockable && layout)
        FindTarget(point);
    if (!*alive || m_bObjectGone)
        return;
    m_ptLast = point;
    if (m_bUseDockingStickers && layout)
        ApplyStickerHit(point);
    if (!*alive || m_bObjectGone)
        return;
    m_holdTarget = CXTPCmdTargetRef<CCmdTarget>(DragCtxTargetOf(m_pContainer));
    UpdatePreview(FALSE);
    if (!*alive || m_bObjectGone)
        return;
    if (m_pManager->m_bShowSizeCursorWhileDragging)
        ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEALL));
    if (m_fnMoved)
        m_fnMoved(*this);
}

void CXTPDockingPaneContext::ApplyStickerHit(CPoint point)
{
    CXTPDockingPaneLayout* layout = m_pManager->GetLayout();
    CXTPDockingPaneBase* top = layout->m_pTopContainer;
    CXTPDockingPaneContextStickers::Update update;
    update.stickerRect = m_rcSticker.IsRectEmpty() ? nullptr : &m_rcSticker;
    update.target = m_pStickerPane;
    update.targetIsClient = m_pStickerPane && m_pStickerPane == layout->m_pClient;
    update.topContainer = top;
    update.topRect = top ? top->GetScreenRect() : CRect();
    // (only asked while this context lives: the stickers stop once siteGone says so)
    update.canDock = [this](CXTPDockingPaneBase* target, XTPDockingPaneDirection direction) {
        return CanDock(target, direction);
    };
    update.canAttach = [this](CXTPDockingPaneBase* target) { return CanAttach(target); };
    const std::shared_ptr<bool> alive = m_pAlive;
    // (alive first: once it is false, this context is gone)
    update.siteGone = [this, alive] { return !*alive || m_bObjectGone; };
    // Up to nine questions about the same two nodes follow: an answer may release them.
    CXTPDockingPaneNodeHold holdTarget(m_pStickerPane);
    CXTPDockingPaneNodeHold holdTop(top);
    const BOOL shown = m_stickers.UpdateStickers(update);
    if (!*alive)
        return;
    if (m_pStickerPane && !IsInLayout(m_pStickerPane)) {
        // (released by an answer: the next move looks for a target again)
        m_pStickerPane = nullptr;
        m_rcSticker.SetRectEmpty();
    }
    if (!shown)
        return;

    int part = 0;
    CXTPDockingPaneContextStickerWnd* hit = m_stickers.HitTest(point, &part);
    int kept = 0;
    if (hit && part) {
        CXTPDockingPaneBase* target = (hit->GetCode() & xtpStickerCross) ? m_pStickerPane : top;
        m_pContainer = nullptr;
        m_bAttach = FALSE;
        m_bSideDock = FALSE;
        m_containDirection = -1;
        if (target && part == xtpStickerCenter) {
            const BOOL allowed = CanAttach(target);
            if (!*alive || m_bObjectGone)
                return;
            if (allowed) {
                m_pContainer = target;
                m_bAttach = TRUE;
                m_rectContainer = target->GetScreenRect();
                kept = part;
            }
        } else if (target) {
            const int direction = part == xtpStickerLeft    ? xtpPaneDockLeft
                                  : part == xtpStickerRight ? xtpPaneDockRight
                                  : part == xtpStickerTop   ? xtpPaneDockTop
                                                            : xtpPaneDockBottom;
            const BOOL allowed = CanDock(target, static_cast<XTPDockingPaneDirection>(direction));
            if (!*alive || m_bObjectGone)
                return;
            // A place that computes empty is no place, as at a container's edge: the pane would
            // be docked where nothing of it shows.
            const CRect place = allowed ? m_pManager->GetDockingRect(m_pPane, direction, target) : CRect();
            if (!place.IsRectEmpty()) {
                m_rectContainer = place;
                m_pContainer = target;
                m_containDirection = direction;
                kept = part;
            }
        }
    }
    m_stickers.Highlight(kept ? hit : nullptr, kept);
}

void CXTPDockingPaneContext::FindTarget(CPoint point)
{
    CXTPDockingPaneLayout* layout = m_pManager->GetLayout();
    // 1. The floating tab group under the point that lies highest.
    CXTPDockingPaneBase* floatingCandidate = nullptr;
    HWND candidateFrame = nullptr;
    std::vector<CXTPDockingPaneBase*> groups;
    // The groups that take docked panes: those reached through a pane that may dock. A group is
    // no target only when none of its panes may.
    std::vector<CXTPDockingPaneBase*> targets;
    for (const XTP_DOCKINGPANE_INFO& info : layout->GetPaneList()) {
        CXTPDockingPaneBase* group = info.pPane ? info.pPane->GetContainer() : nullptr;
        if (!group || group->GetType() != xtpPaneTypeTabbedContainer)
            continue;
        if (!(info.pPane->GetOptions() & xtpPaneNoDockable) &&
            std::find(targets.begin(), targets.end(), group) == targets.end())
            targets.push_back(group);
        if (std::find(groups.begin(), groups.end(), group) != groups.end())
            continue;
        groups.push_back(group);
        CXTPDockingPaneBase* parent = group->GetContainer();
        if (!parent || parent->GetType() != xtpPaneTypeSplitterContainer || !::IsWindowVisible(group->GetPaneHwnd()) ||
            IsPartOfObject(group) || !group->GetScreenRect().PtInRect(point))
            continue;
        CXTPDockingPaneMiniWnd* frame = DragCtxFloatingFrameOf(layout, group);
        if (!frame)
            continue;
        if (!floatingCandidate || DragCtxIsAbove(frame->GetSafeHwnd(), candidateFrame)) {
            floatingCandidate = group;
            candidateFrame = frame->GetSafeHwnd();
        }
    }

    // 2. Attach strips, sticker targets and the edge test of the tab groups.
    HWND stickerFrame = nullptr;
    for (CXTPDockingPaneBase* group : targets) {
        // (an owner's answer about an earlier group may have released this one)
        const CXTPDockingPaneBaseList& objects = layout->GetObjects();
        if (std::find(objects.begin(), objects.end(), group) == objects.end())
            continue;
        if (floatingCandidate && group != floatingCandidate)
            continue;
        CXTPDockingPaneBase* parent = group->GetContainer();
        if (!parent || (parent->GetType() != xtpPaneTypeSplitterContainer && parent->GetType() != xtpPaneTypeSidePanel) ||
            !::IsWindowVisible(group->GetPaneHwnd()) || IsPartOfObject(group))
            continue;
        CRect rect = group->GetScreenRect();
        m_rectContainer = rect;
        auto* tabbed = static_cast<CXTPDockingPaneTabbedContainer*>(group);
        if (tabbed->IsAttachTarget(rect, point)) {
            const std::shared_ptr<bool> alive = m_pAlive;
            const BOOL allowed = CanAttach(group);
            // (the owner's answer may have released the other groups listed above)
            if (!*alive || m_bObjectGone || !IsInLayout(group))
                return;
            if (allowed) {
                m_pContainer = group;
                m_bAttach = TRUE;
                m_pStickerPane = nullptr;
                m_rcSticker.SetRectEmpty();
                return;
            }
            // Refused here: the strips count as the group's edges again.
            rect = group->GetScreenRect();
        }
        // Otherwise the edge test measures from the group's content (the test moved the edges
        // past the caption and the tab strip); a sticker covers the whole group.
        if (parent->GetType() == xtpPaneTypeSidePanel)
            continue;
        if (m_bUseDockingStickers) {
            rect = group->GetScreenRect();
            if (!rect.PtInRect(point))
                continue;
            CXTPDockingPaneMiniWnd* frame = DragCtxFloatingFrameOf(layout, group);
            const HWND top = frame ? frame->GetSafeHwnd() : nullptr;
            if (!m_pStickerPane || (top && (!stickerFrame || DragCtxIsAbove(top, stickerFrame)))) {
                m_pStickerPane = group;
                m_rcSticker = rect;
                stickerFrame = top;
            }
        } else {
            const std::shared_ptr<bool> alive = m_pAlive;
            const BOOL found = FindEdgeTarget(rect, point, group, TRUE);
            if (!*alive || found || m_bObjectGone)
                return;
        }
    }

    CXTPDockingPaneBase* client = layout->m_pClient;
    CXTPDockingPaneBase* top = layout->m_pTopContainer;
    const CRect clientRect = client ? client->GetScreenRect() : CRect();
    const CRect topRect = top ? top->GetScreenRect() : CRect();
    if (!floatingCandidate) {
        // 3. The frame: side panels, the stickers over the view, the edge tests.
        const std::shared_ptr<bool> alive = m_pAlive;
        if (m_pManager->m_bSideDocking && client && FindSideTarget(client, m_rectDragFrame))
            return;
        if (!*alive || m_bObjectGone)
            return;
        if (m_bUseDockingStickers) {
            if (!m_pStickerPane && m_rcSticker.IsRectEmpty()) {
                if (client && clientRect.PtInRect(point)) {
                    m_pStickerPane = client;
                    m_rcSticker = clientRect;
                } else if (top && topRect.PtInRect(point)) {
                    m_rcSticker = topRect;
                }
            }
        } else if (!(client && FindEdgeTarget(clientRect, point, client, TRUE)) && top) {
            if (!*alive || m_bObjectGone)
                return;
            FindEdgeTarget(topRect, point, top, FALSE);
        }
    } else if (m_bUseDockingStickers && !m_pStickerPane && m_rcSticker.IsRectEmpty() && top && topRect.PtInRect(point)) {
        // 4. Over a floating window only the frame-edge arrows.
        m_rcSticker = topRect;
    }
}

BOOL CXTPDockingPaneContext::FindEdgeTarget(CRect rect, CPoint point, CXTPDockingPaneBase* target, BOOL inside)
{
    const int width = rect.Width();
    const int height = rect.Height();
    double sensitivity = 20;
    // A real ratio: an integer height / width is 0 for wide targets, and every point would then
    // pick the left edge.
    double ratio = 1;
    if (inside && !m_bFloatable) {
        // Nothing can float: every point over the target picks its nearest edge, measured in
        // proportion to the target's shape.
        if (width > 1 && height > 1)
            ratio = static_cast<double>(height) / width;
        sensitivity = 32000;
    }
    if (rect.IsRectEmpty())
        return FALSE;
    CRect area = rect;
    if (!inside)
        area.InflateRect(20, 20);
    if (!area.PtInRect(point))
        return FALSE;
    const int sign = inside ? 1 : -1;
    double best = sensitivity;
    int direction = -1;
    auto consider = [&](int signedDistance, double distance, int edge) {
        if (signedDistance * sign >= 0 && distance < best) {
            best = distance;
            direction = edge;
        }
    };
    consider(point.y - rect.top, std::abs(point.y - rect.top), xtpPaneDockTop);
    consider(rect.bottom - point.y, std::abs(rect.bottom - point.y), xtpPaneDockBottom);
    consider(point.x - rect.left, std::abs(point.x - rect.left) * ratio, xtpPaneDockLeft);
    consider(rect.right - point.x, std::abs(rect.right - point.x) * ratio, xtpPaneDockRight);
    if (direction < 0)
        return FALSE;
    const std::shared_ptr<bool> alive = m_pAlive;
    if (!CanDock(target, static_cast<XTPDockingPaneDirection>(direction)) || !*alive)
        return FALSE;
    const CRect place = m_pManager->GetDockingRect(m_pPane, direction, target);
    if (place.IsRectEmpty())
        return FALSE;    // nowhere to go: no such target
    m_rectContainer = place;
    m_pContainer = target;
    m_containDirection = direction;
    return TRUE;
}

BOOL CXTPDockingPaneContext::FindSideTarget(CXTPDockingPaneBase* client, const CRect& dragRect)
{
    CRect area = client->GetScreenRect();
    const CRect& inset = m_pManager->m_rcSideDockingMargin;
    area.DeflateRect(inset.left, inset.top, inset.right, inset.bottom);
    CRect overlap;
    if (area.Width() <= 0 || area.Height() <= 0 || dragRect.Width() <= 0 || dragRect.Height() <= 0 ||
        !overlap.IntersectRect(area, dragRect))
        return FALSE;
    int best = 10;
    int direction = -1;
    CRect proposal;
    if (std::abs(dragRect.top - area.top) <= 9) {
        best = std::abs(dragRect.top - area.top);
        proposal = dragRect;
        proposal.OffsetRect(0, area.top - dragRect.top);
        direction = xtpPaneDockTop;
    }
    if (std::abs(area.bottom - dragRect.bottom) < best) {
        best = std::abs(area.bottom - dragRect.bottom);
        proposal = dragRect;
        proposal.OffsetRect(0, area.bottom - dragRect.bottom);
        direction = xtpPaneDockBottom;
    }
    if (std::abs(dragRect.left - area.left) < best) {
        best = std::abs(dragRect.left - area.left);
        proposal = dragRect;
        proposal.OffsetRect(area.left - dragRect.left, 0);
        direction = xtpPaneDockLeft;
    }
    if (std::abs(area.right - dragRect.right) < best) {
        proposal = dragRect;
        proposal.OffsetRect(area.right - dragRect.right, 0);
        direction = xtpPaneDockRight;
    }
    if (direction < 0)
        return FALSE;
    const std::shared_ptr<bool> alive = m_pAlive;
    if (!CanDock(client, static_cast<XTPDockingPaneDirection>(direction)) || !*alive)
        return FALSE;
    m_pContainer = client;
    m_rectContainer = proposal;
    m_containDirection = direction;
    m_bSideDock = TRUE;
    return TRUE;
}

// ---- snapping -----------------------------------------------------------------------------------

void CXTPDockingPaneContext::SnapToWindow(CRect& rect, const CRect& window) const
{
    const int s = m_pManager->m_nStickyGap;
    if (rect.top > window.bottom + s || rect.bottom < window.top - s || rect.left > window.right + s ||
        rect.right < window.left - s)
        return;
    auto within = [s](LONG a, LONG b) { return std::abs(a - b) <= s; };
    if (within(rect.top, window.bottom))
        rect.OffsetRect(0, window.bottom - rect.top);
    if (within(rect.bottom, window.top))
        rect.OffsetRect(0, window.top - rect.bottom);
    if (within(rect.right, window.left))
        rect.OffsetRect(window.left - rect.right, 0);
    if (within(rect.left, window.right))
        rect.OffsetRect(window.right - rect.left, 0);
    if (within(rect.left, window.left))
        rect.OffsetRect(window.left - rect.left, 0);
    if (within(rect.right, window.right))
        rect.OffsetRect(window.right - rect.right, 0);
    if (within(rect.bottom, window.bottom))
        rect.OffsetRect(0, window.bottom - rect.bottom);
    if (within(rect.top, window.top))
        rect.OffsetRect(0, window.top - rect.top);
}

void CXTPDockingPaneContext::SnapRect(CRect& rect)
{
    const int s = m_pManager->m_nStickyGap;
    const CRect work = WorkAreaOf(rect);
    if (std::abs(rect.top - work.top) <= s)
        rect.OffsetRect(0, work.top - rect.top);
    if (std::abs(rect.bottom - work.bottom) <= s)
        rect.OffsetRect(0, work.bottom - rect.bottom);
    if (std::abs(rect.right - work.right) <= s)
        rect.OffsetRect(work.right - rect.right, 0);
    if (std::abs(rect.left - work.left) <= s)
        rect.OffsetRect(work.left - rect.left, 0);
    CWnd* site = GetSite();
    if (site && site->GetSafeHwnd() && !::IsIconic(site->GetSafeHwnd()) && !::IsZoomed(site->GetSafeHwnd()))
        SnapToWindow(rect, DragCtxWindowRect(site->GetSafeHwnd()));
    CXTPDockingPaneLayout* layout = m_pManager->GetLayout();
    if (!layout)
        return;
    for (CXTPDockingPaneBase* object : layout->GetObjects()) {
        if (object->GetType() != xtpPaneTypeMiniWnd || !::IsWindowVisible(object->GetPaneHwnd()))
            continue;
        // (not the window that holds the dragged object)
        CXTPDockingPaneBase* top = static_cast<CXTPDockingPaneMiniWnd*>(object)->GetTopContainer();
        if (m_pPane && (object == m_pPane || (top && top->ContainsPane(m_pPane)) ||
                        (m_pPane->GetDockingSite() && m_pPane->GetDockingSite()->GetSafeHwnd() == object->GetPaneHwnd())))
            continue;
        SnapToWindow(rect, DragCtxWindowRect(object->GetPaneHwnd()));
    }
}

void CXTPDockingPaneContext::SnapSizingRect(CWnd* floatingFrame, int sizingEdge, LPRECT rect)
{
    if (!m_pManager || !m_pManager->m_bStickyFloatingFrames || !rect)
        return;
    const int s = m_pManager->m_nStickyGap;
    const BOOL top = sizingEdge == WMSZ_TOP || sizingEdge == WMSZ_TOPLEFT || sizingEdge == WMSZ_TOPRIGHT;
    const BOOL bottom = sizingEdge == WMSZ_BOTTOM || sizingEdge == WMSZ_BOTTOMLEFT || sizingEdge == WMSZ_BOTTOMRIGHT;
    const BOOL left = sizingEdge == WMSZ_LEFT || sizingEdge == WMSZ_TOPLEFT || sizingEdge == WMSZ_BOTTOMLEFT;
    const BOOL right = sizingEdge == WMSZ_RIGHT || sizingEdge == WMSZ_TOPRIGHT || sizingEdge == WMSZ_BOTTOMRIGHT;
    auto within = [s](LONG a, LONG b) { return std::abs(a - b) <= s; };
    auto snapTo = [&](const CRect& window) {
        if (rect->top > window.bottom + s || rect->bottom < window.top - s || rect->left > window.right + s ||
            rect->right < window.left - s)
            return;
        if (top && within(rect->top, window.bottom))
            rect->top = window.bottom;
        if (bottom && within(rect->bottom, window.top))
            rect->bottom = window.top;
        if (left) {
            if (within(rect->left, window.left))
                rect->left = window.left;
            else if (within(rect->left, window.right))
                rect->left = window.right;
        }
        if (right) {
            if (within(rect->right, window.left))
                rect->right = window.left;
            else if (within(rect->right, window.right))
                rect->right = window.right;
        }
    };
    CWnd* site = GetSite();
    if (site && site->GetSafeHwnd() && !::IsIconic(site->GetSafeHwnd()) && !::IsZoomed(site->GetSafeHwnd()))
        snapTo(DragCtxWindowRect(site->GetSafeHwnd()));
    CXTPDockingPaneLayout* layout = m_pManager->GetLayout();
    if (!layout)
        return;
    const HWND self = floatingFrame ? floatingFrame->GetSafeHwnd() : nullptr;
    for (CXTPDockingPaneBase* object : layout->GetObjects()) {
        if (object->GetType() == xtpPaneTypeMiniWnd && object->GetPaneHwnd() != self &&
            ::IsWindowVisible(object->GetPaneHwnd()))
            snapTo(DragCtxWindowRect(object->GetPaneHwnd()));
    }
}

// ---- previews -----------------------------------------------------------------------------------

void CXTPDockingPaneContext::DrawXorFrame(const CRect& rect, BOOL attach, BOOL remove)
{
    HRGN now = remove ? ::CreateRectRgn(0, 0, 0, 0) : DragCtxGhostRgn(rect, attach);
    HRGN last = DragCtxGhostRgn(m_rectLast, m_bLastAttach);
    // Only the pixels that change are inverted: the old outline and the new one cancel where
    // they agree.
    ::CombineRgn(now, now, last, RGN_XOR);
    ::DeleteObject(last);
    m_rectLast = remove ? CRect() : rect;
    m_bLastAttach = remove ? FALSE : attach;
    if (m_hScreenDC) {
        ::SelectClipRgn(m_hScreenDC, now);
        CRect box;
        ::GetClipBox(m_hScreenDC, &box);
        HGDIOBJ old = ::SelectObject(m_hScreenDC, static_cast<HBRUSH>(*CDC::GetHalftoneBrush()));
        ::PatBlt(m_hScreenDC, box.left, box.top, box.Width(), box.Height(), PATINVERT);
        ::SelectObject(m_hScreenDC, old);
        ::SelectClipRgn(m_hScreenDC, nullptr);
    }
    ::DeleteObject(now);
}

void CXTPDockingPaneContext::UpdateAlphaPreview(const CRect& rect)
{
    m_rectLast = rect;
    const HWND owner = GetSite() ? GetSite()->GetSafeHwnd() : nullptr;
    if (rect.IsRectEmpty()) {
        if (m_wndContext.m_hWnd)
            m_wndContext.DestroyWindow();
        if (m_wndAttachedTab.m_hWnd)
            m_wndAttachedTab.DestroyWindow();
        m_bLastAttach = FALSE;
        return;
    }
    if (m_bAttach != m_bLastAttach && !m_bAttach && m_wndAttachedTab.m_hWnd)
        m_wndAttachedTab.DestroyWindow();
    m_bLastAttach = m_bAttach;
    CRect main = rect;
    if (m_bAttach) {
        const int d = std::min(20, rect.Height() / 2);
        CRect band;
        CXTPDockingPanePaintManager* paint = m_pManager->GetPaintManager();
        CXTPTabPaintManager* tabs = paint ? paint->GetTabPaintManager() : nullptr;
        if (tabs && tabs->GetPosition() == xtpTabPositionTop && m_pContainer &&
            m_pContainer->GetType() == xtpPaneTypeTabbedContainer) {
            auto* tabbed = static_cast<CXTPDockingPaneTabbedContainer*>(m_pContainer);
            const int bandTop = rect.top + (tabbed->IsCaptionVisible() ? paint->GetCaptionHeight() + 3 : 0);
            band = CRect(rect.left, bandTop, rect.right, bandTop + d);
            main.top = band.bottom;
        } else {
            band = CRect(rect.left, rect.bottom - d, rect.right, rect.bottom);
            main.bottom = band.top;
        }
        const CRect tab(rect.left + 5, band.top, rect.left + 5 + std::min(50, rect.Width() - 5), band.bottom);
        if (m_wndAttachedTab.CreateAlpha(owner, tab, m_pfnSetLayeredWindowAttributes))
            ::SetWindowPos(m_wndAttachedTab.m_hWnd, nullptr, tab.left, tab.top, tab.Width(), tab.Height(),
                           SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    if (m_wndContext.m_hWnd) {
        CRect now;
        ::GetWindowRect(m_wndContext.m_hWnd, &now);
        if (now.Size() != main.Size())
            m_wndContext.DestroyWindow();
    }
    if (m_wndContext.CreateAlpha(owner, main, m_pfnSetLayeredWindowAttributes))
        ::SetWindowPos(m_wndContext.m_hWnd, nullptr, main.left, main.top, main.Width(), main.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CXTPDockingPaneContext::MoveFloatingContent()
{
    CXTPDockingPaneMiniWnd* floating = DragCtxFloatingFrameOf(m_pManager->GetLayout(), m_pPane);
    if (!floating || m_rectDragFrame == m_rectLast)
        return;
    floating->SetWindowPos(nullptr, m_rectDragFrame.left, m_rectDragFrame.top, m_rectDragFrame.Width(),
                           m_rectDragFrame.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CXTPDockingPaneContext::FloatAtOnce()
{
    CRect rect = m_rectDragFrame;
    // Below the top of its own monitor's work area (a monitor above the primary one has
    // negative coordinates, so the screen's y = 0 would be the wrong place).
    const CRect work = WorkAreaOf(rect);
    if (rect.top < work.top)
        rect.OffsetRect(0, work.top - rect.top);
    m_rectDragFrame = rect;
    // (listed first: a tab group moves its panes into a new group and is left empty)
    const CXTPDockingPaneBaseList panes = PanesOfObject();
    // Floating and laying out tell the owner (the panes ask for their windows), who may end the
    // manager and this context with it, or take the panes away.
    const std::shared_ptr<bool> alive = m_pAlive;
    std::vector<CXTPCmdTargetRef<CCmdTarget>> holds;
    for (CXTPDockingPaneBase* pane : panes)
        holds.emplace_back(DragCtxTargetOf(pane));
    auto* floating = static_cast<CXTPDockingPaneMiniWnd*>(m_pManager->FloatPane(m_pPane, rect));
    if (!*alive || !floating)
        return;
    CXTPDockingPaneNodeHold keepFloating(floating);
    m_pManager->RecalcFrameLayout(nullptr, FALSE);
    if (!*alive)
        return;
    if (!floating->IsInOwnLayout() || !IsInLayout(floating->GetTopContainer())) {
        m_bObjectGone = TRUE;
        return;
    }
    floating->RecalcLayout();
    m_pPane = floating->GetTopContainer();
    m_holdObject = CXTPCmdTargetRef<CCmdTarget>(DragCtxTargetOf(m_pPane));
    for (CXTPDockingPaneBase* pane : panes) {
        if (!*alive || !IsInLayout(m_pPane))
            return;
        m_pManager->NotifyAction(DragCtxActionFloated, static_cast<CXTPDockingPane*>(pane));
    }
    if (!*alive)
        return;
    if (CWinThread* thread = GetCurrentThreadOrApp())
        thread->OnIdle(0);
}

void CXTPDockingPaneContext::UpdatePreview(BOOL remove)
{
    const BOOL normal = !m_pManager->m_bShowContentsWhileDragging || m_pContainer || !m_bFloatable || m_bAttach ||
                        m_rectDragFrame.IsRectEmpty();
    if (normal) {
        if (m_bScreenDCReleased && !m_bUseAlphaContext) {
            TakeScreenDC();
            m_bScreenDCReleased = FALSE;
            m_rectLast.SetRectEmpty();
            m_bLastAttach = FALSE;
        }
        CRect rect = m_pContainer ? m_rectContainer : m_rectDragFrame;
        if (!m_bFloatable && !m_pContainer)
            rect.SetRectEmpty();
        if (m_bUseAlphaContext)
            UpdateAlphaPreview(remove ? CRect() : rect);
        else
            DrawXorFrame(rect, m_bAttach, remove);
        return;
    }
    // Show contents while dragging: the object itself follows the pointer.
    if (m_wndContext.m_hWnd)
        m_wndContext.DestroyWindow();
    if (m_wndAttachedTab.m_hWnd)
        m_wndAttachedTab.DestroyWindow();
    if (!m_bUseAlphaContext && !m_bScreenDCReleased) {
        DrawXorFrame(CRect(), FALSE, TRUE);
        ReleaseScreenDC();
        m_bScreenDCReleased = TRUE;
    }
    CXTPDockingPaneMiniWnd* floating = DragCtxFloatingFrameOf(m_pManager->GetLayout(), m_pPane);
    if (m_pPane->GetType() == xtpPaneTypeSplitterContainer && floating && floating->GetTopContainer() == m_pPane)
        MoveFloatingContent();
    else if (!remove) {
        const std::shared_ptr<bool> alive = m_pAlive;
        FloatAtOnce();
        if (!*alive || m_bObjectGone)
            return;
    }
    m_rectLast = m_rectDragFrame;
    m_bLastAttach = FALSE;
}
