// Windows, message tables, idle updates, modal loops and threads with real windows under Xvfb.
// Input goes through SendInput; every wait is on a condition with a wide limit.

#include "AppPump.h"

#include "framework/window/OleDropTarget.h"
#include "framework/window/WinApp.h"
#include "framework/window/WinThread.h"
#include "framework/window/Wnd.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <ole2.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The wait limit in milliseconds for thread handles and worker waits.
const DWORD kWaitMs = 20000;

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp(L"Window Tests") {}
    int exitCode = 42;    // negative: the framework's own answer, the quit code
    // Run's result comes from here. With 42 a test can tell this override's answer from the quit
    // code, and -1 hands the answer back to the framework.
    int ExitInstance() override { return exitCode >= 0 ? exitCode : CWinApp::ExitInstance(); }
};

using apppump::RunUntil;

// Removes any WM_QUIT left in this thread's queue, for example by a main window destroyed in the
// test. Otherwise the next test's Run or modal loop would end at once.
void DrainQuit()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

// Sends one key event through the system input queue, so it goes to the focused window of the
// foreground thread like a real key press.
void SendKey(WORD vk, bool up)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    ::SendInput(1, &input, sizeof(input));
}

// Moves the pointer to a screen point and clicks there. Absolute mouse input uses coordinates from
// 0 to 65535 across the screen.
void ClickAt(POINT screen)
{
    const int width = ::GetSystemMetrics(SM_CXSCREEN);
    const int height = ::GetSystemMetrics(SM_CYSCREEN);
    INPUT inputs[3] = {};
    for (INPUT& input : inputs) {
        input.type = INPUT_MOUSE;
        // Scales the pixel to that range. The product is taken in 64 bits so it cannot overflow an
        // int, and half the width is added before dividing so the result rounds. With a width of
        // 1024, x 0 gives 0, x 512 gives 32800, and x 1023 gives 65535.
        input.mi.dx = static_cast<LONG>((screen.x * 65535LL + width / 2) / (width - 1));
        input.mi.dy = static_cast<LONG>((screen.y * 65535LL + height / 2) / (height - 1));
    }
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
    inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(3, inputs, sizeof(INPUT));
}

// Shared by every test window that logs. SetUp clears it, and so does each case before it sends
// its input.
std::vector<std::string> g_log;

// ---- a top-level frame to host the children ----

class CFrame : public CWnd {
public:
    int idleUpdates = 0;
    int buttonUpdates = 0;
    int notifyClicks = 0;
    int contextMenus = 0;
    CPoint contextPoint{0, 0};
    DWORD reportThread = 0;
    BOOL stopPreTranslate = FALSE;

    // The class is registered with double clicks and the default arrow cursor. The frame is placed
    // at (40, 40) with a size of 420 by 320.
    BOOL CreateFrame(const wchar_t* title = L"frame", DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE)
    {
        return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                               reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)),
                        title, style, 40, 40, 420, 320, nullptr, nullptr);
    }
    // Records each key message that reaches the frame's pre-translation.
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP)
            g_log.push_back(std::string("frame ") + (msg->message == WM_KEYDOWN ? "down" : "up"));
        // Only key messages can be eaten here, and only while stopPreTranslate is set. All other
        // messages always go on.
        return (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) && stopPreTranslate;
    }

protected:
    void OnIdleUpdateCmdUI()
    {
        ++idleUpdates;
        // Runs the update handlers of the frame's child controls. The TRUE disables controls that
        // have no handler.
        UpdateDialogControls(this, TRUE);
    }
    // Counts its runs, so a test can tell that the idle update reached control 101. It always
    // disables that control.
    void OnUpdateButton(CCmdUI* ui)
    {
        ++buttonUpdates;
        ui->Enable(FALSE);
    }
    void OnTreeClick(NMHDR*, LRESULT*) { ++notifyClicks; }
    // Keeps the point as delivered, so the keyboard form (-1, -1) can be checked unchanged.
    void OnContextMenu(CWnd*, CPoint point)
    {
        ++contextMenus;
        contextPoint = point;
    }
    // Records the thread that handled the message, so a test can tell that a message sent from a
    // worker ran on the frame's own thread. The 7 is passed back as the send's result.
    LRESULT OnReport(WPARAM, LPARAM)
    {
        reportThread = ::GetCurrentThreadId();
        return 7;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFrame, CWnd)
    ON_MESSAGE_VOID(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_UPDATE_COMMAND_UI(101, OnUpdateButton)
    ON_NOTIFY(NM_CLICK, 200, OnTreeClick)
    ON_WM_CONTEXTMENU()
    ON_MESSAGE(WM_APP + 1, OnReport)
END_MESSAGE_MAP()

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        // The framework is set up again for every test, from this module's own instance handle.
        ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
    }
    void TearDown() override
    {
        if (frame.m_hWnd)
            frame.DestroyWindow();
        DrainQuit();
        // Frees the temporary window objects that FromHandle made during the test.
        AfxDeleteTempMaps();
    }
    // The frame as the application's visible, focused main window.
    void ShowMainFrame()
    {
        ASSERT_TRUE(frame.CreateFrame());
        app.m_pMainWnd = &frame;
        // Keyboard input from SendInput goes only to the foreground window, so the tests that type
        // wait until the frame is the foreground window.
        frame.SetForegroundWindow();
        ASSERT_TRUE(RunUntil([&] { return ::GetForegroundWindow() == frame.m_hWnd; }));
    }
    CTestApp app;
    CFrame frame;
};

// ---- creation through the hook, reflection with real clicks ----

class CLoggingTree : public CWnd {
public:
    // The messages seen during creation, in order. A message missing here means it arrived before
    // the object was attached to its window.
    std::vector<UINT> created;
    int reflectedClicks = 0;
    // When TRUE, the reflected handler leaves the notification to the parent as well.
    BOOL letParentSee = FALSE;
    std::vector<std::string> order;

protected:
    BOOL OnNcCreate(LPCREATESTRUCTW cs)
    {
        created.push_back(WM_NCCREATE);
        return CWnd::OnNcCreate(cs);
    }
    int OnCreate(LPCREATESTRUCTW cs)
    {
        created.push_back(WM_CREATE);
        return CWnd::OnCreate(cs);
    }
    void OnGetMinMaxInfo(MINMAXINFO* info)
    {
        created.push_back(WM_GETMINMAXINFO);
        CWnd::OnGetMinMaxInfo(info);
    }
    BOOL OnReflectedClick(NMHDR*, LRESULT*)
    {
        ++reflectedClicks;
        // Returning TRUE from an ON_NOTIFY_REFLECT_EX handler keeps the notification from the
        // parent, so TRUE is returned exactly when the parent must not see it.
        return !letParentSee;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLoggingTree, CWnd)
    ON_WM_NCCREATE()
    ON_WM_CREATE()
    ON_WM_GETMINMAXINFO()
    ON_NOTIFY_REFLECT_EX(NM_CLICK, OnReflectedClick)
END_MESSAGE_MAP()

TEST_F(WindowTest, CreateExSubclassesSystemClassesBeforeTheirFirstMessage)
{
    ShowMainFrame();
    CLoggingTree tree;
    ASSERT_TRUE(tree.CreateEx(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 300, 200),
                              &frame, 200));
    // Both creation messages were seen by the object, so it was attached to the system-class
    // window before that window's first message.
    EXPECT_EQ(tree.created, (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
    EXPECT_EQ(CWnd::FromHandlePermanent(tree.m_hWnd), &tree);

    // A top-level window of a system class also gets WM_GETMINMAXINFO, first of all.
    CLoggingTree popup;
    ASSERT_TRUE(popup.CreateEx(0, WC_TREEVIEWW, L"popup", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr));
    // At least three messages are needed: WM_GETMINMAXINFO must come first and the create pair
    // last. Messages in between are not checked.
    ASSERT_GE(popup.created.size(), 3u);
    EXPECT_EQ(popup.created.front(), static_cast<UINT>(WM_GETMINMAXINFO));
    EXPECT_EQ(std::vector<UINT>(popup.created.end() - 2, popup.created.end()),
              (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
    popup.DestroyWindow();
    EXPECT_EQ(popup.m_hWnd, nullptr);
    tree.DestroyWindow();
}

TEST_F(WindowTest, RealClickReachesTheReflectHandlerAndTheParentOnlyWhenLetThrough)
{
    ShowMainFrame();
    CLoggingTree tree;
    ASSERT_TRUE(tree.CreateEx(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 300, 200),
                              &frame, 200));
    TVINSERTSTRUCTW insert = {};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<wchar_t*>(L"First item");
    auto item = reinterpret_cast<HTREEITEM>(tree.SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    ASSERT_NE(item, nullptr);
    RECT itemRect = {};
    std::memcpy(&itemRect, &item, sizeof(item));    // TVM_GETITEMRECT takes the item in the rectangle
    // TRUE asks for the rectangle of the item's text only, so the clicked middle point falls on
    // the label.
    ASSERT_TRUE(tree.SendMessage(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&itemRect)));
    POINT point = {(itemRect.left + itemRect.right) / 2, (itemRect.top + itemRect.bottom) / 2};
    tree.ClientToScreen(&point);

    struct Case {
        BOOL letParentSee;
        int parentClicks;
    } cases[] = {{FALSE, 0}, {TRUE, 1}};
    for (const Case& c : cases) {
        tree.letParentSee = c.letParentSee;
        tree.reflectedClicks = 0;
        frame.notifyClicks = 0;
        // The click goes through real input, so the tree control itself raises NM_CLICK to its
        // parent.
        ClickAt(point);
        ASSERT_TRUE(RunUntil([&] { return tree.reflectedClicks > 0; })) << "no reflected NM_CLICK";
        // The parent's handler runs in the same WM_NOTIFY, right after the reflected one.
        EXPECT_EQ(frame.notifyClicks, c.parentClicks) << "letParentSee " << c.letParentSee;
        // Let the double-click time pass so the next click is a click again.
        const ULONGLONG until = ::GetTickCount64() + ::GetDoubleClickTime() + 50;
        RunUntil([&] { return ::GetTickCount64() > until; });
    }
    tree.DestroyWindow();
}

TEST_F(WindowTest, KeyboardContextMenuArrivesAtMinusOne)
{
    ShowMainFrame();
    struct Case {
        const char* name;
        std::vector<std::pair<WORD, bool>> keys;
    } cases[] = {
        // Wine's DefWindowProc also enters the menu mode when F10 goes up, Shift or not: the
        // queued Escapes leave it again.
        {"Shift+F10", {{VK_SHIFT, false}, {VK_F10, false}, {VK_F10, true}, {VK_SHIFT, true},
                       {VK_ESCAPE, false}, {VK_ESCAPE, true}, {VK_ESCAPE, false}, {VK_ESCAPE, true}}},
        {"VK_APPS", {{VK_APPS, false}, {VK_APPS, true}}},
    };
    for (const Case& c : cases) {
        frame.contextMenus = 0;
        frame.contextPoint = CPoint(0, 0);
        // Both key sequences must reach the frame, so it takes the focus before each case.
        frame.SetFocus();
        for (const auto& key : c.keys)
            SendKey(key.first, key.second);
        ASSERT_TRUE(RunUntil([&] { return frame.contextMenus > 0; })) << c.name;
        // A context menu opened from the keyboard has no mouse position, so the point comes as
        // (-1, -1) rather than as screen coordinates.
        EXPECT_EQ(frame.contextPoint, CPoint(-1, -1)) << c.name;
    }
}

// ---- idle updates ----

std::atomic<int> g_rawIdleMessages{0};

// A window procedure that has no framework object behind it. It counts the idle-update messages it
// receives, and the test expects none.
LRESULT CALLBACK RawWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_IDLEUPDATECMDUI)
        ++g_rawIdleMessages;
    return ::DefWindowProcW(hWnd, message, wParam, lParam);
}

TEST_F(WindowTest, OnePostedMessageRunsTheIdleUpdateOfPermanentWindowsOnly)
{
    ShowMainFrame();
    CWnd button;
    ASSERT_TRUE(button.CreateEx(0, L"BUTTON", L"Build", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 110, 40),
                                &frame, 101));
    WNDCLASSW wc = {};
    wc.lpfnWndProc = RawWindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"RawIdleProbe";
    ::RegisterClassW(&wc);
    HWND raw = ::CreateWindowExW(0, L"RawIdleProbe", L"", WS_CHILD | WS_VISIBLE, 10, 50, 50, 50, frame.m_hWnd,
                                 nullptr, wc.hInstance, nullptr);
    ASSERT_NE(raw, nullptr);
    g_rawIdleMessages = 0;
    // A temporary made now must be gone after the next idle time.
    CWnd* temporary = CWnd::FromHandle(raw);
    ASSERT_EQ(CWnd::LookupTemporary(raw), temporary);

    // Quiet first, then exactly one posted message and one idle cycle.
    RunUntil([] { return false; }, 200);
    frame.buttonUpdates = 0;
    ASSERT_TRUE(button.IsWindowEnabled() || true);
    // The button is enabled first, so a disabled button afterwards can only come from
    // OnUpdateButton in the idle update.
    button.EnableWindow(TRUE);
    // One harmless message, so that the loop goes idle right after it.
    frame.PostMessage(WM_NULL);
    ASSERT_TRUE(RunUntil([&] { return frame.buttonUpdates > 0 && CWnd::LookupTemporary(raw) == nullptr; }));
    EXPECT_FALSE(::IsWindowEnabled(button.m_hWnd));
    // The idle update went only to windows that have a permanent object, so the bare window got
    // nothing.
    EXPECT_EQ(g_rawIdleMessages.load(), 0);
    EXPECT_EQ(CWnd::LookupTemporary(raw), nullptr);
    ::DestroyWindow(raw);
    button.DestroyWindow();
}

// ---- pre-translation ----

class CChainWnd : public CWnd {
public:
    const char* name = "";
    BOOL stop = FALSE;
    int keyDowns = 0;
    // Logs each key message with this window's name and then answers with stop. Every other
    // message passes without being logged.
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP)
            return FALSE;
        g_log.push_back(std::string(name) + (msg->message == WM_KEYDOWN ? " down" : " up"));
        return stop;
    }

protected:
    // Counts the key downs that got past pre-translation to the window itself.
    void OnKeyDown(UINT key, UINT repeat, UINT flags)
    {
        ++keyDowns;
        CWnd::OnKeyDown(key, repeat, flags);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CChainWnd, CWnd)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

TEST_F(WindowTest, PreTranslationWalksFromTheFocusUpAndStopsAtTrue)
{
    ShowMainFrame();
    CChainWnd panel, edit;
    panel.name = "panel";
    edit.name = "edit";
    ASSERT_TRUE(panel.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &frame, 1));
    ASSERT_TRUE(edit.CreateEx(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 200, 40), &panel, 2));
    // Each case gives whether the panel eats the keys, the expected log, and how many WM_KEYDOWN
    // the edit then handles. When the panel eats the keys, the frame never logs and the edit never
    // handles one.
    struct Case {
        BOOL panelStops;
        std::vector<std::string> log;
        int editKeyDowns;
    } cases[] = {
        {FALSE, {"edit down", "panel down", "frame down", "edit up", "panel up", "frame up"}, 1},
        {TRUE, {"edit down", "panel down", "edit up", "panel up"}, 0},
    };
    for (const Case& c : cases) {
        panel.stop = c.panelStops;
        edit.keyDowns = 0;
        // Pre-translation starts at the window that owns the focus, so the edit gets the focus
        // before each case.
        edit.SetFocus();
        ASSERT_TRUE(RunUntil([&] { return ::GetFocus() == edit.m_hWnd; }));
        // Clears the messages of the focus change, so only the keystroke's walk is compared.
        g_log.clear();
        SendKey('A', false);
        SendKey('A', true);
        // The log's last expected entry marks the end of the walk for the wait below.
        const std::string last = c.log.back();
        ASSERT_TRUE(RunUntil([&] { return !g_log.empty() && g_log.back() == last; })) << "panelStops " << c.panelStops;
        EXPECT_EQ(g_log, c.log) << "panelStops " << c.panelStops;
        EXPECT_EQ(edit.keyDowns, c.editKeyDowns) << "panelStops " << c.panelStops;
    }

    // A top-level window outside the main window: the main window gets the last chance.
    CChainWnd floating;
    floating.name = "floating";
    ASSERT_TRUE(floating.CreateEx(0, nullptr, L"floating", WS_POPUP | WS_VISIBLE, 500, 400, 100, 100, nullptr, nullptr));
    floating.SetForegroundWindow();
    floating.SetFocus();
    ASSERT_TRUE(RunUntil([&] { return ::GetFocus() == floating.m_hWnd; }));
    g_log.clear();
    SendKey('B', false);
    SendKey('B', true);
    ASSERT_TRUE(RunUntil([&] { return !g_log.empty() && g_log.back() == "frame up"; }));
    EXPECT_EQ(g_log, (std::vector<std::string>{"floating down", "frame down", "floating up", "frame up"}));
    floating.DestroyWindow();
    edit.DestroyWindow();
    panel.DestroyWindow();
}

// ---- modal loop and the end of Run ----

class CModalWnd : public CWnd {
public:
    std::vector<BOOL> ownerEnabledAtKick;
    std::vector<BOOL> visibleAtKick;
    int quitCode = -1;    // >= 0: PostQuitMessage instead of ending the loop

protected:
    // Runs at the loop's first idle time. It records the owner's enabled state and the window's
    // visibility at that moment, then ends the loop or posts a quit.
    LRESULT OnKickIdle(WPARAM, LPARAM count)
    {
        ownerEnabledAtKick.push_back(::IsWindowEnabled(::GetWindow(m_hWnd, GW_OWNER)));
        visibleAtKick.push_back(IsWindowVisible());
        if (quitCode >= 0)
            ::PostQuitMessage(quitCode);
        else
            EndModalLoop(7);
        // FALSE asks for no further idle calls; the loop is already told to end.
        return FALSE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CModalWnd, CWnd)
    ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

TEST_F(WindowTest, RunModalLoopDisablesTheOwnerAndEnablesItAgain)
{
    ShowMainFrame();
    CModalWnd modal;
    // The window is created without WS_VISIBLE, so it can only be visible at the first idle time
    // if MLF_SHOWONIDLE showed it.
    ASSERT_TRUE(modal.CreateEx(0, nullptr, L"modal", WS_POPUP | WS_CAPTION, 100, 100, 200, 120, frame.m_hWnd, nullptr));
    ASSERT_TRUE(frame.IsWindowEnabled());
    // The 7 given to EndModalLoop comes back as the loop's result.
    EXPECT_EQ(modal.RunModalLoop(MLF_SHOWONIDLE), 7);
    // One idle call only, because that first call already ended the loop.
    ASSERT_EQ(modal.ownerEnabledAtKick.size(), 1u);
    EXPECT_FALSE(modal.ownerEnabledAtKick[0]);
    EXPECT_TRUE(modal.visibleAtKick[0]);    // shown when the loop first idled
    EXPECT_TRUE(frame.IsWindowEnabled());
    // After the loop the modal flag is cleared, so ContinueModal no longer asks for another turn.
    EXPECT_FALSE(modal.ContinueModal());
    modal.DestroyWindow();
}

class CQuitFrame : public CFrame {
public:
    int modalResult = 0;

protected:
    LRESULT OnStartModal(WPARAM, LPARAM)
    {
        CModalWnd modal;
        modal.quitCode = 3;
        // This modal window is created visible, and RunModalLoop is called without flags.
        modal.CreateEx(0, nullptr, L"modal", WS_POPUP | WS_VISIBLE, 100, 100, 200, 120, m_hWnd, nullptr);
        // Runs inside a message that Run dispatched, so the quit posted at the loop's first idle
        // time meets a loop nested in Run.
        modalResult = modal.RunModalLoop();
        modal.DestroyWindow();
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CQuitFrame, CFrame)
    ON_MESSAGE(WM_APP + 2, OnStartModal)
END_MESSAGE_MAP()

TEST_F(WindowTest, QuitInsideAModalLoopEndsItAndThenRun)
{
    CQuitFrame quitFrame;
    ASSERT_TRUE(quitFrame.CreateFrame());
    app.m_pMainWnd = &quitFrame;
    // -1 makes ExitInstance return the framework's own answer, so Run's result shows the quit code
    // 3.
    app.exitCode = -1;
    quitFrame.PostMessage(WM_APP + 2);
    // The modal loop meets the quit, ends with -1 and posts it again; Run then ends with it.
    EXPECT_EQ(app.Run(), 3);
    EXPECT_EQ(quitFrame.modalResult, -1);
    quitFrame.DestroyWindow();
    app.m_pMainWnd = nullptr;
}

TEST_F(WindowTest, DestroyingTheMainWindowEndsRunWithExitInstanceCode)
{
    ShowMainFrame();
    // Closing the main window destroys it. That must end Run with the code from
    // CTestApp::ExitInstance.
    frame.PostMessage(WM_CLOSE);
    EXPECT_EQ(app.Run(), 42);
    EXPECT_EQ(frame.m_hWnd, nullptr);
    // The application no longer points at the destroyed main window.
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

// ---- heap windows and subclassing ----

bool g_heapWindowDeleted = false;
std::vector<std::string> g_endOrder;

class CHeapWnd : public CWnd {
public:
    ~CHeapWnd() override { g_heapWindowDeleted = true; }

protected:
    void PostNcDestroy() override
    {
        g_endOrder.push_back("PostNcDestroy");
        // The object deletes itself as the last step of the window's end, after WM_NCDESTROY has
        // been handled.
        delete this;
    }
    void OnDestroy()
    {
        g_endOrder.push_back("WM_DESTROY");
        CWnd::OnDestroy();
    }
    void OnNcDestroy()
    {
        g_endOrder.push_back("WM_NCDESTROY");
        CWnd::OnNcDestroy();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHeapWnd, CWnd)
    ON_WM_DESTROY()
    ON_WM_NCDESTROY()
END_MESSAGE_MAP()

TEST_F(WindowTest, HeapWindowsDeleteThemselvesLastAndSubclassingRoundTrips)
{
    g_heapWindowDeleted = false;
    g_endOrder.clear();
    auto* heap = new CHeapWnd;
    ASSERT_TRUE(heap->CreateEx(0, nullptr, L"heap", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    // The handle is kept, because the object is freed while the window is destroyed.
    HWND hWnd = heap->m_hWnd;
    ::DestroyWindow(hWnd);
    EXPECT_TRUE(g_heapWindowDeleted);
    EXPECT_EQ(g_endOrder, (std::vector<std::string>{"WM_DESTROY", "WM_NCDESTROY", "PostNcDestroy"}));
    // The handle map no longer knows the handle once the object is gone.
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);

    HWND raw = ::CreateWindowExW(0, L"STATIC", L"raw", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    const auto original = ::GetWindowLongPtrW(raw, GWLP_WNDPROC);
    CWnd wrapper;
    ASSERT_TRUE(wrapper.SubclassWindow(raw));
    EXPECT_FALSE(CWnd().Attach(raw));    // one permanent object per window
    // Subclassing replaced the window's procedure with the framework's, so messages now go through
    // the object.
    EXPECT_EQ(::GetWindowLongPtrW(raw, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&AfxWndProc));
    CString text;
    wrapper.GetWindowText(text);
    EXPECT_EQ(text, L"raw");
    // Unsubclassing gives back the handle and puts the saved procedure back in place.
    EXPECT_EQ(wrapper.UnsubclassWindow(), raw);
    EXPECT_EQ(::GetWindowLongPtrW(raw, GWLP_WNDPROC), original);
    EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
    ::DestroyWindow(raw);

    // Generated class names are stable per argument set.
    const wchar_t* a = AfxRegisterWndClass(CS_DBLCLKS);
    const wchar_t* b = AfxRegisterWndClass(CS_DBLCLKS);
    ASSERT_NE(a, nullptr);
    // The same class style gives the same name pointer, so asking again does not register a second
    // class.
    EXPECT_EQ(a, b);
    // The generated name starts with "Afx:", and a different style yields a different name.
    EXPECT_EQ(std::wstring(a).rfind(L"Afx:", 0), 0u);
    EXPECT_NE(std::wstring(a), std::wstring(AfxRegisterWndClass(CS_HREDRAW)));
}

// ---- the message forms, one table ----

UINT g_registeredMessage = ::RegisterWindowMessageW(L"TarnwickWindowTestsMessage");

class CFormsChild : public CWnd {
public:
    // The reflected color handler returns this brush, and the test compares it to the send's
    // result.
    HBRUSH brush = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));

protected:
    BOOL OnReflectedSetFocus()
    {
        g_log.push_back("child setfocus");
        return FALSE;    // the parent sees it too
    }
    void OnReflectedKillFocus() { g_log.push_back("child killfocus"); }
    // The kind is the CTLCOLOR_ value of the color message: WM_CTLCOLOREDIT gives CTLCOLOR_EDIT,
    // which is 1.
    HBRUSH CtlColor(CDC*, UINT kind)
    {
        g_log.push_back("child ctlcolor " + std::to_string(kind));
        return brush;
    }
    // The code is the scroll request from the low word of wParam. SB_LINERIGHT is 1.
    void HScroll(UINT code, UINT) { g_log.push_back("child hscroll " + std::to_string(code)); }
    void OnChar(UINT ch, UINT repeat, UINT flags)
    {
        // A nested message first: Default must still replay this WM_CHAR, not the nested one.
        GetParent()->SendMessage(WM_APP + 5, 0, 0);
        g_log.push_back("child char");
        // Lets the edit control's own procedure insert the character, which then changes its text
        // and sends EN_CHANGE to the parent.
        Default();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFormsChild, CWnd)
    ON_CONTROL_REFLECT_EX(EN_SETFOCUS, OnReflectedSetFocus)
    ON_CONTROL_REFLECT(EN_KILLFOCUS, OnReflectedKillFocus)
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_HSCROLL_REFLECT()
    ON_WM_CHAR()
END_MESSAGE_MAP()

class CFormsWnd : public CWnd {
protected:
    // The sent parameters are written to the log and 77 is returned, so the case can check both
    // the parameters and that the result got back to the sender.
    LRESULT OnApp5(WPARAM w, LPARAM l)
    {
        g_log.push_back("message " + std::to_string(w) + " " + std::to_string(l));
        return 77;
    }
    LRESULT OnRegistered(WPARAM w, LPARAM)
    {
        g_log.push_back("registered " + std::to_string(w));
        return 78;
    }
    void OnCommand200() { g_log.push_back("command 200"); }
    void OnCommandRange(UINT id) { g_log.push_back("range " + std::to_string(id)); }
    void OnCommand400() { g_log.push_back("command 400"); }
    void OnUpdate400(CCmdUI* ui) { ui->Enable(FALSE); }
    void OnEditChange() { g_log.push_back("control change"); }
    void OnEditSetFocus() { g_log.push_back("parent setfocus"); }
    void OnEditKillFocus() { g_log.push_back("parent killfocus"); }
    // The control ID in the range reaches the handler, and the value written to result becomes the
    // result of the WM_NOTIFY send.
    void OnNotifyRange(UINT id, NMHDR* header, LRESULT* result)
    {
        g_log.push_back("notify " + std::to_string(id));
        *result = 5;
    }
    void OnContextMenu(CWnd*, CPoint point)
    {
        g_log.push_back("context " + std::to_string(point.x) + " " + std::to_string(point.y));
    }
    // The point is built from the packed lParam and must keep its sign.
    void OnMouseMove(UINT, CPoint point)
    {
        g_log.push_back("move " + std::to_string(point.x) + " " + std::to_string(point.y));
    }
    HBRUSH OnCtlColor(CDC*, CWnd*, UINT kind)
    {
        g_log.push_back("parent ctlcolor " + std::to_string(kind));
        return static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFormsWnd, CWnd)
    ON_MESSAGE(WM_APP + 5, OnApp5)
    ON_REGISTERED_MESSAGE(g_registeredMessage, OnRegistered)
    ON_COMMAND(200, OnCommand200)
    ON_COMMAND_RANGE(300, 309, OnCommandRange)
    ON_COMMAND(400, OnCommand400)
    ON_UPDATE_COMMAND_UI(400, OnUpdate400)
    ON_CONTROL(EN_CHANGE, 10, OnEditChange)
    ON_CONTROL(EN_SETFOCUS, 10, OnEditSetFocus)
    ON_CONTROL(EN_KILLFOCUS, 10, OnEditKillFocus)
    ON_NOTIFY_RANGE(NM_RETURN, 500, 509, OnNotifyRange)
    ON_WM_CONTEXTMENU()
    ON_WM_MOUSEMOVE()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

TEST_F(WindowTest, MessageFormsReachTheirTypedHandlers)
{
    CFormsWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"forms", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
    CFormsChild child;
    ASSERT_TRUE(child.CreateEx(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 30), &parent, 10));
    HWND edit = child.m_hWnd;
    // The notification comes from the edit with ID 503 and code NM_RETURN. ID 503 lies in the
    // range 500 to 509, so OnNotifyRange gets 503.
    NMHDR header = {edit, 503, static_cast<UINT>(NM_RETURN)};
    // A real device context, since the color messages carry one in wParam.
    HDC dc = ::GetDC(parent.m_hWnd);
    auto hwndParam = [](HWND h) { return reinterpret_cast<LPARAM>(h); };

    // Each case sends one message straight to the parent and gives the expected result and log. A
    // command with lParam 0 is not from a control, so for ID 400 the update handler disables it
    // and OnCommand400 never runs. MAKELPARAM(-5, 7) packs -5 as the low word 0xFFFB, which the
    // handler must turn back into -5.
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
        std::vector<std::string> log;
    } cases[] = {
        {"ON_MESSAGE", WM_APP + 5, 1, 2, 77, {"message 1 2"}},
        {"ON_REGISTERED_MESSAGE", g_registeredMessage, 9, 0, 78, {"registered 9"}},
        {"ON_COMMAND", WM_COMMAND, MAKEWPARAM(200, 0), 0, 1, {"command 200"}},
        {"ON_COMMAND_RANGE", WM_COMMAND, MAKEWPARAM(305, 0), 0, 1, {"range 305"}},
        {"a disabled menu command is eaten", WM_COMMAND, MAKEWPARAM(400, 0), 0, 1, {}},
        {"ON_CONTROL", WM_COMMAND, MAKEWPARAM(10, EN_CHANGE), hwndParam(edit), 1, {"control change"}},
        {"ON_CONTROL_REFLECT_EX FALSE", WM_COMMAND, MAKEWPARAM(10, EN_SETFOCUS), hwndParam(edit), 1,
         {"child setfocus", "parent setfocus"}},
        {"ON_CONTROL_REFLECT", WM_COMMAND, MAKEWPARAM(10, EN_KILLFOCUS), hwndParam(edit), 1, {"child killfocus"}},
        {"ON_NOTIFY_RANGE", WM_NOTIFY, 503, reinterpret_cast<LPARAM>(&header), 5, {"notify 503"}},
        {"WM_CTLCOLOR reflected", WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), hwndParam(edit),
         reinterpret_cast<LRESULT>(child.brush), {"child ctlcolor 1"}},
        {"WM_CTLCOLOR of a window without object", WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
         hwndParam(parent.m_hWnd), reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH)), {"parent ctlcolor 6"}},
        {"WM_HSCROLL reflected", WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), hwndParam(edit), 0, {"child hscroll 1"}},
        {"WM_CONTEXTMENU keyboard", WM_CONTEXTMENU, reinterpret_cast<WPARAM>(parent.m_hWnd), MAKELPARAM(-1, -1), 0,
         {"context -1 -1"}},
        {"WM_MOUSEMOVE signed", WM_MOUSEMOVE, 0, MAKELPARAM(-5, 7), 0, {"move -5 7"}},
    };
    for (const Case& c : cases) {
        g_log.clear();
        // The message is sent, not posted, so it is handled through the message map before
        // SendMessage returns.
        const LRESULT result = parent.SendMessage(c.message, c.wParam, c.lParam);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(g_log, c.log) << c.name;
    }

    // Default replays the current message even after a nested one.
    g_log.clear();
    // The nested WM_APP + 5 runs first inside OnChar. After it, Default must still insert the
    // character 'x'.
    child.SendMessage(WM_CHAR, L'x', 1);
    CString text;
    child.GetWindowText(text);
    EXPECT_EQ(text, L"x");
    // The edit then reports its new text to the parent as usual.
    EXPECT_EQ(g_log, (std::vector<std::string>{"message 0 0", "child char", "control change"}));
    // The current message is a plain MSG in size.
    EXPECT_EQ(sizeof(*AfxGetCurrentMessage()), sizeof(MSG));

    ::ReleaseDC(parent.m_hWnd, dc);
    child.DestroyWindow();
    parent.DestroyWindow();
}

// ---- threads ----

std::atomic<bool> g_threadObjectDeleted{false};

class CCountingThread : public CWinThread {
    DECLARE_DYNCREATE(CCountingThread)
public:
    ~CCountingThread() override { g_threadObjectDeleted = true; }
    // Returning FALSE ends the thread at once, without a message loop. Its exit code then comes
    // from ExitInstance.
    BOOL InitInstance() override { return FALSE; }
    int ExitInstance() override { return 5; }
};

IMPLEMENT_DYNCREATE(CCountingThread, CWinThread)

UINT __cdecl ReturnEleven(LPVOID)
{
    return 11;
}

TEST(WindowThreadTest, AutoDeleteThreadsGoAtTheirEndAndTheOwnedHandleStaysValid)
{
    g_threadObjectDeleted = false;
    UniqueKernelHandle handle;
    // The thread object deletes itself when the thread ends. The handle handed out here belongs to
    // the test and stays usable after that.
    CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CCountingThread), THREAD_PRIORITY_NORMAL, 0, 0, nullptr, &handle);
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(handle);
    ASSERT_EQ(::WaitForSingleObject(handle.Get(), kWaitMs), WAIT_OBJECT_0);
    EXPECT_TRUE(g_threadObjectDeleted);
    // Waiting again after the end returns at once; the code is ExitInstance's.
    EXPECT_EQ(::WaitForSingleObject(handle.Get(), 0), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(::GetExitCodeThread(handle.Get(), &code));
    EXPECT_EQ(code, 5u);

    // Auto-delete turned off while suspended: the caller owns the object and its handle.
    CWinThread* kept = AfxBeginThread(ReturnEleven, nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(kept, nullptr);
    kept->m_bAutoDelete = FALSE;
    kept->ResumeThread();
    ASSERT_EQ(::WaitForSingleObject(kept->m_hThread, kWaitMs), WAIT_OBJECT_0);
    EXPECT_TRUE(::GetExitCodeThread(kept->m_hThread, &code));
    EXPECT_EQ(code, 11u);
    // With auto-delete off, the caller frees the object, and with it the thread handle.
    delete kept;
}

struct WorkerReport {
    CWnd* mainWnd = nullptr;
    HWND mainHandle = nullptr;
    // A non-null start value, so that a null here afterwards can only have been written by the
    // worker.
    CWnd* permanentOnWorker = reinterpret_cast<CWnd*>(1);
    LRESULT sendResult = 0;
    CWinThread* thread = nullptr;
};

UINT __cdecl ReportToMainWindow(LPVOID param)
{
    auto* report = static_cast<WorkerReport*>(param);
    report->thread = AfxGetThread();
    report->mainWnd = AfxGetMainWnd();
    report->mainHandle = report->mainWnd ? report->mainWnd->m_hWnd : nullptr;
    // Permanent objects belong to the thread that made them. On the worker the main window's
    // handle has no permanent object.
    report->permanentOnWorker = CWnd::FromHandlePermanent(report->mainHandle);
    if (report->mainWnd)
        report->sendResult = report->mainWnd->SendMessage(WM_APP + 1);
    return 0;
}

TEST_F(WindowTest, WorkerSeesTheMainWindowThroughItsOwnObjectAndSendsWithoutDeadlock)
{
    ShowMainFrame();
    WorkerReport report;
    UniqueKernelHandle handle;
    ASSERT_NE(AfxBeginThread(ReportToMainWindow, &report, THREAD_PRIORITY_NORMAL, 0, 0, nullptr, &handle), nullptr);
    // The worker reports with SendMessage: this wait must keep answering sent messages.
    ASSERT_EQ(AfxWaitForHandleDispatchingSent(handle.Get(), kWaitMs), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(report.mainHandle, frame.m_hWnd);
    // The worker reached the same window through a different object than the main thread's frame.
    EXPECT_NE(report.mainWnd, &frame);
    EXPECT_EQ(report.permanentOnWorker, nullptr);
    EXPECT_NE(report.thread, &app);
    EXPECT_EQ(report.sendResult, 7);
    EXPECT_EQ(frame.reportThread, ::GetCurrentThreadId());
    EXPECT_EQ(AfxGetMainWnd(), &frame);
    EXPECT_EQ(AfxGetThread(), &app);
}

UINT __cdecl ShowMessageBox(LPVOID param)
{
    *static_cast<int*>(param) = AfxMessageBox(L"Built.", MB_OK);
    return 0;
}

BOOL CALLBACK FindDialog(HWND hWnd, LPARAM param)
{
    // Class names longer than the buffer are cut short and then fail the comparison.
    wchar_t name[16] = {};
    ::GetClassNameW(hWnd, name, 16);
    // "#32770" is the system dialog class, which message boxes use.
    if (std::wstring(name) == L"#32770") {
        *reinterpret_cast<HWND*>(param) = hWnd;
        return FALSE;
    }
    return TRUE;
}

TEST_F(WindowTest, MessageBoxFromAWorkerIsCaptionedAndOwned)
{
    ShowMainFrame();
    int answer = 0;
    UniqueKernelHandle handle;
    CWinThread* worker = AfxBeginThread(ShowMessageBox, &answer, THREAD_PRIORITY_NORMAL, 0, 0, nullptr, &handle);
    ASSERT_NE(worker, nullptr);
    // The ID of the worker thread, whose windows hold the message box.
    const DWORD workerId = ::GetThreadId(handle.Get());
    HWND box = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        ::EnumThreadWindows(workerId, FindDialog, reinterpret_cast<LPARAM>(&box));
        return box != nullptr && ::IsWindowVisible(box);
    }));
    wchar_t caption[64] = {};
    ::GetWindowTextW(box, caption, 64);
    EXPECT_EQ(std::wstring(caption), L"Window Tests");
    // The box was shown from the worker, yet its owner is the application's main frame.
    EXPECT_EQ(::GetWindow(box, GW_OWNER), frame.m_hWnd);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    // Waiting through RunUntil keeps this thread pumping its messages while the worker finishes.
    ASSERT_TRUE(RunUntil([&] { return ::WaitForSingleObject(handle.Get(), 0) == WAIT_OBJECT_0; }));
    EXPECT_EQ(answer, IDOK);
}

// ---- OLE drop target ----

class CRecordingDropTarget : public COleDropTarget {
public:
    CPoint enterPoint{0, 0};
    // Keeps the point it receives, so the test can compare it with the screen point that was
    // passed in.
    DROPEFFECT OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint point) override
    {
        enterPoint = point;
        return DROPEFFECT_COPY;
    }
};

TEST_F(WindowTest, DropTargetRegistersAndRoutesTheInterfaceToItsVirtuals)
{
    ASSERT_TRUE(AfxOleInit());
    ShowMainFrame();
    CRecordingDropTarget target;
    ASSERT_TRUE(target.Register(&frame));
    // A window that is already registered cannot be registered a second time.
    EXPECT_FALSE(target.Register(&frame));
    IDropTarget* drop = nullptr;
    ASSERT_EQ(target.ExternalQueryInterface(&IID_IDropTarget, reinterpret_cast<void**>(&drop)), static_cast<DWORD>(S_OK));
    POINT client = {15, 25};
    frame.ClientToScreen(&client);
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    // The point goes in as screen coordinates. The copy and move effects are offered, and the data
    // object is null.
    EXPECT_EQ(drop->DragEnter(nullptr, 0, POINTL{client.x, client.y}, &effect), S_OK);
    // The answer of OnDragEnter, DROPEFFECT_COPY, replaced the effects that were offered.
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    // OnDragEnter got the point in the frame's client coordinates, back at (15, 25).
    EXPECT_EQ(target.enterPoint, CPoint(15, 25));
    drop->DragLeave();
    drop->Release();
    target.Revoke();
    AfxEnableControlContainer();
    EXPECT_TRUE(AfxControlContainerEnabled());
    // Creating a control by this name is expected to fail, even with control containment enabled.
    EXPECT_FALSE(frame.CreateControl(L"Some.Control", L"", WS_CHILD, CRect(0, 0, 10, 10), &frame, 5));
}

// The system holds a registered target (a reference, and the registration's section in the
// window's properties) until the registration is revoked on the live window. A window that ends
// while registered gives all of it back: by its own destruction, by its parent's, or by its
// parent's while it is detached from its object (a window handed from one owner to the next).
// One layout applied after another destroys and makes such windows by the thousand.
TEST_F(WindowTest, AWindowThatEndsWhileRegisteredGivesItsDropRegistrationBack)
{
    ASSERT_TRUE(AfxOleInit());
    // The three ways the registered window can end. SCOPED_TRACE reports them as 0, 1 and 2.
    enum class End { Itself, WithItsParent, DetachedWithItsParent };
    for (const End end : {End::Itself, End::WithItsParent, End::DetachedWithItsParent}) {
        SCOPED_TRACE(static_cast<int>(end));
        CWnd parent;
        CWnd child;
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr));
        ASSERT_TRUE(child.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &parent, 1));
        CRecordingDropTarget target;
        // The reference count before registering is the baseline that must come back after each
        // way of ending.
        const LONG unregistered = target.m_dwRef;
        ASSERT_TRUE(target.Register(&child));
        ASSERT_GT(target.m_dwRef, unregistered);
        if (end == End::Itself) {
            child.DestroyWindow();
        } else {
            // When detached, the child object no longer holds the handle. The window then ends
            // only through its parent's destruction, with no object attached.
            if (end == End::DetachedWithItsParent)
                child.Detach();
            parent.DestroyWindow();
        }
        // The target no longer points at a window, and its reference count is back at the
        // baseline.
        EXPECT_EQ(target.m_hWnd, nullptr);
        EXPECT_EQ(target.m_dwRef, unregistered);
        // When only the child ended, the parent still exists and is destroyed here before the next
        // case.
        if (parent.m_hWnd)
            parent.DestroyWindow();
    }
}

// ---- nothing is freed while it is answered ----

std::vector<std::string> g_lifeLog;

// A heap window that deletes itself when its window goes, as frames and views do.
class CSelfEndingWnd : public CWnd {
public:
    ~CSelfEndingWnd() override { g_lifeLog.push_back("freed"); }

protected:
    // The deletion goes through AfxDeleteObject rather than delete this. The test expects the
    // object to outlive the message that is still being handled.
    void PostNcDestroy() override { AfxDeleteObject(this); }
};

// Asks another window something whose answer ends it, then looks at it again.
class CAskingWnd : public CWnd {
public:
    bool sawItEnded = false;

protected:
    // wParam carries the object to ask. The WM_CLOSE sent to it destroys that window, and the
    // destruction ends the object.
    LRESULT OnAsk(WPARAM wParam, LPARAM)
    {
        auto* other = reinterpret_cast<CSelfEndingWnd*>(wParam);
        ::SendMessageW(other->m_hWnd, WM_CLOSE, 0, 0);
        // Its window is gone and the object ended, but this handler may still read it.
        sawItEnded = other->m_hWnd == nullptr && g_lifeLog.empty();
        // The log is written here, so the next check can tell whether "freed" came after this
        // handler's answer.
        g_lifeLog.push_back("answered");
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CAskingWnd, CWnd)
    ON_MESSAGE(WM_APP + 20, OnAsk)
END_MESSAGE_MAP()

TEST_F(WindowTest, AWindowEndedByAnAnswerIsFreedOnlyWhenTheOutermostMessageIsThrough)
{
    g_lifeLog.clear();
    CAskingWnd asking;
    ASSERT_TRUE(asking.CreateEx(0, nullptr, L"asking", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    auto* ending = new CSelfEndingWnd;
    ASSERT_TRUE(ending->CreateEx(0, nullptr, L"ending", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    asking.SendMessage(WM_APP + 20, reinterpret_cast<WPARAM>(ending));
    EXPECT_TRUE(asking.sawItEnded);
    EXPECT_EQ(g_lifeLog, (std::vector<std::string>{"answered", "freed"}));
    // Nothing is left waiting to be freed once the outermost message is through.
    EXPECT_EQ(AfxGetWaitingObjectCount(), 0u);
    asking.DestroyWindow();
}

// Logs its name when it is destroyed, so the log shows when each object was freed.
class CCountedTarget : public CCmdTarget {
public:
    explicit CCountedTarget(const char* name) : m_name(name) {}
    ~CCountedTarget() override { g_lifeLog.push_back(m_name); }
    const char* m_name;
};

// A modal window whose every posted message makes a command target and lets it go; the last one
// ends the loop.
class CChurningModal : public CWnd {
public:
    int left = 0;
    size_t mostWaiting = 0;
    CCmdTarget* older = nullptr;    // made before the loop, ended in it

protected:
    // Each message makes one target and lets it go, releases the older target in the first
    // message, and then either posts the next message or ends the loop.
    LRESULT OnChurn(WPARAM, LPARAM)
    {
        // Read at the start of each message. The previous message's own target must already be
        // gone, so the count can only be the older target, which gives at most 1.
        mostWaiting = std::max(mostWaiting, AfxGetWaitingObjectCount());
        (new CCountedTarget("churned"))->InternalRelease();
        // std::exchange clears the pointer, so the older target is released only once, in the
        // first message.
        if (older) {
            std::exchange(older, nullptr)->InternalRelease();
        }
        // With left at 2000, 2000 messages run and the last one ends the loop with 1.
        if (--left > 0)
            PostMessage(WM_APP + 21);
        else
            EndModalLoop(1);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CChurningModal, CWnd)
    ON_MESSAGE(WM_APP + 21, OnChurn)
END_MESSAGE_MAP()

class CModalRunner : public CWnd {
public:
    CChurningModal* modal = nullptr;
    size_t freedWhenLoopEnded = 0;
    bool olderFreedInLoop = true;

protected:
    LRESULT OnRun(WPARAM, LPARAM)
    {
        // Posted before the loop starts, so the loop has its first message to handle.
        modal->PostMessage(WM_APP + 21);
        // MLF_NOIDLEMSG keeps idle messages from the owner, so only the churn messages run in the
        // loop.
        modal->RunModalLoop(MLF_NOIDLEMSG);
        // Read right after the loop, still inside this handler. At this point the log must hold
        // the 2000 churned targets and not the older one.
        freedWhenLoopEnded = g_lifeLog.size();
        olderFreedInLoop = std::find(g_lifeLog.begin(), g_lifeLog.end(), std::string("older")) != g_lifeLog.end();
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CModalRunner, CWnd)
    ON_MESSAGE(WM_APP + 22, OnRun)
END_MESSAGE_MAP()

TEST_F(WindowTest, AModalLoopFreesWhatItsMessagesMakeAndEndAndKeepsOlderObjectsForTheHandlerThatRunsIt)
{
    g_lifeLog.clear();
    CModalRunner runner;
    CChurningModal modal;
    ASSERT_TRUE(runner.CreateEx(0, nullptr, L"runner", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    ASSERT_TRUE(modal.CreateEx(0, nullptr, L"modal", WS_POPUP, 0, 0, 50, 50, runner.m_hWnd, nullptr));
    modal.left = 2000;
    // Made before the loop and released in the loop's first message, yet it must be freed only
    // after OnRun is through.
    modal.older = new CCountedTarget("older");
    runner.modal = &modal;
    runner.SendMessage(WM_APP + 22);
    // Each message's own object went before the next message: the list never grew.
    EXPECT_LE(modal.mostWaiting, 1u);
    // Every target a message made was freed inside the loop, one for each of the 2000 messages.
    EXPECT_EQ(runner.freedWhenLoopEnded, 2000u);
    // The object made before the loop waited for the handler that ran it.
    EXPECT_FALSE(runner.olderFreedInLoop);
    // The 2000 churned targets plus the older one, which is freed last, after the handler that ran
    // the loop returned.
    ASSERT_EQ(g_lifeLog.size(), 2001u);
    EXPECT_EQ(g_lifeLog.back(), "older");
    modal.DestroyWindow();
    runner.DestroyWindow();
}

} // namespace
