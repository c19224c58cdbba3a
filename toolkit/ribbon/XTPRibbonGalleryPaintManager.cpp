// The gallery painters: the base one from the paint manager's colour table, and theme 5's from
// the skin's images (see the header).

#include "toolkit/ribbon/XTPRibbonGalleryPaintManager.h"

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/ribbon/XTPRibbonGallery.h"
#include "toolkit/themes/XTPPaintManager.h"
#include "toolkit/themes/XTPResourceTheme.h"

#include <algorithm>

namespace {

// Colour-table entries the gallery uses.
constexpr int kColorPopupFace = 41;       // the control's face
constexpr int kColorGalleryBorder = 52;   // border and the heading's bottom line
constexpr int kColorSeparator = 39;       // the line above a control that follows in a popup
constexpr int kColorLabelFace = 56;       // heading band
constexpr int kColorLabelText = 44;       // heading text
constexpr int kColorScrollColumn = 30;    // behind the scroll column's buttons
// The resource look's separator and heading line.
constexpr COLORREF kResourceGallerySeparator = RGB(197, 197, 197);
// The caption of a heading keeps this far from both sides.
constexpr int kLabelTextInset = 10;
// The in-bar scroll column of the resource look is this wide.
constexpr int kResourceScrollColumnWidth = 15;
// The resource look's up button is taller than the base's.
constexpr int kResourceUpButtonHeight = 21;

// A style without a key leaves its colour at -1: such a piece is not drawn rather than drawn black.
constexpr COLORREF kNoColor = static_cast<COLORREF>(-1);

void GalleryFill(CDC* dc, const CRect& rect, COLORREF color)
{
    if (color != kNoColor)
        dc->FillSolidRect(&rect, color);
}

// A filled triangle in the colour.
void GalleryTriangle(CDC* dc, POINT a, POINT b, POINT c, COLORREF color)
{
    POINT points[3] = {a, b, c};
    // The brush fills the triangle and the pen of the same colour draws its outline, so the edge
    // matches the fill. The old objects go back into the device context before the new ones are
    // deleted, because GDI objects still selected into a DC should not be deleted.
    HBRUSH brush = ::CreateSolidBrush(color);
    HPEN pen = ::CreatePen(PS_SOLID, 1, color);
    HGDIOBJ oldBrush = ::SelectObject(dc->GetSafeHdc(), brush);
    HGDIOBJ oldPen = ::SelectObject(dc->GetSafeHdc(), pen);
    ::Polygon(dc->GetSafeHdc(), points, 3);
    ::SelectObject(dc->GetSafeHdc(), oldPen);
    ::SelectObject(dc->GetSafeHdc(), oldBrush);
    ::DeleteObject(pen);
    ::DeleteObject(brush);
}

}    // namespace

// ---- the base painter ----------------------------------------------------------------------------------

CXTPControlGalleryPaintManager::CXTPControlGalleryPaintManager(CXTPPaintManager* owner)
    : CXTPScrollBarPaintManager(owner), m_pOwner(owner)
{
}

CXTPControlGalleryPaintManager::~CXTPControlGalleryPaintManager() = default;

// The base painter draws the gallery's standard scroll bar with the scroll-bar painter's own
// drawing. Only the resource look below replaces it, and only for two styles.
void CXTPControlGalleryPaintManager::DrawScrollBar(CDC* dc, CXTPScrollBase* bar)
{
    CXTPScrollBarPaintManager::DrawScrollBar(dc, bar);
}

void CXTPControlGalleryPaintManager::RefreshMetrics()
{
    CXTPScrollBarPaintManager::RefreshMetrics();
    // These are set after the scroll-bar base refresh, so they hold whatever that sets. The popup
    // column's up and down buttons are 19 px tall each, and the popup button takes the rest.
    m_cyPopupUp = 19;
    m_cyPopupDown = 19;
    m_cxPopup = 16;
}

void CXTPControlGalleryPaintManager::DrawLabel(CDC* dc, CXTPGalleryItem* label, CRect rect)
{
    if (!m_pOwner || !label)
        return;
    // The heading band is filled first. The one-pixel line along its bottom row comes next, so the
    // text drawn after it sits over both.
    GalleryFill(dc, rect, m_pOwner->GetColor(kColorLabelFace));
    GalleryFill(dc, CRect(rect.left, rect.bottom - 1, rect.right, rect.bottom), m_pOwner->GetColor(kColorGalleryBorder));
    CXTPFontDC font(dc, m_pOwner->GetCommandBarBoldFont());
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(m_pOwner->GetColor(kColorLabelText));
    // The caption keeps kLabelTextInset clear on each side. For example, a 200 px wide label at x
    // 0 draws its text in 10..190, vertically centred, with an ellipsis when it does not fit.
    CRect text(rect.left + kLabelTextInset, rect.top, rect.right - kLabelTextInset, rect.bottom);
    dc->DrawText(label->GetCaption(), &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void CXTPControlGalleryPaintManager::FillControl(CDC* dc, CXTPControlGallery* gallery, CRect rect)
{
    if (!m_pOwner || !gallery)
        return;
    // A transparent gallery keeps whatever the bar painted behind it. The border and the separator
    // are still drawn.
    if (!gallery->IsTransparent())
        GalleryFill(dc, rect, m_pOwner->GetColor(kColorPopupFace));
    if (gallery->IsShowBorders()) {
        const COLORREF border = m_pOwner->GetColor(kColorGalleryBorder);
        dc->Draw3dRect(&rect, border, border);
    }
    // The separator is one pixel at rect.bottom - 2, leaving the very last row unpainted. For a
    // rect with bottom 80 it fills row 78 only.
    if (gallery->HasControlBelowInPopup())
        GalleryFill(dc, CRect(rect.left, rect.bottom - 2, rect.right, rect.bottom - 1), m_pOwner->GetColor(kColorSeparator));
}

int CXTPControlGalleryPaintManager::ScrollButtonState(CXTPControlGallery* gallery, int part)
{
    // The result is one of four states. 4 means disabled: the whole gallery is disabled, or it is
    // a line button that cannot scroll further. 3 means pressed, 2 means hot and 0 means normal.
    // The popup button is disabled only with the gallery.
    if (!gallery->GetEnabled() ||
        ((part == XTP_HTSCROLLUP || part == XTP_HTSCROLLDOWN) && !gallery->IsScrollButtonEnabled(part)))
        return 4;
    const SCROLLBARPOSINFO& geometry = gallery->GetGeometry();
    const SCROLLBARTRACKINFO* track = gallery->GetTrackInfo();
    // A part counts as pressed while a tracking loop runs, the mouse is still over the part where
    // tracking began (fHitOld), and the hit part is this one.
    if (track && track->fHitOld && geometry.ht == part)
        return 3;
    // Hot-tracking applies only when no tracking loop runs. During a drag, the other buttons show
    // normal rather than hot.
    if (!track && geometry.ht == part)
        return 2;
    return 0;
}

void CXTPControlGalleryPaintManager::DrawPopupScrollBar(CDC* dc, CXTPControlGallery* gallery)
{
    if (!m_pOwner || !gallery)
        return;
    // An empty scroll rectangle draws nothing, not even the column's background.
    const CRect scroll = gallery->GetScrollBarRect();
    if (scroll.IsRectEmpty())
        return;
    GalleryFill(dc, scroll, m_pOwner->GetColor(kColorScrollColumn));
    // The column stacks up, down and popup buttons from the top. For example, a scroll rect
    // spanning y 0..60 gives up 0..19, down 19..38 and popup 38..60. A short column can leave the
    // popup rect empty or inverted.
    const CRect up(scroll.left, scroll.top, scroll.right, scroll.top + m_cyPopupUp);
    const CRect down(scroll.left, up.bottom, scroll.right, up.bottom + m_cyPopupDown);
    const CRect popup(scroll.left, down.bottom, scroll.right, scroll.bottom);
    const struct {
        CRect rect;
        int part;
    } buttons[] = {{up, XTP_HTSCROLLUP}, {down, XTP_HTSCROLLDOWN}, {popup, XTP_HTSCROLLPOPUP}};
    for (const auto& button : buttons) {
        const int state = ScrollButtonState(gallery, button.part);
        // The paint manager's rectangle call takes flags, so states 2 and 3 both count as
        // selected, only 3 as pressed, and every state but 4 as enabled.
        const BOOL selected = state == 2 || state == 3;
        const BOOL pressed = state == 3;
        const BOOL enabled = state != 4;
        m_pOwner->DrawRectangle(dc, button.rect, selected, pressed, enabled, FALSE, FALSE, xtpBarTypeNormal,
                                xtpBarPopup);
        const COLORREF glyph =
            m_pOwner->GetRectangleTextColor(selected, pressed, enabled, FALSE, FALSE, xtpBarTypeNormal, xtpBarPopup);
        const CPoint c = button.rect.CenterPoint();
        if (button.part == XTP_HTSCROLLUP) {
            // The up glyph is a triangle 8 px wide with its base 2 px below the button centre and
            // its tip 2 px above. The down glyph mirrors it.
            GalleryTriangle(dc, {c.x - 4, c.y + 2}, {c.x + 4, c.y + 2}, {c.x, c.y - 2}, glyph);
        } else if (button.part == XTP_HTSCROLLDOWN) {
            GalleryTriangle(dc, {c.x - 4, c.y - 2}, {c.x + 4, c.y - 2}, {c.x, c.y + 2}, glyph);
        } else {
            // The popup glyph is a down-pointing triangle a pixel lower than the plain down arrow.
            // A 9 x 2 bar sits above it at rows c.y-4 and c.y-3.
            GalleryTriangle(dc, {c.x - 4, c.y - 1}, {c.x + 4, c.y - 1}, {c.x, c.y + 3}, glyph);
            dc->FillSolidRect(c.x - 4, c.y - 4, 9, 2, glyph);
        }
    }
}

// ---- the resource look ---------------------------------------------------------------------------------

CXTPControlGalleryResourceTheme::CXTPControlGalleryResourceTheme(CXTPPaintManager* owner)
    : CXTPControlGalleryPaintManager(owner)
{
    // The metrics and skin colours are loaded here at construction. The qualified call runs this
    // class's version.
    CXTPControlGalleryResourceTheme::RefreshMetrics();
}

CXTPResourceTheme* CXTPControlGalleryResourceTheme::GetTheme() const
{
    // This is null when the owner is not a resource theme. Every method of this look then either
    // draws nothing or falls back to the base painter.
    return dynamic_cast<CXTPResourceTheme*>(m_pOwner);
}

void CXTPControlGalleryResourceTheme::RefreshMetrics()
{
    CXTPControlGalleryPaintManager::RefreshMetrics();
    // The plain scroll-bar sizes come from the system metrics. The popup column keeps its own
    // heights: the up button is 21 px here, not 19.
    m_cxHScroll = ::GetSystemMetrics(SM_CXHSCROLL);
    m_cyHScroll = ::GetSystemMetrics(SM_CYHSCROLL);
    m_cxVScroll = ::GetSystemMetrics(SM_CXVSCROLL);
    m_cyVScroll = ::GetSystemMetrics(SM_CYVSCROLL);
    m_cyPopupUp = kResourceUpButtonHeight;
    m_cyPopupDown = 19;
    CXTPResourceTheme* theme = GetTheme();
    CXTPResourceImages* images = theme ? theme->GetImages() : nullptr;
    const COLORREF none = static_cast<COLORREF>(-1);
    // Each colour is read from the skin's Toolbar section. When the key or the images are missing,
    // it stays at -1. Then FillControl skips the face fill, and the border is skipped as well.
    m_clrControlGallerySelected = images ? images->GetColor(L"Toolbar", L"ControlGallerySelected", none) : none;
    m_clrControlGalleryNormal = images ? images->GetColor(L"Toolbar", L"ControlGalleryNormal", none) : none;
    m_clrControlGalleryBorder = images ? images->GetColor(L"Toolbar", L"ControlGalleryBorder", none) : none;
}

void CXTPControlGalleryResourceTheme::DrawLabel(CDC* dc, CXTPGalleryItem* label, CRect rect)
{
    if (!m_pOwner || !label)
        return;
    GalleryFill(dc, rect, m_pOwner->GetColor(kColorLabelFace));
    // Unlike the base painter, the heading line here is a fixed grey rather than a colour-table
    // entry.
    dc->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, kResourceGallerySeparator);
    CXTPFontDC font(dc, m_pOwner->GetCommandBarBoldFont());
    dc->SetBkMode(TRANSPARENT);
    const COLORREF text = m_pOwner->GetColor(kColorLabelText);
    // A missing heading-text entry falls back to the system button-text colour, so the caption
    // never renders with the -1 value.
    dc->SetTextColor(text == kNoColor ? ::GetSysColor(COLOR_BTNTEXT) : text);
    CRect caption(rect.left + kLabelTextInset, rect.top, rect.right - kLabelTextInset, rect.bottom);
    dc->DrawText(label->GetCaption(), &caption, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void CXTPControlGalleryResourceTheme::FillControl(CDC* dc, CXTPControlGallery* gallery, CRect rect)
{
    if (!m_pOwner || !gallery)
        return;
    CXTPCommandBar* bar = gallery->GetParent();
    // The face colour is chosen in order. First, a gallery sitting in a popup bar at popup
    // position takes the table's popup face. Next, a selected and enabled gallery takes the skin's
    // selected colour. Any other gallery takes the skin's normal colour.
    const BOOL inPopup = bar && bar->GetType() == xtpBarTypePopup && bar->GetPosition() == xtpBarPopup;
    if (!gallery->IsTransparent()) {
        COLORREF face = m_clrControlGalleryNormal;
        if (inPopup)
            face = m_pOwner->GetColor(kColorPopupFace);
        else if (gallery->GetSelectionState() != xtpNotSelected && gallery->GetEnabled())
            face = m_clrControlGallerySelected;
        GalleryFill(dc, rect, face);
    }
    if (gallery->IsShowBorders() && m_clrControlGalleryBorder != static_cast<COLORREF>(-1))
        dc->Draw3dRect(&rect, m_clrControlGalleryBorder, m_clrControlGalleryBorder);
    // The separator needs only a popup-type parent bar; the bar's position is not checked here. It
    // is one pixel at rect.bottom - 2.
    if (bar && bar->GetType() == xtpBarTypePopup && gallery->HasControlBelowInPopup())
        dc->FillSolidRect(rect.left, rect.bottom - 2, rect.Width(), 1, kResourceGallerySeparator);
}

void CXTPControlGalleryResourceTheme::DrawPopupScrollBar(CDC* dc, CXTPControlGallery* gallery)
{
    CXTPResourceTheme* theme = GetTheme();
    if (!theme || !gallery)
        return;
    CXTPResourceImage* upImage = theme->GetImage(L"CONTROLGALLERYUP");
    // Without the up image, nothing in the column is drawn. A missing down or popup image skips
    // only that button.
    if (!upImage)
        return;
    CXTPResourceImage* downImage = theme->GetImage(L"CONTROLGALLERYDOWN");
    CXTPResourceImage* popupImage = theme->GetImage(L"CONTROLGALLERYPOPUP");
    const CRect control = gallery->GetRect();
    // The column is the right-most kResourceScrollColumnWidth pixels of the control rect, not
    // GetScrollBarRect. For a control spanning x 100..300, the column spans 285..300.
    const CRect column(control.right - kResourceScrollColumnWidth, control.top, control.right, control.bottom);
    const CRect up(column.left, column.top, column.right, column.top + m_cyPopupUp);
    const CRect down(column.left, up.bottom, column.right, up.bottom + m_cyPopupDown);
    const CRect popup(column.left, down.bottom, column.right, column.bottom);
    const SCROLLBARPOSINFO& geometry = gallery->GetGeometry();
    const SCROLLBARTRACKINFO* track = gallery->GetTrackInfo();
    const int pressedPart = track && track->fHitOld ? geometry.ht : XTP_HTSCROLLNONE;
    const int hotPart = track ? XTP_HTSCROLLNONE : geometry.ht;
    const int selection = gallery->GetSelectionState();
    // A gallery selected from the keyboard with no item selected has its focus on the popup
    // button, so that button draws hot.
    const BOOL keyboardOnPopup = (selection == xtpSelectedByKeyboardForward ||
                                  selection == xtpSelectedByKeyboardBackward) &&
                                 gallery->GetSelectedItemIndex() == -1;
    auto stateOf = [&](int part) {
        if (!gallery->GetEnabled() ||
            ((part == XTP_HTSCROLLUP || part == XTP_HTSCROLLDOWN) && !gallery->IsScrollButtonEnabled(part)))
            return 4;
        if (pressedPart == part)
            return 3;
        if (hotPart == part || (part == XTP_HTSCROLLPOPUP && keyboardOnPopup))
            return 2;
        // State 1 is given to a button when some other button in the column is pressed or hot. The
        // image strip holds five state cells, and stateOf picks one of them, from 0 to 4.
        if (pressedPart != XTP_HTSCROLLNONE || hotPart != XTP_HTSCROLLNONE)
            return 1;
        return 0;
    };
    const struct {
        CXTPResourceImage* image;
        CRect rect;
        int part;
    } buttons[] = {{upImage, up, XTP_HTSCROLLUP}, {downImage, down, XTP_HTSCROLLDOWN},
                   {popupImage, popup, XTP_HTSCROLLPOPUP}};
    for (const auto& button : buttons) {
        if (!button.image || button.rect.IsRectEmpty())
            continue;
        button.image->DrawImageTransparent(dc, button.rect, button.image->GetStateRect(stateOf(button.part), 5),
                                           CRect(3, 3, 3, 3), XTP_SKIN_COLOR_KEY);
    }
}

void CXTPControlGalleryResourceTheme::DrawScrollBar(CDC* dc, CXTPScrollBase* bar)
{
    const int style = bar->GetScrollBarStyle();
    CXTPResourceTheme* theme = GetTheme();
    // Only styles 5 and 6 draw from skin images, and style 6 prefers the dark set. Other styles,
    // or a non-resource owner, use the base painter.
    if ((style != 5 && style != 6) || !theme) {
        CXTPControlGalleryPaintManager::DrawScrollBar(dc, bar);
        return;
    }
    const BOOL dark = style == 6;
    const SCROLLBARPOSINFO& g = bar->GetGeometry();
    // A scroll bar with no width across its axis draws nothing.
    if (g.pxRight - g.pxLeft <= 0)
        return;
    CXTPResourceImage* glyphs = dark ? theme->GetImage(L"CONTROLGALLERYSCROLLARROWGLYPHSDARK") : nullptr;
    if (!glyphs)
        glyphs = theme->GetImage(L"CONTROLGALLERYSCROLLARROWGLYPHS");
    CXTPResourceImage* track = theme->GetImage(
        g.fVert ? (dark ? L"CONTROLGALLERYSCROLLVERTICALDARK" : L"CONTROLGALLERYSCROLLVERTICALLIGHT")
                : (dark ? L"CONTROLGALLERYSCROLLHORIZONTALDARK" : L"CONTROLGALLERYSCROLLHORIZONTALLIGHT"));
    CXTPResourceImage* arrows = theme->GetImage(
        g.fVert ? (dark ? L"CONTROLGALLERYSCROLLARROWSVERTICALDARK" : L"CONTROLGALLERYSCROLLARROWSVERTICALLIGHT")
                : (dark ? L"CONTROLGALLERYSCROLLARROWSHORIZONTALDARK" : L"CONTROLGALLERYSCROLLARROWSHORIZONTALLIGHT"));
    // Without the glyph strip, the track or the arrow images, the bar is left entirely undrawn; it
    // does not fall back to the base painter.
    if (!glyphs || !track || !arrows)
        return;
    CXTPResourceImage* thumb = dark ? theme->GetImage(g.fVert ? L"CONTROLGALLERYSCROLLTHUMBVERTICALDARK"
                                                              : L"CONTROLGALLERYSCROLLTHUMBHORIZONTALDARK")
                                    : nullptr;
    if (!thumb)
        thumb = theme->GetImage(g.fVert ? L"CONTROLGALLERYSCROLLTHUMBVERTICAL" : L"CONTROLGALLERYSCROLLTHUMBHORIZONTAL");
    CXTPResourceImage* gripper =
        theme->GetImage(g.fVert ? L"CONTROLGALLERYSCROLLTHUMBGRIPPERVERTICAL" : L"CONTROLGALLERYSCROLLTHUMBGRIPPERHORIZONTAL");

    const SCROLLBARTRACKINFO* tracking = bar->GetTrackInfo();
    // A part draws pressed while tracking keeps the mouse over it or while the thumb is being
    // dragged. Hot is used only when nothing is tracking.
    const int pressed = tracking && (tracking->fHitOld || tracking->bTrackThumb) ? g.ht : XTP_HTSCROLLNONE;
    const int hot = tracking ? XTP_HTSCROLLNONE : g.ht;
    // The arrows and thumb are enabled only when the range exceeds the page. For example, posMin
    // 0, posMax 99 and page 100 give 0, so the bar is disabled.
    const BOOL enabled = g.posMax - g.page - g.posMin + 1 > 0 && bar->IsScrollBarEnabled();
    // This maps a span along the scroll axis to a rectangle. For a vertical bar, a and b are y
    // values and pxLeft..pxRight is the x extent; a horizontal bar swaps the roles.
    auto make = [&g](int a, int b) {
        return g.fVert ? CRect(g.pxLeft, a, g.pxRight, b) : CRect(a, g.pxLeft, b, g.pxRight);
    };
    const CRect whole = make(g.pxTop, g.pxBottom);
    const BOOL pagePressed = pressed == XTP_HTSCROLLUPPAGE || pressed == XTP_HTSCROLLDOWNPAGE;
    const CRect trackMargins = g.fVert ? CRect(1, 0, 1, 0) : CRect(0, 1, 0, 1);
    // The track image has two state cells. The second is used while either page area is pressed.
    track->DrawImage(dc, whole, track->GetStateRect(pagePressed ? 1 : 0, 2), trackMargins);

    // Glyph cells are 9 x 9 in a vertical strip: up, down, left, right, each in four states.
    const int glyphCells = std::max(static_cast<int>(glyphs->GetExtent().cy / 9), 1);
    auto drawArrow = [&](const CRect& rect, int part, int glyphBase) {
        // The arrow state is 3 when disabled, 2 when pressed, 1 when hot and 0 otherwise. This
        // indexes both the four-cell arrow background and the glyph row.
        const int state = !enabled ? 3 : pressed == part ? 2 : hot == part ? 1 : 0;
        arrows->DrawImageTransparent(dc, rect, arrows->GetStateRect(state, 4), CRect(0, 0, 0, 0),
                                     XTP_SKIN_COLOR_KEY);
        // The glyph number is 1-based and clamped to the strip's cell count. For example, a
        // pressed vertical down arrow is glyph 5 + 2 = 7 and reads source rows 54..63. On a strip
        // only four cells tall, glyph 7 clamps to 4.
        const int glyph = std::min(glyphBase + state, glyphCells);
        const CRect source(0, (glyph - 1) * 9, 9, glyph * 9);
        const CPoint c = rect.CenterPoint();
        // The 9 x 9 glyph is drawn unscaled, centred on the button: c.x-4..c.x+5 covers exactly
        // nine pixels.
        glyphs->DrawImageTransparent(dc, CRect(c.x - 4, c.y - 4, c.x + 5, c.y + 5), source, CRect(0, 0, 0, 0),
                                     XTP_SKIN_COLOR_KEY);
    };
    drawArrow(make(g.pxTop, g.pxUpArrow), XTP_HTSCROLLUP, g.fVert ? 1 : 9);
    drawArrow(make(g.pxDownArrow, g.pxBottom), XTP_HTSCROLLDOWN, g.fVert ? 5 : 13);
    // The thumb is skipped when the bar is disabled, the thumb image is missing, or the thumb has
    // no length.
    if (!enabled || !thumb || g.pxThumbBottom <= g.pxThumbTop)
        return;
    const CRect thumbRect = make(g.pxThumbTop, g.pxThumbBottom);
    const int thumbState = pressed == XTP_HTSCROLLTHUMB ? 2 : hot == XTP_HTSCROLLTHUMB ? 1 : 0;
    thumb->DrawImage(dc, thumbRect, thumb->GetStateRect(thumbState, 3), CRect(5, 5, 5, 5));
    const int length = g.pxThumbBottom - g.pxThumbTop;
    // The gripper is drawn only on a thumb longer than 10 px, in the thumb's state. It keeps its
    // source size and is centred. For example, an 8 x 7 source at centre (50, 30) lands at
    // 46,27..54,34.
    if (gripper && length > 10) {
        const CRect source = gripper->GetStateRect(thumbState, 3);
        const CPoint c = thumbRect.CenterPoint();
        const CRect target(c.x - source.Width() / 2, c.y - source.Height() / 2,
                           c.x - source.Width() / 2 + source.Width(), c.y - source.Height() / 2 + source.Height());
        gripper->DrawImageTransparent(dc, target, source, CRect(0, 0, 0, 0), XTP_SKIN_COLOR_KEY);
    }
}
