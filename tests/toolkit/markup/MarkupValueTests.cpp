// Boxed values, their text grammars (numbers, float lists, colours), the shared instances and the
// two general collections.

#include "tests/toolkit/markup/MarkupTestSupport.h"
#include "toolkit/markup/XTPMarkupBuilder.h"
#include "toolkit/markup/XTPMarkupCollection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace markuptests;
using testsupport::Utf8;

namespace {

// Fixture alias: every test below runs with MarkupTest's setup and is reported under this one
// name.
class MarkupValues : public MarkupTest {};

// ---- Number grammar

TEST_F(MarkupValues, NumberGrammar)
{
    // Each row drives one ParseMarkupNumber call. When parsing succeeds, the row also gives the
    // value and the text the cursor is left on. From the rows: at most one sign ("--1" fails), at
    // most one point with digits on either side ("5." and ".5" pass, "." fails), and no exponent
    // ("1e3" fails).
    struct Row {
        const wchar_t* text;
        // Zero accepts no separator. With L',' one comma and the blanks around it are consumed: "1
        // ,  2" leaves the cursor on "2", while "1,,2" stops on the second comma.
        wchar_t separator;
        // When TRUE, only trailing blanks or one separator may follow the digits, so "12 x" fails.
        // When FALSE, the same text succeeds and leaves the cursor on "x".
        BOOL requireEnd;
        BOOL ok;
        double value;
        const wchar_t* rest; // what the cursor points at afterwards
    } rows[] = {
        {L"5", 0, TRUE, TRUE, 5, L""},
        {L"  -12.25", 0, TRUE, TRUE, -12.25, L""},
        {L"+3", 0, TRUE, TRUE, 3, L""},
        {L".5", 0, TRUE, TRUE, 0.5, L""},
        {L"5.", 0, TRUE, TRUE, 5, L""},
        {L"0.125", 0, TRUE, TRUE, 0.125, L""},
        {L".", 0, TRUE, FALSE, 0, nullptr},
        {L"-", 0, TRUE, FALSE, 0, nullptr},
        {L"", 0, TRUE, FALSE, 0, nullptr},
        {L"   ", 0, TRUE, FALSE, 0, nullptr},
        {L"1e3", 0, TRUE, FALSE, 0, nullptr},
        {L"1.2.3", 0, TRUE, FALSE, 0, nullptr},
        {L"12  ", 0, TRUE, TRUE, 12, L""},
        {L"12 x", 0, TRUE, FALSE, 0, nullptr},
        {L"12 x", 0, FALSE, TRUE, 12, L"x"},
        {L"1, 2", L',', FALSE, TRUE, 1, L"2"},
        {L"1 ,  2", L',', FALSE, TRUE, 1, L"2"},
        {L"1,,2", L',', FALSE, TRUE, 1, L",2"},
        {L"1,", L',', TRUE, TRUE, 1, L""},
        {L"1;2", L',', TRUE, FALSE, 0, nullptr},
        {L"--1", 0, TRUE, FALSE, 0, nullptr},
    };
    for (const Row& row : rows) {
        const wchar_t* cursor = row.text;
        // The sentinel value and the cursor are checked only on success, so failing rows say
        // nothing about whether either was written.
        double value = -99;
        // The parser advances the cursor it is given, which is why a local copy of row.text is
        // passed instead of the row's own pointer.
        EXPECT_EQ(row.ok, ParseMarkupNumber(cursor, value, row.separator, row.requireEnd)) << Utf8(row.text);
        if (row.ok) {
            EXPECT_EQ(row.value, value) << Utf8(row.text);
            // Rows expecting "" prove the cursor reached the terminator, including past the
            // trailing blanks in "12  ".
            EXPECT_STREQ(row.rest, cursor) << Utf8(row.text);
        }
    }
}

// "0.1" must give exactly the same double as the literal, and a nineteen-digit input must land
// within 1e-7 of its literal.
TEST_F(MarkupValues, NumbersAccumulateInExtendedPrecision)
{
    const wchar_t* cursor = L"0.1";
    double value = 0;
    // Called without a separator or end flag, so the defaults apply; "0.1" is consumed whole.
    ASSERT_TRUE(ParseMarkupNumber(cursor, value));
    EXPECT_EQ(0.1, value);
    // cursor and value are reused, and value still holds 0.1. The 1e-7 tolerance shows the new
    // result replaces the old value rather than adding to it.
    cursor = L"123456789.987654321";
    ASSERT_TRUE(ParseMarkupNumber(cursor, value));
    EXPECT_NEAR(123456789.987654321, value, 1e-7);
}

// ---- Float lists

TEST_F(MarkupValues, FloatListGrammar)
{
    // Items may be separated by blanks or by a comma right after a number. A blank before the
    // comma ("1 ,2") or a doubled comma fails. Unlike ParseMarkupNumber, a leading '+' is refused.
    // Empty text is a valid empty list, and a trailing comma is accepted.
    struct Row {
        const wchar_t* text;
        BOOL ok;
        std::vector<float> values;
    } rows[] = {
        {L"", TRUE, {}},
        {L"1,2,3", TRUE, {1, 2, 3}},
        {L"1 2 3", TRUE, {1, 2, 3}},
        {L"1, 2, 3", TRUE, {1, 2, 3}},
        {L"  -1.5  .5 2.", TRUE, {-1.5f, 0.5f, 2}},
        {L"1 ,2", FALSE, {}},
        {L"1,,2", FALSE, {}},
        {L"+1", FALSE, {}},
        {L"1;2", FALSE, {}},
        {L".", FALSE, {}},
        {L"1,", TRUE, {1}},
    };
    for (const Row& row : rows) {
        // A fresh vector for each row, so the comparison shows exactly what one call produced.
        std::vector<float> values;
        EXPECT_EQ(row.ok, ParseMarkupFloatList(row.text, values)) << Utf8(row.text);
        if (row.ok) {
            EXPECT_EQ(row.values, values) << Utf8(row.text);
        }
    }
    std::vector<float> values;
    // A null text fails instead of counting as an empty list.
    EXPECT_FALSE(ParseMarkupFloatList(nullptr, values));
}

TEST_F(MarkupValues, DoubleCollectionFromText)
{
    CXTPMarkupString* text = CreateMarkupString(L"4 2,1");
    // The created object only serves as the receiver for ConvertFrom. The converted collection is
    // a separate object with its own reference, released on its own.
    CXTPMarkupObject* made = CXTPMarkupDoubleCollection::MarkupType()->CreateObject();
    // No builder is passed. "4 2,1" mixes blank and comma separators, giving three floats.
    CXTPMarkupDoubleCollection* dashes = MarkupDynamicCast<CXTPMarkupDoubleCollection>(made->ConvertFrom(nullptr, text));
    ASSERT_NE(nullptr, dashes);
    EXPECT_EQ((std::vector<float>{4, 2, 1}), dashes->GetItems());
    // Reading index 3 of a three-item collection returns 0 rather than failing.
    EXPECT_EQ(0.0f, dashes->GetAt(3));
    dashes->Release();

    CXTPMarkupString* bad = CreateMarkupString(L"4 ,2");
    // The blank before the comma breaks the float-list grammar, so no object is made; a null
    // source also yields null.
    EXPECT_EQ(nullptr, made->ConvertFrom(nullptr, bad));
    EXPECT_EQ(nullptr, made->ConvertFrom(nullptr, nullptr));
    bad->Release();
    made->Release();
    text->Release();
}

// ---- Colours

TEST_F(MarkupValues, ColorGrammar)
{
    // Hex forms need exactly six or eight hex digits after '#'. The stored DWORD keeps alpha in
    // the top byte and reverses the colour pairs, so "#80102030" gives 0x80302010. Six digits
    // supply alpha 0xFF: "#FF0000" gives 0xFF0000FF. Names match in any letter case but only as
    // the whole text, and "Grey" spellings are refused.
    struct Row {
        const wchar_t* text;
        BOOL ok;
        DWORD color;
    } rows[] = {
        {L"#FF0000", TRUE, 0xFF0000FF},
        {L"#0080ff", TRUE, 0xFFFF8000},
        {L"#80102030", TRUE, 0x80302010},
        {L"#00FFFFFF", TRUE, 0x00FFFFFF},
        {L"#F00", FALSE, 0},
        {L"#FF00", FALSE, 0},      // 4 characters
        {L"#FF00000", FALSE, 0},   // 8 characters
        {L"#FF0000FF00", FALSE, 0},
        {L"#GG0000", FALSE, 0},
        {L"# F0000", FALSE, 0},    // a scanf field would take the space
        {L"#+10000", FALSE, 0},    // ... or the sign
        {L"#0x1000", FALSE, 0},
        {L"#", FALSE, 0},
        {L"Red", TRUE, 0xFF0000FF},
        {L"red", TRUE, 0xFF0000FF},
        {L"rEd", TRUE, 0xFF0000FF},
        {L"Tan", TRUE, 0xFF8CB4D2},
        {L"DeepPink", TRUE, 0xFF9314FF},
        {L"YellowGreen", TRUE, 0xFF32CD9A},
        {L"LightGoldenrodYellow", TRUE, 0xFFD2FAFA},
        {L"Gray", TRUE, 0xFF808080},
        {L"DarkGray", TRUE, 0xFFA9A9A9},
        {L"lightslategray", TRUE, 0xFF998877},
        {L"AliceBlue", TRUE, 0xFFFFF8F0},
        {L"Transparent", TRUE, 0x00FFFFFF},
        {L"TRANSPARENT", TRUE, 0x00FFFFFF},
        {L"Grey", FALSE, 0},
        {L"DarkGrey", FALSE, 0},
        {L"DarkSlateGrey", FALSE, 0},
        {L"DimGrey", FALSE, 0},
        {L"LightGrey", FALSE, 0},
        {L"LightSlateGrey", FALSE, 0},
        {L"SlateGrey", FALSE, 0},
        {L" Red", FALSE, 0},
        {L"Red ", FALSE, 0},
        {L"1Red", FALSE, 0},
        {L"", FALSE, 0},
        {L"Reddish", FALSE, 0},
    };
    for (const Row& row : rows) {
        // Sentinel; the colour is compared only when the parse succeeds.
        DWORD color = 0x12345678;
        EXPECT_EQ(row.ok, ParseMarkupColor(row.text, color)) << Utf8(row.text);
        if (row.ok) {
            EXPECT_EQ(row.color, color) << Utf8(row.text);
        }
    }
    DWORD color = 0;
    // A null text fails.
    EXPECT_FALSE(ParseMarkupColor(nullptr, color));
}

TEST_F(MarkupValues, ColorFromTextAndContent)
{
    CXTPMarkupBuilder builder;
    // ConvertFrom on this prototype returns a separate object and leaves the prototype's own value
    // alone until SetContentObject is called.
    CXTPMarkupColor* prototype = new CXTPMarkupColor();
    CXTPMarkupString* text = CreateMarkupString(L"Navy");
    CXTPMarkupColor* navy = MarkupDynamicCast<CXTPMarkupColor>(prototype->ConvertFrom(&builder, text));
    ASSERT_NE(nullptr, navy);
    // The low three bytes of 0xFF800000 read as RGB(0, 0, 128), and the top byte gives alpha 255.
    EXPECT_EQ(0xFF800000u, navy->GetValue());
    EXPECT_EQ(RGB(0, 0, 128), navy->GetRgb());
    EXPECT_EQ(255, navy->GetAlpha());
    navy->Release();

    // <Color>#80FF0000</Color>: the text becomes the value and is released.
    prototype->SetContentObject(&builder, CreateMarkupString(L"#80FF0000"));
    // "#80FF0000" gives 0x800000FF: alpha 0x80 stays in the top byte and the red pair moves to the
    // low byte.
    EXPECT_EQ(0x800000FFu, prototype->GetValue());

    CXTPMarkupString* bad = CreateMarkupString(L"Nothing");
    // A text that names no colour throws CXTPMarkupBuilderException, and the message quotes both
    // the text and the target class.
    try {
        prototype->SetContentObject(&builder, bad);
        ADD_FAILURE() << "accepted a text that names no colour";
    } catch (const CXTPMarkupBuilderException& e) {
        EXPECT_STREQ(L"Cannot convert the string 'Nothing' into a 'CXTPMarkupColor' object", e.GetMessage());
    }
    // The failed conversion leaves the value set by the accepted text in place.
    EXPECT_EQ(0x800000FFu, prototype->GetValue());
    // Unlike the accepted text above, the rejected one is still the test's to release after the
    // throw.
    bad->Release();
    text->Release();
    prototype->Release();

    // FromRgb adds alpha 0xFF and keeps the RGB byte order: RGB(1, 2, 3) is 0x030201, so the value
    // is 0xFF030201.
    CXTPMarkupColor* fromRgb = CXTPMarkupColor::FromRgb(RGB(1, 2, 3));
    EXPECT_EQ(0xFF030201u, fromRgb->GetValue());
    fromRgb->Release();
}

// ---- Boxed values

TEST_F(MarkupValues, ConversionsFromText)
{
    // Int conversion is lenient. It takes leading blanks and a sign, ignores trailing text, gives
    // 0 when there are no digits, and saturates at 2147483647 on overflow. Double uses the strict
    // number grammar. Bool takes only "true" or "false" in any case, with no trailing blank. Enum
    // and String make nothing from text. Type resolves only the exact-case name "Color".
    struct Row {
        CXTPMarkupType* type;
        const wchar_t* text;
        const wchar_t* expected; // null: no object
    } rows[] = {
        {CXTPMarkupInt::MarkupType(), L"42", L"42"},
        {CXTPMarkupInt::MarkupType(), L"  -7px", L"-7"},
        {CXTPMarkupInt::MarkupType(), L"+3", L"3"},
        {CXTPMarkupInt::MarkupType(), L"abc", L"0"},
        {CXTPMarkupInt::MarkupType(), L"", L"0"},
        {CXTPMarkupInt::MarkupType(), L"99999999999", L"2147483647"},
        {CXTPMarkupDouble::MarkupType(), L" 1.5", L"1.5"},
        {CXTPMarkupDouble::MarkupType(), L"1.5x", nullptr},
        {CXTPMarkupDouble::MarkupType(), L".", nullptr},
        {CXTPMarkupBool::MarkupType(), L"TRUE", L"true"},
        {CXTPMarkupBool::MarkupType(), L"false", L"false"},
        {CXTPMarkupBool::MarkupType(), L"yes", nullptr},
        {CXTPMarkupBool::MarkupType(), L"True ", nullptr},
        {CXTPMarkupColor::MarkupType(), L"#01020304", L"colour 01040302"},
        {CXTPMarkupEnum::MarkupType(), L"1", nullptr},
        {CXTPMarkupString::MarkupType(), L"x", nullptr},
        {CXTPMarkupType::MarkupType(), L"Color", L"type CXTPMarkupColor"},
        {CXTPMarkupType::MarkupType(), L"color", nullptr},
    };
    for (const Row& row : rows) {
        // A type record has no factory: its own record serves as the receiver.
        CXTPMarkupObject* receiver = row.type->CreateObject();
        if (!receiver) {
            receiver = row.type;
            receiver->AddRef();
        }
        CXTPMarkupString* text = CreateMarkupString(row.text);
        // Returns a new reference or null; no builder is passed.
        CXTPMarkupObject* made = receiver->ConvertFrom(nullptr, text);
        std::wstring shown = L"(none)";
        // The result is rendered by the first matching class. A null result, or one matching none
        // of the casts, stays "(none)".
        if (CXTPMarkupInt* i = MarkupDynamicCast<CXTPMarkupInt>(made))
            shown = std::to_wstring(static_cast<int>(*i));
        else if (CXTPMarkupDouble* d = MarkupDynamicCast<CXTPMarkupDouble>(made))
            shown = static_cast<double>(*d) == 1.5 ? L"1.5" : L"other double";
        else if (CXTPMarkupBool* b = MarkupDynamicCast<CXTPMarkupBool>(made))
            shown = *b ? L"true" : L"false";
        else if (CXTPMarkupColor* c = MarkupDynamicCast<CXTPMarkupColor>(made)) {
            wchar_t hex[16];
            // The colour value is printed as eight uppercase hex digits, e.g. "#01020304" shows as
            // 01040302.
            swprintf(hex, 16, L"%08lX", static_cast<unsigned long>(c->GetValue()));
            shown = std::wstring(L"colour ") + hex;
        } else if (CXTPMarkupType* t = MarkupDynamicCast<CXTPMarkupType>(made))
            shown = std::wstring(L"type ") + t->GetTypeName();
        EXPECT_EQ(Utf8(row.expected ? row.expected : L"(none)"), Utf8(shown))
            << Utf8(row.type->GetTypeName()) << " from " << Utf8(row.text);
        // Only strings convert.
        CXTPMarkupObject* number = new CXTPMarkupInt(1);
        // This also holds for the Int receiver: a boxed int is not converted again.
        EXPECT_EQ(nullptr, receiver->ConvertFrom(nullptr, number)) << Utf8(row.type->GetTypeName());
        number->Release();
        // made is null for rows that expect no object.
        if (made)
            made->Release();
        text->Release();
        receiver->Release();
    }
}

TEST_F(MarkupValues, EqualityAndHashKeys)
{
    CXTPMarkupObject* a = new CXTPMarkupInt(3);
    CXTPMarkupObject* b = new CXTPMarkupInt(3);
    CXTPMarkupObject* c = new CXTPMarkupInt(4);
    CXTPMarkupObject* e = new CXTPMarkupEnum(3);
    CXTPMarkupObject* d = new CXTPMarkupDouble(3);
    CXTPMarkupObject* s1 = CreateMarkupString(L"ab");
    CXTPMarkupObject* s2 = CreateMarkupString(L"ab", 2);
    CXTPMarkupObject* s3 = CreateMarkupString(L"abc", 2);
    CXTPMarkupObject* s4 = CreateMarkupString(L"ab\0c", 4);
    CXTPMarkupObject* o = new CXTPMarkupObject();

    EXPECT_TRUE(a->IsEqual(b));
    EXPECT_FALSE(a->IsEqual(c));
    EXPECT_FALSE(a->IsEqual(e)) << "same value, other class";
    // Int 3 and Double 3 differ as well, so equality needs the same class, not just equal numbers.
    EXPECT_FALSE(a->IsEqual(d));
    EXPECT_FALSE(a->IsEqual(nullptr));
    // s2 has an explicit length of 2, and s3 keeps only the first two characters of "abc", so both
    // equal "ab". s4 holds four characters including an embedded terminator, so it differs.
    EXPECT_TRUE(s1->IsEqual(s2));
    EXPECT_TRUE(s1->IsEqual(s3));
    EXPECT_FALSE(s1->IsEqual(s4)) << "the length counts";
    // A plain object equals only itself.
    EXPECT_TRUE(o->IsEqual(o));
    EXPECT_FALSE(o->IsEqual(a));

    // For "ab", 97 * 33 + 98 = 3299. This fits a hash of h = h * 33 + c starting at 0, which also
    // gives 0 for the empty string below.
    EXPECT_EQ(static_cast<UINT>('a') * 33 + 'b', s1->GetHashKey());
    CXTPMarkupString* empty = CreateMarkupString(L"");
    EXPECT_EQ(0u, empty->GetHashKey());
    empty->Release();
    // Numbers hash by their address cut to UINT, not by value.
    EXPECT_EQ(static_cast<UINT>(reinterpret_cast<UINT_PTR>(a)), a->GetHashKey()) << "numbers hash by identity";
    CXTPMarkupBool* yes = MarkupTrue();
    CXTPMarkupBool* no = MarkupFalse();
    // The shared true and false values hash to 1 and 0.
    EXPECT_EQ(1u, yes->GetHashKey());
    EXPECT_EQ(0u, no->GetHashKey());
    EXPECT_FALSE(yes->IsEqual(no));
    yes->Release();
    no->Release();

    for (CXTPMarkupObject* object : {a, b, c, e, d, s1, s2, s3, s4, o})
        object->Release();
}

TEST_F(MarkupValues, SharedInstances)
{
    // Values 0 to 7 come from shared instances, so both calls return the same pointer. Each call
    // still hands out a reference that the test releases.
    for (int value = 0; value < 8; ++value) {
        CXTPMarkupEnum* first = CreateMarkupEnum(value);
        CXTPMarkupEnum* second = CreateMarkupEnum(value);
        EXPECT_EQ(first, second) << value;
        EXPECT_EQ(value, static_cast<int>(*first));
        first->Release();
        second->Release();
    }
    // Values outside 0 to 7 get a new object on every call.
    for (int value : {-1, 8, 100}) {
        CXTPMarkupEnum* first = CreateMarkupEnum(value);
        CXTPMarkupEnum* second = CreateMarkupEnum(value);
        EXPECT_NE(first, second) << value;
        EXPECT_EQ(value, static_cast<int>(*first));
        first->Release();
        second->Release();
    }

    CXTPMarkupBool* t1 = MarkupTrue();
    // CreateValue(TRUE) returns the same instance as MarkupTrue.
    CXTPMarkupBool* t2 = CXTPMarkupBool::CreateValue(TRUE);
    EXPECT_EQ(t1, t2);
    EXPECT_TRUE(*t1);
    CXTPMarkupBool* f = MarkupFalse();
    EXPECT_FALSE(*f);
    for (CXTPMarkupObject* object : {static_cast<CXTPMarkupObject*>(t1), static_cast<CXTPMarkupObject*>(t2),
                                     static_cast<CXTPMarkupObject*>(f)})
        object->Release();

    // A length of -1 reads up to the terminator; otherwise only that many characters are taken.
    // Per the rows, text that is empty, a single blank or a single newline comes back as a shared
    // instance. That includes null, a zero length, and a count that cuts " x" or "\n\n" to one
    // character. Two blanks, "\r\n" and "a" do not.
    struct Row {
        const wchar_t* text;
        int length;
        const wchar_t* sharedAs; // null: a new string each time
    } rows[] = {
        {nullptr, -1, L""},
        {L"", -1, L""},
        {L"abc", 0, L""},
        {L"\0abc", 4, L""},
        {L" ", -1, L" "},
        {L" x", 1, L" "},
        {L"\n", -1, L"\n"},
        {L"\n\n", 1, L"\n"},
        {L"  ", -1, nullptr},
        {L"\r\n", -1, nullptr},
        {L"a", -1, nullptr},
    };
    for (const Row& row : rows) {
        CXTPMarkupString* first = CreateMarkupString(row.text, row.length);
        CXTPMarkupString* second = CreateMarkupString(row.text, row.length);
        // Two creations returning the same pointer is what marks a text as shared.
        EXPECT_EQ(row.sharedAs != nullptr, first == second) << "row " << (&row - rows);
        if (row.sharedAs) {
            EXPECT_STREQ(row.sharedAs, first->GetBuffer());
        }
        first->Release();
        second->Release();
    }
}

// ---- Collections

// Records what a derived collection is told.
class CRecordingCollection : public CXTPMarkupCollection {
public:
    // Exposes the hook calls and the protected adoption flag for the tests below.
    explicit CRecordingCollection(CXTPMarkupType* elementType) : CXTPMarkupCollection(elementType) {}
    std::vector<int> m_added;
    int m_changes = 0;
    // With m_bLogicalParent FALSE, added items keep whatever logical parent they already had.
    void SetAdopting(BOOL adopt) { m_bLogicalParent = adopt; }

protected:
    // Records the index each accepted item actually landed at.
    void OnItemAdded(CXTPMarkupObject*, int index) override { m_added.push_back(index); }
    void OnChanged() override { ++m_changes; }
};

// Reads every item as an int; it is only used on collections holding CXTPMarkupInt items.
std::vector<int> Values(const CXTPMarkupCollection* collection)
{
    std::vector<int> values;
    for (int i = 0; i < collection->GetCount(); ++i)
        values.push_back(*MarkupDynamicCast<CXTPMarkupInt>(collection->GetItem(i)));
    return values;
}

TEST_F(MarkupValues, CollectionInsertionClampsAndNotifies)
{
    // The element type is Int, so items of any other class are refused.
    CRecordingCollection* items = new CRecordingCollection(CXTPMarkupInt::MarkupType());
    items->Add(new CXTPMarkupInt(1));
    // Out-of-range indexes append at the end, on either side. Trace: [1], then 2 goes to index 1,
    // 3 to index 2, 0 to index 0 giving [0,1,2,3], and 9 to index 2.
    items->Insert(-5, new CXTPMarkupInt(2));
    items->Insert(1000, new CXTPMarkupInt(3));
    items->Insert(0, new CXTPMarkupInt(0));
    items->Insert(2, new CXTPMarkupInt(9));
    EXPECT_EQ((std::vector<int>{0, 1, 9, 2, 3}), Values(items));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 0, 2}), items->m_added);
    // Each accepted item calls OnChanged once.
    EXPECT_EQ(5, items->m_changes);
    // This collection adopts, so it becomes each item's logical parent, and its logical children
    // are its items.
    EXPECT_EQ(items, items->GetItem(0)->GetLogicalParent());
    EXPECT_EQ(5, items->GetLogicalChildrenCount());
    EXPECT_EQ(items->GetItem(4), items->GetLogicalChild(4));
    // Indexes past either end give null.
    EXPECT_EQ(nullptr, items->GetItem(5));
    EXPECT_EQ(nullptr, items->GetItem(-1));
    // True while the collection holds items; the RemoveAll step below shows it turning false.
    EXPECT_TRUE(items->HasContentObject());
    EXPECT_EQ(2, items->IndexOf(items->GetItem(2)));

    // Rejected items: nothing stored, nothing told, and the reference stays the caller's.
    items->Add(nullptr);
    // (the extra reference keeps each item readable whatever the collection did with the
    // caller's)
    CXTPMarkupObject* rejected[] = {CreateMarkupString(L"4"), new CXTPMarkupDouble(4)};
    // Each item starts with one reference, and this makes two. A count of 2 afterwards shows the
    // collection neither kept nor released the caller's reference.
    for (CXTPMarkupObject* item : rejected)
        item->AddRef();
    // A string and a double are not the Int element type. Plain Add and Insert refuse them
    // silently, without throwing.
    items->Add(rejected[0]);
    items->Insert(0, rejected[1]);
    EXPECT_EQ(5, items->GetCount());
    EXPECT_EQ(5, items->m_changes);
    for (CXTPMarkupObject* item : rejected) {
        EXPECT_EQ(nullptr, item->GetLogicalParent());
        // The count is read once, then released that many times, so each item is freed however
        // many references it holds.
        const LONG count = item->GetRefCount();
        EXPECT_EQ(2, count) << "a rejected item was released";
        for (LONG i = 0; i < count; ++i)
            item->Release();
    }

    // Removal: out-of-range indexes do nothing; a removed item loses its parent.
    CXTPMarkupObject* kept = items->GetItem(2);
    // The extra reference keeps the item alive. A count of 1 after removal shows the collection
    // dropped exactly its own reference.
    kept->AddRef();
    // Index 5 equals the count and -1 is below zero, so neither removes anything or notifies.
    items->Remove(5);
    items->Remove(-1);
    EXPECT_EQ(5, items->m_changes);
    items->Remove(2);
    EXPECT_EQ(nullptr, kept->GetLogicalParent());
    EXPECT_EQ(1, kept->GetRefCount());
    EXPECT_EQ(6, items->m_changes);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), Values(items));
    kept->Release();

    // Four items are removed, but OnChanged runs only once.
    items->RemoveAll();
    EXPECT_EQ(0, items->GetCount());
    EXPECT_EQ(7, items->m_changes) << "remove-all tells once";
    EXPECT_FALSE(items->HasContentObject());
    items->Release();
}

// An item two adopting collections hold, as a value two stores hold: its parent is the last
// adopter, and leaving either collection (removal, remove-all, the collection's end) clears it.
TEST_F(MarkupValues, ARemovedItemLosesItsParentWhicheverObjectItNames)
{
    enum Leave { kRemove, kRemoveAll, kEnd };
    for (Leave leave : {kRemove, kRemoveAll, kEnd}) {
        SCOPED_TRACE(leave);
        CXTPMarkupCollection* first = new CXTPMarkupCollection();
        CXTPMarkupCollection* second = new CXTPMarkupCollection();
        CXTPMarkupObject* item = new CXTPMarkupInt(1);
        // new gives one reference and AddRef a second. Each Add takes one, so the test never
        // releases item directly.
        item->AddRef();
        first->Add(item);
        second->Add(item);
        // The last adopter wins: second replaced first as the parent.
        EXPECT_EQ(second, item->GetLogicalParent());
        if (leave == kRemove)
            first->Remove(0);
        else if (leave == kRemoveAll)
            first->RemoveAll();
        else
            first->Release();
        // Leaving first clears the parent even though it named second.
        EXPECT_EQ(nullptr, item->GetLogicalParent()) << "leaving the first collection cleared the parent";
        EXPECT_EQ(item, second->GetItem(0));
        // In the kEnd case first has already been released.
        if (leave != kEnd)
            first->Release();
        second->Release();
    }
}

// Notes, as it dies, how many items its collection still counts.
class CCountWitness : public CXTPMarkupObject {
public:
    // Keeps a collection pointer it does not own and a vector that receives the count when the
    // witness dies.
    CCountWitness(const CXTPMarkupCollection* collection, std::vector<int>* seen)
        : m_pCollection(collection), m_pSeen(seen)
    {
    }

protected:
    // Reads GetCount, so the collection must still be alive when the witness's last reference
    // drops.
    ~CCountWitness() override { m_pSeen->push_back(m_pCollection->GetCount()); }

private:
    const CXTPMarkupCollection* m_pCollection; // not owned
    std::vector<int>* m_pSeen;
};

TEST_F(MarkupValues, RemoveAllReleasesEveryItemBeforeEmptyingTheArray)
{
    std::vector<int> seen;
    CXTPMarkupCollection* items = new CXTPMarkupCollection();
    items->Add(new CCountWitness(items, &seen));
    items->Add(new CCountWitness(items, &seen));
    items->RemoveAll();
    // Both witnesses saw 2: every item is released before the array shrinks.
    EXPECT_EQ((std::vector<int>{2, 2}), seen) << "each item was released while the array still held its slots";
    EXPECT_EQ(0, items->GetCount());
    items->Release();
}

TEST_F(MarkupValues, CollectionWithoutAdoptionLeavesParents)
{
    // A null element type falls back to CXTPMarkupObject's type, as checked below.
    CRecordingCollection* items = new CRecordingCollection(nullptr);
    items->SetAdopting(FALSE);
    CXTPMarkupObject* parent = new CXTPMarkupObject();
    CXTPMarkupObject* item = new CXTPMarkupString(L"s");
    // The item gets a parent before it is added.
    item->SetLogicalParent(parent);
    items->Add(item);
    EXPECT_EQ(parent, item->GetLogicalParent());
    EXPECT_EQ(CXTPMarkupObject::MarkupType(), items->GetElementType());
    // The collection releases the item, whose reference Add took over.
    items->Release();
    parent->Release();
}

TEST_F(MarkupValues, CollectionContent)
{
    CXTPMarkupBuilder builder;
    CXTPMarkupCollection* colours = new CXTPMarkupCollection(CXTPMarkupColor::MarkupType());
    // The element is a colour, so SetContentObject simply adds it.
    colours->SetContentObject(&builder, new CXTPMarkupColor(1));
    EXPECT_EQ(1, colours->GetCount());

    CXTPMarkupString* text = CreateMarkupString(L"Red");
    try {
        // The string is not converted to the element type. The builder throws with a message
        // naming both classes and the element type, and nothing is added.
        colours->SetContentObject(&builder, text);
        ADD_FAILURE() << "a string went into a colour collection";
    } catch (const CXTPMarkupBuilderException& e) {
        EXPECT_STREQ(L"'CXTPMarkupString' object cannot be added to 'CXTPMarkupCollection'. Object cannot be "
                     L"converted to type 'CXTPMarkupColor'",
                     e.GetMessage());
    }
    EXPECT_EQ(1, colours->GetCount());
    // The refused text is still the test's to release after the throw.
    text->Release();
    colours->Release();
}

} // namespace
