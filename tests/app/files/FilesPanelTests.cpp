// The files editor in real windows: the panel over a project's entries (fill, rename by label
// edit, new folder, delete with the setup-program question), the file picker (filter, OK only on
// a file row, the bar between its panes dragged with real input) and the icon picker over a
// module whose groups are numbered, named, and named with leading digits.

#include "app/TreeItems.h"
#include "app/files/FileDialogs.h"
#include "app/files/FilePickers.h"
#include "app/files/FolderDialog.h"
#include "app/files/FileRules.h"
#include "app/files/FilesPanel.h"
#include "app/files/SelectIcoDlg.h"

#include "engine/files/Globals.h"
#include "engine/storage/Projects.h"

#include "framework/window/WinApp.h"

#include "resources/app/AppResource.h"

#include "tests/support/AppDriver.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <dlgs.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <climits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace testsupport;

namespace {

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp(L"Files Editor Tests") {}
};

CFileEntry Entry(const CString& path, int kind, const CString& source = CString())
{
    CFileEntry entry;
    entry.m_path = path;
    entry.m_kind = kind;
    entry.m_sourcePath = source;
    return entry;
}

std::vector<std::wstring> Paths(const CFileEntries& entries)
{
    std::vector<std::wstring> paths;
    for (INT_PTR i = 0; i < entries.GetSize(); ++i)
        paths.emplace_back(entries[i].m_path.GetString());
    return paths;
}

struct ListRow {
    std::wstring name, type, size, source;
    int image;
    bool operator==(const ListRow&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ListRow& row)
{
    return os << Utf8(row.name) << '|' << Utf8(row.type) << '|' << Utf8(row.size) << '|' << Utf8(row.source) << '|'
              << row.image;
}

std::vector<ListRow> Rows(CListCtrl& list)
{
    std::vector<ListRow> rows;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = i;
        ::SendMessageW(list.m_hWnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        rows.push_back({list.GetItemText(i, 0).GetString(), list.GetItemText(i, 1).GetString(),
                        list.GetItemText(i, 2).GetString(), list.GetItemText(i, 3).GetString(), item.iImage});
    }
    return rows;
}

int ImageOf(CTreeCtrl& tree, HTREEITEM item)
{
    TVITEMW data{};
    data.mask = TVIF_IMAGE;
    data.hItem = item;
    ::SendMessageW(tree.m_hWnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data));
    return data.iImage;
}

// The rectangle of a tree item's label, in the tree's client coordinates; false when the item
// shows no label.
bool TreeLabelRect(HWND tree, HTREEITEM item, RECT& label)
{
    // TVM_GETITEMRECT takes the item in the rectangle it fills
    label = RECT{};
    *reinterpret_cast<HTREEITEM*>(&label) = item;
    return ::SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)) != 0;
}

// Answers the message boxes that show, in order, each with its button, and records their texts.
// Runs on a helper thread while the test thread sits in the boxes' modal loops. The command under
// test shows its boxes before it returns, so Join stops waiting for boxes that never showed: an
// answer given for a box that must not show costs no time, and one that does show is still
// answered instead of hanging the test.
class BoxAnswers {
public:
    BoxAnswers(std::vector<std::pair<std::wstring, int>> answers) : m_answers(std::move(answers))
    {
        m_thread = std::thread([this] {
            for (const auto& [text, button] : m_answers) {
                HWND box = nullptr;
                WaitFor([&] { return (box = FindProcessWindow({L"#32770", nullptr})) != nullptr || m_stop; },
                        kGuiTimeoutMs);
                if (!box)
                    return;
                m_seen.push_back(MessageBoxText(box));
                ::PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
                WaitFor([&] { return !::IsWindow(box); }, kGuiTimeoutMs);
            }
        });
    }
    ~BoxAnswers() { Join(); }
    // The texts of the boxes that showed.
    const std::vector<std::wstring>& Join()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_seen;
    }

private:
    std::vector<std::pair<std::wstring, int>> m_answers;
    std::vector<std::wstring> m_seen;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A top-level window holding the files panel, over one package with one project.
class FilesPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CProjectSettings package;
        package.m_outputFolder = scratch.Path();
        package.m_projects.Add(CFeature());
        projects.Add(package);
        CurrentPackageIndex = 0;
        CurrentProjectIndex = 0;
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW),
                                                         reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)),
                                  L"files host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20, 900, 500,
                                  nullptr, nullptr));
        ASSERT_TRUE(panel.CreateStatic(&host, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST));
        ASSERT_TRUE(panel.CreatePanes());
        panel.Context().projects = &projects;
        CRect client;
        host.GetClientRect(&client);
        panel.MoveWindow(&client, TRUE);
    }
    void TearDown() override
    {
        // a test that destroyed the host took the panes with it: nothing is left to let go of
        if (panel.m_hWnd) {
            panel.Release();
            panel.DestroyWindow();
        }
        host.DestroyWindow();
    }

    CFileEntries& Files() { return projects[0].m_projects[0].m_files; }
    CFeature& Project() { return projects[0].m_projects[0]; }
    CTreeCtrl& Tree() { return panel.Tree()->GetTreeCtrl(); }
    CListCtrl& List() { return panel.List()->GetListCtrl(); }
    CString SelectedPath() { return panel.Tree()->GetItemPath(Tree().GetSelectedItem()); }
    HTREEITEM Item(const wchar_t* path) { return treeitems::FindItemByPath(Tree(), path); }
    void SelectRows(std::initializer_list<const wchar_t*> names)
    {
        List().SetItemState(-1, 0, LVIS_SELECTED);
        for (const wchar_t* name : names) {
            for (int i = 0; i < List().GetItemCount(); ++i) {
                if (List().GetItemText(i, 0) == name)
                    List().SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
            }
        }
    }
    // One folder with every kind of row, shown in the list: the folders Sub and SubX (a name that
    // begins like Sub), the file a.exe (its source exists), a.exe.config (a name that begins like
    // it; its source is gone), b.txt and the shortcut Run.lnk to a.exe; beside it, Other.
    void ShowApp()
    {
        ASSERT_TRUE(WriteAllBytes(scratch / L"a.exe", std::vector<uint8_t>(100, 'a')));
        CFileEntries& files = Files();
        files.Add(Entry(L"ProgramFilesFolder\\", CFileEntry::kindRoot));
        files.Add(Entry(L"ProgramFilesFolder\\App\\a.exe", CFileEntry::kindFile, scratch / L"a.exe"));
        files.Add(Entry(L"ProgramFilesFolder\\App\\a.exe.config", CFileEntry::kindFile, L"C:\\nowhere\\a.exe.config"));
        files.Add(Entry(L"ProgramFilesFolder\\App\\b.txt", CFileEntry::kindFile, L"C:\\nowhere\\b.txt"));
        files.Add(Entry(L"ProgramFilesFolder\\App\\Run.lnk", CFileEntry::kindShortcut, L"ProgramFilesFolder\\App\\a.exe"));
        files.Add(Entry(L"ProgramFilesFolder\\App\\Sub\\c.dll", CFileEntry::kindFile, L"C:\\nowhere\\c.dll"));
        files.Add(Entry(L"ProgramFilesFolder\\App\\SubX\\d.dll", CFileEntry::kindFile, L"C:\\nowhere\\d.dll"));
        files.Add(Entry(L"ProgramFilesFolder\\Other\\e.dll", CFileEntry::kindFile, L"C:\\nowhere\\e.dll"));
        files.m_lastShownFolder = L"ProgramFilesFolder\\App\\";
        panel.ShowFiles(&files);
        ASSERT_EQ(panel.List()->CurrentFolder(), L"ProgramFilesFolder\\App\\");
        ASSERT_EQ(SortedRowNames(), (std::vector<std::wstring>{L"Run.lnk", L"Sub", L"SubX", L"a.exe", L"a.exe.config",
                                                               L"b.txt"}));
    }
    std::vector<std::wstring> RowNames() { return ReadListViewColumn(List().m_hWnd, 0); }
    // The row names in code-point order: what the list holds, whatever the collation of its sort.
    std::vector<std::wstring> SortedRowNames()
    {
        std::vector<std::wstring> names = RowNames();
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::wstring> FileFilter()
    {
        std::vector<std::wstring> texts;
        for (POSITION at = projects.m_fileFilter.GetHeadPosition(); at;)
            texts.emplace_back(projects.m_fileFilter.GetNext(at).GetString());
        return texts;
    }
    void SetFileFilter(const std::vector<std::wstring>& texts)
    {
        projects.m_fileFilter.RemoveAll();
        for (const std::wstring& text : texts)
            projects.m_fileFilter.AddTail(text.c_str());
    }
    // Selects the tree item at path, or the list rows named; nothing named: no row selected.
    void Select(bool inTree, std::initializer_list<const wchar_t*> names)
    {
        if (inTree) {
            ASSERT_EQ(names.size(), 1u);
            HTREEITEM item = Item(*names.begin());
            ASSERT_NE(item, nullptr) << Utf8(*names.begin());
            Tree().SelectItem(item);
        } else {
            SelectRows(names);
        }
    }
    // A part (LVIR_LABEL, LVIR_ICON) of the named row, in the list's client coordinates.
    RECT RowRect(const wchar_t* name, int part)
    {
        const auto names = RowNames();
        const auto row = std::find(names.begin(), names.end(), name);
        RECT rect{};
        rect.left = part;
        if (row == names.end() ||
            !List().SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(row - names.begin()), reinterpret_cast<LPARAM>(&rect)))
            ADD_FAILURE() << "no row " << Utf8(name);
        return rect;
    }
    CWnd& Pane(bool inTree) { return inTree ? static_cast<CWnd&>(*panel.Tree()) : *panel.List(); }

    // Renames item by its label edit, as typing a name and pressing Enter does.
    void Rename(HTREEITEM item, const wchar_t* name)
    {
        panel.Tree()->SetFocus();
        HWND edit = Tree().EditLabel(item);
        ASSERT_NE(edit, nullptr);
        ::SetWindowTextW(edit, name);
        Tree().EndEditLabelNow(FALSE);
    }

    CTestApp app;
    ScratchFolder scratch;
    CProjects projects;
    CWnd host;
    CFilesPanel panel;
};

TEST_F(FilesPanelTest, FillGroupsPathsWhateverTheirCaseAndShowsTheRememberedFolder)
{
    ASSERT_TRUE(WriteAllBytes(scratch / L"a.exe", std::vector<uint8_t>(1536, 'a')));
    CFileEntries& files = Files();
    files.Add(Entry(L"ProgramFilesFolder\\App\\", CFileEntry::kindFolder));
    CFileEntry a = Entry(L"ProgramFilesFolder\\App\\a.exe", CFileEntry::kindFile, scratch / L"a.exe");
    a.m_fileSize = 1536;
    files.Add(a);
    files.Add(Entry(L"programfilesfolder\\app\\Sub\\b.dll", CFileEntry::kindFile, L"C:\\nowhere\\b.dll"));
    files.Add(Entry(L"PROGRAMFILESFOLDER\\APP\\gone.dll", CFileEntry::kindFile, L"C:\\nowhere\\gone.dll"));
    files.Add(Entry(L"Vendor\\x.txt", CFileEntry::kindFile, L"C:\\nowhere\\x.txt"));
    files.m_lastShownFolder = L"ProgramFilesFolder\\App\\";
    panel.ShowFiles(&files);

    HTREEITEM root = Item(L"ProgramFilesFolder\\");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Tree().GetCount(), 4u) << "ProgramFilesFolder, App, Sub, Vendor: one item per folder";
    EXPECT_EQ(ImageOf(Tree(), root), imageRoot);
    EXPECT_EQ(ImageOf(Tree(), Item(L"Vendor\\")), imageFolder) << "no system folder, no root entry";
    EXPECT_EQ(SelectedPath(), L"ProgramFilesFolder\\App\\");
    EXPECT_EQ(panel.List()->CurrentFolder(), L"ProgramFilesFolder\\App\\");
    EXPECT_EQ(Rows(List()), (std::vector<ListRow>{
                                {L"Sub", L"Folder", L"", L"", imageFolder},
                                {L"a.exe", L"File", L"2 KB", L"[ProjectDirectory]a.exe", imageFile},
                                {L"gone.dll", L"File", L"", L"C:\\nowhere\\gone.dll",
                                 imageMissing},
                            }));

    // leaving remembers the folder; coming back shows it again
    SelectRows({});
    Tree().SelectItem(Item(L"Vendor\\"));
    EXPECT_EQ(Rows(List()).size(), 1u);
    panel.Leave();
    EXPECT_EQ(files.m_lastShownFolder, L"Vendor\\");
    EXPECT_EQ(panel.List()->Entries(), nullptr);
    EXPECT_EQ(List().GetItemCount(), 0);
}

// Files kept in the package (no source path of their own) lie beside the package file; a moved
// output folder changes only what the source column calls "[ProjectDirectory]".
TEST_F(FilesPanelTest, FilesWithoutASourcePathLieBesideThePackageFileWhereverTheOutputFolderIs)
{
    ScratchFolder elsewhere;   // the package file's folder, away from the output folder (scratch)
    const CString packageFolder = elsewhere.Path();
    ASSERT_TRUE(::CreateDirectoryW(packageFolder + L"\\App", nullptr));
    ASSERT_TRUE(WriteAllBytes(packageFolder + L"\\App\\kept.exe", std::vector<uint8_t>(10, 'k')));
    ASSERT_TRUE(::CreateDirectoryW(scratch / L"App", nullptr));
    ASSERT_TRUE(WriteAllBytes(scratch / L"App\\output.exe", std::vector<uint8_t>(10, 'o')));
    projects.m_packagePaths.Add(packageFolder + L"\\Setup.tkpj");   // the output folder is scratch
    CFileEntries& files = Files();
    files.Add(Entry(L"App\\kept.exe", CFileEntry::kindFile));
    files.Add(Entry(L"App\\output.exe", CFileEntry::kindFile));
    files.m_lastShownFolder = L"App\\";
    panel.ShowFiles(&files);

    EXPECT_EQ(Rows(List()), (std::vector<ListRow>{
                                {L"kept.exe", L"File", L"1 KB", (packageFolder + L"\\App\\kept.exe").GetString(),
                                 imageFile},
                                {L"output.exe", L"File", L"", L"", imageMissing},
                            }));
}

// The source column names the output folder "[ProjectDirectory]" where a source path begins with
// it as it is spelled; a path that spells it otherwise is shown whole.
TEST_F(FilesPanelTest, TheSourceColumnNamesTheOutputFolderOnlyWhereItIsSpelledSo)
{
    ASSERT_TRUE(WriteAllBytes(scratch / L"a.exe", std::vector<uint8_t>(10, 'a')));
    CString upper = scratch.Path();
    upper.MakeUpper();
    upper += L"\\A.EXE";
    CFileEntries& files = Files();
    files.Add(Entry(L"App\\a.exe", CFileEntry::kindFile, scratch / L"a.exe"));
    files.Add(Entry(L"App\\upper.exe", CFileEntry::kindFile, upper));
    files.m_lastShownFolder = L"App\\";
    panel.ShowFiles(&files);
    EXPECT_EQ(ReadListViewColumn(List().m_hWnd, 3),
              (std::vector<std::wstring>{L"[ProjectDirectory]a.exe", upper.GetString()}));
}

TEST_F(FilesPanelTest, RenamingAFolderMovesEverythingBelowItWhateverItsCase)
{
    CFileEntries& files = Files();
    files.Add(Entry(L"ProgramFilesFolder\\", CFileEntry::kindRoot));
    files.Add(Entry(L"ProgramFilesFolder\\A\\", CFileEntry::kindFolder));
    files.Add(Entry(L"programfilesfolder\\a\\x.exe", CFileEntry::kindFile));
    files.Add(Entry(L"ProgramFilesFolder\\A\\Deep\\y.dll", CFileEntry::kindFile));
    files.Add(Entry(L"ProgramFilesFolder\\AB\\z.dll", CFileEntry::kindFile));
    CFileEntry run = Entry(L"ProgramMenuFolder\\Run.lnk", CFileEntry::kindShortcut, L"programfilesfolder\\A\\x.exe");
    run.m_workingDirectory = L"ProgramFilesFolder\\A\\";
    files.Add(run);
    panel.ShowFiles(&files);
    HTREEITEM a = Item(L"ProgramFilesFolder\\A\\");
    ASSERT_NE(a, nullptr);
    Tree().SelectItem(a);

    Rename(a, L"ab");
    Rename(a, L"a:b");
    Rename(Item(L"ProgramFilesFolder\\"), L"Vendor");
    EXPECT_EQ(Paths(files), (std::vector<std::wstring>{L"ProgramFilesFolder\\", L"ProgramFilesFolder\\A\\",
                                                      L"programfilesfolder\\a\\x.exe", L"ProgramFilesFolder\\A\\Deep\\y.dll",
                                                      L"ProgramFilesFolder\\AB\\z.dll", L"ProgramMenuFolder\\Run.lnk"}))
        << "a sibling's name in other case, a forbidden character and a root without a system name are refused";
    EXPECT_EQ(Tree().GetItemText(a), L"A");

    Rename(a, L"C");
    EXPECT_EQ(Paths(files), (std::vector<std::wstring>{L"ProgramFilesFolder\\", L"ProgramFilesFolder\\C\\",
                                                      L"ProgramFilesFolder\\C\\x.exe", L"ProgramFilesFolder\\C\\Deep\\y.dll",
                                                      L"ProgramFilesFolder\\AB\\z.dll", L"ProgramMenuFolder\\Run.lnk"}));
    EXPECT_EQ(files[5].m_sourcePath, L"ProgramFilesFolder\\C\\x.exe") << "the shortcut follows its target";
    EXPECT_EQ(files[5].m_workingDirectory, L"ProgramFilesFolder\\C\\");
    EXPECT_EQ(Tree().GetItemText(a), L"C");
    EXPECT_EQ(panel.List()->CurrentFolder(), L"ProgramFilesFolder\\C\\");
    EXPECT_EQ(Rows(List()).size(), 2u) << "Deep and x.exe";
}

TEST_F(FilesPanelTest, NewFolderTwiceSelectsTheExistingOneAndEditsItsLabel)
{
    CFileEntries& files = Files();
    files.Add(Entry(L"ProgramFilesFolder\\", CFileEntry::kindRoot));
    panel.ShowFiles(&files);
    HTREEITEM root = Item(L"ProgramFilesFolder\\");
    for (int round = 0; round < 2; ++round) {
        Tree().SelectItem(root);
        panel.Tree()->SendMessage(WM_COMMAND, ID_FILES_NEW_FOLDER);
        EXPECT_EQ(SelectedPath(), L"ProgramFilesFolder\\New Folder\\");
        EXPECT_NE(Tree().GetEditControl(), nullptr) << "round " << round;
        Tree().EndEditLabelNow(TRUE);
    }
    int made = 0;
    for (INT_PTR i = 0; i < files.GetSize(); ++i)
        made += files[i].m_path == L"ProgramFilesFolder\\New Folder\\" && files[i].m_kind == CFileEntry::kindFolder;
    EXPECT_EQ(made, 1);

    // a system folder name makes a root entry and item
    HTREEITEM system = panel.Tree()->AddFolder(nullptr, L"System:Folder");
    EXPECT_EQ(panel.Tree()->GetItemPath(system), L"SystemFolder\\");
    EXPECT_EQ(ImageOf(Tree(), system), imageRoot);
    EXPECT_EQ(files[files.GetSize() - 1].m_kind, CFileEntry::kindRoot);
}

// A folder may not take the name of a file or shortcut lying beside it, nor a name that no folder
// can have on disk: the package would hold a file and a folder of one name, or an installation
// could not make the folder. (Both were taken: a rename to a file's name, and New Folder beside a
// file called "New Folder".)
TEST_F(FilesPanelTest, Bug_AFolderCannotTakeTheNameOfAFileBesideItOrOfADevice)
{
    CFileEntries& files = Files();
    files.Add(Entry(L"ProgramFilesFolder\\", CFileEntry::kindRoot));
    files.Add(Entry(L"ProgramFilesFolder\\App\\", CFileEntry::kindFolder));
    files.Add(Entry(L"ProgramFilesFolder\\App\\a.exe", CFileEntry::kindFile));
    files.Add(Entry(L"ProgramFilesFolder\\App\\New Folder", CFileEntry::kindFile));
    files.Add(Entry(L"ProgramFilesFolder\\App\\Run", CFileEntry::kindShortcut, L"ProgramFilesFolder\\App\\a.exe"));
    files.Add(Entry(L"ProgramFilesFolder\\App\\Sub\\", CFileEntry::kindFolder));
    const std::vector<std::wstring> before = Paths(files);
    panel.ShowFiles(&files);
    HTREEITEM sub = Item(L"ProgramFilesFolder\\App\\Sub\\");
    ASSERT_NE(sub, nullptr);
    for (const wchar_t* name : {L"a.exe", L"A.EXE", L"run", L"NUL", L"com1.log", L"Sub."}) {
        Tree().SelectItem(sub);
        Rename(sub, name);
        EXPECT_EQ(Tree().GetItemText(sub), L"Sub") << Utf8(name);
    }
    EXPECT_EQ(Paths(files), before) << "a refused rename moved entries";

    Tree().SelectItem(Item(L"ProgramFilesFolder\\App\\"));
    panel.Tree()->SendMessage(WM_COMMAND, ID_FILES_NEW_FOLDER);
    EXPECT_EQ(Tree().GetEditControl(), nullptr) << "a folder beside the file New Folder is being named";
    EXPECT_EQ(Paths(files), before) << "New Folder beside the file New Folder made a folder";

    // a free name still renames
    Tree().SelectItem(sub);
    Rename(sub, L"Sub2");
    EXPECT_EQ(Tree().GetItemText(sub), L"Sub2");
}

TEST_F(FilesPanelTest, DeletingTheSetupProgramAsksWhateverTheCaseOfItsPath)
{
    CFileEntries& files = Files();
    files.Add(Entry(L"ProgramFilesFolder\\App\\setup.exe", CFileEntry::kindFile));
    files.Add(Entry(L"ProgramFilesFolder\\App\\setup.exe.config", CFileEntry::kindFile));
    files.Add(Entry(L"ProgramFilesFolder\\App\\Sub\\c.dll", CFileEntry::kindFile));
    Project().m_installerPath = L"programfilesfolder\\APP\\SETUP.EXE";
    files.m_lastShownFolder = L"ProgramFilesFolder\\App\\";
    panel.ShowFiles(&files);
    ASSERT_EQ(panel.List()->CurrentFolder(), L"ProgramFilesFolder\\App\\");

    SelectRows({L"setup.exe", L"setup.exe.config"});
    {
        BoxAnswers boxes({{L"Delete selected?", IDYES}, {L"Install Script", IDNO}});
        panel.List()->SendMessage(WM_COMMAND, ID_PANEL_DELETE);
        const auto& seen = boxes.Join();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_NE(seen[1].find(L"File \"ProgramFilesFolder\\App\\setup.exe\" is used in the Install Script. Delete anyway?"),
                  std::wstring::npos)
            << Utf8(seen[1]);
    }
    EXPECT_EQ(Paths(files), (std::vector<std::wstring>{L"ProgramFilesFolder\\App\\setup.exe",
                                                      L"ProgramFilesFolder\\App\\Sub\\c.dll"}));
    EXPECT_EQ(Project().m_installerPath, L"programfilesfolder\\APP\\SETUP.EXE");
    EXPECT_EQ(Rows(List()).size(), 2u) << "Sub and setup.exe stay";

    SelectRows({L"setup.exe", L"Sub"});
    {
        BoxAnswers boxes({{L"Delete selected?", IDYES}, {L"Install Script", IDYES}});
        panel.List()->SendMessage(WM_COMMAND, ID_PANEL_DELETE);
        EXPECT_EQ(boxes.Join().size(), 2u);
    }
    EXPECT_EQ(files.GetSize(), 0);
    EXPECT_TRUE(Project().m_installerPath.IsEmpty());
    EXPECT_EQ(List().GetItemCount(), 0);
}

// A row stands for every entry of its path, whatever the case of their names: Delete takes them
// all, and a file added over the row replaces them all, so that nothing the row hid stays in the
// package.
TEST_F(FilesPanelTest, Bug_DeleteAndAddFilesTakeEveryEntryTheRowStandsFor)
{
    ASSERT_TRUE(WriteAllBytes(scratch / L"new.exe", std::vector<uint8_t>(10, 'n')));
    CFileEntries& files = Files();
    files.Add(Entry(L"ProgramFilesFolder\\App\\a.exe", CFileEntry::kindFile, L"C:\\one\\a.exe"));
    files.Add(Entry(L"PROGRAMFILESFOLDER\\APP\\A.EXE", CFileEntry::kindFile, L"C:\\two\\A.EXE"));
    files.Add(Entry(L"ProgramFilesFolder\\App\\b.txt", CFileEntry::kindFile, L"C:\\one\\b.txt"));
    files.Add(Entry(L"programfilesfolder\\app\\B.TXT", CFileEntry::kindFile, L"C:\\two\\B.TXT"));
    files.Add(Entry(L"ProgramFilesFolder\\App\\c.dll", CFileEntry::kindFile, L"C:\\one\\c.dll"));
    Project().m_installerPath = L"ProgramFilesFolder\\App\\c.dll";
    files.m_lastShownFolder = L"ProgramFilesFolder\\App\\";
    panel.ShowFiles(&files);
    ASSERT_EQ(SortedRowNames(), (std::vector<std::wstring>{L"a.exe", L"b.txt", L"c.dll"}));

    // a file added over b.txt takes the place of both entries
    SelectRows({});
    ASSERT_TRUE(::CopyFileW(scratch / L"new.exe", scratch / L"B.TXT", FALSE));
    panel.List()->AddFiles({scratch / L"B.TXT"});
    EXPECT_EQ(SortedRowNames(), (std::vector<std::wstring>{L"a.exe", L"b.txt", L"c.dll"}));
    int sameName = 0;
    for (INT_PTR i = 0; i < files.GetSize(); ++i)
        sameName += files[i].m_path.CompareNoCase(L"ProgramFilesFolder\\App\\b.txt") == 0 ? 1 : 0;
    EXPECT_EQ(sameName, 1) << "an entry the row hid stayed beside the added file";

    SelectRows({L"a.exe", L"c.dll"});
    {
        BoxAnswers boxes({{L"Delete selected?", IDYES}, {L"Install Script", IDYES}});
        panel.List()->SendMessage(WM_COMMAND, ID_PANEL_DELETE);
        ASSERT_EQ(boxes.Join().size(), 2u);
    }
    EXPECT_EQ(Paths(files).size(), 1u) << "what the deleted rows showed stays in the package";
    EXPECT_EQ(SortedRowNames(), (std::vector<std::wstring>{L"b.txt"}));
    // shown again from the entries: the one left is the file added, under the name it was added as
    panel.ShowFiles(&files);
    EXPECT_EQ(SortedRowNames(), (std::vector<std::wstring>{L"B.TXT"})) << "a deleted row comes back";
}

TEST_F(FilesPanelTest, DeleteFolderAsksAndTakesOnlyWhatLiesBelowTheFolder)
{
    struct Case {
        int answer;
        std::vector<std::wstring> left;
    };
    const Case cases[] = {
        {IDNO, {L"ProgramFilesFolder\\App\\", L"ProgramFilesFolder\\App\\a.exe", L"ProgramFilesFolder\\App\\Sub\\b.dll",
                L"ProgramFilesFolder\\AppData\\c.dll"}},
        {IDYES, {L"ProgramFilesFolder\\AppData\\c.dll"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer == IDYES ? "Yes" : "No");
        CFileEntries& files = Files();
        files.RemoveAll();
        files.Add(Entry(L"ProgramFilesFolder\\App\\", CFileEntry::kindFolder));
        files.Add(Entry(L"ProgramFilesFolder\\App\\a.exe", CFileEntry::kindFile));
        files.Add(Entry(L"ProgramFilesFolder\\App\\Sub\\b.dll", CFileEntry::kindFile));
        // a sibling whose name begins with the deleted folder's name stays
        files.Add(Entry(L"ProgramFilesFolder\\AppData\\c.dll", CFileEntry::kindFile));
        panel.ShowFiles(&files);
        HTREEITEM app = Item(L"ProgramFilesFolder\\App\\");
        ASSERT_NE(app, nullptr);
        Tree().SelectItem(app);
        {
            BoxAnswers boxes({{L"Delete selected folder?", c.answer}});
            panel.Tree()->SendMessage(WM_COMMAND, ID_PANEL_DELETE);
            EXPECT_EQ(boxes.Join().size(), 1u);
        }
        EXPECT_EQ(Paths(files), c.left);
        EXPECT_EQ(Item(L"ProgramFilesFolder\\App\\") != nullptr, c.answer == IDNO);
        EXPECT_NE(Item(L"ProgramFilesFolder\\AppData\\"), nullptr);
    }
}

TEST_F(FilesPanelTest, OpenInExplorerAsksTheShellForTheFolderOnThisMachineOnlyWhenItExists)
{
    CString message;
    ASSERT_EQ(InitGlobals(&message), 0u) << Utf8(message.GetString()); // as the program starts
    wchar_t windows[MAX_PATH] = {};
    ASSERT_NE(::GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    std::vector<std::wstring> opened;
    panel.Context().openFolder = [&](const CString& folder) { opened.emplace_back(folder.GetString()); };
    CFileEntries& files = Files();
    files.Add(Entry(L"WindowsFolder\\", CFileEntry::kindRoot));
    files.Add(Entry(L"WindowsFolder\\NoSuchFolderHere\\", CFileEntry::kindFolder));
    panel.ShowFiles(&files);
    struct Case {
        const wchar_t* item;
        bool opens;
    };
    for (const Case& c : {Case{L"WindowsFolder\\", true}, Case{L"WindowsFolder\\NoSuchFolderHere\\", false}}) {
        SCOPED_TRACE(Utf8(c.item));
        opened.clear();
        HTREEITEM item = Item(c.item);
        ASSERT_NE(item, nullptr);
        Tree().SelectItem(item);
        panel.Tree()->SendMessage(WM_COMMAND, ID_FILES_OPEN_IN_EXPLORER);
        ASSERT_EQ(opened.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            std::wstring expected = windows;
            EXPECT_EQ(_wcsnicmp(opened[0].c_str(), expected.c_str(), expected.size()), 0) << Utf8(opened[0]);
        }
    }
}

TEST_F(FilesPanelTest, FileListDeleteAsksOnceAndTakesOnlyTheSelectedRows)
{
    ShowApp();
    const std::vector<std::wstring> everything = Paths(Files());
    struct Case {
        const char* name;
        std::initializer_list<const wchar_t*> selected;
        int answer;
        size_t boxes;
        std::vector<std::wstring> left;
        std::vector<std::wstring> rows;
    };
    const Case cases[] = {
        {"no row selected asks nothing", {}, IDYES, 0, everything,
         {L"Run.lnk", L"Sub", L"SubX", L"a.exe", L"a.exe.config", L"b.txt"}},
        {"No keeps every selected row", {L"a.exe", L"Run.lnk", L"Sub"}, IDNO, 1, everything,
         {L"Run.lnk", L"Sub", L"SubX", L"a.exe", L"a.exe.config", L"b.txt"}},
        {"Yes takes a file, a shortcut and a folder with all below it", {L"a.exe", L"Run.lnk", L"Sub"}, IDYES, 1,
         {L"ProgramFilesFolder\\", L"ProgramFilesFolder\\App\\a.exe.config", L"ProgramFilesFolder\\App\\b.txt",
          L"ProgramFilesFolder\\App\\SubX\\d.dll", L"ProgramFilesFolder\\Other\\e.dll"},
         {L"SubX", L"a.exe.config", L"b.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(false, c.selected);
        {
            BoxAnswers boxes({{L"Delete selected?", c.answer}});
            panel.List()->SendMessage(WM_COMMAND, ID_PANEL_DELETE);
            const auto& seen = boxes.Join();
            ASSERT_EQ(seen.size(), c.boxes);
            if (c.boxes) {
                EXPECT_EQ(seen[0], L"Delete selected?");
            }
        }
        EXPECT_EQ(Paths(Files()), c.left);
        EXPECT_EQ(SortedRowNames(), c.rows);
        EXPECT_EQ(Item(L"ProgramFilesFolder\\App\\Sub\\") != nullptr, c.answer == IDNO || c.boxes == 0);
        EXPECT_NE(Item(L"ProgramFilesFolder\\App\\SubX\\"), nullptr);
        EXPECT_EQ(SelectedPath(), L"ProgramFilesFolder\\App\\") << "the tree stays on the shown folder";
    }
}

TEST_F(FilesPanelTest, FileListOpenInExplorerSelectsTheFileOnThisMachineOnlyWhenItExists)
{
    ShowApp();
    // a folder row stands for that folder under the package's output folder
    const CString sub = scratch / L"ProgramFilesFolder\\App\\Sub";
    ASSERT_EQ(::SHCreateDirectoryExW(nullptr, sub, nullptr), ERROR_SUCCESS);
    std::vector<std::wstring> opened;
    panel.Context().openAndSelect = [&](const CString& file) { opened.emplace_back(file.GetString()); };
    struct Case {
        std::initializer_list<const wchar_t*> selected;
        std::vector<std::wstring> opened;
    };
    const Case cases[] = {
        {{L"a.exe"}, {(scratch / L"a.exe").GetString()}},
        {{L"a.exe.config"}, {}},   // its source file is gone
        {{L"Sub", L"a.exe"}, {sub.GetString()}},
        {{L"SubX"}, {}},           // no such folder under the output folder
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.size() ? Utf8(*c.selected.begin()) : "nothing selected");
        opened.clear();
        Select(false, c.selected);
        panel.List()->SendMessage(WM_COMMAND, ID_FILES_OPEN_IN_EXPLORER);
        ASSERT_EQ(opened.size(), c.opened.size());
        if (!opened.empty()) {
            EXPECT_EQ(_wcsicmp(opened[0].c_str(), c.opened[0].c_str()), 0) << Utf8(opened[0]);
        }
    }
}

// Both panes put the path of their selection into the file monitoring filter, through the
// list-item dialog, and take it out again after asking; the entries and what the panes show stay.
TEST_F(FilesPanelTest, MonitoringFilterCommandsOfTreeAndListEditOnlyTheFileFilter)
{
    ShowApp();
    projects.m_registryFilter.AddTail(L"HKEY_CURRENT_USER\\Software");
    const std::vector<std::wstring> everything = Paths(Files());
    const wchar_t* const app = L"ProgramFilesFolder\\App\\";
    constexpr int noDialog = 0;
    struct Case {
        const char* name;
        bool inTree;
        std::initializer_list<const wchar_t*> selected;
        UINT command;
        std::vector<std::wstring> before;
        const wchar_t* typed;   // the dialog's text replaced by this; null: kept
        int button;             // the dialog's button or the question's answer; noDialog: neither shows
        std::wstring shown;     // the dialog's starting text or the question
        std::vector<std::wstring> after;
    };
    const UINT add = ID_FILES_ADD_TO_FILTER, remove = ID_FILES_REMOVE_FROM_FILTER;
    const Case cases[] = {
        {"tree: the folder's path, its backslash trimmed", true, {app}, add, {L"C:\\x"}, nullptr, IDOK, app,
         {L"C:\\x", L"ProgramFilesFolder\\App"}},
        {"tree: held in other case only, so added", true, {app}, add, {L"programfilesfolder\\app"}, nullptr, IDOK, app,
         {L"programfilesfolder\\app", L"ProgramFilesFolder\\App"}},
        {"tree: held already", true, {app}, add, {L"ProgramFilesFolder\\App"}, nullptr, IDOK, app,
         {L"ProgramFilesFolder\\App"}},
        {"tree: cancelled", true, {app}, add, {}, nullptr, IDCANCEL, app, {}},
        {"list: a file row, the text typed over and trimmed", false, {L"b.txt", L"a.exe"}, add, {}, L"  C:\\Tools\\\\  ",
         IDOK, L"ProgramFilesFolder\\App\\a.exe", {L"C:\\Tools"}},
        {"list: a folder row", false, {L"Sub"}, add, {}, nullptr, IDOK, L"ProgramFilesFolder\\App\\Sub",
         {L"ProgramFilesFolder\\App\\Sub"}},
        {"list: a blank text adds an empty entry", false, {L"Sub"}, add, {L"x"}, L"  \\ ", IDOK,
         L"ProgramFilesFolder\\App\\Sub", {L"x", L""}},
        {"list: the empty entry held already", false, {L"Sub"}, add, {L""}, L" ", IDOK, L"ProgramFilesFolder\\App\\Sub",
         {L""}},
        {"list: no row selected", false, {}, add, {}, nullptr, noDialog, L"", {}},

        {"tree: Yes removes", true, {app}, remove, {L"a", L"ProgramFilesFolder\\App", L"b"}, nullptr, IDYES,
         L"Remove \"ProgramFilesFolder\\App\" \n from the Monitoring Filter?", {L"a", L"b"}},
        {"tree: No keeps", true, {app}, remove, {L"ProgramFilesFolder\\App"}, nullptr, IDNO,
         L"Remove \"ProgramFilesFolder\\App\" \n from the Monitoring Filter?", {L"ProgramFilesFolder\\App"}},
        {"tree: held in other case only, nothing asked", true, {app}, remove, {L"programfilesfolder\\app"}, nullptr,
         noDialog, L"", {L"programfilesfolder\\app"}},
        {"tree: held with its backslash, nothing asked", true, {app}, remove, {app}, nullptr, noDialog, L"", {app}},
        {"list: a file row", false, {L"a.exe"}, remove, {L"ProgramFilesFolder\\App\\a.exe", L"ProgramFilesFolder\\App"},
         nullptr, IDYES, L"Remove \"ProgramFilesFolder\\App\\a.exe\" \n from the Monitoring Filter?",
         {L"ProgramFilesFolder\\App"}},
        {"list: a folder row", false, {L"SubX"}, remove, {L"ProgramFilesFolder\\App\\SubX"}, nullptr, IDYES,
         L"Remove \"ProgramFilesFolder\\App\\SubX\" \n from the Monitoring Filter?", {}},
        {"list: no row selected", false, {}, remove, {L"ProgramFilesFolder\\App"}, nullptr, noDialog, L"",
         {L"ProgramFilesFolder\\App"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFileFilter(c.before);
        Select(c.inTree, c.selected);
        std::wstring shown;
        std::wstring title;
        {
            // the add dialog, or the remove question, answered from a helper thread
            ModalDriver driver({L"#32770", nullptr}, [&](HWND dialog) {
                title = WindowText(dialog);
                HWND edit = ::GetDlgItem(dialog, IDC_ITEM_TEXT);
                if (edit) {
                    shown = WindowText(edit);
                    if (c.typed)
                        ::SetWindowTextW(edit, c.typed);
                } else {
                    shown = MessageBoxText(dialog);
                }
                // a window that must not show is closed all the same
                PostClick(dialog, c.button != noDialog ? c.button : edit ? IDCANCEL : IDNO);
            });
            Pane(c.inTree).SendMessage(WM_COMMAND, c.command);
        }
        EXPECT_EQ(shown, c.shown);
        if (c.button != noDialog && c.command == add) {
            EXPECT_EQ(title, L"Add Path to the Monitoring Filter");
        }
        EXPECT_EQ(FileFilter(), c.after);
        EXPECT_EQ(projects.m_registryFilter.GetCount(), 1);
        EXPECT_EQ(Paths(Files()), everything);
        EXPECT_EQ(RowNames().size(), 6u);
        EXPECT_EQ(SelectedPath(), app);
    }
}

// The context menus read from the menu each pane tracks: the tree offers everything on an item and
// only a new system folder elsewhere; the list prunes Edit and Delete off a row's label and offers
// only a new system folder while the project has no entries. Being in the monitoring filter or not
// changes neither.
TEST_F(FilesPanelTest, ContextMenusShowWhatThePointAndTheEntriesAllow)
{
    const std::vector<std::wstring> full = {L"Add F&older", L"Add &File...", L"Create Short&cut...", L"-",
                                            L"&Edit", L"&Delete", L"&Open in Explorer", L"-",
                                            L"Installation Monitor>", L">Add to the Monitoring Filter",
                                            L">Remove from the Monitoring Filter"};
    const std::vector<std::wstring> offRow = {L"Add F&older", L"Add &File...", L"Create Short&cut...",
                                              L"&Open in Explorer", L"-", L"Installation Monitor>",
                                              L">Add to the Monitoring Filter",
                                              L">Remove from the Monitoring Filter"};
    const std::vector<std::wstring> empty = {L"Add &System Folder"};
    // where the menu is asked for; by a context-menu message unless named: by a real right click,
    // or by the menu key with the pointer there (the message then carries no point)
    enum class At { treeItem, treeItemByClick, treeItemByKey, treeBlank, rowLabel, rowLabelByKey, rowIcon, listBlank };
    enum class Shown { app, none, detached };
    struct Case {
        const char* name;
        Shown files;
        std::initializer_list<const wchar_t*> selected;   // a tree path or list rows
        At at;
        const wchar_t* target;                            // the tree path or row under the point
        std::vector<std::wstring> filter;
        const std::vector<std::wstring>& menu;
    };
    const wchar_t* const app = L"ProgramFilesFolder\\App\\";
    const Case cases[] = {
        {"tree: a root item", Shown::app, {app}, At::treeItem, L"ProgramFilesFolder\\", {}, full},
        {"tree: the selected folder", Shown::app, {app}, At::treeItem, app, {}, full},
        {"tree: the selected folder in the filter", Shown::app, {app}, At::treeItem, app, {L"ProgramFilesFolder\\App"},
         full},
        {"tree: a right click on an item not selected", Shown::app, {app}, At::treeItemByClick,
         L"ProgramFilesFolder\\Other\\", {}, full},
        {"tree: the menu key, the pointer on an item", Shown::app, {app}, At::treeItemByKey, L"ProgramFilesFolder\\", {},
         full},
        {"tree: below the items", Shown::app, {app}, At::treeBlank, nullptr, {}, empty},
        {"tree: no entries", Shown::none, {}, At::treeBlank, nullptr, {}, empty},
        {"list: a file's label", Shown::app, {L"a.exe"}, At::rowLabel, L"a.exe", {}, full},
        {"list: several files, in the filter", Shown::app, {L"a.exe", L"b.txt"}, At::rowLabel, L"b.txt",
         {L"ProgramFilesFolder\\App\\a.exe", L"ProgramFilesFolder\\App\\b.txt"}, full},
        {"list: a folder's label, nothing selected", Shown::app, {}, At::rowLabel, L"Sub", {}, full},
        {"list: the menu key, the pointer on a file's label", Shown::app, {L"a.exe"}, At::rowLabelByKey, L"a.exe", {},
         full},
        {"list: a file's icon", Shown::app, {L"a.exe"}, At::rowIcon, L"a.exe", {}, offRow},
        {"list: below the rows", Shown::app, {L"a.exe"}, At::listBlank, nullptr, {}, offRow},
        {"list: below the rows, nothing selected", Shown::app, {}, At::listBlank, nullptr, {}, offRow},
        {"list: no entries", Shown::none, {}, At::listBlank, nullptr, {}, empty},
        {"list: detached", Shown::detached, {}, At::listBlank, nullptr, {}, empty},
    };
    ASSERT_TRUE(BringToForeground(host.m_hWnd));
    bool shownApp = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.files == Shown::app && !shownApp) {
            ShowApp();
            shownApp = true;
        } else if (c.files != Shown::app) {
            panel.Release();
            Files().RemoveAll();
            shownApp = false;
            if (c.files == Shown::none)
                panel.ShowFiles(&Files());
        }
        SetFileFilter(c.filter);
        const bool onTreeItem = c.at == At::treeItem || c.at == At::treeItemByClick || c.at == At::treeItemByKey;
        const bool inTree = onTreeItem || c.at == At::treeBlank;
        if (c.files == Shown::app)
            Select(inTree, c.selected);
        CWnd& pane = Pane(inTree);
        RECT client{};
        pane.GetClientRect(&client);
        RECT target{};
        POINT point{client.right / 2, client.bottom - 5};
        if (onTreeItem) {
            HTREEITEM item = Item(c.target);
            ASSERT_NE(item, nullptr);
            ASSERT_TRUE(TreeLabelRect(Tree().m_hWnd, item, target));
        } else if (c.target) {
            target = RowRect(c.target, c.at == At::rowIcon ? LVIR_ICON : LVIR_LABEL);
        }
        if (c.target)
            point = {(target.left + target.right) / 2, (target.top + target.bottom) / 2};
        const HTREEITEM selectedBefore = Tree().GetSelectedItem();
        pane.SetFocus();
        pane.ClientToScreen(&point);
        if (c.at == At::treeItemByClick) {
            EXPECT_EQ(TrackedMenuItems(pane.m_hWnd, [&] { ClickAt(point, MouseButton::Right); }, true), c.menu);
        } else if (c.at == At::treeItemByKey || c.at == At::rowLabelByKey) {
            ASSERT_TRUE(MovePointerTo(point));
            EXPECT_EQ(TrackedMenuItems(pane.m_hWnd, [&] { PressKeys({VK_APPS}); }, true), c.menu);
        } else {
            EXPECT_EQ(ContextMenuAt(pane.m_hWnd, point, true), c.menu);
        }
        EXPECT_EQ(Tree().GetSelectedItem(), selectedBefore) << "the menu leaves the selection alone";
        if (c.at == At::treeBlank) {
            EXPECT_EQ(::GetFocus(), panel.m_hWnd) << "off the items the panel takes the focus";
        }
    }
}

// A command chosen from a pane's menu reaches that pane: "&Delete" asks the tree's question from the
// tree's menu and the list's from the list's, each about the pane's own selection.
TEST_F(FilesPanelTest, AMenuCommandReachesThePaneThatShowedTheMenu)
{
    ShowApp();
    SelectRows({L"a.exe"});
    const std::vector<std::wstring> everything = Paths(Files());
    struct Case {
        bool inTree;
        const wchar_t* question;
    };
    for (const Case& c : {Case{true, L"Delete selected folder?"}, Case{false, L"Delete selected?"}}) {
        SCOPED_TRACE(Utf8(c.question));
        RECT label{};
        if (c.inTree) {
            ASSERT_TRUE(TreeLabelRect(Tree().m_hWnd, Item(L"ProgramFilesFolder\\App\\"), label));
        } else {
            label = RowRect(L"a.exe", LVIR_LABEL);
        }
        POINT point{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
        CWnd& pane = Pane(c.inTree);
        pane.ClientToScreen(&point);
        BoxAnswers boxes({{c.question, IDNO}});
        // The pointer rests where the menu opens, as a right click leaves it: left by an earlier
        // test over the place of an item that opens a submenu, it would open that submenu, which
        // would then take the mnemonic.
        ASSERT_TRUE(MovePointerTo(point));
        // the menu's mnemonic chooses the item
        ModalDriver driver({L"#32768", nullptr}, [](HWND menu) { ::PostMessageW(menu, WM_CHAR, L'd', 0); });
        pane.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(pane.m_hWnd), MAKELPARAM(point.x, point.y));
        EXPECT_TRUE(driver.Wait());
        PumpPending();   // the chosen command is posted to the menu's owner
        EXPECT_EQ(boxes.Join(), std::vector<std::wstring>{c.question});
        EXPECT_EQ(Paths(Files()), everything);
    }
}

// ---- the file picker ----

class PickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const wchar_t* path : {L"Temp\\setup.exe", L"Temp\\readme.txt", L"Temp\\bin\\tool.exe", L"Temp\\docs\\a.txt"})
            entries.Add(Entry(path, CFileEntry::kindFile, L"C:\\nowhere\\x"));
    }
    CTestApp app;
    CFileEntries entries;
};

HWND VisibleSplitter(HWND dialog)
{
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(child) == IDC_PICKER_SPLITTER && ::IsWindowVisible(child))
            return child;
    }
    return nullptr;
}

std::vector<std::wstring> ListTexts(HWND list)
{
    std::vector<std::wstring> texts;
    const int count = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[260] = {};
        LVITEMW item{};
        item.iSubItem = 0;
        item.pszText = text;
        item.cchTextMax = 260;
        ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        texts.emplace_back(text);
    }
    return texts;
}

int RowOf(HWND list, const wchar_t* text)
{
    const auto texts = ListTexts(list);
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] == text)
            return static_cast<int>(i);
    }
    return -1;
}

// Makes row the list's only selected row, as a plain click on it does.
void SelectRow(HWND list, int row)
{
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

TEST_F(PickerTest, OnlyAFileRowSelectedByMouseOrKeyboardEnablesOk)
{
    CBrowseFilesDlg dialog(&entries, L".exe");
    dialog.m_selection = L"Temp\\bin\\tool.exe";
    std::vector<std::wstring> shown;
    bool okOnPreselected = false, okOnFolder = true, stayedOpen = false, okByKeyboard = false;
    ModalDriver driver({nullptr, L"Files"}, [&](HWND window) {
        HWND list = ::GetDlgItem(window, IDC_PICKER_LIST);
        HWND tree = ::GetDlgItem(window, IDC_PICKER_TREE);
        HWND ok = ::GetDlgItem(window, IDOK);
        okOnPreselected = ::IsWindowEnabled(ok) != FALSE;
        // up to Temp, which shows bin and setup.exe only
        HTREEITEM bin = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
        HTREEITEM temp = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_PARENT,
                                                                    reinterpret_cast<LPARAM>(bin)));
        ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(temp));
        shown = ListTexts(list);
        SelectRow(list, RowOf(list, L"bin"));
        okOnFolder = ::IsWindowEnabled(ok) != FALSE;
        ::SendMessageW(window, WM_COMMAND, IDOK, 0);
        stayedOpen = ::IsWindow(window) && ::IsWindowVisible(window);
        // the keyboard: from bin down to setup.exe
        EXPECT_TRUE(BringToForeground(window));
        ::SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list), TRUE);
        WaitFor([&] { return FocusOfThread(window) == list; }, kGuiTimeoutMs);
        PressKeys({VK_DOWN});
        okByKeyboard = WaitFor([&] { return ::IsWindowEnabled(ok) != FALSE; }, kGuiTimeoutMs);
        PressKeys({VK_RETURN});
        if (!WaitFor([&] { return !::IsWindow(window); }, kGuiTimeoutMs))
            ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(driver.Wait());
    EXPECT_TRUE(okOnPreselected) << "the preselected tool.exe is a file row";
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"bin", L"setup.exe"})) << "readme.txt and docs hold no .exe";
    EXPECT_FALSE(okOnFolder);
    EXPECT_TRUE(stayedOpen) << "OK on a folder row returns nothing";
    EXPECT_TRUE(okByKeyboard);
    EXPECT_EQ(dialog.m_selection, L"Temp\\setup.exe");
}

// ---- the folder picker ----

std::wstring TreeItemText(HWND tree, HTREEITEM item)
{
    wchar_t text[260] = {};
    TVITEMW query{};
    query.mask = TVIF_TEXT;
    query.hItem = item;
    query.pszText = text;
    query.cchTextMax = 260;
    ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query));
    return text;
}

bool TreeItemExpanded(HWND tree, HTREEITEM item)
{
    return (::SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

// Double-clicks the label of a tree item with real input.
bool DoubleClickTreeItem(HWND tree, HTREEITEM item)
{
    RECT label{};
    if (!TreeLabelRect(tree, item, label))
        return false;
    POINT at{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
    ::ClientToScreen(tree, &at);
    return MovePointerTo(at) && PressButton(MouseButton::Left, true) && PressButton(MouseButton::Left, false) &&
           PressButton(MouseButton::Left, true) && PressButton(MouseButton::Left, false);
}

TEST(FolderPicker, PreselectsTheFoldersOfThePathAndReturnsTheChosenFolderOrKeepsItOnCancel)
{
    CTestApp app;
    CFileEntries entries;
    entries.Add(Entry(L"Temp\\", CFileEntry::kindFolder));
    entries.Add(Entry(L"Temp\\bin\\tool.exe", CFileEntry::kindFile, L"C:\\nowhere\\x"));
    entries.Add(Entry(L"ProgramFilesFolder\\App\\app.exe", CFileEntry::kindFile, L"C:\\nowhere\\x"));
    entries.Add(Entry(L"ProgramFilesFolder\\App\\Data\\", CFileEntry::kindFolder));

    enum class How { okButton, cancelButton, doubleClickBin };
    struct Case {
        const char* name;
        const wchar_t* preselect;
        const wchar_t* selectedItem;   // the item selected when the dialog shows
        How how;
        INT_PTR result;
        const wchar_t* chosen;         // the selection afterwards
    };
    const Case cases[] = {
        {"a file path selects its folder", L"ProgramFilesFolder\\App\\app.exe", L"App", How::okButton, IDOK,
         L"ProgramFilesFolder\\App\\"},
        {"a folder path selects that folder, any case", L"programfilesfolder\\app\\data\\", L"Data", How::okButton,
         IDOK, L"ProgramFilesFolder\\App\\Data\\"},
        {"Cancel keeps what the caller gave", L"ProgramFilesFolder\\App\\app.exe", L"App", How::cancelButton,
         IDCANCEL, L"ProgramFilesFolder\\App\\app.exe"},
        {"a double click on a folder chooses it", L"Temp\\bin\\tool.exe", L"bin", How::doubleClickBin, IDOK,
         L"Temp\\bin\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBrowseFolderDlg dialog(&entries);
        dialog.m_selection = c.preselect;
        std::vector<std::wstring> roots;
        std::wstring selected;
        bool parentsExpanded = false;
        ModalDriver driver({nullptr, L"Folders"}, [&](HWND window) {
            HWND tree = ::GetDlgItem(window, IDC_PICKER_TREE);
            for (HTREEITEM root = TreeView_GetRoot(tree); root; root = TreeView_GetNextSibling(tree, root))
                roots.push_back(TreeItemText(tree, root));
            HTREEITEM item = TreeView_GetSelection(tree);
            selected = item ? TreeItemText(tree, item) : L"";
            parentsExpanded = item != nullptr;
            for (HTREEITEM up = item ? TreeView_GetParent(tree, item) : nullptr; up; up = TreeView_GetParent(tree, up))
                parentsExpanded = parentsExpanded && TreeItemExpanded(tree, up);
            if (c.how == How::doubleClickBin) {
                EXPECT_TRUE(BringToForeground(window));
                EXPECT_TRUE(item && DoubleClickTreeItem(tree, item));
            } else {
                PostClick(window, c.how == How::okButton ? IDOK : IDCANCEL);
            }
            if (!WaitFor([&] { return !::IsWindow(window); }, kGuiTimeoutMs))
                ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_TRUE(driver.Wait());
        EXPECT_EQ(roots, (std::vector<std::wstring>{L"ProgramFilesFolder", L"Temp"})) << "roots sorted by text";
        EXPECT_EQ(selected, c.selectedItem);
        EXPECT_TRUE(parentsExpanded) << "the folders above the preselected one are expanded";
        EXPECT_EQ(Utf8(dialog.m_selection.GetString()), Utf8(c.chosen));
    }
}

// ---- the system folder dialog ----

// Moves the drop-down list's selection to the item with that text by arrow keys, as a user does,
// so that each step sends the selection change the labels follow.
bool ChooseByKeys(HWND combo, const wchar_t* text)
{
    const LRESULT target = ::SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    if (target == CB_ERR || !BringToForeground(::GetParent(combo)))
        return false;
    ::SendMessageW(::GetParent(combo), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(combo), TRUE);
    if (!WaitFor([&] { return FocusOfThread(combo) == combo; }, kGuiTimeoutMs))
        return false;
    for (int guard = 0; guard < 64; ++guard) {
        const LRESULT now = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
        if (now == target)
            return true;
        PressKeys({static_cast<WORD>(now < target ? VK_DOWN : VK_UP)});
        if (!WaitFor([&] { return ::SendMessageW(combo, CB_GETCURSEL, 0, 0) != now; }, kGuiTimeoutMs))
            return false;
    }
    return false;
}

TEST(SystemFolderDialog, LabelsFollowTheChosenFolderAndOnlyOkTakesIt)
{
    CTestApp app;
    CString message;
    ASSERT_EQ(InitGlobals(&message), 0u) << Utf8(message.GetString()); // as the program starts
    wchar_t windows[MAX_PATH] = {};
    ASSERT_NE(::GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    struct Case {
        const wchar_t* folder;        // chosen with the keyboard; null keeps the first
        const wchar_t* description;
        const wchar_t* pathStart;     // what the shown path begins with (any case)
        bool pathEmpty;
        int button;
        const wchar_t* result;        // the folder name afterwards
    };
    const Case cases[] = {
        {nullptr, L"Desktop folder", nullptr, false, IDOK, L"DesktopFolder"},
        {L"Temp", L"Feature temp folder(WindowsFolder\\Temp\\FeatureID)", nullptr, true, IDOK, L"Temp"},
        {L"WindowsFolder", L"Windows folder", windows, false, IDOK, L"WindowsFolder"},
        {L"Temp", L"Feature temp folder(WindowsFolder\\Temp\\FeatureID)", nullptr, true, IDCANCEL, L"unchanged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.folder ? c.folder : L"(first)") + (c.button == IDOK ? " OK" : " Cancel"));
        CFolderDialog dialog;
        dialog.m_folderName = L"unchanged";
        std::wstring first, description, path;
        int desktopRows = 0, rows = 0, repeated = 0;
        bool chosen = true;
        ModalDriver driver({L"#32770", L"System Folder Properties"}, [&](HWND window) {
            HWND combo = ::GetDlgItem(window, IDC_SYSTEM_FOLDER_NAME);
            first = WindowText(combo);
            rows = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
            std::vector<std::wstring> names;
            for (int i = 0; i < rows; ++i) {
                wchar_t text[128] = {};
                if (::SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) < 128)
                    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                desktopRows += std::wstring(text) == L"DesktopFolder";
                repeated += std::find(names.begin(), names.end(), text) != names.end();
                names.emplace_back(text);
            }
            if (c.folder)
                chosen = ChooseByKeys(combo, c.folder);
            description = WindowText(::GetDlgItem(window, IDC_SYSTEM_FOLDER_DESCRIPTION));
            path = WindowText(::GetDlgItem(window, IDC_SYSTEM_FOLDER_PATH));
            PostClick(window, c.button);
            if (!WaitFor([&] { return !::IsWindow(window); }, kGuiTimeoutMs))
                ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(dialog.DoModal(), c.button);
        EXPECT_TRUE(driver.Wait());
        EXPECT_TRUE(chosen) << "the keyboard did not reach the folder";
        EXPECT_EQ(first, L"DesktopFolder");
        EXPECT_GT(rows, 20);
        EXPECT_EQ(repeated, 0) << "alias rows are not offered: each folder is listed once";
        EXPECT_EQ(desktopRows, 1);
        EXPECT_EQ(Utf8(description), Utf8(c.description));
        EXPECT_EQ(path.empty(), c.pathEmpty) << Utf8(path);
        if (c.pathStart) {
            EXPECT_EQ(_wcsnicmp(path.c_str(), c.pathStart, wcslen(c.pathStart)), 0) << Utf8(path);
        }
        EXPECT_EQ(Utf8(dialog.m_folderName.GetString()), Utf8(c.result));
    }
}

// The dropped list shows fewer rows than there are folders (its height is the template's, the
// rows' the font's): the last folders are brought into view with the list's scroll bar and taken
// with a click, the mouse alone. A list without one would show its last rows to the keys and the
// wheel only.
TEST(SystemFolderDialog, TheLastFolderIsReachedAndTakenWithTheMouseAlone)
{
    CTestApp app;
    CString message;
    ASSERT_EQ(InitGlobals(&message), 0u) << Utf8(message.GetString());
    CFolderDialog dialog;
    std::wstring last;
    std::string trouble;
    const auto pickLast = [&](HWND window) {
        HWND combo = ::GetDlgItem(window, IDC_SYSTEM_FOLDER_NAME);
        const int rows = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
        wchar_t text[128] = {};
        if (rows > 0 && ::SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(rows - 1), 0) < 128)
            ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(rows - 1), reinterpret_cast<LPARAM>(text));
        last = text;
        COMBOBOXINFO info{};
        info.cbSize = sizeof(info);
        if (!BringToForeground(window) || !::GetComboBoxInfo(combo, &info)) {
            trouble = "the dialog did not come to the front";
            return;
        }
        HWND list = info.hwndList;
        RECT button = info.rcButton;
        ::MapWindowPoints(combo, nullptr, reinterpret_cast<POINT*>(&button), 2);
        ClickAt({(button.left + button.right) / 2, (button.top + button.bottom) / 2});
        if (!WaitFor([&] { return ::IsWindowVisible(list) != FALSE; }, kGuiTimeoutMs)) {
            trouble = "the list did not drop";
            return;
        }
        RECT client{};
        ::GetClientRect(list, &client);
        const auto lastRowShown = [&](RECT& row) {
            return ::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(rows - 1), reinterpret_cast<LPARAM>(&row)) !=
                       LB_ERR &&
                   row.top >= 0 && row.bottom <= client.bottom;
        };
        RECT row{};
        const int itemHeight = static_cast<int>(::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
        if (lastRowShown(row)) {
            trouble = "the dropped list shows all " + std::to_string(rows) + " rows: nothing to scroll";
            return;
        }
        SCROLLBARINFO bar{};
        bar.cbSize = sizeof(bar);
        if (!(::GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) || !::GetScrollBarInfo(list, OBJID_VSCROLL, &bar)) {
            trouble = "the dropped list shows " + std::to_string(itemHeight > 0 ? client.bottom / itemHeight : 0) +
                      " of " + std::to_string(rows) + " rows and has no scroll bar";
            return;
        }
        // the bar's down arrow, clicked until the last row shows
        const POINT arrow{(bar.rcScrollBar.left + bar.rcScrollBar.right) / 2,
                          bar.rcScrollBar.bottom - ::GetSystemMetrics(SM_CYVSCROLL) / 2};
        for (int click = 0; click < rows && !lastRowShown(row); ++click) {
            const LRESULT top = ::SendMessageW(list, LB_GETTOPINDEX, 0, 0);
            ClickAt(arrow);
            WaitFor([&] { return ::SendMessageW(list, LB_GETTOPINDEX, 0, 0) != top; }, 5000);
        }
        if (!lastRowShown(row)) {
            trouble = "the scroll bar's arrow did not bring the last row into view";
            return;
        }
        ::MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&row), 2);
        ClickAt({row.left + 20, (row.top + row.bottom) / 2});
        if (!WaitFor([&] { return WindowText(combo) == last; }, kGuiTimeoutMs))
            trouble = "the click on the last row chose '" + Utf8(WindowText(combo)) + "'";
    };
    ModalDriver driver({L"#32770", L"System Folder Properties"}, [&](HWND window) {
        pickLast(window);
        // a list left dropped closes with the dialog
        PostClick(window, IDOK);
        if (!WaitFor([&] { return !::IsWindow(window); }, kGuiTimeoutMs))
            ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    const INT_PTR result = dialog.DoModal();
    EXPECT_TRUE(driver.Wait());
    EXPECT_EQ(trouble, "");
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Utf8(dialog.m_folderName.GetString()), Utf8(last));
}

// Drags with real input from one screen point to another in six steps, each waited for until the
// system reports the pointer there and the bar's thread has taken the move, so that the bar sees
// every move before the release.
void Drag(POINT from, POINT to)
{
    EXPECT_TRUE(MovePointerTo(from));
    EXPECT_TRUE(PressButton(MouseButton::Left, true));
    for (int step = 1; step <= 6; ++step)
        EXPECT_TRUE(MovePointerTo(POINT{from.x + (to.x - from.x) * step / 6, from.y + (to.y - from.y) * step / 6}));
    EXPECT_TRUE(PressButton(MouseButton::Left, false));
}

TEST_F(PickerTest, DraggingTheBarWidensTheTreeWithinItsRange)
{
    CBrowseFilesDlg dialog(&entries, CString());
    int widened = 0, narrowed = 0, clamped = 0;
    ModalDriver driver({nullptr, L"Files"}, [&](HWND window) {
        HWND tree = ::GetDlgItem(window, IDC_PICKER_TREE);
        HWND list = ::GetDlgItem(window, IDC_PICKER_LIST);
        HWND bar = VisibleSplitter(window);
        EXPECT_NE(bar, nullptr);
        if (!bar) {
            ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        EXPECT_TRUE(BringToForeground(window));
        const auto width = [](HWND w) {
            RECT r;
            ::GetWindowRect(w, &r);
            return static_cast<int>(r.right - r.left);
        };
        const int tree0 = width(tree), list0 = width(list);
        RECT b;
        ::GetWindowRect(bar, &b);
        const POINT centre{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
        Drag(centre, POINT{centre.x + 30, centre.y});
        // The panes may follow the drag's steps as they come: wait for the end, not the first move.
        WaitFor([&] { return width(tree) == tree0 + 30 && width(list) == list0 - 30; }, kGuiTimeoutMs);
        widened = width(tree) - tree0;
        narrowed = list0 - width(list);
        // a drag far beyond the range stops 50 pixels from where the bar started
        ::GetWindowRect(bar, &b);
        const POINT now{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
        Drag(now, POINT{now.x + 200, now.y});
        WaitFor([&] { return width(tree) == tree0 + 50; }, kGuiTimeoutMs);
        clamped = width(tree) - tree0;
        ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(driver.Wait());
    EXPECT_EQ(widened, 30);
    EXPECT_EQ(narrowed, 30);
    EXPECT_EQ(clamped, 50);
}

// The screen's pixel at a point, read as the tracker (drawn on the screen itself) shows it.
COLORREF ScreenPixel(POINT at)
{
    HDC screen = ::GetDC(nullptr);
    const COLORREF pixel = ::GetPixel(screen, at.x, at.y);
    ::ReleaseDC(nullptr, screen);
    return pixel;
}

// A mode cancelled while the button is held (WM_CANCELMODE takes the capture away, as the
// system does when another program comes forward): the release never reaches the bar. Its
// tracker must go from the screen, and the drag must end: a later pass of the pointer over the
// bar draws nothing and the panes keep their widths.
TEST_F(PickerTest, ACaptureLostWhileDraggingErasesTheTrackerAndEndsTheDrag)
{
    CBrowseFilesDlg dialog(&entries, CString());
    COLORREF before = CLR_INVALID, during = CLR_INVALID, afterLoss = CLR_INVALID, afterPass = CLR_INVALID;
    int treeGrowth = -1;
    ModalDriver driver({nullptr, L"Files"}, [&](HWND window) {
        HWND tree = ::GetDlgItem(window, IDC_PICKER_TREE);
        HWND bar = VisibleSplitter(window);
        EXPECT_NE(bar, nullptr);
        if (!bar) {
            ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        EXPECT_TRUE(BringToForeground(window));
        const auto width = [](HWND w) {
            RECT r;
            ::GetWindowRect(w, &r);
            return static_cast<int>(r.right - r.left);
        };
        const int tree0 = width(tree);
        RECT b;
        ::GetWindowRect(bar, &b);
        const POINT centre{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
        // the tracker's left line when the pointer rests 30 pixels right of the bar's centre
        const POINT line{centre.x + 30 - 1, centre.y};
        before = ScreenPixel(line);
        EXPECT_TRUE(MovePointerTo(centre));
        EXPECT_TRUE(PressButton(MouseButton::Left, true));
        for (int step = 1; step <= 3; ++step)
            EXPECT_TRUE(MovePointerTo(POINT{centre.x + 10 * step, centre.y}));
        WaitFor([&] { return ScreenPixel(line) != before; }, kGuiTimeoutMs);
        during = ScreenPixel(line);
        ::PostMessageW(bar, WM_CANCELMODE, 0, 0);
        WaitFor([&] { return ScreenPixel(line) == before; }, kGuiTimeoutMs);
        afterLoss = ScreenPixel(line);
        // let go over the list, then pass back over the bar and out again
        EXPECT_TRUE(PressButton(MouseButton::Left, false));
        EXPECT_TRUE(MovePointerTo(centre));
        EXPECT_TRUE(MovePointerTo(POINT{centre.x + 30, centre.y}));
        WaitFor([&] { return ScreenPixel(line) != before; }, 1000);
        afterPass = ScreenPixel(line);
        treeGrowth = width(tree) - tree0;
        ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(driver.Wait());
    EXPECT_NE(during, before) << "the drag drew its tracker";
    EXPECT_EQ(afterLoss, before) << "the tracker stayed on the screen after the capture went";
    EXPECT_EQ(afterPass, before) << "the drag went on after the capture went";
    EXPECT_EQ(treeGrowth, 0);
}

// A window with a bar between two panes, standing for a dialog that sets the bar's range from
// what its panes may lose; it records the distances the bar reports.
class CBarHost : public CWnd {
public:
    std::vector<int> moves;

    BOOL CreateHost()
    {
        return CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW),
                                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)),
                        L"bar host", WS_POPUP | WS_VISIBLE | WS_BORDER, 300, 200, 200, 120, nullptr, nullptr);
    }

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->code == CSplitterControl::kSplitterMoved) {
            moves.push_back(reinterpret_cast<const SplitterNotify*>(lParam)->delta);
            *pResult = 0;
            return TRUE;
        }
        return CWnd::OnNotify(wParam, lParam, pResult);
    }
};

// A bar whose owner has less room than its panes want gets a range from a negative distance on
// one side or both: a window narrower than the two panes' minimums. Such a range must not cross
// (its minimum above its maximum made the drag jump to the far side of the bar): a side without
// room keeps the bar from moving that way, and with no room on either side the bar stays where it
// is, as a bar without a range does. Distances beyond what a position can hold stop at its ends.
TEST_F(PickerTest, Bug_ABarWithNoRoomOnASideNeverMovesThatWay)
{
    struct Case {
        const char* name;
        int before, after;   // the range asked for
        int dragBy;          // pixels to the right (negative: left)
        int moved;           // the distance the bar reports
    };
    const Case cases[] = {
        // panes of 30 and 165 pixels that want 40 each: 10 short on the left
        {"short on the left, dragged left", -10, 125, -30, 0},
        {"short on the left, dragged right", -10, 125, 30, 30},
        // narrower than the two minimums: short on both sides
        {"short on both sides, dragged right", -10, -12, 30, 0},
        {"short on both sides, dragged left", -10, -12, -30, 0},
        {"no bound at all", INT_MAX, INT_MAX, 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBarHost host;
        ASSERT_TRUE(host.CreateHost());
        CSplitterControl bar;
        ASSERT_TRUE(bar.Create(CRect(30, 10, 31, 100), &host));
        bar.SetRange(c.before, c.after);
        ASSERT_TRUE(BringToForeground(host.m_hWnd));
        RECT b;
        ::GetWindowRect(bar.m_hWnd, &b);
        const POINT centre{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
        std::atomic<bool> dragged{false};
        ModalDriver driver({nullptr, L"bar host"}, [&](HWND) {
            Drag(centre, POINT{centre.x + c.dragBy, centre.y});
            dragged = true;
        });
        EXPECT_TRUE(PumpUntil([&] { return dragged && !host.moves.empty(); }));
        EXPECT_TRUE(driver.Wait());
        EXPECT_EQ(host.moves, std::vector<int>{c.moved});
        ::GetWindowRect(bar.m_hWnd, &b);
        EXPECT_EQ((b.left + b.right) / 2, centre.x + c.moved) << "the bar stands where it reported";
        host.DestroyWindow();
    }
}

// ---- the icon picker ----

// A copy of the icon fixture module with two more groups made at run time, since a resource
// script cannot name a group with a leading digit: "7ZIP" and a name of 200 characters, both
// holding the image of group 101.
CString ModuleWithNamedGroups(const ScratchFolder& scratch, const std::wstring& longName)
{
    const CString copy = scratch / L"icons.dll";
    if (!::CopyFileW(FixturePath(L"icon_groups.dll"), copy, FALSE))
        return CString();
    HMODULE module = ::LoadLibraryExW(copy, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module)
        return CString();
    HRSRC groupInfo = ::FindResourceW(module, MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    std::vector<uint8_t> group;
    if (groupInfo) {
        const auto* data = static_cast<const uint8_t*>(::LockResource(::LoadResource(module, groupInfo)));
        group.assign(data, data + ::SizeofResource(module, groupInfo));
    }
    ::FreeLibrary(module);
    if (group.empty())
        return CString();
    HANDLE update = ::BeginUpdateResourceW(copy, FALSE);
    if (!update)
        return CString();
    for (const wchar_t* name : {L"7ZIP", longName.c_str()})
        ::UpdateResourceW(update, RT_GROUP_ICON, name, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), group.data(),
                          static_cast<DWORD>(group.size()));
    return ::EndUpdateResourceW(update, FALSE) ? copy : CString();
}

TEST(IconPicker, EachItemReturnsItsOwnGroupNumberOrName)
{
    CTestApp app;
    ScratchFolder scratch;
    const std::wstring longName = L"ICON" + std::wstring(196, L'X');
    const CString module = ModuleWithNamedGroups(scratch, longName);
    ASSERT_FALSE(module.IsEmpty());
    struct Case {
        std::wstring caption;
        WORD number;
        std::wstring name;
    } cases[] = {
        {L"101", 101, L""},
        {L"MAINICON", 0, L"MAINICON"},
        {L"7ZIP", 0, L"7ZIP"},
        {longName, 0, longName},
    };
    for (const Case& c : cases) {
        CSelectIcoDlg dialog;
        dialog.m_file = module;
        std::vector<std::wstring> captions;
        bool okAtStart = false;
        ModalDriver driver({nullptr, L"Icon"}, [&](HWND window) {
            HWND list = ::GetDlgItem(window, IDC_ICON_LIST);
            okAtStart = ::IsWindowEnabled(::GetDlgItem(window, IDOK)) != FALSE;
            captions = ListTexts(list);
            const int row = RowOf(list, c.caption.c_str());
            if (row >= 0) {
                SelectRow(list, row);
                ::PostMessageW(window, WM_COMMAND, IDOK, 0);
            } else {
                ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
            }
        });
        ASSERT_EQ(dialog.DoModal(), IDOK) << Utf8(c.caption);
        EXPECT_TRUE(driver.Wait());
        EXPECT_TRUE(okAtStart) << "the first group is selected";
        EXPECT_EQ(captions.size(), 5u) << "1, 101, MAINICON, 7ZIP and the long name";
        EXPECT_EQ(dialog.GroupNumber(), c.number) << Utf8(c.caption);
        EXPECT_EQ(std::wstring(dialog.GroupName().GetString()), c.name) << Utf8(c.caption);
    }

    // a file that is no module lists nothing and keeps OK disabled
    ASSERT_TRUE(WriteAllBytes(scratch / L"plain.ico", std::vector<uint8_t>(64, 'x')));
    CSelectIcoDlg dialog;
    dialog.m_file = scratch / L"plain.ico";
    bool okEnabled = true;
    int count = -1;
    ModalDriver driver({nullptr, L"Icon"}, [&](HWND window) {
        okEnabled = ::IsWindowEnabled(::GetDlgItem(window, IDOK)) != FALSE;
        count = static_cast<int>(::SendMessageW(::GetDlgItem(window, IDC_ICON_LIST), LVM_GETITEMCOUNT, 0, 0));
        ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(driver.Wait());
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(okEnabled);
}

// ---- image lists: one owner each ----

// A list view made without LVS_SHAREIMAGELISTS destroys its image lists with itself, and the
// dialog's or view's member then destroys the same handle again. Each list of the editor leaves
// them to their member: the handle outlives the list's window while its dialog object lives.
// The file list's view dies with its window, and its member with it: so the list is handed an
// image list the test owns, and the test looks at that one after the window is gone.
TEST_F(FilesPanelTest, TheFileListLeavesItsImagesToItsView)
{
    ASSERT_TRUE(IsLiveImageList(ListViewImageList(List().m_hWnd, LVSIL_SMALL))) << "the list shows no images";
    const HIMAGELIST owned = ::ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 2);
    ASSERT_NE(owned, nullptr);
    List().SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(owned));
    panel.Release();
    host.DestroyWindow();   // the panel and both views with it
    ASSERT_TRUE(panel.m_hWnd == nullptr);
    EXPECT_TRUE(IsLiveImageList(owned)) << "the file list destroyed the image list it was shown";
    ::ImageList_Destroy(owned);
}

TEST(ListImageLists, ThePickersListsLeaveTheirImagesToTheirDialogs)
{
    CTestApp app;
    ScratchFolder scratch;
    CFileEntries entries;
    entries.Add(Entry(L"Temp\\setup.exe", CFileEntry::kindFile, L"C:\\nowhere\\x"));
    const CString module = ModuleWithNamedGroups(scratch, L"LONG");
    ASSERT_FALSE(module.IsEmpty());

    struct Shown {
        HIMAGELIST images = nullptr;
        LONG style = 0;
    };
    auto capture = [](Shown& shown, int listId, int kind) {
        return [&shown, listId, kind](HWND window) {
            HWND list = ::GetDlgItem(window, listId);
            shown.images = ListViewImageList(list, kind);
            shown.style = ::GetWindowLongW(list, GWL_STYLE);
            ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        };
    };
    Shown files, icons;
    CBrowseFilesDlg filesDialog(&entries, L".exe");
    {
        ModalDriver driver({nullptr, L"Files"}, capture(files, IDC_PICKER_LIST, LVSIL_SMALL));
        EXPECT_EQ(filesDialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(driver.Wait());
    }
    CSelectIcoDlg iconDialog;
    iconDialog.m_file = module;
    {
        ModalDriver driver({nullptr, L"Icon"}, capture(icons, IDC_ICON_LIST, LVSIL_NORMAL));
        EXPECT_EQ(iconDialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(driver.Wait());
    }
    // the windows are gone, the dialog objects are not: their image lists must still be there
    for (const auto& [name, shown] : {std::pair{"file picker", files}, std::pair{"icon picker", icons}}) {
        EXPECT_TRUE(shown.style & LVS_SHAREIMAGELISTS) << name;
        ASSERT_NE(shown.images, nullptr) << name;
        EXPECT_TRUE(IsLiveImageList(shown.images)) << name << ": the list destroyed its dialog's image list";
    }
}

// ---- the file-open dialogs ----

// Whether a file-open dialog shows its "Open as read-only" box.
bool OffersOpenAsReadOnly(HWND dialog)
{
    HWND box = ::GetDlgItem(dialog, chx1);
    return box && ::IsWindowVisible(box);
}

// Each file-open dialog of the editor is the system's plain one with only the options its command
// asks for: "Add &File...", the icon picker's "Browse..." and the shortcut dialog's icon button
// (with a target that offers no icon) all show the dialog's "Open as read-only" box.
TEST_F(FilesPanelTest, EveryFileOpenDialogOfTheEditorShowsItsReadOnlyBox)
{
    ShowApp();
    struct Seen {
        bool opened = false;
        bool readOnlyBox = false;
    };
    // Answers the next "Open" dialog with Cancel, noting what it showed.
    const auto watchOpen = [](Seen& seen) {
        return std::make_unique<ModalDriver>(WindowQuery{L"#32770", L"Open"}, [&seen](HWND dialog) {
            seen.readOnlyBox = OffersOpenAsReadOnly(dialog);
            seen.opened = true;
            ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        });
    };
    // Clicks button in the dialog of that title, waits for the "Open" dialog to be seen and to
    // close, then cancels the dialog.
    const auto pressThenCancel = [](const wchar_t* title, int button, Seen& seen) {
        return std::make_unique<ModalDriver>(WindowQuery{L"#32770", title}, [&seen, button](HWND dialog) {
            PostClick(dialog, button);
            WaitFor([&] { return seen.opened; }, kGuiTimeoutMs);
            WaitFor([&] { return ::GetLastActivePopup(dialog) == dialog; }, kGuiTimeoutMs);
            ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        });
    };

    {
        SCOPED_TRACE("Add File");
        Seen seen;
        auto open = watchOpen(seen);
        List().SendMessage(WM_COMMAND, ID_FILES_ADD_FILES);
        EXPECT_TRUE(open->Wait());
        EXPECT_TRUE(seen.readOnlyBox);
    }
    {
        SCOPED_TRACE("the icon picker's Browse");
        Seen seen;
        auto open = watchOpen(seen);
        auto outer = pressThenCancel(L"Icon", IDC_ICON_BROWSE, seen);
        CSelectIcoDlg picker;
        EXPECT_EQ(picker.DoModal(), IDCANCEL);
        EXPECT_TRUE(outer->Wait());
        EXPECT_TRUE(open->Wait());
        EXPECT_TRUE(seen.readOnlyBox);
    }
    {
        SCOPED_TRACE("the shortcut's icon button");
        Seen seen;
        auto open = watchOpen(seen);
        auto outer = pressThenCancel(L"Edit Shortcut", IDC_SHORTCUT_ICON, seen);
        CFileEntry shortcut = Entry(L"ProgramFilesFolder\\App\\New Shortcut", CFileEntry::kindShortcut);
        CShortcutDlg dialog;
        dialog.m_outputFolder = scratch.Path();
        dialog.InitNew(&Files(), &shortcut, shortcut.m_path);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(outer->Wait());
        EXPECT_TRUE(open->Wait());
        EXPECT_TRUE(seen.readOnlyBox);
    }
}

// ---- the shortcut dialog ----

TEST(ShortcutDialog, WritesTheEntryAndItsIconOnlyWhenOkPasses)
{
    CTestApp app;
    ScratchFolder scratch;
    ASSERT_TRUE(::CopyFileW(FixturePath(L"icon_groups.dll"), scratch / L"app.exe", FALSE));
    CFileEntries entries;
    entries.Add(Entry(L"ProgramFilesFolder\\App\\app.exe", CFileEntry::kindFile, scratch / L"app.exe"));
    entries.Add(Entry(L"ProgramFilesFolder\\App\\b.exe", CFileEntry::kindFile, scratch / L"app.exe"));
    CFileEntry shortcut = Entry(L"ProgramFilesFolder\\App\\Shortcut to app.exe", CFileEntry::kindShortcut,
                                L"ProgramFilesFolder\\App\\app.exe");
    shortcut.m_attributes = 0;
    const CFileEntry before = shortcut;

    // Runs the dialog: choose an icon, type name, press OK (and Cancel when it stays open).
    const auto run = [&](const wchar_t* name, CString& tempSeen, bool& stayedOpen) {
        CShortcutDlg dialog;
        dialog.m_outputFolder = scratch.Path();
        dialog.InitNew(&entries, &shortcut, shortcut.m_path);
        CString suggested;
        dialog.chooseIcon = [&](const CString& offered, CShortcutDlg::IconChoice& choice) {
            suggested = offered;
            choice.source = offered;
            choice.name = L"MAINICON";
            return true;
        };
        ModalDriver driver({nullptr, L"Edit Shortcut"}, [&](HWND window) {
            ::SendMessageW(window, WM_COMMAND, IDC_SHORTCUT_ICON, 0);
            tempSeen = dialog.TempIconFile();
            ::SetDlgItemTextW(window, IDC_ENTRY_NAME, name);
            ::SendMessageW(window, WM_COMMAND, IDOK, 0);
            // an OK that passed closes the dialog; one that was refused leaves it for Cancel
            if (!WaitFor([&] { return !::IsWindow(window) || !::IsWindowVisible(window); }, 3000))
                ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        });
        const INT_PTR result = dialog.DoModal();
        stayedOpen = result == IDCANCEL;
        EXPECT_TRUE(driver.Wait());
        EXPECT_EQ(suggested, scratch / L"app.exe") << "the target's own file offers its icons";
        return std::make_pair(result, dialog.IconFilePath());
    };

    CString temp;
    bool stayedOpen = false;
    auto [refused, iconFile] = run(L"b.exe", temp, stayedOpen);
    EXPECT_EQ(refused, IDCANCEL);
    EXPECT_TRUE(stayedOpen) << "a new shortcut cannot take a file's name";
    EXPECT_FALSE(temp.IsEmpty());
    EXPECT_FALSE(FileExists(temp)) << "Cancel deletes the temporary icon";
    EXPECT_FALSE(FileExists(iconFile)) << "no icon before OK passed";
    EXPECT_EQ(shortcut.m_path, before.m_path);
    EXPECT_EQ(shortcut.m_sourcePath, before.m_sourcePath);

    auto [accepted, storedIcon] = run(L" Tool ", temp, stayedOpen);
    EXPECT_EQ(accepted, IDOK);
    EXPECT_FALSE(stayedOpen);
    EXPECT_EQ(shortcut.m_path, L"ProgramFilesFolder\\App\\Tool");
    EXPECT_EQ(storedIcon, scratch.Path() + L"\\resources\\I" + shortcut.m_id + L".ico");
    EXPECT_TRUE(FileExists(storedIcon));
    EXPECT_FALSE(FileExists(temp));
}

// A shortcut "Plain" to plain.exe, a file with no icon, beside a copy of the icon module icons.dll.
// The target picker of the shortcut dialog looks for a file kept in the package (no source path
// of its own) in the package's output folder, as the file list does: it is a file row, not a
// missing one.
TEST(ShortcutDialog, TheTargetPickerFindsFilesKeptBesideThePackageFile)
{
    CTestApp app;
    ScratchFolder scratch;
    ASSERT_TRUE(::CreateDirectoryW(scratch / L"ProgramFilesFolder", nullptr));
    ASSERT_TRUE(::CreateDirectoryW(scratch / L"ProgramFilesFolder\\App", nullptr));
    ASSERT_TRUE(WriteAllBytes(scratch / L"ProgramFilesFolder\\App\\kept.exe", std::vector<uint8_t>(10, 'k')));
    // a moved output folder that holds only the other file
    ScratchFolder output;
    ASSERT_TRUE(::CreateDirectoryW(output / L"ProgramFilesFolder", nullptr));
    ASSERT_TRUE(::CreateDirectoryW(output / L"ProgramFilesFolder\\App", nullptr));
    ASSERT_TRUE(WriteAllBytes(output / L"ProgramFilesFolder\\App\\gone.exe", std::vector<uint8_t>(10, 'g')));
    CFileEntries entries;
    entries.Add(Entry(L"ProgramFilesFolder\\", CFileEntry::kindRoot));
    entries.Add(Entry(L"ProgramFilesFolder\\App\\kept.exe", CFileEntry::kindFile));
    entries.Add(Entry(L"ProgramFilesFolder\\App\\gone.exe", CFileEntry::kindFile));
    CFileEntry shortcut = Entry(L"ProgramFilesFolder\\App\\Run", CFileEntry::kindShortcut,
                                L"ProgramFilesFolder\\App\\kept.exe");
    CShortcutDlg dialog;
    dialog.m_outputFolder = output.Path();
    dialog.m_packageFolder = scratch.Path();
    dialog.InitNew(&entries, &shortcut, shortcut.m_path);
    std::vector<std::pair<std::wstring, int>> rows;
    ModalDriver driver({nullptr, L"Edit Shortcut"}, [&](HWND window) {
        ::PostMessageW(window, WM_COMMAND, IDC_SHORTCUT_BROWSE_TARGET, 0);
        HWND picker = nullptr;
        WaitFor([&] { return (picker = FindProcessWindow({nullptr, L"Files"})) != nullptr; }, kGuiTimeoutMs);
        if (picker) {
            HWND list = ::GetDlgItem(picker, IDC_PICKER_LIST);
            for (const std::wstring& text : ListTexts(list)) {
                LVITEMW item{};
                item.mask = LVIF_IMAGE;
                item.iItem = RowOf(list, text.c_str());
                ::SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
                rows.emplace_back(text, item.iImage);
            }
            ::PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
            WaitFor([&] { return !::IsWindow(picker); }, kGuiTimeoutMs);
        }
        ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(driver.Wait());
    // images of the file editor: 2 a file, 4 a file whose source is missing
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::pair<std::wstring, int>>{{L"gone.exe", 4}, {L"kept.exe", 2}}));
}

struct PlainTargetShortcut {
    PlainTargetShortcut()
    {
        EXPECT_TRUE(::CopyFileW(FixturePath(L"icon_groups.dll"), scratch / L"icons.dll", FALSE));
        EXPECT_TRUE(WriteAllBytes(scratch / L"plain.exe", std::vector<uint8_t>(64, 'x')));
        entries.Add(Entry(L"ProgramFilesFolder\\App\\plain.exe", CFileEntry::kindFile, scratch / L"plain.exe"));
        shortcut = Entry(L"ProgramFilesFolder\\App\\Plain", CFileEntry::kindShortcut, L"ProgramFilesFolder\\App\\plain.exe");
        shortcut.m_attributes = 0;
    }
    ScratchFolder scratch;
    CFileEntries entries;
    CFileEntry shortcut;
};

TEST(ShortcutDialog, TheButtonDrawsTheChosenIconAndTheStoredOneNextTime)
{
    CTestApp app;
    PlainTargetShortcut plain;
    ScratchFolder& scratch = plain.scratch;
    CFileEntries& entries = plain.entries;
    CFileEntry& shortcut = plain.shortcut;
    // The fixture's icon (tests/app/fixtures/icon.ico) is drawn in these two colours, among others.
    const auto iconShown = [](HWND button) {
        const RgbImage image = CaptureClient(button, CaptureMethod::Print);
        const RECT all = {0, 0, image.width, image.height};
        return CountColour(image, all, RGB(150, 110, 40)) >= 32 && CountColour(image, all, RGB(240, 200, 60)) >= 8;
    };
    struct Seen {
        bool iconAtOpen = false;
        std::wstring captionAtOpen;
        bool iconAfterChoice = false;
        std::wstring captionAfterChoice;
    };
    const auto run = [&](bool choose, Seen& seen) {
        CShortcutDlg dialog;
        dialog.m_outputFolder = scratch.Path();
        dialog.InitNew(&entries, &shortcut, shortcut.m_path);
        dialog.chooseIcon = [&](const CString&, CShortcutDlg::IconChoice& choice) {
            choice.source = scratch / L"icons.dll";
            choice.name = L"MAINICON";
            return true;
        };
        ModalDriver driver({nullptr, L"Edit Shortcut"}, [&](HWND window) {
            HWND button = ::GetDlgItem(window, IDC_SHORTCUT_ICON);
            seen.iconAtOpen = iconShown(button);
            seen.captionAtOpen = WindowText(button);
            if (choose) {
                ::SendMessageW(window, WM_COMMAND, IDC_SHORTCUT_ICON, 0);
                seen.iconAfterChoice = iconShown(button);
                seen.captionAfterChoice = WindowText(button);
            }
            ::SendMessageW(window, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(driver.Wait());
    };

    // The target has no icon: the button keeps its caption until an icon is chosen, then draws it.
    Seen first;
    run(true, first);
    EXPECT_FALSE(first.iconAtOpen);
    EXPECT_EQ(first.captionAtOpen, L"...");
    EXPECT_TRUE(first.iconAfterChoice) << "the chosen icon is drawn on the button";
    EXPECT_EQ(first.captionAfterChoice, L"");
    ASSERT_TRUE(FileExists(scratch.Path() + L"\\resources\\I" + shortcut.m_id + L".ico"));

    // The next time the stored icon file shows at once.
    Seen second;
    run(false, second);
    EXPECT_TRUE(second.iconAtOpen);
    EXPECT_EQ(second.captionAtOpen, L"");
}

// A stored icon index of -1 asks ExtractIconW for the module's icon count, not an icon: it must
// not be taken for an icon handle, and the dialog goes on to the target's icon.
TEST(ShortcutDialog, AnIconIndexOfMinusOneIsNoIcon)
{
    CTestApp app;
    PlainTargetShortcut plain;
    ScratchFolder& scratch = plain.scratch;
    CFileEntries& entries = plain.entries;
    CFileEntry& shortcut = plain.shortcut;
    shortcut.m_iconFile = L"icons.dll";
    shortcut.m_iconIndex = -1;

    CShortcutDlg dialog;
    dialog.m_outputFolder = scratch.Path();
    dialog.InitNew(&entries, &shortcut, shortcut.m_path);
    std::wstring caption;
    ModalDriver driver({nullptr, L"Edit Shortcut"}, [&](HWND window) {
        caption = WindowText(::GetDlgItem(window, IDC_SHORTCUT_ICON));
        ::SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(driver.Wait());
    EXPECT_EQ(caption, L"...") << "no icon was found, so the button keeps its caption";
}

}  // namespace

namespace {

// ---- the file dialog ----

// Each dialog binds only its own kind of entry: the shortcut dialog writes its "Advertised" check
// into the attributes, which on a file would clear Vital, and the file dialog's attribute boxes
// mean nothing to a shortcut or a folder.
TEST(EntryDialogs, Bug_EachDialogBindsOnlyItsOwnKindOfEntry)
{
    CTestApp app;
    CFileEntries entries;
    entries.Add(Entry(L"ProgramFilesFolder\\App\\", CFileEntry::kindFolder));
    entries.Add(Entry(L"ProgramFilesFolder\\App\\a.exe", CFileEntry::kindFile, L"C:\\src\\a.exe"));
    entries.Add(Entry(L"ProgramFilesFolder\\App\\Run", CFileEntry::kindShortcut, L"ProgramFilesFolder\\App\\a.exe"));
    struct Row {
        const wchar_t* path;
        bool file, shortcut;   // whether the file dialog, the shortcut dialog binds it
    };
    const Row rows[] = {
        {L"ProgramFilesFolder\\App\\a.exe", true, false},
        {L"programfilesfolder\\app\\RUN", false, true},
        {L"ProgramFilesFolder\\App\\", false, false},
        {L"ProgramFilesFolder\\App\\none", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Utf8(row.path));
        CFileDlg file;
        EXPECT_EQ(file.Init(&entries, row.path), row.file);
        EXPECT_EQ(file.Entry() != nullptr, row.file);
        CShortcutDlg shortcut;
        EXPECT_EQ(shortcut.Init(&entries, row.path), row.shortcut);
        EXPECT_EQ(shortcut.Entry() != nullptr, row.shortcut);
    }
}

TEST(FileDialog, NamesAttributesAndRefusalsAsTheRealDialogTakesThem)
{
    CTestApp app;
    struct Row {
        const char* name;
        const wchar_t* typed;        // into the name box
        bool clearVital, setHidden;
        bool accepted;               // false: the dialog stays open (then Cancel)
        const wchar_t* path;         // the entry's path afterwards
        int attributes;              // the entry's attributes afterwards
    } const rows[] = {
        {"forbidden characters go", L"a:b.exe", false, false, true, L"ProgramFilesFolder\\App\\ab.exe", 0x4000 | 512},
        {"another case of its own name", L"A.EXE", false, false, true, L"ProgramFilesFolder\\App\\A.EXE", 0x4000 | 512},
        {"vital cleared, hidden set, other bits kept", L"a.exe", true, true, true, L"ProgramFilesFolder\\App\\a.exe",
         0x4000 | 2},
        {"only forbidden characters", L" :*? ", false, false, false, L"ProgramFilesFolder\\App\\a.exe", 0x4000 | 512},
        {"blanks", L"   ", false, false, false, L"ProgramFilesFolder\\App\\a.exe", 0x4000 | 512},
        {"the name of another file of the folder", L"B.exe", true, false, false, L"ProgramFilesFolder\\App\\a.exe",
         0x4000 | 512},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CFileEntries entries;
        entries.Add(Entry(L"ProgramFilesFolder\\App\\", CFileEntry::kindFolder));
        CFileEntry file = Entry(L"ProgramFilesFolder\\App\\a.exe", CFileEntry::kindFile, L"C:\\src\\a.exe");
        file.m_attributes = 0x4000 | CFileEntry::attrVital;
        entries.Add(file);
        entries.Add(Entry(L"ProgramFilesFolder\\App\\b.exe", CFileEntry::kindFile, L"C:\\src\\b.exe"));

        CFileDlg dialog;
        ASSERT_TRUE(dialog.Init(&entries, L"programfilesfolder\\app\\A.exe")) << "found whatever the case";
        std::wstring shownName;
        int focusAfterRefusal = 0;
        ModalDriver driver({nullptr, L"Edit File"}, [&](HWND window) {
            shownName = WindowText(::GetDlgItem(window, IDC_ENTRY_NAME));
            ::SendMessageW(::GetDlgItem(window, IDC_ENTRY_NAME), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(row.typed));
            if (row.clearVital)
                ::SendMessageW(::GetDlgItem(window, IDC_FILE_VITAL), BM_SETCHECK, BST_UNCHECKED, 0);
            if (row.setHidden)
                ::SendMessageW(::GetDlgItem(window, IDC_FILE_HIDDEN), BM_SETCHECK, BST_CHECKED, 0);
            ::PostMessageW(window, WM_COMMAND, IDOK, 0);
            // an OK that passed closes the dialog; a refused one leaves it open, focus on the name
            if (!WaitFor([&] { return !::IsWindow(window) || !::IsWindowVisible(window); }, 3000)) {
                focusAfterRefusal = ::GetDlgCtrlID(FocusOfThread(window));
                ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
            }
        });
        EXPECT_EQ(dialog.DoModal(), row.accepted ? IDOK : IDCANCEL);
        ASSERT_TRUE(driver.Wait());
        EXPECT_EQ(shownName, L"a.exe");
        if (!row.accepted) {
            EXPECT_EQ(focusAfterRefusal, IDC_ENTRY_NAME);
        }
        EXPECT_EQ(entries[1].m_path, row.path);
        EXPECT_EQ(entries[1].m_attributes, row.attributes);
        EXPECT_EQ(entries[2].m_path, L"ProgramFilesFolder\\App\\b.exe") << "the other file is never touched";
    }
}

}  // namespace
