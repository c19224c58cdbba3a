/*
 * Exercises the output routing. A sink installed with SetOutputSink receives ClearOutput and the
 * append calls directly. Without one, the default sink sends WM_OUTPUT_CLEAR and WM_OUTPUT_APPEND
 * to the window given to SetOutputWindow. The second test sends from a worker thread while the
 * test thread pumps messages, the way the builder and the user interface run. It checks that the
 * window's return value reaches the caller and that each line is taken before the sender changes
 * its buffer.
 */
#include "engine/files/OutputSink.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Records each call in order. AppendLine returns 5, so the tests can see that the append functions
// return the sink's answer.
class RecordingSink : public IOutputSink {
public:
    void Clear() override { lines.push_back(L"<clear>"); }
    LRESULT AppendLine(const wchar_t* line) override
    {
        lines.push_back(line);
        return 5;
    }
    std::vector<std::wstring> lines;
};

TEST(OutputSink, AnInstalledSinkReceivesEverything)
{
    RecordingSink sink;
    IOutputSink* previous = SetOutputSink(&sink);
    ClearOutput();
    EXPECT_EQ(5, AppendOutputText(L"> Validating data.."));
    EXPECT_EQ(5, AppendOutputString(CString(L"> ok!")));
    // SetOutputSink returns the sink it replaces, so restoring the previous one must hand back
    // this sink. The append after it must not reach the record.
    EXPECT_EQ(&sink, SetOutputSink(previous));
    AppendOutputText(L"> after the sink was removed");
    EXPECT_EQ((std::vector<std::wstring>{L"<clear>", L"> Validating data..", L"> ok!"}), sink.lines);
}

// A window standing in for the main frame: it records the two output messages.
struct OutputWindow {
    // A function-local static, because the window procedure has no instance pointer through which
    // to reach a member.
    static std::vector<std::wstring>& Lines()
    {
        static std::vector<std::wstring> lines;
        return lines;
    }

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_OUTPUT_CLEAR) {
            Lines().push_back(L"<clear>");
            return 0;
        }
        // A line is recorded only when lParam is 0, and a null wParam is recorded as "<null>".
        // Returning 0x402 lets the sender check that the window's answer came back.
        if (message == WM_OUTPUT_APPEND) {
            if (lParam == 0)
                Lines().push_back(wParam ? reinterpret_cast<const wchar_t*>(wParam) : L"<null>");
            return 0x402;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    OutputWindow()
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = Proc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"TarnwickOutputSinkTest";
        RegisterClassW(&windowClass);
        // HWND_MESSAGE makes a message-only window. It is never shown, but it takes messages sent
        // to it on the thread that created it, here the test thread.
        handle = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 windowClass.hInstance, nullptr);
        // Cleared after creation because the static record outlives each test.
        Lines().clear();
    }
    ~OutputWindow() { DestroyWindow(handle); }

    HWND handle = nullptr;
};

TEST(OutputSink, TheDefaultSinkSendsTheTwoMessagesToTheOutputWindow)
{
    OutputWindow window;
    ASSERT_NE(nullptr, window.handle);
    SetOutputWindow(nullptr);
    // With no output window set, both append functions send nothing and return 0.
    EXPECT_EQ(0, AppendOutputText(L"> nowhere")) << "no window, no line";
    EXPECT_EQ(0, AppendOutputString(CString(L"> nowhere"))) << "no window, no line";

    SetOutputWindow(window.handle);
    // A worker reports as the builder does, while this thread pumps as the user interface does.
    bool done = false;
    std::thread worker([&done] {
        ClearOutput();
        std::wstring line = L"> Creating features..";
        const LRESULT answer = AppendOutputText(line.c_str());
        // The buffer is overwritten right after the call, yet the expected record holds the
        // original text. So the append must finish with the line before it returns.
        line.assign(line.size(), L'x'); // the window must have copied the line already
        AppendOutputText(answer == 0x402 ? L"> answer passed on" : L"> answer lost");
        CString text(L"> the string's answer");
        const LRESULT stringAnswer = AppendOutputString(text);
        text = L"xxx";
        AppendOutputText(stringAnswer == 0x402 ? L"> its answer passed on" : L"> its answer lost");
        AppendOutputText(nullptr); // passed on as it is; the window decides what it shows
        done = true;
        PostThreadMessageW(0, 0, 0, 0);
    });
    const DWORD start = GetTickCount();
    // Messages sent from another thread are delivered while this thread calls PeekMessageW.
    // MsgWaitForMultipleObjects with no handles sleeps up to 20 ms or until input arrives. The 10
    // s bound ends the wait if the worker hangs.
    while (!done && GetTickCount() - start < 10000) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    worker.join();
    SetOutputWindow(nullptr);
    EXPECT_TRUE(done) << "the worker did not finish within 10 s";
    EXPECT_EQ((std::vector<std::wstring>{L"<clear>", L"> Creating features..", L"> answer passed on",
                                         L"> the string's answer", L"> its answer passed on", L"<null>"}),
              OutputWindow::Lines());
}

} // namespace
