#include "tests/hostile/markup/HostileMarkupGenerator.h"

#include "toolkit/markup/XTPMarkupBrush.h"
#include "toolkit/markup/XTPMarkupBuilder.h"
#include "toolkit/markup/XTPMarkupContext.h"
#include "toolkit/markup/XTPMarkupControl.h"
#include "toolkit/markup/XTPMarkupDecorator.h"
#include "toolkit/markup/XTPMarkupDependencyProperty.h"
#include "toolkit/markup/XTPMarkupGrid.h"
#include "toolkit/markup/XTPMarkupInline.h"
#include "toolkit/markup/XTPMarkupPanel.h"
#include "toolkit/markup/XTPMarkupTextBlock.h"
#include "toolkit/markup/XTPMarkupTypeRegistry.h"
#include "toolkit/markup/XTPMarkupUIElement.h"

#include <algorithm>
#include <cwchar>
#include <vector>

namespace hostile {

namespace {

// ---- The vocabulary ---------------------------------------------------------------------------

// Where an element class can stand in a document, by what it derives from.
enum class Place {
    Panel,       // a UI element that holds children
    Host,        // a UI element that holds one child
    TextHost,    // a text block: text and inlines
    Element,     // any other UI element: no content
    Span,        // an inline that holds inlines
    Run,         // an inline that holds text
    Brush,       // a background
    GradientStop,
    Definition,  // a grid's column or row
    Resource,    // anything else: a keyed resource
};

// What kind of value a property takes, by its value type: each kind adds its own boundary values to
// the ones every property gets.
enum class Kind { Number, Bool, Brush, Thickness, Path, Points, Doubles, Text, Style, Type, Event, Other };

struct Property {
    std::wstring name; // as written on the element
    Kind kind;
    // The boundary values of its kind that its converter takes (found once, when the vocabulary
    // is made): most documents use these, so that they reach layout and drawing.
    std::vector<std::wstring> accepted;
};

struct ElementClass {
    std::wstring tag;
    Place place;
    std::vector<Property> properties; // own and inherited, each name once
};

struct Vocabulary {
    std::vector<ElementClass> classes;
    std::vector<Property> attached; // written "Owner.Name", on any element
};

std::wstring WideOf(const wchar_t* text)
{
    return text ? std::wstring(text) : std::wstring();
}

bool Derives(const CXTPMarkupType* type, CXTPMarkupType* base)
{
    return CXTPMarkupType::IsDerivedFrom(type, base);
}

Place PlaceOf(const CXTPMarkupType* type)
{
    const std::wstring tag = WideOf(type->GetTag());
    if (Derives(type, CXTPMarkupPanel::MarkupType()))
        return Place::Panel;
    if (Derives(type, CXTPMarkupContentControl::MarkupType()) || Derives(type, CXTPMarkupBorder::MarkupType()) ||
        Derives(type, CXTPMarkupPage::MarkupType()))
        return Place::Host;
    if (Derives(type, CXTPMarkupTextBlock::MarkupType()))
        return Place::TextHost;
    if (Derives(type, CXTPMarkupUIElement::MarkupType()))
        return Place::Element;
    if (Derives(type, CXTPMarkupSpan::MarkupType()))
        return Place::Span;
    if (Derives(type, CXTPMarkupInline::MarkupType()))
        return Place::Run;
    if (Derives(type, CXTPMarkupBrush::MarkupType()))
        return Place::Brush;
    if (Derives(type, CXTPMarkupGradientStop::MarkupType()))
        return Place::GradientStop;
    if (Derives(type, CXTPMarkupDefinitionBase::MarkupType()) && tag != L"DefinitionBase")
        return Place::Definition;
    return Place::Resource;
}

Kind KindOf(const CXTPMarkupDependencyProperty* property)
{
    if (property->IsEvent())
        return Kind::Event;
    const CXTPMarkupType* type = property->GetPropertyType();
    const std::wstring name = type ? WideOf(type->GetTypeName()) : std::wstring();
    if (name == L"CXTPMarkupInt" || name == L"CXTPMarkupDouble" || name == L"CXTPMarkupEnum" ||
        name == L"CXTPMarkupGridLength")
        return Kind::Number;
    if (name == L"CXTPMarkupBool")
        return Kind::Bool;
    if (name == L"CXTPMarkupBrush" || name == L"CXTPMarkupColor")
        return Kind::Brush;
    if (name == L"CXTPMarkupThickness" || name == L"CXTPMarkupCornerRadius")
        return Kind::Thickness;
    if (name == L"CXTPMarkupPathGeometry")
        return Kind::Path;
    if (name == L"CXTPMarkupPointCollection")
        return Kind::Points;
    if (name == L"CXTPMarkupDoubleCollection")
        return Kind::Doubles;
    if (name == L"CXTPMarkupString")
        return Kind::Text;
    if (name == L"CXTPMarkupStyle")
        return Kind::Style;
    if (name == L"CXTPMarkupType")
        return Kind::Type;
    return Kind::Other;
}

Vocabulary MakeVocabulary()
{
    // The properties are registered when the first context is made; a generator may run first.
    RegisterMarkupTypesOnce();
    const std::vector<MarkupPropertyName> names = GetMarkupPropertyNames();
    Vocabulary vocabulary;
    std::vector<const CXTPMarkupType*> types;
    for (CXTPMarkupType* type = GetFirstMarkupType(); type; type = type->GetNextType()) {
        if (type->GetTag() && type->GetTag()[0] && FindMarkupType(type->GetTag()) == type)
            types.push_back(type);
    }
    std::sort(types.begin(), types.end(),
              [](const CXTPMarkupType* a, const CXTPMarkupType* b) { return wcscmp(a->GetTag(), b->GetTag()) < 0; });
    for (const CXTPMarkupType* type : types) {
        ElementClass element{type->GetTag(), PlaceOf(type), {}};
        for (const MarkupPropertyName& entry : names) {
            if (!entry.owner || !Derives(type, const_cast<CXTPMarkupType*>(entry.owner)))
                continue;
            const bool known = std::any_of(element.properties.begin(), element.properties.end(),
                                           [&](const Property& p) { return p.name == entry.name; });
            if (!known)
                element.properties.push_back({entry.name, KindOf(entry.property), {}});
        }
        // (every class has some, from the object base at least; one without could not be in focus)
        if (!element.properties.empty())
            vocabulary.classes.push_back(std::move(element));
    }
    for (const MarkupPropertyName& entry : names) {
        if (entry.property->IsAttached() && entry.owner && entry.owner->GetTag() && entry.owner->GetTag()[0])
            vocabulary.attached.push_back({WideOf(entry.owner->GetTag()) + L"." + entry.name, KindOf(entry.property), {}});
    }
    return vocabulary;
}

std::vector<std::wstring> ValuesOf(Kind kind);

// Which of the property's boundary values its converter takes, asked of the builder the parser
// uses (a refused value throws its build error).
std::vector<std::wstring> AcceptedValues(CXTPMarkupBuilder& builder, CXTPMarkupDependencyProperty* property, Kind kind)
{
    std::vector<std::wstring> accepted;
    if (!property || property->IsEvent())
        return accepted;
    for (const std::wstring& value : ValuesOf(kind)) {
        // Extensions are the builder's, not the converter's: they are tried in documents only.
        if (!value.empty() && value[0] == L'{')
            continue;
        CXTPMarkupString* text = new CXTPMarkupString(value.c_str());
        CXTPMarkupObject* converted = nullptr;
        try {
            converted = builder.ConvertValue(property, text);
        } catch (...) {
            converted = nullptr;
        }
        if (converted) {
            accepted.push_back(value);
            if (converted != text)
                converted->Release();
        }
        text->Release();
    }
    return accepted;
}

void FindAcceptedValues(Vocabulary& vocabulary)
{
    CXTPMarkupContext* context = CreateMarkupContext(nullptr);
    {
        CXTPMarkupBuilder builder(context);
        const std::vector<MarkupPropertyName> names = GetMarkupPropertyNames();
        auto lookup = [&names](const std::wstring& name, bool attached) -> CXTPMarkupDependencyProperty* {
            for (const MarkupPropertyName& entry : names) {
                const std::wstring full = attached && entry.owner && entry.owner->GetTag()
                                              ? WideOf(entry.owner->GetTag()) + L"." + entry.name
                                              : std::wstring(entry.name);
                if (full == name && (!attached || entry.property->IsAttached()))
                    return entry.property;
            }
            return nullptr;
        };
        for (ElementClass& element : vocabulary.classes) {
            const CXTPMarkupType* type = FindMarkupType(element.tag.c_str());
            for (Property& property : element.properties) {
                CXTPMarkupDependencyProperty* found =
                    type ? CXTPMarkupDependencyProperty::FindProperty(type, property.name.c_str()) : nullptr;
                property.accepted = AcceptedValues(builder, found, property.kind);
            }
        }
        for (Property& property : vocabulary.attached)
            property.accepted = AcceptedValues(builder, lookup(property.name, true), property.kind);
    }
    ReleaseMarkupContext(&context);
}

const Vocabulary& GetVocabulary()
{
    // Made once per process, on first use; never freed (a worker may be killed at any time).
    static const Vocabulary* vocabulary = [] {
        Vocabulary* made = new Vocabulary(MakeVocabulary());
        FindAcceptedValues(*made);
        return made;
    }();
    return *vocabulary;
}

// ---- Boundary values --------------------------------------------------------------------------

const std::wstring kForty = L"1234567890123456789012345678901234567890";

const std::vector<std::wstring>& CommonValues()
{
    static const std::vector<std::wstring> values = {
        L"0", L"-1", L"1", L"-2147483648", L"-2147483649", L"2147483647", L"2147483648", L"4294967296", L"NaN",
        L"1e308", L"-1e308", L"1.5", L"-0.5", kForty, L"-" + kForty, L"99999999in", L"2147483647pt",
        L"-2147483648cm", L"2147483647mm", L"1in", L"72pt", L"3cm", L"-5mm", L"Auto", L"",
        std::wstring(4096, L'9'), std::wstring(4096, L'x'), L"12abc", L"--1", L"+", L"#", L"{}{x}",
        L"{StaticResource missing}", L"{x:Static SystemColors.WindowBrush}",
        L"{StaticResource {x:Static SystemColors.ControlBrushKey}}",
        L"{StaticResource {StaticResource {StaticResource {x:Static SystemColors.ControlBrushKey}}}}",
        L"{x:Type Border}", L"{StaticResource brush}"};
    return values;
}

std::vector<std::wstring> KindValues(Kind kind)
{
    switch (kind) {
    case Kind::Number:
        return {L"Left", L"Center", L"Right", L"Stretch", L"Top", L"Bottom", L"Visible", L"Hidden", L"Collapsed",
                L"Wrap", L"Bold", L"Italic", L"Horizontal", L"Vertical", L"Uniform", L"UniformToFill", L"Fill",
                L"None", L"Hand", L"CharacterEllipsis", L"Underline", L"Round", L"*", L"2147483647*", L"-1*"};
    case Kind::Bool:
        return {L"True", L"False", L"true"};
    case Kind::Brush:
        return {L"Red", L"#FF00FF00", L"#80FF0000", L"#F", L"#GGHHII", L"#FFFFFFFFFF", L"Transparent",
                L"{x:Static SystemColors.ControlBrushKey}"};
    case Kind::Thickness:
        return {L"2147483647,-2147483648,0,1", L"1in, 99999999in, 1in, 1in", L"1,2", L"1,2,3,4,5",
                L"-2147483648, -2147483648, -2147483648, -2147483648", L"0,0,0,0"};
    case Kind::Path: {
        std::wstring many = L"M 0 0";
        for (int i = 0; i < 2000; ++i)
            many += L" l 1000000 -1000000";
        return {L"M 0 0 L " + kForty + L" -" + kForty + L" Z", L"M 0 0 l 2000000000 0 l 2000000000 0",
                L"F1 M0,0 C 1,1 2,2 3,3 S 4,4 5,5 z", L"M 0 0 Q 1 1 2 2", L"M 0 0 h 10 v 10 h -10 z", many,
                L"M -2147483649 2147483648 L 0 0", L"M,", L"M 1 1,, 2"};
    }
    case Kind::Points:
        return {L"0,0 2147483647,-2147483648", L"-2147483647,-2147483647 2147483647,2147483647", L"1,1 2",
                L"0,0 10,10 0,10", L"99999999999,0"};
    case Kind::Doubles:
        return {L"1 2 3", L"NaN 1e308", L"0 0", L"-1", L"1,2"};
    case Kind::Text:
        return {L"text", L"&lt;&amp;&gt;"};
    case Kind::Style:
        return {L"{StaticResource style}"};
    case Kind::Type:
        return {L"Border", L"NoSuchType", L"{x:Type TextBlock}"};
    case Kind::Event:
        return {L"OnClick"};
    case Kind::Other:
        break;
    }
    return {};
}

// Values the converters accept, at their edges: tiny positive numbers (far below a pixel), numbers
// just beyond the sizes the documents give their elements (20 x 20 and 40 x 20 boxes, the 640 x 480
// label), the largest ones that still parse, and the same on the negative side (a negative size,
// side or pen is subtracted from boxes, halved and offered to children). They let a document reach layout and drawing, where
// the refused values above stop at the parser.
std::vector<std::wstring> EdgeValues(Kind kind)
{
    static const std::vector<std::wstring> tiny = {L"0.000001", L"0.0000000001", L"0.01"};
    static const std::vector<std::wstring> beyond = {L"20.5", L"21", L"40.5", L"41", L"641", L"481"};
    static const std::vector<std::wstring> negative = {L"-0.000001", L"-1", L"-21", L"-41", L"-641", L"-1000000",
                                                       L"-2147483647", L"-2147483648"};
    std::vector<std::wstring> values;
    auto add = [&values](const std::vector<std::wstring>& more) { values.insert(values.end(), more.begin(), more.end()); };
    switch (kind) {
    case Kind::Number:
    case Kind::Other:
        add(tiny);
        add(beyond);
        add(negative);
        add({L"0.5", L"2", L"19", L"39", L"32767", L"32768", L"65536", L"1000000", L"1000000000", L"2147483646",
             L"-2147483647", L"-32769", L"0,0", L"0.5,0.5", L"41,21", L"0.000001,0.000001", L"1000000,-1000000"});
        break;
    case Kind::Bool:
        add({L"True", L"False", L"True", L"False"});
        break;
    case Kind::Brush:
        add({L"Blue", L"Black", L"White", L"#00000000", L"#01FF0000", L"#FE0000FF", L"#FFFFFFFF", L"#123456",
             L"#80FF0000", L"Green", L"Yellow", L"Transparent", L"{StaticResource gradient}"});
        break;
    case Kind::Thickness:
        add(tiny);
        add(beyond);
        add(negative);
        add({L"-1,-1,-1,-1", L"-41,-21,-41,-21", L"-2147483648,0,-2147483648,0", L"0,-2147483648,0,2147483647",
             L"-1000000,1000000,-1000000,1000000"});
        add({L"1", L"2", L"10", L"1000000", L"2147483646", L"1,1", L"21,11", L"0,0,41,21", L"41,21,41,21",
             L"1000000,0,1000000,0", L"0.000001,0.000001,0.000001,0.000001", L"20.5,10.5,20.5,10.5"});
        break;
    case Kind::Path:
        add({L"M 0 0 L 41 21", L"M 0 0 C 0.000001 0 1000000 1000000 40 20", L"M 0 0 L 0.000001 0.000001",
             L"M 0 0 h 2147483646", L"M 0 0 L 1000000 0 L 1000000 0.000001 Z", L"M 20 10 l 0.01 0.01 z",
             L"M 0 0 Q 1000000 1000000 41 21", L"M 0 0 L 40 0 L 40 20 L 0 20 Z"});
        break;
    case Kind::Points:
        add({L"0,0 41,21", L"0,0 0.000001,0.000001", L"0,0 1000000,0", L"0,0 2147483646,0 0,1", L"0,0 20.5,10.5",
             L"0,0 40,0 40,20 0,20", L"1000000,1000000 -1000000,-1000000"});
        break;
    case Kind::Doubles:
        add({L"0.000001", L"0.0000000001 1", L"1 0", L"0 0.000001", L"2147483646", L"0.5 0.5",
             L"1000000 0.000001", L"3", L"0.01", L"0.000001 0.000001 0.000001", L"41 21"});
        break;
    case Kind::Text:
        add({L"a", L"two words", L"0", L"41", L"0.000001", L"{}{escaped}", L"&#x41;&#x42;"});
        break;
    case Kind::Style:
    case Kind::Type:
        add({L"{x:Type TextBlock}", L"{x:Type Border}", L"Border", L"TextBlock"});
        break;
    case Kind::Event:
        add({L"OnClick", L"OnClick"});
        break;
    }
    return values;
}

// Properties that draw together with another: a value at an edge for one meets the other's at an
// edge in the same drawing call (a corner radius beside a border thickness, a dash array beside a
// stroke thickness on a long line). Each companion is written with a value picked from its list.
struct Companion {
    const wchar_t* name;
    std::vector<std::wstring> values;
};

std::vector<Companion> CompanionsOf(const std::wstring& property)
{
    const std::vector<std::wstring> thickness = {L"0.000001", L"1", L"3", L"21", L"41", L"1000000", L"2147483646",
                                                 L"2147483647", L"-1", L"-21", L"-2147483648"};
    const std::vector<std::wstring> radius = {L"0.000001", L"10", L"21", L"41", L"1000000", L"2147483646",
                                              L"1000000,0,2147483646,21"};
    const std::vector<std::wstring> dashes = {L"0.000001", L"0.0000000001 0.0000000001", L"0.01", L"1 0",
                                              L"0 0.000001", L"3"};
    const std::vector<std::wstring> along = {L"41", L"1000000", L"2147483646"};
    // Opaque, translucent and gradient strokes take different drawing roads (the gradient is a
    // resource of every document).
    const std::vector<std::wstring> brush = {L"Blue", L"#80FF0000", L"{StaticResource gradient}"};
    // Sizes that meet each other's limits: a minimum and a size of -2^31 make a maximum of -2^31
    // unless the limits are bounded.
    const std::vector<std::wstring> size = {L"-2147483648", L"-1", L"0", L"41", L"2147483647", L"Auto"};
    if (property == L"Width" || property == L"MinWidth" || property == L"MaxWidth")
        return {{L"Width", size}, {L"MinWidth", size}, {L"MaxWidth", size}, {L"HorizontalAlignment", {L"Center", L"Right"}}};
    if (property == L"Height" || property == L"MinHeight" || property == L"MaxHeight")
        return {{L"Height", size}, {L"MinHeight", size}, {L"MaxHeight", size}, {L"VerticalAlignment", {L"Center", L"Bottom"}}};
    if (property == L"ItemWidth" || property == L"ItemHeight")
        return {{property == L"ItemWidth" ? L"ItemHeight" : L"ItemWidth", size}};
    if (property == L"CornerRadius")
        return {{L"BorderThickness", thickness}, {L"BorderBrush", brush}, {L"Background", brush}};
    if (property == L"BorderThickness")
        return {{L"CornerRadius", radius}, {L"BorderBrush", brush}};
    if (property == L"StrokeDashArray")
        return {{L"StrokeThickness", thickness}, {L"Stroke", brush}, {L"X2", along}, {L"Y2", {L"0", L"1"}}};
    if (property == L"StrokeThickness")
        return {{L"StrokeDashArray", dashes}, {L"Stroke", brush}, {L"Fill", brush}, {L"X2", along}};
    if (property == L"RadiusX" || property == L"RadiusY")
        return {{property == L"RadiusX" ? L"RadiusY" : L"RadiusX", radius}, {L"Stroke", brush},
                {L"StrokeThickness", thickness}, {L"StrokeDashArray", dashes}};
    if (property == L"Stroke" || property == L"X2" || property == L"Points" || property == L"Data")
        return {{L"StrokeThickness", thickness}, {L"StrokeDashArray", dashes}};
    return {};
}

// Numbers that every number property takes (ints read their leading digits and saturate): the
// values of the attached properties, which should reach the layout more often than be refused.
const std::vector<std::wstring>& LayoutNumbers()
{
    static const std::vector<std::wstring> values = {
        L"0", L"-1", L"1", L"2", L"-2147483648", L"2147483647", L"2147483648", L"4294967296", kForty,
        L"99999999in", L"2147483647pt", L"-2147483648cm", L"1in", L"NaN", L"1e308", L"-1e308",
        L"0.000001", L"21", L"41", L"641", L"481", L"2147483646", L"1000000", L"0.5"};
    return values;
}

// The values tried for a property of the kind: its own first, those at the converters' edges, then
// those every property gets.
std::vector<std::wstring> ValuesOf(Kind kind)
{
    std::vector<std::wstring> values = KindValues(kind);
    const std::vector<std::wstring> edges = EdgeValues(kind);
    values.insert(values.end(), edges.begin(), edges.end());
    const std::vector<std::wstring>& common = CommonValues();
    values.insert(values.end(), common.begin(), common.end());
    return values;
}

// A value in an attribute: the boundary values hold no quote, but escape them all the same. Entity
// references that a value spells out on purpose ("&lt;") are kept.
std::wstring Attribute(const std::wstring& value)
{
    std::wstring text;
    for (wchar_t ch : value) {
        if (ch == L'\'')
            text += L"&apos;";
        else if (ch == L'<')
            text += L"&lt;";
        else
            text += ch;
    }
    return text;
}

// A value as the report shows it: long ones by their length.
std::string Shown(const std::wstring& value)
{
    std::string text;
    if (value.size() > 48) {
        text = std::string(value.begin(), value.begin() + 8);
        for (char& ch : text)
            ch = static_cast<char>(ch & 0x7F);
        return "'" + text + "...' (" + std::to_string(value.size()) + " characters)";
    }
    for (wchar_t ch : value)
        text += ch < 0x80 ? static_cast<char>(ch) : '?';
    return "'" + text + "'";
}

std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t ch : text)
        out += ch < 0x80 ? static_cast<char>(ch) : '?';
    return out;
}

uint64_t Mix(uint64_t x)
{
    // splitmix64
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// ---- Documents --------------------------------------------------------------------------------

enum DocumentForm { kAttribute, kSetter, kSelfFeeding, kFeedEachOther, kBasedOn, kResources, kForms };

const char* const kFormNames[kForms] = {"attribute", "style setter", "triggers that feed themselves",
                                        "triggers that feed each other", "BasedOn style with a trigger",
                                        "keyed style and resource references"};

const wchar_t* const kContainers[] = {L"Grid", L"DockPanel", L"Canvas", L"StackPanel", L"WrapPanel", L"UniformGrid",
                                      L"Border"};

std::wstring Setter(const std::wstring& property, const std::wstring& value)
{
    return L"<Setter Property='" + property + L"' Value='" + Attribute(value) + L"'/>";
}

std::wstring Trigger(const std::wstring& watched, const std::wstring& value, const std::wstring& set,
                     const std::wstring& setValue)
{
    return L"<Trigger Property='" + watched + L"' Value='" + Attribute(value) + L"'><Trigger.Setters>" +
           Setter(set, setValue) + L"</Trigger.Setters></Trigger>";
}

// What the focus element holds.
std::wstring ContentOf(Place place)
{
    switch (place) {
    case Place::Panel:
        // Children with margins, as a panel's children usually have: each subtracts its margin
        // from what the panel offers it.
        return L"<Border Width='20' Height='20' Background='Red' Margin='1'/><TextBlock Margin='2,0,-1,3'>cell"
               L"</TextBlock><Button Margin='1'>press</Button>";
    case Place::Host:
        return L"<TextBlock>content <Hyperlink>link</Hyperlink></TextBlock>";
    case Place::TextHost:
        return L"text <Bold>bold</Bold> <Hyperlink>link</Hyperlink> <Italic><Run>run</Run></Italic>";
    case Place::Span:
        return L"inner <Run>run</Run>";
    case Place::Run:
        return L"run text";
    default:
        return L"";
    }
}

std::wstring Element(const std::wstring& tag, const std::wstring& attributes, const std::wstring& content)
{
    if (content.empty())
        return L"<" + tag + attributes + L"/>";
    return L"<" + tag + attributes + L">" + content + L"</" + tag + L">";
}

} // namespace

uint64_t GeneratedMarkupPairCount()
{
    uint64_t pairs = 0;
    for (const ElementClass& element : GetVocabulary().classes)
        pairs += element.properties.size();
    return pairs;
}

uint64_t GeneratedMarkupClassCount()
{
    return GetVocabulary().classes.size();
}

GeneratedMarkup GenerateMarkupDocument(uint64_t number)
{
    const Vocabulary& vocabulary = GetVocabulary();
    GeneratedMarkup document;
    if (vocabulary.classes.empty())
        return document;
    // Consecutive documents take consecutive classes, so that any run of as many documents as there
    // are classes reaches each of them; each class then walks its properties, and each property its
    // values, starting at a value of its own.
    const uint64_t classCount = vocabulary.classes.size();
    const size_t classIndex = static_cast<size_t>(number % classCount);
    const ElementClass& focus = vocabulary.classes[classIndex];
    const uint64_t round = number / classCount;
    const size_t propertyIndex = static_cast<size_t>(round % focus.properties.size());
    const Property& property = focus.properties[propertyIndex];
    const uint64_t hash = Mix(number);
    // Three documents in four take values the converters accept (at their edges), so that they are
    // laid out and drawn; the fourth walks every boundary value, refused ones included. The other
    // values of a document (attached, sibling, partner) are accepted ones seven times in eight.
    const uint64_t choice = Mix(hash ^ 0xA5A5A5A5A5A5A5A5ull);
    auto prefer = [choice](const std::vector<std::wstring>& accepted, int shift, uint64_t outOf) {
        return !accepted.empty() && ((choice >> shift) % outOf) != 0;
    };
    const std::vector<std::wstring> allValues = ValuesOf(property.kind);
    const std::vector<std::wstring>& values = prefer(property.accepted, 0, 4) ? property.accepted : allValues;
    const size_t valueIndex =
        static_cast<size_t>((round / focus.properties.size() + propertyIndex * 5 + classIndex * 3) % values.size());
    const std::wstring& value = values[valueIndex];
    const std::wstring& otherValue = values[(valueIndex + 1) % values.size()];

    const DocumentForm form = static_cast<DocumentForm>(hash % kForms);
    const std::wstring container = kContainers[(hash >> 8) % (sizeof(kContainers) / sizeof(kContainers[0]))];
    const ElementClass& sibling = vocabulary.classes[(hash >> 16) % vocabulary.classes.size()];
    const Property* siblingProperty =
        sibling.properties.empty() ? nullptr : &sibling.properties[(hash >> 24) % sibling.properties.size()];
    // The sibling's value: one its kind is written with when it has such, else a number.
    std::vector<std::wstring> siblingValues;
    if (siblingProperty && prefer(siblingProperty->accepted, 8, 8)) {
        siblingValues = siblingProperty->accepted;
    } else if (siblingProperty) {
        siblingValues = KindValues(siblingProperty->kind);
        const std::vector<std::wstring> edges = EdgeValues(siblingProperty->kind);
        siblingValues.insert(siblingValues.end(), edges.begin(), edges.end());
    }
    if (siblingValues.empty())
        siblingValues = LayoutNumbers();
    const std::wstring& siblingValue = siblingValues[(hash >> 32) % siblingValues.size()];
    const std::vector<std::wstring>& numbers = LayoutNumbers();
    // The attached property: one of the container's own when it has any, else any.
    std::vector<const Property*> attached;
    for (const Property& candidate : vocabulary.attached) {
        if (candidate.name.compare(0, container.size() + 1, container + L".") == 0)
            attached.push_back(&candidate);
    }
    if (attached.empty()) {
        for (const Property& candidate : vocabulary.attached)
            attached.push_back(&candidate);
    }
    const Property* attachedProperty = attached.empty() ? nullptr : attached[(hash >> 40) % attached.size()];
    // (a side to dock to is a word; every other attached number takes numbers)
    static const std::vector<std::wstring> sides = {L"Left", L"Top", L"Right", L"Bottom", L"2147483647"};
    const std::vector<std::wstring> attachedValues =
        !attachedProperty                                                 ? numbers
        : attachedProperty->name.find(L".Dock") != std::wstring::npos    ? sides
        : prefer(attachedProperty->accepted, 16, 8)                       ? attachedProperty->accepted
        : attachedProperty->kind != Kind::Number && !KindValues(attachedProperty->kind).empty()
            ? KindValues(attachedProperty->kind)
            : numbers;
    const std::wstring& attachedValue = attachedValues[(hash >> 48) % attachedValues.size()];
    // A second property of the focus class, for triggers that feed each other.
    const Property& partner = focus.properties[(propertyIndex + 1 + (hash >> 56) % focus.properties.size()) %
                                              focus.properties.size()];
    const std::vector<std::wstring> partnerValues = prefer(partner.accepted, 24, 8) ? partner.accepted : ValuesOf(partner.kind);
    const std::wstring& partnerValue = partnerValues[(hash >> 4) % partnerValues.size()];
    const std::wstring& partnerOther = partnerValues[((hash >> 4) + 1) % partnerValues.size()];

    // The style and the focus element's own attributes, by form.
    std::wstring resources = L"<SolidColorBrush x:Key='brush' Color='Red'/><LinearGradientBrush x:Key='gradient'>"
                             L"<GradientStop Color='#80FF0000' Offset='0'/><GradientStop Color='Blue' Offset='1'/>"
                             L"</LinearGradientBrush>";
    std::wstring attributes;
    const std::wstring styleHead = L"<Style TargetType='" + focus.tag + L"'>";
    switch (form) {
    case kAttribute:
        attributes = L" " + property.name + L"='" + Attribute(value) + L"'";
        break;
    case kSetter:
        resources += styleHead + Setter(property.name, value) + L"</Style>";
        break;
    case kSelfFeeding:
        resources += styleHead + Setter(property.name, value) + L"<Style.Triggers>" +
                     Trigger(property.name, value, property.name, otherValue) +
                     Trigger(property.name, otherValue, property.name, value) + L"</Style.Triggers></Style>";
        break;
    case kFeedEachOther:
        resources += styleHead + Setter(property.name, value) + L"<Style.Triggers>" +
                     Trigger(property.name, value, partner.name, partnerValue) +
                     Trigger(partner.name, partnerValue, property.name, otherValue) +
                     Trigger(property.name, otherValue, partner.name, partnerOther) +
                     Trigger(partner.name, partnerOther, property.name, value) + L"</Style.Triggers></Style>";
        break;
    case kBasedOn:
        resources += L"<Style x:Key='base' TargetType='" + focus.tag + L"'>" + Setter(property.name, value) +
                     L"</Style><Style x:Key='derived' TargetType='" + focus.tag +
                     L"' BasedOn='{StaticResource base}'><Style.Triggers>" +
                     Trigger(L"IsMouseOver", L"True", property.name, otherValue) + L"</Style.Triggers></Style>";
        attributes = L" Style='{StaticResource derived}'";
        break;
    case kResources:
        resources += L"<Style x:Key='style' TargetType='" + focus.tag + L"'>" + Setter(property.name, value) +
                     L"</Style>";
        attributes = L" Style='{StaticResource style}' Tag='{StaticResource brush}'";
        break;
    case kForms:
        break;
    }

    // The properties that draw with the one in focus, where the class has them, and a size of the
    // element's own that values just beyond it can exceed (unless the focus is that size).
    std::string companionText;
    const bool drawn = focus.place == Place::Panel || focus.place == Place::Host || focus.place == Place::TextHost ||
                       focus.place == Place::Element;
    if (drawn) {
        auto has = [&focus](const std::wstring& name) {
            return std::any_of(focus.properties.begin(), focus.properties.end(),
                               [&name](const Property& p) { return p.name == name; });
        };
        uint64_t pick = Mix(hash);
        for (const Companion& companion : CompanionsOf(property.name)) {
            if (!has(companion.name) || companion.name == property.name)
                continue;
            const std::wstring& chosen = companion.values[pick % companion.values.size()];
            pick = Mix(pick);
            attributes += L" " + std::wstring(companion.name) + L"='" + Attribute(chosen) + L"'";
            companionText += " " + Narrow(companion.name) + "=" + Shown(chosen);
        }
        const bool sized = attributes.find(L" Width='") != std::wstring::npos ||
                           attributes.find(L" Height='") != std::wstring::npos;
        if (!companionText.empty() && !sized && property.name != L"Width" && property.name != L"Height" &&
            has(L"Width") && has(L"Height")) {
            attributes += L" Width='40' Height='20'";
            companionText += " Width='40' Height='20'";
        }
    }

    std::wstring attachedText;
    if (attachedProperty)
        attachedText = L" " + attachedProperty->name + L"='" + Attribute(attachedValue) + L"'";

    // The focus element where its class can stand.
    std::wstring body;
    switch (focus.place) {
    case Place::Panel:
    case Place::Host:
    case Place::TextHost:
    case Place::Element:
        body = Element(focus.tag, attributes + attachedText, ContentOf(focus.place));
        break;
    case Place::Span:
    case Place::Run:
        body = L"<TextBlock" + attachedText + L">before " + Element(focus.tag, attributes, ContentOf(focus.place)) +
               L" after</TextBlock>";
        break;
    case Place::Brush:
        body = L"<Border Width='40' Height='20'" + attachedText + L"><Border.Background>" +
               Element(focus.tag, attributes, L"") + L"</Border.Background></Border>";
        break;
    case Place::GradientStop:
        body = L"<Border Width='40' Height='20'" + attachedText +
               L"><Border.Background><LinearGradientBrush><LinearGradientBrush.GradientStops>"
               L"<GradientStop Color='Red' Offset='0'/>" +
               Element(focus.tag, attributes, L"") +
               L"</LinearGradientBrush.GradientStops></LinearGradientBrush></Border.Background></Border>";
        break;
    case Place::Definition: {
        const std::wstring collection = focus.tag == L"RowDefinition" ? L"Grid.RowDefinitions" : L"Grid.ColumnDefinitions";
        const std::wstring other = focus.tag == L"RowDefinition" ? L"RowDefinition" : L"ColumnDefinition";
        body = L"<Grid" + attachedText + L"><" + collection + L">" + Element(focus.tag, attributes, L"") + L"<" +
               other + L"/></" + collection + L"><Border Background='Red' Grid.Row='1' Grid.Column='1'/>"
               L"<TextBlock>cell</TextBlock></Grid>";
        break;
    }
    case Place::Resource:
        body = L"<Border" + attachedText + L"><Border.Resources>" +
               Element(focus.tag, L" x:Key='focus'" + attributes, L"") + L"</Border.Resources></Border>";
        break;
    }

    // A sibling of another class, side by side (a border holds one child: it gets none).
    std::wstring siblingText;
    if (container != L"Border" &&
        (sibling.place == Place::Panel || sibling.place == Place::Host || sibling.place == Place::TextHost ||
         sibling.place == Place::Element)) {
        std::wstring siblingAttributes =
            siblingProperty ? L" " + siblingProperty->name + L"='" + Attribute(siblingValue) + L"'" : L"";
        // (a panel's child with a margin, unless the margin is what it sets)
        if (!siblingProperty || siblingProperty->name != L"Margin")
            siblingAttributes += L" Margin='1'";
        siblingText = Element(sibling.tag, siblingAttributes, ContentOf(sibling.place));
    }
    std::wstring definitions;
    if (container == L"Grid")
        definitions = L"<Grid.ColumnDefinitions><ColumnDefinition Width='Auto'/><ColumnDefinition Width='*'/>"
                      L"</Grid.ColumnDefinitions><Grid.RowDefinitions><RowDefinition Height='*'/>"
                      L"<RowDefinition Height='40'/></Grid.RowDefinitions>";
    const std::wstring resourcesElement = container + L".Resources";
    document.text = L"<" + container + L" xmlns='http://schemas.microsoft.com/winfx/2006/xaml/presentation' "
                    L"xmlns:x='http://schemas.microsoft.com/winfx/2006/xaml'><" + resourcesElement + L">" + resources +
                    L"</" + resourcesElement + L">" + definitions + body + siblingText + L"</" + container + L">";

    document.description = "generated document " + std::to_string(number) + ": <" + Narrow(focus.tag) + "> " +
                           Narrow(property.name) + "=" + Shown(value) + " as " + kFormNames[form];
    if (form == kSelfFeeding || form == kBasedOn)
        document.description += " (and " + Shown(otherValue) + ")";
    if (form == kFeedEachOther)
        document.description += " with " + Narrow(partner.name) + "=" + Shown(partnerValue) + "/" + Shown(partnerOther);
    if (!companionText.empty())
        document.description += ", drawn with" + companionText;
    document.description += ", in <" + Narrow(container) + ">";
    if (attachedProperty)
        document.description += " with " + Narrow(attachedProperty->name) + "=" + Shown(attachedValue);
    if (!siblingText.empty())
        document.description += ", beside <" + Narrow(sibling.tag) + ">" +
                                (siblingProperty ? " " + Narrow(siblingProperty->name) + "=" + Shown(siblingValue) : "");
    return document;
}

} // namespace hostile
