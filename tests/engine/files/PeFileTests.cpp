/*
 * Tests IsPe64File, which must report true only when the file header names the x64 machine.
 * Fixtures from disk are copied into a scratch folder with single bytes changed or cut, so each
 * case differs from a working image in one point. The expectations show that the result rests on
 * the header offset, the "PE" signature and the machine word. It does not depend on the MZ mark,
 * the file size past the headers or the image's own bitness.
 */
#include "engine/files/PeFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadFixture(const wchar_t* name)
{
    Bytes bytes;
    EXPECT_TRUE(testsupport::ReadAllBytes(testsupport::FixturePath(name), bytes)) << "missing fixture";
    return bytes;
}

// Reads the 32-bit offset of the "PE\0\0" signature, stored at byte 0x3C of the DOS header.
uint32_t HeaderOffset(const Bytes& image)
{
    uint32_t offset = 0;
    std::memcpy(&offset, image.data() + 0x3C, sizeof(offset));
    return offset;
}

void SetWord(Bytes& image, size_t at, uint16_t value) { std::memcpy(image.data() + at, &value, sizeof(value)); }
void SetDword(Bytes& image, size_t at, uint32_t value) { std::memcpy(image.data() + at, &value, sizeof(value)); }

TEST(IsPe64File, TellsTheTwoArchitecturesApart)
{
    EXPECT_TRUE(IsPe64File(testsupport::FixturePath(L"console-x86_64.exe")));
    EXPECT_FALSE(IsPe64File(testsupport::FixturePath(L"console-i686.exe")));
    wchar_t self[MAX_PATH];
    ASSERT_NE(0u, GetModuleFileNameW(nullptr, self, MAX_PATH));
    // The test program is 64-bit exactly when pointers are 8 bytes.
    EXPECT_EQ(sizeof(void*) == 8, IsPe64File(self)) << "the running test program itself";
}

TEST(IsPe64File, RejectsWhatCannotBeReadAsAnImage)
{
    testsupport::ScratchFolder scratch;
    EXPECT_FALSE(IsPe64File(scratch / L"missing.exe"));
    EXPECT_FALSE(IsPe64File(scratch.Path())) << "a folder";
    EXPECT_FALSE(IsPe64File(nullptr));

    const Bytes x64 = ReadFixture(L"console-x86_64.exe");
    const Bytes x86 = ReadFixture(L"console-i686.exe");
    ASSERT_GT(x64.size(), 4096u);
    const uint32_t pe = HeaderOffset(x64);
    // pe + 24 covers the 4-byte signature and the 20-byte file header. The "headers complete" case
    // cuts the file to exactly that size.
    ASSERT_LT(pe + 24u, x64.size());

    // An offset of 0x80000000, negative as a signed value, and an offset of 4, inside the DOS
    // header, must both be refused. The last case shows that only the machine word decides: an
    // i686 image given 0x8664 counts as 64-bit.
    struct Case {
        const char* name;
        const Bytes& source;
        std::function<void(Bytes&)> change;
        bool expected;
    } cases[] = {
        {"unchanged", x64, [](Bytes&) {}, true},
        {"empty file", x64, [](Bytes& b) { b.clear(); }, false},
        {"DOS header only", x64, [](Bytes& b) { b.resize(64); }, false},
        {"one byte short of 128", x64, [](Bytes& b) { b.resize(127); }, false},
        {"file header cut short by a byte", x64, [pe](Bytes& b) { b.resize(pe + 23); }, false},
        {"headers complete, nothing after", x64, [pe](Bytes& b) { b.resize(pe + 24); }, true},
        {"no MZ signature", x64, [](Bytes& b) { b[0] = 'Z'; b[1] = 'M'; }, true},
        {"header offset past the end", x64, [](Bytes& b) { SetDword(b, 0x3C, 0x7FFFFF00); }, false},
        {"negative header offset", x64, [](Bytes& b) { SetDword(b, 0x3C, 0x80000000u); }, false},
        {"header offset inside the DOS header", x64, [](Bytes& b) { SetDword(b, 0x3C, 4); }, false},
        {"broken PE signature", x64, [pe](Bytes& b) { b[pe + 1] = 'X'; }, false},
        {"machine changed to i386", x64, [pe](Bytes& b) { SetWord(b, pe + 4, 0x014C); }, false},
        {"machine changed to ARM64", x64, [pe](Bytes& b) { SetWord(b, pe + 4, 0xAA64); }, false},
        {"32-bit image with the x64 machine", x86, [](Bytes& b) { SetWord(b, HeaderOffset(b) + 4, 0x8664); }, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        Bytes bytes = c.source;
        c.change(bytes);
        CString path;
        // Each case writes its own numbered file, so a failure message points at one file.
        path.Format(L"%s\\case%d.exe", scratch.Path().GetString(), index++);
        ASSERT_TRUE(testsupport::WriteAllBytes(path, bytes));
        EXPECT_EQ(c.expected, IsPe64File(path)) << c.name;
    }
}

// The smallest image there is: the 64-byte DOS header, its offset pointing right behind it, the
// "PE\0\0" signature and the 20-byte file header. Only the offset at byte 60 is read from the DOS
// header: a file shorter than 128 bytes, or without the "MZ" mark, is still an image.
TEST(IsPe64File, NeedsOnlyTheDosHeaderOffset)
{
    testsupport::ScratchFolder scratch;
    // 88 bytes in all. Byte 60 holds the offset 64, "PE" and two zero bytes sit at 64, and the
    // machine word at 68 opens the file header.
    const auto Minimal = [](uint16_t machine) {
        Bytes image(64 + 4 + 20, 0);
        SetDword(image, 60, 64);
        image[64] = 'P';
        image[65] = 'E';
        SetWord(image, 68, machine);
        return image;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        bool expected;
    } cases[] = {
        {"88 bytes, no MZ mark, x64", Minimal(0x8664), true},
        {"88 bytes, no MZ mark, i386", Minimal(0x014C), false},
        {"with the MZ mark", [&] { Bytes b = Minimal(0x8664); b[0] = 'M'; b[1] = 'Z'; return b; }(), true},
        {"63 bytes", [&] { Bytes b = Minimal(0x8664); b.resize(63); return b; }(), false},
        {"file header one byte short", [&] { Bytes b = Minimal(0x8664); b.pop_back(); return b; }(), false},
    };
    int index = 0;
    for (const Case& c : cases) {
        CString path;
        path.Format(L"%s\\small%d.dll", scratch.Path().GetString(), index++);
        ASSERT_TRUE(testsupport::WriteAllBytes(path, c.bytes));
        EXPECT_EQ(c.expected, IsPe64File(path)) << c.name;
    }
}

} // namespace
