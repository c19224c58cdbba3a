// The archive store: positional binary values, the schema marker, class references and
// serialised objects carried inline.

#include "tests/support/TestSupport.h"
#include "toolkit/foundation/XTPPropExchangeArchive.h"
#include "toolkit/foundation/XTPPropExchangeIniFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies the memory file's whole contents for a hex comparison; each test closes its archive first
// so that every stored byte has reached the file.
std::vector<uint8_t> Bytes(const CMemFile& file)
{
    return std::vector<uint8_t>(file.Data().begin(), file.Data().end());
}

// A serialisable point whose Serialize stores or loads x and then y as two longs, eight bytes in
// all; IMPLEMENT_SERIAL gives it schema 3.
class CArchivedPoint : public CObject {
    DECLARE_SERIAL(CArchivedPoint)
public:
    long x = 0;
    long y = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << x << y;
        else
            ar >> x >> y;
    }
};
// The 3 here is the schema that the class-reference test finds in the stored bytes and then sees
// in m_nSchema after loading.
IMPLEMENT_SERIAL(CArchivedPoint, CObject, 3)

// Writes one value, then fails the way it is told to.
class CFailingObject : public CObject {
public:
    explicit CFailingObject(void (*fail)()) : m_fail(fail) {}
    // Stores the long 7 only when storing, then calls m_fail in either direction, so the exception
    // leaves after four bytes are already in the archive.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << 7L;
        m_fail();
    }

private:
    void (*m_fail)();
};

// The exchange keeps no names: each value goes out in call order at its type's size, two bytes for
// a short, four for a long and sixteen for a rectangle, while a BSTR writes nothing at all.
TEST(PropExchangeArchive, ValuesAreWrittenInCallOrderWithoutNames)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CXTPPropExchangeArchive px(ar);
        px.m_nSchema = 38;
        // ExchangeSchema writes the four marker bytes and then m_nSchema as a little-endian long,
        // so 38 follows as 38, 0, 0, 0.
        px.ExchangeSchema();
        short s = -1;
        long l = 0x01020304;
        RECT rect = {1, 2, 3, 4};
        CString text = L"ab";
        BSTR ignored = nullptr;
        px.ExchangeValue(L"S", VT_I2, &s, nullptr);
        px.ExchangeValue(L"L", VT_I4, &l, &l); // defaults play no part
        px.ExchangeValue(L"R", VT_XTP_RECT, &rect, nullptr);
        px.ExchangeValue(L"T", VT_XTP_STRING, &text, nullptr);
        EXPECT_TRUE(px.ExchangeValue(L"B", VT_BSTR, &ignored, nullptr)) << "OLE strings are skipped, not failed";
        ar.Close();
    }
    // The string form is a 0xFF byte, then the word 0xFFFE stored as FE FF to mark wide
    // characters, then a one-byte length of 2, then two UTF-16 code units.
    const std::vector<uint8_t> expected = {
        0xBF, 0xAD, 0xF0, 0x0F, 38, 0, 0, 0,          // marker, schema
        0xFF, 0xFF,                                    // short -1
        0x04, 0x03, 0x02, 0x01,                        // long
        1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, // rect
        0xFF, 0xFE, 0xFF, 2, 'a', 0, 'b', 0,           // framework string form
    };
    EXPECT_EQ(testsupport::Hex(expected), testsupport::Hex(Bytes(file), 128));
}

TEST(PropExchangeArchive, AStreamWithoutTheMarkerIsSchema17AndKeepsItsFirstValue)
{
    const BYTE old[] = {0x2A, 0, 0, 0, 0x07, 0, 0, 0};
    CMemFile file(old, sizeof(old));
    CArchive ar(&file, CArchive::load);
    CXTPPropExchangeArchive px(ar);
    // The first four bytes, 2A 00 00 00, are not the marker, so the schema becomes 17 and those
    // bytes are read again as the first long, 42, with 7 after it.
    px.ExchangeSchema();
    EXPECT_EQ(17, px.m_nSchema);
    long first = 0, second = 0;
    ExchangeLongProperty(&px, L"First", first);
    ExchangeLongProperty(&px, L"Second", second);
    EXPECT_EQ(42, first);
    EXPECT_EQ(7, second);
}

TEST(PropExchangeArchive, ReadingPastTheEndThrowsTheArchiveException)
{
    // Only left and top are here, so reading right runs past the eighth byte; the exchange lets
    // the archive's endOfFile exception out instead of returning FALSE.
    const BYTE shortRect[] = {1, 0, 0, 0, 2, 0, 0, 0};
    CMemFile file(shortRect, sizeof(shortRect));
    CArchive ar(&file, CArchive::load);
    CXTPPropExchangeArchive px(ar);
    RECT rect = {};
    try {
        px.ExchangeValue(L"R", VT_XTP_RECT, &rect, nullptr);
        FAIL() << "an 8-byte rectangle was accepted";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(CArchiveException::endOfFile, e.m_cause);
    }
}

TEST(PropExchangeArchive, ClassesAreWrittenOnceThenReferredBack)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CXTPPropExchangeArchive px(ar);
        const CRuntimeClass* cls = RUNTIME_CLASS(CArchivedPoint);
        ASSERT_TRUE(px.ExchangeRuntimeClass(L"C", cls, nullptr));
        ASSERT_TRUE(px.ExchangeRuntimeClass(L"C", cls, nullptr));
        ar.Close();
    }
    // The first exchange writes the new-class tag FF FF, the schema word 3, the name's length 14
    // and its characters; the second writes only the two bytes 01 80, a reference back to that
    // first class.
    const std::vector<uint8_t> expected = {0xFF, 0xFF, 3, 0, 14, 0, 'C', 'A', 'r', 'c', 'h', 'i', 'v', 'e',
                                           'd', 'P', 'o', 'i', 'n', 't', 0x01, 0x80};
    EXPECT_EQ(testsupport::Hex(expected), testsupport::Hex(Bytes(file)));

    CMemFile input(file.Data().data(), static_cast<UINT>(file.Data().size()));
    CArchive ar(&input, CArchive::load);
    CXTPPropExchangeArchive px(ar);
    const CRuntimeClass* first = nullptr;
    const CRuntimeClass* second = nullptr;
    // The second load below resolves the 01 80 reference to the same CRuntimeClass pointer that
    // this first load returns.
    ASSERT_TRUE(px.ExchangeRuntimeClass(L"C", first, RUNTIME_CLASS(CObject)));
    EXPECT_EQ(3, px.m_nSchema) << "the stored class schema becomes the exchange's schema";
    ASSERT_TRUE(px.ExchangeRuntimeClass(L"C", second, RUNTIME_CLASS(CObject)));
    EXPECT_EQ(RUNTIME_CLASS(CArchivedPoint), first);
    EXPECT_EQ(first, second);
}

TEST(PropExchangeArchive, ObjectsAndSerialisedPropertiesRoundTrip)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CXTPPropExchangeArchive px(ar);
        CArchivedPoint point;
        point.x = 5;
        point.y = -6;
        CObject* object = &point;
        // Loads must come back in this same order, the object first and then the inline copy,
        // because the archive carries no names to find them by.
        ASSERT_TRUE(px.ExchangeObject(object, RUNTIME_CLASS(CObject)));
        ASSERT_TRUE(ExchangeSerializedObject(&px, L"Inline", &point));
        ar.Close();
    }
    CMemFile input(file.Data().data(), static_cast<UINT>(file.Data().size()));
    CArchive ar(&input, CArchive::load);
    CXTPPropExchangeArchive px(ar);
    CObject* object = nullptr;
    ASSERT_TRUE(px.ExchangeObject(object, RUNTIME_CLASS(CObject)));
    ASSERT_NE(nullptr, object);
    ASSERT_TRUE(object->IsKindOf(RUNTIME_CLASS(CArchivedPoint)));
    delete object;
    CArchivedPoint inlinePoint;
    ASSERT_TRUE(ExchangeSerializedObject(&px, L"Inline", &inlinePoint));
    EXPECT_EQ(5, inlinePoint.x);
    EXPECT_EQ(-6, inlinePoint.y);
}

TEST(PropExchangeArchive, BlobsCarryTheirCountAndRefuseASmallBuffer)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CXTPPropExchangeArchive px(ar);
        BYTE bytes[] = {9, 8, 7};
        BYTE* data = bytes;
        DWORD size = sizeof(bytes);
        ASSERT_TRUE(px.ExchangeBlob(L"B", data, size));
        px.WriteCount(0x12345);
        ar.Close();
    }
    // The blob count 3 fits a two-byte word; 0x12345 does not, so WriteCount escapes it with FF FF
    // and follows with the full four-byte count 45 23 01 00.
    const std::vector<uint8_t> expected = {3, 0, 9, 8, 7, 0xFF, 0xFF, 0x45, 0x23, 0x01, 0x00};
    EXPECT_EQ(testsupport::Hex(expected), testsupport::Hex(Bytes(file)));

    CMemFile input(file.Data().data(), static_cast<UINT>(file.Data().size()));
    CArchive ar(&input, CArchive::load);
    CXTPPropExchangeArchive px(ar);
    BYTE* data = nullptr;
    DWORD size = 0;
    ASSERT_TRUE(px.ExchangeBlob(L"B", data, size));
    ASSERT_EQ(3u, size);
    EXPECT_EQ(7, data[2]);
    // ExchangeBlob allocated the loaded buffer itself because data came in null; the test releases
    // it with std::free.
    std::free(data);
    EXPECT_EQ(0x12345u, px.ReadCount());
}

TEST(PropExchangeArchive, ADamagedBlobCountFailsWithoutReadingPastTheData)
{
    // The escape FF FF announces a four-byte count of 0x7FFFFFFF, yet only three bytes follow;
    // ExchangeBlob returns FALSE and leaves data null.
    const BYTE damaged[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};
    CMemFile file(damaged, sizeof(damaged));
    CArchive ar(&file, CArchive::load);
    CXTPPropExchangeArchive px(ar);
    BYTE* data = nullptr;
    DWORD size = 0;
    EXPECT_FALSE(px.ExchangeBlob(L"B", data, size));
    EXPECT_EQ(nullptr, data);
}

// On a keyed store, ExchangeSerializedObject runs Serialize into bytes and writes them as one text
// value; the expected text below is compared exactly as it stands.
TEST(PropExchangeArchive, ObjectsSerialisedIntoAKeyedStoreTravelAsABlob)
{
    testsupport::ScratchFolder folder;
    const CString path = folder / L"serialised.ini";
    {
        CXTPPropExchangeIniFile px(FALSE, nullptr, L"S");
        px.AssignFile(path);
        CArchivedPoint point;
        point.x = 0x0102;
        point.y = 3;
        ASSERT_TRUE(ExchangeSerializedObject(&px, L"Point", &point));
    }
    wchar_t stored[64] = {};
    GetPrivateProfileStringW(L"S", L"Point", L"", stored, 64, path);
    EXPECT_STREQ(L"CABAAAAADAAAAAAA", stored);

    CXTPPropExchangeIniFile px(TRUE, nullptr, L"S");
    px.AssignFile(path);
    CArchivedPoint point;
    ASSERT_TRUE(ExchangeSerializedObject(&px, L"Point", &point));
    EXPECT_EQ(0x0102, point.x);
    EXPECT_EQ(3, point.y);
    // A key that is not in the file yields FALSE.
    EXPECT_FALSE(ExchangeSerializedObject(&px, L"Missing", &point));

    // The two characters written here hold too few bytes for the two longs, so Serialize runs out
    // of data inside the exchange.
    WritePrivateProfileStringW(L"S", L"Short", L"CA", path);
    EXPECT_FALSE(ExchangeSerializedObject(&px, L"Short", &point)) << "a truncated stream is a result, not a throw";
}

// Only the archive's own exceptions become FALSE; others reach the caller, and the archive is
// closed (the saved bytes written) either way.
TEST(PropExchangeArchive, OnlyArchiveExceptionsOfASerialisedObjectBecomeFalse)
{
    testsupport::ScratchFolder folder;
    const CString path = folder / L"failing.ini";
    CXTPPropExchangeIniFile px(FALSE, nullptr, L"S");
    px.AssignFile(path);
    // badSchema is an archive exception, so it becomes FALSE; the memory and file exceptions below
    // are not, and they reach EXPECT_THROW.
    CFailingObject badData([] { AfxThrowArchiveException(CArchiveException::badSchema); });
    EXPECT_FALSE(ExchangeSerializedObject(&px, L"A", &badData));
    CFailingObject noMemory([] { AfxThrowMemoryException(); });
    EXPECT_THROW(ExchangeSerializedObject(&px, L"M", &noMemory), CMemoryException);
    CFailingObject noFile([] { AfxThrowFileException(CFileException::diskFull); });
    EXPECT_THROW(ExchangeSerializedObject(&px, L"F", &noFile), CFileException);
    wchar_t stored[64] = {};
    // All three keys hold the same text because each object stored only the long 7 before its
    // failure.
    for (const wchar_t* name : {L"A", L"M", L"F"}) {
        GetPrivateProfileStringW(L"S", name, L"", stored, 64, path);
        EXPECT_STREQ(L"HAAAAAAA", stored) << "the value written before the failure, under " << testsupport::Utf8(name);
    }
}

} // namespace
