// The layouts of a control collection for the bar that owns it.
//
// Every layout works on records made for it (XTP_LAYOUT_RECORD, one per control) and touches the
// controls only when the caller commits (xtpLayoutCommit): the bars ask for many trial layouts
// while docking and sizing, and those must leave the controls alone.
//
// The row layout wraps controls into rows (columns when docked at a side), preferring to break
// at a group start, or hides what does not fit; floating bars search for a balanced shape by
// bisection on the wrap length. The popup layout stacks items in columns and opens another one
// at the maximum height. The stacked layout (bar flag 0x200000) puts large buttons into columns
// and shrinks them in steps of three until the bar fits.
//
// Sections: tunables, gaps and wrapping, positioning, fitting, the stacked layout, finishing
// (row boxes, right alignment, stretching), entry points.

#include "toolkit/commandbars/XTPControls.h"

#include "framework/window/Dc.h"
#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <algorithm>
#include <vector>

// A named namespace: unity batches share one scope, anonymous namespaces included.
namespace ctllayout {

// ---- tunables ----------------------------------------------------------------------------------

// An empty bar still shows one button's worth of face, so it can be grabbed and dropped on (pixels).
constexpr int kEmptyBarWidth = 23;
constexpr int kEmptyBarHeight = 22;
// A wrap length no bar reaches: everything in one row.
constexpr int kNoWrapLength = 32767;
// The most a control measures, and a bar lays out, along and across (pixels): the largest window
// side Windows keeps. A damaged saved state can make a control claim 2^31 - 1; summed with its
// neighbours and the borders that wrapped to a negative bar, which its dock bar then placed on
// its own edge with no thickness at all.
constexpr int kMaxExtent = 32767;
// Where a row or column stops advancing: far past any bar, and far enough from the end of int
// that one more control cannot overflow it.
constexpr int kMaxAdvance = 0x3FFFFFFF;
// Popups: the narrowest menu, and the height of an empty one, in pixels.
constexpr int kMinPopupWidth = 24;
constexpr int kEmptyPopupHeight = 22;
// Fixed popup widths count from 1 up to this, exclusive; larger values mean "none".
constexpr int kFixedWidthLimit = 30000;
// Stacked layout: the gap before a group's column, and what a column holds beyond the large icon
// and the split drop-down (pixels).
constexpr int kStackedGroupGap = 6;
constexpr int kStackedColumnExtra = 7;
// Controls shrink in runs of this many, so that a group's look stays even.
constexpr int kStackedShrinkRun = 3;

using Records = std::vector<XTP_LAYOUT_RECORD>;

bool IsPlaced(const XTP_LAYOUT_RECORD& record)
{
    return record.bVisible && !record.bHidden;
}

bool HasFlag(const XTP_LAYOUT_RECORD& record, DWORD flag)
{
    return (record.pControl->GetFlags() & flag) != 0;
}

CSize BoundedSize(CSize size)
{
    return CSize(std::clamp(static_cast<int>(size.cx), 0, kMaxExtent), std::clamp(static_cast<int>(size.cy), 0, kMaxExtent));
}

// a + b + c, computed wide and held at kMaxAdvance: a gap may be anything the paint manager or the
// bar gives, and a row of many wide controls adds up past int.
int Advance(int position, int step, int more = 0)
{
    return static_cast<int>(std::min<long long>(static_cast<long long>(position) + step + more, kMaxAdvance));
}

// ---- gaps and wrapping -------------------------------------------------------------------------

int GapInRow(const XTP_LAYOUT_GAPS& gaps, const XTP_LAYOUT_RECORD& second)
{
    return second.bBeginGroup ? gaps.szSeparator.cx : gaps.szSpacing.cx;
}

int GapBetweenRows(const XTP_LAYOUT_GAPS& gaps, const XTP_LAYOUT_RECORD& rowStart)
{
    return rowStart.bBeginGroup ? gaps.szSeparator.cy : gaps.szSpacing.cy;
}

struct WrapResult {
    int rows = 1;
    bool wrappedOrHidden = false;   // becomes the output bit xtpLayoutStretch
};

// Marks row starts and hidden controls for a row length. The very first control never wraps, even
// when it alone is longer than the row: a row break before it would only add an empty row.
WrapResult Wrap(Records& records, const XTP_LAYOUT_GAPS& gaps, int maxLength, DWORD flags)
{
    const bool vertical = (flags & xtpLayoutVertDock) != 0;
    const bool hide = (flags & xtpLayoutHideWrap) != 0;
    const bool groupPerRow = (flags & xtpLayoutFloatShape) != 0;
    for (XTP_LAYOUT_RECORD& record : records)
        record.bWrap = record.bHidden = FALSE;

    WrapResult result;
    const int count = static_cast<int>(records.size());
    int position = 0;
    int rowStart = -1;
    bool first = true;
    for (int i = 0; i < count; ++i) {
        XTP_LAYOUT_RECORD& record = records[i];
        if (!record.bVisible)
            continue;
        const int extent = vertical ? record.szControl.cy : record.szControl.cx;
        if (first) {
            position = extent;
            rowStart = i;
            first = false;
            continue;
        }
        if (HasFlag(record, xtpFlagWrapRow)) {
            record.bWrap = TRUE;
            position = extent;
            rowStart = i;
            ++result.rows;
            continue;
        }
        const int newPosition = Advance(position, GapInRow(gaps, record), extent);
        if (newPosition <= maxLength && !(groupPerRow && record.bBeginGroup)) {
            position = newPosition;
            continue;
        }
        if (hide) {
            // Everything up to the next forced row start goes to the expand popup.
            int next = i;
            do {
                records[next].bHidden = TRUE;
                ++next;
            } while (next < count && !HasFlag(records[next], xtpFlagWrapRow));
            result.wrappedOrHidden = true;
            if (next == count)
                return result;
            i = next - 1;
            continue;
        }
        // Break at the last group start of this row, so that a group stays together.
        int start = i;
        for (int k = i; k > rowStart; --k) {
            if (records[k].bVisible && records[k].bBeginGroup) {
                start = k;
                break;
            }
        }
        XTP_LAYOUT_RECORD& startRecord = records[start];
        startRecord.bWrap = TRUE;
        position = vertical ? startRecord.szControl.cy : startRecord.szControl.cx;
        rowStart = start;
        ++result.rows;
        result.wrappedOrHidden = true;
        i = start;
    }
    return result;
}

// ---- positioning -------------------------------------------------------------------------------

// Places the rows from (0, 0); vertical layouts grow to the left of x = 0, and the finish shifts
// them right by the returned width.
CSize Position(Records& records, const XTP_LAYOUT_GAPS& gaps, bool vertical)
{
    CSize size(0, 0);
    bool first = true;
    if (!vertical) {
        int x = 0, y = 0, rowHeight = 0;
        for (XTP_LAYOUT_RECORD& record : records) {
            if (!IsPlaced(record))
                continue;
            if (!first && record.bWrap) {
                y = Advance(y, rowHeight, GapBetweenRows(gaps, record));
                x = 0;
                rowHeight = 0;
            } else if (!first) {
                x = Advance(x, GapInRow(gaps, record));
            }
            record.rcControl.SetRect(x, y, x + record.szControl.cx, y + record.szControl.cy);
            x = Advance(x, record.szControl.cx);
            rowHeight = std::max(rowHeight, static_cast<int>(record.szControl.cy));
            size.cx = std::max(size.cx, record.rcControl.right);
            size.cy = std::max(size.cy, record.rcControl.bottom);
            first = false;
        }
        return size;
    }
    int right = 0, y = 0, columnWidth = 0, leftmost = 0;
    for (XTP_LAYOUT_RECORD& record : records) {
        if (!IsPlaced(record))
            continue;
        if (!first && record.bWrap) {
            right = -Advance(-right, columnWidth, GapBetweenRows(gaps, record));
            y = 0;
            columnWidth = 0;
        } else if (!first) {
            y = Advance(y, GapInRow(gaps, record));
        }
        record.rcControl.SetRect(right - record.szControl.cx, y, right, y + record.szControl.cy);
        y = Advance(y, record.szControl.cy);
        columnWidth = std::max(columnWidth, static_cast<int>(record.szControl.cx));
        leftmost = std::min(leftmost, static_cast<int>(record.rcControl.left));
        size.cy = std::max(size.cy, record.rcControl.bottom);
        first = false;
    }
    size.cx = -leftmost;
    return size;
}

CSize WrapAndPosition(Records& records, const XTP_LAYOUT_GAPS& gaps, int length, DWORD flags)
{
    Wrap(records, gaps, length, flags);
    return Position(records, gaps, (flags & xtpLayoutVertDock) != 0);
}

// ---- fitting -----------------------------------------------------------------------------------

// The shortest row length that needs no more rows than `length` does.
WrapResult FitWidth(Records& records, const XTP_LAYOUT_GAPS& gaps, int length, DWORD flags)
{
    const int rows = Wrap(records, gaps, length, flags).rows;
    int found = length;
    if (length > 0 && Wrap(records, gaps, 0, flags).rows != rows) {
        int low = 0, high = length;
        while (high - low > 1) {
            const int middle = low + (high - low) / 2;
            if (Wrap(records, gaps, middle, flags).rows <= rows)
                high = middle;
            else
                low = middle;
        }
        found = high;
    }
    return Wrap(records, gaps, found, flags);
}

// How a trial layout compares with the shape searched for.
enum class Trial { TooTall, Exact, LowEnough };

// Bisection on the wrap length between the narrowest layout (wrapped at 0) and the single row,
// moving each bound to the width of the trial that moved it: a layout too tall raises the lower
// bound, one low enough lowers the upper bound. The search stops at an exact trial, or when a too
// tall trial repeats the lower bound's width and height (the next trial would be the same), and
// the records are then wrapped at the upper bound: the narrowest low-enough layout found.
//
// It ends: a trial wrapped at middle >= lower is never narrower than the widest control and never
// wider than middle, and a wider wrap length never gives a narrower layout, so the upper bound
// only falls and the lower bound settles on a width whose trial repeats.
template <typename Judge>
WrapResult BisectWrapLength(Records& records, const XTP_LAYOUT_GAPS& gaps, DWORD flags, Judge judge)
{
    const CSize narrowest = WrapAndPosition(records, gaps, 0, flags);
    int low = narrowest.cx;
    int lowHeight = narrowest.cy;
    int high = WrapAndPosition(records, gaps, kNoWrapLength, flags).cx;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const CSize size = WrapAndPosition(records, gaps, middle, flags);
        const Trial trial = judge(size);
        if (trial == Trial::Exact)
            return Wrap(records, gaps, middle, flags);
        if (trial == Trial::LowEnough) {
            high = size.cx;
            continue;
        }
        if (size.cx == low && size.cy == lowHeight)
            break;
        low = size.cx;
        lowHeight = size.cy;
    }
    return Wrap(records, gaps, high, flags);
}

// The narrowest layout the search finds no taller than `height`; the single row when it finds none.
WrapResult FitHeight(Records& records, const XTP_LAYOUT_GAPS& gaps, int height, DWORD flags)
{
    return BisectWrapLength(records, gaps, flags, [height](CSize size) {
        return size.cy > height ? Trial::TooTall : size.cy == height ? Trial::Exact : Trial::LowEnough;
    });
}

// A layout as nearly square as the search finds: width and height meet, else the narrowest one
// found that is not taller than wide.
WrapResult SizeToFit(Records& records, const XTP_LAYOUT_GAPS& gaps, DWORD flags)
{
    return BisectWrapLength(records, gaps, flags, [](CSize size) {
        return size.cx == size.cy ? Trial::Exact : size.cy > size.cx ? Trial::TooTall : Trial::LowEnough;
    });
}

// ---- the stacked layout ------------------------------------------------------------------------

// Gives the control the style and measures it again when that changed it. The field is written
// directly: SetStyle would ask the bar for another layout, and this is that layout.
void SetRecordStyle(XTP_LAYOUT_RECORD& record, int style, CDC* dc, int CXTPControl::*styleField)
{
    if (record.nStyle == style)
        return;
    (record.pControl->*styleField) = style;
    record.nStyle = record.pControl->GetEffectiveStyle();
    record.szControl = BoundedSize(record.pControl->Measure(dc));
}

CSize StackColumns(Records& records, int maxColumnHeight)
{
    int x = 0, y = 0, columnWidth = 0, tallest = 0;
    int previousStyle = -1;
    bool first = true;
    for (XTP_LAYOUT_RECORD& record : records) {
        if (!record.bVisible)
            continue;
        bool newColumn = false;
        int gap = 0;
        if (!first) {
            if (record.bBeginGroup) {
                newColumn = true;
                gap = kStackedGroupGap;
            } else if (record.nStyle == xtpButtonIconAndCaptionBelow || previousStyle == xtpButtonIconAndCaptionBelow
                       || y + record.szControl.cy > maxColumnHeight) {
                newColumn = true;
            }
        }
        if (newColumn) {
            x = Advance(x, columnWidth, gap);
            y = 0;
            columnWidth = 0;
        }
        record.bWrap = newColumn;
        record.rcControl.SetRect(x, y, x + record.szControl.cx, y + record.szControl.cy);
        y = Advance(y, record.szControl.cy);
        columnWidth = std::max(columnWidth, static_cast<int>(record.szControl.cx));
        tallest = std::max(tallest, y);
        previousStyle = record.nStyle;
        first = false;
    }
    return CSize(x + columnWidth, tallest);
}

// From the end, the last run of three visible controls with the style changes to the smaller
// style: large buttons only within one group, captioned buttons only of equal heights (wherever
// the groups begin). False when there is no such run.
bool ShrinkLastRun(Records& records, int from, int to, bool captioned, CDC* dc, int CXTPControl::*styleField)
{
    std::vector<int> visible;
    for (int i = 0; i < static_cast<int>(records.size()); ++i) {
        if (records[i].bVisible)
            visible.push_back(i);
    }
    for (int j = static_cast<int>(visible.size()) - 1; j >= kStackedShrinkRun - 1; --j) {
        bool run = true;
        for (int k = 0; k < kStackedShrinkRun && run; ++k) {
            const XTP_LAYOUT_RECORD& record = records[visible[j - k]];
            run = record.nStyle == from &&
                  (captioned ? record.szControl.cy == records[visible[j]].szControl.cy
                             : k == kStackedShrinkRun - 1 || !record.bBeginGroup);
        }
        if (!run)
            continue;
        // A control with a custom style keeps it; a run that changes nothing would loop forever.
        bool changed = false;
        for (int k = 0; k < kStackedShrinkRun; ++k) {
            XTP_LAYOUT_RECORD& record = records[visible[j - k]];
            SetRecordStyle(record, to, dc, styleField);
            changed = changed || record.nStyle != from;
        }
        if (changed)
            return true;
    }
    return false;
}

// styleField is the control's own style, which only the collection (a friend) may name.
CSize StackedLayout(Records& records, CXTPCommandBar* bar, CDC* dc, int length, DWORD layoutFlags,
                    bool& hidden, int CXTPControl::*styleField)
{
    CXTPImageManager* images = bar->ResolveImageManager();
    CXTPPaintManager* paint = bar->ResolvePaintManager();
    const CSize large = bar->GetLargeIconSize();
    for (XTP_LAYOUT_RECORD& record : records) {
        record.bWrap = record.bHidden = FALSE;
        if (!record.bVisible)
            continue;
        const bool hasLarge = images && images->HasIcon(record.pControl->GetIconIdUsed(), large.cx);
        SetRecordStyle(record, hasLarge ? xtpButtonIconAndCaptionBelow : xtpButtonIconAndCaption, dc, styleField);
    }
    const int maxColumnHeight = (paint ? paint->GetSplitDropDownWidth() : 0) + large.cy + kStackedColumnExtra;

    CSize size = StackColumns(records, maxColumnHeight);
    while (size.cx > length) {
        if (!ShrinkLastRun(records, xtpButtonIconAndCaptionBelow, xtpButtonIconAndCaption, false, dc, styleField)
            && !ShrinkLastRun(records, xtpButtonIconAndCaption, xtpButtonIcon, true, dc, styleField))
            break;
        size = StackColumns(records, maxColumnHeight);
    }
    if (size.cx > length && (layoutFlags & xtpLayoutHideWrap)) {
        bool hiding = false;
        size.cx = 0;
        for (XTP_LAYOUT_RECORD& record : records) {
            if (!record.bVisible)
                continue;
            hiding = hiding || record.rcControl.right > length;
            record.bHidden = hiding;
            if (!hiding)
                size.cx = std::max(size.cx, record.rcControl.right);
        }
        hidden = true;
    }
    return size;
}

// ---- finishing ---------------------------------------------------------------------------------

LONG& Near(CRect& rect, bool vertical)
{
    return vertical ? rect.top : rect.left;
}

LONG& Far(CRect& rect, bool vertical)
{
    return vertical ? rect.bottom : rect.right;
}

void ShiftAlong(CRect& rect, bool vertical, int distance)
{
    if (vertical)
        rect.OffsetRect(0, distance);
    else
        rect.OffsetRect(distance, 0);
}

struct Row {
    int first = 0;   // record indices, first..end-1
    int end = 0;
};

std::vector<Row> SplitRows(const Records& records)
{
    std::vector<Row> rows;
    for (int i = 0; i < static_cast<int>(records.size()); ++i) {
        if (!IsPlaced(records[i]))
            continue;
        if (rows.empty() || records[i].bWrap)
            rows.push_back(Row{i, i + 1});
        rows.back().end = i + 1;
    }
    return rows;
}

// Each row's box spans the bar along it and the row's thickness across it (the whole bar for a
// single row); its controls are centred across it unless `centre` is false.
void SetRowBoxes(Records& records, const std::vector<Row>& rows, bool vertical, const CRect& content, bool centre)
{
    for (const Row& row : rows) {
        int low = vertical ? content.right : content.bottom;
        int high = vertical ? content.left : content.top;
        for (int i = row.first; i < row.end; ++i) {
            if (!IsPlaced(records[i]))
                continue;
            const CRect& rect = records[i].rcControl;
            low = std::min(low, static_cast<int>(vertical ? rect.left : rect.top));
            high = std::max(high, static_cast<int>(vertical ? rect.right : rect.bottom));
        }
        if (rows.size() == 1) {
            low = vertical ? content.left : content.top;
            high = vertical ? content.right : content.bottom;
        }
        const CRect box = vertical ? CRect(low, content.top, high, content.bottom)
                                   : CRect(content.left, low, content.right, high);
        for (int i = row.first; i < row.end; ++i) {
            XTP_LAYOUT_RECORD& record = records[i];
            if (!IsPlaced(record))
                continue;
            record.rcRow = box;
            if (!centre)
                continue;
            const CRect& rect = record.rcControl;
            if (vertical)
                record.rcControl.OffsetRect(low + (high - low - rect.Width()) / 2 - rect.left, 0);
            else
                record.rcControl.OffsetRect(0, low + (high - low - rect.Height()) / 2 - rect.top);
        }
    }
}

// Right-aligned controls ending the last row go to the line's end; then every row's stretched
// controls share the row's free space, the first ones taking the smaller shares.
void AlignAndStretch(Records& records, const std::vector<Row>& rows, bool vertical, int lineStart, int lineEnd)
{
    if (rows.empty())
        return;
    const Row& last = rows.back();
    int end = lineEnd;
    for (int i = last.end - 1; i >= last.first; --i) {
        XTP_LAYOUT_RECORD& record = records[i];
        if (!IsPlaced(record))
            continue;
        if (!HasFlag(record, xtpFlagRightAlign) || i == last.first)
            break;
        CRect& rect = record.rcControl;
        const int newNear = end - (Far(rect, vertical) - Near(rect, vertical));
        if (newNear < lineStart)
            break;
        ShiftAlong(rect, vertical, newNear - Near(rect, vertical));
        end = newNear;
    }

    for (int r = static_cast<int>(rows.size()) - 1; r >= 0; --r) {
        const Row& row = rows[r];
        int rowEnd = lineEnd;
        int participantsEnd = row.end;
        if (r == static_cast<int>(rows.size()) - 1) {
            for (int i = row.end - 1; i > row.first; --i) {
                XTP_LAYOUT_RECORD& record = records[i];
                if (!IsPlaced(record))
                    continue;
                if (HasFlag(record, xtpFlagControlStretched) || !HasFlag(record, xtpFlagRightAlign))
                    break;
                rowEnd = Near(record.rcControl, vertical);
                participantsEnd = i;
            }
        }
        int stretched = 0, farEdge = lineStart;
        for (int i = row.first; i < participantsEnd; ++i) {
            if (!IsPlaced(records[i]))
                continue;
            stretched += HasFlag(records[i], xtpFlagControlStretched) ? 1 : 0;
            farEdge = Far(records[i].rcControl, vertical);
        }
        int freeSpace = rowEnd - farEdge;
        if (stretched == 0 || freeSpace <= 0)
            continue;
        int shift = 0;
        for (int i = row.first; i < participantsEnd; ++i) {
            XTP_LAYOUT_RECORD& record = records[i];
            if (!IsPlaced(record))
                continue;
            ShiftAlong(record.rcControl, vertical, shift);
            if (!HasFlag(record, xtpFlagControlStretched))
                continue;
            const int grow = freeSpace / stretched;
            Far(record.rcControl, vertical) += grow;
            freeSpace -= grow;
            shift += grow;
            --stretched;
        }
    }
}

}   // namespace ctllayout

// ---- entry points ------------------------------------------------------------------------------

void CXTPControls::ApplyLayoutRecord(const XTP_LAYOUT_RECORD& record)
{
    CXTPControl* control = record.pControl;
    const DWORD hideFlags = record.bHidden ? (control->GetHideFlags() | xtpHideWrap)
                                           : (control->GetHideFlags() & ~xtpHideWrap);
    if (hideFlags != control->GetHideFlags())
        control->SetHideFlags(hideFlags);
    control->SetLayoutRect(record.rcRow);
    if (!record.bHidden)
        control->SetRect(record.rcControl.left, record.rcControl.top, record.rcControl.right, record.rcControl.bottom);
    control->SetWrap(record.bWrap);
}

void CXTPControls::SetColumnWidth(int first, int end, int width)
{
    for (int i = std::max(first, 0); i < std::min(end, GetCount()); ++i) {
        CXTPControl* control = GetAt(i);
        if (control->GetParent() != m_pParent || !control->IsVisible())
            continue;
        const CRect rect = control->GetRect();
        control->SetRect(rect.left, rect.top, rect.left + width, rect.bottom);
    }
}

void CXTPControls::CalcLayout(CSize& size, CDC* dc, int length, DWORD& layoutFlags, const CRect& borders, int minLength)
{
    CXTPCommandBar* bar = m_pParent;
    XTP_LAYOUT_GAPS gaps;
    if (bar) {
        if (CXTPPaintManager* paint = bar->ResolvePaintManager())
            gaps.szSeparator = paint->DrawCommandBarSeparator(nullptr, bar, nullptr, FALSE);
        gaps.szSpacing = bar->GetControlSpacing();
    }
    for (int i = GetCount() - 1; i >= 0; --i)
        GetAt(i)->OnBeforeLayout(layoutFlags);

    const int borderWidth = borders.left + borders.right;
    const int borderHeight = borders.top + borders.bottom;
    bool anyVisible = false;
    for (int i = 0; i < GetCount() && !anyVisible; ++i)
        anyVisible = GetAt(i)->IsVisible(xtpHideWrap) != FALSE;
    if (!anyVisible) {
        size = CSize(ctllayout::kEmptyBarWidth + borderWidth, ctllayout::kEmptyBarHeight + borderHeight);
        if (layoutFlags & xtpLayoutHorzDock)
            size.cy = std::max(static_cast<int>(size.cy), minLength);
        else
            size.cx = std::max(static_cast<int>(size.cx), minLength);
        return;
    }

    ctllayout::Records records(GetCount());
    for (int i = 0; i < GetCount(); ++i) {
        XTP_LAYOUT_RECORD& record = records[i];
        record.pControl = GetAt(i);
        record.bVisible = record.pControl->IsVisible(xtpHideWrap);
        record.bBeginGroup = record.pControl->GetBeginGroup();
        record.nStyle = record.pControl->GetEffectiveStyle();
        if (record.bVisible)
            record.szControl = ctllayout::BoundedSize(record.pControl->Measure(dc));
    }
    if ((layoutFlags & xtpLayoutMRUWidth) && bar)
        length = bar->GetMRUWidth();
    // (a stored most-recently-used width can be anything an int holds)
    length = std::clamp(length, -ctllayout::kMaxExtent, ctllayout::kMaxExtent);

    const bool vertical = (layoutFlags & xtpLayoutVertDock) != 0;
    const bool stacked = bar && (bar->GetFlags() & xtpBarFlagStackedLayout);
    // The stretch asked for, before a wrap adds the output bit: a fitted floating bar must keep
    // the width it was fitted to.
    const bool stretch = (layoutFlags & xtpLayoutStretch) != 0;
    bool wrappedOrHidden = false;
    CSize content;
    if (stacked) {
        const int along = vertical ? length - borderHeight : length - borderWidth;
        content = ctllayout::StackedLayout(records, bar, dc, along, layoutFlags, wrappedOrHidden,
                                           &CXTPControl::m_buttonStyle);
    } else {
        ctllayout::WrapResult wrap;
        if (layoutFlags & xtpLayoutFloatShape) {
            // (a stored most-recently-used width can be anything an int holds, as the length)
            const int mruWidth = std::clamp(bar ? bar->GetMRUWidth() : ctllayout::kNoWrapLength,
                                            -ctllayout::kMaxExtent, ctllayout::kMaxExtent);
            const CSize shape = ctllayout::WrapAndPosition(records, gaps, mruWidth, layoutFlags);
            if (3LL * shape.cx < shape.cy && mruWidth <= 0)
                wrap = ctllayout::SizeToFit(records, gaps, layoutFlags);
            else
                wrap = ctllayout::Wrap(records, gaps, shape.cx, layoutFlags);
        } else if (layoutFlags & xtpLayoutHorzDock) {
            wrap = ctllayout::Wrap(records, gaps, length - borderWidth, layoutFlags);
        } else if (vertical) {
            wrap = ctllayout::Wrap(records, gaps, length - borderHeight, layoutFlags);
        } else if (layoutFlags & xtpLayoutLengthIsHeight) {
            wrap = ctllayout::FitHeight(records, gaps, length - borderHeight, layoutFlags);
        } else {
            wrap = ctllayout::FitWidth(records, gaps, length - borderWidth, layoutFlags);
        }
        wrappedOrHidden = wrap.wrappedOrHidden;
        content = ctllayout::Position(records, gaps, vertical);
    }

    if (minLength > 0) {
        if (layoutFlags & xtpLayoutHorzDock)
            content.cx = std::max(static_cast<int>(content.cx), minLength - borderWidth);
        else
            content.cy = std::max(static_cast<int>(content.cy), minLength - borderHeight);
    }
    if (stretch) {
        if (vertical || (layoutFlags & xtpLayoutLengthIsHeight))
            content.cy = std::max(static_cast<int>(content.cy), length - borderHeight);
        else
            content.cx = std::max(static_cast<int>(content.cx), length - borderWidth);
    }

    const int shiftX = borders.left + (vertical ? static_cast<int>(content.cx) : 0);
    for (XTP_LAYOUT_RECORD& record : records) {
        if (ctllayout::IsPlaced(record))
            record.rcControl.OffsetRect(shiftX, borders.top);
    }
    size = ctllayout::BoundedSize(CSize(ctllayout::Advance(content.cx, borderWidth), ctllayout::Advance(content.cy, borderHeight)));
    if (wrappedOrHidden)
        layoutFlags |= xtpLayoutStretch;
    if (!(layoutFlags & xtpLayoutCommit))
        return;

    const std::vector<ctllayout::Row> rows = ctllayout::SplitRows(records);
    const CRect contentRect(borders.left, borders.top, borders.left + content.cx, borders.top + content.cy);
    ctllayout::SetRowBoxes(records, rows, vertical, contentRect, !stacked);
    if (!stacked) {
        const int lineStart = vertical ? borders.top : borders.left;
        const int lineEnd = vertical ? size.cy - borders.bottom : size.cx - borders.right;
        ctllayout::AlignAndStretch(records, rows, vertical, lineStart, lineEnd);
    }
    for (const XTP_LAYOUT_RECORD& record : records)
        ApplyLayoutRecord(record);
}

void CXTPControls::CalcPopupLayout(CSize& size, CDC* dc, int maxHeight, int fixedWidth, const CRect& storedBorders)
{
    using ctllayout::Advance;
    using ctllayout::kMaxExtent;
    // Borders, measured sizes and positions are bounded as the bars' rows are: a stored border or
    // a control's claim of 2^31 - 1 must give a popup at the screen's far end, not a wrapped one.
    const CRect borders(std::clamp(static_cast<int>(storedBorders.left), 0, kMaxExtent),
                        std::clamp(static_cast<int>(storedBorders.top), 0, kMaxExtent),
                        std::clamp(static_cast<int>(storedBorders.right), 0, kMaxExtent),
                        std::clamp(static_cast<int>(storedBorders.bottom), 0, kMaxExtent));
    CXTPCommandBar* bar = m_pParent;
    CRect workArea(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    CXTPPaintManager* paint = bar ? bar->ResolvePaintManager() : nullptr;
    CXTPFontDC font(dc, paint ? paint->GetCommandBarFont(bar) : nullptr);
    const CSize separator = paint ? paint->DrawCommandBarSeparator(nullptr, bar, nullptr, FALSE) : CSize(0, 0);
    const BOOL wideItems = bar && bar->AllowsWidePopupItems();
    if (bar)
        bar->SetMultiColumn(FALSE);

    struct Column {
        int first, end, left, width;
    };
    std::vector<Column> columns{Column{0, GetCount(), borders.left, 0}};
    int y = borders.top;
    int tallest = 0;
    bool first = true;
    for (int i = 0; i < GetCount(); ++i) {
        CXTPControl* control = GetAt(i);
        if (control->GetParent() != bar)
            continue;
        control->SetHideFlags(control->GetHideFlags() & ~xtpHideScroll);
        if (!control->IsVisible())
            continue;
        CSize measured = ctllayout::BoundedSize(control->Measure(dc));
        control->SetWrap(FALSE);
        Column& column = columns.back();
        const bool forced = !first && (control->GetFlags() & xtpFlagWrapRow);
        const bool full = maxHeight > 0 && y > borders.top &&
                          static_cast<long long>(y) + measured.cy > static_cast<long long>(maxHeight) - borders.bottom;
        if (forced || full) {
            SetColumnWidth(column.first, i, column.width);
            column.end = i;
            tallest = std::max(tallest, y - static_cast<int>(borders.top));
            const int left = Advance(column.left, column.width, control->GetBeginGroup() ? separator.cx : 0);
            columns.push_back(Column{i, GetCount(), left, 0});
            y = borders.top;
            control->SetWrap(TRUE);
            if (bar)
                bar->SetMultiColumn(TRUE);
        } else if (!first && control->GetBeginGroup()) {
            y = Advance(y, separator.cy);
        }
        if (!wideItems)
            measured.cx = std::min(static_cast<int>(measured.cx), static_cast<int>(workArea.right / 3));
        Column& current = columns.back();
        control->SetRect(current.left, y, current.left + measured.cx, y + measured.cy);
        y = Advance(y, measured.cy);
        current.width = std::max(current.width, static_cast<int>(measured.cx));
        first = false;
    }

    Column& last = columns.back();
    if (fixedWidth > 0 && fixedWidth < ctllayout::kFixedWidthLimit)
        last.width = fixedWidth - borders.left - borders.right;
    SetColumnWidth(last.first, last.end, last.width);
    tallest = std::max(tallest, y - static_cast<int>(borders.top));
    if (tallest == 0)
        tallest = ctllayout::kEmptyPopupHeight;

    for (const Column& column : columns) {
        const CRect box(column.left, borders.top, column.left + column.width, borders.top + tallest);
        for (int i = column.first; i < column.end; ++i)
            GetAt(i)->SetLayoutRect(box);
    }
    const int totalWidth = last.left + last.width - borders.left;
    size = CSize(borders.left + borders.right + std::max(totalWidth, ctllayout::kMinPopupWidth),
                 borders.top + borders.bottom + tallest);
}
