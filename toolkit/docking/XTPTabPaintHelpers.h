#pragma once
// Drawing helpers shared by the tab paint manager's sources: scope owners for selected and created
// GDI objects, colour-safe fills and lines, the turning of a figure given for tabs on top to the
// other three positions, and off-screen 32-bit surfaces with the pixel turns used to draw an
// upright image into a tab on the left, bottom or right.
//
// A colour of -1 means "not set" everywhere here: no fill, frame, line or gradient is drawn with
// it, so a missing style key or an unset member never reaches GDI as white (0xFFFFFFFF is not an
// RGB value and GDI would take its low 24 bits).
#include "toolkit/docking/XTPTabManager.h"
#include "framework/window/Dc.h"

#include <windows.h>

namespace tabpaint {

constexpr COLORREF kUnset = static_cast<COLORREF>(-1);

inline bool IsSet(COLORREF colour)
{
    return colour != kUnset;
}

// Selects a GDI object for the life of the scope.
class ScopedSelect {
public:
    ScopedSelect(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(object ? ::SelectObject(dc, object) : nullptr) {}
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;
    ~ScopedSelect()
    {
        if (m_old)
            ::SelectObject(m_dc, m_old);
    }

private:
    HDC m_dc;         // not owned
    HGDIOBJ m_old;    // not owned
};

// A GDI object owned for the life of the scope.
class OwnedGdi {
public:
    explicit OwnedGdi(HGDIOBJ object) : m_object(object) {}
    OwnedGdi(const OwnedGdi&) = delete;
    OwnedGdi& operator=(const OwnedGdi&) = delete;
    ~OwnedGdi()
    {
        if (m_object)
            ::DeleteObject(m_object);
    }
    HGDIOBJ get() const { return m_object; }

private:
    HGDIOBJ m_object;
};

// Saves the context (clipping region, selected objects, colours) and restores it at scope end.
class ScopedSaveDC {
public:
    explicit ScopedSaveDC(HDC dc) : m_dc(dc), m_saved(::SaveDC(dc)) {}
    ScopedSaveDC(const ScopedSaveDC&) = delete;
    ScopedSaveDC& operator=(const ScopedSaveDC&) = delete;
    ~ScopedSaveDC()
    {
        if (m_saved)
            ::RestoreDC(m_dc, m_saved);
    }

private:
    HDC m_dc;    // not owned
    int m_saved;
};

// A solid fill; nothing for an unset colour or an empty rectangle.
void FillRectSafe(CDC* pDC, const CRect& rc, COLORREF colour);
void FillPixels(CDC* pDC, int x, int y, int cx, int cy, COLORREF colour);
// A one-pixel 3-D frame; each side is skipped whose colour is unset.
void Frame3dSafe(CDC* pDC, const CRect& rc, COLORREF topLeft, COLORREF bottomRight);
// A pen line from (x0, y0) to (x1, y1), the end point excluded as GDI does; nothing when unset.
void LineSafe(CDC* pDC, COLORREF colour, int x0, int y0, int x1, int y1);

// Maps a figure given for tabs on top onto the tab rectangle of a strip at the given position:
// u runs along the strip from the tab's start, v across it from the header side.
class TurnedFigure {
public:
    TurnedFigure(CDC* dc, const CRect& rc, int position) : m_dc(dc), m_rc(rc), m_position(position) {}
    int Along() const { return Horizontal() ? m_rc.Width() : m_rc.Height(); }
    int Across() const { return Horizontal() ? m_rc.Height() : m_rc.Width(); }
    void HLine(int u, int v, int n, COLORREF colour) const { Fill(u, v, n, 1, colour); }
    void VLine(int u, int v, int n, COLORREF colour) const { Fill(u, v, 1, n, colour); }
    void Pixel(int u, int v, COLORREF colour) const { Fill(u, v, 1, 1, colour); }
    // The pixel at (u, v) of the figure.
    CPoint PixelAt(int u, int v) const;
    // The polygon vertex (u, v) of the figure (pixel edges, not pixel centres).
    CPoint VertexAt(int u, int v) const;
    // A pen line between the pixels (u0, v0) and (u1, v1), the end pixel excluded.
    void Line(int u0, int v0, int u1, int v1, COLORREF colour) const;
    bool Horizontal() const { return m_position == xtpTabPositionTop || m_position == xtpTabPositionBottom; }

private:
    void Fill(int u, int v, int du, int dv, COLORREF colour) const;
    CDC* m_dc;    // not owned
    CRect m_rc;
    int m_position;
};

// A top-down 32-bit DIB section in a memory context of its own. Valid() is false when the context
// or the section could not be made or the size is empty; nothing is then drawn or written.
class OffscreenDib {
public:
    OffscreenDib(int width, int height);
    OffscreenDib(const OffscreenDib&) = delete;
    OffscreenDib& operator=(const OffscreenDib&) = delete;
    ~OffscreenDib();
    bool Valid() const { return m_bits != nullptr; }
    HDC DC() const { return m_dc; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    DWORD* Bits() const { return m_bits; }

private:
    int m_width;
    int m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;    // not owned
    DWORD* m_bits = nullptr;    // owned by m_bitmap
};

// Moves the pixels of an upright image (the figure as for tabs on top) into dst turned for the
// position: 1 mirrored across the diagonal (top edge to the left edge), 2 flipped top to bottom,
// 3 a quarter turn clockwise (top edge to the right edge); 0 copies. dst must have the turned size.
void TurnPixels(const OffscreenDib& src, OffscreenDib& dst, int position);
// The inverse: what lies on a turned target, brought back upright.
void UnturnPixels(const OffscreenDib& turned, OffscreenDib& upright, int position);
// The size of the upright image of a tab rectangle at the position.
CSize UprightSize(const CRect& rc, int position);

}    // namespace tabpaint

namespace tabpaint {

// A CDC over a context owned elsewhere (an OffscreenDib's): detached again at scope end.
class BorrowedDC {
public:
    explicit BorrowedDC(HDC dc) { m_dc.Attach(dc); }
    BorrowedDC(const BorrowedDC&) = delete;
    BorrowedDC& operator=(const BorrowedDC&) = delete;
    ~BorrowedDC() { m_dc.Detach(); }
    CDC* get() { return &m_dc; }

private:
    CDC m_dc;
};

}    // namespace tabpaint
