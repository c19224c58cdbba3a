// The command bars' saved state for real: the state sample (statesample/StateSample.cpp) runs as a
// child twice in one prefix, the profile it leaves is read with the registry API between the
// runs, and what the second run shows is compared with what the first one arranged. Also the
// placement arithmetic (scaling and clamping into the work area) in process.

#include "barsample/BarSampleResource.h"

#include "tests/support/TestSupport.h"

#include "toolkit/commandbars/XTPBarState.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the state sample as a child process and checks both the profile it leaves under the current
// user's registry key and the text report it writes, so saved bar state can be followed across a
// restart. The registry helpers read the profile as sections of typed values, change single values
// in memory and write the whole profile back. The damage cases are built this way and the second
// run is watched for recovery. The fixture wipes the key and the controls file before each test,
// so every test starts from the sample's first run. The last test calls the placement arithmetic
// of CXTPBarStateInfo directly.
const CString kStateKey = CString(L"Software\\") + BARSAMPLE_REGISTRY_KEY + L"\\StateSample";
constexpr DWORD kStateChildTimeoutMs = 120000;
constexpr int kStandardId = IDR_MAINFRAME;
constexpr int kSecondId = 201;
constexpr int kThirdId = 202;
constexpr int kFourthId = 203;

CString StateSamplePath()
{
    return testsupport::ModuleFolder() + L"\\toolkit_commandbars_state_sample.exe";
}

CString StateReportPath(const wchar_t* name)
{
    return testsupport::ModuleFolder() + L"\\state-report-" + name + L".txt";
}

// Runs the sample with the switches and expects it to come up and end on its own in time.
void RunStateSample(const CString& switches)
{
    // The executable path is quoted so a module folder with spaces still parses as one argument;
    // the switches follow unquoted, so report paths must not contain spaces.
    const CString commandLine = L"\"" + StateSamplePath() + L"\" " + switches;
    const testsupport::ChildResult result = testsupport::RunChild(commandLine, kStateChildTimeoutMs);
    // ASSERT inside a void helper only returns from the helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test too.
    ASSERT_TRUE(result.started) << "error " << result.error;
    ASSERT_FALSE(result.timedOut) << testsupport::Utf8(switches.GetString());
}

// ---- the report ----

struct StateBarLine {
    std::string title;
    std::map<std::string, std::string> fields; // pos, visible, window, controls, captions, rect
    // The whole report line is kept so failures can print it and so bars can be compared across
    // runs as exact text.
    std::string line;
};

struct StateReport {
    std::map<int, StateBarLine> bars;
    // Dock lines are kept in file order; nothing here records which side number a vector belongs
    // to.
    std::vector<std::vector<int>> docks; // per side: the entries, 0 for row ends
};

StateReport ReadStateReport(const CString& path)
{
    StateReport report;
    std::vector<uint8_t> bytes;
    // A missing or unreadable report gives an empty report, which later shows up as missing bars
    // rather than as an error here.
    if (!testsupport::ReadAllBytes(path, bytes))
        return report;
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "bar") {
            int id = 0;
            StateBarLine bar;
            // The first word after the id always starts the title; later words without '=' are
            // appended to it with a space, so "Own 12" is rebuilt whole.
            words >> id >> bar.title;
            // Titles of the sample are one word or "Own <n>" / "Menu Bar".
            std::string word;
            while (words >> word) {
                const size_t equals = word.find('=');
                if (equals == std::string::npos)
                    bar.title += " " + word;
                else
                    bar.fields[word.substr(0, equals)] = word.substr(equals + 1);
            }
            bar.line = line;
            // A second line with the same id replaces the first.
            report.bars[id] = bar;
        } else if (kind == "dock") {
            int side = 0;
            std::string entries;
            words >> side >> entries;
            std::vector<int> ids;
            std::istringstream items(entries);
            std::string item;
            while (std::getline(items, item, ','))
                ids.push_back(std::stoi(item));
            report.docks.push_back(ids);
        }
    }
    return report;
}

CRect StateRect(const std::string& text)
{
    CRect rect;
    // Fields that do not parse stay as CRect's default-constructed values, which are all zero.
    std::sscanf(text.c_str(), "%ld,%ld,%ld,%ld", &rect.left, &rect.top, &rect.right, &rect.bottom);
    return rect;
}

// ---- the profile ----

struct StateValue {
    // The registry type (REG_DWORD, REG_BINARY, REG_SZ) and the raw bytes as stored, with no
    // conversion.
    DWORD type = 0;
    std::vector<BYTE> data;
};
using StateSection = std::map<std::wstring, StateValue>;
using StateProfile = std::map<std::wstring, StateSection>;

StateSection ReadStateSection(const wchar_t* section)
{
    StateSection values;
    HKEY key = nullptr;
    // A section that does not exist reads as empty, the same as an existing key with no values.
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kStateKey + L"\\" + section, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return values;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        // Names longer than the buffer make RegEnumValueW fail, which ends the loop and drops that
        // value and every later one.
        DWORD nameLength = 256;
        DWORD type = 0;
        DWORD size = 0;
        // This first call passes no data buffer and only learns the type and the size in bytes of
        // the value.
        if (::RegEnumValueW(key, i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            break;
        StateValue value;
        value.type = type;
        value.data.resize(size);
        // The name length is an in/out parameter that the first call overwrote with the name's
        // length, so it must be reset to the buffer size before asking again.
        nameLength = 256;
        ::RegEnumValueW(key, i, name, &nameLength, nullptr, &type, value.data.data(), &size);
        // Strings are stored with whatever terminator the registry holds, so a REG_SZ can be read
        // back directly as a wide C string.
        values[name] = value;
    }
    ::RegCloseKey(key);
    return values;
}

bool StateSectionExists(const wchar_t* section)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kStateKey + L"\\" + section, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

// The DWORD value, or -999 when it is missing or of another type.
int StateDword(const StateSection& section, const wchar_t* name)
{
    const auto found = section.find(name);
    if (found == section.end() || found->second.type != REG_DWORD || found->second.data.size() != sizeof(DWORD))
        return -999;
    DWORD value = 0;
    std::memcpy(&value, found->second.data.data(), sizeof(value));
    // The unsigned value is reinterpreted as int, so a stored 0xFFFFFFFF reads back as -1,
    // matching what SetStateDword writes for negative numbers.
    return static_cast<int>(value);
}

StateProfile ReadStateProfile()
{
    StateProfile profile;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kStateKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return profile;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD length = 256;
        if (::RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        profile[name] = ReadStateSection(name);
    }
    ::RegCloseKey(key);
    return profile;
}

void WriteStateProfile(const StateProfile& profile)
{
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kStateKey);
    for (const auto& [sectionName, values] : profile) {
        HKEY key = nullptr;
        // A section with no values is still created as an empty key, which keeps the empty dock
        // bar section the sample relies on.
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, kStateKey + L"\\" + sectionName.c_str(), 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr) != ERROR_SUCCESS)
            continue;
        for (const auto& [name, value] : values)
            ::RegSetValueExW(key, name.c_str(), 0, value.type, value.data.data(), static_cast<DWORD>(value.data.size()));
        ::RegCloseKey(key);
    }
}

// The int is copied bit for bit, so -3 is stored as the DWORD 0xFFFFFFFD; the section and value
// are created in the map if absent.
void SetStateDword(StateProfile& profile, const wchar_t* section, const wchar_t* name, int value)
{
    StateValue& entry = profile[section][name];
    entry.type = REG_DWORD;
    entry.data.resize(sizeof(DWORD));
    std::memcpy(entry.data.data(), &value, sizeof(DWORD));
}

void SetStateBinary(StateProfile& profile, const wchar_t* section, const wchar_t* name, std::vector<BYTE> bytes)
{
    StateValue& entry = profile[section][name];
    entry.type = REG_BINARY;
    entry.data = std::move(bytes);
}

void SetStateString(StateProfile& profile, const wchar_t* section, const wchar_t* name, const wchar_t* text)
{
    StateValue& entry = profile[section][name];
    entry.type = REG_SZ;
    const BYTE* begin = reinterpret_cast<const BYTE*>(text);
    // The byte count includes the terminating null, as registry strings are stored.
    entry.data.assign(begin, begin + (std::wcslen(text) + 1) * sizeof(wchar_t));
}

// The file the sample keeps a large controls stream in.
CString StateControlsFile()
{
    wchar_t appData[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData);
    // The folder lookup result is not checked; on failure appData stays empty and the path starts
    // with a backslash.
    return CString(appData) + L"\\StateSample\\CommandBars";
}

// The section of the placement record of the bar, by its place in the sample's toolbar list.
const wchar_t* StateBarSection(int barId)
{
    switch (barId) {
    case kStandardId: return L"CommandBars-Bar1";
    case kSecondId: return L"CommandBars-Bar2";
    case kThirdId: return L"CommandBars-Bar3";
    case kFourthId: return L"CommandBars-Bar4";
    default: return L"CommandBars-Bar0";
    }
}

// Every built-in bar of the sample is there with a window, and no bar sits twice in the rows.
void ExpectBuiltInBarsReachable(const StateReport& report, const char* label)
{
    // ASSERT_NE returns from this helper on the first missing built-in bar, so the later bars and
    // the duplicate check are skipped for that report.
    for (int id : {kStandardId, kSecondId, kThirdId, kFourthId}) {
        const auto found = report.bars.find(id);
        ASSERT_NE(report.bars.end(), found) << label << ": bar " << id;
        EXPECT_EQ("1", found->second.fields.at("window")) << label << ": " << found->second.line;
        // Only bars that report a rect are checked for position; the check needs the top-left
        // corner inside the work area, not the whole rectangle.
        if (found->second.fields.count("rect")) {
            const CRect rect = StateRect(found->second.fields.at("rect"));
            RECT work = {};
            ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
            EXPECT_TRUE(rect.left >= work.left && rect.top >= work.top && rect.left < work.right &&
                        rect.top < work.bottom)
                << label << ": " << found->second.line;
        }
    }
    // Zero entries mark row ends and are skipped; any bar id counted more than once across all
    // dock lines fails.
    std::map<int, int> seen;
    for (const auto& dock : report.docks)
        for (int id : dock)
            if (id)
                ++seen[id];
    for (const auto& [id, count] : seen)
        EXPECT_EQ(1, count) << label << ": bar " << id << " in the dock bars' rows";
}

class CommandBarsStateTest : public ::testing::Test {
protected:
    // Each test starts with no saved profile and no controls file. The attributes are reset first
    // because the sample leaves that file hidden. The ".new" directory is removed because a test
    // creates it to block the sample's temporary file.
    void SetUp() override
    {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, kStateKey);
        ::SetFileAttributesW(StateControlsFile(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(StateControlsFile());
        ::RemoveDirectoryW(StateControlsFile() + L".new");
    }
    // Only the registry is cleaned afterwards; the controls file is left until the next SetUp.
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, kStateKey); }
};

} // namespace

TEST_F(CommandBarsStateTest, ArrangedBarsAndAMovedButtonSurviveARestart)
{
    const CString first = StateReportPath(L"arranged");
    const CString second = StateReportPath(L"restarted");
    ASSERT_NO_FATAL_FAILURE(RunStateSample(L"/arrange /report " + first + L" /close"));

    // The profile between the runs.
    EXPECT_EQ(5, StateDword(ReadStateSection(L"CommandBars-Summary"), L"Bars"));
    const StateSection standard = ReadStateSection(StateBarSection(kStandardId));
    EXPECT_EQ(kStandardId, StateDword(standard, L"BarID"));
    // Visibility is written only when a bar is hidden, so a shown bar has no Visible value while
    // the hidden fourth bar has Visible 0.
    EXPECT_EQ(0u, standard.count(L"Visible")) << "a visible bar writes no Visible key";
    EXPECT_EQ(0u, standard.count(L"Floating"));
    EXPECT_EQ(0, StateDword(ReadStateSection(StateBarSection(kFourthId)), L"Visible"));
    EXPECT_EQ(1, StateDword(ReadStateSection(StateBarSection(kThirdId)), L"Floating"));
    const StateSection top = ReadStateSection(L"CommandBars-DockBar0");
    // Bar#0 being 0 means the top dock bar's list opens with a row end; the count of at least five
    // covers bars plus row ends.
    EXPECT_EQ(0, StateDword(top, L"Bar#0")) << "the leading row end of a dock bar with two rows";
    EXPECT_GE(StateDword(top, L"Bars"), 5);
    const StateSection left = ReadStateSection(L"CommandBars-DockBar2");
    EXPECT_EQ(kSecondId, StateDword(left, L"Bar#1"));
    EXPECT_TRUE(StateSectionExists(L"CommandBars-DockBar3")) << "an empty dock bar keeps an empty section";
    EXPECT_TRUE(ReadStateSection(L"CommandBars-DockBar3").empty());
    const StateSection controls = ReadStateSection(L"CommandBars-Controls");
    // With a small stream the controls go into the registry as binary data and LoadFromFile is 0.
    EXPECT_EQ(0, StateDword(controls, L"LoadFromFile"));
    ASSERT_EQ(1u, controls.count(L"Controls"));
    EXPECT_EQ(static_cast<DWORD>(REG_BINARY), controls.at(L"Controls").type);
    EXPECT_FALSE(controls.at(L"Controls").data.empty());

    // The second run starts with only /report, so everything it shows comes from the profile the
    // first run left.
    ASSERT_NO_FATAL_FAILURE(RunStateSample(L"/report " + second + L" /close"));
    const StateReport arranged = ReadStateReport(first);
    const StateReport restarted = ReadStateReport(second);
    ASSERT_EQ(1u, restarted.bars.count(kSecondId));
    const auto& secondBar = restarted.bars.at(kSecondId).fields;
    EXPECT_EQ("2", secondBar.at("pos"));
    // The controls string lists command ids in bar order; the button moved by /arrange must now be
    // last.
    EXPECT_EQ("32791,32792,32790", secondBar.at("controls")) << "the moved button at the end";
    EXPECT_EQ("32791", restarted.bars.at(kStandardId).fields.at("controls"));
    EXPECT_EQ("0", restarted.bars.at(kStandardId).fields.at("pos"));
    EXPECT_EQ("1", restarted.bars.at(kStandardId).fields.at("visible"));
    EXPECT_EQ("0", restarted.bars.at(kFourthId).fields.at("visible"));
    const auto& thirdBar = restarted.bars.at(kThirdId).fields;
    EXPECT_EQ("4", thirdBar.at("pos"));
    ASSERT_EQ(1u, thirdBar.count("rect"));
    // The floating third bar must come back at exactly the rectangle the first run reported, here
    // with its top-left at 320,240.
    EXPECT_EQ(arranged.bars.at(kThirdId).fields.at("rect"), thirdBar.at("rect"));
    EXPECT_EQ(320, StateRect(thirdBar.at("rect")).left);
    EXPECT_EQ(240, StateRect(thirdBar.at("rect")).top);
    ExpectBuiltInBarsReachable(restarted, "restarted");
    // Nothing was added or lost: the same bars in both runs.
    EXPECT_EQ(arranged.bars.size(), restarted.bars.size());
}

TEST_F(CommandBarsStateTest, ALargeStreamGoesToAHiddenFileAndLoadsBackEqual)
{
    const CString first = StateReportPath(L"many");
    const CString second = StateReportPath(L"many-restarted");
    ASSERT_NO_FATAL_FAILURE(RunStateSample(L"/many /report " + first + L" /close"));

    const CString path = StateControlsFile();
    const StateSection controls = ReadStateSection(L"CommandBars-Controls");
    // With /many the stream is large enough that it goes to a file: LoadFromFile becomes 1 and
    // Controls holds the file path as a string.
    EXPECT_EQ(1, StateDword(controls, L"LoadFromFile"));
    ASSERT_EQ(1u, controls.count(L"Controls"));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), controls.at(L"Controls").type);
    // The REG_SZ bytes include their terminator, so they can be compared directly as a wide
    // string.
    EXPECT_STREQ(path.GetString(), reinterpret_cast<const wchar_t*>(controls.at(L"Controls").data.data()));
    const DWORD attributes = ::GetFileAttributesW(path);
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
    EXPECT_NE(0u, attributes & FILE_ATTRIBUTE_HIDDEN);
    std::vector<uint8_t> stored;
    ASSERT_TRUE(testsupport::ReadAllBytes(path, stored));
    // The file must be larger than 16000 bytes and start with the "ZIP!" tag.
    EXPECT_GT(stored.size(), 16000u);
    EXPECT_EQ(0, std::memcmp(stored.data(), "ZIP!", 4));

    ASSERT_NO_FATAL_FAILURE(RunStateSample(L"/report " + second + L" /close"));
    const StateReport made = ReadStateReport(first);
    const StateReport loaded = ReadStateReport(second);
    int ownBars = 0;
    for (const auto& [id, bar] : made.bars) {
        // Only bars with ids of 1000 and above are the sample's own added bars; the built-in ones
        // are skipped here.
        if (id < 1000)
            continue;
        ++ownBars;
        ASSERT_EQ(1u, loaded.bars.count(id)) << bar.line;
        // Each own bar's whole report line, title and fields alike, must be the same after
        // reloading.
        EXPECT_EQ(bar.line, loaded.bars.at(id).line);
    }
    EXPECT_EQ(60, ownBars);

    // A write that fails (the temporary file cannot be made) keeps the file and its keys. (The
    // second run saved on closing too: the file to keep is the one it left.)
    std::vector<uint8_t> before;
    ASSERT_TRUE(testsupport::ReadAllBytes(path, before));
    // A directory at the temporary file's path makes creating that file fail, so the save on
    // closing cannot replace the old file.
    ASSERT_TRUE(::CreateDirectoryW(path + L".new", nullptr));
    ASSERT_NO_FATAL_FAILURE(RunStateSample(L"/arrange /close"));
    std::vector<uint8_t> after;
    EXPECT_TRUE(testsupport::ReadAllBytes(path, after));
    // The comparison uses the bytes read after the second run, because that run also saved on
    // closing.
    EXPECT_TRUE(after == before) << "the old file was changed by a failed save";
    const StateSection kept = ReadStateSection(L"CommandBars-Controls");
    EXPECT_EQ(1, StateDword(kept, L"LoadFromFile"));
    ::RemoveDirectoryW(path + L".new");
}

TEST_F(CommandBarsStateTest, AControlsStreamThatCannotBeWrittenKeepsTheLastGoodOne)
{
    ASSERT_NO_FATAL_FAILURE(RunStateSample(L"/arrange /close"));
    const StateSection good = ReadStateSection(L"CommandBars-Controls");
    ASSERT_EQ(1u, good.count(L"Controls"));

    // The /unsaveable run fails to write its controls stream; the earlier Controls value must
    // survive byte for byte.
    ASSERT_NO_FATAL_FAILURE(RunStateSample(L"/unsaveable /close"));
    const StateSection kept = ReadStateSection(L"CommandBars-Controls");
    ASSERT_EQ(1u, kept.count(L"Controls")) << "the section was deleted";
    EXPECT_TRUE(good.at(L"Controls").data == kept.at(L"Controls").data);
    // LoadFromFile stays 0, so the kept stream is still read from the registry and not from a
    // file.
    EXPECT_EQ(0, StateDword(kept, L"LoadFromFile"));
}

TEST_F(CommandBarsStateTest, ASavedScreenSizeScalesFloatingPositions)
{
    ASSERT_NO_FATAL_FAILURE(RunStateSample(L"/arrange /close"));
    StateProfile profile = ReadStateProfile();
    // Saving a screen twice the current size makes the next run halve floating positions: the
    // third bar's 320,240 from /arrange becomes 160,120.
    SetStateDword(profile, L"CommandBars-Summary", L"ScreenCX", 2 * ::GetSystemMetrics(SM_CXSCREEN));
    SetStateDword(profile, L"CommandBars-Summary", L"ScreenCY", 2 * ::GetSystemMetrics(SM_CYSCREEN));
    WriteStateProfile(profile);

    const CString report = StateReportPath(L"scaled");
    ASSERT_NO_FATAL_FAILURE(RunStateSample(L"/report " + report + L" /close"));
    const StateReport scaled = ReadStateReport(report);
    ASSERT_EQ(1u, scaled.bars.count(kThirdId));
    ASSERT_EQ(1u, scaled.bars.at(kThirdId).fields.count("rect"));
    const CRect rect = StateRect(scaled.bars.at(kThirdId).fields.at("rect"));
    EXPECT_EQ(160, rect.left);
    EXPECT_EQ(120, rect.top);
    ExpectBuiltInBarsReachable(scaled, "scaled");
}

TEST_F(CommandBarsStateTest, DamagedStatesBringUpTheBuiltInBars)
{
    ASSERT_NO_FATAL_FAILURE(RunStateSample(L"/arrange /close"));
    const StateProfile good = ReadStateProfile();
    ASSERT_EQ(1u, good.count(L"CommandBars-Controls"));
    // The stream is copied out so every damage case can build on the same good bytes.
    const std::vector<BYTE> stream = good.at(L"CommandBars-Controls").at(L"Controls").data;
    ASSERT_GT(stream.size(), 8u);

    // A stream naming a registered class that is no command bar ("CXTPDockBar"): the count 1,
    // then a new-class tag, its schema, the name's length and the name.
    std::vector<BYTE> notABar = {0x01, 0x00, 0xFF, 0xFF, 0x26, 0x00, 0x0B, 0x00};
    for (const char* c = "CXTPDockBar"; *c; ++c)
        notABar.push_back(static_cast<BYTE>(*c));
    std::vector<BYTE> lyingZip = {'Z', 'I', 'P', '!', 0xF0, 0xFF, 0xFF, 0x7F};
    // The real stream follows the "ZIP!" tag and four more bytes, so the header's claim does not
    // match what comes after it.
    lyingZip.insert(lyingZip.end(), stream.begin(), stream.end());

    struct Damage {
        const char* name;
        std::function<void(StateProfile&)> apply;
    };
    const std::vector<Damage> damages = {
        {"truncated Controls blob",
         [&](StateProfile& p) {
             SetStateBinary(p, L"CommandBars-Controls", L"Controls",
                            std::vector<BYTE>(stream.begin(), stream.begin() + stream.size() / 2));
         }},
        {"ZIP! block with a lying size",
         [&](StateProfile& p) { SetStateBinary(p, L"CommandBars-Controls", L"Controls", lyingZip); }},
        {"missing controls file",
         [](StateProfile& p) {
             SetStateDword(p, L"CommandBars-Controls", L"LoadFromFile", 1);
             SetStateString(p, L"CommandBars-Controls", L"Controls", L"C:\\no-such-folder\\CommandBars");
         }},
        {"Bars = 2147483647", [](StateProfile& p) { SetStateDword(p, L"CommandBars-Summary", L"Bars", 2147483647); }},
        {"negative counts",
         [](StateProfile& p) {
             SetStateDword(p, L"CommandBars-Summary", L"Bars", -3);
             SetStateDword(p, L"CommandBars-DockBar0", L"Bars", -1);
         }},
        {"one bar id in two dock bars",
         [](StateProfile& p) {
             // DockBar1 gets a row holding the standard bar between two row ends, while DockBar2
             // also names it, so one id appears in two dock bars.
             SetStateDword(p, L"CommandBars-DockBar1", L"Bars", 3);
             SetStateDword(p, L"CommandBars-DockBar1", L"Bar#0", 0);
             SetStateDword(p, L"CommandBars-DockBar1", L"Bar#1", kStandardId);
             SetStateDword(p, L"CommandBars-DockBar1", L"Bar#2", 0);
             SetStateDword(p, L"CommandBars-DockBar2", L"Bar#2", kStandardId);
         }},
        {"one bar id in two placement records",
         [](StateProfile& p) {
             // The second bar's placement record now claims the third bar's id, so two records
             // name the same bar.
             SetStateDword(p, StateBarSection(kSecondId), L"BarID", kThirdId);
             SetStateDword(p, StateBarSection(kSecondId), L"Floating", 0);
         }},
        {"MRUDockID 7", [](StateProfile& p) { SetStateDword(p, StateBarSection(kStandardId), L"MRUDockID", 7); }},
        {"floating position far left of the screen",
         [](StateProfile& p) {
             // A floating position far off screen must be pulled back into the work area.
             SetStateDword(p, StateBarSection(kThirdId), L"XPos", -30000);
             SetStateDword(p, StateBarSection(kThirdId), L"YPos", -30000);
         }},
        {"Class naming no bar or control",
         [&](StateProfile& p) { SetStateBinary(p, L"CommandBars-Controls", L"Controls", notABar); }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // Each case starts from a fresh copy of the good profile, so damages never add up across
        // iterations.
        StateProfile profile = good;
        damage.apply(profile);
        WriteStateProfile(profile);
        const CString report = StateReportPath(L"damaged");
        ::DeleteFileW(report);
        ASSERT_NO_FATAL_FAILURE(RunStateSample(L"/report " + report + L" /close"));
        ExpectBuiltInBarsReachable(ReadStateReport(report), damage.name);
    }
}

// ---- the placement arithmetic, in process ----

TEST(BarStateInfoTest, ScalePointScalesBySavedSizeAndClampsOnAllFourSides)
{
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    // The expected clamps come from the work area of the primary monitor, found from the point
    // 0,0.
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromPoint(CPoint(0, 0), MONITOR_DEFAULTTOPRIMARY), &monitor));
    const CRect work(monitor.rcWork);
    const int icon = ::GetSystemMetrics(SM_CXICON);
    const int iconY = ::GetSystemMetrics(SM_CYICON);

    CXTPBarStateInfo state;
    state.SetScreenSize(CSize(1024, 768));
    // A saved width of 0 counts as unknown, so no scaling happens; equal sizes do not scale
    // either.
    state.SetSavedScreenSize(0, 768);
    EXPECT_FALSE(state.IsScaling()) << "an unknown saved width";
    state.SetSavedScreenSize(1024, 768);
    EXPECT_FALSE(state.IsScaling()) << "the same screen";
    // A saved size twice the current one in both directions halves every coordinate.
    state.SetSavedScreenSize(2048, 1536);
    EXPECT_TRUE(state.IsScaling());

    struct Case {
        const char* name;
        CPoint in;
        CPoint expected;
    };
    const Case cases[] = {
        {"halved", {400, 300}, {200, 150}},
        {"left of the work area", {-5000, 300}, {work.left, 150}},
        {"above the work area", {400, -5000}, {200, work.top}},
        {"right of the work area", {50000, 300}, {work.right - icon, 150}},
        {"below the work area", {400, 50000}, {200, work.bottom - iconY}},
    };
    for (const Case& c : cases) {
        CPoint point = c.in;
        state.ScalePoint(point);
        EXPECT_EQ(c.expected.x, point.x) << c.name;
        EXPECT_EQ(c.expected.y, point.y) << c.name;
    }

    // Without scaling a point is still kept where it can be reached.
    CXTPBarStateInfo unscaled;
    CPoint farLeft(-30000, -30000);
    unscaled.ScalePoint(farLeft);
    EXPECT_EQ(CPoint(work.left, work.top), farLeft);
}
