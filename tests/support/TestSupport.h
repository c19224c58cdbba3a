#pragma once
// Helpers for the test programs. They run under Wine in a prefix of their own, so scratch folders
// live under the prefix's temporary folder and vanish with it even when a test crashes.

#include "framework/Handle.h"
#include "framework/Rect.h"
#include "framework/String.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// A new empty folder under %TEMP%, removed with everything in it when the object dies.
class ScratchFolder {
public:
    ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();

    const CString& Path() const { return m_path; }
    CString operator/(const wchar_t* name) const { return m_path + L"\\" + name; }

private:
    CString m_path;
};

// Folder of the running test program (no trailing backslash).
CString ModuleFolder();

// Path of a file copied from tests/fixtures into the build's fixtures folder.
CString FixturePath(const wchar_t* relativePath);

// Whole-file helpers; ReadAllBytes returns false when the file cannot be read.
bool ReadAllBytes(const wchar_t* path, std::vector<uint8_t>& bytes);
bool WriteAllBytes(const wchar_t* path, const std::vector<uint8_t>& bytes);

bool FileExists(const wchar_t* path);

// Removes a folder tree; true when it is gone afterwards.
bool RemoveTree(const wchar_t* path);

struct ChildResult {
    bool started = false;      // false: CreateProcess failed, see error
    bool timedOut = false;     // the child was killed after the time-out
    DWORD exitCode = 0;
    DWORD error = 0;
};

// CreateProcessW for what a test starts. Under the full parallel test load Wine now and then loses
// a new process while it is set up, before the program ran (its Unix process ends before its
// first thread starts): CreateProcessW then fails with ERROR_INTERNAL_ERROR, as it does for a
// process killed at that moment. Such a start is made again (twice at most) and reported on
// stderr, as scripts/lib/wine-exec does for the programs it starts; every other failure is the
// caller's, at once.
BOOL CreateProcessForTest(const wchar_t* application, wchar_t* commandLine, BOOL inheritHandles, DWORD flags,
                          const wchar_t* workingFolder, STARTUPINFOW* startup, PROCESS_INFORMATION* process);

// True when a start that failed with that error is to be made again: the lost start above, for
// the starts that go through a function of the program's own. Reports the retry on stderr.
bool RetryLostStart(DWORD error, const wchar_t* what);

// Runs a command line and waits for it, killing it after timeoutMs.
ChildResult RunChild(const wchar_t* commandLine, DWORD timeoutMs, const wchar_t* workingFolder = nullptr);

// The text as UTF-8, for comparing with narrow literals and for failure messages; every unit
// counts, embedded NULs included. Pass a CString through its View().
std::string Utf8(std::wstring_view text);

// Hex dump of bytes for assertion messages.
std::string Hex(const std::vector<uint8_t>& bytes, size_t maxBytes = 64);

// True in a test program that a classic-look run started (tarnwick_add_classic_look_test): visual
// styles were switched off in the prefix before the process started. A process started with them
// on keeps them, so cases drawn in the classic look skip unless this holds.
bool ClassicLookRequested();

// Success when this process draws with the prefix's visual style; otherwise a failure that says
// so and what the prefix holds (ThemeActive "0", or no value at all), for the cases that need the
// style: ASSERT_TRUE(testsupport::VisualStyleOn()). Every prefix the tests make has the style on,
// so its absence is a fault of the run (a classic-look run that did not put it back), never a
// reason to skip.
::testing::AssertionResult VisualStyleOn();

// Waits until condition() holds, checking every 50 ms, up to timeoutMs; true when it did. The
// default limit is wide on purpose: CI runs the suite in parallel on a loaded machine, and a wait
// on a condition costs nothing when the condition comes quickly.
template <class Condition>
bool WaitFor(Condition condition, DWORD timeoutMs = 60000)
{
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        if (condition())
            return true;
        if (GetTickCount64() > end)
            return false;
        Sleep(50);
    }
}

} // namespace testsupport

// How GoogleTest shows a CString in a failure message (found by argument-dependent lookup, so in
// the global namespace like CString): quoted, as UTF-8. Defined once here for every test source.
inline void PrintTo(const CString& text, std::ostream* os)
{
    *os << '"' << testsupport::Utf8(text.View()) << '"';
}

// A CRect as (left, top, right, bottom), the same way.
inline void PrintTo(const CRect& rect, std::ostream* os)
{
    *os << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << ")";
}
