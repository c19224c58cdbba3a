// The tab appearance sets beyond the property page: their shapes and the shared routines they
// draw with. Every shape is written for tabs on top, in figure coordinates (u along the strip from
// the tab's start, v across it from the header side), and turned to the strip's position by
// TurnedFigure, so that the tab's open side always faces the client area.
#include "toolkit/docking/XTPTabPaintManager.h"
#include "toolkit/docking/XTPTabPaintHelpers.h"

#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPResourceImage.h"

#include <algorithm>
#include <vector>

using namespace tabpaint;

namespace {

// The side of a tab that faces the client area, as a DrawEdgeLine side.
int TabClientSideOf(int position)
{
    // A tab on top meets the client area along its bottom row (DrawEdgeLine side 2), a left tab
    // along its right column (3), a bottom tab along its top row (0); any other position value,
    // right included, falls to the left column (1).
    switch (position) {
    case xtpTabPositionTop: return 2;
    case xtpTabPositionLeft: return 3;
    case xtpTabPositionBottom: return 0;
    default: return 1;
    }
}

// The header side of the client area, as a DrawEdgeLine side (the same number as the position).
int TabHeaderSideOf(int position)
{
    return position;
}

// A tab's thickness across the strip: its height for top and bottom strips, its width otherwise.
// For example, a 20-by-80 tab on the left gives 20.
int TabAcrossOf(const CRect& rc, int position)
{
    return position == xtpTabPositionTop || position == xtpTabPositionBottom ? rc.Height() : rc.Width();
}

// The client area with its frame: the client rectangle less its margins and frame, grown back.
CRect TabClientFrameRect(const CXTPTabPaintManagerAppearanceSet* set, const CXTPTabPaintManager* paint,
                      const CXTPTabManager* manager)
{
    // InflateRect with the margins grows the rectangle outward, giving back the space the margins
    // took from the client rectangle.
    CRect rc = manager->GetClientRect();
    const CRect margin = set->GetClientMargin();
    rc.InflateRect(margin.left, margin.top, margin.right, margin.bottom);
    // Frame mode 0 grows two pixels on every side for a full frame. Mode 1 grows two pixels on the
    // header side only, margins being given as for a tab on top. Any other mode (2, for instance)
    // keeps the client rectangle plus margins.
    if (paint->m_clientFrame == 0)
        rc.InflateRect(2, 2);
    else if (paint->m_clientFrame == 1)
        CXTPTabPaintManagerAppearanceSet::InflateRectForTabPosition(rc, 0, 2, 0, 0, manager->GetPosition());
    return rc;
}

// Fills the header, then works by frame mode. Mode 0 fills the frame rectangle and draws a
// one-colour frame around it. Mode 1 fills it and draws only the edge on the header side. Any
// other mode paints the header alone and leaves the client area untouched.
void DrawTabFramedClient(CXTPTabPaintManagerAppearanceSet* set, CXTPTabPaintManager* paint, CDC* pDC,
                      CXTPTabManager* manager, COLORREF frameColour)
{
    CXTPTabPaintManagerColorSet* colours = paint->GetColorSet();
    colours->FillHeader(pDC, manager->GetHeaderRect(), manager);
    const CRect frame = TabClientFrameRect(set, paint, manager);
    if (paint->m_clientFrame == 0) {
        colours->FillClientArea(pDC, frame, manager);
        Frame3dSafe(pDC, frame, frameColour, frameColour);
    } else if (paint->m_clientFrame == 1) {
        colours->FillClientArea(pDC, frame, manager);
        CXTPTabPaintManagerAppearanceSet::DrawEdgeLine(pDC, frame, TabHeaderSideOf(manager->GetPosition()), frameColour,
                                                       frameColour);
    }
}

// Draws only the outline, with 6-by-6 rounded corners; the null brush leaves the inside as it was.
// Nothing is drawn for an unset colour, an empty rectangle or a failed pen, and the scoped
// selections restore the DC's old pen and brush on return.
void TabFrameRoundRect(CDC* pDC, const CRect& rc, COLORREF colour)
{
    if (!IsSet(colour) || rc.IsRectEmpty())
        return;
    HDC dc = pDC->GetSafeHdc();
    OwnedGdi pen(::CreatePen(PS_SOLID, 1, colour));
    if (!pen.get())
        return;
    ScopedSelect selectPen(dc, pen.get());
    ScopedSelect selectBrush(dc, ::GetStockObject(NULL_BRUSH));
    ::RoundRect(dc, rc.left, rc.top, rc.right, rc.bottom, 6, 6);
}

bool IsOfficeTabColours(const CXTPTabPaintManagerColorSet* set)
{
    // True for that colour set class and any class derived from it; false for any other set or for
    // null.
    return dynamic_cast<const CXTPTabPaintManager::CColorSetOffice2003*>(set) != nullptr;
}

COLORREF TabNavigateBorderOf(const CXTPTabPaintManagerColorSet* set)
{
    const auto* office = dynamic_cast<const CXTPTabPaintManager::CColorSetOffice2003*>(set);
    // Returns kUnset for every other colour set, so callers can test the result with IsSet alone.
    return office ? office->m_clrNavigateButtonBorder.GetEffective() : kUnset;
}

// Figure points (u, v) turned onto the strip as polygon vertices.
std::vector<POINT> TabVerticesOf(const TurnedFigure& figure, std::initializer_list<POINT> points)
{
    // Points keep their order and each goes through VertexAt, so the list can be passed straight
    // to FillPolygonTab with bAbsolute TRUE.
    std::vector<POINT> out;
    for (const POINT& p : points) {
        const CPoint q = figure.VertexAt(p.x, p.y);
        out.push_back({q.x, q.y});
    }
    return out;
}

// A pen line through figure pixels, the last one excluded.
void TabFigurePolyline(const TurnedFigure& figure, COLORREF colour, std::initializer_list<POINT> points)
{
    // Each pair of neighbouring points gives one segment, so a list of one point draws nothing.
    // previous points into the initializer list, which lives until the call returns.
    const POINT* previous = nullptr;
    for (const POINT& p : points) {
        if (previous)
            figure.Line(previous->x, previous->y, p.x, p.y, colour);
        previous = &p;
    }
}

}    // namespace

// ---- shared routines ----

void CXTPTabPaintManagerAppearanceSet::DrawEdgeLine(CDC* pDC, CRect rc, int side, COLORREF colour1, COLORREF colour2)
{
    // Side 0 is the top row and 1 the left column, both in colour1; side 2 is the bottom row and
    // any other value the right column, both in colour2. Passing a light and a dark colour
    // therefore gives the same split as a 3D frame.
    switch (side) {
    case 0: FillPixels(pDC, rc.left, rc.top, rc.Width(), 1, colour1); break;
    case 1: FillPixels(pDC, rc.left, rc.top, 1, rc.Height(), colour1); break;
    case 2: FillPixels(pDC, rc.left, rc.bottom - 1, rc.Width(), 1, colour2); break;
    default: FillPixels(pDC, rc.right - 1, rc.top, 1, rc.Height(), colour2); break;
    }
}

// Nothing is drawn for an unset colour, a null array, fewer than two points or a failed pen.
void CXTPTabPaintManagerAppearanceSet::DrawPolyline(CDC* pDC, COLORREF colour, const POINT* points, int n)
{
    if (!IsSet(colour) || !points || n < 2)
        return;
    HDC dc = pDC->GetSafeHdc();
    OwnedGdi pen(::CreatePen(PS_SOLID, 1, colour));
    if (!pen.get())
        return;
    ScopedSelect select(dc, pen.get());
    // Only the first point is absolute; each later one is an offset from the point before it. For
    // example, {10,5},{4,0},{0,3} draws from (10,5) to (14,5), then to (14,8).
    POINT at = points[0];
    ::MoveToEx(dc, at.x, at.y, nullptr);
    for (int i = 1; i < n; ++i) {
        at.x += points[i].x;
        at.y += points[i].y;
        ::LineTo(dc, at.x, at.y);
    }
}

void CXTPTabPaintManagerAppearanceSet::DrawLine(CDC* pDC, COLORREF colour, int x0, int y0, int x1, int y1)
{
    LineSafe(pDC, colour, x0, y0, x1, y1);
}

COLORREF CXTPTabPaintManagerAppearanceSet::FillPolygonTab(CDC* pDC, CXTPTabManagerItem* item, const POINT* points,
                                                          int n, BOOL bAbsolute)
{
    // Fewer than three points cannot make a polygon. This and every later failure returns kUnset
    // with nothing drawn.
    if (!points || n < 3)
        return kUnset;
    std::vector<POINT> absolute(points, points + n);
    // Relative points are summed in place, as in DrawPolyline, so absolute holds true coordinates
    // from here on.
    if (!bAbsolute) {
        for (int i = 1; i < n; ++i) {
            absolute[i].x += absolute[i - 1].x;
            absolute[i].y += absolute[i - 1].y;
        }
    }
    // The box starts as the first point and grows to the smallest and largest coordinates, so its
    // width is the largest x minus the smallest x.
    CRect box(absolute[0].x, absolute[0].y, absolute[0].x, absolute[0].y);
    for (const POINT& p : absolute) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    // An empty box means every vertex shares one x or one y. Such a polygon has no area, and a
    // zero-sized bitmap could not be made.
    if (box.IsRectEmpty())
        return kUnset;

    // The face is painted into a bitmap of the polygon's box, then copied through the polygon.
    OffscreenDib face(box.Width(), box.Height());
    if (!face.Valid())
        return kUnset;
    // The colour set's FillTab draws at the bitmap's origin, so its fill spans the polygon's box.
    // The BorrowedDC is released before the bitmap is copied out.
    COLORREF colour = kUnset;
    {
        BorrowedDC faceDC(face.DC());
        colour = m_pPaintManager->GetColorSet()->FillTab(faceDC.get(), CRect(0, 0, box.Width(), box.Height()), item);
    }
    HDC dc = pDC->GetSafeHdc();
    // Regions are in device units: move the polygon by the window origin.
    POINT origin = {0, 0};
    ::GetWindowOrgEx(dc, &origin);
    // Only the window origin is taken off. For example, with the window origin at (100,0), a
    // vertex at x 120 lies at device x 20.
    std::vector<POINT> device = absolute;
    for (POINT& p : device) {
        p.x -= origin.x;
        p.y -= origin.y;
    }
    // WINDING fills every enclosed part, even where outline edges cross.
    OwnedGdi region(::CreatePolygonRgn(device.data(), n, WINDING));
    if (!region.get())
        return kUnset;
    // Restoring the saved DC also drops the polygon clip, so later drawing on this DC is not cut
    // to the tab.
    ScopedSaveDC saved(dc);
    ::ExtSelectClipRgn(dc, static_cast<HRGN>(region.get()), RGN_AND);
    ::BitBlt(dc, box.left, box.top, box.Width(), box.Height(), face.DC(), 0, 0, SRCCOPY);
    // The caller gets the colour FillTab reported; Excel and 2003 use it to paint over the tab's
    // client-side edge.
    return colour;
}

// Softens the two corners on the header side of a tab, in figure coordinates. Pixels just outside
// each corner's diagonal get the background colour at weight 120 of 255. The corner pixel gets the
// frame colour at 180, and its two neighbours get the frame at 60. Each pixel is mixed with its
// current value, and an unset colour or a pixel GetPixel cannot read is skipped.
void CXTPTabPaintManagerAppearanceSet::BlendCornerPixels(CDC* pDC, CRect rc, COLORREF background, COLORREF frame,
                                                         int position)
{
    const TurnedFigure figure(pDC, rc, position);
    // n is the tab's length along the strip, so the right corner uses the mirrored offsets n-1,
    // n-2 and n-3.
    const int n = figure.Along();
    auto blend = [&](int u, int v, COLORREF colour, int weight) {
        if (!IsSet(colour))
            return;
        const CPoint p = figure.PixelAt(u, v);
        const COLORREF old = pDC->GetPixel(p.x, p.y);
        if (old == CLR_INVALID)
            return;
        pDC->SetPixelV(p.x, p.y, BlendColors(colour, old, weight / 255.0));
    };
    blend(0, 1, background, 120);
    blend(1, 0, background, 120);
    blend(n - 2, 0, background, 120);
    blend(n - 1, 1, background, 120);
    blend(1, 1, frame, 180);
    blend(n - 2, 1, frame, 180);
    blend(2, 1, frame, 60);
    blend(1, 2, frame, 60);
    blend(n - 3, 1, frame, 60);
    blend(n - 2, 2, frame, 60);
}

// ---- property page, selected only (1) ----

void CXTPTabPaintManager::CAppearanceSetPropertyPageSelected::DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item)
{
    // Selected and highlighted tabs are drawn as full property-page tabs; any other tab gets only
    // its content, with no face or frame.
    if (item->IsSelected() || item->IsHighlighted()) {
        CAppearanceSetPropertyPage::DrawSingleTab(pDC, item);
        return;
    }
    m_pPaintManager->DrawTabContent(pDC, item, item->GetRect(), TRUE);
}

// ---- flat (6) ----

CRect CXTPTabPaintManager::CAppearanceSetFlat::FillClient(CDC* pDC, CXTPTabManager* manager)
{
    DrawTabFramedClient(this, m_pPaintManager, pDC, manager, m_pPaintManager->GetColorSet()->m_clrFrameBorder);
    return manager->GetHeaderRect();
}

void CXTPTabPaintManager::CAppearanceSetFlat::DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item)
{
    CXTPTabPaintManagerColorSet* colours = m_pPaintManager->GetColorSet();
    const int position = item->GetTabManager()->GetPosition();
    CRect rc = item->GetRect();
    // Margins are given as for a tab on top: one pixel more at the far end along the strip, so
    // neighbouring tabs' frames meet on a shared line.
    InflateRectForTabPosition(rc, 0, 0, 1, 0, position);
    // The selected tab grows one pixel toward the client area, across the line where the client
    // frame would be.
    if (item->IsSelected())
        InflateRectForTabPosition(rc, 0, 0, 0, 1, position);
    colours->FillTab(pDC, rc, item);
    Frame3dSafe(pDC, rc, colours->m_clrFrameBorder, colours->m_clrFrameBorder);
    // Content uses the item's own rectangle, not the grown one.
    m_pPaintManager->DrawTabContent(pDC, item, item->GetRect(), TRUE);
}

// ---- property page, flat (2) ----

COLORREF CXTPTabPaintManager::CAppearanceSetPropertyPageFlat::TabFrameColour(CXTPTabManagerItem* item) const
{
    const CXTPTabPaintManagerColorSet* colours = m_pPaintManager->GetColorSet();
    // Only a hovered tab that is not selected, with the colour set IsOfficeTabColours accepts and
    // a set navigate border, takes that border; every other tab uses the frame border colour.
    if (item->IsHighlighted() && !item->IsSelected() && IsOfficeTabColours(colours) && IsSet(TabNavigateBorderOf(colours)))
        return TabNavigateBorderOf(colours);
    return colours->m_clrFrameBorder;
}

void CXTPTabPaintManager::CAppearanceSetPropertyPageFlat::DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item)
{
    CXTPTabManager* manager = item->GetTabManager();
    CXTPTabPaintManagerColorSet* colours = m_pPaintManager->GetColorSet();
    const int position = manager->GetPosition();
    const BOOL selected = item->IsSelected();
    // painted decides whether a face and frame are drawn. Without it, rounded mode draws only
    // separator lines and the other modes draw nothing but content.
    const bool painted = m_bFrameEveryTab || selected || item->IsHighlighted();
    const COLORREF frame = TabFrameColour(item);

    CRect rc = item->GetRect();
    InflateRectForTabPosition(rc, 0, 0, 1, 0, position);
    CRect face = rc;
    // The face loses one pixel at the start, header side and end but keeps the client side, so it
    // sits inside the frame and reaches the client edge.
    DeflateRectForTabPosition(face, 1, 1, 1, 0, position);
    {
        // The saved DC restores the clip that ExcludeRectCorners sets when this block ends.
        // BlendCornerPixels runs after that, so it can still reach the excluded corner pixels.
        ScopedSaveDC saved(pDC->GetSafeHdc());
        CRect corners = rc;
        // The corners are cut from a rectangle one pixel deeper toward the client, matching the
        // selected tab's grown frame.
        InflateRectForTabPosition(corners, 0, 0, 0, 1, position);
        ExcludeRectCorners(pDC, corners);

        if (m_bRoundedFrame) {
            if (selected) {
                colours->FillTab(pDC, face, item);
                CRect outline = rc;
                InflateRectForTabPosition(outline, 0, 0, 0, 2, position);
                TabFrameRoundRect(pDC, outline, frame);
            } else if (item->GetIndex() != manager->GetItemCount() - 1) {
                if (manager->IsHorizontal())
                    FillPixels(pDC, rc.right - 1, rc.top + 3, 1, rc.Height() - 6, frame);
                else
                    FillPixels(pDC, rc.left + 3, rc.bottom - 1, rc.Width() - 6, 1, frame);
            }
        } else if (painted && m_bBlendCorners) {
            // Square frame mode: the selected tab's frame grows one pixel into the client edge,
            // and the corners are softened after the clip is restored.
            colours->FillTab(pDC, face, item);
            if (selected)
                InflateRectForTabPosition(rc, 0, 0, 0, 1, position);
            Frame3dSafe(pDC, rc, frame, frame);
        } else if (painted) {
            colours->FillTab(pDC, face, item);
            // Unless frame mode is 2, an unselected tab draws its own client-side edge, since it
            // has no client frame line to meet.
            if (!selected && m_pPaintManager->m_clientFrame != 2)
                DrawEdgeLine(pDC, rc, TabClientSideOf(position), frame, frame);
            CRect outline = rc;
            // The outline grows two pixels toward the client, so its rounded client-side corners
            // lie past the tab and only the header-side corners show rounded.
            InflateRectForTabPosition(outline, 0, 0, 0, 2, position);
            TabFrameRoundRect(pDC, outline, frame);
        }
    }
    if (painted && m_bBlendCorners && !m_bRoundedFrame)
        BlendCornerPixels(pDC, rc, colours->m_clrHeaderFace.clrDark, frame, position);
    m_pPaintManager->DrawTabContent(pDC, item, item->GetRect(), TRUE);
}

// ---- Visual Studio 2010 (12) ----

void CXTPTabPaintManager::CAppearanceSetVisualStudio2010::DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item)
{
    CXTPTabPaintManagerColorSet* colours = m_pPaintManager->GetColorSet();
    const int position = item->GetTabManager()->GetPosition();
    CRect rc = item->GetRect();
    // Every tab grows one pixel toward the client area before any drawing or blending.
    InflateRectForTabPosition(rc, 0, 0, 0, 1, position);
    const bool painted = item->IsSelected() || item->IsHighlighted();
    const COLORREF frame = TabFrameColour(item);
    if (painted) {
        ScopedSaveDC saved(pDC->GetSafeHdc());
        ExcludeRectCorners(pDC, rc);
        colours->FillTab(pDC, rc, item);
        // A selected tab whose colour set has a navigate border gets no frame. Instead its
        // rectangle grows one pixel at the start, header side and end, so the corner blending
        // lands one pixel further out.
        if (!item->IsSelected() || !IsSet(TabNavigateBorderOf(colours)))
            Frame3dSafe(pDC, rc, frame, frame);
        else
            InflateRectForTabPosition(rc, 1, 1, 1, 0, position);
    }
    if (painted)
        BlendCornerPixels(pDC, rc, colours->m_clrHeaderFace.clrDark, frame, position);
    m_pPaintManager->DrawTabContent(pDC, item, item->GetRect(), TRUE);
}

// ---- Excel (7) ----

CRect CXTPTabPaintManager::CAppearanceSetExcel::GetHeaderMargin() const
{
    // Each end gains half a row height to make room for the slanted ends that GetTabDrawRect adds.
    // For example, a row height of 20 adds 10 pixels at each end.
    CRect margin = m_rcHeaderMargin;
    margin.left += m_nRowHeight / 2;
    margin.right += m_nRowHeight / 2;
    return margin;
}

CRect CXTPTabPaintManager::CAppearanceSetExcel::GetTabDrawRect(const CXTPTabManagerItem* item) const
{
    CRect rc = item->GetRect();
    const int position = item->GetTabManager()->GetPosition();
    // Each end is extended by half the tab's thickness; an 18-pixel-thick tab gains 9 pixels at
    // each end.
    const int half = TabAcrossOf(rc, position) / 2;
    InflateRectForTabPosition(rc, half, 0, half, 0, position);
    return rc;
}

void CXTPTabPaintManager::CAppearanceSetExcel::DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item)
{
    CXTPTabPaintManagerColorSet* colours = m_pPaintManager->GetColorSet();
    const int position = item->GetTabManager()->GetPosition();
    CRect rc = item->GetRect();
    // The thickness is taken before the one-pixel cut on the client side, so the slants use the
    // full row.
    const int height = TabAcrossOf(rc, position);
    DeflateRectForTabPosition(rc, 0, 0, 0, 1, position);
    const TurnedFigure figure(pDC, rc, position);
    // The tab is a trapezoid. Its bottom runs from l to r+f and its top from l+f to r, so each
    // slant covers half the thickness along the strip. For example, thickness 20 and length 80
    // give l -5, a top from 5 to 75 and a bottom end at 85.
    const int f = height / 2;
    const int l = -height / 4;
    const int r = figure.Along() - height / 4;
    const int t = 0;
    const int b = figure.Across();

    // The points are already absolute through TurnedFigure, so FillPolygonTab gets TRUE.
    const std::vector<POINT> polygon = TabVerticesOf(figure, {{l, b}, {l + f, t}, {r, t}, {r + f, b}});
    const COLORREF face = FillPolygonTab(pDC, item, polygon.data(), static_cast<int>(polygon.size()), TRUE);
    const CXTPPaintManagerColor* group = item->IsSelected() ? colours->m_csExcelSelected : colours->m_csExcelNormal;
    // The inner lines, one pixel inside the left slant, the top and the right slant, are drawn
    // first in group entries 3 and 4. The outer edges in entries 0 and 2 follow over them.
    figure.Line(l + 1, b - 1, l + f + 1, t, group[3]);
    figure.Line(l + f, t + 1, r, t + 1, group[3]);
    figure.Line(r - 1, t, r + f - 1, b, group[4]);
    figure.Line(l, b - 1, l + f, t, group[0]);
    figure.Line(l + f, t, r, t, group[0]);
    figure.Line(r, t, r + f, b, group[2]);
    // A selected tab paints its bottom row, from l+1 up to r+f-1, in its face colour, opening the
    // tab into the client area.
    if (item->IsSelected())
        figure.HLine(l + 1, b, r + f - l - 1, face);
    m_pPaintManager->DrawTabContent(pDC, item, item->GetRect(), TRUE);
}

// ---- property page 2003 (3) ----

CRect CXTPTabPaintManager::CAppearanceSetPropertyPage2003::GetHeaderMargin() const
{
    CRect margin = m_rcHeaderMargin;
    // The start gains a full row height for the long slant that GetTabDrawRect adds; the end gets
    // no extra margin.
    margin.left += m_nRowHeight;
    return margin;
}

CRect CXTPTabPaintManager::CAppearanceSetPropertyPage2003::GetTabDrawRect(const CXTPTabManagerItem* item) const
{
    CRect rc = item->GetRect();
    const int position = item->GetTabManager()->GetPosition();
    // The start extends by the tab's whole thickness and the end by two pixels.
    InflateRectForTabPosition(rc, TabAcrossOf(rc, position), 0, 2, 0, position);
    return rc;
}

CRect CXTPTabPaintManager::CAppearanceSetPropertyPage2003::FillClient(CDC* pDC, CXTPTabManager* manager)
{
    CXTPTabPaintManagerColorSet* colours = m_pPaintManager->GetColorSet();
    const COLORREF border = colours->m_clrSelectedTabBorder;
    // Frame mode 1 draws the header-side edge without filling the client area; every other mode
    // goes through DrawTabFramedClient.
    if (m_pPaintManager->m_clientFrame == 1) {
        // Only the edge along the header: the page itself keeps the control's background.
        colours->FillHeader(pDC, manager->GetHeaderRect(), manager);
        DrawEdgeLine(pDC, TabClientFrameRect(this, m_pPaintManager, manager), TabHeaderSideOf(manager->GetPosition()),
                     border, border);
        return manager->GetHeaderRect();
    }
    DrawTabFramedClient(this, m_pPaintManager, pDC, manager, border);
    return manager->GetHeaderRect();
}

void CXTPTabPaintManager::CAppearanceSetPropertyPage2003::DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item)
{
    CXTPTabPaintManagerColorSet* colours = m_pPaintManager->GetColorSet();
    const int position = item->GetTabManager()->GetPosition();
    const CRect rc = item->GetRect();
    const TurnedFigure figure(pDC, rc, position);
    const int l = 0;
    const int t = 0;
    const int r = figure.Along();
    const int b = figure.Across();
    const int H = b - t;
    const BOOL selected = item->IsSelected();

    // The face runs from the right edge at r-1 along the top at t+2 to l+4, then slants down to
    // l+8-H near the bottom. For example, H 20 gives a slant from (4,2) to (-12,18).
    const std::vector<POINT> polygon =
        TabVerticesOf(figure, {{r - 1, b - 1}, {r - 1, t + 2}, {l + 4, t + 2}, {l + 8 - H, b - 2}});
    const COLORREF face = FillPolygonTab(pDC, item, polygon.data(), static_cast<int>(polygon.size()), TRUE);

    COLORREF border = colours->m_clrTabBorder;
    if (selected)
        border = colours->m_clrSelectedTabBorder;
    else if (item->IsHighlighted() && m_bDoubleHighlightedBorder)
        border = colours->m_clrButtonBorderHot.clrDark;
    const COLORREF white = RGB(255, 255, 255);
    // The border follows the face outline one pixel further out, with a two-pixel rounded corner
    // at each top end and a two-pixel flat foot after the slant. The last point only ends the
    // segment before it, since TabFigurePolyline leaves it out.
    TabFigurePolyline(figure, border,
                   {{r, b - 2}, {r, t + 2}, {r - 2, t}, {l + 7, t}, {l + 2, t + 2}, {l + 6 - H, b - 2}, {l + 4 - H, b - 2}});
    // A selected tab's inner light lines are white; the others use the colour set's two light-line
    // colours.
    TabFigurePolyline(figure, selected ? white : static_cast<COLORREF>(colours->m_clrTabLightLine),
                   {{r - 1, b - 2}, {r - 1, t + 2}, {r - 3, t}});
    TabFigurePolyline(figure, selected ? white : static_cast<COLORREF>(colours->m_clrTabLightLine2),
                   {{r - 3, t + 1}, {l + 6, t + 1}, {l + 1, t + 4}, {l + 6 - H, b - 1}});
    // A selected tab paints its bottom row from l+5-H to r in the face colour to open it into the
    // client area. For example, H 20 and r 80 cover -15 through 80.
    if (selected)
        figure.HLine(l + 5 - H, b - 1, r - l + H - 4, face);
    m_pPaintManager->DrawTabContent(pDC, item, item->GetRect(), TRUE);
}

// ---- Visual Studio 2005 (9) ----

CRect CXTPTabPaintManager::CAppearanceSetVisualStudio2005::GetHeaderMargin() const
{
    CRect margin = m_rcHeaderMargin;
    // The start gains half a row height; GetTabDrawRect also extends the end by the same half
    // thickness, which spills into the next tab's slot.
    margin.left += m_nRowHeight / 2;
    return margin;
}

CRect CXTPTabPaintManager::CAppearanceSetVisualStudio2005::GetTabDrawRect(const CXTPTabManagerItem* item) const
{
    CRect rc = item->GetRect();
    const int position = item->GetTabManager()->GetPosition();
    const int k = TabAcrossOf(rc, position) / 2;
    InflateRectForTabPosition(rc, k, 0, k, 0, position);
    return rc;
}

void CXTPTabPaintManager::CAppearanceSetVisualStudio2005::DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item)
{
    CXTPTabPaintManagerColorSet* colours = m_pPaintManager->GetColorSet();
    const int position = item->GetTabManager()->GetPosition();
    const CRect rc = item->GetRect();
    const TurnedFigure figure(pDC, rc, position);
    const int l = 0;
    const int r = figure.Along();
    const int b = figure.Across();
    // k is half the thickness. y is 0 for an even thickness and 1 for an odd one (b 21 gives k 10,
    // y 1), so both slants stay k wide and the shape starts one pixel lower.
    const int k = b / 2;
    const int y = b - 2 * k;
    const BOOL selected = item->IsSelected();

    // The same outline serves as the polygon and the border: a right slant up to (r-1, y+5),
    // rounded top corners, the top edge, and a left slant down to l+4-k at the bottom row.
    const std::initializer_list<POINT> outline = {{r + k - 4, b - 1}, {r - 1, y + 5}, {r - 5, y + 1}, {r - 8, y},
                                                  {l + 8, y},         {l + 5, y + 1}, {l + 2, y + 4}, {l + 4 - k, b}};
    const std::vector<POINT> polygon = TabVerticesOf(figure, outline);
    // The face colour is not kept, since this shape does not paint over its bottom edge.
    FillPolygonTab(pDC, item, polygon.data(), static_cast<int>(polygon.size()), TRUE);
    const COLORREF white = RGB(255, 255, 255);
    TabFigurePolyline(figure, selected ? colours->m_clrSelectedTabBorder : colours->m_clrTabBorder, outline);
    TabFigurePolyline(figure, selected ? white : static_cast<COLORREF>(colours->m_clrTabLightLine),
                   {{r + k - 5, b - 1}, {r - 2, y + 5}, {r - 5, y + 2}, {r - 8, y + 1}});
    TabFigurePolyline(figure, selected ? white : static_cast<COLORREF>(colours->m_clrTabLightLine2),
                   {{r - 7, y + 1}, {l + 8, y + 1}, {l + 5, y + 2}, {l + 3, y + 4}, {l + 5 - k, b}});
    m_pPaintManager->DrawTabContent(pDC, item, item->GetRect(), TRUE);
}

// ---- state buttons (4) ----

CRect CXTPTabPaintManager::CAppearanceSetStateButtons::FillClient(CDC*, CXTPTabManager* manager)
{
    // Draws nothing: the whole control keeps its background, and the header rectangle comes back
    // unchanged.
    return manager->GetHeaderRect();
}

void CXTPTabPaintManager::CAppearanceSetStateButtons::DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item)
{
    m_pPaintManager->GetColorSet()->FillStateButton(pDC, item->GetRect(), item);
    m_pPaintManager->DrawTabContent(pDC, item, item->GetRect(), TRUE);
}

// ---- Visual Studio (5) ----

CRect CXTPTabPaintManager::CAppearanceSetVisualStudio::FillClient(CDC* pDC, CXTPTabManager* manager)
{
    CXTPTabPaintManagerColorSet* colours = m_pPaintManager->GetColorSet();
    colours->FillHeader(pDC, manager->GetHeaderRect(), manager);
    const CRect frame = TabClientFrameRect(this, m_pPaintManager, manager);
    // Mode 0 fills and frames the client area. Mode 1 draws only the header-side edge without
    // filling, and DrawEdgeLine picks the first or second colour by side. Any other mode draws
    // only the header.
    if (m_pPaintManager->m_clientFrame == 0) {
        colours->FillClientArea(pDC, frame, manager);
        Frame3dSafe(pDC, frame, colours->m_clrActiveHighlight, colours->m_clrSelectedText);
    } else if (m_pPaintManager->m_clientFrame == 1) {
        DrawEdgeLine(pDC, frame, TabHeaderSideOf(manager->GetPosition()), colours->m_clrActiveHighlight,
                     colours->m_clrSelectedText);
    }
    return manager->GetHeaderRect();
}

void CXTPTabPaintManager::CAppearanceSetVisualStudio::DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item)
{
    CXTPTabPaintManagerColorSet* colours = m_pPaintManager->GetColorSet();
    CXTPTabManager* manager = item->GetTabManager();
    CRect rc = item->GetRect();
    // The selected tab fills, grows one pixel toward the client and gets a two-colour frame. Other
    // tabs get just a separator line at their far end, inset two pixels at each end.
    if (item->IsSelected()) {
        colours->FillTab(pDC, rc, item);
        InflateRectForTabPosition(rc, 0, 0, 0, 1, manager->GetPosition());
        Frame3dSafe(pDC, rc, colours->m_clrActiveHighlight, colours->m_clrSelectedText);
    } else if (manager->IsHorizontal()) {
        FillPixels(pDC, rc.right - 1, rc.top + 2, 1, rc.Height() - 4, colours->m_clrFrameBorder);
    } else {
        FillPixels(pDC, rc.left + 2, rc.bottom - 1, rc.Width() - 4, 1, colours->m_clrFrameBorder);
    }
    m_pPaintManager->DrawTabContent(pDC, item, item->GetRect(), TRUE);
}

// ---- Visio (8) ----

CRect CXTPTabPaintManager::CAppearanceSetVisio::GetHeaderRect(CRect, CXTPTabManager*)
{
    // This set has no header strip: its tabs are full-width bars stacked vertically, laid out by
    // RepositionTabs.
    return CRect();
}

CRect CXTPTabPaintManager::CAppearanceSetVisio::GetClientRect(CRect rc, CXTPTabManager* manager)
{
    // A one-pixel inset on each side leaves room for the frame, except in frame mode 2.
    const int inset = m_pPaintManager->m_clientFrame == 2 ? 0 : 1;
    CXTPTabManagerItem* selected = manager->GetSelectedItem();
    if (!selected)
        return CRect(rc.left + inset, rc.top, rc.right - inset, rc.bottom);
    const int h = GetTabHeight(manager);
    const int index = selected->GetIndex();
    const int after = manager->GetItemCount() - 1 - index;
    // Bars up to and including the selected one stack from the top, and the page follows the
    // selected bar. For example, top 0, bottom 300, h 20, five items with index 1 selected give
    // top 41 and bottom max(240, 61) = 240.
    const int top = rc.top + 1 + (index + 1) * h;
    // In a short area the page still keeps one bar's height, even if it then runs past the area.
    int bottom = std::max(static_cast<int>(rc.bottom) - after * h, top + h);
    // With the selected bar last, nothing sits below the page, so it stops one pixel short to
    // leave the frame's bottom line.
    if (after == 0 && m_pPaintManager->m_clientFrame != 2)
        bottom -= 1;
    return CRect(rc.left + inset, top, rc.right - inset, bottom);
}

void CXTPTabPaintManager::CAppearanceSetVisio::AdjustClientRect(CXTPTabManager* manager, CRect& rc)
{
    // The control margin comes off first, as in RepositionTabs and DrawTabControl, so the page
    // lines up with the bars; the client margin comes off last.
    rc.DeflateRect(&m_pPaintManager->m_rcControlMargin);
    rc = GetClientRect(rc, manager);
    rc.DeflateRect(GetClientMargin());
}

void CXTPTabPaintManager::CAppearanceSetVisio::RepositionTabs(CXTPTabManager* manager, CDC*, CRect rc)
{
    rc.DeflateRect(&m_pPaintManager->m_rcControlMargin);
    // The header rectangle is empty, and every navigate button gets an empty rectangle.
    manager->m_rcHeaderRect = GetHeaderRect(rc, manager);
    CXTPTabManagerNavigateButtons& buttons = manager->GetNavigateButtons();
    for (int i = 0; i < buttons.GetSize(); ++i)
        buttons[i]->SetRect(CRect());

    const int h = GetTabHeight(manager);
    const int count = manager->GetItemCount();
    const int left = rc.left + (m_pPaintManager->m_clientFrame == 2 ? 0 : 1);
    CXTPTabManagerItem* selected = manager->GetSelectedItem();
    // With no selection, selectedIndex equals count, so no bar is moved and all stack from the
    // top.
    const int selectedIndex = selected ? selected->GetIndex() : count;
    const int selectedBottom = rc.top + 1 + (selectedIndex + 1) * h;
    for (int i = 0; i < count; ++i) {
        int top = rc.top + 1 + i * h;
        if (i > selectedIndex) {
            // The bars after the selected one sit at the bottom, the selected bar's page between;
            // in a short area the page keeps one bar's height, as GetClientRect gives it.
            top = std::max(static_cast<int>(rc.bottom) - (count - i) * h, selectedBottom + (i - selectedIndex) * h);
            // Bars pushed past the area are held at its last row, so they overlap there instead of
            // leaving it.
            top = std::min(top, static_cast<int>(rc.bottom) - 1);
        }
        CXTPTabManagerItem* item = manager->GetItem(i);
        item->m_nContentLength = 0;
        item->SetRect(CRect(left, top, rc.right, top + h));
    }
}

void CXTPTabPaintManager::CAppearanceSetVisio::DrawTabControl(CXTPTabManager* manager, CDC* pDC, CRect rc)
{
    CXTPTabPaintManagerColorSet* colours = m_pPaintManager->GetColorSet();
    // The whole rectangle is filled before the margin comes off, so the margin shows the control
    // face.
    FillRectSafe(pDC, rc, colours->m_clrControlFace);
    rc.DeflateRect(&m_pPaintManager->m_rcControlMargin);
    HDC dc = pDC->GetSafeHdc();
    ScopedSaveDC saved(dc);
    // The clip keeps the frame and bars inside the margin, and the saved DC restores it on return.
    pDC->IntersectClipRect(&rc);
    if (m_pPaintManager->m_clientFrame != 2)
        Frame3dSafe(pDC, rc, colours->m_clrFrameBorder, colours->m_clrFrameBorder);
    else if (manager->GetItemCount() > 0)
        FillPixels(pDC, rc.left, rc.top, rc.Width(), 1, colours->m_clrFrameBorder);
    pDC->SetBkMode(TRANSPARENT);
    // Bars are drawn from last to first, so where clamped bars overlap at the bottom, the lower
    // index ends up on top. Hidden bars and bars outside the area are skipped.
    for (int i = manager->GetItemCount() - 1; i >= 0; --i) {
        CXTPTabManagerItem* item = manager->GetItem(i);
        CRect meet;
        const CRect itemRect = item->GetRect();
        if (item->IsVisible() && meet.IntersectRect(&itemRect, &rc))
            DrawSingleTab(pDC, item);
    }
}

void CXTPTabPaintManager::CAppearanceSetVisio::DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item)
{
    CXTPTabPaintManagerColorSet* colours = m_pPaintManager->GetColorSet();
    const CRect rc = item->GetRect();
    colours->FillTab(pDC, rc, item);
    Frame3dSafe(pDC, rc, colours->m_clrActiveHighlight, colours->m_clrFrameBorder);
    const COLORREF grip = ManagerColour(38);
    // The grip is a column of 3-pixel dashes every second row, 7 pixels from the right. For
    // example, a 20-pixel bar at top 0 gets dashes at y 4 through 16, seven in all.
    for (int y = rc.top + 4; y < rc.bottom - 3; y += 2)
        FillPixels(pDC, rc.right - 7, y, 3, 1, grip);
    CRect content = rc;
    // The content stops 7 pixels short so its text does not run over the grip.
    content.right -= 7;
    m_pPaintManager->DrawTabContent(pDC, item, content, TRUE);
}

// ---- Office 2007 (10) and Access 2007 (11) ----

namespace {

bool TabImagesValid()
{
    return GetResourceImages()->IsValid() != FALSE;
}

// Draws one state of a skin image with magenta transparent; nothing when the image is missing.
void DrawSkinState(CDC* pDC, const wchar_t* name, int state, int count, const CRect& rc, const CRect& margins)
{
    if (rc.IsRectEmpty())
        return;
    // GetStateRect picks one of count equal states from the image.
    CXTPResourceImage* image = GetResourceImages()->GetImage(name);
    if (!image)
        return;
    image->DrawImageTransparent(pDC, rc, image->GetStateRect(state, count), margins, RGB(255, 0, 255));
}

}    // namespace

CRect CXTPTabPaintManager::CAppearanceSetPropertyPage2007::FillClient(CDC* pDC, CXTPTabManager* manager)
{
    // Without the skin's images the set draws nothing: the control keeps its background.
    if (!TabImagesValid())
        return manager->GetHeaderRect();
    CXTPTabPaintManagerColorSet* colours = m_pPaintManager->GetColorSet();
    FillRectSafe(pDC, manager->GetHeaderRect(), colours->m_clrHeaderFace.clrLight);
    const CRect frame = TabClientFrameRect(this, m_pPaintManager, manager);
    if (m_pPaintManager->m_clientFrame == 0) {
        // TABCONTROLPAGE is used when the skin has it, otherwise RIBBONGROUPS, with 8-pixel
        // margins on each side.
        const wchar_t* name = GetResourceImages()->GetImage(L"TABCONTROLPAGE") ? L"TABCONTROLPAGE" : L"RIBBONGROUPS";
        DrawSkinState(pDC, name, 0, 1, frame, CRect(8, 8, 8, 8));
    } else if (m_pPaintManager->m_clientFrame == 1) {
        const COLORREF shadow = colours->m_csPropertyPage[1];
        DrawEdgeLine(pDC, frame, TabHeaderSideOf(manager->GetPosition()), shadow, shadow);
    }
    return manager->GetHeaderRect();
}

void CXTPTabPaintManager::CAppearanceSetPropertyPage2007::DrawTabImage(CDC* pDC, CXTPTabManagerItem* item, CRect rc)
{
    CXTPTabManager* manager = item->GetTabManager();
    // There are six states. A selected tab is 5 when the manager has focus, otherwise 4 if hovered
    // and 3 if not. Among the others, pressed (2) comes before hovered (1), and anything else is
    // 0.
    int state = 0;
    if (item->IsSelected())
        state = manager->HasFocus() ? 5 : item->IsHighlighted() ? 4 : 3;
    else if (item->IsPressed())
        state = 2;
    else if (item->IsHighlighted())
        state = 1;
    DrawSkinState(pDC, L"RIBBONTAB", state, 6, rc, CRect(5, 5, 5, 5));
}

void CXTPTabPaintManager::CAppearanceSetPropertyPage2007::DrawTurnedTabImage(CDC* pDC, CXTPTabManagerItem* item,
                                                                             CRect rc, BOOL overScreen)
{
    const int position = item->GetTabManager()->GetPosition();
    // The skin image is drawn for tabs on top. Other positions draw it upright off screen and turn
    // the pixels to the strip.
    if (position == xtpTabPositionTop) {
        DrawTabImage(pDC, item, rc);
        return;
    }
    if (rc.IsRectEmpty())
        return;
    // UprightSize gives the rectangle's size as if the tab were on top, so the image can be drawn
    // with its upright metrics.
    const CSize size = UprightSize(rc, position);
    OffscreenDib upright(size.cx, size.cy);
    OffscreenDib turned(rc.Width(), rc.Height());
    if (!upright.Valid() || !turned.Valid())
        return;
    HDC dc = pDC->GetSafeHdc();
    // When drawing over the screen, the current pixels are copied and turned upright first, so the
    // image's transparent parts keep what was already there once the result is turned back.
    if (overScreen) {
        // The image's transparent parts show what is already there: bring it upright first.
        ::BitBlt(turned.DC(), 0, 0, rc.Width(), rc.Height(), dc, rc.left, rc.top, SRCCOPY);
        UnturnPixels(turned, upright, position);
    } else {
        BorrowedDC uprightDC(upright.DC());
        // Otherwise the upright bitmap starts as the header's light colour, the same colour
        // FillClient gives the header.
        FillRectSafe(uprightDC.get(), CRect(0, 0, size.cx, size.cy),
                     m_pPaintManager->GetColorSet()->m_clrHeaderFace.clrLight);
    }
    {
        // The borrowed DC is released before TurnPixels reads the upright bitmap.
        BorrowedDC uprightDC(upright.DC());
        DrawTabImage(uprightDC.get(), item, CRect(0, 0, size.cx, size.cy));
    }
    TurnPixels(upright, turned, position);
    ::BitBlt(dc, rc.left, rc.top, rc.Width(), rc.Height(), turned.DC(), 0, 0, SRCCOPY);
}

void CXTPTabPaintManager::CAppearanceSetPropertyPage2007::DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item)
{
    if (!TabImagesValid())
        return;
    // Only selected and highlighted tabs get the skin image, drawn over the header fill (FALSE);
    // the others get only their content.
    if (item->IsSelected() || item->IsHighlighted())
        DrawTurnedTabImage(pDC, item, item->GetRect(), FALSE);
    m_pPaintManager->DrawTabContent(pDC, item, item->GetRect(), TRUE);
}

void CXTPTabPaintManager::CAppearanceSetPropertyPageAccess2007::RefreshMetrics()
{
    CAppearanceSetPropertyPage2007::RefreshMetrics();
    // The row height is kept at 24 or more after the base metrics; a base height of 20 becomes 24.
    m_nRowHeight = std::max(m_nRowHeight, 24);
}

CRect CXTPTabPaintManager::CAppearanceSetPropertyPageAccess2007::GetHeaderMargin() const
{
    CRect margin = m_rcHeaderMargin;
    // The end gains half a row height, which GetTabDrawRect adds back to each tab's drawing
    // rectangle.
    margin.right += m_nRowHeight / 2;
    return margin;
}

CRect CXTPTabPaintManager::CAppearanceSetPropertyPageAccess2007::GetTabDrawRect(const CXTPTabManagerItem* item) const
{
    CRect rc = item->GetRect();
    InflateRectForTabPosition(rc, 0, 0, m_nRowHeight / 2, 0, item->GetTabManager()->GetPosition());
    return rc;
}

CRect CXTPTabPaintManager::CAppearanceSetPropertyPageAccess2007::FillClient(CDC* pDC, CXTPTabManager* manager)
{
    // Without the skin's images the set draws nothing: the control keeps its background.
    if (!TabImagesValid())
        return manager->GetHeaderRect();
    CXTPTabPaintManagerColorSet* colours = m_pPaintManager->GetColorSet();
    FillRectSafe(pDC, manager->GetHeaderRect(), colours->m_clrHeaderFace.clrLight);
    const CRect frame = TabClientFrameRect(this, m_pPaintManager, manager);
    if (m_pPaintManager->m_clientFrame == 0) {
        colours->FillClientArea(pDC, frame, manager);
        Frame3dSafe(pDC, frame, colours->m_clrFrameBorder, colours->m_clrFrameBorder);
    } else if (m_pPaintManager->m_clientFrame == 1) {
        DrawEdgeLine(pDC, frame, TabHeaderSideOf(manager->GetPosition()), colours->m_clrFrameBorder,
                     colours->m_clrFrameBorder);
    }
    return manager->GetHeaderRect();
}

void CXTPTabPaintManager::CAppearanceSetPropertyPageAccess2007::DrawTabImage(CDC* pDC, CXTPTabManagerItem* item,
                                                                             CRect rc)
{
    // There are four states: 0 normal, 1 hovered, 2 selected and 3 selected and hovered. The
    // margins differ by side, 22 on the right against 5 on the left.
    int state = 0;
    if (item->IsSelected())
        state = item->IsHighlighted() ? 3 : 2;
    else if (item->IsHighlighted())
        state = 1;
    DrawSkinState(pDC, L"ACCESSTAB", state, 4, rc, CRect(5, 10, 22, 10));
}

void CXTPTabPaintManager::CAppearanceSetPropertyPageAccess2007::DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item)
{
    if (!TabImagesValid())
        return;
    CRect rc = item->GetRect();
    // Every tab's image extends one pixel less than half a row past its end. It is drawn over the
    // screen (TRUE), so its transparent parts show whatever was drawn there before.
    InflateRectForTabPosition(rc, 0, 0, m_nRowHeight / 2 - 1, 0, item->GetTabManager()->GetPosition());
    DrawTurnedTabImage(pDC, item, rc, TRUE);
    m_pPaintManager->DrawTabContent(pDC, item, item->GetRect(), TRUE);
}
