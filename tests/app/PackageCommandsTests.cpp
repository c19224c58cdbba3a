// Opening and removing packages and projects as the packages tree asks for them: every
// failure comes with a message, a file listed already is refused without one, and a refused
// change leaves the list whole.

#include "app/PackageCommands.h"

#include "engine/storage/PackageFile.h"

#include "tests/engine/storage/StorageFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace testsupport;

TEST(PackageCommands, OpeningAPackageFileSaysWhyItFailedAndRefusesAListedOneSilently)
{
    ScratchFolder scratch;
    const CString good = scratch / L"Good.tkpj";
    ASSERT_TRUE(::CopyFileW(FixturePath(L"storage\\one-project.tkpj"), good, FALSE));
    const CString damaged = scratch / L"Damaged.tkpj";
    ASSERT_TRUE(::CopyFileW(FixturePath(L"storage\\damaged-flipped.tkpj"), damaged, FALSE));

    CProjects projects;
    CString message;
    EXPECT_EQ(OpenPackageAt(good, projects, &message), OpenResult::opened);
    EXPECT_TRUE(message.IsEmpty());
    ASSERT_EQ(projects.GetSize(), 1);

    struct Row {
        const char* name;
        CString path;
        OpenResult result;
        const wchar_t* says;    // null: no message
    };
    const Row rows[] = {
        {"already listed", good, OpenResult::listed, nullptr},
        {"already listed, spelled otherwise", scratch.Path() + L"\\.\\GOOD.tkpj", OpenResult::listed, nullptr},
        {"damaged", damaged, OpenResult::failed, L"could not be opened"},
        {"missing", scratch / L"Missing.tkpj", OpenResult::failed, L"could not be opened"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        message.Empty();
        EXPECT_EQ(OpenPackageAt(row.path, projects, &message), row.result);
        if (row.says) {
            EXPECT_NE(message.Find(row.says), -1) << Utf8(message.GetString());
        } else {
            EXPECT_TRUE(message.IsEmpty()) << Utf8(message.GetString());
        }
        EXPECT_EQ(projects.GetSize(), 1);
        EXPECT_EQ(projects.m_packagePaths.GetSize(), 1);
    }

    // a list at the tree's limit takes no more
    projects.SetSize(256);
    projects.m_packagePaths.SetSize(256);
    const CString another = scratch / L"Another.tkpj";
    ASSERT_TRUE(::CopyFileW(FixturePath(L"storage\\empty.tkpj"), another, FALSE));
    message.Empty();
    EXPECT_EQ(OpenPackageAt(another, projects, &message), OpenResult::failed);
    EXPECT_NE(message.Find(L"256"), -1) << Utf8(message.GetString());
    EXPECT_EQ(projects.GetSize(), 256);
}

// A project's id names its folder under the Windows folder's Temp and the registry key that keeps
// its uninstall command; an entry's id names a shortcut's icon file. A package file whose ids name
// no folder of their own is refused when opened, with the message of any unreadable file. (An id
// "NUL" opened and built "successfully" into a package whose every install failed; an empty one
// kept its uninstall command on the key of all projects.)
TEST(PackageCommands, Bug_APackageFileWhoseIdsNameNoFolderOfTheirOwnIsRefused)
{
    ScratchFolder scratch;
    struct Row {
        const wchar_t* projectId;
        const wchar_t* entryId;
        bool opens;
    } const rows[] = {
        {L"{0A0A0A0A-1111-2222-3333-444444444444}", L"0123456789ABCDEF0123456789ABCDEF", true},
        {L"NUL", L"0123456789ABCDEF0123456789ABCDEF", false},
        {L"", L"0123456789ABCDEF0123456789ABCDEF", false},
        {L"{0A0A0A0A-1111-2222-3333-444444444444}", L"AUX", false},
    };
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(Utf8(row.projectId) + " / " + Utf8(row.entryId));
        CProjectSettings package;
        package.m_productName = L"Ids";
        CFeature project;
        project.m_id = L"PROJECTPLACEHOLDER";
        CFileEntry file;
        file.m_id = L"ENTRYPLACEHOLDER";
        file.m_kind = CFileEntry::kindFile;
        file.m_path = L"ProgramFilesFolder\\App\\a.exe";
        project.m_files.Add(file);
        package.m_projects.Add(project);
        CString path;
        path.Format(L"%s\\ids%d.tkpj", scratch.Path().GetString(), index++);
        // the program's own save refuses such ids: the file is made as an older program would
        ASSERT_TRUE(storagefixtures::SaveWithStoredIds(
            path, package, {{L"PROJECTPLACEHOLDER", row.projectId}, {L"ENTRYPLACEHOLDER", row.entryId}}));

        CProjects projects;
        CString message;
        EXPECT_EQ(OpenPackageAt(path, projects, &message), row.opens ? OpenResult::opened : OpenResult::failed);
        EXPECT_EQ(projects.GetSize(), row.opens ? 1 : 0);
        if (!row.opens) {
            EXPECT_NE(message.Find(L"could not be opened"), -1) << Utf8(message.GetString());
        }
    }
}

TEST(PackageCommands, RemovingKeepsPackagesAndPathsTogetherAndRefusesIndexesOutsideTheList)
{
    CProjects projects;
    for (const wchar_t* name : {L"A", L"B", L"C"}) {
        CProjectSettings package;
        package.m_productName = name;
        for (const wchar_t* project : {L"one", L"two", L"three"}) {
            CFeature feature;
            feature.m_name = project;
            package.m_projects.Add(feature);
        }
        projects.Add(package);
        projects.m_packagePaths.Add(CString(L"C:\\") + name + L".tkpj");
    }
    EXPECT_TRUE(RemoveProjectAt(projects, 0, 1));   // project 2 of 3
    ASSERT_EQ(projects[0].m_projects.GetSize(), 2);
    EXPECT_EQ(projects[0].m_projects[1].m_name, L"three");
    EXPECT_FALSE(RemoveProjectAt(projects, 0, 2));
    EXPECT_FALSE(RemoveProjectAt(projects, 3, 0));

    EXPECT_TRUE(RemovePackageAt(projects, 1));
    ASSERT_EQ(projects.GetSize(), 2);
    EXPECT_EQ(projects[1].m_productName, L"C");
    EXPECT_EQ(projects.m_packagePaths[1], L"C:\\C.tkpj");
    EXPECT_FALSE(RemovePackageAt(projects, 2));
    EXPECT_FALSE(RemovePackageAt(projects, -1));
    EXPECT_EQ(projects.m_packagePaths.GetSize(), 2);
}
