/*
 * Reads the counter out of a name built as prefix, decimal digits and suffix: both ends are
 * compared first, then the middle is parsed digit by digit and checked against the limit.
 */
#include "engine/model/CountedNames.h"

#include <cwchar>
#include <string_view>

namespace {

bool SameText(std::wstring_view a, std::wstring_view b, bool ignoreCase)
{
    if (a.size() != b.size())
        return false;
    return ignoreCase ? _wcsnicmp(a.data(), b.data(), a.size()) == 0 : a == b;
}

} // namespace

int CountedNameNumber(const CString& name, const CString& prefix, const CString& suffix, bool ignoreCase,
                      int limit)
{
    // CompareNoCase ends at the first NUL of either text, so a name counts only up to it there
    std::wstring_view text = name.View();
    if (ignoreCase)
        text = std::wstring_view(name.GetString(), std::wcslen(name.GetString()));
    const std::wstring_view head = prefix.View();
    const std::wstring_view tail = suffix.View();
    // At least one digit must stand between prefix and suffix, which also makes digits[0] below
    // readable.
    if (text.size() < head.size() + 1 + tail.size())
        return 0;
    if (!SameText(text.substr(0, head.size()), head, ignoreCase) ||
        !SameText(text.substr(text.size() - tail.size()), tail, ignoreCase))
        return 0;
    const std::wstring_view digits = text.substr(head.size(), text.size() - head.size() - tail.size());
    if (digits[0] == L'0')
        return 0;
    int number = 0;
    for (const wchar_t digit : digits) {
        if (digit < L'0' || digit > L'9')
            return 0;
        const int value = digit - L'0';
        // Stops before number * 10 + value can pass limit, so nothing overflows: with limit 12,
        // "13" reads 1, then (12 - 3) / 10 = 0 is below 1 and 0 is returned, while "12" passes
        // because (12 - 2) / 10 = 1.
        if (number > (limit - value) / 10)
            return 0;
        number = number * 10 + value;
    }
    return number <= limit ? number : 0;
}
