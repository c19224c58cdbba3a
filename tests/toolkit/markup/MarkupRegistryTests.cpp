// The type registry in a program that links the markup library and nothing else of the toolkit:
// every type of the tag table is found without being named first, registrars run once with bases
// first, and the exit-time teardown frees everything exactly once.

#include "toolkit/markup/XTPMarkupCollection.h"
#include "toolkit/markup/XTPMarkupDependencyProperty.h"
#include "toolkit/markup/XTPMarkupTypeRegistry.h"
#include "toolkit/markup/XTPMarkupValues.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Lookup runs before any test names a markup class, so a hit shows that the tag table's types
// already exist. The checks also show that matching is exact and case-sensitive: a different case,
// a trailing space, an empty string, a null pointer and the class name each give null.
TEST(MarkupRegistry, FindsTagsCaseSensitivelyAndNeverByClassName)
{
    // Nothing has named a markup class yet: the lookup alone must find the table's types.
    CXTPMarkupType* color = FindMarkupType(L"Color");
    // ASSERT rather than EXPECT, so a null result ends the test before GetTypeName dereferences
    // it.
    ASSERT_NE(nullptr, color);
    EXPECT_STREQ(L"CXTPMarkupColor", color->GetTypeName());
    // The lookup returns the same object as the class's static MarkupType(), not a second type for
    // the same class.
    EXPECT_EQ(CXTPMarkupColor::MarkupType(), color);
    EXPECT_EQ(CXTPMarkupDoubleCollection::MarkupType(), FindMarkupType(L"DoubleCollection"));
    EXPECT_EQ(nullptr, FindMarkupType(L"color"));
    EXPECT_EQ(nullptr, FindMarkupType(L"COLOR"));
    EXPECT_EQ(nullptr, FindMarkupType(L""));
    EXPECT_EQ(nullptr, FindMarkupType(nullptr));
    EXPECT_EQ(nullptr, FindMarkupType(L"CXTPMarkupColor"));
    EXPECT_EQ(nullptr, FindMarkupType(L"Color "));
}

// ButtonBase and ToggleButton are in the type list checked below, yet neither has a tag of its
// own.
TEST(MarkupRegistry, ButtonTagsNameTheirClassesAndTheBasesHaveNoTag)
{
    const struct {
        const wchar_t* tag;
        const wchar_t* className;
    } tags[] = {{L"Button", L"CXTPMarkupButton"}, {L"CheckBox", L"CXTPMarkupCheckBox"},
                {L"RadioButton", L"CXTPMarkupRadioButton"}};
    for (const auto& entry : tags) {
        const CXTPMarkupType* type = FindMarkupType(entry.tag);
        // ASSERT leaves the whole test on the first missing tag and prints that tag.
        ASSERT_NE(nullptr, type) << testing::PrintToString(std::wstring(entry.tag));
        EXPECT_STREQ(entry.className, type->GetTypeName());
        // A class name never works as a tag, even for classes whose tag is a suffix of it.
        EXPECT_EQ(nullptr, FindMarkupType(entry.className));
    }
    EXPECT_EQ(nullptr, FindMarkupType(L"button"));
    EXPECT_EQ(nullptr, FindMarkupType(L"ButtonBase"));
    EXPECT_EQ(nullptr, FindMarkupType(L"ToggleButton"));
}

TEST(MarkupRegistry, ListsEveryTypeOfTheTableOnceNewestFirst)
{
    std::vector<std::wstring> names;
    // The types form a singly linked list that starts at GetFirstMarkupType and ends when
    // GetNextType returns null.
    for (CXTPMarkupType* type = GetFirstMarkupType(); type; type = type->GetNextType())
        names.push_back(type->GetTypeName());
    // The tag table's order reversed, after the types of the library that the table does not list.
    const std::vector<std::wstring> expected = {
        L"CXTPMarkupFont", L"CXTPMarkupActiveTriggerCollection", L"CXTPMarkupUIElementCollection",
        L"CXTPMarkupDelegate", L"CXTPMarkupRoutedEvent", L"CXTPMarkupThickness", L"CXTPMarkupKeyboardNavigation",
        L"CXTPMarkupFrameworkElement", L"CXTPMarkupBorder", L"CXTPMarkupCanvas", L"CXTPMarkupGrid",
        L"CXTPMarkupColumnDefinitionCollection", L"CXTPMarkupRowDefinitionCollection",
        L"CXTPMarkupDefinitionCollection", L"CXTPMarkupRowDefinition", L"CXTPMarkupColumnDefinition",
        L"CXTPMarkupDefinitionBase", L"CXTPMarkupGridLength", L"CXTPMarkupImage", L"CXTPMarkupPanel",
        L"CXTPMarkupContentControl", L"CXTPMarkupControl", L"CXTPMarkupRadioButton", L"CXTPMarkupCheckBox",
        L"CXTPMarkupToggleButton", L"CXTPMarkupButton", L"CXTPMarkupButtonBase", L"CXTPMarkupWindowContainer",
        L"CXTPMarkupPage", L"CXTPMarkupPath", L"CXTPMarkupPathGeometry", L"CXTPMarkupLine", L"CXTPMarkupEllipse",
        L"CXTPMarkupRectangle", L"CXTPMarkupPolyline", L"CXTPMarkupPolygon", L"CXTPMarkupPointCollection",
        L"CXTPMarkupShape", L"CXTPMarkupTextBlock", L"CXTPMarkupScrollViewer", L"CXTPMarkupScrollBarGripper",
        L"CXTPMarkupScrollBar", L"CXTPMarkupTriggerCollection", L"CXTPMarkupTrigger", L"CXTPMarkupStyle",
        L"CXTPMarkupSetterColection", L"CXTPMarkupSetter", L"CXTPMarkupResourceDictionary",
        L"CXTPMarkupUniformGrid", L"CXTPMarkupDockPanel", L"CXTPMarkupWrapPanel", L"CXTPMarkupStackPanel",
        L"CXTPMarkupInputElement", L"CXTPMarkupBrushKey", L"CXTPMarkupColorKey", L"CXTPMarkupObjectProperty",
        L"CXTPMarkupUIElement", L"CXTPMarkupVisual", L"CXTPMarkupLinearGradientBrush", L"CXTPMarkupGradientStops",
        L"CXTPMarkupGradientStop", L"CXTPMarkupPoint", L"CXTPMarkupSolidColorBrush", L"CXTPMarkupBrush",
        L"CXTPMarkupDoubleCollection", L"CXTPMarkupCollection", L"CXTPMarkupString", L"CXTPMarkupColor",
        L"CXTPMarkupBool", L"CXTPMarkupEnum", L"CXTPMarkupDouble", L"CXTPMarkupInt", L"CXTPMarkupObject",
        L"CXTPMarkupType", L"CXTPMarkupDependencyProperty", L"CXTPMarkupInlineUIContainer", L"CXTPMarkupUnderline",
        L"CXTPMarkupItalic", L"CXTPMarkupHyperlink", L"CXTPMarkupBold", L"CXTPMarkupSpan",
        L"CXTPMarkupInlineCollection", L"CXTPMarkupLineBreak", L"CXTPMarkupRun", L"CXTPMarkupInline",
        L"CXTPMarkupTextElement", L"CXTPMarkupFrameworkContentElement",
    };
    // Whole-vector equality checks count and order together, so a type listed twice, missing, or
    // out of place fails here.
    EXPECT_EQ(expected, names);

    // Bases as the table gives them.
    const std::map<std::wstring, std::wstring> derived = {
        {L"CXTPMarkupSolidColorBrush", L"CXTPMarkupBrush"},
        {L"CXTPMarkupLinearGradientBrush", L"CXTPMarkupBrush"},
        {L"CXTPMarkupGradientStops", L"CXTPMarkupCollection"},
        {L"CXTPMarkupRoutedEvent", L"CXTPMarkupDependencyProperty"},
        {L"CXTPMarkupVisual", L"CXTPMarkupInputElement"},
        {L"CXTPMarkupUIElement", L"CXTPMarkupVisual"},
        {L"CXTPMarkupFrameworkElement", L"CXTPMarkupUIElement"},
        {L"CXTPMarkupUIElementCollection", L"CXTPMarkupCollection"},
        {L"CXTPMarkupPanel", L"CXTPMarkupFrameworkElement"},
        {L"CXTPMarkupStackPanel", L"CXTPMarkupPanel"},
        {L"CXTPMarkupWrapPanel", L"CXTPMarkupPanel"},
        {L"CXTPMarkupDockPanel", L"CXTPMarkupPanel"},
        {L"CXTPMarkupUniformGrid", L"CXTPMarkupPanel"},
        {L"CXTPMarkupCanvas", L"CXTPMarkupPanel"},
        {L"CXTPMarkupSetterColection", L"CXTPMarkupCollection"},
        {L"CXTPMarkupTriggerCollection", L"CXTPMarkupCollection"},
        {L"CXTPMarkupActiveTriggerCollection", L"CXTPMarkupTriggerCollection"},
        {L"CXTPMarkupFrameworkContentElement", L"CXTPMarkupInputElement"},
        {L"CXTPMarkupTextElement", L"CXTPMarkupFrameworkContentElement"},
        {L"CXTPMarkupInline", L"CXTPMarkupTextElement"},
        {L"CXTPMarkupRun", L"CXTPMarkupInline"},
        {L"CXTPMarkupLineBreak", L"CXTPMarkupRun"},
        {L"CXTPMarkupInlineCollection", L"CXTPMarkupCollection"},
        {L"CXTPMarkupSpan", L"CXTPMarkupInline"},
        {L"CXTPMarkupBold", L"CXTPMarkupSpan"},
        {L"CXTPMarkupItalic", L"CXTPMarkupSpan"},
        {L"CXTPMarkupUnderline", L"CXTPMarkupSpan"},
        {L"CXTPMarkupHyperlink", L"CXTPMarkupSpan"},
        {L"CXTPMarkupInlineUIContainer", L"CXTPMarkupInline"},
        {L"CXTPMarkupTextBlock", L"CXTPMarkupFrameworkElement"},
        {L"CXTPMarkupBorder", L"CXTPMarkupFrameworkElement"},
        {L"CXTPMarkupPage", L"CXTPMarkupFrameworkElement"},
        {L"CXTPMarkupControl", L"CXTPMarkupFrameworkElement"},
        {L"CXTPMarkupContentControl", L"CXTPMarkupControl"},
        {L"CXTPMarkupWindowContainer", L"CXTPMarkupFrameworkElement"},
        {L"CXTPMarkupButtonBase", L"CXTPMarkupContentControl"},
        {L"CXTPMarkupButton", L"CXTPMarkupButtonBase"},
        {L"CXTPMarkupToggleButton", L"CXTPMarkupButtonBase"},
        {L"CXTPMarkupCheckBox", L"CXTPMarkupToggleButton"},
        {L"CXTPMarkupRadioButton", L"CXTPMarkupToggleButton"},
        {L"CXTPMarkupColumnDefinition", L"CXTPMarkupDefinitionBase"},
        {L"CXTPMarkupRowDefinition", L"CXTPMarkupDefinitionBase"},
        {L"CXTPMarkupDefinitionCollection", L"CXTPMarkupCollection"},
        {L"CXTPMarkupColumnDefinitionCollection", L"CXTPMarkupDefinitionCollection"},
        {L"CXTPMarkupRowDefinitionCollection", L"CXTPMarkupDefinitionCollection"},
        {L"CXTPMarkupGrid", L"CXTPMarkupPanel"},
        {L"CXTPMarkupShape", L"CXTPMarkupFrameworkElement"},
        {L"CXTPMarkupRectangle", L"CXTPMarkupShape"},
        {L"CXTPMarkupEllipse", L"CXTPMarkupShape"},
        {L"CXTPMarkupLine", L"CXTPMarkupShape"},
        {L"CXTPMarkupPolyline", L"CXTPMarkupShape"},
        {L"CXTPMarkupPolygon", L"CXTPMarkupShape"},
        {L"CXTPMarkupPath", L"CXTPMarkupShape"},
        {L"CXTPMarkupImage", L"CXTPMarkupFrameworkElement"},
        {L"CXTPMarkupScrollBar", L"CXTPMarkupControl"},
        {L"CXTPMarkupScrollBarGripper", L"CXTPMarkupUIElement"},
        {L"CXTPMarkupScrollViewer", L"CXTPMarkupContentControl"},
    };
    // A second walk over the same list, checking each listed type's base against one of three
    // cases.
    for (CXTPMarkupType* type = GetFirstMarkupType(); type; type = type->GetNextType()) {
        const std::wstring name = type->GetTypeName();
        const CXTPMarkupType* base = type->GetBaseType();
        // CXTPMarkupObject is the one root, the only type expected to have no base.
        if (type == CXTPMarkupObject::MarkupType())
            EXPECT_EQ(nullptr, base);
        else if (derived.count(name))
            EXPECT_EQ(derived.at(name), base->GetTypeName()) << testing::PrintToString(name);
        else
            EXPECT_EQ(CXTPMarkupObject::MarkupType(), base) << testing::PrintToString(name);
    }
}

// Records each fixture registrar in call order. It is shared by the tests below and is not cleared
// before the first of them, so that test's expectation depends on the fixture registrars not
// having run yet.
std::vector<std::wstring> g_registrations;

// A fixture base whose registrar only records "base", so the order of registration can be seen.
class CFixtureBase : public CXTPMarkupObject {
    DECLARE_MARKUPCLASS(CFixtureBase)
public:
    static void RegisterMarkupClass() { g_registrations.push_back(L"base"); }
};
// The macro takes the tag, the class, its base class, a factory and a registrar.
IMPLEMENT_MARKUPCLASS(L"FixtureBase", CFixtureBase, CXTPMarkupObject, &CreateMarkupObject<CFixtureBase>,
                      &CFixtureBase::RegisterMarkupClass)

class CFixtureDerived : public CFixtureBase {
    DECLARE_MARKUPCLASS(CFixtureDerived)
public:
    static void RegisterMarkupClass() { g_registrations.push_back(L"derived"); }
};
// Uses the same tag as CFixtureLater, for the replacement test further down.
IMPLEMENT_MARKUPCLASS(L"FixtureTag", CFixtureDerived, CFixtureBase, &CreateMarkupObject<CFixtureDerived>,
                      &CFixtureDerived::RegisterMarkupClass)

class CFixtureLater : public CXTPMarkupObject {
    DECLARE_MARKUPCLASS(CFixtureLater)
};
// Passes no registrar, so registering this type adds nothing to g_registrations.
IMPLEMENT_MARKUPCLASS(L"FixtureTag", CFixtureLater, CXTPMarkupObject, &CreateMarkupObject<CFixtureLater>, nullptr)

class CFixtureAfter : public CXTPMarkupObject {
    DECLARE_MARKUPCLASS(CFixtureAfter)
public:
    static void RegisterMarkupClass() { g_registrations.push_back(L"after"); }
};
// No test touches this type before ATypeMadeAfterTheOneTimeRegistrationIsRegisteredOnlyWhenAsked,
// so its type is made only after the one-time registration has run.
IMPLEMENT_MARKUPCLASS(L"FixtureAfter", CFixtureAfter, CXTPMarkupObject, &CreateMarkupObject<CFixtureAfter>,
                      &CFixtureAfter::RegisterMarkupClass)

TEST(MarkupRegistry, RegistrarsRunOnceWithBasesFirst)
{
    // The derived type exists before its base; registration still reaches the base first.
    CFixtureDerived::MarkupType();
    // The walk covers every type made so far. The library's own registrars do not write to
    // g_registrations, so only the two fixture entries appear, and CFixtureAfter is absent because
    // its type does not exist yet.
    RegisterMarkupTypesOnce();
    EXPECT_EQ((std::vector<std::wstring>{L"base", L"derived"}), g_registrations);
    EXPECT_TRUE(CFixtureDerived::MarkupType()->IsRegistered());

    // Repeating the one-time call, registering all types, and registering the derived type
    // directly must each leave the count at 2.
    RegisterMarkupTypesOnce();
    RegisterAllMarkupTypes();
    CXTPMarkupType::RegisterProperties(CFixtureDerived::MarkupType());
    EXPECT_EQ(2u, g_registrations.size()) << "no registrar runs twice";

    // The first properties of the process are the object's own, in the walk's order.
    EXPECT_EQ(0, CXTPMarkupObject::m_pNameProperty->GetIndex());
    EXPECT_EQ(1, CXTPMarkupObject::m_pKeyProperty->GetIndex());
    // Looking up Name from the derived type returns the property declared on CXTPMarkupObject.
    EXPECT_EQ(CXTPMarkupObject::m_pNameProperty,
              CXTPMarkupDependencyProperty::FindProperty(CFixtureDerived::MarkupType(), L"Name"));
}

// The registrars run in the one-time walk over the types made so far; a type made later is listed
// and found by its tag, and its registrar waits until someone registers it.
TEST(MarkupRegistry, ATypeMadeAfterTheOneTimeRegistrationIsRegisteredOnlyWhenAsked)
{
    // Makes sure the one-time walk has happened, whatever order the tests run in.
    RegisterMarkupTypesOnce();
    // Clears the fixture entries left by the earlier test, so only this test's registrar can show
    // up.
    g_registrations.clear();
    // The first call to MarkupType() creates the type, after the one-time walk is over.
    CXTPMarkupType* after = CFixtureAfter::MarkupType();
    // A new type is listed and findable by its tag at once, before it is registered.
    EXPECT_EQ(after, FindMarkupType(L"FixtureAfter"));
    EXPECT_FALSE(after->IsRegistered());
    EXPECT_TRUE(g_registrations.empty());
    // The one-time call is already spent, so it does not pick up the new type.
    RegisterMarkupTypesOnce();
    EXPECT_FALSE(after->IsRegistered()) << "the one-time registration has run already";
    // Registering this one type directly runs its registrar exactly once.
    CXTPMarkupType::RegisterProperties(after);
    EXPECT_TRUE(after->IsRegistered());
    EXPECT_EQ((std::vector<std::wstring>{L"after"}), g_registrations);
}

TEST(MarkupRegistry, LaterTagReplacesEarlierOneButBothStayListed)
{
    // Makes the derived type first, so "FixtureTag" is bound to it before CFixtureLater's type
    // exists.
    CFixtureDerived::MarkupType();
    EXPECT_EQ(CFixtureDerived::MarkupType(), FindMarkupType(L"FixtureTag"));
    // Creating the second type with the same tag moves the tag lookup to it.
    CFixtureLater::MarkupType();
    EXPECT_EQ(CFixtureLater::MarkupType(), FindMarkupType(L"FixtureTag"));
    // Counts the list entries that are either fixture type; 2 shows the earlier type stays listed
    // after losing its tag.
    int listed = 0;
    for (CXTPMarkupType* type = GetFirstMarkupType(); type; type = type->GetNextType())
        listed += type == CFixtureDerived::MarkupType() || type == CFixtureLater::MarkupType();
    EXPECT_EQ(2, listed);
}

TEST(MarkupRegistry, TeardownFreesEverythingOnceAndStartsAfresh)
{
    // Clears whatever the earlier tests left, so the live-object counts below cover only this
    // test.
    ReleaseMarkupStatics();
    ASSERT_EQ(0, CXTPMarkupObject::GetLiveObjectCount());

    // Types, properties with defaults, shared values and a few objects that come and go.
    RegisterMarkupTypesOnce();
    // Makes the fixture type anew after the teardown.
    CFixtureDerived::MarkupType();
    // A property with a default value. Teardown must free the property, its metadata and the
    // default for the count to reach zero.
    CXTPMarkupDependencyProperty::RegisterProperty(
        L"WithDefault", CXTPMarkupBool::MarkupType(), CFixtureBase::MarkupType(),
        new CXTPMarkupPropertyMetadata(MarkupTrue()));
    // A collection with an enum, two strings and an object whose Name is an empty string.
    CXTPMarkupCollection* items = new CXTPMarkupCollection();
    items->Add(CreateMarkupEnum(3));
    items->Add(CreateMarkupString(L" "));
    items->Add(CreateMarkupString(L"text"));
    CXTPMarkupObject* object = CFixtureBase::MarkupType()->CreateObject();
    object->SetValue(CXTPMarkupObject::m_pNameProperty, CreateMarkupString(L""));
    items->Add(object);
    // Only a lower bound is checked: the count includes the types, the properties and the shared
    // values, not just these few objects.
    EXPECT_GT(CXTPMarkupObject::GetLiveObjectCount(), 20);
    // After this release, only objects held by the library's statics should still be alive.
    items->Release();

    // One teardown must bring the count to zero.
    ReleaseMarkupStatics();
    EXPECT_EQ(0, CXTPMarkupObject::GetLiveObjectCount()) << "a leak";
    // A second teardown in a row must find nothing left to free and must not drop the count below
    // zero.
    ReleaseMarkupStatics();
    EXPECT_EQ(0, CXTPMarkupObject::GetLiveObjectCount()) << "a second teardown frees nothing";

    // Afterwards the library starts again from nothing.
    ASSERT_NE(nullptr, FindMarkupType(L"Color"));
    // The one-time registration runs again after a teardown, because the Name index is 0 again
    // below.
    RegisterMarkupTypesOnce();
    // Color does not declare Name itself; it is found from Color under the name "x:Name".
    ASSERT_NE(nullptr, CXTPMarkupDependencyProperty::FindProperty(CXTPMarkupColor::MarkupType(), L"x:Name"));
    EXPECT_EQ(0, CXTPMarkupObject::m_pNameProperty->GetIndex());
    // This reference is released before the final teardown, so the count can return to zero.
    CXTPMarkupBool* yes = MarkupTrue();
    yes->Release();
    ReleaseMarkupStatics();
    EXPECT_EQ(0, CXTPMarkupObject::GetLiveObjectCount());
}

} // namespace
