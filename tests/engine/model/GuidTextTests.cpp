/*
 * Checks the GUID texts. NewGuidString gives the 38-character braced registry form in upper case,
 * NewGuidStringBare gives 32 hex digits, and StripGuidPunctuation removes braces and dashes only.
 * Through guidtext_detail::NewGuidStringFrom the creation call is replaced with stubs. Each
 * non-S_OK stub result gives an empty text, and the fixed GUID gives one exact text.
 */
#include "engine/model/GuidText.h"

#include "tests/engine/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cwctype>

namespace {

// Only upper-case hex counts, so a lower-case digit fails the check.
bool IsUpperHex(wchar_t ch)
{
    return (ch >= L'0' && ch <= L'9') || (ch >= L'A' && ch <= L'F');
}

TEST(GuidText, BracedFormIsTheRegistryFormInUpperCase)
{
    const CString guid = NewGuidString();
    ASSERT_EQ(38, guid.GetLength()) << testsupport::Utf8(guid.View());
    for (int i = 0; i < guid.GetLength(); ++i) {
        const wchar_t ch = guid[i];
        // Braces sit at 0 and 37 and dashes at 9, 14, 19 and 24, which gives groups of 8-4-4-4-12
        // digits.
        if (i == 0)
            EXPECT_EQ(L'{', ch) << testsupport::Utf8(guid.View());
        else if (i == 37)
            EXPECT_EQ(L'}', ch) << testsupport::Utf8(guid.View());
        else if (i == 9 || i == 14 || i == 19 || i == 24)
            EXPECT_EQ(L'-', ch) << "at " << i << " of " << testsupport::Utf8(guid.View());
        else
            EXPECT_TRUE(IsUpperHex(ch)) << "at " << i << " of " << testsupport::Utf8(guid.View());
    }
    EXPECT_NE(guid, NewGuidString()) << "two new GUIDs must differ";
}

TEST(GuidText, BareFormIs32UpperHexDigits)
{
    const CString bare = NewGuidStringBare();
    ASSERT_EQ(32, bare.GetLength()) << testsupport::Utf8(bare.View());
    for (int i = 0; i < bare.GetLength(); ++i)
        EXPECT_TRUE(IsUpperHex(bare[i])) << "at " << i << " of " << testsupport::Utf8(bare.View());
    EXPECT_NE(bare, NewGuidStringBare());
}

TEST(GuidText, StripGuidPunctuationRemovesOnlyBracesAndDashes)
{
    struct Case { const wchar_t* text; const wchar_t* expected; };
    // Braces and dashes are removed wherever they stand, even unpaired. Other characters such as
    // letters and underscores are kept.
    const Case cases[] = {
        {L"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}", L"3F2504E04F8911D39A0C0305E82C3301"},
        {L"3F2504E04F8911D39A0C0305E82C3301", L"3F2504E04F8911D39A0C0305E82C3301"},
        {L"{a-b}{-}c_d", L"abc_d"},
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CString(c.expected), StripGuidPunctuation(c.text)) << testsupport::Utf8(c.text);
}

HRESULT WINAPI FailingSource(GUID*)
{
    return RPC_E_CHANGED_MODE;
}

// Fills a known GUID so the braced text can be compared exactly in the last check.
HRESULT WINAPI FixedSource(GUID* guid)
{
    *guid = GUID{0x3F2504E0, 0x4F89, 0x11D3, {0x9A, 0x0C, 0x03, 0x05, 0xE8, 0x2C, 0x33, 0x01}};
    return S_OK;
}

// A result code with any of its low 16 bits set, success code or not, gives no GUID.
HRESULT WINAPI FilledButFalseSource(GUID* guid)
{
    FixedSource(guid);
    return S_FALSE;
}

// A failure code whose low 16 bits are 0 leaves the GUID unfilled all the same.
HRESULT WINAPI FailingWithZeroLowBitsSource(GUID*)
{
    // The failure bit is set while the low 16 bits are zero, which rules out a check of the low
    // bits alone.
    return static_cast<HRESULT>(0x80070000);
}

TEST(GuidText, FailedCreationGivesEmptyTexts)
{
    for (auto source : {&FailingSource, &FilledButFalseSource, &FailingWithZeroLowBitsSource}) {
        const CString braced = guidtext_detail::NewGuidStringFrom(source);
        EXPECT_TRUE(braced.IsEmpty()) << "got " << testsupport::Utf8(braced.View());
        // Stripping an empty text stays empty.
        EXPECT_TRUE(StripGuidPunctuation(braced).IsEmpty());
    }
    EXPECT_EQ(CString(L"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}"), guidtext_detail::NewGuidStringFrom(&FixedSource));
}

} // namespace
