// The files editor's window-free rules: the size text, the rows of a folder, the machine folder of
// a destination path, the names the dialogs accept, and the monitoring-filter edits.

#include "app/files/FileRules.h"

#include "engine/storage/Projects.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Builds an entry from only its path, kind and source; every other field keeps its default, which
// is all the folder-row and rename rules below read.
CFileEntry Entry(const wchar_t* path, int kind, const wchar_t* source = L"")
{
    CFileEntry entry;
    entry.m_path = path;
    entry.m_kind = kind;
    entry.m_sourcePath = source;
    return entry;
}

// Source files named "missing..." do not exist; every other one does.
bool FakeExists(const CString& path)
{
    // CString::Find returns -1 when the text is absent, so any path without "missing" counts as
    // present. The match is case-sensitive, so "Missing.exe" would count as present.
    return path.Find(L"missing") < 0;
}

// A comparable copy of one FolderRow. The defaulted == compares text, type and image together, so
// a test can compare whole row lists.
struct Row {
    std::wstring text;
    std::wstring type;
    int image;
    bool operator==(const Row&) const = default;
};

// Lets gtest print rows in failure messages. Each wide character is narrowed to a char unit by
// unit, so only ASCII names print as they are.
std::ostream& operator<<(std::ostream& os, const Row& row)
{
    return os << std::string(row.text.begin(), row.text.end()) << '/' << std::string(row.type.begin(), row.type.end())
              << '/' << row.image;
}

// Takes the arguments by value and always puts FakeExists in them, so the images depend on the
// source names alone and never on the disk.
std::vector<Row> Rows(const CFileEntries& entries, FolderRowsArgs args)
{
    args.fileExists = &FakeExists;
    std::vector<Row> rows;
    for (const FolderRow& row : ListFolderRows(entries, args))
        rows.push_back({row.text.GetString(), row.type, row.image});
    return rows;
}

// Worked numbers: 1536 bytes is 1.5 KB and shows as 2 KB. 0xFFFFFFFF bytes is 4194303.999 KB and
// shows as 4194304. Zero bytes still shows 1 KB. 1234567 * 1024 fits in a DWORD. 999 KB, with
// three digits, gets no comma.
TEST(FileSize, Bug_KilobytesRoundedWithOneCommaBeforeTheThousands)
{
    struct Case {
        DWORD bytes;
        const wchar_t* text;
    } cases[] = {
        {0, L"1 KB"},
        {1024, L"1 KB"},
        {1536, L"2 KB"},
        {1263616, L"1,234 KB"},
        // one comma only, before the sixth character from the end
        {1234567u * 1024u, L"1234,567 KB"},
        {0xFFFFFFFFu, L"4194,304 KB"},
        {1023 * 1024, L"1,023 KB"},
        {999 * 1024, L"999 KB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFileSize(c.bytes), c.text) << c.bytes;
}

// The entries mix letter cases on purpose. c.dll lies under Sub, so it must not show among App's
// rows. a.exe's source contains "missing". Broken.lnk points to an entry that does not exist. Run
// b.lnk names its target as B.EXE in another case. Apple only shares App's first letters.
TEST(FolderRows, SubfoldersFirstThenFilesAndShortcutsWithTheirImages)
{
    CFileEntries entries;
    entries.Add(Entry(L"ProgramFilesFolder\\", CFileEntry::kindRoot));
    entries.Add(Entry(L"ProgramFilesFolder\\App\\", CFileEntry::kindFolder));
    entries.Add(Entry(L"ProgramFilesFolder\\App\\b.exe", CFileEntry::kindFile, L"C:\\src\\b.exe"));
    entries.Add(Entry(L"ProgramFilesFolder\\App\\Sub\\c.dll", CFileEntry::kindFile, L"C:\\src\\c.dll"));
    entries.Add(Entry(L"programfilesfolder\\app\\a.exe", CFileEntry::kindFile, L"C:\\src\\missing.exe"));
    entries.Add(Entry(L"ProgramFilesFolder\\APP\\SUB\\", CFileEntry::kindFolder));
    entries.Add(Entry(L"ProgramFilesFolder\\App\\Run b.lnk", CFileEntry::kindShortcut, L"ProgramFilesFolder\\app\\B.EXE"));
    entries.Add(Entry(L"ProgramFilesFolder\\App\\Broken.lnk", CFileEntry::kindShortcut, L"ProgramFilesFolder\\App\\gone.exe"));
    entries.Add(Entry(L"ProgramFilesFolder\\Apple\\d.exe", CFileEntry::kindFile, L"C:\\src\\d.exe"));

    FolderRowsArgs args;
    args.folder = L"ProgramFilesFolder\\App\\";
    // The expected order puts the folder first, then files, then shortcuts, each group sorted
    // without regard to case. The row is expected to read "Sub", not the folder entry's "SUB".
    EXPECT_EQ(Rows(entries, args), (std::vector<Row>{
                                       {L"Sub", L"Folder", imageFolder},
                                       {L"a.exe", L"File", imageMissing},
                                       {L"b.exe", L"File", imageFile},
                                       {L"Broken.lnk", L"Shortcut", imageMissing},
                                       {L"Run b.lnk", L"Shortcut", imageShortcut},
                                   }))
        << "entries in other letter case lie in the same folder; Apple is no part of App";

    // An empty folder asks for the top level. The single root shows as one folder row, although
    // every entry lies below it.
    args.folder.Empty();
    EXPECT_EQ(Rows(entries, args), (std::vector<Row>{{L"ProgramFilesFolder", L"Folder", imageFolder}}))
        << "the top level lists the roots through the entries below them";
}

// Without a stand-in the rows ask the file system about each source file: a file named by its
// short (8.3) name exists as well as by its long one.
TEST(FolderRows, ASourceFileIsFoundByAnyOfItsNames)
{
    // fileExists is left unset here, so ListFolderRows must look each source up on the real disk.
    testsupport::ScratchFolder scratch;
    const CString longPath = scratch / L"Long file name.exe";
    ASSERT_TRUE(testsupport::WriteAllBytes(longPath.GetString(), std::vector<unsigned char>{'M', 'Z'}));
    wchar_t shortPath[MAX_PATH] = {};
    // A return of 0 means the call failed. A return above 0 is the length of the short path
    // written into shortPath.
    ASSERT_GT(::GetShortPathNameW(longPath, shortPath, MAX_PATH), 0u);
    const CString shortName = CString(shortPath).Mid(CString(shortPath).ReverseFind(L'\\') + 1);
    // Stops the test when the volume gives no separate 8.3 name, since the long name would then be
    // tested twice.
    ASSERT_NE(shortName, CString(L"Long file name.exe")) << "no short name to test with";
    const CString shortSource = scratch / shortName.GetString();

    CFileEntries entries;
    entries.Add(Entry(L"Temp\\long.exe", CFileEntry::kindFile, longPath));
    entries.Add(Entry(L"Temp\\short.exe", CFileEntry::kindFile, shortSource));
    // gone.exe is never written, so it is the one row expected with imageMissing.
    entries.Add(Entry(L"Temp\\gone.exe", CFileEntry::kindFile, scratch / L"gone.exe"));
    FolderRowsArgs args;
    args.folder = L"Temp\\";
    std::vector<Row> rows;
    for (const FolderRow& row : ListFolderRows(entries, args))
        rows.push_back({row.text.GetString(), row.type, row.image});
    EXPECT_EQ(rows, (std::vector<Row>{{L"gone.exe", L"File", imageMissing},
                                      {L"long.exe", L"File", imageFile},
                                      {L"short.exe", L"File", imageFile}}))
        << testsupport::Utf8(shortSource.GetString());
}

TEST(FolderRows, ThePickersFilterShowsOnlyFoldersHoldingAMatchAndOnlyFiles)
{
    CFileEntries entries;
    for (const wchar_t* path : {L"Temp\\setup.exe", L"Temp\\readme.txt", L"Temp\\bin\\tool.exe", L"Temp\\docs\\a.txt"})
        entries.Add(Entry(path, CFileEntry::kindFile, L"C:\\src\\x"));
    entries.Add(Entry(L"Temp\\Start.exe", CFileEntry::kindShortcut, L"Temp\\setup.exe"));
    FolderRowsArgs args;
    args.folder = L"Temp\\";
    // ".EXE" in capitals must still match "setup.exe" and "tool.exe". bin stays because it holds
    // tool.exe. docs holds only a.txt and is dropped. filesOnly drops the shortcut Start.exe,
    // though its name matches.
    args.filter = L".EXE";
    args.filesOnly = true;
    EXPECT_EQ(Rows(entries, args), (std::vector<Row>{{L"bin", L"Folder", imageFolder}, {L"setup.exe", L"File", imageFile}}));
}

TEST(MachinePath, OnlyTheFirstNameMapsAndOnlyAWholeName)
{
    CSystemFolderTable table;
    SystemFolderSource source;
    // Answers fixed paths for five numbers and an empty string for any other. expand answers
    // nothing, so every mapped path must come from these five.
    source.shellFolder = [](int csidl) -> CString {
        switch (csidl) {
        case 38: return L"C:\\Program Files (x86)";
        case 26: return L"C:\\Users\\u\\AppData\\Roaming";
        case 35: return L"C:\\ProgramData";
        case 25: return L"C:\\Users\\Public\\Desktop";
        case 16: return L"C:\\Users\\u\\Desktop";
        default: return CString();
        }
    };
    source.expand = [](const wchar_t*) { return CString(); };
    // Resolve is given the source before any mapping, because MapToMachinePath reads only the
    // table.
    table.Resolve(source);
    struct Case {
        const wchar_t* path;
        const wchar_t* mapped;
    } cases[] = {
        {L"ProgramFilesFolder\\Vendor\\", L"C:\\Program Files (x86)\\Vendor\\"},
        {L"programfilesfolder\\Vendor\\", L"C:\\Program Files (x86)\\Vendor\\"},
        {L"CommonAppDataFolder\\Vendor\\", L"C:\\ProgramData\\Vendor\\"},
        {L"AppDataFolder\\Vendor\\AppDataFolder\\", L"C:\\Users\\u\\AppData\\Roaming\\Vendor\\AppDataFolder\\"},
        {L"DesktopFolder\\", L"C:\\Users\\Public\\Desktop\\"},
        {L"Temp\\Vendor\\", L"Temp\\Vendor\\"},
        {L"Vendor\\ProgramFilesFolder\\", L"Vendor\\ProgramFilesFolder\\"},
        {L"SystemFolder\\", L"SystemFolder\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapToMachinePath(c.path, table), c.mapped) << testing::PrintToString(std::wstring(c.path));
}

// RenamedPath yields the accepted path, or an empty string when the typed name is refused.
TEST(EntryNames, TheDialogsNameRule)
{
    CFileEntries entries;
    entries.Add(Entry(L"P\\App\\a.exe", CFileEntry::kindFile));
    entries.Add(Entry(L"P\\App\\b.exe", CFileEntry::kindFile));
    entries.Add(Entry(L"P\\App\\Sub\\", CFileEntry::kindFolder));
    entries.Add(Entry(L"P\\App\\Run.lnk", CFileEntry::kindShortcut));
    struct Case {
        const char* what;
        const wchar_t* start;
        const wchar_t* typed;
        bool newShortcut;
        const wchar_t* path;
    } cases[] = {
        {"forbidden characters go", L"P\\App\\a.exe", L"a:b.exe", false, L"P\\App\\ab.exe"},
        {"only forbidden and blanks", L"P\\App\\a.exe", L" :*? ", false, L""},
        {"its own path in other case", L"P\\App\\a.exe", L"A.EXE", false, L"P\\App\\A.EXE"},
        {"another file's name", L"P\\App\\a.exe", L"B.exe", false, L""},
        {"a new shortcut over a file", L"P\\App\\b.exe", L"b.exe", true, L""},
        {"a new shortcut over a folder entry", L"P\\App\\Sub", L"Sub", true, L""},
        {"a new shortcut over a shortcut at its proposed path", L"P\\App\\Run.lnk", L"Run.lnk", true, L"P\\App\\Run.lnk"},
        {"a new shortcut over another shortcut", L"P\\App\\New", L"Run.lnk", true, L""},
        {"a free name", L"P\\App\\New", L" Tool.lnk ", true, L"P\\App\\Tool.lnk"},
        {"a file renamed like a folder", L"P\\App\\a.exe", L"sub", false, L""},
        {"a device name", L"P\\App\\a.exe", L"nul", false, L""},
        {"a device name with an extension", L"P\\App\\New", L"COM3.lnk", true, L""},
        {"a dot at the end", L"P\\App\\a.exe", L"a.exe.", false, L""},
        {"a name beginning like a device", L"P\\App\\a.exe", L"nullify.exe", false, L"P\\App\\nullify.exe"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RenamedPath(entries, c.start, c.start, c.typed, c.newShortcut), c.path) << c.what;
}

}  // namespace

namespace {

// What follows a move: the shortcuts' targets and working folders and the project's setup
// program, for a file's rename and for a folder's, whatever the letter case; a sibling whose name
// only begins like the moved one stays.
TEST(MovedPaths, ShortcutsAndTheSetupProgramFollowARenamedFileOrFolder)
{
    // Each case sets one moved path and the values before and after for the setup program and for
    // one shortcut. A setup program or shortcut that is not under the moved path must come out as
    // it went in.
    struct Case {
        const char* name;
        const wchar_t* oldPath;
        const wchar_t* newPath;
        const wchar_t* setup;          // the setup program path before
        const wchar_t* setupAfter;
        const wchar_t* target;         // the shortcut's target before
        const wchar_t* targetAfter;
        const wchar_t* directory;      // its working folder before
        const wchar_t* directoryAfter;
    };
    const Case cases[] = {
        {"a file renamed", L"Temp\\App\\setup.exe", L"Temp\\App\\install.exe", L"Temp\\App\\setup.exe",
         L"Temp\\App\\install.exe", L"Temp\\App\\setup.exe", L"Temp\\App\\install.exe", L"Temp\\App\\",
         L"Temp\\App\\"},
        {"a file renamed, named in other case", L"Temp\\App\\setup.exe", L"Temp\\App\\install.exe",
         L"temp\\app\\SETUP.EXE", L"Temp\\App\\install.exe", L"TEMP\\App\\Setup.exe", L"Temp\\App\\install.exe",
         L"", L""},
        {"another file of the folder", L"Temp\\App\\setup.exe", L"Temp\\App\\install.exe",
         L"Temp\\App\\setup.exe.config", L"Temp\\App\\setup.exe.config", L"Temp\\App\\other.exe",
         L"Temp\\App\\other.exe", L"", L""},
        {"a folder renamed", L"Temp\\App\\", L"Temp\\Tool\\", L"Temp\\App\\Sub\\setup.exe",
         L"Temp\\Tool\\Sub\\setup.exe", L"Temp\\app\\setup.exe", L"Temp\\Tool\\setup.exe", L"Temp\\App\\Sub\\",
         L"Temp\\Tool\\Sub\\"},
        {"a sibling folder that begins alike", L"Temp\\App\\", L"Temp\\Tool\\", L"Temp\\AppX\\setup.exe",
         L"Temp\\AppX\\setup.exe", L"Temp\\AppX\\setup.exe", L"Temp\\AppX\\setup.exe", L"Temp\\AppX\\",
         L"Temp\\AppX\\"},
        {"no setup program", L"Temp\\App\\", L"Temp\\Tool\\", L"", L"", L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        // Names the case in any failure message from the loop.
        SCOPED_TRACE(c.name);
        CFileEntries entries;
        // The shortcut's target is stored in m_sourcePath, which is what the second check below
        // reads.
        CFileEntry shortcut = Entry(L"ProgramMenuFolder\\Run", CFileEntry::kindShortcut, c.target);
        shortcut.m_workingDirectory = c.directory;
        entries.Add(shortcut);
        // a file's source path is a path of this machine: it never moves with a destination
        entries.Add(Entry(L"Temp\\App\\setup.exe", CFileEntry::kindFile, c.oldPath));
        // A fresh project per case, so a setup program path changed in one case cannot reach the
        // next.
        CFeature project;
        project.m_installerPath = c.setup;
        // Changes the entries and the project in place. The project is passed by pointer.
        FollowMovedPath(entries, &project, c.oldPath, c.newPath);
        EXPECT_EQ(project.m_installerPath, CString(c.setupAfter));
        EXPECT_EQ(entries[0].m_sourcePath, CString(c.targetAfter));
        EXPECT_EQ(entries[0].m_workingDirectory, CString(c.directoryAfter));
        // The file entry's source equals oldPath in every case, yet it must come out unchanged.
        EXPECT_EQ(entries[1].m_sourcePath, CString(c.oldPath));
    }
}

}  // namespace
