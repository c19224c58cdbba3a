#include "toolkit/markup/XTPMarkupUniformGrid.h"

#include "toolkit/markup/XTPMarkupConverters.h"
#include "toolkit/markup/XTPMarkupValues.h"

#include <algorithm>

IMPLEMENT_MARKUPCLASS(L"UniformGrid", CXTPMarkupUniformGrid, CXTPMarkupPanel,
                      &CreateMarkupObject<CXTPMarkupUniformGrid>, &CXTPMarkupUniformGrid::RegisterMarkupClass)

CXTPMarkupDependencyProperty* CXTPMarkupUniformGrid::m_pFirstColumnProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupUniformGrid::m_pColumnsProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupUniformGrid::m_pRowsProperty = nullptr;

void CXTPMarkupUniformGrid::RegisterMarkupClass()
{
    using Metadata = CXTPMarkupPropertyMetadata;
    auto count = [](const wchar_t* name) {
        return CXTPMarkupDependencyProperty::RegisterProperty(name, CXTPMarkupInt::MarkupType(), MarkupType(),
                                                              new Metadata(nullptr, Metadata::flagAffectsMeasure));
    };
    m_pFirstColumnProperty = count(L"FirstColumn");
    m_pColumnsProperty = count(L"Columns");
    m_pRowsProperty = count(L"Rows");
}

void CXTPMarkupUniformGrid::SetColumns(int columns)
{
    SetValue(m_pColumnsProperty, new CXTPMarkupInt(columns));
}

void CXTPMarkupUniformGrid::SetRows(int rows)
{
    SetValue(m_pRowsProperty, new CXTPMarkupInt(rows));
}

void CXTPMarkupUniformGrid::SetFirstColumn(int firstColumn)
{
    SetValue(m_pFirstColumnProperty, new CXTPMarkupInt(firstColumn));
}

void CXTPMarkupUniformGrid::UpdateComputedValues()
{
    auto read = [this](CXTPMarkupDependencyProperty* property) {
        const CXTPMarkupInt* value = MarkupDynamicCast<CXTPMarkupInt>(GetValue(property));
        return value ? static_cast<int>(*value) : 0;
    };
    // Counts of 0 or less mean "compute it", and a negative first column means none: the measure
    // and arrange passes divide by both counts.
    int columns = std::max(0, read(m_pColumnsProperty));
    int rows = std::max(0, read(m_pRowsProperty));
    int firstColumn = std::max(0, read(m_pFirstColumnProperty));
    if (firstColumn >= columns)
        firstColumn = 0;

    if (rows == 0 || columns == 0) {
        int visible = 0;
        for (int i = 0; i < m_pChildren->GetCount(); ++i) {
            const CXTPMarkupUIElement* child = m_pChildren->GetElement(i);
            if (child && child->GetVisibility() != visibilityCollapsed)
                ++visible;
        }
        visible = std::max(1, visible);
        // In 64 bits: a count near 2^31 plus the children would wrap to 0 or below, and both
        // counts divide in the layout passes. Each quotient is at most the children plus one.
        if (rows > 0) {
            columns = static_cast<int>((static_cast<long long>(rows) + visible - 1) / rows);
        } else if (columns > 0) {
            rows = static_cast<int>((static_cast<long long>(visible) + columns + firstColumn - 1) / columns);
        } else {
            int side = 0;
            while ((side + 1) * (side + 1) <= visible)
                ++side;
            if (side * side < visible)
                ++side;
            rows = columns = side;
        }
    }
    m_nColumns = columns;
    m_nRows = rows;
    m_nFirstColumn = firstColumn;
}

SIZE CXTPMarkupUniformGrid::MeasureOverride(CXTPMarkupDrawingContext* dc, int availableWidth, int availableHeight)
{
    UpdateComputedValues();
    const int cellWidth = availableWidth / m_nColumns;
    const int cellHeight = availableHeight / m_nRows;
    int largestWidth = 0;
    int largestHeight = 0;
    for (int i = 0; i < m_pChildren->GetCount(); ++i) {
        CXTPMarkupUIElement* child = m_pChildren->GetElement(i);
        if (!child)
            continue;
        child->Measure(dc, cellWidth, cellHeight);
        largestWidth = std::max(largestWidth, static_cast<int>(child->GetDesiredSize().cx));
        largestHeight = std::max(largestHeight, static_cast<int>(child->GetDesiredSize().cy));
    }
    // A count may be anything up to 2^31 - 1: the products saturate at what a window can be.
    return SIZE{MarkupClampLength(static_cast<long long>(largestWidth) * m_nColumns),
                MarkupClampLength(static_cast<long long>(largestHeight) * m_nRows)};
}

SIZE CXTPMarkupUniformGrid::ArrangeOverride(int finalWidth, int finalHeight)
{
    const int cellWidth = finalWidth / m_nColumns;
    RECT cell = {0, 0, cellWidth, finalHeight / m_nRows};
    OffsetRect(&cell, cellWidth * m_nFirstColumn, 0);
    for (int i = 0; i < m_pChildren->GetCount(); ++i) {
        CXTPMarkupUIElement* child = m_pChildren->GetElement(i);
        if (!child)
            continue;
        child->Arrange(cell);
        if (child->GetVisibility() == visibilityCollapsed)
            continue;
        // More children than cells run on below the last row: the next cell is worked out in 64
        // bits and held to what a window can be, however many rows that takes.
        if (static_cast<long long>(cell.right) + cellWidth > finalWidth) {
            const long long height = static_cast<long long>(cell.bottom) - cell.top;
            cell = {0, cell.bottom, cellWidth, MarkupClampLength(cell.bottom + height)};
        } else {
            OffsetRect(&cell, cellWidth, 0);
        }
    }
    return SIZE{finalWidth, finalHeight};
}
