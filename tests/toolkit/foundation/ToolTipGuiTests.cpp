// Tooltips with a real host window and real input: the host passes its mouse messages to a tooltip
// context, and the pointer is moved and clicked through SendInput. Assertions read what Windows
// reports (visibility, rectangles, regions) first, then a few pixels of the tip.

#include "framework/window/Wnd.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPMonitorApi.h"
#include "toolkit/foundation/XTPMarkupServices.h"
#include "toolkit/foundation/XTPToolTipContext.h"

#include "tests/support/BusyForeignWindow.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"
#include "ImageTestSupport.h"
#include "HtmlTipTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using testsupport::MovePointerTo;
using testsupport::PumpUntil;

namespace {

// While the host hands a message to its context (global: the answer may end the host).
int g_relayDepth = 0;

struct Tool {
    UINT id;
    CRect rect;
    std::wstring text;
    std::wstring title;
    std::wstring description;
};

// A window with tools at fixed rectangles; every mouse and key message goes to the context.
class TipHost : public CWnd {
public:
    TipHost(CXTPToolTipContext* context, std::vector<Tool> tools) : m_context(context), m_tools(std::move(tools)) {}

    INT_PTR OnToolHitTest(CPoint point, tagTOOLINFOW* ti) const override
    {
        for (const Tool& tool : m_tools) {
            if (!tool.rect.PtInRect(point))
                continue;
            CXTPToolTipContext::SetToolInfoEx(ti, m_hWnd, tool.id, tool.rect,
                                              tool.text.empty() ? LPSTR_TEXTCALLBACKW : tool.text.c_str(),
                                              tool.title.c_str(), tool.description.c_str(), m_itemData);
            ti->uFlags |= TTF_ALWAYSTIP;
            return tool.id;
        }
        return -1;
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
            message == WM_MOUSELEAVE) {
            if (!m_context)
                return CWnd::WindowProc(message, wParam, lParam);
            const DWORD start = ::GetTickCount();
            ++g_relayDepth;
            m_context->RelayMouseMessage(this, message, wParam, lParam);
            --g_relayDepth;
            m_longestFilter = std::max(m_longestFilter, ::GetTickCount() - start);
        }
        if (message == WM_NOTIFY && m_onNotify) {
            // An owner that ends the tips while it hears from them (its window closing, say).
            const UINT code = reinterpret_cast<NMHDR*>(lParam)->code;
            auto action = m_onNotify;
            if (action(code))
                m_onNotify = nullptr;
        }
        if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(TTN_SHOW))
            ++m_shows;
        if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(TTN_GETDISPINFOW)) {
            auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
            ++m_textRequests;
            if (info->hdr.idFrom == 7)
                info->lpszText = const_cast<wchar_t*>(L"From the &callback...");
            else
                ::lstrcpynW(info->szText, L"In the buffer", 80);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    POINT CentreOf(UINT id) const
    {
        for (const Tool& tool : m_tools) {
            if (tool.id == id) {
                POINT p = tool.rect.CenterPoint();
                ::ClientToScreen(m_hWnd, &p);
                return p;
            }
        }
        return POINT{};
    }

    CXTPToolTipContext* m_context;
    std::vector<Tool> m_tools;
    int m_shows = 0;
    int m_textRequests = 0;
    DWORD_PTR m_itemData = 0;    // the image manager of the tips' icons
    // Heard before the notification's own handling; true: done, not asked again.
    std::function<bool(UINT code)> m_onNotify;
    DWORD m_longestFilter = 0;
};

const std::vector<Tool> kTools = {
    {1, CRect(20, 20, 120, 60), L"Alpha", L"", L""},
    {2, CRect(120, 20, 220, 60), L"Beta", L"", L""},
    {3, CRect(20, 100, 120, 140), L"Open...", L"", L""},
    {4, CRect(140, 100, 240, 140), L"...", L"", L""},
    {5, CRect(20, 160, 120, 200), L"plain", L"Heading", L"The description"},
    {6, CRect(140, 160, 240, 200), L"plain", L"Same", L"Same"},
    {7, CRect(260, 20, 360, 60), L"", L"", L""},     // text asked for with TTN_GETDISPINFOW
    {8, CRect(260, 100, 360, 140), L"", L"", L""},
};

class ToolTipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_context = std::make_unique<CXTPToolTipContext>();
        MovePointerTo(POINT{5, 5});
    }
    void TearDown() override
    {
        if (m_host && m_host->GetSafeHwnd())
            m_host->DestroyWindow();
        m_host.reset();
        m_context.reset();
    }
    void MakeHost(int x = 100, int y = 100, int cx = 400, int cy = 260)
    {
        m_host = std::make_unique<TipHost>(m_context.get(), kTools);
        ASSERT_TRUE(m_host->CreateEx(0, AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW),
                                                            reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)),
                                     L"tips", WS_POPUP | WS_VISIBLE | WS_BORDER, x, y, cx, cy, nullptr, nullptr));
        ASSERT_TRUE(testsupport::BringToForeground(m_host->GetSafeHwnd()));
    }
    HWND TipWindow() const { return m_context->GetToolTip() ? m_context->GetToolTip()->GetSafeHwnd() : nullptr; }
    bool TipVisible() const { return TipWindow() && ::IsWindowVisible(TipWindow()); }
    CXTPToolTipContextToolTip* OwnTip() const { return dynamic_cast<CXTPToolTipContextToolTip*>(m_context->GetToolTip()); }
    std::wstring ShownText() const
    {
        const auto* tip = OwnTip();
        return tip && tip->GetShownTool() ? std::wstring(static_cast<const wchar_t*>(tip->GetShownTool()->strText))
                                          : std::wstring();
    }
    // Moves onto the tool and on by one pixel (a real pointer sends more than one move).
    void Hover(UINT id)
    {
        POINT p = m_host->CentreOf(id);
        MovePointerTo(p);
        testsupport::PumpPending();
        MovePointerTo(POINT{p.x + 1, p.y});
    }

    std::unique_ptr<CXTPToolTipContext> m_context;
    std::unique_ptr<TipHost> m_host;
};

TEST_F(ToolTipTest, TheFirstTipWaitsForTheInitialDelay)
{
    m_context->SetStyle(xtpToolTipOffice);
    MakeHost();
    const DWORD start = ::GetTickCount();
    Hover(1);
    ASSERT_TRUE(PumpUntil([&] { return TipVisible(); }));
    EXPECT_GE(::GetTickCount() - start, 400u) << "about 500 ms";
    EXPECT_EQ(ShownText(), L"Alpha");
    EXPECT_EQ(m_host->m_shows, 1);

    // Below the cursor, inside the work area.
    CRect tip;
    ::GetWindowRect(TipWindow(), &tip);
    POINT cursor{};
    ::GetCursorPos(&cursor);
    EXPECT_GT(tip.top, cursor.y);
    EXPECT_EQ(tip.left, cursor.x);
    // The plain look: tip background inside a frame whose top-left edge is button face.
    const testsupport::RgbImage image = testsupport::CaptureClient(TipWindow());
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_EQ(image.At(1, 1), m_context->GetTipBkColor());
    EXPECT_EQ(image.At(0, image.height / 2), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(image.At(image.width - 1, image.height / 2), RGB(0, 0, 0));

    // Leaving every tool hides it.
    MovePointerTo(POINT{m_host->CentreOf(1).x, m_host->CentreOf(1).y + 200});
    EXPECT_TRUE(PumpUntil([&] { return !TipVisible(); }));
}

// Moving on from a tip within the reshow delay of its show, the next tool's tip shows at once;
// after resting on a tool longer than that, its tip still up, the next one waits the initial
// delay. (The first case widens the reshow delay so that "at once" holds on a loaded machine.)
TEST_F(ToolTipTest, TheNextToolShowsAtOnceOnlyWithinTheReshowDelayOfTheLastShow)
{
    struct Case {
        const char* name;
        int reshow;        // -1: the tip's own 200 ms
        DWORD rest;        // on the first tool after its tip showed
        bool atOnce;
    };
    const Case cases[] = {
        {"moving on within the reshow delay", 1000, 0, true},
        {"moving on after resting past it", -1, 500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        MovePointerTo(POINT{5, 5});
        m_context = std::make_unique<CXTPToolTipContext>();
        m_context->SetStyle(xtpToolTipOffice);
        m_context->SetDelayTime(TTDT_INITIAL, 1500);
        if (c.reshow != -1)
            m_context->SetDelayTime(TTDT_RESHOW, c.reshow);
        MakeHost();
        Hover(1);
        ASSERT_TRUE(PumpUntil([&] { return TipVisible() && ShownText() == L"Alpha"; }));
        const DWORD shown = ::GetTickCount();
        PumpUntil([&] { return ::GetTickCount() - shown >= c.rest; });
        ASSERT_TRUE(TipVisible()) << "the first tip stays up while the pointer rests";
        const DWORD start = ::GetTickCount();
        Hover(2);
        ASSERT_TRUE(PumpUntil([&] { return ShownText() == L"Beta" && TipVisible(); }));
        const DWORD waited = ::GetTickCount() - start;
        if (c.atOnce)
            EXPECT_LT(waited, 1000u) << "at once, well before the 1.5 s initial delay";
        else
            EXPECT_GE(waited, 1000u) << "about the 1.5 s initial delay";
    }
}

TEST_F(ToolTipTest, APressHidesTheTipAndItStaysHiddenOnThatTool)
{
    m_context->SetStyle(xtpToolTipOffice);
    MakeHost();
    Hover(1);
    ASSERT_TRUE(PumpUntil([&] { return TipVisible(); }));
    ASSERT_TRUE(testsupport::ClickAt(m_host->CentreOf(1)));
    EXPECT_TRUE(PumpUntil([&] { return !TipVisible(); }));
    POINT p = m_host->CentreOf(1);
    MovePointerTo(POINT{p.x + 5, p.y + 3});
    EXPECT_FALSE(PumpUntil([&] { return TipVisible(); }, 1500)) << "no tip again over the pressed tool";
    // Another tool brings tips back.
    Hover(2);
    EXPECT_TRUE(PumpUntil([&] { return TipVisible() && ShownText() == L"Beta"; }));
}

TEST_F(ToolTipTest, ATipAtTheBottomOfTheWorkAreaShowsAboveTheCursor)
{
    m_context->SetStyle(xtpToolTipOffice);
    const RECT work = GetMonitorApi().GetWorkAreaAtPoint(POINT{200, 200});
    MakeHost(100, work.bottom - 70, 400, 70);
    Hover(1);
    ASSERT_TRUE(PumpUntil([&] { return TipVisible(); }));
    CRect tip;
    ::GetWindowRect(TipWindow(), &tip);
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ASSERT_GT(cursor.y + 21 + tip.Height(), work.bottom - 4) << "the host left room below the cursor: nothing to test";
    EXPECT_EQ(tip.bottom, cursor.y - 3);
    EXPECT_LE(tip.bottom, work.bottom - 4);
}

TEST_F(ToolTipTest, TitlesDescriptionsAndEllipses)
{
    m_context->SetStyle(xtpToolTipOffice);
    m_context->ShowTitleAndDescription(TRUE);
    MakeHost();
    struct Row {
        UINT tool;
        const wchar_t* text;
        const wchar_t* title;
    };
    const Row rows[] = {
        {5, L"The description", L"Heading"},
        {6, L"plain", L""},          // a description equal to the title is dropped
        {3, L"Open", L""},           // a trailing ellipsis goes
        {4, L"...", L""},            // ... unless it is the whole text
        {1, L"Alpha", L""},
    };
    for (const Row& row : rows) {
        Hover(row.tool);
        EXPECT_TRUE(PumpUntil([&] { return TipVisible() && ShownText() == row.text; }))
            << "tool " << row.tool << " shows " << testsupport::Utf8(ShownText());
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(OwnTip()->GetTitle())), row.title);
    }
    // With a title the tip is wider than the plain description would need.
    Hover(5);
    ASSERT_TRUE(PumpUntil([&] { return TipVisible() && ShownText() == L"The description"; }));
}

TEST_F(ToolTipTest, CallbackTextsAreAskedForOnceWhenShown)
{
    m_context->SetStyle(xtpToolTipOffice);
    m_context->ModifyTipStyle(TTS_NOPREFIX, 0);    // mnemonics are stripped from callback texts too
    MakeHost();
    Hover(7);
    ASSERT_TRUE(PumpUntil([&] { return TipVisible() && ShownText() == L"From the callback..."; }))
        << testsupport::Utf8(ShownText());
    Hover(8);
    ASSERT_TRUE(PumpUntil([&] { return TipVisible() && ShownText() == L"In the buffer"; }));
    EXPECT_EQ(m_host->m_textRequests, 2);
}

// The owner hears of a tip showing (TTN_SHOW) and is asked for a callback text
// (TTN_GETDISPINFOW) from inside the tip's own code; an owner that ends the tips right there
// leaves the tip touching nothing of itself afterwards (under the heap check a freed tip or
// context read after the answer crashes here). Every kind of the toolkit's own tip windows
// measures the text it asked for in its own way, so each is a row; the platform's control asks
// on its own and is left out.
TEST_F(ToolTipTest, Bug_AnOwnerThatEndsTheTipsWhileItHearsFromThemIsNotTouchedAfter)
{
    const struct {
        const char* name;
        UINT code;
        UINT tool;
    } cases[] = {
        {"ending them while told the tip shows", static_cast<UINT>(TTN_SHOW), 1},
        {"ending them while asked for the text", static_cast<UINT>(TTN_GETDISPINFOW), 7},
    };
    const int styles[] = {xtpToolTipOffice, xtpToolTipRTF, xtpToolTipLuna, xtpToolTipOffice2007, xtpToolTipHTML,
                          xtpToolTipMarkup};
    for (const int style : styles) {
        for (const auto& c : cases) {
            // (The HTML tip shows nothing with this Wine's browser: it is only asked for its text.)
            if (style == xtpToolTipHTML && c.code == static_cast<UINT>(TTN_SHOW))
                continue;
            SCOPED_TRACE(std::string(c.name) + ", style " + std::to_string(style));
            TearDown();
            MovePointerTo(POINT{5, 5});
            m_context = std::make_unique<CXTPToolTipContext>();
            m_context->SetStyle(style);
            MakeHost();
            bool ended = false;
            m_host->m_onNotify = [&, code = c.code](UINT heard) {
                if (heard != code)
                    return false;
                m_host->m_context = nullptr;
                m_context.reset();
                ended = true;
                return true;
            };
            Hover(c.tool);
            ASSERT_TRUE(PumpUntil([&] { return ended; }));
            testsupport::PumpPending();
            // The host goes on taking the pointer's messages without tips.
            Hover(c.tool == 1 ? 2 : 8);
            testsupport::PumpPending();
            EXPECT_TRUE(::IsWindow(m_host->GetSafeHwnd()));
        }
    }
}

// The same owner on the reshow road: moving on from a shown tip within the reshow delay, the
// context's own relay of the move shows the next tool at once, and the owner hears of it (and is
// asked for its text) while the context is still inside its filter. An owner that ends its tips
// there leaves the context touching nothing of itself once the relay returns (under the heap
// check the filter read its freed last tool and sent through its freed tip).
TEST_F(ToolTipTest, Bug_AnOwnerThatEndsTheTipsOnTheReshowRoadIsNotTouchedAfter)
{
    const struct {
        const char* name;
        UINT code;
        UINT from, to;    // shown first, then moved onto within the reshow delay
    } cases[] = {
        {"ending them while told the next tip shows", static_cast<UINT>(TTN_SHOW), 1, 2},
        {"ending them while asked for the next tip's text", static_cast<UINT>(TTN_GETDISPINFOW), 1, 8},
    };
    for (const int style : {xtpToolTipOffice, xtpToolTipLuna, xtpToolTipRTF, xtpToolTipMarkup}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", style " + std::to_string(style));
            TearDown();
            MovePointerTo(POINT{5, 5});
            m_context = std::make_unique<CXTPToolTipContext>();
            m_context->SetStyle(style);
            m_context->SetDelayTime(TTDT_RESHOW, 5000);    // "at once" on a loaded machine too
            MakeHost();
            Hover(c.from);
            ASSERT_TRUE(PumpUntil([&] { return TipVisible(); }));
            const int shows = m_host->m_shows;
            bool ended = false;
            m_host->m_onNotify = [&, code = c.code](UINT heard) {
                if (heard != code)
                    return false;
                m_host->m_context = nullptr;
                m_context.reset();
                ended = true;
                return true;
            };
            // One move, no pumping before it is taken: the reshow is the relay's own doing.
            MovePointerTo(m_host->CentreOf(c.to));
            ASSERT_TRUE(PumpUntil([&] { return ended; }));
            EXPECT_EQ(m_host->m_shows, c.code == static_cast<UINT>(TTN_SHOW) ? shows + 1 : shows);
            testsupport::PumpPending();
            Hover(c.from);
            testsupport::PumpPending();
            EXPECT_TRUE(::IsWindow(m_host->GetSafeHwnd()));
        }
    }
}

// ---- an owner that answers the tips' notices with the worst it can do ----

namespace {

// A child over the host's whole client area that lets the tips through (it answers 10824 with 1)
// and passes its pointer messages to the host's context as the host's own. Asked whether it lets
// the tips through, it may first run the test's answer.
class PassThroughChild : public CWnd {
public:
    explicit PassThroughChild(TipHost* host) : m_host(host) {}

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_XTP_TOOLTIP_TRANSPARENT) {
            if (m_onAsk) {
                auto action = m_onAsk;
                if (action())
                    m_onAsk = nullptr;
            }
            return 1;
        }
        if (((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSELEAVE) && m_host->m_context)
        {
            ++g_relayDepth;
            m_host->m_context->RelayMouseMessage(m_host, message, wParam, lParam);    // same client origin
            --g_relayDepth;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    TipHost* m_host;    // not owned
    std::function<bool()> m_onAsk;
};

}    // namespace

// Every notice the tips give their owner on every road that gives it, at every one of its comings,
// answered with each of the worst answers an owner has: ending the tips, closing the window the
// tools belong to, removing the tools, or switching to another style (which ends the tip window).
// A dry run of each road counts the comings of each notice (the k-th coming is a column); then each
// (notice, k, answer) cell walks the road again with the owner answering that coming alone. Under
// the heap check a tip or context read after the answer crashes or leaves a damaged heap; the
// host goes on taking the pointer's messages afterwards, and a closed window stays closed. Each
// notice is heard on some road. The pass-through ask comes at every relayed pointer message, as
// often as the pointer moves: only the first three comings of a notice are answered.
// The platform's control reads its own freed state after each notice of its own returns: the
// cells that end it there (every answer but removing the tools) are left out for it.
TEST_F(ToolTipTest, Bug_EveryNoticeOfTheTipsAnsweredWithTheWorstAtEveryComingLeavesNothingTouched)
{
    enum class Road { FirstShow, Reshow, MoveWithin, Leave, Press, Key };
    enum class Answer { EndTips, CloseOwner, RemoveTools, NewStyle };
    const struct {
        const char* name;
        Road road;
    } roads[] = {{"first show after the delay", Road::FirstShow},
                 {"reshow on the next tool", Road::Reshow},
                 {"moves within the shown tool", Road::MoveWithin},
                 {"leaving for empty space", Road::Leave},
                 {"a press on the shown tool", Road::Press},
                 {"a key while a tip shows", Road::Key}};
    const UINT kAsk = WM_XTP_TOOLTIP_TRANSPARENT;
    // The platform's control asks too, from its own timer, outside the context's relaying: its
    // own code then goes on with what the answer freed, so that ask is a notice of the platform's.
    const UINT kPlatformAsk = 0x10000 | WM_XTP_TOOLTIP_TRANSPARENT;
    const struct {
        const char* name;
        UINT code;
    } notices[] = {{"TTN_SHOW", static_cast<UINT>(TTN_SHOW)},
                   {"TTN_GETDISPINFOW", static_cast<UINT>(TTN_GETDISPINFOW)},
                   {"TTN_POP", static_cast<UINT>(TTN_POP)},
                   {"the pass-through ask", kAsk},
                   {"the pass-through ask of the platform's own timer", kPlatformAsk}};
    const struct {
        const char* name;
        Answer answer;
    } answers[] = {{"ending the tips", Answer::EndTips},
                   {"closing the tools' window", Answer::CloseOwner},
                   {"removing the tools", Answer::RemoveTools},
                   {"another style", Answer::NewStyle}};
    const int styles[] = {xtpToolTipStandard, xtpToolTipOffice};
    const int kMaxComings = 3;
    // Each cell named before it runs (a crash ends the output there).
    const bool trace = ::GetEnvironmentVariableW(L"TARNWICK_TABLE_TRACE", nullptr, 0) != 0;
    const auto began = std::chrono::steady_clock::now();
    std::map<std::string, int> heard;    // notice and style -> cells that heard it
    int cells = 0, comingsCounted = 0, comingsAnswered = 0;

    // Walks one road; at = the notice and its coming to answer (code 0: none, a dry run that only
    // counts the comings of every notice into counts).
    struct At {
        UINT code = 0;
        int coming = 0;
        Answer answer = Answer::RemoveTools;
    };
    auto walk = [&](int style, Road road, At at, std::map<UINT, int>* counts) {
        TearDown();
        MovePointerTo(POINT{5, 5});
        m_context = std::make_unique<CXTPToolTipContext>();
        m_context->SetStyle(style);
        m_context->SetDelayTime(TTDT_INITIAL, 30);
        m_context->SetDelayTime(TTDT_RESHOW, 5000);    // "at once" on a loaded machine too
        MakeHost();
        PassThroughChild child(m_host.get());
        CRect client;
        m_host->GetClientRect(&client);
        EXPECT_TRUE(child.CreateEx(0, AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW)), L"",
                                   WS_CHILD | WS_VISIBLE, client, m_host.get(), 1));
        const HWND hostWindow = m_host->GetSafeHwnd();

        bool ended = false;
        int seen = 0;
        auto act = [&] {
            ended = true;
            switch (at.answer) {
            case Answer::EndTips:
                m_host->m_context = nullptr;
                m_context.reset();
                break;
            case Answer::CloseOwner:
                ::DestroyWindow(hostWindow);
                break;
            case Answer::RemoveTools:
                m_host->m_tools.clear();
                break;
            case Answer::NewStyle:
                m_context->SetStyle(style == xtpToolTipOffice ? xtpToolTipLuna : xtpToolTipOffice);
                break;
            }
        };
        // Counts each coming; answers the one asked for (true: done, not asked again).
        auto hear = [&](UINT code) {
            if (counts)
                ++(*counts)[code];
            if (ended || code != at.code || ++seen < at.coming)
                return false;
            act();
            return !counts;
        };
        auto arm = [&] {
            child.m_onAsk = [&] {
                return hear(style == xtpToolTipStandard && g_relayDepth == 0 ? kPlatformAsk : kAsk);
            };
            m_host->m_onNotify = [&](UINT code) { return hear(code); };
        };
        auto shows = [&] { return m_host->m_shows; };
        // The tools with callback texts, so that every show asks for its text.
        const POINT first = m_host->CentreOf(7), second = m_host->CentreOf(8);
        if (road != Road::FirstShow) {
            MovePointerTo(first);
            testsupport::PumpPending();
            MovePointerTo(POINT{first.x + 1, first.y});
            EXPECT_TRUE(PumpUntil([&] { return TipVisible() && shows() > 0; }));
        }
        const int shownBefore = shows();
        arm();
        switch (road) {
        case Road::FirstShow:
            MovePointerTo(first);
            testsupport::PumpPending();
            MovePointerTo(POINT{first.x + 1, first.y});
            PumpUntil([&] { return ended || (TipVisible() && shows() > shownBefore); });
            break;
        case Road::Reshow:
            MovePointerTo(second);
            PumpUntil([&] { return ended || (TipVisible() && shows() > shownBefore); });
            break;
        case Road::MoveWithin:
            for (int step = 1; step <= 4 && !ended; ++step) {
                MovePointerTo(POINT{first.x + 1 + step, first.y});
                testsupport::PumpPending();
            }
            break;
        case Road::Leave: {
            POINT empty{380, 240};    // inside the host, on no tool
            ::ClientToScreen(hostWindow, &empty);
            MovePointerTo(empty);
            PumpUntil([&] { return ended || !TipVisible(); });
            break;
        }
        case Road::Press:
            testsupport::ClickAt(POINT{first.x + 1, first.y});
            PumpUntil([&] { return ended || !TipVisible(); });
            break;
        case Road::Key:
            testsupport::PressKeys({VK_SHIFT});
            PumpUntil([&] { return ended || !TipVisible(); });
            break;
        }
        testsupport::PumpPending();
        // The host goes on taking the pointer's messages, tips or none.
        MovePointerTo(second);
        testsupport::PumpPending();
        MovePointerTo(first);
        testsupport::PumpPending();
        EXPECT_EQ(at.answer != Answer::CloseOwner || !ended, ::IsWindow(hostWindow) != FALSE);
        // No tip is left up for a closed window, nor for tools that are gone once the pointer
        // moves again (the host's hit test is all the context knows of its tools).
        if (ended && (at.answer == Answer::CloseOwner || at.answer == Answer::RemoveTools)) {
            MovePointerTo(POINT{first.x + 3, first.y});
            EXPECT_TRUE(PumpUntil([&] { return !m_context || !TipVisible(); }, 3000))
                << "a tip stays up for what the answer ended";
        }
        child.m_onAsk = nullptr;
        if (m_host)
            m_host->m_onNotify = nullptr;
        if (::IsWindow(child.GetSafeHwnd()))
            child.DestroyWindow();
        EXPECT_TRUE(testsupport::HeapsWhole()) << "a block was written after it was freed";
        return ended;
    };

    for (const int style : styles) {
        for (const auto& road : roads) {
            SCOPED_TRACE(std::string(road.name) + " / style " + std::to_string(style));
            std::map<UINT, int> counts;
            walk(style, road.road, At{}, &counts);
            for (const auto& notice : notices) {
                comingsCounted += counts[notice.code];
                const int answered = std::min(counts[notice.code], kMaxComings);
                comingsAnswered += answered;
                for (int k = 1; k <= answered; ++k) {
                    for (const auto& answer : answers) {
                        if (style == xtpToolTipStandard && notice.code != kAsk && answer.answer != Answer::RemoveTools)
                            continue;    // (the platform's own notices)
                        SCOPED_TRACE(std::string(notice.name) + ", coming " + std::to_string(k) + ", " + answer.name);
                        if (trace) {
                            std::printf("  cell: %s / style %d: %s, coming %d, %s\n", road.name, style, notice.name, k,
                                        answer.name);
                            std::fflush(stdout);
                        }
                        ++cells;
                        if (walk(style, road.road, At{notice.code, k, answer.answer}, nullptr))
                            ++heard[std::string(notice.name) + " / style " + std::to_string(style)];
                    }
                }
            }
        }
    }
    for (const int style : styles) {
        for (const auto& notice : notices) {
            if (style != xtpToolTipStandard &&
                (notice.code == static_cast<UINT>(TTN_POP) || notice.code == kPlatformAsk))
                continue;    // the toolkit's own tip tells of showing only, and asks as it relays
            const std::string key = std::string(notice.name) + " / style " + std::to_string(style);
            EXPECT_GT(heard[key], 0) << key << " was heard on no road";
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("[ table ] %zu roads x %zu notices x %d comings counted (%d answered, at most %d each) x %zu answers x "
                "%zu styles: %d cells in %.1f s\n",
                std::size(roads), std::size(notices), comingsCounted, comingsAnswered, kMaxComings, std::size(answers),
                std::size(styles), cells, seconds);
}

// The tip asks the child under the pointer whether it lets tips through, and the child's answer
// removes the tool being looked at from the tip (it pumps messages, say, and the owner takes the
// tool away meanwhile). The search goes on with the tip's list as the answer left it: the other
// tool under the pointer is found and shown, and the removed record is never read.
TEST_F(ToolTipTest, Bug_AToolRemovedInTheAnswerToThePassThroughAskIsNotReadAndTheNextToolIsFound)
{
    MakeHost();
    m_host->m_context = nullptr;    // the tip below is driven by hand, not through the context
    PassThroughChild child(m_host.get());
    CRect client;
    m_host->GetClientRect(&client);
    ASSERT_TRUE(child.CreateEx(0, AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW)), L"",
                               WS_CHILD | WS_VISIBLE, client, m_host.get(), 1));
    CXTPToolTipContextToolTip tip(m_context.get());
    ASSERT_TRUE(tip.Create(m_host.get(), TTS_NOPREFIX));
    tip.SendMessage(TTM_SETDELAYTIME, TTDT_INITIAL, 30);
    tip.SendMessage(TTM_ACTIVATE, TRUE);
    // Two tools of the host overlapping at the point; the first in the list is removed.
    auto toolInfo = [&](UINT id, const CRect& rect, const wchar_t* text) {
        TOOLINFOW ti{};
        ti.cbSize = sizeof(TOOLINFOW);
        ti.hwnd = m_host->GetSafeHwnd();
        ti.uId = id;
        ti.rect = rect;
        ti.lpszText = const_cast<wchar_t*>(text);
        return ti;
    };
    TOOLINFOW first = toolInfo(1, CRect(20, 20, 200, 120), L"First"), second = toolInfo(2, CRect(100, 60, 300, 200), L"Second");
    ASSERT_TRUE(tip.SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&first)));
    ASSERT_TRUE(tip.SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&second)));
    POINT point{150, 90};
    m_host->ClientToScreen(&point);
    MovePointerTo(point);
    ASSERT_TRUE(PumpUntil([&] {
        POINT at{};
        return ::GetCursorPos(&at) && at.x == point.x && at.y == point.y;
    }));
    testsupport::PumpPending();

    child.m_onAsk = [&] {
        tip.SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&first));
        return true;
    };
    MSG move{};
    move.hwnd = m_host->GetSafeHwnd();
    move.message = WM_MOUSEMOVE;
    move.pt = point;
    tip.SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
    EXPECT_EQ(nullptr, child.m_onAsk) << "the child was never asked";
    EXPECT_TRUE(PumpUntil([&] { return tip.GetShownTool() && tip.GetShownTool()->uId == 2; }))
        << "the tool left under the pointer never showed";
    tip.DestroyWindow();
    child.DestroyWindow();
}

TEST_F(ToolTipTest, ASmallIconSitsBesideTheTitleAndALargeOneBesideTheText)
{
    CXTPImageManager images;
    HICON red = imagetest::SolidIcon(16, RGB(255, 0, 0));
    HICON blue = imagetest::SolidIcon(32, RGB(0, 0, 255));
    ASSERT_TRUE(images.SetIcon(red, 5));     // the titled tool
    ASSERT_TRUE(images.SetIcon(blue, 1));    // a plain one
    ::DestroyIcon(red);
    ::DestroyIcon(blue);
    m_context->SetStyle(xtpToolTipOffice);
    m_context->ShowTitleAndDescription(TRUE);
    m_context->ShowImage(TRUE);
    MakeHost();
    m_host->m_itemData = reinterpret_cast<DWORD_PTR>(&images);

    // 32 pixels: beside the whole text, at the content's top-left; the tip is at least that high.
    Hover(1);
    ASSERT_TRUE(PumpUntil([&] { return TipVisible() && ShownText() == L"Alpha"; }));
    CRect tip;
    ::GetClientRect(TipWindow(), &tip);
    EXPECT_GE(tip.Height(), 32 + 6);
    PumpUntil([&] { return !testsupport::CaptureClient(TipWindow()).IsEmpty(); });
    testsupport::RgbImage image = testsupport::CaptureClient(TipWindow());
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_TRUE(testsupport::RegionIs(image, CRect(3, 3, 35, 35), RGB(0, 0, 255)));

    // 16 pixels with a title: in the title's line, the title moved right of it.
    Hover(5);
    ASSERT_TRUE(PumpUntil([&] { return TipVisible() && ShownText() == L"The description"; }));
    image = testsupport::CaptureClient(TipWindow());
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_TRUE(testsupport::RegionIs(image, CRect(3, 3, 19, 19), RGB(255, 0, 0)));
    EXPECT_EQ(testsupport::CountColour(image, CRect(0, 19, image.width, image.height), RGB(255, 0, 0)), 0)
        << "the description starts below the title, without the icon";

    // The tip holds its own reference to the icon it shows: the manager may let the icon go while
    // the tip is up, and the tip then paints an empty, still valid icon.
    CXTPImageManagerIcon* shown = images.LookupIcon(5, 16);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(static_cast<LONG>(shown->m_dwRef), 2);
    const LONG live = CXTPImageManagerIcon::GetLiveCount();
    images.RemoveAll();
    EXPECT_EQ(CXTPImageManagerIcon::GetLiveCount(), live - 1) << "only the icon the tip holds is left";
    EXPECT_TRUE(PumpUntil([&] {
        ::RedrawWindow(TipWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        testsupport::RgbImage now = testsupport::CaptureClient(TipWindow());
        return !now.IsEmpty() && testsupport::CountColour(now, CRect(0, 0, now.width, now.height), RGB(255, 0, 0)) == 0;
    }));
    TearDown();
    EXPECT_EQ(CXTPImageManagerIcon::GetLiveCount(), live - 2) << "the tip let its icon go";
}

TEST_F(ToolTipTest, EveryStyleShowsItsKindOfTip)
{
    struct Row {
        int style;
        bool own;       // the toolkit's window (else the platform control)
    };
    const Row rows[] = {{0, false}, {1, false}, {2, true}, {3, true}, {4, true}, {5, true}, {7, true}};
    ASSERT_EQ(XTPGetMarkupServices(), nullptr) << "this test program links no markup engine";
    for (const Row& row : rows) {
        SCOPED_TRACE("style " + std::to_string(row.style));
        m_context = std::make_unique<CXTPToolTipContext>();
        m_context->SetStyle(row.style);
        if (row.style == 1 && m_context->GetStyle() != 1) {
            continue;    // common controls too old for balloons
        }
        MakeHost();
        Hover(1);
        ASSERT_TRUE(PumpUntil([&] { return TipVisible(); }));
        EXPECT_EQ(OwnTip() != nullptr, row.own);
        if (row.style == 1) {
            EXPECT_TRUE(::GetWindowLongW(TipWindow(), GWL_STYLE) & TTS_BALLOON);
        }
        if (row.own) {
            EXPECT_EQ(ShownText(), L"Alpha");
        }
        HRGN region = ::CreateRectRgn(0, 0, 0, 0);
        const int kind = ::GetWindowRgn(TipWindow(), region);
        if (row.style == 5) {
            // The corner pixels are cut.
            CRect tip;
            ::GetWindowRect(TipWindow(), &tip);
            EXPECT_EQ(kind, COMPLEXREGION);
            EXPECT_FALSE(::PtInRegion(region, 0, 0));
            EXPECT_FALSE(::PtInRegion(region, tip.Width() - 1, tip.Height() - 1));
            EXPECT_TRUE(::PtInRegion(region, 1, 0));
            EXPECT_TRUE(::PtInRegion(region, 0, 1));
        } else if (row.own) {
            EXPECT_EQ(kind, ERROR) << "no region";
        }
        ::DeleteObject(region);
        m_host->DestroyWindow();
        m_host.reset();
        MovePointerTo(POINT{5, 5});
    }
}

// The platform tip is created with the tip style flags as they are, the toolkit's private bits
// included (the control has no styles of its own there and leaves them alone).
TEST_F(ToolTipTest, ThePlatformTipGetsTheWholeTipStyle)
{
    const DWORD privateBits = xtpToolTipFrameFace | xtpToolTipNoShadow | xtpToolTipLookOffice2007;
    m_context->ModifyTipStyle(0, privateBits);
    ASSERT_EQ(privateBits, m_context->GetTipStyle() & privateBits);
    MakeHost();
    Hover(1);
    ASSERT_TRUE(PumpUntil([&] { return TipVisible(); }));
    ASSERT_EQ(nullptr, OwnTip()) << "style 0 is the platform control";
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(TipWindow(), GWL_STYLE));
    EXPECT_EQ(privateBits, style & privateBits) << std::hex << style;
    EXPECT_EQ(static_cast<DWORD>(TTS_ALWAYSTIP | TTS_NOPREFIX), style & (TTS_ALWAYSTIP | TTS_NOPREFIX));
}

TEST_F(ToolTipTest, TheHtmlStyleWithThisWinesOwnBrowserShowsNoTipAndKeepsHandlingMessages)
{
    // The browser control here is Wine's own, without an HTML engine: it is made and hosted, but
    // its page never loads. The tip pumps messages while it waits (the host keeps getting its
    // moves), gives up at its ready limit and shows nothing.
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    m_context->SetStyle(xtpToolTipHTML);
    MakeHost();
    Hover(1);
    auto html = [&] { return dynamic_cast<CXTPToolTipContext::CHTMLToolTip*>(m_context->GetToolTip()); };
    EXPECT_TRUE(PumpUntil([&] { return html() && html()->HasBrowserFailed() != FALSE; },
                          CXTPToolTipContext::CHTMLToolTip::kDefaultReadyTimeout + 20000));
    EXPECT_FALSE(TipVisible());
    EXPECT_LT(m_host->m_longestFilter, 5000u);
    EXPECT_EQ(nullptr, html()->GetBrowserWindow());
    m_host->DestroyWindow();
    m_context.reset();
    ::OleUninitialize();
}

// A context whose HTML tips lay out through the stand-in browser.
class FlowHtmlContext : public CXTPToolTipContext {
public:
    CWnd* CreateToolTip(CWnd* owner) override
    {
        if (GetStyle() != xtpToolTipHTML)
            return CXTPToolTipContext::CreateToolTip(owner);
        m_tip = new htmltiptest::FlowHtmlTip(this);
        return m_tip;
    }
    htmltiptest::FlowHtmlTip* m_tip = nullptr; // owned by the context once handed over
};

TEST_F(ToolTipTest, TheHtmlTipWindowTakesTheSizeItsBrowserLaysOut)
{
    auto context = std::make_unique<FlowHtmlContext>();
    FlowHtmlContext* flow = context.get();
    m_context = std::move(context);
    m_context->SetStyle(xtpToolTipHTML);
    m_context->SetMargin(CRect(1, 2, 3, 4));
    MakeHost();
    Hover(1); // "Alpha": five characters, 50 pixels wide
    ASSERT_TRUE(PumpUntil([&] { return TipVisible(); }));
    ASSERT_NE(nullptr, flow->m_tip);
    ASSERT_NE(nullptr, flow->m_tip->m_view);
    EXPECT_EQ(CString(L"Alpha"), flow->m_tip->m_view->m_body);

    CRect tip;
    ::GetWindowRect(TipWindow(), &tip);
    EXPECT_EQ(CSize(50 + 1 + 3 + 6, htmltiptest::FlowView::kLineHeight + 2 + 4 + 6), tip.Size());
    EXPECT_EQ(CRect(1 + 3, 2 + 3, 1 + 3 + 50, 2 + 3 + htmltiptest::FlowView::kLineHeight), flow->m_tip->m_view->m_place);
    // Below the cursor, like every toolkit tip.
    POINT cursor{};
    ::GetCursorPos(&cursor);
    EXPECT_GT(tip.top, cursor.y);

    // Nothing is drawn over the background: the plain tip background fills the inside.
    const testsupport::RgbImage image = testsupport::CaptureClient(TipWindow());
    ASSERT_FALSE(image.IsEmpty());
    for (int x = 2; x < image.width - 2; x += 7)
        EXPECT_EQ(m_context->GetTipBkColor(), image.At(x, image.height / 2)) << "x " << x;

    MovePointerTo(POINT{m_host->CentreOf(1).x, m_host->CentreOf(1).y + 200});
    EXPECT_TRUE(PumpUntil([&] { return !TipVisible(); }));
}

} // namespace

// Every move a tip follows asks what window is under the pointer. When that is a child window of
// another thread (another program's, a neighbour busy painting), the move is handled without
// waiting for that thread to take messages again: the toolkit's tip and the platform control alike.
TEST_F(ToolTipTest, AMoveNeverWaitsOnABusyWindowOfAnotherThreadUnderThePointer)
{
    struct Row {
        int style;
        const char* kind;
    };
    const Row rows[] = {{xtpToolTipStandard, "the platform control"}, {xtpToolTipOffice, "the toolkit's tip"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        m_context = std::make_unique<CXTPToolTipContext>();
        m_context->SetStyle(row.style);
        MakeHost();
        // Over the host's first tool (the host's client area starts at 101, 101), and on top of it.
        testsupport::BusyForeignWindow foreign(POINT{110, 110}, SIZE{120, 60});
        ASSERT_NE(nullptr, foreign.Child());
        ASSERT_TRUE(MovePointerTo(POINT{170, 140}));
        POINT pointer = {};
        ::GetCursorPos(&pointer);
        ASSERT_EQ(foreign.Child(), ::WindowFromPoint(pointer)) << "the other thread's child is under the pointer";
        foreign.BecomeBusy();
        // A move the host gets while the pointer is over its tool but on the other window (a late
        // one, or one posted to the host): the host's tool is found under the pointer.
        m_host->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(69, 39));
        EXPECT_TRUE(foreign.Release()) << "the move waited for the busy thread until it took messages again";
        testsupport::PumpPending();
        m_host->DestroyWindow();
        m_host.reset();
        MovePointerTo(POINT{5, 5});
    }
}
