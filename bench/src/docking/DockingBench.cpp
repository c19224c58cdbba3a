// Relayout of a frame with 30 docked panes: four groups, one at each side of the frame, each a
// chain of panes docked beside the previous one in alternating directions, so the splitters nest
// three deep and more. The frame is resized 200 times between 800 x 600 and 1024 x 740 and
// repainted with all its children after each resize; the figure is the median of five runs,
// divided by the number of resizes. Then the arrangement is saved to the registry store, loaded
// back and applied to the frame (which lays it out and repaints) 50 times; that figure is the
// median of five runs per cycle. With "--count" it first reports what one resize and one
// save, load and apply cost in system calls, messages and allocations (figures a loaded machine
// does not blur), and the platform's floor: the same windows resized by bare calls and repainted.
#include "bench/src/support/CallCounter.h"
#include "bench/src/support/BenchTiming.h"

#include "framework/window/Document.h"
#include "framework/window/FrameWnd.h"
#include "framework/window/View.h"
#include "framework/window/WinApp.h"
#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <new>
#include <vector>

using namespace bench;

namespace {

long g_allocations = 0;

// Messages the windows of this thread handle, by kind.
enum CountedMessage { kMessagePaint, kMessageEraseBackground, kMessageMoved, kMessageCreate, kMessageDestroy,
                      kMessageCount };
long g_messageCounts[kMessageCount];

void CountMessage(UINT message, const WINDOWPOS* position)
{
    switch (message) {
    case WM_PAINT: ++g_messageCounts[kMessagePaint]; break;
    case WM_ERASEBKGND: ++g_messageCounts[kMessageEraseBackground]; break;
    case WM_CREATE: ++g_messageCounts[kMessageCreate]; break;
    case WM_DESTROY: ++g_messageCounts[kMessageDestroy]; break;
    case WM_WINDOWPOSCHANGED:
        if (position && (position->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
            ++g_messageCounts[kMessageMoved];
        break;
    default: break;
    }
}

LRESULT CALLBACK CountSentMessages(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION) {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        CountMessage(sent->message, sent->message == WM_WINDOWPOSCHANGED
                                        ? reinterpret_cast<const WINDOWPOS*>(sent->lParam) : nullptr);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK CountPostedMessages(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && wParam == PM_REMOVE)
        CountMessage(reinterpret_cast<const MSG*>(lParam)->message, nullptr);
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

struct CallSnapshot {
    long calls[kCallCount];
    long messages[kMessageCount];
    long allocations;

    static CallSnapshot Take()
    {
        CallSnapshot now;
        std::memcpy(now.calls, g_callCounts, sizeof(now.calls));
        std::memcpy(now.messages, g_messageCounts, sizeof(now.messages));
        now.allocations = g_allocations;
        return now;
    }
};

// One line per phase: the calls, messages and allocations between two snapshots, per repetition.
void PrintCounts(const char* phase, const CallSnapshot& from, const CallSnapshot& to, int repetitions)
{
    static const char* const messageNames[kMessageCount] = {"WM_PAINT", "WM_ERASEBKGND", "moved",
                                                            "WM_CREATE", "WM_DESTROY"};
    std::printf("counts: %s:", phase);
    for (int i = 0; i < kCallCount; ++i) {
        if (to.calls[i] != from.calls[i])
            std::printf(" %s %.1f", kCallNames[i], double(to.calls[i] - from.calls[i]) / repetitions);
    }
    for (int i = 0; i < kMessageCount; ++i) {
        if (to.messages[i] != from.messages[i])
            std::printf(" %s %.1f", messageNames[i], double(to.messages[i] - from.messages[i]) / repetitions);
    }
    std::printf(" allocations %.1f\n", double(to.allocations - from.allocations) / repetitions);
}

BOOL CALLBACK CollectVisibleWindow(HWND window, LPARAM list)
{
    if (::IsWindowVisible(window))
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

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

// Every allocation of the program is counted; the count is read only in the "--count" pass.
void* operator new(std::size_t size)
{
    ++g_allocations;
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

int wmain(int argc, wchar_t** argv)
{
    const bool counting = argc > 1 && std::wcscmp(argv[1], L"--count") == 0;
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

    auto resize = [&](int i) {
        const bool large = i % 2 == 0;
        frame->SetWindowPos(nullptr, 0, 0, large ? 1024 : 800, large ? 740 : 600, SWP_NOMOVE | SWP_NOZORDER);
        // UpdateWindow for the frame and each of its children.
        ::RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    };
    auto save = [&] {
        auto* saved = new CXTPDockingPaneLayout(&frame->manager);
        frame->manager.CopyLayoutTo(saved);
        saved->SaveToProfile(L"BenchLayout");
        saved->InternalRelease();
    };
    auto load = [&] {
        auto* loaded = new CXTPDockingPaneLayout(&frame->manager);
        if (!loaded->LoadFromProfile(L"BenchLayout")) {
            loaded->InternalRelease();
            return static_cast<CXTPDockingPaneLayout*>(nullptr);
        }
        return loaded;
    };
    auto apply = [&](CXTPDockingPaneLayout* loaded) {
        frame->manager.ApplyLayout(loaded);
        loaded->InternalRelease();
        frame->RecalcLayout();
        ::RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    };

    if (counting) {
        CountSystemCalls();
        HHOOK sent = ::SetWindowsHookExW(WH_CALLWNDPROC, CountSentMessages, nullptr, ::GetCurrentThreadId());
        HHOOK posted = ::SetWindowsHookExW(WH_GETMESSAGE, CountPostedMessages, nullptr, ::GetCurrentThreadId());
        constexpr int kCountedResizes = 20;
        constexpr int kCountedCycles = 5;
        CallSnapshot before = CallSnapshot::Take();
        for (int i = 0; i < kCountedResizes; ++i)
            resize(i);
        CallSnapshot after = CallSnapshot::Take();
        PrintCounts("per resize", before, after, kCountedResizes);
        Pump();
        CallSnapshot saving{}, loading{}, applying{}, start{};
        for (int i = 0; i < kCountedCycles; ++i) {
            start = CallSnapshot::Take();
            save();
            const CallSnapshot saved = CallSnapshot::Take();
            CXTPDockingPaneLayout* loaded = load();
            const CallSnapshot loadedAt = CallSnapshot::Take();
            if (!loaded) {
                std::printf("docking: the saved layout did not load back\n");
                return 5;
            }
            apply(loaded);
            Pump();
            const CallSnapshot end = CallSnapshot::Take();
            for (int k = 0; k < kCallCount; ++k) {
                saving.calls[k] += saved.calls[k] - start.calls[k];
                loading.calls[k] += loadedAt.calls[k] - saved.calls[k];
                applying.calls[k] += end.calls[k] - loadedAt.calls[k];
            }
            for (int k = 0; k < kMessageCount; ++k) {
                saving.messages[k] += saved.messages[k] - start.messages[k];
                loading.messages[k] += loadedAt.messages[k] - saved.messages[k];
                applying.messages[k] += end.messages[k] - loadedAt.messages[k];
            }
            saving.allocations += saved.allocations - start.allocations;
            loading.allocations += loadedAt.allocations - saved.allocations;
            applying.allocations += end.allocations - loadedAt.allocations;
        }
        const CallSnapshot none{};
        PrintCounts("per save", none, saving, kCountedCycles);
        PrintCounts("per load", none, loading, kCountedCycles);
        PrintCounts("per apply", none, applying, kCountedCycles);
        // The platform's floor under the relayout: every visible window of the frame changed in
        // size by one pixel (and back in the next round) with one bare SetWindowPos each, then
        // repainted as after a resize; no docking code runs. A resize of the frame changes nearly
        // every one of these windows, so a relayout cannot cost much less than one such round.
        std::vector<HWND> windows;
        ::EnumChildWindows(frame->m_hWnd, CollectVisibleWindow, reinterpret_cast<LPARAM>(&windows));
        auto nudge = [&](int round) {
            for (HWND window : windows) {
                CRect rect;
                ::GetWindowRect(window, &rect);
                ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
                ::SetWindowPos(window, nullptr, rect.left, rect.top, rect.Width() + (round % 2 == 0 ? 1 : -1),
                               rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
            }
            ::RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        };
        constexpr int kFloorRounds = 20;
        const CallSnapshot floorFrom = CallSnapshot::Take();
        for (int i = 0; i < kFloorRounds; ++i)
            nudge(i);
        PrintCounts("floor round", floorFrom, CallSnapshot::Take(), kFloorRounds);
        std::vector<double> floorRuns;
        for (int run = 0; run < kRuns; ++run) {
            floorRuns.push_back(Time([&] {
                for (int i = 0; i < kFloorRounds; ++i)
                    nudge(i);
            }));
            Pump();
        }
        std::printf("counts: floor: %d windows, each resized by one bare SetWindowPos and repainted: %.2f ms per "
                    "round\n",
                    static_cast<int>(windows.size()), Median(floorRuns) / kFloorRounds);
        ::UnhookWindowsHookEx(sent);
        ::UnhookWindowsHookEx(posted);
        std::fflush(stdout);
    }

    std::vector<double> runs;
    for (int run = 0; run < kRuns; ++run) {
        runs.push_back(Time([&] {
            for (int i = 0; i < kResizes; ++i)
                resize(i);
        }));
        Pump();
    }
    const double relayout = Median(runs) / kResizes;

    std::vector<double> cycles;
    bool applied = true;
    for (int run = 0; run < kRuns; ++run) {
        cycles.push_back(Time([&] {
            for (int i = 0; i < kLayoutCycles; ++i) {
                save();
                if (CXTPDockingPaneLayout* loaded = load())
                    apply(loaded);
                else
                    applied = false;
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
