// The registry editor's window-free rules: the texts that the value dialog accepts per type, how
// values show in the list, the names of new values, and the key names the key dialog accepts.

#include "RegistryRecords.h"

#include "app/registry/RegistryList.h"
#include "app/registry/RegistryRules.h"

#include "resources/app/AppResource.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using testsupport::Utf8;

namespace {

const wchar_t kSoftware[] = L"HKEY_CURRENT_USER\\Software\\";

} // namespace

TEST(RegistryValueTypes, EachTypeHasItsTextImageCommandAndNewData)
{
    struct Row {
        int type;
        const wchar_t* text;
        int image;
        UINT command;
        const wchar_t* data;
    };
    const Row rows[] = {
        {0, L"String", 2, ID_REG_NEW_STRING, L""},
        {1, L"Expandable String", 2, ID_REG_NEW_EXPAND_STRING, L""},
        {2, L"REG_MULTI_SZ", 2, ID_REG_NEW_MULTI_STRING, L""},
        {3, L"Binary", 3, ID_REG_NEW_BINARY, L""},
        {4, L"Dword", 3, ID_REG_NEW_DWORD, L"0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Utf8(row.text));
        const RegistryValueTypeRow& shown = ValueTypeRow(row.type);
        EXPECT_STREQ(row.text, shown.typeText);
        EXPECT_EQ(row.image, shown.image);
        EXPECT_EQ(row.command, shown.newCommand);
        EXPECT_STREQ(row.data, shown.newValue);
        EXPECT_EQ(row.type, ValueTypeOfCommand(row.command));
    }
    // a type from elsewhere shows as a string; other commands make no value
    EXPECT_STREQ(L"String", ValueTypeRow(7).typeText);
    EXPECT_EQ(2, ValueTypeRow(-1).image);
    EXPECT_EQ(-1, ValueTypeOfCommand(ID_REG_RENAME));
    EXPECT_EQ(-1, ValueTypeOfCommand(ID_REG_NEW_KEY));
}

TEST(RegistryValueText, BinaryTextsTakeOnlyHexadecimalDigits)
{
    struct Row {
        const wchar_t* text;
        bool accepted;
    };
    const Row rows[] = {
        {L"0aFF", true},
        {L"", true},            // no data at all
        {L"abc", true},         // an odd count of digits
        {L"0123456789abcdefABCDEF", true},
        {L"0x0A", false},       // the x
        {L"0a FF", false},      // a space inside
        {L" 0a", false},        // a space before
        {L"0g", false},
        {L"-1", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.accepted, IsBinaryText(row.text)) << Utf8(row.text);
}

TEST(RegistryValueText, Bug_DwordTextsAreUnsigned32BitNumbersStoredInDecimal)
{
    struct Row {
        const wchar_t* text;
        DwordText read;
        const wchar_t* stored;    // when accepted
    };
    const Row rows[] = {
        {L"0", DwordText::accepted, L"0"},
        {L"4294967295", DwordText::accepted, L"4294967295"},
        {L"2147483648", DwordText::accepted, L"2147483648"},   // past the signed range
        {L" 12 ", DwordText::accepted, L"12"},
        {L"007", DwordText::accepted, L"7"},
        // minus zero is an integer, and not a negative one
        {L"-0", DwordText::accepted, L"0"},
        {L" -00 ", DwordText::accepted, L"0"},
        {L"-1", DwordText::negative, nullptr},
        {L" -7 ", DwordText::negative, nullptr},
        {L"-2147483648", DwordText::negative, nullptr},
        {L"4294967296", DwordText::notInteger, nullptr},         // 33 bits
        {L"99999999999999999999", DwordText::notInteger, nullptr},
        {L"-99999999999", DwordText::notInteger, nullptr},       // no int
        {L"abc", DwordText::notInteger, nullptr},
        {L"", DwordText::notInteger, nullptr},
        {L"0x10", DwordText::notInteger, nullptr},
        {L"1 2", DwordText::notInteger, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Utf8(row.text));
        CString stored = L"unchanged";
        EXPECT_EQ(static_cast<int>(row.read), static_cast<int>(ReadDwordText(row.text, &stored)));
        EXPECT_EQ(CString(row.stored ? row.stored : L"unchanged"), stored);
    }
}

TEST(RegistryValueText, CapturedNegativeDwordsShowAsTheirUnsignedEqual)
{
    struct Row {
        const wchar_t* stored;
        const wchar_t* shown;
    };
    const Row rows[] = {
        {L"-1", L"4294967295"},
        {L"-2147483648", L"2147483648"},
        {L"0", L"0"},
        {L"4294967295", L"4294967295"},
        {L"", L""},
        {L"-x", L"-x"},     // not a number: shown as it is, and the dialog refuses it
    };
    for (const Row& row : rows)
        EXPECT_EQ(CString(row.shown), ShownDwordText(row.stored)) << Utf8(row.stored);
    // what the box shows for a captured value passes the box's own check unchanged
    CString stored;
    EXPECT_EQ(static_cast<int>(DwordText::accepted), static_cast<int>(ReadDwordText(ShownDwordText(L"-1"), &stored)));
    EXPECT_EQ(CString(L"4294967295"), stored);
    EXPECT_EQ(CString(L"4294967295"), ShownValueText(Value(kSoftware, L"d", CRegistryEntry::typeDword, L"-1")));
}

TEST(RegistryValueText, MultiStringsJoinTheirLinesWithTheSeparator)
{
    EXPECT_EQ(CString(L"one[~]two"), LinesToMultiString(L"one\r\ntwo"));
    EXPECT_EQ(CString(L"one\r\ntwo"), MultiStringToLines(L"one[~]two"));
    EXPECT_EQ(CString(L"one[~][~]three"), LinesToMultiString(MultiStringToLines(L"one[~][~]three")));
    EXPECT_EQ(CString(L"one two"), ShownValueText(Value(kSoftware, L"m", CRegistryEntry::typeMultiString, L"one[~]two")));
    EXPECT_EQ(CString(L"a b"), ShownValueText(Value(kSoftware, L"m", CRegistryEntry::typeMultiString, L"a[~]b")));
    // only a multi-string's separator is a separator
    EXPECT_EQ(CString(L"a[~]b"), ShownValueText(Value(kSoftware, L"s", CRegistryEntry::typeString, L"a[~]b")));
}

TEST(RegistryValueText, TheDefaultValueShowsItsOwnName)
{
    EXPECT_EQ(CString(L"(Default)"), ValueNameForRow(L""));
    EXPECT_EQ(CString(L"Path"), ValueNameForRow(L"Path"));
    EXPECT_EQ(CString(), ValueNameFromRow(L"(Default)"));
    EXPECT_EQ(CString(L"Path"), ValueNameFromRow(L"Path"));
}

TEST(RegistryNewValueName, TakesTheSmallestNumberNoValueOfTheKeyHas)
{
    CRegistryEntries records;
    EXPECT_EQ(CString(L"New Value #1"), CRegistryList::NewValueName(records, kSoftware));
    records.Add(Value(kSoftware, L"New Value #1"));
    records.Add(Value(kSoftware, L"New Value #2"));
    records.Add(Value(kSoftware, L"New Value #3"));
    EXPECT_EQ(CString(L"New Value #4"), CRegistryList::NewValueName(records, kSoftware));
    records.RemoveValue(kSoftware, L"New Value #2");
    EXPECT_EQ(CString(L"New Value #2"), CRegistryList::NewValueName(records, kSoftware));

    // any letter case blocks; other keys and the default value do not
    CRegistryEntries other;
    other.Add(Value(kSoftware, L"new value #1"));
    other.Add(Value(L"HKEY_CURRENT_USER\\Software\\A\\", L"New Value #2"));
    other.Add(Value(kSoftware, L""));
    EXPECT_EQ(CString(L"New Value #2"), CRegistryList::NewValueName(other, kSoftware));

    // only what "New Value #%d" writes holds a number
    CRegistryEntries lookalikes;
    for (const wchar_t* name : {L"New Value #01", L"New Value #-1", L"New Value # 1", L"New Value #1 ",
                                L"New Value #", L"New Value 1", L"New Value #99999999999"})
        lookalikes.Add(Value(kSoftware, name));
    EXPECT_EQ(CString(L"New Value #1"), CRegistryList::NewValueName(lookalikes, kSoftware));
    lookalikes.Add(Value(kSoftware, L"NEW VALUE #1"));
    lookalikes.Add(Value(kSoftware, L"New Value #3"));
    EXPECT_EQ(CString(L"New Value #2"), CRegistryList::NewValueName(lookalikes, kSoftware));
}

TEST(RegistryKeyPaths, LastNameAndParentOfAKeyPath)
{
    struct Row {
        const wchar_t* path;
        const wchar_t* last;
        const wchar_t* parent;
    };
    const Row rows[] = {
        {L"HKEY_CURRENT_USER\\Software\\A\\", L"A", L"HKEY_CURRENT_USER\\Software\\"},
        {L"HKEY_CURRENT_USER\\Software\\A\\\\", L"A", L"HKEY_CURRENT_USER\\Software\\"},
        {L"HKEY_CURRENT_USER\\Software\\A", L"A", L"HKEY_CURRENT_USER\\Software\\"},
        {L"HKEY_CURRENT_USER\\", L"HKEY_CURRENT_USER", L""},
        {L"", L"", L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Utf8(row.path));
        EXPECT_EQ(CString(row.last), LastKeyName(row.path));
        EXPECT_EQ(CString(row.parent), KeyParentPath(row.path));
    }
}

TEST(RegistryKeyDialogName, RefusesForbiddenCharactersAndSiblingNamesInAnyCase)
{
    CRegistryEntries records;   // the five roots
    records.Add(Key(L"HKEY_CURRENT_USER\\Software\\A\\"));
    records.Add(Key(L"HKEY_CURRENT_USER\\Software\\Sibling\\Deeper\\"));   // Sibling has no record of its own
    records.Add(Value(L"HKEY_CURRENT_USER\\Software\\ValuesOnly\\", L"x"));  // values make no key
    records.Add(Value(L"HKEY_CURRENT_USER\\Software\\Defaulted\\", L""));   // ... but a default value does
    records.Add(Value(L"HKEY_CURRENT_USER\\Software\\A\\", L""));
    const CString opening = L"HKEY_CURRENT_USER\\Software\\A\\";

    struct Row {
        const wchar_t* box;
        KeyNameCheck check;
        const wchar_t* newPath;   // when accepted
    };
    const Row rows[] = {
        {L"B", KeyNameCheck::ok, L"HKEY_CURRENT_USER\\Software\\B\\"},
        {L"  B  ", KeyNameCheck::ok, L"HKEY_CURRENT_USER\\Software\\B\\"},
        {L"\"B\"", KeyNameCheck::ok, L"HKEY_CURRENT_USER\\Software\\B\\"},      // quotes dropped
        {L"a", KeyNameCheck::ok, L"HKEY_CURRENT_USER\\Software\\a\\"},          // its own name in other case
        {L"A", KeyNameCheck::ok, L"HKEY_CURRENT_USER\\Software\\A\\"},
        {L"ValuesOnly", KeyNameCheck::ok, L"HKEY_CURRENT_USER\\Software\\ValuesOnly\\"},
        {L"sibling", KeyNameCheck::siblingHasName, nullptr},                    // a sibling in other case
        {L"Defaulted", KeyNameCheck::defaultValueThere, nullptr},
        {L"defaulted", KeyNameCheck::defaultValueThere, nullptr},
        {L"Sibling", KeyNameCheck::siblingHasName, nullptr},
        {L"", KeyNameCheck::empty, nullptr},
        {L"  \"\" ", KeyNameCheck::empty, nullptr},
        {L"B\\C", KeyNameCheck::forbiddenCharacter, nullptr},                   // would make deeper keys
        {L"B/C", KeyNameCheck::forbiddenCharacter, nullptr},
        {L"B:C", KeyNameCheck::forbiddenCharacter, nullptr},
        {L"B*", KeyNameCheck::forbiddenCharacter, nullptr},
        {L"B?", KeyNameCheck::forbiddenCharacter, nullptr},
        {L"<B>", KeyNameCheck::forbiddenCharacter, nullptr},
        {L"B|C", KeyNameCheck::forbiddenCharacter, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Utf8(row.box));
        CString newPath;
        EXPECT_EQ(row.check, CheckKeyDialogName(records, opening, opening, row.box, nullptr, &newPath));
        if (row.newPath) {
            EXPECT_EQ(CString(row.newPath), newPath);
        }
    }
}

TEST(RegistryKeyDialogName, ARootKeepsARootName)
{
    CRegistryEntries records;
    const CString root = L"HKEY_CURRENT_USER\\";
    EXPECT_EQ(KeyNameCheck::notRootName, CheckKeyDialogName(records, root, root, L"Software", nullptr, nullptr));
    EXPECT_EQ(KeyNameCheck::ok, CheckKeyDialogName(records, root, root, L"hkey_current_user", nullptr, nullptr));
    EXPECT_EQ(KeyNameCheck::siblingHasName,
              CheckKeyDialogName(records, root, root, L"HKEY_LOCAL_MACHINE", nullptr, nullptr));
}

TEST(RegistryKeyOptions, ChecksAndFlagsAgree)
{
    for (int options = 0; options < 4; ++options) {
        EXPECT_EQ(options, KeyOptionsFromChecks(KeyAlwaysCreates(options), KeyDeletesAtUninstall(options)));
    }
    // Only the exact values check a box: other bits read from a file leave both unchecked.
    struct Row {
        int options;
        bool alwaysCreate;
        bool deleteAtUninstall;
    };
    for (const Row& row : {Row{0, false, false}, Row{1, true, false}, Row{2, false, true}, Row{3, true, true},
                           Row{4, false, false}, Row{5, false, false}, Row{6, false, false}, Row{7, false, false},
                           Row{-1, false, false}, Row{0x101, false, false}}) {
        EXPECT_EQ(row.alwaysCreate, KeyAlwaysCreates(row.options)) << row.options;
        EXPECT_EQ(row.deleteAtUninstall, KeyDeletesAtUninstall(row.options)) << row.options;
    }
}
