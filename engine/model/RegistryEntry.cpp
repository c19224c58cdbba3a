/*
 * Registry records and their list: each new record takes a fresh bare GUID as its id, and
 * Serialize walks the fields once through the shared exchange helpers, so storing and loading
 * cannot drift apart. The list starts with one root record per name in RegistryRootNames and
 * stores itself as a counted list of records. Look-ups and removals share the case-folding
 * comparisons, so a found record and a removed one are chosen alike. The non-const look-ups
 * forward to the const ones.
 */
#include "engine/model/RegistryEntry.h"

#include "engine/files/Globals.h"
#include "engine/model/GuidText.h"
#include "engine/model/RecordArchive.h"
#include "engine/model/RecordLookup.h"

using namespace recordarchive;
using recordlookup::RemoveMatching;


CRegistryEntry::CRegistryEntry() : m_id(NewGuidStringBare())
{
}

void CRegistryEntry::Serialize(CArchive& ar)
{
    // ExchangeList reuses one record for every load, so this reset keeps one record's flag from
    // reaching the next.
    if (ar.IsLoading())
        m_taken = 0;
    ExchangeId(ar, m_id);
    Exchange(ar, m_kind);
    Exchange(ar, m_keyOptions);
    Exchange(ar, m_keyPath);
    Exchange(ar, m_valueName);
    Exchange(ar, m_valueType);
    Exchange(ar, m_value);
    Exchange(ar, m_condition);
    ExchangeSpareTexts(ar, 7);
    ExchangeSpareInts(ar, 8);
}

CRegistryEntries::CRegistryEntries()
{
    CRegistryEntry root;
    root.m_kind = CRegistryEntry::kindRoot;
    // The prototype is reused and only its key path changes, so "HKEY_USERS" becomes
    // "HKEY_USERS\".
    for (const wchar_t* name : RegistryRootNames) {
        root.m_keyPath = CString(name) + L"\\";
        Add(root);
    }
}

void CRegistryEntries::Serialize(CArchive& ar)
{
    // Not part of the stored form: a loaded list, like a loaded record, carries no editor state.
    if (ar.IsLoading())
        m_lastShownKeyPath.Empty();
    ExchangeList(ar, *this);
}

const CRegistryEntry* CRegistryEntries::FindKey(const CString& keyPath) const
{
    return recordlookup::FindFirst(*this, [&](const CRegistryEntry& entry) {
        return entry.m_kind == CRegistryEntry::kindKey && recordlookup::EqualsNoCase(entry.m_keyPath, keyPath);
    });
}

CRegistryEntry* CRegistryEntries::FindKey(const CString& keyPath)
{
    // One search serves both overloads; the cast only restores the constness that *this already
    // lacks.
    return const_cast<CRegistryEntry*>(std::as_const(*this).FindKey(keyPath));
}

namespace {

bool IsValueOf(const CRegistryEntry& entry, const CString& keyPath, const CString& valueName)
{
    return entry.m_kind == CRegistryEntry::kindValue && recordlookup::EqualsNoCase(entry.m_keyPath, keyPath) &&
           recordlookup::EqualsNoCase(entry.m_valueName, valueName);
}

} // namespace

const CRegistryEntry* CRegistryEntries::FindValue(const CString& keyPath, const CString& valueName) const
{
    return recordlookup::FindFirst(*this, [&](const CRegistryEntry& entry) { return IsValueOf(entry, keyPath, valueName); });
}

CRegistryEntry* CRegistryEntries::FindValue(const CString& keyPath, const CString& valueName)
{
    return const_cast<CRegistryEntry*>(std::as_const(*this).FindValue(keyPath, valueName));
}

bool CRegistryEntries::RemoveValue(const CString& keyPath, const CString& valueName)
{
    return RemoveMatching(*this, [&](const CRegistryEntry& entry) { return IsValueOf(entry, keyPath, valueName); });
}

bool CRegistryEntries::RemoveKeyTree(const CString& keyPath)
{
    return RemoveMatching(*this, [&](const CRegistryEntry& entry) {
        // Any kind matches, roots included: "HKEY_USERS\" removes that root record along with
        // every key and value below it.
        return recordlookup::BeginsWithNoCase(entry.m_keyPath, keyPath);
    });
}
