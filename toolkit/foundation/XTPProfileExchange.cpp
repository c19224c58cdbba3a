#include "toolkit/foundation/XTPProfileExchange.h"

#include "framework/window/WinApp.h"
#include "toolkit/foundation/XTPPropExchangeIniFile.h"
#include "toolkit/foundation/XTPPropExchangeRegistry.h"

ProfileExchangeHolder::ProfileExchangeHolder(BOOL loading, const wchar_t* section)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    if (app->m_pszRegistryKey && *app->m_pszRegistryKey) {
        // Loading and saving alike: a first run loads from the (new, empty) key, so every value
        // takes its default there, as it does from a key that holds no such section.
        m_hAppKey = app->GetAppRegistryKey();
        if (m_hAppKey)
            m_pExchange = new CXTPPropExchangeRegistry(loading, m_hAppKey, section);
        return;
    }
    auto* ini = new CXTPPropExchangeIniFile(loading, nullptr, section);
    if (app->m_pszProfileName)
        ini->AssignFile(app->m_pszProfileName);
    m_pExchange = ini;
}

ProfileExchangeHolder::~ProfileExchangeHolder()
{
    if (m_pExchange)
        m_pExchange->InternalRelease();
    if (m_hAppKey)
        ::RegCloseKey(m_hAppKey);
}
