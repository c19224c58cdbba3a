#pragma once
// CXTPPropExchangeRegistry: the property exchange over a registry key. A section is a subkey,
// a value a named registry value: integers as REG_DWORD, floats and doubles as REG_BINARY of
// their raw bytes, texts, rectangles and sizes as REG_SZ. The section key is opened (created when
// saving; a loading exchange never creates one, and a missing section loads its defaults) on the
// first value and held until the exchange dies or the section is emptied; sections never outlive
// the exchange that made them. A load asks the key for each value as the value is asked for, so
// it reads what the registry holds at that moment. Working from the process's copy of a tree
// (UseTreeCache), a rewrite opens only the keys whose values it changes.

#include "framework/Handle.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "toolkit/foundation/XTPRegistryTreeCache.h"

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

    // Rewrites of this section and the sections under it compare against the process's copy of
    // the section's tree (CXTPRegistryTreeCache) instead of reading each key: a rewrite opens only
    // the keys it changes. parentPath is the parent key's path below HKEY_CURRENT_USER. Call it
    // before anything is exchanged; a loading exchange ignores it.
    void UseTreeCache(const wchar_t* parentPath);

    BOOL OpenStore() override;
    CXTPPropExchange* GetSection(const wchar_t* name) override;
    void EmptySection() override;
    // Reads what the section holds (its values and the names of its subkeys) as each key opens,
    // writes only the values that differ and, at the end, removes what was not written again:
    // saving what the registry already holds then costs reads, not a deleted tree written anew.
    // A rewrite that worked from the copied tree checks the copy's watch at the end: when anything
    // changed the tree since the copy was read (another process saving the same section, or this
    // rewrite itself), the rewritten keys are read again and brought to what was written.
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
    // The key as it opened for a rewrite: read whole (a new key holds nothing; a key of the copied
    // tree holds what the copy says), entered as opened in its parent's record. A key entered
    // before in the same rewrite keeps what it held then.
    void EnterRewrite(bool created);
    // How a rewritten key stands now, and what bringing it to what the rewrite wrote took.
    enum class Settled { Already, Changed, Failed };
    // Brings every key of the rewrite to what it wrote: from what each held when it was entered
    // (the values were written as they came: only what was not written again goes), or, with
    // readAgain, from what each holds now (values that differ are written as well).
    Settled SettleRewrite(const Rewrite& rewrite, bool readAgain);

    // The copied tree of the section UseTreeCache was called on, shared by it and every section
    // made under it, asked for once: null when the registry is to be asked instead.
    struct TreeSource {
        HKEY parentKey = nullptr;    // the cached section's parent: not owned, outlives the sections
        std::wstring section;        // the cached section's name under it
        std::wstring path;           // and its path below HKEY_CURRENT_USER
        bool asked = false;
        std::shared_ptr<const RegistryTreeNode> tree;
        const RegistryTreeNode* Get();
    };
    // This key's path below the cached section's parent (UseTreeCache was called).
    std::wstring PathBelowCachedParent() const;
    // This key in the copied tree; null when there is no copy or the copy has no such key.
    const RegistryTreeNode* CopiedNode() const;
    // Opens (creating it when saving) this section's key: under the parent's key, or from the
    // cached section's parent by path when the parent was never opened (its values were all in
    // the copy).
    LONG OpenSectionKey(HKEY& key, DWORD* disposition);
    // The key for a change: a section that stood unopened on the copy opens it now.
    HKEY KeyForChange();
    // Deletes this section's key and all below it.
    void DeleteSectionTree();

    UniqueRegKey m_sectionKey;
    HKEY m_hParentKey;           // not owned unless m_ownedParentKey holds it
    UniqueRegKey m_ownedParentKey;
    CString m_strSectionName;
    std::shared_ptr<TreeSource> m_treeSource;    // null without UseTreeCache
    std::wstring m_treePath;                     // this key's path below the cached section
    // Rewriting a key the copy holds: nothing is opened until a value differs.
    bool m_openOnChange = false;
    std::shared_ptr<Rewrite> m_rewrite;    // shared with the rewritten section; null outside one
    std::wstring m_rewritePath;            // this key's path below the rewritten section's key
    // Emptied inside a rewrite (itself or a section above it): the copied tree no longer says
    // what it holds.
    bool m_emptiedInRewrite = false;
};
