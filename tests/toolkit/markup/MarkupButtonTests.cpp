// Push buttons, check boxes and radio buttons without a window: the pressing rules driven through
// the class handlers, toggling and its events, radio groups, "IsChecked" text, layout, and the
// drawing compared pixel for pixel with what the platform draws for the same part and state.
// Cases named Classic need visual styles off (TARNWICK_CLASSIC_LOOK=1) and skip otherwise; the
// themed cases skip in that process.

#include "MarkupButtonSupport.h"
#include "MarkupLayoutSupport.h"
#include "tests/support/DibCanvas.h"

#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/markup/XTPMarkupBuilder.h"
#include "toolkit/markup/XTPMarkupParser.h"
#include "toolkit/markup/XTPMarkupValues.h"

#include <uxtheme.h>

#include <functional>
#include <string>
#include <vector>

using namespace markuptests;
using testsupport::DibCanvas;

namespace {

using Strings = std::vector<std::string>;

// Fixture for every button case: Load parses a document into m_pRoot with the context from
// MarkupContextLayoutTest, and Named finds its elements. A test that records into a local
// CButtonEventLog must release the root, or the context, before that log goes out of scope.
class MarkupButtonTest : public MarkupContextLayoutTest {
protected:
    // The root is released before the base class tears down, so that the tree is freed while the
    // context it was built with still exists.
    void TearDown() override
    {
        MarkupRelease(m_pRoot);
        MarkupContextLayoutTest::TearDown();
    }

    // Builds the document (the fixture owns it) and lays it out in width x height.
    bool Load(const wchar_t* text, int width = 200, int height = 100)
    {
        // Any earlier document goes first, so one test can call Load several times without
        // leaking, and m_pRoot never points at a freed tree.
        MarkupRelease(m_pRoot);
        CXTPMarkupParser parser;
        parser.SetBuffer(text, text + wcslen(text));
        CXTPMarkupBuilder builder(m_pContext);
        // On failure Parse returns null, and the builder's last error is kept in m_strError so
        // that assertions can print it. On success m_strError is reset to empty.
        m_pRoot = builder.Parse(&parser);
        m_strError = m_pRoot ? "" : Narrow(builder.GetLastError());
        if (!m_pRoot)
            return false;
        // Measure must come before Arrange: the arranged rectangles depend on the desired sizes
        // that Measure stores. Both use the full width x height given to Load.
        CXTPMarkupDrawingContext dc(m_pContext);
        m_pRoot->Measure(&dc, width, height);
        m_pRoot->Arrange(RECT{0, 0, width, height});
        return true;
    }
    // The default type argument covers the most common lookup, a check box or radio button. The
    // result is null when no element has the name or when the element is not a T, so callers that
    // dereference at once rely on the markup having that name.
    template <class T = CXTPMarkupToggleButton>
    T* Named(const wchar_t* name)
    {
        return MarkupDynamicCast<T>(FindNamed(m_pRoot, name));
    }

    // This is owned by the fixture: Load and TearDown release it, and tests that release it early
    // leave it for the next Load to release again.
    CXTPMarkupUIElement* m_pRoot = nullptr;
    std::string m_strError;
    // This log lives as long as the fixture, so its handlers may stay on the context for the whole
    // test. Loops that build a new context or tree per case use a local log instead.
    CButtonEventLog m_log;
};

// ---- Pressing, through the handlers the context calls

bool Down(CXTPMarkupButtonBase* button)
{
    // The handler is called directly rather than through the context's input routing. The returned
    // IsHandled value is what would stop the press from bubbling to ancestors.
    CXTPMarkupMouseButtonEventArgs args(CXTPMarkupInputElement::m_pMouseLeftButtonDownEvent, button);
    button->OnMouseLeftButtonDown(&args);
    return args.IsHandled();
}

// This is the counterpart of Down. Whether a click follows depends on the armed, mouse-over and
// capture state that the earlier calls left behind.
bool Up(CXTPMarkupButtonBase* button)
{
    CXTPMarkupMouseButtonEventArgs args(CXTPMarkupInputElement::m_pMouseLeftButtonUpEvent, button);
    button->OnMouseLeftButtonUp(&args);
    return args.IsHandled();
}

// Entering and leaving only set what the button believes about the pointer; no real mouse position
// is involved, so the order of calls alone decides IsMouseOver.
void Enter(CXTPMarkupButtonBase* button)
{
    CXTPMarkupMouseEventArgs args(CXTPMarkupInputElement::m_pMouseEnterEvent, button);
    button->OnMouseEnter(&args);
}

void Leave(CXTPMarkupButtonBase* button)
{
    CXTPMarkupMouseEventArgs args(CXTPMarkupInputElement::m_pMouseLeaveEvent, button);
    button->OnMouseLeave(&args);
}

// Only the button is told here. The context's own capture is not touched, so a caller simulating a
// capture change must also release it at the context, as the 'c' step does.
void LoseCapture(CXTPMarkupButtonBase* button)
{
    CXTPMarkupMouseEventArgs args(CXTPMarkupInputElement::m_pLostMouseCaptureEvent, button);
    button->OnLostMouseCapture(&args);
}

// Each step string runs against a freshly loaded button, and afterwards the number of Click events
// and the pressed, mouse-over and capture flags are checked. For example "edleu" presses, leaves
// (the button looks released but stays armed and captured), re-enters and releases inside, giving
// one click.
TEST_F(MarkupButtonTest, ClicksOnlyWhenReleasedInsideAndStaysArmedOutside)
{
    struct Case {
        const char* steps; // e enter, l leave, d down, u up, c capture lost
        int clicks;
        bool pressedAfter;
        bool mouseOverAfter;
        bool capturedAfter;
    };
    const Case cases[] = {
        {"edu", 1, false, true, false},
        {"edlu", 0, false, false, false},    // released outside: the kept mouse-over state is cleared
        {"edleu", 1, false, true, false},    // back in before the release
        {"edl", 0, false, true, true},       // outside: looks released, still armed and capturing
        {"edle", 0, true, true, true},
        {"edcu", 0, false, true, false},     // a lost capture ends the press without a click
        {"eu", 0, false, true, false},       // a release without a press is not a click
        {"edudu", 2, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        // The document is loaded again for every case, so no press or capture state carries over
        // between step strings.
        ASSERT_TRUE(Load(L"<Button x:Name='push'>Go</Button>")) << m_strError;
        CXTPMarkupButtonBase* button = Named<CXTPMarkupButtonBase>(L"push");
        // A local log per case keeps each case's clicks apart. Its handler is registered on the
        // button, which is why the root is released at the end of the loop body.
        CButtonEventLog log;
        log.RecordElement(button, CXTPMarkupButtonBase::m_pClickEvent);
        for (const char* step = c.steps; *step; ++step) {
            switch (*step) {
            case 'e': Enter(button); break;
            case 'l': Leave(button); break;
            // Every down in these cases is on an enabled button, so the press must always be
            // reported as handled.
            case 'd': EXPECT_TRUE(Down(button)); break;
            case 'u': Up(button); break;
            case 'c':
                // What the context does on WM_CAPTURECHANGED: forget the capture, tell the button.
                m_pContext->ReleaseMouseCapture();
                LoseCapture(button);
                break;
            }
        }
        // Only Click is recorded on this element, so the number of entries is the number of
        // clicks.
        EXPECT_EQ(static_cast<size_t>(c.clicks), log.entries.size());
        EXPECT_EQ(c.pressedAfter, !!button->IsPressed());
        EXPECT_EQ(c.mouseOverAfter, !!button->IsMouseOver());
        // Capture is compared by identity with the context's captured element. In the "edl" case
        // the button still holds it although it no longer looks pressed.
        EXPECT_EQ(c.capturedAfter, m_pContext->GetCapturedElement() == button);
        // Keyboard focus is inert: pressing asks for it, nothing gets it.
        EXPECT_FALSE(!!static_cast<BOOL>(*MarkupDynamicCast<CXTPMarkupBool>(
            button->GetValue(CXTPMarkupInputElement::m_pIsKeyboardFocusedProperty))));
        MarkupRelease(m_pRoot); // the handler points at this case's log
    }
}

// Disabled buttons still swallow the down, so ancestors never see a press, but nothing is armed:
// no pressed state, no capture, no click on release. The up is not handled because there is no
// press to end.
TEST_F(MarkupButtonTest, DisabledButtonHandlesTheDownButNeitherPressesNorCaptures)
{
    ASSERT_TRUE(Load(L"<Button x:Name='push' IsEnabled='False'>Off</Button>")) << m_strError;
    CXTPMarkupButtonBase* button = Named<CXTPMarkupButtonBase>(L"push");
    m_log.RecordElement(button, CXTPMarkupButtonBase::m_pClickEvent);
    Enter(button);
    // The message explains why the down must be handled even though it has no effect.
    EXPECT_TRUE(Down(button)) << "ancestors must not see the press";
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(nullptr, m_pContext->GetCapturedElement());
    EXPECT_FALSE(Up(button));
    EXPECT_TRUE(m_log.entries.empty());
    EXPECT_EQ(CXTPMarkupButtonBase::stateDisabled, button->GetVisualState());
}

// With several conditions true at once, the state is picked by priority: disabled over pressed
// over hot over normal.
TEST_F(MarkupButtonTest, VisualStatePrefersDisabledThenPressedThenHot)
{
    ASSERT_TRUE(Load(L"<Button x:Name='push'/>")) << m_strError;
    CXTPMarkupButtonBase* button = Named<CXTPMarkupButtonBase>(L"push");
    EXPECT_EQ(CXTPMarkupButtonBase::stateNormal, button->GetVisualState());
    Enter(button);
    EXPECT_EQ(CXTPMarkupButtonBase::stateHot, button->GetVisualState());
    Down(button);
    EXPECT_EQ(CXTPMarkupButtonBase::statePressed, button->GetVisualState());
    Leave(button);
    EXPECT_EQ(CXTPMarkupButtonBase::stateHot, button->GetVisualState()) << "outside while armed: hot, not pressed";
    Enter(button);
    // The button is over and still armed when it is disabled. Disabled must still win, so the
    // priority is tested while the other flags are set.
    button->SetValue(CXTPMarkupUIElement::m_pIsEnabledProperty, MarkupFalse());
    EXPECT_EQ(CXTPMarkupButtonBase::stateDisabled, button->GetVisualState());
    // The capture left by the earlier Down is released here so that the press does not outlive the
    // test.
    LoseCapture(button);
    // A button is focusable from the start.
    EXPECT_TRUE(!!static_cast<BOOL>(
        *MarkupDynamicCast<CXTPMarkupBool>(button->GetValue(CXTPMarkupUIElement::m_pFocusableProperty))));
}

// ---- Click routing and toggling

TEST_F(MarkupButtonTest, ClickBubblesUpTheTreeThenReachesTheContext)
{
    // The button sits two levels deep, so a Click raised on it has to pass Border and StackPanel
    // before reaching the context.
    ASSERT_TRUE(Load(L"<StackPanel x:Name='outer'><Border x:Name='frame'><Button x:Name='push'>Go</Button></Border>"
                     L"</StackPanel>"))
        << m_strError;
    // The fixture's log listens at the context for all four button events. The outer log only
    // hears Click on the outer panel.
    m_log.RecordContext(m_pContext);
    CButtonEventLog outer;
    outer.RecordElement(Named<CXTPMarkupInputElement>(L"outer"), CXTPMarkupButtonBase::m_pClickEvent);
    // OnClick raises the event directly, without any mouse steps, to test routing alone.
    Named<CXTPMarkupButtonBase>(L"push")->OnClick();
    EXPECT_EQ(Strings{"outer:Click"}, outer.entries);
    EXPECT_EQ(Strings{"push:Click"}, m_log.entries) << "the context's handlers get the source as sender";

    // Once the outer panel's handler marks the event handled, the context's handlers no longer
    // receive it, so the fixture log stays at its single earlier entry.
    outer.handle = true;
    Named<CXTPMarkupButtonBase>(L"push")->OnClick();
    EXPECT_EQ(1u, m_log.entries.size()) << "handled on the way up: the context sees nothing";
}

// Each case clicks a check box as many times as states are listed and records its state after each
// click. The state event must always be logged before that click's Click; for example two-state 0
// goes to 1 and logs Checked then Click.
TEST_F(MarkupButtonTest, ToggleCyclesWithAndWithoutThreeStatesRaisingTheStateEventBeforeClick)
{
    struct Case {
        const wchar_t* markup;
        std::vector<int> states;
        Strings events;
    };
    // States are 0 unchecked, 1 checked and 2 indeterminate, as GetChecked returns them. With
    // IsThreeState the cycle is 0, 1, 2, 0; without it the box only alternates between 0 and 1. An
    // empty IsChecked starts the box indeterminate, so the first click gives 0.
    const Case cases[] = {
        {L"<CheckBox x:Name='box'/>",
         {1, 0, 1},
         {"box:Checked", "box:Click", "box:Unchecked", "box:Click", "box:Checked", "box:Click"}},
        {L"<CheckBox x:Name='box' IsThreeState='True'/>",
         {1, 2, 0},
         {"box:Checked", "box:Click", "box:Indeterminate", "box:Click", "box:Unchecked", "box:Click"}},
        {L"<CheckBox x:Name='box' IsThreeState='True' IsChecked=''/>",
         {0, 1, 2},
         {"box:Unchecked", "box:Click", "box:Checked", "box:Click", "box:Indeterminate", "box:Click"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.markup));
        ASSERT_TRUE(Load(c.markup)) << m_strError;
        // The handlers added here live on the context and point at this local log, which is why
        // the context is replaced at the end of each case.
        CButtonEventLog log;
        log.RecordContext(m_pContext);
        CXTPMarkupToggleButton* box = Named(L"box");
        std::vector<int> states;
        // The number of clicks equals the number of expected states, so each click contributes one
        // state and two log entries.
        for (size_t i = 0; i < c.states.size(); ++i) {
            box->OnClick();
            states.push_back(box->GetChecked());
        }
        EXPECT_EQ(c.states, states);
        EXPECT_EQ(c.events, log.entries);
        MarkupRelease(m_pRoot);
        ReleaseMarkupContext(&m_pContext); // drops the handlers that point at this case's log
        m_pContext = CreateMarkupContext(nullptr);
    }
}

// Setting the value it already has raises no event, and clearing the local value counts as a
// change to the default, unchecked. With four actual changes out of six calls, exactly four events
// are expected.
TEST_F(MarkupButtonTest, EachChangeOfIsCheckedRaisesExactlyOneEventAndNoChangeNone)
{
    ASSERT_TRUE(Load(L"<CheckBox x:Name='box'/>")) << m_strError;
    m_log.RecordContext(m_pContext);
    CXTPMarkupToggleButton* box = Named(L"box");
    box->SetChecked(CXTPMarkupToggleButton::indeterminate);
    // This repeats the same state, so it must not log a second Indeterminate.
    box->SetChecked(CXTPMarkupToggleButton::indeterminate);
    // A null value removes the local value instead of storing one, so the effective state falls
    // back to the default of unchecked.
    box->SetValue(CXTPMarkupToggleButton::m_pIsCheckedProperty, nullptr); // back to the default, unchecked
    box->SetChecked(CXTPMarkupToggleButton::unchecked);
    box->SetChecked(CXTPMarkupToggleButton::checked);
    // This comes after checked, and the out-of-range value is treated as indeterminate, so it is a
    // change and logs Indeterminate.
    box->SetChecked(5); // any other value counts as indeterminate
    EXPECT_EQ((Strings{"box:Indeterminate", "box:Unchecked", "box:Checked", "box:Indeterminate"}), m_log.entries);
}

// A hover trigger that sets IsChecked: the box is told what its check state was and what it is,
// so an event comes only when the state it shows changes (its own value hides the trigger's; a
// style's value is what the trigger's replaces).
TEST_F(MarkupButtonTest, Bug_AHoverTriggerOnIsCheckedRaisesAnEventOnlyWhenTheStateShownChanges)
{
    // Each case describes the markup around one CheckBox whose style has an IsMouseOver trigger
    // setting IsChecked. The expected events are the ones seen when IsMouseOver is set and then
    // cleared.
    struct Case {
        const char* name;
        const wchar_t* styleSetter;    // the style's own IsChecked, or none
        const wchar_t* localValue;     // the box's own IsChecked attribute, or none
        Strings events;                // over one hover and its leave
    };
    const Case cases[] = {
        {"the box's own value hides the trigger", L"", L" IsChecked='True'", {}},
        {"the trigger over the default", L"", L"", {"box:Checked", "box:Unchecked"}},
        {"the trigger over the style's value", L"<Setter Property='IsChecked' Value='True'/>", L"",
         {"box:Unchecked", "box:Checked"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The trigger sets True only when nothing else gives IsChecked a value, so that it always
        // differs from what the box would show without it. With a local True the trigger's False
        // is hidden and no event is expected. With the style's True the trigger's False shows
        // during the hover.
        const bool overDefault = std::wstring(c.styleSetter).empty() && std::wstring(c.localValue).empty();
        const std::wstring text = std::wstring(L"<CheckBox x:Name='box'") + c.localValue +
                                  L"><CheckBox.Style><Style TargetType='CheckBox'>" + c.styleSetter +
                                  L"<Style.Triggers><Trigger Property='IsMouseOver' Value='True'><Trigger.Setters>"
                                  L"<Setter Property='IsChecked' Value='" +
                                  (overDefault ? L"True" : L"False") +
                                  L"'/></Trigger.Setters></Trigger></Style.Triggers></Style></CheckBox.Style></CheckBox>";
        ASSERT_TRUE(Load(text.c_str())) << m_strError;
        CButtonEventLog log;
        log.RecordContext(m_pContext);
        CXTPMarkupToggleButton* box = Named(L"box");
        ASSERT_NE(nullptr, box);
        // Setting IsMouseOver directly activates the trigger, and clearing it with null
        // deactivates it, without any mouse handlers.
        box->SetValue(CXTPMarkupInputElement::m_pIsMouseOverProperty, MarkupTrue());
        box->SetValue(CXTPMarkupInputElement::m_pIsMouseOverProperty, nullptr);
        EXPECT_EQ(c.events, log.entries);
        MarkupRelease(m_pRoot);
        ReleaseMarkupContext(&m_pContext); // drops the handlers that point at this case's log
        m_pContext = CreateMarkupContext(nullptr);
    }
}

// a2 and a1 share the visual parent groupA. The check box there, the radio button wrapped in a
// Border and b1 in groupB are all outside that group and keep their checked state.
TEST_F(MarkupButtonTest, RadioButtonUnchecksOnlyTheRadioButtonsOfItsVisualParent)
{
    ASSERT_TRUE(Load(L"<StackPanel>"
                     L"<StackPanel x:Name='groupA'>"
                     L"<RadioButton x:Name='a1' IsChecked='True'/><RadioButton x:Name='a2'/>"
                     L"<CheckBox x:Name='check' IsChecked='True'/>"
                     L"<Border><RadioButton x:Name='nested' IsChecked='True'/></Border>"
                     L"</StackPanel>"
                     L"<StackPanel x:Name='groupB'><RadioButton x:Name='b1' IsChecked='True'/></StackPanel>"
                     L"</StackPanel>"))
        << m_strError;
    m_log.RecordContext(m_pContext);
    // The previously checked member is unchecked before the clicked one is checked, and both
    // events come before the Click.
    Named(L"a2")->OnClick();
    EXPECT_EQ((Strings{"a1:Unchecked", "a2:Checked", "a2:Click"}), m_log.entries);
    EXPECT_EQ(0, Named(L"a1")->GetChecked());
    EXPECT_EQ(1, Named(L"a2")->GetChecked());
    EXPECT_EQ(1, Named(L"check")->GetChecked()) << "a check box is no member of the group";
    EXPECT_EQ(1, Named(L"nested")->GetChecked()) << "another visual parent: another group";
    EXPECT_EQ(1, Named(L"b1")->GetChecked());

    // Clicking the checked one keeps it checked and changes nothing else.
    m_log.entries.clear();
    Named(L"a2")->OnClick();
    EXPECT_EQ(Strings{"a2:Click"}, m_log.entries);
    EXPECT_EQ(1, Named(L"a2")->GetChecked());

    // Checking by value groups the same way.
    m_log.entries.clear();
    // Setting the value directly applies the same grouping as a click, but raises no Click.
    Named(L"a1")->SetChecked(CXTPMarkupToggleButton::checked);
    EXPECT_EQ((Strings{"a2:Unchecked", "a1:Checked"}), m_log.entries);
}

// Every written value is tried on a RadioButton: True and False in any case, and empty for
// indeterminate. Anything else, including text with a leading space, must make the build fail.
TEST_F(MarkupButtonTest, IsCheckedTextIsTrueFalseOrEmptyInAnyCase)
{
    struct Case {
        const wchar_t* value; // null: not written
        int state;            // -1: the build fails
    };
    // State 2 for the empty string is the indeterminate value returned by GetChecked. The cases
    // with -1 expect a failed build together with the converter's error text.
    const Case cases[] = {
        {nullptr, 0}, {L"True", 1}, {L"true", 1}, {L"TRUE", 1}, {L"False", 0}, {L"fAlSe", 0},
        {L"", 2},     {L"1", -1},   {L"Yes", -1}, {L" True", -1}, {L"Indeterminate", -1},
    };
    for (const Case& c : cases) {
        std::wstring text = L"<RadioButton x:Name='r'";
        if (c.value)
            text += std::wstring(L" IsChecked='") + c.value + L"'";
        text += L"/>";
        SCOPED_TRACE(Narrow(text.c_str()));
        const bool built = Load(text.c_str());
        if (c.state < 0) {
            EXPECT_FALSE(built);
            // The error must name the IsChecked attribute, so the failure has to come from
            // converting that attribute and not from some other parse error.
            EXPECT_NE(std::string::npos, m_strError.find("Cannot convert string in attribute 'IsChecked'")) << m_strError;
            continue;
        }
        ASSERT_TRUE(built) << m_strError;
        EXPECT_EQ(c.state, Named(L"r")->GetChecked());
    }
    // The same parsing, lower case included, is also checked for IsThreeState on a CheckBox.
    ASSERT_TRUE(Load(L"<CheckBox x:Name='r' IsThreeState='true'/>")) << m_strError;
    EXPECT_TRUE(Named(L"r")->IsThreeState());
}

// ---- Layout

TEST_F(MarkupButtonTest, MeasureAddsTheFaceOrGlyphColumnAndPadding)
{
    // Desired sizes and the space offered to the content are checked against a 200 x 100 offer,
    // without any document or context. Elements are built directly and released one by one.
    enum Kind { push, check, radio };
    struct Case {
        const char* name;
        Kind kind;
        RECT padding;     // left, top, right, bottom; all -1: none set
        SIZE content;     // cx < 0: no content
        SIZE desired;
        SIZE offered;     // what the content was offered of 200 x 100
    };
    // Push buttons add 8 to each dimension plus the padding: 30 x 10 content with padding 1, 2, 3,
    // 4 gives 30+8+4 = 42 by 10+8+6 = 24, and offers 200-12 = 188 by 100-14 = 86. Check boxes and
    // radio buttons add a 16-pixel glyph column; low content is raised to 13 rows, and the offer
    // keeps the full height when there is no padding.
    const Case cases[] = {
        {"empty button", push, {-1, -1, -1, -1}, {-1, 0}, {8, 8}, {}},
        {"padded empty button", push, {1, 2, 3, 4}, {-1, 0}, {12, 14}, {}},
        {"button", push, {-1, -1, -1, -1}, {30, 10}, {38, 18}, {192, 92}},
        {"padded button", push, {1, 2, 3, 4}, {30, 10}, {42, 24}, {188, 86}},
        {"empty check box", check, {-1, -1, -1, -1}, {-1, 0}, {16, 0}, {}},
        {"empty radio button", radio, {-1, -1, -1, -1}, {-1, 0}, {16, 13}, {}},
        {"tall empty radio button", radio, {0, 10, 0, 10}, {-1, 0}, {16, 20}, {}},
        {"low check box", check, {-1, -1, -1, -1}, {30, 5}, {46, 13}, {184, 100}},
        {"padded check box", check, {2, 3, 2, 3}, {30, 20}, {50, 26}, {180, 94}},
        {"low radio button", radio, {-1, -1, -1, -1}, {20, 4}, {36, 13}, {184, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXTPMarkupContentControl* button = nullptr;
        switch (c.kind) {
        case push: button = new CXTPMarkupButton(); break;
        case check: button = new CXTPMarkupCheckBox(); break;
        case radio: button = new CXTPMarkupRadioButton(); break;
        }
        // A left padding below zero stands for "no padding written" in the table, so such a button
        // keeps its default padding.
        if (c.padding.left >= 0)
            button->SetValue(CXTPMarkupControl::m_pPaddingProperty,
                             new CXTPMarkupThickness(c.padding.left, c.padding.top, c.padding.right, c.padding.bottom));
        CCountingElement* content = nullptr;
        // A negative content width means the button gets no content at all. Then only the desired
        // size is checked, since nothing records an offer.
        if (c.content.cx >= 0) {
            content = new CCountingElement(c.content.cx, c.content.cy);
            button->SetContent(content);
        }
        // The drawing context is made without a markup context, so the measurement rests only on
        // the element and its content.
        CXTPMarkupDrawingContext dc;
        button->Measure(&dc, 200, 100);
        EXPECT_EQ(c.desired.cx, button->GetDesiredSize().cx);
        EXPECT_EQ(c.desired.cy, button->GetDesiredSize().cy);
        if (content) {
            EXPECT_EQ(c.offered.cx, content->m_lastAvailable.cx);
            EXPECT_EQ(c.offered.cy, content->m_lastAvailable.cy);
        }
        // The button was created here and not through a document, so the test releases it itself,
        // along with the content it holds.
        button->Release();
    }
}

// With padding 1, 2, 3, 4 in 100 x 50, the push button places its content 4 pixels further in on
// each side, at (5, 6, 93, 42). When pressed and inside, the content moves down and right by 1,
// unless a visual style draws the face without a background.
TEST_F(MarkupButtonTest, ArrangePlacesContentInsideThePaddingAndSinksItWhenPressed)
{
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "with a background" : "without a background");
        auto* button = new CXTPMarkupButton();
        button->SetValue(CXTPMarkupControl::m_pPaddingProperty, new CXTPMarkupThickness(1, 2, 3, 4));
        if (background)
            button->SetValue(CXTPMarkupControl::m_pBackgroundProperty, new CXTPMarkupSolidColorBrush(RGB(200, 0, 0)));
        auto* content = new CCountingElement(30, 10);
        button->SetContent(content);
        CXTPMarkupDrawingContext dc;
        button->Measure(&dc, 100, 50);
        button->Arrange(RECT{0, 0, 100, 50});
        // RootRect gives the content's rectangle relative to the root, so the push button's inset
        // is seen in document coordinates.
        EXPECT_EQ("(5, 6, 93, 42)", Describe(RootRect(content)));
        Enter(button);
        Down(button);
        // The visual style draws a pressed face of its own: only classic and coloured faces sink.
        const bool sinks = background || !button->IsThemed();
        // The expected position depends on IsThemed at run time, so this case passes in both the
        // themed process and the classic one.
        EXPECT_EQ(sinks ? "(6, 7, 94, 43)" : "(5, 6, 93, 42)", Describe(RootRect(content)));
        Leave(button);
        EXPECT_EQ("(5, 6, 93, 42)", Describe(RootRect(content))) << "outside it looks released";
        Up(button);
        button->Release();
    }

    // Toggle buttons put their content after the 16-pixel glyph column and inside padding 2: left
    // 2+16 = 18, top 2, right 100-2 = 98, bottom 50-2 = 48.
    for (bool radio : {false, true}) {
        SCOPED_TRACE(radio ? "radio button" : "check box");
        CXTPMarkupToggleButton* button = radio ? static_cast<CXTPMarkupToggleButton*>(new CXTPMarkupRadioButton())
                                               : new CXTPMarkupCheckBox();
        button->SetValue(CXTPMarkupControl::m_pPaddingProperty, new CXTPMarkupThickness(2));
        auto* content = new CCountingElement(0, 10);
        button->SetContent(content);
        CXTPMarkupDrawingContext dc;
        button->Measure(&dc, 100, 50);
        button->Arrange(RECT{0, 0, 100, 50});
        EXPECT_EQ("(18, 2, 98, 48)", Describe(RootRect(content)));
        // At width 10 the right edge would be 10-2 = 8, which is left of the column's 18, so it is
        // clamped to 18 and the slot has zero width.
        button->Arrange(RECT{0, 0, 10, 50});
        // Narrower than the glyph column: an empty slot at the column's edge, never a negative one.
        EXPECT_EQ("(18, 2, 18, 48)", Describe(content->GetFinalRect()));
        button->Release();
    }
}

// ---- Drawing

struct ButtonLook {
    // Each row describes one drawing case. part and state are only used by the themed comparison
    // and classicFlags only by the classic one, so a row can leave the other fields zero.
    const char* name;
    const wchar_t* markup;   // one button named "b" as the root, with Width and Height
    const char* steps;       // pressing steps as above, before drawing
    int part;                // themed: visual-style part
    int state;               // themed: visual-style state
    UINT classicFlags;       // classic glyphs: DrawFrameControl flags
};

// The element drawn with GDI into a white canvas of the document's size.
void RenderElement(CXTPMarkupUIElement* root, DibCanvas& canvas)
{
    // The device context of the canvas is wrapped directly, with no markup context, and the whole
    // tree under root is rendered into it.
    CXTPMarkupDrawingContext dc(canvas.DC(), nullptr, FALSE);
    root->Render(&dc);
}

// Pixels are compared one by one over the size of actual; expected is assumed to be the same size.
// The first mismatch in row-major order, top row first, is reported with both values so a failure
// can point at it.
int CountDifferences(const DibCanvas& actual, const DibCanvas& expected, std::string& first)
{
    int count = 0;
    for (int y = 0; y < actual.Height(); ++y) {
        for (int x = 0; x < actual.Width(); ++x) {
            if (actual.At(x, y) == expected.At(x, y))
                continue;
            // Only the first difference is formatted, but the loop goes on, so the count covers
            // every pixel.
            if (count++ == 0) {
                char text[96];
                snprintf(text, sizeof(text), "(%d, %d): %06lX, expected %06lX", x, y,
                         static_cast<unsigned long>(actual.At(x, y)), static_cast<unsigned long>(expected.At(x, y)));
                first = text;
            }
        }
    }
    return count;
}

// A fixture for comparing rendered buttons with reference drawings made by the platform.
class MarkupButtonDrawingTest : public MarkupButtonTest {
protected:
    // Loads the look's document at its size and applies its steps.
    CXTPMarkupButtonBase* Prepare(const ButtonLook& look, int width, int height)
    {
        if (!Load(look.markup, width, height))
            return nullptr;
        CXTPMarkupButtonBase* button = Named<CXTPMarkupButtonBase>(L"b");
        // Only enter, leave and down are applied here. Other step letters are ignored, so a look
        // can never end in a released or capture-lost state.
        for (const char* step = look.steps; *step; ++step) {
            switch (*step) {
            case 'e': Enter(button); break;
            case 'l': Leave(button); break;
            case 'd': Down(button); break;
            }
        }
        return button;
    }
    // Draws the element and the expectation and compares them; the steps' press is undone after.
    void Compare(const ButtonLook& look, int width, int height, const std::function<void(HDC)>& drawExpected)
    {
        SCOPED_TRACE(look.name);
        // The button is loaded at the canvas size, so the root fills the canvas exactly and both
        // images cover the same pixels.
        CXTPMarkupButtonBase* button = Prepare(look, width, height);
        ASSERT_NE(nullptr, button) << m_strError;
        DibCanvas actual(width, height);
        RenderElement(m_pRoot, actual);
        DibCanvas expected(width, height);
        drawExpected(expected.DC());
        // GDI may batch drawing calls, so they are flushed before the canvas pixels are read.
        GdiFlush();
        std::string first;
        EXPECT_EQ(0, CountDifferences(actual, expected, first)) << "first at " << first;
        // A press from the look's steps left the button capturing in this context, and it is
        // released before the next look loads.
        LoseCapture(button);
    }
};

// The edges of a push button by the face's rules, into dc.
void DrawClassicFace(HDC dc, int width, int height, COLORREF face, COLORREF light, COLORREF shadow, COLORREF dark,
                     bool pressed)
{
    // Each fill creates and deletes its own brush, so no GDI object outlives the call. Rectangles
    // exclude their right and bottom edges, as FillRect does.
    auto fill = [dc](int l, int t, int r, int b, COLORREF color) {
        const RECT rc = {l, t, r, b};
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(dc, &rc, brush);
        DeleteObject(brush);
    };
    fill(0, 0, width, height, face);
    // A pressed face is flat: the window-frame colour as an outer 1-pixel frame and the shadow
    // colour as an inner one, with no light edges.
    if (pressed) {
        const RECT outer = {0, 0, width, height};
        const RECT inner = {1, 1, width - 1, height - 1};
        HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
        FrameRect(dc, &outer, frame);
        DeleteObject(frame);
        HBRUSH shade = CreateSolidBrush(shadow);
        FrameRect(dc, &inner, shade);
        DeleteObject(shade);
        return;
    }
    // Released faces get light on the top row and left column, shadow one pixel inside the bottom
    // and right, and dark on the outermost bottom row and right column. Dark is drawn last, so it
    // covers the light at the top-right and bottom-left corners.
    fill(0, 0, width, 1, light);
    fill(0, 0, 1, height, light);
    fill(1, height - 2, width - 1, height - 1, shadow);
    fill(width - 2, 1, width - 1, height - 1, shadow);
    fill(0, height - 1, width - 1, height, dark);
    fill(width - 1, 0, width, height, dark);
}

// The visual style's own drawing of the part and state at rc.
void DrawThemed(HDC dc, int part, int state, const RECT& rc)
{
    // No window is passed, so the theme data is opened for the class name alone.
    HTHEME theme = OpenThemeData(nullptr, L"BUTTON");
    // This assertion sits in a void helper and only returns from the helper; the calling test goes
    // on to compare whatever was drawn.
    ASSERT_NE(nullptr, theme);
    DrawThemeBackground(theme, dc, part, state, &rc, nullptr);
    CloseThemeData(theme);
}

// Push button looks are compared over 60 x 24. "armed outside" is expected to match the hot state,
// because a button held outside looks released.
const ButtonLook kPushLooks[] = {
    {"normal", L"<Button x:Name='b'/>", "", 1, 1, 0},
    {"hot", L"<Button x:Name='b'/>", "e", 1, 2, 0},
    {"pressed", L"<Button x:Name='b'/>", "ed", 1, 3, 0},
    {"armed outside", L"<Button x:Name='b'/>", "edl", 1, 2, 0},
    {"disabled", L"<Button x:Name='b' IsEnabled='False'/>", "e", 1, 4, 0},
};

// Check box 40 x 21 and radio button 40 x 20: the glyph square at (0, 4, 13, 17) either way.
const ButtonLook kGlyphLooks[] = {
    {"check box", L"<CheckBox x:Name='b'/>", "", 3, 1, DFCS_BUTTONCHECK},
    {"check box hot", L"<CheckBox x:Name='b'/>", "e", 3, 2, DFCS_BUTTONCHECK},
    {"check box checked", L"<CheckBox x:Name='b' IsChecked='True'/>", "", 3, 5, DFCS_BUTTONCHECK | DFCS_CHECKED},
    {"check box checked pressed", L"<CheckBox x:Name='b' IsChecked='True'/>", "ed", 3, 7,
     DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_PUSHED},
    {"check box indeterminate", L"<CheckBox x:Name='b' IsChecked=''/>", "", 3, 9,
     DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_BUTTON3STATE},
    {"check box indeterminate hot", L"<CheckBox x:Name='b' IsChecked=''/>", "e", 3, 10,
     DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_BUTTON3STATE},
    {"check box disabled", L"<CheckBox x:Name='b' IsEnabled='False' IsChecked='True'/>", "", 3, 8,
     DFCS_BUTTONCHECK | DFCS_CHECKED},
    {"radio button", L"<RadioButton x:Name='b'/>", "", 2, 1, DFCS_BUTTONRADIO},
    {"radio button pressed", L"<RadioButton x:Name='b'/>", "ed", 2, 3, DFCS_BUTTONRADIO | DFCS_PUSHED},
    {"radio button checked", L"<RadioButton x:Name='b' IsChecked='True'/>", "", 2, 5, DFCS_BUTTONRADIO | DFCS_CHECKED},
    {"radio button checked hot", L"<RadioButton x:Name='b' IsChecked='True'/>", "e", 2, 6,
     DFCS_BUTTONRADIO | DFCS_CHECKED},
    {"radio button disabled", L"<RadioButton x:Name='b' IsEnabled='False'/>", "", 2, 4, DFCS_BUTTONRADIO},
};

// Part 3 is the part used by every check box row in kGlyphLooks, so check boxes get 21 rows and
// radio buttons 20, matching the sizes in the comment above the table.
int GlyphLookHeight(const ButtonLook& look)
{
    return look.part == 3 ? 21 : 20;
}

// Runs only in the themed process. Every push and glyph look must match the visual style's drawing
// exactly, with push faces filling the canvas and glyphs drawn in the square at (0, 4, 13, 17).
TEST_F(MarkupButtonDrawingTest, ThemedLooksAreTheVisualStyleParts)
{
    if (ClassicLookRequested())
        GTEST_SKIP() << "visual styles are off in this process";
    // A themed process without an active visual style would make every comparison meaningless, so
    // the test stops here instead.
    ASSERT_TRUE(testsupport::VisualStyleOn());
    ASSERT_TRUE(Load(L"<Button x:Name='b'/>")) << m_strError;
    ASSERT_TRUE(Named<CXTPMarkupButtonBase>(L"b")->IsThemed()) << "a visual style is active by default";
    for (const ButtonLook& look : kPushLooks)
        Compare(look, 60, 24, [&](HDC dc) { DrawThemed(dc, look.part, look.state, RECT{0, 0, 60, 24}); });
    for (const ButtonLook& look : kGlyphLooks)
        Compare(look, 40, GlyphLookHeight(look),
                [&](HDC dc) { DrawThemed(dc, look.part, look.state, RECT{0, 4, 13, 17}); });
}

// This is the classic counterpart of the themed test. Push faces are drawn with system colours,
// using the window colour for light, and glyphs with DrawFrameControl in the same square.
TEST_F(MarkupButtonDrawingTest, ClassicLooksAreTheFrameControlGlyphsAndTheButtonFaceEdges)
{
    if (!ClassicLookRequested())
        GTEST_SKIP() << "needs visual styles off and TARNWICK_CLASSIC_LOOK=1";
    ASSERT_TRUE(Load(L"<Button x:Name='b'/>")) << m_strError;
    ASSERT_FALSE(Named<CXTPMarkupButtonBase>(L"b")->IsThemed()) << "visual styles are still on";
    for (const ButtonLook& look : kPushLooks) {
        // Only the "pressed" row has state 3; "armed outside" and the others are expected to show
        // the released face. Disabled uses the same face colours as normal.
        const bool pressed = look.state == 3;
        Compare(look, 60, 24, [&](HDC dc) {
            DrawClassicFace(dc, 60, 24, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_WINDOW),
                            GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DDKSHADOW), pressed);
        });
    }
    for (const ButtonLook& look : kGlyphLooks) {
        Compare(look, 40, GlyphLookHeight(look), [&](HDC dc) {
            RECT rc = {0, 4, 13, 17};
            DrawFrameControl(dc, &rc, DFC_BUTTON, look.classicFlags);
        });
    }
}

// A solid Background replaces the look in both processes. The button draws the classic face from
// colours derived from the background, and these are checked pixel by pixel for released and
// pressed faces.
TEST_F(MarkupButtonDrawingTest, BackgroundGivesTheFaceEdgesDerivedThroughLuminanceInEitherLook)
{
    struct Case {
        const char* name;
        COLORREF background;
    };
    const Case cases[] = {{"blue", RGB(0x33, 0x66, 0xCC)}, {"red", RGB(255, 0, 0)}, {"grey", RGB(128, 128, 128)},
                          {"black", RGB(0, 0, 0)}};
    for (const Case& c : cases) {
        // Light: luminance halved plus 120; shadow: two thirds of it; dark: the shadow halved.
        const DWORD hls = RgbToHls(c.background);
        // The packed HLS value has luminance in bits 16 to 23. The low 16 bits are kept as they
        // are and only that byte is replaced for light and shadow.
        const int luminance = static_cast<int>(hls >> 16 & 0xFF);
        const COLORREF light = HlsToRgb((hls & 0xFFFF) | static_cast<DWORD>(luminance / 2 + 120) << 16);
        const COLORREF shadow = HlsToRgb((hls & 0xFFFF) | static_cast<DWORD>(MulDiv(luminance, 2, 3)) << 16);
        // Dark is not derived through HLS: each RGB channel of the shadow is halved with integer
        // division.
        const COLORREF dark = RGB(GetRValue(shadow) / 2, GetGValue(shadow) / 2, GetBValue(shadow) / 2);
        wchar_t markup[96];
        // The markup gives the colour as #FF followed by RRGGBB hex digits. The buffer of 96
        // characters holds that text with room to spare.
        swprintf(markup, 96, L"<Button x:Name='b' Background='#FF%02X%02X%02X'/>", GetRValue(c.background),
                 GetGValue(c.background), GetBValue(c.background));
        for (bool pressed : {false, true}) {
            const std::string name = std::string(c.name) + (pressed ? " pressed" : "");
            // part, state and classicFlags are zero because DrawClassicFace does not use them.
            // name and markup stay alive for the whole Compare call.
            const ButtonLook look = {name.c_str(), markup, pressed ? "ed" : "", 0, 0, 0};
            Compare(look, 50, 20, [&](HDC dc) { DrawClassicFace(dc, 50, 20, c.background, light, shadow, dark, pressed); });
        }
    }
    // The derived colours differ from the face where the face leaves room (not for black's light).
    const CXTPMarkupButton::EdgeColors blue = CXTPMarkupButton::EdgeColorsOf(RGB(0x33, 0x66, 0xCC));
    // For the blue face, the derived light must have a larger channel sum than the face and the
    // shadow a smaller one.
    EXPECT_GT(GetRValue(blue.light) + GetGValue(blue.light) + GetBValue(blue.light), 0x33 + 0x66 + 0xCC);
    EXPECT_LT(GetRValue(blue.shadow) + GetGValue(blue.shadow) + GetBValue(blue.shadow), 0x33 + 0x66 + 0xCC);
}

// Rendering a button never draws a focus visual. Calling OnRenderFocusVisual directly adds exactly
// the platform's focus rectangle, at the rectangle in the table, on top of the rendered image.
TEST_F(MarkupButtonDrawingTest, FocusVisualsExistButAreNeverDrawn)
{
    struct Case {
        const wchar_t* markup;
        RECT focus; // empty: nothing drawn
    };
    // A push button's rectangle is inset by 3 from the 60 x 24 canvas, with or without content. A
    // toggle button's starts at x = 15 and spans the full height, and an empty check box gets
    // none.
    const Case cases[] = {
        {L"<Button x:Name='b'>Go</Button>", {3, 3, 57, 21}},
        {L"<Button x:Name='b'/>", {3, 3, 57, 21}},
        {L"<CheckBox x:Name='b'>Go</CheckBox>", {15, 0, 60, 24}},
        {L"<RadioButton x:Name='b'>Go</RadioButton>", {15, 0, 60, 24}},
        {L"<CheckBox x:Name='b'/>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.markup));
        ASSERT_TRUE(Load(c.markup, 60, 24)) << m_strError;
        CXTPMarkupButtonBase* button = Named<CXTPMarkupButtonBase>(L"b");
        // What a full render gives does not change when the focus visual is asked for directly...
        DibCanvas rendered(60, 24);
        RenderElement(m_pRoot, rendered);
        DibCanvas withFocus(60, 24);
        RenderElement(m_pRoot, withFocus);
        {
            CXTPMarkupDrawingContext dc(withFocus.DC(), nullptr, FALSE);
            // The drawing context is scoped so that it is destroyed before the canvas is flushed
            // and read.
            button->OnRenderFocusVisual(&dc);
        }
        // ...except by the platform's focus rectangle, drawn white on black.
        DibCanvas expected(60, 24);
        RenderElement(m_pRoot, expected);
        // DrawFocusRect draws with the text and background colours of the device context, so both
        // are set before it is called.
        if (!IsRectEmpty(&c.focus)) {
            SetTextColor(expected.DC(), RGB(255, 255, 255));
            SetBkColor(expected.DC(), RGB(0, 0, 0));
            DrawFocusRect(expected.DC(), &c.focus);
        }
        GdiFlush();
        std::string first;
        EXPECT_EQ(0, CountDifferences(withFocus, expected, first)) << "first at " << first;
        // For rows with a rectangle, the focus visual must also differ from the plain render, so
        // it cannot pass by drawing nothing.
        if (!IsRectEmpty(&c.focus)) {
            EXPECT_GT(CountDifferences(withFocus, rendered, first), 0) << "the focus rectangle shows";
        }
    }
}

} // namespace
