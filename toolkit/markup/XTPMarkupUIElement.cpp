/*
 * Draws visuals, answers hit tests and runs the two-pass measure and arrange layout for UI
 * elements. Render and InputHitTest both shift into the element's coordinates by m_ptVisualOffset.
 * They then cull against m_rcBoundRect, which is the union of the render box and the children's
 * offset rectangles, and recurse through GetVisualChild. Measure and Arrange keep their last
 * inputs (m_szPreviousAvailable, m_rcFinalRect) and dirty flags, so a pass with unchanged inputs
 * returns early. Arrange measures first if the element was never measured. InvalidateArrange and
 * RemeasureUpward redo the passes in place, then refresh the ancestors' bound rectangles and
 * repaint through the markup context.
 */
#include "toolkit/markup/XTPMarkupUIElement.h"

#include "toolkit/markup/XTPMarkupContext.h"
#include "toolkit/markup/XTPMarkupConverters.h"
#include "toolkit/markup/XTPMarkupDrawingContext.h"
#include "toolkit/markup/XTPMarkupValues.h"
#include "framework/ScopeGuard.h"

// Both classes pass null where the concrete panels pass a tag name and a creation function; only
// the UI element has a registration function.
IMPLEMENT_MARKUPCLASS(nullptr, CXTPMarkupVisual, CXTPMarkupInputElement, nullptr, nullptr)
IMPLEMENT_MARKUPCLASS(nullptr, CXTPMarkupUIElement, CXTPMarkupVisual, nullptr, &CXTPMarkupUIElement::RegisterMarkupClass)

CXTPMarkupDependencyProperty* CXTPMarkupUIElement::m_pClipToBoundsProperty = nullptr;
// These stay null until RegisterMarkupClass assigns them.
CXTPMarkupDependencyProperty* CXTPMarkupUIElement::m_pVisibilityProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupUIElement::m_pFocusableProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupUIElement::m_pIsEnabledProperty = nullptr;

// ---- Visual

CXTPMarkupInputElement* CXTPMarkupVisual::InputHitTestOverride(int, int) const
{
    // By default the hit target is the visual itself; the const_cast lets a const query return the
    // mutable element.
    return const_cast<CXTPMarkupVisual*>(this);
}

void CXTPMarkupVisual::OnNotRendered(CXTPMarkupDrawingContext* dc)
{
    // The notice goes to every non-null child, so each element of a culled subtree hears it, not
    // just the subtree's root.
    const int count = GetVisualChildrenCount();
    for (int i = 0; i < count; ++i) {
        if (CXTPMarkupVisual* child = GetVisualChild(i))
            child->OnNotRendered(dc);
    }
}

CXTPMarkupVisual* CXTPMarkupVisual::GetVisualParent() const
{
    // Logical ancestors that are not visuals are skipped; the walk returns null after passing the
    // root.
    for (CXTPMarkupObject* walk = GetLogicalParent(); walk; walk = walk->GetLogicalParent()) {
        if (CXTPMarkupVisual* visual = MarkupDynamicCast<CXTPMarkupVisual>(walk))
            return visual;
    }
    return nullptr;
}

void CXTPMarkupVisual::UpdateBoundRect()
{
    // The children's own rectangles are current: each is updated when its child is arranged, and
    // an element arranged again on its own updates those of its ancestors. (Recomputing the whole
    // subtree at every level took the square of the depth to arrange a deep tree.)
    m_rcBoundRect = {0, 0, m_szRenderSize.cx, m_szRenderSize.cy};
    const int count = GetVisualChildrenCount();
    for (int i = 0; i < count; ++i) {
        CXTPMarkupVisual* child = GetVisualChild(i);
        if (!child)
            continue;
        // A child's rectangle is in the child's own coordinates. Its offset moves it into this
        // visual's coordinates before the union: bound {0,0,50,20} at offset (10,5) adds
        // {10,5,60,25}.
        RECT childRect = child->m_rcBoundRect;
        OffsetRect(&childRect, child->m_ptVisualOffset.x, child->m_ptVisualOffset.y);
        UnionRect(&m_rcBoundRect, &m_rcBoundRect, &childRect);
    }
}

void CXTPMarkupVisual::Render(CXTPMarkupDrawingContext* dc)
{
    // Without a drawing context nothing is drawn, and OnNotRendered is not called either.
    if (!dc)
        return;
    RECT clipBox = dc->GetClipBox();
    // The clip box comes in the parent's coordinates; subtracting the offset puts it in this
    // element's coordinates, where m_rcBoundRect lives.
    OffsetRect(&clipBox, -m_ptVisualOffset.x, -m_ptVisualOffset.y);
    RECT visible;
    // Neither the element nor any child can show here, so the whole subtree is notified instead of
    // drawn.
    if (!IntersectRect(&visible, &clipBox, &m_rcBoundRect)) {
        OnNotRendered(dc);
        return;
    }
    RECT layoutClip;
    const BOOL clipped = GetLayoutClip(layoutClip);
    if (clipped) {
        // An empty layout clip (hidden or collapsed) suppresses the element and all of its
        // children, even where they overflow.
        if (IsRectEmpty(&layoutClip)) {
            OnNotRendered(dc);
            return;
        }
        // The clip box is narrowed to the layout clip first, then the bounds are tested again
        // against the smaller box.
        IntersectRect(&clipBox, &clipBox, &layoutClip);
        if (!IntersectRect(&visible, &clipBox, &m_rcBoundRect)) {
            OnNotRendered(dc);
            return;
        }
    }

    // From here on, every exit path undoes the offset and restores the clip; all early returns
    // come before this point.
    dc->OffsetViewport(m_ptVisualOffset);
    HRGN savedClip = nullptr;
    if (clipped) {
        // The current clip region is saved before it is narrowed, and selected back after the
        // children and the focus visual.
        savedClip = dc->GetClipRegion();
        dc->IntersectClipRect(layoutClip);
    }

    // The element's own content is drawn first, then the children in index order so later ones
    // paint over earlier ones, then the focus visual over them all.
    OnRender(dc);
    const int count = GetVisualChildrenCount();
    for (int i = 0; i < count; ++i) {
        if (CXTPMarkupVisual* child = GetVisualChild(i))
            child->Render(dc);
    }
    // The focus visual needs a true bool in the keyboard-focused property; a missing or non-bool
    // value counts as not focused.
    const CXTPMarkupBool* focused = MarkupDynamicCast<CXTPMarkupBool>(GetValue(m_pIsKeyboardFocusedProperty));
    if (focused && static_cast<BOOL>(*focused))
        OnRenderFocusVisual(dc);

    if (clipped)
        dc->SelectClipRegion(savedClip);
    // The offset is undone so that siblings drawn after this element start from the parent's
    // origin.
    dc->OffsetViewport(POINT{-m_ptVisualOffset.x, -m_ptVisualOffset.y});
}

CXTPMarkupInputElement* CXTPMarkupVisual::InputHitTest(int x, int y) const
{
    // Moves the point from the parent's coordinates into this element's coordinates, as Render
    // does.
    const POINT point = {x - m_ptVisualOffset.x, y - m_ptVisualOffset.y};
    // Outside the bound rectangle, neither this element nor any child can be hit.
    if (!PtInRect(&m_rcBoundRect, point))
        return nullptr;
    RECT clip;
    if (GetLayoutClip(clip) && !PtInRect(&clip, point))
        return nullptr;
    // Children are tried from last to first, the reverse of drawing order, so the child painted on
    // top wins.
    for (int i = GetVisualChildrenCount() - 1; i >= 0; --i) {
        CXTPMarkupVisual* child = GetVisualChild(i);
        if (!child)
            continue;
        if (CXTPMarkupInputElement* hit = child->InputHitTest(point.x, point.y))
            return hit;
    }
    const RECT renderBox = {0, 0, m_szRenderSize.cx, m_szRenderSize.cy};
    // A point in a child's overflow that no child claims hits nothing here. With a render size of
    // 100x20, the point (5,30) returns null.
    return PtInRect(&renderBox, point) ? InputHitTestOverride(point.x, point.y) : nullptr;
}

// ---- UI element

void CXTPMarkupUIElement::RegisterMarkupClass()
{
    using Metadata = CXTPMarkupPropertyMetadata;
    CXTPMarkupType* owner = MarkupType();
    m_pClipToBoundsProperty =
        CXTPMarkupDependencyProperty::RegisterProperty(L"ClipToBounds", CXTPMarkupBool::MarkupType(), owner);
    // Visibility text is converted by MarkupConvertVisibility, and a change affects measure.
    m_pVisibilityProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"Visibility", CXTPMarkupEnum::MarkupType(), owner,
        new Metadata(nullptr, &MarkupConvertVisibility, Metadata::flagAffectsMeasure));
    // Focusable defaults to false and IsEnabled to true; ClipToBounds is registered without
    // metadata.
    m_pFocusableProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"Focusable", CXTPMarkupBool::MarkupType(), owner, new Metadata(MarkupFalse()));
    m_pIsEnabledProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"IsEnabled", CXTPMarkupBool::MarkupType(), owner, new Metadata(MarkupTrue()));
}

CXTPMarkupUIElement::Visibility CXTPMarkupUIElement::GetVisibility() const
{
    const CXTPMarkupEnum* value = MarkupDynamicCast<CXTPMarkupEnum>(GetValue(m_pVisibilityProperty));
    // A missing or non-enum value reads as visible.
    return value ? static_cast<Visibility>(static_cast<int>(*value)) : visibilityVisible;
}

void CXTPMarkupUIElement::Measure(CXTPMarkupDrawingContext* dc, int availableWidth, int availableHeight)
{
    // Every layout below subtracts margins, frames and siblings from what it is offered: it is
    // offered nothing below 0 and nothing above the limit but the unbounded length itself.
    availableWidth = MarkupOfferedLength(availableWidth);
    availableHeight = MarkupOfferedLength(availableHeight);
    // A collapsed element desires 0x0 and records the offered space. It keeps m_bNeedsRemeasure
    // set, so its first Measure after becoming visible runs even with the same space.
    if (GetVisibility() == visibilityCollapsed) {
        m_szPreviousAvailable = {availableWidth, availableHeight};
        m_bNeedsRemeasure = TRUE;
        m_bNeverMeasured = FALSE;
        m_szDesiredSize = {0, 0};
        return;
    }
    const BOOL forced = dc && dc->IsRemeasureForced();
    // The measure is skipped only when no remeasure is asked for, the element was measured before,
    // the offered space is the same, and the context does not force it. For example, 200x100
    // offered twice with no invalidation skips the second time.
    if (!m_bNeedsRemeasure && !m_bNeverMeasured && m_szPreviousAvailable.cx == availableWidth &&
        m_szPreviousAvailable.cy == availableHeight && !forced)
        return;

    // A fresh measure makes the next Arrange run ArrangeCore even if the rectangle is the same.
    m_bArrangeDirty = TRUE;
    m_bNeverMeasured = FALSE;
    {
        // (a measure that throws must not leave the element marked as measuring for good)
        ScopedValue measuring(m_bMeasureInProgress, TRUE);
        m_szDesiredSize = MeasureCore(dc, availableWidth, availableHeight);
    }
    m_szPreviousAvailable = {availableWidth, availableHeight};
    // While the context forces remeasuring, the flag stays set so the next Measure runs too;
    // otherwise the flag is cleared.
    m_bNeedsRemeasure = dc && dc->IsRemeasureForced();
}

void CXTPMarkupUIElement::Arrange(const RECT& finalRect)
{
    // A collapsed element records its rectangle without ArrangeCore, so its render size and bound
    // rectangle keep their previous values.
    if (GetVisibility() == visibilityCollapsed) {
        m_rcFinalRect = finalRect;
        m_bNeverArranged = FALSE;
        m_bArrangeDirty = FALSE;
        return;
    }
    // An element arranged before any measure is measured first, offered its rectangle's size. The
    // sizes are computed in 64 bits so that extreme coordinates do not wrap.
    if (m_bNeverMeasured) {
        CXTPMarkupDrawingContext dc(m_pMarkupContext);
        Measure(&dc, MarkupOfferedLength(static_cast<long long>(finalRect.right) - finalRect.left),
                MarkupOfferedLength(static_cast<long long>(finalRect.bottom) - finalRect.top));
    }
    // ArrangeCore runs when the element was measured since its last arrange, was never arranged,
    // or got a different rectangle.
    if (m_bArrangeDirty || m_bNeverArranged || !EqualRect(&finalRect, &m_rcFinalRect)) {
        m_bNeverArranged = FALSE;
        {
            ScopedValue arranging(m_bArrangeInProgress, TRUE);
            ArrangeCore(finalRect);
        }
        // The bound rectangle needs the new render size, so it is refreshed after ArrangeCore has
        // run.
        UpdateBoundRect();
    }
    m_rcFinalRect = finalRect;
    m_bArrangeDirty = FALSE;
}

SIZE CXTPMarkupUIElement::MeasureCore(CXTPMarkupDrawingContext*, int, int)
{
    // The base element desires nothing; derived elements override this.
    return SIZE{0, 0};
}

void CXTPMarkupUIElement::ArrangeCore(const RECT& rect)
{
    // Only the render size is set here; the rectangle's position is left to overrides.
    m_szRenderSize = {MarkupClampLength(static_cast<long long>(rect.right) - rect.left),
                      MarkupClampLength(static_cast<long long>(rect.bottom) - rect.top)};
}

BOOL CXTPMarkupUIElement::GetLayoutClip(RECT& clip) const
{
    const Visibility visibility = GetVisibility();
    // Hidden and collapsed elements report an empty clip, which makes Render and InputHitTest skip
    // them and everything under them.
    if (visibility == visibilityHidden || visibility == visibilityCollapsed) {
        SetRectEmpty(&clip);
        return TRUE;
    }
    return FALSE;
}

void CXTPMarkupUIElement::InvalidateVisual()
{
    // The markup context repaints the element's area in its host window; an element built without
    // a context has no window to repaint.
    if (m_pMarkupContext)
        m_pMarkupContext->InvalidateElement(this);
}

void CXTPMarkupVisual::UpdateAncestorBoundRects()
{
    // Ancestors are updated nearest first, so each level unions in the rectangle of the level
    // below, which was just refreshed.
    for (CXTPMarkupVisual* ancestor = GetVisualParent(); ancestor; ancestor = ancestor->GetVisualParent())
        ancestor->UpdateBoundRect();
}

void CXTPMarkupUIElement::InvalidateArrange()
{
    // Ignored while this element's own ArrangeCore runs, and before the first arrange, when there
    // is no rectangle to reuse.
    if (m_bArrangeInProgress || m_bNeverArranged)
        return;
    // The dirty flag forces ArrangeCore even though the same last rectangle is passed again.
    m_bArrangeDirty = TRUE;
    const RECT finalRect = m_rcFinalRect;
    Arrange(finalRect);
    UpdateAncestorBoundRects();
    InvalidateVisual();
}

void CXTPMarkupUIElement::InvalidateMeasure()
{
    // Also while measuring or before the first measure: RemeasureUpward returns at once then, but
    // an override (the text block's) still drops what it cached.
    CXTPMarkupDrawingContext dc(m_pMarkupContext);
    // Uses a fresh context on the element's markup context, so no remeasure is forced unless that
    // context asks for one.
    RemeasureUpward(&dc);
}

void CXTPMarkupUIElement::RemeasureUpward(CXTPMarkupDrawingContext* dc)
{
    // Without a first measure there is no previous space to offer again.
    if (m_bMeasureInProgress || m_bNeverMeasured)
        return;
    const SIZE previous = m_szDesiredSize;
    m_bNeedsRemeasure = TRUE;
    m_bArrangeDirty = TRUE;
    // Measures again in exactly the space that was last offered.
    Measure(dc, m_szPreviousAvailable.cx, m_szPreviousAvailable.cy);
    // An unchanged desired size (80x20 before and after, say) leaves the parent's layout as it is.
    // Only this element re-arranges in its last rectangle and repaints.
    if (previous.cx == m_szDesiredSize.cx && previous.cy == m_szDesiredSize.cy) {
        const RECT finalRect = m_rcFinalRect;
        Arrange(finalRect);
        UpdateAncestorBoundRects();
        InvalidateVisual();
        return;
    }
    // Measure has just cleared these flags. They are set again so that when the parent offers the
    // same space again, this element's Measure is not skipped.
    m_bNeedsRemeasure = TRUE;
    m_bArrangeDirty = TRUE;
    // The climb continues only through UI elements; a visual parent that is not one ends the
    // climb, as the root does.
    if (CXTPMarkupUIElement* parent = MarkupDynamicCast<CXTPMarkupUIElement>(GetVisualParent())) {
        parent->RemeasureUpward(dc);
        return;
    }
    // At the root the markup context repaints the whole host window, which lays the tree out again
    // on its next paint; without a context there is no host to tell.
    if (m_pMarkupContext)
        m_pMarkupContext->InvalidateAll();
}
