/*
 * Table-driven checks of the path helpers: trimming backslashes at either end, splitting a path at
 * its last backslash into folder and name, case-insensitive replacement with a count, creating
 * temporary files in the folder GetTempPathW names, and finding the folder of a DLL loaded from a
 * path longer than MAX_PATH. The last three tests touch the real file system, so they restore TMP
 * and delete what they create.
 */
#include "engine/files/PathHelpers.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PathHelpers, TrimBackslashes)
{
    // Trailing trimming removes every trailing backslash, so "\\\\\\" becomes empty. Leading
    // trimming turns the UNC form "\\\\server\\share\\" into "server\\share\\" and keeps its
    // trailing backslash.
    struct Case {
        const wchar_t* input;
        const wchar_t* trailingTrimmed;
        const wchar_t* leadingTrimmed;
    } cases[] = {
        {L"C:\\a\\b\\\\\\", L"C:\\a\\b", L"C:\\a\\b\\\\\\"},
        {L"\\\\\\", L"", L""},
        {L"", L"", L""},
        {L"\\\\server\\share\\", L"\\\\server\\share", L"server\\share\\"},
        {L"C:\\a\\b", L"C:\\a\\b", L"C:\\a\\b"},
    };
    for (const Case& c : cases) {
        CString trailing(c.input);
        TrimTrailingBackslashes(trailing);
        EXPECT_EQ(CString(c.trailingTrimmed), trailing) << "trailing, input " << c.input;
        CString stripped(c.input);
        StripTrailingBackslashes(stripped);
        // StripTrailingBackslashes must leave the same text as TrimTrailingBackslashes in every
        // case.
        EXPECT_EQ(trailing, stripped) << "the two names do one thing";
        CString leading(c.input);
        TrimLeadingBackslashes(leading);
        EXPECT_EQ(CString(c.leadingTrimmed), leading) << "leading, input " << c.input;
    }
}

TEST(PathHelpers, FolderParts)
{
    // A path is split at its last backslash. A quoted path splits inside the quotes, so each side
    // keeps one quote. A name with no backslash has empty folder parts, and a path ending in a
    // backslash has an empty name.
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
        const wchar_t* folderWithSlash;
        const wchar_t* name;
    } cases[] = {
        {L"C:\\dir\\file.tkpj", L"C:\\dir", L"C:\\dir\\", L"file.tkpj"},
        {L"file.tkpj", L"", L"", L"file.tkpj"},
        {L"C:\\dir\\", L"C:\\dir", L"C:\\dir\\", L""},
        {L"\"C:\\Program Files\\Tarnwick\\tarnwick.exe\"", L"\"C:\\Program Files\\Tarnwick",
         L"\"C:\\Program Files\\Tarnwick\\", L"tarnwick.exe\""},
        {L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CString(c.folder), GetFolderPart(c.path)) << c.path;
        EXPECT_EQ(CString(c.folderWithSlash), GetFolderPartWithSlash(c.path)) << c.path;
        EXPECT_EQ(CString(c.name), GetNamePart(c.path)) << c.path;
    }
}

TEST(PathHelpers, ReplaceNoCase)
{
    // Matching ignores case, but the replacement is inserted as written, and count is the number
    // of replacements. Search resumes after each inserted text, so "a-a" with "A" to "[a]" stops
    // at two. A hit formed from the inserted text and its neighbours is still found: "aaBB" minus
    // "ab" leaves "aB", which matches again and leaves "", count 2.
    struct Case {
        const wchar_t* text;
        const wchar_t* search;
        const wchar_t* replacement;
        const wchar_t* expected;
        int count;
    } cases[] = {
        {L"c:\\program files\\App\\app.exe", L"C:\\Program Files\\", L"[ProgramFilesFolder]",
         L"[ProgramFilesFolder]App\\app.exe", 1},
        {L"\"C:\\WINDOWS\\a.exe\" /dir=c:\\windows\\x", L"C:\\Windows\\", L"[WindowsFolder]",
         L"\"[WindowsFolder]a.exe\" /dir=[WindowsFolder]x", 2},
        {L"nothing here", L"C:\\Windows\\", L"[WindowsFolder]", L"nothing here", 0},
        {L"abc", L"", L"x", L"abc", 0},
        // A replacement holding the search text must not loop for ever.
        {L"a-a", L"A", L"[a]", L"[a]-[a]", 2},
        // The new text is searched again: a hit made by a replacement and its neighbours counts.
        {L"HKLM\\Software\\Wow6432Node\\Wow6432Node\\App", L"\\Wow6432Node\\", L"\\", L"HKLM\\Software\\App", 2},
        {L"aaBB", L"ab", L"", L"", 2},
    };
    // Each case works on a fresh copy, because ReplaceNoCase edits its text in place.
    for (const Case& c : cases) {
        CString text(c.text);
        EXPECT_EQ(c.count, ReplaceNoCase(text, c.search, c.replacement)) << c.text;
        EXPECT_EQ(CString(c.expected), text) << c.text;
    }
}

TEST(PathHelpers, MakeTempFileNameCreatesAnEmptyFileInTheTempFolder)
{
    const CString first = MakeTempFileName();
    const CString second = MakeTempFileName();
    ASSERT_FALSE(first.IsEmpty());
    EXPECT_NE(first, second);
    wchar_t temp[MAX_PATH];
    ASSERT_NE(0u, GetTempPathW(MAX_PATH, temp));
    // Both the result of GetTempPathW and GetFolderPartWithSlash end with a backslash. The
    // comparison ignores case, since the two can differ in letter case.
    EXPECT_EQ(0, GetFolderPartWithSlash(first).CompareNoCase(temp)) << first.GetString() << " is not in " << temp;
    const CString name = first.Mid(GetFolderPartWithSlash(first).GetLength());
    EXPECT_EQ(L'0', name[0]) << "the prefix \"0\": " << name.GetString();
    // The vector starts with one byte, so finding it empty shows that ReadAllBytes replaced the
    // contents of the zero-length file.
    std::vector<uint8_t> bytes{1};
    EXPECT_TRUE(testsupport::ReadAllBytes(first, bytes));
    EXPECT_TRUE(bytes.empty());
    DeleteFileW(first);
    DeleteFileW(second);
}

TEST(PathHelpers, MakeTempFileNameReportsWhyItMadeNoName)
{
    // TMP is pointed at a folder that does not exist. GetTempPathW takes TMP first, so making a
    // file there must fail.
    testsupport::ScratchFolder scratch;
    const CString missing = scratch / L"gone\\";
    wchar_t saved[MAX_PATH] = {};
    const DWORD savedLength = GetEnvironmentVariableW(L"TMP", saved, MAX_PATH);
    ASSERT_TRUE(SetEnvironmentVariableW(L"TMP", missing));
    DWORD error = 0;
    const CString name = MakeTempFileName(&error);
    // TMP is restored before any assertion can leave the test. A saved length of 0 means TMP was
    // unset, so it is removed by passing nullptr.
    SetEnvironmentVariableW(L"TMP", savedLength ? saved : nullptr);
    EXPECT_TRUE(name.IsEmpty()) << name.GetString();
    EXPECT_NE(0u, error) << "a missing temporary folder must not read as success";

    // With TMP restored, the same call must succeed and set the error back to 0.
    const CString made = MakeTempFileName(&error);
    EXPECT_FALSE(made.IsEmpty());
    EXPECT_EQ(0u, error);
    DeleteFileW(made);
}

// A program installed deep down (a path of MAX_PATH characters or more) still finds the files
// beside it: its folder is never cut to nothing, which would send the builder looking for
// "schema.bin" in the current folder.
TEST(PathHelpers, ModuleFolderOfAnyLength)
{
    testsupport::ScratchFolder scratch;
#if defined(_WIN64)
    // The fixture matches the test program's bitness, so LoadLibraryW can load it.
    const CString fixture = testsupport::ModuleFolder() + L"\\fixtures\\library-x86_64.dll";
#else
    const CString fixture = testsupport::ModuleFolder() + L"\\fixtures\\library-i686.dll";
#endif
    // Each level is 60 characters. At depth 5 the library path passes MAX_PATH (260), while depth
    // 1 stays short, so both code paths run.
    const CString level(std::wstring(60, L'd').c_str());
    for (int depth : {1, 5}) {
        // The "\\\\?\\" prefix lets CreateDirectoryW and CopyFileW take paths longer than
        // MAX_PATH.
        CString folder = L"\\\\?\\" + scratch.Path();
        std::vector<CString> made;
        for (int i = 0; i < depth; ++i) {
            folder += L"\\" + level;
            ASSERT_TRUE(CreateDirectoryW(folder, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) << GetLastError();
            made.push_back(folder);
        }
        const CString library = folder + L"\\library.dll";
        ASSERT_TRUE(CopyFileW(fixture, library, FALSE)) << GetLastError();
        const HMODULE module = LoadLibraryW(library);
        ASSERT_NE(nullptr, module) << GetLastError();
        // Read before FreeLibrary, because the module handle is no longer valid after it.
        CString found = GetModuleFolderWithSlash(module);
        FreeLibrary(module);
        DeleteFileW(library);
        // Deepest folder first, since RemoveDirectoryW removes only empty folders.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            RemoveDirectoryW(*it);
        // (the system may name the module with or without the long-path prefix)
        if (found.Left(4) != L"\\\\?\\")
            found = L"\\\\?\\" + found;
        // Compared as UTF-8 so that a mismatch prints readably.
        EXPECT_EQ(testsupport::Utf8((folder + L"\\").View()), testsupport::Utf8(found.View())) << "depth " << depth;
        if (depth == 5) {
            // The path length without its 4-character prefix must reach MAX_PATH, otherwise the
            // deep case would not test long paths.
            EXPECT_GE(library.GetLength() - 4, MAX_PATH) << "the deep case is not deep enough";
        }
    }
}

} // namespace
