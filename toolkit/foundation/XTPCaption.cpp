/*
 * Paints a caption strip above a pane body, with a themed background, text and icon, and owns one
 * child button. That button is either a close glyph, whose clicks go on as WM_COMMAND to the owner
 * or parent, or a hidden text button that opens the body in a pop-up. AttachPopupChild must run
 * first to record the body, its parent, grandparent and sizes. ShowChildPopup then builds a
 * CXTPCaptionPopupWnd, which reparents the body into itself, adds its own caption and pin, and
 * polls the focus on a timer. A pin click or lost focus sends a message back to this caption,
 * which deletes the pop-up (its WM_DESTROY hands the body back) and forwards the message.
 */
#include "toolkit/foundation/XTPCaption.h"

#include "framework/ResourceHandle.h"
#include "framework/window/Dc.h"
#include "toolkit/foundation/XTPAuxData.h"
#include "toolkit/foundation/XTPCaptionTheme.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPResourceManager.h"

#include <algorithm>

namespace {

// The glyphs of the strip, each 16 x 15 on magenta.
constexpr int kGlyphWidth = 16;
constexpr int kGlyphHeight = 15;
constexpr COLORREF kGlyphMask = RGB(255, 0, 255);
// These are the positions of the glyphs in the strip, in load order.
enum : int { kGlyphPin = 0, kGlyphPinHot = 1, kGlyphClose = 2, kGlyphCloseAero = 3 };
// The colour scheme whose close glyph is the Aero one.
constexpr int kSchemeAero = 5;

// Text rectangle: the right-most pixels an icon keeps for itself, and the air beside the text
// (on top of one average character).
constexpr int kIconReserve = 18;
constexpr int kTextPadding = 12;

// Pop-up layout: the inner rectangle's inset from the client edge and the caption row's height.
constexpr int kPopupInset = 2;
constexpr int kPopupCaptionRow = 19;

// The strip cut into 16 x 15 images with magenta as the mask; FALSE when it cannot be loaded.
BOOL LoadGlyphStrip(CImageList& list, UINT flags)
{
    CBitmap strip;
    CXTPResourceManager* resources = GetResourceManager();
    if (!resources || !resources->LoadBitmap(&strip, XTP_IDB_CAPTION_GLYPHS))
        return FALSE;
    // The list starts with no images and grows one at a time. Add then cuts the bitmap into as
    // many 16-pixel-wide images as its width holds.
    if (!list.Create(kGlyphWidth, kGlyphHeight, flags, 0, 1))
        return FALSE;
    // Add returns the index of the first image added, or -1 on failure.
    return list.Add(&strip, kGlyphMask) >= 0;
}

// A null handle is turned away before IsWindow is asked. A handle whose window has been destroyed
// fails IsWindow.
BOOL IsWindowHandle(HWND window) { return window && ::IsWindow(window); }

} // namespace

// ---- caption button ------------------------------------------------------------------------------

BOOL CXTPCaptionButton::SetTheme(int theme)
{
    // The old theme is let go through InternalRelease rather than deleted, before the new one is
    // made.
    if (m_pTheme) {
        m_pTheme->InternalRelease();
        m_pTheme = nullptr;
    }
    // Theme numbers 4 and 5 pick the Office XP and Office 2003 objects; every other number, 0
    // included, gets the plain one.
    if (theme == 4)
        m_pTheme = new CXTPCaptionButtonThemeOfficeXP();
    else if (theme == 5)
        m_pTheme = new CXTPCaptionButtonThemeOffice2003();
    else
        m_pTheme = new CXTPCaptionButtonTheme();
    // Metrics are refreshed at once so the new theme's colours are in place before the next paint.
    RefreshMetrics();
    return m_pTheme != nullptr;
}

// ---- caption -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CXTPCaption, CStatic)
    ON_WM_PAINT()
    ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_WINDOWPOSCHANGED()
    ON_WM_SYSCOLORCHANGE()
    ON_CONTROL(BN_CLICKED, XTP_IDC_CAPTION_BUTTON, OnButtonClicked)
    ON_MESSAGE(WM_CAPTION_PIN, OnCaptionPin)
    ON_MESSAGE(WM_CAPTION_POPUP_CLOSED, OnPopupClosed)
    ON_MESSAGE(WM_CONTROL_SET_THEME, OnSetTheme)
END_MESSAGE_MAP()

CXTPCaption::CXTPCaption()
    : m_clrBackground(::GetSysColor(COLOR_BTNFACE)), m_clrInner(::GetSysColor(COLOR_BTNFACE)),
      m_clrText(::GetSysColor(COLOR_BTNTEXT))
{
    const CXTPAuxData& aux = GetAuxData();
    // The system small-icon size is taken only when it is 1 to 15 pixels. Otherwise m_nIconWidth
    // and m_nIconHeight keep their earlier values.
    if (aux.cxSmIcon > 0 && aux.cxSmIcon <= 15)
        m_nIconWidth = aux.cxSmIcon;
    if (aux.cySmIcon > 0 && aux.cySmIcon <= 15)
        m_nIconHeight = aux.cySmIcon;
    // Theme 0 gives the plain theme, so the Draw methods have a theme object even before any
    // window exists.
    SetTheme(0);
}

CXTPCaption::~CXTPCaption()
{
    // A pop-up still open when its caption goes would outlive it: its window would go with the
    // caption's (it is owned by it) but the object would leak.
    if (m_pPopupWnd) {
        // The pointer is cleared before the delete, so anything reached while the pop-up is
        // destroyed finds no pop-up.
        CXTPCaptionPopupWnd* popup = m_pPopupWnd;
        m_pPopupWnd = nullptr;
        delete popup;
    }
    if (m_pTheme) {
        m_pTheme->InternalRelease();
        m_pTheme = nullptr;
    }
    if (m_btnCaption.GetSafeHwnd())
        m_btnCaption.DestroyWindow();
    m_imageList.DeleteImageList();
}

BOOL CXTPCaption::Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect,
                         CWnd* parent, UINT id, void* context)
{
    return CWnd::Create(className, windowName, style, rect, parent, id, context);
}

// An owner recorded by AttachPopupChild outranks the parent window. With neither a window nor an
// owner the result is null.
HWND CXTPCaption::GetNotifyWindow() const
{
    if (m_hOwner)
        return m_hOwner;
    return m_hWnd ? ::GetParent(m_hWnd) : nullptr;
}

BOOL CXTPCaption::SetCaptionColors(COLORREF background, COLORREF inner, COLORREF text)
{
    m_clrBackground = background;
    m_clrInner = inner;
    m_clrText = text;
    m_bUserColors = TRUE;
    // The colours are stored even when there is no button. The return value only says whether the
    // caption button exists.
    return m_btnCaption.GetSafeHwnd() != nullptr;
}

void CXTPCaption::ModifyCaptionStyle(int border, CFont* font, const wchar_t* text, HICON icon)
{
    // Zero keeps the current border width.
    if (border != 0)
        m_nBorder = border;
    if (font && m_hWnd) {
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->GetSafeHandle()), 0);
        // The button takes the caption's new font back through GetFont, so the two match.
        if (m_btnCaption.GetSafeHwnd())
            m_btnCaption.SetFont(GetFont());
    }
    if (text)
        m_strCaption = text;
    if (icon)
        m_hIcon = icon;
    // With no window yet, the values are only kept and appear at the first paint.
    if (m_hWnd)
        InvalidateRect(nullptr, TRUE);
}

void CXTPCaption::AttachPopupChild(CWnd* child, CWnd* owner)
{
    m_hChild = child->GetSafeHwnd();
    m_hOwner = owner->GetSafeHwnd();
    m_hChildParent = m_hChild ? ::GetParent(m_hChild) : nullptr;
    m_hGrandParent = m_hChildParent ? ::GetParent(m_hChildParent) : nullptr;

    m_rcChild.SetRectEmpty();
    m_rcParent.SetRectEmpty();
    m_rcGrandParent.SetRectEmpty();
    if (m_hChild)
        ::GetClientRect(m_hChild, &m_rcChild);
    if (m_hChildParent)
        ::GetClientRect(m_hChildParent, &m_rcParent);
    if (m_hGrandParent)
        ::GetClientRect(m_hGrandParent, &m_rcGrandParent);
    // The body's parent minus the body gives the caption height. For example, a parent 200 high
    // holding a body 181 high gives 19, and OnCaptionPin later uses that to put the body back
    // below the caption.
    m_nCaptionHeight = m_rcParent.Height() - m_rcChild.Height();

    if (m_btnCaption.GetSafeHwnd()) {
        m_btnCaption.ShowWindow(SW_SHOW);
        m_btnCaption.UpdateWindow();
    }
    // This comes after m_nCaptionHeight was taken, so that value uses the raw size. Each side
    // grows by twice the edge width, and ShowChildPopup places the pop-up from this larger
    // rectangle.
    m_rcParent.InflateRect(2 * ::GetSystemMetrics(SM_CXEDGE), 2 * ::GetSystemMetrics(SM_CYEDGE));
}

void CXTPCaption::DetachPopupChild()
{
    if (m_btnCaption.GetSafeHwnd()) {
        m_btnCaption.ShowWindow(SW_HIDE);
        // Clearing BM_SETSTATE removes the pressed look that ShowChildPopup gave the button.
        m_btnCaption.SendMessage(BM_SETSTATE, 0, 0);
    }
    if (m_pPopupWnd) {
        // Forgotten before it goes: destroying it moves the focus and may reach this caption.
        CXTPCaptionPopupWnd* popup = m_pPopupWnd;
        m_pPopupWnd = nullptr;
        if (popup->GetSafeHwnd())
            popup->DestroyWindow();
        AfxDeleteObject(popup);
    }
}

BOOL CXTPCaption::ShowChildPopup()
{
    // If the pop-up is already showing there is nothing to do, and the body stays where it is.
    if (m_pPopupWnd && m_pPopupWnd->GetSafeHwnd() && m_pPopupWnd->IsWindowVisible())
        return TRUE;

    // Checked before the pop-up is made: a pop-up made first would already hold the pane body,
    // and a failure here would leave the body inside a hidden pop-up.
    if (!IsWindowHandle(m_hChildParent) || !IsWindowHandle(m_hGrandParent))
        return FALSE;

    // A pop-up object whose window is gone is thrown away and a new one is made.
    if (!m_pPopupWnd || !m_pPopupWnd->GetSafeHwnd()) {
        AfxDeleteObject(m_pPopupWnd);
        m_pPopupWnd = nullptr;
        auto* popup = new CXTPCaptionPopupWnd();
        // The pop-up is created with an empty rectangle and placed afterwards. On failure the
        // object is freed and m_pPopupWnd stays null.
        if (!popup->CreatePopup(CRect(0, 0, 0, 0), this, CWnd::FromHandle(m_hChild))) {
            AfxDeleteObject(popup);
            return FALSE;
        }
        m_pPopupWnd = popup;
    }

    // m_rcParent holds client coordinates of the body's parent. MapWindowPoints to null turns both
    // corners into screen coordinates, which a WS_POPUP window is placed by.
    CRect rect(m_rcParent);
    ::MapWindowPoints(m_hChildParent, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    CRect grandParent;
    ::GetClientRect(m_hGrandParent, &grandParent);
    // The bottom edge follows any change in the grandparent's height since AttachPopupChild. For
    // example, 300 then and 340 now adds 40.
    if (grandParent.Height() != m_rcGrandParent.Height())
        rect.bottom += grandParent.Height() - m_rcGrandParent.Height();

    m_pPopupWnd->MoveWindow(&rect, TRUE);
    m_pPopupWnd->ShowWindow(SW_SHOW);
    // RecalcLayout splits the new client area into the caption row, the body and the pin.
    m_pPopupWnd->RecalcLayout();
    // The pop-up's caption and pin take this caption's theme.
    m_pPopupWnd->SetPopupTheme(GetThemeNumber());
    // The caption button stays drawn pressed while the pop-up is open; DetachPopupChild and
    // OnPopupClosed clear it.
    if (m_btnCaption.GetSafeHwnd())
        m_btnCaption.SendMessage(BM_SETSTATE, 1, 0);
    return TRUE;
}

void CXTPCaption::UpdateCaptionNow(const wchar_t* text, HICON icon)
{
    if (!m_hWnd)
        return;
    // This paints straight into a client DC without waiting for WM_PAINT. The back is always
    // redrawn, the text only when new text is passed, and the icon only when a new icon is passed.
    CClientDC dc(this);
    CRect client;
    GetClientRect(&client);
    DrawCaptionBack(&dc, client);
    if (text) {
        m_strCaption = text;
        // SyncButtonText also moves and resizes a text button to fit the new text.
        SyncButtonText(&dc);
    }
    if (icon) {
        m_hIcon = icon;
        DrawCaptionIcon(&dc, client);
    }
}

HICON CXTPCaption::LoadCloseGlyph()
{
    // The strip is loaded once into m_imageList and reused by later calls.
    if (!m_imageList.GetSafeHandle() && !LoadGlyphStrip(m_imageList, ILC_COLOR24 | ILC_MASK))
        return nullptr;
    const CXTPColorManager* colors = GetColorManager();
    // With Luna colours disabled, scheme 0 is used, so the plain close glyph is chosen.
    const int scheme = colors->IsLunaColorsDisabled() ? 0 : colors->GetCurrentSystemTheme();
    HICON glyph = m_imageList.ExtractIcon(scheme == kSchemeAero ? kGlyphCloseAero : kGlyphClose);
    // The callback, when set, sees each extracted icon before the caller gets it. The icon belongs
    // to the caller, who destroys it, as CreateCaption does.
    if (m_closeGlyphTaken)
        m_closeGlyphTaken(glyph);
    return glyph;
}

BOOL CXTPCaption::CreateCaption(CWnd* parent, const wchar_t* text, DWORD captionStyle, DWORD windowStyle,
                                const CRect& rect, UINT id)
{
    // WS_CLIPCHILDREN keeps the caption's own painting off its child button.
    if (!Create(L"Static", L"", windowStyle | WS_CLIPCHILDREN, rect, parent, id))
        return FALSE;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetAuxData().font.GetSafeHandle()), 0);

    // The low three bits are caption-style flags kept in m_dwCaptionStyle; any higher bits are
    // applied as window style bits.
    m_dwCaptionStyle = captionStyle & 0x7;
    if (captionStyle & ~static_cast<DWORD>(0x7))
        ModifyStyle(0, captionStyle & ~static_cast<DWORD>(0x7));
    m_strCaption = text ? text : L"";

    const CRect empty(0, 0, 0, 0);
    if (m_dwCaptionStyle & CPS_XTP_CLOSE) {
        if (!m_btnCaption.Create(L"", WS_CHILD | WS_VISIBLE | BS_ICON | BS_CENTER | BS_VCENTER, empty, this,
                                 XTP_IDC_CAPTION_BUTTON)) {
            // A caption without its only button is of no use; do not leave it on the parent.
            DestroyWindow();
            return FALSE;
        }
        if (HICON glyph = LoadCloseGlyph()) {
            m_btnCaption.SetIcon(CSize(kGlyphWidth, kGlyphHeight), glyph, nullptr, TRUE);
            // The button keeps a copy of its own.
            ::DestroyIcon(glyph);
        }
    } else {
        // The text button carries the caption text and starts hidden, with no WS_VISIBLE;
        // AttachPopupChild shows it.
        if (!m_btnCaption.Create(m_strCaption, WS_CHILD | BS_ICON | BS_VCENTER, empty, this,
                                 XTP_IDC_CAPTION_BUTTON)) {
            DestroyWindow();
            return FALSE;
        }
        m_bTextButton = 1;
    }

    m_btnCaption.SetCaption(this);
    // The frame is worked out again for the style bits, and the caption goes to the top of its
    // siblings, above a body that reaches under it.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED);
    return TRUE;
}

CRect CXTPCaption::CalcTextRect()
{
    if (m_strCaption.IsEmpty() || !m_hWnd)
        return CRect(0, 0, 0, 0);

    // The text is measured on a screen DC with the caption's own font selected, then the old font
    // is put back and the DC released.
    SIZE extent = {};
    TEXTMETRICW metrics = {};
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ oldFont = nullptr;
    if (HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)))
        oldFont = ::SelectObject(screen, font);
    ::GetTextExtentPoint32W(screen, m_strCaption, m_strCaption.GetLength(), &extent);
    ::GetTextMetricsW(screen, &metrics);
    if (oldFont)
        ::SelectObject(screen, oldFont);
    ::ReleaseDC(nullptr, screen);

    CRect client;
    GetClientRect(&client);
    // When an icon is set, kIconReserve pixels are held back from the width.
    const int room = m_hIcon ? client.Width() - kIconReserve : client.Width();
    // Example: text 80 wide with an average character of 7 wants 80 + 7 + 12 = 99. In a client 150
    // wide with an icon, the room is 132, so the right edge is m_nBorder + 99.
    const int wanted = extent.cx + metrics.tmAveCharWidth + kTextPadding;
    // The rectangle is inset by m_nBorder at left, top and bottom, but its width is the clamped
    // value, not the client width minus borders.
    return CRect(m_nBorder, m_nBorder, m_nBorder + std::min(room, wanted), client.Height() - m_nBorder);
}

void CXTPCaption::DrawCaptionBack(CDC* dc, const CRect& rect)
{
    // All three Draw methods hand the work to the theme, and with no theme they draw nothing.
    if (m_pTheme)
        m_pTheme->DrawCaptionBack(dc, this, rect);
}

void CXTPCaption::DrawCaptionText(CDC* dc)
{
    if (m_pTheme)
        m_pTheme->DrawCaptionText(dc, this);
}

void CXTPCaption::DrawCaptionIcon(CDC* dc, const CRect& rect)
{
    if (m_pTheme)
        m_pTheme->DrawCaptionIcon(dc, this, rect);
}

void CXTPCaption::SyncButtonText(CDC* dc)
{
    if (m_btnCaption.GetSafeHwnd()) {
        m_btnCaption.SetWindowText(m_strCaption);
        const CRect rect = CalcButtonRect();
        m_btnCaption.MoveWindow(&rect, TRUE);
    }
    DrawCaptionText(dc);
}

CRect CXTPCaption::CalcButtonRect()
{
    if (!m_btnCaption.GetSafeHwnd())
        return CRect(0, 0, 0, 0);
    if (m_dwCaptionStyle & CPS_XTP_CLOSE) {
        CRect client;
        GetClientRect(&client);
        // The glyph is centred vertically and kept the same distance from the right edge. In a
        // client 200 wide and 21 high, the inset is 3 and the rectangle is (181, 3, 197, 18).
        const int inset = (client.Height() - kGlyphHeight) / 2;
        return CRect(client.Width() - inset - kGlyphWidth, inset, client.Width() - inset, inset + kGlyphHeight);
    }
    // A text button takes the text rectangle, which is empty when there is no text.
    return CalcTextRect();
}

void CXTPCaption::RefreshMetrics()
{
    if (m_pTheme)
        m_pTheme->RefreshMetrics(this);
    // RDW_UPDATENOW repaints at once instead of waiting for the message queue.
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

BOOL CXTPCaption::SetTheme(int theme)
{
    CXTPCaptionTheme* object;
    if (theme == 4)
        object = new CXTPCaptionThemeOfficeXP();
    else if (theme == 5)
        object = new CXTPCaptionThemeOffice2003();
    else
        object = new CXTPCaptionTheme();
    return SetThemeObject(object);
}

// The caption takes over the passed object after letting the old one go. A null object leaves
// nothing drawn, and the button gets theme 0.
BOOL CXTPCaption::SetThemeObject(CXTPCaptionTheme* theme)
{
    if (m_pTheme)
        m_pTheme->InternalRelease();
    m_pTheme = theme;
    // The button gets the matching theme number so the two change together.
    m_btnCaption.SetTheme(GetThemeNumber());
    RefreshMetrics();
    return m_pTheme != nullptr;
}

int CXTPCaption::GetThemeNumber() const
{
    return m_pTheme ? m_pTheme->GetThemeNumber() : 0;
}

BOOL CXTPCaption::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // This is handled before the message-map dispatch, so RefreshMetrics runs ahead of
    // OnSysColorChange.
    if (message == WM_SETTINGCHANGE || message == WM_SYSCOLORCHANGE)
        RefreshMetrics();
    return CStatic::OnWndMsg(message, wParam, lParam, result);
}

void CXTPCaption::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CXTPBufferDC dc(paint.m_hDC, client);
    if (m_btnCaption.GetSafeHwnd() && m_btnCaption.IsWindowVisible()) {
        CRect button;
        m_btnCaption.GetWindowRect(&button);
        ScreenToClient(&button);
        // The button's area is excluded so the caption's background does not paint over the
        // visible child button.
        dc.ExcludeClipRect(&button);
    }
    // Order matters: back first, then text and icon on top of it.
    DrawCaptionBack(&dc, client);
    DrawCaptionText(&dc);
    DrawCaptionIcon(&dc, client);
}

LRESULT CXTPCaption::OnPrintClient(WPARAM wParam, LPARAM /*lParam*/)
{
    // WM_PRINTCLIENT carries the target DC in wParam. The drawing is the same as in OnPaint,
    // without the buffer or the button exclusion.
    CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
    if (!dc)
        return 0;
    CRect client;
    GetClientRect(&client);
    DrawCaptionBack(dc, client);
    DrawCaptionText(dc);
    DrawCaptionIcon(dc, client);
    return 1;
}

// Erasing is skipped because OnPaint fills the whole client area itself.
BOOL CXTPCaption::OnEraseBkgnd(CDC* /*dc*/) { return TRUE; }

void CXTPCaption::OnSize(UINT /*type*/, int /*cx*/, int /*cy*/)
{
    Default();
    // A full repaint is forced only when an icon is set, since the icon is drawn from the client
    // rectangle.
    if (m_hIcon)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CXTPCaption::OnWindowPosChanged(WINDOWPOS* /*pos*/)
{
    Default();
    // The button is moved after each move or resize, since CalcButtonRect depends on the client
    // size.
    if (m_btnCaption.GetSafeHwnd()) {
        const CRect rect = CalcButtonRect();
        m_btnCaption.MoveWindow(&rect, TRUE);
    }
}

void CXTPCaption::OnSysColorChange()
{
    Default();
    // Colours set through SetCaptionColors outlast system colour changes.
    if (!m_bUserColors) {
        m_clrText = ::GetSysColor(COLOR_BTNTEXT);
        m_clrBackground = m_clrInner = ::GetSysColor(COLOR_BTNFACE);
    }
}

void CXTPCaption::OnButtonClicked()
{
    // A text button opens the pop-up. A close button is reported to the notify window as
    // WM_COMMAND carrying this caption's id and handle.
    if (!(m_dwCaptionStyle & CPS_XTP_CLOSE)) {
        ShowChildPopup();
        return;
    }
    if (HWND target = GetNotifyWindow())
        ::SendMessageW(target, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CXTPCaption::OnCaptionPin(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    // The pop-up goes first, and its WM_DESTROY returns the body to its parent. The body is then
    // moved back below the caption's height.
    DetachPopupChild();
    if (IsWindowHandle(m_hChildParent) && IsWindowHandle(m_hChild)) {
        CRect parent;
        ::GetClientRect(m_hChildParent, &parent);
        ::MoveWindow(m_hChild, parent.left, parent.top + m_nCaptionHeight, parent.Width(),
                     parent.Height() - m_nCaptionHeight, TRUE);
    }
    HWND target = GetNotifyWindow();
    // The target's answer may destroy the caption (or delete one that deletes itself): only the
    // window, held here, is touched after it, and only while it is still this caption's.
    const HWND self = m_hWnd;
    if (IsWindowHandle(target))
        ::SendMessageW(target, WM_CAPTION_PIN, 0, 0);
    if (self && ::IsWindow(self) && CWnd::FromHandlePermanent(self) == this)
        ::InvalidateRect(self, nullptr, TRUE);
    return 0;
}

LRESULT CXTPCaption::OnPopupClosed(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    // The pressed look is cleared and the pop-up deleted before the notify window hears of it.
    if (m_btnCaption.GetSafeHwnd())
        m_btnCaption.SendMessage(BM_SETSTATE, 0, 0);
    if (m_pPopupWnd) {
        CXTPCaptionPopupWnd* popup = m_pPopupWnd;
        m_pPopupWnd = nullptr;
        if (popup->GetSafeHwnd())
            popup->DestroyWindow();
        AfxDeleteObject(popup);
    }
    HWND target = GetNotifyWindow();
    // As in OnCaptionPin: the target's answer may end the caption.
    const HWND self = m_hWnd;
    if (IsWindowHandle(target))
        ::SendMessageW(target, WM_CAPTION_POPUP_CLOSED, 0, 0);
    if (self && ::IsWindow(self) && CWnd::FromHandlePermanent(self) == this)
        ::InvalidateRect(self, nullptr, TRUE);
    return 0;
}

LRESULT CXTPCaption::OnSetTheme(WPARAM wParam, LPARAM /*lParam*/)
{
    SetTheme(static_cast<int>(wParam));
    return 0;
}

// ---- pop-up --------------------------------------------------------------------------------------

namespace {
constexpr wchar_t kPopupClass[] = L"XTPCaptionPopupWnd";
}

BEGIN_MESSAGE_MAP(CXTPCaptionPopupWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_CONTROL(BN_CLICKED, XTP_IDC_CAPTION_BUTTON, OnPinClicked)
END_MESSAGE_MAP()

CXTPCaptionPopupWnd::CXTPCaptionPopupWnd()
{
    // The background brush uses the Win32 convention of a system colour index plus one, here the
    // button face.
    RegisterWndClass(AfxGetInstanceHandle(), kPopupClass, CS_VREDRAW | CS_HREDRAW, nullptr,
                     reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
}

CXTPCaptionPopupWnd::~CXTPCaptionPopupWnd()
{
    // Destroyed here, while this class's handlers still run: WM_DESTROY gives the body back.
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CXTPCaptionPopupWnd::CreatePopup(const CRect& rect, CXTPCaption* caption, CWnd* child)
{
    if (!IsWindowHandle(caption->GetSafeHwnd()) || !IsWindowHandle(child->GetSafeHwnd()))
        return FALSE;
    // The pop-up is owned by the caption window, so it goes when the caption's window is
    // destroyed. WS_EX_TOOLWINDOW keeps it off the taskbar.
    if (!CreateEx(WS_EX_TOOLWINDOW, kPopupClass, L"", WS_POPUP | WS_VISIBLE | WS_DLGFRAME, rect, caption, 0))
        return FALSE;
    m_hCaption = caption->GetSafeHwnd();
    m_hChild = child->GetSafeHwnd();
    // SetParent returns the body's former parent, which is kept so RestoreChildParent can hand the
    // body back.
    m_hChildParent = ::SetParent(m_hChild, m_hWnd);

    CString text;
    if (CXTPResourceManager* resources = GetResourceManager())
        text = resources->LoadString(XTP_IDS_CLICKKEEPOPEN);
    if (!m_wndCaption.CreateCaption(this, text, CPS_XTP_RAISED, WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE,
                                    CRect(0, 0, 0, 0), 0xFFFF))
        return FALSE;
    m_wndCaption.SetTextButton(FALSE);

    if (!m_btnPin.Create(L"", WS_CHILD | WS_VISIBLE | BS_ICON | BS_CENTER | BS_VCENTER, CRect(0, 0, 0, 0), this,
                         XTP_IDC_CAPTION_BUTTON))
        return FALSE;
    m_btnPin.SetCaption(&m_wndCaption);

    CImageList glyphs;
    if (!LoadGlyphStrip(glyphs, ILC_COLOR8 | ILC_MASK))
        return FALSE;
    // The icons are taken by m_hPin and m_hPinHot, so the temporary list can be freed at once.
    m_hPin.SetIcon(glyphs.ExtractIcon(kGlyphPin));
    m_hPinHot.SetIcon(glyphs.ExtractIcon(kGlyphPinHot));
    m_btnPin.SetIcon(CSize(kGlyphWidth, kGlyphHeight), m_hPin, m_hPinHot, TRUE);
    glyphs.DeleteImageList();

    // On a FALSE return from any step, ShowChildPopup deletes the half-built pop-up. Its
    // destructor destroys the window, and a body already moved in goes back through OnDestroy.
    return SetTimer(kFocusTimer, kFocusTimerMs) != 0;
}

void CXTPCaptionPopupWnd::RecalcLayout()
{
    if (!m_hWnd)
        return;
    CRect inner;
    GetClientRect(&inner);
    // Example: a client 200 by 300 gives inner (2, 2, 198, 298) and row (2, 2, 198, 21). The body
    // runs from y 21 to 298, and the pin is at (180, 4, 196, 19).
    inner.DeflateRect(kPopupInset, kPopupInset);

    CRect row(inner.left, inner.top, inner.right, inner.top + kPopupCaptionRow);
    if (m_wndCaption.GetSafeHwnd())
        m_wndCaption.MoveWindow(&row, TRUE);
    if (IsWindowHandle(m_hChild))
        ::MoveWindow(m_hChild, inner.left, row.bottom, inner.Width(), inner.bottom - row.bottom, TRUE);
    if (m_btnPin.GetSafeHwnd()) {
        CRect pin(row);
        pin.DeflateRect(2, 2);
        pin.left = pin.right - kGlyphWidth;
        pin.bottom = pin.top + kGlyphHeight;
        m_btnPin.MoveWindow(&pin, TRUE);
    }
}

void CXTPCaptionPopupWnd::RestoreChildParent()
{
    if (IsWindowHandle(m_hChild) && IsWindowHandle(m_hChildParent))
        ::SetParent(m_hChild, m_hChildParent);
    // Cleared so that a later call does nothing.
    m_hChildParent = nullptr;
}

BOOL CXTPCaptionPopupWnd::CheckFocus()
{
    HWND focus = ::GetFocus();
    // The body may be a container: a control inside it counts as the body.
    const bool inBody = IsWindowHandle(m_hChild) && focus && (focus == m_hChild || ::IsChild(m_hChild, focus));
    if (inBody || focus == m_wndCaption.GetSafeHwnd() || focus == m_btnPin.GetSafeHwnd() || focus == m_hWnd)
        return FALSE;
    // With the caption gone there is no one to delete the pop-up, so it stays.
    if (!IsWindowHandle(m_hCaption))
        return FALSE;
    // The caption deletes this pop-up while it handles the message.
    ::SendMessageW(m_hCaption, WM_CAPTION_POPUP_CLOSED, 0, 0);
    return TRUE;
}

void CXTPCaptionPopupWnd::SetPopupTheme(int theme)
{
    m_wndCaption.SetTheme(theme);
    m_btnPin.SetTheme(theme);
}

void CXTPCaptionPopupWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // A sunken frame is drawn one pixel inside the client edge.
    client.DeflateRect(1, 1);
    const CXTPColorManager* colors = GetColorManager();
    dc.Draw3dRect(&client, colors->GetColor(COLOR_3DSHADOW), colors->GetColor(COLOR_3DHIGHLIGHT));
}

void CXTPCaptionPopupWnd::OnTimer(UINT_PTR id)
{
    // Other timers go to default handling; only the focus timer is checked here.
    if (id != kFocusTimer) {
        Default();
        return;
    }
    // Nothing of this object may be touched after a TRUE answer: it is gone.
    CheckFocus();
}

void CXTPCaptionPopupWnd::OnDestroy()
{
    // The body is handed back before the pop-up goes, since child windows are destroyed with their
    // parent.
    RestoreChildParent();
    Default();
}

void CXTPCaptionPopupWnd::OnPinClicked()
{
    // The caption deletes this pop-up while it handles the message: nothing after the send.
    if (IsWindowHandle(m_hCaption))
        ::SendMessageW(m_hCaption, WM_CAPTION_PIN, 0, 0);
}
