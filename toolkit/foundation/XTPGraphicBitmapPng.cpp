/*
 * Decodes PNG data from memory or a framework file with libpng into packed 8-bit RGB or RGBA rows,
 * then turns those rows into a 32-bit top-down DIB section that CXTPGraphicBitmapPng attaches.
 * Every loader resets the bitmap first; the two ReadPngRows overloads check the 8-byte signature,
 * then ReadPngRowsFrom runs Decode under setjmp, with libpng's error handler long-jumping back to
 * it, and frees the libpng state afterwards. A resource is wrapped in a memory file and a path in
 * an opened file, both ending in LoadFromStream. The malloc'd rows travel in XTPPngRows until
 * AttachRows frees them, whether or not the DIB could be made.
 */
#include "toolkit/foundation/XTPGraphicBitmapPng.h"

#include "framework/File.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

namespace {

// Where the encoded bytes come from: a block of memory, or a framework file read from its
// current position.
struct PngSource {
    const BYTE* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    CFile* file = nullptr; // not owned
};

// Fills buffer with exactly count bytes; false when the source has fewer or the file fails.
// A framework file throws on a failed read: the exception is caught here, because it must not
// unwind through libpng's C frames.
bool ReadSource(PngSource& source, BYTE* buffer, size_t count)
{
    if (!source.file) {
        // Position never exceeds size, so this subtraction cannot wrap, and comparing against the
        // remainder avoids overflowing position + count.
        if (count > source.size - source.position)
            return false;
        std::memcpy(buffer, source.data + source.position, count);
        source.position += count;
        return true;
    }
    try {
        while (count > 0) {
            // Each read is capped at 0x10000000 bytes so the count fits a UINT; short reads loop,
            // and a read of 0 bytes means the file ended early.
            const UINT chunk = static_cast<UINT>(count < 0x10000000 ? count : 0x10000000);
            const UINT got = source.file->Read(buffer, chunk);
            if (got == 0)
                return false;
            buffer += got;
            count -= got;
        }
        return true;
    } catch (...) {
        return false;
    }
}

// libpng reports every failure through png_error, which long-jumps back to ReadPngRows; no C++
// exception is ever thrown through libpng's C frames.
void PngRead(png_structp png, png_bytep buffer, size_t count)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // png_error ends in PngError, so this call does not return.
    if (!source || !ReadSource(*source, buffer, count))
        png_error(png, "read past the end of the data");
}

void PngError(png_structp png, png_const_charp)
{
    // The message is ignored: failure is reported only as false from Decode.
    png_longjmp(png, 1);
}

// The part of the decode that runs under setjmp. It holds only plain C state, so a long jump
// out of libpng skips no destructor; everything it allocates is reachable from `state` and freed
// by the caller on failure.
struct DecodeState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    BYTE* rows = nullptr;
    png_bytep* rowPointers = nullptr;
};

bool Decode(DecodeState& state, PngSource& source, XTPPngRows& out)
{
    // setjmp returns nonzero when PngError long-jumps back; whatever was allocated by then is
    // still in state for the caller to free.
    if (setjmp(png_jmpbuf(state.png)))
        return false;

    png_set_read_fn(state.png, &source, &PngRead);
    // The caller has already consumed and checked the 8 signature bytes.
    png_set_sig_bytes(state.png, 8);
    // libpng refuses larger images while it reads the header, before any row memory exists.
    png_set_user_limits(state.png, CXTPGraphicBitmapPng::kMaxSide, CXTPGraphicBitmapPng::kMaxSide);
    png_read_info(state.png, state.info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(state.png, state.info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    // Each side may pass yet the product fail: 20000 x 20000 x 4 is 1.6e9 bytes, over the
    // 268435456-byte cap.
    if (width == 0 || height == 0 || width > CXTPGraphicBitmapPng::kMaxSide ||
        height > CXTPGraphicBitmapPng::kMaxSide ||
        static_cast<unsigned long long>(width) * height * 4 > CXTPGraphicBitmapPng::kMaxPixelBytes)
        return false;

    // These transforms bring every colour type to 8 bits per sample with 3 or 4 channels; palette,
    // low bit depths and tRNS are expanded, grey becomes RGB.
    if (bitDepth == 16)
        png_set_strip_16(state.png);
    if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8 || png_get_valid(state.png, state.info, PNG_INFO_tRNS))
        png_set_expand(state.png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(state.png);
    png_color_16p background = nullptr;
    if (png_get_bKGD(state.png, state.info, &background) && background) {
        // libpng composites transparent pixels onto the file's background colour.
        png_set_background(state.png, background, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
        out.background[0] = static_cast<BYTE>(background->red & 0xFF);
        out.background[1] = static_cast<BYTE>(background->green & 0xFF);
        out.background[2] = static_cast<BYTE>(background->blue & 0xFF);
    }
    double fileGamma = 0;
    if (png_get_gAMA(state.png, state.info, &fileGamma))
        png_set_gamma(state.png, 2.2, fileGamma);
    // Without this an interlaced image would come back with its first pass only.
    png_set_interlace_handling(state.png);

    // Width, depth and channels are read again because the transforms above change the output
    // layout.
    png_read_update_info(state.png, state.info);
    png_get_IHDR(state.png, state.info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    const unsigned long long rowBytes = png_get_rowbytes(state.png, state.info);
    const int channels = png_get_channels(state.png, state.info);
    // Anything other than 8-bit RGB or RGBA after the transforms is refused, as MakeDibFromRows
    // accepts only that.
    if ((channels != 3 && channels != 4) || bitDepth != 8 || rowBytes < static_cast<unsigned long long>(width) * channels)
        return false;
    const unsigned long long total = rowBytes * height;
    // The byte cap is checked again on the real row size, so the size_t casts below cannot
    // truncate.
    if (total > CXTPGraphicBitmapPng::kMaxPixelBytes)
        return false;

    state.rows = static_cast<BYTE*>(std::malloc(static_cast<size_t>(total)));
    state.rowPointers = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!state.rows || !state.rowPointers)
        return false;
    for (png_uint_32 y = 0; y < height; ++y)
        state.rowPointers[y] = state.rows + static_cast<size_t>(rowBytes) * y;
    png_read_image(state.png, state.rowPointers);
    png_read_end(state.png, nullptr);

    // The rows are handed on packed at width x channels, the layout MakeDibFromRows reads.
    if (rowBytes != static_cast<unsigned long long>(width) * channels) {
        const size_t packed = static_cast<size_t>(width) * channels;
        for (png_uint_32 y = 1; y < height; ++y)
            std::memmove(state.rows + packed * y, state.rowPointers[y], packed);
    }
    out.width = width;
    out.height = height;
    out.channels = channels;
    return true;
}

} // namespace

namespace {

// The signature has been read from the source already (8 bytes).
bool ReadPngRowsFrom(PngSource& source, XTPPngRows& out)
{
    DecodeState state;
    // PngError is the only error handler registered; warnings use libpng's default.
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngError, nullptr);
    if (!state.png)
        return false;
    state.info = png_create_info_struct(state.png);
    // Decode runs only when the info struct was created.
    const bool decoded = state.info && Decode(state, source, out);

    // The row pointer array is freed on both paths; the pixel rows are freed only on failure.
    std::free(state.rowPointers);
    png_destroy_read_struct(&state.png, state.info ? &state.info : nullptr, nullptr);
    if (!decoded) {
        std::free(state.rows);
        out.width = out.height = 0;
        out.channels = 0;
        return false;
    }
    // Ownership of the rows passes to out here.
    out.rows = state.rows;
    return true;
}

void ClearRows(XTPPngRows& out)
{
    std::free(out.rows);
    out.rows = nullptr;
    out.width = out.height = 0;
    out.channels = 0;
}

} // namespace

bool ReadPngRows(const void* data, size_t size, XTPPngRows& out)
{
    // Any rows already in out are freed, so out must hold null or malloc'd rows on entry.
    ClearRows(out);
    if (!data || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0)
        return false;
    PngSource source;
    source.data = static_cast<const BYTE*>(data);
    source.size = size;
    // Reading starts after the signature that png_sig_cmp just checked.
    source.position = 8;
    return ReadPngRowsFrom(source, out);
}

bool ReadPngRows(CFile* file, XTPPngRows& out)
{
    ClearRows(out);
    if (!file)
        return false;
    PngSource source;
    source.file = file;
    BYTE signature[8];
    if (!ReadSource(source, signature, sizeof(signature)) || png_sig_cmp(signature, 0, 8) != 0)
        return false;
    return ReadPngRowsFrom(source, out);
}

HBITMAP MakeDibFromRows(const BYTE* rows, unsigned width, unsigned height, int channels)
{
    if (!rows || width == 0 || height == 0 || (channels != 3 && channels != 4) ||
        width > CXTPGraphicBitmapPng::kMaxSide || height > CXTPGraphicBitmapPng::kMaxSide)
        return nullptr;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    // A negative height makes row 0 the top row, matching the decoded order.
    info.bmiHeader.biHeight = -static_cast<LONG>(height); // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits) {
        if (dib)
            DeleteObject(dib);
        return nullptr;
    }
    auto* target = static_cast<BYTE*>(bits);
    for (size_t y = 0; y < height; ++y) {
        // Source rows are packed at width x channels bytes, the layout Decode leaves.
        const BYTE* source = rows + y * width * static_cast<size_t>(channels);
        BYTE* line = target + y * width * size_t{4};
        for (size_t x = 0; x < width; ++x, source += channels, line += 4) {
            // RGB samples are swapped into the DIB's blue, green, red order; alpha stays
            // unpremultiplied, and is 0 for three-channel images.
            line[0] = source[2];
            line[1] = source[1];
            line[2] = source[0];
            line[3] = channels == 4 ? source[3] : 0;
        }
    }
    return dib;
}

void CXTPGraphicBitmapPng::Reset()
{
    m_alpha = FALSE;
    // Releases the bitmap held from any earlier load, so a failed load leaves none.
    DeleteObject();
}

BOOL CXTPGraphicBitmapPng::AttachRows(XTPPngRows& decoded)
{
    HBITMAP dib = MakeDibFromRows(decoded.rows, decoded.width, decoded.height, decoded.channels);
    // The rows are freed before the DIB check, so a failed DIB leaks nothing.
    std::free(decoded.rows);
    decoded.rows = nullptr;
    if (!dib)
        return FALSE;
    Attach(dib);
    m_alpha = decoded.channels == 4;
    return TRUE;
}

BOOL CXTPGraphicBitmapPng::LoadFromMemory(const void* data, size_t size)
{
    Reset();
    XTPPngRows decoded;
    if (!ReadPngRows(data, size, decoded))
        return FALSE;
    return AttachRows(decoded);
}

BOOL CXTPGraphicBitmapPng::LoadFromStream(CFile* file)
{
    Reset();
    XTPPngRows decoded;
    if (!ReadPngRows(file, decoded))
        return FALSE;
    return AttachRows(decoded);
}

BOOL CXTPGraphicBitmapPng::LoadFromResource(HMODULE module, HRSRC resource)
{
    Reset();
    if (!resource)
        return FALSE;
    HGLOBAL loaded = LoadResource(module, resource);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = SizeofResource(module, resource);
    // Resources of 9 bytes or fewer are refused before any decoding.
    if (!data || size <= 9)
        return FALSE;
    // The memory file reads the locked resource bytes directly for LoadFromStream.
    CMemFile file(static_cast<const BYTE*>(data), size);
    return LoadFromStream(&file);
}

BOOL CXTPGraphicBitmapPng::LoadFromFile(const wchar_t* path)
{
    Reset();
    CFile file;
    // Other processes may read the file while it is decoded but not write to it.
    if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    return LoadFromStream(&file);
}
