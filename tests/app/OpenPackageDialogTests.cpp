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
