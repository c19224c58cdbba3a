// The command-bar options through the real stores: which keys a profile section gets in the
// registry and in an ini file, what a profile of an old schema or a damaged one loads, the archive
// form, and the keyboard-cue modes against the system's own setting.

#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPCommandBarsOptions.h"

#include "framework/File.h"
#include "framework/Handle.h"
#include "framework/window/WinApp.h"
#include "toolkit/foundation/XTPPropExchangeArchive.h"

#include "tests/support/TestSupport.h"

#include "CommandBarsTestSupport.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <set>
#include <string>

namespace {

// The keys a profile section holds: exactly the user options, never the rest.
const std::set<std::wstring> kUserOptionKeys = {
    L"Schema",           L"AlwaysShowFullMenus", L"ShowFullAfterDelay", L"ToolBarScreenTips",
    L"ToolBarAccelTips", L"LargeIcons",          L"Animation",
};

// An application whose profile is an ini file in a scratch folder.
class IniApp {
public:
    IniApp() : m_app(L"CommandBarsOptionsIni")
    {
        m_path = m_folder / L"profile.ini";
        std::free(const_cast<wchar_t*>(m_app.m_pszProfileName));
        m_app.m_pszProfileName = _wcsdup(m_path);
    }
    const CString& Path() const { return m_path; }

private:
    testsupport::ScratchFolder m_folder;
    CWinApp m_app;
    CString m_path;
};

std::set<std::wstring> IniKeyNames(const wchar_t* file, const wchar_t* section)
{
    std::set<std::wstring> names;
    wchar_t buffer[4096] = {};
    GetPrivateProfileStringW(section, nullptr, L"", buffer, 4096, file);
    for (const wchar_t* key = buffer; *key; key += std::wcslen(key) + 1)
        names.insert(key);
    return names;
}

void SetRegistryDword(const wchar_t* path, const wchar_t* name, DWORD value)
{
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                             nullptr));
    UniqueRegKey owned(key);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

std::set<UINT> Ids(const CXTPCommandIdSet& set)
{
    std::set<UINT> ids;
    POSITION pos = set.GetStartPosition();
    while (pos) {
        UINT id = 0;
        BOOL value = FALSE;
        set.GetNextAssoc(pos, id, value);
        ids.insert(id);
    }
    return ids;
}

// A command that adaptive menus hide and the user then ran.
void MarkUsedHiddenCommand(CXTPCommandBars& bars, UINT id)
{
    bars.GetCommandBarsOptions()->m_mapHiddenCommands.SetAt(id, TRUE);
    bars.MarkCommandUsed(id);
}

class CommandBarsHolder {
public:
    CommandBarsHolder() : m_bars(new CXTPCommandBars) {}
    ~CommandBarsHolder() { m_bars->InternalRelease(); }
    CXTPCommandBars& operator*() const { return *m_bars; }
    CXTPCommandBars* operator->() const { return m_bars; }

private:
    CXTPCommandBars* m_bars;
};

} // namespace

TEST(CommandBarsOptions, RegistryProfileHoldsOnlyTheUserOptionsAndRoundTrips)
{
    RegistryApp app;
    {
        CommandBarsHolder bars;
        bars->GetCommandBarsOptions()->bLargeIcons = TRUE;
        bars->GetCommandBarsOptions()->animationType = 3;
        bars->GetCommandBarsOptions()->bDblClickFloat = TRUE;    // not a user option: not saved
        bars->SaveOptions(L"Bars");
        EXPECT_EQ(kUserOptionKeys, RegistryValueNames(app.SectionPath(L"Bars-Options")))
            << "an empty used-command set is left out where missing loads back as empty";
    }
    {
        CommandBarsHolder bars;
        MarkUsedHiddenCommand(*bars, 32771);
        bars->SaveOptions(L"Bars");
        EXPECT_EQ(kUserOptionKeys, RegistryValueNames(app.SectionPath(L"Bars-Options")))
            << "saving empties the section first, so earlier values leave no trace";
        EXPECT_EQ((std::set<std::wstring>{L"Count", L"Item0"}),
                  RegistryValueNames(app.SectionPath(L"Bars-Options\\UsedCommands")));
    }
    CommandBarsHolder loaded;
    loaded->LoadOptions(L"Bars");
    EXPECT_EQ(std::set<UINT>{32771}, Ids(loaded->GetCommandBarsOptions()->m_mapUsedCommands));
    EXPECT_FALSE(loaded->GetCommandBarsOptions()->bLargeIcons) << "the second save wrote the default";
    EXPECT_FALSE(loaded->GetCommandBarsOptions()->bDblClickFloat);
}

// Loading what was never saved changes nothing, whether or not the application's key is there
// yet: a first run opens the key for loading as saving does, and finds no section in it.
TEST(CommandBarsOptions, LoadingOptionsNeverSavedOpensTheApplicationsKeyAndChangesNothing)
{
    for (const bool keyThere : {false, true}) {
        SCOPED_TRACE(keyThere ? "the application's key exists" : "no application key yet");
        RegistryApp app;
        const CString appKey = app.SectionPath(L"").Left(app.SectionPath(L"").GetLength() - 1);
        if (keyThere)
            SetRegistryDword(app.SectionPath(L"Other"), L"Value", 1);
        CommandBarsHolder bars;
        bars->GetCommandBarsOptions()->bLargeIcons = TRUE;
        bars->LoadOptions(L"Never");
        EXPECT_TRUE(bars->GetCommandBarsOptions()->bLargeIcons);
        HKEY key = nullptr;
        EXPECT_EQ(ERROR_SUCCESS, ::RegOpenKeyExW(HKEY_CURRENT_USER, appKey, 0, KEY_READ, &key));
        if (key)
            ::RegCloseKey(key);
    }
}

TEST(CommandBarsOptions, IniProfileHoldsOnlyTheUserOptions)
{
    IniApp app;
    CommandBarsHolder bars;
    MarkUsedHiddenCommand(*bars, 100);
    MarkUsedHiddenCommand(*bars, 200);
    bars->GetCommandBarsOptions()->bToolBarAccelTips = TRUE;
    bars->SaveOptions(L"Main");

    EXPECT_EQ(kUserOptionKeys, IniKeyNames(app.Path(), L"Main-Options"));
    EXPECT_EQ((std::set<std::wstring>{L"Count", L"Item0", L"Item1"}),
              IniKeyNames(app.Path(), L"Main-Options\\UsedCommands"));

    CommandBarsHolder loaded;
    loaded->LoadOptions(L"Main");
    EXPECT_TRUE(loaded->GetCommandBarsOptions()->bToolBarAccelTips);
    EXPECT_EQ((std::set<UINT>{100, 200}), Ids(loaded->GetCommandBarsOptions()->m_mapUsedCommands));
}

TEST(CommandBarsOptions, OldSchemaLoadsNoUsedCommands)
{
    RegistryApp app;
    const CString section = app.SectionPath(L"Old-Options");
    SetRegistryDword(section, L"Schema", 7);
    SetRegistryDword(section, L"LargeIcons", 1);
    SetRegistryDword(section + L"\\UsedCommands", L"Count", 1);
    SetRegistryDword(section + L"\\UsedCommands", L"Item0", 4000);

    CommandBarsHolder bars;
    MarkUsedHiddenCommand(*bars, 1234);
    bars->LoadOptions(L"Old");
    EXPECT_TRUE(bars->GetCommandBarsOptions()->bLargeIcons);
    EXPECT_EQ(std::set<UINT>{1234}, Ids(bars->GetCommandBarsOptions()->m_mapUsedCommands))
        << "schema 7 has no command sets: the set is neither read nor emptied";
}

// A damaged store: the count cannot be trusted, the items present can.
TEST(CommandBarsOptions, DamagedUsedCommandCounts)
{
    struct Case {
        const char* name;
        DWORD count;
        std::set<UINT> stored;    // written as Item0, Item1 ...
        std::set<UINT> expected;
    };
    const Case cases[] = {
        {"negative count", static_cast<DWORD>(-1), {10, 11}, {}},
        {"zero count", 0, {10}, {}},
        {"huge count, items end early", 0x7FFFFFFF, {10, 11}, {10, 11}},
        {"count larger than the items", 5, {7}, {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegistryApp app;
        const CString used = app.SectionPath(L"Damaged-Options\\UsedCommands");
        SetRegistryDword(app.SectionPath(L"Damaged-Options"), L"Schema", 38);
        SetRegistryDword(used, L"Count", c.count);
        int i = 0;
        for (UINT id : c.stored) {
            CString item;
            item.Format(L"Item%i", i++);
            SetRegistryDword(used, item, id);
        }
        CommandBarsHolder bars;
        MarkUsedHiddenCommand(*bars, 999);
        const DWORD started = GetTickCount();
        bars->LoadOptions(L"Damaged");
        EXPECT_LT(GetTickCount() - started, 10000u);
        EXPECT_EQ(c.expected, Ids(bars->GetCommandBarsOptions()->m_mapUsedCommands))
            << "loading replaces the set";
    }
}

// The archive form carries every option, the command sets as blocks, and the two switches twice.
TEST(CommandBarsOptions, ArchiveRoundTripCarriesEverything)
{
    CXTPCommandBarsOptions saved;
    saved.bDblClickFloat = TRUE;
    saved.bSyncFloatingBars = FALSE;
    saved.szPopupIcons = {20, 20};
    saved.keyboardCuesUse = xtpKeyboardCuesUseNone;
    saved.m_mapHiddenCommands.SetAt(5, TRUE);
    saved.m_mapHiddenCommands.SetAt(6, TRUE);
    saved.m_mapUsedCommands.SetAt(6, TRUE);

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        saved.Serialize(ar);
        ar.Close();
    }
    // Four bytes a value, eight a size, a two-byte count and eight-byte pairs a set:
    // "Schema", the five menu switches, the used set, "Animation", the two floating-bar switches,
    // two sizes, the hidden set, three icon options, the two switches again, four switches, a
    // size and the two keyboard-cue values.
    const ULONGLONG expectedLength = 4 + 5 * 4 + (2 + 8) + 4 + 2 * 4 + 2 * 8 + (2 + 2 * 8) + 3 * 4 + 2 * 4 + 4 * 4 + 8 + 2 * 4;
    EXPECT_EQ(expectedLength, file.GetLength());
    file.SeekToBegin();
    CXTPCommandBarsOptions loaded;
    {
        CArchive ar(&file, CArchive::load);
        loaded.Serialize(ar);
    }
    EXPECT_EQ(file.GetLength(), file.GetPosition()) << "loading reads exactly what saving wrote";
    EXPECT_TRUE(loaded.bDblClickFloat);
    EXPECT_FALSE(loaded.bSyncFloatingBars);
    EXPECT_EQ(20, loaded.szPopupIcons.cx);
    EXPECT_EQ(xtpKeyboardCuesUseNone, loaded.keyboardCuesUse);
    EXPECT_EQ((std::set<UINT>{5, 6}), Ids(loaded.m_mapHiddenCommands));
    EXPECT_EQ(std::set<UINT>{6}, Ids(loaded.m_mapUsedCommands));
}

TEST(CommandBarsOptions, KeyboardCueModesFollowTheSystem)
{
    BOOL systemShowsCues = TRUE;
    const BOOL asked = SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &systemShowsCues, 0);
    const bool systemHides = asked && !systemShowsCues;

    CommandBarsHolder bars;
    EXPECT_EQ(xtpKeyboardCuesShowWindowsDefault, bars->GetCommandBarsOptions()->GetKeyboardCuesMode())
        << "new command bars follow the system";

    struct Case {
        int mode;
        BOOL shown;
        BOOL onDemand;
    };
    const Case cases[] = {
        {xtpKeyboardCuesShowAlways, TRUE, FALSE},
        {xtpKeyboardCuesShowNever, FALSE, FALSE},
        {xtpKeyboardCuesShowWindowsDefault, systemHides ? FALSE : TRUE, systemHides ? TRUE : FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        bars->GetCommandBarsOptions()->SetKeyboardCuesMode(c.mode);
        EXPECT_EQ(c.shown, bars->AreKeyboardCuesShown());
        EXPECT_EQ(c.onDemand, bars->AreKeyboardCuesOnDemand());
        // Alt asks for the cues; only cues on demand follow it.
        bars->SetKeyboardCuesShown(TRUE);
        EXPECT_EQ(c.onDemand ? TRUE : c.shown, bars->AreKeyboardCuesShown());
        bars->SetKeyboardCuesShown(FALSE);
        EXPECT_EQ(c.onDemand ? FALSE : c.shown, bars->AreKeyboardCuesShown());
    }
}

TEST(CommandBarsOptions, HiddenCommandsUntilUsed)
{
    CommandBarsHolder bars;
    CXTPCommandBarsOptions* options = bars->GetCommandBarsOptions();
    options->m_mapHiddenCommands.SetAt(300, TRUE);

    EXPECT_TRUE(bars->IsCommandHidden(300));
    EXPECT_FALSE(bars->IsCommandHidden(301));
    bars->MarkCommandUsed(301);
    EXPECT_FALSE(options->bDirtyState) << "a command that was never hidden is not recorded";
    EXPECT_TRUE(options->m_mapUsedCommands.IsEmpty());

    bars->MarkCommandUsed(300);
    EXPECT_FALSE(bars->IsCommandHidden(300));
    EXPECT_TRUE(options->bDirtyState);
}
