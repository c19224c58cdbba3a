#pragma once
// What the command-bar tests share: an application whose profile is a registry key of its own, the
// value names under a key, and the text of the tip on screen.

#include "framework/Handle.h"
#include "framework/String.h"
#include "framework/window/WinApp.h"
#include "toolkit/foundation/XTPToolTipContext.h"

#include <commctrl.h>

#include <atomic>
#include <set>
#include <string>

// An application whose profile lives under HKCU\Software\TarnwickTests\<stem>-<process id>,
// removed at the end.
class RegistryApp {
public:
    explicit RegistryApp(const wchar_t* stem = L"CommandBarsOptions") : m_app(Name(stem))
    {
        m_app.SetRegistryKey(L"TarnwickTests");
        m_path = CString(L"Software\\TarnwickTests\\") + m_app.m_pszProfileName;
        RegDeleteTreeW(HKEY_CURRENT_USER, m_path);
    }
    ~RegistryApp() { RegDeleteTreeW(HKEY_CURRENT_USER, m_path); }

    CString SectionPath(const wchar_t* section) const { return m_path + L"\\" + section; }

private:
    static CString Name(const wchar_t* stem)
    {
        CString name;
        name.Format(L"%s-%lu", stem, GetCurrentProcessId());
        return name;
    }
    CWinApp m_app;
    CString m_path;
};

inline std::set<std::wstring> RegistryValueNames(const wchar_t* path)
{
    std::set<std::wstring> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    UniqueRegKey owned(key);
    for (DWORD i = 0;; i++) {
        wchar_t name[256];
        DWORD length = 256;
        if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.insert(name);
    }
    return names;
}

// The text of the tip the context shows on screen, empty while none shows.
inline std::wstring ShownTipText(CXTPToolTipContext* tips)
{
    auto* tip = dynamic_cast<CXTPToolTipContextToolTip*>(tips->GetToolTip());
    if (!tip || !tip->GetSafeHwnd() || !::IsWindowVisible(tip->GetSafeHwnd()) || !tip->GetShownTool())
        return {};
    CXTPToolTipContextToolTip::TOOLITEM tool = *tip->GetShownTool();
    return std::wstring(tip->GetToolText(tool).GetString());
}

// A focused edit box of the test's own that counts the key releases and characters dispatched to
// it: a mouse loop of the bars that dispatches the messages it does not take hands the box
// WM_KEYDOWN and WM_KEYUP of a key typed meanwhile, and a WM_CHAR only when it translates them.
class KeyCountingEdit {
public:
    // A child edit box of parent, given the focus; false when it cannot be made.
    bool Make(HWND parent)
    {
        m_window = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 60, 20, parent, nullptr,
                                     ::GetModuleHandleW(nullptr), nullptr);
        if (!m_window || !::SetWindowSubclass(m_window, Count, 1, reinterpret_cast<DWORD_PTR>(this)))
            return false;
        ::SetFocus(m_window);
        return ::GetFocus() == m_window;
    }
    ~KeyCountingEdit()
    {
        if (m_window && ::IsWindow(m_window)) {
            ::RemoveWindowSubclass(m_window, Count, 1);
            ::DestroyWindow(m_window);
        }
    }
    HWND Window() const { return m_window; }
    std::atomic<int> keyUps{0};
    std::atomic<int> chars{0};

private:
    static LRESULT CALLBACK Count(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
    {
        auto* self = reinterpret_cast<KeyCountingEdit*>(data);
        if (message == WM_KEYUP)
            ++self->keyUps;
        else if (message == WM_CHAR)
            ++self->chars;
        return ::DefSubclassProc(window, message, wParam, lParam);
    }
    HWND m_window = nullptr;
};
