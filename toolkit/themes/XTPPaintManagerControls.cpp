// The base drawing and measuring of controls: the layout of a control on a menu bar or toolbar,
// menu-item text, edit and combo labels, captions, the small glyphs, the expand and caption
// buttons and a floating bar's caption. Themes paint the backgrounds (DrawRectangle) and pick
// the state colours (GetRectangleTextColor); everything here is placement.
//
// Every slot measures and draws in one routine (the draw flag), so a bar's layout and its
// painting cannot disagree. All text is measured through DrawControlText so that the measuring
// of every slot follows one rule. Measuring may be handed no DC: a screen DC stands in.

#include "toolkit/themes/XTPPaintManager.h"

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControlComboBox.h"
#include "toolkit/commandbars/XTPControlEdit.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/ribbon/XTPRibbonPaintManager.h"

#include <algorithm>
#include <optional>

namespace {

// The bar type of a ribbon (its command-bar type answers the ribbon query).
constexpr int kRibbonBarType = 3;

// The check box and radio button marks are drawn this size whatever the font.
constexpr int kMarkSize = 13;
// Pixels between a check mark and its caption.
constexpr int kMarkGap = 5;
// Width of a caption-less, icon-less split button or caption-beside button.
constexpr int kBareButtonSide = 22;
// The height of a two-line caption below an icon.
constexpr int kTwoLineCaptionHeight = 24;
// The parts of the "BUTTON" visual-style class.
constexpr int kRadioButtonPart = 2;
constexpr int kCheckBoxPart = 3;
// The Marlett glyphs of caption buttons are 8 points at 96 DPI, scaled against the DC.
constexpr int kMarlettTenthsAt96 = 80;

// The DC to measure with: the given one when it has a handle, else the screen's for the scope.
// Drawing always uses the given DC: a DC without a handle is passed through (its calls fail
// quietly) rather than drawing onto the screen.
class CMeasureDC {
public:
    // With draw set, the given pointer is kept even when it is null or has no handle, which is why
    // the drawing entry points below return early on a null DC. Measuring with no usable DC
    // borrows the screen DC instead, and the destructor gives it back.
    explicit CMeasureDC(CDC* dc, BOOL draw = FALSE)
    {
        if (draw || (dc && dc->GetSafeHdc())) {
            m_pDC = dc;
        } else {
            m_screen.Attach(::GetDC(nullptr));
            m_pDC = &m_screen;
        }
    }
    // Copying is removed because two copies would each release the same screen DC.
    CMeasureDC(const CMeasureDC&) = delete;
    CMeasureDC& operator=(const CMeasureDC&) = delete;
    ~CMeasureDC()
    {
        // Only a borrowed screen DC is released; a caller's DC is left as it is.
        if (m_pDC == &m_screen)
            ::ReleaseDC(nullptr, m_screen.Detach());
    }
    CDC* Get() const { return m_pDC; }

private:
    // Holds the screen DC only while measuring without a usable DC; otherwise it stays unattached.
    CDC m_screen;
    CDC* m_pDC = nullptr;    // not owned
};

// A control without a parent bar counts as sitting on a normal bar; BarPosition below likewise
// falls back to the top position.
int BarType(const CXTPControl* control)
{
    CXTPCommandBar* bar = control->GetParent();
    return bar ? bar->GetType() : xtpBarTypeNormal;
}

int BarPosition(const CXTPControl* control)
{
    CXTPCommandBar* bar = control->GetParent();
    return bar ? bar->GetPosition() : xtpBarTop;
}

// The height of one space in the font, used as the font's line height; the font stays selected
// only for this call.
int SpaceHeight(CDC* dc, CFont* font)
{
    CXTPFontDC select(dc, font);
    return dc->GetTextExtent(L" ", 1).cy;
}

// Returns a stripped copy, so the caller's caption keeps its mnemonic ampersands.
CString WithoutAmpersands(const CString& text)
{
    CString plain = text;
    CXTPPaintManager::StripCaptionAmpersands(plain);
    return plain;
}

// A control that opens a bar of its own shows a drop-down arrow; a popup kind without a bar
// acts as a plain button and promises no menu.
BOOL HasPopupBar(const CXTPControl* control)
{
    return control->GetSubBar() != nullptr;
}

// The icon a control shows on a bar, or null: none in the caption-only styles, none for a
// popup in automatic style, none without an icon id of any kind.
CXTPImageManagerIcon* FindBarIcon(CXTPControl* control, int width)
{
    // The checks run in order: the two caption-only styles (xtpButtonCaption and style 5), then a
    // popup in automatic style, then a control with no icon id. Only after all three is the icon
    // looked up at the requested width, and that lookup may itself give null.
    const int style = control->GetEffectiveStyle();
    if (style == xtpButtonCaption || style == 5)
        return nullptr;
    if (control->GetType() == xtpControlPopup && style == xtpButtonAutomatic)
        return nullptr;
    if (control->GetIconIdUsed() == 0)
        return nullptr;
    return control->GetIcon(width);
}

// A filled triangle in the given colour.
void Triangle(CDC* dc, CPoint a, CPoint b, CPoint c, COLORREF color)
{
    CXTPDrawHelpers::DrawFilledTriangle(dc, a, b, c, color);
}

// A Marlett glyph centred in the rectangle: 8 points at 96 DPI, scaled to the DC's resolution.
void DrawMarlettGlyph(CDC* dc, const CString& glyph, CRect rect, COLORREF color)
{
    // Clamped to 1 so that a DC reporting no resolution cannot cause a division by zero.
    const int dpi = std::max(1, dc->GetDeviceCaps(LOGPIXELSX));
    CFont font;
    // At 96 DPI this asks for 80 tenths of a point and at 192 DPI for 40. Because the DC converts
    // points to pixels by its own resolution, both come out at the same pixel height on a DC whose
    // horizontal and vertical resolutions match.
    font.CreatePointFont(kMarlettTenthsAt96 * 96 / dpi, L"Marlett", dc);
    CXTPFontDC select(dc, &font);
    // A skin colour may replace the requested one, with button text as the fallback. The previous
    // text colour and background mode are restored after drawing, so the caller's DC state is
    // unchanged.
    const COLORREF previousColor =
        dc->SetTextColor(XTPSkinColorOr(color, GetColorManager()->GetColor(COLOR_BTNTEXT)));
    const int previousMode = dc->SetBkMode(TRANSPARENT);
    dc->DrawText(glyph, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SetBkMode(previousMode);
    XTPSetSkinTextColor(dc, previousColor);
}

}    // namespace

// ---- background and text colour ------------------------------------------------------------------

BOOL CXTPPaintManager::OfferControlToRibbonPainter(CDC* dc, CXTPControl* control)
{
    // A null control is answered FALSE so that the caller goes on to its own painting.
    if (!control)
        return FALSE;
    CXTPCommandBar* bar = control->GetParent();
    // Only a control inside a ribbon group, or on a bar of the ribbon type, is offered; every
    // other control keeps the theme's painting.
    if (!control->GetRibbonGroup() && !(bar && bar->GetType() == kRibbonBarType))
        return FALSE;
    CXTPRibbonPaintManager* painter = GetRibbonPaintManager();
    // TRUE only when a ribbon painter exists and reports that it drew; on FALSE the caller paints
    // the face itself.
    return painter && painter->DrawControlGroupingBackground(dc, control);
}

void CXTPPaintManager::DrawControlEntry(CDC* dc, CXTPControl* control)
{
    // A ribbon's painter may draw the control's face itself (a grouped control's piece of its run).
    if (OfferControlToRibbonPainter(dc, control))
        return;
    // Otherwise the theme paints the face from the control's full state together with its bar's
    // type and position.
    DrawRectangle(dc, control->GetRect(), control->GetSelectionState(), control->GetPressed(), control->GetEnabled(),
                  control->GetChecked(), control->IsPopupOpen(), BarType(control), BarPosition(control));
}

COLORREF CXTPPaintManager::GetControlTextColor(CXTPControl* control)
{
    int enabled = control->GetEnabled();
    if (control->GetType() == xtpControlSplitButtonPopup) {
        // 4 greys only the drop-down part, 5 only the command part: the caption goes with the
        // part it sits on, which is the drop-down part in caption-below style.
        const int greyedPart = control->GetEffectiveStyle() == xtpButtonIconAndCaptionBelow ? 4 : 5;
        // Example: a caption-below split button with enabled value 4 comes out disabled, while one
        // with value 5 stays enabled. In the other styles it is value 5 that disables. Any other
        // non-zero value counts as enabled.
        enabled = enabled != 0 && enabled != greyedPart;
    }
    const int type = control->GetType();
    // A check box or radio button off a popup bar takes its caption colour from the plain state
    // only, so hover, press, check and open state do not tint the caption. Its mark, drawn with
    // those states, shows them instead.
    if ((type == xtpControlCheckBox || type == xtpControlRadioButton) && BarType(control) != xtpBarTypePopup)
        return GetRectangleTextColor(FALSE, FALSE, enabled, FALSE, FALSE, BarType(control), BarPosition(control));
    return GetRectangleTextColor(control->GetSelectionState(), control->GetPressed(), enabled, control->GetChecked(),
                                 control->IsPopupOpen(), BarType(control), BarPosition(control));
}

COLORREF CXTPPaintManager::GetEditBackgroundColor(CXTPControl* control)
{
    return GetColor(control->GetEnabled() ? COLOR_WINDOW : COLOR_BTNFACE);
}

// Edits and combos measure and draw their labels. Every other type is laid out by where it sits:
// as a menu item on a popup bar, or otherwise as a button on a menu bar or toolbar.
CSize CXTPPaintManager::DrawControl(CDC* dc, CXTPControl* control, BOOL draw)
{
    switch (control->GetType()) {
    case xtpControlEdit:
        return DrawControlEdit(dc, control, draw);
    case xtpControlComboBox:
        return DrawControlComboBox(dc, control, draw);
    default:
        if (BarType(control) == xtpBarTypePopup)
            return DrawControlOnPopupBar(dc, control, draw);
        return DrawControlOnBar(dc, control, draw);
    }
}

// ---- metrics shared by the slots -----------------------------------------------------------------

CSize CXTPPaintManager::ApplyControlSize(CXTPControl* control, CSize size, BOOL vertical) const
{
    // A positive fixed width or height replaces the measured one; zero or a negative value keeps
    // the measurement.
    const int fixedWidth = control->GetWidth();
    const int fixedHeight = control->GetHeight();
    // On a vertical bar the control's width runs down the bar. Example: a fixed width of 80 on a
    // vertical bar sets size.cy to 80 and leaves size.cx untouched.
    LONG& alongWidth = vertical ? size.cy : size.cx;
    LONG& alongHeight = vertical ? size.cx : size.cy;
    if (fixedWidth > 0)
        alongWidth = fixedWidth;
    if (fixedHeight > 0)
        alongHeight = fixedHeight;
    return size;
}

// A split button whose own enabled value is 5 is drawn as disabled; every other control follows
// GetEnabled.
BOOL CXTPPaintManager::IsDrawnEnabled(CXTPControl* control)
{
    if (control->GetType() == xtpControlSplitButtonPopup && control->GetOwnEnabled() == 5)
        return FALSE;
    return control->GetEnabled() != FALSE;
}

void CXTPPaintManager::DrawEditBuddyIcon(CDC* dc, CXTPControl* edit, int buddyId, CRect button)
{
    // Nothing is drawn unless there is an edit, an image manager, a positive buddy id, a 16-pixel
    // icon for that id and a DC.
    CXTPImageManager* images = edit ? edit->ResolveImageManager() : nullptr;
    CXTPImageManagerIcon* icon = images && buddyId > 0 ? images->LookupIcon(static_cast<UINT>(buddyId), 16) : nullptr;
    if (!icon || !dc)
        return;
    // The 16 x 16 icon is centred in the button: in a 20-pixel-wide button it starts 2 pixels in.
    const int x = button.left + (button.Width() - 16) / 2;
    const int y = button.top + (button.Height() - 16) / 2;
    // Disabled takes priority over hot, so a disabled edit shows the disabled image even while its
    // buddy is hovered. The hot image is used only when the selection is on the buddy button.
    if (!edit->GetEnabled())
        icon->Draw(dc->GetSafeHdc(), x, y, icon->GetDisabledImage());
    else if (edit->GetSelectionState() == xtpEditBuddy)
        icon->Draw(dc->GetSafeHdc(), x, y, icon->GetHotImage());
    else
        icon->DrawNormal(dc->GetSafeHdc(), x, y);
}

// Example: a 44-pixel icon column with 22-pixel buttons counts as a check column, while a 26-pixel
// column does not. With no bar the answer is FALSE.
BOOL CXTPPaintManager::HasCheckColumn(CXTPCommandBar* bar)
{
    // Room for a second cell, not a theme's few pixels of padding round the icon column.
    return bar && GetIconColumnWidth(bar) >= 2 * GetButtonSize(bar).cx;
}

// Radio items get the dot; every other control type gets the check mark.
void CXTPPaintManager::DrawMenuItemMark(CDC* dc, CRect rect, int controlType, BOOL enabled, COLORREF color)
{
    if (controlType == xtpControlRadioButton)
        DrawRadioMark(dc, rect, enabled, color);
    else
        DrawCheckMark(dc, rect, enabled, color);
}

void CXTPPaintManager::DrawMenuItemArrow(CDC* dc, const CRect& item, COLORREF color)
{
    // The arrow points right. Its back edge lies 11 pixels in from the item's right edge and its
    // tip 8 pixels in, and it spans 3 pixels above and below the item's vertical centre.
    const int cy = item.CenterPoint().y;
    CXTPDrawHelpers::DrawFilledTriangle(dc, CPoint(item.right - 11, cy - 3), CPoint(item.right - 8, cy), CPoint(item.right - 11, cy + 3),
                       color);
}

CSize CXTPPaintManager::GetControlIconSize(CXTPControl* control) const
{
    CXTPCommandBar* bar = control->GetParent();
    // A caption-below split button on a bar other than a popup uses the bar's large icon size. On
    // a popup bar, or with no bar, it uses its own icon size like every other control.
    if (control->GetType() == xtpControlSplitButtonPopup &&
        control->GetEffectiveStyle() == xtpButtonIconAndCaptionBelow && bar && bar->GetType() != xtpBarTypePopup)
        return bar->GetLargeIconSize();
    return control->GetIconSize();
}

BOOL CXTPPaintManager::AreKeyboardCuesShown(CXTPCommandBar* bar) const
{
    // Values 0 and 1 force the cues off or on. Any other value defers to the bar, and with no bar
    // the cues are shown.
    if (m_nKeyboardCues == 0 || m_nKeyboardCues == 1)
        return m_nKeyboardCues;
    return bar ? bar->AreKeyboardCuesShown() : TRUE;
}

// ---- text ----------------------------------------------------------------------------------------

int CXTPPaintManager::DrawControlText(CDC* dc, const CString& text, CRect& rect, UINT format, BOOL draw,
                                      BOOL selected, BOOL enabled)
{
    // Measuring ignores format and always measures a single line with prefix processing on. So a
    // lone ampersand takes no width (&File measures as File), and an ellipsis flag never shortens
    // the result.
    if (!draw) {
        CMeasureDC measure(dc);
        // The rectangle is collapsed to its top-left corner so that DT_CALCRECT grows it to
        // exactly the text's extent; the caller reads the measured size from rect.
        rect.right = rect.left;
        rect.bottom = rect.top;
        return measure.Get()->DrawText(text, &rect, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
    }
    format |= DT_SINGLELINE | DT_VCENTER;
    // An embossed copy is drawn only for disabled, unselected text, and only when the theme asks
    // for it. A highlight-coloured copy goes one pixel down and right, then the normal text is
    // drawn over it, leaving a light edge.
    if (!enabled && !selected && m_bEmbossedDisabledText) {
        const COLORREF previous = dc->SetTextColor(GetColor(COLOR_BTNHIGHLIGHT));
        CRect embossed = rect;
        embossed.OffsetRect(1, 1);
        dc->DrawText(text, &embossed, format);
        XTPSetSkinTextColor(dc, previous);
    }
    return dc->DrawText(text, &rect, format);
}

void CXTPPaintManager::DrawTextOnGlass(CDC* dc, const CString& text, CRect rect, UINT format, BOOL glass)
{
    // The text is drawn plainly in three cases: when it is not on glass, when no GLOBALS theme
    // opens, and when no paint buffer can be had.
    if (!glass) {
        dc->DrawText(text, &rect, format);
        return;
    }
    CXTPWinThemeWrapper globals;
    if (!globals.OpenThemeData(nullptr, L"GLOBALS")) {
        dc->DrawText(text, &rect, format);
        return;
    }
    // Plain DrawText on glass leaves the alpha 0 and the text shows through: composite it in a
    // buffer that starts from what the DC already holds.
    HDC paintDc = nullptr;
    BP_PAINTPARAMS params = {};
    params.cbSize = sizeof(params);
    // The buffer covers only rect and its DC uses the target's coordinates, so the same rectangle
    // and points serve both.
    HPAINTBUFFER buffer = globals.BeginBufferedPaint(dc->GetSafeHdc(), &rect, BPBF_TOPDOWNDIB, &params, &paintDc);
    if (!buffer || !paintDc) {
        dc->DrawText(text, &rect, format);
        return;
    }
    ::BitBlt(paintDc, rect.left, rect.top, rect.Width(), rect.Height(), dc->GetSafeHdc(), rect.left, rect.top,
             SRCCOPY);
    // The target's current font is selected into the buffer so the themed text uses the same face;
    // the buffer's previous font is put back before the buffer is ended.
    HGDIOBJ previousFont = ::SelectObject(paintDc, ::GetCurrentObject(dc->GetSafeHdc(), OBJ_FONT));
    DTTOPTS options = {};
    options.dwSize = sizeof(options);
    options.dwFlags = DTT_COMPOSITED | DTT_TEXTCOLOR;
    options.crText = dc->GetTextColor();
    // With DTT_COMPOSITED the text writes alpha as well as colour, in the DC's current text
    // colour. EndBufferedPaint with TRUE then copies the buffer back onto the target.
    globals.DrawThemeTextEx(paintDc, 0, 0, text, text.GetLength(), format, &rect, &options);
    ::SelectObject(paintDc, previousFont);
    globals.EndBufferedPaint(buffer, TRUE);
}

void CXTPPaintManager::DrawControlCaption(CDC* dc, CXTPControl* control, const CString& caption,
                                          const CString& plain, CRect rect, BOOL vertical, BOOL centred)
{
    // Vertical text is drawn unclipped from its start point, without prefix processing or vertical
    // centring, so keyboard cues never apply to it.
    const UINT verticalFormat = DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE;
    const BOOL cues = AreKeyboardCuesShown(control->GetParent());
    // With cues hidden, DT_NOPREFIX keeps DrawText from treating ampersands as mnemonics, and the
    // stripped caption is the text that gets drawn.
    UINT format = DT_SINGLELINE | DT_VCENTER | (cues ? 0 : DT_NOPREFIX) | (centred ? DT_CENTER : 0);

    // The embossed copy always uses the stripped text without prefixes, so no underline shows in
    // the highlight. Unlike in DrawControlText, the copy is drawn whether or not the control is
    // selected.
    if (!control->GetEnabled() && m_bEmbossedDisabledText) {
        const COLORREF previous = dc->SetTextColor(GetColor(COLOR_BTNHIGHLIGHT));
        CRect embossed = rect;
        embossed.OffsetRect(1, 1);
        dc->DrawText(plain, &embossed, vertical ? verticalFormat : (format | DT_NOPREFIX));
        XTPSetSkinTextColor(dc, previous);
    }
    if (vertical) {
        dc->DrawText(plain, &rect, verticalFormat);
        return;
    }
    // Horizontal text goes through the glass path, which falls back to plain DrawText when the
    // control is not on glass.
    DrawTextOnGlass(dc, cues ? caption : plain, rect, format, control->IsOnGlass());
}

CSize CXTPPaintManager::DrawControlCaptionText(CDC* dc, CXTPControl* control, CRect rect, BOOL draw,
                                               BOOL vertical, BOOL centred, BOOL arrow)
{
    const CString caption = control->GetCaption();
    const CString plain = WithoutAmpersands(caption);
    CRect extent(0, 0, 0, 0);
    // An empty caption is measured as a single space, so its height is the font's line height
    // rather than 0.
    DrawControlText(dc, plain.IsEmpty() ? CString(L" ") : plain, extent, DT_NOPREFIX, FALSE, FALSE, TRUE);
    const int cx = extent.Width();
    const int cy = extent.Height();

    if (!draw) {
        // Measuring reserves 10 pixels for a drop-down arrow, or 8 with the narrow-arrow setting,
        // while drawing places the arrow 5 pixels after the text. Example: a 24 x 16 caption with
        // an arrow measures 34 x 16, or 16 x 34 on a vertical bar.
        CSize size(cx + (arrow ? (m_bNarrowCaptionArrow ? 8 : 10) : 0), cy);
        return vertical ? CSize(size.cy, size.cx) : size;
    }

    // used covers the text plus the arrow offset, so centring keeps the text and its arrow
    // together as one block.
    const int used = cx + (arrow ? 5 : 0);
    const BOOL selected = control->GetSelectionState();
    const BOOL popuped = control->IsPopupOpen();
    const BOOL enabled = control->GetEnabled();
    if (!vertical) {
        // Centred text starts where the text-and-arrow block is centred in rect; otherwise it
        // starts at rect.left.
        const int start = centred ? rect.left + (rect.Width() - used) / 2 : rect.left;
        DrawControlCaption(dc, control, caption, plain, CRect(start, rect.top, rect.right, rect.bottom), FALSE,
                           FALSE);
        if (arrow)
            DrawDropDownArrow(dc, control, CPoint(start + cx + 5, (rect.top + rect.bottom) / 2), selected, popuped,
                              enabled, FALSE);
    } else {
        // A vertical font writes downwards with the glyph tops facing right: x is the right edge
        // of the text.
        const int x = rect.right - (rect.Width() - cy + 1) / 2;
        // Example for x above: a 24-pixel-wide rect and a 16-pixel line give x = rect.right - 4.
        // The start moves down so that the text-and-arrow block is centred along the height.
        const int start = centred ? rect.top + (rect.Height() - used + 1) / 2 : rect.top;
        DrawControlCaption(dc, control, caption, plain, CRect(x, start, rect.right, rect.bottom), TRUE, FALSE);
        if (arrow)
            DrawDropDownArrow(dc, control, CPoint((rect.left + rect.right) / 2, start + cx + 4), selected, popuped,
                              enabled, TRUE);
    }
    // Drawing returns an empty size; only the measuring call gives a size.
    return CSize(0, 0);
}

void CXTPPaintManager::SplitCaption(const CString& caption, CString& first, CString& second)
{
    first = caption;
    second.Empty();
    const int length = caption.GetLength();
    // Captions shorter than four characters, or starting with a space, stay on one line.
    if (length < 4 || caption.Find(L' ') == 0)
        return;
    // The search walks outward from the middle, trying middle + offset before middle - offset, and
    // takes the first space it finds. Index 0, index 1 and, in an odd-length caption, the last
    // index are never taken. Example: Save As (length 7, middle 3) misses at index 3 and then
    // finds the space at 4, giving Save and As.
    const int middle = length / 2;
    for (int offset = 0; middle - offset >= 2 || middle + offset <= 2 * middle - 1; ++offset) {
        const int candidates[2] = {middle + offset, middle - offset};
        for (int k = 0; k < (offset == 0 ? 1 : 2); ++k) {
            const int index = candidates[k];
            const BOOL inRange = k == 0 ? index <= 2 * middle - 1 : index >= 2;
            if (inRange && caption[index] == L' ') {
                first = caption.Left(index);
                second = caption.Mid(index + 1);
                return;
            }
        }
    }
}

CSize CXTPPaintManager::DrawTwoLineCaption(CDC* dc, CXTPControl* control, CRect rect, BOOL draw, BOOL vertical,
                                           BOOL arrow)
{
    CString first = control->GetCaption();
    CString second;
    // With two-line captions off, the whole caption is the first line and the second line stays
    // empty.
    if (m_bTwoLineCaptions)
        SplitCaption(control->GetCaption(), first, second);
    const CString firstPlain = WithoutAmpersands(first);
    const CString secondPlain = WithoutAmpersands(second);

    CRect firstExtent(0, 0, 0, 0);
    CRect secondExtent(0, 0, 0, 0);
    DrawControlText(dc, firstPlain, firstExtent, DT_NOPREFIX, FALSE, FALSE, TRUE);
    DrawControlText(dc, secondPlain, secondExtent, DT_NOPREFIX, FALSE, FALSE, TRUE);
    // An empty second line counts as zero width, so an arrow drawn on its own sits near the
    // centre.
    const int secondWidth = secondPlain.IsEmpty() ? 0 : secondExtent.Width();

    if (!draw) {
        // The measured height is always 24, however large the font. The width is the larger of the
        // first line and the second line plus 8 for an arrow.
        const int width = std::max(static_cast<int>(firstExtent.Width()), secondWidth + (arrow ? 8 : 0));
        return vertical ? CSize(kTwoLineCaptionHeight, width) : CSize(width, kTwoLineCaptionHeight);
    }

    // For drawing, 9 pixels are kept for the arrow after the second line. The second line and its
    // arrow are centred as one block, while the first line is centred on its own.
    const int used = secondWidth + (arrow ? 9 : 0);
    const BOOL selected = control->GetSelectionState();
    const BOOL popuped = control->IsPopupOpen();
    const BOOL enabled = control->GetEnabled();
    if (!vertical) {
        const int middle = rect.top + rect.Height() / 2;
        DrawControlCaption(dc, control, first, firstPlain, CRect(rect.left, rect.top, rect.right, middle), FALSE, TRUE);
        const int start = rect.left + (rect.Width() - used) / 2;
        DrawControlCaption(dc, control, second, secondPlain, CRect(start, middle, rect.right, rect.bottom), FALSE,
                           FALSE);
        if (arrow) {
            // With no second line the arrow sits 1 pixel left of the centre; otherwise it sits 5
            // pixels after the second line's text.
            const int x = secondPlain.IsEmpty() ? rect.CenterPoint().x - 1 : start + secondWidth + 5;
            DrawDropDownArrow(dc, control, CPoint(x, (middle + rect.bottom) / 2), selected, popuped, enabled, FALSE);
        }
    } else {
        // Vertical text reads downwards with its first line on the right.
        const int middle = rect.left + rect.Width() / 2;
        const int lineHeight = firstExtent.Height();
        // Example: a 40-pixel-wide rect with 16-pixel lines gives middle = left + 20, firstX =
        // right - 2 and secondX = middle - 2, so each line is centred in its half.
        const int firstX = rect.right - (rect.right - middle - lineHeight + 1) / 2;
        const int firstStart = rect.top + (rect.Height() - firstExtent.Width() + 1) / 2;
        DrawControlCaption(dc, control, first, firstPlain, CRect(firstX, firstStart, rect.right, rect.bottom), TRUE,
                           FALSE);
        const int secondX = middle - (middle - rect.left - lineHeight + 1) / 2;
        const int start = rect.top + (rect.Height() - used + 1) / 2;
        DrawControlCaption(dc, control, second, secondPlain, CRect(secondX, start, middle, rect.bottom), TRUE, FALSE);
        if (arrow) {
            const int y = secondPlain.IsEmpty() ? rect.CenterPoint().y - 1 : start + secondWidth + 5;
            DrawDropDownArrow(dc, control, CPoint((rect.left + middle) / 2, y), selected, popuped, enabled, TRUE);
        }
    }
    return CSize(0, 0);
}

CSize CXTPPaintManager::DrawCaptionBesideIcon(CDC* dc, CXTPControl* control, CRect rect, BOOL draw, BOOL arrow,
                                              CSize button, BOOL iconShown)
{
    // The caption is measured first, in its own orientation, because both the size and the
    // caption's position depend on it.
    const BOOL vertical = GetControlTextOrientation(control) == 1;
    const CSize caption = DrawControlCaptionText(dc, control, rect, FALSE, vertical, FALSE, arrow);
    CRect captionRect = rect;
    BOOL centred = TRUE;
    CSize size;
    // There are four layouts: vertical with the icon above the caption, vertical without an icon,
    // horizontal without an icon (caption centred), and horizontal with the caption to the right
    // of the icon.
    if (vertical && iconShown) {
        captionRect.top += button.cy;
        centred = FALSE;
        size = CSize(std::max(button.cx, caption.cx + 6), caption.cy + button.cy + 3);
    } else if (vertical) {
        size = CSize(std::max(button.cx, caption.cx + 6), caption.cy + 8);
    } else if (!iconShown) {
        size = CSize(caption.cx + 8, std::max(button.cy, caption.cy + 6));
    } else {
        captionRect.left += button.cx - (m_bNarrowCaptionArrow ? 0 : 1);
        centred = FALSE;
        // Example: a 23 x 22 button with a 40 x 16 caption measures 66 x 22, or 67 x 22 with the
        // narrow arrow. The caption starts 22 pixels in, or 23 with the narrow arrow.
        size = CSize(caption.cx + button.cx + (m_bNarrowCaptionArrow ? 4 : 3), std::max(button.cy, caption.cy + 6));
    }
    // Drawing passes the same caption rectangle and centring through, so the drawn caption lands
    // where the measured size allowed for it.
    if (draw)
        DrawControlCaptionText(dc, control, captionRect, TRUE, vertical, centred, arrow);
    return size;
}

// ---- a control on a menu bar or toolbar ----------------------------------------------------------

CSize CXTPPaintManager::DrawControlOnBar(CDC* dc, CXTPControl* control, BOOL draw)
{
    // Drawing without a DC neither draws nor measures.
    if (draw && !dc)
        return CSize(0, 0);
    // While measuring, rect is empty, so every position computed below goes unused and only the
    // sizes matter.
    CMeasureDC measure(dc, draw);
    CDC* target = measure.Get();
    CXTPCommandBar* bar = control->GetParent();
    const int type = control->GetType();
    const int style = control->GetEffectiveStyle();
    const BOOL vertical = GetControlTextOrientation(control) == 1;
    const CRect rect = draw ? control->GetRect() : CRect(0, 0, 0, 0);
    CSize button = control->GetButtonSize();
    const CSize iconSize = GetControlIconSize(control);
    const int barType = BarType(control);

    // The control's font stays selected for the rest of the routine, so every measurement below
    // uses it.
    CXTPFontDC font(target, GetControlFont(control));

    CXTPImageManagerIcon* icon = FindBarIcon(control, iconSize.cx);
    const BOOL iconShown = icon != nullptr;
    const CSize scaled = ScaleIconSize(icon, iconSize.cx, iconSize.cy);

    const BOOL captionVisible = control->IsCaptionVisible();
    const int pressed = control->GetPressed();
    const int selected = control->GetSelectionState();
    int enabled = control->GetEnabled();
    // A split button whose enabled value is 5 has its icon and arrows drawn disabled.
    if (type == xtpControlSplitButtonPopup && enabled == 5)
        enabled = 0;
    const int checked = control->GetChecked();
    const BOOL popuped = control->IsPopupOpen();
    const CPoint centre = rect.CenterPoint();
    auto drawIcon = [&](CPoint point) {
        DrawControlIcon(target, point, scaled, icon, selected, pressed, enabled, checked, popuped, TRUE);
    };

    if (type == xtpControlCheckBox || type == xtpControlRadioButton) {
        const BOOL radio = type == xtpControlRadioButton;
        // Measuring a mark needs no DC and always gives 13 x 13.
        const CSize mark = radio ? DrawRadioButtonMark(target, CRect(), FALSE, selected, pressed, checked, enabled)
                                 : DrawCheckBoxMark(target, CRect(), FALSE, selected, pressed, checked, enabled);
        if (draw) {
            XTPSetSkinTextColor(target, GetControlTextColor(control));
            // The mark sits 3 pixels in from the leading edge, centred across the bar. The caption
            // starts 18 pixels in, past the 13-pixel mark and its 5-pixel gap.
            CRect markRect = vertical ? CRect(CPoint(centre.x - mark.cx / 2, rect.top + 3), mark)
                                      : CRect(CPoint(rect.left + 3, centre.y - mark.cy / 2), mark);
            CRect captionRect = rect;
            if (vertical)
                captionRect.top += kMarkSize + kMarkGap;
            else
                captionRect.left += kMarkSize + kMarkGap;
            if (radio)
                DrawRadioButtonMark(target, markRect, TRUE, selected, pressed, checked, enabled);
            else
                DrawCheckBoxMark(target, markRect, TRUE, selected, pressed, checked, enabled);
            // With no icon, DrawCaptionBesideIcon centres the caption in the space after the mark.
            DrawCaptionBesideIcon(target, control, captionRect, TRUE, FALSE, button, FALSE);
            // A focus rectangle round the caption appears only for keyboard selection, drawn after
            // the text and background colours are set to button text and face.
            if (selected == xtpSelectedByKeyboardForward || selected == xtpSelectedByKeyboardBackward) {
                XTPSetSkinTextColor(target, GetColor(COLOR_BTNTEXT));
                target->SetBkColor(GetColor(COLOR_BTNFACE));
                target->DrawFocusRect(&captionRect);
            }
        }
        // Drawing answers the measured size too, mark included, so the two never disagree.
        const CSize caption = DrawCaptionBesideIcon(target, control, CRect(0, 0, 0, 0), FALSE, FALSE, button, FALSE);
        // Example: a 40 x 16 caption on a bar with 22-pixel buttons measures 48 x 22 without an
        // icon, and 66 x 22 once the mark and gap are added.
        const CSize size = vertical ? CSize(caption.cx, caption.cy + kMarkSize + kMarkGap)
                                    : CSize(caption.cx + kMarkSize + kMarkGap, caption.cy);
        return ApplyControlSize(control, size, vertical);
    }

    if (draw) {
        // A split button's face goes to the ribbon painter if it takes it, and otherwise to the
        // split-button frame. Other controls use DrawControlEntry, which makes the same offer. The
        // text colour is set once here for every layout below.
        if (type == xtpControlSplitButtonPopup) {
            if (!OfferControlToRibbonPainter(target, control))
                DrawSplitButtonFrame(target, control, rect);
        } else {
            DrawControlEntry(target, control);
        }
        XTPSetSkinTextColor(target, GetControlTextColor(control));
    }

    const int splitWidth = GetSplitDropDownWidth();
    if (style == xtpButtonIconAndCaptionBelow) {
        // The caption-below layout is at least 42 pixels wide. Its height is three control heights
        // when a control height is set, else the icon height plus the split width plus 7: 32 + 12
        // + 7 = 51 for a 32-pixel icon and a split width of 12. On a vertical bar width and height
        // swap.
        int width = std::max(2 * GetControlHeight() - 3, 42);
        int height = m_nControlHeight > 0 ? 3 * m_nControlHeight : iconSize.cy + splitWidth + 7;
        if (vertical)
            std::swap(width, height);
        const BOOL arrow = HasPopupBar(control);
        if (draw) {
            if (iconShown)
                drawIcon(vertical ? CPoint(rect.left + splitWidth + 4, centre.y - scaled.cy / 2)
                                  : CPoint(centre.x - scaled.cx / 2, rect.top + 3));
            // The caption occupies a strip as deep as the split width, 1 pixel above the bottom
            // edge, or along the left side on a vertical bar. The icon sits 3 pixels from the top,
            // or just past that strip on a vertical bar.
            const CRect captionRect = vertical ? CRect(rect.left, rect.top, rect.left + splitWidth, rect.bottom)
                                               : CRect(rect.left, rect.bottom - 1 - splitWidth, rect.right,
                                                       rect.bottom - 1);
            DrawTwoLineCaption(target, control, captionRect, TRUE, vertical, arrow);
        }
        // The measured caption can only enlarge the control: to 5 pixels beyond the caption's
        // width, or 6 beyond its length on a vertical bar.
        const CSize caption = DrawTwoLineCaption(target, control, rect, FALSE, vertical, arrow);
        if (vertical)
            height = std::max(height, static_cast<int>(caption.cy) + 6);
        else
            width = std::max(width, static_cast<int>(caption.cx) + 5);
        return ApplyControlSize(control, CSize(width, height), vertical);
    }

    // Text below icons applies only to controls that show an icon. The caption uses the bar's
    // font, bold for a default item, instead of the control font selected above.
    if (bar && bar->IsTextBelowIcons() && iconShown) {
        CXTPFontDC textFont(target, control->GetDefaultItem() ? &m_fontCommandBarBold : &m_fontCommandBar);
        CRect area = rect;
        // The split part is cut from the area so that the icon and the caption centre over the
        // command part.
        if (type == xtpControlSplitButtonPopup)
            area.right -= m_nSplitWidthOnBars;
        const BOOL arrow = type == xtpControlPopup;
        if (draw) {
            drawIcon(CPoint(area.CenterPoint().x - scaled.cx / 2, area.top + 4));
            DrawControlCaptionText(target, control, CRect(area.left, area.top + button.cy - 4, area.right, area.bottom),
                                   TRUE, FALSE, TRUE, arrow);
        }
        const CSize caption = DrawControlCaptionText(target, control, area, FALSE, FALSE, TRUE, arrow);
        const int height = button.cy + caption.cy;
        // The width is at least the button width or the caption plus 10, and a split button adds
        // 11. The result is never narrower than it is tall: a 36-wide, 40-high layout becomes 40 x
        // 40.
        int width = std::max(static_cast<int>(button.cx), static_cast<int>(caption.cx) + 10);
        if (type == xtpControlSplitButtonPopup)
            width += 11;
        return ApplyControlSize(control, CSize(std::max(width, height), height), vertical);
    }

    // Icons for every remaining layout are drawn here; each type's case below places the caption,
    // if there is one.
    if (draw && iconShown) {
        CPoint point = vertical ? CPoint(centre.x - scaled.cx / 2, rect.top + 3)
                                : CPoint(rect.left + 3, centre.y - scaled.cy / 2);
        // With a caption, the icon sits 3 pixels from the leading edge. Without one, a plain
        // button centres its icon, while popups and split buttons keep it 3 pixels from the left,
        // leaving room for their arrow or split part.
        if (!captionVisible) {
            if (type == xtpControlButton || type == xtpControlButtonPopup)
                point = CPoint(centre.x - scaled.cx / 2, centre.y - scaled.cy / 2);
            else if (type == xtpControlPopup || type == xtpControlSplitButtonPopup)
                point = CPoint(rect.left + 3, centre.y - scaled.cy / 2);
        }
        // On a glass caption a plain icon goes through the alpha paths, or it would lose its
        // alpha there; the icon is shared by every bar that shows the command, so it gets its
        // earlier setting back once drawn.
        const BOOL wasComposited = icon->IsDrawComposited();
        icon->SetDrawComposited(control->IsOnGlass());
        drawIcon(point);
        icon->SetDrawComposited(wasComposited);
    }

    CSize size;
    switch (type) {
    case xtpControlPopup:
        if (!iconShown) {
            // The menu bar's popups draw no arrow but keep its room, so the caption sits centred
            // with the spare pixels on both sides.
            if (draw)
                DrawControlCaptionText(target, control, rect, TRUE, vertical, TRUE, barType != xtpBarTypeMenuBar);
            // The measurement always includes the arrow's room, plus 6 pixels of padding in each
            // direction.
            size = DrawControlCaptionText(target, control, rect, FALSE, vertical, TRUE, TRUE) + CSize(6, 6);
        } else if (!captionVisible) {
            // An icon-only popup has its arrow 7 pixels from the right edge and measures 7 pixels
            // wider than its button.
            if (draw)
                DrawDropDownArrow(target, control, CPoint(rect.right - 7, centre.y), selected, popuped, enabled,
                                  FALSE);
            size = CSize(button.cx + 7, button.cy);
        } else {
            size = DrawCaptionBesideIcon(target, control, rect, draw, barType != xtpBarTypeMenuBar, button, TRUE);
        }
        break;
    case xtpControlSplitButtonPopup:
        // Without an icon, the command part is a 22 x 22 square.
        if (!iconShown)
            button = CSize(kBareButtonSide, kBareButtonSide);
        if (!captionVisible) {
            // The split part adds m_nSplitWidthOnBars to the width in both layouts, and the
            // caption is laid out within the command part only.
            size = CSize(button.cx + m_nSplitWidthOnBars, button.cy);
        } else {
            CRect commandPart = rect;
            commandPart.right -= m_nSplitWidthOnBars;
            size = DrawCaptionBesideIcon(target, control, commandPart, draw, FALSE, button, iconShown);
            size.cx += m_nSplitWidthOnBars;
        }
        break;
    case xtpControlButton:
    case xtpControlButtonPopup:
    case xtpControlLabel:
    case xtpControlGallery:
    // A custom control reaches here only without its window on show (it measures and draws that
    // window itself otherwise), and then it stands in as a button with its caption: measured (0, 0)
    // it would vanish from the bar and leave its command out of reach.
    case xtpControlCustom:
        if (!captionVisible) {
            size = button;
        } else {
            // A captioned button without an icon gets a 22-pixel-wide button box. With no caption,
            // the button size is used unchanged, with or without an icon.
            if (!iconShown)
                button.cx = kBareButtonSide;
            size = DrawCaptionBesideIcon(target, control, rect, draw, FALSE, button, iconShown);
        }
        break;
    default:
        // Unlisted types measure as nothing, and no fixed width or height is applied to them.
        return CSize(0, 0);
    }
    return ApplyControlSize(control, size, vertical);
}

// ---- a control on a popup bar --------------------------------------------------------------------

CSize CXTPPaintManager::DrawControlOnPopupBar(CDC* dc, CXTPControl* control, BOOL draw)
{
    if (draw && !dc)
        return CSize(0, 0);
    CMeasureDC measure(dc, draw);
    CDC* target = measure.Get();
    // A theme draws the item in the control's font (bold for a default item) and measures through
    // here: measured in the bar's font instead, a bold caption would be laid out too narrow and
    // end in an ellipsis. When drawing, the theme has selected that font already.
    std::optional<CXTPFontDC> controlFont;
    if (!draw)
        controlFont.emplace(target, GetControlFont(control));
    CXTPCommandBar* bar = control->GetParent();
    const int type = control->GetType();
    const int style = control->GetEffectiveStyle();
    const CRect rect = control->GetRect();

    // The column is the icon column less one pixel. A label without an icon starts at the item's
    // left edge unless the theme keeps labels after the column.
    int column = GetIconColumnWidth(bar) - 1;
    if (type == xtpControlLabel && !m_bLabelsAfterIconColumn &&
        (style == xtpButtonCaption || control->GetIconIdUsed() == 0 || !control->GetIcon(0)))
        column = 0;
    CRect textRect(0, 0, 0, 0);
    CRect shortcutRect(0, 0, 0, 0);
    if (draw) {
        // Text starts after the column and the text gap. The shortcut's box runs from 8 pixels
        // past the column to 19 pixels short of the right edge.
        textRect = CRect(rect.left + column + m_nTextGap, rect.top, rect.right, rect.bottom);
        shortcutRect = CRect(rect.left + column + 8, rect.top, rect.right - 19, rect.bottom);
    }
    int buttonHeight = control->GetButtonSize().cy;
    // A caption-style label is as tall as a text line rather than a button.
    if (type == xtpControlLabel && style == xtpButtonCaption)
        buttonHeight = m_nTextHeight;

    CString caption = control->GetCaption();
    // Only plain buttons show a shortcut label.
    const CString shortcut = type == xtpControlButton ? control->GetShortcutLabel() : CString();
    UINT format = DT_END_ELLIPSIS;
    // With cues hidden, the caption is stripped of ampersands and drawn with DT_NOPREFIX, and
    // measuring uses the stripped text.
    if (!AreKeyboardCuesShown(bar)) {
        StripCaptionAmpersands(caption);
        format |= DT_NOPREFIX;
    }
    // Style 5 adds a description beneath a bold caption.
    const BOOL described = style == 5;
    const BOOL selected = control->GetSelectionState();
    const BOOL enabled = control->GetEnabled();

    int descriptionHalf = 0;
    int twoLines = 0;
    int captionBottom = 0;
    {
        std::optional<CXTPFontDC> bold;
        if (described) {
            bold.emplace(target, &m_fontCommandBarBold);
            if (draw) {
                // A described item's caption line is one bold line height plus 10 pixels, counted
                // from the item's top.
                const int lineBottom = textRect.top + target->GetTextExtent(L" ", 1).cy + 10;
                textRect.bottom = lineBottom;
                shortcutRect.bottom = lineBottom;
            }
        }
        // The shortcut is measured first so the caption's box can stop short of it. The box ends
        // at the shortcut's width plus 19 from the right, where the shortcut is drawn
        // right-aligned.
        if (draw && !shortcut.IsEmpty()) {
            CRect shortcutExtent(0, 0, 0, 0);
            DrawControlText(target, shortcut, shortcutExtent, format, FALSE, selected, enabled);
            textRect.right = rect.right - (shortcutExtent.Width() + 19);
        }
        DrawControlText(target, caption, textRect, format, draw, selected, enabled);
        // In measuring mode, textRect now holds the caption's extent from (0, 0), and its width
        // and height feed the size below.
        captionBottom = textRect.bottom;
        if (!shortcut.IsEmpty())
            DrawControlText(target, shortcut, shortcutRect, format | DT_RIGHT, draw, selected, enabled);
    }
    if (described) {
        const CString description = control->GetDescription();
        if (draw) {
            // The description wraps in the space below the caption, starting 2 pixels above the
            // caption's bottom and ending 10 pixels from the right.
            CRect descriptionRect(textRect.left, captionBottom - 2, rect.right - 10, rect.bottom);
            target->DrawText(description, &descriptionRect, DT_WORDBREAK | DT_NOPREFIX);
        }
        CRect oneLine(0, 0, 0, 0);
        DrawControlText(target, description, oneLine, DT_NOPREFIX, FALSE, FALSE, TRUE);
        // The item is made wide enough for half the description on one line and tall enough for
        // two extra lines, so the description fits as about two wrapped lines.
        descriptionHalf = oneLine.Width() / 2;
        twoLines = 2 * target->GetTextExtent(L" ", 1).cy;
    }

    const int shortcutWidth = shortcut.IsEmpty() ? 0 : shortcutRect.Width();
    // Example: a 60-pixel caption with no shortcut, a column value of 27 and a text gap of 6
    // measures 60 + 6 + 27 + 32 = 125 wide, at the button height.
    const int extra = m_nTextGap + column + 32;
    CSize size(textRect.Width() + shortcutWidth + extra, buttonHeight);
    if (described) {
        size.cx = std::max(static_cast<int>(size.cx), descriptionHalf + extra);
        size.cy = std::max(static_cast<int>(size.cy), textRect.Height() + twoLines + 19);
    }
    return ApplyControlSize(control, size, FALSE);
}

// ---- edit and combo labels -----------------------------------------------------------------------

// The label of an edit or combo control; measuring also stores the label width (and a combo's
// drop-down button width) in the control for its own layout.
static CSize DrawFieldLabel(CXTPPaintManager* paintManager, CDC* dc, CXTPControl* control, BOOL draw, BOOL combo)
{
    if (draw && !dc)
        return CSize(0, 0);
    CMeasureDC measure(dc, draw);
    CDC* target = measure.Get();
    CXTPCommandBar* bar = control->GetParent();
    const BOOL onPopup = BarType(control) == xtpBarTypePopup;
    const CSize iconSize = control->GetIconSize();
    // A field's label shows its icon only when asked to by style: an edit in the automatic
    // style is a caption and a field, as a menu item's icon would crowd the bar.
    CXTPImageManagerIcon* icon = control->IsIconShown() ? control->GetIcon(iconSize.cx) : nullptr;
    const BOOL captionVisible = control->IsCaptionVisible();

    if (draw) {
        // On a popup bar the label is drawn as a menu item.
        if (onPopup)
            return paintManager->DrawControlOnPopupBar(target, control, TRUE);
        const CRect rect = control->GetRect();
        const BOOL enabled = control->GetEnabled();
        if (icon)
            paintManager->DrawControlIcon(target, CPoint(rect.left + 3, rect.CenterPoint().y - iconSize.cy / 2),
                                          iconSize, icon, FALSE, FALSE, enabled, FALSE, FALSE, TRUE);
        if (captionVisible) {
            CXTPFontDC font(target, paintManager->GetCommandBarRegularFont());
            XTPSetSkinTextColor(target, paintManager->GetRectangleTextColor(FALSE, FALSE, enabled, FALSE, FALSE,
                                                                     BarType(control), BarPosition(control)));
            const int left = rect.left + (icon ? 6 + iconSize.cx : 2);
            // The caption ends at the label width recorded by measuring, so measuring has to come
            // before drawing.
            CRect captionRect(left, rect.top, rect.left + XTPFieldLabelWidth(control), rect.bottom);
            UINT format = DT_LEFT;
            CString caption = control->GetCaption();
            if (!paintManager->AreKeyboardCuesShown(bar)) {
                CXTPPaintManager::StripCaptionAmpersands(caption);
                format |= DT_NOPREFIX;
            }
            paintManager->DrawControlText(target, caption, captionRect, format, TRUE, FALSE, enabled);
        }
        // Drawing answers the size of the control's current rectangle.
        return control->GetRect().Size();
    }

    // A set control height wins. Otherwise the height is one line of the second font plus 7, at
    // least 20 for a combo, and at least one line of the regular font plus 7 when the caption
    // shows.
    int height = paintManager->m_nControlHeight;
    if (height <= 0) {
        height = SpaceHeight(target, &paintManager->m_fontSecond) + 7;
        if (combo)
            height = std::max(height, 20);
        if (captionVisible)
            height = std::max(height, SpaceHeight(target, paintManager->GetCommandBarRegularFont()) + 7);
    }
    // Example: a height of 28 gives a drop-down button width of 19 (28 * 9 / 14 + 1). Any result
    // below 15 is raised to 15.
    if (auto* comboBox = dynamic_cast<CXTPControlComboBox*>(control))
        comboBox->SetDropDownButtonWidth(std::max(::MulDiv(height, 9, 14) + 1, 15));

    CRect extent(0, 0, 0, 0);
    {
        CXTPFontDC font(target, paintManager->GetCommandBarRegularFont());
        paintManager->DrawControlText(target, control->GetCaption(), extent, 0, FALSE, FALSE, TRUE);
    }
    CSize size;
    if (onPopup) {
        const int column = paintManager->GetIconColumnWidth(bar);
        // On a popup, the label spans the icon column, the text gap, the caption and 5 pixels, and
        // the control is widened by the column. On a bar, the label is the icon plus 4 and the
        // caption plus 5, each counted only when shown.
        XTPSetFieldLabelWidth(control, column + paintManager->m_nTextGap + extent.Width() + 5);
        size = CSize(control->GetWidth() + column, height);
    } else {
        XTPSetFieldLabelWidth(control, (icon ? iconSize.cx + 4 : 0) + (captionVisible ? extent.Width() + 5 : 0));
        // An icon on the label can make the control as tall as a button.
        if (icon)
            height = std::max(height, static_cast<int>(control->GetButtonSize().cy));
        size = CSize(control->GetWidth(), height);
    }
    return size;
}

CSize CXTPPaintManager::DrawControlEdit(CDC* dc, CXTPControl* control, BOOL draw)
{
    return DrawFieldLabel(this, dc, control, draw, FALSE);
}

CSize CXTPPaintManager::DrawControlComboBox(CDC* dc, CXTPControl* control, BOOL draw)
{
    return DrawFieldLabel(this, dc, control, draw, TRUE);
}

// ---- glyphs --------------------------------------------------------------------------------------

void CXTPPaintManager::DrawCheckMark(CDC* dc, CRect rect, BOOL, COLORREF color)
{
    const CPoint c = rect.CenterPoint();
    CXTPPenDC pen(dc->GetSafeHdc(), XTPSkinColorOr(color, GetColorManager()->GetColor(COLOR_BTNTEXT)));
    // A mirrored DC flips what is drawn: these points come out of the mirror as the usual mark,
    // short arm on the left and vertex below the centre.
    const BOOL mirrored = IsDCMirrored(dc);
    // Each mark is two one-pixel polylines stacked into a 2-pixel stroke; the bold setting adds a
    // third row one pixel lower.
    auto drawMark = [&](int dy) {
        for (int line = 0; line < 2; ++line) {
            const int y = c.y + dy + line;
            // The plain points run from (c.x - 4, y - 1) down to (c.x - 2, y + 1), then up to (c.x
            // + 3, y - 4).
            const POINT plain[3] = {{c.x - 4, y - 1}, {c.x - 2, y + 1}, {c.x + 3, y - 4}};
            const POINT flipped[3] = {{c.x - 4, y - 3}, {c.x, y + 1}, {c.x + 3, y - 2}};
            dc->Polyline(mirrored ? flipped : plain, 3);
        }
    };
    drawMark(0);
    if (m_bBoldCheckMark)
        drawMark(1);
}

void CXTPPaintManager::DrawRadioMark(CDC* dc, CRect rect, BOOL, COLORREF color)
{
    const CPoint c = rect.CenterPoint();
    // A 6 x 6 circle on the centre, outlined and filled in the same colour.
    const CRect dot(c.x - 3, c.y - 3, c.x + 3, c.y + 3);
    DrawSmoothCircle(dc, &dot, color, color);
}

void CXTPPaintManager::DrawComboArrow(CDC* dc, CRect rect, COLORREF color)
{
    const int half = rect.Width() / 2;
    // The triangle's half base and height, f, grow with the width: 2 for a rect up to 11 pixels
    // wide, else half the width less 4. Example: a 20-pixel rect gives f = 6, a 12 x 6 triangle
    // centred vertically.
    const int f = half <= 5 ? 2 : half - 4;
    const int cx = rect.CenterPoint().x;
    const int y = (rect.top + rect.bottom) / 2 - f / 2;
    Triangle(dc, CPoint(cx - f, y), CPoint(cx + f, y), CPoint(cx, y + f), color);
}

void CXTPPaintManager::DrawDropDownArrow(CDC* dc, CXTPControl*, CPoint point, BOOL selected, BOOL popuped,
                                         BOOL enabled, BOOL leftPointing)
{
    // The arrow's colour follows the control's hover and open state, but it is always chosen as if
    // on a normal top bar, whatever bar the control is on.
    const COLORREF color = GetRectangleTextColor(selected, FALSE, enabled, FALSE, popuped, xtpBarTypeNormal, xtpBarTop);
    const int x = point.x;
    const int y = point.y;
    // The left-pointing arrow is 2 pixels wide and 4 tall, with its tip at point. The down arrow
    // is 4 pixels wide and 2 tall, with its tip 1 pixel below point.
    if (leftPointing)
        Triangle(dc, CPoint(x + 2, y - 2), CPoint(x + 2, y + 2), CPoint(x, y), color);
    else
        Triangle(dc, CPoint(x - 2, y - 1), CPoint(x + 2, y - 1), CPoint(x, y + 1), color);
}

// The check box or radio button mark, 13 x 13: the "BUTTON" visual style when it is in use and
// open, else the classic frame control.
static CSize DrawButtonMark(CXTPPaintManager* paintManager, CDC* dc, CRect rect, BOOL draw, BOOL selected,
                            BOOL pressed, BOOL checked, BOOL enabled, BOOL radio)
{
    // Measuring, or drawing without a usable DC, returns the fixed 13 x 13 size and draws nothing.
    if (!draw || !dc || !dc->GetSafeHdc())
        return CSize(kMarkSize, kMarkSize);
    CXTPWinThemeWrapper* theme = paintManager->GetButtonTheme();
    if (paintManager->m_bUseButtonTheme && theme && theme->GetThemeHandle()) {
        // There are four states per check value, in the order normal, hot, pressed and disabled; a
        // checked value of 1 adds 4 and a value of 2 adds 8. Example: enabled, selected, not
        // pressed and checked gives 1 + 1 + 4 = 6.
        const int base = !enabled ? 3 : (selected && pressed) ? 2 : selected ? 1 : 0;
        const int state = base + 1 + (checked == 1 ? 4 : checked == 2 ? 8 : 0);
        theme->DrawThemeBackground(dc->GetSafeHdc(), radio ? kRadioButtonPart : kCheckBoxPart, state, &rect, nullptr);
    } else {
        // In the classic control, a checked value of 2 is drawn checked and inactive, and so is a
        // disabled mark.
        UINT flags = radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
        if (checked)
            flags |= DFCS_CHECKED;
        if (pressed)
            flags |= DFCS_PUSHED;
        if (!enabled || checked == 2)
            flags |= DFCS_INACTIVE;
        dc->DrawFrameControl(&rect, DFC_BUTTON, flags);
    }
    return CSize(kMarkSize, kMarkSize);
}

CSize CXTPPaintManager::DrawCheckBoxMark(CDC* dc, CRect rect, BOOL draw, BOOL selected, BOOL pressed, BOOL checked,
                                         BOOL enabled)
{
    return DrawButtonMark(this, dc, rect, draw, selected, pressed, checked, enabled, FALSE);
}

CSize CXTPPaintManager::DrawRadioButtonMark(CDC* dc, CRect rect, BOOL draw, BOOL selected, BOOL pressed,
                                            BOOL checked, BOOL enabled)
{
    return DrawButtonMark(this, dc, rect, draw, selected, pressed, checked, enabled, TRUE);
}

// ---- expand buttons, caption buttons, MDI buttons ------------------------------------------------

CSize CXTPPaintManager::DrawSpecialControl(CDC* dc, int kind, CXTPControl* control, CXTPCommandBar* bar, BOOL draw,
                                           LPVOID parameter)
{
    // Every kind places or draws the control; only the popup's expand item has a size without one.
    if (!control)
        return kind == 1 ? CSize(0, 12) : CSize(0, 0);
    // At the left, right and popup positions, the expand button is laid out at the bottom of the
    // bar; at any other position it takes the right end.
    const int position = bar ? bar->GetPosition() : xtpBarTop;
    const BOOL sideways = position == xtpBarLeft || position == xtpBarRight || position == xtpBarPopup;
    switch (kind) {
    case 0: {
        if (!draw) {
            // The parameter is the bar's size: the button takes the far end of the bar.
            const SIZE barSize = parameter ? *static_cast<const SIZE*>(parameter) : SIZE{0, 0};
            // Example: a 100 x 26 top bar puts the button at (87, 2, 98, 24), an 11-pixel strip 2
            // pixels from the far end.
            if (sideways)
                control->SetRect(2, barSize.cy - 13, barSize.cx - 2, barSize.cy - 2);
            else
                control->SetRect(barSize.cx - 13, 2, barSize.cx - 2, barSize.cy - 2);
            return CSize(0, 0);
        }
        // When drawing, the parameter is read as a BOOL; when it is set, four extra polylines are
        // drawn beside the arrow.
        const BOOL hidden = parameter && *static_cast<const BOOL*>(parameter);
        DrawControlEntry(dc, control);
        const COLORREF color = XTPSkinColorOr(GetControlTextColor(control), GetColorManager()->GetColor(COLOR_BTNTEXT));
        const CRect rect = control->GetRect();
        CXTPPenDC pen(dc->GetSafeHdc(), color);
        if (sideways) {
            Triangle(dc, CPoint(rect.left + 6, rect.top + 3), CPoint(rect.left + 6, rect.top + 7),
                     CPoint(rect.left + 4, rect.top + 5), color);
            if (hidden) {
                // The four polylines fall into two pairs 4 pixels apart, near the bar's right
                // edge.
                for (int y : {rect.top + 2, rect.top + 3, rect.top + 6, rect.top + 7}) {
                    const POINT chevron[3] = {{rect.right - 8, y}, {rect.right - 6, y + 2}, {rect.right - 3, y - 1}};
                    dc->Polyline(chevron, 3);
                }
            }
        } else {
            const int mx = rect.CenterPoint().x;
            Triangle(dc, CPoint(mx - 2, rect.bottom - 7), CPoint(mx + 2, rect.bottom - 7),
                     CPoint(mx, rect.bottom - 5), color);
            if (hidden) {
                for (int x : {rect.left + 2, rect.left + 3, rect.left + 6, rect.left + 7}) {
                    const POINT chevron[3] = {{x, rect.top + 4}, {x + 2, rect.top + 6}, {x - 1, rect.top + 9}};
                    dc->Polyline(chevron, 3);
                }
            }
        }
        return CSize(0, 0);
    }
    case 1: {
        if (draw) {
            DrawControlEntry(dc, control);
            const CRect rect = control->GetRect();
            const int x = rect.CenterPoint().x;
            CXTPPenDC pen(dc->GetSafeHdc(), RGB(0, 0, 0));
            // Two chevrons 4 pixels apart, each two pixels thick, are drawn in black whatever the
            // theme.
            for (int top : {rect.top, rect.top + 4}) {
                for (int line = 0; line < 2; ++line) {
                    const POINT chevron[3] = {
                        {x - 2, top + 2 + line}, {x, top + 4 + line}, {x + 3, top + 1 + line}};
                    dc->Polyline(chevron, 3);
                }
            }
        }
        return CSize(0, 12);
    }
    case 2:
        if (draw) {
            DrawControlEntry(dc, control);
            // The control is hot while pressed or selected, and the glyph then takes the control's
            // state colour; otherwise it takes the floating caption's text colour.
            const BOOL hot = control->GetPressed() || control->GetSelectionState();
            DrawMarlettGlyph(dc, L"r", control->GetRect(),
                             hot ? GetControlTextColor(control) : m_clrFloatingCaptionText.GetEffective());
        }
        return CSize(0, 0);
    case 3:
        if (draw) {
            DrawControlEntry(dc, control);
            // This kind counts as hot when selected or when its popup is open; being pressed alone
            // does not make it hot.
            const BOOL hot = control->GetSelectionState() || control->IsPopupOpen();
            const COLORREF color = hot ? GetControlTextColor(control) : m_clrFloatingCaptionText.GetEffective();
            const CPoint c = control->GetRect().CenterPoint();
            // A downward triangle 6 pixels wide, centred on the control.
            Triangle(dc, CPoint(c.x - 3, c.y - 2), CPoint(c.x + 3, c.y - 2), CPoint(c.x, c.y + 1), color);
        }
        return CSize(0, 0);
    default:
        return CSize(0, 0);
    }
}

void CXTPPaintManager::DrawControlMDIButton(CDC* dc, CXTPControl* control)
{
    DrawControlEntry(dc, control);
    // The control's parameter is drawn as the text of the Marlett glyph.
    DrawMarlettGlyph(dc, control->GetParameter(), control->GetRect(), GetControlTextColor(control));
}

// ---- a floating bar's caption --------------------------------------------------------------------

CSize CXTPPaintManager::DrawCommandBarGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw)
{
    // Only a floating bar with a usable DC gets a caption; every other case measures 0 x 0.
    if (!dc || !dc->GetSafeHdc() || !bar || bar->GetPosition() != xtpBarFloating)
        return CSize(0, 0);
    CXTPFontDC font(dc, &m_fontRegular);
    CRect client;
    if (bar->GetSafeHwnd())
        bar->GetClientRect(&client);
    const int right = client.right - 3;
    const int spaceHeight = dc->GetTextExtent(L" ", 1).cy;
    // The caption is at least 18 pixels to its bottom: a 14-pixel line gives 18, a 16-pixel one 19
    // and a 20-pixel one 23. The answered height is bottom less the 3-pixel top inset.
    const int bottom = spaceHeight < 15 ? 18 : spaceHeight + 3;
    if (draw) {
        dc->SetBkMode(TRANSPARENT);
        XTPFillSkinColor(dc, CRect(3, 3, right, bottom), m_clrFloatingCaption.GetEffective());
        XTPSetSkinTextColor(dc, m_clrFloatingCaptionText.GetEffective());
        // The title starts at x = 5 and leaves 2 * (bottom - 3) pixels free at the right, which is
        // 30 when bottom is 18.
        CRect title(5, 3, right - 2 * (bottom - 3), bottom);
        dc->DrawText(bar->GetTitle(), &title, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    }
    // A bar narrower than its insets (or without a window yet) has no room for a caption: a
    // negative width would move its controls left of the border.
    return CSize(std::max(0, right - 3), bottom - 3);
}
