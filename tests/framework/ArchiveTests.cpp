/*
 * Tests CArchive: how texts are stored and loaded in each length form, the little-endian layout of
 * fixed-size items, the check on direction, and where the buffer cuts the pieces handed to the
 * file or asked from it. RecordingFile logs every Read and Write size the archive makes, so the
 * tests can compare those sizes with the buffer size. Stored and Loaded run one text through a
 * fresh memory file each way, and Text gives deterministic texts of any length. Several tests mix
 * Peek with reads to check that bytes taken ahead are served again.
 */
#include "framework/Archive.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A memory file that remembers the size of every request the archive makes of it.
class RecordingFile : public CMemFile {
public:
    using CMemFile::CMemFile;
    // Records the size asked for, not the count CMemFile::Read returns, so a request near the end
    // of the data still logs its full size.
    UINT Read(void* buffer, UINT count) override
    {
        reads.push_back(count);
        return CMemFile::Read(buffer, count);
    }
    // Each call is one piece the archive hands the file.
    void Write(const void* buffer, UINT count) override
    {
        writes.push_back(count);
        CMemFile::Write(buffer, count);
    }
    std::vector<UINT> reads;
    std::vector<UINT> writes;
};

// Close flushes the archive's buffer into the file before Data is taken; until then the bytes are
// still held in the archive.
Bytes Stored(const CString& text)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << text;
    ar.Close();
    return file.Data();
}

// The archive only reads and is never closed, and the text is returned by value.
CString Loaded(const Bytes& bytes)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    CString text;
    ar >> text;
    return text;
}

CString Text(int length)
{
    CString text;
    // Index 0 gives L'A' + 0x400, index 1 gives L'B', and index 7 gives L'H' + 0x400, so every
    // seventh unit has a nonzero high byte.
    wchar_t* units = text.GetBufferSetLength(length);
    for (int i = 0; i < length; ++i)
        units[i] = static_cast<wchar_t>(L'A' + i % 26 + (i % 7 == 0 ? 0x400 : 0)); // some non-Latin units
    return text;
}

struct LengthForm {
    int length;
    Bytes prefix; // everything before the UTF-16 units
};

// gtest calls this to print a parameter in its messages; it shows only the length, not the prefix
// bytes.
void PrintTo(const LengthForm& form, std::ostream* out)
{
    *out << form.length << " characters";
}

class ArchiveTextForm : public testing::TestWithParam<LengthForm> {};

TEST_P(ArchiveTextForm, StoresPrefixThenUnitsAndReadsBack)
{
    const LengthForm& form = GetParam();
    const CString text = Text(form.length);
    const Bytes bytes = Stored(text);

    // The stored size must be exactly the prefix plus two bytes per unit; for example, 254
    // characters give 4 + 508 bytes.
    ASSERT_EQ(bytes.size(), form.prefix.size() + 2u * static_cast<size_t>(form.length));
    const Bytes prefix(bytes.begin(), bytes.begin() + static_cast<long>(form.prefix.size()));
    EXPECT_EQ(prefix, form.prefix) << "got " << testsupport::Hex(prefix);
    // The units follow the prefix as the text's own memory, two bytes each, with nothing between.
    EXPECT_EQ(0, std::memcmp(bytes.data() + form.prefix.size(), text.GetString(), 2u * static_cast<size_t>(form.length)));
    EXPECT_TRUE(Loaded(bytes) == text);
}

// Lengths up to 254 fit in the one byte after FF FE FF. From 255 on, that byte is FF and a 16-bit
// length follows, so 255 gives FF 00 and 4096 gives 00 10. From 65534 on, the 16-bit field is FF
// FF too and a 32-bit length follows: 70000 is 0x11170, stored as 70 11 01 00.
INSTANTIATE_TEST_SUITE_P(Lengths, ArchiveTextForm, testing::Values(
    LengthForm{0, {0xFF, 0xFE, 0xFF, 0x00}},
    LengthForm{1, {0xFF, 0xFE, 0xFF, 0x01}},
    LengthForm{254, {0xFF, 0xFE, 0xFF, 0xFE}},
    // the longest text carved from the loading archive's arena, and the shortest read in slices
    LengthForm{4096, {0xFF, 0xFE, 0xFF, 0xFF, 0x00, 0x10}},
    LengthForm{4097, {0xFF, 0xFE, 0xFF, 0xFF, 0x01, 0x10}},
    LengthForm{255, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
    LengthForm{65533, {0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF}},
    LengthForm{65534, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
    LengthForm{65535, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
    LengthForm{70000, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}}),
    [](const testing::TestParamInfo<LengthForm>& info) { return "Length" + std::to_string(info.param.length); });

// Thousands of texts of every length up to a few hundred units, read through a buffer so small
// that most of them straddle a refill, fill many of the arena's slabs; each must come back whole,
// and stay so after the archive (and its arena) is gone and other texts have been freed.
TEST(ArchiveText, ManyTextsAcrossRefillsOutliveTheArchive)
{
    // Each i stores Text(i % 300), so every length from 0 to 299 comes ten times.
    constexpr int kTexts = 3000;
    std::vector<CString> written;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store, 100);
        for (int i = 0; i < kTexts; ++i) {
            CString text = Text(i % 300);
            // Empty texts (each i divisible by 300) have no unit to mark, so they repeat. All
            // others start with 0x3000 + i.
            if (!text.IsEmpty())
                text.SetAt(0, static_cast<wchar_t>(0x3000 + i)); // no two alike
            ar << text;
            written.push_back(text);
        }
        ar.Close();
    }
    std::vector<CString> read(kTexts);
    {
        const Bytes bytes = file.Data();
        CMemFile source(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&source, CArchive::load, 64);
        for (CString& text : read)
            ar >> text;
    }
    // The even-numbered texts are freed after the archive is gone, then the odd ones are checked,
    // so a text that shared memory with a freed one would show here. ASSERT_TRUE stops at the
    // first mismatch.
    for (int i = 0; i < kTexts; i += 2)
        read[static_cast<size_t>(i)] = CString();
    for (int i = 1; i < kTexts; i += 2)
        ASSERT_TRUE(read[static_cast<size_t>(i)] == written[static_cast<size_t>(i)]) << "text " << i;
}

// Bytes taken ahead by Peek (part of a prefix, a whole prefix, some units) are the text's first
// bytes all the same.
TEST(ArchiveText, TextsAfterAPeekReadTheSame)
{
    // The three short texts have 4-byte prefixes and the 300-character one a 6-byte prefix.
    // Peeking 1, 4 or 6 bytes therefore takes part of a prefix, a whole prefix, or a prefix and a
    // unit, and for the empty text 6 bytes reach into the next text.
    const CString texts[] = {L"abc", L"", L"hello, world", CString(L'q', 300)};
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        for (const CString& text : texts)
            ar << text;
        ar.Close();
    }
    for (const UINT peek : {1u, 4u, 6u}) {
        CMemFile source(file.Data().data(), static_cast<UINT>(file.Data().size()));
        CArchive ar(&source, CArchive::load);
        for (const CString& expected : texts) {
            BYTE ahead[8] = {};
            // Peek must return the full count here, since each peek lies within the stream.
            ASSERT_EQ(peek, ar.Peek(ahead, peek));
            CString text;
            ar >> text;
            EXPECT_TRUE(text == expected) << "peeking " << peek << " bytes before \"" << expected.Left(20).GetString()
                                          << "\" gave \"" << text.Left(20).GetString() << "\"";
        }
    }
}

TEST(ArchiveText, ReadsSingleByteForm)
{
    struct Case { const char* name; Bytes bytes; CString expected; };
    // Without the FF FE FF marker, the length byte is followed by one byte per character. FF then
    // 2C 01 gives a 16-bit length of 0x012C = 300.
    Bytes longForm = {0xFF, 0x2C, 0x01}; // 300 characters
    longForm.insert(longForm.end(), 300, 'x');
    const Case cases[] = {
        {"empty", {0x00}, L""},
        {"short", {0x03, 'a', 'b', 'c'}, L"abc"},
        {"word length", longForm, CString(L'x', 300)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Loaded(c.bytes) == c.expected) << c.name;
}

TEST(ArchiveText, EmbeddedNulsSurvive)
{
    // The length argument keeps both nuls, and the length check catches a text cut at its first
    // nul.
    const CString text(L"a\0b\0", 4);
    EXPECT_EQ(4, Loaded(Stored(text)).GetLength());
    EXPECT_TRUE(Loaded(Stored(text)) == text);
}

TEST(ArchiveText, TruncatedTextThrowsEndOfFile)
{
    Bytes bytes = Stored(L"hello");
    // Drops the high byte of the last unit, so the stream ends one byte short of the five units
    // its prefix announces.
    bytes.pop_back();
    try {
        Loaded(bytes);
        FAIL() << "a text cut short must not load";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(CArchiveException::endOfFile, e.m_cause);
    }
}

TEST(ArchiveText, HugeLengthOnShortDataThrowsWithoutAllocatingIt)
{
    // a length of 0x7FFFFFF0 units followed by two characters
    const Bytes bytes = {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x3F, 'a', 0, 'b', 0};
    // Only two units follow the length, so loading must fail on the data; the test checks only
    // that it throws.
    EXPECT_THROW(Loaded(bytes), CArchiveException);
}

TEST(ArchiveText, DoubledUnicodeMarkerIsRejected)
{
    // After FF FE FF comes FF, then FE FF again instead of a length.
    const Bytes bytes = {0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0x00};
    EXPECT_THROW(Loaded(bytes), CArchiveException);
}

TEST(ArchiveItems, IntegersAreLittleEndianAndRoundTrip)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // Each item is written at its own size with no padding: 1 + 2 + 4 + 4 + 8 bytes, then 8
        // for the double.
        ar << static_cast<BYTE>(0x12) << static_cast<WORD>(0x3456) << static_cast<int>(-2)
           << static_cast<DWORD>(0x89ABCDEF) << static_cast<ULONGLONG>(0x0102030405060708ull) << 1.5;
        ar.Close();
    }
    // -2 as an int is FE FF FF FF, low byte first. The double is checked only by size and by round
    // trip.
    const Bytes expectedStart = {0x12, 0x56, 0x34, 0xFE, 0xFF, 0xFF, 0xFF, 0xEF, 0xCD, 0xAB, 0x89,
                                 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
    ASSERT_EQ(expectedStart.size() + sizeof(double), file.Data().size());
    EXPECT_TRUE(std::equal(expectedStart.begin(), expectedStart.end(), file.Data().begin()));

    // The same memory file is read back from its start; the storing archive was closed in its own
    // scope first.
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    BYTE b = 0; WORD w = 0; int i = 0; DWORD d = 0; ULONGLONG q = 0; double f = 0;
    ar >> b >> w >> i >> d >> q >> f;
    EXPECT_EQ(0x12, b);
    EXPECT_EQ(0x3456, w);
    EXPECT_EQ(-2, i);
    EXPECT_EQ(0x89ABCDEFu, d);
    EXPECT_EQ(0x0102030405060708ull, q);
    EXPECT_EQ(1.5, f);
    // All 27 bytes are used up, so one more int throws.
    EXPECT_THROW(ar >> i, CArchiveException);
}

TEST(ArchiveItems, DirectionIsEnforced)
{
    CMemFile file;
    // The storing archive refuses >> and the loading one refuses <<, each with its own cause.
    CArchive storing(&file, CArchive::store);
    int value = 0;
    try {
        storing >> value;
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(CArchiveException::writeOnly, e.m_cause);
    }
    CArchive loading(&file, CArchive::load);
    try {
        loading << value;
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(CArchiveException::readOnly, e.m_cause);
    }
}

// The storing buffer is 4095 bytes for the enciphered files: one full buffer enciphers to exactly
// one 4096-byte unit. These cases pin down where the archive cuts its pieces.
TEST(ArchiveBuffering, FixedItemThatDoesNotFitFlushesFirst)
{
    struct Case { const char* name; int leadingInts; int leadingBytes; bool trailingInt; std::vector<UINT> pieces; };
    // 1023 ints are 4092 bytes. With 3 bytes more, the buffer fills to 4095 and goes out as one
    // piece. An int needing 4 bytes when only 3 or 2 are free sends the partly full buffer first,
    // so a fixed item is never split. 1022 ints and 3 bytes make 4091, which leaves room for the
    // int.
    const Case cases[] = {
        {"bytes filling the buffer exactly", 1023, 3, false, {4095}},
        {"int after 4092 bytes", 1023, 0, true, {4092, 4}},
        {"int after 4093 bytes", 1023, 1, true, {4093, 4}},
        {"int that just fits", 1022, 3, true, {4095}},
    };
    for (const Case& c : cases) {
        RecordingFile file;
        CArchive ar(&file, CArchive::store, 4095);
        for (int i = 0; i < c.leadingInts; ++i)
            ar << i;
        for (int i = 0; i < c.leadingBytes; ++i)
            ar << static_cast<BYTE>(i);
        if (c.trailingInt)
            ar << 7;
        ar.Close();
        // file.writes holds each piece in order, including the one Close sends.
        EXPECT_EQ(c.pieces, file.writes) << c.name;
    }
}

TEST(ArchiveBuffering, ByteBlocksFillToTheBrimAndCarryOver)
{
    RecordingFile file;
    CArchive ar(&file, CArchive::store, 4095);
    for (int i = 0; i < 1023; ++i)
        ar << i;                                    // 4092 bytes
    const std::vector<BYTE> block(10000, 0x5A);
    // Unlike a fixed item, a byte block is split: 3 bytes fill the first piece, and the 9997 left
    // go as 4095, 4095 and 1807.
    ar.Write(block.data(), static_cast<UINT>(block.size()));
    ar.Close();
    // 3 bytes top up the first piece; the rest goes on in full pieces
    EXPECT_EQ((std::vector<UINT>{4095, 4095, 4095, 1807}), file.writes);
    EXPECT_EQ(4092u + 10000u, file.GetLength());
}

TEST(ArchiveBuffering, LongTextNeverHandsTheFileMoreThanOneBuffer)
{
    RecordingFile file;
    CArchive ar(&file, CArchive::store, 4095);
    // 10000 units fit the 16-bit length form, giving a 6-byte prefix, and the 20000 bytes of units
    // must be cut into pieces no bigger than the buffer.
    ar << Text(10000);
    ar.Close();
    // FF FE FF, FF and the 16-bit length, then the units: every byte must have arrived
    EXPECT_EQ(6u + 20000u, file.GetLength());
    for (UINT piece : file.writes)
        EXPECT_LE(piece, 4095u);
}

TEST(ArchiveBuffering, LoadingAsksForWholeBuffersOnlyWhenUsedUp)
{
    RecordingFile source;
    {
        CArchive ar(&source, CArchive::store, 4095);
        for (int i = 0; i < 3000; ++i)
            ar << i;
        ar << Text(5000);
        ar.Close();
    }
    RecordingFile file(source.Data().data(), static_cast<UINT>(source.Data().size()));
    // The stream holds 12000 bytes of ints and a text of 6 + 10000 bytes. Every request to the
    // file must be exactly the 4096-byte buffer, both while the long text is read and at the end
    // of the data.
    CArchive ar(&file, CArchive::load, 4096);
    for (int i = 0; i < 3000; ++i) {
        int value = -1;
        ar >> value;
        ASSERT_EQ(i, value);
    }
    CString text;
    ar >> text;
    EXPECT_TRUE(text == Text(5000));
    for (UINT request : file.reads)
        EXPECT_EQ(4096u, request);
}

TEST(ArchiveBuffering, ReadServesAnySizeAndStopsShortAtTheEnd)
{
    std::vector<BYTE> data(9000);
    // i * 7 cut to a byte gives a pattern that shifts with position, so reading from a wrong
    // offset shows in the comparison.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<BYTE>(i * 7);
    RecordingFile file(data.data(), static_cast<UINT>(data.size()));
    CArchive ar(&file, CArchive::load, 4096);
    std::vector<BYTE> first(5000), rest(5000);
    // 5000 bytes span more than one 4096-byte buffer.
    EXPECT_EQ(5000u, ar.Read(first.data(), 5000));
    // Only 4000 bytes remain; Read returns that count instead of throwing, unlike the >>
    // operators.
    EXPECT_EQ(4000u, ar.Read(rest.data(), 5000));
    EXPECT_TRUE(std::equal(first.begin(), first.end(), data.begin()));
    EXPECT_TRUE(std::equal(rest.begin(), rest.begin() + 4000, data.begin() + 5000));
}

TEST(ArchiveBuffering, DestructorFlushesAnUnclosedStoringArchive)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << 42;
    }
    // The int reached the file though Close was never called.
    EXPECT_EQ(4u, file.GetLength());
}

// Items lying whole in the buffer are served apart from those cut by a refill or waiting behind a
// peek: every mix of the three must read the same values.
TEST(ArchiveItems, ItemsAcrossRefillsAndPeeksReadTheSameValues)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // Each record is 15 bytes (1 + 2 + 4 + 8), 3000 in all. Buffers of 16, 17 and 23 bytes put
        // refills at shifting places inside records, while 4096 holds the whole stream.
        for (int i = 0; i < 200; ++i)
            ar << static_cast<BYTE>(i) << static_cast<WORD>(i * 3) << (i * 1000003)
               << static_cast<ULONGLONG>(i) * 0x100000001ull;
        ar.Close();
    }
    struct Case {
        int bufferSize;
        UINT peekEvery; // peek this many bytes before every item of that number; 0: never
    };
    for (const Case c : {Case{4096, 0}, Case{16, 0}, Case{17, 0}, Case{16, 3}, Case{23, 5}}) {
        SCOPED_TRACE(testing::Message() << "buffer " << c.bufferSize << ", peek every " << c.peekEvery);
        CMemFile source(file.Data().data(), static_cast<UINT>(file.Data().size()));
        CArchive ar(&source, CArchive::load, c.bufferSize);
        for (int i = 0; i < 200; ++i) {
            // Peeks come only before even-numbered records. The first byte peeked is that record's
            // BYTE, so ahead[0] must equal i.
            if (c.peekEvery && i % 2 == 0) {
                BYTE ahead[16] = {};
                ASSERT_EQ(c.peekEvery, ar.Peek(ahead, c.peekEvery));
                ASSERT_EQ(static_cast<BYTE>(i), ahead[0]);
            }
            BYTE b = 0; WORD w = 0; int n = 0; ULONGLONG q = 0;
            ar >> b >> w >> n >> q;
            ASSERT_EQ(static_cast<BYTE>(i), b);
            ASSERT_EQ(static_cast<WORD>(i * 3), w);
            ASSERT_EQ(i * 1000003, n);
            ASSERT_EQ(static_cast<ULONGLONG>(i) * 0x100000001ull, q);
        }
        BYTE past = 0;
        // With all 3000 bytes read, one more byte throws.
        EXPECT_THROW(ar >> past, CArchiveException);
    }
}

// A hint for sizing what is read: the archive's own bytes plus the file's bytes past its position.
TEST(ArchiveBuffering, LoadingBytesLeftCountsTheBufferPeeksAndTheFile)
{
    std::vector<BYTE> data(10000, 0x5A);
    CMemFile file(data.data(), static_cast<UINT>(data.size()));
    CArchive ar(&file, CArchive::load, 4096);
    // Before any read, the count is the file's 10000 bytes.
    EXPECT_EQ(10000u, ar.GetLoadingBytesLeft());
    BYTE bytes[5000] = {};
    ASSERT_EQ(3u, ar.Read(bytes, 3));
    EXPECT_EQ(9997u, ar.GetLoadingBytesLeft()); // 4093 in the buffer, 5904 in the file
    // Peeked bytes stay counted, because Peek does not consume them.
    ASSERT_EQ(10u, ar.Peek(bytes, 10));
    EXPECT_EQ(9997u, ar.GetLoadingBytesLeft());
    ASSERT_EQ(5000u, ar.Read(bytes, 5000));
    EXPECT_EQ(4997u, ar.GetLoadingBytesLeft());
    // Asking for 5000 when 4997 remain returns 4997 and leaves nothing.
    ASSERT_EQ(4997u, ar.Read(bytes, 5000));
    EXPECT_EQ(0u, ar.GetLoadingBytesLeft());

    CMemFile target(data.data(), static_cast<UINT>(data.size()));
    CArchive storing(&target, CArchive::store);
    // A storing archive reports 0.
    EXPECT_EQ(0u, storing.GetLoadingBytesLeft());
}

} // namespace
