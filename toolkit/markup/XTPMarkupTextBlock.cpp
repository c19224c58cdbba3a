/*
 * Lays out a text block's inlines into lines of pieces, then places, draws and hit-tests those
 * pieces. LayoutLines walks each inline's positions and grows a current piece; word and line
 * breaks call Flush, which moves the pending word onto the current line, either wrapping it whole
 * or splitting it with FitPrefix. FinishLine closes a line, calls Trim when trimming is on and the
 * line overflows, and computes the line's width, descent and height. ArrangeOverride then sets
 * each piece's offsets from the alignment and baseline, and OnRender and InputHitTestOverride walk
 * the stored lines. Every piece holds a reference to its inline, and the result is cached by
 * available width in m_nCachedWidth.
 */
#include "toolkit/markup/XTPMarkupTextBlock.h"

#include "toolkit/markup/XTPMarkupBrush.h"
#include "toolkit/markup/XTPMarkupBuilder.h"
#include "toolkit/markup/XTPMarkupContext.h"
#include "toolkit/markup/XTPMarkupConverters.h"
#include "toolkit/markup/XTPMarkupDrawingContext.h"
#include "toolkit/markup/XTPMarkupThickness.h"
#include "toolkit/markup/XTPMarkupValues.h"

#include <algorithm>

// Registers the class under the markup name "TextBlock", with the frame element as its base, a
// factory, and RegisterMarkupClass to set up the static properties below.
IMPLEMENT_MARKUPCLASS(L"TextBlock", CXTPMarkupTextBlock, CXTPMarkupFrameworkElement,
                      &CreateMarkupObject<CXTPMarkupTextBlock>, &CXTPMarkupTextBlock::RegisterMarkupClass)

CXTPMarkupDependencyProperty* CXTPMarkupTextBlock::m_pTextWrappingProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupTextBlock::m_pTextTrimmingProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupTextBlock::m_pTextAlignmentProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupTextBlock::m_pPaddingProperty = nullptr;
// Setting Text goes through OnPropertyChanged, which replaces all inlines with one run.
CXTPMarkupDependencyProperty* CXTPMarkupTextBlock::m_pTextProperty = nullptr;

// ---- Pieces

MARKUP_TEXT_PIECE::MARKUP_TEXT_PIECE(CXTPMarkupInline* inl, MarkupTextPosition start, MarkupTextPosition end)
    : pInline(inl), from(start), to(end)
{
    // A piece owns one reference to its inline and releases it in the destructor; the default
    // piece has no inline.
    if (pInline)
        pInline->AddRef();
}

// Copying goes through operator=, so a copy takes its own reference to the inline.
MARKUP_TEXT_PIECE::MARKUP_TEXT_PIECE(const MARKUP_TEXT_PIECE& other)
{
    *this = other;
}

MARKUP_TEXT_PIECE& MARKUP_TEXT_PIECE::operator=(const MARKUP_TEXT_PIECE& other)
{
    if (this == &other)
        return *this;
    // The new inline is AddRef'd before the old one is released, so when both pieces share one
    // inline its count never drops to zero in between.
    if (other.pInline)
        other.pInline->AddRef();
    CXTPMarkupInline* old = pInline;
    pInline = other.pInline;
    from = other.from;
    to = other.to;
    x = other.x;
    y = other.y;
    offsetX = other.offsetX;
    offsetY = other.offsetY;
    width = other.width;
    height = other.height;
    descent = other.descent;
    afterLineFeed = other.afterLineFeed;
    MarkupRelease(old);
    return *this;
}

MARKUP_TEXT_PIECE::~MARKUP_TEXT_PIECE()
{
    MarkupRelease(pInline);
}

// The state of one layout pass.
struct CXTPMarkupTextBlock::MARKUP_TEXT_LAYOUT {
    int available = 0;         // A: the width the lines have to fit
    int x = 0;                 // used on the current line
    int y = 0;                 // height of the finished lines
    // Width of the widest finished line; it becomes m_nLayoutWidth.
    int widest = 0;
    MARKUP_TEXT_LINE line;     // the current line
    MARKUP_TEXT_PIECE piece;   // the current piece, growing over the current inline
    // Tells Flush whether layout.piece is live and may be pushed to pending.
    bool hasPiece = false;
    std::deque<MARKUP_TEXT_PIECE> pending; // measured, not yet placed: the current word
    CXTPMarkupDrawingContext* dc = nullptr;
    // The TextWrapping value; trimming is forced to trimNone when this is not wrapNone.
    int wrapping = 0;
    int trimming = 0;
    // When set, Flush never merges consecutive words, so each word stays a separate piece that
    // ArrangeOverride can shift.
    bool justify = false;
    bool previousWrapped = false; // the last finished line ended at a soft break
};

// ---- Registration and properties

void CXTPMarkupTextBlock::RegisterMarkupClass()
{
    using Metadata = CXTPMarkupPropertyMetadata;
    CXTPMarkupType* owner = MarkupType();
    // Runs the Run type's registration first; the loop below dereferences the
    // CXTPMarkupTextElement property pointers, which must be set by then.
    CXTPMarkupType::RegisterProperties(CXTPMarkupRun::MarkupType());
    m_pTextWrappingProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"TextWrapping", CXTPMarkupEnum::MarkupType(), owner,
        new Metadata(nullptr, &MarkupConvertTextWrapping, Metadata::flagAffectsMeasure));
    m_pTextTrimmingProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"TextTrimming", CXTPMarkupEnum::MarkupType(), owner,
        new Metadata(nullptr, &MarkupConvertTextTrimming, Metadata::flagAffectsMeasure));
    // Alignment is flagged as affecting arrange only, because ArrangeOverride is where it shifts
    // the lines.
    m_pTextAlignmentProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"TextAlignment", CXTPMarkupEnum::MarkupType(), owner,
        new Metadata(nullptr, &MarkupConvertTextAlignment, Metadata::flagAffectsArrange));
    m_pPaddingProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"Padding", CXTPMarkupThickness::MarkupType(), owner,
        new Metadata(CXTPMarkupThickness::GetDefault(), Metadata::flagAffectsMeasure));
    m_pTextProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"Text", CXTPMarkupString::MarkupType(), owner, new Metadata(nullptr, Metadata::flagAffectsMeasure));
    // The font, colour and decoration properties gain TextBlock as an owner, so they can be set on
    // the block itself.
    for (CXTPMarkupDependencyProperty* property :
         {CXTPMarkupTextElement::m_pBackgroundProperty, CXTPMarkupTextElement::m_pForegroundProperty,
          CXTPMarkupTextElement::m_pFontSizeProperty, CXTPMarkupTextElement::m_pFontWeightProperty,
          CXTPMarkupTextElement::m_pFontFamilyProperty, CXTPMarkupTextElement::m_pFontStyleProperty,
          CXTPMarkupTextElement::m_pTextDecorationsProperty, CXTPMarkupTextElement::m_pFontQualityProperty,
          CXTPMarkupTextElement::m_pFontCharsetProperty})
        property->AddOwner(owner);
}

// The block owns one reference to its inline collection and is its logical parent until the
// destructor.
CXTPMarkupTextBlock::CXTPMarkupTextBlock() : m_pInlines(new CXTPMarkupInlineCollection())
{
    m_pInlines->SetLogicalParent(this);
}

CXTPMarkupTextBlock::~CXTPMarkupTextBlock()
{
    // The pieces hold references to the inlines (and to the helper runs whose parent is this).
    m_lines.clear();
    // The collection is detached before its release, so it does not point at this block if other
    // references keep it alive.
    m_pInlines->SetLogicalParent(nullptr);
    m_pInlines->Release();
}

void CXTPMarkupTextBlock::SetText(const wchar_t* text)
{
    // A null text stores a null value; OnPropertyChanged still replaces the inlines with one run,
    // whose text is null.
    SetValue(m_pTextProperty, text ? CreateMarkupString(text) : nullptr);
}

void CXTPMarkupTextBlock::SetTextWrapping(TextWrapping wrapping)
{
    SetValue(m_pTextWrappingProperty, CreateMarkupEnum(wrapping));
}

void CXTPMarkupTextBlock::SetTextTrimming(TextTrimming trimming)
{
    SetValue(m_pTextTrimmingProperty, CreateMarkupEnum(trimming));
}

void CXTPMarkupTextBlock::SetTextAlignment(TextAlignment alignment)
{
    SetValue(m_pTextAlignmentProperty, CreateMarkupEnum(alignment));
}

void CXTPMarkupTextBlock::SetPadding(int left, int top, int right, int bottom)
{
    SetValue(m_pPaddingProperty, new CXTPMarkupThickness(left, top, right, bottom));
}

void CXTPMarkupTextBlock::SetFontSize(int size)
{
    SetValue(CXTPMarkupTextElement::m_pFontSizeProperty, new CXTPMarkupInt(size));
}

const CXTPMarkupThickness* CXTPMarkupTextBlock::GetPadding() const
{
    return MarkupDynamicCast<CXTPMarkupThickness>(GetValue(m_pPaddingProperty));
}

int CXTPMarkupTextBlock::GetEnumValue(CXTPMarkupDependencyProperty* property) const
{
    const CXTPMarkupEnum* value = MarkupDynamicCast<CXTPMarkupEnum>(GetValue(property));
    // Yields 0 when the property holds no enum, so 0 is the value used for an unset property.
    return value ? static_cast<int>(*value) : 0;
}

void CXTPMarkupTextBlock::SetContentObject(CXTPMarkupBuilder* builder, CXTPMarkupObject* content)
{
    m_pInlines->SetContentObject(builder, content);
}

BOOL CXTPMarkupTextBlock::HasContentObject() const
{
    return m_pInlines->HasContentObject();
}

// Returns a new run that the caller must Release, or null when the created object is not a run.
// Its logical parent is the block, so its values come from the block, as the dots in Trim rely on.
CXTPMarkupRun* CXTPMarkupTextBlock::CreateHelperRun(const wchar_t* text)
{
    CXTPMarkupObject* made = m_pMarkupContext ? m_pMarkupContext->CreateObject(CXTPMarkupRun::MarkupType())
                                              : new CXTPMarkupRun();
    CXTPMarkupRun* run = MarkupDynamicCast<CXTPMarkupRun>(made);
    if (!run) {
        MarkupRelease(made);
        return nullptr;
    }
    run->SetText(text);
    run->SetLogicalParent(this);
    return run;
}

void CXTPMarkupTextBlock::OnPropertyChanged(CXTPMarkupDependencyProperty* property, CXTPMarkupObject* oldValue,
                                            CXTPMarkupObject* newValue)
{
    if (property == m_pTextProperty) {
        // "Text" replaces whatever inlines the block held.
        m_pInlines->RemoveAll();
        CXTPMarkupObject* made = m_pMarkupContext ? m_pMarkupContext->CreateObject(CXTPMarkupRun::MarkupType())
                                                  : new CXTPMarkupRun();
        if (CXTPMarkupRun* run = MarkupDynamicCast<CXTPMarkupRun>(made)) {
            CXTPMarkupString* text = MarkupDynamicCast<CXTPMarkupString>(newValue);
            // The run gets its own reference while the property keeps the value;
            // MarkupConvertContent does the same before SetText.
            if (text)
                text->AddRef();
            run->SetText(text);
            m_pInlines->Add(run);
        } else {
            // When the context creates something other than a run, it is released and the block is
            // left with no inlines.
            MarkupRelease(made);
        }
    }
    // The base handling runs after the inlines are replaced.
    CXTPMarkupFrameworkElement::OnPropertyChanged(property, oldValue, newValue);
}

void CXTPMarkupTextBlock::RemeasureUpward(CXTPMarkupDrawingContext* dc)
{
    // -1 means no cached layout, so the next LayoutLines recomputes even at an unchanged width.
    m_nCachedWidth = -1;
    CXTPMarkupFrameworkElement::RemeasureUpward(dc);
}

// ---- Layout

SIZE CXTPMarkupTextBlock::MeasureOverride(CXTPMarkupDrawingContext* dc, int availableWidth, int)
{
    const CXTPMarkupThickness* padding = GetPadding();
    const int l = padding ? padding->GetLeft() : 0, t = padding ? padding->GetTop() : 0;
    const int r = padding ? padding->GetRight() : 0, b = padding ? padding->GetBottom() : 0;
    // Computed in long long so a negative padding or a width near the int limits cannot overflow.
    // Example: available 100, left 10, right 15 gives 75 for the lines; the clamp keeps it between
    // 0 and XTP_MARKUP_UNBOUNDED.
    const long long inner = static_cast<long long>(availableWidth) - l - r;
    LayoutLines(dc, static_cast<int>(std::clamp<long long>(inner, 0, XTP_MARKUP_UNBOUNDED)));
    // Padding is added back around the laid-out size; the available height is not used.
    return SIZE{MarkupClampLength(static_cast<long long>(l) + r + m_nLayoutWidth),
                MarkupClampLength(static_cast<long long>(t) + b + m_nLayoutHeight)};
}

void CXTPMarkupTextBlock::MeasurePiece(MARKUP_TEXT_LAYOUT& layout, MARKUP_TEXT_PIECE& piece,
                                       MarkupTextPosition until) const
{
    const SIZE size =
        piece.pInline->MeasureRange(layout.dc, piece.from, until == XTP_MARKUP_NO_POSITION ? piece.to : until);
    piece.width = size.cx;
    piece.height = size.cy;
    piece.descent = piece.pInline->GetBaselineOffset();
}

CXTPMarkupTextBlock::PrefixFit CXTPMarkupTextBlock::FitPrefix(MARKUP_TEXT_LAYOUT& layout, CXTPMarkupInline* inl,
                                                              MarkupTextPosition from, MarkupTextPosition to,
                                                              int room) const
{
    // Widths of a text's starts grow with their length, so the longest start that fits is found
    // by doubling the length until one does not fit and halving between the two: a line of k
    // characters costs about 2 log k measurements of at most 2k characters, however long the word.
    std::vector<MarkupTextPosition> ends{from}; // ends[n]: the end of the first n characters
    // Extends ends lazily, stopping at `to` or where no next position exists, and returns how many
    // characters are actually available, which may be fewer than asked.
    auto reach = [&](size_t count) {
        while (ends.size() <= count && ends.back() != to) {
            const MarkupTextPosition next = inl->GetNextPosition(ends.back());
            if (next == XTP_MARKUP_NO_POSITION)
                break;
            ends.push_back(next);
        }
        return std::min(count, ends.size() - 1);
    };
    auto width = [&](size_t count) { return inl->MeasureRange(layout.dc, from, ends[count]).cx; };

    PrefixFit fit;
    // If the range is empty, reach(1) returns 0 and the loops below do nothing.
    size_t good = reach(1); // one character goes on the line, fitting or not
    size_t bad = 0;         // 0: no start known that does not fit
    // Probes 2, 4, 8, ... characters. When reach cannot go past good, the range has run out and
    // everything fits, so bad stays 0.
    for (size_t probe = 2;; probe *= 2) {
        const size_t count = reach(probe);
        if (count <= good)
            break;
        const int w = width(count);
        if (w > room) {
            bad = count;
            fit.exceeded = w;
            break;
        }
        good = count;
    }
    // Binary search between the last fitting and first failing count. Example: room 50, characters
    // 10 px wide, 12 characters: 2 and 4 fit, 8 (80) fails; 6 (60) fails, 5 (50) fits; the result
    // ends after 5 characters with exceeded 60.
    while (bad > good + 1) {
        const size_t middle = good + (bad - good) / 2;
        const int w = width(middle);
        if (w > room) {
            bad = middle;
            fit.exceeded = w;
        } else {
            good = middle;
        }
    }
    // (A range whose first position has no next one is taken whole.)
    fit.end = good > 0 ? ends[good] : to;
    // Whole when no measured start exceeded room; the first character alone is never measured
    // against room.
    fit.whole = bad == 0;
    return fit;
}

void CXTPMarkupTextBlock::LayoutLines(CXTPMarkupDrawingContext* dc, int available)
{
    MARKUP_TEXT_LAYOUT layout;
    layout.dc = dc;
    layout.available = available;
    layout.wrapping = GetEnumValue(m_pTextWrappingProperty);
    // Trimming applies only to unwrapped text and justification only to wrapped text.
    if (layout.wrapping != wrapNone) {
        layout.trimming = trimNone;
        layout.justify = GetEnumValue(m_pTextAlignmentProperty) == alignTextJustify;
    } else {
        layout.trimming = GetEnumValue(m_pTextTrimmingProperty);
    }

    const BOOL forced = dc && dc->IsRemeasureForced();
    // Skips the layout when the width matches the cached one, or when neither wrapping nor
    // trimming is on and any layout is cached, since the width cannot change the lines then.
    // Example: an unwrapped block laid out at 200 keeps its lines at 150.
    if (!forced && (available == m_nCachedWidth ||
                    (layout.wrapping == wrapNone && layout.trimming == trimNone && m_nCachedWidth != -1)))
        return;
    m_nCachedWidth = available;
    m_lines.clear();
    // Without a drawing context nothing can be measured: no lines and a zero size.
    if (!dc) {
        m_nLayoutWidth = m_nLayoutHeight = 0;
        return;
    }

    // Layout starts from what GetFirstInline returns for the collection's first inline and walks
    // on with GetNextInline.
    CXTPMarkupInline* first = m_pInlines->GetCount() > 0 ? m_pInlines->GetInline(0)->GetFirstInline() : nullptr;
    if (!first) {
        // An empty block is one space high.
        if (CXTPMarkupRun* space = CreateHelperRun(L" ")) {
            space->PrepareMeasure(dc);
            const MarkupTextPosition start = space->GetFirstPosition();
            // The empty range at the space's start is measured only for its height. The piece
            // keeps its own reference, so the run is released at once and Flush places the piece.
            MARKUP_TEXT_PIECE piece(space, start, start);
            MeasurePiece(layout, piece);
            layout.pending.push_back(piece);
            space->Release();
            Flush(layout);
        }
    } else {
        for (CXTPMarkupInline* inl = first; inl; inl = inl->GetNextInline()) {
            // Each inline is prepared with the drawing context before its positions are read or
            // measured.
            inl->PrepareMeasure(dc);
            MarkupTextPosition position = inl->GetFirstPosition();
            // The piece starts empty at the inline's first position and grows by moving `to`.
            layout.piece = MARKUP_TEXT_PIECE(inl, position, position);
            layout.hasPiece = true;
            while (position != XTP_MARKUP_NO_POSITION) {
                layout.piece.to = position;
                if (inl->IsCarriageReturnPosition(position)) {
                    // Never part of a piece: what came before waits as part of the same word.
                    if (layout.piece.from != layout.piece.to || layout.piece.afterLineFeed) {
                        MeasurePiece(layout, layout.piece);
                        layout.pending.push_back(layout.piece);
                    }
                    // The carriage return itself is skipped; the next piece begins after it.
                    position = inl->GetNextPosition(position);
                    layout.piece = MARKUP_TEXT_PIECE(inl, position, position);
                    continue;
                }
                // Flushing before the break character places the finished word and lets the break
                // start the next piece.
                if (layout.wrapping != wrapNone && inl->IsWordBreakPosition(position))
                    Flush(layout);
                if (!inl->IsLineBreakPosition(position)) {
                    position = inl->GetNextPosition(position);
                    continue;
                }
                Flush(layout);
                // Only a line that is still empty after the flush gets the empty measured piece;
                // hasPiece is cleared so Flush does not push the current piece a second time.
                if (layout.line.pieces.empty()) {
                    // An empty line is as high as a space of the inline's font.
                    MARKUP_TEXT_PIECE space(inl, position, position);
                    MeasurePiece(layout, space);
                    layout.pending.push_back(space);
                    layout.hasPiece = false;
                    Flush(layout);
                }
                FinishLine(layout);
                position = inl->GetNextPosition(position);
                layout.piece = MARKUP_TEXT_PIECE(inl, position, position);
                // The piece after a line feed is kept even when empty; it is never merged into the
                // previous piece and does not count as a justify gap.
                layout.piece.afterLineFeed = TRUE;
                layout.hasPiece = true;
            }
            // A word may go on in the next inline: the piece waits without a flush.
            if (layout.piece.from != layout.piece.to || layout.piece.afterLineFeed) {
                // An end of XTP_MARKUP_NO_POSITION is replaced by the start, leaving an empty
                // piece.
                if (layout.piece.to == XTP_MARKUP_NO_POSITION)
                    layout.piece.to = layout.piece.from;
                MeasurePiece(layout, layout.piece);
                layout.pending.push_back(layout.piece);
            }
            // Resetting the piece releases its reference to the finished inline.
            layout.piece = MARKUP_TEXT_PIECE();
            layout.hasPiece = false;
        }
        // Places the last pending word; the FinishLine after it closes the last line.
        Flush(layout);
    }
    FinishLine(layout);
    // A forced layout is not kept as the cache, so the next unforced call lays out again.
    if (forced)
        m_nCachedWidth = -1;
    m_nLayoutWidth = layout.widest;
    m_nLayoutHeight = layout.y;
}

void CXTPMarkupTextBlock::Flush(MARKUP_TEXT_LAYOUT& layout)
{
    // The current piece joins the pending word if it has characters or follows a line feed, then
    // restarts empty at its end.
    if (layout.hasPiece && (layout.piece.from != layout.piece.to || layout.piece.afterLineFeed)) {
        MeasurePiece(layout, layout.piece);
        layout.pending.push_back(layout.piece);
        layout.piece = MARKUP_TEXT_PIECE(layout.piece.pInline, layout.piece.to, layout.piece.to);
    }
    const int A = layout.available;
    // A whole word is moved only when the line already holds something (x > 0). Example: available
    // 100, x 80, pending word 30: 100 < 110, so the line is finished and the word starts the next
    // one.
    if (layout.wrapping != wrapNone && layout.x > 0) {
        long long pendingWidth = 0;
        for (const MARKUP_TEXT_PIECE& piece : layout.pending)
            pendingWidth += piece.width;
        if (A < layout.x + pendingWidth) {
            // The word moves to the next line whole.
            layout.line.wrapped = TRUE;
            FinishLine(layout);
        }
    }
    while (!layout.pending.empty()) {
        MARKUP_TEXT_PIECE piece = layout.pending.front();
        layout.pending.pop_front();
        CXTPMarkupInline* inl = piece.pInline;

        // Leading white space goes at the start of a line that a soft break began.
        if (layout.x == 0 && layout.y > 0 && layout.previousWrapped && layout.line.pieces.empty()) {
            bool dropped = false;
            // Only the first line's start and lines after hard breaks keep their white space; a
            // piece that was all white space is dropped, and a trimmed piece is remeasured.
            while (piece.from != piece.to && inl->IsWhiteSpacePosition(piece.from)) {
                piece.from = inl->GetNextPosition(piece.from);
                dropped = true;
            }
            if (dropped && piece.from == piece.to)
                continue;
            if (dropped)
                MeasurePiece(layout, piece);
        }

        // Only wrapWrap splits a word; the room A - x may be zero or negative, and FitPrefix still
        // yields at least one character.
        if (layout.wrapping == wrapWrap && piece.from != piece.to && A < layout.x + piece.width) {
            // Break inside the word: the longest start that fits, but at least one character.
            const MarkupTextPosition end = FitPrefix(layout, inl, piece.from, piece.to, A - layout.x).end;
            MARKUP_TEXT_PIECE head = piece;
            head.to = end;
            MeasurePiece(layout, head);
            head.x = layout.x;
            head.y = layout.y;
            layout.line.pieces.push_back(head);
            layout.x += head.width;
            layout.line.wrapped = TRUE;
            FinishLine(layout);
            // Example: A 50, 10 px characters, a 12-character word at x 0: the head takes 5
            // characters; the rest of 7 measures only its first 5, but its width is set to 60, so
            // it splits again when processed next.
            if (end != piece.to) {
                MARKUP_TEXT_PIECE rest = piece;
                rest.from = end;
                rest.afterLineFeed = FALSE;
                // Measured only as far as one line holds: a long word's rest measured whole at
                // every line made its layout take the square of its length.
                const PrefixFit fit = FitPrefix(layout, inl, rest.from, rest.to, A);
                MeasurePiece(layout, rest, fit.whole ? XTP_MARKUP_NO_POSITION : fit.end);
                if (!fit.whole)
                    rest.width = fit.exceeded; // a width over the line: the rest breaks again next
                // Pushed to the front so the rest is placed before the following pieces of the
                // same word.
                layout.pending.push_front(rest);
            }
            continue;
        }

        // Merging is off when justifying, since each word must remain its own piece, and off for a
        // piece after a line feed.
        if (!layout.justify && !layout.line.pieces.empty() && !piece.afterLineFeed) {
            MARKUP_TEXT_PIECE& last = layout.line.pieces.back();
            if (last.pInline == inl && last.to == piece.from) {
                // Consecutive words of one inline are drawn as one piece.
                const int oldWidth = last.width;
                // The joined range is remeasured instead of adding the two widths, and x moves by
                // the change.
                last.to = piece.to;
                MeasurePiece(layout, last);
                layout.x += last.width - oldWidth;
                continue;
            }
        }

        piece.x = layout.x;
        piece.y = layout.y;
        layout.line.pieces.push_back(piece);
        layout.x += piece.width;
    }
}

void CXTPMarkupTextBlock::FinishLine(MARKUP_TEXT_LAYOUT& layout)
{
    MARKUP_TEXT_LINE& line = layout.line;
    // An empty line is never stored; empty lines were given a measured piece in LayoutLines.
    if (line.pieces.empty())
        return;
    // Trims only when the line is wider than the available width.
    if (layout.trimming != trimNone && layout.available < layout.x)
        Trim(layout);
    line.width = 0;
    line.descent = 0;
    for (const MARKUP_TEXT_PIECE& piece : line.pieces) {
        line.width += piece.width;
        line.descent = std::max(line.descent, piece.descent);
    }
    line.height = 0;
    // Height is the deepest descent plus the tallest part above the baseline. Example: pieces
    // (height 20, descent 4) and (18, 8) give descent 8 and height max(8+16, 8+10) = 24, taller
    // than either piece.
    for (const MARKUP_TEXT_PIECE& piece : line.pieces)
        line.height = std::max(line.height, line.descent + piece.height - piece.descent);
    layout.widest = std::max(layout.widest, line.width);
    layout.x = 0;
    layout.y += line.height;
    layout.previousWrapped = line.wrapped != FALSE;
    // The line moves into m_lines together with its pieces' references, and the working line is
    // reset.
    m_lines.push_back(std::move(line));
    layout.line = MARKUP_TEXT_LINE();
}

void CXTPMarkupTextBlock::Trim(MARKUP_TEXT_LAYOUT& layout)
{
    MARKUP_TEXT_LINE& line = layout.line;
    const int A = layout.available;
    // The dots take the block's own font and colours, not those of the run being cut.
    CXTPMarkupRun* dots = CreateHelperRun(L"...");
    // Without a dots run the line is left overflowing.
    if (!dots)
        return;
    dots->PrepareMeasure(layout.dc);
    MarkupTextPosition dotsEnd = dots->GetFirstPosition();
    // The ellipsis range ends three positions after the first.
    for (int i = 0; i < 3; ++i)
        dotsEnd = dots->GetNextPosition(dotsEnd);
    MARKUP_TEXT_PIECE ellipsis(dots, dots->GetFirstPosition(), dotsEnd);
    // The ellipsis piece keeps its own reference to the dots run.
    dots->Release();
    MeasurePiece(layout, ellipsis);
    const int e = ellipsis.width;

    size_t index = 0;
    // Finds the first piece whose right edge passes A - e. Example: A 100, e 12: content must end
    // by 88; with pieces at 0 (width 60) and 60 (width 70), the second is cut and only 28 px of it
    // may stay.
    for (; index < line.pieces.size(); ++index) {
        const MARKUP_TEXT_PIECE& piece = line.pieces[index];
        if (A - e < piece.x + piece.width)
            break;
    }
    if (index == line.pieces.size())
        index = line.pieces.size() - 1;

    MARKUP_TEXT_PIECE& cut = line.pieces[index];
    CXTPMarkupInline* inl = cut.pInline;
    const int c = cut.x;
    MarkupTextPosition lastFit = cut.from;
    // A piece that does not start the line may be cut back to nothing under word ellipsis, since
    // its start counts as a break.
    bool breakKnown = c > 0;
    MarkupTextPosition lastBreak = cut.from;
    // Measures ever longer starts of the cut piece, tracking the longest that fits before the dots
    // and the last word break within it.
    for (MarkupTextPosition end = cut.from; end != cut.to;) {
        const MarkupTextPosition next = inl->GetNextPosition(end);
        if (next == XTP_MARKUP_NO_POSITION)
            break;
        const SIZE size = inl->MeasureRange(layout.dc, cut.from, next);
        if (c + size.cx > A - e)
            break;
        lastFit = next;
        if (inl->IsWordBreakPosition(next)) {
            lastBreak = next;
            breakKnown = true;
        }
        end = next;
    }
    cut.to = layout.trimming == trimWordEllipsis && breakKnown ? lastBreak : lastFit;
    MeasurePiece(layout, cut);
    // Every piece after the cut one is dropped, releasing its inline reference.
    line.pieces.erase(line.pieces.begin() + static_cast<long>(index) + 1, line.pieces.end());

    // The dots follow the shortened piece and set the line's new right edge.
    ellipsis.x = c + line.pieces.back().width;
    ellipsis.y = layout.y;
    layout.x = ellipsis.x + ellipsis.width;
    line.pieces.push_back(ellipsis);
}

// ---- Arrange, render, hit test

SIZE CXTPMarkupTextBlock::ArrangeOverride(int finalWidth, int finalHeight)
{
    const CXTPMarkupThickness* padding = GetPadding();
    const int l = padding ? padding->GetLeft() : 0, t = padding ? padding->GetTop() : 0;
    const int r = padding ? padding->GetRight() : 0;
    const int alignment = GetEnumValue(m_pTextAlignmentProperty);
    for (MARKUP_TEXT_LINE& line : m_lines) {
        // (wide: a negative padding beside a line near the limit would wrap)
        int free = MarkupClampLength(static_cast<long long>(finalWidth) - line.width - r - l);
        int offset = 0;
        if (alignment == alignTextRight)
            offset = free;
        else if (alignment == alignTextCenter)
            offset = free / 2;

        // Justify: the free space goes between the words of a wrapped line, the first word stays.
        const bool justify = line.wrapped && alignment == alignTextJustify && finalWidth - line.width > 0;
        int gaps = 0;
        if (justify) {
            for (const MARKUP_TEXT_PIECE& piece : line.pieces)
                gaps += piece.afterLineFeed ? 0 : 1;
            // Gaps are the pieces not after a line feed, minus the first word.
            gaps -= 1;
        }
        int extra = 0;
        bool firstWord = true;
        for (MARKUP_TEXT_PIECE& piece : line.pieces) {
            if (justify && !piece.afterLineFeed) {
                if (firstWord) {
                    firstWord = false;
                } else if (gaps > 0 && free > 0) {
                    // Each gap takes the remaining free space divided by the remaining gaps, at
                    // least 1, so the remainder spreads out: free 10 over 3 gaps adds 3, 3, then
                    // 4.
                    const int add = std::max(free / gaps, 1);
                    extra += add;
                    gaps -= 1;
                    free -= add;
                }
            }
            piece.offsetX = l + offset + extra;
            // Starts with the piece's bottom on the line's bottom; the default case then raises it
            // so both baselines match. Example: line height 24 and descent 8, piece 20 and 4, top
            // padding 0: 4 + 4 - 8 = 0.
            int offsetY = line.height + t - piece.height;
            switch (piece.pInline->GetBaselineAlignment()) {
            case CXTPMarkupInline::baselineTop:
            case CXTPMarkupInline::baselineTextTop:
                offsetY += piece.height - line.height;
                break;
            case CXTPMarkupInline::baselineCenter:
                offsetY += (piece.height - line.height) / 2;
                break;
            case CXTPMarkupInline::baselineSubscript:
                offsetY += piece.descent - line.descent / 2;
                break;
            case CXTPMarkupInline::baselineSuperscript:
                offsetY += line.descent / 2 - piece.descent - line.height + piece.height;
                break;
            case CXTPMarkupInline::baselineBottom:
            case CXTPMarkupInline::baselineTextBottom:
                break;
            default:
                offsetY += piece.descent - line.descent;
                break;
            }
            piece.offsetY = offsetY;
            // The inline lays out just this range inside the piece's rectangle.
            piece.pInline->ArrangeRange(piece.GetRect(), piece.from, piece.to);
        }
    }
    return SIZE{finalWidth, finalHeight};
}

void CXTPMarkupTextBlock::DrawDecorations(CXTPMarkupDrawingContext* dc, const MARKUP_TEXT_LINE& line,
                                          const MARKUP_TEXT_PIECE& piece, CXTPMarkupBrush* defaultBrush)
{
    CXTPMarkupInline* inl = piece.pInline;
    const CXTPMarkupEnum* value =
        MarkupDynamicCast<CXTPMarkupEnum>(inl->GetValue(CXTPMarkupTextElement::m_pTextDecorationsProperty));
    const int decorations = value ? static_cast<int>(*value) : 0;
    // Returns when the inline has no decorations.
    if (decorations == 0)
        return;
    // The bar takes the colour of the element that holds the decoration (an underline span or a
    // hyperlink), not that of a differently coloured run inside it.
    const CXTPMarkupObject* holder = inl->GetValueSource(CXTPMarkupTextElement::m_pTextDecorationsProperty);
    if (!holder)
        return;
    CXTPMarkupBrush* brush =
        MarkupDynamicCast<CXTPMarkupBrush>(holder->GetValue(CXTPMarkupTextElement::m_pForegroundProperty));
    if (!brush)
        brush = defaultBrush;
    const RECT rc = piece.GetRect();
    const int D = line.descent, H = line.height, d = piece.descent;
    // The bar is a third of the line's descent thick, at least 1 px; rc.bottom - d is the piece's
    // baseline.
    const int thickness = std::max(D / 3, 1);
    if (decorations & CXTPMarkupTextElement::decorationUnderline) {
        // The underline sits one thickness below the baseline.
        const int top = rc.bottom - d + thickness;
        dc->FillRectangle(rc.left, top, rc.right, top + thickness, brush);
    }
    if (decorations & CXTPMarkupTextElement::decorationStrikethrough) {
        // The strikethrough is placed from the baseline using the line's descent and height.
        const int top = rc.bottom - d + D - (H - D) / 2;
        dc->FillRectangle(rc.left, top, rc.right, top + thickness, brush);
    }
}

void CXTPMarkupTextBlock::OnRender(CXTPMarkupDrawingContext* dc)
{
    CXTPMarkupBrush* background = MarkupDynamicCast<CXTPMarkupBrush>(
        CXTPMarkupObject::GetValue(CXTPMarkupTextElement::m_pBackgroundProperty));
    // The block's own background fills its whole render size before any text.
    if (background)
        dc->FillRectangle(0, 0, m_szRenderSize.cx, m_szRenderSize.cy, background);
    // Text with no foreground uses this brush, built from the context's default colour or 0, and
    // released at the end.
    CXTPMarkupSolidColorBrush* defaultBrush =
        new CXTPMarkupSolidColorBrush(m_pMarkupContext ? m_pMarkupContext->GetDefaultForeground() : 0);
    // Pieces outside the clip box are neither drawn nor decorated.
    const RECT clip = dc->GetClipBox();
    CXTPMarkupBrush* lastColor = nullptr;
    for (const MARKUP_TEXT_LINE& line : m_lines) {
        for (const MARKUP_TEXT_PIECE& piece : line.pieces) {
            const RECT rc = piece.GetRect();
            RECT visible;
            if (!IntersectRect(&visible, &rc, &clip))
                continue;
            CXTPMarkupInline* inl = piece.pInline;
            // An inherited background is the block's own, already drawn.
            CXTPMarkupBrush* pieceBackground = inl->GetBackground();
            if (pieceBackground && pieceBackground != background)
                dc->FillRectangle(rc.left, rc.top, rc.right, rc.bottom, pieceBackground);
            CXTPMarkupBrush* color = inl->GetForeground();
            if (!color)
                color = defaultBrush;
            // The text colour changes only when the brush differs both by pointer and by IsEqual,
            // which avoids a redundant call for each piece.
            if (!lastColor || (color != lastColor && !color->IsEqual(lastColor))) {
                dc->SetTextColor(color);
                lastColor = color;
            }
            inl->RenderRange(dc, rc, piece.from, piece.to);
            DrawDecorations(dc, line, piece, defaultBrush);
        }
    }
    // The text colour is reset so the drawing context keeps no brush from this block.
    dc->SetTextColor(nullptr);
    defaultBrush->Release();
}

CXTPMarkupInputElement* CXTPMarkupTextBlock::InputHitTestOverride(int x, int y) const
{
    // The first piece containing the point passes the test on to its inline; a point in no piece
    // hits the block itself.
    const POINT point = {x, y};
    for (const MARKUP_TEXT_LINE& line : m_lines) {
        for (const MARKUP_TEXT_PIECE& piece : line.pieces) {
            const RECT rc = piece.GetRect();
            if (PtInRect(&rc, point))
                return piece.pInline->InputHitTest(x, y);
        }
    }
    return const_cast<CXTPMarkupTextBlock*>(this);
}

// ---- The Content converter

CXTPMarkupObject* MarkupConvertContent(CXTPMarkupBuilder* builder, CXTPMarkupObject* value)
{
    // Turns a string value into a TextBlock holding one Run with that text, or returns null for a
    // non-string or when the block cannot be created.
    CXTPMarkupString* text = MarkupDynamicCast<CXTPMarkupString>(value);
    if (!text)
        return nullptr;
    CXTPMarkupType* blockType = CXTPMarkupTextBlock::MarkupType();
    // Objects come from the builder when there is one, otherwise straight from the type.
    CXTPMarkupTextBlock* block = MarkupDynamicCast<CXTPMarkupTextBlock>(builder ? builder->CreateObject(blockType)
                                                                                : blockType->CreateObject());
    if (!block)
        return nullptr;
    CXTPMarkupObject* made =
        builder ? builder->CreateObject(CXTPMarkupRun::MarkupType()) : CXTPMarkupRun::MarkupType()->CreateObject();
    if (CXTPMarkupRun* run = MarkupDynamicCast<CXTPMarkupRun>(made)) {
        // The run takes its own reference; the caller's value keeps its one.
        text->AddRef();
        run->SetText(text);
        block->GetInlines()->Add(run);
    }
    return block;
}
