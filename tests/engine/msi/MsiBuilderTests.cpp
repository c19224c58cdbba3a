// Builds real databases through Wine's msi.dll from the template beside the test program and
// reads them back with queries through the same API.

#include "BuildFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {

using namespace buildtest;

// ---- validation -------------------------------------------------------------------------------

struct ValidationCase {
    // Serves as the gtest name suffix through the instantiation's name generator and as PrintTo's
    // text. It must be unique and made only of letters, digits and underscores.
    const char* name;
    const wchar_t* productName;
    const wchar_t* version;
    const wchar_t* code;
    const wchar_t* company;
    // Compared for full equality with the second and last recorded line, so the whole message
    // text, including its examples, is fixed.
    const char* expectedLine;  // the last line
};

// gtest finds this overload by argument-dependent lookup and prints only the case name in failure
// messages. Without it, the raw struct with its pointer fields would be dumped.
void PrintTo(const ValidationCase& c, std::ostream* os) { *os << c.name; }

class ValidationTest : public BuildTest, public ::testing::WithParamInterface<ValidationCase> {};

// Each case fills all four checked fields, so only the field the case spoils can fail. In
// name_and_company_empty both the name and the company are empty, and only the name line is
// expected. That pins the order: the name is checked before the company, and checking stops at the
// first failure.
TEST_P(ValidationTest, ReportsTheFirstBadField)
{
    const ValidationCase& c = GetParam();
    m_package.m_productName = c.productName;
    m_package.m_productVersion = c.version;
    m_package.m_productCode = c.code;
    m_package.m_companyName = c.company;
    // A failed validation must leave exactly two lines: the opening line and the error line. The
    // sink must be cleared exactly once, and no file may exist at the output path.
    EXPECT_EQ(CMsiTools::kInvalidPackage, Build());
    EXPECT_EQ(1, m_sink.clears);
    ASSERT_EQ(2u, m_sink.lines.size()) << Join(m_sink.lines);
    EXPECT_EQ("> Validating data..", m_sink.lines[0]);
    EXPECT_EQ(c.expectedLine, m_sink.lines[1]);
    EXPECT_FALSE(testsupport::FileExists(OutputPath())) << "a package that fails validation writes nothing";
}

// A well-formed upper-case braced GUID, used in every case where the product code is not the field
// under test.
const wchar_t kCode[] = L"{6D1A8F00-3C2B-4E55-9A77-0123456789AB}";

// Blank values such as "   " or " \t" fail as required fields, so fields are trimmed before the
// emptiness check. Versions fail on text, on a major of 256, on a build of 65536, on an empty
// field and on five fields. Codes fail without braces or with a non-hex letter such as the
// trailing G.
INSTANTIATE_TEST_SUITE_P(Fields, ValidationTest, ::testing::Values(
    ValidationCase{"blank_name", L"   ", L"1.0", kCode, L"Co", "> !Invalid Package Name (field is required)"},
    ValidationCase{"name_and_company_empty", L"", L"1.0", kCode, L"", "> !Invalid Package Name (field is required)"},
    ValidationCase{"empty_version", L"P", L" \t", kCode, L"Co", "> !Invalid Package Version (field is required)"},
    ValidationCase{"empty_code", L"P", L"1.0", L"", L"Co", "> !Invalid Package Code (field is required)"},
    ValidationCase{"empty_company", L"P", L"1.0", kCode, L" ", "> !Invalid Company Name (field is required)"},
    ValidationCase{"version_with_text", L"P", L"1.0 beta", kCode, L"Co",
        "> !Invalid Package Version '1.0 beta' (expected numbers such as 1.0.0: major and minor up to 255, build up to 65535)"},
    ValidationCase{"version_major_too_big", L"P", L"256.0.0", kCode, L"Co",
        "> !Invalid Package Version '256.0.0' (expected numbers such as 1.0.0: major and minor up to 255, build up to 65535)"},
    ValidationCase{"version_build_too_big", L"P", L"1.0.65536", kCode, L"Co",
        "> !Invalid Package Version '1.0.65536' (expected numbers such as 1.0.0: major and minor up to 255, build up to 65535)"},
    ValidationCase{"version_empty_field", L"P", L"1..2", kCode, L"Co",
        "> !Invalid Package Version '1..2' (expected numbers such as 1.0.0: major and minor up to 255, build up to 65535)"},
    ValidationCase{"version_five_fields", L"P", L"1.2.3.4.5", kCode, L"Co",
        "> !Invalid Package Version '1.2.3.4.5' (expected numbers such as 1.0.0: major and minor up to 255, build up to 65535)"},
    ValidationCase{"code_without_braces", L"P", L"1.0", L"6D1A8F00-3C2B-4E55-9A77-0123456789AB", L"Co",
        "> !Invalid Package Code '6D1A8F00-3C2B-4E55-9A77-0123456789AB' (expected a GUID in braces, such as {12345678-9ABC-DEF0-1234-56789ABCDEF0})"},
    ValidationCase{"code_not_hex", L"P", L"1.0", L"{6D1A8F00-3C2B-4E55-9A77-0123456789AG}", L"Co",
        "> !Invalid Package Code '{6D1A8F00-3C2B-4E55-9A77-0123456789AG}' (expected a GUID in braces, such as {12345678-9ABC-DEF0-1234-56789ABCDEF0})"}),
    [](const ::testing::TestParamInfo<ValidationCase>& info) { return std::string(info.param.name); });

// The builder's output lines pass the receiver's answer back to the step that sent them.
TEST(BuilderOutput, LinesReturnWhatTheSinkAnswers)
{
    // Records each line and then answers 0x402. The test can then see whether the builder hands
    // the sink's return value back unchanged.
    struct AnsweringSink : RecordingOutput {
        LRESULT AppendLine(const wchar_t* line) override
        {
            RecordingOutput::AppendLine(line);
            return 0x402;
        }
    } sink;
    CProjectSettings package;
    MsiBuildOptions options;
    options.output = &sink;
    // No build is run here. The builder over an empty package is used only for its two output
    // methods.
    CMsiTools builder(&package, options);
    EXPECT_EQ(0x402, builder.AppendOutputString(L"> one"));
    // The format call substitutes the wide string printf-style: "> %s" with L"two" gives "> two",
    // which must also reach the sink as one line.
    EXPECT_EQ(0x402, builder.AppendOutputFormat(L"> %s", L"two"));
    EXPECT_EQ((std::vector<std::string>{"> one", "> two"}), sink.lines);
}

TEST_F(BuildTest, ValidationTrimsInPlaceAndStopsAtTheFirstBadField)
{
    // A name of spaces is trimmed to "" in the package itself and fails. The padded version after
    // it must stay untouched, because validation never reaches it.
    m_package.m_productName = L"  ";
    m_package.m_productVersion = L" 2.0 ";
    EXPECT_EQ(CMsiTools::kInvalidPackage, Build());
    EXPECT_EQ("", testsupport::Utf8(m_package.m_productName.View()));
    EXPECT_EQ(" 2.0 ", testsupport::Utf8(m_package.m_productVersion.View()))
        << "a field after the failing one stays as it was";

    // The second pass calls ValidateData directly on the same package. The version still carries "
    // 2.0 " from the first pass, and the code is padded and lower case.
    m_package.m_productName = L" Name ";
    m_package.m_productCode = L" {6d1a8f00-3c2b-4e55-9a77-0123456789ab} ";
    CMsiTools builder(&m_package, WithOutput(&m_sink));
    EXPECT_TRUE(builder.ValidateData());
    EXPECT_EQ("Name", testsupport::Utf8(m_package.m_productName.View()));
    // The version is trimmed only now, once validation gets past the name, so each field is
    // rewritten only when its check is reached.
    EXPECT_EQ("2.0", testsupport::Utf8(m_package.m_productVersion.View()));
    EXPECT_EQ("{6D1A8F00-3C2B-4E55-9A77-0123456789AB}", testsupport::Utf8(m_package.m_productCode.View()))
        << "Windows Installer wants the product code in upper case";
    // A full validation ends with this success line as the last one the sink received.
    EXPECT_EQ("> ok!", m_sink.lines.back());
}

// ---- the driver -------------------------------------------------------------------------------

TEST_F(BuildTest, MissingTemplateEndsWithTheCopyLineAndError2)
{
    // The program folder exists but holds no template, so the copy of schema.bin cannot find its
    // source. The trailing backslash matches how every test here sets programFolder.
    ScratchFolder emptyProgramFolder;
    MsiBuildOptions options;
    options.programFolder = emptyProgramFolder.Path() + L"\\";
    // 2 is the Win32 file-not-found code. Four lines are expected: the two validation lines, the
    // write line naming the output path, and the copy failure.
    EXPECT_EQ(2, Build(options));
    ASSERT_EQ(4u, m_sink.lines.size()) << Join(m_sink.lines);
    EXPECT_EQ("> Write package file: " + testsupport::Utf8(OutputPath().View()) + " ...", m_sink.lines[2]);
    // The failure line starts with the decimal code and carries the hex form "(0x2) ..." further
    // on. The text between the two is not compared.
    EXPECT_EQ(0u, m_sink.lines[3].find("> Copy file 'schema.bin' failed. Error:(2)")) << m_sink.lines[3];
    EXPECT_NE(std::string::npos, m_sink.lines[3].find("(0x2) ...")) << m_sink.lines[3];
}

TEST_F(BuildTest, EmptyPackageBuildsAndReplacesAnOldFile)
{
    // A three-byte file that is not a database sits at the output path, so the build must replace
    // it rather than open it.
    ASSERT_TRUE(testsupport::WriteAllBytes(OutputPath(), {'o', 'l', 'd'}));
    EXPECT_EQ(0, Build()) << Join(m_sink.lines);
    const std::vector<std::string> expected = {
        "> Validating data..", "> ok!", "> Write package file: " + testsupport::Utf8(OutputPath().View()) + " ...",
        "> The MSI Package file was created successfully!"};
    EXPECT_EQ(Join(expected), Join(m_sink.lines));
    // Only the fixture's source file and the new package remain in the output folder, so the build
    // left no extra file beside it.
    EXPECT_EQ(Join({"source.txt", "test.msi"}), Join(FilesIn(m_scratch.Path()))) << "the file built beside it stayed";
    // A package with no projects has an empty Feature table. Its only Directory row is TARGETDIR,
    // with an empty parent and SourceDir as its default folder.
    EXPECT_EQ(Rows{}, Query(OutputPath(), L"SELECT `Feature` FROM `Feature`"));
    EXPECT_EQ((Rows{{"TARGETDIR", "", "SourceDir"}}),
              Query(OutputPath(), L"SELECT `Directory`, `Directory_Parent`, `DefaultDir` FROM `Directory`"));
}

// A build that fails at any step keeps the package that was at the output path byte for byte, and
// leaves no file of its own: neither a partly filled package that would install "successfully"
// while running nothing, nor the new file it was building (the fixture's Build checks the folder).
// Each failure runs once over an earlier good package and once where there was none.
TEST_F(BuildTest, Bug_AFailedBuildLeavesTheEarlierPackageAndNothingNew)
{
    // Holds the template but not the second file the program folder normally has. This makes the
    // custom action step fail while the template copy succeeds.
    ScratchFolder templateOnly; // schema.bin without velt.bin
    ASSERT_TRUE(CopyFileW(m_programFolder / L"schema.bin", templateOnly / L"schema.bin", FALSE));
    ScratchFolder emptyProgramFolder;
    struct Case {
        const char* name;
        // Changes the package and the build options for one case before the failing build runs.
        std::function<void(CProjectSettings&, MsiBuildOptions&)> setUp;
        int result;
        const char* lastLine; // its beginning
    };
    const CString source = m_scratch / L"source.txt";
    // Builds a command-line project whose setup program sits at the given path, under Temp and
    // ProgramFilesFolder roots. The setup entry gets size 1 and the scratch source file as its
    // source, so it can be read.
    const auto wrappedAt = [source](const wchar_t* setupPath) {
        CFeature project = Project(L"Wrapped");
        project.m_conversionMode = CFeature::modeCommandLine;
        project.m_installerPath = setupPath;
        project.m_files.Add(Root(L"Temp\\"));
        project.m_files.Add(Root(L"ProgramFilesFolder\\"));
        project.m_files.Add(Folder(L"ProgramFilesFolder\\App\\"));
        CFileEntry setup = Entry(CFileEntry::kindFile, setupPath);
        setup.m_fileSize = 1;
        setup.m_sourcePath = source;
        project.m_files.Add(setup);
        return project;
    };
    const Case cases[] = {
        {"refused_row",
         [](CProjectSettings& package, MsiBuildOptions&) {
             // The second Add copies the same project with only its name changed. Its Feature key
             // repeats, and the table refuses the second row with 1627.
             CFeature first = Project(L"First");
             package.m_projects.Add(first);
             first.m_name = L"Same id";
             package.m_projects.Add(first);
         },
         1627, "> WriteFeatureTable failed."},
        {"setup_program_outside_the_temp_tree",
         [&](CProjectSettings& package, MsiBuildOptions&) {
             package.m_projects.Add(wrappedAt(L"ProgramFilesFolder\\App\\setup.exe"));
         },
         13, "> AddCustomActionRec failed. Error:(13)"},
        {"missing_library",
         [&](CProjectSettings& package, MsiBuildOptions& options) {
             package.m_projects.Add(Project(L"Plain"));
             // A plain project still needs the custom action record, which cannot be built from a
             // program folder missing the second file, hence 2.
             options.programFolder = templateOnly.Path() + L"\\";
         },
         2, "> AddCustomActionRec failed. Error:(2)"},
        {"missing_template",
         [&](CProjectSettings&, MsiBuildOptions& options) { options.programFolder = emptyProgramFolder.Path() + L"\\"; },
         2, "> Copy file 'schema.bin' failed. Error:(2)"},
    };
    // Every case runs twice: once over a package from a good build, once with no file at the
    // output path.
    for (const Case& c : cases) {
        for (const bool earlier : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (earlier ? " over an earlier package" : " as a first build"));
            // Projects are cleared and the output deleted before each run, so neither the earlier
            // case nor the earlier run leaks in. DeleteFileW failing on a missing file is harmless
            // here.
            m_package.m_projects.RemoveAll();
            DeleteFileW(OutputPath());
            if (earlier) {
                ASSERT_EQ(0, Build()) << Join(m_sink.lines);
            }
            // Fresh options per run, so a program folder changed by one case never reaches the
            // good build or the next case.
            MsiBuildOptions options;
            c.setUp(m_package, options);
            // Cleared after the good build, so the last-line check sees only the failing build's
            // lines.
            m_sink.lines.clear();
            EXPECT_EQ(c.result, Build(options)) << Join(m_sink.lines);
            ASSERT_FALSE(m_sink.lines.empty());
            EXPECT_EQ(0u, m_sink.lines.back().find(c.lastLine)) << Join(m_sink.lines);
            // After a failure, a file exists at the output path exactly when one was built
            // earlier.
            EXPECT_EQ(earlier, testsupport::FileExists(OutputPath()));
            if (earlier) {
                // Reading the Directory table back proves the earlier package is still a whole,
                // readable database and not just a file with the same name.
                EXPECT_EQ((Rows{{"TARGETDIR", "", "SourceDir"}}),
                          Query(OutputPath(), L"SELECT `Directory`, `Directory_Parent`, `DefaultDir` FROM `Directory`"))
                    << "the earlier package no longer reads";
            }
        }
    }
}

// The finished package replaces the output file in one rename at the end. An output file that
// another program holds open cannot be replaced: the build fails with the rename's error and the
// file stays whole (written in place, it would have been rewritten under the other program). A
// read-only output file is refused as writing over it would be, though a rename could replace it.
TEST_F(BuildTest, Bug_AnOutputFileHeldOpenOrReadOnlyFailsTheBuildAndStaysWhole)
{
    ASSERT_EQ(0, Build()) << Join(m_sink.lines);
    {
        // Opened for reading without FILE_SHARE_DELETE, which makes Windows deny a rename over
        // this file. The final replace then fails with ERROR_ACCESS_DENIED (5) while the handle
        // lives.
        UniqueKernelHandle held(CreateFileW(OutputPath(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        m_sink.lines.clear();
        EXPECT_EQ(ERROR_ACCESS_DENIED, Build()) << Join(m_sink.lines);
        ASSERT_FALSE(m_sink.lines.empty());
        // The failure is reported at the replace step, after the whole package was built
        // elsewhere.
        EXPECT_EQ(0u, m_sink.lines.back().find("> Replace package file failed. Error:(5)")) << Join(m_sink.lines);
    }
    // With the read-only attribute set, the build fails earlier, at the template copy step, with
    // the same code 5.
    ASSERT_TRUE(SetFileAttributesW(OutputPath(), FILE_ATTRIBUTE_READONLY));
    m_sink.lines.clear();
    EXPECT_EQ(ERROR_ACCESS_DENIED, Build()) << Join(m_sink.lines);
    ASSERT_FALSE(m_sink.lines.empty());
    EXPECT_EQ(0u, m_sink.lines.back().find("> Copy file 'schema.bin' failed. Error:(5)")) << Join(m_sink.lines);
    // The attribute is cleared so that a normal build succeeds again and the scratch folder can be
    // removed.
    ASSERT_TRUE(SetFileAttributesW(OutputPath(), FILE_ATTRIBUTE_NORMAL));
    m_sink.lines.clear();
    EXPECT_EQ(0, Build()) << Join(m_sink.lines);
}

TEST_F(BuildTest, ResultTexts)
{
    // 0 and -1 map to fixed texts; any other code is shown as a Windows Installer error number.
    // The trailing space after "window" is part of the compared text.
    EXPECT_EQ("MSI package was created successfully!", testsupport::Utf8(BuildResultText(0).View()));
    EXPECT_EQ("Data Validation error. See log window ", testsupport::Utf8(BuildResultText(-1).View()));
    EXPECT_EQ("Windows Installer (MSI) Error: 1627", testsupport::Utf8(BuildResultText(1627).View()));
}

// Two builds started together: the second waits for the first, so their lines do not mix.
TEST_F(BuildTest, BuildsInOneProcessRunOneAtATime)
{
    // All fields are guarded by mutex. waitingToBuild counts threads about to call BuildPackage,
    // and changed wakes waiters when it moves.
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        int waitingToBuild = 0;
        std::vector<int> order; // thread number per line, in arrival order
    } shared;

    class SlowOutput : public RecordingOutput {
    public:
        SlowOutput(Shared& shared, int number) : m_shared(shared), m_number(number) {}
        // Records the thread number, then waits until both threads have counted themselves.
        // wait_for releases the mutex while waiting, so the other thread can increment the
        // counter.
        void Append(const std::string& line) override
        {
            std::unique_lock<std::mutex> lock(m_shared.mutex);
            m_shared.order.push_back(m_number);
            // Hold this build's line until the other build is on its way into BuildPackage, so
            // that the two really overlap. Both threads count themselves before they build, so
            // this ends at once on any machine; the limit only keeps a broken test from hanging.
            EXPECT_TRUE(m_shared.changed.wait_for(lock, std::chrono::seconds(120),
                                                  [&] { return m_shared.waitingToBuild == 2; }))
                << "the other build never started";
            // Unlocked before the base append, so recording a line never happens under the shared
            // mutex. Waiting stays separate from the builder's own serialisation.
            lock.unlock();
            RecordingOutput::Append(line);
        }

    private:
        Shared& m_shared;
        int m_number;
    };

    ScratchFolder other;
    // A copy of the fixture's package with its own output folder, so the two builds never write
    // the same file.
    CProjectSettings second = m_package;
    second.m_outputFolder = other.Path();
    auto run = [&](CProjectSettings* package, int number, int* result) {
        SlowOutput output(shared, number);
        MsiBuildOptions options = WithOutput(&output);
        options.programFolder = m_programFolder.Path() + L"\\";
        CMsiTools builder(package, options);
        {
            std::lock_guard<std::mutex> lock(shared.mutex);
            // The count is raised under the lock and notify_all follows. A waiting Append then
            // rechecks its predicate and sees 2 once both threads are here.
            ++shared.waitingToBuild;
        }
        shared.changed.notify_all();
        *result = builder.BuildPackage();
    };
    // Starts at -2, a value a finished build is not expected to return, so a thread that never
    // stored its result fails the checks against 0.
    int results[2] = {-2, -2};
    std::thread a(run, &m_package, 0, &results[0]);
    std::thread b(run, &second, 1, &results[1]);
    a.join();
    b.join();
    EXPECT_EQ(0, results[0]);
    EXPECT_EQ(0, results[1]);
    // Each package is checked on its own folder, since the two builds wrote different files.
    EXPECT_EQ("", CheckComponentPlatform(OutputPath()));
    EXPECT_EQ("", CheckComponentPlatform(other / L"test.msi"));
    std::string order;
    for (int number : shared.order)
        order += static_cast<char>('0' + number);
    // One digit per line in arrival order. Both builds run the same package and so emit the same
    // number of lines. With four lines each, only "00001111" or "11110000" pass, and anything like
    // "00101101" means the builds interleaved.
    const size_t half = order.size() / 2;
    EXPECT_TRUE(order == std::string(half, '0') + std::string(half, '1') ||
                order == std::string(half, '1') + std::string(half, '0'))
        << "lines of the two builds mixed: " << order;
}

// ---- the tables -------------------------------------------------------------------------------

TEST_F(BuildTest, TwoProjectsNestedFoldersAndTwentyFiles)
{
    CFeature app = Project(L"Application");
    app.m_description = L"The application";
    // The padded condition is expected back trimmed, both in the Condition table and in the
    // package's copy of the project.
    app.m_conditions = L"  VersionNT >= 601  ";
    app.m_files.Add(Root(L"ProgramFilesFolder\\"));
    app.m_files.Add(Folder(L"ProgramFilesFolder\\Morvalund App\\"));
    app.m_files.Add(Folder(L"ProgramFilesFolder\\Morvalund App\\Data Files\\"));
    app.m_files.Add(Folder(L"ProgramFilesFolder\\Morvalund App\\Data Files\\Deep\\"));
    // File 1234 gets an explicit size. Its source is a fixture executable, so the File row carries
    // a real version and language.
    CFileEntry versioned = File(L"ProgramFilesFolder\\Morvalund App\\app.exe", 1234);
    versioned.m_sourcePath = FixturePath(L"msi-versioned.exe");
    versioned.m_attributes = 513;
    versioned.m_componentAttributes = CFileEntry::component64Bit;
    versioned.m_condition = L"Installed OR NOT REMOVE";
    app.m_files.Add(versioned);
    // Eight files go into Data Files (i = 1..8) and eight into Deep (i = 9..16). With app.exe and
    // the tool's three files, that makes the 20 File rows below.
    for (int i = 1; i <= 16; ++i) {
        CString path;
        path.Format(i <= 8 ? L"ProgramFilesFolder\\Morvalund App\\Data Files\\data file %02d.dat"
                           : L"ProgramFilesFolder\\Morvalund App\\Data Files\\Deep\\d%02d.bin", i);
        app.m_files.Add(File(path));
    }
    CFeature tool = Project(L"Setup Wrapper");
    tool.m_conversionMode = CFeature::modeCommandLine;
    // A condition of only spaces trims to empty, so this project writes no Condition row.
    tool.m_conditions = L"   ";
    tool.m_files.Add(Root(L"Temp\\"));
    tool.m_files.Add(Folder(L"Temp\\AppTemp\\"));
    tool.m_files.Add(File(L"Temp\\setup.exe"));
    tool.m_files.Add(File(L"Temp\\AppTemp\\helper.dll"));
    // Adds the same root as the first project, which must not give a second ProgramFilesFolder
    // row.
    tool.m_files.Add(Root(L"ProgramFilesFolder\\"));           // shared with the first project
    tool.m_files.Add(File(L"ProgramFilesFolder\\Morvalund App\\tool.ini"));
    m_package.m_projects.Add(app);
    m_package.m_projects.Add(tool);

    ASSERT_EQ(0, Build()) << Join(m_sink.lines);
    EXPECT_EQ("> The MSI Package file was created successfully!", m_sink.lines.back());
    // Added returns the package's own copy of a project; the local app and tool were copied in by
    // Add. Trimming therefore shows in Added(1), not in tool.
    EXPECT_EQ("", testsupport::Utf8(Added(1).m_conditions.View())) << "the package copy keeps the trimmed condition";
    EXPECT_EQ("VersionNT >= 601", testsupport::Utf8(Added(0).m_conditions.View()));
    // Stays 0 even though app.exe is flagged 64-bit, since no file lies below a 64-bit root.
    EXPECT_EQ(0, m_is64Bit);

    const std::string appKey = Key(app);
    const std::string toolKey = Key(tool);
    EXPECT_EQ(33u, appKey.size());
    // Sorted because the query's row order is not fixed. The tool's empty description shows as "".
    EXPECT_EQ(Sorted({{appKey, "", "Application", "The application", "2", "1", "TARGETDIR", "0"},
                      {toolKey, "", "Setup Wrapper", "", "2", "1", "TARGETDIR", "0"}}),
              Query(OutputPath(), L"SELECT * FROM `Feature`"));
    // Only the first project has a non-empty condition after trimming, so there is exactly one
    // Condition row, keyed by its feature.
    EXPECT_EQ((Rows{{appKey, "1", "VersionNT >= 601"}}), Query(OutputPath(), L"SELECT * FROM `Condition`"));

    // The folders: keys by path, then what each row says.
    std::map<std::string, Row> directories;
    for (const Row& row : Query(OutputPath(), L"SELECT * FROM `Directory`"))
        directories[row[0]] = row;
    // Entries 1 to 3 of the first project are the three folders added after its root.
    const std::string appDir = Key(L"D_", app.m_files[1]);
    const std::string dataDir = Key(L"D_", app.m_files[2]);
    const std::string deepDir = Key(L"D_", app.m_files[3]);
    ASSERT_EQ(9u, directories.size()) << "TARGETDIR, two roots, three folders, Temp, the project folder, AppTemp";
    // DefaultDir gives short|long names where the long name does not fit, as in "Morvalu|Morvalund
    // App". "Deep" fits and stands alone. WindowsFolder comes from the wrapped project's Temp
    // root.
    EXPECT_EQ((Row{"ProgramFilesFolder", "TARGETDIR", "Program|ProgramFilesFolder"}), directories["ProgramFilesFolder"]);
    EXPECT_EQ((Row{"WindowsFolder", "TARGETDIR", "Windows|WindowsFolder"}), directories["WindowsFolder"]);
    EXPECT_EQ((Row{appDir, "ProgramFilesFolder", "Morvalu|Morvalund App"}), directories[appDir]);
    EXPECT_EQ((Row{dataDir, appDir, "DataFil|Data Files"}), directories[dataDir]);
    EXPECT_EQ((Row{deepDir, dataDir, "Deep"}), directories[deepDir]);
    // The wrapped project's Temp tree: WindowsFolder\Temp\{id}\ and AppTemp inside it.
    std::string tempDir, projectDir, appTempDir;
    // The Temp-tree rows have no entry to derive a key from, so they are found by DefaultDir. The
    // project folder's long name carries the tool's id.
    for (const auto& [key, row] : directories) {
        if (row[2] == "Temp")
            tempDir = key;
        else if (row[2].find("|" + testsupport::Utf8(tool.m_id.View())) != std::string::npos)
            projectDir = key;
        else if (row[2] == "AppTemp")
            appTempDir = key;
    }
    ASSERT_FALSE(tempDir.empty() || projectDir.empty() || appTempDir.empty())
        << "Temp, project folder and AppTemp rows expected";
    EXPECT_EQ("WindowsFolder", directories[tempDir][1]);
    EXPECT_EQ(tempDir, directories[projectDir][1]);
    EXPECT_EQ(projectDir, directories[appTempDir][1]);

    // Files: numbered in project order, short|long names, sizes, versions, attributes.
    const Rows files = Query(OutputPath(), L"SELECT `Sequence`, `File`, `Component_`, `FileName`, `FileSize`, "
                                           L"`Version`, `Language`, `Attributes` FROM `File`");
    ASSERT_EQ(20u, files.size());
    std::map<int, Row> bySequence;
    for (const Row& row : files)
        bySequence[std::stoi(row[0])] = row;
    // A std::map keyed by sequence would silently drop duplicates, so 20 distinct keys spanning 1
    // to 20 proves the numbering runs 1..20 without gaps or repeats.
    ASSERT_EQ(20u, bySequence.size()) << "sequence numbers must be unique";
    EXPECT_EQ(1, bySequence.begin()->first);
    EXPECT_EQ(20, bySequence.rbegin()->first);
    const std::string appExe = testsupport::Utf8(versioned.m_id.View());
    EXPECT_EQ((Row{"1", "F_" + appExe, "C_" + appExe, "app.exe", "1234", "1.2.0.15", "1033", "513"}), bySequence[1]);
    // Index 5 is the first data file: root, three folders and app.exe come first. A file with no
    // size given has size 10, no version and attributes 512.
    EXPECT_EQ((Row{"2", Key(L"F_", app.m_files[5]), Key(L"C_", app.m_files[5]), "datafil.dat|data file 01.dat",
                   "10", "", "", "512"}), bySequence[2]);
    // "data file 02.dat" shares its short form with file 01, so it gets "datafi~1.dat" instead.
    EXPECT_EQ("datafi~1.dat|data file 02.dat", bySequence[3][3]);
    // "d09.bin" already fits a short name, so no long part is added.
    EXPECT_EQ("d09.bin", bySequence[10][3]);
    // The tool's files follow the first project's 17: setup.exe is 18, helper.dll 19 and tool.ini
    // 20.
    EXPECT_EQ(Key(L"F_", tool.m_files[2]), bySequence[18][1]) << "the wrapped project's files follow the first project's";
    EXPECT_EQ("setup.exe", bySequence[18][3]);
    EXPECT_EQ("tool.ini", bySequence[20][3]);

    // Components: one per file, in the file's folder, the file as key path.
    std::map<std::string, Row> components;
    for (const Row& row : Query(OutputPath(), L"SELECT `Component`, `ComponentId`, `Directory_`, `Attributes`, "
                                              L"`Condition`, `KeyPath` FROM `Component`"))
        components[row[0]] = row;
    ASSERT_EQ(20u, components.size());
    const Row& exeComponent = components["C_" + appExe];
    // 38 characters is the length of a braced GUID.
    EXPECT_EQ(38u, exeComponent[1].size()) << exeComponent[1];
    // The record says 64-bit image, but a 32-bit package has no 64-bit components.
    EXPECT_EQ((Row{"C_" + appExe, exeComponent[1], appDir, "0", "Installed OR NOT REMOVE", "F_" + appExe}), exeComponent);
    // Index 20 is the last Deep file: indices 5..12 are data files 1..8, and 13..20 are files
    // 9..16.
    EXPECT_EQ(deepDir, components[Key(L"C_", app.m_files[20])][2]);
    // Though its path is Temp\setup.exe, the setup program's component lives in the per-project
    // folder under Temp.
    EXPECT_EQ(projectDir, components[Key(L"C_", tool.m_files[2])][2]) << "setup.exe goes into the project folder";
    EXPECT_EQ(appTempDir, components[Key(L"C_", tool.m_files[3])][2]);
    // tool.ini finds the Morvalund App folder that only the first project declared, so the folder
    // lookup spans projects.
    EXPECT_EQ(appDir, components[Key(L"C_", tool.m_files[5])][2]);
    EXPECT_EQ("0", components[Key(L"C_", tool.m_files[5])][3]);

    const Rows links = Query(OutputPath(), L"SELECT `Feature_`, `Component_` FROM `FeatureComponents`");
    ASSERT_EQ(20u, links.size());
    // Each component links to its own project's feature. Only the tool's three components point at
    // the tool.
    for (const Row& link : links) {
        const bool inTool = link[1] == Key(L"C_", tool.m_files[2]) || link[1] == Key(L"C_", tool.m_files[3]) ||
                            link[1] == Key(L"C_", tool.m_files[5]);
        EXPECT_EQ(inTool ? toolKey : appKey, link[0]) << link[1];
    }

    // A second build gives every component a new ComponentId; the other keys repeat.
    const std::string firstId = exeComponent[1];
    m_sink.lines.clear();
    ASSERT_EQ(0, Build()) << Join(m_sink.lines);
    const Rows again = Query(OutputPath(), L"SELECT `ComponentId` FROM `Component` WHERE `Component` = 'C_" +
                                               CString(versioned.m_id) + L"'");
    ASSERT_EQ(1u, again.size());
    EXPECT_NE(firstId, again[0][0]);
}

TEST_F(BuildTest, TextsWithApostrophesAreBound)
{
    // Single and double quotes in names, descriptions and conditions must reach the tables
    // unchanged, including inside condition strings that themselves hold quoted values.
    m_package.m_productName = L"O'Reilly Tools";
    CFeature project = Project(L"O'Reilly's \"Tools\"");
    project.m_description = L"It's here";
    project.m_conditions = L"NAME <> 'x'";
    project.m_files.Add(Root(L"ProgramFilesFolder\\"));
    project.m_files.Add(Folder(L"ProgramFilesFolder\\O'Brien's Data\\"));
    CFileEntry file = File(L"ProgramFilesFolder\\O'Brien's Data\\it's.txt");
    file.m_condition = L"PROP = 'a'";
    project.m_files.Add(file);
    m_package.m_projects.Add(project);

    ASSERT_EQ(0, Build()) << Join(m_sink.lines);
    EXPECT_EQ((Rows{{"O'Reilly's \"Tools\"", "It's here"}}), Query(OutputPath(), L"SELECT `Title`, `Description` FROM `Feature`"));
    EXPECT_EQ((Rows{{"NAME <> 'x'"}}), Query(OutputPath(), L"SELECT `Condition` FROM `Condition`"));
    // The folder name with apostrophes is shortened like any other name: "O'Brien|O'Brien's Data".
    EXPECT_EQ((Rows{{"O'Brien|O'Brien's Data"}, {"Program|ProgramFilesFolder"}, {"SourceDir"}}),
              Query(OutputPath(), L"SELECT `DefaultDir` FROM `Directory`"));
    EXPECT_EQ((Rows{{"it's.txt"}}), Query(OutputPath(), L"SELECT `FileName` FROM `File`"));
    EXPECT_EQ((Rows{{"PROP = 'a'"}}), Query(OutputPath(), L"SELECT `Condition` FROM `Component`"));
}

// A row the database refuses stops the step with a line that names it, and the build leaves no
// package.
TEST_F(BuildTest, RefusedRowsFailTheStep)
{
    CFeature first = Project(L"First");
    first.m_files.Add(Root(L"ProgramFilesFolder\\"));
    first.m_files.Add(File(L"ProgramFilesFolder\\a.txt"));
    m_package.m_projects.Add(first);
    // The copy keeps the first project's id, so its Feature key collides with the first one's.
    CFeature copy = first;
    copy.m_name = L"Copy";
    copy.m_conditions = L"1";
    m_package.m_projects.Add(copy);

    EXPECT_EQ(1627, Build());
    const std::string key = Key(first);
    ASSERT_GE(m_sink.lines.size(), 2u);
    // The next-to-last line names the refused row's key and the code. The last is the step's own
    // failure line, with nothing between its parentheses.
    EXPECT_EQ(0u, m_sink.lines[m_sink.lines.size() - 2].find("> !Error: the Feature table refused the row '" + key + "'. Error:(1627)"))
        << Join(m_sink.lines);
    EXPECT_EQ("> WriteFeatureTable failed. Error:()...", m_sink.lines.back());
    EXPECT_FALSE(testsupport::FileExists(OutputPath()));
}

TEST_F(BuildTest, RefusedFileRowWritesNoComponent)
{
    CFeature project = Project(L"P");
    project.m_files.Add(Root(L"ProgramFilesFolder\\"));
    CFileEntry file = File(L"ProgramFilesFolder\\a.txt");
    project.m_files.Add(file);
    // The same entry, with only its path changed, keeps its id. Its "F_" key repeats, and the File
    // table refuses the second row.
    file.m_path = L"ProgramFilesFolder\\b.txt"; // same id, so the same File key
    project.m_files.Add(file);
    m_package.m_projects.Add(project);

    EXPECT_EQ(1627, Build());
    EXPECT_EQ("> WriteFilesTable failed: ", m_sink.lines.back());
    EXPECT_EQ(0u, m_sink.lines[m_sink.lines.size() - 2].find("> !Error: the File table refused the row 'F_" +
                                                             testsupport::Utf8(file.m_id.View()) + "'"))
        << Join(m_sink.lines);
    EXPECT_FALSE(testsupport::FileExists(OutputPath()));
}

struct DataErrorCase {
    const char* name;
    std::vector<std::pair<int, const wchar_t*>> entries;  // kind, tree path
    const char* errorLine;  // empty: the step says nothing of its own, the driver's line alone
    const char* failureLine;
};

void PrintTo(const DataErrorCase& c, std::ostream* os) { *os << c.name; }

class DataErrorTest : public BuildTest, public ::testing::WithParamInterface<DataErrorCase> {};

// A step that returns 13 says why first where it has a line of its own, then the driver's
// failure line follows; no package is left.
TEST_P(DataErrorTest, Returns13AfterItsOwnLineWhereItHasOne)
{
    CFeature project = Project(L"P");
    // Files go through File, which fills a size and source. Roots and folders go through Entry
    // with their kind.
    for (const auto& [kind, path] : GetParam().entries)
        project.m_files.Add(kind == CFileEntry::kindFile ? File(path) : Entry(kind, path));
    m_package.m_projects.Add(project);
    EXPECT_EQ(13, Build());
    ASSERT_GE(m_sink.lines.size(), 2u);
    // An empty errorLine is tested by its first character. In that case no line at all may start
    // with "> !", the prefix of a step's own error lines.
    if (*GetParam().errorLine) {
        EXPECT_EQ(GetParam().errorLine, m_sink.lines[m_sink.lines.size() - 2]) << Join(m_sink.lines);
    } else {
        for (const std::string& line : m_sink.lines)
            EXPECT_NE(0u, line.find("> !")) << "a line of the step's own: " << Join(m_sink.lines);
    }
    EXPECT_EQ(GetParam().failureLine, m_sink.lines.back());
    // Every 13 case must leave the output path empty, because the tables were already being filled
    // when the step failed.
    EXPECT_FALSE(testsupport::FileExists(OutputPath())) << "a partly filled package was left";
}

INSTANTIATE_TEST_SUITE_P(Steps, DataErrorTest, ::testing::Values(
    DataErrorCase{"folder_without_parent",
        {{CFileEntry::kindRoot, L"ProgramFilesFolder\\"}, {CFileEntry::kindFolder, L"ProgramFilesFolder\\A\\B\\"}},
        "", "> WriteDirectoryTable failed: "},
    DataErrorCase{"folder_without_root", {{CFileEntry::kindFolder, L"AppDataFolder\\A\\"}},
        "", "> WriteDirectoryTable failed: "},
    // The database stores texts in code page 1252: any other letter would become "?".
    DataErrorCase{"folder_name_outside_the_code_page",
        {{CFileEntry::kindRoot, L"ProgramFilesFolder\\"}, {CFileEntry::kindFolder, L"ProgramFilesFolder\\\u0141\u00f3d\u017a\\"}},
        "> !Error: The name of ProgramFilesFolder\\\u0141\u00f3d\u017a\\ cannot be stored in the package's code page 1252.",
        "> WriteDirectoryTable failed: "},
    DataErrorCase{"file_name_outside_the_code_page",
        {{CFileEntry::kindRoot, L"ProgramFilesFolder\\"}, {CFileEntry::kindFile, L"ProgramFilesFolder\\\u0444\u0430\u0439\u043b.txt"}},
        "> !Error: The name of ProgramFilesFolder\\\u0444\u0430\u0439\u043b.txt cannot be stored in the package's code page 1252.",
        "> WriteFilesTable failed: "},
    DataErrorCase{"file_without_folder",
        {{CFileEntry::kindRoot, L"ProgramFilesFolder\\"}, {CFileEntry::kindFile, L"ProgramFilesFolder\\Gone\\x.txt"}},
        "> !Error: Directory ProgramFilesFolder\\Gone\\ for file ProgramFilesFolder\\Gone\\x.txt is not found.",
        "> WriteFilesTable failed: "},
    // The File row is written before the file's folder is looked up: its name fails first.
    DataErrorCase{"file_name_outside_the_code_page_without_folder",
        {{CFileEntry::kindRoot, L"ProgramFilesFolder\\"}, {CFileEntry::kindFile, L"ProgramFilesFolder\\Gone\\\u0444.txt"}},
        "> !Error: The name of ProgramFilesFolder\\Gone\\\u0444.txt cannot be stored in the package's code page 1252.",
        "> WriteFilesTable failed: "}),
    [](const ::testing::TestParamInfo<DataErrorCase>& info) { return std::string(info.param.name); });

// A file anywhere below a 64-bit root makes a 64-bit package, folders between them or not.
TEST_F(BuildTest, FilesBelow64BitRootsMakeA64BitPackage)
{
    m_package.m_projects.Add(Project(L"P"));
    // A reference into the package's copy, so entries added after the first build extend the same
    // project for the second build.
    CFileEntries& files = Added(0).m_files;
    files.Add(Root(L"ProgramFilesFolder\\"));
    files.Add(File(L"ProgramFilesFolder\\x86.dll"));
    files.Add(Root(L"AppDataFolder\\"));
    files.Add(Folder(L"AppDataFolder\\ProgramFiles64Folder\\"));
    files.Add(File(L"AppDataFolder\\ProgramFiles64Folder\\named.dll"));
    ASSERT_EQ(0, Build()) << Join(m_sink.lines);
    // ProgramFiles64Folder here is a folder under AppDataFolder, not a root, so the package stays
    // 32-bit.
    EXPECT_EQ(0, m_is64Bit) << "a folder named like a 64-bit root is not one";
    // The summary Template property holds platform;language: Intel with language 0 for a 32-bit
    // package.
    EXPECT_EQ("Intel;0", Summary(PIDSI_TEMPLATE));

    // Entries 5 to 8 add a real 64-bit root, two folders and a file two levels below it.
    files.Add(Root(L"ProgramFiles64Folder\\"));
    files.Add(Folder(L"ProgramFiles64Folder\\App\\"));
    files.Add(Folder(L"ProgramFiles64Folder\\App\\Bin\\"));
    files.Add(File(L"ProgramFiles64Folder\\App\\Bin\\below.dll"));
    ASSERT_EQ(0, Build()) << Join(m_sink.lines);
    EXPECT_EQ(1, m_is64Bit) << "a file two folders below a 64-bit root";
    EXPECT_EQ("x64;0", Summary(PIDSI_TEMPLATE));
    // files[7] is the Bin folder and files[8] the file inside it, so its component must sit in
    // Bin.
    EXPECT_EQ(Key(L"D_", files[7]),
              Query(OutputPath(), L"SELECT `Directory_` FROM `Component` WHERE `Component` = 'C_" +
                                      CString(files[8].m_id) + L"'").at(0).at(0));
}

} // namespace
