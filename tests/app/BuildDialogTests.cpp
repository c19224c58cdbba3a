// The build dialog as a real window: the kind rule that forces and locks loose files, the output
// folder trimmed and written back into its box, the refusals that keep the dialog open with the
// focus on the box at fault, and the debug option offered only for wrapped setup programs.

#include "app/build/BuildDialog.h"

#include "engine/storage/PackageFile.h"

#include "resources/app/AppResource.h"

#include "tests/support/AppDriver.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include "framework/window/WinApp.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>

using namespace testsupport;

namespace {

class BuildDialogApp : public CWinApp {
public:
    BuildDialogApp() : CWinApp(L"Tarnwick Professional") {}
};

CProjectSettings BuildDialogPackage(int mode)
{
    CProjectSettings package;
    package.m_productName = L"Office";
    package.m_outputFileName = L"Office.msi";
    CFeature project;
    project.m_name = L"One";
    project.m_conversionMode = mode;
    package.m_projects.Add(project);
    return package;
}

// Chooses a combo box's item as a selection by the user reaches its dialog.
void ChooseComboItem(HWND dialog, int id, int item)
{
    HWND combo = ::GetDlgItem(dialog, id);
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

// Types into an edit box as a paste would: the box's whole text at once.
void SetText(HWND dialog, int id, const CString& text)
{
    ::SendMessageW(::GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.GetString()));
}

int ComboSelection(HWND dialog, int id)
{
    return static_cast<int>(::SendMessageW(::GetDlgItem(dialog, id), CB_GETCURSEL, 0, 0));
}

// Presses Build Package and answers the message box it shows; the box's text, empty when none came.
std::wstring PressBuildExpectingABox(HWND dialog)
{
    std::wstring said;
    ModalDriver box({L"#32770", L"Tarnwick Professional"}, [&](HWND window) {
        said = MessageBoxText(window);
        AppDriver::PressButton(window, IDOK);
    });
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    return box.Wait() ? said : std::wstring();
}

} // namespace

TEST(BuildDialogWindow, TheKindRuleTheOutputChecksAndTheFolderWrittenBackTrimmed)
{
    BuildDialogApp app;
    ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
    ScratchFolder scratch;
    CProjectSettings package = BuildDialogPackage(CFeature::modeRepackage);
    package.m_outputFolder = scratch / L"missing";
    package.m_debugMode = 1;

    struct Seen {
        std::wstring title;
        bool debugShown = true;
        int mediaForced = -1;
        bool mediaLocked = false;
        bool mediaUnlocked = false;
        int mediaKept = -1;
        std::wstring folderRefused, folderFocus;
        std::wstring nameRefused, nameFocus, folderWrittenBack;
    } seen;
    CBuildDialog dialog;
    dialog.m_package = &package;
    ModalDriver driver({nullptr, L"Build Office"}, [&](HWND window) {
        seen.title = WindowText(window);
        seen.debugShown = ::IsWindowVisible(::GetDlgItem(window, IDC_DEBUG_MODE)) != FALSE;
        HWND media = ::GetDlgItem(window, IDC_MEDIA);

        // an administrative installation point forces and locks loose files; back to a setup
        // package, the box is free again and keeps what it shows
        ChooseComboItem(window, IDC_DEPLOYMENT_METHOD, CProjectSettings::deployAdministrativeImage);
        seen.mediaForced = ComboSelection(window, IDC_MEDIA);
        seen.mediaLocked = !::IsWindowEnabled(media);
        ChooseComboItem(window, IDC_DEPLOYMENT_METHOD, CProjectSettings::deploySetupPackage);
        seen.mediaUnlocked = ::IsWindowEnabled(media) != FALSE;
        seen.mediaKept = ComboSelection(window, IDC_MEDIA);

        // a folder that does not exist is refused with the focus on its box
        seen.folderRefused = PressBuildExpectingABox(window);
        WaitFor([&] { return ::GetDlgCtrlID(FocusOfThread(window)) == IDC_OUTPUT_FOLDER; }, 10000);
        seen.folderFocus = std::to_wstring(::GetDlgCtrlID(FocusOfThread(window)));

        // typed with trailing backslashes it passes, and the box shows it trimmed even when the
        // file name is then refused
        SetText(window, IDC_OUTPUT_FOLDER, scratch.Path() + L"\\\\");
        SetText(window, IDC_OUTPUT_FILE_NAME, L"a:b.msi");
        seen.nameRefused = PressBuildExpectingABox(window);
        WaitFor([&] { return ::GetDlgCtrlID(FocusOfThread(window)) == IDC_OUTPUT_FILE_NAME; }, 10000);
        seen.nameFocus = std::to_wstring(::GetDlgCtrlID(FocusOfThread(window)));
        seen.folderWrittenBack = WindowText(::GetDlgItem(window, IDC_OUTPUT_FOLDER));

        // an empty file name passes the character test
        SetText(window, IDC_OUTPUT_FILE_NAME, L"");
        ::PostMessageW(window, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_TRUE(driver.Wait());

    EXPECT_EQ(seen.title, L"Build Office");
    EXPECT_FALSE(seen.debugShown) << "only repackaged projects: no debug option";
    EXPECT_EQ(seen.mediaForced, CProjectSettings::filesLoose);
    EXPECT_TRUE(seen.mediaLocked);
    EXPECT_TRUE(seen.mediaUnlocked);
    EXPECT_EQ(seen.mediaKept, CProjectSettings::filesLoose);
    EXPECT_EQ(seen.folderRefused, L"Invalid Output Didectory path");
    EXPECT_EQ(seen.folderFocus, std::to_wstring(IDC_OUTPUT_FOLDER));
    EXPECT_EQ(seen.nameRefused, L"Invalid Output File name");
    EXPECT_EQ(seen.nameFocus, std::to_wstring(IDC_OUTPUT_FILE_NAME));
    EXPECT_EQ(seen.folderWrittenBack, std::wstring(scratch.Path().GetString()));

    // what OK saved: the trimmed folder, the empty name, the kind and media as left, the debug
    // flag untouched since its box was never offered
    EXPECT_EQ(package.m_outputFolder, scratch.Path());
    EXPECT_EQ(package.m_outputFileName, L"");
    EXPECT_EQ(package.m_deploymentMethod, CProjectSettings::deploySetupPackage);
    EXPECT_EQ(package.m_packageFiles, CProjectSettings::filesLoose);
    EXPECT_EQ(package.m_debugMode, 1);
    AfxDeleteTempMaps();
}

TEST(BuildDialogWindow, CancelChangesNothingAndTheDebugOptionShowsForAScript)
{
    BuildDialogApp app;
    ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
    ScratchFolder scratch;
    CProjectSettings package = BuildDialogPackage(CFeature::modeGuiScript);
    package.m_outputFolder = scratch.Path();
    const CProjectSettings before = package;

    bool debugShown = false;
    CBuildDialog dialog;
    dialog.m_package = &package;
    ModalDriver driver({nullptr, L"Build Office"}, [&](HWND window) {
        debugShown = ::IsWindowVisible(::GetDlgItem(window, IDC_DEBUG_MODE)) != FALSE;
        ChooseComboItem(window, IDC_DEPLOYMENT_METHOD, CProjectSettings::deployAdministrativeImage);
        ::SendMessageW(::GetDlgItem(window, IDC_DEBUG_MODE), BM_SETCHECK, BST_CHECKED, 0);
        ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_TRUE(driver.Wait());
    EXPECT_TRUE(debugShown);
    EXPECT_EQ(package.m_deploymentMethod, before.m_deploymentMethod);
    EXPECT_EQ(package.m_packageFiles, before.m_packageFiles);
    EXPECT_EQ(package.m_debugMode, before.m_debugMode);
    EXPECT_EQ(package.m_outputFolder, before.m_outputFolder);
    AfxDeleteTempMaps();
}

// A package file damaged in its two choices: loaded, it shows the new package's choices instead
// of blank boxes. Build Package checks only the folder and the file name: a choice left blank all
// the same (no click can blank these lists) is taken as it is, with no box.
TEST(BuildDialogWindow, Bug_ADamagedPackageFileShowsNoBlankChoiceAndOnlyTheOutputIsChecked)
{
    BuildDialogApp app;
    ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
    ScratchFolder scratch;
    CProjectSettings damaged = BuildDialogPackage(CFeature::modeRepackage);
    damaged.m_outputFolder = scratch.Path();
    damaged.m_packageFiles = 7;
    damaged.m_deploymentMethod = -1;
    const CString file = scratch / L"Office.tkpj";
    ASSERT_EQ(1, SavePackageFile(file, damaged));
    CProjectSettings package;
    ASSERT_EQ(1, LoadPackageFile(file, package));

    struct Seen {
        int kind = -2, media = -2;
        std::wstring box;
    } seen;
    CBuildDialog dialog;
    dialog.m_package = &package;
    ModalDriver driver({nullptr, L"Build Office"}, [&](HWND window) {
        seen.kind = ComboSelection(window, IDC_DEPLOYMENT_METHOD);
        seen.media = ComboSelection(window, IDC_MEDIA);
        ::SendMessageW(::GetDlgItem(window, IDC_MEDIA), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        ::PostMessageW(window, WM_COMMAND, IDOK, 0);
        HWND box = nullptr;
        WaitFor([&] {
            box = ::FindWindowW(L"#32770", L"Tarnwick Professional");
            return box || !::IsWindow(window);
        }, 10000);
        if (box) {
            // (a refusal keeps the dialog: it is ended here so that the case can report)
            seen.box = MessageBoxText(box);
            AppDriver::PressButton(box, IDOK);
            WaitFor([&] { return !::IsWindow(box); }, 10000);
            ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        }
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_TRUE(driver.Wait());
    EXPECT_EQ(seen.kind, CProjectSettings::deploySetupPackage) << "the stored -1 showed as a blank choice";
    EXPECT_EQ(seen.media, CProjectSettings::filesInCabinet) << "the stored 7 showed as a blank choice";
    EXPECT_EQ(seen.box, L"") << "a box came up at Build Package";
    EXPECT_EQ(package.m_deploymentMethod, CProjectSettings::deploySetupPackage);
    AfxDeleteTempMaps();
}
