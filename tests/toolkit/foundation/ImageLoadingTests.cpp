// The image manager's loaders and bitmap routines: resource and file bitmaps, .ico files and
// icon groups, toolbar resources, strip splitting, icon scaling, premultiplying, the saved bitmap
// block and the fallback compositor. Damaged inputs are refused without reading past their data.

#include "tests/toolkit/foundation/ImageTestSupport.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPOsVersion.h"

#include "framework/Archive.h"
#include "framework/Exception.h"
#include "framework/File.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using imagetest::BitmapSize;
using imagetest::DibPixel;
using imagetest::ImageFixture;
using imagetest::Reference;

namespace {

// Reorders a colour given as red, green, blue, alpha into the blue, green, red, alpha order that
// 32-bit DIB memory keeps, with alpha staying last; every expected colour in these tests goes
// through it before comparing.
std::array<BYTE, 4> Bgra(const std::array<BYTE, 4>& rgba)
{
    return {rgba[2], rgba[1], rgba[0], rgba[3]};
}

// Asserts a bitmap's sides and that each pixel equals the reference colour at its position; with a
// nonzero period the position is taken modulo it, so a picture repeating every 4 pixels is checked
// against its first 4 x 4 block.
void ExpectReferencePixels(HBITMAP bitmap, int width, int height, int period = 0)
{
    ASSERT_NE(nullptr, bitmap);
    const SIZE size = BitmapSize(bitmap);
    ASSERT_EQ(width, size.cx);
    ASSERT_EQ(height, size.cy);
    // The size check and the y * width + x indexing take DibRows to give the rows top row first,
    // packed at width * 4 bytes with nothing between them.
    const std::vector<BYTE> pixels = imagetest::DibRows(bitmap);
    ASSERT_EQ(static_cast<size_t>(width) * height * 4, pixels.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto want = period ? Reference(x % period, y % period) : Reference(x, y);
            const BYTE* p = pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
            // ASSERT rather than EXPECT leaves the helper at the first wrong pixel, so a bad
            // picture reports one position and not hundreds.
            ASSERT_EQ(Bgra(want), (std::array<BYTE, 4>{p[0], p[1], p[2], p[3]})) << x << "," << y;
        }
}

// An image may own an alpha bitmap, an icon or both; each is released, and the vector is emptied
// so the same vector can be handed to the next load.
void FreeImages(std::vector<XTPLoadedIconImage>& images)
{
    for (auto& image : images) {
        if (image.alphaBitmap)
            DeleteObject(image.alphaBitmap);
        if (image.icon)
            DestroyIcon(image.icon);
    }
    images.clear();
}

// A packed 32-bit DIB of the size, pixels from the reference formula.
std::vector<BYTE> PackedDib(LONG width, LONG height, WORD bitCount = 32, WORD planes = 1, DWORD headerSize = 40)
{
    BITMAPINFOHEADER header = {};
    // Header size, plane count and depth are written as given, so the damaged cases can put one
    // wrong field into an otherwise normal header.
    header.biSize = headerSize;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = planes;
    header.biBitCount = bitCount;
    header.biCompression = BI_RGB;
    std::vector<BYTE> bytes(sizeof(header));
    std::memcpy(bytes.data(), &header, sizeof(header));
    // Pixels are appended only for sides from 1 to 63; any other size yields the 40-byte header
    // alone, which is how the "header alone", wrapping-width and over-tall cases get buffers far
    // shorter than their headers describe. A positive height means bottom-up rows, so the
    // picture's last row is written first.
    if (width > 0 && height > 0 && width < 64 && height < 64)
        for (int y = height - 1; y >= 0; --y)
            for (int x = 0; x < width; ++x) {
                // Four bytes per pixel with no row padding, since a 32-bit row is always a whole
                // number of DWORDs.
                const auto p = Bgra(Reference(x, y));
                bytes.insert(bytes.end(), p.begin(), p.end());
            }
    return bytes;
}

// GuardedBuffer places the bytes against an inaccessible page, so reading even one byte past the
// data faults instead of passing unnoticed.
TEST(ImageLoading, PackedDibsAreCheckedAgainstTheirRealLength)
{
    {
        const auto good = PackedDib(4, 3);
        imagetest::GuardedBuffer buffer(good);
        // The good case: a 40-byte header and 4 x 3 x 4 = 48 pixel bytes, 88 in all, exactly what
        // the header calls for.
        HBITMAP dib = CreateAlphaDibFromPackedDib(buffer.Data(), buffer.Size(), false);
        ExpectReferencePixels(dib, 4, 3);
        DeleteObject(dib);
    }
    struct Bad {
        const char* what;
        std::vector<BYTE> bytes;
    };
    // Dropping the last byte leaves 87 of the 88 bytes needed, the smallest shortfall the loader
    // has to notice.
    auto shortByOne = PackedDib(4, 3);
    shortByOne.pop_back();
    const std::vector<Bad> bad = {
        {"one byte short", shortByOne},
        {"header alone", PackedDib(64, 3)},
        {"shorter than a header", std::vector<BYTE>(20, 0)},
        {"header size 41", PackedDib(4, 3, 32, 1, 41)},
        {"two planes", PackedDib(4, 3, 32, 2)},
        {"24 bits", PackedDib(4, 3, 24)},
        {"width 0", PackedDib(0, 3)},
        {"negative height", PackedDib(4, -3)},
        // 0x40000000 x 4 overflows 32 bits to 0 on i686 when multiplied there.
        {"a width whose byte count wraps", PackedDib(0x40000000, 1)},
        {"taller than the cap", PackedDib(1, 40000)},
    };
    // Every damaged buffer must give null; the message names the case, since all of them run
    // through the one loop.
    for (const Bad& b : bad) {
        imagetest::GuardedBuffer buffer(b.bytes);
        EXPECT_EQ(nullptr, CreateAlphaDibFromPackedDib(buffer.Data(), buffer.Size(), false)) << b.what;
    }
}

TEST(ImageLoading, ResourceBitmapsComeBackByKind)
{
    // The module's resources as the checks below use them: 100 a 5 x 3 PNG, 101 a 4 x 3 32-bit
    // bitmap, 102 a bitmap too short for its header, 104 a cut PNG, and 999 absent.
    HMODULE module = imagetest::ImageResourceModule();
    ASSERT_NE(nullptr, module);
    // Starting at -1, which is neither TRUE nor FALSE, shows that the loader really wrote the
    // flag.
    BOOL alpha = -1;
    HBITMAP png = LoadResourceBitmapFromModule(module, MAKEINTRESOURCEW(100), &alpha);
    ExpectReferencePixels(png, 5, 3);
    EXPECT_TRUE(alpha);
    DeleteObject(png);

    EXPECT_TRUE(IsBitmapResource32Bpp(module, MAKEINTRESOURCEW(101)));
    HBITMAP bmp32 = LoadResourceBitmapFromModule(module, MAKEINTRESOURCEW(101), &alpha);
    ExpectReferencePixels(bmp32, 4, 3);
    EXPECT_TRUE(alpha);
    DeleteObject(bmp32);

    // A 32-bit header over 100 bytes of pixels (16 x 16 needs 1024): refused, never over-read.
    EXPECT_EQ(nullptr, CreateAlphaDibFromPackedDib(nullptr, 0, false));
    // Finding 102 as type 2, the standard bitmap resource type, shows that the refusal below comes
    // from its short data and not from a missing resource.
    HRSRC shortResource = FindResourceW(module, MAKEINTRESOURCEW(102), MAKEINTRESOURCEW(2));
    ASSERT_NE(nullptr, shortResource);
    EXPECT_EQ(nullptr, LoadAlphaBitmapResource(module, MAKEINTRESOURCEW(102)));

    EXPECT_FALSE(IsPngResource(module, MAKEINTRESOURCEW(101)));
    EXPECT_TRUE(IsPngResource(module, MAKEINTRESOURCEW(104)));
    // The flag was left TRUE by the load before; expecting FALSE afterwards shows a failed load
    // resets it.
    EXPECT_EQ(nullptr, LoadResourceBitmapFromModule(module, MAKEINTRESOURCEW(104), &alpha)) << "cut PNG";
    EXPECT_FALSE(alpha);
    EXPECT_EQ(nullptr, LoadResourceBitmapFromModule(module, MAKEINTRESOURCEW(999), &alpha));
}

TEST(ImageLoading, ImageFilesLoadAsAlphaOrPlainBitmaps)
{
    // The probes go by content: the PNG and BMP answers differ for files of each kind, and a
    // missing file is answered false and does not raise.
    EXPECT_TRUE(IsPngFile(ImageFixture(L"rgba.png")));
    EXPECT_FALSE(IsPngFile(ImageFixture(L"rgba32.bmp")));
    EXPECT_TRUE(IsBmpFile32Bpp(ImageFixture(L"rgba32.bmp")));
    EXPECT_FALSE(IsBmpFile32Bpp(ImageFixture(L"rgb24.bmp")));
    EXPECT_FALSE(IsPngFile(ImageFixture(L"missing.png")));

    BOOL alpha = FALSE;
    HBITMAP bmp32 = LoadImageFileAsBitmap(ImageFixture(L"rgba32.bmp"), &alpha);
    ExpectReferencePixels(bmp32, 4, 3);
    EXPECT_TRUE(alpha);
    DeleteObject(bmp32);

    HBITMAP png = LoadImageFileAsBitmap(ImageFixture(L"rgba.png"), &alpha);
    ExpectReferencePixels(png, 5, 3);
    EXPECT_TRUE(alpha);
    DeleteObject(png);

    // A 24-bit BMP still loads, but as a plain bitmap with the alpha flag FALSE.
    HBITMAP bmp24 = LoadImageFileAsBitmap(ImageFixture(L"rgb24.bmp"), &alpha);
    ASSERT_NE(nullptr, bmp24);
    EXPECT_FALSE(alpha);
    EXPECT_EQ(4, BitmapSize(bmp24).cx);
    DeleteObject(bmp24);
}

// 32-bit .bmp files as editors write them for pictures with alpha: longer info headers with
// colour masks, top-down rows, channels in another byte order. Each gives the reference pixels,
// upright and with their alpha.
TEST(ImageLoading, ThirtyTwoBitBmpFilesOfEveryHeaderAndRowOrder)
{
    for (const wchar_t* file : {L"rgba32-topdown.bmp", L"rgba32-bitfields.bmp", L"rgba32-v4.bmp", L"rgba32-v5.bmp",
                                L"rgba32-v5-topdown.bmp", L"rgba32-v5-plain.bmp", L"rgba32-v5-rgba-order.bmp"}) {
        // SCOPED_TRACE wants a narrow string; copying the wide name one unit at a time works
        // because the fixture names are plain ASCII.
        SCOPED_TRACE(std::string(file, file + wcslen(file)));
        EXPECT_TRUE(IsBmpFile32Bpp(ImageFixture(file)));
        BOOL alpha = FALSE;
        HBITMAP bitmap = LoadImageFileAsBitmap(ImageFixture(file), &alpha);
        ExpectReferencePixels(bitmap, 4, 3);
        EXPECT_TRUE(alpha);
        if (bitmap)
            DeleteObject(bitmap);
    }
}

// A PNG image of an icon file or resource (the reference picture repeating every 4 pixels) is
// not a bitmap with a header: the system's icon reader makes it an icon of its own size.
void ExpectPngIcon(const XTPLoadedIconImage& image, int size)
{
    // The icon must be the only thing the entry yields, and its sides must equal the size passed
    // in.
    ASSERT_NE(nullptr, image.icon) << "a PNG image is read into an icon";
    EXPECT_EQ(nullptr, image.alphaBitmap);
    EXPECT_EQ(size, image.width);
    EXPECT_EQ(size, image.height);
    ICONINFO info = {};
    // GetIconInfo hands back the icon's colour and mask bitmaps for the caller to delete, which
    // the last two lines do.
    ASSERT_TRUE(GetIconInfo(image.icon, &info));
    ExpectReferencePixels(info.hbmColor, size, size, 4);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}

// Each case gives the size asked (0 x 0 asks for every image), whether the load succeeds and the
// widths stored; a size no entry has, a file that is not an .ico, bad directories and a missing
// file fail with nothing stored.
TEST(ImageLoading, IcoFilesGiveTheirImagesBySize)
{
    struct Case {
        const wchar_t* file;
        int width, height;
        bool result;
        std::vector<int> widths; // of the images stored, in order
    };
    const std::vector<Case> cases = {
        {L"two-sizes.ico", 0, 0, true, {16, 32}},
        {L"two-sizes.ico", 32, 32, true, {32}},
        {L"two-sizes.ico", 24, 24, false, {}},
        {L"eight-bit.ico", 0, 0, true, {16}},
        {L"png-256.ico", 0, 0, true, {256}},
        {L"png-256.ico", 256, 256, true, {256}},
        {L"count-past-file.ico", 0, 0, false, {}},
        {L"entry-past-end.ico", 0, 0, false, {}},
        {L"entry-short.ico", 0, 0, false, {}},
        {L"rgba.png", 0, 0, false, {}},
        {L"missing.ico", 0, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " at " << c.width);
        std::vector<XTPLoadedIconImage> images;
        EXPECT_EQ(c.result, LoadIcoFileImages(ImageFixture(c.file), c.width, c.height, images));
        // Asserting the count first keeps the loop below from indexing past a shorter vector.
        ASSERT_EQ(c.widths.size(), images.size());
        for (size_t i = 0; i < images.size(); ++i) {
            EXPECT_EQ(c.widths[i], images[i].width);
            EXPECT_EQ(c.widths[i], images[i].height);
        }
        FreeImages(images);
    }

    // Beyond sizes, the kinds: the 32-bit 32 x 32 entry comes back as an alpha bitmap with the
    // reference pixels, the PNG entry as an icon, and the 8-bit entry as an icon whose own size is
    // 16.
    std::vector<XTPLoadedIconImage> images;
    ASSERT_TRUE(LoadIcoFileImages(ImageFixture(L"two-sizes.ico"), 0, 0, images));
    ExpectReferencePixels(images[1].alphaBitmap, 32, 32);
    FreeImages(images);
    ASSERT_TRUE(LoadIcoFileImages(ImageFixture(L"png-256.ico"), 0, 0, images));
    ExpectPngIcon(images[0], 256);
    FreeImages(images);
    ASSERT_TRUE(LoadIcoFileImages(ImageFixture(L"eight-bit.ico"), 0, 0, images));
    ASSERT_NE(nullptr, images[0].icon);
    EXPECT_EQ(16, GetIconPixelSize(images[0].icon).cx);
    FreeImages(images);
}

// An entry is taken at the size its directory gives, whatever the size its own bitmap header
// gives: the picture comes from the header's sides (its data is laid out by them) and is stored
// at the directory's size.
TEST(ImageLoading, AnIcoEntryWhoseHeaderGivesAnotherSizeIsTakenAtTheDirectorysSize)
{
    // bytes[6] and bytes[7] are the first directory entry's width and height, right after the
    // 6-byte file header; 6 + 32 covers that header and both 16-byte entries.
    auto bytes = imagetest::ReadFixture(L"two-sizes.ico");
    ASSERT_GE(bytes.size(), 6u + 32u);
    ASSERT_EQ(16, bytes[6]) << "the first entry is the 16 x 16 image";
    // Only the directory changes to 20 x 20; the entry's own bitmap header still says 16 x 16, so
    // the two disagree.
    bytes[6] = 20;
    bytes[7] = 20;
    imagetest::GuardedBuffer file(bytes);
    std::vector<XTPLoadedIconImage> images;
    ASSERT_TRUE(LoadIcoImagesFromMemory(file.Data(), file.Size(), 0, 0, images));
    ASSERT_EQ(2u, images.size());
    EXPECT_EQ(20, images[0].width);
    EXPECT_EQ(20, images[0].height);
    ASSERT_NE(nullptr, images[0].alphaBitmap);
    EXPECT_EQ(16, BitmapSize(images[0].alphaBitmap).cx) << "the header's own sides";
    EXPECT_EQ(32, images[1].width);
    FreeImages(images);
    // Asking for 20 x 20 matches the edited entry alone, and asking for 16 x 16 matches nothing,
    // because entries are matched on the directory's size.
    ASSERT_TRUE(LoadIcoImagesFromMemory(file.Data(), file.Size(), 20, 20, images));
    ASSERT_EQ(1u, images.size());
    FreeImages(images);
    EXPECT_FALSE(LoadIcoImagesFromMemory(file.Data(), file.Size(), 16, 16, images)) << "the directory says 20";
    FreeImages(images);
}

// A one-image .ico file of a 4 x 4 picture at the depth given, every pixel of one colour and
// none masked out. The colour table holds `tableEntries` entries (after the three masks when the
// compression is BI_BITFIELDS), whatever `clrUsed` claims: a file with fewer than it claims is
// short of what the system reads.
std::vector<BYTE> OneImageIco(WORD bitCount, DWORD compression, DWORD clrUsed, DWORD tableEntries, COLORREF colour)
{
    constexpr int kSide = 4;
    // Rows are rounded up to whole DWORDs: 4 pixels at 24 bits are 96 bits, 12 bytes; at 16 bits
    // 64 bits, 8 bytes.
    const size_t xorStride = ((kSide * bitCount + 31) / 32) * 4;
    // A 1-bit mask row of 4 pixels takes 4 bits, which still rounds up to one DWORD.
    const size_t andStride = 4;
    std::vector<BYTE> image(sizeof(BITMAPINFOHEADER), 0);
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = kSide;
    // An icon image's header counts the colour rows and the mask rows together, hence twice the
    // side.
    header.biHeight = 2 * kSide;
    header.biPlanes = 1;
    header.biBitCount = bitCount;
    header.biCompression = compression;
    // biClrUsed is written as claimed, independently of the table entries actually appended below,
    // which is how the damaged files claim more than they hold.
    header.biClrUsed = clrUsed;
    std::memcpy(image.data(), &header, sizeof(header));
    const auto put32 = [&image](DWORD value) {
        for (int i = 0; i < 4; ++i)
            image.push_back(static_cast<BYTE>(value >> (8 * i)));
    };
    // With BI_BITFIELDS the three masks sit straight after the 40-byte header, ahead of any table
    // entries.
    if (compression == BI_BITFIELDS) {
        put32(0x7C00); // 5-5-5
        put32(0x03E0);
        put32(0x001F);
    }
    for (DWORD i = 0; i < tableEntries; ++i)
        put32(0x00808080); // a grey nothing should draw
    const BYTE r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    for (int y = 0; y < kSide; ++y) {
        std::vector<BYTE> row;
        for (int x = 0; x < kSide; ++x) {
            if (bitCount == 24) {
                row.insert(row.end(), {b, g, r});
            } else { // 16 bits, 5-5-5 either way
                // Pure red in 5-5-5: 0xFF >> 3 is 31, shifted left by 10 gives 0x7C00, and green
                // and blue give 0; stored low byte first.
                const WORD packed = static_cast<WORD>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
                row.insert(row.end(), {static_cast<BYTE>(packed & 0xFF), static_cast<BYTE>(packed >> 8)});
            }
        }
        row.resize(xorStride, 0);
        image.insert(image.end(), row.begin(), row.end());
    }
    // Mask rows of all zero bits leave every pixel opaque.
    image.insert(image.end(), andStride * kSide, 0);

    // A 6-byte file header and one 16-byte directory entry, so the image starts at offset 22.
    std::vector<BYTE> file(6 + 16, 0);
    file[2] = 1; // icons
    file[4] = 1; // one entry
    BYTE* entry = file.data() + 6;
    entry[0] = kSide;
    entry[1] = kSide;
    entry[4] = 1; // planes
    entry[6] = static_cast<BYTE>(bitCount);
    // The byte count and offset go at bytes 8 and 12 of the entry, copied in the machine's
    // little-endian order as the format stores them.
    const DWORD imageBytes = static_cast<DWORD>(image.size()), offset = 6 + 16;
    std::memcpy(entry + 8, &imageBytes, 4);
    std::memcpy(entry + 12, &offset, 4);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

// The colour an icon draws at its centre over a blue 32-bit canvas.
COLORREF IconCentreColour(HICON icon)
{
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP canvas = CreateAlphaDibSection(nullptr, 4, 4, &bits);
    // In DIB memory 0x000000FF is full blue, so a pixel the icon leaves alone reads back as RGB(0,
    // 0, 255).
    for (int i = 0; i < 16; ++i)
        static_cast<DWORD*>(bits)[i] = 0x000000FF;
    HGDIOBJ old = SelectObject(dc, canvas);
    DrawIconEx(dc, 0, 0, icon, 4, 4, 0, nullptr, DI_NORMAL);
    const COLORREF result = GetPixel(dc, 2, 2);
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
    return result;
}

// Every depth but 32 bits becomes an icon through the system's reader, 16 bits as well. Its
// pixels follow the header, the bit-field masks and a colour table of biClrUsed entries, at every
// depth: the system steps over such a table even where no palette is needed, so an image that
// claims one must carry it. Each file ends at an inaccessible page.
TEST(ImageLoading, IcoImagesAreReadPastTheirColourTablesAndRefusedWithoutThem)
{
    const COLORREF kColour = RGB(0xFF, 0x00, 0x00); // exact in 5-5-5 as well
    struct Case {
        const char* what;
        WORD bitCount;
        DWORD compression, clrUsed, tableEntries;
        bool loads;
    };
    // Sizes follow from OneImageIco: at 24 bits with no table the image is 40 + 4 x 12 + 4 x 4 =
    // 104 bytes. In the last case 0x40000000 entries of 4 bytes make 2^32 bytes, which is 0 in
    // 32-bit arithmetic, and the load must still be refused.
    const std::vector<Case> cases = {
        {"16 bits, no table", 16, BI_RGB, 0, 0, true},
        {"16 bits with bit fields", 16, BI_BITFIELDS, 0, 0, true},
        {"24 bits, no table", 24, BI_RGB, 0, 0, true},
        {"24 bits with a two-colour table", 24, BI_RGB, 2, 2, true},
        {"16 bits with a two-colour table", 16, BI_RGB, 2, 2, true},
        {"16 bits, bit fields and a two-colour table", 16, BI_BITFIELDS, 2, 2, true},
        // damaged: the table claimed is not there (the file is 1 KiB short of what is read)
        {"24 bits claiming 256 colours it lacks", 24, BI_RGB, 256, 0, false},
        {"16 bits claiming 256 colours it lacks", 16, BI_RGB, 256, 0, false},
        {"16 bits, bit fields, claiming 256 colours it lacks", 16, BI_BITFIELDS, 256, 0, false},
        {"24 bits claiming 2 colours, holding 1", 24, BI_RGB, 2, 1, false},
        {"24 bits claiming more colours than any table holds", 24, BI_RGB, 0x40000000, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        imagetest::GuardedBuffer file(OneImageIco(c.bitCount, c.compression, c.clrUsed, c.tableEntries, kColour));
        std::vector<XTPLoadedIconImage> images;
        ASSERT_EQ(c.loads, LoadIcoImagesFromMemory(file.Data(), file.Size(), 0, 0, images));
        // A refused load must leave the vector empty, with no half-filled entries.
        if (!c.loads) {
            EXPECT_TRUE(images.empty());
            continue;
        }
        ASSERT_EQ(1u, images.size());
        ASSERT_NE(nullptr, images[0].icon);
        EXPECT_EQ(4, images[0].width);
        // Both the stored width and the icon's own pixel size must be the 4 of the picture.
        EXPECT_EQ(4, GetIconPixelSize(images[0].icon).cx);
        EXPECT_EQ(kColour, IconCentreColour(images[0].icon)) << "the pixels after the table, not the table";
        FreeImages(images);
    }
}

// Each cut is loaded only to show nothing is read past its end; whether the load succeeds is not
// checked. Lengths step by 1 through the first 64 bytes, where the header and directory lie, then
// by 37.
TEST(ImageLoading, CutAndFlippedIcoFilesLoadOrFailWithinTheirData)
{
    const auto original = imagetest::ReadFixture(L"two-sizes.ico");
    ASSERT_FALSE(original.empty());
    std::vector<XTPLoadedIconImage> images;
    for (size_t length = 0; length < original.size(); length += (length < 64 ? 1 : 37)) {
        imagetest::GuardedBuffer cut(std::vector<BYTE>(original.begin(), original.begin() + length));
        LoadIcoImagesFromMemory(cut.Data(), cut.Size(), 0, 0, images);
        FreeImages(images);
    }
    // The header and directory bytes, and some of the first image's header.
    for (size_t at = 0; at < 6 + 32 + 48; ++at)
        for (BYTE flip : {BYTE{0x01}, BYTE{0x40}, BYTE{0x80}, BYTE{0xFF}}) {
            // Four masks per byte, the lowest bit, a middle bit, the top bit and all bits, turn
            // counts, sizes and offsets into values a little off, far too large or wrapped.
            auto bytes = original;
            bytes[at] ^= flip;
            imagetest::GuardedBuffer flipped(bytes);
            // A flipped file may still load, but success has to come with at least one image.
            if (LoadIcoImagesFromMemory(flipped.Data(), flipped.Size(), 0, 0, images)) {
                EXPECT_FALSE(images.empty());
            }
            FreeImages(images);
        }
}

TEST(ImageLoading, IconResourcesAndGroups)
{
    HMODULE module = imagetest::ImageResourceModule();
    ASSERT_NE(nullptr, module);
    XTPLoadedIconImage image;
    // Group 110 holds 16 and 32 images; asking for 32 x 32 gives the 32-bit one as an alpha bitmap
    // with the reference pixels, and 24 x 24, a size the group lacks, gives false.
    ASSERT_TRUE(LoadIconResourceImage(module, MAKEINTRESOURCEW(110), 32, 32, true, image));
    ExpectReferencePixels(image.alphaBitmap, 32, 32);
    DeleteObject(image.alphaBitmap);
    EXPECT_FALSE(LoadIconResourceImage(module, MAKEINTRESOURCEW(110), 24, 24, true, image));

    std::vector<XTPLoadedIconImage> images;
    ASSERT_TRUE(LoadIconGroupImages(module, MAKEINTRESOURCEW(110), 0, 0, images));
    ASSERT_EQ(2u, images.size());
    EXPECT_EQ(16, images[0].width);
    EXPECT_EQ(32, images[1].width);
    FreeImages(images);

    ASSERT_TRUE(LoadIconGroupImages(module, MAKEINTRESOURCEW(111), 0, 0, images));
    ASSERT_EQ(1u, images.size());
    // Group 111 holds a single 8-bit image, which is kept as an icon instead of becoming an alpha
    // bitmap.
    EXPECT_NE(nullptr, images[0].icon) << "an 8-bit image stays an icon";
    FreeImages(images);

    // A PNG image in an icon resource: read by the system's icon reader, at the size asked.
    ASSERT_TRUE(LoadIconGroupImages(module, MAKEINTRESOURCEW(112), 0, 0, images));
    ASSERT_EQ(1u, images.size());
    ExpectPngIcon(images[0], 256);
    FreeImages(images);
    // The same image variable is reused; ExpectPngIcon requires its alpha bitmap to be null, so
    // only the icon needs destroying.
    ASSERT_TRUE(LoadIconResourceImage(module, MAKEINTRESOURCEW(112), 256, 256, true, image));
    ExpectPngIcon(image, 256);
    DestroyIcon(image.icon);

    // A directory that counts four entries and holds one: the one there is used.
    ASSERT_TRUE(LoadIconGroupImages(module, MAKEINTRESOURCEW(130), 0, 0, images));
    EXPECT_EQ(1u, images.size());
    FreeImages(images);
}

TEST(ImageLoading, ToolbarResourcesDropSeparatorsAndRefuseShortData)
{
    HMODULE module = imagetest::ImageResourceModule();
    ASSERT_NE(nullptr, module);
    std::vector<UINT> ids;
    SIZE button = {};
    // Resource 120 gives 16 x 15 buttons and three ids, with separators left out of the list.
    ASSERT_TRUE(CXTPImageManager::LoadToolBarResource(module, 120, ids, button));
    EXPECT_EQ((std::vector<UINT>{100, 101, 102}), ids);
    EXPECT_EQ(16, button.cx);
    EXPECT_EQ(15, button.cy);
    EXPECT_FALSE(CXTPImageManager::LoadToolBarResource(module, 121, ids, button)) << "ten items counted, two there";
    // After the refused load the vector is empty, not left holding the ids of the earlier call.
    EXPECT_TRUE(ids.empty());
    EXPECT_FALSE(CXTPImageManager::LoadToolBarResource(module, 0, ids, button));
    EXPECT_FALSE(CXTPImageManager::LoadToolBarResource(module, 999, ids, button));
}

// A 32-bit bitmap's rows come back bottom-up with a header of positive height whichever way the
// bitmap keeps them: a bottom-up section, a PNG picture's top-down section, a device bitmap (for
// which GDI answers bit fields). A copy of each is the picture upright.
TEST(ImageLoading, ThirtyTwoBitRowsComeBackBottomUpWhicheverWayTheBitmapKeepsThem)
{
    struct Case {
        const char* what;
        std::function<HBITMAP()> make;
    };
    const std::vector<Case> cases = {
        {"bottom-up section",
         [] { return CreateAlphaDibFromPackedDib(PackedDib(5, 3).data(), PackedDib(5, 3).size(), false); }},
        {"top-down PNG section", [] { return LoadImageFileAsBitmap(ImageFixture(L"rgba.png"), nullptr); }},
        {"device bitmap",
         [] {
             // A device bitmap has no DIB memory of its own to write into, so its pixels go in
             // through SetBitmapBits.
             HBITMAP bitmap = CreateBitmap(5, 3, 1, 32, nullptr);
             std::vector<BYTE> rows; // top row first, as SetBitmapBits takes them
             for (int y = 0; y < 3; ++y)
                 for (int x = 0; x < 5; ++x) {
                     const auto p = Bgra(Reference(x, y));
                     rows.insert(rows.end(), p.begin(), p.end());
                 }
             SetBitmapBits(bitmap, static_cast<DWORD>(rows.size()), rows.data());
             return bitmap;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HBITMAP bitmap = c.make();
        ASSERT_NE(nullptr, bitmap);
        XTP_BITMAP32_HEADER header;
        std::unique_ptr<BYTE[]> pixels;
        UINT size = 0;
        ASSERT_TRUE(GetBitmap32Bits(nullptr, bitmap, header, pixels, size));
        // 5 x 3 pixels at 4 bytes each: 60 bytes.
        EXPECT_EQ(60u, size);
        EXPECT_EQ(5, header.header.biWidth);
        EXPECT_EQ(3, header.header.biHeight) << "bottom-up";
        EXPECT_EQ(32, header.header.biBitCount);
        for (int x = 0; x < 5; ++x) {
            const BYTE* p = pixels.get() + x * 4; // the first row read: the picture's bottom row
            // With 3 rows the bottom row is row 2 of the reference picture.
            EXPECT_EQ(Bgra(Reference(x, 2)), (std::array<BYTE, 4>{p[0], p[1], p[2], p[3]})) << x;
        }
        // The copy must come out upright whatever row order the source kept.
        HBITMAP copy = CopyAlphaBitmap(bitmap);
        ExpectReferencePixels(copy, 5, 3);
        DeleteObject(copy);
        DeleteObject(bitmap);
    }
}

// The bitmap routines the loaders share: a 32-bit bitmap's rows read whole, a bitmap's DIB data
// as the archive form keeps it, the toolbar resource's id array, and the version test as a byte.
TEST(ImageLoading, BitmapRoutinesReadRowsDibDataAndToolbarItems)
{
    void* bits = nullptr;
    HBITMAP picture = CreateAlphaDibSection(nullptr, 5, 4, &bits);
    // Each pixel holds its own index under alpha 0x80, so a row returned in another order shows up
    // as a wrong index.
    for (int i = 0; i < 20; ++i)
        static_cast<DWORD*>(bits)[i] = 0x80000000u | static_cast<DWORD>(i);
    XTP_BITMAP32_HEADER header;
    std::unique_ptr<BYTE[]> pixels;
    UINT size = 0;
    ASSERT_TRUE(GetBitmap32Bits(nullptr, picture, header, pixels, size));
    // 5 x 4 pixels at 4 bytes: 80 bytes.
    EXPECT_EQ(80u, size);
    EXPECT_EQ(5, header.header.biWidth);
    EXPECT_EQ(4, header.header.biHeight) << "bottom-up";
    EXPECT_EQ(32, header.header.biBitCount);
    // Index 7 holding 7 means the returned rows are in the same order the section's memory was
    // filled in.
    EXPECT_EQ(0x80000007u, reinterpret_cast<const DWORD*>(pixels.get())[7]);

    std::unique_ptr<BYTE[]> dibPixels, dibHeader;
    DWORD pixelSize = 0, headerSize = 0;
    ASSERT_TRUE(GetBitmapDibData(picture, dibPixels, pixelSize, dibHeader, headerSize));
    EXPECT_EQ(80u, pixelSize);
    EXPECT_EQ(sizeof(BITMAPINFOHEADER) + 3 * sizeof(DWORD), headerSize) << "three DWORDs after a 32-bit header";
    DeleteObject(picture);

    HBITMAP plain = CreateBitmap(4, 4, 1, 24, nullptr);
    EXPECT_FALSE(GetBitmap32Bits(nullptr, plain, header, pixels, size)) << "not 32 bits per pixel";
    // A refused read leaves the pixel pointer null and the size 0, not stale values from the call
    // before.
    EXPECT_EQ(nullptr, pixels.get());
    EXPECT_EQ(0u, size);
    DeleteObject(plain);
    EXPECT_FALSE(GetBitmapDibData(nullptr, dibPixels, pixelSize, dibHeader, headerSize));
    EXPECT_EQ(0u, pixelSize);

    // Four header WORDs (1, 16, 15, 3), then the item ids with a 0 among them; the items must
    // start at the fifth WORD.
    const WORD resource[] = {1, 16, 15, 3, 100, 0, 101};
    const WORD* items = ToolBarResourceItems(reinterpret_cast<const XTP_TOOLBAR_RESOURCE_HEADER*>(resource));
    EXPECT_EQ(resource + 4, items);
    EXPECT_EQ(100, items[0]);

    // The byte form must agree with the cached version answer, 1 for true and 0 for false.
    EXPECT_EQ(GetOsVersionCache().IsWin2000OrLater() ? 1 : 0, IsWin2000OrLaterTest());
}

TEST(ImageLoading, SplittingAStripRefusesZeroCountsAndTooNarrowBitmaps)
{
    // A 48 x 16 strip divides into three 16 x 16 parts.
    const auto packed = PackedDib(48, 16);
    HBITMAP strip = CreateAlphaDibFromPackedDib(packed.data(), packed.size(), false);
    ASSERT_NE(nullptr, strip);
    // 49 slots, so even the refused 49-part call has room for every part it could write.
    HBITMAP parts[49] = {};
    EXPECT_FALSE(CXTPImageManager::SplitAlphaBitmap(strip, 0, parts));
    // 48 / 49 is 0 in integer division, so each part would be zero pixels wide.
    EXPECT_FALSE(CXTPImageManager::SplitAlphaBitmap(strip, 49, parts)) << "an icon narrower than a pixel";
    EXPECT_FALSE(CXTPImageManager::SplitAlphaBitmap(nullptr, 3, parts));
    ASSERT_TRUE(CXTPImageManager::SplitAlphaBitmap(strip, 3, parts));
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(16, BitmapSize(parts[i]).cx);
        // Corners and a middle row are sampled: pixel (x, y) of part i must equal pixel (16 * i +
        // x, y) of the strip.
        for (int y : {0, 7, 15})
            for (int x : {0, 15})
                EXPECT_EQ(Bgra(Reference(16 * i + x, y)), DibPixel(parts[i], x, y));
        DeleteObject(parts[i]);
    }
    DeleteObject(strip);
}

HICON MakeIcon(int width, int height, BYTE alpha)
{
    void* bits = nullptr;
    // Every pixel gets the same colour 0x102030 under the given alpha, so the alpha alone decides
    // whether the icon counts as an alpha icon.
    HBITMAP colour = CreateAlphaDibSection(nullptr, width, height, &bits);
    for (int i = 0; i < width * height; ++i)
        static_cast<DWORD*>(bits)[i] = (static_cast<DWORD>(alpha) << 24) | 0x102030;
    HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
    // fIcon TRUE with a zero hotspot; CreateIconIndirect copies the bitmaps, so both are deleted
    // right after.
    ICONINFO info = {TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(colour);
    DeleteObject(mask);
    return icon;
}

TEST(ImageLoading, IconSizesScalingAndTheAlphaTest)
{
    // A null icon is answered with a zero size, not a failure.
    EXPECT_EQ(0, GetIconPixelSize(nullptr).cx);
    HICON icon = MakeIcon(16, 16, 0x80);
    ASSERT_NE(nullptr, icon);
    EXPECT_EQ(16, GetIconPixelSize(icon).cx);
    EXPECT_EQ(16, GetIconPixelSize(icon).cy);

    // MulDiv by an old width of 0 would give -1; these are refused instead.
    EXPECT_EQ(nullptr, ScaleIconToWidth(icon, 0, 16, 32));
    EXPECT_EQ(nullptr, ScaleIconToWidth(icon, 16, 0, 32));
    EXPECT_EQ(nullptr, ScaleIconToWidth(icon, 16, 16, 0));
    HICON same = ScaleIconToWidth(icon, 16, 16, 16);
    ASSERT_NE(nullptr, same);
    // Even at the same size a new handle comes back, which the caller owns and destroys.
    EXPECT_NE(icon, same);
    DestroyIcon(same);
    // Old sides 16 x 8 scaled to width 32: the height follows the same ratio, 8 * 32 / 16 = 16.
    HICON wide = ScaleIconToWidth(icon, 16, 8, 32);
    ASSERT_NE(nullptr, wide);
    EXPECT_EQ(32, GetIconPixelSize(wide).cx);
    EXPECT_EQ(16, GetIconPixelSize(wide).cy);
    DestroyIcon(wide);

    HICON flat = MakeIcon(16, 16, 0);
    // The override forces what the version test answers: 0x60000 is taken as version 6 or later,
    // 0x50051 as earlier.
    XTPSetComCtlVersionOverride(0x60000);
    EXPECT_TRUE(IsComCtl6OrLater());
    EXPECT_TRUE(IsAlphaIcon(icon));
    // The flat icon's alpha bytes are all 0, unlike the 0x80 of the other, and it is not taken as
    // an alpha icon.
    EXPECT_FALSE(IsAlphaIcon(flat)) << "all alpha bytes 0: a plain icon";
    XTPSetComCtlVersionOverride(0x50051);
    EXPECT_FALSE(IsComCtl6OrLater());
    // Set back to 0 at the end, so the forced versions are not left in place for later tests.
    XTPSetComCtlVersionOverride(0);
    DestroyIcon(flat);
    DestroyIcon(icon);
}

TEST(ImageLoading, PremultiplyingSetsTheAlphaTestOnlyForRealAlpha)
{
    void* bits = nullptr;
    HBITMAP source = CreateAlphaDibSection(nullptr, 2, 1, &bits);
    static_cast<DWORD*>(bits)[0] = 0x80FF8040; // a 128, r 255, g 128, b 64
    static_cast<DWORD*>(bits)[1] = 0x00FFFFFF;
    int test = -1;
    BYTE* premultiplied = nullptr;
    HBITMAP result = PremultiplyAlphaBitmap(source, &test, &premultiplied);
    ASSERT_NE(nullptr, result);
    // One pixel with alpha 128 sets the flag to 1; in the second run every alpha is 0 and the flag
    // stays at its -1.
    EXPECT_EQ(1, test);
    // Each channel is scaled by 128 / 255 in integer arithmetic: blue 64 * 128 / 255 = 32, green
    // 64, red 128, while alpha stays 128.
    EXPECT_EQ((std::array<BYTE, 4>{64 * 128 / 255, 128 * 128 / 255, 255 * 128 / 255, 128}), DibPixel(result, 0, 0));
    // Alpha 0 premultiplies every channel to 0, whatever colour the pixel held.
    EXPECT_EQ((std::array<BYTE, 4>{0, 0, 0, 0}), DibPixel(result, 1, 0));
    DeleteObject(result);

    static_cast<DWORD*>(bits)[0] = 0x00FF8040;
    test = -1;
    result = PremultiplyAlphaBitmap(source, &test);
    EXPECT_EQ(-1, test);
    DeleteObject(result);
    DeleteObject(source);
}

TEST(ImageLoading, TheCompositorLaysPremultipliedSourceOverTarget)
{
    void *s = nullptr, *d = nullptr, *r = nullptr;
    HBITMAP source = CreateAlphaDibSection(nullptr, 2, 1, &s);
    HBITMAP target = CreateAlphaDibSection(nullptr, 2, 1, &d);
    HBITMAP result = CreateAlphaDibSection(nullptr, 2, 1, &r);
    static_cast<DWORD*>(s)[0] = 0x80004080; // alpha 128, premultiplied colour
    static_cast<DWORD*>(s)[1] = 0x00000000; // transparent
    static_cast<DWORD*>(d)[0] = 0x00C8C8C8;
    static_cast<DWORD*>(d)[1] = 0x00102030;
    ASSERT_TRUE(CompositeAlphaBitmaps(source, false, target, false, result));
    // Source alpha 128 leaves 255 - 128 = 127 of the target: 200 * 127 / 255 = 99, added to the
    // source channels, giving blue 0x80 + 99 = 227, green 0x40 + 99 = 163 and red 99; the result's
    // alpha is 0 here.
    const BYTE over = static_cast<BYTE>(200 * 127 / 255);
    EXPECT_EQ((std::array<BYTE, 4>{static_cast<BYTE>(0x80 + over), static_cast<BYTE>(0x40 + over), over, 0}),
              DibPixel(result, 0, 0));
    // The transparent source pixel leaves the target's 0x00102030 unchanged, shown in memory
    // order.
    EXPECT_EQ((std::array<BYTE, 4>{0x30, 0x20, 0x10, 0}), DibPixel(result, 1, 0));
    // A mirrored source reads its row right to left.
    ASSERT_TRUE(CompositeAlphaBitmaps(source, true, target, false, result));
    // Mirrored, result pixel 0 takes source pixel 1, which is transparent, so the target's grey
    // 0xC8 shows through.
    EXPECT_EQ((std::array<BYTE, 4>{0xC8, 0xC8, 0xC8, 0}), DibPixel(result, 0, 0));
    HBITMAP other = CreateAlphaDibSection(nullptr, 3, 1);
    EXPECT_FALSE(CompositeAlphaBitmaps(source, false, other, false, result)) << "sizes differ";
    for (HBITMAP b : {source, target, result, other})
        DeleteObject(b);
}

TEST(ImageLoading, DisabledAndLightenedColours)
{
    // White and black keep their value; grey 128 becomes 180.
    EXPECT_EQ(RGB(255, 255, 255), DisabledGreyColor(RGB(255, 255, 255)));
    EXPECT_EQ(RGB(0, 0, 0), DisabledGreyColor(RGB(0, 0, 0)));
    EXPECT_EQ(RGB(180, 180, 180), DisabledGreyColor(RGB(128, 128, 128)));
    // Over black the third colour is used and over white the second.
    EXPECT_EQ(RGB(10, 20, 30), DisabledTwoColor(RGB(0, 0, 0), RGB(200, 200, 200), RGB(10, 20, 30)));
    EXPECT_EQ(RGB(200, 200, 200), DisabledTwoColor(RGB(255, 255, 255), RGB(200, 200, 200), RGB(10, 20, 30)));
    // Lightening by 0.3 moves each channel 30% of the way to 255 and truncates: red 0 + 255 * 0.3
    // = 76, green 43 + 212 * 0.3 = 106, and blue stays 255.
    EXPECT_EQ(RGB(76, 76 + 30, 255), LightenColor(RGB(0, 43, 255), 0.3));
}

// What a stream holds after the bitmap block, to see the reader stop at the block's end.
constexpr DWORD kAfterBlock = 0x600DF00D;

// The saved bitmap block: a count, the BITMAPINFO, a count, the pixels (0x5A); then kAfterBlock.
std::vector<BYTE> BitmapBlock(const BITMAPINFOHEADER& header, DWORD infoSize, DWORD pixelCount)
{
    CMemFile file;
    {
        CArchive archive(&file, CArchive::store);
        archive.WriteCount(infoSize);
        std::vector<BYTE> info(infoSize, 0);
        // At most infoSize bytes of the header are copied, so a 39-byte block holds a cut header,
        // and a block longer than 40 bytes is zero past it.
        std::memcpy(info.data(), &header, std::min<size_t>(sizeof(header), infoSize));
        archive.Write(info.data(), infoSize);
        archive.WriteCount(pixelCount);
        std::vector<BYTE> pixels(pixelCount, 0x5A);
        archive.Write(pixels.data(), pixelCount);
        archive << kAfterBlock;
        // Closing the archive before the file's bytes are taken makes sure what it buffered
        // reaches the file.
        archive.Close();
    }
    return file.Data();
}

TEST(ImageLoading, SavedBitmapBlocksRoundTripAndDamagedOnesAreReadToTheirEnd)
{
    const auto packed = PackedDib(5, 4);
    HBITMAP original = CreateAlphaDibFromPackedDib(packed.data(), packed.size(), false);
    CMemFile file;
    {
        CArchive archive(&file, CArchive::store);
        CXTPImageManagerIcon::WriteArchiveBitmap(archive, original);
        // A null bitmap writes the empty block, which reads back as null below.
        CXTPImageManagerIcon::WriteArchiveBitmap(archive, nullptr);
        archive.Close();
    }
    file.SeekToBegin();
    {
        CArchive archive(&file, CArchive::load);
        BYTE* bits = nullptr;
        HBITMAP back = CXTPImageManagerIcon::ReadArchiveBitmap(archive, &bits);
        ExpectReferencePixels(back, 5, 4);
        // The optional second argument receives the new section's pixel memory.
        EXPECT_NE(nullptr, bits);
        DeleteObject(back);
        EXPECT_EQ(nullptr, CXTPImageManagerIcon::ReadArchiveBitmap(archive)) << "the empty block";
    }
    DeleteObject(original);

    // A block no section can be made of gives none, one whose pixels fall short a section with the
    // bytes it has; either way the reader ends where the block ends. Only the stream's own end
    // inside the block throws.
    BITMAPINFOHEADER good = {};
    // A 4 x 4 32-bit header needs 64 pixel bytes, the figure the damaged cases are measured
    // against.
    good.biSize = 40;
    good.biWidth = 4;
    good.biHeight = 4;
    good.biPlanes = 1;
    good.biBitCount = 32;
    struct Damage {
        const char* what;
        std::function<void(BITMAPINFOHEADER&)> change;
        DWORD infoSize;
        DWORD pixels;
        DWORD copied;    // pixel bytes the section holds; 0: no section
    };
    const std::vector<Damage> damages = {
        {"pixels fewer than described", [](BITMAPINFOHEADER&) {}, 40, 63, 63},
        {"pixels more than described", [](BITMAPINFOHEADER&) {}, 40, 100, 64},
        {"an image size below the pixels", [](BITMAPINFOHEADER& h) { h.biSizeImage = 8; }, 40, 64, 8},
        {"header block past 40 + 1024", [](BITMAPINFOHEADER&) {}, 40 + 1025, 64, 64},
        {"no pixels", [](BITMAPINFOHEADER&) {}, 40, 0, 0},
        {"header block of 39 bytes", [](BITMAPINFOHEADER&) {}, 39, 64, 0},
        {"biSize 124", [](BITMAPINFOHEADER& h) { h.biSize = 124; }, 40, 64, 0},
        {"no planes", [](BITMAPINFOHEADER& h) { h.biPlanes = 0; }, 40, 64, 0},
        {"bit count 7", [](BITMAPINFOHEADER& h) { h.biBitCount = 7; }, 40, 64, 0},
        {"width 0", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }, 40, 64, 0},
        {"width beyond the cap", [](BITMAPINFOHEADER& h) { h.biWidth = 100000; }, 40, 64, 0},
        {"a size whose bytes wrap 32 bits", [](BITMAPINFOHEADER& h) { h.biWidth = 32767; h.biHeight = 32767; }, 40, 64, 0},
        {"compressed", [](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; h.biBitCount = 8; }, 40 + 1024, 64, 0},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        BITMAPINFOHEADER header = good;
        damage.change(header);
        // Every block is followed by kAfterBlock, so reading one DWORD after it shows exactly
        // where the reader stopped.
        auto bytes = BitmapBlock(header, damage.infoSize, damage.pixels);
        CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive archive(&in, CArchive::load);
        HBITMAP made = CXTPImageManagerIcon::ReadArchiveBitmap(archive);
        DWORD after = 0;
        archive >> after;
        EXPECT_EQ(kAfterBlock, after) << "the reader stopped elsewhere than at the block's end";
        if (damage.copied == 0) {
            EXPECT_EQ(nullptr, made);
            continue;
        }
        ASSERT_NE(nullptr, made);
        // Bottom-up rows: the first bytes are the bottom row's.
        EXPECT_EQ((std::array<BYTE, 4>{0x5A, 0x5A, 0x5A, 0x5A}), DibPixel(made, 0, 3));
        // Where fewer than 64 bytes were copied, the pixel holding the first missing byte is
        // checked: for 63 bytes that is pixel 15, with three 0x5A bytes then 0, which bottom-up is
        // x 3 of the top row; for 8 bytes, pixel 2 of the bottom row, all 0.
        if (damage.copied < 64) {
            std::array<BYTE, 4> expected = {};
            const DWORD pixel = damage.copied / 4;
            for (DWORD i = 0; i < damage.copied % 4; i++)
                expected[i] = 0x5A;
            EXPECT_EQ(expected, DibPixel(made, static_cast<int>(pixel % 4), 3 - static_cast<int>(pixel / 4)))
                << "the first byte beyond the block's";
        }
        DeleteObject(made);
    }
    // A block cut short by the stream's end.
    auto cut = BitmapBlock(good, 40, 64);
    // Dropping the trailing DWORD and 10 more bytes leaves a pixel count of 64 with only 54 bytes
    // behind it in the stream.
    cut.resize(cut.size() - sizeof(kAfterBlock) - 10);
    CMemFile in(cut.data(), static_cast<UINT>(cut.size()));
    CArchive archive(&in, CArchive::load);
    try {
        DeleteObject(CXTPImageManagerIcon::ReadArchiveBitmap(archive));
        ADD_FAILURE() << "a block cut short must raise the archive exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(CArchiveException::endOfFile, e.m_cause);
    }
}

// An 8 x 4 mask, one byte per row: a set bit is a white (transparent) pixel.
constexpr BYTE kMaskRows[4] = {0xF0, 0x0F, 0xAA, 0x55};

void ExpectMaskPixels(HBITMAP bitmap, const char* what)
{
    ASSERT_NE(nullptr, bitmap) << what;
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            // 0x80 >> x takes bits from the top down, so the leftmost pixel is the row byte's
            // highest bit.
            const COLORREF expected = (kMaskRows[y] & (0x80 >> x)) ? RGB(255, 255, 255) : RGB(0, 0, 0);
            // Only the colour is compared, the top byte of the COLORREF masked off.
            EXPECT_EQ(expected, GetPixel(memory, x, y) & 0xFFFFFF) << what << " at " << x << ", " << y;
        }
    SelectObject(memory, old);
    DeleteDC(memory);
}

// A picture's block keeps the header GDI itself reports for the bitmap (its depth, compression
// and image size; three DWORDs after it, the masks where GDI gives them), and rows GDI reads
// with that header; a 32-bit one loads back with its pixels.
TEST(ImageLoading, PictureBlocksKeepTheHeaderGdiReports)
{
    for (WORD depth : {WORD{32}, WORD{24}, WORD{16}}) {
        SCOPED_TRACE(depth);
        BITMAPINFO made = {};
        // A positive height, so the section keeps its rows bottom-up.
        made.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 5, 4, 1, depth, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP picture = CreateDIBSection(nullptr, &made, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(nullptr, picture);
        if (depth == 32) {
            for (int i = 0; i < 20; ++i)
                static_cast<DWORD*>(bits)[i] = 0x80000000u | static_cast<DWORD>(i * 0x010203);
        }
        struct {
            BITMAPINFOHEADER header;
            DWORD masks[3];
        } reported = {};
        reported.header.biSize = sizeof(BITMAPINFOHEADER);
        HDC screen = GetDC(nullptr);
        // With null bits and zero lines GetDIBits only fills in the header, including the
        // biSizeImage that sizes the row buffer.
        ASSERT_NE(0, GetDIBits(screen, picture, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&reported), DIB_RGB_COLORS));
        std::vector<BYTE> rows(reported.header.biSizeImage);
        ASSERT_EQ(4, GetDIBits(screen, picture, 0, 4, rows.data(), reinterpret_cast<BITMAPINFO*>(&reported), DIB_RGB_COLORS));
        ReleaseDC(nullptr, screen);

        CMemFile file;
        {
            CArchive archive(&file, CArchive::store);
            CXTPImageManagerIcon::WriteArchiveBitmap(archive, picture);
            archive.Close();
        }
        file.SeekToBegin();
        {
            CArchive archive(&file, CArchive::load);
            // 52 bytes: the 40-byte header and three DWORDs.
            ASSERT_EQ(52u, archive.ReadCount());
            BYTE info[52] = {};
            ASSERT_EQ(52u, archive.Read(info, 52));
            BITMAPINFOHEADER stored;
            std::memcpy(&stored, info, sizeof(stored));
            EXPECT_EQ(reported.header.biBitCount, stored.biBitCount);
            EXPECT_EQ(reported.header.biCompression, stored.biCompression);
            EXPECT_EQ(reported.header.biSizeImage, stored.biSizeImage);
            EXPECT_EQ(0, std::memcmp(reported.masks, info + 40, sizeof(reported.masks))) << "the masks GDI gave";
            ASSERT_EQ(rows.size(), archive.ReadCount());
            std::vector<BYTE> storedRows(rows.size());
            ASSERT_EQ(rows.size(), archive.Read(storedRows.data(), static_cast<UINT>(storedRows.size())));
            EXPECT_EQ(rows, storedRows);
        }
        if (depth == 32) {
            file.SeekToBegin();
            CArchive archive(&file, CArchive::load);
            HBITMAP back = CXTPImageManagerIcon::ReadArchiveBitmap(archive);
            ASSERT_NE(nullptr, back);
            // Bottom-up, memory pixel 4 is the bottom row's fifth; it was set to 0x80000000 | 4 *
            // 0x010203 = 0x8004080C, bytes 0C 08 04 80 in memory order.
            EXPECT_EQ((std::array<BYTE, 4>{0x0C, 0x08, 0x04, 0x80}), DibPixel(back, 4, 3)) << "pixel 4 of the bottom row";
            DeleteObject(back);
        }
        DeleteObject(picture);
    }
}

TEST(ImageLoading, MasksAreStoredWithThreeDwordsAfterTheHeaderAndTwoEntryHeadersStillLoad)
{
    // CreateBitmap wants each row padded to a WORD; an 8-pixel 1-bit row is one byte, so each WORD
    // holds the row in its low byte, which comes first in memory, and padding after.
    const WORD wordRows[4] = {kMaskRows[0], kMaskRows[1], kMaskRows[2], kMaskRows[3]};
    HBITMAP mask = CreateBitmap(8, 4, 1, 1, wordRows);
    CMemFile file;
    {
        CArchive archive(&file, CArchive::store);
        CXTPImageManagerIcon::WriteArchiveBitmap(archive, mask);
        archive.Close();
    }
    DeleteObject(mask);

    // The stored form: a 52-byte header block whose palette is black then white.
    file.SeekToBegin();
    {
        CArchive archive(&file, CArchive::load);
        ASSERT_EQ(52u, archive.ReadCount());
        BYTE info[52] = {};
        ASSERT_EQ(52u, archive.Read(info, 52));
        BITMAPINFOHEADER header;
        std::memcpy(&header, info, sizeof(header));
        EXPECT_EQ(1, header.biBitCount);
        const DWORD* entries = reinterpret_cast<const DWORD*>(info + 40);
        EXPECT_EQ(0x000000u, entries[0] & 0xFFFFFF);
        EXPECT_EQ(0xFFFFFFu, entries[1] & 0xFFFFFF);
        // Rows are DWORD-aligned in the stored DIB data, one byte of pixels padded to four.
        EXPECT_EQ(16u, archive.ReadCount()) << "four rows of one DWORD";
    }
    file.SeekToBegin();
    {
        CArchive archive(&file, CArchive::load);
        HBITMAP back = CXTPImageManagerIcon::ReadArchiveBitmap(archive);
        ExpectMaskPixels(back, "written block");
        DeleteObject(back);
    }

    // Blocks stored before with only the two palette entries (48 bytes) read the same.
    BITMAPINFOHEADER header = {};
    header.biSize = 40;
    header.biWidth = 8;
    header.biHeight = 4;
    header.biPlanes = 1;
    header.biBitCount = 1;
    // 48 bytes: the 40-byte header and two 4-byte palette entries.
    std::vector<BYTE> info(48, 0);
    std::memcpy(info.data(), &header, sizeof(header));
    const DWORD palette[2] = {0x000000, 0xFFFFFF};
    std::memcpy(info.data() + 40, palette, sizeof(palette));
    BYTE pixels[16] = {};
    for (int y = 0; y < 4; ++y)
        pixels[(3 - y) * 4] = kMaskRows[y];    // bottom-up rows
    CMemFile old;
    {
        CArchive archive(&old, CArchive::store);
        archive.WriteCount(48);
        archive.Write(info.data(), 48);
        archive.WriteCount(16);
        archive.Write(pixels, 16);
        archive.Close();
    }
    old.SeekToBegin();
    CArchive archive(&old, CArchive::load);
    HBITMAP back = CXTPImageManagerIcon::ReadArchiveBitmap(archive);
    ExpectMaskPixels(back, "two-entry block");
    DeleteObject(back);
}

} // namespace

namespace {

// Builds a one-row 32-bit section holding the given pixels left to right.
HBITMAP OnePixelRow(std::initializer_list<DWORD> pixels)
{
    void* bits = nullptr;
    HBITMAP bitmap = CreateAlphaDibSection(nullptr, static_cast<int>(pixels.size()), 1, &bits);
    int i = 0;
    for (DWORD p : pixels)
        static_cast<DWORD*>(bits)[i++] = p;
    return bitmap;
}

TEST(ImageDerived, AlphaPicturesFadeShadowAndGreyByTheirPremultipliedPixels)
{
    // Opaque white, opaque black, opaque grey 0x80, grey 0x40 premultiplied at alpha 128, and
    // fully transparent.
    HBITMAP source = OnePixelRow({0xFFFFFFFF, 0xFF000000, 0xFF808080, 0x80404040, 0x00000000});
    HBITMAP grey = MakeDisabledBitmap(source);
    ASSERT_NE(nullptr, grey);
    EXPECT_EQ((std::array<BYTE, 4>{255, 255, 255, 255}), DibPixel(grey, 0, 0));
    EXPECT_EQ((std::array<BYTE, 4>{0, 0, 0, 255}), DibPixel(grey, 1, 0));
    EXPECT_EQ((std::array<BYTE, 4>{180, 180, 180, 255}), DibPixel(grey, 2, 0));
    // 0x40 at alpha 128 is 127 straight, grey 179, premultiplied again 89.
    EXPECT_EQ((std::array<BYTE, 4>{89, 89, 89, 128}), DibPixel(grey, 3, 0));
    EXPECT_EQ((std::array<BYTE, 4>{0, 0, 0, 0}), DibPixel(grey, 4, 0));

    HBITMAP faded = MakeFadedBitmap(source);
    // Opaque grey 0x80 fades to 0.7 * 128 + 0.3 * 255 = 166.
    EXPECT_EQ((std::array<BYTE, 4>{static_cast<BYTE>(0.7 * 0x80 + 0.3 * 255), static_cast<BYTE>(0.7 * 0x80 + 0.3 * 255),
                                   static_cast<BYTE>(0.7 * 0x80 + 0.3 * 255), 255}),
              DibPixel(faded, 2, 0));
    EXPECT_EQ((std::array<BYTE, 4>{0, 0, 0, 0}), DibPixel(faded, 4, 0)) << "transparent pixels stay";

    HBITMAP shadow = MakeShadowBitmap(source, RGB(90, 60, 30));
    // Opaque black takes the shadow colour whole, in blue, green, red memory order; at alpha 128
    // it is premultiplied: 30 * 128 / 255 = 15, then 30 and 45.
    EXPECT_EQ((std::array<BYTE, 4>{30, 60, 90, 255}), DibPixel(shadow, 1, 0));
    EXPECT_EQ((std::array<BYTE, 4>{30 * 128 / 255, 60 * 128 / 255, 90 * 128 / 255, 128}), DibPixel(shadow, 3, 0));

    HBITMAP twoColour = MakeDisabledBitmap(source, RGB(200, 200, 200), RGB(10, 20, 30));
    // With two colours, opaque black becomes the third, RGB(10, 20, 30), stored as 30, 20, 10.
    EXPECT_EQ((std::array<BYTE, 4>{30, 20, 10, 255}), DibPixel(twoColour, 1, 0));
    for (HBITMAP b : {source, grey, faded, shadow, twoColour})
        DeleteObject(b);
}

TEST(ImageDerived, PlainIconsAreRecolouredWhereTheirMaskIsOpaque)
{
    // Left half grey 128 and opaque, right half transparent.
    void* bits = nullptr;
    HBITMAP colour = CreateAlphaDibSection(nullptr, 16, 16, &bits);
    // Alpha is 0 everywhere, so the icon has no per-pixel alpha and draws through its mask.
    for (int i = 0; i < 256; ++i)
        static_cast<DWORD*>(bits)[i] = (i % 16) < 8 ? 0x00808080 : 0;
    WORD rows[16];
    for (WORD& row : rows)
        row = 0xFF00;
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, rows);
    ICONINFO info = {TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(colour);
    DeleteObject(mask);

    auto drawn = [](HICON drawnIcon, int x) {
        HDC dc = CreateCompatibleDC(nullptr);
        void* canvasBits = nullptr;
        HBITMAP canvas = CreateAlphaDibSection(nullptr, 16, 16, &canvasBits);
        for (int i = 0; i < 256; ++i)
            static_cast<DWORD*>(canvasBits)[i] = 0x000000FF; // blue background
        HGDIOBJ old = SelectObject(dc, canvas);
        DrawIconEx(dc, 0, 0, drawnIcon, 16, 16, 0, nullptr, DI_NORMAL);
        const COLORREF result = GetPixel(dc, x, 5);
        SelectObject(dc, old);
        DeleteObject(canvas);
        DeleteDC(dc);
        return result;
    };
    HICON grey = MakeDisabledIcon(icon);
    ASSERT_NE(nullptr, grey);
    // Pixel 3 lies in the opaque half: grey 128 becomes 180, the same as the grey colour rule
    // gives.
    EXPECT_EQ(RGB(180, 180, 180), drawn(grey, 3));
    EXPECT_EQ(RGB(0, 0, 255), drawn(grey, 12)) << "the transparent half still shows the background";
    HICON faded = MakeFadedIcon(icon);
    // The same fade as for alpha pictures: 0.3 * 255 + 0.7 * 128 = 166.
    const BYTE fadedGrey = static_cast<BYTE>(0.3 * 255 + 0.7 * 128);
    EXPECT_EQ(RGB(fadedGrey, fadedGrey, fadedGrey), drawn(faded, 3));
    HICON shadow = MakeShadowIcon(icon, RGB(90, 60, 30));
    // The shadow replaces each opaque pixel with the shadow colour.
    EXPECT_EQ(RGB(90, 60, 30), drawn(shadow, 3));
    for (HICON i : {icon, grey, faded, shadow})
        DestroyIcon(i);
}

} // namespace
