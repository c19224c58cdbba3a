// The saved-layout sample: a frame with a view and five panes that loads the pane layout
// "NormalLayout" from its profile (HKCU\Software\Tarnwick Tests\LayoutSample) when it starts and
// saves it when it closes. The restart tests run it twice in one prefix.
//
// Switches (any combination):
//   /arrange      rearranges the panes the way a user would, by real mouse input: the caption of
//                 4002's group is dragged onto the frame's right edge, the caption of the group of
//                 4003 and 4004 onto the caption of 4000's group (they become its tabs), and the pin
//                 of 4001's group is clicked (pinned to the bottom edge); then 4004 is floated in a
//                 window that is put in collapse mode and shrunk to its caption, and the pointer is
//                 parked in the screen's bottom-right corner
//   /report PATH  writes what the frame shows to PATH (UTF-8 lines, see WriteReport)
//   /close        closes the frame (saving the layout) once the above is done
//
// Exit code: 0, or 3 when an input step did not give the arrangement it should (the report then
// shows where it stopped).

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneAutoHidePanel.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPaneMiniWnd.h"
#include "toolkit/docking/XTPDockingPanePaintManager.h"
#include "toolkit/docking/XTPDockingPaneSplitterContainer.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"

#include "framework/window/Document.h"
#include "framework/window/FrameWnd.h"
#include "framework/window/View.h"
#include "framework/window/WinApp.h"

#include "tests/support/GuiSupport.h"

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr UINT LayoutSampleWork = WM_APP + 72;
constexpr UINT LayoutSampleIdle = 0x0363;    // the framework's idle update
constexpr wchar_t LayoutSampleName[] = L"NormalLayout";

class CLayoutSampleDoc : public CDocument {
    DECLARE_DYNCREATE(CLayoutSampleDoc)
};
IMPLEMENT_DYNCREATE(CLayoutSampleDoc, CDocument)

class CLayoutSampleView : public CView {
    DECLARE_DYNCREATE(CLayoutSampleView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CLayoutSampleView, CView)

// "<l,t,r,b>" in parent's client coordinates, with " hidden" when the window is not visible.
std::string LayoutSampleRect(HWND parent, HWND window)
{
    CRect rect;
    ::GetWindowRect(window, &rect);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    char text[64];
    std::snprintf(text, sizeof(text), "%ld,%ld,%ld,%ld%s", rect.left, rect.top, rect.right, rect.bottom,
                  ::IsWindowVisible(window) ? "" : " hidden");
    return text;
}

// Set when an input step did not give its arrangement. It lives outside the frame: the exit code
// is decided after the frame has deleted itself.
bool g_arrangeFailed = false;

class CLayoutSampleFrame : public CFrameWnd {
public:
    CXTPDockingPaneManager manager;
    CString commandLine;

    // Installs the manager with the four panes, then takes the saved layout when there is a
    // valid one.
    BOOL InitPanes()
    {
        if (!manager.InstallInFrame(this))
            return FALSE;
        CXTPDockingPane* tree = manager.CreatePane(4000, CRect(0, 0, 200, 120), xtpPaneDockLeft);
        manager.CreatePane(4001, CRect(0, 0, 150, 120), xtpPaneDockBottom);
        manager.CreatePane(4002, CRect(0, 0, 200, 150), xtpPaneDockBottom, tree);
        CXTPDockingPane* fourth = manager.CreatePane(4003, CRect(0, 0, 180, 120), xtpPaneDockTop);
        CXTPDockingPane* fifth = manager.CreatePane(4004, CRect(0, 0, 180, 120), xtpPaneDockTop);
        if (!tree || !fourth || !fifth)
            return FALSE;
        manager.AttachPane(fifth, fourth);
        // Collapse mode needs the drawn frames.
        manager.SetThemedFloatingFrames(TRUE);
        auto* saved = new CXTPDockingPaneLayout(&manager);
        if (saved->LoadFromProfile(LayoutSampleName))
            manager.ApplyLayout(saved);
        saved->InternalRelease();
        return TRUE;
    }

protected:
    std::map<int, HWND> m_clients;    // not owned: children of this frame, one per pane id

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == XTPWM_DOCKINGPANE_NOTIFY) {
            if (wParam == XTP_DPN_SHOWWINDOW) {
                auto* pane = reinterpret_cast<CXTPDockingPane*>(lParam);
                if (!pane->HasAttachedWindow()) {
                    HWND& client = m_clients[pane->GetID()];
                    if (!client)
                        client = ::CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD, 0, 0, 10, 10, m_hWnd, nullptr,
                                                   ::GetModuleHandleW(nullptr), nullptr);
                    pane->AttachWindow(client);
                }
            }
            return 0;
        }
        if (message == WM_CLOSE) {
            auto* layout = new CXTPDockingPaneLayout(&manager);
            manager.CopyLayoutTo(layout);
            layout->SaveToProfile(LayoutSampleName);
            layout->InternalRelease();
        }
        if (message == LayoutSampleWork) {
            OnWork();
            return 0;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }

    void OnWork()
    {
        if (commandLine.Find(L"/arrange") >= 0)
            Arrange();
        RecalcLayout();
        const int report = commandLine.Find(L"/report ");
        if (report >= 0) {
            CString path = commandLine.Mid(report + 8);
            const bool quoted = path.Left(1) == L"\"";
            if (quoted)
                path = path.Mid(1);
            const int end = path.Find(quoted ? L'"' : L' ');
            if (end >= 0)
                path = path.Left(end);
            WriteReport(path);
        }
        if (commandLine.Find(L"/close") >= 0)
            PostMessage(WM_CLOSE);
    }

    // Each step by the real mouse, as a user rearranges panes; each must give its arrangement
    // before the next starts, or the whole is given up (exit code 3).
    void Arrange()
    {
        // The first layout waits for the idle time, which has not come yet.
        RecalcLayout();
        Idle();
        if (!testsupport::BringToForeground(m_hWnd)) {
            g_arrangeFailed = true;
            return;
        }
        // 4002's caption onto the frame's right edge: the group docks there, across the height.
        const CPoint third = CaptionPoint(4002);
        const CRect top = manager.GetLayout()->m_pTopContainer->GetScreenRect();
        if (!DragCaption(third, {CPoint(third.x + 60, third.y + 40), CPoint(top.right + 8, top.CenterPoint().y)},
                         [&] { return IsAtRightEdge(4002); })) {
            g_arrangeFailed = true;
            return;
        }
        // The caption of 4003's group (4003 and 4004) onto 4000's caption: both become its tabs.
        const CPoint fourth = CaptionPoint(4003);
        const CPoint target = CaptionPoint(4000);
        if (!DragCaption(fourth, {CPoint(target.x + 40, target.y + 40), CPoint(target.x + 60, target.y)},
                         [&] { return GroupOf(4003) && GroupOf(4003) == GroupOf(4000); })) {
            g_arrangeFailed = true;
            return;
        }
        // 4001's pin: its group goes to the panel at the bottom edge.
        if (!ClickPin(4001)) {
            g_arrangeFailed = true;
            return;
        }
        // Out of the frame's way before anything floats or slides out under it.
        testsupport::MovePointerTo(
            CPoint(::GetSystemMetrics(SM_CXSCREEN) - 2, ::GetSystemMetrics(SM_CYSCREEN) - 2));
        auto* window = static_cast<CXTPDockingPaneMiniWnd*>(
            manager.FloatPane(manager.FindPaneById(4004), CRect(520, 140, 720, 360)));
        if (window) {
            window->ToggleCollapsed();
            window->Collapse(FALSE);    // shrunk now, not after the pointer stayed away
        }
    }

    // What the application's idle time does: delayed layouts and the focus check.
    void Idle()
    {
        testsupport::PumpPending();
        SendMessage(LayoutSampleIdle);
        manager.SendMessage(LayoutSampleIdle);
        testsupport::PumpPending();
    }

    CXTPDockingPaneTabbedContainer* GroupOf(int id)
    {
        CXTPDockingPane* pane = manager.FindPaneById(id);
        CXTPDockingPaneBase* container = pane ? pane->GetContainer() : nullptr;
        return container && container->GetType() == xtpPaneTypeTabbedContainer
                   ? static_cast<CXTPDockingPaneTabbedContainer*>(container)
                   : nullptr;
    }

    // Lays the frame out now (a move asks for the layout at the next idle time) and waits until
    // id's group has its window in place; false when it has none.
    bool SettleGroup(int id)
    {
        RecalcLayout();
        Idle();
        return testsupport::PumpUntil([&] {
            CXTPDockingPaneTabbedContainer* group = GroupOf(id);
            CRect rect;
            return group && group->GetSafeHwnd() && ::GetWindowRect(group->GetSafeHwnd(), &rect) &&
                   !rect.IsRectEmpty();
        });
    }

    // A point on the caption of id's group, away from its buttons; (-1, -1) when it has no window.
    CPoint CaptionPoint(int id)
    {
        CXTPDockingPaneTabbedContainer* group = GroupOf(id);
        if (!SettleGroup(id))
            return CPoint(-1, -1);
        CRect rect;
        ::GetWindowRect(group->GetSafeHwnd(), &rect);
        return CPoint(rect.left + 30, rect.top + manager.GetPaintManager()->GetCaptionHeight() / 2 + 1);
    }

    // id's group is the last child of a top splitter laid out in a row.
    bool IsAtRightEdge(int id)
    {
        auto* top = static_cast<CXTPDockingPaneSplitterContainer*>(manager.GetLayout()->m_pTopContainer);
        CXTPDockingPaneTabbedContainer* group = GroupOf(id);
        return group && top && top->IsHorizontal() && !top->GetPanes().empty() && top->GetPanes().back() == group;
    }

    // Presses at from, moves through path with the button held and lets go at its end; true once
    // arranged() holds after the drop.
    bool DragCaption(CPoint from, const std::vector<CPoint>& path, const std::function<bool()>& arranged)
    {
        if (from.x < 0 || !testsupport::MovePointerTo(from))
            return false;
        const bool released = testsupport::HoldLeftButtonWhile(m_hWnd, [&] {
            for (const CPoint& point : path)
                testsupport::MovePointerTo(point);
        });
        Idle();
        return released && testsupport::PumpUntil([&] {
                   Idle();
                   return arranged();
               });
    }

    bool ClickPin(int id)
    {
        if (!SettleGroup(id))
            return false;
        CXTPDockingPaneTabbedContainer* group = GroupOf(id);
        CXTPDockingPaneCaptionButton* pin = group->FindCaptionButton(XTP_IDS_DOCKINGPANE_AUTOHIDE);
        if (!pin || !testsupport::PumpUntil([&] { return !pin->GetRect().IsRectEmpty(); }))
            return false;
        CPoint point = pin->GetRect().CenterPoint();
        ::ClientToScreen(group->GetSafeHwnd(), &point);
        if (!testsupport::ClickAt(point))
            return false;
        return testsupport::PumpUntil([&] {
            Idle();
            CXTPDockingPaneTabbedContainer* now = GroupOf(id);
            CXTPDockingPaneBase* holder = now ? now->GetContainer() : nullptr;
            return holder && holder->GetType() == xtpPaneTypeAutoHidePanel;
        });
    }

    CXTPDockingPaneMiniWnd* FloatingWindowOf(CXTPDockingPane* pane)
    {
        for (CXTPDockingPaneBase* node : manager.GetLayout()->GetObjects()) {
            if (!pane || node->GetType() != xtpPaneTypeMiniWnd)
                continue;
            // (a floating window holds its panes through its top container)
            CXTPDockingPaneBase* top = static_cast<CXTPDockingPaneMiniWnd*>(node)->GetTopContainer();
            if (top && top->ContainsPane(pane))
                return static_cast<CXTPDockingPaneMiniWnd*>(node);
        }
        return nullptr;
    }

    // "pane <id> closed", "pane <id> hidden side=<0..3> tabs=<ids> panel=<l,t,r,b>" or
    // "pane <id> tabs=<ids> selected=<0|1> rect=<l,t,r,b>" for each pane (rectangles of the
    // group's or the panel's window in the frame's client coordinates, followed by " hidden" when
    // the window is not visible), then
    // "view rect=<l,t,r,b>" and "tree <nodes>" (the docked tree without empty groups: types,
    // tabs and orientations), then "floating 4004 window=<l,t,r,b> collapsed=<0|1>
    // expanded=<height>" (screen coordinates) or "floating 4004 none".
    void WriteReport(const CString& path)
    {
        FILE* file = _wfopen(path, L"wb");
        if (!file)
            return;
        for (int id = 4000; id <= 4003; ++id) {
            CXTPDockingPane* pane = manager.FindPaneById(id);
            auto* group = pane ? static_cast<CXTPDockingPaneTabbedContainer*>(pane->GetContainer()) : nullptr;
            if (!group) {
                std::fprintf(file, "pane %d closed\n", id);
                continue;
            }
            std::string tabs;
            for (CXTPDockingPaneBase* tab : group->GetPanes())
                tabs += (tabs.empty() ? "" : ",") + std::to_string(static_cast<CXTPDockingPane*>(tab)->GetID());
            CXTPDockingPaneBase* holder = group->GetContainer();
            if (holder && holder->GetType() == xtpPaneTypeAutoHidePanel) {
                auto* panel = static_cast<CXTPDockingPaneAutoHidePanel*>(holder);
                std::fprintf(file, "pane %d hidden side=%d tabs=%s panel=%s\n", id, panel->GetDirection(),
                             tabs.c_str(),
                             panel->GetSafeHwnd() ? LayoutSampleRect(m_hWnd, panel->GetSafeHwnd()).c_str() : "none");
                continue;
            }
            std::fprintf(file, "pane %d tabs=%s selected=%d rect=%s\n", id, tabs.c_str(),
                         group->GetSelectedPane() == pane ? 1 : 0,
                         group->GetSafeHwnd() ? LayoutSampleRect(m_hWnd, group->GetSafeHwnd()).c_str() : "none");
        }
        std::fprintf(file, "view rect=%s\n", LayoutSampleRect(m_hWnd, ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST)).c_str());
        std::fprintf(file, "tree %s\n", DescribeTree(manager.GetLayout()->m_pTopContainer).c_str());
        CXTPDockingPaneMiniWnd* window = FloatingWindowOf(manager.FindPaneById(4004));
        if (window && window->GetSafeHwnd()) {
            CRect rect;
            ::GetWindowRect(window->GetSafeHwnd(), &rect);
            std::fprintf(file, "floating 4004 window=%ld,%ld,%ld,%ld collapsed=%d expanded=%d\n", rect.left,
                         rect.top, rect.right, rect.bottom, window->IsCollapsed() ? 1 : 0, window->GetExpandedHeight());
        } else {
            std::fprintf(file, "floating 4004 none\n");
        }
        std::fclose(file);
    }

    static std::string DescribeTree(CXTPDockingPaneBase* node)
    {
        switch (node->GetType()) {
        case xtpPaneTypeClient:
            return "client";
        case xtpPaneTypeTabbedContainer: {
            std::string text = "tabs(";
            for (CXTPDockingPaneBase* pane : static_cast<CXTPDockingPaneTabbedContainer*>(node)->GetPanes())
                text += std::to_string(static_cast<CXTPDockingPane*>(pane)->GetID()) + " ";
            return text + ")";
        }
        case xtpPaneTypeSplitterContainer: {
            auto* splitter = static_cast<CXTPDockingPaneSplitterContainer*>(node);
            std::string text = splitter->IsHorizontal() ? "row(" : "column(";
            for (CXTPDockingPaneBase* child : splitter->GetPanes()) {
                // Empty groups take no room; whether one is kept as a pane's holder is no
                // concern of what the frame shows.
                if (child->GetType() != xtpPaneTypeClient && child->IsEmpty())
                    continue;
                text += DescribeTree(child) + " ";
            }
            return text + ")";
        }
        default:
            return "type" + std::to_string(node->GetType());
        }
    }
};

class CLayoutSampleApp : public CWinApp {
public:
    CLayoutSampleApp() : CWinApp(L"LayoutSample") {}
    BOOL InitInstance() override
    {
        SetRegistryKey(L"Tarnwick Tests");
        auto* doc = new CLayoutSampleDoc();
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CLayoutSampleView);
        context.m_pCurrentDoc = doc;
        auto* frame = new CLayoutSampleFrame();
        frame->commandLine = m_lpCmdLine ? m_lpCmdLine : L"";
        if (!frame->Create(nullptr, L"Layout Sample", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600), nullptr, nullptr,
                           0, &context))
            return FALSE;
        m_pMainWnd = frame;
        if (!frame->InitPanes())
            return FALSE;
        frame->InitialUpdateFrame(doc, TRUE);
        frame->ShowWindow(SW_SHOW);
        frame->UpdateWindow();
        frame->PostMessage(LayoutSampleWork);
        return TRUE;
    }
    int ExitInstance() override
    {
        const int code = CWinApp::ExitInstance();
        return g_arrangeFailed ? 3 : code;
    }
};

CLayoutSampleApp theApp;

}    // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show)
{
    return AfxWinMain(instance, previous, commandLine, show);
}
