/*
 * Helpers for the image tests: they locate and read fixture files next to the test module and load
 * a resource library once. They also read any bitmap back as top-down 32-bit BGRA, build small
 * solid or left-half icons, and copy bytes into a buffer that ends against a no-access page.
 * DibPixel checks bounds through BitmapSize, then indexes the rows DibRows returns. Each icon
 * maker builds a colour bitmap and a mask, hands both to CreateIconIndirect and then deletes its
 * own two bitmaps.
 */
#include "tests/toolkit/foundation/ImageTestSupport.h"

#include "tests/support/TestSupport.h"
#include "toolkit/foundation/XTPImageManager.h"

#include <gtest/gtest.h>

namespace imagetest {

CString ImageFixture(const wchar_t* name)
{
    return testsupport::ModuleFolder() + L"\\fixtures\\images\\" + name;
}

std::vector<BYTE> ReadFixture(const wchar_t* name)
{
    std::vector<BYTE> bytes;
    HANDLE file = CreateFileW(ImageFixture(name), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // A missing file, a failed read or a short read all give an empty vector, so callers test only
    // for emptiness.
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    const DWORD size = GetFileSize(file, nullptr);
    bytes.resize(size);
    DWORD read = 0;
    if (!ReadFile(file, bytes.data(), size, &read, nullptr) || read != size)
        bytes.clear();
    CloseHandle(file);
    return bytes;
}

// The static loads the library on the first call only; if that load fails, every later call
// returns the same null.
HMODULE ImageResourceModule()
{
    // Loaded as data: the library is built for x86_64 and only its resources are wanted.
    static HMODULE module = LoadLibraryExW(testsupport::ModuleFolder() + L"\\fixtures\\toolkit-images.dll", nullptr,
                                           LOAD_LIBRARY_AS_DATAFILE);
    return module;
}

std::vector<BYTE> DibRows(HBITMAP dib)
{
    // GetDIBits with a negative height hands rows back top row first whichever way the bitmap
    // keeps them (Wine reports a top-down section's header height as positive, so the
    // section's own header cannot tell).
    BITMAP description = {};
    // Null handles, unreadable handles and bitmaps with no width or height give an empty result
    // rather than a zero-sized copy.
    if (!dib || !GetObjectW(dib, sizeof(description), &description) || description.bmWidth <= 0 ||
        description.bmHeight <= 0)
        return {};
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = description.bmWidth;
    info.bmiHeader.biHeight = -description.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Four bytes per pixel with no row padding: a 5 x 3 bitmap needs 60 bytes.
    std::vector<BYTE> pixels(static_cast<size_t>(description.bmWidth) * description.bmHeight * 4);
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, dib, 0, static_cast<UINT>(description.bmHeight), pixels.data(), &info,
                               DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // A partial copy counts as failure, so a non-empty result always holds every row.
    if (rows != description.bmHeight)
        return {};
    return pixels;
}

std::array<BYTE, 4> DibPixel(HBITMAP dib, int x, int y)
{
    const SIZE size = BitmapSize(dib);
    if (x < 0 || y < 0 || x >= size.cx || y >= size.cy)
        return {0xEE, 0xEE, 0xEE, 0xEE};
    const std::vector<BYTE> pixels = DibRows(dib);
    if (pixels.empty())
        return {0xEE, 0xEE, 0xEE, 0xEE};
    // Rows are width * 4 bytes apart: for width 5, pixel (2, 1) starts at (1 * 5 + 2) * 4 = 28.
    const BYTE* p = pixels.data() + (static_cast<size_t>(y) * size.cx + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

HICON SolidIcon(int size, COLORREF colour)
{
    return SolidIcon(size, size, colour);
}

HICON SolidIcon(int width, int height, COLORREF colour)
{
    HDC screen = GetDC(nullptr);
    // A screen-compatible bitmap takes the display's pixel format, not a fixed depth.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT r = {0, 0, width, height};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteDC(dc);
    // mask rows of whole 16-bit words, all opaque
    const size_t maskRowBytes = static_cast<size_t>((width + 15) / 16) * 2;
    // For width 20 a row takes (20 + 15) / 16 * 2 = 4 bytes; the zeroed vector lives until the
    // statement ends, so CreateBitmap reads it while it still exists.
    HBITMAP mask = CreateBitmap(width, height, 1, 1, std::vector<BYTE>(maskRowBytes * height, 0).data());
    ICONINFO info = {TRUE, 0, 0, mask, bitmap};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(bitmap);
    DeleteObject(mask);
    return icon;
}

HICON Solid24BitIcon(COLORREF colour)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 16;
    info.bmiHeader.biHeight = 16;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return nullptr;
    auto* bytes = static_cast<BYTE*>(bits);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            BYTE* pixel = bytes + y * 48 + x * 3;    // 16 pixels of 3 bytes: rows need no padding
            pixel[0] = GetBValue(colour);
            pixel[1] = GetGValue(colour);
            // DIB pixels are stored blue, green, red, the reverse of COLORREF's byte order.
            pixel[2] = GetRValue(colour);
        }
    // Sixteen zero words make sixteen 16-pixel rows of clear mask bits, so every pixel is opaque.
    const WORD opaque[16] = {};
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, opaque);
    ICONINFO iconInfo = {TRUE, 0, 0, mask, bitmap};
    HICON icon = CreateIconIndirect(&iconInfo);
    DeleteObject(mask);
    DeleteObject(bitmap);
    return icon;
}

HICON LeftHalfIcon(COLORREF colour)
{
    void* bits = nullptr;
    HBITMAP dib = CreateAlphaDibSection(nullptr, 16, 16, &bits);
    // Packed as 0x00RRGGBB, so memory holds blue, green, red, then an alpha of 0.
    const DWORD bgr = GetBValue(colour) | GetGValue(colour) << 8 | GetRValue(colour) << 16;
    for (int i = 0; i < 256; ++i)
        static_cast<DWORD*>(bits)[i] = i % 16 < 8 ? bgr : 0;
    WORD rows[16];
    for (WORD& row : rows)
        row = 0xFF00;
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, rows);
    ICONINFO info = {TRUE, 0, 0, mask, dib};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(dib);
    DeleteObject(mask);
    return icon;
}

SIZE BitmapSize(HBITMAP bitmap)
{
    BITMAP description = {};
    // A null or non-bitmap handle gives 0 x 0, so DibPixel rejects every coordinate for it.
    if (!bitmap || !GetObjectW(bitmap, sizeof(description), &description))
        return SIZE{0, 0};
    return SIZE{description.bmWidth, description.bmHeight};
}

GuardedBuffer::GuardedBuffer(const std::vector<BYTE>& bytes) : m_size(bytes.size())
{
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    const size_t page = system.dwPageSize;
    // One extra page for the guard: with 4096-byte pages and 5000 bytes this reserves 3 pages.
    const size_t pages = (bytes.size() + page - 1) / page + 1;
    m_base = static_cast<BYTE*>(VirtualAlloc(nullptr, pages * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    VirtualProtect(m_base + (pages - 1) * page, page, PAGE_NOACCESS, &old);
    // The data ends exactly where the guard page begins: in the example it starts at 8192 - 5000 =
    // 3192. An empty vector points straight at the guard page with size 0.
    m_data = m_base + (pages - 1) * page - bytes.size();
    if (!bytes.empty())
        std::memcpy(m_data, bytes.data(), bytes.size());
}

GuardedBuffer::~GuardedBuffer()
{
    VirtualFree(m_base, 0, MEM_RELEASE);
}

} // namespace imagetest
