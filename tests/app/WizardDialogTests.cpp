// The wizard's pages and the arguments dialog as real windows in this process: the header made
// from a setup program's manifest, the pages' path and Back through the history, the start page's
// refusals, and the switch links of the arguments dialog clicked with the mouse.

#include "app/monitor/MonitorPage.h"
#include "app/wizard/ArgsDialog.h"
#include "app/wizard/Wizard.h"

#include "engine/detection/ParseManifest.h"
#include "engine/files/Globals.h"

#include "resources/app/AppResource.h"
#include "resources/app/ScriptsResource.h"

#include "toolkit/foundation/XTPImageManager.h"

#include "tests/app/MarkupTreeSupport.h"
#include "tests/support/AppDriver.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include "framework/window/WinApp.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace markuptree;
using namespace testsupport;

namespace {

// The application object the framework needs before any window is made; its name string is the
// same caption the start-page test expects on the refusal message boxes.
class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp(L"Tarnwick Professional") {}
};

// Builds the path of a test input in the fixtures folder beside the test module, e.g.
// "detect_plain.exe" becomes the module folder + "\fixtures\detect_plain.exe".
CString Fixture(const wchar_t* name)
{
    return ModuleFolder() + L"\\fixtures\\" + name;
}

// Each test gets a fresh framework initialisation, a single-threaded COM apartment and its own
// scratch folder, which becomes the program's data folder.
class WizardWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // AfxWinInit must succeed before any window is created; asserting here stops the test
        // before its body runs.
        ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // Pointing the global DataFolder at the scratch folder is why the tests expect package
        // folders such as scratch / "detect_innosetup".
        DataFolder = scratch.Path();
    }
    void TearDown() override
    {
        // Frees the temporary window wrappers that GetDlgItem and similar calls handed out during
        // the test, before COM is released.
        AfxDeleteTempMaps();
        ::CoUninitialize();
    }

    // Held as a member so the application object lives for the whole test, from SetUp to TearDown.
    CTestApp app;
    // The per-test folder that SetUp makes the data folder and that the tests compare paths
    // against.
    ScratchFolder scratch;
};

// A modeless wizard over a list, destroyed at the end of the scope.
struct OpenWizard {
    // The monitor page, when given, is set on the wizard before its window exists; Create can
    // fail, so callers assert created before touching any page.
    OpenWizard(CFeature& project, CProjects& projects, CMonitorPP* monitor = nullptr) : wizard(project, projects)
    {
        if (monitor)
            wizard.SetMonitorPage(monitor);
        // Made modeless with Create rather than run modally, so the test keeps its thread and
        // drives the pages itself; WS_VISIBLE shows it at once so clicks and focus checks can
        // work.
        created = wizard.Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE);
    }
    ~OpenWizard()
    {
        // Destroys only a window that was actually created, so a failed Create leaves nothing to
        // tear down.
        if (wizard.m_hWnd)
            wizard.DestroyWindow();
    }
    // Index of the shown page in the wizard's order: 0 is the start page, 1 the mode page, and
    // later indices depend on whether a monitor page was given.
    int Active() const { return wizard.GetActiveIndex(); }
    // Pressing a button and handling the messages already queued is not always enough for the page
    // to change, so callers still poll Active with PumpUntil.
    void Press(int button)
    {
        wizard.PressButton(button);
        PumpPending();
    }

    CWizard wizard;
    BOOL created = FALSE;
};

// Records the Click events that reach it.
struct ClickLog {
    // Stores the Tag of the element that raised Click, so a test can tell which link, if any, was
    // pressed.
    void OnClick(CXTPMarkupObject* sender, CXTPMarkupRoutedEventArgs*)
    {
        tags.push_back(StringValue(sender, CXTPMarkupFrameworkElement::m_pTagProperty));
    }
    std::vector<std::wstring> tags;
};

} // namespace

// Opens a setup program whose manifest carries markup-like text and checks that the header keeps
// all of it as literal characters, with no added link, bold span or Click.
TEST_F(WizardWindows, Bug_ManifestTextInTheHeaderShowsAsTextWithoutALinkOfItsOwn)
{
    ClickLog clicks;
    CFeature project;
    CProjects projects;
    OpenWizard open(project, projects);
    ASSERT_TRUE(open.created);
    CStartPropertyPage& start = open.wizard.StartPage();
    ASSERT_NE(start.m_hWnd, nullptr);
    // TakeInstaller reads the setup program's manifest; this fixture is not recognised
    // (m_recognised stays 0) and the project name is the file name without its extension.
    start.TakeInstaller(Fixture(L"wizard_hostile.exe"));
    EXPECT_EQ(open.wizard.m_recognised, 0);
    EXPECT_EQ(project.m_name, CString(L"wizard_hostile"));

    // the manifest's tags, entities and quotes are text of the document, not elements
    CMarkupStatic& header = start.Header();
    ASSERT_NE(header.m_hWnd, nullptr);
    // ReadMarkup flattens the header's element tree into its text, its hyperlinks and a count of
    // bold spans.
    const MarkupContent shown = ReadMarkup(header.GetMarkupElement());
    EXPECT_NE(shown.text.find(L"</hyperlink><hyperlink tag='http://evil.example/'>x & 'q' <b>bold</b>"),
              std::wstring::npos)
        << Utf8(shown.text);
    // Only the header's own maker link is expected; a second link would mean the manifest's text
    // was parsed as markup.
    ASSERT_EQ(shown.links.size(), 1u) << "the manifest added a link: " << Utf8(shown.links.back().tag);
    EXPECT_EQ(shown.links[0].tag, L"") << "an unknown maker has no web address";
    EXPECT_EQ(shown.links[0].text, L"");
    EXPECT_EQ(shown.boldSpans, 0);

    // and pressing on that text raises no Click at all
    header.AddHandler(CXTPMarkupHyperlink::m_pClickEvent,
                      CreateMarkupClassDelegate<ClickLog>(&clicks, &ClickLog::OnClick));
    // The wizard must be in the foreground so the synthetic mouse click goes to it.
    ASSERT_TRUE(BringToForeground(open.wizard.m_hWnd));
    std::optional<RECT> evil;
    // Layout happens while messages are handled, so the test pumps until the text piece has a
    // rectangle.
    ASSERT_TRUE(PumpUntil([&] { return (evil = TextPiece(header.GetMarkupElement(), L"evil.example")).has_value(); }))
        << "the text was never laid out";
    // the line may run past the label's edge
    RECT client{};
    header.GetClientRect(&client);
    POINT at = Centre(*evil);
    // Keeps x two pixels inside the label's right edge, so a piece running past it is still
    // clicked inside the label: a piece centred at 410 in a label 400 wide is clicked at 398.
    at.x = std::min<LONG>(at.x, client.right - 2);
    // Records button releases on the header, which proves the click arrived even though no Click
    // event is expected.
    MessageRecorder ups(header.m_hWnd, {WM_LBUTTONUP});
    ASSERT_TRUE(ClickClient(header.m_hWnd, at));
    ASSERT_TRUE(PumpUntil([&] { return ups.Contains(WM_LBUTTONUP); })) << "the click never reached the header";
    // Handles whatever the release queued, so a late Click would still be logged before the check
    // below.
    PumpPending();
    EXPECT_TRUE(clicks.tags.empty()) << Utf8(clicks.tags.front());
}

// Walks script mode straight to the finish page, Back along the visited pages, then command-line
// mode through the parameters page and all the way back.
TEST_F(WizardWindows, ScriptModeGoesStraightToFinishAndBackWalksThePathTaken)
{
    CFeature project;
    CProjects projects;
    OpenWizard open(project, projects);
    ASSERT_TRUE(open.created);
    open.wizard.StartPage().TakeInstaller(Fixture(L"detect_innosetup.exe"));
    // This fixture is recognised (m_recognised is 1), so the header shows the maker's name and
    // address, and the address is the link's Tag.
    EXPECT_EQ(open.wizard.m_recognised, 1);
    EXPECT_EQ(project.m_name, CString(L"detect_innosetup"));
    const MarkupContent header = ReadMarkup(open.wizard.StartPage().Header().GetMarkupElement());
    EXPECT_EQ(header.text, L"Inno Setup Installer www.jrsoftware.org");
    ASSERT_EQ(header.links.size(), 1u);
    EXPECT_EQ(header.links[0].tag, L"www.jrsoftware.org");

    open.Press(PSBTN_NEXT);
    ASSERT_TRUE(PumpUntil([&] { return open.Active() == 1; })) << "the mode page did not come";
    EXPECT_EQ(open.wizard.m_packageName, CString(L"detect_innosetup"));
    EXPECT_EQ(open.wizard.m_packageFolder, scratch / L"detect_innosetup");
    EXPECT_EQ(project.m_installerPath, CString(L"Temp\\detect_innosetup.exe"));
    CSelectWrapperPP& mode = open.wizard.ModePage();
    // For this recognised maker the mode page starts in script mode with repackaging disabled.
    EXPECT_EQ(mode.IsDlgButtonChecked(IDC_MODE_SCRIPT), 1u);
    EXPECT_FALSE(mode.GetDlgItem(IDC_MODE_REPACKAGE)->IsWindowEnabled());

    open.Press(PSBTN_NEXT);
    // Script mode skips the parameters page and goes to index 3, the finish page, whose text tells
    // about recording a script.
    ASSERT_TRUE(PumpUntil([&] { return open.Active() == 3; })) << "mode 1 goes to the finish page";
    EXPECT_EQ(WindowText(open.wizard.FinishPage().GetDlgItem(IDC_FINISH_TEXT)->m_hWnd),
              L"Click Finish button to create the Project.\nThen You can start the Script recording process by "
              L"clicking on the Record Script button.");
    // Back follows the pages actually visited, so from the finish page it returns to the mode
    // page, not the skipped parameters page.
    open.Press(PSBTN_BACK);
    ASSERT_TRUE(PumpUntil([&] { return open.Active() == 1; })) << "Back returns to the mode page";

    // the command line this time: the parameters page offers the maker's switches
    mode.CheckRadioButton(IDC_MODE_SCRIPT, IDC_MODE_COMMAND_LINE, IDC_MODE_COMMAND_LINE);
    open.Press(PSBTN_NEXT);
    ASSERT_TRUE(PumpUntil([&] { return open.Active() == 2; })) << "mode 2 goes to the parameters page";
    // Next stores the chosen mode in the project, and both argument fields are enabled on the
    // parameters page.
    EXPECT_EQ(project.m_conversionMode, CFeature::modeCommandLine);
    EXPECT_TRUE(open.wizard.ParamsPage().GetDlgItem(IDC_EDIT_INSTALL_ARGUMENTS)->IsWindowEnabled());
    EXPECT_TRUE(open.wizard.ParamsPage().GetDlgItem(IDC_EDIT_UNINSTALL_ARGUMENTS)->IsWindowEnabled());
    open.Press(PSBTN_NEXT);
    ASSERT_TRUE(PumpUntil([&] { return open.Active() == 3; }));
    // Without script mode the finish text is the short form, with no mention of recording.
    EXPECT_EQ(WindowText(open.wizard.FinishPage().GetDlgItem(IDC_FINISH_TEXT)->m_hWnd),
              L"Click Finish button to create the Project");
    // This time the visited pages are 0, 1, 2 and 3, so three Backs show 2, 1 and 0 in turn.
    for (int expected : {2, 1, 0}) {
        open.Press(PSBTN_BACK);
        ASSERT_TRUE(PumpUntil([&] { return open.Active() == expected; })) << "Back to page " << expected;
    }
    // back on the first page, which has nothing to go back to, Back is offered no more
    constexpr int kBackButton = 0x3023, kNextButton = 0x3024;
    // The button's state may change only after posted messages are handled, so it is polled rather
    // than read once.
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindowEnabled(::GetDlgItem(open.wizard.m_hWnd, kBackButton)); }))
        << "the mode page's Back stayed enabled on the start page";
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(open.wizard.m_hWnd, kNextButton)));
    // leaving the start page again replaces the installer's entries
    open.Press(PSBTN_NEXT);
    ASSERT_TRUE(PumpUntil([&] { return open.Active() == 1; }));
    // The count is two after the start page ran a second time: entries from the first pass are not
    // kept beside the new ones.
    EXPECT_EQ(project.m_files.GetSize(), 2);
}

// The header is one line: the maker's small picture, then its name and web address beside it, as
// the script panel shows the same pair. On the start page and on the parameters page the picture
// lies on the text's line, left of the text.
TEST_F(WizardWindows, TheHeaderDrawsTheMakersPictureBesideItsTextLine)
{
    CFeature project;
    CProjects projects;
    // the picture is the shared image manager's 12, which the program's script panel registers
    // when the main window is made
    const UINT picture = 12;
    // Registers the bitmap resource IDB_SCRIPT_HEADER under image ID 12 in the shared manager,
    // which no main window does in this test.
    GetGlobalImageManager()->AddIconsFromBitmapResourceId(IDB_SCRIPT_HEADER, &picture, 1, 0, 0);
    OpenWizard open(project, projects);
    ASSERT_TRUE(open.created);
    open.wizard.StartPage().TakeInstaller(Fixture(L"detect_innosetup.exe"));
    // Checks one header: the picture's vertical middle falls within the text line's top and
    // bottom, the picture ends where the text starts or before, and its bottom is within the
    // label.
    const auto expectBeside = [](CMarkupStatic& header, const char* page) {
        SCOPED_TRACE(page);
        std::optional<RECT> image, text;
        ASSERT_TRUE(PumpUntil([&] {
            image = ImageRect(header.GetMarkupElement());
            text = TextPiece(header.GetMarkupElement(), L"Inno Setup");
            // A zero-width image rectangle means the picture has not been laid out yet, so the
            // poll goes on.
            return image && text && image->right > image->left;
        })) << "the header shows no picture and text";
        // E.g. a picture from 4 to 20 has middle 12, which passes for a text line from 2 to 18 (2
        // <= 12 < 18) but not for one from 13 to 29.
        const int middle = (image->top + image->bottom) / 2;
        EXPECT_TRUE(middle >= text->top && middle < text->bottom)
            << "the picture spans " << image->top << " to " << image->bottom << ", the text line " << text->top
            << " to " << text->bottom;
        EXPECT_LE(image->right, text->left);
        // the whole picture is inside the label
        CRect client;
        header.GetClientRect(&client);
        EXPECT_LE(image->bottom, client.bottom);
    };
    expectBeside(open.wizard.StartPage().Header(), "start page");

    // The parameters page is reached through command-line mode, and its header must show the same
    // arrangement.
    open.Press(PSBTN_NEXT);
    ASSERT_TRUE(PumpUntil([&] { return open.Active() == 1; }));
    open.wizard.ModePage().CheckRadioButton(IDC_MODE_SCRIPT, IDC_MODE_COMMAND_LINE, IDC_MODE_COMMAND_LINE);
    open.Press(PSBTN_NEXT);
    ASSERT_TRUE(PumpUntil([&] { return open.Active() == 2; }));
    expectBeside(open.wizard.ParamsPage().Header(), "parameters page");
}

// Each row puts one bad value into the start page's three fields and expects a message box, the
// wizard still on the start page, focus on the faulty field and no files added.
TEST_F(WizardWindows, Bug_TheStartPageRefusesANameThatCannotBeAFolderBeforeGoingOn)
{
    CFeature project;
    CProjects projects;
    OpenWizard open(project, projects);
    ASSERT_TRUE(open.created);
    CStartPropertyPage& start = open.wizard.StartPage();
    start.TakeInstaller(Fixture(L"detect_plain.exe"));

    // One case: the project name, the installer file, the location, a piece of the expected
    // message text and the control that must hold focus afterwards.
    struct Row {
        const wchar_t* name;
        const wchar_t* installer;
        const wchar_t* location;   // null: the data folder the page starts with
        const wchar_t* says;
        int focus;
    } const rows[] = {
        {L"   ", L"detect_plain.exe", nullptr, L"Please, enter the project name", IDC_PROJECT_NAME},
        {L"a:b", L"detect_plain.exe", nullptr, L"cannot be used as a folder name", IDC_PROJECT_NAME},
        {L"CON", L"detect_plain.exe", nullptr, L"cannot be used as a folder name", IDC_PROJECT_NAME},
        {L"ok", L"missing.exe", nullptr, L"Please, select the installer file", IDC_INSTALLER_PATH},
        {L"ok", L"detect_plain.exe", L" ", L"Please, enter the project location", IDC_PROJECT_LOCATION},
        {L"ok", L"detect_plain.exe", L"C:Packages", L"must be a full folder path", IDC_PROJECT_LOCATION},
        {L"ok", L"detect_plain.exe", L"Pack<ages>", L"is not a folder path", IDC_PROJECT_LOCATION},
    };
    // The rows cover a blank name, a name with a colon, a reserved device name, an installer that
    // does not exist, a blank location, a drive-relative location and a location with characters
    // not allowed in paths.
    for (const Row& row : rows) {
        start.SetDlgItemText(IDC_PROJECT_NAME, row.name);
        start.SetDlgItemText(IDC_INSTALLER_PATH, Fixture(row.installer));
        start.SetDlgItemText(IDC_PROJECT_LOCATION, row.location ? CString(row.location) : DataFolder);
        std::wstring said;
        // ModalDriver waits for a dialog-class window with the application's caption, reads its
        // message and presses OK, so the box does not block the Next press.
        ModalDriver box({L"#32770", L"Tarnwick Professional"}, [&](HWND window) {
            said = MessageBoxText(window);
            AppDriver::PressButton(window, IDOK);
        });
        open.Press(PSBTN_NEXT);
        // Wait failing means no box appeared, i.e. the bad value was accepted.
        ASSERT_TRUE(box.Wait()) << Utf8(row.name);
        // the wizard takes the activation back from the closed box through posted messages
        PumpUntil([&] { return ::GetDlgCtrlID(::GetFocus()) == row.focus; });
        EXPECT_NE(said.find(row.says), std::wstring::npos) << Utf8(row.name) << ": " << Utf8(said);
        EXPECT_EQ(open.Active(), 0) << Utf8(row.name);
        EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), row.focus) << Utf8(row.name);
        // Zero files shows the checks ran before anything was taken from the installer.
        EXPECT_EQ(project.m_files.GetSize(), 0) << "nothing ran before the refusal";
    }

    // a relative location is taken below the data folder, and the box shows where that is
    start.SetDlgItemText(IDC_PROJECT_NAME, L"ok");
    start.SetDlgItemText(IDC_INSTALLER_PATH, Fixture(L"detect_plain.exe"));
    start.SetDlgItemText(IDC_PROJECT_LOCATION, L"Packages\\..\\Mine");
    open.Press(PSBTN_NEXT);
    EXPECT_EQ(open.Active(), 1);
    EXPECT_EQ(open.wizard.m_location, DataFolder + L"\\Mine");
    EXPECT_EQ(open.wizard.m_packageFolder, DataFolder + L"\\Mine\\ok");
    // The location field itself is rewritten with the resolved path.
    EXPECT_EQ(WindowText(start.GetDlgItem(IDC_PROJECT_LOCATION)->m_hWnd), std::wstring((DataFolder + L"\\Mine").GetString()));
}

// With only m_path set, the blank arguments are filled with the maker's silent switches, and
// clicking a switch link appends it once while the address link goes to the opener.
TEST_F(WizardWindows, ArgumentsDialogFillsTheSwitchesAndAddsAClickedSwitchOnce)
{
    std::vector<CString> opened;
    CArgsDialog dialog;
    dialog.m_path = Fixture(L"detect_innosetup.exe");
    // SetOpener puts a recorder in place of opening an address, so the test sees what would be
    // opened.
    dialog.SetOpener([&](const CString& address) { opened.push_back(address); });
    ASSERT_TRUE(dialog.Create(IDD_ARGS_DIALOG, nullptr));
    dialog.ShowWindow(SW_SHOW);
    CString arguments;
    dialog.GetDlgItemText(IDC_ARGUMENTS, arguments);
    EXPECT_EQ(arguments, CString(L"/VERYSILENT /SUPPRESSMSGBOXES /NORESTART")) << "blank arguments take the switches";

    CMarkupStatic& help = dialog.HelpLabel();
    ASSERT_TRUE(BringToForeground(dialog.m_hWnd));
    MessageRecorder ups(help.m_hWnd, {WM_LBUTTONUP});
    // clicks the link with the Tag and waits until the label has handled the button's release
    const auto click = [&](const wchar_t* tag) {
        std::optional<RECT> link;
        ASSERT_TRUE(PumpUntil([&] { return (link = LinkPiece(help.GetMarkupElement(), tag)).has_value(); }))
            << Utf8(tag) << " is not shown";
        RECT client{};
        help.GetClientRect(&client);
        // A click outside the label's client area would land elsewhere, so a link laid out beyond
        // it fails here.
        ASSERT_TRUE(::PtInRect(&client, Centre(*link))) << Utf8(tag) << " lies outside the label";
        // Counts the releases before this click, so the wait below tells this click from earlier
        // ones.
        const size_t before = ups.Count(WM_LBUTTONUP);
        ASSERT_TRUE(ClickClient(help.m_hWnd, Centre(*link)));
        ASSERT_TRUE(PumpUntil([&] { return ups.Count(WM_LBUTTONUP) > before; }));
        PumpPending();
    };
    click(L"/SP-");
    ASSERT_TRUE(PumpUntil([&] {
        dialog.GetDlgItemText(IDC_ARGUMENTS, arguments);
        return arguments.Find(L"/SP-") >= 0;
    })) << Utf8(arguments.GetString());
    // A second click on the same switch leaves the text as it is: the switch appears once, after
    // one space.
    click(L"/SP-");
    dialog.GetDlgItemText(IDC_ARGUMENTS, arguments);
    EXPECT_EQ(arguments, CString(L"/VERYSILENT /SUPPRESSMSGBOXES /NORESTART /SP-"));
    EXPECT_TRUE(opened.empty()) << "a switch is not opened";

    // The maker's address link goes to the opener and never into the arguments.
    click(L"www.jrsoftware.org");
    ASSERT_TRUE(PumpUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<CString>{L"www.jrsoftware.org"});
    dialog.GetDlgItemText(IDC_ARGUMENTS, arguments);
    EXPECT_EQ(arguments.Find(L"jrsoftware"), -1) << "a web address is not a switch";
    dialog.DestroyWindow();
}

// A web address is opened as its Tag holds it, white space and all: only a switch is trimmed.
TEST_F(WizardWindows, AWebAddressIsOpenedAsItsTagHoldsIt)
{
    std::vector<CString> opened;
    CArgsDialog dialog;
    dialog.m_path = Fixture(L"detect_innosetup.exe");
    // Arguments set before Create are kept rather than replaced by the maker's switches.
    dialog.m_arguments = L"/typed";
    dialog.SetOpener([&](const CString& address) { opened.push_back(address); });
    ASSERT_TRUE(dialog.Create(IDD_ARGS_DIALOG, nullptr));
    dialog.ShowWindow(SW_SHOW);
    CMarkupStatic& help = dialog.HelpLabel();
    help.SetMarkupText(L"<TextBlock><Hyperlink Tag=' www.example.org '>site</Hyperlink> "
                       L"<Hyperlink Tag=' /X '>switch</Hyperlink></TextBlock>");
    ASSERT_TRUE(BringToForeground(dialog.m_hWnd));
    MessageRecorder ups(help.m_hWnd, {WM_LBUTTONUP});
    for (const wchar_t* tag : {L" www.example.org ", L" /X "}) {
        std::optional<RECT> link;
        ASSERT_TRUE(PumpUntil([&] { return (link = LinkPiece(help.GetMarkupElement(), tag)).has_value(); }))
            << "'" << Utf8(tag) << "' is not shown";
        const size_t before = ups.Count(WM_LBUTTONUP);
        ASSERT_TRUE(ClickClient(help.m_hWnd, Centre(*link)));
        ASSERT_TRUE(PumpUntil([&] { return ups.Count(WM_LBUTTONUP) > before; }));
        PumpPending();
    }
    // The address is opened with its spaces, while the switch is trimmed to /X and joined after
    // one space: "/typed" becomes "/typed /X".
    EXPECT_EQ(opened, std::vector<CString>{L" www.example.org "});
    CString arguments;
    dialog.GetDlgItemText(IDC_ARGUMENTS, arguments);
    EXPECT_EQ(arguments, CString(L"/typed /X")) << "a switch is trimmed before it is appended";
    dialog.DestroyWindow();
}

// The maker's link above the help, clicked in the dialog of each maker's setup program, is opened
// and never becomes a switch. (NSIS's link was a bare host name, which the click appended to the
// arguments.)
TEST_F(WizardWindows, EveryMakersWebLinkIsOpenedFromTheArgumentsDialog)
{
    // For each fixture CParseManifest supplies the expected address; the test clicks that link in
    // the help and checks it is opened once and the typed arguments stay "/typed".
    for (const wchar_t* fixture :
         {L"detect_innosetup.exe", L"detect_installshield.exe", L"detect_nsis.exe", L"detect_setupfactory.exe",
          L"detect_smartinstallmaker.exe", L"detect_tarmasetup.exe", L"detect_winzipsfx.exe",
          L"detect_winrarsfx.exe", L"detect_sevenzipsfx.exe", L"detect_autoit.exe", L"detect_gdgsoftpb.exe"}) {
        SCOPED_TRACE(Utf8(fixture));
        CParseManifest maker;
        // Detect returns 1 for these recognised programs, and each must have a web link for the
        // click to test anything.
        ASSERT_EQ(maker.Detect(Fixture(fixture)), 1);
        ASSERT_FALSE(maker.m_strWebLink.IsEmpty());
        std::vector<CString> opened;
        CArgsDialog dialog;
        dialog.m_path = Fixture(fixture);
        dialog.m_arguments = L"/typed";
        dialog.SetOpener([&](const CString& address) { opened.push_back(address); });
        ASSERT_TRUE(dialog.Create(IDD_ARGS_DIALOG, nullptr));
        dialog.ShowWindow(SW_SHOW);
        CMarkupStatic& help = dialog.HelpLabel();
        ASSERT_TRUE(BringToForeground(dialog.m_hWnd));
        std::optional<RECT> link;
        ASSERT_TRUE(PumpUntil([&] {
            return (link = LinkPiece(help.GetMarkupElement(), maker.m_strWebLink.GetString())).has_value();
        })) << "the link is not shown";
        MessageRecorder ups(help.m_hWnd, {WM_LBUTTONUP});
        ASSERT_TRUE(ClickClient(help.m_hWnd, Centre(*link)));
        ASSERT_TRUE(PumpUntil([&] { return ups.Contains(WM_LBUTTONUP); }));
        EXPECT_TRUE(PumpUntil([&] { return !opened.empty(); })) << "nothing was opened";
        EXPECT_EQ(opened, std::vector<CString>{maker.m_strWebLink});
        CString arguments;
        dialog.GetDlgItemText(IDC_ARGUMENTS, arguments);
        EXPECT_EQ(arguments, CString(L"/typed")) << "the link became a switch";
        dialog.DestroyWindow();
    }
}

// A program that is no known maker's, and one whose recognition failed (the error text stays in
// the recognition, not in the dialog), alike.
TEST_F(WizardWindows, AnUnrecognisedProgramShowsNoHelpAndKeepsTypedArguments)
{
    // A fixture no maker matches and a path with no file behind it are both expected to leave the
    // typed arguments unchanged and show no help.
    for (const CString& path : {Fixture(L"detect_unknown.exe"), scratch / L"missing-setup.exe"}) {
        SCOPED_TRACE(Utf8(path.GetString()));
        CArgsDialog dialog;
        dialog.m_path = path;
        dialog.m_arguments = L"/typed";
        ASSERT_TRUE(dialog.Create(IDD_ARGS_DIALOG, nullptr));
        CString arguments;
        dialog.GetDlgItemText(IDC_ARGUMENTS, arguments);
        EXPECT_EQ(arguments, CString(L"/typed"));
        // an empty bold line (the name and its link are empty) and no help
        const MarkupContent help = ReadMarkup(dialog.HelpLabel().GetMarkupElement());
        // find_first_not_of returning npos means the help text is only spaces and line breaks.
        EXPECT_EQ(help.text.find_first_not_of(L" \n"), std::wstring::npos) << Utf8(help.text);
        ASSERT_EQ(help.links.size(), 1u);
        EXPECT_EQ(help.links[0].tag, L"");
        dialog.DestroyWindow();
    }
}

// Given a monitor page, the wizard's order is start, mode, monitor, parameters and finish, at
// indices 0 to 4.
TEST_F(WizardWindows, TheMonitorPageComesThirdForRepackagingWithTheFolderTheStartPageFixed)
{
    CFeature project;
    CProjects projects;
    CMonitorPP monitor;
    OpenWizard open(project, projects, &monitor);
    ASSERT_TRUE(open.created);
    open.wizard.StartPage().TakeInstaller(Fixture(L"detect_plain.exe"));
    open.Press(PSBTN_NEXT);
    ASSERT_TRUE(PumpUntil([&] { return open.Active() == 1; })) << "the mode page did not come";
    CSelectWrapperPP& mode = open.wizard.ModePage();
    // For this fixture repackaging is offered, unlike the recognised installer in the script-mode
    // test.
    EXPECT_TRUE(mode.GetDlgItem(IDC_MODE_REPACKAGE)->IsWindowEnabled());

    mode.CheckRadioButton(IDC_MODE_SCRIPT, IDC_MODE_COMMAND_LINE, IDC_MODE_REPACKAGE);
    open.Press(PSBTN_NEXT);
    ASSERT_TRUE(PumpUntil([&] { return open.Active() == 2; })) << "the repackage mode goes to the monitor page";
    EXPECT_EQ(project.m_conversionMode, CFeature::modeRepackage);
    // The monitor page receives the project, the installer's own path rather than its copy under
    // Temp, and the package folder the start page fixed.
    EXPECT_EQ(monitor.m_data.project, &project);
    EXPECT_EQ(monitor.m_data.installerPath, Fixture(L"detect_plain.exe"));
    EXPECT_EQ(monitor.m_data.packageFolder, scratch / L"detect_plain");
    EXPECT_EQ(monitor.m_data.packageFolder, open.wizard.m_packageFolder);

    // Back along the history; the mode is remembered, and the command line skips the monitor
    open.Press(PSBTN_BACK);
    ASSERT_TRUE(PumpUntil([&] { return open.Active() == 1; })) << "Back from the monitor page";
    // The mode page still shows repackaging checked after Back from the monitor page.
    EXPECT_EQ(mode.IsDlgButtonChecked(IDC_MODE_REPACKAGE), 1u);
    mode.CheckRadioButton(IDC_MODE_SCRIPT, IDC_MODE_COMMAND_LINE, IDC_MODE_COMMAND_LINE);
    open.Press(PSBTN_NEXT);
    // Command-line mode skips the monitor page at index 2 and goes to the parameters page at 3.
    ASSERT_TRUE(PumpUntil([&] { return open.Active() == 3; })) << "the parameters page follows the monitor page";
    open.Press(PSBTN_NEXT);
    ASSERT_TRUE(PumpUntil([&] { return open.Active() == 4; }));
    // The visited pages were 0, 1, 3 and 4, so Back walks 3, 1 and 0, never landing on the monitor
    // page.
    for (int expected : {3, 1, 0}) {
        open.Press(PSBTN_BACK);
        ASSERT_TRUE(PumpUntil([&] { return open.Active() == expected; })) << "Back to page " << expected;
    }
}

// The installer's "..." opens the system's plain file-open dialog, its "Open as read-only" box
// shown; and choosing a package in the combo box keeps a project name the user typed before.
TEST_F(WizardWindows, TheInstallerBrowseShowsTheReadOnlyBoxAndAPackageChoiceKeepsTheTypedName)
{
    CFeature project;
    CProjects projects;
    // Creates a package named Existing in the scratch folder so the start page's combo box has a
    // package to choose.
    ASSERT_TRUE(CreatePackage(L"Existing", scratch.Path(), projects));
    OpenWizard open(project, projects);
    ASSERT_TRUE(open.created);
    CStartPropertyPage& start = open.wizard.StartPage();

    bool readOnlyBox = false;
    // Handles the file-open dialog when it appears: records whether the read-only check box is
    // visible, then cancels it with a posted command.
    ModalDriver files({L"#32770", L"Open"}, [&](HWND dialog) {
        HWND box = ::GetDlgItem(dialog, 0x410);   // the read-only check box
        readOnlyBox = box && ::IsWindowVisible(box);
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    // Sends the browse button's command directly, which runs the modal dialog; the driver closes
    // it so the call returns.
    start.SendMessage(WM_COMMAND, IDC_BROWSE_INSTALLER);
    ASSERT_TRUE(files.Wait());
    EXPECT_TRUE(readOnlyBox);

    start.SetDlgItemText(IDC_PROJECT_NAME, L"Typed");
    auto* combo = static_cast<CComboBox*>(start.GetDlgItem(IDC_PACKAGE_CHOICE));
    ASSERT_NE(combo, nullptr);
    // Index 1 is taken to be the package made above; the expected location scratch\Existing
    // confirms the choice.
    combo->SetCurSel(1);
    // Selecting in code does not notify the parent, so the CBN_SELCHANGE command is sent by hand
    // with the combo box's window.
    start.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PACKAGE_CHOICE, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(combo->m_hWnd));
    // The typed name stays while the location follows the chosen package's folder.
    EXPECT_EQ(WindowText(start.GetDlgItem(IDC_PROJECT_NAME)->m_hWnd), L"Typed");
    EXPECT_EQ(open.wizard.m_location, scratch / L"Existing");
}
