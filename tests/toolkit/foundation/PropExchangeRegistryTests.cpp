// The registry store, checked against what RegQueryValueEx sees under a scratch HKCU key.

#include "tests/toolkit/foundation/ExchangeTestSupport.h"
#include "tests/support/AllocationWatch.h"
#include "tests/support/TestSupport.h"
#include "toolkit/foundation/XTPPropExchangeRegistry.h"

#include <gtest/gtest.h>

#include <sddl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace exchangetests;

namespace {

DWORD AsDword(const RegistryValue& value)
{
    DWORD number = 0;
    std::memcpy(&number, value.bytes.data(), std::min<size_t>(value.bytes.size(), sizeof(number)));
    return number;
}

CString AsText(const RegistryValue& value)
{
    return CString(reinterpret_cast<const wchar_t*>(value.bytes.data()));
}

TEST(PropExchangeRegistry, ValuesGetTheirRegistryTypes)
{
    ScratchRegistryKey key(L"Types");
    {
        CXTPPropExchangeRegistry px(FALSE, key.Get(), L"Section");
        short s = -1;
        float f = 2.5f;
        double d = 0.125;
        CString text = L"line\r\nbreak";
        RECT rect = {1, 2, 3, 4};
        ExchangeShortProperty(&px, L"Short", s, 0);
        ASSERT_TRUE(px.ExchangeValue(L"Float", VT_R4, &f, nullptr));
        ASSERT_TRUE(px.ExchangeValue(L"Double", VT_R8, &d, nullptr));
        ExchangeStringProperty(&px, L"Text", text);
        ExchangeRectProperty(&px, L"Rect", rect, RECT{});
        XTP_DATETIME date;
        EXPECT_FALSE(px.ExchangeValue(L"Date", VT_DATE, &date, nullptr)) << "dates are not kept in the registry";
        CXTPPropExchangeSection nested(px.GetSection(L"Nested"));
        long n = 1;
        ExchangeLongProperty(nested.Get(), L"N", n);
    }
    const CString section = key.Path() + L"\\Section";
    const RegistryValue s = ReadRegistryValue(HKEY_CURRENT_USER, section, L"Short");
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), s.type);
    EXPECT_EQ(65535u, AsDword(s));
    const RegistryValue f = ReadRegistryValue(HKEY_CURRENT_USER, section, L"Float");
    EXPECT_EQ(static_cast<DWORD>(REG_BINARY), f.type);
    EXPECT_EQ(4u, f.bytes.size());
    EXPECT_EQ(8u, ReadRegistryValue(HKEY_CURRENT_USER, section, L"Double").bytes.size());
    const RegistryValue text = ReadRegistryValue(HKEY_CURRENT_USER, section, L"Text");
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), text.type);
    EXPECT_STREQ(L"line\r\nbreak", AsText(text)) << "the registry keeps texts without escapes";
    EXPECT_STREQ(L"1, 2, 3, 4", AsText(ReadRegistryValue(HKEY_CURRENT_USER, section, L"Rect")));
    EXPECT_FALSE(ReadRegistryValue(HKEY_CURRENT_USER, section, L"Date").present);
    EXPECT_EQ(1u, AsDword(ReadRegistryValue(HKEY_CURRENT_USER, section + L"\\Nested", L"N")));

    CXTPPropExchangeRegistry px(TRUE, key.Get(), L"Section");
    short s16 = 0;
    float f32 = 0;
    double f64 = 0;
    ExchangeShortProperty(&px, L"Short", s16, 0);
    EXPECT_EQ(-1, s16);
    EXPECT_TRUE(px.ExchangeValue(L"Float", VT_R4, &f32, nullptr));
    EXPECT_EQ(2.5f, f32) << "floats load back what was saved";
    EXPECT_TRUE(px.ExchangeValue(L"Double", VT_R8, &f64, nullptr));
    EXPECT_EQ(0.125, f64);
}

TEST(PropExchangeRegistry, ForeignValuesLoadWhatFitsOrTheDefault)
{
    ScratchRegistryKey key(L"Foreign");
    HKEY section = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(key.Get(), L"S", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &section, nullptr));
    UniqueRegKey owned(section);
    const ULONGLONG big = 0x100000001ull;
    RegSetValueExW(section, L"Qword", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&big), sizeof(big));
    const DWORD word = 0x00020003;
    RegSetValueExW(section, L"Word", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&word), sizeof(word));
    const float wrongSize = 1.0f;
    RegSetValueExW(section, L"Double", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&wrongSize), sizeof(wrongSize));
    const wchar_t rect[] = L"1,2,3";
    RegSetValueExW(section, L"Rect", 0, REG_SZ, reinterpret_cast<const BYTE*>(rect), sizeof(rect));
    // a text without its terminating zero
    RegSetValueExW(section, L"Bare", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"abc"), 3 * sizeof(wchar_t));

    CXTPPropExchangeRegistry px(TRUE, key.Get(), L"S");
    long value = 0;
    EXPECT_TRUE(ExchangeLongPropertyDefault(&px, L"Qword", value, 77));
    EXPECT_EQ(77, value) << "an 8-byte value is not a 32-bit integer";
    short low = 0;
    ExchangeShortProperty(&px, L"Word", low, 0);
    EXPECT_EQ(3, low) << "the low bytes that a short needs";
    double d = 0;
    const double defaultDouble = 9.5;
    EXPECT_TRUE(px.ExchangeValue(L"Double", VT_R8, &d, &defaultDouble));
    EXPECT_EQ(9.5, d) << "a 4-byte block is no double";
    RECT r = {};
    ExchangeRectProperty(&px, L"Rect", r, RECT{7, 7, 7, 7});
    EXPECT_EQ(7, r.left);
    CString bare;
    ExchangeStringProperty(&px, L"Bare", bare);
    EXPECT_STREQ(L"abc", bare);
    long untouched = 5;
    EXPECT_FALSE(ExchangeLongProperty(&px, L"Absent", untouched));
    EXPECT_EQ(5, untouched);
}

TEST(PropExchangeRegistry, DefaultsDeleteStoredValuesUntilTheSectionIsEmptied)
{
    ScratchRegistryKey key(L"Defaults");
    const CString section = key.Path() + L"\\S";
    {
        CXTPPropExchangeRegistry px(FALSE, key.Get(), L"S");
        long one = 1;
        ExchangeLongPropertyDefault(&px, L"Value", one, 0);
        CXTPPropExchangeSection child(px.GetSection(L"Child"));
        ExchangeLongPropertyDefault(child.Get(), L"Value", one, 0);
    }
    ASSERT_TRUE(ReadRegistryValue(HKEY_CURRENT_USER, section, L"Value").present);
    {
        CXTPPropExchangeRegistry px(FALSE, key.Get(), L"S");
        long zero = 0;
        EXPECT_TRUE(ExchangeLongPropertyDefault(&px, L"Value", zero, 0));
    }
    EXPECT_FALSE(ReadRegistryValue(HKEY_CURRENT_USER, section, L"Value").present) << "a default removes the value";

    CXTPPropExchangeRegistry px(FALSE, key.Get(), L"S");
    px.EmptySection();
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, section)) << "the section key and its subkeys go";
    long zero = 0;
    EXPECT_TRUE(ExchangeLongPropertyDefault(&px, L"Value", zero, 0));
    EXPECT_TRUE(RegistryKeyExists(HKEY_CURRENT_USER, section)) << "the next value makes the key again";
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, section + L"\\Child"));
}

// A key's whole tree as text: values (names in lower case, as the registry compares them) with
// their type and bytes, then subkeys, each list in order of name.
std::string DumpRegistryTree(HKEY root, const std::wstring& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "(none)";
    UniqueRegKey owned(key);
    std::map<std::string, std::string> values;
    std::vector<std::wstring> subkeys;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256;
        BYTE data[512];
        DWORD size = sizeof(data);
        DWORD type = 0;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS)
            break;
        std::string text = std::to_string(type) + ":";
        for (DWORD b = 0; b < size; ++b)
            text += "0123456789abcdef"[data[b] >> 4], text += "0123456789abcdef"[data[b] & 15];
        std::string lower;
        for (DWORD c = 0; c < nameLength; ++c)
            lower += static_cast<char>(std::tolower(static_cast<char>(name[c])));
        values[lower] = text;
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256;
        if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        subkeys.emplace_back(name, nameLength);
    }
    std::sort(subkeys.begin(), subkeys.end());
    std::string dump = "{";
    for (const auto& [name, text] : values)
        dump += name + "=" + text + " ";
    for (const std::wstring& sub : subkeys)
        dump += std::string(sub.begin(), sub.end()) + DumpRegistryTree(key, sub) + " ";
    return dump + "}";
}

// Signalled when anything under the key changes: a value written (even with the bytes it had),
// removed, or the key deleted.
class KeyWatch {
public:
    KeyWatch(HKEY root, const std::wstring& path) : m_event(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, path.c_str(), 0, KEY_NOTIFY, &key) == ERROR_SUCCESS)
            m_key.Reset(key);
        m_watching = m_key && RegNotifyChangeKeyValue(m_key.Get(), TRUE,
                                                      REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET,
                                                      m_event.Get(), TRUE) == ERROR_SUCCESS;
    }
    bool Watching() const { return m_watching; }
    bool Changed() const { return ::WaitForSingleObject(m_event.Get(), 0) == WAIT_OBJECT_0; }

private:
    UniqueKernelHandle m_event;
    UniqueRegKey m_key;
    bool m_watching = false;
};

void SetRegistryValue(HKEY root, const std::wstring& path, const wchar_t* name, DWORD type, const void* data, DWORD size)
{
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

// A section saved once more with what it mostly holds already: unchanged values, one changed, one
// the save no longer writes, one now equal to its default, one stored under a name in another
// case, subkeys kept, subkeys no longer written, a section opened without values and a new one.
void FillBeforeRewrite(HKEY root, const std::wstring& section)
{
    const DWORD five = 5, one = 1, seven = 7;
    SetRegistryValue(root, section, L"Same", REG_DWORD, &five, 4);
    SetRegistryValue(root, section, L"Changed", REG_DWORD, &one, 4);
    SetRegistryValue(root, section, L"Stale", REG_SZ, L"x", 4);
    SetRegistryValue(root, section, L"Default", REG_DWORD, &seven, 4);
    SetRegistryValue(root, section, L"title", REG_SZ, L"Tools", 12);
    SetRegistryValue(root, section, L"Schema", REG_DWORD, &one, 4);
    SetRegistryValue(root, section + L"\\Steady", L"Text", REG_SZ, L"a", 4);
    SetRegistryValue(root, section + L"\\Steady", L"N", REG_DWORD, &five, 4);
    SetRegistryValue(root, section + L"\\Kept", L"Old", REG_DWORD, &seven, 4);
    SetRegistryValue(root, section + L"\\Gone\\Deep", L"N", REG_DWORD, &one, 4);
    SetRegistryValue(root, section + L"\\Untouched", L"N", REG_DWORD, &one, 4);
}

void SaveAfterRewrite(CXTPPropExchange* px)
{
    long same = 5, changed = 2, zero = 0;
    CString title = L"Tools";
    ExchangeLongPropertyDefault(px, L"Same", same, 0);
    ExchangeLongPropertyDefault(px, L"Changed", changed, 0);
    ExchangeLongPropertyDefault(px, L"Default", zero, 0);
    ExchangeStringProperty(px, L"Title", title);
    {
        CXTPPropExchangeSection steady(px->GetSection(L"Steady"));
        CString text = L"a";
        ExchangeStringProperty(steady.Get(), L"Text", text);
        ExchangeLongPropertyDefault(steady.Get(), L"N", same, 0);
    }
    {
        CXTPPropExchangeSection kept(px->GetSection(L"Kept"));
        ExchangeLongPropertyDefault(kept.Get(), L"New", changed, 0);
        CXTPPropExchangeSection untouched(px->GetSection(L"Untouched"));
    }
    CXTPPropExchangeSection fresh(px->GetSection(L"Fresh"));
    CXTPPropExchangeSection inner(fresh->GetSection(L"Inner"));
    ExchangeLongPropertyDefault(inner.Get(), L"N", same, 0);
}

// How a rewritten section is reached: straight under a key, or as a section of another exchange,
// as the docking layouts are saved (each layout is a section of the profile's).
enum class RewriteWay { Direct, Section };

// A rewrite ends where emptying the section and saving the same values ends, and a key whose
// values were all there already is not written at all.
TEST(PropExchangeRegistry, ARewriteEndsAsEmptyingAndSavingWouldWritingOnlyWhatDiffers)
{
    for (const RewriteWay way : {RewriteWay::Direct, RewriteWay::Section}) {
        SCOPED_TRACE(static_cast<int>(way));
        ScratchRegistryKey key(L"Rewrite");
        const std::wstring emptied = L"Emptied";
        const std::wstring rewritten = way == RewriteWay::Section ? L"Layouts\\Rewritten" : L"Rewritten";
        FillBeforeRewrite(key.Get(), rewritten);
        FillBeforeRewrite(key.Get(), emptied);
        // The rewritten section reached this test's way, rewritten with what write saves.
        const auto rewrite = [&](const std::function<void(CXTPPropExchange*)>& write) {
            const bool asSection = way == RewriteWay::Section;
            CXTPPropExchangeRegistry outer(FALSE, key.Get(), asSection ? L"Layouts" : rewritten.c_str());
            CXTPPropExchangeSection inner(asSection ? outer.GetSection(L"Rewritten") : nullptr);
            CXTPPropExchange* px = asSection ? inner.Get() : &outer;
            px->BeginRewrite();
            write(px);
            EXPECT_TRUE(px->EndRewrite());
        };
        // The same values saved both ways: into one section emptied first, and into the other
        // rewritten.
        const auto saveBothWays = [&] {
            {
                CXTPPropExchangeRegistry px(FALSE, key.Get(), emptied.c_str());
                px.EmptySection();
                SaveAfterRewrite(&px);
            }
            rewrite(SaveAfterRewrite);
        };
        saveBothWays();
        const std::string expected = DumpRegistryTree(key.Get(), emptied);
        EXPECT_EQ(DumpRegistryTree(key.Get(), rewritten), expected);
        EXPECT_EQ(expected.find("stale"), std::string::npos) << expected;
        EXPECT_NE(expected.find("title="), std::string::npos) << expected;

        // Saved again with what it holds now: a rewrite changes nothing at all, where emptying
        // and writing again deletes and makes every key anew.
        const KeyWatch watchRewritten(key.Get(), rewritten);
        const KeyWatch watchEmptied(key.Get(), emptied);
        ASSERT_TRUE(watchRewritten.Watching() && watchEmptied.Watching());
        saveBothWays();
        EXPECT_FALSE(watchRewritten.Changed()) << "nothing changed, so nothing was written";
        EXPECT_TRUE(watchEmptied.Changed()) << "(the watch sees a section emptied and written anew)";
        EXPECT_EQ(DumpRegistryTree(key.Get(), rewritten), expected);

        // A rewrite that writes nothing leaves no section behind, as emptying does.
        rewrite([](CXTPPropExchange*) {});
        EXPECT_FALSE(RegistryKeyExists(key.Get(), rewritten.c_str()));
    }
}

// Saving asks for no more than writing: a section that may be written but not read (its key's
// access list grants writing only) still takes the values saved to it.
TEST(PropExchangeRegistry, SavingNeedsOnlyTheRightToWrite)
{
    ScratchRegistryKey key(L"WriteOnly");
    HKEY section = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(key.Get(), L"S", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                             nullptr, &section, nullptr));
    PSECURITY_DESCRIPTOR writeOnly = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;0x20006;;;WD)", SDDL_REVISION_1,
                                                                     &writeOnly, nullptr));
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeySecurity(section, DACL_SECURITY_INFORMATION, writeOnly));
    RegCloseKey(section);
    LocalFree(writeOnly);
    HKEY probe = nullptr;
    ASSERT_NE(ERROR_SUCCESS, RegOpenKeyExW(key.Get(), L"S", 0, KEY_READ, &probe)) << "the key can still be read";

    {
        CXTPPropExchangeRegistry px(FALSE, key.Get(), L"S");
        long width = 7;
        EXPECT_TRUE(ExchangeLongPropertyDefault(&px, L"Width", width, 0));
    }
    // Readable again, to look.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(key.Get(), L"S", 0, WRITE_DAC, &section));
    PSECURITY_DESCRIPTOR open = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KA;;;WD)", SDDL_REVISION_1, &open,
                                                                     nullptr));
    EXPECT_EQ(ERROR_SUCCESS, RegSetKeySecurity(section, DACL_SECURITY_INFORMATION, open));
    RegCloseKey(section);
    LocalFree(open);
    const RegistryValue stored = ReadRegistryValue(HKEY_CURRENT_USER, key.Path() + L"\\S", L"Width");
    ASSERT_TRUE(stored.present);
    EXPECT_EQ(7u, AsDword(stored));
}

TEST(PropExchangeRegistry, WithoutAKeyLoadsGiveDefaultsAndSavesFail)
{
    CXTPPropExchangeRegistry::SetApplicationKey(L"");
    CXTPPropExchangeRegistry save(FALSE, nullptr, L"S");
    long value = 3;
    EXPECT_FALSE(ExchangeLongPropertyDefault(&save, L"V", value, 0));
    CXTPPropExchangeSection section(save.GetSection(L"Child"));
    EXPECT_FALSE(ExchangeLongPropertyDefault(section.Get(), L"V", value, 0));

    CXTPPropExchangeRegistry load(TRUE, nullptr, L"S");
    EXPECT_TRUE(ExchangeLongPropertyDefault(&load, L"V", value, 8));
    EXPECT_EQ(8, value);
}

TEST(PropExchangeRegistry, LoadingNeverMakesAKey)
{
    // Sections looked for and not found, at every level, and an application key that is not
    // there: the load gives the defaults and leaves the registry as it found it.
    ScratchRegistryKey key(L"LoadOnly");
    {
        CXTPPropExchangeRegistry px(TRUE, key.Get(), L"Missing");
        long value = 0;
        EXPECT_TRUE(ExchangeLongPropertyDefault(&px, L"V", value, 5));
        EXPECT_EQ(5, value);
        CXTPPropExchangeSection nested(px.GetSection(L"Nested"));
        CXTPPropExchangeEnumeratorPtr items(nested->GetEnumerator(L"Item"));
        EXPECT_EQ(nullptr, items->GetPosition());
    }
    HKEY probe = nullptr;
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExW(key.Get(), L"Missing", 0, KEY_READ, &probe));
    const CString absent = key.Path() + L"\\NoApplication";
    CXTPPropExchangeRegistry::SetApplicationKey(absent);
    {
        CXTPPropExchangeRegistry px(TRUE, nullptr, L"CommandBars");
        long value = 0;
        EXPECT_TRUE(ExchangeLongPropertyDefault(&px, L"V", value, 7));
        EXPECT_EQ(7, value);
    }
    CXTPPropExchangeRegistry::SetApplicationKey(L"");
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, absent, 0, KEY_READ, &probe));
}

TEST(PropExchangeRegistry, ANullParentMeansTheApplicationKey)
{
    ScratchRegistryKey key(L"Application");
    CXTPPropExchangeRegistry::SetApplicationKey(key.Path());
    {
        CXTPPropExchangeRegistry px(FALSE, nullptr, L"CommandBars");
        long value = 12;
        ASSERT_TRUE(ExchangeLongProperty(&px, L"Value", value));
    }
    CXTPPropExchangeRegistry::SetApplicationKey(L"");
    EXPECT_EQ(12u, AsDword(ReadRegistryValue(HKEY_CURRENT_USER, key.Path() + L"\\CommandBars", L"Value")));
}

TEST(PropExchangeRegistry, BlobsAreBinaryValues)
{
    ScratchRegistryKey key(L"Blob");
    {
        CXTPPropExchangeRegistry px(FALSE, key.Get(), L"S");
        BYTE bytes[] = {1, 2, 3, 4, 5};
        ASSERT_TRUE(px.WriteBytes(L"Blob", bytes, sizeof(bytes)));
    }
    EXPECT_EQ(static_cast<DWORD>(REG_BINARY), ReadRegistryValue(HKEY_CURRENT_USER, key.Path() + L"\\S", L"Blob").type);
    CXTPPropExchangeRegistry px(TRUE, key.Get(), L"S");
    BYTE small[4] = {};
    EXPECT_EQ(0u, px.ReadBytes(L"Blob", small, sizeof(small)));
    BYTE fits[8] = {};
    EXPECT_EQ(5u, px.ReadBytes(L"Blob", fits, sizeof(fits)));
    EXPECT_EQ(5, fits[4]);
}

// Reads start with a buffer of a few hundred bytes and ask again for more: texts and blobs on
// either side of that size come back whole.
TEST(PropExchangeRegistry, ValuesOnEitherSideOfTheFirstReadComeBackWhole)
{
    ScratchRegistryKey key(L"Sizes");
    for (size_t length : {size_t{0}, size_t{127}, size_t{128}, size_t{300}, size_t{5000}}) {
        SCOPED_TRACE(length);
        CString text;
        for (size_t i = 0; i < length; ++i)
            text += static_cast<wchar_t>(L'a' + i % 26);
        std::vector<BYTE> blob(length * 2 + 1);
        for (size_t i = 0; i < blob.size(); ++i)
            blob[i] = static_cast<BYTE>(i * 7);
        {
            CXTPPropExchangeRegistry px(FALSE, key.Get(), L"S");
            ASSERT_TRUE(ExchangeStringProperty(&px, L"Text", text));
            ASSERT_TRUE(px.WriteBytes(L"Blob", blob.data(), static_cast<DWORD>(blob.size())));
        }
        CXTPPropExchangeRegistry px(TRUE, key.Get(), L"S");
        CString loaded = L"unchanged";
        EXPECT_TRUE(ExchangeStringProperty(&px, L"Text", loaded));
        EXPECT_EQ(loaded, text);
        std::vector<BYTE> back(blob.size() + 4);
        EXPECT_EQ(blob.size(), px.ReadBytes(L"Blob", back.data(), static_cast<DWORD>(back.size())));
        back.resize(blob.size());
        EXPECT_EQ(back, blob);
    }
}

// A load asks the registry for each value when the value is asked for: what another writer
// changes, adds or removes once the section is open (its first value read) is what the load gets,
// numbers and texts alike.
TEST(PropExchangeRegistry, EachValueLoadsAsTheRegistryHoldsItWhenAskedFor)
{
    const DWORD five = 5, six = 6;
    struct Change {
        const char* what;
        const wchar_t* name;
        std::function<void(HKEY)> make;    // through another handle on the section's key
        long number;                       // loaded as a number (default -1) ...
        const wchar_t* text;               // ... or, when set, as a text (default "(default)")
    };
    const Change changes[] = {
        {"a number changed", L"Changed",
         [&](HKEY k) { RegSetValueExW(k, L"Changed", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&six), 4); }, 6,
         nullptr},
        {"a number added", L"Added",
         [&](HKEY k) { RegSetValueExW(k, L"Added", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&six), 4); }, 6,
         nullptr},
        {"a number removed", L"Removed", [](HKEY k) { RegDeleteValueW(k, L"Removed"); }, -1, nullptr},
        {"a text changed", L"Text",
         [](HKEY k) { RegSetValueExW(k, L"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"second"), 14); }, 0,
         L"second"},
        {"a text removed", L"Text", [](HKEY k) { RegDeleteValueW(k, L"Text"); }, 0, L"(default)"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        ScratchRegistryKey key(L"AskedFor");
        const std::wstring path = L"Layouts\\Section";
        SetRegistryValue(key.Get(), path, L"First", REG_DWORD, &five, 4);
        SetRegistryValue(key.Get(), path, L"Changed", REG_DWORD, &five, 4);
        SetRegistryValue(key.Get(), path, L"Removed", REG_DWORD, &five, 4);
        SetRegistryValue(key.Get(), path, L"Text", REG_SZ, L"first", 12);
        CXTPPropExchangeRegistry layouts(TRUE, key.Get(), L"Layouts");
        CXTPPropExchangeSection section(layouts.GetSection(L"Section"));
        long first = -1;
        ExchangeLongPropertyDefault(section.Get(), L"First", first, -1);
        ASSERT_EQ(first, 5);

        HKEY other = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(key.Get(), path.c_str(), 0, KEY_SET_VALUE, &other));
        const UniqueRegKey ownedOther(other);
        change.make(other);
        if (change.text) {
            CString text = L"unchanged";
            ExchangeStringPropertyDefault(section.Get(), change.name, text, L"(default)");
            EXPECT_EQ(text, CString(change.text));
        } else {
            long number = 0;
            ExchangeLongPropertyDefault(section.Get(), change.name, number, -1);
            EXPECT_EQ(number, change.number);
        }
    }
}

// Each limit of reading a key: its subkeys, the bytes of one value or of many. Whatever a key says
// it holds past what is left is refused before a buffer is made for it.
TEST(PropExchangeRegistry, ReadingsStopAtTheirLimits)
{
    ScratchRegistryKey key(L"Limits");
    const auto readWithin = [&](const wchar_t* path, size_t keys, size_t bytes) {
        HKEY opened = nullptr;
        EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExW(key.Get(), path, 0, KEY_READ, &opened));
        const UniqueRegKey owned(opened);
        RegistryKeyContents contents;
        RegistryReadBudget budget{keys, bytes};
        return ReadRegistryKeyContents(opened, contents, true, budget);
    };
    constexpr size_t kEntry = RegistryReadBudget::kEntryCost;

    // Four subkeys of one-character names.
    const DWORD one = 1;
    for (const wchar_t* sub : {L"Keys\\A", L"Keys\\B", L"Keys\\C", L"Keys\\D"})
        SetRegistryValue(key.Get(), sub, L"N", REG_DWORD, &one, 4);
    const size_t keysBytes = 4 * (kEntry + 2);
    EXPECT_TRUE(readWithin(L"Keys", 4, keysBytes));
    EXPECT_FALSE(readWithin(L"Keys", 3, keysBytes)) << "a key too many";
    EXPECT_FALSE(readWithin(L"Keys", 4, keysBytes - 1)) << "a byte too many";

    // Ten values of 100 bytes: each fits, all of them do not.
    const std::vector<BYTE> hundred(100, 7);
    for (int i = 0; i < 10; ++i)
        SetRegistryValue(key.Get(), L"Values", (L"V" + std::to_wstring(i)).c_str(), REG_BINARY, hundred.data(), 100);
    const size_t valuesBytes = 10 * (kEntry + 2 * sizeof(wchar_t) + 100);
    EXPECT_TRUE(readWithin(L"Values", 0, valuesBytes));
    EXPECT_FALSE(readWithin(L"Values", 0, valuesBytes - 1));

    // One value of 64 KiB against a kilobyte: refused on its length, without reading it.
    const std::vector<BYTE> large(64 * 1024, 3);
    SetRegistryValue(key.Get(), L"Large", L"Blob", REG_BINARY, large.data(), static_cast<DWORD>(large.size()));
    allocwatch::Arm();
    EXPECT_FALSE(readWithin(L"Large", 0, 1024));
    const allocwatch::Result seen = allocwatch::Disarm();
    EXPECT_LT(seen.largest, large.size()) << "a buffer for the value was made";
}

// A section emptied and written again inside a rewrite: the rewritten section ends exactly as
// another section emptied first and saved the same way, reached either way.
TEST(PropExchangeRegistry, ASectionEmptiedInsideARewriteEndsAsEmptyingAndSavingWould)
{
    const auto emptyGoneAndWrite = [](CXTPPropExchange* px) {
        CXTPPropExchangeSection gone(px->GetSection(L"Gone"));
        gone->EmptySection();
        long three = 3;
        ExchangeLongPropertyDefault(gone.Get(), L"M", three, 0);
    };
    for (const RewriteWay way : {RewriteWay::Direct, RewriteWay::Section}) {
        SCOPED_TRACE(static_cast<int>(way));
        ScratchRegistryKey key(L"RewriteWhole");
        const bool asSection = way == RewriteWay::Section;
        const std::wstring rewritten = asSection ? L"Layouts\\Rewritten" : L"Rewritten";
        FillBeforeRewrite(key.Get(), rewritten);
        FillBeforeRewrite(key.Get(), L"Emptied");
        {
            CXTPPropExchangeRegistry px(FALSE, key.Get(), L"Emptied");
            px.EmptySection();
            SaveAfterRewrite(&px);
            emptyGoneAndWrite(&px);
        }
        {
            CXTPPropExchangeRegistry outer(FALSE, key.Get(), asSection ? L"Layouts" : rewritten.c_str());
            CXTPPropExchangeSection inner(asSection ? outer.GetSection(L"Rewritten") : nullptr);
            CXTPPropExchange* px = asSection ? inner.Get() : &outer;
            px->BeginRewrite();
            SaveAfterRewrite(px);
            emptyGoneAndWrite(px);
            EXPECT_TRUE(px->EndRewrite());
        }
        EXPECT_EQ(DumpRegistryTree(key.Get(), rewritten), DumpRegistryTree(key.Get(), L"Emptied"));
    }
}

// A key opened a second time in one rewrite keeps what the first visit wrote into it, even when
// it could not be read whole by then (another writer made it too large to read): a second reading
// is no reason to empty it.
TEST(PropExchangeRegistry, ASecondVisitOfAKeyKeepsWhatTheFirstWrote)
{
    ScratchRegistryKey key(L"SecondVisit");
    FillBeforeRewrite(key.Get(), L"Rewritten");
    {
        CXTPPropExchangeRegistry px(FALSE, key.Get(), L"Rewritten");
        px.BeginRewrite();
        SaveAfterRewrite(&px);
        const std::vector<BYTE> huge(RegistryReadBudget::kMaxBytes + 1, 1);
        SetRegistryValue(key.Get(), L"Rewritten\\Steady", L"Huge", REG_BINARY, huge.data(),
                         static_cast<DWORD>(huge.size()));
        {
            CXTPPropExchangeSection steady(px.GetSection(L"Steady"));
            CString text = L"a";
            ExchangeStringProperty(steady.Get(), L"Text", text);
        }
        EXPECT_TRUE(px.EndRewrite());
    }
    const CString steady = key.Path() + L"\\Rewritten\\Steady";
    EXPECT_TRUE(ReadRegistryValue(HKEY_CURRENT_USER, steady, L"Text").present);
    EXPECT_TRUE(ReadRegistryValue(HKEY_CURRENT_USER, steady, L"N").present) << "written on the first visit";
}

// A rewrite whose section cannot be opened (its parent could not be) lands nothing, and says so.
TEST(PropExchangeRegistry, ARewriteThatCannotReachItsSectionFails)
{
    CXTPPropExchangeRegistry::SetApplicationKey(L"");
    CXTPPropExchangeRegistry outer(FALSE, nullptr, L"Layouts");
    CXTPPropExchangeSection inner(outer.GetSection(L"Rewritten"));
    inner->BeginRewrite();
    long same = 5;
    EXPECT_FALSE(ExchangeLongPropertyDefault(inner.Get(), L"Same", same, 0));
    EXPECT_FALSE(inner->EndRewrite());
}

} // namespace
