#pragma once
// CXTPPropExchangeRegistry: the property exchange over a registry key. A section is a subkey,
// a value a named registry value: integers as REG_DWORD, floats and doubles as REG_BINARY of
// their raw bytes, texts, rectangles and sizes as REG_SZ. The section key is opened (created when
// saving; a loading exchange never creates one, and a missing section loads its defaults) on the
// first value and held until the exchange dies or the section is emptied; sections never outlive
// the exchange that made them. A load asks the key for each value as the value is asked for, so
// it reads what the registry holds at that moment.

#include "framework/Handle.h"
#include "toolkit/foundation/XTPPropExchange.h"

#include <windows.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Registry names compare without regard to case.
struct RegistryNameLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const { return _wcsicmp(a.c_str(), b.c_str()) < 0; }
};
using RegistryNameSet = std::set<std::wstring, RegistryNameLess>;

struct RegistryStoredValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
};

// What a key holds: values by name, with their type and bytes, and the names of its subkeys.
struct RegistryKeyContents {
    std::map<std::wstring, RegistryStoredValue, RegistryNameLess> values;
    RegistryNameSet subkeys;
};

// What a reading may still take before it is refused: keys, and bytes. A value costs its name
// and data, a subkey its name, and each of them kEntryCost more for what keeping it costs, so that
// a key of a million empty values is as large as its memory says. Counts and lengths come from
// RegQueryInfoKey and are checked before anything is read: a key that says it holds more than is
// left is refused whole, without a buffer made for it.
struct RegistryReadBudget {
    static constexpr size_t kEntryCost = 64;
    // What one key may hold: its subkeys, and the bytes of its names and data. Stored state past
    // them has gone wrong; a single value larger than kMaxBytes is not read either.
    static constexpr size_t kMaxKeys = 4096;
    static constexpr size_t kMaxBytes = 4 * 1024 * 1024;

    size_t keys = kMaxKeys;
    size_t bytes = kMaxBytes;

    // Takes what is asked when it is left; false (and nothing taken) when it is not.
    bool Take(size_t moreKeys, size_t moreBytes);
};

// Reads the key's values, and the names of its subkeys when asked, within the budget; false when
// the key changed under the reading (a value or subkey more or less, one grown), could not be
// read, or holds more than the budget has left (the budget may then have been drawn on).
bool ReadRegistryKeyContents(HKEY key, RegistryKeyContents& contents, bool withSubkeys, RegistryReadBudget& budget);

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
    // a save cut short leaves what the section held, never a tree deleted and half written anew.
    void BeginRewrite() override;
    BOOL EndRewrite() override;
    BOOL ExchangeValue(const wchar_t* name, VARTYPE type, void* value, const void* defaultValue) override;
    BOOL ExchangeBlob(const wchar_t* name, BYTE*& data, DWORD& size) override;
    BOOL IsBinaryStore() override;

private:
    // A section under a key of its parent (which may be null when the parent failed to open).
    struct SectionTag {};
    CXTPPropExchangeRegistry(SectionTag, BOOL loading, HKEY parentKey, const wchar_t* section);

    // The keyed stores' rules reach these through this store's type.
    friend class CXTPPropExchange;
    BOOL SaveKeyedValue(const wchar_t* name, VARTYPE type, void* value, const void* effectiveDefault)
    {
        return SaveKeyedValueOf(*this, name, type, value, effectiveDefault);
    }
    BOOL LoadStoredValue(const wchar_t* name, VARTYPE type, void* value, const void* effectiveDefault);
    BOOL WriteStoredValue(const wchar_t* name, VARTYPE type, void* value, const void* effectiveDefault);
    void RemoveStoredValue(const wchar_t* name);
    // The value's bytes and type, asked of the section's key; false when it is absent or cannot
    // be read.
    bool QueryBytes(const wchar_t* name, std::vector<BYTE>& bytes, DWORD& type) const;
    // Writes a value unless a rewrite knows the key holds it already.
    bool SetValue(const wchar_t* name, DWORD type, const BYTE* data, DWORD size);

    using NameSet = RegistryNameSet;
    using KeyContents = RegistryKeyContents;
    // A rewrite in progress, shared by the rewritten section and every section made under it:
    // per key (its path below the rewritten one, "" for that one) what it held when it opened,
    // the values written since and the subkeys opened since.
    struct RewrittenKey {
        std::shared_ptr<const KeyContents> before;    // never null once the key is entered
        std::map<std::wstring, RegistryStoredValue, RegistryNameLess> written;
        NameSet opened;
    };
    struct Rewrite {
        std::map<std::wstring, RewrittenKey> keys;
    };
    // The key as it opened for a rewrite: read whole (a new key holds nothing), entered as opened
    // in its parent's record. A key entered before in the same rewrite keeps what it held then.
    void EnterRewrite(bool created);
    // Brings every key of the rewrite to what it wrote, from what each held when it was entered
    // (the values were written as they came: only what was not written again goes); false when a
    // key could not be reached.
    bool SettleRewrite(const Rewrite& rewrite);
    // Opens (creating it when saving) this section's key under the parent's key.
    LONG OpenSectionKey(HKEY& key, DWORD* disposition);

    UniqueRegKey m_sectionKey;
    HKEY m_hParentKey;           // not owned unless m_ownedParentKey holds it
    UniqueRegKey m_ownedParentKey;
    CString m_strSectionName;
    std::shared_ptr<Rewrite> m_rewrite;    // shared with the rewritten section; null outside one
    std::wstring m_rewritePath;            // this key's path below the rewritten section's key
};
