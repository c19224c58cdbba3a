// Writes the test ribbon's saved state, fixtures/ribbon-state.xml, from BuildTestRibbon: the
// ribbon's own save through the XML store, as the window tests load it. A tool, run by hand after
// BuildTestRibbon changed (the test CheckedInStateIsTheRibbonTheCodeBuilds says when):
//     write_ribbon_state.exe <path of the file to write>

#include "RibbonTestFrame.h"
#include "barsample/BarSampleResource.h"
#include "tests/support/TestSupport.h"

#include <cstdio>
#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fputs("usage: write_ribbon_state <path of the file to write>\n", stderr);
        return 2;
    }
    auto* frame = new CRibbonTestFrame;
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW)) {
        std::fputs("write_ribbon_state: the frame did not load\n", stderr);
        return 1;
    }
    int result = 1;
    CXTPCommandBars* commandBars = frame->GetCommandBars();
    auto* ribbon = new CXTPRibbonBar;
    ribbon->SetCommandBars(commandBars);
    if (commandBars->AddToolBar(ribbon, L"Ribbon", xtpBarTop)) {
        BuildTestRibbon(ribbon);
        const std::string text = testsupport::Utf8(SaveRibbonState(ribbon).GetString());
        if (testsupport::WriteAllBytes(argv[1], std::vector<uint8_t>(text.begin(), text.end())))
            result = 0;
        else
            std::fputs("write_ribbon_state: the file could not be written\n", stderr);
    }
    frame->DestroyWindow();
    return result;
}
