// The store-independent half of the exchange: text forms, defaults, blobs as text, classes and
// objects, numbered sections and the free functions.

#include "tests/support/TestSupport.h"
#include "tests/toolkit/foundation/ExchangeTestSupport.h"
#include "toolkit/foundation/XTPPropExchangeIniFile.h"
#include "toolkit/foundation/XTPResourceManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace exchangetests;

namespace {

// The base class with no store behind it, for its text conversions and defaults.
class CTextOnlyExchange : public CXTPPropExchange {
public:
    // Only m_bLoading is set, so ExchangeText's direction follows the flag: TRUE turns text into a
    // value, FALSE turns a value into text.
    explicit CTextOnlyExchange(BOOL loading) { m_bLoading = loading; }
    // There is no store: every value exchange fails and no section exists, so the tests reach only
    // the base class's own text, default and comparison code.
    BOOL ExchangeValue(const wchar_t*, VARTYPE, void*, const void*) override { return FALSE; }
    CXTPPropExchange* GetSection(const wchar_t*) override { return nullptr; }
};

// Builds an OLE date from calendar fields, with the time defaulting to midnight; if
// SystemTimeToVariantTime rejects the fields the result stays 0. MakeDate(2024, 5, 12) is 12 May
// 2024, which the exchange writes as 2024-12-05.
DATE MakeDate(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0)
{
    SYSTEMTIME st = {};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    st.wHour = hour;
    st.wMinute = minute;
    st.wSecond = second;
    DATE date = 0;
    SystemTimeToVariantTime(&st, &date);
    return date;
}

// Saves one value through a saving exchange with no default. A failed conversion is reported with
// the type number, and the text, possibly empty, is still returned so the caller's own check also
// runs.
CString SaveText(VARTYPE type, void* value)
{
    CTextOnlyExchange px(FALSE);
    CString text;
    EXPECT_TRUE(px.ExchangeText(text, type, value, nullptr)) << "type " << type;
    return text;
}

TEST(PropExchangeText, ValuesBecomeTheirTextForms)
{
    short minusOne = -1;
    long negative = -5;
    BYTE byte = 200;
    float tenth = 0.1f;
    double pi = 3.141592653589793;
    double half = 0.5;
    RECT rect = {1, 2, 3, 4};
    SIZE size = {16, -15};
    CString text = L"a\\b\nc\rd\te";
    // The 16-bit pattern of -1 is written as unsigned, 65535, and the load test below reads that
    // text back as -1.
    EXPECT_STREQ(L"65535", SaveText(VT_I2, &minusOne));
    EXPECT_STREQ(L"-5", SaveText(VT_I4, &negative));
    EXPECT_STREQ(L"200", SaveText(VT_UI1, &byte));
    // The float is written from its own precision, so 0.1f gives 0.1 rather than the longer digits
    // of its widened double.
    EXPECT_STREQ(L"0.1", SaveText(VT_R4, &tenth));
    EXPECT_STREQ(L"0.5", SaveText(VT_R8, &half));
    // six digits would lose the value; the shortest exact form is written instead
    EXPECT_EQ(pi, std::wcstod(SaveText(VT_R8, &pi), nullptr)) << testsupport::Utf8(SaveText(VT_R8, &pi).View());
    // Rectangles and sizes are their fields in order, joined by a comma and a space; negatives
    // keep their sign.
    EXPECT_STREQ(L"1, 2, 3, 4", SaveText(VT_XTP_RECT, &rect));
    EXPECT_STREQ(L"16, -15", SaveText(VT_XTP_SIZE, &size));
    // Backslash, line feed, carriage return and tab each become a backslash pair, so the saved
    // text holds no raw line break.
    EXPECT_STREQ(L"a\\\\b\\nc\\rd\\te", SaveText(VT_XTP_STRING, &text));

    CTextOnlyExchange px(FALSE);
    CString out;
    CY currency = {};
    // A type with no text form makes ExchangeText return FALSE rather than write an empty text.
    EXPECT_FALSE(px.ExchangeText(out, VT_CY, &currency, nullptr)) << "currency has no text form";
}

// One load: the stored text, the type it is read as, and the value expected after narrowing.
struct LoadCase {
    const wchar_t* text;
    VARTYPE type;
    long expected; // the loaded value widened to long (integers) or the left edge (rectangles)
};

TEST(PropExchangeText, TextsLoadAsTheRunTimeReadsThem)
{
    const LoadCase cases[] = {
        {L"65535", VT_I2, -1},      // cut to 16 bits
        {L"  -12abc", VT_I4, -12},  // leading blanks and sign, stops at the first non-digit
        {L"xyz", VT_I4, 0},
        {L"300", VT_UI1, 44},       // cut to 8 bits
        {L"1", VT_BOOL, 1},
    };
    for (const LoadCase& c : cases) {
        CTextOnlyExchange px(TRUE);
        // The filler makes unwritten bytes visible. For VT_I2 and VT_UI1 only the low 16 or 8 bits
        // are compared, while VT_BOOL is compared whole, so its load must overwrite all four
        // bytes.
        LONG value = 0x7777;
        CString text = c.text;
        ASSERT_TRUE(px.ExchangeText(text, c.type, &value, nullptr)) << testsupport::Utf8(c.text);
        long loaded = value;
        // Narrowing follows the type's width: 300 read as VT_UI1 keeps 300 - 256 = 44, and 65535
        // read as VT_I2 is the short -1.
        if (c.type == VT_I2)
            loaded = static_cast<short>(value & 0xFFFF);
        else if (c.type == VT_UI1)
            loaded = value & 0xFF;
        EXPECT_EQ(c.expected, loaded) << testsupport::Utf8(c.text);
    }
}

TEST(PropExchangeText, MalformedRectanglesAndSizesLoadTheirDefaults)
{
    CTextOnlyExchange px(TRUE);
    // A default unlike any text here shows when the load falls back to it.
    const RECT defaultRect = {9, 9, 9, 9};
    RECT rect = {};
    CString shortText = L"1, 2, 3";
    // Three numbers are given where four are needed, so the default is copied and the call still
    // reports success.
    EXPECT_TRUE(px.ExchangeText(shortText, VT_XTP_RECT, &rect, &defaultRect));
    EXPECT_TRUE(EqualRect(&rect, &defaultRect)) << "got " << rect.left << "," << rect.top;

    // Spaces after the commas are optional when reading.
    CString tight = L"1,2,3,4";
    EXPECT_TRUE(px.ExchangeText(tight, VT_XTP_RECT, &rect, &defaultRect));
    const RECT expected = {1, 2, 3, 4};
    EXPECT_TRUE(EqualRect(&rect, &expected)) << "got " << rect.left << "," << rect.top << "," << rect.right;

    SIZE size = {5, 5};
    CString one = L"7";
    // With one number for a size and no default, the call fails and the size keeps its earlier 5.
    EXPECT_FALSE(px.ExchangeText(one, VT_XTP_SIZE, &size, nullptr)) << "no default to fall back on";
    EXPECT_EQ(5, size.cx);
}

TEST(PropExchangeText, EscapesAreUndoneOnlyWhenTheTextHoldsABackslash)
{
    CTextOnlyExchange px(TRUE);
    CString value;
    // Read left to right, a doubled backslash becomes one backslash and backslash-n becomes a line
    // feed. The last part is a doubled backslash followed by a plain n, so it loads as a backslash
    // and an n, not as a line feed.
    CString stored = L"a\\\\b\\n\\\\n";
    ASSERT_TRUE(px.ExchangeText(stored, VT_XTP_STRING, &value, nullptr));
    EXPECT_STREQ(L"a\\b\n\\n", value);

    // There is no backslash here, so the text, control characters and all, is taken unchanged.
    CString marks = L"x\x0001\x0001y";
    ASSERT_TRUE(px.ExchangeText(marks, VT_XTP_STRING, &value, nullptr));
    EXPECT_STREQ(L"x\x0001\x0001y", value);
}

TEST(PropExchangeText, DatesUseDayBeforeMonth)
{
    struct DateCase {
        DATE date;
        const wchar_t* text;
    };
    // The third date has no day part: 10 h 30 min is 37800 s, and 37800 / 86400 = 0.4375, which is
    // written as a time only.
    const DateCase cases[] = {
        {MakeDate(2024, 5, 12), L"2024-12-05"},
        {MakeDate(2024, 5, 12, 10, 30, 0), L"2024-12-05T10:30:00"},
        {(10 * 3600.0 + 30 * 60.0) / 86400.0, L"10:30:00"},
    };
    for (const DateCase& c : cases) {
        XTP_DATETIME saved;
        saved.dt = c.date;
        EXPECT_STREQ(c.text, SaveText(VT_DATE, &saved));

        CTextOnlyExchange px(TRUE);
        XTP_DATETIME loaded;
        // Starting invalid proves that the load sets the status to valid itself.
        loaded.status = XTP_DATETIME::invalid;
        CString text = c.text;
        ASSERT_TRUE(px.ExchangeText(text, VT_DATE, &loaded, nullptr)) << testsupport::Utf8(c.text);
        // The tolerance is 1e-9 of a day, under a tenth of a millisecond, so the text's whole
        // seconds must round-trip.
        EXPECT_NEAR(c.date, loaded.dt, 1e-9) << testsupport::Utf8(c.text);
        EXPECT_EQ(XTP_DATETIME::valid, loaded.status);
    }

    XTP_DATETIME null;
    null.status = XTP_DATETIME::null;
    // A null date saves as empty text and an invalid one as a fixed phrase; the loop below shows
    // that the phrase does not load back.
    EXPECT_STREQ(L"", SaveText(VT_DATE, &null));
    XTP_DATETIME invalid;
    invalid.status = XTP_DATETIME::invalid;
    EXPECT_STREQ(L"Invalid DateTime", SaveText(VT_DATE, &invalid));

    CTextOnlyExchange px(TRUE);
    XTP_DATETIME loaded;
    // Day comes before month, so 2024-31-02 asks for 31 February and 2023-29-02 for 29 February in
    // a year that is not a leap year. Both fail, as do the invalid phrase and a plain word.
    for (const wchar_t* bad : {L"2024-31-02", L"2023-29-02", L"Invalid DateTime", L"noon"}) {
        CString text = bad;
        EXPECT_FALSE(px.ExchangeText(text, VT_DATE, &loaded, nullptr)) << testsupport::Utf8(bad);
    }
    // Hours and minutes without seconds load too: 10:30 is 10.5 / 24 of a day.
    CString hoursMinutes = L"10:30";
    ASSERT_TRUE(px.ExchangeText(hoursMinutes, VT_DATE, &loaded, nullptr));
    EXPECT_NEAR(10.5 / 24, loaded.dt, 1e-9);
}

TEST(PropExchangeText, VariantsTravelAsStringsOrDates)
{
    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    number.lVal = 42;
    // A number in a variant is saved as its text, with no mark of its original type.
    EXPECT_STREQ(L"42", SaveText(VT_VARIANT, &number));

    CTextOnlyExchange px(TRUE);
    VARIANT loaded;
    VariantInit(&loaded);
    CString text = L"2024-12-05";
    // Loading a variant tries the date form first: a text that reads as a date comes back as
    // VT_DATE.
    ASSERT_TRUE(px.ExchangeText(text, VT_VARIANT, &loaded, nullptr));
    EXPECT_EQ(VT_DATE, loaded.vt);
    EXPECT_EQ(MakeDate(2024, 5, 12), loaded.date);
    // A text that is not a date comes back as a string the variant owns; VariantClear below frees
    // it.
    text = L"plain";
    ASSERT_TRUE(px.ExchangeText(text, VT_VARIANT, &loaded, nullptr));
    ASSERT_EQ(VT_BSTR, loaded.vt);
    EXPECT_STREQ(L"plain", loaded.bstrVal);
    VariantClear(&loaded);
}

TEST(PropExchangeDefaults, CopyAndCompareFollowTheType)
{
    CTextOnlyExchange px(TRUE);
    short s = 0;
    const short defaultShort = 7;
    // With a default the variable takes it and the call returns TRUE; with none the call returns
    // FALSE and the variable is untouched.
    EXPECT_TRUE(px.CopyDefault(VT_I2, &s, &defaultShort));
    EXPECT_EQ(7, s);
    EXPECT_FALSE(px.CopyDefault(VT_I2, &s, nullptr)) << "no default leaves the variable";
    // A class id is not among the types CopyDefault copies, so it refuses even with a default
    // present.
    EXPECT_FALSE(px.CopyDefault(VT_CLSID, &s, &defaultShort)) << "not a value type";

    CString text;
    // String defaults are passed as plain wide text, not as a CString, and IsSameValue compares
    // against that text; a null default never matches.
    EXPECT_TRUE(px.CopyDefault(VT_XTP_STRING, &text, L"abc"));
    EXPECT_TRUE(px.IsSameValue(VT_XTP_STRING, &text, L"abc"));
    EXPECT_FALSE(px.IsSameValue(VT_XTP_STRING, &text, L"abd"));
    EXPECT_FALSE(px.IsSameValue(VT_XTP_STRING, &text, nullptr));

    BSTR bstr = nullptr;
    // For VT_BSTR the copy allocates a new OLE string that the caller owns, hence the
    // SysFreeString.
    EXPECT_TRUE(px.CopyDefault(VT_BSTR, &bstr, L"ole"));
    EXPECT_TRUE(px.IsSameValue(VT_BSTR, &bstr, L"ole"));
    SysFreeString(bstr);

    XTP_DATETIME a, b;
    a.status = b.status = XTP_DATETIME::null;
    a.dt = 1;
    // Date comparison looks at the status first: dt differs here, yet two null dates match.
    EXPECT_TRUE(px.IsSameValue(VT_DATE, &a, &b)) << "two null dates are equal whatever their value";
    a.status = b.status = XTP_DATETIME::invalid;
    EXPECT_FALSE(px.IsSameValue(VT_DATE, &a, &b)) << "invalid dates are never equal";

    // These are the sizes used for raw copies: VT_DATE reports 12, not the 8 of a plain DATE, and
    // the string type reports 0.
    EXPECT_EQ(sizeof(BSTR), GetValueSize(VT_BSTR));
    EXPECT_EQ(sizeof(VARIANT), GetValueSize(VT_VARIANT));
    EXPECT_EQ(12u, GetValueSize(VT_DATE));
    EXPECT_EQ(0u, GetValueSize(VT_XTP_STRING));
}

TEST(PropExchangeBlobText, TwoLettersPerByteLowNibbleFirst)
{
    testsupport::ScratchFolder folder;
    const CString path = folder / L"blob.ini";
    {
        // The saving exchange lives only in this block, so the file is read directly once it is
        // gone.
        CXTPPropExchangeIniFile px(FALSE, nullptr, L"S");
        px.AssignFile(path);
        // Each byte becomes two letters, 'A' plus the nibble, low nibble first. 0x12 gives C (2)
        // then B (1), and 0xAB gives L (11) then K (10), hence CBLK.
        BYTE bytes[] = {0x12, 0xAB};
        BYTE* data = bytes;
        DWORD size = sizeof(bytes);
        ASSERT_TRUE(px.ExchangeBlob(L"Blob", data, size));
    }
    wchar_t stored[32] = {};
    GetPrivateProfileStringW(L"S", L"Blob", L"", stored, 32, path);
    EXPECT_STREQ(L"CBLK", stored);

    // Three letters cannot make whole bytes, so the load fails and leaves the caller's pointer
    // null.
    WritePrivateProfileStringW(L"S", L"Odd", L"CBL", path);
    CXTPPropExchangeIniFile px(TRUE, nullptr, L"S");
    px.AssignFile(path);
    BYTE* data = nullptr;
    DWORD size = 0;
    EXPECT_FALSE(px.ExchangeBlob(L"Odd", data, size)) << "odd length";
    EXPECT_EQ(nullptr, data);
    // A missing key also fails.
    EXPECT_FALSE(px.ExchangeBlob(L"Missing", data, size));

    BYTE small[1] = {};
    BYTE* buffer = small;
    size = sizeof(small);
    // When the caller supplies the buffer, its size is a limit: two stored bytes do not fit in
    // one.
    EXPECT_FALSE(px.ExchangeBlob(L"Blob", buffer, size)) << "a caller's buffer too small";
    // ReadBytes returns the count read: 0 when the buffer is too small, and 2 into a 4-byte
    // buffer, with the second byte being 0xAB.
    EXPECT_EQ(0u, px.ReadBytes(L"Blob", small, sizeof(small)));
    BYTE fits[4] = {};
    EXPECT_EQ(2u, px.ReadBytes(L"Blob", fits, sizeof(fits)));
    EXPECT_EQ(0xAB, fits[1]);
}

// Counts instances: s_live rises on construction and falls on destruction, while s_made only
// rises, so the tests can tell whether a load built or leaked an object.
class CCountedShape : public CObject {
    DECLARE_DYNCREATE(CCountedShape)
public:
    static int s_live;
    static int s_made;
    CCountedShape()
    {
        ++s_live;
        ++s_made;
    }
    ~CCountedShape() override { --s_live; }
};
int CCountedShape::s_live = 0;
int CCountedShape::s_made = 0;
IMPLEMENT_DYNCREATE(CCountedShape, CObject)

class CUnrelatedShape : public CObject {
    // A creatable class that is not a base of CCountedShape, used as an expected kind that the
    // stored class fails to match.
    DECLARE_DYNCREATE(CUnrelatedShape)
};
IMPLEMENT_DYNCREATE(CUnrelatedShape, CObject)

// The stored class name is checked against the expected kind before anything is made: the
// constructor of a class of the wrong kind never runs.
TEST(PropExchangeObjects, AStoredClassOfTheWrongKindIsNeverConstructed)
{
    testsupport::ScratchFolder folder;
    const CString path = folder / L"objects.ini";
    {
        CXTPPropExchangeIniFile px(FALSE, nullptr, L"S");
        px.AssignFile(path);
        // The object lives on the stack; after the block s_live is back to 0, so saving kept no
        // copy alive.
        CCountedShape shape;
        CObject* object = &shape;
        ASSERT_TRUE(px.ExchangeObject(object, RUNTIME_CLASS(CObject)));
    }
    ASSERT_EQ(0, CCountedShape::s_live);

    CXTPPropExchangeIniFile px(TRUE, nullptr, L"S");
    px.AssignFile(path);
    // A non-null marker proves that the failed load sets the pointer to nullptr itself.
    CObject* object = reinterpret_cast<CObject*>(1);
    const int madeBefore = CCountedShape::s_made;
    // The stored CCountedShape is not a CUnrelatedShape, so the load must fail before constructing
    // anything, which s_made checks.
    EXPECT_FALSE(px.ExchangeObject(object, RUNTIME_CLASS(CUnrelatedShape)));
    EXPECT_EQ(nullptr, object);
    EXPECT_EQ(madeBefore, CCountedShape::s_made) << "an object of the wrong kind was constructed";
    EXPECT_EQ(0, CCountedShape::s_live) << "an object of the wrong kind was leaked";

    // Against CObject the same stored name passes: a new object is made and returned, and the
    // caller owns it and deletes it below.
    ASSERT_TRUE(px.ExchangeObject(object, RUNTIME_CLASS(CObject)));
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(madeBefore + 1, CCountedShape::s_made);
    EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CCountedShape)));
    delete object;
}

TEST(PropExchangeObjects, RuntimeClassesTravelByName)
{
    testsupport::ScratchFolder folder;
    const CString path = folder / L"classes.ini";
    CXTPPropExchangeIniFile save(FALSE, nullptr, L"S");
    save.AssignFile(path);
    const CRuntimeClass* shape = RUNTIME_CLASS(CCountedShape);
    // The class is stored under the key by its name; the last argument is the default it is
    // compared with.
    ASSERT_TRUE(ExchangeRuntimeClassProperty(&save, L"Kind", shape, RUNTIME_CLASS(CObject)));
    const CRuntimeClass* plain = RUNTIME_CLASS(CObject);
    ASSERT_TRUE(ExchangeRuntimeClassProperty(&save, L"Plain", plain, RUNTIME_CLASS(CObject)));
    // A name that no class has, written straight into the file.
    WritePrivateProfileStringW(L"S", L"Unknown", L"CNoSuchClass", path);

    CXTPPropExchangeIniFile load(TRUE, nullptr, L"S");
    load.AssignFile(path);
    const CRuntimeClass* loaded = nullptr;
    ASSERT_TRUE(ExchangeRuntimeClassProperty(&load, L"Kind", loaded, RUNTIME_CLASS(CObject)));
    EXPECT_EQ(RUNTIME_CLASS(CCountedShape), loaded);
    // Plain was equal to its default when saved, so it is loaded here with a different default,
    // and that default is what comes back.
    ASSERT_TRUE(ExchangeRuntimeClassProperty(&load, L"Plain", loaded, RUNTIME_CLASS(CUnrelatedShape)))
        << "a class equal to its default is left out and loads as the default";
    EXPECT_EQ(RUNTIME_CLASS(CUnrelatedShape), loaded);
    // An unknown name fails and clears the result rather than keeping the previous class.
    EXPECT_FALSE(ExchangeRuntimeClassProperty(&load, L"Unknown", loaded, RUNTIME_CLASS(CObject)));
    EXPECT_EQ(nullptr, loaded);
}

// A store that holds one class name under every name.
class CClassNameStore : public CXTPPropExchange {
public:
    // Reads of the string type return m_stored for every name, and any other type fails, so a
    // class lookup sees exactly the row's text.
    explicit CClassNameStore(const CString& stored) : m_stored(stored) { m_bLoading = TRUE; }
    BOOL ExchangeValue(const wchar_t*, VARTYPE type, void* value, const void*) override
    {
        if (type != VT_XTP_STRING)
            return FALSE;
        *static_cast<CString*>(value) = m_stored;
        return TRUE;
    }
    CXTPPropExchange* GetSection(const wchar_t*) override { return nullptr; }

private:
    CString m_stored;
};

// A class whose 8-bit name is "CKlass" in Cyrillic letters of code page 1251.
CRuntimeClass g_cyrillicClass = {"C\xCA\xEB\xE0\xF1\xF1", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr,
                                 RUNTIME_CLASS(CObject), nullptr};
// The Russian row expects the lookup to find g_cyrillicClass, which depends on this object being
// constructed with the class before the test runs.
CRuntimeClassRegistration g_registerCyrillicClass(&g_cyrillicClass);

// A stored class name is looked up by its 8-bit form in the resource language's code page; a name
// that has no such form, or is no class's, finds nothing.
TEST(PropExchangeObjects, AStoredClassNameIsLookedUpInTheResourceLanguagesCodePage)
{
    CXTPResourceManager* manager = GetResourceManager();
    // The language is changed per row and restored after the loop; the loop uses only EXPECT
    // checks, so it always runs through to the restore.
    const WORD before = manager->GetResourcesLangID();
    // Stored as wide characters, this matches the registered 8-bit name only when converted
    // through a code page that has these letters.
    const CString cyrillic = L"C\x041A\x043B\x0430\x0441\x0441";
    // 20000 copies of a seven-letter name make 140000 characters, longer than any class name.
    CString huge;
    for (int i = 0; i < 20000; ++i)
        huge += L"CObject";
    struct Row {
        const char* what;
        WORD language;
        CString stored;
        const CRuntimeClass* expected;
    } const rows[] = {
        {"plain name", 0x0409, L"CCountedShape", RUNTIME_CLASS(CCountedShape)},
        {"plain name under another language", 0x0419, L"CCountedShape", RUNTIME_CLASS(CCountedShape)},
        {"Cyrillic name in Russian", 0x0419, cyrillic, &g_cyrillicClass},
        {"Cyrillic name in Greek, which has no such letters", 0x0408, cyrillic, nullptr},
        {"letter case counts", 0x0409, L"ccountedshape", nullptr},
        {"empty name", 0x0409, L"", nullptr},
        {"unpaired surrogate", 0x0409, L"CObj\xD800" L"ect", nullptr},
        {"name past its class's", 0x0409, L"CObject\x00A0", nullptr},
        {"very long name", 0x0409, huge, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        manager->SetResourceLanguage(row.language);
        CClassNameStore store(row.stored);
        // Starts as a class no row expects, so a failed lookup is seen to reset it to nullptr.
        const CRuntimeClass* loaded = RUNTIME_CLASS(CUnrelatedShape);
        // The call returns TRUE exactly when a class is found.
        EXPECT_EQ(row.expected != nullptr, ExchangeRuntimeClassProperty(&store, L"Kind", loaded, RUNTIME_CLASS(CObject)));
        EXPECT_EQ(row.expected, loaded);
    }
    manager->SetResourceLanguage(before);
}

TEST(PropExchangeEnumerator, NumberedSectionsCarryTheirCount)
{
    testsupport::ScratchFolder folder;
    const CString path = folder / L"list.ini";
    {
        CXTPPropExchangeIniFile px(FALSE, nullptr, L"List");
        px.AssignFile(path);
        // In this store a count of 0 yields no position, so nothing is written for None.
        CXTPPropExchangeEnumerator empty(&px, L"None");
        EXPECT_EQ(nullptr, empty.GetPosition(0));

        CXTPPropExchangeEnumerator items(&px, L"Item");
        // When saving with a count, positions are handed out for three sections and the count is
        // stored in the parent.
        POSITION position = items.GetPosition(3);
        std::vector<CString> names;
        while (position) {
            CXTPPropExchangeSection section(items.GetNext(position));
            // Numbered sections sit under the parent's path and start at 0.
            names.push_back(static_cast<CXTPPropExchangeIniFile*>(section.Get())->GetSectionName());
            // Each section is marked 1, 2, 3 in order, so the load's sum of 6 shows that all three
            // came back.
            long marker = static_cast<long>(names.size());
            ExchangeLongProperty(section.Get(), L"N", marker);
        }
        ASSERT_EQ(3u, names.size());
        EXPECT_STREQ(L"List\\Item0", names[0]);
        EXPECT_STREQ(L"List\\Item2", names[2]);
    }
    // The count goes into the parent section under the key Count.
    EXPECT_EQ(3u, GetPrivateProfileIntW(L"List", L"Count", 0, path));

    CXTPPropExchangeIniFile px(TRUE, nullptr, L"List");
    px.AssignFile(path);
    CXTPPropExchangeEnumeratorPtr items(px.GetEnumerator(L"Item"));
    // Without an argument, a loading enumerator takes the count from the store.
    POSITION position = items->GetPosition();
    EXPECT_EQ(3u, items->GetCount());
    long sum = 0;
    while (position) {
        CXTPPropExchangeSection section(items->GetNext(position));
        long n = 0;
        ExchangeLongProperty(section.Get(), L"N", n);
        sum += n;
    }
    EXPECT_EQ(6, sum);
}

TEST(PropExchangeFreeFunctions, ANullExchangeDoesNothing)
{
    long value = 3;
    CString text;
    BOOL flag = FALSE;
    BYTE* data = nullptr;
    DWORD size = 0;
    const CRuntimeClass* cls = nullptr;
    // Every helper returns FALSE for a null exchange and leaves its variable as it was, as value's
    // 3 shows.
    EXPECT_FALSE(ExchangeLongProperty(nullptr, L"A", value));
    EXPECT_FALSE(ExchangeStringProperty(nullptr, L"A", text));
    EXPECT_FALSE(ExchangeBoolProperty(nullptr, L"A", flag, TRUE));
    EXPECT_FALSE(ExchangeBlobProperty(nullptr, L"A", data, size));
    EXPECT_FALSE(ExchangeRuntimeClassProperty(nullptr, L"A", cls, nullptr));
    EXPECT_FALSE(ExchangeSerializedObject(nullptr, L"A", nullptr));
    EXPECT_EQ(3, value);
    // DeleteExchangeEnumerator takes the pointer by reference and sets it to nullptr.
    CXTPPropExchangeEnumerator* enumerator = new CXTPPropExchangeEnumerator(nullptr, L"X");
    // An enumerator over a null exchange gives no position, even for a count of 5.
    EXPECT_EQ(nullptr, enumerator->GetPosition(5));
    DeleteExchangeEnumerator(enumerator);
    EXPECT_EQ(nullptr, enumerator);
}

} // namespace
