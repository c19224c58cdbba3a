// The tree view with multiple selection over 20,000 items (200 expanded folders of 100 items).
// Times, in a real window, SelectAll, a Shift+click range from the first item to the last (the
// press handled as the tree handles a real one, its release already queued) and one full paint
// (WM_PAINT on the whole client area, with the owner-drawn labels). Each figure is the median of
// five runs. The time to fill the tree comes first, on a line of its own; the last line is
// "tree select-all: <ms> ms; range: <ms> ms; paint: <ms> ms".
//
// Before it, for comparison, the same select-all done with the platform's own selected bit: a
// plain platform tree of the same items, each visible item in turn told TVN_SELCHANGING, given
// TVIS_SELECTED through TVM_SETITEM and told TVN_SELCHANGED (what a selection kept in the
// platform's state bit costs per item), timed once over every item and printed as
// "platform bit select-all: <ms> ms (<items> items)".

#include "bench/src/support/BenchTiming.h"

#include "framework/window/WinApp.h"
#include "toolkit/foundation/XTPTreeView.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace bench;

namespace {

LARGE_INTEGER Now()
{
    LARGE_INTEGER at;
    ::QueryPerformanceCounter(&at);
    return at;
}

constexpr int kFolders = 200;
constexpr int kItemsPerFolder = 100;
constexpr int kRuns = 5;

class CBenchApp : public CWinApp {
public:
    CBenchApp() : CWinApp(L"Tree Bench") {}
};

}    // namespace

int wmain()
{
    CBenchApp app;
    CWnd host;
    if (!host.CreateEx(0, AfxRegisterWndClass(0), L"tree bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 700,
                       nullptr, nullptr))
        return 2;
    auto* view = new CXTPTreeView;    // deletes itself when its window is destroyed
    if (!view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                      CRect(0, 0, 580, 660), &host, AFX_IDW_PANE_FIRST, nullptr))
        return 3;
    view->EnableMultiSelect(TRUE);
    CTreeCtrl& tree = view->GetTreeCtrl();
    LARGE_INTEGER fillFrom, fillTo;
    ::QueryPerformanceCounter(&fillFrom);
    tree.SendMessage(WM_SETREDRAW, FALSE);
    HTREEITEM first = nullptr, last = nullptr;
    for (int folder = 0; folder < kFolders; ++folder) {
        CString name;
        name.Format(L"Folder %03d", folder);
        HTREEITEM parent = tree.InsertItem(name);
        if (!first)
            first = parent;
        for (int item = 0; item < kItemsPerFolder; ++item) {
            name.Format(L"file%05d.dll", folder * kItemsPerFolder + item);
            last = tree.InsertItem(name, parent);
        }
        tree.Expand(parent, TVE_EXPAND);
    }
    tree.SendMessage(WM_SETREDRAW, TRUE);
    ::QueryPerformanceCounter(&fillTo);
    host.SetForegroundWindow();
    view->SetFocus();
    host.UpdateWindow();
    Pump();
    const UINT expected = kFolders * (kItemsPerFolder + 1);
    std::fprintf(stderr, "tree filled: %u items in %.0f ms\n", expected, Milliseconds(fillFrom, fillTo));

    std::vector<double> selectAll, range, paint;
    for (int run = 0; run < kRuns; ++run) {
        view->SelectItem(first);
        Pump();
        selectAll.push_back(Time([&] { view->SelectAll(TRUE); }));
        std::fprintf(stderr, "toolkit select-all, run %d: %.0f ms\n", run + 1, selectAll.back());
        if (view->GetSelectedCount() != expected)
            return 4;

        // The range: the caret is the first item, the press on the last item's label is
        // Shift+click, and the release waits in the queue so the click ends at once.
        view->SelectItem(first);
        view->SelectAll(FALSE);
        view->SelectItem(first);
        tree.EnsureVisible(last);
        Pump();
        RECT label{};
        std::memcpy(&label, &last, sizeof(last));
        view->SendMessage(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label));
        const LPARAM at = MAKELPARAM(label.left + 3, (label.top + label.bottom) / 2);
        view->PostMessage(WM_LBUTTONUP, MK_SHIFT, at);
        range.push_back(Time([&] { view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, at); }));
        Pump();
        if (view->GetSelectedCount() != expected)
            return 5;

        view->Invalidate(FALSE);
        paint.push_back(Time([&] { view->UpdateWindow(); }));
        tree.EnsureVisible(first);
        Pump();
    }
    // The platform's own bit, on a plain tree of the same items in the same place.
    view->ShowWindow(SW_HIDE);
    CTreeCtrl plain;
    if (!plain.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, CRect(0, 0, 580, 660),
                      &host, 2))
        return 6;
    plain.SendMessage(WM_SETREDRAW, FALSE);
    for (int folder = 0; folder < kFolders; ++folder) {
        CString name;
        name.Format(L"Folder %03d", folder);
        HTREEITEM parent = plain.InsertItem(name);
        for (int item = 0; item < kItemsPerFolder; ++item) {
            name.Format(L"file%05d.dll", folder * kItemsPerFolder + item);
            plain.InsertItem(name, parent);
        }
        plain.Expand(parent, TVE_EXPAND);
    }
    plain.SendMessage(WM_SETREDRAW, TRUE);
    plain.SetFocus();
    host.UpdateWindow();
    Pump();
    UINT platformSelected = 0;
    const LARGE_INTEGER platformFrom = Now();
    const double platformAll = Time([&] {
        NMTREEVIEWW notice{};
        notice.hdr.hwndFrom = plain.m_hWnd;
        notice.hdr.idFrom = 2;
        for (HTREEITEM item = plain.GetRootItem(); item; item = plain.GetNextItem(item, TVGN_NEXTVISIBLE)) {
            TVITEMW change{};
            change.mask = TVIF_HANDLE | TVIF_STATE;
            change.hItem = item;
            change.state = TVIS_SELECTED;
            change.stateMask = TVIS_SELECTED;
            notice.itemNew = change;
            notice.itemNew.mask |= TVIF_PARAM;
            notice.hdr.code = TVN_SELCHANGINGW;
            host.SendMessage(WM_NOTIFY, 2, reinterpret_cast<LPARAM>(&notice));
            plain.SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change));
            notice.hdr.code = TVN_SELCHANGEDW;
            host.SendMessage(WM_NOTIFY, 2, reinterpret_cast<LPARAM>(&notice));
            // (a line now and then on the unbuffered error stream: a slow run shows how far it got)
            if (++platformSelected % 2000 == 0)
                std::fprintf(stderr, "platform bit: %u items in %.0f ms\n", platformSelected,
                             Milliseconds(platformFrom, Now()));
        }
        // and the one repaint the toolkit's select-all ends with
        plain.UpdateWindow();
    });
    for (HTREEITEM item = plain.GetRootItem(); item; item = plain.GetNextItem(item, TVGN_NEXTVISIBLE)) {
        if (!(plain.GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED))
            return 7;
    }
    std::printf("platform bit select-all: %.0f ms (%u items)\n", platformAll, platformSelected);

    // The filling is timed apart: it is not part of the goal, but it must not be what makes the
    // bench slow.
    std::printf("tree setup (insert and expand %u items): %.0f ms\n", expected, Milliseconds(fillFrom, fillTo));
    std::printf("tree select-all: %.0f ms; range: %.0f ms; paint: %.0f ms\n", Median(selectAll), Median(range),
                Median(paint));
    host.DestroyWindow();
    return 0;
}
