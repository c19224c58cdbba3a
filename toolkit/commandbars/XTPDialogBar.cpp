/*
 * Hosts a program window in a toolbar below a caption strip that holds a close button and a
 * caption control which can open a menu. CalcLayout turns a stored client size into the bar size:
 * it adds the margins and the caption metric, caps the result at the dock length and places the
 * caption controls, inserting them on first use. The caption menu bar is created in the
 * constructor, released in the destructor and attached to the caption control when that control is
 * inserted. Sizing edges are found by hit testing. ResizeToRect stores the new client size, and
 * OnSize then moves the hosted window into the space inside the margins. OnIdleUpdate tracks
 * whether focus is inside the bar and redraws only when that state changes.
 */
#include "toolkit/commandbars/XTPDialogBar.h"

#include "framework/window/Dc.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <algorithm>

IMPLEMENT_SERIAL(CXTPDialogBar, CXTPToolBar, VERSIONABLE_SCHEMA | 38)

BEGIN_MESSAGE_MAP(CXTPDialogBar, CXTPToolBar)
    ON_WM_NCHITTEST()
    ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

constexpr int kDialogBarButtonSize = 16;    // the close button and the caption control's height
constexpr int kDialogBarSizingBand = 3;     // sizing edges, inside the window rectangle

// Returns the first control with the id, or null when none has it; CalcLayout relies on the ids to
// find the caption controls again rather than inserting duplicates.
CXTPControl* DialogBarFindControl(CXTPControls* controls, int id)
{
    for (int i = 0; i < controls->GetCount(); ++i) {
        if (controls->GetAt(i)->GetID() == id)
            return controls->GetAt(i);
    }
    return nullptr;
}

} // namespace

// ---- the caption controls ---------------------------------------------------------------------------

void CXTPDialogBar::CControlButtonHide::Draw(CDC* dc)
{
    // The paint manager may be null: the frame is then skipped, but the glyph is still drawn in
    // the system button text colour.
    CXTPPaintManager* paintManager = ResolvePaintManager();
    CXTPCommandBar* bar = GetParent();
    if (!dc || !bar)
        return;
    // The toolbar's button draws its frame and states; the glyph is Marlett's "r" (a cross).
    if (paintManager)
        paintManager->DrawRectangle(dc, GetRect(), GetSelectionState() != 0, GetPressed(), GetEnabled(), FALSE, FALSE,
                                    bar->GetType(), bar->GetPosition());
    LOGFONTW face{};
    // A negative height asks for that character height in pixels: at 96 DPI this gives -8, at 120
    // DPI -6 (8*96/120 = 6.4, rounded). The max(1, ...) keeps the divisor above zero if the device
    // reports no DPI.
    face.lfHeight = -::MulDiv(8, 96, std::max(1, ::GetDeviceCaps(dc->GetSafeHdc(), LOGPIXELSX)));
    face.lfCharSet = SYMBOL_CHARSET;
    ::lstrcpynW(face.lfFaceName, L"Marlett", LF_FACESIZE);
    CFont font;
    // If the font can't be made, the frame stays drawn without a glyph.
    if (!font.CreateFontIndirect(&face))
        return;
    CFont* old = dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(paintManager ? paintManager->GetControlTextColor(this) : ::GetSysColor(COLOR_BTNTEXT));
    CRect rect = GetRect();
    dc->DrawText(L"r", 1, &rect, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    dc->SelectObject(old);
}

CXTPDialogBar::CControlCaptionPopup::CControlCaptionPopup()
{
    // CalcLayout looks this control up by this id, so each bar gets at most one caption control.
    SetID(XTP_ID_DIALOGBAR_CAPTION);
    SetFlags(30);
    SetTemporary(TRUE);
}

void CXTPDialogBar::CControlCaptionPopup::Draw(CDC* dc)
{
    CXTPCommandBar* bar = GetParent();
    if (!dc || !bar)
        return;
    CXTPPaintManager* paintManager = ResolvePaintManager();
    COLORREF text = GetColorManager()->GetColor(COLOR_BTNTEXT);
    // Without items the caption is plain text with no frame. With items it is drawn like a popup
    // button, pressed while its menu is open.
    if (m_bHasItems && paintManager) {
        paintManager->DrawRectangle(dc, GetRect(), GetSelectionState() != 0, GetPressed(), GetEnabled(), FALSE, IsPopupOpen(),
                                    bar->GetType(), bar->GetPosition());
        text = paintManager->GetControlTextColor(this);
    }
    // With no paint manager the DC keeps its current font; old is then null and the restore below
    // is skipped.
    CFont* old = paintManager ? dc->SelectObject(paintManager->GetCommandBarFont(bar)) : nullptr;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(text);
    const CRect rect = GetRect();
    // With items, 15 pixels are kept free on the right for the triangle, otherwise 2. For a rect
    // from 0 to 100 the text runs from 2 to 85.
    CRect textRect(rect.left + 2, rect.top, rect.right - (m_bHasItems ? 15 : 2), rect.bottom);
    const CString caption = GetCaption();
    dc->DrawText(caption, caption.GetLength(), &textRect, DT_SINGLELINE | DT_VCENTER);
    if (m_bHasItems) {
        // a down-pointing triangle 13 to 5 pixels left of the right edge, 4 pixels high
        const int centreY = rect.top + rect.Height() / 2;
        // With rect.top 0 and height 16, centreY is 8, so the points are (right-13, 6), (right-5,
        // 6) and (right-9, 10).
        POINT points[3] = {{rect.right - 13, centreY - 2}, {rect.right - 5, centreY - 2}, {rect.right - 9, centreY + 2}};
        CBrush brush;
        CPen pen;
        // Both GDI objects are needed; if either fails the triangle is skipped but the text stays.
        if (brush.CreateSolidBrush(text) && pen.CreatePen(PS_SOLID, 1, text)) {
            CBrush* oldBrush = dc->SelectObject(&brush);
            CPen* oldPen = dc->SelectObject(&pen);
            dc->Polygon(points, 3);
            dc->SelectObject(oldPen);
            dc->SelectObject(oldBrush);
        }
    }
    if (old)
        dc->SelectObject(old);
}

BOOL CXTPDialogBar::CControlCaptionPopup::SetPopupOpen(BOOL open)
{
    // An empty caption menu never opens.
    if (open && !m_bHasItems)
        return FALSE;
    return CXTPControlPopup::SetPopupOpen(open);
}

void CXTPDialogBar::CCaptionPopupBar::UpdatePopupDirection()
{
    // The base picks the direction first; this only re-places the menu when that direction isn't
    // already down.
    CXTPPopupBar::UpdatePopupDirection();
    CXTPControl* control = GetParentControl();
    CXTPCommandBar* parentBar = control ? control->GetParent() : nullptr;
    if (!parentBar || (GetDirection() & xtpPopupDown))
        return;
    // Docked at a side, a bar's popups open beside their control; the caption strip runs across
    // the bar's top on every side, so its menu drops below it there too. The left bit (the
    // control's left-popup flag) keeps the menu's right edge at the caption's.
    CRect exclude = control->GetRect();
    AdjustExcludeRect(exclude, FALSE);
    // The control's rect is in the parent bar's client coordinates, so it is mapped to the screen
    // only when the bar has a window.
    if (parentBar->GetSafeHwnd())
        parentBar->ClientToScreen(&exclude);
    // The menu is anchored at the caption's bottom-left corner.
    SetPlacement((GetDirection() & xtpPopupLeft) | xtpPopupDown, exclude, CPoint(exclude.left, exclude.bottom));
}

// ---- the bar -------------------------------------------------------------------------------------------

CXTPDialogBar::CXTPDialogBar()
{
    m_bCustomizable = FALSE;
    // The popup bar is reference counted and released with InternalRelease in the destructor, not
    // deleted; each clone builds its own here.
    m_pCaptionPopupBar = new CCaptionPopupBar;
}

CXTPDialogBar::~CXTPDialogBar()
{
    if (m_pCaptionPopupBar)
        m_pCaptionPopupBar->InternalRelease();
}

void CXTPDialogBar::SetChild(CWnd* child)
{
    // Before either window exists only the pointer is kept; a later OnSize positions the child but
    // does not reparent it.
    m_pChild = child;
    if (m_pChild && m_pChild->GetSafeHwnd() && m_hWnd) {
        if (::GetParent(m_pChild->GetSafeHwnd()) != m_hWnd)
            m_pChild->SetParent(this);
        PositionChild();
    }
}

CSize CXTPDialogBar::GetCaptionMetric(CDC* dc)
{
    // With no paint manager the caption adds no height and the caption control starts right at the
    // left margin.
    CXTPPaintManager* paintManager = ResolvePaintManager();
    if (!paintManager)
        return CSize(0, 0);
    CXTPFontDC font(dc, paintManager->GetCommandBarFont(this));
    return paintManager->DrawDialogBarGripper(dc, this, FALSE);
}

CRect CXTPDialogBar::GetClientMargins()
{
    CRect margins = m_rcMargins;
    if (m_bCaptionVisible) {
        // Without a window a screen DC is used, so the caption can be measured before the bar is
        // created.
        CClientDC dc(m_hWnd ? this : nullptr);
        margins.top += GetCaptionMetric(&dc).cy;
    }
    return margins;
}

void CXTPDialogBar::PositionChild()
{
    if (!m_hWnd || !m_pChild || !m_pChild->GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    const CRect margins = GetClientMargins();
    // With client 0,0,200,150 and margins 3,23,3,3, inner is 3,23,197,147, giving 194x124. Widths
    // and heights are clamped to 0 when the margins exceed the client.
    const CRect inner(client.left + margins.left, client.top + margins.top, client.right - margins.right,
                      client.bottom - margins.bottom);
    ::SetWindowPos(m_pChild->GetSafeHwnd(), nullptr, inner.left, inner.top, std::max(0, static_cast<int>(inner.Width())),
                   std::max(0, static_cast<int>(inner.Height())), SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(m_pChild->GetSafeHwnd(), nullptr, TRUE);
}

void CXTPDialogBar::OnSize(UINT type, int cx, int cy)
{
    // The toolbar handles the size first; the hosted window then fills the new client area.
    CXTPToolBar::OnSize(type, cx, cy);
    PositionChild();
}

CSize CXTPDialogBar::CalcLayout(int length, DWORD layoutFlags, int clientWidth, int clientHeight)
{
    // With a 200x200 client and margins of 3 this is 206x206; a caption metric of 20 makes it
    // 206x226 and m_nCaptionHeight 23.
    CSize size(clientWidth + m_rcMargins.left + m_rcMargins.right, clientHeight + m_rcMargins.top + m_rcMargins.bottom);
    CSize metric(0, 0);
    if (m_bCaptionVisible) {
        CClientDC dc(m_hWnd ? this : nullptr);
        metric = GetCaptionMetric(&dc);
        size.cy += metric.cy;
        // HitTestBar uses this height as the part of the window that belongs to the bar.
        m_nCaptionHeight = m_rcMargins.top + metric.cy;
    }
    if (layoutFlags & xtpLayoutStretch) {
        if (layoutFlags & xtpLayoutVertDock)
            size.cy = std::max(static_cast<int>(size.cy), length);
        else
            size.cx = std::max(static_cast<int>(size.cx), length);
    }
    // With a caption the bar never runs past the length (stretched or not), so that the caption
    // and its close button stay where the row shows them.
    if (m_bCaptionVisible) {
        // xtpLayoutHorz caps the width, otherwise the height: a horizontal length of 150 cuts a
        // 206 width to 150.
        if (layoutFlags & xtpLayoutHorz)
            size.cx = std::min(static_cast<int>(size.cx), length);
        else
            size.cy = std::min(static_cast<int>(size.cy), length);
    }
    CXTPControl* close = DialogBarFindControl(m_pControls, XTP_ID_TOOLBAR_HIDE);
    auto* caption = static_cast<CControlCaptionPopup*>(DialogBarFindControl(m_pControls, XTP_ID_DIALOGBAR_CAPTION));
    // With the caption hidden, both controls (either may still be null) are put out of play and
    // nothing is placed.
    if (!m_bCaptionVisible) {
        SetOutOfPlay(close, TRUE);
        SetOutOfPlay(caption, TRUE);
        return size;
    }
    int end = size.cx - m_rcMargins.right;
    // Centres the 16-pixel controls on the caption metric: with a top margin of 3 and a metric of
    // 20, top = 3 + 10 - 8 = 5, so they span 5 to 21.
    const int top = m_rcMargins.top + metric.cy / 2 - kDialogBarButtonSize / 2;
    if (m_bCloseable) {
        if (!close)
            close = m_pControls->InsertAt(new CControlButtonHide);
        // The close button sits against the right margin; end then moves 16 pixels left so the
        // caption stops at the button.
        close->SetRect(end - kDialogBarButtonSize, top, end, top + kDialogBarButtonSize);
        SetOutOfPlay(close, FALSE);
        end -= kDialogBarButtonSize;
    } else {
        SetOutOfPlay(close, TRUE);
    }
    if (!caption) {
        caption = new CControlCaptionPopup;
        m_pControls->InsertAt(caption);
        // The caption control opens the bar's own caption menu bar.
        caption->SetCommandBar(m_pCaptionPopupBar);
    }
    // The caption starts after the gripper's width, metric.cx.
    caption->SetRect(m_rcMargins.left + metric.cx, top, end, top + kDialogBarButtonSize);
    caption->SetCaption(m_strCaption.IsEmpty() ? m_strTitle : m_strCaption);
    // HasItems gates both the framed drawing and SetPopupOpen; it needs the menu enabled, the menu
    // bar present and at least one control in it.
    caption->SetHasItems(m_bCaptionPopup && m_pCaptionPopupBar && m_pCaptionPopupBar->GetControlCount() > 0);
    SetOutOfPlay(caption, FALSE);
    return size;
}

CSize CXTPDialogBar::CalcDockedSize(int length, DWORD layoutFlags)
{
    return CalcLayout(length, layoutFlags, m_szDockingClient.cx, m_szDockingClient.cy);
}

CSize CXTPDialogBar::ComputeLayout(int, DWORD layoutFlags)
{
    // Floating ignores the given length: 32000 keeps the caption cap from shrinking the bar.
    return CalcLayout(32000, layoutFlags, m_szFloatingClient.cx, m_szFloatingClient.cy);
}

BOOL CXTPDialogBar::ResizeToRect(CRect rect, int hitTest)
{
    // The minimum applies to the whole window rectangle, not to the client.
    if (rect.Width() < m_szMinSize.cx || rect.Height() < m_szMinSize.cy)
        return FALSE;
    const CRect margins = GetClientMargins();
    // With a 300x250 rect and margins 3,23,3,3 the client is 294x224.
    const CSize client(rect.Width() - margins.left - margins.right, rect.Height() - margins.top - margins.bottom);
    if (IsFloating()) {
        m_szFloatingClient = client;
        ComputeLayout(-1, xtpLayoutCommit | xtpLayoutHorz);
        if (m_hWnd)
            SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        Redraw();
    } else {
        // Docked, only the dimension of the dragged edge changes: left or right sets the width and
        // any other code sets the height. The dock site then lays the bars out again.
        if (hitTest == HTLEFT || hitTest == HTRIGHT)
            m_szDockingClient.cx = client.cx;
        else
            m_szDockingClient.cy = client.cy;
        RecalcLayout();
    }
    return TRUE;
}

CXTPCommandBar* CXTPDialogBar::CloneBar(BOOL recursive)
{
    // (the toolbar's clone is a plain toolbar: a dialog bar makes its own)
    auto* bar = new CXTPDialogBar;
    // The toolbar copy comes first, then the dialog bar's own settings. The hosted window, the
    // active state and the caption height (which the layout recomputes) are not copied.
    bar->CopyFrom(this, recursive);
    bar->m_rcMargins = m_rcMargins;
    bar->m_bResizable = m_bResizable;
    bar->m_szMinSize = m_szMinSize;
    bar->m_bCaptionVisible = m_bCaptionVisible;
    bar->m_bCaptionPopup = m_bCaptionPopup;
    bar->m_szDockingClient = m_szDockingClient;
    bar->m_szFloatingClient = m_szFloatingClient;
    bar->m_strCaption = m_strCaption;
    // Menu controls go into the menu bar the clone made in its constructor.
    if (m_pCaptionPopupBar && bar->m_pCaptionPopupBar)
        bar->m_pCaptionPopupBar->GetControls()->CopyFrom(m_pCaptionPopupBar->GetControls(), recursive);
    return bar;
}

// ---- mouse and activity ---------------------------------------------------------------------------------

int CXTPDialogBar::HitTestBar(CPoint screenPoint) const
{
    if (!m_hWnd)
        return XTP_HITTEST_NOT_MINE;
    CRect window;
    GetWindowRect(&window);
    // The strip spans the full window width, with the height the last layout stored.
    CRect caption(window.left, window.top, window.right, window.top + m_nCaptionHeight);
    return caption.PtInRect(screenPoint) ? XTP_HITTEST_BAR : XTP_HITTEST_NOT_MINE;
}

int CXTPDialogBar::HitTestDialogBarEdge(CPoint point) const
{
    // 0 means no sizing edge, and OnNcHitTest then falls back to the toolbar.
    if (!m_hWnd || !m_bResizable)
        return 0;
    CRect window;
    GetWindowRect(&window);
    if (!window.PtInRect(point))
        return 0;
    // With a 3-pixel band and window.left at 100, x values 100 to 102 count as the left edge.
    const BOOL left = point.x < window.left + kDialogBarSizingBand;
    const BOOL right = point.x >= window.right - kDialogBarSizingBand;
    const BOOL top = point.y < window.top + kDialogBarSizingBand;
    const BOOL bottom = point.y >= window.bottom - kDialogBarSizingBand;
    // Floating, corners are tested before edges, so all eight codes are possible.
    if (IsFloating()) {
        if (top && left)
            return HTTOPLEFT;
        if (top && right)
            return HTTOPRIGHT;
        if (bottom && left)
            return HTBOTTOMLEFT;
        if (bottom && right)
            return HTBOTTOMRIGHT;
        if (top)
            return HTTOP;
        if (bottom)
            return HTBOTTOM;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
        return 0;
    }
    // Docked, only edges facing away from the dock side size the bar: the top edge when docked at
    // the bottom, the left edge when docked at the right, and otherwise the bottom and right
    // edges. When the bar is stretched, the edge along its dock side is left out.
    const BOOL stretched = (m_dwFlags & xtpBarFlagStretched) != 0;
    const int position = m_barPosition;
    if (position == xtpBarBottom && top)
        return HTTOP;
    if (position != xtpBarBottom && bottom && !(stretched && (position == xtpBarLeft || position == xtpBarRight)))
        return HTBOTTOM;
    if (position != xtpBarRight && right && !(stretched && (position == xtpBarTop || position == xtpBarBottom)))
        return HTRIGHT;
    if (position == xtpBarRight && left)
        return HTLEFT;
    return 0;
}

LRESULT CXTPDialogBar::OnNcHitTest(CPoint point)
{
    // Sizing edges take precedence over the toolbar's own hit codes.
    if (const int edge = HitTestDialogBarEdge(point))
        return edge;
    return CXTPToolBar::OnNcHitTest(point);
}

void CXTPDialogBar::OnIdleUpdate(WPARAM wParam, LPARAM lParam)
{
    BOOL active = FALSE;
    if (m_hWnd) {
        const HWND focus = ::GetFocus();
        if (focus) {
            const HWND owner = ::GetWindow(focus, GW_OWNER);
            const HWND parent = ::GetParent(focus);
            // The bar counts as active when focus is in it, when the focused window's owner or
            // parent is the bar or inside it.
            active = focus == m_hWnd || ::IsChild(m_hWnd, focus) || (owner && ::IsChild(m_hWnd, owner)) ||
                     (parent && (parent == m_hWnd || ::IsChild(m_hWnd, parent)));
        }
    }
    // It is redrawn only when the state flips, not on every idle pass.
    if (active != m_bActive) {
        m_bActive = active;
        Redraw();
    }
    CXTPToolBar::OnIdleUpdate(wParam, lParam);
}
