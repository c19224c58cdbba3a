/*
 * Canvas layout that puts each child at fixed offsets taken from four attached integer properties:
 * Left, Top, Right and Bottom. RegisterMarkupClass must run first, because the static property
 * pointers stay null until it does. Measure offers every child unbounded space but reports no size
 * for the canvas. Arrange then gives each child its desired size at those offsets.
 */
#include "toolkit/markup/XTPMarkupCanvas.h"

#include "toolkit/markup/XTPMarkupValues.h"

IMPLEMENT_MARKUPCLASS(L"Canvas", CXTPMarkupCanvas, CXTPMarkupPanel, &CreateMarkupObject<CXTPMarkupCanvas>,
                      &CXTPMarkupCanvas::RegisterMarkupClass)

CXTPMarkupDependencyProperty* CXTPMarkupCanvas::m_pTopProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupCanvas::m_pRightProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupCanvas::m_pLeftProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupCanvas::m_pBottomProperty = nullptr;

void CXTPMarkupCanvas::RegisterMarkupClass()
{
    auto attached = [](const wchar_t* name) {
        // Each property holds a CXTPMarkupInt and is attached under the Canvas type, so any
        // element can carry it.
        return CXTPMarkupDependencyProperty::RegisterAttached(name, CXTPMarkupInt::MarkupType(), MarkupType());
    };
    m_pTopProperty = attached(L"Top");
    m_pRightProperty = attached(L"Right");
    m_pLeftProperty = attached(L"Left");
    m_pBottomProperty = attached(L"Bottom");
}

void CXTPMarkupCanvas::SetLeft(CXTPMarkupObject* element, int value)
{
    // A null element is ignored and nothing is stored.
    if (element)
        element->SetValue(m_pLeftProperty, new CXTPMarkupInt(value));
}

void CXTPMarkupCanvas::SetTop(CXTPMarkupObject* element, int value)
{
    if (element)
        element->SetValue(m_pTopProperty, new CXTPMarkupInt(value));
}

void CXTPMarkupCanvas::SetRight(CXTPMarkupObject* element, int value)
{
    if (element)
        element->SetValue(m_pRightProperty, new CXTPMarkupInt(value));
}

void CXTPMarkupCanvas::SetBottom(CXTPMarkupObject* element, int value)
{
    if (element)
        element->SetValue(m_pBottomProperty, new CXTPMarkupInt(value));
}

SIZE CXTPMarkupCanvas::MeasureOverride(CXTPMarkupDrawingContext* dc, int, int)
{
    for (int i = 0; i < m_pChildren->GetCount(); ++i) {
        if (CXTPMarkupUIElement* child = m_pChildren->GetElement(i))
            child->Measure(dc, XTP_MARKUP_UNBOUNDED, XTP_MARKUP_UNBOUNDED);
    }
    // The canvas asks for no room of its own, whatever its children measure.
    return SIZE{0, 0};
}

SIZE CXTPMarkupCanvas::ArrangeOverride(int finalWidth, int finalHeight)
{
    for (int i = 0; i < m_pChildren->GetCount(); ++i) {
        CXTPMarkupUIElement* child = m_pChildren->GetElement(i);
        if (!child)
            continue;
        const SIZE desired = child->GetDesiredSize();
        const CXTPMarkupInt* left = MarkupDynamicCast<CXTPMarkupInt>(child->GetValue(m_pLeftProperty));
        const CXTPMarkupInt* right = MarkupDynamicCast<CXTPMarkupInt>(child->GetValue(m_pRightProperty));
        const CXTPMarkupInt* top = MarkupDynamicCast<CXTPMarkupInt>(child->GetValue(m_pTopProperty));
        const CXTPMarkupInt* bottom = MarkupDynamicCast<CXTPMarkupInt>(child->GetValue(m_pBottomProperty));
        // Worked out in 64 bits and held to what a window can be: an offset of 2^31-1 from a
        // document must not wrap the child round to the other side.
        int x = 0;
        // Left wins over Right and Top over Bottom; a child with neither gets 0. Example:
        // finalWidth 200, Right 10 and desired.cx 50 give x = 200 - 10 - 50 = 140.
        if (left)
            x = MarkupClampLength(static_cast<long long>(static_cast<int>(*left)));
        else if (right)
            x = MarkupClampLength(static_cast<long long>(finalWidth) - static_cast<int>(*right) - desired.cx);
        int y = 0;
        if (top)
            y = MarkupClampLength(static_cast<long long>(static_cast<int>(*top)));
        else if (bottom)
            y = MarkupClampLength(static_cast<long long>(finalHeight) - static_cast<int>(*bottom) - desired.cy);
        child->Arrange(RECT{x, y, MarkupAddLengths(x, desired.cx), MarkupAddLengths(y, desired.cy)});
    }
    // Takes all the space it is given, whatever its children's extents.
    return SIZE{finalWidth, finalHeight};
}
