// The blending side of the image manager: alpha blending with its own compositor for contexts
// msimg32 cannot serve, colour-keyed copying with a mask fallback, alpha bitmaps and plain icons
// drawn so that the result carries real alpha, and pictures that only OLE can read.

#include "toolkit/foundation/XTPImageManager.h"

#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPOsVersion.h"

#include <ocidl.h>
#include <olectl.h>

#include <cstring>
#include <cstdlib>

namespace {

// Selects an object into a context for one scope.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(object ? SelectObject(dc, object) : nullptr) {}
    ~Selected()
    {
        if (m_old)
            SelectObject(m_dc, m_old);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

// A memory context compatible with another, deleted at the end of the scope.
class MemoryDC {
public:
    explicit MemoryDC(HDC compatible) : m_dc(CreateCompatibleDC(compatible)) {}
    ~MemoryDC()
    {
        if (m_dc)
            DeleteDC(m_dc);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    operator HDC() const { return m_dc; }

private:
    HDC m_dc;
};

// Owns a bitmap handle and deletes it at the end of the scope; declare it before any Selected that
// puts it into a context, so the context lets go of the bitmap before DeleteObject runs.
class OwnedBitmap {
public:
    explicit OwnedBitmap(HBITMAP bitmap = nullptr) : m_bitmap(bitmap) {}
    ~OwnedBitmap()
    {
        if (m_bitmap)
            DeleteObject(m_bitmap);
    }
    OwnedBitmap(const OwnedBitmap&) = delete;
    OwnedBitmap& operator=(const OwnedBitmap&) = delete;
    operator HBITMAP() const { return m_bitmap; }

private:
    HBITMAP m_bitmap;
};

} // namespace

// Returns the helpers stored on this manager when one is set, otherwise the global instance, so
// blending and transparent copying both read their function pointers from the same place.
CXTPDrawHelpers* CXTPImageManager::DrawHelpers() const
{
    return m_drawHelpers ? m_drawHelpers : GetDrawHelpers();
}

const CXTPOsVersionCache& CXTPImageManager::OsVersion() const
{
    return m_osVersion ? *m_osVersion : GetOsVersionCache();
}

// Returns FALSE when either context or either rectangle is null.
BOOL CXTPImageManager::AlphaBlend(HDC target, LPCRECT targetRect, HDC source, LPCRECT sourceRect)
{
    if (!target || !source || !targetRect || !sourceRect)
        return FALSE;
    const int cx = targetRect->right - targetRect->left;
    const int cy = targetRect->bottom - targetRect->top;
    const int sw = sourceRect->right - sourceRect->left;
    const int sh = sourceRect->bottom - sourceRect->top;
    const CXTPOsVersionCache& os = OsVersion();
    PFNXTPALPHABLEND blend = DrawHelpers()->m_pfnAlphaBlend;
    // Uses the local compositor when any of these holds: a mirrored target on Win9x, no AlphaBlend
    // entry point, or a pre-Windows 2000 system asked for a source origin other than 0,0 or a
    // target above the top edge.
    const bool fallback = (GetDeviceLayout(target) != 0 && os.IsWin9x()) || !blend ||
                          (!IsWin2000OrLaterTest(os) &&
                           (sourceRect->left != 0 || sourceRect->top != 0 || targetRect->top < 0));
    if (fallback)
        return AlphaBlendFallback(target, targetRect->left, targetRect->top, cx, cy, source, sourceRect->left,
                                  sourceRect->top, sw, sh);
    // Full constant alpha with AC_SRC_ALPHA lets each source pixel's own alpha decide coverage, so
    // the source is expected to carry premultiplied colour.
    const BLENDFUNCTION function = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return blend(target, targetRect->left, targetRect->top, cx, cy, source, sourceRect->left, sourceRect->top, sw, sh,
                 function);
}

// Copies the stretched source and the untouched target area into three cx by cy alpha sections,
// composites them in memory, and writes the result back over the target area.
BOOL AlphaBlendFallback(HDC target, int x, int y, int cx, int cy, HDC source, int sx, int sy, int sw, int sh)
{
    if (!target || !source || cx <= 0 || cy <= 0)
        return FALSE;
    const DWORD sourceLayout = GetDeviceLayout(source);
    const DWORD targetLayout = GetDeviceLayout(target);

    OwnedBitmap s(CreateAlphaDibSection(nullptr, cx, cy));
    OwnedBitmap d(CreateAlphaDibSection(nullptr, cx, cy));
    OwnedBitmap r(CreateAlphaDibSection(nullptr, cx, cy));
    MemoryDC sourceCopy(source);
    MemoryDC targetCopy(source);
    if (!s || !d || !r || !sourceCopy || !targetCopy)
        return FALSE;
    // Layout is reset on both copies so the copies are not mirrored; the original layouts go to
    // the compositor as flags instead.
    SetDeviceLayout(sourceCopy, 0);
    SetDeviceLayout(targetCopy, 0);
    SetStretchBltMode(sourceCopy, COLORONCOLOR);
    SetStretchBltMode(targetCopy, COLORONCOLOR);
    {
        Selected first(sourceCopy, s);
        Selected second(targetCopy, d);
        if (!StretchBlt(sourceCopy, 0, 0, cx, cy, source, sx, sy, sw, sh, SRCCOPY) ||
            !BitBlt(targetCopy, 0, 0, cx, cy, target, x, y, SRCCOPY))
            return FALSE;
    }
    // Pending GDI drawing must reach the section memory before its pixels are read.
    GdiFlush();
    if (!CompositeAlphaBitmaps(s, sourceLayout != 0, d, targetLayout != 0, r))
        return FALSE;
    // s is no longer selected, so sourceCopy can hold the composited result for the final copy.
    Selected result(sourceCopy, r);
    // For a mirrored target, NOMIRRORBITMAP stops GDI from mirroring the result a second time on
    // the way back.
    return BitBlt(target, x, y, cx, cy, sourceCopy, 0, 0, targetLayout ? (SRCCOPY | NOMIRRORBITMAP) : SRCCOPY);
}

// Uses the system TransparentBlt only on Windows 2000 or later when its entry point was found;
// otherwise falls back to the mask method.
BOOL CXTPImageManager::TransparentBlt(HDC target, LPCRECT targetRect, HDC source, LPCRECT sourceRect, UINT key)
{
    if (!target || !source || !targetRect || !sourceRect)
        return FALSE;
    const int cx = targetRect->right - targetRect->left;
    const int cy = targetRect->bottom - targetRect->top;
    const int sw = sourceRect->right - sourceRect->left;
    const int sh = sourceRect->bottom - sourceRect->top;
    PFNXTPTRANSPARENTBLT blt = DrawHelpers()->m_pfnTransparentBlt;
    if (blt && IsWin2000OrLaterTest(OsVersion()))
        return blt(target, targetRect->left, targetRect->top, cx, cy, source, sourceRect->left, sourceRect->top, sw,
                   sh, key);
    return MaskedTransparentBlt(target, targetRect->left, targetRect->top, cx, cy, source, sourceRect->left,
                                sourceRect->top, sw, sh, key);
}

// Draws with an AND/OR pair: the mask clears the target wherever the source is not the key, then
// the copy, with its key pixels made black, is ORed in.
BOOL MaskedTransparentBlt(HDC target, int x, int y, int cx, int cy, HDC source, int sx, int sy, int sw, int sh,
                          UINT key)
{
    if (!target || !source || sw <= 0 || sh <= 0)
        return FALSE;
    // Mono-to-colour blits take these colours, so the mask's 1 bits become white and its 0 bits
    // black when ANDed onto the target; both colours are restored after the block.
    const COLORREF oldBack = SetBkColor(target, RGB(255, 255, 255));
    const COLORREF oldText = SetTextColor(target, RGB(0, 0, 0));
    BOOL result = FALSE;
    {
        MemoryDC copyDC(target);
        MemoryDC maskDC(target);
        OwnedBitmap copy(CreateCompatibleBitmap(target, sw, sh));
        OwnedBitmap mask(CreateBitmap(sw, sh, 1, 1, nullptr));
        if (copyDC && maskDC && copy && mask) {
            Selected copySelected(copyDC, copy);
            Selected maskSelected(maskDC, mask);
            result = BitBlt(copyDC, 0, 0, sw, sh, source, sx, sy, SRCCOPY);
            // The key colour is the copy's background: key pixels become 1 in the mask.
            SetBkColor(copyDC, key);
            result = result && BitBlt(maskDC, 0, 0, sw, sh, copyDC, 0, 0, SRCCOPY);
            // A black key already leaves key pixels black in the copy, so this pass is skipped.
            if (result && key != RGB(0, 0, 0)) {
                // Key pixels of the copy go black so that OR-ing it leaves the target there.
                SetBkColor(copyDC, RGB(0, 0, 0));
                SetTextColor(copyDC, RGB(255, 255, 255));
                result = BitBlt(copyDC, 0, 0, sw, sh, maskDC, 0, 0, SRCAND);
            }
            if (result) {
                // Equal sizes use BitBlt; otherwise both passes are stretched from sw by sh to cx
                // by cy.
                if (cx == sw && cy == sh)
                    result = BitBlt(target, x, y, cx, cy, maskDC, 0, 0, SRCAND) &&
                             BitBlt(target, x, y, cx, cy, copyDC, 0, 0, SRCPAINT);
                else
                    result = StretchBlt(target, x, y, cx, cy, maskDC, 0, 0, sw, sh, SRCAND) &&
                             StretchBlt(target, x, y, cx, cy, copyDC, 0, 0, sw, sh, SRCPAINT);
            }
        }
    }
    SetBkColor(target, oldBack);
    SetTextColor(target, oldText);
    return result;
}

// When sw and sh are both zero the source takes the target size, e.g. cx 16, cy 16 gives a 16 by
// 16 source at sx, sy.
BOOL AlphaBlendBitmap(HDC target, HBITMAP bitmap, int x, int y, int cx, int cy, int sx, int sy, int sw, int sh)
{
    if (!target || !bitmap)
        return FALSE;
    if (sw == 0 && sh == 0) {
        sw = cx;
        sh = cy;
    }
    // A screen-compatible memory context holds the bitmap, which cannot stay selected elsewhere
    // during the blend.
    MemoryDC dc(nullptr);
    if (!dc)
        return FALSE;
    Selected selected(dc, bitmap);
    const RECT targetRect = {x, y, x + cx, y + cy};
    const RECT sourceRect = {sx, sy, sx + sw, sy + sh};
    return GetGlobalImageManager()->AlphaBlend(target, &targetRect, dc, &sourceRect);
}

// A negative cx draws the icon mirrored, ending at x: x 100 with cx -16 gives left 84 and width
// 16.
BOOL DrawIconAlphaBlended(HDC target, int x, int y, int cx, int cy, HICON icon)
{
    const bool mirrored = cx < 0;
    const int width = std::abs(cx);
    if (!target || !icon || width == 0 || cy <= 0)
        return FALSE;
    const int left = mirrored ? x + cx : x;
    void* bits = nullptr;
    OwnedBitmap dib(CreateAlphaDibSection(nullptr, width, cy, &bits));
    MemoryDC dc(nullptr);
    if (!dib || !dc)
        return FALSE;
    // Every pixel starts as a marker value so that afterwards the code can tell which pixels
    // DrawIconEx did not touch.
    auto* pixels = static_cast<DWORD*>(bits);
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(cy);
    for (size_t i = 0; i < count; ++i)
        pixels[i] = 0x00FF00FF;
    Selected selected(dc, dib);
    DrawIconEx(dc, 0, 0, icon, width, cy, 0, nullptr, DI_NORMAL);
    GdiFlush();
    // Drawn right to left: each row is turned round here rather than asking DrawIconEx for a
    // negative width, which it does not honour everywhere.
    if (mirrored)
        for (int row = 0; row < cy; ++row) {
            // Rows are width pixels apart with no padding, since each pixel is one 32-bit DWORD.
            DWORD* line = pixels + static_cast<size_t>(row) * width;
            for (int i = 0, j = width - 1; i < j; ++i, --j)
                std::swap(line[i], line[j]);
        }
    // What the icon left untouched is transparent; everything it drew is opaque.
    for (size_t i = 0; i < count; ++i)
        pixels[i] = pixels[i] == 0x00FF00FF ? 0 : (pixels[i] | 0xFF000000);
    // Untouched pixels become 0 in all channels and drawn ones get alpha 255, which is valid
    // premultiplied colour for the blend.
    const RECT targetRect = {left, y, left + width, y + cy};
    const RECT sourceRect = {0, 0, width, cy};
    return GetGlobalImageManager()->AlphaBlend(target, &targetRect, dc, &sourceRect);
}

// Returns CLR_INVALID for a null handle or one GetObjectW cannot describe, before any context is
// built.
COLORREF GetBitmapPixel(HBITMAP bitmap, int x, int y)
{
    BITMAP description = {};
    if (!bitmap || !GetObjectW(bitmap, sizeof(description), &description))
        return CLR_INVALID;
    CXTPCompatibleDC dc(nullptr, bitmap);
    return dc.GetPixel(x, y);
}

// Returns a new bitmap that the caller must delete, or null when the path is null, OLE cannot load
// it, or drawing fails.
HBITMAP LoadOlePictureAsBitmap(const wchar_t* path)
{
    if (!path)
        return nullptr;
    IPicture* picture = nullptr;
    if (FAILED(OleLoadPicturePath(const_cast<LPOLESTR>(path), nullptr, 0, 0, IID_IPicture,
                                  reinterpret_cast<void**>(&picture))) ||
        !picture)
        return nullptr;
    OLE_XSIZE_HIMETRIC hmWidth = 0;
    OLE_YSIZE_HIMETRIC hmHeight = 0;
    picture->get_Width(&hmWidth);
    picture->get_Height(&hmHeight);
    HBITMAP result = nullptr;
    HDC screen = GetDC(nullptr);
    // HIMETRIC units are 0.01 mm, so 2540 of them make an inch: 2540 units at 96 DPI give 96
    // pixels.
    const int width = MulDiv(hmWidth, GetDeviceCaps(screen, LOGPIXELSX), 2540);
    const int height = MulDiv(hmHeight, GetDeviceCaps(screen, LOGPIXELSY), 2540);
    ReleaseDC(nullptr, screen);
    HBITMAP dib = CreateAlphaDibSection(nullptr, width, height);
    if (dib) {
        MemoryDC dc(nullptr);
        bool drawn = false;
        if (dc) {
            Selected selected(dc, dib);
            const RECT all = {0, 0, width, height};
            // The button-face fill shows through wherever the picture leaves pixels unpainted.
            FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
            // HIMETRIC runs upwards: start at the last unit of the bottom with a negative height
            // to draw upright (a section exists, so hmHeight is at least 1).
            drawn = SUCCEEDED(picture->Render(dc, 0, 0, width, height, 0, hmHeight - 1, hmWidth, -hmHeight, nullptr));
        }
        // Ownership of the section passes to the caller only when Render succeeded; in every other
        // case it is deleted here.
        if (drawn)
            result = dib;
        else
            DeleteObject(dib);
    }
    // The picture is released on every path that loaded it, whether or not a bitmap is returned.
    picture->Release();
    return result;
}
