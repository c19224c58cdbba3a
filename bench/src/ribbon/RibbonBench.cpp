// The ribbon's layout: a ribbon of 10 tabs with 6 groups of 8 controls each (large buttons with
// 32-pixel icons, small ones, and one grouping group per tab), laid out for every tab at every
// width from 1600 down to 300 pixels in 10-pixel steps, so each step shrinks the groups a little
// more. The last line is "ribbon: layout <mean> ms, worst <ms> ms (10 tabs x 131 widths)".

#include "bench/src/support/BenchTiming.h"

#include "framework/window/WinApp.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <algorithm>
#include <cstdio>

using namespace bench;

namespace {

constexpr int kTabs = 10;
constexpr int kGroupsPerTab = 6;
constexpr int kControlsPerGroup = 8;
constexpr int kWidestWidth = 1600;
constexpr int kNarrowestWidth = 300;
constexpr int kWidthStep = 10;
constexpr int kFirstCommand = 20000;

class CBenchApp : public CWinApp {
public:
    CBenchApp() : CWinApp(L"Ribbon Bench") {}
};

void FillRibbon(CXTPRibbonBar* ribbon, CXTPImageManager* images)
{
    HICON icon = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    int id = kFirstCommand;
    for (int t = 0; t < kTabs; t++) {
        wchar_t caption[32];
        swprintf_s(caption, L"Tab %d", t + 1);
        CXTPRibbonTab* tab = ribbon->AddTab(caption, t + 1);
        for (int g = 0; g < kGroupsPerTab; g++) {
            swprintf_s(caption, L"Group %d", g + 1);
            CXTPRibbonGroup* group = tab->GetGroups()->Add(caption, 1000 + t * 10 + g);
            group->SetControlsGrouping(g == kGroupsPerTab - 1);
            for (int c = 0; c < kControlsPerGroup; c++, id++) {
                const bool large = c % 4 < 2;
                images->SetIcon(icon, static_cast<UINT>(id), 16, 16);
                if (large)
                    images->SetIcon(icon, static_cast<UINT>(id), 32, 32);
                CXTPControl* control = group->Add(xtpControlButton, id, large ? L"Large command" : L"Small");
                if (control)
                    control->SetBeginGroup(c == 4);
            }
        }
    }
}

}    // namespace

int wmain()
{
    CBenchApp app;
    CWnd host;
    if (!host.CreateEx(0, AfxRegisterWndClass(0), L"ribbon bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 700,
                       nullptr, nullptr))
        return 2;
    CXTPPaintManager* theme = CreatePaintTheme(xtpThemeResource);
    auto* ribbon = new CXTPRibbonBar;
    ribbon->SetPaintManager(theme);
    theme->InternalRelease();
    if (!ribbon->CXTPCommandBar::CreateBarWindow(&host, CRect(0, 0, 1000, 200))) {
        ribbon->InternalRelease();
        return 3;
    }
    FillRibbon(ribbon, ribbon->ResolveImageManager());
    Pump();

    double total = 0;
    double worst = 0;
    int layouts = 0;
    for (int t = 0; t < kTabs; t++) {
        ribbon->SetSelectedTab(ribbon->GetTab(t));
        for (int width = kWidestWidth; width >= kNarrowestWidth; width -= kWidthStep) {
            const double ms = Time([&] { ribbon->CalcDockedSize(width, xtpLayoutCommit | xtpLayoutHorz); });
            total += ms;
            worst = std::max(worst, ms);
            layouts++;
        }
    }
    const int widths = (kWidestWidth - kNarrowestWidth) / kWidthStep + 1;
    std::printf("ribbon: layout %.2f ms, worst %.2f ms (%d tabs x %d widths)\n", total / layouts, worst, kTabs, widths);
    ribbon->DestroyWindow();
    ribbon->InternalRelease();
    host.DestroyWindow();
    return 0;
}
