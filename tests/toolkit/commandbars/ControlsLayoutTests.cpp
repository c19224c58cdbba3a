// The layouts of a bar's controls without a window: controls of fixed sizes on a bar whose paint
// manager reports separators of a size the test chooses, laid out in rows, columns, popups and
// the stacked layout, and checked rectangle by rectangle.

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControlButton.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/foundation/XTPImageManager.h"

#include "tests/toolkit/themes/TestPaintManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// A button of a fixed size; for the stacked layout its size follows its style as a real button's
// does (tall with the caption below, wide with the caption beside, small with the icon alone).
class FixedControl : public CXTPControlButton {
public:
    explicit FixedControl(CSize size) : m_size(size) {}
    CSize Measure(CDC*) override
    {
        ++m_measured;
        if (!m_followStyle)
            return m_size;
        switch (GetEffectiveStyle()) {
        case xtpButtonIconAndCaptionBelow: return CSize(44, 66);
        case xtpButtonIconAndCaption: return CSize(80, 22);
        default: return CSize(22, 22);
        }
    }
    CSize m_size;
    bool m_followStyle = false;
    int m_measured = 0;   // times measured
};

class SeparatorPaintManager : public TestPaintManager {
public:
    CSize DrawCommandBarSeparator(CDC*, CXTPCommandBar*, CXTPControl*, BOOL) override { return separator; }
    CSize separator{6, 6};
};

// One control of a case: its size and flags.
struct Item {
    int cx = 22, cy = 22;
    BOOL beginGroup = FALSE;
    DWORD flags = 0;
};

std::string Describe(const CRect& rect)
{
    return "(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " + std::to_string(rect.right)
           + ", " + std::to_string(rect.bottom) + ")";
}

class ControlsLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        paint = new SeparatorPaintManager;
        bar = new CXTPCommandBar;
        bar->SetPaintManager(paint);
        paint->InternalRelease();
    }
    void TearDown() override { bar->InternalRelease(); }

    CXTPControls* Controls() const { return bar->GetControls(); }

    void Fill(const std::vector<Item>& items)
    {
        Controls()->RemoveAll();
        for (const Item& item : items) {
            auto* control = new FixedControl(CSize(item.cx, item.cy));
            control->SetBeginGroup(item.beginGroup);
            control->SetFlags(item.flags);
            Controls()->Append(control);
        }
    }

    FixedControl* At(int index) const { return static_cast<FixedControl*>(Controls()->GetAt(index)); }

    void ExpectRects(const std::vector<CRect>& expected, const char* scenario) const
    {
        ASSERT_EQ(static_cast<int>(expected.size()), Controls()->GetCount()) << scenario;
        for (int i = 0; i < Controls()->GetCount(); ++i)
            EXPECT_EQ(Describe(expected[i]), Describe(At(i)->GetRect())) << scenario << ", control " << i;
    }

    SeparatorPaintManager* paint = nullptr;   // the bar holds it
    CXTPCommandBar* bar = nullptr;
};

constexpr DWORD kDockedCommit = xtpLayoutHorzDock | xtpLayoutCommit;
const Item A{}, Group{22, 22, TRUE};

// The row layout of a docked toolbar, one case per way a row can end; rectangles in the bar's
// client coordinates.
TEST_F(ControlsLayoutTest, RowLayoutWrapsHidesAndPlacesControls)
{
    struct Case {
        const char* name;
        std::vector<Item> items;
        int length;
        DWORD flags;
        CRect borders;
        std::vector<CRect> rects;
        CSize size;
        bool outputBit;
    };
    const Item rightAligned{22, 22, FALSE, xtpFlagRightAlign};
    const Item newRow{22, 22, FALSE, xtpFlagWrapRow};
    const Item tall{22, 30};
    const Case cases[] = {
        {"a row with room for all", {A, A, Group, A}, 200, kDockedCommit, {},
         {{0, 0, 22, 22}, {22, 0, 44, 22}, {50, 0, 72, 22}, {72, 0, 94, 22}}, {94, 22}, false},
        // Room for three: the second row starts at the group's start, below its separator.
        {"wrapping prefers the group start", {A, A, Group, A}, 75, kDockedCommit, {},
         {{0, 0, 22, 22}, {22, 0, 44, 22}, {0, 28, 22, 50}, {22, 28, 44, 50}}, {44, 50}, true},
        {"without groups the row breaks where it is full", {A, A, A, A}, 75, kDockedCommit, {},
         {{0, 0, 22, 22}, {22, 0, 44, 22}, {44, 0, 66, 22}, {0, 22, 22, 44}}, {66, 44}, true},
        {"borders move the controls and add to the size", {A, A}, 200, kDockedCommit, {2, 3, 4, 5},
         {{2, 3, 24, 25}, {24, 3, 46, 25}}, {50, 30}, false},
        {"a control with the new-row flag always starts a row", {A, newRow, A}, 200, kDockedCommit, {},
         {{0, 0, 22, 22}, {0, 22, 22, 44}, {22, 22, 44, 44}}, {44, 44}, false},
        {"a lower control is centred across its row", {A, tall}, 200, kDockedCommit, {},
         {{0, 4, 22, 26}, {22, 0, 44, 30}}, {44, 30}, false},
        {"a right-aligned control goes to the end of the row", {A, rightAligned}, 100,
         kDockedCommit | xtpLayoutStretch, {1, 0, 2, 0}, {{1, 0, 23, 22}, {76, 0, 98, 22}}, {100, 22}, false},
        // Docked at a side: top to bottom, the next column to the left, narrower controls
        // centred across their column.
        {"a side-docked bar stacks into columns", {{30, 22}, A, A}, 50, xtpLayoutVertDock | xtpLayoutCommit, {},
         {{22, 0, 52, 22}, {26, 22, 48, 44}, {0, 0, 22, 22}}, {52, 44}, true},
        // Not docked: the fewest rows the length allows, then the shortest length that keeps them.
        {"fitting balances the rows", {A, A, A, A, A}, 100, xtpLayoutCommit, {},
         {{0, 0, 22, 22}, {22, 0, 44, 22}, {44, 0, 66, 22}, {0, 22, 22, 44}, {22, 22, 44, 44}}, {66, 44}, true},
        {"fitting to a height takes the narrowest layout that is low enough",
         {A, A, A, A, A, A}, 44, xtpLayoutLengthIsHeight | xtpLayoutCommit, {},
         {{0, 0, 22, 22}, {22, 0, 44, 22}, {44, 0, 66, 22}, {0, 22, 22, 44}, {22, 22, 44, 44}, {44, 22, 66, 44}},
         {66, 44}, true},
    };
    for (const Case& c : cases) {
        Fill(c.items);
        DWORD flags = c.flags;
        CSize size;
        Controls()->CalcLayout(size, nullptr, c.length, flags, c.borders);
        EXPECT_EQ(c.size.cx, size.cx) << c.name;
        EXPECT_EQ(c.size.cy, size.cy) << c.name;
        EXPECT_EQ(c.outputBit, (flags & xtpLayoutStretch) != 0 && !(c.flags & xtpLayoutStretch)) << c.name;
        ExpectRects(c.rects, c.name);
    }
}

TEST_F(ControlsLayoutTest, RowStartsCarryTheWrapMarkAndTheRowBox)
{
    Fill({A, A, Group, A});
    DWORD flags = kDockedCommit;
    CSize size;
    Controls()->CalcLayout(size, nullptr, 75, flags, CRect(0, 0, 0, 0));
    const BOOL wraps[] = {FALSE, FALSE, TRUE, FALSE};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(wraps[i], At(i)->GetWrap()) << "control " << i;
    EXPECT_EQ(Describe(CRect(0, 0, 44, 22)), Describe(At(1)->GetLayoutRect()));
    EXPECT_EQ(Describe(CRect(0, 28, 44, 50)), Describe(At(3)->GetLayoutRect()));
}

// Hiding instead of wrapping: what does not fit gets hide flag 2 (the expand popup lists it) and
// the output bit; a longer bar brings it back.
TEST_F(ControlsLayoutTest, HideModeHidesTheRestAndALongerBarShowsItAgain)
{
    Fill({A, A, Group, A});
    DWORD flags = kDockedCommit | xtpLayoutHideWrap;
    CSize size;
    Controls()->CalcLayout(size, nullptr, 50, flags, CRect(0, 0, 0, 0));
    EXPECT_TRUE(flags & xtpLayoutStretch);
    const DWORD hidden[] = {0, 0, xtpHideWrap, xtpHideWrap};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(hidden[i], At(i)->GetHideFlags()) << "control " << i;
    EXPECT_EQ(44, size.cx);

    At(2)->SetHideFlags(xtpHideWrap | xtpHideCustomize);
    flags = kDockedCommit | xtpLayoutHideWrap;
    Controls()->CalcLayout(size, nullptr, 200, flags, CRect(0, 0, 0, 0));
    EXPECT_FALSE(flags & xtpLayoutStretch);
    EXPECT_EQ(static_cast<DWORD>(xtpHideCustomize), At(2)->GetHideFlags()) << "the other reason stays";
    EXPECT_EQ(0u, At(3)->GetHideFlags());
    EXPECT_EQ(Describe(CRect(44, 0, 66, 22)), Describe(At(3)->GetRect()));
}

// Stretched controls share the row's free space; an odd pixel goes to the later one.
TEST_F(ControlsLayoutTest, StretchedControlsShareTheFreeSpace)
{
    const Item stretched{22, 22, FALSE, xtpFlagControlStretched};
    const Item rightAligned{22, 22, FALSE, xtpFlagRightAlign};
    struct Case {
        const char* name;
        std::vector<Item> items;
        int length;
        std::vector<CRect> rects;
    };
    const Case cases[] = {
        {"two share 7 pixels as 3 and 4", {stretched, stretched}, 51, {{0, 0, 25, 22}, {25, 0, 51, 22}}},
        {"a plain control between them moves along", {stretched, A, stretched}, 70,
         {{0, 0, 24, 22}, {24, 0, 46, 22}, {46, 0, 70, 22}}},
        {"a right-aligned end takes no part", {stretched, rightAligned}, 100, {{0, 0, 78, 22}, {78, 0, 100, 22}}},
        {"no room, no growth", {stretched, stretched}, 44, {{0, 0, 22, 22}, {22, 0, 44, 22}}},
    };
    for (const Case& c : cases) {
        Fill(c.items);
        DWORD flags = kDockedCommit | xtpLayoutStretch;
        CSize size;
        Controls()->CalcLayout(size, nullptr, c.length, flags, CRect(0, 0, 0, 0));
        ExpectRects(c.rects, c.name);
    }
}

TEST_F(ControlsLayoutTest, AnEmptyBarIsOneButtonPlusBorders)
{
    struct Case {
        const char* name;
        DWORD flags;
        int minLength;
        CSize size;
    };
    const Case cases[] = {
        {"floating", 0, 0, {23 + 6, 22 + 4}},
        {"minimum length along a floating bar raises the width", 0, 60, {60, 22 + 4}},
        {"docked horizontally it raises the height", xtpLayoutHorzDock, 60, {23 + 6, 60}},
    };
    Fill({A});
    At(0)->SetVisible(FALSE);   // an invisible control does not count
    for (const Case& c : cases) {
        DWORD flags = c.flags | xtpLayoutCommit;
        CSize size;
        Controls()->CalcLayout(size, nullptr, 300, flags, CRect(1, 2, 5, 2), c.minLength);
        EXPECT_EQ(c.size.cx, size.cx) << c.name;
        EXPECT_EQ(c.size.cy, size.cy) << c.name;
    }
}

// A trial layout leaves the controls alone: bars ask for many while sizing.
TEST_F(ControlsLayoutTest, WithoutCommitTheControlsKeepTheirPlaces)
{
    Fill({A, A, Group, A});
    DWORD flags = xtpLayoutHorzDock | xtpLayoutHideWrap;
    CSize size;
    Controls()->CalcLayout(size, nullptr, 30, flags, CRect(0, 0, 0, 0));
    EXPECT_TRUE(flags & xtpLayoutStretch);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(0u, At(i)->GetHideFlags());
        EXPECT_TRUE(At(i)->GetRect().IsRectEmpty());
    }
}

// A new floating bar takes one group per row at its MRUWidth, then keeps the widest row.
TEST_F(ControlsLayoutTest, AFloatingBarIsShapedFromItsGroups)
{
    Fill({A, A, Group, Group, A, A});
    bar->SetMRUWidth(500);
    DWORD flags = xtpLayoutFloatShape | xtpLayoutCommit;
    CSize size;
    Controls()->CalcLayout(size, nullptr, 0, flags, CRect(0, 0, 0, 0));
    ExpectRects({{0, 0, 22, 22}, {22, 0, 44, 22}, {0, 28, 22, 50}, {0, 56, 22, 78}, {22, 56, 44, 78},
                 {44, 56, 66, 78}},
                "one group per row");
    EXPECT_EQ(66, size.cx);
    EXPECT_EQ(78, size.cy);

    // Without a width of its own a tall column is squared up.
    Fill(std::vector<Item>(9, A));
    bar->SetMRUWidth(0);
    flags = xtpLayoutFloatShape | xtpLayoutCommit;
    Controls()->CalcLayout(size, nullptr, 0, flags, CRect(0, 0, 0, 0));
    EXPECT_EQ(66, size.cx);
    EXPECT_EQ(66, size.cy);
    EXPECT_EQ(Describe(CRect(44, 44, 66, 66)), Describe(At(8)->GetRect()));
}

// The searches for a floating bar's shape move each bound to the width of the trial that moved it
// and stop once a too tall trial repeats the lower bound's width and height; the records are then
// wrapped at the upper bound, the narrowest low-enough layout found so far, even where a wrap
// length between the bounds would give a narrower one.
TEST_F(ControlsLayoutTest, AShapeSearchStopsWhenATooTallTrialRepeatsTheLowerBound)
{
    const Item wide{30, 22};
    struct Case {
        const char* name;
        std::vector<Item> items;
        DWORD flags;
        int length;
        std::vector<CRect> rects;
        CSize size;
    };
    const Case cases[] = {
        // Bounds 30 and 96: 63 gives 52 x 44 (upper 52); 41 gives 30 x 88, the lower bound again.
        // (44 would give 44 x 66, also within the height.)
        {"fitting to a height", {A, A, A, wide}, xtpLayoutLengthIsHeight | xtpLayoutCommit, 66,
         {{0, 0, 22, 22}, {22, 0, 44, 22}, {0, 22, 22, 44}, {22, 22, 52, 44}}, {52, 44}},
        // A tall new floating bar: bounds 30 and 118: 74 gives 74 x 44 (upper 74); 52 gives
        // 52 x 66 (lower 52); 63 gives 52 x 66 again. (66 would give 66 x 44.)
        {"sizing a new floating bar to fit", {wide, A, A, A, A}, xtpLayoutFloatShape | xtpLayoutCommit, 0,
         {{0, 0, 30, 22}, {30, 0, 52, 22}, {52, 0, 74, 22}, {0, 22, 22, 44}, {22, 22, 44, 44}}, {74, 44}},
    };
    bar->SetMRUWidth(0);
    for (const Case& c : cases) {
        Fill(c.items);
        DWORD flags = c.flags;
        CSize size;
        Controls()->CalcLayout(size, nullptr, c.length, flags, CRect(0, 0, 0, 0));
        EXPECT_EQ(c.size.cx, size.cx) << c.name;
        EXPECT_EQ(c.size.cy, size.cy) << c.name;
        ExpectRects(c.rects, c.name);
    }
}

// The stacked layout: large buttons each in a column, shrinking from the end in runs of three
// until the bar fits, then hiding what still does not.
TEST_F(ControlsLayoutTest, StackedLayoutShrinksFromTheEndUntilItFits)
{
    bar->ModifyFlags(xtpBarFlagStackedLayout, 0);
    auto* images = new CXTPImageManager;
    bar->SetImageManager(images);
    images->InternalRelease();
    HICON icon = static_cast<HICON>(::LoadImageW(nullptr, MAKEINTRESOURCEW(32512), IMAGE_ICON, 32, 32, LR_SHARED));
    ASSERT_NE(nullptr, icon);
    Fill({A, A, A, A, A, A});
    for (int i = 0; i < 6; ++i) {
        At(i)->m_followStyle = true;
        At(i)->SetID(100 + i);
        ASSERT_TRUE(images->SetIcon(icon, 100 + i, 32, 32));
    }
    const int columnHeight = paint->GetSplitDropDownWidth() + 32 + 7;
    ASSERT_GE(columnHeight, 66) << "a large button must fit a column";

    DWORD flags = kDockedCommit;
    CSize size;
    Controls()->CalcLayout(size, nullptr, 1000, flags, CRect(0, 0, 0, 0));
    EXPECT_EQ(6 * 44, size.cx) << "room for all: every button large, one per column";
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(xtpButtonIconAndCaptionBelow, At(i)->GetEffectiveStyle()) << "control " << i;

    flags = kDockedCommit;
    Controls()->CalcLayout(size, nullptr, 6 * 44 - 1, flags, CRect(0, 0, 0, 0));
    EXPECT_LE(size.cx, 6 * 44 - 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(xtpButtonIconAndCaptionBelow, At(i)->GetEffectiveStyle()) << "control " << i;
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(xtpButtonIconAndCaption, At(i)->GetEffectiveStyle()) << "control " << i;
    EXPECT_FALSE(flags & xtpLayoutStretch);

    flags = kDockedCommit | xtpLayoutHideWrap;
    Controls()->CalcLayout(size, nullptr, 30, flags, CRect(0, 0, 0, 0));
    EXPECT_TRUE(flags & xtpLayoutStretch);
    EXPECT_EQ(0u, At(0)->GetHideFlags() & xtpHideWrap);
    EXPECT_EQ(static_cast<DWORD>(xtpHideWrap), At(5)->GetHideFlags());
    EXPECT_LE(size.cx, 30);
}

// Large buttons shrink three at a time within one group; buttons with the caption beside the icon
// shrink to the icon alone three of equal height at a time wherever the groups begin.
TEST_F(ControlsLayoutTest, StackedLayoutShrinksCaptionButtonsAcrossAGroupStart)
{
    bar->ModifyFlags(xtpBarFlagStackedLayout, 0);
    // No large icons: every button starts with its caption beside the icon (80 x 22).
    Fill({A, A, Group, A});
    for (int i = 0; i < 4; ++i)
        At(i)->m_followStyle = true;
    DWORD flags = kDockedCommit;
    CSize size;
    Controls()->CalcLayout(size, nullptr, 100, flags, CRect(0, 0, 0, 0));
    EXPECT_EQ(xtpButtonIconAndCaption, At(0)->GetEffectiveStyle());
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(xtpButtonIcon, At(i)->GetEffectiveStyle()) << "control " << i;
    // The first column keeps the wide button; the group's column holds two small ones.
    EXPECT_EQ(80 + 6 + 22, size.cx);
}

// Sums along a row saturate: a most-recently-used width read from a saved state (any int) and
// gaps that add up past the range of int shape a floating bar without overflowing.
TEST_F(ControlsLayoutTest, Bug_AFloatingShapeOfHugeExtentsDoesNotOverflow)
{
    bar->SetControlSpacing(CSize(0x40000000, 0));
    Fill({A, A, A, A});
    bar->SetMRUWidth(INT_MAX);
    DWORD flags = xtpLayoutFloatShape | xtpLayoutHorz | xtpLayoutCommit;
    CSize size;
    Controls()->CalcLayout(size, nullptr, 0, flags, CRect(0, 0, 0, 0));
    EXPECT_GT(size.cx, 0);
    EXPECT_LE(size.cx, 32767);
    EXPECT_GT(size.cy, 0);
    EXPECT_LE(size.cy, 32767);
}

// ---- popups ----

CRect WorkArea()
{
    CRect area;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

TEST_F(ControlsLayoutTest, PopupItemsStackInAColumnOfTheWidestWidth)
{
    paint->separator = CSize(3, 3);
    Fill({{100, 20}, {80, 20, TRUE}, {60, 20}});
    CSize size;
    Controls()->CalcPopupLayout(size, nullptr, 0, 0, CRect(2, 2, 2, 2));
    ExpectRects({{2, 2, 102, 22}, {2, 25, 102, 45}, {2, 45, 102, 65}}, "one column");
    EXPECT_EQ(104, size.cx);
    EXPECT_EQ(67, size.cy);
    EXPECT_FALSE(bar->IsMultiColumn());
    EXPECT_EQ(Describe(CRect(2, 2, 102, 65)), Describe(At(1)->GetLayoutRect()));
}

TEST_F(ControlsLayoutTest, PopupWidthsAndMinimums)
{
    struct Case {
        const char* name;
        std::vector<Item> items;
        int fixedWidth;
        CSize size;
        int itemWidth;
    };
    const int cap = WorkArea().right / 3;
    const Case cases[] = {
        {"an empty popup", {}, 0, {24 + 4, 22 + 4}, 0},
        {"a narrow item still makes 24", {{10, 20}}, 0, {24 + 4, 20 + 4}, 10},
        {"a fixed width sets the column less the borders", {{100, 20}}, 200, {200, 24}, 196},
        {"a fixed width of 30000 is none", {{100, 20}}, 30000, {104, 24}, 100},
        {"an item wider than a third of the work area is cut", {{5000, 20}}, 0, {cap + 4, 24}, cap},
    };
    for (const Case& c : cases) {
        Fill(c.items);
        CSize size;
        Controls()->CalcPopupLayout(size, nullptr, 0, c.fixedWidth, CRect(2, 2, 2, 2));
        EXPECT_EQ(c.size.cx, size.cx) << c.name;
        EXPECT_EQ(c.size.cy, size.cy) << c.name;
        if (!c.items.empty()) {
            EXPECT_EQ(c.itemWidth, At(0)->GetRect().Width()) << c.name;
        }
    }
}

// A menu taller than the screen goes on in a second column beside the first.
TEST_F(ControlsLayoutTest, APopupTallerThanTheWorkAreaOpensASecondColumn)
{
    const CRect area = WorkArea();
    const int perColumn = (area.Height() - 4) / 20;
    std::vector<Item> items(perColumn + 3, Item{100, 20});
    items[perColumn + 1].cx = 150;
    Fill(items);
    CSize size;
    Controls()->CalcPopupLayout(size, nullptr, area.Height(), 0, CRect(2, 2, 2, 2));
    EXPECT_TRUE(bar->IsMultiColumn());
    for (int i = 0; i < Controls()->GetCount(); ++i)
        EXPECT_EQ(i == perColumn, At(i)->GetWrap() != FALSE) << "control " << i;
    EXPECT_EQ(Describe(CRect(102, 2, 252, 22)), Describe(At(perColumn)->GetRect()));
    EXPECT_EQ(Describe(CRect(102, 42, 252, 62)), Describe(At(perColumn + 2)->GetRect()));
    EXPECT_EQ(Describe(CRect(2, 2, 102, 2 + perColumn * 20)), Describe(At(0)->GetLayoutRect()));
    EXPECT_EQ(Describe(CRect(102, 2, 252, 2 + perColumn * 20)), Describe(At(perColumn)->GetLayoutRect()));
    EXPECT_EQ(254, size.cx);
    EXPECT_EQ(4 + perColumn * 20, size.cy);

    // A forced column break, and a group start before it adds the separator between columns.
    paint->separator = CSize(3, 3);
    Fill({{100, 20}, {50, 20, TRUE, xtpFlagWrapRow}});
    Controls()->CalcPopupLayout(size, nullptr, 0, 0, CRect(0, 0, 0, 0));
    EXPECT_EQ(Describe(CRect(103, 0, 153, 20)), Describe(At(1)->GetRect()));
    EXPECT_EQ(153, size.cx);
}

}   // namespace
