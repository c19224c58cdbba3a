// A context menu of 500 items, too tall for the screen so that it scrolls, opened at a point with
// TrackAt and painted (until UpdateWindow returns), animation off. Each run closes the menu again
// (not timed). Then a frame with 10 docked toolbars of 30 buttons in three rows of its top dock
// bar: the frame's RecalcLayout plus a full repaint (RedrawWindow with RDW_UPDATENOW). Each figure
// is the median of 20 runs. The frame runs twice: in the default theme (0) and in the theme the
// program's main window installs (7), whose gradients, rounded outlines and blended corner pixels
// cost more per bar. The last line is
// "popup500 open: <ms> ms; frame10 layout+paint: <ms> ms; frame10 theme7: <ms> ms".

#include "bench/src/support/BenchTiming.h"

#include "framework/window/WinApp.h"
#include "toolkit/commandbars/XTPDockBar.h"
#include "toolkit/commandbars/XTPFrameWnd.h"
#include "toolkit/commandbars/XTPToolBar.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <cstdio>
#include <vector>

using namespace bench;

namespace {

constexpr int kItems = 500;
constexpr int kRuns = 20;
constexpr int kFirstId = 1000;
// The frame case: toolbars, buttons per toolbar, rows of the top dock bar, the frame's size.
constexpr int kToolBars = 10;
constexpr int kButtons = 30;
constexpr int kRows = 3;
constexpr int kFrameWidth = 1000;
constexpr int kFrameHeight = 700;

class CBenchApp : public CWinApp {
public:
    CBenchApp() : CWinApp(L"Command Bars Bench") {}
};

// The frame with its toolbars in the process-wide theme; the median time of a layout and full
// repaint in ms, or failure set to the exit code when the frame cannot be set up.
double TimeFrameLayout(int theme, int& failure)
{
    SetGlobalPaintTheme(theme);
    auto* frame = new CXTPFrameWnd;   // deletes itself with its window
    if (!frame->Create(nullptr, L"command bars bench frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                       CRect(0, 0, kFrameWidth, kFrameHeight))) {
        failure = 7;
        return 0;
    }
    if (!frame->CreateCommandBars()) {
        failure = 8;
        frame->DestroyWindow();
        return 0;
    }
    CXTPCommandBars* commandBars = frame->GetCommandBars();
    commandBars->GetCommandBarsOptions()->animationType = xtpAnimateNone;
    std::vector<UINT> ids(kButtons);
    std::vector<CXTPToolBar*> toolBars;
    for (int bar = 0; bar < kToolBars; ++bar) {
        CString title;
        title.Format(L"Toolbar %d", bar + 1);
        CXTPToolBar* toolBar = commandBars->CreateToolBar(title, xtpBarTop);
        if (!toolBar) {
            failure = 9;
            frame->DestroyWindow();
            return 0;
        }
        for (int i = 0; i < kButtons; ++i)
            ids[static_cast<size_t>(i)] = static_cast<UINT>(kFirstId + bar * kButtons + i);
        toolBar->BuildFromCommandIds(ids.data(), kButtons);
        for (int i = 0; i < toolBar->GetControlCount(); ++i) {
            CString caption;
            caption.Format(L"B%d", i);
            toolBar->GetControl(i)->SetCaption(caption);
        }
        toolBars.push_back(toolBar);
    }
    frame->RecalcLayout();
    // Each bar past the first kRows joins row (index % kRows): dropped near the right end of the
    // row's first bar, which is still alone in its row at that height.
    CXTPDockBar* top = commandBars->GetDockBar(xtpBarTop);
    for (int bar = kRows; bar < kToolBars; ++bar) {
        CRect anchor;
        toolBars[static_cast<size_t>(bar % kRows)]->GetWindowRect(&anchor);
        CRect dock;
        top->GetWindowRect(&dock);
        const int middle = anchor.CenterPoint().y;
        const CRect drop(dock.right - 40, middle - 2, dock.right - 10, middle + 2);
        commandBars->DockCommandBar(toolBars[static_cast<size_t>(bar)], &drop, top);
        frame->RecalcLayout();
    }
    if (top->GetLaidOutRowCount() != kRows) {
        std::fprintf(stderr, "the top dock bar has %d rows, not %d\n", top->GetLaidOutRowCount(), kRows);
        failure = 10;
        frame->DestroyWindow();
        return 0;
    }
    frame->UpdateWindow();
    Pump();

    std::vector<double> layout;
    for (int run = 0; run < kRuns; ++run) {
        layout.push_back(Time([&] {
            frame->RecalcLayout();
            frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        }));
        Pump();
    }
    frame->DestroyWindow();
    Pump();
    return Median(layout);
}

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
    popup->InternalRelease();
    host.DestroyWindow();
    commandBars->InternalRelease();
    Pump();

    int failure = 0;
    const double frameLayout = TimeFrameLayout(xtpThemeDefault, failure);
    if (failure)
        return failure;
    const double frameTheme7 = TimeFrameLayout(xtpThemeVisualStudio2008, failure);
    if (failure)
        return failure;
    ReleaseGlobalPaintManager();
    std::printf("popup500 open: %.1f ms; frame10 layout+paint: %.1f ms; frame10 theme7: %.1f ms\n", Median(open),
                frameLayout, frameTheme7);
    return 0;
}
