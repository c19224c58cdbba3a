/*
 * Tests that CFileVersionInfo reads version strings from whichever module the program currently
 * takes its resources from, and that FormatVersion tidies version text. Each fixture is loaded as
 * a data-only image. ResourcesFrom points the program's resource handle at that image for one
 * scope and sets it back to null when the scope ends. The same info object is read before and
 * after the switch, which shows the lookup happens at each call rather than when the object is
 * built.
 */
#include "engine/files/FileVersionInfo.h"

#include "framework/ResourceHandle.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A module loaded as data only, as a resource reader may see it.
UniqueModule LoadAsData(const wchar_t* fixture)
{
    // Loading as a data file and image resource maps only the resources and runs no code from the
    // fixture; on failure the null module is still returned, so the caller's ASSERT is what stops
    // the test.
    UniqueModule module(LoadLibraryExW(testsupport::FixturePath(fixture), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    EXPECT_TRUE(module) << "cannot load fixture, error " << GetLastError();
    return module;
}

// Points the program's resources at a module for one test, as a resource library would.
struct ResourcesFrom {
    // The destructor runs even when an assertion fails, so later tests never inherit this module
    // as the resource source; copying is deleted so two objects cannot both reset the handle.
    explicit ResourcesFrom(HMODULE module) { AfxSetResourceHandle(module); }
    ~ResourcesFrom() { AfxSetResourceHandle(nullptr); }
    ResourcesFrom(const ResourcesFrom&) = delete;
    ResourcesFrom& operator=(const ResourcesFrom&) = delete;
};

// The strings come from the module the program takes its resources from, whichever it is when
// they are asked for.
TEST(CFileVersionInfo, ReadsTheStringsUnderTheTranslation)
{
    // The same resources are read from a 64-bit and a 32-bit build of the fixture.
    for (const wchar_t* fixture : {L"resources-x86_64.exe", L"resources-i686.exe"}) {
        UniqueModule module = LoadAsData(fixture);
        ASSERT_TRUE(module);
        const CFileVersionInfo info;
        // The object is built and asked before the switch and asked again after it: empty here,
        // filled below.
        EXPECT_TRUE(info.GetFileVersion().IsEmpty()) << "the test program has no version block";
        const ResourcesFrom resources(module.Get());
        EXPECT_EQ(CString(L"3.6.0.1"), info.GetFileVersion()) << fixture << ": written \"3, 6, 0, 1\"";
        EXPECT_EQ(CString(L"3.6.0"), info.GetProductVersion()) << fixture << ": written with blanks around it";
        EXPECT_EQ(CString(L"Morvalund"), info.GetStringValue(L"CompanyName")) << fixture;
        EXPECT_TRUE(info.GetStringValue(L"LegalCopyright").IsEmpty()) << fixture;
        // 300 characters is longer than MAX_PATH (260); such a lookup name must give an empty
        // result.
        EXPECT_TRUE(info.GetStringValue(CString(L'x', 300)).IsEmpty()) << fixture << ": a name longer than any path";
        // Asking again after the oversized name shows that a failed lookup does not spoil later
        // ones.
        EXPECT_EQ(CString(L"Morvalund"), info.GetStringValue(L"CompanyName")) << fixture;
    }
}

TEST(CFileVersionInfo, FallsBackToTheUserLanguageWithoutATranslation)
{
    // The fallback picks its block by the user's default language, so the fixture only matches on
    // this one language.
    if (GetUserDefaultLangID() != 0x0409)
        GTEST_SKIP() << "the fixture's block is 040904B0; this user's language is " << GetUserDefaultLangID();
    UniqueModule module = LoadAsData(L"version-no-translation.exe");
    ASSERT_TRUE(module);
    const ResourcesFrom resources(module.Get());
    const CFileVersionInfo info;
    EXPECT_EQ(CString(L"1.2.3.4"), info.GetFileVersion());
    EXPECT_TRUE(info.GetProductVersion().IsEmpty()) << "not in the block";
}

TEST(CFileVersionInfo, AModuleWithoutAVersionBlockGivesEmptyTexts)
{
    UniqueModule module = LoadAsData(L"console-x86_64.exe");
    ASSERT_TRUE(module);
    const ResourcesFrom resources(module.Get());
    const CFileVersionInfo info;
    EXPECT_TRUE(info.GetFileVersion().IsEmpty());
    EXPECT_TRUE(info.GetProductVersion().IsEmpty());
}

// Commas become dots and blanks around each part are dropped, for example " 1 ,2 , 3  " gives
// "1.2.3", while an empty part stays empty, so "1,,2" gives "1..2".
TEST(CFileVersionInfo, FormatVersion)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"3.6.0", L"3.6.0"},
        {L"3, 6, 0, 1", L"3.6.0.1"},
        {L" 1 ,2 , 3  ", L"1.2.3"},
        {L"4.0 \t", L"4.0"},
        {L"", L""},
        {L"1,,2", L"1..2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CString(c.expected), CFileVersionInfo::FormatVersion(c.text)) << "\"" << c.text << "\"";
}

} // namespace
