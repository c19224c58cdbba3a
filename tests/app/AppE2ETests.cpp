// The program itself, started from the build folder on a fresh data folder: its title, the single
// instance, the About box and closing.

#include "engine/files/FileVersionInfo.h"
#include "engine/storage/PackageFile.h"
#include "engine/storage/Projects.h"
#include "framework/ResourceHandle.h"

#include "tests/support/AppDriver.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <commctrl.h>
#include <prsht.h>

using namespace testsupport;

namespace {

constexpr UINT kAboutCommand = 57664;

struct ProgramVersions {
    CString product;
    CString file;
};

// The program file's own version strings, read as data through the resource module the reader
// takes them from.
ProgramVersions ProgramVersion(HMODULE& module)
{
    module = ::LoadLibraryExW(AppDriver::ProgramPath(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module)
        return {};
    AfxSetResourceHandle(module);
    const CFileVersionInfo info;
    ProgramVersions versions{info.GetProductVersion(), info.GetFileVersion()};
    AfxSetResourceHandle(nullptr);
    return versions;
}

} // namespace

TEST(Program, StartsWithItsVersionInTheTitleAllowsOneInstanceShowsAboutAndCloses)
{
    ASSERT_TRUE(AppDriver::ResetDataFolder());
    HMODULE module = nullptr;
    const ProgramVersions version = ProgramVersion(module);
    ASSERT_NE(module, nullptr);
    const CString productVersion = version.product;
    const CString fileVersion = version.file;
    ::FreeLibrary(module);
    EXPECT_FALSE(productVersion.IsEmpty());

    AppDriver program;
    ASSERT_TRUE(program.Start());
    HWND main = program.MainWindowPastTheWizard();
    ASSERT_NE(main, nullptr) << "the program showed no window";
    EXPECT_EQ(WindowText(main), (L"Tarnwick Professional " + productVersion).GetString());
    EXPECT_TRUE(FileExists(AppDriver::DataFolder()));

    // a second start ends without a window and leaves the first one as it was
    AppDriver second;
    ASSERT_TRUE(second.Start());
    bool secondShowedWindow = false;
    const ULONGLONG end = ::GetTickCount64() + 60000;
    while (second.IsRunning() && ::GetTickCount64() < end) {
        if (!second.TopLevelWindows().empty())
            secondShowedWindow = true;
        ::Sleep(10);
    }
    EXPECT_FALSE(second.IsRunning()) << "the second instance is still running";
    EXPECT_FALSE(secondShowedWindow);
    EXPECT_TRUE(program.IsRunning());
    EXPECT_TRUE(::IsWindowVisible(main));

    ASSERT_TRUE(program.PostCommand(kAboutCommand));
    HWND about = program.WaitForTopLevel({L"#32770", L"Tarnwick Professional", -1});
    ASSERT_NE(about, nullptr) << "no About box";
    HWND build = FindDescendant(about, {nullptr, nullptr, 1064});
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(WindowText(build), (L"Tarnwick Professional build " + fileVersion).GetString());
    ASSERT_TRUE(AppDriver::PressButton(about, IDOK));
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(about); }, 20000));

    DWORD exitCode = 99;
    ASSERT_TRUE(program.Close());
    EXPECT_TRUE(program.WaitForExit(1000, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

namespace {

CFeature Project(const wchar_t* name, int mode)
{
    CFeature project;
    project.m_name = name;
    project.m_conversionMode = mode;
    return project;
}

HWND ProjectNameBox(HWND main)
{
    return FindDescendant(main, {L"Edit", nullptr, 1068});
}

// A package file and its project saved as the program's data file, after emptying the data folder.
CString SaveOnePackage(const ScratchFolder& scratch, const wchar_t* package, const wchar_t* project)
{
    if (!AppDriver::ResetDataFolder())
        return CString();
    CProjects made;
    if (!CreatePackage(package, scratch.Path(), made))
        return CString();
    CFeature only;
    only.m_name = project;
    only.m_conversionMode = CFeature::modeRepackage;
    made[0].m_projects.Add(only);
    const CString dataFile = AppDriver::DataFolder() + L"\\tarnwick.dat";
    return SaveDataFile(dataFile, made) ? dataFile : CString();
}

// Packages with their projects (name and conversion mode) saved as the program's data file, after
// emptying the data folder.
struct PackageSpec {
    const wchar_t* name;
    std::vector<std::pair<const wchar_t*, int>> projects;
};
bool SavePackages(const ScratchFolder& scratch, std::initializer_list<PackageSpec> packages)
{
    if (!AppDriver::ResetDataFolder())
        return false;
    CProjects made;
    for (const PackageSpec& package : packages) {
        if (!CreatePackage(package.name, scratch.Path(), made))
            return false;
        for (const auto& [project, mode] : package.projects)
            made[made.GetSize() - 1].m_projects.Add(Project(project, mode));
    }
    return SaveDataFile(AppDriver::DataFolder() + L"\\tarnwick.dat", made);
}

// Saves the packages as the program's data file and starts the program on them: its main window,
// or null when a step failed.
HWND StartOnPackages(AppDriver& program, const ScratchFolder& scratch, std::initializer_list<PackageSpec> packages)
{
    if (!SavePackages(scratch, packages) || !program.Start())
        return nullptr;
    return program.WaitForMainWindow();
}

// Renames the project shown in the panel and waits for the tree to follow.
bool RenameShownProject(HWND main, const wchar_t* name)
{
    HWND box = nullptr;
    if (!WaitFor([&] { return (box = ProjectNameBox(main)) != nullptr; }, 20000))
        return false;
    ::SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name));
    HWND tree = WaitForPackagesTree(main);
    return tree && WaitFor([&] { return ReadSelectedTreeItem(tree) == name; }, 20000);
}

} // namespace

TEST(Program, ListsThePackagesRenamesAProjectLiveAndSelectsTheSameNodeAfterARestart)
{
    ScratchFolder scratch;
    ASSERT_TRUE(SavePackages(scratch, {{L"Office", {{L"Repack", CFeature::modeRepackage}}},
                                       {L"Tools", {{L"Script", CFeature::modeGuiScript},
                                                   {L"Other", CFeature::modeGuiScript}}}}));
    const CString dataFile = AppDriver::DataFolder() + L"\\tarnwick.dat";

    AppDriver program;
    ASSERT_TRUE(program.Start());
    HWND main = program.WaitForMainWindow();
    ASSERT_NE(main, nullptr);
    HWND tree = WaitForPackagesTree(main);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(ReadTreeItems(tree),
              (std::vector<std::wstring>{L"Office", L"  Repack", L"    Files", L"    Registry", L"Tools", L"  Script",
                                         L"    Files", L"    Registry", L"    Install Script", L"    Uninstall Script",
                                         L"  Other", L"    Files", L"    Registry", L"    Install Script",
                                         L"    Uninstall Script"}));
    EXPECT_EQ(ReadSelectedTreeItem(tree), L"Repack");

    // select the project "Script" as a user would, by its position: the project panel shows it
    const auto next = [&](HTREEITEM item, UINT code) { return NextTreeItem(tree, item, code); };
    const HTREEITEM tools = next(next(nullptr, TVGN_ROOT), TVGN_NEXT);
    const HTREEITEM script = next(tools, TVGN_CHILD);
    ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(script));
    HWND name = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        name = ProjectNameBox(main);
        return name && WindowText(name) == L"Script";
    }, 20000)) << "the project panel does not show the selected project";

    // the panel covers the whole view, and follows it when the frame is resized
    HWND panel = ::GetParent(name);
    HWND view = ::GetParent(panel);
    const auto coversView = [&] {
        RECT client{};
        ::GetClientRect(view, &client);
        ::MapWindowPoints(view, nullptr, reinterpret_cast<POINT*>(&client), 2);
        RECT shown{};
        ::GetWindowRect(panel, &shown);
        return ::IsWindowVisible(panel) && ::EqualRect(&client, &shown) && client.right > client.left;
    };
    EXPECT_TRUE(WaitFor(coversView, 20000)) << "the panel does not cover the view";
    RECT before{};
    ::GetWindowRect(panel, &before);
    ::SetWindowPos(main, nullptr, 0, 0, 640, 470, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(WaitFor([&] {
        RECT now{};
        ::GetWindowRect(panel, &now);
        return coversView() && (now.right - now.left) != (before.right - before.left);
    }, 20000)) << "the panel did not follow the resized frame";

    // typing the other project's name makes the label unique
    ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Other"));
    EXPECT_TRUE(WaitFor([&] { return ReadSelectedTreeItem(tree) == L"Other(1)"; }, 20000))
        << Utf8(ReadSelectedTreeItem(tree));
    EXPECT_EQ(WindowText(name), L"Other(1)");

    ASSERT_TRUE(program.Close());
    CProjects saved;
    ASSERT_TRUE(LoadDataFile(dataFile, saved));
    ASSERT_EQ(saved.GetSize(), 2);
    EXPECT_EQ(Utf8(saved[1].m_projects[0].m_name.GetString()), "Other(1)");
    CProjectSettings package;
    ASSERT_EQ(LoadPackageFile(saved.m_packagePaths[1], package), 1);
    EXPECT_EQ(Utf8(package.m_projects[0].m_name.GetString()), "Other(1)") << "the package file holds the name";

    AppDriver again;
    ASSERT_TRUE(again.Start());
    HWND main2 = again.WaitForMainWindow();
    ASSERT_NE(main2, nullptr);
    HWND tree2 = FindDescendant(main2, {L"SysTreeView32", nullptr, -1});
    ASSERT_NE(tree2, nullptr);
    EXPECT_EQ(ReadSelectedTreeItem(tree2), L"Other(1)") << "the restart selects the node selected at closing";
    EXPECT_TRUE(again.Close());
}

TEST(Program, Bug_AFailedSaveAtClosingIsReportedAndTheUserMayStay)
{
    ASSERT_TRUE(AppDriver::ResetDataFolder());
    ScratchFolder scratch;
    CProjects made;
    ASSERT_TRUE(CreatePackage(L"Kept", scratch.Path(), made));
    made[0].m_projects.Add(Project(L"Only", CFeature::modeRepackage));
    const CString dataFile = AppDriver::DataFolder() + L"\\tarnwick.dat";
    ASSERT_TRUE(SaveDataFile(dataFile, made));

    AppDriver program;
    ASSERT_TRUE(program.Start());
    HWND main = program.WaitForMainWindow();
    ASSERT_NE(main, nullptr);
    HWND tree = WaitForPackagesTree(main);
    ASSERT_NE(tree, nullptr);
    HWND name = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        name = ProjectNameBox(main);
        return name != nullptr;
    }, 20000));
    ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Renamed"));
    ASSERT_TRUE(WaitFor([&] { return ReadSelectedTreeItem(tree) == L"Renamed"; }, 20000));

    {
        // another program holds the data file without sharing while the user closes
        UniqueKernelHandle lock(::CreateFileW(dataFile, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_NE(lock.Get(), INVALID_HANDLE_VALUE);
        ::PostMessageW(main, WM_CLOSE, 0, 0);
        HWND box = program.WaitForMessageBox(L"Tarnwick Professional");
        ASSERT_NE(box, nullptr) << "the failed save was not reported";
        EXPECT_NE(MessageBoxText(box).find(L"could not be saved"), std::wstring::npos) << Utf8(MessageBoxText(box));
        ASSERT_TRUE(AppDriver::PressButton(box, IDNO));
        EXPECT_TRUE(WaitFor([&] { return !::IsWindow(box); }, 20000));
        EXPECT_TRUE(program.IsRunning()) << "No keeps the program open with the edits";
        EXPECT_TRUE(::IsWindowVisible(main));
    }

    ASSERT_TRUE(program.Close());
    CProjects saved;
    ASSERT_TRUE(LoadDataFile(dataFile, saved));
    ASSERT_EQ(saved.GetSize(), 1);
    EXPECT_EQ(Utf8(saved[0].m_projects[0].m_name.GetString()), "Renamed") << "the second close saved the edit";
}

// Another program or the taskbar may post WM_CLOSE to the main window while one of the program's
// modal windows or menus is up. A modal window keeps the program (the close is refused and the
// window stays); a menu ends, and the close is taken after it, as a normal close.
TEST(Program, Bug_ACloseFromElsewhereWaitsForTheModalWindowOrMenuThatIsUp)
{
    ScratchFolder scratch;
    AppDriver program;
    HWND main = StartOnPackages(program, scratch, {{L"Office", {{L"Repack", CFeature::modeRepackage}}}});
    ASSERT_NE(main, nullptr);
    const auto answers = [&] {
        DWORD_PTR result = 0;
        return ::SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &result) != 0;
    };

    // the About box: the close is refused while it is up
    ASSERT_TRUE(program.PostCommand(kAboutCommand));
    HWND about = program.WaitForTopLevel({L"#32770", L"Tarnwick Professional", -1});
    ASSERT_NE(about, nullptr) << "no About box";
    HWND ok = FindDescendant(about, {nullptr, nullptr, IDOK});
    ASSERT_NE(ok, nullptr);
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    // Both windows belong to one thread, whose posted messages come in order: once the button
    // shows pushed, the close has been handled.
    ::PostMessageW(ok, BM_SETSTATE, TRUE, 0);
    bool pushed = false;
    WaitFor([&] {
        DWORD_PTR state = 0;
        pushed = ::SendMessageTimeoutW(ok, BM_GETSTATE, 0, 0, SMTO_ABORTIFHUNG, 5000, &state) && (state & BST_PUSHED);
        return pushed || !::IsWindow(ok);
    }, 20000);
    EXPECT_TRUE(pushed) << "the About box went with the close";
    ASSERT_TRUE(program.IsRunning()) << "the program ended (or crashed) on the close";
    EXPECT_TRUE(::IsWindowVisible(main));
    EXPECT_TRUE(::IsWindowVisible(about)) << "the About box is still up";
    EXPECT_TRUE(answers()) << "the program does not answer";
    ::PostMessageW(ok, BM_SETSTATE, FALSE, 0);
    ASSERT_TRUE(AppDriver::PressButton(about, IDOK));
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(about); }, 20000));
    EXPECT_TRUE(answers());
    EXPECT_TRUE(::IsWindowVisible(main)) << "a refused close is not taken later";

    // the packages tree's context menu (opened as the menu key does): it ends, and the close
    // follows once its loop has returned
    HWND tree = WaitForPackagesTree(main);
    ASSERT_NE(tree, nullptr);
    ::PostMessageW(tree, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree), MAKELPARAM(-1, -1));
    HWND menu = program.WaitForTopLevel({L"XTPPopupBar", nullptr, -1});
    ASSERT_NE(menu, nullptr) << "no context menu";
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    DWORD exitCode = 99;
    EXPECT_TRUE(program.WaitForExit(60000, &exitCode)) << "the close was not taken after the menu";
    EXPECT_EQ(exitCode, 0u);
}

TEST(Program, Bug_ADamagedDataFileIsKeptAsBadAndTheProgramStartsOnAnEmptyList)
{
    ASSERT_TRUE(AppDriver::ResetDataFolder());
    const CString dataFile = AppDriver::DataFolder() + L"\\tarnwick.dat";
    std::vector<uint8_t> damaged;
    ASSERT_TRUE(ReadAllBytes(FixturePath(L"storage\\damaged-plain.dat"), damaged));
    ASSERT_TRUE(WriteAllBytes(dataFile, damaged));

    AppDriver program;
    ASSERT_TRUE(program.Start());
    HWND main = program.MainWindowPastTheWizard();
    ASSERT_NE(main, nullptr) << "the program did not start on a damaged data file";
    std::vector<uint8_t> kept;
    ASSERT_TRUE(ReadAllBytes(dataFile + L".bad", kept)) << "the damaged file was not kept";
    EXPECT_EQ(kept, damaged);
    HWND tree = WaitForPackagesTree(main);
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(ReadTreeItems(tree).empty());

    ASSERT_TRUE(program.Close());
    CProjects saved;
    ASSERT_TRUE(LoadDataFile(dataFile, saved)) << "closing left a data file that does not load";
    EXPECT_EQ(saved.GetSize(), 0);
}

TEST(Program, Bug_ADataFileLockedByAnotherProgramAtClosingIsReportedAndYesClosesLeavingItWhole)
{
    ScratchFolder scratch;
    const CString dataFile = SaveOnePackage(scratch, L"Kept", L"Only");
    ASSERT_FALSE(dataFile.IsEmpty());
    AppDriver program;
    ASSERT_TRUE(program.Start());
    HWND main = program.WaitForMainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(RenameShownProject(main, L"Renamed"));

    // the test setup program holds the data file open, sharing nothing, until it ends
    const CString command = L"\"" + ModuleFolder() + L"\\setupprog.exe\" \"/lock:" + dataFile + L"\" \"/result:" +
                            (scratch / L"result.txt") + L"\"";
    std::wstring line(command.GetString());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(testsupport::CreateProcessForTest(nullptr, line.data(), FALSE, 0, nullptr, &startup, &info));
    UniqueKernelHandle locker(info.hProcess);
    ::CloseHandle(info.hThread);
    const auto locked = [&] {
        HANDLE probe = ::CreateFileW(dataFile, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
        if (probe == INVALID_HANDLE_VALUE)
            return ::GetLastError() == ERROR_SHARING_VIOLATION;
        ::CloseHandle(probe);
        return false;
    };
    ASSERT_TRUE(WaitFor(locked, 60000)) << "the setup program did not lock the data file";

    ::PostMessageW(main, WM_CLOSE, 0, 0);
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        box = program.WaitForMessageBox(L"Tarnwick Professional", 100);
        return box && ::GetDlgItem(box, IDYES);
    }, 60000)) << "the failed save was not put to the user";
    EXPECT_NE(MessageBoxText(box).find(L"could not be saved"), std::wstring::npos) << Utf8(MessageBoxText(box));
    ASSERT_TRUE(AppDriver::PressButton(box, IDYES));
    DWORD exitCode = 99;
    EXPECT_TRUE(program.WaitForExit(60000, &exitCode)) << "Yes closes the program";
    EXPECT_EQ(exitCode, 0u);

    ::TerminateProcess(locker.Get(), 0);
    ASSERT_EQ(::WaitForSingleObject(locker.Get(), 60000), WAIT_OBJECT_0);
    CProjects saved;
    ASSERT_TRUE(LoadDataFile(dataFile, saved)) << "the data file was damaged by the failed save";
    ASSERT_EQ(saved.GetSize(), 1);
    // the package files are written before the list, so the package file (not locked) is whole
    CProjectSettings package;
    ASSERT_EQ(LoadPackageFile(saved.m_packagePaths[0], package), 1);
    EXPECT_EQ(package.m_projects.GetSize(), 1);
}

// A package opened from a folder named like it (as the folders of new packages are named) that
// holds another file of the user: Yes on deleting it, in a later run, takes the package file only.
TEST(Program, Bug_YesOnAPackageOpenedFromAFolderHoldingAnotherFileLeavesThatFile)
{
    ScratchFolder scratch;
    const CString dataFile = SaveOnePackage(scratch, L"Office", L"Repack");
    ASSERT_FALSE(dataFile.IsEmpty());
    ScratchFolder elsewhere;
    CProjects other;
    ASSERT_TRUE(CreatePackage(L"Shared", elsewhere.Path(), other));
    const CString packageFile = elsewhere / L"Shared\\Shared.tkpj";
    const CString neighbour = elsewhere / L"Shared\\notes.txt";
    ASSERT_TRUE(WriteAllBytes(neighbour, {'k', 'e', 'e', 'p'}));

    {
        AppDriver program;
        ASSERT_TRUE(program.Start());
        HWND main = program.WaitForMainWindow();
        ASSERT_NE(main, nullptr);
        HWND tree = WaitForPackagesTree(main);
        ASSERT_NE(tree, nullptr);
        ASSERT_TRUE(program.PostCommand(32775));
        HWND dialog = program.WaitForTopLevel({L"#32770", nullptr, -1}, 120000);
        ASSERT_NE(dialog, nullptr) << "Open showed no file dialog";
        ASSERT_TRUE(AppDriver::ChooseFileInOpenDialog(dialog, packageFile));
        ASSERT_TRUE(WaitFor([&] { return ReadSelectedTreeItem(tree) == L"Shared"; }, 60000))
            << "the opened package is not selected";
        EXPECT_EQ(ReadTreeItems(tree),
                  (std::vector<std::wstring>{L"Office", L"  Repack", L"    Files", L"    Registry", L"Shared"}))
            << "its node goes last";
        ASSERT_TRUE(program.Close());
    }
    CProjects listed;
    ASSERT_TRUE(LoadDataFile(dataFile, listed));
    ASSERT_EQ(listed.GetSize(), 2) << "the opened package is remembered for the next run";

    AppDriver again;
    ASSERT_TRUE(again.Start());
    HWND main = again.WaitForMainWindow();
    ASSERT_NE(main, nullptr);
    HWND tree = WaitForPackagesTree(main);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(ReadSelectedTreeItem(tree), L"Shared");
    ASSERT_TRUE(again.PostCommand(32780));
    HWND box = again.WaitForMessageBox(L"Tarnwick Professional");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(MessageBoxText(box).find(L"Click YES to permanently delete files."), std::wstring::npos);
    ASSERT_TRUE(AppDriver::PressButton(box, IDYES));
    EXPECT_TRUE(WaitFor([&] { return !FileExists(packageFile); }, 60000)) << "Yes takes the package file";
    EXPECT_TRUE(FileExists(neighbour)) << "but never the other file beside it";
    EXPECT_TRUE(WaitFor([&] { return ReadTreeItems(tree).size() == 4; }, 20000));
    ASSERT_TRUE(again.Close());
    CProjects left;
    ASSERT_TRUE(LoadDataFile(dataFile, left));
    EXPECT_EQ(left.GetSize(), 1);
}

TEST(Program, EnterAndEscInAPanelNeitherEndNorHideIt)
{
    ScratchFolder scratch;
    ASSERT_FALSE(SaveOnePackage(scratch, L"Office", L"Only").IsEmpty());
    AppDriver program;
    ASSERT_TRUE(program.Start());
    HWND main = program.WaitForMainWindow();
    ASSERT_NE(main, nullptr);
    HWND name = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (name = ProjectNameBox(main)) != nullptr; }, 20000));
    HWND panel = ::GetParent(name);
    HWND tree = WaitForPackagesTree(main);
    ASSERT_NE(tree, nullptr);

    // Putting the caret into the box is only the set-up here: a click that went astray (the
    // program still settling its first layout, the foreground taken back for a moment) is made
    // again rather than failing the test.
    bool focused = false;
    for (int attempt = 0; attempt < 3 && !focused; ++attempt) {
        ASSERT_TRUE(BringToForeground(main));
        ASSERT_TRUE(ClickCentre(name));
        focused = WaitFor([&] { return FocusOfThread(main) == name; }, 5000);
    }
    ASSERT_TRUE(focused) << "the name box has no focus";
    ASSERT_TRUE(PressKeys({VK_RETURN}));
    ASSERT_TRUE(PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(PressKeys({VK_END}));
    ASSERT_TRUE(TypeText(L"Z"));
    // the typed letter arrives after both keys, so they have been handled when it shows
    EXPECT_TRUE(WaitFor([&] { return WindowText(name) == L"OnlyZ"; }, 20000)) << Utf8(WindowText(name));
    EXPECT_TRUE(::IsWindowVisible(panel)) << "the panel was hidden";
    EXPECT_TRUE(::IsWindow(panel));
    EXPECT_TRUE(WaitFor([&] { return ReadSelectedTreeItem(tree) == L"OnlyZ"; }, 20000));
    EXPECT_TRUE(program.IsRunning());
    ASSERT_TRUE(program.Close());
}

namespace {

// The program's main window, shown or hidden: the top-level window that holds the packages tree.
// On a first start it exists, hidden, while the wizard runs, and the driver finds only windows
// that are shown.
HWND MainWindowOf(DWORD processId)
{
    struct Search {
        DWORD processId;
        HWND found;
    } search{processId, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            wchar_t className[64] = {};
            ::GetClassNameW(window, className, static_cast<int>(std::size(className)));
            if (owner != s->processId || std::wcscmp(className, L"#32770") == 0)
                return TRUE;
            bool holdsTree = false;
            ::EnumChildWindows(
                window,
                [](HWND child, LPARAM found) -> BOOL {
                    wchar_t name[64] = {};
                    ::GetClassNameW(child, name, static_cast<int>(std::size(name)));
                    *reinterpret_cast<bool*>(found) = std::wcscmp(name, WC_TREEVIEWW) == 0;
                    return !*reinterpret_cast<bool*>(found);
                },
                reinterpret_cast<LPARAM>(&holdsTree));
            if (!holdsTree)
                return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace

TEST(Program, Bug_TheHiddenMainWindowCarriesTheProgramsTitleWhileAFirstStartsWizardRuns)
{
    ASSERT_TRUE(AppDriver::ResetDataFolder());
    HMODULE module = nullptr;
    const ProgramVersions version = ProgramVersion(module);
    ASSERT_NE(module, nullptr);
    const std::wstring expected = (L"Tarnwick Professional " + version.product).GetString();
    ::FreeLibrary(module);

    AppDriver program;
    ASSERT_TRUE(program.Start());
    HWND wizard = program.WaitForTopLevel({L"#32770", nullptr, -1}, 120000);
    ASSERT_NE(wizard, nullptr) << "a first start shows no wizard";
    HWND frame = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (frame = MainWindowOf(program.ProcessId())) != nullptr; }, 20000))
        << "no main window behind the wizard";
    EXPECT_FALSE(::IsWindowVisible(frame)) << "the main window shows before the wizard ends";

    // both ways another program reads a caption: the text the system keeps for the window, and
    // the window's own answer to WM_GETTEXT
    wchar_t kept[256] = {};
    ::GetWindowTextW(frame, kept, static_cast<int>(std::size(kept)));
    EXPECT_EQ(Utf8(kept), Utf8(expected));
    EXPECT_EQ(Utf8(WindowText(frame)), Utf8(expected));

    HWND main = program.MainWindowPastTheWizard();
    ASSERT_EQ(main, frame);
    EXPECT_EQ(Utf8(WindowText(main)), Utf8(expected));
    ASSERT_TRUE(program.Close());
}

namespace {

std::string DescribeRect(const RECT& rect)
{
    return "(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " + std::to_string(rect.right) +
           ", " + std::to_string(rect.bottom) + ")";
}

} // namespace

// On a first start the output pane is auto-hidden until a build writes to it; View > Output
// slides it out, so a new user can find the pane before the first build.
TEST(Program, ViewOutputShowsTheOutputListAfterAFirstStart)
{
    constexpr UINT kViewOutputCommand = 32781;

    ASSERT_TRUE(AppDriver::ResetDataFolder());
    AppDriver program;
    ASSERT_TRUE(program.Start());
    HWND main = program.MainWindowPastTheWizard();
    ASSERT_NE(main, nullptr) << "the program showed no window";

    // the output pane starts auto-hidden: the command slides it out, list and all
    ASSERT_TRUE(program.PostCommand(kViewOutputCommand));
    HWND list = nullptr;
    RECT client{};
    RECT shown{};
    const auto inClientArea = [&] {
        if (!list && !(list = FindOutputList(main)))
            return false;
        ::GetClientRect(main, &client);
        ::MapWindowPoints(main, nullptr, reinterpret_cast<POINT*>(&client), 2);
        ::GetWindowRect(list, &shown);
        RECT common{};
        return ::IsWindowVisible(list) && shown.bottom > shown.top && shown.right > shown.left &&
               ::IntersectRect(&common, &client, &shown) && ::EqualRect(&common, &shown);
    };
    EXPECT_TRUE(WaitFor(inClientArea, 20000))
        << "the output list is at " << DescribeRect(shown) << ", the frame's client area at " << DescribeRect(client);
    ASSERT_TRUE(program.Close());
}

namespace {

// Pixels inside a group box (below its caption, within its etched frame) that are not the dialog
// background, leaving out the visible controls of the box's panel; -1 when the screen cannot be
// read.
int ForeignPixelsInGroupBox(HWND box, COLORREF background)
{
    HWND panel = ::GetParent(box);
    RECT outer{};
    ::GetWindowRect(box, &outer);
    // the caption's line: a text line of the dialog font, about 8 dialog units
    const int caption = ::MulDiv(8, HIWORD(::GetDialogBaseUnits()), 8);
    const RECT inside = {outer.left + 3, outer.top + caption + 2, outer.right - 3, outer.bottom - 3};
    if (inside.right <= inside.left || inside.bottom <= inside.top)
        return -1;
    std::vector<RECT> controls;
    for (HWND child = ::GetWindow(panel, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (child == box || !::IsWindowVisible(child))
            continue;
        RECT rect{};
        ::GetWindowRect(child, &rect);
        ::InflateRect(&rect, 1, 1);
        controls.push_back(rect);
    }
    const RgbImage image = CaptureScreen(inside);
    if (image.width == 0)
        return -1;
    int foreign = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const POINT at = {inside.left + x, inside.top + y};
            const bool onControl =
                std::any_of(controls.begin(), controls.end(), [&](const RECT& c) { return ::PtInRect(&c, at); });
            if (!onControl && image.At(x, y) != background)
                ++foreign;
        }
    }
    return foreign;
}

} // namespace

// Going from a panel of white trees and lists to a settings panel, the settings panel's group
// boxes must show the dialog background, not what the panel before left on the screen.
TEST(Program, ASettingsPanelsGroupBoxesShowNothingOfThePanelShownBefore)
{
    ScratchFolder scratch;
    ASSERT_TRUE(SavePackages(scratch, {{L"Office", {{L"Repack", CFeature::modeRepackage}}},
                                       {L"Tools", {{L"Script", CFeature::modeGuiScript}}}}));

    AppDriver program;
    ASSERT_TRUE(program.Start());
    HWND main = program.WaitForMainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(BringToForeground(main));
    HWND tree = WaitForPackagesTree(main);
    ASSERT_NE(tree, nullptr);
    const auto next = [&](HTREEITEM item, UINT code) { return NextTreeItem(tree, item, code); };
    // a node is chosen as a user does, with a click on its label
    const auto select = [&](HTREEITEM item) { return ClickTreeItem(tree, item); };
    const HTREEITEM office = next(nullptr, TVGN_ROOT);
    const HTREEITEM repack = next(office, TVGN_CHILD);
    const HTREEITEM registry = next(next(repack, TVGN_CHILD), TVGN_NEXT);
    const HTREEITEM tools = next(office, TVGN_NEXT);
    const HTREEITEM script = next(tools, TVGN_CHILD);
    const HTREEITEM installScript = next(next(next(script, TVGN_CHILD), TVGN_NEXT), TVGN_NEXT);
    ASSERT_TRUE(registry && installScript);

    const COLORREF background = ::GetSysColor(COLOR_3DFACE);
    struct Switch {
        const char* name;
        HTREEITEM from;
        const wchar_t* fromLabel;
        HTREEITEM to;
        const wchar_t* toLabel;
        std::vector<int> boxes;
    };
    const Switch switches[] = {
        {"registry, then the project", registry, L"Registry", repack, L"Repack", {1079, 1099}},
        {"install script, then the package", installScript, L"Install Script", tools, L"Tools", {1011, 1013, 1017}},
    };
    // A click the tree never took and a panel the program did not show fail apart: each waits on
    // the tree's own selection first.
    const auto selectedBy = [&](HTREEITEM item, const wchar_t* label) {
        return select(item) && WaitFor([&] { return ReadSelectedTreeItem(tree) == label; }, 20000);
    };
    // the view that hosts the panels: the frame's first pane, beside the tree's docking pane
    HWND view = FindDescendant(main, {nullptr, nullptr, 0xE900});
    ASSERT_NE(view, nullptr);
    const auto mostlyWindowColour = [&] {
        RECT area{};
        ::GetClientRect(view, &area);
        ::MapWindowPoints(view, nullptr, reinterpret_cast<POINT*>(&area), 2);
        const RgbImage image = CaptureScreen(area);
        const RECT whole = {0, 0, image.width, image.height};
        return image.width > 0 &&
               CountColour(image, whole, ::GetSysColor(COLOR_WINDOW)) > image.width * image.height / 2;
    };
    for (const Switch& step : switches) {
        SCOPED_TRACE(step.name);
        // the panel before fills most of the view with its white trees and lists
        ASSERT_TRUE(selectedBy(step.from, step.fromLabel))
            << "the tree did not select " << Utf8(step.fromLabel) << " but '" << Utf8(ReadSelectedTreeItem(tree)) << "'";
        ASSERT_TRUE(WaitFor(mostlyWindowColour, 20000)) << "the panel before did not show";

        ASSERT_TRUE(selectedBy(step.to, step.toLabel))
            << "the tree did not select " << Utf8(step.toLabel) << " but '" << Utf8(ReadSelectedTreeItem(tree)) << "'";
        for (int id : step.boxes) {
            HWND box = nullptr;
            ASSERT_TRUE(WaitFor([&] { return (box = FindDescendant(main, {L"Button", nullptr, id})) && ::IsWindowVisible(box); },
                                20000))
                << "group box " << id << " did not show, with " << Utf8(step.toLabel) << " selected";
            int foreign = 0;
            EXPECT_TRUE(WaitFor([&] { return (foreign = ForeignPixelsInGroupBox(box, background)) == 0; }, 10000))
                << "group box " << id << ": " << foreign << " pixels inside are not the dialog background";
        }
    }
    ASSERT_TRUE(program.Close());
}

// The install-script panel chosen at the last exit comes back at start-up, shown before the frame
// has its size: its buttons and header must be drawn then, not only after something covers and
// uncovers them.
TEST(Program, ThePanelShownAtStartUpDrawsAllItsControls)
{
    ScratchFolder scratch;
    {
        AppDriver program;
        HWND main = StartOnPackages(program, scratch, {{L"Tools", {{L"Script", CFeature::modeGuiScript}}}});
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(BringToForeground(main));
        HWND tree = WaitForPackagesTree(main);
        ASSERT_NE(tree, nullptr);
        const auto next = [&](HTREEITEM item, UINT code) { return NextTreeItem(tree, item, code); };
        const HTREEITEM script = next(next(nullptr, TVGN_ROOT), TVGN_CHILD);
        const HTREEITEM installScript = next(next(next(script, TVGN_CHILD), TVGN_NEXT), TVGN_NEXT);
        ASSERT_TRUE(ClickTreeItem(tree, installScript));
        ASSERT_TRUE(WaitFor([&] { return ReadSelectedTreeItem(tree) == L"Install Script"; }, 20000));
        ASSERT_TRUE(program.Close());
    }

    AppDriver program;
    ASSERT_TRUE(program.Start());
    HWND main = program.WaitForMainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(BringToForeground(main));
    const COLORREF background = ::GetSysColor(COLOR_3DFACE);
    // each control shows something of its own: a frame, a caption, an image
    const auto drawn = [&](HWND control) {
        RECT rect{};
        ::GetWindowRect(control, &rect);
        const RgbImage image = CaptureScreen(rect);
        const RECT whole = {0, 0, image.width, image.height};
        return image.width > 0 && CountColour(image, whole, background) < image.width * image.height;
    };
    for (int id : {1008, 1007, 1032}) {
        HWND control = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (control = FindDescendant(main, {nullptr, nullptr, id})) != nullptr; }, 20000))
            << "no control " << id;
        EXPECT_TRUE(WaitFor([&] { return drawn(control); }, 10000)) << "control " << id << " shows only the background";
    }
    ASSERT_TRUE(program.Close());
}
