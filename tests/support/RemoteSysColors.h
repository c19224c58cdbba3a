#pragma once
// Changes system colours from inside another process of the test's, as if the user picked new
// colours while it runs. Under Wine 8 a process reads the system colours once and keeps them: a
// SetSysColors in the test reaches the program's windows as WM_SYSCOLORCHANGE, but the program
// would still read its old colours. So the test loads a small library into the program
// (syscolors_helper.dll beside the test programs, through a remote thread running LoadLibraryW),
// whose own thread calls SetSysColors there with what the test left in a named section, then
// signals and unloads itself. On Windows the call changes the colours of the whole session as
// well, as it does under Wine (where they are kept in the prefix's registry): put them back.
#include <windows.h>

#include <string>
#include <vector>

namespace testsupport {

// The request the helper library reads: at most kMaxRemoteSysColors colours.
constexpr int kMaxRemoteSysColors = 16;
struct RemoteSysColorsRequest {
    LONG count;
    INT indexes[kMaxRemoteSysColors];
    COLORREF values[kMaxRemoteSysColors];
    LONG result;    // what SetSysColors answered
};

// The names of the request's section and of the event the helper sets when done, for a process.
inline std::wstring RemoteSysColorsSectionName(DWORD processId)
{
    return L"Local\\TarnwickSysColors." + std::to_wstring(processId);
}
inline std::wstring RemoteSysColorsDoneName(DWORD processId)
{
    return L"Local\\TarnwickSysColorsDone." + std::to_wstring(processId);
}

struct SysColor {
    int index;
    COLORREF value;
};

// Sets the colours from inside the process (one that the test may write to and start threads in)
// and waits until it has; false when the helper could not be loaded, did not answer in time or
// SetSysColors failed there.
bool SetSysColorsIn(HANDLE process, DWORD processId, const std::vector<SysColor>& colours, DWORD timeoutMs = 20000);

// Changes colours in this process and in the program for the length of a scope, and puts the old
// ones back in both when it ends (the program only while it still runs), also when a test stops
// half-way: the colours outlive every process of the prefix.
class ScopedSysColors {
public:
    ScopedSysColors(HANDLE process, DWORD processId);
    ScopedSysColors(const ScopedSysColors&) = delete;
    ScopedSysColors& operator=(const ScopedSysColors&) = delete;
    ~ScopedSysColors();
    // Sets the colours here, then in the program; false when either refused. Only the first
    // call's old colours are kept to put back.
    bool Set(const std::vector<SysColor>& colours);

private:
    HANDLE m_process;    // not owned
    DWORD m_processId;
    std::vector<SysColor> m_original;
};

} // namespace testsupport
