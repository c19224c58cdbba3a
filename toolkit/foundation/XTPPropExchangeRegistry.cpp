#include "toolkit/foundation/XTPPropExchangeRegistry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

IMPLEMENT_DYNAMIC(CXTPPropExchangeRegistry, CXTPPropExchange)

bool RegistryReadBudget::Take(size_t moreKeys, size_t moreBytes)
{
    if (moreKeys > keys || moreBytes > bytes)
        return false;
    keys -= moreKeys;
    bytes -= moreBytes;
    return true;
}

bool ReadRegistryKeyContents(HKEY key, RegistryKeyContents& contents, bool withSubkeys, RegistryReadBudget& budget)
{
    DWORD subkeys = 0;
    DWORD longestSubkey = 0;
    DWORD values = 0;
    DWORD longestName = 0;
    DWORD longestData = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &longestSubkey, nullptr, &values, &longestName,
                         &longestData, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    // Refused on what the key says it holds, before a buffer is made: every entry costs at
    // least its bookkeeping, the longest name and data must fit what is left, and the subkeys
    // count against the keys.
    const size_t entries = size_t{values} + (withSubkeys ? size_t{subkeys} : 0);
    if (entries > budget.bytes / RegistryReadBudget::kEntryCost ||
        (withSubkeys && subkeys > budget.keys) ||
        size_t{std::max(longestName, longestSubkey)} * sizeof(wchar_t) > budget.bytes || longestData > budget.bytes)
        return false;
    try {
        // The lengths are in characters without the terminating zero; data in bytes.
        std::vector<wchar_t> name(std::max(longestName, longestSubkey) + 1);
        std::vector<BYTE> data(std::max<DWORD>(longestData, 1));
        for (DWORD i = 0; i < values; ++i) {
            DWORD nameLength = static_cast<DWORD>(name.size());
            DWORD dataSize = static_cast<DWORD>(data.size());
            DWORD type = REG_NONE;
            // A key that changes while it is read (ERROR_MORE_DATA, ERROR_NO_MORE_ITEMS) is not
            // known whole.
            if (RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &dataSize) != ERROR_SUCCESS ||
                !budget.Take(0, RegistryReadBudget::kEntryCost + nameLength * sizeof(wchar_t) + dataSize))
                return false;
            RegistryStoredValue& stored = contents.values[std::wstring(name.data(), nameLength)];
            stored.type = type;
            stored.bytes.assign(data.begin(), data.begin() + dataSize);
        }
        for (DWORD i = 0; withSubkeys && i < subkeys; ++i) {
            DWORD nameLength = static_cast<DWORD>(name.size());
            if (RegEnumKeyExW(key, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
                !budget.Take(0, RegistryReadBudget::kEntryCost + nameLength * sizeof(wchar_t)))
                return false;
            contents.subkeys.insert(std::wstring(name.data(), nameLength));
        }
    } catch (const std::bad_alloc&) {
        // Within the limits and still no memory: the key is not read, as if it were too large.
        return false;
    }
    return true;
}

namespace {

// A key's path below the rewritten section split into its parent's path ("" for a key right
// under the section) and its own name.
std::pair<std::wstring, std::wstring> SplitRewritePath(const std::wstring& path)
{
    const size_t split = path.rfind(L'\\');
    if (split == std::wstring::npos)
        return {std::wstring(), path};
    return {path.substr(0, split), path.substr(split + 1)};
}

CString& ApplicationKey()
{
    static CString key;
    return key;
}

// Loading never writes: it opens what is there, and a missing key is an empty store.
HKEY OpenApplicationKey(BOOL loading)
{
    if (ApplicationKey().IsEmpty())
        return nullptr;
    HKEY key = nullptr;
    const LONG status = loading ? RegOpenKeyExW(HKEY_CURRENT_USER, ApplicationKey(), 0, KEY_READ, &key)
                                : RegCreateKeyExW(HKEY_CURRENT_USER, ApplicationKey(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                  KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
    return status == ERROR_SUCCESS ? key : nullptr;
}

} // namespace

CXTPPropExchangeRegistry::CXTPPropExchangeRegistry(BOOL loading, HKEY parentKey, const wchar_t* section)
    : m_hParentKey(parentKey), m_strSectionName(section)
{
    m_bLoading = loading;
    if (!m_hParentKey) {
        m_ownedParentKey.Reset(OpenApplicationKey(loading));
        m_hParentKey = m_ownedParentKey.Get();
    }
}

CXTPPropExchangeRegistry::CXTPPropExchangeRegistry(SectionTag, BOOL loading, HKEY parentKey, const wchar_t* section)
    : m_hParentKey(parentKey), m_strSectionName(section)
{
    m_bLoading = loading;
}

CXTPPropExchangeRegistry::~CXTPPropExchangeRegistry() = default;

void CXTPPropExchangeRegistry::SetApplicationKey(const wchar_t* subKey)
{
    ApplicationKey() = subKey;
}

LONG CXTPPropExchangeRegistry::OpenSectionKey(HKEY& key, DWORD* disposition)
{
    key = nullptr;
    if (!m_hParentKey)
        return ERROR_INVALID_HANDLE;
    if (m_bLoading)
        return RegOpenKeyExW(m_hParentKey, m_strSectionName, 0, KEY_READ, &key);
    // A save only writes, and asks for no more, so a key that may be written but not read takes
    // it; a rewrite also reads what the key held, to leave alone what it writes again unchanged.
    const REGSAM access = m_rewrite ? KEY_READ | KEY_WRITE : KEY_WRITE;
    return RegCreateKeyExW(m_hParentKey, m_strSectionName, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                           disposition);
}

BOOL CXTPPropExchangeRegistry::OpenStore()
{
    if (!m_bInitialized) {
        m_bInitialized = TRUE;
        // Loading only opens: a load that created every section it looked for would write a key
        // for each, and a missing section loads its defaults all the same.
        HKEY key = nullptr;
        DWORD disposition = 0;
        if (OpenSectionKey(key, &disposition) == ERROR_SUCCESS) {
            m_sectionKey.Reset(key);
            if (m_rewrite)
                EnterRewrite(disposition == REG_CREATED_NEW_KEY);
        }
    }
    return m_sectionKey.IsValid();
}

CXTPPropExchange* CXTPPropExchangeRegistry::GetSection(const wchar_t* name)
{
    OpenStore();
    // A section whose parent could not be opened has a null parent key and fails on its own.
    auto* section = new CXTPPropExchangeRegistry(SectionTag{}, m_bLoading, m_sectionKey.Get(), name);
    section->InitSection(this);
    if (m_rewrite) {
        section->m_rewrite = m_rewrite;
        section->m_rewritePath = m_rewritePath.empty() ? std::wstring(name) : m_rewritePath + L"\\" + name;
    }
    return section;
}

void CXTPPropExchangeRegistry::EmptySection()
{
    if (m_rewrite) {
        // Emptied in the middle of a rewrite: the rewrite forgets what this key and the keys below
        // it held and were written, and keeps what the section writes from here on (entered again
        // as it opens, as a new key).
        const std::wstring below = m_rewritePath + L"\\";
        for (auto at = m_rewrite->keys.begin(); at != m_rewrite->keys.end();) {
            const bool inside = m_rewritePath.empty() || at->first == m_rewritePath ||
                                at->first.compare(0, below.size(), below) == 0;
            at = inside ? m_rewrite->keys.erase(at) : std::next(at);
        }
        if (!m_rewritePath.empty()) {
            const auto [parent, name] = SplitRewritePath(m_rewritePath);
            const auto at = m_rewrite->keys.find(parent);
            if (at != m_rewrite->keys.end())
                at->second.opened.erase(name);
        }
    }
    m_bEmptySection = TRUE;
    m_sectionKey.Reset();
    if (m_hParentKey)
        RegDeleteTreeW(m_hParentKey, m_strSectionName);
    m_bInitialized = FALSE;
}

bool CXTPPropExchangeRegistry::QueryBytes(const wchar_t* name, std::vector<BYTE>& bytes, DWORD& type) const
{
    // A value larger than a whole key may hold is stored state gone wrong: it is not read.
    constexpr DWORD kLargestValue = static_cast<DWORD>(RegistryReadBudget::kMaxBytes);
    // Most values are short: one call reads them into a small buffer, where asking for the size
    // first would make two round trips to the registry for each.
    bytes.assign(256, 0);
    DWORD size = static_cast<DWORD>(bytes.size());
    const LONG first = RegQueryValueExW(m_sectionKey.Get(), name, nullptr, &type, bytes.data(), &size);
    if (first == ERROR_SUCCESS) {
        bytes.resize(size);
        return true;
    }
    if (first != ERROR_MORE_DATA)
        return false;
    // A value can grow between two calls; ask again with what it needs then.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (size > kLargestValue)
            return false;
        try {
            bytes.assign(size, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        const LONG rc = RegQueryValueExW(m_sectionKey.Get(), name, nullptr, &type, bytes.data(), &size);
        if (rc == ERROR_SUCCESS) {
            bytes.resize(size);
            return true;
        }
        if (rc != ERROR_MORE_DATA)
            return false;
    }
    return false;
}

BOOL CXTPPropExchangeRegistry::LoadStoredValue(const wchar_t* name, VARTYPE type, void* value, const void* defaultValue)
{
    switch (type) {
    case VT_I2: case VT_I4: case VT_BOOL: case VT_UI1: {
        // Any value of at most four bytes; the low bytes that the type needs are taken.
        DWORD number = 0;
        DWORD size = sizeof(number);
        if (RegQueryValueExW(m_sectionKey.Get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size) !=
            ERROR_SUCCESS)
            return CopyDefault(type, value, defaultValue);
        std::memcpy(value, &number, GetValueSize(type));
        return TRUE;
    }
    case VT_R4: case VT_R8: {
        // Read back what SaveValue writes: the raw bytes as REG_BINARY of exactly the type's size.
        std::vector<BYTE> bytes;
        DWORD regType = 0;
        if (!QueryBytes(name, bytes, regType) || regType != REG_BINARY || bytes.size() != GetValueSize(type))
            return CopyDefault(type, value, defaultValue);
        std::memcpy(value, bytes.data(), bytes.size());
        return TRUE;
    }
    case VT_XTP_STRING: case VT_XTP_RECT: case VT_XTP_SIZE: {
        std::vector<BYTE> bytes;
        DWORD regType = 0;
        if (!QueryBytes(name, bytes, regType))
            return CopyDefault(type, value, defaultValue);
        // The stored text need not end with a zero.
        const int units = static_cast<int>(bytes.size() / sizeof(wchar_t));
        CString text(reinterpret_cast<const wchar_t*>(bytes.data()), units);
        const int end = text.Find(L'\0');
        if (end >= 0)
            text = text.Left(end);
        if (type == VT_XTP_STRING) {
            *static_cast<CString*>(value) = text;
            return TRUE;
        }
        // rectangles and sizes share the text stores' form, escapes aside
        return ExchangeText(text, type, value, defaultValue);
    }
    default:
        return FALSE;
    }
}

void CXTPPropExchangeRegistry::RemoveStoredValue(const wchar_t* name)
{
    RegDeleteValueW(m_sectionKey.Get(), name);
}

BOOL CXTPPropExchangeRegistry::WriteStoredValue(const wchar_t* name, VARTYPE type, void* value, const void* defaultValue)
{
    switch (type) {
    case VT_I2: case VT_I4: case VT_BOOL: case VT_UI1: {
        DWORD number = 0;
        std::memcpy(&number, value, GetValueSize(type));
        return SetValue(name, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
    }
    case VT_R4: case VT_R8:
        return SetValue(name, REG_BINARY, static_cast<const BYTE*>(value), GetValueSize(type));
    case VT_XTP_STRING: case VT_XTP_RECT: case VT_XTP_SIZE: {
        CString text;
        if (type == VT_XTP_STRING)
            text = *static_cast<const CString*>(value);
        else if (!ExchangeText(text, type, value, defaultValue))
            return FALSE;
        const DWORD bytes = static_cast<DWORD>((text.GetLength() + 1) * sizeof(wchar_t));
        return SetValue(name, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()), bytes);
    }
    default:
        return FALSE;
    }
}

BOOL CXTPPropExchangeRegistry::ExchangeValue(const wchar_t* name, VARTYPE type, void* value, const void* defaultValue)
{
    return ExchangeKeyedValue(*this, name, type, value, defaultValue);
}

BOOL CXTPPropExchangeRegistry::ExchangeBlob(const wchar_t* name, BYTE*& data, DWORD& size)
{
    if (!OpenStore())
        return FALSE;
    if (!m_bLoading)
        return SetValue(name, REG_BINARY, data, data ? size : 0);

    std::vector<BYTE> bytes;
    DWORD regType = 0;
    if (!QueryBytes(name, bytes, regType))
        return FALSE;
    return HandOutBlob(bytes, data, size);
}

BOOL CXTPPropExchangeRegistry::IsBinaryStore()
{
    return TRUE;
}

// ---- Rewriting a section ---------------------------------------------------------------------

void CXTPPropExchangeRegistry::BeginRewrite()
{
    if (m_bLoading) {
        EmptySection();
        return;
    }
    // Values equal to their defaults are not written, and so go at the end if they are there.
    m_bEmptySection = TRUE;
    m_rewrite = std::make_shared<Rewrite>();
    m_rewritePath.clear();
    if (m_bInitialized && m_sectionKey.IsValid()) {
        EnterRewrite(false);
    } else {
        m_bInitialized = FALSE;
        OpenStore();
    }
}

void CXTPPropExchangeRegistry::EnterRewrite(bool created)
{
    RewrittenKey& record = m_rewrite->keys[m_rewritePath];
    if (record.before) {
        // A second visit (a section opened again): the key holds what this rewrite wrote into it
        // since, which is no reason to read it again, and a read that failed now must not cost
        // what was written.
    } else {
        auto before = std::make_shared<KeyContents>();
        RegistryReadBudget budget;
        if (!created && !ReadRegistryKeyContents(m_sectionKey.Get(), *before, true, budget)) {
            // Not known whole: emptied as an ordinary save would, and written in full.
            *before = KeyContents();
            RegDeleteTreeW(m_sectionKey.Get(), nullptr);
        }
        record.before = std::move(before);
    }
    if (m_rewritePath.empty())
        return;
    const auto [parent, name] = SplitRewritePath(m_rewritePath);
    m_rewrite->keys[parent].opened.insert(name);
}

BOOL CXTPPropExchangeRegistry::EndRewrite()
{
    if (!m_rewrite)
        return TRUE;
    std::shared_ptr<Rewrite> rewrite;
    rewrite.swap(m_rewrite);
    if (!m_sectionKey.IsValid())
        return FALSE;    // the section never opened: nothing of the rewrite landed
    const RewrittenKey& root = rewrite->keys[std::wstring()];
    if (root.written.empty() && root.opened.empty()) {
        // Nothing written: as after emptying, the section is gone.
        m_sectionKey.Reset();
        if (m_hParentKey)
            RegDeleteTreeW(m_hParentKey, m_strSectionName);
        m_bInitialized = FALSE;
        return TRUE;
    }
    return SettleRewrite(*rewrite) ? TRUE : FALSE;
}

bool CXTPPropExchangeRegistry::SettleRewrite(const Rewrite& rewrite)
{
    // Parents come before the keys below them (a path sorts before its extensions).
    for (const auto& [path, record] : rewrite.keys) {
        if (!record.before)
            continue;
        std::vector<std::wstring> staleValues;
        for (const auto& [name, value] : record.before->values) {
            if (!record.written.count(name))
                staleValues.push_back(name);
        }
        std::vector<std::wstring> staleKeys;
        for (const std::wstring& name : record.before->subkeys) {
            if (!record.opened.count(name))
                staleKeys.push_back(name);
        }
        if (staleValues.empty() && staleKeys.empty())
            continue;
        UniqueRegKey opened;
        HKEY key = m_sectionKey.Get();
        if (!path.empty()) {
            HKEY sub = nullptr;
            if (RegCreateKeyExW(key, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                                &sub, nullptr) != ERROR_SUCCESS)
                return false;
            opened.Reset(sub);
            key = sub;
        }
        for (const std::wstring& name : staleValues)
            RegDeleteValueW(key, name.c_str());
        for (const std::wstring& name : staleKeys)
            RegDeleteTreeW(key, name.c_str());
    }
    return true;
}

bool CXTPPropExchangeRegistry::SetValue(const wchar_t* name, DWORD type, const BYTE* data, DWORD size)
{
    if (m_rewrite) {
        RewrittenKey& record = m_rewrite->keys[m_rewritePath];
        const std::wstring key = name ? std::wstring(name) : std::wstring();
        RegistryStoredValue& written = record.written[key];
        written.type = type;
        written.bytes.assign(data, data + size);
        if (record.before) {
            const auto at = record.before->values.find(key);
            if (at != record.before->values.end() && at->second.type == type && at->second.bytes.size() == size &&
                (size == 0 || std::memcmp(at->second.bytes.data(), data, size) == 0))
                return true;
        }
    }
    return RegSetValueExW(m_sectionKey.Get(), name, 0, type, data, size) == ERROR_SUCCESS;
}
