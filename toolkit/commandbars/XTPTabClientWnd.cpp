// The MDI tab client: groups of document tabs over the MDI client window, the reorder drag with
// its drop targets and desktop drag frame, the drop menu, moving tabs between groups, and the
// toolbar control that shows one group's tabs.
#include "toolkit/commandbars/XTPTabClientWnd.h"

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControlExt.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPFrameWnd.h"
#include "toolkit/commandbars/XTPMouseManager.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/docking/XTPTabPaintManager.h"
#include "toolkit/foundation/XTPCmdTargetRef.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPToolTipContext.h"
#include "toolkit/themes/XTPOffice2003Theme.h"
#include "toolkit/themes/XTPPaintManager.h"
#include "framework/ScopeGuard.h"
#include "framework/window/MdiFrame.h"

#include <algorithm>
#include <string>

// Registers the toolbar control for creation at run time under the control schema; Clone depends
// on it, since its CreateObject call builds an empty object of this class for CopyFrom to fill.
IMPLEMENT_SERIAL(CXTPControlTabWorkspace, CXTPControlButton, XTP_CONTROL_SCHEMA)

namespace {

// How close to a group's right or lower edge (pixels, both ends open) a dropped tab splits off a
// new group.
constexpr int kTabClientSplitZone = 30;
// The extent along the split direction (pixels) below which a splitter drag makes no group
// smaller.
constexpr int kTabClientMinGroupExtent = 20;
// Pending paints dispatched before the desktop is locked for the drag frame, at most.
constexpr int kTabClientMaxPendingPaints = 256;

// Holds one reference on a tab while a loop or a move works on it.
using TabClientItemRef = CXTPCmdTargetRef<CXTPTabManagerItem>;

// Restores a BOOL on leaving the scope.
class TabClientFlagScope {
public:
    // Saves the flag's current value before setting the new one, so nested scopes over the same
    // flag unwind back to each earlier value in turn.
    TabClientFlagScope(BOOL& flag, BOOL value) : m_flag(flag), m_old(flag) { m_flag = value; }
    // Copying is deleted because a copy would restore the flag a second time, possibly after a
    // later scope had changed it.
    TabClientFlagScope(const TabClientFlagScope&) = delete;
    TabClientFlagScope& operator=(const TabClientFlagScope&) = delete;
    // Runs on every exit, including an early return or an exception, which is why the lock in
    // TrackReorder and the guard in Refresh use it.
    ~TabClientFlagScope() { m_flag = m_old; }

private:
    BOOL& m_flag;
    BOOL m_old;
};

// Each word is cast to short so that points left of or above the window come out negative. Under
// capture the pointer can leave the window, and a low word of 0xFFF6 must read as -10, not 65526.
CPoint TabClientPointFromLParam(LPARAM lParam)
{
    return CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
}

// The four edges of rc, thickness size, inverted through the halftone brush. Drawing the same
// frame twice removes it, which is how the drag frame erases itself on a locked desktop.
void InvertTabClientFrame(HDC dc, const CRect& rc, CSize size)
{
    // Nothing is drawn for an empty rectangle or a thickness of zero. This is how DrawDragFrame
    // erases nothing the first time, when the last frame is still empty with size (0, 0).
    if (rc.IsRectEmpty() || size.cx <= 0 || size.cy <= 0)
        return;
    // The stock gray brush is used only when no halftone brush is available. The previously
    // selected object is kept and restored at the end.
    CBrush* halftone = CDC::GetHalftoneBrush();
    HGDIOBJ old = ::SelectObject(dc, halftone ? halftone->GetSafeHandle() : ::GetStockObject(GRAY_BRUSH));
    // The band thickness is clamped to the rectangle, so a frame thinner than the system frame
    // width never paints outside it.
    const int cx = std::min<int>(size.cx, rc.Width());
    const int cy = std::min<int>(size.cy, rc.Height());
    ::PatBlt(dc, rc.left, rc.top, rc.Width(), cy, PATINVERT);
    ::PatBlt(dc, rc.left, rc.bottom - cy, rc.Width(), cy, PATINVERT);
    // The side bands cover only the height left between the top and bottom bands. For example, a
    // height of 10 with cy 4 gives sides 2 pixels tall, starting at top + 4. With no height left,
    // the top and bottom bands already cover the whole rectangle.
    if (rc.Height() > 2 * cy) {
        ::PatBlt(dc, rc.left, rc.top + cy, cx, rc.Height() - 2 * cy, PATINVERT);
        ::PatBlt(dc, rc.right - cx, rc.top + cy, cx, rc.Height() - 2 * cy, PATINVERT);
    }
    ::SelectObject(dc, old);
}

// Icons come from the command bars' image manager when the client has command bars, and otherwise
// from the process-wide one.
CXTPImageManager* TabClientImageManager(const CXTPTabClientWnd* client)
{
    CXTPCommandBars* commandBars = client ? client->GetCommandBars() : nullptr;
    return commandBars ? commandBars->ResolveImageManager() : GetGlobalImageManager();
}

}  // namespace

// ---- the workspace -------------------------------------------------------------------------------

void CXTPTabClientWnd::CWorkspace::Reposition()
{
    // A group with no client has no layout to make.
    if (!m_pTabClientWnd)
        return;
    // While the client is locked, the layout is only recorded as owed. UpdateContents clears the
    // flag and lays out once after its batch of changes.
    if (m_pTabClientWnd->m_bLockUpdate) {
        m_pTabClientWnd->m_bDelayLayout = TRUE;
        return;
    }
    m_pTabClientWnd->Reposition();
}

// The client decides the icon. A group with no client falls back to the tab manager's default.
HICON CXTPTabClientWnd::CWorkspace::GetItemIcon(const CXTPTabManagerItem* item) const
{
    return m_pTabClientWnd ? m_pTabClientWnd->GetItemIcon(item) : CXTPTabManager::GetItemIcon(item);
}

// -1 stands for "no colour of its own". In that case the tab manager picks the colour; otherwise
// the client's colour is mapped through the coloured-tab palette.
COLORREF CXTPTabClientWnd::CWorkspace::GetItemColor(const CXTPTabManagerItem* item) const
{
    const COLORREF color = m_pTabClientWnd ? m_pTabClientWnd->GetItemColor(item) : static_cast<COLORREF>(-1);
    if (color == static_cast<COLORREF>(-1))
        return CXTPTabManager::GetItemColor(item);
    return GetColoredTabPaletteColor(color);
}

CString CXTPTabClientWnd::CWorkspace::GetItemTooltip(const CXTPTabManagerItem* item) const
{
    return m_pTabClientWnd ? m_pTabClientWnd->GetItemTooltip(item) : CXTPTabManager::GetItemTooltip(item);
}

void CXTPTabClientWnd::CWorkspace::SetSelectedItem(CXTPTabManagerItem* item)
{
    // The new-document tab is an action, not a document: selecting it selects the last tab of
    // the strip instead, which is that tab while it stays last.
    if (item && item == m_pNewItem)
        item = GetItem(GetItemCount() - 1);
    // The base class does the actual selection, with the item already redirected away from the
    // new-document tab.
    CXTPTabManager::SetSelectedItem(item);
}

CXTPTabPaintManager* CXTPTabClientWnd::CWorkspace::GetPaintManager() const
{
    // Every group shares the client's single paint manager, which the client creates in its
    // constructor. A detached group has none.
    return m_pTabClientWnd ? m_pTabClientWnd->m_pPaintManager : nullptr;
}

void CXTPTabClientWnd::CWorkspace::RedrawControl(const RECT* rc, BOOL)
{
    // Redraws are dropped while locked or before the window exists. The invalidation skips erasing
    // because WM_ERASEBKGND does nothing and painting is buffered.
    if (!m_pTabClientWnd || m_pTabClientWnd->m_bLockUpdate || !m_pTabClientWnd->GetSafeHwnd())
        return;
    ::InvalidateRect(m_pTabClientWnd->m_hWnd, rc, FALSE);
}

BOOL CXTPTabClientWnd::CWorkspace::IsReorderAllowed() const
{
    // The reorder permission lives on the client, so setting it through any group changes it for
    // all of them.
    return m_pTabClientWnd ? m_pTabClientWnd->m_bAllowReorder : CXTPTabManager::IsReorderAllowed();
}

void CXTPTabClientWnd::CWorkspace::SetReorderAllowed(BOOL allowed)
{
    if (m_pTabClientWnd)
        m_pTabClientWnd->m_bAllowReorder = allowed;
}

BOOL CXTPTabClientWnd::CWorkspace::IsDrawStaticFrame() const
{
    const CXTPTabPaintManager* paint = GetPaintManager();
    // When the paint manager is non-null, m_pTabClientWnd is non-null too, because GetPaintManager
    // returns null without a client. The static frame is drawn only when grouping is off.
    return paint && paint->m_bStaticFrame && !m_pTabClientWnd->m_bEnableGroups;
}

// With bDraw FALSE nothing is drawn, and the return value only tells whether the tab reserves icon
// space of size szIcon.
BOOL CXTPTabClientWnd::CWorkspace::DrawIcon(CDC* pDC, CPoint pt, CXTPTabManagerItem* item, BOOL bDraw,
                                            CSize& szIcon) const
{
    if (!item || !m_pTabClientWnd)
        return FALSE;
    // Looks up the 16-pixel icon for the command or image id and stretches it to szIcon. A missing
    // icon draws nothing.
    auto drawImage = [&](UINT id) {
        CXTPImageManager* images = TabClientImageManager(m_pTabClientWnd);
        if (CXTPImageManagerIcon* icon = images ? images->LookupIcon(id, 16) : nullptr)
            icon->DrawNormalSized(pDC->GetSafeHdc(), pt.x, pt.y, szIcon.cx, szIcon.cy);
    };
    // The new-document tab always has an icon slot, showing the image of the new-document command,
    // whatever the icon setting is.
    if (item == m_pNewItem) {
        if (bDraw && pDC)
            drawImage(static_cast<UINT>(m_pTabClientWnd->m_nNewDocumentCommand));
        return TRUE;
    }
    // Document tabs show no icon when the paint manager turns icons off.
    if (!GetPaintManager()->m_bShowIcons)
        return FALSE;
    if (bDraw && pDC) {
        // An image index set on the tab takes precedence over the child window's own icon.
        if (item->GetImageIndex() >= 0)
            drawImage(static_cast<UINT>(item->GetImageIndex()));
        else if (HICON icon = GetItemIcon(item))
            ::DrawIconEx(pDC->GetSafeHdc(), pt.x, pt.y, icon, szIcon.cx, szIcon.cy, 0, nullptr, DI_NORMAL);
    }
    return TRUE;
}

BOOL CXTPTabClientWnd::CWorkspace::DrawParentBackground(CDC* pDC, CRect rc)
{
    // Under the Visual Studio 2008 bars the strip continues the dock bars' gradient, measured
    // over the whole frame so that it lines up with the bars above it.
    CXTPTabClientWnd* client = m_pTabClientWnd;
    // Both the client's theme and the command bars' current theme must be Visual Studio 2008.
    // Otherwise the default background is used.
    if (!client || client->m_nPaintTheme != xtpThemeVisualStudio2008 || !pDC)
        return FALSE;
    CXTPCommandBars* commandBars = client->GetCommandBars();
    CXTPPaintManager* paint = commandBars ? commandBars->ResolvePaintManager() : nullptr;
    if (!paint || paint->GetCurrentTheme() != xtpThemeVisualStudio2008)
        return FALSE;
    // Only an Office 2003 family theme carries the dock-bar gradient used below.
    auto* office = dynamic_cast<CXTPOffice2003Theme*>(paint);
    CWnd* frame = client->m_pFrame;
    if (!office || !frame || !frame->GetSafeHwnd())
        return FALSE;
    CRect frameRect;
    ::GetWindowRect(frame->m_hWnd, &frameRect);
    CWnd* host = GetHostWindow();
    // The frame's screen rectangle is mapped into the host's client coordinates, so the gradient
    // starts at the frame's left edge, as the bars above it do.
    if (host && host->GetSafeHwnd())
        ::MapWindowPoints(nullptr, host->m_hWnd, reinterpret_cast<POINT*>(&frameRect), 2);
    // The gradient spans at least half the full-screen width. For example, a frame 600 wide on a
    // screen with a full-screen width of 1920 is filled over 960 pixels, clipped to rc.
    const int width = std::max<int>(frameRect.Width(), ::GetSystemMetrics(SM_CXFULLSCREEN) / 2);
    const CRect fill(frameRect.left, rc.top, frameRect.left + width, rc.bottom);
    GetDrawHelpers()->GradientFillColorGradient(pDC, &fill, office->m_grcDockBar, TRUE, &rc);
    return TRUE;
}

CXTPMarkupContext* CXTPTabClientWnd::CWorkspace::GetMarkupContext() const
{
    return m_pTabClientWnd ? m_pTabClientWnd->m_pMarkupContext : nullptr;
}

void CXTPTabClientWnd::CWorkspace::OnItemClick(CXTPTabManagerItem* item)
{
    if (!item || !m_pTabClientWnd)
        return;
    CXTPTabClientWnd* client = m_pTabClientWnd;
    // The new-document tab opens no window itself. It sends the configured command to the client's
    // parent frame as if it came from a menu.
    if (item == m_pNewItem) {
        ::SendMessageW(::GetParent(client->m_hWnd), WM_COMMAND, static_cast<WPARAM>(client->m_nNewDocumentCommand), 0);
        return;
    }
    // Each document tab stores its child window handle as item data. A tab with no handle does
    // nothing.
    HWND child = reinterpret_cast<HWND>(item->GetData());
    if (!child)
        return;
    // Activation goes through WM_MDIACTIVATE, which also makes the client run UpdateContents.
    client->ActivateMDIChild(child);
    // The focus stays where it is when it is inside the child already, or in a window owned by
    // something inside it (a popup of one of its controls).
    HWND focus = ::GetFocus();
    if (focus) {
        HWND owner = ::GetWindow(focus, GW_OWNER);
        if (!owner)
            owner = ::GetParent(focus);
        if (focus == child || ::IsChild(child, focus) || (owner && (owner == child || ::IsChild(child, owner))))
            return;
    }
    // The child is checked again because activation sent messages that could have destroyed it.
    if (::IsWindow(child))
        ::SetFocus(child);
}

BOOL CXTPTabClientWnd::CWorkspace::OnBeforeItemClick(CXTPTabManagerItem* item)
{
    // Lets the client veto the click. The default implementation allows every click.
    return m_pTabClientWnd ? m_pTabClientWnd->OnBeforeItemClick(item) : TRUE;
}

void CXTPTabClientWnd::CWorkspace::SwapItems(int first, int second)
{
    // The indices are not checked, so callers must pass valid ones. OnItemsChanged then refreshes
    // the strip's layout.
    std::swap(m_arrItems[static_cast<size_t>(first)], m_arrItems[static_cast<size_t>(second)]);
    OnItemsChanged();
}

void CXTPTabClientWnd::CWorkspace::TrackReorder(HWND hwnd, CPoint point, CXTPTabManagerItem* item)
{
    CHandlingScope handling;    // a loop: what its messages end is freed once it is over
    CXTPTabClientWnd* client = m_pTabClientWnd;
    // The tab must still belong to this group. A stale tab does nothing.
    if (!client || !item || !HoldsItem(item))
        return;
    // Pressing the new-document tab activates its group and runs the new-document command. There
    // is no drag.
    if (item == m_pNewItem) {
        client->SetActiveWorkspace(this);
        m_pHighlighted = nullptr;
        OnItemClick(item);
        return;
    }
    // With a single group holding a single tab there is nothing to reorder or move, so the press
    // acts as a plain click.
    if (client->GetWorkspaceCount() == 1 && GetItemCount() == 1) {
        OnItemClick(item);
        return;
    }

    // Messages dispatched inside the loop may remove the tab from its strip. The held reference
    // keeps the object alive until the function returns.
    TabClientItemRef held(item);
    m_pSelected = item;
    {
        // The lock keeps SetActiveWorkspace from laying out midway. It is released when this block
        // ends.
        TabClientFlagScope lock(client->m_bLockUpdate, TRUE);
        client->SetActiveWorkspace(this);
    }
    if (GetPaintManager()->m_bHotTracking)
        m_pHighlighted = item;

    ::SetCapture(hwnd);
    // Lays out now so that the tab rectangles recorded next match the screen.
    Reposition();
    // The slots are recorded once, before any swap. Swapping compares the pointer against these
    // original places, so a tab that has just moved under the pointer does not swap straight back.
    // A pointer over the recorded slot j swaps the dragged tab with whatever tab now sits at index
    // j.
    std::vector<CRect> recorded;
    recorded.reserve(m_arrItems.size());
    for (const CXTPTabManagerItem* each : m_arrItems)
        recorded.push_back(each->GetRect());

    // Groups this drag empties stay until it is over: the loop and the drop still point at them.
    const std::shared_ptr<bool> clientAlive = client->m_pAlive;
    // While this counter is above zero, RemoveEmptyWorkspaces keeps every group, including those
    // this drag empties.
    ++client->m_nReorderDepth;
    // Records whether this drag has begun a drag frame yet.
    BOOL frameStarted = FALSE;
    // The pointer at a new place: inside the strip the tab swaps with the one it is over, outside
    // it (with grouping) the drag frame shows where a drop would go.
    auto trackTo = [&](CPoint at) {
        // A tab taken out of this group by something dispatched in the loop is no longer tracked
        // here.
        if (!HoldsItem(item))
            return;
        const CRect header = GetHeaderRect();
        // An empty header rectangle counts as being inside the strip, so the drag only reorders.
        if (header.IsRectEmpty() || header.PtInRect(at)) {
            if (client->IsDragFrameShowing())
                client->EndDragFrame();
            ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
            // Bounded by both counts, because the strip may hold fewer tabs than were recorded.
            const int count = std::min(static_cast<int>(recorded.size()), GetItemCount());
            for (int j = 0; j < count; ++j) {
                // Only the first recorded slot under the pointer, other than the tab's own, is
                // considered.
                if (j == item->GetIndex() || !recorded[static_cast<size_t>(j)].PtInRect(at))
                    continue;
                // A direct exchange: the tabs between the two keep their places.
                if (GetItem(j) != m_pNewItem)
                    SwapItems(item->GetIndex(), j);
                break;
            }
        } else if (client->m_bEnableGroups) {
            // The frame is begun again if a return into the strip ended it.
            if (!frameStarted || !client->IsDragFrameShowing()) {
                client->BeginDragFrame();
                frameStarted = TRUE;
            }
            client->UpdateDropTarget(at.x, at.y, item);
        }
    };
    // dropped is set only by a button release. quit and quitCode hold a WM_QUIT for reposting
    // after the loop.
    BOOL dropped = FALSE;
    bool quit = false;
    WPARAM quitCode = 0;
    MSG msg;
    // The loop runs as long as the window keeps the capture. Losing it ends the drag.
    while (::GetCapture() == hwnd) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // WM_QUIT: the drag ends without a drop and the outer loop gets the quit again.
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        // -1 is a GetMessage error, and the drag ends without a drop.
        if (got == -1)
            break;
        // The capture was lost while the message was waiting. The message is still dispatched, and
        // the drag ends.
        if (::GetCapture() != hwnd) {
            ::DispatchMessageW(&msg);
            break;
        }
        bool done = false;
        switch (msg.message) {
        // Cancel-mode and a right button press end the drag without a drop.
        case WM_CANCELMODE:
        case WM_RBUTTONDOWN:
            done = true;
            break;
        // Escape ends the drag without a drop. Other keys are not acted on and are not dispatched.
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE)
                done = true;
            break;
        case WM_LBUTTONUP:
            // The drop goes where the button comes up, even when the last motion reported was
            // an older one (the system may hand one on late).
            point = TabClientPointFromLParam(msg.lParam);
            trackTo(point);
            dropped = TRUE;
            done = true;
            break;
        // Each move updates the swap or the drop target at once.
        case WM_MOUSEMOVE:
            point = TabClientPointFromLParam(msg.lParam);
            trackTo(point);
            break;
        default:
            // Dispatched untranslated: a key the loop lets through (Alt with a letter) must not
            // come back as a character, a menu key that would open a menu under the drag.
            ::DispatchMessageW(&msg);
            break;
        }
        if (done)
            break;
    }
    // The capture is released only if it is still held, so a capture taken by a window that took
    // it over in the loop is left alone.
    if (::GetCapture() == hwnd)
        ::ReleaseCapture();
    if (!::IsWindow(hwnd)) {
        // Closed with its frame inside the loop: the tab client's window went with it, and the
        // client object too when the frame held it. One that outlives its window counts this drag
        // as over, or it would keep every emptied group for good in its next frame.
        if (*clientAlive)
            --client->m_nReorderDepth;
        // The WM_QUIT taken from the queue is posted again, so the caller's message loop still
        // ends.
        if (quit)
            ::PostQuitMessage(static_cast<int>(quitCode));
        return;
    }
    // A quit received after a release cancels the drop.
    if (quit)
        dropped = FALSE;

    // A tab still in this group gets hot tracking updated at the final point, and is then
    // activated as a click.
    if (HoldsItem(item)) {
        CXTPTabManager::OnMouseMove(hwnd, point);
        OnItemClick(item);
    }
    const BOOL frameWasShowing = client->IsDragFrameShowing();
    if (frameWasShowing) {
        client->EndDragFrame();
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    }
    // A drop is applied only when the frame was showing and the button went up.
    if (frameWasShowing && dropped) {
        CWorkspace* target = client->m_pDropTarget;
        const int kind = client->m_nDropKind;
        // The drop menu is shown at the release point. Its entries then act on the active child
        // through the frame's command hook.
        if (kind == xtpTabClientDropMenu)
            client->ShowDropMenu(point);
        else if (kind >= xtpTabClientDropIntoGroup && kind <= xtpTabClientDropNewGroupRight &&
                 client->FindWorkspaceIndex(target) >= 0 && item->GetTabManager())
            client->MoveItemToWorkspace(item, target, kind);
    }
    // Whichever strip now holds the tab scrolls it into view.
    if (CXTPTabManager* strip = item->GetTabManager())
        strip->EnsureItemVisible(item);

    // Balances the increment before the loop. Only when the outermost drag ends does
    // UpdateContents delete the emptied groups.
    --client->m_nReorderDepth;
    if (quit)
        ::PostQuitMessage(static_cast<int>(quitCode));
    // This group may be one of those that the drag emptied: nothing of it is touched from here.
    if (client->m_nReorderDepth == 0 && client->GetSafeHwnd())
        client->UpdateContents();
}

void CXTPTabClientWnd::CWorkspace::OnNavigateButtonClick(CXTPTabManagerNavigateButton* button)
{
    // Only the close button is handled. Other navigate buttons do nothing here.
    if (!button || button->GetID() != xtpTabNavigateButtonClose || !m_pTabClientWnd)
        return;
    // A button tied to a tab closes that tab. Otherwise the selected tab is closed.
    CXTPTabManagerItem* item = button->GetItem() ? button->GetItem() : GetSelectedItem();
    if (!item)
        return;
    HWND child = reinterpret_cast<HWND>(item->GetData());
    ::PostMessageW(m_pTabClientWnd->m_hWnd, 0x0363 /* WM_IDLEUPDATECMDUI */, TRUE, 0);
    // The close is sent synchronously, so the child may veto it or be destroyed before this
    // returns.
    if (child)
        ::SendMessageW(child, WM_CLOSE, 0, 0);
}

BOOL CXTPTabClientWnd::CWorkspace::IsMouseLocked() const
{
    CXTPMouseManager* mouse = XTPMouseManager();
    // Returns TRUE when the mouse manager reports tracking by something other than null.
    return mouse && mouse->IsTrackedOtherThan(nullptr);
}

CWnd* CXTPTabClientWnd::CWorkspace::GetHostWindow() const
{
    // The groups draw into the client window itself. The toolbar group overrides this with its
    // bar.
    return m_pTabClientWnd;
}

void CXTPTabClientWnd::CWorkspace::CreateNewItem()
{
    // A group holds at most one new-document tab, and only while the client shows them.
    if (m_pNewItem || !m_pTabClientWnd || !m_pTabClientWnd->m_bShowNewDocumentTab)
        return;
    // Appended last. Document tabs are inserted before it, which keeps it at the end.
    CXTPTabManagerItem* item = InsertItem(GetItemCount());
    // It cannot be closed and has no navigate buttons, so it never acts as a document.
    item->SetClosable(FALSE);
    item->GetNavigateButtons().RemoveAll();
    m_pNewItem = item;
}

CXTPTabManagerItem* CXTPTabClientWnd::CWorkspace::FindItem(HWND window) const
{
    // Linear search by the child handle stored as item data.
    for (CXTPTabManagerItem* item : m_arrItems)
        if (reinterpret_cast<HWND>(item->GetData()) == window)
            return item;
    return nullptr;
}

int CXTPTabClientWnd::CWorkspace::GetDocumentCount() const
{
    // The new-document tab is not counted, so an empty group reports zero even though its strip
    // holds one tab.
    return GetItemCount() - (m_pNewItem && HoldsItem(m_pNewItem) ? 1 : 0);
}

// ---- the client: attachment and contents ---------------------------------------------------------

CXTPTabClientWnd::CXTPTabClientWnd()
{
    // The client owns one reference to its paint manager. The atom registers the client with it
    // until the destructor removes it.
    m_pPaintManager = new CXTPTabPaintManager;
    m_pPaintManager->AddAtom(this);
    // The drop cursors are shared system cursors and are never destroyed.
    m_hCursorDrop = ::LoadCursorW(nullptr, IDC_ARROW);
    m_hCursorNoDrop = ::LoadCursorW(nullptr, IDC_NO);
}

CXTPTabClientWnd::~CXTPTabClientWnd()
{
    *m_pAlive = false;
    Detach();
    // The toolbar group belongs to its control, so it is not deleted. Only its back pointer is
    // cleared.
    for (CWorkspace* workspace : m_arrWorkspace)
        if (workspace != m_pControlWorkspace)
            delete workspace;
    m_arrWorkspace.clear();
    if (m_pControlWorkspace)
        m_pControlWorkspace->m_pTabClientWnd = nullptr;
    // The atom is removed before the last reference to the paint manager is released.
    m_pPaintManager->RemoveAtom(this);
    m_pPaintManager->InternalRelease();
}

BOOL CXTPTabClientWnd::Attach(CMDIFrameWnd* frame, BOOL enableGroups)
{
    // Attaching fails when the frame has no MDI client or when this object is already attached to
    // a window.
    if (!frame || !frame->m_hWndMDIClient || m_hWnd)
        return FALSE;
    if (!SubclassWindow(frame->m_hWndMDIClient))
        return FALSE;
    m_pFrame = frame;
    m_bEnableGroups = enableGroups;
    // The children draw over their group's document area only; the strips are ours to paint.
    ModifyStyle(0, WS_CLIPCHILDREN);
    // The first group is made only once. Attaching again after a detach keeps the existing groups.
    if (m_arrWorkspace.empty())
        AddWorkspace(0);
    // The frame hook catches the workspace commands from the drop menu and from the frame's own
    // menus.
    GetHookManager()->SetHook(frame->m_hWnd, &m_frameHook);
    m_bHooked = TRUE;
    // Gives every existing MDI child a tab right away.
    UpdateContents();
    return TRUE;
}

void CXTPTabClientWnd::Detach()
{
    // The hook is removed only if it was set, so Detach can run twice, as it does from the
    // destructor.
    if (m_bHooked) {
        GetHookManager()->RemoveAll(&m_frameHook);
        m_bHooked = FALSE;
    }
    if (m_hWnd)
        UnsubclassWindow();
    // The frame pointer is cleared even when there was no window.
    m_pFrame = nullptr;
}

CXTPTabClientWnd::CWorkspace* CXTPTabClientWnd::AddWorkspace(int index)
{
    auto* workspace = new CWorkspace;
    workspace->m_pTabClientWnd = this;
    // The index is clamped into 0..count. For example, index 5 with 2 groups appends the new group
    // at position 2.
    index = std::clamp(index, 0, GetWorkspaceCount());
    m_arrWorkspace.insert(m_arrWorkspace.begin() + index, workspace);
    // Each new group gets its new-document tab when those tabs are enabled.
    workspace->CreateNewItem();
    // The first group becomes active. Later ones start inactive.
    if (!m_pActiveWorkspace)
        m_pActiveWorkspace = workspace;
    else
        workspace->SetActive(FALSE);
    return workspace;
}

void CXTPTabClientWnd::DeleteWorkspace(CWorkspace* workspace)
{
    const int index = FindWorkspaceIndex(workspace);
    if (index < 0)
        return;
    // Pointers to the group are cleared, so later lookups do not reach a deleted group.
    m_arrWorkspace.erase(m_arrWorkspace.begin() + index);
    if (m_pActiveWorkspace == workspace)
        m_pActiveWorkspace = nullptr;
    if (m_pDropTarget == workspace)
        m_pDropTarget = nullptr;
    // The toolbar group is taken out of the list but left alive for its control.
    if (workspace == m_pControlWorkspace)
        return;
    workspace->m_pTabClientWnd = nullptr;
    AfxDeleteObject(workspace);
}

void CXTPTabClientWnd::RemoveEmptyWorkspaces()
{
    // Nothing is deleted during a drag, because the drag loop and the drop still point at those
    // groups.
    if (m_nReorderDepth > 0)
        return;
    // Runs backwards so that each erase leaves the groups still to be visited in place. At least
    // one group always remains. For example, with three empty groups, groups 2 and 1 are deleted
    // and the loop stops at one.
    for (int i = GetWorkspaceCount() - 1; i >= 0 && GetWorkspaceCount() > 1; --i) {
        CWorkspace* workspace = m_arrWorkspace[static_cast<size_t>(i)];
        if (workspace->GetDocumentCount() == 0 && workspace != m_pControlWorkspace)
            DeleteWorkspace(workspace);
    }
}

BOOL CXTPTabClientWnd::IsChildOfClient(HWND window) const
{
    // Only direct children of the client count. Grandchildren and destroyed windows do not.
    return window && ::IsWindow(window) && ::GetParent(window) == m_hWnd;
}

void CXTPTabClientWnd::UpdateContents()
{
    if (!m_hWnd || m_arrWorkspace.empty())
        return;
    // The previous lock is saved so that a caller's own lock survives. The lock stops every step
    // below from laying out or redrawing.
    const BOOL wasLocked = m_bLockUpdate;
    m_bLockUpdate = TRUE;

    // Tabs of windows that are gone, or no longer MDI children here, go first.
    for (CWorkspace* workspace : m_arrWorkspace) {
        // Deletion runs backwards so the remaining indices stay valid.
        for (int i = workspace->GetItemCount() - 1; i >= 0; --i) {
            CXTPTabManagerItem* item = workspace->GetItem(i);
            if (item != workspace->m_pNewItem && !IsChildOfClient(reinterpret_cast<HWND>(item->GetData())))
                workspace->DeleteItem(i);
        }
    }
    // Groups left empty by the deletions are removed, unless a drag is running.
    RemoveEmptyWorkspaces();
    // When the active group was deleted, the first remaining group takes over.
    if (!m_pActiveWorkspace)
        SetActiveWorkspace(m_arrWorkspace.front());

    // A tab for every child window that has none, in the active group, before its new-document tab.
    std::vector<HWND> children;
    // Collects the children first, because inserting tabs below runs code while walking the
    // sibling list.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    // Bottom of the z-order first: children made one after another get their tabs in that order.
    std::reverse(children.begin(), children.end());
    for (HWND child : children) {
        // Owned windows, such as popups of a child, get no tab.
        if (::GetWindow(child, GW_OWNER))
            continue;
        if (FindItem(child))
            continue;
        // For example, with the strip [A, B, new] the new-document tab is at index 2, so the new
        // tab goes to index 2 and the new-document tab moves to 3.
        CWorkspace* target = m_pActiveWorkspace;
        const int before = target->m_pNewItem ? target->m_pNewItem->GetIndex() : target->GetItemCount();
        CXTPTabManagerItem* item = target->InsertItem(before);
        item->SetData(reinterpret_cast<DWORD_PTR>(child));
    }
    // Captions follow the windows' titles.
    for (CWorkspace* workspace : m_arrWorkspace) {
        for (int i = 0; i < workspace->GetItemCount(); ++i) {
            CXTPTabManagerItem* item = workspace->GetItem(i);
            if (item == workspace->m_pNewItem)
                continue;
            HWND child = reinterpret_cast<HWND>(item->GetData());
            const int length = ::GetWindowTextLengthW(child);
            // The buffer has room for the terminator, which GetWindowTextW writes, and is then cut
            // back to the text's length.
            std::wstring text(static_cast<size_t>(length) + 1, L'\0');
            ::GetWindowTextW(child, text.data(), length + 1);
            text.resize(static_cast<size_t>(length));
            item->SetCaption(text.c_str());
        }
    }
    // The active child's tab is selected, and its group is the active one.
    if (HWND active = MDIGetActive()) {
        if (CXTPTabManagerItem* item = FindItem(active)) {
            // Every tab is held by one of the client's groups, so its tab manager is a CWorkspace.
            auto* workspace = static_cast<CWorkspace*>(item->GetTabManager());
            workspace->SetSelectedItem(item);
            SetActiveWorkspace(workspace);
        }
    }
    // A group whose selection is empty, or is the new-document tab, selects its first tab. That is
    // a document, because documents always sit before the new-document tab.
    for (CWorkspace* workspace : m_arrWorkspace) {
        CXTPTabManagerItem* selected = workspace->GetSelectedItem();
        if ((!selected || selected == workspace->m_pNewItem) && workspace->GetDocumentCount() > 0)
            workspace->SetSelectedItem(workspace->GetItem(0));
    }
    // The lock is restored and the owed layout is done now in a single Reposition.
    m_bLockUpdate = wasLocked;
    m_bDelayLayout = FALSE;
    Reposition();
}

CXTPCommandBars* CXTPTabClientWnd::GetCommandBars() const
{
    // An explicitly set command bars object wins. Otherwise the frame supplies one when it is a
    // command-bars site.
    if (m_pCommandBars)
        return m_pCommandBars;
    auto* site = dynamic_cast<CXTPCommandBarsSiteBase<CMDIFrameWnd>*>(m_pFrame);
    return site ? site->GetCommandBars() : nullptr;
}

COLORREF CXTPTabClientWnd::GetItemColor(const CXTPTabManagerItem*) const
{
    // -1 means "no colour", so the tab manager picks from its palette.
    return static_cast<COLORREF>(-1);
}

HICON CXTPTabClientWnd::GetItemIcon(const CXTPTabManagerItem* item) const
{
    HWND child = item ? reinterpret_cast<HWND>(item->GetData()) : nullptr;
    if (!child || !::IsWindow(child))
        return nullptr;
    // The window's small icon is used first, then its class's small icon. Either may be null.
    HICON icon = reinterpret_cast<HICON>(::SendMessageW(child, WM_GETICON, ICON_SMALL, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(::GetClassLongPtrW(child, GCLP_HICONSM));
    return icon;
}

CString CXTPTabClientWnd::GetItemTooltip(const CXTPTabManagerItem* item) const
{
    // The tooltip is the caption, which follows the child's title.
    return item ? item->GetCaption() : CString();
}

BOOL CXTPTabClientWnd::OnBeforeItemClick(CXTPTabManagerItem*)
{
    // Every click is allowed unless this is overridden.
    return TRUE;
}

void CXTPTabClientWnd::SetStacked(BOOL stacked)
{
    // Stacking only changes the direction in which the groups are split.
    if (m_bHorizSplitting == stacked)
        return;
    m_bHorizSplitting = stacked;
    Reposition();
}

void CXTPTabClientWnd::ShowNewDocumentTab(BOOL show, int commandId)
{
    m_bShowNewDocumentTab = show;
    m_nNewDocumentCommand = commandId;
    for (CWorkspace* workspace : m_arrWorkspace) {
        if (show)
            workspace->CreateNewItem();
        else if (workspace->m_pNewItem) {
            CXTPTabManagerItem* item = workspace->m_pNewItem;
            // The pointer is cleared before the removal, so nothing during Remove still treats the
            // tab as the group's new-document tab.
            workspace->m_pNewItem = nullptr;
            item->Remove();
        }
    }
    Reposition();
}

// ---- layout and painting ------------------------------------------------------------------------

void CXTPTabClientWnd::Reposition()
{
    // A toolbar-hosted client is laid out by its bar, not here.
    if (!m_hWnd || m_arrWorkspace.empty() || m_bControlHosted)
        return;
    // While locked, the layout is owed and done later by UpdateContents.
    if (m_bLockUpdate) {
        m_bDelayLayout = TRUE;
        return;
    }
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    const int count = GetWorkspaceCount();
    const int extent = m_bHorizSplitting ? client.Height() : client.Width();
    // The space left for the groups after the splitters. For example, width 1000 with 3 groups and
    // a splitter of 4 gives 992, never below 0.
    const int available = std::max(0, extent - (count - 1) * m_nSplitterSize);
    // Group sizes act as weights. Negative sizes count as zero.
    double total = 0;
    for (const CWorkspace* workspace : m_arrWorkspace)
        total += std::max(0.0, workspace->m_dSize);

    CClientDC dc(this);
    const int origin = m_bHorizSplitting ? client.top : client.left;
    const int farEdge = m_bHorizSplitting ? client.bottom : client.right;
    int start = origin;
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        CWorkspace* workspace = m_arrWorkspace[static_cast<size_t>(i)];
        sum += std::max(0.0, workspace->m_dSize);
        // Rounded from the running sum, so the groups and splitters always fill the client.
        const int share = total > 0 ? static_cast<int>(available * sum / total + 0.5) : 0;
        // The last group always reaches the far edge. The max keeps every extent non-negative.
        const int end = std::max(start, i == count - 1 ? farEdge : origin + share + i * m_nSplitterSize);
        CRect rc = client;
        if (m_bHorizSplitting) {
            rc.top = start;
            rc.bottom = end;
        } else {
            rc.left = start;
            rc.right = end;
        }
        // The paint manager places the strip and its document area inside rc.
        m_pPaintManager->RepositionTabControl(workspace, &dc, rc);
        // The next group begins after this group's splitter.
        start = end + m_nSplitterSize;
    }

    // Each child covers its group's document area; the selected one of each group lies on top.
    HDWP positions = ::BeginDeferWindowPos(8);
    for (CWorkspace* workspace : m_arrWorkspace) {
        const CRect area = workspace->GetClientRect();
        for (int i = 0; i < workspace->GetItemCount(); ++i) {
            CXTPTabManagerItem* item = workspace->GetItem(i);
            HWND child = reinterpret_cast<HWND>(item->GetData());
            if (item == workspace->m_pNewItem || !::IsWindow(child))
                continue;
            // Maximized and minimized children keep the placement the system gave them.
            if (::IsZoomed(child) || ::IsIconic(child))
                continue;
            const BOOL selected = item == workspace->GetSelectedItem();
            // Only the selected child of each group is brought to the top. The others keep their
            // z-order.
            UINT flags = SWP_NOACTIVATE | (selected ? 0 : SWP_NOZORDER);
            // If a deferral fails, the remaining children are skipped.
            if (positions)
                positions = ::DeferWindowPos(positions, child, selected ? HWND_TOP : nullptr, area.left, area.top,
                                             area.Width(), area.Height(), flags);
        }
    }
    if (positions)
        ::EndDeferWindowPos(positions);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// A splitter is the gap between two neighbouring groups' control rectangles. There is none after
// the last group.
CRect CXTPTabClientWnd::GetSplitterRect(int index) const
{
    if (index < 0 || index + 1 >= GetWorkspaceCount())
        return CRect();
    const CRect first = m_arrWorkspace[static_cast<size_t>(index)]->GetControlRect();
    const CRect second = m_arrWorkspace[static_cast<size_t>(index + 1)]->GetControlRect();
    if (m_bHorizSplitting)
        return CRect(first.left, first.bottom, first.right, second.top);
    return CRect(first.right, first.top, second.left, first.bottom);
}

int CXTPTabClientWnd::HitTestSplitter(CPoint point) const
{
    // Returns the index of the first group, or -1.
    for (int i = 0; i + 1 < GetWorkspaceCount(); ++i)
        if (GetSplitterRect(i).PtInRect(point))
            return i;
    return -1;
}

void CXTPTabClientWnd::TrackSplitter(int index, CPoint point)
{
    CHandlingScope handling;    // a loop: what its messages end is freed once it is over
    CWorkspace* first = GetWorkspace(index);
    CWorkspace* second = GetWorkspace(index + 1);
    // The sizes are turned into pixels so that the pointer's movement adds to them directly.
    UpdateWorkspaceSizes();
    const double firstStart = first->m_dSize;
    // The two groups' combined size stays constant. Only the boundary between them moves.
    const double pair = first->m_dSize + second->m_dSize;
    const CPoint start = point;
    const HWND window = m_hWnd;
    ::SetCapture(window);
    bool quit = false;
    WPARAM quitCode = 0;
    MSG msg;
    while (::GetCapture() == window) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        if (got == -1)
            break;
        if (msg.message == WM_CANCELMODE || (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE))
            break;
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            // The release carries the pointer's last place, and the system need not send a move
            // before it: the split ends where the button went up.
            const CPoint now = TabClientPointFromLParam(msg.lParam);
            const int delta = m_bHorizSplitting ? now.y - start.y : now.x - start.x;
            // Neither group falls below 20 when there is room for both. For example, a pair of 400
            // starting at 200 with delta -190 clamps to 20, leaving 380. A pair under 40 pins the
            // first group at 20.
            const double size = std::clamp(firstStart + delta, double(kTabClientMinGroupExtent),
                                           std::max(double(kTabClientMinGroupExtent), pair - kTabClientMinGroupExtent));
            first->m_dSize = size;
            second->m_dSize = pair - size;
            // The layout follows the pointer live on each move.
            Reposition();
            if (msg.message == WM_LBUTTONUP)
                break;
            // Mouse messages are consumed here and never dispatched.
            continue;
        }
        // Untranslated, as in the tab drag: a key typed meanwhile makes no character.
        ::DispatchMessageW(&msg);
        // What ran may have closed the frame, or one of the two groups.
        if (!::IsWindow(window) || FindWorkspaceIndex(first) < 0 || FindWorkspaceIndex(second) < 0)
            break;
    }
    if (::GetCapture() == window)
        ::ReleaseCapture();
    // The WM_QUIT taken from the queue is posted again for the caller's loop.
    if (quit)
        ::PostQuitMessage(static_cast<int>(quitCode));
}

void CXTPTabClientWnd::PaintClient(CDC* pDC)
{
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    // A toolbar shows the tabs of a control-hosted client: the documents have the whole area.
    if (m_arrWorkspace.empty() || m_bControlHosted) {
        ::FillRect(pDC->GetSafeHdc(), &client, ::GetSysColorBrush(COLOR_APPWORKSPACE));
        return;
    }
    // Each group's strip and frame is drawn first. The gaps between groups are then filled as
    // splitters.
    for (CWorkspace* workspace : m_arrWorkspace)
        m_pPaintManager->DrawTabControl(workspace, pDC, workspace->GetControlRect());
    const HBRUSH face = ::GetSysColorBrush(COLOR_3DFACE);
    for (int i = 0; i + 1 < GetWorkspaceCount(); ++i) {
        const CRect splitter = GetSplitterRect(i);
        ::FillRect(pDC->GetSafeHdc(), &splitter, face);
    }
}

LRESULT CXTPTabClientWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Painting goes through a buffer the size of the client area. Its destructor copies the
        // result to the screen at the end of the block, before EndPaint.
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        CRect client;
        ::GetClientRect(m_hWnd, &client);
        {
            CXTPBufferDC buffer(dc, client);
            PaintClient(&buffer);
        }
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        PaintClient(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
        return 0;
    // Nothing is erased, because the buffered paint covers the area.
    case WM_ERASEBKGND:
        return TRUE;
    // The default handling runs first, so the new size is in place before the groups are laid out.
    case WM_SIZE: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        Reposition();
        return result;
    }
    // These change the set of children or the active one. The default handling runs first, then
    // the tabs are brought in line.
    case WM_MDICREATE:
    case WM_MDIDESTROY:
    case WM_MDIACTIVATE:
    case WM_MDINEXT:
    case WM_MDIRESTORE: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        UpdateContents();
        return result;
    }
    case WM_MDITILE:
    case WM_MDICASCADE:
        // The groups decide where the children go.
        return 0;
    // Child creation and destruction, and idle updates, resync the tabs. The default handling
    // still runs afterwards.
    case WM_PARENTNOTIFY:
    case 0x0363:    // WM_IDLEUPDATECMDUI
        UpdateContents();
        break;
    case WM_NCDESTROY:
        // The frame goes right after its children: the hook and the pointer go with this window.
        if (m_bHooked) {
            GetHookManager()->RemoveAll(&m_frameHook);
            m_bHooked = FALSE;
        }
        // A drag frame still open is ended, so the desktop is not left locked.
        if (m_hDragDC)
            EndDragFrame();
        m_pFrame = nullptr;
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<UINT>(wParam), TabClientPointFromLParam(lParam));
        return 0;
    // (-1, -1) lies outside every tab, so each group clears its hot tab.
    case WM_MOUSELEAVE:
        for (CWorkspace* workspace : m_arrWorkspace)
            workspace->CXTPTabManager::OnMouseMove(m_hWnd, CPoint(-1, -1));
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            CPoint point;
            ::GetCursorPos(&point);
            ::ScreenToClient(m_hWnd, &point);
            // Over a splitter, the cursor shows the direction it moves in.
            if (HitTestSplitter(point) >= 0) {
                ::SetCursor(::LoadCursorW(nullptr, m_bHorizSplitting ? IDC_SIZENS : IDC_SIZEWE));
                return TRUE;
            }
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // In a hosted client the bar's control takes the clicks.
        if (m_bControlHosted)
            break;
        const CPoint point = TabClientPointFromLParam(lParam);
        const int splitter = HitTestSplitter(point);
        // Only a single press drags a splitter. A double click there falls through and hits no
        // group.
        if (splitter >= 0 && message == WM_LBUTTONDOWN) {
            TrackSplitter(splitter, point);
            return 0;
        }
        for (CWorkspace* workspace : m_arrWorkspace) {
            if (!workspace->GetControlRect().PtInRect(point))
                continue;
            // The call may end in a move that deletes this group: nothing of it after.
            workspace->OnLButtonDown(m_hWnd, point);
            break;
        }
        return 0;
    }
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the client's operations ---------------------------------------------------------------------

void CXTPTabClientWnd::ActivateMDIChild(HWND child)
{
    if (!child || !::IsWindow(child) || !m_hWnd)
        return;
    ::SendMessageW(m_hWnd, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
    // Restored only when minimized, so a maximized child stays maximized.
    if (::GetWindowLongW(child, GWL_STYLE) & WS_MINIMIZE)
        ::SendMessageW(child, WM_SYSCOMMAND, SC_RESTORE, 0);
}

HWND CXTPTabClientWnd::MDIGetActive() const
{
    if (!m_pFrame || !m_pFrame->GetSafeHwnd())
        return nullptr;
    CMDIChildWnd* active = m_pFrame->MDIGetActive();
    if (active)
        return active->GetSafeHwnd();
    // Children made without a framework object are still MDI children.
    return m_hWnd ? reinterpret_cast<HWND>(::SendMessageW(m_hWnd, WM_MDIGETACTIVE, 0, 0)) : nullptr;
}

CXTPTabClientWnd::CWorkspace* CXTPTabClientWnd::GetWorkspace(int index) const
{
    // An index outside 0..count-1 throws instead of returning null.
    if (index < 0 || index >= GetWorkspaceCount())
        AfxThrowInvalidArgException();
    return m_arrWorkspace[static_cast<size_t>(index)];
}

int CXTPTabClientWnd::FindWorkspaceIndex(const CWorkspace* workspace) const
{
    // Returns the group's index, or -1 when the group has been deleted.
    for (int i = 0; i < GetWorkspaceCount(); ++i)
        if (m_arrWorkspace[static_cast<size_t>(i)] == workspace)
            return i;
    return -1;
}

CXTPTabManagerItem* CXTPTabClientWnd::FindItem(HWND window) const
{
    // Returns the first group's tab for the window, or null.
    for (const CWorkspace* workspace : m_arrWorkspace)
        if (CXTPTabManagerItem* item = workspace->FindItem(window))
            return item;
    return nullptr;
}

void CXTPTabClientWnd::SetActiveWorkspace(CWorkspace* workspace)
{
    // Setting the same group again does nothing, so SetActive is never called twice on it.
    if (m_pActiveWorkspace == workspace)
        return;
    if (m_pActiveWorkspace)
        m_pActiveWorkspace->SetActive(FALSE);
    m_pActiveWorkspace = workspace;
    if (workspace)
        workspace->SetActive(TRUE);
}

CPoint CXTPTabClientWnd::ScreenToWorkspace(CPoint point) const
{
    // With grouping, points are in the client's coordinates. Otherwise they are in the coordinates
    // of the first group's host, which is the bar for the toolbar group.
    if (m_bEnableGroups) {
        ::ScreenToClient(m_hWnd, &point);
    } else if (!m_arrWorkspace.empty()) {
        CWnd* host = m_arrWorkspace.front()->GetHostWindow();
        if (host && host->GetSafeHwnd())
            ::ScreenToClient(host->m_hWnd, &point);
    }
    return point;
}

void CXTPTabClientWnd::OnMouseMove(UINT, CPoint point)
{
    // Skipped only for a toolbar-hosted client without groups. There, the bar's control forwards
    // the moves.
    if (m_bEnableGroups || !m_bControlHosted)
        for (CWorkspace* workspace : m_arrWorkspace)
            workspace->CXTPTabManager::OnMouseMove(m_hWnd, point);
    Default();
}

void CXTPTabClientWnd::UpdateWorkspaceSizes()
{
    for (CWorkspace* workspace : m_arrWorkspace) {
        const CRect rc = workspace->GetControlRect();
        // The sizes become pixel extents from the current layout. Reposition only uses their
        // ratios, so pixels work as weights.
        workspace->m_dSize = m_bHorizSplitting ? rc.Height() : rc.Width();
    }
}

void CXTPTabClientWnd::UpdateDropTarget(int x, int y, CXTPTabManagerItem* item)
{
    // The target is worked out afresh on every move.
    m_pDropTarget = nullptr;
    m_nDropKind = xtpTabClientDropNone;
    CRect frame;
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    const CPoint point(x, y);
    // Outside the client there is no drop: the no-drop cursor shows and the frame becomes empty.
    if (!client.PtInRect(point)) {
        ::SetCursor(m_hCursorNoDrop);
    } else {
        // Anywhere inside the client that matches nothing below offers the drop menu, with no
        // frame drawn.
        m_nDropKind = xtpTabClientDropMenu;
        ::SetCursor(m_hCursorDrop);
        const CXTPTabManager* strip = item ? item->GetTabManager() : nullptr;
        // With a single group, a split is offered in both directions.
        const BOOL single = GetWorkspaceCount() == 1;
        for (CWorkspace* workspace : m_arrWorkspace) {
            // The tab's own group accepts a split only while it holds more than one tab.
            const BOOL movable = workspace != strip || (strip && strip->GetItemCount() > 1);
            const CRect control = workspace->GetControlRect();
            // Over a group's header, the tab joins that group, and the frame outlines the group's
            // document area.
            if (workspace->GetHeaderRect().PtInRect(point)) {
                m_pDropTarget = workspace;
                m_nDropKind = xtpTabClientDropIntoGroup;
                frame = workspace->GetClientRect();
                break;
            }
            // Open at both ends: on the edge itself, or 30 pixels in, nothing splits.
            if ((single || m_bHorizSplitting) && movable && control.bottom - y > 0 &&
                control.bottom - y < kTabClientSplitZone) {
                m_pDropTarget = workspace;
                m_nDropKind = xtpTabClientDropNewGroupBelow;
                frame = control;
                // The frame covers the half of the group that the new group would take.
                frame.top = (control.top + control.bottom) / 2;
                break;
            }
            if ((single || !m_bHorizSplitting) && movable && control.right - x > 0 &&
                control.right - x < kTabClientSplitZone) {
                m_pDropTarget = workspace;
                m_nDropKind = xtpTabClientDropNewGroupRight;
                frame = control;
                frame.left = (control.left + control.right) / 2;
                break;
            }
        }
    }
    // The frame is redrawn only when it changes, because each draw inverts the old frame away and
    // the new one in.
    if (frame != m_rcDragFrame) {
        m_rcDragFrame = frame;
        DrawDragFrame(FALSE);
    }
}

void CXTPTabClientWnd::BeginDragFrame()
{
    CHandlingScope handling;    // a loop: what its messages end is freed once it is over
    // Windows still waiting to paint do it now: once the desktop is locked they cannot, and the
    // inverted frame would land on stale pixels.
    // PeekMessage hands out a pending WM_QUIT whatever the filter: it goes back for the drag's
    // loop to see. A window that never validates would keep answering, hence the bound.
    MSG msg;
    for (int i = 0; i < kTabClientMaxPendingPaints && ::PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        ::DispatchMessageW(&msg);
    }
    // Starts with no frame and no target, so the first DrawDragFrame inverts nothing old.
    m_rcDragFrame.SetRectEmpty();
    m_rcLastDragFrame.SetRectEmpty();
    m_szLastDragFrame = CSize(0, 0);
    m_pDropTarget = nullptr;
    m_nDropKind = xtpTabClientDropNone;
    HWND desktop = ::GetDesktopWindow();
    // Locking the desktop keeps other windows from painting over the inverted pixels, which the
    // second inversion would otherwise not remove.
    const BOOL locked = ::LockWindowUpdate(desktop);
    // A desktop window DC. The lock flag is passed only when the lock succeeded, so drawing still
    // works during it.
    m_hDragDC = ::GetDCEx(desktop, nullptr, DCX_WINDOW | DCX_CACHE | (locked ? DCX_LOCKWINDOWUPDATE : 0));
}

void CXTPTabClientWnd::DrawDragFrame(BOOL erase)
{
    if (!m_hDragDC)
        return;
    // The frame is kept in client coordinates and mapped to screen ones for the desktop DC.
    CRect rc = m_rcDragFrame;
    if (!rc.IsRectEmpty())
        ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    // An erase uses zero thickness, so nothing new is drawn.
    const CSize size = erase ? CSize(0, 0) : CSize(::GetSystemMetrics(SM_CXFRAME), ::GetSystemMetrics(SM_CYFRAME));
    // Inverting: the last frame drawn goes away, the new one appears.
    InvertTabClientFrame(m_hDragDC, m_rcLastDragFrame, m_szLastDragFrame);
    if (!erase)
        InvertTabClientFrame(m_hDragDC, rc, size);
    // What was drawn is remembered, because the next call must invert exactly the same pixels.
    m_rcLastDragFrame = erase ? CRect() : rc;
    m_szLastDragFrame = size;
}

void CXTPTabClientWnd::EndDragFrame()
{
    DrawDragFrame(TRUE);
    ::LockWindowUpdate(nullptr);
    if (m_hDragDC) {
        ::ReleaseDC(::GetDesktopWindow(), m_hDragDC);
        m_hDragDC = nullptr;
    }
}

void CXTPTabClientWnd::ShowDropMenu(CPoint point)
{
    CXTPCommandBars* commandBars = GetCommandBars();
    // A popup bar of the client's command bars. It may be null, in which case no menu is shown.
    CXTPPopupBar* popup = CXTPCommandBars::CreatePopupBar(commandBars);
    if (!popup)
        return;
    CXTPControls* controls = popup->GetControls();
    // The workspace actions come first, then a cancel entry in a group of its own.
    controls->Append(new CXTPControlWorkspaceActions);
    if (CXTPControl* cancel = controls->Add(xtpControlButton, XTP_ID_WORKSPACE_CANCEL)) {
        cancel->SetBeginGroup(TRUE);
        // The cancel entry is marked for manual update.
        cancel->SetFlags(cancel->GetFlags() | xtpFlagManualUpdate);
    }
    ::ClientToScreen(m_hWnd, &point);
    // Runs modally at the drop point in screen coordinates, with the frame as owner.
    CXTPCommandBars::RunPopupBar(popup, 0, point.x, point.y, m_pFrame);
    // Releases the reference that CreatePopupBar handed over.
    popup->InternalRelease();
}

BOOL CXTPTabClientWnd::IsActionAvailable(int commandId, CXTPTabManagerItem** itemOut) const
{
    // Workspace commands apply only with grouping, and only to the active child's tab.
    if (!m_bEnableGroups)
        return FALSE;
    HWND active = MDIGetActive();
    CXTPTabManagerItem* item = active ? FindItem(active) : nullptr;
    if (!item)
        return FALSE;
    if (itemOut)
        *itemOut = item;
    const CXTPTabManager* strip = item->GetTabManager();
    const int index = FindWorkspaceIndex(static_cast<const CWorkspace*>(strip));
    switch (commandId) {
    case XTP_ID_WORKSPACE_MOVEPREVIOUS:
        // Moving to a neighbour needs a group on that side.
        return index > 0;
    case XTP_ID_WORKSPACE_MOVENEXT:
        return index < GetWorkspaceCount() - 1;
    case XTP_ID_WORKSPACE_NEWHORIZONTAL:
        // A new group below is offered when the groups are stacked, or there is only one group.
        return (GetWorkspaceCount() == 1 || m_bHorizSplitting) && strip->GetItemCount() > 1;
    case XTP_ID_WORKSPACE_NEWVERTICAL:
        // A new group to the right is offered when the groups are side by side, or there is only
        // one group.
        return (GetWorkspaceCount() == 1 || !m_bHorizSplitting) && strip->GetItemCount() > 1;
    default:
        // Other ids are always available.
        return TRUE;
    }
}

BOOL CXTPTabClientWnd::ExecuteAction(int commandId)
{
    CXTPTabManagerItem* item = nullptr;
    // The same checks as the menu's state, so a command that arrives while unavailable does
    // nothing.
    if (!IsActionAvailable(commandId, &item) || !item)
        return FALSE;
    auto* strip = static_cast<CWorkspace*>(item->GetTabManager());
    const int index = FindWorkspaceIndex(strip);
    switch (commandId) {
    case XTP_ID_WORKSPACE_MOVEPREVIOUS:
        // Moving to a neighbour places the tab last among that group's documents.
        MoveItemToWorkspace(item, GetWorkspace(index - 1), xtpTabClientDropIntoGroup);
        return TRUE;
    case XTP_ID_WORKSPACE_MOVENEXT:
        MoveItemToWorkspace(item, GetWorkspace(index + 1), xtpTabClientDropIntoGroup);
        return TRUE;
    case XTP_ID_WORKSPACE_NEWHORIZONTAL:
        // Splitting within the tab's own group gives it a new group next to that one.
        MoveItemToWorkspace(item, strip, xtpTabClientDropNewGroupBelow);
        return TRUE;
    case XTP_ID_WORKSPACE_NEWVERTICAL:
        MoveItemToWorkspace(item, strip, xtpTabClientDropNewGroupRight);
        return TRUE;
    default:
        return FALSE;
    }
}

void CXTPTabClientWnd::MoveItemToWorkspace(CXTPTabManagerItem* item, CWorkspace* target, int kind)
{
    // Nothing happens without a tab that is in a strip, or without a target.
    if (!item || !target || !item->GetTabManager())
        return;
    auto* source = static_cast<CWorkspace*>(item->GetTabManager());
    // (an insertion that throws must not leave the client locked against updates for good)
    ScopedValue locked(m_bLockUpdate, TRUE);
    // Marks the change as the user's for as long as the move lasts.
    ScopedValue userAction(m_bUserAction2, TRUE);

    // The item leaves its strip and goes before the target's new-document tab, keeping its
    // colour (an insertion would give it the palette's next one).
    auto moveInto = [&](CWorkspace* into) {
        // Remove drops the strip's reference. The held one keeps the tab alive until the insert.
        TabClientItemRef held(item);
        const COLORREF color = item->GetColor();
        item->Remove();
        const int before = into->m_pNewItem ? into->m_pNewItem->GetIndex() : into->GetItemCount();
        item->InternalAddRef();    // the strip's reference
        into->InsertItem(before, item);
        item->SetColor(color);
        into->SetSelectedItem(item);
    };

    BOOL moved = FALSE;
    if (kind == xtpTabClientDropIntoGroup) {
        // Dropping into the tab's own group changes nothing.
        if (target != source) {
            moveInto(target);
            moved = TRUE;
        }
    } else if (kind == xtpTabClientDropNewGroupBelow || kind == xtpTabClientDropNewGroupRight) {
        UpdateWorkspaceSizes();
        const double targetSize = target->m_dSize;
        // The new group goes right after the target. CreateNewItem below does nothing if
        // AddWorkspace already made its tab.
        CWorkspace* created = AddWorkspace(FindWorkspaceIndex(target) + 1);
        created->CreateNewItem();
        moveInto(created);
        // For example, a target of 500 with a splitter of 4 becomes two groups of 248. The two
        // sizes plus the splitter add back up to 500.
        created->m_dSize = (targetSize - m_nSplitterSize) * 0.5;
        target->m_dSize = targetSize - created->m_dSize - m_nSplitterSize;
        // The split direction follows the drop, and applies to all groups.
        m_bHorizSplitting = kind == xtpTabClientDropNewGroupBelow;
        moved = TRUE;
    }

    // Only if the source group still exists and holds more than one tab, counting its new-document
    // tab, does it select the topmost remaining child in z-order.
    if (moved && FindWorkspaceIndex(source) >= 0 && source->GetItemCount() > 1) {
        for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            if (CXTPTabManagerItem* left = source->FindItem(child)) {
                source->SetSelectedItem(left);
                break;
            }
        }
    }
    // Both flags are restored before UpdateContents, so it can lay out and redraw.
    userAction.Restore();
    locked.Restore();
    // The final Reposition in UpdateContents does the owed layout.
    m_bDelayLayout = TRUE;
    UpdateContents();
}

void CXTPTabClientWnd::Refresh(BOOL recalcFrame)
{
    // The flag stops reentrant refreshes caused by the calls below.
    if (!m_pFrame || m_bRefreshing)
        return;
    TabClientFlagScope refreshing(m_bRefreshing, TRUE);
    UpdateContents();
    if (!m_arrWorkspace.empty()) {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        // Hot tracking is recomputed for where the pointer is now.
        const CPoint point = ScreenToWorkspace(cursor);
        if (m_bEnableGroups) {
            for (CWorkspace* workspace : m_arrWorkspace)
                workspace->CXTPTabManager::OnMouseMove(m_hWnd, point);
        } else if (!m_bControlHosted) {
            CWorkspace* workspace = m_arrWorkspace.front();
            CWnd* host = workspace->GetHostWindow();
            if (host && host->GetSafeHwnd())
                workspace->CXTPTabManager::OnMouseMove(host->m_hWnd, point);
        }
    }
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    if (recalcFrame) {
        // SWP_FRAMECHANGED makes the client recalculate its frame. The command bars then lay out
        // the frame again.
        if (m_bEnableGroups && m_hWnd)
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        if (CXTPCommandBars* commandBars = GetCommandBars())
            commandBars->RelayoutFrame(FALSE);
    }
}

void CXTPTabClientWnd::BindControlWorkspace(CWorkspace* workspace)
{
    if (!workspace)
        return;
    // The existing groups are deleted, except a toolbar group already bound, which belongs to its
    // control.
    for (CWorkspace* each : m_arrWorkspace)
        if (each != m_pControlWorkspace)
            AfxDeleteObject(each);
    m_arrWorkspace.clear();
    m_pActiveWorkspace = nullptr;
    m_pDropTarget = nullptr;
    workspace->m_pTabClientWnd = this;
    m_pControlWorkspace = workspace;
    // In hosted mode the client window draws no strips. The toolbar control shows this group's
    // tabs.
    m_bControlHosted = TRUE;
    m_bEnableGroups = FALSE;
    m_arrWorkspace.push_back(workspace);
    m_pActiveWorkspace = workspace;
    // The group receives a tab for each child, and then its bar lays it out.
    UpdateContents();
    workspace->RequestLayout();
}

void CXTPTabClientWnd::UnbindControlWorkspace()
{
    if (m_pControlWorkspace) {
        // The tabs go, but the group itself stays with its control. The client is left with no
        // groups.
        m_pControlWorkspace->DeleteAllItems();
        m_pControlWorkspace->m_pTabClientWnd = nullptr;
    }
    m_pControlWorkspace = nullptr;
    m_arrWorkspace.clear();
    m_pActiveWorkspace = nullptr;
    m_bControlHosted = FALSE;
}

int CXTPTabClientWnd::CFrameHook::OnHookMessage(HWND, UINT nMessage, WPARAM& wParam, LPARAM& lParam,
                                                LRESULT& lResult)
{
    // Only WM_COMMAND with no control window, as sent by menus and accelerators, is examined.
    if (nMessage != WM_COMMAND || lParam != 0)
        return 0;
    const int id = LOWORD(wParam);
    // Only ids from the first to the last workspace command are consumed, and they never reach the
    // frame.
    if (id < XTP_ID_WORKSPACE_MOVEPREVIOUS || id > XTP_ID_WORKSPACE_NEWVERTICAL)
        return 0;
    // Handled even when the action is not available, so the frame gets nothing.
    m_pClient->ExecuteAction(id);
    lResult = 0;
    return 1;
}

// ---- the toolbar control -------------------------------------------------------------------------

CXTPTabPaintManager* CXTPControlTabWorkspace::CControlWorkspace::GetPaintManager() const
{
    return CWorkspace::GetPaintManager();
}

void CXTPControlTabWorkspace::CControlWorkspace::RedrawControl(const RECT* rc, BOOL bAnimate)
{
    // The tabs live on the bar, so the bar redraws.
    if (CXTPCommandBar* bar = m_pControl->GetParent())
        bar->Redraw(rc, bAnimate);
}

int CXTPControlTabWorkspace::CControlWorkspace::GetPosition() const
{
    const CXTPCommandBar* bar = m_pControl->GetParent();
    // The tab strip faces the same way as the bar it sits on. A bar-less control uses the top.
    switch (bar ? bar->GetPosition() : xtpBarTop) {
    case xtpBarBottom: return xtpTabPositionBottom;
    case xtpBarLeft: return xtpTabPositionLeft;
    case xtpBarRight: return xtpTabPositionRight;
    default: return xtpTabPositionTop;
    }
}

CWnd* CXTPControlTabWorkspace::CControlWorkspace::GetHostWindow() const
{
    return m_pControl->GetParent();
}

void CXTPControlTabWorkspace::CControlWorkspace::RequestLayout()
{
    // Dirty makes the next SetRect lay out the tabs even when the rectangle is unchanged.
    m_pControl->m_bDirty = TRUE;
    if (CXTPCommandBar* bar = m_pControl->GetParent())
        bar->RecalcLayout();
    const CRect rc = m_pControl->GetRect();
    RedrawControl(&rc, FALSE);
}

CXTPControlTabWorkspace::CXTPControlTabWorkspace() : m_workspace(this)
{
    // 220 pixels along the bar by default, and the control takes no focus and cannot be moved.
    m_nWidth = 220;
    m_dwFlags = xtpFlagSkipFocus | xtpFlagNoMovable;
}

CXTPControlTabWorkspace::~CXTPControlTabWorkspace()
{
    // Unbinds only when the client is still bound to this control's group.
    if (CXTPTabClientWnd* client = m_workspace.m_pTabClientWnd)
        if (client->m_pControlWorkspace == &m_workspace)
            client->UnbindControlWorkspace();
}

void CXTPControlTabWorkspace::SetRect(int left, int top, int right, int bottom)
{
    const CRect rc(left, top, right, bottom);
    // An unchanged rectangle needs no new layout unless it has been marked dirty.
    if (rc == GetRect() && !m_bDirty)
        return;
    CXTPControlButton::SetRect(left, top, right, bottom);
    m_bDirty = FALSE;
    CXTPCommandBar* bar = GetParent();
    CXTPTabPaintManager* paint = m_workspace.GetPaintManager();
    // The tabs are laid out only when bound and placed on a bar with a window.
    if (!IsBound() || !paint || !bar || !bar->GetSafeHwnd())
        return;
    CClientDC dc(bar);
    paint->RepositionTabControl(&m_workspace, &dc, rc);
}

CSize CXTPControlTabWorkspace::Measure(CDC* dc)
{
    CXTPTabPaintManager* paint = m_workspace.GetPaintManager();
    if (!paint)
        return CXTPControlButton::Measure(dc);
    // The height of the multi-row header, plus 2 when a static frame is drawn.
    const int height = paint->GetAppearanceSet()->GetMultiRowHeaderHeight(&m_workspace) + (paint->m_bStaticFrame ? 2 : 0);
    const CXTPCommandBar* bar = GetParent();
    const int position = bar ? bar->GetPosition() : xtpBarTop;
    // On vertical and popup bars, the two extents are swapped.
    if (position == xtpBarLeft || position == xtpBarRight || position == xtpBarPopup)
        return CSize(height, GetWidth());
    return CSize(GetWidth(), height);
}

void CXTPControlTabWorkspace::Draw(CDC* dc)
{
    CXTPTabPaintManager* paint = m_workspace.GetPaintManager();
    if (!paint) {
        CXTPControlButton::Draw(dc);
        return;
    }
    paint->DrawTabControl(&m_workspace, dc, GetRect());
}

void CXTPControlTabWorkspace::OnClick(BOOL keyboard, CPoint point)
{
    CXTPTabClientWnd* client = m_workspace.m_pTabClientWnd;
    if (!client) {
        CXTPControlButton::OnClick(keyboard, point);
        return;
    }
    // Keyboard activation is ignored. Tabs react only to the pointer.
    if (keyboard)
        return;
    // The press counts as the user's for the client.
    client->m_bUserAction = TRUE;
    client->m_bUserAction2 = TRUE;
    // The press runs the tab drag's loop on the group, a member of this control: a message it
    // dispatches may take the control off its bar (a toolbar reset), and the group must outlive
    // the loop.
    CXTPReferenceHold<CXTPControl> hold(this);
    if (CXTPCommandBar* bar = GetParent())
        m_workspace.OnLButtonDown(bar->GetSafeHwnd(), point);
}

void CXTPControlTabWorkspace::OnMouseMove(CPoint point)
{
    if (!IsBound())
        return;
    if (CXTPCommandBar* bar = GetParent())
        m_workspace.CXTPTabManager::OnMouseMove(bar->GetSafeHwnd(), point);
}

void CXTPControlTabWorkspace::OnRemoved()
{
    CXTPTabClientWnd* client = m_workspace.m_pTabClientWnd;
    if (client && client->m_pControlWorkspace == &m_workspace)
        client->UnbindControlWorkspace();
}

INT_PTR CXTPControlTabWorkspace::OnToolHitTest(CPoint point, tagTOOLINFOW* toolInfo) const
{
    const CXTPTabPaintManager* paint = m_workspace.GetPaintManager();
    if (!IsBound() || !paint)
        return -1;
    // The tooltip id is the tab's index. No tab under the point gives 0.
    CXTPTabManagerItem* item = m_workspace.HitTest(point);
    // Behaviour 0 shows no tooltips. Behaviour 2 shows one only when the tab is shorter than its
    // content.
    if (!item || paint->m_toolBehaviour == 0)
        return 0;
    if (paint->m_toolBehaviour == 2 && item->GetLength() >= item->GetContentLength())
        return 0;
    const CString tip = m_workspace.GetItemTooltip(item);
    if (tip.IsEmpty())
        return 0;
    const CXTPCommandBar* bar = GetParent();
    if (toolInfo)
        CXTPToolTipContext::SetToolInfo(toolInfo, bar ? bar->GetSafeHwnd() : nullptr,
                                        static_cast<UINT_PTR>(item->GetIndex()), item->GetRect(), tip);
    return item->GetIndex();
}

CXTPControl* CXTPControlTabWorkspace::Clone(BOOL recursive)
{
    // A new object of the same class, via runtime creation, filled by CopyFrom.
    auto* copy = static_cast<CXTPControlTabWorkspace*>(CreateObject());
    copy->CopyFrom(this, recursive);
    return copy;
}
