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

inline std::wstring ServerPath()
{
    wchar_t module[MAX_PATH] = L"";
    ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring path = module;
    path.resize(path.find_last_of(L"\\/") + 1);
    return path + L"standin_browser.dll";
}

// The calls below reach the server that Registration keeps loaded.
inline void* ServerExport(const char* name)
{
    HMODULE server = ::GetModuleHandleW(L"standin_browser.dll");
    return server ? reinterpret_cast<void*>(::GetProcAddress(server, name)) : nullptr;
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
// scope, and keeps the server loaded meanwhile so that its log can be read and set before the
// first creation. Windows looks a user's own classes up first, so they go under HKEY_CURRENT_USER's classes;
// Wine 8 reads only the machine's classes (it ignores the user's), so the prefix's machine entry
// is pointed at the stand-in as well and put back as it was at the end.
class Registration {
public:
    Registration()
    {
        const std::wstring path = ServerPath();
        m_server = ::LoadLibraryW(path.c_str());
        m_ok = m_server != nullptr;
        ResetLog();
        for (const wchar_t* classId : {kBrowserClassId, kPlainObjectClassId}) {
            const std::wstring key = std::wstring(L"Software\\Classes\\CLSID\\") + classId + L"\\InprocServer32";
            Saved saved;
            saved.key = key;
            saved.existed = Read(HKEY_LOCAL_MACHINE, key, L"", saved.server) &&
                            Read(HKEY_LOCAL_MACHINE, key, L"ThreadingModel", saved.threading);
            m_saved.push_back(saved);
            for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
                m_ok = Write(root, key, path) && m_ok;
        }
    }
    ~Registration()
    {
        for (const Saved& saved : m_saved) {
            DeleteTree(HKEY_CURRENT_USER, saved.key.substr(0, saved.key.rfind(L'\\')));
            if (saved.existed) {
                HKEY key = nullptr;
                if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, saved.key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                      nullptr) == ERROR_SUCCESS) {
                    SetString(key, L"", saved.server);
                    SetString(key, L"ThreadingModel", saved.threading);
                    ::RegCloseKey(key);
                }
            } else {
                DeleteTree(HKEY_LOCAL_MACHINE, saved.key.substr(0, saved.key.rfind(L'\\')));
            }
        }
        if (m_server)
            ::FreeLibrary(m_server);
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

    // Whether the server loaded and every key was written.
    bool Ok() const { return m_ok; }

private:
    struct Saved {
        std::wstring key;
        bool existed = false;
        std::wstring server, threading;
    };
    static bool Read(HKEY root, const std::wstring& key, const wchar_t* name, std::wstring& value)
    {
        wchar_t buffer[MAX_PATH * 2] = L"";
        DWORD size = sizeof(buffer) - sizeof(wchar_t);
        if (::RegGetValueW(root, key.c_str(), *name ? name : nullptr, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
            ERROR_SUCCESS)
            return false;
        value = buffer;
        return true;
    }
    static void SetString(HKEY key, const wchar_t* name, const std::wstring& value)
    {
        ::RegSetValueExW(key, *name ? name : nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    static bool Write(HKEY root, const std::wstring& keyPath, const std::wstring& server)
    {
        HKEY key = nullptr;
        if (::RegCreateKeyExW(root, keyPath.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return false;
        SetString(key, L"", server);
        SetString(key, L"ThreadingModel", L"Apartment");
        ::RegCloseKey(key);
        return true;
    }
    static void DeleteTree(HKEY root, const std::wstring& key) { ::RegDeleteTreeW(root, key.c_str()); ::RegDeleteKeyW(root, key.c_str()); }

    HMODULE m_server = nullptr;
    bool m_ok = false;
    std::vector<Saved> m_saved;
};

} // namespace standin
