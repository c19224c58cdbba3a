// The ribbon's layout: a ribbon of 10 tabs with 6 groups of 8 controls each (large buttons with
// 32-pixel icons, small ones, and one grouping group per tab), laid out for every tab at every
// width from 1600 down to 300 pixels in 10-pixel steps, so each step shrinks the groups a little
// more. The last line is "ribbon: layout <mean> ms, worst <ms> ms (10 tabs x 131 widths)".
//
// The ribbon is loaded from its saved state, ribbon-bench-state.xml next to the program (as a
// program brings its ribbon back), so the loaded ribbon is what is measured. `--write-state
// <path>` builds it by code instead and writes that state (how the file was made).

#include "bench/src/support/BenchTiming.h"

#include "framework/window/WinApp.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPPropExchangeXMLNode.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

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

// Every command's icons: 16 pixels for all, 32 for the large ones (the saved state holds no icons).
void SetIcons(CXTPImageManager* images)
{
    HICON icon = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    const int commands = kTabs * kGroupsPerTab * kControlsPerGroup;
    for (int n = 0; n < commands; n++) {
        images->SetIcon(icon, static_cast<UINT>(kFirstCommand + n), 16, 16);
        if (n % kControlsPerGroup % 4 < 2)
            images->SetIcon(icon, static_cast<UINT>(kFirstCommand + n), 32, 32);
    }
}

void FillRibbon(CXTPRibbonBar* ribbon)
{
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
                CXTPControl* control = group->Add(xtpControlButton, id, large ? L"Large command" : L"Small");
                if (control)
                    control->SetBeginGroup(c == 4);
            }
        }
    }
}

// The ribbon's saved state (tabs and groups are saved by a customizable ribbon only).
bool WriteState(CXTPRibbonBar* ribbon, const wchar_t* path)
{
    ribbon->SetCustomizable(TRUE);
    auto* xml = new CXTPPropExchangeXMLNode(FALSE, nullptr, L"Ribbon");
    CXTPPropExchangeSection px(xml);
    ribbon->ExchangeProperties(px.Get());
    const CString text = xml->GetXML(TRUE);
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.GetString(), text.GetLength(), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.GetString(), text.GetLength(), utf8.data(), length, nullptr, nullptr);
    std::ofstream out(path, std::ios::binary);
    out << utf8;
    return static_cast<bool>(out);
}

bool LoadState(CXTPRibbonBar* ribbon, const wchar_t* path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.empty())
        return false;
    ribbon->SetCustomizable(TRUE);
    try {
        auto* xml = new CXTPPropExchangeXMLNode(TRUE, nullptr, L"Ribbon");
        CXTPPropExchangeSection px(xml);
        if (!xml->LoadFromString(text.c_str()))
            return false;
        ribbon->ExchangeProperties(px.Get());
    } catch (const CException&) {
        return false;
    }
    ribbon->SetCustomizable(FALSE);
    return ribbon->GetTabCount() == kTabs;
}

// The state file next to the program.
CString StatePath()
{
    wchar_t module[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    CString path(module);
    return path.Left(path.ReverseFind(L'\\') + 1) + L"ribbon-bench-state.xml";
}

}    // namespace

int wmain(int argc, wchar_t** argv)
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
    SetIcons(ribbon->ResolveImageManager());
    if (argc == 3 && std::wstring(argv[1]) == L"--write-state") {
        FillRibbon(ribbon);
        const bool written = WriteState(ribbon, argv[2]);
        ribbon->DestroyWindow();
        ribbon->InternalRelease();
        host.DestroyWindow();
        return written ? 0 : 5;
    }
    if (!LoadState(ribbon, StatePath().GetString())) {
        std::fprintf(stderr, "ribbon: cannot load ribbon-bench-state.xml\n");
        ribbon->DestroyWindow();
        ribbon->InternalRelease();
        host.DestroyWindow();
        return 4;
    }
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
