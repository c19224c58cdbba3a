// The status bar on a frame of its own with the default paint manager: panes from a string
// table, the two-pass layout, the window text through pane 0, the gripper, button panes under
// real input, the pane menu's trigger, the saved pane visibility, and what the paint manager's
// status slots draw.

#include "toolkit/commandbars/XTPStatusBar.h"

#include "toolkit/commandbars/XTPControlExt.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPPopupBar.h"

#include "toolkit/foundation/XTPPropExchangeXMLNode.h"
#include "toolkit/foundation/XTPMarkupServices.h"
#include "toolkit/foundation/XTPToolTipContext.h"
#include "toolkit/markup/XTPMarkupContext.h"
#include "framework/Exception.h"
#include "toolkit/themes/XTPDefaultTheme.h"
#include "toolkit/themes/XTPPaintManager.h"

#include "CommandBarsTestSupport.h"

#include "tests/support/DibCanvas.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace testsupport;

namespace {

constexpr UINT ID_PANE_CAP = 4000;
constexpr UINT ID_PANE_NUM = 4001;
constexpr UINT ID_PANE_SCRL = 4002;
constexpr UINT ID_PANE_MISSING = 4999;    // no string of that id
constexpr UINT ID_PANE_BUTTON = 4100;

// A frame that records the commands and notifications its status bar sends.
class CStatusTestFrame : public CFrameWnd {
public:
    std::vector<UINT> commands;
    struct Notification {
        UINT code;
        DWORD_PTR item;
    };
    std::vector<Notification> notifications;
    LRESULT answerDoubleClick = 0;
    std::function<void()> onNotify;    // run before the answer (an owner that closes the bar, say)

protected:
    void OnPaneCommand(UINT id) { commands.push_back(id); }
    void OnUpdateNum(CCmdUI* cmdUI)
    {
        cmdUI->Enable(FALSE);
        cmdUI->SetText(L"num");
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == AFX_IDW_STATUS_BAR) {
            const auto* mouse = reinterpret_cast<const NMMOUSE*>(lParam);
            notifications.push_back({header->code, mouse->dwItemSpec});
            if (onNotify)
                onNotify();
            *result = answerDoubleClick;
            return TRUE;
        }
        return CFrameWnd::OnNotify(wParam, lParam, result);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CStatusTestFrame, CFrameWnd)
    ON_COMMAND_RANGE(4000, 4199, OnPaneCommand)
    ON_UPDATE_COMMAND_UI(4001, OnUpdateNum)
END_MESSAGE_MAP()

// Counts how often the pane menu is asked for; the menu itself is the base class's.
class CCountingStatusBar : public CXTPStatusBar {
public:
    int paneMenus = 0;
    std::atomic<CXTPPopupBar*> lastMenu{nullptr};    // the last menu made, while it runs
    CXTPPopupBar* CreatePaneMenu() override
    {
        ++paneMenus;
        CXTPPopupBar* menu = CXTPStatusBar::CreatePaneMenu();
        lastMenu = menu;
        return menu;
    }
};

class StatusBarTest : public ::testing::Test {
protected:
    void MakeFrame(DWORD style = WS_OVERLAPPEDWINDOW, int width = 500)
    {
        frame = new CStatusTestFrame;
        ASSERT_TRUE(frame->Create(nullptr, L"Status bar test", style, CRect(100, 100, 100 + width, 400)));
        bar = new CCountingStatusBar;
        ASSERT_TRUE(bar->Create(frame));
        frame->ShowWindow(SW_SHOW);
        frame->RecalcLayout();
        frame->UpdateWindow();
    }
    void MakeFrameWithPanes(std::initializer_list<UINT> ids)
    {
        MakeFrame();
        const std::vector<UINT> list(ids);
        ASSERT_TRUE(bar->CreatePanesFromIds(list.data(), static_cast<int>(list.size())));
    }
    void TearDown() override
    {
        ReleaseHeldButtons();
        if (frame && ::IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
        frame = nullptr;
        delete bar;
        bar = nullptr;
        PumpPending();
    }
    // The room the layout shares out: the bar's inner width.
    CRect InnerRect() const
    {
        CRect window;
        bar->GetWindowRect(&window);
        CRect inner(0, 0, window.Width(), window.Height());
        bar->CalcInnerRect(inner, TRUE);
        return inner;
    }
    CXTPStatusBarPane* AddFixed(UINT id, int width, UINT style = 0)
    {
        auto* pane = new CXTPStatusBarPane;
        pane->SetWidth(width);
        pane->SetStyle(style);
        return bar->AddPane(id, pane);
    }
    CXTPStatusBarPane* AddStretch(UINT id)
    {
        return AddFixed(id, 1, XTP_SBPS_STRETCH | XTP_SBPS_NOBORDERS);
    }
    POINT PaneCentre(const CXTPStatusBarPane* pane) const
    {
        const CPoint centre = pane->GetRect().CenterPoint();
        return {centre.x, centre.y};
    }

    RegistryApp app{L"StatusBar"};
    CStatusTestFrame* frame = nullptr;    // destroys itself with its window
    CCountingStatusBar* bar = nullptr;    // owned
};

} // namespace

// ---- panes from ids ---------------------------------------------------------------------------------

TEST_F(StatusBarTest, PanesFromIdsTakeTheirStringsAndIdZeroFirstStretches)
{
    MakeFrameWithPanes({0, ID_PANE_CAP, ID_PANE_NUM});
    ASSERT_EQ(3, bar->GetPaneCount());
    EXPECT_EQ(static_cast<UINT>(XTP_SBPS_STRETCH | XTP_SBPS_NOBORDERS), bar->GetPaneStyle(0));
    EXPECT_EQ(1, bar->GetPane(0)->GetWidth());
    EXPECT_EQ(CString(L"CAP"), bar->GetPaneText(1));
    EXPECT_EQ(CString(L"NUM"), bar->GetPaneText(2));
    EXPECT_EQ(2, bar->CommandToIndex(ID_PANE_NUM));
    EXPECT_EQ(-1, bar->CommandToIndex(ID_PANE_SCRL));
    EXPECT_EQ(nullptr, bar->GetPane(3));
    EXPECT_EQ(nullptr, bar->GetPane(-1));
    EXPECT_EQ(0u, bar->GetPaneStyle(7));
    EXPECT_FALSE(bar->SetPaneText(7, L"x"));
    // Shown panes sit side by side inside the bar.
    EXPECT_LE(bar->GetPane(0)->GetRect().right, bar->GetPane(1)->GetRect().left);
    EXPECT_LE(bar->GetPane(2)->GetRect().right, InnerRect().right);

    // A missing string stops the panes there.
    const UINT withMissing[] = {ID_PANE_CAP, ID_PANE_MISSING, ID_PANE_NUM};
    EXPECT_FALSE(bar->CreatePanesFromIds(withMissing, 3));
    EXPECT_EQ(2, bar->GetPaneCount());
    EXPECT_EQ(nullptr, bar->FindPane(ID_PANE_NUM));
}

TEST_F(StatusBarTest, BarIsAsHighAsItsFontAndDrawsItsWholeWindow)
{
    MakeFrameWithPanes({0, ID_PANE_CAP});
    CXTPPaintManager* paintManager = bar->GetPaintManager();
    int textHeight = 0;
    {
        CClientDC dc(bar);
        CFont* old = dc.SelectObject(bar->GetFont());
        textHeight = dc.GetTextExtent(L"X", 1).cy;
        dc.SelectObject(old);
    }
    const CRect margins = paintManager->m_rcStatusBarBorder;
    const int fromFont =
        textHeight + static_cast<int>(margins.top + margins.bottom) + 2 * ::GetSystemMetrics(SM_CYBORDER) + 2;
    const int expected = std::max({fromFont, 20, paintManager->m_nStatusBarMinHeight});
    CRect window;
    bar->GetWindowRect(&window);
    EXPECT_EQ(expected, window.Height());
    // The two-pixel top border lies inside the client area.
    CRect client;
    bar->GetClientRect(&client);
    EXPECT_EQ(window.Size(), client.Size());
    // The frame's client area ends where the bar begins.
    CRect frameClient;
    frame->GetClientRect(&frameClient);
    frame->ClientToScreen(&frameClient);
    EXPECT_EQ(frameClient.bottom, window.bottom);

    ::SendMessageW(bar->m_hWnd, XTP_SB_SETMINHEIGHT, 40, 0);
    frame->RecalcLayout();
    bar->GetWindowRect(&window);
    EXPECT_EQ(40, window.Height());
}

TEST_F(StatusBarTest, IdleUpdateRunsPaneHandlersAndTheDelayedHide)
{
    MakeFrameWithPanes({0, ID_PANE_CAP, ID_PANE_NUM});
    ::SendMessageW(bar->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_FALSE(bar->FindPane(ID_PANE_NUM)->IsEnabled());
    EXPECT_EQ(CString(L"num"), bar->FindPane(ID_PANE_NUM)->GetText());
    // A pane without any handler keeps its state, whatever the disable flag says.
    EXPECT_TRUE(bar->FindPane(ID_PANE_CAP)->IsEnabled());

    bar->DelayShow(FALSE);
    EXPECT_TRUE(bar->IsWindowVisible());
    ::SendMessageW(bar->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_FALSE(bar->IsWindowVisible());
    bar->DelayShow(TRUE);
    ::SendMessageW(bar->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_TRUE(bar->IsWindowVisible());
}

TEST_F(StatusBarTest, PaneTooltipsComeFromTheToolHitTest)
{
    MakeFrameWithPanes({0, ID_PANE_CAP});
    CXTPStatusBarPane* pane = bar->FindPane(ID_PANE_CAP);
    const CPoint inside = pane->GetRect().CenterPoint();
    TOOLINFOW info{};
    info.cbSize = sizeof(info);
    EXPECT_EQ(-1, bar->OnToolHitTest(inside, &info)) << "a pane without a tip has no tool";
    pane->SetTooltip(L"Caps Lock");
    ASSERT_EQ(static_cast<INT_PTR>(ID_PANE_CAP), bar->OnToolHitTest(inside, &info));
    EXPECT_EQ(bar->m_hWnd, info.hwnd);
    EXPECT_EQ(pane->GetRect(), CRect(info.rect));
    EXPECT_STREQ(L"Caps Lock", info.lpszText);
    ::free(info.lpszText);    // the tool record's copy of the text
    EXPECT_EQ(-1, bar->OnToolHitTest(CPoint(-5, -5), &info));
}

// ---- layout --------------------------------------------------------------------------------------------

TEST_F(StatusBarTest, TwoStretchPanesShare101SparePixelsAs50And51)
{
    MakeFrame();
    bar->SetGroupGap(0);
    const CRect inner = InnerRect();
    // A bordered pane leaves exactly 101 pixels beside two stretch panes one pixel wide.
    AddFixed(ID_PANE_CAP, inner.Width() - 2 - 2 - 101);
    CXTPStatusBarPane* first = AddStretch(ID_PANE_NUM);
    CXTPStatusBarPane* second = AddStretch(ID_PANE_SCRL);
    EXPECT_EQ(1 + 50, first->GetRect().Width());
    EXPECT_EQ(1 + 51, second->GetRect().Width());
    EXPECT_EQ(inner.right, second->GetRect().right);
}

TEST_F(StatusBarTest, LayoutCutsStretchPanesDropsFixedOnesAndPassesGroupGapsOn)
{
    MakeFrame();
    const CRect inner = InnerRect();
    bar->SetGroupGap(5);

    // A fixed pane without room goes, and every pane after it, even one that would fit.
    CXTPStatusBarPane* stretch = AddStretch(ID_PANE_CAP);
    CXTPStatusBarPane* half = AddFixed(ID_PANE_NUM, inner.Width() / 2);
    CXTPStatusBarPane* tooWide = AddFixed(ID_PANE_SCRL, inner.Width());
    CXTPStatusBarPane* small = AddFixed(ID_PANE_BUTTON, 4);
    EXPECT_FALSE(half->GetRect().IsRectEmpty());
    EXPECT_EQ(static_cast<UINT>(XTP_SBPS_NOTFIT), tooWide->GetState());
    EXPECT_TRUE(tooWide->GetRect().IsRectEmpty());
    EXPECT_EQ(static_cast<UINT>(XTP_SBPS_NOTFIT), small->GetState());
    EXPECT_TRUE(small->GetRect().IsRectEmpty());
    EXPECT_FALSE(stretch->GetRect().IsRectEmpty());
    // Taking the wide pane away brings the later one back.
    tooWide->SetVisible(FALSE);
    EXPECT_EQ(static_cast<UINT>(XTP_SBPS_HIDDEN), tooWide->GetState());
    EXPECT_EQ(0u, small->GetState());
    EXPECT_FALSE(small->GetRect().IsRectEmpty());

    // A stretch pane that does not fit is cut at the right edge.
    bar->RemoveAllPanes();
    AddFixed(ID_PANE_CAP, inner.Width() - 20);
    CXTPStatusBarPane* cut = AddFixed(ID_PANE_NUM, 50, XTP_SBPS_STRETCH);
    EXPECT_EQ(0u, cut->GetState());
    EXPECT_EQ(inner.right, cut->GetRect().right);
    EXPECT_LT(cut->GetRect().Width(), 50);

    // A hidden pane that begins a group passes its gap on to the next shown pane.
    bar->RemoveAllPanes();
    CXTPStatusBarPane* left = AddFixed(ID_PANE_CAP, 10);
    CXTPStatusBarPane* hidden = AddFixed(ID_PANE_NUM, 10);
    CXTPStatusBarPane* right = AddFixed(ID_PANE_SCRL, 10);
    right->SetBeginGroup(FALSE);
    EXPECT_EQ(left->GetRect().right + 5, hidden->GetRect().left);
    EXPECT_EQ(hidden->GetRect().right, right->GetRect().left);
    hidden->SetVisible(FALSE);
    EXPECT_EQ(left->GetRect().right + 5, right->GetRect().left);
    hidden->SetBeginGroup(FALSE);
    EXPECT_EQ(left->GetRect().right, right->GetRect().left);
}

TEST_F(StatusBarTest, SetTextRedrawsOnlyItsPaneUnlessTheWidthChanges)
{
    MakeFrame();
    bar->AddPane(ID_PANE_CAP)->SetText(L"first");
    CXTPStatusBarPane* pane = bar->AddPane(ID_PANE_NUM);
    pane->SetText(L"AB12");
    const CRect before = pane->GetRect();
    ASSERT_FALSE(before.IsRectEmpty());
    CRect update;

    // The same text: nothing to draw again.
    bar->ValidateRect(nullptr);
    pane->SetText(L"AB12");
    EXPECT_FALSE(::GetUpdateRect(bar->m_hWnd, &update, FALSE));
    // Other text of the same width: only the pane is drawn again, where it was.
    pane->SetText(L"12AB");
    ASSERT_TRUE(::GetUpdateRect(bar->m_hWnd, &update, FALSE));
    EXPECT_EQ(before, update);
    EXPECT_EQ(before, pane->GetRect());
    // A wider text lays the bar out again.
    bar->ValidateRect(nullptr);
    pane->SetText(L"AB12AB12");
    EXPECT_GT(pane->GetRect().Width(), before.Width());
    ASSERT_TRUE(::GetUpdateRect(bar->m_hWnd, &update, FALSE));
    CRect client;
    bar->GetClientRect(&client);
    EXPECT_EQ(client, update);
}

TEST_F(StatusBarTest, MarkupPanesAreAsWideAsTheirElements)
{
    MakeFrame();
    bar->EnableMarkup(TRUE);
    ASSERT_NE(nullptr, bar->GetMarkupContext());
    CXTPStatusBarPane* pane = bar->AddPane(ID_PANE_CAP);
    pane->SetText(L"<TextBlock>Markup <Bold>pane</Bold></TextBlock>");
    CXTPMarkupUIElement* element = pane->GetMarkupUIElement();
    ASSERT_NE(nullptr, element);
    const int measured = XTPMarkup::Measure(element, INT_MAX, INT_MAX).cx;
    ASSERT_GT(measured, 0);
    EXPECT_EQ(measured + 3 + 3, pane->CalcBestWidth());
    EXPECT_EQ(measured + 3 + 3 + 2, pane->GetRect().Width());

    // Text that is not markup is measured as plain text.
    pane->SetText(L"<TextBlock>unclosed");
    EXPECT_EQ(nullptr, pane->GetMarkupUIElement());
    int plain = 0;
    {
        CClientDC dc(bar);
        CFont* old = dc.SelectObject(bar->GetFont());
        plain = dc.GetTextExtent(CString(L"<TextBlock>unclosed")).cx;
        dc.SelectObject(old);
    }
    EXPECT_EQ(plain + 3 + 3, pane->CalcBestWidth());

    // Markup off: the panes let go of their elements.
    pane->SetText(L"<TextBlock>again</TextBlock>");
    ASSERT_NE(nullptr, pane->GetMarkupUIElement());
    bar->EnableMarkup(FALSE);
    EXPECT_EQ(nullptr, pane->GetMarkupUIElement());
    EXPECT_EQ(nullptr, bar->GetMarkupContext());
}

TEST_F(StatusBarTest, ChildControlsFollowTheirPanes)
{
    MakeFrame();
    CXTPStatusBarPane* bordered = AddFixed(ID_PANE_CAP, 60);
    CXTPStatusBarPane* borderless = AddFixed(ID_PANE_NUM, 60, XTP_SBPS_NOBORDERS);
    auto makeChild = [&] {
        return ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 1, 1, bar->m_hWnd, nullptr, nullptr, nullptr);
    };
    const HWND first = makeChild();
    const HWND second = makeChild();
    bordered->SetChildHandle(first);
    borderless->SetChildHandle(second);
    bar->RecalcLayout();
    auto childRect = [&](HWND child) {
        CRect rect;
        ::GetWindowRect(child, &rect);
        bar->ScreenToClient(&rect);
        return rect;
    };
    const int edge = ::GetSystemMetrics(SM_CXEDGE);
    CRect inside = bordered->GetRect();
    inside.DeflateRect(edge, edge);
    EXPECT_TRUE(::IsWindowVisible(first));
    EXPECT_EQ(inside, childRect(first));
    EXPECT_EQ(borderless->GetRect(), childRect(second));

    // A hidden pane hides its control.
    bordered->SetVisible(FALSE);
    EXPECT_FALSE(::IsWindowVisible(first));
    EXPECT_TRUE(::IsWindowVisible(second));
    // The pane destroys its control with itself.
    bar->RemoveAllPanes();
    EXPECT_FALSE(::IsWindow(first));
    EXPECT_FALSE(::IsWindow(second));
}

// ---- window text ---------------------------------------------------------------------------------------

TEST_F(StatusBarTest, WindowTextGoesThroughPaneZero)
{
    MakeFrameWithPanes({0, ID_PANE_CAP});
    EXPECT_TRUE(::SetWindowTextW(bar->m_hWnd, L"Ready"));
    EXPECT_EQ(CString(L"Ready"), bar->GetPaneText(0));
    EXPECT_EQ(5, ::GetWindowTextLengthW(bar->m_hWnd));

    // A buffer of 5 on a text of 5 copies 4 characters and the terminator, and counts 4.
    wchar_t buffer[8];
    wmemset(buffer, L'#', 8);
    EXPECT_EQ(4, ::SendMessageW(bar->m_hWnd, WM_GETTEXT, 5, reinterpret_cast<LPARAM>(buffer)));
    EXPECT_STREQ(L"Read", buffer);
    EXPECT_EQ(L'#', buffer[5]);
    EXPECT_EQ(0, ::SendMessageW(bar->m_hWnd, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)));
    EXPECT_EQ(5, ::SendMessageW(bar->m_hWnd, WM_GETTEXT, 8, reinterpret_cast<LPARAM>(buffer)));
    EXPECT_STREQ(L"Ready", buffer);

    // The frame's prompts arrive the same way.
    frame->SetMessageText(L"Opening");
    EXPECT_EQ(CString(L"Opening"), bar->GetPaneText(0));

    // Without a pane 0 the text is refused, and reported so.
    const UINT noZero[] = {ID_PANE_CAP};
    ASSERT_TRUE(bar->CreatePanesFromIds(noZero, 1));
    EXPECT_FALSE(::SetWindowTextW(bar->m_hWnd, L"Ready"));
    EXPECT_EQ(0, ::GetWindowTextLengthW(bar->m_hWnd));
    EXPECT_EQ(0, ::SendMessageW(bar->m_hWnd, WM_GETTEXT, 8, reinterpret_cast<LPARAM>(buffer)));
    EXPECT_STREQ(L"", buffer);
}

// ---- the gripper ---------------------------------------------------------------------------------------

TEST_F(StatusBarTest, GripperBandAnswersTheBottomCornerHitTest)
{
    MakeFrameWithPanes({0, ID_PANE_CAP});
    ASSERT_TRUE(bar->IsSizeGripperVisible());
    CRect window;
    bar->GetWindowRect(&window);
    const int band = ::GetSystemMetrics(SM_CXVSCROLL) + 2 * ::GetSystemMetrics(SM_CXBORDER);
    auto hit = [&](int x) {
        return ::SendMessageW(bar->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(x, window.CenterPoint().y));
    };
    EXPECT_EQ(HTBOTTOMRIGHT, hit(window.right - 1));
    EXPECT_EQ(HTBOTTOMRIGHT, hit(window.right - band));
    EXPECT_EQ(HTCLIENT, hit(window.right - band - 1));
    EXPECT_EQ(HTCLIENT, hit(window.left));
    // Mirrored, the band is at the left edge.
    ::SetWindowLongW(bar->m_hWnd, GWL_EXSTYLE, ::GetWindowLongW(bar->m_hWnd, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
    EXPECT_EQ(HTBOTTOMLEFT, hit(window.left));
    EXPECT_EQ(HTCLIENT, hit(window.right - 1));
}

namespace {

HWND g_countedWindow = nullptr;
int g_frameRecomputes = 0;

LRESULT CALLBACK CountFrameRecomputes(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->hwnd == g_countedWindow && message->message == WM_NCCALCSIZE)
        ++g_frameRecomputes;
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

// A change of the borders makes the bar recompute its frame, so its client area follows at once:
// a border line is one pixel wide, two with the 3-D flag. The 3-D flag without a border bit and
// the alignment shape no frame, and recompute none.
TEST_F(StatusBarTest, TheClientAreaFollowsEveryChangeOfTheBorders)
{
    MakeFrameWithPanes({0, ID_PANE_CAP});
    g_countedWindow = bar->m_hWnd;
    HHOOK hook = ::SetWindowsHookExW(WH_CALLWNDPROC, CountFrameRecomputes, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(nullptr, hook);
    const DWORD plain = bar->GetBarStyle() & ~static_cast<DWORD>(CBRS_BORDER_ANY | CBRS_BORDER_3D);
    auto clientHeight = [&] {
        CRect client;
        bar->GetClientRect(&client);
        return client.Height();
    };
    const struct {
        const char* change;
        DWORD from;
        DWORD to;
        bool recomputes;
        int heightChange;   // of the client area, the window's own size unchanged
    } cases[] = {
        {"top border on", plain, plain | CBRS_BORDER_TOP, true, -1},
        {"top border off", plain | CBRS_BORDER_TOP, plain, true, +1},
        {"3-D flag on over a top border", plain | CBRS_BORDER_TOP, plain | CBRS_BORDER_TOP | CBRS_BORDER_3D, true, -1},
        {"3-D flag off over top and bottom borders", plain | CBRS_BORDER_TOP | CBRS_BORDER_BOTTOM | CBRS_BORDER_3D,
         plain | CBRS_BORDER_TOP | CBRS_BORDER_BOTTOM, true, +2},
        {"3-D flag on, no border", plain, plain | CBRS_BORDER_3D, false, 0},
        {"alignment", plain, (plain & ~CBRS_ALIGN_ANY) | CBRS_ALIGN_TOP, false, 0},
    };
    for (const auto& c : cases) {
        bar->SetBarStyle(c.from);
        const int before = clientHeight();
        g_frameRecomputes = 0;
        bar->SetBarStyle(c.to);
        EXPECT_EQ(c.recomputes, g_frameRecomputes > 0) << c.change;
        EXPECT_EQ(before + c.heightChange, clientHeight()) << c.change;
    }
    bar->SetBarStyle(plain);
    ::UnhookWindowsHookEx(hook);
    g_countedWindow = nullptr;
}

TEST_F(StatusBarTest, NoGripperWithoutASizingFrame)
{
    MakeFrame(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU);
    EXPECT_FALSE(bar->IsSizeGripperVisible());
    CRect window;
    bar->GetWindowRect(&window);
    EXPECT_EQ(HTCLIENT, ::SendMessageW(bar->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(window.right - 1, window.top + 2)));
}

// ---- button panes under real input ---------------------------------------------------------------------

namespace {

class StatusBarInputTest : public StatusBarTest {
protected:
    void SetUp() override
    {
        MakeFrame();
        button = bar->AddPane(ID_PANE_BUTTON);
        button->SetText(L"Button");
        button->SetButton();
        bar->AddPane(ID_PANE_CAP)->SetText(L"CAP");
        ASSERT_TRUE(BringToForeground(frame->m_hWnd));
    }
    // Holds the left button down over the button pane while whileHeld runs on a thread of its own
    // (the press runs the pane's loop on this thread until the button is let go).
    void HoldButtonOnPane(const std::function<void()>& whileHeld)
    {
        ASSERT_TRUE(MovePointerToClient(bar->m_hWnd, PaneCentre(button)));
        ASSERT_TRUE(PumpUntil([&] { return bar->GetHotPane() == button; }));
        ASSERT_TRUE(HoldLeftButtonWhile(bar->m_hWnd, whileHeld));
        ASSERT_TRUE(PumpUntil([&] { return ::GetCapture() == nullptr && !button->IsPressed(); }));
        PumpPending();
    }
    POINT ScreenPoint(POINT client) const
    {
        ::ClientToScreen(bar->m_hWnd, &client);
        return client;
    }

    CXTPStatusBarPane* button = nullptr;    // the bar's
};

} // namespace

TEST_F(StatusBarInputTest, PressLeavingAndComingBackClicksOnce)
{
    const POINT outside = ScreenPoint({button->GetRect().right + 30, button->GetRect().CenterPoint().y});
    const POINT inside = ScreenPoint(PaneCentre(button));
    std::atomic<bool> leftPressed{true};
    HoldButtonOnPane([&] {
        MovePointerTo(outside);
        WaitFor([&] { return !button->IsPressed(); }, kGuiTimeoutMs);
        leftPressed = button->IsPressed() != FALSE;
        MovePointerTo(inside);
        WaitFor([&] { return button->IsPressed() != FALSE; }, kGuiTimeoutMs);
    });
    EXPECT_FALSE(leftPressed) << "the pane stayed pressed outside";
    EXPECT_EQ(std::vector<UINT>{ID_PANE_BUTTON}, frame->commands);
}

TEST_F(StatusBarInputTest, EscapeOrReleaseOutsideEndsThePressWithoutAClick)
{
    HoldButtonOnPane([&] { PressKeys({VK_ESCAPE}); });
    EXPECT_TRUE(frame->commands.empty());
    const POINT outside = ScreenPoint({button->GetRect().right + 30, button->GetRect().CenterPoint().y});
    HoldButtonOnPane([&] { MovePointerTo(outside); });
    EXPECT_TRUE(frame->commands.empty());
}

// The press decides by the point the button went up at: the system need not send a move before
// the release. Let go outside with no move between, nothing; moved out and let go inside, a click.
TEST_F(StatusBarInputTest, Bug_APressDecidesByWhereTheButtonWentUp)
{
    const POINT inside = PaneCentre(button);
    const POINT outside = {button->GetRect().right + 30, inside.y};
    const struct {
        const char* name;
        std::vector<POINT> moves;    // before the release
        POINT release;
        bool clicked;
    } cases[] = {
        {"let go outside", {}, outside, false},
        {"moved out and let go inside", {outside}, inside, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame->commands.clear();
        // The pointer rests at the press: a move the capture may bring changes nothing.
        ASSERT_TRUE(MovePointerToClient(bar->m_hWnd, inside));
        ASSERT_TRUE(PumpUntil([&] { return bar->GetHotPane() == button; }));
        for (const POINT& move : c.moves)
            ::PostMessageW(bar->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(move.x, move.y));
        ::PostMessageW(bar->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(c.release.x, c.release.y));
        ::SendMessageW(bar->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inside.x, inside.y));
        EXPECT_EQ(::GetCapture(), nullptr);
        PumpPending();
        EXPECT_EQ(frame->commands, c.clicked ? std::vector<UINT>{ID_PANE_BUTTON} : std::vector<UINT>{});
        EXPECT_FALSE(button->IsPressed());
    }
}

// Every message of the bar is offered to markup first, not only the mouse's: a markup button in
// a pane that has taken the mouse hears of WM_CAPTURECHANGED when the capture goes elsewhere, and
// lets go (else it would keep the mouse it lost and take the next release over the bar).
TEST_F(StatusBarTest, AMarkupButtonInAPaneLetsGoWhenTheCaptureIsLost)
{
    MakeFrame();
    bar->EnableMarkup(TRUE);
    CXTPMarkupContext* context = bar->GetMarkupContext();
    ASSERT_NE(nullptr, context);
    CXTPStatusBarPane* pane = bar->AddPane(ID_PANE_CAP);
    pane->SetText(L"<Button>Go</Button>");
    ASSERT_NE(nullptr, pane->GetMarkupUIElement());
    bar->UpdateWindow();
    const POINT centre = PaneCentre(pane);
    ASSERT_TRUE(MovePointerToClient(bar->m_hWnd, centre));
    PumpPending();

    ::SendMessageW(bar->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
    ASSERT_NE(nullptr, context->GetCapturedElement()) << "the button did not take the mouse";
    ASSERT_EQ(bar->m_hWnd, ::GetCapture());

    ::ReleaseCapture();
    EXPECT_EQ(nullptr, context->GetCapturedElement()) << "the button still holds the mouse it lost";
}

TEST_F(StatusBarInputTest, DoubleClickNotifiesTheOwnerWithThePaneIndex)
{
    frame->answerDoubleClick = 1;    // handled: no click follows the notification
    ASSERT_TRUE(MovePointerToClient(bar->m_hWnd, PaneCentre(button)));
    ASSERT_TRUE(PumpUntil([&] { return bar->GetHotPane() == button; }));
    ASSERT_TRUE(ClickClient(bar->m_hWnd, PaneCentre(button)));
    ASSERT_TRUE(ClickClient(bar->m_hWnd, PaneCentre(button)));
    ASSERT_TRUE(PumpUntil([&] { return !frame->notifications.empty(); }));
    ASSERT_EQ(1u, frame->notifications.size());
    EXPECT_EQ(static_cast<UINT>(NM_DBLCLK), frame->notifications[0].code);
    EXPECT_EQ(static_cast<DWORD_PTR>(button->GetIndex()), frame->notifications[0].item);
    // The first click of the two is a click of its own.
    EXPECT_EQ(std::vector<UINT>{ID_PANE_BUTTON}, frame->commands);
}

namespace {

// A status bar in pages of its own. Ending it destroys its window, runs its destructor and takes
// the pages away, so that any later read of the bar faults at once (freed heap memory, even under
// the heap check, reads as a pattern that a pointer comparison passes over without a fault).
class GuardedStatusBar {
public:
    GuardedStatusBar()
    {
        SYSTEM_INFO system{};
        ::GetSystemInfo(&system);
        m_size = (sizeof(CXTPStatusBar) + system.dwPageSize - 1) / system.dwPageSize * system.dwPageSize;
        m_base = ::VirtualAlloc(nullptr, m_size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        m_bar = ::new (m_base) CXTPStatusBar;
    }
    GuardedStatusBar(const GuardedStatusBar&) = delete;
    GuardedStatusBar& operator=(const GuardedStatusBar&) = delete;
    ~GuardedStatusBar()
    {
        if (m_bar)
            End();
        ::VirtualFree(m_base, 0, MEM_RELEASE);
    }
    CXTPStatusBar* Get() const { return m_bar; }
    void End()
    {
        CXTPStatusBar* bar = m_bar;
        m_bar = nullptr;
        if (bar->GetSafeHwnd())
            bar->DestroyWindow();
        bar->~CXTPStatusBar();
        DWORD old = 0;
        ::VirtualProtect(m_base, m_size, PAGE_NOACCESS, &old);
    }

private:
    void* m_base = nullptr;
    SIZE_T m_size = 0;
    CXTPStatusBar* m_bar = nullptr;
};

// Counts the keys and characters a window of the test hears.
struct RecorderHeard {
    int keys = 0;
    int chars = 0;
};
RecorderHeard g_recorderHeard;

LRESULT CALLBACK RecordKeyMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SYSKEYDOWN) {
        ++g_recorderHeard.keys;
        return 0;
    }
    if (message == WM_SYSCHAR || message == WM_CHAR) {
        ++g_recorderHeard.chars;
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

// An owner that closes the bar in its answer to the double click (answering 0, so that a click
// would follow) leaves the bar untouched once the notification returns.
TEST_F(StatusBarTest, Bug_AnOwnerThatClosesTheBarOnADoubleClickLeavesItUntouched)
{
    MakeFrame();
    bar->DestroyWindow();
    delete bar;
    bar = nullptr;
    GuardedStatusBar guarded;
    CXTPStatusBar* own = guarded.Get();
    ASSERT_TRUE(own->Create(frame));
    frame->RecalcLayout();
    CXTPStatusBarPane* button = own->AddPane(ID_PANE_BUTTON);
    button->SetText(L"Button");
    button->SetButton();
    own->UpdateWindow();
    ASSERT_TRUE(BringToForeground(frame->m_hWnd));
    const HWND barWindow = own->m_hWnd;
    const CPoint centre = button->GetRect().CenterPoint();
    const POINT at = {centre.x, centre.y};
    ASSERT_TRUE(MovePointerToClient(barWindow, at));
    ASSERT_TRUE(PumpUntil([&] { return own->GetHotPane() == button; }));

    bool closed = false;
    frame->onNotify = [&] {
        guarded.End();
        closed = true;
    };
    ASSERT_TRUE(ClickClient(barWindow, at));
    ASSERT_TRUE(ClickClient(barWindow, at));
    ASSERT_TRUE(PumpUntil([&] { return closed; }));
    frame->onNotify = nullptr;
    PumpPending();
    EXPECT_FALSE(::IsWindow(barWindow));
    EXPECT_EQ(std::vector<UINT>{ID_PANE_BUTTON}, frame->commands) << "only the first click of the two";
}

// The press loop dispatches what it does not handle itself, untranslated: a key that goes by while
// the button is held (an Alt chord, which the loop does not drop) reaches its window as it came,
// without a character message made of it.
TEST_F(StatusBarInputTest, ThePressLoopDispatchesWithoutTranslating)
{
    WNDCLASSW windowClass{};
    g_recorderHeard = RecorderHeard{};
    windowClass.lpfnWndProc = RecordKeyMessages;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"StatusBarKeyRecorder";
    ::RegisterClassW(&windowClass);
    const HWND recorder = ::CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                            nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(nullptr, recorder);

    const POINT inside = PaneCentre(button);
    ASSERT_TRUE(MovePointerToClient(bar->m_hWnd, inside));
    ASSERT_TRUE(PumpUntil([&] { return bar->GetHotPane() == button; }));
    const UINT scan = ::MapVirtualKeyW('A', MAPVK_VK_TO_VSC);
    ::PostMessageW(recorder, WM_SYSKEYDOWN, 'A', static_cast<LPARAM>(1 | (scan << 16) | (1u << 29)));
    ::PostMessageW(bar->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(inside.x, inside.y));
    ::SendMessageW(bar->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inside.x, inside.y));
    EXPECT_EQ(1, g_recorderHeard.keys) << "the key was dispatched";
    MSG made{};
    EXPECT_FALSE(::PeekMessageW(&made, recorder, WM_CHAR, WM_SYSDEADCHAR, PM_REMOVE)) << "a character was made of it";
    EXPECT_EQ(0, g_recorderHeard.chars);
    EXPECT_EQ(std::vector<UINT>{ID_PANE_BUTTON}, frame->commands);
    ::DestroyWindow(recorder);
}

// A pane's tip goes when the pointer leaves the bar for a window of another program (the bare
// desktop here): then no mouse message of this thread follows the pointer, and only the bar's
// WM_MOUSELEAVE tells the tooltip context.
TEST_F(StatusBarInputTest, APanesTipGoesWhenThePointerLeavesTheBar)
{
    CXTPToolTipContext* tips = bar->GetToolTipContext();
    ASSERT_NE(nullptr, tips);
    tips->SetStyle(xtpToolTipOffice);
    button->SetTooltip(L"Press me");
    const auto tipVisible = [&] {
        CWnd* tip = tips->GetToolTip();
        return tip && tip->GetSafeHwnd() && ::IsWindowVisible(tip->GetSafeHwnd());
    };
    ASSERT_TRUE(MovePointerToClient(bar->m_hWnd, PaneCentre(button)));
    PumpPending();
    ASSERT_TRUE(MovePointerToClient(bar->m_hWnd, {PaneCentre(button).x + 1, PaneCentre(button).y}));
    ASSERT_TRUE(PumpUntil(tipVisible)) << "the pane's tip shows";

    CRect frameRect;
    frame->GetWindowRect(&frameRect);
    const POINT away = {frameRect.right + 150, frameRect.bottom + 150};
    ASSERT_EQ(nullptr, CWnd::FromHandlePermanent(::WindowFromPoint(away))) << "no window of this test there";
    ASSERT_TRUE(MovePointerTo(away));
    EXPECT_TRUE(PumpUntil([&] { return !tipVisible(); }, 5000)) << "the tip stayed up after the pointer left";
}

// The press loop must leave a quit message for the loop that owns it, exit code and all.
TEST_F(StatusBarInputTest, QuitDuringThePressIsPostedAgain)
{
    ::PostQuitMessage(7);
    button->OnClick(PaneCentre(button));
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_FALSE(button->IsPressed());
    MSG msg{};
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(7u, msg.wParam);
    EXPECT_TRUE(frame->commands.empty());
}

TEST_F(StatusBarInputTest, RightClickOpensThePaneMenuOnlyWithCustomization)
{
    const POINT at = PaneCentre(bar->GetPane(1));
    ASSERT_TRUE(ClickClient(bar->m_hWnd, at, MouseButton::Right));
    PumpPending();
    EXPECT_EQ(0, bar->paneMenus);

    // With customization the menu opens; Esc closes it.
    bar->EnableCustomization(TRUE);
    ModalDriver driver({L"XTPPopupBar", nullptr}, [](HWND) { PressKeys({VK_ESCAPE}); });
    ASSERT_TRUE(ClickClient(bar->m_hWnd, at, MouseButton::Right));
    EXPECT_TRUE(PumpUntil([&] { return bar->paneMenus == 1 && driver.Wait(0); }));
    ASSERT_TRUE(PumpUntil([&] { return FindProcessWindow({L"XTPPopupBar", nullptr}) == nullptr; }));
    EXPECT_EQ(1, bar->paneMenus) << "the right click without customization asked for the menu";
    EXPECT_TRUE(bar->GetPane(1)->IsVisible());
}

TEST_F(StatusBarInputTest, PaneMenuEntryHidesItsPane)
{
    bar->EnableCustomization(TRUE);
    CXTPStatusBarPane* cap = bar->FindPane(ID_PANE_CAP);
    // The menu runs its own loop on this thread; the entry is clicked from a helper thread. The
    // entries follow the title in pane order: the button pane's, then CAP's.
    std::atomic<bool> clicked{false};
    std::atomic<bool> closed{false};
    CRect entryRect;
    ModalDriver driver({L"XTPPopupBar", nullptr}, [&](HWND popup) {
        CXTPPopupBar* menu = bar->lastMenu;
        if (menu && menu->GetControls()->GetCount() == 3) {
            entryRect = menu->GetControls()->GetAt(2)->GetRect();
            POINT entry = entryRect.CenterPoint();
            ::ClientToScreen(popup, &entry);
            MovePointerTo(entry);
            PressButton(MouseButton::Left, true);
            PressButton(MouseButton::Left, false);
            clicked = true;
        }
        // A menu the click did not close must not keep the test waiting for ever.
        closed = WaitFor([&] { return !::IsWindowVisible(popup); }, 5000);
        if (!closed)
            PressKeys({VK_ESCAPE});
    });
    ASSERT_TRUE(ClickClient(bar->m_hWnd, PaneCentre(cap), MouseButton::Right));
    ASSERT_TRUE(PumpUntil([&] { return driver.Wait(0); }));
    EXPECT_TRUE(clicked) << "the menu had no entry for CAP";
    EXPECT_TRUE(closed) << "clicking the entry at " << entryRect.left << "," << entryRect.top << " left the menu open";
    EXPECT_FALSE(cap->IsVisible());
    ASSERT_TRUE(PumpUntil([&] { return FindProcessWindow({L"XTPPopupBar", nullptr}) == nullptr; }));
    EXPECT_TRUE(cap->GetRect().IsRectEmpty());
    EXPECT_TRUE(bar->FindPane(ID_PANE_BUTTON)->IsVisible());
    EXPECT_TRUE(frame->commands.empty()) << "the entry toggles its pane and sends no command";
}

// ---- the pane menu entries -----------------------------------------------------------------------------

TEST_F(StatusBarTest, PaneMenuListsTheCustomizablePanes)
{
    MakeFrameWithPanes({0, ID_PANE_CAP, ID_PANE_NUM, ID_PANE_SCRL});
    bar->FindPane(ID_PANE_NUM)->SetVisible(FALSE);
    bar->FindPane(ID_PANE_NUM)->SetCustomizationCaption(L"Num Lock");
    bar->FindPane(ID_PANE_NUM)->SetCustomizationValue(L"On");
    bar->FindPane(ID_PANE_SCRL)->SetCustomizable(FALSE);
    CXTPPopupBar* menu = bar->CreatePaneMenu();
    ASSERT_NE(nullptr, menu);
    CXTPControls* controls = menu->GetControls();
    ASSERT_EQ(3, controls->GetCount()) << "the title, then CAP and NUM: pane 0 and SCRL are not listed";
    CXTPControl* title = controls->GetAt(0);
    EXPECT_EQ(xtpControlLabel, title->GetType());
    EXPECT_EQ(static_cast<int>(XTP_IDS_CUSTOMIZE_STATUSBAR), title->GetID());
    EXPECT_EQ(CString(L"Customize Status Bar"), title->GetOwnCaption());
    EXPECT_TRUE(title->GetDefaultItem());
    EXPECT_TRUE(title->IsKindOf(RUNTIME_CLASS(CXTPControlLabel))) << "a label, never a hot or clickable button";
    EXPECT_TRUE(title->GetFlags() & xtpFlagSkipFocus) << "keyboard navigation passes the title by";

    struct Entry {
        const wchar_t* caption;
        const wchar_t* value;
        BOOL beginGroup;
        int checked;
    };
    const Entry expected[] = {{L"CAP", L"", FALSE, TRUE}, {L"Num Lock", L"On", TRUE, FALSE}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        CXTPControl* entry = controls->GetAt(i + 1);
        EXPECT_EQ(CString(expected[i].caption), entry->GetOwnCaption());
        EXPECT_EQ(CString(expected[i].value), entry->GetShortcutText());
        EXPECT_EQ(expected[i].beginGroup, entry->GetBeginGroup());
        EXPECT_EQ(expected[i].checked, entry->GetOwnChecked());
    }

    // Executing an entry toggles its pane and the entry's check.
    CXTPControl* num = controls->GetAt(2);
    num->Execute();
    EXPECT_TRUE(bar->FindPane(ID_PANE_NUM)->IsVisible());
    EXPECT_TRUE(num->GetOwnChecked());
    num->Execute();
    EXPECT_FALSE(bar->FindPane(ID_PANE_NUM)->IsVisible());
    EXPECT_FALSE(num->GetOwnChecked());
    menu->InternalRelease();
}

TEST_F(StatusBarTest, ShortcutTextTakesNullAsEmpty)
{
    auto* control = new CXTPControlButton;
    control->SetShortcutText(L"Ctrl+S");
    EXPECT_EQ(CString(L"Ctrl+S"), control->GetShortcutText());
    control->SetShortcutText(nullptr);
    EXPECT_TRUE(control->GetShortcutText().IsEmpty());
    control->InternalRelease();
}

// ---- saved state ---------------------------------------------------------------------------------------

TEST_F(StatusBarTest, PaneVisibilityRoundTripsThroughTheProfile)
{
    MakeFrameWithPanes({0, ID_PANE_CAP, ID_PANE_NUM});
    CWinApp* application = AfxGetApp();
    bar->EnableCustomization(TRUE);

    // An item without the id=visible form is skipped; unknown ids are ignored; line feeds separate.
    application->WriteProfileString(L"Bars", L"StatusBarPanes", L"4000=0\n4001=1;junk;4001;=1;9999=0");
    bar->FindPane(ID_PANE_NUM)->SetVisible(FALSE);
    bar->LoadState(L"Bars");
    EXPECT_FALSE(bar->FindPane(ID_PANE_CAP)->IsVisible());
    EXPECT_TRUE(bar->FindPane(ID_PANE_NUM)->IsVisible());
    EXPECT_TRUE(bar->IsWindowVisible());

    bar->SaveState(L"Bars");
    EXPECT_EQ(CString(L"0=1;4000=0;4001=1"), application->GetProfileString(L"Bars", L"StatusBarPanes"));
    EXPECT_EQ(0u, RegistryValueNames(app.SectionPath(L"Bars")).count(L"StatusBar"));

    // A hidden bar is saved as such and comes back hidden.
    bar->ShowWindow(SW_HIDE);
    bar->SaveState(L"Bars");
    EXPECT_EQ(0u, application->GetProfileInt(L"Bars", L"StatusBar", 1));
    bar->ShowWindow(SW_SHOW);
    bar->LoadState(L"Bars");
    EXPECT_FALSE(bar->IsWindowVisible());
    EXPECT_FALSE(bar->IsVisible());

    // Without customization the panes are neither saved nor read.
    bar->EnableCustomization(FALSE);
    bar->SaveState(L"Bars");
    EXPECT_EQ(0u, RegistryValueNames(app.SectionPath(L"Bars")).count(L"StatusBarPanes"));
    application->WriteProfileString(L"Bars", L"StatusBarPanes", L"4001=0");
    bar->LoadState(L"Bars");
    EXPECT_TRUE(bar->FindPane(ID_PANE_NUM)->IsVisible());

    // An item is read as far as its two numbers go: what follows them does not matter.
    bar->EnableCustomization(TRUE);
    application->WriteProfileString(L"Bars", L"StatusBarPanes", L"4001=0 (hidden by hand);4000=1x");
    bar->LoadState(L"Bars");
    EXPECT_FALSE(bar->FindPane(ID_PANE_NUM)->IsVisible());
    EXPECT_TRUE(bar->FindPane(ID_PANE_CAP)->IsVisible());
}

TEST_F(StatusBarTest, PropertyExchangeRoundTripsThroughXml)
{
    MakeFrameWithPanes({0, ID_PANE_CAP, ID_PANE_NUM});
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    bar->EnableCustomization(TRUE);
    bar->FindPane(ID_PANE_CAP)->SetVisible(FALSE);
    CString xml;
    {
        CXTPPropExchangeXMLNode px(FALSE, nullptr, L"StatusBar");
        bar->DoPropExchange(&px);
        xml = px.GetXML();
    }
    EXPECT_NE(-1, xml.Find(L"0=1;4000=0;4001=1")) << Utf8(xml.View());

    bar->FindPane(ID_PANE_CAP)->SetVisible(TRUE);
    bar->FindPane(ID_PANE_NUM)->SetVisible(FALSE);
    {
        CXTPPropExchangeXMLNode px(TRUE, nullptr, L"StatusBar");
        ASSERT_TRUE(px.LoadFromString(Utf8(xml.View()).c_str()));
        bar->DoPropExchange(&px);
    }
    EXPECT_FALSE(bar->FindPane(ID_PANE_CAP)->IsVisible());
    EXPECT_TRUE(bar->FindPane(ID_PANE_NUM)->IsVisible());
    EXPECT_TRUE(bar->IsVisible());
    ::CoUninitialize();
}

// ---- command UI ----------------------------------------------------------------------------------------

TEST_F(StatusBarTest, CommandUiEnablesChecksAndRenamesPanes)
{
    MakeFrameWithPanes({0, ID_PANE_CAP});
    CXTPStatusBar::CStatusCmdUI state;
    state.m_pBar = bar;
    state.m_nIndex = 1;
    state.Enable(FALSE);
    EXPECT_FALSE(bar->GetPane(1)->IsEnabled());
    state.SetCheck(1);
    EXPECT_TRUE(bar->GetPane(1)->HasPopoutBorder());
    state.SetCheck(0);
    EXPECT_FALSE(bar->GetPane(1)->HasPopoutBorder());
    state.SetText(L"caps");
    EXPECT_EQ(CString(L"caps"), bar->GetPaneText(1));
}

// ---- the paint manager's status slots ------------------------------------------------------------------

// The classic look, noting each status-bar slot it is asked to draw.
class StatusRecordingTheme : public CXTPDefaultTheme {
public:
    void FillStatusBarBackground(CDC* dc, CWnd* statusBar) override
    {
        calls.push_back("background");
        CXTPDefaultTheme::FillStatusBarBackground(dc, statusBar);
    }
    void DrawStatusPaneBorder(CDC* dc, CRect rect, CXTPStatusBarPane* pane, BOOL lastPane) override
    {
        calls.push_back(lastPane ? "frame of the last" : "frame");
        CXTPDefaultTheme::DrawStatusPaneBorder(dc, rect, pane, lastPane);
    }
    void DrawStatusBarPane(CDC* dc, CRect rect, CXTPStatusBarPane* pane) override
    {
        calls.push_back("content");
        CXTPDefaultTheme::DrawStatusBarPane(dc, rect, pane);
    }
    void DrawStatusBarSizeGrip(CDC* dc, CRect clientRect) override
    {
        calls.push_back("grip");
        CXTPDefaultTheme::DrawStatusBarSizeGrip(dc, clientRect);
    }
    std::vector<std::string> calls;
};

// The bar paints through the paint manager's status operations, background first and the grip
// last, each pane's frame before its content; a theme's own slots are what they draw.
TEST_F(StatusBarTest, TheBarPaintsThroughThePaintManagersStatusOperations)
{
    MakeFrameWithPanes({0, ID_PANE_CAP});
    auto* theme = new StatusRecordingTheme;
    SetCustomPaintManager(theme); // the process-wide one now holds it
    struct Restore {
        ~Restore() { ReleaseGlobalPaintManager(); } // the next bar asks for theme 0 again
    } restore;
    CRect client;
    bar->GetClientRect(&client);
    DibCanvas canvas(client.Width(), client.Height());
    ASSERT_EQ(1, ::SendMessageW(bar->m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.DC()), PRF_CLIENT));
    // (pane 0, the stretching message pane, has no borders)
    EXPECT_EQ((std::vector<std::string>{"background", "content", "frame of the last", "content", "grip"}), theme->calls);

    theme->calls.clear();
    CDC dc;
    dc.Attach(canvas.DC());
    CXTPPaintManager* paintManager = theme;
    CXTPStatusBarPane* pane = bar->FindPane(ID_PANE_CAP);
    paintManager->DrawStatusBackground(&dc, bar);
    paintManager->DrawStatusPaneFrame(&dc, client, pane, TRUE);
    paintManager->DrawStatusPaneContent(&dc, client, pane);
    paintManager->DrawStatusSizeGrip(&dc, client);
    dc.Detach();
    EXPECT_EQ((std::vector<std::string>{"background", "frame of the last", "content", "grip"}), theme->calls);
}

TEST_F(StatusBarTest, StatusSlotsDrawBordersFacesAndBackgrounds)
{
    MakeFrameWithPanes({0, ID_PANE_CAP});
    CXTPPaintManager* paintManager = bar->GetPaintManager();
    const COLORREF shadow = paintManager->GetColor(COLOR_BTNSHADOW);
    const COLORREF light = paintManager->GetColor(COLOR_BTNHIGHLIGHT);
    const COLORREF white = RGB(255, 255, 255);
    CXTPStatusBarPane* pane = bar->FindPane(ID_PANE_CAP);
    DibCanvas canvas(40, 20);
    CDC dc;
    dc.Attach(canvas.DC());
    const CRect rect(0, 0, 40, 20);

    // A plain pane: a sunken frame.
    paintManager->DrawStatusPaneBorder(&dc, rect, pane, FALSE);
    EXPECT_EQ(shadow, canvas.At(0, 10));
    EXPECT_EQ(shadow, canvas.At(20, 0));
    EXPECT_EQ(light, canvas.At(39, 10));
    EXPECT_EQ(light, canvas.At(20, 19));
    EXPECT_EQ(white, canvas.At(20, 10));

    // A button pane draws no frame, and no face while it is neither hot, pressed nor checked.
    canvas.Clear();
    pane->SetButton(TRUE);
    paintManager->DrawStatusPaneBorder(&dc, rect, pane, FALSE);
    paintManager->DrawStatusBarButtonFace(&dc, rect, pane);
    EXPECT_EQ(40 * 20, canvas.Count(white));
    // Checked, it gets the face the theme draws for a checked button.
    pane->SetStyle(pane->GetStyle() | XTP_SBPS_POPOUT);
    paintManager->DrawStatusBarButtonFace(&dc, rect, pane);
    DibCanvas expected(40, 20);
    CDC expectedDc;
    expectedDc.Attach(expected.DC());
    paintManager->DrawRectangle(&expectedDc, rect, FALSE, FALSE, TRUE, TRUE, FALSE, 1, 1);
    for (int y = 0; y < 20; y += 3)
        for (int x = 0; x < 40; x += 3)
            ASSERT_EQ(expected.At(x, y), canvas.At(x, y)) << x << "," << y;
    expectedDc.Detach();

    // A background colour fills inside the border line of a bordered pane, all of a borderless one.
    canvas.Clear();
    pane->SetButton(FALSE);
    pane->SetText(L"");
    pane->SetBackgroundColor(RGB(200, 0, 0));
    paintManager->DrawStatusBarPane(&dc, rect, pane);
    EXPECT_EQ(white, canvas.At(0, 0));
    EXPECT_EQ(RGB(200, 0, 0), canvas.At(1, 1));
    EXPECT_EQ(RGB(200, 0, 0), canvas.At(38, 18));
    EXPECT_EQ(white, canvas.At(39, 19));
    pane->SetStyle(pane->GetStyle() | XTP_SBPS_NOBORDERS);
    paintManager->DrawStatusBarPane(&dc, rect, pane);
    EXPECT_EQ(RGB(200, 0, 0), canvas.At(0, 0));
    dc.Detach();
}

TEST_F(StatusBarTest, PaneTextFollowsItsAlignmentAndTheDisabledTextOption)
{
    MakeFrameWithPanes({0, ID_PANE_CAP});
    CXTPPaintManager* paintManager = bar->GetPaintManager();
    CXTPStatusBarPane* pane = bar->FindPane(ID_PANE_CAP);
    pane->SetText(L"II");
    pane->SetTextColor(RGB(0, 0, 0));
    const int width = 120;
    const int height = 20;
    // The columns that hold text: anything not white.
    auto inkColumns = [&](int alignment, int& first, int& last) {
        pane->SetTextAlignment(alignment);
        DibCanvas canvas(width, height);
        CDC dc;
        dc.Attach(canvas.DC());
        paintManager->DrawStatusBarPane(&dc, CRect(0, 0, width, height), pane);
        dc.Detach();
        first = width;
        last = -1;
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                if (canvas.At(x, y) != RGB(255, 255, 255)) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
    };
    const CRect padding = pane->GetPadding();
    int first = 0;
    int last = 0;
    inkColumns(0, first, last);
    ASSERT_GE(last, first) << "no text was drawn";
    const int textWidth = last - first + 1;
    EXPECT_LE(first, padding.left + 2);
    inkColumns(2, first, last);
    EXPECT_GE(last, width - padding.right - 3);
    EXPECT_LE(last, width - padding.right);
    inkColumns(1, first, last);
    EXPECT_NEAR((first + last + 1) / 2.0, (padding.left + width - padding.right) / 2.0, 2.0);
    EXPECT_EQ(textWidth, last - first + 1);

    // A disabled pane shows its text only while the bar draws disabled text.
    pane->SetEnabled(FALSE);
    inkColumns(0, first, last);
    EXPECT_GE(last, first);
    bar->SetDrawDisabledText(FALSE);
    inkColumns(0, first, last);
    EXPECT_EQ(-1, last);
}

TEST_F(StatusBarTest, SwitchPaneMeasures18PerSwitch)
{
    MakeFrame();
    auto* switches = static_cast<CXTPStatusBarSwitchPane*>(bar->AddSwitchPane(ID_PANE_CAP));
    for (UINT id : {4101u, 4102u, 4103u})
        switches->AddSwitch(id);
    EXPECT_EQ(54, bar->GetPaintManager()->DrawStatusBarSwitchPane(nullptr, CRect(0, 0, 0, 0), switches));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(18, switches->GetStatusSwitchAt(i)->nWidth);
    EXPECT_THROW(switches->GetStatusSwitchAt(3), CInvalidArgException);
    EXPECT_THROW(switches->GetStatusSwitchAt(-1), CInvalidArgException);
    // Measuring a pane that is no switch pane measures nothing.
    EXPECT_EQ(0, bar->GetPaintManager()->DrawStatusBarSwitchPane(nullptr, CRect(0, 0, 0, 0), bar->AddPane(ID_PANE_NUM)));
}

// A press goes to the hot pane only, and only button panes become hot: a press on a switch pane
// (no button pane) sends no command.
TEST_F(StatusBarTest, PressOnASwitchPaneIsNoClick)
{
    MakeFrame();
    auto* switches = static_cast<CXTPStatusBarSwitchPane*>(bar->AddSwitchPane(ID_PANE_CAP));
    for (UINT id : {4101u, 4102u})
        switches->AddSwitch(id);
    const CRect rect = switches->GetRect();
    ASSERT_FALSE(rect.IsRectEmpty());
    const POINT first = {rect.left + switches->GetPadding().left + 9, rect.CenterPoint().y};
    ASSERT_EQ(nullptr, bar->GetHotPane());
    ::SendMessageW(bar->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first.x, first.y));
    ::SendMessageW(bar->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(first.x, first.y));
    PumpPending();
    EXPECT_TRUE(frame->commands.empty()) << "first command " << (frame->commands.empty() ? 0 : frame->commands[0]);
}

TEST_F(StatusBarTest, GripIsDrawnBesideABorderlessLastPane)
{
    MakeFrameWithPanes({0, ID_PANE_CAP});
    bar->FindPane(ID_PANE_CAP)->SetStyle(XTP_SBPS_NOBORDERS);
    CRect client;
    bar->GetClientRect(&client);
    const COLORREF shadow = bar->GetPaintManager()->GetColor(COLOR_BTNSHADOW);
    const COLORREF face = bar->GetPaintManager()->GetColor(COLOR_BTNFACE);
    const int w = client.Width();
    const int h = client.Height();
    DibCanvas canvas(w, h);
    ASSERT_EQ(1, ::SendMessageW(bar->m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.DC()), PRF_CLIENT));
    // The first ridge's shadow line starts three pixels in from the corner.
    EXPECT_EQ(shadow, canvas.At(w - 3, h - 2));
    EXPECT_EQ(shadow, canvas.At(w - 2, h - 3));
    EXPECT_EQ(face, canvas.At(w / 2, 1));

    // Maximised, the frame has no grip.
    frame->ShowWindow(SW_MAXIMIZE);
    ASSERT_TRUE(PumpUntil([&] { return frame->IsZoomed() != FALSE; }));
    frame->RecalcLayout();
    bar->GetClientRect(&client);
    DibCanvas maximised(client.Width(), client.Height());
    ::SendMessageW(bar->m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(maximised.DC()), PRF_CLIENT);
    EXPECT_EQ(face, maximised.At(client.Width() - 3, client.Height() - 2));
    CRect window;
    bar->GetWindowRect(&window);
    EXPECT_EQ(HTCLIENT, ::SendMessageW(bar->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(window.right - 1, window.top + 2)));
}
