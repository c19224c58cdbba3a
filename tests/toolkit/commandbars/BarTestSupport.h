#pragma once
// A bar of the tests' own on the sample's frame: CTestBar lays its controls out in one row (the
// toolbar's layout is not needed to press them), and CBarTestFrame records what its bars send it
// and answers the update requests of a few commands.

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControls.h"

#include "barsample/BarSampleFrame.h"
#include "barsample/BarSampleResource.h"

#include <atomic>
#include <string>
#include <vector>

// The commands of the test bar.
enum : UINT {
    ID_TEST_PLAIN = 5001,
    ID_TEST_DISABLED = 5002,    // its update handler disables it
    ID_TEST_CHECKED = 5003,     // ... checks it
    ID_TEST_RENAMED = 5004,     // ... renames it "Renamed"
    ID_TEST_NO_HANDLER = 5005,  // neither an update nor a command handler
    ID_TEST_MANUAL = 5006,      // disabled by its handler, unless the control is updated by hand
    ID_TEST_HIDDEN = 5007,      // disabled by its handler
};

class CTestBar : public CXTPCommandBar {
public:
    // The controls in one row from the left, each as large as the bar's buttons.
    void RecalcLayout() override
    {
        const CSize button = GetButtonSize();
        int x = 2;
        for (int i = 0; i < GetControlCount(); ++i) {
            CXTPControl* control = GetControl(i);
            if (!control->IsVisible()) {
                control->SetRect(0, 0, 0, 0);
                continue;
            }
            control->SetRect(x, 2, x + button.cx, 2 + button.cy);
            x += button.cx;
        }
        Redraw();
    }
    BOOL IsVisible() const override { return m_hWnd && IsWindowVisible(); }
};

class CBarTestFrame : public CBarSampleFrame {
public:
    struct Event {
        UINT message;   // XTPWM_CONTROLNOTIFY or WM_COMMAND
        UINT id;
        UINT code;      // the notification's code; 0 for WM_COMMAND
    };
    std::vector<Event> events;
    BOOL answerNotify = FALSE;    // XTPWM_CONTROLNOTIFY answers 1: no WM_COMMAND follows
    std::vector<DWORD> commandTimes;    // GetTickCount of each command
    std::atomic<int> commandsSeen{0};   // the commands so far, readable from a helper thread

    size_t CommandCount(UINT id) const
    {
        size_t count = 0;
        for (const Event& event : events)
            count += event.message == WM_COMMAND && event.id == id;
        return count;
    }

protected:
    void OnTestCommand(UINT id)
    {
        events.push_back({WM_COMMAND, id, 0});
        commandTimes.push_back(::GetTickCount());
        ++commandsSeen;
    }
    LRESULT OnControlNotify(WPARAM wParam, LPARAM lParam)
    {
        const auto* record = reinterpret_cast<const NMXTPCONTROL*>(lParam);
        events.push_back({XTPWM_CONTROLNOTIFY, static_cast<UINT>(wParam), record ? record->hdr.code : 0u});
        return answerNotify;
    }
    void OnUpdateDisable(CCmdUI* cmdUI) { cmdUI->Enable(FALSE); }
    void OnUpdateCheck(CCmdUI* cmdUI) { cmdUI->SetCheck(1); }
    void OnUpdateRename(CCmdUI* cmdUI) { cmdUI->SetText(L"Renamed"); }
    DECLARE_MESSAGE_MAP()
};

#include "CommandBarsTestSupport.h"

#include "tests/support/GuiSupport.h"

#include <gtest/gtest.h>

// The sample's frame at the test's place with a test bar across its top, holding one button per
// caption given (ids from ID_TEST_PLAIN on).
class BarTest : public ::testing::Test {
protected:
    // A failure here is fatal to the test only when the caller wraps the call in
    // ASSERT_NO_FATAL_FAILURE: an ASSERT in a helper returns from the helper alone, and the test
    // would go on to use a frame or bar that is not there.
    // The frame is a plain test frame unless the test brings one of its own (made with new).
    void MakeBar(std::initializer_list<const wchar_t*> captions, CBarTestFrame* own = nullptr)
    {
        std::string why;
        frame = LoadBarSampleFrame(own ? own : new CBarTestFrame, WS_OVERLAPPEDWINDOW, &why);
        ASSERT_NE(nullptr, frame) << why;
        frame->SetWindowPos(nullptr, 100, 100, 500, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
        bar = new CTestBar;
        bar->SetCommandBars(frame->GetCommandBars());
        bar->SetTitle(L"Test bar");
        UINT id = ID_TEST_PLAIN;
        for (const wchar_t* caption : captions) {
            CXTPControl* control = bar->GetControls()->Add(xtpControlButton, static_cast<int>(id++));
            ASSERT_NE(nullptr, control);
            control->SetCaption(caption);
        }
        CRect client;
        frame->GetClientRect(&client);
        ASSERT_TRUE(bar->CreateBarWindow(frame, CRect(0, 0, client.Width(), 30), 100));
        bar->RecalcLayout();
        bar->UpdateWindow();
    }
    void TearDown() override
    {
        testsupport::ReleaseHeldButtons();
        if (bar)
            bar->InternalRelease();
        bar = nullptr;
        if (frame && ::IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
        frame = nullptr;
        testsupport::PumpPending();
    }
    // The centre of the control, in the bar's client coordinates.
    POINT CentreOf(int index) const
    {
        const CRect rect = bar->GetControl(index)->GetRect();
        return {rect.CenterPoint().x, rect.CenterPoint().y};
    }

    RegistryApp app{L"CommandBar"};
    CBarTestFrame* frame = nullptr;
    CTestBar* bar = nullptr;    // one reference, released by TearDown
};
