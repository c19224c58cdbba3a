/*
 * Lays out children against the panel's edges in child order. Each child carries an attached Dock
 * value naming a side. Measure stacks each child's size along the axis of its side and shrinks the
 * space offered to the children after it. Arrange cuts each child from the current free rectangle.
 * When LastChildFill is set, the last child takes whatever space is left. A change to a child's
 * Dock value invalidates the measure of the dock panel that visually contains it.
 */
#include "toolkit/markup/XTPMarkupDockPanel.h"

#include "toolkit/markup/XTPMarkupConverters.h"
#include "toolkit/markup/XTPMarkupValues.h"

#include <algorithm>

IMPLEMENT_MARKUPCLASS(L"DockPanel", CXTPMarkupDockPanel, CXTPMarkupPanel, &CreateMarkupObject<CXTPMarkupDockPanel>,
                      &CXTPMarkupDockPanel::RegisterMarkupClass)

CXTPMarkupDependencyProperty* CXTPMarkupDockPanel::m_pLastChildFillProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupDockPanel::m_pDockProperty = nullptr;

void CXTPMarkupDockPanel::RegisterMarkupClass()
{
    using Metadata = CXTPMarkupPropertyMetadata;
    // LastChildFill defaults to true and only affects arrange, because MeasureOverride never reads
    // it.
    m_pLastChildFillProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"LastChildFill", CXTPMarkupBool::MarkupType(), MarkupType(),
        new Metadata(MarkupTrue(), Metadata::flagAffectsArrange));
    // Dock is attached, so it is stored on each child rather than on the panel; it defaults to
    // left, is converted from markup text by MarkupConvertDock, and has no layout flags, so layout
    // is updated only through OnDockChanged.
    m_pDockProperty = CXTPMarkupDependencyProperty::RegisterAttached(
        L"Dock", CXTPMarkupEnum::MarkupType(), MarkupType(),
        new Metadata(CreateMarkupEnum(xtpMarkupDockLeft), &MarkupConvertDock, &CXTPMarkupDockPanel::OnDockChanged, 0));
}

// Only a UI element whose visual parent is a dock panel triggers relayout; an element in another
// kind of panel, or with no parent, is ignored.
void CXTPMarkupDockPanel::OnDockChanged(CXTPMarkupObject* object, CXTPMarkupPropertyChangedEventArgs*)
{
    CXTPMarkupUIElement* element = MarkupDynamicCast<CXTPMarkupUIElement>(object);
    if (!element)
        return;
    if (CXTPMarkupDockPanel* panel = MarkupDynamicCast<CXTPMarkupDockPanel>(element->GetVisualParent()))
        panel->InvalidateMeasure();
}

// A null element or a missing or non-enum value reads as left.
int CXTPMarkupDockPanel::GetDock(const CXTPMarkupObject* element)
{
    const CXTPMarkupEnum* value = element ? MarkupDynamicCast<CXTPMarkupEnum>(element->GetValue(m_pDockProperty)) : nullptr;
    return value ? static_cast<int>(*value) : xtpMarkupDockLeft;
}

void CXTPMarkupDockPanel::SetDock(CXTPMarkupObject* element, int dock)
{
    if (element)
        element->SetValue(m_pDockProperty, CreateMarkupEnum(dock));
}

BOOL CXTPMarkupDockPanel::GetLastChildFill() const
{
    const CXTPMarkupBool* value = MarkupDynamicCast<CXTPMarkupBool>(GetValue(m_pLastChildFillProperty));
    return value ? static_cast<BOOL>(*value) : TRUE;
}

void CXTPMarkupDockPanel::SetLastChildFill(BOOL fill)
{
    SetValue(m_pLastChildFillProperty, CXTPMarkupBool::CreateValue(fill));
}

// Example: with 100x100 available, a top child of 80x20 sets largestWidth 80 and usedHeight 20; a
// left child of 30x50 is then offered 100x80, setting largestHeight 70 and usedWidth 30, and the
// result is 80x70.
SIZE CXTPMarkupDockPanel::MeasureOverride(CXTPMarkupDrawingContext* dc, int availableWidth, int availableHeight)
{
    int usedWidth = 0;
    int usedHeight = 0;
    int largestWidth = 0;
    int largestHeight = 0;
    for (int i = 0; i < m_pChildren->GetCount(); ++i) {
        CXTPMarkupUIElement* child = m_pChildren->GetElement(i);
        if (!child)
            continue;
        child->Measure(dc, MarkupRemainingLength(availableWidth, usedWidth),
                       MarkupRemainingLength(availableHeight, usedHeight));
        const SIZE desired = child->GetDesiredSize();
        switch (GetDock(child)) {
        case xtpMarkupDockTop:
        case xtpMarkupDockBottom:
            largestWidth = std::max(largestWidth, MarkupAddLengths(usedWidth, desired.cx));
            usedHeight = MarkupAddLengths(usedHeight, desired.cy);
            break;
        case xtpMarkupDockLeft:
        case xtpMarkupDockRight:
            largestHeight = std::max(largestHeight, MarkupAddLengths(usedHeight, desired.cy));
            usedWidth = MarkupAddLengths(usedWidth, desired.cx);
            break;
        default:
            // Any other value is measured but takes no space.
            break; // not a side: measured, but it takes no room
        }
    }
    return SIZE{std::max(usedWidth, largestWidth), std::max(usedHeight, largestHeight)};
}

SIZE CXTPMarkupDockPanel::ArrangeOverride(int finalWidth, int finalHeight)
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    const int count = m_pChildren->GetCount();
    const BOOL fill = GetLastChildFill();
    for (int i = 0; i < count; ++i) {
        CXTPMarkupUIElement* child = m_pChildren->GetElement(i);
        if (!child)
            continue;
        // The free rectangle runs from the left and top used so far to the final size minus the
        // right and bottom used so far.
        RECT remaining = {left, top, MarkupClampLength(static_cast<long long>(finalWidth) - right),
                          MarkupClampLength(static_cast<long long>(finalHeight) - bottom)};
        // When the edges cross, the rectangle collapses to zero width or height instead of
        // becoming inverted.
        if (remaining.right < remaining.left)
            remaining.right = remaining.left;
        if (remaining.bottom < remaining.top)
            remaining.bottom = remaining.top;
        const SIZE desired = child->GetDesiredSize();
        // With fill on, the last index gets the free rectangle whatever its Dock value, and it
        // consumes no space.
        if (fill && i == count - 1) {
            child->Arrange(remaining);
            continue;
        }
        switch (GetDock(child)) {
        case xtpMarkupDockLeft:
            child->Arrange(RECT{left, top, MarkupAddLengths(left, desired.cx), remaining.bottom});
            left = MarkupAddLengths(left, desired.cx);
            break;
        case xtpMarkupDockTop:
            child->Arrange(RECT{left, top, remaining.right, MarkupAddLengths(top, desired.cy)});
            top = MarkupAddLengths(top, desired.cy);
            break;
        case xtpMarkupDockRight: {
            right = MarkupAddLengths(right, desired.cx);
            // Right-docked children stack inward from the far edge. Example: with finalWidth 200,
            // a 40-wide child lands at 160..200 and a following 30-wide child at 130..160; the
            // left edge never goes below 0.
            const int childLeft = std::max(0, MarkupClampLength(static_cast<long long>(finalWidth) - right));
            child->Arrange(RECT{childLeft, top, MarkupAddLengths(childLeft, desired.cx), remaining.bottom});
            break;
        }
        case xtpMarkupDockBottom: {
            bottom = MarkupAddLengths(bottom, desired.cy);
            const int childTop = std::max(0, MarkupClampLength(static_cast<long long>(finalHeight) - bottom));
            child->Arrange(RECT{left, childTop, remaining.right, MarkupAddLengths(childTop, desired.cy)});
            break;
        }
        default:
            // An unknown dock value gets the whole free rectangle without narrowing it for the
            // children that follow.
            child->Arrange(remaining);
            break;
        }
    }
    // The panel always keeps the full size it was given, whatever its children used.
    return SIZE{finalWidth, finalHeight};
}
