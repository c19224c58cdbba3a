/*
 * Rules and conversions shared by the registry list and dialogs, working on strings and records
 * without any windows. They cover the table of value types, the row text of the default value's
 * empty name, the display and edit forms of multi-string and DWORD data, path splitting, and the
 * name check the key dialog runs before a rename.
 */
#include "app/registry/RegistryRules.h"

#include "engine/files/Globals.h"
#include "engine/model/RecordLookup.h"

#include "framework/window/DataExchange.h"

#include "resources/app/AppResource.h"

#include <climits>
#include <cwchar>

namespace {

// The columns are: type, type text, image index (2 for string types, 3 for binary and DWORD), the
// "new value" command, and the data a new value starts with. Only DWORD starts non-empty, with
// "0".
const RegistryValueTypeRow kValueTypes[] = {
    {CRegistryEntry::typeString, L"String", 2, ID_REG_NEW_STRING, L""},
    {CRegistryEntry::typeExpandString, L"Expandable String", 2, ID_REG_NEW_EXPAND_STRING, L""},
    {CRegistryEntry::typeMultiString, L"REG_MULTI_SZ", 2, ID_REG_NEW_MULTI_STRING, L""},
    {CRegistryEntry::typeBinary, L"Binary", 3, ID_REG_NEW_BINARY, L""},
    {CRegistryEntry::typeDword, L"Dword", 3, ID_REG_NEW_DWORD, L"0"},
};

// The characters the key dialog refuses; the double quote is not among them because the dialog
// drops it instead.
const wchar_t kRefusedKeyDialogChars[] = L"\\/:*?<>|";

} // namespace

const RegistryValueTypeRow& ValueTypeRow(int type)
{
    for (const RegistryValueTypeRow& row : kValueTypes) {
        if (row.type == type)
            return row;
    }
    // An unknown type falls back to the first row, the string type.
    return kValueTypes[0];
}

int ValueTypeOfCommand(UINT command)
{
    for (const RegistryValueTypeRow& row : kValueTypes) {
        if (row.newCommand == command)
            return row.type;
    }
    // -1 tells OnNewValue that the command makes no value.
    return -1;
}

CString ValueNameForRow(const CString& name)
{
    // The default value has an empty name. Its row shows kDefaultValueName, and ValueNameFromRow
    // turns that text back into the empty name.
    return name.IsEmpty() ? CString(kDefaultValueName) : name;
}

CString ValueNameFromRow(const CString& rowText)
{
    return rowText == kDefaultValueName ? CString() : rowText;
}

CString ShownValueText(const CRegistryEntry& record)
{
    CString text = record.m_value;
    switch (record.m_valueType) {
    case CRegistryEntry::typeMultiString:
        text.Replace(kMultiStringSeparator, L" ");
        break;
    case CRegistryEntry::typeDword:
        text = ShownDwordText(text);
        break;
    default:
        break;
    }
    return text;
}

CString MultiStringToLines(const CString& stored)
{
    CString lines = stored;
    lines.Replace(kMultiStringSeparator, L"\r\n");
    return lines;
}

CString LinesToMultiString(const CString& lines)
{
    CString stored = lines;
    stored.Replace(L"\r\n", kMultiStringSeparator);
    return stored;
}

bool IsBinaryText(const CString& text)
{
    // The text passes when its longest leading run of hex digits is all of it, so an empty text
    // passes too.
    return text.SpanIncluding(L"1234567890ABCDEFabcdef").GetLength() == text.GetLength();
}

DwordText ReadDwordText(const CString& text, CString* stored)
{
    // The framework's integer parsing, as the dialog's own boxes read numbers: the rule and the
    // framework agree on blanks and signs.
    int signedValue = 0;
    DWORD value = 0;
    if (AfxParseInt(text, signedValue)) {
        if (signedValue < 0)
            return DwordText::negative;
        value = static_cast<DWORD>(signedValue);    // "-0" too: an integer, and not below zero
    } else if (!AfxParseDword(text, value)) {
        // (a number past the signed range is read unsigned)
        return DwordText::notInteger;
    }
    if (stored)
        stored->Format(L"%lu", static_cast<unsigned long>(value));
    return DwordText::accepted;
}

CString ShownDwordText(const CString& stored)
{
    int value = 0;
    // A stored negative DWORD is shown as its unsigned 32-bit value, for example "-1" as
    // "4294967295".
    if (!stored.IsEmpty() && stored[0] == L'-' && AfxParseInt(stored, value) && value < 0) {
        CString shown;
        shown.Format(L"%lu", static_cast<unsigned long>(static_cast<DWORD>(value)));
        return shown;
    }
    return stored;
}

CString LastKeyName(const CString& keyPath)
{
    CString path = keyPath;
    path.TrimRight(L'\\');
    // Trailing backslashes are trimmed first, so "A\B\C\" gives "C". A path without a backslash is
    // returned whole, since ReverseFind gives -1.
    return path.Mid(path.ReverseFind(L'\\') + 1);
}

CString KeyParentPath(const CString& keyPath)
{
    CString path = keyPath;
    path.TrimRight(L'\\');
    // For example, "A\B\C\" gives "A\B\", and a root such as "HKEY_CLASSES_ROOT\" gives an empty
    // parent.
    return path.Left(path.ReverseFind(L'\\') + 1);
}

bool KeyExists(const CRegistryEntries& records, const CString& keyPath)
{
    for (const CRegistryEntry& record : records) {
        // This is a case-blind prefix match over key records, so a key exists when it or any key
        // below it has a record. Paths end in a backslash, so "Foo\" does not match "Foobar\".
        if (record.m_kind != CRegistryEntry::kindValue && recordlookup::BeginsWithNoCase(record.m_keyPath, keyPath))
            return true;
    }
    return false;
}

KeyNameCheck CheckKeyDialogName(const CRegistryEntries& records, const CString& editedPath,
                                const CString& openingPath, const CString& boxText, CString* name,
                                CString* newPath)
{
    CString cleaned = boxText;
    cleaned.Remove(L'"');
    cleaned.Trim();
    // The cleaned name is handed back whatever the outcome.
    if (name)
        *name = cleaned;
    if (cleaned.IsEmpty())
        return KeyNameCheck::empty;
    if (cleaned.FindOneOf(kRefusedKeyDialogChars) >= 0)
        return KeyNameCheck::forbiddenCharacter;
    const CString parent = KeyParentPath(editedPath);
    // Without a parent the key is a root, so its name must be a root name.
    if (parent.IsEmpty() && !IsRegistryRootName(cleaned))
        return KeyNameCheck::notRootName;
    const CString path = parent + cleaned + L"\\";
    if (newPath)
        *newPath = path;
    // The same path in other letter case is the key itself; any other key there is a sibling the
    // rename would silently merge into.
    if (path.CompareNoCase(openingPath) != 0) {
        if (KeyExists(records, path))
            return KeyNameCheck::siblingHasName;
        // A value with the empty name at the new path is that key's default value, which also
        // blocks the rename.
        if (records.FindValue(path, CString()))
            return KeyNameCheck::defaultValueThere;
    }
    return KeyNameCheck::ok;
}

bool KeyAlwaysCreates(int options)
{
    // The comparisons are exact, so an options value with any other bit set counts as neither
    // option.
    return options == CRegistryEntry::keyAlwaysCreate ||
           options == (CRegistryEntry::keyAlwaysCreate | CRegistryEntry::keyDeleteAtUninstall);
}

bool KeyDeletesAtUninstall(int options)
{
    return options == CRegistryEntry::keyDeleteAtUninstall ||
           options == (CRegistryEntry::keyAlwaysCreate | CRegistryEntry::keyDeleteAtUninstall);
}

int KeyOptionsFromChecks(bool alwaysCreate, bool deleteAtUninstall)
{
    // Both false gives 0, which the key dialog's OnOK takes as having no options.
    return (alwaysCreate ? CRegistryEntry::keyAlwaysCreate : 0) |
           (deleteAtUninstall ? CRegistryEntry::keyDeleteAtUninstall : 0);
}
