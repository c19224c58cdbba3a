// The road of one build through the program's own windows: a first start opens the new-project
// wizard, which takes a copy of the test setup program through the real file dialog; the build
// dialog builds the package; Windows Installer installs it (the custom-action library runs the
// setup program with the typed switches) and removes it again.

#include "engine/model/Feature.h"
#include "engine/storage/PackageFile.h"
#include "engine/storage/Projects.h"

#include "tests/customaction/VeltTestSupport.h"
#include "tests/support/AppDriver.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <msi.h>
#include <msiquery.h>
#include <prsht.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

constexpr UINT kBuildCommand = 32784;
constexpr wchar_t kWizardPageCaption[] = L"Tarnwick - New Project";
constexpr wchar_t kMessageCaption[] = L"Tarnwick Professional";
// The uninstaller hands its work to a copy of itself and ends; the copy finishes a moment later.
constexpr DWORD kUninstallerCopyTimeoutMs = 30000;

CString Quoted(const CString& text)
{
    return L"\"" + text + L"\"";
}






// The rows of the package's CustomAction table: "Action|Source|Target".
std::vector<std::string> CustomActionRows(const CString& package)
{
    std::vector<std::string> rows;
    MSIHANDLE database = 0;
    if (::MsiOpenDatabaseW(package, MSIDBOPEN_READONLY, &database) != ERROR_SUCCESS)
        return rows;
    MSIHANDLE view = 0;
    if (::MsiDatabaseOpenViewW(database, L"SELECT `Action`, `Source`, `Target` FROM `CustomAction`", &view) ==
            ERROR_SUCCESS &&
        ::MsiViewExecute(view, 0) == ERROR_SUCCESS) {
        MSIHANDLE record = 0;
        while (::MsiViewFetch(view, &record) == ERROR_SUCCESS) {
            std::string row;
            for (UINT field = 1; field <= 3; ++field) {
                wchar_t text[512] = L"";
                DWORD size = 512;
                ::MsiRecordGetStringW(record, field, text, &size);
                row += (field > 1 ? "|" : "") + Utf8(text);
            }
            rows.push_back(row);
            ::MsiCloseHandle(record);
        }
    }
    if (view)
        ::MsiCloseHandle(view);
    ::MsiCloseHandle(database);
    return rows;
}

// "msiinfo export <package> CustomAction" run on the Linux side through the shell (Wine starts
// Unix programs given by their path); false when msitools or Wine's path conversion is missing,
// with the exported text otherwise.
bool MsiinfoCustomActions(const CString& package, const CString& outputFile, std::string& text)
{
    using UnixName = char*(CDECL*)(const wchar_t*);
    const auto toUnix = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix || !FileExists(L"Z:\\usr\\bin\\msiinfo"))
        return false;
    const auto unixPath = [&](const CString& path) {
        std::string converted;
        if (char* name = toUnix(path)) {
            converted = name;
            ::HeapFree(::GetProcessHeap(), 0, name);
        }
        return converted;
    };
    // The process handle of a Unix program may be signalled before the program is done (under
    // load, the export was once read with its header lines only): the text goes to a file beside
    // it first and takes the output's name only when whole.
    const std::string output = unixPath(outputFile);
    const std::string script = "msiinfo export '" + unixPath(package) + "' CustomAction > '" + output +
                               ".part' 2>&1; mv '" + output + ".part' '" + output + "'";
    std::wstring line = L"Z:\\bin\\sh -c \"" + std::wstring(script.begin(), script.end()) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!testsupport::CreateProcessForTest(nullptr, line.data(), FALSE, 0, nullptr, &startup, &process))
        return false;
    ::WaitForSingleObject(process.hProcess, 60000);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    std::vector<uint8_t> bytes;
    WaitFor([&] { return ReadAllBytes(outputFile, bytes) && !bytes.empty(); }, 60000);
    text.assign(bytes.begin(), bytes.end());
    return true;
}

CFileEntry Entry(const CString& path, int kind, const CString& source = CString())
{
    CFileEntry entry;
    entry.m_path = path;
    entry.m_kind = kind;
    entry.m_sourcePath = source;
    if (kind == CFileEntry::kindFile) {
        EXPECT_EQ(entry.ReadFileAttributes(), 0u) << Utf8(source.View());
    }
    return entry;
}

// The names of everything directly in a folder, sorted.
std::vector<std::string> NamesIn(const CString& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    const HANDLE find = ::FindFirstFileW(folder + L"\\*", &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (wcscmp(data.cFileName, L".") != 0 && wcscmp(data.cFileName, L"..") != 0)
            names.push_back(Utf8(data.cFileName));
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

// Selects the first item of another process's tree labelled text (depth first); false when none.
bool SelectTreeItemLabelled(HWND tree, const std::wstring& text, HTREEITEM first)
{
    for (HTREEITEM item = first; item; item = NextTreeItem(tree, item, TVGN_NEXT)) {
        ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        if (ReadSelectedTreeItem(tree) == text)
            return true;
        if (SelectTreeItemLabelled(tree, text, NextTreeItem(tree, item, TVGN_CHILD)))
            return true;
    }
    return false;
}

// Chooses a setup program through the install-script panel's browse button: the picker's folder
// labelled folder, then the file's row, then OK. Returns what the panel's path then shows.
std::wstring BrowseSetupProgram(HWND main, const AppDriver& program, const wchar_t* folder, const wchar_t* file)
{
    constexpr int kSetupPath = 1069, kBrowse = 1024, kPickerList = 1000;
    if (!Click(FindDescendant(main, {nullptr, nullptr, kBrowse})))
        return L"no browse button";
    HWND picker = program.WaitForTopLevel({L"#32770", L"Files", -1});
    if (!picker)
        return L"no picker";
    HWND tree = FindDescendant(picker, {L"SysTreeView32", nullptr, -1});
    HWND list = WaitForControl(picker, kPickerList);
    if (!tree || !list || !SelectTreeItemLabelled(tree, folder, NextTreeItem(tree, nullptr, TVGN_ROOT)))
        return L"the picker has no folder " + std::wstring(folder);
    std::vector<std::wstring> rows;
    if (!WaitFor([&] { return (rows = ReadListViewColumn(list, 0)).size() == 1 && rows[0] == file; }, 20000))
        return L"the folder does not list " + std::wstring(file) + L" alone";
    // the click is waited for: a posted OK would overtake its input
    if (!BringToForeground(picker) || !ClickListViewRow(list, 0) ||
        !WaitFor([&] { return ::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == 0; },
                 20000) ||
        !AppDriver::PressButton(picker, IDOK) || !WaitFor([&] { return !::IsWindow(picker); }, 20000))
        return L"the row could not be chosen";
    std::wstring shown;
    WaitFor([&] { return (shown = WindowText(FindDescendant(main, {nullptr, nullptr, kSetupPath}))).find(file) !=
                         std::wstring::npos; }, 20000);
    return shown;
}

} // namespace

TEST(WizardBuildRoad, FirstStartWizardBuildsInstallsAndRemovesTheSetupProgram)
{
    ASSERT_TRUE(AppDriver::ResetDataFolder());
    ScratchFolder scratch;
    const CString setup = scratch / L"mysetup.exe";
    ASSERT_TRUE(::CopyFileW(ModuleFolder() + L"\\setupprog.exe", setup, FALSE));
    const CString app = scratch / L"Road App";
    const CString resultFile = scratch / L"installed.txt";
    const CString uninstallFile = scratch / L"removed.txt";
    const CString installArguments = L"/silent /install:" + Quoted(app) + L" /result:" + Quoted(resultFile);
    const CString uninstallArguments = L"/uninstall:" + Quoted(app) + L" /silent /result:" + Quoted(uninstallFile);
    const CString output = scratch / L"out";
    ASSERT_TRUE(::CreateDirectoryW(output, nullptr));

    AppDriver program;
    ASSERT_TRUE(program.Start());
    // an empty list: the wizard comes before the main window
    HWND sheet = program.WaitForTopLevel({L"#32770", kWizardPageCaption, -1}, 60000);
    ASSERT_NE(sheet, nullptr) << "the first start showed no wizard";
    EXPECT_TRUE(program.TopLevelWindows().size() == 1) << "the main window showed before the wizard ended";

    // the start page: browse to the setup program through the file dialog
    HWND browse = WaitForControl(sheet, 1024);
    ASSERT_NE(browse, nullptr);
    ASSERT_TRUE(program.BrowseForFile(sheet, browse, setup));
    HWND name = Control(sheet, 1068);
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(WaitFor([&] { return WindowText(name) == L"mysetup"; }, 30000))
        << "proposed name: " << Utf8(WindowText(name));
    EXPECT_EQ(WindowText(Control(sheet, 1069)), setup.GetString());

    // the mode page: the command line
    ASSERT_TRUE(PressWizardButton(sheet, PSBTN_NEXT));
    HWND commandLine = WaitForControl(sheet, 1089);
    ASSERT_NE(commandLine, nullptr) << "the mode page did not come";
    EXPECT_TRUE(::IsWindowEnabled(Control(sheet, 1088))) << "the wizard has its monitor page";
    ASSERT_TRUE(Click(commandLine));
    ASSERT_TRUE(WaitFor([&] { return ::SendMessageW(commandLine, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 20000));

    // the parameters page
    ASSERT_TRUE(PressWizardButton(sheet, PSBTN_NEXT));
    HWND install = WaitForControl(sheet, 1002);
    ASSERT_NE(install, nullptr) << "the parameters page did not come";
    ASSERT_TRUE(SetText(install, installArguments));
    ASSERT_TRUE(SetText(Control(sheet, 1003), uninstallArguments));
    EXPECT_FALSE(::IsWindowEnabled(Control(sheet, 1004))) << "the test program's maker is not known";

    // the finish page, then Finish
    ASSERT_TRUE(PressWizardButton(sheet, PSBTN_NEXT));
    HWND finish = WaitForControl(sheet, 1091);
    ASSERT_NE(finish, nullptr) << "the finish page did not come";
    EXPECT_EQ(WindowText(finish), L"Click Finish button to create the Project");
    ASSERT_TRUE(PressWizardButton(sheet, PSBTN_FINISH));
    ::PostMessageW(sheet, WM_NULL, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(sheet); }, 60000)) << "Finish did not end the wizard";

    HWND main = program.WaitForMainWindow(nullptr, 60000);
    ASSERT_NE(main, nullptr);
    HWND tree = WaitForPackagesTree(main);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(ReadTreeItems(tree), (std::vector<std::wstring>{L"mysetup", L"  mysetup", L"    Files", L"    Registry",
                                                               L"    Install Script", L"    Uninstall Script"}));
    EXPECT_TRUE(WaitFor([&] { return ReadSelectedTreeItem(tree) == L"Install Script"; }, 20000))
        << Utf8(ReadSelectedTreeItem(tree));

    CProjects saved;
    ASSERT_TRUE(LoadDataFile(AppDriver::DataFolder() + L"\\tarnwick.dat", saved));
    ASSERT_EQ(saved.GetSize(), 1);
    ASSERT_EQ(saved[0].m_projects.GetSize(), 1);
    const CFeature& project = saved[0].m_projects[0];
    EXPECT_EQ(Utf8(saved.m_packagePaths[0].GetString()),
              Utf8((AppDriver::DataFolder() + L"\\mysetup\\mysetup.tkpj").GetString()));
    EXPECT_EQ(project.m_conversionMode, CFeature::modeCommandLine);
    EXPECT_EQ(Utf8(project.m_installerPath.GetString()), "Temp\\mysetup.exe");
    EXPECT_EQ(Utf8(project.m_installerArguments.GetString()), Utf8(installArguments.GetString()));
    const CString projectId = project.m_id;
    wchar_t windows[MAX_PATH] = L"";
    ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
    CString programFolder;
    programFolder.Format(L"%s\\Temp\\%s", windows, projectId.GetString());
    velttest::RemoveSetupTraces(projectId);

    // the build dialog: a missing output folder keeps it open and builds nothing
    ASSERT_TRUE(program.PostCommand(kBuildCommand));
    HWND build = program.WaitForTopLevel({L"#32770", L"Build mysetup", -1}, 30000);
    ASSERT_NE(build, nullptr) << "no build dialog";
    const CString missing = scratch / L"missing";
    ASSERT_TRUE(SetText(Control(build, 1036), missing));
    ASSERT_TRUE(Click(Control(build, IDOK)));
    HWND box = program.WaitForMessageBox(kMessageCaption, 30000);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box), L"Invalid Output Didectory path");
    ASSERT_TRUE(AppDriver::PressButton(box, IDOK));
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(box); }, 20000));
    EXPECT_TRUE(::IsWindowVisible(build)) << "the dialog closed on a missing folder";
    EXPECT_FALSE(FileExists(missing));

    // then a real folder, in setup file
    ASSERT_TRUE(SetText(Control(build, 1036), output + L"\\\\"));
    ::SendMessageW(Control(build, 1035), CB_SETCURSEL, 0, 0);
    ASSERT_TRUE(Click(Control(build, IDOK)));
    box = program.WaitForMessageBox(kMessageCaption, 180000);
    ASSERT_NE(box, nullptr) << "no build result";
    EXPECT_EQ(MessageBoxText(box), L"MSI package was created successfully!");
    // the output pane slid out with the first line; it may have slid back in since
    HWND list = FindOutputList(main);
    ASSERT_NE(list, nullptr);
    const std::vector<std::wstring> lines = ReadListBoxItems(list);
    ASSERT_FALSE(lines.empty());
    for (const std::wstring& line : lines)
        EXPECT_EQ(line.rfind(L"> ", 0), 0u) << Utf8(line);
    // the build thread runs until its result box is answered: closing is refused meanwhile
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    HWND refusal = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (HWND window : program.TopLevelWindows())
            if (window != box && MessageBoxText(window).find(L"A package is being built") != std::wstring::npos)
                refusal = window;
        return refusal != nullptr;
    }, 30000)) << "closing during the build was not refused";
    ASSERT_TRUE(AppDriver::PressButton(refusal, IDOK));
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(refusal); }, 20000));
    EXPECT_TRUE(program.IsRunning());
    ASSERT_TRUE(AppDriver::PressButton(box, IDOK));
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(box); }, 20000));

    const CString package = output + L"\\mysetup.msi";
    ASSERT_TRUE(FileExists(package));
    const std::vector<std::string> actions = CustomActionRows(package);
    bool callsInstall = false;
    for (const std::string& row : actions)
        callsInstall = callsInstall || row.find("|INSTALLAction0") != std::string::npos;
    EXPECT_TRUE(callsInstall) << "no custom action calls INSTALLAction0";
    std::string exported;
    if (MsiinfoCustomActions(package, scratch / L"customactions.txt", exported))
        EXPECT_NE(exported.find("INSTALLAction0"), std::string::npos) << "msiinfo:\n" << exported;
    else
        ADD_FAILURE() << "msiinfo could not be run from the test";

    // install and remove with the system's installer
    const DWORD installed = velttest::RunMsiexec(L"/i", package, scratch / L"install.log");
    EXPECT_EQ(installed, 0u) << velttest::ReadInstallerLog(scratch / L"install.log").substr(0, 20000);
    replaytest::Result result = replaytest::ReadResultFile(resultFile);
    EXPECT_EQ(result["installed"], "1");
    EXPECT_TRUE(FileExists(app)) << "the setup program installed nothing";
    EXPECT_TRUE(FileExists(programFolder + L"\\mysetup.exe")) << "the package did not carry the setup program";

    const DWORD removed = velttest::RunMsiexec(L"/x", package, scratch / L"remove.log");
    EXPECT_EQ(removed, 0u) << velttest::ReadInstallerLog(scratch / L"remove.log").substr(0, 20000);
    replaytest::Result removal;
    EXPECT_TRUE(WaitFor([&] {
        removal = replaytest::ReadResultFile(uninstallFile);
        return removal["state"] == "ended";
    }, kUninstallerCopyTimeoutMs)) << "the uninstaller did not record its end";
    EXPECT_EQ(removal["uninstalled"], "1");
    EXPECT_TRUE(WaitFor([&] { return !FileExists(app); }, kUninstallerCopyTimeoutMs)) << "the setup's files stayed";
    EXPECT_FALSE(FileExists(programFolder + L"\\mysetup.exe")) << "the package left the setup program behind";

    velttest::RemoveSetupTraces(projectId);
    // The program that built the package ends cleanly: under the test run's heap check a read of
    // freed memory at closing crashes it, which this exit code (and the run's crash count) shows.
    DWORD exitCode = 99;
    ASSERT_TRUE(program.Close());
    EXPECT_TRUE(program.WaitForExit(1000, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

// Text the package's database cannot hold (code page 1252) refuses the build, and the output list
// says which field and which text: a registry value's data and a product name in Cyrillic, each
// in a package of its own.
TEST(BuildRoad, Bug_TextOutsideTheDatabasesCodePageRefusesTheBuildAndTheOutputNamesIt)
{
    struct Case {
        const wchar_t* package;
        const wchar_t* data;
        const wchar_t* line;   // "%s": the registry value's row key
    };
    const Case cases[] = {
        {L"Registry road", L"C:\\\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b",
         L"> !Error: The Registry.Value text 'C:\\\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b' of row '%s' "
         L"cannot be stored in the package's code page 1252."},
        {L"\u041f\u0440\u043e\u0434\u0443\u043a\u0442", L"plain",
         L"> !Error: The Property.Value text '\u041f\u0440\u043e\u0434\u0443\u043a\u0442' of row 'ProductName' "
         L"cannot be stored in the package's code page 1252.%.0s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.package));
        ScratchFolder scratch;
        ASSERT_TRUE(AppDriver::ResetDataFolder());
        CProjects made;
        ASSERT_TRUE(CreatePackage(c.package, scratch.Path(), made));
        CFeature project;
        project.m_name = L"values";
        project.m_conversionMode = CFeature::modeRepackage;
        CRegistryEntry value;
        value.m_kind = CRegistryEntry::kindValue;
        value.m_keyPath = L"HKEY_CURRENT_USER\\Software\\TarnwickRoad";
        value.m_valueName = L"Folder";
        value.m_valueType = CRegistryEntry::typeString;
        value.m_value = c.data;
        project.m_registry.Add(value);
        made[0].m_projects.Add(project);
        ASSERT_TRUE(SaveDataFile(AppDriver::DataFolder() + L"\\tarnwick.dat", made));
        const CString output = scratch / L"out";
        ASSERT_TRUE(::CreateDirectoryW(output, nullptr));

        AppDriver program;
        ASSERT_TRUE(program.Start());
        HWND main = program.WaitForMainWindow(nullptr, 60000);
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(program.BuildThroughDialog(kBuildCommand, c.package, output, kMessageCaption),
                  L"Windows Installer (MSI) Error: 13");
        CString expected;
        expected.Format(c.line, (L"R_" + value.m_id).GetString());
        std::vector<std::wstring> lines;
        EXPECT_TRUE(WaitFor([&] {
            HWND list = FindOutputList(main);
            lines = list ? ReadListBoxItems(list) : std::vector<std::wstring>();
            return std::find(lines.begin(), lines.end(), std::wstring(expected.GetString())) != lines.end();
        }, 20000)) << "not in the output list: " << Utf8(expected.GetString()) << "; last line: "
                   << (lines.empty() ? std::string("none") : Utf8(lines.back()));
        EXPECT_TRUE(program.Close());
    }
}

// The build command saves the projects before its dialog and says nothing when that fails; what
// the dialog's OK puts into the package is built at once and reaches the package file with the
// next save (here the one at closing).
TEST(BuildRoad, TheBuildDialogsChoicesAreBuiltAndSavedWithTheNextSave)
{
    ASSERT_TRUE(AppDriver::ResetDataFolder());
    ScratchFolder scratch;
    CProjects made;
    ASSERT_TRUE(CreatePackage(L"SaveRoad", scratch.Path(), made));
    CFeature project;
    project.m_name = L"values";
    project.m_conversionMode = CFeature::modeRepackage;
    CRegistryEntry value;
    value.m_kind = CRegistryEntry::kindValue;
    value.m_keyPath = L"HKEY_CURRENT_USER\\Software\\TarnwickRoad";
    value.m_valueName = L"Plain";
    value.m_valueType = CRegistryEntry::typeString;
    value.m_value = L"plain";
    project.m_registry.Add(value);
    made[0].m_projects.Add(project);
    const CString dataFile = AppDriver::DataFolder() + L"\\tarnwick.dat";
    ASSERT_TRUE(SaveDataFile(dataFile, made));
    const CString packageFile = made.m_packagePaths[0];
    CProjectSettings before;
    ASSERT_EQ(LoadPackageFile(packageFile, before), 1);
    const CString output = scratch / L"out";
    ASSERT_TRUE(::CreateDirectoryW(output, nullptr));
    ASSERT_NE(before.m_outputFolder, output);

    AppDriver program;
    ASSERT_TRUE(program.Start());
    HWND main = program.WaitForMainWindow(nullptr, 60000);
    ASSERT_NE(main, nullptr);
    {
        // another program holds the data file without sharing: the save fails without a word
        UniqueKernelHandle lock(::CreateFileW(dataFile, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_NE(lock.Get(), INVALID_HANDLE_VALUE);
        ASSERT_TRUE(program.PostCommand(kBuildCommand));
        HWND build = nullptr;
        HWND box = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            build = program.WaitForTopLevel({L"#32770", L"Build SaveRoad", -1}, 100);
            box = program.WaitForMessageBox(kMessageCaption, 100);
            return build || box;
        }, 60000)) << "neither the build dialog nor a message came";
        if (box) {
            ADD_FAILURE() << "a message came before the build dialog: " << Utf8(MessageBoxText(box));
            ASSERT_TRUE(AppDriver::PressButton(box, IDOK));
            build = program.WaitForTopLevel({L"#32770", L"Build SaveRoad", -1}, 30000);
        }
        ASSERT_NE(build, nullptr);
        ASSERT_TRUE(AppDriver::PressButton(build, IDCANCEL));
        ASSERT_TRUE(WaitFor([&] { return !::IsWindow(build); }, 20000));
    }

    EXPECT_EQ(program.BuildThroughDialog(kBuildCommand, L"SaveRoad", output, kMessageCaption),
              L"MSI package was created successfully!");
    CProjectSettings built;
    ASSERT_EQ(LoadPackageFile(packageFile, built), 1);
    EXPECT_EQ(Utf8(built.m_outputFolder.GetString()), Utf8(before.m_outputFolder.GetString()))
        << "the build saved the dialog's choice";
    EXPECT_EQ(NamesIn(output).size(), 1u) << "the package was not built into the chosen folder";

    ASSERT_TRUE(program.Close());
    CProjectSettings closed;
    ASSERT_EQ(LoadPackageFile(packageFile, closed), 1);
    EXPECT_EQ(Utf8(closed.m_outputFolder.GetString()), Utf8(output.GetString())) << "the closing save lost the choice";
}

// The package installs a wrapped project's "Temp\\" tree into a folder of its own, from which the
// custom-action library starts the setup program: one browsed in a folder below "Temp\\" is run
// from that folder, installs and is removed again; one browsed outside the "Temp\\" tree could
// never be started, so its build is refused with a line naming it, not said to succeed. A refused
// build leaves no package: none at all as the first build, and over an earlier good package that
// package as it was, which still installs and runs its setup program.
TEST(BuildRoad, Bug_ASetupProgramBrowsedInAnotherFolderRunsFromThereOrRefusesTheBuild)
{
    ASSERT_TRUE(AppDriver::ResetDataFolder());
    ScratchFolder scratch;
    const CString setup = scratch / L"subsetup.exe";
    ASSERT_TRUE(::CopyFileW(ModuleFolder() + L"\\setupprog.exe", setup, FALSE));
    const CString app = scratch / L"Sub App";
    const CString resultFile = scratch / L"installed.txt";
    const CString uninstallFile = scratch / L"removed.txt";
    const CString output = scratch / L"out";
    ASSERT_TRUE(::CreateDirectoryW(output, nullptr));

    CProjects made;
    ASSERT_TRUE(CreatePackage(L"SubRoad", scratch.Path(), made));
    CFeature project;
    project.m_name = L"Sub";
    project.m_conversionMode = CFeature::modeCommandLine;
    project.m_files.Add(Entry(L"Temp\\", CFileEntry::kindRoot));
    project.m_files.Add(Entry(L"Temp\\Sub\\", CFileEntry::kindFolder));
    project.m_files.Add(Entry(L"Temp\\Sub\\subsetup.exe", CFileEntry::kindFile, setup));
    project.m_files.Add(Entry(L"ProgramFilesFolder\\", CFileEntry::kindRoot));
    project.m_files.Add(Entry(L"ProgramFilesFolder\\App\\", CFileEntry::kindFolder));
    project.m_files.Add(Entry(L"ProgramFilesFolder\\App\\appsetup.exe", CFileEntry::kindFile, setup));
    project.m_installerArguments = L"/silent /install:" + Quoted(app) + L" /result:" + Quoted(resultFile);
    project.m_uninstallArguments = L"/uninstall:" + Quoted(app) + L" /silent /result:" + Quoted(uninstallFile);
    const CString projectId = project.m_id;
    made[0].m_projects.Add(project);
    ASSERT_TRUE(SaveDataFile(AppDriver::DataFolder() + L"\\tarnwick.dat", made));
    wchar_t windows[MAX_PATH] = L"";
    ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
    CString programFolder;
    programFolder.Format(L"%s\\Temp\\%s", windows, projectId.GetString());
    velttest::RemoveSetupTraces(projectId);

    AppDriver program;
    ASSERT_TRUE(program.Start());
    HWND main = program.MainWindowPastTheWizard();
    ASSERT_NE(main, nullptr);
    HWND packages = WaitForPackagesTree(main);
    ASSERT_NE(packages, nullptr);
    HTREEITEM node = NextTreeItem(packages, NextTreeItem(packages, nullptr, TVGN_ROOT), TVGN_CHILD);
    node = NextTreeItem(packages, node, TVGN_CHILD);
    for (int i = 0; i < 2 && node; ++i)   // Files, Registry, Install Script
        node = NextTreeItem(packages, node, TVGN_NEXT);
    ASSERT_NE(node, nullptr);
    ::SendMessageW(packages, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node));
    ASSERT_TRUE(WaitFor([&] { return ReadSelectedTreeItem(packages) == L"Install Script"; }, 20000));

    // a first build that is refused leaves nothing in the output folder
    EXPECT_EQ(BrowseSetupProgram(main, program, L"App", L"appsetup.exe"), L"ProgramFilesFolder\\App\\appsetup.exe");
    EXPECT_EQ(program.BuildThroughDialog(kBuildCommand, L"SubRoad", output, kMessageCaption),
              L"Windows Installer (MSI) Error: 13");
    EXPECT_EQ(NamesIn(output), std::vector<std::string>{}) << "a refused first build left a file";

    EXPECT_EQ(BrowseSetupProgram(main, program, L"Sub", L"subsetup.exe"), L"Temp\\Sub\\subsetup.exe");
    ASSERT_EQ(program.BuildThroughDialog(kBuildCommand, L"SubRoad", output, kMessageCaption),
              L"MSI package was created successfully!");
    const CString package = output + L"\\SubRoad.msi";
    ASSERT_TRUE(FileExists(package));
    EXPECT_EQ(NamesIn(output), std::vector<std::string>{"SubRoad.msi"});
    std::vector<uint8_t> goodPackage;
    ASSERT_TRUE(ReadAllBytes(package, goodPackage));
    const DWORD installed = velttest::RunMsiexec(L"/i", package, scratch / L"install.log");
    EXPECT_EQ(installed, 0u) << velttest::ReadInstallerLog(scratch / L"install.log").substr(0, 20000);
    EXPECT_TRUE(FileExists(programFolder + L"\\Sub\\subsetup.exe")) << "the package did not carry the setup program";
    replaytest::Result result = replaytest::ReadResultFile(resultFile);
    EXPECT_EQ(result["installed"], "1") << "the setup program did not run";
    const DWORD removed = velttest::RunMsiexec(L"/x", package, scratch / L"remove.log");
    EXPECT_EQ(removed, 0u) << velttest::ReadInstallerLog(scratch / L"remove.log").substr(0, 20000);
    if (installed == 0) {
        replaytest::Result removal;
        EXPECT_TRUE(WaitFor([&] {
            removal = replaytest::ReadResultFile(uninstallFile);
            return removal["state"] == "ended";
        }, kUninstallerCopyTimeoutMs)) << "the uninstaller did not record its end";
        EXPECT_EQ(removal["uninstalled"], "1");
        EXPECT_TRUE(WaitFor([&] { return !FileExists(app); }, kUninstallerCopyTimeoutMs)) << "the setup's files stayed";
    }
    EXPECT_FALSE(FileExists(programFolder + L"\\Sub\\subsetup.exe")) << "the package left the setup program behind";
    velttest::RemoveSetupTraces(projectId);

    // outside the "Temp\\" tree: no package, and the output says which file and why
    EXPECT_EQ(BrowseSetupProgram(main, program, L"App", L"appsetup.exe"), L"ProgramFilesFolder\\App\\appsetup.exe");
    EXPECT_EQ(program.BuildThroughDialog(kBuildCommand, L"SubRoad", output, kMessageCaption),
              L"Windows Installer (MSI) Error: 13");
    const std::wstring expected = L"> !Error: Installer file 'ProgramFilesFolder\\App\\appsetup.exe' is not in the "
                                  L"Temp folder: the package can run a setup program only from there.";
    std::vector<std::wstring> lines;
    EXPECT_TRUE(WaitFor([&] {
        HWND list = FindOutputList(main);
        lines = list ? ReadListBoxItems(list) : std::vector<std::wstring>();
        return std::find(lines.begin(), lines.end(), expected) != lines.end();
    }, 20000)) << "not in the output list: " << Utf8(expected) << "; last line: "
               << (lines.empty() ? std::string("none") : Utf8(lines.back()));
    EXPECT_TRUE(program.Close());

    // the earlier package is still there as it was, alone, and still installs its setup program
    EXPECT_EQ(NamesIn(output), std::vector<std::string>{"SubRoad.msi"}) << "a refused build left a file";
    std::vector<uint8_t> kept;
    ASSERT_TRUE(ReadAllBytes(package, kept)) << "a refused build removed the earlier package";
    EXPECT_TRUE(kept == goodPackage) << "a refused build changed the earlier package";
    ::DeleteFileW(resultFile);
    ::DeleteFileW(uninstallFile);
    const DWORD again = velttest::RunMsiexec(L"/i", package, scratch / L"again.log");
    EXPECT_EQ(again, 0u) << velttest::ReadInstallerLog(scratch / L"again.log").substr(0, 20000);
    EXPECT_EQ(replaytest::ReadResultFile(resultFile)["installed"], "1") << "the kept package ran no setup program";
    EXPECT_EQ(velttest::RunMsiexec(L"/x", package, scratch / L"again-remove.log"), 0u)
        << velttest::ReadInstallerLog(scratch / L"again-remove.log").substr(0, 20000);
    if (again == 0) {
        EXPECT_TRUE(WaitFor([&] { return replaytest::ReadResultFile(uninstallFile)["state"] == "ended"; },
                            kUninstallerCopyTimeoutMs)) << "the uninstaller did not record its end";
        EXPECT_TRUE(WaitFor([&] { return !FileExists(app); }, kUninstallerCopyTimeoutMs)) << "the setup's files stayed";
    }
    velttest::RemoveSetupTraces(projectId);
}
