// Installer-type detection over small programs whose manifests name (or do not name) a maker,
// with the installer table linked into this test program as it is into the real one.

#include "engine/detection/ParseManifest.h"
#include "engine/files/Globals.h"
#include "tests/support/TestSupport.h"
#include "toolkit/foundation/XTPPropExchangeXMLNode.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <string>
#include <vector>

namespace {

// Each test initialises COM apartment-threaded; TearDown uninitialises only when that call
// succeeded, which includes S_FALSE (already initialised), since that result also needs a matching
// CoUninitialize.
class Detection : public testing::Test {
protected:
    void SetUp() override { m_com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void TearDown() override
    {
        if (SUCCEEDED(m_com))
            CoUninitialize();
    }

    // Static, so case tables inside test bodies can build fixture paths before any detection runs.
    static CString Fixture(const wchar_t* name) { return testsupport::FixturePath(name); }

private:
    // Starts at E_FAIL, so TearDown does nothing unless SetUp stored a successful result.
    HRESULT m_com = E_FAIL;
};

// One expected detection result: empty command strings mean the detected command must be empty,
// and each entry in linkedSwitches must appear in the help as a hyperlink tagged with itself.
struct MakerCase {
    const wchar_t* fixture;
    const wchar_t* name;
    const wchar_t* installCmd;
    const wchar_t* uninstallCmd;
    const wchar_t* helpStart;                // empty: the maker has no help
    std::vector<const wchar_t*> linkedSwitches;
};

// Each fixture's manifest names one maker; detection must return 1 and fill the name, commands,
// web link and help text for that maker.
TEST_F(Detection, EachMakerIsRecognisedByItsKeywords)
{
    // The last three rows check rule order, falling through to a later rule, and a 32-bit image;
    // they list no switches, so only the name, commands, link and help start are checked for them.
    const MakerCase cases[] = {
        {L"detect_innosetup.exe", L"Inno Setup Installer", L"/VERYSILENT /SUPPRESSMSGBOXES /NORESTART",
         L"/VERYSILENT /SUPPRESSMSGBOXES /NORESTART", L"Command Line Arguments:",
         {L"/SILENT", L"/VERYSILENT", L"/SUPPRESSMSGBOXES", L"/SP-", L"/LOG", L"/LOG=\"filename\"", L"/NOCANCEL",
          L"/NORESTART", L"/DIR=\"x:\\dirname\"", L"/GROUP=\"folder name\"", L"/NOICONS"}},
        {L"detect_installshield.exe", L"Install Shield", L"/s", L"/s", L"Command Line Arguments:",
         {L"/s", L"/r", L"/f", L"/f2"}},
        {L"detect_nsis.exe", L"NSIS (Nullsoft Scriptable Install System)", L"/S", L"/S", L"Command Line Arguments:",
         {L"/S", L"/D", L"/NCRC"}},
        {L"detect_setupfactory.exe", L"Setup Factory", L"/S", L"", L"Command Line Arguments:",
         {L"/S", L"/T", L"/NOINIT", L"/W", L"/U"}},
        {L"detect_smartinstallmaker.exe", L"Smart Install Maker", L"", L"", L"", {}},
        {L"detect_tarmasetup.exe", L"Tarma Setup", L"/q", L"/q", L"Command Line Options:", {}},
        {L"detect_winzipsfx.exe", L"WinZip Self-Extractor", L"", L"", L"", {}},
        {L"detect_sevenzipsfx.exe", L"7z Self-Extractor", L"", L"", L"", {}},
        {L"detect_winrarsfx.exe", L"WinRar Self-Extractor", L"", L"", L"", {}},
        {L"detect_gdgsoftpb.exe", L"Paquet Builder", L"", L"", L"", {}},
        {L"detect_autoit.exe", L"AutoIt", L"", L"", L"", {}},
        // rule order: InstallShield wins over Inno in one description
        {L"detect_order.exe", L"Install Shield", L"/s", L"/s", L"Command Line Arguments:", {}},
        // "smart" without "install" goes on to the later rules ("factory")
        {L"detect_smartnoinstall.exe", L"Setup Factory", L"/S", L"", L"Command Line Arguments:", {}},
        // a 32-bit program read by this 64-bit one
        {L"detect_innosetup_i686.exe", L"Inno Setup Installer", L"/VERYSILENT /SUPPRESSMSGBOXES /NORESTART",
         L"/VERYSILENT /SUPPRESSMSGBOXES /NORESTART", L"Command Line Arguments:", {}},
    };
    for (const MakerCase& c : cases) {
        SCOPED_TRACE(testsupport::Utf8(c.fixture));
        // A fresh object for each case, so no field can carry over from an earlier detection.
        CParseManifest manifest;
        // ASSERT inside the loop ends the whole test at the first fixture that is not detected,
        // with the help and name printed to show what was found instead.
        ASSERT_EQ(1, manifest.Detect(Fixture(c.fixture)))
            << "help: " << testsupport::Utf8(manifest.m_strHelp.View())
            << " name: " << testsupport::Utf8(manifest.m_strInstallerName.View());
        EXPECT_STREQ(c.name, manifest.m_strInstallerName);
        EXPECT_STREQ(c.installCmd, manifest.m_strInstallCmd);
        EXPECT_STREQ(c.uninstallCmd, manifest.m_strUninstallCmd);
        EXPECT_FALSE(manifest.m_strWebLink.IsEmpty());
        // a host name, or one behind "https://" where the maker's site has no www. name
        CString host = manifest.m_strWebLink;
        if (host.Find(L"https://") == 0)
            host = host.Mid(8);
        EXPECT_EQ(-1, host.FindOneOf(L" \t\r\n/"))
            << "a host name: " << testsupport::Utf8(manifest.m_strWebLink.View());
        // The help must begin with the expected text; for an empty helpStart the check below is
        // what enforces an empty help.
        EXPECT_EQ(0, manifest.m_strHelp.Find(c.helpStart)) << testsupport::Utf8(manifest.m_strHelp.View());
        if (!*c.helpStart) {
            EXPECT_TRUE(manifest.m_strHelp.IsEmpty()) << testsupport::Utf8(manifest.m_strHelp.View());
        }
        // '@' is the escaped form of markup in help text (see ConvertHelpToMarkup below), so one
        // left over means part of the text was not converted.
        EXPECT_EQ(-1, manifest.m_strHelp.Find(L'@'))
            << "an escape was left: " << testsupport::Utf8(manifest.m_strHelp.View());
        for (const wchar_t* linked : c.linkedSwitches) {
            CString link;
            // The exact form ConvertHelpToMarkup produces for an escaped hyperlink, including the
            // blank before '>'.
            link.Format(L"<Hyperlink Tag='%s' >%s</Hyperlink>", linked, linked);
            EXPECT_GE(manifest.m_strHelp.Find(link), 0) << "no link for " << testsupport::Utf8(linked);
        }
    }
}

TEST_F(Detection, ADefaultNamespaceManifestIsReadThroughTheDom)
{
    CParseManifest manifest;
    // ReadManifest returns 0 on success and fills the manifest name and description without
    // running the maker rules.
    ASSERT_EQ(0u, manifest.ReadManifest(Fixture(L"detect_nsis.exe")));
    EXPECT_STREQ(L"Nullsoft.NSIS.exehead", manifest.m_strManifestName)
        << "the assembly's own identity, not its dependency's";
    EXPECT_STREQ(L"Nullsoft Install System v3.08", manifest.m_strManifestDescription);
}

// Outcomes that are not errors: Detect returns 0 with a fallback name, and help and install
// command stay empty.
TEST_F(Detection, ProgramsWithoutAKnownMakerGetAFallbackName)
{
    testsupport::ScratchFolder folder;
    const CString textFile = folder / L"readme.exe";
    // An .exe name over bytes that are not an image, so it fails as an image rather than as a
    // missing file.
    ASSERT_TRUE(testsupport::WriteAllBytes(textFile, {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}));

    struct FallbackCase {
        CString path;
        const wchar_t* name;
    };
    // A manifest naming a maker outside the table is reported after a fixed prefix; every other
    // case gets the generic unknown text.
    const FallbackCase cases[] = {
        {Fixture(L"detect_unknown.exe"), L"Installer info tag: acme.setup"},
        {Fixture(L"detect_plain.exe"), L"Installer type is unknown"},     // no resources at all
        {Fixture(L"detect_nomanifest.exe"), L"Installer type is unknown"}, // resources, no manifest
        {textFile, L"Installer type is unknown"},                         // not an image
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(testsupport::Utf8(c.path.View()));
        CParseManifest manifest;
        EXPECT_EQ(0, manifest.Detect(c.path));
        EXPECT_STREQ(c.name, manifest.m_strInstallerName);
        EXPECT_STREQ(L"", manifest.m_strHelp) << testsupport::Utf8(manifest.m_strHelp.View());
        EXPECT_STREQ(L"", manifest.m_strInstallCmd);
    }
}

// Failures are told apart from unknown makers: the name stays empty and the help holds
// FormatSystemErrorText for the failing code.
TEST_F(Detection, ErrorsReachTheHelpAsTheirSystemText)
{
    testsupport::ScratchFolder folder;
    struct ErrorCase {
        CString path;
        DWORD error;
    };
    const ErrorCase cases[] = {
        {folder / L"missing.exe", ERROR_FILE_NOT_FOUND},
        {Fixture(L"detect_otherid.exe"), ERROR_RESOURCE_NAME_NOT_FOUND}, // a manifest, but not id 1
        {Fixture(L"detect_broken.exe"), ERROR_INVALID_DATA},             // a manifest that does not parse
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(testsupport::Utf8(c.path.View()));
        CParseManifest manifest;
        EXPECT_EQ(0, manifest.Detect(c.path));
        EXPECT_STREQ(FormatSystemErrorText(c.error), manifest.m_strHelp)
            << "got " << testsupport::Utf8(manifest.m_strHelp.View());
        EXPECT_STREQ(L"", manifest.m_strInstallerName);
    }
}

TEST_F(Detection, BlankPathsDetectNothingAndPathsAreTrimmed)
{
    // An all-blank path returns 0 and leaves name and help empty, unlike a missing file, which
    // yields its error text in the help.
    CParseManifest blank;
    EXPECT_EQ(0, blank.Detect(L"   "));
    EXPECT_TRUE(blank.m_strInstallerName.IsEmpty());
    EXPECT_TRUE(blank.m_strHelp.IsEmpty());

    CParseManifest padded;
    // Blanks and tabs on both ends of the path are trimmed before the file is opened.
    EXPECT_EQ(1, padded.Detect(L"  " + Fixture(L"detect_innosetup.exe") + L" \t"));
    EXPECT_STREQ(L"Inno Setup Installer", padded.m_strInstallerName);
}

// In help text "@" opens a tag, "@@" ends an opening tag and "@|" begins a closing one; each
// newline becomes <LineBreak/> and each line is trimmed at both ends, while blanks inside a line
// are kept.
TEST(DetectionHelp, EscapedMarkupAndLineBreaksBecomeMarkup)
{
    struct HelpCase {
        const wchar_t* text;
        const wchar_t* markup;
    };
    const HelpCase cases[] = {
        {L"@Hyperlink Tag='/S' @@/S@|Hyperlink@@", L"<Hyperlink Tag='/S' >/S</Hyperlink>"},
        {L"line one\nline two", L"line one<LineBreak/>line two"},
        {L"     indented\n     lines", L"indented<LineBreak/>lines"},
        {L"  padded  ", L"padded"},
        {L"\n@Bold@@x@|Bold@@\n", L"<LineBreak/><Bold>x</Bold><LineBreak/>"},
        {L"a    b", L"a    b"}, // four spaces are kept
        {L"", L""},
    };
    for (const HelpCase& c : cases)
        EXPECT_STREQ(c.markup, ConvertHelpToMarkup(c.text)) << testsupport::Utf8(c.text);
}

// An attribute, an element or a node that is missing all give an empty string rather than an
// error.
TEST_F(Detection, XPathAttributesAreEmptyWhenAnythingIsMissing)
{
    CXTPPropExchangeXMLNode px(TRUE, nullptr, L"assembly");
    ASSERT_TRUE(px.LoadFromString("<assembly><assemblyIdentity name=\"Acme\"/></assembly>"));
    EXPECT_STREQ(L"Acme", GetXPathAttribute(&px, L"//assembly/assemblyIdentity", L"name"));
    EXPECT_STREQ(L"", GetXPathAttribute(&px, L"//assembly/assemblyIdentity", L"version"));
    EXPECT_STREQ(L"", GetXPathAttribute(&px, L"//assembly/description", L"name"));
    EXPECT_STREQ(L"", GetXPathAttribute(nullptr, L"//assembly", L"name"));
}

} // namespace
