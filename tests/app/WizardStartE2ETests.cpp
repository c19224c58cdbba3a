// The new-project wizard's start page through the program itself, with a package already in the
// list: choosing that package in the "Package:" box makes the location its folder, read only,
// with the browse button off; going back to "<Create new Package>" gives the data folder back,
// editable; and the location's browse button takes the folder chosen in the system's folder
// browser (here the data folder's parent, reached with the keyboard).

#include "engine/storage/PackageFile.h"
#include "engine/storage/Projects.h"

#include "tests/support/AppDriver.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace testsupport;

// A namespace of its own: the unity build puts this file beside the main window's roads.
namespace wizardstartroad {
namespace {

constexpr UINT kNewProjectCommand = 32779;
constexpr wchar_t kWizardCaption[] = L"Tarnwick - New Project";
constexpr int kPackageCombo = 1097, kLocation = 1036, kBrowseLocation = 1025;

bool IsReadOnly(HWND edit)
{
    return (::GetWindowLongW(edit, GWL_STYLE) & ES_READONLY) != 0;
}

// Puts the focus on a control of the wizard (as Tab would) and presses a key there.
bool PressOn(HWND sheet, HWND control, WORD key)
{
    HWND page = ::GetParent(control);
    if (!BringToForeground(sheet))
        return false;
    ::SendMessageW(page, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    if (!WaitFor([&] { return FocusOfThread(control) == control; }, 20000))
        return false;
    return PressKeys({key});
}

} // namespace

TEST(WizardStart, AnExistingPackageFixesTheLocationAndTheBrowseButtonTakesTheChosenFolder)
{
    ASSERT_TRUE(AppDriver::ResetDataFolder());
    ScratchFolder scratch;
    CProjects made;
    ASSERT_TRUE(CreatePackage(L"Existing", scratch.Path(), made));
    CFeature project;
    project.m_name = L"First";
    made[0].m_projects.Add(project);
    ASSERT_TRUE(SaveDataFile(AppDriver::DataFolder() + L"\\tarnwick.dat", made));

    AppDriver program;
    ASSERT_TRUE(program.Start());
    HWND main = program.MainWindowPastTheWizard();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(program.PostCommand(kNewProjectCommand));
    HWND sheet = program.WaitForTopLevel({L"#32770", kWizardCaption, -1});
    ASSERT_NE(sheet, nullptr) << "no wizard";
    HWND combo = WaitForControl(sheet, kPackageCombo);
    HWND location = WaitForControl(sheet, kLocation);
    HWND browse = WaitForControl(sheet, kBrowseLocation);
    ASSERT_TRUE(combo && location && browse);
    const std::wstring dataFolder = AppDriver::DataFolder().GetString();
    EXPECT_EQ(WindowText(combo), L"<Create new Package>");
    EXPECT_EQ(WindowText(location), dataFolder);
    EXPECT_FALSE(IsReadOnly(location));
    EXPECT_TRUE(::IsWindowEnabled(browse));

    // Down in the box chooses the package: its folder, which the user may not change
    ASSERT_TRUE(PressOn(sheet, combo, VK_DOWN));
    EXPECT_TRUE(WaitFor([&] { return WindowText(combo) == L"Existing"; }, 20000)) << Utf8(WindowText(combo));
    EXPECT_TRUE(WaitFor([&] { return WindowText(location) == (scratch / L"Existing").GetString(); }, 20000))
        << Utf8(WindowText(location));
    EXPECT_TRUE(IsReadOnly(location)) << "the location of an existing package can be typed over";
    EXPECT_FALSE(::IsWindowEnabled(browse)) << "the location of an existing package can be browsed for";

    // Up again: a new package, in the data folder, editable
    ASSERT_TRUE(PressOn(sheet, combo, VK_UP));
    EXPECT_TRUE(WaitFor([&] { return WindowText(location) == dataFolder; }, 20000)) << Utf8(WindowText(location));
    EXPECT_FALSE(IsReadOnly(location));
    EXPECT_TRUE(::IsWindowEnabled(browse));

    // the browse button: the folder browser starts on the location; Left goes to its parent
    // (after closing it, should it show open), and OK takes that folder
    ASSERT_TRUE(Click(browse));
    HWND browser = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (HWND window : program.TopLevelWindows()) {
            wchar_t name[16] = {};
            ::GetClassNameW(window, name, 16);
            if (window != sheet && std::wstring(name) == L"#32770")
                browser = window;
        }
        return browser != nullptr;
    }, 20000)) << "the browse button opened no folder browser";
    HWND folders = FindDescendant(browser, {L"SysTreeView32", nullptr, -1});
    ASSERT_NE(folders, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !ReadSelectedTreeItem(folders).empty(); }, 20000));
    const std::wstring start = ReadSelectedTreeItem(folders);
    EXPECT_EQ(start, dataFolder.substr(dataFolder.rfind(L'\\') + 1)) << "the browser starts elsewhere";
    ASSERT_TRUE(BringToForeground(browser));
    ::SendMessageW(browser, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(folders), TRUE);
    ASSERT_TRUE(WaitFor([&] { return FocusOfThread(folders) == folders; }, 20000));
    ASSERT_TRUE(PressKeys({VK_LEFT}));
    if (!WaitFor([&] { return ReadSelectedTreeItem(folders) != start; }, 2000)) {
        ASSERT_TRUE(PressKeys({VK_LEFT}));
        ASSERT_TRUE(WaitFor([&] { return ReadSelectedTreeItem(folders) != start; }, 20000))
            << "Left did not leave " << Utf8(start);
    }
    ASSERT_TRUE(AppDriver::PressButton(browser, IDOK));
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(browser); }, 20000));
    const std::wstring parent = dataFolder.substr(0, dataFolder.rfind(L'\\'));
    EXPECT_TRUE(WaitFor([&] { return _wcsicmp(WindowText(location).c_str(), parent.c_str()) == 0; }, 20000))
        << "the location is " << Utf8(WindowText(location)) << ", the chosen folder " << Utf8(parent);

    ASSERT_TRUE(AppDriver::PressButton(sheet, IDCANCEL));
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(sheet); }, 20000));
    ASSERT_TRUE(program.Close());
}

} // namespace wizardstartroad
