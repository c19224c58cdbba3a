// The item operations the path-keyed trees share, over a real tree control: item paths, names
// compared without regard to case, the checks that end a label edit, and the prefix move a rename
// makes over the records.

#include "app/TreeItems.h"

#include "engine/model/Feature.h"
#include "engine/storage/PackageFile.h"

#include "framework/Array.h"
#include "framework/window/WinApp.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Declared first in the fixture, so the application object is built before the windows and
// destroyed after them, since members are destroyed in reverse order.
class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp(L"Tree Item Tests") {}
};

// Carries only the path that MovePathPrefix rewrites through the accessor the test passes it.
struct Record {
    CString path;
};
using Records = CArray<Record, const Record&>;

// Copies each record's path into a std::wstring vector so one EXPECT_EQ can compare the whole
// array, in order, and print it on failure.
std::vector<std::wstring> Paths(const Records& records)
{
    std::vector<std::wstring> paths;
    for (INT_PTR i = 0; i < records.GetSize(); ++i)
        paths.emplace_back(records[i].path.GetString());
    return paths;
}

// A tree control in a hidden top-level window, holding the folders ProgramFilesFolder (with
// Vendor, which holds App, and Common) and Other.
class TreeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without WS_VISIBLE the host is never shown; it only parents the tree control.
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"tree items", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300,
                                  nullptr, nullptr));
        // The control fills the host's 300 by 300 client area as a child window.
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_EDITLABELS, CRect(0, 0, 300, 300), &host, 100));
        treeitems::CTreePathIndex index(tree);
        // The second path differs from the first only in case, so it must reuse the
        // ProgramFilesFolder and Vendor items. The first ends in a file name, so app.exe adds no
        // item. That leaves five items. The image callback gives 0 to roots and 1 to every other
        // folder; the first test reads both back.
        for (const wchar_t* path : {L"ProgramFilesFolder\\Vendor\\App\\app.exe", L"PROGRAMFILESFOLDER\\vendor\\",
                                    L"ProgramFilesFolder\\Common\\", L"Other\\"})
            index.AddPath(path, [](bool isRoot, const CString&) { return isRoot ? 0 : 1; });
        // Vendor is looked up as "VENDOR", so SetUp itself depends on FindChild ignoring case. The
        // null checks let ASSERT_NE stop the test if any step found nothing.
        root = tree.GetRootItem();
        vendor = treeitems::FindChild(tree, root, L"VENDOR");
        app = vendor ? tree.GetChildItem(vendor) : nullptr;
        ASSERT_NE(app, nullptr);
    }
    void TearDown() override
    {
        // The child tree is destroyed before its host window.
        tree.DestroyWindow();
        host.DestroyWindow();
    }

    CTestApp theApp;
    CWnd host;
    CTreeCtrl tree;
    // Set by SetUp and read by the tests; null until then.
    HTREEITEM root = nullptr, vendor = nullptr, app = nullptr;
};

TEST_F(TreeFixture, PathsBuildOneItemPerFolderWhateverTheCaseAndFileNamesMakeNone)
{
    EXPECT_EQ(tree.GetCount(), 5u) << "ProgramFilesFolder, Vendor, App, Common, Other";
    EXPECT_EQ(tree.GetItemText(root), L"ProgramFilesFolder") << "the first spelling names the item";
    EXPECT_EQ(treeitems::ItemPath(tree, app), L"ProgramFilesFolder\\Vendor\\App\\");
    EXPECT_EQ(tree.GetChildItem(app), nullptr) << "app.exe is no tree item";
    // With no item, ItemPath yields a single backslash.
    EXPECT_EQ(treeitems::ItemPath(tree, nullptr), L"\\");
    // A null parent searches the root level, where "other" matches the root Other in spite of its
    // case.
    EXPECT_EQ(treeitems::FindChild(tree, nullptr, L"other"), tree.GetNextSiblingItem(root));
    EXPECT_EQ(treeitems::FindChild(tree, root, L"App"), nullptr) << "only direct children count";
    EXPECT_EQ(treeitems::FindItemByPath(tree, L"ProgramFilesFolder\\Vendor\\App\\"), app);
    // FindItemByPath compares whole levels exactly, unlike FindChild: a lower-case "vendor" finds
    // nothing.
    EXPECT_EQ(treeitems::FindItemByPath(tree, L"ProgramFilesFolder\\vendor\\App\\"), nullptr)
        << "the remembered folder is matched exactly";
    // Reads the image indices straight from the control with TVM_GETITEMW, so the test checks what
    // AddPath stored rather than a wrapper's view of it.
    TVITEMW item{};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = app;
    ASSERT_TRUE(::SendMessageW(tree.m_hWnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(item.iImage, 1);
    EXPECT_EQ(item.iSelectedImage, 1);
    item.hItem = root;
    ASSERT_TRUE(::SendMessageW(tree.m_hWnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(item.iImage, 0);
}

TEST_F(TreeFixture, SortingOrdersTheChildrenOfOneItemByText)
{
    // InsertItem appends "Apps" after Vendor and Common. Only SortChildren can move it to the
    // front, giving Apps, Common, Vendor.
    tree.InsertItem(L"Apps", root);
    treeitems::SortChildren(tree, root);
    std::vector<std::wstring> order;
    for (HTREEITEM child = tree.GetChildItem(root); child; child = tree.GetNextSiblingItem(child))
        order.emplace_back(tree.GetItemText(child).GetString());
    EXPECT_EQ(order, (std::vector<std::wstring>{L"Apps", L"Common", L"Vendor"}));
}

TEST_F(TreeFixture, LabelEditChecks)
{
    // Treats SystemFolder and Other as the names a root item may take; any other name for a root
    // is refused.
    const auto systemName = [](const CString& name) { return name == L"SystemFolder" || name == L"Other"; };
    // The expected name and prefixes default to null and are read only for cases that should be
    // accepted.
    struct Case {
        const char* what;
        HTREEITEM item;
        const wchar_t* typed;
        const wchar_t* oldLabel;
        bool accepted;
        const wchar_t* name = nullptr;
        const wchar_t* oldPrefix = nullptr;
        const wchar_t* newPrefix = nullptr;
    } cases[] = {
        {"cancelled", app, nullptr, L"App", false},
        {"blank", app, L"   ", L"App", false},
        {"forbidden character refused, not cleaned", app, L"To:ol", L"App", false},
        {"a sibling's name in other case", vendor, L"COMMON", L"Vendor", false},
        {"its own name in other case", app, L"app", L"App", false},
        {"a root may only take a root name", root, L"Whatever", L"ProgramFilesFolder", false},
        {"another root's name", root, L"other", L"ProgramFilesFolder", false},
        {"trimmed and accepted", app, L"  Tool ", L"App", true, L"Tool", L"ProgramFilesFolder\\Vendor\\App\\",
         L"ProgramFilesFolder\\Vendor\\Tool\\"},
        {"a root taking a root name", root, L"SystemFolder", L"ProgramFilesFolder", true, L"SystemFolder",
         L"ProgramFilesFolder\\", L"SystemFolder\\"},
    };
    for (const Case& c : cases) {
        const treeitems::LabelEditCheck check = treeitems::CheckLabelEdit(tree, c.item, c.typed, c.oldLabel, systemName);
        EXPECT_EQ(check.accepted, c.accepted) << c.what;
        // Both flags are required, so a case wrongly refused is reported once, by the line above,
        // without also comparing unset results.
        if (c.accepted && check.accepted) {
            EXPECT_EQ(check.name, c.name) << c.what;
            EXPECT_EQ(check.oldPrefix, c.oldPrefix) << c.what;
            EXPECT_EQ(check.newPrefix, c.newPrefix) << c.what;
        }
    }
}

// Each case checks that HasForbiddenChars is true exactly when RemoveForbiddenChars changes the
// name. For example, "x<y>|z?" loses four characters and becomes "xyz", while "New Folder" is left
// unchanged and so reports none.
TEST(TreeItemNames, ForbiddenCharactersAreTakenOut)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* clean;
    } cases[] = {
        {L"a:b", L"ab"},
        {L"New Folder", L"New Folder"},
        {L"\\/:*?\"<>|", L""},
        {L"x<y>|z?", L"xyz"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(treeitems::RemoveForbiddenChars(c.name), c.clean);
        EXPECT_EQ(treeitems::HasForbiddenChars(c.name), CString(c.name) != c.clean);
    }
}

TEST(TreeItemMoves, ARenameMovesEveryRecordBelowTheFolderWhateverItsCase)
{
    Records records;
    // The prefix "ProgramFilesFolder\A\" matches three records, ignoring case: the folder itself,
    // the lower-case x.exe and Sub\y.dll. It does not match AB, which differs within that level,
    // the shorter "ProgramFilesFolder\", or the SystemFolder record. Matched records take the new
    // prefix's spelling, so "programfilesfolder\a\x.exe" becomes "ProgramFilesFolder\C\x.exe".
    for (const wchar_t* path : {L"ProgramFilesFolder\\A\\", L"programfilesfolder\\a\\x.exe", L"ProgramFilesFolder\\A\\Sub\\y.dll",
                                L"ProgramFilesFolder\\AB\\z.dll", L"ProgramFilesFolder\\", L"SystemFolder\\A\\w.dll"})
        records.Add(Record{path});
    // The accessor returns a reference, so MovePathPrefix rewrites each path in place inside the
    // array.
    const int moved = treeitems::MovePathPrefix(records, L"ProgramFilesFolder\\A\\", L"ProgramFilesFolder\\C\\",
                                                [](Record& r) -> CString& { return r.path; });
    EXPECT_EQ(moved, 3);
    EXPECT_EQ(Paths(records), (std::vector<std::wstring>{L"ProgramFilesFolder\\C\\", L"ProgramFilesFolder\\C\\x.exe",
                                                         L"ProgramFilesFolder\\C\\Sub\\y.dll", L"ProgramFilesFolder\\AB\\z.dll",
                                                         L"ProgramFilesFolder\\", L"SystemFolder\\A\\w.dll"}));
    EXPECT_EQ(treeitems::MovePathPrefix(records, L"", L"X\\", [](Record& r) -> CString& { return r.path; }), 0)
        << "an empty prefix would match everything";
}

// The messages a thread sends to one window while the object lives.
class SentMessageCount {
public:
    // The counter and target window are static because the hook procedure gets no object pointer;
    // only one instance may exist at a time.
    explicit SentMessageCount(HWND window)
    {
        s_window = window;
        s_count = 0;
        // A WH_CALLWNDPROC hook on this thread alone sees each message sent to a window procedure,
        // which is how the tree control is queried.
        m_hook = ::SetWindowsHookExW(WH_CALLWNDPROC, &SentMessageCount::Hook, nullptr, ::GetCurrentThreadId());
    }
    ~SentMessageCount()
    {
        if (m_hook)
            ::UnhookWindowsHookEx(m_hook);
    }
    bool Hooked() const { return m_hook != nullptr; }
    long Count() const { return s_count; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        // Only HC_ACTION calls aimed at the tree window are counted.
        if (code == HC_ACTION && reinterpret_cast<const CWPSTRUCT*>(lParam)->hwnd == s_window)
            ++s_count;
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline HWND s_window = nullptr;
    static inline long s_count = 0;
    HHOOK m_hook = nullptr;
};

// A damaged package file may name a folder ten thousand levels deep. Finding the item of a path
// walks down its levels once, asking the control about the siblings at each level only: a
// lookup that compared every item's own path cost a walk to the root per item (a hundred million
// messages here) and a stack frame per level.
TEST_F(TreeFixture, APathOfTenThousandLevelsFromAPackageFileIsFoundByOneWalkDownItsLevels)
{
    // The levels alternate "even" and "odd", so each level's name differs from its neighbours'.
    constexpr int kLevels = 10000;
    CString deep = L"ProgramFilesFolder\\";
    for (int level = 0; level < kLevels; ++level)
        deep += (level % 2) ? L"odd\\" : L"even\\";
    // The path goes through a save and a load, so the lookup is fed the string the package file
    // gives back.
    testsupport::ScratchFolder scratch;
    const CString packageFile = scratch / L"deep.tkpj";
    {
        CProjectSettings package;
        package.m_productName = L"Deep";
        CFeature project;
        CFileEntry folder;
        folder.m_kind = CFileEntry::kindFolder;
        folder.m_path = deep;
        project.m_files.Add(folder);
        package.m_projects.Add(project);
        ASSERT_EQ(SavePackageFile(packageFile, package), 1);
    }
    CProjectSettings loaded;
    ASSERT_EQ(LoadPackageFile(packageFile, loaded), 1);
    ASSERT_EQ(loaded.m_projects.GetSize(), 1);
    const CFileEntries& files = loaded.m_projects[0].m_files;
    ASSERT_EQ(files.GetSize(), 1);

    // Removes the five fixture items, leaving only the deep chain.
    tree.DeleteAllItems();
    tree.SetRedraw(FALSE);   // (the control lays out again at every insert otherwise)
    treeitems::CTreePathIndex index(tree);
    // AddPath returns the item of the last level, which the lookup must find again.
    HTREEITEM deepest = index.AddPath(files[0].m_path, [](bool, const CString&) { return 0; });
    ASSERT_NE(deepest, nullptr);

    // Counting starts only after the tree is built, so the insert messages are not included.
    SentMessageCount sent(tree.m_hWnd);
    ASSERT_TRUE(sent.Hooked());
    EXPECT_EQ(treeitems::FindItemByPath(tree, deep), deepest);
    // each level: its first child (or the first root) and its text
    EXPECT_LE(sent.Count(), 2L * (kLevels + 1) + 8);
    const long afterFound = sent.Count();
    // These lookups fail at the first level, or only at the very end of the chain, and must
    // together stay within eight messages.
    EXPECT_EQ(treeitems::FindItemByPath(tree, L"ProgramFilesFolder\\odd\\"), nullptr) << "the first level is even";
    EXPECT_EQ(treeitems::FindItemByPath(tree, deep.Left(deep.GetLength() - 1)), nullptr) << "no closing backslash";
    EXPECT_LE(sent.Count() - afterFound, 8L);

    // ItemPath rebuilds the same 10,000-level string, closing backslash included.
    EXPECT_EQ(treeitems::ItemPath(tree, deepest), deep);
}

}  // namespace
