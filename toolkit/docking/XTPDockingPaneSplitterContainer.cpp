#include "toolkit/docking/XTPDockingPaneSplitterContainer.h"

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPanePaintManager.h"
#include "toolkit/docking/XTPTabManager.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "toolkit/foundation/XTPResourceManager.h"
#include "framework/ScopeGuard.h"

#include <algorithm>
#include <climits>

namespace {

// Splitter drag actions reported to the owner: before the drag (cancellable) and after it.
constexpr int SplitterActionSplitterResizing = 20;
constexpr int SplitterActionSplitterResized = 21;
// Resource cursors of the bars between side-by-side and between stacked children.
constexpr UINT SplitterCursorSideBySide = 9970;
constexpr UINT SplitterCursorStacked = 9971;
// Where a splitter's summed limits stop growing. Far beyond any window (whose sizes end near
// 32767), so no real arrangement meets it; far enough below int's end that the parents, the
// tracking limits and the frames can add coordinates, gaps and borders to a limit. Without it a
// splitter of many children, or nested splitters, could add their way past int.
constexpr long long SplitterLimitCeiling = 1 << 28;

MINMAXINFO SplitterMinMax(const CXTPDockingPaneBase* node)
{
    MINMAXINFO info{};
    node->GetMinMaxInfo(&info);
    return info;
}

int SplitterAlong(const POINT& point, BOOL horizontal)
{
    return horizontal ? point.x : point.y;
}

}    // namespace

// ---- Splitter window -------------------------------------------------------------------------

CXTPDockingPaneSplitterWnd::~CXTPDockingPaneSplitterWnd()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CXTPDockingPaneSplitterWnd::Create(CXTPDockingPaneSplitterContainer* container, CXTPDockingPaneBase* before,
                                        CXTPDockingPaneBase* after)
{
    m_pContainer = container;
    m_pFirst = before;
    m_pSecond = after;
    m_pManager = container->GetManager();
    m_bHorizontal = !container->IsHorizontal();
    m_hCursor = GetResourceManager()->LoadCursor(container->IsHorizontal() ? SplitterCursorSideBySide
                                                                            : SplitterCursorStacked);
    CWnd* site = container->GetDockingSite();
    if (!site || !site->GetSafeHwnd())
        return FALSE;
    return CreateEx(0, L"XTPDockingPaneSplitter", L"Splitter", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                    CRect(0, 0, 0, 0), site, 0);
}

BOOL CXTPDockingPaneSplitterWnd::CreateMargin(CXTPDockingPaneManager* manager, BOOL horizontal)
{
    m_pManager = manager;
    m_bHorizontal = horizontal;
    CWnd* site = manager->GetSite();
    if (!site || !site->GetSafeHwnd())
        return FALSE;
    return CreateEx(0, L"XTPDockingPaneSplitter", L"Splitter", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                    CRect(0, 0, 0, 0), site, 0);
}

CRect CXTPDockingPaneSplitterWnd::GetUnionRect() const
{
    CRect united;
    united.UnionRect(m_pFirst->GetScreenRect(), m_pSecond->GetScreenRect());
    return united;
}

BOOL CXTPDockingPaneSplitterWnd::GetTrackingLimits(int& low, int& high) const
{
    if (!m_pContainer || !m_pFirst || !m_pSecond || !m_pManager)
        return FALSE;
    const BOOL across = m_pContainer->IsHorizontal();
    const int gap = CXTPDockingPaneSplitterContainer::GetSplitterSize(m_pManager);
    const int extent = m_pManager->m_nMinTrackExtent;
    const CRect united = GetUnionRect();
    const MINMAXINFO first = SplitterMinMax(m_pFirst);
    const MINMAXINFO second = SplitterMinMax(m_pSecond);
    const int start = across ? united.left : united.top;
    const int end = across ? united.right : united.bottom;
    const int length = end - start;
    const int firstMin = SplitterAlong(first.ptMinTrackSize, across);
    const int firstMax = SplitterAlong(first.ptMaxTrackSize, across);
    const int secondMin = SplitterAlong(second.ptMinTrackSize, across);
    const int secondMax = SplitterAlong(second.ptMaxTrackSize, across);
    low = start + std::max(extent, firstMin);
    high = end - std::max(extent, gap + secondMin);
    if (firstMax < length)
        high = std::min(high, start + firstMax);
    if (secondMax < length)
        low = std::max(low, end - secondMax - gap);
    return low < high;
}

void CXTPDockingPaneSplitterWnd::SetSplitterPosition(int position)
{
    const BOOL across = m_pContainer->IsHorizontal();
    const int gap = CXTPDockingPaneSplitterContainer::GetSplitterSize(m_pManager);
    const int indent = CXTPDockingPaneSplitterContainer::GetSplitterIndent(m_pManager);
    const CRect united = GetUnionRect();
    const int start = across ? united.left : united.top;
    const int length = across ? united.Width() : united.Height();
    if (length <= 0)
        return;
    LONG& firstSize = across ? m_pFirst->m_szDocking.cx : m_pFirst->m_szDocking.cy;
    LONG& secondSize = across ? m_pSecond->m_szDocking.cx : m_pSecond->m_szDocking.cy;
    const int total = firstSize + secondSize;
    int first = static_cast<int>(static_cast<double>(total + gap) * (position + indent - start) / length);
    if (across && m_pManager->GetSite() && (m_pManager->GetSite()->GetExStyle() & WS_EX_LAYOUTRTL))
        first = total - first;
    firstSize = first;
    secondSize = total - first;
}

LRESULT CXTPDockingPaneSplitterWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(m_hWnd, &paint);
        if (CXTPDockingPanePaintManager* painter = m_pManager ? m_pManager->GetPaintManager() : nullptr)
            painter->DrawSplitter(CDC::FromHandle(dc), this);
        ::EndPaint(m_hWnd, &paint);
        return 0;
    }
    case WM_PRINTCLIENT:
        if (CXTPDockingPanePaintManager* painter = m_pManager ? m_pManager->GetPaintManager() : nullptr)
            painter->DrawSplitter(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), this);
        return 0;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_SETCURSOR: {
        int low = 0;
        int high = 0;
        if (m_pContainer && m_hCursor && !m_pManager->m_bLockSplitters && GetTrackingLimits(low, high)) {
            ::SetCursor(m_hCursor);
            return TRUE;
        }
        break;
    }
    case WM_LBUTTONDOWN:
        OnLButtonDown(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
        return 0;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CXTPDockingPaneSplitterWnd::OnLButtonDown(CPoint point)
{
    int low = 0;
    int high = 0;
    CXTPDockingPaneManager* manager = m_pContainer ? m_pContainer->GetManager() : nullptr;
    if (!manager || manager->m_bLockSplitters || !GetTrackingLimits(low, high))
        return;
    // Owner notifications may close panes, apply another layout or end the manager: the
    // container and its layout stay alive meanwhile, and this bar is touched again only while
    // the container is still in its layout and still has it (a rebuilt arrangement deletes or
    // reuses the bars of the old one).
    CXTPDockingPaneSplitterContainer* container = m_pContainer;
    const HWND splitterWindow = m_hWnd;
    CXTPDockingPaneNodeHold hold(container);
    auto stillMine = [this, container, splitterWindow] {
        const auto& bars = container->GetSplitters();
        return container->IsInOwnLayout() && std::find(bars.begin(), bars.end(), this) != bars.end() &&
               ::IsWindow(splitterWindow);
    };
    if (container->NotifyActionForPanes(SplitterActionSplitterResizing))
        return;
    if (!stillMine() || !GetTrackingLimits(low, high))
        return;

    // Start from what is on screen, so a drag moves exactly the pixels the user sees.
    const BOOL across = container->IsHorizontal();
    container->m_szDocking = across ? CSize(container->GetPaneWindowRect().Width(), container->m_szDocking.cy)
                                    : CSize(container->m_szDocking.cx, container->GetPaneWindowRect().Height());
    for (CXTPDockingPaneBase* child : container->GetPanes()) {
        if (child->IsEmpty())
            continue;
        const CRect rc = child->GetPaneWindowRect();
        (across ? child->m_szDocking.cx : child->m_szDocking.cy) = across ? rc.Width() : rc.Height();
    }

    CRect rect;
    ::GetWindowRect(m_hWnd, &rect);
    CPoint screen = point;
    ::ClientToScreen(m_hWnd, &screen);
    if (container->GetManager()->m_bSplitterTracker) {
        CXTPSplitterDragTracker tracker(FALSE, TRUE);    // on the screen: drawn on this window, the bar was clipped to it
        CRect bounds = across ? CRect(low, rect.top, high, rect.bottom) : CRect(rect.left, low, rect.right, high);
        CRect moved = rect;
        // (the tracker's loop dispatches messages: one may close the frame and its manager)
        if (tracker.Track(this, bounds, moved, screen, across) && moved != rect && stillMine()) {
            SetSplitterPosition(across ? moved.left : moved.top);
            container->GetManager()->RecalcFrameLayout(container, TRUE);
        }
    } else {
        TrackLive(rect, screen, low, high);
    }
    // A close of the frame dispatched by the drag took the pane manager and the panes with it.
    if (!stillMine())
        return;
    container->NotifyActionForPanes(SplitterActionSplitterResized);
}

void CXTPDockingPaneSplitterWnd::TrackLive(const CRect& start, CPoint pointer, int low, int high)
{
    CHandlingScope handling;    // a loop: what its messages end is freed once it is over
    const BOOL across = m_pContainer->IsHorizontal();
    const int offset = across ? start.left - pointer.x : start.top - pointer.y;
    int current = across ? start.left : start.top;
    HWND window = m_hWnd;
    // (held by OnLButtonDown, with its layout: a message dispatched below may end the manager)
    CXTPDockingPaneSplitterContainer* container = m_pContainer;
    ::SetCapture(window);
    XTPLoopQuit quit;
    while (::GetCapture() == window) {
        MSG msg;
        // Let the panes repaint between moves, or a fast drag shows stale pixels. (Some
        // platforms hand out a pending WM_QUIT even to this filtered peek: it ends the drag.)
        bool quitPeeked = false;
        while (!quitPeeked && ::PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                quitPeeked = true;
            else
                ::DispatchMessageW(&msg);
        }
        if (quitPeeked || !::GetMessageW(&msg, nullptr, 0, 0)) {
            quit.quit = true;
            quit.code = msg.wParam;
            break;
        }
        // The release carries the pointer's last place: a release that comes with no move before it
        // (the system need not send one) still ends the drag where the button went up.
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            CPoint point(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
            ::ClientToScreen(msg.hwnd, &point);
            const int position = std::clamp(static_cast<int>(across ? point.x : point.y) + offset, low, high);
            // (a change of children during the drag makes the bars anew: this one's window goes,
            // and a new bar may take its address)
            const auto& bars = container->GetSplitters();
            if (!container->IsInOwnLayout() || !::IsWindow(window) ||
                std::find(bars.begin(), bars.end(), this) == bars.end())
                break;
            if (position != current) {
                current = position;
                SetSplitterPosition(position);
                container->GetManager()->RecalcFrameLayout(container, FALSE);
            }
            if (msg.message == WM_LBUTTONUP)
                break;
            continue;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
            break;
        ::DispatchMessageW(&msg);
    }
    // The layout may have destroyed this window: release only a capture that is still ours.
    if (::GetCapture() == window)
        ::ReleaseCapture();
    quit.Repost();
}

// ---- Splitter container ----------------------------------------------------------------------

CXTPDockingPaneSplitterContainer::CXTPDockingPaneSplitterContainer(CXTPDockingPaneLayout* layout)
    : CXTPDockingPaneBaseContainer(xtpPaneTypeSplitterContainer, layout)
{
}

CXTPDockingPaneSplitterContainer::~CXTPDockingPaneSplitterContainer()
{
    DestroySplitters();
}

int CXTPDockingPaneSplitterContainer::GetSplitterSize(CXTPDockingPaneManager* manager)
{
    CXTPDockingPanePaintManager* paint = manager ? manager->GetPaintManager() : nullptr;
    return paint ? paint->m_nSplitterSize : 4;
}

int CXTPDockingPaneSplitterContainer::GetSplitterIndent(CXTPDockingPaneManager* manager)
{
    CXTPDockingPanePaintManager* paint = manager ? manager->GetPaintManager() : nullptr;
    return paint && paint->m_bShowCaption ? paint->m_nSplitterIndent : 0;
}

void CXTPDockingPaneSplitterContainer::DestroySplitters()
{
    for (CXTPDockingPaneSplitterWnd* splitter : m_lstSpliters)
        AfxDeleteObject(splitter);
    m_lstSpliters.clear();
}

void CXTPDockingPaneSplitterContainer::RecalcFrameLayout()
{
    if (CXTPDockingPaneManager* manager = GetManager())
        manager->RecalcFrameLayout(this, TRUE);
}

CXTPDockingPaneBaseList CXTPDockingPaneSplitterContainer::NonEmptyChildren() const
{
    CXTPDockingPaneBaseList list;
    for (CXTPDockingPaneBase* child : m_lstPanes) {
        if (!child->IsEmpty())
            list.push_back(child);
    }
    return list;
}

void CXTPDockingPaneSplitterContainer::Init(CXTPDockingPaneBase* child, BOOL horizontal, CWnd* site)
{
    m_pDockingSite = site;
    m_bHorizontal = horizontal;
    m_lstPanes.clear();
    m_lstPanes.push_back(child);
    child->SetParentContainer(this);
    child->SetDockingSite(site);
    m_szDocking = child->m_szDocking;
}

void CXTPDockingPaneSplitterContainer::Insert(CXTPDockingPaneBase* child, CXTPDockingPaneBase* neighbour, BOOL after)
{
    auto at = std::find(m_lstPanes.begin(), m_lstPanes.end(), neighbour);
    if (!neighbour || at == m_lstPanes.end())
        at = after ? m_lstPanes.end() : m_lstPanes.begin();
    else if (after)
        ++at;
    m_lstPanes.insert(at, child);
    child->SetParentContainer(this);
    child->SetDockingSite(m_pDockingSite);
    RecalcFrameLayout();
    UpdateSplitters();
    if (m_pParentContainer)
        m_pParentContainer->OnChildContainerChanged(this);
    child->OnParentContainerChanged(this);
}

void CXTPDockingPaneSplitterContainer::Replace(CXTPDockingPaneBase* oldChild, CXTPDockingPaneBase* newChild)
{
    auto at = std::find(m_lstPanes.begin(), m_lstPanes.end(), oldChild);
    if (at == m_lstPanes.end())
        return;
    *at = newChild;
    newChild->SetParentContainer(this);
    newChild->SetDockingSite(m_pDockingSite);
    UpdateSplitters();
    if (m_pParentContainer)
        m_pParentContainer->OnChildContainerChanged(this);
}

void CXTPDockingPaneSplitterContainer::RemovePane(CXTPDockingPaneBase* child)
{
    auto at = std::find(m_lstPanes.begin(), m_lstPanes.end(), child);
    if (at == m_lstPanes.end())
        return;
    m_lstPanes.erase(at);
    UpdateSplitters();
    RecalcFrameLayout();
    if (m_pParentContainer)
        m_pParentContainer->OnChildContainerChanged(this);
    if (m_lstPanes.empty() && m_pParentContainer)
        m_pParentContainer->RemovePane(this);
    child->SetParentContainer(nullptr);
}

void CXTPDockingPaneSplitterContainer::UpdateSplitters()
{
    CXTPDockingPaneLayout* layout = GetLayout();
    if (m_bRecalcLayout || !layout || layout->m_bUserLayout)
        return;
    // The bars are made anew for the children as they now stand, each through CreateSplitterWnd,
    // so a splitter that makes its own kind of bar gets it for every pair.
    DestroySplitters();
    if (m_lstPanes.size() < 2)
        return;
    CXTPDockingPaneBase* before = nullptr;
    for (CXTPDockingPaneBase* child : m_lstPanes) {
        if (child->IsEmpty())
            continue;
        if (before) {
            CXTPDockingPaneSplitterWnd* splitter = CreateSplitterWnd();
            if (splitter->Create(this, before, child))
                m_lstSpliters.push_back(splitter);
            else
                AfxDeleteObject(splitter);
        }
        before = child;
    }
}

void CXTPDockingPaneSplitterContainer::OnChildContainerChanged(CXTPDockingPaneBase*)
{
    if (m_pParentContainer)
        m_pParentContainer->OnChildContainerChanged(this);
    UpdateSplitters();
    RecalcFrameLayout();
}

void CXTPDockingPaneSplitterContainer::OnParentContainerChanged(CXTPDockingPaneBase* parent)
{
    if (parent)
        m_pDockingSite = parent->GetDockingSite();
    UpdateSplitters();
    for (CXTPDockingPaneBase* child : m_lstPanes)
        child->OnParentContainerChanged(parent);
}

void CXTPDockingPaneSplitterContainer::Copy(CXTPDockingPaneBase* source, CXTPPaneToPaneMap* map, DWORD flags)
{
    auto* other = static_cast<CXTPDockingPaneSplitterContainer*>(source);
    m_bHorizontal = other->m_bHorizontal;
    CXTPDockingPaneManager* manager = GetManager();
    m_pDockingSite = manager ? manager->GetSite() : nullptr;
    // Without a map the children's panes move over, and the owner hears of the active group
    // emptying (Clone): the walk takes a copy of the list and stops once this splitter left the
    // arrangement (the caller holds both splitters).
    const CXTPDockingPaneBaseList children = other->m_lstPanes;
    for (CXTPDockingPaneBase* child : children) {
        if (!map && (!IsInOwnLayout() ||
                     std::find(other->m_lstPanes.begin(), other->m_lstPanes.end(), child) == other->m_lstPanes.end()))
            break;
        if (!map && child->IsEmpty())
            continue;
        if (CXTPDockingPaneBase* clone = child->Clone(GetLayout(), map, flags)) {
            m_lstPanes.push_back(clone);
            clone->SetParentContainer(this);
        }
    }
    m_szDocking = other->m_szDocking;
    m_rcWindow = other->m_rcWindow;
}

void CXTPDockingPaneSplitterContainer::GetMinMaxInfo(LPMINMAXINFO info) const
{
    CXTPDockingPaneBase::GetMinMaxInfo(info);
    const CXTPDockingPaneBaseList children = NonEmptyChildren();
    if (children.empty())
        return;
    const BOOL across = m_bHorizontal;
    long long alongMin = 0;
    long long alongMax = 0;
    LONG crossMin = 0;
    // The smallest of the children's maxima, however large: at least one child answers.
    LONG crossMax = LONG_MAX;
    for (CXTPDockingPaneBase* child : children) {
        const MINMAXINFO limits = SplitterMinMax(child);
        alongMin += across ? limits.ptMinTrackSize.x : limits.ptMinTrackSize.y;
        alongMax += across ? limits.ptMaxTrackSize.x : limits.ptMaxTrackSize.y;
        crossMin = std::max(crossMin, across ? limits.ptMinTrackSize.y : limits.ptMinTrackSize.x);
        crossMax = std::min(crossMax, across ? limits.ptMaxTrackSize.y : limits.ptMaxTrackSize.x);
    }
    const long long gaps = static_cast<long long>(children.size() - 1) * GetSplitterSize(GetManager());
    const LONG along[2] = {
        static_cast<LONG>(std::clamp<long long>(alongMin + gaps, 0, SplitterLimitCeiling)),
        static_cast<LONG>(std::clamp<long long>(alongMax + gaps, 0, SplitterLimitCeiling)),
    };
    info->ptMinTrackSize = across ? CPoint(along[0], crossMin) : CPoint(crossMin, along[0]);
    info->ptMaxTrackSize = across ? CPoint(along[1], crossMax) : CPoint(crossMax, along[1]);
}

void CXTPDockingPaneSplitterContainer::Distribute(CXTPDockingPaneManager* manager,
                                                  const CXTPDockingPaneBaseList& children, CRect rect,
                                                  BOOL horizontal, BOOL apply, long long& total, int& available)
{
    const int gap = GetSplitterSize(manager);
    // The children's own layout holds their client: a layout measured before it is applied is
    // not the manager's.
    CXTPDockingPaneLayout* layout = !children.empty() && children.front()->GetLayout()
                                        ? children.front()->GetLayout()
                                        : manager ? manager->GetLayout() : nullptr;
    CXTPDockingPaneBase* clientNode = layout ? layout->m_pClient : nullptr;
    const BOOL hideClient = manager && manager->IsClientHidden();

    std::vector<int> minimum;
    std::vector<int> maximum;
    CXTPDockingPaneBase* clientChild = nullptr;
    total = 0;
    for (CXTPDockingPaneBase* child : children) {
        const MINMAXINFO limits = SplitterMinMax(child);
        // A limit below nothing, or a maximum below the minimum, is read as the nearest sound
        // one: fixing a child at a negative length would hand length back and start the
        // division over without end.
        const int low = std::max(0, SplitterAlong(limits.ptMinTrackSize, horizontal));
        const int high = std::max(low, SplitterAlong(limits.ptMaxTrackSize, horizontal));
        minimum.push_back(low);
        maximum.push_back(high);
        const int preferred = horizontal ? child->m_szDocking.cx : child->m_szDocking.cy;
        child->m_nLength = std::max(low, std::min(high, preferred));
        if (!clientChild && clientNode && child->ContainsPane(clientNode) &&
            (!hideClient || (child->m_szDocking.cx == 0 && child->m_szDocking.cy == 0))) {
            clientChild = child;
            if (apply)
                child->m_szDocking = CSize(0, 0);
            child->m_nLength = 0;
        }
        total += child->m_nLength;
    }
    available = (horizontal ? rect.Width() : rect.Height()) - static_cast<int>(children.size() - 1) * gap;
    if (clientChild && total < available) {
        clientChild->m_nLength = available - static_cast<int>(total);
        if (apply)
            (horizontal ? clientChild->m_szDocking.cx : clientChild->m_szDocking.cy) = clientChild->m_nLength;
        total = available;
    }
    if (available <= 0)
        return;

    // Fix every share that falls outside its child's limits and divide again what is left,
    // until a pass fixes nobody. Each pass that goes on fixes one more child, so there are at
    // most as many passes as children (a child fixed at 0 keeps scratch 0, hence the flags).
    std::vector<bool> fixedChild(children.size(), false);
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < children.size() && total != 0; ++i) {
            CXTPDockingPaneBase* child = children[i];
            const int scratch = child->m_nLength;
            if (scratch < 0 || fixedChild[i])
                continue;
            const int share = static_cast<int>(available * static_cast<long long>(scratch) / total);
            int fixed;
            if (share < minimum[i])
                fixed = minimum[i];
            else if (share > maximum[i])
                fixed = maximum[i];
            else
                continue;
            available -= fixed;
            total -= scratch;
            if (available < 0) {
                child->m_nLength = -(fixed + available);
                available = 0;
                return;
            }
            child->m_nLength = -fixed;
            fixedChild[i] = true;
            again = true;
            break;
        }
    }
}

template <class Place>
void CXTPDockingPaneSplitterContainer::WalkChildren(CXTPDockingPaneManager* manager,
                                                    const CXTPDockingPaneBaseList& children, CRect rect,
                                                    BOOL horizontal, long long total, int available, Place place)
{
    const int gap = GetSplitterSize(manager);
    int position = horizontal ? rect.left : rect.top;
    for (size_t i = 0; i < children.size(); ++i) {
        CXTPDockingPaneBase* child = children[i];
        const int scratch = child->m_nLength;
        int length;
        if (scratch >= 1) {
            length = total ? static_cast<int>(available * static_cast<long long>(scratch) / total) : 0;
            total -= scratch;
            available -= length;
            if (available < 1)
                available = 0;
        } else {
            length = -scratch;
        }
        // The last child absorbs the remainders carried down from the divisions.
        const int end = i + 1 == children.size() ? (horizontal ? rect.right : rect.bottom) : position + length;
        const CRect childRect = horizontal ? CRect(position, rect.top, end, rect.bottom)
                                           : CRect(rect.left, position, rect.right, end);
        place(i, child, childRect, end);
        position = end + gap;
    }
}

CRect CXTPDockingPaneSplitterContainer::CalcChildRect(CXTPDockingPaneManager* manager, BOOL horizontal,
                                                      const CXTPDockingPaneBaseList& children, CRect rect,
                                                      CXTPDockingPaneBase* target)
{
    // The distribution writes only scratch lengths without apply; keep them as they were.
    std::vector<int> saved;
    for (CXTPDockingPaneBase* child : children)
        saved.push_back(child->m_nLength);
    long long total = 0;
    int available = 0;
    Distribute(manager, children, rect, horizontal, FALSE, total, available);
    CRect found;
    WalkChildren(manager, children, rect, horizontal, total, available,
                 [&](size_t, CXTPDockingPaneBase* child, const CRect& childRect, int) {
                     if (child == target)
                         found = childRect;
                 });
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->m_nLength = saved[i];
    return found;
}

CRect CXTPDockingPaneSplitterContainer::GetInsertRect(CXTPDockingPaneBase* pane, int direction,
                                                      CXTPDockingPaneBase* neighbour)
{
    CXTPDockingPaneManager* manager = GetManager();
    CWnd* site = GetDockingSite();
    if (direction == xtpPaneDockLeft || direction == xtpPaneDockRight) {
        // Left and right trade places on a mirrored frame.
        if (site && ::IsWindow(site->GetSafeHwnd()) && (site->GetExStyle() & WS_EX_LAYOUTRTL))
            direction = direction == xtpPaneDockLeft ? xtpPaneDockRight : xtpPaneDockLeft;
    }
    const BOOL after = direction == xtpPaneDockRight || direction == xtpPaneDockBottom;
    CXTPDockingPaneBaseList children;
    for (CXTPDockingPaneBase* child : NonEmptyChildren()) {
        if (child == pane)
            continue;
        if (child == neighbour && !after)
            children.push_back(pane);
        children.push_back(child);
        if (child == neighbour && after)
            children.push_back(pane);
    }
    // A neighbour that is not here (or none) puts the pane at the end it asks for.
    if (std::find(children.begin(), children.end(), pane) == children.end())
        children.insert(after ? children.end() : children.begin(), pane);
    CRect rect = CalcChildRect(manager, m_bHorizontal, children, m_rcWindow, pane);
    if (site && ::IsWindow(site->GetSafeHwnd()))
        ::MapWindowPoints(site->GetSafeHwnd(), HWND_DESKTOP, reinterpret_cast<LPPOINT>(&rect), 2);
    return rect;
}

CRect CXTPDockingPaneSplitterContainer::GetSplitRect(CXTPDockingPaneBase* neighbour, CXTPDockingPaneBase* pane,
                                                     int direction)
{
    if (!neighbour || !pane)
        return CRect();
    const BOOL horizontal = direction == xtpPaneDockLeft || direction == xtpPaneDockRight;
    const BOOL after = direction == xtpPaneDockRight || direction == xtpPaneDockBottom;
    CXTPDockingPaneBaseList children;
    children.push_back(after ? neighbour : pane);
    children.push_back(after ? pane : neighbour);
    // Already in screen coordinates: the division needs no site.
    return CalcChildRect(neighbour->GetManager(), horizontal, children, neighbour->GetScreenRect(), pane);
}

void CXTPDockingPaneSplitterContainer::OnSizeParent(CWnd* parent, CRect rect, AFX_SIZEPARENTPARAMS* params)
{
    m_pDockingSite = parent;
    m_rcWindow = rect;
    CXTPDockingPaneManager* manager = GetManager();
    const CXTPDockingPaneBaseList children = NonEmptyChildren();
    // Laying a child out may reach the owner (a pane shown for the first time asks for its
    // window), who may close or move children, release this container with the arrangement or
    // end the manager. This container and the children walked stay alive to the end; a child
    // that has left is not placed, and once this container is out of its layout nothing more is
    // (the pass the answer asked for lays out what is there).
    CXTPDockingPaneNodeHold keepThis(this);
    const std::vector<CXTPDockingPaneNodeHold> keepChildren(children.begin(), children.end());

    CXTPDockingPaneLayout* layout = GetLayout();
    if (manager && manager->IsClientHidden() && layout && layout->m_pClient && !children.empty()) {
        for (CXTPDockingPaneBase* child : m_lstPanes) {
            if (child->ContainsPane(layout->m_pClient)) {
                layout->m_pClient->OnSizeParent(parent, CRect(0, 0, 0, 0), params);
                break;
            }
        }
    }
    if (children.size() == 1) {
        children.front()->OnSizeParent(parent, rect, params);
        return;
    }
    if (children.size() < 2 || m_bRecalcLayout)
        return;

    ScopedValue inLayout(m_bRecalcLayout, TRUE);
    long long total = 0;
    int available = 0;
    Distribute(manager, children, rect, m_bHorizontal, TRUE, total, available);
    const int gap = GetSplitterSize(manager);
    const int indent = GetSplitterIndent(manager);
    // The bars are placed after the children, whatever they do: a group that a placement brings
    // to the top of the z-order would cover the bar placed before it (in themes whose bars reach
    // over their neighbours' edges, the part that takes the mouse).
    struct BarPlace {
        size_t index;
        HWND window;
        CRect rect;
    };
    std::vector<BarPlace> bars;
    WalkChildren(manager, children, rect, m_bHorizontal, total, available,
                 [&](size_t index, CXTPDockingPaneBase* child, const CRect& childRect, int end) {
                     if (!IsInOwnLayout() || child->GetContainer() != this || !child->IsInOwnLayout())
                         return;
                     if (params && params->hDWP && index < m_lstSpliters.size()) {
                         CRect bar = m_bHorizontal ? CRect(end - indent, rect.top, end + gap + indent, rect.bottom)
                                                   : CRect(rect.left, end - indent, rect.right, end + gap + indent);
                         bar.IntersectRect(bar, rect);
                         bars.push_back({index, m_lstSpliters[index]->GetSafeHwnd(), bar});
                     }
                     child->OnSizeParent(parent, childRect, params);
                 });
    if (!IsInOwnLayout())
        return;
    for (const BarPlace& place : bars) {
        // (the owner, asked for a pane's window while the children laid out, may have changed
        // the children and so the bars)
        if (!params->hDWP || place.index >= m_lstSpliters.size() ||
            m_lstSpliters[place.index]->GetSafeHwnd() != place.window || !::IsWindow(place.window))
            continue;
        // Every bar is placed and repainted at each layout: what it draws follows the theme, the
        // active state and the extent beside it, none of which its rectangle shows. Without copied
        // bits; the frame's background is erased once at its paint, not after every move.
        params->hDWP = ::DeferWindowPos(params->hDWP, place.window, HWND_TOP, place.rect.left, place.rect.top,
                                        place.rect.Width(), place.rect.Height(),
                                        SWP_NOACTIVATE | SWP_NOCOPYBITS | SWP_DEFERERASE);
        ::InvalidateRect(place.window, nullptr, FALSE);
    }
}

BOOL CXTPDockingPaneSplitterContainer::DoPropExchange(CXTPPropExchange* px)
{
    if (!CXTPDockingPaneBase::DoPropExchange(px))
        return FALSE;
    BOOL horizontal = m_bHorizontal;
    long count = static_cast<long>(m_lstPanes.size());
    ExchangeBoolProperty(px, L"Horiz", horizontal, FALSE);
    ExchangeLayoutNumber(px, L"Panes", count);
    if (px->IsStoring()) {
        long position = 1;
        for (CXTPDockingPaneBase* child : m_lstPanes) {
            long number = child->m_nIndex;
            CString key;
            key.Format(L"Pane-%d", static_cast<int>(position++));
            ExchangeLayoutNumber(px, key, number);
        }
        return TRUE;
    }

    const XTP_DOCKINGPANE_NUMBERS* numbers = XTP_DOCKINGPANE_NUMBERS::From(px);
    if (!numbers)
        return FALSE;
    m_bHorizontal = horizontal ? TRUE : FALSE;
    for (long position = 1; position <= count; ++position) {
        long number = 0;
        CString key;
        key.Format(L"Pane-%d", static_cast<int>(position));
        ExchangeLayoutNumber(px, key, number);
        CXTPDockingPaneBase* child = numbers->Find(number);
        if (!child || !CXTPDockingPaneLayout::CanAdoptChild(this, child))
            return FALSE;
        const int type = child->GetType();
        if (type != xtpPaneTypeTabbedContainer && type != xtpPaneTypeSplitterContainer && type != xtpPaneTypeClient)
            return FALSE;
        Insert(child, nullptr, TRUE);
    }
    return TRUE;
}
