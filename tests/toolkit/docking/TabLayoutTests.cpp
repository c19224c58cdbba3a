// The strip's layout and bookkeeping without a window: rectangles of the header and every tab for
// each position and layout, shrinking, rows, scrolling, fonts, selection and the tab list.
//
// The fixture's tabs are 60, 80 and 40 pixels long (FixedLengthAppearance) and 28 high; the
// property page's header margin is 2, 3, 6, 0 (left, header side, right, far side).
#include "TabTestSupport.h"

#include "toolkit/foundation/XTPToolTipContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using tabtests::TestStrip;

namespace {

constexpr int kTab = 28;    // tab height of the fixture

std::string Show(const CRect& rc)
{
    return "(" + std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
           std::to_string(rc.bottom) + ")";
}

// A rectangle of a strip on top turned to a position in a 300 x 300 control: left is the top
// strip mirrored across the diagonal, bottom flipped top to bottom, right both.
CRect Turn(const CRect& rc, int position)
{
    switch (position) {
    case xtpTabPositionLeft: return CRect(rc.top, rc.left, rc.bottom, rc.right);
    case xtpTabPositionBottom: return CRect(rc.left, 300 - rc.bottom, rc.right, 300 - rc.top);
    case xtpTabPositionRight: return CRect(300 - rc.bottom, rc.left, 300 - rc.top, rc.right);
    default: return rc;
    }
}

// The tooltip context frees the texts that it copies into a record.
struct ToolTipTexts : CXTPToolTipContext {
    using CXTPToolTipContext::FreeToolInfoTexts;
};

class TabLayout : public ::testing::Test {
protected:
    void SetUp() override { tabtests::UseFixedLengths(paint); }
    CXTPTabPaintManager paint;
    TestStrip strip{&paint};
};

struct LayoutCase {
    const char* name;
    int layout;
    CRect header;    // for tabs on top
    CRect tabs[3];
};

} // namespace

TEST_F(TabLayout, HeaderAndTabsForEveryPositionAndLayout)
{
    // Tab 1 is selected. The header is the tab height plus the margin's header side (3) unless
    // rotated tabs need more; tabs start 2 in along and 3 in across.
    const LayoutCase cases[] = {
        {"scrolling", xtpTabLayoutAutoSize, {0, 0, 300, 31}, {{2, 3, 62, 31}, {62, 3, 142, 31}, {142, 3, 182, 31}}},
        {"size to fit (all fit)", xtpTabLayoutSizeToFit, {0, 0, 300, 31},
         {{2, 3, 62, 31}, {62, 3, 142, 31}, {142, 3, 182, 31}}},
        {"fixed 70", xtpTabLayoutFixed, {0, 0, 300, 31}, {{2, 3, 72, 31}, {72, 3, 142, 31}, {142, 3, 212, 31}}},
        // empty captions: the selected tab is the caption margins long, the others 8
        {"compressed", xtpTabLayoutCompressed, {0, 0, 300, 31}, {{2, 3, 10, 31}, {10, 3, 22, 31}, {22, 3, 30, 31}}},
        {"multi-row (one row)", xtpTabLayoutMultiRow, {0, 0, 300, 31},
         {{2, 3, 62, 31}, {62, 3, 142, 31}, {142, 3, 182, 31}}},
        // one tab height along, the content length across, against the client side
        {"rotated", xtpTabLayoutRotated, {0, 0, 300, 83}, {{2, 23, 30, 83}, {30, 3, 58, 83}, {58, 43, 86, 83}}},
    };
    strip.AddTabs({60, 80, 40});
    for (const LayoutCase& c : cases) {
        for (int position = 0; position < 4; ++position) {
            SCOPED_TRACE(std::string(c.name) + ", position " + std::to_string(position));
            if (c.layout == xtpTabLayoutCompressed) {
                for (int i = 0; i < 3; ++i)
                    strip.GetItem(i)->SetCaption(L"");
            }
            paint.SetLayout(c.layout);
            paint.SetPosition(position);
            strip.SetSelectedIndex(1);
            strip.Layout(CRect(0, 0, 300, 300));
            EXPECT_EQ(Show(Turn(c.header, position)), Show(strip.GetHeaderRect()));
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(Show(Turn(c.tabs[i], position)), Show(strip.GetItem(i)->GetRect())) << "tab " << i;
            EXPECT_EQ(0, strip.GetScrollOffset());
            if (c.layout == xtpTabLayoutAutoSize) {
                // The page starts one pixel inside the header and keeps 2 for its frame.
                EXPECT_EQ(Show(Turn(CRect(2, 32, 298, 298), position)), Show(strip.GetClientRect()));
            }
        }
    }
}

TEST_F(TabLayout, ShrinkTabsKeepsShortTabsAndSharesTheRest)
{
    struct Case {
        std::vector<int> lengths;
        int available;
        std::vector<int> expected;
    } cases[] = {
        {{30, 100, 100}, 150, {30, 60, 60}},
        {{30, 100, 100}, 60, {20, 20, 20}},
        {{100, 30, 100}, 150, {60, 30, 60}},    // by length, not by place
        {{30, 100, 100}, 300, {30, 100, 100}},  // fits: unchanged
        {{200}, 150, {150}},                    // a single tab takes all
        {{30, 100, 100}, -12, {0, 0, 0}},       // narrower than margins and buttons: 0, never negative
        {{10, 10, 11}, 30, {10, 10, 10}},
    };
    for (const Case& c : cases) {
        TestStrip local(&paint);
        for (int length : c.lengths)
            local.InsertItem(-1)->m_nLength = length;
        paint.ShrinkTabs(&local, c.available);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(c.expected[i], local.GetItem(static_cast<int>(i))->GetLength())
                << "tab " << i << " of a strip given " << c.available;
    }
}

TEST_F(TabLayout, SizeToFitMakesRoomForTheCloseButtonAndNeverGoesNegative)
{
    paint.SetLayout(xtpTabLayoutSizeToFit);
    strip.FindNavigateButton(xtpTabNavigateButtonClose)->SetFlags(xtpTabNavigateButtonAlways);
    strip.AddTabs({100, 100, 100});
    strip.Layout(CRect(0, 0, 300, 300));
    // 300 - 2 - 6 - 14 = 278 shared as 92, 93, 93; the close button sits at the header's end,
    // one pixel short of it, and the header stops where the button starts.
    EXPECT_EQ(Show(CRect(0, 0, 285, 31)), Show(strip.GetHeaderRect()));
    EXPECT_EQ(Show(CRect(2, 3, 94, 31)), Show(strip.GetItem(0)->GetRect()));
    EXPECT_EQ(Show(CRect(94, 3, 187, 31)), Show(strip.GetItem(1)->GetRect()));
    EXPECT_EQ(Show(CRect(187, 3, 280, 31)), Show(strip.GetItem(2)->GetRect()));
    const CRect close = strip.FindNavigateButton(xtpTabNavigateButtonClose)->GetRect();
    EXPECT_EQ(285, close.left);
    EXPECT_EQ(299, close.right);
    EXPECT_EQ(15, close.Height());
    // Arrows never show with size to fit.
    EXPECT_TRUE(strip.FindNavigateButton(xtpTabNavigateButtonLeft)->GetRect().IsRectEmpty());
    EXPECT_TRUE(strip.FindNavigateButton(xtpTabNavigateButtonRight)->GetRect().IsRectEmpty());

    strip.Layout(CRect(0, 0, 10, 300));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0, strip.GetItem(i)->GetLength()) << "tab " << i;
}

TEST_F(TabLayout, FiveTabsOfFiftyWrapIntoJustifiedRows)
{
    paint.SetLayout(xtpTabLayoutMultiRow);
    strip.AddTabs({50, 50, 50, 50, 50});
    // Row length 128 - 2 - 6 = 120: rows of one, two and two tabs (the first row aims at 250 / 3),
    // each stretched to 120; rows 26 apart (tab height less the overlap of 2).
    struct Case {
        BOOL keepOrder;
        int selected;
        int rowOfTab[5];
        int topOfRow[3];
    } cases[] = {
        {TRUE, 3, {0, 1, 1, 2, 2}, {55, 29, 3}},
        {FALSE, 3, {2, 1, 1, 0, 0}, {55, 29, 3}},    // the selected tab's row moves next to the page
        {FALSE, 0, {0, 1, 1, 2, 2}, {55, 29, 3}},
    };
    const int left[5] = {2, 2, 62, 2, 62};
    const int right[5] = {122, 62, 122, 62, 122};
    for (const auto& c : cases) {
        SCOPED_TRACE("keep order " + std::to_string(c.keepOrder) + ", selected " + std::to_string(c.selected));
        paint.m_bMultiRowFixedSelection = c.keepOrder;
        strip.SetSelectedIndex(c.selected);
        strip.Layout(CRect(0, 0, 128, 300));
        ASSERT_EQ(3, strip.GetRowCount());
        EXPECT_EQ(Show(CRect(0, 0, 128, 83)), Show(strip.GetHeaderRect()));
        for (int i = 0; i < 5; ++i) {
            const int row = c.rowOfTab[i];
            const int top = c.topOfRow[row];
            EXPECT_EQ(row, strip.GetItem(i)->GetRow()) << "tab " << i;
            EXPECT_EQ(Show(CRect(left[i], top, right[i], top + kTab)), Show(strip.GetItem(i)->GetRect())) << "tab " << i;
        }
    }
}

// Drawing toward the selected tab holds in every row: in a row before the selected tab's, all of
// its tabs come before the selected one and are drawn from the first onwards.
TEST_F(TabLayout, RowsDrawTowardTheSelectedTabAlsoWhereItIsNot)
{
    class RecordingAppearance : public tabtests::FixedLengthAppearance {
    public:
        RecordingAppearance() { m_bDrawTowardSelected = TRUE; }
        void DrawSingleTab(CDC*, CXTPTabManagerItem* item) override { order.push_back(item->GetIndex()); }
        std::vector<int> order;
    };
    auto* recording = new RecordingAppearance;
    paint.SetAppearanceSet(recording);
    paint.SetLayout(xtpTabLayoutMultiRow);
    paint.m_bMultiRowFixedSelection = TRUE;
    strip.AddTabs({50, 50, 50, 50, 50});
    struct Case {
        int selected;
        std::vector<int> order;    // rows from the last to the first: {3, 4}, {1, 2}, {0}
    } cases[] = {
        {3, {4, 3, 1, 2, 0}},    // the middle row lies before the selected tab
        {0, {4, 3, 2, 1, 0}},    // and here after it
        {1, {4, 3, 2, 1, 0}},
    };
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 128, 300);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    for (const Case& c : cases) {
        SCOPED_TRACE("selected " + std::to_string(c.selected));
        strip.SetSelectedIndex(c.selected);
        strip.Layout(CRect(0, 0, 128, 300));
        ASSERT_EQ(3, strip.GetRowCount());
        ASSERT_EQ(1, strip.GetItem(2)->GetRow());
        recording->order.clear();
        paint.DrawTabControl(&strip, CDC::FromHandle(memory), CRect(0, 0, 128, 300));
        EXPECT_EQ(c.order, recording->order);
    }
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
}

// The multi-row fill as it once was, over plain lengths: it backtracks through every way of
// breaking the rows and so takes time exponential in the number of tabs. The strip's own fill must
// give the rows this one gives.
struct BacktrackedRows {
    std::vector<int> lengths;
    bool justified = true;
    int rows = 1;
    std::vector<std::pair<int, int>> ranges;    // first and last tab of each row
    std::vector<int> rowOfTab;
    long long calls = 0;

    BacktrackedRows(std::vector<int> tabLengths, int rowLength, bool justify)
        : lengths(std::move(tabLengths)), justified(justify), rowOfTab(lengths.size(), 0)
    {
        const int count = static_cast<int>(lengths.size());
        int current = 0;
        int total = 0;
        for (int length : lengths) {
            total += length;
            if (current > 0 && current + length > rowLength) {
                ++rows;
                current = length;
            } else {
                current += length;
            }
        }
        ranges.assign(rows, {count, count - 1});
        ranges[0] = {0, count - 1};
        if (rows > 1)
            Fill(rowLength, 0, total);
        for (int r = 0; r < rows; ++r) {
            for (int i = ranges[r].first; i <= ranges[r].second && i < count; ++i)
                rowOfTab[i] = r;
        }
    }

    bool Fill(int rowLength, int row, int remaining)
    {
        ++calls;
        const int count = static_cast<int>(lengths.size());
        const int target = justified ? std::min(remaining / (rows - row), rowLength) : rowLength;
        const int first = ranges[row].first;
        int length = 0;
        for (int i = first; i < count; ++i) {
            const int itemLength = lengths[i];
            if (itemLength > 0 && length > 0 && length + itemLength > target) {
                if (row == rows - 1)
                    return false;
                ranges[row + 1] = {i, count - 1};
                if (Fill(rowLength, row + 1, remaining - length)) {
                    ranges[row] = {first, i - 1};
                    return true;
                }
                if (length + itemLength > rowLength)
                    return false;
            }
            rowOfTab[i] = row;
            length += itemLength;
        }
        ranges[row] = {first, count - 1};
        return true;
    }
};

// Tab lengths from a seed, 30 to 100 pixels: in rows of 150 such tabs leave the justified rows
// many ways to break, which sent the backtracking through hundreds of thousands of calls at 60
// tabs.
std::vector<int> MixedTabLengths(unsigned seed, int count)
{
    std::vector<int> lengths;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        lengths.push_back(30 + static_cast<int>((seed >> 16) % 71));
    }
    return lengths;
}

TEST_F(TabLayout, MultiRowFillGivesTheBacktrackingsRowsInPolynomialTime)
{
    paint.SetLayout(xtpTabLayoutMultiRow);
    paint.m_bMultiRowFixedSelection = TRUE;    // rows in the fill's order
    struct Case {
        std::string name;
        std::vector<int> lengths;
        int width;    // of the control: rows are 8 shorter (header margins 2 and 6)
        bool justified;
    };
    std::vector<Case> cases = {
        {"five of fifty", {50, 50, 50, 50, 50}, 128, true},
        {"one row", {40, 40, 40}, 200, true},
        {"a tab longer than a row", {60, 300, 60, 60}, 158, true},
        {"long tabs last", {20, 20, 20, 20, 20, 20, 150, 150, 150}, 208, true},
        {"long tabs first", {150, 150, 150, 20, 20, 20, 20, 20, 20}, 208, true},
        {"not justified", {70, 30, 90, 40, 40, 120, 10, 60}, 158, false},
    };
    for (unsigned seed = 1; seed <= 12; ++seed)
        cases.push_back({"mixed, seed " + std::to_string(seed), MixedTabLengths(seed, 18 + static_cast<int>(seed)),
                         seed % 4 ? 158 : 258, seed % 5 != 0});
    // (45 thousand calls of the backtracking)
    cases.push_back({"forty mixed", MixedTabLengths(47, 40), 158, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paint.m_bMultiRowJustified = c.justified;
        TestStrip tabs{&paint};
        for (int length : c.lengths)
            tabs.InsertItem(tabs.GetItemCount())->SetData(static_cast<DWORD_PTR>(length));
        tabs.Layout(CRect(0, 0, c.width, 600));
        const BacktrackedRows wanted(c.lengths, c.width - 8, c.justified);
        ASSERT_EQ(tabs.GetRowCount(), wanted.rows);
        for (int r = 0; r < wanted.rows; ++r) {
            EXPECT_EQ(tabs.GetRowFirst(r), wanted.ranges[r].first) << "row " << r;
            EXPECT_EQ(tabs.GetRowLast(r), wanted.ranges[r].second) << "row " << r;
        }
        for (int i = 0; i < tabs.GetItemCount(); ++i)
            EXPECT_EQ(tabs.GetItem(i)->GetRow(), wanted.rowOfTab[i]) << "tab " << i;
        if (wanted.rows > 1) {
            EXPECT_LE(paint.m_nFillRowsCalls, wanted.calls);
        }
    }

    // Two hundred tabs of mixed lengths (tens of millions of calls of the backtracking, without
    // end in sight): each row is tried at most once from each first tab.
    paint.m_bMultiRowJustified = TRUE;
    TestStrip many{&paint};
    for (int length : MixedTabLengths(47, 200))
        many.InsertItem(many.GetItemCount())->SetData(static_cast<DWORD_PTR>(length));
    many.Layout(CRect(0, 0, 158, 6000));
    const int rows = many.GetRowCount();
    ASSERT_GT(rows, 100);
    EXPECT_LE(paint.m_nFillRowsCalls, rows * (200 + 1));
    // (every tab in a row, the rows in order and each within the row length, or one tab alone)
    int expectedFirst = 0;
    for (int r = 0; r < rows; ++r) {
        EXPECT_EQ(many.GetRowFirst(r), expectedFirst) << "row " << r;
        int length = 0;
        for (int i = many.GetRowFirst(r); i <= many.GetRowLast(r); ++i)
            length += static_cast<int>(many.GetItem(i)->GetData());
        EXPECT_TRUE(length <= 150 || many.GetRowFirst(r) == many.GetRowLast(r)) << "row " << r << ": " << length;
        expectedFirst = many.GetRowLast(r) + 1;
    }
    EXPECT_EQ(expectedFirst, 200);
}

TEST_F(TabLayout, ScrollOffsetIsPulledBackOnlyAsFarAsTheTabsAllow)
{
    strip.AddTabs({60, 80, 40});
    strip.Layout(CRect(0, 0, 300, 300));
    strip.SetScrollOffset(-100);
    EXPECT_EQ(0, strip.GetScrollOffset()) << "tabs that fit are not left scrolled";
    EXPECT_EQ(2, strip.GetItem(0)->GetRect().left);

    TestStrip wide(&paint);
    wide.AddTabs({60, 60, 60, 60, 60, 60, 60, 60, 60, 60});
    wide.Layout(CRect(0, 0, 300, 300));
    // Both arrows show once scrolled (14 each at the end, one pixel short of it): the header is
    // 271 long, and the last tab may end 6 (the right margin) before its end.
    wide.SetScrollOffset(-100);
    EXPECT_EQ(-100, wide.GetScrollOffset());
    EXPECT_EQ(Show(CRect(0, 0, 271, 31)), Show(wide.GetHeaderRect()));
    wide.SetScrollOffset(-1000);
    EXPECT_EQ(-337, wide.GetScrollOffset());
    EXPECT_EQ(265, wide.GetItem(9)->GetRect().right);
    EXPECT_FALSE(wide.FindNavigateButton(xtpTabNavigateButtonRight)->IsEnabled());
    EXPECT_TRUE(wide.FindNavigateButton(xtpTabNavigateButtonLeft)->IsEnabled());

    wide.SetScrollOffset(15);
    EXPECT_EQ(0, wide.GetScrollOffset()) << "an offset is never positive";
    EXPECT_FALSE(wide.FindNavigateButton(xtpTabNavigateButtonLeft)->IsEnabled());
    EXPECT_TRUE(wide.FindNavigateButton(xtpTabNavigateButtonRight)->IsEnabled());
}

TEST_F(TabLayout, SelectingAHiddenTabScrollsItIntoViewExceptWhenSizedToFit)
{
    strip.AddTabs({60, 60, 60, 60, 60, 60, 60, 60, 60, 60});
    strip.Layout(CRect(0, 0, 300, 300));
    strip.SetSelectedIndex(6);    // 362..422 before scrolling
    EXPECT_LT(strip.GetScrollOffset(), 0);
    EXPECT_LE(strip.GetItem(6)->GetRect().right, strip.GetHeaderRect().right);
    strip.SetSelectedIndex(0);
    EXPECT_GE(strip.GetItem(0)->GetRect().left, strip.GetHeaderRect().left);

    paint.SetLayout(xtpTabLayoutSizeToFit);
    strip.SetScrollOffset(-40);
    const int before = strip.GetScrollOffset();
    paint.EnsureItemVisible(&strip, strip.GetItem(9));
    EXPECT_EQ(before, strip.GetScrollOffset());
}

TEST_F(TabLayout, FixedLengthIsBoundedByMinimumAndMaximum)
{
    paint.SetLayout(xtpTabLayoutFixed);
    strip.AddTabs({0});
    struct Case {
        int minimum, maximum, expected;
    } cases[] = {{0, 0, 70}, {0, 50, 50}, {90, 0, 90}, {0, 100, 70}};
    for (const auto& c : cases) {
        paint.m_nMinTabWidth = c.minimum;
        paint.m_nMaxTabWidth = c.maximum;
        strip.Layout(CRect(0, 0, 300, 300));
        EXPECT_EQ(c.expected, strip.GetItem(0)->GetLength()) << "minimum " << c.minimum << ", maximum " << c.maximum;
    }
}

TEST_F(TabLayout, WithoutShowTabsThereIsNoHeaderAndNothingIsHit)
{
    strip.AddTabs({60, 80});
    paint.m_bShowTabs = FALSE;
    paint.OnPropertyChanged();
    strip.Layout(CRect(0, 0, 300, 300));
    EXPECT_TRUE(strip.GetHeaderRect().IsRectEmpty());
    EXPECT_EQ(Show(CRect(2, 2, 298, 298)), Show(strip.GetClientRect()));
    EXPECT_EQ(nullptr, strip.HitTest(CPoint(10, 10)));
}

TEST(TabFonts, SmallVerticalFontsAreRaisedToMinusEleven)
{
    CXTPTabPaintManager paint;
    struct Case {
        LONG height, vertical;
    } cases[] = {{-8, -11}, {-1, -11}, {-10, -11}, {-12, -12}, {-11, -11}, {13, 13}};
    for (const auto& c : cases) {
        LOGFONTW lf = {};
        lf.lfHeight = c.height;
        lstrcpyW(lf.lfFaceName, L"Tahoma");
        paint.SetFontIndirect(&lf);
        LOGFONTW normal = {}, vertical = {}, verticalBold = {};
        paint.GetFont(FALSE)->GetLogFont(&normal);
        paint.GetFont(TRUE)->GetLogFont(&vertical);
        paint.GetBoldFont(TRUE)->GetLogFont(&verticalBold);
        EXPECT_EQ(c.height, normal.lfHeight);
        EXPECT_EQ(c.vertical, vertical.lfHeight) << "from " << c.height;
        EXPECT_EQ(c.vertical, verticalBold.lfHeight);
        EXPECT_EQ(2700, vertical.lfEscapement);
        EXPECT_EQ(FW_BOLD, verticalBold.lfWeight);
        EXPECT_EQ(FW_NORMAL, vertical.lfWeight);
    }
    paint.m_bVerticalTextTopToBottom = FALSE;
    LOGFONTW lf = {};
    lf.lfHeight = -12;
    paint.SetFontIndirect(&lf);
    LOGFONTW vertical = {};
    paint.GetFont(TRUE)->GetLogFont(&vertical);
    EXPECT_EQ(900, vertical.lfEscapement);
}

TEST(TabPaintManager, DefaultsAndTheAppearanceInstallingItsColourSet)
{
    CXTPTabPaintManager paint;
    EXPECT_EQ(0, paint.GetAppearance());
    EXPECT_EQ(xtpTabColorDefault, paint.GetColor()) << "appearance 0 prefers the default colours";
    EXPECT_NE(nullptr, dynamic_cast<CXTPTabPaintManager::CAppearanceSetPropertyPage*>(paint.GetAppearanceSet()));
    EXPECT_NE(nullptr, dynamic_cast<CXTPTabPaintManager::CColorSetDefault*>(paint.GetColorSet()));
    EXPECT_EQ(13, paint.GetAppearanceSet()->GetSupportedColorSets());
    EXPECT_EQ(Show(CRect(2, 3, 6, 0)), Show(paint.GetAppearanceSet()->GetHeaderMargin()));
    EXPECT_EQ(-2, paint.GetAppearanceSet()->m_nRowGap);
    EXPECT_EQ(70, paint.m_nFixedTabWidth);
    EXPECT_EQ(2, paint.m_toolBehaviour);
    EXPECT_EQ(14, paint.m_szNavigateButton.cx);
    EXPECT_EQ(15, paint.m_szNavigateButton.cy);
    EXPECT_TRUE(paint.m_bSelectOnButtonDown);
    EXPECT_FALSE(paint.m_bHotTracking);
    EXPECT_EQ(static_cast<UINT>(DT_VCENTER), paint.m_nDrawTextFormat);
    EXPECT_EQ(::GetSysColor(COLOR_3DFACE), static_cast<COLORREF>(paint.GetColorSet()->m_clrNormalFace));
    EXPECT_EQ(::GetSysColor(COLOR_3DDKSHADOW), static_cast<COLORREF>(paint.GetColorSet()->m_csPropertyPage[2]));

    // A colour set chosen before the appearance is replaced by the appearance's own.
    paint.SetColor(4);
    EXPECT_EQ(4, paint.GetColor());
    paint.SetAppearance(0);
    EXPECT_EQ(xtpTabColorDefault, paint.GetColor());
    // Unknown numbers give the property page and the default colours, and read back as given.
    paint.SetAppearance(42);
    EXPECT_NE(nullptr, dynamic_cast<CXTPTabPaintManager::CAppearanceSetPropertyPage*>(paint.GetAppearanceSet()));
    EXPECT_EQ(42, paint.GetAppearance());
    paint.SetColor(99);
    EXPECT_NE(nullptr, dynamic_cast<CXTPTabPaintManager::CColorSetDefault*>(paint.GetColorSet()));
    EXPECT_EQ(99, paint.GetColor());
}

TEST(TabPaintManager, OptionChangesReachEveryAttachedStrip)
{
    CXTPTabPaintManager paint;
    TestStrip a(&paint), b(&paint);
    a.repositions = b.repositions = 0;
    paint.SetPosition(xtpTabPositionBottom);
    EXPECT_EQ(1, a.repositions);
    EXPECT_EQ(1, b.repositions);
    paint.SetColor(1);
    EXPECT_EQ(2, a.repositions);
    paint.RemoveAtom(&a);
    paint.SetLayout(xtpTabLayoutFixed);
    EXPECT_EQ(2, a.repositions);
    EXPECT_EQ(3, b.repositions);
    paint.AddAtom(&a);
}

// ---- the tab list ----

TEST_F(TabLayout, InsertClampsTheIndexAndCyclesThePaletteAcrossStrips)
{
    strip.AddTabs({10, 20});
    CXTPTabManagerItem* front = strip.InsertItem(-5);
    CXTPTabManagerItem* end = strip.InsertItem(99);
    EXPECT_EQ(2, front->GetIndex());
    EXPECT_EQ(3, end->GetIndex());
    // The counter is the paint manager's: a second strip continues where the first left off.
    TestStrip other(&paint);
    for (int i = 0; i < 5; ++i)
        other.InsertItem(-1);
    EXPECT_EQ(RGB(138, 168, 228), strip.GetItem(0)->GetColor());
    EXPECT_EQ(RGB(255, 219, 117), strip.GetItem(1)->GetColor());
    EXPECT_EQ(RGB(216, 171, 192), other.GetItem(3)->GetColor());    // the eighth tab
    EXPECT_EQ(strip.GetItem(0)->GetColor(), other.GetItem(4)->GetColor()) << "the ninth tab wraps around";
    EXPECT_EQ(RGB(1, 2, 3), GetColoredTabPaletteColor(RGB(1, 2, 3)));
}

TEST_F(TabLayout, DeletingTabsMovesTheSelectionAndForgetsHotAndPressedTabs)
{
    strip.AddTabs({10, 20, 30});
    EXPECT_FALSE(strip.DeleteItem(3));
    EXPECT_FALSE(strip.DeleteItem(-1));

    strip.SetSelectedIndex(2);
    ASSERT_TRUE(strip.DeleteItem(2));
    EXPECT_EQ(1, strip.GetSelectedIndex()) << "the new last tab";
    ASSERT_TRUE(strip.DeleteItem(0));
    EXPECT_EQ(0, strip.GetSelectedIndex());
    EXPECT_STREQ(L"Tab 2", strip.GetSelectedItem()->GetCaption().GetString());
    ASSERT_TRUE(strip.DeleteItem(0));
    EXPECT_EQ(nullptr, strip.GetSelectedItem());
    EXPECT_EQ(-1, strip.GetSelectedIndex());

    // A tab held from outside outlives its removal and knows it left.
    strip.AddTabs({10});
    CXTPTabManagerItem* held = strip.GetItem(0);
    held->InternalAddRef();
    held->Remove();
    EXPECT_EQ(nullptr, held->GetTabManager());
    EXPECT_EQ(0, strip.GetItemCount());
    held->InternalRelease();

    strip.AddTabs({10, 20});
    strip.SetSelectedIndex(1);
    strip.DeleteAllItems();
    EXPECT_EQ(nullptr, strip.GetSelectedItem());
    EXPECT_EQ(nullptr, strip.GetHighlightedItem());
    EXPECT_EQ(nullptr, strip.GetPressedItem());
}

TEST_F(TabLayout, NextSelectableSkipsHiddenAndDisabledTabs)
{
    strip.AddTabs({10, 20, 30, 40, 50});
    strip.GetItem(0)->SetVisible(FALSE);
    strip.GetItem(1)->SetEnabled(FALSE);
    strip.GetItem(4)->SetVisible(FALSE);
    EXPECT_EQ(strip.GetItem(2), strip.FindNextSelectableItem(-1, +1));
    EXPECT_EQ(strip.GetItem(3), strip.FindNextSelectableItem(5, -1));
    EXPECT_EQ(nullptr, strip.FindNextSelectableItem(2, -1));
    EXPECT_EQ(nullptr, strip.FindNextSelectableItem(3, +1));

    // Keys without a window: Home and End skip the same tabs; all six keys count as used.
    strip.SetSelectedIndex(3);
    EXPECT_TRUE(strip.PerformKeyDown(nullptr, VK_HOME));
    EXPECT_EQ(2, strip.GetSelectedIndex());
    EXPECT_TRUE(strip.PerformKeyDown(nullptr, VK_LEFT));
    EXPECT_EQ(2, strip.GetSelectedIndex()) << "nothing selectable before it";
    EXPECT_TRUE(strip.PerformKeyDown(nullptr, VK_UP)) << "the other orientation's keys are used but do nothing";
    EXPECT_TRUE(strip.PerformKeyDown(nullptr, VK_END));
    EXPECT_EQ(3, strip.GetSelectedIndex());
    EXPECT_FALSE(strip.PerformKeyDown(nullptr, VK_TAB));
    TestStrip empty(&paint);
    EXPECT_FALSE(empty.PerformKeyDown(nullptr, VK_HOME));
}

TEST_F(TabLayout, LeftAndRightSwapUnderARightToLeftWindow)
{
    strip.AddTabs({60, 60, 60});
    for (DWORD exStyle : {0ul, static_cast<unsigned long>(WS_EX_LAYOUTRTL)}) {
        HWND window = ::CreateWindowExW(exStyle, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, window);
        strip.SetSelectedIndex(1);
        EXPECT_TRUE(strip.PerformKeyDown(window, VK_LEFT));
        EXPECT_EQ(exStyle ? 2 : 0, strip.GetSelectedIndex()) << (exStyle ? "right to left" : "left to right");
        strip.SetSelectedIndex(1);
        EXPECT_TRUE(strip.PerformKeyDown(window, VK_RIGHT));
        EXPECT_EQ(exStyle ? 0 : 2, strip.GetSelectedIndex());
        ::DestroyWindow(window);
    }
}

TEST_F(TabLayout, HitTestIsLimitedToTheHeader)
{
    strip.AddTabs({60, 80, 40});
    strip.Layout(CRect(0, 0, 300, 300));
    EXPECT_EQ(strip.GetItem(1), strip.HitTest(CPoint(100, 10)));
    EXPECT_EQ(nullptr, strip.HitTest(CPoint(100, 40))) << "below the header";
    EXPECT_EQ(nullptr, strip.HitTest(CPoint(250, 10))) << "past the last tab";
    strip.GetItem(1)->SetEnabled(FALSE);
    EXPECT_EQ(nullptr, strip.HitTest(CPoint(100, 10)));
}

TEST_F(TabLayout, PerTabCloseButtonsFollowModeSelectionAndClosable)
{
    strip.SetCloseButtonMode(xtpTabNavigateButtonAutomatic);
    strip.AddTabs({60, 80});
    strip.SetSelectedIndex(0);
    CXTPTabManagerNavigateButton* first = strip.GetItem(0)->GetNavigateButtons()[0];
    CXTPTabManagerNavigateButton* second = strip.GetItem(1)->GetNavigateButtons()[0];
    EXPECT_STREQ(L"Close", first->GetTooltip().GetString());
    EXPECT_TRUE(strip.IsNavigateButtonVisible(first));
    EXPECT_FALSE(strip.IsNavigateButtonVisible(second)) << "mode 1: only on the selected tab";
    strip.GetItem(0)->SetClosable(FALSE);
    EXPECT_FALSE(strip.IsNavigateButtonVisible(first));
    second->SetFlags(xtpTabNavigateButtonAlways);
    EXPECT_TRUE(strip.IsNavigateButtonVisible(second));
    strip.GetItem(1)->SetClosable(FALSE);
    EXPECT_FALSE(strip.IsNavigateButtonVisible(second));
    // The strip's own close button in mode 1 follows the selected tab.
    CXTPTabManagerNavigateButton* close = strip.FindNavigateButton(xtpTabNavigateButtonClose);
    close->SetFlags(xtpTabNavigateButtonAutomatic);
    EXPECT_FALSE(strip.IsNavigateButtonVisible(close));
    strip.GetItem(0)->SetClosable(TRUE);
    EXPECT_TRUE(strip.IsNavigateButtonVisible(close));
}

// A compressed tab that shows no caption is a few pixels long (here 8): it gets no button. A
// 14-pixel close button would cover the whole tab and reach over the one before it, and a click
// meant to select the tab would close it. The selected tab, with its caption, shows its button
// inside itself.
TEST_F(TabLayout, ACompressedTabWithoutCaptionGetsNoButtonReachingOverItsNeighbour)
{
    strip.SetCloseButtonMode(xtpTabNavigateButtonAlways);
    strip.AddTabs({60, 80, 40});
    paint.SetLayout(xtpTabLayoutCompressed);
    strip.SetSelectedIndex(2);
    strip.Layout(CRect(0, 0, 300, 60));
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 300, 60);
    HGDIOBJ oldBitmap = ::SelectObject(memory, bitmap);
    paint.DrawTabControl(&strip, CDC::FromHandle(memory), strip.control);
    ::SelectObject(memory, oldBitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);

    const CRect second = strip.GetItem(1)->GetRect();
    CXTPTabManagerNavigateButton* secondClose = strip.GetItem(1)->GetNavigateButtons()[0];
    ASSERT_TRUE(strip.IsNavigateButtonVisible(secondClose));
    ASSERT_LT(second.Width(), secondClose->GetSize().cx) << "the button would not fit";
    EXPECT_TRUE(secondClose->GetRect().IsRectEmpty());
    const CPoint onSecond = second.CenterPoint();
    EXPECT_EQ(strip.HitTestNavigateButton(onSecond, FALSE, nullptr), nullptr);
    EXPECT_EQ(strip.HitTest(onSecond), strip.GetItem(1));

    const CRect selected = strip.GetItem(2)->GetRect();
    const CRect selectedClose = strip.GetItem(2)->GetNavigateButtons()[0]->GetRect();
    EXPECT_FALSE(selectedClose.IsRectEmpty());
    EXPECT_TRUE(selectedClose.left >= selected.left && selectedClose.right <= selected.right);
}

TEST_F(TabLayout, ArrowTooltipsFollowTheStripsOrientation)
{
    strip.AddTabs({60, 60, 60, 60, 60, 60, 60, 60, 60, 60});
    struct Case {
        int position;
        const wchar_t* left;
        const wchar_t* right;
    } cases[] = {{xtpTabPositionTop, L"Scroll Left", L"Scroll Right"},
                 {xtpTabPositionLeft, L"Scroll Up", L"Scroll Down"},
                 {xtpTabPositionBottom, L"Scroll Left", L"Scroll Right"}};
    for (const auto& c : cases) {
        paint.SetPosition(c.position);
        strip.Layout(CRect(0, 0, 300, 300));
        EXPECT_STREQ(c.left, strip.FindNavigateButton(xtpTabNavigateButtonLeft)->GetTooltip().GetString());
        EXPECT_STREQ(c.right, strip.FindNavigateButton(xtpTabNavigateButtonRight)->GetTooltip().GetString());
        const CRect right = strip.FindNavigateButton(xtpTabNavigateButtonRight)->GetRect();
        TOOLINFOW ti = {};
        ti.cbSize = sizeof(ti);
        EXPECT_EQ(1, strip.OnToolHitTest(nullptr, right.CenterPoint(), &ti)) << "a button's tooltip, its index as id";
        EXPECT_STREQ(c.right, ti.lpszText);
        ToolTipTexts::FreeToolInfoTexts(ti);
    }
}

TEST_F(TabLayout, TooltipsByMode)
{
    strip.AddTabs({60, 80});
    strip.GetItem(0)->SetTooltip(L"first tip");
    strip.Layout(CRect(0, 0, 300, 300));
    const CPoint onFirst(20, 10);
    struct Case {
        int mode;
        bool shortened;
        INT_PTR expected;
    } cases[] = {{0, true, -1}, {1, false, 0}, {2, false, -1}, {2, true, 0}};
    for (const auto& c : cases) {
        paint.m_toolBehaviour = c.mode;
        strip.GetItem(0)->m_nContentLength = c.shortened ? 100 : 60;
        TOOLINFOW ti = {};
        ti.cbSize = sizeof(ti);
        EXPECT_EQ(c.expected, strip.OnToolHitTest(nullptr, onFirst, &ti)) << "mode " << c.mode;
        if (c.expected == 0) {
            EXPECT_EQ(Show(strip.GetItem(0)->GetRect()), Show(ti.rect));
            EXPECT_STREQ(L"first tip", ti.lpszText);
        }
        ToolTipTexts::FreeToolInfoTexts(ti);
    }
    paint.m_toolBehaviour = 1;
    EXPECT_EQ(-1, strip.OnToolHitTest(nullptr, CPoint(100, 10), nullptr)) << "a tab without tooltip";
}

// ---- captions shortened in the middle ----

TEST(TabCaptions, MiddleEllipsisKeepsBothEndsAndWholeCharacters)
{
    CXTPTabPaintManager paint;
    HDC screen = ::GetDC(nullptr);
    CDC* dc = CDC::FromHandle(screen);
    HGDIOBJ old = ::SelectObject(screen, static_cast<HFONT>(*paint.GetFont(FALSE)));
    auto width = [&](const CString& text) {
        SIZE size = {};
        ::GetTextExtentPoint32W(screen, text.GetString(), text.GetLength(), &size);
        return static_cast<int>(size.cx);
    };
    const UINT format = DT_SINGLELINE | DT_NOPREFIX;
    const CString text(L"Beginning of a long caption with its end");
    const int room = width(text) / 2;
    const CString shown = paint.EllipsisCaption(dc, text, room, format);
    EXPECT_LE(width(shown), room + 1);
    EXPECT_EQ(0, shown.Find(L"Begin"));
    EXPECT_EQ(shown.GetLength() - 3, shown.Find(L"end"));
    EXPECT_GE(shown.Find(L"..."), 0);
    EXPECT_STREQ(text.GetString(), paint.EllipsisCaption(dc, text, width(text), format).GetString()) << "fits: unchanged";
    EXPECT_STREQ(L"...", paint.EllipsisCaption(dc, text, 2, format).GetString()) << "not even the dots fit";
    for (int w = 0; w < width(text); w += 7) {
        const CString cut = paint.EllipsisCaption(dc, text, w, format);
        EXPECT_LE(cut.GetLength(), text.GetLength() + 3) << "width " << w;
    }

    // A caption of surrogate pairs is never cut between the halves of one.
    CString pairs;
    for (int i = 0; i < 12; ++i) {
        pairs += L'\xD83D';
        pairs += L'\xDE00';
    }
    for (int w = width(CString(L"...")); w < width(pairs); w += 3) {
        const CString cut = paint.EllipsisCaption(dc, pairs, w, format);
        const int dots = cut.Find(L"...");
        ASSERT_GE(dots, 0) << "width " << w;
        EXPECT_EQ(0, dots % 2) << "head cut inside a pair at width " << w;
        EXPECT_EQ(0, (cut.GetLength() - dots - 3) % 2) << "tail cut inside a pair at width " << w;
    }
    ::SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
}

// The cut keeps as many characters as its two parts can hold: n grows while the parts at n are
// narrower than the room, so parts that fill the room exactly are kept whole.
TEST(TabCaptions, MiddleEllipsisKeepsPartsThatFillTheRoomExactly)
{
    CXTPTabPaintManager paint;
    HDC screen = ::GetDC(nullptr);
    CDC* dc = CDC::FromHandle(screen);
    HGDIOBJ old = ::SelectObject(screen, static_cast<HFONT>(*paint.GetFont(FALSE)));
    auto width = [&](const CString& text) {
        SIZE size = {};
        ::GetTextExtentPoint32W(screen, text.GetString(), text.GetLength(), &size);
        return static_cast<int>(size.cx);
    };
    const UINT format = DT_SINGLELINE | DT_NOPREFIX;
    const CString text(L"Installation monitor settings and filters");
    const int length = text.GetLength();
    const int dots = width(CString(L"..."));
    // The width of the two parts of a cut that keeps n characters.
    auto parts = [&](int n) { return width(text.Left(n - n / 2) + CString(L"...") + text.Right(n / 2)) - dots; };
    int checked = 0;
    for (int n = 2; n < length; ++n) {
        if (parts(n) == parts(n - 1) || parts(n) + dots >= width(text))
            continue;    // (no cut where the whole caption fits)
        const CString cut = paint.EllipsisCaption(dc, text, parts(n) + dots, format);
        EXPECT_EQ(cut.GetLength(), n + 3) << "room for exactly " << n << " characters";
        ++checked;
    }
    EXPECT_GT(checked, 10);
    ::SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
}
