/*
 * Checks CLocalFormat::FormatDate against the user locale's own day and month names, fetched
 * through GetLocaleInfoW, so the expectations hold under any language setting. Times are built as
 * local noon with _mktime64. The tests cover the pattern tokens, a time that cannot be converted
 * and so yields zero fields, the user's short-date pattern and the runtime fallback for an empty
 * pattern.
 */
#include "engine/files/LocalFormat.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Reads one locale string of the user default locale into a 128-character buffer. If the call
// fails, the buffer stays zeroed and the result is an empty string.
CString Locale(LCTYPE type)
{
    wchar_t text[128] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 128);
    return CString(text);
}

// Noon of the given local day, so that no time-zone shift moves the date.
int64_t LocalNoon(int year, int month, int day)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = 12;
    // A tm_isdst of -1 lets _mktime64 decide whether daylight saving applies. It returns -1 when
    // it cannot convert, which the ASSERT_GT below catches.
    local.tm_isdst = -1;
    return _mktime64(&local);
}

TEST(CLocalFormat, FormatsByThePattern)
{
    const CLocalFormat format;
    const int64_t monday = LocalNoon(2012, 3, 5); // 5 March 2012 was a Monday
    ASSERT_GT(monday, 0);
    // Each pattern is matched against 5 March 2012: "y" gives the year's last digit "2", "yy"
    // gives "12", "M" and "d" give 3 and 5 unpadded, "MMM" and "MMMM" give the locale's
    // third-month names, and "dddd" gives SDAYNAME1, which is Monday in the locale numbering.
    struct Case {
        const wchar_t* pattern;
        CString expected;
    } cases[] = {
        {L"dd.MM.yyyy", L"05.03.2012"},
        {L"M/d/yy", L"3/5/12"},
        {L"y-MMM", CString(L"2-") + Locale(LOCALE_SABBREVMONTHNAME3)},
        {L"dddd, MMMM d", Locale(LOCALE_SDAYNAME1) + L", " + Locale(LOCALE_SMONTHNAME3) + L" 5"},
        {L"ddd", Locale(LOCALE_SABBREVDAYNAME1)},
        {L"yyy|MMMMM|ddddd", L"||"},            // runs of other lengths give nothing
        {L"'at' d", L"'at' 5"},                  // other characters are copied as they stand
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, format.FormatDate(monday, c.pattern)) << c.pattern;

    const int64_t sunday = LocalNoon(2012, 3, 4);
    // The locale numbers its day names from Monday, so Sunday is SDAYNAME7. This shows that
    // FormatDate maps the runtime's weekday 0 to the seventh name.
    EXPECT_EQ(Locale(LOCALE_SDAYNAME7), format.FormatDate(sunday, L"dddd")) << "the week starts on Sunday";
}

TEST(CLocalFormat, ATimeThatCannotBeConvertedGivesZeroFields)
{
    const CLocalFormat format;
    // The largest int64 cannot be converted to a local time, so every field is zero: "dd" and "MM"
    // give "00" and "yyyy" gives "0".
    const int64_t farFuture = 0x7FFFFFFFFFFFFFFFll;
    EXPECT_EQ(CString(L"00.00.0"), format.FormatDate(farFuture, L"dd.MM.yyyy"));
    EXPECT_EQ(L"|" + Locale(LOCALE_SDAYNAME7), format.FormatDate(farFuture, L"MMMM|dddd"))
        << "zero fields: no month 0, weekday 0 is Sunday";
    // An empty pattern goes to the runtime fallback. For the invalid time -1 it must format the
    // zeroed fields, giving "00/00/00", rather than the time itself.
    EXPECT_EQ(CString(L"00/00/00"), format.FormatDate(-1, L"")) << "the fallback must not see an invalid date";
}

TEST(CLocalFormat, UsesTheUserPatternAndFallsBackWhenItGivesNothing)
{
    const CLocalFormat format;
    const int64_t time = LocalNoon(2012, 3, 5);
    // Without a pattern, FormatDate must format exactly as it does with the user's
    // LOCALE_SSHORTDATE pattern.
    EXPECT_EQ(format.FormatDate(time, Locale(LOCALE_SSHORTDATE)), format.FormatDate(time));
    const CString fallback = format.FormatDate(time, L"");
    // The fallback's layout depends on the runtime, so only the year is checked: 2012 contains
    // "12" in any short or long form.
    EXPECT_NE(-1, fallback.Find(L"12")) << "expected the runtime's date for an empty pattern, got \""
                                         << fallback.GetString() << "\"";
}

} // namespace
