/*
 * Test helpers that run the setup program inside the script job and read back its key=value result
 * file, keep test processes off the desktop at the same time through a named mutex, and find click
 * points inside list box, list view and tree items of the program's windows. SetupProgramRun
 * starts the program with a /result switch into its scratch folder, then takes the job and opens
 * the job's first process so it can wait on it. Callers wait for the main window and drive the
 * wizard. CloseAndRead then posts WM_CLOSE, waits for the exit and parses the file. The destructor
 * terminates the job and closes the script job. List view and tree queries pass their structures
 * through a CRemoteBlock opened on the control, so the control's own process can read and fill
 * them.
 */
#include "tests/engine/replay/SetupProgramRun.h"

#include "engine/replay/JobProcess.h"
#include "engine/replay/RemoteWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace replaytest {

CString SetupProgramPath()
{
    return testsupport::ModuleFolder() + L"\\setupprog.exe";
}

DesktopLock::DesktopLock() : m_mutex(CreateMutexW(nullptr, FALSE, L"TarnwickReplayTestsDesktop"))
{
    if (!m_mutex) {
        ADD_FAILURE() << "the desktop lock could not be created: error " << GetLastError();
        return;
    }
    // An abandoned lock (a test process that crashed holding it) is ours all the same.
    const DWORD wait = WaitForSingleObject(m_mutex.Get(), kLimitMs);
    // A time-out or failed wait leaves m_held false, so the destructor never releases a mutex this
    // thread does not own.
    m_held = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    if (!m_held)
        ADD_FAILURE() << "the desktop stayed held by other tests for " << kLimitMs / 1000 << " s";
}

DesktopLock::~DesktopLock()
{
    if (m_held)
        ReleaseMutex(m_mutex.Get());
}

SetupProgramRun::SetupProgramRun(const wchar_t* switches) : m_resultFile(m_scratch / L"result.txt")
{
    CString arguments;
    // With switches L"/quiet" this gives /result:"<scratch>\result.txt" /quiet; the quotes keep a
    // scratch path with spaces as one argument.
    arguments.Format(L"/result:\"%s\" %s", static_cast<const wchar_t*>(m_resultFile), switches);
    m_startError = StartSetupProgram(SetupProgramPath(), arguments);
    // At most three starts in all: the first, plus up to two retries while RetryLostStart reports
    // a lost start.
    for (int again = 0; again < 2 && testsupport::RetryLostStart(m_startError, SetupProgramPath()); ++again)
        m_startError = StartSetupProgram(SetupProgramPath(), arguments);
    EXPECT_EQ(0u, m_startError) << "the setup program did not start";
    // When there is no job or it lists no process, m_process stays empty: WaitForMainWindow then
    // returns null, WaitForExit false and ExitCode 0.
    m_job = DuplicateScriptJob();
    std::vector<DWORD> ids;
    if (m_job && QueryJobProcessIds(m_job.Get(), ids) == 0 && !ids.empty())
        m_process.Reset(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, ids.front()));
}

SetupProgramRun::~SetupProgramRun()
{
    if (m_job) {
        // Terminating first means the following wait is for a process that is already being ended,
        // bounded by kWaitLimitMs.
        TerminateJobObject(m_job.Get(), 1);
        if (m_process)
            WaitForSingleObject(m_process.Get(), kWaitLimitMs);
    }
    CloseScriptJob();
}

namespace {

struct WindowSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindVisibleWindow(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    // Only visible, unowned windows of the process count; returning FALSE stops EnumWindows at the
    // first match.
    if (processId == search->processId && IsWindowVisible(window) && !GetWindow(window, GW_OWNER)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

HWND SetupProgramRun::WaitForMainWindow(DWORD timeoutMs)
{
    if (!m_process)
        return nullptr;
    WindowSearch search = {GetProcessId(m_process.Get()), nullptr};
    // A process that has ended shows no window: no use waiting out the limit for it.
    WaitFor([&] {
        EnumWindows(FindVisibleWindow, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr || WaitForSingleObject(m_process.Get(), 0) == WAIT_OBJECT_0;
    }, timeoutMs);
    return search.found;
}

bool SetupProgramRun::WaitForExit(DWORD timeoutMs)
{
    return m_process && WaitForSingleObject(m_process.Get(), timeoutMs) == WAIT_OBJECT_0;
}

Result SetupProgramRun::CloseAndRead()
{
    // With no window (the process ended or never showed one), the exit wait below still decides
    // the expectation.
    if (HWND window = WaitForMainWindow())
        PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitForExit()) << "the setup program did not end after WM_CLOSE";
    return ReadResult();
}

Result SetupProgramRun::ReadResult() const
{
    return ReadResultFile(m_resultFile);
}

CMsgAction ScriptStep(int kind, int controlType, const wchar_t* processName, const wchar_t* path,
                      const wchar_t* text, POINT point)
{
    CMsgAction step;
    step.m_kind = kind;
    step.m_delay = 0;
    step.m_controlType = controlType;
    step.m_processName = processName;
    step.m_windowPath = path;
    step.m_controlText = text;
    step.m_point = point;
    return step;
}

Result ReadResultFile(const CString& path)
{
    Result result;
    std::vector<uint8_t> bytes;
    if (!testsupport::ReadAllBytes(path, bytes))
        return result;
    std::string text(bytes.begin(), bytes.end());
    size_t start = 0;
    while (start < text.size()) {
        // Lines end at CRLF, and the last one may end at the end of the text; start = end + 2 then
        // passes the size and ends the loop. For "a=1\r\nb=x=y" this gives {a: "1", b: "x=y"}.
        // Lines without '=' are skipped, and a repeated key keeps its last value.
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            result[line.substr(0, equals)] = line.substr(equals + 1);
        start = end + 2;
    }
    return result;
}

DWORD SetupProgramRun::ExitCode() const
{
    DWORD code = 0;
    // While the process still runs, GetExitCodeProcess reports STILL_ACTIVE (259).
    if (m_process)
        GetExitCodeProcess(m_process.Get(), &code);
    return code;
}

namespace {

// TVITEMW sits at offset 0 of the block and the item text at this offset, so the two never
// overlap.
constexpr size_t kTextOffset = 1024;

CString TreeItemText(HWND tree, CRemoteBlock& block, HTREEITEM item)
{
    TVITEMW data = {};
    data.mask = TVIF_HANDLE | TVIF_TEXT;
    data.hItem = item;
    data.pszText = reinterpret_cast<wchar_t*>(block.At(kTextOffset));
    // The local buffer holds 201 zeroed characters, so 200 read characters always stay terminated.
    data.cchTextMax = 200;
    block.Write(0, &data, sizeof(data));
    SendMessageW(tree, TVM_GETITEMW, 0, block.At(0));
    wchar_t text[201] = {};
    block.Read(kTextOffset, text, 200 * sizeof(wchar_t));
    return CString(text);
}

HTREEITEM FindTreeItemFrom(HWND tree, CRemoteBlock& block, HTREEITEM item, const wchar_t* text)
{
    // Depth-first and pre-order: an item is compared before its children and before its later
    // siblings, and the first match found wins.
    for (; item; item = TreeView_GetNextSibling(tree, item)) {
        if (TreeItemText(tree, block, item) == text)
            return item;
        if (HTREEITEM found = FindTreeItemFrom(tree, block, TreeView_GetChild(tree, item), text))
            return found;
    }
    return nullptr;
}

// The item's label rectangle (TVM_GETITEMRECT with the label only), in the tree's client area.
bool TreeLabelRect(HWND tree, const wchar_t* text, RECT& rect)
{
    CRemoteBlock block;
    if (block.Open(tree) != 0)
        return false;
    HTREEITEM item = FindTreeItemFrom(tree, block, TreeView_GetRoot(tree), text);
    if (!item)
        return false;
    // TVM_GETITEMRECT takes the item handle in the RECT buffer on input and overwrites it with the
    // rectangle; wParam TRUE asks for the label alone.
    block.Write(0, &item, sizeof(item));
    if (!SendMessageW(tree, TVM_GETITEMRECT, TRUE, block.At(0)))
        return false;
    return block.Read(0, &rect, sizeof(rect));
}

} // namespace

bool PretendOthersAre32Bit(HANDLE process)
{
    return GetProcessId(process) != GetCurrentProcessId();
}

POINT ListBoxItemPoint(HWND listBox, int index)
{
    RECT rect = {};
    // Sent with a local RECT directly. For an item rectangle {0, 16, 100, 32} the result is {50,
    // 24}.
    if (SendMessageW(listBox, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect)) == LB_ERR)
        return {-1, -1};
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

POINT ListViewItemPoint(HWND listView, int index)
{
    CRemoteBlock block;
    RECT rect = {};
    // LVM_GETITEMRECT reads the kind of rectangle from left on input.
    rect.left = LVIR_LABEL;
    if (block.Open(listView) != 0 || !block.Write(0, &rect, sizeof(rect)) ||
        !SendMessageW(listView, LVM_GETITEMRECT, static_cast<WPARAM>(index), block.At(0)) ||
        !block.Read(0, &rect, sizeof(rect)))
        return {-1, -1};
    // 10 pixels into the label, so the point is on the text even when the label is narrow.
    return {rect.left + 10, (rect.top + rect.bottom) / 2};
}

HTREEITEM FindTreeItem(HWND tree, const wchar_t* text)
{
    CRemoteBlock block;
    if (block.Open(tree) != 0)
        return nullptr;
    return FindTreeItemFrom(tree, block, TreeView_GetRoot(tree), text);
}

POINT TreeStateIconPoint(HWND tree, const wchar_t* text)
{
    RECT label = {};
    if (!TreeLabelRect(tree, text, label))
        return {-1, -1};
    // The check box image (16 pixels wide) sits just left of the label.
    return {label.left - 9, (label.top + label.bottom) / 2};
}

POINT TreeLabelPoint(HWND tree, const wchar_t* text)
{
    RECT label = {};
    if (!TreeLabelRect(tree, text, label))
        return {-1, -1};
    return {(label.left + label.right) / 2, (label.top + label.bottom) / 2};
}

HWND CreateOwnClassWindow(const wchar_t* className, WNDPROC procedure)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    // Registration that fails because the class already exists still goes on, so repeated calls
    // with the same name reuse the class. The class keeps the procedure it was first registered
    // with.
    if (!RegisterClassW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return nullptr;
    // Without WS_VISIBLE the popup is created hidden.
    return CreateWindowExW(0, className, L"", WS_POPUP, 0, 0, 40, 20, nullptr, nullptr, windowClass.hInstance,
                           nullptr);
}

} // namespace replaytest
