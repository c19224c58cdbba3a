// The PNG decoder: pixels against the fixtures' formula for every colour type it expands, and
// every damaged input refused without a bitmap.

#include "tests/toolkit/foundation/ImageTestSupport.h"
#include "toolkit/foundation/XTPGraphicBitmapPng.h"

#include "framework/File.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <sys/stat.h>
#include <functional>

using imagetest::DibPixel;
using imagetest::Reference;

namespace {

struct PngCase {
    const wchar_t* file;
    int width;
    int height;
    bool alpha;
    // The expected red, green, blue and alpha of (x, y).
    std::function<std::array<BYTE, 4>(int, int)> expected;
};

std::array<BYTE, 4> Opaque3(std::array<BYTE, 4> colour)
{
    colour[3] = 0; // no alpha channel: the alpha byte stays 0
    return colour;
}

TEST(PngBitmap, DecodesEveryExpandedColourTypeToTopDownBgra)
{
    const BYTE trns[4] = {0, 85, 170, 255};
    const std::vector<PngCase> cases = {
        {L"rgba.png", 5, 3, true, [](int x, int y) { return Reference(x, y); }},
        {L"rgba16.png", 3, 2, true, [](int x, int y) { return Reference(x, y); }},
        {L"interlaced.png", 9, 9, true, [](int x, int y) { return Reference(x, y); }},
        {L"grey-alpha.png", 3, 2, true,
         [](int x, int y) {
             const auto r = Reference(x, y);
             return std::array<BYTE, 4>{r[0], r[0], r[0], r[3]};
         }},
        {L"palette.png", 4, 2, false, [](int x, int y) { return Opaque3(Reference((x + y) % 4, 0)); }},
        {L"palette-trns.png", 4, 2, true,
         [&trns](int x, int y) {
             auto colour = Reference((x + y) % 4, 0);
             colour[3] = trns[(x + y) % 4];
             return colour;
         }},
        // bKGD composes the image over its background: the transparent pixel shows it, the opaque
        // one keeps its colour, and the alpha channel is gone.
        {L"background.png", 2, 1, false,
         [](int x, int) {
             return x == 0 ? std::array<BYTE, 4>{200, 100, 50, 0} : std::array<BYTE, 4>{40, 50, 60, 0};
         }},
    };
    for (const PngCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file);
        CXTPGraphicBitmapPng png;
        ASSERT_TRUE(png.LoadFromFile(imagetest::ImageFixture(c.file)));
        EXPECT_EQ(c.alpha, png.IsAlpha() != FALSE);
        DIBSECTION section = {};
        ASSERT_EQ(static_cast<int>(sizeof(section)), GetObjectW(static_cast<HBITMAP>(png), sizeof(section), &section));
        EXPECT_EQ(c.width, section.dsBmih.biWidth);
        EXPECT_EQ(c.height, section.dsBm.bmHeight);
        // Top-down: the first row in memory is the image's top row.
        const auto top = c.expected(0, 0);
        EXPECT_EQ(0, std::memcmp(section.dsBm.bmBits, std::array<BYTE, 4>{top[2], top[1], top[0], top[3]}.data(), 4));
        EXPECT_EQ(32, section.dsBmih.biBitCount);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const auto want = c.expected(x, y);
                const auto got = DibPixel(static_cast<HBITMAP>(png), x, y);
                ASSERT_EQ((std::array<BYTE, 4>{want[2], want[1], want[0], want[3]}), got) << x << "," << y;
            }
    }
}

TEST(PngBitmap, RefusesDamagedAndForeignDataWithoutABitmap)
{
    // Each after a good load, so that a failure must also drop the earlier picture.
    for (const wchar_t* file : {L"cut-after-header.png", L"huge.png", L"rgba32.bmp", L"no-such-file.png"}) {
        SCOPED_TRACE(testing::Message() << file);
        CXTPGraphicBitmapPng png;
        ASSERT_TRUE(png.LoadFromFile(imagetest::ImageFixture(L"rgba.png")));
        EXPECT_FALSE(png.LoadFromFile(imagetest::ImageFixture(file)));
        EXPECT_EQ(nullptr, png.GetSafeHandle());
        EXPECT_FALSE(png.IsAlpha());
    }
}

std::vector<BYTE> Chunk(const char* kind, const std::vector<BYTE>& data)
{
    std::vector<BYTE> out;
    auto be32 = [&out](uLong v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<BYTE>(v >> shift));
    };
    be32(static_cast<uLong>(data.size()));
    std::vector<BYTE> body(kind, kind + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    be32(crc32(0, body.data(), static_cast<uInt>(body.size())));
    return out;
}

std::vector<BYTE> HeaderOnlyPng(uint32_t width, uint32_t height)
{
    std::vector<BYTE> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<BYTE> ihdr;
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.push_back(static_cast<BYTE>(v >> shift));
    for (BYTE b : {8, 6, 0, 0, 0})
        ihdr.push_back(b);
    const auto chunk = Chunk("IHDR", ihdr);
    png.insert(png.end(), chunk.begin(), chunk.end());
    const auto end = Chunk("IEND", {});
    png.insert(png.end(), end.begin(), end.end());
    return png;
}

// libpng's own warning handler reports what it passes over on the standard error stream (a
// text chunk with a wrong checksum here), and the picture still loads.
TEST(PngBitmap, WarningsGoToTheStandardErrorStreamAndThePictureLoads)
{
    std::vector<BYTE> data = imagetest::ReadFixture(L"rgba.png");
    ASSERT_GT(data.size(), 33u);
    std::vector<BYTE> text = Chunk("tEXt", {'A', 0, 'b'});
    text.back() ^= 0xFF;    // the checksum no longer matches
    data.insert(data.begin() + 33, text.begin(), text.end());    // right after the header chunk

    testsupport::ScratchFolder folder;
    const CString path = folder / L"stderr.txt";
    std::fflush(stderr);
    const int saved = _dup(2);
    const int captured = _wopen(path, _O_CREAT | _O_TRUNC | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    ASSERT_GE(captured, 0);
    _dup2(captured, 2);
    CXTPGraphicBitmapPng png;
    const BOOL loaded = png.LoadFromMemory(data.data(), data.size());
    std::fflush(stderr);
    _dup2(saved, 2);
    _close(saved);
    _close(captured);

    EXPECT_TRUE(loaded);
    EXPECT_TRUE(png.IsAlpha());
    std::vector<uint8_t> written;
    ASSERT_TRUE(testsupport::ReadAllBytes(path, written));
    const std::string said(written.begin(), written.end());
    EXPECT_NE(std::string::npos, said.find("libpng warning")) << "stderr: " << said;
}

TEST(PngBitmap, RefusesImagesBeyondTheCapBeforeAllocatingPixels)
{
    // 20000 x 20000 x 4 is 1.6 GB: each side is allowed, the product is not. 32768 is one past
    // the side limit. Both headers are whole and valid, so only the caps can refuse them.
    for (auto size : {std::pair<uint32_t, uint32_t>{20000, 20000}, {32768, 1}, {1, 32768}, {100000, 100000}}) {
        const auto bytes = HeaderOnlyPng(size.first, size.second);
        XTPPngRows rows;
        EXPECT_FALSE(ReadPngRows(bytes.data(), bytes.size(), rows)) << size.first << "x" << size.second;
        EXPECT_EQ(nullptr, rows.rows);
    }
}

TEST(PngBitmap, ResourcesOfNineBytesOrDamagedAreRefused)
{
    HMODULE module = imagetest::ImageResourceModule();
    ASSERT_NE(nullptr, module);
    CXTPGraphicBitmapPng png;
    ASSERT_TRUE(png.LoadFromResource(module, FindResourceW(module, MAKEINTRESOURCEW(100), L"PNG")));
    EXPECT_TRUE(png.IsAlpha());
    EXPECT_FALSE(png.LoadFromResource(module, FindResourceW(module, MAKEINTRESOURCEW(106), L"PNG")));
    EXPECT_EQ(nullptr, png.GetSafeHandle());
    EXPECT_FALSE(png.LoadFromResource(module, FindResourceW(module, MAKEINTRESOURCEW(104), L"PNG")));
    EXPECT_FALSE(png.LoadFromResource(module, nullptr));
}

TEST(PngBitmap, CutAndFlippedCopiesEitherDecodeOrFailWithinTheirData)
{
    const auto original = imagetest::ReadFixture(L"interlaced.png");
    ASSERT_FALSE(original.empty());
    int decoded = 0;
    for (size_t length = 0; length < original.size(); ++length) {
        imagetest::GuardedBuffer cut(std::vector<BYTE>(original.begin(), original.begin() + length));
        CXTPGraphicBitmapPng png;
        decoded += png.LoadFromMemory(cut.Data(), cut.Size()) ? 1 : 0;
    }
    EXPECT_EQ(0, decoded) << "a PNG without its IEND chunk's data never decodes whole";
    for (size_t at = 8; at < original.size(); ++at) {
        for (BYTE flip : {BYTE{0x01}, BYTE{0x80}, BYTE{0xFF}}) {
            auto bytes = original;
            bytes[at] ^= flip;
            imagetest::GuardedBuffer flipped(bytes);
            CXTPGraphicBitmapPng png;
            if (png.LoadFromMemory(flipped.Data(), flipped.Size()))
                EXPECT_NE(nullptr, png.GetSafeHandle());
            else
                EXPECT_EQ(nullptr, png.GetSafeHandle());
        }
    }
}

// A whole PNG of 8-bit samples: IHDR, the extra chunks, one IDAT of the filter-0 rows, IEND.
std::vector<BYTE> MakePng(uint32_t width, uint32_t height, BYTE colourType, BYTE bitDepth,
                          const std::vector<std::vector<BYTE>>& rows, const std::vector<BYTE>& extra = {})
{
    std::vector<BYTE> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<BYTE> ihdr;
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.push_back(static_cast<BYTE>(v >> shift));
    for (BYTE b : {bitDepth, colourType, BYTE{0}, BYTE{0}, BYTE{0}})
        ihdr.push_back(b);
    std::vector<BYTE> raw;
    for (const auto& row : rows) {
        raw.push_back(0);
        raw.insert(raw.end(), row.begin(), row.end());
    }
    std::vector<BYTE> packed(compressBound(static_cast<uLong>(raw.size())));
    uLongf packedSize = static_cast<uLongf>(packed.size());
    EXPECT_EQ(Z_OK, compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())));
    packed.resize(packedSize);
    for (const auto& chunk : {Chunk("IHDR", ihdr), extra, Chunk("IDAT", packed), Chunk("IEND", {})})
        png.insert(png.end(), chunk.begin(), chunk.end());
    return png;
}

std::vector<BYTE> Be16(std::initializer_list<uint16_t> values)
{
    std::vector<BYTE> out;
    for (uint16_t v : values) {
        out.push_back(static_cast<BYTE>(v >> 8));
        out.push_back(static_cast<BYTE>(v));
    }
    return out;
}

// A file whose reads fail the way a disk error does: by throwing.
class ThrowingFile : public CMemFile {
public:
    using CMemFile::CMemFile;
    UINT Read(void* buffer, UINT count) override
    {
        if (GetPosition() + count > m_failAt)
            AfxThrowFileException(CFileException::hardIO);
        return CMemFile::Read(buffer, count);
    }
    ULONGLONG m_failAt = 0;
};

TEST(PngBitmap, StreamsReportTheBackgroundChunkOrKeepTheCallersColour)
{
    struct Case {
        const char* name;
        std::vector<BYTE> png;
        std::array<BYTE, 3> background;
        int channels;
    };
    const std::vector<BYTE> rgbaPixel = {10, 20, 30, 128};
    const std::vector<Case> cases = {
        {"rgba without bKGD", MakePng(1, 1, 6, 8, {rgbaPixel}), {127, 127, 127}, 4},
        {"rgba with bKGD", MakePng(1, 1, 6, 8, {rgbaPixel}, Chunk("bKGD", Be16({200, 100, 50}))), {200, 100, 50}, 3},
        // Grey stores one sample; it stands for all three.
        {"grey with bKGD", MakePng(2, 1, 0, 8, {{0, 255}}, Chunk("bKGD", Be16({77}))), {77, 77, 77}, 3},
        // A palette background is an index; the colour comes from the palette.
        {"palette with bKGD", MakePng(2, 1, 3, 8, {{0, 1}}, [] {
             auto chunks = Chunk("PLTE", {1, 2, 3, 40, 50, 60});
             const auto bkgd = Chunk("bKGD", {1});
             chunks.insert(chunks.end(), bkgd.begin(), bkgd.end());
             return chunks;
         }()), {40, 50, 60}, 3},
        // 16-bit samples hand back their low byte.
        {"16-bit rgb with bKGD", MakePng(1, 1, 2, 16, {Be16({0x1111, 0x2222, 0x3333})},
                                          Chunk("bKGD", Be16({0x12AB, 0x34CD, 0x56EF}))), {0xAB, 0xCD, 0xEF}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemFile file(c.png.data(), static_cast<UINT>(c.png.size()));
        XTPPngRows rows;
        ASSERT_TRUE(ReadPngRows(&file, rows));
        EXPECT_EQ(c.background, (std::array<BYTE, 3>{rows.background[0], rows.background[1], rows.background[2]}));
        EXPECT_EQ(c.channels, rows.channels);
        std::free(rows.rows);
        // The memory decoder hands back the same colour.
        XTPPngRows fromMemory;
        ASSERT_TRUE(ReadPngRows(c.png.data(), c.png.size(), fromMemory));
        EXPECT_EQ(0, std::memcmp(rows.background, fromMemory.background, 3));
        std::free(fromMemory.rows);
    }
}

TEST(PngBitmap, LoadsFromAStreamAtItsCurrentPosition)
{
    const auto original = imagetest::ReadFixture(L"rgba.png");
    ASSERT_FALSE(original.empty());
    // Some bytes in front: the stream is decoded from where it stands, not from its start.
    std::vector<BYTE> bytes = {'x', 'y', 'z'};
    bytes.insert(bytes.end(), original.begin(), original.end());
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    file.Seek(3, CFile::begin);
    CXTPGraphicBitmapPng fromStream, fromFile;
    ASSERT_TRUE(fromStream.LoadFromStream(&file));
    ASSERT_TRUE(fromFile.LoadFromFile(imagetest::ImageFixture(L"rgba.png")));
    EXPECT_TRUE(fromStream.IsAlpha());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(DibPixel(static_cast<HBITMAP>(fromFile), x, y), DibPixel(static_cast<HBITMAP>(fromStream), x, y))
                << x << "," << y;
}

TEST(PngBitmap, StreamsThatAreCutShortForeignOrFailingLeaveNoBitmap)
{
    const auto original = imagetest::ReadFixture(L"interlaced.png");
    ASSERT_FALSE(original.empty());
    auto expectRefused = [](CFile* file, const char* what) {
        SCOPED_TRACE(what);
        CXTPGraphicBitmapPng png;
        ASSERT_TRUE(png.LoadFromFile(imagetest::ImageFixture(L"rgba.png")));
        EXPECT_FALSE(png.LoadFromStream(file));
        EXPECT_EQ(nullptr, png.GetSafeHandle());
        EXPECT_FALSE(png.IsAlpha());
    };
    // Every cut: inside the signature, the header, the image data and the end chunk.
    for (size_t length = 0; length < original.size(); ++length) {
        CMemFile cut(original.data(), static_cast<UINT>(length));
        expectRefused(&cut, ("cut at " + std::to_string(length)).c_str());
    }
    const std::vector<BYTE> bmp = imagetest::ReadFixture(L"rgba32.bmp");
    CMemFile foreign(bmp.data(), static_cast<UINT>(bmp.size()));
    expectRefused(&foreign, "a bitmap file");
    expectRefused(nullptr, "no file");
    // A read that throws, in the signature and in the middle of the pixel data.
    for (ULONGLONG failAt : {ULONGLONG{4}, ULONGLONG{original.size() / 2}}) {
        ThrowingFile failing(original.data(), static_cast<UINT>(original.size()));
        failing.m_failAt = failAt;
        expectRefused(&failing, ("read failing at " + std::to_string(failAt)).c_str());
    }
}

} // namespace
