/*
 * Draws a CXTPButton in the plain look: push-like buttons as background, text, icon, optional
 * drop-down arrow and focus frame, and check boxes, radio buttons and group boxes as a mark or
 * frame followed by a label. Placement comes from CalcRect, which gives the rectangle of one part,
 * and CalcLayout, which places a push button's text and icon; both work from the button's current
 * state on every call, so text and image each run CalcLayout separately. When IsVisualStyleActive
 * holds, backgrounds and marks go through the owned CXTPWinThemeWrapper; otherwise classic 3-D
 * frames and DrawFrameControl are used. RefreshMetrics opens the theme data and fills the colour
 * members, so it has to run before drawing.
 */
#include "toolkit/foundation/XTPButtonTheme.h"

#include "framework/window/Dc.h"
#include "framework/window/Gdi.h"
#include "toolkit/foundation/XTPButton.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPMarkupServices.h"
#include "toolkit/foundation/XTPWinThemeWrapper.h"

#include <vssym32.h>

#include <algorithm>
#include <cmath>

namespace {

// The plain check and radio marks are this size when the visual style does not say otherwise.
constexpr int kCheckMarkSize = 13;
// Space between a mark and its label.
constexpr int kMarkTextGap = 3;
// Width of a drop-down arrow's column, and what the layout keeps free for it besides the gap.
constexpr int kArrowAreaWidth = 16;
constexpr int kArrowReserve = 12;

// Only these types can show the mixed mark; for other types a BST_INDETERMINATE value is nonzero
// and so draws as plainly checked.
BOOL IsThreeState(BYTE type)
{
    return type == BS_3STATE || type == BS_AUTO3STATE;
}

// Horizontal and vertical halves of BS_ alignment bits. BS_CENTER and BS_VCENTER are both bits
// of their half, so the halves are compared whole.
DWORD HorizontalPart(DWORD alignment)
{
    return alignment & BS_CENTER;
}

DWORD VerticalPart(DWORD alignment)
{
    return alignment & BS_VCENTER;
}

// Left edge of an item of this width in box. BS_CENTER is BS_LEFT | BS_RIGHT, so the whole half is
// compared; no bits gives the left edge. Example: box 10..110, width 40, centred gives (10 + 110 -
// 40) / 2 = 40.
int AlignX(DWORD alignment, const CRect& box, int width)
{
    switch (HorizontalPart(alignment)) {
    case BS_RIGHT: return box.right - width;
    case BS_CENTER: return (box.left + box.right - width) / 2;
    default: return box.left;
    }
}

// Top edge by the vertical half; with no vertical bits the item sits at the top.
int AlignY(DWORD alignment, const CRect& box, int height)
{
    switch (VerticalPart(alignment)) {
    case BS_BOTTOM: return box.bottom - height;
    case BS_VCENTER: return (box.top + box.bottom - height) / 2;
    default: return box.top;
    }
}

// One line's height in the DC's selected font; used to line marks up with text and to drop the
// group frame half a line.
int SpaceHeight(CDC* pDC)
{
    return pDC->GetTextExtent(L" ", 1).cy;
}

HFONT ButtonFont(CXTPButton* pButton)
{
    // The font the control window reports; it is passed to markup as its default font.
    return reinterpret_cast<HFONT>(::SendMessageW(pButton->GetSafeHwnd(), WM_GETFONT, 0, 0));
}

} // namespace

// ---- the plain look ----

CXTPButtonTheme::CXTPButtonTheme()
{
    // Theme number 0; the wrapper is owned and freed in the destructor. The border and edge
    // metrics are read only here, not in RefreshMetrics.
    m_nTheme = 0;
    m_pThemeWrapper = new CXTPWinThemeWrapper();
    m_cxBorder = ::GetSystemMetrics(SM_CXBORDER);
    m_cyBorder = ::GetSystemMetrics(SM_CYBORDER);
    m_cyEdge = ::GetSystemMetrics(SM_CYEDGE);
    m_cxEdge = ::GetSystemMetrics(SM_CXEDGE);
}

CXTPButtonTheme::~CXTPButtonTheme()
{
    // Copying is deleted, so this object is the wrapper's single owner.
    delete m_pThemeWrapper;
}

void CXTPButtonTheme::FillSolid(CDC* pDC, const CRect& rect, COLORREF color)
{
    pDC->FillSolidRect(&rect, color);
}

void CXTPButtonTheme::Draw3dRect(CDC* pDC, const CRect& rect, COLORREF topLeft, COLORREF bottomRight)
{
    // One-pixel frame: topLeft on the top and left edges, bottomRight on the other two.
    pDC->Draw3dRect(&rect, topLeft, bottomRight);
}

BOOL CXTPButtonTheme::IsFocusHidden(CXTPButton* pButton)
{
    // Asked on every draw, so the focus frame follows the window's current UI state.
    return (::SendMessageW(pButton->GetSafeHwnd(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) != 0;
}

BOOL CXTPButtonTheme::IsAccelHidden(CXTPButton* pButton)
{
    return (::SendMessageW(pButton->GetSafeHwnd(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) != 0;
}

void CXTPButtonTheme::DrawCaptionText(CDC* pDC, CString text, CRect& rect, UINT format, BOOL hideAccel)
{
    // Hidden accelerators: the markers come out of the text ("&&" stays one "&") and it is drawn
    // without prefix processing. DT_HIDEPREFIX would do the same, but this Wine's DrawText ignores
    // that flag and underlines anyway.
    if (hideAccel) {
        StripAmpersands(text);
        format |= DT_NOPREFIX;
    }
    pDC->DrawText(text, &rect, format);
}

BOOL CXTPButtonTheme::IsVisualStyleActive(CXTPButton* pButton) const
{
    // All three must hold: a theme handle opened by RefreshMetrics, a themed application, and the
    // button's own switch. Before RefreshMetrics there is no handle, so the classic look is drawn.
    return m_pThemeWrapper->GetThemeHandle() && m_pThemeWrapper->IsAppThemed() && pButton->GetUseVisualStyle();
}

void CXTPButtonTheme::RefreshMetrics(CXTPButton* pButton)
{
    // Every themed part below is drawn from this "BUTTON" theme data of the button's window.
    m_pThemeWrapper->OpenThemeData(pButton->GetSafeHwnd(), L"BUTTON");
    RefreshToolkitColors();
    // Only standard values are set, so an override set on a colour stays in force across
    // refreshes.
    m_crTextDisabled.SetStandardValue(ManagerColour(COLOR_GRAYTEXT));
    m_crBorderHilite.SetStandardValue(ManagerColour(COLOR_BTNFACE));
    m_crBorderShadow.SetStandardValue(ManagerColour(COLOR_BTNSHADOW));
    m_crBorder3DHilite.SetStandardValue(ManagerColour(COLOR_BTNHIGHLIGHT));
    m_crBorder3DShadow.SetStandardValue(ManagerColour(COLOR_3DDKSHADOW));
    m_crBack.SetStandardValue(ManagerColour(COLOR_BTNFACE));
    m_crText.SetStandardValue(ManagerColour(COLOR_BTNTEXT));
}

COLORREF CXTPButtonTheme::GetTextColor(CXTPButton* pButton)
{
    // A disabled button ignores its own text colour and uses the disabled colour.
    return pButton->IsWindowEnabled() ? pButton->GetTextColor() : static_cast<COLORREF>(m_crTextDisabled);
}

CSize CXTPButtonTheme::GetCheckMarkSize(CXTPButton* pButton, BOOL bCheckBox)
{
    // The style's true size of the part in state 1 is asked for; a failed call or a zero side
    // falls back to 13 x 13.
    if (IsVisualStyleActive(pButton)) {
        const CRect rect = pButton->GetButtonRect();
        SIZE size{};
        if (SUCCEEDED(m_pThemeWrapper->GetThemePartSize(nullptr, bCheckBox ? BP_CHECKBOX : BP_RADIOBUTTON, 1, &rect,
                                                        TS_TRUE, &size)) &&
            size.cx > 0 && size.cy > 0)
            return CSize(size.cx, size.cy);
    }
    return CSize(kCheckMarkSize, kCheckMarkSize);
}

void CXTPButtonTheme::DrawButton(CDC* pDC, CXTPButton* pButton)
{
    // Order matters: each step paints over the previous one, so the focus frame comes last. It
    // appears only while the window has keyboard focus and the button allows it.
    if (pButton->IsPushLike()) {
        DrawButtonBackground(pDC, pButton);
        DrawButtonText(pDC, pButton);
        DrawButtonImage(pDC, pButton);
        const int style = pButton->GetPushButtonStyle();
        if (style == xtpButtonDropDown || style == xtpButtonDropDownRight || style == xtpButtonSplitDropDown)
            DrawDropDownArrow(pDC, pButton);
        if (::GetFocus() == pButton->GetSafeHwnd() && pButton->GetShowFocus())
            DrawFocusFrame(pDC, pButton);
        return;
    }
    // Other types get their mark or frame first and then the label. A group box with
    // xtpGroupBoxNone draws nothing, not even its caption; user buttons and unknown types draw
    // nothing either.
    switch (pButton->GetButtonType()) {
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: DrawRadioMark(pDC, pButton); break;
    case BS_GROUPBOX:
        if (pButton->GetGroupBoxStyle() == xtpGroupBoxNone)
            return;
        DrawGroupBox(pDC, pButton);
        break;
    case BS_USERBUTTON: return;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: DrawCheckMark(pDC, pButton); break;
    default: return;
    }
    // Group boxes also reach here; DrawCheckLabel draws their caption.
    DrawCheckLabel(pDC, pButton);
}

void CXTPButtonTheme::DrawButtonBackground(CDC* pDC, CXTPButton* pButton)
{
    // Checked counts as down, and so does the indeterminate value. A transparent button skips its
    // background only while it is neither hot nor down.
    const BOOL down = pButton->IsPushed() || pButton->GetChecked();
    if (pButton->GetTransparent() && !pButton->IsHot() && !down)
        return;
    if (IsVisualStyleActive(pButton)) {
        DrawThemedBackground(pDC, pButton);
        return;
    }
    // Classic look: fill, then nested one-pixel frames, each inset by one. A default button gets
    // an extra dark-shadow ring first. Example on 0..75: ring at 0..75, outer pair at 1..74, inner
    // pair at 2..73; the pairs swap colours when down.
    CRect rect = pButton->GetButtonRect();
    FillSolid(pDC, rect, pButton->GetBackColor());
    if (pButton->GetButtonType() == BS_DEFPUSHBUTTON) {
        Draw3dRect(pDC, rect, m_crBorder3DShadow, m_crBorder3DShadow);
        rect.DeflateRect(1, 1);
    }
    if (down)
        Draw3dRect(pDC, rect, m_crBorder3DShadow, m_crBorder3DHilite);
    else
        Draw3dRect(pDC, rect, m_crBorder3DHilite, m_crBorder3DShadow);
    rect.DeflateRect(1, 1);
    if (down)
        Draw3dRect(pDC, rect, m_crBorderShadow, m_crBorderHilite);
    else
        Draw3dRect(pDC, rect, m_crBorderHilite, m_crBorderShadow);
}

void CXTPButtonTheme::DrawThemedBackground(CDC* pDC, CXTPButton* pButton)
{
    // Priority runs disabled, pressed, hot, checked, default, so a hot checked button shows as hot
    // rather than pressed.
    int state = PBS_NORMAL;
    if (!pButton->IsWindowEnabled())
        state = PBS_DISABLED;
    else if (pButton->IsPushed())
        state = PBS_PRESSED;
    else if (pButton->IsHot())
        state = PBS_HOT;
    else if (pButton->GetChecked())
        state = PBS_PRESSED;
    else if (pButton->GetButtonType() == BS_DEFPUSHBUTTON)
        state = PBS_DEFAULTED;
    const CRect rect = pButton->GetButtonRect();
    m_pThemeWrapper->DrawThemeBackground(pDC->GetSafeHdc(), BP_PUSHBUTTON, state, &rect, nullptr);
}

void CXTPButtonTheme::DrawFocusFrame(CDC* pDC, CXTPButton* pButton)
{
    if (IsFocusHidden(pButton))
        return;
    CRect rect = pButton->GetButtonRect();
    // Inset by m_nFocusInset on every side; the text and background colours are set because
    // DrawFocusRect's dotted pattern uses them.
    rect.DeflateRect(m_nFocusInset, m_nFocusInset);
    pDC->SetTextColor(ManagerColour(COLOR_BTNTEXT));
    pDC->SetBkColor(ManagerColour(COLOR_WINDOW));
    pDC->DrawFocusRect(&rect);
}

CRect CXTPButtonTheme::CalcRect(CDC* pDC, CXTPButton* pButton, int nPart)
{
    // Starts from the whole button rectangle; each part narrows it.
    CRect rect = pButton->GetButtonRect();
    const DWORD alignment = pButton->GetTextAlignment();
    const BOOL leftText = (pButton->GetStyle() & BS_LEFTTEXT) != 0;
    switch (nPart) {
    case xtpButtonPartCheckMark:
    case xtpButtonPartRadioMark: {
        const CSize size = GetCheckMarkSize(pButton, nPart == xtpButtonPartCheckMark);
        const DWORD vertical = VerticalPart(alignment);
        if (vertical == BS_TOP || vertical == BS_BOTTOM) {
            // Line the mark up with the first (or last) line of text, not the whole rectangle.
            const int h = SpaceHeight(pDC);
            // The mark is centred in one line plus a quarter. Example: h = 16 gives a 20-pixel
            // line box; a 13-pixel mark gives e = 3, so the mark sits 3 below the top, or within
            // the last 20 pixels for BS_BOTTOM.
            const int e = (h + h / 4 - size.cy) / 2;
            if (vertical == BS_TOP)
                rect.top += e;
            else
                rect.top = rect.bottom + e - h - h / 4;
        } else {
            // BS_VCENTER, or no vertical bits, centres the mark in the whole rectangle.
            rect.top = (rect.top + rect.bottom - size.cy) / 2;
        }
        rect.bottom = rect.top + size.cy;
        // BS_LEFTTEXT moves the mark to the right edge.
        if (leftText)
            rect.left = rect.right - size.cx;
        else
            rect.right = rect.left + size.cx;
        return rect;
    }
    case xtpButtonPartCheckText:
    case xtpButtonPartRadioText: {
        // The label takes what is left after the mark and a 3-pixel gap; a 13-pixel mark moves the
        // edge by 16.
        const int w = GetCheckMarkSize(pButton, nPart == xtpButtonPartCheckText).cx;
        if (leftText)
            rect.right -= w + kMarkTextGap;
        else
            rect.left += w + kMarkTextGap;
        return rect;
    }
    case xtpButtonPartGroupCaption: {
        // Width is measured without the accelerator markers. Empty text gives an empty rectangle,
        // and DrawGroupBox then clips nothing out.
        CString text = pButton->GetButtonText();
        StripAmpersands(text);
        if (text.IsEmpty())
            return CRect(0, 0, 0, 0);
        const CSize extent = pDC->GetTextExtent(text);
        // Text width plus an edge on each side, e.g. 60 + 4 = 64.
        const int e = extent.cx + 2 * m_cxEdge;
        const BOOL rightAligned = HorizontalPart(alignment) == BS_RIGHT;
        // Header style puts the caption at the box edge. A framed box insets it by the border plus
        // 8 from the left, or plus 6 from the right; e.g. left 0 with border 1 gives 9..73.
        if (pButton->GetGroupBoxStyle() == xtpGroupBoxHeader) {
            if (rightAligned)
                rect.left = rect.right - e;
            else
                rect.right = rect.left + e;
        } else if (rightAligned) {
            rect.right = rect.right - m_cxBorder - 6;
            rect.left = rect.right - e;
        } else {
            rect.left = rect.left + m_cxBorder + 8;
            rect.right = rect.left + e;
        }
        // The caption is one text line tall, at the top of the box.
        rect.bottom = rect.top + extent.cy;
        return rect;
    }
    // The frame starts half a line down, so its top line runs through the middle of the caption.
    case xtpButtonPartGroupFrame: rect.top += SpaceHeight(pDC) / 2; return rect;
    case xtpButtonPartPushContent: rect.DeflateRect(m_cxEdge, m_cyEdge); return rect;
    default: return rect;
    }
}

void CXTPButtonTheme::CalcLayout(CDC* pDC, CXTPButton* pButton, CRect& rcText, UINT& nFormat, CRect& rcImage)
{
    const DWORD style = pButton->GetStyle();
    // Single line by default; BS_MULTILINE switches to word breaking with DT_EDITCONTROL.
    nFormat = DT_SINGLELINE;
    if (pButton->GetExStyle() & WS_EX_RTLREADING)
        nFormat |= DT_RTLREADING;
    if (style & BS_MULTILINE)
        nFormat = (nFormat & ~DT_SINGLELINE) | DT_WORDBREAK | DT_EDITCONTROL;

    const int gap = pButton->GetBorderGap();
    CRect box = pButton->GetButtonRect();
    // Content box is the button less the border gap on each side.
    box.DeflateRect(gap, gap);
    const int pushStyle = pButton->GetPushButtonStyle();
    // Drop-down styles keep room for the arrow on the right: gap + 12, or 2 * gap + 12 for a split
    // button; gap 4 on a split button takes 20 pixels.
    if (pushStyle == xtpButtonDropDown || pushStyle == xtpButtonDropDownRight || pushStyle == xtpButtonSplitDropDown)
        box.right -= (pushStyle == xtpButtonSplitDropDown ? gap * 2 : gap) + kArrowReserve;

    const CString text = pButton->GetButtonText();
    CSize image = pButton->GetImageSize();
    int iw = image.cx, ih = image.cy;
    const int imageGap = pButton->GetImageGap();
    int relation = pButton->GetTextImageRelation();
    // Without an icon or without text, the relation is overlay: image and text are each aligned in
    // the box on their own.
    if (!pButton->GetIcon() || text.IsEmpty())
        relation = xtpButtonOverlay;
    int available = box.Width();
    // The image-text gap is added to the image on the side facing the text; side by side, it and
    // the image also come out of the width left for text.
    if (relation == xtpButtonImageAboveText || relation == xtpButtonTextAboveImage) {
        ih += imageGap;
    } else if (relation == xtpButtonImageBeforeText || relation == xtpButtonTextBeforeImage) {
        iw += imageGap;
        available -= iw;
    }
    available = std::max(available, 0);

    int tw = 0, th = 0;
    if (!text.IsEmpty()) {
        // The markup defaults are set before measuring, so the size reflects the control's font.
        // The width is capped at available; the height is not.
        if (CXTPMarkupUIElement* element = pButton->GetMarkupUIElement()) {
            XTPMarkup::SetDefaults(pButton->GetMarkupContext(), ButtonFont(pButton), GetTextColor(pButton));
            const SIZE size = XTPMarkup::Measure(element, available, box.Height());
            tw = std::min<int>(size.cx, available);
            th = size.cy;
        } else {
            CRect calc(0, 0, available, 0);
            // DT_CALCRECT wraps multi-line text at available; a single line can measure wider,
            // hence the cap.
            pDC->DrawText(text, &calc, nFormat | DT_CALCRECT);
            tw = std::min(calc.Width(), available);
            th = calc.Height();
        }
    }

    const DWORD imageAlign = pButton->GetImageAlignment();
    const DWORD textAlign = pButton->GetTextAlignment();
    // Each item is aligned alone first; the relation below then moves them so they do not overlap.
    int ix = AlignX(imageAlign, box, iw);
    int iy = AlignY(imageAlign, box, ih);
    int tx = AlignX(textAlign, box, tw);
    int ty = AlignY(textAlign, box, th);

    switch (relation) {
    // Image and text are aligned as one block by the image's vertical alignment, with the text
    // below the image. Example: box 0..100, th 20, ih 32 + 4 = 36, centred gives iy = (100 - 56) /
    // 2 = 22, and the text starts at 58 or lower.
    case xtpButtonImageAboveText:
        switch (VerticalPart(imageAlign)) {
        case BS_BOTTOM: iy = box.bottom - th - ih; break;
        case BS_VCENTER: iy = (box.top + box.bottom - th - ih) / 2; break;
        default: iy = box.top; break;
        }
        ty = std::max(ty, iy + ih);
        break;
    // The image is placed as if the text sat above it, then moved down by the gap; if the text
    // would overlap, it moves up to end a gap above the image.
    case xtpButtonTextAboveImage:
        switch (VerticalPart(imageAlign)) {
        case BS_BOTTOM: iy = box.bottom - ih; break;
        case BS_VCENTER: iy = (box.top + box.bottom + th - ih) / 2; break;
        default: iy = box.top + th; break;
        }
        iy += imageGap;
        if (iy < ty + imageGap + th)
            ty = iy - imageGap - th;
        break;
    // The horizontal mirror of image above text: the text starts no further left than the image's
    // right edge, gap included.
    case xtpButtonImageBeforeText:
        switch (HorizontalPart(imageAlign)) {
        case BS_RIGHT: ix = box.right - tw - iw; break;
        case BS_CENTER: ix = (box.left + box.right - tw - iw) / 2; break;
        default: ix = box.left; break;
        }
        tx = std::max(tx, ix + iw);
        break;
    // The horizontal mirror of text above image.
    case xtpButtonTextBeforeImage:
        switch (HorizontalPart(imageAlign)) {
        case BS_RIGHT: ix = box.right - iw; break;
        case BS_CENTER: ix = (box.left + tw + box.right - iw) / 2; break;
        default: ix = box.left + tw; break;
        }
        ix += imageGap;
        if (ix < tx + imageGap + tw)
            tx = ix - imageGap - tw;
        break;
    default: break;
    }

    rcText.SetRect(tx, ty, tx + tw, ty + th);
    rcImage.SetRect(ix, iy, ix + iw, iy + ih);
    // The alignment flags make DrawText align lines within rcText when the text is narrower than
    // the measured width.
    if (HorizontalPart(textAlign) == BS_RIGHT)
        nFormat |= DT_RIGHT;
    else if (HorizontalPart(textAlign) == BS_CENTER)
        nFormat |= DT_CENTER;
}

void CXTPButtonTheme::DrawButtonText(CDC* pDC, CXTPButton* pButton)
{
    const CString text = pButton->GetButtonText();
    // No text means nothing is drawn, markup included.
    if (text.IsEmpty())
        return;
    CRect rcText, rcImage;
    UINT format = 0;
    CalcLayout(pDC, pButton, rcText, format, rcImage);
    // The same offset test appears for the image and the arrow, so all three shift together, and
    // only in the classic look.
    if ((pButton->IsPushed() || pButton->GetChecked()) && m_bOffsetHiLiteText && !IsVisualStyleActive(pButton))
        rcText.OffsetRect(1, 1);
    const COLORREF color = GetTextColor(pButton);
    pDC->SetTextColor(color);
    // Markup is rendered into the layout rectangle in place of DrawText.
    if (CXTPMarkupUIElement* element = pButton->GetMarkupUIElement()) {
        XTPMarkup::SetDefaults(pButton->GetMarkupContext(), ButtonFont(pButton), color);
        XTPMarkup::Render(element, pDC->GetSafeHdc(), &rcText);
        return;
    }
    DrawCaptionText(pDC, text, rcText, format, IsAccelHidden(pButton));
}

void CXTPButtonTheme::DrawButtonImage(CDC* pDC, CXTPButton* pButton)
{
    if (!pButton->GetIcon())
        return;
    CRect rcText, rcImage;
    UINT format = 0;
    CalcLayout(pDC, pButton, rcText, format, rcImage);
    if ((pButton->IsPushed() || pButton->GetChecked()) && m_bOffsetHiLiteText && !IsVisualStyleActive(pButton))
        rcImage.OffsetRect(1, 1);
    const CSize size = pButton->GetImageSize();
    // rcImage may be larger by the gap, so only its top-left and the image size set where the icon
    // goes.
    pButton->DrawImage(pDC, rcImage.left, rcImage.top, rcImage.left + size.cx, rcImage.top + size.cy);
}

void CXTPButtonTheme::DrawDropDownArrow(CDC* pDC, CXTPButton* pButton)
{
    CRect area = pButton->GetButtonRect();
    area.DeflateRect(pButton->GetBorderGap(), pButton->GetBorderGap());
    // With text or an icon, the arrow gets a 16-pixel column at the right of the box; otherwise it
    // is centred in the whole box.
    if (!pButton->GetButtonText().IsEmpty() || pButton->GetIcon())
        area.left = area.right - kArrowAreaWidth;
    if ((pButton->IsPushed() || pButton->GetChecked()) && m_bOffsetHiLiteText && !IsVisualStyleActive(pButton))
        area.OffsetRect(1, 1);
    const BOOL enabled = pButton->IsWindowEnabled();
    const COLORREF color = ManagerColour(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    const int cx = (area.left + area.right) / 2;
    const int cy = (area.top + area.bottom) / 2;
    switch (pButton->GetPushButtonStyle()) {
    case xtpButtonDropDown:
        // A downward triangle 8 wide and 4 tall, centred.
        CXTPDrawHelpers::DrawFilledTriangle(pDC, POINT{cx - 4, cy - 2}, POINT{cx + 4, cy - 2}, POINT{cx, cy + 2}, color);
        break;
    case xtpButtonDropDownRight:
        // A rightward triangle 4 wide and 8 tall.
        CXTPDrawHelpers::DrawFilledTriangle(pDC, POINT{cx - 2, cy - 4}, POINT{cx - 2, cy + 4}, POINT{cx + 2, cy}, color);
        break;
    case xtpButtonSplitDropDown: {
        // The split arrow sits one pixel right of centre; a shadow line and a highlight line then
        // mark the left edge of the arrow column.
        CXTPDrawHelpers::DrawFilledTriangle(pDC, POINT{cx - 3, cy - 2}, POINT{cx + 5, cy - 2}, POINT{cx + 1, cy + 2}, color);
        COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
        if (!IsVisualStyleActive(pButton))
            shadow = enabled ? static_cast<COLORREF>(m_crBorderShadow) : ManagerColour(COLOR_GRAYTEXT);
        pDC->FillSolidRect(area.left, area.top, 1, area.Height(), shadow);
        pDC->FillSolidRect(area.left + 1, area.top, 1, area.Height(), ::GetSysColor(COLOR_BTNHIGHLIGHT));
        break;
    }
    default: break;
    }
}

namespace {

// The unchecked part state of a themed check or radio mark; checked (and mixed) states follow
// in steps of 4, in the same order for both parts.
int ThemedMarkState(CXTPButton* pButton)
{
    // Priority runs disabled, pressed, hot, normal.
    if (!pButton->IsWindowEnabled())
        return CBS_UNCHECKEDDISABLED;
    if (pButton->IsPushed())
        return CBS_UNCHECKEDPRESSED;
    if (pButton->IsHot())
        return CBS_UNCHECKEDHOT;
    return CBS_UNCHECKEDNORMAL;
}
// Radio states share these numbers, so one helper serves both parts.
static_assert(int(RBS_UNCHECKEDNORMAL) == int(CBS_UNCHECKEDNORMAL) && int(RBS_UNCHECKEDHOT) == int(CBS_UNCHECKEDHOT) &&
              int(RBS_UNCHECKEDPRESSED) == int(CBS_UNCHECKEDPRESSED) &&
              int(RBS_UNCHECKEDDISABLED) == int(CBS_UNCHECKEDDISABLED));

// The DrawFrameControl flags of a classic mark of the kind (DFCS_BUTTONCHECK or DFCS_BUTTONRADIO).
UINT ClassicMarkFlags(CXTPButton* pButton, UINT kind, BOOL flat, BOOL checked)
{
    // The classic mark's state comes only from these flags; hot has no classic form.
    UINT flags = kind;
    if (flat)
        flags |= DFCS_FLAT;
    if (checked)
        flags |= DFCS_CHECKED;
    if (!pButton->IsWindowEnabled())
        flags |= DFCS_INACTIVE;
    if (pButton->IsPushed())
        flags |= DFCS_PUSHED;
    return flags;
}

} // namespace

void CXTPButtonTheme::DrawCheckMark(CDC* pDC, CXTPButton* pButton)
{
    CRect rect = CalcRect(pDC, pButton, xtpButtonPartCheckMark);
    const int checked = pButton->GetChecked();
    const BOOL mixed = checked == BST_INDETERMINATE && IsThreeState(pButton->GetButtonType());
    if (IsVisualStyleActive(pButton)) {
        // A nonzero check value adds 4 and mixed adds another 4; e.g. hot and indeterminate on a
        // three-state box gives CBS_UNCHECKEDHOT + 8, the mixed hot state.
        const int state = ThemedMarkState(pButton) + (checked ? 4 : 0) + (mixed ? 4 : 0);
        m_pThemeWrapper->DrawThemeBackground(pDC->GetSafeHdc(), BP_CHECKBOX, state, &rect, nullptr);
        return;
    }
    UINT flags = ClassicMarkFlags(pButton, DFCS_BUTTONCHECK, m_bFlat, checked);
    // DFCS_BUTTON3STATE together with DFCS_CHECKED draws the greyed mixed box.
    if (mixed)
        flags |= DFCS_BUTTON3STATE;
    pDC->DrawFrameControl(&rect, DFC_BUTTON, flags);
}

void CXTPButtonTheme::DrawRadioMark(CDC* pDC, CXTPButton* pButton)
{
    CRect rect = CalcRect(pDC, pButton, xtpButtonPartRadioMark);
    const int checked = pButton->GetChecked();
    if (IsVisualStyleActive(pButton)) {
        // Radio marks have no mixed state; any nonzero value draws as checked.
        const int state = ThemedMarkState(pButton) + (checked ? 4 : 0);
        m_pThemeWrapper->DrawThemeBackground(pDC->GetSafeHdc(), BP_RADIOBUTTON, state, &rect, nullptr);
        return;
    }
    pDC->DrawFrameControl(&rect, DFC_BUTTON, ClassicMarkFlags(pButton, DFCS_BUTTONRADIO, m_bFlat, checked));
}

void CXTPButtonTheme::DrawGroupBox(CDC* pDC, CXTPButton* pButton)
{
    CRect frame = CalcRect(pDC, pButton, xtpButtonPartGroupFrame);
    CRect caption = CalcRect(pDC, pButton, xtpButtonPartGroupCaption);
    const BOOL rightAligned = HorizontalPart(pButton->GetTextAlignment()) == BS_RIGHT;
    // The area clipped out lies one edge left of the caption's rectangle, or one edge right when
    // right-aligned, while DrawCheckLabel draws the caption in the unshifted rectangle.
    caption.OffsetRect(rightAligned ? m_cxEdge : -m_cxEdge, 0);
    // The frame line must not run through the caption's text.
    if (!caption.IsRectEmpty())
        pDC->ExcludeClipRect(&caption);
    const BOOL themed = IsVisualStyleActive(pButton);
    // Header style draws only a top line. The themed line uses the style's border colour hint,
    // falling back to the system shadow; the classic line is an etched top edge, flat and mono
    // when m_bFlat is set.
    if (pButton->GetGroupBoxStyle() == xtpGroupBoxHeader) {
        if (themed) {
            COLORREF color = 0;
            if (FAILED(m_pThemeWrapper->GetThemeColor(BP_GROUPBOX, GBS_NORMAL, TMT_BORDERCOLORHINT, &color)))
                color = ::GetSysColor(COLOR_BTNSHADOW);
            pDC->FillSolidRect(frame.left, frame.top, frame.Width(), 1, color);
        } else {
            pDC->DrawEdge(&frame, EDGE_ETCHED, BF_TOP | (m_bFlat ? BF_FLAT | BF_MONO : 0));
        }
    } else if (themed) {
        m_pThemeWrapper->DrawThemeBackground(pDC->GetSafeHdc(), BP_GROUPBOX,
                                             pButton->IsWindowEnabled() ? GBS_NORMAL : GBS_DISABLED, &frame, nullptr);
    } else {
        pDC->DrawEdge(&frame, EDGE_ETCHED, BF_RECT | (m_bFlat ? BF_FLAT | BF_MONO : 0));
    }
    // Removes the clip region entirely, which also lifts the caption exclusion before the label is
    // drawn.
    pDC->SelectClipRgn(nullptr);
}

void CXTPButtonTheme::DrawCheckLabel(CDC* pDC, CXTPButton* pButton)
{
    const BOOL enabled = pButton->IsWindowEnabled();
    // The colour is chosen here, not through GetTextColor, so overriding that method leaves labels
    // unchanged.
    const COLORREF color = enabled ? pButton->GetTextColor() : static_cast<COLORREF>(m_crTextDisabled);
    pDC->SetTextColor(color);

    const BYTE type = pButton->GetButtonType();
    const DWORD style = pButton->GetStyle();
    // Group boxes take the caption rectangle; check boxes and others take the check-text one.
    int part = xtpButtonPartCheckText;
    if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
        part = xtpButtonPartRadioText;
    else if (type == BS_GROUPBOX)
        part = xtpButtonPartGroupCaption;
    const CRect label = CalcRect(pDC, pButton, part);
    const BOOL multiLine = (style & BS_MULTILINE) != 0;
    // DT_NOCLIP lets a label run past its rectangle.
    UINT format = multiLine ? DT_WORDBREAK | DT_NOCLIP | DT_EDITCONTROL : DT_SINGLELINE | DT_NOCLIP;

    const HWND hWnd = pButton->GetSafeHwnd();
    HANDLE picture = nullptr;
    UINT pictureKind = 0;
    CSize content(0, 0);
    const CString text = pButton->GetButtonText();
    CXTPMarkupUIElement* element = pButton->GetMarkupUIElement();
    // BS_BITMAP and BS_ICON show the image set with BM_SETIMAGE instead of text. With no usable
    // image nothing is drawn, focus frame included; icons are taken as 16 x 16.
    if (style & BS_BITMAP) {
        picture = reinterpret_cast<HANDLE>(::SendMessageW(hWnd, BM_GETIMAGE, IMAGE_BITMAP, 0));
        BITMAP info{};
        if (!picture || !::GetObjectW(picture, sizeof(info), &info))
            return;
        content = CSize(info.bmWidth, info.bmHeight);
        pictureKind = DST_BITMAP;
    } else if (style & BS_ICON) {
        picture = reinterpret_cast<HANDLE>(::SendMessageW(hWnd, BM_GETIMAGE, IMAGE_ICON, 0));
        if (!picture)
            return;
        content = CSize(16, 16);
        pictureKind = DST_ICON;
    } else {
        // Empty text also returns before the focus frame.
        if (text.IsEmpty())
            return;
        if (element) {
            XTPMarkup::SetDefaults(pButton->GetMarkupContext(), ButtonFont(pButton), color);
            const SIZE size = XTPMarkup::Measure(element, label.Width(), label.Height());
            content = CSize(size.cx, size.cy);
        } else {
            CRect calc(0, 0, label.Width(), 0);
            pDC->DrawText(text, &calc, format | DT_CALCRECT);
            content = CSize(calc.Width(), calc.Height());
        }
    }

    const DWORD alignment = pButton->GetTextAlignment();
    int x = label.left, y = label.top;
    // x and y place the content in the label; the DT flags give the same alignment when DrawText
    // draws into the whole label.
    switch (HorizontalPart(alignment)) {
    case BS_RIGHT: x = label.right - content.cx; format |= DT_RIGHT; break;
    case BS_CENTER: x = (label.left + label.right - content.cx) / 2; format |= DT_CENTER; break;
    default: break;
    }
    // With no vertical bits the label is centred, unlike CalcLayout, which puts it at the top.
    switch (VerticalPart(alignment)) {
    case BS_TOP: break;
    case BS_BOTTOM: y = label.bottom - content.cy; format |= DT_BOTTOM; break;
    default: y = (label.top + label.bottom - content.cy) / 2; format |= DT_VCENTER; break;
    }
    CRect position(x, y, x + content.cx, y + content.cy);

    if (picture) {
        ::DrawStateW(pDC->GetSafeHdc(), nullptr, nullptr, reinterpret_cast<LPARAM>(picture), 0, x, y, content.cx,
                     content.cy, pictureKind | DSS_NORMAL);
    } else if (type != BS_USERBUTTON) {
        if (element) {
            XTPMarkup::Render(element, pDC->GetSafeHdc(), &position);
        } else {
            if (pButton->GetExStyle() & WS_EX_RTLREADING)
                format |= DT_RTLREADING;
            // Multi-line text goes into its measured position; a single line uses the whole label
            // and the alignment flags, since DT_VCENTER and DT_BOTTOM apply only to single lines.
            CRect target = multiLine ? position : label;
            DrawCaptionText(pDC, text, target, format, IsAccelHidden(pButton));
        }
    }

    if (::GetFocus() == hWnd && pButton->GetShowFocus() && !IsFocusHidden(pButton)) {
        const CRect bounds = pButton->GetButtonRect();
        CRect focus;
        // The frame starts one border before the content and is an edge larger, kept inside the
        // button. Example: x = 20, content 50 x 16, border 1, edge 2 gives left 19, right 71, and
        // a height of 18.
        focus.left = std::max<int>(x - m_cxBorder, bounds.left);
        focus.right = std::min<int>(bounds.right, focus.left + m_cxEdge + content.cx);
        focus.top = std::max<int>(y - m_cyBorder, bounds.top);
        focus.bottom = std::min<int>(bounds.bottom, focus.top + content.cy + m_cyEdge);
        pDC->SetTextColor(ManagerColour(COLOR_BTNTEXT));
        pDC->SetBkColor(ManagerColour(COLOR_WINDOW));
        pDC->DrawFocusRect(&focus);
    }
}
