// The e2e driver's readers of another process's controls, run on controls of this process: the
// remote-memory path is the same whichever process owns the control.

#include "tests/support/AppDriver.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testsupport;

namespace {

// A top-level window of this thread, destroyed with the object.
class PlainWindow {
public:
    PlainWindow()
    {
        m_window = ::CreateWindowExW(0, L"Static", L"driver host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 400, 300,
                                     nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    }
    ~PlainWindow() { ::DestroyWindow(m_window); }
    HWND Get() const { return m_window; }

private:
    HWND m_window;
};

// Makes a visible 200x200 child at the parent's top-left corner. For a child window the HMENU
// parameter carries the control id, which is the id FindDescendant matches on below.
HWND Child(HWND parent, const wchar_t* className, DWORD style, int id)
{
    return ::CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 200, 200, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
}

// Appends an item with text only as the last child of parent, or at the top level when parent is
// TVI_ROOT. It answers the new item's handle.
HTREEITEM InsertTreeItem(HWND tree, HTREEITEM parent, const wchar_t* text)
{
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    // TVITEMW's pszText is not const, but inserting the item only reads it.
    insert.item.pszText = const_cast<wchar_t*>(text);
    return reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

// A window that the timer below takes away.
HWND g_cover = nullptr;

// A thread timer callback. It kills its own timer so that it fires once, then destroys the cover.
// It runs only while this thread dispatches messages, so the cover goes away only while the driver
// pumps.
void CALLBACK TakeCoverAway(HWND, UINT, UINT_PTR timer, DWORD)
{
    ::KillTimer(nullptr, timer);
    ::DestroyWindow(g_cover);
    // The test reads this null to know the cover was gone before the click went out.
    g_cover = nullptr;
}

} // namespace

TEST(AppDriver, ClickTreeItemWaitsUntilNoWindowCoversTheLabel)
{
    // The tree-view class must be registered before a WC_TREEVIEWW window can be created.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_TREEVIEW_CLASSES};
    ::InitCommonControlsEx(&controls);
    PlainWindow host;
    ASSERT_NE(host.Get(), nullptr);
    HWND tree = Child(host.Get(), WC_TREEVIEWW, TVS_HASBUTTONS | TVS_SHOWSELALWAYS, 4000);
    const HTREEITEM first = InsertTreeItem(tree, TVI_ROOT, L"First");
    const HTREEITEM second = InsertTreeItem(tree, TVI_ROOT, L"Second");
    ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(first));

    // a box of another kind lies over the whole tree for a while, as a window of some other
    // program on the same desktop may: a click sent now would be the box's
    RECT covered{};
    ::GetWindowRect(tree, &covered);
    // A topmost popup the size and screen place of the tree, owned by the host window. The
    // one-shot timer destroys it after 1.5 s, so ClickTreeItem must keep pumping until the label
    // is uncovered.
    g_cover = ::CreateWindowExW(WS_EX_TOPMOST, L"Edit", L"", WS_POPUP | WS_VISIBLE | WS_BORDER, covered.left,
                                covered.top, covered.right - covered.left, covered.bottom - covered.top, host.Get(),
                                nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(g_cover, nullptr);
    ::SetTimer(nullptr, 0, 1500, TakeCoverAway);

    ASSERT_TRUE(ClickTreeItem(tree, second));
    // A successful click while g_cover is still set would mean the click went to the box rather
    // than to the tree.
    EXPECT_EQ(g_cover, nullptr) << "the click was sent while the box covered the tree";
    // The selection follows the click's queued input, so PumpUntil dispatches messages for up to
    // 10 s until the tree reports the new item.
    EXPECT_TRUE(PumpUntil([&] { return ReadSelectedTreeItem(tree) == L"Second"; }, 10000))
        << "the tree selects '" << Utf8(ReadSelectedTreeItem(tree)) << "'";
    // On a failing path the cover may still exist. It is destroyed and the global is reset so that
    // no later test starts with it.
    if (g_cover)
        ::DestroyWindow(g_cover);
    g_cover = nullptr;
}

TEST(AppDriver, ReadsTreeListViewAndListBoxItemsAndFindsChildrenById)
{
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&controls);
    PlainWindow host;
    ASSERT_NE(host.Get(), nullptr);

    HWND tree = Child(host.Get(), WC_TREEVIEWW, TVS_HASBUTTONS, 4000);
    // This builds Package > Project été > Files, then Second at the top level. Each level of depth
    // reads two more leading spaces, so Files reads as "    Files".
    const HTREEITEM package = InsertTreeItem(tree, TVI_ROOT, L"Package");
    // The accented text checks that the reader keeps UTF-16 characters intact through the
    // remote-memory path.
    const HTREEITEM project = InsertTreeItem(tree, package, L"Project \x00e9t\x00e9");
    InsertTreeItem(tree, project, L"Files");
    InsertTreeItem(tree, TVI_ROOT, L"Second");
    ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(project));
    EXPECT_EQ(ReadTreeItems(tree),
              (std::vector<std::wstring>{L"Package", L"  Project \x00e9t\x00e9", L"    Files", L"Second"}));
    EXPECT_EQ(ReadSelectedTreeItem(tree), L"Project \x00e9t\x00e9");

    // A report view with two 80-pixel columns. A call to ReadListViewColumn without an index reads
    // column 0, and index 1 reads the Size subitems.
    HWND list = Child(host.Get(), WC_LISTVIEWW, LVS_REPORT, 4001);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 80;
    column.pszText = const_cast<wchar_t*>(L"Name");
    ::SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    column.pszText = const_cast<wchar_t*>(L"Size");
    ::SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
    // Rows 0 to 2 are named file0 to file2 with sizes of row*10, that is 0, 10 and 20.
    for (int row = 0; row < 3; ++row) {
        const std::wstring name = L"file" + std::to_wstring(row);
        const std::wstring size = std::to_wstring(row * 10);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = const_cast<wchar_t*>(name.c_str());
        ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        // The same LVITEMW is reused with iSubItem 1 to set the second column. LVM_SETITEMTEXTW
        // takes the row in wParam.
        item.iSubItem = 1;
        item.pszText = const_cast<wchar_t*>(size.c_str());
        ::SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }
    EXPECT_EQ(ReadListViewColumn(list), (std::vector<std::wstring>{L"file0", L"file1", L"file2"}));
    EXPECT_EQ(ReadListViewColumn(list, 1), (std::vector<std::wstring>{L"0", L"10", L"20"}));

    HWND lines = Child(host.Get(), L"ListBox", LBS_NOTIFY, 4002);
    // The empty last line checks that an empty item is read back as an empty entry rather than
    // dropped.
    for (const wchar_t* line : {L"> one", L"> !two", L""})
        ::SendMessageW(lines, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    EXPECT_EQ(ReadListBoxItems(lines), (std::vector<std::wstring>{L"> one", L"> !two", L""}));

    // In these queries a null class or title matches any, and -1 matches any id. The unused id
    // 4999 finds nothing and gives null.
    EXPECT_EQ(FindDescendant(host.Get(), {nullptr, nullptr, 4001}), list);
    EXPECT_EQ(FindDescendant(host.Get(), {L"ListBox", nullptr, -1}), lines);
    EXPECT_EQ(FindDescendant(host.Get(), {nullptr, nullptr, 4999}), nullptr);
    EXPECT_EQ(WindowText(host.Get()), L"driver host");
}
