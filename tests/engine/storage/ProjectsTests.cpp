/*
 * Tests the data file, which holds the list of package paths, the last selection and two filter
 * lists, together with the package list built around it. Covered are LoadDataFile, SaveDataFile,
 * RestoreDefaultDataFile, CreatePackage with its two naming modes, MakeUniquePackageName,
 * IsValidPackageName and OpenPackageFile. ExpectSameList compares every part of two lists,
 * ListedPaths reads the paths straight from a data file's stream without the loader's checks, and
 * WriteDataFile writes a data file naming any paths in any order. A refused load leaves the given
 * CProjects as it was; a load drops missing packages, lists each file once and gives projects
 * whose ids are already taken fresh ones.
 */
#include "engine/files/Globals.h"
#include "engine/storage/PackageFile.h"
#include "engine/storage/Projects.h"

#include "tests/engine/storage/StorageFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using namespace storagefixtures;
using testsupport::ScratchFolder;

// Copies the list's strings in order into a vector, so two filter lists compare with == and order
// counts.
std::vector<CString> Texts(const CExludeList& list)
{
    std::vector<CString> texts;
    for (POSITION position = list.GetHeadPosition(); position;)
        texts.push_back(list.GetNext(position));
    return texts;
}

// A list with one package in it, to see that failed loads leave it alone.
CProjects ListWithOnePackage()
{
    CProjects projects;
    projects.Add(OneProjectPackage());
    projects.m_packagePaths.Add(L"C:\\somewhere\\One Project.tkpj");
    projects.m_lastSelection = 42;
    projects.m_fileFilter.AddTail(L"C:\\Temp\\");
    projects.m_registryFilter.AddTail(L"HKEY_CURRENT_USER\\Software\\Ignored");
    return projects;
}

void ExpectSameList(const CProjects& expected, const CProjects& actual, const std::string& where)
{
    // The sizes are ASSERTed first so the loop never indexes past the shorter list; an ASSERT
    // inside this void helper returns only from the helper.
    ASSERT_EQ(expected.GetSize(), actual.GetSize()) << where << ": packages";
    ASSERT_EQ(expected.m_packagePaths.GetSize(), actual.m_packagePaths.GetSize()) << where << ": paths";
    for (int i = 0; i < expected.GetSize(); ++i) {
        ExpectSamePackage(expected[i], actual[i], where + ": package " + std::to_string(i));
        ExpectSameText(expected.m_packagePaths[i], actual.m_packagePaths[i], where + ": path");
    }
    EXPECT_EQ(expected.m_lastSelection, actual.m_lastSelection) << where;
    EXPECT_TRUE(Texts(expected.m_fileFilter) == Texts(actual.m_fileFilter)) << where << ": file filter";
    EXPECT_TRUE(Texts(expected.m_registryFilter) == Texts(actual.m_registryFilter)) << where << ": registry filter";
}

// The paths a data file lists, read straight from its stream (the loader drops missing packages).
std::vector<CString> ListedPaths(const CString& dataFile)
{
    std::vector<CString> paths;
    const bool read = LoadEncipheredFile(dataFile, [&paths](CArchive& ar) {
        int format = 0, selection = 0, count = 0;
        CString magic;
        // Reads the fields in the order WriteDataFile writes them and stops after the paths; the
        // tail is left unread, and returning true makes the read count as a success.
        ar >> format >> magic >> selection >> count;
        for (int i = 0; i < count; ++i) {
            CString path;
            ar >> path;
            paths.push_back(path);
        }
        return true;
    });
    EXPECT_TRUE(read) << testsupport::Utf8(dataFile.View());
    return paths;
}

TEST(DataFile, FixturesLoadAndTheWriterReproducesThem)
{
    ScratchFolder scratch;
    {
        CProjects projects = ListWithOnePackage();
        ASSERT_TRUE(LoadDataFile(Fixture(L"empty.dat"), projects));
        // The list had a package and filters before the load; equal to a fresh CProjects
        // afterwards means a load replaces the list instead of adding to it.
        ExpectSameList(CProjects(), projects, "empty.dat");
        // Pins the size of the empty data file at 128 bytes.
        EXPECT_EQ(128u, FileBytes(Fixture(L"empty.dat")).size());
        // Saving what was loaded must reproduce the fixture byte for byte.
        ASSERT_TRUE(SaveDataFile(scratch / L"empty.dat", projects));
        EXPECT_EQ(FileBytes(Fixture(L"empty.dat")), FileBytes(scratch / L"empty.dat"));
    }
    {
        CProjects projects;
        ASSERT_TRUE(LoadDataFile(Fixture(L"filters.dat"), projects));
        EXPECT_EQ(3, projects.m_lastSelection);
        // Both filter lists keep their order: the file filter's two entries come back in the order
        // stored.
        EXPECT_TRUE(Texts(projects.m_fileFilter) == (std::vector<CString>{L"C:\\Windows\\Temp\\", L"%TEMP%"}));
        EXPECT_TRUE(Texts(projects.m_registryFilter) == (std::vector<CString>{L"HKEY_CURRENT_USER\\Software\\Classes"}));
        ASSERT_TRUE(SaveDataFile(scratch / L"filters.dat", projects));
        EXPECT_EQ(FileBytes(Fixture(L"filters.dat")), FileBytes(scratch / L"filters.dat"));
    }
}

TEST(DataFile, RefusedFilesLeaveTheListAsItWas)
{
    // The magic text in the wrong letter case, a wrong version, a count too large, a file that is
    // not enciphered, a package file in place of a data file, and no file at all.
    const wchar_t* const files[] = {
        L"wrong-case-magic.dat", L"version-1001.dat", L"damaged-huge-count.dat", L"damaged-plain.dat",
        L"one-project.tkpj", L"no-such-file.dat",
    };
    for (const wchar_t* file : files) {
        CProjects projects = ListWithOnePackage();
        EXPECT_FALSE(LoadDataFile(Fixture(file), projects)) << testsupport::Utf8(file);
        ExpectSameList(ListWithOnePackage(), projects, testsupport::Utf8(file));
    }
}

TEST(DataFile, MissingPackageDropsOutAndIsNotWrittenBack)
{
    ScratchFolder scratch;
    CProjects projects = ListWithOnePackage();
    // The fixture names a package that is not on disk: the load still succeeds, with an empty
    // list.
    ASSERT_TRUE(LoadDataFile(Fixture(L"missing-package.dat"), projects));
    EXPECT_EQ(0, projects.GetSize());
    EXPECT_EQ(0, projects.m_packagePaths.GetSize());
    ASSERT_TRUE(SaveDataFile(scratch / L"tarnwick.dat", projects));
    // The saved bytes equal empty.dat's, so the dropped path is not written back and the earlier
    // selection and filters are gone too.
    EXPECT_EQ(FileBytes(Fixture(L"empty.dat")), FileBytes(scratch / L"tarnwick.dat"));
}

TEST(DataFile, SavesEveryPackageAndLoadsThemBack)
{
    ScratchFolder scratch;
    // TwoPackageList puts its two package files in the scratch folder; a second file filter is
    // added so the filters take part in the round trip.
    CProjects projects = TwoPackageList(scratch.Path());
    projects.m_fileFilter.AddTail(L"C:\\b\\");
    // the data folder is created when missing
    const CString dataFile = scratch / L"data\\folder\\tarnwick.dat";
    ASSERT_TRUE(SaveDataFile(dataFile, projects));
    // SaveDataFile saves every listed package as well: the one-project package file comes out
    // equal to its fixture.
    EXPECT_EQ(FileBytes(Fixture(L"one-project.tkpj")), FileBytes(scratch / L"one.tkpj"));

    CProjects loaded;
    ASSERT_TRUE(LoadDataFile(dataFile, loaded));
    ExpectSameList(projects, loaded, "reloaded");
}

TEST(DataFile, SaveReportsFailuresButKeepsEveryPath)
{
    ScratchFolder scratch;
    CProjects projects = TwoPackageList(scratch.Path());
    // Only the first package's folder is missing, so its save fails while the rest goes on.
    projects.m_packagePaths[0] = scratch / L"no-folder\\one.tkpj";
    const CString dataFile = scratch / L"tarnwick.dat";
    EXPECT_FALSE(SaveDataFile(dataFile, projects)) << "a package that could not be saved must be reported";
    // The data file is written even though a package failed, and it still lists both paths, the
    // unsaved one included, so the package is not lost from the list.
    const std::vector<CString> paths = ListedPaths(dataFile);
    ASSERT_EQ(2u, paths.size());
    EXPECT_TRUE(paths[0] == projects.m_packagePaths[0]);
    // The second package was still saved after the first one failed.
    EXPECT_TRUE(testsupport::FileExists(scratch / L"five.tkpj"));

    // a data file that cannot be replaced: false, and the old one stays
    projects.m_packagePaths[0] = scratch / L"one.tkpj";
    const Bytes before = FileBytes(dataFile);
    ASSERT_TRUE(SetFileAttributesW(dataFile, FILE_ATTRIBUTE_READONLY));
    // With the data file read-only the save returns false and the old bytes stay; once the flag is
    // cleared the same list saves.
    EXPECT_FALSE(SaveDataFile(dataFile, projects));
    EXPECT_EQ(before, FileBytes(dataFile));
    ASSERT_TRUE(SetFileAttributesW(dataFile, FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(SaveDataFile(dataFile, projects));
}

// A data file naming the given package paths in order, with empty filters.
void WriteDataFile(const CString& dataFile, const std::vector<CString>& packages)
{
    // Uses StoreEncipheredFile, as SaveDataFile does, so LoadDataFile accepts the result. After
    // the paths come the zeros and empty strings that stand for empty filters in the fixed layout
    // the loader reads.
    const bool written = StoreEncipheredFile(dataFile, [&](CArchive& ar) {
        ar << kDataFileFormat;
        ar << CString(kDataFileMagic);
        ar << 0;
        // The count is written from the vector, so it always matches the number of paths that
        // follow.
        ar << static_cast<int>(packages.size());
        for (const CString& path : packages)
            ar << path;
        ar << 0;
        ar << 0;
        for (int i = 0; i < 7; ++i)
            ar << CString();
        for (int i = 0; i < 8; ++i)
            ar << 0;
    });
    ASSERT_TRUE(written) << testsupport::Utf8(dataFile.View());
}

// Anyone can hand the program a data file. One that names a package a thousand times, in every
// spelling the file system takes for the same file (letter case, accented capitals included, and
// "." or ".." steps), lists it once, under its first spelling; distinct packages all load.
TEST(DataFile, APackageNamedManyTimesLoadsOnce)
{
    ScratchFolder scratch;
    const CString accented = L"\u00C9t\u00E9";  // E-acute, t, e-acute
    // Été and Ete differ by more than letter case, so they are two folders, each holding its own
    // copy of One.tkpj.
    ASSERT_TRUE(CreateDirectoryW(scratch / accented, nullptr));
    ASSERT_TRUE(CreateDirectoryW(scratch / L"Ete", nullptr));
    const CString path = scratch / (accented + L"\\One.tkpj");
    for (const CString& copy : {path, scratch / L"Ete\\One.tkpj", scratch / L"a.tkpj", scratch / L"b.tkpj"})
        ASSERT_TRUE(CopyFileW(Fixture(L"one-project.tkpj"), copy, FALSE)) << testsupport::Utf8(copy.View());

    CString upper = path, lower = path;
    upper.MakeUpper();
    lower.MakeLower();
    // Six spellings of one file: as created, whole path upper and lower case, accented capitals
    // with mixed-case file names, a ".\\" step with the lower-case accents, and a "..\\" step back
    // into the same folder.
    const std::vector<CString> spellings = {
        path,
        upper,
        lower,
        scratch / L"\u00C9T\u00C9\\oNE.TkPj",
        scratch / L".\\\u00E9t\u00E9\\ONE.tkpj",
        scratch / (accented + L"\\..\\" + accented + L"\\one.TKPJ"),
    };
    std::vector<CString> named;
    // 1000 entries cycling through the six spellings: i % 6, so path comes at 0, 6, 12 and so on
    // and is always the first.
    for (int i = 0; i < 1000; ++i)
        named.push_back(spellings[i % spellings.size()]);
    const CString dataFile = scratch / L"tarnwick.dat";
    WriteDataFile(dataFile, named);
    CProjects projects;
    ASSERT_TRUE(LoadDataFile(dataFile, projects));
    // However many entries name it, the file loads once and is listed under the first spelling,
    // not in a normalised form.
    EXPECT_EQ(1, projects.GetSize());
    ASSERT_EQ(1, projects.m_packagePaths.GetSize());
    ExpectSameText(path, projects.m_packagePaths[0], "the first spelling");

    // Paths that differ by more than case are different files: every one loads, in order, and
    // the list round-trips through the data file.
    const std::vector<CString> distinct = {scratch / L"a.tkpj", path, scratch / L"Ete\\One.tkpj", scratch / L"b.tkpj",
                                           scratch / L"A.tkpj"};
    WriteDataFile(dataFile, distinct);
    // Loading into a list that already holds a package replaces it, so the count is 4, not 5.
    ASSERT_TRUE(LoadDataFile(dataFile, projects));
    ASSERT_EQ(4, projects.GetSize());
    ASSERT_EQ(4, projects.m_packagePaths.GetSize());
    for (int i = 0; i < 4; ++i)
        ExpectSameText(distinct[i], projects.m_packagePaths[i], "distinct path " + std::to_string(i));
    ASSERT_TRUE(SaveDataFile(dataFile, projects));
    // After the save, the data file lists exactly the four loaded paths, in order; the duplicate
    // is not written back.
    EXPECT_TRUE(ListedPaths(dataFile) == std::vector<CString>(distinct.begin(), distinct.begin() + 4));
}

TEST(DataFile, RestoringTheDefaultKeepsTheUnreadableFile)
{
    ScratchFolder scratch;
    const CString dataFile = scratch / L"tarnwick.dat";
    const Bytes damaged = FileBytes(Fixture(L"damaged-plain.dat"));
    ASSERT_TRUE(testsupport::WriteAllBytes(dataFile, damaged));
    // The unreadable file is moved aside to tarnwick.dat.bad, and the default's bytes take its
    // place.
    ASSERT_TRUE(RestoreDefaultDataFile(Fixture(L"filters.dat"), dataFile));
    EXPECT_EQ(damaged, FileBytes(scratch / L"tarnwick.dat.bad"));
    EXPECT_EQ(FileBytes(Fixture(L"filters.dat")), FileBytes(dataFile));

    // a second failed start keeps its file beside the first, which stays the user's original
    const Bytes second(3, 'x');
    ASSERT_TRUE(testsupport::WriteAllBytes(dataFile, second));
    ASSERT_TRUE(RestoreDefaultDataFile(Fixture(L"filters.dat"), dataFile));
    EXPECT_EQ(damaged, FileBytes(scratch / L"tarnwick.dat.bad"));
    // .bad is already taken, so the second unreadable file goes to .bad2 while .bad keeps the
    // first.
    EXPECT_EQ(second, FileBytes(scratch / L"tarnwick.dat.bad2"));

    // with every name taken nothing is overwritten: the data file stays as it was
    for (int n = 3; n <= kMaxKeptDataFiles; ++n)
        ASSERT_TRUE(testsupport::WriteAllBytes(dataFile + L".bad" + std::to_wstring(n).c_str(), Bytes(1, 'k')));
    const Bytes last(4, 'z');
    ASSERT_TRUE(testsupport::WriteAllBytes(dataFile, last));
    // With .bad through .bad<kMaxKeptDataFiles> all present, the restore returns false rather than
    // write over a kept file, and the data file keeps its bytes.
    EXPECT_FALSE(RestoreDefaultDataFile(Fixture(L"filters.dat"), dataFile));
    EXPECT_EQ(last, FileBytes(dataFile));
    EXPECT_EQ(second, FileBytes(scratch / L"tarnwick.dat.bad2"));

    // with no user file there is nothing to keep
    const CString fresh = scratch / L"fresh.dat";
    // With no data file, the default is copied and nothing is moved aside; with no default file
    // the restore fails.
    ASSERT_TRUE(RestoreDefaultDataFile(Fixture(L"empty.dat"), fresh));
    EXPECT_FALSE(testsupport::FileExists(fresh + L".bad"));
    EXPECT_FALSE(RestoreDefaultDataFile(Fixture(L"no-such-default.dat"), fresh));
}

TEST(PackageList, CreatePackageMakesUniqueFoldersAndFiles)
{
    ScratchFolder scratch;
    CProjects projects;
    const CString parent = scratch.Path() + L"\\\\";   // trailing backslashes are dropped
    // Same parent, same name three times: the second gets (1), and "setup" gets (2) because the
    // numbering compares names without regard to case and keeps the asked spelling.
    ASSERT_TRUE(CreatePackage(L"Setup", parent, projects));
    ASSERT_TRUE(CreatePackage(L"Setup", parent, projects));
    ASSERT_TRUE(CreatePackage(L"setup", parent, projects));
    ASSERT_EQ(3, projects.GetSize());
    const wchar_t* const names[] = {L"Setup", L"Setup(1)", L"setup(2)"};
    for (int i = 0; i < 3; ++i) {
        const CString folder = scratch / names[i];
        ExpectSameText(names[i], projects[i].m_productName, "name");
        ExpectSameText(folder, projects[i].m_outputFolder, "output folder");
        ExpectSameText(CString(names[i]) + L".msi", projects[i].m_outputFileName, "output file name");
        // Each package gets its own folder, parent\name, with name.tkpj inside it and name.msi as
        // its output; the saved file loads with the same name.
        ExpectSameText(folder + L"\\" + names[i] + L".tkpj", projects.m_packagePaths[i], "path");
        CProjectSettings saved;
        EXPECT_EQ(1, LoadPackageFile(projects.m_packagePaths[i], saved)) << i;
        ExpectSameText(names[i], saved.m_productName, "saved name");
    }

    // a folder or package file already on disk is never reused
    ASSERT_TRUE(CreateDirectoryW(scratch / L"Taken", nullptr));
    // Taken is not in the list, but its folder is on disk, so the package becomes Taken(1).
    ASSERT_TRUE(CreatePackage(L"Taken", scratch.Path(), projects));
    ExpectSameText(L"Taken(1)", projects[3].m_productName, "name beside an existing folder");
}

// The new-project wizard fixes the name and folder on its first page, and a monitoring run may fill
// that folder before Finish: the package is made under exactly that name, in that folder, and
// refused rather than renamed or written over another package's file.
TEST(PackageList, ExactNamingKeepsAPreparedFolderAndNeverOverwrites)
{
    ScratchFolder scratch;
    CProjects projects;
    ASSERT_TRUE(CreateDirectoryW(scratch / L"Tool", nullptr));
    ASSERT_TRUE(testsupport::WriteAllBytes(scratch / L"Tool\\captured.dll", {1, 2, 3}));
    // Exact naming takes the existing Tool folder as it is: no (1), and the captured.dll already
    // in it stays.
    ASSERT_TRUE(CreatePackage(L"Tool", scratch.Path() + L"\\", projects, PackageNaming::exact));
    ASSERT_EQ(1, projects.GetSize());
    ExpectSameText(L"Tool", projects[0].m_productName, "not Tool(1)");
    ExpectSameText(scratch / L"Tool", projects[0].m_outputFolder, "output folder");
    ExpectSameText(L"Tool.msi", projects[0].m_outputFileName, "output file name");
    ExpectSameText(scratch / L"Tool\\Tool.tkpj", projects.m_packagePaths[0], "path");
    EXPECT_TRUE(testsupport::FileExists(scratch / L"Tool\\captured.dll"));

    ASSERT_TRUE(CreateDirectoryW(scratch / L"Holder", nullptr));
    const Bytes foreign = {9, 9, 9};
    ASSERT_TRUE(testsupport::WriteAllBytes(scratch / L"Holder\\Holder.tkpj", foreign));
    // Each row must be refused without a change to the list: a listed name in another case, a
    // folder holding a Holder.tkpj, a name with a colon, and an empty parent.
    const struct {
        const char* what;
        const wchar_t* name;
        CString parent;
    } refused[] = {
        {"a listed name, in any case", L"TOOL", scratch.Path()},
        {"a folder holding another package file", L"Holder", scratch.Path()},
        {"a name that cannot be a folder", L"a:b", scratch.Path()},
        {"no parent folder", L"Fresh", CString()},
    };
    for (const auto& row : refused)
        EXPECT_FALSE(CreatePackage(row.name, row.parent, projects, PackageNaming::exact)) << row.what;
    EXPECT_EQ(1, projects.GetSize());
    EXPECT_EQ(1, projects.m_packagePaths.GetSize());
    // The foreign bytes in Holder.tkpj are unchanged after the refusal.
    EXPECT_EQ(foreign, FileBytes(scratch / L"Holder\\Holder.tkpj")) << "another package's file was written over";
}

TEST(PackageList, InvalidNamesAreRefused)
{
    ScratchFolder scratch;
    CProjects projects;
    // Empty, separators, colon, wildcards, angle brackets, pipe, quotes, dot names, trailing dot
    // or space, device names with or without an extension, and a control character; each must be
    // refused by IsValidPackageName and by CreatePackage.
    for (const wchar_t* name : {L"", L"a/b", L"a\\b", L"a:b", L"a*", L"why?", L"<x>", L"pipe|", L"\"q\"", L"..",
                                L"dot.", L"space ", L"CON", L"nul.txt", L"LPT1", L"com9.tkpj", L"tab\t"}) {
        EXPECT_FALSE(IsValidPackageName(name)) << testsupport::Utf8(name);
        EXPECT_FALSE(CreatePackage(name, scratch.Path(), projects)) << testsupport::Utf8(name);
    }
    EXPECT_EQ(0, projects.GetSize());
    EXPECT_EQ(0, projects.m_packagePaths.GetSize());
    // CONSOLE and COM10 are not device names, and inner spaces and dots are allowed.
    for (const wchar_t* name : {L"Setup", L"My App 2.0", L"CONSOLE", L"COM10", L"a.b"})
        EXPECT_TRUE(IsValidPackageName(name)) << testsupport::Utf8(name);
    EXPECT_FALSE(CreatePackage(L"Setup", L"", projects)) << "no parent folder";
    EXPECT_FALSE(CreatePackage(CString(L'n', 200), scratch.Path(), projects)) << "path longer than MAX_PATH";
    // The refusal comes before any folder is made.
    EXPECT_FALSE(testsupport::FileExists(scratch / CString(L'n', 200))) << "no folder for a refused name";
}

TEST(PackageList, UniqueNamesIgnoreCase)
{
    CProjects projects;
    // Paths are set to the names, since only the product names matter to MakeUniquePackageName.
    for (const wchar_t* name : {L"Setup", L"SETUP(1)"}) {
        CProjectSettings package;
        package.m_productName = name;
        projects.Add(package);
        projects.m_packagePaths.Add(name);
    }
    // Setup and SETUP(1) both count as taken, so the next free one is (2), in the spelling asked
    // for.
    ExpectSameText(L"setup(2)", MakeUniquePackageName(L"setup", projects), "case-insensitive");
    ExpectSameText(L"Other", MakeUniquePackageName(L"Other", projects), "free name");
}

TEST(PackageList, OpenPackageFileListsEachFileOnce)
{
    ScratchFolder scratch;
    const CString path = scratch / L"One.tkpj";
    ASSERT_TRUE(CopyFileW(Fixture(L"one-project.tkpj"), path, FALSE));
    CProjects projects;
    CProjectSettings existing;
    // A listed package named "one project" in lower case makes the opened "One Project" take (1).
    existing.m_productName = L"one project";
    projects.Add(existing);
    projects.m_packagePaths.Add(scratch / L"elsewhere.tkpj");

    ASSERT_TRUE(OpenPackageFile(path, projects));
    ASSERT_EQ(2, projects.GetSize());
    ExpectSameText(L"One Project(1)", projects[1].m_productName, "unique name");
    // The output folder is the folder of the opened file, and the path is kept as given.
    ExpectSameText(scratch.Path(), projects[1].m_outputFolder, "output folder");
    ExpectSameText(path, projects.m_packagePaths[1], "path");

    CString otherCase = path;
    otherCase.MakeUpper();
    // The same file in upper case or with a ".\\" step is already listed and is refused, as are a
    // damaged file and a wrong version; the list keeps its two packages.
    EXPECT_FALSE(OpenPackageFile(otherCase, projects));
    EXPECT_FALSE(OpenPackageFile(scratch.Path() + L"\\.\\One.tkpj", projects));
    EXPECT_FALSE(OpenPackageFile(Fixture(L"damaged-padding.tkpj"), projects));
    EXPECT_FALSE(OpenPackageFile(Fixture(L"version-1001.tkpj"), projects));
    EXPECT_EQ(2, projects.GetSize());
    EXPECT_EQ(2, projects.m_packagePaths.GetSize());
}

// A copy of a listed package file has the original's project ids; script results are routed by
// project id, so the copy's projects get ids of their own, and the original keeps its ids.
TEST(PackageList, Bug_AnOpenedCopyOfAPackageFileGetsFreshProjectIds)
{
    ScratchFolder scratch;
    const CString original = scratch / L"One.tkpj";
    const CString copy = scratch / L"Copy.tkpj";
    ASSERT_TRUE(CopyFileW(Fixture(L"one-project.tkpj"), original, FALSE));
    ASSERT_TRUE(CopyFileW(Fixture(L"one-project.tkpj"), copy, FALSE));
    CProjects projects;
    // The first package opened keeps the ids stored in its file.
    ASSERT_TRUE(OpenPackageFile(original, projects));
    const CString originalId = projects[0].m_projects[0].m_id;
    ASSERT_FALSE(originalId.IsEmpty());

    ASSERT_TRUE(OpenPackageFile(copy, projects));
    ASSERT_EQ(2, projects.GetSize());
    ASSERT_EQ(projects[0].m_projects.GetSize(), projects[1].m_projects.GetSize());
    ExpectSameText(originalId, projects[0].m_projects[0].m_id, "the original keeps its id");
    const CString copyId = projects[1].m_projects[0].m_id;
    // Compared without regard to case, so the fresh id must differ in more than letter case.
    EXPECT_NE(0, copyId.CompareNoCase(originalId)) << "the copy's project shares the original's id";
    // 38 characters: 32 hex digits, 4 hyphens and 2 braces.
    EXPECT_EQ(38, copyId.GetLength()) << "a braced GUID: " << testsupport::Utf8(copyId.View());
    // Only the id changes; the project's name stays as the file had it.
    ExpectSameText(projects[0].m_projects[0].m_name, projects[1].m_projects[0].m_name, "nothing else changes");
}

// The copy's fresh ids live in memory only when its file cannot be saved (read-only), and a data
// file may name two copies from before: whatever the data file brings in is renewed the same way,
// the first package keeping its ids, each later one giving up those already taken (in its own
// projects too).
TEST(DataFile, Bug_CopiesListedInTheDataFileComeBackWithFreshProjectIds)
{
    ScratchFolder scratch;
    const CString original = scratch / L"One.tkpj";
    const CString copy = scratch / L"Copy.tkpj";
    ASSERT_TRUE(CopyFileW(Fixture(L"one-project.tkpj"), original, FALSE));
    ASSERT_TRUE(CopyFileW(Fixture(L"one-project.tkpj"), copy, FALSE));
    // Read-only, so the copy's fresh ids cannot be written back to Copy.tkpj, and SaveDataFile
    // must report false.
    ASSERT_TRUE(SetFileAttributesW(copy, FILE_ATTRIBUTE_READONLY));
    CProjects projects;
    ASSERT_TRUE(OpenPackageFile(original, projects));
    ASSERT_TRUE(OpenPackageFile(copy, projects));
    const CString dataFile = scratch / L"tarnwick.dat";
    EXPECT_FALSE(SaveDataFile(dataFile, projects)) << "the read-only copy cannot be saved";

    CProjects loaded;
    ASSERT_TRUE(LoadDataFile(dataFile, loaded));
    ASSERT_EQ(2, loaded.GetSize());
    // Loading the data file reads both files again, each holding the original's id; the first
    // keeps it and the copy must get a new one once more.
    const CString originalId = loaded[0].m_projects[0].m_id;
    ExpectSameText(projects[0].m_projects[0].m_id, originalId, "the first package keeps its id");
    EXPECT_NE(0, loaded[1].m_projects[0].m_id.CompareNoCase(originalId))
        << "the copy came back with the original's id";
    EXPECT_EQ(38, loaded[1].m_projects[0].m_id.GetLength());
    ASSERT_TRUE(SetFileAttributesW(copy, FILE_ATTRIBUTE_NORMAL));

    // A package whose own projects share one id, named after a package holding it too.
    CProjectSettings twins = OneProjectPackage();
    // The second project is a copy of the first, id included, so this package clashes within
    // itself as well as with the original.
    twins.m_projects.Add(twins.m_projects[0]);
    const CString twinsFile = scratch / L"Twins.tkpj";
    ASSERT_EQ(1, SavePackageFile(twinsFile, twins));
    // The original comes first, so it keeps its id and the twins package gives up both of its own.
    WriteDataFile(dataFile, {original, twinsFile});
    CProjects again;
    ASSERT_TRUE(LoadDataFile(dataFile, again));
    ASSERT_EQ(2, again.GetSize());
    ASSERT_EQ(2, again[1].m_projects.GetSize());
    const CString ids[] = {again[0].m_projects[0].m_id, again[1].m_projects[0].m_id, again[1].m_projects[1].m_id};
    ExpectSameText(originalId, ids[0], "the first package keeps its id");
    // All three ids must differ from one another, the two inside one package included.
    EXPECT_NE(0, ids[1].CompareNoCase(ids[0]));
    EXPECT_NE(0, ids[2].CompareNoCase(ids[0]));
    EXPECT_NE(0, ids[2].CompareNoCase(ids[1])) << "two projects of one package share an id";
}

TEST(PackageList, TheDataFileLiesInTheDataFolder)
{
    ScratchFolder scratch;
    const CString savedFolder = DataFolder;
    // DataFolder is a global, so its value is saved first and put back after the check.
    DataFolder = scratch / L"Tarnwick";
    // The data file path is DataFolder with \tarnwick.dat appended.
    ExpectSameText(scratch / L"Tarnwick\\tarnwick.dat", GetDataFilePath(), "data file path");
    DataFolder = savedFolder;
}

} // namespace
