/*
 * Implements the owner-drawn button declared in XTPButton.h. WM_PAINT and WM_PRINTCLIENT both
 * reach OnDraw, which selects the window's font, fills a buffer with the parent's background and
 * hands drawing to the theme object. Setters store a value and queue a repaint without erasing.
 * Text and pressed-state changes run the system button's processing through DefaultHidden, so the
 * system control never paints its own face. Drop-downs start from OnSetState, OnLButtonDownMsg
 * (split arrow part) or OnCharMsg, all through RunDropDown. Because the parent's answer may
 * destroy the button, handlers that pass messages on check StillOwnedBy before touching the object
 * again.
 */
#include "toolkit/foundation/XTPButton.h"

#include "framework/ResourceHandle.h"
#include "framework/window/Dc.h"
#include "framework/window/Gdi.h"
#include "toolkit/foundation/XTPButtonTheme.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPMarkupServices.h"
#include "toolkit/foundation/XTPToolTipContext.h"

namespace {

// The arrow part of a split button: this many pixels plus the border gap at the right.
constexpr int kSplitArrowWidth = 16;

// True for styles 1 to 4, which includes the split style 3; callers that must leave the split
// style out list the values one by one instead.
bool IsDropDownStyle(int style)
{
    return style >= xtpButtonDropDown && style <= xtpButtonDropDownNoGlyph;
}

// Whether window is still alive and still object's. The system button's own handling tells the
// parent (BN_SETFOCUS, BN_KILLFOCUS with BS_NOTIFY; a press reaching a drop-down sends
// XTP_BN_DROPDOWN), whose answer may destroy the button or delete one that deletes itself: after
// it the object is touched only when this holds. Only the pointer's value is compared.
bool StillOwnedBy(HWND window, const CWnd* object)
{
    // A window destroyed during the send fails IsWindow. A window now attached to some other
    // object fails the pointer comparison.
    return window && ::IsWindow(window) && CWnd::FromHandlePermanent(window) == object;
}

} // namespace

IMPLEMENT_DYNAMIC(CXTPButton, CButton)

BEGIN_MESSAGE_MAP(CXTPButton, CButton)
    ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgndMsg)
    ON_MESSAGE(WM_PAINT, OnPaintMsg)
    ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
    ON_MESSAGE(WM_MOUSEMOVE, OnMouseMoveMsg)
    ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeaveMsg)
    ON_MESSAGE(WM_SETFOCUS, OnDefaultAndRedraw)
    ON_MESSAGE(WM_KILLFOCUS, OnDefaultAndRedraw)
    ON_MESSAGE(BM_SETSTYLE, OnDefaultAndRedraw)
    ON_MESSAGE(BM_SETCHECK, OnDefaultAndRedraw)
    ON_MESSAGE(WM_CAPTURECHANGED, OnDefaultAndRedraw)
    ON_MESSAGE(WM_ENABLE, OnEnableMsg)
    ON_MESSAGE(WM_UPDATEUISTATE, OnUpdateUIState)
    ON_MESSAGE(WM_SETTEXT, OnSetText)
    ON_MESSAGE(BM_SETSTATE, OnSetState)
    ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDownMsg)
    ON_MESSAGE(WM_CHAR, OnCharMsg)
    ON_MESSAGE(WM_KEYDOWN, OnKeyDownMsg)
    ON_MESSAGE(WM_GETDLGCODE, OnGetDlgCodeMsg)
    ON_MESSAGE(WM_CONTROL_SET_THEME, OnSetThemeMsg)
END_MESSAGE_MAP()

CXTPButton::CXTPButton()
{
    // SetTheme calls RefreshMetrics, which repaints only once a window exists, so before creation
    // it just builds the theme object.
    m_pToolTipContext = new CXTPToolTipContext();
    SetTheme(xtpControlThemeDefault);
}

CXTPButton::~CXTPButton()
{
    // Each owned object is released through its reference and its pointer set to null. The markup
    // element goes before the context it was parsed in.
    if (m_pTheme)
        m_pTheme->InternalRelease();
    m_pTheme = nullptr;
    XTPMarkup::ReleaseElement(&m_pMarkupUIElement);
    XTPMarkup::ReleaseContext(&m_pMarkupContext);
    if (m_pIcon)
        m_pIcon->InternalRelease();
    m_pIcon = nullptr;
    if (m_pToolTipContext)
        m_pToolTipContext->InternalRelease();
    m_pToolTipContext = nullptr;
}

BYTE CXTPButton::GetButtonType() const
{
    // Keeps only the low four bits; for example, BS_GROUPBOX (7) with BS_PUSHLIKE set still reads
    // 7.
    return static_cast<BYTE>(GetStyle() & BS_TYPEMASK);
}

BOOL CXTPButton::IsPushLike() const
{
    const BYTE type = GetButtonType();
    // BS_PUSHLIKE makes a check box or radio push-like, and that switches GetChecked over to
    // m_nChecked.
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW || (GetStyle() & BS_PUSHLIKE);
}

BOOL CXTPButton::IsPushed() const
{
    return m_nPushedState != 0;
}

BOOL CXTPButton::IsHot() const
{
    return m_bHot || (m_hWnd && ::GetCapture() == m_hWnd);
}

int CXTPButton::GetChecked() const
{
    // Check boxes and radio buttons keep their check in the system control, so it is asked with
    // BM_GETCHECK; without a window the answer is 0.
    if (!IsPushLike())
        return m_hWnd ? static_cast<int>(::SendMessageW(m_hWnd, BM_GETCHECK, 0, 0)) : 0;
    return m_nChecked;
}

DWORD CXTPButton::GetTextAlignment() const
{
    const DWORD style = GetStyle();
    DWORD horizontal = style & (BS_LEFT | BS_RIGHT);    // BS_CENTER is both bits
    DWORD vertical = style & (BS_TOP | BS_BOTTOM);      // BS_VCENTER is both bits
    // Defaults apply only when neither bit is set. A push button with no alignment bits gets
    // BS_CENTER | BS_VCENTER, and a check box gets BS_LEFT | BS_VCENTER.
    if (horizontal == 0)
        horizontal = IsPushLike() ? BS_CENTER : BS_LEFT;
    if (vertical == 0)
        vertical = BS_VCENTER;
    return horizontal | vertical;
}

DWORD CXTPButton::GetImageAlignment() const
{
    return m_dwImageAlignment;
}

CSize CXTPButton::GetImageSize() const
{
    if (!m_pIcon)
        return CSize(0, 0);
    return CSize(m_pIcon->GetWidth(), m_pIcon->GetHeight());
}

void CXTPButton::DrawImage(CDC* pDC, int left, int top, int right, int bottom)
{
    if (!m_pIcon || !pDC)
        return;
    CXTPIconImage* image = nullptr;
    // Disabled beats every other state; then checked beats pushed, and pushed beats hot. A checked
    // button under the mouse draws the checked image.
    if (!IsWindowEnabled()) {
        image = &m_pIcon->GetDisabledImage(TRUE);
    } else if (IsHot() || IsPushed() || GetChecked()) {
        if (GetChecked())
            image = &m_pIcon->GetCheckedImage();
        else if (IsPushed())
            image = &m_pIcon->GetPressedImage();
        else
            image = &m_pIcon->GetHotImage();
    } else {
        image = &m_pIcon->GetNormalImage();
    }
    // The width and height come from the rectangle, so the image is drawn at the rectangle's size.
    m_pIcon->Draw(pDC->GetSafeHdc(), left, top, *image, right - left, bottom - top);
}

BOOL CXTPButton::SetTheme(int nTheme)
{
    // The old theme is released before the new one is made. Any number not listed, such as 0 or 6,
    // gets the plain theme.
    if (m_pTheme)
        m_pTheme->InternalRelease();
    switch (nTheme) {
    case xtpControlThemeFlat: m_pTheme = new CXTPButtonFlatTheme(); break;
    case xtpControlThemeUltraFlat: m_pTheme = new CXTPButtonUltraFlatTheme(); break;
    case xtpControlThemeOffice2000: m_pTheme = new CXTPButtonOffice2000Theme(); break;
    case xtpControlThemeOfficeXP: m_pTheme = new CXTPButtonOfficeXPTheme(); break;
    case xtpControlThemeOffice2003: m_pTheme = new CXTPButtonOffice2003Theme(); break;
    case xtpControlThemeResource: m_pTheme = new CXTPButtonResourceTheme(); break;
    default: m_pTheme = new CXTPButtonTheme(); break;
    }
    // Visual styles are on only for theme 0. RefreshMetrics then lets the new theme read its
    // metrics and queues a repaint.
    m_bUseVisualStyle = nTheme == xtpControlThemeDefault;
    RefreshMetrics();
    return m_pTheme != nullptr;
}

CRect CXTPButton::GetButtonRect() const
{
    CRect rect(0, 0, 0, 0);
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &rect);
    return rect;
}

BOOL CXTPButton::SetIcon(CSize size, CXTPIconImage* pNormal, CXTPIconImage* pHot, BOOL bRedraw)
{
    // A null or empty normal image fails before anything changes, so the present icon stays.
    if (!pNormal || pNormal->IsEmpty())
        return FALSE;
    // If either dimension is zero, both are taken from the normal image's natural size.
    if (size.cx == 0 || size.cy == 0) {
        SIZE natural = pNormal->ComputeSize();
        size = CSize(natural.cx, natural.cy);
    }
    // The new icon's reference passes to SetIconObject, which takes it over.
    auto* icon = new CXTPImageManagerIcon(0, size.cx, size.cy);
    icon->SetNormalImage(*pNormal);
    if (pHot && !pHot->IsEmpty())
        icon->SetHotImage(*pHot);
    return SetIconObject(icon, bRedraw);
}

BOOL CXTPButton::SetIcon(CSize size, const wchar_t* lpszNormal, const wchar_t* lpszHot, BOOL bRedraw)
{
    CXTPIconImage normal;
    if (!lpszNormal || !normal.LoadIconFromResourceModule(lpszNormal, size.cx, size.cy, TRUE) || normal.IsEmpty())
        return FALSE;
    CXTPIconImage hot;
    // A hot name is optional, but if one is given and fails to load, the whole call fails and the
    // present icon stays.
    if (lpszHot && (!hot.LoadIconFromResourceModule(lpszHot, size.cx, size.cy, TRUE) || hot.IsEmpty()))
        return FALSE;
    return SetIcon(size, &normal, lpszHot ? &hot : nullptr, bRedraw);
}

BOOL CXTPButton::SetIcon(CSize size, UINT nNormalID, UINT nHotID, BOOL bRedraw)
{
    // A hot id of 0 means no hot image, not resource 0.
    return SetIcon(size, MAKEINTRESOURCEW(nNormalID), nHotID ? MAKEINTRESOURCEW(nHotID) : nullptr, bRedraw);
}

BOOL CXTPButton::SetIcon(CSize size, HICON hIcon, HICON hIconHot, BOOL bRedraw)
{
    CXTPIconImage normal;
    normal.InitFromIcon(hIcon, FALSE);
    CXTPIconImage hot;
    if (hIconHot)
        hot.InitFromIcon(hIconHot, FALSE);
    // SetIcon copies the images, so these locals may end when this call returns.
    return SetIcon(size, &normal, hIconHot ? &hot : nullptr, bRedraw);
}

BOOL CXTPButton::SetBitmap(CSize size, UINT nID, BOOL bRedraw)
{
    BOOL alpha = FALSE;
    // alpha reports whether the loaded bitmap is kept as a bitmap or turned into an icon.
    HBITMAP bitmap = LoadResourceBitmap(MAKEINTRESOURCEW(nID), &alpha);
    if (!bitmap)
        return FALSE;
    CXTPIconImage image;
    if (alpha) {
        image.SetBitmap(bitmap);    // owned by the record from here
    } else {
        // A plain bitmap keeps its top-left colour as the transparent one, like toolbar strips.
        HICON icon = CreateIconFromBitmap(bitmap);
        ::DeleteObject(bitmap);
        if (!icon)
            return FALSE;
        image.SetIcon(icon);
    }
    return SetIcon(size, &image, nullptr, bRedraw);
}

CString CXTPButton::GetButtonText() const
{
    CString text;
    if (m_hWnd)
        GetWindowText(text);
    return text;
}

COLORREF CXTPButton::GetTextColor() const
{
    return ::GetSysColor(COLOR_BTNTEXT);
}

COLORREF CXTPButton::GetBackColor() const
{
    return ::GetSysColor(COLOR_BTNFACE);
}

void CXTPButton::NotifyDropDown()
{
    HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    // Without a window or a parent, nothing is sent. Otherwise the control id goes in the low
    // word, code 7 in the high word, and the button's window in lParam.
    if (!parent)
        return;
    ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), XTP_BN_DROPDOWN), reinterpret_cast<LPARAM>(m_hWnd));
}

void CXTPButton::OnDraw(CDC* pDC)
{
    if (!pDC || !m_pTheme)
        return;
    // The window's font is selected into whichever DC is drawn on and restored afterwards.
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    if (GetButtonType() == BS_GROUPBOX) {
        // Group boxes draw straight on the target: they frame other controls and must not paint
        // over them with a buffer's background.
        HGDIOBJ oldFont = font ? pDC->SelectObject(font) : nullptr;
        pDC->SetBkColor(::GetSysColor(COLOR_BTNFACE));
        pDC->SetBkMode(TRANSPARENT);
        DrawButton(pDC);
        if (oldFont)
            pDC->SelectObject(oldFont);
        return;
    }
    const CRect rect = GetButtonRect();
    // Other kinds draw into a buffer covering the client rectangle. It is first filled with the
    // parent's WM_CTLCOLORBTN brush, or with the button face when the parent returns none.
    CXTPBufferDC buffer(pDC->GetSafeHdc(), rect);
    HBRUSH brush = nullptr;
    if (HWND parent = ::GetParent(m_hWnd)) {
        brush = reinterpret_cast<HBRUSH>(::SendMessageW(parent, WM_CTLCOLORBTN,
                                                        reinterpret_cast<WPARAM>(buffer.GetSafeHdc()),
                                                        reinterpret_cast<LPARAM>(m_hWnd)));
    }
    if (brush)
        ::FillRect(buffer.GetSafeHdc(), &rect, brush);
    else
        buffer.FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
    HGDIOBJ oldFont = font ? buffer.SelectObject(font) : nullptr;
    buffer.SetBkMode(TRANSPARENT);
    DrawButton(&buffer);
    if (oldFont)
        buffer.SelectObject(oldFont);
}

void CXTPButton::UpdateMarkup()
{
    if (!m_pMarkupContext)
        return;
    // The old element is released before the current window text is parsed into a new one.
    XTPMarkup::ReleaseElement(&m_pMarkupUIElement);
    const CString text = GetButtonText();
    m_pMarkupUIElement = XTPMarkup::Parse(m_pMarkupContext, text);
}

void CXTPButton::RefreshMetrics()
{
    if (m_pTheme)
        m_pTheme->RefreshMetrics(this);
    // Repaints without erasing; WM_ERASEBKGND does nothing in any case.
    if (m_hWnd)
        InvalidateNoErase();
}

void CXTPButton::DrawButton(CDC* pDC)
{
    if (m_pTheme)
        m_pTheme->DrawButton(pDC, this);
}

BOOL CXTPButton::SetIconObject(CXTPImageManagerIcon* pIcon, BOOL bRedraw)
{
    if (m_pIcon)
        m_pIcon->InternalRelease();
    // Returns TRUE in every case; a null pIcon leaves the button with no image.
    m_pIcon = pIcon;
    if (bRedraw && m_hWnd)
        InvalidateNoErase();
    return TRUE;
}

void CXTPButton::RunDropDown()
{
    // The parent's answer (its menu) may end this button: destroy its window, delete a button
    // that deletes itself, or end the panel that holds it as a member. The window is held here,
    // and this object is touched again only while that window is still alive and still its own.
    const HWND self = m_hWnd;
    // State 2 makes OnSetState ignore pressed-state changes sent during the parent's menu loop.
    // The button is drawn pressed until the send returns.
    m_nPushedState = 2;
    InvalidateNoErase();
    NotifyDropDown();
    if (!StillOwnedBy(self, this))
        return;
    // Reached only if the window is still this object's; the button is then drawn released.
    m_nPushedState = 0;
    InvalidateNoErase();
}

void CXTPButton::SetPushButtonStyle(int nStyle)
{
    m_nPushButtonStyle = nStyle;
    if (m_hWnd)
        InvalidateNoErase();
}

void CXTPButton::SetUseVisualStyle(BOOL bUse)
{
    m_bUseVisualStyle = bUse;
    RefreshMetrics();
}

void CXTPButton::SetChecked(int nChecked)
{
    m_nChecked = nChecked;
    if (m_hWnd)
        InvalidateNoErase();
}

void CXTPButton::SetTransparent(BOOL bTransparent)
{
    m_bTransparent = bTransparent;
    if (m_hWnd)
        InvalidateNoErase();
}

void CXTPButton::SetImageAlignment(DWORD dwAlignment)
{
    m_dwImageAlignment = dwAlignment;
    if (m_hWnd)
        InvalidateNoErase();
}

void CXTPButton::SetBorderGap(int nGap)
{
    m_nBorderGap = nGap;
    if (m_hWnd)
        InvalidateNoErase();
}

void CXTPButton::SetImageGap(int nGap)
{
    m_nImageGap = nGap;
    if (m_hWnd)
        InvalidateNoErase();
}

void CXTPButton::SetTextImageRelation(int nRelation)
{
    m_nTextImageRelation = nRelation;
    if (m_hWnd)
        InvalidateNoErase();
}

void CXTPButton::SetGroupBoxStyle(int nStyle)
{
    m_nGroupBoxStyle = nStyle;
    if (m_hWnd)
        InvalidateNoErase();
}

void CXTPButton::SetShowFocus(BOOL bShow)
{
    m_bShowFocus = bShow;
    if (m_hWnd)
        InvalidateNoErase();
}

void CXTPButton::EnableMarkup(BOOL bEnable)
{
    XTPMarkup::ReleaseElement(&m_pMarkupUIElement);
    XTPMarkup::ReleaseContext(&m_pMarkupContext);
    if (bEnable) {
        m_pMarkupContext = XTPMarkup::CreateContext(m_hWnd);
        UpdateMarkup();
    }
    if (m_hWnd)
        InvalidateNoErase();
}

// ---- messages ----

LRESULT CXTPButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Settings and colour changes re-read the theme's metrics before the message is handled
    // further.
    if (message == WM_SETTINGCHANGE || message == WM_SYSCOLORCHANGE)
        RefreshMetrics();
    LRESULT result = 0;
    // The markup element sees the message first. If it handles it, its result is returned, and
    // neither the tooltip nor the button sees the message.
    if (m_pMarkupUIElement && XTPMarkup::RelayToElement(m_pMarkupUIElement, message, wParam, lParam, &result))
        return result;
    // The tooltip context watches every other message before the button handles it.
    if (m_pToolTipContext)
        m_pToolTipContext->RelayMouseMessage(this, message, wParam, lParam);
    return CButton::WindowProc(message, wParam, lParam);
}

INT_PTR CXTPButton::OnToolHitTest(CPoint point, tagTOOLINFOW* ti) const
{
    // Without tooltip text the button reports no tool.
    if (m_strTooltip.IsEmpty())
        return -1;
    CRect rect = GetButtonRect();
    // The hit area is inset by 2 pixels on each side: a 100x24 button responds from (2,2) up to
    // (98,22).
    rect.DeflateRect(2, 2);
    if (!rect.PtInRect(point))
        return -1;
    if (ti) {
        const CString title = GetButtonText();
        // Tool id 1, with the button's text as the title.
        CXTPToolTipContext::SetToolInfoEx(ti, m_hWnd, 1, rect, m_strTooltip, title, m_strTooltip, 0);
    }
    return 1;
}

void CXTPButton::InvalidateNoErase()
{
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

LRESULT CXTPButton::DefaultHidden(UINT message, WPARAM wParam, LPARAM lParam)
{
    const DWORD style = GetStyle();
    // Only a visible button has its bit cleared and set again; a hidden one is processed as it is.
    const bool visible = (style & WS_VISIBLE) != 0;
    // Clearing the bit with SetWindowLong (not ShowWindow) hides nothing on screen; it only keeps
    // the system control from painting its own face, which would flicker under ours.
    if (visible)
        ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(style & ~WS_VISIBLE));
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    // Restores the bit onto the style read again, so other bits changed during processing are
    // kept; it is skipped once the window is gone.
    if (visible && m_hWnd)
        ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(GetStyle() | WS_VISIBLE));
    return result;
}

void CXTPButton::UpdateHot(CPoint point)
{
    // Only a crossing of the edge changes m_bHot. The leave notice is requested only on entering,
    // so each entry gets one WM_MOUSELEAVE.
    const BOOL hot = GetButtonRect().PtInRect(point);
    if (hot == m_bHot)
        return;
    m_bHot = hot;
    InvalidateNoErase();
    if (hot) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&track);
    }
}

LRESULT CXTPButton::OnEraseBkgndMsg(WPARAM, LPARAM)
{
    // Reports the background as erased; OnDraw covers the whole client area.
    return 1;
}

LRESULT CXTPButton::OnPaintMsg(WPARAM, LPARAM)
{
    CPaintDC dc(this);
    OnDraw(&dc);
    return 0;
}

LRESULT CXTPButton::OnPrintClient(WPARAM wParam, LPARAM lParam)
{
    // Without PRF_CLIENT the default handling runs. Otherwise the button draws into the caller's
    // DC and returns 1.
    if (!(lParam & PRF_CLIENT))
        return Default();
    OnDraw(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
    return 1;
}

LRESULT CXTPButton::OnMouseMoveMsg(WPARAM, LPARAM lParam)
{
    // Group boxes get no hot tracking.
    if (GetButtonType() == BS_GROUPBOX)
        return Default();
    const HWND self = m_hWnd;
    // Default processing may notify the parent, so the object is checked before it is used again.
    const LRESULT result = Default();
    if (StillOwnedBy(self, this))
        UpdateHot(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    return result;
}

LRESULT CXTPButton::OnMouseLeaveMsg(WPARAM, LPARAM)
{
    if (GetButtonType() == BS_GROUPBOX)
        return Default();
    const HWND self = m_hWnd;
    const LRESULT result = Default();
    if (StillOwnedBy(self, this))
        UpdateHot(CPoint(-1, -1));
    return result;
}

LRESULT CXTPButton::OnDefaultAndRedraw(WPARAM, LPARAM)
{
    const HWND self = m_hWnd;
    const LRESULT result = Default();
    // UpdateWindow paints at once, so a focus, check or style change shows before the handler
    // returns.
    if (StillOwnedBy(self, this)) {
        InvalidateNoErase();
        ::UpdateWindow(self);
    }
    return result;
}

LRESULT CXTPButton::OnEnableMsg(WPARAM, LPARAM)
{
    InvalidateNoErase();
    ::UpdateWindow(m_hWnd);
    return 0;
}

LRESULT CXTPButton::OnUpdateUIState(WPARAM wParam, LPARAM lParam)
{
    // The system's own handling keeps the UI-state bits; the button class would repaint too.
    const LRESULT result = ::DefWindowProcW(m_hWnd, WM_UPDATEUISTATE, wParam, lParam);
    InvalidateNoErase();
    return result;
}

LRESULT CXTPButton::OnSetText(WPARAM wParam, LPARAM lParam)
{
    // The system's own redraw of the new text is suppressed; the markup is then reparsed from the
    // new text.
    const LRESULT result = DefaultHidden(WM_SETTEXT, wParam, lParam);
    UpdateMarkup();
    InvalidateNoErase();
    return result;
}

LRESULT CXTPButton::OnSetState(WPARAM wParam, LPARAM lParam)
{
    // The system button repeats BM_SETSTATE(TRUE) on every mouse move while it holds the
    // capture; only the change from released to pressed is a press that opens a drop-down.
    const bool wasDown = (::SendMessageW(m_hWnd, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
    DefaultHidden(BM_SETSTATE, wParam, lParam);
    // A drop-down notification is running: the parent's menu loop must not un-press us.
    if (m_nPushedState == 2)
        return 0;
    // Any non-zero wParam counts as pressed (1).
    m_nPushedState = wParam ? 1 : 0;
    InvalidateNoErase();
    // Split buttons open only from their arrow part or the keyboard, never from a body press.
    if (wParam && !wasDown && IsPushLike() &&
        (m_nPushButtonStyle == xtpButtonDropDown || m_nPushButtonStyle == xtpButtonDropDownRight ||
         m_nPushButtonStyle == xtpButtonDropDownNoGlyph)) {
        RunDropDown();
    }
    return 0;
}

LRESULT CXTPButton::OnLButtonDownMsg(WPARAM, LPARAM lParam)
{
    if (m_nPushButtonStyle == xtpButtonSplitDropDown) {
        const CRect rect = GetButtonRect();
        // With a client width of 100 and a gap of 4, presses from x = 80 on open the drop-down.
        // Default is skipped, so the system button neither presses nor captures.
        if (GET_X_LPARAM(lParam) >= rect.right - (m_nBorderGap + kSplitArrowWidth)) {
            RunDropDown();
            return 0;
        }
    }
    return Default();
}

LRESULT CXTPButton::OnCharMsg(WPARAM wParam, LPARAM)
{
    const bool space = wParam == VK_SPACE;
    const bool enter = wParam == VK_RETURN;
    // Space opens every drop-down style, split included. Enter opens only styles 1 and 2.
    if ((IsDropDownStyle(m_nPushButtonStyle) && space) ||
        (enter && (m_nPushButtonStyle == xtpButtonDropDown || m_nPushButtonStyle == xtpButtonDropDownRight))) {
        RunDropDown();
        return 0;
    }
    return Default();
}

LRESULT CXTPButton::OnKeyDownMsg(WPARAM wParam, LPARAM)
{
    // Space would press the system button (and click it on release); the drop-down runs on the
    // character instead.
    if (wParam == VK_SPACE && IsDropDownStyle(m_nPushButtonStyle))
        return 0;
    // Enter's key-down is swallowed for styles 1, 2 and 4.
    if (wParam == VK_RETURN &&
        (m_nPushButtonStyle == xtpButtonDropDown || m_nPushButtonStyle == xtpButtonDropDownRight ||
         m_nPushButtonStyle == xtpButtonDropDownNoGlyph))
        return 0;
    return Default();
}

LRESULT CXTPButton::OnGetDlgCodeMsg(WPARAM, LPARAM lParam)
{
    LRESULT code = Default();
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (!msg)
        return code;
    // DLGC_WANTCHARS lets the dialog manager pass the space character through to OnCharMsg.
    if (IsDropDownStyle(m_nPushButtonStyle) && msg->message == WM_CHAR && msg->wParam == VK_SPACE)
        code |= DLGC_WANTCHARS;
    // DLGC_WANTALLKEYS keeps Enter from being taken by the dialog for its default button, so it
    // reaches the button for styles 1 and 2.
    if ((m_nPushButtonStyle == xtpButtonDropDown || m_nPushButtonStyle == xtpButtonDropDownRight) &&
        (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) && msg->wParam == VK_RETURN)
        code |= DLGC_WANTALLKEYS;
    return code;
}

LRESULT CXTPButton::OnSetThemeMsg(WPARAM wParam, LPARAM)
{
    // Any number is accepted; unknown numbers draw plain, and the result is always 0.
    SetTheme(static_cast<int>(wParam));
    return 0;
}
