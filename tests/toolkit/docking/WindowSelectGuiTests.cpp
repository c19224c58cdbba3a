// The docking shortcuts through the thread's keyboard hook, driven by real keys: the Ctrl+Tab
// selector over an MDI frame's children, Alt+F7 over the panes, Alt+F6 cycling, two pane columns
// with the client hidden, a WM_QUIT inside the selector, choices that go away while it is open,
// and managers leaving the hook.
#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneAutoHidePanel.h"
#include "toolkit/docking/XTPDockingPaneKeyboardHook.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPaneMiniWnd.h"
#include "toolkit/docking/XTPDockingPaneWindowSelect.h"

#include "framework/window/MdiFrame.h"
#include "framework/window/WinApp.h"

#include "PaneListBox.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/RaisedFaults.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using testsupport::BringToForeground;
using testsupport::PumpUntil;

namespace {

class CSelectTestApp : public CWinApp {
public:
    CSelectTestApp() : CWinApp(L"Selector Tests") {}
};

// What one selector showed: taken right after it placed itself and again when it went away.
struct SelectorRecord {
    int mode = -1;
    std::vector<std::wstring> texts;
    std::vector<int> columns;
    std::vector<int> kinds;
    std::wstring initial;      // selected right after Reposition
    std::wstring selected;     // selected when the loop ended
    int result = -1;
    CRect window;
    CRect frame;
    int itemHeight = 0;
    bool frameDisabledWhileOpen = false;
};
std::vector<SelectorRecord> g_selectorRecords;

class CRecordingSelect : public CXTPDockingPaneWindowSelect {
    DECLARE_DYNCREATE(CRecordingSelect)
public:
    // What the selector shows as it comes up: its placing (the end of Reposition) shows it.
    void RecordShown()
    {
        SelectorRecord record;
        record.mode = m_nMode;
        for (const auto& item : GetItems()) {
            record.texts.push_back(std::wstring(GetItemText(item.get())));
            record.columns.push_back(item->nColumn);
            record.kinds.push_back(item->kind);
        }
        record.initial = GetSelectedItem() ? std::wstring(GetItemText(GetSelectedItem())) : L"";
        ::GetWindowRect(m_hWnd, &record.window);
        m_site = m_pManager->GetSite()->m_hWnd;
        ::GetWindowRect(m_site, &record.frame);
        record.itemHeight = GetItemHeight();
        g_selectorRecords.push_back(record);
    }
    ~CRecordingSelect() override
    {
        if (g_selectorRecords.empty())
            return;
        SelectorRecord& record = g_selectorRecords.back();
        record.selected = GetSelectedItem() ? std::wstring(GetItemText(GetSelectedItem())) : L"";
        record.result = m_nResult;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_WINDOWPOSCHANGED && (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW))
            RecordShown();
        if ((message == WM_KEYDOWN || message == WM_KEYUP) && !g_selectorRecords.empty())
            g_selectorRecords.back().frameDisabledWhileOpen = !::IsWindowEnabled(m_site);
        return CXTPDockingPaneWindowSelect::WindowProc(message, wParam, lParam);
    }

private:
    // By handle: the frame may close, its manager with it, while the selector is open.
    HWND m_site = nullptr;
};
IMPLEMENT_DYNCREATE(CRecordingSelect, CXTPDockingPaneWindowSelect)

// A frame (the MDI frame, or one of its children) with a docking manager; every pane gets a list
// box to hold the focus.
template <class Frame>
class CSelectTestSite : public Frame {
public:
    CXTPDockingPaneManager manager;
    std::function<void(int action)> onAction;    // hears every action of code 4

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // A lone Alt release after an eaten shortcut would open the system menu's key mode.
        if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU && lParam == 0)
            return 0;
        if (message != XTPWM_DOCKINGPANE_NOTIFY)
            return Frame::WindowProc(message, wParam, lParam);
        if (wParam == XTP_DPN_SHOWWINDOW) {
            AttachTestListBox(reinterpret_cast<CXTPDockingPane*>(lParam), this->m_hWnd);
        } else if (wParam == XTP_DPN_ACTION && onAction) {
            auto run = onAction;
            run(reinterpret_cast<XTP_DOCKINGPANE_ACTION*>(lParam)->action);
        }
        return 0;
    }
};
using CSelectTestFrame = CSelectTestSite<CMDIFrameWnd>;
using CSelectTestChild = CSelectTestSite<CMDIChildWnd>;

INPUT SelectKey(WORD vk, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// Sends the keys in this order: positive codes go down, negative ones come up.
bool SendSelectorKeys(std::initializer_list<int> keys)
{
    std::vector<INPUT> inputs;
    for (int key : keys)
        inputs.push_back(SelectKey(static_cast<WORD>(key < 0 ? -key : key), key < 0));
    return ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

void ReleaseSelectorModifiers()
{
    SendSelectorKeys({-VK_CONTROL, -VK_SHIFT, -VK_MENU});
    testsupport::PumpPending();
}

std::vector<HWND> ChildrenInZOrder(HWND client)
{
    std::vector<HWND> children;
    for (HWND wnd = ::GetWindow(client, GW_CHILD); wnd; wnd = ::GetWindow(wnd, GW_HWNDNEXT))
        children.push_back(wnd);
    return children;
}

class WindowSelectTest : public ::testing::Test {
protected:
    CSelectTestApp app;
    CSelectTestFrame* frame = nullptr;
    std::vector<CXTPDockingPane*> panes;

    void SetUp() override
    {
        g_selectorRecords.clear();
        ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
        frame = new CSelectTestFrame();
        ASSERT_TRUE(frame->Create(nullptr, L"Selector tests", WS_OVERLAPPEDWINDOW, CRect(30, 30, 830, 630)));
        ASSERT_TRUE(frame->manager.InstallInFrame(frame));
        frame->manager.m_pWindowSelectClass = RUNTIME_CLASS(CRecordingSelect);
        frame->ShowWindow(SW_SHOW);
        ASSERT_TRUE(BringToForeground(frame->m_hWnd));
    }
    void TearDown() override
    {
        ReleaseSelectorModifiers();
        if (frame && frame->m_hWnd)
            frame->DestroyWindow();
        AfxDeleteTempMaps();
        EXPECT_FALSE(CXTPDockingPaneKeyboardHook::GetThreadState()->IsHooked());
    }
    void AddPanes(int count)
    {
        for (int i = 0; i < count; ++i) {
            CXTPDockingPane* pane = frame->manager.CreatePane(100 + i, CRect(0, 0, 160, 100),
                                                              xtpPaneDockLeft, panes.empty() ? nullptr : panes[0]);
            ASSERT_NE(pane, nullptr);
            pane->SetTitle(CString((L"Pane " + std::to_wstring(i + 1)).c_str()));
            panes.push_back(pane);
        }
        frame->RecalcLayout();
        testsupport::PumpPending();
    }
    void AddChildren(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto* child = new CMDIChildWnd();
            ASSERT_TRUE(child->Create(nullptr, (L"Document " + std::to_wstring(i + 1)).c_str(),
                                      WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(10 * i, 10 * i, 300 + 10 * i, 200 + 10 * i),
                                      frame));
            child->ShowWindow(SW_SHOWNORMAL);
            child->MDIActivate();
        }
        testsupport::PumpPending();
    }
    // The manager learns where the focus went at idle time, as in a program.
    CXTPDockingPane* ActivePane()
    {
        frame->manager.SendMessage(0x0363);
        return frame->manager.GetActivePane();
    }
    HWND Active() const
    {
        CMDIChildWnd* active = frame->MDIGetActive();
        return active ? active->m_hWnd : nullptr;
    }
    // Keys typed into the frame's active child; true once count selectors have gone away.
    bool Type(std::initializer_list<int> keys, size_t count)
    {
        if (!SendSelectorKeys(keys))
            return false;
        return PumpUntil([&] { return g_selectorRecords.size() >= count && g_selectorRecords.back().result != -1; });
    }
};

TEST_F(WindowSelectTest, CtrlTabWalksTheMdiChildrenAndReleasingCtrlActivatesTheChoice)
{
    AddChildren(3);
    frame->manager.SetKeyboardNavigation(xtpPaneKeyboardUseCtrlTab);
    ASSERT_NE(Active(), nullptr);
    ::SetFocus(Active());

    struct Case {
        const char* name;
        std::initializer_list<int> keys;
        int initialIndex;     // in the z-order before the keys
        int expectedIndex;
    };
    const Case cases[] = {
        {"Ctrl+Tab selects the window used before", {VK_CONTROL, VK_TAB, -VK_TAB, -VK_CONTROL}, 1, 1},
        {"Ctrl+Shift+Tab selects the last", {VK_CONTROL, VK_SHIFT, VK_TAB, -VK_TAB, -VK_SHIFT, -VK_CONTROL}, 2, 2},
        {"a second Tab goes on, a letter accepts", {VK_CONTROL, VK_TAB, -VK_TAB, VK_TAB, -VK_TAB, 'A', -'A', -VK_CONTROL}, 1, 2},
    };
    size_t shown = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<HWND> before = ChildrenInZOrder(frame->m_hWndMDIClient);
        ASSERT_EQ(before.size(), 3u);
        ASSERT_EQ(before[0], Active());
        ASSERT_TRUE(Type(c.keys, ++shown));
        const SelectorRecord& record = g_selectorRecords.back();
        EXPECT_EQ(record.mode, 0);
        ASSERT_EQ(record.texts.size(), 3u);    // no panes: only the documents, active first
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(record.texts[i], testsupport::WindowText(before[i]));
            EXPECT_EQ(record.kinds[i], CXTPDockingPaneWindowSelect::itemWindow);
            EXPECT_EQ(record.columns[i], 0);
        }
        EXPECT_EQ(record.initial, testsupport::WindowText(before[c.initialIndex]));
        EXPECT_EQ(record.selected, testsupport::WindowText(before[c.expectedIndex]));
        EXPECT_EQ(record.result, 1);
        EXPECT_TRUE(record.frameDisabledWhileOpen);
        EXPECT_TRUE(PumpUntil([&] { return Active() == before[c.expectedIndex]; }));
        EXPECT_TRUE(frame->IsWindowEnabled());
        EXPECT_EQ(::GetCapture(), nullptr);
        const HWND focus = ::GetFocus();
        EXPECT_TRUE(focus == Active() || ::IsChild(Active(), focus));
        // Two columns wide at least, as tall as the header, three rows and the details; centred.
        const int h = record.itemHeight;
        EXPECT_EQ(record.window.Width(), 2 * 175 + 4);
        EXPECT_EQ(record.window.Height(), h + (h + 1) * 3 + 123);
        EXPECT_EQ(record.window.left, record.frame.left + (record.frame.Width() - record.window.Width()) / 2);
        EXPECT_EQ(record.window.top, record.frame.top + (record.frame.Height() - record.window.Height()) / 2);
    }
}

TEST_F(WindowSelectTest, PanesAndDocumentsShareTheSelectorAltF7MovesToTheNextPane)
{
    AddPanes(3);
    AddChildren(2);
    frame->manager.SetKeyboardNavigation(xtpPaneKeyboardUseAltF7 | xtpPaneKeyboardUseCtrlTab);
    frame->manager.ShowPane(panes[0], TRUE);
    ASSERT_TRUE(PumpUntil([&] { return ActivePane() == panes[0]; }));

    // Alt+F7 starts on the pane after the active one; Return takes it.
    ASSERT_TRUE(Type({VK_MENU, VK_F7, -VK_F7, -VK_MENU, VK_RETURN, -VK_RETURN}, 1));
    const SelectorRecord& record = g_selectorRecords.back();
    EXPECT_EQ(record.mode, 1);
    ASSERT_EQ(record.texts.size(), 5u);
    EXPECT_EQ(record.texts[0], L"Pane 1");
    EXPECT_EQ(record.texts[2], L"Pane 3");
    EXPECT_EQ(record.columns, (std::vector<int>{0, 0, 0, 1, 1}));
    EXPECT_EQ(record.kinds[3], CXTPDockingPaneWindowSelect::itemWindow);
    EXPECT_EQ(record.initial, L"Pane 2");
    EXPECT_EQ(record.result, 1);
    EXPECT_TRUE(PumpUntil([&] { return ActivePane() == panes[1]; }));
    const int h = record.itemHeight;
    EXPECT_EQ(record.window.Height(), h + (h + 1) * 3 + 123);

    // Alt+Shift+F7 from the first pane wraps to the last.
    frame->manager.ShowPane(panes[0], TRUE);
    ASSERT_TRUE(PumpUntil([&] { return ActivePane() == panes[0]; }));
    ASSERT_TRUE(Type({VK_MENU, VK_SHIFT, VK_F7, -VK_F7, -VK_SHIFT, -VK_MENU, VK_RETURN, -VK_RETURN}, 2));
    EXPECT_EQ(g_selectorRecords.back().initial, L"Pane 3");
    EXPECT_TRUE(PumpUntil([&] { return ActivePane() == panes[2]; }));

    // Without the bit the keys pass on and no selector opens.
    frame->manager.SetKeyboardNavigation(xtpPaneKeyboardUseCtrlTab);
    ASSERT_TRUE(SendSelectorKeys({VK_MENU, VK_F7, -VK_F7, -VK_MENU}));
    testsupport::PumpPending();
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(g_selectorRecords.size(), 2u);
}

TEST_F(WindowSelectTest, AltF6CyclesThePanes)
{
    AddPanes(3);
    frame->manager.SetKeyboardNavigation(xtpPaneKeyboardUseAltF6);
    frame->manager.ShowPane(panes[0], TRUE);
    ASSERT_TRUE(PumpUntil([&] { return ActivePane() == panes[0]; }));
    for (int step : {1, 2, 0}) {
        ASSERT_TRUE(SendSelectorKeys({VK_MENU, VK_F6, -VK_F6, -VK_MENU}));
        EXPECT_TRUE(PumpUntil([&] { return ActivePane() == panes[step]; })) << "step " << step;
    }
    ASSERT_TRUE(SendSelectorKeys({VK_MENU, VK_SHIFT, VK_F6, -VK_F6, -VK_SHIFT, -VK_MENU}));
    EXPECT_TRUE(PumpUntil([&] { return ActivePane() == panes[2]; }));
    EXPECT_TRUE(g_selectorRecords.empty());
}

TEST_F(WindowSelectTest, EightPanesWithTheClientHiddenFillTwoColumnsOfFiveAndThree)
{
    AddPanes(8);
    AddChildren(2);
    frame->manager.HideClient(TRUE);
    frame->manager.SetKeyboardNavigation(xtpPaneKeyboardUseCtrlTab);
    frame->manager.ShowPane(panes[3], TRUE);
    ASSERT_TRUE(PumpUntil([&] { return ActivePane() == panes[3]; }));

    // Down twice from the active pane, then Right into the other column at the same row.
    ASSERT_TRUE(Type({VK_CONTROL, VK_TAB, -VK_TAB, VK_RIGHT, -VK_RIGHT, -VK_CONTROL}, 1));
    const SelectorRecord& record = g_selectorRecords.back();
    EXPECT_EQ(record.columns, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1}));
    for (int kind : record.kinds)
        EXPECT_EQ(kind, CXTPDockingPaneWindowSelect::itemPane);
    EXPECT_EQ(record.initial, L"Pane 4");
    // Row 3 of the first column has no partner in the three-row column: its last item.
    EXPECT_EQ(record.selected, L"Pane 8");
    const int h = record.itemHeight;
    EXPECT_EQ(record.window.Width(), 2 * 175 + 4);
    EXPECT_EQ(record.window.Height(), h + (h + 1) * 5 + 123);
    EXPECT_TRUE(PumpUntil([&] { return ActivePane() == panes[7]; }));
}

TEST_F(WindowSelectTest, AQuitInsideTheSelectorEndsItWithoutActivatingAndReachesTheOuterLoop)
{
    AddChildren(3);
    frame->manager.SetKeyboardNavigation(xtpPaneKeyboardUseCtrlTab);
    const HWND before = Active();
    ::SetFocus(before);
    // Posted from a timer, which only the selector's own loop dispatches while it is open.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR id, DWORD) {
        if (CXTPDockingPaneKeyboardHook::GetThreadState()->GetOpenSelector()) {
            ::KillTimer(nullptr, id);
            ::PostQuitMessage(7);
        }
    });
    ASSERT_TRUE(Type({VK_CONTROL, VK_TAB, -VK_TAB}, 1));
    ::KillTimer(nullptr, timer);
    MSG quit{};
    EXPECT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 7u);
    EXPECT_EQ(g_selectorRecords.back().selected, testsupport::WindowText(ChildrenInZOrder(frame->m_hWndMDIClient)[1]));
    EXPECT_TRUE(frame->IsWindowEnabled());
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(Active(), before);
    EXPECT_EQ(CXTPDockingPaneKeyboardHook::GetThreadState()->GetOpenSelector(), nullptr);
}

// What a timer does once the selector is open (only its own loop dispatches the timer then).
std::function<void(CXTPDockingPaneWindowSelect*)> g_whileOpen;

void CALLBACK SelectorOpenTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    CXTPDockingPaneWindowSelect* open = CXTPDockingPaneKeyboardHook::GetThreadState()->GetOpenSelector();
    if (!open || !g_whileOpen)
        return;
    ::KillTimer(nullptr, id);
    auto action = std::move(g_whileOpen);
    g_whileOpen = nullptr;
    action(open);
}

POINT ScreenCentreOf(CXTPDockingPaneWindowSelect* selector, const RECT& client)
{
    POINT pt{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    ::ClientToScreen(selector->m_hWnd, &pt);
    return pt;
}

TEST_F(WindowSelectTest, TheMouseChoosesOrCancels)
{
    AddChildren(3);
    frame->manager.SetKeyboardNavigation(xtpPaneKeyboardUseCtrlTab);
    ::SetFocus(Active());

    enum class Act { ClickThird, ClickOutside };
    struct Case {
        const char* name;
        Act act;
        int result;
        int activeIndex;    // in the z-order before; -1: the child that was active stays so
    };
    const Case cases[] = {
        {"a click on an item takes it", Act::ClickThird, 1, 2},
        {"a click outside cancels", Act::ClickOutside, 2, -1},
    };
    size_t shown = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<HWND> before = ChildrenInZOrder(frame->m_hWndMDIClient);
        ASSERT_GE(before.size(), 2u);
        const HWND wasActive = Active();
        g_whileOpen = [&](CXTPDockingPaneWindowSelect* open) {
            switch (c.act) {
            case Act::ClickThird:
                testsupport::ClickAt(ScreenCentreOf(open, open->GetItems()[2]->rc));
                break;
            case Act::ClickOutside: {
                CRect window;
                ::GetWindowRect(open->m_hWnd, &window);
                testsupport::ClickAt(CPoint(window.right + 20, window.bottom + 20));
                break;
            }
            }
        };
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, SelectorOpenTimer);
        ASSERT_TRUE(SendSelectorKeys({VK_CONTROL, VK_TAB, -VK_TAB}));
        ASSERT_TRUE(PumpUntil([&] { return g_selectorRecords.size() > shown && g_selectorRecords.back().result != -1; }));
        ++shown;
        SendSelectorKeys({-VK_CONTROL});
        ::KillTimer(nullptr, timer);
        testsupport::PumpPending();
        EXPECT_EQ(g_selectorRecords.back().result, c.result);
        const HWND expected = c.activeIndex < 0 ? wasActive : before[static_cast<size_t>(c.activeIndex)];
        EXPECT_TRUE(PumpUntil([&] { return Active() == expected; }));
        EXPECT_TRUE(frame->IsWindowEnabled());
        EXPECT_EQ(::GetCapture(), nullptr);
        const HWND focus = ::GetFocus();
        EXPECT_TRUE(focus == Active() || ::IsChild(Active(), focus));
    }
}

// A top-level window of a thread of its own, as another program's window on the desktop is: the
// system hands the activation to it when the active window goes away and no window of the test's
// thread can take it, and the foreground then leaves the test's thread.
class ForeignWindow {
public:
    ForeignWindow()
    {
        m_thread = std::thread([this] {
            m_threadId = ::GetCurrentThreadId();
            m_window = ::CreateWindowExW(0, L"STATIC", L"Another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600,
                                         400, 300, 200, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
            m_ready.store(true);
            MSG msg;
            while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
            if (::IsWindow(m_window))
                ::DestroyWindow(m_window);
        });
        PumpUntil([this] { return m_ready.load(); });
    }
    ~ForeignWindow()
    {
        // (the thread has its queue: it made its window before m_ready was set)
        ::PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
    }
    HWND Get() const { return m_window; }

private:
    std::thread m_thread;
    DWORD m_threadId = 0;
    std::atomic<bool> m_ready{false};
    HWND m_window = nullptr;
};

// Another program's window on the desktop (one left open behind the frame) must not take the
// activation when the selector goes away: the frame gets it back, and the next shortcut opens the
// selector again.
TEST_F(WindowSelectTest, AnotherProgramsWindowDoesNotTakeTheActivationWhenTheSelectorCloses)
{
    AddChildren(2);
    frame->manager.SetKeyboardNavigation(xtpPaneKeyboardUseCtrlTab);
    ForeignWindow other;
    ASSERT_NE(other.Get(), nullptr);
    ASSERT_TRUE(BringToForeground(frame->m_hWnd));
    ::SetFocus(Active());
    for (size_t shown = 1; shown <= 2; ++shown) {
        SCOPED_TRACE("selector " + std::to_string(shown));
        ASSERT_TRUE(Type({VK_CONTROL, VK_TAB, -VK_TAB, -VK_CONTROL}, shown));
        EXPECT_EQ(g_selectorRecords.back().result, 1);
        EXPECT_EQ(::GetForegroundWindow(), frame->m_hWnd);
        EXPECT_EQ(::GetActiveWindow(), frame->m_hWnd);
        const HWND focus = ::GetFocus();
        EXPECT_TRUE(focus == Active() || ::IsChild(Active(), focus));
    }
}

namespace {

std::atomic<int> g_toolWindowTabs{0};    // Tab key-downs that reached the plain tool window

LRESULT CALLBACK SelectToolWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN && wParam == VK_TAB)
        ++g_toolWindowTabs;
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}    // namespace

// A tool window of the frame's own that holds no panes (a find box, say) keeps its keys: only a
// floating pane window answers for the frame's manager.
TEST_F(WindowSelectTest, CtrlTabOpensTheSelectorInAFloatingPaneButNotInAnotherToolWindow)
{
    AddPanes(2);
    frame->manager.SetKeyboardNavigation(xtpPaneKeyboardUseCtrlTab);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = SelectToolWindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TarnwickSelectToolWindow";
    ::RegisterClassW(&wc);
    HWND tool = ::CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"Find", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100,
                                  100, 240, 120, frame->m_hWnd, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(BringToForeground(tool));
    ::SetFocus(tool);
    ASSERT_EQ(::GetFocus(), tool);
    g_toolWindowTabs = 0;
    ASSERT_TRUE(SendSelectorKeys({VK_CONTROL, VK_TAB, -VK_TAB, -VK_CONTROL}));
    EXPECT_TRUE(PumpUntil([] { return g_toolWindowTabs.load() > 0; }, 5000)) << "the Tab did not reach the tool window";
    EXPECT_TRUE(g_selectorRecords.empty()) << "a selector opened over the tool window";
    ::DestroyWindow(tool);

    auto* floating = dynamic_cast<CXTPDockingPaneMiniWnd*>(frame->manager.FloatPane(panes[1], CRect(300, 300, 520, 460)));
    ASSERT_NE(floating, nullptr);
    testsupport::PumpPending();
    ASSERT_TRUE(BringToForeground(floating->m_hWnd));
    ::SetFocus(panes[1]->GetChild() ? panes[1]->GetChild() : floating->m_hWnd);
    ASSERT_TRUE(Type({VK_CONTROL, VK_TAB, -VK_TAB, -VK_CONTROL}, 1));
    EXPECT_EQ(g_selectorRecords.size(), 1u);
}

// A floating window of panes whose site is a child window (here an MDI child) belongs to the
// application's main window, and to no window while the application has none.
TEST_F(WindowSelectTest, AFloatingWindowOfAChildSiteIsOwnedByTheMainWindowOrByNone)
{
    auto* child = new CSelectTestChild();
    ASSERT_TRUE(child->Create(nullptr, L"Child with panes", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                              CRect(0, 0, 600, 450), frame));
    child->ShowWindow(SW_SHOWNORMAL);
    child->MDIActivate();
    ASSERT_TRUE(child->manager.InstallInFrame(child));
    for (int id : {100, 101})
        ASSERT_NE(child->manager.CreatePane(id, CRect(0, 0, 160, 100), xtpPaneDockLeft), nullptr);
    struct Case {
        const char* what;
        CWnd* mainWindow;
        HWND owner;
    } cases[] = {
        {"no main window", nullptr, nullptr},
        {"the MDI frame as main window", frame, frame->m_hWnd},
    };
    int id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.m_pMainWnd = c.mainWindow;
        auto* floating = dynamic_cast<CXTPDockingPaneMiniWnd*>(
            child->manager.FloatPane(child->manager.FindPaneById(id++), CRect(300, 300, 520, 460)));
        ASSERT_NE(floating, nullptr);
        EXPECT_EQ(::GetWindow(floating->m_hWnd, GW_OWNER), c.owner);
    }
    app.m_pMainWnd = nullptr;
    ::SendMessageW(::GetParent(child->m_hWnd), WM_MDIDESTROY, reinterpret_cast<WPARAM>(child->m_hWnd), 0);
    testsupport::PumpPending();
}

TEST_F(WindowSelectTest, ManagersLeaveTheHookWhenDestroyedOrWithoutNavigation)
{
    CXTPDockingPaneKeyboardHook* hook = CXTPDockingPaneKeyboardHook::GetThreadState();
    frame->manager.SetKeyboardNavigation(xtpPaneKeyboardUseCtrlTab);
    EXPECT_TRUE(hook->IsRegistered(&frame->manager));
    EXPECT_TRUE(hook->IsHooked());
    frame->manager.SetKeyboardNavigation(0);
    EXPECT_FALSE(hook->IsRegistered(&frame->manager));
    EXPECT_FALSE(hook->IsHooked());

    // A manager object deleted while its site still lives.
    {
        CXTPDockingPaneManager loose;
        loose.SetSite(frame);
        loose.SetKeyboardNavigation(xtpPaneKeyboardUseAltF6);
        EXPECT_EQ(hook->GetManagerCount(), 1);
    }
    EXPECT_EQ(hook->GetManagerCount(), 0);
    EXPECT_FALSE(hook->IsHooked());

    // Navigation set before the manager had a site registers once it is installed.
    {
        CXTPDockingPaneManager early;
        early.SetKeyboardNavigation(xtpPaneKeyboardUseAltF6);
        EXPECT_EQ(hook->GetManagerCount(), 0);
        ASSERT_TRUE(early.InstallInFrame(frame));
        EXPECT_TRUE(hook->IsRegistered(&early));
        early.DestroyWindow();
        // The destroyed window took its navigation with it.
        EXPECT_EQ(early.GetKeyboardNavigation(), 0u);
    }
    EXPECT_EQ(hook->GetManagerCount(), 0);

    // A frame destroyed with its manager registered.
    frame->manager.SetKeyboardNavigation(xtpPaneKeyboardUseCtrlTab);
    EXPECT_TRUE(hook->IsRegistered(&frame->manager));
    frame->DestroyWindow();
    frame = nullptr;
    EXPECT_EQ(hook->GetManagerCount(), 0);
    EXPECT_FALSE(hook->IsHooked());
}

}    // namespace

namespace {

std::vector<CXTPDockingPane*> g_closeWhileOpen;    // panes the timer closes
HWND g_destroyWhileOpen = nullptr;                 // MDI child the timer destroys

}    // namespace

// The selector's choice may go away while it is open: an MDI child destroyed, or a pane closed, by
// a message its own loop dispatches. Accepting the choice then activates nothing, the focus goes
// back where it was, and the frame is whole again.
TEST_F(WindowSelectTest, AChoiceThatWentAwayWhileTheSelectorWasOpenIsNotActivated)
{
    AddPanes(3);
    AddChildren(3);
    frame->manager.SetKeyboardNavigation(xtpPaneKeyboardUseCtrlTab | xtpPaneKeyboardUseAltF7);

    // Ctrl+Tab selects the child used before the active one; it is destroyed, then Ctrl comes up.
    const std::vector<HWND> before = ChildrenInZOrder(frame->m_hWndMDIClient);
    ASSERT_EQ(before.size(), 3u);
    ::SetFocus(before[0]);
    const std::wstring doomedTitle = testsupport::WindowText(before[1]);
    g_destroyWhileOpen = before[1];
    g_whileOpen = [](CXTPDockingPaneWindowSelect*) {
        ::SendMessageW(::GetParent(g_destroyWhileOpen), WM_MDIDESTROY, reinterpret_cast<WPARAM>(g_destroyWhileOpen), 0);
        SendSelectorKeys({-VK_CONTROL});
    };
    UINT_PTR timer = ::SetTimer(nullptr, 0, 30, SelectorOpenTimer);
    ASSERT_TRUE(Type({VK_CONTROL, VK_TAB, -VK_TAB}, 1));
    ::KillTimer(nullptr, timer);
    testsupport::PumpPending();
    EXPECT_EQ(g_selectorRecords.back().initial, doomedTitle);
    EXPECT_EQ(g_selectorRecords.back().result, 1);
    EXPECT_FALSE(::IsWindow(before[1]));
    EXPECT_EQ(Active(), before[0]);
    EXPECT_TRUE(frame->IsWindowEnabled());
    EXPECT_EQ(::GetCapture(), nullptr);
    HWND focus = ::GetFocus();
    EXPECT_TRUE(focus == before[0] || ::IsChild(before[0], focus));

    // Alt+F7 from the active pane selects the next one; it is closed, then Return accepts.
    frame->manager.ShowPane(panes[0], TRUE);
    ASSERT_TRUE(PumpUntil([&] { return ActivePane() == panes[0]; }));
    const HWND paneFocus = ::GetFocus();
    g_closeWhileOpen = {panes[1]};
    g_whileOpen = [this](CXTPDockingPaneWindowSelect*) {
        for (CXTPDockingPane* pane : g_closeWhileOpen)
            frame->manager.ClosePane(pane);
        SendSelectorKeys({-VK_MENU, VK_RETURN, -VK_RETURN});
    };
    timer = ::SetTimer(nullptr, 0, 30, SelectorOpenTimer);
    ASSERT_TRUE(Type({VK_MENU, VK_F7, -VK_F7}, 2));
    ::KillTimer(nullptr, timer);
    testsupport::PumpPending();
    EXPECT_EQ(g_selectorRecords.back().initial, L"Pane 2");
    EXPECT_EQ(g_selectorRecords.back().result, 1);
    EXPECT_TRUE(panes[1]->IsClosed()) << "the closed pane was shown again";
    EXPECT_EQ(ActivePane(), panes[0]);
    EXPECT_EQ(::GetFocus(), paneFocus);
    EXPECT_TRUE(frame->IsWindowEnabled());

    // A pane that was closed before the selector opened is still one to choose: it comes back.
    ASSERT_TRUE(Type({VK_MENU, VK_F7, -VK_F7, -VK_MENU, VK_RETURN, -VK_RETURN}, 3));
    EXPECT_EQ(g_selectorRecords.back().initial, L"Pane 2");
    EXPECT_TRUE(PumpUntil([&] { return !panes[1]->IsClosed() && ActivePane() == panes[1]; }));
}

// The selector's loop dispatches the timers of the site's windows: a slid-out pane that lost the
// focus to the selector asks the owner whether it may slide back in. The owner may answer by
// applying another layout, or by closing its frame: the MDI frame, which takes the selector with
// it, or the MDI child that holds the panes, which leaves the selector open over the MDI frame with
// keys still to come. The selector then touches nothing of the frame or manager that went, and
// whatever stays is whole.
TEST_F(WindowSelectTest, Bug_AnOwnerAnsweringWhileTheSelectorIsOpenAppliesALayoutOrClosesTheFrame)
{
    enum class Answer { ApplyLayout, CloseChild, CloseFrame };    // the MDI frame goes last
    for (const Answer answer : {Answer::ApplyLayout, Answer::CloseChild, Answer::CloseFrame}) {
        SCOPED_TRACE(answer == Answer::ApplyLayout  ? "the owner applies a layout"
                     : answer == Answer::CloseChild ? "the owner closes the MDI child holding the panes"
                                                    : "the owner closes the MDI frame holding the panes");
        // The panes' site: the MDI frame, or a child of it with a manager of its own.
        CSelectTestChild* child = nullptr;
        CXTPDockingPaneManager* manager = &frame->manager;
        std::function<void(int)>* onAction = &frame->onAction;
        if (answer == Answer::CloseChild) {
            child = new CSelectTestChild();
            ASSERT_TRUE(child->Create(nullptr, L"Child with panes", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                                      CRect(0, 0, 600, 450), frame));
            child->ShowWindow(SW_SHOWNORMAL);
            child->MDIActivate();
            ASSERT_TRUE(child->manager.InstallInFrame(child));
            child->manager.m_pWindowSelectClass = RUNTIME_CLASS(CRecordingSelect);
            manager = &child->manager;
            onAction = &child->onAction;
        }
        for (int id : {100, 101}) {
            if (manager->FindPaneById(id))
                continue;
            CXTPDockingPane* made = manager->CreatePane(id, CRect(0, 0, 160, 100), xtpPaneDockLeft);
            ASSERT_NE(made, nullptr);
            made->SetTitle(id == 100 ? L"Pane 1" : L"Pane 2");
        }
        static_cast<CFrameWnd*>(manager->GetSite())->RecalcLayout();
        testsupport::PumpPending();
        manager->SetKeyboardNavigation(xtpPaneKeyboardUseCtrlTab);
        // Applied while the selector is open: both panes docked, as they stand now.
        CXTPDockingPaneLayout* docked = manager->CreateLayout();
        manager->CopyLayoutTo(docked);

        CXTPDockingPane* pane = manager->FindPaneById(100);
        manager->HidePane(pane);
        static_cast<CFrameWnd*>(manager->GetSite())->RecalcLayout();
        testsupport::PumpPending();
        ASSERT_TRUE(pane->IsHidden());
        CXTPDockingPaneAutoHidePanel* panel = manager->GetLayout()->m_wndPanels[manager->GetLayout()->GetObjectSide(pane)];
        ASSERT_NE(panel, nullptr);
        manager->ShowPane(pane, TRUE);
        ASSERT_TRUE(PumpUntil([&] {
            manager->SendMessage(0x0363);
            CXTPDockingPaneAutoHideWnd* out = panel->GetActiveWnd();
            return out && ::IsChild(out->m_hWnd, ::GetFocus()) && manager->GetActivePane() == pane;
        }));
        // Away from the frame: only the focus keeps the pane out, and the selector takes it.
        ASSERT_TRUE(testsupport::MovePointerTo({1010, 750}));

        const HWND site = manager->GetSite()->m_hWnd;
        const HWND top = frame->m_hWnd;
        int answered = 0;
        UINT_PTR ctrlUp = 0;
        *onAction = [&](int action) {
            // 10: may the pane slide back in
            if (action != 10 || !CXTPDockingPaneKeyboardHook::GetThreadState()->GetOpenSelector() || answered++)
                return;
            if (answer == Answer::CloseFrame) {
                frame = nullptr;    // deletes itself with its window
                ::DestroyWindow(site);
            } else if (answer == Answer::CloseChild) {
                // (deletes itself with its window). The selector is still on screen: the keys
                // that follow reach it, and the owner goes on dispatching messages (as one that
                // shows a message box does), so that it draws the selection Tab moved.
                ::SendMessageW(::GetParent(site), WM_MDIDESTROY, reinterpret_cast<WPARAM>(site), 0);
                SendSelectorKeys({VK_TAB, -VK_TAB});
                testsupport::PumpPending();
                ctrlUp = ::SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) {
                    ::KillTimer(nullptr, id);
                    SendSelectorKeys({-VK_CONTROL});
                });
            } else {
                manager->ApplyLayout(docked);
                SendSelectorKeys({-VK_CONTROL});
            }
        };
        const size_t shown = g_selectorRecords.size() + 1;
        testsupport::RaisedFaults faults;
        const bool ended = Type({VK_CONTROL, VK_TAB, -VK_TAB}, shown);
        EXPECT_EQ(faults.FreedMemoryReads(), 0) << "the selector read freed memory";
        if (answer == Answer::ApplyLayout || answered == 0)
            *onAction = nullptr;    // (the answer's locals end with this round)
        ASSERT_TRUE(ended) << "the selector never came to its end";
        EXPECT_EQ(answered, 1) << "the owner was not asked while the selector was open";
        if (ctrlUp)
            ::KillTimer(nullptr, ctrlUp);
        ReleaseSelectorModifiers();
        EXPECT_EQ(CXTPDockingPaneKeyboardHook::GetThreadState()->GetOpenSelector(), nullptr);
        EXPECT_EQ(::GetCapture(), nullptr);
        if (answer == Answer::ApplyLayout) {
            EXPECT_EQ(g_selectorRecords.back().result, 1);
            EXPECT_TRUE(frame->IsWindowEnabled());
            CXTPDockingPane* chosen = frame->manager.FindPaneById(100);
            ASSERT_NE(chosen, nullptr);
            EXPECT_FALSE(chosen->IsHidden()) << "the applied layout docks the pane";
            EXPECT_EQ(::GetActiveWindow(), top);
            docked->InternalRelease();
            continue;
        }
        EXPECT_FALSE(::IsWindow(site));
        if (answer == Answer::CloseChild) {
            EXPECT_EQ(g_selectorRecords.back().result, 2) << "with its manager gone there is nothing to choose";
            EXPECT_TRUE(frame->IsWindowEnabled());
            EXPECT_EQ(::GetActiveWindow(), top);
            // The MDI frame's own manager stays registered for its keys.
            EXPECT_TRUE(CXTPDockingPaneKeyboardHook::GetThreadState()->IsRegistered(&frame->manager));
            EXPECT_EQ(CXTPDockingPaneKeyboardHook::GetThreadState()->GetManagerCount(), 1);
        } else {
            EXPECT_EQ(CXTPDockingPaneKeyboardHook::GetThreadState()->GetManagerCount(), 0);
        }
        docked->InternalRelease();
    }
}
