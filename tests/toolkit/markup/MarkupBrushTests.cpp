// Brushes as values: their GDI colour, equality, the text they are made from, and gradient stops
// written as content.

#include "tests/toolkit/markup/MarkupTestSupport.h"
#include "toolkit/markup/XTPMarkupBrush.h"
#include "toolkit/markup/XTPMarkupBuilder.h"
#include "toolkit/markup/XTPMarkupParser.h"
#include "toolkit/markup/XTPMarkupPanel.h"

#include <gtest/gtest.h>

using namespace markuptests;
using testsupport::Utf8;

namespace {

class MarkupBrush : public MarkupTest {};

// Builds a value of the given type from text the way markup does: a fresh instance of the type
// receives a markup string and returns what it makes of it, with no builder passed. The temporary
// string and receiver are released here. The caller owns a non-null result and must release it;
// null means the text was refused.
CXTPMarkupObject* Convert(CXTPMarkupType* type, const wchar_t* text)
{
    CXTPMarkupObject* receiver = type->CreateObject();
    CXTPMarkupString* value = CreateMarkupString(text);
    CXTPMarkupObject* made = receiver->ConvertFrom(nullptr, value);
    value->Release();
    receiver->Release();
    return made;
}

// Colour text is read as alpha, red, green, blue, so "#80FF0000" is red at alpha 0x80. GetColor
// gives the GDI value 0x0000FF (0x00BBGGRR), and the alpha is kept on the colour object. Even the
// gradient type's conversion yields a solid brush.
TEST_F(MarkupBrush, ColourTextMakesASolidBrushForEveryBrushType)
{
    for (CXTPMarkupType* type : {CXTPMarkupBrush::MarkupType(), CXTPMarkupSolidColorBrush::MarkupType(),
                                 CXTPMarkupLinearGradientBrush::MarkupType()}) {
        CXTPMarkupObject* made = Convert(type, L"#80FF0000");
        CXTPMarkupSolidColorBrush* brush = MarkupDynamicCast<CXTPMarkupSolidColorBrush>(made);
        // The type's name labels a failure, so the three brush types can be told apart.
        ASSERT_NE(nullptr, brush) << Utf8(type->GetTypeName());
        EXPECT_EQ(0x0000FFu, brush->GetColor()) << "red in GDI layout, no alpha";
        ASSERT_NE(nullptr, brush->GetColorObject());
        EXPECT_EQ(0x80, brush->GetColorObject()->GetAlpha());
        made->Release();

        made = Convert(type, L"navy");
        brush = MarkupDynamicCast<CXTPMarkupSolidColorBrush>(made);
        ASSERT_NE(nullptr, brush);
        // The colour object keeps alpha in the top byte above the GDI layout: navy is
        // RGB(0,0,128), which is 0x00800000, and opaque it becomes 0xFF800000.
        EXPECT_EQ(0xFF800000u, brush->GetColorObject()->GetValue());
        made->Release();

        // Unknown names and a five-digit hex form give null, so there is nothing to release.
        EXPECT_EQ(nullptr, Convert(type, L"notacolour"));
        EXPECT_EQ(nullptr, Convert(type, L"#12345"));
    }
}

// IsEqual compares the GDI colour only. RGB(1,2,3) is 0x00030201; it is stored as 0xFF030201 when
// opaque and as 0x80030201 at alpha 0x80, and the two brushes still count as equal. A brush made
// without a colour has no colour object and a GDI colour of 0.
TEST_F(MarkupBrush, SolidBrushesCompareWithoutAlpha)
{
    CXTPMarkupSolidColorBrush* opaque = new CXTPMarkupSolidColorBrush(RGB(1, 2, 3));
    CXTPMarkupSolidColorBrush* halfway = new CXTPMarkupSolidColorBrush(0x80, RGB(1, 2, 3));
    CXTPMarkupSolidColorBrush* other = new CXTPMarkupSolidColorBrush(RGB(1, 2, 4));
    CXTPMarkupSolidColorBrush* empty = new CXTPMarkupSolidColorBrush();
    EXPECT_EQ(0xFF030201u, opaque->GetColorObject()->GetValue());
    EXPECT_EQ(0x80030201u, halfway->GetColorObject()->GetValue());
    EXPECT_TRUE(opaque->IsEqual(halfway));
    EXPECT_FALSE(opaque->IsEqual(other));
    EXPECT_FALSE(opaque->IsEqual(nullptr));
    EXPECT_EQ(nullptr, empty->GetColorObject());
    EXPECT_EQ(0u, empty->GetColor());
    EXPECT_TRUE(empty->IsEqual(empty));
    // Each brush was created with new and is released once here.
    for (CXTPMarkupObject* brush : {static_cast<CXTPMarkupObject*>(opaque), static_cast<CXTPMarkupObject*>(halfway),
                                    static_cast<CXTPMarkupObject*>(other), static_cast<CXTPMarkupObject*>(empty)})
        brush->Release();
}

// A gradient's GetColor is the GDI part of the first stop in its collection in written order, not
// of the stop with the lowest offset. Here the opaque 0xFF0000FF stop at offset 1.0 answers
// 0x0000FF, although the 0.0 stop follows it. With no stops, or no collection, it is 0.
TEST_F(MarkupBrush, GradientAnswersItsFirstWrittenStop)
{
    CXTPMarkupBuilder builder;
    CXTPMarkupLinearGradientBrush* gradient = new CXTPMarkupLinearGradientBrush();
    ASSERT_NE(nullptr, gradient->GetGradientStops()) << "made with an empty collection";
    EXPECT_EQ(0, gradient->GetGradientStops()->GetCount());
    EXPECT_EQ(0u, gradient->GetColor());
    EXPECT_EQ(nullptr, gradient->GetStartPoint());

    // Stops written inside the brush, offsets out of order: the first written one answers.
    gradient->SetContentObject(&builder, new CXTPMarkupGradientStop(0xFF0000FF, 1.0));
    gradient->SetContentObject(&builder, new CXTPMarkupGradientStop(0x8000FF00, 0.0));
    EXPECT_EQ(2, gradient->GetGradientStops()->GetCount());
    EXPECT_EQ(0x0000FFu, gradient->GetColor());
    EXPECT_EQ(0x8000FF00u, gradient->GetGradientStops()->GetStop(1)->GetColor());
    EXPECT_EQ(0.0, gradient->GetGradientStops()->GetStop(1)->GetOffset());
    // GetStop past the last index gives null rather than failing.
    EXPECT_EQ(nullptr, gradient->GetGradientStops()->GetStop(2));

    // Anything but a stop is refused with the collection's message.
    CXTPMarkupObject* point = new CXTPMarkupPoint(1, 1);
    // SetContentObject throws a builder exception for anything but a stop. The test keeps its own
    // reference to the point and releases it after either branch.
    try {
        gradient->SetContentObject(&builder, point);
        ADD_FAILURE() << "a point went in as a stop";
    } catch (const CXTPMarkupBuilderException& e) {
        EXPECT_STREQ(L"'CXTPMarkupPoint' object cannot be added to 'CXTPMarkupGradientStops'. Object cannot be "
                     L"converted to type 'CXTPMarkupGradientStop'",
                     e.GetMessage());
    }
    point->Release();

    // Cleared by code, the collection stays away: stops written afterwards are refused.
    gradient->SetValue(CXTPMarkupLinearGradientBrush::m_pGradientStopsProperty, nullptr);
    EXPECT_EQ(nullptr, gradient->GetGradientStops());
    EXPECT_EQ(0u, gradient->GetColor());
    CXTPMarkupObject* late = new CXTPMarkupGradientStop(0xFF0000FF, 0.5);
    EXPECT_THROW(gradient->SetContentObject(&builder, late), CXTPMarkupBuilderException);
    EXPECT_EQ(nullptr, gradient->GetGradientStops());
    late->Release();
    gradient->Release();

    // A stop made with no arguments has colour 0 and offset 0.
    CXTPMarkupGradientStop* bare = new CXTPMarkupGradientStop();
    EXPECT_EQ(0u, bare->GetColor());
    EXPECT_EQ(0.0, bare->GetOffset());
    bare->Release();
}

// Each row gives the text, whether it must convert, and the coordinates expected. Two
// comma-separated numbers are accepted with surrounding spaces, a leading dot or a sign. A space
// separator, a missing or third part, letters, or empty text give no point.
TEST_F(MarkupBrush, PointsFromText)
{
    struct Row {
        const wchar_t* text;
        bool ok;
        double x, y;
    } rows[] = {
        {L"0,1", true, 0, 1},
        {L" 0.5 , .25 ", true, 0.5, 0.25},
        {L"-1,+2", true, -1, 2},
        {L"a,b", false, 0, 0},
        {L"1 2", false, 0, 0},
        {L"1,", false, 0, 0},
        {L"1,2,3", false, 0, 0},
        {L"", false, 0, 0},
    };
    for (const Row& row : rows) {
        CXTPMarkupObject* made = Convert(CXTPMarkupPoint::MarkupType(), row.text);
        CXTPMarkupPoint* point = MarkupDynamicCast<CXTPMarkupPoint>(made);
        EXPECT_EQ(row.ok, point != nullptr) << Utf8(row.text);
        if (point) {
            EXPECT_EQ(row.x, point->x) << Utf8(row.text);
            EXPECT_EQ(row.y, point->y) << Utf8(row.text);
        }
        // Whatever the conversion returned is released, even if it were not a point.
        if (made)
            made->Release();
    }
}

// Only concrete types are found by tag: "Brush" finds nothing although the solid brush derives
// from it, and the stop collection derives from the generic collection. Name is found on the
// gradient alongside its own properties, and the solid brush's Color property is a different
// object from the stop's.
TEST_F(MarkupBrush, TagsAndProperties)
{
    EXPECT_EQ(CXTPMarkupSolidColorBrush::MarkupType(), FindMarkupType(L"SolidColorBrush"));
    EXPECT_EQ(CXTPMarkupLinearGradientBrush::MarkupType(), FindMarkupType(L"LinearGradientBrush"));
    EXPECT_EQ(CXTPMarkupGradientStop::MarkupType(), FindMarkupType(L"GradientStop"));
    EXPECT_EQ(nullptr, FindMarkupType(L"Brush"));
    EXPECT_EQ(CXTPMarkupBrush::MarkupType(), CXTPMarkupSolidColorBrush::MarkupType()->GetBaseType());
    EXPECT_EQ(CXTPMarkupCollection::MarkupType(), CXTPMarkupGradientStops::MarkupType()->GetBaseType());
    const CXTPMarkupType* gradient = CXTPMarkupLinearGradientBrush::MarkupType();
    for (const wchar_t* name : {L"StartPoint", L"EndPoint", L"GradientStops", L"Name"})
        EXPECT_NE(nullptr, CXTPMarkupDependencyProperty::FindProperty(gradient, name)) << Utf8(name);
    EXPECT_NE(CXTPMarkupDependencyProperty::FindProperty(CXTPMarkupSolidColorBrush::MarkupType(), L"Color"),
              CXTPMarkupDependencyProperty::FindProperty(CXTPMarkupGradientStop::MarkupType(), L"Color"));
    EXPECT_EQ(nullptr, CXTPMarkupSolidColorBrush::m_pColorProperty->GetMetadata()) << "no metadata, flags 0";
}

// Of the brush family only the brushes and the stop are written as elements: the plain brush,
// the point and the stop collection have no tag at all (and the empty text finds nothing). Stops
// are written inside a gradient, directly or under its GradientStops property, and fill the
// gradient's own collection either way.
TEST_F(MarkupBrush, OnlyTheWritableTypesHaveTagsAndStopsAreReadInBothForms)
{
    // One row per type of the brush family. Types with a null tag must report no tag; the others
    // must report theirs and be found by it.
    const struct {
        CXTPMarkupType* type;
        const wchar_t* tag;   // null: none
    } tags[] = {
        {CXTPMarkupBrush::MarkupType(), nullptr},
        {CXTPMarkupSolidColorBrush::MarkupType(), L"SolidColorBrush"},
        {CXTPMarkupPoint::MarkupType(), nullptr},
        {CXTPMarkupGradientStop::MarkupType(), L"GradientStop"},
        {CXTPMarkupGradientStops::MarkupType(), nullptr},
        {CXTPMarkupLinearGradientBrush::MarkupType(), L"LinearGradientBrush"},
    };
    for (const auto& entry : tags) {
        SCOPED_TRACE(Utf8(entry.type->GetTypeName()));
        if (!entry.tag) {
            EXPECT_EQ(nullptr, entry.type->GetTag());
            continue;
        }
        EXPECT_STREQ(entry.tag, entry.type->GetTag());
        EXPECT_EQ(entry.type, FindMarkupType(entry.tag));
    }
    EXPECT_EQ(nullptr, FindMarkupType(L""));
    // GradientStops appears in markup only as the property element
    // LinearGradientBrush.GradientStops, never as a tag of its own.
    EXPECT_EQ(nullptr, FindMarkupType(L"GradientStops"));

    // Both documents hold the same two stops in the same order and differ only in the wrapping, so
    // every check below must hold for each.
    const wchar_t* documents[] = {
        L"<StackPanel><StackPanel.Background><LinearGradientBrush>"
        L"<GradientStop Color='#800000FF' Offset='1'/><GradientStop Color='Lime' Offset='0'/>"
        L"</LinearGradientBrush></StackPanel.Background></StackPanel>",
        L"<StackPanel><StackPanel.Background><LinearGradientBrush><LinearGradientBrush.GradientStops>"
        L"<GradientStop Color='#800000FF' Offset='1'/><GradientStop Color='Lime' Offset='0'/>"
        L"</LinearGradientBrush.GradientStops></LinearGradientBrush></StackPanel.Background></StackPanel>",
    };
    for (const wchar_t* text : documents) {
        SCOPED_TRACE(Utf8(text));
        CXTPMarkupParser parser;
        parser.SetBuffer(text, text + wcslen(text));
        // The builder is given no context; these documents parse without one.
        CXTPMarkupBuilder builder(nullptr);
        CXTPMarkupUIElement* root = builder.Parse(&parser);
        ASSERT_NE(nullptr, root) << Utf8(builder.GetLastError().View());
        auto* gradient =
            MarkupDynamicCast<CXTPMarkupLinearGradientBrush>(root->GetValue(CXTPMarkupPanel::m_pBackgroundProperty));
        ASSERT_NE(nullptr, gradient);
        CXTPMarkupGradientStops* stops = gradient->GetGradientStops();
        ASSERT_NE(nullptr, stops);
        ASSERT_EQ(2, stops->GetCount());
        // '#800000FF' is blue at alpha 0x80, so the stop holds 0x80 above the GDI blue 0xFF0000.
        // Lime is opaque 0x00FF00 in GDI layout.
        EXPECT_EQ(0x80FF0000u, stops->GetStop(0)->GetColor());
        EXPECT_EQ(1.0, stops->GetStop(0)->GetOffset());
        EXPECT_EQ(0xFF00FF00u, stops->GetStop(1)->GetColor());
        EXPECT_EQ(0xFF0000u, gradient->GetColor()) << "the first written stop, without alpha";
        root->Release();
    }
}

} // namespace
