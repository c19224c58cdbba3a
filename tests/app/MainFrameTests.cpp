// The main frame made the way the program makes it (frame, view and document of one template),
// on a package list of its own: the status bar and toolbar, the tree docked beside the view, the
// output auto-hidden until a worker writes to it (then out while it has the focus), the commands' enabling by the tree's selection, and
// the hosted panel covering the view through resizes.

#include "app/ActionsMenu.h"
#include "app/MainFrame.h"
#include "app/TarnwickApp.h"
#include "app/TarnwickView.h"
#include "app/registry/RegistryTree.h"

#include "toolkit/commandbars/XTPMenuBar.h"
#include "toolkit/commandbars/XTPToolBar.h"
#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/themes/XTPWhidbeyTheme.h"
#include "toolkit/foundation/XTPOfficeBorder.h"

#include "engine/storage/Projects.h"

#include "framework/window/WinApp.h"

#include "resources/app/AppResource.h"

#include "tests/app/FramePopups.h"
#include "tests/app/MainFrameFixture.h"
#include "tests/support/AppDriver.h"
#include "tests/support/DibCanvas.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include <commctrl.h>

using namespace testsupport;

namespace {

CFeature FrameProject(const wchar_t* name, int mode)
{
    CFeature project;
    project.m_name = name;
    project.m_conversionMode = mode;
    return project;
}

// Records the state an update handler gives a command.
class CStateQuery : public CCmdUI {
public:
    explicit CStateQuery(UINT id) { m_nID = id; }
    void Enable(BOOL bOn) override
    {
        enabled = bOn != FALSE;
        m_bEnableChanged = TRUE;
    }
    bool enabled = true;
};

// A panel that takes Delete and Enter, as the files and registry editors will.
class CKeyPanel : public CWnd {
public:
    int deletes = 0;
    int enters = 0;
    BOOL CreatePanel(CWnd* parent)
    {
        return CreateEx(0, AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 50, 50,
                        parent->m_hWnd, nullptr);
    }

protected:
    void OnPanelDelete() { ++deletes; }
    void OnPanelEnter() { ++enters; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CKeyPanel, CWnd)
    ON_COMMAND(ID_PANEL_DELETE, OnPanelDelete)
    ON_COMMAND(ID_PANEL_ENTER, OnPanelEnter)
END_MESSAGE_MAP()

// Pumps the way the program's loop does, each message offered to PreTranslateMessage first (the
// focus window up to the frame and its accelerators), until condition holds.
bool PumpThroughFrameworkUntil(const std::function<bool()>& condition, DWORD timeoutMs = kGuiTimeoutMs)
{
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    while (!condition()) {
        MSG msg;
        if (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            AfxPumpMessage();
            continue;
        }
        const ULONGLONG now = ::GetTickCount64();
        if (now >= deadline)
            return false;
        ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(std::min<ULONGLONG>(50, deadline - now)),
                                      QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    return true;
}

CRect WindowRect(HWND window)
{
    CRect rect;
    ::GetWindowRect(window, &rect);
    return rect;
}

// The output list shows, docked or slid out of its tab, at more than a sliver of its height.
bool OutputShows(CMainFrame* frame)
{
    HWND list = frame->OutputList().m_hWnd;
    return list && ::IsWindowVisible(list) && WindowRect(list).Height() > 50;
}

// The "Standard" toolbar of the frame's command bars; null when there is none.
CXTPToolBar* StandardBar(CMainFrame* frame)
{
    CXTPCommandBars* bars = frame->GetCommandBars();
    for (int i = 0; bars && i < bars->GetCount(); ++i)
        if (bars->GetAt(i)->GetTitle() == L"Standard")
            return bars->GetAt(i);
    return nullptr;
}

// The command ids of a bar's own controls (not those the bar adds itself), -1 where a group starts.
std::vector<int> CommandIds(const CXTPCommandBar* bar)
{
    std::vector<int> ids;
    for (int i = 0; i < bar->GetControlCount(); ++i) {
        if (bar->GetControl(i)->IsTemporary())
            continue;
        if (i > 0 && bar->GetControl(i)->GetBeginGroup())
            ids.push_back(-1);
        ids.push_back(bar->GetControl(i)->GetID());
    }
    return ids;
}

std::vector<std::string> Captions(const CXTPCommandBar* bar)
{
    std::vector<std::string> captions;
    for (int i = 0; i < bar->GetControlCount(); ++i)
        captions.push_back(Utf8(bar->GetControl(i)->GetCaption().GetString()));
    return captions;
}

class FrameTest : public mainframetests::MainFrameFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
        dataFile = scratch / L"tarnwick.dat";
        CProjects made;
        ASSERT_TRUE(CreatePackage(L"Office", scratch.Path(), made));
        ASSERT_TRUE(CreatePackage(L"Empty", scratch.Path(), made));
        made[0].m_projects.Add(FrameProject(L"Repack", CFeature::modeRepackage));
        ASSERT_TRUE(SaveDataFile(dataFile, made));
    }

    static bool Enabled(CMainFrame* frame, UINT id)
    {
        CStateQuery query(id);
        frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &query, nullptr);
        return query.enabled;
    }
};

} // namespace

TEST_F(FrameTest, ShowsBarsTheTreeBesideTheViewAndEnablesCommandsBySelection)
{
    CMainFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CProjectsTree& tree = frame->Tree();
    CtarnwickView* view = frame->MainView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(frame->GetActiveView(), view);

    // status bar with the idle text, then a command's prompt
    EXPECT_TRUE(PumpUntil([&] { return frame->StatusBar().GetPaneText(0) == L"Ready"; }))
        << Utf8(frame->StatusBar().GetPaneText(0).GetString());
    frame->SendMessage(WM_SETMESSAGESTRING, ID_DELETE_ITEM);
    EXPECT_EQ(frame->StatusBar().GetPaneText(0), CString(L"Delete Item"));
    EXPECT_EQ(::GetDlgCtrlID(frame->StatusBar().m_hWnd), AFX_IDW_STATUS_BAR);
    EXPECT_EQ(frame->StatusBar().GetStyle() & 0xFFFF0000u, 0x56000000u) << "child, visible, clipping";
    EXPECT_EQ(frame->StatusBar().GetBarStyle() & CBRS_ALIGN_ANY, static_cast<DWORD>(CBRS_ALIGN_BOTTOM));
    EXPECT_EQ(frame->StatusBar().GetCommandBars(), frame->GetCommandBars()) << "drawn by the bars' paint manager";

    // the menu and the toolbar are command bars: the frame has no menu of its own
    CXTPCommandBars* bars = frame->GetCommandBars();
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(::GetMenu(frame->m_hWnd), nullptr);
    CXTPMenuBar* menuBar = bars->GetMenuBar();
    ASSERT_NE(menuBar, nullptr);
    EXPECT_EQ(Utf8(menuBar->GetTitle().GetString()), "Menu Bar");
    EXPECT_EQ(Captions(menuBar), (std::vector<std::string>{"&File", "&Actions", "&View", "&Tools", "&Options", "&Help"}));
    CXTPToolBar* standard = StandardBar(frame);
    ASSERT_NE(standard, nullptr);
    EXPECT_TRUE(standard->IsVisible());
    EXPECT_EQ(CommandIds(standard), (std::vector<int>{ID_NEW_PROJECT, ID_OPEN_PROJECT, ID_DELETE_ITEM, -1,
                                                      ID_BUILD_PACKAGE, -1, ID_HELP_CONTENTS}));
    EXPECT_FALSE(bars->GetCommandBarsOptions()->bShowExpandButtonAlways);
    // The program links the ribbon, yet its frame makes none: only the menu bar and the toolbar.
    EXPECT_EQ(bars->GetCount(), 2);
    for (int i = 0; i < bars->GetCount(); ++i)
        EXPECT_NE(bars->GetAt(i)->GetType(), 3) << "a ribbon among the frame's bars";

    // the tree docked at the left, the view beside it; the output pane, only a tab, never asked
    // for its list
    const CRect treeRect = WindowRect(tree.m_hWnd);
    const CRect viewRect = WindowRect(view->m_hWnd);
    // the tree's pane starts 200 pixels wide
    EXPECT_LE(treeRect.Width(), 200);
    EXPECT_GE(treeRect.Width(), 200 - 12) << "the pane's frame takes a few pixels";
    EXPECT_LE(treeRect.right, viewRect.left);
    EXPECT_GT(viewRect.Width(), 400);
    EXPECT_EQ(frame->OutputList().m_hWnd, nullptr);
    CXTPDockingPane* treePane = frame->PaneManager().FindPaneById(kTreePaneId);
    CXTPDockingPane* outputPane = frame->PaneManager().FindPaneById(kOutputPaneId);
    ASSERT_NE(treePane, nullptr);
    ASSERT_NE(outputPane, nullptr);
    EXPECT_EQ(treePane->GetOptions(), 15u) << "no close, hide, float or caption";
    EXPECT_EQ(outputPane->GetOptions(), 4u) << "no float";
    EXPECT_TRUE(outputPane->IsHidden());
    EXPECT_EQ(outputPane->GetTitle(), CString(L"Output")) << "its tab's text, from the string with its id";

    // the remembered node (the project) shows its panel over the whole view
    EXPECT_EQ(ReadSelectedTreeItem(tree.m_hWnd), L"Repack");
    ASSERT_TRUE(PumpUntil([&] { return view->ShownPanel() == &tree.ProjectPanel(); }));
    // (the panes' first layout may come after the panel was placed: the panel follows the view)
    const auto viewClient = [&] {
        CRect client;
        view->GetClientRect(&client);
        view->ClientToScreen(&client);
        return client;
    };
    EXPECT_TRUE(PumpUntil([&] { return WindowRect(tree.ProjectPanel().m_hWnd) == viewClient(); }));
    EXPECT_TRUE(Enabled(frame, ID_DELETE_ITEM));
    EXPECT_TRUE(Enabled(frame, ID_BUILD_PACKAGE));

    // resizing the frame resizes the panel with the view
    frame->SetWindowPos(nullptr, 0, 0, 700, 450, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(PumpUntil([&] {
        CRect client;
        view->GetClientRect(&client);
        const CRect panel = WindowRect(tree.ProjectPanel().m_hWnd);
        return client.Width() < 500 && panel.Width() == client.Width() && panel.Height() == client.Height();
    }));

    // "Files" is neither package nor project: no Delete; its package has a project: Build
    tree.SelectItem(FindTreeItem(tree, L"Files"));
    EXPECT_FALSE(Enabled(frame, ID_DELETE_ITEM));
    EXPECT_TRUE(Enabled(frame, ID_BUILD_PACKAGE));
    // a package without a project builds nothing, and can be deleted
    tree.SelectItem(FindTreeItem(tree, L"Empty"));
    EXPECT_TRUE(Enabled(frame, ID_DELETE_ITEM));
    EXPECT_FALSE(Enabled(frame, ID_BUILD_PACKAGE));

    // Start Page lets the panel go, uncovering the view
    frame->SendMessage(WM_COMMAND, ID_VIEW_START_PAGE);
    EXPECT_EQ(view->ShownPanel(), nullptr);
    EXPECT_FALSE(::IsWindowVisible(tree.PackagePanel().m_hWnd));
    Close(frame);
}

TEST_F(FrameTest, TheProgramsTitleStaysWhateverViewIsActiveAndWhateverTheDocumentIsCalled)
{
    CMainFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    const CString title = MainWindowTitle();
    frame->SetWindowText(title);
    const auto caption = [&] {
        CString text;
        frame->GetWindowText(text);
        return text;
    };
    // what the idle loop does after each burst of messages: the frame's pending title update too
    const auto idle = [&] {
        frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
        frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        PumpPending();
    };

    // a click into the registry panel's key tree makes that tree the frame's active view
    CProjectsTree& tree = frame->Tree();
    tree.SelectItem(FindTreeItem(tree, L"Registry"));
    ASSERT_TRUE(PumpUntil([&] { return frame->MainView()->ShownPanel() == &tree.RegistryPanel(); }));
    CRegistryTree* keys = tree.RegistryPanel().Tree();
    ASSERT_NE(keys, nullptr);
    ASSERT_TRUE(BringToForeground(frame->m_hWnd));
    CRect client;
    keys->GetClientRect(&client);
    ASSERT_TRUE(ClickClient(keys->m_hWnd, CPoint(client.Width() / 2, client.bottom - 5)));
    ASSERT_TRUE(PumpThroughFrameworkUntil([&] { return frame->GetActiveView() == keys; }));
    idle();
    EXPECT_EQ(Utf8(caption().GetString()), Utf8(title.GetString())) << "after the key tree took the focus";

    // back on the main view, with the document named as a new one is
    frame->SendMessage(WM_COMMAND, ID_VIEW_START_PAGE);
    document.SetTitle(L"Untitled");
    idle();
    EXPECT_EQ(frame->GetActiveView(), frame->MainView());
    EXPECT_EQ(Utf8(caption().GetString()), Utf8(title.GetString())) << "after the document got its name";
    Close(frame);
}

TEST_F(FrameTest, LinesFromAWorkerSlideTheHiddenOutputOutArriveInOrderAndTheLastIsSelected)
{
    CMainFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    ASSERT_FALSE(OutputShows(frame));

    constexpr int kLines = 60;
    std::atomic<bool> done{false};
    const HWND target = frame->m_hWnd;
    std::thread worker([&] {
        ::SendMessageW(target, WM_APP_CLEAR_OUTPUT, 0, 0);
        for (int i = 0; i < kLines; ++i) {
            std::wstring line = L"> line " + std::to_wstring(i);
            ::SendMessageW(target, WM_APP_APPEND_OUTPUT, reinterpret_cast<WPARAM>(line.c_str()), 0);
            line.assign(line.size(), L'x');    // the list keeps its own copy
        }
        done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();

    const std::vector<std::wstring> lines = ReadListBoxItems(frame->OutputList().m_hWnd);
    ASSERT_EQ(lines.size(), static_cast<size_t>(kLines));
    for (int i = 0; i < kLines; ++i)
        EXPECT_EQ(lines[i], L"> line " + std::to_wstring(i));
    EXPECT_EQ(frame->OutputList().GetCurSel(), kLines - 1);
    EXPECT_TRUE(PumpUntil([&] { return OutputShows(frame); }));
    // slid out of the bottom edge over the view's lower part, once the slide has run its course
    // (the list shows while it still moves up)
    const CRect view = WindowRect(frame->MainView()->m_hWnd);
    CRect list;
    EXPECT_TRUE(PumpUntil([&] {
        list = WindowRect(frame->OutputList().m_hWnd);
        return std::abs(list.bottom - view.bottom) <= 8;
    })) << list.bottom << " against the view's " << view.bottom;
    EXPECT_GT(list.top, view.top);

    frame->SendMessage(WM_APP_CLEAR_OUTPUT);
    EXPECT_EQ(frame->OutputList().GetCount(), 0);
    Close(frame);
}

TEST_F(FrameTest, AnOutputMessageWithLParamOneOnlyShowsThePane)
{
    CMainFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    ASSERT_FALSE(OutputShows(frame));
    frame->SendMessage(WM_APP_APPEND_OUTPUT, reinterpret_cast<WPARAM>(L"not added"), 1);
    EXPECT_TRUE(PumpUntil([&] { return OutputShows(frame); }));
    EXPECT_EQ(frame->OutputList().GetCount(), 0);
    Close(frame);
}

// The output slides out with a line and takes the focus; it stays out while the list has the
// focus or the frame is not the active window, and slides back in once neither holds.
TEST_F(FrameTest, TheSlidOutOutputStaysOutWhileTheListHasTheFocusOrTheFrameIsInactive)
{
    CMainFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(BringToForeground(frame->m_hWnd));
    // the pointer well away from the bottom edge and its tab
    const CRect view = WindowRect(frame->MainView()->m_hWnd);
    ASSERT_TRUE(MovePointerTo({view.left + view.Width() / 2, view.top + 10}));
    frame->SendMessage(WM_APP_APPEND_OUTPUT, reinterpret_cast<WPARAM>(L"> a line"), 0);
    ASSERT_TRUE(PumpUntil([&] { return OutputShows(frame); }));
    HWND list = frame->OutputList().m_hWnd;
    EXPECT_EQ(::GetFocus(), list);
    // the slide-out counts down from 600 ms once nothing keeps it: watch well past that
    constexpr DWORD kWatchMs = 2000;
    EXPECT_FALSE(PumpUntil([&] { return !OutputShows(frame); }, kWatchMs)) << "slid in while the list had the focus";

    // another window of this program in front: the frame is inactive
    const std::unique_ptr<std::remove_pointer_t<HWND>, decltype(&::DestroyWindow)> otherWindow(
        ::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE | WS_CAPTION, view.left + 20, view.top + 40, 200,
                          100, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr),
        &::DestroyWindow);
    HWND other = otherWindow.get();
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(BringToForeground(other));
    EXPECT_NE(::GetFocus(), list);
    EXPECT_FALSE(PumpUntil([&] { return !OutputShows(frame); }, kWatchMs)) << "slid in while the frame was inactive";

    // a line while a modal dialog runs (the frame disabled behind it) shows the list but leaves
    // the focus in the dialog
    HWND edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 5, 5, 100, 20, other, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    ::SetFocus(edit);
    frame->EnableWindow(FALSE);
    frame->SendMessage(WM_APP_APPEND_OUTPUT, reinterpret_cast<WPARAM>(L"> while a dialog runs"), 0);
    EXPECT_EQ(::GetFocus(), edit);
    EXPECT_EQ(::GetActiveWindow(), other);
    EXPECT_TRUE(OutputShows(frame));
    EXPECT_EQ(frame->OutputList().GetCount(), 2);
    frame->EnableWindow(TRUE);
    ::ShowWindow(other, SW_HIDE);

    // active again, the focus in the tree: it slides in
    ASSERT_TRUE(BringToForeground(frame->m_hWnd));
    frame->Tree().SetFocus();
    ASSERT_TRUE(MovePointerTo({view.left + view.Width() / 2, view.top + 10}));
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindowVisible(list); }));
    Close(frame);
}

// A worker's line shows the output. It takes the focus from the tree, as a shown pane does, but
// not from a box the user is typing in (a build runs in the background while the user edits):
// the keys typed after the line still land in the box.
TEST_F(FrameTest, Bug_ALineFromAWorkerLeavesTheFocusInTheBoxTheUserTypesIn)
{
    CMainFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(BringToForeground(frame->m_hWnd));
    const CRect view = WindowRect(frame->MainView()->m_hWnd);
    ASSERT_TRUE(MovePointerTo({view.left + view.Width() / 2, view.top + 10}));
    struct Case {
        const char* what;
        const wchar_t* boxClass;    // null: the packages tree has the focus
        DWORD style;
        bool keepsFocus;
    };
    // the tree last: the list keeps the focus it took, and the output stays out
    const Case cases[] = {
        {"an edit box", L"EDIT", ES_AUTOHSCROLL, true},
        {"a combo box's edit", L"COMBOBOX", CBS_DROPDOWN, true},
        {"the packages tree", nullptr, 0, false},
    };
    int lines = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND box = c.boxClass ? ::CreateWindowExW(0, c.boxClass, L"", WS_CHILD | WS_VISIBLE | WS_BORDER | c.style, 10,
                                                  10, 200, 150, frame->MainView()->m_hWnd, nullptr,
                                                  ::GetModuleHandleW(nullptr), nullptr)
                              : frame->Tree().m_hWnd;
        ASSERT_NE(box, nullptr);
        HWND typed = c.boxClass && ::GetWindow(box, GW_CHILD) ? ::GetWindow(box, GW_CHILD) : box;
        ::SetFocus(box);
        ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == typed; }));
        frame->SendMessage(WM_APP_APPEND_OUTPUT, reinterpret_cast<WPARAM>(L"> a line of a build"), 0);
        ++lines;
        EXPECT_TRUE(PumpUntil([&] { return OutputShows(frame); }));
        EXPECT_EQ(frame->OutputList().GetCount(), lines);
        if (c.keepsFocus) {
            EXPECT_EQ(::GetFocus(), typed) << "the focus went to " << DescribeWindow(::GetFocus());
            ASSERT_TRUE(TypeText(L"kept"));
            EXPECT_TRUE(PumpUntil([&] { return WindowText(typed) == L"kept"; }))
                << "the box shows '" << Utf8(WindowText(typed)) << "'";
            ::DestroyWindow(box);
        } else {
            EXPECT_EQ(::GetFocus(), frame->OutputList().m_hWnd);
        }
    }
    Close(frame);
}

// The build dialog, the About box and the new-project wizard open as the framework opens any modal
// dialog or sheet: centred on their owner, the main window.
TEST_F(FrameTest, TheBuildDialogTheAboutBoxAndTheWizardOpenCentredOnTheMainWindow)
{
    CMainFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    frame->Tree().SelectItem(FindTreeItem(frame->Tree(), L"Repack"));
    ASSERT_TRUE(Enabled(frame, ID_BUILD_PACKAGE));
    // the main window away from the screen's corner and middle, so that each place tells
    ASSERT_TRUE(frame->SetWindowPos(nullptr, 120, 90, 760, 560, SWP_NOZORDER));

    struct Case {
        const char* title;
        std::function<void()> open;
        bool sheet = false;
    };
    const Case cases[] = {
        {"Build Office",
         [&] { ::PostMessageW(frame->m_hWnd, WM_COMMAND, MAKEWPARAM(ID_BUILD_PACKAGE, 0), 0); }},
        // the application object runs the About box on the main window
        {"Tarnwick Professional", [] { CAboutDialog().DoModal(); }},
        // (a wizard sheet shows its page's caption)
        {"Tarnwick - New Project",
         [&] { ::PostMessageW(frame->m_hWnd, WM_COMMAND, MAKEWPARAM(ID_NEW_PROJECT, 0), 0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::wstring title;
        CRect dialog;
        CRect owner;
        ModalDriver driver({L"#32770", nullptr}, [&](HWND window) {
            title = WindowText(window);
            ::GetWindowRect(window, &dialog);
            ::GetWindowRect(::GetWindow(window, GW_OWNER), &owner);
            if (c.sheet)
                ::PostMessageW(window, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
            else
                PostClick(window, IDCANCEL);
        });
        c.open();
        ASSERT_TRUE(PumpThroughFrameworkUntil([&] { return driver.Wait(0); }));
        ASSERT_EQ(Utf8(title), c.title);
        EXPECT_EQ(owner, WindowRect(frame->m_hWnd));
        const CPoint centre = dialog.CenterPoint();
        const CPoint ownerCentre = owner.CenterPoint();
        EXPECT_NEAR(centre.x, ownerCentre.x, 2) << "dialog " << dialog.left << "," << dialog.top;
        EXPECT_NEAR(centre.y, ownerCentre.y, 2) << "dialog " << dialog.left << "," << dialog.top;
    }
    Close(frame);
}

namespace {

// What the top popup showed when it opened.
struct SeenPopup {
    CRect rect;
    std::vector<std::string> items;
    bool found = false;
};

// A watch that notes the first popup that shows and closes it.
framepopups::PopupWatch::Step NoteAndClose(SeenPopup& seen)
{
    return [&seen](const std::vector<CXTPPopupBar*>& shown) {
        CXTPPopupBar* popup = shown.back();
        popup->GetWindowRect(&seen.rect);
        seen.items = framepopups::ShownItems(popup);
        seen.found = true;
        CXTPCommandBars::EndAllTracking();
        return true;
    };
}

} // namespace

TEST_F(FrameTest, TheKeyboardContextMenuOfTheTreeOpensBesideItsCorner)
{
    CMainFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CProjectsTree& tree = frame->Tree();
    CPoint corner(0, 0);
    tree.ClientToScreen(&corner);

    const auto open = [&] {
        SeenPopup seen;
        framepopups::PopupWatch watch(NoteAndClose(seen));
        tree.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree.m_hWnd), MAKELPARAM(-1, -1));
        EXPECT_FALSE(watch.TimedOut());
        return seen;
    };

    tree.SelectItem(FindTreeItem(tree, L"Repack"));
    const SeenPopup withNode = open();
    ASSERT_TRUE(withNode.found) << "no menu opened";
    EXPECT_EQ(withNode.rect.left, corner.x + 5);
    EXPECT_EQ(withNode.rect.top, corner.y + 5);
    EXPECT_EQ(withNode.items, (std::vector<std::string>{"&Build MSI Package:on", "&Open in Explorer:on", "-",
                                                        "&Delete Project:on"}))
        << "the actions of the selected node";
    tree.SelectItem(nullptr);
    const SeenPopup without = open();
    ASSERT_TRUE(without.found);
    EXPECT_EQ(without.items, (std::vector<std::string>{"Add New &Project...:on", "&Open Project...:on"}))
        << "the two package commands of the File menu";
    Close(frame);
}

TEST_F(FrameTest, ARightClickOnTheTreeOpensItsMenuWhereThePointerIsAndRunsTheChosenItem)
{
    std::vector<CString> opened;
    frameOpenFolder = [&](const CString& folder) { opened.push_back(folder); };
    CMainFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CProjectsTree& tree = frame->Tree();
    ASSERT_TRUE(BringToForeground(frame->m_hWnd));
    const auto labelOf = [&](const wchar_t* text) {
        HTREEITEM item = FindTreeItem(tree, text);
        CRect label;
        *reinterpret_cast<HTREEITEM*>(&label) = item;
        EXPECT_TRUE(::SendMessageW(tree.m_hWnd, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
        return label;
    };
    const auto rightClick = [&](CPoint client) {
        SeenPopup seen;
        {
            framepopups::PopupWatch watch(NoteAndClose(seen));
            EXPECT_TRUE(ClickClient(tree.m_hWnd, client, MouseButton::Right));
            EXPECT_TRUE(PumpUntil([&] { return watch.Done(); }));
            EXPECT_FALSE(watch.TimedOut());
        }
        CPoint screen = client;
        tree.ClientToScreen(&screen);
        EXPECT_EQ(seen.rect.left, screen.x);
        EXPECT_EQ(seen.rect.top, screen.y);
        return seen.items;
    };

    // on a "Registry" node: the one action of such a node, the same as in "&Actions"
    tree.SelectItem(FindTreeItem(tree, L"Registry"));
    EXPECT_EQ(rightClick(labelOf(L"Registry").CenterPoint()), (std::vector<std::string>{"&Build MSI Package:on"}));
    // below every node, with nothing selected: the package commands of the File menu
    tree.SelectItem(nullptr);
    CRect client;
    tree.GetClientRect(&client);
    EXPECT_EQ(rightClick(CPoint(client.Width() / 2, client.bottom - 10)),
              (std::vector<std::string>{"Add New &Project...:on", "&Open Project...:on"}));

    // on a package: its actions; choosing "&Open in Explorer" runs it for that package
    tree.SelectItem(FindTreeItem(tree, L"Office"));
    {
        std::vector<std::string> items;
        framepopups::PopupWatch watch([&](const std::vector<CXTPPopupBar*>& shown) {
            CXTPPopupBar* popup = shown.back();
            items = framepopups::ShownItems(popup);
            CXTPControl* explorer = popup->GetControls()->FindControlById(ID_OPEN_IN_EXPLORER);
            if (explorer)
                ClickAt(framepopups::CentreOnScreen(explorer));
            else
                CXTPCommandBars::EndAllTracking();
            return true;
        });
        ASSERT_TRUE(ClickClient(tree.m_hWnd, labelOf(L"Office").CenterPoint(), MouseButton::Right));
        EXPECT_TRUE(PumpUntil([&] { return !opened.empty(); }));
        EXPECT_FALSE(watch.TimedOut());
        EXPECT_EQ(items, (std::vector<std::string>{"&Build MSI Package:on", "&Open in Explorer:on", "-",
                                                   "&Delete Package:on"}));
    }
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(Utf8(opened[0].GetString()), Utf8(projects[0].m_outputFolder.GetString()));
    Close(frame);
}

TEST_F(FrameTest, DeleteAndEnterGoToThePanelThatHasTheFocus)
{
    CMainFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CKeyPanel panel;
    ASSERT_TRUE(panel.CreatePanel(frame->MainView()));
    const auto press = [&](UINT key) {
        MSG msg{};
        msg.hwnd = ::GetFocus();
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        msg.lParam = 1;
        return frame->PreTranslateMessage(&msg);
    };

    panel.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == panel.m_hWnd; }));
    EXPECT_TRUE(press(VK_DELETE));
    EXPECT_TRUE(press(VK_RETURN));
    EXPECT_TRUE(press(VK_DELETE));
    EXPECT_EQ(panel.deletes, 2);
    EXPECT_EQ(panel.enters, 1);

    // with the focus elsewhere the panel hears nothing
    frame->Tree().SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == frame->Tree().m_hWnd; }));
    press(VK_DELETE);
    EXPECT_EQ(panel.deletes, 2);
    panel.DestroyWindow();
    Close(frame);
}


namespace {

// A bar's own drawing of its client area.
RgbImage PrintBar(CXTPCommandBar* bar)
{
    CRect client;
    bar->GetClientRect(&client);
    DibCanvas canvas(client.Width(), client.Height());
    bar->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.DC()), PRF_CLIENT);
    RgbImage image;
    image.width = client.Width();
    image.height = client.Height();
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.pixels[static_cast<size_t>(y) * image.width + x] = canvas.At(x, y);
    return image;
}

// Whether each channel of the colour lies between those of the two ends (give or take one).
bool Between(COLORREF colour, COLORREF a, COLORREF b)
{
    const auto within = [](int value, int x, int y) { return value >= std::min(x, y) - 1 && value <= std::max(x, y) + 1; };
    return within(GetRValue(colour), GetRValue(a), GetRValue(b)) && within(GetGValue(colour), GetGValue(a), GetGValue(b)) &&
           within(GetBValue(colour), GetBValue(a), GetBValue(b));
}

std::string Hex(COLORREF colour)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%06lX", static_cast<unsigned long>(colour & 0xFFFFFF));
    return text;
}

} // namespace

TEST_F(FrameTest, TheBarsDrawInTheVisualStudio2008ThemeWithTheCommandIconsOfTheirOwnStrip)
{
    CMainFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CXTPCommandBars* bars = frame->GetCommandBars();
    ASSERT_NE(bars, nullptr);
    auto* theme = dynamic_cast<CXTPVisualStudio2008Theme*>(bars->ResolvePaintManager());
    ASSERT_NE(theme, nullptr) << "theme 7";
    CXTPImageManager* images = bars->ResolveImageManager();
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(Hex(images->GetTransparentColor()), Hex(RGB(255, 0, 255)));
    for (const UINT id : {ID_NEW_PROJECT, ID_OPEN_PROJECT, ID_DELETE_ITEM, ID_BUILD_PACKAGE, ID_HELP_CONTENTS})
        EXPECT_TRUE(images->HasIcon(id, 16)) << id;

    CXTPToolBar* standard = StandardBar(frame);
    ASSERT_NE(standard, nullptr);
    CXTPControl* deleteButton = standard->GetControls()->FindControlById(ID_DELETE_ITEM);
    ASSERT_NE(deleteButton, nullptr);
    const auto stateAfterIdle = [&] {
        frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        return deleteButton->GetEnabled() != FALSE;
    };

    // a project is selected: Delete is enabled and shows its red cross, magenta nowhere
    ASSERT_TRUE(stateAfterIdle());
    const RgbImage enabled = PrintBar(standard);
    ASSERT_FALSE(enabled.IsEmpty());
    EXPECT_GT(CountColour(enabled, deleteButton->GetRect(), RGB(200, 40, 40), 30), 10) << "the enabled cross is red";
    const RECT whole{0, 0, enabled.width, enabled.height};
    EXPECT_EQ(CountColour(enabled, whole, RGB(255, 0, 255), 8), 0) << "magenta is transparent";

    // the toolbar's face: the theme's gradient from its top row, its shadow line at the bottom
    const int middle = enabled.width / 2;
    EXPECT_EQ(Hex(enabled.At(middle, enabled.height - 1)), Hex(theme->m_clrToolbarShadow.GetEffective()));
    const COLORREF light = theme->m_grcToolBar.clrLight.GetEffective();
    const COLORREF dark = theme->m_grcToolBar.clrDark.GetEffective();
    for (const int y : {1, enabled.height / 2})
        EXPECT_TRUE(Between(enabled.At(deleteButton->GetRect().left - 1, y), light, dark))
            << "row " << y << ": " << Hex(enabled.At(deleteButton->GetRect().left - 1, y)) << " not between "
            << Hex(light) << " and " << Hex(dark);

    // the menu bar lies flat on the dock bars' gradient, right of its last item
    CXTPMenuBar* menuBar = bars->GetMenuBar();
    ASSERT_NE(menuBar, nullptr);
    const RgbImage menu = PrintBar(menuBar);
    ASSERT_FALSE(menu.IsEmpty());
    const CRect last = menuBar->GetControl(menuBar->GetControlCount() - 1)->GetRect();
    ASSERT_LT(last.right + 10, menu.width);
    const COLORREF behind = menu.At(last.right + 10, menu.height / 2);
    EXPECT_TRUE(Between(behind, theme->m_grcDockBar.clrLight.GetEffective(), theme->m_grcDockBar.clrDark.GetEffective()))
        << Hex(behind);

    // "Files" cannot be deleted: the button is disabled and its cross loses its red
    frame->Tree().SelectItem(FindTreeItem(frame->Tree(), L"Files"));
    ASSERT_FALSE(stateAfterIdle());
    const RgbImage disabled = PrintBar(standard);
    ASSERT_FALSE(disabled.IsEmpty());
    EXPECT_EQ(CountColour(disabled, deleteButton->GetRect(), RGB(200, 40, 40), 30), 0);
    Close(frame);
}

TEST_F(FrameTest, AClickOnAToolbarButtonRunsItsCommand)
{
    CMainFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(BringToForeground(frame->m_hWnd));
    CXTPToolBar* standard = StandardBar(frame);
    ASSERT_NE(standard, nullptr);
    CXTPControl* open = standard->GetControls()->FindControlById(ID_OPEN_PROJECT);
    ASSERT_NE(open, nullptr);
    // the command opens the system's file dialog, which the driver cancels
    std::wstring title;
    ModalDriver dialog({L"#32770", nullptr}, [&](HWND window) {
        // the dialog can be shown a moment before its caption is set
        WaitFor([&] { return !WindowText(window).empty(); }, 10000);
        title = WindowText(window);
        PostClick(window, IDCANCEL);
    });
    ASSERT_TRUE(ClickAt(framepopups::CentreOnScreen(open)));
    EXPECT_TRUE(PumpThroughFrameworkUntil([&] { return dialog.Wait(0); }));
    EXPECT_FALSE(title.empty());
    Close(frame);
}

namespace {

// Opens a menu of the menu bar with a click and hands its popup to the step.
bool OpenMenuBarItem(CMainFrame* frame, int index, const framepopups::PopupWatch::Step& step)
{
    CXTPMenuBar* menuBar = frame->GetCommandBars()->GetMenuBar();
    if (!menuBar || index >= menuBar->GetControlCount())
        return false;
    framepopups::PopupWatch watch(step);
    if (!ClickAt(framepopups::CentreOnScreen(menuBar->GetControl(index))))
        return false;
    const bool done = PumpUntil([&] { return watch.Done(); });
    // the menu bar leaves its tracking once the popup is gone
    PumpUntil([&] { return framepopups::ShownPopupBars().empty(); });
    return done && !watch.TimedOut();
}

} // namespace

TEST_F(FrameTest, TheActionsMenuShowsTheActionsOfTheSelectedNodeOnceOrItsDisabledPlaceholder)
{
    CMainFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(BringToForeground(frame->m_hWnd));
    CProjectsTree& tree = frame->Tree();
    const auto open = [&] {
        std::vector<std::string> items;
        EXPECT_TRUE(OpenMenuBarItem(frame, 1, [&](const std::vector<CXTPPopupBar*>& shown) {
            items = framepopups::ShownItems(shown.back());
            CXTPCommandBars::EndAllTracking();
            return true;
        }));
        return items;
    };
    using Items = std::vector<std::string>;
    struct Case {
        const wchar_t* node;    // null: nothing selected
        Items items;
    };
    const Case cases[] = {
        {nullptr, {"No Actions:off"}},
        {L"Registry", {"&Build MSI Package:on"}},
        {L"Registry", {"&Build MSI Package:on"}},    // opened again: nothing twice
        {L"Office", {"&Build MSI Package:on", "&Open in Explorer:on", "-", "&Delete Package:on"}},
        {L"Repack", {"&Build MSI Package:on", "&Open in Explorer:on", "-", "&Delete Project:on"}},
        // a package without a project: Build greyed
        {L"Empty", {"&Build MSI Package:off", "&Open in Explorer:on", "-", "&Delete Package:on"}},
        {nullptr, {"No Actions:off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node ? Utf8(c.node) : "no selection");
        tree.SelectItem(c.node ? FindTreeItem(tree, c.node) : nullptr);
        EXPECT_EQ(open(), c.items);
    }
    Close(frame);
}

TEST_F(FrameTest, AMenuItemsPromptShowsInTheStatusBarWhileItIsHot)
{
    CMainFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(BringToForeground(frame->m_hWnd));
    // The pointer rests where an earlier test program left it, perhaps over a button of the bars,
    // whose prompt then stands in the status bar: start from the view, with the idle text.
    CRect view;
    frame->MainView()->GetWindowRect(&view);
    ASSERT_TRUE(MovePointerTo(view.CenterPoint()));
    ASSERT_TRUE(PumpThroughFrameworkUntil([&] { return frame->StatusBar().GetPaneText(0) == L"Ready"; }))
        << Utf8(frame->StatusBar().GetPaneText(0).GetString());
    std::string prompt;
    int moves = 0;
    bool hot = false;
    EXPECT_TRUE(OpenMenuBarItem(frame, 0, [&](const std::vector<CXTPPopupBar*>& shown) {
        CXTPControl* item = shown.back()->GetControls()->FindControlById(ID_NEW_PROJECT);
        if (!item)
            return false;
        // A popup that has just shown may still be placing itself, and a move that comes before
        // its loop tracks the mouse is lost: point at the item again, a pixel aside every other
        // time so that each is a move, until the item is hot.
        hot = item->GetSelectionState() != 0;
        if (!hot) {
            POINT centre = framepopups::CentreOnScreen(item);
            centre.x += moves++ % 2;
            MovePointerTo(centre);
            return false;
        }
        prompt = Utf8(frame->StatusBar().GetPaneText(0).GetString());
        if (prompt != "Add New Project")
            return false;
        CXTPCommandBars::EndAllTracking();
        return true;
    }));
    EXPECT_EQ(prompt, "Add New Project") << (hot ? "the item was hot" : "the item never became hot");
    // the menu gone and the pointer off the bars, the idle text comes back
    ASSERT_TRUE(MovePointerTo(view.CenterPoint()));
    EXPECT_TRUE(PumpThroughFrameworkUntil([&] { return frame->StatusBar().GetPaneText(0) == L"Ready"; }))
        << Utf8(frame->StatusBar().GetPaneText(0).GetString());
    Close(frame);
}

TEST_F(FrameTest, TheActionsPlaceholderStaysWhileCustomisingIsCreatableByNameAndKeepsToMenus)
{
    CMainFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CXTPCommandBars* bars = frame->GetCommandBars();
    CXTPMenuBar* menuBar = bars->GetMenuBar();
    ASSERT_NE(menuBar, nullptr);
    CXTPCommandBar* actions = menuBar->GetControl(1)->GetSubBar();
    ASSERT_NE(actions, nullptr);
    ASSERT_EQ(actions->GetControlCount(), 1);
    auto* placeholder = dynamic_cast<CPackageActionsMenu*>(actions->GetControl(0));
    ASSERT_NE(placeholder, nullptr) << "the frame made the actions menu for 32811";
    EXPECT_EQ(placeholder->GetID(), ID_NO_ACTIONS);

    // with a node selected, a layout adds its actions and hides the placeholder ...
    frame->Tree().SelectItem(FindTreeItem(frame->Tree(), L"Office"));
    placeholder->OnBeforeLayout(0);
    EXPECT_EQ(actions->GetControlCount(), 4);
    EXPECT_FALSE(placeholder->IsVisible());
    // ... but while customising only the placeholder shows
    bars->SetCustomizeMode(TRUE);
    placeholder->OnBeforeLayout(0);
    EXPECT_EQ(actions->GetControlCount(), 1);
    EXPECT_TRUE(placeholder->IsVisible());
    bars->SetCustomizeMode(FALSE);

    // a toolbar refuses it, a menu takes it
    int effect = 1;
    EXPECT_FALSE(placeholder->CanDropOnBar(StandardBar(frame), CPoint(1, 1), effect));
    EXPECT_EQ(effect, 0);
    effect = 1;
    EXPECT_TRUE(placeholder->CanDropOnBar(actions, CPoint(1, 1), effect));
    EXPECT_EQ(effect, 1);

    // saved bars name it by its class; a copy is of its class too
    const CRuntimeClass* byName = CRuntimeClass::FromName("CPackageActionsMenu");
    ASSERT_EQ(byName, RUNTIME_CLASS(CPackageActionsMenu));
    CObject* made = byName->CreateObject();
    EXPECT_NE(dynamic_cast<CPackageActionsMenu*>(made), nullptr);
    delete made;
    CXTPControl* copy = placeholder->Clone();
    ASSERT_NE(dynamic_cast<CPackageActionsMenu*>(copy), nullptr);
    EXPECT_EQ(copy->GetID(), ID_NO_ACTIONS);
    EXPECT_EQ(Utf8(copy->GetCaption().GetString()), "No Actions");
    copy->InternalRelease();
    Close(frame);
}

TEST_F(FrameTest, OpenInExplorerOpensTheOutputFolderOfTheSelectedPackageAndNeverAProgram)
{
    std::vector<CString> opened;
    CMainFrame* frame = nullptr;
    {
        // the frame made with a recorder in place of the shell
        auto* made = new CMainFrame;
        made->TreeArgs().openFolder = [&](const CString& folder) { opened.push_back(folder); };
        made->TreeArgs().projects = &projects;
        made->TreeArgs().dataFile = dataFile;
        made->TreeArgs().defaultDataFile = ModuleFolder() + L"\\tarnwick.dat";
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CtarnwickView);
        context.m_pCurrentDoc = &document;
        ASSERT_TRUE(made->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context));
        app.m_pMainWnd = made;
        made->InitialUpdateFrame(&document, TRUE);
        frame = made;
    }
    CProjectsTree& tree = frame->Tree();

    // the project's package: created with its own folder as the output folder
    tree.SelectItem(FindTreeItem(tree, L"Repack"));
    frame->SendMessage(WM_COMMAND, ID_OPEN_IN_EXPLORER);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(Utf8(opened[0].GetString()), Utf8(projects[0].m_outputFolder.GetString()));

    // nothing selected: nothing happens
    tree.SelectItem(nullptr);
    frame->SendMessage(WM_COMMAND, ID_OPEN_IN_EXPLORER);
    EXPECT_EQ(opened.size(), 1u);

    // an output folder naming a program is refused with a message, not run
    const CString program = scratch / L"tool.exe";
    ASSERT_TRUE(WriteAllBytes(program, {0x4D, 0x5A}));
    projects[1].m_outputFolder = program;
    tree.SelectItem(FindTreeItem(tree, L"Empty"));
    std::wstring told;
    ModalDriver box({L"#32770", L"Tarnwick Professional"}, [&](HWND window) {
        told = MessageBoxText(window);
        AppDriver::PressButton(window, IDOK);
    });
    frame->SendMessage(WM_COMMAND, ID_OPEN_IN_EXPLORER);
    ASSERT_TRUE(box.Wait());
    EXPECT_NE(told.find(L"tool.exe"), std::wstring::npos) << Utf8(told);
    EXPECT_EQ(opened.size(), 1u);
    Close(frame);
}

TEST_F(FrameTest, EnterInTheFileAndRegistryTreesTogglesTheSelectedNodeAndEditsNothing)
{
    CMainFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CFeature& project = projects[0].m_projects[0];
    CFileEntry folder;
    folder.m_path = L"ProgramFilesFolder\\App\\";
    folder.m_kind = CFileEntry::kindFolder;
    project.m_files.Add(folder);
    CRegistryEntry key;
    key.m_kind = CRegistryEntry::kindKey;
    key.m_keyPath = L"HKEY_CURRENT_USER\\Software\\Vendor\\";
    project.m_registry.Add(key);

    // Enter is the accelerator of the edit command (32785): in these trees it must never get there.
    // Should it, the edit dialog would hold the test in its modal loop; close it, so the count fails.
    MessageRecorder commands(frame->m_hWnd, {WM_COMMAND});
    ModalDriver closer({L"#32770", nullptr}, [](HWND dialog) { PostClick(dialog, IDCANCEL); });
    CProjectsTree& tree = frame->Tree();
    CtarnwickView* view = frame->MainView();
    ASSERT_TRUE(BringToForeground(frame->m_hWnd));
    const auto expanded = [](HWND window, HTREEITEM item) {
        return (::SendMessageW(window, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) &
                TVIS_EXPANDED) != 0;
    };
    const auto toggleByEnter = [&](HWND inner, HTREEITEM item) {
        ASSERT_NE(item, nullptr);
        ::SendMessageW(inner, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        ::SetFocus(inner);
        ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == inner; }));
        const bool before = expanded(inner, item);
        for (const bool after : {!before, before}) {
            ASSERT_TRUE(PressKeys({VK_RETURN}));
            EXPECT_TRUE(PumpThroughFrameworkUntil([&] { return expanded(inner, item) == after; }))
                << "expanded " << after;
        }
    };

    tree.SelectItem(FindTreeItem(tree, L"Files"));
    CFilesPanel* files = tree.FilesPanel();
    ASSERT_TRUE(PumpUntil([&] { return view->ShownPanel() == files; }));
    HWND fileTree = files->Tree()->m_hWnd;
    toggleByEnter(fileTree, reinterpret_cast<HTREEITEM>(::SendMessageW(fileTree, TVM_GETNEXTITEM, TVGN_ROOT, 0)));

    tree.SelectItem(FindTreeItem(tree, L"Registry"));
    ASSERT_TRUE(PumpUntil([&] { return view->ShownPanel() == &tree.RegistryPanel(); }));
    HWND registryTree = tree.RegistryPanel().Tree()->m_hWnd;
    toggleByEnter(registryTree, FindTreeItem(registryTree, L"HKEY_CURRENT_USER"));

    const auto& seen = commands.Messages();
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const RecordedMessage& m) { return LOWORD(m.wParam) == 32785; }),
              0);
    EXPECT_EQ(FindProcessWindow({L"#32770", nullptr}), nullptr);
    Close(frame);
}

namespace {

// The one-pixel toolkit frame around a window: its top and left edges in one colour, its bottom
// and right edges in the other, as the screen shows them.
::testing::AssertionResult HasToolkitFrame(HWND window)
{
    CRect rect;
    ::GetWindowRect(window, &rect);
    // one pixel of frame, not the system's two-pixel client edge
    POINT origin{0, 0};
    ::ClientToScreen(window, &origin);
    if (origin.x != rect.left + 1 || origin.y != rect.top + 1)
        return ::testing::AssertionFailure() << "the client area starts at " << origin.x - rect.left << ","
                                             << origin.y - rect.top << " inside the window";
    const RgbImage image = CaptureScreen(rect);
    if (image.IsEmpty() || image.width < 4 || image.height < 4)
        return ::testing::AssertionFailure() << "no capture of " << rect.Width() << "x" << rect.Height();
    const COLORREF topLeft = XTPOfficeBorderColor(TRUE);
    const COLORREF bottomRight = XTPOfficeBorderColor(FALSE);
    const int w = image.width, h = image.height;
    struct Edge {
        const char* name;
        RECT region;
        COLORREF colour;
    };
    for (const Edge& edge : {Edge{"top", {0, 0, w - 1, 1}, topLeft}, Edge{"left", {0, 0, 1, h - 1}, topLeft},
                             Edge{"bottom", {1, h - 1, w, h}, bottomRight},
                             Edge{"right", {w - 1, 1, w, h}, bottomRight}}) {
        if (!RegionIs(image, edge.region, edge.colour))
            return ::testing::AssertionFailure() << "the " << edge.name << " edge is not 0x" << std::hex << edge.colour;
    }
    return ::testing::AssertionSuccess();
}

// The share of region's pixels (in window's client coordinates) that the screen shows in colour.
double ShareOfColour(HWND window, CRect region, COLORREF colour)
{
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&region), 2);
    const RgbImage image = CaptureScreen(region);
    if (image.IsEmpty())
        return 0;
    return static_cast<double>(CountColour(image, {0, 0, image.width, image.height}, colour)) /
           (static_cast<double>(image.width) * image.height);
}

} // namespace

// The packages tree and the output list in the toolkit's look: the flat frame in place of the
// client edge, the selection in the colour manager's colours, the list's own item height.
class ToolkitLookTest : public FrameTest {
protected:
    void ExpectToolkitLook()
    {
        CMainFrame* frame = Open();
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(BringToForeground(frame->m_hWnd));
        CProjectsTree& tree = frame->Tree();
        // the tree first: the output, once out, covers the lower part of the frame
        ::RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        EXPECT_TRUE(PumpUntil([&] { return HasToolkitFrame(tree.m_hWnd); })) << HasToolkitFrame(tree.m_hWnd).message();

        // the line slides the output out and gives the list the focus
        const wchar_t* line = L"> the output list in the toolkit's colours";
        frame->SendMessage(WM_APP_APPEND_OUTPUT, reinterpret_cast<WPARAM>(line), 0);
        ASSERT_TRUE(PumpUntil([&] { return OutputShows(frame); }));
        HWND list = frame->OutputList().m_hWnd;
        EXPECT_EQ(::GetFocus(), list);
        CXTPColorManager* colours = GetColorManager();
        const COLORREF highlight = colours->GetColor(COLOR_HIGHLIGHT);
        EXPECT_TRUE(PumpUntil([&] { return HasToolkitFrame(list); })) << HasToolkitFrame(list).message();

        // the selected line: the toolkit's item height and the highlight colour
        EXPECT_EQ(::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), ::GetSystemMetrics(SM_CYMENU) - 2);
        const int last = static_cast<int>(::SendMessageW(list, LB_GETCURSEL, 0, 0));
        ASSERT_GE(last, 0);
        CRect item;
        ASSERT_NE(::SendMessageW(list, LB_GETITEMRECT, last, reinterpret_cast<LPARAM>(&item)), LB_ERR);
        EXPECT_TRUE(PumpUntil([&] { return ShareOfColour(list, item, highlight) > 0.5; }))
            << ShareOfColour(list, item, highlight);

        tree.SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == tree.m_hWnd; }));

        // the selected node, focused: its label on the highlight colour
        HTREEITEM selected = tree.GetSelectedItem();
        ASSERT_NE(selected, nullptr);
        CRect label;
        *reinterpret_cast<HTREEITEM*>(&label) = selected;
        ASSERT_TRUE(::SendMessageW(tree.m_hWnd, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
        EXPECT_TRUE(PumpUntil([&] { return ShareOfColour(tree.m_hWnd, label, highlight) > 0.5; }))
            << ShareOfColour(tree.m_hWnd, label, highlight);
        Close(frame);
    }
};

TEST_F(ToolkitLookTest, TheTreeAndTheOutputListDrawInTheToolkitsColours)
{
    ExpectToolkitLook();
}

TEST_F(ToolkitLookTest, ClassicTreeAndOutputListDrawInTheToolkitsColours)
{
    if (!ClassicLookRequested())
        GTEST_SKIP() << "needs visual styles off and TARNWICK_CLASSIC_LOOK=1";
    ExpectToolkitLook();
}
