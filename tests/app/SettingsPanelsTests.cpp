// The package and project panels hosted in a plain window, driven with real input: loading and
// saving their records, the check box that disables another at once, live renaming with unique
// names, stretching with the host, Enter and Esc leaving a panel as it was, and making a panel
// (the install-script panel too) leaving the focus where it was.

#include "app/SettingsPanels.h"
#include "app/scripts/ScriptPanel.h"

#include "engine/files/Globals.h"
#include "engine/storage/Projects.h"

#include "framework/window/WinApp.h"

#include "resources/app/AppResource.h"

#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

using namespace testsupport;

namespace {

// Gives each fixture the one MFC application object that AfxWinInit and the m_pMainWnd assignment
// in SetUp work on, constructed before the host window because it is declared first in the
// fixture.
class CPanelsTestApp : public CWinApp {
public:
    CPanelsTestApp() : CWinApp(L"Panel Tests") {}
};

// A plain top-level window standing for the main view: it stretches its one panel over its
// client area.
class CSettingsHost : public CWnd {
public:
    // Set by Host and cleared by tests that destroy their panel; WindowProc checks both this
    // pointer and its m_hWnd, so a resize after the panel window is gone refits nothing.
    CWnd* panel = nullptr;   // not owned

    // Registers an arrow-cursor class painted with the system window brush and makes a visible
    // overlapped window at (30, 30), 760 by 520; SetUp asserts on the result.
    BOOL CreateHost()
    {
        return CreateEx(0, AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW),
                                               reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)),
                        L"panel host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 30, 760, 520, nullptr, nullptr);
    }
    // Stretches the panel over the whole client area from its top-left corner; panel must be
    // non-null here, which Host guarantees by setting it first, and SWP_SHOWWINDOW is what makes
    // the panel visible for Host's wait.
    void Fit()
    {
        RECT client{};
        GetClientRect(&client);
        panel->SetWindowPos(nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_SHOWWINDOW);
    }

protected:
    // The base handles the message first, then the panel is refitted on WM_SIZE; the anchors test
    // relies on this path to see the panel grow with the host.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        if (message == WM_SIZE && panel && panel->m_hWnd)
            Fit();
        return result;
    }
};

// Stands in for the tree that owns the panels: it reports whether an item is selected and records
// each rename the panel pushes, so tests can check both the last text and how many renames
// happened.
class FakeSite : public CPanelSite {
public:
    // True by default so renames reach the site; the rename test turns it off to check that
    // nothing is renamed then.
    bool selected = true;
    std::wstring itemText;
    // Counts SetSelectedItemText calls, letting a test prove that a keystroke caused no rename at
    // all.
    int renames = 0;

    bool HasSelectedItem() const override { return selected; }
    void SetSelectedItemText(const CString& text) override
    {
        itemText = text.GetString();
        ++renames;
    }
};

// MapWindowPoints with a null source converts from screen coordinates, and the count 2 treats the
// RECT as its two corner POINTs, so both corners end up relative to the parent's client area.
RECT ClientRectOf(HWND control)
{
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The description is "about " plus the name, so a panel showing the project Tools must show "about
// Tools".
CFeature Project(const wchar_t* name)
{
    CFeature project;
    project.m_name = name;
    project.m_description = L"about " + CString(name);
    project.m_conditions = L"VersionNT";
    return project;
}

// Fills every text field and sets the hidden and per-user flags to 1, so each field the package
// panel loads has a known value; each package gets the three projects Setup, Tools and Extras in
// that order.
CProjectSettings Package(const wchar_t* name, int noRegistration)
{
    CProjectSettings package;
    package.m_productName = name;
    package.m_productVersion = L"2.1";
    package.m_companyName = L"Makers";
    package.m_supportUrl = L"https://example.org";
    package.m_supportPhone = L"555";
    package.m_comment = L"note";
    package.m_launchCondition = L"Privileged";
    package.m_noRegistration = noRegistration;
    package.m_hidden = 1;
    package.m_perUser = 1;
    package.m_projects.Add(Project(L"Setup"));
    package.m_projects.Add(Project(L"Tools"));
    package.m_projects.Add(Project(L"Extras"));
    return package;
}

class PanelTest : public ::testing::Test {
protected:
    // AfxWinInit must run before any window is made; Alpha allows registration and Beta does not,
    // and with both global indexes at 1 every panel loads Beta and, for project panels, its
    // project Tools.
    void SetUp() override
    {
        ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
        ASSERT_TRUE(host.CreateHost());
        app.m_pMainWnd = &host;
        projects.Add(Package(L"Alpha", 0));
        projects.Add(Package(L"Beta", 1));
        CurrentPackageIndex = 1;
        CurrentProjectIndex = 1;
    }
    // The main-window pointer is cleared before the host is destroyed so the app never refers to a
    // dead window; AfxDeleteTempMaps drops the temporary CWnd wrappers that GetDlgItem handed out
    // during the test.
    void TearDown() override
    {
        app.m_pMainWnd = nullptr;
        if (host.m_hWnd)
            host.DestroyWindow();
        AfxDeleteTempMaps();
    }

    // Creates the panel in the host, loads it, shows it over the host's client area and puts the
    // focus in the control; the click is tried again when another program's window had the
    // foreground for a moment.
    void Host(CSettingsPanel& panel)
    {
        ASSERT_TRUE(panel.CreatePanel(&host));
        panel.SetSite(&site);
        host.panel = &panel;
        // Copies the current record into the controls before the panel is fitted and shown.
        panel.UpdateData(FALSE);
        host.Fit();
        // Waits for the SWP_SHOWWINDOW in Fit to take effect, so later input reaches a visible
        // panel.
        ASSERT_TRUE(PumpUntil([&] { return panel.IsWindowVisible() != FALSE; }));
    }
    void FocusEdit(HWND edit)
    {
        bool focused = false;
        // Up to five rounds, each bringing the host forward, clicking 4 pixels into the edit and
        // waiting up to 5000 ms for the focus.
        for (int attempt = 0; attempt < 5 && !focused; ++attempt) {
            ASSERT_TRUE(BringToForeground(host.m_hWnd));
            ClickClient(edit, {4, 4});
            focused = PumpUntil([&] { return ::GetFocus() == edit; }, 5000);
        }
        ASSERT_TRUE(focused) << "the click never put the focus in the edit";
    }
    void ReplaceText(HWND edit, const wchar_t* text)
    {
        FocusEdit(edit);
        // Ctrl+A and then EM_SETSEL with 0 and -1 both select the whole text, so what is typed
        // next replaces the name rather than being inserted into it.
        PressKeys({VK_CONTROL, 'A'});
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
        TypeText(text);
    }

    CPanelsTestApp app;
    CSettingsHost host;
    FakeSite site;
    // The list every panel is built on; SetUp fills it with the two packages each test starts
    // from.
    CProjects projects;
};

} // namespace

// The panels add no runtime class of their own: the query answers their resizable dialog base.
TEST_F(PanelTest, EachPanelAnswersTheRuntimeClassQueryAsItsResizableDialogBase)
{
    // Built without windows: GetRuntimeClass needs no window, so each panel is checked as a bare
    // object.
    CProjects list;
    CProjectPanel package(list);
    CFeaturePanel project(list);
    CScriptPanel script(list);
    for (const CObject* panel : std::initializer_list<const CObject*>{&package, &project, &script})
        EXPECT_EQ(RUNTIME_CLASS(CXTPResizeDialog), panel->GetRuntimeClass());
}

TEST_F(PanelTest, PackagePanelLoadsTheCurrentPackageAndSavesEditsBack)
{
    CProjectPanel panel(projects);
    Host(panel);
    // Pairs each control id with a pointer to the CString member it shows, so one loop compares
    // all seven text boxes with Beta's record.
    struct Field {
        int id;
        CString CProjectSettings::*member;
    };
    const Field fields[] = {
        {IDC_PRODUCT_NAME, &CProjectSettings::m_productName},
        {IDC_PRODUCT_VERSION, &CProjectSettings::m_productVersion},
        {IDC_COMPANY_NAME, &CProjectSettings::m_companyName},
        {IDC_SUPPORT_URL, &CProjectSettings::m_supportUrl},
        {IDC_SUPPORT_PHONE, &CProjectSettings::m_supportPhone},
        {IDC_COMMENT, &CProjectSettings::m_comment},
        {IDC_LAUNCH_CONDITION, &CProjectSettings::m_launchCondition},
    };
    for (const Field& field : fields)
        EXPECT_EQ(WindowText(panel.GetDlgItem(field.id)->m_hWnd), (projects[1].*field.member).GetString()) << field.id;
    // Beta has all three flags at 1, so all three boxes start checked.
    EXPECT_EQ(panel.IsDlgButtonChecked(IDC_NO_REGISTRATION), 1u);
    EXPECT_EQ(panel.IsDlgButtonChecked(IDC_HIDDEN_IN_LIST), 1u);
    EXPECT_EQ(panel.IsDlgButtonChecked(IDC_PER_USER), 1u);
    EXPECT_FALSE(::IsWindowEnabled(panel.GetDlgItem(IDC_HIDDEN_IN_LIST)->m_hWnd))
        << "an unregistered package cannot be hidden from the programs list";

    panel.SetDlgItemText(IDC_COMPANY_NAME, L"Other Makers");
    panel.CheckDlgButton(IDC_PER_USER, 0);
    // Writes the controls back into projects[1] only, the package at the current index.
    ASSERT_TRUE(panel.UpdateData(TRUE));
    EXPECT_EQ(projects[1].m_companyName, L"Other Makers");
    EXPECT_EQ(projects[1].m_perUser, 0);
    EXPECT_EQ(projects[0].m_companyName, L"Makers") << "the other package stays as it was";

    // no package at the index: the exchange does nothing either way
    CurrentPackageIndex = 5;
    panel.SetDlgItemText(IDC_COMPANY_NAME, L"nowhere");
    ASSERT_TRUE(panel.UpdateData(TRUE));
    ASSERT_TRUE(panel.UpdateData(FALSE));
    // With index 5 past the two packages, UpdateData(FALSE) loads nothing, so the box keeps the
    // text typed into it and Beta's record keeps its earlier value.
    EXPECT_EQ(WindowText(panel.GetDlgItem(IDC_COMPANY_NAME)->m_hWnd), L"nowhere");
    EXPECT_EQ(projects[1].m_companyName, L"Other Makers");
}

TEST_F(PanelTest, ClickingDoNotRegisterDisablesDoNotShowInListAtOnceAndUncheckingEnablesIt)
{
    // Alpha has no-registration at 0, so the hidden-in-list box starts enabled.
    CurrentPackageIndex = 0;
    CProjectPanel panel(projects);
    Host(panel);
    HWND noRegistration = panel.GetDlgItem(IDC_NO_REGISTRATION)->m_hWnd;
    HWND hidden = panel.GetDlgItem(IDC_HIDDEN_IN_LIST)->m_hWnd;
    ASSERT_TRUE(::IsWindowEnabled(hidden));
    ASSERT_TRUE(BringToForeground(host.m_hWnd));
    // Each click toggles the box; the panel both disables the other box and writes the flag to
    // Alpha's record at once, with no UpdateData call.
    ClickClient(noRegistration, {6, 6});
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindowEnabled(hidden); }));
    EXPECT_EQ(projects[0].m_noRegistration, 1);
    ClickClient(noRegistration, {6, 6});
    EXPECT_TRUE(PumpUntil([&] { return ::IsWindowEnabled(hidden) != FALSE; }));
    EXPECT_EQ(projects[0].m_noRegistration, 0);
}

TEST_F(PanelTest, TypingAnotherPackagesNameRenamesWithTheFirstFreeCounterAndKeepsTheCaretAtTheEnd)
{
    CProjectPanel panel(projects);
    Host(panel);
    HWND name = panel.GetDlgItem(IDC_PRODUCT_NAME)->m_hWnd;
    // Beta typed as "Alpha" clashes with package 0, so it becomes "Alpha(1)", and the caret ends
    // at 8, the length of that text.
    ReplaceText(name, L"Alpha");
    ASSERT_TRUE(PumpUntil([&] { return WindowText(name) == L"Alpha(1)"; })) << "the box shows " << Utf8(WindowText(name));
    EXPECT_EQ(site.itemText, L"Alpha(1)");
    EXPECT_EQ(projects[1].m_productName, L"Alpha(1)");
    EXPECT_EQ(projects[0].m_productName, L"Alpha");
    DWORD start = 0, end = 0;
    ::SendMessageW(name, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 8u);
    EXPECT_EQ(end, 8u);

    // a keystroke in the middle of a name that stays unique leaves the caret where it is
    ::SendMessageW(name, EM_SETSEL, 5, 5);
    // The caret sits at 5, between "Alpha" and "(1)"; "Alphax(1)" is unique and unchanged by
    // renaming, so the caret moves only one place to 6.
    TypeText(L"x");
    ASSERT_TRUE(PumpUntil([&] { return WindowText(name) == L"Alphax(1)"; })) << Utf8(WindowText(name));
    ::SendMessageW(name, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 6u);
    EXPECT_EQ(site.itemText, L"Alphax(1)");
    EXPECT_EQ(projects[1].m_productName, L"Alphax(1)");

    // with no selected tree item nothing is renamed
    site.selected = false;
    const int renames = site.renames;
    // The box still takes the key, but with no selected item neither the site nor the record hears
    // of it, so the record keeps "Alphax(1)".
    TypeText(L"y");
    ASSERT_TRUE(PumpUntil([&] { return WindowText(name) == L"Alphaxy(1)"; }));
    EXPECT_EQ(site.renames, renames);
    EXPECT_EQ(projects[1].m_productName, L"Alphax(1)");
}

TEST_F(PanelTest, ProjectPanelRenamesUniquelyAmongItsPackagesProjectsAndEditsTheCurrentOne)
{
    CFeaturePanel panel(projects);
    Host(panel);
    HWND name = panel.GetDlgItem(IDC_PROJECT_NAME)->m_hWnd;
    // Index 1 in Beta is Tools, so the name, description and conditions shown are Tools' own.
    EXPECT_EQ(WindowText(name), L"Tools");
    EXPECT_EQ(WindowText(panel.GetDlgItem(IDC_PROJECT_DESCRIPTION)->m_hWnd), L"about Tools");
    EXPECT_EQ(WindowText(panel.GetDlgItem(IDC_PROJECT_CONDITIONS)->m_hWnd), L"VersionNT");

    // Extras is taken by project 2 of the same package, so project 1 becomes "Extras(1)" while
    // Alpha's projects are never compared.
    ReplaceText(name, L"Extras");
    ASSERT_TRUE(PumpUntil([&] { return WindowText(name) == L"Extras(1)"; })) << Utf8(WindowText(name));
    EXPECT_EQ(site.itemText, L"Extras(1)");
    EXPECT_EQ(projects[1].m_projects[1].m_name, L"Extras(1)");
    EXPECT_EQ(projects[1].m_projects[2].m_name, L"Extras");
    EXPECT_EQ(projects[0].m_projects[1].m_name, L"Tools") << "the other package's project is untouched";

    // after project 2 of 3 is removed, index 1 names what was project 3: a panel reloaded there
    // shows and edits that one, never the removed one's fields
    projects[1].m_projects.RemoveAt(1);
    // After the removal, index 1 holds the former third project, Extras, and reloading shows its
    // fields.
    panel.UpdateData(FALSE);
    EXPECT_EQ(WindowText(name), L"Extras");
    panel.SetDlgItemText(IDC_PROJECT_CONDITIONS, L"NOT Installed");
    ASSERT_TRUE(panel.UpdateData(TRUE));
    EXPECT_EQ(projects[1].m_projects[1].m_conditions, L"NOT Installed");
    EXPECT_EQ(projects[1].m_projects[1].m_name, L"Extras");

    // With two projects left, index 2 is past the end, so UpdateData(TRUE) neither changes a
    // project nor adds one.
    CurrentProjectIndex = 2;   // past the remaining two: nothing is exchanged
    panel.SetDlgItemText(IDC_PROJECT_NAME, L"ghost");
    ASSERT_TRUE(panel.UpdateData(TRUE));
    EXPECT_EQ(projects[1].m_projects.GetSize(), 2);
    EXPECT_EQ(projects[1].m_projects[1].m_name, L"Extras");
}

TEST_F(PanelTest, PanelsStretchWithTheirHostByTheirAnchors)
{
    CProjectPanel panel(projects);
    Host(panel);
    HWND name = panel.GetDlgItem(IDC_PRODUCT_NAME)->m_hWnd;
    HWND hidden = panel.GetDlgItem(IDC_HIDDEN_IN_LIST)->m_hWnd;
    HWND noRegistration = panel.GetDlgItem(IDC_NO_REGISTRATION)->m_hWnd;
    const RECT nameBefore = ClientRectOf(name);
    const RECT hiddenBefore = ClientRectOf(hidden);
    const RECT checkBefore = ClientRectOf(noRegistration);
    RECT panelBefore{};
    panel.GetClientRect(&panelBefore);

    RECT window{};
    host.GetWindowRect(&window);
    // The host grows 200 pixels wider and 60 taller; the panel follows through WindowProc and Fit.
    host.SetWindowPos(nullptr, 0, 0, window.right - window.left + 200, window.bottom - window.top + 60,
                      SWP_NOMOVE | SWP_NOZORDER);
    // Waiting for the panel's own client width to grow by 200 shows that the resize reached Fit
    // before the controls are measured.
    ASSERT_TRUE(PumpUntil([&] {
        RECT now{};
        panel.GetClientRect(&now);
        return now.right == panelBefore.right + 200;
    }));
    const RECT nameAfter = ClientRectOf(name);
    const RECT hiddenAfter = ClientRectOf(hidden);
    const RECT checkAfter = ClientRectOf(noRegistration);
    EXPECT_EQ(nameAfter.left, nameBefore.left);
    // The name box keeps its left edge and moves its right edge by the full 200, and nothing moves
    // down despite the 60 extra pixels.
    EXPECT_EQ(nameAfter.right, nameBefore.right + 200);
    EXPECT_EQ(nameAfter.top, nameBefore.top) << "no control moves down: the bottom factors are 0";
    // The hidden-in-list box moves its left edge by half the growth, 100, and its right edge by
    // all of it, 200, while the no-registration box stays exactly where it was.
    EXPECT_EQ(hiddenAfter.left, hiddenBefore.left + 100);
    EXPECT_EQ(hiddenAfter.right, hiddenBefore.right + 200);
    EXPECT_EQ(checkAfter.left, checkBefore.left);
    EXPECT_EQ(checkAfter.right, checkBefore.right);
}

TEST_F(PanelTest, EnterAndEscInAPanelNeitherEndNorHideIt)
{
    for (bool projectPanel : {false, true}) {
        SCOPED_TRACE(projectPanel ? "project panel" : "package panel");
        CProjectPanel packagePanel(projects);
        CFeaturePanel featurePanel(projects);
        // The static_cast gives both operands of the conditional the common base type; both panel
        // objects are made on each pass but only one is hosted.
        CSettingsPanel& panel = projectPanel ? static_cast<CSettingsPanel&>(featurePanel) : packagePanel;
        Host(panel);
        HWND edit = panel.GetDlgItem(projectPanel ? IDC_PROJECT_CONDITIONS : IDC_COMMENT)->m_hWnd;
        FocusEdit(edit);
        PressKeys({VK_RETURN});
        PressKeys({VK_ESCAPE});
        // Waiting for "!" in the box shows that the Enter and Esc typed before it were handled
        // too.
        TypeText(L"!");
        ASSERT_TRUE(PumpUntil([&] { return WindowText(edit).find(L'!') != std::wstring::npos; }));
        EXPECT_TRUE(panel.IsWindowVisible());
        EXPECT_EQ(::GetFocus(), edit);
        // Destroying the window and clearing host.panel keeps WindowProc and Fit away from a panel
        // whose object ends with this pass.
        panel.DestroyWindow();
        host.panel = nullptr;
    }
}

// The program makes its panels hidden, once, beside whatever has the focus then. A panel that took
// the focus into its first box as it was made would leave the keys typed next in a box nobody sees
// (at the program's start, the hidden install-script panel's setup-program box took them).
TEST_F(PanelTest, MakingAPanelLeavesTheFocusAndTheTypedKeysWhereTheyWere)
{
    // An edit of the host's own, with id 500, that holds the focus while each panel is made.
    HWND box = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 300,
                                 24, host.m_hWnd, reinterpret_cast<HMENU>(500), nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    FocusEdit(box);
    CProjectPanel packagePanel(projects);
    CFeaturePanel projectPanel(projects);
    CScriptPanel scriptPanel(projects);
    // Each entry pairs a trace label with a lambda that makes one panel on the host, so the loop
    // checks all three the same way.
    const std::pair<const char*, std::function<BOOL()>> panels[] = {
        {"package panel", [&] { return packagePanel.CreatePanel(&host); }},
        {"project panel", [&] { return projectPanel.CreatePanel(&host); }},
        {"install-script panel", [&] { return scriptPanel.CreatePanel(&host); }},
    };
    for (const auto& [name, make] : panels) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(make());
        EXPECT_EQ(::GetFocus(), box) << "the focus went to " << DescribeWindow(::GetFocus());
        const std::wstring before = WindowText(box);
        // Typing after each panel is made proves the keys still reach the box, not a hidden
        // control inside the new panel.
        ASSERT_TRUE(TypeText(L"k"));
        EXPECT_TRUE(PumpUntil([&] { return WindowText(box) == before + L"k"; }, 5000))
            << "the box holds '" << Utf8(WindowText(box)) << "', the focus is on " << DescribeWindow(::GetFocus());
        // each panel on its own: a focus taken by one is given back before the next is made
        ::SetFocus(box);
    }
}
