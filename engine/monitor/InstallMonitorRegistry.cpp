// The registry snapshot and difference. Before the run every key of HKEY_CURRENT_USER and
// HKEY_LOCAL_MACHINE is noted with its number of values; after the run the keys written within the
// time window that are new, or hold more values than before, export their new values as records.
//
// Each root is walked by a thread of its own, key by key (query, then each subkey listed, opened
// and walked in turn). The snapshot threads fill their own lists; the two difference threads
// append their records to the project one at a time under m_registryLock.

#include "engine/monitor/InstallMonitor.h"

#include "engine/files/Globals.h"
#include "engine/files/PathHelpers.h"
#include "engine/files/SystemFolderTable.h"

#include <mutex>
#include <vector>

namespace {

// Key names are at most 255 characters, value names at most 16383.
constexpr DWORD kKeyNameChars = 256;
constexpr DWORD kValueNameChars = 16384;
constexpr REGSAM kKeyAccess = KEY_READ | KEY_WOW64_64KEY;

// The text of a string value: the data up to its first NUL (the data need not end with one).
CString StringData(const BYTE* data, DWORD bytes)
{
    const wchar_t* text = reinterpret_cast<const wchar_t*>(data);
    int length = 0;
    const int limit = static_cast<int>(bytes / sizeof(wchar_t));
    while (length < limit && text[length])
        ++length;
    return CString(text, length);
}

// The strings of a multi-string value joined with "[~]".
CString MultiStringData(const BYTE* data, DWORD bytes)
{
    const wchar_t* text = reinterpret_cast<const wchar_t*>(data);
    const int limit = static_cast<int>(bytes / sizeof(wchar_t));
    CString joined;
    bool first = true;
    for (int start = 0; start < limit;) {
        int end = start;
        while (end < limit && text[end])
            ++end;
        if (end == start)
            break; // the empty string that ends the list
        if (!first)
            joined += L"[~]";
        joined += CString(text + start, end - start);
        first = false;
        start = end + 1;
    }
    return joined;
}

// The record of one value; false for a type that has none.
bool MakeValueRecord(const CString& keyText, const CString& valueName, DWORD type, const BYTE* data, DWORD bytes,
                     CRegistryEntry& record)
{
    record.m_kind = CRegistryEntry::kindValue;
    record.m_keyPath = keyText;
    record.m_valueName = valueName;
    ReplaceFolderPathsWithProperties(record.m_valueName);
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        record.m_valueType = type == REG_SZ ? CRegistryEntry::typeString : CRegistryEntry::typeExpandString;
        record.m_value = StringData(data, bytes);
        ReplaceFolderPathsWithProperties(record.m_value);
        return true;
    case REG_MULTI_SZ:
        record.m_valueType = CRegistryEntry::typeMultiString;
        record.m_value = MultiStringData(data, bytes);
        ReplaceFolderPathsWithProperties(record.m_value);
        return true;
    case REG_BINARY:
        record.m_valueType = CRegistryEntry::typeBinary;
        record.m_value = FormatBinaryValue(data, bytes);
        return true;
    case REG_DWORD: {
        if (bytes != sizeof(DWORD))
            return false;
        DWORD number = 0;
        memcpy(&number, data, sizeof(number));
        record.m_valueType = CRegistryEntry::typeDword;
        record.m_value.Format(L"%d", static_cast<int>(number));
        return true;
    }
    default:
        return false;
    }
}

// Opens each subkey of the key in turn, below its parent (so that the registry resolves one name,
// not a path), and hands it to the visit with its path; a subkey that cannot be listed or opened is
// skipped. The first nonzero answer of a visit ends the walk and is returned.
template <typename Visit>
DWORD VisitSubkeys(HKEY key, DWORD subkeys, const CString& keyPath, Visit visit)
{
    wchar_t name[kKeyNameChars];
    for (DWORD i = 0; i < subkeys; ++i) {
        DWORD length = kKeyNameChars;
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            continue;
        UniqueRegKey subkey;
        if (RegOpenKeyExW(key, name, 0, kKeyAccess, subkey.Put()) != ERROR_SUCCESS)
            continue;
        if (const DWORD result = visit(subkey.Get(), keyPath + CString(name, static_cast<int>(length)) + L"\\"))
            return result;
    }
    return 0;
}

} // namespace

CString FormatBinaryValue(const BYTE* bytes, size_t count)
{
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    CString text;
    text.Preallocate(static_cast<int>(count * 2));
    for (size_t i = 0; i < count; ++i) {
        text.AppendChar(kDigits[bytes[i] >> 4]);
        text.AppendChar(kDigits[bytes[i] & 0x0F]);
    }
    return text;
}

CString CInstallMonitor::MakeKeyText(HKEY root, const CString& keyPath)
{
    CString text;
    if (root == HKEY_LOCAL_MACHINE) {
        CString lower = keyPath.Left(17);
        lower.MakeLower();
        if (lower == L"software\\classes\\")
            text = L"HKEY_CLASSES_ROOT" + keyPath.Mid(16);
        else
            text = L"HKEY_LOCAL_MACHINE\\" + keyPath;
    } else {
        text = L"HKEY_CURRENT_USER\\" + keyPath;
    }
    // The 32-bit view's keys are the same keys to the package; Windows writes the folder's name in
    // either case, so it is matched without regard to case.
    if (IsWow64)
        ReplaceNoCase(text, L"\\Wow6432Node\\", L"\\");
    return text;
}

bool CInstallMonitor::IsExcludedRegistryKey(const CString& keyText) const
{
    return MatchesFilterEntry(m_registryFilter, keyText, true);
}

DWORD CInstallMonitor::SnapshotKey(UniqueRegKey key, const CString& keyPath, CStringList& snapshot)
{
    DWORD result = 0;
    try {
        result = SnapshotSubtree(key.Get(), keyPath, snapshot);
    } catch (...) {
        result = ERROR_NOT_ENOUGH_MEMORY;
    }
    // An abandoned snapshot stays empty: every key written in the window then counts as new.
    if (result == ERROR_CANCELLED)
        snapshot.RemoveAll();
    return result;
}

DWORD CInstallMonitor::SnapshotSubtree(HKEY key, const CString& keyPath, CStringList& snapshot)
{
    if (IsStopRequested())
        return ERROR_CANCELLED;
    if (m_walkProbe)
        m_walkProbe(keyPath);
    // A key that cannot be queried is still there: it counts as one without subkeys or values.
    DWORD subkeys = 0;
    DWORD values = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
        subkeys = values = 0;
    if (const DWORD result = VisitSubkeys(key, subkeys, keyPath, [&](HKEY subkey, const CString& path) {
            return SnapshotSubtree(subkey, path, snapshot);
        }))
        return result;
    snapshot.AddTail(keyPath + CString(static_cast<wchar_t>(values & 0xFFFF)));
    return 0;
}

DWORD CInstallMonitor::DiffKey(HKEY root, UniqueRegKey key, const CString& keyPath, const CStringList& snapshot)
{
    // A stopped difference keeps what it found so far, and so does one that failed; the failure
    // is the caller's to report.
    DWORD result = 0;
    try {
        result = DiffSubtree(root, key.Get(), keyPath, snapshot);
    } catch (...) {
        result = ERROR_NOT_ENOUGH_MEMORY;
    }
    return result == ERROR_CANCELLED ? 0 : result;
}

DWORD CInstallMonitor::DiffSubtree(HKEY root, HKEY key, const CString& keyPath, const CStringList& snapshot)
{
    if (IsStopRequested())
        return ERROR_CANCELLED;
    if (m_walkProbe)
        m_walkProbe(keyPath);
    DWORD subkeys = 0;
    DWORD values = 0;
    DWORD longestValue = 0;
    FILETIME written = {};
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                         &longestValue, nullptr, &written) != ERROR_SUCCESS)
        return 0;
    if (const DWORD result = VisitSubkeys(key, subkeys, keyPath, [&](HKEY subkey, const CString& path) {
            return DiffSubtree(root, subkey, path, snapshot);
        }))
        return result;

    // The key's own last-write time, not the times its parent's enumeration reports.
    const LONGLONG time = static_cast<LONGLONG>(FileTimeValue(written));
    if (values == 0 || time <= static_cast<LONGLONG>(m_startTime) || time >= static_cast<LONGLONG>(m_endTime))
        return 0;
    DWORD firstIndex = 0;
    const std::wstring_view own = keyPath.View();
    for (POSITION position = snapshot.GetHeadPosition(); position;) {
        const std::wstring_view record = snapshot.GetNext(position).View();
        if (record.size() == own.size() + 1 && record.substr(0, own.size()) == own) {
            // The new values are taken to be those enumerated after the old ones; a key that only
            // had values changed exports nothing.
            firstIndex = record.back();
            if (firstIndex >= values)
                return 0;
            break;
        }
    }
    ExportKeyValues(root, keyPath, key, values, firstIndex, longestValue);
    return 0;
}

void CInstallMonitor::ExportKeyValues(HKEY root, const CString& keyPath, HKEY key, DWORD valueCount,
                                      DWORD firstIndex, DWORD longestValueBytes)
{
    std::vector<CRegistryEntry> records;
    MakeKeyRecords(root, keyPath, key, valueCount, firstIndex, longestValueBytes, records);
    if (!records.empty())
        AppendRegistryBlock(records);
}

void CInstallMonitor::MakeKeyRecords(HKEY root, const CString& keyPath, HKEY key, DWORD valueCount, DWORD firstIndex,
                                     DWORD longestValueBytes, std::vector<CRegistryEntry>& records) const
{
    const CString keyText = MakeKeyText(root, keyPath);
    if (IsExcludedRegistryKey(keyText))
        return;
    CRegistryEntry keyRecord;
    keyRecord.m_kind = CRegistryEntry::kindKey;
    keyRecord.m_keyPath = keyText;
    records.push_back(keyRecord);

    std::vector<wchar_t> name(kValueNameChars);
    // Room for the longest value and a terminator the data may lack.
    std::vector<BYTE> data(static_cast<size_t>(longestValueBytes) + 2 * sizeof(wchar_t));
    for (DWORD i = firstIndex < valueCount ? firstIndex : 0; i < valueCount; ++i) {
        DWORD nameLength = kValueNameChars;
        DWORD type = 0;
        DWORD bytes = static_cast<DWORD>(data.size());
        LONG status = RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &bytes);
        if (status == ERROR_MORE_DATA) {
            // The value grew after the key was queried: read it again with the room it now needs.
            data.resize(static_cast<size_t>(bytes) + 2 * sizeof(wchar_t));
            nameLength = kValueNameChars;
            bytes = static_cast<DWORD>(data.size());
            status = RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &bytes);
        }
        if (status != ERROR_SUCCESS)
            continue;
        CRegistryEntry record;
        if (MakeValueRecord(keyText, CString(name.data(), static_cast<int>(nameLength)), type, data.data(), bytes,
                            record))
            records.push_back(record);
    }
}

void CInstallMonitor::AppendRegistryBlock(const std::vector<CRegistryEntry>& records)
{
    CRegistryEntries& registry = m_project.m_registry;
    for (const CRegistryEntry& record : records) {
        // One record at a time under the lock, its duplicate search included: the other root's
        // thread appends between them.
        std::lock_guard<std::mutex> guard(m_registryLock);
        // Under WOW64 both views of a key export under one key text: a value already there is
        // skipped (the key record comes each time; its twin is harmless, every look-up and
        // removal treats the two alike).
        if (IsWow64 && record.m_kind == CRegistryEntry::kindValue &&
            registry.FindValue(record.m_keyPath, record.m_valueName))
            continue;
        registry.Add(record);
    }
}

DWORD CInstallMonitor::SnapshotRoot(HKEY root, CStringList& snapshot)
{
    snapshot.RemoveAll();
    UniqueRegKey key;
    if (const LONG error = RegOpenKeyExW(root, nullptr, 0, kKeyAccess, key.Put()))
        return static_cast<DWORD>(error);
    return SnapshotKey(std::move(key), CString(), snapshot);
}

DWORD CInstallMonitor::DiffRoot(HKEY root, const CStringList& snapshot)
{
    UniqueRegKey key;
    if (const LONG error = RegOpenKeyExW(root, nullptr, 0, kKeyAccess, key.Put()))
        return static_cast<DWORD>(error);
    return DiffKey(root, std::move(key), CString(), snapshot);
}

namespace {

// The body of a thread entry: nothing may leave it as an exception. Its result is the thread's
// exit code, which the caller collects.
template <class Walk>
DWORD RunWalkThread(Walk walk)
{
    try {
        return walk();
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

} // namespace

DWORD WINAPI CInstallMonitor::SnapshotHkcuThread(void* holder)
{
    auto* monitor = static_cast<CInstallMonitor*>(holder);
    return RunWalkThread([monitor] { return monitor->SnapshotRoot(HKEY_CURRENT_USER, monitor->m_hkcuSnapshot); });
}

DWORD WINAPI CInstallMonitor::SnapshotHklmThread(void* holder)
{
    auto* monitor = static_cast<CInstallMonitor*>(holder);
    return RunWalkThread([monitor] { return monitor->SnapshotRoot(HKEY_LOCAL_MACHINE, monitor->m_hklmSnapshot); });
}

DWORD WINAPI CInstallMonitor::DiffHkcuThread(void* holder)
{
    auto* monitor = static_cast<CInstallMonitor*>(holder);
    return RunWalkThread([monitor] { return monitor->DiffRoot(HKEY_CURRENT_USER, monitor->m_hkcuSnapshot); });
}

DWORD WINAPI CInstallMonitor::DiffHklmThread(void* holder)
{
    auto* monitor = static_cast<CInstallMonitor*>(holder);
    return RunWalkThread([monitor] { return monitor->DiffRoot(HKEY_LOCAL_MACHINE, monitor->m_hklmSnapshot); });
}

namespace {

// Runs both entries on threads of their own and waits for both; an entry whose thread cannot be
// made runs on this thread instead, so no root is ever skipped. 0, or the result of the first
// entry that failed. A walk stopped by the stop event is no failure here (the sequence asks the
// event itself); a thread whose exit code cannot be read counts as failed.
DWORD RunPair(LPTHREAD_START_ROUTINE first, LPTHREAD_START_ROUTINE second, void* holder)
{
    UniqueKernelHandle threads[2];
    DWORD results[2] = {};
    for (int i = 0; i < 2; ++i) {
        const LPTHREAD_START_ROUTINE entry = i == 0 ? first : second;
        threads[i].Reset(CreateThread(nullptr, 0, entry, holder, 0, nullptr));
        if (!threads[i])
            results[i] = entry(holder);
    }
    for (int i = 0; i < 2; ++i) {
        if (!threads[i])
            continue;
        WaitForSingleObject(threads[i].Get(), INFINITE);
        DWORD code = 0;
        results[i] = GetExitCodeThread(threads[i].Get(), &code) ? code : GetLastError();
    }
    for (DWORD result : results) {
        if (result && result != ERROR_CANCELLED)
            return result;
    }
    return results[0] ? results[0] : results[1];
}

} // namespace

DWORD CInstallMonitor::TakeRegistrySnapshot()
{
    return RunPair(SnapshotHkcuThread, SnapshotHklmThread, this);
}

DWORD CInstallMonitor::CollectRegistryChanges()
{
    const DWORD result = RunPair(DiffHkcuThread, DiffHklmThread, this);
    m_hkcuSnapshot.RemoveAll();
    m_hklmSnapshot.RemoveAll();
    return result;
}
