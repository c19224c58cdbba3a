#pragma once
// The stand-in browser: an in-process COM server (standin_browser.dll, built beside the test
// programs from tests/support/standin-browser) that the tests register under the web browser's
// class id, because this Wine has no HTML engine. Creating the browser then runs the real
// activation (the registry, the DLL's class factory) and the real in-place hosting.
//
// What it does, so that tests can compute what to expect:
// - In place it makes a child window of the window it is activated in, at the rectangle given, and
//   moves it to every rectangle SetObjectRects gives.
// - Navigate sets the ready state to 1 (loading) and posts its window a message; only when that
//   message is dispatched does the state become 4 (complete). A test can keep it loading.
// - The document answers "body" through IDispatch; the body answers "innerHTML" (get and put),
//   "scrollWidth" and "scrollHeight". The body's text, tags left out, flows as words (split at
//   blanks, kCharWidth pixels a character, no space between words) into lines of kLineHeight at the
//   window's width; a word wider than the window sits alone on its line. scrollWidth is the larger
//   of the window's width and the widest line; scrollHeight is the lines' height.
// - It paints the page's background (the "bgColor=#rrggbb" of the about: address it navigated
//   to, white without one) and each word as a black bar kWordBarHeight high, kWordBarTop below the
//   top of its line, one pixel narrower than the word.
// - Every call that matters is written to a log the tests read (Log below).

#include "tests/support/ComServerRegistration.h"

#include <windows.h>

#include <string>
#include <vector>

namespace standin {

constexpr int kCharWidth = 10;
constexpr int kLineHeight = 16;
constexpr int kWordBarTop = 4;
constexpr int kWordBarHeight = 8;

// The browser's class id, which the stand-in answers.
constexpr wchar_t kBrowserClassId[] = L"{8856F961-340A-11D0-A96B-00C04FD705A2}";
// A second class of the server: an object that is no OLE control (it has no IOleObject).
constexpr wchar_t kPlainObjectClassId[] = L"{5E1D0C2B-7A0B-4C57-9B8E-3F1A6C2D4E91}";

// What the stand-in saw. The events are words separated by single spaces, in the order they came:
//   SetClientSite(container) / SetClientSite(dochost) / SetClientSite(other) / SetClientSite(null)
//       the site handed over answers IOleInPlaceSite (a container's own site), IDocHostUIHandler,
//       neither, or there is none
//   DoVerb InPlaceDeactivate Close Navigate Ready SetObjectRects Release(last)
struct Log {
    int liveObjects;          // browser, document and body objects not yet released
    int readyState;
    int readyStateQueries;
    wchar_t lastUrl[1024];    // the last address navigated to (cut to fit)
    wchar_t bodyHtml[1024];   // the body's markup (cut to fit)
    HWND window;              // the browser's window, while in place
    HWND activationParent;    // the window DoVerb was given
    RECT activationRect;      // the position the in-place site gave
    RECT lastObjectRect;
    IUnknown* clientSite;     // the site held now (its IUnknown identity; no reference counted)
    DWORD hostFlags;          // GetHostInfo's flags of the last site that answered IDocHostUIHandler
    DWORD hostDoubleClick;
    HRESULT hostContextMenu;  // ShowContextMenu's answer of that site
    HRESULT hostTranslate;    // TranslateAccelerator's answer of that site
    wchar_t events[4096];
};

using GetLogFn = Log* (*)();
using SetNeverReadyFn = void (*)(BOOL);

constexpr wchar_t kServer[] = L"standin_browser.dll";

// The calls below reach the server that Registration keeps loaded.
inline void* ServerExport(const char* name)
{
    return testsupport::ServerExport(kServer, name);
}

// The stand-in's log, null when the server is not loaded.
inline Log* GetLog()
{
    auto get = reinterpret_cast<GetLogFn>(ServerExport("StandInBrowserLog"));
    return get ? get() : nullptr;
}

// Empties the log (the live-object count stays) and switches never-ready off.
inline void ResetLog()
{
    if (auto reset = reinterpret_cast<void (*)()>(ServerExport("StandInBrowserResetLog")))
        reset();
}

// Keeps every later navigation loading (ready state 1) for ever, or not.
inline void SetNeverReady(BOOL never)
{
    if (auto set = reinterpret_cast<SetNeverReadyFn>(ServerExport("StandInBrowserSetNeverReady")))
        set(never);
}

// The events of the log as one string, empty without a log.
inline std::wstring Events()
{
    const Log* log = GetLog();
    return log ? log->events : L"";
}

// Registers the stand-in as the browser's class (and the plain object's) for the length of the
// scope (testsupport::ComServerRegistration), with an empty log.
class Registration : public testsupport::ComServerRegistration {
public:
    Registration() : ComServerRegistration(kServer, {kBrowserClassId, kPlainObjectClassId}) { ResetLog(); }
};

} // namespace standin
