#pragma once
// CXTPPropExchangeRegistry: the property exchange over a registry key. A section is a subkey,
// a value a named registry value: integers as REG_DWORD, floats and doubles as REG_BINARY of
// their raw bytes, texts, rectangles and sizes as REG_SZ. The section key is opened (created when
// saving; a loading exchange never creates one, and a missing section loads its defaults) on the
// first value and held until the exchange dies or the section is emptied; sections never outlive
// the exchange that made them.

#include "framework/Handle.h"
#include "toolkit/foundation/XTPPropExchange.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CXTPPropExchangeRegistry : public CXTPPropExchange {
    DECLARE_DYNAMIC(CXTPPropExchangeRegistry)
public:
    // parentKey: not owned. Null means the application's key under HKEY_CURRENT_USER (see
    // SetApplicationKey), opened here and closed with this exchange.
    CXTPPropExchangeRegistry(BOOL loading, HKEY parentKey, const wchar_t* section);
    ~CXTPPropExchangeRegistry() override;

    // The application's key below HKEY_CURRENT_USER ("Software\<company>\<program>"), set once at
    // start-up; an exchange made without a parent key stores there. Empty: such exchanges fail.
    static void SetApplicationKey(const wchar_t* subKey);

    BOOL OpenStore() override;
    CXTPPropExchange* GetSection(const wchar_t* name) override;
    void EmptySection() override;
    // Reads what the section holds (its values and the names of its subkeys) as each key opens,
    // writes only the values that differ and, at the end, removes what was not written again:
    // saving what the registry already holds then costs reads, not a deleted tree written anew.
    void BeginRewrite() override;
    void EndRewrite() override;
    BOOL ExchangeValue(const wchar_t* name, VARTYPE type, void* value, const void* defaultValue) override;
    BOOL ExchangeBlob(const wchar_t* name, BYTE*& data, DWORD& size) override;
    BOOL IsBinaryStore() override;

private:
    // A section under a key of its parent (which may be null when the parent failed to open).
    struct SectionTag {};
    CXTPPropExchangeRegistry(SectionTag, BOOL loading, HKEY parentKey, const wchar_t* section);

    BOOL LoadStoredValue(const wchar_t* name, VARTYPE type, void* value, const void* effectiveDefault) override;
    BOOL WriteStoredValue(const wchar_t* name, VARTYPE type, void* value, const void* effectiveDefault) override;
    void RemoveStoredValue(const wchar_t* name) override;
    // The value's bytes; false when it is absent or cannot be read.
    bool QueryBytes(const wchar_t* name, std::vector<BYTE>& bytes, DWORD& type) const;
    // The value's bytes and type, from what was read when the key opened when it was.
    bool FindValue(const wchar_t* name, std::vector<BYTE>& bytes, DWORD& type) const;
    // Writes a value unless a rewrite knows the key holds it already.
    bool SetValue(const wchar_t* name, DWORD type, const BYTE* data, DWORD size);

    // Registry names compare without regard to case.
    struct NoCase {
        bool operator()(const std::wstring& a, const std::wstring& b) const { return _wcsicmp(a.c_str(), b.c_str()) < 0; }
    };
    using NameSet = std::set<std::wstring, NoCase>;
    // What a key held when it opened: values by name, with their type and bytes, and subkeys.
    struct StoredValue {
        DWORD type = REG_NONE;
        std::vector<BYTE> bytes;
    };
    struct KeyContents {
        std::map<std::wstring, StoredValue, NoCase> values;
        NameSet subkeys;
    };
    // Reads the key's values, and the names of its subkeys when asked (a load needs none); false
    // when it changed under the reading or could not be read.
    static bool ReadKeyContents(HKEY key, KeyContents& contents, bool withSubkeys);
    // A rewrite in progress, shared by the rewritten section and every section made under it:
    // per key (its path below the rewritten one, "" for that one) what it held when it opened,
    // the values written since and the subkeys opened since.
    struct RewrittenKey {
        KeyContents before;
        NameSet written;
        NameSet opened;
    };
    struct Rewrite {
        std::map<std::wstring, RewrittenKey> keys;
    };
    // The key as it opened for a rewrite: read whole (a new key holds nothing), entered as opened
    // in its parent's record.
    void EnterRewrite(bool created);

    UniqueRegKey m_sectionKey;
    HKEY m_hParentKey;           // not owned unless m_ownedParentKey holds it
    UniqueRegKey m_ownedParentKey;
    CString m_strSectionName;
    // Loading: the key read whole when it opened, so that each value, and each value that is
    // not there, costs no further call; null when it could not be read (values are then asked
    // for one by one).
    std::unique_ptr<KeyContents> m_contents;
    std::shared_ptr<Rewrite> m_rewrite;    // shared with the rewritten section; null outside one
    std::wstring m_rewritePath;            // this key's path below the rewritten section's key
};
