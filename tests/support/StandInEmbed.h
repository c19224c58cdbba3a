#pragma once
// The stand-in embeddable object: an in-process COM server (standin_embed.dll, built beside the
// test programs from tests/support/standin-embed) that a document embeds by its class id, so that
// the real creation into storage, the verbs the container reads and the verbs it runs are tested
// against an object whose answers the tests know.
//
// What it does:
// - It is made through OleCreate: IPersistStorage::InitNew with the item's storage, then the
//   client site.
// - Its short user type is kShortType. It lists kVerbCount verbs (SetVerbCount changes that for
//   the objects made afterwards), numbered from 0 and all on the container's menu: kVerbNames.
// - DoVerb of one of those verbs writes "DoVerb(n)" to the log and keeps the window it was given;
//   verb 1 ("&Open") then shows the object's own window as far as the site is told
//   (OnShowWindow(TRUE)); Close tells the site it went (OnShowWindow(FALSE)). Any other verb
//   answers OLEOBJ_S_INVALIDVERB.

#include "tests/support/ComServerRegistration.h"

#include <windows.h>

#include <string>

namespace standin_embed {

constexpr wchar_t kServer[] = L"standin_embed.dll";
constexpr wchar_t kClassId[] = L"{3B9A6C71-2F4E-4D8A-9C15-7E0B2A4D6F13}";
constexpr CLSID kClsid = {0x3B9A6C71, 0x2F4E, 0x4D8A, {0x9C, 0x15, 0x7E, 0x0B, 0x2A, 0x4D, 0x6F, 0x13}};
constexpr wchar_t kShortType[] = L"Stand-in";
constexpr int kVerbCount = 3;
constexpr const wchar_t* kVerbNames[kVerbCount] = {L"&Edit", L"&Open", L"&Stamp"};

// What the object saw. The events are words separated by single spaces, in the order they came:
//   InitNew SetClientSite(site) SetClientSite(null) DoVerb(n) Close Release(last)
struct Log {
    int liveObjects;       // objects not yet released
    int verbsRun;          // DoVerb calls with a listed verb
    LONG lastVerb;         // the last of them (-1 before any)
    HWND verbParent;       // the window the last of them was given
    wchar_t events[2048];
};

inline void* ServerExport(const char* name)
{
    return testsupport::ServerExport(kServer, name);
}

// The object's log, null when the server is not loaded.
inline Log* GetLog()
{
    auto get = reinterpret_cast<Log* (*)()>(ServerExport("StandInEmbedLog"));
    return get ? get() : nullptr;
}

// Empties the log (the live-object count stays) and gives later objects all their verbs again.
inline void ResetLog()
{
    if (auto reset = reinterpret_cast<void (*)()>(ServerExport("StandInEmbedResetLog")))
        reset();
}

// The number of verbs (0 to kVerbCount) the objects made from now on list.
inline void SetVerbCount(int count)
{
    if (auto set = reinterpret_cast<void (*)(int)>(ServerExport("StandInEmbedSetVerbCount")))
        set(count);
}

inline std::wstring Events()
{
    const Log* log = GetLog();
    return log ? log->events : L"";
}

// Registers the object's class for the length of the scope, with an empty log.
class Registration : public testsupport::ComServerRegistration {
public:
    Registration() : ComServerRegistration(kServer, {kClassId}) { ResetLog(); }
};

} // namespace standin_embed
