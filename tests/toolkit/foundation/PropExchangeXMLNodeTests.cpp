// The XML store over the platform's DOM, checked against the XML text it produces.

#include "tests/toolkit/foundation/ExchangeTestSupport.h"
#include "toolkit/foundation/XTPPropExchangeXMLNode.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using namespace exchangetests;

namespace {

// Each test owns a ComApartment member for its whole body, so the DOM objects the stores create
// live and are released inside it.
class PropExchangeXml : public testing::Test {
protected:
    ComApartment m_com;
};

// Returns GetXML's text as UTF-8, compact or formatted as asked, so it can be compared with narrow
// literals.
std::string Xml(CXTPPropExchangeXMLNode& px, BOOL formatted = FALSE)
{
    return testsupport::Utf8(px.GetXML(formatted).View());
}

// The text without the white space that some DOMs put between tags, and without a trailing line
// break.
std::string OneLine(const std::string& xml)
{
    std::string out;
    for (size_t i = 0; i < xml.size(); ++i) {
        // After each '>', a run of white space is dropped when it ends at the next tag or at the
        // end of the text; otherwise it is element text and is copied. So <A>, a line break, <B/>
        // becomes <A><B/>, while <A> x</A> keeps the space before x.
        if (xml[i] == '>' ) {
            out += '>';
            size_t j = i + 1;
            while (j < xml.size() && isspace(static_cast<unsigned char>(xml[j])))
                ++j;
            // Setting i to j - 1 lets the loop's increment land on the '<', which skips the run.
            if (j == xml.size() || xml[j] == '<')
                i = j - 1;
            continue;
        }
        out += xml[i];
    }
    return out;
}

TEST_F(PropExchangeXml, CompactModeWritesAttributesAndLeavesDefaultsOut)
{
    // Compact mode is the default for a saving node: the root gets CompactMode="1" and values
    // become attributes.
    CXTPPropExchangeXMLNode px(FALSE, nullptr, L"Layout");
    long width = 16;
    ASSERT_TRUE(ExchangeLongPropertyDefault(&px, L"Width", width, 0));
    long same = 16;
    // Because it equals its default, Height is left out of the text.
    ASSERT_TRUE(ExchangeLongPropertyDefault(&px, L"Height", same, 16));
    CString text = L"a\\b";
    // The string escape doubles the backslash.
    ExchangeStringProperty(&px, L"Text", text);
    {
        // The section is a child element and is released at the end of the block, before the text
        // is taken.
        CXTPPropExchangeSection pane(px.GetSection(L"Pane"));
        RECT rect = {1, 2, 3, 4};
        ExchangeRectProperty(pane.Get(), L"Rect", rect, RECT{});
    }
    EXPECT_EQ("<Layout CompactMode=\"1\" Width=\"16\" Text=\"a\\\\b\"><Pane Rect=\"1, 2, 3, 4\"/></Layout>",
              OneLine(Xml(px)));
}

TEST_F(PropExchangeXml, ElementModeWritesChildElements)
{
    CXTPPropExchangeXMLNode px(FALSE, nullptr, L"Layout");
    // Element mode drops the CompactMode attribute and writes each value as a child element
    // holding text.
    px.SetCompactMode(FALSE);
    long width = 16;
    ExchangeLongPropertyDefault(&px, L"Width", width, 0);
    const std::string xml = Xml(px);
    EXPECT_NE(std::string::npos, xml.find("<Width>16</Width>")) << xml;
    EXPECT_EQ(std::string::npos, xml.find("CompactMode")) << xml;

    CXTPPropExchangeXMLNode load(TRUE, nullptr, L"Layout");
    ASSERT_TRUE(load.LoadFromString(xml.c_str()));
    long loaded = 0;
    ASSERT_TRUE(ExchangeLongPropertyDefault(&load, L"Width", loaded, 0));
    // A document without the attribute is read in element mode, so the same text loads back.
    EXPECT_EQ(16, loaded) << "without CompactMode values are read as child elements";
    EXPECT_FALSE(load.IsCompactMode());
}

TEST_F(PropExchangeXml, MissingSectionsAndValuesLoadTheirDefaults)
{
    CXTPPropExchangeXMLNode px(TRUE, nullptr, L"Layout");
    ASSERT_TRUE(px.LoadFromString("<Layout CompactMode=\"1\" Width=\"5\"/>"));
    CXTPPropExchangeSection missing(px.GetSection(L"Pane"));
    long value = 0;
    // A missing section loads every value as its default and reports success.
    EXPECT_TRUE(ExchangeLongPropertyDefault(missing.Get(), L"Width", value, 3));
    EXPECT_EQ(3, value);
    EXPECT_TRUE(px.HasProperty(L"Width"));
    EXPECT_FALSE(px.HasProperty(L"Height"));
    // Loading reads what is there: the missing section is not made for the load (lists read
    // from the document end at the first entry it does not have).
    EXPECT_FALSE(static_cast<CXTPPropExchangeXMLNode*>(missing.Get())->HasProperty(nullptr));
    EXPECT_FALSE(XTPIsSectionPresent(missing.Get()));
}

TEST_F(PropExchangeXml, ListsAreRunsOfSiblingsUnlessTheyCarryACount)
{
    struct ListCase {
        const char* xml;
        std::vector<long> expected;
    };
    // Without Count, every sibling named Item is read in order and others, such as Other, are
    // skipped. With Count, Item0 to Item2 are read and a plain Item is ignored. An empty root
    // gives no items.
    const ListCase cases[] = {
        {"<L CompactMode=\"1\"><Item V=\"1\"/><Other V=\"9\"/><Item V=\"2\"/><Item V=\"3\"/></L>", {1, 2, 3}},
        {"<L CompactMode=\"1\" Count=\"3\"><Item0 V=\"4\"/><Item1 V=\"5\"/><Item2 V=\"6\"/><Item V=\"9\"/></L>",
         {4, 5, 6}},
        {"<L CompactMode=\"1\"/>", {}},
    };
    for (const ListCase& c : cases) {
        CXTPPropExchangeXMLNode px(TRUE, nullptr, L"L");
        ASSERT_TRUE(px.LoadFromString(c.xml)) << c.xml;
        CXTPPropExchangeEnumeratorPtr items(px.GetEnumerator(L"Item"));
        POSITION position = items->GetPosition();
        std::vector<long> values;
        while (position) {
            CXTPPropExchangeSection item(items->GetNext(position));
            long v = 0;
            ExchangeLongProperty(item.Get(), L"V", v);
            values.push_back(v);
        }
        EXPECT_EQ(c.expected, values) << c.xml;
    }
}

TEST_F(PropExchangeXml, SavingAListWritesOneElementPerItemAndStartsAtOneEvenForNone)
{
    CXTPPropExchangeXMLNode px(FALSE, nullptr, L"L");
    {
        // The first position is 1 even for a count of 0: a loop driven by the position alone
        // writes one element, and the run ends there.
        CXTPPropExchangeEnumeratorPtr none(px.GetEnumerator(L"Empty"));
        POSITION position = none->GetPosition(0);
        EXPECT_EQ(reinterpret_cast<POSITION>(static_cast<UINT_PTR>(1)), position);
        int written = 0;
        // The cap of 5 keeps the loop finite should the position never end.
        while (position && written < 5) {
            CXTPPropExchangeSection ignored(none->GetNext(position));
            ++written;
        }
        EXPECT_EQ(1, written);
    }
    CXTPPropExchangeEnumeratorPtr items(px.GetEnumerator(L"Item"));
    POSITION position = items->GetPosition(2);
    long n = 0;
    while (position) {
        CXTPPropExchangeSection item(items->GetNext(position));
        ++n;
        // The items save V=1 and V=2 in order.
        ExchangeLongProperty(item.Get(), L"V", n);
    }
    EXPECT_EQ(2, n);
    const std::string xml = OneLine(Xml(px));
    EXPECT_NE(std::string::npos, xml.find("<Empty/><Item V=\"1\"/><Item V=\"2\"/>")) << xml;
    // Unlike the ini store, the XML list writes no count; loading reads it back as a run of
    // siblings.
    EXPECT_EQ(std::string::npos, xml.find("Count")) << xml;
}

TEST_F(PropExchangeXml, FormattedTextPutsEachElementOnItsOwnLine)
{
    struct FormatCase {
        const char* name;
        const wchar_t* text;    // null: no A value, A and B as empty sections
        const char* expected;
    };
    const FormatCase cases[] = {
        {"two empty children", nullptr, "<Root>\r\n\t<A/>\r\n\t<B/>\r\n</Root>"},
        // The DOM's own line breaks between tags are replaced, but a value that is all white
        // space is the element's text and stays as it is.
        {"a value of one space", L" ", "<Root>\r\n\t<A> </A>\r\n\t<B/>\r\n</Root>"},
        {"a value with text", L"x y", "<Root>\r\n\t<A>x y</A>\r\n\t<B/>\r\n</Root>"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        CXTPPropExchangeXMLNode px(FALSE, nullptr, L"Root");
        px.SetCompactMode(FALSE);
        if (c.text) {
            CString value = c.text;
            ExchangeStringProperty(&px, L"A", value);
        } else {
            CXTPPropExchangeSection a(px.GetSection(L"A"));
            // OpenStore makes the element exist although nothing is written into it, so A and B
            // appear as empty elements.
            ASSERT_TRUE(a->OpenStore());
        }
        CXTPPropExchangeSection b(px.GetSection(L"B"));
        ASSERT_TRUE(b->OpenStore());
        std::string xml = Xml(px, TRUE);
        // Trailing line breaks are dropped before comparing; the expected texts use CR LF and one
        // tab per level.
        while (!xml.empty() && (xml.back() == '\n' || xml.back() == '\r'))
            xml.pop_back();
        EXPECT_EQ(c.expected, xml);
    }
}

TEST_F(PropExchangeXml, EmptyingASectionRemovesItsElement)
{
    CXTPPropExchangeXMLNode px(FALSE, nullptr, L"Root");
    CXTPPropExchangeSection pane(px.GetSection(L"Pane"));
    long v = 1;
    ExchangeLongProperty(pane.Get(), L"Old", v);
    // EmptySection removes the element and what it held; the next write makes a new Pane.
    pane->EmptySection();
    ExchangeLongProperty(pane.Get(), L"New", v);
    const std::string xml = Xml(px);
    EXPECT_EQ(std::string::npos, xml.find("Old")) << xml;
    EXPECT_NE(std::string::npos, xml.find("<Pane New=\"1\"/>")) << xml;
}

TEST_F(PropExchangeXml, OleStringsKeepTheirTextAndDatesUseTheTextForm)
{
    CXTPPropExchangeXMLNode px(FALSE, nullptr, L"Root");
    BSTR text = SysAllocString(L"tab\there");
    // A BSTR value is written as it is: the tab stays a raw tab in the attribute.
    ASSERT_TRUE(px.ExchangeValue(L"Ole", VT_BSTR, &text, nullptr));
    SysFreeString(text);
    XTP_DATETIME date;
    // The fields are in SYSTEMTIME order (year, month, day of week, day, hour, minute, second,
    // milliseconds), giving 12 May 2024 at 10:30.
    SYSTEMTIME st = {2024, 5, 0, 12, 10, 30, 0, 0};
    SystemTimeToVariantTime(&st, &date.dt);
    ASSERT_TRUE(px.ExchangeValue(L"When", VT_DATE, &date, nullptr));
    const std::string xml = Xml(px);
    EXPECT_NE(std::string::npos, xml.find("When=\"2024-12-05T10:30:00\"")) << xml;

    CXTPPropExchangeXMLNode load(TRUE, nullptr, L"Root");
    ASSERT_TRUE(load.LoadFromString(xml.c_str()));
    BSTR loaded = nullptr;
    ASSERT_TRUE(load.ExchangeValue(L"Ole", VT_BSTR, &loaded, nullptr));
    EXPECT_STREQ(L"tab\there", loaded) << "OLE strings are written without escapes";
    SysFreeString(loaded);
    // Reading still undoes escapes, so backslash-t in the text becomes a tab.
    ASSERT_TRUE(load.LoadFromString("<Root CompactMode=\"1\" Ole=\"a\\tb\"/>"));
    loaded = nullptr;
    ASSERT_TRUE(load.ExchangeValue(L"Ole", VT_BSTR, &loaded, nullptr));
    EXPECT_STREQ(L"a\tb", loaded) << "but escapes are undone when they are read";
    SysFreeString(loaded);
}

TEST_F(PropExchangeXml, FailuresAreResultsNotExceptions)
{
    CXTPPropExchangeXMLNode broken(TRUE, nullptr, L"Root");
    // Malformed, empty or null text makes LoadFromString return FALSE rather than throw.
    EXPECT_FALSE(broken.LoadFromString("<Root><unclosed></Root>"));
    EXPECT_FALSE(broken.LoadFromString(""));
    EXPECT_FALSE(broken.LoadFromString(nullptr));

    // a section with no document behind it
    CXTPPropExchangeXMLNode orphan(FALSE, nullptr, L"Orphan");
    // InitSection(nullptr) leaves the node with no document: every write fails, the XML is empty,
    // and child sections and list items fail the same way.
    orphan.InitSection(nullptr);
    long value = 1;
    EXPECT_FALSE(ExchangeLongProperty(&orphan, L"V", value));
    EXPECT_TRUE(orphan.GetXML().IsEmpty());
    EXPECT_FALSE(orphan.HasProperty(L"V"));
    CXTPPropExchangeSection child(orphan.GetSection(L"Child"));
    EXPECT_FALSE(ExchangeLongProperty(child.Get(), L"V", value));
    CXTPPropExchangeEnumeratorPtr items(orphan.GetEnumerator(L"Item"));
    POSITION position = items->GetPosition(1);
    while (position) {
        CXTPPropExchangeSection item(items->GetNext(position));
        EXPECT_FALSE(ExchangeLongProperty(item.Get(), L"V", value));
    }
    // Emptying a section that has no document runs without throwing.
    orphan.EmptySection();

    CXTPPropExchangeXMLNode loading(TRUE, nullptr, L"Orphan");
    loading.InitSection(nullptr);
    long loaded = 0;
    // A loading node with no document still reports success and gives the default.
    EXPECT_TRUE(ExchangeLongPropertyDefault(&loading, L"V", loaded, 6));
    EXPECT_EQ(6, loaded);
    CXTPPropExchangeEnumeratorPtr none(loading.GetEnumerator(L"Item"));
    // With no document there are no list entries.
    EXPECT_EQ(nullptr, none->GetPosition());

    // a document whose root element is another one holds none of the section's values
    CXTPPropExchangeXMLNode other(TRUE, nullptr, L"Layout");
    // The root here is Something, not Layout, so V is not found and the default 2 is loaded.
    ASSERT_TRUE(other.LoadFromString("<Something V=\"1\"/>"));
    EXPECT_TRUE(ExchangeLongPropertyDefault(&other, L"V", loaded, 2));
    EXPECT_EQ(2, loaded);
}

TEST_F(PropExchangeXml, ResourcesLoadThroughTheirBytes)
{
    CXTPPropExchangeXMLNode px(TRUE, nullptr, L"Root");
    // The error is cleared first, so any error seen afterwards comes from this load.
    SetLastError(0);
    // No resource of this type exists, so the load fails and GetLastError keeps the lookup's code.
    EXPECT_FALSE(px.LoadFromResource(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(77), L"NOSUCHTYPE"));
    const DWORD error = GetLastError();
    EXPECT_TRUE(error == ERROR_RESOURCE_TYPE_NOT_FOUND || error == ERROR_RESOURCE_DATA_NOT_FOUND)
        << "the lookup's error is kept, got " << error;
}

} // namespace
