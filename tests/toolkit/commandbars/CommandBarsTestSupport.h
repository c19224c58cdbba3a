#pragma once
// What the command-bar tests share: an application whose profile is a registry key of its own, the
// value names under a key, and the text of the tip on screen.

#include "framework/Handle.h"
#include "framework/String.h"
#include "framework/window/WinApp.h"
#include "toolkit/foundation/XTPToolTipContext.h"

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
