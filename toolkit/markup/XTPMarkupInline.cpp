/*
 * Implements the inline text model of the markup engine: runs of text, spans that nest other
 * inlines, line breaks, hyperlinks, and containers that place a UI element inside text. Text
 * elements register inherited font and brush properties. A run turns these into a LOGFONTW, caches
 * a font from the context in PrepareMeasure, and then measures and draws pieces of its text
 * between positions, which are raw pointers into its string buffer. Inline collections keep each
 * item's index in step, so GetNextInline can walk a span tree in reading order. Changes are passed
 * on as invalidations to the nearest framework element ancestor, since content elements have no
 * layout of their own.
 */
#include "toolkit/markup/XTPMarkupInline.h"

#include "toolkit/foundation/XTPOsVersion.h"
#include "toolkit/markup/XTPMarkupBrush.h"
#include "toolkit/markup/XTPMarkupBuilder.h"
#include "toolkit/markup/XTPMarkupButton.h"
#include "toolkit/markup/XTPMarkupContext.h"
#include "toolkit/markup/XTPMarkupConverters.h"
#include "toolkit/markup/XTPMarkupDrawingContext.h"
#include "toolkit/markup/XTPMarkupStyle.h"
#include "toolkit/markup/XTPMarkupValues.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

// Each entry ties a tag name, a class, its base, a factory and a registration hook. Inline has
// neither a tag name nor a factory, and InlineCollection has a factory but no tag name.
IMPLEMENT_MARKUPCLASS(L"FrameworkContentElement", CXTPMarkupFrameworkContentElement, CXTPMarkupInputElement,
                      &CreateMarkupObject<CXTPMarkupFrameworkContentElement>,
                      &CXTPMarkupFrameworkContentElement::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"TextElement", CXTPMarkupTextElement, CXTPMarkupFrameworkContentElement,
                      &CreateMarkupObject<CXTPMarkupTextElement>, &CXTPMarkupTextElement::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(nullptr, CXTPMarkupInline, CXTPMarkupTextElement, nullptr, &CXTPMarkupInline::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"Run", CXTPMarkupRun, CXTPMarkupInline, &CreateMarkupObject<CXTPMarkupRun>,
                      &CXTPMarkupRun::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"LineBreak", CXTPMarkupLineBreak, CXTPMarkupRun, &CreateMarkupObject<CXTPMarkupLineBreak>, nullptr)
IMPLEMENT_MARKUPCLASS(nullptr, CXTPMarkupInlineCollection, CXTPMarkupCollection,
                      &CreateMarkupObject<CXTPMarkupInlineCollection>, nullptr)
IMPLEMENT_MARKUPCLASS(L"Span", CXTPMarkupSpan, CXTPMarkupInline, &CreateMarkupObject<CXTPMarkupSpan>, nullptr)
IMPLEMENT_MARKUPCLASS(L"Bold", CXTPMarkupBold, CXTPMarkupSpan, &CreateMarkupObject<CXTPMarkupBold>, nullptr)
IMPLEMENT_MARKUPCLASS(L"Italic", CXTPMarkupItalic, CXTPMarkupSpan, &CreateMarkupObject<CXTPMarkupItalic>, nullptr)
IMPLEMENT_MARKUPCLASS(L"Underline", CXTPMarkupUnderline, CXTPMarkupSpan, &CreateMarkupObject<CXTPMarkupUnderline>,
                      nullptr)
IMPLEMENT_MARKUPCLASS(L"Hyperlink", CXTPMarkupHyperlink, CXTPMarkupSpan, &CreateMarkupObject<CXTPMarkupHyperlink>,
                      &CXTPMarkupHyperlink::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"InlineUIContainer", CXTPMarkupInlineUIContainer, CXTPMarkupInline,
                      &CreateMarkupObject<CXTPMarkupInlineUIContainer>, nullptr)

CXTPMarkupDependencyProperty* CXTPMarkupTextElement::m_pBackgroundProperty = nullptr;
// Every property pointer stays null until its class's RegisterMarkupClass runs. The getters and
// setters below pass these pointers straight to GetValue and SetValue.
CXTPMarkupDependencyProperty* CXTPMarkupTextElement::m_pForegroundProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupTextElement::m_pFontSizeProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupTextElement::m_pFontWeightProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupTextElement::m_pFontFamilyProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupTextElement::m_pFontStyleProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupTextElement::m_pTextDecorationsProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupTextElement::m_pFontQualityProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupTextElement::m_pFontCharsetProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupInline::m_pBaselineAlignmentProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupRun::m_pTextProperty = nullptr;
// Filled by Hyperlink registration with the button's Click event, added under the link's type,
// rather than a separate event.
CXTPMarkupRoutedEvent* CXTPMarkupHyperlink::m_pClickEvent = nullptr;

namespace {

// Yields null both when the property has no value and when its value is not an int, so callers
// keep their default in either case.
const CXTPMarkupInt* GetInt(const CXTPMarkupObject* object, CXTPMarkupDependencyProperty* property)
{
    return MarkupDynamicCast<CXTPMarkupInt>(object->GetValue(property));
}

// Same as GetInt for enum values: null for unset or for any other type.
const CXTPMarkupEnum* GetEnum(const CXTPMarkupObject* object, CXTPMarkupDependencyProperty* property)
{
    return MarkupDynamicCast<CXTPMarkupEnum>(object->GetValue(property));
}

// Objects made for content go through the build's context (or the owner's, outside a build) so
// that they are bound to it like everything else in the document.
CXTPMarkupObject* CreateContentObject(CXTPMarkupBuilder* builder, CXTPMarkupInputElement* owner, CXTPMarkupType* type)
{
    // A build in progress wins over the owner's context; with neither, the type makes a bare
    // object bound to no context.
    if (builder)
        return builder->CreateObject(type);
    if (owner && owner->GetMarkupContext())
        return owner->GetMarkupContext()->CreateObject(type);
    return type->CreateObject();
}

// Positions of a run are wchar_t addresses cast to MarkupTextPosition; both the no-position marker
// and 0 come back as null, so callers test one pointer.
const wchar_t* CharPointer(MarkupTextPosition position)
{
    return position == XTP_MARKUP_NO_POSITION || position == 0 ? nullptr
                                                               : reinterpret_cast<const wchar_t*>(position);
}

// Returns 0 for a null position, which none of the character tests below accept, so they all
// answer FALSE there.
wchar_t CharAt(MarkupTextPosition position)
{
    const wchar_t* p = CharPointer(position);
    return p ? *p : 0;
}

// Content elements do no layout themselves; only the nearest framework element ancestor can be
// asked to measure again.
void InvalidateFrameworkParent(const CXTPMarkupFrameworkContentElement* element)
{
    if (CXTPMarkupFrameworkElement* parent = element->GetParentFrameworkElement())
        parent->InvalidateMeasure();
}

} // namespace

void MarkupSetFaceName(LOGFONTW& lf, const wchar_t* face)
{
    // A null face leaves lfFaceName untouched.
    if (!face)
        return;
    const size_t length = wcslen(face);
    // A cut name could select an unrelated font: a name that does not fit keeps the default face.
    if (length >= LF_FACESIZE)
        return;
    // Clearing all LF_FACESIZE slots before copying keeps the name terminated. With LF_FACESIZE of
    // 32, a 31-character name fits and a 32-character one is refused above.
    wmemset(lf.lfFaceName, 0, LF_FACESIZE);
    wmemcpy(lf.lfFaceName, face, length);
}

// ---- Framework content elements and text elements

void CXTPMarkupFrameworkContentElement::RegisterMarkupClass()
{
    // Framework element properties are registered first, because the Tag property pointer read
    // next is only set by that registration.
    CXTPMarkupType::RegisterProperties(CXTPMarkupFrameworkElement::MarkupType());
    CXTPMarkupFrameworkElement::m_pTagProperty->AddOwner(MarkupType());
}

CXTPMarkupFrameworkElement* CXTPMarkupFrameworkContentElement::GetParentFrameworkElement() const
{
    // Walks past content ancestors such as spans and inline collections until it meets a framework
    // element. A detached element yields null.
    for (CXTPMarkupObject* walk = GetLogicalParent(); walk; walk = walk->GetLogicalParent()) {
        if (CXTPMarkupFrameworkElement* element = MarkupDynamicCast<CXTPMarkupFrameworkElement>(walk))
            return element;
    }
    return nullptr;
}

CXTPMarkupInputElement* CXTPMarkupFrameworkContentElement::InputHitTest(int, int) const
{
    // Coordinates are ignored: once the layout routes a hit to this element, the element itself is
    // the target.
    return const_cast<CXTPMarkupFrameworkContentElement*>(this);
}

void CXTPMarkupFrameworkContentElement::OnPropertyChanged(CXTPMarkupDependencyProperty* property,
                                                          CXTPMarkupObject* oldValue, CXTPMarkupObject* newValue)
{
    CXTPMarkupInputElement::OnPropertyChanged(property, oldValue, newValue);
    // Triggers are updated before any invalidation, so setters that a trigger applies are in place
    // when the parent lays out or paints again.
    UpdateTriggers(property, newValue);
    CXTPMarkupFrameworkElement* parent = GetParentFrameworkElement();
    // A null property gives no flags, and so no invalidation.
    const DWORD flags = property ? property->GetFlags() : 0;
    if (!parent)
        return;
    // The three flags are tested independently, so one change can invalidate measure, arrange and
    // paint together.
    if (flags & CXTPMarkupPropertyMetadata::flagAffectsMeasure)
        parent->InvalidateMeasure();
    if (flags & CXTPMarkupPropertyMetadata::flagAffectsArrange)
        parent->InvalidateArrange();
    if (flags & CXTPMarkupPropertyMetadata::flagAffectsRender)
        parent->InvalidateVisual();
}

void CXTPMarkupTextElement::RegisterMarkupClass()
{
    using Metadata = CXTPMarkupPropertyMetadata;
    CXTPMarkupType* owner = MarkupType();
    // Brushes, decorations, quality and charset only force a repaint. Size, weight, family and
    // style change text extents, so they force a new measure. All of them are inherited down the
    // element tree.
    const DWORD inheritsRender = Metadata::flagInherited | Metadata::flagAffectsRender;
    const DWORD inheritsMeasure = Metadata::flagInherited | Metadata::flagAffectsMeasure;
    auto attach = [&](const wchar_t* name, CXTPMarkupType* type, Metadata* metadata) {
        // Registered as attached, so these properties can be set on elements of other types and
        // still be found by inheritance.
        return CXTPMarkupDependencyProperty::RegisterAttached(name, type, owner, metadata);
    };
    m_pBackgroundProperty = attach(L"Background", CXTPMarkupBrush::MarkupType(), new Metadata(nullptr, inheritsRender));
    m_pForegroundProperty = attach(L"Foreground", CXTPMarkupBrush::MarkupType(), new Metadata(nullptr, inheritsRender));
    m_pFontSizeProperty =
        attach(L"FontSize", CXTPMarkupInt::MarkupType(), new Metadata(nullptr, &MarkupConvertSize, inheritsMeasure));
    m_pFontWeightProperty = attach(L"FontWeight", CXTPMarkupEnum::MarkupType(),
                                   new Metadata(nullptr, &MarkupConvertFontWeight, inheritsMeasure));
    m_pFontFamilyProperty = attach(L"FontFamily", CXTPMarkupString::MarkupType(), new Metadata(nullptr, inheritsMeasure));
    m_pFontStyleProperty = attach(L"FontStyle", CXTPMarkupEnum::MarkupType(),
                                  new Metadata(nullptr, &MarkupConvertFontStyle, inheritsMeasure));
    m_pTextDecorationsProperty = attach(L"TextDecorations", CXTPMarkupEnum::MarkupType(),
                                        new Metadata(nullptr, &MarkupConvertTextDecorations, inheritsRender));
    m_pFontQualityProperty = attach(L"FontQuality", CXTPMarkupEnum::MarkupType(),
                                    new Metadata(nullptr, &MarkupConvertFontQuality, inheritsRender));
    m_pFontCharsetProperty = attach(L"FontCharset", CXTPMarkupInt::MarkupType(), new Metadata(nullptr, inheritsRender));
}

void CXTPMarkupTextElement::SetFontWeight(int weight)
{
    // Stored as an enum so GetLogFont reads it with GetEnum, the same way as a parsed FontWeight
    // attribute.
    SetValue(m_pFontWeightProperty, CreateMarkupEnum(weight));
}

void CXTPMarkupTextElement::SetFontStyle(int style)
{
    SetValue(m_pFontStyleProperty, CreateMarkupEnum(style));
}

void CXTPMarkupTextElement::SetTextDecorations(int decorations)
{
    SetValue(m_pTextDecorationsProperty, CreateMarkupEnum(decorations));
}

CXTPMarkupBrush* CXTPMarkupTextElement::GetBackground() const
{
    return MarkupDynamicCast<CXTPMarkupBrush>(GetValue(m_pBackgroundProperty));
}

CXTPMarkupBrush* CXTPMarkupTextElement::GetForeground() const
{
    return MarkupDynamicCast<CXTPMarkupBrush>(GetValue(m_pForegroundProperty));
}

// ---- Inlines

void CXTPMarkupInline::RegisterMarkupClass()
{
    // Only arrange is flagged: moving text up or down within a line leaves its measured size
    // unchanged.
    m_pBaselineAlignmentProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"BaselineAlignment", CXTPMarkupEnum::MarkupType(), MarkupType(),
        new CXTPMarkupPropertyMetadata(nullptr, &MarkupConvertBaselineAlignment,
                                       CXTPMarkupPropertyMetadata::flagAffectsArrange));
}

CXTPMarkupInline* CXTPMarkupInline::GetFirstInline() const
{
    // A leaf inline is its own first inline; Span overrides this to descend into its children.
    return const_cast<CXTPMarkupInline*>(this);
}

SIZE CXTPMarkupInline::MeasureRange(CXTPMarkupDrawingContext*, MarkupTextPosition, MarkupTextPosition)
{
    // Base inlines have no content to measure, so any range is empty.
    return SIZE{0, 0};
}

CXTPMarkupInline::BaselineAlignment CXTPMarkupInline::GetBaselineAlignment() const
{
    const CXTPMarkupEnum* value = GetEnum(this, m_pBaselineAlignmentProperty);
    // An unset alignment means baselineBaseline.
    return value ? static_cast<BaselineAlignment>(static_cast<int>(*value)) : baselineBaseline;
}

// Example: a span holds runs A and B and is followed by run C. From B, index 1 + 1 reaches the
// count of 2, so the walk climbs to the span (index 0) and returns C's first inline. Null is
// returned at the end of the outermost collection, or when a collection's parent is no span.
CXTPMarkupInline* CXTPMarkupInline::GetNextInline() const
{
    const CXTPMarkupInline* current = this;
    for (;;) {
        CXTPMarkupInlineCollection* collection = MarkupDynamicCast<CXTPMarkupInlineCollection>(current->GetLogicalParent());
        if (!collection)
            return nullptr;
        const int next = current->m_nIndex + 1;
        // The next sibling may itself be a span, so GetFirstInline descends to its first leaf, or
        // returns the span itself when it is empty.
        if (next > 0 && next < collection->GetCount())
            return collection->GetInline(next)->GetFirstInline();
        CXTPMarkupSpan* span = MarkupDynamicCast<CXTPMarkupSpan>(collection->GetLogicalParent());
        if (!span)
            return nullptr;
        current = span;
    }
}

// ---- Runs

void CXTPMarkupRun::RegisterMarkupClass()
{
    m_pTextProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"Text", CXTPMarkupString::MarkupType(), MarkupType(),
        new CXTPMarkupPropertyMetadata(nullptr, CXTPMarkupPropertyMetadata::flagAffectsMeasure));
}

CXTPMarkupRun::~CXTPMarkupRun()
{
    // Both references may still be held here if OnFinalRelease did not run first.
    MarkupRelease(m_pFont);
    MarkupRelease(m_pPositionText);
}

void CXTPMarkupRun::OnFinalRelease()
{
    // The font belongs to the context's cache: it goes before the element lets its context go.
    MarkupRelease(m_pFont);
    MarkupRelease(m_pPositionText);
    CXTPMarkupInline::OnFinalRelease();
}

// The string is handed straight to SetValue; the const wchar_t* overload below wraps raw text
// first.
void CXTPMarkupRun::SetText(CXTPMarkupString* text)
{
    SetValue(m_pTextProperty, text);
}

void CXTPMarkupRun::SetText(const wchar_t* text)
{
    // Null text clears the property rather than storing an empty string.
    SetValue(m_pTextProperty, text ? CreateMarkupString(text) : nullptr);
}

const wchar_t* CXTPMarkupRun::GetText() const
{
    const CXTPMarkupString* text = MarkupDynamicCast<CXTPMarkupString>(GetValue(m_pTextProperty));
    return text ? text->GetBuffer() : nullptr;
}

void CXTPMarkupRun::SetContentObject(CXTPMarkupBuilder* builder, CXTPMarkupObject* content)
{
    // Plain string content becomes the run's Text. Anything else goes to the base class.
    if (CXTPMarkupString* text = MarkupDynamicCast<CXTPMarkupString>(content)) {
        SetText(text);
        return;
    }
    CXTPMarkupInline::SetContentObject(builder, content);
}

BOOL CXTPMarkupRun::HasContentObject() const
{
    // Only a locally set Text counts; text reached through GetValue from elsewhere does not.
    return CXTPMarkupObject::GetLocalValue(m_pTextProperty) != nullptr;
}

MarkupTextPosition CXTPMarkupRun::GetFirstPosition() const
{
    CXTPMarkupString* text = MarkupDynamicCast<CXTPMarkupString>(GetValue(m_pTextProperty));
    // An empty or missing text yields no positions, so the layout sees nothing to place for this
    // run.
    if (!text || text->GetLength() == 0)
        return XTP_MARKUP_NO_POSITION;
    // Positions are pointers into this buffer. Holding a reference to the string keeps that buffer
    // alive while positions are in use, even if Text is replaced later.
    if (text != m_pPositionText) {
        text->AddRef();
        MarkupRelease(m_pPositionText);
        m_pPositionText = text;
    }
    // For "ab" the positions are &a, &b, then the terminator, which serves as the exclusive end of
    // the last range. GetNextPosition on the terminator yields no position.
    return reinterpret_cast<MarkupTextPosition>(text->GetBuffer());
}

// A high surrogate is always followed by at least the terminator, so reading p[1] stays inside the
// string.
MarkupTextPosition CXTPMarkupRun::GetNextPosition(MarkupTextPosition position) const
{
    const wchar_t* p = CharPointer(position);
    if (!p || *p == 0)
        return XTP_MARKUP_NO_POSITION;
    // Both halves of a surrogate pair make one position.
    const int step = IS_HIGH_SURROGATE(p[0]) && IS_LOW_SURROGATE(p[1]) ? 2 : 1;
    return reinterpret_cast<MarkupTextPosition>(p + step);
}

BOOL CXTPMarkupRun::IsWordBreakPosition(MarkupTextPosition position) const
{
    const wchar_t ch = CharAt(position);
    // A word may break before a tab, a newline or a space; a carriage return is not counted here.
    return ch == L'\t' || ch == L'\n' || ch == L' ';
}

BOOL CXTPMarkupRun::IsLineBreakPosition(MarkupTextPosition position) const
{
    return CharAt(position) == L'\n';
}

BOOL CXTPMarkupRun::IsCarriageReturnPosition(MarkupTextPosition position) const
{
    return CharAt(position) == L'\r';
}

BOOL CXTPMarkupRun::IsWhiteSpacePosition(MarkupTextPosition position) const
{
    // Newline is not white space here: it is reported by IsLineBreakPosition instead.
    const wchar_t ch = CharAt(position);
    return ch == L' ' || ch == L'\t';
}

// The tallest font a run asks for, in pixels (either sign of lfHeight): taller than any screen.
// The font engine rasterizes every glyph it draws or measures at full size, so each glyph of a
// font 2^15 pixels high costs about a gigapixel: a document's "FontSize='32768'" held a label's
// paint for more than ten seconds.
namespace {
// Used as a symmetric bound, so lfHeight stays within [-2048, 2048].
constexpr long long kMaxRunFontHeight = 2048;
} // namespace

// Starts from the context's default font, or the system GUI font without a context, then overrides
// each field only for properties that have a value. Unset properties keep the default.
void CXTPMarkupRun::GetLogFont(LOGFONTW* lf) const
{
    if (!lf)
        return;
    if (m_pMarkupContext) {
        *lf = m_pMarkupContext->GetDefaultLogFont();
    } else {
        *lf = LOGFONTW{};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(LOGFONTW), lf);
    }
    // FontSize 12 gives lfHeight -12; 32768 gives -32768, clamped to -2048; -5 gives 5. The
    // negation happens in long long, so an int minimum of -2^31 becomes 2^31, which clamps to
    // 2048.
    if (const CXTPMarkupInt* size = GetInt(this, CXTPMarkupTextElement::m_pFontSizeProperty))
        lf->lfHeight = static_cast<LONG>(std::clamp<long long>(-static_cast<long long>(static_cast<int>(*size)),
                                                               -kMaxRunFontHeight, kMaxRunFontHeight)); // -(-2^31) is no int
    if (const CXTPMarkupEnum* weight = GetEnum(this, CXTPMarkupTextElement::m_pFontWeightProperty))
        lf->lfWeight = static_cast<int>(*weight);
    if (const CXTPMarkupEnum* style = GetEnum(this, CXTPMarkupTextElement::m_pFontStyleProperty))
        lf->lfItalic = static_cast<int>(*style) != 0 ? 1 : 0;
    if (const CXTPMarkupEnum* quality = GetEnum(this, CXTPMarkupTextElement::m_pFontQualityProperty)) {
        // Older systems know no ClearType quality.
        if (GetOsVersionCache().IsWinXPOrLater())
            lf->lfQuality = static_cast<BYTE>(static_cast<int>(*quality));
    }
    if (const CXTPMarkupInt* charset = GetInt(this, CXTPMarkupTextElement::m_pFontCharsetProperty))
        lf->lfCharSet = static_cast<BYTE>(static_cast<int>(*charset));
    // A family name too long for lfFaceName is ignored by MarkupSetFaceName, keeping the default
    // face.
    const CXTPMarkupString* family =
        MarkupDynamicCast<CXTPMarkupString>(GetValue(CXTPMarkupTextElement::m_pFontFamilyProperty));
    if (family)
        MarkupSetFaceName(*lf, family->GetBuffer());
}

// Must run before MeasureRange and RenderRange, which only select m_pFont and never build it.
void CXTPMarkupRun::PrepareMeasure(CXTPMarkupDrawingContext* dc)
{
    if (!dc)
        return;
    LOGFONTW lf = {};
    GetLogFont(&lf);
    // Without a context there is no font cache: the run measures in the DC's own font.
    if (m_pMarkupContext && (!m_pFont || memcmp(&m_pFont->GetLogFont(), &lf, sizeof(lf)) != 0)) {
        CXTPMarkupFont* font = m_pMarkupContext->GetFont(&lf);
        // The new font is fetched before the old one is released; when the cache hands back the
        // same object, this order keeps its count above zero.
        MarkupRelease(m_pFont);
        m_pFont = font;
    }
    dc->SetFont(m_pFont);
    HDC hdc = dc->GetDC();
    TEXTMETRICW metrics = {};
    GetTextMetricsW(hdc, &metrics);
    dc->ReleaseDC(hdc);
    // The selected font's descent is stored in m_nBaseline.
    m_nBaseline = metrics.tmDescent;
}

SIZE CXTPMarkupRun::MeasureRange(CXTPMarkupDrawingContext* dc, MarkupTextPosition from, MarkupTextPosition to)
{
    const wchar_t* start = CharPointer(from);
    const wchar_t* end = CharPointer(to);
    // A run gives a zero size for any range that lacks either end.
    if (!dc || !start || !end)
        return SIZE{0, 0};
    dc->SetFont(m_pFont);
    // Example: a range of zero characters gives width 0 and the height of one space in the run's
    // font.
    if (start == end) {
        // An empty piece still has the height of a line.
        const SIZE space = dc->GetTextExtent(L" ", 1);
        return SIZE{0, space.cy};
    }
    // Positions are pointers into one buffer, so their difference is the count of wchar_t units,
    // and both halves of a surrogate pair are counted.
    return dc->GetTextExtent(start, static_cast<int>(end - start));
}

void CXTPMarkupRun::RenderRange(CXTPMarkupDrawingContext* dc, const RECT& rc, MarkupTextPosition from,
                                MarkupTextPosition to)
{
    const wchar_t* start = CharPointer(from);
    const wchar_t* end = CharPointer(to);
    // Empty ranges draw nothing, unlike MeasureRange, which gives them a line height.
    if (!dc || !start || !end || start == end)
        return;
    dc->SetFont(m_pFont);
    dc->DrawTextLine(start, static_cast<int>(end - start), rc);
}

CXTPMarkupLineBreak::CXTPMarkupLineBreak()
{
    // Type registration comes before SetText, which passes Run's Text property pointer, set only
    // by registration.
    CXTPMarkupType::RegisterProperties(MarkupType());
    // The run's single position is this newline, so IsLineBreakPosition and IsWordBreakPosition
    // both hold for it.
    SetText(CreateMarkupString(L"\n"));
}

// ---- Inline collections and spans

CXTPMarkupInlineCollection::CXTPMarkupInlineCollection() : CXTPMarkupCollection(CXTPMarkupInline::MarkupType()) {}

// Inlines are added as they are. Strings are wrapped in a Run and UI elements in an
// InlineUIContainer, each made through CreateContentObject. Anything else, or any content when the
// collection has no input-element owner, ends in a builder exception.
void CXTPMarkupInlineCollection::SetContentObject(CXTPMarkupBuilder* builder, CXTPMarkupObject* content)
{
    CXTPMarkupInputElement* owner = MarkupDynamicCast<CXTPMarkupInputElement>(GetLogicalParent());
    if (content && content->IsKindOf(CXTPMarkupInline::MarkupType())) {
        Add(content);
        return;
    }
    if (owner && MarkupDynamicCast<CXTPMarkupString>(content)) {
        CXTPMarkupRun* run =
            MarkupDynamicCast<CXTPMarkupRun>(CreateContentObject(builder, owner, CXTPMarkupRun::MarkupType()));
        if (run) {
            run->SetText(static_cast<CXTPMarkupString*>(content));
            Add(run);
            return;
        }
    }
    if (owner && MarkupDynamicCast<CXTPMarkupUIElement>(content)) {
        CXTPMarkupInlineUIContainer* container = MarkupDynamicCast<CXTPMarkupInlineUIContainer>(
            CreateContentObject(builder, owner, CXTPMarkupInlineUIContainer::MarkupType()));
        if (container) {
            // The container takes over the caller's reference to the element; SetChild adds none
            // of its own.
            container->SetChild(static_cast<CXTPMarkupUIElement*>(content));
            Add(container);
            return;
        }
    }
    // A null content is named as an empty string in the message.
    CXTPMarkupBuilder::ThrowBuilderException(
        L"'%ls' object cannot be added to '%ls'. Object cannot be converted to type 'CXTPMarkupInline'",
        content ? content->GetType()->GetTypeName() : L"", GetType()->GetTypeName());
}

void CXTPMarkupInlineCollection::OnItemAdded(CXTPMarkupObject* item, int index)
{
    // Items are only ever inlines, since the collection was created for CXTPMarkupInline and Add
    // is fed inlines.
    static_cast<CXTPMarkupInline*>(item)->SetIndex(index);
}

void CXTPMarkupInlineCollection::OnChanged()
{
    // An insertion or removal shifts the items after it: every index is written again.
    for (int i = 0; i < GetCount(); ++i)
        GetInline(i)->SetIndex(i);
    // An owner that is neither a framework element nor a framework content element is left alone.
    CXTPMarkupObject* owner = GetLogicalParent();
    if (CXTPMarkupFrameworkElement* element = MarkupDynamicCast<CXTPMarkupFrameworkElement>(owner))
        element->InvalidateMeasure();
    else if (CXTPMarkupFrameworkContentElement* content = MarkupDynamicCast<CXTPMarkupFrameworkContentElement>(owner))
        InvalidateFrameworkParent(content);
}

CXTPMarkupSpan::CXTPMarkupSpan() : m_pInlines(new CXTPMarkupInlineCollection())
{
    // The span is the collection's logical parent, which is how GetNextInline climbs from a
    // collection to its span.
    m_pInlines->SetLogicalParent(this);
}

CXTPMarkupSpan::~CXTPMarkupSpan()
{
    // Clearing the back pointer first keeps other holders of the collection from reaching a span
    // that is being destroyed.
    m_pInlines->SetLogicalParent(nullptr);
    m_pInlines->Release();
}

CXTPMarkupInline* CXTPMarkupSpan::GetFirstInline() const
{
    // An empty span stands for itself, so walks over inlines still stop at it.
    if (m_pInlines->GetCount() == 0)
        return const_cast<CXTPMarkupSpan*>(this);
    return m_pInlines->GetInline(0)->GetFirstInline();
}

void CXTPMarkupSpan::SetContentObject(CXTPMarkupBuilder* builder, CXTPMarkupObject* content)
{
    // Strings and UI elements placed in a span are wrapped in runs and containers by the
    // collection.
    m_pInlines->SetContentObject(builder, content);
}

BOOL CXTPMarkupSpan::HasContentObject() const
{
    return m_pInlines->HasContentObject();
}

CXTPMarkupBold::CXTPMarkupBold()
{
    CXTPMarkupType::RegisterProperties(MarkupType());
    // Weight, style and decorations are set as local values on the span; runs inside get them
    // through property inheritance.
    SetFontWeight(FW_BOLD);
}

CXTPMarkupItalic::CXTPMarkupItalic()
{
    CXTPMarkupType::RegisterProperties(MarkupType());
    // GetLogFont maps any nonzero style to italics.
    SetFontStyle(1);
}

CXTPMarkupUnderline::CXTPMarkupUnderline()
{
    CXTPMarkupType::RegisterProperties(MarkupType());
    SetTextDecorations(decorationUnderline);
}

// ---- Hyperlinks

void CXTPMarkupHyperlink::RegisterMarkupClass()
{
    // The types used to build the default style below are registered before any of them is
    // created.
    CXTPMarkupType::RegisterProperties(CXTPMarkupStyle::MarkupType());
    CXTPMarkupType::RegisterProperties(CXTPMarkupSetter::MarkupType());
    CXTPMarkupType::RegisterProperties(CXTPMarkupTrigger::MarkupType());
    CXTPMarkupType::RegisterProperties(CXTPMarkupSolidColorBrush::MarkupType());
    // One "Click" for links and buttons: a handler bound to either event hears both, and a
    // Click attribute on a Hyperlink finds the event under the link's own type.
    CXTPMarkupType::RegisterProperties(CXTPMarkupButtonBase::MarkupType());
    // The cast matches how the event is declared; AddOwner returns the button's event registered
    // again under this type.
    m_pClickEvent = static_cast<CXTPMarkupRoutedEvent*>(CXTPMarkupButtonBase::m_pClickEvent->AddOwner(MarkupType()));

    // Underlined, blue, the hand cursor; red while the mouse is over it. Local values override.
    CXTPMarkupStyle* style = new CXTPMarkupStyle();
    // Setters give the look when nothing else applies. The hover trigger replaces only Foreground
    // while IsMouseOver is true, and leaves the other setters in force.
    CXTPMarkupSetterColection* setters = style->GetSetters();
    setters->Add(new CXTPMarkupSetter(m_pTextDecorationsProperty, CreateMarkupEnum(decorationUnderline)));
    setters->Add(new CXTPMarkupSetter(m_pForegroundProperty, new CXTPMarkupSolidColorBrush(RGB(0, 0, 255))));
    setters->Add(new CXTPMarkupSetter(m_pCursorProperty, new CXTPMarkupInt(32649)));
    CXTPMarkupTrigger* hover = new CXTPMarkupTrigger(m_pIsMouseOverProperty, MarkupTrue());
    hover->AddSetter(new CXTPMarkupSetter(m_pForegroundProperty, new CXTPMarkupSolidColorBrush(RGB(255, 0, 0))));
    CXTPMarkupTriggerCollection* triggers = new CXTPMarkupTriggerCollection();
    triggers->Add(hover);
    style->SetValue(CXTPMarkupStyle::m_pTriggersProperty, triggers);
    MarkupType()->SetDefaultStyle(style);
    style->Release();
}

void CXTPMarkupHyperlink::OnMouseLeftButtonDown(CXTPMarkupMouseButtonEventArgs* args)
{
    // Marking the press as handled stops parent elements from also acting on it.
    m_bPressed = TRUE;
    if (args)
        args->SetHandled();
}

void CXTPMarkupHyperlink::OnMouseLeftButtonUp(CXTPMarkupMouseButtonEventArgs* args)
{
    // A release without a press on this link, such as a drag that began elsewhere, raises no
    // Click.
    if (!m_bPressed)
        return;
    // The flag is cleared before OnClick, so a handler that starts another press sees a fresh
    // state.
    m_bPressed = FALSE;
    if (args)
        args->SetHandled();
    OnClick();
}

void CXTPMarkupHyperlink::OnClick()
{
    // A Click handler may release the whole document.
    AddRef();
    // The routed event is raised with this link as its source, so handlers bound to the button's
    // Click also hear links.
    CXTPMarkupRoutedEventArgs* args = new CXTPMarkupRoutedEventArgs(m_pClickEvent, this);
    RaiseEvent(args);
    args->Release();
    Release();
}

// ---- Inline UI containers

CXTPMarkupInlineUIContainer::CXTPMarkupInlineUIContainer(CXTPMarkupUIElement* child)
{
    // The container takes ownership of the passed reference, as SetChild does everywhere.
    SetChild(child);
}

CXTPMarkupInlineUIContainer::~CXTPMarkupInlineUIContainer()
{
    // Releases the child and detaches it, if it is still attached here, before the container goes
    // away.
    SetChild(nullptr);
}

void CXTPMarkupInlineUIContainer::SetChild(CXTPMarkupUIElement* child)
{
    // The old child's parent is cleared only when it still points here, so a child already moved
    // to another parent keeps that link.
    if (m_pChild) {
        if (m_pChild->GetLogicalParent() == this)
            m_pChild->SetLogicalParent(nullptr);
        m_pChild->Release();
    }
    m_pChild = child;
    if (m_pChild)
        m_pChild->SetLogicalParent(this);
}

CXTPMarkupObject* CXTPMarkupInlineUIContainer::GetLogicalChild(int index) const
{
    // Only one logical child exists, at index 0.
    return index == 0 ? m_pChild : nullptr;
}

void CXTPMarkupInlineUIContainer::SetContentObject(CXTPMarkupBuilder*, CXTPMarkupObject* content)
{
    // Replacing the child changes the container's size, so the enclosing framework element has to
    // measure again.
    if (CXTPMarkupUIElement* child = MarkupDynamicCast<CXTPMarkupUIElement>(content)) {
        SetChild(child);
        InvalidateFrameworkParent(this);
        return;
    }
    CXTPMarkupBuilder::ThrowBuilderException(
        L"'%ls' object cannot be added to '%ls'. Object cannot be converted to type 'CXTPMarkupUIElement'",
        content ? content->GetType()->GetTypeName() : L"", GetType()->GetTypeName());
}

// The container has exactly one position, 0; its range is [0, 1), and every later position is
// none.
MarkupTextPosition CXTPMarkupInlineUIContainer::GetNextPosition(MarkupTextPosition position) const
{
    return position == 0 ? 1 : XTP_MARKUP_NO_POSITION;
}

SIZE CXTPMarkupInlineUIContainer::MeasureRange(CXTPMarkupDrawingContext* dc, MarkupTextPosition from,
                                               MarkupTextPosition)
{
    // Only a range starting at position 0 holds the child; any other start measures as empty.
    if (from != 0 || !m_pChild)
        return SIZE{0, 0};
    // The child is measured with a fixed 32000 by 32000 available size, so its own desired size
    // decides the space it takes in the line.
    m_pChild->Measure(dc, 32000, 32000);
    return m_pChild->GetDesiredSize();
}

void CXTPMarkupInlineUIContainer::ArrangeRange(const RECT& rc, MarkupTextPosition from, MarkupTextPosition)
{
    // The child is placed at the rectangle the line layout gives for position 0.
    if (from == 0 && m_pChild)
        m_pChild->Arrange(rc);
}

void CXTPMarkupInlineUIContainer::RenderRange(CXTPMarkupDrawingContext* dc, const RECT&, MarkupTextPosition from,
                                              MarkupTextPosition)
{
    // The rectangle is not passed on: the child draws where ArrangeRange placed it.
    if (from == 0 && m_pChild)
        m_pChild->Render(dc);
}

CXTPMarkupInputElement* CXTPMarkupInlineUIContainer::InputHitTest(int x, int y) const
{
    // A hit inside the child goes to the child's own target; a miss, or no child, makes the
    // container itself the target.
    CXTPMarkupInputElement* hit = m_pChild ? m_pChild->InputHitTest(x, y) : nullptr;
    return hit ? hit : const_cast<CXTPMarkupInlineUIContainer*>(this);
}
