/*
 * Holds a single child element and lays it out inside optional insets. CXTPMarkupDecorator owns
 * the child reference: SetChild swaps it, clears the old child's logical parent and invalidates
 * measure, and SetContentObject routes markup content through SetChild. CXTPMarkupBorder reads its
 * thickness, brush and corner properties from the dependency store, subtracts border plus padding
 * from the space offered in measure and from the final box in arrange, then paints frame and
 * background in OnRender. CXTPMarkupPage passes the whole space through unchanged. The property
 * pointers below must be registered before any getter or setter is used.
 */
#include "toolkit/markup/XTPMarkupDecorator.h"

#include "toolkit/markup/XTPMarkupBrush.h"
#include "toolkit/markup/XTPMarkupBuilder.h"
#include "toolkit/markup/XTPMarkupConverters.h"
#include "toolkit/markup/XTPMarkupDrawingContext.h"
#include "toolkit/markup/XTPMarkupThickness.h"

#include <algorithm>

// The decorator has no markup type of its own: it answers the framework element's.
IMPLEMENT_MARKUPCLASS(L"Border", CXTPMarkupBorder, CXTPMarkupFrameworkElement, &CreateMarkupObject<CXTPMarkupBorder>,
                      &CXTPMarkupBorder::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"Page", CXTPMarkupPage, CXTPMarkupFrameworkElement, &CreateMarkupObject<CXTPMarkupPage>,
                      nullptr)

CXTPMarkupDependencyProperty* CXTPMarkupBorder::m_pBackgroundProperty = nullptr;
// These stay null until RegisterMarkupClass runs, so every Border accessor depends on the type's
// registration having happened first.
CXTPMarkupDependencyProperty* CXTPMarkupBorder::m_pPaddingProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupBorder::m_pBorderThicknessProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupBorder::m_pBorderBrushProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupBorder::m_pCornerRadiusProperty = nullptr;

// ---- Decorator

CXTPMarkupDecorator::~CXTPMarkupDecorator()
{
    // No layout call from here: the element is half destroyed.
    if (m_pChild) {
        m_pChild->SetLogicalParent(nullptr);
        MarkupRelease(m_pChild);
    }
}

// Takes over the caller's reference to child; the old child loses this element as its logical
// parent before it is released, and measure is invalidated because the desired size comes from the
// child.
void CXTPMarkupDecorator::SetChild(CXTPMarkupUIElement* child)
{
    if (m_pChild) {
        m_pChild->SetLogicalParent(nullptr);
        m_pChild->Release();
    }
    m_pChild = child;
    if (m_pChild)
        m_pChild->SetLogicalParent(this);
    InvalidateMeasure();
}

void CXTPMarkupDecorator::SetContentObject(CXTPMarkupBuilder*, CXTPMarkupObject* content)
{
    // On an error the content stays with the builder, which releases it.
    CXTPMarkupUIElement* element = MarkupDynamicCast<CXTPMarkupUIElement>(content);
    // Only a UI element can be the child; a string or other markup object is rejected here.
    if (!element)
        CXTPMarkupBuilder::ThrowBuilderException(
            L"'%ls' object cannot be added to '%ls'. Object cannot be converted to type 'CXTPMarkupUIElement'",
            content ? content->GetType()->GetTypeName() : L"", GetType()->GetTypeName());
    // A second child is refused rather than replacing the first, so markup with two children fails
    // to build.
    if (m_pChild)
        CXTPMarkupBuilder::ThrowBuilderException(
            L"'%ls' already has a child and cannot add '%ls'. '%ls' can accept only one child.",
            GetType()->GetTypeName(), content->GetType()->GetTypeName(), GetType()->GetTypeName());
    SetChild(element);
}

// ---- Border

void CXTPMarkupBorder::RegisterMarkupClass()
{
    using Metadata = CXTPMarkupPropertyMetadata;
    // Each RegisterProperty call takes the next store index, so this order fixes the slot each
    // Border value occupies.
    CXTPMarkupType* owner = MarkupType();
    // Brushes default to null and only mark the element for repainting.
    auto brush = [owner](const wchar_t* name) {
        return CXTPMarkupDependencyProperty::RegisterProperty(name, CXTPMarkupBrush::MarkupType(), owner,
                                                              new Metadata(nullptr, Metadata::flagAffectsRender));
    };
    // Thicknesses start from the shared default; padding and border thickness are registered as
    // affecting measure because they change the desired size, while corner radius is registered as
    // affecting render only.
    auto thickness = [owner](const wchar_t* name, DWORD flags) {
        return CXTPMarkupDependencyProperty::RegisterProperty(
            name, CXTPMarkupThickness::MarkupType(), owner, new Metadata(CXTPMarkupThickness::GetDefault(), flags));
    };
    m_pBackgroundProperty = brush(L"Background");
    m_pPaddingProperty = thickness(L"Padding", Metadata::flagAffectsMeasure);
    m_pBorderThicknessProperty = thickness(L"BorderThickness", Metadata::flagAffectsMeasure);
    m_pBorderBrushProperty = brush(L"BorderBrush");
    m_pCornerRadiusProperty = thickness(L"CornerRadius", Metadata::flagAffectsRender);
}

CXTPMarkupBrush* CXTPMarkupBorder::GetBackground() const
{
    // The dynamic cast turns a stored value of some other type into null, which the callers treat
    // as "not set".
    return MarkupDynamicCast<CXTPMarkupBrush>(GetValue(m_pBackgroundProperty));
}

CXTPMarkupBrush* CXTPMarkupBorder::GetBorderBrush() const
{
    return MarkupDynamicCast<CXTPMarkupBrush>(GetValue(m_pBorderBrushProperty));
}

const CXTPMarkupThickness* CXTPMarkupBorder::GetPadding() const
{
    return MarkupDynamicCast<CXTPMarkupThickness>(GetValue(m_pPaddingProperty));
}

const CXTPMarkupThickness* CXTPMarkupBorder::GetBorderThickness() const
{
    return MarkupDynamicCast<CXTPMarkupThickness>(GetValue(m_pBorderThicknessProperty));
}

const CXTPMarkupThickness* CXTPMarkupBorder::GetCornerRadius() const
{
    return MarkupDynamicCast<CXTPMarkupThickness>(GetValue(m_pCornerRadiusProperty));
}

void CXTPMarkupBorder::SetBackground(CXTPMarkupBrush* brush)
{
    SetValue(m_pBackgroundProperty, brush);
}

void CXTPMarkupBorder::SetBorderBrush(CXTPMarkupBrush* brush)
{
    SetValue(m_pBorderBrushProperty, brush);
}

void CXTPMarkupBorder::SetPadding(CXTPMarkupThickness* padding)
{
    SetValue(m_pPaddingProperty, padding);
}

void CXTPMarkupBorder::SetBorderThickness(CXTPMarkupThickness* thickness)
{
    SetValue(m_pBorderThicknessProperty, thickness);
}

void CXTPMarkupBorder::SetCornerRadius(CXTPMarkupThickness* radius)
{
    SetValue(m_pCornerRadiusProperty, radius);
}

namespace {

struct Sides {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// A missing thickness reads as four zero sides, so an unset border or padding adds no inset.
Sides Read(const CXTPMarkupThickness* thickness)
{
    return thickness ? Sides{thickness->GetLeft(), thickness->GetTop(), thickness->GetRight(), thickness->GetBottom()}
                     : Sides{};
}

bool IsZero(const Sides& s)
{
    return s.left == 0 && s.top == 0 && s.right == 0 && s.bottom == 0;
}

} // namespace

SIZE CXTPMarkupBorder::MeasureOverride(CXTPMarkupDrawingContext* dc, int availableWidth, int availableHeight)
{
    const Sides border = Read(GetBorderThickness());
    const Sides padding = Read(GetPadding());
    // The four sides are summed in 64 bits so large values cannot overflow int before
    // MarkupClampLength turns the total back into a length. Example: border 1 on each side with
    // padding 2 on each side gives 6 horizontally and 6 vertically.
    const int horizontal = MarkupClampLength(static_cast<long long>(border.left) + border.right + padding.left + padding.right);
    const int vertical = MarkupClampLength(static_cast<long long>(border.top) + border.bottom + padding.top + padding.bottom);
    // With no child, the insets alone are the desired size.
    if (!m_pChild)
        return SIZE{horizontal, vertical};
    // The child is offered the space left after the insets; a 50x20 child under 6-pixel insets on
    // each axis then yields a 56x26 Border.
    m_pChild->Measure(dc, MarkupRemainingLength(availableWidth, horizontal),
                      MarkupRemainingLength(availableHeight, vertical));
    const SIZE desired = m_pChild->GetDesiredSize();
    return SIZE{MarkupAddLengths(desired.cx, horizontal), MarkupAddLengths(desired.cy, vertical)};
}

SIZE CXTPMarkupBorder::ArrangeOverride(int finalWidth, int finalHeight)
{
    if (m_pChild) {
        // Border thickness is removed first and then padding, so the child sits inside both; the
        // Border itself always keeps the full final size.
        RECT rc = {0, 0, finalWidth, finalHeight};
        rc = MarkupDeflateRect(rc, GetBorderThickness());
        rc = MarkupDeflateRect(rc, GetPadding());
        m_pChild->Arrange(rc);
    }
    return SIZE{finalWidth, finalHeight};
}

void CXTPMarkupBorder::OnRender(CXTPMarkupDrawingContext* dc)
{
    const int width = m_szRenderSize.cx;
    const int height = m_szRenderSize.cy;
    CXTPMarkupBrush* borderBrush = GetBorderBrush();
    CXTPMarkupBrush* background = GetBackground();
    // Nothing is drawn for an empty box or when neither brush is set.
    if (width <= 0 || height <= 0 || (!borderBrush && !background))
        return;

    const Sides corner = Read(GetCornerRadius());
    CXTPMarkupCornerRadii radii;
    // When every corner value is zero, square corners are drawn by passing no radii.
    const bool rounded = !IsZero(corner);
    if (rounded) {
        // Each corner takes one side of the thickness record as both of its radii.
        const double values[4] = {static_cast<double>(corner.left), static_cast<double>(corner.top),
                                  static_cast<double>(corner.right), static_cast<double>(corner.bottom)};
        for (int i = 0; i < 4; ++i) {
            radii.radii[2 * i] = values[i];
            radii.radii[2 * i + 1] = values[i];
        }
    }

    const CXTPMarkupThickness* thickness = GetBorderThickness();
    const Sides border = Read(thickness);
    // The frame needs at least one nonzero side and a brush; the thickness record itself is handed
    // over so each side keeps its own width.
    if (!IsZero(border) && borderBrush)
        dc->DrawFrame(0, 0, width, height, borderBrush, thickness, rounded ? &radii : nullptr);

    if (background) {
        // (a negative side leaves the background at the box's edge: it never grows past the box)
        const RECT inner = {std::max(0, border.left), std::max(0, border.top), width - std::max(0, border.right),
                            height - std::max(0, border.bottom)};
        // A border wider than the box leaves no interior. Example: width 10 with left 6 and right
        // 6 gives left 6 and right 4, so nothing is filled.
        if (inner.right > inner.left && inner.bottom > inner.top) {
            // The background meets the middle of a rounded frame, so its corners are tighter by
            // half the frame.
            if (rounded) {
                // The reduction uses the left side's width for every corner, never going below 0:
                // radius 8 with a left border of 4 becomes 6.
                for (double& radius : radii.radii)
                    radius = std::max(0.0, radius - border.left / 2.0);
            }
            dc->FillRectangle(inner.left, inner.top, inner.right, inner.bottom, background, rounded ? &radii : nullptr);
        }
    }
}

CXTPMarkupInputElement* CXTPMarkupBorder::InputHitTestOverride(int, int) const
{
    // Without a background the mouse passes to what lies below (the child was asked first).
    return GetBackground() ? const_cast<CXTPMarkupBorder*>(this) : nullptr;
}

// ---- Page

SIZE CXTPMarkupPage::MeasureOverride(CXTPMarkupDrawingContext* dc, int availableWidth, int availableHeight)
{
    // A page adds no insets: the child's desired size is the page's own, and a page with no child
    // measures as 0x0.
    if (!m_pChild)
        return SIZE{0, 0};
    m_pChild->Measure(dc, availableWidth, availableHeight);
    return m_pChild->GetDesiredSize();
}

SIZE CXTPMarkupPage::ArrangeOverride(int finalWidth, int finalHeight)
{
    // The child always receives the page's whole final box.
    if (m_pChild)
        m_pChild->Arrange(RECT{0, 0, finalWidth, finalHeight});
    return SIZE{finalWidth, finalHeight};
}
