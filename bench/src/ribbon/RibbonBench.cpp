// The ribbon's layout: a ribbon of 10 tabs with 6 groups of 8 controls each (large buttons with
// 32-pixel icons, small ones, and one grouping group per tab), laid out for every tab at every
// width from 1600 down to 300 pixels in 10-pixel steps, so each step shrinks the groups a little
// more. Then the same ribbon, on command-bar theme 0 (whose ribbon painter draws from the system
// colours through markup documents), is painted whole 100 times, each of its tabs in turn, into a
// memory bitmap through WM_PRINTCLIENT, every document parsed at every draw. The last line is
// "ribbon: layout <mean> ms, worst <ms> ms; paint <ms> ms (system theme)", the paint figure being
// that mean.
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
#include "toolkit/ribbon/XTPRibbonSystemTheme.h"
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
constexpr int kPaints = 100;
constexpr int kPaintWidth = 1000;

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

// The mean time of one whole paint of the ribbon, each tab selected in turn (selecting and laying out
// are not timed).
double MeanPaint(CXTPRibbonBar* ribbon)
{
    const CSize size = ribbon->CalcDockedSize(kPaintWidth, xtpLayoutCommit | xtpLayoutHorz);
    ribbon->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, size.cx, size.cy);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    double total = 0;
    for (int i = 0; i < kPaints; i++) {
        ribbon->SetSelectedTab(ribbon->GetTab(i % kTabs));
        ribbon->CalcDockedSize(kPaintWidth, xtpLayoutCommit | xtpLayoutHorz);
        Pump();
        total += Time([&] {
            ::SendMessageW(ribbon->GetSafeHwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
        });
    }
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    return total / kPaints;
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
    std::printf("ribbon: layout over %d tabs x %d widths\n", kTabs, widths);

    // The same paint with the image painter and no style, which draws no ribbon piece: what the
    // bar's controls and text cost by themselves.
    CXTPPaintManager* images = CreatePaintTheme(xtpThemeResource);
    images->RefreshMetrics();
    ribbon->SetPaintManager(images);
    images->InternalRelease();
    const double bare = MeanPaint(ribbon);

    CXTPPaintManager* plain = CreatePaintTheme(xtpThemeDefault);
    plain->RefreshMetrics();
    ribbon->SetPaintManager(plain);
    plain->InternalRelease();
    auto* systemTheme = dynamic_cast<CXTPRibbonSystemTheme*>(ribbon->GetOwnerPaintManager());
    if (!systemTheme) {
        ribbon->DestroyWindow();
        ribbon->InternalRelease();
        host.DestroyWindow();
        return 6;
    }
    const double parsing = MeanPaint(ribbon);
    std::printf("ribbon: paint %.2f ms parsing every document; %.2f ms without ribbon pieces\n", parsing, bare);
    std::printf("ribbon: layout %.2f ms, worst %.2f ms; paint %.2f ms (system theme)\n", total / layouts, worst,
                parsing);
    ribbon->DestroyWindow();
    ribbon->InternalRelease();
    host.DestroyWindow();
    return 0;
}
