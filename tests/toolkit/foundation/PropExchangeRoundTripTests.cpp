// One exchange routine, saved and loaded through each of the four stores.

#include "tests/toolkit/foundation/ExchangeTestSupport.h"
#include "tests/support/TestSupport.h"
#include "toolkit/foundation/XTPPropExchangeArchive.h"
#include "toolkit/foundation/XTPPropExchangeIniFile.h"
#include "toolkit/foundation/XTPPropExchangeRegistry.h"
#include "toolkit/foundation/XTPPropExchangeXMLNode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

using namespace exchangetests;

namespace {

// One entry of the enumerated Bar list. Each entry is exchanged as its own section holding Title
// and Width.
struct Toolbar {
    CString title;
    long width = 0;
};

// Everything a toolkit class typically keeps, with defaults that differ from the saved values
// so that each value is really written.
struct Settings {
    short shortValue = 0;
    long longValue = 0;
    long longWithDefault = 0;
    BOOL flag = FALSE;
    BYTE byteValue = 0;
    float floatValue = 0;
    double doubleValue = 0;
    CString text;
    RECT rect = {};
    SIZE size = {};
    std::vector<BYTE> blob;
    long nestedValue = 0;
    std::vector<Toolbar> bars;

    // Sample values test the edges of each type: negative short and long values, a byte of 200
    // (above the signed byte range), text with a backslash, a tab and CR LF, a blob with an
    // embedded zero byte, and a third bar with an empty title.
    static Settings Sample()
    {
        Settings s;
        s.shortValue = -1;
        s.longValue = -123456;
        s.longWithDefault = 7;
        s.flag = TRUE;
        s.byteValue = 200;
        s.floatValue = 0.1f;
        s.doubleValue = 3.141592653589793;
        s.text = L"a\\b\tc\r\nline two";
        s.rect = {1, -2, 300, 400};
        s.size = {16, 15};
        s.blob = {0x12, 0xAB, 0x00, 0xFF};
        s.nestedValue = 42;
        s.bars = {{L"Standard", 100}, {L"Format", 200}, {L"", 300}};
        return s;
    }

    // The routine under test: the same code saves and loads.
    void Exchange(CXTPPropExchange* px)
    {
        // The same calls run in the same order for saving and loading. CArchive is a sequential
        // stream, so reordering calls here would misread the archive case.
        px->ExchangeSchema();
        // Default 5 is the value the defaults test saves, so that test passes whether the store
        // writes the value or falls back to the default.
        ASSERT_TRUE(ExchangeShortProperty(px, L"Short", shortValue, 5));
        ASSERT_TRUE(ExchangeLongProperty(px, L"Long", longValue));
        ASSERT_TRUE(ExchangeLongPropertyDefault(px, L"LongDefault", longWithDefault, 0));
        ASSERT_TRUE(ExchangeBoolProperty(px, L"Flag", flag, FALSE));
        ASSERT_TRUE(ExchangeByteProperty(px, L"Byte", byteValue, 0));
        ASSERT_TRUE(px->ExchangeValue(L"Float", VT_R4, &floatValue, nullptr));
        ASSERT_TRUE(px->ExchangeValue(L"Double", VT_R8, &doubleValue, nullptr));
        ASSERT_TRUE(ExchangeStringPropertyDefault(px, L"Text", text, L""));
        ASSERT_TRUE(ExchangeRectProperty(px, L"Rect", rect, RECT{}));
        ASSERT_TRUE(ExchangeSizeProperty(px, L"Size", size, SIZE{}));

        // Saving passes the vector's own bytes. Loading starts from null, and the exchange hands
        // back a buffer that is copied into blob and then released with std::free.
        BYTE* data = px->IsStoring() ? blob.data() : nullptr;
        DWORD dataSize = static_cast<DWORD>(blob.size());
        // text stores leave an empty block out, and an absent block loads as FALSE
        const BOOL blobExchanged = ExchangeBlobProperty(px, L"Blob", data, dataSize);
        if (px->IsStoring()) {
            ASSERT_TRUE(blobExchanged);
        } else {
            // If nothing was exchanged or data stayed null, the range is data..data, so blob ends
            // up empty. For the 4-byte sample, dataSize is 4 and the range is data..data+4.
            blob.assign(data, blobExchanged && data ? data + dataSize : data);
            std::free(data);
        }

        {
            // The braces end the nested section's lifetime before the Bar list is opened on px.
            CXTPPropExchangeSection nested(px->GetSection(L"Nested"));
            ASSERT_TRUE(ExchangeLongPropertyDefault(nested.Get(), L"Value", nestedValue, 0));
        }

        // Saving walks its own list, as the toolkit's callers do: the XML store's first position
        // is 1 even for an empty list, so a loop on the position alone would write one item.
        CXTPPropExchangeEnumeratorPtr enumerator(px->GetEnumerator(L"Bar"));
        // Saving passes the list's own size. Loading ignores that argument's effect on bars and
        // resizes bars to the count the store reports.
        POSITION position = enumerator->GetPosition(static_cast<DWORD>(bars.size()));
        if (px->IsLoading())
            bars.assign(enumerator->GetCount(), Toolbar{});
        // While loading, only a null position ends the loop. The check at the next assert stops
        // indexing past bars if the store yields more positions than GetCount reported.
        for (size_t i = 0; position && (px->IsLoading() || i < bars.size()); ++i) {
            CXTPPropExchangeSection bar(enumerator->GetNext(position));
            ASSERT_LT(i, bars.size());
            ASSERT_TRUE(ExchangeStringPropertyDefault(bar.Get(), L"Title", bars[i].title, L""));
            ASSERT_TRUE(ExchangeLongPropertyDefault(bar.Get(), L"Width", bars[i].width, 0));
        }
    }
};

// Float and double values are compared exactly, so a store must give back the identical value, not
// a close one.
void ExpectSame(const Settings& expected, const Settings& actual)
{
    EXPECT_EQ(expected.shortValue, actual.shortValue);
    EXPECT_EQ(expected.longValue, actual.longValue);
    EXPECT_EQ(expected.longWithDefault, actual.longWithDefault);
    EXPECT_EQ(expected.flag, actual.flag);
    EXPECT_EQ(expected.byteValue, actual.byteValue);
    EXPECT_EQ(expected.floatValue, actual.floatValue);
    EXPECT_EQ(expected.doubleValue, actual.doubleValue);
    EXPECT_STREQ(expected.text, actual.text);
    // EqualRect compares all four edges. On a mismatch the stream prints the rect as it came back.
    EXPECT_TRUE(EqualRect(&expected.rect, &actual.rect))
        << "rect came back as " << actual.rect.left << "," << actual.rect.top << "," << actual.rect.right << ","
        << actual.rect.bottom;
    EXPECT_EQ(expected.size.cx, actual.size.cx);
    EXPECT_EQ(expected.size.cy, actual.size.cy);
    EXPECT_EQ(expected.blob, actual.blob);
    EXPECT_EQ(expected.nestedValue, actual.nestedValue);
    // This is an assert rather than an expect, so the loop below never indexes past the shorter
    // list.
    ASSERT_EQ(expected.bars.size(), actual.bars.size());
    for (size_t i = 0; i < expected.bars.size(); ++i) {
        EXPECT_STREQ(expected.bars[i].title, actual.bars[i].title) << "bar " << i;
        EXPECT_EQ(expected.bars[i].width, actual.bars[i].width) << "bar " << i;
    }
}

// Runs one save and one load of the routine through a store. save and load get the routine to
// run on their exchange.
struct StoreCase {
    // This name is used both by PrintTo and as the suffix of the generated test name.
    const char* name;
    std::function<void(const std::function<void(CXTPPropExchange*)>& save,
                       const std::function<void(CXTPPropExchange*)>& load)> run;
};

// Lets gtest print a parameter by its name instead of as raw bytes.
void PrintTo(const StoreCase& store, std::ostream* out)
{
    *out << store.name;
}

// The storing archive is closed inside the scope, so all buffered output reaches file before its
// bytes are copied into the input file.
void RunArchive(const std::function<void(CXTPPropExchange*)>& save, const std::function<void(CXTPPropExchange*)>& load)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CXTPPropExchangeArchive px(ar);
        save(&px);
        ar.Close();
    }
    // Loading reads from a second memory file built over the saved bytes, so the loading archive
    // starts at the beginning of the data.
    CMemFile input(file.Data().data(), static_cast<UINT>(file.Data().size()));
    CArchive ar(&input, CArchive::load);
    CXTPPropExchangeArchive px(ar);
    load(&px);
}

void RunRegistry(const std::function<void(CXTPPropExchange*)>& save, const std::function<void(CXTPPropExchange*)>& load)
{
    // Both exchanges open the same Settings subkey under this key. FALSE saves and TRUE loads, the
    // same order as the other stores.
    ScratchRegistryKey key(L"RoundTrip");
    {
        // The saving exchange is destroyed at the end of the scope, before the loading one is
        // opened.
        CXTPPropExchangeSection px(new CXTPPropExchangeRegistry(FALSE, key.Get(), L"Settings"));
        save(px.Get());
    }
    CXTPPropExchangeSection px(new CXTPPropExchangeRegistry(TRUE, key.Get(), L"Settings"));
    load(px.Get());
}

void RunIniFile(const std::function<void(CXTPPropExchange*)>& save, const std::function<void(CXTPPropExchange*)>& load)
{
    testsupport::ScratchFolder folder;
    const CString path = folder / L"settings.ini";
    {
        // No file is given at construction. AssignFile points both exchanges at the same scratch
        // path.
        CXTPPropExchangeIniFile px(FALSE, nullptr, L"Settings");
        px.AssignFile(path);
        save(&px);
    }
    CXTPPropExchangeIniFile px(TRUE, nullptr, L"Settings");
    px.AssignFile(path);
    load(&px);
}

void RunXml(const std::function<void(CXTPPropExchange*)>& save, const std::function<void(CXTPPropExchange*)>& load)
{
    // Kept alive for the whole function, so both XML exchanges are created and used inside one COM
    // apartment.
    ComApartment com;
    CString xml;
    {
        CXTPPropExchangeXMLNode px(FALSE, nullptr, L"Settings");
        save(&px);
        // The XML text is taken while the saving exchange still exists. Loading works only from
        // this string.
        xml = px.GetXML();
    }
    ASSERT_FALSE(xml.IsEmpty());
    CXTPPropExchangeXMLNode px(TRUE, nullptr, L"Settings");
    // The text is converted to UTF-8 for LoadFromString. If parsing fails, the XML itself is
    // printed.
    ASSERT_TRUE(px.LoadFromString(testsupport::Utf8(xml.View()).c_str())) << testsupport::Utf8(xml.View());
    load(&px);
}

class PropExchangeRoundTrip : public testing::TestWithParam<StoreCase> {};

TEST_P(PropExchangeRoundTrip, LoadsBackWhatTheSameRoutineSaved)
{
    // The saved object holds the Sample values. The loaded object starts at the member defaults,
    // except for the next line.
    Settings saved = Settings::Sample();
    Settings loaded;
    loaded.longValue = 99; // no default: must be overwritten by the stored value
    GetParam().run([&](CXTPPropExchange* px) { saved.Exchange(px); },
                   [&](CXTPPropExchange* px) { loaded.Exchange(px); });
    ExpectSame(saved, loaded);
}

TEST_P(PropExchangeRoundTrip, ValuesAtTheirDefaultsLoadAsDefaults)
{
    Settings saved; // everything at its default, no bars
    // 5 equals the Short default in Exchange, so every saved field sits at its exchange default.
    saved.shortValue = 5;
    // The loaded object starts from the non-default Sample values. Each expectation below
    // therefore shows that loading actually replaced a value.
    Settings loaded = Settings::Sample();
    loaded.longValue = 0;
    GetParam().run([&](CXTPPropExchange* px) { saved.Exchange(px); },
                   [&](CXTPPropExchange* px) { loaded.Exchange(px); });
    EXPECT_EQ(5, loaded.shortValue);
    EXPECT_EQ(0, loaded.longWithDefault);
    EXPECT_EQ(FALSE, loaded.flag);
    EXPECT_STREQ(L"", loaded.text);
    EXPECT_TRUE(loaded.blob.empty());
    EXPECT_EQ(0, loaded.nestedValue);
    // The saved bars list is empty. On the XML store its first position is still 1, so this line
    // checks that the saving loop wrote no item.
    EXPECT_TRUE(loaded.bars.empty()) << "an empty list loads " << loaded.bars.size() << " items";
}

// The name lambda gives each case a readable suffix, for example
// Stores/PropExchangeRoundTrip.LoadsBackWhatTheSameRoutineSaved/Xml.
INSTANTIATE_TEST_SUITE_P(Stores, PropExchangeRoundTrip,
                         testing::Values(StoreCase{"Archive", RunArchive}, StoreCase{"Registry", RunRegistry},
                                         StoreCase{"IniFile", RunIniFile}, StoreCase{"Xml", RunXml}),
                         [](const testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

} // namespace
