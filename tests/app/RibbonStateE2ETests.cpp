// The one road by which a ribbon could reach the program: a saved "CommandBars" state whose
// controls stream ("CommandBars-Controls", value "Controls") names a CXTPRibbonBar. The stream is
// written here by the toolkit's own classes, as a frame that offers customizing saves it. The main
// window offers no customizing (it has no handler for the customize command), so its command bars
// neither read nor write that stream: the program starts on such a state with its own bars and no
// ribbon, answers, closes with 0, saves its state again and leaves the stream as it found it.

#include "framework/File.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/foundation/XTPPropExchangeArchive.h"
#include "toolkit/foundation/XTPZipMemFile.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/ribbon/XTPRibbonTab.h"

#include "tests/support/AppDriver.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace testsupport;

namespace {

constexpr int kRibbonBarId = 0xE900;
constexpr int kRibbonCommand = 32784;    // "Build MSI Package", a command the program has
constexpr UINT kRibbonStateAboutCommand = 57664;

// The compressed controls stream of a bar list that holds one customizable ribbon with a tab, a
// group and a button: the bytes a frame writes into "CommandBars-Controls".
std::vector<BYTE> RibbonControlsStream()
{
    std::vector<BYTE> stream;
    auto* commandBars = new CXTPCommandBars;
    auto* ribbon = new CXTPRibbonBar;
    ribbon->SetCommandBars(commandBars);
    ribbon->SetBarID(kRibbonBarId);
    ribbon->SetTitle(L"Ribbon");
    ribbon->SetCustomizable(TRUE);
    CXTPRibbonTab* tab = ribbon->AddTab(L"&Home", 1);
    CXTPRibbonGroup* group = tab->GetGroups()->Add(L"Package", 100);
    group->Add(xtpControlButton, kRibbonCommand, L"Build");
    {
        CXTPCommandBarList list(commandBars);
        list.Add(ribbon);    // the list takes the reference
        CXTPZipMemFile file;
        XTP_COMMANDBARS_PROPEXCHANGE_PARAM params;
        params.bSaveOnlyCustomized = FALSE;
        params.pCommandBars = commandBars;
        try {
            CArchive archive(&file, CArchive::store);
            {
                CXTPPropExchangeSection px(new CXTPPropExchangeArchive(archive));
                px->m_pContext = &params;
                commandBars->SaveBarList(px.Get(), &list);
            }
            archive.Close();
            BYTE* bytes = nullptr;
            DWORD size = 0;
            file.DetachCompressed(bytes, size);
            if (bytes)
                stream.assign(bytes, bytes + size);
            std::free(bytes);
        } catch (const CException&) {
            stream.clear();
        }
    }
    commandBars->InternalRelease();
    return stream;
}

// What the stream holds, read back as a frame that offers customizing reads it: the ribbon's tab
// count, or -1 when the first bar is no ribbon or the stream does not load.
int RibbonTabsIn(const std::vector<BYTE>& stream)
{
    int tabs = -1;
    auto* commandBars = new CXTPCommandBars;
    {
        auto* bytes = static_cast<BYTE*>(std::malloc(stream.size()));
        std::copy(stream.begin(), stream.end(), bytes);
        CXTPZipMemFile file;
        file.AttachCompressed(bytes, static_cast<UINT>(stream.size()), TRUE);
        CXTPCommandBarList list(commandBars);
        XTP_COMMANDBARS_PROPEXCHANGE_PARAM params;
        params.pCommandBars = commandBars;
        try {
            CArchive archive(&file, CArchive::load);
            CXTPPropExchangeSection px(new CXTPPropExchangeArchive(archive));
            px->m_pContext = &params;
            if (commandBars->LoadBarList(px.Get(), &list) && list.GetCount() == 1)
                if (auto* ribbon = dynamic_cast<CXTPRibbonBar*>(list.GetAt(0)))
                    tabs = ribbon->GetTabCount();
        } catch (const CException&) {
            tabs = -1;
        }
    }
    commandBars->InternalRelease();
    return tabs;
}

CString ControlsSection()
{
    return AppDriver::ProgramKey() + L"\\CommandBars-Controls";
}

bool WriteControlsStream(const std::vector<BYTE>& stream)
{
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, ControlsSection(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                          nullptr) != ERROR_SUCCESS)
        return false;
    const DWORD fromFile = 0;
    const bool written =
        ::RegSetValueExW(key, L"Controls", 0, REG_BINARY, stream.data(), static_cast<DWORD>(stream.size())) ==
            ERROR_SUCCESS &&
        ::RegSetValueExW(key, L"LoadFromFile", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&fromFile),
                         sizeof(fromFile)) == ERROR_SUCCESS;
    ::RegCloseKey(key);
    return written;
}

std::vector<BYTE> ReadControlsStream()
{
    std::vector<BYTE> stream(64 * 1024);
    DWORD size = static_cast<DWORD>(stream.size());
    if (::RegGetValueW(HKEY_CURRENT_USER, ControlsSection(), L"Controls", RRF_RT_REG_BINARY, nullptr, stream.data(),
                       &size) != ERROR_SUCCESS)
        return {};
    stream.resize(size);
    return stream;
}

// Whether the program saved its bars' placements ("CommandBars-Bar0") since the key was made.
bool BarPlacementsSaved()
{
    DWORD barId = 0;
    DWORD size = sizeof(barId);
    return ::RegGetValueW(HKEY_CURRENT_USER, AppDriver::ProgramKey() + L"\\CommandBars-Bar0", L"BarID",
                          RRF_RT_REG_DWORD, nullptr, &barId, &size) == ERROR_SUCCESS;
}

} // namespace

TEST(RibbonState, ASavedRibbonStartsNothingInTheProgramAndSurvivesItsSave)
{
    ASSERT_TRUE(AppDriver::ResetDataFolder());
    const std::vector<BYTE> stream = RibbonControlsStream();
    ASSERT_FALSE(stream.empty()) << "the toolkit wrote no stream";
    ASSERT_EQ(1, RibbonTabsIn(stream)) << "the stream names the ribbon with its tab";
    ASSERT_TRUE(WriteControlsStream(stream));
    ASSERT_FALSE(BarPlacementsSaved());

    AppDriver program;
    ASSERT_TRUE(program.Start());
    HWND main = program.MainWindowPastTheWizard();
    ASSERT_NE(main, nullptr) << "a saved ribbon kept the program from starting";
    ASSERT_TRUE(WaitFor([&] {
        return FindDescendant(main, {nullptr, L"Menu Bar"}) && FindDescendant(main, {nullptr, L"Standard"});
    }, 20000)) << "the program's own bars";
    EXPECT_EQ(nullptr, FindDescendant(main, {nullptr, L"Ribbon"})) << "the main window takes no saved controls";

    // It answers, and its commands still run (the About box comes and goes).
    DWORD_PTR answer = 0;
    EXPECT_NE(0, ::SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 20000, &answer));
    ASSERT_TRUE(program.PostCommand(kRibbonStateAboutCommand));
    HWND about = program.WaitForTopLevel({L"#32770", L"Tarnwick Professional", -1});
    ASSERT_NE(about, nullptr) << "the About box";
    EXPECT_TRUE(AppDriver::PressButton(about, IDOK));
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(about); }, 20000));

    ASSERT_TRUE(program.Close());
    DWORD exitCode = 1;
    ASSERT_TRUE(program.WaitForExit(1000, &exitCode));
    EXPECT_EQ(0u, exitCode);
    EXPECT_TRUE(BarPlacementsSaved()) << "closing saved the command-bar state again";
    EXPECT_EQ(stream, ReadControlsStream()) << "the saved controls are left as they were";
}
