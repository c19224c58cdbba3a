// A context menu of 500 items, too tall for the screen so that it scrolls, opened at a point with
// TrackAt and painted (until UpdateWindow returns), animation off. Each run closes the menu again
// (not timed). The figure is the median of 20 runs; the last line is "popup500 open: <ms> ms".

#include "bench/src/support/BenchTiming.h"

#include "framework/window/WinApp.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPPopupBar.h"

#include <cstdio>
#include <vector>

using namespace bench;

namespace {

constexpr int kItems = 500;
constexpr int kRuns = 20;
constexpr int kFirstId = 1000;

class CBenchApp : public CWinApp {
public:
    CBenchApp() : CWinApp(L"Command Bars Bench") {}
};

}    // namespace

int wmain()
{
    CBenchApp app;
    CWnd host;
    if (!host.CreateEx(0, AfxRegisterWndClass(0), L"command bars bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                       600, 700, nullptr, nullptr))
        return 2;
    auto* commandBars = new CXTPCommandBars;
    commandBars->SetSite(&host);
    commandBars->GetCommandBarsOptions()->animationType = xtpAnimateNone;

    CXTPPopupBar* popup = CXTPCommandBars::CreatePopupBar(commandBars);
    if (!popup)
        return 3;
    popup->SetOwnerWindow(&host);
    popup->SetContextMenu(TRUE);
    for (int i = 0; i < kItems; ++i) {
        CXTPControl* control = popup->GetControls()->Add(xtpControlButton, kFirstId + i);
        if (!control)
            return 4;
        CString caption;
        caption.Format(L"Context item %03d\tCtrl+%d", i, i % 10);
        control->SetCaption(caption);
        control->SetBeginGroup(i % 25 == 0 && i > 0);
    }
    host.SetForegroundWindow();
    host.UpdateWindow();
    Pump();

    std::vector<double> open;
    for (int run = 0; run < kRuns; ++run) {
        BOOL opened = FALSE;
        open.push_back(Time([&] {
            opened = popup->TrackAt(100, 50);
            if (opened)
                popup->UpdateWindow();
        }));
        if (!opened)
            return 5;
        if (!popup->IsScrolling())
            return 6;
        CXTPCommandBars::EndAllTracking();
        Pump();
    }
    std::printf("popup500 open: %.1f ms\n", Median(open));
    popup->InternalRelease();
    host.DestroyWindow();
    commandBars->InternalRelease();
    return 0;
}
