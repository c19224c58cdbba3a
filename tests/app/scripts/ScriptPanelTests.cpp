// The install-script panel hosted by the packages tree in a plain window: the script nodes fill
// it (fields, header, owner-data rows), the header shows its image and opens only web addresses
// when clicked, the panel keeps its place on Enter and Esc, deletes and opens the step menu from
// the keyboard, and while a test replays it refuses what would change the steps, the tree refuses
// deleting the tested project and the program refuses to close.

#include "app/ProjectsTree.h"
#include "app/monitor/UninstallEntries.h"
#include "app/scripts/ScriptPanel.h"
#include "app/scripts/ScriptRules.h"
#include "app/wizard/Wizard.h"
#include "app/wizard/WizardRules.h"

#include "engine/detection/ParseManifest.h"
#include "engine/files/Globals.h"
#include "engine/model/MsgAction.h"
#include "engine/replay/ScriptActions.h"
#include "engine/storage/Projects.h"

#include "framework/Handle.h"
#include "framework/window/WinApp.h"

#include "resources/app/AppResource.h"
#include "resources/app/ScriptsResource.h"

#include "tests/app/MarkupTreeSupport.h"
#include "tests/engine/replay/SetupProgramRun.h"
#include "tests/engine/replay/UninstallCommandCases.h"
#include "engine/replay/JobProcess.h"
#include "tests/app/ProjectsTreeHost.h"
#include "tests/support/AppDriver.h"
#include "tests/support/GuiSupport.h"
#include "ScriptSteps.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using namespace markuptree;
using namespace projectstreetest;
using namespace testsupport;

namespace {

// The colours of the Record and Play icons.
constexpr COLORREF kRecordIconRed = RGB(210, 30, 30);
constexpr COLORREF kPlayIconGreen = RGB(0, 150, 60);

std::wstring RowText(CListCtrl& list, int row, int column)
{
    wchar_t text[512] = L"";
    ListView_GetItemText(list.m_hWnd, row, column, text, 512);
    return text;
}

int SelectedRow(CListCtrl& list)
{
    return ListView_GetNextItem(list.m_hWnd, -1, LVNI_SELECTED);
}

void SelectRow(CListCtrl& list, int row)
{
    ListView_SetItemState(list.m_hWnd, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Answers the next message box of this process with the button and keeps its text.
struct BoxAnswer {
    ModalDriver driver;
    std::wstring text;
    BoxAnswer(int button)
        : driver({L"#32770", L"Tarnwick Professional"}, [this, button](HWND box) {
              text = MessageBoxText(box);
              ::PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
          })
    {
    }
};

class ScriptPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
        ReplayTiming quick;
        quick.attempts = 2;
        quick.attemptPauseMs = 300;
        quick.highlightMs = 0;
        SetReplayTimingForTests(quick);
        dataFile = scratch / L"tarnwick.dat";
        CProjects made;
        ASSERT_TRUE(CreatePackage(L"Office", scratch.Path(), made));
        ASSERT_TRUE(CreatePackage(L"Tools", scratch.Path(), made));
        CFeature one;
        one.m_name = L"One";
        one.m_id = L"{0A0A0A0A-1111-2222-3333-444444444444}";
        one.m_conversionMode = CFeature::modeGuiScript;
        (void)AddInstallerToProject(one, ModuleFolder() + L"\\fixtures\\detect_innosetup.exe");
        one.m_installerArguments = L"/VERYSILENT";
        one.m_uninstallArguments = L"/SILENT";
        one.m_installScript.Add(Step(CMsgAction::kindSetText, CMsgAction::controlEdit, L"abc"));
        one.m_installScript.Add(Step(CMsgAction::kindClick, CMsgAction::controlCheckBox, L"I agree"));
        one.m_installScript.Add(Step(CMsgAction::kindSelect, CMsgAction::controlTreeview, L"Core"));
        one.m_uninstallScript.Add(Step(CMsgAction::kindClick, CMsgAction::controlButton, L"Yes"));
        made[1].m_projects.Add(one);
        CFeature two;
        two.m_name = L"Two";
        two.m_id = L"{0B0B0B0B-1111-2222-3333-444444444444}";
        two.m_conversionMode = CFeature::modeCommandLine;
        two.m_installerPath = L"Temp\\gone.exe";   // no file entry has it
        made[0].m_projects.Add(two);
        ASSERT_TRUE(SaveDataFile(dataFile, made));
        ASSERT_TRUE(host.CreateHost(dataFile, projects, SIZE{740, 560}));
        app.m_pMainWnd = &host;
    }
    void TearDown() override
    {
        app.m_pMainWnd = nullptr;
        host.DestroyWindow();
        AfxDeleteTempMaps();
        SetReplayTimingForTests(ReplayTiming());
    }
    CScriptPanel& Panel() { return host.tree.ScriptPanel(); }
    void SelectScript(const wchar_t* project, const wchar_t* node)
    {
        host.tree.SelectItem(FindTreeItem(host.tree, node, FindTreeItem(host.tree, project)));
        ASSERT_TRUE(PumpUntil([&] { return Panel().IsWindowVisible() != FALSE; }));
    }
    std::wstring Text(int id) { return WindowText(Panel().GetDlgItem(id)->m_hWnd); }
    bool Enabled(int id) { return Panel().GetDlgItem(id)->IsWindowEnabled() != FALSE; }

    CTestApp app;
    ScratchFolder scratch;
    CString dataFile;
    CProjects projects;
    CHost host;
};

} // namespace

TEST_F(ScriptPanelTest, ScriptNodesFillFieldsHeaderAndRows)
{
    SelectScript(L"One", L"Install Script");
    CScriptPanel& panel = Panel();
    EXPECT_EQ(host.view.hosting.Current(), &panel);
    EXPECT_EQ(Text(IDC_SCRIPT_GROUP), L"Installer");
    EXPECT_EQ(Text(IDC_SCRIPT_SETUP_PATH), L"Temp\\detect_innosetup.exe");
    EXPECT_EQ(Text(IDC_SCRIPT_ARGUMENTS), L"/VERYSILENT");
    EXPECT_TRUE(Enabled(IDC_SCRIPT_SETUP_PATH));
    EXPECT_TRUE(Enabled(IDC_SCRIPT_BROWSE));
    EXPECT_TRUE(Enabled(IDC_SCRIPT_ARGUMENTS_BUTTON)) << "the maker was recognised";
    const MarkupContent header = ReadMarkup(panel.Header().GetMarkupElement());
    EXPECT_EQ(header.text, L"Inno Setup Installer www.jrsoftware.org");
    ASSERT_EQ(header.links.size(), 1u);
    EXPECT_EQ(header.links[0].tag, L"www.jrsoftware.org");
    EXPECT_EQ(header.imageSources, std::vector<std::wstring>{L"12"});

    CListCtrl& list = panel.StepList();
    EXPECT_TRUE(list.GetStyle() & LVS_OWNERDATA);
    // the panel's member owns the step images: the list only shows them (looked at once the
    // windows are gone, at the end)
    const HIMAGELIST stepImages = ListViewImageList(list.m_hWnd, LVSIL_SMALL);
    EXPECT_TRUE(IsLiveImageList(stepImages));
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(RowText(list, 0, 0), L"Set Text Edit 'abc'");
    EXPECT_EQ(RowText(list, 1, 0), L"Click CheckBox 'I agree'");
    EXPECT_EQ(RowText(list, 2, 0), L"Select Treeview 'Core'");
    EXPECT_EQ(RowText(list, 0, 1), L"");
    // Record and Play draw their icons (a red dot, a green triangle; make_script_images.py) at
    // 16 x 16, before the caption
    for (auto [id, colour, pixels] : {std::tuple{IDC_SCRIPT_RECORD, kRecordIconRed, 88}, std::tuple{IDC_SCRIPT_PLAY, kPlayIconGreen, 47}}) {
        HWND button = panel.GetDlgItem(id)->m_hWnd;
        EXPECT_EQ(::GetWindowLongW(button, GWL_STYLE) & 0xF00, 0x100) << "left aligned " << id;
        const RgbImage image = CaptureClient(button, CaptureMethod::Print);
        ASSERT_FALSE(image.IsEmpty());
        EXPECT_EQ(CountColour(image, RECT{0, 0, image.width, image.height}, colour), pixels) << id;
        const RECT left = {0, 0, image.width / 2, image.height};
        EXPECT_EQ(CountColour(image, left, colour), pixels) << "the icon comes before the caption " << id;
        CString caption;
        panel.GetDlgItem(id)->GetWindowText(caption);
        EXPECT_FALSE(caption.IsEmpty());
    }

    // the uninstall script: the path is found when removing, its arguments are the uninstall ones
    ::SetDlgItemTextW(panel.m_hWnd, IDC_SCRIPT_ARGUMENTS, L"/VERYSILENT /LOG");
    SelectScript(L"One", L"Uninstall Script");
    EXPECT_EQ(projects[1].m_projects[0].m_installerArguments, CString(L"/VERYSILENT /LOG"))
        << "moving between script nodes writes the fields back";
    EXPECT_EQ(Text(IDC_SCRIPT_GROUP), L"UnInstaller");
    EXPECT_EQ(Text(IDC_SCRIPT_SETUP_PATH), L"autodetect");
    EXPECT_EQ(Text(IDC_SCRIPT_ARGUMENTS), L"/SILENT");
    EXPECT_FALSE(Enabled(IDC_SCRIPT_SETUP_PATH));
    EXPECT_FALSE(Enabled(IDC_SCRIPT_BROWSE));
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(RowText(list, 0, 0), L"Click Button 'Yes'");
    ::SetDlgItemTextW(panel.m_hWnd, IDC_SCRIPT_ARGUMENTS, L"/SILENT /NORESTART");

    // a setup path that names no file entry is emptied; a missing file asks for one
    SelectScript(L"Two", L"Install Script");
    EXPECT_EQ(projects[1].m_projects[0].m_uninstallArguments, CString(L"/SILENT /NORESTART"));
    EXPECT_EQ(projects[1].m_projects[0].m_installerPath, CString(L"Temp\\detect_innosetup.exe"))
        << "autodetect is never stored";
    EXPECT_EQ(Text(IDC_SCRIPT_SETUP_PATH), L"");
    EXPECT_TRUE(projects[0].m_projects[0].m_installerPath.IsEmpty());
    EXPECT_FALSE(Enabled(IDC_SCRIPT_ARGUMENTS_BUTTON));
    EXPECT_EQ(ReadMarkup(panel.Header().GetMarkupElement()).text, L"Please, select the installer file.");
    EXPECT_EQ(list.GetItemCount(), 0);

    // the panel outlives its window: the list must not have destroyed the images it showed
    HWND steps = list.m_hWnd;
    app.m_pMainWnd = nullptr;
    host.DestroyWindow();
    ASSERT_FALSE(::IsWindow(steps));
    EXPECT_TRUE(IsLiveImageList(stepImages)) << "the step list destroyed the panel's image list";
}

// The header asks for the installer file only when the resolved path names nothing: a path that
// exists, a folder too, is examined as the file it names, and an unrecognised one leaves the
// header empty.
TEST_F(ScriptPanelTest, ASetupPathNamingAnExistingFolderIsExaminedNotAskedFor)
{
    CFeature& two = projects[0].m_projects[0];
    CFileEntry entry;
    entry.m_path = L"Temp\\gone.exe";
    entry.m_kind = CFileEntry::kindFile;
    entry.m_sourcePath = scratch.Path();
    two.m_files.Add(entry);
    SelectScript(L"Two", L"Install Script");
    EXPECT_EQ(Text(IDC_SCRIPT_SETUP_PATH), L"Temp\\gone.exe");
    EXPECT_FALSE(Enabled(IDC_SCRIPT_ARGUMENTS_BUTTON)) << "a folder is no maker's setup program";
    EXPECT_EQ(ReadMarkup(Panel().Header().GetMarkupElement()).text, L"")
        << "the folder exists: the header does not ask for the installer file";
}

TEST_F(ScriptPanelTest, TheHeaderShowsItsImageAndARealClickOpensOnlyAWebAddress)
{
    SelectScript(L"One", L"Install Script");
    CMarkupStatic& header = Panel().Header();
    std::vector<CString> opened;
    Panel().SetOpener([&](const CString& address) { opened.push_back(address); });
    ASSERT_TRUE(BringToForeground(host.m_hWnd));

    // the shared image manager's picture 12 is bitmap 139, drawn as it is but for its key colour
    std::optional<RECT> image;
    ASSERT_TRUE(PumpUntil([&] {
        image = ImageRect(header.GetMarkupElement());
        return image && image->right > image->left;
    })) << "the image has no size";
    const UniqueGdiObject bitmap(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_SCRIPT_HEADER),
                                              IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_TRUE(bitmap.IsValid());
    BITMAP size{};
    ::GetObjectW(bitmap.Get(), sizeof(size), &size);
    ASSERT_EQ(image->right - image->left, size.bmWidth);
    ASSERT_EQ(image->bottom - image->top, size.bmHeight);
    std::vector<COLORREF> picture;
    for (int y = 0; y < size.bmHeight; ++y) {
        for (int x = 0; x < size.bmWidth; ++x) {
            const BYTE* pixel = static_cast<const BYTE*>(size.bmBits) +
                                static_cast<size_t>(size.bmHeight - 1 - y) * size.bmWidthBytes + x * 3;
            picture.push_back(RGB(pixel[2], pixel[1], pixel[0]));
        }
    }
    const COLORREF key = picture[0];
    const auto showsPicture = [&](const RgbImage& shown) {
        if (shown.IsEmpty())
            return false;
        for (int y = 0; y < size.bmHeight; ++y) {
            for (int x = 0; x < size.bmWidth; ++x) {
                const COLORREF want = picture[static_cast<size_t>(y) * size.bmWidth + x];
                const COLORREF got = shown.At(image->left + x, image->top + y);
                if (want == key ? got == key : got != want)
                    return false;
            }
        }
        return true;
    };
    EXPECT_LT(std::count(picture.begin(), picture.end(), key), static_cast<std::ptrdiff_t>(picture.size()))
        << "the picture is all key colour";
    EXPECT_TRUE(PumpUntil([&] { return showsPicture(CaptureClient(header.m_hWnd)); }))
        << "the header does not show bitmap " << IDB_SCRIPT_HEADER;

    // only a web address is opened, trimmed; paths and switches are not
    MessageRecorder ups(header.m_hWnd, {WM_LBUTTONUP});
    const auto click = [&](const std::wstring& tag) {
        std::optional<RECT> link;
        ASSERT_TRUE(PumpUntil([&] { return (link = LinkPiece(header.GetMarkupElement(), tag)).has_value(); }))
            << Utf8(tag) << " is not shown";
        const size_t before = ups.Count(WM_LBUTTONUP);
        ASSERT_TRUE(ClickClient(header.m_hWnd, Centre(*link)));
        ASSERT_TRUE(PumpUntil([&] { return ups.Count(WM_LBUTTONUP) > before; }));
        PumpPending();
    };
    click(L"www.jrsoftware.org");
    ASSERT_TRUE(PumpUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<CString>{L"www.jrsoftware.org"});

    struct Row {
        const wchar_t* tag;
        const wchar_t* opens;    // null: nothing
    } const rows[] = {
        {L" http://maker.example/ ", L"http://maker.example/"},
        {L"C:\\windows\\system32\\calc.exe", nullptr},
        {L"/SILENT", nullptr},
    };
    for (const Row& row : rows) {
        opened.clear();
        CString markup;
        markup.Format(L"<Border ><TextBlock Padding='5, 3, 1, 1' >Maker <Hyperlink Tag='%s'>link</Hyperlink>"
                      L"</TextBlock></Border>",
                      EscapeMarkupText(row.tag).GetString());
        header.SetMarkupText(markup);
        click(row.tag);
        if (row.opens)
            EXPECT_EQ(opened, std::vector<CString>{row.opens}) << Utf8(row.tag);
        else
            EXPECT_TRUE(opened.empty()) << Utf8(row.tag);
    }
}

// Each maker's link in the header opens when clicked. NSIS's comes through the whole road (its
// setup program in the project, the node selected); the others through the header the panel makes
// for them. (NSIS's link was a bare host name, and a click on it did nothing.)
TEST_F(ScriptPanelTest, EveryMakersWebLinkInTheHeaderOpens)
{
    CFeature& one = projects[1].m_projects[0];
    (void)AddInstallerToProject(one, ModuleFolder() + L"\\fixtures\\detect_nsis.exe");
    SelectScript(L"One", L"Install Script");
    CMarkupStatic& header = Panel().Header();
    std::vector<CString> opened;
    Panel().SetOpener([&](const CString& address) { opened.push_back(address); });
    ASSERT_TRUE(BringToForeground(host.m_hWnd));
    MessageRecorder ups(header.m_hWnd, {WM_LBUTTONUP});
    const auto clickOpens = [&](const CString& tag) {
        opened.clear();
        std::optional<RECT> link;
        ASSERT_TRUE(PumpUntil([&] { return (link = LinkPiece(header.GetMarkupElement(), tag.GetString())).has_value(); }))
            << Utf8(tag.GetString()) << " is not shown";
        const size_t before = ups.Count(WM_LBUTTONUP);
        ASSERT_TRUE(ClickClient(header.m_hWnd, Centre(*link)));
        ASSERT_TRUE(PumpUntil([&] { return ups.Count(WM_LBUTTONUP) > before; }));
        EXPECT_TRUE(PumpUntil([&] { return !opened.empty(); })) << Utf8(tag.GetString()) << " was not opened";
        EXPECT_EQ(opened, std::vector<CString>{tag});
    };
    CParseManifest nsis;
    ASSERT_EQ(nsis.Detect(ModuleFolder() + L"\\fixtures\\detect_nsis.exe"), 1);
    clickOpens(nsis.m_strWebLink);

    for (const wchar_t* keywords : {L"installshield", L"inno", L"smart install", L"tarma", L"winzip sfx", L"7z sfx",
                                    L"winrar sfx", L"factory", L"gdgsoft.pb", L"autoit"}) {
        SCOPED_TRACE(Utf8(keywords));
        CParseManifest maker;
        maker.m_strManifestName = keywords;
        ASSERT_EQ(maker.MatchInstallerType(), 1);
        header.SetMarkupText(MakeScriptHeaderMarkup(true, maker.m_strInstallerName, maker.m_strWebLink));
        clickOpens(maker.m_strWebLink);
    }
}

TEST_F(ScriptPanelTest, Bug_AManifestsMarkupShowsAsTextAndAClickOnItOpensNothing)
{
    CFeature& one = projects[1].m_projects[0];
    (void)AddInstallerToProject(one, ModuleFolder() + L"\\fixtures\\wizard_hostile.exe");
    SelectScript(L"One", L"Install Script");
    CMarkupStatic& header = Panel().Header();
    const MarkupContent shown = ReadMarkup(header.GetMarkupElement());
    EXPECT_NE(shown.text.find(L"</hyperlink><hyperlink tag='http://evil.example/'>x & 'q' <b>bold</b>"),
              std::wstring::npos)
        << Utf8(shown.text);
    ASSERT_EQ(shown.links.size(), 1u);
    EXPECT_EQ(shown.links[0].tag, L"");
    EXPECT_EQ(shown.boldSpans, 0);

    std::vector<CString> opened;
    Panel().SetOpener([&](const CString& address) { opened.push_back(address); });
    ASSERT_TRUE(BringToForeground(host.m_hWnd));
    std::optional<RECT> evil;
    ASSERT_TRUE(PumpUntil([&] { return (evil = TextPiece(header.GetMarkupElement(), L"evil.example")).has_value(); }));
    RECT client{};
    header.GetClientRect(&client);
    // the line may run past the label's edge
    POINT at = Centre(*evil);
    at.x = std::min<LONG>(at.x, client.right - 2);
    MessageRecorder ups(header.m_hWnd, {WM_LBUTTONUP});
    ASSERT_TRUE(ClickClient(header.m_hWnd, at));
    ASSERT_TRUE(PumpUntil([&] { return ups.Contains(WM_LBUTTONUP); }));
    PumpPending();
    EXPECT_TRUE(opened.empty()) << Utf8(opened.front().GetString());
}

TEST_F(ScriptPanelTest, EnterAndEscKeepThePanelDeleteAndMenuKeysActOnTheSelectedRow)
{
    SelectScript(L"One", L"Install Script");
    CScriptPanel& panel = Panel();
    CListCtrl& list = panel.StepList();
    CMsgActions& script = projects[1].m_projects[0].m_installScript;
    // Enter and Esc reach a dialog as its OK and cancel commands: the panel neither ends nor hides
    for (WPARAM command : {IDOK, IDCANCEL}) {
        panel.SendMessage(WM_COMMAND, command, 0);
        EXPECT_TRUE(::IsWindow(panel.m_hWnd));
        EXPECT_TRUE(panel.IsWindowVisible()) << "command " << command << " hid the panel";
    }

    ASSERT_TRUE(BringToForeground(host.m_hWnd));
    list.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == list.m_hWnd; }));
    // no row selected: Delete asks nothing and deletes nothing
    {
        MessageRecorder keys(list.m_hWnd, {WM_KEYUP});
        ASSERT_TRUE(PressKeys({VK_DELETE}));
        ASSERT_TRUE(PumpUntil([&] { return keys.Contains(WM_KEYUP); }));
    }
    EXPECT_EQ(script.GetSize(), 3);
    EXPECT_EQ(FindProcessWindow({L"#32770", L"Tarnwick Professional"}), nullptr);

    // the context-menu key opens the step menu at the icon's bottom-right corner
    SelectRow(list, 1);
    {
        ModalDriver menu({L"#32768", nullptr}, [](HWND) { PressKeys({VK_ESCAPE}); });
        ASSERT_TRUE(PressKeys({VK_APPS}));
        ASSERT_TRUE(PumpUntil([&] { return menu.Wait(0); })) << "no step menu";
    }
    RECT icon{LVIR_ICON, 0, 0, 0};
    ASSERT_TRUE(ListView_GetItemRect(list.m_hWnd, 1, &icon, LVIR_ICON));
    POINT corner{icon.right, icon.bottom};
    ::ClientToScreen(list.m_hWnd, &corner);
    EXPECT_EQ(panel.LastMenuPoint(), CPoint(corner));

    // Delete asks; No keeps the step, Yes removes it and selects the row before
    {
        BoxAnswer no(IDNO);
        ASSERT_TRUE(PressKeys({VK_DELETE}));
        ASSERT_TRUE(PumpUntil([&] { return no.driver.Wait(0); }));
        EXPECT_EQ(no.text, L"Are you sure you want to delete this item ?");
    }
    EXPECT_EQ(script.GetSize(), 3);
    // the box took the focus with it: the list gets it back for the key
    ASSERT_TRUE(BringToForeground(host.m_hWnd));
    list.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == list.m_hWnd; }));
    {
        BoxAnswer yes(IDYES);
        ASSERT_TRUE(PressKeys({VK_DELETE}));
        ASSERT_TRUE(PumpUntil([&] { return yes.driver.Wait(0); }));
    }
    ASSERT_TRUE(PumpUntil([&] { return script.GetSize() == 2; }));
    EXPECT_EQ(script[1].m_controlText, CString(L"Core"));
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(SelectedRow(list), 0);

    // deleting the first row leaves none selected
    {
        BoxAnswer yes(IDYES);
        panel.DeleteSelectedStep();
        EXPECT_TRUE(yes.driver.Wait());
    }
    EXPECT_EQ(script.GetSize(), 1);
    EXPECT_EQ(SelectedRow(list), -1);
}

TEST_F(ScriptPanelTest, ARunningTestRefusesChangesAndHandsResultsToTheList)
{
    constexpr int kHoldSeconds = 5;
    SelectScript(L"One", L"Install Script");
    CScriptPanel& panel = Panel();
    CListCtrl& list = panel.StepList();
    CMsgActions& script = projects[1].m_projects[0].m_installScript;
    script[0].m_result = L"stale";
    // The run waits this long before its first step, so that it still runs while the refusals
    // below are checked (each shows a message box; on a loaded machine they took over a second
    // together). The run's own copy is taken when it starts.
    script[0].m_delay = kHoldSeconds;
    ASSERT_TRUE(panel.StartTest());
    EXPECT_TRUE(panel.IsTesting());
    EXPECT_FALSE(panel.StartTest()) << "one test at a time";
    EXPECT_TRUE(script[0].m_result.IsEmpty()) << "a run starts with empty results";
    EXPECT_FALSE(Enabled(IDC_SCRIPT_RECORD));
    EXPECT_TRUE(Enabled(IDC_SCRIPT_PLAY)) << "Play is the way to stop the test";
    EXPECT_EQ(Text(IDC_SCRIPT_PLAY), L"Stop");
    const RgbImage disabled = CaptureClient(panel.GetDlgItem(IDC_SCRIPT_RECORD)->m_hWnd, CaptureMethod::Print);
    EXPECT_EQ(CountColour(disabled, RECT{0, 0, disabled.width, disabled.height}, kRecordIconRed), 0)
        << "a disabled button draws its icon grey";

    // the program, the tested project and its package stay; other packages may go
    EXPECT_TRUE(host.tree.Work().replaying);
    CString why;
    EXPECT_FALSE(CanCloseNow(host.tree.Work(), &why));
    EXPECT_NE(why.Find(L"install script"), -1);
    host.tree.SelectItem(FindTreeItem(host.tree, L"One"));
    EXPECT_FALSE(host.tree.CanDelete());
    host.tree.SelectItem(FindTreeItem(host.tree, L"Tools"));
    EXPECT_FALSE(host.tree.CanDelete());
    host.tree.SelectItem(FindTreeItem(host.tree, L"Two"));
    EXPECT_TRUE(host.tree.CanDelete());

    // back on the script: steps cannot change while the copy replays
    SelectScript(L"One", L"Install Script");
    EXPECT_FALSE(Enabled(IDC_SCRIPT_RECORD)) << "still refused after selecting the script again";
    SelectRow(list, 0);
    for (auto command : {&CScriptPanel::DeleteSelectedStep, &CScriptPanel::EditSelectedStep, &CScriptPanel::OnRecord}) {
        ASSERT_TRUE(panel.IsTesting()) << "the run ended before every refusal was checked: hold it longer";
        BoxAnswer ok(IDOK);
        (panel.*command)();
        EXPECT_TRUE(ok.driver.Wait());
        EXPECT_EQ(ok.text, L"The install script is being played.\nWait until it has finished.");
    }
    EXPECT_EQ(script.GetSize(), 3);

    // the rows fill in step order while it runs; at the end every step has its result
    int filled = 0;
    ASSERT_TRUE(PumpUntil([&] {
        int now = 0;
        while (now < 3 && !RowText(list, now, 1).empty())
            ++now;
        EXPECT_GE(now, filled) << "results went backwards";
        filled = now;
        return !panel.IsTesting();
    }, 60000));
    for (int row = 0; row < 3; ++row)
        EXPECT_NE(RowText(list, row, 1).find(L"was not found"), std::wstring::npos) << Utf8(RowText(list, row, 1));
    EXPECT_TRUE(Enabled(IDC_SCRIPT_RECORD));
    EXPECT_TRUE(Enabled(IDC_SCRIPT_PLAY));
    EXPECT_EQ(Text(IDC_SCRIPT_PLAY), L"Play");
    EXPECT_FALSE(host.tree.Work().replaying);
}

// A Play whose step waits three hours before it acts: the Play button reads "Stop" and ends it at
// once, the pause waking on the stop, and no later step runs. A panel destroyed during a Play
// stops it as well, without waiting for the pause.
TEST_F(ScriptPanelTest, Bug_APlayIsStoppedByItsButtonAndItsPauseWakesOnTheStop)
{
    CMsgActions& script = projects[1].m_projects[0].m_installScript;
    script.RemoveAll();
    // a step without a pause first: its result shows that the thread goes on to the long one
    script.Add(Step(CMsgAction::kindTimeout, CMsgAction::controlWindow, L"", 0));
    CMsgAction pause = Step(CMsgAction::kindTimeout, CMsgAction::controlWindow, L"", 0);
    pause.m_delay = CMsgAction::kMaxDelaySeconds;
    script.Add(pause);
    script.Add(Step(CMsgAction::kindClick, CMsgAction::controlButton, L"Next"));
    ReplayTiming real; // a delay second is a second
    real.highlightMs = 0;
    SetReplayTimingForTests(real);
    SelectScript(L"One", L"Install Script");
    CScriptPanel& panel = Panel();
    ASSERT_TRUE(panel.StartTest());
    HWND play = panel.GetDlgItem(IDC_SCRIPT_PLAY)->m_hWnd;
    EXPECT_EQ(WindowText(play), L"Stop");
    ASSERT_TRUE(::IsWindowEnabled(play));
    ASSERT_TRUE(PumpUntil([&] { return RowText(panel.StepList(), 0, 1) == L"timeout 0 sec."; }, 20000))
        << "the first step did not end: " << Utf8(RowText(panel.StepList(), 0, 1));

    // the button as the user presses it
    ::PostMessageW(play, BM_CLICK, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !panel.IsTesting(); }, 20000)) << "Stop did not end the Play";
    EXPECT_EQ(Utf8(script[1].m_result.GetString()), "stopped");
    EXPECT_TRUE(script[2].m_result.IsEmpty()) << "a step after the stop ran: " << Utf8(script[2].m_result.GetString());
    EXPECT_EQ(WindowText(play), L"Play");
    EXPECT_TRUE(Enabled(IDC_SCRIPT_RECORD));

    // again, and the program closes during the pause: the tree stops it for the close
    ASSERT_TRUE(panel.StartTest());
    ASSERT_TRUE(PumpUntil([&] { return RowText(panel.StepList(), 0, 1) == L"timeout 0 sec."; }, 20000));
    const ULONGLONG start = ::GetTickCount64();
    host.tree.StopScriptTest();
    EXPECT_LT(::GetTickCount64() - start, 20000u) << "the stop waited for the pause";
    EXPECT_FALSE(host.tree.Work().replaying);

    // once more, on a panel of its own, destroyed while the pause runs: its destructor stops the
    // Play instead of waiting for it. A destructor that only waited would end after its whole
    // patience (kStopWaitMs), the pause being hours long.
    auto own = std::make_unique<CScriptPanel>(projects);
    ASSERT_TRUE(own->CreatePanel(&host.view));
    own->SetScript(&projects[1].m_projects[0], kInstallScriptMode, &projects[1]);
    ASSERT_TRUE(own->StartTest());
    ASSERT_TRUE(PumpUntil([&] { return RowText(own->StepList(), 0, 1) == L"timeout 0 sec."; }, 20000));
    const ULONGLONG destroying = ::GetTickCount64();
    own->DestroyWindow();
    own.reset();
    const ULONGLONG took = ::GetTickCount64() - destroying;
    EXPECT_LT(took, CScriptPanel::kStopWaitMs / 2) << "the destructor waited for the pause";
}

TEST_F(ScriptPanelTest, Bug_AProjectAddedToThePackageOfARunningTestKeepsTheResultsComing)
{
    // The test runs on "One" of "Tools"; the wizard adds a project to "Tools", whose project array
    // grows and moves. The panel lets go of the project it showed, so the next step report does
    // not read the array's old place. The steps search long enough for the wizard to finish first.
    ReplayTiming slow;
    slow.attempts = 10;
    slow.attemptPauseMs = 300;
    slow.highlightMs = 0;
    SetReplayTimingForTests(slow);
    SelectScript(L"One", L"Install Script");
    CScriptPanel& panel = Panel();
    ASSERT_TRUE(panel.StartTest());
    // A repackaged project: its project node is selected afterwards, so nothing binds the script
    // panel anew.
    host.tree.SetWizardPreparation([](CWizard& wizard) {
        wizard.Project().m_name = L"Three";
        wizard.Project().m_conversionMode = CFeature::modeRepackage;
        wizard.m_packageChoice = 2;   // the second listed package, "Tools"
    });
    // Straight to the last page, and Finish once it offers it; a wizard that would not end is
    // cancelled, so the test fails rather than waits.
    ModalDriver finish({L"#32770", L"Tarnwick - New Project"}, [](HWND sheet) {
        ::PostMessageW(sheet, PSM_SETCURSEL, 4, 0);
        HWND finishButton = ::GetDlgItem(sheet, ID_WIZFINISH);
        WaitFor([&] { return ::IsWindowVisible(finishButton) && ::IsWindowEnabled(finishButton); }, 20000);
        ::PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
        ::PostMessageW(sheet, WM_NULL, 0, 0);
        if (!WaitFor([&] { return !::IsWindow(sheet); }, 20000))
            ::PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
    });
    host.tree.CProjectsTree::NewProject();
    ASSERT_TRUE(finish.Wait());
    ASSERT_EQ(projects[1].m_projects.GetSize(), 2);
    EXPECT_EQ(projects[1].m_projects[1].m_name, CString(L"Three"));
    EXPECT_TRUE(panel.IsTesting()) << "the test goes on";
    EXPECT_EQ(panel.Project(), nullptr) << "the script panel let go of the moved project";

    ASSERT_TRUE(PumpUntil([&] { return !panel.IsTesting(); }, 60000));
    const CMsgActions& script = projects[1].m_projects[0].m_installScript;
    ASSERT_EQ(script.GetSize(), 3);
    for (int step = 0; step < 3; ++step)
        EXPECT_NE(script[step].m_result.Find(L"was not found"), -1) << Utf8(script[step].m_result.GetString());
    // and the panel shows the moved project again when its node is selected
    SelectScript(L"One", L"Install Script");
    EXPECT_EQ(panel.Project(), &projects[1].m_projects[0]);
    EXPECT_NE(RowText(panel.StepList(), 2, 1).find(L"was not found"), std::wstring::npos);
}

TEST_F(ScriptPanelTest, PlayTellsWhatCannotStart)
{
    SelectScript(L"Two", L"Install Script");
    CScriptPanel& panel = Panel();
    {
        BoxAnswer cancel(IDCANCEL);
        panel.OnPlay();
        EXPECT_TRUE(cancel.driver.Wait());
        EXPECT_EQ(cancel.text, L"Invalid installer path. Please, select the installer file.");
    }
    EXPECT_FALSE(panel.IsTesting());
    {
        BoxAnswer ok(IDOK);
        panel.OnArguments();
        EXPECT_TRUE(ok.driver.Wait());
        EXPECT_EQ(ok.text, L"Invalid installer path. Please, select the installer file.");
    }
    SelectScript(L"Two", L"Uninstall Script");
    {
        BoxAnswer cancel(IDCANCEL);
        panel.OnPlay();
        EXPECT_TRUE(cancel.driver.Wait());
        EXPECT_EQ(cancel.text, L"Please, select program to uninstall");
    }
    {
        BoxAnswer cancel(IDCANCEL);
        panel.OnRecord();
        EXPECT_TRUE(cancel.driver.Wait());
        EXPECT_EQ(cancel.text, L"Please, select the program to uninstall.");
    }
    EXPECT_FALSE(panel.IsTesting());
}

// An entry of the installed programs, shown under name, whose removal runs command; gone with the
// object.
struct UninstallEntry {
    std::wstring key;
    bool written = false;
    UninstallEntry(const wchar_t* keyName, const wchar_t* shownName, const CString& command)
        : key(std::wstring(kUninstallKeyPath) + L"\\" + keyName)
    {
        UniqueRegKey entry;
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, entry.Put(), nullptr) !=
            ERROR_SUCCESS)
            return;
        written = true;
        for (const auto& [name, text] : {std::pair<const wchar_t*, CString>{L"DisplayName", shownName},
                                         std::pair<const wchar_t*, CString>{L"UninstallString", command}})
            written = written && ::RegSetValueExW(entry.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()),
                                                  static_cast<DWORD>((text.GetLength() + 1) * sizeof(wchar_t))) ==
                                     ERROR_SUCCESS;
    }
    UninstallEntry(const UninstallEntry&) = delete;
    UninstallEntry& operator=(const UninstallEntry&) = delete;
    ~UninstallEntry() { ::RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str()); }
};

// Drives the Installed Programs dialog that Play or Record opens: picks the entry shown under
// shownName and presses Uninstall, then waits until a message box comes (its text is kept and it is
// answered OK) or until over() holds.
struct UninstallPick {
    bool picked = false;
    std::wstring told;   // what the start said: the command did not start
    ModalDriver driver;
    UninstallPick(const wchar_t* shownName, std::function<bool()> over)
        : driver({L"#32770", L"Installed Programs"}, [this, shownName, over](HWND dialog) {
              HWND list = ::GetDlgItem(dialog, IDC_PROGRAMS_LIST);
              LVFINDINFOW find{};
              find.flags = LVFI_STRING;
              find.psz = shownName;
              int item = -1;
              if (!WaitFor([&] { return (item = ListView_FindItem(list, -1, &find)) >= 0; }, kGuiTimeoutMs))
                  return;
              ListView_SetItemState(list, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
              picked = true;
              PostClick(dialog, IDC_UNINSTALL);
              HWND box = nullptr;
              WaitFor([&] {
                  box = ::FindWindowW(L"#32770", L"Tarnwick Professional");
                  return box || over();
              }, kGuiTimeoutMs);
              if (box) {
                  told = MessageBoxText(box);
                  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
              }
          })
    {
    }
};

// Play of an uninstall script starts the picked program's uninstall command as the package's
// removal starts it (RunnerTests runs the same rows through velt.bin's runner): the arguments
// typed for the script replace the command's own switches.
TEST_F(ScriptPanelTest, PlayOfTheUninstallScriptStartsThePickedCommandAsTheRemovalDoes)
{
    const CString folder = scratch / L"Program Files";
    ASSERT_TRUE(::CreateDirectoryW(folder, nullptr));
    ASSERT_TRUE(::CopyFileW(replaytest::SetupProgramPath(), folder + L"\\unins000.exe", FALSE));
    const CString resultFile = scratch / L"result.txt";
    const wchar_t* const shownName = L"Tarnwick Played Uninstaller";

    for (const replaytest::RunnableUninstallCase& row : replaytest::RunnableUninstallCommands(folder, resultFile)) {
        SCOPED_TRACE(row.name);
        UninstallEntry entry(L"TarnwickTest.PlayedUninstaller", shownName, row.command);
        ASSERT_TRUE(entry.written);
        SelectScript(L"One", L"Uninstall Script");
        CScriptPanel& panel = Panel();
        ::SetDlgItemTextW(panel.m_hWnd, IDC_SCRIPT_ARGUMENTS, row.typed);
        ::DeleteFileW(resultFile);

        BoxAnswer question(IDOK);
        UninstallPick pick(shownName, [&] { return FileExists(resultFile); });
        panel.OnPlay();
        EXPECT_TRUE(question.driver.Wait());
        EXPECT_EQ(question.text, L"Please, select program to uninstall");
        ASSERT_TRUE(pick.driver.Wait());
        ASSERT_TRUE(pick.picked) << "the entry was not listed";
        ASSERT_EQ(pick.told, L"") << "the picked command did not start";

        replaytest::Result played;
        ASSERT_TRUE(PumpUntil([&] { return (played = replaytest::ReadResultFile(resultFile))["state"] == "ended"; },
                              60000))
            << "the picked command did not run";
        EXPECT_EQ(played["commandline"], Utf8(row.commandLine.GetString()));
        EXPECT_EQ(played["exitcode"], std::to_string(row.exitCode));
        EXPECT_EQ(played["workingfolder"], Utf8(folder.GetString()));
        ASSERT_TRUE(PumpUntil([&] { return !panel.IsTesting(); }, 60000));
    }
}

// A picked uninstall command that cannot start: Record says so ("Invalid uninstaller path.") and
// records nothing; Play starts nothing and says nothing. Neither starts a test.
TEST_F(ScriptPanelTest, AnUninstallCommandThatCannotStartIsToldByRecordOnlyAndStartsNothing)
{
    const wchar_t* const shownName = L"Tarnwick Missing Uninstaller";
    UninstallEntry entry(L"TarnwickTest.MissingUninstaller", shownName,
                         L"\"" + (scratch / L"Gone\\unins000.exe") + L"\" /uninstall");
    ASSERT_TRUE(entry.written);
    const struct {
        const char* name;
        void (CScriptPanel::*start)();
        const wchar_t* question;
        const wchar_t* told;
    } cases[] = {
        {"Play", &CScriptPanel::OnPlay, L"Please, select program to uninstall", L""},
        {"Record", &CScriptPanel::OnRecord, L"Please, select the program to uninstall.", L"Invalid uninstaller path."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SelectScript(L"One", L"Uninstall Script");
        CScriptPanel& panel = Panel();
        BoxAnswer question(IDOK);
        std::atomic<bool> returned{false};
        // (whatever the start says comes before it returns: a box is modal to it)
        UninstallPick pick(shownName, [&] { return returned.load(); });
        (panel.*c.start)();
        returned = true;
        EXPECT_TRUE(question.driver.Wait());
        EXPECT_EQ(question.text, c.question);
        ASSERT_TRUE(pick.driver.Wait());
        ASSERT_TRUE(pick.picked) << "the entry was not listed";
        EXPECT_EQ(pick.told, c.told);
        EXPECT_FALSE(panel.IsTesting());
    }
}

// A Stop whose wait for the replaying thread gives up (the thread is in a step it cannot leave at
// once: here the highlight frame it keeps up before a click) ends the test on the screen while the
// thread goes on. Play then starts nothing, neither a setup program nor a test, and says why,
// until that thread has really ended: a setup program started meanwhile would run with no test.
TEST_F(ScriptPanelTest, Bug_APlayAfterAStopThatGaveUpStartsNothingUntilTheLastTestHasEnded)
{
    constexpr wchar_t kNextButtonPath[] = L"#32770--1\\button-4\\-0";   // the setup program's Next
    ReplayTiming timing;
    timing.attempts = 20;
    timing.attemptPauseMs = 300;
    timing.highlightMs = 8000;   // not cut short by a stop
    SetReplayTimingForTests(timing);
    replaytest::SetupProgramRun run;
    HWND wizard = run.WaitForMainWindow();
    ASSERT_NE(wizard, nullptr);
    HWND next = ::GetDlgItem(wizard, 1011);
    ASSERT_NE(next, nullptr);
    std::vector<DWORD> before;
    ASSERT_EQ(QueryJobProcessIds(DuplicateScriptJob().Get(), before), 0u);
    ASSERT_FALSE(before.empty());

    CMsgActions& script = projects[1].m_projects[0].m_installScript;
    script.RemoveAll();
    script.Add(replaytest::ScriptStep(CMsgAction::kindClick, CMsgAction::controlButton, L"setupprog.exe",
                                      kNextButtonPath));
    SelectScript(L"One", L"Install Script");
    CScriptPanel& panel = Panel();
    panel.SetStopWait(300);
    ASSERT_TRUE(panel.StartTest());
    // the thread is in its frame's wait once the frame shows on the button
    RECT button{};
    ASSERT_TRUE(::GetWindowRect(next, &button));
    ASSERT_TRUE(PumpUntil([&] {
        const RgbImage shown = CaptureScreen(button);
        return !shown.IsEmpty() && CountColour(shown, RECT{0, 0, 3, button.bottom - button.top}, RGB(255, 16, 16)) > 0;
    }, 30000)) << "the replay never framed the setup program's button";

    // Stop gives up waiting, and the panel shows no test
    panel.OnPlay();
    ASSERT_FALSE(panel.IsTesting());
    ASSERT_FALSE(panel.LastTestHasEnded()) << "the thread ended within the stop's wait: frame it longer";

    {
        BoxAnswer ok(IDOK);
        panel.OnPlay();
        // (Record, tried next, would open its recorder over whatever Play started)
        ASSERT_TRUE(ok.driver.Wait()) << "Play said nothing";
        EXPECT_EQ(ok.text, L"The last play of the install script has not ended yet.\nTry again in a moment.");
    }
    EXPECT_FALSE(panel.IsTesting());
    std::vector<DWORD> after;
    EXPECT_EQ(QueryJobProcessIds(DuplicateScriptJob().Get(), after), 0u);
    EXPECT_EQ(after, before) << "a setup program was started in a new script job";
    {
        BoxAnswer ok(IDOK);
        panel.OnRecord();
        EXPECT_TRUE(ok.driver.Wait()) << "Record said nothing";
        EXPECT_EQ(ok.text, L"The last play of the install script has not ended yet.\nTry again in a moment.");
    }

    // once the thread has ended, Play is free again
    EXPECT_TRUE(PumpUntil([&] { return panel.LastTestHasEnded(); }, 60000));
}
