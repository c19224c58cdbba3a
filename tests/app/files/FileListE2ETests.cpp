// The file list's roads through the program itself, on a project whose folder App holds the folder
// Sub, the file a.exe and the shortcut Run to it: Add Files over the existing a.exe and over the
// shortcut Run, New Shortcut
// without a selected row and on the shortcut's row, Edit of a file, a shortcut and a folder row
// (by the Enter key and by the command), and double clicks on a folder and a file row. What the
// list shows is read from its window; what the package holds, from its data file after closing.

#include "engine/model/FileEntry.h"
#include "engine/storage/PackageFile.h"
#include "engine/storage/Projects.h"

#include "tests/support/AppDriver.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <commctrl.h>

using namespace testsupport;

// A namespace of its own: the unity build puts this file beside the editor's other road.
namespace filelistroad {
namespace {

constexpr int kPaneTree = 0xE900;   // the splitter's first pane: the folder tree
constexpr int kPaneList = 0xE901;   // the second: the file list
constexpr UINT kAddFiles = 32793, kNewShortcut = 32794, kEdit = 32785;
constexpr int kEntryName = 1068, kShortcutTarget = 1069;
constexpr int kSetupPath = 1069;   // the install-script panel's setup program
constexpr wchar_t kApp[] = L"ProgramFilesFolder\\App\\";

CFileEntry Entry(const CString& path, int kind, const CString& source = CString())
{
    CFileEntry entry;
    entry.m_path = path;
    entry.m_kind = kind;
    entry.m_sourcePath = source;
    return entry;
}

class FileListRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AppDriver::ResetDataFolder());
        ASSERT_TRUE(WriteAllBytes(scratch / L"a.exe", std::vector<uint8_t>(100, 'a')));
        CProjects made;
        ASSERT_TRUE(CreatePackage(L"ListRoad", scratch.Path(), made));
        CFeature project;
        project.m_name = L"Road";
        project.m_conversionMode = CFeature::modeRepackage;
        project.m_files.Add(Entry(L"ProgramFilesFolder\\", CFileEntry::kindRoot));
        project.m_files.Add(Entry(kApp, CFileEntry::kindFolder));
        project.m_files.Add(Entry(CString(kApp) + L"Sub\\", CFileEntry::kindFolder));
        project.m_files.Add(Entry(CString(kApp) + L"a.exe", CFileEntry::kindFile, scratch / L"a.exe"));
        project.m_files.Add(Entry(CString(kApp) + L"Run", CFileEntry::kindShortcut, CString(kApp) + L"a.exe"));
        Prepare(project);
        made[0].m_projects.Add(project);
        dataFile = AppDriver::DataFolder() + L"\\tarnwick.dat";
        ASSERT_TRUE(SaveDataFile(dataFile, made));

        ASSERT_TRUE(program.Start());
        main = program.MainWindowPastTheWizard();
        ASSERT_NE(main, nullptr);
        packages = WaitForPackagesTree(main);
        ASSERT_NE(packages, nullptr);
        const HTREEITEM project0 = NextTreeItem(packages, NextTreeItem(packages, nullptr, TVGN_ROOT), TVGN_CHILD);
        const HTREEITEM filesNode = NextTreeItem(packages, project0, TVGN_CHILD);
        ASSERT_NE(filesNode, nullptr);
        ::SendMessageW(packages, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(filesNode));
        ASSERT_TRUE(WaitFor([&] {
            tree = FindDescendant(main, {L"SysTreeView32", nullptr, kPaneTree});
            list = FindDescendant(main, {L"SysListView32", nullptr, kPaneList});
            return tree && list;
        }, 20000)) << "the files panel does not show";
        ShowApp();
    }
    // What a fixture of its own changes in the project before the program starts.
    virtual void Prepare(CFeature&) {}
    void TearDown() override
    {
        if (program.IsRunning()) {
            EXPECT_TRUE(program.Close());
        }
    }

    // Selects App in the folder tree, which shows its rows.
    void ShowApp()
    {
        const HTREEITEM root = NextTreeItem(tree, nullptr, TVGN_ROOT);
        const HTREEITEM app = NextTreeItem(tree, root, TVGN_CHILD);
        ASSERT_NE(app, nullptr);
        ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(app));
        ASSERT_TRUE(WaitFor([&] { return SortedRows() == std::vector<std::wstring>{L"Run", L"Sub", L"a.exe"}; }, 20000))
            << "App shows " << Joined(Rows());
    }
    std::vector<std::wstring> Rows() const { return ReadListViewColumn(list, 0); }
    std::vector<std::wstring> SortedRows() const
    {
        auto rows = Rows();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    static std::string Joined(const std::vector<std::wstring>& texts)
    {
        std::string joined;
        for (const std::wstring& text : texts)
            joined += (joined.empty() ? "" : ", ") + Utf8(text);
        return joined;
    }
    int Row(const wchar_t* text) const
    {
        const auto rows = Rows();
        const auto found = std::find(rows.begin(), rows.end(), std::wstring(text));
        return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
    }
    // Clicks the row named text, and waits until it is the list's only selected row.
    ::testing::AssertionResult Select(const wchar_t* text, bool twice = false)
    {
        const int row = Row(text);
        if (row < 0)
            return ::testing::AssertionFailure() << "no row " << Utf8(text) << " among " << Joined(Rows());
        if (!BringToForeground(main) || !ClickListViewRow(list, row, twice))
            return ::testing::AssertionFailure() << "the row " << Utf8(text) << " could not be clicked";
        if (twice)
            return ::testing::AssertionSuccess();
        if (!WaitFor([&] {
                return ::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == row &&
                       ::SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) == 1;
            }, 20000))
            return ::testing::AssertionFailure() << "the click did not select " << Utf8(text);
        return ::testing::AssertionSuccess();
    }
    // Runs a list command as its menu item does, and returns once the list has handled it (a
    // dialog it opens is up by then: the list answers sent messages from the dialog's loop).
    void Command(UINT id) const
    {
        ::PostMessageW(list, WM_COMMAND, id, 0);
        DWORD_PTR answer = 0;
        ::SendMessageTimeoutW(list, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &answer);
    }
    HWND Dialog(const wchar_t* title, DWORD timeoutMs = 20000) const
    {
        return program.WaitForTopLevel({L"#32770", title, -1}, timeoutMs);
    }
    bool HasDialog(const wchar_t* title) const
    {
        for (HWND window : program.TopLevelWindows()) {
            if (WindowText(window) == title)
                return true;
        }
        return false;
    }
    static bool Dismiss(HWND dialog, int button)
    {
        return AppDriver::PressButton(dialog, button) && WaitFor([&] { return !::IsWindow(dialog); }, 20000);
    }
    // The package's entries as the program saved them when it closed.
    CFileEntries SavedFiles()
    {
        CFileEntries files;
        EXPECT_TRUE(program.Close());
        CProjects saved;
        EXPECT_TRUE(LoadDataFile(dataFile, saved));
        if (saved.GetSize() == 1 && saved[0].m_projects.GetSize() == 1)
            files = saved[0].m_projects[0].m_files;
        return files;
    }

    ScratchFolder scratch;
    CString dataFile;
    AppDriver program;
    HWND main = nullptr;
    HWND packages = nullptr;
    HWND tree = nullptr;
    HWND list = nullptr;
};

// The same project wrapping a setup program: a.exe is the setup program of its install script.
class SetupProgramRoad : public FileListRoad {
protected:
    void Prepare(CFeature& project) override
    {
        project.m_conversionMode = CFeature::modeGuiScript;
        project.m_installerPath = CString(kApp) + L"a.exe";
    }
    // Selects the project's node of that label in the packages tree: its children are "Files",
    // "Registry", "Install Script" and "Uninstall Script", in that order.
    ::testing::AssertionResult SelectNode(const wchar_t* label)
    {
        const HTREEITEM project0 = NextTreeItem(packages, NextTreeItem(packages, nullptr, TVGN_ROOT), TVGN_CHILD);
        HTREEITEM node = NextTreeItem(packages, project0, TVGN_CHILD);
        for (int skip = std::wstring(label) == L"Install Script" ? 2 : 0; node && skip > 0; --skip)
            node = NextTreeItem(packages, node, TVGN_NEXT);
        if (!node)
            return ::testing::AssertionFailure() << "no node " << Utf8(label);
        ::SendMessageW(packages, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node));
        if (!WaitFor([&] { return ReadSelectedTreeItem(packages) == label; }, 20000))
            return ::testing::AssertionFailure() << "the node " << Utf8(label) << " was not selected";
        return ::testing::AssertionSuccess();
    }
    // The setup program that the install-script panel shows, once it shows.
    std::wstring ShownSetupProgram()
    {
        HWND field = nullptr;
        WaitFor([&] { return (field = FindDescendant(main, {nullptr, nullptr, kSetupPath})) != nullptr; }, 20000);
        return field ? WindowText(field) : L"(no install-script panel)";
    }
};

} // namespace

// A file added where one of its name lies replaces that entry: one row, now showing the new file's
// size and source, and one entry in the package.
TEST_F(FileListRoad, AddFilesOverAnExistingRowReplacesItsEntryInTheSameRow)
{
    ASSERT_TRUE(::CreateDirectoryW(scratch / L"new", nullptr));
    const CString newer = scratch / L"new\\a.exe";
    ASSERT_TRUE(WriteAllBytes(newer, std::vector<uint8_t>(3000, 'n')));
    ASSERT_TRUE(Select(L"a.exe"));
    ::PostMessageW(list, WM_COMMAND, kAddFiles, 0);
    HWND open = Dialog(nullptr);
    ASSERT_NE(open, nullptr) << "Add Files opened no file dialog";
    ASSERT_TRUE(AppDriver::ChooseFileInOpenDialog(open, newer));
    ASSERT_TRUE(WaitFor([&] {
        const int row = Row(L"a.exe");
        return row >= 0 && ReadListViewColumn(list, 3)[static_cast<size_t>(row)] == newer.GetString();
    }, 20000)) << "the a.exe row shows the source " << Joined(ReadListViewColumn(list, 3));
    EXPECT_EQ(SortedRows(), (std::vector<std::wstring>{L"Run", L"Sub", L"a.exe"}));
    EXPECT_EQ(ReadListViewColumn(list, 2)[static_cast<size_t>(Row(L"a.exe"))], L"3 KB");

    const CFileEntries files = SavedFiles();
    int count = 0;
    for (INT_PTR i = 0; i < files.GetSize(); ++i) {
        if (files[i].m_path == CString(kApp) + L"a.exe") {
            ++count;
            EXPECT_EQ(files[i].m_sourcePath, newer);
            EXPECT_EQ(files[i].m_fileSize, 3000);
            EXPECT_EQ(files[i].m_kind, CFileEntry::kindFile);
        }
    }
    EXPECT_EQ(count, 1);
}

// A file named like the subfolder Sub is not added beside it, as a rename to that name is refused:
// the package would hold a file and a folder of one name. The other file chosen with it is added.
TEST_F(FileListRoad, Bug_AddFilesRefusesAFileNamedLikeASubfolder)
{
    ASSERT_TRUE(::CreateDirectoryW(scratch / L"new", nullptr));
    const CString clash = scratch / L"new\\SUB";
    const CString other = scratch / L"new\\b.dll";
    ASSERT_TRUE(WriteAllBytes(clash, std::vector<uint8_t>(10, 's')));
    ASSERT_TRUE(WriteAllBytes(other, std::vector<uint8_t>(10, 'b')));
    ::PostMessageW(list, WM_COMMAND, kAddFiles, 0);
    HWND open = Dialog(nullptr);
    ASSERT_NE(open, nullptr) << "Add Files opened no file dialog";
    ASSERT_TRUE(AppDriver::ChooseFileInOpenDialog(open, clash));
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(open); }, 20000)) << "the file dialog stayed";
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(list, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &answer);   // the command has ended
    EXPECT_EQ(SortedRows(), (std::vector<std::wstring>{L"Run", L"Sub", L"a.exe"})) << "SUB was added";
    ::PostMessageW(list, WM_COMMAND, kAddFiles, 0);
    open = Dialog(nullptr);
    ASSERT_NE(open, nullptr) << "Add Files opened no file dialog the second time";
    ASSERT_TRUE(AppDriver::ChooseFileInOpenDialog(open, other));
    ASSERT_TRUE(WaitFor([&] { return Row(L"b.dll") >= 0; }, 20000)) << "b.dll was not added: " << Joined(Rows());
    EXPECT_EQ(SortedRows(), (std::vector<std::wstring>{L"Run", L"Sub", L"a.exe", L"b.dll"}));

    const CFileEntries files = SavedFiles();
    EXPECT_EQ(files.GetSize(), 6);
    for (INT_PTR i = 0; i < files.GetSize(); ++i)
        EXPECT_NE(files[i].m_path.CompareNoCase(CString(kApp) + L"Sub"), 0) << "a file Sub lies beside the folder Sub";
}

// A file added where a shortcut of its name lies takes the shortcut's place and its row: the row
// then reads "File" with the file's image, and Edit opens the file's dialog, whose OK keeps the
// file's attributes. (The row used to keep "Shortcut": Edit opened the shortcut dialog on the file
// entry, and its OK wrote the "Advertised" check into the attributes, so a Vital file, 512,
// became 1.)
TEST_F(FileListRoad, Bug_AFileAddedOverAShortcutOfItsNameIsEditedAsAFile)
{
    ASSERT_TRUE(::CreateDirectoryW(scratch / L"new", nullptr));
    const CString added = scratch / L"new\\Run";
    ASSERT_TRUE(WriteAllBytes(added, std::vector<uint8_t>(2000, 'r')));
    ASSERT_TRUE(Select(L"Run"));
    ::PostMessageW(list, WM_COMMAND, kAddFiles, 0);
    HWND open = Dialog(nullptr);
    ASSERT_NE(open, nullptr) << "Add Files opened no file dialog";
    ASSERT_TRUE(AppDriver::ChooseFileInOpenDialog(open, added));
    ASSERT_TRUE(WaitFor([&] {
        const int row = Row(L"Run");
        return row >= 0 && ReadListViewColumn(list, 3)[static_cast<size_t>(row)] == added.GetString();
    }, 20000)) << "the Run row shows the source " << Joined(ReadListViewColumn(list, 3));
    EXPECT_EQ(SortedRows(), (std::vector<std::wstring>{L"Run", L"Sub", L"a.exe"})) << "the row was not reused";
    const size_t run = static_cast<size_t>(Row(L"Run"));
    EXPECT_EQ(ReadListViewColumn(list, 1)[run], L"File");
    const std::vector<int> images = ReadListViewImages(list);
    ASSERT_GT(images.size(), run);
    EXPECT_EQ(images[run], 2) << "the row keeps another image than the file's";

    ASSERT_TRUE(Select(L"Run"));
    Command(kEdit);
    HWND edit = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (HWND window : program.TopLevelWindows()) {
            const std::wstring title = WindowText(window);
            if (title == L"Edit File" || title == L"Edit Shortcut")
                edit = window;
        }
        return edit != nullptr;
    }, 20000)) << "Edit on Run opened no dialog";
    const std::wstring title = WindowText(edit);
    EXPECT_EQ(title, L"Edit File") << "the file was edited as a shortcut";
    ASSERT_TRUE(Dismiss(edit, IDOK));

    const CFileEntries files = SavedFiles();
    const CFileEntry* file = files.FindByPath(CString(kApp) + L"Run");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->m_kind, CFileEntry::kindFile);
    EXPECT_EQ(file->m_attributes, CFileEntry::attrVital) << "the file's attributes were rewritten";
    EXPECT_EQ(file->m_sourcePath, added);
    EXPECT_EQ(files.GetSize(), 5) << "the shortcut was not replaced";
}

// Without a selected row a new shortcut is proposed as "New Shortcut" with no target; on a
// shortcut's row nothing opens, since a shortcut cannot point to a shortcut.
TEST_F(FileListRoad, NewShortcutWithoutASelectedRowProposesANameAndOnAShortcutRowDoesNothing)
{
    // a click below the rows leaves none selected
    RECT client{};
    ::GetClientRect(list, &client);
    ASSERT_TRUE(BringToForeground(main));
    ASSERT_TRUE(ClickClient(list, POINT{40, client.bottom - 6}));
    ASSERT_TRUE(WaitFor([&] { return ::SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) == 0; }, 20000));
    Command(kNewShortcut);
    HWND shortcut = Dialog(L"Edit Shortcut");
    ASSERT_NE(shortcut, nullptr) << "New Shortcut opened no dialog";
    EXPECT_EQ(WindowText(WaitForControl(shortcut, kEntryName)), L"New Shortcut");
    EXPECT_EQ(WindowText(Control(shortcut, kShortcutTarget)), L"");
    ASSERT_TRUE(Dismiss(shortcut, IDCANCEL));
    EXPECT_EQ(SortedRows(), (std::vector<std::wstring>{L"Run", L"Sub", L"a.exe"})) << "Cancel added a row";

    ASSERT_TRUE(Select(L"Run"));
    Command(kNewShortcut);
    EXPECT_FALSE(HasDialog(L"Edit Shortcut")) << "a shortcut to a shortcut was offered";
    EXPECT_EQ(SortedRows(), (std::vector<std::wstring>{L"Run", L"Sub", L"a.exe"}));
    const CFileEntries files = SavedFiles();
    EXPECT_EQ(files.GetSize(), 5) << "an entry came or went";
}

// Edit by row kind: Enter on the file row opens the file's dialog; the command on the shortcut
// row opens the shortcut's, whose new name the row then shows; on the folder row the tree selects
// that folder and edits its label.
TEST_F(FileListRoad, EditOpensTheDialogOfAFileOrAShortcutRowAndRenamesAFolderRowInTheTree)
{
    ASSERT_TRUE(Select(L"a.exe"));
    ASSERT_TRUE(WaitFor([&] { return FocusOfThread(list) == list; }, 20000)) << "the list has no focus";
    ASSERT_TRUE(PressKeys({VK_RETURN}));
    HWND file = Dialog(L"Edit File");
    ASSERT_NE(file, nullptr) << "Enter on a.exe opened no file dialog";
    EXPECT_EQ(WindowText(WaitForControl(file, kEntryName)), L"a.exe");
    ASSERT_TRUE(Dismiss(file, IDCANCEL));

    ASSERT_TRUE(Select(L"Run"));
    Command(kEdit);
    HWND shortcut = Dialog(L"Edit Shortcut");
    ASSERT_NE(shortcut, nullptr) << "Edit on Run opened no shortcut dialog";
    EXPECT_EQ(WindowText(WaitForControl(shortcut, kEntryName)), L"Run");
    EXPECT_EQ(WindowText(Control(shortcut, kShortcutTarget)), std::wstring(kApp) + L"a.exe");
    ASSERT_TRUE(SetText(Control(shortcut, kEntryName), L"Start"));
    ASSERT_TRUE(Dismiss(shortcut, IDOK));
    EXPECT_TRUE(WaitFor([&] { return SortedRows() == std::vector<std::wstring>{L"Start", L"Sub", L"a.exe"}; }, 20000))
        << Joined(Rows());

    ASSERT_TRUE(Select(L"Sub"));
    Command(kEdit);
    EXPECT_TRUE(WaitFor([&] { return ReadSelectedTreeItem(tree) == L"Sub"; }, 20000)) << "the tree did not select Sub";
    HWND edit = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (edit = reinterpret_cast<HWND>(::SendMessageW(tree, TVM_GETEDITCONTROL, 0, 0))); },
                        20000))
        << "no label edit on Sub";
    if (edit) {
        EXPECT_EQ(WindowText(edit), L"Sub");
    }
    ::SendMessageW(tree, TVM_ENDEDITLABELNOW, TRUE, 0);

    const CFileEntries files = SavedFiles();
    const CFileEntry* start = files.FindByPath(CString(kApp) + L"Start");
    ASSERT_NE(start, nullptr) << "the renamed shortcut is not in the package";
    EXPECT_EQ(start->m_kind, CFileEntry::kindShortcut);
    EXPECT_EQ(files.FindByPath(CString(kApp) + L"Run"), nullptr);
    EXPECT_NE(files.FindByPath(CString(kApp) + L"Sub\\"), nullptr) << "a cancelled label edit renamed the folder";
}

// A double click opens a folder row (the tree selects it, and the list shows its rows) and edits
// a file row.
TEST_F(FileListRoad, ADoubleClickOpensAFolderRowAndEditsAFileRow)
{
    ASSERT_TRUE(Select(L"Sub", true));
    EXPECT_TRUE(WaitFor([&] { return ReadSelectedTreeItem(tree) == L"Sub" && Rows().empty(); }, 20000))
        << "the tree shows " << Utf8(ReadSelectedTreeItem(tree)) << ", the list " << Joined(Rows());
    EXPECT_EQ(::SendMessageW(tree, TVM_GETEDITCONTROL, 0, 0), 0) << "a double click on a folder row edits its label";

    ShowApp();
    ASSERT_TRUE(Select(L"a.exe", true));
    HWND file = Dialog(L"Edit File");
    ASSERT_NE(file, nullptr) << "a double click on a.exe opened no file dialog";
    EXPECT_EQ(WindowText(WaitForControl(file, kEntryName)), L"a.exe");
    ASSERT_TRUE(Dismiss(file, IDCANCEL));
}

} // namespace filelistroad

namespace filelistroad {

// The setup program keeps its place in the install script through both renames that move it: the
// file's own, in the file dialog, and its folder's, in the folder tree; so does the shortcut that
// starts it. (Both renames used to leave the project's setup program path behind: the install-
// script panel then emptied it, and the build failed with "Installer file ... is not found".)
TEST_F(SetupProgramRoad, Bug_TheSetupProgramFollowsARenameOfItsFileAndOfItsFolder)
{
    ASSERT_TRUE(Select(L"a.exe"));
    Command(kEdit);
    HWND file = Dialog(L"Edit File");
    ASSERT_NE(file, nullptr) << "Edit on a.exe opened no file dialog";
    ASSERT_TRUE(SetText(WaitForControl(file, kEntryName), L"setup.exe"));
    ASSERT_TRUE(Dismiss(file, IDOK));
    ASSERT_TRUE(WaitFor([&] { return Row(L"setup.exe") >= 0; }, 20000)) << Joined(Rows());
    ASSERT_TRUE(SelectNode(L"Install Script"));
    EXPECT_EQ(ShownSetupProgram(), std::wstring(kApp) + L"setup.exe") << "after the file's rename";

    ASSERT_TRUE(SelectNode(L"Files"));
    ASSERT_TRUE(WaitFor([&] {
        tree = FindDescendant(main, {L"SysTreeView32", nullptr, kPaneTree});
        return tree && ReadSelectedTreeItem(tree) == L"App";
    }, 20000)) << "the folder tree does not show App again";
    ::PostMessageW(tree, WM_COMMAND, kEdit, 0);
    HWND edit = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (edit = reinterpret_cast<HWND>(::SendMessageW(tree, TVM_GETEDITCONTROL, 0, 0))); },
                        20000)) << "no label edit on App";
    ASSERT_TRUE(SetText(edit, L"Tool"));
    ::SendMessageW(tree, TVM_ENDEDITLABELNOW, FALSE, 0);
    ASSERT_TRUE(WaitFor([&] { return ReadSelectedTreeItem(tree) == L"Tool"; }, 20000)) << "App was not renamed";
    ASSERT_TRUE(SelectNode(L"Install Script"));
    EXPECT_EQ(ShownSetupProgram(), L"ProgramFilesFolder\\Tool\\setup.exe") << "after the folder's rename";

    ASSERT_TRUE(program.Close());
    CProjects saved;
    ASSERT_TRUE(LoadDataFile(dataFile, saved));
    ASSERT_EQ(saved.GetSize(), 1);
    ASSERT_EQ(saved[0].m_projects.GetSize(), 1);
    const CFeature& project = saved[0].m_projects[0];
    EXPECT_EQ(project.m_installerPath, L"ProgramFilesFolder\\Tool\\setup.exe");
    const CFileEntry* run = project.m_files.FindByPath(L"ProgramFilesFolder\\Tool\\Run");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->m_sourcePath, L"ProgramFilesFolder\\Tool\\setup.exe") << "the shortcut lost its target";
    EXPECT_NE(project.m_files.FindByPath(L"ProgramFilesFolder\\Tool\\setup.exe"), nullptr);
}

} // namespace filelistroad
