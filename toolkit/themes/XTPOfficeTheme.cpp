/*
 * Paints the shared Office look for command bars: control faces, bar frames, grippers, separators,
 * popup items, edit and combo fields, command-list items, tear-off strips, check and radio marks
 * and status panes. Most colours are passed as indices through GetColor into FillRectAndFrame
 * (rectangle, frame colour, fill colour) and the HorizontalLine and VerticalLine helpers. Face,
 * text and icon choice all follow the same selected, pressed, checked and popuped states, which
 * DrawRectangle, GetRectangleTextColor and DrawControlIcon each read in their own order. The
 * methods that take a draw flag only measure when the context is null or the flag is FALSE. Popup
 * items and edit and combo fields lean on the base CXTPPaintManager, the popup item calling it
 * last for what remains and the fields calling it first and then painting over their field.
 */
#include "toolkit/themes/XTPOfficeTheme.h"

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControlComboBox.h"
#include "toolkit/commandbars/XTPControlEdit.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPShadowManager.h"

#include <algorithm>

namespace {

// Popups always cast shadows (bit 1), and so does the control that opened one (bit 2).
constexpr int kOfficeShadowOptions = 3;

// The bar's style bit that shows the icon column on a popup (and a gripper on a toolbar).
constexpr DWORD kIconColumnStyle = 0x400000;

// Check-box and radio-button marks are this square.
constexpr int kMarkSide = 13;

// Colour distance below which the check mark turns white: a checked face close to black.
constexpr float kCheckMarkContrast = 50.0f;

}    // namespace

// Sets the look's defaults. DrawControlIcon reads the icon flags set here: faded images for idle
// buttons, hot images over a shadow, disabled images made from the face gradient.
CXTPOfficeTheme::CXTPOfficeTheme()
{
    m_bFlatMenuBar = TRUE;
    m_nTextGap = 8;
    m_iconOptions.bUseFadedIcons = TRUE;
    m_iconOptions.bUseDisabledIcons = TRUE;
    m_iconOptions.bIconsWithShadow = TRUE;
    m_iconOptions.bDisabledFromFaceGradient = TRUE;
    m_bEmbossedDisabledText = FALSE;
    // Guarded because the shadow manager pointer may be null here; the options are only written
    // through an existing one.
    if (m_pShadowManager)
        m_pShadowManager->m_nOptions = kOfficeShadowOptions;
}

// ---- small helpers -------------------------------------------------------------------------------

CRect CXTPOfficeTheme::ClientRectOf(CXTPCommandBar* bar)
{
    // Starts empty, so a null bar or one without a window yields a 0 x 0 client area and the
    // callers' loops and fills cover nothing.
    CRect rect(0, 0, 0, 0);
    if (bar && bar->GetSafeHwnd())
        bar->GetClientRect(&rect);
    return rect;
}

// Left and right docking share the vertical layout, so grippers and separators turn their lines
// the other way for both.
BOOL CXTPOfficeTheme::IsSideDocked(int position)
{
    return position == xtpBarLeft || position == xtpBarRight;
}

// Returns the layout rectangle of the first visible control. It is FALSE for a null bar, a bar
// with no controls or one whose controls are all hidden, and the row argument is then left as it
// was.
BOOL CXTPOfficeTheme::FirstRowBox(CXTPCommandBar* bar, CRect& row)
{
    for (int i = 0; bar && i < bar->GetControlCount(); ++i) {
        CXTPControl* control = bar->GetControl(i);
        if (control && control->IsVisible()) {
            row = control->GetLayoutRect();
            return TRUE;
        }
    }
    return FALSE;
}

// The control in the parent bar whose popup is open. It is null for a null popup, a popup without
// a parent bar, or a popped-up index that is negative or past the control count.
CXTPControl* CXTPOfficeTheme::OpeningControlOf(CXTPCommandBar* popup)
{
    CXTPCommandBar* parent = popup ? popup->GetParentBar() : nullptr;
    if (!parent)
        return nullptr;
    const int index = parent->GetPopupedIndex();
    return index >= 0 && index < parent->GetControlCount() ? parent->GetControl(index) : nullptr;
}

// Fills the strip where a popup overlaps the control that opened it, in the popup's own client
// coordinates, so the two read as one shape. Example: popup at screen (100,120)-(300,400), control
// at (100,100)-(160,121); the overlap (100,120)-(160,121) is 60 wide and 1 high, so it narrows
// only horizontally to (101,120)-(159,121).
void CXTPOfficeTheme::FillPopupJoint(CDC* dc, CXTPCommandBar* popup, CXTPControl* parentControl, COLORREF color)
{
    if (!popup || !parentControl || !popup->GetSafeHwnd())
        return;
    CXTPCommandBar* parentBar = parentControl->GetParent();
    // Popups opened from another popup get no joint; only a control on a toolbar or menu bar joins
    // its popup.
    if (!parentBar || !parentBar->GetSafeHwnd() || parentBar->GetType() == xtpBarTypePopup)
        return;
    CRect popupRect;
    popup->GetWindowRect(&popupRect);
    // The control's rectangle is in its bar's client coordinates and must reach screen coordinates
    // before it can be compared with the popup's window rectangle.
    CRect controlRect = parentControl->GetRect();
    parentBar->ClientToScreen(&controlRect);
    CRect joint;
    // No overlap means the popup opened clear of the control, and nothing is filled.
    if (!joint.IntersectRect(&popupRect, &controlRect))
        return;
    // Narrowed by a pixel on each side along the joint, so the popup keeps its border corners.
    if (joint.Width() > 1)
        joint.DeflateRect(1, 0);
    if (joint.Height() > 1)
        joint.DeflateRect(0, 1);
    popup->ScreenToClient(&joint);
    XTPFillSkinColor(dc, &joint, GetColor(color));
}

// ---- control faces -------------------------------------------------------------------------------

void CXTPOfficeTheme::DrawRectangle(CDC* dc, CRect rect, BOOL selected, BOOL pressed, BOOL enabled, BOOL checked,
                                    BOOL popuped, int, int barPosition)
{
    // Disabled controls draw only a keyboard-selection frame (selection 2 or 3) or a checked face;
    // the enabled cases are tested in order, so the first match wins and a control matching none
    // keeps the bar's face. Example: checked 1, pressed 2, selected 0 skips both checked branches
    // because pressed is non-zero and lands in the held case, frame 50 and fill 33.
    const BOOL inPopup = barPosition == xtpBarPopup;
    if (!enabled) {
        if (selected == 2 || selected == 3)
            FillRectAndFrame(dc, rect, 32, inPopup ? 41 : checked ? 33 : 31);
        else if (checked)
            FillRectAndFrame(dc, rect, 58, inPopup ? static_cast<COLORREF>(-1) : 36);
        return;
    }
    // Pressed values 2 and 3 count as held even when the mouse is not over the control.
    const BOOL held = pressed == 2 || pressed == 3;
    if (popuped)
        FillRectAndFrame(dc, rect, 43, 30);
    else if (selected && checked && !pressed)
        FillRectAndFrame(dc, rect, 50, 33);
    else if (checked == 2 && !selected && !pressed)
        FillRectAndFrame(dc, rect, 37, 51);
    else if (checked && !selected && !pressed)
        FillRectAndFrame(dc, rect, 37, 36);
    else if (held || (selected && pressed))
        FillRectAndFrame(dc, rect, 50, 33);
    else if ((selected && !pressed && !checked) || (pressed && !selected))
        FillRectAndFrame(dc, rect, 32, 31);
}

COLORREF CXTPOfficeTheme::GetRectangleTextColor(BOOL selected, BOOL pressed, BOOL enabled, BOOL checked,
                                                BOOL popuped, int barType, int barPosition)
{
    // Popup items only tell disabled, selected and plain apart; the bar cases below follow
    // DrawRectangle, except that the checked-but-not-hot case is tested before the held one.
    if (barType == xtpBarTypePopup)
        return GetColor(!enabled ? 35 : selected ? 45 : 44);
    if (!enabled)
        return GetColor(60);
    if (popuped)
        return GetColor(46);
    if (checked && !selected && !pressed)
        return GetColor(45);
    if (pressed == 2 || pressed == 3 || (selected && pressed) || (selected && checked && !pressed))
        return GetColor(47);
    if ((selected && !checked && !pressed) || (pressed && !selected))
        return GetColor(45);
    // A plain control takes 44 when the bar sits in the popup position and 46 everywhere else.
    return GetColor(barPosition == xtpBarPopup ? 44 : 46);
}

// Chooses which image of the icon to draw from the same states as the face. Disabled controls, and
// checked value 2 while not pressed, take the disabled branch; an open popup shows the checked or
// normal image; hot and unpressed draws the shadow one pixel down-right and the hot image one
// pixel up-left, so the icon looks lifted two pixels above its shadow.
void CXTPOfficeTheme::DrawControlIcon(CDC* dc, CPoint position, CSize size, CXTPImageManagerIcon* icon,
                                      BOOL selected, BOOL pressed, BOOL enabled, BOOL checked, BOOL popuped, BOOL)
{
    if (!icon)
        return;
    HDC hdc = dc->GetSafeHdc();
    const int x = position.x;
    const int y = position.y;
    // Every image goes through here with an offset from the requested position and the same size.
    auto draw = [&](CXTPIconImage& image, int dx, int dy) { icon->Draw(hdc, x + dx, y + dy, image, size.cx, size.cy); };
    auto drawHot = [&] {
        CXTPIconImage& shadow = icon->GetShadowImage();
        if (m_iconOptions.bIconsWithShadow && !shadow.IsEmpty()) {
            draw(shadow, 1, 1);
            draw(icon->GetHotImage(), -1, -1);
        } else {
            draw(icon->GetHotImage(), 0, 0);
        }
    };

    if (!enabled || (checked == 2 && !pressed)) {
        // With disabled icons turned off and no alpha image, the icon is flattened to a single
        // colour instead.
        if (!m_iconOptions.bUseDisabledIcons && !icon->HasAlphaImage()) {
            // A skin without colour 40 gets the button text, as its text does, not a black brush.
            icon->DrawMonochrome(hdc, x, y, icon->GetNormalImage(), size.cx, size.cy,
                                 XTPSkinColorOr(GetColor(40), GetColorManager()->GetColor(COLOR_BTNTEXT)));
            return;
        }
        // The disabled image is built from the face gradient only once: HasDisabledImage keeps
        // later paints from rebuilding it.
        if (m_iconOptions.bDisabledFromFaceGradient && !icon->HasDisabledImage())
            icon->MakeDisabledImage(m_grcFace.clrLight.GetEffective(), m_grcFace.clrDark.GetEffective());
        draw(icon->GetDisabledImage(), 0, 0);
        return;
    }
    if (popuped) {
        draw(checked ? icon->GetCheckedImage() : icon->GetNormalImage(), 0, 0);
        return;
    }
    if (checked) {
        draw(icon->GetCheckedImage(), 0, 0);
        return;
    }
    if (selected) {
        if (pressed)
            draw(icon->GetPressedImage(), 0, 0);
        else
            drawHot();
        return;
    }
    // Not hot: pressed 0 is the idle image (faded when enabled in the options), 1 the hot look,
    // and any other value the pressed image.
    switch (pressed) {
    case 0:
        draw(m_iconOptions.bUseFadedIcons ? icon->GetFadedImage() : icon->GetNormalImage(), 0, 0);
        break;
    case 1:
        drawHot();
        break;
    default:
        draw(icon->GetPressedImage(), 0, 0);
        break;
    }
}

// Draws a split button as a command part and a drop-down part. In the side-by-side layout the
// drop-down is the rightmost split width; in the caption-below layout it is a band of
// GetSplitDropDownWidth pixels along the bottom, or along the left when the text runs vertically.
void CXTPOfficeTheme::DrawSplitButtonFrame(CDC* dc, CXTPControl* control, CRect rect)
{
    const BOOL selected = control->GetSelectionState() != 0;
    const int pressed = control->GetPressed();
    const int enabledValue = control->GetEnabled();
    const BOOL enabled = enabledValue != 0;
    const int checked = control->GetChecked();
    const BOOL popuped = control->IsPopupOpen();
    // A control without a parent bar is treated as lying on a top-docked bar.
    const int position = control->GetParent() ? control->GetParent()->GetPosition() : xtpBarTop;
    const int w = m_nSplitWidthOnBars;

    if (control->GetEffectiveStyle() != xtpButtonIconAndCaptionBelow) {
        // With the popup open the whole button is drawn as one popped face. Example: rect 0..40
        // with split width 11 gives a command part 0..29.
        const CRect command = popuped ? rect : CRect(rect.left, rect.top, rect.right - w, rect.bottom);
        DrawRectangle(dc, command, selected, pressed, enabled, checked, popuped, xtpBarTypeNormal, position);
        if ((selected || pressed) && !popuped && enabled) {
            // The hot drop-down part starts one pixel left of the split, so its frame overlaps the
            // command part's right edge and the two share a border line: in the example it spans
            // 28..40.
            DrawRectangle(dc, CRect(rect.right - w - 1, rect.top, rect.right, rect.bottom), TRUE, FALSE, TRUE, FALSE,
                          FALSE, xtpBarTypeNormal, position);
        }
        // Enabled value 4 keeps the command working while the drop-down is disabled.
        DrawDropDownArrow(dc, control, CPoint(rect.right - 7, rect.CenterPoint().y), selected, popuped,
                          enabledValue == 4 ? FALSE : enabled, FALSE);
        return;
    }

    const int d = GetSplitDropDownWidth();
    const BOOL held = selected && pressed && !popuped && enabled;
    const BOOL vertical = GetControlTextOrientation(control) == 1;
    // While held, the whole button is first drawn hot but unpressed; the command part alone is
    // redrawn pressed below, so only it looks held.
    DrawRectangle(dc, rect, selected, held ? FALSE : pressed, enabled, checked, popuped, xtpBarTypeNormal, position);
    if ((selected || pressed) && !popuped && enabled) {
        // The divider sits d pixels in from the left with vertical text and d + 1 up from the
        // bottom otherwise, the same edge at which the held command part is cut off.
        if (vertical)
            VerticalLine(dc, rect.left + d, rect.top, rect.bottom, 32);
        else
            HorizontalLine(dc, rect.left, rect.bottom - d - 1, rect.right, 32);
    }
    if (held) {
        const CRect command = vertical ? CRect(rect.left + d, rect.top, rect.right, rect.bottom)
                                       : CRect(rect.left, rect.top, rect.right, rect.bottom - d);
        DrawRectangle(dc, command, selected, pressed, enabled, checked, popuped, xtpBarTypeNormal, position);
    }
}

// ---- bars ----------------------------------------------------------------------------------------

void CXTPOfficeTheme::DrawCommandBarFrame(CDC* dc, CXTPCommandBar* bar)
{
    // Frames a bar by its position. A floating bar gets an outer frame and an inner framed face in
    // colour 61; a popup gets frame 43 on fill 41 plus the joint with its opening control; a
    // docked bar gets either a flat button-face fill or frame in the button face over fill 30 with
    // its corners rounded.
    const CRect client = ClientRectOf(bar);
    const int w = client.Width();
    const int h = client.Height();
    switch (bar->GetPosition()) {
    case xtpBarFloating: {
        FillRectAndFrame(dc, client, 61, -1);
        CRect face = client;
        face.DeflateRect(1, 1);
        // The floating face is 41 for popups, the button face for flat-faced bars and 30
        // otherwise.
        const int fill = bar->GetType() == xtpBarTypePopup ? 41 : IsFlatBarFace(bar) ? COLOR_BTNFACE : 30;
        FillRectAndFrame(dc, face, 61, fill);
        // The inner corners are rounded by a pixel each.
        for (const POINT p : {POINT{2, 2}, POINT{w - 3, 2}, POINT{2, h - 3}, POINT{w - 3, h - 3}})
            XTPSetSkinPixel(dc, p.x, p.y, GetColor(61));
        break;
    }
    case xtpBarPopup:
        FillRectAndFrame(dc, client, 43, 41);
        // The joint is filled after the frame, so it replaces the popup's border where the opening
        // control touches it.
        FillPopupJoint(dc, bar, OpeningControlOf(bar), 30);
        break;
    default:
        if (IsFlatBarFace(bar)) {
            XTPFillSkinColor(dc, &client, GetColor(COLOR_BTNFACE));
            break;
        }
        FillRectAndFrame(dc, client, COLOR_BTNFACE, 30);
        // Setting the pixel one in from each corner to the frame colour rounds the docked face.
        // Example: a 100 x 26 bar sets (1,1), (98,1), (1,24) and (98,24).
        for (const POINT p : {POINT{1, 1}, POINT{w - 2, 1}, POINT{1, h - 2}, POINT{w - 2, h - 2}})
            dc->SetPixel(p.x, p.y, GetColor(COLOR_BTNFACE));
        break;
    }
}

CSize CXTPOfficeTheme::DrawDialogBarGripper(CDC* dc, CXTPCommandBar*, BOOL draw)
{
    // A dialog bar's gripper is 6 wide and at least 22 high, or the text height plus 4 when that
    // is larger. Example: text height 20 gives 24.
    const CSize size(6, std::max(m_nTextHeight + 4, 22));
    // The gripper's colour may be a skin's that is missing: then there is no gripper to draw.
    if (dc && draw && XTPIsSkinColor(GetColor(38))) {
        CXTPPenDC pen(dc->GetSafeHdc(), GetColor(38));
        // Short dashes every other row from 6 while the row is below the height minus 2: for a
        // height of 22 that is rows 6 to 18, seven dashes.
        for (int y = 6; y < size.cy - 2; y += 2)
            DrawPenLine(dc, 3, y, 6, y);
    }
    return size;
}

CSize CXTPOfficeTheme::DrawCommandBarGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw)
{
    // Without a bar there is no position to put a gripper at.
    if (!bar)
        return CSize(0, 0);
    // A dialog bar's gripper is the strip beside its caption: the move cursor's area is measured
    // through here.
    if (bar->IsDialogBar())
        return DrawDialogBarGripper(dc, bar, draw);
    const CRect client = ClientRectOf(bar);
    const int position = bar->GetPosition();
    const BOOL drawing = dc && draw;
    // Read once for every branch; a missing skin colour skips the dashes but the gripper's space
    // is still returned, so the layout does not shift.
    const BOOL gripperColor = XTPIsSkinColor(GetColor(38));
    // A popup shown as a popup has no gripper: its icon column is filled here instead, between the
    // borders, and no space is reserved.
    if (bar->GetType() == xtpBarTypePopup && position == xtpBarPopup) {
        if (drawing) {
            const CRect borders = bar->GetBorders();
            FillIconColumn(dc, borders.left - 1, borders.top, GetIconColumnWidth(bar),
                           client.Height() - borders.top - borders.bottom, FALSE);
        }
        return CSize(0, 0);
    }
    if (position == xtpBarTop || position == xtpBarBottom) {
        if (drawing && gripperColor) {
            CXTPPenDC pen(dc->GetSafeHdc(), GetColor(38));
            // Dashes every other row from 5 while the row is below the height minus 5. Example: a
            // client height of 26 gives rows 5 to 19, eight dashes; the gripper takes 6 pixels of
            // width.
            for (int y = 5; y < client.Height() - 5; y += 2)
                DrawPenLine(dc, 3, y, 6, y);
        }
        return CSize(6, 0);
    }
    if (IsSideDocked(position)) {
        if (drawing && gripperColor) {
            CXTPPenDC pen(dc->GetSafeHdc(), GetColor(38));
            for (int x = 5; x < client.Width() - 5; x += 2)
                DrawPenLine(dc, x, 3, x, 6);
        }
        // Side-docked bars reserve 8 pixels of height for the gripper instead of width.
        return CSize(0, 8);
    }
    if (position == xtpBarFloating) {
        const CSize size = CXTPPaintManager::DrawCommandBarGripper(dc, bar, draw);
        // A floating popup with the icon-column style gets the column filled beneath the base
        // class's gripper, starting a pixel below the gripper and the top border.
        if (drawing && bar->GetType() == xtpBarTypePopup && (bar->GetBarStyle() & kIconColumnStyle)) {
            const CRect borders = bar->GetBorders();
            const int top = size.cy + borders.top + 1;
            FillIconColumn(dc, borders.left - 1, top, GetIconColumnWidth(bar), client.Height() - borders.bottom - top,
                           FALSE);
        }
        return size;
    }
    // Any other position has no gripper and takes no space.
    return CSize(0, 0);
}

// When measuring, a separator takes 3 pixels on popups and 6 on bars; when drawing it returns 0 x
// 0, since its place has already been laid out.
CSize CXTPOfficeTheme::DrawCommandBarSeparator(CDC* dc, CXTPCommandBar* bar, CXTPControl* control, BOOL draw)
{
    const BOOL popup = bar && bar->GetType() == xtpBarTypePopup;
    if (!dc || !draw)
        return popup ? CSize(3, 3) : CSize(6, 6);
    // Without a bar there is no row to draw the line across.
    if (!control || !bar)
        return CSize(0, 0);

    const CRect c = control->GetRect();
    const CRect row = control->GetLayoutRect();
    const BOOL wrap = control->GetWrap();
    if (popup) {
        // On a popup a wrapping separator becomes a vertical line just left of the control,
        // between columns; otherwise the line starts past the icon column and text gap. Example:
        // control left 2, column width 24, text gap 8 gives a line from x = 33, two pixels above
        // the control.
        if (wrap)
            VerticalLine(dc, c.left - 2, row.top - 1, row.bottom + 1, 39);
        else
            HorizontalLine(dc, c.left + GetIconColumnWidth(bar) + m_nTextGap - 1, c.top - 2, c.right + 1, 39);
    } else if (IsSideDocked(bar->GetPosition())) {
        if (wrap)
            VerticalLine(dc, row.right + 2, row.top + 4, row.bottom, 39);
        else
            HorizontalLine(dc, row.left, c.top - 4, row.right, 39);
    } else {
        if (wrap)
            HorizontalLine(dc, row.left, row.top - 4, row.right, 39);
        else
            VerticalLine(dc, c.left - 4, row.top, row.bottom, 39);
    }
    return CSize(0, 0);
}

// Adjusts the rectangle handed in for a control's popup. A control on a popup widens it by a pixel
// on each side, a combo box leaves it as it is, and other bar controls shrink it by a pixel along
// the bar's direction; a stacked-layout bar in the popup position is shrunk vertically whatever
// the vertical flag says.
void CXTPOfficeTheme::AdjustPopupExclusionRect(CRect& rect, CXTPControl* control, BOOL vertical)
{
    CXTPCommandBar* bar = control ? control->GetParent() : nullptr;
    if (!bar)
        return;
    if (bar->GetType() == xtpBarTypePopup) {
        rect.InflateRect(1, 0);
        return;
    }
    if (control->GetType() == xtpControlComboBox)
        return;
    if ((bar->GetFlags() & xtpBarFlagStackedLayout) && bar->GetPosition() == xtpBarPopup)
        rect.InflateRect(0, -1);
    else if (vertical)
        rect.InflateRect(-1, 0);
    else
        rect.InflateRect(0, -1);
}

// ---- popup items ---------------------------------------------------------------------------------

void CXTPOfficeTheme::FillIconColumn(CDC* dc, int left, int top, int width, int height, BOOL flag)
{
    // The flag picks colour 42 instead of 30; popup items use it for the column beside rarely used
    // commands.
    XTPFillSkinColor(dc, left, top, width, height, GetColor(flag ? 42 : 30));
}

void CXTPOfficeTheme::FillLabelBackground(CDC* dc, CRect rect)
{
    XTPFillSkinColor(dc, &rect, GetColor(56));
}

// With the popup open and the item hot and enabled, the split part is drawn as a framed box;
// otherwise a one-pixel line marks the split, inset a pixel at the top and bottom.
void CXTPOfficeTheme::DrawPopupControlDivider(CDC* dc, CXTPControl* control, CRect rect, BOOL selected,
                                              BOOL enabled, BOOL popuped)
{
    const int w = m_nSplitWidthOnPopups;
    if (popuped && selected && enabled) {
        FillRectAndFrame(dc, CRect(rect.right - w, rect.top, rect.right, rect.bottom), 32, 33);
        return;
    }
    // (resolved already: drawn directly, where black would be taken for colour index 0)
    const COLORREF color = !enabled ? GetControlTextColor(control) : GetColor(selected ? 32 : 16);
    XTPFillSkinColor(dc, rect.right - w, rect.top + 1, 1, rect.Height() - 2, color);
}

void CXTPOfficeTheme::DrawSubmenuArrow(CDC* dc, CXTPControl* control, CRect rect, BOOL selected, BOOL enabled)
{
    // Only a split popup whose submenu is open while it is hot and enabled draws its arrow in
    // colour 47; other items use the item's text colour.
    const BOOL openSplit = control->GetType() == xtpControlSplitButtonPopup && selected && enabled &&
                           control->IsPopupOpen();
    DrawMenuItemArrow(dc, rect, openSplit ? GetColor(47) : GetControlTextColor(control));
}

// Draws a popup item back to front: the rarely-used column fill, the label background or face, the
// split divider, the check square, the icon and the mark, then the text colour and submenu arrow,
// leaving the rest to the base class. Each later fill covers the earlier one, so this order has to
// be kept.
CSize CXTPOfficeTheme::DrawControlOnPopupBar(CDC* dc, CXTPControl* control, BOOL draw)
{
    if (!dc || !draw)
        return CXTPPaintManager::DrawControlOnPopupBar(dc, control, draw);

    CXTPFontDC font(dc, GetControlFont(control));
    CXTPCommandBar* bar = control->GetParent();
    const CRect rect = control->GetRect();
    const int type = control->GetType();
    // The selection state itself, not just whether there is one: a disabled item reached by the
    // keyboard (2 or 3) keeps a frame, one passed over by the mouse does not.
    const int selected = control->GetSelectionState();
    const BOOL enabled = IsDrawnEnabled(control);
    const int checked = control->GetChecked();
    const BOOL popuped = control->IsPopupOpen();
    const CSize iconSize = GetControlIconSize(control);
    const int columnWidth = bar ? GetIconColumnWidth(bar) : 0;
    const BOOL showsColumn = bar && (bar->GetBarStyle() & kIconColumnStyle);

    // The rarely-used fill only applies when the item starts inside the icon column.
    if (control->IsRarelyUsed() && rect.left < columnWidth)
        FillIconColumn(dc, rect.left - 1, rect.top, columnWidth, rect.Height(), TRUE);
    if (type == xtpControlLabel) {
        CRect label = rect;
        // With labels placed after the icon column, a label's background starts past the column so
        // the column stays unbroken.
        if (showsColumn && rect.left < columnWidth && m_bLabelsAfterIconColumn)
            label.left += columnWidth;
        FillLabelBackground(dc, label);
    } else {
        // Drawn unpressed and unchecked: the checked look goes on the check square, not on the
        // whole item.
        DrawRectangle(dc, rect, selected, FALSE, enabled, FALSE, FALSE, xtpBarTypePopup, xtpBarPopup);
    }
    if (type == xtpControlSplitButtonPopup)
        DrawPopupControlDivider(dc, control, rect, selected, enabled, popuped);

    // The icon cell, and the check square centred in it.
    const int cellWidth = std::max(static_cast<int>(iconSize.cx) + 4, m_nTextHeight + 4);
    CRect cell(rect.left, rect.top, rect.left + cellWidth, rect.bottom);
    if (!showsColumn)
        cell.OffsetRect(m_nTextGap / 2, 0);
    const CPoint centre = cell.CenterPoint();
    const int side = static_cast<int>(iconSize.cy) + 4;
    // The check square is the icon height plus 4 on a side, centred in the first cell. Example:
    // rect (0,0)-(150,22) with a 20-wide cell gives centre (10,11) and square (0,1)-(20,21).
    const CRect check(centre.x - side / 2, centre.y - side / 2, centre.x - side / 2 + side, centre.y - side / 2 + side);
    // A check column beside the icons: the check keeps the first cell, the icon takes the second.
    const BOOL checkColumn = HasCheckColumn(bar);
    if (checkColumn)
        cell.OffsetRect(cellWidth, 0);

    CXTPImageManagerIcon* icon = nullptr;
    // An icon is looked up only when the style shows one and the control has a non-zero icon id.
    if (control->GetEffectiveStyle() != xtpButtonCaption && control->GetIconIdUsed() != 0)
        icon = control->GetIcon(iconSize.cx);
    if (checked)
        DrawRectangle(dc, check, selected, FALSE, enabled, checked, FALSE, xtpBarTypePopup, xtpBarPopup);
    if (icon) {
        const CSize scaled = ScaleIconSize(icon, iconSize.cx, iconSize.cy);
        const CPoint at(cell.left + (cell.Width() - scaled.cx) / 2, cell.top + (cell.Height() - scaled.cy) / 2);
        DrawControlIcon(dc, at, scaled, icon, selected, FALSE, enabled, checked, FALSE, FALSE);
    }
    // The mark is drawn when there is no icon to carry the checked state, or when the icon sits in
    // its own column beside the check.
    if (checked && (!icon || checkColumn)) {
        // Disabled marks take colour 40, or the button text colour when the skin lacks it.
        COLORREF markColor = XTPSkinColorOr(GetColor(40), GetColorManager()->GetColor(COLOR_BTNTEXT));
        if (enabled) {
            // White on a face dark enough that black would vanish.
            const BOOL farFromBlack = CXTPColorManager::ColorDistanceExceeds(RGB(0, 0, 0), GetColor(36), TRUE,
                                                                             kCheckMarkContrast);
            markColor = farFromBlack ? RGB(0, 0, 0) : RGB(255, 255, 255);
        }
        DrawMenuItemMark(dc, check, type, enabled, markColor);
    }

    // Text colour and transparent background are set here for the base class, which draws the
    // remaining parts after this method's own.
    XTPSetSkinTextColor(dc, GetControlTextColor(control));
    dc->SetBkMode(TRANSPARENT);
    if (type == xtpControlPopup || type == xtpControlButtonPopup || type == xtpControlSplitButtonPopup)
        DrawSubmenuArrow(dc, control, rect, selected, enabled);
    return CXTPPaintManager::DrawControlOnPopupBar(dc, control, draw);
}

// ---- edit and combo fields -----------------------------------------------------------------------

// The field of an edit or combo control: right of its label to its right edge.
static CRect OfficeFieldRect(CXTPControl* control)
{
    // The label width is capped at the control's right edge, so a label wider than the control
    // leaves an empty field rather than a reversed one. Example: rect 0..100 with a 120-pixel
    // label gives a field 100..100.
    CRect field = control->GetRect();
    field.left = std::min(field.right, field.left + XTPFieldLabelWidth(control));
    return field;
}

CSize CXTPOfficeTheme::DrawControlEdit(CDC* dc, CXTPControl* control, BOOL draw)
{
    // The base class draws first and gives the size; the field is then painted over its drawing.
    const CSize size = CXTPPaintManager::DrawControlEdit(dc, control, draw);
    if (!dc || !draw)
        return size;
    const CRect field = OfficeFieldRect(control);
    const int selected = control->GetSelectionState();
    const BOOL enabled = control->GetEnabled() != FALSE;
    const COLORREF background = GetEditBackgroundColor(control);
    auto* edit = dynamic_cast<CXTPControlEdit*>(control);
    const BOOL spin = edit && edit->IsSpinButtonsVisible();
    if (!enabled) {
        XTPFillSkinColor(dc, field.left + 1, field.top, field.Width() - 1, field.Height(), background);
        // A disabled field is framed in 32 when reached by the keyboard (selection 2 or 3), else
        // in 40.
        FillRectAndFrame(dc, field, selected == 2 || selected == 3 ? 32 : 40, -1);
    } else {
        // Enabled fields are filled inside a one-pixel border, keeping 18 pixels clear on the
        // right for the spin buttons. Example: field 0..100 with spin buttons fills 81 pixels from
        // x = 1.
        XTPFillSkinColor(dc, field.left + 1, field.top + 1, field.right - (spin ? 18 : 2) - field.left - 1,
                          field.Height() - 2, background);
        const CXTPCommandBar* bar = control->GetParent();
        // Only a hot field is framed on a toolbar; fields on popups always get frame 53.
        if (selected)
            FillRectAndFrame(dc, field, 32, -1);
        else if (bar && bar->GetType() == xtpBarTypePopup)
            FillRectAndFrame(dc, field, 53, -1);
    }
    // The text box draws the text; the icon left of it is the control's, drawn on the field's
    // fill as the classic look draws it: no other step puts it there.
    if (edit)
        edit->DrawEditIcon(dc, field.left + 3, field.top + 1, field.right - 3, field.bottom - 1);
    if (spin)
        DrawOfficeSpinButtons(dc, edit, field);
    if (edit && edit->GetBuddyButtonId() > 0)
        DrawOfficeBuddyButton(dc, edit);
    return size;
}

// Splits the rightmost 18 pixels of the field at its middle row into up and down halves. Example:
// field top 0 and bottom 22 give middle 11, the up arrow centred on row 5 and the down arrow on
// row 16; each arrow is 5 pixels wide and 3 high.
void CXTPOfficeTheme::DrawOfficeSpinButtons(CDC* dc, CXTPControlEdit* edit, const CRect& field)
{
    const CRect spinRect(field.right - 18, field.top, field.right, field.bottom);
    const int middle = spinRect.top + spinRect.Height() / 2;
    const BOOL enabled = edit->GetEnabled() != FALSE;
    const int state = edit->GetSelectionState();
    // The pressed value names the half held down (4 up, 5 down).
    const int pressed = edit->GetPressed();
    // Only a hot enabled edit shows the buttons' face, with the held half filled in 33; a disabled
    // edit gets no face, only the grey arrows.
    if (enabled && state != xtpNotSelected) {
        XTPFillSkinColor(dc, &spinRect, GetColor(31));
        if (pressed == xtpEditSpinUp)
            XTPFillSkinColor(dc, spinRect.left, spinRect.top, spinRect.Width(), middle - spinRect.top, GetColor(33));
        if (pressed == xtpEditSpinDown)
            XTPFillSkinColor(dc, spinRect.left, middle, spinRect.Width(), spinRect.bottom - middle, GetColor(33));
        VerticalLine(dc, spinRect.left, spinRect.top, spinRect.bottom, 32);
        HorizontalLine(dc, spinRect.left, middle, spinRect.right, 32);
    } else if (enabled) {
        // Drawn directly: the background is an RGB value, not a colour index.
        const COLORREF background = GetEditBackgroundColor(edit);
        XTPFrameSkinColor(dc, &spinRect, background, background);
    }
    const COLORREF arrow = GetColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    const CPoint up((spinRect.left + spinRect.right) / 2, (spinRect.top + middle) / 2);
    const CPoint down(up.x, (middle + spinRect.bottom) / 2);
    CXTPDrawHelpers::DrawFilledTriangle(dc, CPoint(up.x, up.y - 1), CPoint(up.x - 2, up.y + 1), CPoint(up.x + 2, up.y + 1), arrow);
    CXTPDrawHelpers::DrawFilledTriangle(dc, CPoint(down.x, down.y + 1), CPoint(down.x - 2, down.y - 1), CPoint(down.x + 2, down.y - 1),
                       arrow);
}

void CXTPOfficeTheme::DrawOfficeBuddyButton(CDC* dc, CXTPControlEdit* edit)
{
    const CRect button = edit->GetBuddyButtonRect();
    // An edit without a buddy button has an empty rectangle and draws nothing.
    if (button.IsRectEmpty())
        return;
    const BOOL enabled = edit->GetEnabled() != FALSE;
    // The button is hot or held only when the edit's selection or pressed state names the buddy
    // part itself.
    const BOOL hot = edit->GetSelectionState() == xtpEditBuddy;
    const BOOL pressed = edit->GetPressed() == xtpEditBuddy;
    DrawRectangle(dc, button, hot, pressed, enabled, FALSE, FALSE, xtpBarTypeNormal,
                  edit->GetParent() ? edit->GetParent()->GetPosition() : xtpBarTop);
    DrawEditBuddyIcon(dc, edit, edit->GetBuddyButtonId(), button);
}

// Like the edit field, but with a drop-down button on the right: its width is capped at the
// field's width, so a narrow field is all button rather than a button reaching past the field.
CSize CXTPOfficeTheme::DrawControlComboBox(CDC* dc, CXTPControl* control, BOOL draw)
{
    const CSize size = CXTPPaintManager::DrawControlComboBox(dc, control, draw);
    if (!dc || !draw)
        return size;
    const CRect field = OfficeFieldRect(control);
    const int selected = control->GetSelectionState();
    const BOOL enabled = control->GetEnabled() != FALSE;
    const BOOL dropped = control->IsPopupOpen();
    const COLORREF background = GetEditBackgroundColor(control);
    const int buttonWidth = std::min(XTPDropDownButtonWidth(control), static_cast<int>(field.Width()));
    const CRect button(field.right - buttonWidth, field.top, field.right, field.bottom);
    const CXTPCommandBar* bar = control->GetParent();
    if (!enabled) {
        XTPFillSkinColor(dc, field.left + 1, field.top, field.Width() - 1, field.Height(), background);
        FillRectAndFrame(dc, field, selected == 2 || selected == 3 ? 32 : 40, -1);
    } else {
        // The background is filled only left of the button, which gets its own face below.
        XTPFillSkinColor(dc, field.left, field.top, button.left - field.left, field.Height(), background);
        if (selected) {
            FillRectAndFrame(dc, field, 32, -1);
            // A hot combo draws the button as a hot rectangle, pressed while the list is dropped.
            DrawRectangle(dc, button, TRUE, dropped, TRUE, FALSE, FALSE, xtpBarTypeNormal,
                          bar ? bar->GetPosition() : xtpBarTop);
        } else if (bar && bar->GetType() == xtpBarTypePopup) {
            // On popups the field and an inset button are both framed in 53, the button filled
            // with the window colour.
            FillRectAndFrame(dc, field, 53, -1);
            CRect inner = button;
            inner.DeflateRect(1, 1);
            FillRectAndFrame(dc, inner, COLOR_WINDOW, 53);
        } else {
            CRect inner = field;
            inner.DeflateRect(1, 1);
            XTPFrameSkinColor(dc, &inner, background, background);
        }
    }
    if (auto* combo = dynamic_cast<CXTPControlComboBox*>(control)) {
        CXTPFontDC font(dc, &m_fontSecond);
        // The combo draws its own text with the second font, from 3 pixels into the field to a
        // pixel past the button's left edge.
        combo->DrawText(dc, CRect(field.left + 3, field.top + 1, button.left + 1, field.bottom - 1));
    }
    // The arrow colour goes disabled, dropped, hot, plain, and the first match wins.
    const int arrow = !enabled ? 40 : dropped ? 47 : selected ? 45 : 46;
    DrawComboArrow(dc, button, GetColor(arrow));
    return size;
}

// ---- the customisation command list --------------------------------------------------------------

CSize CXTPOfficeTheme::DrawCommandListItem(CDC* dc, CXTPControl* control, CRect rect, BOOL selected, BOOL draw,
                                           CXTPCommandBars* commandBars)
{
    // Popup icon sizes from the command-bars options win over the automatic size only when both
    // sides are positive.
    CSize iconSize = GetAutoIconSize(FALSE);
    if (commandBars && commandBars->GetCommandBarsOptions()) {
        const SIZE popupIcons = commandBars->GetCommandBarsOptions()->szPopupIcons;
        if (popupIcons.cx > 0 && popupIcons.cy > 0)
            iconSize = popupIcons;
    }
    // Rows are the icon height plus 6, or the text height when larger; the icon cell is the icon
    // width plus 4, or the text height plus 4. Example: 16 x 16 icons with text height 16 give
    // rows 22 high and a cell 20 wide, which is what a measuring call returns.
    const int height = std::max(static_cast<int>(iconSize.cy) + 6, m_nTextHeight);
    const int cell = std::max(static_cast<int>(iconSize.cx) + 4, m_nTextHeight + 4);
    if (!dc || !draw)
        return CSize(cell, height);
    // Drawing needs a control; a null one gets 0 x 0.
    if (!control)
        return CSize(0, 0);

    XTPFillSkinColor(dc, &rect, GetColor(41));
    // The icon column starts at x = 0, not at the item's left, and is one pixel wider than the
    // cell.
    FillIconColumn(dc, 0, rect.top, cell + 1, rect.Height(), FALSE);
    if (selected)
        DrawRectangle(dc, rect, TRUE, FALSE, TRUE, FALSE, FALSE, xtpBarTypePopup, xtpBarPopup);

    const int type = control->GetType();
    const int style = control->GetEffectiveStyle();
    // The automatic style shows an icon for every type except plain popups.
    const BOOL showsIcon = style == xtpButtonIcon || style == xtpButtonIconAndCaption ||
                           (style == xtpButtonAutomatic && type != xtpControlPopup);
    if (showsIcon && control->GetIconIdUsed() != 0) {
        if (CXTPImageManagerIcon* icon = control->GetIcon(iconSize.cx)) {
            const CSize scaled = ScaleIconSize(icon, iconSize.cx, iconSize.cy);
            const CPoint at(rect.left + cell / 2 - scaled.cx / 2, rect.top + rect.Height() / 2 - scaled.cy / 2);
            DrawControlIcon(dc, at, scaled, icon, selected, FALSE, TRUE, FALSE, FALSE, FALSE);
        }
    }

    const COLORREF textColor = GetRectangleTextColor(selected, FALSE, TRUE, FALSE, FALSE, xtpBarTypePopup,
                                                     xtpBarPopup);
    XTPSetSkinTextColor(dc, textColor);
    dc->SetBkMode(TRANSPARENT);
    CString caption = control->GetCaption();
    StripCaptionAmpersands(caption);
    if (commandBars && commandBars->IsRightToLeftLayout())
        AdjustRightToLeftCaption(caption);
    // Text starts 8 pixels past the icon cell.
    CRect text(rect.left + cell + 8, rect.top, rect.right, rect.bottom);
    CXTPFontDC font(dc, GetCommandBarRegularFont());

    const int cy = rect.CenterPoint().y;
    // Popup types get a right-pointing arrow 11 pixels high ending 7 pixels from the right, and
    // text stops at the arrow; split popups also get a divider 20 pixels from the right, which
    // then bounds the text.
    if (type == xtpControlPopup || type == xtpControlButtonPopup || type == xtpControlSplitButtonPopup) {
        CXTPDrawHelpers::DrawFilledTriangle(dc, CPoint(rect.right - 12, cy - 5), CPoint(rect.right - 7, cy),
                           CPoint(rect.right - 12, cy + 5), textColor);
        text.right = rect.right - 7;
        if (type == xtpControlSplitButtonPopup) {
            VerticalLine(dc, rect.right - 20, rect.top + 1, rect.bottom - 1, selected ? 32 : 16);
            text.right = rect.right - 20;
        }
    } else if (type == xtpControlComboBox || type == xtpControlEdit) {
        SIZE extent = {};
        ::GetTextExtentPoint32W(dc->GetSafeHdc(), caption, caption.GetLength(), &extent);
        // Edit and combo entries get a field after the caption, 13 pixels past the cell plus the
        // caption's width, framed in 32 when selected.
        const CRect field(rect.left + cell + 13 + extent.cx, rect.top, rect.right, rect.bottom);
        FillRectAndFrame(dc, field, selected ? 32 : COLOR_BTNFACE, COLOR_WINDOW);
        if (type == xtpControlComboBox) {
            SIZE space = {};
            ::GetTextExtentPoint32W(dc->GetSafeHdc(), L" ", 1, &space);
            // The combo's button is as wide as a space's height plus 2. Example: a 16-pixel font
            // gives an 18-pixel button.
            CRect button(field.right - (space.cy + 2), field.top, field.right, field.bottom);
            if (selected) {
                DrawRectangle(dc, button, TRUE, FALSE, TRUE, FALSE, FALSE, xtpBarTypePopup, xtpBarPopup);
            } else {
                CRect face = button;
                face.DeflateRect(2, 2);
                XTPFillSkinColor(dc, &face, GetColor(COLOR_BTNFACE));
            }
            button.DeflateRect(1, 1);
            DrawComboArrow(dc, button, GetColor(selected ? 45 : 46));
        }
    }
    ::DrawTextW(dc->GetSafeHdc(), caption, caption.GetLength(), &text,
                DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    return CSize(cell, height);
}

// ---- strips, grippers and marks ------------------------------------------------------------------

CSize CXTPOfficeTheme::DrawTearOffStrip(CDC* dc, CRect rect, BOOL selected, BOOL draw)
{
    if (dc && draw) {
        XTPFillSkinColor(dc, 1, 1, rect.right, rect.Height(), GetColor(41));
        CRect inner(1, 1, rect.right + 1, rect.Height() + 1);
        inner.DeflateRect(1, 1);
        FillRectAndFrame(dc, inner, selected ? 32 : -1, selected ? 31 : 30);
        const int centre = inner.CenterPoint().x;
        // The lines' length follows the strip's own width, not the inset face's.
        const int half = rect.Width() / 2 > 26 ? 16 : rect.Width() / 2 - 10;
        if (half > 0) {
            // Unselected strips get three lines on rows 3, 5 and 7; selected ones two, on rows 4
            // and 6, in the hot text colour.
            const int rows[3] = {selected ? 4 : 3, selected ? 6 : 5, 7};
            const int count = selected ? 2 : 3;
            for (int i = 0; i < count; ++i)
                HorizontalLine(dc, centre - half, rows[i], centre + half, selected ? 45 : 38);
        }
    }
    return CSize(0, 9);
}

// Fills the gripper area, then draws dot pairs: each light 2 x 2 dot has a dark one a pixel up and
// left, which gives the embossed look.
void CXTPOfficeTheme::DrawPopupBarResizeGripper(CDC* dc, CRect rect, int gripperKind)
{
    XTPFillSkinColor(dc, &rect, GetColor(30));
    auto dot = [&](int x, int y, int color) { XTPFillSkinColor(dc, x, y, 2, 2, GetColor(color)); };
    if (gripperKind == 2) {
        const int cx = rect.CenterPoint().x;
        // Kind 2 draws a row of five pairs centred on the top edge, at the centre and 4 and 8
        // pixels either side.
        for (int x = cx - 8; x <= cx + 8; x += 4) {
            dot(x + 1, rect.top + 4, COLOR_WINDOW);
            dot(x, rect.top + 3, 38);
        }
        return;
    }
    const int r = rect.right;
    const int b = rect.bottom;
    // Any other kind draws three pairs as a triangle in the bottom-right corner.
    for (const POINT p : {POINT{r - 3, b - 3}, POINT{r - 7, b - 3}, POINT{r - 3, b - 7}}) {
        dot(p.x, p.y, COLOR_WINDOW);
        dot(p.x - 1, p.y - 1, 38);
    }
}

CSize CXTPOfficeTheme::DrawCheckBoxMark(CDC* dc, CRect rect, BOOL draw, BOOL selected, BOOL pressed, BOOL checked,
                                        BOOL enabled)
{
    // With a button visual style open, the theme's own box is drawn instead of this look's.
    if (m_bUseButtonTheme && m_themeButton->GetThemeHandle())
        return CXTPPaintManager::DrawCheckBoxMark(dc, rect, draw, selected, pressed, checked, enabled);
    if (!dc || !draw)
        return CSize(kMarkSide, kMarkSide);
    // Enabled boxes are framed in 32 when hot or pressed, else 52, and filled 33 when both, 31
    // when either, and with the window colour otherwise.
    if (enabled)
        FillRectAndFrame(dc, rect, selected || pressed ? 32 : 52,
                         selected && pressed ? 33 : selected || pressed ? 31 : COLOR_WINDOW);
    else
        FillRectAndFrame(dc, rect, 35, -1);
    if (checked) {
        // The mark is a glyph: a skin without its colour gets the button text.
        const COLORREF color = XTPSkinColorOr(GetColor(!enabled || checked == 2 ? 35 : COLOR_BTNTEXT),
                                              GetColorManager()->GetColor(COLOR_BTNTEXT));
        const int cx = rect.CenterPoint().x;
        const int cy = rect.CenterPoint().y + 1;
        // Mirrored on right-to-left contexts, where x grows to the left.
        const int dir = (::GetLayout(dc->GetSafeHdc()) & LAYOUT_RTL) ? -1 : 1;
        CXTPPenDC pen(dc->GetSafeHdc(), color);
        // Three two-segment lines, each a row lower, make a tick three pixels thick. Example: rect
        // (0,0)-(13,13) gives centre (6,7), and the first pass runs (3,5) to (5,7) to (10,2).
        for (int i = 0; i < 3; ++i) {
            dc->MoveTo(cx - 3 * dir, cy - 2 + i);
            dc->LineTo(cx - 1 * dir, cy + i);
            dc->LineTo(cx + 4 * dir, cy - 5 + i);
        }
    }
    return CSize(kMarkSide, kMarkSide);
}

CSize CXTPOfficeTheme::DrawRadioButtonMark(CDC* dc, CRect rect, BOOL draw, BOOL selected, BOOL pressed,
                                           BOOL checked, BOOL enabled)
{
    if (m_bUseButtonTheme && m_themeButton->GetThemeHandle())
        return CXTPPaintManager::DrawRadioButtonMark(dc, rect, draw, selected, pressed, checked, enabled);
    if (!dc || !draw)
        return CSize(kMarkSide, kMarkSide);
    // A rim or face the skin lacks stays "no colour", which the circle skips.
    if (enabled) {
        // Enabled rims and faces follow the same choices as the check box; disabled ones take rim
        // 35 and face 51.
        DrawSmoothCircle(dc, rect, GetColor(selected || pressed ? 32 : 52),
                         GetColor(selected && pressed ? 33 : selected || pressed ? 31 : COLOR_WINDOW));
    } else {
        DrawSmoothCircle(dc, rect, GetColor(35), GetColor(51));
    }
    if (checked) {
        // The dot is a glyph: a skin without its colour gets the button text.
        const COLORREF color = XTPSkinColorOr(GetColor(!enabled || checked == 2 ? 35 : COLOR_BTNTEXT),
                                              GetColorManager()->GetColor(COLOR_BTNTEXT));
        // A 5 x 5 dot four pixels in from the top-left corner sits centred in the 13-pixel mark.
        const CRect dot(rect.left + 4, rect.top + 4, rect.left + 9, rect.top + 9);
        DrawSmoothCircle(dc, dot, color, color);
    }
    return CSize(kMarkSide, kMarkSide);
}

// ---- the status bar ------------------------------------------------------------------------------

void CXTPOfficeTheme::DrawStatusPaneBorder(CDC* dc, CRect rect, CXTPStatusBarPane*, BOOL)
{
    // Panes get only a button-shadow frame, with no fill, whichever pane is last.
    FillRectAndFrame(dc, rect, COLOR_BTNSHADOW, -1);
}

void CXTPOfficeTheme::DrawStatusPaneDivider(CDC* dc, CRect rect, CXTPStatusBarPane*)
{
    // The divider is drawn two pixels left of the pane, in the separator colour 39.
    VerticalLine(dc, rect.left - 2, rect.top, rect.bottom, 39);
}
