// Loaded into a program by a test (tests/support/RemoteSysColors.h): sets the system colours the
// test asked for from inside the program, signals, and unloads itself. The work runs on a thread
// of its own, after the loader is done with this library: SetSysColors sends to every top-level
// window, the program's own among them, and must not wait under the loader's lock.
#include "tests/support/RemoteSysColors.h"

namespace {

HMODULE g_self = nullptr;

DWORD WINAPI Apply(void*)
{
    const DWORD self = ::GetCurrentProcessId();
    HANDLE section = ::OpenFileMappingW(FILE_MAP_WRITE | FILE_MAP_READ, FALSE,
                                        testsupport::RemoteSysColorsSectionName(self).c_str());
    HANDLE done = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, testsupport::RemoteSysColorsDoneName(self).c_str());
    if (section && done) {
        if (auto* request = static_cast<testsupport::RemoteSysColorsRequest*>(
                ::MapViewOfFile(section, FILE_MAP_WRITE | FILE_MAP_READ, 0, 0, sizeof(testsupport::RemoteSysColorsRequest)))) {
            const LONG count = request->count;
            request->result = count > 0 && count <= testsupport::kMaxRemoteSysColors &&
                              ::SetSysColors(count, request->indexes, request->values);
            ::UnmapViewOfFile(request);
        }
        ::SetEvent(done);
    }
    if (done)
        ::CloseHandle(done);
    if (section)
        ::CloseHandle(section);
    ::FreeLibraryAndExitThread(g_self, 0);
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*)
{
    // The thread gives back the reference that loaded this library as it ends, so that the next
    // request loads it, and runs it, afresh.
    if (reason == DLL_PROCESS_ATTACH) {
        g_self = instance;
        if (HANDLE thread = ::CreateThread(nullptr, 0, Apply, nullptr, 0, nullptr))
            ::CloseHandle(thread);
    }
    return TRUE;
}
