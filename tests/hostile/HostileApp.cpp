/*
 * Hands out one application per process for profile state: the program's own when it has one,
 * otherwise one made here and named by the process id. Its profile key, Software\<registry
 * key>\<profile name> under HKCU, is deleted at exit only when the application was made here.
 */
#include "tests/hostile/HostileHarness.h"

#include "framework/window/WinApp.h"

#include <memory>

namespace hostile {

namespace {

// Made once; its profile key goes with the process.
class ProcessApp {
public:
    ProcessApp()
    {
        if (AfxGetApp()) {
            m_app = AfxGetApp();
        } else {
            // The process id makes this application's name, and with it the profile name, differ
            // from process to process.
            m_name = L"Hostile-" + std::to_wstring(::GetCurrentProcessId());
            m_owned = std::make_unique<CWinApp>(m_name.c_str());
            m_owned->SetRegistryKey(L"TarnwickTests");
            m_app = m_owned.get();
        }
        m_key = L"Software\\";
        m_key += m_app->m_pszRegistryKey ? m_app->m_pszRegistryKey : L"";
        m_key += L"\\";
        m_key += m_app->m_pszProfileName ? m_app->m_pszProfileName : L"";
    }
    ~ProcessApp()
    {
        if (m_owned) {
            ::RegDeleteTreeW(HKEY_CURRENT_USER, m_key.c_str());
            ::RegDeleteKeyW(HKEY_CURRENT_USER, m_key.c_str());
        }
    }
    CWinApp* App() const { return m_app; }
    const std::wstring& Key() const { return m_key; }

private:
    std::wstring m_name;
    std::unique_ptr<CWinApp> m_owned;
    CWinApp* m_app = nullptr;
    std::wstring m_key;
};

ProcessApp& TheApp()
{
    // Made on the first call and destroyed at process exit, which is when an owned profile key is
    // removed.
    static ProcessApp app;
    return app;
}

} // namespace

CWinApp* ProfileApp()
{
    return TheApp().App();
}

std::wstring ProfileKey()
{
    return TheApp().Key();
}

} // namespace hostile
