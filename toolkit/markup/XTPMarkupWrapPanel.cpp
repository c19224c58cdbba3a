/*
 * Lays children out in lines along the orientation, starting a new line when the next child would
 * pass the length available. Item width and height, when set, replace every child's desired size.
 * GetItemSize returns sizes as (along the line, across it), so BreakLines and both passes handle
 * either orientation with the same code. MeasureOverride measures each child, then breaks lines
 * against the available length. ArrangeOverride breaks lines again against the final length, so
 * the lines can fall differently when the final and available sizes differ. Lengths are added with
 * MarkupAddLengths, and item sizes are held to 0..XTP_MARKUP_UNBOUNDED_LIMIT.
 */
#include "toolkit/markup/XTPMarkupWrapPanel.h"

#include "toolkit/markup/XTPMarkupConverters.h"

#include "toolkit/markup/XTPMarkupValues.h"

#include <algorithm>

IMPLEMENT_MARKUPCLASS(L"WrapPanel", CXTPMarkupWrapPanel, CXTPMarkupPanel, &CreateMarkupObject<CXTPMarkupWrapPanel>,
                      &CXTPMarkupWrapPanel::RegisterMarkupClass)

CXTPMarkupDependencyProperty* CXTPMarkupWrapPanel::m_pOrientationProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupWrapPanel::m_pItemHeightProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupWrapPanel::m_pItemWidthProperty = nullptr;

void CXTPMarkupWrapPanel::RegisterMarkupClass()
{
    using Metadata = CXTPMarkupPropertyMetadata;
    // All three properties affect measure; the orientation text is converted by
    // MarkupConvertOrientation.
    m_pOrientationProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"Orientation", CXTPMarkupEnum::MarkupType(), MarkupType(),
        new Metadata(nullptr, &MarkupConvertOrientation, Metadata::flagAffectsMeasure));
    m_pItemHeightProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"ItemHeight", CXTPMarkupInt::MarkupType(), MarkupType(), new Metadata(nullptr, Metadata::flagAffectsMeasure));
    m_pItemWidthProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"ItemWidth", CXTPMarkupInt::MarkupType(), MarkupType(), new Metadata(nullptr, Metadata::flagAffectsMeasure));
}

XTPMarkupOrientation CXTPMarkupWrapPanel::GetOrientation() const
{
    const CXTPMarkupEnum* value = MarkupDynamicCast<CXTPMarkupEnum>(GetValue(m_pOrientationProperty));
    // Any value other than vertical, or no value, reads as horizontal.
    return value && static_cast<int>(*value) == xtpMarkupOrientationVertical ? xtpMarkupOrientationVertical
                                                                              : xtpMarkupOrientationHorizontal;
}

void CXTPMarkupWrapPanel::SetOrientation(XTPMarkupOrientation orientation)
{
    SetValue(m_pOrientationProperty, CreateMarkupEnum(orientation));
}

void CXTPMarkupWrapPanel::SetItemWidth(int width)
{
    SetValue(m_pItemWidthProperty, new CXTPMarkupInt(width));
}

void CXTPMarkupWrapPanel::SetItemHeight(int height)
{
    SetValue(m_pItemHeightProperty, new CXTPMarkupInt(height));
}

SIZE CXTPMarkupWrapPanel::GetItemSize(const CXTPMarkupUIElement* child) const
{
    const CXTPMarkupInt* itemWidth = MarkupDynamicCast<CXTPMarkupInt>(GetValue(m_pItemWidthProperty));
    const CXTPMarkupInt* itemHeight = MarkupDynamicCast<CXTPMarkupInt>(GetValue(m_pItemHeightProperty));
    const SIZE desired = child->GetDesiredSize();
    // An item size as written is held to what a window can be: lines add them up.
    const int width = std::clamp(itemWidth ? static_cast<int>(*itemWidth) : static_cast<int>(desired.cx), 0,
                                 XTP_MARKUP_UNBOUNDED_LIMIT);
    const int height = std::clamp(itemHeight ? static_cast<int>(*itemHeight) : static_cast<int>(desired.cy), 0,
                                  XTP_MARKUP_UNBOUNDED_LIMIT);
    // The result is swapped for vertical panels. With ItemWidth 40 and a child desiring 10x30, a
    // vertical panel gets {30,40}: 30 along the line, 40 across it.
    return GetOrientation() == xtpMarkupOrientationHorizontal ? SIZE{width, height} : SIZE{height, width};
}

std::vector<CXTPMarkupWrapPanel::Line> CXTPMarkupWrapPanel::BreakLines(int limit) const
{
    std::vector<Line> lines;
    Line line = {0, 0, 0, 0};
    for (int i = 0; i < m_pChildren->GetCount(); ++i) {
        const CXTPMarkupUIElement* child = m_pChildren->GetElement(i);
        if (!child)
            continue;
        const SIZE item = GetItemSize(child);
        // The sum is taken in 64 bits so that a line near the limit plus an item cannot wrap. With
        // a limit of 100 and items of 60, 50 and 30, the lines are [60] and [50,30].
        if (static_cast<long long>(line.length) + item.cx > limit) {
            // A child too long for even an empty line finishes that empty line (no thickness) and
            // stands alone on the next one.
            line.end = i;
            lines.push_back(line);
            // The new line starts with this child alone, taking its length and thickness.
            line = {i, i + 1, static_cast<int>(item.cx), static_cast<int>(item.cy)};
        } else {
            // MarkupAddLengths saturates, so a line of many long items stays within what a window
            // can be.
            line.length = MarkupAddLengths(line.length, item.cx);
            line.thickness = std::max(line.thickness, static_cast<int>(item.cy));
            line.end = i + 1;
        }
    }
    // The last line is closed at the collection's count, so null children at the end fall inside
    // its range. With no children, the result is one empty line.
    line.end = m_pChildren->GetCount();
    lines.push_back(line);
    return lines;
}

SIZE CXTPMarkupWrapPanel::MeasureOverride(CXTPMarkupDrawingContext* dc, int availableWidth, int availableHeight)
{
    const CXTPMarkupInt* itemWidth = MarkupDynamicCast<CXTPMarkupInt>(GetValue(m_pItemWidthProperty));
    const CXTPMarkupInt* itemHeight = MarkupDynamicCast<CXTPMarkupInt>(GetValue(m_pItemHeightProperty));
    // An item size as written is offered as GetItemSize reads it (0 .. the limit): a child
    // subtracts its margins from it.
    const int childWidth =
        itemWidth ? std::clamp(static_cast<int>(*itemWidth), 0, XTP_MARKUP_UNBOUNDED_LIMIT) : availableWidth;
    const int childHeight =
        itemHeight ? std::clamp(static_cast<int>(*itemHeight), 0, XTP_MARKUP_UNBOUNDED_LIMIT) : availableHeight;
    // Every child is measured before lines are broken, because GetItemSize falls back on desired
    // sizes.
    for (int i = 0; i < m_pChildren->GetCount(); ++i) {
        if (CXTPMarkupUIElement* child = m_pChildren->GetElement(i))
            child->Measure(dc, childWidth, childHeight);
    }

    const bool horizontal = GetOrientation() == xtpMarkupOrientationHorizontal;
    // The longest of all lines, the last one included: a panel whose children fit on one line
    // asks for that line's length.
    int longest = 0;
    int thickness = 0;
    // The longest line and the summed thicknesses give the desired size. For a horizontal panel
    // with lines of 80x20 and 50x30, that is 80x50.
    for (const Line& line : BreakLines(horizontal ? availableWidth : availableHeight)) {
        longest = std::max(longest, line.length);
        thickness = MarkupAddLengths(thickness, line.thickness);
    }
    return horizontal ? SIZE{longest, thickness} : SIZE{thickness, longest};
}

SIZE CXTPMarkupWrapPanel::ArrangeOverride(int finalWidth, int finalHeight)
{
    const bool horizontal = GetOrientation() == xtpMarkupOrientationHorizontal;
    int lineOffset = 0;
    // Lines are broken against the final length, not the measured one, so a wider final size can
    // join lines that measure split.
    for (const Line& line : BreakLines(horizontal ? finalWidth : finalHeight)) {
        int position = 0;
        // Each child gets its own item length along the line and the full thickness of its line
        // across it; the position restarts at 0 on each new line.
        for (int i = line.first; i < line.end; ++i) {
            CXTPMarkupUIElement* child = m_pChildren->GetElement(i);
            if (!child)
                continue;
            const int length = GetItemSize(child).cx;
            const int end = MarkupAddLengths(position, length);
            const int lineEnd = MarkupAddLengths(lineOffset, line.thickness);
            if (horizontal)
                child->Arrange(RECT{position, lineOffset, end, lineEnd});
            else
                child->Arrange(RECT{lineOffset, position, lineEnd, end});
            position = end;
        }
        // The next line starts where this one's thickness ends; an empty leading line adds
        // nothing.
        lineOffset = MarkupAddLengths(lineOffset, line.thickness);
    }
    // The whole final size is reported, whatever the lines used.
    return SIZE{finalWidth, finalHeight};
}
