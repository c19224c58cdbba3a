// Markup in the foundation controls of a program linked as tarnwick.exe is (the app library and
// the static libraries below it). Foundation reaches the markup engine only through its seam, and
// nothing in the program names the engine's object files but the start-up call that installs its
// services: until that call a markup caption is plain text, after it the engine parses, measures
// and draws it.

#include "toolkit/foundation/XTPButton.h"
#include "toolkit/foundation/XTPButtonTheme.h"
#include "toolkit/foundation/XTPMarkupServices.h"
#include "toolkit/foundation/XTPToolTipContext.h"
#include "toolkit/markup/XTPMarkupContext.h"

#include "framework/window/Dc.h"
#include "framework/window/WinApp.h"

#include "tests/support/DibCanvas.h"
#include "tests/support/MarkupButtonFixture.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp(L"Markup Services Tests") {}
};

class CHost : public CWnd {
public:
    BOOL CreateHost()
    {
        return CreateEx(0, AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW),
                                               reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)),
                        L"markup services host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200, nullptr, nullptr);
    }
};

// A red block of 20 x 10 pixels: as markup it is that block, as plain text a long line.
constexpr wchar_t kRedBlock[] = L"<StackPanel Width='20' Height='10' Background='#FFFF0000'/>";
constexpr COLORREF kRed = RGB(255, 0, 0);

} // namespace

// One process, in start-up order: the seam's state before the call is what every control made
// before it sees, so both halves must run in the same process, the first before the call.
TEST(MarkupServices, FoundationControlsShowMarkupOnlyAfterTheProgramInstallsTheEngine)
{
    CTestApp app;
    ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
    CHost host;
    ASSERT_TRUE(host.CreateHost());
    CXTPButton button;
    ASSERT_TRUE(button.Create(kRedBlock, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 250, 50), &host, 100));
    ShowCaptionAlone(button);
    DibCanvas canvas(240, 40);

    ASSERT_EQ(nullptr, XTPGetMarkupServices()) << "the seam is filled before the program asked for it";
    button.EnableMarkup();
    EXPECT_EQ(nullptr, button.GetMarkupContext());
    EXPECT_EQ(nullptr, button.GetMarkupUIElement());
    EXPECT_GT(CaptionRect(button).Width(), 100) << "the markup is measured as its plain text";
    PrintButton(button.m_hWnd, canvas);
    EXPECT_EQ(0, canvas.Count(kRed)) << "nothing of the markup is drawn";

    XTPMarkupInstallServices();
    ASSERT_NE(nullptr, XTPGetMarkupServices());
    // A control asks the seam for its context when markup is turned on.
    button.EnableMarkup();
    ASSERT_NE(nullptr, button.GetMarkupUIElement()) << "the caption was not parsed";
    const CRect caption = CaptionRect(button);
    EXPECT_EQ(20, caption.Width());
    EXPECT_EQ(10, caption.Height());
    PrintButton(button.m_hWnd, canvas);
    EXPECT_EQ(kRed, canvas.At(caption.left + 10, caption.top + 5));
    EXPECT_EQ(20 * 10, canvas.Count(kRed)) << "the block, and nothing else, in red";

    // The tip windows take the same road.
    CXTPToolTipContext tips;
    CXTPToolTipContext::CMarkupToolTip tip(&tips);
    CXTPToolTipContextToolTip::TOOLITEM tool;
    tool.strText = kRedBlock;
    EXPECT_EQ(CSize(26, 16), tip.CalcToolSize(&tool)) << "the block plus 3 pixels on each side";

    button.DestroyWindow();
    host.DestroyWindow();
}
