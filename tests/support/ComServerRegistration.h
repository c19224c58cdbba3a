#pragma once
// An in-process COM server of the tests (a DLL built beside the test programs) registered under
// its class ids for the length of a scope, and kept loaded meanwhile so that a test can read and
// set the server's state through its exports before the first creation.
//
// Windows looks a user's own classes up first, so they go under HKEY_CURRENT_USER's classes; Wine
// 8 reads only the machine's classes (it ignores the user's), so the prefix's machine entry is
// pointed at the server as well and put back as it was at the end.

#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {

// The path of a file beside the test program.
inline std::wstring BesideProgram(const wchar_t* name)
{
    wchar_t module[MAX_PATH] = L"";
    ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring path = module;
    path.resize(path.find_last_of(L"\\/") + 1);
    return path + name;
}

// An export of the loaded server of that name, null when it is not loaded.
inline void* ServerExport(const wchar_t* server, const char* name)
{
    HMODULE module = ::GetModuleHandleW(server);
    return module ? reinterpret_cast<void*>(::GetProcAddress(module, name)) : nullptr;
}

class ComServerRegistration {
public:
    // server: the DLL's file name beside the test program; classIds: "{...}" forms.
    ComServerRegistration(const wchar_t* server, std::initializer_list<const wchar_t*> classIds)
    {
        const std::wstring path = BesideProgram(server);
        m_server = ::LoadLibraryW(path.c_str());
        m_ok = m_server != nullptr;
        for (const wchar_t* classId : classIds) {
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
    ~ComServerRegistration()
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
    ComServerRegistration(const ComServerRegistration&) = delete;
    ComServerRegistration& operator=(const ComServerRegistration&) = delete;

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

} // namespace testsupport
