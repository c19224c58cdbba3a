/*
 * Defines the markup brush family: solid and linear-gradient brushes, the points and gradient
 * stops they use, and the conversion of markup strings into brushes and points. Each class with
 * properties registers them in RegisterMarkupClass and keeps them in static pointers, which stay
 * null until that runs; constructors store values through SetValue with those pointers, so
 * registration must come first. Getters read values back with MarkupDynamicCast and fall back to 0
 * or null when a value is missing or of another type. A linear brush owns a stops collection from
 * construction, and markup content placed in the brush is passed on to it.
 */
#include "toolkit/markup/XTPMarkupBrush.h"

#include "toolkit/markup/XTPMarkupDependencyProperty.h"

// The classes given nullptr as the first argument pass no markup name, and those given nullptr as
// the last pass no registration function.
IMPLEMENT_MARKUPCLASS(nullptr, CXTPMarkupBrush, CXTPMarkupObject, &CreateMarkupObject<CXTPMarkupBrush>, nullptr)
IMPLEMENT_MARKUPCLASS(L"SolidColorBrush", CXTPMarkupSolidColorBrush, CXTPMarkupBrush,
                      &CreateMarkupObject<CXTPMarkupSolidColorBrush>, &CXTPMarkupSolidColorBrush::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(nullptr, CXTPMarkupPoint, CXTPMarkupObject, &CreateMarkupObject<CXTPMarkupPoint>, nullptr)
IMPLEMENT_MARKUPCLASS(L"GradientStop", CXTPMarkupGradientStop, CXTPMarkupObject,
                      &CreateMarkupObject<CXTPMarkupGradientStop>, &CXTPMarkupGradientStop::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(nullptr, CXTPMarkupGradientStops, CXTPMarkupCollection, &CreateMarkupObject<CXTPMarkupGradientStops>,
                      nullptr)
IMPLEMENT_MARKUPCLASS(L"LinearGradientBrush", CXTPMarkupLinearGradientBrush, CXTPMarkupBrush,
                      &CreateMarkupObject<CXTPMarkupLinearGradientBrush>,
                      &CXTPMarkupLinearGradientBrush::RegisterMarkupClass)

CXTPMarkupDependencyProperty* CXTPMarkupSolidColorBrush::m_pColorProperty = nullptr;
// Set by RegisterMarkupClass; null before it.
CXTPMarkupDependencyProperty* CXTPMarkupGradientStop::m_pColorProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupGradientStop::m_pOffsetProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupLinearGradientBrush::m_pStartPointProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupLinearGradientBrush::m_pEndPointProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupLinearGradientBrush::m_pGradientStopsProperty = nullptr;

// ---- Brush

CXTPMarkupObject* CXTPMarkupBrush::ConvertFrom(CXTPMarkupBuilder*, CXTPMarkupObject* object) const
{
    // Only a string converts; any other object or an unparsable colour gives null.
    const CXTPMarkupString* text = MarkupDynamicCast<CXTPMarkupString>(object);
    DWORD color = 0;
    if (!text || !ParseMarkupColor(text->GetBuffer(), color))
        return nullptr;
    // The top byte is alpha: a parsed 0x80112233 gives alpha 0x80 and colour 0x112233, which the
    // constructor recombines into 0x80112233.
    return new CXTPMarkupSolidColorBrush(static_cast<BYTE>(color >> 24), color & 0xFFFFFF);
}

// ---- Solid colour brush

void CXTPMarkupSolidColorBrush::RegisterMarkupClass()
{
    m_pColorProperty =
        CXTPMarkupDependencyProperty::RegisterProperty(L"Color", CXTPMarkupColor::MarkupType(), MarkupType());
}

// Full alpha 0xFF.
CXTPMarkupSolidColorBrush::CXTPMarkupSolidColorBrush(COLORREF color) : CXTPMarkupSolidColorBrush(0xFF, color)
{
}

CXTPMarkupSolidColorBrush::CXTPMarkupSolidColorBrush(BYTE alpha, COLORREF color)
{
    // The colour's top byte is replaced by alpha: alpha 0x80 with colour 0x00336699 stores
    // 0x80336699.
    SetValue(m_pColorProperty, new CXTPMarkupColor(static_cast<DWORD>(alpha) << 24 | (color & 0xFFFFFF)));
}

CXTPMarkupColor* CXTPMarkupSolidColorBrush::GetColorObject() const
{
    // Null when the value is unset or not a colour.
    return MarkupDynamicCast<CXTPMarkupColor>(GetValue(m_pColorProperty));
}

COLORREF CXTPMarkupSolidColorBrush::GetColor() const
{
    const CXTPMarkupColor* color = GetColorObject();
    // 0 when there is no colour object.
    return color ? color->GetRgb() : 0;
}

BOOL CXTPMarkupSolidColorBrush::IsEqual(const CXTPMarkupObject* other) const
{
    // Only the type and GetColor are compared.
    return other && other->GetType() == GetType() &&
           static_cast<const CXTPMarkupSolidColorBrush*>(other)->GetColor() == GetColor();
}

// ---- Point

CXTPMarkupObject* CXTPMarkupPoint::ConvertFrom(CXTPMarkupBuilder*, CXTPMarkupObject* object) const
{
    const CXTPMarkupString* text = MarkupDynamicCast<CXTPMarkupString>(object);
    if (!text)
        return nullptr;
    const wchar_t* cursor = text->GetBuffer();
    double x = 0, y = 0;
    // The first number must be followed at once by a comma: "0.5,1" gives x 0.5, then the cursor
    // steps past the comma.
    if (!ParseMarkupNumber(cursor, x, 0, FALSE) || *cursor != L',')
        return nullptr;
    ++cursor;
    // Any parse failure of y gives null, not a partial point.
    if (!ParseMarkupNumber(cursor, y, 0, TRUE))
        return nullptr;
    return new CXTPMarkupPoint(x, y);
}

// ---- Gradient stops

void CXTPMarkupGradientStop::RegisterMarkupClass()
{
    m_pColorProperty =
        CXTPMarkupDependencyProperty::RegisterProperty(L"Color", CXTPMarkupColor::MarkupType(), MarkupType());
    m_pOffsetProperty =
        CXTPMarkupDependencyProperty::RegisterProperty(L"Offset", CXTPMarkupDouble::MarkupType(), MarkupType());
}

// The colour is stored whole, alpha included, unlike the solid brush's masking.
CXTPMarkupGradientStop::CXTPMarkupGradientStop(DWORD color, double offset)
{
    SetValue(m_pColorProperty, new CXTPMarkupColor(color));
    SetValue(m_pOffsetProperty, new CXTPMarkupDouble(offset));
}

DWORD CXTPMarkupGradientStop::GetColor() const
{
    const CXTPMarkupColor* color = MarkupDynamicCast<CXTPMarkupColor>(GetValue(m_pColorProperty));
    // 0 when the colour is missing.
    return color ? color->GetValue() : 0;
}

double CXTPMarkupGradientStop::GetOffset() const
{
    const CXTPMarkupDouble* offset = MarkupDynamicCast<CXTPMarkupDouble>(GetValue(m_pOffsetProperty));
    // 0.0 when the offset is missing.
    return offset ? static_cast<double>(*offset) : 0.0;
}

// ---- Linear gradient brush

void CXTPMarkupLinearGradientBrush::RegisterMarkupClass()
{
    m_pStartPointProperty =
        CXTPMarkupDependencyProperty::RegisterProperty(L"StartPoint", CXTPMarkupPoint::MarkupType(), MarkupType());
    m_pEndPointProperty =
        CXTPMarkupDependencyProperty::RegisterProperty(L"EndPoint", CXTPMarkupPoint::MarkupType(), MarkupType());
    m_pGradientStopsProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"GradientStops", CXTPMarkupGradientStops::MarkupType(), MarkupType());
}

CXTPMarkupLinearGradientBrush::CXTPMarkupLinearGradientBrush()
{
    // Every brush starts with an empty stops collection, so content has a target before any markup
    // is read.
    SetValue(m_pGradientStopsProperty, new CXTPMarkupGradientStops());
}

CXTPMarkupPoint* CXTPMarkupLinearGradientBrush::GetStartPoint() const
{
    // Null when no start point was set; no default point is made.
    return MarkupDynamicCast<CXTPMarkupPoint>(GetValue(m_pStartPointProperty));
}

CXTPMarkupPoint* CXTPMarkupLinearGradientBrush::GetEndPoint() const
{
    return MarkupDynamicCast<CXTPMarkupPoint>(GetValue(m_pEndPointProperty));
}

const CXTPMarkupGradientStops* CXTPMarkupLinearGradientBrush::GetGradientStops() const
{
    return MarkupDynamicCast<CXTPMarkupGradientStops>(GetValue(m_pGradientStopsProperty));
}

CXTPMarkupGradientStops* CXTPMarkupLinearGradientBrush::GetGradientStops()
{
    // The non-const form lets SetContentObject add stops.
    return MarkupDynamicCast<CXTPMarkupGradientStops>(GetValue(m_pGradientStopsProperty));
}

COLORREF CXTPMarkupLinearGradientBrush::GetColor() const
{
    const CXTPMarkupGradientStops* stops = GetGradientStops();
    // The colour comes from the first stop only.
    const CXTPMarkupGradientStop* first = stops ? stops->GetStop(0) : nullptr;
    // Alpha is dropped: a first stop of 0xFF336699 gives 0x336699; 0 without stops.
    return first ? first->GetColor() & 0xFFFFFF : 0;
}

void CXTPMarkupLinearGradientBrush::SetContentObject(CXTPMarkupBuilder* builder, CXTPMarkupObject* content)
{
    CXTPMarkupGradientStops* stops = GetGradientStops();
    if (!stops) {
        // The collection was cleared by code: the content has nowhere to go.
        CXTPMarkupObject::SetContentObject(builder, content);
        return;
    }
    // Each content object, such as a GradientStop, goes into the stops collection rather than onto
    // the brush itself.
    stops->SetContentObject(builder, content);
}
