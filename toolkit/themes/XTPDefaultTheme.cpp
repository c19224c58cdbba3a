/*
 * Paints command bars, menu items, edit and combo fields, spin buttons, grippers and the
 * customisation command list in a classic bevelled look. Colours come from system colours through
 * GetColor, and edges are drawn with the base painter's DrawRaised, DrawSunken and Draw3dFrame.
 * CreateDefaultFamilyTheme picks between CXTPVisualStudio6Theme, whose only shown difference is a
 * two-bar docked gripper, and CXTPDefaultTheme. DrawRectangle is the hub: split buttons, menu
 * items, buddy buttons and the command list all route their faces through it, and
 * GetRectangleTextColor supplies the matching text colour. Draw methods that take a draw flag
 * return the size the element needs and only measure when the DC is null or draw is FALSE; several
 * finish by handing over to CXTPPaintManager, which paints on top of the faces drawn here.
 */
#include "toolkit/themes/XTPDefaultTheme.h"

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControlComboBox.h"
#include "toolkit/commandbars/XTPControlEdit.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"

#include <algorithm>

namespace {

// One gripper bar is 3 pixels wide with a pixel of air; the first starts 3 pixels in.
constexpr int kGripperInset = 3;
// Shared by the drawn bars and the reserved extent, so bar i spans 3 + 4i to 6 + 4i; the second of
// two bars covers 7 to 10.
constexpr int kGripperStep = 4;

// The drop-down part of a split button on a bar, and of a split item on a menu.
constexpr int kSplitDropDownOnBar = 12;
// The same 20 pixels place the separator line and the sunken drop-down box of a popup split item,
// so the two stay aligned.
constexpr int kSplitDropDownOnPopup = 20;

// Derived colour of gripper lines and of the dots of the popup resize gripper.
constexpr int kGripperDotColor = 38;

// Check and radio marks of menu items are drawn in a square of this side.
constexpr int kMenuMarkSide = 20;

// Returns an empty rectangle when there is no bar or it has no window yet, so fills and gripper
// lengths based on it collapse instead of querying a missing window.
CRect ClientRectOf(CXTPCommandBar* bar)
{
    CRect rect(0, 0, 0, 0);
    if (bar && bar->GetSafeHwnd())
        bar->GetClientRect(&rect);
    return rect;
}

// Floating, popup, top and bottom positions all count as not vertical, so callers treat them with
// the horizontal geometry.
BOOL IsVerticalPosition(int position)
{
    return position == xtpBarLeft || position == xtpBarRight;
}

}    // namespace

// The caller owns the returned object. Any theme value other than xtpThemeVisualStudio6 gets the
// plain default theme.
CXTPPaintManager* CreateDefaultFamilyTheme(int theme)
{
    if (theme == xtpThemeVisualStudio6)
        return new CXTPVisualStudio6Theme();
    return new CXTPDefaultTheme();
}

CXTPDefaultTheme::CXTPDefaultTheme()
{
    // With faded icons off, DrawControlIcon draws the normal image for an idle button rather than
    // the faded one.
    m_iconOptions.bUseFadedIcons = FALSE;
    // With shadows off, the hot image is drawn in place, not lifted one pixel up and left over a
    // shadow.
    m_iconOptions.bIconsWithShadow = FALSE;
}

void CXTPDefaultTheme::RefreshMetrics()
{
    // The caption colours are set after the base refresh, so the values set here are the ones left
    // in place when this call returns.
    CXTPPaintManager::RefreshMetrics();
    // Floating bars carry an active window caption in this look.
    m_clrFloatingCaption.SetStandardValue(GetColor(COLOR_ACTIVECAPTION));
    m_clrFloatingCaptionText.SetStandardValue(GetColor(COLOR_CAPTIONTEXT));
}

// ---- control faces -------------------------------------------------------------------------------

COLORREF CXTPDefaultTheme::GetRectangleTextColor(BOOL selected, BOOL, BOOL enabled, BOOL checked, BOOL, int barType,
                                                 int barPosition)
{
    // Disabled wins over every other state, including selection and checking.
    if (!enabled)
        return GetColor(COLOR_GRAYTEXT);
    // A selected, unchecked popup row gets highlight text because DrawRectangle fills that row
    // with COLOR_HIGHLIGHT.
    if (barType == xtpBarTypePopup) {
        // A checked item keeps its normal text: its highlight is the sunken box, not the row.
        return GetColor(selected && !checked ? COLOR_HIGHLIGHTTEXT : m_nMenuTextColor);
    }
    // On a normal bar type, controls on a bar in the popup position use the menu text colour and
    // all others use button text.
    return GetColor(barPosition == xtpBarPopup ? m_nMenuTextColor : COLOR_BTNTEXT);
}

// Paints the rectangle with a dither brush built on each call. The bitmap and brush are local
// objects destroyed at return.
void CXTPDefaultTheme::FillCheckedPattern(CDC* dc, CRect rect)
{
    // Rows are WORD aligned in a monochrome bitmap.
    static const WORD kRows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    CBitmap bitmap;
    CBrush brush;
    // If either GDI object cannot be created, nothing is painted and the DC is left untouched.
    if (!bitmap.CreateBitmap(8, 8, 1, 1, kRows) || !brush.CreatePatternBrush(&bitmap))
        return;
    // A monochrome pattern takes the text colour for 0 bits and the background for 1 bits.
    const COLORREF oldBack = dc->SetBkColor(GetColor(COLOR_BTNFACE));
    const COLORREF oldText = dc->SetTextColor(GetColor(COLOR_BTNHIGHLIGHT));
    CBrush* oldBrush = dc->SelectObject(&brush);
    ::PatBlt(dc->GetSafeHdc(), rect.left, rect.top, rect.Width(), rect.Height(), PATCOPY);
    // The brush is selected out before it goes out of scope, since a GDI object still selected
    // into a DC cannot be deleted.
    dc->SelectObject(oldBrush);
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBack);
}

// The selected and pressed flags are really small ints: 1 means hot or clicked, and 2 or 3 mean a
// held state. Popup rows that are not checked get only a flat highlight. Checked popup rows take
// the dither path when flat highlighting applies. Everything else falls through to the bevel rules
// for buttons.
void CXTPDefaultTheme::DrawRectangle(CDC* dc, CRect rect, BOOL selected, BOOL pressed, BOOL enabled, BOOL checked,
                                     BOOL popuped, int barType, int barPosition)
{
    if (barType == xtpBarTypePopup) {
        if (!checked) {
            if (selected || pressed)
                dc->FillSolidRect(&rect, GetColor(COLOR_HIGHLIGHT));
            return;
        }
        // When flat highlighting is off, or the bar is not in the popup position, a checked popup
        // item falls through to the button bevels below.
        if (m_bFlatPopupHighlight && barPosition == xtpBarPopup) {
            FillCheckedPattern(dc, rect);
            DrawSunken(dc, rect);
            return;
        }
    }

    // A disabled control keeps only a sunken frame, and only when it is checked or in a held
    // selection (2 or 3); otherwise nothing is drawn.
    if (!enabled) {
        if (checked || selected == 2 || selected == 3)
            DrawSunken(dc, rect);
        return;
    }

    if (!checked) {
        // Tracing the branches: selected=1 with pressed=0 gives raised (hover), and selected=1
        // with pressed=1 gives sunken. selected=0 with pressed=1 gives raised, and selected=0 with
        // pressed=0 draws nothing. Popup-open or a held press (2 or 3) is always sunken.
        const BOOL pressedHeld = pressed == 2 || pressed == 3;
        if (popuped || pressedHeld)
            DrawSunken(dc, rect);
        else if (!selected ? pressed == 1 : pressed == 0)
            DrawRaised(dc, rect);
        else if (selected)
            DrawSunken(dc, rect);
        return;
    }

    // A checked button shows the dither only while the pointer is elsewhere.
    if (!selected && !pressed)
        FillCheckedPattern(dc, rect);
    DrawSunken(dc, rect);
}

// Chooses the image variant by a fixed priority: disabled, then checked value 2 while not pressed,
// then popup open, then checked, then selected, then the pressed value. Pressed images are shifted
// one pixel down and right to look pushed in. A null icon draws nothing.
void CXTPDefaultTheme::DrawControlIcon(CDC* dc, CPoint position, CSize size, CXTPImageManagerIcon* icon,
                                       BOOL selected, BOOL pressed, BOOL enabled, BOOL checked, BOOL popuped, BOOL)
{
    if (!icon)
        return;
    HDC hdc = dc->GetSafeHdc();
    const int x = position.x;
    const int y = position.y;
    auto draw = [&](CXTPIconImage& image, int dx, int dy) { icon->Draw(hdc, x + dx, y + dy, image, size.cx, size.cy); };
    // The disabled image is derived from the face gradient colours only when the icon has none
    // yet, so later calls reuse the one made here.
    auto drawDisabledImage = [&] {
        if (m_iconOptions.bDisabledFromFaceGradient && !icon->HasDisabledImage())
            icon->MakeDisabledImage(m_grcFace.clrLight.GetEffective(), m_grcFace.clrDark.GetEffective());
        draw(icon->GetDisabledImage(), 0, 0);
    };

    if (!enabled) {
        // An icon with an alpha image always takes the disabled image, whatever bUseDisabledIcons
        // says; only other icons can take the embossed fallback.
        if (m_iconOptions.bUseDisabledIcons || icon->HasAlphaImage()) {
            drawDisabledImage();
        } else {
            // The embossed look: a highlight silhouette one pixel down-right under a shadow one.
            icon->DrawMonochrome(hdc, x + 1, y + 1, icon->GetNormalImage(), size.cx, size.cy,
                                 GetColor(COLOR_BTNHIGHLIGHT));
            // The shadow silhouette is drawn second, so it covers the highlight except along its
            // lower-right edge, which gives the engraved look.
            icon->DrawMonochrome(hdc, x, y, icon->GetNormalImage(), size.cx, size.cy, GetColor(COLOR_BTNSHADOW));
        }
        return;
    }
    // Checked value 2 draws the icon greyed unless the control is pressed; only an alpha icon uses
    // the disabled image here.
    if (checked == 2 && !pressed) {
        if (icon->HasAlphaImage())
            drawDisabledImage();
        else
            icon->DrawMonochrome(hdc, x, y, icon->GetCheckedImage(), size.cx, size.cy, GetColor(COLOR_BTNSHADOW));
        return;
    }
    // An open popup shows the plain or checked image with no hot or pressed offset.
    if (popuped) {
        draw(checked ? icon->GetCheckedImage() : icon->GetNormalImage(), 0, 0);
        return;
    }
    if (checked) {
        draw(icon->GetCheckedImage(), 0, 0);
        return;
    }
    auto drawHot = [&] {
        if (pressed) {
            draw(icon->GetPressedImage(), 1, 1);
        } else if (m_iconOptions.bIconsWithShadow) {
            CXTPIconImage& shadow = icon->GetShadowImage();
            if (!shadow.IsEmpty())
                draw(shadow, 1, 1);
            // With shadows on, the hot image sits one pixel up and left while the shadow sits one
            // pixel down and right, two pixels apart.
            draw(icon->GetHotImage(), -1, -1);
        } else {
            draw(icon->GetHotImage(), 0, 0);
        }
    };
    if (selected) {
        drawHot();
        return;
    }
    // Unselected controls: 0 is idle, 1 draws hot, and 2 or 3 draw the pressed image offset by one
    // pixel. Any other value draws no icon.
    switch (pressed) {
    case 0:
        draw(m_iconOptions.bUseFadedIcons ? icon->GetFadedImage() : icon->GetNormalImage(), 0, 0);
        break;
    case 1:
        drawHot();
        break;
    case 2:
    case 3:
        draw(icon->GetPressedImage(), 1, 1);
        break;
    default:
        break;
    }
}

// Splits the rectangle into a command part and a drop-down part. With the caption below, the
// drop-down is GetSplitDropDownWidth wide: on the left when the text orientation is 1, otherwise
// along the bottom. Otherwise the drop-down is 12 pixels on the right: a 40-wide button at x=0
// gets command 0..28, drop-down 28..40 and an arrow centred at x=33.
void CXTPDefaultTheme::DrawSplitButtonFrame(CDC* dc, CXTPControl* control, CRect rect)
{
    const BOOL selected = control->GetSelectionState() != 0;
    const BOOL popuped = control->IsPopupOpen();
    const BOOL selectedOrPopuped = selected || popuped;
    const int pressed = control->GetPressed();
    const int enabledValue = control->GetEnabled();
    const BOOL enabled = enabledValue != 0;
    const int checked = control->GetChecked();
    // A control without a parent is laid out as if on a top-docked bar.
    const int position = control->GetParent() ? control->GetParent()->GetPosition() : xtpBarTop;

    CRect command = rect;
    CRect dropDown = rect;
    const BOOL captionBelow = control->GetEffectiveStyle() == xtpButtonIconAndCaptionBelow;
    if (captionBelow) {
        const int width = GetSplitDropDownWidth();
        if (GetControlTextOrientation(control) == 1) {
            command.left += width;
            dropDown.right = command.left;
        } else {
            command.bottom -= width;
            dropDown.top = command.bottom;
        }
    } else {
        command.right -= kSplitDropDownOnBar;
        dropDown.left = command.right;
    }

    // Both faces follow the control's enabled state: the values 4 and 5 (one part working) count as
    // enabled here; only the arrow below shows a drop-down that does not work.
    DrawRectangle(dc, command, selectedOrPopuped, pressed, enabled, checked, FALSE, xtpBarTypeNormal, position);
    // The drop-down face shows only while the control is hot, pressed or open. Passed as selected
    // and not pressed, it traces to raised when closed and sunken when popuped.
    if ((selected || pressed || popuped) && enabled)
        DrawRectangle(dc, dropDown, TRUE, FALSE, enabled, FALSE, popuped, xtpBarTypeNormal, position);
    // Layouts with the caption below draw no arrow here.
    if (!captionBelow) {
        // Enabled value 4 keeps the command working while the drop-down is disabled.
        DrawDropDownArrow(dc, control, CPoint(rect.right - 7, rect.CenterPoint().y), selectedOrPopuped, popuped,
                          enabledValue == 4 ? FALSE : enabled, FALSE);
    }
}

// ---- bars ----------------------------------------------------------------------------------------

void CXTPDefaultTheme::DrawCommandBarFrame(CDC* dc, CXTPCommandBar* bar)
{
    // The whole client area is filled with the face colour first, so the edges drawn next sit on a
    // clean background.
    CRect rect = ClientRectOf(bar);
    dc->FillSolidRect(&rect, GetColor(COLOR_BTNFACE));
    const int position = bar->GetPosition();
    // Floating and popup bars get a dark outer frame with a raised bevel one pixel inside it.
    // Docked bars are raised unless IsFlatBarFace says otherwise.
    if (position == xtpBarFloating || position == xtpBarPopup) {
        Draw3dFrame(dc, rect, COLOR_BTNFACE, COLOR_3DDKSHADOW);
        rect.DeflateRect(1, 1);
        DrawRaised(dc, rect);
    } else if (!IsFlatBarFace(bar)) {
        DrawRaised(dc, rect);
    }
}

CRect CXTPDefaultTheme::GetCommandBarMargins(CXTPCommandBar* bar)
{
    // Popup bars keep 3 pixels of margin on every side, all other bars 2.
    return bar && bar->GetType() == xtpBarTypePopup ? CRect(3, 3, 3, 3) : CRect(2, 2, 2, 2);
}

CSize CXTPDefaultTheme::GetButtonSize(CXTPCommandBar* bar)
{
    // Each side is the icon plus 4 pixels, but never less than the text height. With 16x16 icons,
    // a text height of 22 gives 22x22 and a text height of 18 gives 20x20.
    const CSize icon = bar ? bar->GetIconSize() : GetAutoIconSize(FALSE);
    return CSize(std::max(m_nTextHeight, static_cast<int>(icon.cx) + 4),
                 std::max(m_nTextHeight, static_cast<int>(icon.cy) + 4));
}

CSize CXTPDefaultTheme::DrawDockedGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw, int count)
{
    // Without a bar there is no position to put a gripper at.
    if (!bar)
        return CSize(0, 0);
    // A dialog bar's gripper is the strip beside its caption, whatever the bar's gripper style:
    // the move cursor's area is measured through here.
    if (bar->IsDialogBar())
        return DrawDialogBarGripper(dc, bar, draw);
    const int position = bar->GetPosition();
    // Floating bars use the base painter's gripper, not the docked bars drawn here.
    if (position == xtpBarFloating)
        return CXTPPaintManager::DrawCommandBarGripper(dc, bar, draw);
    const BOOL horizontal = position == xtpBarTop || position == xtpBarBottom;
    // Positions that are neither docked horizontally nor vertically, such as popup, reserve no
    // gripper space.
    if (!horizontal && !IsVerticalPosition(position))
        return CSize(0, 0);

    if (dc && draw) {
        const CRect client = ClientRectOf(bar);
        // Each bar is a 3-pixel raised strip across the bar's short side, inset 3 pixels from both
        // ends of the client area.
        for (int i = 0; i < count; ++i) {
            const int from = kGripperInset + i * kGripperStep;
            if (horizontal)
                DrawRaised(dc, CRect(from, kGripperInset, from + 3, client.bottom - kGripperInset));
            else
                DrawRaised(dc, CRect(kGripperInset, from, client.right - kGripperInset, from + 3));
        }
    }
    // A single vertical gripper reserves two pixels more than its width, as the docked layout
    // has always measured it.
    const int extent = count == 1 ? 6 : kGripperInset + count * kGripperStep - 1;
    if (horizontal)
        return CSize(extent, 0);
    return CSize(0, count == 1 ? 8 : extent);
}

CSize CXTPDefaultTheme::DrawCommandBarGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw)
{
    return DrawDockedGripper(dc, bar, draw, 1);
}

CSize CXTPVisualStudio6Theme::DrawCommandBarGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw)
{
    return DrawDockedGripper(dc, bar, draw, 2);
}

CSize CXTPDefaultTheme::DrawDialogBarGripper(CDC* dc, CXTPCommandBar*, BOOL draw)
{
    // Equivalent to max(text height + 4, 22): a text height of 17 or 18 gives 22, and 20 gives 24.
    const int height = m_nTextHeight >= 18 ? m_nTextHeight + 4 : 22;
    // The 3-pixel raised strip runs from x=3 to x=6, which matches the width of 6 that is
    // returned.
    if (dc && draw)
        DrawRaised(dc, CRect(3, 3, 6, height));
    return CSize(6, height);
}

CSize CXTPDefaultTheme::DrawCommandBarSeparator(CDC* dc, CXTPCommandBar* bar, CXTPControl* control, BOOL draw)
{
    // Popup separators reserve 8 pixels, bar separators 6, and the size is returned whether or not
    // anything is drawn.
    const BOOL popup = bar && bar->GetType() == xtpBarTypePopup;
    const CSize size = popup ? CSize(8, 8) : CSize(6, 6);
    // Without a bar there is no row to draw the line across.
    if (!dc || !draw || !control || !bar)
        return size;

    const CRect c = control->GetRect();
    const CRect row = control->GetLayoutRect();
    const BOOL wrap = control->GetWrap();
    CRect line;
    // Each line is a 2-pixel sunken groove in the gap before the control. On a popup it is
    // horizontal above the item, inset 11 pixels at each end, or vertical left of the column when
    // wrapped. On a horizontal bar it is vertical left of the control, or horizontal above the row
    // when wrapped; vertical bars mirror this.
    if (popup)
        line = wrap ? CRect(c.left - 5, row.top + 3, c.left - 3, row.bottom - 3)
                    : CRect(c.left + 11, c.top - 5, c.right - 11, c.top - 3);
    else if (!IsVerticalPosition(bar->GetPosition()))
        line = wrap ? CRect(row.left + 4, row.top - 4, row.right, row.top - 2)
                    : CRect(c.left - 4, row.top, c.left - 2, row.bottom);
    else
        line = wrap ? CRect(row.right + 2, row.top + 4, row.right + 4, row.bottom)
                    : CRect(row.left, c.top - 4, row.right, c.top - 2);
    DrawSunken(dc, line);
    return size;
}

// Combo boxes and parentless controls keep their rectangle. Popup items shrink by 1 pixel at the
// left and right; on bars the rectangle grows by 1 pixel along the bar's direction.
void CXTPDefaultTheme::AdjustPopupExclusionRect(CRect& rect, CXTPControl* control, BOOL vertical)
{
    CXTPCommandBar* bar = control ? control->GetParent() : nullptr;
    if (!bar || control->GetType() == xtpControlComboBox)
        return;
    if (bar->GetType() == xtpBarTypePopup)
        rect.DeflateRect(1, 0);
    else if (vertical)
        rect.InflateRect(0, 1);
    else
        rect.InflateRect(1, 0);
}

CSize CXTPDefaultTheme::DrawTearOffStrip(CDC* dc, CRect rect, BOOL selected, BOOL draw)
{
    if (dc && draw) {
        // The last pixel row is left unpainted, and the strip always reserves 8 pixels of height.
        dc->FillSolidRect(rect.left, rect.top, rect.Width(), rect.Height() - 1,
                          GetColor(selected ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    }
    return CSize(0, 8);
}

void CXTPDefaultTheme::DrawPopupBarResizeGripper(CDC* dc, CRect rect, int gripperKind)
{
    auto dot = [&](int x, int y, int color) { dc->FillSolidRect(x, y, 2, 2, GetColor(color)); };
    // Kind 2 draws a centred row of four dot pairs at cx-8, cx-4, cx and cx+4. Each pair is a
    // window-coloured 2x2 dot overlapped by a darker dot one pixel up and left, drawn after it.
    if (gripperKind == 2) {
        const int cx = rect.CenterPoint().x;
        for (int x = cx - 8; x <= cx + 4; x += 4) {
            dot(x + 1, rect.top + 4, COLOR_WINDOW);
            dot(x, rect.top + 3, kGripperDotColor);
        }
        return;
    }
    // Any other kind draws three dot pairs in an L at the bottom-right corner: the corner itself,
    // 4 pixels left and 4 pixels up.
    const int r = rect.right;
    const int b = rect.bottom;
    const POINT corners[] = {{r - 3, b - 3}, {r - 7, b - 3}, {r - 3, b - 7}};
    for (const POINT& p : corners) {
        dot(p.x, p.y, COLOR_WINDOW);
        dot(p.x - 1, p.y - 1, kGripperDotColor);
    }
}

CSize CXTPDefaultTheme::DrawSpecialControl(CDC* dc, int kind, CXTPControl* control, CXTPCommandBar* bar, BOOL draw,
                                           LPVOID parameter)
{
    // The close and customise buttons of a floating caption get a face before their glyph.
    if (dc && draw && control && (kind == 2 || kind == 3)) {
        // The customise button (kind 3) also counts as active while its popup is open.
        const BOOL active = control->GetPressed() || control->GetSelectionState() ||
                            (kind == 3 && control->IsPopupOpen());
        if (active)
            dc->FillSolidRect(control->GetRect(), GetColor(COLOR_BTNFACE));
    }
    // The base painter draws the glyph and measures the control after the face is laid down.
    return CXTPPaintManager::DrawSpecialControl(dc, kind, control, bar, draw, parameter);
}

// ---- menu items ----------------------------------------------------------------------------------

CSize CXTPDefaultTheme::DrawControlOnPopupBar(CDC* dc, CXTPControl* control, BOOL draw)
{
    // Measuring is left entirely to the base painter; this override only paints.
    if (!dc || !draw)
        return CXTPPaintManager::DrawControlOnPopupBar(dc, control, draw);

    CXTPFontDC font(dc, GetControlFont(control));
    CXTPCommandBar* bar = control->GetParent();
    const CRect rect = control->GetRect();
    const int type = control->GetType();
    const BOOL selected = control->GetSelectionState() != 0;
    const BOOL enabled = IsDrawnEnabled(control);
    const int checked = control->GetChecked();
    const BOOL popuped = control->IsPopupOpen();
    const BOOL flat = m_bFlatPopupHighlight;
    const CSize iconSize = control->GetIconSize();
    // The square cell for the check or icon: the icon width plus 4, but at least the text height.
    const int box = std::max(m_nTextHeight, static_cast<int>(iconSize.cx) + 4);

    // The add-or-remove-buttons menu shows the check beside the icon: the icon takes the second cell.
    const int columnWidth = bar ? GetIconColumnWidth(bar) : 0;
    const BOOL checkColumn = HasCheckColumn(bar);
    const CRect checkBox(rect.left, rect.top, rect.left + box, rect.bottom);
    CRect iconBox = checkBox;
    // With a check column and a 22-pixel box at x=0, the check cell covers 0..22, the icon cell
    // 22..44 and the rest of the row starts at 44. Without a check column both share 0..22.
    if (checkColumn)
        iconBox.OffsetRect(box, 0);
    const CRect rowRest(iconBox.right, rect.top, rect.right, rect.bottom);

    // Rarely used items get a lighter row and icon column, drawn before any highlight so the
    // highlight covers them.
    if (control->IsRarelyUsed()) {
        dc->FillSolidRect(&rect, GetColor(COLOR_3DLIGHT));
        FillIconColumn(dc, rect.left, rect.top, columnWidth, rect.Height(), TRUE);
    }
    // Computed as unchecked, so a selected checked item still gets highlight text; the checked
    // look is left to the sunken check cell.
    const COLORREF textColor = GetRectangleTextColor(selected, FALSE, enabled, FALSE, FALSE, xtpBarTypePopup,
                                                     xtpBarPopup);
    // With flat highlighting the whole row is filled. Otherwise the icon cell gets a bevel and
    // only the rest of the row is filled further down.
    if (flat && selected)
        DrawRectangle(dc, rect, TRUE, FALSE, enabled, FALSE, FALSE, xtpBarTypePopup, xtpBarPopup);
    if (checked)
        DrawRectangle(dc, checkBox, selected, FALSE, enabled, checked, FALSE, xtpBarTypePopup, xtpBarPopup);

    CXTPImageManagerIcon* icon =
        control->GetEffectiveStyle() != xtpButtonCaption ? control->GetIcon(iconSize.cx) : nullptr;
    if (icon) {
        // With a check column the icon bevel never shows as checked, because the separate check
        // cell carries that state.
        if (!flat) {
            DrawRectangle(dc, iconBox, selected, FALSE, enabled, checkColumn ? FALSE : checked, FALSE,
                          xtpBarTypeNormal, xtpBarPopup);
        }
        const CPoint at(iconBox.left + (iconBox.Width() - iconSize.cx) / 2,
                        iconBox.top + (iconBox.Height() - iconSize.cy) / 2);
        DrawControlIcon(dc, at, iconSize, icon, selected, FALSE, enabled, checked, popuped, FALSE);
    }
    // The 20-pixel mark is centred in the check cell and drawn only when no icon occupies that
    // cell.
    if (checked && (!icon || checkColumn)) {
        const CPoint centre = checkBox.CenterPoint();
        const CRect mark(centre.x - kMenuMarkSide / 2, centre.y - kMenuMarkSide / 2, centre.x + kMenuMarkSide / 2,
                         centre.y + kMenuMarkSide / 2);
        DrawMenuItemMark(dc, mark, type, enabled, GetColor(enabled ? m_nMenuTextColor : COLOR_GRAYTEXT));
    }

    auto arrow = [&](COLORREF color) { DrawMenuItemArrow(dc, rect, color); };
    if (type == xtpControlPopup || type == xtpControlButtonPopup) {
        if (!flat && selected)
            DrawRectangle(dc, rowRest, TRUE, FALSE, enabled, FALSE, FALSE, xtpBarTypePopup, xtpBarPopup);
        arrow(textColor);
    } else if (type == xtpControlSplitButtonPopup) {
        // An open split item gets a sunken box over its drop-down part, and only the command part
        // is highlighted. Otherwise a 1-pixel separator line marks where the drop-down begins.
        if (popuped && selected && enabled) {
            DrawSunken(dc, CRect(rect.right - kSplitDropDownOnPopup, rect.top, rect.right, rect.bottom));
            if (!flat) {
                DrawRectangle(dc, CRect(rowRest.left, rect.top, rect.right - kSplitDropDownOnPopup, rect.bottom),
                              TRUE, FALSE, enabled, FALSE, FALSE, xtpBarTypePopup, xtpBarPopup);
            }
        } else {
            if (selected && !flat)
                DrawRectangle(dc, rowRest, TRUE, FALSE, enabled, FALSE, FALSE, xtpBarTypePopup, xtpBarPopup);
            const COLORREF lineColor =
                !enabled ? textColor : GetColor(selected ? COLOR_BTNSHADOW : m_nMenuTextColor);
            dc->FillSolidRect(rect.right - kSplitDropDownOnPopup, rect.top + 1, 1, rect.Height() - 2, lineColor);
        }
        // Over the sunken open drop-down, non-flat menus keep menu text colour for the arrow
        // instead of highlight text.
        arrow(popuped && selected && !flat ? GetColor(m_nMenuTextColor) : textColor);
    } else if (!flat && selected) {
        DrawRectangle(dc, rowRest, TRUE, FALSE, enabled, FALSE, FALSE, xtpBarTypePopup, xtpBarPopup);
    }
    // The DC text colour is left at the row's text colour before the base painter takes over.
    dc->SetTextColor(textColor);
    return CXTPPaintManager::DrawControlOnPopupBar(dc, control, draw);
}

// ---- edit and combo fields -----------------------------------------------------------------------

// The field of an edit or combo control: right of its label to its right edge. The text inside
// is the text box's own window.
static CRect FieldRect(CXTPControl* control)
{
    CRect field = control->GetRect();
    // Clamped so a label wider than the control leaves an empty field instead of an inverted one:
    // rect 0..100 with a 120-pixel label gives a field from 100 to 100.
    field.left = std::min(field.right, field.left + XTPFieldLabelWidth(control));
    return field;
}

CSize CXTPDefaultTheme::DrawControlEdit(CDC* dc, CXTPControl* control, BOOL draw)
{
    // The base painter runs first and supplies the size; the field face and frame are drawn over
    // whatever it painted.
    const CSize size = CXTPPaintManager::DrawControlEdit(dc, control, draw);
    if (!draw || !dc)
        return size;
    const CRect field = FieldRect(control);
    const BOOL enabled = control->GetEnabled() != 0;
    const int selected = control->GetSelectionState();
    // A disabled field keeps the bar background; only an enabled field is filled with the edit
    // background colour.
    if (enabled) {
        CRect inside = field;
        inside.DeflateRect(1, 1);
        dc->FillSolidRect(&inside, GetEditBackgroundColor(control));
    }
    DrawControlEditFrame(dc, field, enabled, selected);
    auto* edit = dynamic_cast<CXTPControlEdit*>(control);
    if (!edit)
        return size;
    // The text box draws the text; the icon left of it is the control's.
    edit->DrawEditIcon(dc, field.left + 3, field.top + 1, field.right - 3, field.bottom - 1);
    if (edit->IsSpinButtonsVisible())
        DrawEditSpinButtons(dc, edit);
    const CRect buddy = edit->GetBuddyButtonRect();
    if (!buddy.IsRectEmpty()) {
        // The buddy button looks hot only when the selection state points at it, and pressed only
        // in that case too.
        const BOOL onBuddy = selected == xtpEditBuddy;
        DrawRectangle(dc, buddy, onBuddy, onBuddy && edit->GetPressed(), enabled, FALSE, FALSE, xtpBarTypeNormal,
                      xtpBarTop);
        DrawEditBuddyIcon(dc, edit, edit->GetBuddyButtonId(), buddy);
    }
    return size;
}

CSize CXTPDefaultTheme::DrawControlComboBox(CDC* dc, CXTPControl* control, BOOL draw)
{
    const CSize size = CXTPPaintManager::DrawControlComboBox(dc, control, draw);
    if (!draw || !dc)
        return size;
    const CRect field = FieldRect(control);
    const BOOL enabled = control->GetEnabled() != 0;
    const int selected = control->GetSelectionState();
    if (enabled) {
        CRect inside = field;
        inside.DeflateRect(1, 1);
        dc->FillSolidRect(&inside, GetEditBackgroundColor(control));
    }
    // The drop-down button is clamped to the field width, so a narrow field holds only the button.
    const int buttonWidth = std::min(XTPDropDownButtonWidth(control), static_cast<int>(field.Width()));
    if (auto* combo = dynamic_cast<CXTPControlComboBox*>(control)) {
        CXTPFontDC font(dc, &m_fontSecond);
        // The text rectangle ends 1 pixel inside the button, because the button is deflated by 1
        // pixel on its left when drawn.
        combo->DrawText(dc, CRect(field.left + 3, field.top + 1, field.right - buttonWidth + 1, field.bottom - 1));
    }
    DrawComboButton(dc, CRect(field.right - buttonWidth, field.top, field.right, field.bottom), enabled, selected,
                    control->IsPopupOpen());
    // The frame is drawn last so its edges lie over the button and the text.
    DrawControlEditFrame(dc, field, enabled, selected);
    return size;
}

// The selected argument carries the raw selection state, so the disabled branch can test for the
// held values 2 and 3.
void CXTPDefaultTheme::DrawControlEditFrame(CDC* dc, CRect rect, BOOL enabled, BOOL selected)
{
    // Enabled: a sunken outer ring appears only when selected, and the inner ring is always
    // repainted in the face colour. Disabled: only the inner ring is drawn, in shadow for held
    // states and highlight otherwise.
    if (enabled) {
        if (selected)
            DrawSunken(dc, rect);
        rect.DeflateRect(1, 1);
        Draw3dFrame(dc, rect, COLOR_BTNFACE, COLOR_BTNFACE);
        return;
    }
    rect.DeflateRect(1, 1);
    const int color = selected == 2 || selected == 3 ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
    Draw3dFrame(dc, rect, color, color);
}

void CXTPDefaultTheme::DrawComboButton(CDC* dc, CRect rect, BOOL enabled, BOOL selected, BOOL dropped)
{
    // The button face is inset 1 pixel on the left and 2 pixels on the other sides.
    rect.DeflateRect(1, 2, 2, 2);
    if (enabled) {
        dc->FillSolidRect(&rect, GetColor(COLOR_BTNFACE));
        // The 1-pixel column left of the face is painted over when hot or dropped, so the bevel
        // reads as a separate button.
        const CRect column(rect.left - 1, rect.top, rect.left, rect.bottom);
        if (dropped) {
            dc->FillSolidRect(&column, GetColor(COLOR_BTNFACE));
            DrawSunken(dc, rect);
            // When dropped, the arrow moves one pixel down and right to look pushed in.
            rect.OffsetRect(1, 1);
        } else if (selected) {
            dc->FillSolidRect(&column, GetColor(COLOR_BTNFACE));
            DrawRaised(dc, rect);
        } else {
            Draw3dFrame(dc, rect, COLOR_BTNHIGHLIGHT, COLOR_BTNHIGHLIGHT);
        }
    }
    DrawComboArrow(dc, rect, GetColor(COLOR_BTNTEXT));
}

void CXTPDefaultTheme::DrawEditSpinButtons(CDC* dc, CXTPControlEdit* edit)
{
    // The pressed value names the half held down (4 up, 5 down).
    DrawSpinButtons(dc, edit->GetSpinButtonsRect(), edit->GetEnabled(), edit->GetSelectionState() != xtpNotSelected,
                    edit->GetPressed());
}

// Splits the rectangle at half its height: top 0 and height 21 give middle 10, so up covers rows
// 1..10 and down covers 10..20. Hot buttons get bevels, with the held half sunken. Idle enabled
// buttons get a flat window fill, and disabled ones only grey arrows.
void CXTPDefaultTheme::DrawSpinButtons(CDC* dc, CRect spinRect, BOOL enabled, BOOL selected, int pressed)
{
    const int middle = spinRect.top + spinRect.Height() / 2;
    CRect up(spinRect.left + 1, spinRect.top + 1, spinRect.right - 1, middle);
    CRect down(spinRect.left + 1, middle, spinRect.right - 1, spinRect.bottom - 1);
    if (enabled && selected) {
        dc->FillSolidRect(&spinRect, GetColor(COLOR_BTNFACE));
        auto frame = [&](const CRect& button, BOOL sunken) {
            if (sunken)
                Draw3dFrame(dc, button, COLOR_BTNSHADOW, COLOR_WINDOW);
            else
                Draw3dFrame(dc, button, COLOR_WINDOW, COLOR_BTNSHADOW);
        };
        frame(up, pressed == 4);
        frame(down, pressed == 5);
    } else if (enabled) {
        CRect inner = spinRect;
        inner.DeflateRect(1, 1);
        FillRectAndFrame(dc, inner, COLOR_WINDOW, COLOR_BTNFACE);
    }
    const COLORREF arrowColor = GetColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    CPoint c = up.CenterPoint();
    // Each arrow is a filled triangle 5 pixels wide and 3 rows tall, centred in its half: pointing
    // up in the top half and down in the bottom one.
    CXTPDrawHelpers::DrawFilledTriangle(dc, CPoint(c.x, c.y - 1), CPoint(c.x - 2, c.y + 1), CPoint(c.x + 2, c.y + 1), arrowColor);
    c = down.CenterPoint();
    CXTPDrawHelpers::DrawFilledTriangle(dc, CPoint(c.x, c.y + 1), CPoint(c.x - 2, c.y - 1), CPoint(c.x + 2, c.y - 1), arrowColor);
}

// ---- the customisation command list --------------------------------------------------------------

CSize CXTPDefaultTheme::DrawCommandListItem(CDC* dc, CXTPControl* control, CRect rect, BOOL selected, BOOL draw,
                                            CXTPCommandBars* commandBars)
{
    // Popup icon sizes from the options are used only when both sides are positive; otherwise the
    // automatic size applies.
    CSize iconSize = GetAutoIconSize(FALSE);
    if (commandBars && commandBars->GetCommandBarsOptions()) {
        const SIZE popupIcons = commandBars->GetCommandBarsOptions()->szPopupIcons;
        if (popupIcons.cx > 0 && popupIcons.cy > 0)
            iconSize = popupIcons;
    }
    const int box = std::max(m_nTextHeight, static_cast<int>(iconSize.cx) + 4);
    const CSize size(box, std::max(m_nTextHeight, static_cast<int>(iconSize.cy) + 4));
    // The returned size matches GetButtonSize's rule of icon plus 4, but at least the text height.
    if (!dc || !draw)
        return size;

    dc->FillSolidRect(&rect, GetColor(COLOR_BTNFACE));
    if (!control)
        return size;

    const int type = control->GetType();
    const int style = control->GetStyle();
    // Automatic style shows an icon for everything except popups. Explicit icon styles always do,
    // provided the control has an icon.
    const BOOL showsIcon = (style == xtpButtonAutomatic && type != xtpControlPopup) || style == xtpButtonIcon ||
                           style == xtpButtonIconAndCaption;
    const CRect iconBox(rect.left, rect.top, rect.left + box, rect.bottom);
    if (showsIcon) {
        if (CXTPImageManagerIcon* icon = control->GetIcon(iconSize.cx)) {
            DrawRectangle(dc, iconBox, selected, FALSE, TRUE, FALSE, FALSE, xtpBarTypeNormal, xtpBarPopup);
            const CPoint at(iconBox.left + (box - iconSize.cx) / 2, iconBox.top + (iconBox.Height() - iconSize.cy) / 2);
            DrawControlIcon(dc, at, iconSize, icon, selected, FALSE, TRUE, FALSE, FALSE, FALSE);
        }
    }

    // The caption starts 4 pixels past the icon column; only this text area takes the highlight.
    CRect text(rect.left + box + 4, rect.top, rect.right, rect.bottom);
    if (selected)
        FillRectAndFrame(dc, text, COLOR_HIGHLIGHT, COLOR_HIGHLIGHT);

    CString caption = control->GetCaption();
    StripCaptionAmpersands(caption);
    if (commandBars && commandBars->IsRightToLeftLayout())
        AdjustRightToLeftCaption(caption);
    CXTPFontDC font(dc, GetCommandBarRegularFont());
    const COLORREF textColor = GetColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(textColor);
    ::DrawTextW(dc->GetSafeHdc(), caption, caption.GetLength(), &text,
                DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);

    const int cy = rect.CenterPoint().y;
    if (type == xtpControlPopup || type == xtpControlButtonPopup || type == xtpControlSplitButtonPopup) {
        // A right-pointing triangle 10 pixels tall and 5 wide, placed 7 to 12 pixels from the
        // right edge.
        CXTPDrawHelpers::DrawFilledTriangle(dc, CPoint(rect.right - 12, cy - 5), CPoint(rect.right - 12, cy + 5),
                           CPoint(rect.right - 7, cy), textColor);
        if (type == xtpControlSplitButtonPopup)
            dc->FillSolidRect(rect.right - 20, rect.top + 1, 1, rect.Height() - 2, textColor);
    } else if (type == xtpControlEdit || type == xtpControlComboBox) {
        SIZE extent = {};
        ::GetTextExtentPoint32W(dc->GetSafeHdc(), caption, caption.GetLength(), &extent);
        // The sample field begins 9 pixels past the caption's measured width, in the current font.
        CRect field(rect.left + box + extent.cx + 9, rect.top, rect.right, rect.bottom);
        FillRectAndFrame(dc, field, selected ? COLOR_HIGHLIGHT : COLOR_BTNFACE, COLOR_WINDOW);
        if (type == xtpControlComboBox) {
            SIZE space = {};
            ::GetTextExtentPoint32W(dc->GetSafeHdc(), L" ", 1, &space);
            // The sample combo button is as wide as the font's line height plus 2, measured on a
            // single space.
            CRect button(field.right - (space.cy + 2), field.top, field.right, field.bottom);
            if (selected) {
                FillRectAndFrame(dc, button, COLOR_HIGHLIGHT, COLOR_BTNFACE);
            } else {
                CRect face = button;
                face.DeflateRect(2, 2);
                dc->FillSolidRect(&face, GetColor(COLOR_BTNFACE));
            }
            button.DeflateRect(1, 1);
            DrawComboArrow(dc, button, GetColor(COLOR_BTNTEXT));
        }
    }
    return size;
}
