// The packages tree's "Open Project" file dialog, run from a frame of the test.

#include "app/PackageCommands.h"

#include "engine/files/Globals.h"

#include "framework/window/WinApp.h"
#include "framework/window/Wnd.h"

#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

class OpenPackageDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
        savedDataFolder = DataFolder;
        DataFolder = folder.Path();
        ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), L"Open Test Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                   160, 110, 640, 480, nullptr, nullptr));
        ASSERT_TRUE(BringToForeground(frame.m_hWnd));
    }
    void TearDown() override
    {
        if (frame.m_hWnd)
            frame.DestroyWindow();
        DataFolder = savedDataFolder;
        AfxDeleteTempMaps();
    }

    CWinApp app{L"Tarnwick Professional"};
    ScratchFolder folder;
    CString savedDataFolder;
    CWnd frame;
};

TEST_F(OpenPackageDialogTest, CancellingReportsNothing)
{
    ModalDriver driver({L"#32770", nullptr}, [](HWND dialog) { ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
    CProjects projects;
    CString message;
    EXPECT_EQ(OpenPackageFromUser(frame.m_hWnd, projects, &message), OpenResult::cancelled);
    ASSERT_TRUE(driver.Wait());
    EXPECT_TRUE(message.IsEmpty()) << Utf8(message.GetString());
    EXPECT_EQ(projects.GetSize(), 0);
}

} // namespace

// The dialog offers the package files of the data folder by the name "*.tkpj"; a name typed for a
// file that does not exist closes it like any other choice, and the open that follows says the
// file could not be opened.
TEST_F(OpenPackageDialogTest, OffersThePackageFilesByNameAndAMissingFileTypedIsToldAfterTheDialog)
{
    std::wstring offered;
    const CString missing = folder / L"Missing.tkpj";
    ModalDriver driver({L"#32770", nullptr}, [&](HWND dialog) {
        HWND name = FileDialogNameBox(dialog);
        if (!name) {
            ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        offered = WindowText(name);
        ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(missing.GetString()));
        ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        // a dialog that refuses the name itself stays up with its own message: cancel both
        if (!WaitFor([&] { return !::IsWindow(dialog); }, 5000)) {
            for (HWND box = ::GetLastActivePopup(dialog); box && box != dialog; box = ::GetLastActivePopup(dialog)) {
                ::PostMessageW(box, WM_COMMAND, IDOK, 0);
                WaitFor([&] { return !::IsWindow(box); }, 5000);
            }
            ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        }
    });
    CProjects projects;
    CString message;
    EXPECT_EQ(OpenPackageFromUser(frame.m_hWnd, projects, &message), OpenResult::failed);
    ASSERT_TRUE(driver.Wait());
    EXPECT_EQ(offered, L"*.tkpj");
    EXPECT_NE(message.Find(L"could not be opened"), -1) << Utf8(message.GetString());
    EXPECT_EQ(projects.GetSize(), 0);
}
