// Relayout of a frame with 30 docked panes: four groups, one at each side of the frame, each a
// chain of panes docked beside the previous one in alternating directions, so the splitters nest
// three deep and more. The frame is resized 200 times between 800 x 600 and 1024 x 740 and
// repainted with all its children after each resize; the figure is the median of five runs,
// divided by the number of resizes. Then the arrangement is saved to the registry store, loaded
// back and applied to the frame (which lays it out and repaints) 50 times; that figure is the
// median of five runs per cycle.
#include "bench/src/support/BenchTiming.h"

#include "framework/window/Document.h"
#include "framework/window/FrameWnd.h"
#include "framework/window/View.h"
#include "framework/window/WinApp.h"
#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"

#include <cstdio>
#include <map>
#include <vector>

using namespace bench;

namespace {

constexpr int kPanes = 30;
constexpr int kResizes = 200;
constexpr int kRuns = 5;
constexpr int kLayoutCycles = 50;
constexpr wchar_t kBenchRegistryKey[] = L"Tarnwick Bench";

class CBenchApp : public CWinApp {
public:
    CBenchApp() : CWinApp(L"Docking Bench") {}
};

class CBenchDoc : public CDocument {
    DECLARE_DYNCREATE(CBenchDoc)
};
IMPLEMENT_DYNCREATE(CBenchDoc, CDocument)

class CBenchView : public CView {
    DECLARE_DYNCREATE(CBenchView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CBenchView, CView)

// Gives every pane a list box when it first shows, as an application would, and the same one
// again when an applied layout asks anew.
class CBenchFrame : public CFrameWnd {
public:
    CXTPDockingPaneManager manager;

protected:
    std::map<int, HWND> m_clients;    // not owned: children of the frame

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == XTPWM_DOCKINGPANE_NOTIFY && wParam == XTP_DPN_SHOWWINDOW) {
            auto* pane = reinterpret_cast<CXTPDockingPane*>(lParam);
            if (!pane->HasAttachedWindow()) {
                HWND& client = m_clients[pane->GetID()];
                if (!client)
                    client = ::CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD, 0, 0, 10, 10, m_hWnd, nullptr,
                                               ::GetModuleHandleW(nullptr), nullptr);
                pane->AttachWindow(client);
            }
            return 0;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

}    // namespace

int wmain()
{
    CBenchApp app;
    if (!AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW))
        return 2;
    app.SetRegistryKey(kBenchRegistryKey);
    auto* doc = new CBenchDoc();
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CBenchView);
    context.m_pCurrentDoc = doc;
    auto* frame = new CBenchFrame();
    if (!frame->Create(nullptr, L"docking bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600), nullptr, nullptr, 0,
                       &context))
        return 3;
    if (!frame->manager.InstallInFrame(frame))
        return 4;
    int id = 5000;
    int made = 0;
    for (int side = 0; side < 4 && made < kPanes; ++side) {
        CXTPDockingPane* previous = frame->manager.CreatePane(id++, CRect(0, 0, 120, 90), side);
        ++made;
        const int across = side < 2 ? xtpPaneDockBottom : xtpPaneDockRight;
        for (int k = 0; made < kPanes && k < (side < 2 ? 7 : 6); ++k, ++made) {
            // Alternate between docking along the group and across it: each change of axis
            // wraps the neighbour in a new splitter.
            const int direction = k % 2 == 0 ? across : side;
            previous = frame->manager.CreatePane(id++, CRect(0, 0, 60, 50), direction, previous);
        }
    }
    frame->InitialUpdateFrame(doc, TRUE);
    frame->ShowWindow(SW_SHOW);
    Pump();

    std::vector<double> runs;
    for (int run = 0; run < kRuns; ++run) {
        runs.push_back(Time([&] {
            for (int i = 0; i < kResizes; ++i) {
                const bool large = i % 2 == 0;
                frame->SetWindowPos(nullptr, 0, 0, large ? 1024 : 800, large ? 740 : 600, SWP_NOMOVE | SWP_NOZORDER);
                // UpdateWindow for the frame and each of its children.
                ::RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            }
        }));
        Pump();
    }
    const double relayout = Median(runs) / kResizes;

    std::vector<double> cycles;
    bool applied = true;
    for (int run = 0; run < kRuns; ++run) {
        cycles.push_back(Time([&] {
            for (int i = 0; i < kLayoutCycles; ++i) {
                auto* saved = new CXTPDockingPaneLayout(&frame->manager);
                frame->manager.CopyLayoutTo(saved);
                saved->SaveToProfile(L"BenchLayout");
                saved->InternalRelease();
                auto* loaded = new CXTPDockingPaneLayout(&frame->manager);
                if (loaded->LoadFromProfile(L"BenchLayout"))
                    frame->manager.ApplyLayout(loaded);
                else
                    applied = false;
                loaded->InternalRelease();
                frame->RecalcLayout();
                ::RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            }
        }));
        Pump();
    }
    ::RegDeleteTreeW(HKEY_CURRENT_USER, (CString(L"Software\\") + kBenchRegistryKey).GetString());
    if (!applied) {
        std::printf("docking: the saved layout did not load back\n");
        return 5;
    }
    std::printf("docking: relayout %.2f ms per resize, save+load+apply %.2f ms (%d panes)\n", relayout,
                Median(cycles) / kLayoutCycles, made);
    frame->DestroyWindow();
    return 0;
}
