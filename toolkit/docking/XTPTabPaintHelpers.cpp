// Colour-safe drawing, figure turning and off-screen surfaces for the tab paint manager.
#include "toolkit/docking/XTPTabPaintHelpers.h"

#include <algorithm>

namespace tabpaint {

// Returns before GDI is called when the colour is unset or the rectangle is empty or inverted, so
// a zero or negative size draws nothing.
void FillRectSafe(CDC* pDC, const CRect& rc, COLORREF colour)
{
    if (!IsSet(colour) || rc.right <= rc.left || rc.bottom <= rc.top)
        return;
    pDC->FillSolidRect(&rc, colour);
}

// Turns an origin and extent into a rectangle: a cx or cy of 0 or less gives an empty rectangle
// and so no fill.
void FillPixels(CDC* pDC, int x, int y, int cx, int cy, COLORREF colour)
{
    FillRectSafe(pDC, CRect(x, y, x + cx, y + cy), colour);
}

void Frame3dSafe(CDC* pDC, const CRect& rc, COLORREF topLeft, COLORREF bottomRight)
{
    const int w = rc.Width();
    const int h = rc.Height();
    if (w <= 0 || h <= 0)
        return;
    // The top and left edges stop one pixel short, so the top-right and bottom-left corners take
    // bottomRight. For a 4 x 3 rectangle the top row gets 3 pixels, the left column 2, the right
    // column 3 and the bottom row 4.
    FillPixels(pDC, rc.left, rc.top, w - 1, 1, topLeft);
    FillPixels(pDC, rc.left, rc.top, 1, h - 1, topLeft);
    FillPixels(pDC, rc.right - 1, rc.top, 1, h, bottomRight);
    FillPixels(pDC, rc.left, rc.bottom - 1, w, 1, bottomRight);
}

void LineSafe(CDC* pDC, COLORREF colour, int x0, int y0, int x1, int y1)
{
    if (!IsSet(colour))
        return;
    HDC dc = pDC->GetSafeHdc();
    OwnedGdi pen(::CreatePen(PS_SOLID, 1, colour));
    if (!pen.get())
        return;
    // The pen is declared before the selection, so the selection is undone first and the pen is
    // deleted only after it has left the context.
    ScopedSelect select(dc, pen.get());
    ::MoveToEx(dc, x0, y0, nullptr);
    ::LineTo(dc, x1, y1);
}

void TurnedFigure::Fill(int u, int v, int du, int dv, COLORREF colour) const
{
    // Bottom mirrors v against the bottom edge; left and right swap the axes so u runs down the
    // rectangle.
    switch (m_position) {
    case xtpTabPositionTop: FillPixels(m_dc, m_rc.left + u, m_rc.top + v, du, dv, colour); break;
    // The span v..v+dv lands on bottom-v-dv..bottom-v. For example, rc (10,20,40,30) with
    // Fill(2,0,5,1) fills x 12..17 on row 29.
    case xtpTabPositionBottom: FillPixels(m_dc, m_rc.left + u, m_rc.bottom - v - dv, du, dv, colour); break;
    case xtpTabPositionLeft: FillPixels(m_dc, m_rc.left + v, m_rc.top + u, dv, du, colour); break;
    // Right, and any other position value, mirrors v against the right edge.
    default: FillPixels(m_dc, m_rc.right - v - dv, m_rc.top + u, dv, du, colour); break;
    }
}

CPoint TurnedFigure::PixelAt(int u, int v) const
{
    switch (m_position) {
    case xtpTabPositionTop: return CPoint(m_rc.left + u, m_rc.top + v);
    // Pixels count from the last row, so v = 0 is row bottom-1; VertexAt instead uses the edge
    // bottom itself.
    case xtpTabPositionBottom: return CPoint(m_rc.left + u, m_rc.bottom - 1 - v);
    case xtpTabPositionLeft: return CPoint(m_rc.left + v, m_rc.top + u);
    default: return CPoint(m_rc.right - 1 - v, m_rc.top + u);
    }
}

CPoint TurnedFigure::VertexAt(int u, int v) const
{
    switch (m_position) {
    case xtpTabPositionTop: return CPoint(m_rc.left + u, m_rc.top + v);
    case xtpTabPositionBottom: return CPoint(m_rc.left + u, m_rc.bottom - v);
    case xtpTabPositionLeft: return CPoint(m_rc.left + v, m_rc.top + u);
    default: return CPoint(m_rc.right - v, m_rc.top + u);
    }
}

void TurnedFigure::Line(int u0, int v0, int u1, int v1, COLORREF colour) const
{
    // Both ends are mapped as pixels, so the end pixel that LineTo leaves out is still (u1, v1)
    // after the turn.
    const CPoint a = PixelAt(u0, v0);
    const CPoint b = PixelAt(u1, v1);
    LineSafe(m_dc, colour, a.x, a.y, b.x, b.y);
}

OffscreenDib::OffscreenDib(int width, int height) : m_width(width), m_height(height)
{
    // On any failure the bits stay null, so Valid() is false, and the destructor frees only what
    // was made.
    if (width <= 0 || height <= 0)
        return;
    m_dc = ::CreateCompatibleDC(nullptr);
    if (!m_dc)
        return;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the section top-down: row 0 starts at Bits()[0].
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_bitmap = ::CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!m_bitmap || !bits)
        return;
    // The old object is kept so the destructor can deselect the bitmap before deleting it.
    m_old = ::SelectObject(m_dc, m_bitmap);
    m_bits = static_cast<DWORD*>(bits);
}

OffscreenDib::~OffscreenDib()
{
    if (m_old)
        ::SelectObject(m_dc, m_old);
    if (m_bitmap)
        ::DeleteObject(m_bitmap);
    if (m_dc)
        ::DeleteDC(m_dc);
}

CSize UprightSize(const CRect& rc, int position)
{
    // Left and right tabs swap the sides: a tab 20 wide and 80 tall gives an upright size of 80 x
    // 20.
    if (position == xtpTabPositionLeft || position == xtpTabPositionRight)
        return CSize(rc.Height(), rc.Width());
    return CSize(rc.Width(), rc.Height());
}

namespace {

// Where the upright pixel (u, v) of a w x h image lands in the turned image.
void TurnedIndex(int position, int u, int v, int w, int h, int& x, int& y)
{
    switch (position) {
    case xtpTabPositionLeft: x = v; y = u; break;
    case xtpTabPositionBottom: x = u; y = h - 1 - v; break;
    // A quarter turn clockwise: in an 80 x 20 upright image, (0,0) lands on x 19, y 0.
    case xtpTabPositionRight: x = h - 1 - v; y = u; break;
    default: x = u; y = v; break;
    }
}

bool TurnSizesMatch(const OffscreenDib& upright, const OffscreenDib& turned, int position)
{
    if (!upright.Valid() || !turned.Valid())
        return false;
    const bool across = position == xtpTabPositionLeft || position == xtpTabPositionRight;
    const int w = across ? upright.Height() : upright.Width();
    const int h = across ? upright.Width() : upright.Height();
    return turned.Width() == w && turned.Height() == h;
}

}    // namespace

void TurnPixels(const OffscreenDib& src, OffscreenDib& dst, int position)
{
    if (!TurnSizesMatch(src, dst, position))
        return;
    ::GdiFlush();
    const int w = src.Width();
    const int h = src.Height();
    for (int v = 0; v < h; ++v) {
        for (int u = 0; u < w; ++u) {
            int x = 0, y = 0;
            TurnedIndex(position, u, v, w, h, x, y);
            // Rows of dst are dst.Width() pixels long, which differs from w when the axes are
            // swapped.
            dst.Bits()[y * dst.Width() + x] = src.Bits()[v * w + u];
        }
    }
}

void UnturnPixels(const OffscreenDib& turned, OffscreenDib& upright, int position)
{
    // Uses the same mapping with source and target swapped, so it exactly undoes TurnPixels for
    // equal sizes.
    if (!TurnSizesMatch(upright, turned, position))
        return;
    ::GdiFlush();
    const int w = upright.Width();
    const int h = upright.Height();
    for (int v = 0; v < h; ++v) {
        for (int u = 0; u < w; ++u) {
            int x = 0, y = 0;
            TurnedIndex(position, u, v, w, h, x, y);
            upright.Bits()[v * w + u] = turned.Bits()[y * turned.Width() + x];
        }
    }
}

}    // namespace tabpaint
