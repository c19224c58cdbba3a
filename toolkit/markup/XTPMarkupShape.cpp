/*
 * Implements the shape elements of the markup layout: rectangle, ellipse, line, polyline, polygon
 * and path. Each one registers its own dependency properties, and all of them read fill, stroke
 * and stroke style through the shared CXTPMarkupShape helpers. Each MeasureOverride derives a
 * natural size from the shape's geometry, and ApplyStretch then replaces each bounded axis when
 * Stretch is not None. OnRender and the hit tests refit that geometry to m_szRenderSize in the
 * same way, so drawing and hit testing agree. Point lists are parsed from text into clamped POINT
 * vectors whose bounds are computed once, at construction.
 */
#include "toolkit/markup/XTPMarkupShape.h"

#include "toolkit/markup/XTPMarkupBrush.h"
#include "toolkit/markup/XTPMarkupCollection.h"
#include "toolkit/markup/XTPMarkupConverters.h"
#include "toolkit/markup/XTPMarkupDrawingContext.h"
#include "toolkit/markup/XTPMarkupPathGeometry.h"
#include "toolkit/markup/XTPMarkupValues.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

// The point collection is registered with no element name and no registration function; it appears
// only as the type of the Points properties, where its ConvertFrom turns text into a value.
IMPLEMENT_MARKUPCLASS(nullptr, CXTPMarkupPointCollection, CXTPMarkupObject,
                      &CreateMarkupObject<CXTPMarkupPointCollection>, nullptr)
IMPLEMENT_MARKUPCLASS(L"Shape", CXTPMarkupShape, CXTPMarkupFrameworkElement, &CreateMarkupObject<CXTPMarkupShape>,
                      &CXTPMarkupShape::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"Rectangle", CXTPMarkupRectangle, CXTPMarkupShape, &CreateMarkupObject<CXTPMarkupRectangle>,
                      &CXTPMarkupRectangle::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"Ellipse", CXTPMarkupEllipse, CXTPMarkupShape, &CreateMarkupObject<CXTPMarkupEllipse>, nullptr)
IMPLEMENT_MARKUPCLASS(L"Line", CXTPMarkupLine, CXTPMarkupShape, &CreateMarkupObject<CXTPMarkupLine>,
                      &CXTPMarkupLine::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"Polyline", CXTPMarkupPolyline, CXTPMarkupShape, &CreateMarkupObject<CXTPMarkupPolyline>,
                      &CXTPMarkupPolyline::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"Polygon", CXTPMarkupPolygon, CXTPMarkupShape, &CreateMarkupObject<CXTPMarkupPolygon>,
                      &CXTPMarkupPolygon::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"Path", CXTPMarkupPath, CXTPMarkupShape, &CreateMarkupObject<CXTPMarkupPath>,
                      &CXTPMarkupPath::RegisterMarkupClass)

CXTPMarkupDependencyProperty* CXTPMarkupShape::m_pFillProperty = nullptr;
// Every property handle here is null until the owning class's RegisterMarkupClass stores what
// RegisterProperty returns.
CXTPMarkupDependencyProperty* CXTPMarkupShape::m_pStrokeProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupShape::m_pStrokeThicknessProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupShape::m_pStretchProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupShape::m_pStrokeDashArrayProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupShape::m_pStrokeStartLineCapProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupShape::m_pStrokeEndLineCapProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupShape::m_pStrokeLineJoinProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupRectangle::m_pRadiusXProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupRectangle::m_pRadiusYProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupLine::m_pX1Property = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupLine::m_pY1Property = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupLine::m_pX2Property = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupLine::m_pY2Property = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupPolyline::m_pPointsProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupPolygon::m_pPointsProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupPath::m_pDataProperty = nullptr;

namespace {

using Metadata = CXTPMarkupPropertyMetadata;

// Returns the fallback both when the property has no value and when it holds something other than
// a CXTPMarkupInt. For example, an unset StrokeThickness reads 1, because GetStrokeThickness
// passes 1 as the fallback.
int ReadInt(const CXTPMarkupObject* object, CXTPMarkupDependencyProperty* property, int fallback = 0)
{
    const CXTPMarkupInt* value = MarkupDynamicCast<CXTPMarkupInt>(object->GetValue(property));
    return value ? static_cast<int>(*value) : fallback;
}

// A line's end point, held to a window's coordinates as point lists are (MarkupClampCoordinate), so
// that the extent between two ends, a pen's width added to it, or the difference of two ends is a
// length a window can be and never wraps.
int ReadCoordinate(const CXTPMarkupObject* object, CXTPMarkupDependencyProperty* property)
{
    return static_cast<int>(MarkupClampCoordinate(ReadInt(object, property)));
}

// Reads 0 when the property is unset or does not hold an enum. Each property read this way is
// registered with CreateMarkupEnum(0) as its default, and 0 is the first word in each converter
// table.
int ReadEnum(const CXTPMarkupObject* object, CXTPMarkupDependencyProperty* property)
{
    const CXTPMarkupEnum* value = MarkupDynamicCast<CXTPMarkupEnum>(object->GetValue(property));
    return value ? static_cast<int>(*value) : 0;
}

// One spelling accepted in markup, paired with the enum value it converts to.
struct Word {
    const wchar_t* text;
    int value;
};

// The comparison ignores case and the first matching word wins, so "round" gives 2 in the line-cap
// table. Input that is not a string, or a word missing from the table, gives nullptr.
template <size_t N>
CXTPMarkupObject* ConvertWord(CXTPMarkupObject* value, const Word (&table)[N])
{
    const CXTPMarkupString* text = MarkupDynamicCast<CXTPMarkupString>(value);
    if (!text)
        return nullptr;
    for (const Word& word : table) {
        if (_wcsicmp(text->GetBuffer(), word.text) == 0)
            return CreateMarkupEnum(word.value);
    }
    return nullptr;
}

} // namespace

CXTPMarkupObject* MarkupConvertLineCap(CXTPMarkupBuilder*, CXTPMarkupObject* value)
{
    // Each value is the word's position in the table, so "Triangle" converts to 3.
    static const Word table[] = {{L"Flat", 0}, {L"Square", 1}, {L"Round", 2}, {L"Triangle", 3}};
    return ConvertWord(value, table);
}

CXTPMarkupObject* MarkupConvertLineJoin(CXTPMarkupBuilder*, CXTPMarkupObject* value)
{
    static const Word table[] = {{L"Miter", 0}, {L"Bevel", 1}, {L"Round", 2}};
    return ConvertWord(value, table);
}

// ---- Point lists

CXTPMarkupPointCollection::CXTPMarkupPointCollection(std::vector<POINT> points) : m_arrPoints(std::move(points))
{
    // An empty list returns here and leaves m_rcBounds untouched by this constructor.
    if (m_arrPoints.empty())
        return;
    // Held to a window's coordinates, so that the extent (right - left) and the fitted points stay
    // within an int however far apart the written points are.
    for (POINT& point : m_arrPoints) {
        point.x = static_cast<LONG>(MarkupClampCoordinate(point.x));
        point.y = static_cast<LONG>(MarkupClampCoordinate(point.y));
    }
    // The bounds are seeded from the first point rather than from extreme values, so a single
    // point at (5,7) gives {5,7,5,7}, a box of zero size at that point.
    m_rcBounds = {m_arrPoints[0].x, m_arrPoints[0].y, m_arrPoints[0].x, m_arrPoints[0].y};
    for (const POINT& point : m_arrPoints) {
        m_rcBounds.left = std::min(m_rcBounds.left, point.x);
        m_rcBounds.top = std::min(m_rcBounds.top, point.y);
        m_rcBounds.right = std::max(m_rcBounds.right, point.x);
        m_rcBounds.bottom = std::max(m_rcBounds.bottom, point.y);
    }
}

// Reads pairs of integers as x then y. Each number may be followed by one space or one comma, and
// spaces before a number are skipped, so "0,0 10,20" gives (0,0) and (10,20). An odd count of
// numbers, such as "1,2,3", fails. Text of length zero gives TRUE with an empty list, which the
// renderers then skip.
BOOL CXTPMarkupPointCollection::Parse(const wchar_t* text, std::vector<POINT>& points)
{
    if (!text)
        return FALSE;
    const wchar_t* p = text;
    // One integer, ended by the end of the text or by one space or comma (consumed).
    auto readInt = [&p](LONG& out) {
        while (*p == L' ')
            ++p;
        bool negative = false;
        if (*p == L'-') {
            negative = true;
            ++p;
        }
        // A lone sign or a non-digit fails here, so "-,3" and "--1" are rejected.
        if (*p < L'0' || *p > L'9')
            return false;
        long long value = 0;
        while (*p >= L'0' && *p <= L'9') {
            value = value * 10 + (*p - L'0');
            // The check runs after every digit, so the long long never grows far enough to
            // overflow. It also rejects "-2147483648", because 2147483648 is greater than
            // 0x7FFFFFFF.
            if (value > 0x7FFFFFFF)
                return false;
            ++p;
        }
        // Only one separator is consumed. "1, 2" parses because the next read skips the space, but
        // "1 ,2" and "1,,2" fail when the next read meets the comma.
        if (*p == L' ' || *p == L',')
            ++p;
        else if (*p != 0)
            return false;
        // The magnitude is at most 0x7FFFFFFF, so its negation still fits in a LONG.
        out = static_cast<LONG>(negative ? -value : value);
        return true;
    };
    std::vector<POINT> parsed;
    while (*p) {
        POINT point = {};
        if (!readInt(point.x) || !readInt(point.y))
            return FALSE;
        parsed.push_back(point);
        // Trailing spaces after a pair are skipped here so that "1,2  " succeeds; otherwise the
        // loop would start another read and fail at the end of the text.
        while (*p == L' ')
            ++p;
    }
    // The output is replaced only after the whole text has parsed, so a failed parse leaves the
    // caller's vector as it was.
    points = std::move(parsed);
    return TRUE;
}

// Gives nullptr for input that is not a string or for text that Parse rejects. On success the new
// collection's constructor clamps the points and computes their bounds.
CXTPMarkupObject* CXTPMarkupPointCollection::ConvertFrom(CXTPMarkupBuilder*, CXTPMarkupObject* object) const
{
    const CXTPMarkupString* text = MarkupDynamicCast<CXTPMarkupString>(object);
    if (!text)
        return nullptr;
    std::vector<POINT> points;
    if (!Parse(text->GetBuffer(), points))
        return nullptr;
    return new CXTPMarkupPointCollection(std::move(points));
}

// ---- Shape

void CXTPMarkupShape::RegisterMarkupClass()
{
    // The lambda binds this class's type as the owner of each property. Fill and Stroke have no
    // default, so a shape with neither brush set draws nothing.
    CXTPMarkupType* owner = MarkupType();
    auto add = [owner](const wchar_t* name, CXTPMarkupType* type, Metadata* metadata) {
        return CXTPMarkupDependencyProperty::RegisterProperty(name, type, owner, metadata);
    };
    m_pFillProperty = add(L"Fill", CXTPMarkupBrush::MarkupType(), new Metadata(nullptr, Metadata::flagAffectsRender));
    m_pStrokeProperty =
        add(L"Stroke", CXTPMarkupBrush::MarkupType(), new Metadata(nullptr, Metadata::flagAffectsRender));
    m_pStrokeThicknessProperty =
        add(L"StrokeThickness", CXTPMarkupInt::MarkupType(), new Metadata(nullptr, Metadata::flagAffectsRender));
    m_pStretchProperty = add(L"Stretch", CXTPMarkupEnum::MarkupType(),
                             new Metadata(CreateMarkupEnum(0), &MarkupConvertStretch, Metadata::flagAffectsRender));
    m_pStrokeDashArrayProperty = add(L"StrokeDashArray", CXTPMarkupDoubleCollection::MarkupType(),
                                     new Metadata(nullptr, Metadata::flagAffectsMeasure));
    m_pStrokeStartLineCapProperty =
        add(L"StrokeStartLineCap", CXTPMarkupEnum::MarkupType(),
            new Metadata(CreateMarkupEnum(0), &MarkupConvertLineCap, Metadata::flagAffectsRender));
    m_pStrokeEndLineCapProperty =
        add(L"StrokeEndLineCap", CXTPMarkupEnum::MarkupType(),
            new Metadata(CreateMarkupEnum(0), &MarkupConvertLineCap, Metadata::flagAffectsRender));
    m_pStrokeLineJoinProperty =
        add(L"StrokeLineJoin", CXTPMarkupEnum::MarkupType(),
            new Metadata(CreateMarkupEnum(0), &MarkupConvertLineJoin, Metadata::flagAffectsRender));
}

CXTPMarkupBrush* CXTPMarkupShape::GetFill() const
{
    return MarkupDynamicCast<CXTPMarkupBrush>(GetValue(m_pFillProperty));
}

CXTPMarkupBrush* CXTPMarkupShape::GetStroke() const
{
    return MarkupDynamicCast<CXTPMarkupBrush>(GetValue(m_pStrokeProperty));
}

void CXTPMarkupShape::SetFill(CXTPMarkupBrush* brush)
{
    SetValue(m_pFillProperty, brush);
}

void CXTPMarkupShape::SetStroke(CXTPMarkupBrush* brush)
{
    SetValue(m_pStrokeProperty, brush);
}

void CXTPMarkupShape::SetStrokeThickness(int thickness)
{
    SetValue(m_pStrokeThicknessProperty, new CXTPMarkupInt(thickness));
}

void CXTPMarkupShape::SetStretch(Stretch stretch)
{
    SetValue(m_pStretchProperty, CreateMarkupEnum(stretch));
}

CXTPMarkupShape::Stretch CXTPMarkupShape::GetStretch() const
{
    return static_cast<Stretch>(ReadEnum(this, m_pStretchProperty));
}

// Reads 0 whenever no Stroke brush is set, so any caller that tests the thickness for 0 also skips
// stroke-less shapes. With a brush set but no StrokeThickness it reads 1, through ReadInt's
// fallback.
int CXTPMarkupShape::GetStrokeThickness() const
{
    // Held to 0 .. what a window can be: a negative pen would grow the fill past the shape's box
    // (it is inset by half the pen), and half of -2^31 or the box less 2^31-1 would wrap.
    return GetStroke() ? std::clamp(ReadInt(this, m_pStrokeThicknessProperty, 1), 0, XTP_MARKUP_UNBOUNDED_LIMIT) : 0;
}

// The brush and dash-array pointers are taken straight from the property values; nothing is
// created here.
void CXTPMarkupShape::GetStrokeStyle(CXTPMarkupStrokeStyle* style) const
{
    style->nStrokeThickness = GetStrokeThickness();
    style->pStrokeBrush = GetStroke();
    style->pStrokeDashArray = MarkupDynamicCast<CXTPMarkupDoubleCollection>(GetValue(m_pStrokeDashArrayProperty));
    style->nStrokeStartLineCap = ReadEnum(this, m_pStrokeStartLineCapProperty);
    style->nStrokeEndLineCap = ReadEnum(this, m_pStrokeEndLineCapProperty);
    style->nStrokeLineJoin = ReadEnum(this, m_pStrokeLineJoinProperty);
}

// Only a bounded axis is replaced. For example, a rectangle's natural size (0,0), with any Stretch
// other than None and an available size of 100 by unbounded, becomes (100,0).
SIZE CXTPMarkupShape::ApplyStretch(SIZE size, int availableWidth, int availableHeight) const
{
    if (GetStretch() == stretchNone)
        return size;
    if (!IsMarkupUnbounded(availableWidth))
        size.cx = availableWidth;
    if (!IsMarkupUnbounded(availableHeight))
        size.cy = availableHeight;
    return size;
}

// Each axis takes the larger of the far edge and the extent. Bounds {10,10,30,20} give (30,20),
// measured from the origin. Bounds {-50,-5,-10,5} give (40,10), because right (-10) is below the
// extent (40) and bottom (5) is below its extent (10).
SIZE CXTPMarkupShape::SizeFromBounds(const RECT& bounds)
{
    return SIZE{std::max(bounds.right, bounds.right - bounds.left), std::max(bounds.bottom, bounds.bottom - bounds.top)};
}

// ---- Rectangle

void CXTPMarkupRectangle::RegisterMarkupClass()
{
    // Neither radius has a default, so both read 0 and the corners stay square until both are set.
    m_pRadiusXProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"RadiusX", CXTPMarkupInt::MarkupType(), MarkupType(), new Metadata(nullptr, Metadata::flagAffectsRender));
    m_pRadiusYProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"RadiusY", CXTPMarkupInt::MarkupType(), MarkupType(), new Metadata(nullptr, Metadata::flagAffectsRender));
}

void CXTPMarkupRectangle::SetRadiusX(int radius)
{
    SetValue(m_pRadiusXProperty, new CXTPMarkupInt(radius));
}

void CXTPMarkupRectangle::SetRadiusY(int radius)
{
    SetValue(m_pRadiusYProperty, new CXTPMarkupInt(radius));
}

// A rectangle has no size of its own: it is 0 by 0 unless stretched.
SIZE CXTPMarkupRectangle::MeasureOverride(CXTPMarkupDrawingContext*, int availableWidth, int availableHeight)
{
    return ApplyStretch(SIZE{0, 0}, availableWidth, availableHeight);
}

void CXTPMarkupRectangle::OnRender(CXTPMarkupDrawingContext* dc)
{
    CXTPMarkupBrush* stroke = GetStroke();
    CXTPMarkupBrush* fill = GetFill();
    const int w = m_szRenderSize.cx;
    const int h = m_szRenderSize.cy;
    // With no brush, or with a box that has no area, nothing would show.
    if ((!stroke && !fill) || w == 0 || h == 0)
        return;
    const int t = GetStrokeThickness();
    double rx = ReadInt(this, m_pRadiusXProperty);
    double ry = ReadInt(this, m_pRadiusYProperty);
    // The radius is held to half the box less the pen. With w=100, t=10 and RadiusX=80, rx becomes
    // 45.
    rx = std::min(rx, (w - t) * 0.5);
    ry = std::min(ry, (h - t) * 0.5);
    CXTPMarkupCornerRadii radii;
    // A zero or negative radius on either axis gives square corners everywhere.
    const bool rounded = rx > 0 && ry > 0;
    if (rounded) {
        const double values[8] = {ry, rx, rx, ry, ry, rx, rx, ry};
        std::copy(values, values + 8, radii.radii);
    }
    // (a pen wider than the box leaves no fill inside it)
    if (fill && t / 2 < w - t / 2 && t / 2 < h - t / 2)
        dc->FillRectangle(t / 2, t / 2, w - t / 2, h - t / 2, fill, rounded ? &radii : nullptr);
    // t is non-zero only when a Stroke brush is set, so the stroke passed to DrawFrame is never
    // null here.
    if (t > 0) {
        // A thickness object is built for each draw and released once DrawFrame returns.
        CXTPMarkupThickness* thickness = new CXTPMarkupThickness(t);
        dc->DrawFrame(0, 0, w, h, stroke, thickness, rounded ? &radii : nullptr);
        thickness->Release();
    }
}

// ---- Ellipse

SIZE CXTPMarkupEllipse::MeasureOverride(CXTPMarkupDrawingContext*, int availableWidth, int availableHeight)
{
    return ApplyStretch(SIZE{0, 0}, availableWidth, availableHeight);
}

void CXTPMarkupEllipse::OnRender(CXTPMarkupDrawingContext* dc)
{
    CXTPMarkupBrush* fill = GetFill();
    if (!GetStroke() && !fill)
        return;
    // The whole stroke style is passed even when its thickness is 0, which is the case with a fill
    // but no stroke.
    CXTPMarkupStrokeStyle stroke;
    GetStrokeStyle(&stroke);
    dc->DrawEllipse(0, 0, m_szRenderSize.cx, m_szRenderSize.cy, &stroke, fill);
}

// Tests only the ellipse's outline and ignores whether a fill is set. A box narrower than one
// pixel on either axis hits at every point. With w=10 and h=4, the point (10,2) gives 25/25 + 0 =
// 1 and counts as inside, because the edge is included.
CXTPMarkupInputElement* CXTPMarkupEllipse::InputHitTestOverride(int x, int y) const
{
    CXTPMarkupEllipse* self = const_cast<CXTPMarkupEllipse*>(this);
    const int w = m_szRenderSize.cx;
    const int h = m_szRenderSize.cy;
    if (w < 1 || h < 1)
        return self;
    // Half axes in floating point: a one-pixel-wide ellipse has a half width of 0.5, not 0.
    const double a = w / 2.0;
    const double b = h / 2.0;
    const double dx = x - a;
    const double dy = y - b;
    return dx * dx / (a * a) + dy * dy / (b * b) <= 1.0 ? self : nullptr;
}

// ---- Line

void CXTPMarkupLine::RegisterMarkupClass()
{
    // The coordinates affect measure because they set the line's natural size.
    auto coordinate = [](const wchar_t* name) {
        return CXTPMarkupDependencyProperty::RegisterProperty(name, CXTPMarkupInt::MarkupType(), MarkupType(),
                                                              new Metadata(nullptr, Metadata::flagAffectsMeasure));
    };
    m_pX1Property = coordinate(L"X1");
    m_pY1Property = coordinate(L"Y1");
    m_pX2Property = coordinate(L"X2");
    m_pY2Property = coordinate(L"Y2");
}

void CXTPMarkupLine::SetPoints(int x1, int y1, int x2, int y2)
{
    SetValue(m_pX1Property, new CXTPMarkupInt(x1));
    SetValue(m_pY1Property, new CXTPMarkupInt(y1));
    SetValue(m_pX2Property, new CXTPMarkupInt(x2));
    SetValue(m_pY2Property, new CXTPMarkupInt(y2));
}

SIZE CXTPMarkupLine::MeasureOverride(CXTPMarkupDrawingContext*, int availableWidth, int availableHeight)
{
    const int x1 = ReadCoordinate(this, m_pX1Property), y1 = ReadCoordinate(this, m_pY1Property);
    const int x2 = ReadCoordinate(this, m_pX2Property), y2 = ReadCoordinate(this, m_pY2Property);
    // The natural size reaches from the origin to the far end, not just across the extent, so
    // (10,10)-(30,10) measures 30 wide.
    SIZE size = {std::max(x1, x2), std::max(y1, y2)};
    if (GetStroke()) {
        // A straight line still has the width of its pen across it.
        const int half = static_cast<int>((static_cast<long long>(GetStrokeThickness()) + 1) / 2);
        if (x1 == x2)
            size.cx = MarkupAddLengths(size.cx, half);
        if (y1 == y2)
            size.cy = MarkupAddLengths(size.cy, half);
    }
    return ApplyStretch(size, availableWidth, availableHeight);
}

void CXTPMarkupLine::GetFittedPoints(int& x1, int& y1, int& x2, int& y2) const
{
    x1 = ReadCoordinate(this, m_pX1Property);
    y1 = ReadCoordinate(this, m_pY1Property);
    x2 = ReadCoordinate(this, m_pX2Property);
    y2 = ReadCoordinate(this, m_pY2Property);
    if (GetStretch() == stretchNone)
        return;
    // Equal ends are centred on the axis. Otherwise the larger end moves to the far side, so the
    // direction is kept: x1=30 and x2=10 in a width of 100 become x1=100 and x2=0.
    auto fit = [](int& a, int& b, int length) {
        if (a == b) {
            a = b = length / 2;
        } else if (a > b) {
            a = length;
            b = 0;
        } else {
            a = 0;
            b = length;
        }
    };
    fit(x1, x2, m_szRenderSize.cx);
    fit(y1, y2, m_szRenderSize.cy);
}

void CXTPMarkupLine::OnRender(CXTPMarkupDrawingContext* dc)
{
    CXTPMarkupStrokeStyle stroke;
    GetStrokeStyle(&stroke);
    int x1, y1, x2, y2;
    GetFittedPoints(x1, y1, x2, y2);
    // A zero thickness also covers the case with no Stroke brush, and a line whose fitted ends are
    // both at the origin is skipped as well.
    if (stroke.nStrokeThickness == 0 || (x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0))
        return;
    dc->DrawLine(x1, y1, x2, y2, &stroke);
}

CXTPMarkupInputElement* CXTPMarkupLine::InputHitTestOverride(int x, int y) const
{
    const int thickness = GetStrokeThickness();
    if (!GetStroke() || thickness == 0)
        return nullptr;
    int x1, y1, x2, y2;
    GetFittedPoints(x1, y1, x2, y2);
    const double g = thickness * 0.5;
    // Any point outside the segment's box, grown by half the pen on each side, misses before the
    // distance is worked out.
    if (x < std::min(x1, x2) - g || x > std::max(x1, x2) + g || y < std::min(y1, y2) - g || y > std::max(y1, y2) + g)
        return nullptr;
    CXTPMarkupLine* self = const_cast<CXTPMarkupLine*>(this);
    // A vertical segment has no slope, so only the horizontal distance is tested.
    if (x1 == x2)
        return std::fabs(static_cast<double>(x) - x1) <= g ? self : nullptr;
    const double slope = (static_cast<double>(y2) - y1) / (static_cast<double>(x2) - x1);
    // The vertical offset of the point from the line is compared with g/cos(atan(slope)), the
    // vertical height of a band that is g wide on each side across the line. A slope of 0 gives a
    // limit of g; a slope of 1 with g=2 gives about 2.83.
    const double distance = std::fabs(slope * (static_cast<double>(x) - x1) - (static_cast<double>(y) - y1));
    return distance <= std::fabs(g / std::cos(std::atan(slope))) ? self : nullptr;
}

// ---- Polyline and polygon

const CXTPMarkupPointCollection* CXTPMarkupShape::GetPointsOf(CXTPMarkupDependencyProperty* pointsProperty) const
{
    // Null when Points is unset or holds a value of another type.
    return MarkupDynamicCast<CXTPMarkupPointCollection>(GetValue(pointsProperty));
}

void CXTPMarkupPolyline::SetPointsValue(CXTPMarkupPointCollection* points)
{
    SetValue(m_pPointsProperty, points);
}

void CXTPMarkupPolygon::SetPointsValue(CXTPMarkupPointCollection* points)
{
    SetValue(m_pPointsProperty, points);
}

// strokeWidensFlat is TRUE for a polyline and FALSE for a polygon. A zero axis is replaced by half
// the pen, not added to. Points (0,0) and (0,40) measure 0 wide and are widened, while (5,0) and
// (5,40) measure 5 wide and are not.
SIZE CXTPMarkupShape::MeasurePoints(CXTPMarkupDependencyProperty* pointsProperty, int availableWidth,
                                    int availableHeight, BOOL strokeWidensFlat) const
{
    const CXTPMarkupPointCollection* points = GetPointsOf(pointsProperty);
    if (!points)
        return SIZE{0, 0};
    SIZE size = SizeFromBounds(points->GetBounds());
    if (strokeWidensFlat && GetStroke()) {
        const int half = static_cast<int>((static_cast<long long>(GetStrokeThickness()) + 1) / 2);
        if (size.cx == 0)
            size.cx = half;
        if (size.cy == 0)
            size.cy = half;
    }
    return ApplyStretch(size, availableWidth, availableHeight);
}

BOOL CXTPMarkupShape::GetFittedPoints(CXTPMarkupDependencyProperty* pointsProperty, std::vector<POINT>& points) const
{
    const CXTPMarkupPointCollection* collection = GetPointsOf(pointsProperty);
    if (!collection)
        return FALSE;
    points = collection->GetPoints();
    const RECT bounds = collection->GetBounds();
    // Points are left as written when the shape is not stretched, or when all the points coincide.
    if (GetStretch() == stretchNone || (bounds.left == bounds.right && bounds.top == bounds.bottom))
        return TRUE;
    // Every Stretch other than None fits the points to the box, each axis on its own.
    const LONG spanX = bounds.right - bounds.left;
    const LONG spanY = bounds.bottom - bounds.top;
    for (POINT& point : points) {
        if (spanX != 0)
            point.x = static_cast<LONG>(static_cast<long long>(point.x - bounds.left) * m_szRenderSize.cx / spanX);
        if (spanY != 0)
            point.y = static_cast<LONG>(static_cast<long long>(point.y - bounds.top) * m_szRenderSize.cy / spanY);
    }
    return TRUE;
}

void CXTPMarkupPolyline::RegisterMarkupClass()
{
    m_pPointsProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"Points", CXTPMarkupPointCollection::MarkupType(), MarkupType(),
        new Metadata(nullptr, Metadata::flagAffectsMeasure));
}

SIZE CXTPMarkupPolyline::MeasureOverride(CXTPMarkupDrawingContext*, int availableWidth, int availableHeight)
{
    return MeasurePoints(m_pPointsProperty, availableWidth, availableHeight, TRUE);
}

void CXTPMarkupPolyline::OnRender(CXTPMarkupDrawingContext* dc)
{
    CXTPMarkupStrokeStyle stroke;
    GetStrokeStyle(&stroke);
    std::vector<POINT> points;
    // A polyline draws only its stroke; any Fill is ignored, and a missing stroke brush leaves a
    // thickness of 0.
    if (stroke.nStrokeThickness == 0 || !GetFittedPoints(m_pPointsProperty, points) || points.empty())
        return;
    dc->DrawPolyline(points.data(), static_cast<int>(points.size()), &stroke);
}

void CXTPMarkupPolygon::RegisterMarkupClass()
{
    m_pPointsProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"Points", CXTPMarkupPointCollection::MarkupType(), MarkupType(),
        new Metadata(nullptr, Metadata::flagAffectsMeasure));
}

SIZE CXTPMarkupPolygon::MeasureOverride(CXTPMarkupDrawingContext*, int availableWidth, int availableHeight)
{
    return MeasurePoints(m_pPointsProperty, availableWidth, availableHeight, FALSE);
}

void CXTPMarkupPolygon::OnRender(CXTPMarkupDrawingContext* dc)
{
    // A polygon still draws its fill when the stroke thickness is 0.
    CXTPMarkupBrush* fill = GetFill();
    if (!GetStroke() && !fill)
        return;
    CXTPMarkupStrokeStyle stroke;
    GetStrokeStyle(&stroke);
    std::vector<POINT> points;
    if (!GetFittedPoints(m_pPointsProperty, points) || points.empty())
        return;
    dc->DrawPolygon(points.data(), static_cast<int>(points.size()), &stroke, fill);
}

// ---- Path

void CXTPMarkupPath::RegisterMarkupClass()
{
    m_pDataProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"Data", CXTPMarkupPathGeometry::MarkupType(), MarkupType(),
        new Metadata(nullptr, Metadata::flagAffectsMeasure));
}

CXTPMarkupPathGeometry* CXTPMarkupPath::GetData() const
{
    return MarkupDynamicCast<CXTPMarkupPathGeometry>(GetValue(m_pDataProperty));
}

void CXTPMarkupPath::SetData(CXTPMarkupPathGeometry* geometry)
{
    SetValue(m_pDataProperty, geometry);
}

SIZE CXTPMarkupPath::MeasureOverride(CXTPMarkupDrawingContext*, int availableWidth, int availableHeight)
{
    const CXTPMarkupPathGeometry* geometry = GetData();
    if (!geometry)
        return SIZE{0, 0};
    // The size comes from the geometry's bounds, in the same way as for point lists.
    return ApplyStretch(SizeFromBounds(geometry->GetBounds()), availableWidth, availableHeight);
}

// Maps the bounds to 0..width and 0..height in float. With bounds 10..30 and a width of 100, x=15
// maps to 25. The caller must Release the new geometry it returns.
CXTPMarkupPathGeometry* CXTPMarkupPath::CreateScaledGeometry(const CXTPMarkupPathGeometry* geometry, int width,
                                                             int height)
{
    const RECT& bounds = geometry->GetBounds();
    const float spanX = static_cast<float>(bounds.right - bounds.left);
    const float spanY = static_cast<float>(bounds.bottom - bounds.top);
    std::vector<MARKUP_POINTF> points(geometry->GetPoints(), geometry->GetPoints() + geometry->GetPointCount());
    for (MARKUP_POINTF& point : points) {
        // A flat geometry has nothing to scale along that axis; dividing by its zero extent would
        // give infinities.
        if (spanX != 0)
            point.x = (point.x - bounds.left) * width / spanX;
        if (spanY != 0)
            point.y = (point.y - bounds.top) * height / spanY;
    }
    return new CXTPMarkupPathGeometry(points.data(), geometry->GetTypes(), geometry->GetPointCount(), 0);
}

void CXTPMarkupPath::OnRender(CXTPMarkupDrawingContext* dc)
{
    CXTPMarkupBrush* fill = GetFill();
    CXTPMarkupPathGeometry* geometry = GetData();
    if ((!GetStroke() && !fill) || !geometry)
        return;
    CXTPMarkupStrokeStyle stroke;
    GetStrokeStyle(&stroke);
    // An unstretched path draws its geometry as written. Otherwise a scaled copy is built on every
    // render and released right after DrawPath.
    if (GetStretch() == stretchNone) {
        dc->DrawPath(geometry, &stroke, fill);
        return;
    }
    CXTPMarkupPathGeometry* scaled = CreateScaledGeometry(geometry, m_szRenderSize.cx, m_szRenderSize.cy);
    dc->DrawPath(scaled, &stroke, fill);
    scaled->Release();
}
