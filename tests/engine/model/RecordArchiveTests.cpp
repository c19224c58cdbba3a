// The stored form of packages and their records: exact bytes for each record kind, what survives
// a round trip and what must not, and how damaged streams fail.

#include "engine/model/ProjectSettings.h"

#include "tests/engine/model/ModelTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

using modeltest::Bytes;
using modeltest::ExpectedBytes;
using modeltest::Load;
using modeltest::Store;
using testsupport::Hex;

// Compares sizes first, then reports only the first differing byte and returns, so one shift does
// not flood the log. The hex dumps are capped at 400.
void ExpectBytes(const Bytes& expected, const Bytes& actual)
{
    ASSERT_EQ(expected.size(), actual.size()) << "expected " << Hex(expected, 400) << "\n     got " << Hex(actual, 400);
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] != actual[i]) {
            ADD_FAILURE() << "first difference at byte " << i << "\nexpected " << Hex(expected, 400) << "\n     got "
                          << Hex(actual, 400);
            return;
        }
    }
}

// Empties the five texts that the default constructor fills, so the stored package holds only
// empty texts. The 144-byte layout test depends on this.
CProjectSettings EmptyTextPackage()
{
    CProjectSettings package;
    package.m_productName.Empty();
    package.m_productVersion.Empty();
    package.m_productCode.Empty();
    package.m_companyName.Empty();
    package.m_outputFileName.Empty();
    return package;
}

TEST(PackageLayout, EmptyPackageIs144BytesInOrder)
{
    CProjectSettings package = EmptyTextPackage();
    // Each empty text takes 4 bytes (FF FE FF 00) and each int takes 4. That gives 4 for the
    // format number, 32 for 8 texts, 12 for 3 ints, 16 for 4 texts, 8 for 2 ints, 4 for the
    // project count, 8 raw bytes, 28 for 7 spare texts, 4 for debug mode and 28 for 7 ints: 144 in
    // all.
    const Bytes expected = ExpectedBytes()
                               .Int(1002)
                               .EmptyTexts(8)
                               .Ints(3)
                               .EmptyTexts(4)
                               .Ints(2)
                               .Int(0) // no projects
                               .Raw(Bytes(8, 0))
                               .EmptyTexts(7)
                               .Int(0) // debug mode
                               .Ints(7)
                               .Get();
    ASSERT_EQ(144u, expected.size());
    ExpectBytes(expected, Store(package));
}

TEST(PackageLayout, EveryPackageFieldHasItsPlace)
{
    CProjectSettings package;
    package.m_productName = L"Name";
    package.m_productVersion = L"2.0";
    package.m_productCode = L"{CODE}";
    package.m_companyName = L"Co";
    package.m_supportUrl = L"url";
    package.m_supportPhone = L"tel";
    package.m_comment = L"comment";
    package.m_launchCondition = L"VersionNT";
    package.m_perUser = 11;
    package.m_noRegistration = 12;
    package.m_hidden = 13;
    package.m_reservedText1 = L"r1";
    package.m_reservedText2 = L"r2";
    package.m_outputFolder = L"C:\\out";
    package.m_outputFileName = L"x.msi";
    package.m_packageFiles = 1;
    package.m_deploymentMethod = 1;
    // The reserved bytes get A0 to A7, so their order in the stream is visible.
    for (int i = 0; i < 8; ++i)
        package.m_reserved[i] = static_cast<BYTE>(0xA0 + i);
    package.m_debugMode = 1;

    // The three ints after the first eight texts are m_perUser, m_noRegistration and m_hidden. The
    // two ints after the next four texts are m_packageFiles and m_deploymentMethod. m_debugMode
    // follows the seven spare texts.
    const Bytes expected = ExpectedBytes()
                               .Int(1002)
                               .Text(L"Name").Text(L"2.0").Text(L"{CODE}").Text(L"Co")
                               .Text(L"url").Text(L"tel").Text(L"comment").Text(L"VersionNT")
                               .Int(11).Int(12).Int(13)
                               .Text(L"r1").Text(L"r2").Text(L"C:\\out").Text(L"x.msi")
                               .Int(1).Int(1)
                               .Int(0)
                               .Raw({0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7})
                               .EmptyTexts(7)
                               .Int(1)
                               .Ints(7)
                               .Get();
    ExpectBytes(expected, Store(package));
}

TEST(PackageLayout, TextLengthFormChangesAt255Characters)
{
    for (const int length : {254, 255}) {
        CProjectSettings package = EmptyTextPackage();
        package.m_productName = CString(L'n', length);
        const Bytes bytes = Store(package);
        // 254 characters keep the one-byte length; 255 take the 0xFF byte and a 16-bit length
        const size_t extra = length < 255 ? 0 : 2;
        EXPECT_EQ(144u + 2u * static_cast<size_t>(length) + extra, bytes.size()) << length << " characters";
        const Bytes prefix(bytes.begin() + 4, bytes.begin() + 4 + 4 + static_cast<long>(extra));
        const Bytes expectedPrefix = length < 255 ? Bytes{0xFF, 0xFE, 0xFF, 0xFE} : Bytes{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00};
        EXPECT_EQ(expectedPrefix, prefix) << length << " characters: " << Hex(prefix);

        CProjectSettings loaded;
        // Load returns 1 when it accepts the format number.
        ASSERT_EQ(1, Load(loaded, bytes));
        EXPECT_EQ(package.m_productName, loaded.m_productName);
    }
}

TEST(RecordLayout, FileEntryPutsIconIndexAfterTheSpareTexts)
{
    CFileEntry entry;
    entry.m_id = L"ID";
    entry.m_reservedText1 = L"r1";
    entry.m_path = L"ProgramFilesFolder\\App\\app.exe";
    entry.m_kind = CFileEntry::kindFile;
    entry.m_fileSize = 1234;
    entry.m_reservedText2 = L"r2";
    entry.m_attributes = 513;
    entry.m_componentAttributes = 256;
    entry.m_reservedInt = 7;
    entry.m_workingDirectory = L"wd";
    entry.m_arguments = L"args";
    entry.m_iconFile = L"icons.dll";
    entry.m_iconIndex = 5;
    entry.m_description = L"desc";
    entry.m_sourcePath = L"C:\\src\\app.exe";
    entry.m_condition = L"cond";
    // kindFile is stored as 3. The icon index is not stored beside the icon file: it follows the
    // seven spare texts, in the slot where other records store the first of their eight spare
    // ints.
    const Bytes expected = ExpectedBytes()
                               .Text(L"ID").Text(L"r1").Text(L"ProgramFilesFolder\\App\\app.exe")
                               .Int(3).Int(1234)
                               .Text(L"r2")
                               .Int(513).Int(256).Int(7)
                               .Text(L"wd").Text(L"args").Text(L"icons.dll").Text(L"desc").Text(L"C:\\src\\app.exe").Text(L"cond")
                               .EmptyTexts(7)
                               .Int(5)
                               .Ints(7)
                               .Get();
    ExpectBytes(expected, Store(entry));
}

TEST(RecordLayout, RegistryEntryLeavesOutTheTakenFlag)
{
    CRegistryEntry entry;
    entry.m_id = L"ID";
    entry.m_kind = CRegistryEntry::kindValue;
    entry.m_keyOptions = 3;
    entry.m_keyPath = L"HKEY_LOCAL_MACHINE\\Software\\V";
    entry.m_valueName = L"Name";
    entry.m_valueType = CRegistryEntry::typeDword;
    entry.m_value = L"#1";
    entry.m_condition = L"cond";
    entry.m_taken = 1;
    // kindValue is stored as 2 and typeDword as 4. m_taken is 1, yet the stream ends with eight
    // zero ints and has no place for it.
    const Bytes expected = ExpectedBytes()
                               .Text(L"ID")
                               .Int(2).Int(3)
                               .Text(L"HKEY_LOCAL_MACHINE\\Software\\V").Text(L"Name")
                               .Int(4)
                               .Text(L"#1").Text(L"cond")
                               .EmptyTexts(7)
                               .Ints(8)
                               .Get();
    ExpectBytes(expected, Store(entry));
}

TEST(RecordLayout, CustomActionIsTwoIntsTwoTextsAndSpares)
{
    CCustomAction action;
    action.m_firstInt = -1;
    action.m_secondInt = 0x01020304;
    action.m_firstText = L"a";
    action.m_secondText = L"b";
    // -1 is stored as FF FF FF FF and 0x01020304 as 04 03 02 01, which shows the little-endian
    // order.
    const Bytes expected =
        ExpectedBytes().Int(-1).Int(0x01020304).Text(L"a").Text(L"b").EmptyTexts(7).Ints(8).Get();
    ExpectBytes(expected, Store(action));
}

TEST(RecordLayout, ScriptStepLeavesOutTheResult)
{
    CMsgAction step;
    step.m_kind = CMsgAction::kindSetText;
    step.m_delay = 4;
    step.m_continueOnFailure = 1;
    step.m_result = L"Passed";
    step.m_processName = L"setup.exe";
    step.m_windowPath = L"#32770[0]\\Edit[1]";
    step.m_reservedText = L"r";
    step.m_controlType = CMsgAction::controlEdit;
    step.m_windowRect = RECT{10, 20, 300, -40};
    step.m_controlText = L"C:\\App";
    step.m_controlId = 1001;
    step.m_reservedInts[0] = 1;
    step.m_reservedInts[3] = 4;
    step.m_point = POINT{-5, 6};
    // kindSetText is stored as 3 and controlEdit as 6. The rectangle goes left, top, right,
    // bottom, with the negative value kept. The four reserved ints follow the control id, and
    // m_result appears nowhere.
    const Bytes expected = ExpectedBytes()
                               .Int(3).Int(4).Int(1)
                               .Text(L"setup.exe").Text(L"#32770[0]\\Edit[1]").Text(L"r")
                               .Int(6)
                               .Int(10).Int(20).Int(300).Int(-40)
                               .Text(L"C:\\App")
                               .Int(1001).Int(1).Int(0).Int(0).Int(4)
                               .Int(-5).Int(6)
                               .EmptyTexts(7)
                               .Ints(8)
                               .Get();
    ExpectBytes(expected, Store(step));
}

TEST(RecordLayout, ProjectWritesItsListsBetweenItsTexts)
{
    CFeature project;
    project.m_id = L"{P}";
    project.m_name = L"n";
    project.m_description = L"d";
    project.m_conditions = L"c";
    project.m_reservedText = L"r";
    // A default CFeature holds five root registry entries. Removing them makes the stored registry
    // count 0.
    project.m_registry.RemoveAll();
    project.m_customActions.Add(CCustomAction());
    project.m_conversionMode = CFeature::modeCommandLine;
    project.m_installerPath = L"Temp\\setup.exe";
    project.m_installerArguments = L"/S";
    project.m_installScript.Add(CMsgAction());
    project.m_uninstallCommand = L"un.exe";
    project.m_uninstallArguments = L"/U";

    ExpectedBytes expected;
    // Each list is a count followed by its records. modeCommandLine is stored as 2. A default step
    // stores kind 0, delay 1 and continue flag 0, then its texts, control type, rectangle, control
    // text, id, reserved ints and point.
    expected.Text(L"{P}").Text(L"n").Text(L"d").Text(L"c").Text(L"r")
        .Int(0)                                               // files
        .Int(0)                                               // registry
        .Int(1).Ints(2).EmptyTexts(2).EmptyTexts(7).Ints(8)   // one custom action
        .Int(2)
        .Text(L"Temp\\setup.exe").Text(L"/S")
        .Int(1)                                               // one default step
        .Int(0).Int(1).Int(0).EmptyTexts(3).Int(0).Ints(4).EmptyTexts(1).Ints(5).Ints(2).EmptyTexts(7).Ints(8)
        .Text(L"un.exe").Text(L"/U")
        .Int(0)                                               // uninstall script
        .EmptyTexts(7)
        .Ints(8);
    ExpectBytes(expected.Get(), Store(project));
}

// A package with one of everything, every field set to a value of its own.
CProjectSettings FullPackage()
{
    // The non-ASCII comment checks that UTF-16 units outside ASCII survive the round trip.
    CProjectSettings package;
    package.m_comment = L"comment \u00e9\u4e2d";
    package.m_debugMode = 1;
    package.m_reserved[7] = 0x5A;

    CFeature project;
    project.m_name = L"Setup";
    project.m_conversionMode = CFeature::modeRepackage;
    CFileEntry file;
    file.m_path = L"ProgramFilesFolder\\App\\app.exe";
    file.m_kind = CFileEntry::kindFile;
    file.m_iconIndex = 3;
    file.m_sourcePath = L"C:\\src\\app.exe";
    project.m_files.Add(file);
    CRegistryEntry value;
    value.m_kind = CRegistryEntry::kindValue;
    value.m_keyPath = L"HKEY_CURRENT_USER\\Software\\App";
    value.m_valueName = L"Path";
    value.m_value = L"[ProgramFilesFolder]App";
    value.m_taken = 1;
    project.m_registry.Add(value);
    CCustomAction action;
    action.m_firstInt = 34;
    action.m_secondText = L"kept";
    project.m_customActions.Add(action);
    CMsgAction step;
    step.m_kind = CMsgAction::kindClick;
    step.m_result = L"Failed: window not found";
    step.m_windowRect = RECT{1, 2, 3, 4};
    step.m_point = POINT{7, 8};
    project.m_installScript.Add(step);
    step.m_controlText = L"uninstall step";
    // The same step object is reused with its control text changed, so the install and uninstall
    // copies differ in that one field.
    project.m_uninstallScript.Add(step);
    package.m_projects.Add(project);
    package.m_projects.Add(CFeature());
    return package;
}

TEST(PackageRoundTrip, EverythingStoredComesBackButStepResultsAndTakenFlags)
{
    CProjectSettings package = FullPackage();
    const Bytes bytes = Store(package);

    CProjectSettings loaded;
    // Storing the loaded copy must give the same bytes, which proves every stored field came back.
    ASSERT_EQ(1, Load(loaded, bytes));
    // Storing the loaded copy gives the same bytes: every stored field came back.
    ExpectBytes(bytes, Store(loaded));

    ASSERT_EQ(2, loaded.m_projects.GetSize());
    const CFeature& project = loaded.m_projects[0];
    EXPECT_EQ(package.m_projects[0].m_id, project.m_id);
    EXPECT_EQ(package.m_comment, loaded.m_comment);
    EXPECT_EQ(0x5A, loaded.m_reserved[7]);
    ASSERT_EQ(1, project.m_installScript.GetSize());
    // The step result is not stored, so it loads empty.
    EXPECT_TRUE(project.m_installScript[0].m_result.IsEmpty())
        << "got " << testsupport::Utf8(project.m_installScript[0].m_result.View());
    EXPECT_EQ(7, project.m_installScript[0].m_point.x);
    EXPECT_EQ(4, project.m_installScript[0].m_windowRect.bottom);
    EXPECT_EQ(CString(L"uninstall step"), project.m_uninstallScript[0].m_controlText);
    // Six entries: the five default roots plus the added value at index 5. Its taken flag is not
    // stored, so it loads as 0.
    ASSERT_EQ(6, project.m_registry.GetSize());
    EXPECT_EQ(0, project.m_registry[5].m_taken);
    EXPECT_EQ(CString(L"kept"), project.m_customActions[0].m_secondText);
    EXPECT_EQ(3, project.m_files[0].m_iconIndex);
}

// Loading into a record that already holds values must reset the fields that are not stored, not
// keep the old ones.
TEST(PackageRoundTrip, LoadingIntoUsedRecordsClearsWhatIsNotStored)
{
    CMsgAction step;
    step.m_result = L"Passed";
    CMsgAction stored;
    ASSERT_NO_THROW(Load(step, Store(stored)));
    EXPECT_TRUE(step.m_result.IsEmpty());

    CRegistryEntry entry;
    entry.m_taken = 1;
    CRegistryEntry plain;
    ASSERT_NO_THROW(Load(entry, Store(plain)));
    EXPECT_EQ(0, entry.m_taken);
}

// A file is hostile input: a step's delay is bounded where it is read, so that no replay waits
// past the longest pause the step editor offers (or multiplies the seconds past a DWORD of ms).
TEST(PackageRoundTrip, Bug_AStepsDelayIsBoundedWhereItIsRead)
{
    // The delay is clamped to 0..10800 on load. Negative values become 0, and anything above
    // 10800, up to INT_MAX, becomes 10800.
    const struct {
        int stored;
        int loaded;
    } rows[] = {{-5, 0}, {0, 0}, {10800, 10800}, {10801, 10800}, {5000000, 10800}, {0x7FFFFFFF, 10800}};
    for (const auto& row : rows) {
        CMsgAction stored;
        stored.m_delay = row.stored;
        CMsgAction loaded;
        ASSERT_NO_THROW(Load(loaded, Store(stored)));
        EXPECT_EQ(row.loaded, loaded.m_delay) << "stored " << row.stored;
    }
}

// Each of the five loaded roots must have the root kind and the key path of a fresh default list.
// All share roots[0]'s id, which equals the id that was stored.
TEST(PackageRoundTrip, RootRecordsSurviveAndStillShareOneId)
{
    CProjectSettings package = EmptyTextPackage();
    package.m_projects.Add(CFeature());
    CProjectSettings loaded;
    ASSERT_EQ(1, Load(loaded, Store(package)));
    ASSERT_EQ(1, loaded.m_projects.GetSize());
    const CRegistryEntries& roots = loaded.m_projects[0].m_registry;
    const CRegistryEntries fresh;
    ASSERT_EQ(5, roots.GetSize());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(CRegistryEntry::kindRoot, roots[i].m_kind);
        EXPECT_EQ(fresh[i].m_keyPath, roots[i].m_keyPath);
        EXPECT_EQ(roots[0].m_id, roots[i].m_id);
    }
    EXPECT_EQ(package.m_projects[0].m_registry[0].m_id, roots[0].m_id);
}

// The target's extra file entry and its five default roots must be replaced by the stored empty
// lists.
TEST(PackageRoundTrip, LoadedListsReplaceWhatWasThere)
{
    CFeature stored;
    stored.m_registry.RemoveAll();
    CFeature target;
    target.m_files.Add(CFileEntry());
    ASSERT_NO_THROW(Load(target, Store(stored)));
    EXPECT_EQ(0, target.m_files.GetSize());
    EXPECT_EQ(0, target.m_registry.GetSize()) << "the five default roots must give way to the stored list";
}

TEST(PackageLoad, OtherFormatNumberReadsNothingAndKeepsThePackage)
{
    // For any format number but 1002, including its negative, Load returns 0 and leaves the target
    // untouched: its name stays and its project list stays empty.
    for (const int format : {0, 1001, 1003, -1002}) {
        CProjectSettings stored = FullPackage();
        Bytes bytes = Store(stored);
        // Overwrites the leading format number. The native order matches the stream's
        // little-endian ints on this platform.
        std::memcpy(bytes.data(), &format, sizeof(format));

        CProjectSettings target;
        target.m_productName = L"Before";
        EXPECT_EQ(0, Load(target, bytes)) << "format " << format;
        EXPECT_EQ(CString(L"Before"), target.m_productName) << "format " << format;
        EXPECT_EQ(0, target.m_projects.GetSize()) << "format " << format;
    }
}

TEST(PackageLoad, NonPositiveCountIsAnEmptyList)
{
    // A count of zero or below must empty the list without throwing, removing the entry added
    // beforehand.
    for (const int count : {0, -1, INT_MIN}) {
        const Bytes bytes = ExpectedBytes().Int(count).Get();
        CFileEntries list;
        list.Add(CFileEntry());
        ASSERT_NO_THROW(Load(list, bytes)) << "count " << count;
        EXPECT_EQ(0, list.GetSize()) << "count " << count;
    }
}

TEST(PackageLoad, TruncatedStreamsThrowEndOfFile)
{
    CProjectSettings stored = FullPackage();
    const Bytes bytes = Store(stored);
    // cut inside an int, inside a text, inside a raw block, and just before the last spare int
    for (const size_t keep : {size_t{2}, size_t{10}, bytes.size() / 2, bytes.size() - 60, bytes.size() - 1}) {
        const Bytes cut(bytes.begin(), bytes.begin() + static_cast<long>(keep));
        CProjectSettings target;
        try {
            (void)Load(target, cut);
            ADD_FAILURE() << "a stream cut to " << keep << " of " << bytes.size() << " bytes loaded";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(CArchiveException::endOfFile, e.m_cause) << "cut to " << keep;
        }
    }
}

TEST(PackageLoad, HugeCountOnShortDataStopsAtTheEnd)
{
    // A count of INT_MAX followed by only two ints. Reading runs out of data and must throw a
    // CArchiveException.
    const Bytes bytes = ExpectedBytes().Int(INT_MAX).Ints(2).Get();
    CCustomActions list;
    EXPECT_THROW(Load(list, bytes), CArchiveException);
}

// Loading sizes a list from the bytes its file says are left; the records read decide the list all
// the same, whether the file tells the truth, too little or nothing.
TEST(PackageLoad, ListsLoadWholeWhateverTheFileSaysIsLeft)
{
    // Makes GetLength answer as the claim says: the true length, the current position as if
    // nothing were left, or a thrown file exception.
    class LengthFile : public CMemFile {
    public:
        enum Claim { truth, nothingLeft, cannotTell };
        LengthFile(const Bytes& bytes, Claim claim)
            : CMemFile(bytes.data(), static_cast<UINT>(bytes.size())), m_claim(claim)
        {
        }
        ULONGLONG GetLength() const override
        {
            if (m_claim == cannotTell)
                AfxThrowFileException(CFileException::genericException, ERROR_INVALID_FUNCTION);
            return m_claim == nothingLeft ? GetPosition() : CMemFile::GetLength();
        }

    private:
        Claim m_claim;
    };

    CFileEntries stored;
    // 500 entries, with paths file000.dll to file499.dll, so each loaded entry can be matched to
    // its place.
    for (int i = 0; i < 500; ++i) {
        CFileEntry entry;
        entry.m_kind = CFileEntry::kindFile;
        entry.m_path.Format(L"ProgramFilesFolder\\App\\file%03d.dll", i);
        stored.Add(entry);
    }
    const Bytes bytes = Store(stored);
    for (const auto claim : {LengthFile::truth, LengthFile::nothingLeft, LengthFile::cannotTell}) {
        SCOPED_TRACE(testing::Message() << "claim " << claim);
        LengthFile file(bytes, claim);
        CArchive ar(&file, CArchive::load);
        CFileEntries loaded;
        // Whatever GetLength reports, all 500 entries must come back whole and in order.
        ASSERT_NO_THROW(loaded.Serialize(ar));
        ASSERT_EQ(500, loaded.GetSize());
        for (int i = 0; i < 500; ++i) {
            ASSERT_TRUE(loaded[i].m_path == stored[i].m_path) << i;
            ASSERT_TRUE(loaded[i].m_id == stored[i].m_id) << i;
        }
    }
}

} // namespace
