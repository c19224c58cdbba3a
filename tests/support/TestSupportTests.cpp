#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(TestSupport, ChildExitCodeAndTimeOut)
{
    const testsupport::ChildResult done = testsupport::RunChild(L"cmd.exe /c exit 7", 30000);
    ASSERT_TRUE(done.started) << "error " << done.error;
    EXPECT_FALSE(done.timedOut);
    EXPECT_EQ(7u, done.exitCode);

    const testsupport::ChildResult slow = testsupport::RunChild(L"ping.exe -n 30 127.0.0.1", 200);
    ASSERT_TRUE(slow.started) << "error " << slow.error;
    EXPECT_TRUE(slow.timedOut);

    const testsupport::ChildResult missing = testsupport::RunChild(L"no-such-program.exe", 1000);
    EXPECT_FALSE(missing.started);
    EXPECT_NE(0u, missing.error);
}

TEST(TestSupport, ScratchFolderIsRemovedWithItsContents)
{
    CString path;
    {
        testsupport::ScratchFolder folder;
        path = folder.Path();
        ASSERT_FALSE(path.IsEmpty());
        ASSERT_TRUE(CreateDirectoryW(folder / L"sub", nullptr));
        ASSERT_TRUE(testsupport::WriteAllBytes(folder / L"sub\\file.bin", {1, 2, 3}));
    }
    EXPECT_FALSE(testsupport::FileExists(path));
}

// Texts beyond ASCII keep every character: a helper that turned them into '?' would let two
// different names compare equal.
TEST(TestSupport, Utf8KeepsEveryCharacter)
{
    struct Case { const char* title; std::wstring text; std::string expected; };
    const Case cases[] = {
        {"empty", L"", ""},
        {"ASCII", L"setup.exe", "setup.exe"},
        {"two-byte forms", L"\u00dcn\u00efc\u00f6de", "\xC3\x9Cn\xC3\xAF" "c\xC3\xB6" "de"},
        {"three-byte forms", L"\u65e5\u672c \u263A", "\xE6\x97\xA5\xE6\x9C\xAC \xE2\x98\xBA"},
        {"surrogate pair", L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {"embedded NUL", std::wstring(L"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, testsupport::Utf8(c.text)) << c.title;
    }
    const CString stored(L"caf\u00e9", 4);
    EXPECT_EQ("caf\xC3\xA9", testsupport::Utf8(stored.View())) << "a CString through its View()";
}

} // namespace

namespace {

bool g_readFreedOnNextSize = false;

// Reads through a pointer taken from a freed block at its next WM_SIZE: under the heap check the
// block holds 0xfeeefeee, and the read faults.
LRESULT CALLBACK ReadsFreedOnSize(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE && g_readFreedOnNextSize) {
        g_readFreedOnNextSize = false;
        struct Holder {
            int* value;
        };
        auto* holder = new Holder{new int(5)};
        delete holder->value;
        Holder* volatile stale = holder;
        delete holder;
        return *stale->value;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

// Run only by the test below, in a program of its own: SetWindowPos calls the window procedure
// back with WM_SIZE, and the system passes over the fault raised there.
TEST(HeapCheckProbe, DISABLED_AFreedBlockReadInAWindowProcedureCalledBack)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = ReadsFreedOnSize;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TarnwickReadsFreedOnSize";
    ::RegisterClassW(&windowClass);
    HWND window = ::CreateWindowExW(0, windowClass.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr,
                                    nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(nullptr, window);
    g_readFreedOnNextSize = true;
    ::SetWindowPos(window, nullptr, 0, 0, 300, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    ::DestroyWindow(window);
    EXPECT_FALSE(g_readFreedOnNextSize) << "the window procedure never had its WM_SIZE";
}

TEST(HeapCheckTest, AFreedBlockReadThatTheSystemPassedOverFailsItsTest)
{
    if (const char* check = std::getenv("TARNWICK_HEAP_CHECK"); check && std::string(check) == "0")
        GTEST_SKIP() << "freed blocks are filled only under the heap check";
    wchar_t self[MAX_PATH] = {};
    ASSERT_NE(0u, ::GetModuleFileNameW(nullptr, self, MAX_PATH));
    const std::wstring line = L"\"" + std::wstring(self) +
                              L"\" --gtest_also_run_disabled_tests "
                              L"--gtest_filter=HeapCheckProbe.DISABLED_AFreedBlockReadInAWindowProcedureCalledBack";
    // (the probe's passed-over fault is its own: Wine's line about it stays out of this run's log,
    // where scripts/lib/wine-exec would count it against this program)
    wchar_t channels[512] = {};
    const DWORD kept = ::GetEnvironmentVariableW(L"WINEDEBUG", channels, 512);
    const bool keptWhole = kept > 0 && kept < 512;
    ::SetEnvironmentVariableW(L"WINEDEBUG", (std::wstring(keptWhole ? channels : L"") + L",-seh").c_str());
    const testsupport::ChildResult probe = testsupport::RunChild(line.c_str(), 120000);
    ::SetEnvironmentVariableW(L"WINEDEBUG", keptWhole ? channels : nullptr);
    ASSERT_TRUE(probe.started) << "error " << probe.error;
    ASSERT_FALSE(probe.timedOut);
    EXPECT_EQ(1u, probe.exitCode) << "the probe whose window procedure read a freed block passed";
}
