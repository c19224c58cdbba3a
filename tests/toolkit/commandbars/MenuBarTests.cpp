// The menu bar on an MDI frame: the frame's Windows menu taken away and given back, the MDI
// controls of a maximized child, the close button under a real click, a title opened by a real
// click and its item's command, the Alt key, and one control set per document menu.

#include "MenuBarTestsResource.h"

#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPFrameWnd.h"
#include "toolkit/commandbars/XTPMenuBar.h"
#include "toolkit/commandbars/XTPPopupBar.h"

#include "framework/window/DocTemplate.h"
#include "framework/window/Document.h"
#include "framework/window/MdiFrame.h"
#include "framework/window/Menu.h"
#include "framework/window/View.h"
#include "framework/window/WinApp.h"

#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace testsupport;

namespace {

using CMenuBarMdiFrameBase = CXTPFrameWndBase<CMDIFrameWnd>;

// An MDI frame that is a command-bar site. It handles the customize command, so that the menu
// bar keeps one control set per menu.
class CMenuBarMdiFrame : public CMenuBarMdiFrameBase {
    DECLARE_DYNCREATE(CMenuBarMdiFrame)
public:
    std::vector<UINT> commands;   // the test commands that arrived, in order

protected:
    void OnCount() { commands.push_back(ID_MB_COUNT); }
    void OnPaste() { commands.push_back(ID_MB_PASTE); }
    void OnCustomize() {}
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CMenuBarMdiFrame, CMDIFrameWnd)
BEGIN_MESSAGE_MAP(CMenuBarMdiFrame, CMenuBarMdiFrameBase)
    ON_COMMAND(ID_MB_COUNT, OnCount)
    ON_COMMAND(ID_MB_PASTE, OnPaste)
    ON_COMMAND(XTP_ID_CUSTOMIZE, OnCustomize)
END_MESSAGE_MAP()

// The system commands each child received, with the child (children delete themselves).
struct SysCommand {
    HWND child;
    UINT command;
};
std::vector<SysCommand> g_sysCommands;

class CRecordingChild : public CMDIChildWnd {
public:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        if (message == WM_SYSCOMMAND)
            g_sysCommands.push_back({m_hWnd, static_cast<UINT>(wParam & 0xFFF0)});
        return CMDIChildWnd::OnWndMsg(message, wParam, lParam, result);
    }
};

// A document and a view of the document template whose menu the bar switches to.
class CMenuBarDoc : public CDocument {
    DECLARE_DYNCREATE(CMenuBarDoc)
};
IMPLEMENT_DYNCREATE(CMenuBarDoc, CDocument)

class CMenuBarView : public CView {
    DECLARE_DYNCREATE(CMenuBarView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CMenuBarView, CView)

class MenuBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_sysCommands.clear();
        frame = new CMenuBarMdiFrame;
        ASSERT_TRUE(frame->LoadFrame(IDR_MB_MDIFRAME, WS_OVERLAPPEDWINDOW));
        frameWindow = frame->GetSafeHwnd();
        frameMenu = ::GetMenu(frameWindow);
        ASSERT_NE(nullptr, frameMenu);
        ASSERT_TRUE(frame->CreateCommandBars());
        menuBar = frame->GetCommandBars()->CreateMenuBar(L"Menu Bar", IDR_MB_MDIFRAME);
        ASSERT_NE(nullptr, menuBar);
        frame->SetWindowPos(nullptr, 60, 60, 640, 480, SWP_NOZORDER | SWP_SHOWWINDOW);
        frame->RecalcLayout();
        PumpPending();
        titles = menuBar->GetControlCount();
    }
    void TearDown() override
    {
        ReleaseHeldButtons();
        if (frameWindow && ::IsWindow(frameWindow))
            ::DestroyWindow(frameWindow);
        PumpPending();
    }

    CRecordingChild* NewChild(DWORD style = WS_OVERLAPPEDWINDOW)
    {
        auto* child = new CRecordingChild;
        if (!child->Create(nullptr, L"Child", WS_CHILD | WS_VISIBLE | style, CRect(10, 10, 300, 200), frame)) {
            delete child;
            return nullptr;
        }
        // Shown and activated as a document's frame is once it is made.
        child->ShowWindow(SW_SHOW);
        PumpPending();
        return child;
    }
    std::vector<int> ControlIds() const
    {
        std::vector<int> ids;
        for (int i = 0; i < menuBar->GetControlCount(); ++i)
            ids.push_back(menuBar->GetControl(i)->GetID());
        return ids;
    }
    // The centre of a control of a bar, on the screen.
    static POINT ScreenCentreOf(CXTPControl* control)
    {
        const CRect rect = control->GetRect();
        POINT point = {rect.CenterPoint().x, rect.CenterPoint().y};
        ::ClientToScreen(control->GetParent()->GetSafeHwnd(), &point);
        return point;
    }

    CMenuBarMdiFrame* frame = nullptr;   // deletes itself with its window
    HWND frameWindow = nullptr;
    HMENU frameMenu = nullptr;
    CXTPMenuBar* menuBar = nullptr;      // the command bars' reference
    int titles = 0;                      // the controls the menu resource gave
};

} // namespace

// ---- the frame's menu -----------------------------------------------------------------------------------

TEST_F(MenuBarTest, TakesTheFrameMenuWhileItLivesAndGivesItBack)
{
    EXPECT_EQ(menuBar, frame->GetCommandBars()->GetMenuBar());
    EXPECT_EQ(nullptr, ::GetMenu(frameWindow));
    EXPECT_EQ(frameMenu, menuBar->GetFrameMenu());
    ASSERT_EQ(2, titles);
    EXPECT_EQ(CString(L"&File"), menuBar->GetControl(0)->GetCaption());
    EXPECT_EQ(CString(L"&Window"), menuBar->GetControl(1)->GetCaption());
    EXPECT_EQ(IDR_MB_MDIFRAME, static_cast<int>(menuBar->GetResourceId()));
    EXPECT_NE(nullptr, menuBar->GetControls()->GetOriginalControls());

    // The MDI client's own menu switching never brings a Windows menu back.
    EXPECT_EQ(0, ::SendMessageW(frame->m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(frameMenu), 0));
    EXPECT_EQ(nullptr, ::GetMenu(frameWindow));

    // Without the bar the frame has its menu again.
    frame->GetCommandBars()->RemoveToolBar(menuBar);
    menuBar = nullptr;
    EXPECT_EQ(frameMenu, ::GetMenu(frameWindow));
    EXPECT_EQ(nullptr, frame->GetCommandBars()->GetMenuBar());
}

TEST_F(MenuBarTest, TheFrameMenuIsDestroyedWithTheFrameNotLeaked)
{
    ASSERT_TRUE(::IsMenu(frameMenu));
    ::DestroyWindow(frameWindow);
    PumpPending();
    // Given back at WM_DESTROY, Windows destroyed it with the window.
    EXPECT_FALSE(::IsMenu(frameMenu));
}

TEST_F(MenuBarTest, AMissingMenuResourceMakesNoBarAndLeavesTheFrameAlone)
{
    CXTPCommandBars* commandBars = frame->GetCommandBars();
    const int bars = commandBars->GetCount();
    EXPECT_EQ(nullptr, commandBars->CreateMenuBar(L"Second", 999));
    EXPECT_EQ(bars, commandBars->GetCount());
    EXPECT_EQ(menuBar, commandBars->GetMenuBar());
    EXPECT_FALSE(menuBar->LoadMenu(999));
    EXPECT_EQ(titles, menuBar->GetControlCount());
}

// ---- MDI controls ----------------------------------------------------------------------------------------

TEST_F(MenuBarTest, AMaximizedChildBringsItsSystemMenuFirstAndItsButtonsLast)
{
    struct Case {
        const char* name;
        DWORD childStyle;
        DWORD barFlags;
        bool sysPopup;
        std::vector<int> buttons;
    };
    const Case cases[] = {
        {"all boxes", WS_OVERLAPPEDWINDOW, xtpFlagAddMDISysPopup, true,
         {XTP_ID_MENUBAR_MINIMIZE, XTP_ID_MENUBAR_RESTORE, XTP_ID_MENUBAR_CLOSE}},
        {"no minimize box", WS_OVERLAPPEDWINDOW & ~WS_MINIMIZEBOX, xtpFlagAddMDISysPopup, true,
         {XTP_ID_MENUBAR_RESTORE, XTP_ID_MENUBAR_CLOSE}},
        {"no system-menu flag, close hidden", WS_OVERLAPPEDWINDOW, xtpFlagHideClose, false,
         {XTP_ID_MENUBAR_MINIMIZE, XTP_ID_MENUBAR_RESTORE}},
    };
    const DWORD flags = menuBar->GetFlags();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menuBar->ModifyFlags(0, xtpFlagAddMDISysPopup | xtpFlagHideClose);
        menuBar->ModifyFlags(c.barFlags, 0);
        CRecordingChild* child = NewChild(c.childStyle);
        ASSERT_NE(nullptr, child);
        const HWND childWindow = child->GetSafeHwnd();
        EXPECT_EQ(titles, menuBar->GetControlCount()) << "a child that is not maximized adds nothing";
        const std::vector<int> before = ControlIds();

        const int added = static_cast<int>(c.buttons.size()) + (c.sysPopup ? 1 : 0);
        frame->MDIMaximize(child);
        ASSERT_TRUE(PumpUntil([&] { return menuBar->GetControlCount() == titles + added; }));
        const std::vector<int> ids = ControlIds();
        EXPECT_EQ(childWindow, menuBar->GetHookedChild());
        if (c.sysPopup) {
            CXTPControl* first = menuBar->GetControl(0);
            EXPECT_EQ(XTP_ID_MENUBAR_SYSMENU, first->GetID());
            EXPECT_EQ(xtpControlPopup, first->GetType());
            EXPECT_TRUE(first->IsTemporary());
            auto* popup = static_cast<CXTPMenuBar::CControlMDISysMenuPopup*>(first);
            EXPECT_EQ(::GetSystemMenu(childWindow, FALSE), popup->GetSystemMenu());
            EXPECT_NE(nullptr, popup->GetIconHandle());
            ASSERT_NE(nullptr, first->GetSubBar());
            EXPECT_NE(nullptr, first->GetSubBar()->GetControls()->FindControlById(SC_CLOSE));
            EXPECT_EQ(16, first->GetRect().Width());
        } else {
            EXPECT_NE(XTP_ID_MENUBAR_SYSMENU, ids.front());
        }
        const std::vector<int> last(ids.end() - static_cast<std::ptrdiff_t>(c.buttons.size()), ids.end());
        EXPECT_EQ(c.buttons, last);
        // The buttons sit at the right end of the bar, in their order.
        CRect client;
        menuBar->GetClientRect(&client);
        CXTPControl* rightmost = menuBar->GetControl(menuBar->GetControlCount() - 1);
        EXPECT_GT(rightmost->GetRect().left, client.Width() / 2);
        // Their tooltips come from the strings of their ids.
        CXTPControl* restore = menuBar->GetControls()->FindControlById(XTP_ID_MENUBAR_RESTORE);
        ASSERT_NE(nullptr, restore);
        EXPECT_EQ(CString(L"Restore Window"), restore->GetTooltip());
        EXPECT_EQ(nullptr, ::GetMenu(frameWindow));

        frame->MDIRestore(child);
        ASSERT_TRUE(PumpUntil([&] { return menuBar->GetControlCount() == titles; }));
        EXPECT_EQ(before, ControlIds());
        child->MDIDestroy();
        PumpPending();
    }
    menuBar->ModifyFlags(flags, ~flags);
}

TEST_F(MenuBarTest, TheCloseButtonPostsCloseToTheChild)
{
    ASSERT_TRUE(BringToForeground(frameWindow));
    CRecordingChild* child = NewChild();
    ASSERT_NE(nullptr, child);
    const HWND childWindow = child->GetSafeHwnd();
    frame->MDIMaximize(child);
    CXTPControl* close = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (close = menuBar->GetControls()->FindControlById(XTP_ID_MENUBAR_CLOSE)) != nullptr; }));
    PumpPending();
    ASSERT_FALSE(close->GetRect().IsRectEmpty());

    ASSERT_TRUE(ClickAt(ScreenCentreOf(close)));
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(childWindow); }));
    ASSERT_EQ(1u, g_sysCommands.size());
    EXPECT_EQ(childWindow, g_sysCommands[0].child);
    EXPECT_EQ(static_cast<UINT>(SC_CLOSE), g_sysCommands[0].command);
    // With the last child gone the MDI controls go too, and the frame still has no Windows menu.
    ASSERT_TRUE(PumpUntil([&] { return menuBar->GetControlCount() == titles; }));
    EXPECT_EQ(nullptr, ::GetMenu(frameWindow));
}

// ---- titles and keys --------------------------------------------------------------------------------------

TEST_F(MenuBarTest, AClickOnATitleOpensItsPopupUnderItAndAnItemSendsItsCommand)
{
    ASSERT_TRUE(BringToForeground(frameWindow));
    CXTPControl* file = menuBar->GetControl(0);
    ASSERT_NE(nullptr, file);
    CXTPCommandBar* popup = file->GetSubBar();
    ASSERT_NE(nullptr, popup);

    ASSERT_TRUE(ClickAt(ScreenCentreOf(file)));
    ASSERT_TRUE(PumpUntil([&] { return popup->GetSafeHwnd() && popup->IsWindowVisible(); }));
    PumpPending();
    CRect title = file->GetRect();
    menuBar->ClientToScreen(&title);
    CRect placed;
    popup->GetWindowRect(&placed);
    EXPECT_NEAR(title.bottom, placed.top, 2) << "the popup opens under its title";
    EXPECT_NEAR(title.left, placed.left, 2);

    CXTPControl* count = popup->GetControls()->FindControlById(ID_MB_COUNT);
    ASSERT_NE(nullptr, count);
    ASSERT_TRUE(ClickAt(ScreenCentreOf(count)));
    ASSERT_TRUE(PumpUntil([&] { return !frame->commands.empty(); }));
    EXPECT_EQ(std::vector<UINT>({ID_MB_COUNT}), frame->commands);
    EXPECT_TRUE(PumpUntil([&] { return !popup->GetSafeHwnd() || !popup->IsWindowVisible(); }));
}

TEST_F(MenuBarTest, TheAltKeyAloneStartsKeyboardNavigationPastTheMdiControls)
{
    menuBar->ModifyFlags(xtpFlagAddMDISysPopup, 0);
    CRecordingChild* child = NewChild();
    ASSERT_NE(nullptr, child);
    frame->MDIMaximize(child);
    ASSERT_TRUE(PumpUntil([&] { return menuBar->GetControlCount() == titles + 4; }));

    // A key with a letter is the system's menu mnemonic, not the Alt key alone.
    frame->SendMessage(WM_SYSCOMMAND, SC_KEYMENU, 'f');
    EXPECT_FALSE(menuBar->IsTrackingMode());

    frame->SendMessage(WM_SYSCOMMAND, SC_KEYMENU, 0);
    EXPECT_TRUE(menuBar->IsTrackingMode());
    EXPECT_TRUE(frame->GetCommandBars()->AreKeyboardCuesShown());
    // The system-menu popup at index 0 is passed over.
    EXPECT_EQ(1, menuBar->GetHotIndex());
    menuBar->EndTracking();
}

// ---- one control set per menu -----------------------------------------------------------------------------

TEST_F(MenuBarTest, EachDocumentMenuKeepsItsOwnControlSet)
{
    ASSERT_TRUE(frame->GetCommandBars()->IsCustomizeAvail());
    CMenu document;
    ASSERT_TRUE(document.LoadMenu(IDR_MB_DOCUMENT));

    menuBar->SwitchMDIMenu(IDR_MB_DOCUMENT, &document);
    EXPECT_EQ(static_cast<UINT>(IDR_MB_DOCUMENT), menuBar->GetCurrentMenuId());
    ASSERT_EQ(3, menuBar->GetControlCount());
    EXPECT_EQ(CString(L"&Edit"), menuBar->GetControl(1)->GetCaption());
    EXPECT_FALSE(menuBar->NeedsSaving());
    // Asking looks at every set from the default menu's, as saving does; saving switches back.
    EXPECT_EQ(static_cast<UINT>(IDR_MB_MDIFRAME), menuBar->GetCurrentMenuId());
    EXPECT_TRUE(menuBar->IsSwitchedBackForSaving());
    menuBar->SwitchMDIMenu(IDR_MB_DOCUMENT, nullptr);
    ASSERT_EQ(3, menuBar->GetControlCount());

    // The user changes the document's set; the frame's set stays as it was.
    menuBar->GetControls()->Remove(menuBar->GetControl(1));
    menuBar->SwitchMDIMenu(IDR_MB_MDIFRAME, nullptr);
    EXPECT_EQ(titles, menuBar->GetControlCount());
    EXPECT_FALSE(menuBar->GetControls()->IsChanged());
    EXPECT_EQ(1, menuBar->GetMDIMenus()->GetCount()) << "the bar owns the default menu's set";

    // Back to the document (its set exists: no menu is needed) with the change kept.
    menuBar->SwitchMDIMenu(IDR_MB_DOCUMENT, nullptr);
    ASSERT_EQ(2, menuBar->GetControlCount());
    EXPECT_EQ(CString(L"&Window"), menuBar->GetControl(1)->GetCaption());
    EXPECT_TRUE(menuBar->NeedsSaving());
    EXPECT_TRUE(menuBar->GetMDIMenus()->Lookup(IDR_MB_DOCUMENT)->m_bChanged) << "asking marks the changed set";

    // Saving looks at the default menu's set and marks the changed template set.
    EXPECT_TRUE(menuBar->CheckMdiMenusChanged());
    EXPECT_EQ(static_cast<UINT>(IDR_MB_MDIFRAME), menuBar->GetCurrentMenuId());
    CXTPMenuBarMDIMenuInfo* info = menuBar->GetMDIMenus()->Lookup(IDR_MB_DOCUMENT);
    ASSERT_NE(nullptr, info);
    EXPECT_TRUE(info->m_bChanged);
    // The entry's icon is the menu id's icon as the resources give it, at the standard size.
    ICONINFO icon{};
    ASSERT_TRUE(info->m_hIcon && ::GetIconInfo(info->m_hIcon, &icon));
    BITMAP colour{};
    ::GetObjectW(icon.hbmColor, sizeof(colour), &colour);
    ::DeleteObject(icon.hbmColor);
    ::DeleteObject(icon.hbmMask);
    EXPECT_EQ(::GetSystemMetrics(SM_CXICON), colour.bmWidth);
    EXPECT_EQ(info->m_hIcon, ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MB_DOCUMENT)));

    // Resetting the shown set restores the resource's controls.
    menuBar->GetControls()->Remove(menuBar->GetControl(0));
    menuBar->Reset(FALSE);
    EXPECT_EQ(titles, menuBar->GetControlCount());
}

// A set put away while a child is maximized keeps its MDI controls: they come back with it, first
// and last as before, without waiting for the MDI refresh, and as temporary controls they make
// neither set look changed.
TEST_F(MenuBarTest, ASetPutAwayUnderAMaximizedChildComesBackWithItsMdiControls)
{
    menuBar->ModifyFlags(xtpFlagAddMDISysPopup, 0);
    CRecordingChild* child = NewChild();
    ASSERT_NE(nullptr, child);
    frame->MDIMaximize(child);
    ASSERT_TRUE(PumpUntil([&] { return menuBar->GetControlCount() == titles + 4; }));
    const std::vector<int> shown = ControlIds();
    CMenu document;
    ASSERT_TRUE(document.LoadMenu(IDR_MB_DOCUMENT));

    menuBar->SwitchMDIMenu(IDR_MB_DOCUMENT, &document);
    CXTPMenuBarMDIMenuInfo* stored = menuBar->GetMDIMenus()->Lookup(IDR_MB_MDIFRAME);
    ASSERT_NE(nullptr, stored);
    EXPECT_EQ(titles + 4, stored->m_pControls->GetCount()) << "the frame's set was stored without its MDI controls";
    EXPECT_FALSE(stored->m_pControls->IsChanged());

    menuBar->SwitchMDIMenu(IDR_MB_MDIFRAME, nullptr);
    EXPECT_EQ(shown, ControlIds());
    EXPECT_FALSE(menuBar->NeedsSaving());
    // The refresh finds them in place for the same child and changes nothing.
    menuBar->UpdateMdiButtons();
    EXPECT_EQ(shown, ControlIds());

    frame->MDIRestore(child);
    ASSERT_TRUE(PumpUntil([&] { return menuBar->GetControlCount() == titles; }));
}

// The site hears of a reset menu bar (0x2864) and removes the bar in its answer: the reset
// touches nothing of it afterwards, on both roads (the controls' originals, or the current menu
// when the bar has no originals).
TEST_F(MenuBarTest, Bug_AMenuBarRemovedByTheSiteWhenItIsResetIsNotTouchedAfterwards)
{
    static CXTPCommandBars* s_bars = nullptr;
    static int s_heard = 0;
    const auto removeOnReset = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR) -> LRESULT {
        if (message == XTPWM_TOOLBARRESET) {
            ++s_heard;
            s_bars->RemoveToolBar(reinterpret_cast<CXTPToolBar*>(lParam));
            return 0;
        }
        return ::DefSubclassProc(window, message, wParam, lParam);
    };
    for (const bool originals : {true, false}) {
        SCOPED_TRACE(originals ? "from the originals" : "from the current menu");
        if (!menuBar) {
            menuBar = frame->GetCommandBars()->CreateMenuBar(L"Menu Bar", IDR_MB_MDIFRAME);
            ASSERT_NE(nullptr, menuBar);
            PumpPending();
        }
        if (!originals)
            menuBar->GetControls()->SetOriginalControls(nullptr);
        ASSERT_EQ(originals, menuBar->GetControls()->GetOriginalControls() != nullptr);
        menuBar->GetControls()->Remove(menuBar->GetControl(0));
        s_bars = frame->GetCommandBars();
        s_heard = 0;
        ASSERT_TRUE(::SetWindowSubclass(frameWindow, removeOnReset, 1, 0));
        menuBar->Reset(FALSE);
        ::RemoveWindowSubclass(frameWindow, removeOnReset, 1);
        s_bars = nullptr;
        EXPECT_EQ(1, s_heard);
        EXPECT_EQ(nullptr, frame->GetCommandBars()->GetMenuBar());
        menuBar = nullptr;
        PumpPending();
    }
}

// A menu bar without originals is reset from its menu after the question of string 9173, titled
// with the program's name (a message box without a title is titled "Error").
TEST_F(MenuBarTest, ResetWithoutOriginalsAsksUnderTheProgramsName)
{
    CWinApp app(L"Menu Bar Reset");
    menuBar->GetControls()->SetOriginalControls(nullptr);
    menuBar->GetControls()->Remove(menuBar->GetControl(0));
    std::wstring text, title;
    ModalDriver driver({L"#32770", nullptr}, [&](HWND box) {
        WaitFor([&] {
            text = MessageBoxText(box);
            return !text.empty();
        }, 5000);
        wchar_t caption[256] = {};
        ::GetWindowTextW(box, caption, 256);
        title = caption;
        ::PostMessageW(::GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    });
    menuBar->Reset(TRUE);
    ASSERT_TRUE(driver.Wait()) << "no question";
    EXPECT_EQ(L"Are you sure you want to reset the changes made to the 'Menu Bar' toolbar?", text);
    EXPECT_EQ(L"Menu Bar Reset", title);
    EXPECT_EQ(titles, menuBar->GetControlCount()) << "not reset from the menu";
}

TEST_F(MenuBarTest, ADocumentOfATemplateShowsThatTemplatesMenuAndClosingItTheFramesAgain)
{
    CWinApp app(L"Menu Bar Tests");
    ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
    app.m_pMainWnd = frame;
    auto* docTemplate = new CMultiDocTemplate(IDR_MB_DOCUMENT, RUNTIME_CLASS(CMenuBarDoc), RUNTIME_CLASS(CMDIChildWnd),
                                              RUNTIME_CLASS(CMenuBarView));
    app.AddDocTemplate(docTemplate);
    ASSERT_NE(nullptr, docTemplate->m_hMenuShared);

    CDocument* document = docTemplate->OpenDocumentFile(nullptr);
    ASSERT_NE(nullptr, document);
    // The frame's MDI menu switch arrives at the bar instead of the window's menu.
    EXPECT_TRUE(PumpUntil([&] { return menuBar->GetCurrentMenuId() == static_cast<UINT>(IDR_MB_DOCUMENT); }));
    EXPECT_EQ(nullptr, ::GetMenu(frameWindow));
    ASSERT_EQ(3, menuBar->GetControlCount());
    EXPECT_EQ(CString(L"&Edit"), menuBar->GetControl(1)->GetCaption());
    EXPECT_NE(nullptr, menuBar->GetHookedChild());

    // The last document closed: the frame's own menu comes back, in the bar.
    CMDIChildWnd* child = frame->MDIGetActive();
    ASSERT_NE(nullptr, child);
    child->SendMessage(WM_CLOSE);
    EXPECT_TRUE(PumpUntil([&] { return menuBar->GetCurrentMenuId() == static_cast<UINT>(IDR_MB_MDIFRAME); }));
    EXPECT_EQ(titles, menuBar->GetControlCount());
    EXPECT_EQ(nullptr, ::GetMenu(frameWindow));

    // The frame goes while the application object still holds the template.
    app.m_pMainWnd = nullptr;
    ::DestroyWindow(frameWindow);
    PumpPending();
}
