// Tab strip layout: the rectangle of every tab, the strip's navigate buttons, the scroll offset
// kept in range, shrinking to fit, multi-row wrapping and scrolling a tab into view.
//
// Margins are given as for tabs on top (left, header side, right, far side). "Along" is x on
// horizontal strips (positions 0 and 2) and y on vertical ones; "across" is the other axis.
#include "toolkit/docking/XTPTabPaintManager.h"

#include <algorithm>
#include <numeric>

namespace {

// Start and end of rc along the strip.
int AlongStart(const CRect& rc, bool horizontal)
{
    return horizontal ? rc.left : rc.top;
}

int AlongEnd(const CRect& rc, bool horizontal)
{
    return horizontal ? rc.right : rc.bottom;
}

// A rectangle from its extent along the strip and across it.
CRect FromAxes(bool horizontal, int alongStart, int alongEnd, int acrossStart, int acrossEnd)
{
    return horizontal ? CRect(alongStart, acrossStart, alongEnd, acrossEnd)
                      : CRect(acrossStart, alongStart, acrossEnd, alongEnd);
}

} // namespace

CRect CXTPTabPaintManager::GetHeaderRectWithButtons(CXTPTabManager* manager, CRect rc)
{
    // Reserves one pixel at the far end along the strip, then lets each navigate button, last one
    // first, place itself within remaining. If every button ends up empty, the full header is
    // returned and that pixel is given back.
    const CRect header = m_pAppearanceSet->GetHeaderRect(rc, manager);
    CRect remaining = header;
    if (manager->IsHorizontal())
        remaining.right -= 1;
    else
        remaining.bottom -= 1;
    bool tookSpace = false;
    CXTPTabManagerNavigateButtons& buttons = manager->GetNavigateButtons();
    for (int i = buttons.GetSize() - 1; i >= 0; --i) {
        buttons[i]->Reposition(remaining);
        if (!buttons[i]->GetRect().IsRectEmpty())
            tookSpace = true;
    }
    return tookSpace ? remaining : header;
}

void CXTPTabPaintManager::ShrinkTabs(CXTPTabManager* manager, int available)
{
    const int count = manager->GetItemCount();
    if (count == 0)
        return;
    // A strip narrower than its margins and buttons leaves the tabs no room at all, not less.
    available = std::max(available, 0);
    std::vector<CXTPTabManagerItem*> items;
    int total = 0;
    for (int i = 0; i < count; ++i) {
        items.push_back(manager->GetItem(i));
        total += items.back()->m_nLength;
    }
    // Lengths that already fit are left unchanged; a single tab simply takes all the room.
    if (total <= available)
        return;
    if (count == 1) {
        items[0]->m_nLength = available;
        return;
    }
    // Sorts pointers shortest first. The sort is stable, so equal tabs keep their strip order. The
    // strip itself is not reordered, because the lengths are written back through the pointers.
    std::stable_sort(items.begin(), items.end(),
                     [](const CXTPTabManagerItem* a, const CXTPTabManagerItem* b) { return a->m_nLength < b->m_nLength; });
    // Short tabs keep their length while the rest could still share what is left equally;
    // from the first that could not, the remaining tabs share the remaining space.
    int space = available;
    int left = count;
    size_t i = 0;
    // For example, with available 100 and tabs 60, 10 and 50, the sorted order is 10, 50, 60. The
    // 10 stays (3 × 10 < 100, space becomes 90), the 50 stops the loop (2 × 50 ≥ 90), and then the
    // 50 and the 60 get 45 each, for a total of 100.
    for (; i < items.size(); ++i) {
        if (left * items[i]->m_nLength >= space)
            break;
        space -= items[i]->m_nLength;
        --left;
    }
    for (; i < items.size(); ++i) {
        // Floor division passes the remainder on, so the longest tabs get the extra pixels; for
        // example, space 10 over 3 tabs gives 3, 3 and 4.
        const int share = space / left;
        items[i]->m_nLength = share;
        space -= share;
        --left;
    }
}

void CXTPTabPaintManager::RepositionTabs(CXTPTabManager* manager, CDC* pDC, CRect rc)
{
    const int position = m_tabPosition;
    const bool horizontal = manager->IsHorizontal();
    // A static frame takes 2, 1, 2 and 2 pixels (in top-tab terms) before the control margin is
    // removed.
    if (m_bStaticFrame)
        CXTPTabPaintManagerAppearanceSet::DeflateRectForTabPosition(rc, 2, 1, 2, 2, position);
    rc.DeflateRect(&m_rcControlMargin);

    const int count = manager->GetItemCount();
    // When tabs are hidden, the header, tab and button rectangles are all emptied, so none keeps
    // its previous rectangle.
    if (!m_bShowTabs) {
        manager->m_rcHeaderRect.SetRectEmpty();
        for (int i = 0; i < count; ++i)
            manager->GetItem(i)->SetRect(CRect());
        CXTPTabManagerNavigateButtons& buttons = manager->GetNavigateButtons();
        for (int i = 0; i < buttons.GetSize(); ++i)
            buttons[i]->SetRect(CRect());
        return;
    }
    // Multi-row layout has its own path, which computes lengths without m_nItemExtraLength.
    if (m_tabLayout == xtpTabLayoutMultiRow) {
        RepositionTabsMultiRow(manager, pDC, rc);
        return;
    }

    for (int i = 0; i < count; ++i) {
        CXTPTabManagerItem* item = manager->GetItem(i);
        // Hidden tabs get zero length and no extra length, so they take no room.
        item->m_nContentLength = item->IsVisible() ? m_pAppearanceSet->GetItemLength(pDC, item) : 0;
        item->m_nLength = item->m_nContentLength + (item->IsVisible() ? m_nItemExtraLength : 0);
    }

    manager->m_rcHeaderRect = m_pAppearanceSet->GetHeaderRect(rc, manager);
    if (count == 0) {
        manager->m_rcHeaderRect = GetHeaderRectWithButtons(manager, rc);
        return;
    }

    const CRect m = m_pAppearanceSet->GetHeaderMargin();
    const int h = m_pAppearanceSet->GetTabHeight(manager);
    int acrossStart = 0;
    // Every tab gets the same across position. For top and left strips it is the outer edge plus
    // m.top; for bottom and right strips it is the opposite edge minus m.top and h. For example, a
    // bottom strip with rc.bottom 200, m.top 2 and h 20 gives 178 to 198.
    switch (position) {
    case xtpTabPositionTop: acrossStart = rc.top + m.top; break;
    case xtpTabPositionLeft: acrossStart = rc.left + m.top; break;
    case xtpTabPositionBottom: acrossStart = rc.bottom - m.top - h; break;
    default: acrossStart = rc.right - m.top - h; break;
    }

    if (m_tabLayout == xtpTabLayoutSizeToFit) {
        // Size-to-fit shrinks the tabs into the strip minus the margins, after each button has
        // adjusted available.
        int available = manager->GetLengthAlongStrip(rc) - m.left - m.right;
        CXTPTabManagerNavigateButtons& buttons = manager->GetNavigateButtons();
        for (int i = buttons.GetSize() - 1; i >= 0; --i)
            buttons[i]->AdjustLength(available);
        ShrinkTabs(manager, available);
    }

    CRect header = GetHeaderRectWithButtons(manager, rc);
    const int total = manager->GetItemsLength();
    const int room = manager->GetLengthAlongStrip(header) - m.left - m.right;
    // For example, with total 300, room 250 and delta −80: 300 − 80 = 220 < 250, so the delta
    // becomes −50 and the last tab ends at the room's end. If total is below room, the delta
    // becomes 0.
    if (manager->m_nScrollDelta < 0 && total + manager->m_nScrollDelta < room) {
        // The tabs fit better than the offset assumes: pull it back (not through SetScrollOffset,
        // which would lay out again from inside the layout).
        manager->m_nScrollDelta = std::min(room - total, 0);
        // The header and buttons are computed again with the new offset.
        header = GetHeaderRectWithButtons(manager, rc);
    }
    manager->m_rcHeaderRect = header;

    // Tabs start at the header start plus the scroll delta (zero or negative) plus the left
    // margin.
    int along = AlongStart(header, horizontal) + manager->m_nScrollDelta + m.left;
    for (int i = 0; i < count; ++i) {
        CXTPTabManagerItem* item = manager->GetItem(i);
        // Rotated tabs each step h along the strip and stand m.bottom in from the header's client
        // side; hidden ones get an empty rectangle and no step. For example, on a top strip with
        // header.bottom 30, m.bottom 1 and length 25, the tab spans 4 to 29 across.
        if (m_tabLayout == xtpTabLayoutRotated) {
            if (!item->IsVisible()) {
                item->SetRect(CRect());
                continue;
            }
            // Against the client side of the header, m.bottom inside it.
            const int length = item->m_nLength;
            int start = 0;
            switch (position) {
            case xtpTabPositionTop: start = header.bottom - m.bottom - length; break;
            case xtpTabPositionLeft: start = header.right - m.bottom - length; break;
            case xtpTabPositionBottom: start = header.top + m.bottom; break;
            default: start = header.left + m.bottom; break;
            }
            item->SetRect(FromAxes(horizontal, along, along + h, start, start + length));
            along += h;
            continue;
        }
        // In the other layouts, hidden tabs still get a zero-length rectangle at the current
        // position.
        item->SetRect(FromAxes(horizontal, along, along + item->m_nLength, acrossStart, acrossStart + h));
        along += item->m_nLength;
    }
}

int CXTPTabPaintManager::ComputeRows(CXTPTabManager* manager, CDC* pDC, int rowLength)
{
    const int count = manager->GetItemCount();
    int rows = 1;
    int current = 0;
    int total = 0;
    // A greedy pass counts the rows; a tab longer than a row still takes a row of its own. For
    // example, with rowLength 100 and lengths 60, 50 and 30: 60 fits, 110 > 100 opens row 2 at 50,
    // and then 80 fits, giving two rows.
    for (int i = 0; i < count; ++i) {
        CXTPTabManagerItem* item = manager->GetItem(i);
        item->m_nContentLength = item->IsVisible() ? m_pAppearanceSet->GetItemLength(pDC, item) : 0;
        item->m_nLength = item->m_nContentLength;
        const int length = item->m_nLength;
        total += length;
        if (current > 0 && current + length > rowLength) {
            ++rows;
            current = length;
        } else {
            current += length;
        }
    }
    manager->SetRowCount(rows);
    for (int i = 0; i < count; ++i)
        manager->GetItem(i)->m_nItemRow = 0;
    if (rows == 1)
        return 0;

    // Row 0 starts with all the tabs and the later rows start empty (first = count, last = count −
    // 1); FillRows then redistributes them.
    manager->SetRowRange(0, 0, count - 1);
    for (int r = 1; r < rows; ++r)
        manager->SetRowRange(r, count, count - 1);
    FillRows(manager, rowLength, 0, total);

    int moved = 0;
    const CXTPTabManagerItem* selected = manager->GetSelectedItem();
    // Unless the selection is fixed, the selected tab's row is swapped with row 0 so that it lies
    // next to the client area. The return value is that row, or 0 if no swap happened.
    if (!m_bMultiRowFixedSelection && selected) {
        const int selectedRow = selected->m_nItemRow;
        if (selectedRow > 0) {
            const int first = manager->GetRowFirst(0);
            const int last = manager->GetRowLast(0);
            manager->SetRowRange(0, manager->GetRowFirst(selectedRow), manager->GetRowLast(selectedRow));
            manager->SetRowRange(selectedRow, first, last);
            moved = selectedRow;
        }
    }
    // m_nItemRow is rewritten from the final ranges, because the swap changed them.
    for (int r = 0; r < rows; ++r) {
        for (int i = manager->GetRowFirst(r); i <= manager->GetRowLast(r) && i < count; ++i)
            manager->GetItem(i)->m_nItemRow = r;
    }
    return moved;
}

// Fills rows by backtracking. A row takes tabs from its first tab while they stay under the
// target. On overflow it tries starting the next row at that tab by recursing, and if that fails
// it adds the tab to this row if the row still fits in rowLength.
BOOL CXTPTabPaintManager::FillRows(CXTPTabManager* manager, int rowLength, int row, int remaining)
{
    const int rows = manager->GetRowCount();
    const int count = manager->GetItemCount();
    const int first = manager->GetRowFirst(row);
    // The outermost call resets the call counter and the failure table, which has rows × (count +
    // 1) flags.
    if (m_nFillRowsDepth == 0) {
        m_nFillRowsCalls = 0;
        m_fillRowsFailed.assign(static_cast<size_t>(rows) * (count + 1), false);
    }
    ++m_nFillRowsCalls;
    // Where the failure of a row from a tab is noted; -1 outside the strip the search began with.
    const auto slot = [&](int r, int i) -> long long {
        const long long at = static_cast<long long>(r) * (count + 1) + i;
        return r >= 0 && r < rows && i >= 0 && i <= count && at < static_cast<long long>(m_fillRowsFailed.size()) ? at
                                                                                                                : -1;
    };
    const auto fail = [&]() {
        if (const long long at = slot(row, first); at >= 0)
            m_fillRowsFailed[static_cast<size_t>(at)] = true;
        return FALSE;
    };
    // When justified, the target spreads the remaining length over the rows still left, capped at
    // rowLength; for example, remaining 300 with 3 rows gives row 0 a target of 100.
    const int target = m_bMultiRowJustified ? std::min(remaining / (rows - row), rowLength) : rowLength;
    int length = 0;
    for (int i = first; i < count; ++i) {
        CXTPTabManagerItem* item = manager->GetItem(i);
        const int itemLength = item->m_nLength;
        // The length > 0 test keeps the first tab of a row even when it is longer than the target,
        // and zero-length tabs never split a row.
        if (itemLength > 0 && length > 0 && length + itemLength > target) {
            // The last row has nowhere to push its overflow.
            if (row == rows - 1)
                return fail();
            // A next row that failed from this tab before fails again: what it would leave
            // behind is overwritten by the attempt that succeeds, so it need not run.
            const long long next = slot(row + 1, i);
            if (next < 0 || !m_fillRowsFailed[static_cast<size_t>(next)]) {
                manager->SetRowRange(row + 1, i, count - 1);
                ++m_nFillRowsDepth;
                const BOOL filled = FillRows(manager, rowLength, row + 1, remaining - length);
                --m_nFillRowsDepth;
                if (filled) {
                    // When the next row succeeds, this row ends just before the tab that started
                    // it.
                    manager->SetRowRange(row, first, i - 1);
                    return TRUE;
                }
            }
            if (length + itemLength > rowLength)
                return fail();
        }
        item->m_nItemRow = row;
        length += itemLength;
    }
    // If every remaining tab fit, this row runs to the end.
    manager->SetRowRange(row, first, count - 1);
    return TRUE;
}

void CXTPTabPaintManager::RepositionTabsMultiRow(CXTPTabManager* manager, CDC* pDC, CRect rc)
{
    const bool horizontal = manager->IsHorizontal();
    const int position = m_tabPosition;
    manager->m_rcHeaderRect = GetHeaderRectWithButtons(manager, rc);
    // Multi-row strips never scroll.
    manager->m_nScrollDelta = 0;
    const int count = manager->GetItemCount();
    if (count == 0)
        return;

    const CRect m = m_pAppearanceSet->GetHeaderMargin();
    const int h = m_pAppearanceSet->GetTabHeight(manager);
    const int gap = m_pAppearanceSet->m_nRowGap;
    const int rowLength = manager->GetLengthAlongStrip(manager->m_rcHeaderRect) - m.left - m.right;
    ComputeRows(manager, pDC, rowLength);
    const int rows = manager->GetRowCount();

    // Row 0 lies next to the client area; further rows step outwards by h + gap.
    int row0 = 0;
    int step = h + gap;
    // For example, a top strip with rows 3, h 20, gap 2, rc.top 0 and m.top 2 puts rows 0, 1 and 2
    // at 46, 24 and 2. A bottom strip with rc.bottom 200 and 2 rows puts row 0 at 200 − 2 − 40 − 2
    // = 156 and row 1 at 178.
    switch (position) {
    case xtpTabPositionTop: row0 = rc.top + m.top + (rows - 1) * (h + gap); step = -step; break;
    case xtpTabPositionLeft: row0 = rc.left + m.top + (rows - 1) * (h + gap); step = -step; break;
    case xtpTabPositionBottom: row0 = rc.bottom - (rows - 1) * gap - rows * h - m.top; break;
    default: row0 = rc.right - (rows - 1) * gap - rows * h - m.top; break;
    }

    const int start = AlongStart(manager->m_rcHeaderRect, horizontal) + m.left;
    for (int r = 0; r < rows; ++r) {
        const int first = manager->GetRowFirst(r);
        const int last = std::min(manager->GetRowLast(r), count - 1);
        // Each tab gets its own length plus an even share of the row's leftover space, recomputed
        // tab by tab so rounding is spread out. For example, in a 100-long row, tabs of 30, 30 and
        // 25 become 35, 35 and 30.
        if (m_bMultiRowJustified && rows >= 2) {
            int rowLeft = rowLength;
            int tabsLeft = 0;
            int lengthsLeft = 0;
            for (int i = first; i <= last; ++i) {
                ++tabsLeft;
                lengthsLeft += manager->GetItem(i)->m_nLength;
            }
            for (int i = first; i <= last; ++i) {
                CXTPTabManagerItem* item = manager->GetItem(i);
                const int own = item->m_nLength;
                item->m_nLength = own + (rowLeft - lengthsLeft) / tabsLeft;
                rowLeft -= item->m_nLength;
                lengthsLeft -= own;
                --tabsLeft;
            }
        }
        const int across = row0 + r * step;
        int along = start;
        for (int i = first; i <= last; ++i) {
            CXTPTabManagerItem* item = manager->GetItem(i);
            item->SetRect(FromAxes(horizontal, along, along + item->m_nLength, across, across + h));
            along += item->m_nLength;
        }
    }
    // The header and buttons are placed again once the rows are laid out.
    manager->m_rcHeaderRect = GetHeaderRectWithButtons(manager, rc);
}

void CXTPTabPaintManager::EnsureItemVisible(CXTPTabManager* manager, CXTPTabManagerItem* item)
{
    const CRect header = manager->GetHeaderRect();
    const CRect rc = item->GetRect();
    // Nothing scrolls when either rectangle is empty or when the layout is size-to-fit.
    if (header.IsRectEmpty() || rc.IsRectEmpty() || m_tabLayout == xtpTabLayoutSizeToFit)
        return;
    const bool horizontal = manager->IsHorizontal();
    const CRect m = m_pAppearanceSet->GetHeaderMargin();
    const int offset = manager->GetScrollOffset();
    // A tab cut off at the start is scrolled in by the hidden amount plus m.left. For example,
    // with header left 0, tab left −30, offset −40 and m.left 4, the new offset is −6 and the tab
    // lands at 4. A tab past the end is pulled back to 2 pixels inside the header.
    if (AlongStart(rc, horizontal) < AlongStart(header, horizontal))
        manager->SetScrollOffset(offset + (AlongStart(header, horizontal) - AlongStart(rc, horizontal)) + m.left);
    else if (AlongEnd(rc, horizontal) > AlongEnd(header, horizontal))
        manager->SetScrollOffset(offset + AlongEnd(header, horizontal) - AlongEnd(rc, horizontal) - 2);
}
