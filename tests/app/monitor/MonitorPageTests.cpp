// The installation monitor's wizard page in a wizard sheet of its own, running the real monitoring
// sequence over a copy of the test setup program: the states the user sees, "Stop Monitoring"
// while the setup program waits, Finish, and Cancel during the snapshot, which closes the sheet
// only after the worker has left.

#include "app/CommandRules.h"
#include "app/monitor/MonitorPage.h"

#include "engine/files/Globals.h"

#include "framework/window/WinApp.h"

#include "resources/app/AppResource.h"

#include "tests/engine/monitor/MonitorTestSupport.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/setupprog/SetupProgIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

using namespace testsupport;

namespace {

// The page's texts as the wizard shows them, word for word (the installing text has two blanks
// before "installer").
constexpr wchar_t kAdviceText[] =
    L"It is strongly recommend close all programs including the applications in your system tray before monitoring an installation.";
constexpr wchar_t kInstallingPageText[] =
    L"Installation process is started. Complete the installation steps and then close the  installer dialog.";
constexpr wchar_t kDoneText[] =
    L"The Installation Monitoring process is successfully completed! To view and edit the detected files and registry entries click the Finish button.";
constexpr wchar_t kSnapshotStatus[] = L"Creating the system snapshot...";
constexpr wchar_t kStartButton[] = L"Start Monitoring";
constexpr wchar_t kStopButton[] = L"Stop Monitoring";

const wchar_t kPageTitle[] = L"Tarnwick - Installation Monitor";
// The advice the page shows before a run.
const wchar_t kMonitorAdviceText[] =
    L"It is strongly recommend close all programs including the applications in your system tray before monitoring an installation.";

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp(L"Monitor Page Tests") {}
};

HWND Item(HWND page, int id) { return ::GetDlgItem(page, id); }
bool Visible(HWND page, int id) { return ::IsWindowVisible(Item(page, id)) != FALSE; }
std::wstring Text(HWND page, int id) { return WindowText(Item(page, id)); }
bool Usable(HWND button) { return button && ::IsWindowVisible(button) && ::IsWindowEnabled(button); }

DWORD WizardButtons(HWND sheet)
{
    DWORD flags = 0;
    if (Usable(::GetDlgItem(sheet, ID_WIZBACK)))
        flags |= PSWIZB_BACK;
    if (Usable(::GetDlgItem(sheet, ID_WIZNEXT)))
        flags |= PSWIZB_NEXT;
    if (Usable(::GetDlgItem(sheet, ID_WIZFINISH)))
        flags |= PSWIZB_FINISH;
    return flags;
}

bool ShowsIcon(HWND page, const wchar_t* systemIcon)
{
    return reinterpret_cast<HICON>(::SendMessageW(Item(page, IDC_MONITOR_ICON), STM_GETICON, 0, 0)) ==
           ::LoadIconW(nullptr, systemIcon);
}

HWND CurrentPage(HWND sheet)
{
    DWORD_PTR page = 0;
    ::SendMessageTimeoutW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0, SMTO_NORMAL, 5000, &page);
    return reinterpret_cast<HWND>(page);
}

class MonitorPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
        monitortest::PrepareGlobals();
        // A copy of its own, so that the test can end whatever of it is left running.
        setupCopy = programFolder / L"setupprog.exe";
        ASSERT_TRUE(::CopyFileW(monitortest::SetupProgramPath(), setupCopy, FALSE));
        CFileEntry installer;
        installer.m_kind = CFileEntry::kindFile;
        installer.m_path = L"Temp\\setup.exe";
        project.m_files.Add(installer);
        project.m_installerPath = installer.m_path;
        page.m_data.project = &project;
        page.m_data.installerPath = setupCopy;
        page.m_data.packageFolder = packageFolder.Path();
        sheet.AddPage(&page);
        sheet.SetWizardMode();
    }
    void TearDown() override
    {
        monitortest::EndProcessesIn(programFolder.Path());
        ::SetEnvironmentVariableW(kSetupProgSwitchesVariable, nullptr);
        ::ResetEvent(StopEventHandle.Get());
        AfxDeleteTempMaps();
    }

    INT_PTR Run(const std::function<void(HWND sheet, HWND page)>& drive)
    {
        ModalDriver driver({nullptr, kPageTitle}, [&](HWND window) {
            HWND current = nullptr;
            EXPECT_TRUE(WaitFor([&] { return (current = CurrentPage(window)) != nullptr; }, kGuiTimeoutMs));
            drive(window, current);
            if (!WaitFor([&] { return !::IsWindow(window); }, 120000))
                ::PostMessageW(window, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        }, 60000);
        const INT_PTR result = sheet.DoModal();
        EXPECT_TRUE(driver.Wait(180000)) << "the sheet never showed";
        return result;
    }

    CTestApp app;
    ScratchFolder programFolder;
    ScratchFolder packageFolder;
    CString setupCopy;
    CFeature project;
    CMonitorPP page;
    CPropertySheet sheet{L"Monitor"};
};

} // namespace

TEST_F(MonitorPageTest, StopWhileTheSetupProgramWaitsThenCollectsAndEndsWithFinishOnly)
{
    // Started bare by the monitor, the setup program takes its switches from the variable it
    // inherits: it shows nothing and never ends on its own.
    ASSERT_TRUE(::SetEnvironmentVariableW(kSetupProgSwitchesVariable, L"/hang"));
    const INT_PTR result = Run([&](HWND sheet, HWND current) {
        EXPECT_TRUE(WaitFor([&] { return WizardButtons(sheet) == PSWIZB_BACK; }, kGuiTimeoutMs)) << "ready: Back only";
        EXPECT_TRUE(ShowsIcon(current, IDI_WARNING));
        EXPECT_EQ(Text(current, IDC_MONITOR_TEXT), kAdviceText);
        EXPECT_EQ(Text(current, IDC_MONITOR_START), kStartButton);
        EXPECT_FALSE(Visible(current, IDC_MONITOR_PROGRESS));
        EXPECT_FALSE(Visible(current, IDC_MONITOR_STATUS));

        ::PostMessageW(current, WM_COMMAND, MAKEWPARAM(IDC_MONITOR_START, BN_CLICKED), 0);
        // Installation: the button is back as "Stop Monitoring", Cancel refused in every form.
        EXPECT_TRUE(WaitFor([&] { return Text(current, IDC_MONITOR_TEXT) == kInstallingPageText; }, 120000));
        EXPECT_TRUE(WaitFor([&] { return Visible(current, IDC_MONITOR_START); }, kGuiTimeoutMs));
        EXPECT_EQ(Text(current, IDC_MONITOR_START), kStopButton);
        EXPECT_FALSE(Visible(current, IDC_MONITOR_PROGRESS));
        EXPECT_TRUE(ShowsIcon(current, IDI_INFORMATION));
        // The page disables Cancel after it shows the installation text: wait for both.
        EXPECT_TRUE(WaitFor([&] { return !::IsWindowEnabled(::GetDlgItem(sheet, IDCANCEL)); }, kGuiTimeoutMs));
        EXPECT_EQ(WizardButtons(sheet), 0u);
        EXPECT_TRUE(IsMonitorRunning());
        EXPECT_FALSE(CanCloseNow({false, IsMonitorRunning(), false})) << "the main window would refuse to close";
        // Sent, not posted: each attempt has been refused before Stop is clicked. A posted one
        // could still wait in the queue behind Stop and then rightly cancel the collecting.
        DWORD_PTR ignored = 0;
        EXPECT_TRUE(::SendMessageTimeoutW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0, SMTO_NORMAL, 10000, &ignored));
        EXPECT_TRUE(::SendMessageTimeoutW(sheet, WM_COMMAND, IDCANCEL, 0, SMTO_NORMAL, 10000, &ignored));
        EXPECT_TRUE(::SendMessageTimeoutW(sheet, WM_SYSCOMMAND, SC_CLOSE, 0, SMTO_NORMAL, 10000, &ignored));
        EXPECT_TRUE(::SendMessageTimeoutW(sheet, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored));
        EXPECT_TRUE(::IsWindow(sheet)) << "no way of cancelling works while the setup program runs";
        EXPECT_TRUE(page.IsRunning());

        ::PostMessageW(current, WM_COMMAND, MAKEWPARAM(IDC_MONITOR_START, BN_CLICKED), 0);
        // Stop ends only the wait: collecting follows, then the done state.
        EXPECT_TRUE(WaitFor([&] { return Text(current, IDC_MONITOR_TEXT) == kDoneText; }, 180000));
        EXPECT_TRUE(WaitFor([&] { return WizardButtons(sheet) == PSWIZB_FINISH; }, kGuiTimeoutMs)) << "Finish only";
        EXPECT_TRUE(ShowsIcon(current, IDI_INFORMATION));
        EXPECT_FALSE(Visible(current, IDC_MONITOR_START));
        EXPECT_FALSE(Visible(current, IDC_MONITOR_PROGRESS));
        EXPECT_FALSE(Visible(current, IDC_MONITOR_STATUS));
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(sheet, IDCANCEL)));
        EXPECT_TRUE(WaitFor([&] { return !IsMonitorRunning(); }, kGuiTimeoutMs));
        ::PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
        ::PostMessageW(sheet, WM_NULL, 0, 0);
    });
    EXPECT_EQ(result, ID_WIZFINISH);
    EXPECT_EQ(page.LastResult(), 0u);
    EXPECT_TRUE(project.m_installerPath.IsEmpty()) << "a repackaged project wraps no setup program";
    for (int i = 0; i < project.m_files.GetSize(); ++i)
        EXPECT_FALSE(project.m_files[i].m_path.Left(5) == L"Temp\\") << Utf8(project.m_files[i].m_path.View());
}

TEST_F(MonitorPageTest, CancelDuringTheSnapshotClosesTheSheetOnlyAfterTheWorkerLeft)
{
    ::HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> held{false};
    page.m_data.snapshotHook = [&] {
        held = true;
        ::WaitForSingleObject(release, 120000);
    };
    const INT_PTR result = Run([&](HWND sheet, HWND current) {
        ::PostMessageW(current, WM_COMMAND, MAKEWPARAM(IDC_MONITOR_START, BN_CLICKED), 0);
        EXPECT_TRUE(WaitFor([&] { return held.load(); }, 60000));
        EXPECT_TRUE(WaitFor([&] { return Text(current, IDC_MONITOR_STATUS) == kSnapshotStatus; }, kGuiTimeoutMs));
        EXPECT_TRUE(Visible(current, IDC_MONITOR_PROGRESS));
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(sheet, IDCANCEL))) << "Cancel stays possible during the snapshot";

        ::PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        EXPECT_TRUE(WaitFor([&] { return ::WaitForSingleObject(StopEventHandle.Get(), 0) == WAIT_OBJECT_0; },
                            kGuiTimeoutMs))
            << "Cancel sets the stop event";
        // Held in the snapshot, the worker has not left: the sheet waits, and still answers.
        DWORD_PTR ignored = 0;
        EXPECT_TRUE(::SendMessageTimeoutW(sheet, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored))
            << "the sheet stays responsive while it waits";
        EXPECT_TRUE(::IsWindow(sheet));
        EXPECT_TRUE(page.IsRunning());
        ::SetEvent(release);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(page.IsRunning()) << "the sheet returned before the worker had left";
    EXPECT_FALSE(IsMonitorRunning());
    EXPECT_EQ(page.LastResult(), static_cast<DWORD>(ERROR_CANCELLED));
    EXPECT_EQ(project.m_files.GetSize(), 0) << "the setup program's entry went at the start; nothing was captured";
    ::CloseHandle(release);
}

// A snapshot that fails ends the run before the setup program starts: the page says so, with
// "Start Monitoring" and Back, and the second start runs through to the done state.
TEST_F(MonitorPageTest, Bug_AFailedSnapshotSaysSoAndOffersTheStartAgain)
{
    ASSERT_TRUE(::SetEnvironmentVariableW(kSetupProgSwitchesVariable, L"/silent"));
    std::atomic<bool> failing{true};
    // A walk that runs out of memory, for as long as `failing` holds.
    page.m_data.options.walkProbe = [&](const CString&) {
        if (failing)
            throw std::bad_alloc();
    };
    const INT_PTR result = Run([&](HWND sheet, HWND current) {
        ::PostMessageW(current, WM_COMMAND, MAKEWPARAM(IDC_MONITOR_START, BN_CLICKED), 0);
        const std::wstring failedPrefix = L"The system snapshot could not be created: ";
        EXPECT_TRUE(WaitFor([&] { return Text(current, IDC_MONITOR_TEXT).rfind(failedPrefix, 0) == 0; }, 120000))
            << "the page shows: " << Utf8(Text(current, IDC_MONITOR_TEXT));
        EXPECT_NE(Text(current, IDC_MONITOR_TEXT).find(L"Click Start Monitoring to try again."), std::wstring::npos);
        EXPECT_TRUE(WaitFor([&] { return !page.IsRunning(); }, kGuiTimeoutMs));
        EXPECT_TRUE(WaitFor([&] { return WizardButtons(sheet) == PSWIZB_BACK; }, kGuiTimeoutMs)) << "Back, no Finish";
        EXPECT_TRUE(Visible(current, IDC_MONITOR_START));
        EXPECT_EQ(Text(current, IDC_MONITOR_START), kStartButton);
        EXPECT_FALSE(Visible(current, IDC_MONITOR_PROGRESS));
        EXPECT_TRUE(ShowsIcon(current, IDI_ERROR));
        EXPECT_EQ(page.LastResult(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        // Back stays open to a mode that wraps the setup program: its entry is there again.
        EXPECT_NE(project.m_files.FindByPath(L"Temp\\setup.exe"), nullptr)
            << "the failed start left the project without the setup program it names";
        EXPECT_EQ(project.m_installerPath, CString(L"Temp\\setup.exe"));

        failing = false;
        ::PostMessageW(current, WM_COMMAND, MAKEWPARAM(IDC_MONITOR_START, BN_CLICKED), 0);
        EXPECT_TRUE(WaitFor([&] { return Text(current, IDC_MONITOR_TEXT) == kDoneText; }, 240000))
            << "the second start did not run: " << Utf8(Text(current, IDC_MONITOR_TEXT));
        EXPECT_TRUE(WaitFor([&] { return WizardButtons(sheet) == PSWIZB_FINISH; }, kGuiTimeoutMs));
        ::PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
        ::PostMessageW(sheet, WM_NULL, 0, 0);
    });
    EXPECT_EQ(result, ID_WIZFINISH);
    EXPECT_EQ(page.LastResult(), 0u);
    EXPECT_EQ(project.m_files.FindByPath(L"Temp\\setup.exe"), nullptr) << "the second start dropped it again";
}

// A worker thread that cannot be started leaves nothing half begun: the page says so, shows
// "Start Monitoring" again without the progress, gives the setup program's entry back, and the
// next start runs through to the done state.
TEST_F(MonitorPageTest, Bug_AWorkerThatCannotStartIsToldAndTheStartIsOfferedAgain)
{
    ASSERT_TRUE(::SetEnvironmentVariableW(kSetupProgSwitchesVariable, L"/silent"));
    std::atomic<int> starts{0};
    page.m_data.workerStartHook = [&] { return ++starts > 1; };
    const INT_PTR result = Run([&](HWND sheet, HWND current) {
        EXPECT_TRUE(WaitFor([&] { return WizardButtons(sheet) == PSWIZB_BACK; }, kGuiTimeoutMs)) << "ready: Back only";
        ::PostMessageW(current, WM_COMMAND, MAKEWPARAM(IDC_MONITOR_START, BN_CLICKED), 0);
        HWND box = nullptr;
        EXPECT_TRUE(WaitFor([&] { return (box = FindProcessWindow({L"#32770", L"Monitor Page Tests"})) != nullptr; },
                            kGuiTimeoutMs))
            << "no message said the monitoring did not start";
        if (box) {
            EXPECT_EQ(MessageBoxText(box), kMonitorNotStartedText);
            // what the page shows behind the message
            EXPECT_TRUE(Visible(current, IDC_MONITOR_START));
            EXPECT_EQ(Text(current, IDC_MONITOR_START), kStartButton);
            EXPECT_FALSE(Visible(current, IDC_MONITOR_PROGRESS));
            EXPECT_FALSE(Visible(current, IDC_MONITOR_STATUS));
            EXPECT_FALSE(page.IsRunning());
            EXPECT_NE(project.m_files.FindByPath(L"Temp\\setup.exe"), nullptr)
                << "the failed start left the project without the setup program it names";
            PostClick(box, IDOK);
            EXPECT_TRUE(WaitFor([&] { return !::IsWindow(box); }, kGuiTimeoutMs));
        }
        EXPECT_EQ(WizardButtons(sheet), static_cast<DWORD>(PSWIZB_BACK));
        ::PostMessageW(current, WM_COMMAND, MAKEWPARAM(IDC_MONITOR_START, BN_CLICKED), 0);
        EXPECT_TRUE(WaitFor([&] { return Text(current, IDC_MONITOR_TEXT) == kDoneText; }, 240000))
            << "the second start did not run: " << Utf8(Text(current, IDC_MONITOR_TEXT));
        EXPECT_TRUE(WaitFor([&] { return WizardButtons(sheet) == PSWIZB_FINISH; }, kGuiTimeoutMs));
        ::PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
        ::PostMessageW(sheet, WM_NULL, 0, 0);
    });
    EXPECT_EQ(result, ID_WIZFINISH);
    EXPECT_EQ(starts.load(), 2);
    EXPECT_EQ(page.LastResult(), 0u);
}

// "Stop Monitoring" counts only while the setup program runs: a second click that reaches the
// page once the wait is over (queued behind the first, say) must not cancel the collecting of a
// finished installation.
TEST_F(MonitorPageTest, Bug_AStopClickAfterTheSetupProgramsWaitLeavesTheCollectingToFinish)
{
    ASSERT_TRUE(::SetEnvironmentVariableW(kSetupProgSwitchesVariable, L"/hang"));
    std::atomic<bool> installing{false};
    std::atomic<bool> held{false};
    ::HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The registry difference, which runs after the reset of the stop event, is held once.
    page.m_data.options.walkProbe = [&](const CString&) {
        if (installing && !held.exchange(true))
            ::WaitForSingleObject(release, 120000);
    };
    const INT_PTR result = Run([&](HWND sheet, HWND current) {
        ::PostMessageW(current, WM_COMMAND, MAKEWPARAM(IDC_MONITOR_START, BN_CLICKED), 0);
        EXPECT_TRUE(WaitFor([&] { return Text(current, IDC_MONITOR_TEXT) == kInstallingPageText; }, 120000));
        installing = true;
        ::PostMessageW(current, WM_COMMAND, MAKEWPARAM(IDC_MONITOR_START, BN_CLICKED), 0);
        EXPECT_TRUE(WaitFor([&] { return held.load(); }, 120000)) << "the collecting never began";
        EXPECT_FALSE(Visible(current, IDC_MONITOR_START)) << "Stop is gone once the wait is over";
        DWORD_PTR ignored = 0;
        EXPECT_TRUE(::SendMessageTimeoutW(current, WM_COMMAND, MAKEWPARAM(IDC_MONITOR_START, BN_CLICKED), 0,
                                          SMTO_NORMAL, 10000, &ignored));
        const bool stopped = ::WaitForSingleObject(StopEventHandle.Get(), 0) == WAIT_OBJECT_0;
        EXPECT_FALSE(stopped) << "the late click set the stop event";
        ::SetEvent(release);
        if (stopped) {
            // the run ends cancelled and the page would wait on "Getting system changes..."
            EXPECT_TRUE(WaitFor([&] { return !page.IsRunning(); }, 180000));
            ::PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
            return;
        }
        EXPECT_TRUE(WaitFor([&] { return Text(current, IDC_MONITOR_TEXT) == kDoneText; }, 180000))
            << "the page stays on: " << Utf8(Text(current, IDC_MONITOR_STATUS));
        EXPECT_TRUE(WaitFor([&] { return WizardButtons(sheet) == PSWIZB_FINISH; }, kGuiTimeoutMs));
        ::PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
        ::PostMessageW(sheet, WM_NULL, 0, 0);
    });
    ::SetEvent(release);
    EXPECT_EQ(result, ID_WIZFINISH);
    EXPECT_EQ(page.LastResult(), 0u);
    ::CloseHandle(release);
}

// Changes that could not all be collected (here the registry difference runs out of memory after
// the installation) leave the project short: the done state says so instead of "successfully
// completed", with a warning icon and Finish.
TEST_F(MonitorPageTest, Bug_ARunWhoseChangesCouldNotAllBeCollectedDoesNotSayItSucceeded)
{
    ASSERT_TRUE(::SetEnvironmentVariableW(kSetupProgSwitchesVariable, L"/silent"));
    std::atomic<bool> failing{false};
    page.m_data.installationHook = [&] { failing = true; }; // the snapshot is whole, the difference not
    page.m_data.options.walkProbe = [&](const CString&) {
        if (failing)
            throw std::bad_alloc();
    };
    const INT_PTR result = Run([&](HWND sheet, HWND current) {
        ::PostMessageW(current, WM_COMMAND, MAKEWPARAM(IDC_MONITOR_START, BN_CLICKED), 0);
        EXPECT_TRUE(WaitFor([&] { return Text(current, IDC_MONITOR_TEXT) == kMonitorIncompleteText; }, 240000))
            << "the page shows: " << Utf8(Text(current, IDC_MONITOR_TEXT));
        EXPECT_TRUE(WaitFor([&] { return WizardButtons(sheet) == PSWIZB_FINISH; }, kGuiTimeoutMs));
        EXPECT_TRUE(ShowsIcon(current, IDI_WARNING));
        EXPECT_TRUE(WaitFor([&] { return !page.IsRunning(); }, kGuiTimeoutMs));
        ::PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
        ::PostMessageW(sheet, WM_NULL, 0, 0);
    });
    EXPECT_EQ(result, ID_WIZFINISH);
    EXPECT_EQ(page.LastResult(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
}

// A cancel that lands after the stop check that follows the snapshot, before the setup program
// starts: the sheet closes and the setup program never runs unrecorded.
TEST_F(MonitorPageTest, Bug_ACancelJustBeforeTheInstallationStartsNoSetupProgram)
{
    // Would the setup program start, it would stay: it shows nothing and never ends.
    ASSERT_TRUE(::SetEnvironmentVariableW(kSetupProgSwitchesVariable, L"/hang"));
    std::atomic<HWND> sheetWindow{nullptr};
    std::atomic<bool> landed{false};
    page.m_data.installationHook = [&] {
        ::PostMessageW(sheetWindow.load(), PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        landed = WaitFor([&] { return ::WaitForSingleObject(StopEventHandle.Get(), 0) == WAIT_OBJECT_0; }, 60000);
    };
    const INT_PTR result = Run([&](HWND sheet, HWND current) {
        sheetWindow = sheet;
        ::PostMessageW(current, WM_COMMAND, MAKEWPARAM(IDC_MONITOR_START, BN_CLICKED), 0);
    });
    EXPECT_TRUE(landed.load()) << "the cancel did not land before the installation";
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(page.IsRunning());
    EXPECT_EQ(page.LastResult(), static_cast<DWORD>(ERROR_CANCELLED));
    EXPECT_EQ(monitortest::EndProcessesIn(programFolder.Path()), 0) << "the setup program ran with nobody recording";
}

// ---- the page's waits for its worker ----

namespace {

// Holds the worker in the snapshot until `go`, then has it send to a window of the user-interface
// thread, as its output lines to the main window are sent. A thread that waits for the worker
// without answering sent messages leaves the send unanswered: it gives up after kSendLimitMs (the
// watchdog that keeps the test from hanging), and `answered` stays false.
class WorkerSender {
public:
    static constexpr UINT kSendLimitMs = 10000;

    explicit WorkerSender(CMonitorPP& page)
        : m_window(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr))
    {
        page.m_data.snapshotHook = [this] {
            held = true;
            if (!WaitFor([this] { return go.load(); }, 120000))
                return;
            DWORD_PTR ignored = 0;
            answered = ::SendMessageTimeoutW(m_window, WM_NULL, 0, 0, SMTO_NORMAL, kSendLimitMs, &ignored) != 0;
            sent = true;
        };
    }
    WorkerSender(const WorkerSender&) = delete;
    WorkerSender& operator=(const WorkerSender&) = delete;
    ~WorkerSender() { ::DestroyWindow(m_window); }

    std::atomic<bool> held{false};
    std::atomic<bool> go{false};
    std::atomic<bool> sent{false};
    std::atomic<bool> answered{false};

private:
    HWND m_window;   // owned; on the user-interface thread
};

// Notes when this thread takes a WM_QUIT from its queue (the page's cancel loop takes it and
// then waits for the worker), to let the worker send only once that wait has begun.
std::atomic<bool>* g_quitTaken = nullptr;

LRESULT CALLBACK NoteQuit(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == WM_QUIT && g_quitTaken)
        *g_quitTaken = true;
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

TEST_F(MonitorPageTest, Bug_AQuitDuringACancelStillAnswersTheWorkerAndIsHandedOn)
{
    WorkerSender sender(page);
    std::atomic<bool> quitTaken{false};
    g_quitTaken = &quitTaken;
    HHOOK hook = ::SetWindowsHookExW(WH_GETMESSAGE, NoteQuit, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(nullptr, hook);
    const DWORD uiThread = ::GetCurrentThreadId();
    const INT_PTR result = Run([&](HWND sheet, HWND current) {
        ::PostMessageW(current, WM_COMMAND, MAKEWPARAM(IDC_MONITOR_START, BN_CLICKED), 0);
        EXPECT_TRUE(WaitFor([&] { return sender.held.load(); }, 60000));
        // The cancel sets the stop event and then waits for the worker in its own loop; the quit
        // posted then is taken by that loop while the worker still runs.
        ::PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        EXPECT_TRUE(WaitFor([&] { return ::WaitForSingleObject(StopEventHandle.Get(), 0) == WAIT_OBJECT_0; },
                            kGuiTimeoutMs));
        ::PostThreadMessageW(uiThread, WM_QUIT, 5, 0);
        EXPECT_TRUE(WaitFor([&] { return quitTaken.load(); }, 60000)) << "the cancel's loop took the quit";
        sender.go = true;
    });
    ::UnhookWindowsHookEx(hook);
    g_quitTaken = nullptr;
    MSG quit{};
    const bool handedOn = ::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
    EXPECT_TRUE(sender.sent.load());
    EXPECT_TRUE(sender.answered.load()) << "the worker's send waited unanswered while the page waited for the worker";
    EXPECT_TRUE(handedOn) << "the quit reaches the loop outside";
    EXPECT_EQ(5u, quit.wParam);
    EXPECT_NE(result, ID_WIZFINISH);
    EXPECT_FALSE(page.IsRunning());
}

TEST(MonitorPageEnd, Bug_APageDestroyedWhileItsWorkerRunsAnswersItsSendsUntilItLeaves)
{
    // The sheet ends through a quit, not a cancel, so the worker still runs when the page goes:
    // its destructor stops the worker and waits for it.
    CTestApp app;
    ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
    monitortest::PrepareGlobals();
    ScratchFolder programFolder;
    ScratchFolder packageFolder;
    const CString setupCopy = programFolder / L"setupprog.exe";
    ASSERT_TRUE(::CopyFileW(monitortest::SetupProgramPath(), setupCopy, FALSE));
    CFeature project;
    auto page = std::make_unique<CMonitorPP>();
    page->m_data.project = &project;
    page->m_data.installerPath = setupCopy;
    page->m_data.packageFolder = packageFolder.Path();
    WorkerSender sender(*page);
    {
        CPropertySheet sheet{L"Monitor"};
        sheet.AddPage(page.get());
        sheet.SetWizardMode();
        const DWORD uiThread = ::GetCurrentThreadId();
        ModalDriver driver({nullptr, kPageTitle}, [&](HWND window) {
            HWND current = nullptr;
            EXPECT_TRUE(WaitFor([&] { return (current = CurrentPage(window)) != nullptr; }, kGuiTimeoutMs));
            ::PostMessageW(current, WM_COMMAND, MAKEWPARAM(IDC_MONITOR_START, BN_CLICKED), 0);
            EXPECT_TRUE(WaitFor([&] { return sender.held.load(); }, 60000));
            ::PostThreadMessageW(uiThread, WM_QUIT, 3, 0);
        }, 60000);
        sheet.DoModal();
        EXPECT_TRUE(driver.Wait(120000)) << "the sheet never showed";
        MSG quit{};
        EXPECT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    }
    ASSERT_TRUE(sender.held.load());
    ASSERT_TRUE(page->IsRunning()) << "the worker still runs when its page goes";
    // Nothing pumps between this and the destructor's wait.
    sender.go = true;
    page.reset();
    EXPECT_TRUE(sender.sent.load());
    EXPECT_TRUE(sender.answered.load()) << "the worker's send waited unanswered while the page's end waited for it";
    EXPECT_FALSE(IsMonitorRunning());
    monitortest::EndProcessesIn(programFolder.Path());
    ::ResetEvent(StopEventHandle.Get());
    AfxDeleteTempMaps();
}
