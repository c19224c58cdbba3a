#pragma once
// A frame with a view and a pane manager for the docking GUI tests: the owner gives every pane a
// list box, records the owner's actions (activation left out) and context-menu requests, and
// vetoes one action of one pane while told to. Include it in one source of a test program: it defines the document and view
// classes.
#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"

#include "framework/window/Document.h"
#include "framework/window/FrameWnd.h"
#include "framework/window/View.h"
#include "framework/window/WinApp.h"

#include "PaneListBox.h"
#include "tests/support/GuiSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace dockingtests {

class CDockingTestApp : public CWinApp {
public:
    CDockingTestApp() : CWinApp(L"Docking Tests") {}
};

class CDockingTestDoc : public CDocument {
    DECLARE_DYNCREATE(CDockingTestDoc)
};
IMPLEMENT_DYNCREATE(CDockingTestDoc, CDocument)

class CDockingTestView : public CView {
    DECLARE_DYNCREATE(CDockingTestView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CDockingTestView, CView)

struct ActionRecord {
    int action;
    int pane;
    bool operator==(const ActionRecord& other) const { return action == other.action && pane == other.pane; }
};

inline void PrintTo(const ActionRecord& record, std::ostream* out)
{
    *out << "{" << record.action << ", " << record.pane << "}";
}

class CDockingTestFrame : public CFrameWnd {
public:
    CXTPDockingPaneManager manager;
    std::vector<ActionRecord> records;
    std::vector<XTP_DOCKINGPANE_CLICK> menus;    // the context-menu requests, in order
    std::vector<int> asked;    // the panes that asked for their window (notification 1), in order
    int vetoAction = -1;
    int vetoPane = 0;    // 0: every pane

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != XTPWM_DOCKINGPANE_NOTIFY)
            return CFrameWnd::WindowProc(message, wParam, lParam);
        if (wParam == XTP_DPN_SHOWWINDOW) {
            auto* pane = reinterpret_cast<CXTPDockingPane*>(lParam);
            asked.push_back(pane->GetID());
            AttachTestListBox(pane, m_hWnd);
        } else if (wParam == XTP_DPN_CONTEXTMENU) {
            menus.push_back(*reinterpret_cast<XTP_DOCKINGPANE_CLICK*>(lParam));
        } else if (wParam == XTP_DPN_ACTION) {
            auto* record = reinterpret_cast<XTP_DOCKINGPANE_ACTION*>(lParam);
            if (record->action == xtpPaneActionActivated || record->action == xtpPaneActionDeactivated)
                return 0;
            const int id = record->pPane ? record->pPane->GetID() : 0;
            if (record->action == vetoAction && (vetoPane == 0 || id == vetoPane))
                record->bCancel = TRUE;
            records.push_back({record->action, id});
        }
        return 0;
    }
};

// The frame at rect with panes of the ids in one tab group docked at the left, titled
// "Pane <id>", shown in front.
class DockingFrameTest : public ::testing::Test {
protected:
    CDockingTestApp app;
    CDockingTestFrame* frame = nullptr;
    CView* view = nullptr;

    void MakeFrame(CRect rect, std::initializer_list<int> ids)
    {
        ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
        auto* doc = new CDockingTestDoc();
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CDockingTestView);
        context.m_pCurrentDoc = doc;
        frame = new CDockingTestFrame();
        ASSERT_TRUE(frame->Create(nullptr, L"Docking tests", WS_OVERLAPPEDWINDOW, rect, nullptr, nullptr, 0, &context));
        ASSERT_TRUE(Manager().InstallInFrame(frame));
        CXTPDockingPane* first = nullptr;
        for (int id : ids) {
            CXTPDockingPane* pane = Manager().CreatePane(id, CRect(0, 0, 160, 120), xtpPaneDockLeft);
            ASSERT_NE(pane, nullptr);
            pane->SetTitle(CString(L"Pane ") + CString(std::to_wstring(id).c_str()));
            if (first)
                Manager().AttachPane(pane, first);
            else
                first = pane;
        }
        frame->InitialUpdateFrame(doc, TRUE);
        frame->ShowWindow(SW_SHOW);
        view = frame->GetActiveView();
        ASSERT_TRUE(testsupport::BringToForeground(frame->m_hWnd));
        Idle();
    }
    void TearDown() override
    {
        testsupport::ReleaseHeldButtons();
        if (frame && frame->m_hWnd)
            frame->DestroyWindow();
        frame = nullptr;
        AfxDeleteTempMaps();
    }
    CXTPDockingPaneManager& Manager() { return frame->manager; }
    CXTPDockingPaneLayout* Layout() { return frame->manager.GetLayout(); }
    CXTPDockingPane* Pane(int id) { return Manager().FindPaneById(id); }
    // What an idle moment does: pending messages, then the frame's and the manager's idle update.
    void Idle()
    {
        testsupport::PumpPending();
        frame->SendMessage(0x0363);
        Manager().SendMessage(0x0363);
        testsupport::PumpPending();
    }
    static CRect WindowRect(HWND window)
    {
        CRect rect;
        ::GetWindowRect(window, &rect);
        return rect;
    }
    // window's rectangle in the frame's client coordinates.
    CRect FrameRect(HWND window) const
    {
        CRect rect = WindowRect(window);
        ::MapWindowPoints(HWND_DESKTOP, frame->m_hWnd, reinterpret_cast<LPPOINT>(&rect), 2);
        return rect;
    }
};

}    // namespace dockingtests
