// Defaults, copies and look-ups of the package records.

#include "engine/model/ProjectSettings.h"

#include "tests/engine/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

using modeltest::Bytes;

TEST(RecordDefaults, NewPackage)
{
    const CProjectSettings package;
    EXPECT_EQ(CString(L"New package"), package.m_productName);
    EXPECT_EQ(CString(L"1.0.0"), package.m_productVersion);
    EXPECT_EQ(38, package.m_productCode.GetLength()) << testsupport::Utf8(package.m_productCode.View());
    EXPECT_EQ(CString(L"Company Name"), package.m_companyName);
    EXPECT_EQ(CString(L"New package.msi"), package.m_outputFileName);
    EXPECT_TRUE(package.m_outputFolder.IsEmpty());
    // The four boolean-like flags are summed so one expectation covers them; each is expected to
    // start at zero.
    EXPECT_EQ(0, package.m_perUser + package.m_noRegistration + package.m_hidden + package.m_debugMode);
    EXPECT_EQ(CProjectSettings::filesInCabinet, package.m_packageFiles);
    EXPECT_EQ(CProjectSettings::deploySetupPackage, package.m_deploymentMethod);
    EXPECT_EQ(0, package.m_projects.GetSize());
    // Each byte of the reserved block must read zero, so that it can never carry leftover data.
    for (BYTE b : package.m_reserved)
        EXPECT_EQ(0, b);
    // The temporary package gets its own code, so two defaults never share a product code.
    EXPECT_NE(package.m_productCode, CProjectSettings().m_productCode);
}

TEST(RecordDefaults, NewProjectAndEntries)
{
    const CFeature project;
    // A new project's id is a 38-character text that opens with a brace, as the next line checks.
    // The file and registry ids below are 32 characters long and have no such check.
    EXPECT_EQ(38, project.m_id.GetLength()) << testsupport::Utf8(project.m_id.View());
    EXPECT_EQ(L'{', project.m_id[0]);
    EXPECT_EQ(CFeature::modeGuiScript, project.m_conversionMode);
    EXPECT_EQ(0, project.m_files.GetSize() + project.m_customActions.GetSize() + project.m_installScript.GetSize() +
                     project.m_uninstallScript.GetSize());

    const CFileEntry file;
    EXPECT_EQ(32, file.m_id.GetLength()) << testsupport::Utf8(file.m_id.View());
    EXPECT_EQ(CFileEntry::kindNone, file.m_kind);
    EXPECT_EQ(512, file.m_attributes);
    // The summed integers each start at zero. The attribute value above is the one non-zero
    // default a new file entry has.
    EXPECT_EQ(0, file.m_componentAttributes + file.m_fileSize + file.m_iconIndex + file.m_reservedInt);

    const CRegistryEntry value;
    EXPECT_EQ(32, value.m_id.GetLength()) << testsupport::Utf8(value.m_id.View());
    EXPECT_EQ(0, value.m_keyOptions + value.m_valueType + value.m_taken);

    const CMsgAction step;
    EXPECT_EQ(CMsgAction::kindClick, step.m_kind);
    EXPECT_EQ(1, step.m_delay);
    // A new script step is a click with a delay of 1. Every other number in it, including the
    // point and the window rectangle below, starts at zero.
    EXPECT_EQ(0, step.m_continueOnFailure + step.m_controlType + step.m_controlId + step.m_point.x + step.m_point.y);
    EXPECT_EQ(0, step.m_windowRect.left + step.m_windowRect.top + step.m_windowRect.right + step.m_windowRect.bottom);
}

TEST(RecordDefaults, CustomActionIntegersStartAtZero)
{
    // Heap memory left dirty by an earlier record must not show through a new one.
    alignas(CCustomAction) unsigned char storage[sizeof(CCustomAction)];
    // Every byte is first filled with a non-zero pattern. Any integer member the constructor
    // leaves unset would then read non-zero rather than zero by chance.
    std::memset(storage, 0xCD, sizeof(storage));
    CCustomAction* action = new (storage) CCustomAction; // default-initialised, as a record made by new is
    // Placement new without parentheses does no zero-initialisation. A zero here can only come
    // from the class's own constructor or member initialisers.
    EXPECT_EQ(0, action->m_firstInt);
    EXPECT_EQ(0, action->m_secondInt);
    // The object was built in stack storage by placement new, so its lifetime is ended by an
    // explicit destructor call and not by delete.
    action->~CCustomAction();
}

TEST(RecordDefaults, NewRegistryListHoldsTheFiveRoots)
{
    const CRegistryEntries roots;
    // A new registry list is never empty. It starts with five root records, which later tests see
    // as indices 0 to 4.
    ASSERT_EQ(5, roots.GetSize());
    const wchar_t* expected[] = {L"HKEY_CLASSES_ROOT\\", L"HKEY_CURRENT_USER\\", L"HKEY_LOCAL_MACHINE\\",
                                 L"HKEY_USERS\\", L"Per User/Machine Hive\\"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(CString(expected[i]), roots[i].m_keyPath);
        EXPECT_EQ(CRegistryEntry::kindRoot, roots[i].m_kind);
        // Every root record carries the same id, so they are copies of a single prototype record
        // and not five separately made ones.
        EXPECT_EQ(roots[0].m_id, roots[i].m_id) << "the roots are copies of one prototype";
    }
    EXPECT_EQ(32, roots[0].m_id.GetLength());
    // Key look-ups only see keys: the root records never answer, under any spelling.
    for (const wchar_t* path : {L"HKEY_CLASSES_ROOT\\", L"HKEY_CLASSES_ROOT", L"hkey_users\\"})
        EXPECT_EQ(nullptr, roots.FindKey(path)) << testsupport::Utf8(path);
}

TEST(RecordCopies, CopiesAreDeepAndSelfAssignmentKeepsTheRecord)
{
    // The package is nested three levels deep: a package holds a project, and the project holds a
    // file and a script step. Changing the copy at each level shows whether that level was copied
    // or shared.
    CProjectSettings package;
    CFeature project;
    project.m_name = L"One";
    CFileEntry file;
    file.m_path = L"ProgramFilesFolder\\a.txt";
    project.m_files.Add(file);
    CMsgAction step;
    step.m_result = L"Passed";
    project.m_installScript.Add(step);
    package.m_projects.Add(project);

    // The copy is changed at two levels after it is made. The original must keep its own path and
    // name, which shows the lists were copied element by element.
    CProjectSettings copy(package);
    copy.m_projects[0].m_files[0].m_path = L"changed";
    copy.m_projects[0].m_name = L"Two";
    EXPECT_EQ(CString(L"ProgramFilesFolder\\a.txt"), package.m_projects[0].m_files[0].m_path);
    EXPECT_EQ(CString(L"One"), package.m_projects[0].m_name);
    // Copying keeps the product code; a copy does not get a new one the way a default-constructed
    // package does.
    EXPECT_EQ(package.m_productCode, copy.m_productCode);
    EXPECT_EQ(CString(L"Passed"), copy.m_projects[0].m_installScript[0].m_result) << "a copy keeps the result";

    CProjectSettings assigned;
    assigned = copy;
    EXPECT_EQ(CString(L"Two"), assigned.m_projects[0].m_name);
    EXPECT_EQ(copy.m_productCode, assigned.m_productCode);

    // Assigning the package to itself through a reference must keep its one project and that
    // project's changed file path, so nothing is lost in self-assignment.
    CProjectSettings& self = assigned;
    assigned = self;
    ASSERT_EQ(1, assigned.m_projects.GetSize());
    EXPECT_EQ(CString(L"changed"), assigned.m_projects[0].m_files[0].m_path);

    CRegistryEntry value;
    // The taken flag is set by hand so the copy constructor can be seen to carry it.
    value.m_taken = 1;
    CRegistryEntry copiedValue(value);
    EXPECT_EQ(1, copiedValue.m_taken) << "the taken flag travels with copies";
    EXPECT_EQ(value.m_id, copiedValue.m_id);
}

// The one rule for the projects whose setup program the custom-action library runs: the builder
// numbers its install actions by it and the library's export n finds wrapped project n by it.
TEST(WrappedProjects, NotRepackagedAndWithASetupProgramPath)
{
    // Each case gives a conversion mode and a setup program path. A project counts as wrapped only
    // when it is not repackaged and its path is not blank once spaces and tabs are trimmed.
    const struct {
        const char* name;
        int mode;
        const wchar_t* installerPath;
        bool wrapped;
    } cases[] = {
        {"GUI script with a program", CFeature::modeGuiScript, L"Temp\\setup.exe", true},
        {"command line with a program", CFeature::modeCommandLine, L"Temp\\setup.exe", true},
        {"program path padded with blanks", CFeature::modeCommandLine, L"  Temp\\setup.exe\t", true},
        {"repackaged, even with a program", CFeature::modeRepackage, L"Temp\\setup.exe", false},
        {"GUI script without a program", CFeature::modeGuiScript, L"", false},
        {"GUI script whose program path is blanks", CFeature::modeGuiScript, L" \t ", false},
    };
    // The six cases are kept in order, so the wrapped ones land at indices 0, 1 and 2 and the
    // unwrapped ones at 3, 4 and 5.
    CFeatures projects;
    for (const auto& c : cases) {
        CFeature project;
        project.m_name = c.name;
        project.m_conversionMode = c.mode;
        project.m_installerPath = c.installerPath;
        EXPECT_EQ(c.wrapped, IsWrappedProject(project)) << c.name;
        projects.Add(project);
    }
    EXPECT_EQ(3, CountWrappedProjects(projects));
    // FindWrappedProject turns a wrapped-project number into a list index. Numbers 0 to 2 map to
    // indices 0 to 2 here. Number 3 is past the last wrapped project and -1 is negative, so both
    // return -1.
    EXPECT_EQ(0, FindWrappedProject(projects, 0));
    EXPECT_EQ(1, FindWrappedProject(projects, 1));
    EXPECT_EQ(2, FindWrappedProject(projects, 2));
    EXPECT_EQ(-1, FindWrappedProject(projects, 3));
    EXPECT_EQ(-1, FindWrappedProject(projects, -1));
    EXPECT_EQ(0, CountWrappedProjects(CFeatures()));

    // Numbers count wrapped projects only: one after an unwrapped project keeps number 0.
    CFeatures mixed;
    // The order is repackaged, then without a program, then wrapped. Wrapped number 0 is therefore
    // found at list index 2, and number 1 does not exist.
    mixed.Add(projects[3]);
    mixed.Add(projects[4]);
    mixed.Add(projects[1]);
    EXPECT_EQ(2, FindWrappedProject(mixed, 0));
    EXPECT_EQ(-1, FindWrappedProject(mixed, 1));
}

// The editor's "last shown" texts of a project's two trees live in its lists: copies of the
// project (the build thread builds from one) carry them, the package file never does.
TEST(LastShownTexts, TravelWithCopiesButNeverIntoTheFile)
{
    // One file is added so the stored form has list content. That lets the bytes taken before the
    // texts are set act as the reference for the later comparison.
    CFeature project;
    project.m_files.Add(CFileEntry());
    const Bytes plainBytes = modeltest::Store(project);

    project.m_files.m_lastShownFolder = L"ProgramFilesFolder\\App\\";
    project.m_registry.m_lastShownKeyPath = L"HKEY_CURRENT_USER\\Software\\Vendor\\";
    // Setting both last-shown texts must leave the stored bytes unchanged. Only the earlier bytes
    // are kept, so any difference means a text was written.
    EXPECT_EQ(plainBytes, modeltest::Store(project)) << "a last-shown text reached the stored form";

    // Both texts must survive the copy constructor of a single project and the assignment of a
    // whole package. These are the two ways a copy of a project gets made.
    CFeature copied(project);
    EXPECT_EQ(CString(L"ProgramFilesFolder\\App\\"), copied.m_files.m_lastShownFolder);
    EXPECT_EQ(CString(L"HKEY_CURRENT_USER\\Software\\Vendor\\"), copied.m_registry.m_lastShownKeyPath);
    CProjectSettings package;
    package.m_projects.Add(project);
    CProjectSettings assigned;
    assigned = package;
    EXPECT_EQ(CString(L"ProgramFilesFolder\\App\\"), assigned.m_projects[0].m_files.m_lastShownFolder);
    EXPECT_EQ(CString(L"HKEY_CURRENT_USER\\Software\\Vendor\\"),
              assigned.m_projects[0].m_registry.m_lastShownKeyPath);
    // A copy is a copy: changing it leaves the original as it was.
    copied.m_files.m_lastShownFolder = L"AppDataFolder\\";
    // The copy's folder text was changed just above, and the original project must still hold its
    // own text.
    EXPECT_EQ(CString(L"ProgramFilesFolder\\App\\"), project.m_files.m_lastShownFolder);
    CFileEntries& files = project.m_files;
    // Casting to const makes the list copy-assign from itself. The text must be unchanged
    // afterwards.
    files = std::as_const(files);
    EXPECT_EQ(CString(L"ProgramFilesFolder\\App\\"), project.m_files.m_lastShownFolder) << "self-assignment";

    // New lists start empty; lists loaded from a file hold no editor state, even when loaded
    // into lists that had some.
    EXPECT_TRUE(CFileEntries().m_lastShownFolder.IsEmpty());
    EXPECT_TRUE(CRegistryEntries().m_lastShownKeyPath.IsEmpty());
    // The project to load into starts as a copy that already holds both texts. Loading the plain
    // bytes must clear them and not merely leave them alone.
    CFeature loaded(project);
    ASSERT_NO_THROW(modeltest::Load(loaded, plainBytes));
    EXPECT_TRUE(loaded.m_files.m_lastShownFolder.IsEmpty());
    EXPECT_TRUE(loaded.m_registry.m_lastShownKeyPath.IsEmpty());
    // The one file in the stored bytes comes back, so the load did run while it cleared the editor
    // state.
    EXPECT_EQ(1, loaded.m_files.GetSize());
}

TEST(MakeUniqueName, TriesNameThenCountersExactly)
{
    // Each case lists the names already in use, the proposed name and the name MakeUniqueName must
    // return.
    struct Case { std::vector<const wchar_t*> existing; const wchar_t* proposed; const wchar_t* expected; };
    // The rules shown by the cases are these. A free name comes back unchanged. Names are compared
    // case-sensitively. The lowest free counter from 1 up is taken, in whatever order the names
    // come. Only a name exactly like "A(1)" holds a counter. An empty name works like any other,
    // so "" and "(1)" being taken give "(2)".
    const Case cases[] = {
        {{}, L"Setup", L"Setup"},
        {{L"Setup", L"Setup(1)"}, L"Setup", L"Setup(2)"},
        {{L"Setup", L"Setup(1)"}, L"setup", L"setup"},
        {{L"Setup", L"Setup(2)"}, L"Setup", L"Setup(1)"},
        {{L"Setup(1)"}, L"Setup", L"Setup"},
        {{L"", L"(1)"}, L"", L"(2)"},
        {{L"A", L"A(1)", L"A(2)", L"A(3)", L"A(4)", L"A(5)", L"A(6)", L"A(7)", L"A(8)", L"A(9)"}, L"A", L"A(10)"},
        {{L"A(3)", L"A(1)", L"A", L"A(2)"}, L"A", L"A(4)"},
        // only what "%s(%d)" writes holds a counter
        {{L"A", L"A(01)", L"A(-1)", L"A( 1)", L"A(1)x", L"A(1", L"a(1)"}, L"A", L"A(1)"},
        {{L"A", L"A(2147483647)", L"A(99999999999)"}, L"A", L"A(1)"},
        {{L"A(1)", L"A(1)(1)"}, L"A(1)", L"A(1)(2)"},
    };
    for (const Case& c : cases) {
        CFeatures projects;
        for (const wchar_t* name : c.existing) {
            CFeature project;
            project.m_name = name;
            projects.Add(project);
        }
        // The message gives the proposed name and how many names were in use, so a failing case
        // can be told apart from the others.
        EXPECT_EQ(CString(c.expected), projects.MakeUniqueName(c.proposed))
            << "proposed " << testsupport::Utf8(c.proposed) << " among " << c.existing.size() << " projects";
    }
}

// Builds a file list in argument order from path and source pairs, so files[i] is the i-th pair.
CFileEntries FileTree(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> pathsAndSources)
{
    CFileEntries files;
    for (const auto& [path, source] : pathsAndSources) {
        CFileEntry entry;
        entry.m_path = path;
        entry.m_sourcePath = source;
        files.Add(entry);
    }
    return files;
}

// Collects the paths in list order so that the survivors of a removal can be compared as one
// vector.
std::vector<CString> Paths(const CFileEntries& files)
{
    std::vector<CString> paths;
    for (const CFileEntry& entry : files)
        paths.push_back(entry.m_path);
    return paths;
}

TEST(FileEntries, FindsByPathAndSourceIgnoringCase)
{
    CFileEntries files = FileTree({
        {L"ProgramFilesFolder\\App\\", L""},
        {L"ProgramFilesFolder\\App\\app.exe", L"C:\\Src\\App.exe"},
        {L"ProgramFilesFolder\\App\\APP.EXE", L"C:\\Other\\app.exe"},
    });
    // Paths are compared case-insensitively and as whole texts. The mixed-case query matches
    // entries 1 and 2 and returns entry 1, the first. A path without its closing backslash does
    // not find the folder entry.
    EXPECT_EQ(&files[1], files.FindByPath(L"programfilesfolder\\app\\App.Exe")) << "the first of two matches";
    EXPECT_EQ(nullptr, files.FindByPath(L"ProgramFilesFolder\\App"));
    EXPECT_EQ(&files[1], files.FindBySourcePath(L"c:\\src\\app.exe"));
    EXPECT_EQ(CString(L"ProgramFilesFolder\\App\\app.exe"), files.GetPathBySourcePath(L"C:\\SRC\\APP.EXE"));
    EXPECT_TRUE(files.GetPathBySourcePath(L"C:\\none.exe").IsEmpty());
    // an empty source path finds the first entry without one
    EXPECT_EQ(&files[0], files.FindBySourcePath(L""));
}

TEST(FileEntries, SourcePathsComeFromTheBaseFolderTheCallerGives)
{
    // The first entry has a stored source path. The second has none, so its source has to be built
    // from a base folder the caller supplies.
    CFileEntries files = FileTree({
        {L"ProgramFilesFolder\\App\\stored.dll", L"D:\\build\\stored.dll"},
        {L"ProgramFilesFolder\\App\\copied.dll", L""},
    });
    const CString packageFolder = L"C:\\Packages\\Demo";
    // Same base: the list and the entry agree.
    EXPECT_EQ(CString(L"C:\\Packages\\Demo\\ProgramFilesFolder\\App\\copied.dll"),
              files.GetSourcePathOf(L"ProgramFilesFolder\\App\\copied.dll", packageFolder));
    EXPECT_EQ(files.GetSourcePathOf(L"ProgramFilesFolder\\App\\copied.dll", packageFolder),
              files[1].GetSourcePath(packageFolder));
    // Another output folder: only the entries without a stored source move.
    EXPECT_EQ(CString(L"E:\\Out\\ProgramFilesFolder\\App\\copied.dll"),
              files.GetSourcePathOf(L"ProgramFilesFolder\\App\\copied.dll", L"E:\\Out"));
    // A stored source is returned as it is, whatever base is given. The path look-up itself
    // ignores case.
    EXPECT_EQ(CString(L"D:\\build\\stored.dll"), files.GetSourcePathOf(L"programfilesfolder\\app\\STORED.dll", L"E:\\Out"));
    EXPECT_EQ(CString(L"D:\\build\\stored.dll"), files[0].GetSourcePath(packageFolder));
    // A path that no entry holds gives an empty text rather than a path built from the base.
    EXPECT_TRUE(files.GetSourcePathOf(L"ProgramFilesFolder\\App\\missing.dll", packageFolder).IsEmpty());
}

TEST(FileEntries, FindPathSuffixTakesThePathWhoseFirstOccurrenceOfTheTextEndsIt)
{
    CFileEntries files = FileTree({
        {L"ProgramFilesFolder\\Tools\\app.exe.config", L""},
        {L"ProgramFilesFolder\\svc.exe.d\\svc.exe", L""},
        {L"ProgramFilesFolder\\App\\App.exe", L""},
        {L"ProgramFilesFolder\\Bin\\app.exe", L""},
        {L"ProgramFilesFolder\\Other\\svc.exe", L""},
    });
    // Matching ignores case, and a path is taken only when the first occurrence of the text in it
    // ends the path. Entry 2 ends with "App\App.exe", and entry 0 is skipped because its "app.exe"
    // is followed by ".config".
    EXPECT_EQ(&files[2], files.FindPathSuffix(L"APP\\app.EXE"));
    EXPECT_EQ(&files[2], files.FindPathSuffix(L"app.exe")) << "the config file holds the text, but not at its end";
    EXPECT_EQ(&files[3], files.FindPathSuffix(L"Bin\\app.exe"));
    // the text appears earlier in the first path too: its first occurrence does not end it
    EXPECT_EQ(&files[4], files.FindPathSuffix(L"SVC.exe"));
    // In entry 1 the text "d\svc.exe" first appears at the very end, so that entry is taken. For
    // "SVC.exe" the same path was skipped, because that text first appears inside the folder name
    // "svc.exe.d".
    EXPECT_EQ(&files[1], files.FindPathSuffix(L"d\\SVC.exe"));
    EXPECT_EQ(nullptr, files.FindPathSuffix(L"")) << "an empty text ends only an empty path";
    EXPECT_EQ(nullptr, files.FindPathSuffix(L"setup.exe"));
    // A text longer than every path cannot end any of them, so the result is null.
    EXPECT_EQ(nullptr, files.FindPathSuffix(L"x\\ProgramFilesFolder\\App\\App.exe")) << "longer than every path";
}

// A plain prefix test, as the callers rely on: they give a folder's path with its closing
// backslash, which keeps the removal to the folder; without it a neighbour that begins alike goes
// too.
TEST(FileEntries, RemoveUnderPathRemovesEveryPathThatBeginsWithThePath)
{
    // Each case gives the prefix to remove and the paths expected to survive, in their original
    // order.
    struct Case { const wchar_t* path; std::vector<CString> survivors; };
    // The tests ignore case. "ProgramFilesFolder\App\" removes the lowercase x.dll and Sub\z.dll,
    // but the shorter "ProgramFilesFolder\App" and Apple stay. Without the backslash, App, x.dll,
    // Sub and Apple all go. "Temp\setup.exe\" is longer than every path and removes nothing.
    const Case cases[] = {
        {L"ProgramFilesFolder\\App\\", {L"ProgramFilesFolder\\App", L"ProgramFilesFolder\\Apple\\y.dll",
                                         L"ProgramFilesFolder\\Other", L"Temp\\", L"Temp\\setup.exe"}},
        {L"ProgramFilesFolder\\App", {L"ProgramFilesFolder\\Other", L"Temp\\", L"Temp\\setup.exe"}},
        {L"temp\\", {L"ProgramFilesFolder\\App", L"programfilesfolder\\app\\x.dll", L"ProgramFilesFolder\\App\\Sub\\z.dll",
                     L"ProgramFilesFolder\\Apple\\y.dll", L"ProgramFilesFolder\\Other"}},
        {L"Temp\\setup.exe\\", {L"ProgramFilesFolder\\App", L"programfilesfolder\\app\\x.dll",
                                 L"ProgramFilesFolder\\App\\Sub\\z.dll", L"ProgramFilesFolder\\Apple\\y.dll",
                                 L"ProgramFilesFolder\\Other", L"Temp\\", L"Temp\\setup.exe"}},
    };
    for (const Case& c : cases) {
        CFileEntries files = FileTree({
            {L"ProgramFilesFolder\\App", L""},
            {L"programfilesfolder\\app\\x.dll", L""},
            {L"ProgramFilesFolder\\App\\Sub\\z.dll", L""},
            {L"ProgramFilesFolder\\Apple\\y.dll", L""},
            {L"ProgramFilesFolder\\Other", L""},
            {L"Temp\\", L""},
            {L"Temp\\setup.exe", L""},
        });
        files.RemoveUnderPath(c.path);
        EXPECT_EQ(c.survivors, Paths(files)) << "removing under \"" << testsupport::Utf8(c.path) << "\"";
    }
}

// Builds a registry record of the given kind. The value name defaults to empty, and an empty name
// is what the default value uses.
CRegistryEntry Record(int kind, const wchar_t* keyPath, const wchar_t* valueName = L"")
{
    CRegistryEntry entry;
    entry.m_kind = kind;
    entry.m_keyPath = keyPath;
    entry.m_valueName = valueName;
    return entry;
}

TEST(RegistryEntries, FindsKeysAndValuesIgnoringCase)
{
    CRegistryEntries registry;
    registry.Add(Record(CRegistryEntry::kindValue, L"HKEY_CURRENT_USER\\Software\\App", L"Path"));
    registry.Add(Record(CRegistryEntry::kindKey, L"HKEY_CURRENT_USER\\Software\\App"));
    registry.Add(Record(CRegistryEntry::kindValue, L"HKEY_CURRENT_USER\\Software\\App", L""));

    // The five roots come first, so the added records sit at 5, 6 and 7. FindKey skips the value
    // at 5, which has the same key path, and returns the key at 6.
    EXPECT_EQ(&registry[6], registry.FindKey(L"hkey_current_user\\SOFTWARE\\app")) << "values are not keys";
    EXPECT_EQ(&registry[5], registry.FindValue(L"HKEY_CURRENT_USER\\software\\App", L"PATH"));
    // An empty name finds the value record at 7, not the key record at 6, which also has an empty
    // value name.
    EXPECT_EQ(&registry[7], registry.FindValue(L"HKEY_CURRENT_USER\\Software\\App", L"")) << "the default value";
    // A value is found only when both the key path and the name match, ignoring case. A wrong name
    // or the parent key's path both give null.
    EXPECT_EQ(nullptr, registry.FindValue(L"HKEY_CURRENT_USER\\Software\\App", L"Missing"));
    EXPECT_EQ(nullptr, registry.FindValue(L"HKEY_CURRENT_USER\\Software", L"Path"));
}

TEST(RegistryEntries, RemoveValueTakesEveryMatchingValueOnly)
{
    CRegistryEntries registry;
    registry.Add(Record(CRegistryEntry::kindValue, L"HKEY_CURRENT_USER\\Software\\App", L"Path"));
    registry.Add(Record(CRegistryEntry::kindValue, L"hkey_current_user\\software\\app", L"path"));
    registry.Add(Record(CRegistryEntry::kindKey, L"HKEY_CURRENT_USER\\Software\\App", L"Path"));
    registry.Add(Record(CRegistryEntry::kindValue, L"HKEY_CURRENT_USER\\Software\\App", L"Other"));

    // Both Path values go, because the second differs only in case. The key record named Path
    // stays, as does the Other value, so 5 roots plus 4 records minus 2 leaves 7.
    EXPECT_TRUE(registry.RemoveValue(L"HKEY_CURRENT_USER\\Software\\App", L"Path"));
    ASSERT_EQ(7, registry.GetSize());
    EXPECT_EQ(CRegistryEntry::kindKey, registry[5].m_kind);
    EXPECT_EQ(CString(L"Other"), registry[6].m_valueName);
    // Nothing matches any more, so a second removal returns false, which marks that nothing was
    // taken.
    EXPECT_FALSE(registry.RemoveValue(L"HKEY_CURRENT_USER\\Software\\App", L"Path"));
}

// A plain prefix test over key paths, which end with their backslash as the editor and the
// monitor store them: the given key's path takes the key and the keys below it, not a neighbour
// whose name begins alike.
TEST(RegistryEntries, RemoveKeyTreeRemovesEveryRecordWhoseKeyPathBeginsWithThePath)
{
    // Each case gives the key path to remove, whether RemoveKeyTree should report a removal, and
    // the key paths expected to survive.
    struct Case { const wchar_t* keyPath; bool removed; std::vector<CString> survivors; };
    const CString roots[] = {L"HKEY_CLASSES_ROOT\\", L"HKEY_CURRENT_USER\\", L"HKEY_LOCAL_MACHINE\\", L"HKEY_USERS\\",
                             L"Per User/Machine Hive\\"};
    // The five roots always open a new list and survive every case. The helper puts them in front
    // of each expected survivor list.
    const auto withRoots = [&](std::vector<CString> rest) {
        std::vector<CString> all(std::begin(roots), std::end(roots));
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    };
    const Case cases[] = {
        {L"hkey_local_machine\\software\\app\\", true,
         withRoots({L"HKEY_LOCAL_MACHINE\\Software\\Apple\\", L"HKEY_LOCAL_MACHINE\\Software\\"})},
        {L"HKEY_LOCAL_MACHINE\\Software\\App\\Sub\\", true,
         withRoots({L"HKEY_LOCAL_MACHINE\\Software\\App\\", L"HKEY_LOCAL_MACHINE\\Software\\App\\",
                    L"HKEY_LOCAL_MACHINE\\Software\\Apple\\", L"HKEY_LOCAL_MACHINE\\Software\\"})},
        {L"HKEY_LOCAL_MACHINE\\Software\\Ap", true, withRoots({L"HKEY_LOCAL_MACHINE\\Software\\"})},
        {L"HKEY_LOCAL_MACHINE\\Software\\Other\\", false,
         withRoots({L"HKEY_LOCAL_MACHINE\\Software\\App\\", L"HKEY_LOCAL_MACHINE\\Software\\App\\",
                    L"HKEY_LOCAL_MACHINE\\Software\\App\\Sub\\", L"HKEY_LOCAL_MACHINE\\Software\\Apple\\",
                    L"HKEY_LOCAL_MACHINE\\Software\\"})},
    };
    for (const Case& c : cases) {
        CRegistryEntries registry;
        registry.Add(Record(CRegistryEntry::kindKey, L"HKEY_LOCAL_MACHINE\\Software\\App\\"));
        registry.Add(Record(CRegistryEntry::kindValue, L"HKEY_LOCAL_MACHINE\\Software\\App\\", L"v"));
        registry.Add(Record(CRegistryEntry::kindKey, L"HKEY_LOCAL_MACHINE\\Software\\App\\Sub\\"));
        registry.Add(Record(CRegistryEntry::kindKey, L"HKEY_LOCAL_MACHINE\\Software\\Apple\\"));
        registry.Add(Record(CRegistryEntry::kindKey, L"HKEY_LOCAL_MACHINE\\Software\\"));

        EXPECT_EQ(c.removed, registry.RemoveKeyTree(c.keyPath)) << testsupport::Utf8(c.keyPath);
        std::vector<CString> survivors;
        for (const CRegistryEntry& entry : registry)
            survivors.push_back(entry.m_keyPath);
        EXPECT_EQ(c.survivors, survivors) << "removing the tree of \"" << testsupport::Utf8(c.keyPath) << "\"";
    }
}

} // namespace
