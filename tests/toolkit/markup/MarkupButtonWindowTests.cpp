// Buttons, a three-state check box and two radio groups in a host window, driven by real input
// (SendInput moves the pointer and presses the button). The test asserts on what the context and
// Windows report (capture, pressed state, the events in order), then on the window's pixels
// against the platform's own drawing of the same part and state.

#include "MarkupButtonSupport.h"
#include "MarkupHostWindow.h"

#include "tests/support/DibCanvas.h"
#include "tests/support/GuiSupport.h"

#include <uxtheme.h>

#include <functional>
#include <string>
#include <vector>

using namespace markuptests;
using namespace testsupport;

namespace {

using Strings = std::vector<std::string>;

// The root stacks its parts top to bottom: a push button, a disabled one, a three-state check box,
// two radio buttons side by side in groupA, a lone radio button in groupB, and a blank button with
// no content, whose face alone is compared with the theme's drawing. a1 and b1 start checked.
const wchar_t kDocument[] =
    L"<StackPanel x:Name='root' Background='White'>"
    L"<Button x:Name='push' Width='100' Height='30' HorizontalAlignment='Left'>Push</Button>"
    L"<Button x:Name='off' Width='100' Height='30' HorizontalAlignment='Left' IsEnabled='False'>Off</Button>"
    L"<CheckBox x:Name='three' Height='20' IsThreeState='True'>Three</CheckBox>"
    L"<StackPanel x:Name='groupA' Orientation='Horizontal' Height='20'>"
    L"<RadioButton x:Name='a1' Width='60' IsChecked='True'>A1</RadioButton>"
    L"<RadioButton x:Name='a2' Width='60'>A2</RadioButton>"
    L"</StackPanel>"
    L"<StackPanel x:Name='groupB' Height='20'><RadioButton x:Name='b1' IsChecked='True'>B1</RadioButton></StackPanel>"
    L"<Button x:Name='blank' Width='60' Height='24' HorizontalAlignment='Left'/>"
    L"</StackPanel>";

// A point of the host's client area that no button covers.
constexpr POINT kOutside = {250, 210};

// Each test gets a new host window showing the document, with the pointer resting at kOutside.
// m_log is attached only after the build, so it holds just the events raised by the test's own
// input.
class MarkupButtonWindowTest : public MarkupTest {
protected:
    void SetUp() override
    {
        // The host's client area is 300 × 220 with a gray background brush, so kOutside (250, 210)
        // lies inside it.
        m_hWnd = CreateMarkupHost(300, 220, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        ASSERT_NE(nullptr, m_hWnd);
        // The window is created before MarkupTest::SetUp and the context after it, in the same
        // order as the context tests use.
        MarkupTest::SetUp();
        m_pContext = CreateMarkupContext(m_hWnd);
        ASSERT_TRUE(ShowHostedDocument(m_hWnd, m_pContext, kDocument));
        // The pointer is parked off every button before recording starts, so no test begins with
        // an element already under the mouse.
        ASSERT_TRUE(RestPointerOutside(m_hWnd, m_pContext, kOutside));
        // Added after the build: building with IsChecked raised the checked events already.
        m_log.RecordContext(m_pContext);
    }
    void TearDown() override
    {
        // Lets the left button up in case a test stopped while holding it, so the next test does
        // not start with the button down.
        PressButton(MouseButton::Left, false);
        ReleaseMarkupElement(&g_markupHost.root);
        // Once the document is released, the context must be down to the single reference that
        // ReleaseMarkupContext drops.
        EXPECT_EQ(1, m_pContext->GetRefCount());
        ReleaseMarkupContext(&m_pContext);
        DestroyWindow(m_hWnd);
        MarkupTest::TearDown();
    }

    // Looks an element up by name under g_markupHost.root. The default type fits the check box and
    // radio buttons.
    template <class T = CXTPMarkupToggleButton>
    T* Named(const wchar_t* name)
    {
        return MarkupDynamicCast<T>(FindNamed(g_markupHost.root, name));
    }
    // The rectangle is in client coordinates: CentreOf passes it to MovePointerToClient, and
    // CountDifferences reads the capture at it.
    RECT RectOf(const wchar_t* name) { return m_pContext->GetElementRect(Named<CXTPMarkupInputElement>(name)); }
    POINT CentreOf(const wchar_t* name)
    {
        const RECT rc = RectOf(name);
        // This is the integer midpoint; for example, a 100 × 30 button at the top-left corner
        // gives (50, 15).
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }
    // Whether the element or one of its descendants (the button's text) is under the pointer.
    bool IsOver(const wchar_t* name)
    {
        CXTPMarkupObject* element = FindNamed(g_markupHost.root, name);
        // Walks up the logical parents from the mouse-over element, because at a button's centre
        // the pointer is usually over its text rather than the button itself.
        for (CXTPMarkupObject* walk = m_pContext->GetMouseOverElement(); walk; walk = walk->GetLogicalParent()) {
            if (walk == element)
                return true;
        }
        return false;
    }
    // Moves the pointer over the element and waits until the context sees it there.
    bool PointAt(const wchar_t* name)
    {
        // The test must wait for the context to register the move as well, or state read right
        // after the real move could still predate it.
        return MovePointerToClient(m_hWnd, CentreOf(name)) && PumpUntil([&] { return IsOver(name); });
    }
    bool NotFocused(const wchar_t* name)
    {
        const CXTPMarkupBool* focused = MarkupDynamicCast<CXTPMarkupBool>(
            Named<CXTPMarkupInputElement>(name)->GetValue(CXTPMarkupInputElement::m_pIsKeyboardFocusedProperty));
        // An element with no value for the property counts as not focused.
        return !focused || !static_cast<BOOL>(*focused);
    }
    // The client area once the host painted after the state the condition waits for.
    RgbImage CaptureAfter(const std::function<bool()>& condition)
    {
        // The paint count is taken before waiting, so only a paint after the awaited state counts;
        // otherwise an earlier paint could be captured showing the old state.
        const int paints = g_markupHost.paints;
        // If the wait times out, an empty image is returned, and the callers reject it through
        // IsEmpty.
        if (!PumpUntil([&] { return condition() && g_markupHost.paints > paints; }))
            return RgbImage();
        return CaptureClient(m_hWnd);
    }

    HWND m_hWnd = nullptr;
    CXTPMarkupContext* m_pContext = nullptr;
    // Records the context's button events as "name:Event" strings in the order they are raised.
    CButtonEventLog m_log;
};

// A press takes the capture in the context and in Windows. Dragging out clears the pressed state
// but keeps the button captured, and releasing outside raises no event at all.
TEST_F(MarkupButtonWindowTest, PressDragOutAndReleaseOutsideGivesNoClick)
{
    CXTPMarkupButtonBase* push = Named<CXTPMarkupButtonBase>(L"push");
    ASSERT_TRUE(PointAt(L"push"));
    ASSERT_TRUE(PressButton(MouseButton::Left, true));
    ASSERT_TRUE(PumpUntil([&] { return m_pContext->GetCapturedElement() == push && push->IsPressed(); }));
    EXPECT_EQ(m_hWnd, GetCapture());

    ASSERT_TRUE(MovePointerToClient(m_hWnd, kOutside));
    ASSERT_TRUE(PumpUntil([&] { return !push->IsPressed(); }));
    EXPECT_EQ(push, m_pContext->GetCapturedElement()) << "still armed";
    EXPECT_EQ(m_hWnd, GetCapture());

    ASSERT_TRUE(PressButton(MouseButton::Left, false));
    ASSERT_TRUE(PumpUntil([&] { return m_pContext->GetCapturedElement() == nullptr && GetCapture() == nullptr; }));
    EXPECT_TRUE(m_log.entries.empty()) << testing::PrintToString(m_log.entries);
    EXPECT_FALSE(push->IsMouseOver()) << "the mouse-over state kept while armed ends with the release";
    EXPECT_TRUE(NotFocused(L"push"));
}

// The same drag out, but the pointer returns before the release: the button shows pressed again
// and the release gives exactly one Click.
TEST_F(MarkupButtonWindowTest, PressDragOutComeBackAndReleaseGivesOneClick)
{
    CXTPMarkupButtonBase* push = Named<CXTPMarkupButtonBase>(L"push");
    ASSERT_TRUE(PointAt(L"push"));
    ASSERT_TRUE(PressButton(MouseButton::Left, true));
    ASSERT_TRUE(PumpUntil([&] { return push->IsPressed(); }));
    ASSERT_TRUE(MovePointerToClient(m_hWnd, kOutside));
    ASSERT_TRUE(PumpUntil([&] { return !push->IsPressed(); }));
    ASSERT_TRUE(MovePointerToClient(m_hWnd, CentreOf(L"push")));
    ASSERT_TRUE(PumpUntil([&] { return push->IsPressed(); })) << "pressed again on the way back";
    ASSERT_TRUE(PressButton(MouseButton::Left, false));
    ASSERT_TRUE(PumpUntil([&] { return !m_log.entries.empty() && GetCapture() == nullptr; }));
    // After the first entry arrives, the remaining queued messages are run so that a second Click
    // would also show up in the log.
    PumpPending();
    EXPECT_EQ(Strings{"push:Click"}, m_log.entries);
    EXPECT_FALSE(push->IsPressed());
    // The pointer ends over the button, so the mouse-over state outlasts the release.
    EXPECT_TRUE(push->IsMouseOver());
}

// When the capture is taken away mid-press, the press ends without a Click, and the later
// button-up reaches the window without adding to the log.
TEST_F(MarkupButtonWindowTest, LosingTheCaptureEndsThePressWithoutAClick)
{
    CXTPMarkupButtonBase* push = Named<CXTPMarkupButtonBase>(L"push");
    ASSERT_TRUE(PointAt(L"push"));
    ASSERT_TRUE(PressButton(MouseButton::Left, true));
    ASSERT_TRUE(PumpUntil([&] { return push->IsPressed() && GetCapture() == m_hWnd; }));
    // Someone else ends the capture (as a popup taking it would); the host hears WM_CAPTURECHANGED.
    ReleaseCapture();
    ASSERT_TRUE(PumpUntil([&] { return !push->IsPressed() && m_pContext->GetCapturedElement() == nullptr; }));
    // The recorder is created after the capture ends, so the wait below is for this release
    // reaching the host.
    MessageRecorder recorder(m_hWnd, {WM_LBUTTONUP});
    ASSERT_TRUE(PressButton(MouseButton::Left, false));
    ASSERT_TRUE(PumpUntil([&] { return recorder.Contains(WM_LBUTTONUP); }));
    EXPECT_TRUE(m_log.entries.empty()) << testing::PrintToString(m_log.entries);
}

// A press on the disabled button takes no capture, and no MouseLeftButtonDown event reaches the
// root from it.
TEST_F(MarkupButtonWindowTest, DisabledButtonTakesNoCaptureAndHidesThePressFromItsParent)
{
    MessageRecorder recorder(m_hWnd, {WM_LBUTTONDOWN, WM_LBUTTONUP});
    CButtonEventLog parent;
    // A handler on the root would catch a left-button-down bubbling up from "off".
    parent.RecordElement(Named<CXTPMarkupInputElement>(L"root"), CXTPMarkupInputElement::m_pMouseLeftButtonDownEvent);
    CXTPMarkupButtonBase* off = Named<CXTPMarkupButtonBase>(L"off");
    ASSERT_TRUE(PointAt(L"off"));
    ASSERT_TRUE(PressButton(MouseButton::Left, true));
    ASSERT_TRUE(PumpUntil([&] { return recorder.Contains(WM_LBUTTONDOWN); }));
    EXPECT_EQ(nullptr, m_pContext->GetCapturedElement());
    EXPECT_EQ(nullptr, GetCapture());
    EXPECT_FALSE(off->IsPressed());
    EXPECT_TRUE(parent.entries.empty()) << testing::PrintToString(parent.entries);
    ASSERT_TRUE(PressButton(MouseButton::Left, false));
    ASSERT_TRUE(PumpUntil([&] { return recorder.Contains(WM_LBUTTONUP); }));
    EXPECT_TRUE(m_log.entries.empty()) << testing::PrintToString(m_log.entries);

    // The press it hid is not lost for the enabled: the same input on "push" clicks.
    ASSERT_TRUE(PointAt(L"push"));
    ASSERT_TRUE(ClickClient(m_hWnd, CentreOf(L"push")));
    ASSERT_TRUE(PumpUntil([&] { return !m_log.entries.empty(); }));
    EXPECT_EQ(Strings{"push:Click"}, m_log.entries);
}

// Three clicks take the check box from unchecked to checked, then indeterminate, then unchecked,
// so GetChecked reads 1, 2 and 0 after each click.
TEST_F(MarkupButtonWindowTest, ThreeStateCheckBoxCyclesInThreeClicks)
{
    CXTPMarkupToggleButton* three = Named(L"three");
    ASSERT_EQ(0, three->GetChecked());
    ASSERT_TRUE(PointAt(L"three"));
    // The point is six pixels in from the left edge, at the vertical centre.
    const POINT glyph = {RectOf(L"three").left + 6, CentreOf(L"three").y};
    std::vector<int> states;
    for (size_t i = 1; i <= 3; ++i) {
        ASSERT_TRUE(ClickClient(m_hWnd, glyph));
        // Each click adds a state event and then a Click, so after click i the test waits for at
        // least 2 × i entries; after the third click that is 6.
        ASSERT_TRUE(PumpUntil([&] { return m_log.entries.size() >= 2 * i && GetCapture() == nullptr; }));
        states.push_back(three->GetChecked());
    }
    EXPECT_EQ((std::vector<int>{1, 2, 0}), states);
    EXPECT_EQ((Strings{"three:Checked", "three:Click", "three:Indeterminate", "three:Click", "three:Unchecked",
                       "three:Click"}),
              m_log.entries);
    // Clicking with the mouse leaves the check box without keyboard focus.
    EXPECT_TRUE(NotFocused(L"three"));
}

// Checking a2 unchecks a1, its sibling in groupA, before a2's own Checked event; b1, under groupB,
// stays checked.
TEST_F(MarkupButtonWindowTest, RadioButtonUnchecksItsSiblingButNotTheOneUnderAnotherPanel)
{
    ASSERT_TRUE(PointAt(L"a2"));
    ASSERT_TRUE(ClickClient(m_hWnd, CentreOf(L"a2")));
    ASSERT_TRUE(PumpUntil([&] { return m_log.entries.size() >= 3 && GetCapture() == nullptr; }));
    EXPECT_EQ((Strings{"a1:Unchecked", "a2:Checked", "a2:Click"}), m_log.entries);
    EXPECT_EQ(0, Named(L"a1")->GetChecked());
    EXPECT_EQ(1, Named(L"a2")->GetChecked());
    EXPECT_EQ(1, Named(L"b1")->GetChecked());
}

// Pixels of the window's region rc against the platform's drawing of the same size.
int CountDifferences(const RgbImage& image, const RECT& rc, const testsupport::DibCanvas& expected, std::string& first)
{
    // Compares every pixel of rc with the canvas read from its own origin, and returns the number
    // of mismatches.
    int count = 0;
    for (int y = rc.top; y < rc.bottom; ++y) {
        for (int x = rc.left; x < rc.right; ++x) {
            const COLORREF want = expected.At(x - rc.left, y - rc.top);
            if (image.At(x, y) == want)
                continue;
            // Only the first mismatch is described in first, as its position and both colours in
            // six hex digits; later ones are only counted.
            if (count++ == 0) {
                char text[96];
                snprintf(text, sizeof(text), "(%d, %d): %06lX, expected %06lX", x, y,
                         static_cast<unsigned long>(image.At(x, y)), static_cast<unsigned long>(want));
                first = text;
            }
        }
    }
    return count;
}

// With visual styles on, the blank button's 60 × 24 face must match the BUTTON theme's drawing at
// each step: hot, pressed, hot while armed outside, and normal after the release outside.
TEST_F(MarkupButtonWindowTest, HotAndPressedButtonShowTheVisualStyleFaces)
{
    if (ClassicLookRequested())
        GTEST_SKIP() << "visual styles are off in this process";
    ASSERT_TRUE(testsupport::VisualStyleOn());
    CXTPMarkupButtonBase* blank = Named<CXTPMarkupButtonBase>(L"blank");
    ASSERT_TRUE(blank->IsThemed());
    const RECT rc = RectOf(L"blank");
    // The size is checked so that the 60 × 24 canvas lines up pixel for pixel with rc.
    ASSERT_EQ(60, rc.right - rc.left);
    ASSERT_EQ(24, rc.bottom - rc.top);

    struct Step {
        const char* name;
        int state;
    };
    HTHEME theme = OpenThemeData(nullptr, L"BUTTON");
    ASSERT_NE(nullptr, theme);
    auto check = [&](const RgbImage& image, int state, const char* name) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(image.IsEmpty());
        DibCanvas expected(60, 24);
        const RECT box = {0, 0, 60, 24};
        // Part 1 is the push button; the states passed in are 1 normal, 2 hot and 3 pressed.
        DrawThemeBackground(theme, expected.DC(), 1, state, &box, nullptr);
        // Flushes the batched GDI drawing into the canvas before its pixels are read.
        GdiFlush();
        std::string first;
        EXPECT_EQ(0, CountDifferences(image, rc, expected, first)) << "first at " << first;
    };

    ASSERT_TRUE(MovePointerToClient(m_hWnd, CentreOf(L"blank")));
    check(CaptureAfter([&] { return IsOver(L"blank"); }), 2, "hot");
    ASSERT_TRUE(PressButton(MouseButton::Left, true));
    check(CaptureAfter([&] { return blank->IsPressed(); }), 3, "pressed");
    ASSERT_TRUE(MovePointerToClient(m_hWnd, kOutside));
    check(CaptureAfter([&] { return !blank->IsPressed(); }), 2, "armed outside");
    ASSERT_TRUE(PressButton(MouseButton::Left, false));
    // Waits for both the end of the capture and the end of the mouse-over state, so the capture
    // shows the normal face.
    check(CaptureAfter([&] { return GetCapture() == nullptr && !blank->IsMouseOver(); }), 1, "released outside");
    CloseThemeData(theme);
}

// In the classic look, the released button has a window-colour top line and a dark-shadow right
// column. When pressed, it gets window-frame lines at the top and bottom and a shadow line inside
// them, and its content moves one pixel right and down.
TEST_F(MarkupButtonWindowTest, ClassicPressedButtonSinksItsContentInsideTheDarkFrames)
{
    if (!ClassicLookRequested())
        GTEST_SKIP() << "needs visual styles off and TARNWICK_CLASSIC_LOOK=1";
    CXTPMarkupButtonBase* push = Named<CXTPMarkupButtonBase>(L"push");
    ASSERT_FALSE(push->IsThemed());
    const RECT rc = RectOf(L"push");
    ASSERT_TRUE(MovePointerToClient(m_hWnd, CentreOf(L"push")));
    const RgbImage released = CaptureAfter([&] { return IsOver(L"push"); });
    ASSERT_FALSE(released.IsEmpty());
    // The top line stops one pixel short of the right edge, because the dark right column covers
    // that corner.
    EXPECT_TRUE(RegionIs(released, RECT{rc.left, rc.top, rc.right - 1, rc.top + 1}, GetSysColor(COLOR_WINDOW)));
    EXPECT_TRUE(RegionIs(released, RECT{rc.right - 1, rc.top, rc.right, rc.bottom}, GetSysColor(COLOR_3DDKSHADOW)));

    ASSERT_TRUE(PressButton(MouseButton::Left, true));
    const RgbImage pressed = CaptureAfter([&] { return push->IsPressed(); });
    ASSERT_FALSE(pressed.IsEmpty());
    EXPECT_TRUE(RegionIs(pressed, RECT{rc.left, rc.top, rc.right, rc.top + 1}, GetSysColor(COLOR_WINDOWFRAME)));
    EXPECT_TRUE(RegionIs(pressed, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom}, GetSysColor(COLOR_WINDOWFRAME)));
    EXPECT_TRUE(
        RegionIs(pressed, RECT{rc.left + 1, rc.top + 1, rc.right - 1, rc.top + 2}, GetSysColor(COLOR_BTNSHADOW)));
    // The face with its text, one pixel right and down.
    const RECT inner = {rc.left + 4, rc.top + 4, rc.right - 5, rc.bottom - 5};
    // The inner region must show more than the face colour; otherwise the shifted comparison would
    // pass on a plain face.
    EXPECT_LT(CountColour(released, inner, GetSysColor(COLOR_BTNFACE)), (inner.right - inner.left) * (inner.bottom - inner.top))
        << "the text shows";
    // The released inner region must reappear in the pressed capture one pixel right and down.
    EXPECT_TRUE(SameRegion(released, inner, pressed, POINT{inner.left + 1, inner.top + 1}));
}

} // namespace
