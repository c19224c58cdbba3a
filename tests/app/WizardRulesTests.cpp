// The wizard's, the arguments dialog's, the build dialog's and the actions menu's rules without
// windows: the proposed name, the installer's entries, markup made from untrusted text, what a
// hyperlink's Tag does, and adding a finished project to the list.

#include "app/ActionsMenu.h"
#include "app/NodeData.h"
#include "app/build/BuildDialog.h"
#include "app/wizard/WizardRules.h"

#include "engine/detection/ParseManifest.h"
#include "engine/model/GuidText.h"
#include "engine/storage/PackageFile.h"

#include "resources/app/AppResource.h"

#include "tests/app/MarkupTreeSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <objbase.h>

using namespace markuptree;
using namespace testsupport;

namespace {

// Builds a CFeature with only its name and conversion mode set. Any id the project has comes from
// CFeature's own construction, so a project made while a NoGuidsScope lives has an empty m_id, as
// the refusal test checks.
CFeature WizardProject(const wchar_t* name, int mode = CFeature::modeGuiScript)
{
    CFeature project;
    project.m_name = name;
    project.m_conversionMode = mode;
    return project;
}

// Has the GUID source's signature but never writes the GUID. It always reports
// RPC_S_UUID_NO_ADDRESS as an HRESULT failure, so every GUID request made through the seam fails.
HRESULT WINAPI NoGuid(GUID*)
{
    return HRESULT_FROM_WIN32(RPC_S_UUID_NO_ADDRESS);
}

// While it lives, the program can make no GUID.
class NoGuidsScope {
public:
    // SetGuidSource returns the source it replaces; that source is kept so the destructor puts it
    // back. Copying is deleted so no second object can restore the old source early or twice.
    NoGuidsScope() : m_before(guidtext_detail::SetGuidSource(&NoGuid)) {}
    ~NoGuidsScope() { guidtext_detail::SetGuidSource(m_before); }
    NoGuidsScope(const NoGuidsScope&) = delete;
    NoGuidsScope& operator=(const NoGuidsScope&) = delete;

private:
    // The GUID source in force before this scope; restored on destruction.
    guidtext_detail::GuidSource m_before;
};

} // namespace

// The proposed name is the file name cut before its last dot. A dot in a folder name does not
// count, so a file name without a dot gives an empty proposal.
TEST(WizardRules, ProposesTheInstallersNameCutBeforeItsLastDotAndMakesItUniqueForTheChoice)
{
    struct Row {
        const wchar_t* path;
        const wchar_t* name;
    } const rows[] = {
        {L"C:\\Setups\\setup.exe", L"setup"},
        {L"C:\\Setups\\my.tool.1.2.exe", L"my.tool.1.2"},
        {L"C:\\Setups.d\\noextension", L""},
        {L"setup.exe", L"setup"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ProposedProjectName(row.path), CString(row.name)) << Utf8(row.path);

    // Package index 0 is named "setup" and has no projects; index 1 holds "setup" and "setup(1)".
    // The choice counts from 1: choice 2 looks at projects[1], finds setup and setup(1) taken, and
    // gives "setup(2)". For kNewPackageChoice the expected result is "setup(1)".
    ScratchFolder scratch;
    CProjects projects;
    ASSERT_TRUE(CreatePackage(L"setup", scratch.Path(), projects));
    ASSERT_TRUE(CreatePackage(L"Tools", scratch.Path(), projects));
    projects[1].m_projects.Add(WizardProject(L"setup"));
    projects[1].m_projects.Add(WizardProject(L"setup(1)"));
    EXPECT_EQ(MakeUniqueProjectName(L"setup", kNewPackageChoice, projects), CString(L"setup(1)"));
    EXPECT_EQ(MakeUniqueProjectName(L"setup", 1, projects), CString(L"setup")) << "package setup has no projects";
    EXPECT_EQ(MakeUniqueProjectName(L"setup", 2, projects), CString(L"setup(2)"));
    EXPECT_EQ(MakeUniqueProjectName(L"other", 2, projects), CString(L"other"));
}

// The installer is 1234 bytes and marked read-only, so its entry must carry that size and
// attrReadOnly beside attrVital. The root entry added before must survive every call.
TEST(WizardRules, TheInstallerReplacesEverythingUnderTempEachTimeTheStartPageIsLeft)
{
    ScratchFolder scratch;
    const CString installer = scratch / L"setup.exe";
    ASSERT_TRUE(WriteAllBytes(installer, std::vector<uint8_t>(1234, 0x4D)));
    ASSERT_TRUE(::SetFileAttributesW(installer, FILE_ATTRIBUTE_READONLY));
    CFeature project = WizardProject(L"setup");
    CFileEntry kept;
    kept.m_kind = CFileEntry::kindRoot;
    kept.m_path = L"ProgramFilesFolder\\";
    project.m_files.Add(kept);

    // A second call must replace the Temp root and the installer's entry, not add to them, so the
    // count stays at 3 on both passes. AddInstallerToProject returns 0 on both.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(AddInstallerToProject(project, installer), 0u);
        ASSERT_EQ(project.m_files.GetSize(), 3) << "pass " << pass;
        EXPECT_EQ(project.m_files[0].m_path, CString(L"ProgramFilesFolder\\"));
        EXPECT_EQ(project.m_files[1].m_path, CString(L"Temp\\"));
        EXPECT_EQ(project.m_files[1].m_kind, CFileEntry::kindRoot);
        const CFileEntry& file = project.m_files[2];
        EXPECT_EQ(file.m_path, CString(L"Temp\\setup.exe"));
        EXPECT_EQ(file.m_kind, CFileEntry::kindFile);
        EXPECT_EQ(file.m_sourcePath, installer);
        EXPECT_EQ(file.m_fileSize, 1234);
        EXPECT_EQ(file.m_attributes, CFileEntry::attrVital | CFileEntry::attrReadOnly);
        EXPECT_EQ(project.m_installerPath, CString(L"Temp\\setup.exe"));
    }
    ::SetFileAttributesW(installer, FILE_ATTRIBUTE_NORMAL);
}

TEST(WizardRules, Bug_MakerTextIsEscapedSoASetupProgramCannotAddAHyperlink)
{
    // a manifest's description as the fallback maker name, crafted to open a link of its own
    const std::wstring hostile = L"Installer info tag: x</Hyperlink><Hyperlink Tag='http://evil.example/'>Click"
                                 L"</Hyperlink> & 'quoted' <b>bold</b>";
    // The hostile text is a maker name full of markup. It must reach the screen as literal text,
    // followed by the space written before the header's own link. Its own link must stay the only
    // one, with an empty Tag because no web address was given. No bold span may appear, and the
    // single image source stays as built.
    const ParsedMarkup header(MakeWizardHeaderMarkup(hostile.c_str(), L""));
    ASSERT_NE(header.Root(), nullptr) << "the header does not parse";
    const MarkupContent shown = header.Content();
    EXPECT_EQ(shown.text, hostile + L" ");
    ASSERT_EQ(shown.links.size(), 1u) << "the name added a link";
    EXPECT_EQ(shown.links[0].tag, L"") << "an empty web address";
    EXPECT_EQ(shown.links[0].text, L"");
    EXPECT_EQ(shown.boldSpans, 0);
    EXPECT_EQ(shown.imageSources, std::vector<std::wstring>{L"12"});

    // A web address holding '&' and quotes must come back unchanged in both Tag and text. That
    // shows it was escaped on the way into the markup and restored by the parser.
    const ParsedMarkup withLink(MakeWizardHeaderMarkup(L"Inno Setup Installer", L"www.jrsoftware.org?a=1&b='2'"));
    ASSERT_NE(withLink.Root(), nullptr);
    const MarkupContent linked = withLink.Content();
    ASSERT_EQ(linked.links.size(), 1u);
    EXPECT_EQ(linked.links[0].tag, L"www.jrsoftware.org?a=1&b='2'");
    EXPECT_EQ(linked.links[0].text, L"www.jrsoftware.org?a=1&b='2'");
    EXPECT_EQ(linked.text, L"Inno Setup Installer www.jrsoftware.org?a=1&b='2'");
}

// The arguments dialog's help holds the installer table's own texts as they are: the help is
// markup whose switches are links, and name and web address go in unchanged beside it.
TEST(WizardRules, ArgsHelpTakesTheTableTextsAsTheyAre)
{
    // Help text is already markup: a LineBreak and a switch link.
    const wchar_t* help = L"Switches:<LineBreak/><Hyperlink Tag='/S' >/S</Hyperlink> silent";
    // Name and web address go in without escaping. The name's "&amp;" shows as "&" once parsed,
    // and the help's LineBreak becomes "\n" in the visible text.
    const CString markup = MakeArgsHelpMarkup(L"Tarma &amp; Partner", L"www.tarma.com", help);
    EXPECT_EQ(markup, CString(L"<Border Background='White' >\t<ScrollViewer><StackPanel>\t<TextBlock  Padding='2, 2, 2, 2' "
                              L"FontWeight='Bold'>Tarma &amp; Partner <Hyperlink Tag='www.tarma.com'>www.tarma.com</Hyperlink>"
                              L"</TextBlock>\t<TextBlock  Padding='2, 2, 2, 2' >Switches:<LineBreak/><Hyperlink Tag='/S' >/S"
                              L"</Hyperlink> silent</TextBlock>\t </StackPanel>\t </ScrollViewer></Border>"));
    const ParsedMarkup shown(markup);
    ASSERT_NE(shown.Root(), nullptr);
    const MarkupContent content = shown.Content();
    // Link 0 is the web address beside the bold name, and link 1 is the help's only switch.
    ASSERT_EQ(content.links.size(), 2u);
    EXPECT_EQ(content.links[1].tag, L"/S");
    EXPECT_EQ(content.text, L"Tarma & Partner www.tarma.com\nSwitches:\n/S silent");

    // an unrecognised program: an empty bold line with its empty link, and no help
    const ParsedMarkup empty(MakeArgsHelpMarkup(L"", L"", L""));
    // With empty inputs the bold line still carries its link, so one link and no text remain.
    ASSERT_NE(empty.Root(), nullptr);
    EXPECT_EQ(empty.Content().links.size(), 1u);
    EXPECT_EQ(empty.Content().text, L"");
}

// Every maker of the installer table, as the arguments dialog shows it: the toolkit parses the
// help, the web address is the first link and every switch of the help is a link of its own.
TEST(WizardRules, EveryMakersHelpParsesWithTheWebAddressAndEachSwitchAsLinks)
{
    // COM is initialised apartment-threaded on this thread before any detection runs, and released
    // after the loop.
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    // one manifest text per rule of the detection
    for (const wchar_t* keywords : {L"installshield", L"inno", L"nsis", L"smart install", L"tarma", L"winzip sfx",
                                    L"7z sfx", L"winrar sfx", L"factory", L"gdgsoft.pb", L"autoit"}) {
        SCOPED_TRACE(Utf8(keywords));
        CParseManifest maker;
        maker.m_strManifestName = keywords;
        // MatchInstallerType returns 1 for each keyword. It fills the installer name, web link and
        // help that the markup is built from.
        ASSERT_EQ(maker.MatchInstallerType(), 1);
        const ParsedMarkup help(
            MakeArgsHelpMarkup(maker.m_strInstallerName, maker.m_strWebLink, maker.m_strHelp));
        ASSERT_NE(help.Root(), nullptr) << Utf8(maker.m_strHelp.GetString());
        const MarkupContent shown = help.Content();
        int switches = 0;
        // Counts switches as the occurrences of "<Hyperlink" in the raw help. Each search resumes
        // one character past the last hit, so overlapping finds are not possible here.
        for (int at = maker.m_strHelp.Find(L"<Hyperlink"); at >= 0; at = maker.m_strHelp.Find(L"<Hyperlink", at + 1))
            ++switches;
        // Every link in the help plus the web address link; a help whose markup dropped or added a
        // link would fail here.
        ASSERT_EQ(shown.links.size(), static_cast<size_t>(switches) + 1);
        EXPECT_EQ(shown.links[0].tag, maker.m_strWebLink.GetString());
        EXPECT_EQ(shown.links[0].text, maker.m_strWebLink.GetString());
        EXPECT_TRUE(IsWebAddressTag(shown.links[0].tag.c_str())) << "the maker's link is not opened";
        // For links after the first, a Tag starting with '/' (rfind at 0 is a prefix test) must
        // not be a web address, and any other Tag must be one. EXPECT_NE on the two bools requires
        // exactly one to hold.
        for (size_t i = 1; i < shown.links.size(); ++i) {
            EXPECT_EQ(shown.links[i].text, shown.links[i].tag) << "a switch shows its own Tag";
            // a switch (they all begin with a slash) is appended, any other link of the help opened
            EXPECT_NE(IsWebAddressTag(shown.links[i].tag.c_str()), shown.links[i].tag.rfind(L'/', 0) == 0)
                << Utf8(shown.links[i].tag);
        }
        // A '<' in the visible text would mean the parser left part of the help as literal text.
        EXPECT_EQ(shown.text.find(L'<'), std::wstring::npos) << "markup left as text: " << Utf8(shown.text);
        // The visible text must start with the installer name, the bold line written before the
        // help.
        EXPECT_EQ(shown.text.rfind(maker.m_strInstallerName.GetString(), 0), 0u) << Utf8(shown.text);
    }
    ::CoUninitialize();
}

TEST(WizardRules, OnlyWebAddressesAreOpenedAndASwitchIsAppendedOnce)
{
    struct TagRow {
        const wchar_t* tag;
        bool web;
    } const tags[] = {
        {L"http://example.org", true},      {L"https://example.org", true}, {L" https://example.org ", true},
        {L"www.example.org", true},         {L"/S", false},                 {L"see www.example.org", true},
        {L"nsis.sourceforge.io", false},    {L"HTTPS://EXAMPLE.ORG", false},
        {L"file://C:/x.exe", false},        {L"C:\\Windows\\notepad.exe", false},
    };
    for (const TagRow& row : tags)
        EXPECT_EQ(IsWebAddressTag(row.tag), row.web) << Utf8(row.tag);

    // The Tag is trimmed before appending. No space is added after the blank arguments in the
    // second row, but one separates an existing switch.
    struct SwitchRow {
        const wchar_t* before;
        const wchar_t* tag;
        const wchar_t* after;
    } const switches[] = {
        {L"", L"/S", L"/S"},
        {L"   ", L" /S ", L"   /S"},
        {L"/VERYSILENT", L"/SP-", L"/VERYSILENT /SP-"},
        {L"/VERYSILENT /SP-", L"/SP-", L"/VERYSILENT /SP-"},
        {L"/SILENT", L"/S", L"/SILENT"},   // already part of a longer switch
    };
    // A switch already present is not appended again. Presence is a substring test, so "/S" counts
    // as present inside "/SILENT".
    for (const SwitchRow& row : switches) {
        CString arguments = row.before;
        AppendSwitch(arguments, row.tag);
        EXPECT_EQ(arguments, CString(row.after)) << Utf8(row.before) << " + " << Utf8(row.tag);
    }
}

// An empty name is accepted; the nine refused characters are backslash, slash, star, colon,
// question mark, double quote, the two angle brackets and the bar.
TEST(WizardRules, OutputFileNamesRefuseTheNinePathCharacters)
{
    EXPECT_TRUE(IsValidOutputFileName(L""));
    EXPECT_TRUE(IsValidOutputFileName(L"My Package 1.0.msi"));
    for (const wchar_t* bad : {L"a\\b.msi", L"a/b.msi", L"a*.msi", L"c:x.msi", L"a?.msi", L"\"a\".msi", L"<a>.msi",
                               L"a>b", L"a|b"})
        EXPECT_FALSE(IsValidOutputFileName(bad)) << Utf8(bad);
    // a device name writes the package to the device: the build "succeeded" and left no file
    for (const wchar_t* device : {L"NUL", L"nul.msi", L"Com1.msi", L"CON .msi"})
        EXPECT_FALSE(IsValidOutputFileName(device)) << Utf8(device);
    // Device names are matched case-insensitively, whatever the extension and with spaces before
    // the dot. Only a whole base name matches, so a name that merely begins with "Nul" passes.
    EXPECT_TRUE(IsValidOutputFileName(L"Nullsoft.msi"));
}

// Surrounding spaces are trimmed but a trailing backslash is kept. A relative path is resolved
// against base, with "." and ".." collapsed, so "..\Shared\.\Out" climbs out of Tarnwick into
// Documents. UNC paths stay as typed.
TEST(WizardRules, ATypedLocationBecomesAFullPathOrIsRefusedWithItsReason)
{
    const CString base = L"C:\\users\\me\\Documents\\Tarnwick";
    struct Row {
        const wchar_t* typed;
        const wchar_t* full;   // null: refused
        const wchar_t* says;   // part of the reason
    } const rows[] = {
        {L"D:\\Packages", L"D:\\Packages", nullptr},
        {L"  D:\\Packages\\  ", L"D:\\Packages\\", nullptr},
        {L"Mine", L"C:\\users\\me\\Documents\\Tarnwick\\Mine", nullptr},
        {L"..\\Shared\\.\\Out", L"C:\\users\\me\\Documents\\Shared\\Out", nullptr},
        {L"\\\\server\\share\\p", L"\\\\server\\share\\p", nullptr},
        {L"", nullptr, L"Please, enter the project location"},
        {L"   ", nullptr, L"Please, enter the project location"},
        {L"C:Packages", nullptr, L"full folder path"},
        {L"C:", nullptr, L"full folder path"},
        {L"D:\\a:b", nullptr, L"not a folder path"},
        {L"D:\\a?b", nullptr, L"not a folder path"},
        {L"D:\\a|b", nullptr, L"not a folder path"},
    };
    // full starts as "unchanged" so a made location is seen to overwrite it. On refusal only the
    // reason is checked, against a phrase it must contain.
    for (const Row& row : rows) {
        CString full = L"unchanged", reason;
        const bool made = MakeFullLocation(row.typed, base, full, reason);
        EXPECT_EQ(made, row.full != nullptr) << Utf8(row.typed) << ": " << Utf8(reason.View());
        if (row.full) {
            EXPECT_EQ(full, row.full) << Utf8(row.typed);
        } else {
            EXPECT_NE(reason.Find(row.says), -1) << Utf8(row.typed) << ": " << Utf8(reason.View());
        }
    }
    // Three characters plus 30 segments of 14 ("folder-of-ten" and a backslash) make 423
    // characters, refused with a reason saying "too long".
    CString tooLong = L"D:\\";
    for (int i = 0; i < 30; ++i)
        tooLong += L"folder-of-ten\\";
    CString full, reason;
    EXPECT_FALSE(MakeFullLocation(tooLong, base, full, reason));
    EXPECT_NE(reason.Find(L"too long"), -1);
}

// Script recording gets a two-sentence text and command line a single one. Repackaging has no
// finish text at all, so FinishTextForMode returns null.
TEST(WizardRules, FinishTextsByMode)
{
    EXPECT_EQ(CString(FinishTextForMode(CFeature::modeGuiScript)),
              CString(L"Click Finish button to create the Project.\nThen You can start the Script recording process by "
                      L"clicking on the Record Script button."));
    EXPECT_EQ(CString(FinishTextForMode(CFeature::modeCommandLine)), CString(L"Click Finish button to create the Project"));
    EXPECT_EQ(FinishTextForMode(CFeature::modeRepackage), nullptr);
}

// The name is fixed at the start page while the folder does not yet exist. The folder is then made
// and filled, as a monitoring run would, and Finish must still use "Tool" rather than moving on to
// "Tool(1)".
TEST(WizardRules, Bug_FinishCreatesTheNewPackageUnderTheNameAndFolderFixedAtTheStartPage)
{
    ScratchFolder scratch;
    CProjects projects;
    ASSERT_TRUE(CreatePackage(L"Other", scratch.Path(), projects));
    // the start page's Next made the name unique and a monitoring run filled the folder since
    const CString name = MakeUniquePackageName(L"Tool", projects, scratch.Path());
    // MakeUniquePackageName keeps "Tool" since neither the list nor the folder holds it yet.
    ASSERT_EQ(name, CString(L"Tool"));
    // The location ends in two backslashes, yet the folder comes out as scratch\Tool with a single
    // separator.
    const CString folder = NewPackageFolder(scratch.Path() + L"\\\\", name);
    EXPECT_EQ(folder, scratch / L"Tool");
    ASSERT_TRUE(::CreateDirectoryW(folder, nullptr));
    ASSERT_TRUE(WriteAllBytes(folder + L"\\captured.dll", {1, 2, 3}));

    // The new package is appended at index 1 with the project at 0. Its file is Tool.tkpj inside
    // the folder, and it builds Tool.msi into that same folder.
    const NewProjectResult added = AddWizardProject(WizardProject(L"Tool"), kNewPackageChoice, scratch.Path(), name, projects);
    ASSERT_TRUE(added.added) << Utf8(added.message.GetString());
    EXPECT_TRUE(added.createdPackage);
    ASSERT_EQ(projects.GetSize(), 2);
    EXPECT_EQ(added.packageIndex, 1);
    EXPECT_EQ(added.projectIndex, 0);
    EXPECT_EQ(projects[1].m_productName, CString(L"Tool")) << "not Tool(1)";
    EXPECT_EQ(projects.m_packagePaths[1], folder + L"\\Tool.tkpj");
    EXPECT_EQ(projects[1].m_outputFolder, folder);
    EXPECT_EQ(projects[1].m_outputFileName, CString(L"Tool.msi"));
    CProjectSettings stored;
    // LoadPackageFile returns 1 for the file Finish wrote, and the captured file left in the
    // folder is not removed.
    EXPECT_EQ(LoadPackageFile(folder + L"\\Tool.tkpj", stored), 1);
    EXPECT_TRUE(FileExists(folder + L"\\captured.dll"));

    // adding to an existing package appends
    const NewProjectResult second = AddWizardProject(WizardProject(L"Second"), 1, L"ignored", L"", projects);
    // For an existing package the choice 1 means projects[0]; the location and name arguments are
    // not used.
    ASSERT_TRUE(second.added);
    EXPECT_EQ(second.packageIndex, 0);
    EXPECT_EQ(projects[0].m_projects.GetSize(), 1);
}

// When the system can make no GUID, Finish makes nothing and says why: a project (or one of its
// records) with an empty id would make its package file unreadable, and the package would drop
// out of the list at the next start; a new package without a product code could never be built.
TEST(WizardRules, Bug_WithoutAGuidFinishRefusesTheProjectAndMakesNothing)
{
    // The earlier package file's bytes are kept so each refusal can be shown to leave that file
    // untouched.
    ScratchFolder scratch;
    CProjects projects;
    ASSERT_TRUE(CreatePackage(L"Earlier", scratch.Path(), projects));
    std::vector<uint8_t> earlierBytes;
    ASSERT_TRUE(ReadAllBytes(projects.m_packagePaths[0], earlierBytes));
    // Made before the scope so it has its ids; the project below is made inside it and gets none.
    const CFeature madeWithGuids = WizardProject(L"Made before");
    const NoGuidsScope noGuids;
    const CFeature madeWithout = WizardProject(L"No id");
    ASSERT_TRUE(madeWithout.m_id.IsEmpty()) << "the seam did not reach the project's id";
    // Rows hold references to the two projects. The third row has ids but asks for a new package,
    // whose product code cannot be made while GUIDs fail.
    const struct {
        const char* what;
        const CFeature& project;
        int packageChoice;
    } rows[] = {
        {"a project without an id, into a new package", madeWithout, kNewPackageChoice},
        {"a project without an id, into the listed package", madeWithout, 1},
        {"a project with ids, into a new package that gets no product code", madeWithGuids, kNewPackageChoice},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each refusal must return kNoIdentifierText and leave the list, the paths, the listed
        // package's projects, the scratch folder and the package file as they were.
        const NewProjectResult result = AddWizardProject(row.project, row.packageChoice, scratch.Path(), L"Tool", projects);
        EXPECT_FALSE(result.added);
        EXPECT_EQ(result.message, CString(kNoIdentifierText));
        EXPECT_EQ(projects.GetSize(), 1);
        EXPECT_EQ(projects.m_packagePaths.GetSize(), 1);
        EXPECT_EQ(projects[0].m_projects.GetSize(), 0);
        EXPECT_FALSE(FileExists(scratch / L"Tool")) << "a package folder was made";
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(ReadAllBytes(projects.m_packagePaths[0], bytes));
        EXPECT_EQ(bytes, earlierBytes) << "the listed package's file changed";
    }
}

// Each row must fail with a message and leave one package in the list. The cases are a name
// already used by a package, a location that is a file, a name with a colon, and a folder already
// holding a package file.
TEST(WizardRules, Bug_AFailedPackageAtFinishIsReportedAndAddsNothing)
{
    ScratchFolder scratch;
    CProjects projects;
    ASSERT_TRUE(CreatePackage(L"Taken", scratch.Path(), projects));
    const CString notAFolder = scratch / L"file.txt";
    ASSERT_TRUE(WriteAllBytes(notAFolder, {1}));
    struct Row {
        const char* what;
        CString location;
        CString name;
    } const rows[] = {
        {"a name another package took since", scratch.Path(), L"Taken"},
        {"a location that is a file", notAFolder, L"New"},
        {"a name that cannot be a folder", scratch.Path(), L"a:b"},
        {"a folder that holds another package file", scratch.Path(), L"Holder"},
    };
    // The holding folder and its package file are made after the rows are declared but before the
    // loop that needs them.
    ASSERT_TRUE(::CreateDirectoryW(scratch / L"Holder", nullptr));
    ASSERT_TRUE(WriteAllBytes(scratch / L"Holder\\Holder.tkpj", {1}));
    for (const Row& row : rows) {
        const NewProjectResult result = AddWizardProject(WizardProject(L"p"), kNewPackageChoice, row.location, row.name, projects);
        EXPECT_FALSE(result.added) << row.what;
        EXPECT_FALSE(result.message.IsEmpty()) << row.what;
        EXPECT_EQ(projects.GetSize(), 1) << row.what;
        EXPECT_EQ(projects.m_packagePaths.GetSize(), 1) << row.what;
    }
    // Only one package exists, so choice 5 names none and must be refused with a message.
    const NewProjectResult gone = AddWizardProject(WizardProject(L"p"), 5, L"", L"", projects);
    EXPECT_FALSE(gone.added);
    EXPECT_FALSE(gone.message.IsEmpty());
}

// A package maps to submenu 1 and a project to 2. Files, registry and install script all map to 3,
// and an empty selection gives -1.
TEST(ActionsMenu, TheSubmenuOfMenu158FollowsTheKindOfTheSelectedNode)
{
    struct Row {
        const char* what;
        TreeSelection selection;
        int submenu;
    } const rows[] = {
        {"package", {true, MakeNodeData(NodeKind::package, 2, 0)}, 1},
        {"project", {true, MakeNodeData(NodeKind::project, 0, 3)}, 2},
        {"files", {true, MakeNodeData(NodeKind::files, 0, 0)}, 3},
        {"registry", {true, MakeNodeData(NodeKind::registry, 0, 0)}, 3},
        {"install script", {true, MakeNodeData(NodeKind::installScript, 0, 0)}, 3},
        {"nothing", {}, -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ActionsSubmenuFor(row.selection), row.submenu) << row.what;

    // the submenus hold what the menu shows for those nodes
    HMENU actions = ::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_ACTIONS_MENU));
    // The menu comes from the running module's resources, so the test program must carry
    // IDR_ACTIONS_MENU.
    ASSERT_NE(actions, nullptr);
    // Collects the command ids of one popup, where 0 stands for the separator. A missing popup
    // gives an empty list.
    const auto ids = [&](int submenu) {
        std::vector<UINT> found;
        HMENU popup = ::GetSubMenu(actions, submenu);
        for (int i = 0; popup && i < ::GetMenuItemCount(popup); ++i)
            found.push_back(::GetMenuItemID(popup, i));
        return found;
    };
    EXPECT_EQ(ids(1), (std::vector<UINT>{ID_BUILD_PACKAGE, ID_OPEN_IN_EXPLORER, 0, ID_DELETE_ITEM}));
    EXPECT_EQ(ids(2), (std::vector<UINT>{ID_BUILD_PACKAGE, ID_OPEN_IN_EXPLORER, 0, ID_DELETE_ITEM}));
    EXPECT_EQ(ids(3), (std::vector<UINT>{ID_BUILD_PACKAGE}));
    ::DestroyMenu(actions);
}

// A package with no projects, or only repackaging ones, hides the option. One command-line or
// script project is enough to show it.
TEST(BuildRules, TheDebugOptionShowsOnlyForScriptOrCommandLineProjects)
{
    CProjectSettings package;
    EXPECT_FALSE(PackageShowsDebugOption(package));
    package.m_projects.Add(WizardProject(L"a", CFeature::modeRepackage));
    EXPECT_FALSE(PackageShowsDebugOption(package));
    package.m_projects.Add(WizardProject(L"b", CFeature::modeCommandLine));
    EXPECT_TRUE(PackageShowsDebugOption(package));
    package.m_projects[1].m_conversionMode = CFeature::modeGuiScript;
    EXPECT_TRUE(PackageShowsDebugOption(package));
}
