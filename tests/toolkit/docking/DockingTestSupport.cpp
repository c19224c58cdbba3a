/*
 * Implements the shared docking test frame and its fixture. The frame's window procedure handles
 * pane notifications: it gives a pane its list box when asked for its window, and records each
 * other action after perhaps cancelling it. CreateFrame builds the frame with its view and
 * installs the manager, the test then creates panes, and ShowFrame runs the initial update, raises
 * the frame and idles.
 */
#include "DockingTestSupport.h"

#include "PaneListBox.h"
#include "tests/support/GuiSupport.h"

namespace dockingtest {

IMPLEMENT_DYNCREATE(CDockingTestDoc, CDocument)
IMPLEMENT_DYNCREATE(CDockingTestView, CView)

void PrintTo(const DockingActionRecord& record, std::ostream* out)
{
    *out << "{" << record.action << ", " << record.pane << "}";
}

LRESULT CDockingTestFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != XTPWM_DOCKINGPANE_NOTIFY)
        return CFrameWnd::WindowProc(message, wParam, lParam);
    if (wParam == XTP_DPN_SHOWWINDOW) {
        AttachTestListBox(reinterpret_cast<CXTPDockingPane*>(lParam), m_hWnd);
    } else if (wParam == XTP_DPN_ACTION) {
        auto* record = reinterpret_cast<XTP_DOCKINGPANE_ACTION*>(lParam);
        // The two activation actions return before the veto check, so they are never recorded or
        // cancelled.
        if (record->action == 14 || record->action == 15)
            return 0;
        const int id = record->pPane ? record->pPane->GetID() : 0;
        // vetoPane 0 matches any id, including the 0 of an action without a pane; a vetoed action
        // is still recorded.
        if (record->action == vetoAction && (vetoPane == 0 || id == vetoPane))
            record->bCancel = TRUE;
        records.push_back({record->action, id});
    }
    return 0;
}

void DockingFrameFixture::CreateFrame(const wchar_t* title, const CRect& rect)
{
    ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
    m_doc = new CDockingTestDoc();
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CDockingTestView);
    context.m_pCurrentDoc = m_doc;
    frame = new CDockingTestFrame();
    ASSERT_TRUE(frame->Create(nullptr, title, WS_OVERLAPPEDWINDOW, rect, nullptr, nullptr, 0, &context));
    ASSERT_TRUE(frame->manager.InstallInFrame(frame));
}

// Needs CreateFrame first, since it uses m_doc.
void DockingFrameFixture::ShowFrame()
{
    frame->InitialUpdateFrame(m_doc, TRUE);
    frame->ShowWindow(SW_SHOW);
    ASSERT_TRUE(testsupport::BringToForeground(frame->m_hWnd));
    Idle();
}

void DockingFrameFixture::TearDown()
{
    testsupport::ReleaseHeldButtons();
    if (frame && frame->m_hWnd)
        frame->DestroyWindow();
    frame = nullptr;
    AfxDeleteTempMaps();
}

void DockingFrameFixture::Idle()
{
    // Pumping before and after lets the idle update see queued messages and handles what it posts.
    testsupport::PumpPending();
    frame->SendMessage(DockingIdleUpdateMessage);
    frame->manager.SendMessage(DockingIdleUpdateMessage);
    testsupport::PumpPending();
}

}    // namespace dockingtest
