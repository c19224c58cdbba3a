// Drawing helpers. The colour arithmetic is integer arithmetic on purpose: the paint managers'
// colours are derived from it, and a rounding change here shows as a one-off shade everywhere.

#include "toolkit/foundation/XTPDrawHelpers.h"

#include "framework/window/Wnd.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/foundation/XTPOsVersion.h"
#include "toolkit/foundation/XTPResourceManager.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

// ---- process-wide helper and gradients ----

CXTPDrawHelpers::CXTPDrawHelpers()
{
    // Each msimg32 entry is looked up at run time and may stay null. GradientFill then draws line
    // by line, and CallGradientFill returns FALSE.
    m_hMsImg32 = ::LoadLibraryW(L"msimg32.dll");
    if (m_hMsImg32) {
        m_pfnAlphaBlend = reinterpret_cast<PFNXTPALPHABLEND>(
            reinterpret_cast<void*>(::GetProcAddress(m_hMsImg32, "AlphaBlend")));
        m_pfnTransparentBlt = reinterpret_cast<PFNXTPTRANSPARENTBLT>(
            reinterpret_cast<void*>(::GetProcAddress(m_hMsImg32, "TransparentBlt")));
        m_pfnGradientFill = reinterpret_cast<PFNXTPGRADIENTFILL>(
            reinterpret_cast<void*>(::GetProcAddress(m_hMsImg32, "GradientFill")));
    }
}

// Uses the three entries as given, without loading msimg32, so a caller can pass its own entries
// or nulls to drive either drawing path.
CXTPDrawHelpers::CXTPDrawHelpers(PFNXTPALPHABLEND alphaBlend, PFNXTPTRANSPARENTBLT transparentBlt,
                                 PFNXTPGRADIENTFILL gradientFill)
    : m_pfnAlphaBlend(alphaBlend), m_pfnTransparentBlt(transparentBlt), m_pfnGradientFill(gradientFill)
{
}

CXTPDrawHelpers::~CXTPDrawHelpers() = default;

CXTPDrawHelpers* GetDrawHelpers()
{
    // A function-local static, built on the first call and once per process.
    static CXTPDrawHelpers helpers;
    return &helpers;
}

BOOL CXTPDrawHelpers::CallGradientFill(HDC dc, PTRIVERTEX vertices, ULONG vertexCount, PVOID mesh,
                                       ULONG meshCount, ULONG mode)
{
    if (!m_pfnGradientFill)
        return FALSE;
    return m_pfnGradientFill(dc, vertices, vertexCount, mesh, meshCount, mode);
}

void CXTPDrawHelpers::GradientFill(CDC* dc, LPCRECT rect, COLORREF from, COLORREF to, BOOL horizontal)
{
    // A null or empty rectangle paints nothing.
    if (!rect || ::IsRectEmpty(rect))
        return;
    if (!dc) {
        // No context means the screen, the same device the low-colour test asks about then.
        // The screen context is taken by hand: a failure here must not throw out of a paint.
        HDC screen = ::GetDC(nullptr);
        if (!screen)
            return;
        CDC screenDC;
        screenDC.Attach(screen);
        GradientFill(&screenDC, rect, from, to, horizontal);
        ::ReleaseDC(nullptr, screenDC.Detach());
        return;
    }
    // A low-colour device gets the whole rectangle in the start colour. Two equal end colours need
    // no blend either.
    if (IsLowColorDC(dc->GetSafeHdc()) || from == to) {
        dc->FillSolidRect(rect, from);
        return;
    }
    // Falls back to per-line drawing when msimg32 has no GradientFill, and also for a mirrored
    // context on Windows 9x.
    if (!m_pfnGradientFill || (IsDCMirrored(dc) && GetOsVersionCache().IsWin9x()))
        GradientFillManual(dc, rect, from, to, horizontal);
    else
        GradientFillMsimg(dc, rect, from, to, horizontal);
}

// TRIVERTEX channels are 16-bit, so each 8-bit channel moves to the high byte: 0xFF becomes
// 0xFF00. The two vertices are opposite corners, and the mode sets the direction the colour
// changes in.
void CXTPDrawHelpers::GradientFillMsimg(CDC* dc, LPCRECT rect, COLORREF from, COLORREF to, BOOL horizontal)
{
    TRIVERTEX vertices[2] = {};
    vertices[0].x = rect->left;
    vertices[0].y = rect->top;
    vertices[0].Red = static_cast<COLOR16>(GetRValue(from) << 8);
    vertices[0].Green = static_cast<COLOR16>(GetGValue(from) << 8);
    vertices[0].Blue = static_cast<COLOR16>(GetBValue(from) << 8);
    vertices[1].x = rect->right;
    vertices[1].y = rect->bottom;
    vertices[1].Red = static_cast<COLOR16>(GetRValue(to) << 8);
    vertices[1].Green = static_cast<COLOR16>(GetGValue(to) << 8);
    vertices[1].Blue = static_cast<COLOR16>(GetBValue(to) << 8);
    GRADIENT_RECT mesh = {0, 1};
    CallGradientFill(dc->GetSafeHdc(), vertices, 2, &mesh, 1,
                     horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
}

// Draws one-pixel lines whose weight of `from` falls linearly from 1 at the start edge. With width
// 4 the columns get 1, 0.75, 0.5 and 0.25, so `to` is reached only just past the far edge. A zero
// extent counts as 1, which keeps the division defined.
void CXTPDrawHelpers::GradientFillManual(CDC* dc, LPCRECT rect, COLORREF from, COLORREF to, BOOL horizontal)
{
    int width = rect->right - rect->left;
    if (width <= 0)
        width = 1;
    int height = rect->bottom - rect->top;
    if (height <= 0)
        height = 1;
    // Only the visible part is painted: a large gradient under a small clip costs a few lines.
    CRect area;
    RECT clip = {};
    ::GetClipBox(dc->GetSafeHdc(), &clip);
    // An empty clip box falls back to the whole rectangle. An empty intersection makes both loops
    // run zero times.
    if (::IsRectEmpty(&clip))
        area = *rect;
    else
        ::IntersectRect(&area, &clip, rect);
    if (horizontal) {
        for (int x = area.left; x < area.right; ++x) {
            // The weight is measured against the full rectangle, not the clipped area, so a
            // clipped paint gives each line the same colour an unclipped one would.
            COLORREF color = BlendColors(from, to, 1.0 - static_cast<double>(x - rect->left) / width);
            dc->FillSolidRect(x, area.top, 1, area.Height(), color);
        }
    } else {
        for (int y = area.top; y < area.bottom; ++y) {
            COLORREF color = BlendColors(from, to, 1.0 - static_cast<double>(y - rect->top) / height);
            dc->FillSolidRect(area.left, y, area.Width(), 1, color);
        }
    }
}

// Paints only the part inside clip and recomputes the end colours so the piece matches those
// pixels of the full gradient. For a horizontal 0..100 from white to black with clip 20..50, the
// ends get white weights 0.8 and 0.5, which is 204 and 127 per channel.
void CXTPDrawHelpers::GradientFillClipped(CDC* dc, LPCRECT rectIn, COLORREF from, COLORREF to,
                                          BOOL horizontal, LPCRECT clip)
{
    if (!clip) {
        GradientFill(dc, rectIn, from, to, horizontal);
        return;
    }
    CRect rect(rectIn);
    COLORREF first = from, second = to;
    // Across the gradient, the painted band takes the clip's extent in place of rectIn's.
    if (horizontal) {
        rect.top = clip->top;
        rect.bottom = clip->bottom;
        // With no overlap along the gradient direction there is nothing to paint.
        if (rect.right <= clip->left || rect.left >= clip->right)
            return;
        double width = rectIn->right - rectIn->left;
        if (rect.left < clip->left) {
            rect.left = clip->left;
            first = BlendColors(from, to, (rectIn->right - clip->left) / width);
        }
        if (rect.right > clip->right) {
            rect.right = clip->right;
            second = BlendColors(from, to, (rectIn->right - clip->right) / width);
        }
    } else {
        rect.left = clip->left;
        rect.right = clip->right;
        if (rect.bottom <= clip->top || rect.top >= clip->bottom)
            return;
        double height = rectIn->bottom - rectIn->top;
        if (rect.top < clip->top) {
            rect.top = clip->top;
            first = BlendColors(from, to, (rectIn->bottom - clip->top) / height);
        }
        if (rect.bottom > clip->bottom) {
            rect.bottom = clip->bottom;
            second = BlendColors(from, to, (rectIn->bottom - clip->bottom) / height);
        }
    }
    GradientFill(dc, &rect, first, second, horizontal);
}

// A factor of exactly 0.5 draws one straight gradient. Any other factor adds a middle colour at
// the centre line, weighted toward first by the factor: 0.25 makes the middle a quarter first and
// three quarters second.
void CXTPDrawHelpers::GradientFillColorGradient(CDC* dc, LPCRECT rectIn,
                                                const CXTPPaintManagerColorGradient& gradient,
                                                BOOL horizontal, LPCRECT clip)
{
    COLORREF first = gradient.clrLight.GetEffective();
    COLORREF second = gradient.clrDark.GetEffective();
    float factor = gradient.fGradientFactor;
    if (factor == 0.5f) {
        GradientFillClipped(dc, rectIn, first, second, horizontal, clip);
        return;
    }
    COLORREF middle = BlendColors(first, second, factor);
    CRect rect(rectIn);
    if (horizontal) {
        // The split falls at right minus half the width, rounded down, so an odd width gives the
        // extra pixel to the first half: width 11 splits into 6 and 5.
        CRect leftPart(rect.left, rect.top, rect.right - (rect.right - rect.left) / 2, rect.bottom);
        GradientFillClipped(dc, &leftPart, first, middle, TRUE, clip);
        CRect rightPart(leftPart.right, rect.top, rect.right, rect.bottom);
        GradientFillClipped(dc, &rightPart, middle, second, TRUE, clip);
    } else {
        CRect topPart(rect.left, rect.top, rect.right, rect.bottom - (rect.bottom - rect.top) / 2);
        GradientFillClipped(dc, &topPart, first, middle, FALSE, clip);
        CRect bottomPart(rect.left, topPart.bottom, rect.right, rect.bottom);
        GradientFillClipped(dc, &bottomPart, middle, second, FALSE, clip);
    }
}

// ---- colour arithmetic ----

COLORREF BlendColors(COLORREF a, COLORREF b, double factor)
{
    // Each channel is factor times a plus (1 - factor) times b, truncated toward zero, so factor 1
    // gives a and 0 gives b. For example, 200 and 100 at 0.3 give 60 + 70 = 130.
    auto channel = [factor](int x, int y) {
        int value = static_cast<int>(factor * x + (1.0 - factor) * y);
        return std::min(value, 255);
    };
    return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
               channel(GetBValue(a), GetBValue(b)));
}

// Packs hue, saturation and lightness into bytes 0, 1 and 2. Hue uses a 0..239 scale and the other
// two use 0..240, after working on 0..255. Pure red (255,0,0) gives l 128, s 254 and h 0, which
// rescale to 0, 239 and 120.
DWORD RgbToHls(COLORREF color)
{
    int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    int maxC = std::max({r, g, b});
    int minC = std::min({r, g, b});
    int sum = maxC + minC;
    int l = (sum + 1) / 2;
    int h, s;
    // A grey has no hue, so saturation is 0 and hue is 255, which rescales to 239.
    if (maxC == minC) {
        s = 0;
        h = 255;
    } else {
        int d = maxC - minC;
        // For dark colours the range is divided by the sum of max and min. For light colours it is
        // divided by that sum's distance from 512.
        s = l < 127 ? ((d + 1) * 256) / sum : (d * 256) / (512 - sum);
        // The maximum channel picks the sector: red starts near 0, green at 512 and blue at 1024
        // before the division by 6, which is 0, 85 and 170 of 256. A negative hue wraps by adding
        // 256.
        if (r == maxC)
            h = ((g - b) * 256) / d;
        else if (g == maxC)
            h = ((b - r) * 256) / d + 512;
        else
            h = ((r - g) * 256) / d + 1024;
        h /= 6;
        if (h < 0)
            h += 256;
    }
    // The caps keep each field at or below the top of its scale after rescaling.
    int h2 = std::min(h * 239 / 255, 239);
    int s2 = std::min(s * 240 / 255, 240);
    int l2 = std::min(l * 240 / 255, 240);
    return static_cast<DWORD>(h2 | (s2 << 8) | (l2 << 16));
}

// Returns one channel for hue position h, where m1 and m2 are the low and high channel values
// times 255. The wheel is cut at a sixth, a half and two thirds of 255: rising by step, flat at
// m2, falling, then flat at m1. The final division brings the result back to 0..255.
int HueToRgbChannel(int m1, int m2, int h)
{
    // Hues pushed out of range by the plus or minus 85 offsets in HlsToRgb wrap by 255.
    if (h < 0)
        h += 255;
    if (h > 255)
        h -= 255;
    int step = (m2 - m1) / 255;
    int value;
    if (6 * h < 255)
        value = m1 + 6 * h * step;
    else if (2 * h < 255)
        value = m2;
    else if (3 * h < 510)
        value = m1 + 6 * (170 - h) * step;
    else
        value = m1;
    return value / 255;
}

// Scales the packed fields back to 0..255. Red, green and blue then read the hue wheel at h + 85,
// h and h - 85. Zero saturation gives a grey of the lightness alone: lightness 240 becomes 255,
// which is white.
COLORREF HlsToRgb(DWORD hls)
{
    int h = static_cast<int>(hls & 0xFF) * 255 / 239;
    int s = static_cast<int>((hls >> 8) & 0xFF) * 255 / 240;
    int l = static_cast<int>((hls >> 16) & 0xFF) * 255 / 240;
    if (s == 0)
        return RGB(l, l, l);
    // m2 is the high channel times 255, and m1 mirrors it about the lightness. For lightness 127
    // at full saturation, m2 is 127 * 510 and m1 is 0.
    int m2 = l <= 127 ? l * (s + 255) : (l + s - l * s / 255) * 255;
    int m1 = l * 510 - m2;
    int r = std::min(HueToRgbChannel(m1, m2, h + 85), 255);
    int g = std::min(HueToRgbChannel(m1, m2, h), 255);
    int b = std::min(HueToRgbChannel(m1, m2, h - 85), 255);
    return RGB(r, g, b);
}

BOOL IsLowColorDC(HDC dc)
{
    return CXTPColorManager::IsLowColorDisplay(dc);
}

// Removes the four corner pixels from the clip so later fills leave them untouched. Right and
// bottom are exclusive, so those corners sit at right - 1 and bottom - 1.
void ExcludeRectCorners(CDC* dc, int left, int top, int right, int bottom)
{
    dc->ExcludeClipRect(left, top, left + 1, top + 1);
    dc->ExcludeClipRect(right - 1, top, right, top + 1);
    dc->ExcludeClipRect(left, bottom - 1, left + 1, bottom);
    dc->ExcludeClipRect(right - 1, bottom - 1, right, bottom);
}

// Moves base toward another colour by |factor| per channel, clamps to 0..255, writes the pixel and
// returns it. A zero or positive factor mixes toward the pixel already there, a negative one
// toward color. For example, base 200 toward 0 at 0.25 gives 150.
COLORREF MixPixelColor(CDC* dc, int x, int y, COLORREF base, COLORREF color, double factor)
{
    COLORREF other = factor >= 0 ? dc->GetPixel(x, y) : color;
    double f = std::fabs(factor);
    auto channel = [f](int from, int to) {
        int value = static_cast<int>(from + f * (to - from));
        return std::clamp(value, 0, 255);
    };
    COLORREF result = RGB(channel(GetRValue(base), GetRValue(other)),
                          channel(GetGValue(base), GetGValue(other)),
                          channel(GetBValue(base), GetBValue(other)));
    dc->SetPixelV(x, y, result);
    return result;
}

void DrawSmoothCircle(CDC* dc, LPCRECT rect, COLORREF rim, COLORREF fill)
{
    const int size = rect->right - rect->left;
    if (size != rect->bottom - rect->top || size <= 0)
        return;
    // A quarter pixel less than half the width keeps the outer rim band inside the box.
    const double radius = (size - 1) / 2.0 - 0.25;
    const double cx = (rect->left + rect->right - 1) / 2.0, cy = (rect->top + rect->bottom - 1) / 2.0;
    for (int y = rect->top; y < rect->bottom; ++y) {
        for (int x = rect->left; x < rect->right; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            if (d < radius - 1) {
                if (fill != CLR_INVALID)
                    dc->SetPixelV(x, y, fill);
            } else if (rim == CLR_INVALID || d > radius + 1) {
                // a colour the skin lacks leaves its pixels as they are
            } else if (d >= radius) {
                // Here the factor runs from 0 to 1, so the rim fades into the existing pixel. The
                // 0 colour is unused because the factor is not negative.
                MixPixelColor(dc, x, y, rim, 0, d - radius);    // toward the pixel already there
            } else if (fill != CLR_INVALID) {
                // The factor runs from -1 at the fill edge to just under 0, giving full fill at
                // the inner edge and almost pure rim at the radius.
                MixPixelColor(dc, x, y, rim, fill, d - radius); // toward the fill
            } else {
                // With no fill colour the inner band is drawn in solid rim.
                dc->SetPixelV(x, y, rim);
            }
        }
    }
}

// ---- device-context wrappers ----

CXTPFontDC::CXTPFontDC(CDC* dc, CFont* font) : m_pDC(dc)
{
    if (font)
        SetFont(font);
}

// Puts back the font first and then the text colour that the context had before this wrapper.
CXTPFontDC::~CXTPFontDC()
{
    RestoreFont();
    RestoreTextColor();
}

void CXTPFontDC::SetFont(CFont* font)
{
    if (!m_pDC || !font)
        return;
    // Always through the context's own selection, even for the font it holds already: a context
    // that records or redirects its fonts sees every selection its callers make.
    CFont* previous = m_pDC->SelectObject(font);
    // Keeps only the first previous font, so repeated SetFont calls still restore the original at
    // the end.
    if (!m_pInitialFont && previous)
        m_pInitialFont = previous;
}

void CXTPFontDC::RestoreFont()
{
    if (m_pDC && m_pInitialFont) {
        m_pDC->SelectObject(m_pInitialFont);
        m_pInitialFont = nullptr;
    }
}

void CXTPFontDC::RestoreTextColor()
{
    // -1 means no text colour was saved, which also stops a second restore.
    if (m_pDC && m_clrOldTextColor != static_cast<COLORREF>(-1)) {
        m_pDC->SetTextColor(m_clrOldTextColor);
        m_clrOldTextColor = static_cast<COLORREF>(-1);
    }
}

CXTPCompatibleDC::CXTPCompatibleDC(CDC* dc, CBitmap* bitmap)
    : CXTPCompatibleDC(dc, bitmap ? static_cast<HBITMAP>(bitmap->GetSafeHandle()) : nullptr)
{
}

CXTPCompatibleDC::CXTPCompatibleDC(CDC* dc, HBITMAP bitmap)
{
    // Remembers the displaced bitmap so the destructor can select it back before deleting the
    // context. The caller's bitmap is never deleted here.
    CreateCompatibleDC(dc);
    if (m_hDC && bitmap)
        m_hBitmapOld = ::SelectObject(m_hDC, bitmap);
}

CXTPCompatibleDC::~CXTPCompatibleDC()
{
    if (m_hDC && m_hBitmapOld)
        ::SelectObject(m_hDC, m_hBitmapOld);
    DeleteDC();
}

CXTPBufferDC::CXTPBufferDC(HDC target, const CRect& rect) : m_hDestDC(target), m_rect(rect)
{
    // The bitmap spans from the origin to the rectangle's far corner. Drawing therefore uses
    // target coordinates, and the copy back takes the same rectangle on both sides.
    Init(rect.right, rect.bottom);
}

CXTPBufferDC::CXTPBufferDC(CPaintDC& paintDC) : m_hDestDC(paintDC.GetSafeHdc()), m_rect(paintDC.m_ps.rcPaint)
{
    // The bitmap is at least 1 by 1, and the clip keeps drawing inside the rectangle that is
    // copied back.
    Init(std::max<int>(m_rect.right, 1), std::max<int>(m_rect.bottom, 1));
    if (m_bBuffered) {
        CRgn clip;
        clip.CreateRectRgnIndirect(&m_rect);
        SelectClipRgn(&clip);
    }
}

// Ends in one of two states: a memory context with its own bitmap (m_bBuffered), or a borrowed
// target handle. The destructor's two branches match them.
void CXTPBufferDC::Init(int width, int height)
{
    HDC memory = ::CreateCompatibleDC(m_hDestDC);
    if (!memory)
        return;   // no context, no bitmap: the paint draws nothing and copies nothing
    HBITMAP bitmap = width > 0 && height > 0 ? ::CreateCompatibleBitmap(m_hDestDC, width, height) : nullptr;
    if (bitmap) {
        Attach(memory);
        m_bitmap.Attach(bitmap);
        m_hOldBitmap = ::SelectObject(m_hDC, bitmap);
        // A memory DC starts left to right. Drawn that way for a mirrored target, the copy back
        // would mirror the finished picture: text read backwards and glyphs flipped. With the
        // target's layout the buffer mirrors as the target would and the copy keeps it as drawn.
        // (Set once the bitmap is in: Wine mirrors about the width the DC has when it is set.)
        ::SetLayout(m_hDC, ::GetLayout(m_hDestDC));
        m_bBuffered = TRUE;
        return;
    }
    // Without a bitmap the buffer would be blank and its copy would wipe the target: draw on
    // the target itself instead (borrowed, so Detach before the base destructor runs).
    ::DeleteDC(memory);
    m_hDC = m_hAttribDC = m_hDestDC;
}

CXTPBufferDC::~CXTPBufferDC()
{
    // Unbuffered, the handles are the target's, so they are cleared before the base destructor
    // runs.
    if (!m_bBuffered) {
        m_hDC = m_hAttribDC = nullptr;
        return;
    }
    // The old bitmap goes back in before DeleteObject, because a bitmap still selected into a
    // context cannot be deleted.
    if (m_hDestDC)
        ::BitBlt(m_hDestDC, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), m_hDC,
                 m_rect.left, m_rect.top, SRCCOPY);
    ::SelectObject(m_hDC, m_hOldBitmap);
    m_bitmap.DeleteObject();
    DeleteDC();
}

// Selects the caller's pen without owning it. A null context, pen or handle leaves the context
// unchanged.
CXTPPenDC::CXTPPenDC(CDC* dc, CPen* pen) : m_hDC(dc ? dc->GetSafeHdc() : nullptr)
{
    if (m_hDC && pen && pen->GetSafeHandle())
        m_hOldPen = ::SelectObject(m_hDC, pen->GetSafeHandle());
}

CXTPPenDC::CXTPPenDC(HDC dc, COLORREF color) : m_hDC(dc)
{
    // The wrapper owns this pen and deletes it only after the old pen is back in place.
    m_pen.CreatePen(PS_SOLID, 1, color);
    if (m_hDC && m_pen.GetSafeHandle())
        m_hOldPen = ::SelectObject(m_hDC, m_pen.GetSafeHandle());
}

void CXTPPenDC::SetColor(COLORREF color)
{
    if (!m_hDC)
        return;
    // Put the original pen back first: the owned pen cannot be deleted while selected, and the
    // pen remembered for the end must stay the one from before this wrapper.
    if (m_hOldPen)
        ::SelectObject(m_hDC, m_hOldPen);
    m_pen.DeleteObject();
    m_pen.CreatePen(PS_SOLID, 1, color);
    HGDIOBJ previous = ::SelectObject(m_hDC, m_pen.GetSafeHandle());
    // m_hOldPen can be null here only if nothing was selected earlier, so the pen displaced now is
    // the one to restore.
    if (!m_hOldPen)
        m_hOldPen = previous;
}

CXTPPenDC::~CXTPPenDC()
{
    if (m_hDC && m_hOldPen)
        ::SelectObject(m_hDC, m_hOldPen);
    m_pen.DeleteObject();
}

CXTPBrushDC::CXTPBrushDC(HDC dc, COLORREF color) : m_hDC(dc)
{
    // Same pattern as the pen wrapper: an owned solid brush, restored and deleted in the
    // destructor.
    m_brush.CreateSolidBrush(color);
    if (m_hDC && m_brush.GetSafeHandle())
        m_hOldBrush = ::SelectObject(m_hDC, m_brush.GetSafeHandle());
}

CXTPBrushDC::~CXTPBrushDC()
{
    if (m_hDC && m_hOldBrush)
        ::SelectObject(m_hDC, m_hOldBrush);
    m_brush.DeleteObject();
}

// ---- shapes, rectangles, strings, windows ----

void DrawTriangle(CDC* dc, POINT a, POINT b, POINT c)
{
    POINT points[3] = {a, b, c};
    // Polygon outlines with the current pen and fills with the current brush.
    dc->Polygon(points, 3);
}

void CXTPDrawHelpers::DrawFilledTriangle(CDC* dc, POINT a, POINT b, POINT c, COLORREF color)
{
    // The pen and brush share one colour so the outline matches the interior. Locals are destroyed
    // in reverse order, so the brush is restored first, then the pen.
    CXTPPenDC pen(dc->GetSafeHdc(), color);
    CXTPBrushDC brush(dc->GetSafeHdc(), color);
    DrawTriangle(dc, a, b, c);
}

CRect& InitEmptyRect(CRect& rect)
{
    ::SetRectEmpty(&rect);
    return rect;
}

CRect& InitWindowRectOfHandle(CRect& rect, HWND window)
{
    // A null or destroyed window gives an empty rectangle, not stale coordinates. A live one gives
    // its rectangle in screen coordinates.
    if (window && ::IsWindow(window))
        ::GetWindowRect(window, &rect);
    else
        ::SetRectEmpty(&rect);
    return rect;
}

CRect& InitWindowRectOfWnd(CRect& rect, const CWnd* window)
{
    if (window && ::IsWindow(window->m_hWnd))
        ::GetWindowRect(window->m_hWnd, &rect);
    else
        ::SetRectEmpty(&rect);
    return rect;
}

CRect& InitClientRectOfWnd(CRect& rect, const CWnd* window)
{
    // Client coordinates, so left and top come out as 0.
    if (window && ::IsWindow(window->m_hWnd))
        ::GetClientRect(window->m_hWnd, &rect);
    else
        ::SetRectEmpty(&rect);
    return rect;
}

// Each lone '&' is dropped and each "&&" becomes one '&', so "&&A&b" becomes "&Ab". The string
// only shrinks, so writing behind the read pointer is enough.
wchar_t* StripMnemonicsInPlace(wchar_t* text)
{
    // Null and the value -1 cast to a pointer are returned without being read.
    if (!text || text == reinterpret_cast<wchar_t*>(static_cast<INT_PTR>(-1)))
        return text;
    wchar_t* out = text;
    for (const wchar_t* in = text; *in; ++in) {
        if (*in == L'&') {
            if (in[1] == L'&') {
                *out++ = L'&';
                ++in;
            }
            continue;
        }
        *out++ = *in;
    }
    *out = L'\0';
    return text;
}

void StripAmpersands(CString& text)
{
    CString result;
    int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        // Every '&' is removed and the character after it is kept as it is: "&&A" becomes "&A",
        // "Save &As" becomes "Save As", and a trailing '&' is dropped.
        if (text[i] == L'&') {
            ++i;    // the character that moves into the ampersand's place is kept as it is
            if (i >= length)
                break;
        }
        result += text[i];
    }
    text = result;
}

void GetWindowTextDirect(HWND window, CString& text)
{
    // DefWindowProc is called directly, so the window's own procedure never handles these
    // messages. length + 1 leaves room for the terminator, and ReleaseBuffer sets the length from
    // it.
    int length = static_cast<int>(::DefWindowProcW(window, WM_GETTEXTLENGTH, 0, 0));
    wchar_t* buffer = text.GetBuffer(length + 1);
    ::DefWindowProcW(window, WM_GETTEXT, static_cast<WPARAM>(length + 1), reinterpret_cast<LPARAM>(buffer));
    text.ReleaseBuffer();
}

BOOL RegisterWndClass(HINSTANCE instance, const wchar_t* className, UINT style, HICON icon, HBRUSH background)
{
    // A null instance means the executable's module.
    if (!instance)
        instance = ::GetModuleHandleW(nullptr);
    WNDCLASSW existing = {};
    // An existing class of that name is kept as it is and counts as success.
    if (::GetClassInfoW(instance, className, &existing))
        return TRUE;
    WNDCLASSW wc = {};
    wc.style = style;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = className;
    return ::RegisterClassW(&wc) != 0;
}

BOOL IsTopLevelWindowActive(HWND window)
{
    if (!window)
        return FALSE;
    HWND top = window;
    // Climbs GetParent to the topmost window. That window counts as active when the foreground
    // window is its last active popup, which is the window itself if it has no popup.
    for (HWND next = ::GetParent(top); next; next = ::GetParent(top))
        top = next;
    return ::GetForegroundWindow() == ::GetLastActivePopup(top);
}

BOOL IsPrimaryMouseButtonDown()
{
    // GetKeyState returns a negative value while a key is down. With swapped buttons the right
    // button also counts.
    if (::GetKeyState(VK_LBUTTON) < 0)
        return TRUE;
    return ::GetSystemMetrics(SM_SWAPBUTTON) && ::GetKeyState(VK_RBUTTON) < 0;
}

BOOL GetIconTitleLogFont(LOGFONTW* logFont)
{
    ::SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(LOGFONTW), logFont, 0);
    // The system's icon-title font keeps its face and size but takes the resource manager's
    // character set; TRUE is returned in every case.
    logFont->lfCharSet = GetResourceManager()->GetFontCharset();
    return TRUE;
}

static int CALLBACK IsFontInstalledProc(const LOGFONTW* logFont, const TEXTMETRICW*, DWORD, LPARAM param)
{
    const wchar_t* wanted = reinterpret_cast<const wchar_t*>(param);
    // Returning 0 stops the enumeration, and EnumFontFamiliesEx then returns 0, which the caller
    // reads as a case-insensitive match.
    return _wcsicmp(logFont->lfFaceName, wanted) == 0 ? 0 : 1;
}

BOOL IsFontInstalled(const wchar_t* faceName)
{
    HDC screen = ::GetDC(nullptr);
    LOGFONTW query = {};
    query.lfCharSet = DEFAULT_CHARSET;
    // An empty face name with DEFAULT_CHARSET makes the callback see every installed family.
    int result = ::EnumFontFamiliesExW(screen, &query, IsFontInstalledProc, reinterpret_cast<LPARAM>(faceName), 0);
    ::ReleaseDC(nullptr, screen);
    return result == 0;
}

void GetDefaultUIFontFace(CString& face, BOOL preferTahoma)
{
    LOGFONTW logFont = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
    // Uses the stock GUI face when its charset is above SYMBOL_CHARSET on Windows 2000 or later
    // and it is not "MS Shell Dlg", or whenever Arial is missing. Otherwise it uses Tahoma when
    // asked for and installed, else Arial.
    BOOL useStock = (logFont.lfCharSet > SYMBOL_CHARSET && GetOsVersionCache().IsWin2000OrLater() &&
                     _wcsicmp(logFont.lfFaceName, L"MS Shell Dlg") != 0) ||
                    !IsFontInstalled(L"Arial");
    if (useStock)
        face = logFont.lfFaceName;
    else if (preferTahoma && IsFontInstalled(L"Tahoma"))
        face = L"Tahoma";
    else
        face = L"Arial";
}

COLORREF GetBitmapTopLeftColor(HBITMAP bitmap)
{
    BITMAP info = {};
    // Anything that is not a bitmap gives -1. Otherwise pixel (0,0) is read through a temporary
    // compatible context.
    if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info))
        return static_cast<COLORREF>(-1);
    CXTPCompatibleDC dc(nullptr, bitmap);
    return dc.GetPixel(0, 0);
}

HICON CreateIconFromBitmap(HBITMAP bitmap)
{
    BITMAP info = {};
    if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info) || info.bmWidth == 0 || info.bmHeight == 0)
        return nullptr;
    // A one-image masked list of the bitmap's size, with the top-left colour as the transparent
    // one. The icon taken out belongs to the caller, and the list is destroyed.
    HIMAGELIST list = ::ImageList_Create(info.bmWidth, info.bmHeight, ILC_COLOR24 | ILC_MASK, 0, 1);
    if (!list)
        return nullptr;
    ::ImageList_AddMasked(list, bitmap, GetBitmapTopLeftColor(bitmap));
    HICON icon = ::ImageList_GetIcon(list, 0, ILD_NORMAL);
    ::ImageList_Destroy(list);
    return icon;
}

// ---- right-to-left ----

namespace {

using PFNGETLAYOUT = DWORD(WINAPI*)(HDC);
using PFNSETLAYOUT = DWORD(WINAPI*)(HDC, DWORD);

struct LayoutEntries {
    PFNGETLAYOUT get = nullptr;
    PFNSETLAYOUT set = nullptr;
};

// Looked up once: layout questions are asked on every paint.
const LayoutEntries& GetLayoutEntries()
{
    // The lambda runs once, as the static's initialiser. Entries GDI32 does not export stay null.
    static const LayoutEntries entries = [] {
        LayoutEntries result;
        HMODULE gdi = ::GetModuleHandleW(L"GDI32.DLL");
        if (gdi) {
            result.get = reinterpret_cast<PFNGETLAYOUT>(reinterpret_cast<void*>(::GetProcAddress(gdi, "GetLayout")));
            result.set = reinterpret_cast<PFNSETLAYOUT>(reinterpret_cast<void*>(::GetProcAddress(gdi, "SetLayout")));
        }
        return result;
    }();
    return entries;
}

}    // namespace

DWORD GetDeviceLayout(HDC dc)
{
    const LayoutEntries& entries = GetLayoutEntries();
    // Without GetLayout every context reads as layout 0, left to right, and SetDeviceLayout does
    // nothing.
    return entries.get ? entries.get(dc) : 0;
}

void SetDeviceLayout(HDC dc, DWORD layout)
{
    const LayoutEntries& entries = GetLayoutEntries();
    if (entries.set)
        entries.set(dc, layout);
}

BOOL IsDCMirrored(CDC* dc)
{
    // Any non-zero layout counts as mirrored.
    return dc && GetDeviceLayout(dc->GetSafeHdc()) != 0;
}

void SetDCLayout(CDC* dc, DWORD layout)
{
    if (dc)
        SetDeviceLayout(dc->GetSafeHdc(), layout);
}

void MirrorArrowKeyForRtl(const CWnd* window, UINT& key)
{
    if (!window || !::IsWindow(window->m_hWnd))
        return;
    // Only right-to-left windows swap left and right, so the arrow keeps its on-screen direction.
    // Other keys are untouched.
    if (!(::GetWindowLongW(window->m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL))
        return;
    if (key == VK_LEFT)
        key = VK_RIGHT;
    else if (key == VK_RIGHT)
        key = VK_LEFT;
}

void ScreenToWindowPointRtl(const CWnd* window, POINT& point)
{
    CRect rect;
    InitWindowRectOfWnd(rect, window);
    // The result is relative to the window's top edge, and to its left edge, or counted leftward
    // from its right edge when mirrored. With the window at 100..300, x 250 becomes 150, or 50
    // mirrored. A null window leaves the point as it is.
    point.y -= rect.top;
    if (window && ::IsWindow(window->m_hWnd) && (::GetWindowLongW(window->m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL))
        point.x = rect.right - point.x;
    else
        point.x -= rect.left;
}

// ---- splitter drag tracker ----

CXTPSplitterDragTracker::CXTPSplitterDragTracker(BOOL invertMode, BOOL screenMode)
    : m_bInvertMode(invertMode), m_bScreenMode(screenMode)
{
    ::SetRectEmpty(&m_rcAdditional);
    HMODULE user = ::GetModuleHandleW(L"USER32");
    // Without SetLayeredWindowAttributes, Track never uses the translucent feedback window.
    if (user)
        m_pfnSetLayeredWindowAttributes = reinterpret_cast<PFNSETLAYEREDWINDOWATTRIBUTES>(
            reinterpret_cast<void*>(::GetProcAddress(user, "SetLayeredWindowAttributes")));
}

CXTPSplitterDragTracker::~CXTPSplitterDragTracker()
{
    if (m_hLayered)
        ::DestroyWindow(m_hLayered);
}

// The inverting draw is its own undo: drawing a rectangle twice restores the pixels. Track relies
// on this to erase the old bar before drawing the new one, and to clear it at the end. A layered
// window is simply moved instead.
void CXTPSplitterDragTracker::DrawFeedback(const CRect& rectIn)
{
    CRect rect = rectIn;
    if (!m_bScreenMode && m_hTarget) {
        ::ScreenToClient(m_hTarget, &rect.TopLeft());
        ::ScreenToClient(m_hTarget, &rect.BottomRight());
    }
    if (m_hLayered) {
        ::SetWindowPos(m_hLayered, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
        return;
    }
    if (!m_pDC)
        return;
    if (m_bInvertMode) {
        m_pDC->InvertRect(&rect);
    } else {
        HGDIOBJ old = ::SelectObject(m_pDC->GetSafeHdc(), CDC::GetHalftoneBrush()->GetSafeHandle());
        m_pDC->PatBlt(rect.left, rect.top, rect.Width(), rect.Height(), PATINVERT);
        ::SelectObject(m_pDC->GetSafeHdc(), old);
    }
}

// Runs a modal drag: rect moves along one axis within bounds and is updated in place, even when
// the drag is cancelled. Returns TRUE on left-button release, and FALSE on Escape, lost capture, a
// GetMessage failure or WM_QUIT.
BOOL CXTPSplitterDragTracker::Track(CWnd* owner, const CRect& bounds, CRect& rect, POINT start, BOOL horizontal)
{
    CHandlingScope handling;    // a loop: what its messages end is freed once it is over
    HWND ownerWnd = owner->GetSafeHwnd();
    ::SetCapture(ownerWnd);
    m_pDC = nullptr;
    m_hLayered = nullptr;

    // An additional rectangle can only be drawn by inversion, so it rules out the layered window.
    if (!::IsRectEmpty(&m_rcAdditional)) {
        m_hTarget = m_bScreenMode ? ::GetDesktopWindow() : ownerWnd;
    } else if (m_bScreenMode && GetOsVersionCache().IsVistaOrLater() && m_pfnSetLayeredWindowAttributes &&
               !CXTPColorManager::IsLowColorDisplay(nullptr)) {
        // A black topmost tool window at alpha 100 of 255 shows as a dark translucent bar. If it
        // cannot be created, the inverting path below runs.
        static const wchar_t kClass[] = L"XTPSplitterTrackerFeedback";
        RegisterWndClass(nullptr, kClass, 0, nullptr, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        m_hLayered = ::CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClass, L"", WS_POPUP,
                                       0, 0, 0, 0, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        if (m_hLayered)
            m_pfnSetLayeredWindowAttributes(m_hLayered, 0, 100, LWA_ALPHA);
        m_hTarget = ::GetDesktopWindow();
    } else {
        m_hTarget = m_bScreenMode ? ::GetDesktopWindow() : ownerWnd;
    }

    BOOL locked = FALSE;
    CDC feedbackDC;
    if (!m_hLayered) {
        // Locking the target stops repaints from leaving half-erased bars, and
        // DCX_LOCKWINDOWUPDATE lets this context draw through the lock.
        locked = ::LockWindowUpdate(m_hTarget);
        HDC dc = ::GetDCEx(m_hTarget, nullptr, DCX_WINDOW | DCX_CACHE | (locked ? DCX_LOCKWINDOWUPDATE : 0));
        feedbackDC.m_hDC = feedbackDC.m_hAttribDC = dc;    // borrowed; released below
        m_pDC = &feedbackDC;
    }

    // Keeps the grab point's distance from the bar edge: rect.left 200 grabbed at 205 gives -5, so
    // a pointer at 305 puts the bar at 300.
    CPoint offset(horizontal ? rect.left - start.x : 0, horizontal ? 0 : rect.top - start.y);
    DrawFeedback(rect);
    if (!::IsRectEmpty(&m_rcAdditional))
        DrawFeedback(m_rcAdditional);

    // The bar follows a pointer message's point (client coordinates of the owner), within the bounds.
    auto follow = [&](LPARAM lParam) {
        // The short casts keep negative coordinates negative.
        POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ::ClientToScreen(ownerWnd, &point);
        point.x += offset.x;
        point.y += offset.y;
        // Clamps into bounds. When bounds is empty along the axis, the point goes to its left or
        // top edge.
        if (bounds.left >= std::min<LONG>(point.x, bounds.right))
            point.x = bounds.left;
        else if (point.x >= bounds.right)
            point.x = bounds.right;
        if (bounds.top >= std::min<LONG>(point.y, bounds.bottom))
            point.y = bounds.top;
        else if (point.y >= bounds.bottom)
            point.y = bounds.bottom;
        // No movement along the axis means no redraw and no flicker.
        if (horizontal ? point.x == rect.left : point.y == rect.top)
            return;
        DrawFeedback(rect);
        if (horizontal)
            rect.OffsetRect(point.x - rect.left, 0);
        else
            rect.OffsetRect(0, point.y - rect.top);
        DrawFeedback(rect);
    };
    BOOL accepted = FALSE;
    MSG msg = {};
    // Another window taking the capture ends the loop with the drag not accepted.
    while (::GetCapture() == ownerWnd) {
        BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // Swallowing WM_QUIT here would leave the program running after the drag: hand it on.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got == -1)
            break;
        // Moves and the ending messages are consumed and never dispatched, so the owner does not
        // see them. Every other message is dispatched.
        if (msg.message == WM_MOUSEMOVE) {
            follow(msg.lParam);
        } else if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            break;
        } else if (msg.message == WM_LBUTTONUP) {
            // The release carries the pointer's last place, and the system need not send a move
            // before it: the bar ends where the button went up.
            follow(msg.lParam);
            accepted = TRUE;
            break;
        } else {
            ::DispatchMessageW(&msg);
        }
    }

    // A dispatched message may have closed the owner, whose DC then went back to the system's
    // cache with it and may be another window's by now: neither drawn on nor released then.
    const bool targetGone = !m_hLayered && !::IsWindow(m_hTarget);
    // Drawing again clears both rectangles from the screen.
    if (!targetGone) {
        if (!::IsRectEmpty(&m_rcAdditional))
            DrawFeedback(m_rcAdditional);
        DrawFeedback(rect);
    }
    // The capture is released only while this window still holds it.
    if (::GetCapture() == ownerWnd)
        ::ReleaseCapture();
    if (m_hLayered) {
        ::DestroyWindow(m_hLayered);
        m_hLayered = nullptr;
    } else {
        if (locked)
            ::LockWindowUpdate(nullptr);
        if (!targetGone)
            ::ReleaseDC(m_hTarget, feedbackDC.m_hDC);
        feedbackDC.m_hDC = feedbackDC.m_hAttribDC = nullptr;
    }
    m_pDC = nullptr;
    return accepted;
}
