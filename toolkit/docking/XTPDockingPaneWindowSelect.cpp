/*
 * Shows a modal popup, centred on the docking manager's frame, that lists the manager's enabled
 * panes and, unless the client area is hidden, the frame's MDI children (or the frame itself when
 * it is not an MDI frame), and activates the entry the user picks. DoModal creates the popup and
 * calls Reposition, which rebuilds m_items and m_columns, picks the starting selection from
 * m_nMode and the Shift key, and sizes and shows the window. DoModal then disables the frame,
 * takes focus and capture and runs the modal loop. WindowProc hands keys and mouse to handlers
 * that move m_pSelected through Select and end the loop through EndModal with 1 for a choice or 2
 * for a cancel. Afterwards DoModal restores capture, frame and activation, and shows the chosen
 * pane or MDI-activates the chosen child, checking the manager's alive token before touching it.
 */
#include "toolkit/docking/XTPDockingPaneWindowSelect.h"

#include "framework/ScopeGuard.h"
#include "framework/window/Document.h"
#include "framework/window/DocTemplate.h"
#include "framework/window/MdiFrame.h"
#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPanePaintManager.h"
#include "toolkit/docking/XTPTabPaintManager.h"
#include "toolkit/foundation/XTPOsVersion.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPResourceManager.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CXTPDockingPaneWindowSelect, CMiniFrameWnd)

namespace {
// Column c starts at x = 9 + 175 * c; items are 163 wide, which leaves a 12-pixel gap before the
// next column (column 1 spans 184 to 347).
constexpr int SelectorFirstColumnX = 9;
constexpr int SelectorColumnStep = 175;
constexpr int SelectorItemWidth = 163;
// Only document windows wrap after this many rows; panes use one column, or two when the client is
// hidden.
constexpr int SelectorWindowsPerColumn = 15;
// Height added below the rows for the details box, which OnPaint draws from 100 to 10 pixels above
// the client bottom.
constexpr int SelectorDetailsHeight = 123;
constexpr wchar_t SelectorClassName[] = L"XTPDockingPaneWindowSelect";

bool SelectorKeyHeld(int key)
{
    return (::GetKeyState(key) & 0x8000) != 0;
}

CSize SelectorIconSize(CXTPDockingPaneManager* manager)
{
    // Each link may be missing, as the manager is once its frame closed (DrawItem passes
    // GetLiveManager); the 16 by 16 fallback keeps layout and icon drawing going then.
    CXTPDockingPanePaintManager* paint = manager ? manager->GetPaintManager() : nullptr;
    CXTPTabPaintManager* tabs = paint ? paint->GetTabPaintManager() : nullptr;
    return tabs ? tabs->m_szIcon : CSize(16, 16);
}

HICON SelectorWindowIcon(HWND wnd)
{
    // Tries the window's small icon, then its big icon, then its class's small icon; null when
    // none is set, and DrawItem then draws no icon.
    auto icon = reinterpret_cast<HICON>(::SendMessageW(wnd, WM_GETICON, ICON_SMALL, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(::SendMessageW(wnd, WM_GETICON, ICON_BIG, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(::GetClassLongPtrW(wnd, GCLP_HICONSM));
    return icon;
}
}    // namespace

CXTPDockingPaneWindowSelect::CXTPDockingPaneWindowSelect()
{
    CXTPResourceManager* resources = GetResourceManager();
    // Header captions: m_strPanes over the pane column, m_strDocuments over the window columns, or
    // alone when there are no panes.
    m_strPanes = resources->LoadString(9461);
    m_strDocuments = resources->LoadString(9462);

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    LOGFONTW font{};
    // The icon-title font is used when the system gives it, else the stock GUI font; both fonts
    // share its face and differ only in weight, bold being used for headers and the details title.
    if (!::SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(font), &font, 0))
        ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    font.lfWeight = FW_NORMAL;
    m_fntNormal.CreateFontIndirect(&font);
    font.lfWeight = FW_BOLD;
    m_fntBold.CreateFontIndirect(&font);

    m_hCursorHand = ::LoadCursorW(nullptr, IDC_HAND);
    // The system hand cursor, or one from the resource manager when the system has none;
    // OnMouseMove shows it over items.
    if (!m_hCursorHand)
        m_hCursorHand = resources->LoadCursor(9973);
    m_hCursorArrow = ::LoadCursorW(nullptr, IDC_ARROW);
}

CXTPDockingPaneWindowSelect::~CXTPDockingPaneWindowSelect()
{
    // PostNcDestroy is empty, so destroying the window leaves this object alive; the destructor
    // destroys a window still open and then drops the pane references.
    if (GetSafeHwnd())
        DestroyWindow();
    ClearItems();
}

void CXTPDockingPaneWindowSelect::ClearItems()
{
    // Each pane item carries the reference taken in Reposition, released here; m_pSelected points
    // into m_items and is reset with it.
    for (auto& item : m_items)
        if (item->pPane)
            item->pPane->InternalRelease();
    m_items.clear();
    m_columns.clear();
    m_pSelected = nullptr;
}

CXTPDockingPaneManager* CXTPDockingPaneWindowSelect::GetLiveManager() const
{
    // Without a token (before DoModal, or from a manager that gives none) the stored pointer comes
    // back as it is; once the token reads false the result is null.
    return m_managerAlive && !*m_managerAlive ? nullptr : m_pManager;
}

CWnd* CXTPDockingPaneWindowSelect::GetFrame() const
{
    CXTPDockingPaneManager* manager = GetLiveManager();
    return manager ? manager->GetSite() : nullptr;
}

BOOL CXTPDockingPaneWindowSelect::DoModal()
{
    // The loop dispatches messages: one may close the frame and end the manager with it, and
    // neither is touched afterwards then.
    m_managerAlive = m_pManager ? m_pManager->GetAliveToken() : nullptr;
    // Without a live manager site that has a window there is nothing to centre on or disable, and
    // DoModal returns FALSE before creating anything.
    CWnd* frame = GetFrame();
    if (!frame || !frame->GetSafeHwnd())
        return FALSE;
    // A mirrored frame gets a mirrored popup, so columns and headers read from the right;
    // OnKeyDown swaps Left and Right to match.
    const bool rtl = (frame->GetExStyle() & WS_EX_LAYOUTRTL) != 0;

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = m_hCursorArrow;
    wc.style = rtl ? 0 : CS_OWNDC | CS_SAVEBITS;
    if (GetOsVersionCache().IsWinXPOrLater())
        wc.style |= CS_DROPSHADOW;
    wc.lpszClassName = SelectorClassName;
    ::RegisterClassExW(&wc);    // fails harmlessly when registered before

    // Created with an empty rectangle: Reposition computes the real size and shows the window with
    // SWP_SHOWWINDOW.
    if (!CreateEx(WS_EX_TOOLWINDOW | (rtl ? WS_EX_LAYOUTRTL : 0), SelectorClassName, L"", WS_POPUP,
                  CRect(0, 0, 0, 0), frame, 0))
        return FALSE;
    // Reposition fails when the manager or its frame is missing; the created window is destroyed
    // so no empty popup stays on screen.
    if (!Reposition()) {
        DestroyWindow();
        return FALSE;
    }

    HWND previousFocus = ::GetFocus();
    HWND self = m_hWnd;
    const HWND frameWnd = frame->GetSafeHwnd();
    ::SetFocus(self);
    ::SetCapture(self);
    // True when the frame was enabled and is disabled here; only then is it enabled again after
    // the loop, so a frame disabled by someone else stays so.
    const bool disabledFrame = frame->IsWindowEnabled();
    if (disabledFrame)
        frame->EnableWindow(FALSE);

    // Closed panes are offered too (choosing one shows it again); one that closes while the loop
    // runs was put away on purpose meanwhile and must stay so.
    std::vector<CXTPDockingPane*> closedBefore;
    for (const auto& item : m_items)
        if (item->kind == itemPane && item->pPane->IsClosed())
            closedBefore.push_back(item->pPane);

    // Cleared so that a result left from an earlier run is not read as a choice when the loop ends
    // another way.
    m_nResult = 0;
    int loop = 0;
    {
        // m_bInLoop is TRUE only around RunModalLoop, so EndModal called outside the loop records
        // the result without ending a loop.
        ScopedValue inLoop(m_bInLoop, TRUE);
        // MFC's RunModalLoop returns -1 when it meets WM_QUIT, and that case is kept from acting
        // on a choice below.
        loop = RunModalLoop(MLF_SHOWONIDLE);
    }
    // Whatever ended the loop (a choice, a cancel, a WM_QUIT passed on to the loop outside),
    // the capture and the frame go back as they were.
    // The frame is enabled and activated before the selector hides: hiding the active window
    // while the frame is still disabled makes the system pass the activation to the next window
    // that can take it, another program's window when one is on the desktop, and the foreground
    // then leaves this program for good (the keys that follow go to that program).
    if (::GetCapture() == self)
        ::ReleaseCapture();
    // Read before the frame is activated and the selector hidden, while the selector may still be
    // the active window.
    const bool wasActive = ::GetActiveWindow() == self;
    // Both the manager's alive token and the frame handle are checked: either may be gone after
    // the loop dispatched messages.
    const bool frameLives = GetLiveManager() && ::IsWindow(frameWnd);
    if (disabledFrame && frameLives)
        ::EnableWindow(frameWnd, TRUE);
    if (wasActive && frameLives)
        ::SetActiveWindow(frameWnd);
    if (::IsWindow(self))
        ::ShowWindow(self, SW_HIDE);

    bool focused = false;
    // Acts only on a real choice (EndModal(1)) with an item selected and the frame still there; a
    // cancel, a quit or a lost frame only restores focus.
    if (loop != -1 && m_nResult == 1 && m_pSelected && frameLives) {
        CItem* chosen = m_pSelected;
        if (chosen->kind == itemPane) {
            // The pane may have left the manager while the loop ran.
            CXTPDockingPaneLayout* layout = m_pManager->GetLayout();
            // Set when the chosen pane is still in the layout's pane list; the item's reference
            // keeps the pane object around for this check.
            bool known = false;
            if (layout)
                for (const XTP_DOCKINGPANE_INFO& info : layout->GetPaneList())
                    known = known || info.pPane == chosen->pPane;
            const bool closedMeanwhile =
                chosen->pPane->IsClosed() &&
                std::find(closedBefore.begin(), closedBefore.end(), chosen->pPane) == closedBefore.end();
            if (known && !closedMeanwhile) {
                // focused is set so the focus saved before the loop is not put back over the shown
                // pane.
                m_pManager->ShowPane(chosen->pPane, TRUE);
                focused = true;
            }
        } else if (chosen->kind == itemWindow && ::IsWindow(chosen->hWnd)) {
            // Only a child whose parent is the frame's MDI client is activated; frame items are
            // not acted on, and focus returns to previousFocus.
            HWND client = ::GetParent(chosen->hWnd);
            auto* mdi = dynamic_cast<CMDIFrameWnd*>(frame);
            if (mdi && client && client == mdi->m_hWndMDIClient) {
                ::SendMessageW(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(chosen->hWnd), 0);
                HWND focus = ::GetFocus();
                // Focus is moved only when the MDI activation left it outside the chosen child, so
                // a control inside the child keeps it.
                if (!focus || (focus != chosen->hWnd && !::IsChild(chosen->hWnd, focus)))
                    ::SetFocus(chosen->hWnd);
                focused = true;
            }
        }
    }
    if (!focused && previousFocus && ::IsWindow(previousFocus))
        ::SetFocus(previousFocus);

    // Destroyed only after the choice is acted on; the object itself survives, PostNcDestroy being
    // empty.
    if (::IsWindow(self))
        DestroyWindow();
    // TRUE means the selector was shown, whatever was chosen; the choice itself is not returned.
    return TRUE;
}

void CXTPDockingPaneWindowSelect::EndModal(int result)
{
    // Stored whether or not a loop runs; EndModalLoop is called only while RunModalLoop is active.
    m_nResult = result;
    if (m_bInLoop)
        EndModalLoop(result);
}

BOOL CXTPDockingPaneWindowSelect::Reposition()
{
    // Every call rebuilds the lists from scratch, dropping old pane references first.
    ClearItems();
    if (!m_pManager || !GetFrame())
        return FALSE;
    CWnd* frame = GetFrame();
    const bool shift = SelectorKeyHeld(VK_SHIFT);

    {
        // Row height is the height of a space in the normal font or the icon height, whichever is
        // larger, plus 4: a 15-pixel font with 16-pixel icons gives 20.
        HDC dc = ::GetDC(m_hWnd);
        HGDIOBJ old = ::SelectObject(dc, m_fntNormal.GetSafeHandle());
        SIZE space{};
        ::GetTextExtentPoint32W(dc, L" ", 1, &space);
        ::SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
        m_nItemHeight = std::max<int>(space.cy, SelectorIconSize(m_pManager).cy) + 4;
    }
    const int h = m_nItemHeight;

    // Appends an item at the given grid cell and records it in m_columns. With h = 20, column 1,
    // row 2 gives x = 9 + 175 = 184, y = 20 + 13 + 2 * 21 = 75 and the rectangle (184, 75, 347,
    // 95).
    auto addItem = [&](int kind, int column, int row) {
        auto item = std::make_unique<CItem>();
        item->kind = kind;
        item->nIndex = static_cast<int>(m_items.size());
        item->nColumn = column;
        item->nRow = row;
        const int x = SelectorFirstColumnX + column * SelectorColumnStep;
        const int y = h + 13 + row * (h + 1);
        item->rc = CRect(x, y, x + SelectorItemWidth, y + h);
        m_items.push_back(std::move(item));
        // A column entry is started when the item's column has none yet; otherwise the last
        // entry's nLast moves to this item. Columns are filled in order, so each entry covers
        // consecutive indexes.
        if (m_columns.empty() || m_columns.back().nFirst > m_items.back()->nIndex ||
            static_cast<int>(m_columns.size()) <= column)
            m_columns.push_back(CColumn{m_items.back()->nIndex, m_items.back()->nIndex});
        else
            m_columns.back().nLast = m_items.back()->nIndex;
        return m_items.back().get();
    };

    // Panes.
    std::vector<CXTPDockingPane*> panes;
    if (CXTPDockingPaneLayout* layout = m_pManager->GetLayout())
        for (const XTP_DOCKINGPANE_INFO& info : layout->GetPaneList())
            if (info.pPane && (info.pPane->GetEnabledState() & 1))
                panes.push_back(info.pPane);
    const int paneTotal = static_cast<int>(panes.size());
    const bool twoPaneColumns = m_pManager->IsClientHidden();
    int column = 0;
    int row = 0;
    for (CXTPDockingPane* pane : panes) {
        // With the client hidden the panes split over two columns, the first holding paneTotal / 2
        // + 1 of them: five panes give rows 0 to 2 in column 0 and rows 0 to 1 in column 1.
        if (twoPaneColumns && row > paneTotal / 2) {
            ++column;
            row = 0;
        }
        CItem* item = addItem(itemPane, column, row++);
        item->pPane = pane;
        pane->InternalAddRef();
        // The active pane starts selected; mode 1 steps away from it below, and mode 0 may replace
        // it with a document.
        if (pane == m_pManager->GetActivePane())
            m_pSelected = item;
    }
    m_nPaneCount = paneTotal;

    // Mode 1 cycles through panes only, from the active pane to the next one, or the previous with
    // Shift, wrapping: with four panes and the active one at index 3 the selection becomes 0, or 2
    // with Shift. Pane items come first, so nIndex is the pane's position. Without panes the
    // selector falls back to mode 0.
    if (m_nMode == 1) {
        if (paneTotal == 0) {
            m_nMode = 0;
        } else if (!m_pSelected) {
            m_pSelected = m_items[shift ? paneTotal - 1 : 0].get();
        } else {
            const int at = m_pSelected->nIndex;
            m_pSelected = m_items[(at + (shift ? paneTotal - 1 : 1)) % paneTotal].get();
        }
    }

    // Documents.
    m_nFirstWindow = static_cast<int>(m_items.size());
    if (!m_pManager->IsClientHidden()) {
        if (paneTotal > 0) {
            ++column;
            row = 0;
        }
        auto* mdi = dynamic_cast<CMDIFrameWnd*>(frame);
        CMDIChildWnd* active = mdi ? mdi->MDIGetActive() : nullptr;
        if (mdi) {
            if (active) {
                // Walks from the active MDI child to the siblings below it in z-order, skipping
                // hidden or disabled ones, so the active child is the first window item.
                for (HWND wnd = active->GetSafeHwnd(); wnd; wnd = ::GetWindow(wnd, GW_HWNDNEXT)) {
                    if (!::IsWindowVisible(wnd) || !::IsWindowEnabled(wnd))
                        continue;
                    if (row == SelectorWindowsPerColumn) {
                        ++column;
                        row = 0;
                    }
                    CItem* item = addItem(itemWindow, column, row++);
                    item->hWnd = wnd;
                    if (m_nMode == 0 && wnd == active->GetSafeHwnd())
                        m_pSelected = item;
                }
            }
        } else {
            // A frame that is not MDI is listed as a single item; it is selected only when no pane
            // was.
            CItem* item = addItem(itemFrame, column, row++);
            item->hWnd = frame->GetSafeHwnd();
            if (!m_pSelected)
                m_pSelected = item;
        }
    }
    const int windowCount = static_cast<int>(m_items.size()) - m_nFirstWindow;
    // In mode 0 with at least two windows the selection moves off the active child: to the next
    // window item, or with Shift to the last, so one Ctrl+Tab lands on another document.
    if (m_nMode == 0 && windowCount >= 2)
        m_pSelected = shift ? m_items.back().get() : m_items[m_nFirstWindow + 1].get();

    int rows = 0;
    for (const CColumn& c : m_columns)
        rows = std::max(rows, c.nLast - c.nFirst + 1);
    // At least two column widths: one column gives 2 * 175 + 4 = 354 pixels, three give 529.
    const int width = std::max<int>(2, static_cast<int>(m_columns.size())) * SelectorColumnStep + 4;
    // Header band, rows and details area: h = 20 with 5 rows gives 20 + 21 * 5 + 123 = 248.
    const int height = h + (h + 1) * rows + SelectorDetailsHeight;
    CRect frameRect;
    frame->GetWindowRect(&frameRect);
    // Centred on the frame's window rectangle in screen coordinates, then placed topmost and shown
    // without taking activation.
    const int left = frameRect.left + (frameRect.Width() - width) / 2;
    const int top = frameRect.top + (frameRect.Height() - height) / 2;
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, left, top, width, height,
                   SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    return TRUE;
}

CString CXTPDockingPaneWindowSelect::GetItemText(const CItem* item) const
{
    if (!item)
        return CString();
    if (item->kind == itemPane)
        return item->pPane ? item->pPane->GetTitle() : CString();
    // A window with a permanent MFC frame object and an active document shows the document's
    // title; any other window shows its window text.
    auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(item->hWnd));
    if (CDocument* doc = frame ? frame->GetActiveDocument() : nullptr)
        return doc->GetTitle();
    const int length = ::GetWindowTextLengthW(item->hWnd);
    // One extra character for the terminator; a window without text gives length 0 and an empty
    // string.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    ::GetWindowTextW(item->hWnd, text.data(), length + 1);
    return CString(text.c_str());
}

CString CXTPDockingPaneWindowSelect::GetItemDescription(const CItem* item) const
{
    // Panes have no description; windows show the file type name from their document's template,
    // and nothing without a document.
    if (!item || item->kind == itemPane)
        return CString();
    auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(item->hWnd));
    CDocument* doc = frame ? frame->GetActiveDocument() : nullptr;
    CString name;
    if (doc && doc->GetDocTemplate())
        doc->GetDocTemplate()->GetDocString(name, CDocTemplate::regFileTypeName);
    return name;
}

CString CXTPDockingPaneWindowSelect::GetItemPath(const CItem* item) const
{
    // The document's full path for windows with a document; empty for panes and other windows.
    if (!item || item->kind == itemPane)
        return CString();
    auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(item->hWnd));
    CDocument* doc = frame ? frame->GetActiveDocument() : nullptr;
    return doc ? doc->GetPathName() : CString();
}

void CXTPDockingPaneWindowSelect::Select(CItem* item)
{
    // Repaints only on a change, without erasing, since OnPaint covers the whole client area.
    if (item == m_pSelected)
        return;
    m_pSelected = item;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

CXTPDockingPaneWindowSelect::CItem* CXTPDockingPaneWindowSelect::HitTest(CPoint pt) const
{
    for (const auto& item : m_items)
        if (::PtInRect(&item->rc, pt))
            return item.get();
    return nullptr;
}

void CXTPDockingPaneWindowSelect::OnKeyDown(UINT key)
{
    const int count = static_cast<int>(m_items.size());
    const bool shift = SelectorKeyHeld(VK_SHIFT);
    // In a mirrored popup Left and Right are swapped so the selection moves the way the arrow
    // points on screen.
    if (GetExStyle() & WS_EX_LAYOUTRTL) {
        if (key == VK_LEFT)
            key = VK_RIGHT;
        else if (key == VK_RIGHT)
            key = VK_LEFT;
    }
    switch (key) {
    case VK_TAB: {
        if (count == 0)
            return;
        // Without a selection Tab starts at the first item, Shift+Tab at the last.
        if (!m_pSelected) {
            Select(m_items[shift ? count - 1 : 0].get());
            return;
        }
        // Tab stays within its group: the panes or the windows.
        const bool pane = m_pSelected->nIndex < m_nFirstWindow;
        // With three panes and four windows (m_nFirstWindow 3, count 7), Tab from index 6 gives 3
        // + (3 + 1) % 4 = 3, and Shift+Tab from index 3 gives 3 + (0 + 3) % 4 = 6.
        const int first = pane ? 0 : m_nFirstWindow;
        const int size = pane ? m_nFirstWindow : count - m_nFirstWindow;
        const int at = m_pSelected->nIndex - first;
        Select(m_items[first + (at + (shift ? size - 1 : 1)) % size].get());
        return;
    }
    // Up and Down walk all items in order across both groups, wrapping at either end.
    case VK_UP:
    case VK_DOWN:
        if (count == 0)
            return;
        if (!m_pSelected)
            Select(m_items[key == VK_UP ? count - 1 : 0].get());
        else
            Select(m_items[(m_pSelected->nIndex + (key == VK_UP ? count - 1 : 1)) % count].get());
        return;
    case VK_LEFT:
    case VK_RIGHT: {
        const int columns = static_cast<int>(m_columns.size());
        if (columns < 2 || !m_pSelected)
            return;
        // Left and Right jump to the same row of the neighbouring column, wrapping; a shorter
        // column clamps to its last item, so row 4 into a column of three items picks its third.
        const CColumn& to = m_columns[(m_pSelected->nColumn + (key == VK_LEFT ? columns - 1 : 1)) % columns];
        Select(m_items[std::min(to.nFirst + m_pSelected->nRow, to.nLast)].get());
        return;
    }
    // Shift alone is ignored so that Shift+Tab can follow without ending the selector.
    case VK_SHIFT:
        return;
    // Any other key ends the loop as a choice of the current selection.
    default:
        EndModal(1);
        return;
    }
}

void CXTPDockingPaneWindowSelect::OnLButtonDown(CPoint pt)
{
    CRect client;
    GetClientRect(&client);
    // With the capture held, clicks outside the popup arrive here with points outside the client
    // area, and they cancel.
    if (!client.PtInRect(pt)) {
        EndModal(2);
        return;
    }
    // A press only selects; the release over an item chooses it.
    if (CItem* item = HitTest(pt))
        Select(item);
}

void CXTPDockingPaneWindowSelect::OnLButtonUp(CPoint pt)
{
    if (CItem* item = HitTest(pt)) {
        Select(item);
        EndModal(1);
    }
}

void CXTPDockingPaneWindowSelect::OnMouseMove(CPoint pt)
{
    ::SetCursor(HitTest(pt) ? m_hCursorHand : m_hCursorArrow);
}

void CXTPDockingPaneWindowSelect::DrawItem(HDC dc, const CItem* item)
{
    CRect rc(item->rc);
    // The selected item gets a filled background and a frame in two of the manager's colours.
    if (item == m_pSelected) {
        HBRUSH fill = ::CreateSolidBrush(ManagerColour(31));
        ::FillRect(dc, &rc, fill);
        ::DeleteObject(fill);
        HBRUSH frame = ::CreateSolidBrush(ManagerColour(32));
        ::FrameRect(dc, &rc, frame);
        ::DeleteObject(frame);
    }
    const CSize icon = SelectorIconSize(GetLiveManager());
    // The icon is centred vertically, 2 pixels in from the left; the text starts 5 pixels after
    // the icon.
    const int iconY = rc.top + (rc.Height() - icon.cy) / 2;
    if (item->kind == itemPane) {
        if (CXTPImageManagerIcon* image = item->pPane ? item->pPane->GetIcon(icon.cx) : nullptr)
            image->Draw(dc, rc.left + 2, iconY, image->GetNormalImage(), icon.cx, icon.cy);
    } else if (HICON handle = SelectorWindowIcon(item->hWnd)) {
        ::DrawIconEx(dc, rc.left + 2, iconY, handle, icon.cx, icon.cy, 0, nullptr, DI_NORMAL);
    }
    CRect text(rc.left + icon.cx + 5, rc.top, rc.right, rc.bottom);
    CString label = GetItemText(item);
    ::DrawTextW(dc, label, label.GetLength(), &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void CXTPDockingPaneWindowSelect::OnPaint()
{
    PAINTSTRUCT ps{};
    HDC target = ::BeginPaint(m_hWnd, &ps);
    CRect client;
    GetClientRect(&client);
    // Drawn off screen first: the list flickers otherwise on every selection change.
    HDC dc = ::CreateCompatibleDC(target);
    // Each side is at least 1 pixel, so a bitmap is made even for an empty client area.
    HBITMAP bitmap = ::CreateCompatibleBitmap(target, std::max<int>(1, client.Width()), std::max<int>(1, client.Height()));
    HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
    ::SetLayout(dc, ::GetLayout(target));

    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    HBRUSH frameBrush = ::CreateSolidBrush(ManagerColour(32));
    ::FrameRect(dc, &client, frameBrush);
    ::SetBkMode(dc, TRANSPARENT);

    const int h = m_nItemHeight;
    HGDIOBJ oldFont = ::SelectObject(dc, m_fntBold.GetSafeHandle());
    ::SetTextColor(dc, ManagerColour(18));
    const UINT headerFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    // Without panes only the documents header is drawn, across two columns; otherwise the panes
    // header sits over column 0 and the documents header over column 1, the latter only when
    // window items exist.
    if (m_nPaneCount == 0) {
        CRect strip(9, 0, 335, h + 12);
        ::DrawTextW(dc, m_strDocuments, m_strDocuments.GetLength(), &strip, headerFormat);
    } else {
        CRect strip(9, 0, 172, h + 12);
        ::DrawTextW(dc, m_strPanes, m_strPanes.GetLength(), &strip, headerFormat);
        if (static_cast<int>(m_items.size()) > m_nFirstWindow) {
            CRect documents(185, 0, 348, h + 12);
            ::DrawTextW(dc, m_strDocuments, m_strDocuments.GetLength(), &documents, headerFormat);
        }
    }

    ::SelectObject(dc, m_fntNormal.GetSafeHandle());
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    for (const auto& item : m_items)
        DrawItem(dc, item.get());

    CRect details(11, client.bottom - 100, client.right - 11, client.bottom - 10);
    ::FrameRect(dc, &details, frameBrush);
    if (m_pSelected) {
        CRect inner(details);
        inner.DeflateRect(15, 13);
        // The inner box is split into three equal lines: title in bold, description, then the path
        // with its middle elided when too long.
        const int third = inner.Height() / 3;
        CRect line(inner.left, inner.top, inner.right, inner.top + third);
        ::SelectObject(dc, m_fntBold.GetSafeHandle());
        CString text = GetItemText(m_pSelected);
        ::DrawTextW(dc, text, text.GetLength(), &line, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        ::SelectObject(dc, m_fntNormal.GetSafeHandle());
        line.OffsetRect(0, third);
        text = GetItemDescription(m_pSelected);
        ::DrawTextW(dc, text, text.GetLength(), &line, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        line.OffsetRect(0, third);
        text = GetItemPath(m_pSelected);
        ::DrawTextW(dc, text, text.GetLength(), &line, DT_PATH_ELLIPSIS | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    ::DeleteObject(frameBrush);
    ::SelectObject(dc, oldFont);

    ::BitBlt(target, 0, 0, client.Width(), client.Height(), dc, 0, 0, SRCCOPY);
    ::SelectObject(dc, oldBitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::EndPaint(m_hWnd, &ps);
}

LRESULT CXTPDockingPaneWindowSelect::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Coordinates are read as signed shorts, so points left of or above the popup, which arrive
    // while it holds the capture, stay negative and fall outside the client area.
    const CPoint pt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    if (!GetLiveManager()) {
        // The frame closed, and its manager with it, while the selector stayed open over the
        // top-level window: nothing is left to choose, so the selector ends as cancelled at the
        // first message it gets, and keys and clicks choose nothing after that.
        if (m_bInLoop && ContinueModal())
            EndModal(2);
        switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            return 0;
        default:
            break;
        }
    }
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 0;
    // No erase: OnPaint fills the whole client area from its buffer, and erasing first would
    // flicker.
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PRINTCLIENT:
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        OnKeyDown(static_cast<UINT>(wParam));
        return 0;
    // Releasing any key while Ctrl is up chooses the current selection; this is how letting go of
    // Ctrl after Ctrl+Tab ends the selector.
    case WM_KEYUP:
        if (!SelectorKeyHeld(VK_CONTROL))
            EndModal(1);
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(pt);
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(pt);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(pt);
        return 0;
    case WM_FLOATSTATUS:
        // The selector disables its frame for its loop: it must not be disabled along with it.
        return 0;
    case WM_SYSCOMMAND:
        // An Alt released inside the selector would start menu mode on a window without menus.
        if ((wParam & 0xFFF0) == SC_KEYMENU)
            return 0;
        break;
    case WM_SETCURSOR:
        return TRUE;    // WM_MOUSEMOVE picks the cursor (the capture keeps it ours)
    // Losing focus or capture cancels; ContinueModal keeps a loop that is already ending from
    // being ended again.
    case WM_KILLFOCUS:
    case WM_CAPTURECHANGED:
        if (m_bInLoop && ContinueModal())
            EndModal(2);
        break;
    default:
        break;
    }
    return CMiniFrameWnd::WindowProc(message, wParam, lParam);
}
