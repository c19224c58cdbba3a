// The registry snapshot and difference on scratch keys. Other test programs write the same hives
// at the same time, so the walks of one subtree are checked exactly and the walks of whole hives
// only for this test's keys.

#include "engine/monitor/InstallMonitor.h"
#include "tests/engine/monitor/MonitorTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

using namespace monitortest;

namespace {

// A scratch key under Software of a root, deleted with its subtree at the end.
class ScratchKey {
public:
    explicit ScratchKey(HKEY root = HKEY_CURRENT_USER) : m_root(root)
    {
        // The counter is shared by every ScratchKey in the process and is incremented before use,
        // so the first key ends in "-1". Together with the process id, this keeps the two keys of
        // one test and the keys of concurrent test programs apart; for example, the second key of
        // process 4321 ends in "4321-2".
        static int counter = 0;
        m_path.Format(L"Software\\TarnwickMonitorTests\\%lu-%d", GetCurrentProcessId(), ++counter);
        // An empty sub names the top key itself, so the scratch key exists from construction, even
        // before any value is written.
        Create(L"");
    }
    // Removes the scratch key and everything under it. The result is ignored, so cleanup never
    // fails a test.
    ~ScratchKey() { RegDeleteTreeW(m_root, m_path); }
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;

    // The key path as the monitor writes it: each level followed by a backslash.
    CString KeyPath(const wchar_t* sub = L"") const
    {
        // KeyPath(L"A\\B") gives m_path + "\\A\\B\\", and KeyPath() gives m_path + "\\". The
        // trailing backslash is what lets these strings equal the monitor's paths and snapshot
        // records.
        CString path = m_path + L"\\";
        if (*sub)
            path += CString(sub) + L"\\";
        return path;
    }
    CString KeyText(const wchar_t* sub = L"") const
    {
        // Only the two roots these tests use are named; any root other than HKEY_CURRENT_USER is
        // labelled HKEY_LOCAL_MACHINE.
        return (m_root == HKEY_CURRENT_USER ? L"HKEY_CURRENT_USER\\" : L"HKEY_LOCAL_MACHINE\\") + KeyPath(sub);
    }

    void Create(const wchar_t* sub)
    {
        HKEY key = nullptr;
        // In a void helper, ASSERT_EQ returns from this helper only; the test itself goes on after
        // a failure.
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(m_root, Full(sub), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
        RegCloseKey(key);
    }
    // Creates the key when it is missing, so values can go straight into new subkeys. The byte
    // count is passed through unchanged, so callers decide whether a terminator is stored.
    void Set(const wchar_t* sub, const wchar_t* name, DWORD type, const void* data, DWORD bytes)
    {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(m_root, Full(sub), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
        EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), bytes));
        RegCloseKey(key);
    }
    void SetString(const wchar_t* sub, const wchar_t* name, const wchar_t* text)
    {
        // The terminator is counted: "old" is four wide characters, or 8 bytes.
        Set(sub, name, REG_SZ, text, static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
    }

    UniqueRegKey Open() const
    {
        UniqueRegKey key;
        // Opens the 64-bit view with read access; this is the handle SnapshotKey and DiffKey walk.
        EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExW(m_root, m_path, 0, KEY_READ | KEY_WOW64_64KEY, key.Put()));
        return key;
    }
    HKEY Root() const { return m_root; }

private:
    // Registry calls take the path without a trailing backslash, unlike KeyPath.
    CString Full(const wchar_t* sub) const { return *sub ? m_path + L"\\" + sub : m_path; }

    HKEY m_root;
    CString m_path;
};

// A flat copy of one monitor record: kind 1 for a key record and kind 2 for a value record, as
// built by Key and Value. Type and value count in equality only for kind 2, so key records match
// whatever type or value they carry.
struct Rec {
    int kind;
    std::string key;
    std::string name;
    int type;
    std::string value;
    bool operator==(const Rec& o) const
    {
        return kind == o.kind && key == o.key && name == o.name && (kind != 2 || (type == o.type && value == o.value));
    }
};

// Lets gtest print records readably when a comparison fails.
void PrintTo(const Rec& r, std::ostream* os)
{
    *os << "{" << r.kind << ", " << r.key << ", " << r.name << ", " << r.type << ", " << r.value << "}";
}

// The records past the five root records.
std::vector<Rec> Added(const CFeature& project)
{
    std::vector<Rec> records;
    for (int i = 0; i < project.m_registry.GetSize(); ++i) {
        const CRegistryEntry& e = project.m_registry[i];
        // Root records are skipped, so tests see only what the walk added.
        if (e.m_kind == CRegistryEntry::kindRoot)
            continue;
        // Everything is converted to UTF-8 so records compare and print as std::string.
        records.push_back({e.m_kind, testsupport::Utf8(e.m_keyPath.View()), testsupport::Utf8(e.m_valueName.View()),
                           e.m_valueType, testsupport::Utf8(e.m_value.View())});
    }
    return records;
}

Rec Key(const CString& text)
{
    return {1, testsupport::Utf8(text.View()), "", 0, ""};
}

Rec Value(const CString& keyText, const char* name, int type, const std::string& value)
{
    return {2, testsupport::Utf8(keyText.View()), name, type, value};
}

// project is declared before monitor, so it exists when monitor is constructed with it; the
// monitor's records are read back from project by Added.
class RegistryDiff : public MonitorTest {
protected:
    // Snapshot of the scratch subtree, then the changes, then the difference over the window.
    template <class Change>
    std::vector<Rec> Diff(ScratchKey& scratch, Change change)
    {
        CStringList snapshot;
        // A zero return is success. The snapshot is taken before the window opens, so it holds the
        // state before the changes.
        EXPECT_EQ(0u, monitor.SnapshotKey(scratch.Open(), scratch.KeyPath(), snapshot));
        // The pauses keep the snapshot, the window bounds and the changes at distinct times, so
        // the changes fall inside the window and the snapshot before it.
        Sleep(20);
        monitor.SetStartTime(CurrentFileTime());
        Sleep(20);
        change();
        Sleep(20);
        monitor.SetEndTime(CurrentFileTime());
        // The root is passed as well, so the difference can name the hive in its key texts.
        EXPECT_EQ(0u, monitor.DiffKey(scratch.Root(), scratch.Open(), scratch.KeyPath(), snapshot));
        return Added(project);
    }

    CFeature project;
    CInstallMonitor monitor{project};
};

} // namespace

TEST_F(RegistryDiff, NewKeysAndAddedValuesExportOnlyWhatIsNew)
{
    ScratchKey scratch;
    // Grown and Changed each get three values before the snapshot, so later edits to them are
    // changes to existing keys.
    for (const wchar_t* name : {L"v1", L"v2", L"v3"}) {
        scratch.SetString(L"Grown", name, L"old");
        scratch.SetString(L"Changed", name, L"old");
    }
    const std::vector<Rec> records = Diff(scratch, [&] {
        scratch.SetString(L"New", L"first", L"1");
        scratch.SetString(L"New", L"second", L"2");
        scratch.SetString(L"Grown", L"v4", L"added");
        scratch.SetString(L"Changed", L"v2", L"changed"); // modified only: nothing
        scratch.Create(L"Empty");                         // new but without values: nothing
    });
    // Compared in exact order: Grown's records come before New's, and each key record precedes its
    // values. Changed and Empty give no records.
    const std::vector<Rec> expected = {
        Key(scratch.KeyText(L"Grown")),
        Value(scratch.KeyText(L"Grown"), "v4", 0, "added"),
        Key(scratch.KeyText(L"New")),
        Value(scratch.KeyText(L"New"), "first", 0, "1"),
        Value(scratch.KeyText(L"New"), "second", 0, "2"),
    };
    EXPECT_EQ(expected, records);
}

TEST_F(RegistryDiff, ValueTypesBecomeTheirTexts)
{
    ScratchKey scratch;
    // The Windows folder path is written into a value's data and into a value name; the monitor is
    // expected to show it as "[WindowsFolder]" in both places.
    const CString windows = GetSystemFolderPath(L"WindowsFolder");
    ASSERT_FALSE(windows.IsEmpty());
    const CString path = windows + L"\\app.ini";
    const BYTE binary[] = {0x0A, 0xFF};
    // Stored as REG_DWORD, 0xFFFFFFFF is expected back as "-1", so DWORDs are read as signed.
    const DWORD minusOne = 0xFFFFFFFF;
    const DWORD seven = 7;
    const ULONGLONG qword = 1;
    // The literal adds its own terminator, giving "one", "two" and a final double null. sizeof
    // covers all 9 wide characters, which is 18 bytes.
    const wchar_t multi[] = L"one\0two\0";
    // Two nulls, 4 bytes: a multi-string with no items, expected as an empty text.
    const wchar_t emptyMulti[] = L"\0";
    // No terminator is stored, yet the value is expected back as "ab".
    const wchar_t unterminated[] = {L'a', L'b'};
    const std::vector<Rec> records = Diff(scratch, [&] {
        scratch.Set(L"T", L"bin", REG_BINARY, binary, sizeof(binary));
        scratch.Set(L"T", L"dw", REG_DWORD, &minusOne, sizeof(minusOne));
        scratch.Set(L"T", L"dw7", REG_DWORD, &seven, sizeof(seven));
        scratch.Set(L"T", L"emptymulti", REG_MULTI_SZ, emptyMulti, sizeof(emptyMulti));
        // sizeof on the literal includes its terminator.
        scratch.Set(L"T", L"expand", REG_EXPAND_SZ, L"%TEMP%\\x", sizeof(L"%TEMP%\\x"));
        scratch.Set(L"T", L"multi", REG_MULTI_SZ, multi, sizeof(multi));
        scratch.Set(L"T", L"qword", REG_QWORD, &qword, sizeof(qword)); // no record for this type
        scratch.SetString(L"T", L"str", path);
        scratch.Set(L"T", L"unterminated", REG_SZ, unterminated, sizeof(unterminated));
        scratch.SetString(L"T", path, L"named after a path");
    });
    const CString key = scratch.KeyText(L"T");
    // Type codes as expected here: 0 string, 1 expandable, 2 multi-string, 3 binary, 4 DWORD.
    // Binary becomes upper-case hex ("0AFF"), and multi-string items are joined with "[~]".
    const std::vector<Rec> expected = {
        Key(key),
        Value(key, "bin", 3, "0AFF"),
        Value(key, "dw", 4, "-1"),
        Value(key, "dw7", 4, "7"),
        Value(key, "emptymulti", 2, ""),
        Value(key, "expand", 1, "%TEMP%\\x"),
        Value(key, "multi", 2, "one[~]two"),
        Value(key, "str", 0, "[WindowsFolder]app.ini"),
        Value(key, "unterminated", 0, "ab"),
        Value(key, "[WindowsFolder]app.ini", 0, "named after a path"),
    };
    // Values come back in the registry's own order: compare as sets of records.
    ASSERT_EQ(expected.size(), records.size());
    for (const Rec& r : expected)
        EXPECT_NE(records.end(), std::find(records.begin(), records.end(), r)) << r.name;
    EXPECT_EQ(expected.front(), records.front()) << "the key record comes first";
}

TEST_F(RegistryDiff, Wow6432NodeIsRemovedAndTheSecondViewIsSkipped)
{
    ScratchKey scratch;
    // Makes the monitor treat Wow6432Node as the 32-bit view, so both App keys below share one key
    // text. It is reset right after Diff so later tests are unaffected.
    IsWow64 = 1;
    const std::vector<Rec> records = Diff(scratch, [&] {
        scratch.SetString(L"App", L"Version", L"64");
        scratch.SetString(L"Wow6432Node\\App", L"Version", L"32");
        scratch.SetString(L"Wow6432Node\\App", L"Only32", L"x");
    });
    IsWow64 = 0;
    const CString key = scratch.KeyText(L"App");
    // each view's key record comes; a value the other view already gave does not
    ASSERT_EQ(4u, records.size());
    // Two key records for the same text: one from each view.
    EXPECT_EQ(2, std::count(records.begin(), records.end(), Key(key)));
    for (const Rec& value : {Value(key, "Version", 0, "64"), Value(key, "Only32", 0, "x")})
        EXPECT_EQ(1, std::count(records.begin(), records.end(), value)) << value.name;
    EXPECT_EQ(records.front(), Key(key));
}

TEST_F(RegistryDiff, FilteredKeysExportNothing)
{
    ScratchKey scratch;
    CExludeList registryFilter;
    // The entry is a key text with its trailing backslash. The empty and blank entries must not
    // exclude anything.
    registryFilter.AddTail(scratch.KeyText(L"Foo"));
    registryFilter.AddTail(L"");
    registryFilter.AddTail(L"   ");
    monitor.SetFilters(nullptr, &registryFilter);
    const std::vector<Rec> records = Diff(scratch, [&] {
        scratch.SetString(L"Foo", L"a", L"1");
        scratch.SetString(L"Foo\\Bar", L"a", L"1");
        scratch.SetString(L"FooBar", L"a", L"1");
    });
    // Foo and its subkey Foo\Bar are excluded; FooBar only shares a prefix, so it is kept.
    const std::vector<Rec> expected = {Key(scratch.KeyText(L"FooBar")), Value(scratch.KeyText(L"FooBar"), "a", 0, "1")};
    EXPECT_EQ(expected, records);
}

TEST_F(RegistryDiff, FilterEntriesMatchAKeyAndItsSubkeysOnly)
{
    // The rows check a key and its subkeys, a name that merely shares a prefix, case-insensitive
    // matching with doubled trailing backslashes, and empty or blank entries.
    const struct {
        const wchar_t* entry;
        const wchar_t* keyText;
        bool excluded;
    } cases[] = {
        {L"HKEY_CURRENT_USER\\Software\\Foo", L"HKEY_CURRENT_USER\\Software\\Foo\\Bar\\", true},
        {L"HKEY_CURRENT_USER\\Software\\Foo", L"HKEY_CURRENT_USER\\Software\\Foo\\", true},
        {L"HKEY_CURRENT_USER\\Software\\Foo", L"HKEY_CURRENT_USER\\Software\\FooBar\\", false},
        {L"hkey_current_user\\software\\foo\\\\", L"HKEY_CURRENT_USER\\SOFTWARE\\FOO\\X\\", true},
        {L"", L"HKEY_CURRENT_USER\\Software\\Foo\\", false},
        {L" ", L"HKEY_CURRENT_USER\\Software\\Foo\\", false},
    };
    CFeature project;
    // A local monitor, separate from the fixture's, is used only for filter checks.
    CInstallMonitor monitor(project);
    for (const auto& c : cases) {
        CExludeList filter;
        filter.AddTail(c.entry);
        // The list is passed by pointer and is queried within the same iteration, while it is
        // still alive.
        monitor.SetFilters(nullptr, &filter);
        EXPECT_EQ(c.excluded, monitor.IsExcludedRegistryKey(c.keyText))
            << "entry \"" << testsupport::Utf8(c.entry) << "\", key " << testsupport::Utf8(c.keyText);
    }
}

TEST(RegistryKeyText, RootsMapToTheirNames)
{
    // Shows that only HKEY_LOCAL_MACHINE's Software\Classes, matched without regard to case,
    // becomes HKEY_CLASSES_ROOT. Wow6432Node is dropped only when IsWow64 is set, in any case, and
    // an empty path gives the root name alone.
    const struct {
        HKEY root;
        const wchar_t* path;
        int wow64;
        const char* text;
    } cases[] = {
        {HKEY_CURRENT_USER, L"Software\\Vendor\\", 0, "HKEY_CURRENT_USER\\Software\\Vendor\\"},
        {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\.abc\\", 0, "HKEY_CLASSES_ROOT\\.abc\\"},
        {HKEY_LOCAL_MACHINE, L"Software\\ClassesX\\", 0, "HKEY_LOCAL_MACHINE\\Software\\ClassesX\\"},
        {HKEY_CURRENT_USER, L"Software\\Classes\\.abc\\", 0, "HKEY_CURRENT_USER\\Software\\Classes\\.abc\\"},
        {HKEY_LOCAL_MACHINE, L"Software\\Wow6432Node\\Vendor\\", 0, "HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Vendor\\"},
        {HKEY_LOCAL_MACHINE, L"Software\\WOW6432Node\\Vendor\\", 1, "HKEY_LOCAL_MACHINE\\Software\\Vendor\\"},
        // only the whole folder name is the 32-bit view's: a key named alike is another key
        {HKEY_LOCAL_MACHINE, L"Software\\Wow6432NodeTools\\Vendor\\", 1,
         "HKEY_LOCAL_MACHINE\\Software\\Wow6432NodeTools\\Vendor\\"},
        {HKEY_LOCAL_MACHINE, L"", 0, "HKEY_LOCAL_MACHINE\\"},
    };
    for (const auto& c : cases) {
        IsWow64 = c.wow64;
        EXPECT_EQ(c.text, testsupport::Utf8(CInstallMonitor::MakeKeyText(c.root, c.path).View()))
            << testsupport::Utf8(c.path);
    }
    // Reset before the binary checks so later tests start from zero.
    IsWow64 = 0;
    const BYTE bytes[] = {0x00, 0x0A, 0xFF, 0x7B};
    // Each byte becomes two upper-case hex digits, and zero bytes give an empty text.
    EXPECT_EQ("000AFF7B", testsupport::Utf8(FormatBinaryValue(bytes, sizeof(bytes)).View()));
    EXPECT_EQ("", testsupport::Utf8(FormatBinaryValue(bytes, 0).View()));
}

TEST_F(RegistryDiff, AStoppedSnapshotIsEmpty)
{
    ScratchKey scratch;
    scratch.SetString(L"A\\B", L"x", L"1");
    CStringList snapshot;
    ASSERT_EQ(0u, monitor.SnapshotKey(scratch.Open(), scratch.KeyPath(), snapshot));
    // In every snapshot record shown in this document, the last character equals the number of
    // values of the key. B's record ends in 1 for its one value, x.
    EXPECT_EQ(3, snapshot.GetCount()) << "B, A and the scratch key itself, in post-order";
    EXPECT_EQ(testsupport::Utf8((scratch.KeyPath(L"A\\B") + CString(L'\x1')).View()),
              testsupport::Utf8(snapshot.GetHead().View()));

    // With the stop event set, the walk gives ERROR_CANCELLED and no partial list.
    SetEvent(StopEventHandle.Get());
    CStringList stopped;
    EXPECT_EQ(DWORD(ERROR_CANCELLED), monitor.SnapshotKey(scratch.Open(), scratch.KeyPath(), stopped));
    EXPECT_TRUE(stopped.IsEmpty());
}

// Both hives on two threads each, appending to one project: every record of this test's keys
// arrives once, each key's values after its key record and in their order (the other hive's
// thread may append between them).
TEST_F(RegistryDiff, BothHivesOnTwoThreadsGiveWholeBlocksOnce)
{
    ScratchKey user(HKEY_CURRENT_USER);
    ScratchKey machine(HKEY_LOCAL_MACHINE);
    // Walks both hives whole, so the counts are only checked to be greater than 10; other programs
    // write the same hives.
    ASSERT_EQ(0u, monitor.TakeRegistrySnapshot());
    EXPECT_GT(monitor.HkcuSnapshot().GetCount(), 10);
    EXPECT_GT(monitor.HklmSnapshot().GetCount(), 10);
    Sleep(20);
    monitor.SetStartTime(CurrentFileTime());
    Sleep(20);
    constexpr int kKeys = 20;
    constexpr int kValues = 15;
    for (int k = 0; k < kKeys; ++k) {
        CString sub;
        sub.Format(L"K%02d", k);
        for (int v = 0; v < kValues; ++v) {
            CString name;
            name.Format(L"v%02d", v);
            user.SetString(sub, name, L"user");
            // The two hives are written in alternation, so both walk threads find changes all
            // through their hives.
            machine.SetString(sub, name, L"machine");
        }
    }
    // A machine key under Software\Classes is a class key.
    CString classKey;
    classKey.Format(L"Software\\Classes\\.twmon-%lu", GetCurrentProcessId());
    HKEY created = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, classKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &created, nullptr));
    // A null name writes the key's default value, which FindValue looks up with an empty name.
    RegSetValueExW(created, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(L"TwMon.Document"),
                   sizeof(L"TwMon.Document"));
    RegCloseKey(created);
    Sleep(20);
    monitor.SetEndTime(CurrentFileTime());
    EXPECT_EQ(0u, monitor.CollectRegistryChanges());
    // The class key is deleted before any assertion can end the test early.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, classKey);
    CString classText;
    classText.Format(L"HKEY_CLASSES_ROOT\\.twmon-%lu\\", GetCurrentProcessId());
    const CRegistryEntry* classValue = project.m_registry.FindValue(classText, L"");
    ASSERT_NE(nullptr, classValue) << testsupport::Utf8(classText.View());
    EXPECT_EQ("TwMon.Document", testsupport::Utf8(classValue->m_value.View()));
    // Collecting the changes consumes both snapshots.
    EXPECT_TRUE(monitor.HkcuSnapshot().IsEmpty());
    EXPECT_TRUE(monitor.HklmSnapshot().IsEmpty());

    const std::vector<Rec> records = Added(project);
    for (const ScratchKey* scratch : {&user, &machine}) {
        for (int k = 0; k < kKeys; ++k) {
            CString sub;
            sub.Format(L"K%02d", k);
            const std::string key = testsupport::Utf8(scratch->KeyText(sub).View());
            int keyRecords = 0;
            size_t at = 0;
            for (size_t i = 0; i < records.size(); ++i) {
                if (records[i].kind == 1 && records[i].key == key) {
                    ++keyRecords;
                    // at ends up at the last key record for this key; the ASSERT below requires
                    // there to be only one.
                    at = i;
                }
            }
            ASSERT_EQ(1, keyRecords) << key;
            std::vector<size_t> values;
            for (size_t i = 0; i < records.size(); ++i) {
                if (records[i].kind == 2 && records[i].key == key)
                    values.push_back(i);
            }
            ASSERT_EQ(static_cast<size_t>(kValues), values.size()) << key;
            // Value indices are gathered in ascending order, so checking the first one places
            // every value after the key record.
            EXPECT_LT(at, values.front()) << key << ": a value before its key record";
            for (int v = 0; v < kValues; ++v) {
                CString name;
                name.Format(L"v%02d", v);
                EXPECT_EQ(testsupport::Utf8(name.View()), records[values[v]].name) << key << " value " << v;
            }
        }
    }
}

// A walk that runs out of memory on a helper thread or on its own thread is a failure the caller
// hears of, whichever key it happens at; it never passes for a complete snapshot or difference.
TEST_F(RegistryDiff, AWalkThatRunsOutOfMemoryReportsIt)
{
    ScratchKey scratch;
    for (const wchar_t* sub : {L"A\\A1\\A2", L"B\\B1", L"C", L"D\\D1\\D2\\D3"})
        scratch.SetString(sub, L"x", L"1");
    const struct {
        const char* label;
        CString failAt;
    } cases[] = {
        {"the top key", scratch.KeyPath()},
        {"a leaf", scratch.KeyPath(L"C")},
        {"a deep key", scratch.KeyPath(L"D\\D1\\D2\\D3")},
    };
    for (const auto& c : cases) {
        // The probe runs with each walked path (with its trailing backslash); throwing bad_alloc
        // at one path stands in for an allocation failure there. c is captured by reference and
        // stays valid because the probe is replaced each iteration and cleared after the loop.
        monitor.SetWalkProbe([&c](const CString& path) {
            if (path == c.failAt)
                throw std::bad_alloc();
        });
        CStringList snapshot;
        EXPECT_EQ(DWORD(ERROR_NOT_ENOUGH_MEMORY), monitor.SnapshotKey(scratch.Open(), scratch.KeyPath(), snapshot))
            << c.label;
        // DiffKey is checked on its own walk; the snapshot passed in may be empty after the failed
        // call above.
        EXPECT_EQ(DWORD(ERROR_NOT_ENOUGH_MEMORY), monitor.DiffKey(scratch.Root(), scratch.Open(), scratch.KeyPath(), snapshot))
            << c.label;
    }
    monitor.SetWalkProbe(nullptr);
}

// The same through the walk threads of both hives: their exit codes reach the caller.
TEST_F(RegistryDiff, TheWalkThreadsHandTheirFailureOn)
{
    ScratchKey machine(HKEY_LOCAL_MACHINE);
    machine.SetString(L"Deep\\Er", L"x", L"1");
    const CString failAt = machine.KeyPath(L"Deep\\Er");
    monitor.SetWalkProbe([&failAt](const CString& path) {
        if (path == failAt)
            throw std::bad_alloc();
    });
    // The failure happens only in the machine hive's walk, yet the combined result reports it.
    EXPECT_EQ(DWORD(ERROR_NOT_ENOUGH_MEMORY), monitor.TakeRegistrySnapshot());
    monitor.SetStartTime(CurrentFileTime());
    monitor.SetEndTime(CurrentFileTime());
    EXPECT_EQ(DWORD(ERROR_NOT_ENOUGH_MEMORY), monitor.CollectRegistryChanges());
    monitor.SetWalkProbe(nullptr);
    // With the probe cleared, a new snapshot succeeds, so a failed walk leaves the monitor usable.
    EXPECT_EQ(0u, monitor.TakeRegistrySnapshot());
}

namespace {

using NtDeleteKeyFn = LONG(WINAPI*)(HANDLE key);

// Deletes the link itself, not the key it leads to.
void DeleteLink(HKEY root, const CString& path)
{
    HKEY link = nullptr;
    // REG_OPTION_OPEN_LINK opens the link key itself instead of the key it leads to.
    if (RegOpenKeyExW(root, path, REG_OPTION_OPEN_LINK, DELETE | KEY_READ | KEY_WOW64_64KEY, &link) != ERROR_SUCCESS)
        return;
    // NtDeleteKey is looked up at run time. If it is not found, the link stays; it was created
    // volatile, so it does not outlive a restart.
    const auto deleteKey =
        reinterpret_cast<NtDeleteKeyFn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtDeleteKey")));
    if (deleteKey)
        deleteKey(link);
    RegCloseKey(link);
}

} // namespace

// Most keys are never opened by the walk: what it reads of them in their parent's listing must be
// what opening them would say. A registry link is listed as a key of its own with one value and no
// subkeys; opened, it is the key it leads to, with that key's subkeys and values, and so it must
// be walked.
TEST_F(RegistryDiff, ASnapshotSeesThroughLinksAsAnOpenedKeyDoes)
{
    ScratchKey scratch(HKEY_LOCAL_MACHINE);
    scratch.SetString(L"Target", L"a", L"1");
    scratch.SetString(L"Target", L"b", L"2");
    scratch.SetString(L"Target\\Sub", L"c", L"3");
    scratch.Create(L"Leaf");
    // The registry API wants the path without the trailing backslash that KeyPath adds.
    const CString linkPath = scratch.KeyPath(L"Link").TrimRight(L'\\');
    HKEY link = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, linkPath, 0, nullptr,
                                             REG_OPTION_CREATE_LINK | REG_OPTION_VOLATILE,
                                             KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &link, nullptr));
    // A link's target is given as a native registry path under \Registry\Machine.
    const CString target = L"\\Registry\\Machine\\" + scratch.KeyPath(L"Target").TrimRight(L'\\');
    // The byte count leaves out the terminator.
    const LONG set = RegSetValueExW(link, L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE*>(target.GetString()),
                                    static_cast<DWORD>(target.GetLength() * sizeof(wchar_t)));
    RegCloseKey(link);
    ASSERT_EQ(ERROR_SUCCESS, set);

    CStringList snapshot;
    const DWORD result = monitor.SnapshotKey(scratch.Open(), scratch.KeyPath(), snapshot);
    // The link is deleted before any assertion can end the test.
    DeleteLink(HKEY_LOCAL_MACHINE, linkPath);
    ASSERT_EQ(0u, result);
    std::vector<std::string> records;
    for (POSITION p = snapshot.GetHeadPosition(); p;) {
        const CString& record = snapshot.GetNext(p);
        // Each record becomes its path relative to the scratch key, a space, and its last
        // character as a number; the scratch key itself gives " 0".
        records.push_back(testsupport::Utf8(record.Left(record.GetLength() - 1).Mid(scratch.KeyPath().GetLength()).View()) +
                          " " + std::to_string(static_cast<int>(record[record.GetLength() - 1])));
    }
    // Post-order with children in name order. Link shows Target's contents, Sub with 1 value and 2
    // values of its own, and the scratch key comes last.
    const std::vector<std::string> expected = {"Leaf\\ 0", "Link\\Sub\\ 1", "Link\\ 2", "Target\\Sub\\ 1", "Target\\ 2", " 0"};
    EXPECT_EQ(expected, records);
}
