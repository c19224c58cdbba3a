// The sample single-document program run as its own process and driven with real input: its menu
// and accelerators, its title after start-up, and its exit code.

#include "sdisample/SdiSampleResource.h"

#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::PressKeys;
using testsupport::WindowText;
using testsupport::WaitFor;

// The sample program is looked for in the folder of the running test module, so both have to be
// built into the same output folder.
CString SamplePath()
{
    return testsupport::ModuleFolder() + L"\\framework_sdi_sample.exe";
}

// The search's input is the process to match. Its output is the window found, which stays null
// when no window of that process qualifies.
struct FindContext {
    DWORD processId;
    HWND found;
};

// Stops the enumeration by returning FALSE at the first visible top-level window of the process
// that has a menu. Windows of the process that are hidden or have no menu are passed over.
BOOL CALLBACK FindTopLevel(HWND window, LPARAM parameter)
{
    auto* context = reinterpret_cast<FindContext*>(parameter);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    if (pid == context->processId && ::IsWindowVisible(window) && ::GetMenu(window)) {
        context->found = window;
        return FALSE;
    }
    return TRUE;
}

class SampleProcess {
public:
    explicit SampleProcess(const wchar_t* arguments)
    {
        // The path is quoted so a folder with spaces stays one argument. The arguments follow
        // after one space even when they are empty.
        std::wstring commandLine = L"\"" + std::wstring(SamplePath()) + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        // (a start Wine lost before the program ran is made again there)
        started = testsupport::CreateProcessForTest(nullptr, commandLine.data(), FALSE, 0, nullptr, &startup, &info) !=
                  FALSE;
        // The error is read right after the failed start, before any other call can replace the
        // thread's last error.
        if (!started)
            error = ::GetLastError();
    }
    // A process still running when the test ends, for example after a failed assertion, is
    // terminated with code 1 so it cannot outlive the test. Handles are closed only when the start
    // succeeded.
    ~SampleProcess()
    {
        if (started) {
            if (::WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT)
                ::TerminateProcess(info.hProcess, 1);
            ::CloseHandle(info.hThread);
            ::CloseHandle(info.hProcess);
        }
    }
    // Polls the process's top-level windows. The wait also ends when the process has already
    // exited, so a program that ended early gives null at once instead of waiting out the limit.
    HWND MainWindow()
    {
        FindContext context{info.dwProcessId, nullptr};
        WaitFor([&] {
            ::EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&context));
            return context.found != nullptr || ::WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0;
        });
        return context.found;
    }
    // The exit code once the process ended; false after the time-out.
    bool ExitCode(DWORD& code, DWORD timeoutMs = 60000)
    {
        // The wait takes at most the given limit. Only a process that has ended counts, and only
        // then is its exit code read.
        if (::WaitForSingleObject(info.hProcess, timeoutMs) != WAIT_OBJECT_0)
            return false;
        return ::GetExitCodeProcess(info.hProcess, &code) != FALSE;
    }

    bool started = false;
    DWORD error = 0; // of a start that failed
    PROCESS_INFORMATION info{};
};

TEST(SdiSampleTest, MenuAndAcceleratorsAnswerInputTitleStaysAndCloseEndsWithTheFullCode)
{
    SampleProcess sample(L"");
    ASSERT_TRUE(sample.started) << "CreateProcess failed with " << sample.error;
    HWND frame = sample.MainWindow();
    ASSERT_NE(frame, nullptr);
    HWND status = ::GetDlgItem(frame, 0xE801);
    ASSERT_NE(status, nullptr);
    // Input is sent only after this text shows, so no keystroke reaches the program before its
    // start-up is done.
    ASSERT_TRUE(WaitFor([&] { return WindowText(status) == L"Ready"; }, 20000)) << "the idle text never showed";

    // Each handled command raises the program's count, and the same child window then reads "Count
    // n". For example, after the second Ctrl+K it must read "Count 2".
    auto countIs = [&](int n) {
        const std::wstring expected = L"Count " + std::to_wstring(n);
        return WaitFor([&] { return WindowText(status) == expected; }, 20000);
    };
    // Bringing the window forward can be refused, so it is retried until it holds. The keystrokes
    // go to the foreground window.
    auto foreground = [&] {
        return WaitFor(
            [&] {
                ::SetForegroundWindow(frame);
                return ::GetForegroundWindow() == frame;
            },
            20000);
    };
    // The accelerator, twice.
    ASSERT_TRUE(foreground());
    PressKeys({VK_CONTROL, 'K'});
    ASSERT_TRUE(countIs(1));
    PressKeys({VK_CONTROL, 'K'});
    ASSERT_TRUE(countIs(2));
    // The menu, opened and chosen from the keyboard.
    ASSERT_TRUE(foreground());
    // Alt+F opens the menu and C then chooses from it, which makes the third command.
    PressKeys({VK_MENU, 'F'});
    PressKeys({'C'});
    ASSERT_TRUE(countIs(3));
    // After all that idle time the program's own title is still there.
    EXPECT_EQ(WindowText(frame), L"Sample Product 4.5.6");

    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    DWORD code = 0;
    ASSERT_TRUE(sample.ExitCode(code));
    // The exit code is the base plus the number of commands handled: two accelerators and one menu
    // choice give SAMPLE_EXIT_BASE + 3.
    EXPECT_EQ(code, static_cast<DWORD>(SAMPLE_EXIT_BASE + 3));
}

TEST(SdiSampleTest, ShellSwitchesThatNothingServesEndTheStartWithoutAWindow)
{
    // Each command line starts its own process. That process must end by itself, with no window,
    // and with the code for a start that did not go on.
    const wchar_t* switches[] = {L"/p sample.txt", L"/pt sample.txt printer driver port", L"/dde", L"/Automation",
                                 L"/Embedding", L"/Unregserver"};
    for (const wchar_t* arguments : switches) {
        SampleProcess sample(arguments);
        ASSERT_TRUE(sample.started) << "CreateProcess failed with " << sample.error;
        DWORD code = 0;
        // The switch is named in the failure message so a failing entry can be told apart from the
        // others.
        ASSERT_TRUE(sample.ExitCode(code)) << testsupport::Utf8(arguments);
        EXPECT_EQ(code, static_cast<DWORD>(SAMPLE_EXIT_NO_START)) << testsupport::Utf8(arguments);
    }
}

} // namespace
