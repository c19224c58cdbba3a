// The shortcut manager without windows: shortcut texts and their parsing, which shortcut a menu
// shows, the frame's accelerators as the fallback, the stores and the profile (both versions and
// damaged blocks), the AltGr modifier state and the mnemonic helpers.

#include "toolkit/commandbars/XTPShortcutManager.h"

#include "framework/File.h"
#include "framework/window/FrameWnd.h"
#include "framework/window/WinApp.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/foundation/XTPPropExchangeArchive.h"
#include "toolkit/foundation/XTPPropExchangeIniFile.h"
#include "toolkit/foundation/XTPPropExchangeRegistry.h"
#include "toolkit/foundation/XTPPropExchangeXMLNode.h"

#include "tests/support/TestSupport.h"
#include "tests/toolkit/foundation/ExchangeTestSupport.h"

#include "CommandBarsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a record with two chords. The defaults leave the second chord at flags 0 and key 0, which
// is also what a single-chord text parses to, so a one-chord record compares equal to its parsed
// text.
XTP_SHORTCUTMANAGER_ACCEL Record(int cmd, BYTE flags1, WORD key1, BYTE flags2 = 0, WORD key2 = 0)
{
    XTP_SHORTCUTMANAGER_ACCEL record;
    record.cmd = cmd;
    record.key[0].fVirt = flags1;
    record.key[0].key = key1;
    record.key[1].fVirt = flags2;
    record.key[1].key = key2;
    return record;
}

// Converts to UTF-8 so that gtest prints failing texts readably and compares them as std::string.
std::string Narrow(const CString& text)
{
    return testsupport::Utf8(text.View());
}

} // namespace

// The copy of the list kept for a reset, which no window of the program makes: the profile and
// reset roads are reached through it.
struct CXTPShortcutManagerTestAccess {
    // Forwards to the manager's CreateInitialShortcuts, which the static_assert below shows an
    // ordinary caller cannot reach. The tests need it to make the manager own the accelerators and
    // to keep the copy that reset and the profile use.
    static void CreateInitialShortcuts(CXTPShortcutManager& manager) { manager.CreateInitialShortcuts(); }
};
// True only when the call compiles for the given type. For CXTPShortcutManager it must be false,
// so a change that opens the method to every caller fails this build.
template <class Manager>
concept CanMakeInitialShortcuts = requires(Manager& manager) { manager.CreateInitialShortcuts(); };
static_assert(!CanMakeInitialShortcuts<CXTPShortcutManager>, "a caller of the program can make no initial shortcuts");

namespace {

// Text in the stored (built-in, language-independent) form.
CString StoredText(CXTPShortcutManager& manager, const XTP_SHORTCUTMANAGER_ACCEL& record)
{
    // The helper formats with m_bLocalize off, so it uses the built-in key names. The expected
    // texts such as "Ctrl+K" then do not depend on the keyboard language of the machine.
    CXTPShortcutManager::CKeyHelper helper(&record, &manager);
    helper.m_bLocalize = FALSE;
    return helper.Format();
}

// Each test gets fresh command bars, released in TearDown. `manager` is a reference into `bars`,
// so `bars` must stay declared first; member initialisation follows declaration order.
class ShortcutManagerTest : public ::testing::Test {
protected:
    CXTPCommandBars* bars = new CXTPCommandBars;
    CXTPShortcutManager& manager = *bars->GetShortcutManager();
    void TearDown() override { bars->InternalRelease(); }

    // Pairs each command id with its stored text, in list order, so a whole list can be checked
    // with one comparison.
    std::vector<std::pair<int, std::string>> ListTexts()
    {
        std::vector<std::pair<int, std::string>> texts;
        CXTPShortcutList* list = manager.GetShortcutList();
        for (int i = 0; i < list->GetCount(); ++i)
            texts.emplace_back(list->GetAt(i)->m_accel.cmd, Narrow(StoredText(manager, list->GetAt(i)->m_accel)));
        return texts;
    }
};

TEST_F(ShortcutManagerTest, FormatsAndParsesShortcutTexts)
{
    struct Case {
        const char* what;
        XTP_SHORTCUTMANAGER_ACCEL record;
        const wchar_t* text;
        bool parsesBack;    // the text reads back as the same record
    };
    // parsesBack is false where formatting loses the record's form. A control character with
    // FNOINVERT shows as "Ctrl+A", but parsing that text gives a virtual-key record. A plain
    // character and Esc are also not round-tripped.
    const Case cases[] = {
        {"modifiers in Ctrl, Shift, Alt order", Record(1, FVIRTKEY | FCONTROL | FSHIFT, 'N'), L"Ctrl+Shift+N", true},
        {"a chord pair", Record(2, FVIRTKEY | FCONTROL, 'K', FVIRTKEY | FCONTROL, 'C'), L"Ctrl+K, Ctrl+C", true},
        {"a control character", Record(3, FNOINVERT, 1), L"Ctrl+A", false},
        {"a plain character", Record(4, 0, L'?'), L"?", false},
        {"Esc as a character shows nothing", Record(5, 0, VK_ESCAPE), L"", false},
        {"a key missing from the table", Record(6, FVIRTKEY | FALT, 0xBA), L"Alt+0xba", true},
        {"a named key", Record(7, FVIRTKEY | FSHIFT, VK_F5), L"Shift+F5", true},
        {"the numeric pad", Record(8, FVIRTKEY, VK_NUMPAD7), L"Num 7", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Narrow(c.text), Narrow(StoredText(manager, c.record)));
        if (!c.parsesBack)
            continue;
        // Seeds the second chord with 0x7F so the checks below prove that parsing a one-chord text
        // overwrites it with zeros instead of leaving it.
        XTP_SHORTCUTMANAGER_ACCEL parsed = Record(0, 0, 0, 0x7F, 0x7F);
        ASSERT_TRUE(manager.ParseShortcutText(c.text, &parsed));
        EXPECT_EQ(c.record.key[0].fVirt, parsed.key[0].fVirt);
        EXPECT_EQ(c.record.key[0].key, parsed.key[0].key);
        EXPECT_EQ(c.record.key[1].fVirt, parsed.key[1].fVirt) << "a single chord clears the second";
        EXPECT_EQ(c.record.key[1].key, parsed.key[1].key);
    }

    // What does not parse leaves the record alone; the Windows-key prefix is not read.
    XTP_SHORTCUTMANAGER_ACCEL untouched = Record(9, FVIRTKEY, 'Q');
    // Each text here fails to parse, and the record must keep its 'Q'. The empty string, a bare
    // modifier, an unknown second chord, and a hex prefix with no digits or a zero value are all
    // rejected.
    for (const wchar_t* bad : {L"Win+X", L"", L"Ctrl+", L"Ctrl+K, Nothing", L"0x0", L"0x"}) {
        EXPECT_FALSE(manager.ParseShortcutText(bad, &untouched)) << Narrow(bad);
        EXPECT_EQ('Q', untouched.key[0].key);
    }
    // The duplicated name reads back as the right Windows key, in any case.
    XTP_SHORTCUTMANAGER_ACCEL win;
    // Name lookup ignores case: "win" and "WIN" both give 0x5C. FindKey returns 0 for a name it
    // does not know.
    ASSERT_TRUE(manager.ParseShortcutText(L"win", &win));
    EXPECT_EQ(0x5C, win.key[0].key);
    EXPECT_EQ(0x5C, manager.GetKeyNames()->FindKey(L"WIN"));
    EXPECT_EQ(0, manager.GetKeyNames()->FindKey(L"Nothing"));
}

TEST_F(ShortcutManagerTest, MenusShowTheBestShortcutOfACommand)
{
    struct Case {
        const char* what;
        std::vector<XTP_SHORTCUTMANAGER_ACCEL> records;
        const wchar_t* incoming;
        BOOL found;
        const wchar_t* shown;
    };
    // The ranking puts no modifier first, then Ctrl, then Alt, then Shift, and a tie keeps the
    // earlier record. Incoming text that already names one of the command's shortcuts is kept. If
    // the command has no shortcut, the result is FALSE and "stale" is cleared to empty.
    const Case cases[] = {
        {"no modifier beats Shift", {Record(10, FVIRTKEY | FSHIFT, VK_F5), Record(10, FVIRTKEY, VK_F5)}, L"", TRUE, L"F5"},
        {"Ctrl beats Alt", {Record(10, FVIRTKEY | FALT, 'N'), Record(10, FVIRTKEY | FCONTROL, 'N')}, L"", TRUE, L"Ctrl+N"},
        {"Alt beats Shift", {Record(10, FVIRTKEY | FSHIFT, 'N'), Record(10, FVIRTKEY | FALT, 'N')}, L"", TRUE, L"Alt+N"},
        {"the earlier of equals stays", {Record(10, FVIRTKEY | FCONTROL, 'A'), Record(10, FVIRTKEY | FCONTROL, 'B')}, L"", TRUE, L"Ctrl+A"},
        {"a text already one of the command's stays", {Record(10, FVIRTKEY, VK_F5), Record(10, FVIRTKEY | FSHIFT, VK_F5)},
         L"Shift+F5", TRUE, L"Shift+F5"},
        {"other commands do not count", {Record(11, FVIRTKEY, VK_F5)}, L"stale", FALSE, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the whole list on each pass, so no case sees records left over from an earlier
        // one.
        manager.SetShortcutRecords(c.records.data(), static_cast<int>(c.records.size()));
        CString text(c.incoming);
        EXPECT_EQ(c.found, manager.GetShortcutText(10, text));
        EXPECT_EQ(Narrow(c.shown), Narrow(text));
    }
}

// With an empty list and no initial shortcuts, the manager falls back to the accelerator table of
// the site's frame.
TEST_F(ShortcutManagerTest, AnEmptyListShowsTheFrameAccelerators)
{
    CFrameWnd frame;
    ACCEL accels[] = {{FVIRTKEY | FCONTROL, 'K', 100}, {FVIRTKEY | FSHIFT, VK_INSERT, 101}};
    frame.m_hAccelTable = ::CreateAcceleratorTableW(accels, 2);
    ASSERT_NE(nullptr, frame.m_hAccelTable);
    bars->SetSite(&frame);

    CString text;
    EXPECT_TRUE(manager.GetShortcutText(100, text));
    EXPECT_EQ("Ctrl+K", Narrow(text));
    // Command 102 is not in the table, so the call returns FALSE and clears the text.
    EXPECT_FALSE(manager.GetShortcutText(102, text));
    EXPECT_TRUE(text.IsEmpty());

    // A manager that owns the accelerators and holds none shows none.
    CXTPShortcutManagerTestAccess::CreateInitialShortcuts(manager);
    text = L"kept";
    EXPECT_FALSE(manager.GetShortcutText(100, text));
    EXPECT_EQ("kept", Narrow(text));

    // The site is cleared before the table is destroyed and before the stack frame goes away, so
    // the bars hold no pointer to either.
    bars->SetSite(nullptr);
    ::DestroyAcceleratorTable(frame.m_hAccelTable);
    frame.m_hAccelTable = nullptr;
}

// ---- stores ----

using StoreRun = std::function<void(const std::function<void(CXTPPropExchange*)>&,
                                    const std::function<void(CXTPPropExchange*)>&)>;

// Saves through a storing archive into a memory file. Close flushes the archive before the file is
// rewound for a separate loading archive.
void RunArchive(const std::function<void(CXTPPropExchange*)>& save, const std::function<void(CXTPPropExchange*)>& load)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CXTPPropExchangeArchive px(ar);
        save(&px);
        ar.Close();
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CXTPPropExchangeArchive px(ar);
    load(&px);
}

void RunRegistry(const std::function<void(CXTPPropExchange*)>& save, const std::function<void(CXTPPropExchange*)>& load)
{
    // The writer's section is closed by the end of its scope before the reader opens the same
    // scratch key.
    exchangetests::ScratchRegistryKey key(L"Shortcuts");
    {
        CXTPPropExchangeSection px(new CXTPPropExchangeRegistry(FALSE, key.Get(), L"Keys"));
        save(px.Get());
    }
    CXTPPropExchangeSection px(new CXTPPropExchangeRegistry(TRUE, key.Get(), L"Keys"));
    load(px.Get());
}

void RunIniFile(const std::function<void(CXTPPropExchange*)>& save, const std::function<void(CXTPPropExchange*)>& load)
{
    // The writer goes out of scope before a new reader opens the same file in the scratch folder.
    testsupport::ScratchFolder folder;
    const CString path = folder / L"keys.ini";
    {
        CXTPPropExchangeIniFile px(FALSE, nullptr, L"Keys");
        px.AssignFile(path);
        save(&px);
    }
    CXTPPropExchangeIniFile px(TRUE, nullptr, L"Keys");
    px.AssignFile(path);
    load(&px);
}

void RunXml(const std::function<void(CXTPPropExchange*)>& save, const std::function<void(CXTPPropExchange*)>& load)
{
    // The XML exchange needs a COM apartment for its lifetime. The saved text is parsed by a fresh
    // node, so loading goes through the text and not through the writer's in-memory document.
    exchangetests::ComApartment com;
    CString xml;
    {
        CXTPPropExchangeXMLNode px(FALSE, nullptr, L"Keys");
        save(&px);
        xml = px.GetXML();
    }
    // An empty document means nothing was saved. The ASSERT returns from this helper only, so load
    // is then skipped and the caller sees the stale list.
    ASSERT_FALSE(xml.IsEmpty());
    CXTPPropExchangeXMLNode px(TRUE, nullptr, L"Keys");
    ASSERT_TRUE(px.LoadFromString(testsupport::Utf8(xml.View()).c_str())) << testsupport::Utf8(xml.View());
    load(&px);
}

// Each store must carry a negative command id, a chord pair and a key missing from the name table
// both ways.
TEST_F(ShortcutManagerTest, TheListGoesThroughEveryStore)
{
    const XTP_SHORTCUTMANAGER_ACCEL records[] = {
        Record(100, FVIRTKEY | FCONTROL | FSHIFT, 'N'),
        Record(101, FVIRTKEY | FCONTROL, 'K', FVIRTKEY | FCONTROL, 'C'),
        Record(-5, FVIRTKEY | FALT, 0xBA),
    };
    const std::vector<std::pair<int, std::string>> expected = {
        {100, "Ctrl+Shift+N"}, {101, "Ctrl+K, Ctrl+C"}, {-5, "Alt+0xba"}};
    const std::pair<const char*, StoreRun> stores[] = {
        {"archive", RunArchive}, {"registry", RunRegistry}, {"ini file", RunIniFile}, {"xml", RunXml}};
    for (const auto& [name, run] : stores) {
        SCOPED_TRACE(name);
        manager.SetShortcutRecords(records, 3);
        CXTPCommandBars* other = new CXTPCommandBars;
        CXTPShortcutManager* loaded = other->GetShortcutManager();
        // A record already in the target list, which a correct load must replace rather than
        // append to.
        const XTP_SHORTCUTMANAGER_ACCEL stale = Record(7, FVIRTKEY, 'Z');
        loaded->SetShortcutRecords(&stale, 1);
        run([&](CXTPPropExchange* px) { manager.ExchangeProperties(px); },
            [&](CXTPPropExchange* px) { loaded->ExchangeProperties(px); });
        std::vector<std::pair<int, std::string>> texts;
        for (int i = 0; i < loaded->GetShortcutList()->GetCount(); ++i) {
            const XTP_SHORTCUTMANAGER_ACCEL& record = loaded->GetShortcutList()->GetAt(i)->m_accel;
            texts.emplace_back(record.cmd, Narrow(StoredText(*loaded, record)));
        }
        EXPECT_EQ(expected, texts) << "loading replaces the list";
        other->InternalRelease();
    }
}

// The schema is the store's own, exchanged as the store does it: an archive marks it, and a list
// stored behind such a mark loads; loading leaves the store at the schema it read.
TEST_F(ShortcutManagerTest, TheStoresOwnSchemaComesFirst)
{
    const XTP_SHORTCUTMANAGER_ACCEL records[] = {Record(100, FVIRTKEY | FCONTROL, 'N'), Record(101, FVIRTKEY, VK_F2)};
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CXTPPropExchangeArchive px(ar);
        // Writes the archive's schema mark and current schema ahead of the count and blob, in the
        // same order the manager reads them back.
        px.ExchangeSchema();   // the mark and the current schema
        long count = 2;
        ExchangeLongProperty(&px, L"Count", count);
        BYTE* data = reinterpret_cast<BYTE*>(const_cast<XTP_SHORTCUTMANAGER_ACCEL*>(records));
        DWORD size = sizeof(records);
        px.ExchangeBlob(L"Data", data, size);
        ar.Close();
    }
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load);
        CXTPPropExchangeArchive px(ar);
        // Starts the loader at schema 0, so the check below can only pass if the manager read the
        // schema stored in the stream.
        px.m_nSchema = 0;
        manager.ExchangeProperties(&px);
        EXPECT_EQ(38, px.m_nSchema) << "the store was not given the schema it holds";
    }
    EXPECT_EQ((std::vector<std::pair<int, std::string>>{{100, "Ctrl+N"}, {101, "F2"}}), ListTexts());

    // A text store carries the store's schema as its "Schema" value.
    testsupport::ScratchFolder folder;
    const CString path = folder / L"keys.ini";
    {
        CXTPPropExchangeIniFile px(FALSE, nullptr, L"Keys");
        px.AssignFile(path);
        manager.ExchangeProperties(&px);
    }
    // Reads the ini file directly, without the exchange classes, to see the schema value that was
    // written.
    EXPECT_EQ(38u, ::GetPrivateProfileIntW(L"Keys", L"Schema", 0, path));
}

// The export is a new array in list order, also for an empty list: a caller that takes null for a
// failed allocation must not see one for a list that simply holds nothing.
TEST_F(ShortcutManagerTest, ExportCopiesTheRecordsInListOrder)
{
    const XTP_SHORTCUTMANAGER_ACCEL records[] = {Record(100, FVIRTKEY | FCONTROL, 'N'), Record(101, FVIRTKEY, VK_F2)};
    struct Case {
        const char* what;
        int count;
    };
    // The zero case passes count 0, so the list is empty while the pointer to `records` is still
    // valid.
    for (const Case& c : {Case{"two records", 2}, Case{"an empty list", 0}}) {
        SCOPED_TRACE(c.what);
        manager.SetShortcutRecords(records, c.count);
        ASSERT_EQ(c.count, manager.GetShortcutList()->GetCount());
        std::unique_ptr<XTP_SHORTCUTMANAGER_ACCEL[]> copy(manager.GetShortcutList()->CopyAccels());
        // Even for count 0 the export must be non-null, because a caller that treats null as a
        // failed allocation would otherwise see a failure.
        ASSERT_NE(nullptr, copy.get());
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(records[i].cmd, copy[i].cmd) << i;
            EXPECT_EQ(records[i].key[0].key, copy[i].key[0].key) << i;
        }
    }
}

// Old and damaged stored forms: 6-byte records below schema 33, texts that do not parse, and a
// count that promises more than the block holds or overflows when multiplied.
TEST_F(ShortcutManagerTest, OlderAndDamagedStoresLoadWhatTheyReallyHold)
{
    exchangetests::ScratchRegistryKey key(L"ShortcutsOld");
    const ACCEL accels[] = {{FVIRTKEY | FCONTROL, 'O', 200}, {FNOINVERT, 2, 201}};
    const XTP_SHORTCUTMANAGER_ACCEL records[] = {Record(300, FVIRTKEY, VK_F2), Record(301, FVIRTKEY, VK_F3)};
    struct Case {
        const char* what;
        long schema;
        long count;
        const void* data;
        DWORD size;
        std::vector<std::pair<int, std::string>> expected;
    };
    // Schema 32 reads 6-byte ACCEL records, and FNOINVERT with key 2 shows as Ctrl+B. A count of 5
    // over two records' bytes loads two. 0x40000000 times any record of at least 4 bytes exceeds
    // 32 bits, and still only two load. One byte short leaves a single whole record.
    const Case cases[] = {
        {"ACCEL records below schema 33", 32, 2, accels, sizeof(accels), {{200, "Ctrl+O"}, {201, "Ctrl+B"}}},
        {"a count larger than the block", 33, 5, records, sizeof(records), {{300, "F2"}, {301, "F3"}}},
        {"a count whose size overflows", 33, 0x40000000L, records, sizeof(records), {{300, "F2"}, {301, "F3"}}},
        {"a partial record is dropped", 33, 2, records, sizeof(records) - 1, {{300, "F2"}}},
        {"an old count larger than the block", 32, 9, accels, sizeof(accels), {{200, "Ctrl+O"}, {201, "Ctrl+B"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Writes raw Schema, Count and Data values with the same exchange calls the manager
            // reads them with, so each damaged form reaches the loader unchanged.
            CXTPPropExchangeSection px(new CXTPPropExchangeRegistry(FALSE, key.Get(), L"Old"));
            long schema = c.schema;
            long count = c.count;
            ExchangeLongProperty(px.Get(), L"Schema", schema);
            ExchangeLongProperty(px.Get(), L"Count", count);
            BYTE* data = static_cast<BYTE*>(const_cast<void*>(c.data));
            DWORD size = c.size;
            px->ExchangeBlob(L"Data", data, size);
        }
        CXTPPropExchangeSection px(new CXTPPropExchangeRegistry(TRUE, key.Get(), L"Old"));
        // Each load replaces the list, so every case is checked against its own records only.
        manager.ExchangeProperties(px.Get());
        EXPECT_EQ(c.expected, ListTexts());
    }

    // The ini form below schema 33 has "Accel" entries; schema 33 texts that do not parse are skipped.
    testsupport::ScratchFolder folder;
    const CString path = folder / L"old.ini";
    ::WritePrivateProfileStringW(L"Old", L"Schema", L"32", path);
    ::WritePrivateProfileStringW(L"Old\\Accel0", L"Id", L"400", path);
    ::WritePrivateProfileStringW(L"Old\\Accel0", L"virt", L"25", path); // FVIRTKEY | FCONTROL | FALT
    ::WritePrivateProfileStringW(L"Old\\Accel0", L"key", L"68", path);
    ::WritePrivateProfileStringW(L"Old", L"Count", L"1", path);
    {
        // The schema 32 ini form is read from per-record Accel sections. Key 68 with those flags
        // formats as Ctrl+Alt+D.
        CXTPPropExchangeIniFile px(TRUE, nullptr, L"Old");
        px.AssignFile(path);
        manager.ExchangeProperties(&px);
    }
    EXPECT_EQ((std::vector<std::pair<int, std::string>>{{400, "Ctrl+Alt+D"}}), ListTexts());

    const CString path2 = folder / L"new.ini";
    ::WritePrivateProfileStringW(L"New", L"Schema", L"33", path2);
    ::WritePrivateProfileStringW(L"New", L"Count", L"3", path2);
    // "Win+X" does not parse, so record 501 is skipped. The others keep their stored ids 500 and
    // 502.
    const wchar_t* texts[] = {L"Ctrl+1", L"Win+X", L"Shift+Del"};
    for (int i = 0; i < 3; ++i) {
        CString section;
        section.Format(L"New\\Shortcut%d", i);
        CString id;
        id.Format(L"%d", 500 + i);
        ::WritePrivateProfileStringW(section, L"Id", id, path2);
        ::WritePrivateProfileStringW(section, L"Key", texts[i], path2);
    }
    {
        CXTPPropExchangeIniFile px(TRUE, nullptr, L"New");
        px.AssignFile(path2);
        manager.ExchangeProperties(&px);
    }
    EXPECT_EQ((std::vector<std::pair<int, std::string>>{{500, "Ctrl+1"}, {502, "Shift+Del"}}), ListTexts());
}

TEST_F(ShortcutManagerTest, TheProfileKeepsShortcutsInBothVersions)
{
    // Points the application profile at a scratch registry location for the length of this test.
    RegistryApp app(L"Shortcuts");
    CWinApp* winApp = AfxGetApp();
    ASSERT_NE(nullptr, winApp);
    const XTP_SHORTCUTMANAGER_ACCEL records[] = {Record(600, FVIRTKEY | FCONTROL, 'K', FVIRTKEY | FCONTROL, 'C')};
    manager.SetShortcutRecords(records, 1);

    // Without initial shortcuts the site's keys are the frame's: nothing is stored.
    manager.SaveToProfile(L"Keys");
    // Before CreateInitialShortcuts, the frame still owns the keys, so SaveToProfile writes
    // nothing and the version reads back as the default 0.
    EXPECT_EQ(0u, winApp->GetProfileInt(L"Keys", L"AcceleratorsVersion", 0));

    CXTPShortcutManagerTestAccess::CreateInitialShortcuts(manager);
    EXPECT_TRUE(bars->ShortcutManagerOwnsAccelerators());
    manager.SaveToProfile(L"Keys");
    EXPECT_EQ(1u, winApp->GetProfileInt(L"Keys", L"AcceleratorsVersion", 0));
    LPBYTE data = nullptr;
    UINT size = 0;
    ASSERT_TRUE(winApp->GetProfileBinary(L"Keys", L"Accelerators", &data, &size));
    // Version 1 stores whole records, and one record occupies 12 bytes.
    EXPECT_EQ(12u, size);
    delete[] data;

    // Empties the list first, so the check below shows the profile filled it.
    manager.SetShortcutRecords(nullptr, 0);
    manager.LoadFromProfile(L"Keys");
    EXPECT_EQ((std::vector<std::pair<int, std::string>>{{600, "Ctrl+K, Ctrl+C"}}), ListTexts());

    // Version 0 (no version value): 6-byte ACCEL records.
    ACCEL old[] = {{FVIRTKEY | FSHIFT, VK_F9, 601}, {FVIRTKEY, VK_F10, 602}};
    // Without an AcceleratorsVersion value the block is read as version 0: plain ACCEL records,
    // each becoming a one-chord record.
    ASSERT_TRUE(winApp->WriteProfileBinary(L"Old", L"Accelerators", reinterpret_cast<LPBYTE>(old), sizeof(old)));
    manager.LoadFromProfile(L"Old");
    EXPECT_EQ((std::vector<std::pair<int, std::string>>{{601, "Shift+F9"}, {602, "F10"}}), ListTexts());

    // An unknown version changes nothing.
    ASSERT_TRUE(winApp->WriteProfileInt(L"Old", L"AcceleratorsVersion", 2));
    manager.LoadFromProfile(L"Old");
    // Version 2 is not known, so the list keeps the two records loaded from the version 0 block.
    EXPECT_EQ(2u, ListTexts().size());

    // Reset goes back to the copy made when the manager took the accelerators over.
    manager.ResetShortcuts();
    EXPECT_EQ((std::vector<std::pair<int, std::string>>{{600, "Ctrl+K, Ctrl+C"}}), ListTexts());
}

// AltGr is left Ctrl with right Alt: characters typed with it must not look like Ctrl+Alt.
TEST(ShortcutModifiers, AltGrIsNotCtrlAlt)
{
    // Saves the thread's key state so the cases below, which overwrite it, can put it back.
    BYTE saved[256];
    ASSERT_TRUE(::GetKeyboardState(saved));
    struct Case {
        const char* what;
        std::vector<int> down;
        BYTE expected;
    };
    const Case cases[] = {
        {"AltGr", {VK_LCONTROL, VK_CONTROL, VK_RMENU, VK_MENU}, 0},
        {"AltGr with right Ctrl", {VK_LCONTROL, VK_RCONTROL, VK_CONTROL, VK_RMENU, VK_MENU}, FCONTROL},
        {"AltGr with left Alt", {VK_LCONTROL, VK_CONTROL, VK_RMENU, VK_LMENU, VK_MENU}, FALT},
        {"left Ctrl with left Alt", {VK_LCONTROL, VK_CONTROL, VK_LMENU, VK_MENU}, FCONTROL | FALT},
        {"Shift with right Ctrl", {VK_SHIFT, VK_RCONTROL, VK_CONTROL}, FSHIFT | FCONTROL},
    };
    for (const Case& c : cases) {
        // Marks only the listed keys as down, using the 0x80 pressed bit. Every other key reads as
        // up.
        BYTE state[256] = {};
        for (int key : c.down)
            state[key] = 0x80;
        ASSERT_TRUE(::SetKeyboardState(state));
        // Left Ctrl with right Alt yields no modifier. Adding right Ctrl brings Ctrl back, and
        // adding left Alt brings Alt back.
        EXPECT_EQ(c.expected, CXTPShortcutManager::GetModifierState()) << c.what;
    }
    ::SetKeyboardState(saved);

    // Chords: key-downs compare Shift and Ctrl exactly, characters only Alt.
    MSG keyDown{nullptr, WM_KEYDOWN, 'K', 0, 0, {}};
    MSG character{nullptr, WM_CHAR, 'k', 0, 0, {}};
    const XTP_SHORTCUTMANAGER_ACCEL ctrlK = Record(1, FVIRTKEY | FCONTROL, 'K');
    const XTP_SHORTCUTMANAGER_ACCEL charK = Record(1, FSHIFT, 'k');
    // On key-downs, extra Shift or Alt in the state makes a Ctrl chord fail. A virtual-key chord
    // never matches a WM_CHAR message.
    EXPECT_TRUE(CXTPShortcutManager::ChordMatches(ctrlK.key[0], FCONTROL, &keyDown));
    EXPECT_FALSE(CXTPShortcutManager::ChordMatches(ctrlK.key[0], FCONTROL | FSHIFT, &keyDown));
    EXPECT_FALSE(CXTPShortcutManager::ChordMatches(ctrlK.key[0], FCONTROL | FALT, &keyDown));
    EXPECT_FALSE(CXTPShortcutManager::ChordMatches(ctrlK.key[0], FCONTROL, &character));
    // On characters, only Alt is compared. Ctrl in the state still matches the record with Shift,
    // and Alt does not.
    EXPECT_TRUE(CXTPShortcutManager::ChordMatches(charK.key[0], FCONTROL, &character));
    EXPECT_FALSE(CXTPShortcutManager::ChordMatches(charK.key[0], FALT, &character));
}

TEST(MnemonicKeys, AmpersandsAndCharacters)
{
    // The index of the first single ampersand is returned. "&&" is an escaped ampersand and is
    // skipped, and a trailing ampersand still counts.
    const std::pair<const wchar_t*, int> ampersands[] = {
        {L"&File", 0}, {L"Save &As", 5}, {L"R&&D &Tools", 5}, {L"R&&D", -1}, {L"Plain", -1}, {L"End&", 3}};
    for (const auto& [caption, index] : ampersands)
        EXPECT_EQ(index, FindMnemonicAmpersand(caption)) << testsupport::Utf8(caption);

    // Letters match their key in either case, and a numeric-pad key matches its digit. A null
    // character matches no key.
    EXPECT_TRUE(IsCharForVirtualKey(L'f', 'F'));
    EXPECT_TRUE(IsCharForVirtualKey(L'F', 'F'));
    EXPECT_FALSE(IsCharForVirtualKey(L'G', 'F'));
    EXPECT_TRUE(IsCharForVirtualKey(L'7', VK_NUMPAD7));
    EXPECT_FALSE(IsCharForVirtualKey(L'8', VK_NUMPAD7));
    EXPECT_FALSE(IsCharForVirtualKey(L'\0', VK_F4)) << "a key without a character matches nothing";
    EXPECT_TRUE(IsCharForVirtualKey(L'1', '1'));
    EXPECT_TRUE(IsCharForVirtualKey(L'!', '1')) << "the shifted character of the layout";
    EXPECT_EQ(L'\x00C4', UpperCaseChar(L'\x00E4'));
}

} // namespace
