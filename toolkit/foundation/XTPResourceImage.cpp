// Skin images and the style text.

#include "toolkit/foundation/XTPResourceImage.h"

#include "framework/window/Dc.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPEventSource.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPLockGuard.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>

namespace {

// A per-pixel alpha source blended at full constant alpha through the global image manager, so that
// skin images keep its fallbacks (no usable msimg32, old systems) and its right-to-left rule.
BOOL AlphaBlendPixels(HDC dst, const CRect& d, HDC src, const CRect& s)
{
    CXTPImageManager* manager = GetGlobalImageManager();
    // Without a global image manager nothing is drawn and FALSE is returned.
    return manager ? manager->AlphaBlend(dst, &d, src, &s) : FALSE;
}

BOOL CALLBACK FirstStyleText(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param)
{
    *reinterpret_cast<HRSRC*>(param) = ::FindResourceW(module, name, type);
    // Returning FALSE stops the enumeration after the first TEXTFILE name, so param ends up
    // holding that resource's handle.
    return FALSE;    // the first name only
}

HBITMAP CreateDib32(int width, int height, DWORD** bits)
{
    void* pixels = nullptr;
    // bits receives the section's pixel pointer.
    HBITMAP bitmap = CreateAlphaDibSection(nullptr, width, height, &pixels);
    *bits = static_cast<DWORD*>(pixels);
    return bitmap;
}

} // namespace

// ---- the image --------------------------------------------------------------------------------------

CXTPResourceImage::CXTPResourceImage(CXTPResourceImages* images) : m_pImages(images) {}

CXTPResourceImage::~CXTPResourceImage() { FreePixels(); }

void CXTPResourceImage::FreePixels()
{
    std::free(m_pBits);
    m_pBits = nullptr;
}

BOOL CXTPResourceImage::LoadImage(HMODULE module, LPCWSTR name)
{
    // Flags and pixels are reset first, so a failed load leaves an image with null m_pBits, which
    // every draw returns on.
    m_bAlpha = m_bPremultiplied = m_bMirrored = FALSE;
    FreePixels();
    if (!module)
        return FALSE;
    BOOL alpha = FALSE;
    // The loader reports whether the bitmap has alpha, and this decides which path ReadPixels
    // takes.
    HBITMAP bitmap = LoadResourceBitmapFromModule(module, name, &alpha);
    if (!bitmap)
        return FALSE;
    return SetBitmap(bitmap, alpha);
}

BOOL CXTPResourceImage::SetBitmap(HBITMAP bitmap, BOOL alpha)
{
    // The bitmap is deleted on every path, so the caller hands it over whether or not this
    // succeeds.
    m_bAlpha = alpha;
    m_bMirrored = m_bPremultiplied = FALSE;
    BITMAP info{};
    if (!::GetObjectW(bitmap, sizeof(info), &info)) {
        ::DeleteObject(bitmap);
        return FALSE;
    }
    m_nWidth = info.bmWidth;
    // The row count is taken as positive whichever way the bitmap stores its rows; a bmHeight of
    // -40 gives 40.
    m_nHeight = std::abs(info.bmHeight);
    const BOOL read = ReadPixels(bitmap);
    ::DeleteObject(bitmap);
    return read;
}

BOOL CXTPResourceImage::ReadPixels(HBITMAP bitmap)
{
    FreePixels();
    if (m_nWidth <= 0 || m_nHeight <= 0)
        return FALSE;
    // Each pixel is a four-byte DWORD; 20x40 gives 800 pixels, or 3200 bytes.
    const size_t count = static_cast<size_t>(m_nWidth) * m_nHeight;
    HDC screen = ::GetDC(nullptr);
    BOOL ok = FALSE;
    if (m_bAlpha) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        // The first GetDIBits call, with no buffer, only fills in the header. Only 32-bit bitmaps
        // take this path; any other depth fails here.
        if (::GetDIBits(screen, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS) && info.bmiHeader.biBitCount == 32) {
            info.bmiHeader.biHeight = m_nHeight;    // bottom-up, as the rows are kept
            info.bmiHeader.biCompression = BI_RGB;
            m_pBits = static_cast<DWORD*>(std::malloc(count * 4));
            // Succeeds only when all m_nHeight rows were copied.
            ok = m_pBits && ::GetDIBits(screen, bitmap, 0, m_nHeight, m_pBits, &info, DIB_RGB_COLORS) == m_nHeight;
        }
    } else {
        DWORD* bits = nullptr;
        // Without alpha, the bitmap is drawn into a 32-bit section of the same size, so the kept
        // pixels share the alpha path's DWORD layout.
        HBITMAP dib = CreateDib32(m_nWidth, m_nHeight, &bits);
        if (dib && bits) {
            HDC memory = ::CreateCompatibleDC(screen);
            HGDIOBJ old = ::SelectObject(memory, dib);
            ok = ::DrawStateW(memory, nullptr, nullptr, reinterpret_cast<LPARAM>(bitmap), 0, 0, 0, m_nWidth,
                              m_nHeight, DST_BITMAP);
            ::GdiFlush();
            ::SelectObject(memory, old);
            ::DeleteDC(memory);
            // After GdiFlush has finished the drawing, the section's pixels are copied into a
            // buffer of the image's own, which outlives the section deleted below.
            if (ok) {
                m_pBits = static_cast<DWORD*>(std::malloc(count * 4));
                ok = m_pBits != nullptr;
                if (ok)
                    std::memcpy(m_pBits, bits, count * 4);
            }
        }
        if (dib)
            ::DeleteObject(dib);
    }
    ::ReleaseDC(nullptr, screen);
    // Any failure leaves no pixels rather than a partly filled buffer.
    if (!ok)
        FreePixels();
    return ok;
}

void CXTPResourceImage::Premultiply()
{
    // Runs at most once per image and only on alpha images.
    if (m_bPremultiplied || !m_bAlpha || !m_pBits)
        return;
    const size_t count = static_cast<size_t>(m_nWidth) * m_nHeight;
    for (size_t i = 0; i < count; ++i) {
        const DWORD p = m_pBits[i];
        const DWORD a = p >> 24;
        // Each channel is scaled by alpha/255 with truncation; 0x80FF0000 (alpha 128, red 255)
        // becomes 0x80800000.
        const DWORD r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
        m_pBits[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    m_bPremultiplied = TRUE;
}

void CXTPResourceImage::Mirror()
{
    if (!m_pBits)
        return;
    const size_t width = static_cast<size_t>(m_nWidth);
    auto* mirrored = static_cast<DWORD*>(std::malloc(width * m_nHeight * 4));
    // If the allocation fails, pixels and flag are left unchanged.
    if (!mirrored)
        return;    // kept as it is: the flag still tells which way the rows run
    for (int y = 0; y < m_nHeight; ++y)
        std::reverse_copy(m_pBits + y * width, m_pBits + (y + 1) * width, mirrored + y * width);
    std::free(m_pBits);
    m_pBits = mirrored;
    // Toggles, so mirroring twice restores the first orientation and clears the flag.
    m_bMirrored = !m_bMirrored;
}

CRect CXTPResourceImage::GetStateRect(int state, int count) const
{
    if (count <= 0)
        return CRect(0, 0, 0, 0);
    // States are stacked vertically in equal heights. Height 90 with count 3 gives h 30, and state
    // 1 covers rows 30 to 60. Rows left over by the division belong to no state.
    const int h = m_nHeight / count;
    return CRect(0, state * h, m_nWidth, (state + 1) * h);
}

BOOL CXTPResourceImage::DrawPart(CDC* dc, const CRect& dst, CDC* srcDC, const CRect& src)
{
    // An empty piece counts as drawn, so the nine-grid can pass zero-sized pieces.
    if (dst.IsRectEmpty() || src.IsRectEmpty())
        return TRUE;
    // Alpha images are blended through the image manager. Opaque ones are copied when the sizes
    // match and stretched otherwise.
    if (m_bAlpha)
        return AlphaBlendPixels(dc->GetSafeHdc(), dst, srcDC->GetSafeHdc(), src);
    if (dst.Width() == src.Width() && dst.Height() == src.Height())
        return ::BitBlt(dc->GetSafeHdc(), dst.left, dst.top, dst.Width(), dst.Height(), srcDC->GetSafeHdc(), src.left,
                        src.top, SRCCOPY);
    return ::StretchBlt(dc->GetSafeHdc(), dst.left, dst.top, dst.Width(), dst.Height(), srcDC->GetSafeHdc(), src.left,
                        src.top, src.Width(), src.Height(), SRCCOPY);
}

void CXTPResourceImage::DrawImage(CDC* dc, const CRect& dst, const CRect& srcIn, const CRect& marginsIn)
{
    if (!m_pBits || !m_pImages || !dc)
        return;
    CRect margins = marginsIn;
    // Vertical margins taller than the source leave nothing to draw.
    if (margins.top + margins.bottom > srcIn.Height())
        return;
    // The store's lock guards the shared surface and memory context, which every image of the
    // store draws through.
    CXTPLockGuard lock(*m_pImages->GetLock());
    // A dimension drawn at its source size needs no split in that direction.
    if (dst.Width() == srcIn.Width())
        margins.left = margins.right = 0;
    if (dst.Height() == srcIn.Height())
        margins.top = margins.bottom = 0;
    // The mode stays on the caller's context: the skin parts drawn one after another all stretch
    // in it, and none of them asks for another.
    ::SetStretchBltMode(dc->GetSafeHdc(), COLORONCOLOR);
    const BOOL mirrored = IsDCMirrored(dc);
    if (dst.IsRectEmpty())
        return;
    // On a mirrored context, an alpha image allowed to mirror is flipped to match. m_bMirrored
    // remembers the current orientation, so it is flipped again only when the context's direction
    // changes.
    if (m_bAlpha && m_bMayMirror && m_bMirrored != mirrored)
        Mirror();
    CXTPResourceImages::CBitmapDC& memory = m_pImages->m_dc;
    // Nothing is drawn for images larger than the shared surface, for a store whose surface or
    // context is missing, or for a source outside the image's rows.
    if (m_nWidth > CXTPResourceImages::kSharedSize || m_nHeight > CXTPResourceImages::kSharedSize || !memory.m_hDC ||
        !m_pImages->m_pSharedBits || srcIn.top < 0 || srcIn.bottom > m_nHeight)
        return;
    // The source rows go to the top of the shared surface, so the source moved to top 0 addresses
    // them there.
    const int rows = srcIn.Height();
    const int size = CXTPResourceImages::kSharedSize;
    for (int r = 0; r < rows; ++r) {
        // m_pBits runs bottom-up, so source row srcIn.top + r sits at index m_nHeight - 1 -
        // (srcIn.top + r). For height 30, top 10 and r 0 that is index 19. The shared surface's
        // row size - 1 - r is its r-th row from the top.
        const DWORD* from = m_pBits + static_cast<size_t>(m_nHeight - 1 - (srcIn.top + r)) * m_nWidth;
        DWORD* to = m_pImages->m_pSharedBits + static_cast<size_t>(size - 1 - r) * size;
        std::memcpy(to, from, static_cast<size_t>(m_nWidth) * 4);
    }
    // SelectBitmap remembers the context's original bitmap, so the call with null at the end
    // restores it.
    memory.SelectBitmap(m_pImages->m_hSharedDib);
    CDC source;
    source.Attach(memory.m_hDC);
    // Keeps the source columns but starts at row 0, where the rows were just copied.
    const CRect src(srcIn.left, 0, srcIn.right, rows);

    // Destination margins.
    int top = margins.top, bottom = margins.bottom, left = margins.left, right = margins.right;
    const int dstW = dst.Width(), dstH = dst.Height();
    // When the vertical margins exceed the destination or fill the whole source, the destination
    // height is split in their proportion. Margins 4 and 6 on a height of 5 give top MulDiv(5, 4,
    // 10) = 2 and bottom 3. Bottom then becomes 4, because its parity differs from that of the
    // source bottom margin of 6.
    if (margins.top + margins.bottom > 0 &&
        (margins.top + margins.bottom >= dstH || margins.top + margins.bottom == src.Height())) {
        top = ::MulDiv(dstH, margins.top, margins.top + margins.bottom);
        bottom = dstH - top;
        if (bottom > 0 && (bottom % 2) != (margins.bottom % 2))
            bottom += 1;
    }
    // Horizontal margins split the same way, but with truncating division and no parity step.
    // Margins 2 and 3 on a width of 4 give left 8 / 5 = 1 and right 3.
    if (margins.left + margins.right > 0 &&
        (margins.left + margins.right >= dstW || margins.left + margins.right == src.Width())) {
        left = dstW * margins.left / (margins.left + margins.right);
        right = dstW - left;
    }

    // With all margins zero the source is drawn as one piece, stretched when the sizes differ.
    if (margins.left == 0 && margins.top == 0 && margins.right == 0 && margins.bottom == 0) {
        DrawPart(dc, dst, &source, src);
    } else {
        const bool swap = mirrored && m_bAlpha;
        // Destination widths of the left and right columns (swapped on a mirrored context).
        const int dl = swap ? right : left, dr = swap ? left : right;
        const int sl = margins.left, sr = margins.right, st = margins.top, sb = margins.bottom;
        // Four edges per axis cut destination and source into three columns and three rows. The
        // corners keep their margin sizes while the middle pieces stretch.
        const int dx[4] = {dst.left, dst.left + dl, dst.right - dr, dst.right};
        const int dy[4] = {dst.top, dst.top + top, dst.bottom - bottom, dst.bottom};
        const int sx[4] = {src.left, src.left + sl, src.right - sr, src.right};
        const int sy[4] = {src.top, src.top + st, src.bottom - sb, src.bottom};
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                // When swapped, destination column col takes source column 2 - col, and dl and dr
                // are exchanged to match, so each piece keeps its own margin width.
                const int sc = swap ? 2 - col : col;    // the source piece drawn into this column
                const CRect d(dx[col], dy[row], dx[col + 1], dy[row + 1]);
                const CRect s(sx[sc], sy[row], sx[sc + 1], sy[row + 1]);
                DrawPart(dc, d, &source, s);
            }
        }
    }
    // The wrapper is detached so that destroying it leaves the store's context open for the next
    // image.
    source.Detach();
    memory.SelectBitmap(nullptr);
}

void CXTPResourceImage::DrawImageTransparent(CDC* dc, const CRect& dst, const CRect& src, const CRect& margins,
                                             COLORREF key)
{
    if (!m_pBits || src.Height() < margins.top + margins.bottom)
        return;
    // A key of -1, or an image with its own alpha, needs no keying and is drawn directly.
    if (key == static_cast<COLORREF>(-1) || m_bAlpha) {
        DrawImage(dc, dst, src, margins);
        return;
    }
    HDC target = dc->GetSafeHdc();
    HBITMAP bitmap = ::CreateCompatibleBitmap(target, dst.Width(), dst.Height());
    if (!bitmap)
        return;
    HDC memoryDC = ::CreateCompatibleDC(target);
    HGDIOBJ old = ::SelectObject(memoryDC, bitmap);
    CDC memory;
    memory.Attach(memoryDC);
    const CRect local(0, 0, dst.Width(), dst.Height());
    // Filling with the key colour first means every pixel the image leaves uncovered is keyed out
    // as well.
    memory.FillSolidRect(&local, key);
    DrawImage(&memory, local, src, margins);
    // Through the global image manager, for its fallback where msimg32 cannot key.
    if (CXTPImageManager* manager = GetGlobalImageManager())
        manager->TransparentBlt(target, &dst, memoryDC, &local, key);
    memory.Detach();
    ::SelectObject(memoryDC, old);
    ::DeleteDC(memoryDC);
    ::DeleteObject(bitmap);
}

void CXTPResourceImage::DrawImageAlphaKey(CDC* dc, const CRect& dst, const CRect& src, const CRect& margins,
                                          COLORREF key, UINT flags)
{
    // Without bit 1 in flags, the colour key goes through TransparentBlt instead of an alpha mask.
    if (!(flags & 1)) {
        DrawImageTransparent(dc, dst, src, margins, key);
        return;
    }
    if (m_bAlpha) {
        DrawImage(dc, dst, src, margins);
        return;
    }
    if (!m_pBits || dst.IsRectEmpty())
        return;
    DWORD* bits = nullptr;
    HBITMAP dib = CreateDib32(dst.Width(), dst.Height(), &bits);
    if (!dib || !bits) {
        if (dib)
            ::DeleteObject(dib);
        return;
    }
    const size_t count = static_cast<size_t>(dst.Width()) * dst.Height();
    // The key is built as a DIB pixel, with red in bits 16 to 23 and blue in the lowest byte; a
    // key of -1 becomes black.
    const DWORD keyPixel = key == static_cast<COLORREF>(-1)
                               ? 0
                               : (static_cast<DWORD>(GetRValue(key)) << 16) | (GetGValue(key) << 8) | GetBValue(key);
    // Pre-filled with the key, so pixels the image does not cover turn transparent below.
    std::fill_n(bits, count, keyPixel);
    HDC memoryDC = ::CreateCompatibleDC(dc->GetSafeHdc());
    HGDIOBJ old = ::SelectObject(memoryDC, dib);
    CDC memory;
    memory.Attach(memoryDC);
    const CRect local(0, 0, dst.Width(), dst.Height());
    DrawImage(&memory, local, src, margins);
    ::GdiFlush();
    // Key-coloured pixels become 0, fully transparent, and all others get alpha 255. With key
    // RGB(255,0,255), a drawn 0x00FF00FF becomes 0 and 0x00102030 becomes 0xFF102030.
    for (size_t i = 0; i < count; ++i)
        bits[i] = (bits[i] & 0x00FFFFFF) == keyPixel ? 0 : (bits[i] | 0xFF000000u);
    AlphaBlendPixels(dc->GetSafeHdc(), dst, memoryDC, local);
    memory.Detach();
    ::SelectObject(memoryDC, old);
    ::DeleteDC(memoryDC);
    ::DeleteObject(dib);
}

// ---- the store -------------------------------------------------------------------------------------

CXTPResourceImages::CBitmapDC::~CBitmapDC()
{
    // Restores the context's original bitmap before the context is deleted.
    SelectBitmap(nullptr);
    if (m_hDC)
        ::DeleteDC(m_hDC);
}

void CXTPResourceImages::CBitmapDC::SelectBitmap(HBITMAP bitmap)
{
    if (!m_hDC)
        return;
    if (bitmap) {
        HGDIOBJ old = ::SelectObject(m_hDC, bitmap);
        // Only the first selection's previous bitmap is kept, so several selections in a row still
        // restore the original.
        if (!m_hPrevious)
            m_hPrevious = static_cast<HBITMAP>(old);
    } else if (m_hPrevious) {
        ::SelectObject(m_hDC, m_hPrevious);
        m_hPrevious = nullptr;
    }
}

CXTPResourceImages* GetResourceImages()
{
    // Created on first use; the static Deleter deletes it at program exit.
    static CXTPResourceImages* images = new CXTPResourceImages();
    static struct Deleter {
        ~Deleter() { delete images; }
    } deleter;
    return images;
}

CXTPResourceImages::CXTPResourceImages()
{
    ::InitializeCriticalSection(&m_lock);
    m_cache.InitHashTable(199);
    void* bits = nullptr;
    // One shared 32-bit surface of kSharedSize by kSharedSize, into which DrawImage copies each
    // image's rows before drawing.
    m_hSharedDib = CreateAlphaDibSection(nullptr, kSharedSize, kSharedSize, &bits);
    m_pSharedBits = static_cast<DWORD*>(bits);
    m_dc.m_hDC = ::CreateCompatibleDC(nullptr);
    // Starts on the program's own module with no style name and without owning it, so LoadStyle
    // looks there for its default style or the first one.
    SetHandle(::GetModuleHandleW(nullptr), nullptr, FALSE);
}

CXTPResourceImages::~CXTPResourceImages()
{
    SetEventSource(nullptr);
    ClearCache();
    // The module is freed only when SetHandle was told the store owns it.
    if (m_bOwnsModule && m_hModule)
        ::FreeLibrary(m_hModule);
    m_dc.SelectBitmap(nullptr);
    if (m_hSharedDib)
        ::DeleteObject(m_hSharedDib);
    ::DeleteCriticalSection(&m_lock);
}

void CXTPResourceImages::SetHandle(HMODULE module, const wchar_t* styleName, BOOL owns)
{
    // The old module is freed only when it is owned and differs from the new one, so setting the
    // same module again keeps it loaded.
    if (m_bOwnsModule && m_hModule && m_hModule != module)
        ::FreeLibrary(m_hModule);
    m_strStyleName = styleName ? styleName : L"";
    // Dots become underscores, as GetImageResourceName also does for image names; "blue.ini" is
    // looked up as "blue_ini".
    m_strStyleName.Replace(L'.', L'_');
    m_bOwnsModule = owns;
    m_hModule = module;
    // The old text belongs to the old module, so it is dropped before LoadStyle finds the new one.
    m_pTextStart = m_pTextEnd = nullptr;
    LoadStyle();
}

void CXTPResourceImages::SetEventSource(CXTPEventSource* source)
{
    if (source == m_pEventSource)
        return;
    // The new source is referenced before the old one is released.
    if (source)
        source->InternalAddRef();
    if (CXTPEventSource* old = std::exchange(m_pEventSource, source))
        old->InternalRelease();
}

HRSRC CXTPResourceImages::FindStyleTextResource(HMODULE module)
{
    HRSRC found = nullptr;
    ::EnumResourceNamesW(module, L"TEXTFILE", FirstStyleText, reinterpret_cast<LONG_PTR>(&found));
    return found;
}

BOOL CXTPResourceImages::LoadStyle()
{
    // Cached images came from the old module and style, so all of them are released.
    ClearCache();
    m_pTextStart = m_pTextEnd = nullptr;
    // Without a module nothing is looked up: a null module would search the program's own file.
    HRSRC resource = nullptr;
    if (m_hModule) {
        // A named style is looked up only by that name. Without a name, the default name is tried
        // and then the module's first TEXTFILE resource.
        if (!m_strStyleName.IsEmpty()) {
            resource = ::FindResourceW(m_hModule, m_strStyleName, L"TEXTFILE");
        } else {
            resource = ::FindResourceW(m_hModule, L"OFFICE2007BLUE_INI", L"TEXTFILE");
            if (resource)
                m_strStyleName = L"OFFICE2007BLUE_INI";
        }
        if (!resource && m_strStyleName.IsEmpty())
            resource = FindStyleTextResource(m_hModule);
    }
    if (resource) {
        HGLOBAL global = ::LoadResource(m_hModule, resource);
        const char* text = global ? static_cast<const char*>(::LockResource(global)) : nullptr;
        if (text) {
            m_pTextStart = text;
            // The text is read in place from the resource and is not copied. Its end comes from
            // SizeofResource, and it stays readable while the module is loaded.
            m_pTextEnd = text + ::SizeofResource(m_hModule, resource);
        }
    }
    // Fired whether or not a text was found: the listeners must drop what they read from the
    // previous style either way. The premultiply flag is not yet read when they hear it.
    if (m_pEventSource)
        m_pEventSource->Fire(kStyleChangedEvent, 0, 0, 0);
    // An absent key reads as 0, so images are premultiplied only when the style asks for it.
    m_bPremultiply = GetInt(L"Global", L"PremultiplyImages", 0) != 0;
    return m_pTextStart != nullptr;
}

BOOL CXTPResourceImages::ReadLine(CString& line, const char*& cursor, const char* end)
{
    if (!cursor)
        return FALSE;
    // A line ends at a carriage return, and a newline directly after it is skipped; the bytes are
    // widened through CString's conversion.
    const char* cr = static_cast<const char*>(std::memchr(cursor, '\r', static_cast<size_t>(end - cursor)));
    if (!cr)
        return FALSE;
    line = CString(std::string(cursor, cr).c_str());
    cursor = cr + 1;
    if (cursor < end && *cursor == '\n')
        ++cursor;
    return TRUE;
}

CString CXTPResourceImages::GetValue(const wchar_t* section, const wchar_t* key) const
{
    if (!m_pTextStart || !section || !key)
        return CString();
    // Section, key and every line are upper-cased, so the lookup ignores case.
    CString wantedSection(section), wantedKey(key);
    wantedSection.MakeUpper();
    wantedKey.MakeUpper();
    const char* cursor = m_pTextStart;
    bool inSection = false;
    CString line;
    while (ReadLine(line, cursor, m_pTextEnd)) {
        line.MakeUpper();
        line.TrimLeft(L" \t");
        // A line starting with ';' is a comment, and anything after a ';' within a line is
        // dropped.
        if (line.IsEmpty() || line[0] == L';')
            continue;
        const int comment = line.Find(L';');
        if (comment >= 0)
            line = line.Left(comment);
        line.TrimRight(L" \t");
        if (line.IsEmpty())
            continue;
        if (line[0] == L'[') {
            // The first section header after the wanted section ends the search.
            if (inSection)
                return CString();    // the wanted section ended without the key
            // The name is whatever lies between the first and last characters, so "[GLOBAL]" gives
            // GLOBAL.
            inSection = line.Mid(1, line.GetLength() - 2) == wantedSection;
            continue;
        }
        if (!inSection)
            continue;
        const int equals = line.Find(L'=');
        // A line with no '=', or with '=' in the first column, holds no key.
        if (equals < 1)
            continue;
        CString name = line.Left(equals);
        name.TrimRight(L" \t");
        // The first matching key of the section wins, and its value comes back upper-cased like
        // the rest of the line.
        if (name != wantedKey)
            continue;
        CString value = line.Mid(equals + 1);
        value.Trim(L" \t");
        return value;
    }
    return CString();
}

COLORREF CXTPResourceImages::GetColor(const wchar_t* section, const wchar_t* key, COLORREF defaultColor) const
{
    const CString value = GetValue(section, key);
    if (value.IsEmpty())
        return defaultColor;
    int r = 0, g = 0, b = 0;
    // Reads three space-separated integers, with missing ones left 0. Each is masked to its low
    // byte, so 256 reads as 0.
    std::swscanf(value, L"%i %i %i", &r, &g, &b);
    return RGB(r & 0xFF, g & 0xFF, b & 0xFF);
}

CRect CXTPResourceImages::GetRect(const wchar_t* section, const wchar_t* key, const CRect& defaultRect) const
{
    const CString value = GetValue(section, key);
    if (value.IsEmpty())
        return defaultRect;
    int l = 0, t = 0, r = 0, b = 0;
    // Reads four integers in left, top, right, bottom order; missing ones stay 0.
    std::swscanf(value, L"%i %i %i %i", &l, &t, &r, &b);
    return CRect(l, t, r, b);
}

int CXTPResourceImages::GetInt(const wchar_t* section, const wchar_t* key, int defaultValue) const
{
    const CString value = GetValue(section, key);
    if (value.IsEmpty())
        return defaultValue;
    // Parsed as decimal; text that does not start with a number gives 0.
    return static_cast<int>(std::wcstol(value, nullptr, 10));
}

CString CXTPResourceImages::GetImageResourceName(const wchar_t* imageName) const
{
    // The style's Images section can map a name to another resource name. Otherwise the name
    // itself is used, with dots and backslashes turned into underscores.
    CString name = GetValue(L"Images", imageName);
    if (name.IsEmpty())
        name = imageName;
    name.Replace(L'.', L'_');
    name.Replace(L'\\', L'_');
    return name;
}

CXTPResourceImage* CXTPResourceImages::LoadImage(const wchar_t* imageName)
{
    auto* image = new CXTPResourceImage(this);
    // A failed load is deleted here and reported as null.
    if (!image->LoadImage(m_hModule, GetImageResourceName(imageName))) {
        delete image;
        return nullptr;
    }
    return image;
}

CXTPResourceImage* CXTPResourceImages::GetImage(const wchar_t* imageName)
{
    CXTPLockGuard lock(m_lock);
    if (!m_hModule || !imageName || !*imageName)
        return nullptr;
    void* cached = nullptr;
    // A null cached for a name that failed to load is returned as such, so the image is not tried
    // again until the cache is cleared.
    if (m_cache.Lookup(imageName, cached))
        return static_cast<CXTPResourceImage*>(cached);
    CXTPResourceImage* image = LoadImage(imageName);
    // Premultiplied once, before the image is shared through the cache.
    if (image && m_bPremultiply)
        image->Premultiply();
    m_cache.SetAt(imageName, image);
    return image;
}

void CXTPResourceImages::ClearCache()
{
    CXTPLockGuard lock(m_lock);
    POSITION pos = m_cache.GetStartPosition();
    while (pos) {
        CString name;
        void* value = nullptr;
        m_cache.GetNextAssoc(pos, name, value);
        // Null entries left by failed loads are skipped, and each image is released through its
        // reference count rather than deleted.
        if (value)
            static_cast<CXTPResourceImage*>(value)->InternalRelease();
    }
    m_cache.RemoveAll();
}
