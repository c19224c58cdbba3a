// The ini-file store, checked against the file's own text and the profile functions.

#include "tests/support/TestSupport.h"
#include "tests/toolkit/foundation/ExchangeTestSupport.h"
#include "toolkit/foundation/XTPPropExchangeIniFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <vector>

using namespace exchangetests;

namespace {

// Walks the double-null-terminated list from GetPrivateProfileSectionNamesW, stepping past each
// name's terminator until it reaches an empty name; the match is case-sensitive, and a list longer
// than 4096 characters is cut short.
bool HasSection(const CString& path, const wchar_t* section)
{
    wchar_t names[4096] = {};
    GetPrivateProfileSectionNamesW(names, 4096, path);
    for (const wchar_t* name = names; *name; name += wcslen(name) + 1) {
        if (CString(name) == section)
            return true;
    }
    return false;
}

TEST(PropExchangeIniFile, SectionsNestWithBackslashesAndValuesAreText)
{
    testsupport::ScratchFolder folder;
    const CString path = folder / L"layout.ini";
    {
        CXTPPropExchangeIniFile px(FALSE, nullptr, L"Bars");
        px.AssignFile(path);
        short s = -1;
        CString text = L"C:\\dir\tx";
        ExchangeShortProperty(&px, L"Short", s, 0);
        ExchangeStringProperty(&px, L"Text", text);
        // GetSection on the root "Bars" yields the section written as [Bars\Bar0]; the enclosing
        // block ends both exchanges before the file text is read.
        CXTPPropExchangeSection bar(px.GetSection(L"Bar0"));
        SIZE size = {16, 15};
        ExchangeSizeProperty(bar.Get(), L"Size", size, SIZE{});
    }
    const std::string text = ReadIniText(path);
    EXPECT_NE(std::string::npos, text.find("[Bars]")) << text;
    // The short -1 is written as 65535, its 16 bits read as unsigned.
    EXPECT_NE(std::string::npos, text.find("Short=65535")) << text;
    // In the file the backslash is doubled and the tab becomes backslash-t, so this C++ literal
    // stands for the text C:\\dir\tx.
    EXPECT_NE(std::string::npos, text.find("Text=C:\\\\dir\\tx")) << text;
    EXPECT_NE(std::string::npos, text.find("[Bars\\Bar0]")) << text;
    EXPECT_NE(std::string::npos, text.find("Size=16, 15")) << text;
}

TEST(PropExchangeIniFile, EmptyingASectionTakesItsNestedSectionsOnly)
{
    testsupport::ScratchFolder folder;
    const CString path = folder / L"empty.ini";
    WritePrivateProfileStringW(L"Bars", L"A", L"1", path);
    WritePrivateProfileStringW(L"Bars\\Bar0", L"A", L"1", path);
    WritePrivateProfileStringW(L"Bars\\Bar0\\Deep", L"A", L"1", path);
    // BarsExtra shares the prefix but has no backslash after it, so emptying Bars must leave it
    // alone.
    WritePrivateProfileStringW(L"BarsExtra", L"A", L"1", path);
    // Profile functions match section names without regard to case, so this key joins [Bars] and
    // is emptied along with it.
    WritePrivateProfileStringW(L"bars", L"B", L"1", path);

    CXTPPropExchangeIniFile px(FALSE, nullptr, L"Bars");
    px.AssignFile(path);
    px.EmptySection();
    EXPECT_FALSE(HasSection(path, L"Bars"));
    EXPECT_FALSE(HasSection(path, L"Bars\\Bar0"));
    EXPECT_FALSE(HasSection(path, L"Bars\\Bar0\\Deep"));
    EXPECT_TRUE(HasSection(path, L"BarsExtra"));

    // after emptying, a value equal to its default has nothing to delete
    long zero = 0;
    // Both saves return TRUE: zero equals the default and, with the section gone, there is nothing
    // to delete; one is written back into a fresh [Bars].
    EXPECT_TRUE(ExchangeLongPropertyDefault(&px, L"A", zero, 0));
    long one = 1;
    EXPECT_TRUE(ExchangeLongPropertyDefault(&px, L"A", one, 0));
    EXPECT_EQ(1u, GetPrivateProfileIntW(L"Bars", L"A", 0, path));
}

TEST(PropExchangeIniFile, DefaultsAndEmptyKeys)
{
    testsupport::ScratchFolder folder;
    const CString path = folder / L"defaults.ini";
    WritePrivateProfileStringW(L"S", L"Empty", L"", path);
    WritePrivateProfileStringW(L"S", L"Stale", L"5", path);

    CXTPPropExchangeIniFile load(TRUE, nullptr, L"S");
    load.AssignFile(path);
    long value = 0;
    // The key exists but has an empty value, which loads as the default 9 and still counts as a
    // success.
    EXPECT_TRUE(ExchangeLongPropertyDefault(&load, L"Empty", value, 9));
    EXPECT_EQ(9, value) << "a key with an empty value loads the default";
    long untouched = 4;
    // With no default given, an absent key returns FALSE and leaves 4 in place.
    EXPECT_FALSE(ExchangeLongProperty(&load, L"Absent", untouched));
    EXPECT_EQ(4, untouched);
    load.m_bUseDefaultOnLoad = FALSE;
    EXPECT_FALSE(ExchangeLongPropertyDefault(&load, L"Absent", untouched, 9));
    EXPECT_EQ(4, untouched) << "with defaults off an absent value leaves the variable";

    CXTPPropExchangeIniFile save(FALSE, nullptr, L"S");
    save.AssignFile(path);
    long zero = 0;
    // Saving a value equal to its default removes the key already in the file, so the read finds
    // nothing and copies no characters.
    EXPECT_TRUE(ExchangeLongPropertyDefault(&save, L"Stale", zero, 0));
    wchar_t stored[16] = {};
    EXPECT_EQ(0u, GetPrivateProfileStringW(L"S", L"Stale", L"", stored, 16, path))
        << "the assigned file's value equal to its default is deleted";
    save.m_bUseDefaultOnSave = FALSE;
    EXPECT_TRUE(ExchangeLongPropertyDefault(&save, L"Stale", zero, 0));
    // The fallback 7 comes back only when the key is absent, so 0 shows that the zero was written.
    EXPECT_EQ(0u, GetPrivateProfileIntW(L"S", L"Stale", 7, path)) << "with defaults off the value is written";
}

TEST(PropExchangeIniFile, LongValuesLoadBackWhole)
{
    testsupport::ScratchFolder folder;
    const CString path = folder / L"long.ini";
    // Sizes sit on each side of 128 and of 8000 bytes, plus one far beyond; i * 7 + 3 makes
    // neighbouring bytes differ, so a misplaced or repeated chunk fails the comparison.
    for (const DWORD size : {127u, 128u, 7999u, 8000u, 40000u}) {
        std::vector<BYTE> bytes(size);
        for (DWORD i = 0; i < size; ++i)
            bytes[i] = static_cast<BYTE>(i * 7 + 3);
        {
            CXTPPropExchangeIniFile px(FALSE, nullptr, L"S");
            px.AssignFile(path);
            ASSERT_TRUE(px.WriteBytes(L"Blob", bytes.data(), size)) << size;
        }
        CXTPPropExchangeIniFile px(TRUE, nullptr, L"S");
        px.AssignFile(path);
        BYTE* data = nullptr;
        DWORD loadedSize = 0;
        // Loading into a null pointer makes ExchangeBlobProperty allocate the buffer, which is
        // released with std::free below.
        ASSERT_TRUE(ExchangeBlobProperty(&px, L"Blob", data, loadedSize)) << "block of " << size << " bytes";
        EXPECT_EQ(bytes, std::vector<BYTE>(data, data + loadedSize)) << "block of " << size << " bytes";
        std::free(data);
    }
}

TEST(PropExchangeIniFile, BlanksAndQuotesAroundATextSurvive)
{
    testsupport::ScratchFolder folder;
    const CString path = folder / L"quotes.ini";
    // Profile reads drop blanks at the ends of a value and a pair of quotes around it, so these
    // texts come back whole only if the store protects them; a lone blank and a lone quote are the
    // shortest cases.
    const wchar_t* texts[] = {L"  padded  ", L"\"quoted\"", L"'single'", L" ", L"\"", L"in \"the\" middle", L"plain"};
    {
        CXTPPropExchangeIniFile px(FALSE, nullptr, L"S");
        px.AssignFile(path);
        for (size_t i = 0; i < std::size(texts); ++i) {
            CString name;
            name.Format(L"T%u", static_cast<unsigned>(i));
            CString text = texts[i];
            ASSERT_TRUE(ExchangeStringProperty(&px, name, text));
        }
    }
    EXPECT_NE(std::string::npos, ReadIniText(path).find("T6=plain")) << "texts that need no quotes get none";
    CXTPPropExchangeIniFile px(TRUE, nullptr, L"S");
    px.AssignFile(path);
    for (size_t i = 0; i < std::size(texts); ++i) {
        CString name;
        name.Format(L"T%u", static_cast<unsigned>(i));
        CString loaded;
        ASSERT_TRUE(ExchangeStringProperty(&px, name, loaded)) << i;
        EXPECT_STREQ(texts[i], loaded) << "text " << i;
    }
}

TEST(PropExchangeIniFile, ATemporaryFileLivesAsLongAsTheRootExchange)
{
    // Without AssignFile the root makes a temporary file on its first write and deletes it when
    // destroyed; a file given by AssignFile is left in place.
    CString fileName;
    {
        CXTPPropExchangeIniFile px(FALSE, nullptr, L"S");
        long zero = 0;
        ASSERT_TRUE(ExchangeLongPropertyDefault(&px, L"V", zero, 0)) << "nothing to delete in a fresh file";
        long one = 1;
        ASSERT_TRUE(ExchangeLongPropertyDefault(&px, L"V", one, 0));
        fileName = px.GetFileName();
        ASSERT_FALSE(fileName.IsEmpty());
        EXPECT_TRUE(testsupport::FileExists(fileName));
        {
            CXTPPropExchangeSection section(px.GetSection(L"Child"));
            // The section writes into the root's temporary file under [S\Child], as the read below
            // confirms.
            ExchangeLongPropertyDefault(section.Get(), L"V", one, 0);
        }
        EXPECT_TRUE(testsupport::FileExists(fileName)) << "a section never deletes the file";
        EXPECT_EQ(1u, GetPrivateProfileIntW(L"S\\Child", L"V", 0, fileName));
    }
    EXPECT_FALSE(testsupport::FileExists(fileName));

    testsupport::ScratchFolder folder;
    const CString assigned = folder / L"kept.ini";
    {
        CXTPPropExchangeIniFile px(FALSE, nullptr, L"S");
        px.AssignFile(assigned);
        long one = 1;
        ExchangeLongProperty(&px, L"V", one);
    }
    EXPECT_TRUE(testsupport::FileExists(assigned));
}

// A section of a root that could make no temporary file makes one of its own on its first
// value; the root's file is the one deleted with the root, so the section's stays.
TEST(PropExchangeIniFile, ASectionWithoutAFileMakesATemporaryFileOfItsOwn)
{
    testsupport::ScratchFolder folder;
    wchar_t savedTmp[MAX_PATH + 1] = {};
    // TMP is saved here, and RestoreTmp puts it back, or removes it if it was unset, when the test
    // leaves, even through a failed ASSERT.
    const bool hadTmp = GetEnvironmentVariableW(L"TMP", savedTmp, MAX_PATH + 1) != 0;
    struct RestoreTmp {
        bool had;
        const wchar_t* value;
        ~RestoreTmp() { SetEnvironmentVariableW(L"TMP", had ? value : nullptr); }
    } restore{hadTmp, savedTmp};

    // Pointing TMP at a folder that does not exist stops the root from making its temporary file,
    // and the section is taken while the root has none.
    ASSERT_TRUE(SetEnvironmentVariableW(L"TMP", folder / L"missing"));
    CXTPPropExchangeIniFile root(FALSE, nullptr, L"S");
    CXTPPropExchangeSection section(root.GetSection(L"Child"));
    EXPECT_TRUE(root.GetFileName().IsEmpty()) << "no temporary file in a missing folder";

    // With TMP valid again, the section's first value makes a file of its own in the scratch
    // folder.
    ASSERT_TRUE(SetEnvironmentVariableW(L"TMP", folder.Path()));
    long one = 1;
    EXPECT_TRUE(ExchangeLongPropertyDefault(section.Get(), L"V", one, 0));
    // section.Get() returns the base exchange, so it is cast back to read the file name.
    const CString made = static_cast<CXTPPropExchangeIniFile*>(section.Get())->GetFileName();
    ASSERT_FALSE(made.IsEmpty());
    EXPECT_EQ(1u, GetPrivateProfileIntW(L"S\\Child", L"V", 0, made));
    // Find returns 0 only when the made file's path, compared in lower case, begins with the
    // scratch folder.
    EXPECT_EQ(0, CString(made).MakeLower().Find(CString(folder.Path()).MakeLower()));
}

} // namespace
