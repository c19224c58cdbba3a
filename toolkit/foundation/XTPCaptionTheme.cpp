/*
 * Draws the caption bar and its button in three looks: the plain one, Office XP (number 4) and
 * Office 2003 (number 5). Caption themes paint the background and border, the text where the
 * caption's CalcTextRect puts it, and the icon at the right. Button themes paint the button face
 * and text; while the button is idle they blend it into its caption, using the caption's inner
 * colour, text colour or gradient. GetLiveCaptionOf links a button to its caption, and without a
 * live caption each button theme falls back to its own colours.
 */
#include "toolkit/foundation/XTPCaptionTheme.h"

#include "toolkit/foundation/XTPCaption.h"
#include "toolkit/foundation/XTPButtonTheme.h"
#include "toolkit/foundation/XTPDrawHelpers.h"

#include <algorithm>

namespace {

// Colour-manager indexes used here.
constexpr int kFace = 15;
constexpr int kShadow = 16;
constexpr int kGrayText = 17;
constexpr int kButtonText = 18;
constexpr int kHighlight = 20;
constexpr int kXPHotBack = 31;
constexpr int kXPFrame = 32;
constexpr int kXPPressedBack = 33;
constexpr int kCaptionLine = 54;

// Gradients of the colour manager: the caption in pin mode, the caption otherwise, and the
// pressed and hot faces of the Office 2003 button.
constexpr int kGradientPinCaption = 0;
constexpr int kGradientCaption = 3;
constexpr int kGradientPressed = 8;
constexpr int kGradientHot = 9;

// One centred line; an ampersand shows as itself, and text that is too wide ends in an ellipsis.
constexpr UINT kCaptionTextFlags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;

// A checked button is not idle and counts as down, so a checked pin draws like a pressed one.
bool IsButtonIdle(CXTPButton* button) { return !button->IsHot() && !button->IsPushed() && !button->GetChecked(); }
bool IsButtonDown(CXTPButton* button) { return button->IsPushed() || button->GetChecked(); }

// The same colour on both sides of Draw3dRect gives a flat one-pixel frame.
void FrameSolid(CDC* dc, const CRect& rect, COLORREF colour) { dc->Draw3dRect(&rect, colour, colour); }

// The idle face of the plain and Office XP caption buttons: the caption's inner colour (kept as
// the theme's back-colour override), else the theme's standard back colour.
void FillIdleFace(CDC* dc, CXTPButton* button, CXTPPaintManagerColor& back)
{
    if (CXTPCaption* caption = GetLiveCaptionOf(button))
        back.SetCustomValue(caption->GetInnerColor());
    dc->FillSolidRect(button->GetButtonRect(), back.GetEffective());
}

COLORREF IdleTextColour(CXTPButton* button, COLORREF themeText)
{
    // The idle button takes the caption's text colour, so its text reads like the caption's own.
    if (CXTPCaption* caption = GetLiveCaptionOf(button))
        return caption->GetCaptionTextColor();
    return themeText;
}

void DrawCaptionTextOnButton(CDC* dc, CXTPButton* button, COLORREF colour, BOOL offsetWhenPressed)
{
    CXTPCaption* caption = GetLiveCaptionOf(button);
    // Only a pin-mode caption with text puts text on its button; in close mode this draws nothing.
    if (!caption || !caption->IsTextButton() || caption->GetCaptionText().IsEmpty())
        return;
    CXTPFontDC font(dc, button->GetFont());
    dc->SetTextColor(colour);
    CRect rect;
    button->GetClientRect(&rect);
    // The one-pixel shift right and down applies only while pushed. The plain and Office XP button
    // constructors set the flag that callers pass here to FALSE.
    if (button->IsPushed() && offsetWhenPressed)
        rect.OffsetRect(1, 1);
    CString text = caption->GetCaptionText();
    dc->DrawText(text, &rect, kCaptionTextFlags);
}

} // namespace

// The dynamic_cast yields null for a button that is not a caption button. The IsWindow test treats
// a caption whose window is gone as none, so callers use the theme's own colours.
CXTPCaption* GetLiveCaptionOf(CXTPButton* button)
{
    auto* captionButton = dynamic_cast<CXTPCaptionButton*>(button);
    CXTPCaption* caption = captionButton ? captionButton->GetCaption() : nullptr;
    return caption && ::IsWindow(caption->GetSafeHwnd()) ? caption : nullptr;
}

// ---- caption looks -------------------------------------------------------------------------------

CXTPCaptionTheme::CXTPCaptionTheme() = default;

void CXTPCaptionTheme::RefreshMetrics(CXTPCaption* /*caption*/)
{
    // Only the two border colours come from the colour manager; the fill colours come from the
    // caption at each paint.
    m_clrShadow.SetStandardValue(ManagerColour(kShadow));
    m_clrHighlight.SetStandardValue(ManagerColour(kHighlight));
}

void CXTPCaptionTheme::DrawCaptionBack(CDC* dc, CXTPCaption* caption, const CRect& rectIn)
{
    CRect rect(rectIn);
    dc->SetBkMode(TRANSPARENT);
    dc->FillSolidRect(&rect, caption->GetBackgroundColor());

    const DWORD style = caption->GetCaptionStyle();
    const int border = caption->GetBorder();
    // Example for a 100-wide sunken caption: with border 0 the frames are at x 0 and 1 and the
    // inner fill starts at 2. With border 3 the rectangle shrinks by 1 and then by 3, so the fill
    // starts at 4 and pixels 2 and 3 keep the background colour.
    if (style & CPS_XTP_SUNKEN) {
        dc->Draw3dRect(&rect, m_clrShadow, m_clrHighlight);
        rect.DeflateRect(1, 1);
        dc->Draw3dRect(&rect, m_clrHighlight, m_clrShadow);
        if (border == 0)
            rect.DeflateRect(1, 1);
    } else if (style & CPS_XTP_RAISED) {
        dc->Draw3dRect(&rect, m_clrHighlight, m_clrShadow);
        if (border == 0)
            rect.DeflateRect(1, 1);
    }
    // The border is a band of background colour between any frame and the inner fill.
    rect.DeflateRect(border, border);
    dc->FillSolidRect(&rect, caption->GetInnerColor());
}

void CXTPCaptionTheme::DrawCaptionText(CDC* dc, CXTPCaption* caption)
{
    // Without text nothing is drawn and no font is selected.
    if (caption->GetCaptionText().IsEmpty())
        return;
    CXTPFontDC font(dc, caption->GetFont());
    dc->SetTextColor(caption->GetCaptionTextColor());
    CRect rect = caption->CalcTextRect();
    CString text = caption->GetCaptionText();
    dc->DrawText(text, &rect, kCaptionTextFlags);
}

void CXTPCaptionTheme::DrawCaptionIcon(CDC* dc, CXTPCaption* caption, const CRect& rect)
{
    HICON icon = caption->GetCaptionIcon();
    if (!icon)
        return;
    const int border = caption->GetBorder();
    const CSize size = caption->GetIconSize();
    // Example: right edge 200, border 2, icon 16 gives x = 180, and 196 < 198 draws it. With right
    // edge 20, x = max(2, 0) = 2, and 18 < 18 fails, so the icon is skipped. The y value centres
    // the icon on the rectangle's height and does not add its top.
    const int x = std::max(border, static_cast<int>(rect.right - border - size.cx - 2));
    const int y = (rect.Height() - size.cy) / 2;
    // Drawn whole or not at all: a clipped icon reads as a different picture.
    if (x + size.cx < rect.right - border)
        ::DrawIconEx(dc->GetSafeHdc(), x, y, icon, size.cx, size.cy, 0, nullptr, DI_NORMAL);
}

// Number 4, the one SetTheme maps to the Office XP look.
CXTPCaptionThemeOfficeXP::CXTPCaptionThemeOfficeXP() { m_nTheme = 4; }

void CXTPCaptionThemeOfficeXP::DrawCaptionBack(CDC* dc, CXTPCaption* caption, const CRect& rectIn)
{
    CRect rect(rectIn);
    dc->SetBkMode(TRANSPARENT);
    dc->FillSolidRect(&rect, caption->GetBackgroundColor());
    // In pin mode there is a border band and an inner fill. In close mode there is one raised
    // frame in manager colours, and the caption's border, inner colour and style bits are ignored.
    if (caption->IsTextButton()) {
        rect.DeflateRect(caption->GetBorder(), caption->GetBorder());
        dc->FillSolidRect(&rect, caption->GetInnerColor());
    } else {
        dc->Draw3dRect(&rect, ManagerColour(kHighlight), ManagerColour(kShadow));
    }
}

CXTPCaptionThemeOffice2003::CXTPCaptionThemeOffice2003() { m_nTheme = 5; }

void CXTPCaptionThemeOffice2003::DrawCaptionBack(CDC* dc, CXTPCaption* caption, const CRect& rectIn)
{
    CRect rect(rectIn);
    dc->SetBkMode(TRANSPARENT);
    CXTPColorManager* colors = GetColorManager();
    const COLORREF line = ManagerColour(kCaptionLine);
    // Neither branch uses the caption's own colours: pin mode gets its gradient framed all round,
    // close mode another gradient with a single line along the bottom edge.
    if (caption->IsTextButton()) {
        GetDrawHelpers()->GradientFillColorGradient(dc, &rect, colors->Gradient(kGradientPinCaption), FALSE);
        FrameSolid(dc, rect, line);
    } else {
        GetDrawHelpers()->GradientFillColorGradient(dc, &rect, colors->Gradient(kGradientCaption), FALSE);
        dc->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, line);
    }
}

// ---- caption-button looks ------------------------------------------------------------------------

CXTPCaptionButtonTheme::CXTPCaptionButtonTheme() { m_bOffsetHiLiteText = FALSE; }

void CXTPCaptionButtonTheme::DrawButtonBackground(CDC* dc, CXTPButton* button)
{
    // A hot or down button gets the face colour with a 3D frame: sunken when down, raised when
    // only hot.
    if (IsButtonIdle(button)) {
        FillIdleFace(dc, button, m_crBack);
        return;
    }
    CRect rect = button->GetButtonRect();
    dc->FillSolidRect(&rect, ManagerColour(kFace));
    if (IsButtonDown(button))
        dc->Draw3dRect(&rect, ManagerColour(kShadow), ManagerColour(kHighlight));
    else
        dc->Draw3dRect(&rect, ManagerColour(kHighlight), ManagerColour(kShadow));
}

COLORREF CXTPCaptionButtonTheme::GetTextColor(CXTPButton* button)
{
    // Disabled is tested first, so a disabled button shows grey text even while hot.
    if (!button->IsWindowEnabled())
        return ManagerColour(kGrayText);
    if (IsButtonIdle(button))
        return IdleTextColour(button, m_crText);
    return ManagerColour(kButtonText);
}

void CXTPCaptionButtonTheme::DrawCaptionButtonText(CDC* dc, CXTPButton* button)
{
    DrawCaptionTextOnButton(dc, button, GetTextColor(button), m_bOffsetHiLiteText);
}

CXTPCaptionButtonThemeOfficeXP::CXTPCaptionButtonThemeOfficeXP() { m_bOffsetHiLiteText = FALSE; }

// Hot and down differ only in fill colour; both get the same flat frame.
void CXTPCaptionButtonThemeOfficeXP::DrawButtonBackground(CDC* dc, CXTPButton* button)
{
    if (IsButtonIdle(button)) {
        FillIdleFace(dc, button, m_crBack);
        return;
    }
    CRect rect = button->GetButtonRect();
    dc->FillSolidRect(&rect, ManagerColour(IsButtonDown(button) ? kXPPressedBack : kXPHotBack));
    FrameSolid(dc, rect, ManagerColour(kXPFrame));
}

COLORREF CXTPCaptionButtonThemeOfficeXP::GetTextColor(CXTPButton* button)
{
    if (!button->IsWindowEnabled())
        return ManagerColour(kGrayText);
    if (IsButtonIdle(button))
        return IdleTextColour(button, m_crText);
    // Hot, pushed or checked buttons use the theme's highlight text colour.
    return m_crTextHilite;
}

void CXTPCaptionButtonThemeOfficeXP::DrawCaptionButtonText(CDC* dc, CXTPButton* button)
{
    DrawCaptionTextOnButton(dc, button, GetTextColor(button), m_bOffsetHiLiteText);
}

CXTPCaptionButtonThemeOffice2003::CXTPCaptionButtonThemeOffice2003() = default;

void CXTPCaptionButtonThemeOffice2003::DrawButtonBackground(CDC* dc, CXTPButton* button)
{
    // Without a window nothing is drawn, because the mapping below needs the button's window.
    if (!button->GetSafeHwnd())
        return;
    CXTPCaption* caption = GetLiveCaptionOf(button);
    // A button without a live caption paints as a plain Office 2003 button.
    if (!caption) {
        CXTPButtonOffice2003Theme::DrawButtonBackground(dc, button);
        return;
    }
    CXTPColorManager* colors = GetColorManager();
    const CRect rect = button->GetButtonRect();
    if (IsButtonIdle(button)) {
        // The caption's own gradient, laid where the caption has it, so the idle button is
        // seamless with the caption around it.
        CRect captionRect;
        caption->GetClientRect(&captionRect);
        ::MapWindowPoints(caption->GetSafeHwnd(), button->GetSafeHwnd(), reinterpret_cast<POINT*>(&captionRect), 2);
        // The same gradient choice as the Office 2003 caption background, so the idle button
        // matches it in either mode.
        const int gradient = caption->IsTextButton() ? kGradientPinCaption : kGradientCaption;
        GetDrawHelpers()->GradientFillColorGradient(dc, &captionRect, colors->Gradient(gradient), FALSE, &rect);
        return;
    }
    GetDrawHelpers()->GradientFillColorGradient(dc, &rect, colors->Gradient(IsButtonDown(button) ? kGradientPressed : kGradientHot),
                                                FALSE);
    // This frame colour comes from GetLunaColor with the frame index, not from ManagerColour as in
    // the Office XP button.
    FrameSolid(dc, rect, colors->GetLunaColor(kXPFrame));
}

COLORREF CXTPCaptionButtonThemeOffice2003::GetTextColor(CXTPButton* button)
{
    // Same order as the other button looks: disabled, then idle caption colour, then highlight
    // text.
    if (!button->IsWindowEnabled())
        return ManagerColour(kGrayText);
    if (IsButtonIdle(button))
        return IdleTextColour(button, m_crText);
    return m_crTextHilite;
}
