// The saved-layout sample: a frame with a view and four panes that loads the pane layout
// "NormalLayout" from its profile (HKCU\Software\Tarnwick Tests\LayoutSample) when it starts and
// saves it when it closes. The restart tests run it twice in one prefix.
//
// Switches (any combination):
//   /arrange      rearranges the panes: the group of 4002 moves to the right edge of the frame,
//                 4003 joins the tabs of 4000, 4001 is pinned to the frame's bottom edge and 4004
//                 floats in a window that is put in collapse mode and shrunk to its caption
//   /report PATH  writes what the frame shows to PATH (UTF-8 lines, see WriteReport)
//   /close        closes the frame (saving the layout) once the above is done

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneAutoHidePanel.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPaneMiniWnd.h"
#include "toolkit/docking/XTPDockingPaneSplitterContainer.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"

#include "framework/window/Document.h"
#include "framework/window/FrameWnd.h"
#include "framework/window/View.h"
#include "framework/window/WinApp.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr UINT LayoutSampleWork = WM_APP + 72;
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

std::string LayoutSampleRect(HWND parent, HWND window)
{
    CRect rect;
    ::GetWindowRect(window, &rect);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    char text[64];
    std::snprintf(text, sizeof(text), "%ld,%ld,%ld,%ld", rect.left, rect.top, rect.right, rect.bottom);
    return text;
}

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

    // Through the manager's own operations: a group taken out of its place and docked at the
    // frame's right edge, a pane moved into another group, a pane pinned away.
    void Arrange()
    {
        CXTPDockingPane* tree = manager.FindPaneById(4000);
        CXTPDockingPane* third = manager.FindPaneById(4002);
        CXTPDockingPane* fourth = manager.FindPaneById(4003);
        manager.DockPane(third->GetContainer(), xtpPaneDockRight);
        manager.AttachPane(fourth, tree->GetContainer());
        manager.HidePaneById(4001);
        auto* window = static_cast<CXTPDockingPaneMiniWnd*>(
            manager.FloatPane(manager.FindPaneById(4004), CRect(520, 140, 720, 360)));
        if (window) {
            window->ToggleCollapsed();
            window->Collapse(FALSE);    // shrunk now, not after the pointer stayed away
        }
    }

    CXTPDockingPaneMiniWnd* FloatingWindowOf(CXTPDockingPane* pane)
    {
        for (CXTPDockingPaneBase* node : manager.GetLayout()->GetObjects()) {
            if (pane && node->GetType() == xtpPaneTypeMiniWnd && node->ContainsPane(pane))
                return static_cast<CXTPDockingPaneMiniWnd*>(node);
        }
        return nullptr;
    }

    // "pane <id> closed", "pane <id> hidden side=<0..3> tabs=<ids> panel=<l,t,r,b>" or
    // "pane <id> tabs=<ids> selected=<0|1> rect=<l,t,r,b>" for each pane (rectangles of the
    // group's or the panel's window in the frame's client coordinates), then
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
};

CLayoutSampleApp theApp;

}    // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show)
{
    return AfxWinMain(instance, previous, commandLine, show);
}
