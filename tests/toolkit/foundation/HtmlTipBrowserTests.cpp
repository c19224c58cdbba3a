// The HTML tip with a hosted browser: the stand-in browser is registered as the web browser's
// class, so the tip's first measurement runs the framework's real hosting and activation, loads
// the blank page through the message pump and lays the text out through the browser's document.
// A host window passes its mouse messages to the tooltip context and the pointer is moved with
// SendInput; assertions read the stand-in's log and what Windows reports first, then pixels.

#include "framework/window/WinApp.h"
#include "framework/window/Wnd.h"
#include "toolkit/foundation/XTPToolTipContext.h"

#include "tests/support/GuiSupport.h"
#include "tests/support/StandInBrowser.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <mshtmhst.h>
#include <ole2.h>

#include <functional>
#include <memory>
#include <string>

using testsupport::CaptureScreen;
using testsupport::CountColour;
using testsupport::MovePointerTo;
using testsupport::PumpUntil;
using testsupport::RgbImage;
using testsupport::Utf8;

namespace {

class CHtmlTipTestApp : public CWinApp {
public:
    CHtmlTipTestApp() : CWinApp(L"Html Tip Tests") {}
};

constexpr UINT kToolId = 1;
const CRect kToolRect(20, 20, 220, 80);
constexpr UINT_PTR kHostTimer = 77;

// A window with one tool; its mouse messages go to the context, and a timer of its own runs a
// test's action (while the tip's first measurement pumps messages, for instance).
class BrowserTipHost : public CWnd {
public:
    explicit BrowserTipHost(CXTPToolTipContext* context) : m_context(context) {}

    INT_PTR OnToolHitTest(CPoint point, tagTOOLINFOW* ti) const override
    {
        if (!kToolRect.PtInRect(point))
            return -1;
        CXTPToolTipContext::SetToolInfoEx(ti, m_hWnd, kToolId, kToolRect, m_text.c_str(), L"", L"", 0);
        ti->uFlags |= TTF_ALWAYSTIP;
        return kToolId;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (m_context && ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSELEAVE))
            m_context->RelayMouseMessage(this, message, wParam, lParam);
        if (message == WM_TIMER && wParam == kHostTimer) {
            KillTimer(kHostTimer);
            if (m_onTimer)
                m_onTimer();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // A point of the host off the tool: moving there hides the tip.
    POINT OffTool() const
    {
        POINT p = {300, 150};
        ::ClientToScreen(m_hWnd, &p);
        return p;
    }
    POINT ToolCentre() const
    {
        POINT p = kToolRect.CenterPoint();
        ::ClientToScreen(m_hWnd, &p);
        return p;
    }

    CXTPToolTipContext* m_context;   // not owned
    std::wstring m_text;
    std::function<void()> m_onTimer;
};

// A context whose HTML tip waits for its page only as long as the test says.
class TimedHtmlContext : public CXTPToolTipContext {
public:
    CWnd* CreateToolTip(CWnd* owner) override
    {
        CWnd* tip = CXTPToolTipContext::CreateToolTip(owner);
        if (auto* html = dynamic_cast<CHTMLToolTip*>(tip)) {
            html->SetReadyTimeout(m_readyTimeout);
            m_tip = html;
        }
        return tip;
    }
    DWORD m_readyTimeout = CHTMLToolTip::kDefaultReadyTimeout;
    CHTMLToolTip* m_tip = nullptr;   // owned by the context
};

class HtmlTipBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
        ASSERT_TRUE(registration.Ok()) << "the stand-in server is beside the test program";
        log = standin::GetLog();
        ASSERT_NE(nullptr, log);
        context = std::make_unique<TimedHtmlContext>();
        context->SetStyle(xtpToolTipHTML);
        context->SetMargin(CRect(2, 3, 4, 5));
        context->SetMaxTipWidth(300);
        host = std::make_unique<BrowserTipHost>(context.get());
        ASSERT_TRUE(host->CreateEx(0, AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW),
                                                          reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)),
                                   L"html tips", WS_POPUP | WS_VISIBLE | WS_BORDER, 100, 100, 400, 200, nullptr, nullptr));
        ASSERT_TRUE(testsupport::BringToForeground(host->m_hWnd));
        MovePointerTo(POINT{5, 5});
    }
    void TearDown() override
    {
        if (host && host->m_hWnd)
            host->DestroyWindow();
        host.reset();
        context.reset();
        EXPECT_EQ(0, log ? log->liveObjects : 0) << "the browser was closed and let go";
        MovePointerTo(POINT{5, 5});
        AfxDeleteTempMaps();
        ::OleUninitialize();
    }
    void Hover()
    {
        const POINT p = host->ToolCentre();
        MovePointerTo(p);
        testsupport::PumpPending();
        MovePointerTo(POINT{p.x + 1, p.y});
    }
    HWND TipWindow() const { return context && context->m_tip ? context->m_tip->m_hWnd : nullptr; }
    bool TipVisible() const { return TipWindow() && ::IsWindowVisible(TipWindow()); }
    std::wstring Events() const { return log->events; }

    CHtmlTipTestApp app;
    standin::Registration registration;
    standin::Log* log = nullptr;
    std::unique_ptr<TimedHtmlContext> context;
    std::unique_ptr<BrowserTipHost> host;
};

TEST_F(HtmlTipBrowserTest, TheFirstTipHostsTheBrowserLoadsTheBlankPageAndShowsTheTextLaidOutByIt)
{
    // Ten words of five characters: the stand-in lays them out 500 pixels wide on one line.
    host->m_text = L"<b>abcde</b> abcde abcde abcde abcde abcde abcde abcde abcde abcde";
    Hover();
    ASSERT_TRUE(PumpUntil([&] { return TipVisible(); }));
    CXTPToolTipContext::CHTMLToolTip* tip = context->m_tip;
    ASSERT_NE(nullptr, tip);

    // Hosted in place in the tip, handed the tip's own site, the blank page loaded through the
    // pump (the stand-in is ready only once its posted message was dispatched).
    EXPECT_EQ(std::wstring(L"SetClientSite(container) DoVerb SetClientSite(dochost) Navigate Ready"),
              Events().substr(0, Events().find(L" SetObjectRects")))
        << Utf8(Events());
    EXPECT_GE(log->readyStateQueries, 2) << "it asked until the page was loaded";
    EXPECT_EQ(std::wstring(CXTPToolTipContext::CHTMLToolTip::BuildBlankPage(context->GetFont(),
                                                                              context->GetTipBkColor())),
              std::wstring(log->lastUrl));
    IUnknown* tipSite = nullptr;
    ASSERT_EQ(S_OK, tip->GetClientSite()->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&tipSite)));
    tipSite->Release();
    EXPECT_EQ(tipSite, log->clientSite) << "the browser holds the tip's site";
    EXPECT_EQ(static_cast<DWORD>(DOCHOSTUIFLAG_DIALOG | DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO |
                                 DOCHOSTUIFLAG_THEME),
              log->hostFlags);
    EXPECT_EQ(static_cast<DWORD>(DOCHOSTUIDBLCLK_DEFAULT), log->hostDoubleClick);
    EXPECT_EQ(S_OK, log->hostContextMenu) << "the browser's own context menu is suppressed";
    EXPECT_EQ(S_FALSE, log->hostTranslate);
    EXPECT_EQ(host->m_text, std::wstring(log->bodyHtml)) << "the tool's text is the body's markup";

    // The browser is the tip's child 0xE900, inside the margins at the width found; the tip adds
    // the margins and 6 pixels.
    const HWND browser = ::GetDlgItem(TipWindow(), CXTPToolTipContext::CHTMLToolTip::kBrowserId);
    ASSERT_NE(nullptr, browser);
    EXPECT_EQ(log->window, browser);
    EXPECT_EQ(browser, tip->GetBrowserWindow()->m_hWnd);
    RECT inTip = {};
    ::GetWindowRect(browser, &inTip);
    ::MapWindowPoints(nullptr, TipWindow(), reinterpret_cast<POINT*>(&inTip), 2);
    EXPECT_EQ(CRect(2 + 3, 3 + 3, 2 + 3 + 500, 3 + 3 + standin::kLineHeight), CRect(inTip));
    CRect tipRect;
    ::GetWindowRect(TipWindow(), &tipRect);
    EXPECT_EQ(CSize(500 + 2 + 4 + 6, standin::kLineHeight + 3 + 5 + 6), tipRect.Size());

    // On screen: the page's background (the tip's colour) with the ten words' bars in black.
    RECT onScreen = {};
    ::GetWindowRect(browser, &onScreen);
    ASSERT_TRUE(PumpUntil([&] {
        const RgbImage image = CaptureScreen(onScreen);
        const RECT all = {0, 0, image.width, image.height};
        return CountColour(image, all, RGB(0, 0, 0)) == 10 * 49 * standin::kWordBarHeight &&
               image.At(0, 1) == context->GetTipBkColor();
    })) << "the browser shows the page";

    // Another text: the same browser measures it.
    MovePointerTo(host->OffTool());
    ASSERT_TRUE(PumpUntil([&] { return !TipVisible(); }));
    host->m_text = L"abc";
    Hover();
    ASSERT_TRUE(PumpUntil([&] { return TipVisible() && std::wstring(log->bodyHtml) == L"abc"; }));
    ::GetWindowRect(TipWindow(), &tipRect);
    EXPECT_EQ(CSize(30 + 12, standin::kLineHeight + 14), tipRect.Size());
    EXPECT_EQ(Events().find(L"DoVerb"), Events().rfind(L"DoVerb")) << "made once";

    // The tip's end closes the browser.
    context.reset();
    host->m_context = nullptr;
    EXPECT_NE(std::wstring::npos, Events().find(L"InPlaceDeactivate Close SetClientSite(null) Release(last)"));
}

TEST_F(HtmlTipBrowserTest, APageThatNeverLoadsGivesNoTipClosesTheBrowserAndIsNotTriedAgain)
{
    standin::SetNeverReady(TRUE);
    context->m_readyTimeout = 400;
    host->m_text = L"words";
    Hover();
    ASSERT_TRUE(PumpUntil([&] { return context->m_tip && context->m_tip->HasBrowserFailed(); }));
    EXPECT_FALSE(TipVisible());
    EXPECT_EQ(0, log->liveObjects) << "the browser was closed at once";
    EXPECT_NE(std::wstring::npos, Events().find(L"Navigate InPlaceDeactivate Close SetClientSite(null) Release(last)"))
        << Utf8(Events());
    EXPECT_EQ(nullptr, context->m_tip->GetBrowserWindow());

    MovePointerTo(host->OffTool());
    testsupport::PumpPending();
    Hover();
    EXPECT_FALSE(PumpUntil([&] { return TipVisible(); }, 1500));
    EXPECT_EQ(Events().find(L"DoVerb"), Events().rfind(L"DoVerb")) << "not made again";
}

TEST_F(HtmlTipBrowserTest, AContextGoneWhileThePageLoadsLeavesNothingBehind)
{
    // The page never loads; while the tip's first measurement pumps, a timer of the host ends the
    // context with its tip. The measurement must touch nothing of the tip after that.
    standin::SetNeverReady(TRUE);
    context->m_readyTimeout = 20000;
    host->m_text = L"words";
    bool ended = false;
    host->m_onTimer = [&] {
        EXPECT_NE(std::wstring::npos, Events().find(L"Navigate")) << "the page is loading";
        host->m_context = nullptr;
        context.reset();
        ended = true;
    };
    // The tip measures after its 500 ms initial delay; the host's timer comes during the wait.
    host->SetTimer(kHostTimer, 1200);
    const DWORD start = ::GetTickCount();
    Hover();
    ASSERT_TRUE(PumpUntil([&] { return ended; }, 30000));
    EXPECT_LT(::GetTickCount() - start, 15000u) << "the wait ended with the tip, not at its time limit";
    testsupport::PumpPending();
    EXPECT_EQ(0, log->liveObjects);
    EXPECT_NE(std::wstring::npos, Events().find(L"Close SetClientSite(null) Release(last)")) << Utf8(Events());
}

} // namespace
