// The GUI-script road through the program's own windows: the wizard makes a GUI-script project of
// the test setup program; the install-script panel records a script with real mouse input (the
// recorder frames the control under the pointer and takes Ctrl + left click), plays it against a
// fresh run of the setup program while the result column fills, and the built package installs
// with the script replayed by the custom-action library.

#include "engine/model/Feature.h"
#include "engine/model/MsgAction.h"
#include "engine/storage/PackageFile.h"
#include "engine/storage/Projects.h"

#include "tests/customaction/VeltTestSupport.h"
#include "tests/support/AppDriver.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include "tests/app/scripts/RecorderPointer.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <prsht.h>

#include <string>
#include <tuple>
#include <vector>

using namespace testsupport;
using namespace recordertest;

namespace {

constexpr UINT kBuildCommand = 32784;
constexpr wchar_t kWizardPageCaption[] = L"Tarnwick - New Project";
constexpr wchar_t kMessageCaption[] = L"Tarnwick Professional";
constexpr wchar_t kSetupCaption[] = L"Test Setup Wizard";
constexpr wchar_t kRecorderCaption[] = L"Select Control...";
constexpr wchar_t kStepEditorCaption[] = L"Action Properties";
// Ids of the test setup program's controls and of the panel's and step editor's.
constexpr int kSetupName = 1001;
constexpr int kSetupAgree = 1002;
constexpr int kSetupStep = 1010;
constexpr int kSetupNext = 1011;
constexpr int kPanelArguments = 1002;
constexpr int kPanelPlay = 1007;
constexpr int kPanelRecord = 1008;
constexpr int kPanelSteps = 1000;
constexpr int kEditorSetText = 1048;
constexpr int kEditorText = 1051;
// A replayed step waits its second of delay and its highlight: five steps take some seconds, and
// a loaded machine many more.
constexpr DWORD kPlayTimeoutMs = 180000;
constexpr DWORD kUninstallerCopyTimeoutMs = 30000;
// The colours of the Record and Play icons (resources/app/make_script_images.py) and how many of
// their pixels show at least: the dot and the triangle cover 88 and 47 pixels at 16 x 16.
constexpr COLORREF kRecordIconRed = RGB(210, 30, 30);
constexpr COLORREF kPlayIconGreen = RGB(0, 150, 60);
constexpr int kIconPixels = 30;

CString Quoted(const CString& text)
{
    return L"\"" + text + L"\"";
}

// The step editor of the process; null when it did not come.
HWND WaitForStepEditor(const AppDriver& program, DWORD timeoutMs = 30000)
{
    return program.WaitForTopLevel({L"#32770", kStepEditorCaption, -1}, timeoutMs);
}

// Points at a control of the setup program as a user does, waits for the recorder's frame on it
// and Ctrl + clicks it (see CtrlClickFramed). Answers the step editor that opened; null when none
// came.
HWND CaptureStep(const AppDriver& program, HWND recorder, HWND control)
{
    // the recorder shows again only once it is armed: a click before that would reach the setup
    // program itself
    if (!WaitFor([&] { return ::IsWindowVisible(recorder) != FALSE; }, 20000)) {
        ADD_FAILURE() << "the recorder did not come back";
        return nullptr;
    }
    std::string why;
    if (!CtrlClickFramed(control, why, 30000)) {
        ADD_FAILURE() << why;
        return nullptr;
    }
    HWND editor = WaitForStepEditor(program);
    if (!editor) {
        HWND setup = ::GetAncestor(control, GA_ROOT);
        ADD_FAILURE() << "no step editor after the Ctrl + click on " << Utf8(WindowText(control)) << "; recorder "
                      << (::IsWindowVisible(recorder) ? "shown" : "hidden") << "; setup program at "
                      << Utf8(WindowText(::GetDlgItem(setup, kSetupStep))) << "; " << DescribeFrameMiss(control);
    }
    return editor;
}

// Closes every window of the test setup program still open. A run that stopped half-way leaves
// its setup program running, still in the program's named job; the next run would find that
// window by its caption instead of its own.
void CloseSetupPrograms()
{
    for (int left = 10; left > 0; --left) {
        HWND setup = ::FindWindowW(L"#32770", kSetupCaption);
        if (!setup)
            return;
        ::PostMessageW(setup, WM_CLOSE, 0, 0);
        WaitFor([&] { return !::IsWindow(setup); }, 20000);
    }
}

struct SetupProgramsClosed {
    SetupProgramsClosed() { CloseSetupPrograms(); }
    ~SetupProgramsClosed() { CloseSetupPrograms(); }
    SetupProgramsClosed(const SetupProgramsClosed&) = delete;
    SetupProgramsClosed& operator=(const SetupProgramsClosed&) = delete;
};

// Ends the step editor with OK or Cancel and waits until the recorder is armed again.
bool AnswerStepEditor(HWND editor, int button, HWND recorder)
{
    return Click(Control(editor, button, L"Button")) &&
           WaitFor([&] { return !::IsWindow(editor) && ::IsWindowVisible(recorder); }, 20000);
}

// Leading rows of the result column that read "ok".
int LeadingOks(const std::vector<std::wstring>& results)
{
    int count = 0;
    while (count < static_cast<int>(results.size()) && results[static_cast<size_t>(count)] == L"ok")
        ++count;
    return count;
}

// Makes a GUI-script project of the setup program through the wizard of a program started on an
// empty data folder; main is then its main window, showing the project's install-script panel.
void MakeGuiScriptProject(AppDriver& program, const CString& setup, HWND& main)
{
    HWND sheet = program.WaitForTopLevel({L"#32770", kWizardPageCaption, -1}, 60000);
    ASSERT_NE(sheet, nullptr) << "the first start showed no wizard";
    HWND browse = WaitForControl(sheet, 1024);
    ASSERT_NE(browse, nullptr);
    ASSERT_TRUE(program.BrowseForFile(sheet, browse, setup));
    ASSERT_TRUE(WaitFor([&] { return WindowText(Control(sheet, 1068)) == L"guisetup"; }, 30000));
    ASSERT_TRUE(PressWizardButton(sheet, PSBTN_NEXT));
    HWND scriptMode = WaitForControl(sheet, 1087);
    ASSERT_NE(scriptMode, nullptr) << "the mode page did not come";
    ASSERT_TRUE(Click(scriptMode));
    ASSERT_TRUE(WaitFor([&] { return ::SendMessageW(scriptMode, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 20000));
    ASSERT_TRUE(PressWizardButton(sheet, PSBTN_NEXT));
    ASSERT_NE(WaitForControl(sheet, 1091), nullptr) << "the finish page did not come";
    ASSERT_TRUE(PressWizardButton(sheet, PSBTN_FINISH));
    ::PostMessageW(sheet, WM_NULL, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(sheet); }, 60000)) << "Finish did not end the wizard";

    main = program.WaitForMainWindow(nullptr, 60000);
    ASSERT_NE(main, nullptr);
    HWND tree = WaitForPackagesTree(main);
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(WaitFor([&] { return ReadSelectedTreeItem(tree) == L"Install Script"; }, 20000))
        << Utf8(ReadSelectedTreeItem(tree));
}

// What a play that did not end shows: each row's result, whether Play is back, and the setup
// program's own window (its page, the check box, the focus) and result file.
std::string DescribePlay(HWND steps, HWND play, const CString& resultFile)
{
    std::string text = "rows";
    for (const std::wstring& result : ReadListViewColumn(steps, 1))
        text += " [" + Utf8(result) + "]";
    text += ::IsWindowEnabled(play) ? "; Play enabled" : "; Play disabled";
    if (HWND setup = ::FindWindowW(L"#32770", kSetupCaption)) {
        DWORD_PTR agreed = 0;
        const bool answered = ::SendMessageTimeoutW(::GetDlgItem(setup, kSetupAgree), BM_GETCHECK, 0, 0,
                                                    SMTO_ABORTIFHUNG, 5000, &agreed) != 0;
        text += "; setup program at " + Utf8(WindowText(::GetDlgItem(setup, kSetupStep))) + ", name '" +
                Utf8(WindowText(::GetDlgItem(setup, kSetupName))) + "', agreement " +
                (answered ? std::to_string(agreed) : std::string("not answered")) + ", focus on control " +
                std::to_string(::GetDlgCtrlID(FocusOfThread(setup))) + (::IsWindowEnabled(setup) ? "" : ", disabled");
    } else {
        text += "; no setup program window";
    }
    text += "; result file:";
    for (const auto& [key, value] : replaytest::ReadResultFile(resultFile))
        text += " " + key + "=" + value;
    return text;
}

// The program started on an empty data folder, past its wizard with a GUI-script project of a copy
// of the test setup program (guisetup.exe): main shows the project's install-script panel.
class ScriptRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AppDriver::ResetDataFolder());
        ASSERT_TRUE(::CopyFileW(ModuleFolder() + L"\\setupprog.exe", setup, FALSE));
        ASSERT_TRUE(program.Start());
        ASSERT_NO_FATAL_FAILURE(MakeGuiScriptProject(program, setup, main));
    }

    ScratchFolder scratch;
    const CString setup = scratch / L"guisetup.exe";
    const SetupProgramsClosed noStraySetup;
    AppDriver program; // after noStraySetup: ends first
    HWND main = nullptr;
};

} // namespace

TEST_F(ScriptRoad, RecordsPlaysBuildsAndInstallsAGuiScript)
{
    const CString app = scratch / L"Script App";
    const CString resultFile = scratch / L"result.txt";
    const CString arguments = L"/install:" + Quoted(app) + L" /result:" + Quoted(resultFile);
    const CString output = scratch / L"out";
    ASSERT_TRUE(::CreateDirectoryW(output, nullptr));
    const wchar_t typedName[] = L"Ada Lovelace";

    HWND steps = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (steps = Control(main, kPanelSteps, L"SysListView32")) != nullptr; }, 20000))
        << "the install-script panel did not show";
    HWND record = Control(main, kPanelRecord, L"Button");
    HWND play = Control(main, kPanelPlay, L"Button");
    ASSERT_NE(record, nullptr);
    ASSERT_NE(play, nullptr);
    // the buttons draw their icons: the record icon's red dot and the play icon's green triangle
    for (auto [button, colour, what] : {std::tuple{record, kRecordIconRed, "Record"}, std::tuple{play, kPlayIconGreen, "Play"}})
        EXPECT_TRUE(WaitFor([&, button = button, colour = colour] {
            // (the button is another process's window: read what the screen shows of it)
            RECT shown{};
            if (!::GetWindowRect(button, &shown))
                return false;
            const RgbImage image = CaptureScreen(shown);
            return CountColour(image, RECT{0, 0, image.width, image.height}, colour) >= kIconPixels;
        }, 20000)) << what << " shows no icon";
    ASSERT_TRUE(SetText(Control(main, kPanelArguments, L"Edit"), arguments));

    // ---- record ----
    // the pointer rests where no window of the setup program will be, and clear of the recorder
    // in the bottom-right corner
    ASSERT_TRUE(MovePointerTo({::GetSystemMetrics(SM_CXSCREEN) - 8, 8}));
    ASSERT_TRUE(Click(record));
    HWND setupWindow = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (setupWindow = ::FindWindowW(L"#32770", kSetupCaption)) != nullptr; }, 60000))
        << "Record did not start the setup program";
    HWND recorder = program.WaitForTopLevel({L"#32770", kRecorderCaption, -1}, 30000);
    ASSERT_NE(recorder, nullptr) << "no recorder";
    EXPECT_TRUE(WaitFor([&] { return !::IsWindowVisible(main); }, 20000)) << "the main window stayed while recording";
    // the dialog can be found before its controls are made
    HWND name = nullptr, agree = nullptr, next = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        name = ::GetDlgItem(setupWindow, kSetupName);
        agree = ::GetDlgItem(setupWindow, kSetupAgree);
        next = ::GetDlgItem(setupWindow, kSetupNext);
        return name && agree && next && ::IsWindowVisible(next);
    }, 30000));

    // the recorder stays on top: the setup program goes where the recorder does not cover it
    RECT recorderRect{}, setupRect{};
    ::GetWindowRect(recorder, &recorderRect);
    ::GetWindowRect(setupWindow, &setupRect);
    const int setupHeight = setupRect.bottom - setupRect.top;
    const int top = recorderRect.top >= setupHeight + 10 ? 0 : static_cast<int>(recorderRect.bottom) + 10;
    ::SetWindowPos(setupWindow, nullptr, 0, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitFor([&] {
        RECT now{};
        return ::GetWindowRect(setupWindow, &now) && now.top == top;
    }, 20000));

    // a Ctrl + click outside the setup program, before anything was framed, records nothing
    RECT movedSetup{};
    ::GetWindowRect(setupWindow, &movedSetup);
    const POINT outside{(movedSetup.right + ::GetSystemMetrics(SM_CXSCREEN)) / 2, movedSetup.top + 8};
    ASSERT_FALSE(::PtInRect(&movedSetup, outside) || ::PtInRect(&recorderRect, outside));
    ASSERT_TRUE(CtrlClickAt(outside));
    EXPECT_EQ(WaitForStepEditor(program, 3000), nullptr) << "a click outside the setup program opened the editor";

    // the name box: "Set Text" with the name
    HWND editor = CaptureStep(program, recorder, name);
    ASSERT_NE(editor, nullptr) << "the click on the name box opened no step editor";
    HWND setText = Control(editor, kEditorSetText, L"Button");
    ASSERT_NE(setText, nullptr);
    EXPECT_TRUE(::IsWindowEnabled(setText));
    ASSERT_TRUE(Click(setText));
    HWND text = Control(editor, kEditorText, L"Edit");
    ASSERT_TRUE(WaitFor([&] { return !(::GetWindowLongW(text, GWL_STYLE) & ES_READONLY); }, 20000))
        << "Set Text left the text box read-only";
    ASSERT_TRUE(SetText(text, typedName));
    ASSERT_TRUE(AnswerStepEditor(editor, IDOK, recorder));

    // the agreement: first cancelled, which appends nothing and goes on recording, then kept
    for (int button : {IDCANCEL, IDOK}) {
        editor = CaptureStep(program, recorder, agree);
        ASSERT_NE(editor, nullptr) << "no step editor for the check box";
        ASSERT_TRUE(AnswerStepEditor(editor, button, recorder));
    }
    // Next once for each page (the recorded clicks never reach the setup program)
    for (int page = 0; page < 3; ++page) {
        editor = CaptureStep(program, recorder, next);
        ASSERT_NE(editor, nullptr) << "no step editor for Next";
        ASSERT_TRUE(AnswerStepEditor(editor, IDOK, recorder));
    }
    EXPECT_EQ(::SendMessageW(agree, BM_GETCHECK, 0, 0), BST_UNCHECKED) << "a recorded click reached the setup program";
    EXPECT_EQ(WindowText(name), L"") << "a recorded step reached the setup program";
    ASSERT_TRUE(Click(Control(recorder, IDCANCEL, L"Button")));
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(recorder) && ::IsWindowVisible(main); }, 30000))
        << "Stop Record did not bring the main window back";
    // (the controls' client areas, where each recorded click must lie, read while they are there)
    std::vector<RECT> clickedAreas;
    for (HWND control : {name, agree, next, next, next}) {
        RECT area{};
        ::GetClientRect(control, &area);
        clickedAreas.push_back(area);
    }
    // the recording's run of the setup program ends without installing
    ::PostMessageW(setupWindow, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return replaytest::ReadResultFile(resultFile)["state"] == "ended"; }, 60000));
    EXPECT_NE(replaytest::ReadResultFile(resultFile)["installed"], "1");

    const std::vector<std::wstring> expectedRows = {
        std::wstring(L"Set Text Edit '") + typedName + L"'", L"Click CheckBox 'I accept the agreement'",
        L"Click Button 'Next >'", L"Click Button 'Next >'", L"Click Button 'Next >'"};
    ASSERT_TRUE(WaitFor([&] { return ReadListViewColumn(steps, 0) == expectedRows; }, 20000))
        << "rows: " << ReadListViewColumn(steps, 0).size();
    CProjects saved;
    ASSERT_TRUE(LoadDataFile(AppDriver::DataFolder() + L"\\tarnwick.dat", saved));
    ASSERT_EQ(saved.GetSize(), 1);
    ASSERT_EQ(saved[0].m_projects.GetSize(), 1);
    const CFeature& project = saved[0].m_projects[0];
    EXPECT_EQ(project.m_conversionMode, CFeature::modeGuiScript);
    EXPECT_EQ(Utf8(project.m_installerArguments.GetString()), Utf8(arguments.GetString()));
    ASSERT_EQ(project.m_installScript.GetSize(), 5) << "the data file holds the recorded steps";
    EXPECT_EQ(project.m_installScript[0].m_kind, CMsgAction::kindSetText);
    EXPECT_EQ(Utf8(project.m_installScript[0].m_controlText.GetString()), Utf8(typedName));
    EXPECT_EQ(Utf8(project.m_installScript[0].m_processName.GetString()), "guisetup.exe");
    // a click replayed outside its control presses it and releases it elsewhere: nothing happens
    for (int step = 0; step < 5; ++step) {
        const POINT at = project.m_installScript[step].m_point;
        EXPECT_TRUE(::PtInRect(&clickedAreas[static_cast<size_t>(step)], at))
            << "step " << step << " was recorded at " << at.x << "," << at.y << ", outside its control";
    }
    const CString projectId = project.m_id;
    velttest::RemoveSetupTraces(projectId);

    // ---- play: the result column fills with "ok" in step order ----
    ASSERT_TRUE(::DeleteFileW(resultFile));
    ASSERT_TRUE(Click(play));
    int oks = 0;
    bool backwards = false;
    ASSERT_TRUE(WaitFor([&] {
        const int now = LeadingOks(ReadListViewColumn(steps, 1));
        backwards = backwards || now < oks;
        oks = now;
        return oks == 5 && ::IsWindowEnabled(play);
    }, kPlayTimeoutMs)) << "results: " << oks << " rows ok: " << DescribePlay(steps, play, resultFile);
    for (const std::wstring& result : ReadListViewColumn(steps, 1))
        EXPECT_EQ(result, L"ok");
    EXPECT_FALSE(backwards) << "the result column went backwards";
    replaytest::Result played;
    ASSERT_TRUE(WaitFor([&] { return (played = replaytest::ReadResultFile(resultFile))["state"] == "ended"; }, 60000))
        << "the replayed setup program did not finish";
    EXPECT_EQ(played["name"], Utf8(typedName));
    // (how many clicks the setup program's check box reported tells a click lost from one taken twice)
    EXPECT_EQ(played["agree"], "1") << "clicks the check box reported: " << played["clicks.agree"];
    EXPECT_EQ(played["clicks.next"], "3");
    EXPECT_EQ(played["installed"], "1");
    EXPECT_TRUE(FileExists(app));
    velttest::RemoveSetupTraces(projectId);
    ASSERT_TRUE(::DeleteFileW(resultFile));

    // ---- build and install: the custom action replays the script ----
    const std::wstring built = program.BuildThroughDialog(kBuildCommand, L"guisetup", output, kMessageCaption);
    ASSERT_EQ(built, L"MSI package was created successfully!");
    const CString package = output + L"\\guisetup.msi";
    ASSERT_TRUE(FileExists(package));
    const DWORD installed = velttest::RunMsiexec(L"/i", package, scratch / L"install.log");
    EXPECT_EQ(installed, 0u) << velttest::ReadInstallerLog(scratch / L"install.log").substr(0, 20000);
    const replaytest::Result atInstall = replaytest::ReadResultFile(resultFile);
    EXPECT_EQ(atInstall.count("installed") ? atInstall.at("installed") : "", "1");
    EXPECT_EQ(atInstall.count("name") ? atInstall.at("name") : "", Utf8(typedName));

    const DWORD removed = velttest::RunMsiexec(L"/x", package, scratch / L"remove.log");
    EXPECT_EQ(removed, 0u) << velttest::ReadInstallerLog(scratch / L"remove.log").substr(0, 20000);
    EXPECT_TRUE(WaitFor([&] { return !FileExists(app); }, kUninstallerCopyTimeoutMs)) << "the setup's files stayed";
    velttest::RemoveSetupTraces(projectId);
    EXPECT_TRUE(program.Close());
}

// A close from elsewhere while the program records (its main window hidden, the recorder's modal
// loop running) neither ends the program under the recorder nor is lost to a later close: the
// recording goes on, and once it stops the program closes whole.
TEST_F(ScriptRoad, ACloseFromElsewhereWhileRecordingWaitsUntilTheRecordingStops)
{
    HWND record = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (record = Control(main, kPanelRecord, L"Button")) != nullptr; }, 20000));
    ASSERT_TRUE(MovePointerTo({::GetSystemMetrics(SM_CXSCREEN) - 8, 8}));
    ASSERT_TRUE(Click(record));
    HWND recorder = program.WaitForTopLevel({L"#32770", kRecorderCaption, -1}, 60000);
    ASSERT_NE(recorder, nullptr) << "no recorder";
    ASSERT_TRUE(WaitFor([&] { return !::IsWindowVisible(main); }, 20000));

    // Sent, so it has been answered when the call returns: the recorder's loop is running over
    // the hidden main window, which keeps the close back instead of ending under the recorder.
    DWORD_PTR answer = 0;
    ASSERT_NE(::SendMessageTimeoutW(main, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 60000, &answer), 0);
    ASSERT_TRUE(::IsWindow(main)) << "the program ended under its recorder";
    EXPECT_TRUE(::IsWindow(recorder)) << "the recording ended without the user";

    ASSERT_TRUE(Click(Control(recorder, IDCANCEL, L"Button")));
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(recorder) && ::IsWindowVisible(main); }, 30000))
        << "Stop Record did not bring the main window back";
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    DWORD exitCode = 99;
    ASSERT_TRUE(program.WaitForExit(60000, &exitCode)) << "the program did not end";
    EXPECT_EQ(exitCode, 0u);
}

namespace {

// The tree's items in pre-order, as ReadTreeItems lists their labels.
void TreeItemsInOrder(HWND tree, HTREEITEM item, std::vector<HTREEITEM>& out)
{
    for (; item; item = NextTreeItem(tree, item, TVGN_NEXT)) {
        out.push_back(item);
        TreeItemsInOrder(tree, NextTreeItem(tree, item, TVGN_CHILD), out);
    }
}

// Selects the item whose label, without its indent, is label (the occurrence-th such item, from
// 0, in pre-order); false when there is none.
bool SelectTreeItem(HWND tree, const wchar_t* label, int occurrence = 0)
{
    const std::vector<std::wstring> labels = ReadTreeItems(tree);
    std::vector<HTREEITEM> items;
    TreeItemsInOrder(tree, NextTreeItem(tree, nullptr, TVGN_ROOT), items);
    for (size_t i = 0; i < labels.size() && i < items.size(); ++i) {
        const size_t start = labels[i].find_first_not_of(L' ');
        if (start != std::wstring::npos && labels[i].substr(start) == label && occurrence-- == 0) {
            DWORD_PTR ignored = 0;
            return ::SendMessageTimeoutW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[i]),
                                         SMTO_ABORTIFHUNG, 20000, &ignored) != 0;
        }
    }
    return false;
}

} // namespace

// A Play whose second step waits three hours: the Play button reads "Stop" and stops it at once;
// played again, a close asks whether to stop it, and Yes stops it and closes the program.
TEST_F(ScriptRoad, Bug_APlayIsStoppedByItsButtonAndACloseDuringItAsksAndStopsIt)
{
    // the script goes in through the data file, with the program closed
    ASSERT_TRUE(program.Close());
    const CString dataFile = AppDriver::DataFolder() + L"\\tarnwick.dat";
    CProjects saved;
    ASSERT_TRUE(LoadDataFile(dataFile, saved));
    ASSERT_EQ(saved.GetSize(), 1);
    ASSERT_EQ(saved[0].m_projects.GetSize(), 1);
    CMsgActions& script = saved[0].m_projects[0].m_installScript;
    script.RemoveAll();
    for (int delay : {0, CMsgAction::kMaxDelaySeconds, 0}) {
        CMsgAction step;
        step.m_kind = CMsgAction::kindTimeout;
        step.m_delay = delay;
        step.m_processName = L"guisetup.exe";
        script.Add(step);
    }
    ASSERT_TRUE(SaveDataFile(dataFile, saved));

    ASSERT_TRUE(program.Start());
    main = program.WaitForMainWindow(nullptr, 60000);
    ASSERT_NE(main, nullptr);
    HWND tree = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (tree = FindDescendant(main, {L"SysTreeView32", nullptr, -1})) != nullptr; }, 20000));
    ASSERT_TRUE(WaitFor([&] { return SelectTreeItem(tree, L"Install Script"); }, 20000)) << "no Install Script node";
    HWND steps = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (steps = Control(main, kPanelSteps, L"SysListView32")) != nullptr; }, 20000));
    ASSERT_TRUE(WaitFor([&] { return ReadListViewColumn(steps, 0).size() == 3; }, 20000));
    HWND play = Control(main, kPanelPlay, L"Button");
    ASSERT_NE(play, nullptr);
    const std::wstring playText = WindowText(play);

    // Play: the setup program starts, the first step ends, the second waits
    ASSERT_TRUE(Click(play));
    ASSERT_TRUE(WaitFor([&] { return WindowText(play) == L"Stop" && ::IsWindowEnabled(play); }, 60000))
        << "the Play button reads " << Utf8(WindowText(play)) << (::IsWindowEnabled(play) ? "" : ", disabled");
    auto results = [&] { return ReadListViewColumn(steps, 1); };
    ASSERT_TRUE(WaitFor([&] { return results()[0] == L"timeout 0 sec."; }, kPlayTimeoutMs));

    // Stop
    ASSERT_TRUE(Click(play));
    ASSERT_TRUE(WaitFor([&] { return WindowText(play) == playText && results()[1] == L"stopped"; }, 30000))
        << "Stop did not end the Play: " << Utf8(WindowText(play)) << ", " << Utf8(results()[1]);
    EXPECT_EQ(results()[2], L"") << "a step after the stop ran";
    CloseSetupPrograms();

    // Play again, then close the program during the pause
    ASSERT_TRUE(Click(play));
    ASSERT_TRUE(WaitFor([&] { return WindowText(play) == L"Stop" && results()[0] == L"timeout 0 sec."; }, kPlayTimeoutMs));
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    HWND question = program.WaitForMessageBox(kMessageCaption, 30000);
    ASSERT_NE(question, nullptr) << "the close asked nothing";
    EXPECT_EQ(MessageBoxText(question), L"An install script is being played.\n\nStop it and close Tarnwick?");
    ASSERT_TRUE(AppDriver::PressButton(question, IDYES));
    DWORD exitCode = 99;
    ASSERT_TRUE(program.WaitForExit(60000, &exitCode)) << "the program did not end after Yes";
    EXPECT_EQ(exitCode, 0u);
}

// A copy of a listed package file, opened beside the original: its project had the original's
// id, and the results of a Play of the copy's script landed in the original's steps. The copy's
// rows show its own results; the original's stay as they were.
TEST_F(ScriptRoad, Bug_APlayOfAnOpenedCopyOfAPackageShowsItsResultsInTheCopy)
{
    ASSERT_TRUE(program.Close());
    const CString dataFile = AppDriver::DataFolder() + L"\\tarnwick.dat";
    CProjects saved;
    ASSERT_TRUE(LoadDataFile(dataFile, saved));
    ASSERT_EQ(saved.GetSize(), 1);
    ASSERT_EQ(saved[0].m_projects.GetSize(), 1);
    CMsgAction step;
    step.m_kind = CMsgAction::kindTimeout;
    step.m_delay = 0;
    step.m_processName = L"guisetup.exe";
    saved[0].m_projects[0].m_installScript.RemoveAll();
    saved[0].m_projects[0].m_installScript.Add(step);
    ASSERT_TRUE(SaveDataFile(dataFile, saved));
    ASSERT_EQ(SavePackageFile(saved.m_packagePaths[0], saved[0]), 1);
    ScratchFolder elsewhere;
    const CString copy = elsewhere / L"guisetup.tkpj";
    ASSERT_TRUE(::CopyFileW(saved.m_packagePaths[0], copy, FALSE));

    ASSERT_TRUE(program.Start());
    main = program.WaitForMainWindow(nullptr, 60000);
    ASSERT_NE(main, nullptr);
    HWND tree = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (tree = FindDescendant(main, {L"SysTreeView32", nullptr, -1})) != nullptr; }, 20000));
    ASSERT_TRUE(program.PostCommand(32775));
    HWND dialog = program.WaitForTopLevel({L"#32770", nullptr, -1}, 120000);
    ASSERT_NE(dialog, nullptr) << "Open showed no file dialog";
    ASSERT_TRUE(AppDriver::ChooseFileInOpenDialog(dialog, copy));
    ASSERT_TRUE(WaitFor([&] { return ReadSelectedTreeItem(tree) == L"guisetup(1)"; }, 60000))
        << "the opened copy is not selected: " << Utf8(ReadSelectedTreeItem(tree));

    // the copy's script plays
    ASSERT_TRUE(WaitFor([&] { return SelectTreeItem(tree, L"Install Script", 1); }, 20000)) << "no second script node";
    HWND steps = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (steps = Control(main, kPanelSteps, L"SysListView32")) != nullptr; }, 20000));
    HWND play = Control(main, kPanelPlay, L"Button");
    ASSERT_NE(play, nullptr);
    const std::wstring playText = WindowText(play);
    ASSERT_TRUE(WaitFor([&] { return ReadListViewColumn(steps, 0).size() == 1; }, 20000));
    // (a step without a pause ends at once: the button may read "Stop" too briefly to be seen)
    ASSERT_TRUE(Click(play));
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<std::wstring> results = ReadListViewColumn(steps, 1);
        return WindowText(play) == playText && !results.empty() && results[0] == L"timeout 0 sec.";
    }, kPlayTimeoutMs)) << "the copy's row shows: " << Utf8(ReadListViewColumn(steps, 1).at(0));
    CloseSetupPrograms();

    // the original's row is untouched
    ASSERT_TRUE(WaitFor([&] { return SelectTreeItem(tree, L"Install Script", 0); }, 20000));
    ASSERT_TRUE(WaitFor([&] { return ReadSelectedTreeItem(tree) == L"Install Script"; }, 20000));
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<std::wstring> results = ReadListViewColumn(steps, 1);
        return results.size() == 1 && results[0].empty();
    }, 20000)) << "the original's row shows: " << Utf8(ReadListViewColumn(steps, 1).at(0));
    EXPECT_TRUE(program.Close());
}
