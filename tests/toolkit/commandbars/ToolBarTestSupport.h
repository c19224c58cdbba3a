/*
 * A gtest fixture that opens the sample frame at a fixed size, shown, and gives each test its
 * command bars. TearDown lets go of held buttons, destroys the frame if its window still exists
 * and pumps pending messages. AddBar builds toolbars of caption-only buttons. Relayout and
 * SetFrameWidth pump messages after laying out, so sizes have settled before a test reads them
 * back. Rows, HiddenForRoom and RectInParent read that layout for assertions.
 */
#pragma once
// The sample's frame with toolbars of the test's making: buttons with short captions, so that their
// sizes do not depend on icons.

#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPDockBar.h"
#include "toolkit/commandbars/XTPDockContext.h"
#include "toolkit/commandbars/XTPToolBar.h"

#include "barsample/BarSampleFrame.h"
#include "barsample/BarSampleResource.h"

#include "CommandBarsTestSupport.h"

#include "tests/support/GuiSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ToolBarFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        // On failure, why holds the reason, which the assertion below prints.
        frame = LoadBarSampleFrame(new CBarSampleFrame, WS_OVERLAPPEDWINDOW, &why);
        ASSERT_NE(nullptr, frame) << why;
        frame->SetWindowPos(nullptr, 100, 80, 640, 420, SWP_NOZORDER | SWP_SHOWWINDOW);
        commandBars = frame->GetCommandBars();
        ASSERT_NE(nullptr, commandBars);
    }
    void TearDown() override
    {
        testsupport::ReleaseHeldButtons();
        if (frame && ::IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
        frame = nullptr;
        // Pumping here handles the destruction's queued messages before the next test starts.
        testsupport::PumpPending();
    }

    // A toolbar of count caption buttons (ids from firstId) at the position; the frame laid out.
    CXTPToolBar* AddBar(const wchar_t* title, int count, int position = xtpBarTop, int firstId = 7001)
    {
        CXTPToolBar* bar = commandBars->CreateToolBar(title, position);
        if (!bar)
            return nullptr;
        for (int i = 0; i < count; ++i) {
            // Ids and captions run together: count 3 from 7001 gives 7001 "B0", 7002 "B1", 7003
            // "B2".
            CXTPControl* control = bar->GetControls()->Add(xtpControlButton, firstId + i);
            CString caption;
            caption.Format(L"B%d", i);
            control->SetCaption(caption);
            control->SetStyle(xtpButtonCaption);
        }
        Relayout();
        return bar;
    }
    void Relayout()
    {
        commandBars->RelayoutFrame(FALSE);
        // Only the first floating bar found is laid out again here.
        if (CXTPToolBar* bar = FirstFloating())
            bar->RecalcLayout();
        testsupport::PumpPending();
    }
    CXTPToolBar* FirstFloating() const
    {
        for (int i = 0; i < commandBars->GetCount(); ++i) {
            if (commandBars->GetAt(i)->IsFloating())
                return commandBars->GetAt(i);
        }
        return nullptr;
    }
    // The frame's outer width changed, the layout done.
    void SetFrameWidth(int width)
    {
        CRect window;
        frame->GetWindowRect(&window);
        // SWP_NOMOVE keeps the position and the height is read back, so only the width changes.
        frame->SetWindowPos(nullptr, 0, 0, width, window.Height(), SWP_NOMOVE | SWP_NOZORDER);
        frame->RecalcLayout();
        testsupport::PumpPending();
    }
    static CRect ScreenRect(CWnd* wnd)
    {
        CRect rect;
        wnd->GetWindowRect(&rect);
        return rect;
    }
    // The window's rectangle in its parent's client coordinates.
    static CRect RectInParent(CWnd* wnd)
    {
        CRect rect = ScreenRect(wnd);
        ::MapWindowPoints(nullptr, ::GetParent(wnd->GetSafeHwnd()), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }
    // The bars of the dock bar's rows, row by row.
    static std::vector<std::vector<CXTPToolBar*>> Rows(const CXTPDockBar* dockBar)
    {
        std::vector<std::vector<CXTPToolBar*>> rows;
        std::vector<CXTPToolBar*> row;
        // A null entry ends a row, and a run of nulls adds no empty row. For example, [A, B, null,
        // null, C, null] gives {{A, B}, {C}}. Bars after the last null are not returned.
        for (int i = 0; i < dockBar->GetEntryCount(); ++i) {
            if (CXTPToolBar* bar = dockBar->GetEntry(i)) {
                row.push_back(bar);
            } else if (!row.empty()) {
                rows.push_back(row);
                row.clear();
            }
        }
        return rows;
    }
    static int HiddenForRoom(const CXTPToolBar* bar)
    {
        int hidden = 0;
        for (int i = 0; i < bar->GetControlCount(); ++i)
            hidden += bar->GetControl(i)->GetHideFlags() == xtpHideWrap ? 1 : 0;
        return hidden;
    }

    RegistryApp app{L"ToolBar"};
    CBarSampleFrame* frame = nullptr;    // deletes itself with its window
    CXTPCommandBars* commandBars = nullptr;
};
