// Statement execution. Every value that comes from the package (keys made from its ids included)
// goes in as a bound record field: MSI SQL has no escape for an apostrophe, so a value printed
// into the statement text would break it or change it.

#include "engine/msi/MsiTools.h"

#include "engine/files/Globals.h"

#include <vector>

namespace {

// The table a statement writes: the first name in back-quotes ("INSERT INTO `File` ...").
CString StatementTable(const wchar_t* statement)
{
    const CString text(statement);
    const int open = text.Find(L'`');
    const int close = open < 0 ? -1 : text.Find(L'`', open + 1);
    return close < 0 ? CString(L"?") : text.Mid(open + 1, close - open - 1);
}

// The items of the first parenthesised list at or after `from`, trimmed of blanks and back-quotes;
// `end` receives the position after its closing parenthesis (-1 when there is none).
std::vector<CString> ParenthesisedItems(const CString& text, int from, int& end)
{
    std::vector<CString> items;
    end = -1;
    const int open = text.Find(L'(', from);
    const int close = open < 0 ? -1 : text.Find(L')', open + 1);
    if (close < 0)
        return items;
    end = close + 1;
    const CString list = text.Mid(open + 1, close - open - 1);
    int start = 0;
    for (;;) {
        const int comma = list.Find(L',', start);
        CString item = list.Mid(start, comma < 0 ? list.GetLength() - start : comma - start);
        item.Trim();
        item.Trim(L'`');
        items.push_back(item);
        if (comma < 0)
            break;
        start = comma + 1;
    }
    return items;
}

// The "Table.Column" that the marker-th "?" (from 1) of an INSERT statement fills: a statement may
// hold literal values between its markers ("VALUES (1, ?, ?)"), so the marker's place among the
// values gives its column.
CString MarkerColumn(const wchar_t* statement, UINT marker)
{
    const CString text(statement);
    const CString table = StatementTable(statement);
    int afterColumns = -1;
    const std::vector<CString> columns = ParenthesisedItems(text, 0, afterColumns);
    int afterValues = -1;
    const std::vector<CString> values =
        afterColumns < 0 ? std::vector<CString>() : ParenthesisedItems(text, afterColumns, afterValues);
    UINT seen = 0;
    for (size_t i = 0; i < values.size() && i < columns.size(); ++i) {
        if (values[i] == L"?" && ++seen == marker)
            return table + L"." + columns[i];
    }
    CString field;
    field.Format(L"%s field %u", table.GetString(), marker);
    return field;
}

} // namespace

UINT MsiValue::SetInto(MSIHANDLE record, UINT field) const
{
    switch (m_kind) {
    case Kind::number:
        return MsiRecordSetInteger(record, field, m_number);
    case Kind::null:
        return MsiRecordSetStringW(record, field, L"");
    case Kind::stream:
        return MsiRecordSetStreamW(record, field, m_text);
    case Kind::text:
        break;
    }
    return MsiRecordSetStringW(record, field, m_text);
}

CString MsiValue::ToText() const
{
    if (m_kind != Kind::number)
        return m_kind == Kind::stream ? CString(L"<stream>") : m_text;
    CString text;
    text.Format(L"%d", m_number);
    return text;
}

UINT CMsiTools::ExecuteSql(UniqueMsiHandle& view, const wchar_t* statement, MSIHANDLE record,
                           const CString& rowKey)
{
    view.Reset();
    UINT result = MsiDatabaseOpenViewW(m_database.Get(), statement, view.Put());
    if (result != ERROR_SUCCESS)
        return result;
    result = MsiViewExecute(view.Get(), record);
    if (result != ERROR_SUCCESS) {
        AppendOutputFormat(L"> !Error: the %s table refused the row '%s'. Error:(%u)%s",
                           StatementTable(statement).GetString(), rowKey.GetString(), result,
                           FormatSystemErrorText(result).GetString());
        return result;
    }
    (void)MsiViewClose(view.Get());
    return ERROR_SUCCESS;
}

bool CMsiTools::CheckTextFitsCodePage(const CString& field, const CString& text, const CString& rowKey)
{
    if (FitsDatabaseCodePage(text))
        return true;
    if (rowKey.IsEmpty())
        AppendOutputFormat(L"> !Error: The %s text '%s' cannot be stored in the package's code page %u.",
                           field.GetString(), text.GetString(), kDatabaseCodePage);
    else
        AppendOutputFormat(L"> !Error: The %s text '%s' of row '%s' cannot be stored in the package's code page %u.",
                           field.GetString(), text.GetString(), rowKey.GetString(), kDatabaseCodePage);
    return false;
}

bool CMsiTools::CheckNameFitsCodePage(const CString& path)
{
    CString name = path;
    name.TrimRight(L'\\');
    name = name.Mid(name.ReverseFind(L'\\') + 1);
    if (FitsDatabaseCodePage(name))
        return true;
    AppendOutputFormat(L"> !Error: The name of %s cannot be stored in the package's code page %u.",
                       path.GetString(), kDatabaseCodePage);
    return false;
}

UINT CMsiTools::InsertRow(UniqueMsiHandle& view, const wchar_t* statement,
                          std::initializer_list<MsiValue> values, int keyColumns)
{
    UniqueMsiHandle record(MsiCreateRecord(static_cast<UINT>(values.size())));
    if (!record)
        return ERROR_NOT_ENOUGH_MEMORY;
    UINT field = 1;
    CString rowKey;
    for (const MsiValue& value : values) {
        const UINT result = value.SetInto(record.Get(), field);
        if (result != ERROR_SUCCESS)
            return result;
        if (static_cast<int>(field) <= keyColumns)
            rowKey += (field > 1 ? L"/" : L"") + value.ToText();
        ++field;
    }
    // Every text is checked before the row goes in: the database would keep a character outside
    // its code page as "?", and the package would install wrong values without a word.
    field = 1;
    for (const MsiValue& value : values) {
        if (value.IsText() && !CheckTextFitsCodePage(MarkerColumn(statement, field), value.ToText(), rowKey))
            return ERROR_INVALID_DATA;
        ++field;
    }
    return ExecuteSql(view, statement, record.Get(), rowKey);
}
