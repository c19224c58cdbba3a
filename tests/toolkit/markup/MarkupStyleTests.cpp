// Styles, triggers and resources as documents use them: values read back with GetValue after a
// build, the order of local, trigger, style and default-style values, implicit styles found by
// type, triggers switching on and off as their property changes, resource lookup by the builder's
// extensions through the open elements, and the build errors of setters and dictionaries.

#include "MarkupDocumentSupport.h"

#include "toolkit/markup/XTPMarkupInline.h"
#include "toolkit/markup/XTPMarkupParser.h"
#include "toolkit/markup/XTPMarkupStackPanel.h"
#include "toolkit/markup/XTPMarkupStyle.h"
#include "toolkit/markup/XTPMarkupTextBlock.h"

#include <string>

using namespace markuptests;

namespace {

// Fixture that builds one document per call into m_pRoot and reads values back. It creates its
// context before the base SetUp takes its live-object count, so the context is part of that
// baseline and must still be alive when the base TearDown compares counts.
class MarkupStyleTest : public MarkupTest {
protected:
    void SetUp() override
    {
        // Created with a null window: these tests only build trees and read values back, and
        // nothing is drawn or hit-tested.
        m_pContext = CreateMarkupContext(nullptr);
        MarkupTest::SetUp();
    }
    void TearDown() override
    {
        // The tree goes first, so that its elements have dropped their references to the context
        // before the count check and the refcount check below.
        MarkupRelease(m_pRoot);
        // This runs while the context still exists, which matches the baseline taken in SetUp
        // after the context was made; releasing the context first would put the count below that
        // baseline.
        MarkupTest::TearDown();
        // Only the fixture's own reference may remain; any more means a released tree left an
        // element holding the context.
        EXPECT_EQ(1, m_pContext->GetRefCount()) << "an element still holds the context";
        ReleaseMarkupContext(&m_pContext);
    }

    // Builds the document into m_pRoot; the error text when it fails.
    std::string Build(const wchar_t* text)
    {
        // Each Build replaces the previous tree, so one test may build several documents in turn
        // without keeping the earlier ones alive.
        MarkupRelease(m_pRoot);
        CXTPMarkupParser parser;
        parser.SetBuffer(text, text + wcslen(text));
        CXTPMarkupBuilder builder(m_pContext);
        m_pRoot = builder.Parse(&parser);
        // An empty string means success, so callers can write ASSERT_EQ("", Build(...)) and still
        // see the builder's message when the build fails.
        return m_pRoot ? std::string() : Narrow(builder.GetLastError());
    }

    // The element named so in the built tree, found by a walk over logical children.
    CXTPMarkupInputElement* Find(const wchar_t* name) const { return Find(m_pRoot, name); }
    // Depth-first, pre-order walk: the object is checked before its logical children, and the
    // first match wins, so a duplicate name deeper or later in the tree is never returned.
    static CXTPMarkupInputElement* Find(CXTPMarkupObject* object, const wchar_t* name)
    {
        if (!object)
            return nullptr;
        // The qualified call reads only the name stored on the object itself and bypasses any
        // override, so a name that reaches an object any other way does not count.
        const CXTPMarkupString* own =
            MarkupDynamicCast<CXTPMarkupString>(object->CXTPMarkupObject::GetLocalValue(CXTPMarkupObject::m_pNameProperty));
        if (own && wcscmp(own->GetBuffer(), name) == 0)
            return MarkupDynamicCast<CXTPMarkupInputElement>(object);
        for (int i = 0; i < object->GetLogicalChildrenCount(); ++i) {
            if (CXTPMarkupInputElement* found = Find(object->GetLogicalChild(i), name))
                return found;
        }
        return nullptr;
    }

    // The effective FontSize as GetValue resolves it (local, trigger, style, inherited or
    // default). -1 stands for no integer value, and the case table uses it as its marker for
    // unset.
    static int FontSize(const CXTPMarkupObject* element)
    {
        const CXTPMarkupInt* size =
            MarkupDynamicCast<CXTPMarkupInt>(element->GetValue(CXTPMarkupTextElement::m_pFontSizeProperty));
        return size ? static_cast<int>(*size) : -1;
    }
    // The colour of the effective Foreground brush, or CLR_INVALID when none resolves, which
    // matches the case table's marker for no colour.
    static COLORREF Foreground(const CXTPMarkupObject* element)
    {
        const CXTPMarkupBrush* brush =
            MarkupDynamicCast<CXTPMarkupBrush>(element->GetValue(CXTPMarkupTextElement::m_pForegroundProperty));
        return brush ? brush->GetColor() : CLR_INVALID;
    }

    CXTPMarkupContext* m_pContext = nullptr;
    // Owned by the fixture: released by each Build and again in TearDown.
    CXTPMarkupUIElement* m_pRoot = nullptr;
};

// One row of the precedence table: the markup, and the FontSize and Foreground expected on the
// element named "t".
struct StyleCase {
    const char* what;
    const wchar_t* text;
    int size;          // FontSize read back on the element named "t"
    COLORREF colour;   // its Foreground, CLR_INVALID for none
};

TEST_F(MarkupStyleTest, ValuesComeLocalThenStyleThenBase)
{
    // Worked precedence: in the fourth row the local 13 beats the derived style's 12, which beats
    // the base's 11. In the third row the derived style sets only FontSize, so Red still comes
    // from the base.
    const StyleCase cases[] = {
        {"a setter applies",
         L"<TextBlock x:Name='t'><TextBlock.Style><Style TargetType='TextBlock'>"
         L"<Setter Property='FontSize' Value='20'/></Style></TextBlock.Style></TextBlock>",
         20, CLR_INVALID},
        {"the later of two setters wins",
         L"<TextBlock x:Name='t'><TextBlock.Style><Style TargetType='TextBlock'>"
         L"<Setter Property='FontSize' Value='20'/><Setter Property='FontSize' Value='30'/>"
         L"</Style></TextBlock.Style></TextBlock>",
         30, CLR_INVALID},
        {"a derived setter wins over the base, the base fills the rest",
         L"<StackPanel><StackPanel.Resources>"
         L"<Style x:Key='base' TargetType='TextBlock'><Setter Property='FontSize' Value='11'/>"
         L"<Setter Property='Foreground' Value='Red'/></Style>"
         L"<Style x:Key='derived' TargetType='TextBlock' BasedOn='{StaticResource base}'>"
         L"<Setter Property='FontSize' Value='12'/></Style>"
         L"</StackPanel.Resources><TextBlock x:Name='t' Style='{StaticResource derived}'/></StackPanel>",
         12, RGB(255, 0, 0)},
        {"a local value wins over style and base",
         L"<StackPanel><StackPanel.Resources>"
         L"<Style x:Key='base' TargetType='TextBlock'><Setter Property='FontSize' Value='11'/></Style>"
         L"<Style x:Key='derived' BasedOn='{StaticResource base}'>"
         L"<Setter Property='TextBlock.FontSize' Value='12'/></Style>"
         L"</StackPanel.Resources><TextBlock x:Name='t' FontSize='13' Style='{StaticResource derived}'/>"
         L"</StackPanel>",
         13, CLR_INVALID},
        {"an owner-qualified setter needs no target type",
         L"<TextBlock x:Name='t'><TextBlock.Style><Style>"
         L"<Setter Property='TextElement.Foreground' Value='#0000FF'/></Style></TextBlock.Style></TextBlock>",
         -1, RGB(0, 0, 255)},
        {"an implicit style applies inside its panel",
         L"<StackPanel><StackPanel.Resources><Style TargetType='TextBlock'>"
         L"<Setter Property='FontSize' Value='17'/></Style></StackPanel.Resources>"
         L"<StackPanel/><TextBlock x:Name='t'/></StackPanel>",
         17, CLR_INVALID},
        {"the inner of two dictionaries with one key is found first",
         L"<StackPanel><StackPanel.Resources><Style TargetType='TextBlock'>"
         L"<Setter Property='FontSize' Value='17'/></Style></StackPanel.Resources>"
         L"<StackPanel><StackPanel.Resources><Style TargetType='TextBlock'>"
         L"<Setter Property='FontSize' Value='18'/></Style></StackPanel.Resources>"
         L"<TextBlock x:Name='t'/></StackPanel></StackPanel>",
         18, CLR_INVALID},
        {"an implicit style in an ancestor's style's resources, past levels with other resources or none",
         L"<StackPanel><StackPanel.Style><Style><Style.Resources><Style TargetType='TextBlock'>"
         L"<Setter Property='FontSize' Value='16'/></Style></Style.Resources></Style></StackPanel.Style>"
         L"<Border><StackPanel><StackPanel.Resources><SolidColorBrush x:Key='ink' Color='#00FF00'/>"
         L"</StackPanel.Resources><Border><TextBlock x:Name='t'/></Border></StackPanel></Border></StackPanel>",
         16, CLR_INVALID},
        {"a style's value reaches descendants of inheriting properties",
         L"<TextBlock><TextBlock.Style><Style TargetType='TextBlock'>"
         L"<Setter Property='FontSize' Value='21'/></Style></TextBlock.Style><Run x:Name='t'>a</Run></TextBlock>",
         21, CLR_INVALID},
        {"an attached text property on a panel reaches the runs inside",
         L"<StackPanel TextElement.FontSize='19'><TextBlock><Run x:Name='t'>a</Run></TextBlock></StackPanel>",
         19, CLR_INVALID},
        {"a brush resource found by key through the open elements",
         L"<StackPanel><StackPanel.Resources><SolidColorBrush x:Key='ink' Color='#00FF00'/></StackPanel.Resources>"
         L"<StackPanel><TextBlock x:Name='t' Foreground='{StaticResource ink}'/></StackPanel></StackPanel>",
         -1, RGB(0, 255, 0)},
        {"a resource earlier in the same open dictionary",
         L"<StackPanel><StackPanel.Resources><SolidColorBrush x:Key='ink' Color='#00FF00'/>"
         L"<Style TargetType='TextBlock'><Setter Property='Foreground' Value='{DynamicResource ink}'/></Style>"
         L"</StackPanel.Resources><TextBlock x:Name='t'/></StackPanel>",
         -1, RGB(0, 255, 0)},
    };
    // An ASSERT failure returns from the whole test, so a row whose build fails ends the table
    // there; SCOPED_TRACE names the row in every failure.
    for (const StyleCase& row : cases) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ("", Build(row.text));
        // Depending on the row, "t" is a TextBlock or a Run; Find only needs it to be an input
        // element.
        CXTPMarkupInputElement* target = Find(L"t");
        ASSERT_NE(nullptr, target);
        EXPECT_EQ(row.size, FontSize(target));
        EXPECT_EQ(row.colour, Foreground(target));
    }
}

TEST_F(MarkupStyleTest, ImplicitStyleStaysInsideItsPanel)
{
    ASSERT_EQ("", Build(L"<StackPanel><StackPanel><StackPanel.Resources><Style TargetType='TextBlock'>"
                        L"<Setter Property='FontSize' Value='17'/></Style></StackPanel.Resources>"
                        L"<TextBlock x:Name='inside'/></StackPanel><TextBlock x:Name='outside'/></StackPanel>"));
    // The inner panel's implicit style reaches only its own descendants: "inside" gets 17, while
    // "outside", a sibling of that panel, has no FontSize and no style at all.
    EXPECT_EQ(17, FontSize(Find(L"inside")));
    EXPECT_EQ(-1, FontSize(Find(L"outside")));
    EXPECT_EQ(nullptr, Find(L"outside")->GetStyle());
    // The sealed style left the dictionary's tree.
    const CXTPMarkupStyle* style = MarkupDynamicCast<CXTPMarkupStyle>(Find(L"inside")->GetStyle());
    ASSERT_NE(nullptr, style);
    // Once applied, the style is sealed, and it is expected to have no logical parent even though
    // it was written inside a resource dictionary.
    EXPECT_TRUE(style->IsSealed());
    EXPECT_EQ(nullptr, const_cast<CXTPMarkupStyle*>(style)->GetLogicalParent());
}

TEST_F(MarkupStyleTest, ADictionaryHoldsItsValuesWithoutAdoptingThem)
{
    ASSERT_EQ("", Build(L"<StackPanel><StackPanel.Resources><SolidColorBrush x:Key='red' Color='Red'/>"
                        L"<TextBlock x:Key='spare' Text='x'/></StackPanel.Resources></StackPanel>"));
    // The dictionary written on the root panel, read straight from that panel.
    const CXTPMarkupResourceDictionary* resources = MarkupGetOwnResources(m_pRoot);
    ASSERT_NE(nullptr, resources);
    // A brush and a whole TextBlock are both stored by key. Neither gets the dictionary or the
    // panel as logical parent, so a UI element kept as a resource does not join the panel's
    // logical tree.
    for (const wchar_t* key : {L"red", L"spare"}) {
        CXTPMarkupString* name = CreateMarkupString(key);
        // Only the key is released afterwards, so the test treats the value as borrowed; the
        // fixture's live-object check fails if Lookup handed out a reference of its own.
        CXTPMarkupObject* value = resources->Lookup(name);
        name->Release();
        ASSERT_NE(nullptr, value) << Narrow(key);
        EXPECT_EQ(nullptr, value->GetLogicalParent()) << Narrow(key);
    }
}

TEST_F(MarkupStyleTest, TriggersFollowTheirPropertyAndLocalValuesWin)
{
    ASSERT_EQ("", Build(L"<StackPanel><StackPanel.Resources><Style TargetType='TextBlock'>"
                        L"<Setter Property='Foreground' Value='Red'/>"
                        L"<Style.Triggers><Trigger Property='IsMouseOver' Value='True'><Trigger.Setters>"
                        L"<Setter Property='Foreground' Value='Lime'/></Trigger.Setters></Trigger>"
                        L"<Trigger Property='FontSize' Value='9'><Trigger.Setters>"
                        L"<Setter Property='Foreground' Value='Blue'/></Trigger.Setters></Trigger>"
                        L"</Style.Triggers></Style></StackPanel.Resources>"
                        L"<TextBlock x:Name='plain'/><TextBlock x:Name='small' FontSize='9'/>"
                        L"<TextBlock x:Name='local' Foreground='Black'/></StackPanel>"));
    // State right after the build: "small" starts with FontSize 9, so the second trigger is
    // already active and its Blue beats the style's Red setter, while "plain" matches no trigger
    // and shows Red.
    CXTPMarkupInputElement* plain = Find(L"plain");
    // Active right after the build: the initial FontSize matches.
    EXPECT_EQ(RGB(0, 0, 255), Foreground(Find(L"small")));
    EXPECT_EQ(RGB(255, 0, 0), Foreground(plain));

    // MarkupTrue is one of the shared values made once in MakeProcessStatics. Setting it activates
    // the first trigger, and Lime (RGB(0,255,0)) replaces Red.
    plain->SetValue(CXTPMarkupInputElement::m_pIsMouseOverProperty, MarkupTrue());
    EXPECT_EQ(RGB(0, 255, 0), Foreground(plain));
    // Setting null clears the local value, so IsMouseOver falls back to its default, the trigger's
    // setter is withdrawn and the style's Red shows again.
    plain->SetValue(CXTPMarkupInputElement::m_pIsMouseOverProperty, nullptr);
    EXPECT_EQ(RGB(255, 0, 0), Foreground(plain));

    // Two triggers at once: the later active one wins; leaving one keeps the other.
    CXTPMarkupInputElement* small = Find(L"small");
    // Both triggers are active now. The IsMouseOver one is listed first but became active last,
    // and its Lime wins, so "later" means last activated, not last listed.
    small->SetValue(CXTPMarkupInputElement::m_pIsMouseOverProperty, MarkupTrue());
    EXPECT_EQ(RGB(0, 255, 0), Foreground(small));
    small->SetValue(CXTPMarkupInputElement::m_pIsMouseOverProperty, nullptr);
    EXPECT_EQ(RGB(0, 0, 255), Foreground(small));
    // SetValue takes the new CXTPMarkupInt and the test never releases it. FontSize 10 no longer
    // matches the second trigger, so Blue goes and the plain setter's Red shows.
    small->SetValue(CXTPMarkupTextElement::m_pFontSizeProperty, new CXTPMarkupInt(10));
    EXPECT_EQ(RGB(255, 0, 0), Foreground(small));

    CXTPMarkupInputElement* local = Find(L"local");
    local->SetValue(CXTPMarkupInputElement::m_pIsMouseOverProperty, MarkupTrue());
    // A local Foreground beats even an active trigger: Black stays while IsMouseOver is true.
    EXPECT_EQ(RGB(0, 0, 0), Foreground(local));
    // IsMouseOver is cleared again before TearDown releases the tree.
    local->SetValue(CXTPMarkupInputElement::m_pIsMouseOverProperty, nullptr);
}

TEST_F(MarkupStyleTest, TriggersOfTheBaseStyleApplyToo)
{
    ASSERT_EQ("", Build(L"<StackPanel><StackPanel.Resources>"
                        L"<Style x:Key='base' TargetType='TextBlock'><Style.Triggers>"
                        L"<Trigger Property='IsMouseOver' Value='True'><Trigger.Setters>"
                        L"<Setter Property='FontSize' Value='30'/></Trigger.Setters></Trigger></Style.Triggers></Style>"
                        L"<Style x:Key='derived' TargetType='TextBlock' BasedOn='{StaticResource base}'>"
                        L"<Setter Property='FontSize' Value='10'/></Style>"
                        L"</StackPanel.Resources><TextBlock x:Name='t' Style='{StaticResource derived}'/></StackPanel>"));
    CXTPMarkupInputElement* block = Find(L"t");
    // The derived style's own setter gives 10; the base contributes no setter, only its trigger.
    EXPECT_EQ(10, FontSize(block));
    block->SetValue(CXTPMarkupInputElement::m_pIsMouseOverProperty, MarkupTrue());
    // The base style's trigger comes through BasedOn and beats the derived setter while it is
    // active: 30, then back to 10 once IsMouseOver is cleared.
    EXPECT_EQ(30, FontSize(block));
    block->SetValue(CXTPMarkupInputElement::m_pIsMouseOverProperty, nullptr);
    EXPECT_EQ(10, FontSize(block));
}

TEST_F(MarkupStyleTest, BuildErrors)
{
    // Each row names the message prefix the builder must report: a Setter without Property or
    // without Value, a property the target type lacks, an unqualified property with no TargetType,
    // a keyless entry, a duplicate key, a key that differs only in case, and an enum string that
    // does not convert.
    const struct {
        const wchar_t* text;
        const char* error;
    } cases[] = {
        {L"<TextBlock><TextBlock.Style><Style TargetType='TextBlock'><Setter Value='1'/></Style>"
         L"</TextBlock.Style></TextBlock>",
         "Must specify both Property and Value for Setter."},
        {L"<TextBlock><TextBlock.Style><Style TargetType='TextBlock'><Setter Property='FontSize'/></Style>"
         L"</TextBlock.Style></TextBlock>",
         "Must specify both Property and Value for Setter."},
        {L"<TextBlock><TextBlock.Style><Style TargetType='TextBlock'><Setter Property='Orientation' Value='1'/>"
         L"</Style></TextBlock.Style></TextBlock>",
         "Cannot find the Style Property 'Orientation'"},
        {L"<TextBlock><TextBlock.Style><Style><Setter Property='FontSize' Value='1'/>"
         L"</Style></TextBlock.Style></TextBlock>",
         "Cannot find the Style Property 'FontSize'"},
        {L"<StackPanel><StackPanel.Resources><SolidColorBrush Color='Red'/></StackPanel.Resources></StackPanel>",
         "Objects added to Dictionary must have Key attribute or some other type of associated Key"},
        {L"<StackPanel><StackPanel.Resources><SolidColorBrush x:Key='a' Color='Red'/>"
         L"<SolidColorBrush x:Key='a' Color='Blue'/></StackPanel.Resources></StackPanel>",
         "Dictionary key is already used. Key attributes must be unique."},
        {L"<StackPanel><StackPanel.Resources><SolidColorBrush x:Key='a' Color='Red'/></StackPanel.Resources>"
         L"<TextBlock Foreground='{StaticResource A}'/></StackPanel>",
         "Cannot find resource named 'A'. Resource names are case sensitive"},
        {L"<TextBlock><TextBlock.Style><Style TargetType='TextBlock'><Setter Property='FontWeight' Value='Fat'/>"
         L"</Style></TextBlock.Style></TextBlock>",
         "Cannot convert string in attribute 'FontWeight' to object of type 'CXTPMarkupEnum'"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(Narrow(row.text));
        const std::string error = Build(row.text);
        // The position is wherever the parser stood when the element closed; the message and the
        // line are what the rows pin down.
        EXPECT_EQ(row.error, error.substr(0, error.find(". Line 1, position "))) << error;
        EXPECT_NE(std::string::npos, error.find(". Line 1, position ")) << error;
    }
}

TEST_F(MarkupStyleTest, DefaultStyleOfTheHyperlink)
{
    ASSERT_EQ("", Build(L"<TextBlock><Hyperlink x:Name='h'>a</Hyperlink>"
                        L"<Hyperlink x:Name='g' Foreground='#00FF00' TextDecorations=''>b</Hyperlink></TextBlock>"));
    // With no style in the markup, "h" gets a blue Foreground, a Cursor value and the underline
    // decoration (enum 1), all from the Hyperlink type's default style.
    CXTPMarkupInputElement* link = Find(L"h");
    EXPECT_EQ(RGB(0, 0, 255), Foreground(link));
    const CXTPMarkupInt* cursor = MarkupDynamicCast<CXTPMarkupInt>(link->GetValue(CXTPMarkupInputElement::m_pCursorProperty));
    ASSERT_NE(nullptr, cursor);
    EXPECT_EQ(32649, static_cast<int>(*cursor));
    const CXTPMarkupEnum* underline =
        MarkupDynamicCast<CXTPMarkupEnum>(link->GetValue(CXTPMarkupTextElement::m_pTextDecorationsProperty));
    ASSERT_NE(nullptr, underline);
    EXPECT_EQ(1, static_cast<int>(*underline));
    // The default style's IsMouseOver trigger turns the link red while the value is set, and
    // clearing it brings blue back.
    link->SetValue(CXTPMarkupInputElement::m_pIsMouseOverProperty, MarkupTrue());
    EXPECT_EQ(RGB(255, 0, 0), Foreground(link));
    link->SetValue(CXTPMarkupInputElement::m_pIsMouseOverProperty, nullptr);
    EXPECT_EQ(RGB(0, 0, 255), Foreground(link));

    // Local values in markup override the default style.
    CXTPMarkupInputElement* green = Find(L"g");
    EXPECT_EQ(RGB(0, 255, 0), Foreground(green));
    // The TextDecorations written locally on "g" reads back as 0 instead of the default style's 1.
    const CXTPMarkupEnum* none =
        MarkupDynamicCast<CXTPMarkupEnum>(green->GetValue(CXTPMarkupTextElement::m_pTextDecorationsProperty));
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(0, static_cast<int>(*none));
}

// The triggers of a type's default style are not matched when the tree is built, only when their
// property changes; shown with a default style whose trigger matches the default value.
TEST_F(MarkupStyleTest, DefaultStyleTriggersWaitForTheirPropertyToChange)
{
    // Registration comes first, and the next line requires the type to have a default style by
    // then.
    CXTPMarkupType* type = CXTPMarkupHyperlink::MarkupType();
    CXTPMarkupType::RegisterProperties(type);
    ASSERT_NE(nullptr, type->GetDefaultStyle());
    // Guard that puts the original default style back when the test body ends, also after an
    // ASSERT failure, so later tests see the type's own style.
    struct Restore {
        CXTPMarkupType* type;
        CXTPMarkupObject* original;
        ~Restore()
        {
            type->SetDefaultStyle(original);
            MarkupRelease(original);
        }
    } restore{type, type->GetDefaultStyle()};
    // The extra reference keeps the original alive while the type holds the replacement; the
    // guard's MarkupRelease gives it back once SetDefaultStyle has restored it.
    restore.original->AddRef();

    // Replacement style: a blue Foreground setter, plus one trigger that sets green when
    // IsMouseOver equals False.
    CXTPMarkupStyle* style = new CXTPMarkupStyle();
    style->GetSetters()->Add(new CXTPMarkupSetter(CXTPMarkupTextElement::m_pForegroundProperty,
                                                  new CXTPMarkupSolidColorBrush(RGB(0, 0, 255))));
    CXTPMarkupTrigger* away = new CXTPMarkupTrigger(CXTPMarkupInputElement::m_pIsMouseOverProperty, MarkupFalse());
    away->AddSetter(new CXTPMarkupSetter(CXTPMarkupTextElement::m_pForegroundProperty,
                                         new CXTPMarkupSolidColorBrush(RGB(0, 255, 0))));
    CXTPMarkupTriggerCollection* triggers = new CXTPMarkupTriggerCollection();
    triggers->Add(away);
    style->SetValue(CXTPMarkupStyle::m_pTriggersProperty, triggers);
    type->SetDefaultStyle(style);
    // The type now holds the style, so the test drops its creation reference. The objects passed
    // to Add, AddSetter and SetValue are never released here, and the leak check expects their
    // owners to free them.
    style->Release();

    ASSERT_EQ("", Build(L"<TextBlock><Hyperlink x:Name='h'>a</Hyperlink></TextBlock>"));
    CXTPMarkupInputElement* link = Find(L"h");
    EXPECT_EQ(RGB(0, 0, 255), Foreground(link)) << "the trigger is not matched at build";
    // Going to True leaves the False trigger unmatched; only the later change back to False
    // matches it and shows green.
    link->SetValue(CXTPMarkupInputElement::m_pIsMouseOverProperty, MarkupTrue());
    EXPECT_EQ(RGB(0, 0, 255), Foreground(link));
    link->SetValue(CXTPMarkupInputElement::m_pIsMouseOverProperty, MarkupFalse());
    EXPECT_EQ(RGB(0, 255, 0), Foreground(link)) << "a change of its property matches it";
    // The tree is released while the test's style is still the type's default, before the guard at
    // the end of the scope restores the original.
    MarkupRelease(m_pRoot);
}

TEST_F(MarkupStyleTest, FindResourceStopsAfterAStyleAndLooksIntoAnElementsStyle)
{
    ASSERT_EQ("", Build(L"<StackPanel><StackPanel.Resources>"
                        L"<SolidColorBrush x:Key='outer' Color='Red'/>"
                        L"<Style x:Key='s' TargetType='TextBlock'><Style.Resources>"
                        L"<SolidColorBrush x:Key='inner' Color='Blue'/></Style.Resources></Style>"
                        L"</StackPanel.Resources><TextBlock x:Name='t' Style='{StaticResource s}'/></StackPanel>"));
    CXTPMarkupInputElement* block = Find(L"t");
    CXTPMarkupString* inner = CreateMarkupString(L"inner");
    CXTPMarkupString* outer = CreateMarkupString(L"outer");
    // From the element, lookup reaches both the resources of its style ("inner") and the enclosing
    // panel's dictionary ("outer").
    EXPECT_NE(nullptr, MarkupFindResource(block, inner));
    EXPECT_NE(nullptr, MarkupFindResource(block, outer));
    // From the style itself: its own resources, and nothing above it.
    CXTPMarkupObject* style = block->GetStyle();
    EXPECT_NE(nullptr, MarkupFindResource(style, inner));
    EXPECT_EQ(nullptr, MarkupFindResource(style, outer));
    // Only the keys are released; the resources found were only compared, never kept.
    inner->Release();
    outer->Release();
}

} // namespace
