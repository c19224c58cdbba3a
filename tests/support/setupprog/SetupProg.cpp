// A small program that behaves like a setup wizard, for the tests of the replay engine, the
// installation monitor and the custom-action library. Standalone Win32 code (no project headers):
// it is also built for i686 as a data file.
//
// Switches (values may be quoted: /install:"C:\Program Files\App"):
//   /result:<file>     where the result file goes (default %TEMP%\setupprog-result.txt)
//   /exitcode:<n>      exit code when the wizard finishes or is closed (default 0; Cancel gives 1602)
//   /silent            no window: do the install or uninstall work at once and end
//   /twin              show a second, identical wizard dialog beside the first
//   /children:<n>      start n copies of this program that wait without a window (/hang), each
//                      one running before the next is started (result key children: how many)
//   /hang              show nothing and never end
//   /slowpress:<ms>    the wizard is busy that long after each left press and release it is
//                      given (once the control has handled it) and, just after a control got the
//                      focus, before it reads its next message: as a program on a loaded machine
//   /droppresses:<n>   the wizard drops the first n left presses posted to it unread, as a program
//                      whose modal loop or message filter loses one (result key dropped: how many)
//   /losereleases:<n> before each of the first n left releases posted to it, the wizard gives the
//                      focus to the name box, as a late activation of its dialog does: the
//                      pressed control lets its capture go and the release clicks nothing
//   /pressacts[:<ms>]  the Next button acts on the press, as an owner-drawn button can: the press
//                      goes on to the next page (at once, or that long after the press, as a
//                      button that starts work whose end shows later), is never handed to the
//                      button and so never takes the capture (result key presses.next: how many
//                      presses it had)
//   /growitems:<n>     the first time another program asks the folders list or the language box
//                      the length of an item, it answers and then makes that item n characters
//                      long, as a program that changes its items between a reader's two questions
//   /lockfeatures      the feature tree never changes: the presses, releases and keys posted to
//                      it are dropped unread, as a program that keeps its features as they are
//   /lock:<file>       hold the file open with no sharing until the program ends; while another
//                      program has it open the lock is tried again, for up to 30 s (result key
//                      locked: 1 once held, 0 when it never was)
//   /install:<folder>  on finishing: write files, a shortcut, HKCU and HKLM values and an
//                      Uninstall entry whose UninstallString runs this program with /uninstall
//   /uninstall:<folder> remove what /install made (without a window); run from inside that folder
//                      it hands over to a copy of itself in %TEMP% and ends at once, the copy
//                      finishing the removal after it (/waitfor:<pid>)
//   /regvalue:<root>|<key>|<name>|<type>|<data>
//                      with /install, also write this registry value (the switch may repeat; the
//                      uninstall does not remove it). root: HKCU, HKLM (this program's own view),
//                      HKLM64 or HKLM32 (that view of HKLM); name empty for the default value;
//                      type and data: sz, expand (text), multi (the strings, each "|" one more),
//                      dword (decimal), binary (hexadecimal digits). Result key regvalues: how
//                      many were written.
//
// Started without any argument, it takes its switches from the environment variable
// TARNWICK_SETUPPROG_SWITCHES when that is set (same syntax as the command line): a program that
// starts it bare, as the installation monitor does, can still be told what to do by whoever starts
// that program, since the variable is inherited. Result key switches: "environment" then.
//
// The result file is UTF-8 text, one key=value per line. It is written when the program starts
// (state=running) and again when it ends (state=ended), so a test can read what happened after the
// process is gone. Keys: state, exitcode, commandline, workingfolder, desktop, page, and for the
// wizard clicks.<button> (next, cancel, browse, yes, no, agree, typical, custom), name,
// destination, agree, typical, custom, language, folders, folders.index, components,
// components.index, feature.<item text> (0 unchecked, 1 checked), installed, uninstalled.

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <map>
#include <string>
#include <vector>

#include "SetupProgIds.h"

namespace {

const wchar_t* const kUninstallKey = kSetupProgUninstallKey;
const wchar_t* const kProductKey = kSetupProgProductKey;
const int kPageCount = 3;
const DWORD kCancelExitCode = 1602;
// How often and how far apart the result file's move is tried (ten seconds in all).
const int kResultMoveAttempts = 200;
const DWORD kResultMoveRetryMs = 50;

struct Options {
    std::wstring resultFile;
    DWORD exitCode = 0;
    bool silent = false;
    bool twin = false;
    bool hang = false;
    int children = 0;
    DWORD slowPressMs = 0;
    int dropPresses = 0;
    int loseReleases = 0;
    bool pressActs = false;
    DWORD pressShowsAfterMs = 0; // with pressActs: how long after the press the next page shows
    bool lockFeatures = false;
    int growItems = 0;
    std::wstring readyEvent; // /ready:<name>: the event a /hang child sets once it runs
    std::wstring lockFile;
    std::wstring installFolder;
    std::wstring uninstallFolder;
    DWORD waitFor = 0; // process id the uninstaller's temporary copy waits for
    std::vector<std::wstring> registryValues; // /regvalue arguments, in order
};

Options g_options;
std::map<std::string, std::string> g_result;
std::map<std::string, int> g_clicks;
HINSTANCE g_instance = nullptr;
HWND g_mainDialog = nullptr;

std::string ToUtf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

std::wstring ModulePath()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring WindowText(HWND window)
{
    int length = GetWindowTextLengthW(window);
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
    GetWindowTextW(window, buffer.data(), length + 1);
    return std::wstring(buffer.data());
}

bool StartsWithSwitch(const std::wstring& arg, const wchar_t* name, std::wstring& value)
{
    std::wstring prefix = std::wstring(L"/") + name;
    if (arg.size() < prefix.size() || CompareStringOrdinal(arg.c_str(), static_cast<int>(prefix.size()),
                                                           prefix.c_str(), -1, TRUE) != CSTR_EQUAL)
        return false;
    if (arg.size() == prefix.size()) {
        value.clear();
        return true;
    }
    if (arg[prefix.size()] != L':')
        return false;
    value = arg.substr(prefix.size() + 1);
    return true;
}

void ParseOptions()
{
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (count <= 1) {
        wchar_t switches[4096] = {};
        const DWORD length = GetEnvironmentVariableW(kSetupProgSwitchesVariable, switches, 4096);
        if (length > 0 && length < 4096) {
            // Any first word stands for the program name, which CommandLineToArgvW expects.
            const std::wstring line = std::wstring(L"setupprog ") + switches;
            LocalFree(args);
            args = CommandLineToArgvW(line.c_str(), &count);
            g_result["switches"] = "environment";
        }
    }
    for (int i = 1; args && i < count; ++i) {
        std::wstring arg = args[i];
        std::wstring value;
        if (StartsWithSwitch(arg, L"result", value))
            g_options.resultFile = value;
        else if (StartsWithSwitch(arg, L"exitcode", value))
            g_options.exitCode = static_cast<DWORD>(wcstoul(value.c_str(), nullptr, 10));
        else if (StartsWithSwitch(arg, L"silent", value))
            g_options.silent = true;
        else if (StartsWithSwitch(arg, L"twin", value))
            g_options.twin = true;
        else if (StartsWithSwitch(arg, L"hang", value))
            g_options.hang = true;
        else if (StartsWithSwitch(arg, L"children", value))
            g_options.children = _wtoi(value.c_str());
        else if (StartsWithSwitch(arg, L"ready", value))
            g_options.readyEvent = value;
        else if (StartsWithSwitch(arg, L"slowpress", value))
            g_options.slowPressMs = static_cast<DWORD>(wcstoul(value.c_str(), nullptr, 10));
        else if (StartsWithSwitch(arg, L"droppresses", value))
            g_options.dropPresses = _wtoi(value.c_str());
        else if (StartsWithSwitch(arg, L"losereleases", value))
            g_options.loseReleases = _wtoi(value.c_str());
        else if (StartsWithSwitch(arg, L"pressacts", value)) {
            g_options.pressActs = true;
            g_options.pressShowsAfterMs = static_cast<DWORD>(wcstoul(value.c_str(), nullptr, 10));
        }
        else if (StartsWithSwitch(arg, L"growitems", value))
            g_options.growItems = _wtoi(value.c_str());
        else if (StartsWithSwitch(arg, L"lockfeatures", value))
            g_options.lockFeatures = true;
        else if (StartsWithSwitch(arg, L"lock", value))
            g_options.lockFile = value;
        else if (StartsWithSwitch(arg, L"install", value))
            g_options.installFolder = value;
        else if (StartsWithSwitch(arg, L"uninstall", value))
            g_options.uninstallFolder = value;
        else if (StartsWithSwitch(arg, L"waitfor", value))
            g_options.waitFor = static_cast<DWORD>(wcstoul(value.c_str(), nullptr, 10));
        else if (StartsWithSwitch(arg, L"regvalue", value))
            g_options.registryValues.push_back(value);
    }
    LocalFree(args);
    if (g_options.resultFile.empty()) {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temp);
        g_options.resultFile = std::wstring(temp) + L"setupprog-result.txt";
    }
}

void WriteResult(const char* state)
{
    g_result["state"] = state;
    for (const auto& click : g_clicks)
        g_result["clicks." + click.first] = std::to_string(click.second);
    std::string text;
    for (const auto& entry : g_result)
        text += entry.first + "=" + entry.second + "\r\n";
    // Written to a side file and moved over, so a reader never sees half a file.
    std::wstring partial = g_options.resultFile + L".partial";
    HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    // A reader that has the result open without sharing its deletion (a test polling it) makes
    // the move fail: it is tried again for a while rather than the state being lost, the last
    // one above all, which the program writes just before it ends.
    for (int attempt = 0; attempt < kResultMoveAttempts; ++attempt) {
        if (MoveFileExW(partial.c_str(), g_options.resultFile.c_str(), MOVEFILE_REPLACE_EXISTING))
            return;
        Sleep(kResultMoveRetryMs);
    }
}

void RecordStart()
{
    g_result["commandline"] = ToUtf8(GetCommandLineW());
    wchar_t folder[MAX_PATH + 1] = {};
    GetCurrentDirectoryW(MAX_PATH + 1, folder);
    g_result["workingfolder"] = ToUtf8(folder);
    wchar_t desktop[256] = {};
    DWORD needed = 0;
    GetUserObjectInformationW(GetThreadDesktop(GetCurrentThreadId()), UOI_NAME, desktop, sizeof(desktop), &needed);
    g_result["desktop"] = ToUtf8(desktop);
    g_result["exitcode"] = std::to_string(g_options.exitCode);
    WriteResult("running");
}

// How long the lock is tried for while another program has the file open (ms).
constexpr DWORD kLockPatienceMs = 30000;

// The file of /lock, opened sharing nothing. An open that shares nothing fails as long as anyone
// else has the file open, if only for a moment (a reader checking whether it is locked yet): the
// lock is tried again then, so the program never runs without it because of such a look.
HANDLE TakeLock(const std::wstring& path)
{
    const DWORD start = GetTickCount();
    for (;;) {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            return file;
        const DWORD error = GetLastError();
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) ||
            GetTickCount() - start >= kLockPatienceMs)
            return INVALID_HANDLE_VALUE;
        Sleep(10);
    }
}

[[noreturn]] void Finish(DWORD exitCode)
{
    g_result["exitcode"] = std::to_string(exitCode);
    WriteResult("ended");
    ExitProcess(exitCode);
}

// How long a child may take to run its first line before the next one is started anyway (ms).
const DWORD kChildReadyMs = 60000;

// Starts one waiting child and waits until it runs. Under a heavy load a Wine process now and then
// ends at once, before its program ran: such a start is made once more, so that the tests that
// count this program's processes see every child they asked for.
bool StartChild(const std::wstring& self, int index)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Named, not inherited: a child that inherited handles would keep its parent's output
        // pipes open for as long as it waits.
        const std::wstring name = L"setupprog-ready-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(index) + L"-" + std::to_wstring(attempt);
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
        if (!ready)
            return false;
        std::wstring line = L"\"" + self + L"\" /hang /ready:" + name;
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
            CloseHandle(ready);
            continue;
        }
        HANDLE waits[2] = {ready, process.hProcess};
        const DWORD woken = WaitForMultipleObjects(2, waits, FALSE, kChildReadyMs);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        CloseHandle(ready);
        if (woken != WAIT_OBJECT_0 + 1)
            return true; // running (or slow to say so)
    }
    return false;
}

void StartChildren()
{
    std::wstring self = ModulePath();
    int started = 0;
    for (int i = 0; i < g_options.children; ++i)
        started += StartChild(self, i) ? 1 : 0;
    g_result["children"] = std::to_string(started);
}

// ---- install and uninstall ----

bool WriteTextFile(const std::wstring& path, const char* text)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
    CloseHandle(file);
    return ok != FALSE;
}

std::wstring ShortcutFolder()
{
    wchar_t programs[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, programs);
    return std::wstring(programs) + L"\\Test Setup";
}

bool CreateShortcut(const std::wstring& linkPath, const std::wstring& target)
{
    bool ok = false;
    HRESULT init = CoInitialize(nullptr);
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
        link->SetPath(target.c_str());
        link->SetDescription(L"Test application");
        IPersistFile* persist = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
            ok = SUCCEEDED(persist->Save(linkPath.c_str(), TRUE));
            persist->Release();
        }
        link->Release();
    }
    if (SUCCEEDED(init))
        CoUninitialize();
    return ok;
}

bool SetStringValue(HKEY root, const wchar_t* key, const wchar_t* name, const std::wstring& value)
{
    HKEY handle = nullptr;
    if (RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    LONG status = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
    return status == ERROR_SUCCESS;
}

// Writes the value one /regvalue argument describes; false when it is malformed or cannot be written.
bool WriteRegistryValue(const std::wstring& text)
{
    std::vector<std::wstring> fields;
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t bar = text.find(L'|', start);
        if (bar == std::wstring::npos)
            return false;
        fields.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    const std::wstring data = text.substr(start);
    const std::wstring& root = fields[0];
    HKEY rootKey = HKEY_LOCAL_MACHINE;
    REGSAM view = 0;
    if (root == L"HKCU")
        rootKey = HKEY_CURRENT_USER;
    else if (root == L"HKLM64")
        view = KEY_WOW64_64KEY;
    else if (root == L"HKLM32")
        view = KEY_WOW64_32KEY;
    else if (root != L"HKLM")
        return false;

    const std::wstring& type = fields[3];
    DWORD registryType = REG_SZ;
    std::vector<BYTE> bytes;
    auto appendText = [&bytes](const std::wstring& text) {
        const BYTE* first = reinterpret_cast<const BYTE*>(text.c_str());
        bytes.insert(bytes.end(), first, first + (text.size() + 1) * sizeof(wchar_t));
    };
    if (type == L"sz" || type == L"expand") {
        registryType = type == L"sz" ? REG_SZ : REG_EXPAND_SZ;
        appendText(data);
    } else if (type == L"multi") {
        registryType = REG_MULTI_SZ;
        size_t from = 0;
        for (;;) {
            const size_t bar = data.find(L'|', from);
            appendText(data.substr(from, bar == std::wstring::npos ? std::wstring::npos : bar - from));
            if (bar == std::wstring::npos)
                break;
            from = bar + 1;
        }
        appendText(L"");
    } else if (type == L"dword") {
        registryType = REG_DWORD;
        const DWORD number = static_cast<DWORD>(wcstoul(data.c_str(), nullptr, 10));
        const BYTE* first = reinterpret_cast<const BYTE*>(&number);
        bytes.assign(first, first + sizeof(number));
    } else if (type == L"binary") {
        registryType = REG_BINARY;
        for (size_t i = 0; i + 1 < data.size(); i += 2)
            bytes.push_back(static_cast<BYTE>(wcstoul(data.substr(i, 2).c_str(), nullptr, 16)));
    } else {
        return false;
    }

    HKEY key = nullptr;
    if (RegCreateKeyExW(rootKey, fields[1].c_str(), 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const LONG status = RegSetValueExW(key, fields[2].empty() ? nullptr : fields[2].c_str(), 0, registryType,
                                       bytes.data(), static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// Says in the result how far the installation got, so that a run that never ended shows where it
// stopped.
void RecordInstallStep(const char* step)
{
    g_result["installstep"] = step;
    WriteResult("running");
}

// Lays down a small application the way real setup programs do, uninstaller copy included.
bool Install(const std::wstring& folder)
{
    RecordInstallStep("files");
    bool ok = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr) == ERROR_SUCCESS ||
              GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES;
    ok = ok && WriteTextFile(folder + L"\\readme.txt", "Test application\r\n");
    ok = ok && WriteTextFile(folder + L"\\app.dat", "data\r\n");
    std::wstring uninstaller = folder + L"\\unins000.exe";
    ok = ok && CopyFileW(ModulePath().c_str(), uninstaller.c_str(), FALSE);
    RecordInstallStep("shortcut folder");
    std::wstring links = ShortcutFolder();
    SHCreateDirectoryExW(nullptr, links.c_str(), nullptr);
    RecordInstallStep("shortcut");
    ok = ok && CreateShortcut(links + L"\\Test App.lnk", folder + L"\\readme.txt");
    RecordInstallStep("registry");
    ok = ok && SetStringValue(HKEY_CURRENT_USER, kProductKey, L"InstallFolder", folder);
    ok = ok && SetStringValue(HKEY_LOCAL_MACHINE, kProductKey, L"Version", L"1.0");
    ok = ok && SetStringValue(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayName", L"Tarnwick Test Setup");
    ok = ok && SetStringValue(HKEY_LOCAL_MACHINE, kUninstallKey, L"UninstallString",
                              L"\"" + uninstaller + L"\" /uninstall:\"" + folder + L"\"");
    ok = ok && SetStringValue(HKEY_LOCAL_MACHINE, kUninstallKey, L"QuietUninstallString",
                              L"\"" + uninstaller + L"\" /uninstall:\"" + folder + L"\" /silent");
    int written = 0;
    for (const std::wstring& value : g_options.registryValues)
        written += WriteRegistryValue(value) ? 1 : 0;
    ok = ok && written == static_cast<int>(g_options.registryValues.size());
    g_result["regvalues"] = std::to_string(written);
    g_result["installed"] = ok ? "1" : "0";
    return ok;
}

bool IsInsideFolder(const std::wstring& path, const std::wstring& folder)
{
    std::wstring prefix = folder;
    if (!prefix.empty() && prefix.back() != L'\\')
        prefix += L'\\';
    return path.size() > prefix.size() &&
           CompareStringOrdinal(path.c_str(), static_cast<int>(prefix.size()), prefix.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// An uninstaller cannot delete its own file while it runs: started from the installed folder, it
// hands the work to a copy of itself in the temporary folder and ends; the copy waits for it to be
// gone, then removes everything. So, as with real uninstallers, the removal finishes shortly after
// the process that was started has ended.
DWORD HandOverToTemporaryCopy()
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    std::wstring copy = std::wstring(temp) + L"setupprog-uninstall-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    if (!CopyFileW(ModulePath().c_str(), copy.c_str(), FALSE))
        return GetLastError();
    std::wstring line = L"\"" + copy + L"\" /uninstall:\"" + g_options.uninstallFolder + L"\" /result:\"" +
                        g_options.resultFile + L"\" /exitcode:" + std::to_wstring(g_options.exitCode) +
                        L" /waitfor:" + std::to_wstring(GetCurrentProcessId());
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // Under the full test load Wine now and then loses a new process before it ran
    // (ERROR_INTERNAL_ERROR): such a start is made once more, as the tests' own starts are.
    BOOL started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, temp, &startup, &process);
    if (!started && GetLastError() == ERROR_INTERNAL_ERROR)
        started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, temp, &startup, &process);
    if (!started)
        return GetLastError();
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}

// The folder goes last: a caller waiting for it to vanish then finds everything else gone too.
void Uninstall(const std::wstring& folder)
{
    RegDeleteKeyW(HKEY_CURRENT_USER, kProductKey);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kProductKey);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUninstallKey);
    std::wstring links = ShortcutFolder();
    DeleteFileW((links + L"\\Test App.lnk").c_str());
    RemoveDirectoryW(links.c_str());
    DeleteFileW((folder + L"\\readme.txt").c_str());
    DeleteFileW((folder + L"\\app.dat").c_str());
    DeleteFileW((folder + L"\\unins000.exe").c_str());
    RemoveDirectoryW(folder.c_str());
    bool gone = GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES;
    g_result["uninstalled"] = gone ? "1" : "0";
}

// ---- the wizard ----

struct Wizard {
    HWND page = nullptr;
    int step = 1;
    bool primary = false;
};

// /growitems: the list and combo box grow the item whose length they were first asked for.
WNDPROC g_folderProc = nullptr;
WNDPROC g_languageProc = nullptr;

LRESULT GrowAfterAnswer(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT lengthMessage,
                        UINT deleteMessage, UINT insertMessage, bool& grown)
{
    const LRESULT answer = CallWindowProcW(proc, window, message, wParam, lParam);
    // only a question from another thread: the program's own reads (CollectState) stay whole
    if (message == lengthMessage && !grown && answer >= 0 && InSendMessage()) {
        grown = true;
        const std::wstring item(static_cast<size_t>(g_options.growItems), L'x');
        CallWindowProcW(proc, window, deleteMessage, wParam, 0);
        CallWindowProcW(proc, window, insertMessage, wParam, reinterpret_cast<LPARAM>(item.c_str()));
    }
    return answer;
}

LRESULT CALLBACK GrowingFoldersProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    static bool grown = false;
    return GrowAfterAnswer(g_folderProc, window, message, wParam, lParam, LB_GETTEXTLEN, LB_DELETESTRING,
                           LB_INSERTSTRING, grown);
}

LRESULT CALLBACK GrowingLanguageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    static bool grown = false;
    return GrowAfterAnswer(g_languageProc, window, message, wParam, lParam, CB_GETLBTEXTLEN, CB_DELETESTRING,
                           CB_INSERTSTRING, grown);
}

// The text of a list or combo box item, however long.
std::wstring ItemText(HWND window, UINT lengthMessage, UINT textMessage, LRESULT index)
{
    const LRESULT length = SendMessageW(window, lengthMessage, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return std::wstring();
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(window, textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    return text.data();
}

void FillControls(HWND dialog)
{
    HWND combo = GetDlgItem(dialog, IDC_LANGUAGE);
    for (const wchar_t* language : {L"English", L"French", L"German"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(language));

    HWND folders = GetDlgItem(dialog, IDC_FOLDERS);
    for (const wchar_t* folder : {L"Program Files", L"Desktop", L"Start Menu", L"Documents"})
        SendMessageW(folders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(folder));

    if (g_options.growItems > 0 && !g_folderProc) {
        g_folderProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(folders, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GrowingFoldersProc)));
        g_languageProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(combo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GrowingLanguageProc)));
    }

    HWND list = GetDlgItem(dialog, IDC_COMPONENTS);
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 200;
    column.pszText = const_cast<wchar_t*>(L"Component");
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    int index = 0;
    for (const wchar_t* component : {L"Core files", L"Help files", L"Examples"}) {
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = index++;
        item.pszText = const_cast<wchar_t*>(component);
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }

    // Check boxes must be switched on after creation for the state images to exist.
    HWND tree = GetDlgItem(dialog, IDC_FEATURES);
    SetWindowLongW(tree, GWL_STYLE, GetWindowLongW(tree, GWL_STYLE) | TVS_CHECKBOXES);
    auto add = [tree](HTREEITEM parent, const wchar_t* text) {
        TVINSERTSTRUCTW insert = {};
        insert.hParent = parent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = const_cast<wchar_t*>(text);
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    };
    HTREEITEM main = add(TVI_ROOT, L"Main program");
    add(main, L"Plug-ins");
    add(main, L"Themes");
    add(TVI_ROOT, L"Documentation");
    add(TVI_ROOT, L"Samples");
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(main));
}

void CollectTreeStates(HWND tree, HTREEITEM item)
{
    for (; item; item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        wchar_t text[100] = {};
        TVITEMW data = {};
        data.mask = TVIF_TEXT | TVIF_STATE;
        data.hItem = item;
        data.stateMask = TVIS_STATEIMAGEMASK;
        data.pszText = text;
        data.cchTextMax = 100;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data));
        g_result["feature." + ToUtf8(text)] = ((data.state >> 12) == 2) ? "1" : "0";
        CollectTreeStates(tree, reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))));
    }
}

void CollectState(HWND dialog, Wizard& wizard)
{
    g_result["page"] = std::to_string(wizard.step);
    g_result["name"] = ToUtf8(WindowText(GetDlgItem(dialog, IDC_NAME)));
    g_result["destination"] = ToUtf8(WindowText(GetDlgItem(wizard.page, IDC_DESTINATION)));
    g_result["agree"] = std::to_string(IsDlgButtonChecked(dialog, IDC_AGREE));
    g_result["typical"] = std::to_string(IsDlgButtonChecked(dialog, IDC_TYPICAL));
    g_result["custom"] = std::to_string(IsDlgButtonChecked(dialog, IDC_CUSTOM));

    HWND combo = GetDlgItem(dialog, IDC_LANGUAGE);
    LRESULT language = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    g_result["language"] = language >= 0 ? ToUtf8(ItemText(combo, CB_GETLBTEXTLEN, CB_GETLBTEXT, language)) : "";

    HWND folders = GetDlgItem(dialog, IDC_FOLDERS);
    LRESULT folder = SendMessageW(folders, LB_GETCURSEL, 0, 0);
    g_result["folders"] = folder >= 0 ? ToUtf8(ItemText(folders, LB_GETTEXTLEN, LB_GETTEXT, folder)) : "";
    g_result["folders.index"] = std::to_string(folder);

    HWND list = GetDlgItem(dialog, IDC_COMPONENTS);
    LRESULT component = SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    wchar_t text[260] = {};
    if (component >= 0) {
        LVITEMW item = {};
        item.pszText = text;
        item.cchTextMax = 260;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(component), reinterpret_cast<LPARAM>(&item));
    }
    g_result["components"] = ToUtf8(text);
    g_result["components.index"] = std::to_string(component);

    HWND tree = GetDlgItem(dialog, IDC_FEATURES);
    CollectTreeStates(tree, reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)));
}

void End(HWND dialog, DWORD exitCode)
{
    Wizard* wizard = reinterpret_cast<Wizard*>(GetWindowLongPtrW(dialog, DWLP_USER));
    HWND primary = g_mainDialog ? g_mainDialog : dialog;
    Wizard* primaryWizard = reinterpret_cast<Wizard*>(GetWindowLongPtrW(primary, DWLP_USER));
    CollectState(primary, primaryWizard ? *primaryWizard : *wizard);
    Finish(exitCode);
}

INT_PTR CALLBACK ConfirmProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDYES || LOWORD(wParam) == IDNO)) {
        ++g_clicks[LOWORD(wParam) == IDYES ? "yes" : "no"];
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    if (message == WM_CLOSE) {
        EndDialog(dialog, IDNO);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == IDC_BROWSE && HIWORD(wParam) == BN_CLICKED) {
        ++g_clicks["browse"];
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK WizardProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    Wizard* wizard = reinterpret_cast<Wizard*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        wizard = reinterpret_cast<Wizard*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(wizard));
        FillControls(dialog);
        RECT frame = {};
        GetWindowRect(GetDlgItem(dialog, IDC_PAGEFRAME), &frame);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&frame), 2);
        wizard->page = CreateDialogParamW(g_instance, MAKEINTRESOURCEW(IDD_PAGE), dialog, PageProc, 0);
        SetWindowPos(wizard->page, nullptr, frame.left, frame.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        return TRUE;
    }
    case WM_COMMAND: {
        const WORD id = LOWORD(wParam);
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        if (id == IDC_AGREE || id == IDC_TYPICAL || id == IDC_CUSTOM) {
            ++g_clicks[id == IDC_AGREE ? "agree" : id == IDC_TYPICAL ? "typical" : "custom"];
            return TRUE;
        }
        if (id == IDC_NEXT) {
            ++g_clicks["next"];
            if (wizard->step == kPageCount) {
                if (!g_options.installFolder.empty())
                    Install(g_options.installFolder);
                End(dialog, g_options.exitCode);
            }
            ++wizard->step;
            wchar_t text[32];
            wsprintfW(text, L"Step %d of %d", wizard->step, kPageCount);
            SetDlgItemTextW(dialog, IDC_STEP, text);
            if (wizard->step == kPageCount)
                SetDlgItemTextW(dialog, IDC_NEXT, L"Finish");
            return TRUE;
        }
        if (id == IDCANCEL) {
            ++g_clicks["cancel"];
            if (DialogBoxParamW(g_instance, MAKEINTRESOURCEW(IDD_CONFIRM), dialog, ConfirmProc, 0) == IDYES)
                End(dialog, kCancelExitCode);
            return TRUE;
        }
        return FALSE;
    }
    case WM_CLOSE:
        // A test closes the wizard this way to collect its state without pressing anything.
        End(dialog, g_options.exitCode);
    }
    return FALSE;
}

// Posted to the wizard's thread when a control got the focus: the loop then stays busy for a
// while before it reads on (/slowpress).
const UINT kBusyMessage = WM_APP + 7;

LRESULT CALLBACK FocusBusyHook(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_SETFOCUS)
        PostThreadMessageW(GetCurrentThreadId(), kBusyMessage, 0, 0);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The late effect of a press of /pressacts:<ms>: the Next button's command, once.
void CALLBACK NextAfterPress(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    if (HWND next = GetDlgItem(g_mainDialog, IDC_NEXT))
        SendMessageW(g_mainDialog, WM_COMMAND, MAKEWPARAM(IDC_NEXT, BN_CLICKED), reinterpret_cast<LPARAM>(next));
}

void RunWizard()
{
    if (g_options.slowPressMs)
        SetWindowsHookExW(WH_CALLWNDPROCRET, FocusBusyHook, nullptr, GetCurrentThreadId());
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    static Wizard first;
    static Wizard second;
    first.primary = true;
    g_mainDialog = CreateDialogParamW(g_instance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, WizardProc,
                                      reinterpret_cast<LPARAM>(&first));
    if (!g_mainDialog)
        Finish(GetLastError());
    if (g_options.twin) {
        HWND twin = CreateDialogParamW(g_instance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, WizardProc,
                                       reinterpret_cast<LPARAM>(&second));
        RECT rect = {};
        GetWindowRect(g_mainDialog, &rect);
        SetWindowPos(twin, nullptr, rect.left + 40, rect.top + 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == kBusyMessage && !message.hwnd) {
            Sleep(g_options.slowPressMs);
            continue;
        }
        if (message.message == WM_LBUTTONDOWN && g_options.dropPresses > 0) {
            static int dropped = 0;
            --g_options.dropPresses;
            g_result["dropped"] = std::to_string(++dropped);
            continue;
        }
        if (message.message == WM_LBUTTONDOWN && g_options.pressActs && message.hwnd &&
            GetDlgCtrlID(message.hwnd) == IDC_NEXT) {
            static int presses = 0;
            g_result["presses.next"] = std::to_string(++presses);
            if (g_options.pressShowsAfterMs)
                SetTimer(nullptr, 0, g_options.pressShowsAfterMs, NextAfterPress);    // one per press
            else
                SendMessageW(GetParent(message.hwnd), WM_COMMAND, MAKEWPARAM(IDC_NEXT, BN_CLICKED),
                             reinterpret_cast<LPARAM>(message.hwnd));
            continue;
        }
        if (g_options.lockFeatures && message.hwnd && GetDlgCtrlID(message.hwnd) == IDC_FEATURES &&
            (message.message == WM_LBUTTONDOWN || message.message == WM_LBUTTONUP ||
             message.message == WM_KEYDOWN || message.message == WM_KEYUP || message.message == WM_CHAR))
            continue;
        if (message.message == WM_LBUTTONUP && g_options.loseReleases > 0) {
            --g_options.loseReleases;
            SetFocus(GetDlgItem(g_mainDialog, IDC_NAME));
        }
        if (!IsDialogMessageW(GetActiveWindow(), &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if ((message.message == WM_LBUTTONDOWN || message.message == WM_LBUTTONUP) && g_options.slowPressMs)
            Sleep(g_options.slowPressMs);
    }
    End(g_mainDialog, g_options.exitCode);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    g_instance = instance;
    ParseOptions();
    if (g_options.hang) {
        if (!g_options.readyEvent.empty()) {
            if (HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, g_options.readyEvent.c_str())) {
                SetEvent(ready);
                CloseHandle(ready);
            }
        }
        Sleep(INFINITE);
        return 0;
    }
    RecordStart();
    if (!g_options.lockFile.empty()) {
        const HANDLE lock = TakeLock(g_options.lockFile); // held until the process ends
        g_result["locked"] = lock != INVALID_HANDLE_VALUE ? "1" : "0";
        WriteResult("running");
    }
    StartChildren();

    if (!g_options.uninstallFolder.empty()) {
        if (IsInsideFolder(ModulePath(), g_options.uninstallFolder))
            ExitProcess(HandOverToTemporaryCopy());
        if (g_options.waitFor) {
            HANDLE parent = OpenProcess(SYNCHRONIZE, FALSE, g_options.waitFor);
            if (parent) {
                WaitForSingleObject(parent, 30000);
                CloseHandle(parent);
            }
        }
        Uninstall(g_options.uninstallFolder);
        Finish(g_options.exitCode);
    }
    if (g_options.silent) {
        if (!g_options.installFolder.empty() && !Install(g_options.installFolder))
            Finish(1603);
        Finish(g_options.exitCode);
    }
    RunWizard();
    return 0;
}
