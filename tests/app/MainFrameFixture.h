#pragma once
// The main frame made the way the program makes it (frame, view and document of one template),
// its packages tree reading a data file and filling a package list of the test's own. A test
// writes dataFile in its SetUp, then opens the frame.

#include "app/MainFrame.h"
#include "app/TarnwickView.h"

#include "engine/storage/Projects.h"

#include "framework/window/WinApp.h"

#include "resources/app/AppResource.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace mainframetests {

class CFrameTestApp : public CWinApp {
public:
    CFrameTestApp() : CWinApp(L"Tarnwick Professional") {}
};

class MainFrameFixture : public ::testing::Test {
protected:
    MainFrameFixture() { document.m_bAutoDelete = FALSE; }    // the test owns it

    // A shown 900 x 600 frame at (20, 20), made the main window; null when it could not be made.
    CMainFrame* Open()
    {
        // The status bar shows the prompt of a bar button under the pointer: a pointer an earlier
        // test left where a toolbar is about to appear would replace the idle text.
        ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 2, ::GetSystemMetrics(SM_CYSCREEN) - 2);
        auto* frame = new CMainFrame;
        frame->TreeArgs().projects = &projects;
        frame->TreeArgs().dataFile = dataFile;
        frame->TreeArgs().defaultDataFile = testsupport::ModuleFolder() + L"\\tarnwick.dat";
        if (frameOpenFolder)
            frame->TreeArgs().openFolder = frameOpenFolder;
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CtarnwickView);
        context.m_pCurrentDoc = &document;
        if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
            return nullptr;    // a failed frame deletes itself
        app.m_pMainWnd = frame;
        frame->InitialUpdateFrame(&document, TRUE);
        frame->SetWindowPos(nullptr, 20, 20, 900, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        frame->RecalcLayout();
        return frame;
    }

    // The frame deletes itself with its window; null closes nothing.
    void Close(CMainFrame* frame)
    {
        if (frame) {
            app.m_pMainWnd = nullptr;
            frame->DestroyWindow();
        }
        AfxDeleteTempMaps();
    }

    CFrameTestApp app;
    testsupport::ScratchFolder scratch;
    CString dataFile;
    CProjects projects;
    CtarnwickDoc document;
    // Set before Open: records the folders the tree would open in place of the shell.
    decltype(ProjectsTreeArgs::openFolder) frameOpenFolder;
};

} // namespace mainframetests
