/*
 * Turns the text of markup attributes into property values. Lengths take the text's leading
 * integer, scale it by a two-letter unit suffix and clamp it with MarkupClampLength. Words are
 * matched whole, without regard to case, against each converter's own table, and the table's
 * number is wrapped in a new object. A value that is not a string, or a word missing from the
 * table, gives null. No state is kept between calls.
 */
#include "toolkit/markup/XTPMarkupConverters.h"

#include "toolkit/markup/XTPMarkupValues.h"

#include <cwchar>
#include <cwctype>

namespace {

// One accepted word and the number a match on it produces; several words may share one number.
struct WordValue {
    const wchar_t* word;
    int value;
};

const CXTPMarkupString* AsString(CXTPMarkupObject* value)
{
    return MarkupDynamicCast<CXTPMarkupString>(value);
}

// Scans the table in order and returns a new object for the first match: an enum by default, or a
// CXTPMarkupInt when asEnum is false. No object is made when nothing matches.
template <size_t N>
CXTPMarkupObject* ConvertWord(CXTPMarkupObject* value, const WordValue (&table)[N], bool asEnum = true)
{
    const CXTPMarkupString* text = AsString(value);
    if (!text)
        return nullptr;
    for (const WordValue& entry : table) {
        if (_wcsicmp(text->GetBuffer(), entry.word) == 0)
            return asEnum ? static_cast<CXTPMarkupObject*>(CreateMarkupEnum(entry.value))
                          : static_cast<CXTPMarkupObject*>(new CXTPMarkupInt(entry.value));
    }
    return nullptr;
}

} // namespace

int MarkupConvertLength(int n, const wchar_t* text, MarkupUnitCase unitCase)
{
    const size_t length = text ? wcslen(text) : 0;
    // Zero needs no scaling, and a text of two characters or fewer leaves no room for a digit
    // before a unit, so n comes back unchanged: "12" gives 12.
    if (n == 0 || length <= 2)
        return n;
    const wchar_t* tail = text + length - 2;
    const auto isUnit = [tail, unitCase](const wchar_t* unit) {
        return (unitCase == MarkupUnitCase::anyCase ? _wcsicmp(tail, unit) : wcscmp(tail, unit)) == 0;
    };
    // The products are worked out in 64 bits or in double and held in range before they become
    // ints: "99999999in" is far more pixels than an int holds.
    const long long wide = n;
    // Points are 96/72 pixels. "12pt" gives 1152, and (1152 + 36) / 72 = 16. "-5pt" gives -480,
    // and (-480 - 36) / 72 = -7, because integer division truncates toward zero.
    if (isUnit(L"pt")) {
        // MulDiv's rounding (half away from zero), without its -1 on overflow.
        const long long scaled = wide * 96;
        return MarkupClampLength(scaled >= 0 ? (scaled + 36) / 72 : (scaled - 36) / 72);
    }
    if (isUnit(L"in"))
        return MarkupClampLength(wide * 96);
    // Centimetres and millimetres go through double and are truncated, not rounded: "10cm" is
    // 377.9528 and gives 377.
    if (isUnit(L"cm"))
        return MarkupClampLength(n * 37.79528);
    if (isUnit(L"mm"))
        return MarkupClampLength(n * 3.779528);
    // An unknown suffix, or a known one in the wrong case under exact matching, leaves n as
    // pixels.
    return n;
}

CXTPMarkupObject* MarkupConvertSize(CXTPMarkupBuilder*, CXTPMarkupObject* value)
{
    const CXTPMarkupString* text = AsString(value);
    if (!text)
        return nullptr;
    // Checked before parsing, because wcstol reads no digits from "Auto" and would give 0.
    if (_wcsicmp(text->GetBuffer(), L"Auto") == 0)
        return new CXTPMarkupInt(XTP_MARKUP_UNBOUNDED);
    // Only the leading integer is read, so "1.5in" reads as 1 and becomes 96. A text without
    // leading digits gives 0, which is returned unchanged. Units are matched in exact case here.
    const int n = static_cast<int>(wcstol(text->GetBuffer(), nullptr, 10));
    return new CXTPMarkupInt(MarkupConvertLength(n, text->GetBuffer()));
}

CXTPMarkupObject* MarkupConvertVisibility(CXTPMarkupBuilder*, CXTPMarkupObject* value)
{
    static const WordValue table[] = {{L"Visible", 0}, {L"Hidden", 1}, {L"Collapsed", 2}};
    return ConvertWord(value, table);
}

CXTPMarkupObject* MarkupConvertHorizontalAlignment(CXTPMarkupBuilder*, CXTPMarkupObject* value)
{
    static const WordValue table[] = {{L"Left", 0}, {L"Center", 1}, {L"Right", 2}, {L"Stretch", 3}};
    return ConvertWord(value, table);
}

CXTPMarkupObject* MarkupConvertVerticalAlignment(CXTPMarkupBuilder*, CXTPMarkupObject* value)
{
    static const WordValue table[] = {{L"Top", 0}, {L"Center", 1}, {L"Bottom", 2}, {L"Stretch", 3}};
    return ConvertWord(value, table);
}

CXTPMarkupObject* MarkupConvertOrientation(CXTPMarkupBuilder*, CXTPMarkupObject* value)
{
    static const WordValue table[] = {{L"Horizontal", 0}, {L"Vertical", 1}};
    return ConvertWord(value, table);
}

CXTPMarkupObject* MarkupConvertDock(CXTPMarkupBuilder*, CXTPMarkupObject* value)
{
    static const WordValue table[] = {{L"Left", 0}, {L"Top", 1}, {L"Right", 2}, {L"Bottom", 3}};
    return ConvertWord(value, table);
}

CXTPMarkupObject* MarkupConvertCursor(CXTPMarkupBuilder*, CXTPMarkupObject* value)
{
    static const WordValue table[] = {
        {L"None", 0},          {L"Arrow", 32512},    {L"IBeam", 32513},  {L"Wait", 32514},
        {L"Cross", 32515},     {L"UpArrow", 32516},  {L"SizeNWSE", 32642}, {L"SizeNESW", 32643},
        {L"SizeWE", 32644},    {L"SizeNS", 32645},   {L"SizeAll", 32646}, {L"No", 32648},
        {L"Hand", 32649},      {L"AppStarting", 32650}};
    // Passing false makes the cursor identifier come back as a CXTPMarkupInt rather than an enum.
    return ConvertWord(value, table, false);
}

CXTPMarkupObject* MarkupConvertFontWeight(CXTPMarkupBuilder*, CXTPMarkupObject* value)
{
    // Synonyms such as Normal and Regular share one number, so the order of the table does not
    // change the result.
    static const WordValue table[] = {
        {L"Thin", 100},     {L"ExtraLight", 200}, {L"Light", 300},     {L"Normal", 400},     {L"Regular", 400},
        {L"Medium", 500},   {L"SemiBold", 600},   {L"DemiBold", 600},  {L"Bold", 700},       {L"ExtraBold", 800},
        {L"UltraBold", 800}, {L"Black", 900},     {L"Heavy", 900},     {L"ExtraBlack", 950}};
    return ConvertWord(value, table);
}

CXTPMarkupObject* MarkupConvertFontStyle(CXTPMarkupBuilder*, CXTPMarkupObject* value)
{
    static const WordValue table[] = {{L"Normal", 0}, {L"Italic", 1}};
    return ConvertWord(value, table);
}

CXTPMarkupObject* MarkupConvertTextDecorations(CXTPMarkupBuilder*, CXTPMarkupObject* value)
{
    static const WordValue table[] = {{L"Underline", 1}, {L"Strikethrough", 2}, {L"", 0}};
    return ConvertWord(value, table);
}

CXTPMarkupObject* MarkupConvertFontQuality(CXTPMarkupBuilder*, CXTPMarkupObject* value)
{
    static const WordValue table[] = {{L"ClearType", 5}};
    return ConvertWord(value, table);
}

CXTPMarkupObject* MarkupConvertTextWrapping(CXTPMarkupBuilder*, CXTPMarkupObject* value)
{
    static const WordValue table[] = {{L"NoWrap", 0}, {L"Wrap", 1}, {L"WrapWithOverflow", 2}};
    return ConvertWord(value, table);
}

CXTPMarkupObject* MarkupConvertTextTrimming(CXTPMarkupBuilder*, CXTPMarkupObject* value)
{
    static const WordValue table[] = {{L"None", 0}, {L"CharacterEllipsis", 1}, {L"WordEllipsis", 2}};
    return ConvertWord(value, table);
}

CXTPMarkupObject* MarkupConvertTextAlignment(CXTPMarkupBuilder*, CXTPMarkupObject* value)
{
    static const WordValue table[] = {{L"Left", 0}, {L"Right", 1}, {L"Center", 2}, {L"Justify", 3}};
    return ConvertWord(value, table);
}

CXTPMarkupObject* MarkupConvertBaselineAlignment(CXTPMarkupBuilder*, CXTPMarkupObject* value)
{
    static const WordValue table[] = {{L"Top", 0},     {L"Center", 1},     {L"Bottom", 2},    {L"Baseline", 3},
                                      {L"TextTop", 4}, {L"TextBottom", 5}, {L"Subscript", 6}, {L"Superscript", 7}};
    return ConvertWord(value, table);
}

CXTPMarkupObject* MarkupConvertScrollBarVisibility(CXTPMarkupBuilder*, CXTPMarkupObject* value)
{
    static const WordValue table[] = {{L"Disabled", 0}, {L"Auto", 1}, {L"Visible", 2}};
    return ConvertWord(value, table);
}

CXTPMarkupObject* MarkupConvertStretch(CXTPMarkupBuilder*, CXTPMarkupObject* value)
{
    static const WordValue table[] = {{L"None", 0}, {L"Fill", 1}, {L"Uniform", 2}, {L"UniformToFill", 3}};
    return ConvertWord(value, table);
}
