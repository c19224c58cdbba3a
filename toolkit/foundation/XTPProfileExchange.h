#pragma once
// A property exchange on one section of the application's profile, for every toolkit part that
// keeps its state there (the command bars, the docking layouts).
#include "toolkit/foundation/XTPPropExchange.h"

#include <windows.h>

// The registry store under the application's key when it has a registry key, else the ini store
// on its profile file. Null (Get) without an application, or when the application's key can be
// neither opened nor made (it is made when missing, for loading too: a first run loads defaults
// from the new, empty key).
class ProfileExchangeHolder {
public:
    ProfileExchangeHolder(BOOL loading, const wchar_t* section);
    ProfileExchangeHolder(const ProfileExchangeHolder&) = delete;
    ProfileExchangeHolder& operator=(const ProfileExchangeHolder&) = delete;
    ~ProfileExchangeHolder();

    CXTPPropExchange* Get() const { return m_pExchange; }
    CXTPPropExchange* operator->() const { return m_pExchange; }

private:
    HKEY m_hAppKey = nullptr;        // owned; outlives the exchange that stores under it
    CXTPPropExchange* m_pExchange = nullptr; // owned (reference)
};
