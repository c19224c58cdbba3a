#pragma once
// Converters named in property metadata: each turns the text of a markup attribute into the
// property's value, or answers null so that the value type's own conversion is tried next. Word
// converters compare the whole text without regard to letter case.

#include "toolkit/markup/XTPMarkupObject.h"

// The length that stands for "no limit" (what "Auto" gives); any length above
// XTP_MARKUP_UNBOUNDED_LIMIT counts as unbounded.
constexpr int XTP_MARKUP_UNBOUNDED = 0x7FFFFFFF;
constexpr int XTP_MARKUP_UNBOUNDED_LIMIT = 0x3FFFFFFF;

inline bool IsMarkupUnbounded(int length)
{
    return length > XTP_MARKUP_UNBOUNDED_LIMIT;
}

// A length worked out in 64 bits or in floating point, held to what a window can be
// (-XTP_MARKUP_UNBOUNDED_LIMIT .. XTP_MARKUP_UNBOUNDED_LIMIT) before it becomes an int: sums and
// products of markup values (counts, sizes, units) never wrap, and a clamped length is never taken
// for "Auto". NaN gives 0.
inline int MarkupClampLength(long long value)
{
    if (value > XTP_MARKUP_UNBOUNDED_LIMIT)
        return XTP_MARKUP_UNBOUNDED_LIMIT;
    if (value < -XTP_MARKUP_UNBOUNDED_LIMIT)
        return -XTP_MARKUP_UNBOUNDED_LIMIT;
    return static_cast<int>(value);
}

inline int MarkupClampLength(double value)
{
    if (!(value == value))
        return 0;
    if (value >= XTP_MARKUP_UNBOUNDED_LIMIT)
        return XTP_MARKUP_UNBOUNDED_LIMIT;
    if (value <= -XTP_MARKUP_UNBOUNDED_LIMIT)
        return -XTP_MARKUP_UNBOUNDED_LIMIT;
    return static_cast<int>(value);
}

// a + b, saturated as MarkupClampLength does: the sums of the sizes of children that panels make.
inline int MarkupAddLengths(long long a, long long b)
{
    return MarkupClampLength(a + b);
}

// A length offered to a child: 0 .. XTP_MARKUP_UNBOUNDED_LIMIT, or XTP_MARKUP_UNBOUNDED for any
// unbounded one. A negative length (a document's "-2147483648", a frame wider than its box) offers
// nothing; a child's own layout subtracts its margins from what it is offered, so a length below 0
// there would wrap.
inline int MarkupOfferedLength(long long length)
{
    if (length > XTP_MARKUP_UNBOUNDED_LIMIT)
        return XTP_MARKUP_UNBOUNDED;
    return length < 0 ? 0 : static_cast<int>(length);
}

// What is left of an offered length once a panel or a frame has taken `used` of it (which may be
// negative: a negative padding): unbounded stays unbounded, otherwise 0 .. the limit.
inline int MarkupRemainingLength(int offered, long long used)
{
    if (IsMarkupUnbounded(offered))
        return XTP_MARKUP_UNBOUNDED;
    const long long rest = static_cast<long long>(offered) - used;
    return rest > XTP_MARKUP_UNBOUNDED_LIMIT ? XTP_MARKUP_UNBOUNDED_LIMIT : rest < 0 ? 0 : static_cast<int>(rest);
}

// A coordinate of a point list or a path, held to half of what a window can be on either side of
// 0 (NaN gives 0), so that the extent between any two coordinates is a length a window can be.
constexpr int XTP_MARKUP_COORDINATE_LIMIT = XTP_MARKUP_UNBOUNDED_LIMIT / 2;

inline double MarkupClampCoordinate(double value)
{
    if (!(value == value))
        return 0;
    if (value > XTP_MARKUP_COORDINATE_LIMIT)
        return XTP_MARKUP_COORDINATE_LIMIT;
    if (value < -XTP_MARKUP_COORDINATE_LIMIT)
        return -XTP_MARKUP_COORDINATE_LIMIT;
    return value;
}

// n, or n converted from the unit in the text's last two letters (pt, in, cm, mm) to pixels; a
// converted length is held to what a window can be (MarkupClampLength). The size converter takes the
// units in lower case only ("12PT" is 12 pixels); a thickness takes them in any case.
enum class MarkupUnitCase { exact, anyCase };
int MarkupConvertLength(int n, const wchar_t* text, MarkupUnitCase unitCase = MarkupUnitCase::exact);

// "Auto" gives XTP_MARKUP_UNBOUNDED; otherwise the text's leading integer with an optional unit.
CXTPMarkupObject* MarkupConvertSize(CXTPMarkupBuilder* builder, CXTPMarkupObject* value);
CXTPMarkupObject* MarkupConvertVisibility(CXTPMarkupBuilder* builder, CXTPMarkupObject* value);
CXTPMarkupObject* MarkupConvertHorizontalAlignment(CXTPMarkupBuilder* builder, CXTPMarkupObject* value);
CXTPMarkupObject* MarkupConvertVerticalAlignment(CXTPMarkupBuilder* builder, CXTPMarkupObject* value);
CXTPMarkupObject* MarkupConvertOrientation(CXTPMarkupBuilder* builder, CXTPMarkupObject* value);
CXTPMarkupObject* MarkupConvertDock(CXTPMarkupBuilder* builder, CXTPMarkupObject* value);
// A system cursor identifier as a CXTPMarkupInt.
CXTPMarkupObject* MarkupConvertCursor(CXTPMarkupBuilder* builder, CXTPMarkupObject* value);
// Word converters of the text, inline, scroll-viewer and shape properties; each gives a
// CXTPMarkupEnum.
CXTPMarkupObject* MarkupConvertFontWeight(CXTPMarkupBuilder* builder, CXTPMarkupObject* value);
CXTPMarkupObject* MarkupConvertFontStyle(CXTPMarkupBuilder* builder, CXTPMarkupObject* value);
// "Underline", "Strikethrough" or the empty text.
CXTPMarkupObject* MarkupConvertTextDecorations(CXTPMarkupBuilder* builder, CXTPMarkupObject* value);
CXTPMarkupObject* MarkupConvertFontQuality(CXTPMarkupBuilder* builder, CXTPMarkupObject* value);
CXTPMarkupObject* MarkupConvertTextWrapping(CXTPMarkupBuilder* builder, CXTPMarkupObject* value);
CXTPMarkupObject* MarkupConvertTextTrimming(CXTPMarkupBuilder* builder, CXTPMarkupObject* value);
CXTPMarkupObject* MarkupConvertTextAlignment(CXTPMarkupBuilder* builder, CXTPMarkupObject* value);
CXTPMarkupObject* MarkupConvertBaselineAlignment(CXTPMarkupBuilder* builder, CXTPMarkupObject* value);
CXTPMarkupObject* MarkupConvertScrollBarVisibility(CXTPMarkupBuilder* builder, CXTPMarkupObject* value);
CXTPMarkupObject* MarkupConvertStretch(CXTPMarkupBuilder* builder, CXTPMarkupObject* value);
// The "Content" of content controls: any string becomes a new text block holding one run of it
// (made through the build's context). Defined with the text block.
CXTPMarkupObject* MarkupConvertContent(CXTPMarkupBuilder* builder, CXTPMarkupObject* value);
