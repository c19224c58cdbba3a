/*
 * Lays out child elements one after another along one axis, horizontal or vertical by the
 * Orientation property. Measure gives each child unbounded room along that axis and the panel's
 * available room across it. It sums the children's desired lengths along the axis and keeps the
 * largest desired extent across it. Arrange then places the children in the same order at a
 * running offset. Each child gets its desired length along the axis and at least the panel's final
 * size across it. Null children are skipped in both passes.
 */
#include "toolkit/markup/XTPMarkupStackPanel.h"

#include "toolkit/markup/XTPMarkupConverters.h"

#include "toolkit/markup/XTPMarkupValues.h"

#include <algorithm>

IMPLEMENT_MARKUPCLASS(L"StackPanel", CXTPMarkupStackPanel, CXTPMarkupPanel, &CreateMarkupObject<CXTPMarkupStackPanel>,
                      &CXTPMarkupStackPanel::RegisterMarkupClass)

CXTPMarkupDependencyProperty* CXTPMarkupStackPanel::m_pOrientationProperty = nullptr;

void CXTPMarkupStackPanel::RegisterMarkupClass()
{
    // The converter turns the written word into an enum, and the measure flag marks a change of
    // orientation as needing a new measure pass.
    m_pOrientationProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"Orientation", CXTPMarkupEnum::MarkupType(), MarkupType(),
        new CXTPMarkupPropertyMetadata(nullptr, &MarkupConvertOrientation,
                                       CXTPMarkupPropertyMetadata::flagAffectsMeasure));
}

XTPMarkupOrientation CXTPMarkupStackPanel::GetOrientation() const
{
    const CXTPMarkupEnum* value = MarkupDynamicCast<CXTPMarkupEnum>(GetValue(m_pOrientationProperty));
    // Anything but an enum equal to horizontal counts as vertical, including an unset value or a
    // value of another type.
    return value && static_cast<int>(*value) == xtpMarkupOrientationHorizontal ? xtpMarkupOrientationHorizontal
                                                                                : xtpMarkupOrientationVertical;
}

void CXTPMarkupStackPanel::SetOrientation(XTPMarkupOrientation orientation)
{
    SetValue(m_pOrientationProperty, CreateMarkupEnum(orientation));
}

SIZE CXTPMarkupStackPanel::MeasureOverride(CXTPMarkupDrawingContext* dc, int availableWidth, int availableHeight)
{
    const bool horizontal = GetOrientation() == xtpMarkupOrientationHorizontal;
    SIZE size = {0, 0};
    for (int i = 0; i < m_pChildren->GetCount(); ++i) {
        CXTPMarkupUIElement* child = m_pChildren->GetElement(i);
        if (!child)
            continue;
        if (horizontal) {
            // Unbounded width lets a child report its natural width. Only the panel's height
            // limits it.
            child->Measure(dc, XTP_MARKUP_UNBOUNDED, availableHeight);
            // Horizontal example: children desiring 30x10 and 20x15 give cx = 30 + 20 = 50 and cy
            // = max(10, 15) = 15.
            size.cx = MarkupAddLengths(size.cx, child->GetDesiredSize().cx);
            size.cy = std::max(size.cy, child->GetDesiredSize().cy);
        } else {
            child->Measure(dc, availableWidth, XTP_MARKUP_UNBOUNDED);
            size.cx = std::max(size.cx, child->GetDesiredSize().cx);
            size.cy = MarkupAddLengths(size.cy, child->GetDesiredSize().cy);
        }
    }
    return size;
}

SIZE CXTPMarkupStackPanel::ArrangeOverride(int finalWidth, int finalHeight)
{
    const bool horizontal = GetOrientation() == xtpMarkupOrientationHorizontal;
    int position = 0;
    for (int i = 0; i < m_pChildren->GetCount(); ++i) {
        CXTPMarkupUIElement* child = m_pChildren->GetElement(i);
        if (!child)
            continue;
        const SIZE desired = child->GetDesiredSize();
        if (horizontal) {
            // The height is the larger of the panel's final height and the child's own desired
            // height.
            child->Arrange(RECT{position, 0, MarkupAddLengths(position, desired.cx),
                                std::max(static_cast<LONG>(finalHeight), desired.cy)});
            position = MarkupAddLengths(position, desired.cx);
        } else {
            child->Arrange(RECT{0, position, std::max(static_cast<LONG>(finalWidth), desired.cx),
                                MarkupAddLengths(position, desired.cy)});
            position = MarkupAddLengths(position, desired.cy);
        }
    }
    // The panel reports the final size it was given, whatever the children's total length is.
    return SIZE{finalWidth, finalHeight};
}
