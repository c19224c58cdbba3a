// The toolkit's tip window answering the platform tip's messages, without a window: what each
// message leaves in the tip.

#include "toolkit/foundation/XTPToolTipContext.h"

#include "ToolTipWindowTestsResource.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The tip's delays, as the messages left them.
class DelayReadingTip : public CXTPToolTipContextToolTip {
public:
    using CXTPToolTipContextToolTip::CXTPToolTipContextToolTip;
    int Delay(WPARAM which) const
    {
        return which == TTDT_RESHOW ? m_nDelayReshow : which == TTDT_AUTOPOP ? m_nDelayAutoPop : m_nDelayInitial;
    }
};

// The time is the low word of lParam, unsigned: the context hands each delay on as 16 bits, and
// a delay of half a minute or more is long, not negative (a negative one would never pop).
TEST(ToolTipWindow, DelaysAreTheLowWordUnsigned)
{
    CXTPToolTipContext context;
    DelayReadingTip tip(&context);
    struct Case {
        WPARAM which;
        LPARAM sent;
        int expected;
    };
    const Case cases[] = {
        {TTDT_AUTOPOP, 5000, 5000},
        {TTDT_AUTOPOP, 32767, 32767},
        {TTDT_AUTOPOP, 40000, 40000},
        {TTDT_INITIAL, 0xFFFF, 65535},
        {TTDT_RESHOW, MAKELPARAM(700, 1), 700},    // the high word is not the time's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        EXPECT_EQ(tip.WindowProc(TTM_SETDELAYTIME, c.which, c.sent), 0);
        EXPECT_EQ(tip.Delay(c.which), c.expected);
    }
}

// A tip whose tools measure empty, counting what it is told of its visibility.
class EmptyTip : public CXTPToolTipContextToolTip {
public:
    using CXTPToolTipContextToolTip::CXTPToolTipContextToolTip;
    CSize CalcToolSize(TOOLITEM*) override { return CSize(0, 0); }
    void OnVisibilityChanged(BOOL shown) override { changes.push_back(shown); }
    void SetPending(const TOOLITEM& tool) { m_pendingTool = tool; }
    bool HasPending() const { return !m_pendingTool.IsEmpty(); }
    DWORD LastChange() const { return m_dwLastChange; }
    std::vector<BOOL> changes;
};

// A tool measured (0, 0) turns the show into a hide even with nothing shown: the pending tool is
// given up, the time of the change recorded, and the tip told it is hidden.
TEST(ToolTipWindow, ATipWithNothingToShowHidesEvenWhenNothingIsShown)
{
    CXTPToolTipContext context;
    EmptyTip tip(&context);
    CXTPToolTipContextToolTip::TOOLITEM tool;
    tool.hWnd = ::GetDesktopWindow();
    tool.uId = 7;
    tip.SetPending(tool);
    tip.ShowTool(&tool);
    EXPECT_EQ(nullptr, tip.GetShownTool());
    EXPECT_FALSE(tip.HasPending());
    EXPECT_NE(0u, tip.LastChange());
    EXPECT_EQ(std::vector<BOOL>{FALSE}, tip.changes);

    // A hide with nothing shown is still nothing at all.
    tip.SetPending(tool);
    tip.ShowTool(nullptr);
    EXPECT_TRUE(tip.HasPending());
    EXPECT_EQ(1u, tip.changes.size());
}

// A tip that counts what it is asked to draw.
class DrawCountingTip : public CXTPToolTipContextToolTip {
public:
    using CXTPToolTipContextToolTip::CXTPToolTipContextToolTip;
    void DrawContent(CDC* dc, TOOLITEM* tool, CRect rect) override
    {
        ++contents;
        emptyTool = tool && tool->IsEmpty();
        CXTPToolTipContextToolTip::DrawContent(dc, tool, rect);
    }
    int contents = 0;
    bool emptyTool = false;
};

// A paint draws the background and then the content, whether or not a tool is shown (the shown
// tool's record, empty then, is what the content is drawn from).
TEST(ToolTipWindow, APaintAlwaysDrawsTheContent)
{
    CXTPToolTipContext context;
    DrawCountingTip tip(&context);
    ASSERT_TRUE(tip.Create(nullptr, 0));
    tip.SendMessage(WM_PAINT);
    EXPECT_EQ(1, tip.contents);
    EXPECT_TRUE(tip.emptyTool);
    tip.DestroyWindow();
}

// A tip that measures a text as it would for a tool.
class MeasuringTip : public CXTPToolTipContextToolTip {
public:
    using CXTPToolTipContextToolTip::CXTPToolTipContextToolTip;
    CSize Measure(const wchar_t* text) { return CalcTextSize(text); }
};

// The text is measured within the width limit as it is: a maximum tip width narrower than the
// margins gives a negative limit, which the measuring call takes as no limit at all (one line),
// as it does for no maximum. A limit of 0 or more wraps at every word.
TEST(ToolTipWindow, ANegativeWidthLimitMeasuresTheTextOnOneLine)
{
    CXTPToolTipContext context;
    context.SetMargin(CRect(0, 0, 0, 0));
    MeasuringTip tip(&context);
    const wchar_t* text = L"Hello world text";
    context.SetMaxTipWidth(-1);
    const CSize unlimited = tip.Measure(text);
    context.SetMaxTipWidth(6);    // limit 0
    const CSize zero = tip.Measure(text);
    EXPECT_LT(zero.cx, unlimited.cx);
    EXPECT_EQ(3 * (unlimited.cy - 6) + 6, zero.cy) << "a word on each line";
    context.SetMaxTipWidth(2);    // limit -4
    EXPECT_EQ(unlimited, tip.Measure(text));
}

// A tool window that answers the tip's request for a callback text in the given way.
class AnsweringOwner : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(TTN_GETDISPINFOW)) {
            answer(*reinterpret_cast<NMTTDISPINFOW*>(lParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::function<void(NMTTDISPINFOW&)> answer;
};

// The answer to a callback text request: a pointer is the text, and it points at the answer's
// own buffer until the owner changes it (an owner may copy its text to where it points); anything
// smaller is a string id in the module the answer names, the program's own when it names none,
// and nothing when that module lacks it.
TEST(ToolTipWindow, ACallbackTextIsTheAnswersTextOrItsStringIdInTheModuleItNames)
{
    static const wchar_t kPointed[] = L"Pointed at";
    const HINSTANCE other = ::GetModuleHandleW(L"kernel32.dll");
    struct Case {
        const char* name;
        std::function<void(NMTTDISPINFOW&)> answer;
        std::wstring expected;
    };
    const Case cases[] = {
        {"a text of its own", [](NMTTDISPINFOW& i) { i.lpszText = const_cast<wchar_t*>(kPointed); }, L"Pointed at"},
        {"copied to where the answer points",
         [](NMTTDISPINFOW& i) {
             if (i.lpszText)
                 ::lstrcpynW(i.lpszText, L"Copied", 80);
         },
         L"Copied"},
        {"written to the buffer", [](NMTTDISPINFOW& i) { ::lstrcpynW(i.szText, L"Buffer", 80); }, L"Buffer"},
        {"an id of the program",
         [](NMTTDISPINFOW& i) {
             i.lpszText = MAKEINTRESOURCEW(IDS_TIP_FROM_PROGRAM);
             i.hinst = nullptr;
         },
         L"From the program"},
        {"an id the named module lacks",
         [other](NMTTDISPINFOW& i) {
             i.lpszText = MAKEINTRESOURCEW(IDS_TIP_FROM_PROGRAM);
             i.hinst = other;
         },
         L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXTPToolTipContext context;
        CXTPToolTipContextToolTip tip(&context);
        AnsweringOwner owner;
        ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        owner.answer = c.answer;
        CXTPToolTipContextToolTip::TOOLITEM tool;
        tool.hWnd = owner.GetSafeHwnd();
        tool.uId = 3;
        tool.bTextCallback = TRUE;
        tool.hInst = other;
        EXPECT_EQ(c.expected, std::wstring(static_cast<const wchar_t*>(tip.GetToolText(tool))));
        EXPECT_FALSE(tool.bTextCallback);
        owner.DestroyWindow();
    }
}

} // namespace
