// The layout of a group's controls and the step-by-step reduction of groups that do not fit.
//
// A layout runs BeginLayout (size levels reset, one record per visible control), CalcWidth
// (columns, or rows for a grouping group), any number of Reduce or Expand steps with CalcWidth
// after each, Position and EndLayout (the records applied to the controls). Widths and rectangles
// live in the records until EndLayout, so a reduction that does not help leaves no trace.

#include "toolkit/ribbon/XTPRibbonGroup.h"

#include "framework/window/Dc.h"
#include "toolkit/commandbars/XTPControlComboBox.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonGallery.h"
#include "toolkit/ribbon/XTPRibbonPaintManager.h"
#include "toolkit/ribbon/XTPRibbonScrollableBar.h"

#include <algorithm>

namespace {

// Gaps of the groups row: between groups (besides the style's spacing) and in columns.
constexpr int kGroupGap = 7;
// Added after each group's width both in the group's own rectangle (Position) and in the step to
// the next group's x (Layout), so the next group starts one spacing to the right of this
// rectangle.
constexpr int kGroupTrail = 5;
// Extra x before a control that begins a group after the first: the column layout uses the larger
// gap; Wrap, RowsWidth and the single-row width of a grouping group all use the smaller one.
constexpr int kColumnBeginGroupGap = 6;
constexpr int kRowBeginGroupGap = 3;
// Content margins inside a group.
constexpr int kContentLeft = 2;
// The column layout starts at kContentLeft and adds kContentRight after its rightmost control; the
// row layout starts at kContentLeft too but adds 4 of its own.
constexpr int kContentRight = 2;
// A caption only shrinks while the content is wider than this.
constexpr int kMinShrinkableContent = 16;

// Size levels (button styles) the reduction moves controls through.
constexpr int kLevelLarge = xtpButtonIconAndCaptionBelow;
// BeginLayout starts automatic buttons at large or small; ReduceColumn moves large to small at
// levels 0 and 1 and small to icon at level 2; at step 2 a gallery may be set to the large level
// instead.
constexpr int kLevelSmall = xtpButtonIconAndCaption;
constexpr int kLevelIcon = xtpButtonIcon;

// A null bar gives no paint manager, and each helper below then falls back to a fixed size.
CXTPRibbonPaintManager* LayoutPainter(const CXTPCommandBar* bar)
{
    return bar ? bar->GetOwnerPaintManager() : nullptr;
}

int LayoutGroupCaptionHeight(const CXTPCommandBar* bar)
{
    CXTPRibbonPaintManager* painter = LayoutPainter(bar);
    return painter ? painter->GetGroupCaptionHeight() : 17;
}

int LayoutControlHeight(const CXTPCommandBar* bar)
{
    CXTPRibbonPaintManager* painter = LayoutPainter(bar);
    return painter ? painter->GetControlHeight() : 22;
}

int LayoutGroupsHeight(const CXTPRibbonGroup* group)
{
    if (CXTPRibbonBar* ribbon = group->GetRibbonBar())
        return ribbon->GetGroupsHeight();
    // Without a ribbon the height is derived from three control heights plus a caption; with no
    // parent bar that is 3*22+17+10 = 93.
    return 3 * LayoutControlHeight(group->GetParentBar()) + LayoutGroupCaptionHeight(group->GetParentBar()) + 10;
}

BOOL LayoutIsGallery(const CXTPControl* control)
{
    return control->GetType() == xtpControlGallery;
}

// Measures again and records the style the control has now, so the width passes re-measure only
// controls whose style a Reduce step has changed since the last measure.
void LayoutMeasure(CDC* dc, XTP_RIBBON_CONTROL_LAYOUT& record)
{
    record.szControl = record.pControl->Measure(dc);
    record.nStyle = record.pControl->GetEffectiveStyle();
}

}    // namespace

int CXTPRibbonGroup::GetAvailableHeight() const
{
    // The height the controls may fill inside a group; with no ribbon and no parent bar, 93 - 17 -
    // 9 = 67.
    return LayoutGroupsHeight(this) - LayoutGroupCaptionHeight(m_pParent) - 9;
}

int CXTPRibbonGroup::SmallRowCount() const
{
    const int button = m_pParent ? m_pParent->GetButtonSize().cy : 22;
    if (button <= 0)
        return 1;
    // How many controls of the bar's button height stack in a column: with the fallbacks
    // (93-17-2)/22 = 3. A height of zero or less gives 1, and ReduceColumn then changes nothing.
    return (LayoutGroupsHeight(this) - LayoutGroupCaptionHeight(m_pParent) - 2) / button;
}

void CXTPRibbonGroup::BeginLayout(CDC* dc)
{
    // Each of CalcWidth, Reduce, Expand, Position and EndLayout returns at once without this
    // record, so a layout must begin here.
    m_pLayoutInfo = std::make_unique<XTP_RIBBON_GROUP_LAYOUT>();
    m_pLayoutInfo->nCaptionWidth = GetCaptionWidth(dc);
    // Kept before m_bReduced is cleared below, so EndLayout can tell whether a collapsed group
    // came back.
    m_pLayoutInfo->bCollapsedAtStart = m_bReduced;
    CXTPImageManager* images = m_pParent ? m_pParent->ResolveImageManager() : nullptr;
    const int largeWidth = m_pParent ? m_pParent->GetLargeIconSize().cx : 32;
    for (CXTPControl* control : m_arrControls) {
        // Controls that IsVisible(xtpHideWrap) rejects get no record and are left untouched by the
        // whole layout.
        if (!control->IsVisible(xtpHideWrap))
            continue;
        // The size level is reset on every layout, so the levels a previous layout reduced to do
        // not carry over.
        control->SetRibbonSizeLevel(0);
        // An automatic-style button that is not a gallery, in a non-grouping group, starts large
        // when the image manager has its icon at the large icon width, and small otherwise.
        if (!m_bControlsGrouping && control->GetEffectiveStyle() == xtpButtonAutomatic && !LayoutIsGallery(control)) {
            const int iconId = control->GetIconIdUsed();
            const BOOL large = images && iconId > 0 && images->HasIcon(static_cast<UINT>(iconId), largeWidth);
            control->SetRibbonSizeLevel(large ? kLevelLarge : kLevelSmall);
        }
        XTP_RIBBON_CONTROL_LAYOUT record;
        record.pControl = control;
        record.szControl = control->Measure(dc);
        record.rcControl = control->GetRect();
        record.bBeginGroup = control->GetBeginGroup();
        // A segment is a control that begins a group or carries xtpFlagWrapRow, plus the controls
        // after it up to the next such control; rows only break and columns only fold at these
        // starts.
        record.bSegmentStart = control->GetBeginGroup() || (control->GetFlags() & xtpFlagWrapRow) != 0;
        record.nStyle = control->GetEffectiveStyle();
        m_pLayoutInfo->controls.push_back(record);
    }
    // Each layout starts uncollapsed and with two grouping rows; Reduce raises them again only
    // when the row is still too wide.
    m_bReduced = FALSE;
    m_nGroupingRows = 2;
}

int CXTPRibbonGroup::CalcColumnsWidth(CDC* dc)
{
    // Stacks records top down in columns no taller than the available height, with rectangles
    // relative to the group until Position moves them.
    const int available = GetAvailableHeight();
    int x = kContentLeft;
    int columnLeft = x;
    int columnWidth = 0;
    int right = 0;
    int y = 0;
    auto& records = m_pLayoutInfo->controls;
    for (size_t i = 0; i < records.size(); i++) {
        XTP_RIBBON_CONTROL_LAYOUT& record = records[i];
        if (record.pControl->GetEffectiveStyle() != record.nStyle)
            LayoutMeasure(dc, record);
        const CSize size = record.szControl;
        const BOOL first = i == 0;
        if (record.bBeginGroup && !first)
            x += kColumnBeginGroupGap;
        // A new column starts at the first record, at a segment start, at a large button, or when
        // the control would pass the bottom: with height 67 and controls 22 high, tops are 0, 22
        // and 44, and a fourth control starts a new column.
        const BOOL newColumn = first || record.bSegmentStart || record.nStyle == kLevelLarge ||
                               y + size.cy > available;
        if (newColumn) {
            // The new column starts right of the widest control of the column before, or at x when
            // the begin-group gap has pushed x further.
            columnLeft = first ? x : std::max(x, columnLeft + columnWidth);
            if (record.bBeginGroup && !first)
                columnLeft = std::max(columnLeft, x);
            x = columnLeft;
            y = 0;
            columnWidth = size.cx;
        } else {
            columnWidth = std::max(columnWidth, static_cast<int>(size.cx));
        }
        record.rcControl = CRect(columnLeft, y, columnLeft + size.cx, y + size.cy);
        y += size.cy;
        right = std::max(right, static_cast<int>(columnLeft + size.cx));
        x = columnLeft;
        // x falls back to this column's left unless the next record begins a group; then it moves
        // to the column's right, so the gap added for that record comes after the column.
        if (i + 1 < records.size() && records[i + 1].bBeginGroup)
            x = columnLeft + columnWidth;
    }
    return right + kContentRight;
}

int CXTPRibbonGroup::Wrap(int limit, BOOL wrapAll)
{
    auto& records = m_pLayoutInfo->controls;
    int starts = 0;
    int running = 0;
    for (size_t i = 0; i < records.size(); i++) {
        XTP_RIBBON_CONTROL_LAYOUT& record = records[i];
        record.bWrap = FALSE;
        if (i > 0 && record.bSegmentStart &&
            ((record.pControl->GetFlags() & xtpFlagWrapRow) ||
             ((wrapAll || starts == 0) && running + record.nTailWidth >= limit))) {
            record.bWrap = TRUE;
            starts++;
            running = record.szControl.cx;
            continue;
        }
        running += record.szControl.cx + (record.bBeginGroup && i > 0 ? kRowBeginGroupGap : 0);
    }
    return starts;
}

int CXTPRibbonGroup::RowsWidth(int rowsHeight)
{
    (void)rowsHeight;
    // Places the records left to right, going down a row at each bWrap mark left by the last Wrap;
    // returns the widest right edge plus 4. CalcRowsWidth sets the row tops again afterwards.
    auto& records = m_pLayoutInfo->controls;
    int x = kContentLeft;
    int y = 0;
    int rowHeight = 0;
    int widest = 0;
    for (size_t i = 0; i < records.size(); i++) {
        XTP_RIBBON_CONTROL_LAYOUT& record = records[i];
        if (record.bWrap) {
            y += rowHeight;
            x = kContentLeft;
        }
        if (record.bBeginGroup && i > 0)
            x += kRowBeginGroupGap;
        record.rcControl = CRect(x, y, x + record.szControl.cx, y + record.szControl.cy);
        x += record.szControl.cx;
        rowHeight = std::max(rowHeight, static_cast<int>(record.szControl.cy));
        widest = std::max(widest, x);
    }
    return std::max(widest + 4, 4);
}

BOOL CXTPRibbonGroup::FitThreeRows(int singleRowWidth)
{
    // Wrap(0, TRUE) breaks before every segment start it may; fewer than two breaks cannot make
    // three rows, and exactly two already does.
    if (Wrap(0, TRUE) < 2)
        return FALSE;
    if (Wrap(0, TRUE) == 2)
        return TRUE;
    // Binary search for the smallest limit up to the single-row width at which at most two breaks
    // remain; the last Wrap call leaves its marks in place for RowsWidth.
    int low = 0;
    int high = singleRowWidth;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (Wrap(middle, TRUE) <= 2)
            high = middle;
        else
            low = middle + 1;
    }
    Wrap(low, TRUE);
    return TRUE;
}

int CXTPRibbonGroup::CalcRowsWidth(CDC* dc)
{
    auto& records = m_pLayoutInfo->controls;
    // Controls whose style changed since they were measured are measured again.
    for (XTP_RIBBON_CONTROL_LAYOUT& record : records)
        if (record.pControl->GetEffectiveStyle() != record.nStyle)
            LayoutMeasure(dc, record);
    // Widths to the end of each segment, from the last record backwards.
    int tail = 0;
    // Walking backwards, each record gets the width from itself to the end of its segment: widths
    // 30, 20, 40, with the first and third starting segments, give tails 50, 20, 40. Begin-group
    // gaps are not counted.
    for (size_t i = records.size(); i-- > 0;) {
        tail += records[i].szControl.cx;
        records[i].nTailWidth = tail;
        if (records[i].bSegmentStart)
            tail = 0;
    }
    const int available = GetAvailableHeight();
    const int controlHeight = LayoutControlHeight(m_pParent);
    int singleRow = 0;
    for (size_t i = 0; i < records.size(); i++)
        singleRow += records[i].szControl.cx + (records[i].bBeginGroup && i > 0 ? kRowBeginGroupGap : 0);

    int rows = 1;
    // Forced wraps (xtpFlagWrapRow) decide the rows when there are any. Otherwise: one row when
    // two control heights do not fit; three rows when three fit, a level-1 Reduce asked for them
    // and FitThreeRows succeeds; else at most one break, near half the single-row width (200 wide
    // gives a limit of 100).
    const int forced = Wrap(32000, FALSE);
    if (forced > 0)
        rows = forced + 1;
    else if (available < 2 * controlHeight)
        rows = 1 + Wrap(32000, FALSE);
    else if (available >= 3 * controlHeight && m_nGroupingRows >= 3 && FitThreeRows(singleRow))
        rows = 3;
    else
        rows = 1 + Wrap(singleRow / 2, FALSE);

    // The bWrap marks used here are those of the Wrap call that ran last above.
    const int width = RowsWidth(available);
    // Spread the rows over the available height.
    const int spare = std::max(0, available - rows * controlHeight);
    // The spare height is split into rows+1 equal gaps: with height 67, control height 22 and two
    // rows, the spare is 23, the gap (23+1)/3 = 8, and the row tops are 8 and 38.
    const int gap = (spare + 1) / (rows + 1);
    int row = 0;
    int rowTop = gap;
    int lastTop = -1;
    for (XTP_RIBBON_CONTROL_LAYOUT& record : records) {
        // The row advances at each wrap mark except on the first record; only the top moves, so
        // heights stay as measured.
        if (record.bWrap && lastTop != -1) {
            row++;
            rowTop = gap + row * (controlHeight + gap);
        }
        lastTop = record.rcControl.top;
        record.rcControl.OffsetRect(0, rowTop - record.rcControl.top);
    }
    return width;
}

int CXTPRibbonGroup::CalcWidth(CDC* dc)
{
    // The group's width is the wider of caption and content; nContentWidth is stored for Reduce
    // and Position. Calling this again after each Reduce picks up the new size levels.
    if (!m_pLayoutInfo)
        return 0;
    int content = 0;
    if (m_bReduced) {
        // A collapsed group's content is its popup button's width less 5.
        content = m_pControlGroupPopup->Measure(dc).cx - 5;
    } else if (m_bControlsGrouping) {
        content = CalcRowsWidth(dc);
    } else {
        content = CalcColumnsWidth(dc);
    }
    m_pLayoutInfo->nContentWidth = content;
    return std::max(m_pLayoutInfo->nCaptionWidth, content);
}

// Level 0 to 2 of the column search: R consecutive records of one segment, taken from the end.
BOOL CXTPRibbonGroup::ReduceColumn(int level)
{
    // Slides a window of SmallRowCount records from the end towards the start and changes the
    // first window that qualifies: no gallery in it and no segment start inside it. Level 0 needs
    // every control in the window large, level 1 at least one large, and level 2 all small, in one
    // column, with more records than the window holds. With 3 rows and 5 records the windows are
    // 2..4, 1..3, 0..2.
    auto& records = m_pLayoutInfo->controls;
    const int rows = SmallRowCount();
    const int count = static_cast<int>(records.size());
    if (rows <= 1 || count < rows)
        return FALSE;
    for (int last = count - 1; last >= 0; last--) {
        const int first = last - rows + 1;
        if (first < 0 || (level != 2 && last < 2))
            break;
        BOOL fits = TRUE;
        BOOL anyLarge = FALSE;
        for (int i = first; i <= last && fits; i++) {
            const XTP_RIBBON_CONTROL_LAYOUT& record = records[static_cast<size_t>(i)];
            const int sizeLevel = record.pControl->GetRibbonSizeLevel();
            if (LayoutIsGallery(record.pControl) || (i > first && record.bSegmentStart))
                fits = FALSE;
            else if (level == 0 && sizeLevel != kLevelLarge)
                fits = FALSE;
            else if (level == 2 && (sizeLevel != kLevelSmall ||
                                    record.rcControl.left != records[static_cast<size_t>(first)].rcControl.left))
                fits = FALSE;
            anyLarge = anyLarge || sizeLevel == kLevelLarge;
        }
        if (!fits || (level == 1 && !anyLarge) || (level == 2 && rows >= count))
            continue;
        for (int i = first; i <= last; i++)
            records[static_cast<size_t>(i)].pControl->SetRibbonSizeLevel(level == 2 ? kLevelIcon : kLevelSmall);
        return TRUE;
    }
    return FALSE;
}

BOOL CXTPRibbonGroup::Reduce(CDC* dc, int level, int excess)
{
    if (!m_pLayoutInfo || m_bReduced)
        return FALSE;
    // This call also refreshes nContentWidth, which the caption test below reads.
    const int before = CalcWidth(dc);
    auto& records = m_pLayoutInfo->controls;
    BOOL changed = FALSE;
    if (m_pLayoutInfo->nContentWidth < m_pLayoutInfo->nCaptionWidth) {
        // A caption wider than the content only gives up its own width.
        if (level != 2 || m_pLayoutInfo->nContentWidth <= kMinShrinkableContent)
            return FALSE;
        // Only at level 2 may a caption wider than the content shrink, by the excess, but never
        // below the content: caption 80, content 50 and excess 20 give 60; excess 40 stops at 50.
        const int caption = std::max(m_pLayoutInfo->nContentWidth, m_pLayoutInfo->nCaptionWidth - excess);
        changed = caption < m_pLayoutInfo->nCaptionWidth;
        m_pLayoutInfo->nCaptionWidth = caption;
    } else if (level == 0) {
        // Level n acts only while m_nAllowReduce is greater than n.
        changed = m_nAllowReduce > 0 && !m_bControlsGrouping && ReduceColumn(0);
    } else if (level == 1) {
        if (m_nAllowReduce > 1) {
            if (m_bControlsGrouping) {
                // A grouping group asks for three rows only once; CalcRowsWidth decides whether
                // they fit.
                changed = m_nGroupingRows == 2;
                m_nGroupingRows = 3;
            } else {
                changed = ReduceColumn(1);
            }
        }
    } else if (level == 2) {
        if (m_nAllowReduce > 2 && !m_bControlsGrouping) {
            changed = ReduceColumn(2);
            if (!changed) {
                // When no column changes, the last gallery not yet at the large level is set to
                // it.
                for (size_t i = records.size(); i-- > 0;) {
                    CXTPControl* control = records[i].pControl;
                    if (LayoutIsGallery(control) && control->GetRibbonSizeLevel() != kLevelLarge) {
                        control->SetRibbonSizeLevel(kLevelLarge);
                        changed = TRUE;
                        break;
                    }
                }
            }
        }
    } else if (level == 3) {
        // A collapse hides every record, and the width comes from the popup button; a group with a
        // single control never collapses.
        if (m_nAllowReduce > 3 && records.size() > 1) {
            for (XTP_RIBBON_CONTROL_LAYOUT& record : records)
                record.bHidden = TRUE;
            m_bReduced = TRUE;
            changed = TRUE;
        }
    }
    if (!changed)
        return FALSE;
    // Only a narrower group counts, a collapse too: a step that did not help must not keep the
    // reduction loop going for ever. (A collapsed group stays so: it cannot collapse again.)
    return CalcWidth(dc) < before;
}

BOOL CXTPRibbonGroup::Expand(CDC* /*dc*/, int spare)
{
    if (!m_pLayoutInfo || m_bReduced)
        return FALSE;
    // The last resizable gallery that shows its items takes the spare width, a whole item at a
    // time. The wider size lives in its layout record only: the next layout measures the gallery
    // at its own width again, so a narrower ribbon gets the room back.
    auto& records = m_pLayoutInfo->controls;
    for (size_t i = records.size(); i-- > 0;) {
        XTP_RIBBON_CONTROL_LAYOUT& record = records[i];
        auto* gallery = dynamic_cast<CXTPControlGallery*>(record.pControl);
        if (!gallery || record.bHidden || !(gallery->GetResizable() & xtpGalleryResizeWidth) ||
            gallery->IsShownAsButton())
            continue;
        CXTPGalleryItemList* items = gallery->GetItems();
        const int step = items ? static_cast<int>(items->m_szItem.cx) : 0;
        // The first qualifying gallery from the end decides alone: if the spare width is less than
        // one item, no gallery before it is tried.
        if (step <= 0 || spare < step)
            return FALSE;
        // Never wider than all its items in one row.
        const CRect margins = gallery->GetItemsMargins();
        const int widest = items->GetItemCount() * step + margins.left + margins.right;
        const int current = record.szControl.cx;
        // Example: items 40 wide, current width 200, spare 130, 9 items and margins 4+4: it grows
        // by 120 to 320, under 9*40+8 = 368.
        const int grown = std::min(current + spare / step * step, widest);
        if (grown <= current)
            return FALSE;
        record.szControl.cx = grown;
        return TRUE;
    }
    return FALSE;
}

void CXTPRibbonGroup::Position(CDC* /*dc*/, int width, int x, int y)
{
    if (!m_pLayoutInfo)
        return;
    const int captionHeight = LayoutGroupCaptionHeight(m_pParent);
    const int groupsHeight = LayoutGroupsHeight(this);
    int shift = 2;
    // Centring a group whose caption is wider than its content moves the controls by half the
    // difference: caption 80 and content 50 give 15+2 = 17.
    if (m_bControlsCentering && m_pLayoutInfo->nCaptionWidth > m_pLayoutInfo->nContentWidth)
        shift = (m_pLayoutInfo->nCaptionWidth - m_pLayoutInfo->nContentWidth) / 2 + 2;
    // Every shown control is given this rectangle, the group's height less the caption and 7.
    const CRect groupRect(x, y, x + width, y + groupsHeight - 7 - captionHeight);
    auto& records = m_pLayoutInfo->controls;
    for (XTP_RIBBON_CONTROL_LAYOUT& record : records) {
        if (record.bHidden)
            continue;
        // The group-relative rectangles move to the group's place; hidden records keep theirs.
        record.rcControl.OffsetRect(x + shift, y + 2);
        record.rcGroup = groupRect;
    }
    if (m_bControlsCentering && !m_bControlsGrouping) {
        const int columnHeight = groupsHeight - 7 - captionHeight - 3;
        // A run of consecutive shown records sharing a left edge is one column; its spare height
        // is split into n+1 gaps and the k-th control moves down k gaps. A column of 60 with two
        // controls 22 high: spare 16, gap 5, moves of 5 and 10.
        for (size_t i = 0; i < records.size();) {
            size_t end = i;
            int used = 0;
            while (end < records.size() && records[end].rcControl.left == records[i].rcControl.left &&
                   !records[end].bHidden) {
                used += records[end].rcControl.Height();
                end++;
            }
            // A hidden record starts no run and is passed over alone.
            if (end == i) {
                i++;
                continue;
            }
            const int spare = columnHeight - used;
            if (spare > 0) {
                const int gap = spare / static_cast<int>(end - i + 1);
                for (size_t k = i; k < end; k++)
                    records[k].rcControl.OffsetRect(0, gap * static_cast<int>(k - i + 1));
            }
            i = end;
        }
    }
    // The group's rectangle includes the trail after its width.
    SetRect(CRect(x, y, x + width + kGroupTrail, y + groupsHeight - 7));
}

void CXTPRibbonGroup::EndLayout(CDC* /*dc*/)
{
    if (!m_pLayoutInfo)
        return;
    auto& records = m_pLayoutInfo->controls;
    // Edits and combo boxes with the same left and right edges get the widest label width among
    // them, so their fields line up; collapsed and grouping groups skip this.
    if (!m_bReduced && !m_bControlsGrouping && m_bAlignEditLabels) {
        for (size_t i = 0; i < records.size(); i++) {
            CXTPControl* control = records[i].pControl;
            if (control->GetType() != xtpControlComboBox && control->GetType() != xtpControlEdit)
                continue;
            int widest = 0;
            for (const XTP_RIBBON_CONTROL_LAYOUT& other : records)
                if ((other.pControl->GetType() == xtpControlComboBox || other.pControl->GetType() == xtpControlEdit) &&
                    other.rcControl.left == records[i].rcControl.left && other.rcControl.right == records[i].rcControl.right)
                    widest = std::max(widest, XTPFieldLabelWidth(other.pControl));
            XTPSetFieldLabelWidth(control, widest);
        }
    }
    for (size_t i = 0; i < records.size(); i++) {
        XTP_RIBBON_CONTROL_LAYOUT& record = records[i];
        CXTPControl* control = record.pControl;
        // The first record always starts a row.
        if (i == 0)
            record.bWrap = TRUE;
        const DWORD flags = control->GetHideFlags();
        // Records hidden by a collapse set xtpHideWrap and the others clear it, so a group that
        // expands again shows its controls.
        control->SetHideFlags(record.bHidden ? flags | xtpHideWrap : flags & ~xtpHideWrap);
        control->SetLayoutRect(record.rcGroup);
        control->SetRect(record.rcControl.left, record.rcControl.top, record.rcControl.right, record.rcControl.bottom);
        control->SetWrap(record.bWrap);
    }
    // A group that was collapsed when the layout began and is not now tells the ribbon through
    // m_bGroupReducedChanged.
    if (m_pLayoutInfo->bCollapsedAtStart && !m_bReduced && m_pRibbonBar)
        m_pRibbonBar->m_bGroupReducedChanged = TRUE;
    // From here on CalcWidth, Reduce, Expand and Position do nothing until the next BeginLayout.
    m_pLayoutInfo.reset();
}

// ---- the groups row --------------------------------------------------------------------------------------

void CXTPRibbonGroups::Layout(CDC* dc, int width, CRect margins)
{
    // Every group is an entry of the row, a hidden one with width 0: the gap follows each entry with
    // a width but the row's last, so a hidden group at the end leaves the shown one before it its gap.
    std::vector<CXTPRibbonGroup*> visible;
    std::vector<size_t> entry;    // the entry of each shown group
    // One width per group, with 0 for a hidden group, so the gap rule in total sees the row's real
    // last entry.
    std::vector<int> widths;
    for (CXTPRibbonGroup* group : m_arrGroups) {
        if (group->IsVisible()) {
            visible.push_back(group);
            entry.push_back(widths.size());
        }
        widths.push_back(0);
    }
    for (size_t i = 0; i < visible.size(); i++) {
        // Every shown group begins its layout before any Reduce, so all records exist while widths
        // change.
        visible[i]->BeginLayout(dc);
        widths[entry[i]] = visible[i]->CalcWidth(dc);
    }
    // Widths with kGroupGap after each nonzero entry but the last: 100, 0, 80 give 100+7+0+80 =
    // 187, and 100, 80, 0 give 100+7+80+7 = 194.
    auto total = [&widths]() {
        int sum = 0;
        for (size_t i = 0; i < widths.size(); i++)
            sum += widths[i] + (widths[i] > 0 && i + 1 < widths.size() ? kGroupGap : 0);
        return sum;
    };
    const int available = width - (margins.left + margins.right);
    int current = total();
    if (current > available) {
        // Shrink the rightmost group that can, at the lowest level that helps, then start over.
        BOOL reduced = TRUE;
        // Each pass tries level 0 on every group from the right, then level 1 and so on, and
        // starts over after the first group that got narrower; it stops when the row fits or a
        // whole pass narrows nothing, so it cannot run on for ever.
        while (current > available && reduced) {
            reduced = FALSE;
            for (int level = 0; level <= 3 && !reduced; level++) {
                for (size_t i = visible.size(); i-- > 0;) {
                    const BOOL narrower = visible[i]->Reduce(dc, level, current - available);
                    // A step may change size levels and still not make the group narrower (a
                    // large button whose long caption wraps under its icon is wider on one line):
                    // the width kept here must be that of the levels kept.
                    widths[entry[i]] = visible[i]->CalcWidth(dc);
                    current = total();
                    if (narrower) {
                        reduced = TRUE;
                        break;
                    }
                }
            }
        }
    } else if (current < available) {
        // With room left, only the rightmost group that can grow a gallery gets it, once per
        // layout.
        for (size_t i = visible.size(); i-- > 0;) {
            if (visible[i]->Expand(dc, available - current)) {
                widths[entry[i]] = visible[i]->CalcWidth(dc);
                break;
            }
        }
    }

    CXTPRibbonPaintManager* painter =
        m_pParentForNew ? m_pParentForNew->GetOwnerPaintManager() : nullptr;
    const int spacing = painter ? painter->GetGroupSpacing() : 2;
    // Each shown group takes spacing + width + trail, less one kGroupGap: spacing 2 with widths
    // 100 and 80 gives -7 + 107 + 87 = 187.
    int needed = -kGroupGap;
    for (size_t i : entry)
        needed += spacing + widths[i] + kGroupTrail;
    m_nNeededWidth = needed;
    // The scroll offset is reset when everything fits, and otherwise kept within 0 to needed -
    // available.
    if (needed <= available)
        m_nGroupsScrollPos = 0;
    else
        m_nGroupsScrollPos = std::clamp(m_nGroupsScrollPos, 0, needed - available);
    if (auto* scrollable = dynamic_cast<CXTPRibbonScrollableBar*>(m_pParentForNew))
        scrollable->ShowScrollButtons(m_nGroupsScrollPos > 0, needed - m_nGroupsScrollPos - available > 0);

    // Groups are placed from the left margin less the scroll offset, each advancing by the same
    // amount counted in needed.
    int x = margins.left - m_nGroupsScrollPos;
    for (size_t i = 0; i < visible.size(); i++) {
        visible[i]->Position(dc, widths[entry[i]], x, margins.top);
        x += spacing + widths[entry[i]] + kGroupTrail;
    }
    // Controls change only here, after every group has been positioned.
    for (CXTPRibbonGroup* group : visible)
        group->EndLayout(dc);
}
