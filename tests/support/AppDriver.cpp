/*
 * Drives another program's windows from a test. AppDriver keeps the handle of the process it
 * started, and finds top-level windows by enumerating those of that process id. Every wait polls a
 * condition every 20 ms while pumping this thread's messages. A control of the other process is
 * read through a RemoteBlock allocated in that process: the item structure is written there with
 * its text buffer right after it, the control's get message is sent with that remote address, and
 * the answer is read back. Row clicks on trees and lists use real input and share the last click's
 * place and time, so two clicks on the same spot are spaced beyond the double-click time.
 */
#include "tests/support/AppDriver.h"

#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <prsht.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>

namespace testsupport {

namespace {

// Returns the id of the process that owns window; it stays 0 if the call fails.
DWORD WindowProcessId(HWND window)
{
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    return process;
}

// Visibility is checked first, then each set field of the query. Class names compare without case,
// titles compare exactly through WindowText, and a controlId of -1 skips the id test.
bool Matches(HWND window, const AppWindowQuery& query)
{
    if (!::IsWindowVisible(window))
        return false;
    if (query.className) {
        wchar_t className[256] = {};
        ::GetClassNameW(window, className, 256);
        if (_wcsicmp(className, query.className) != 0)
            return false;
    }
    if (query.title && WindowText(window) != query.title)
        return false;
    if (query.controlId != -1 && ::GetDlgCtrlID(window) != query.controlId)
        return false;
    return true;
}

// Polls condition until it holds or timeoutMs has passed, and returns whether it held. On a
// time-out the condition is asked once more, so a condition that turned true during the last sleep
// still counts.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    while (!condition()) {
        if (::GetTickCount64() > end)
            return condition();
        PumpPending();      // this thread's own windows may be what is searched
        ::Sleep(20);
    }
    return true;
}

// Memory in another process for one exchange with its control, freed at the end.
class RemoteBlock {
public:
    // Opens the window's process with the rights to allocate, read and write, then commits bytes
    // there. When either step fails, m_address stays null and IsValid is false.
    RemoteBlock(HWND window, size_t bytes) : m_bytes(bytes)
    {
        m_process.Reset(::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                                      WindowProcessId(window)));
        if (m_process.Get())
            m_address = ::VirtualAllocEx(m_process.Get(), nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
    RemoteBlock(const RemoteBlock&) = delete;
    RemoteBlock& operator=(const RemoteBlock&) = delete;
    // Releases the whole region, only when it was allocated.
    ~RemoteBlock()
    {
        if (m_address)
            ::VirtualFreeEx(m_process.Get(), m_address, 0, MEM_RELEASE);
    }

    bool IsValid() const { return m_address != nullptr; }
    // An address in the other process. Here it only serves as a pointer value sent to that
    // process's control, or as the base for Read and Write offsets; it is never dereferenced in
    // this process.
    BYTE* Address() const { return static_cast<BYTE*>(m_address); }
    // offset counts bytes from the block's start. The caller keeps offset plus bytes within the
    // size it asked for.
    bool Write(size_t offset, const void* data, size_t bytes) const
    {
        return ::WriteProcessMemory(m_process.Get(), Address() + offset, data, bytes, nullptr) != FALSE;
    }
    bool Read(size_t offset, void* data, size_t bytes) const
    {
        return ::ReadProcessMemory(m_process.Get(), Address() + offset, data, bytes, nullptr) != FALSE;
    }

private:
    UniqueKernelHandle m_process;
    void* m_address = nullptr;   // in the other process
    size_t m_bytes;
};

// Text capacity, in UTF-16 units, of every remote buffer. Each block holds one unit more, so a
// terminator always fits.
constexpr int kTextUnits = 1024;

// Places a TVITEMW at offset 0 and its text buffer right after it, both in the tree's process. The
// buffer starts as an empty string, so a control that writes nothing yields an empty label. Any
// failed write or message gives an empty result.
std::wstring TreeItemText(HWND tree, const RemoteBlock& block, HTREEITEM item)
{
    TVITEMW query{};
    query.mask = TVIF_TEXT | TVIF_HANDLE;
    query.hItem = item;
    query.pszText = reinterpret_cast<wchar_t*>(block.Address() + sizeof(TVITEMW));
    query.cchTextMax = kTextUnits;
    const wchar_t empty = 0;
    if (!block.Write(0, &query, sizeof(query)) || !block.Write(sizeof(TVITEMW), &empty, sizeof(empty)))
        return {};
    if (!::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(block.Address())))
        return {};
    // the control may answer with a pointer of its own instead of filling the buffer
    TVITEMW answer{};
    block.Read(0, &answer, sizeof(answer));
    // One unit more than is ever read stays 0, so text.data() is terminated even when the label
    // fills all 1024 units.
    std::vector<wchar_t> text(kTextUnits + 1, 0);
    // When the control answered with a pointer of its own, that pointer is not followed, and the
    // label reads as empty.
    if (answer.pszText == query.pszText)
        block.Read(sizeof(TVITEMW), text.data(), kTextUnits * sizeof(wchar_t));
    return text.data();
}

// Pre-order walk over item and its later siblings. Each label is indented by two spaces per depth,
// then the item's children are walked one level deeper before the next sibling. A null item ends
// the level.
void WalkTree(HWND tree, const RemoteBlock& block, HTREEITEM item, int depth, std::vector<std::wstring>& out)
{
    for (; item; item = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT,
                                                                     reinterpret_cast<LPARAM>(item)))) {
        out.push_back(std::wstring(static_cast<size_t>(depth) * 2, L' ') + TreeItemText(tree, block, item));
        WalkTree(tree,
                 block,
                 reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD,
                                                            reinterpret_cast<LPARAM>(item))),
                 depth + 1, out);
    }
}

} // namespace

// ---- the program's process ------------------------------------------------------------------

AppDriver::~AppDriver()
{
    // Closing lets the program shut down through its own WM_CLOSE handling. Termination follows
    // only when Close reports it still running after 20 seconds.
    if (IsRunning() && !Close(20000))
        Kill();
}

CString AppDriver::ProgramPath()
{
    return ModuleFolder() + L"\\tarnwick.exe";
}

CString AppDriver::DataFolder()
{
    wchar_t documents[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, documents);
    return CString(documents) + L"\\Tarnwick";
}

bool AppDriver::ResetDataFolder()
{
    const CString folder = DataFolder();
    // A folder that cannot be removed fails the reset before anything is created; a missing folder
    // goes straight to creation.
    if (FileExists(folder) && !RemoveTree(folder))
        return false;
    // The registry key is reset only after the folder has been created again. If CreateDirectoryW
    // fails, the key is left as it is.
    return ::CreateDirectoryW(folder, nullptr) != FALSE && ResetProgramKey();
}

CString AppDriver::ProgramKey()
{
    return L"Software\\Morvalund\\tarnwick";
}

bool AppDriver::ResetProgramKey()
{
    const LSTATUS status = ::RegDeleteTreeW(HKEY_CURRENT_USER, ProgramKey());
    // A key that is not there counts as reset, so two calls in a row both succeed.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool AppDriver::Start(const wchar_t* arguments)
{
    return StartProgram(ProgramPath(), arguments);
}

bool AppDriver::StartProgram(const CString& path, const wchar_t* arguments)
{
    // The path is quoted so that a folder with spaces stays one argument. Arguments follow after
    // one space; null or an empty string adds nothing.
    CString commandLine = L"\"" + path + L"\"";
    if (arguments && *arguments)
        commandLine += CString(L" ") + arguments;
    // The command line is passed as a writable copy, terminator included (GetLength() + 1 units).
    std::vector<wchar_t> buffer(commandLine.GetString(), commandLine.GetString() + commandLine.GetLength() + 1);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    const CString folder = ModuleFolder();
    if (!CreateProcessForTest(nullptr, buffer.data(), FALSE, 0, folder, &startup, &info))
        return false;
    ::CloseHandle(info.hThread);
    m_process.Reset(info.hProcess);
    m_processId = info.dwProcessId;
    // Only the process handle is kept; the thread handle is closed at once. The main window is
    // forgotten, so one from an earlier run is not reused.
    m_mainWindow = nullptr;
    return true;
}

// Takes the first unowned visible top-level window of the process, matching className when one is
// given, and stores it as the main window. If the process exits first, m_mainWindow keeps its
// previous value, which is null after a start.
HWND AppDriver::WaitForMainWindow(const wchar_t* className, DWORD timeoutMs)
{
    WaitUntil(
        [&] {
            for (HWND window : TopLevelWindows()) {
                if (::GetWindow(window, GW_OWNER))
                    continue;   // message boxes and dialogs are owned
                if (!className || Matches(window, {className, nullptr, -1})) {
                    m_mainWindow = window;
                    return true;
                }
            }
            // An ended process cannot show a window, so the wait stops instead of running out its
            // time.
            return !IsRunning();
        },
        timeoutMs);
    return m_mainWindow;
}

// Every standard dialog (class #32770) of the process is cancelled by a posted IDCANCEL on each
// poll, until a top-level window whose text starts with kProduct appears. That window's class then
// picks the main window through WaitForMainWindow. The two waits each have timeoutMs, so the whole
// call may take twice that.
HWND AppDriver::MainWindowPastTheWizard(DWORD timeoutMs)
{
    static constexpr wchar_t kProduct[] = L"Tarnwick Professional";
    std::wstring mainClass;
    WaitUntil(
        [&] {
            for (HWND window : TopLevelWindows()) {
                wchar_t name[256] = {};
                ::GetClassNameW(window, name, 256);
                // The prefix length is the array size minus its terminator, so a title that begins
                // with kProduct and goes on still matches.
                if (std::wstring(name) == L"#32770")
                    ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
                else if (WindowText(window).compare(0, std::size(kProduct) - 1, kProduct) == 0)
                    mainClass = name;
            }
            return !mainClass.empty() || !IsRunning();
        },
        timeoutMs);
    // Null when no such window came or the program ended.
    return mainClass.empty() ? nullptr : WaitForMainWindow(mainClass.c_str(), timeoutMs);
}

bool AppDriver::IsRunning() const
{
    // A zero-time wait that times out means the process object is not yet signalled, that is, the
    // process still runs. Without a handle, nothing runs.
    return m_process.Get() && ::WaitForSingleObject(m_process.Get(), 0) == WAIT_TIMEOUT;
}

bool AppDriver::WaitForExit(DWORD timeoutMs, DWORD* exitCode)
{
    // Without a started process there is nothing to wait for, so it counts as ended.
    if (!m_process.Get())
        return true;
    if (::WaitForSingleObject(m_process.Get(), timeoutMs) != WAIT_OBJECT_0)
        return false;
    // exitCode is filled only when the process ended within the time.
    if (exitCode)
        ::GetExitCodeProcess(m_process.Get(), exitCode);
    return true;
}

bool AppDriver::Close(DWORD timeoutMs)
{
    if (!IsRunning())
        return true;
    // Without a live main window nothing is posted, and the call only waits for the program to end
    // on its own.
    if (m_mainWindow && ::IsWindow(m_mainWindow))
        ::PostMessageW(m_mainWindow, WM_CLOSE, 0, 0);
    return WaitForExit(timeoutMs);
}

void AppDriver::Kill()
{
    // Exit code 1. The wait of up to 10 seconds lets the process finish ending before IsRunning is
    // asked again.
    if (IsRunning()) {
        ::TerminateProcess(m_process.Get(), 1);
        ::WaitForSingleObject(m_process.Get(), 10000);
    }
}

namespace {

// Carried through the LPARAM of EnumWindows: the process to match and the windows collected so
// far.
struct WindowSearch {
    DWORD process;
    std::vector<HWND> found;
};

// A plain function: the 32-bit system calls it with the stdcall convention.
BOOL CALLBACK CollectProcessWindow(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<WindowSearch*>(param);
    // Returning TRUE after each window keeps the enumeration going, so every top-level window is
    // checked.
    if (WindowProcessId(window) == search->process && ::IsWindowVisible(window))
        search->found.push_back(window);
    return TRUE;
}

} // namespace

std::vector<HWND> AppDriver::TopLevelWindows() const
{
    // EnumWindows lists top-level windows from the top of the z-order down, so the first entry is
    // the topmost window of the process.
    WindowSearch search{m_processId, {}};
    ::EnumWindows(CollectProcessWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Returns the first match in z-order on the first poll that has one; null after timeoutMs.
HWND AppDriver::WaitForTopLevel(const AppWindowQuery& query, DWORD timeoutMs) const
{
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND window : TopLevelWindows())
                if (Matches(window, query)) {
                    found = window;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

bool AppDriver::PostCommand(UINT id) const
{
    // Fails when there is no main window, before WaitForMainWindow found one or after it gave up.
    // The id goes in the low word with notification 0, as from a menu.
    return m_mainWindow && ::PostMessageW(m_mainWindow, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

// Each step that does not happen returns at once with a text naming it, so a test can print the
// result either way. Only the text of the result box itself means the build reported.
std::wstring AppDriver::BuildThroughDialog(UINT buildCommand, const wchar_t* packageName, const CString& output,
                                           const wchar_t* resultCaption) const
{
    constexpr int kOutputFolder = 1036, kOutputKind = 1035;
    if (!PostCommand(buildCommand))
        return L"the build command could not be posted";
    const std::wstring title = std::wstring(L"Build ") + packageName;
    HWND build = WaitForTopLevel({L"#32770", title.c_str(), -1}, 30000);
    if (!build)
        return L"no build dialog";
    if (!SetText(Control(build, kOutputFolder), output))
        return L"no output folder box";
    ::SendMessageW(Control(build, kOutputKind), CB_SETCURSEL, 0, 0);
    if (!Click(Control(build, IDOK)))
        return L"no OK button";
    // building a package takes a while on a loaded machine
    HWND box = WaitForMessageBox(resultCaption, 180000);
    if (!box)
        return L"no build result";
    const std::wstring text = MessageBoxText(box);
    // The box must be gone within 20 seconds of its OK. Otherwise its text comes back behind a
    // prefix, so the caller can tell the two cases apart.
    if (!PressButton(box, IDOK) || !testsupport::WaitFor([box] { return !::IsWindow(box); }, 20000))
        return L"the result box stayed: " + text;
    return text;
}

// A null title matches any standard dialog of the process, not only message boxes.
HWND AppDriver::WaitForMessageBox(const wchar_t* title, DWORD timeoutMs) const
{
    return WaitForTopLevel({L"#32770", title, -1}, timeoutMs);
}

// The string, terminator included, is copied into a fresh allocation in the program, and that
// address goes as wParam, since a pointer into this process would mean nothing there. A
// 5-character line takes (5 + 1) * 2 = 12 bytes. The block is freed once the send returned or
// timed out.
bool AppDriver::SendOutputLine(const std::wstring& text, LPARAM lParam) const
{
    constexpr UINT kAppendOutput = WM_USER + 2;
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    void* remote = ::VirtualAllocEx(m_process.Get(), nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!remote)
        return false;
    DWORD_PTR answer = 0;
    // A send rather than a post: the call waits while the handler runs, so the text is still
    // allocated then. A hung window ends the wait after 30 seconds.
    const bool sent = ::WriteProcessMemory(m_process.Get(), remote, text.c_str(), bytes, nullptr) &&
                      ::SendMessageTimeoutW(m_mainWindow, kAppendOutput, reinterpret_cast<WPARAM>(remote), lParam,
                                            SMTO_NORMAL, 30000, &answer);
    ::VirtualFreeEx(m_process.Get(), remote, 0, MEM_RELEASE);
    return sent;
}

bool AppDriver::PressButton(HWND dialog, int buttonId)
{
    // GetDlgItem looks only at the dialog's direct children.
    HWND button = ::GetDlgItem(dialog, buttonId);
    if (!button)
        return false;
    // posted: a sent click would wait inside the other program's modal loop
    return ::PostMessageW(button, BM_CLICK, 0, 0) != FALSE;
}

bool AppDriver::ChooseFileInOpenDialog(HWND dialog, const wchar_t* path)
{
    // the file name goes into edt1 (0x480), or into the edit inside the cmb13 (0x47C) combo box,
    // which may itself sit in a ComboBoxEx
    HWND name = ::GetDlgItem(dialog, 0x480);
    if (!name) {
        if (HWND combo = ::GetDlgItem(dialog, 0x47C))
            name = FindDescendant(combo, {L"Edit", nullptr, -1});
    }
    if (!name)
        return false;
    ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path));
    // Posted: the dialog closes after this returns, and callers wait for that themselves.
    return ::PostMessageW(dialog, WM_COMMAND, IDOK, 0) != FALSE;
}

bool AppDriver::BrowseForFile(HWND owner, HWND browseButton, const CString& path) const
{
    // Each failure adds a test failure with its own text and returns false, so the caller only has
    // to stop.
    if (!Click(browseButton)) {
        ADD_FAILURE() << "no browse button";
        return false;
    }
    // the name box is control 0x47c in one form of the dialog and 0x480 in the other
    HWND files = nullptr;
    WaitUntil(
        [&] {
            // A file dialog is told apart from the other windows of the process by an OK button
            // together with either name-box id; owner itself is excluded. The loop does not break,
            // so the last match in z-order wins.
            for (HWND window : TopLevelWindows())
                if (window != owner && Control(window, IDOK, L"Button") &&
                    (Control(window, 0x47c) || Control(window, 0x480)))
                    files = window;
            return files != nullptr;
        },
        30000);
    if (!files) {
        ADD_FAILURE() << "no file dialog";
        return false;
    }
    if (!ChooseFileInOpenDialog(files, path)) {
        ADD_FAILURE() << "the file dialog has no name box";
        return false;
    }
    // Waits until the dialog is gone, so the next step does not meet it still on screen.
    if (!WaitUntil([&] { return !::IsWindow(files); }, 30000)) {
        ADD_FAILURE() << "the file dialog stayed";
        return false;
    }
    return true;
}

// ---- windows and their contents -------------------------------------------------------------

HWND WaitForPackagesTree(HWND main, DWORD timeoutMs)
{
    HWND tree = nullptr;
    // The assignment inside the condition keeps the result of the last search, so a time-out
    // returns null.
    WaitUntil([&] { return (tree = FindDescendant(main, {L"SysTreeView32", nullptr, -1})) != nullptr; }, timeoutMs);
    return tree;
}

// GW_CHILD then GW_HWNDNEXT walks siblings from top to bottom in z-order. Each child is tested
// before its own children are searched, and the first hit ends the whole search.
HWND FindDescendant(HWND parent, const AppWindowQuery& query)
{
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (Matches(child, query))
            return child;
        if (HWND found = FindDescendant(child, query))
            return found;
    }
    return nullptr;
}

namespace {

// Depth-first below parent, visible or not, without descending into the window with skipId.
HWND FindListBoxOutside(HWND parent, int skipId)
{
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(child) == skipId)
            continue;
        wchar_t className[64] = {};
        ::GetClassNameW(child, className, static_cast<int>(std::size(className)));
        if (_wcsicmp(className, L"ListBox") == 0)
            return child;
        if (HWND found = FindListBoxOutside(child, skipId))
            return found;
    }
    return nullptr;
}

} // namespace

HWND FindOutputList(HWND main)
{
    constexpr int kMainViewId = 0xE900;    // the frame's first pane: the main view
    return FindListBoxOutside(main, kMainViewId);
}

std::vector<std::wstring> ReadTreeItems(HWND tree)
{
    std::vector<std::wstring> items;
    // One block serves the whole walk: the item structure plus 1025 text units, rewritten for each
    // item.
    RemoteBlock block(tree, sizeof(TVITEMW) + (kTextUnits + 1) * sizeof(wchar_t));
    if (!block.IsValid())
        return items;
    // TVGN_ROOT gives the first top-level item, and its siblings are walked from there.
    WalkTree(tree, block,
             reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0, items);
    return items;
}

std::wstring ReadSelectedTreeItem(HWND tree)
{
    // TVGN_CARET is the selected item. Without a selection the call returns empty before anything
    // is allocated in the other process.
    const auto item = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (!item)
        return {};
    RemoteBlock block(tree, sizeof(TVITEMW) + (kTextUnits + 1) * sizeof(wchar_t));
    return block.IsValid() ? TreeItemText(tree, block, item) : std::wstring();
}

HTREEITEM NextTreeItem(HWND tree, HTREEITEM item, UINT code)
{
    return reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

namespace {

// The last row the helpers below clicked once, and when.
POINT g_lastRowClick{};
// Both start at zero. A first click is therefore compared with a tick of 0, which lies far enough
// back that it never waits.
ULONGLONG g_lastRowClickTick = 0;

// A single click on a row must not pair with the helpers' previous one into a double click, which
// opens the row's editor: two roads that each begin by selecting the same row, with only messages
// driving what lies between (a file dialog, a list command), can click it twice inside the
// double-click time. Within the system's double-click rectangle of the last click, the click waits
// out what is left of that time.
void KeepApartFromTheLastRowClick(POINT at)
{
    // Half the double-click rectangle plus one. With a 4 by 4 rectangle, clicks up to 3 pixels
    // apart in each direction count as the same spot.
    const int halfWidth = ::GetSystemMetrics(SM_CXDOUBLECLK) / 2 + 1;
    const int halfHeight = ::GetSystemMetrics(SM_CYDOUBLECLK) / 2 + 1;
    if (std::abs(at.x - g_lastRowClick.x) > halfWidth || std::abs(at.y - g_lastRowClick.y) > halfHeight)
        return;
    // Spacing is the double-click time plus 50 ms. With 500 ms and the last click 200 ms ago, it
    // sleeps 350 ms.
    const ULONGLONG apart = ::GetDoubleClickTime() + 50ULL;
    const ULONGLONG since = ::GetTickCount64() - g_lastRowClickTick;
    if (since < apart)
        ::Sleep(static_cast<DWORD>(apart - since));
}

void RememberRowClick(POINT at)
{
    g_lastRowClick = at;
    g_lastRowClickTick = ::GetTickCount64();
}

} // namespace

bool ClickTreeItem(HWND tree, HTREEITEM item)
{
    ::SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    // the item goes in where the rectangle comes out
    RemoteBlock block(tree, sizeof(RECT));
    RECT label{};
    *reinterpret_cast<HTREEITEM*>(&label) = item;
    // TRUE as wParam asks for the label's rectangle only. The message fails for an item that is
    // not visible, and the click then ends with false.
    if (!block.IsValid() || !block.Write(0, &label, sizeof(label)) ||
        !::SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(block.Address())) ||
        !block.Read(0, &label, sizeof(label)))
        return false;
    ::MapWindowPoints(tree, nullptr, reinterpret_cast<POINT*>(&label), 2);
    // A label spanning 40 to 120 across and 10 to 26 down is clicked at (80, 18).
    const POINT centre = {(label.left + label.right) / 2, (label.top + label.bottom) / 2};
    // A window over the label (a box or a window of another program on the same desktop) would
    // take the click, and the tree would never hear of it: click only once the tree is there.
    if (!WaitUntil([&] { return ::WindowFromPoint(centre) == tree; }, kGuiTimeoutMs))
        return false;
    KeepApartFromTheLastRowClick(centre);
    const bool clicked = ClickAt(centre);
    // The click is remembered even when it could not be sent, so the next click near it is still
    // held apart.
    RememberRowClick(centre);
    return clicked;
}

// Rows are read in index order through LVM_GETITEMTEXTW, whose result is the number of characters
// copied. Only that many units are read back, and the vector's zeros end the string; a row that
// yields 0 comes out empty.
std::vector<std::wstring> ReadListViewColumn(HWND list, int column)
{
    std::vector<std::wstring> rows;
    RemoteBlock block(list, sizeof(LVITEMW) + (kTextUnits + 1) * sizeof(wchar_t));
    if (!block.IsValid())
        return rows;
    const int count = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        LVITEMW query{};
        // LVM_GETITEMTEXTW takes the row from wParam, so only the sub-item, the buffer and its
        // size are set here.
        query.iSubItem = column;
        query.pszText = reinterpret_cast<wchar_t*>(block.Address() + sizeof(LVITEMW));
        query.cchTextMax = kTextUnits;
        block.Write(0, &query, sizeof(query));
        const LRESULT length = ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                              reinterpret_cast<LPARAM>(block.Address()));
        std::vector<wchar_t> text(kTextUnits + 1, 0);
        if (length > 0)
            block.Read(sizeof(LVITEMW), text.data(), static_cast<size_t>(length) * sizeof(wchar_t));
        rows.push_back(text.data());
    }
    return rows;
}

// iImage starts at -1, and the structure is read back only when LVM_GETITEMW succeeds, so a row
// that fails keeps -1.
std::vector<int> ReadListViewImages(HWND list)
{
    std::vector<int> images;
    RemoteBlock block(list, sizeof(LVITEMW));
    if (!block.IsValid())
        return images;
    const int count = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        LVITEMW query{};
        query.mask = LVIF_IMAGE;
        query.iItem = row;
        query.iImage = -1;
        block.Write(0, &query, sizeof(query));
        if (::SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(block.Address())))
            block.Read(0, &query, sizeof(query));
        images.push_back(query.iImage);
    }
    return images;
}

bool ClickListViewRow(HWND list, int row, bool twice)
{
    ::SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    RemoteBlock block(list, sizeof(RECT));
    RECT label{};
    // LVM_GETITEMRECT takes the wanted part in the rectangle's left field; LVIR_LABEL asks for the
    // label.
    label.left = LVIR_LABEL;
    if (!block.IsValid() || !block.Write(0, &label, sizeof(label)) ||
        !::SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(block.Address())) ||
        !block.Read(0, &label, sizeof(label)))
        return false;
    ::MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&label), 2);
    // The click lands at most 12 pixels into the label, or at its middle when the label is
    // narrower. A label from 100 to 116 is clicked at x 108; one from 100 to 300 is clicked at x
    // 112.
    const POINT at = {label.left + std::min<LONG>(12, (label.right - label.left) / 2), (label.top + label.bottom) / 2};
    // The pointer is moved over the point first, because the inputs below carry no coordinates and
    // so land where the pointer is.
    if (!WaitUntil([&] { return ::WindowFromPoint(at) == list; }, kGuiTimeoutMs) || !MovePointerTo(at))
        return false;
    // Both clicks of a double click go in one batch of input: sent apart, a loaded machine can
    // space them wider than the double-click time.
    INPUT clicks[4] = {};
    const UINT count = twice ? 4 : 2;
    for (UINT i = 0; i < count; ++i) {
        clicks[i].type = INPUT_MOUSE;
        // Even entries press and odd entries release, so two entries make a click and four make a
        // double click.
        clicks[i].mi.dwFlags = i % 2 == 0 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    }
    KeepApartFromTheLastRowClick(at);
    // SendInput returns how many events it inserted; anything short of all of them counts as a
    // failure.
    const bool sent = ::SendInput(count, clicks, sizeof(INPUT)) == count;
    RememberRowClick(at);
    return sent;
}

std::vector<std::wstring> ReadListBoxItems(HWND list)
{
    // LB_GETTEXT is marshalled between processes for list boxes with strings
    std::vector<std::wstring> lines;
    const int count = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const LRESULT length = ::SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        // LB_GETTEXTLEN excludes the terminator, so one more unit is allocated. A length of 0 or a
        // negative error leaves the line empty.
        std::vector<wchar_t> text(length > 0 ? static_cast<size_t>(length) + 1 : 1, 0);
        if (length > 0)
            ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        lines.push_back(text.data());
    }
    return lines;
}

HWND Control(HWND top, int id, const wchar_t* className)
{
    return FindDescendant(top, {className, nullptr, id});
}

// Searches again on each poll; null after the time-out.
HWND WaitForControl(HWND top, int id, DWORD timeoutMs)
{
    HWND found = nullptr;
    WaitFor([&] { return (found = Control(top, id)) != nullptr; }, timeoutMs);
    return found;
}

// A null window fails without sending. The text pointer refers to this process, and the system
// marshals WM_SETTEXT's string to a window of another process.
bool SetText(HWND window, const CString& text)
{
    DWORD_PTR result = 0;
    return window && ::SendMessageTimeoutW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.GetString()),
                                           SMTO_NORMAL, 10000, &result) != 0;
}

bool Click(HWND button)
{
    // A null button fails without posting.
    return button && ::PostMessageW(button, BM_CLICK, 0, 0);
}

bool PressWizardButton(HWND sheet, int button)
{
    return ::PostMessageW(sheet, PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0);
}

// Sent with a 5-second limit. On a time-out or failure, page stays 0 and null comes back.
HWND CurrentPage(HWND sheet)
{
    DWORD_PTR page = 0;
    ::SendMessageTimeoutW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0, SMTO_NORMAL, 5000, &page);
    return reinterpret_cast<HWND>(page);
}

// The list is taken before the add command, so it belongs to the page that was current then. The
// item dialog is matched by its title alone, and success means the list's last line equals text
// within 20 seconds.
bool AddListItem(const AppDriver& program, HWND sheet, int listId, int addId, int textId, const wchar_t* text)
{
    HWND page = CurrentPage(sheet);
    HWND list = ::GetDlgItem(page, listId);
    ::PostMessageW(page, WM_COMMAND, MAKEWPARAM(addId, BN_CLICKED), 0);
    HWND dialog = program.WaitForTopLevel({nullptr, L"Edit Item"});
    if (!dialog)
        return false;
    // The results of SetText and PressButton are not checked; the final wait decides.
    SetText(::GetDlgItem(dialog, textId), text);
    AppDriver::PressButton(dialog, IDOK);
    return WaitFor([&] {
        const std::vector<std::wstring> items = ReadListBoxItems(list);
        return !items.empty() && items.back() == text;
    }, 20000);
}

} // namespace testsupport
