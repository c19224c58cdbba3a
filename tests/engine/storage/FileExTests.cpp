/*
 * Tests CFileEx, a file whose Read and Write pass each buffer through a filter with a context;
 * here the AES filters turn every written piece into one padded unit and undo it on reading.
 * CipherFile sets the filter and its context before Open, and WritingFile and ReadingFile pick the
 * direction. Expected disk images come from UnitsOf, which enciphers pieces one by one, while
 * PieceFile shows which pieces a CArchive hands its file. The tests cover archive round trips,
 * arbitrary read and write sizes, damaged or short files that must raise CFileException, and a
 * failing write filter.
 */
#include "engine/storage/Aes.h"
#include "engine/storage/FileEx.h"

#include "framework/Archive.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <type_traits>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using testsupport::ScratchFolder;

// A memory file that keeps every piece the archive hands it.
class PieceFile : public CMemFile {
public:
    // Each call is kept as its own piece before the bytes go on to the memory file, so a test can
    // see exactly where the archive cut its buffer.
    void Write(const void* buffer, UINT count) override
    {
        const BYTE* bytes = static_cast<const BYTE*>(buffer);
        pieces.emplace_back(bytes, bytes + count);
        CMemFile::Write(buffer, count);
    }
    std::vector<Bytes> pieces;
};

// A CFileEx opened one way, with its cipher context.
struct CipherFile {
    // Declared before file, so it is built first and destroyed after the file that points at it
    // through m_writeContext or m_readContext.
    AesContext context;
    CFileEx file;
    CipherFile(const CString& path, AesDirection direction)
    {
        // A failing init is only reported; the filter and context are still set and the file still
        // opened, so the test body runs on.
        EXPECT_EQ(0, AesInitContext(&context, direction));
        if (direction == kAesEncipher) {
            file.m_writeFilter = EncryptWriteBuffer;
            file.m_writeContext = &context;
            EXPECT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
        } else {
            file.m_readFilter = DecryptReadBuffer;
            file.m_readContext = &context;
            EXPECT_TRUE(file.Open(path, CFile::modeRead | CFile::shareDenyWrite));
        }
    }
};

struct WritingFile : CipherFile {
    explicit WritingFile(const CString& path) : CipherFile(path, kAesEncipher) {}
};

struct ReadingFile : CipherFile {
    explicit ReadingFile(const CString& path) : CipherFile(path, kAesDecipher) {}
};

Bytes SeededPattern(size_t length, int seed = 0)
{
    Bytes bytes(length);
    // The i >> 8 term breaks the 256-byte period of i * 31: byte 0 is seed and byte 256 is seed +
    // 1, so stretches at different offsets rarely match.
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(i * 31 + seed + (i >> 8));
    return bytes;
}

CString LongText(int length)
{
    CString text;
    wchar_t* units = text.GetBufferSetLength(length);
    // Every third unit gets 0x3A0 added, e.g. unit 0 is 0x3E1 and unit 1 is 0x42, so the text
    // holds characters above the single-byte range.
    for (int i = 0; i < length; ++i)
        units[i] = static_cast<wchar_t>(0x41 + i % 50 + (i % 3 == 0 ? 0x3A0 : 0));
    return text;
}

// The items of a small stream: integers and texts that make the archive cut pieces both ways.
template <class Sink>
void StoreItems(Sink& ar, const CString& text)
{
    // 1500 ints are 6000 bytes, more than one 4095-byte archive buffer, so the archive must flush
    // in the middle of the stream.
    for (int i = 0; i < 1500; ++i)
        ar << i;
    ar << text;
    for (int i = 0; i < 700; ++i)
        ar << -i;
}

// Each piece is enciphered on its own, with one freshly started context, giving the disk image the
// layer should write if every piece becomes exactly one unit.
Bytes UnitsOf(const std::vector<Bytes>& pieces)
{
    AesContext context;
    EXPECT_EQ(0, AesInitContext(&context, kAesEncipher));
    Bytes out;
    for (const Bytes& piece : pieces) {
        BYTE unit[kFileExWorkBytes];
        // Padding rounds a piece up to a multiple of 16 and adds a whole block when it already is
        // one: 4092 and 4095 bytes both give 4096, and 4080 gives 4096 too.
        const int n = AesEncryptPadded(&context, piece.data(), static_cast<int>(piece.size()), unit);
        out.insert(out.end(), unit, unit + n);
    }
    return out;
}

// The layer replaces the file's Read and Write (and its destructor) and nothing else: opening,
// seeking and closing are the plain file's.
static_assert(!std::is_same_v<decltype(&CFileEx::Read), decltype(&CFile::Read)> &&
              !std::is_same_v<decltype(&CFileEx::Write), decltype(&CFile::Write)>);
static_assert(std::is_same_v<decltype(&CFileEx::Open), decltype(&CFile::Open)> &&
              std::is_same_v<decltype(&CFileEx::Close), decltype(&CFile::Close)> &&
              std::is_same_v<decltype(&CFileEx::Seek), decltype(&CFile::Seek)> &&
              std::is_same_v<decltype(&CFileEx::GetRuntimeClass), decltype(&CFile::GetRuntimeClass)>);

TEST(FileEx, IsAPlainFileToTheRuntimeClassQuery)
{
    const CFileEx file;
    EXPECT_EQ(RUNTIME_CLASS(CFile), file.GetRuntimeClass()) << "the layer adds no runtime class of its own";
}

TEST(FileEx, ArchiveWritesOneUnitPerPieceAndReadsBack)
{
    ScratchFolder scratch;
    const CString path = scratch / L"stream.bin";
    const CString text = LongText(3000);

    PieceFile pieces;
    {
        // The store buffer of 4095 is one byte short of a unit; 1023 ints fill 4092 bytes and the
        // next int no longer fits in the 3 left.
        CArchive ar(&pieces, CArchive::store, 4095);
        StoreItems(ar, text);
        ar.Close();
    }
    {
        WritingFile out(path);
        CArchive ar(&out.file, CArchive::store, 4095);
        StoreItems(ar, text);
        ar.Close();
        out.file.Close();
    }
    Bytes disk;
    ASSERT_TRUE(testsupport::ReadAllBytes(path, disk));
    ASSERT_GE(pieces.pieces.size(), 3u);
    EXPECT_EQ(4092u, pieces.pieces[0].size()) << "an int that does not fit flushes first";
    // The disk must equal the pieces enciphered one unit each, in order, with nothing between
    // them.
    EXPECT_EQ(UnitsOf(pieces.pieces), disk);
    for (size_t i = 0; i + 1 < pieces.pieces.size(); ++i)
        EXPECT_EQ(4096u, UnitsOf({pieces.pieces[i]}).size()) << "unit " << i;

    ReadingFile in(path);
    // The load buffer of 4096 differs from the store's 4095, so reads do not line up with the
    // written pieces.
    CArchive ar(&in.file, CArchive::load, 4096);
    for (int i = 0; i < 1500; ++i) {
        int value = 0;
        ar >> value;
        ASSERT_EQ(i, value);
    }
    CString back;
    ar >> back;
    EXPECT_TRUE(back == text);
    for (int i = 0; i < 700; ++i) {
        int value = 0;
        ar >> value;
        ASSERT_EQ(-i, value);
    }
    int extra = 0;
    // Reading past the last stored int must raise, so no padding bytes came back as data.
    EXPECT_THROW(ar >> extra, CArchiveException);
}

TEST(FileEx, LongTextsRoundTripThroughArchives)
{
    ScratchFolder scratch;
    // Lengths sit around the byte sizes of pieces and units: 2047 and 2048 wide characters fall
    // just under and exactly on 4096 bytes, and 70000 spans many units.
    for (int length : {2047, 2048, 4096, 10000, 70000}) {
        const CString path = scratch / L"text.bin";
        const CString text = LongText(length);
        {
            WritingFile out(path);
            CArchive ar(&out.file, CArchive::store, 4095);
            ar << 7 << text << 8;
            ar.Close();
            out.file.Close();
        }
        ReadingFile in(path);
        CArchive ar(&in.file, CArchive::load, 4096);
        int before = 0, after = 0;
        CString back;
        ar >> before >> back >> after;
        EXPECT_EQ(7, before) << length;
        EXPECT_TRUE(back == text) << length << " characters came back as " << back.GetLength();
        EXPECT_EQ(8, after) << length;
    }
}

TEST(FileEx, AnyRequestSizeIsServed)
{
    struct Case { const char* name; std::vector<UINT> writes; std::vector<UINT> reads; };
    // Writes follow the format's rule that only the last piece may be short (the archive's pieces
    // are 4092 bytes or more); a long write is cut into pieces by the file itself.
    const Case cases[] = {
        {"one large write, one-byte reads", {5000}, std::vector<UINT>(5000, 1)},
        {"large write, odd reads", {10000}, {3, 4093, 5000, 904}},
        {"full pieces, one large read", {4095, 4095, 20000}, {28190}},
        {"shortest full unit, unit reads", {4080, 4095, 7}, {4096, 4096, 4096}},
    };
    ScratchFolder scratch;
    for (const Case& c : cases) {
        const CString path = scratch / L"requests.bin";
        Bytes all;
        {
            WritingFile out(path);
            int seed = 0;
            for (UINT size : c.writes) {
                // Each write gets its own seed, so equal sizes still carry different bytes and a
                // misplaced piece shows.
                const Bytes chunk = SeededPattern(size, ++seed);
                // Writes longer than a piece, such as 5000 or 20000 bytes, are split by the file
                // itself.
                out.file.Write(chunk.data(), size);
                all.insert(all.end(), chunk.begin(), chunk.end());
            }
            out.file.Close();
        }
        ReadingFile in(path);
        Bytes back;
        for (UINT size : c.reads) {
            // 64 spare bytes set to 0xEE catch a read that writes past the requested count.
            Bytes chunk(size + 64, 0xEE);
            const UINT got = in.file.Read(chunk.data(), size);
            back.insert(back.end(), chunk.begin(), chunk.begin() + got);
            EXPECT_EQ(0xEE, chunk[size]) << c.name << ": read past the request";
        }
        BYTE tail[8];
        // Once every stored byte is served, a further read returns 0 rather than raising.
        EXPECT_EQ(0u, in.file.Read(tail, sizeof(tail))) << c.name;
        EXPECT_EQ(all, back) << c.name;
    }
}

TEST(FileEx, EqualFirstPiecesGiveEqualFirstUnits)
{
    ScratchFolder scratch;
    const Bytes first = SeededPattern(4095);
    for (const wchar_t* name : {L"a.bin", L"b.bin"}) {
        WritingFile out(scratch / name);
        // Both files start with the same 4095-byte piece, so their first 4096-byte units must
        // match byte for byte while what follows differs.
        out.file.Write(first.data(), 4095);
        const Bytes rest = SeededPattern(name[0] == L'a' ? 10 : 3000, name[0]);
        out.file.Write(rest.data(), static_cast<UINT>(rest.size()));
        out.file.Close();
    }
    Bytes a, b;
    ASSERT_TRUE(testsupport::ReadAllBytes(scratch / L"a.bin", a));
    ASSERT_TRUE(testsupport::ReadAllBytes(scratch / L"b.bin", b));
    ASSERT_GT(a.size(), 4096u);
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + 4096, b.begin()));
    EXPECT_NE(a, b);
}

TEST(FileEx, DamagedUnitFailsTheReadAndIsNeverUsed)
{
    ScratchFolder scratch;
    const CString good = scratch / L"good.bin";
    {
        WritingFile out(good);
        const Bytes data = SeededPattern(6000);
        // One 6000-byte write is cut into 4095 and 1905 bytes, which encipher to 4096 and 1920
        // bytes, the kSize checked below.
        out.file.Write(data.data(), 6000);
        out.file.Close();
    }
    Bytes bytes;
    ASSERT_TRUE(testsupport::ReadAllBytes(good, bytes));
    constexpr size_t kSize = 4096 + 1920;
    ASSERT_EQ(kSize, bytes.size());

    struct Case { const char* name; Bytes bytes; };
    Bytes flipped = bytes;
    // kSize - 17 is the last byte of the second-to-last 16-byte block of the file.
    flipped.at(kSize - 17) ^= 0x40;   // last byte of the last unit's plain text changes: bad padding
    Bytes cut = bytes;
    cut.resize(kSize - 5);               // not a multiple of 16
    Bytes firstFlipped = bytes;
    // 4096 - 17 is the same position in the first unit, so the read must fail on the first unit
    // before the second is reached.
    firstFlipped.at(4096 - 17) ^= 0x01;
    const Case cases[] = {{"padding broken", flipped}, {"cut short", cut}, {"first unit broken", firstFlipped}};
    for (const Case& c : cases) {
        const CString path = scratch / L"bad.bin";
        ASSERT_TRUE(testsupport::WriteAllBytes(path, c.bytes));
        ReadingFile in(path);
        // Asking 8000 bytes, more than the 6000 stored, makes the read reach every unit.
        Bytes target(8000);
        try {
            in.file.Read(target.data(), 8000);
            ADD_FAILURE() << c.name << ": a unit that does not decipher was read";
        } catch (const CFileException& e) {
            EXPECT_EQ(CFileException::invalidFile, e.m_cause) << c.name;
        }
    }
}

// A write filter's failure code is no byte count: taken as one, -5 would ask the file to write
// four gigabytes from the 4112-byte work buffer. The write fails and the file stays empty.
TEST(FileEx, WriteFilterFailureRaisesAndWritesNothing)
{
    ScratchFolder scratch;
    const CString path = scratch / L"refused.bin";
    AesContext context;
    ASSERT_EQ(0, AesInitContext(&context, kAesDecipher)); // ready, but not for enciphering
    {
        CFileEx file;
        file.m_writeFilter = EncryptWriteBuffer;
        file.m_writeContext = &context;
        ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
        const Bytes data = SeededPattern(100);
        try {
            file.Write(data.data(), 100);
            ADD_FAILURE() << "a refused piece was taken as written";
        } catch (const CFileException& e) {
            // A refused write filter gives genericException, unlike damaged input on reading,
            // which gives invalidFile.
            EXPECT_EQ(CFileException::genericException, e.m_cause);
        }
        file.Close();
    }
    Bytes bytes;
    ASSERT_TRUE(testsupport::ReadAllBytes(path, bytes));
    // Not even part of a unit reached the disk.
    EXPECT_EQ(0u, bytes.size());
}

} // namespace
