// The flat, ultra-flat, Office and resource-image looks of CXTPButton. Each replaces only the
// background, the marks and the group-box frame of the plain look; the placement of text, icon,
// arrow and label stays the plain look's.

#include "framework/window/Dc.h"
#include "framework/window/Gdi.h"
#include "toolkit/foundation/XTPButton.h"
#include "toolkit/foundation/XTPButtonTheme.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPResourceImage.h"
#include "toolkit/foundation/XTPWinThemeWrapper.h"

#include <cmath>

namespace {

// Toolkit colour indexes these looks use beyond the system ones.
constexpr int kColorToolbarFace = 30;      // XPCOLOR_TOOLBAR_FACE
// Where DrawCheckMark or DrawRadioMark draws a disabled mark, its frame or border comes from
// kColorDisabledMark, and so does the tick or dot of any mark that is disabled or mixed.
constexpr int kColorHighlight = 31;        // hot face
constexpr int kColorHighlightBorder = 32;
constexpr int kColorHighlightPushed = 33;
constexpr int kColorDisabledMark = 35;
constexpr int kColorHighlightChecked = 36;
constexpr int kColorHighlightText = 45;
constexpr int kColorToolbarText = 46;
// Only a disabled radio disc is filled with this colour. A disabled check box is filled with
// COLOR_BTNFACE instead.
constexpr int kColorDisabledRadioFace = 51;

// The colour manager's gradients the Office 2003 look fills with.
constexpr int kGradientChecked = 7;
// DrawButtonBackground of the Office 2003 look chooses among these three: pushed wins over hot,
// and checked is left when neither applies.
constexpr int kGradientPushed = 8;
constexpr int kGradientSelected = 9;

// A button counts as idle only when it is neither hot, nor pushed, nor checked. Any one of the
// three makes the looks paint a state face instead of the resting one.
BOOL IsIdle(CXTPButton* pButton)
{
    return !pButton->IsHot() && !pButton->IsPushed() && !pButton->GetChecked();
}

// Steps every look shares before its own background: nothing for an idle transparent button,
// and the system's visual style when it draws this button. TRUE when that already finished it.
BOOL DrawCommonBackground(CXTPButtonTheme* theme, CDC* pDC, CXTPButton* pButton)
{
    // A transparent button at rest lets its parent show through. Once it is hot, pushed or checked
    // it gets a face like any other button.
    if (pButton->GetTransparent() && IsIdle(pButton))
        return TRUE;
    // An active visual style outranks every look's own colours, so the look-specific code after
    // this call runs only when no style applies.
    if (theme->IsVisualStyleActive(pButton)) {
        theme->DrawThemedBackground(pDC, pButton);
        return TRUE;
    }
    return FALSE;
}

// Gives a one-pixel outline in a single colour. Both Draw3dRect edges get the same colour, so the
// outline is neither raised nor sunken.
void Frame(CDC* pDC, const CRect& rect, COLORREF color)
{
    pDC->Draw3dRect(&rect, color, color);
}

} // namespace

// Pixels within one pixel of the rim blend border into fill by their signed distance d - radius.
// Inner pixels take the plain fill. Pixels further out are left alone, so the background stays
// visible at the corners. For a rect 13 wide starting at 0, the radius is (12)/2 - 0.25 = 5.75.
void XTPDrawAntialiasedDisc(CDC* pDC, const CRect& rect, COLORREF border, COLORREF fill)
{
    // The radius comes from the width alone; a quarter pixel less keeps the rim inside the box.
    const double radius = (rect.right - rect.left - 1) / 2.0 - 0.25;
    // This is the centre of the pixel grid. For a rect from 0 to 13 it is 6.0, the middle pixel;
    // an even width puts it between two pixels.
    const double cx = (rect.left + rect.right - 1) / 2.0;
    const double cy = (rect.top + rect.bottom - 1) / 2.0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            // Example with centre (6, 6) and radius 5.75: pixel (0, 6) has d = 6, so it lies in
            // [4.75, 6.75] and is blended with 0.25. Pixel (6, 6) has d = 0 and takes the fill.
            const double d = std::hypot(x - cx, y - cy);
            if (d >= radius - 1 && d <= radius + 1)
                MixPixelColor(pDC, x, y, border, fill, d - radius);
            else if (d < radius - 1)
                pDC->SetPixelV(x, y, fill);
        }
    }
}

// ---- flat ----

CXTPButtonFlatTheme::CXTPButtonFlatTheme()
{
    m_nTheme = xtpControlThemeFlat;
    m_bFlat = TRUE;
}

void CXTPButtonFlatTheme::DrawButtonBackground(CDC* pDC, CXTPButton* pButton)
{
    if (DrawCommonBackground(this, pDC, pButton))
        return;
    CRect rect = pButton->GetButtonRect();
    FillSolid(pDC, rect, pButton->GetBackColor());
    // A default button gets an extra outer frame in the window-frame colour, and the rest is drawn
    // one pixel further in. The result is a double dark rim.
    if (pButton->GetButtonType() == BS_DEFPUSHBUTTON) {
        Frame(pDC, rect, ManagerColour(COLOR_WINDOWFRAME));
        rect.DeflateRect(1, 1);
    }
    // The dark frame has a window-coloured frame just inside it. The fill under both is the
    // button's own back colour, not a theme colour.
    Frame(pDC, rect, ManagerColour(COLOR_WINDOWFRAME));
    rect.DeflateRect(1, 1);
    Frame(pDC, rect, ManagerColour(COLOR_WINDOW));
}

// ---- ultra-flat ----

CXTPButtonUltraFlatTheme::CXTPButtonUltraFlatTheme()
{
    m_nTheme = xtpControlThemeUltraFlat;
    m_nFocusInset = 3;
    m_bFlat = TRUE;
    // When this flag is FALSE, GetMarkFaceColor uses only the window and button-face colours, and
    // the radio border stays the shadow colour even while hot.
    m_bUseThemeColors = TRUE;
}

void CXTPButtonUltraFlatTheme::RefreshMetrics(CXTPButton* pButton)
{
    // The base pass runs first, so each colour set after it in this method holds this look's own
    // standard value.
    CXTPButtonTheme::RefreshMetrics(pButton);
    const COLORREF back = pButton->GetBackColor();
    // Both borders take the button shadow, so hot and resting frames look alike here. Office XP
    // and Office 2003 override m_crBorderHilite with a real highlight.
    m_crBorderHilite.SetStandardValue(ManagerColour(COLOR_BTNSHADOW));
    m_crBorderShadow.SetStandardValue(ManagerColour(COLOR_BTNSHADOW));
    m_crBack.SetStandardValue(back);
    m_crText.SetStandardValue(pButton->GetTextColor());
    // The pushed face lies halfway between the shadow and the button's back colour.
    m_crBackPushed.SetStandardValue(CXTPColorManager::MixColors(ManagerColour(COLOR_BTNSHADOW), back, 50));
    const COLORREF hot = CXTPColorManager::MixColors(back, ManagerColour(COLOR_WINDOW), 30);
    m_crBackHilite.SetStandardValue(hot);
    m_crTextHilite.SetStandardValue(pButton->GetTextColor());
    // Each term truncated on its own, as the integer arithmetic of the look always did.
    const COLORREF face = ManagerColour(kColorToolbarFace), window = ManagerColour(COLOR_WINDOW);
    // Worked per channel with hot 200, face 180 and window 255: 20 + 90 + 102 = 212. The weights
    // add up to 100, so the result stays within 0..255. Truncating each term on its own can come
    // out up to 2 lower than truncating the sum once.
    auto channel = [](int h, int f, int w) { return h * 10 / 100 + f * 50 / 100 + w * 40 / 100; };
    m_crBackChecked.SetStandardValue(RGB(channel(GetRValue(hot), GetRValue(face), GetRValue(window)),
                                         channel(GetGValue(hot), GetGValue(face), GetGValue(window)),
                                         channel(GetBValue(hot), GetBValue(face), GetBValue(window))));
}

void CXTPButtonUltraFlatTheme::FillStateBackground(CDC* pDC, CXTPButton* pButton, const CRect& rect)
{
    // The shown callers reach this only for non-idle buttons, so at least one flag is set and the
    // pushed default never paints a button at rest.
    const BOOL hot = pButton->IsHot(), pressed = pButton->IsPushed(), checked = pButton->GetChecked() != 0;
    COLORREF color = m_crBackPushed;
    if (hot && !pressed && !checked)
        color = m_crBackHilite;
    else if (checked && !hot && !pressed)
        color = m_crBackChecked;
    // Pressed, or hot and checked: the pressed face.
    FillSolid(pDC, rect, color);
}

void CXTPButtonUltraFlatTheme::DrawButtonBackground(CDC* pDC, CXTPButton* pButton)
{
    if (DrawCommonBackground(this, pDC, pButton))
        return;
    CRect rect = pButton->GetButtonRect();
    // As in the flat look, a default button gets an extra outer shadow frame, and everything after
    // it is drawn one pixel in.
    if (pButton->GetButtonType() == BS_DEFPUSHBUTTON) {
        Frame(pDC, rect, m_crBorderShadow);
        rect.DeflateRect(1, 1);
    }
    // At rest the face is the button's own back colour rather than m_crBack, framed in shadow. The
    // Office XP override fills with m_crBack instead and has no default-button frame.
    if (IsIdle(pButton)) {
        FillSolid(pDC, rect, pButton->GetBackColor());
        Frame(pDC, rect, m_crBorderShadow);
        return;
    }
    FillStateBackground(pDC, pButton, rect);
    Frame(pDC, rect, m_crBorderHilite);
}

// Hot and pressed together give the pushed face, either one alone gives the highlight face, and
// neither gives the window colour.
COLORREF CXTPButtonUltraFlatTheme::GetMarkFaceColor(CXTPButton* pButton) const
{
    const BOOL hot = pButton->IsHot(), pressed = pButton->IsPushed();
    if (m_bUseThemeColors) {
        if (hot && pressed)
            return m_crBackPushed;
        if (hot || pressed)
            return m_crBackHilite;
        return ManagerColour(COLOR_WINDOW);
    }
    // Without theme colours only the hot-and-pressed case differs, and it takes the button face.
    return (hot && pressed) ? ManagerColour(COLOR_BTNFACE) : ManagerColour(COLOR_WINDOW);
}

void CXTPButtonUltraFlatTheme::DrawCheckMark(CDC* pDC, CXTPButton* pButton)
{
    const CRect rect = CalcRect(pDC, pButton, xtpButtonPartCheckMark);
    const BOOL enabled = pButton->IsWindowEnabled();
    // These are the disabled values. An enabled mark replaces both fill and frame.
    COLORREF fill = ManagerColour(COLOR_BTNFACE), frame = ManagerColour(kColorDisabledMark);
    if (enabled) {
        fill = GetMarkFaceColor(pButton);
        // Unlike the radio border, the check-box frame turns highlighted while hot or pushed
        // whether or not theme colours are in use.
        frame = (pButton->IsHot() || pButton->IsPushed()) ? static_cast<COLORREF>(m_crBorderHilite)
                                                          : static_cast<COLORREF>(m_crBorderShadow);
    }
    FillSolid(pDC, rect, fill);
    Frame(pDC, rect, frame);

    const int checked = pButton->GetChecked();
    if (!checked)
        return;
    // A mixed (indeterminate) state draws the same tick as checked, only in the disabled colour.
    const COLORREF tick = (enabled && checked != BST_INDETERMINATE) ? ManagerColour(COLOR_BTNTEXT) : ManagerColour(kColorDisabledMark);
    const int cx = (rect.left + rect.right) / 2;
    const int cy = (rect.top + rect.bottom) / 2 + 1;
    // A mirrored context flips x itself, so the tick is mirrored back to keep its shape.
    const int sign = IsDCMirrored(pDC) ? -1 : 1;
    CXTPPenDC pen(pDC->GetSafeHdc(), tick);
    // Three one-pixel polylines, each a row below the last, make a tick three pixels thick. For i
    // = 0, sign 1 and centre (10, 11), the line runs from (7, 9) down to (9, 11) and then up to
    // (14, 6).
    for (int i = 0; i < 3; ++i) {
        const POINT points[3] = {{cx - 3 * sign, cy + i - 2}, {cx - 1 * sign, cy + i}, {cx + 4 * sign, cy + i - 5}};
        pDC->Polyline(points, 3);
    }
}

void CXTPButtonUltraFlatTheme::DrawRadioMark(CDC* pDC, CXTPButton* pButton)
{
    const CRect rect = CalcRect(pDC, pButton, xtpButtonPartRadioMark);
    const BOOL enabled = pButton->IsWindowEnabled();
    COLORREF fill = ManagerColour(kColorDisabledRadioFace), border = ManagerColour(kColorDisabledMark);
    if (enabled) {
        fill = GetMarkFaceColor(pButton);
        // The radio border needs m_bUseThemeColors as well as hot or pushed before it takes the
        // highlight colour.
        border = (m_bUseThemeColors && (pButton->IsHot() || pButton->IsPushed()))
                     ? static_cast<COLORREF>(m_crBorderHilite)
                     : static_cast<COLORREF>(m_crBorderShadow);
    }
    XTPDrawAntialiasedDisc(pDC, rect, border, fill);
    const int checked = pButton->GetChecked();
    if (!checked)
        return;
    const COLORREF dot = (enabled && checked != BST_INDETERMINATE) ? ManagerColour(COLOR_BTNTEXT) : ManagerColour(kColorDisabledMark);
    // The dot is a fixed 5-by-5 disc, 4 pixels in from the mark's top-left corner, whatever the
    // mark's size. Its radius works out to 4 / 2 - 0.25 = 1.75. Border and fill share one colour,
    // so it draws as a solid antialiased dot.
    XTPDrawAntialiasedDisc(pDC, CRect(rect.left + 4, rect.top + 4, rect.left + 9, rect.top + 9), dot, dot);
}

void CXTPButtonUltraFlatTheme::DrawGroupBox(CDC* pDC, CXTPButton* pButton)
{
    // With a visual style the base group box is drawn in full, frame and caption alike.
    if (IsVisualStyleActive(pButton)) {
        CXTPButtonTheme::DrawGroupBox(pDC, pButton);
        return;
    }
    const CRect frame = CalcRect(pDC, pButton, xtpButtonPartGroupFrame);
    CRect caption = CalcRect(pDC, pButton, xtpButtonPartGroupCaption);
    // BS_CENTER covers both horizontal alignment bits, so the masked value equals BS_RIGHT only
    // for right-aligned text. Centred text counts as not right-aligned.
    const BOOL rightAligned = (pButton->GetTextAlignment() & BS_CENTER) == BS_RIGHT;
    // The gap kept for the caption moves m_cxEdge to the right for right-aligned text and to the
    // left otherwise.
    caption.OffsetRect(rightAligned ? m_cxEdge : -m_cxEdge, 0);
    // Excluding the caption keeps the frame line from running through the text. An empty caption
    // excludes nothing, and the frame is drawn whole.
    if (!caption.IsRectEmpty())
        pDC->ExcludeClipRect(&caption);
    // The header style draws only a one-pixel line along the top of the frame rectangle instead of
    // the full outline.
    if (pButton->GetGroupBoxStyle() == xtpGroupBoxHeader)
        pDC->FillSolidRect(frame.left, frame.top, frame.Width(), 1, m_crBorderShadow);
    else
        Frame(pDC, frame, m_crBorderShadow);
    // This removes the exclusion so that later drawing on this DC reaches the caption area again.
    pDC->SelectClipRgn(nullptr);
}

// ---- Office 2000 ----

CXTPButtonOffice2000Theme::CXTPButtonOffice2000Theme()
{
    m_nTheme = xtpControlThemeOffice2000;
    m_nFocusInset = 2;
    m_bUseThemeColors = FALSE;
}

void CXTPButtonOffice2000Theme::DrawButtonBackground(CDC* pDC, CXTPButton* pButton)
{
    if (DrawCommonBackground(this, pDC, pButton))
        return;
    const CRect rect = pButton->GetButtonRect();
    FillSolid(pDC, rect, pButton->GetBackColor());
    // Pushed or checked swaps the two edge colours so the button looks sunk. Otherwise the
    // highlight is at the top-left and the shadow at the bottom-right.
    if (pButton->IsPushed() || pButton->GetChecked())
        Draw3dRect(pDC, rect, m_crBorderShadow, m_crBorder3DHilite);
    else
        Draw3dRect(pDC, rect, m_crBorder3DHilite, m_crBorderShadow);
}

// ---- Office XP ----

CXTPButtonOfficeXPTheme::CXTPButtonOfficeXPTheme()
{
    m_nTheme = xtpControlThemeOfficeXP;
    m_nFocusInset = 2;
    m_bOffsetHiLiteText = FALSE;
}

void CXTPButtonOfficeXPTheme::RefreshMetrics(CXTPButton* pButton)
{
    // Every colour the ultra-flat pass set is replaced below, so its blended checked and pushed
    // faces are not kept.
    CXTPButtonUltraFlatTheme::RefreshMetrics(pButton);
    m_crBorderHilite.SetStandardValue(ManagerColour(kColorHighlightBorder));
    m_crBorderShadow.SetStandardValue(ManagerColour(COLOR_BTNSHADOW));
    m_crBack.SetStandardValue(ManagerColour(kColorToolbarFace));
    m_crText.SetStandardValue(ManagerColour(kColorToolbarText));
    m_crBackPushed.SetStandardValue(ManagerColour(kColorHighlightPushed));
    m_crBackHilite.SetStandardValue(ManagerColour(kColorHighlight));
    m_crTextHilite.SetStandardValue(ManagerColour(kColorHighlightText));
    m_crBackChecked.SetStandardValue(ManagerColour(kColorHighlightChecked));
}

void CXTPButtonOfficeXPTheme::DrawButtonBackground(CDC* pDC, CXTPButton* pButton)
{
    if (DrawCommonBackground(this, pDC, pButton))
        return;
    const CRect rect = pButton->GetButtonRect();
    // Idle Office XP buttons are filled with m_crBack and get no extra frame for a default button,
    // unlike the ultra-flat look.
    if (IsIdle(pButton)) {
        FillSolid(pDC, rect, m_crBack);
        Frame(pDC, rect, m_crBorderShadow);
        return;
    }
    FillStateBackground(pDC, pButton, rect);
    Frame(pDC, rect, m_crBorderHilite);
}

// ---- Office 2003 ----

CXTPButtonOffice2003Theme::CXTPButtonOffice2003Theme()
{
    m_nTheme = xtpControlThemeOffice2003;
}

void CXTPButtonOffice2003Theme::RefreshMetrics(CXTPButton* pButton)
{
    CXTPButtonOfficeXPTheme::RefreshMetrics(pButton);
    const int scheme = GetColorManager()->GetCurrentSystemTheme();
    // Scheme 0 means no colour scheme. m_bLunaTheme then stays FALSE, and DrawButtonBackground
    // hands the whole job to the Office XP look.
    m_bLunaTheme = scheme != 0;
    if (!m_bLunaTheme)
        return;    // without a scheme the look is Office XP's
    switch (scheme) {
    case 2:    // olive
        m_crBack.SetStandardValue(RGB(197, 212, 159));
        m_crBorderShadow.SetStandardValue(RGB(164, 185, 127));
        m_crBorderHilite.SetStandardValue(RGB(63, 93, 56));
        break;
    case 3:    // silver
        m_crBack.SetStandardValue(RGB(192, 192, 211));
        m_crBorderShadow.SetStandardValue(RGB(165, 172, 178));
        m_crBorderHilite.SetStandardValue(RGB(75, 75, 11));
        break;
    default:    // blue, and the schemes that borrow its colours
        m_crBack.SetStandardValue(RGB(169, 199, 240));
        m_crBorderShadow.SetStandardValue(RGB(127, 157, 185));
        m_crBorderHilite.SetStandardValue(RGB(0, 0, 128));
        break;
    }
    // The state colours below are the same for every scheme; only the back colour and the two
    // borders vary.
    m_crText.SetStandardValue(RGB(0, 0, 0));
    m_crBackPushed.SetStandardValue(RGB(254, 128, 62));
    m_crBackHilite.SetStandardValue(RGB(255, 238, 194));
    m_crTextHilite.SetStandardValue(RGB(0, 0, 0));
    m_crBackChecked.SetStandardValue(RGB(255, 192, 111));
}

void CXTPButtonOffice2003Theme::DrawButtonBackground(CDC* pDC, CXTPButton* pButton)
{
    // This is checked before the transparent and visual-style steps, because the Office XP path
    // runs those itself.
    if (!m_bLunaTheme) {
        CXTPButtonOfficeXPTheme::DrawButtonBackground(pDC, pButton);
        return;
    }
    if (DrawCommonBackground(this, pDC, pButton))
        return;
    const CRect rect = pButton->GetButtonRect();
    if (IsIdle(pButton)) {
        FillSolid(pDC, rect, m_crBack);
        Frame(pDC, rect, m_crBorderShadow);
        return;
    }
    // Checked is the starting choice. The button is not idle here, so when it is neither pushed
    // nor hot it must be checked.
    int gradient = kGradientChecked;
    if (pButton->IsPushed())
        gradient = kGradientPushed;
    else if (pButton->IsHot())
        gradient = kGradientSelected;
    GetDrawHelpers()->GradientFillColorGradient(pDC, &rect, GetColorManager()->Gradient(gradient), FALSE);
    Frame(pDC, rect, m_crBorderHilite);
}

// ---- resource images ----

CXTPButtonResourceTheme::CXTPButtonResourceTheme()
{
    m_nTheme = xtpControlThemeResource;
    m_nFocusInset = 2;
}

void CXTPButtonResourceTheme::RefreshMetrics(CXTPButton* pButton)
{
    CXTPButtonUltraFlatTheme::RefreshMetrics(pButton);
    // A style without the entry keeps the ultra-flat shadow rather than an invalid colour.
    const COLORREF frame = GetResourceImages()->GetColor(L"Controls", L"GroupBoxFrame", static_cast<COLORREF>(-1));
    if (frame != static_cast<COLORREF>(-1))
        m_crBorderShadow.SetStandardValue(frame);
}

void CXTPButtonResourceTheme::DrawButtonBackground(CDC* pDC, CXTPButton* pButton)
{
    if (DrawCommonBackground(this, pDC, pButton))
        return;
    // A style without a push-button image falls back to the base look's background, not the
    // ultra-flat one.
    CXTPResourceImage* image = GetResourceImages()->GetImage(L"PUSHBUTTON");
    if (!image) {
        CXTPButtonTheme::DrawButtonBackground(pDC, pButton);
        return;
    }
    // The image stacks five states: normal, hot, pressed, disabled, default.
    int state = 0;
    // Priority runs disabled, pushed, hot, checked, default. A checked button at rest reuses the
    // pressed slice, and a default button shows its own slice only when nothing else applies.
    if (!pButton->IsWindowEnabled())
        state = 3;
    else if (pButton->IsPushed())
        state = 2;
    else if (pButton->IsHot())
        state = 1;
    else if (pButton->GetChecked())
        state = 2;
    else if (pButton->GetButtonType() == BS_DEFPUSHBUTTON)
        state = 4;
    const CRect rect = pButton->GetButtonRect();
    image->DrawImageTransparent(pDC, rect, image->GetStateRect(state, 5), CRect(4, 4, 4, 4), RGB(255, 0, 255));
}

namespace {

// The unchecked state of a mark in the resource strips: normal, hot, pressed (while hot), disabled;
// checked and mixed states follow in steps of 4.
int MarkImageState(CXTPButton* pButton)
{
    // Pushed counts only while the button is also hot. When pushed with the cursor elsewhere, the
    // normal image shows.
    if (!pButton->IsWindowEnabled())
        return 3;
    if (pButton->IsPushed() && pButton->IsHot())
        return 2;
    return pButton->IsHot() ? 1 : 0;
}

} // namespace

void CXTPButtonResourceTheme::DrawCheckMark(CDC* pDC, CXTPButton* pButton)
{
    // An active visual style always wins: no image is looked up, and the base look draws the
    // system mark.
    CXTPResourceImage* image =
        IsVisualStyleActive(pButton) ? nullptr : GetResourceImages()->GetImage(L"TOOLBARBUTTONCHECKBOX");
    if (!image) {
        CXTPButtonTheme::DrawCheckMark(pDC, pButton);
        return;
    }
    int state = MarkImageState(pButton);
    const int checked = pButton->GetChecked();
    // The check strip holds 12 images: 0-3 unchecked, 4-7 checked, 8-11 mixed. For example, a hot
    // checked box gives 1 + 4 = 5.
    if (checked == BST_CHECKED)
        state += 4;
    else if (checked == BST_INDETERMINATE)
        state += 8;
    const CRect rect = CalcRect(pDC, pButton, xtpButtonPartCheckMark);
    image->DrawImage(pDC, rect, image->GetStateRect(state, 12), CRect(0, 0, 0, 0));
}

void CXTPButtonResourceTheme::DrawRadioMark(CDC* pDC, CXTPButton* pButton)
{
    CXTPResourceImage* image =
        IsVisualStyleActive(pButton) ? nullptr : GetResourceImages()->GetImage(L"TOOLBARBUTTONRADIOBUTTON");
    if (!image) {
        CXTPButtonTheme::DrawRadioMark(pDC, pButton);
        return;
    }
    int state = MarkImageState(pButton);
    // The radio strip holds only 8 images, so any nonzero check state, mixed included, takes the
    // checked row.
    if (pButton->GetChecked())
        state += 4;
    const CRect rect = CalcRect(pDC, pButton, xtpButtonPartRadioMark);
    image->DrawImage(pDC, rect, image->GetStateRect(state, 8), CRect(0, 0, 0, 0));
}
