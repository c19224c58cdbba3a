/*
 * Tests the process-wide setup in InitGlobals and the helpers that share its globals: folder-path
 * mapping, registry root names and system error text. InitGlobals resets the current package and
 * project indices, sets DataFolder to a fixed subfolder of Documents, creates the named stop event
 * and fills SystemFolderTable. A SystemFolderSource whose shellFolder callback is swapped out lets
 * tests report a missing or relocated Documents folder while every other folder comes from this
 * machine. The tests that change DataFolder either check that it is untouched or put it back
 * afterwards, because it is shared by every later test.
 */
#include "engine/files/Globals.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <shlobj.h>

namespace {

// INVALID_FILE_ATTRIBUTES has every bit set, including the directory bit, so it must be ruled out
// first or a missing path would count as a folder.
bool IsFolder(const CString& path)
{
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(InitGlobals, SetsUpTheStateOnThisMachine)
{
    // Non-zero values beforehand make the reset to 0 observable.
    CurrentPackageIndex = 7;
    CurrentProjectIndex = 3;
    CString message;
    ASSERT_EQ(0u, InitGlobals(&message)) << message.GetString();

    wchar_t documents[MAX_PATH];
    ASSERT_EQ(S_OK, SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents));
    EXPECT_EQ(CString(documents) + L"\\Tarnwick", DataFolder);
    EXPECT_TRUE(IsFolder(DataFolder)) << DataFolder.GetString();
    EXPECT_EQ(0, CurrentPackageIndex);
    EXPECT_EQ(0, CurrentProjectIndex);
    EXPECT_EQ(0, IsWow64) << "Wine runs only 64-bit programs here, and a 64-bit program is never under WOW64";

    // The stop event is named, manual reset and starts unsignalled.
    ASSERT_TRUE(StopEventHandle);
    // A second handle opened by name is used to signal and reset the event, so seeing the signal
    // through StopEventHandle proves both handles are the same named object.
    UniqueKernelHandle byName(OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, L"StopEvent"));
    ASSERT_TRUE(byName) << "OpenEventW(\"StopEvent\") failed with " << GetLastError();
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(StopEventHandle.Get(), 0));
    ASSERT_TRUE(SetEvent(byName.Get()));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(StopEventHandle.Get(), 0));
    // A second zero-timeout wait that still succeeds is what proves manual reset, because an
    // auto-reset event would be cleared by the first wait.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(StopEventHandle.Get(), 0)) << "a wait must not reset it";
    // Reset so nothing run later sees a stop request left over from this test.
    ASSERT_TRUE(ResetEvent(byName.Get()));

    // Wine gives one layout only; these hold on any machine.
    EXPECT_TRUE(SystemFolderTable.Row(29).path.IsEmpty());
    EXPECT_TRUE(SystemFolderTable.Row(30).path.IsEmpty());
    // Every filled row must have environment references expanded (no '%') and no trailing
    // backslash.
    for (int row = 0; row < CSystemFolderTable::kRowCount; ++row) {
        const CString& path = SystemFolderTable.Row(row).path;
        EXPECT_TRUE(path.IsEmpty() || (path[path.GetLength() - 1] != L'\\' && path.Find(L'%') < 0))
            << "row " << row << ": " << path.GetString();
    }
    const CString programFiles = GetSystemFolderPath(L"ProgramFilesFolder");
    EXPECT_FALSE(programFiles.IsEmpty());
    // Only the 64-bit build is checked, since only there do the two program-files rows have to
    // differ.
    if (sizeof(void*) == 8) {
        EXPECT_NE(programFiles, GetSystemFolderPath(L"ProgramFiles64Folder"))
            << "the 64-bit build must map ProgramFilesFolder to the x86 folder";
    }
    // The folder prefix and its separating backslash become the bracketed property name, so
    // "<program files>\App\app.exe" gives "[ProgramFilesFolder]App\app.exe".
    CString path = programFiles + L"\\App\\app.exe";
    EXPECT_TRUE(ReplaceFolderPathsWithProperties(path));
    EXPECT_EQ(CString(L"[ProgramFilesFolder]App\\app.exe"), path);
    // The path sits under both the Windows row and the Fonts row; the expected result uses the
    // Fonts row, written without brackets.
    path = GetSystemFolderPath(L"WindowsFolder") + L"\\Fonts\\x.ttf";
    EXPECT_TRUE(MakeFolderRelativePath(path));
    EXPECT_EQ(CString(L"FontsFolder\\x.ttf"), path);
}

TEST(InitGlobals, FailsClearlyWithoutADocumentsFolder)
{
    // Only the Documents lookup returns empty; every other folder still comes from the real shell
    // callback.
    SystemFolderSource source = SystemFolderSource::ThisMachine();
    const auto realShell = source.shellFolder;
    source.shellFolder = [realShell](int csidl) { return csidl == CSIDL_PERSONAL ? CString() : realShell(csidl); };
    DataFolder = L"unchanged";
    CString message;
    EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), InitGlobals(source, &message));
    EXPECT_NE(-1, message.Find(L"Documents")) << message.GetString();
    EXPECT_EQ(CString(L"unchanged"), DataFolder) << "no data folder is made up";
}

// The data folder is made inside the Documents folder, not a folder tree: a Documents folder that
// is not there stays missing (the save of the data file makes what it needs, and says so when it
// cannot).
TEST(InitGlobals, MakesTheDataFolderOnlyInsideAnExistingDocumentsFolder)
{
    testsupport::ScratchFolder scratch;
    const CString saved = DataFolder;
    SystemFolderSource source = SystemFolderSource::ThisMachine();
    const auto realShell = source.shellFolder;
    const CString documents = scratch / L"Missing\\Documents";
    // Captured by reference, so the lambda reads documents and realShell for as long as this test
    // runs.
    source.shellFolder = [&](int csidl) { return csidl == CSIDL_PERSONAL ? documents : realShell(csidl); };
    CString message;
    EXPECT_EQ(0u, InitGlobals(source, &message)) << message.GetString();
    EXPECT_EQ(documents + L"\\Tarnwick", DataFolder);
    EXPECT_FALSE(IsFolder(scratch / L"Missing")) << "a missing Documents folder was made";

    // With a Documents folder that does exist, the data subfolder must be created inside it.
    source.shellFolder = [&](int csidl) { return csidl == CSIDL_PERSONAL ? scratch.Path() : realShell(csidl); };
    EXPECT_EQ(0u, InitGlobals(source, &message)) << message.GetString();
    EXPECT_TRUE(IsFolder(scratch / L"Tarnwick"));
    // DataFolder is global and now points into the scratch folder, so it is put back for later
    // tests.
    DataFolder = saved;
}

// Recognition ignores case and allows one or more trailing backslashes, but rejects any text after
// the root, a leading backslash, an abbreviation and the empty string.
TEST(RegistryRoots, NamesAndRecognition)
{
    EXPECT_STREQ(L"HKEY_CLASSES_ROOT", RegistryRootNames[0]);
    EXPECT_STREQ(L"Per User/Machine Hive", RegistryRootNames[4]);
    struct Case {
        const wchar_t* text;
        bool expected;
    } cases[] = {
        {L"hkey_local_machine\\", true},
        {L"HKEY_LOCAL_MACHINE\\Software", false},
        {L"per user/machine hive", true},
        {L"HKEY_USERS\\\\", true},
        {L"\\HKEY_USERS", false},
        {L"HKLM", false},
        {L"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, IsRegistryRootName(c.text)) << c.text;
}

// The text is the system message followed by " (0x" and the code in hex without leading zeros; the
// 0x2000ABCD case shows uppercase hex digits.
TEST(FormatSystemErrorText, OneLineWithTheCodeInHex)
{
    const CString notFound = FormatSystemErrorText(ERROR_FILE_NOT_FOUND);
    EXPECT_GT(notFound.GetLength(), 7) << "expected a message before the code: " << notFound.GetString();
    EXPECT_EQ(CString(L" (0x2)"), notFound.Right(6)) << notFound.GetString();

    // Messages with inserts must come back with the inserts as written, not read from nowhere.
    for (DWORD code : {DWORD(ERROR_WRONG_DISK), DWORD(ERROR_INSTALL_FAILURE), DWORD(ERROR_ACCESS_DENIED)}) {
        // Each message must come back on one line with no leading blank.
        const CString text = FormatSystemErrorText(code);
        EXPECT_EQ(-1, text.FindOneOf(L"\r\n")) << code << ": " << text.GetString();
        EXPECT_NE(L' ', text[0]) << code << ": " << text.GetString();
    }
    // A code with no system message gives only the parenthesised code, still with its leading
    // space.
    EXPECT_EQ(CString(L" (0x2000ABCD)"), FormatSystemErrorText(0x2000ABCD)) << "no message: the code as always";
}

} // namespace
