#include "toolkit/commandbars/XTPDockBar.h"

#include "framework/window/Dc.h"
#include "framework/window/FrameWnd.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPDockContext.h"
#include "toolkit/commandbars/XTPFrameSkinHook.h"
#include "toolkit/commandbars/XTPToolBar.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CXTPDockBar, CWnd)

BEGIN_MESSAGE_MAP(CXTPDockBar, CWnd)
    ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
    ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
    ON_WM_PAINT()
    ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
    ON_WM_RBUTTONDOWN()
    ON_WM_NCHITTEST()
    ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

// The style bits the dock bar keeps of its creation style: the control-bar bits and the border bit.
constexpr DWORD kKeptStyleBits = 0x40FFFF;

// Lengths a dock bar starts with when it is asked to stretch.
constexpr int kDockStretchedLength = 0x7FFF;

// Row coordinates: along the row is x, across it y; vertical dock bars swap the two.
CRect DockSwapXY(const CRect& rect)
{
    return CRect(rect.top, rect.left, rect.bottom, rect.right);
}

CSize DockSwapXY(CSize size)
{
    return CSize(size.cy, size.cx);
}

// The order of a row's bars: by left edge (a strict order; the sort keeps ties in the row's order).
bool CompareDockInfoByLeft(const CXTPDockBar::DOCK_INFO& a, const CXTPDockBar::DOCK_INFO& b)
{
    return a.rcBar.left < b.rcBar.left;
}

} // namespace

CXTPDockBar::CXTPDockBar()
{
    m_arrBars.push_back(nullptr);
}

CXTPDockBar::~CXTPDockBar()
{
    // Destroyed here, while the dock bar's own handlers can still take its last messages.
    DestroyWindow();
}

BOOL CXTPDockBar::RegisterWindowClass()
{
    return RegisterWndClass(nullptr, kClassName, 0);
}

int CXTPDockBar::GetPositionFromStyle(DWORD style)
{
    if ((style & XTP_DOCKBAR_TOP) == XTP_DOCKBAR_TOP)
        return 0;
    if ((style & XTP_DOCKBAR_BOTTOM) == XTP_DOCKBAR_BOTTOM)
        return 1;
    if ((style & XTP_DOCKBAR_LEFT) == XTP_DOCKBAR_LEFT)
        return 2;
    return 3;
}

BOOL CXTPDockBar::Create(CWnd* parent, DWORD style, UINT id, CXTPCommandBars* commandBars)
{
    static const wchar_t* const kNames[] = {L"xtpBarTop", L"xtpBarBottom", L"xtpBarLeft", L"xtpBarRight"};
    if (!RegisterWindowClass())
        return FALSE;
    m_pCommandBars = commandBars;
    m_dwStyle = style & kKeptStyleBits;
    const RECT empty = {0, 0, 0, 0};
    return CWnd::Create(kClassName, kNames[GetPositionFromStyle(style)], style, empty, parent, id);
}

BOOL CXTPDockBar::PreCreateWindow(CREATESTRUCTW& cs)
{
    if (!CWnd::PreCreateWindow(cs))
        return FALSE;
    cs.style |= WS_CLIPSIBLINGS;
    return TRUE;
}

LRESULT CXTPDockBar::OnEraseBkgnd(WPARAM, LPARAM)
{
    return TRUE;
}

// ---- rows ----------------------------------------------------------------------------------------------

CXTPToolBar* CXTPDockBar::GetEntry(int index) const
{
    return index >= 0 && index < GetEntryCount() ? m_arrBars[index] : nullptr;
}

int CXTPDockBar::FindBar(const CXTPToolBar* bar, int skipIndex) const
{
    for (int i = 0; i < GetEntryCount(); ++i) {
        if (i != skipIndex && m_arrBars[i] == bar)
            return i;
    }
    return -1;
}

void CXTPDockBar::DockCommandBar(CXTPToolBar* bar, LPCRECT screenRect)
{
    if (!bar)
        return;
    if (bar->GetDockBar() == this) {
        if (!screenRect)
            return;
        CRect window;
        if (bar->GetSafeHwnd())
            bar->GetWindowRect(&window);
        if (window == CRect(*screenRect))
            return;
    }
    CXTPDockContext* context = bar->GetDockContext();
    int newIndex;
    if (screenRect) {
        CRect rect(*screenRect);
        if (m_hWnd)
            ScreenToClient(&rect);
        newIndex = InsertAtPoint(bar, rect.CenterPoint());
        if (context)
            context->SetRememberedDockRect(rect);
    } else {
        m_arrBars.push_back(bar);
        m_arrBars.push_back(nullptr);
        newIndex = GetEntryCount() - 2;
        if (context)
            context->SetRememberedDockRect(CRect());
    }
    if (bar->GetSafeHwnd() && m_hWnd && ::GetParent(bar->GetSafeHwnd()) != m_hWnd)
        bar->SetParent(this);

    CXTPDockBar* former = bar->GetDockBar();
    if (former == this)
        RemoveCommandBar(bar, newIndex);
    else if (former)
        former->RemoveCommandBar(bar);
    bar->SetDockBar(this);
    IsolateStretchedBars();
    if (m_pCommandBars)
        m_pCommandBars->RelayoutFrame(TRUE);
}

BOOL CXTPDockBar::RemoveCommandBar(CXTPToolBar* bar, int skipIndex)
{
    const int index = FindBar(bar, skipIndex);
    if (index <= 0)
        return FALSE;
    m_arrBars.erase(m_arrBars.begin() + index);
    // Alone in its row: the row's end goes with it.
    if (m_arrBars[index - 1] == nullptr && index < GetEntryCount() && m_arrBars[index] == nullptr)
        m_arrBars.erase(m_arrBars.begin() + index);
    bar->SetDockBar(nullptr);
    if (m_pCommandBars)
        m_pCommandBars->RelayoutFrame(TRUE);
    return TRUE;
}

int CXTPDockBar::InsertAtPoint(CXTPToolBar* bar, CPoint point)
{
    const BOOL horizontal = IsHorizontal();
    const int coordinate = horizontal ? point.y : point.x;
    int previousFar = 0;
    int rowStart = 1;
    int farEdge = -1;
    for (int i = 1; i < GetEntryCount(); ++i) {
        CXTPToolBar* entry = m_arrBars[i];
        if (entry) {
            if (entry->IsVisible() && entry->GetSafeHwnd()) {
                CRect rect;
                entry->GetWindowRect(&rect);
                ScreenToClient(&rect);
                farEdge = std::max(farEdge, static_cast<int>(horizontal ? rect.bottom : rect.right));
            }
            continue;
        }
        if (farEdge >= 0) {
            // Exactly between two rows a new row opens there.
            if (coordinate == previousFar) {
                m_arrBars.insert(m_arrBars.begin() + rowStart, {bar, nullptr});
                return rowStart;
            }
            if (farEdge > coordinate) {
                m_arrBars.insert(m_arrBars.begin() + rowStart, bar);
                return rowStart;
            }
            previousFar = farEdge;
        }
        rowStart = i + 1;
        farEdge = -1;
    }
    m_arrBars.push_back(bar);
    m_arrBars.push_back(nullptr);
    return GetEntryCount() - 2;
}

void CXTPDockBar::IsolateStretchedBars()
{
    for (int i = 1; i < GetEntryCount(); ++i) {
        CXTPToolBar* bar = m_arrBars[i];
        if (!bar || !(bar->GetFlags() & xtpBarFlagStretched))
            continue;
        if (m_arrBars[i - 1] != nullptr) {
            m_arrBars.insert(m_arrBars.begin() + i, nullptr);
            ++i;
        }
        if (i + 1 < GetEntryCount() && m_arrBars[i + 1] != nullptr)
            m_arrBars.insert(m_arrBars.begin() + i + 1, nullptr);
    }
}

void CXTPDockBar::GetRowBarsByPosition(int index, std::vector<CXTPToolBar*>& bars) const
{
    if (index < 0 || index >= GetEntryCount())
        return;
    int start = index;
    while (start > 0 && m_arrBars[start - 1] != nullptr)
        --start;
    std::vector<std::pair<int, CXTPToolBar*>> row;
    for (int i = start; i < GetEntryCount() && m_arrBars[i]; ++i) {
        CXTPToolBar* bar = m_arrBars[i];
        if (!bar->IsVisible() || !bar->GetSafeHwnd())
            continue;
        CRect rect;
        bar->GetWindowRect(&rect);
        row.emplace_back(IsHorizontal() ? rect.left : rect.top, bar);
    }
    // Ties keep the dock bar's order.
    std::stable_sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : row)
        bars.push_back(entry.second);
}

// ---- layout ---------------------------------------------------------------------------------------------

DWORD CXTPDockBar::GetBarLayoutFlags(const CXTPToolBar* bar) const
{
    DWORD flags = IsHorizontal() ? (xtpLayoutHorz | xtpLayoutHorzDock) : xtpLayoutVertDock;
    if (bar->GetFlags() & xtpBarFlagStretched)
        flags |= xtpLayoutStretch;
    if (bar->GetFlags() & xtpBarFlagHideWrap)
        flags |= xtpLayoutHideWrap;
    return flags;
}

CSize CXTPDockBar::CalcDockBarSize(int length, DWORD layoutFlags, AFX_SIZEPARENTPARAMS* params)
{
    const BOOL horizontal = IsHorizontal();
    CSize size(0, 0);
    if (layoutFlags & xtpLayoutStretch) {
        if (horizontal)
            size.cx = kDockStretchedLength;
        else
            size.cy = kDockStretchedLength;
    }
    HDWP hdwp = params && params->hDWP ? ::BeginDeferWindowPos(GetEntryCount()) : nullptr;
    int origin = 0;
    m_nLaidOutRows = 0;
    std::vector<CXTPToolBar*> row;
    for (int i = 0; i < GetEntryCount(); ++i) {
        CXTPToolBar* bar = m_arrBars[i];
        if (bar) {
            if (bar->IsVisible() && bar->GetSafeHwnd())
                row.push_back(bar);
            continue;
        }
        if (row.empty())
            continue;
        const int thickness = LayoutRowWrapped(row, horizontal ? 0 : origin, horizontal ? origin : 0, length,
                                               horizontal, params, hdwp ? &hdwp : nullptr);
        origin += thickness;
        if (horizontal)
            size.cy = std::max(static_cast<int>(size.cy), origin);
        else
            size.cx = std::max(static_cast<int>(size.cx), origin);
        row.clear();
    }
    if (hdwp)
        ::EndDeferWindowPos(hdwp);
    return size;
}

int CXTPDockBar::LayoutRowWrapped(std::vector<CXTPToolBar*> row, int originX, int originY, int length,
                                  BOOL horizontal, AFX_SIZEPARENTPARAMS* params, HDWP* hdwp)
{
    int total = 0;
    while (!row.empty()) {
        std::vector<CXTPToolBar*> overflow;
        int thickness;
        for (;;) {
            CXTPToolBar* moveOut = nullptr;
            thickness = AdjustRow(row, originX, originY, length, horizontal, params, hdwp, &moveOut);
            if (thickness >= 0 || !moveOut)
                break;
            row.erase(std::find(row.begin(), row.end(), moveOut));
            overflow.push_back(moveOut);
        }
        thickness = std::max(thickness, 0);
        ++m_nLaidOutRows;
        total += thickness;
        if (horizontal)
            originY += thickness;
        else
            originX += thickness;
        // The bars that left keep their order in the row for the next one.
        std::reverse(overflow.begin(), overflow.end());
        row.swap(overflow);
    }
    return total;
}

int CXTPDockBar::AdjustRow(const std::vector<CXTPToolBar*>& row, int originX, int originY, int length,
                           BOOL horizontal, AFX_SIZEPARENTPARAMS* params, HDWP* hdwp, CXTPToolBar** moveOut)
{
    const int across = horizontal ? originY : originX;
    CDockInfoArray records;
    records.reserve(row.size());
    for (size_t i = 0; i < row.size(); ++i) {
        CXTPToolBar* bar = row[i];
        const DWORD flags = GetBarLayoutFlags(bar);
        CSize size = bar->CalcDockedSize(length, flags);
        if (!horizontal)
            size = DockSwapXY(size);
        int along = 0;
        if (CXTPDockContext* context = bar->GetDockContext()) {
            const CRect remembered = context->GetRememberedDockRect();
            // Within the row: the pushes below bring a bar back from past the row's end, but
            // none from before its start, and a place near the end of int would overflow.
            along = std::clamp(horizontal ? static_cast<int>(remembered.left) : static_cast<int>(remembered.top), 0,
                               std::max(length, 0));
        }
        DOCK_INFO info;
        info.pBar = bar;
        info.rcBar = CRect(along, across, along + size.cx, across + size.cy);
        info.rcStart = info.rcBar;
        info.nIndex = static_cast<int>(i);
        records.push_back(info);
    }

    // By left edge, ties in the row's order.
    std::stable_sort(records.begin(), records.end(), CompareDockInfoByLeft);
    const int count = static_cast<int>(records.size());

    // Push right: a later bar dropped onto an earlier one moves right of it.
    int reached = 0;
    for (int k = 0; k < count; ++k) {
        DOCK_INFO& info = records[k];
        if (k > 0 && info.rcBar.left < reached &&
            (info.nIndex > records[k - 1].nIndex || records[k - 1].bMoved)) {
            info.rcBar.OffsetRect(reached - info.rcBar.left, 0);
            info.bMoved = TRUE;
        }
        reached = std::max(reached, static_cast<int>(info.rcBar.right));
    }
    // Push left from the row's end.
    int limit = length;
    for (int k = count - 1; k >= 0; --k) {
        DOCK_INFO& info = records[k];
        if (info.rcBar.right > limit &&
            (k == count - 1 || records[k + 1].nIndex < info.nIndex || records[k + 1].bMoved)) {
            info.rcBar.OffsetRect(limit - info.rcBar.right, 0);
            if (info.rcBar.left < 0)
                info.rcBar.OffsetRect(-info.rcBar.left, 0);
            info.bMoved = TRUE;
        }
        limit = info.rcBar.left;
    }
    // Whatever still overlaps goes right of its neighbour.
    for (int k = 1; k < count; ++k) {
        DOCK_INFO& info = records[k];
        if (info.rcBar.left < records[k - 1].rcBar.right)
            info.rcBar.OffsetRect(records[k - 1].rcBar.right - info.rcBar.left, 0);
    }

    // Too long still: the bars shrink towards their minimum lengths; when the bars before one
    // cannot keep theirs, the last bar goes to the next row.
    if (count > 0 && records[count - 1].rcBar.right > length) {
        int totalMin = 0;
        for (DOCK_INFO& info : records) {
            const DWORD flags = GetBarLayoutFlags(info.pBar);
            if (flags & xtpLayoutHideWrap) {
                const CSize compact = info.pBar->CalcDockedSize(1, flags);
                info.nMinWidth = horizontal ? compact.cx : compact.cy;
            } else {
                info.nMinWidth = length;
            }
            info.nTotalMinWidth = totalMin;
            totalMin += info.nMinWidth;
        }
        limit = length;
        for (int k = count - 1; k >= 0; --k) {
            DOCK_INFO& info = records[k];
            int left = std::min(info.rcBar.left, info.rcStart.left);
            left = std::max(left, limit - static_cast<int>(info.rcBar.Width()));
            left = std::max(left, info.nTotalMinWidth);
            left = std::min(left, limit - info.nMinWidth);
            if (left < info.nTotalMinWidth && count > 1) {
                if (moveOut)
                    *moveOut = records[count - 1].pBar;
                return -1;
            }
            info.rcBar.left = left;
            info.rcBar.right = limit;
            limit = std::max(0, left);
        }
    }

    // The row's thickness: the thickest bar laid out for its span, within what the frame has left
    // across the dock bar (a bar whose controls claim more would lie past the dock bar's edge,
    // out of the user's reach, and the dock bar would take the room of every bar after it).
    int thickness = 0;
    for (DOCK_INFO& info : records) {
        CSize size = info.pBar->CalcDockedSize(info.rcBar.Width(), GetBarLayoutFlags(info.pBar));
        if (!horizontal)
            size = DockSwapXY(size);
        thickness = std::max(thickness, static_cast<int>(size.cy));
    }
    if (params) {
        const CRect free(params->rect);
        const int room = horizontal ? free.Height() : free.Width();
        thickness = std::min(thickness, std::max(0, room - across));
    }
    if (!hdwp && !(params && params->hDWP))
        return thickness;

    for (int k = 0; k < count; ++k) {
        DOCK_INFO& info = records[k];
        CXTPToolBar* bar = info.pBar;
        DWORD flags = GetBarLayoutFlags(bar) | xtpLayoutCommit;
        int left = info.rcBar.left;
        int span = info.rcBar.Width();
        if (bar->GetFlags() & xtpBarFlagStretchedGap) {
            // Takes the whole gap between its neighbours.
            const int previousRight = k > 0 ? static_cast<int>(records[k - 1].rcBar.right) : 0;
            left = std::min(previousRight, left);
            const int nextLeft = k + 1 < count ? static_cast<int>(records[k + 1].rcBar.left) : length;
            span = nextLeft - left;
            flags |= xtpLayoutStretch;
        }
        CSize size = bar->CalcDockedSize(span, flags);
        if (!horizontal)
            size = DockSwapXY(size);
        // Within the row: a bar that cannot shrink to its span (one control longer than the row)
        // is cut at the row's end rather than reaching past it.
        left = std::clamp(left, 0, std::max(length, 0));
        const int along = std::clamp(static_cast<int>(size.cx), 0, std::max(length, 0) - left);
        CRect place(left, across, left + along, across + thickness);
        if (!horizontal)
            place = DockSwapXY(place);
        if (CXTPDockContext* context = bar->GetDockContext())
            context->SetRememberedDockSide(GetPosition());
        // A bar the frame has no room for is hidden until it has: left shown, it would sit on the
        // dock bar's edge with no size, where nothing can reach it. Its own visibility (what is
        // saved, and what the user switches) stays as it is.
        const BOOL hasRoom = !place.IsRectEmpty();
        const BOOL shown = (bar->GetStyle() & WS_VISIBLE) != 0;
        const UINT show = hasRoom == shown ? 0 : hasRoom ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
        CRect window;
        bar->GetWindowRect(&window);
        ScreenToClient(&window);
        if (window != place || show) {
            if (hdwp && *hdwp)
                *hdwp = ::DeferWindowPos(*hdwp, bar->GetSafeHwnd(), nullptr, place.left, place.top, place.Width(),
                                         place.Height(), SWP_NOZORDER | SWP_NOACTIVATE | show);
            else
                bar->SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(),
                                  SWP_NOZORDER | SWP_NOACTIVATE | show);
            bar->Redraw();
        }
    }
    return thickness;
}

// ---- messages -------------------------------------------------------------------------------------------

LRESULT CXTPDockBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    auto* params = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    if (!params || !(GetStyle() & WS_VISIBLE))
        return 0;
    const BOOL horizontal = IsHorizontal();
    DWORD flags = horizontal ? (xtpLayoutHorz | xtpLayoutHorzDock) : xtpLayoutVertDock;
    if (params->bStretch)
        flags |= xtpLayoutStretch;
    const CRect free(params->rect);
    CSize size = CalcDockBarSize(horizontal ? free.Width() : free.Height(), flags, params);
    size.cx = std::min(static_cast<int>(size.cx), std::max(0, static_cast<int>(free.Width())));
    size.cy = std::min(static_cast<int>(size.cy), std::max(0, static_cast<int>(free.Height())));

    CRect strip = free;
    switch (GetPosition()) {
    case 0:
        strip.bottom = free.top + size.cy;
        params->rect.top += size.cy;
        break;
    case 1:
        strip.top = free.bottom - size.cy;
        params->rect.bottom -= size.cy;
        break;
    case 2:
        strip.right = free.left + size.cx;
        params->rect.left += size.cx;
        break;
    default:
        strip.left = free.right - size.cx;
        params->rect.right -= size.cx;
        break;
    }
    if (horizontal) {
        params->sizeTotal.cy += size.cy;
        params->sizeTotal.cx = std::max(params->sizeTotal.cx, size.cx);
    } else {
        params->sizeTotal.cx += size.cx;
        params->sizeTotal.cy = std::max(params->sizeTotal.cy, size.cy);
    }
    if (params->hDWP)
        AfxRepositionWindow(params, m_hWnd, &strip);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

void CXTPDockBar::OnPaint()
{
    CPaintDC dc(this);
    CXTPPaintManager* paintManager = m_pCommandBars ? m_pCommandBars->ResolvePaintManager() : nullptr;
    if (paintManager)
        paintManager->FillDockBarBackground(&dc, this);
}

LRESULT CXTPDockBar::OnPrintClient(WPARAM wParam, LPARAM)
{
    CDC* dc = AfxDcFromHandle(reinterpret_cast<HDC>(wParam));
    CXTPPaintManager* paintManager = m_pCommandBars ? m_pCommandBars->ResolvePaintManager() : nullptr;
    if (dc && paintManager)
        paintManager->FillDockBarBackground(dc, this);
    return TRUE;
}

void CXTPDockBar::OnRButtonDown(UINT, CPoint point)
{
    if (!m_pCommandBars)
        return;
    ClientToScreen(&point);
    m_pCommandBars->ShowToolbarsContextMenu(nullptr, point);
}

BOOL CXTPDockBar::HoldsRibbonBar() const
{
    for (const CXTPToolBar* bar : m_arrBars)
        if (bar && bar->IsRibbonBar())
            return TRUE;
    return FALSE;
}

LRESULT CXTPDockBar::OnNcHitTest(CPoint point)
{
    // The ribbon paints the frame's caption: what of the top dock bar it leaves uncovered belongs
    // to the frame, so that the frame's own hit codes (and its caption drag) reach there.
    if (GetPosition() == xtpBarTop && HoldsRibbonBar())
        return HTTRANSPARENT;
    return CWnd::OnNcHitTest(point);
}

void CXTPDockBar::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // The skinned frame's region (or its glass margin, which may reach over this dock bar) follows
    // the top bars' height.
    if (GetPosition() != xtpBarTop || !m_pCommandBars || !m_pCommandBars->IsFrameHookActive())
        return;
    if (CXTPFrameSkinHook* hook = m_pCommandBars->GetFrameHook())
        hook->UpdateFrameRegion(TRUE);
}
