/*
 * Tests the package file format through LoadPackageFile and SavePackageFile. Fixtures are loaded
 * and compared with the packages StorageFixtures builds, and the writer's bytes are compared with
 * the fixtures' own, so reader and writer are pinned to one layout. A load that returns 0 must
 * leave its target package unchanged. A save that returns 0 must leave the old file byte for byte,
 * and CountFiles checks that no second file is left in the folder. StoreEncipheredFile and
 * LoadEncipheredFile are also driven directly, with callbacks that throw, to show that exceptions
 * inside the archive become false results.
 */
#include "engine/storage/PackageFile.h"

#include "tests/engine/storage/StorageFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <new>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using namespace storagefixtures;
using testsupport::ScratchFolder;

// The empty fixture package with only its product name changed; the 254- and 255-character cases
// and the single-byte fixture are built from it.
CProjectSettings NamedEmpty(const CString& name)
{
    CProjectSettings p = EmptyPackage();
    p.m_productName = name;
    return p;
}

// Files left in a folder besides the expected ones: a save must not leave temporaries behind.
int CountFiles(const CString& folder)
{
    // Counts only entries that are not directories, so "." and "..", and folders the tests create
    // (folder.tkpj), never add to the count; the loop runs only when the handle tests true,
    // otherwise 0 comes back.
    WIN32_FIND_DATAW data;
    UniqueFindHandle find(FindFirstFileW(folder + L"\\*", &data));
    int count = 0;
    if (find) {
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                ++count;
        } while (FindNextFileW(find.Get(), &data));
    }
    return count;
}

TEST(PackageFile, FixturesLoadAndTheWriterReproducesThem)
{
    // A size of 0 means the fixture's length is not checked; only empty.tkpj has its length
    // pinned, at 160 bytes.
    struct Case { const wchar_t* file; std::function<CProjectSettings()> make; size_t size; };
    const Case cases[] = {
        {L"empty.tkpj", EmptyPackage, 160},
        {L"one-project.tkpj", OneProjectPackage, 0},
        {L"five-projects.tkpj", FiveProjectsPackage, 0},
        {L"text-254.tkpj", [] { return NamedEmpty(CString(L'x', 254)); }, 0},
        {L"text-255.tkpj", [] { return NamedEmpty(CString(L'y', 255)); }, 0},
    };
    ScratchFolder scratch;
    // Each case runs both ways: the fixture is loaded and compared with the built package, then a
    // freshly built package is saved and its bytes must equal the fixture's.
    for (const Case& c : cases) {
        const std::string name = testsupport::Utf8(c.file);
        const Bytes fixture = FileBytes(Fixture(c.file));
        if (c.size) {
            EXPECT_EQ(c.size, fixture.size()) << name;
        }

        CProjectSettings loaded;
        // LoadPackageFile and SavePackageFile report 1 for success and 0 for failure, so they are
        // compared with ints, not bools.
        ASSERT_EQ(1, LoadPackageFile(Fixture(c.file), loaded)) << name;
        ExpectSamePackage(c.make(), loaded, name);

        CProjectSettings made = c.make();
        const CString saved = scratch / c.file;
        ASSERT_EQ(1, SavePackageFile(saved, made)) << name;
        // A byte comparison, so any change in field order, padding or text encoding shows here
        // even when the load still succeeds.
        EXPECT_EQ(fixture, FileBytes(saved)) << name << ": the writer's bytes differ from the fixture's";
    }
}

// This fixture holds its name in single-byte form; it is only loaded, because the writer's own
// form is what the cases above pin.
TEST(PackageFile, SingleByteTextFormLoads)
{
    CProjectSettings loaded;
    ASSERT_EQ(1, LoadPackageFile(Fixture(L"ansi-name.tkpj"), loaded));
    ExpectSamePackage(NamedEmpty(L"Ansi name"), loaded, "ansi-name.tkpj");
}

TEST(PackageFile, FailedLoadsLeaveThePackageAsItWas)
{
    // A wrong version, several kinds of damage, a data file in place of a package file and a path
    // with no file: each must return 0.
    const wchar_t* const files[] = {
        L"version-1001.tkpj", L"damaged-first-unit-only.tkpj", L"damaged-odd-size.tkpj",
        L"damaged-flipped.tkpj", L"damaged-padding.tkpj", L"damaged-huge-count.tkpj",
        L"damaged-huge-text.tkpj", L"empty.dat", L"no-such-file.tkpj",
    };
    for (const wchar_t* file : files) {
        // The target starts as a full package, not an empty one, so a loader that filled in some
        // fields before failing would be caught by the comparison that follows.
        CProjectSettings package = OneProjectPackage();
        EXPECT_EQ(0, LoadPackageFile(Fixture(file), package)) << testsupport::Utf8(file);
        ExpectSamePackage(OneProjectPackage(), package, testsupport::Utf8(file));
    }
}

TEST(PackageFile, LongTextsRoundTripAndStayByteIdentical)
{
    ScratchFolder scratch;
    // Lengths just below and at 2048 and 4096 characters, and far above them; the three texts are
    // one and two characters longer than each other, so each field must be read back with its own
    // length.
    for (int length : {2047, 2048, 4095, 10000, 100000}) {
        // U+263A has no single-byte form, so the comment must be stored as wide text to come back
        // equal.
        CProjectSettings package = OneProjectPackage();
        package.m_comment = CString(L'\x263A', length);
        package.m_projects[0].m_files[0].m_sourcePath = CString(L'p', length + 1);
        package.m_projects[0].m_installScript[0].m_controlText = CString(L't', length + 2);
        const CString first = scratch / L"first.tkpj";
        ASSERT_EQ(1, SavePackageFile(first, package)) << length;

        CProjectSettings loaded;
        ASSERT_EQ(1, LoadPackageFile(first, loaded)) << length;
        ExpectSamePackage(package, loaded, std::to_string(length) + " characters");

        const CString second = scratch / L"second.tkpj";
        ASSERT_EQ(1, SavePackageFile(second, loaded)) << length;
        // The second save comes from the loaded copy, so a load and save cycle must give the very
        // same bytes, not just an equal package.
        EXPECT_EQ(FileBytes(first), FileBytes(second)) << length << ": a save and load cycle changed the file";
    }
}

// m_result and m_taken are set before the save, yet the file equals the fixture byte for byte, and
// the load gives an empty result and 0: neither field is written or read.
TEST(PackageFile, ReplayResultAndTakenFlagAreNotStored)
{
    ScratchFolder scratch;
    CProjectSettings package = OneProjectPackage();
    package.m_projects[0].m_installScript[0].m_result = L"timeout 2 sec.";
    package.m_projects[0].m_registry[5].m_taken = 1;
    const CString path = scratch / L"p.tkpj";
    ASSERT_EQ(1, SavePackageFile(path, package));
    EXPECT_EQ(FileBytes(Fixture(L"one-project.tkpj")), FileBytes(path));
    CProjectSettings loaded;
    ASSERT_EQ(1, LoadPackageFile(path, loaded));
    EXPECT_TRUE(loaded.m_projects[0].m_installScript[0].m_result.IsEmpty());
    EXPECT_EQ(0, loaded.m_projects[0].m_registry[5].m_taken);
}

TEST(PackageFile, FailedSaveKeepsTheOldFileAndLeavesNoTemporary)
{
    ScratchFolder scratch;
    const CString path = scratch / L"kept.tkpj";
    CProjectSettings original = OneProjectPackage();
    ASSERT_EQ(1, SavePackageFile(path, original));
    const Bytes before = FileBytes(path);

    // a read-only file cannot be replaced
    ASSERT_TRUE(SetFileAttributesW(path, FILE_ATTRIBUTE_READONLY));
    CProjectSettings other = FiveProjectsPackage();
    // The save must fail against the read-only file; the old bytes and a file count of 1 show that
    // the old file is intact and the written data was removed.
    EXPECT_EQ(0, SavePackageFile(path, other));
    EXPECT_EQ(before, FileBytes(path));
    EXPECT_EQ(1, CountFiles(scratch.Path()));
    ASSERT_TRUE(SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL));

    // a folder in the way, and a folder that does not exist
    ASSERT_TRUE(CreateDirectoryW(scratch / L"folder.tkpj", nullptr));
    // The target is a directory, then a path whose parent folder does not exist; both saves return
    // 0, and the count stays 1 because CountFiles ignores directories.
    EXPECT_EQ(0, SavePackageFile(scratch / L"folder.tkpj", other));
    EXPECT_EQ(0, SavePackageFile(scratch / L"missing\\p.tkpj", other));
    EXPECT_EQ(1, CountFiles(scratch.Path()));

    // and a save that succeeds replaces the file
    EXPECT_EQ(1, SavePackageFile(path, other));
    CProjectSettings loaded;
    ASSERT_EQ(1, LoadPackageFile(path, loaded));
    ExpectSamePackage(FiveProjectsPackage(), loaded, "replaced");
    EXPECT_EQ(1, CountFiles(scratch.Path()));
}

// A write that fails half way (a full disk) and a load that runs out of memory: both report
// false, and the file that was there stays whole.
TEST(PackageFile, FailuresInsideTheArchiveBecomeResults)
{
    ScratchFolder scratch;
    const CString path = scratch / L"kept.tkpj";
    CProjectSettings original = OneProjectPackage();
    ASSERT_EQ(1, SavePackageFile(path, original));
    const Bytes before = FileBytes(path);

    // 5000 ints (20000 bytes) are written before the disk-full exception, so the failure comes
    // after data has already gone into the new file; the result must be false, and neither the old
    // file nor the new one may change the folder.
    const bool stored = StoreEncipheredFile(path, [](CArchive& ar) {
        for (int i = 0; i < 5000; ++i)
            ar << i;
        AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL);
    });
    EXPECT_FALSE(stored);
    EXPECT_EQ(before, FileBytes(path));
    EXPECT_EQ(1, CountFiles(scratch.Path())) << "the temporary file was left behind";

    // A std::bad_alloc is not an MFC exception; both the load and the store must still turn it
    // into false, and the store must not touch the existing file.
    EXPECT_FALSE(LoadEncipheredFile(path, [](CArchive&) -> bool { throw std::bad_alloc(); }));
    EXPECT_FALSE(StoreEncipheredFile(path, [](CArchive&) { throw std::bad_alloc(); }));
    EXPECT_EQ(before, FileBytes(path));
}

} // namespace

// A damaged file's package-files or deployment choice outside the two known ones loads as the
// new package's: kept, it showed as a blank choice in the build dialog, which then saved -1.
TEST(PackageFile, Bug_AStoredChoiceOutOfRangeLoadsAsTheNewPackagesOne)
{
    // Values 0 and 1 come back as stored; every other value, the int extremes included, comes back
    // as 0. The save takes any value, so the check is made only on load.
    ScratchFolder scratch;
    const struct {
        int stored;
        int loaded;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}, {-1, 0}, {5, 0}, {INT_MIN, 0}, {INT_MAX, 0}};
    for (const auto& c : cases) {
        CProjectSettings package = OneProjectPackage();
        package.m_packageFiles = c.stored;
        package.m_deploymentMethod = c.stored;
        const CString path = scratch / L"choice.tkpj";
        // The same value goes into both fields, so one file checks both choices.
        ASSERT_EQ(1, SavePackageFile(path, package)) << c.stored;
        CProjectSettings loaded;
        ASSERT_EQ(1, LoadPackageFile(path, loaded)) << c.stored;
        EXPECT_EQ(c.loaded, loaded.m_packageFiles) << "package files stored as " << c.stored;
        EXPECT_EQ(c.loaded, loaded.m_deploymentMethod) << "deployment stored as " << c.stored;
    }
}

// Ids become parts of paths (a wrapped project's folder under Temp, a shortcut's icon file in the
// package's resources folder): a file whose file entry, project or registry entry id is no plain
// name is refused, whichever record holds it; GUID forms and the empty id of a failed GUID load.
TEST(PackageFile, Bug_AStoredIdThatIsNoPlainNameRefusesTheFile)
{
    ScratchFolder scratch;
    // Picks which record holds the tested id: the first project's first file entry, the project
    // itself, or its sixth registry entry.
    enum Where { fileEntry, project, registryEntry };
    // Each id paired with whether the file must load: device names are refused in any case and
    // with an extension (con.txt), while NULL and COM10 are not device names and load; separators,
    // dot steps, trailing dots or spaces, drive and UNC forms, control characters, wildcards and
    // quotes are refused.
    const struct {
        const wchar_t* id;
        bool loads;
    } ids[] = {
        {L"0123456789ABCDEF0123456789ABCDEF", true},
        {L"{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}", true},
        {L"", false},
        {L"NUL", false},
        {L"con.txt", false},
        {L"Com1", false},
        {L"CONOUT$", false},
        {L"NULL", true},
        {L"COM10", true},
        {L"x\\..\\..\\..\\evil", false},
        {L"..", false},
        {L".", false},
        {L"name.", false},
        {L"name ", false},
        {L"a/b", false},
        {L"C:evil", false},
        {L"\\\\server\\share", false},
        {L"tab\there", false},
        {L"wild*", false},
        {L"quote\"d", false},
    };
    for (Where where : {fileEntry, project, registryEntry}) {
        for (const auto& c : ids) {
            // A 32-character id that passes the save's checks; SaveWithStoredIds is handed the
            // pair that maps it to the id under test, so the file can hold ids SavePackageFile
            // itself refuses (see the next test).
            const CString placeholder = L"PLACEHOLDER000000000000000000000";
            CProjectSettings package = OneProjectPackage();
            CFeature& first = package.m_projects[0];
            if (where == fileEntry)
                first.m_files[0].m_id = placeholder;
            else if (where == project)
                first.m_id = placeholder;
            else
                first.m_registry[5].m_id = placeholder;
            const CString path = scratch / L"ids.tkpj";
            ASSERT_TRUE(SaveWithStoredIds(path, package, {{placeholder, c.id}}));
            // The target starts with a known name, so a refused load is seen to leave it
            // unchanged.
            CProjectSettings loaded = NamedEmpty(L"before");
            // The record kind and the id go into the message, since the 3 kinds and 20 ids share
            // one file name.
            EXPECT_EQ(c.loads ? 1 : 0, LoadPackageFile(path, loaded))
                << "record " << where << ", id " << testsupport::Utf8(c.id);
            if (!c.loads) {
                EXPECT_EQ(loaded.m_productName, L"before") << "a refused file leaves the package as it was";
            }
        }
    }
}

// A record whose id the load would refuse (the empty id of a GUID that could not be made, above
// all) is never saved: the save reports 0 and the file that was there stays byte for byte, so the
// package cannot drop out of the list at the next start. Every record kind that carries an id.
TEST(PackageFile, Bug_ASaveRefusesAnIdTheLoadWouldRefuse)
{
    ScratchFolder scratch;
    const CString path = scratch / L"kept.tkpj";
    // The file that must survive: one project, saved before any refused save is tried.
    CProjectSettings earlier = OneProjectPackage();
    ASSERT_EQ(1, SavePackageFile(path, earlier));
    const Bytes before = FileBytes(path);
    const struct {
        const char* record;
        std::function<void(CFeature&, const CString&)> setId;
    } records[] = {
        {"project", [](CFeature& project, const CString& id) { project.m_id = id; }},
        {"file entry", [](CFeature& project, const CString& id) { project.m_files[0].m_id = id; }},
        {"registry root", [](CFeature& project, const CString& id) { project.m_registry[0].m_id = id; }},
        {"registry value",
         [](CFeature& project, const CString& id) {
             CRegistryEntry value;
             value.m_kind = CRegistryEntry::kindValue;
             value.m_id = id;
             // For the registry value, a new entry of kind kindValue is added instead of changing
             // an existing one, so value entries are checked as well as roots.
             project.m_registry.Add(value);
         }},
    };
    for (const auto& record : records) {
        // One id from each group the load refuses: the empty id, a device name, and a path with a
        // separator.
        for (const wchar_t* id : {L"", L"NUL", L"a\\b"}) {
            SCOPED_TRACE(std::string(record.record) + " id \"" + testsupport::Utf8(id) + "\"");
            // The bad id goes into the second project of a five-project package, so the writer
            // must check every project, not only the first.
            CProjectSettings changed = FiveProjectsPackage();
            record.setId(changed.m_projects[1], id);
            EXPECT_EQ(0, SavePackageFile(path, changed));
            EXPECT_EQ(before, FileBytes(path)) << "the refused save changed the file";
            // 1 means only kept.tkpj: the refused save has left no new file in the folder.
            EXPECT_EQ(1, CountFiles(scratch.Path())) << "the refused save left its new file";
            CProjectSettings loaded;
            ASSERT_EQ(1, LoadPackageFile(path, loaded));
            ExpectSamePackage(OneProjectPackage(), loaded, "after the refused save");
        }
    }
}
