// A context menu of 500 items, too tall for the screen so that it scrolls, opened at a point with
// TrackAt and painted (until UpdateWindow returns), animation off. Each run closes the menu again
// (not timed). Then a frame with 10 docked toolbars of 30 buttons in three rows of its top dock
// bar: the frame's RecalcLayout plus a full repaint (RedrawWindow with RDW_UPDATENOW). Each figure
// is the median of 20 runs. The frame runs twice: in the default theme (0) and in the theme the
// program's main window installs (7), whose gradients, rounded outlines and blended corner pixels
// cost more per bar.
//
// Beside each, the system's own controls doing the same work in the same run, their runs taken
// in turn with ours so that a busy moment of the machine falls on both: the system's popup menu
// with the same 500 items (TrackPopupMenu, timed until the menu loop first goes idle, which it does
// only once the menu has painted), and 10 of the system's toolbar controls with the same text
// buttons in a frame of the same size, laid out in the same three rows and repainted the same way.
// The last line is
// "popup500 open: <ms> ms; frame10 layout+paint: <ms> ms; frame10 theme7: <ms> ms;
//  popup500 vs system menu: <ms> ms, ratio <r>; frame10 vs system toolbars: <ms> ms, ratio <r>"
// (one line), the ratios being our figure over the system's.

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

#include <commctrl.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace bench;

namespace {

constexpr int kItems = 500;
constexpr int kRuns = 20;
constexpr int kFirstId = 1000;
// Where the context menus open, in screen coordinates.
constexpr int kMenuX = 100;
constexpr int kMenuY = 50;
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

CString ItemCaption(int i)
{
    CString caption;
    caption.Format(L"Context item %03d\tCtrl+%d", i, i % 10);
    return caption;
}

CString ButtonCaption(int i)
{
    CString caption;
    caption.Format(L"B%d", i);
    return caption;
}

// ---- the context menu ---------------------------------------------------------------------------------

// The owner of the system's menu: the first time the menu loop goes idle (it has shown and painted
// the menu by then) it notes the time and closes the menu.
class CMenuOwner : public CWnd {
public:
    LARGE_INTEGER idleAt{};
    bool idle = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_ENTERIDLE && wParam == MSGF_MENU && !idle) {
            ::QueryPerformanceCounter(&idleAt);
            idle = true;
            ::EndMenu();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The time from TrackPopupMenu's call until its menu first went idle, or a negative value when it
// never did.
double TimeSystemMenu(CMenuOwner& owner, HMENU menu)
{
    owner.idle = false;
    LARGE_INTEGER from;
    ::QueryPerformanceCounter(&from);
    ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY, kMenuX, kMenuY, 0,
                     owner.GetSafeHwnd(), nullptr);
    return owner.idle ? Milliseconds(from, owner.idleAt) : -1.0;
}

struct PopupFigures {
    double ours = 0;
    double system = 0;
    int failure = 0;
};

PopupFigures TimePopups()
{
    PopupFigures figures;
    CMenuOwner host;
    if (!host.CreateEx(0, AfxRegisterWndClass(0), L"command bars bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600,
                       700, nullptr, nullptr)) {
        figures.failure = 2;
        return figures;
    }
    auto* commandBars = new CXTPCommandBars;
    commandBars->SetSite(&host);
    commandBars->GetCommandBarsOptions()->animationType = xtpAnimateNone;

    CXTPPopupBar* popup = CXTPCommandBars::CreatePopupBar(commandBars);
    HMENU menu = ::CreatePopupMenu();
    if (!popup || !menu) {
        figures.failure = 3;
        return figures;
    }
    popup->SetOwnerWindow(&host);
    popup->SetContextMenu(TRUE);
    for (int i = 0; i < kItems; ++i) {
        CXTPControl* control = popup->GetControls()->Add(xtpControlButton, kFirstId + i);
        if (!control) {
            figures.failure = 4;
            return figures;
        }
        const bool group = i % 25 == 0 && i > 0;
        control->SetCaption(ItemCaption(i));
        control->SetBeginGroup(group);
        if (group)
            ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        ::AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(kFirstId + i), ItemCaption(i));
    }
    host.SetForegroundWindow();
    host.UpdateWindow();
    Pump();

    std::vector<double> ours;
    std::vector<double> system;
    for (int run = 0; run < kRuns; ++run) {
        BOOL opened = FALSE;
        ours.push_back(Time([&] {
            opened = popup->TrackAt(kMenuX, kMenuY);
            if (opened)
                popup->UpdateWindow();
        }));
        if (!opened) {
            figures.failure = 5;
            return figures;
        }
        if (!popup->IsScrolling()) {
            figures.failure = 6;
            return figures;
        }
        CXTPCommandBars::EndAllTracking();
        Pump();

        const double theirs = TimeSystemMenu(host, menu);
        if (theirs < 0) {
            figures.failure = 11;
            return figures;
        }
        system.push_back(theirs);
        Pump();
    }
    ::DestroyMenu(menu);
    popup->InternalRelease();
    host.DestroyWindow();
    commandBars->InternalRelease();
    Pump();
    figures.ours = Median(ours);
    figures.system = Median(system);
    return figures;
}

// ---- the frame of toolbars ------------------------------------------------------------------------

// The frame with its toolbars in the process-wide theme, ready to be laid out and repainted; null
// with failure set to the exit code when it cannot be set up.
CXTPFrameWnd* MakeToolBarFrame(int theme, int& failure)
{
    SetGlobalPaintTheme(theme);
    auto* frame = new CXTPFrameWnd;   // deletes itself with its window
    if (!frame->Create(nullptr, L"command bars bench frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                       CRect(0, 0, kFrameWidth, kFrameHeight))) {
        failure = 7;
        return nullptr;
    }
    if (!frame->CreateCommandBars()) {
        failure = 8;
        frame->DestroyWindow();
        return nullptr;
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
            return nullptr;
        }
        for (int i = 0; i < kButtons; ++i)
            ids[static_cast<size_t>(i)] = static_cast<UINT>(kFirstId + bar * kButtons + i);
        toolBar->BuildFromCommandIds(ids.data(), kButtons);
        for (int i = 0; i < toolBar->GetControlCount(); ++i)
            toolBar->GetControl(i)->SetCaption(ButtonCaption(i));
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
        return nullptr;
    }
    frame->UpdateWindow();
    Pump();
    return frame;
}

// The same buttons in the system's toolbar controls, in a frame of the same size: bar b in row
// (b % kRows) as ours, the bars of a row sharing its width in proportion to their full widths, as
// a dock bar shrinks its bars; every layout asks each toolbar for its size again.
class CSystemToolBarFrame {
public:
    bool Create()
    {
        if (!m_frame.CreateEx(0, AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)),
                              L"system toolbars bench frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                              kFrameWidth, kFrameHeight, nullptr, nullptr))
            return false;
        for (int bar = 0; bar < kToolBars; ++bar) {
            HWND toolBar = ::CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                                             WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TBSTYLE_FLAT | TBSTYLE_LIST |
                                                 CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER,
                                             0, 0, 100, 30, m_frame.GetSafeHwnd(), nullptr, nullptr, nullptr);
            if (!toolBar)
                return false;
            ::SendMessageW(toolBar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
            ::SendMessageW(toolBar, TB_SETBITMAPSIZE, 0, MAKELPARAM(0, 0));
            std::vector<TBBUTTON> buttons(kButtons);
            for (int i = 0; i < kButtons; ++i) {
                m_captions.emplace_back(ButtonCaption(i).GetString());
                TBBUTTON& button = buttons[static_cast<size_t>(i)];
                button = TBBUTTON{};
                button.iBitmap = I_IMAGENONE;
                button.idCommand = kFirstId + bar * kButtons + i;
                button.fsState = TBSTATE_ENABLED;
                button.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_SHOWTEXT;
                button.iString = reinterpret_cast<INT_PTR>(m_captions.back().c_str());
            }
            ::SendMessageW(toolBar, TB_ADDBUTTONSW, kButtons, reinterpret_cast<LPARAM>(buttons.data()));
            m_toolBars.push_back(toolBar);
        }
        Layout();
        m_frame.UpdateWindow();
        Pump();
        return true;
    }
    void Destroy() { m_frame.DestroyWindow(); }
    // The three rows from the top of the client area, the bars of a row side by side.
    void Layout()
    {
        CRect client;
        m_frame.GetClientRect(&client);
        std::vector<SIZE> sizes(m_toolBars.size());
        for (size_t i = 0; i < m_toolBars.size(); ++i) {
            sizes[i] = SIZE{};
            ::SendMessageW(m_toolBars[i], TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&sizes[i]));
        }
        HDWP batch = ::BeginDeferWindowPos(static_cast<int>(m_toolBars.size()));
        int y = 0;
        for (int row = 0; row < kRows; ++row) {
            int total = 0;
            int height = 0;
            for (int bar = row; bar < kToolBars; bar += kRows) {
                total += sizes[static_cast<size_t>(bar)].cx;
                height = std::max(height, static_cast<int>(sizes[static_cast<size_t>(bar)].cy));
            }
            int x = 0;
            for (int bar = row; bar < kToolBars; bar += kRows) {
                const int width = total > client.Width()
                                      ? MulDiv(sizes[static_cast<size_t>(bar)].cx, client.Width(), total)
                                      : sizes[static_cast<size_t>(bar)].cx;
                if (batch)
                    batch = ::DeferWindowPos(batch, m_toolBars[static_cast<size_t>(bar)], nullptr, x, y, width,
                                             height, SWP_NOZORDER | SWP_NOACTIVATE);
                x += width;
            }
            y += height;
        }
        if (batch)
            ::EndDeferWindowPos(batch);
    }
    CWnd& Frame() { return m_frame; }

private:
    CWnd m_frame;
    std::vector<HWND> m_toolBars;
    std::vector<std::wstring> m_captions;   // the buttons' texts, kept while they show them
};

struct FrameFigures {
    double ours = 0;
    double system = 0;   // 0 when not asked for
    int failure = 0;
};

// Our frame's layout and repaint in the theme; with the system's toolbars beside it, their runs in
// turn with ours.
FrameFigures TimeFrames(int theme, bool withSystem)
{
    FrameFigures figures;
    CXTPFrameWnd* frame = MakeToolBarFrame(theme, figures.failure);
    if (!frame)
        return figures;
    CSystemToolBarFrame system;
    if (withSystem && !system.Create()) {
        figures.failure = 12;
        frame->DestroyWindow();
        return figures;
    }
    // The two frames share the screen's place: each is raised above the other before its runs
    // (not timed), so that neither paints while covered.
    auto raise = [](CWnd& window) {
        ::SetWindowPos(window.GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        window.UpdateWindow();
        Pump();
    };
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int run = 0; run < kRuns; ++run) {
        if (withSystem)
            raise(*frame);
        ours.push_back(Time([&] {
            frame->RecalcLayout();
            frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        }));
        Pump();
        if (!withSystem)
            continue;
        raise(system.Frame());
        theirs.push_back(Time([&] {
            system.Layout();
            system.Frame().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        }));
        Pump();
    }
    if (withSystem)
        system.Destroy();
    frame->DestroyWindow();
    Pump();
    figures.ours = Median(ours);
    figures.system = withSystem ? Median(theirs) : 0;
    return figures;
}

}    // namespace

int wmain()
{
    CBenchApp app;
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);

    const PopupFigures popups = TimePopups();
    if (popups.failure)
        return popups.failure;
    const FrameFigures defaultTheme = TimeFrames(xtpThemeDefault, true);
    if (defaultTheme.failure)
        return defaultTheme.failure;
    const FrameFigures theme7 = TimeFrames(xtpThemeVisualStudio2008, false);
    if (theme7.failure)
        return theme7.failure;
    ReleaseGlobalPaintManager();
    std::printf("popup500 open: %.1f ms; frame10 layout+paint: %.1f ms; frame10 theme7: %.1f ms; popup500 vs system "
                "menu: %.1f ms, ratio %.2f; frame10 vs system toolbars: %.1f ms, ratio %.2f\n",
                popups.ours, defaultTheme.ours, theme7.ours, popups.system, popups.ours / popups.system,
                defaultTheme.system, defaultTheme.ours / defaultTheme.system);
    return 0;
}
