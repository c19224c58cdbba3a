// Relayout of a frame with 30 docked panes: four groups, one at each side of the frame, each a
// chain of panes docked beside the previous one in alternating directions, so the splitters nest
// three deep and more. The frame is resized 200 times between 800 x 600 and 1024 x 740 and
// repainted with all its children after each resize; the figure is the median of five runs,
// divided by the number of resizes. Beside it, the platform's floor: a frame of plain windows,
// the same tree (a plain window for each of the docking frame's windows, under the same parent),
// each painting a caption, a border and a few lines of text with plain GDI, resized the same way
// with every child window that changes moved to the rectangle its counterpart has, all in one
// deferred-position batch, then repainted. The runs of the two alternate, so a machine that gets
// busier slows both. Then the arrangement is saved to the registry store, loaded back and applied
// to the frame (which lays it out and repaints) 50 times; that figure is the median of five runs
// per cycle. With "--count" it first reports what one resize, one round of the plain windows and
// one save, load and apply cost in system calls, messages and allocations (figures a loaded
// machine does not blur), and the time of each of save, load and apply. Last, a multi-row tab
// strip of 200 tabs with captions of mixed lengths in rows 200 pixels long (a long, narrow side
// strip: many short justified rows) is laid out 20 times; the figure is the median of five runs
// per layout, with the rows and the calls of the row fill.
#include "bench/src/support/CallCounter.h"
#include "bench/src/support/BenchTiming.h"

#include "framework/window/Document.h"
#include "framework/window/FrameWnd.h"
#include "framework/window/View.h"
#include "framework/window/WinApp.h"
#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPTabPaintManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <map>
#include <new>
#include <vector>

using namespace bench;

namespace {

long g_allocations = 0;

// Messages the windows of this thread handle, by kind.
enum CountedMessage { kMessagePaint, kMessageEraseBackground, kMessageMoved, kMessageMovedAgain, kMessageCreate,
                      kMessageDestroy, kMessageCount };
long g_messageCounts[kMessageCount];
// The windows moved since the last resize began: a second move of one is work the floor does not do.
std::map<HWND, int> g_movedWindows;

void CountMessage(UINT message, const WINDOWPOS* position)
{
    if (message == WM_WINDOWPOSCHANGED && position &&
        (position->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE) &&
        ++g_movedWindows[position->hwnd] == 2)
        ++g_messageCounts[kMessageMovedAgain];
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
    static const char* const messageNames[kMessageCount] = {"WM_PAINT",  "WM_ERASEBKGND", "moved",
                                                            "moved again", "WM_CREATE", "WM_DESTROY"};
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

// ---- the plain windows ------------------------------------------------------------------------

constexpr wchar_t kPlainClass[] = L"TarnwickBenchPlain";
constexpr int kPlainCaptionHeight = 16;
constexpr int kPlainTextLines = 3;
constexpr int kPlainLineHeight = 14;

// What a plain child window does for itself: a border, a caption with its text, a few lines.
LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return ::DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(window, &paint);
    RECT client;
    ::GetClientRect(window, &client);
    ::FrameRect(dc, &client, ::GetSysColorBrush(COLOR_WINDOWFRAME));
    RECT caption = {client.left + 1, client.top + 1, client.right - 1, client.top + 1 + kPlainCaptionHeight};
    ::FillRect(dc, &caption, ::GetSysColorBrush(COLOR_ACTIVECAPTION));
    HGDIOBJ font = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_CAPTIONTEXT));
    RECT title = caption;
    title.left += 4;
    ::DrawTextW(dc, L"Plain pane", -1, &title, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
    ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    for (int line = 0; line < kPlainTextLines; ++line) {
        static const wchar_t text[] = L"A line of plain text";
        ::TextOutW(dc, client.left + 4, caption.bottom + 2 + line * kPlainLineHeight, text,
                   static_cast<int>(std::size(text) - 1));
    }
    ::SelectObject(dc, font);
    ::EndPaint(window, &paint);
    return 0;
}

// One window of the docking frame's tree and its place in its parent at each of the two sizes.
struct TreeWindow {
    HWND docking;
    HWND parent;          // the docking frame's window that is its parent
    DWORD style;
    RECT at[2];           // [0] with the frame large, [1] small
    HWND plain = nullptr;
};

// The docking frame's child windows, depth first, each before its children.
void CollectTree(HWND parent, std::vector<TreeWindow>& tree)
{
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        TreeWindow entry{child, parent, static_cast<DWORD>(::GetWindowLongPtrW(child, GWL_STYLE)), {}};
        tree.push_back(entry);
        CollectTree(child, tree);
    }
}

RECT RectInParent(HWND window)
{
    RECT rect;
    ::GetWindowRect(window, &rect);
    ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The plain frame: a counterpart of every window of the tree, under the counterpart of its
// parent, shown or hidden and clipping as the original does, placed as at the given size.
HWND MakePlainFrame(HWND dockingFrame, std::vector<TreeWindow>& tree, int size)
{
    WNDCLASSW plainClass{};
    plainClass.style = CS_HREDRAW | CS_VREDRAW;
    plainClass.lpfnWndProc = PlainWindowProc;
    plainClass.hInstance = ::GetModuleHandleW(nullptr);
    plainClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    plainClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    plainClass.lpszClassName = kPlainClass;
    ::RegisterClassW(&plainClass);
    RECT frameRect;
    ::GetWindowRect(dockingFrame, &frameRect);
    HWND frame = ::CreateWindowExW(0, kPlainClass, L"plain bench", WS_OVERLAPPEDWINDOW, frameRect.left, frameRect.top,
                                   frameRect.right - frameRect.left, frameRect.bottom - frameRect.top, nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
    std::map<HWND, HWND> counterpart{{dockingFrame, frame}};
    for (TreeWindow& entry : tree) {
        const RECT& rect = entry.at[size];
        const DWORD style = WS_CHILD | (entry.style & (WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
        entry.plain = ::CreateWindowExW(0, kPlainClass, L"", style, rect.left, rect.top, rect.right - rect.left,
                                        rect.bottom - rect.top, counterpart[entry.parent], nullptr,
                                        ::GetModuleHandleW(nullptr), nullptr);
        counterpart[entry.docking] = entry.plain;
    }
    return frame;
}

// The two frames take turns on the screen, each measured while the other is hidden.
void ShowOnly(HWND shown, HWND hidden)
{
    ::ShowWindow(hidden, SW_HIDE);
    ::ShowWindow(shown, SW_SHOWNOACTIVATE);
    ::RedrawWindow(shown, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump();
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

// A strip with nothing around it: laid out only when the bench asks.
class CBenchStrip : public CXTPTabManager {
public:
    explicit CBenchStrip(CXTPTabPaintManager* paint) : m_paint(paint) { m_paint->AddAtom(this); }
    ~CBenchStrip() override { m_paint->RemoveAtom(this); }
    CXTPTabPaintManager* GetPaintManager() const override { return m_paint; }
    void RedrawControl(const RECT*, BOOL) override {}
    BOOL DrawIcon(CDC*, CPoint, CXTPTabManagerItem*, BOOL, CSize&) const override { return FALSE; }
    void Reposition() override {}

private:
    CXTPTabPaintManager* m_paint;    // not owned
};

// The 200-tab multi-row layout: milliseconds per layout, with its rows and row-fill calls.
struct StripFigures {
    double ms = 0;
    int rows = 0;
    int calls = 0;
};

StripFigures TimeManyTabRows()
{
    constexpr int kTabs = 200;
    constexpr int kLayouts = 20;
    CXTPTabPaintManager paint;
    paint.SetLayout(xtpTabLayoutMultiRow);
    paint.m_bMultiRowJustified = TRUE;
    CBenchStrip strip(&paint);
    unsigned seed = 47;
    for (int i = 0; i < kTabs; ++i) {
        seed = seed * 1103515245u + 12345u;
        CString caption(L"Pane ");
        for (unsigned n = (seed >> 16) % 12; n > 0; --n)
            caption += L'w';
        strip.InsertItem(i)->SetCaption(caption);
    }
    HDC screen = ::GetDC(nullptr);
    CDC* dc = CDC::FromHandle(screen);
    std::vector<double> runs;
    for (int run = 0; run < kRuns; ++run) {
        runs.push_back(Time([&] {
            for (int i = 0; i < kLayouts; ++i)
                paint.RepositionTabControl(&strip, dc, CRect(0, 0, 200, 4000));
        }));
    }
    ::ReleaseDC(nullptr, screen);
    return {Median(runs) / kLayouts, strip.GetRowCount(), paint.m_nFillRowsCalls};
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

    constexpr int kWidths[2] = {1024, 800};
    constexpr int kHeights[2] = {740, 600};
    auto layout = [&](int i) {
        frame->SetWindowPos(nullptr, 0, 0, kWidths[i % 2], kHeights[i % 2], SWP_NOMOVE | SWP_NOZORDER);
    };
    auto repaint = [&] {
        // UpdateWindow for the frame and each of its children.
        ::RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    };
    auto resize = [&](int i) {
        layout(i);
        repaint();
    };

    // Where each window of the docking frame goes at each size; the plain frame copies it.
    std::vector<TreeWindow> tree;
    CollectTree(frame->m_hWnd, tree);
    for (int size = 0; size < 2; ++size) {
        resize(size);
        Pump();
        for (TreeWindow& entry : tree)
            entry.at[size] = RectInParent(entry.docking);
    }
    const HWND plainFrame = MakePlainFrame(frame->m_hWnd, tree, 1);
    // The windows that change between the two sizes: what the resize has to move.
    std::vector<const TreeWindow*> moving;
    for (const TreeWindow& entry : tree) {
        if (!SameRect(entry.at[0], entry.at[1]))
            moving.push_back(&entry);
    }
    auto layoutPlain = [&](int i) {
        const int size = i % 2;
        ::SetWindowPos(plainFrame, nullptr, 0, 0, kWidths[size], kHeights[size], SWP_NOMOVE | SWP_NOZORDER);
        HDWP batch = ::BeginDeferWindowPos(static_cast<int>(moving.size()));
        for (const TreeWindow* entry : moving) {
            const RECT& rect = entry->at[size];
            if (batch)
                batch = ::DeferWindowPos(batch, entry->plain, nullptr, rect.left, rect.top, rect.right - rect.left,
                                         rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (batch)
            ::EndDeferWindowPos(batch);
    };
    auto repaintPlain = [&] { ::RedrawWindow(plainFrame, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); };
    auto resizePlain = [&](int i) {
        layoutPlain(i);
        repaintPlain();
    };
    // The floor only means something if the plain windows really land where the docking ones do.
    ShowOnly(plainFrame, frame->m_hWnd);
    for (int size = 0; size < 2; ++size) {
        resizePlain(size);
        for (const TreeWindow& entry : tree) {
            if (!SameRect(RectInParent(entry.plain), entry.at[size])) {
                std::printf("docking: the plain windows do not follow the docking frame's\n");
                return 6;
            }
        }
    }
    ShowOnly(frame->m_hWnd, plainFrame);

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
        // Each resize in two halves, timed apart: the layout with its moves, then the repaint.
        double halves[2] = {};
        auto countedRounds = [&](auto& first, auto& second) {
            halves[0] = halves[1] = 0;
            for (int i = 0; i < kCountedResizes; ++i) {
                g_movedWindows.clear();
                halves[0] += Time([&] { first(i); });
                halves[1] += Time([&] { second(); });
            }
        };
        CallSnapshot before = CallSnapshot::Take();
        countedRounds(layout, repaint);
        CallSnapshot after = CallSnapshot::Take();
        PrintCounts("per resize", before, after, kCountedResizes);
        std::printf("counts: times per resize: layout %.2f ms, repaint %.2f ms\n", halves[0] / kCountedResizes,
                    halves[1] / kCountedResizes);
        Pump();
        CallSnapshot saving{}, loading{}, applying{}, start{};
        double phaseTimes[3] = {};
        for (int i = 0; i < kCountedCycles; ++i) {
            LARGE_INTEGER t0, t1, t2, t3;
            start = CallSnapshot::Take();
            ::QueryPerformanceCounter(&t0);
            save();
            ::QueryPerformanceCounter(&t1);
            const CallSnapshot saved = CallSnapshot::Take();
            CXTPDockingPaneLayout* loaded = load();
            ::QueryPerformanceCounter(&t2);
            const CallSnapshot loadedAt = CallSnapshot::Take();
            if (!loaded) {
                std::printf("docking: the saved layout did not load back\n");
                return 5;
            }
            apply(loaded);
            ::QueryPerformanceCounter(&t3);
            Pump();
            const CallSnapshot end = CallSnapshot::Take();
            phaseTimes[0] += Milliseconds(t0, t1);
            phaseTimes[1] += Milliseconds(t1, t2);
            phaseTimes[2] += Milliseconds(t2, t3);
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
        std::printf("counts: times: save %.2f ms, load %.2f ms, apply %.2f ms\n", phaseTimes[0] / kCountedCycles,
                    phaseTimes[1] / kCountedCycles, phaseTimes[2] / kCountedCycles);
        ShowOnly(plainFrame, frame->m_hWnd);
        const CallSnapshot floorFrom = CallSnapshot::Take();
        countedRounds(layoutPlain, repaintPlain);
        PrintCounts("per plain round", floorFrom, CallSnapshot::Take(), kCountedResizes);
        std::printf("counts: times per plain round: layout %.2f ms, repaint %.2f ms\n", halves[0] / kCountedResizes,
                    halves[1] / kCountedResizes);
        std::printf("counts: plain windows: %d, of which %d move at each resize\n", static_cast<int>(tree.size()),
                    static_cast<int>(moving.size()));
        ShowOnly(frame->m_hWnd, plainFrame);
        ::UnhookWindowsHookEx(sent);
        ::UnhookWindowsHookEx(posted);
        std::fflush(stdout);
    }

    std::vector<double> runs;
    std::vector<double> plainRuns;
    for (int run = 0; run < kRuns; ++run) {
        runs.push_back(Time([&] {
            for (int i = 0; i < kResizes; ++i)
                resize(i);
        }));
        Pump();
        ShowOnly(plainFrame, frame->m_hWnd);
        plainRuns.push_back(Time([&] {
            for (int i = 0; i < kResizes; ++i)
                resizePlain(i);
        }));
        Pump();
        ShowOnly(frame->m_hWnd, plainFrame);
    }
    const double relayout = Median(runs) / kResizes;
    const double plain = Median(plainRuns) / kResizes;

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
    std::printf("docking: plain windows %.2f ms per resize (%d windows, %d moved at each)\n", plain,
                static_cast<int>(tree.size()), static_cast<int>(moving.size()));
    std::printf("docking: relayout %.2f ms per resize (%.2fx the plain windows), save+load+apply %.2f ms (%d panes)\n",
                relayout, relayout / plain, Median(cycles) / kLayoutCycles, made);
    const StripFigures strip = TimeManyTabRows();
    std::printf("docking: 200-tab multi-row layout %.3f ms (%d rows, %d row-fill calls)\n", strip.ms, strip.rows,
                strip.calls);
    ::DestroyWindow(plainFrame);
    frame->DestroyWindow();
    return 0;
}
