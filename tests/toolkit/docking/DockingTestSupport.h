#pragma once
// The frame the docking GUI tests share: a frame window with a document view and an installed
// pane manager, whose owner side gives every pane a list box when the manager asks for its window,
// records the actions it is told of (activation left out) and can veto one of them. A fixture
// makes the frame, lets the test create its panes, then shows it in the foreground.
#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"

#include "framework/window/Document.h"
#include "framework/window/FrameWnd.h"
#include "framework/window/View.h"
#include "framework/window/WinApp.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace dockingtest {

constexpr UINT DockingIdleUpdateMessage = 0x0363;    // the framework's idle update

class CDockingTestApp : public CWinApp {
public:
    CDockingTestApp() : CWinApp(L"Docking Tests") {}
};

class CDockingTestDoc : public CDocument {
    DECLARE_DYNCREATE(CDockingTestDoc)
};

class CDockingTestView : public CView {
    DECLARE_DYNCREATE(CDockingTestView)
public:
    void OnDraw(CDC*) override {}
};

// One action the owner was told of: the action number and the pane's id (0 for none).
struct DockingActionRecord {
    int action;
    int pane;
    bool operator==(const DockingActionRecord& other) const
    {
        return action == other.action && pane == other.pane;
    }
};
void PrintTo(const DockingActionRecord& record, std::ostream* out);

class CDockingTestFrame : public CFrameWnd {
public:
    CXTPDockingPaneManager manager;
    std::vector<DockingActionRecord> records;    // activation (14, 15) left out
    int vetoAction = -1;                         // cancelled when its pane matches vetoPane
    int vetoPane = 0;                            // 0: any pane

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class DockingFrameFixture : public ::testing::Test {
protected:
    CDockingTestApp app;
    CDockingTestFrame* frame = nullptr;

    // Makes the frame at rect (screen) with its view and installs the manager; the test then
    // creates its panes and calls ShowFrame.
    void CreateFrame(const wchar_t* title, const CRect& rect);
    void ShowFrame();
    void TearDown() override;
    // Lets the frame and the manager run their idle work now.
    void Idle();

    CXTPDockingPaneManager& Manager() { return frame->manager; }
    CXTPDockingPane* Pane(int id) { return frame->manager.FindPaneById(id); }
    static CXTPDockingPaneTabbedContainer* Holder(CXTPDockingPane* pane)
    {
        return static_cast<CXTPDockingPaneTabbedContainer*>(pane->GetContainer());
    }
    static CRect WindowRect(HWND window)
    {
        CRect rect;
        ::GetWindowRect(window, &rect);
        return rect;
    }

private:
    CDockingTestDoc* m_doc = nullptr;    // not owned: the frame's view closes it
};

}    // namespace dockingtest
