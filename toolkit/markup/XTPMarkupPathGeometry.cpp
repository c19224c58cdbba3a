/*
 * Turns path-data text, or a series of drawing calls, into a geometry that holds a copied array of
 * points, a parallel array of point types and integer bounds. The builder adds points and types in
 * pairs, one pair per vertex, and CreateGeometry hands both arrays to the geometry constructor,
 * which clamps each coordinate and computes the bounds. Parse resets the builder, then reads the
 * text one command at a time while tracking the current point, the figure start and the last curve
 * control point. Any rejected token sends Parse to its SyntaxError handler, which records the
 * position and yields no geometry. ConvertFrom plugs this parser into markup string conversion.
 */
#include "toolkit/markup/XTPMarkupPathGeometry.h"

#include "toolkit/markup/XTPMarkupBuilder.h"
#include "toolkit/markup/XTPMarkupConverters.h"
#include "toolkit/markup/XTPMarkupValues.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

IMPLEMENT_MARKUPCLASS(nullptr, CXTPMarkupPathGeometry, CXTPMarkupObject, &CreateMarkupObject<CXTPMarkupPathGeometry>,
                      nullptr)

CXTPMarkupPathGeometry::CXTPMarkupPathGeometry(const MARKUP_POINTF* points, const BYTE* types, int count,
                                               int pixelOffsetHint)
    : m_nPixelOffsetHint(pixelOffsetHint)
{
    // Empty or null input leaves both arrays empty and skips the bounds computation.
    if (count <= 0 || !points || !types)
        return;
    m_points.assign(points, points + count);
    m_types.assign(types, types + count);
    // Path data reads any number of digits, and relative points add up: a coordinate may be
    // infinite or NaN here. Each is held to a window's coordinates before the bounds and the device
    // contexts turn it into an integer.
    for (MARKUP_POINTF& point : m_points) {
        point.x = static_cast<float>(MarkupClampCoordinate(point.x));
        point.y = static_cast<float>(MarkupClampCoordinate(point.y));
    }
    // Seeding from the first point avoids a sentinel, and count > 0 guarantees that point exists.
    float left = m_points[0].x, top = m_points[0].y, right = m_points[0].x, bottom = m_points[0].y;
    for (const MARKUP_POINTF& point : m_points) {
        left = std::min(left, point.x);
        top = std::min(top, point.y);
        right = std::max(right, point.x);
        bottom = std::max(bottom, point.y);
    }
    // Floor and ceil make the rectangle cover every fractional point: points (1.5, 2) and (-0.2,
    // 4.7) give {-1, 2, 2, 5}.
    m_rcBounds = {static_cast<LONG>(std::floor(left)), static_cast<LONG>(std::floor(top)),
                  static_cast<LONG>(std::ceil(right)), static_cast<LONG>(std::ceil(bottom))};
}

CXTPMarkupObject* CXTPMarkupPathGeometry::ConvertFrom(CXTPMarkupBuilder* builder, CXTPMarkupObject* object) const
{
    // Only string values convert; any other object yields null.
    const CXTPMarkupString* text = MarkupDynamicCast<CXTPMarkupString>(object);
    if (!text)
        return nullptr;
    CXTPMarkupPathGeometryBuilder pathBuilder;
    return pathBuilder.Parse(builder, text->GetBuffer(), text->GetLength());
}

// ---- Building by hand

void CXTPMarkupPathGeometryBuilder::Add(float x, float y, BYTE type)
{
    // Points and types grow in lockstep, so index i of both vectors describes one vertex, and
    // CreateGeometry passes a single count for both.
    m_points.push_back({x, y});
    m_types.push_back(type);
}

void CXTPMarkupPathGeometryBuilder::BeginFigure(float x, float y)
{
    Add(x, y, CXTPMarkupPathGeometry::typeStart);
}

void CXTPMarkupPathGeometryBuilder::LineTo(float x, float y)
{
    Add(x, y, CXTPMarkupPathGeometry::typeLine);
}

void CXTPMarkupPathGeometryBuilder::BezierTo(float x1, float y1, float x2, float y2, float x3, float y3)
{
    // A cubic segment is stored as three typeBezier points (first control, second control, end),
    // all following the current point.
    Add(x1, y1, CXTPMarkupPathGeometry::typeBezier);
    Add(x2, y2, CXTPMarkupPathGeometry::typeBezier);
    Add(x3, y3, CXTPMarkupPathGeometry::typeBezier);
}

void CXTPMarkupPathGeometryBuilder::CornerTo(float cx, float cy, float x, float y)
{
    // The second control point is placed on the end point, so only (cx, cy) bends the curve.
    BezierTo(cx, cy, x, y, x, y);
}

void CXTPMarkupPathGeometryBuilder::CloseFigure()
{
    // Closing marks the last existing point instead of adding one, and with no points there is
    // nothing to mark.
    if (!m_types.empty())
        m_types.back() |= CXTPMarkupPathGeometry::typeCloseFigure;
}

CXTPMarkupPathGeometry* CXTPMarkupPathGeometryBuilder::CreateGeometry(int pixelOffsetHint) const
{
    // The constructor copies both arrays with assign, so the builder's vectors may be reused or
    // cleared afterwards.
    return new CXTPMarkupPathGeometry(m_points.data(), m_types.data(), static_cast<int>(m_points.size()),
                                      pixelOffsetHint);
}

// ---- Path data

wchar_t CXTPMarkupPathGeometryBuilder::SkipWhiteSpace()
{
    // Returns the next non-blank character without consuming it, or 0 at the end; Parse trims
    // m_nLength at the first NUL, so 0 can only mean the end.
    while (m_nIndex < m_nLength) {
        const wchar_t ch = m_pText[m_nIndex];
        if (ch != L' ' && ch != L'\t' && ch != L'\r' && ch != L'\n')
            return ch;
        ++m_nIndex;
    }
    return 0;
}

bool CXTPMarkupPathGeometryBuilder::StartsNumber(wchar_t ch) const
{
    // Only the first character is checked, so a lone "+" or "." passes here and is rejected later
    // by ReadNumber's digit check.
    return ch == L'+' || ch == L'-' || ch == L'.' || (ch >= L'0' && ch <= L'9');
}

float CXTPMarkupPathGeometryBuilder::ReadNumber(bool allowComma)
{
    wchar_t ch = SkipWhiteSpace();
    // Only a value that may follow a separator accepts one comma: "1,2" reads as two numbers,
    // while "M,1 2" fails because a command's first value passes allowComma = false.
    if (allowComma && ch == L',') {
        ++m_nIndex;
        ch = SkipWhiteSpace();
    }
    if (!StartsNumber(ch))
        Fail();
    bool negative = false;
    if (ch == L'+' || ch == L'-') {
        negative = ch == L'-';
        ++m_nIndex;
    }
    // Digits, optionally "." and digits; a sign or "." without any digit is no number.
    long double value = 0;
    bool anyDigit = false;
    auto digitAt = [this](int index) { return index < m_nLength && m_pText[index] >= L'0' && m_pText[index] <= L'9'; };
    for (; digitAt(m_nIndex); ++m_nIndex) {
        value = value * 10 + (m_pText[m_nIndex] - L'0');
        anyDigit = true;
    }
    if (m_nIndex < m_nLength && m_pText[m_nIndex] == L'.') {
        ++m_nIndex;
        long double scale = 10;
        for (; digitAt(m_nIndex); ++m_nIndex) {
            value += (m_pText[m_nIndex] - L'0') / scale;
            scale *= 10;
            anyDigit = true;
        }
    }
    if (!anyDigit)
        Fail();
    // Huge digit runs can reach infinity in the cast to float; the geometry constructor clamps
    // such values.
    return static_cast<float>(negative ? -value : value);
}

MARKUP_POINTF CXTPMarkupPathGeometryBuilder::ReadPoint(bool allowComma, bool relative)
{
    MARKUP_POINTF point;
    point.x = ReadNumber(allowComma);
    // The y value may always be preceded by a comma, as in "10,20".
    point.y = ReadNumber(true);
    // Callers update m_ptCurrent only after a whole segment, so every point of a relative curve is
    // measured from the segment's start.
    if (relative) {
        point.x += m_ptCurrent.x;
        point.y += m_ptCurrent.y;
    }
    return point;
}

bool CXTPMarkupPathGeometryBuilder::MoreNumbers()
{
    // Peeks whether another coordinate follows so that the current command repeats: "L 1 2, 3 4"
    // draws two lines, while "L 1 2, Z" fails on the dangling comma.
    wchar_t ch = SkipWhiteSpace();
    bool comma = false;
    if (ch == L',') {
        comma = true;
        ++m_nIndex;
        ch = SkipWhiteSpace();
    }
    if (StartsNumber(ch))
        return true;
    if (comma)
        Fail(); // a comma that separates nothing
    return false;
}

void CXTPMarkupPathGeometryBuilder::EnsureFigure()
{
    // A drawing command after Z opens a new figure at the old figure start, which is also where Z
    // left the current point.
    if (!m_bFigureOpen) {
        Add(m_ptFigureStart.x, m_ptFigureStart.y, CXTPMarkupPathGeometry::typeStart);
        m_bFigureOpen = true;
    }
}

CXTPMarkupPathGeometry* CXTPMarkupPathGeometryBuilder::Parse(CXTPMarkupBuilder* builder, const wchar_t* text,
                                                             int length)
{
    // Null text counts as empty, and a negative length means NUL-terminated; wcsnlen then cuts at
    // any embedded NUL so reading never passes it.
    m_pText = text ? text : L"";
    m_nLength = length < 0 ? static_cast<int>(wcslen(m_pText)) : length;
    m_nLength = static_cast<int>(wcsnlen(m_pText, static_cast<size_t>(m_nLength)));
    m_nIndex = 0;
    // Every field is reset, so one builder can parse repeatedly.
    m_nErrorPosition = -1;
    m_nFillRule = 0;
    m_ptCurrent = m_ptLastControl = m_ptFigureStart = MARKUP_POINTF{0, 0};
    m_bFigureOpen = false;
    m_points.clear();
    m_types.clear();

    try {
        bool expectFirst = true;
        wchar_t lastCommand = 0;
        for (;;) {
            const wchar_t command = SkipWhiteSpace();
            if (!command)
                break;
            ++m_nIndex;
            // Before the first M, only fill-rule tokens "F0" or "F1" may appear, any number of
            // times; an F after the first M reaches the default case and fails.
            if (expectFirst) {
                if (command == L'F') {
                    const wchar_t rule = SkipWhiteSpace();
                    if (rule != L'0' && rule != L'1')
                        Fail();
                    ++m_nIndex;
                    m_nFillRule = rule - L'0';
                    continue;
                }
                if (command != L'M' && command != L'm')
                    Fail();
                expectFirst = false;
            }
            // Lowercase commands are relative, and each case below serves both cases of its
            // letter.
            const bool relative = command >= L'a' && command <= L'z';
            MARKUP_POINTF point;
            switch (command) {
            case L'M':
            case L'm':
                point = ReadPoint(false, relative);
                m_ptCurrent = point;
                Add(point.x, point.y, CXTPMarkupPathGeometry::typeStart);
                m_ptFigureStart = point;
                m_bFigureOpen = true;
                // Extra coordinate pairs after M become lines, each measured from the point just
                // reached when relative.
                while (MoreNumbers()) { // further points are implicit line-tos
                    point = ReadPoint(false, relative);
                    m_ptCurrent = point;
                    LineTo(point.x, point.y);
                }
                break;
            case L'L':
            case L'l':
                EnsureFigure();
                do {
                    point = ReadPoint(false, relative);
                    m_ptCurrent = point;
                    LineTo(point.x, point.y);
                } while (MoreNumbers());
                break;
            case L'H':
            case L'h':
            case L'V':
            case L'v':
                EnsureFigure();
                do {
                    // H and V read one coordinate and keep the other from the current point, so "H
                    // 5" from (1, 2) draws to (5, 2).
                    const float value = ReadNumber(false);
                    if (command == L'H' || command == L'h')
                        m_ptCurrent.x = relative ? m_ptCurrent.x + value : value;
                    else
                        m_ptCurrent.y = relative ? m_ptCurrent.y + value : value;
                    LineTo(m_ptCurrent.x, m_ptCurrent.y);
                } while (MoreNumbers());
                break;
            case L'C':
            case L'c':
            case L'S':
            case L's':
                EnsureFigure();
                do {
                    // For S without a preceding C or S, the first control point defaults to the
                    // current point.
                    MARKUP_POINTF control1 = m_ptCurrent;
                    bool first = true;
                    if (command == L'C' || command == L'c') {
                        control1 = ReadPoint(false, relative);
                        first = false;
                    } else if (lastCommand == L'C' || lastCommand == L'c' || lastCommand == L'S' ||
                               lastCommand == L's') {
                        // S mirrors the previous curve's second control point about the current point.
                        control1 = {2 * m_ptCurrent.x - m_ptLastControl.x, 2 * m_ptCurrent.y - m_ptLastControl.y};
                    }
                    // After C's first control point a comma may separate it from the second,
                    // whereas S's second control point is the command's first value and takes no
                    // leading comma.
                    const MARKUP_POINTF control2 = ReadPoint(!first, relative);
                    const MARKUP_POINTF end = ReadPoint(true, relative);
                    BezierTo(control1.x, control1.y, control2.x, control2.y, end.x, end.y);
                    m_ptLastControl = control2;
                    m_ptCurrent = end;
                    // Updated inside the loop, so each repeated S in one command mirrors the
                    // segment drawn just before it.
                    lastCommand = command;
                } while (MoreNumbers());
                break;
            case L'Z':
            case L'z':
                EnsureFigure();
                CloseFigure();
                m_bFigureOpen = false;
                // Relative coordinates after Z are measured from the figure's start.
                m_ptCurrent = m_ptFigureStart;
                break;
            default:
                Fail(); // Q, T and A included
            }
            // Every command is recorded, so an L between C and S turns off the mirroring.
            lastCommand = command;
        }
    } catch (const SyntaxError&) {
        // The reported position is where reading stopped at the rejected token.
        m_nErrorPosition = m_nIndex;
        // Outside a build nobody would catch an exception: the caller just gets no geometry.
        if (builder)
            CXTPMarkupBuilder::ThrowBuilderException(L"Unexpected token encountered at position '%i'", m_nIndex);
        return nullptr;
    }
    // Parsed geometry always gets a pixel offset hint of 0.
    return CreateGeometry(0);
}
