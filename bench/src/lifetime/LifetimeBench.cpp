// A long stay in one modal loop: a window's modal loop, run from a posted command as a dialog's
// would be, in which a context menu of 20 items is made, opened, closed and released 10,000 times,
// one menu per message. Objects that end while their thread handles a message are freed after it,
// and a modal loop frees, between two of its messages, what was made inside it: so the memory the
// process commits must stay flat however long the loop lasts. The process's committed memory
// and the bytes in use in its heaps are sampled after the first 1,000 menus and at the end; the
// objects left waiting are counted inside each handler, just after the menu's release. The last
// line is "modal loop 10000 menus: <ms> ms; heap in use at 1000: <KiB> KiB, at 10000: <KiB> KiB,
// growth <KiB> KiB; committed at 1000: <KiB> KiB, at 10000: <KiB> KiB; peak <KiB> KiB; most waiting
// <n>; waiting after the loop <n>" (one line). With --keep, each menu is left unreleased: the
// figures a loop that freed nothing would show.

#include "bench/src/support/BenchTiming.h"

#include "framework/Lifetime.h"
#include "framework/window/WinApp.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPPopupBar.h"

#include <psapi.h>

#include <cstdio>
#include <cwchar>

using namespace bench;

namespace {

constexpr int kMenus = 10000;
constexpr int kSampleAt = 1000;
constexpr int kItems = 20;
constexpr UINT kRunLoop = WM_APP + 1;   // posted once: the host runs its modal loop
constexpr UINT kNextMenu = WM_APP + 2;  // posted per menu, inside the loop

class CBenchApp : public CWinApp {
public:
    CBenchApp() : CWinApp(L"Lifetime Bench") {}
};

// The bytes in use in the process's heaps (the C runtime allocates from them), walked block by block.
SIZE_T HeapBytesInUse()
{
    HANDLE heaps[64];
    const DWORD count = ::GetProcessHeaps(64, heaps);
    SIZE_T used = 0;
    for (DWORD i = 0; i < count && i < 64; ++i) {
        if (!::HeapLock(heaps[i]))
            continue;
        PROCESS_HEAP_ENTRY entry{};
        while (::HeapWalk(heaps[i], &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                used += entry.cbData;
        }
        ::HeapUnlock(heaps[i]);
    }
    return used;
}

SIZE_T CommittedBytes(SIZE_T* peak = nullptr)
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters)))
        return 0;
    if (peak)
        *peak = counters.PeakPagefileUsage;
    return counters.PagefileUsage;
}

class CHost : public CWnd {
public:
    CXTPCommandBars* commandBars = nullptr;
    int made = 0;
    int failure = 0;
    size_t mostWaiting = 0;
    SIZE_T atSample = 0;
    SIZE_T atEnd = 0;
    SIZE_T heapAtSample = 0;
    SIZE_T heapAtEnd = 0;
    double loopMs = 0;
    bool keepMenus = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kRunLoop) {
            ::PostMessageW(m_hWnd, kNextMenu, 0, 0);
            LARGE_INTEGER from, to;
            ::QueryPerformanceCounter(&from);
            RunModalLoop(MLF_NOIDLEMSG);
            ::QueryPerformanceCounter(&to);
            loopMs = Milliseconds(from, to);
            return 0;
        }
        if (message == kNextMenu) {
            OpenAndCloseOneMenu();
            if (failure || made == kMenus) {
                atEnd = CommittedBytes();
                heapAtEnd = HeapBytesInUse();
                EndModalLoop(failure ? IDABORT : IDOK);
            } else {
                if (made == kSampleAt) {
                    atSample = CommittedBytes();
                    heapAtSample = HeapBytesInUse();
                }
                ::PostMessageW(m_hWnd, kNextMenu, 0, 0);
            }
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    // A program's context menu: made for the click, shown, closed, released.
    void OpenAndCloseOneMenu()
    {
        CXTPPopupBar* popup = CXTPCommandBars::CreatePopupBar(commandBars);
        if (!popup) {
            failure = 3;
            return;
        }
        popup->SetOwnerWindow(this);
        popup->SetContextMenu(TRUE);
        for (int i = 0; i < kItems; ++i) {
            CXTPControl* control = popup->GetControls()->Add(xtpControlButton, 1000 + i);
            if (!control) {
                failure = 4;
                break;
            }
            CString caption;
            caption.Format(L"Menu item %d", i);
            control->SetCaption(caption);
        }
        if (!failure && !popup->TrackAt(100, 50))
            failure = 5;
        CXTPCommandBars::EndAllTracking();
        if (!keepMenus)
            popup->InternalRelease();
        const size_t waiting = AfxGetWaitingObjectCount();
        if (waiting > mostWaiting)
            mostWaiting = waiting;
        ++made;
    }
};

int RunBench(bool keepMenus)
{
    CHost host;
    host.keepMenus = keepMenus;
    if (!host.CreateEx(0, AfxRegisterWndClass(0), L"lifetime bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600,
                       500, nullptr, nullptr))
        return 2;
    host.commandBars = new CXTPCommandBars;
    host.commandBars->SetSite(&host);
    host.commandBars->GetCommandBarsOptions()->animationType = xtpAnimateNone;
    host.SetForegroundWindow();
    Pump();

    ::PostMessageW(host.GetSafeHwnd(), kRunLoop, 0, 0);
    Pump();
    SIZE_T peak = 0;
    CommittedBytes(&peak);
    const size_t waitingAfter = AfxGetWaitingObjectCount();
    host.DestroyWindow();
    host.commandBars->InternalRelease();
    Pump();
    if (host.failure)
        return host.failure;
    if (host.made != kMenus)
        return 6;

    const long long sampleKiB = static_cast<long long>(host.atSample / 1024);
    const long long endKiB = static_cast<long long>(host.atEnd / 1024);
    const long long heapSampleKiB = static_cast<long long>(host.heapAtSample / 1024);
    const long long heapEndKiB = static_cast<long long>(host.heapAtEnd / 1024);
    std::printf("modal loop %d menus: %.0f ms; heap in use at %d: %lld KiB, at %d: %lld KiB, growth %lld KiB; "
                "committed at %d: %lld KiB, at %d: %lld KiB; peak %lld KiB; most waiting %zu; waiting after the "
                "loop %zu\n",
                kMenus, host.loopMs, kSampleAt, heapSampleKiB, kMenus, heapEndKiB, heapEndKiB - heapSampleKiB,
                kSampleAt, sampleKiB, kMenus, endKiB, static_cast<long long>(peak / 1024), host.mostWaiting,
                waitingAfter);
    return 0;
}

}   // namespace

int wmain(int argc, wchar_t** argv)
{
    CBenchApp app;
    const bool keepMenus = argc > 1 && std::wcscmp(argv[1], L"--keep") == 0;
    const int result = RunBench(keepMenus);
    std::fflush(stdout);
    return result;
}
