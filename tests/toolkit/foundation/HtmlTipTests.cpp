// The HTML tip without an HTML engine: the blank page it loads, the width search, the size it
// gives with a stand-in browser, and the answers of the site it hands the browser.

#include "HtmlTipTestSupport.h"

#include <gtest/gtest.h>
#include <mshtmhst.h>

#include <climits>
#include <string>

using htmltiptest::FlowHtmlTip;
using htmltiptest::FlowView;

namespace {

TEST(HtmlTip, TheBlankPageCarriesTheFontAndTheBackground)
{
    const std::wstring tail = L"</style></head><body topmargin=0 leftmargin=0 bottommargin=0 rightmargin=0 bgColor=";
    HFONT tahoma = ::CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    ASSERT_NE(nullptr, tahoma);
    HFONT positive = ::CreateFontW(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Courier New");
    struct Row {
        const char* what;
        HFONT font;
        COLORREF background;
        const wchar_t* face;
        int size;
        const wchar_t* colour;
    };
    const Row rows[] = {
        {"a font", tahoma, RGB(0x12, 0xAB, 0xFF), L"Tahoma", 13, L"#12abff"},
        {"a positive height", positive, RGB(255, 255, 225), L"Courier New", 15, L"#ffffe1"},
        {"no font", nullptr, RGB(0, 0, 0), L"Arial", 11, L"#000000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::wstring style = std::wstring(L"font-family:") + row.face + L"; font-size:" + std::to_wstring(row.size) + L";";
        const std::wstring expected = L"about:<head><style> body {" + style + L"}table {" + style + L"}" + tail +
                                      row.colour + L"></body>";
        EXPECT_EQ(expected, static_cast<const wchar_t*>(
                                CXTPToolTipContext::CHTMLToolTip::BuildBlankPage(row.font, row.background)));
    }
    ::DeleteObject(tahoma);
    ::DeleteObject(positive);
}

TEST(HtmlTip, TheWidthIsTheNarrowestThatKeepsTheHeightAtTheWideMeasure)
{
    struct Row {
        const char* what;
        std::vector<int> words;
        int maxTipWidth;
        CSize expected;
    };
    const Row rows[] = {
        // One line at 650; it stays one line from 500 up.
        {"ten words of 50", std::vector<int>(10, 50), 300, CSize(500, 16)},
        // Two lines at 650 (13 + 7 words); two lines need at least 10 words a line.
        {"twenty words of 50", std::vector<int>(20, 50), 300, CSize(500, 32)},
        // No width up to twice the maximum fits: the maximum.
        {"search range too short", std::vector<int>(10, 50), 200, CSize(200, 16)},
        // The first middle (300) is narrower than the word: its own width ends the search.
        {"one word wider than the window", {700}, 300, CSize(700, 16)},
        {"a word and a short one", {60, 10}, 300, CSize(70, 16)},
        // Twice the maximum does not fit an int: the search still ends at the narrowest width.
        {"a maximum above half the int range", std::vector<int>(10, 50), INT_MAX, CSize(500, 16)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FlowView view(row.words);
        EXPECT_EQ(row.expected, CXTPToolTipContext::CHTMLToolTip::FitWidth(view, row.maxTipWidth));
    }
}

TEST(HtmlTip, TheSizeAddsTheMarginsAndThePlacementFollowsThem)
{
    CXTPToolTipContext context;
    context.SetMargin(CRect(2, 3, 4, 5));
    context.SetMaxTipWidth(300);
    FlowHtmlTip tip(&context);
    CXTPToolTipContextToolTip::TOOLITEM tool;

    // Nothing to show: the browser is not even made.
    EXPECT_EQ(CSize(0, 0), tip.CalcToolSize(&tool));
    EXPECT_EQ(0, tip.m_creations);

    // Ten words of five characters: 500 wide, one line.
    tool.strText = L"<br>a abcde abcde abcde abcde abcde abcde abcde abcde abcde";
    const CSize size = tip.CalcToolSize(&tool);
    ASSERT_NE(nullptr, tip.m_view);
    EXPECT_EQ(tool.strText, tip.m_view->m_body) << "the tool's text is the body's markup";
    EXPECT_EQ(CSize(500 + 2 + 4 + 6, 16 + 3 + 5 + 6), size);
    EXPECT_EQ(CRect(2 + 3, 3 + 3, 2 + 3 + 500, 3 + 3 + 16), tip.m_view->m_place);

    // The browser is made once and measures each new text.
    tool.strText = L"abc";
    EXPECT_EQ(CSize(30 + 12, 16 + 14), tip.CalcToolSize(&tool));
    EXPECT_EQ(1, tip.m_creations);

    // A document that refuses the text shows nothing.
    tip.m_view->m_accept = FALSE;
    EXPECT_EQ(CSize(0, 0), tip.CalcToolSize(&tool));
}

// The margins are stored as the caller gave them: two of them beside the content's size do not fit
// an int, and the size ends at the int's end.
TEST(HtmlTip, Bug_MarginsBeyondAnIntsReachSaturateTheSize)
{
    CXTPToolTipContext context;
    const int half = INT_MAX / 2;
    context.SetMargin(CRect(half, half, half, half));
    context.SetMaxTipWidth(300);
    FlowHtmlTip tip(&context);
    CXTPToolTipContextToolTip::TOOLITEM tool;
    tool.strText = L"<br>a abcde abcde abcde abcde abcde abcde abcde abcde abcde";
    EXPECT_EQ(CSize(INT_MAX, INT_MAX), tip.CalcToolSize(&tool));
    ASSERT_NE(nullptr, tip.m_view);
    EXPECT_EQ(CRect(half + 3, half + 3, half + 3 + 500, half + 3 + 16), tip.m_view->m_place);
}

TEST(HtmlTip, ABrowserThatCannotBeMadeIsNotTriedAgain)
{
    CXTPToolTipContext context;
    for (bool stock : {true, false}) {
        SCOPED_TRACE(stock ? "a tip without a window to host the browser in" : "a failing stand-in");
        std::unique_ptr<CXTPToolTipContext::CHTMLToolTip> tip;
        FlowHtmlTip* flow = nullptr;
        if (stock) {
            tip = std::make_unique<CXTPToolTipContext::CHTMLToolTip>(&context);
        } else {
            auto made = std::make_unique<FlowHtmlTip>(&context);
            made->m_canCreate = false;
            flow = made.get();
            tip = std::move(made);
        }
        CXTPToolTipContextToolTip::TOOLITEM tool;
        tool.strText = L"<i>text</i>";
        EXPECT_EQ(CSize(0, 0), tip->CalcToolSize(&tool));
        EXPECT_TRUE(tip->HasBrowserFailed());
        EXPECT_EQ(CSize(0, 0), tip->CalcToolSize(&tool));
        if (flow) {
            EXPECT_EQ(1, flow->m_creations);
        }
    }
}

TEST(HtmlTip, TheSiteKeepsTheBrowsersOwnInterfaceOut)
{
    CXTPToolTipContext context;
    CXTPToolTipContext::CHTMLToolTip tip(&context);
    IOleClientSite* site = tip.GetClientSite();
    ASSERT_NE(nullptr, site);

    // Everything a client site could offer is refused.
    IMoniker* moniker = reinterpret_cast<IMoniker*>(1);
    EXPECT_EQ(E_NOTIMPL, site->GetMoniker(OLEGETMONIKER_ONLYIFTHERE, OLEWHICHMK_CONTAINER, &moniker));
    EXPECT_EQ(nullptr, moniker);
    IOleContainer* container = reinterpret_cast<IOleContainer*>(1);
    EXPECT_EQ(E_NOTIMPL, site->GetContainer(&container));
    EXPECT_EQ(nullptr, container);
    EXPECT_EQ(E_NOTIMPL, site->SaveObject());
    EXPECT_EQ(E_NOTIMPL, site->ShowObject());

    const IID iidDocHostUIHandler = {0xbd3f23c0, 0xd43e, 0x11cf, {0x89, 0x3b, 0x00, 0xaa, 0x00, 0xbd, 0xce, 0x1a}};
    IDocHostUIHandler* host = nullptr;
    ASSERT_EQ(S_OK, site->QueryInterface(iidDocHostUIHandler, reinterpret_cast<void**>(&host)));
    ASSERT_NE(nullptr, host);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(S_OK, host->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)));
    EXPECT_EQ(static_cast<IUnknown*>(site), unknown) << "one identity";
    unknown->Release();
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, site->QueryInterface(IID_IDispatch, &other));
    EXPECT_EQ(nullptr, other);

    DOCHOSTUIINFO info = {};
    info.cbSize = sizeof(info);
    info.dwDoubleClick = 99;
    ASSERT_EQ(S_OK, host->GetHostInfo(&info));
    EXPECT_EQ(static_cast<DWORD>(DOCHOSTUIFLAG_DIALOG | DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO |
                                 DOCHOSTUIFLAG_THEME),
              info.dwFlags);
    EXPECT_EQ(static_cast<DWORD>(DOCHOSTUIDBLCLK_DEFAULT), info.dwDoubleClick);

    POINT point = {10, 10};
    EXPECT_EQ(S_OK, host->ShowContextMenu(0, &point, nullptr, nullptr)) << "no context menu";
    EXPECT_EQ(S_OK, host->ShowUI(0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(S_OK, host->HideUI());
    MSG message = {};
    EXPECT_EQ(S_FALSE, host->TranslateAccelerator(&message, nullptr, 0));
    IDispatch* external = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(E_NOTIMPL, host->GetExternal(&external));
    EXPECT_EQ(nullptr, external);
    host->Release();
}

} // namespace
