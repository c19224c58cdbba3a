/*
 * Gives markup elements their margin, alignment, size and min/max properties and fits them into a
 * box. The layout runs in a fixed order. MeasureCore refreshes m_minMax through UpdateMinMax,
 * calls MeasureOverride and records whether the result had to be cut, together with the uncut
 * size. ArrangeCore then reads those values to size the content through ArrangeOverride and to
 * place it through ComputeAlignmentOffset. GetLayoutClip reads the same state afterwards to build
 * the clip rectangle. OnPropertyChanged turns each property's metadata flags into measure, arrange
 * or render invalidation.
 */
#include "toolkit/markup/XTPMarkupFrameworkElement.h"

#include "toolkit/markup/XTPMarkupConverters.h"
#include "toolkit/markup/XTPMarkupThickness.h"
#include "toolkit/markup/XTPMarkupValues.h"

#include <algorithm>

IMPLEMENT_MARKUPCLASS(L"FrameworkElement", CXTPMarkupFrameworkElement, CXTPMarkupUIElement,
                      &CreateMarkupObject<CXTPMarkupFrameworkElement>, &CXTPMarkupFrameworkElement::RegisterMarkupClass)

CXTPMarkupDependencyProperty* CXTPMarkupFrameworkElement::m_pMarginProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupFrameworkElement::m_pHorizontalAlignmentProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupFrameworkElement::m_pVerticalAlignmentProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupFrameworkElement::m_pWidthProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupFrameworkElement::m_pHeightProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupFrameworkElement::m_pMinWidthProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupFrameworkElement::m_pMinHeightProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupFrameworkElement::m_pMaxWidthProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupFrameworkElement::m_pMaxHeightProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupFrameworkElement::m_pTagProperty = nullptr;

// Margin and the six length properties are flagged as affecting measure, and the two alignments as
// affecting arrange; OnPropertyChanged acts on those flags. Tag is registered without metadata.
void CXTPMarkupFrameworkElement::RegisterMarkupClass()
{
    using Metadata = CXTPMarkupPropertyMetadata;
    CXTPMarkupType* owner = MarkupType();
    const DWORD measure = Metadata::flagAffectsMeasure;
    m_pMarginProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"Margin", CXTPMarkupThickness::MarkupType(), owner, new Metadata(CXTPMarkupThickness::GetDefault(), measure));
    m_pHorizontalAlignmentProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"HorizontalAlignment", CXTPMarkupEnum::MarkupType(), owner,
        new Metadata(nullptr, &MarkupConvertHorizontalAlignment, Metadata::flagAffectsArrange));
    m_pVerticalAlignmentProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"VerticalAlignment", CXTPMarkupEnum::MarkupType(), owner,
        new Metadata(nullptr, &MarkupConvertVerticalAlignment, Metadata::flagAffectsArrange));
    // Each length property gets its own metadata object with the integer type and the
    // MarkupConvertSize converter.
    auto length = [&](const wchar_t* name) {
        return CXTPMarkupDependencyProperty::RegisterProperty(name, CXTPMarkupInt::MarkupType(), owner,
                                                              new Metadata(nullptr, &MarkupConvertSize, measure));
    };
    m_pWidthProperty = length(L"Width");
    m_pHeightProperty = length(L"Height");
    m_pMinWidthProperty = length(L"MinWidth");
    m_pMinHeightProperty = length(L"MinHeight");
    m_pMaxWidthProperty = length(L"MaxWidth");
    m_pMaxHeightProperty = length(L"MaxHeight");
    m_pTagProperty = CXTPMarkupDependencyProperty::RegisterProperty(L"Tag", CXTPMarkupObject::MarkupType(), owner);
}

namespace {

// The integer value of the property, or fallback when it has none.
int GetIntValue(const CXTPMarkupObject* object, CXTPMarkupDependencyProperty* property, int fallback)
{
    // A value of another type fails the cast and also yields the fallback.
    const CXTPMarkupInt* value = MarkupDynamicCast<CXTPMarkupInt>(object->GetValue(property));
    return value ? static_cast<int>(*value) : fallback;
}

int GetEnumValue(const CXTPMarkupObject* object, CXTPMarkupDependencyProperty* property, int fallback)
{
    const CXTPMarkupEnum* value = MarkupDynamicCast<CXTPMarkupEnum>(object->GetValue(property));
    return value ? static_cast<int>(*value) : fallback;
}

} // namespace

// ---- Property access

const CXTPMarkupThickness* CXTPMarkupFrameworkElement::GetMargin() const
{
    // Null when the stored value is not a thickness; every caller below reads null as a margin of
    // 0 on each side.
    return MarkupDynamicCast<CXTPMarkupThickness>(GetValue(m_pMarginProperty));
}

void CXTPMarkupFrameworkElement::SetMargin(int left, int top, int right, int bottom)
{
    SetValue(m_pMarginProperty, new CXTPMarkupThickness(left, top, right, bottom));
}

void CXTPMarkupFrameworkElement::SetWidth(int width)
{
    SetValue(m_pWidthProperty, new CXTPMarkupInt(width));
}

void CXTPMarkupFrameworkElement::SetHeight(int height)
{
    SetValue(m_pHeightProperty, new CXTPMarkupInt(height));
}

void CXTPMarkupFrameworkElement::SetMinWidth(int width)
{
    SetValue(m_pMinWidthProperty, new CXTPMarkupInt(width));
}

void CXTPMarkupFrameworkElement::SetMinHeight(int height)
{
    SetValue(m_pMinHeightProperty, new CXTPMarkupInt(height));
}

void CXTPMarkupFrameworkElement::SetMaxWidth(int width)
{
    SetValue(m_pMaxWidthProperty, new CXTPMarkupInt(width));
}

void CXTPMarkupFrameworkElement::SetMaxHeight(int height)
{
    SetValue(m_pMaxHeightProperty, new CXTPMarkupInt(height));
}

void CXTPMarkupFrameworkElement::SetHorizontalAlignment(HorizontalAlignment alignment)
{
    SetValue(m_pHorizontalAlignmentProperty, CreateMarkupEnum(alignment));
}

void CXTPMarkupFrameworkElement::SetVerticalAlignment(VerticalAlignment alignment)
{
    SetValue(m_pVerticalAlignmentProperty, CreateMarkupEnum(alignment));
}

CXTPMarkupFrameworkElement::HorizontalAlignment CXTPMarkupFrameworkElement::GetHorizontalAlignment() const
{
    // An unset alignment reads as stretch; the vertical getter below does the same with
    // alignVStretch.
    return static_cast<HorizontalAlignment>(GetEnumValue(this, m_pHorizontalAlignmentProperty, alignStretch));
}

CXTPMarkupFrameworkElement::VerticalAlignment CXTPMarkupFrameworkElement::GetVerticalAlignment() const
{
    return static_cast<VerticalAlignment>(GetEnumValue(this, m_pVerticalAlignmentProperty, alignVStretch));
}

// ---- Layout

SIZE CXTPMarkupFrameworkElement::MeasureOverride(CXTPMarkupDrawingContext*, int, int)
{
    // The base element asks for no room; derived elements with content replace this.
    return SIZE{0, 0};
}

SIZE CXTPMarkupFrameworkElement::ArrangeOverride(int finalWidth, int finalHeight)
{
    // The base element takes all the room it is given.
    return SIZE{finalWidth, finalHeight};
}

void CXTPMarkupFrameworkElement::UpdateMinMax()
{
    // Width and Height "Auto" arrive as the unbounded length and mean unset.
    // Every size and minimum is held to 0 .. what a window can be, and a maximum to 0 .. unbounded:
    // a document's "-2147483648" would otherwise become a maximum below 0, which the layout
    // subtracts from its boxes (alignment offsets, the space offered to the content).
    auto length = [](int value) { return std::clamp(value, 0, XTP_MARKUP_UNBOUNDED_LIMIT); };
    auto maximum = [](int value) { return IsMarkupUnbounded(value) ? XTP_MARKUP_UNBOUNDED : std::max(value, 0); };
    // Worked example: Height 50, MinHeight 80 and MaxHeight 60 give a maximum of max(80, min(50,
    // 60)) = 80 and a minimum of max(80, min(80, 50)) = 80. The minimum outweighs both the set
    // size and the maximum. A Height equal to the unbounded value counts as unset.
    int height = GetIntValue(this, m_pHeightProperty, XTP_MARKUP_UNBOUNDED);
    const bool heightSet = height != XTP_MARKUP_UNBOUNDED;
    height = length(height);
    const int minHeight = length(GetIntValue(this, m_pMinHeightProperty, 0));
    const int maxHeight = maximum(GetIntValue(this, m_pMaxHeightProperty, XTP_MARKUP_UNBOUNDED));
    // With Height set, both bounds collapse onto it once it is held within MinHeight..MaxHeight;
    // unset, the bounds are just the minimum and the maximum.
    m_minMax.maxHeight = std::max(minHeight, std::min(heightSet ? height : XTP_MARKUP_UNBOUNDED, maxHeight));
    m_minMax.minHeight = std::max(minHeight, std::min(m_minMax.maxHeight, heightSet ? height : 0));

    int width = GetIntValue(this, m_pWidthProperty, XTP_MARKUP_UNBOUNDED);
    const bool widthSet = width != XTP_MARKUP_UNBOUNDED;
    width = length(width);
    const int minWidth = length(GetIntValue(this, m_pMinWidthProperty, 0));
    const int maxWidth = maximum(GetIntValue(this, m_pMaxWidthProperty, XTP_MARKUP_UNBOUNDED));
    m_minMax.maxWidth = std::max(minWidth, std::min(widthSet ? width : XTP_MARKUP_UNBOUNDED, maxWidth));
    m_minMax.minWidth = std::max(minWidth, std::min(m_minMax.maxWidth, widthSet ? width : 0));
}

SIZE CXTPMarkupFrameworkElement::MeasureCore(CXTPMarkupDrawingContext* dc, int availableWidth, int availableHeight)
{
    const CXTPMarkupThickness* margin = GetMargin();
    const int marginWidth = margin ? margin->GetLeft() + margin->GetRight() : 0;
    const int marginHeight = margin ? margin->GetTop() + margin->GetBottom() : 0;

    // A margin sum below the negative limit leaves the content unbounded space; otherwise
    // MarkupRemainingLength works out the offered length less the margins.
    auto space = [](int offered, int marginSum) {
        if (marginSum < -XTP_MARKUP_UNBOUNDED_LIMIT)
            return XTP_MARKUP_UNBOUNDED;
        return MarkupRemainingLength(offered, marginSum);
    };
    const int spaceWidth = space(availableWidth, marginWidth);
    const int spaceHeight = space(availableHeight, marginHeight);

    // This must run before the content size is worked out below, and it also fixes the bounds that
    // ArrangeCore and GetLayoutClip read later.
    UpdateMinMax();

    // The space offered to the content is held to min..max, and the minimum wins. Offered 300 with
    // min 0 and max 200, the content is offered 200.
    const int contentWidth = std::max(m_minMax.minWidth, std::min(spaceWidth, m_minMax.maxWidth));
    const int contentHeight = std::max(m_minMax.minHeight, std::min(spaceHeight, m_minMax.maxHeight));

    const SIZE size = MeasureOverride(dc, contentWidth, contentHeight);
    // The content's wish raised to the minimum; when anything below cuts it, ArrangeCore lays the
    // content out at this size instead.
    const SIZE unclipped = {std::max(size.cx, static_cast<LONG>(m_minMax.minWidth)),
                            std::max(size.cy, static_cast<LONG>(m_minMax.minHeight))};

    bool clipped = false;
    LONG width = unclipped.cx;
    LONG height = unclipped.cy;
    // Capping at the maximum marks the element for clipping.
    if (width > m_minMax.maxWidth) {
        width = m_minMax.maxWidth;
        clipped = true;
    }
    if (height > m_minMax.maxHeight) {
        height = m_minMax.maxHeight;
        clipped = true;
    }
    // Summed wide: unbounded content plus a margin must not wrap round.
    long long resultWidth = static_cast<long long>(width) + marginWidth;
    long long resultHeight = static_cast<long long>(height) + marginHeight;
    // Offered unbounded space, the content and its margins are still no larger than a window.
    const long long limitWidth = std::min<long long>(availableWidth, XTP_MARKUP_UNBOUNDED_LIMIT);
    const long long limitHeight = std::min<long long>(availableHeight, XTP_MARKUP_UNBOUNDED_LIMIT);
    if (resultWidth > limitWidth) {
        resultWidth = limitWidth;
        clipped = true;
    }
    if (resultHeight > limitHeight) {
        resultHeight = limitHeight;
        clipped = true;
    }

    // Both flags are reset on every measure, so an earlier clipped layout does not linger.
    m_bNeedsClipBounds = FALSE;
    m_bUnclippedDesiredSizeValid = FALSE;
    // A negative result comes from negative margins larger than the content: 100 wide with margins
    // summing to -150 gives -50. That result is reported as 0, and the uncut size is kept.
    if (clipped || resultWidth < 0 || resultHeight < 0) {
        m_bNeedsClipBounds = TRUE;
        m_bUnclippedDesiredSizeValid = TRUE;
        m_szUnclippedDesiredSize = unclipped;
    }
    return SIZE{static_cast<LONG>(std::max(0LL, resultWidth)), static_cast<LONG>(std::max(0LL, resultHeight))};
}

void CXTPMarkupFrameworkElement::ArrangeCore(const RECT& rect)
{
    const CXTPMarkupThickness* margin = GetMargin();
    const int marginLeft = margin ? margin->GetLeft() : 0;
    const int marginTop = margin ? margin->GetTop() : 0;
    const int marginWidth = margin ? margin->GetLeft() + margin->GetRight() : 0;
    const int marginHeight = margin ? margin->GetTop() + margin->GetBottom() : 0;
    // The box extent is worked out in 64 bits and clamped, so a rectangle spanning the whole int
    // range cannot wrap.
    const int rectWidth = MarkupClampLength(static_cast<long long>(rect.right) - rect.left);
    const int rectHeight = MarkupClampLength(static_cast<long long>(rect.bottom) - rect.top);

    // A negative margin widens the space: held to what a window can be.
    int arrangeWidth = std::max(0, MarkupClampLength(static_cast<long long>(rectWidth) - marginWidth));
    int arrangeHeight = std::max(0, MarkupClampLength(static_cast<long long>(rectHeight) - marginHeight));

    // Without a saved uncut size, the desired size less the margins is taken as the content's
    // wish.
    SIZE unclipped = m_bUnclippedDesiredSizeValid
                         ? m_szUnclippedDesiredSize
                         : SIZE{m_szDesiredSize.cx - marginWidth, m_szDesiredSize.cy - marginHeight};

    // The content is never arranged smaller than it asked; a box too small for it means the
    // element must be clipped.
    if (arrangeWidth < unclipped.cx) {
        m_bNeedsClipBounds = TRUE;
        arrangeWidth = unclipped.cx;
    }
    if (arrangeHeight < unclipped.cy) {
        m_bNeedsClipBounds = TRUE;
        arrangeHeight = unclipped.cy;
    }
    // Content that is not stretched takes only what it asked for, whatever room the box gives.
    if (GetHorizontalAlignment() != alignStretch)
        arrangeWidth = unclipped.cx;
    if (GetVerticalAlignment() != alignVStretch)
        arrangeHeight = unclipped.cy;

    // The maximum cannot cut below the content's own wish. For example, with a wish of 120, a
    // maximum of 100 and a stretched width of 300, the arrange width becomes 120, and clipping to
    // 100 is left to GetLayoutClip.
    const int effectiveMaxWidth = std::max(static_cast<int>(unclipped.cx), m_minMax.maxWidth);
    if (effectiveMaxWidth < arrangeWidth) {
        m_bNeedsClipBounds = TRUE;
        arrangeWidth = effectiveMaxWidth;
    }
    const int effectiveMaxHeight = std::max(static_cast<int>(unclipped.cy), m_minMax.maxHeight);
    if (effectiveMaxHeight < arrangeHeight) {
        m_bNeedsClipBounds = TRUE;
        arrangeHeight = effectiveMaxHeight;
    }

    // The content is offered 0 .. what a window can be (a desired size less a margin larger than
    // it is below 0).
    m_szRenderSize = ArrangeOverride(std::clamp(arrangeWidth, 0, XTP_MARKUP_UNBOUNDED_LIMIT),
                                     std::clamp(arrangeHeight, 0, XTP_MARKUP_UNBOUNDED_LIMIT));

    // The ink and the client box are both in 0 .. the limit, so the alignment offsets between them
    // cannot wrap.
    const int inkWidth = std::clamp(static_cast<int>(std::min<LONG>(m_szRenderSize.cx, m_minMax.maxWidth)), 0,
                                    XTP_MARKUP_UNBOUNDED_LIMIT);
    const int inkHeight = std::clamp(static_cast<int>(std::min<LONG>(m_szRenderSize.cy, m_minMax.maxHeight)), 0,
                                     XTP_MARKUP_UNBOUNDED_LIMIT);
    // A render size beyond the maximum shows only up to the maximum, so it needs a clip.
    if (m_szRenderSize.cx > m_minMax.maxWidth || m_szRenderSize.cy > m_minMax.maxHeight)
        m_bNeedsClipBounds = TRUE;

    // The box the content is aligned in: the rectangle less its margins, before any growth to fit
    // the content.
    const int clientWidth = std::max(0, MarkupClampLength(static_cast<long long>(rectWidth) - marginWidth));
    const int clientHeight = std::max(0, MarkupClampLength(static_cast<long long>(rectHeight) - marginHeight));
    if (clientWidth < inkWidth || clientHeight < inkHeight)
        m_bNeedsClipBounds = TRUE;

    // Alignment uses the ink (the render size capped at the maximum), so content cut by its
    // maximum is placed by its visible part.
    const POINT offset = ComputeAlignmentOffset(clientWidth, clientHeight, inkWidth, inkHeight);
    // The element's position in its parent: rectangle origin plus near margins plus alignment
    // offset, clamped against wrapping.
    m_ptVisualOffset = {MarkupClampLength(static_cast<long long>(rect.left) + marginLeft + offset.x),
                        MarkupClampLength(static_cast<long long>(rect.top) + marginTop + offset.y)};
}

// Stretched ink that fits is centred: a box 100 wide with ink 60 gives 20. Right alignment gives
// 100 - 60 = 40. Centred ink wider than its box gets a negative offset: ink 140 gives -20.
POINT CXTPMarkupFrameworkElement::ComputeAlignmentOffset(int clientWidth, int clientHeight, int inkWidth,
                                                         int inkHeight) const
{
    int horizontal = GetHorizontalAlignment();
    int vertical = GetVerticalAlignment();
    // Stretched content wider than its box starts at the near edge and is clipped at the far one.
    if (horizontal == alignStretch && inkWidth > clientWidth)
        horizontal = alignLeft;
    if (vertical == alignVStretch && inkHeight > clientHeight)
        vertical = alignTop;

    POINT offset = {0, 0};
    if (horizontal == alignCenter || horizontal == alignStretch)
        offset.x = (clientWidth - inkWidth) / 2;
    else if (horizontal == alignRight)
        offset.x = clientWidth - inkWidth;
    if (vertical == alignVCenter || vertical == alignVStretch)
        offset.y = (clientHeight - inkHeight) / 2;
    else if (vertical == alignBottom)
        offset.y = clientHeight - inkHeight;
    return offset;
}

// A clip from the base element takes precedence; otherwise the element clips only when
// ClipToBounds is on or layout marked it as cut.
BOOL CXTPMarkupFrameworkElement::GetLayoutClip(RECT& clip) const
{
    if (CXTPMarkupUIElement::GetLayoutClip(clip))
        return TRUE;
    const CXTPMarkupBool* clipValue = MarkupDynamicCast<CXTPMarkupBool>(GetValue(m_pClipToBoundsProperty));
    const bool clipToBounds = clipValue && static_cast<BOOL>(*clipValue);
    if (!clipToBounds && !m_bNeedsClipBounds)
        return FALSE;

    const int renderWidth = m_szRenderSize.cx;
    const int renderHeight = m_szRenderSize.cy;
    // An unbounded maximum limits nothing, so the render size serves as the limit.
    const int limitWidth = m_minMax.maxWidth != XTP_MARKUP_UNBOUNDED ? m_minMax.maxWidth : renderWidth;
    const int limitHeight = m_minMax.maxHeight != XTP_MARKUP_UNBOUNDED ? m_minMax.maxHeight : renderHeight;
    // The maximum clips when ClipToBounds is on or when the render size exceeds it.
    const bool maxClip = clipToBounds || limitWidth < renderWidth || limitHeight < renderHeight;

    // (as in ArrangeCore: ink and client box in 0 .. the limit, so that the offsets cannot wrap)
    const int inkWidth = std::clamp(std::min(renderWidth, m_minMax.maxWidth), 0, XTP_MARKUP_UNBOUNDED_LIMIT);
    const int inkHeight = std::clamp(std::min(renderHeight, m_minMax.maxHeight), 0, XTP_MARKUP_UNBOUNDED_LIMIT);
    const CXTPMarkupThickness* margin = GetMargin();
    const long long marginWidth = margin ? static_cast<long long>(margin->GetLeft()) + margin->GetRight() : 0;
    const long long marginHeight = margin ? static_cast<long long>(margin->GetTop()) + margin->GetBottom() : 0;
    const int clientWidth = std::max(
        0, MarkupClampLength(static_cast<long long>(m_rcFinalRect.right) - m_rcFinalRect.left - marginWidth));
    const int clientHeight = std::max(
        0, MarkupClampLength(static_cast<long long>(m_rcFinalRect.bottom) - m_rcFinalRect.top - marginHeight));
    // The client box clips when ClipToBounds is on or when the ink is larger than the box.
    const bool clientClip = clipToBounds || clientWidth < inkWidth || clientHeight < inkHeight;

    if (!maxClip && !clientClip)
        return FALSE;
    const RECT limitRect = {0, 0, limitWidth, limitHeight};
    // With only the maximum clipping, the clip is the limit rectangle at the element's own origin.
    if (!clientClip) {
        clip = limitRect;
        return TRUE;
    }
    const POINT offset = ComputeAlignmentOffset(clientWidth, clientHeight, inkWidth, inkHeight);
    // The client box in the element's own coordinates, moved back by the alignment offset. For
    // centred ink 140 wide in a box 100 wide, the offset is -20 and the clip runs from 20 to 120.
    clip = {-offset.x, -offset.y, clientWidth - offset.x, clientHeight - offset.y};
    // Clipped by both the maximum and the client box, only their overlap stays visible.
    if (maxClip)
        IntersectRect(&clip, &clip, &limitRect);
    return TRUE;
}

// The base handler and the triggers run before the invalidations. A null property carries no flags
// and invalidates nothing here.
void CXTPMarkupFrameworkElement::OnPropertyChanged(CXTPMarkupDependencyProperty* property, CXTPMarkupObject* oldValue,
                                                   CXTPMarkupObject* newValue)
{
    CXTPMarkupUIElement::OnPropertyChanged(property, oldValue, newValue);
    UpdateTriggers(property, newValue);
    const DWORD flags = property ? property->GetFlags() : 0;
    if (flags & CXTPMarkupPropertyMetadata::flagAffectsMeasure)
        InvalidateMeasure();
    if (flags & CXTPMarkupPropertyMetadata::flagAffectsArrange)
        InvalidateArrange();
    if (flags & CXTPMarkupPropertyMetadata::flagAffectsRender)
        InvalidateVisual();
}
