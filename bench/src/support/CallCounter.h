/*
 * Hooks chosen user32, advapi32 and ole32 imports of the running executable so that each call
 * bumps a counter. CountSystemCalls names each function once; CountCallsTo stores the real address
 * in that function's CountingForwarder and rewrites the matching import slots to the forwarder's
 * Call. Call then increments g_callCounts at the function's CountedCall index and passes its
 * arguments on. Calls made before CountSystemCalls runs are not counted.
 */
#pragma once
// Counts calls to chosen system functions made by this program's own code, by pointing the
// entries of the executable's import table at counting forwarders. The libraries are linked
// statically, so every call the toolkit makes goes through that table. Used by the benchmark to
// report what a relayout costs in calls, which a loaded machine does not blur as it does times.

#include <windows.h>

#include <cstring>

namespace bench {

// The order sets the index into kCallNames and g_callCounts, and kCallCount is their size. A new
// call needs an entry here, its name at the same place in kCallNames, and a BENCH_COUNT line.
enum CountedCall {
    kCallSetWindowPos,
    kCallDeferWindowPos,
    kCallEndDeferWindowPos,
    kCallMoveWindow,
    kCallInvalidateRect,
    kCallRedrawWindow,
    kCallShowWindow,
    kCallSetParent,
    kCallCreateWindowExW,
    kCallDestroyWindow,
    kCallRegCreateKeyExW,
    kCallRegOpenKeyExW,
    kCallRegQueryValueExW,
    kCallRegSetValueExW,
    kCallRegDeleteValueW,
    kCallRegDeleteTreeW,
    kCallRegCloseKey,
    kCallRegQueryInfoKeyW,
    kCallRegEnumValueW,
    kCallRegEnumKeyExW,
    kCallRegisterDragDrop,
    kCallCount
};

inline const char* const kCallNames[kCallCount] = {
    "SetWindowPos",    "DeferWindowPos",  "EndDeferWindowPos", "MoveWindow",       "InvalidateRect",
    "RedrawWindow",    "ShowWindow",      "SetParent",         "CreateWindowExW",  "DestroyWindow",
    "RegCreateKeyExW", "RegOpenKeyExW",   "RegQueryValueExW",  "RegSetValueExW",   "RegDeleteValueW",
    "RegDeleteTreeW",  "RegCloseKey",     "RegQueryInfoKeyW", "RegEnumValueW",    "RegEnumKeyExW",
    "RegisterDragDrop",
};

// One counter per CountedCall, zero at start as a namespace-scope variable; nothing here resets
// it.
inline long g_callCounts[kCallCount];

template <int Id, class Function>
struct CountingForwarder;

template <int Id, class Result, class... Args>
struct CountingForwarder<Id, Result(WINAPI*)(Args...)> {
    // There is one per Id and signature, so each counted function keeps its own target.
    static inline Result(WINAPI* real)(Args...) = nullptr;
    static Result WINAPI Call(Args... args)
    {
        ++g_callCounts[Id];
        return real(args...);
    }
};

// Points the import-table entry of `name` (from `dll`) at the forwarder; false when the
// executable does not import it.
template <int Id, class Function>
bool CountCallsTo(const char* dll, const char* name, Function real)
{
    using Forwarder = CountingForwarder<Id, Function>;
    Forwarder::real = real;
    auto* base = reinterpret_cast<BYTE*>(::GetModuleHandleW(nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    // e_lfanew is the offset of the NT headers from the image base; every address read below is
    // such an offset added to base.
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress)
        return false;
    bool patched = false;
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name;
         ++entry) {
        if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), dll) != 0)
            continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
        // The name list and the slot list run in step and end with a zero entry; ordinal imports
        // carry no name to compare, so they are skipped.
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) != 0)
                continue;
            // The import slot may be read-only, so it is made writable for the one store and its
            // old protection is put back.
            DWORD old = 0;
            ::VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &old);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(&Forwarder::Call);
            ::VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), old, &old);
            // The walk goes on after a match, so every descriptor naming the same DLL gets
            // patched.
            patched = true;
        }
    }
    return patched;
}

inline void CountSystemCalls()
{
// kCall##name gives the counter index and #name the exported name, both from one token. A function
// the executable does not import stays uncounted, since the false result is ignored.
#define BENCH_COUNT(dll, name) CountCallsTo<kCall##name>(dll, #name, &::name)
    BENCH_COUNT("user32.dll", SetWindowPos);
    BENCH_COUNT("user32.dll", DeferWindowPos);
    BENCH_COUNT("user32.dll", EndDeferWindowPos);
    BENCH_COUNT("user32.dll", MoveWindow);
    BENCH_COUNT("user32.dll", InvalidateRect);
    BENCH_COUNT("user32.dll", RedrawWindow);
    BENCH_COUNT("user32.dll", ShowWindow);
    BENCH_COUNT("user32.dll", SetParent);
    BENCH_COUNT("user32.dll", CreateWindowExW);
    BENCH_COUNT("user32.dll", DestroyWindow);
    BENCH_COUNT("advapi32.dll", RegCreateKeyExW);
    BENCH_COUNT("advapi32.dll", RegOpenKeyExW);
    BENCH_COUNT("advapi32.dll", RegQueryValueExW);
    BENCH_COUNT("advapi32.dll", RegSetValueExW);
    BENCH_COUNT("advapi32.dll", RegDeleteValueW);
    BENCH_COUNT("advapi32.dll", RegDeleteTreeW);
    BENCH_COUNT("advapi32.dll", RegCloseKey);
    BENCH_COUNT("advapi32.dll", RegQueryInfoKeyW);
    BENCH_COUNT("advapi32.dll", RegEnumValueW);
    BENCH_COUNT("advapi32.dll", RegEnumKeyExW);
    BENCH_COUNT("ole32.dll", RegisterDragDrop);
#undef BENCH_COUNT
}

} // namespace bench
