// Control bars, the status bar, the toolbar, the rebar and the dialog bar.

#include "framework/window/ControlBar.h"

#include "framework/ResourceHandle.h"
#include "framework/window/Dc.h"
#include "framework/window/WinApp.h"

#include <algorithm>

namespace {

// Width of one border line of the CBRS_BORDER_ bits.
int BorderLine(DWORD dwStyle)
{
    // A CBRS_BORDER_3D edge is two pixels (a shadow line, then a highlight line) and a flat edge
    // is one shadow line; EraseNonClient paints exactly these widths.
    return (dwStyle & CBRS_BORDER_3D) ? 2 : 1;
}

// Returns the thickness of each CBRS_ border as a CRect of four insets, not as a rectangle; for
// example, CBRS_BORDER_TOP | CBRS_BORDER_BOTTOM | CBRS_BORDER_3D gives (0, 2, 0, 2).
// CalcFixedLayout, CalcInsideRect and OnNcCalcSizeMsg all take their border sizes from here, so
// they agree on how much of the window the borders use.
CRect BorderInsets(DWORD dwStyle)
{
    const int line = BorderLine(dwStyle);
    return CRect((dwStyle & CBRS_BORDER_LEFT) ? line : 0, (dwStyle & CBRS_BORDER_TOP) ? line : 0,
                 (dwStyle & CBRS_BORDER_RIGHT) ? line : 0, (dwStyle & CBRS_BORDER_BOTTOM) ? line : 0);
}

} // namespace

// ---- CControlBar ------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_MESSAGE(WM_NCCALCSIZE, OnNcCalcSizeMsg)
    ON_MESSAGE(WM_NCPAINT, OnNcPaintMsg)
END_MESSAGE_MAP()

CControlBar::~CControlBar() = default;

BOOL CControlBar::PreCreateWindow(CREATESTRUCTW& cs)
{
    // Bars share the frame's client area with sibling windows; clipping siblings keeps a bar's
    // painting out of any sibling it overlaps.
    cs.style |= WS_CLIPSIBLINGS;
    return CWnd::PreCreateWindow(cs);
}

void CControlBar::PostNcDestroy()
{
    // Runs after the window's last message. With m_bAutoDelete set the object frees itself, so no
    // caller may use the pointer once the window is destroyed.
    if (m_bAutoDelete)
        AfxDeleteObject(this);
}

void CControlBar::AttachToFrame(CWnd* pParentWnd)
{
    // Only the permanent object of the parent's handle can report a CFrameWnd runtime class, so it
    // is looked up before IsKindOf is asked.
    CWnd* pParent = pParentWnd ? CWnd::FromHandlePermanent(pParentWnd->m_hWnd) : nullptr;
    // A parent that is not a frame leaves m_pDockSite null. No frame layout then places the bar,
    // and GetDockingFrame falls back to GetParentFrame.
    if (pParent && pParent->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
        m_pDockSite = static_cast<CFrameWnd*>(pParent);
        m_pDockSite->AddControlBar(this);
        // The layout is delayed rather than run at once, so the new bar gets its strip when the
        // frame next lays itself out.
        m_pDockSite->DelayRecalcLayout();
    }
}

int CControlBar::OnCreate(LPCREATESTRUCTW lpcs)
{
    return CWnd::OnCreate(lpcs);
}

void CControlBar::OnDestroy()
{
    // The bar is taken off the frame's list before its window goes, so later layouts do not walk a
    // destroyed bar. Clearing the pointer stops a second removal.
    if (m_pDockSite) {
        m_pDockSite->RemoveControlBar(this);
        m_pDockSite = nullptr;
    }
    CWnd::OnDestroy();
}

void CControlBar::SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom)
{
    // These are padding inside the CBRS_ borders, counted by CalcFixedLayout and CalcInsideRect.
    // Setting them does not lay the frame out again; the next layout picks them up.
    m_cxLeftBorder = cxLeft;
    m_cyTopBorder = cyTop;
    m_cxRightBorder = cxRight;
    m_cyBottomBorder = cyBottom;
}

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // The fixed size is the borders plus the padding. For example, a flat top border with
    // SetBorders(2, 2, 2, 2) gives cx = 0 + 0 + 2 + 2 = 4 and cy = 1 + 0 + 2 + 2 = 5.
    const CRect insets = BorderInsets(m_dwStyle);
    CSize size(insets.left + insets.right + m_cxLeftBorder + m_cxRightBorder,
               insets.top + insets.bottom + m_cyTopBorder + m_cyBottomBorder);
    // A stretched bar asks for 32767 along its length; OnSizeParent clamps that to the room the
    // frame has left.
    if (bStretch) {
        if (bHorz)
            size.cx = 32767;
        else
            size.cy = 32767;
    }
    return size;
}

void CControlBar::CalcInsideRect(CRect& rect, BOOL bHorz) const
{
    (void)bHorz;
    // Takes off the same amounts that CalcFixedLayout adds, whatever the orientation; bHorz is not
    // used.
    const CRect insets = BorderInsets(m_dwStyle);
    rect.left += insets.left + m_cxLeftBorder;
    rect.top += insets.top + m_cyTopBorder;
    rect.right -= insets.right + m_cxRightBorder;
    rect.bottom -= insets.bottom + m_cyBottomBorder;
}

void CControlBar::SetBarStyle(DWORD dwStyle)
{
    const DWORD dwOld = m_dwStyle;
    // Only the CBRS_ALL bits are kept. OnBarStyleChange is called only when they actually differ,
    // so setting the same style twice does nothing.
    m_dwStyle = dwStyle & CBRS_ALL;
    if (dwOld != m_dwStyle)
        OnBarStyleChange(dwOld, m_dwStyle);
}

// SWP_FRAMECHANGED makes the system ask for the non-client size again, so OnNcCalcSizeMsg applies
// the new insets. A bar with no dock site only gets this frame change and no frame layout.
void CControlBar::OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle)
{
    // Other borders mean another non-client area; another alignment another place in the frame.
    if ((dwOldStyle ^ dwNewStyle) & (CBRS_BORDER_ANY | CBRS_BORDER_3D))
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (m_pDockSite && ((dwOldStyle ^ dwNewStyle) & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY | CBRS_BORDER_3D)))
        m_pDockSite->DelayRecalcLayout();
}

BOOL CControlBar::IsVisible() const
{
    // A pending hide wins over everything. A pending show counts as visible before ShowWindow has
    // run, so layout code sees the state the bar is about to reach.
    if (m_nStateFlags & delayHide)
        return FALSE;
    return (m_nStateFlags & delayShow) || (GetStyle() & WS_VISIBLE);
}

CFrameWnd* CControlBar::GetDockingFrame() const
{
    return m_pDockSite ? m_pDockSite : GetParentFrame();
}

void CControlBar::DelayShow(BOOL bShow)
{
    // Both flags are cleared first, so the last call wins. A flag is set only when the request
    // differs from the current WS_VISIBLE state, so showing a bar that is already visible leaves
    // nothing pending. OnSizeParent or OnIdleUpdateCmdUI, whichever runs first, carries the
    // pending state out.
    m_nStateFlags &= ~(delayHide | delayShow);
    const BOOL visible = (GetStyle() & WS_VISIBLE) != 0;
    if (bShow && !visible)
        m_nStateFlags |= delayShow;
    else if (!bShow && visible)
        m_nStateFlags |= delayHide;
}

LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    // Each bar cuts its strip from lpLayout->rect and shrinks that rect for the bars laid out
    // after it.
    auto* lpLayout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    // A show or hide still pending takes effect with this layout.
    if (m_nStateFlags & (delayHide | delayShow)) {
        // The pending state is carried out before the visibility test below, so a bar shown here
        // also takes its strip in this same layout. SW_SHOWNA shows the bar without activating it.
        const BOOL show = (m_nStateFlags & delayShow) != 0;
        m_nStateFlags &= ~(delayHide | delayShow);
        ::ShowWindow(m_hWnd, show ? SW_SHOWNA : SW_HIDE);
    }
    const DWORD dwStyle = m_dwStyle;
    // A hidden bar, or one with no CBRS_ALIGN_ bits, takes no room from the frame.
    if (!(GetStyle() & WS_VISIBLE) || !(dwStyle & CBRS_ALIGN_ANY))
        return 0;
    CRect rect(lpLayout->rect);
    const CSize sizeAvail(rect.Width(), rect.Height());
    const BOOL bHorz = (dwStyle & CBRS_ORIENT_HORZ) != 0;
    CSize size = CalcFixedLayout(lpLayout->bStretch, bHorz);
    // Clamps the wanted size to the room left. For example, with 800x600 available, a stretched
    // horizontal toolbar asking (32767, 28) gets (800, 28).
    size.cx = std::max(0L, std::min(size.cx, sizeAvail.cx));
    size.cy = std::max(0L, std::min(size.cy, sizeAvail.cy));
    if (bHorz) {
        // For horizontal bars the heights add up and the width is the widest bar's; vertical bars
        // mirror this with widths.
        lpLayout->sizeTotal.cy += size.cy;
        lpLayout->sizeTotal.cx = std::max(lpLayout->sizeTotal.cx, size.cx);
        // A top bar keeps rect.top and pushes the remaining area down. A bottom bar moves to the
        // bottom of it: with rect (0, 0, 800, 600), a 22-pixel status bar gets top 578, and the
        // remaining rect's bottom becomes 578.
        if (dwStyle & CBRS_ALIGN_TOP) {
            lpLayout->rect.top += size.cy;
        } else {
            rect.top = rect.bottom - size.cy;
            lpLayout->rect.bottom -= size.cy;
        }
    } else {
        lpLayout->sizeTotal.cx += size.cx;
        lpLayout->sizeTotal.cy = std::max(lpLayout->sizeTotal.cy, size.cy);
        // Same as above with left and right: a left bar keeps rect.left, and a right bar is placed
        // at rect.right - size.cx.
        if (dwStyle & CBRS_ALIGN_LEFT) {
            lpLayout->rect.left += size.cx;
        } else {
            rect.left = rect.right - size.cx;
            lpLayout->rect.right -= size.cx;
        }
    }
    rect.right = rect.left + size.cx;
    rect.bottom = rect.top + size.cy;
    // Without a deferred-position handle the pass only measures: the totals and the remaining rect
    // change, but the bar is not moved.
    if (lpLayout->hDWP)
        AfxRepositionWindow(lpLayout, m_hWnd, &rect);
    return 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    // Outside a layout pass, carrying out a pending show or hide needs a new layout right away, so
    // the frame's strip opens or closes.
    if (m_nStateFlags & (delayHide | delayShow)) {
        const BOOL show = (m_nStateFlags & delayShow) != 0;
        m_nStateFlags &= ~(delayHide | delayShow);
        ::ShowWindow(m_hWnd, show ? SW_SHOWNA : SW_HIDE);
        if (CFrameWnd* pFrame = GetDockingFrame())
            pFrame->RecalcLayout();
    }
    if (!(GetStyle() & WS_VISIBLE))
        return 0;
    // The commands go to the owner if it is a permanent frame object, otherwise to the parent
    // frame. Either way they go through that frame's GetActiveFrame. wParam carries the
    // disable-if-no-handler flag.
    CWnd* pOwner = GetOwner();
    CWnd* pOwnerPerm = pOwner ? CWnd::FromHandlePermanent(pOwner->m_hWnd) : nullptr;
    CFrameWnd* pTarget = (pOwnerPerm && pOwnerPerm->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
                             ? static_cast<CFrameWnd*>(pOwnerPerm)
                             : GetParentFrame();
    if (pTarget)
        OnUpdateCmdUI(pTarget->GetActiveFrame(), static_cast<BOOL>(wParam));
    return 0;
}

LRESULT CControlBar::OnNcCalcSizeMsg(WPARAM wParam, LPARAM lParam)
{
    // Default lets the control's class compute its own non-client area first. The CBRS_ insets are
    // then taken from the client rect: with wParam TRUE that is rgrc[0] of NCCALCSIZE_PARAMS,
    // otherwise lParam is a plain RECT.
    const LRESULT result = Default();
    RECT* rect = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
    const CRect insets = BorderInsets(m_dwStyle);
    rect->left += insets.left;
    rect->top += insets.top;
    // The max keeps the client rect from turning inside out. For example, a 3-pixel-tall bar with
    // 3D top and bottom borders ends with an empty client rect, not a negative one.
    rect->right = std::max(rect->left, rect->right - insets.right);
    rect->bottom = std::max(rect->top, rect->bottom - insets.bottom);
    return result;
}

LRESULT CControlBar::OnNcPaintMsg(WPARAM, LPARAM)
{
    // The control paints its own frame first, and the CBRS_ border lines are drawn over it.
    Default();
    EraseNonClient();
    return 0;
}

void CControlBar::EraseNonClient()
{
    // The window DC covers the non-client area. Offsetting the window rect to (0, 0) gives
    // coordinates relative to that DC.
    HDC hdc = ::GetWindowDC(m_hWnd);
    if (!hdc)
        return;
    RECT window;
    ::GetWindowRect(m_hWnd, &window);
    ::OffsetRect(&window, -window.left, -window.top);
    const int line = BorderLine(m_dwStyle);
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    // Each fill makes its own brush and deletes it straight away, so no GDI object outlives the
    // call.
    auto fill = [&](int l, int t, int r, int b, COLORREF colour) {
        HBRUSH brush = ::CreateSolidBrush(colour);
        RECT rect = {l, t, r, b};
        ::FillRect(hdc, &rect, brush);
        ::DeleteObject(brush);
    };
    // Each edge is painted as wide as BorderInsets reserved. With 3D borders the top uses row 0
    // for shadow and row 1 for highlight, and the bottom uses h-2 for shadow and h-1 for
    // highlight. A flat bottom border is only the shadow row h-1.
    const int w = window.right, h = window.bottom;
    if (m_dwStyle & CBRS_BORDER_TOP) {
        fill(0, 0, w, 1, shadow);
        if (line == 2)
            fill(0, 1, w, 2, light);
    }
    if (m_dwStyle & CBRS_BORDER_BOTTOM) {
        fill(0, h - line, w, h - line + 1, shadow);
        if (line == 2)
            fill(0, h - 1, w, h, light);
    }
    if (m_dwStyle & CBRS_BORDER_LEFT) {
        fill(0, 0, 1, h, shadow);
        if (line == 2)
            fill(1, 0, 2, h, light);
    }
    if (m_dwStyle & CBRS_BORDER_RIGHT) {
        fill(w - line, 0, w - line + 1, h, shadow);
        if (line == 2)
            fill(w - 1, 0, w, h, light);
    }
    ::ReleaseDC(m_hWnd, hdc);
}

BOOL CControlBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A bar's controls command the frame, not the bar.
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    // Commands the bar's own handling leaves are sent on to the owner, and TRUE is returned
    // whatever the owner does. The handle test keeps a bar that owns itself from sending to itself
    // in a loop.
    CWnd* pOwner = GetOwner();
    if (pOwner && pOwner->m_hWnd && pOwner->m_hWnd != m_hWnd) {
        ::SendMessageW(pOwner->m_hWnd, WM_COMMAND, wParam, lParam);
        return TRUE;
    }
    return FALSE;
}

// ---- CStatusBar -------------------------------------------------------------------------------

namespace {

// Turns CCmdUI calls into changes of the pane at m_nIndex: Enable toggles SBPS_DISABLED, SetCheck
// toggles SBPS_POPOUT, and SetText replaces the pane text. The setters repaint only on a real
// change.
class CStatusCmdUI : public CCmdUI {
public:
    CStatusBar* bar = nullptr;
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex)) & ~SBPS_DISABLED;
        if (!bOn)
            style |= SBPS_DISABLED;
        bar->SetPaneStyle(static_cast<int>(m_nIndex), style);
    }
    void SetCheck(int nCheck) override
    {
        UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex)) & ~SBPS_POPOUT;
        if (nCheck)
            style |= SBPS_POPOUT;
        bar->SetPaneStyle(static_cast<int>(m_nIndex), style);
    }
    void SetText(const wchar_t* text) override { bar->SetPaneText(static_cast<int>(m_nIndex), text); }
};

} // namespace

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
    ON_WM_SIZE()
    ON_MESSAGE(WM_SETTEXT, OnSetTextMsg)
    ON_MESSAGE(WM_GETTEXT, OnGetTextMsg)
    ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLengthMsg)
END_MESSAGE_MAP()

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    // The same as CreateEx with no control-specific style bits.
    return CreateEx(pParentWnd, 0, dwStyle, nID);
}

BOOL CStatusBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID)
{
    // m_dwStyle keeps the CBRS_ bits and CBRS_GRIPPER is dropped from the window style. The CCS_
    // flags stop the control from placing and sizing itself, because OnSizeParent does that for
    // the frame.
    m_dwStyle = dwStyle & CBRS_ALL;
    // The low word of the style is the control's; the bar keeps its CBRS_ bits apart.
    const DWORD windowStyle = (dwStyle & 0xFFFF0000u & ~static_cast<DWORD>(CBRS_GRIPPER)) | CCS_NOPARENTALIGN |
                              CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE | (dwCtrlStyle & 0xFFFF);
    // Created with zero size; the frame's layout gives the bar its rect.
    if (!CWnd::CreateEx(0, STATUSCLASSNAMEW, nullptr, windowStyle | WS_CHILD, 0, 0, 0, 0, pParentWnd->GetSafeHwnd(),
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID))))
        return FALSE;
    // A control with no font gets DEFAULT_GUI_FONT, so TextWidth and CalcFixedLayout measure with
    // a real font.
    if (!::SendMessageW(m_hWnd, WM_GETFONT, 0, 0))
        ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    AttachToFrame(pParentWnd);
    return TRUE;
}

int CStatusBar::TextWidth(const wchar_t* text) const
{
    // Measures in pixels with the control's own font selected, then puts back the DC's previous
    // font before releasing the DC.
    HDC hdc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(hdc, reinterpret_cast<HGDIOBJ>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)));
    SIZE size{};
    ::GetTextExtentPoint32W(hdc, text, static_cast<int>(wcslen(text)), &size);
    ::SelectObject(hdc, old);
    ::ReleaseDC(m_hWnd, hdc);
    return size.cx;
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    // Each nonzero id loads its string resource as the pane's first text and width; id 0, or a
    // null array, gives an empty pane of width 0. A failed load makes the result FALSE, but the
    // pane is still added. Pane 0 always stretches without borders. For example, {0, ID_A, ID_B}
    // gives a stretching pane 0 and two panes sized to their strings.
    m_panes.clear();
    BOOL ok = TRUE;
    for (int i = 0; i < nIDCount; ++i) {
        Pane pane;
        pane.nID = lpIDArray ? lpIDArray[i] : 0;
        if (pane.nID) {
            if (!pane.strText.LoadString(pane.nID))
                ok = FALSE;
            pane.cxText = TextWidth(pane.strText);
        }
        m_panes.push_back(pane);
    }
    if (!m_panes.empty())
        m_panes[0].nStyle |= SBPS_STRETCH | SBPS_NOBORDERS;
    m_nCount = static_cast<int>(m_panes.size());
    UpdateAllPanes(TRUE, TRUE);
    return ok;
}

UINT CStatusBar::GetItemID(int nIndex) const
{
    // An index out of range answers 0, the same as an empty pane, so callers skip it.
    return nIndex >= 0 && nIndex < m_nCount ? m_panes[static_cast<size_t>(nIndex)].nID : 0;
}

int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    // The first pane with the id wins; -1 means no pane has it.
    for (int i = 0; i < m_nCount; ++i) {
        if (m_panes[static_cast<size_t>(i)].nID == nIDFind)
            return i;
    }
    return -1;
}

// The rect is emptied first, so a failed SB_GETRECT leaves an empty rect rather than stale values.
void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    ::SetRectEmpty(lpRect);
    ::SendMessageW(m_hWnd, SB_GETRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect));
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_nCount ? m_panes[static_cast<size_t>(nIndex)].strText : CString();
}

BOOL CStatusBar::SetPaneText(int nIndex, const wchar_t* lpszNewText, BOOL bUpdate)
{
    // A null text means an empty one. Unchanged text returns TRUE without repainting. With bUpdate
    // FALSE a caller can change several panes and then call UpdateAllPanes once. The pane's width
    // (cxText) is never recomputed here.
    if (nIndex < 0 || nIndex >= m_nCount)
        return FALSE;
    Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    const CString text = lpszNewText ? lpszNewText : L"";
    if (pane.strText == text)
        return TRUE;
    pane.strText = text;
    if (bUpdate)
        UpdateAllPanes(FALSE, TRUE);
    return TRUE;
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    // nIndex must be a valid pane index. cxWidth answers cxText, the text width without the
    // padding UpdateAllPanes adds.
    const Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    nID = pane.nID;
    nStyle = pane.nStyle;
    cxWidth = pane.cxText;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    pane.nID = nID;
    pane.nStyle = nStyle;
    pane.cxText = cxWidth;
    // Ids, styles or widths may have changed, so both the part edges and the texts are sent again.
    UpdateAllPanes(TRUE, TRUE);
}

UINT CStatusBar::GetPaneStyle(int nIndex) const
{
    return m_panes[static_cast<size_t>(nIndex)].nStyle;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle)
{
    // Only a real change repaints, and only the texts are sent. A change to SBPS_STRETCH therefore
    // takes effect at the next OnSize or SetPaneInfo.
    Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    if (pane.nStyle == nStyle)
        return;
    pane.nStyle = nStyle;
    UpdateAllPanes(FALSE, TRUE);
}

// Part edges: every pane after pane 0 gets cxText + 8, and a stretching pane gets the client width
// minus all of those. For example, with client 600 and widths 40 and 30: others = 48 + 38 = 86, so
// the edges are 514, 562, 600. The last edge becomes -1, which SB_SETPARTS reads as running to the
// window's edge.
void CStatusBar::UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText)
{
    // Before the window exists, or with no panes, there is nothing to send.
    if (!m_hWnd || m_panes.empty())
        return;
    const int padding = 8;
    if (bUpdateRects) {
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        int others = 0;
        for (size_t i = 1; i < m_panes.size(); ++i)
            others += m_panes[i].cxText + padding;
        std::vector<int> rights(m_panes.size());
        int x = 0;
        for (size_t i = 0; i < m_panes.size(); ++i) {
            const Pane& pane = m_panes[i];
            const int width = (pane.nStyle & SBPS_STRETCH) ? std::max(0, static_cast<int>(client.right) - others)
                                                           : pane.cxText + padding;
            x += width;
            rights[i] = x;
        }
        rights.back() = -1;
        ::SendMessageW(m_hWnd, SB_SETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data()));
    }
    if (bUpdateText) {
        for (size_t i = 0; i < m_panes.size(); ++i) {
            const Pane& pane = m_panes[i];
            // Only the SBT_ bits of the pane style reach the control, combined with the pane index
            // in wParam as SB_SETTEXT expects.
            const UINT type = pane.nStyle & (SBT_NOBORDERS | SBT_POPOUT | SBT_OWNERDRAW);
            // A disabled pane shows nothing.
            const wchar_t* text = (pane.nStyle & SBPS_DISABLED) ? L"" : static_cast<const wchar_t*>(pane.strText);
            ::SendMessageW(m_hWnd, SB_SETTEXTW, static_cast<WPARAM>(i | type), reinterpret_cast<LPARAM>(text));
        }
    }
}

void CStatusBar::OnSize(UINT nType, int cx, int cy)
{
    // The control resizes itself first. The part edges are then worked out again for the new
    // client width; the texts stay as they are.
    Default();
    (void)nType;
    (void)cx;
    (void)cy;
    UpdateAllPanes(TRUE, FALSE);
}

LRESULT CStatusBar::OnSetTextMsg(WPARAM, LPARAM lParam)
{
    // The frame's message text goes to pane 0.
    if (m_panes.empty()) {
        // A bar without panes gets one stretching, borderless pane, so the frame's message text
        // has somewhere to go.
        Pane pane;
        pane.nStyle = SBPS_STRETCH | SBPS_NOBORDERS;
        m_panes.push_back(pane);
        m_nCount = 1;
        UpdateAllPanes(TRUE, FALSE);
    }
    SetPaneText(0, reinterpret_cast<const wchar_t*>(lParam));
    return TRUE;
}

LRESULT CStatusBar::OnGetTextMsg(WPARAM wParam, LPARAM lParam)
{
    const CString text = GetPaneText(0);
    auto* buffer = reinterpret_cast<wchar_t*>(lParam);
    // A null buffer or zero size writes nothing. Otherwise at most wParam - 1 characters are
    // copied plus a terminator, and the count copied is returned. For example, "Ready for" with
    // wParam 5 gives "Read" and 4.
    if (!buffer || wParam == 0)
        return 0;
    const size_t count = std::min(static_cast<size_t>(text.GetLength()), static_cast<size_t>(wParam) - 1);
    wmemcpy(buffer, text, count);
    buffer[count] = L'\0';
    return static_cast<LRESULT>(count);
}

LRESULT CStatusBar::OnGetTextLengthMsg(WPARAM, LPARAM)
{
    // The length of pane 0's text, without the terminator.
    return GetPaneText(0).GetLength();
}

CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // The height is the border size plus the text and the panes' frames. For example, tmHeight 16,
    // tmInternalLeading 3 and SM_CYBORDER 1 add 13 + 4 + 4 = 21, so a flat top border gives 22.
    // The width stays the base's, and OnSizeParent stretches it.
    CSize size = CControlBar::CalcFixedLayout(bStretch, bHorz);
    TEXTMETRICW tm{};
    HDC hdc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(hdc, reinterpret_cast<HGDIOBJ>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)));
    ::GetTextMetricsW(hdc, &tm);
    ::SelectObject(hdc, old);
    ::ReleaseDC(m_hWnd, hdc);
    // The text with the control's frame of each pane above and below it.
    size.cy += tm.tmHeight - tm.tmInternalLeading + 2 * ::GetSystemMetrics(SM_CYBORDER) * 2 + 4;
    return size;
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    CStatusCmdUI state;
    state.bar = this;
    state.m_pOther = this;
    // Panes are walked by index. CStatusCmdUI uses m_nIndex to find the pane each call changes.
    state.m_nIndexMax = static_cast<UINT>(m_nCount);
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = m_panes[state.m_nIndex].nID;
        // Pane 0 shows the frame's messages; an empty pane has nothing to update.
        if (state.m_nIndex == 0 || state.m_nID == 0)
            continue;
        (void)bDisableIfNoHndler;
        // FALSE is passed whatever bDisableIfNoHndler says, so panes whose id has no handler are
        // never disabled.
        state.DoUpdate(pTarget, FALSE);    // an indicator without a handler keeps its text
    }
}

// ---- CToolBar ---------------------------------------------------------------------------------

namespace {

// Acts on the button with command m_nID, not on an index. SetCheck(1) checks the button,
// SetCheck(2) checks it and marks it indeterminate, and 0 clears both; SetText is ignored.
class CToolCmdUI : public CCmdUI {
public:
    HWND toolbar = nullptr;
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        ::SendMessageW(toolbar, TB_ENABLEBUTTON, m_nID, MAKELPARAM(bOn ? TRUE : FALSE, 0));
    }
    void SetCheck(int nCheck) override
    {
        ::SendMessageW(toolbar, TB_CHECKBUTTON, m_nID, MAKELPARAM(nCheck ? TRUE : FALSE, 0));
        ::SendMessageW(toolbar, TB_INDETERMINATE, m_nID, MAKELPARAM(nCheck == 2 ? TRUE : FALSE, 0));
    }
    void SetText(const wchar_t*) override {}
};

// The toolbar resource: version 1, then the button size, the count and the ids.
struct ToolBarResource {
    // The header fields are all WORDs, so the id list starts right after the eight-byte header. An
    // id of 0 stands for a separator, as SetButtons reads it.
    WORD wVersion;
    WORD wWidth;
    WORD wHeight;
    WORD wItemCount;
    // WORD aItems[wItemCount]
};

// The resource type that LoadToolBar looks the toolbar resource up under.
constexpr WORD kRtToolbar = 241;

} // namespace

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

CToolBar::~CToolBar()
{
    // The bitmap handed to the control by the last LoadBitmap stays alive for the bar's whole life
    // and is freed only here.
    if (m_hbmImageWell)
        ::DeleteObject(m_hbmImageWell);
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    // Defaults to a flat toolbar with no padding inside the borders.
    return CreateEx(pParentWnd, TBSTYLE_FLAT, dwStyle, CRect(0, 0, 0, 0), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID)
{
    m_dwStyle = dwStyle & CBRS_ALL;
    SetBorders(rcBorders.left, rcBorders.top, rcBorders.right, rcBorders.bottom);
    DWORD windowStyle = (dwStyle & 0xFFFF0000u & ~static_cast<DWORD>(CBRS_GRIPPER)) | CCS_NOPARENTALIGN |
                        CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE | (dwCtrlStyle & 0xFFFF);
    // The bar's CBRS_TOOLTIPS becomes the control's own tooltip style.
    if (m_dwStyle & CBRS_TOOLTIPS)
        windowStyle |= TBSTYLE_TOOLTIPS;
    // Once created, the control must be told sizeof(TBBUTTON) before any button is added, so it
    // reads the TB_ADDBUTTONS array correctly.
    if (!CWnd::CreateEx(0, TOOLBARCLASSNAMEW, nullptr, windowStyle | WS_CHILD, 0, 0, 0, 0,
                        pParentWnd->GetSafeHwnd(), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID))))
        return FALSE;
    ::SendMessageW(m_hWnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    AttachToFrame(pParentWnd);
    return TRUE;
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage)
{
    // m_sizeImage.cx later splits the bitmap into images in LoadBitmap, so SetSizes must run
    // before LoadBitmap.
    m_sizeButton = CSize(sizeButton.cx, sizeButton.cy);
    m_sizeImage = CSize(sizeImage.cx, sizeImage.cy);
    ::SendMessageW(m_hWnd, TB_SETBITMAPSIZE, 0, MAKELPARAM(sizeImage.cx, sizeImage.cy));
    ::SendMessageW(m_hWnd, TB_SETBUTTONSIZE, 0, MAKELPARAM(sizeButton.cx, sizeButton.cy));
}

BOOL CToolBar::LoadBitmap(UINT nIDResource)
{
    // The resource handle first (a resource library), then the program.
    HINSTANCE instance = AfxFindResourceHandle(MAKEINTRESOURCEW(nIDResource), RT_BITMAP);
    // LR_LOADMAP3DCOLORS swaps the bitmap's standard grey shades for the system's 3D colours.
    HBITMAP bitmap = instance ? static_cast<HBITMAP>(::LoadImageW(instance, MAKEINTRESOURCEW(nIDResource),
                                                                  IMAGE_BITMAP, 0, 0,
                                                                  LR_LOADMAP3DCOLORS | LR_CREATEDIBSECTION))
                              : nullptr;
    if (!bitmap)
        return FALSE;
    BITMAP info{};
    ::GetObjectW(bitmap, sizeof(info), &info);
    TBADDBITMAP add = {nullptr, reinterpret_cast<UINT_PTR>(bitmap)};
    // For example, a 160-pixel-wide strip with 16-pixel images gives 10 images. With no image size
    // set the count is 0.
    const int images = m_sizeImage.cx > 0 ? info.bmWidth / m_sizeImage.cx : 0;
    // On failure the new bitmap is freed and the previous image well is kept.
    if (::SendMessageW(m_hWnd, TB_ADDBITMAP, static_cast<WPARAM>(images), reinterpret_cast<LPARAM>(&add)) == -1) {
        ::DeleteObject(bitmap);
        return FALSE;
    }
    if (m_hbmImageWell)
        ::DeleteObject(m_hbmImageWell);
    m_hbmImageWell = bitmap;
    return TRUE;
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount)
{
    // Take the old buttons off first.
    while (::SendMessageW(m_hWnd, TB_BUTTONCOUNT, 0, 0) > 0)
        ::SendMessageW(m_hWnd, TB_DELETEBUTTON, 0, 0);
    std::vector<TBBUTTON> buttons;
    int image = 0;
    for (int i = 0; i < nIDCount; ++i) {
        TBBUTTON button{};
        const UINT id = lpIDArray ? lpIDArray[i] : 0;
        // An id of 0 is a separator whose iBitmap is its width in pixels. Real buttons take
        // consecutive image indices that skip the separators: {ID_A, 0, ID_B} uses images 0 and 1.
        if (id == 0) {
            button.fsStyle = BTNS_SEP;
            button.iBitmap = 6;
        } else {
            button.idCommand = static_cast<int>(id);
            button.iBitmap = image++;
            button.fsStyle = BTNS_BUTTON;
            button.fsState = TBSTATE_ENABLED;
        }
        buttons.push_back(button);
    }
    // m_nCount counts separators as well. An empty list leaves the toolbar without buttons and
    // still succeeds.
    m_nCount = nIDCount;
    if (buttons.empty())
        return TRUE;
    return ::SendMessageW(m_hWnd, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data())) != 0;
}

BOOL CToolBar::LoadToolBar(UINT nIDResource)
{
    // The resource handle first (a resource library), then the program.
    HINSTANCE instance = AfxFindResourceHandle(MAKEINTRESOURCEW(nIDResource), MAKEINTRESOURCEW(kRtToolbar));
    HRSRC found = instance ? ::FindResourceW(instance, MAKEINTRESOURCEW(nIDResource), MAKEINTRESOURCEW(kRtToolbar))
                           : nullptr;
    if (!found)
        return FALSE;
    const DWORD size = ::SizeofResource(instance, found);
    HGLOBAL loaded = ::LoadResource(instance, found);
    const auto* data = static_cast<const ToolBarResource*>(::LockResource(loaded));
    // The resource must be version 1 and long enough for its ids. For example, wItemCount 10 needs
    // 8 + 20 = 28 bytes.
    if (!data || size < sizeof(ToolBarResource) || data->wVersion != 1 ||
        size < sizeof(ToolBarResource) + data->wItemCount * sizeof(WORD))
        return FALSE;
    const WORD* items = reinterpret_cast<const WORD*>(data + 1);
    std::vector<UINT> ids(items, items + data->wItemCount);
    // The order matters: the sizes come first, so LoadBitmap can split the strip by image width.
    // Buttons are 7 pixels larger than their images each way, so 16x15 images give 23x22 buttons.
    SetSizes(CSize(data->wWidth + 7, data->wHeight + 7), CSize(data->wWidth, data->wHeight));
    if (!SetButtons(ids.data(), static_cast<int>(ids.size())))
        return FALSE;
    return LoadBitmap(nIDResource);
}

UINT CToolBar::GetItemID(int nIndex) const
{
    TBBUTTON button{};
    // A separator, or an index the control rejects, answers 0, so the update loop skips it.
    if (!::SendMessageW(m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&button)))
        return 0;
    return (button.fsStyle & BTNS_SEP) ? 0 : static_cast<UINT>(button.idCommand);
}

int CToolBar::CommandToIndex(UINT nIDFind) const
{
    // TB_COMMANDTOINDEX answers -1 when no button has the id.
    return static_cast<int>(::SendMessageW(m_hWnd, TB_COMMANDTOINDEX, nIDFind, 0));
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    ::SetRectEmpty(lpRect);
    ::SendMessageW(m_hWnd, TB_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect));
}

UINT CToolBar::GetButtonStyle(int nIndex) const
{
    // fsStyle is in the low bits and fsState is shifted to bit 16. A failed TB_GETBUTTON leaves
    // the zeroed button, so the answer is 0.
    TBBUTTON button{};
    ::SendMessageW(m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&button));
    return button.fsStyle | (static_cast<UINT>(button.fsState) << 16);
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // The base is asked without stretching, because only the length here is stretched. Across the
    // bar the size is the button plus 4: a flat top border with 22-pixel buttons gives 1 + 22 + 4
    // = 27. Along it the size is TB_GETMAXSIZE's total unless stretched.
    CSize size = CControlBar::CalcFixedLayout(FALSE, bHorz);
    const DWORD buttonSize = static_cast<DWORD>(::SendMessageW(m_hWnd, TB_GETBUTTONSIZE, 0, 0));
    const int buttonHeight = HIWORD(buttonSize);
    const int buttonWidth = LOWORD(buttonSize);
    SIZE total{};
    ::SendMessageW(m_hWnd, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&total));
    if (bHorz) {
        size.cy += buttonHeight + 4;
        size.cx = bStretch ? 32767 : size.cx + total.cx;
    } else {
        size.cx += buttonWidth + 4;
        size.cy = bStretch ? 32767 : size.cy + total.cy;
    }
    return size;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    CToolCmdUI state;
    state.toolbar = m_hWnd;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(::SendMessageW(m_hWnd, TB_BUTTONCOUNT, 0, 0));
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = GetItemID(static_cast<int>(state.m_nIndex));
        if (state.m_nID == 0)
            continue;
        // Unlike the status bar, the caller's flag is passed on, so buttons without a handler are
        // disabled when it asks.
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
    // The bar's own children (a combo box on the bar) follow their handlers too.
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

// ---- CReBar ----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CReBar, CControlBar)

BEGIN_MESSAGE_MAP(CReBar, CControlBar)
    ON_NOTIFY_REFLECT(RBN_HEIGHTCHANGE, OnHeightChange)
END_MESSAGE_MAP()

BOOL CReBar::Create(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID)
{
    // The rebar cannot be created without an existing parent window.
    if (!pParentWnd || !pParentWnd->GetSafeHwnd())
        return FALSE;
    m_dwStyle = dwStyle & CBRS_ALL;
    // The frame's layout places the rebar; the control only keeps its own height to its rows.
    const DWORD windowStyle = (dwStyle & 0xFFFF0000u & ~static_cast<DWORD>(CBRS_GRIPPER)) | CCS_NOPARENTALIGN |
                              CCS_NODIVIDER | (dwCtrlStyle & 0xFFFF);
    if (!CWnd::CreateEx(0, REBARCLASSNAMEW, nullptr, windowStyle | WS_CHILD, 0, 0, 0, 0, pParentWnd->GetSafeHwnd(),
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID))))
        return FALSE;
    // A REBARINFO with no mask bits sets no image list for the bands.
    REBARINFO info{};
    info.cbSize = sizeof(info);
    ::SendMessageW(m_hWnd, RB_SETBARINFO, 0, reinterpret_cast<LPARAM>(&info));
    AttachToFrame(pParentWnd);
    return TRUE;
}

BOOL CReBar::AddBar(CWnd* pBar, const wchar_t* pszText, HBITMAP hbmp, DWORD dwStyle)
{
    if (!m_hWnd || !pBar || !::IsWindow(pBar->GetSafeHwnd()))
        return FALSE;
    // The child's current window size becomes the band's minimum and its first width, so the child
    // must be sized before it is added.
    CRect rect;
    ::GetWindowRect(pBar->GetSafeHwnd(), &rect);
    REBARBANDINFOW band{};
    // The size the comctl32 of every supported system reads (without the chevron fields).
    band.cbSize = REBARBANDINFOW_V6_SIZE;
    band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE;
    band.fStyle = dwStyle;
    band.hwndChild = pBar->GetSafeHwnd();
    band.cxMinChild = static_cast<UINT>(rect.Width());
    band.cyMinChild = static_cast<UINT>(rect.Height());
    band.cx = static_cast<UINT>(rect.Width());
    // The text buffer lives until the function returns, which covers the RB_INSERTBANDW send that
    // reads it.
    CString text(pszText ? pszText : L"");
    if (pszText) {
        band.fMask |= RBBIM_TEXT;
        band.lpText = text.GetBuffer();
    }
    if (hbmp) {
        band.fMask |= RBBIM_BACKGROUND;
        band.hbmBack = hbmp;
    }
    // Index -1 appends the band after the existing ones. Only a band actually added asks the frame
    // for a new layout.
    const BOOL added = ::SendMessageW(m_hWnd, RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band)) != 0;
    if (added) {
        if (CFrameWnd* pFrame = GetDockingFrame())
            pFrame->DelayRecalcLayout();
    }
    return added;
}

int CReBar::GetBandCount() const
{
    // 0 before the window exists.
    return m_hWnd ? static_cast<int>(::SendMessageW(m_hWnd, RB_GETBANDCOUNT, 0, 0)) : 0;
}

CSize CReBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CSize size = CControlBar::CalcFixedLayout(FALSE, bHorz);
    // The rows depend on the width: lay the bands out for the parent's width before asking.
    CRect parent;
    ::GetClientRect(::GetParent(m_hWnd), &parent);
    CRect window;
    ::GetWindowRect(m_hWnd, &window);
    // For example, an 800-wide parent and no borders give a width of 800. The rebar is resized
    // only when its width differs, keeping a height of at least 1, so RB_GETBARHEIGHT answers for
    // the rows at that width.
    const int width = parent.Width() - size.cx;
    if (width > 0 && width != window.Width())
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, std::max(1, window.Height()),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // With no bands the rebar takes only its borders.
    const int height = GetBandCount() > 0 ? static_cast<int>(::SendMessageW(m_hWnd, RB_GETBARHEIGHT, 0, 0)) : 0;
    size.cy += height;
    // A negative width (a parent narrower than the borders) counts as 0.
    size.cx = bStretch ? 32767 : size.cx + std::max(0, width);
    return size;
}

void CReBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    // The rebar has no command ids of its own; only its child windows are updated, by their ids.
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

void CReBar::OnHeightChange(NMHDR*, LRESULT* pResult)
{
    // A band that moved to another row changes the strip the rebar takes from the frame.
    if (CFrameWnd* pFrame = GetDockingFrame())
        pFrame->DelayRecalcLayout();
    *pResult = 0;
}

// ---- CDialogBar -------------------------------------------------------------------------------

namespace {

// Returns FALSE for every message, leaving each to the dialog manager's default handling. For
// WM_INITDIALOG this also means the dialog does not set the focus itself.
INT_PTR CALLBACK DialogBarProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

} // namespace

IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID)
{
    // The CBRS_ bits are kept before the dialog is created.
    m_dwStyle = nStyle & CBRS_ALL;
    HWND hWnd;
    {
        // The hook lives only for the create call. Afterwards m_hWnd must equal the handle
        // returned, or Create fails.
        CNextWindowHook hook(this);
        // The template comes from the program's own module, not from AfxFindResourceHandle as the
        // toolbar's resources do.
        hWnd = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(nIDTemplate),
                                    pParentWnd->GetSafeHwnd(), DialogBarProc, 0);
    }
    if (!hWnd || m_hWnd != hWnd)
        return FALSE;
    // The bar's id replaces whatever control id the dialog window had.
    SetDlgCtrlID(static_cast<int>(nID));
    RECT rect;
    ::GetWindowRect(m_hWnd, &rect);
    // The template's size at creation is the bar's fixed size for every later CalcFixedLayout.
    m_sizeDefault = CSize(rect.right - rect.left, rect.bottom - rect.top);
    // The frame change makes the non-client area be computed again with the CBRS_ borders. The
    // window rect, and so m_sizeDefault, is unchanged.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
    // The bar is shown, without activation, only when WS_VISIBLE was asked for.
    if (nStyle & WS_VISIBLE)
        ::ShowWindow(m_hWnd, SW_SHOWNA);
    AttachToFrame(pParentWnd);
    return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // Stretched, the bar runs the full length and keeps the template's size across; otherwise it
    // keeps the template's size.
    if (bStretch)
        return bHorz ? CSize(32767, m_sizeDefault.cy) : CSize(m_sizeDefault.cx, 32767);
    return m_sizeDefault;
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    // The dialog's controls are enabled, checked or given text through their own ids' handlers.
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}
