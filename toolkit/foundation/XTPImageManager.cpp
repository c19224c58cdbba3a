#include "toolkit/foundation/XTPImageManager.h"

#include "framework/Archive.h"
#include "framework/Exception.h"
#include "framework/File.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "toolkit/foundation/XTPPropExchangeArchive.h"
#include "toolkit/foundation/XTPGraphicBitmapPng.h"
#include "toolkit/foundation/XTPModuleHandle.h"
#include "toolkit/foundation/XTPOsVersion.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr long long kMaxSide = CXTPGraphicBitmapPng::kMaxSide;
constexpr unsigned long long kMaxPixelBytes = CXTPGraphicBitmapPng::kMaxPixelBytes;

std::atomic<DWORD> g_comCtlVersionOverride{0};

HBITMAP DibFromPixels(int width, int height, const BYTE* pixels, BYTE** bits)
{
    void* target = nullptr;
    HBITMAP dib = CreateAlphaDibSection(nullptr, width, height, &target);
    if (!dib)
        return nullptr;
    std::memcpy(target, pixels, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (bits)
        *bits = static_cast<BYTE*>(target);
    return dib;
}

struct ResourceBytes {
    const BYTE* data = nullptr;
    size_t size = 0;
};

ResourceBytes FindResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    ResourceBytes result;
    HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return result;
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data)
        return result;
    result.data = static_cast<const BYTE*>(data);
    result.size = SizeofResource(module, found);
    return result;
}

bool ReadWholeFile(const wchar_t* path, std::vector<BYTE>& bytes, ULONGLONG cap)
{
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    try {
        const ULONGLONG length = file.GetLength();
        if (length > cap)
            return false;
        bytes.resize(static_cast<size_t>(length));
        return bytes.empty() || file.Read(bytes.data(), static_cast<UINT>(bytes.size())) == bytes.size();
    } catch (const CException&) {
        return false;
    }
}

bool ReadFilePrefix(const wchar_t* path, BYTE* buffer, UINT count)
{
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    try {
        return file.Read(buffer, count) == count;
    } catch (const CException&) {
        return false;
    }
}

bool StartsWithPng(const void* data, size_t size)
{
    static const BYTE signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return data && size >= 8 && std::memcmp(data, signature, 8) == 0;
}

SIZE BitmapSizeOf(HBITMAP bitmap)
{
    BITMAP description = {};
    if (!bitmap || !GetObjectW(bitmap, sizeof(description), &description))
        return SIZE{0, 0};
    return SIZE{description.bmWidth, description.bmHeight};
}

template <typename T> T ReadLE(const BYTE* at)
{
    T value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

// The byte of a 32-bit pixel that a colour mask selects (0 is the lowest), or -1 when the mask is
// not one whole byte.
int MaskByte(DWORD mask)
{
    for (int i = 0; i < 4; ++i) {
        if (mask == 0xFFu << (8 * i))
            return i;
    }
    return -1;
}

// BI_ALPHABITFIELDS: masks for red, green, blue and alpha follow a 40-byte header.
constexpr DWORD kBiAlphaBitfields = 6;

} // namespace

HBITMAP CreateAlphaDibFromBmp32(const void* data, size_t headerBytes, const void* pixelData, size_t pixelBytes)
{
    const BYTE* info = static_cast<const BYTE*>(data);
    if (!info || !pixelData || headerBytes < sizeof(BITMAPINFOHEADER))
        return nullptr;
    // Every later header (52, 56, 108 and 124 bytes: masks, colour space, rendering intent) begins
    // with the 40-byte one and adds nothing a 32-bit picture needs beyond its masks.
    const DWORD size = ReadLE<DWORD>(info);
    if ((size != 40 && size != 52 && size != 56 && size != 108 && size != 124) || size > headerBytes)
        return nullptr;
    const long long width = ReadLE<LONG>(info + 4);
    const long long rawHeight = ReadLE<LONG>(info + 8);
    const DWORD compression = ReadLE<DWORD>(info + 16);
    // A negative height means the rows are stored top-down.
    const bool topDown = rawHeight < 0;
    const long long height = topDown ? -rawHeight : rawHeight;
    if (ReadLE<WORD>(info + 12) != 1 || ReadLE<WORD>(info + 14) != 32 || width <= 0 || height <= 0 ||
        width > kMaxSide || height > kMaxSide)
        return nullptr;
    // Blue, green, red, alpha: the byte of the stored pixel each comes from.
    int from[4] = {0, 1, 2, 3};
    if (compression == BI_BITFIELDS || compression == kBiAlphaBitfields) {
        // The masks sit at the same place either way: inside a longer header, or right after a
        // 40-byte one (then headerBytes must reach past them).
        const bool hasAlphaMask = size >= 56 || compression == kBiAlphaBitfields;
        if (headerBytes < 40 + (hasAlphaMask ? 16u : 12u))
            return nullptr;
        from[2] = MaskByte(ReadLE<DWORD>(info + 40));
        from[1] = MaskByte(ReadLE<DWORD>(info + 44));
        from[0] = MaskByte(ReadLE<DWORD>(info + 48));
        const DWORD alphaMask = hasAlphaMask ? ReadLE<DWORD>(info + 52) : 0;
        // Without an alpha mask the byte the colours leave is the alpha, as in a 40-byte file.
        from[3] = alphaMask ? MaskByte(alphaMask) : 6 - from[0] - from[1] - from[2];
        const bool distinct = from[0] != from[1] && from[0] != from[2] && from[1] != from[2] &&
                              from[3] != from[0] && from[3] != from[1] && from[3] != from[2];
        if (from[0] < 0 || from[1] < 0 || from[2] < 0 || from[3] < 0 || from[3] > 3 || !distinct)
            return nullptr;
    } else if (compression != BI_RGB) {
        return nullptr;
    }
    const unsigned long long rowBytes = static_cast<unsigned long long>(width) * 4;
    const unsigned long long allBytes = rowBytes * static_cast<unsigned long long>(height);
    if (allBytes > kMaxPixelBytes || allBytes > pixelBytes)
        return nullptr;
    const BYTE* source = static_cast<const BYTE*>(pixelData);
    const bool plain = !topDown && from[0] == 0 && from[1] == 1 && from[2] == 2 && from[3] == 3;
    if (plain)
        return DibFromPixels(static_cast<int>(width), static_cast<int>(height), source, nullptr);
    // Alpha DIBs are bottom-up with blue, green, red, alpha bytes: rows and bytes are put in place.
    std::vector<BYTE> pixels(static_cast<size_t>(allBytes));
    for (long long row = 0; row < height; ++row) {
        const BYTE* in = source + static_cast<size_t>((topDown ? height - 1 - row : row) * rowBytes);
        BYTE* out = pixels.data() + static_cast<size_t>(row * rowBytes);
        for (long long x = 0; x < width; ++x, in += 4, out += 4) {
            for (int c = 0; c < 4; ++c)
                out[c] = in[from[c]];
        }
    }
    return DibFromPixels(static_cast<int>(width), static_cast<int>(height), pixels.data(), nullptr);
}

HBITMAP CreateAlphaDibSection(HDC dc, int width, int height, void** bits)
{
    if (bits)
        *bits = nullptr;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // positive: bottom-up rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    HDC screen = dc ? nullptr : GetDC(nullptr);
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc ? dc : screen, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (screen)
        ReleaseDC(nullptr, screen);
    if (!bitmap || !pixels) {
        if (bitmap)
            DeleteObject(bitmap);
        return nullptr;
    }
    std::memset(pixels, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (bits)
        *bits = pixels;
    return bitmap;
}

BOOL IsSameBitmapFormat(const BITMAP& first, const BITMAP& second)
{
    return first.bmWidth == second.bmWidth && first.bmHeight == second.bmHeight &&
           first.bmPlanes == second.bmPlanes && first.bmBitsPixel == second.bmBitsPixel;
}

BOOL GetBitmap32Bits(HDC dc, HBITMAP bitmap, XTP_BITMAP32_HEADER& header, std::unique_ptr<BYTE[]>& pixels, UINT& size)
{
    pixels.reset();
    size = 0;
    header = XTP_BITMAP32_HEADER{};
    BITMAP description = {};
    if (!bitmap || GetObjectW(bitmap, sizeof(description), &description) != sizeof(description) ||
        description.bmBitsPixel != 32 || description.bmWidth <= 0 || description.bmHeight <= 0)
        return FALSE;
    const unsigned long long bytes =
        static_cast<unsigned long long>(description.bmWidth) * static_cast<unsigned long long>(description.bmHeight) * 4;
    if (bytes > kMaxPixelBytes)
        return FALSE;
    HDC screen = dc ? nullptr : GetDC(nullptr);
    const auto read = [&]() -> std::unique_ptr<BYTE[]> {
        HDC target = dc ? dc : screen;
        // The header is the one GDI reports for the bitmap: a positive height (rows bottom-up)
        // also for a top-down section, measured; for a device bitmap GDI answers BI_BITFIELDS
        // and writes the three masks after the header, where the room for them is. Its sides
        // must be the bitmap's, which the row buffer is sized by.
        header.header.biSize = sizeof(BITMAPINFOHEADER);
        if (!GetDIBits(target, bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS) ||
            header.header.biBitCount != 32 || header.header.biWidth != description.bmWidth ||
            std::abs(static_cast<long long>(header.header.biHeight)) != description.bmHeight)
            return nullptr;
        std::unique_ptr<BYTE[]> rows(new (std::nothrow) BYTE[static_cast<size_t>(bytes)]());
        if (!rows || GetDIBits(target, bitmap, 0, static_cast<UINT>(description.bmHeight), rows.get(),
                               reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS) != description.bmHeight)
            return nullptr;
        return rows;
    };
    std::unique_ptr<BYTE[]> rows = read();
    if (screen)
        ReleaseDC(nullptr, screen);
    if (!rows) {
        header = XTP_BITMAP32_HEADER{};
        return FALSE;
    }
    pixels = std::move(rows);
    size = static_cast<UINT>(bytes);
    return TRUE;
}

HBITMAP CopyAlphaBitmap(HBITMAP bitmap, BYTE** bits)
{
    if (bits)
        *bits = nullptr;
    XTP_BITMAP32_HEADER header;
    std::unique_ptr<BYTE[]> pixels;
    UINT size = 0;
    if (!GetBitmap32Bits(nullptr, bitmap, header, pixels, size))
        return nullptr;
    return DibFromPixels(header.header.biWidth, header.header.biHeight, pixels.get(), bits);
}

HBITMAP PremultiplyAlphaBitmap(HBITMAP bitmap, int* alphaTest, BYTE** bits)
{
    if (bits)
        *bits = nullptr;
    XTP_BITMAP32_HEADER header;
    std::unique_ptr<BYTE[]> pixels;
    UINT size = 0;
    if (!GetBitmap32Bits(nullptr, bitmap, header, pixels, size))
        return nullptr;
    bool anyAlpha = false;
    for (size_t i = 0; i < size; i += 4) {
        const unsigned alpha = pixels[i + 3];
        if (alpha > 0)
            anyAlpha = true;
        for (int c = 0; c < 3; ++c)
            pixels[i + c] = static_cast<BYTE>(pixels[i + c] * alpha / 255);
    }
    if (alphaTest && anyAlpha)
        *alphaTest = 1;
    return DibFromPixels(header.header.biWidth, header.header.biHeight, pixels.get(), bits);
}

void XTPSetComCtlVersionOverride(DWORD version)
{
    g_comCtlVersionOverride = version;
}

BOOL IsComCtl6OrLater()
{
    const DWORD forced = g_comCtlVersionOverride;
    return (forced ? forced : GetComCtlVersion()) > 0x5FFFF;
}

BYTE IsWin2000OrLaterTest()
{
    return IsWin2000OrLaterTest(GetOsVersionCache());
}

BYTE IsWin2000OrLaterTest(const CXTPOsVersionCache& os)
{
    return os.IsWin2000OrLater() ? 1 : 0;
}

BOOL IsAlphaIcon(HICON icon)
{
    if (!icon)
        return FALSE;
    static const BOOL xpOrLater = CXTPOsVersionCache().IsWinXPOrLater();
    if (!IsComCtl6OrLater() && !xpOrLater)
        return FALSE;
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info))
        return FALSE;
    BOOL result = FALSE;
    XTP_BITMAP32_HEADER header;
    std::unique_ptr<BYTE[]> pixels;
    UINT size = 0;
    if (info.hbmColor && GetBitmap32Bits(nullptr, info.hbmColor, header, pixels, size)) {
        for (size_t i = 3; i < size && !result; i += 4)
            result = pixels[i] > 0;
    }
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return result;
}

SIZE GetIconPixelSize(HICON icon)
{
    SIZE size = {0, 0};
    ICONINFO info = {};
    if (!icon || !GetIconInfo(icon, &info))
        return size;
    BITMAP mask = {};
    if (info.hbmMask && GetObjectW(info.hbmMask, sizeof(mask), &mask)) {
        size.cx = mask.bmWidth;
        // A monochrome icon keeps both masks, one above the other, in the mask bitmap.
        size.cy = info.hbmColor ? mask.bmHeight : mask.bmHeight / 2;
    }
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return size;
}

HICON ScaleIconToWidth(HICON icon, int oldWidth, int oldHeight, int newWidth)
{
    // MulDiv by a width of 0 gives -1, never a usable height.
    if (!icon || newWidth <= 0 || oldWidth <= 0 || oldHeight <= 0)
        return nullptr;
    if (newWidth == oldWidth)
        return CopyIcon(icon);
    const int newHeight = MulDiv(oldHeight, newWidth, oldWidth);
    if (newHeight <= 0 || newWidth > kMaxSide || newHeight > kMaxSide)
        return nullptr;
    HIMAGELIST list = ImageList_Create(newWidth, newHeight, ILC_COLOR32 | ILC_MASK, 1, 1);
    if (!list)
        return nullptr;
    HICON result = nullptr;
    if (ImageList_AddIcon(list, icon) == 0)
        result = ImageList_GetIcon(list, 0, ILD_NORMAL);
    ImageList_Destroy(list);
    return result;
}

BOOL IsPngFile(const wchar_t* path)
{
    BYTE head[4] = {};
    return ReadFilePrefix(path, head, 4) && head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G';
}

BOOL IsBmpFile32Bpp(const wchar_t* path)
{
    BYTE head[14 + 16] = {};
    return ReadFilePrefix(path, head, sizeof(head)) && ReadLE<WORD>(head + 14 + 14) == 32;
}

BOOL IsPngResource(HMODULE module, LPCWSTR name)
{
    const ResourceBytes bytes = FindResourceBytes(module, name, L"PNG");
    return StartsWithPng(bytes.data, bytes.size);
}

BOOL IsBitmapResource32Bpp(HMODULE module, LPCWSTR name)
{
    const ResourceBytes bytes = FindResourceBytes(module, name, RT_BITMAP);
    return bytes.data && bytes.size >= sizeof(BITMAPINFOHEADER) && ReadLE<WORD>(bytes.data + 14) == 32;
}

HBITMAP CreateAlphaDibFromPackedDib(const void* data, size_t size, bool halveHeight)
{
    if (!data || size < sizeof(BITMAPINFOHEADER))
        return nullptr;
    BITMAPINFOHEADER header;
    std::memcpy(&header, data, sizeof(header));
    const long long width = header.biWidth;
    const long long height = halveHeight ? header.biHeight / 2 : header.biHeight;
    if (header.biSize != sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 || header.biBitCount != 32 ||
        (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS) || width <= 0 ||
        height <= 0 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    const unsigned long long pixelBytes = static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) * 4;
    // BI_BITFIELDS keeps three masks between the header and the pixels.
    const size_t offset = sizeof(BITMAPINFOHEADER) + (header.biCompression == BI_BITFIELDS ? 12 : 0);
    if (pixelBytes > kMaxPixelBytes || pixelBytes > size - std::min(size, offset) || size < offset)
        return nullptr;
    return DibFromPixels(static_cast<int>(width), static_cast<int>(height), static_cast<const BYTE*>(data) + offset,
                         nullptr);
}

HBITMAP LoadAlphaBitmapResource(HMODULE module, LPCWSTR name)
{
    const ResourceBytes bytes = FindResourceBytes(module, name, RT_BITMAP);
    if (!bytes.data || bytes.size < sizeof(BITMAPINFOHEADER))
        return nullptr;
    // A packed DIB: the header, the masks that follow a 40-byte one, then the pixels.
    const DWORD headerSize = ReadLE<DWORD>(bytes.data);
    const DWORD compression = ReadLE<DWORD>(bytes.data + 16);
    size_t pixelOffset = headerSize;
    if (headerSize == sizeof(BITMAPINFOHEADER) && compression == BI_BITFIELDS)
        pixelOffset += 12;
    else if (headerSize == sizeof(BITMAPINFOHEADER) && compression == kBiAlphaBitfields)
        pixelOffset += 16;
    if (pixelOffset > bytes.size)
        return nullptr;
    return CreateAlphaDibFromBmp32(bytes.data, pixelOffset, bytes.data + pixelOffset, bytes.size - pixelOffset);
}

HBITMAP LoadResourceBitmapFromModule(HMODULE module, LPCWSTR name, BOOL* alpha)
{
    if (alpha)
        *alpha = FALSE;
    if (IsPngResource(module, name)) {
        CXTPGraphicBitmapPng png;
        if (!png.LoadFromResource(module, FindResourceW(module, name, L"PNG")))
            return nullptr;
        if (alpha)
            *alpha = png.IsAlpha();
        return static_cast<HBITMAP>(png.Detach());
    }
    if (IsBitmapResource32Bpp(module, name)) {
        if (alpha)
            *alpha = TRUE;
        return LoadAlphaBitmapResource(module, name);
    }
    return static_cast<HBITMAP>(LoadImageW(module, name, IMAGE_BITMAP, 0, 0, LR_DEFAULTSIZE));
}

HBITMAP LoadImageFileAsBitmap(const wchar_t* path, BOOL* alpha)
{
    // The flag is only written by the loaders that know the answer: a picture only OLE can read
    // leaves it as the caller set it.
    if (IsPngFile(path)) {
        CXTPGraphicBitmapPng png;
        if (!png.LoadFromFile(path))
            return nullptr;
        if (alpha)
            *alpha = png.IsAlpha();
        return static_cast<HBITMAP>(png.Detach());
    }
    if (IsBmpFile32Bpp(path)) {
        // The file header's offset says where the pixels start; the info header (of any of its
        // sizes, with the masks that may follow it) fills the bytes between. A file this cannot
        // read goes on to the system's loaders below, as any other picture does.
        std::vector<BYTE> bytes;
        if (ReadWholeFile(path, bytes, kMaxPixelBytes + 4096) && bytes.size() >= 14 + sizeof(BITMAPINFOHEADER)) {
            const DWORD pixelOffset = ReadLE<DWORD>(bytes.data() + 10);
            if (pixelOffset >= 14 + sizeof(BITMAPINFOHEADER) && pixelOffset <= bytes.size()) {
                if (HBITMAP dib = CreateAlphaDibFromBmp32(bytes.data() + 14, pixelOffset - 14,
                                                          bytes.data() + pixelOffset, bytes.size() - pixelOffset)) {
                    if (alpha)
                        *alpha = TRUE;
                    return dib;
                }
            }
        }
    }
    if (!path)
        return nullptr;
    const BOOL bits32 = IsBmpFile32Bpp(path);
    if (HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(
            nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE | (bits32 ? LR_CREATEDIBSECTION : 0)))) {
        if (alpha)
            *alpha = bits32;
        return bitmap;
    }
    return LoadOlePictureAsBitmap(path);
}

BOOL CXTPImageManager::SplitAlphaBitmap(HBITMAP bitmap, int count, HBITMAP* parts)
{
    XTP_BITMAP32_HEADER header;
    std::unique_ptr<BYTE[]> pixels;
    UINT size = 0;
    if (count <= 0 || !parts || !GetBitmap32Bits(nullptr, bitmap, header, pixels, size) ||
        header.header.biWidth < count)
        return FALSE;
    const int width = header.header.biWidth / count;
    const int height = header.header.biHeight;
    const size_t sourceStride = static_cast<size_t>(header.header.biWidth) * 4;
    for (int i = 0; i < count; ++i) {
        void* bits = nullptr;
        parts[i] = CreateAlphaDibSection(nullptr, width, height, &bits);
        if (!parts[i]) {
            for (int j = 0; j < i; ++j) {
                DeleteObject(parts[j]);
                parts[j] = nullptr;
            }
            return FALSE;
        }
        for (int y = 0; y < height; ++y)
            std::memcpy(static_cast<BYTE*>(bits) + static_cast<size_t>(y) * width * 4,
                        pixels.get() + y * sourceStride + static_cast<size_t>(i) * width * 4,
                        static_cast<size_t>(width) * 4);
    }
    return TRUE;
}

bool DecodeIconImage(const void* data, size_t size, int width, int height, XTPLoadedIconImage& out)
{
    out = XTPLoadedIconImage{};
    if (!data || size < sizeof(BITMAPINFOHEADER))
        return false;
    if (StartsWithPng(data, size)) {
        // A PNG image has no bitmap header, so no bit count of 32: the system's icon reader
        // decodes it at the size asked, 0 x 0 its own. Its header's sides are checked first, as
        // the PNG class does, so that a damaged file cannot ask the decoder for gigabytes.
        const auto* bytes = static_cast<const BYTE*>(data);
        const auto side = [bytes](size_t at) {
            return (static_cast<unsigned long long>(bytes[at]) << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) |
                   bytes[at + 3];
        };
        if (size < 24 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
            return false;
        const unsigned long long pngWidth = side(16), pngHeight = side(20);
        if (pngWidth == 0 || pngHeight == 0 || pngWidth > static_cast<unsigned long long>(kMaxSide) ||
            pngHeight > static_cast<unsigned long long>(kMaxSide) || pngWidth * pngHeight * 4 > kMaxPixelBytes)
            return false;
        HICON icon = CreateIconFromResourceEx(static_cast<PBYTE>(const_cast<void*>(data)), static_cast<DWORD>(size),
                                              TRUE, 0x30000, width, height, 0);
        if (!icon)
            return false;
        const SIZE made = GetIconPixelSize(icon);
        out.icon = icon;
        out.width = made.cx;
        out.height = made.cy;
        return true;
    }
    // The image is taken at the size asked (the directory's), whatever its own header gives; its
    // data is laid out by the header's sides, so the bounds are checked against those.
    BITMAPINFOHEADER header;
    std::memcpy(&header, data, sizeof(header));
    if (header.biSize != sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 || header.biWidth <= 0 ||
        header.biHeight <= 1 || header.biWidth > kMaxSide || header.biHeight / 2 > kMaxSide || width <= 0 ||
        height <= 0)
        return false;
    const long long ownWidth = header.biWidth, ownHeight = header.biHeight / 2;
    if (header.biBitCount == 32) {
        out.alphaBitmap = CreateAlphaDibFromPackedDib(data, size, true);
        out.width = width;
        out.height = height;
        return out.alphaBitmap != nullptr;
    }
    // The colour table, the XOR rows and the AND rows must all be there before the system sees them.
    const unsigned bitCount = header.biBitCount;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24)
        return false;
    // The system steps over a colour table of biClrUsed entries at every depth (a full one when
    // it is 0 at 8 bits or fewer), after the three masks of a 16-bit image with bit fields: an
    // entry that claims a table must carry it, whether or not its depth needs a palette.
    const unsigned long long masks = bitCount == 16 && header.biCompression == BI_BITFIELDS ? 3 : 0;
    const unsigned long long colours =
        header.biClrUsed ? header.biClrUsed : (bitCount <= 8 ? (1ull << bitCount) : 0);
    const unsigned long long xorStride = ((static_cast<unsigned long long>(ownWidth) * bitCount + 31) / 32) * 4;
    const unsigned long long andStride = ((static_cast<unsigned long long>(ownWidth) + 31) / 32) * 4;
    const unsigned long long needed =
        sizeof(BITMAPINFOHEADER) + (masks + colours) * 4 +
        (xorStride + andStride) * static_cast<unsigned long long>(ownHeight);
    if (colours > 256 || needed > size)
        return false;
    HICON icon = CreateIconFromResourceEx(static_cast<PBYTE>(const_cast<void*>(data)), static_cast<DWORD>(size), TRUE,
                                          0x30000, width, height, 0);
    if (!icon)
        return false;
    out.icon = icon;
    out.width = width;
    out.height = height;
    return true;
}

bool LoadIcoImagesFromMemory(const void* data, size_t size, int width, int height,
                             std::vector<XTPLoadedIconImage>& out)
{
    const auto* bytes = static_cast<const BYTE*>(data);
    if (!bytes || size < 6 || ReadLE<WORD>(bytes + 2) != 1)
        return false;
    const size_t count = ReadLE<WORD>(bytes + 4);
    if (count == 0 || 6 + 16 * count > size)
        return false;
    bool any = false;
    for (size_t i = 0; i < count; ++i) {
        const BYTE* entry = bytes + 6 + 16 * i;
        const int entryWidth = entry[0] ? entry[0] : 256;
        const int entryHeight = entry[1] ? entry[1] : 256;
        const unsigned long long length = ReadLE<DWORD>(entry + 8);
        const unsigned long long offset = ReadLE<DWORD>(entry + 12);
        if (!(width == 0 && height == 0) && (entryWidth != width || entryHeight != height))
            continue;
        if (offset > size || length > size - offset)
            continue; // the entry runs past the file
        XTPLoadedIconImage image;
        if (!DecodeIconImage(bytes + offset, static_cast<size_t>(length), entryWidth, entryHeight, image))
            continue;
        out.push_back(image);
        any = true;
    }
    return any;
}

bool LoadIcoFileImages(const wchar_t* path, int width, int height, std::vector<XTPLoadedIconImage>& out)
{
    std::vector<BYTE> bytes;
    if (!ReadWholeFile(path, bytes, kMaxPixelBytes))
        return false;
    return LoadIcoImagesFromMemory(bytes.data(), bytes.size(), width, height, out);
}

bool LoadIconResourceImage(HMODULE module, LPCWSTR name, int width, int height, bool searchGroup,
                           XTPLoadedIconImage& out)
{
    out = XTPLoadedIconImage{};
    if (searchGroup) {
        const ResourceBytes group = FindResourceBytes(module, name, RT_GROUP_ICON);
        if (group.data) {
            if (group.size < 6)
                return false;
            const size_t count = std::min<size_t>(ReadLE<WORD>(group.data + 4), (group.size - 6) / 14);
            // No size asked for: the group's first image, at its own size.
            const bool ownSize = width == 0 && height == 0;
            for (size_t i = ownSize ? std::min<size_t>(count, 1) : count; i-- > 0;) {
                const BYTE* entry = group.data + 6 + 14 * i;
                const int entryWidth = entry[0] ? entry[0] : 256;
                const int entryHeight = entry[1] ? entry[1] : 256;
                if (ownSize) {
                    width = entryWidth;
                    height = entryHeight;
                }
                if (entryWidth != width || entryHeight != height)
                    continue;
                if (LoadIconResourceImage(module, MAKEINTRESOURCEW(ReadLE<WORD>(entry + 12)), width, height, false, out))
                    return true;
            }
            return false;
        }
    }
    const ResourceBytes icon = FindResourceBytes(module, name, RT_ICON);
    if (!icon.data || icon.size < sizeof(BITMAPINFOHEADER))
        return false;
    if (!StartsWithPng(icon.data, icon.size)) {
        // A single icon resource is decoded at the size its own header gives.
        BITMAPINFOHEADER header;
        std::memcpy(&header, icon.data, sizeof(header));
        if (header.biBitCount != 32) {
            XTPLoadedIconImage checked;
            if (!DecodeIconImage(icon.data, icon.size, header.biWidth, header.biHeight / 2, checked))
                return false;
            DestroyIcon(checked.icon);
            HICON made = CreateIconFromResourceEx(const_cast<PBYTE>(icon.data), static_cast<DWORD>(icon.size), TRUE,
                                                  0x30000, width, height, 0);
            if (!made)
                return false;
            out.icon = made;
            out.width = width;
            out.height = height;
            return true;
        }
        return DecodeIconImage(icon.data, icon.size, header.biWidth, header.biHeight / 2, out);
    }
    return DecodeIconImage(icon.data, icon.size, width, height, out);
}

bool LoadIconGroupImages(HMODULE module, LPCWSTR name, int width, int height, std::vector<XTPLoadedIconImage>& out)
{
    const ResourceBytes group = FindResourceBytes(module, name, RT_GROUP_ICON);
    if (!group.data || group.size < 6)
        return false;
    const size_t count = std::min<size_t>(ReadLE<WORD>(group.data + 4), (group.size - 6) / 14);
    for (size_t i = 0; i < count; ++i) {
        const BYTE* entry = group.data + 6 + 14 * i;
        const int entryWidth = entry[0] ? entry[0] : 256;
        const int entryHeight = entry[1] ? entry[1] : 256;
        if (!(width == 0 && height == 0) && (entryWidth != width || entryHeight != height))
            continue;
        XTPLoadedIconImage image;
        if (!LoadIconResourceImage(module, MAKEINTRESOURCEW(ReadLE<WORD>(entry + 12)), entryWidth, entryHeight, false,
                                   image))
            return false;
        out.push_back(image);
    }
    return true;
}

bool CXTPImageManager::LoadToolBarResource(HMODULE module, UINT id, std::vector<UINT>& ids, SIZE& buttonSize,
                                           bool keepSeparators)
{
    ids.clear();
    buttonSize = SIZE{0, 0};
    if (id == 0)
        return false;
    const ResourceBytes bytes = FindResourceBytes(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(241));
    if (!bytes.data || bytes.size < 8)
        return false;
    const auto* resource = reinterpret_cast<const XTP_TOOLBAR_RESOURCE_HEADER*>(bytes.data);
    const size_t count = ReadLE<WORD>(bytes.data + 6);
    if (8 + 2 * count > bytes.size)
        return false;
    const auto* items = reinterpret_cast<const BYTE*>(ToolBarResourceItems(resource));
    for (size_t i = 0; i < count; ++i) {
        const WORD command = ReadLE<WORD>(items + 2 * i);
        if (command != 0 || keepSeparators)
            ids.push_back(command);
    }
    buttonSize = SIZE{ReadLE<WORD>(bytes.data + 2), ReadLE<WORD>(bytes.data + 4)};
    return true;
}

// The header GDI reports for a zeroed query (its own depth and compression; 32- and 16-bit
// pictures come back as BI_BITFIELDS) and every row bottom-up.
BOOL GetBitmapDibData(HBITMAP bitmap, std::unique_ptr<BYTE[]>& pixels, DWORD& pixelSize,
                      std::unique_ptr<BYTE[]>& header, DWORD& headerSize)
{
    pixels.reset();
    header.reset();
    pixelSize = headerSize = 0;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    bool ok = false;
    BITMAPINFOHEADER query = {};
    query.biSize = sizeof(BITMAPINFOHEADER);
    if (memory && bitmap &&
        GetDIBits(memory, bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&query), DIB_RGB_COLORS) &&
        query.biWidth > 0 && query.biHeight != 0) {
        const unsigned long long rows = static_cast<unsigned long long>(std::llabs(query.biHeight));
        const unsigned long long size =
            query.biSizeImage ? query.biSizeImage : static_cast<unsigned long long>(query.biWidth) * rows * 4;
        const size_t colours = query.biBitCount == 4 ? 16 : query.biBitCount == 8 ? 256 : 3;
        const size_t infoSize = sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD);
        if (size > 0 && size <= kMaxPixelBytes) {
            std::unique_ptr<BYTE[]> info(new (std::nothrow) BYTE[infoSize]());
            std::unique_ptr<BYTE[]> bits(new (std::nothrow) BYTE[static_cast<size_t>(size)]());
            if (info && bits) {
                std::memcpy(info.get(), &query, sizeof(query));
                ok = GetDIBits(memory, bitmap, 0, static_cast<UINT>(rows), bits.get(),
                               reinterpret_cast<BITMAPINFO*>(info.get()), DIB_RGB_COLORS) != 0;
                if (ok) {
                    pixels = std::move(bits);
                    header = std::move(info);
                    pixelSize = static_cast<DWORD>(size);
                    headerSize = static_cast<DWORD>(infoSize);
                }
            }
        }
    }
    if (memory)
        DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok ? TRUE : FALSE;
}

void CXTPImageManagerIcon::WriteArchiveBitmap(CArchive& archive, HBITMAP bitmap)
{
    std::unique_ptr<BYTE[]> pixels, header;
    DWORD pixelSize = 0, headerSize = 0;
    if (!bitmap || !GetBitmapDibData(bitmap, pixels, pixelSize, header, headerSize)) {
        archive.WriteCount(0);
        return;
    }
    archive.WriteCount(headerSize);
    archive.Write(header.get(), static_cast<UINT>(headerSize));
    archive.WriteCount(pixelSize);
    archive.Write(pixels.get(), static_cast<UINT>(pixelSize));
}

namespace {

// The longest header block a section is made from: the 40-byte header, three colour masks and a
// colour table of 256 entries (GDI reads no more than that for any header of that size).
constexpr size_t kMaxArchiveInfoBytes = sizeof(BITMAPINFOHEADER) + 3 * sizeof(DWORD) + 256 * sizeof(RGBQUAD);
// Bytes passed over per read when a block holds more than is kept.
constexpr UINT kArchiveSkipSlice = 4096;

// Reads and drops count bytes, a slice at a time, so that a damaged count costs no more memory
// than a slice. A stream that ends first is cut short: the archive exception endOfFile.
void SkipArchiveBytes(CArchive& archive, unsigned long long count)
{
    BYTE slice[kArchiveSkipSlice];
    while (count > 0) {
        const UINT n = static_cast<UINT>(std::min<unsigned long long>(count, sizeof(slice)));
        if (archive.Read(slice, n) != n)
            AfxThrowArchiveException(CArchiveException::endOfFile);
        count -= n;
    }
}

// Whether a section may be made from a saved header: the 40-byte form with a depth and layout GDI
// makes sections of, a colour table GDI reads within the block, and no more than the largest
// picture this manager takes (a damaged side would otherwise ask GDI for gigabytes).
bool IsUsableArchiveHeader(const BITMAPINFOHEADER& header)
{
    const unsigned bitCount = header.biBitCount;
    const long long width = header.biWidth;
    const long long height = header.biHeight < 0 ? -static_cast<long long>(header.biHeight) : header.biHeight;
    if (header.biSize != sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 ||
        (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) ||
        (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS) || header.biClrUsed > 256 ||
        width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return false;
    const unsigned long long stride = ((static_cast<unsigned long long>(width) * bitCount + 31) / 32) * 4;
    return stride * static_cast<unsigned long long>(height) <= kMaxPixelBytes;
}

} // namespace

HBITMAP CXTPImageManagerIcon::ReadArchiveBitmap(CArchive& archive, BYTE** bits)
{
    if (bits)
        *bits = nullptr;
    // The block is read to its end whatever it holds: the icon's other records, and in a
    // positional stream everything after the icon, follow it. A block no section can be made of
    // gives no bitmap, as an empty one does; only a stream that ends inside it throws.
    const DWORD infoSize = archive.ReadCount();
    if (infoSize == 0)
        return nullptr;
    std::vector<BYTE> info(kMaxArchiveInfoBytes, 0);
    const UINT kept = static_cast<UINT>(std::min<size_t>(infoSize, info.size()));
    if (archive.Read(info.data(), kept) != kept)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    SkipArchiveBytes(archive, infoSize - kept);
    const DWORD pixelSize = archive.ReadCount();
    if (pixelSize == 0)
        return nullptr;

    BITMAPINFOHEADER header;
    std::memcpy(&header, info.data(), sizeof(header));
    HBITMAP dib = nullptr;
    void* target = nullptr;
    if (infoSize >= sizeof(BITMAPINFOHEADER) && IsUsableArchiveHeader(header)) {
        if (header.biSizeImage == 0)
            header.biSizeImage = pixelSize;
        std::memcpy(info.data(), &header, sizeof(header));
        dib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &target,
                               nullptr, 0);
    }
    DIBSECTION section = {};
    if (dib && (!target || GetObjectW(dib, sizeof(section), &section) != sizeof(section))) {
        DeleteObject(dib);
        dib = nullptr;
    }
    if (!dib) {
        SkipArchiveBytes(archive, pixelSize);
        return nullptr;
    }
    // The header's image size may claim more than its sides hold: the section's own rows bound the
    // copy, so that no lying header writes past them.
    const unsigned long long room = static_cast<unsigned long long>(section.dsBm.bmWidthBytes) *
                                    static_cast<unsigned long long>(std::abs(section.dsBm.bmHeight));
    const UINT copied = static_cast<UINT>(
        std::min<unsigned long long>({pixelSize, header.biSizeImage, room}));
    try {
        if (archive.Read(target, copied) != copied)
            AfxThrowArchiveException(CArchiveException::endOfFile);
        SkipArchiveBytes(archive, pixelSize - copied);
    } catch (...) {
        DeleteObject(dib);
        throw;
    }
    if (bits)
        *bits = static_cast<BYTE*>(target);
    return dib;
}

BOOL CompositeAlphaBitmaps(HBITMAP source, bool sourceMirrored, HBITMAP target, bool targetMirrored, HBITMAP result)
{
    DIBSECTION s = {}, d = {}, r = {};
    if (GetObjectW(source, sizeof(s), &s) != sizeof(s) || GetObjectW(target, sizeof(d), &d) != sizeof(d) ||
        GetObjectW(result, sizeof(r), &r) != sizeof(r))
        return FALSE;
    if (!IsSameBitmapFormat(s.dsBm, d.dsBm) || !IsSameBitmapFormat(s.dsBm, r.dsBm) || s.dsBm.bmBitsPixel != 32 ||
        s.dsBm.bmPlanes != 1 || !s.dsBm.bmBits || !d.dsBm.bmBits || !r.dsBm.bmBits)
        return FALSE;
    const int width = s.dsBm.bmWidth;
    const int height = s.dsBm.bmHeight;
    for (int y = 0; y < height; ++y) {
        const BYTE* sourceRow = static_cast<const BYTE*>(s.dsBm.bmBits) + static_cast<size_t>(y) * s.dsBm.bmWidthBytes;
        const BYTE* targetRow = static_cast<const BYTE*>(d.dsBm.bmBits) + static_cast<size_t>(y) * d.dsBm.bmWidthBytes;
        BYTE* resultRow = static_cast<BYTE*>(r.dsBm.bmBits) + static_cast<size_t>(y) * r.dsBm.bmWidthBytes;
        for (int x = 0; x < width; ++x) {
            const BYTE* sp = sourceRow + 4 * static_cast<size_t>(sourceMirrored ? width - 1 - x : x);
            const BYTE* dp = targetRow + 4 * static_cast<size_t>(targetMirrored ? width - 1 - x : x);
            BYTE* rp = resultRow + 4 * static_cast<size_t>(x);
            for (int c = 0; c < 3; ++c)
                rp[c] = static_cast<BYTE>(std::min(255, sp[c] + dp[c] * (255 - sp[3]) / 255));
        }
    }
    return TRUE;
}

COLORREF DisabledGreyColor(COLORREF colour)
{
    const double luminance =
        (0.299 * GetRValue(colour) + 0.587 * GetGValue(colour) + 0.114 * GetBValue(colour)) / 255.0;
    const int grey = std::clamp(static_cast<int>(255.0 * std::sqrt(luminance)), 0, 255);
    return RGB(grey, grey, grey);
}

COLORREF DisabledTwoColor(COLORREF colour, COLORREF light, COLORREF dark)
{
    const double l = (0.299 * GetRValue(colour) + 0.587 * GetGValue(colour) + 0.114 * GetBValue(colour)) / 255.0;
    auto mix = [l](int d, int li) { return std::clamp(static_cast<int>(d * (1 - l) + li * l), 0, 255); };
    return RGB(mix(GetRValue(dark), GetRValue(light)), mix(GetGValue(dark), GetGValue(light)),
               mix(GetBValue(dark), GetBValue(light)));
}


namespace {

constexpr UINT kSkippedId = 0xDEADBEAF;

bool Skipped(UINT id)
{
    return id == 0 || id == kSkippedId;
}

} // namespace

BOOL CXTPImageManager::AddIconsFromImageList(HIMAGELIST list, const UINT* ids, int count, int width, int height,
                                             int state)
{
    if (!list)
        return FALSE;
    const int images = ImageList_GetImageCount(list);
    if (count == 0 && !ids)
        count = images;
    const bool oneToOne = count == images;
    int image = 0;
    for (int j = 0; j < count; ++j) {
        const UINT id = ids ? ids[j] : static_cast<UINT>(j);
        if (!oneToOne && Skipped(id))
            continue;
        // Ids beyond the list's last image find no icon: the caller learns that some got none
        // (those before are stored).
        HICON icon = ImageList_GetIcon(list, image, ILD_NORMAL);
        if (!icon)
            return FALSE;
        SetIcon(icon, id, width, height, state);
        DestroyIcon(icon);
        ++image;
    }
    return TRUE;
}

BOOL CXTPImageManager::AddIconsFromBitmap(HBITMAP bitmap, const UINT* ids, int count, int width, int height, BOOL alpha,
                                          int state)
{
    BITMAP description = {};
    if (!bitmap || !GetObjectW(bitmap, sizeof(description), &description) || description.bmWidth <= 0)
        return FALSE;
    if (width == 0 && height == 0 && count > 0) {
        width = description.bmWidth / count;
        height = description.bmHeight;
    } else if (count == 0 && width > 0) {
        count = description.bmWidth / width;
    }
    // No division by a zero count, and no icon wider than the strip.
    if (width <= 0 || count <= 0 || width > description.bmWidth)
        return FALSE;
    // A width with height 0: icons as tall as the strip (0 pixels high they would never be drawn).
    if (height <= 0)
        height = description.bmHeight;

    if (!alpha) {
        HIMAGELIST list = ImageList_Create(width, height, ILC_COLOR24 | ILC_MASK, 0, 1);
        if (!list)
            return FALSE;
        const COLORREF key = m_transparent == static_cast<COLORREF>(-1) ? GetBitmapPixel(bitmap, 0, 0) : m_transparent;
        BOOL result = ImageList_AddMasked(list, bitmap, key) >= 0 &&
                        AddIconsFromImageList(list, ids, count, width, height, state);
        ImageList_Destroy(list);
        return result;
    }

    if (description.bmWidth % width != 0)
        return FALSE;
    const int parts = description.bmWidth / width;
    std::vector<HBITMAP> split(static_cast<size_t>(parts), nullptr);
    if (!CXTPImageManager::SplitAlphaBitmap(bitmap, parts, split.data()))
        return FALSE;
    const bool oneToOne = count == parts;
    int image = 0;
    for (int j = 0; j < count && image < parts; ++j) {
        const UINT id = ids ? ids[j] : static_cast<UINT>(j);
        if (!oneToOne && Skipped(id))
            continue;
        SetAlphaBitmap(split[static_cast<size_t>(image)], id, width, height, state);
        ++image;
    }
    for (HBITMAP part : split)
        DeleteObject(part);
    return TRUE;
}

BOOL CXTPImageManager::AddToolBarIcons(HMODULE module, UINT toolbarId, UINT bitmapId, int state)
{
    std::vector<UINT> ids;
    SIZE button = {};
    if (!CXTPImageManager::LoadToolBarResource(module, toolbarId, ids, button) || ids.empty())
        return FALSE;
    BOOL alpha = FALSE;
    HBITMAP bitmap = LoadResourceBitmapFromModule(module, MAKEINTRESOURCEW(bitmapId), &alpha);
    if (!bitmap)
        return FALSE;
    // The icon size comes from the bitmap and the number of buttons, not the button size.
    const BOOL result = AddIconsFromBitmap(bitmap, ids.data(), static_cast<int>(ids.size()), 0, 0, alpha, state);
    DeleteObject(bitmap);
    return result;
}

BOOL CXTPImageManager::AddIconsFromIcoFile(const wchar_t* path, UINT id, int width, int height, int state)
{
    std::vector<XTPLoadedIconImage> images;
    bool stored = false;
    if (LoadIcoFileImages(path, width, height, images))
        for (const auto& image : images)
            stored = Store(image, id, state) || stored;
    for (auto& image : images) {
        if (image.alphaBitmap)
            DeleteObject(image.alphaBitmap);
        if (image.icon)
            DestroyIcon(image.icon);
    }
    return stored;
}

BOOL CXTPImageManager::AddIconGroupResource(HMODULE module, LPCWSTR name, UINT id, int width, int height,
                                            int state)
{
    if (!module)
        return FALSE;
    if (!FindResourceW(module, name, RT_GROUP_ICON)) {
        // Not a group: the icon resource of the name itself.
        CXTPIconImage image;
        return image.LoadIconResource(module, name, width, height, FALSE) && SetIcon(image, id, width, height, state);
    }
    std::vector<XTPLoadedIconImage> images;
    bool result = LoadIconGroupImages(module, name, width, height, images);
    for (const auto& image : images)
        result = Store(image, id, state) && result;
    for (auto& image : images) {
        if (image.alphaBitmap)
            DeleteObject(image.alphaBitmap);
        if (image.icon)
            DestroyIcon(image.icon);
    }
    return result;
}

CXTPImageManager* GetGlobalImageManager()
{
    static CXTPImageManager manager;
    return &manager;
}

// ---------------------------------------------------------------------------------------------
// Saved icon sets.

void CXTPImageManagerIcon::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        archive << static_cast<DWORD>(m_height) << kSchema;
        SerializeWithSchema(archive, kSchema);
        return;
    }
    DWORD height = 0, schema = 0;
    archive >> height >> schema;
    SerializeWithSchema(archive, schema);
    // The height is judged once every record is read, so that a damaged one leaves what follows
    // the icon in step; the icon then keeps no picture of the height it cannot have.
    if (height > static_cast<DWORD>(kMaxSide)) {
        ClearImages(TRUE);
        AfxThrowArchiveException(CArchiveException::badSchema);
    }
    m_height = static_cast<int>(height);
}

void CXTPImageManagerIcon::SerializeWithSchema(CArchive& archive, DWORD schema)
{
    static const int order[] = {kNormal, kDisabled, kHot, kChecked, kPressed};
    const int records = 3 + (schema > 7 ? 1 : 0) + (schema > 16 ? 1 : 0);
    if (!archive.IsStoring())
        ClearImages(TRUE);
    for (int record = 0; record < records; ++record)
        SerializeImage(m_images[order[record]], archive, schema);
}

void CXTPImageManagerIcon::SerializeImage(CXTPIconImage& record, CArchive& archive, DWORD schema)
{
    if (archive.IsStoring()) {
        // Never a strip slot: a standalone copy, its pixels premultiplied.
        CXTPIconImage copy;
        copy.CopyFrom(record);
        if (copy.IsAlpha() && copy.GetBits()) {
            WriteArchiveBitmap(archive, copy.GetBitmap());
            WriteArchiveBitmap(archive, nullptr);
            return;
        }
        ICONINFO info = {};
        if (copy.GetIcon() && GetIconInfo(copy.GetIcon(), &info)) {
            WriteArchiveBitmap(archive, info.hbmColor);
            WriteArchiveBitmap(archive, info.hbmMask);
            if (info.hbmColor)
                DeleteObject(info.hbmColor);
            if (info.hbmMask)
                DeleteObject(info.hbmMask);
            return;
        }
        WriteArchiveBitmap(archive, nullptr);
        WriteArchiveBitmap(archive, nullptr);
        return;
    }
    HBITMAP colour = ReadArchiveBitmap(archive);
    HBITMAP mask = nullptr;
    try {
        mask = ReadArchiveBitmap(archive);
    } catch (...) {
        if (colour)
            DeleteObject(colour);
        throw;
    }
    CXTPIconImage image;
    if (colour && mask) {
        const SIZE size = BitmapSizeOf(colour);
        HIMAGELIST list = ImageList_Create(size.cx, size.cy, ILC_COLOR24 | ILC_MASK, 0, 1);
        if (list) {
            if (ImageList_Add(list, colour, mask) == 0)
                if (HICON icon = ImageList_GetIcon(list, 0, ILD_NORMAL))
                    image.SetIcon(icon);
            ImageList_Destroy(list);
        }
        DeleteObject(colour);
    } else if (colour) {
        if (schema > 24)
            image.SetPremultipliedBitmap(colour);
        else
            image.SetBitmap(colour);
    }
    if (mask)
        DeleteObject(mask);
    if (!image.IsEmpty())
        record.CopyFrom(image);
}

namespace {

const wchar_t kCheckSum[] = L"CXTPImageManagerIcons";

} // namespace

BOOL CXTPImageManager::ExchangeIconSet(UINT id, CXTPPropExchange* px)
{
    if (!px)
        return FALSE;
    // Failures of the store are not caught here: an icon set usually sits in the middle of a
    // larger stream (a control's custom icon), and its reader must stop at a damaged one rather
    // than read on from a place the set left half-read.
    if (id > m_customId)
        m_customId = id;
    CString checkSum = kCheckSum;
    ExchangeStringPropertyDefault(px, L"CheckSum", checkSum, kCheckSum);
    if (px->IsLoading() && checkSum != kCheckSum)
        AfxThrowArchiveException(CArchiveException::badClass);    // not an icon set: the set stays as it was

    CXTPPropExchangeEnumeratorPtr enumerator(px->GetEnumerator(L"Icon"));
    if (px->IsLoading()) {
        CXTPCmdTargetRef<CXTPImageManagerIconSet> set(FindIconSet(id));
        if (!set) {
            set = CXTPCmdTargetRef<CXTPImageManagerIconSet>::Adopt(new CXTPImageManagerIconSet(id, this));
            m_sets[id] = set;
        }
        set->RemoveAll();
        // In a positional stream every picture is read whatever its width: skipping the data
        // of an icon that is not kept would read all that follows out of step. A keyed store
        // ends the list at the first icon it does not have.
        const BOOL positional = !px->AllowsOmittedValues();
        POSITION position = enumerator->GetPosition(0, TRUE);
        while (position) {
            CXTPPropExchangeSection section(enumerator->GetNext(position));
            if (!XTPIsSectionPresent(section.Get()))
                break;
            long width = 16;
            ExchangeLongProperty(section.Get(), L"Width", width);
            const bool usable = width > 0 && width <= kMaxSide;
            auto icon = CXTPCmdTargetRef<CXTPImageManagerIcon>::Adopt(
                new CXTPImageManagerIcon(id, usable ? static_cast<int>(width) : 16, 15, set.Get()));
            if (!usable && !positional)
                continue;
            // A picture that cannot be read leaves the icon empty; it is kept all the same.
            ExchangeSerializedObject(section.Get(), L"Data", icon.Get());
            if (usable)
                set->InsertIcon(icon.Get());
        }
        return TRUE;
    }
    CXTPImageManagerIconSet* set = FindIconSet(id);
    POSITION position = enumerator->GetPosition(set ? static_cast<DWORD>(set->GetIcons().size()) : 0, TRUE);
    if (set) {
        for (const auto& [width, icon] : set->GetIcons()) {
            if (!position)
                break;
            CXTPPropExchangeSection section(enumerator->GetNext(position));
            long w = width;
            ExchangeLongProperty(section.Get(), L"Width", w);
            ExchangeSerializedObject(section.Get(), L"Data", icon.Get());
        }
    }
    return TRUE;
}

BOOL CXTPImageManager::ExchangeIconSets(CXTPPropExchange* px)
{
    if (!px)
        return FALSE;
    // A damaged set ends the load with the store's exception (see ExchangeIconSet); the sets
    // read before it stay.
    CXTPPropExchangeEnumeratorPtr enumerator(px->GetEnumerator(L"IconSet"));
    if (px->IsLoading()) {
        RemoveAll();
        POSITION position = enumerator->GetPosition(0, TRUE);
        while (position) {
            CXTPPropExchangeSection section(enumerator->GetNext(position));
            // A keyed store ends the list at the first set it does not have, whatever count
            // it claims (as the icons of a set end).
            if (!XTPIsSectionPresent(section.Get()))
                break;
            long id = 0;
            ExchangeLongProperty(section.Get(), L"Id", id);
            ExchangeIconSet(static_cast<UINT>(id), section.Get());
        }
        return TRUE;
    }
    POSITION position = enumerator->GetPosition(static_cast<DWORD>(m_sets.size()), TRUE);
    for (const auto& [id, set] : m_sets) {
        if (!position)
            break;
        CXTPPropExchangeSection section(enumerator->GetNext(position));
        long value = static_cast<long>(id);
        ExchangeLongProperty(section.Get(), L"Id", value);
        ExchangeIconSet(id, section.Get());
    }
    return TRUE;
}

void CXTPImageManager::Serialize(CArchive& archive)
{
    CXTPPropExchangeArchive px(archive);
    ExchangeIconSets(&px);
}

// ---------------------------------------------------------------------------------------------
// Derived pictures.

namespace {

template <typename Recolour> HBITMAP RecolourAlphaBitmap(HBITMAP source, Recolour recolour)
{
    BYTE* bits = nullptr;
    HBITMAP copy = CopyAlphaBitmap(source, &bits);
    if (!copy)
        return nullptr;
    const SIZE size = BitmapSizeOf(copy);
    for (size_t i = 0; i < static_cast<size_t>(size.cx) * size.cy; ++i)
        recolour(bits + i * 4);
    return copy;
}

// Recolours the pixels of a plain icon whose mask is opaque and rebuilds it.
template <typename Recolour> HICON RecolourIcon(HICON icon, Recolour recolour)
{
    ICONINFO info = {};
    if (!icon || !GetIconInfo(icon, &info))
        return nullptr;
    HICON result = nullptr;
    const SIZE size = GetIconPixelSize(icon);
    void* bits = nullptr;
    HBITMAP colour = info.hbmColor ? CreateAlphaDibSection(nullptr, size.cx, size.cy, &bits) : nullptr;
    if (colour) {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, colour);
        DrawIconEx(dc, 0, 0, icon, size.cx, size.cy, 0, nullptr, DI_IMAGE);
        SelectObject(dc, old);
        // The mask as bytes: rows of 16-bit aligned bits, top row first.
        const int maskStride = ((size.cx + 15) / 16) * 2;
        std::vector<BYTE> mask(static_cast<size_t>(maskStride) * size.cy, 0);
        GetBitmapBits(info.hbmMask, static_cast<LONG>(mask.size()), mask.data());
        DeleteDC(dc);
        GdiFlush();
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x) {
                const bool transparent = (mask[static_cast<size_t>(y) * maskStride + x / 8] >> (7 - x % 8)) & 1;
                if (!transparent)
                    recolour(static_cast<BYTE*>(bits) + (static_cast<size_t>(size.cy - 1 - y) * size.cx + x) * 4);
            }
        ICONINFO made = {TRUE, 0, 0, info.hbmMask, colour};
        result = CreateIconIndirect(&made);
        DeleteObject(colour);
    }
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return result;
}

void ApplyDisabled(BYTE* bgr, COLORREF light, COLORREF dark)
{
    const COLORREF in = RGB(bgr[2], bgr[1], bgr[0]);
    const COLORREF out = (light == CLR_INVALID || dark == CLR_INVALID) ? DisabledGreyColor(in)
                                                                        : DisabledTwoColor(in, light, dark);
    bgr[0] = GetBValue(out);
    bgr[1] = GetGValue(out);
    bgr[2] = GetRValue(out);
}

} // namespace

HBITMAP MakeFadedBitmap(HBITMAP premultiplied)
{
    return RecolourAlphaBitmap(premultiplied, [](BYTE* p) {
        if (p[3] > 0)
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<BYTE>(std::min(255.0, 0.7 * p[c] + 0.3 * p[3]));
    });
}

HBITMAP MakeShadowBitmap(HBITMAP premultiplied, COLORREF shadow)
{
    return RecolourAlphaBitmap(premultiplied, [shadow](BYTE* p) {
        p[0] = static_cast<BYTE>(p[3] * GetBValue(shadow) / 255);
        p[1] = static_cast<BYTE>(p[3] * GetGValue(shadow) / 255);
        p[2] = static_cast<BYTE>(p[3] * GetRValue(shadow) / 255);
    });
}

HBITMAP MakeDisabledBitmap(HBITMAP premultiplied, COLORREF light, COLORREF dark)
{
    return RecolourAlphaBitmap(premultiplied, [light, dark](BYTE* p) {
        const int alpha = p[3];
        if (alpha == 0)
            return;
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<BYTE>(std::min(255, p[c] * 255 / alpha));
        ApplyDisabled(p, light, dark);
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<BYTE>(p[c] * alpha / 255);
    });
}

HICON MakeFadedIcon(HICON icon)
{
    return RecolourIcon(icon, [](BYTE* p) {
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<BYTE>(0.3 * 255 + 0.7 * p[c]);
    });
}

HICON MakeShadowIcon(HICON icon, COLORREF shadow)
{
    return RecolourIcon(icon, [shadow](BYTE* p) {
        p[0] = GetBValue(shadow);
        p[1] = GetGValue(shadow);
        p[2] = GetRValue(shadow);
    });
}

HICON MakeDisabledIcon(HICON icon, COLORREF light, COLORREF dark)
{
    return RecolourIcon(icon, [light, dark](BYTE* p) { ApplyDisabled(p, light, dark); });
}
