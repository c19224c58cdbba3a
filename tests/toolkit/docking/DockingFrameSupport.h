#pragma once
// A frame with a view and a pane manager for the docking GUI tests: the owner gives every pane a
// list box, records the move actions it is told of (with their target and direction) and vetoes
// what a test asks it to. Include it in one source of a test program only (it defines the
// document and view classes).
#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPaneMiniWnd.h"
#include "toolkit/docking/XTPDockingPaneSplitterContainer.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"

#include "framework/window/Document.h"
#include "framework/window/FrameWnd.h"
#include "framework/window/View.h"
#include "framework/window/WinApp.h"

#include "PaneListBox.h"
#include "tests/support/GuiSupport.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

class CDockTestDoc : public CDocument {
    DECLARE_DYNCREATE(CDockTestDoc)
};
IMPLEMENT_DYNCREATE(CDockTestDoc, CDocument)

class CDockTestView : public CView {
    DECLARE_DYNCREATE(CDockTestView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CDockTestView, CView)

namespace dockingtest {

constexpr UINT IdleMessage = 0x0363;    // the framework's idle update

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp(L"Docking Tests") {}
};

struct ActionRecord {
    int action;
    BOOL cancel;    // as the owner left it
    int pane;
    CXTPDockingPaneBase* container;
    int direction;
    bool operator==(const ActionRecord& other) const
    {
        return action == other.action && cancel == other.cancel && pane == other.pane &&
               container == other.container && direction == other.direction;
    }
};

inline void PrintTo(const ActionRecord& record, std::ostream* out)
{
    *out << "{action " << record.action << ", cancel " << record.cancel << ", pane " << record.pane << ", container "
         << record.container << ", direction " << record.direction << "}";
}

// Nodes whose memory the heap takes straight from the system and gives back to it the moment the
// node is freed (a block this large is no heap block of its own): a read through a pointer kept
// past the node's end faults at once, where a freed small block would still read as something.
constexpr size_t UnmappedOnFreeBallast = size_t(1) << 20;
class CUnmappedOnFreeTabbedContainer : public CXTPDockingPaneTabbedContainer {
public:
    using CXTPDockingPaneTabbedContainer::CXTPDockingPaneTabbedContainer;
    char ballast[UnmappedOnFreeBallast] = {};
};
class CUnmappedOnFreeMiniWnd : public CXTPDockingPaneMiniWnd {
public:
    using CXTPDockingPaneMiniWnd::CXTPDockingPaneMiniWnd;
    char ballast[UnmappedOnFreeBallast] = {};
};

// The manager of the test frame: with unmapOnFree, it makes its tab groups and floating windows
// as the nodes above.
class CTestManager : public CXTPDockingPaneManager {
public:
    bool unmapOnFree = false;
    CXTPDockingPaneBase* CreatePaneObject(int type, CXTPDockingPaneLayout* layout) override
    {
        if (unmapOnFree && layout && type == xtpPaneTypeTabbedContainer)
            return new CUnmappedOnFreeTabbedContainer(layout);
        if (unmapOnFree && layout && type == xtpPaneTypeMiniWnd)
            return new CUnmappedOnFreeMiniWnd(layout);
        return CXTPDockingPaneManager::CreatePaneObject(type, layout);
    }
};

// The owner. veto(action record) answers whether to cancel; null vetoes nothing.
class CTestFrame : public CFrameWnd {
public:
    CTestManager manager;
    std::vector<ActionRecord> records;    // actions below 14 (no activation noise)
    std::vector<ActionRecord> activations;    // actions 14 and 15, kept apart
    std::function<bool(const XTP_DOCKINGPANE_ACTION&)> veto;

    // The records of the given actions only, in order.
    std::vector<ActionRecord> Only(std::initializer_list<int> actions) const
    {
        std::vector<ActionRecord> kept;
        for (const ActionRecord& record : records) {
            for (int action : actions) {
                if (record.action == action)
                    kept.push_back(record);
            }
        }
        return kept;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // A lone Alt release after an eaten shortcut would open the system menu's key mode.
        if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU && lParam == 0)
            return 0;
        if (message != XTPWM_DOCKINGPANE_NOTIFY)
            return CFrameWnd::WindowProc(message, wParam, lParam);
        if (wParam == XTP_DPN_SHOWWINDOW) {
            AttachTestListBox(reinterpret_cast<CXTPDockingPane*>(lParam), m_hWnd);
        } else if (wParam == XTP_DPN_ACTION) {
            auto* record = reinterpret_cast<XTP_DOCKINGPANE_ACTION*>(lParam);
            const ActionRecord seen{record->action, record->bCancel, record->pPane ? record->pPane->GetID() : 0,
                                    record->pDockContainer, record->dockDirection};
            if (record->action < 14) {
                if (veto && veto(*record))
                    record->bCancel = TRUE;
                records.push_back(seen);
                records.back().cancel = record->bCancel;
            } else if (record->action <= 15) {
                activations.push_back(seen);
            }
        }
        return 0;
    }
};

// The window's rectangle in parent's client coordinates.
inline CRect RectIn(HWND parent, HWND child)
{
    CRect rect;
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

inline CRect ScreenRectOf(HWND window)
{
    CRect rect;
    ::GetWindowRect(window, &rect);
    return rect;
}

// The tree below node: "H[...]" and "V[...]" for splitters by orientation, "T(4000,4002)" for
// tab groups (pane ids in tab order), "C" for the client container.
inline std::string Describe(CXTPDockingPaneBase* node)
{
    if (!node)
        return "-";
    switch (node->GetType()) {
    case xtpPaneTypeClient:
        return "C";
    case xtpPaneTypeDockingPane:
        return std::to_string(static_cast<CXTPDockingPane*>(node)->GetID());
    case xtpPaneTypeTabbedContainer:
    case xtpPaneTypeSplitterContainer: {
        auto* container = static_cast<CXTPDockingPaneBaseContainer*>(node);
        const bool tabbed = node->GetType() == xtpPaneTypeTabbedContainer;
        std::string text = tabbed ? "T("
                                  : static_cast<CXTPDockingPaneSplitterContainer*>(node)->IsHorizontal() ? "H["
                                                                                                          : "V[";
        bool first = true;
        for (CXTPDockingPaneBase* child : container->GetPanes()) {
            text += first ? "" : ",";
            text += Describe(child);
            first = false;
        }
        return text + (tabbed ? ")" : "]");
    }
    default:
        return "?";
    }
}

// A frame at `rect` (screen) with a view, the manager installed and `build` run before the
// frame's first layout; pumps until it is on screen and in front.
inline CTestFrame* MakeFrame(const CRect& rect, const std::function<void(CXTPDockingPaneManager&)>& build)
{
    if (!AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW))
        return nullptr;
    auto* doc = new CDockTestDoc();
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CDockTestView);
    context.m_pCurrentDoc = doc;
    auto* frame = new CTestFrame();
    if (!frame->Create(nullptr, L"Docking", WS_OVERLAPPEDWINDOW, rect, nullptr, nullptr, 0, &context))
        return nullptr;
    if (!frame->manager.InstallInFrame(frame))
        return nullptr;
    build(frame->manager);
    frame->InitialUpdateFrame(doc, TRUE);
    frame->ShowWindow(SW_SHOW);
    if (!testsupport::BringToForeground(frame->m_hWnd))
        return nullptr;
    return frame;
}

// What the application's idle time would do: delayed layouts and the focus check.
inline void Idle(CTestFrame* frame)
{
    testsupport::PumpPending();
    frame->SendMessage(IdleMessage);
    frame->manager.SendMessage(IdleMessage);
    testsupport::PumpPending();
}

}    // namespace dockingtest
