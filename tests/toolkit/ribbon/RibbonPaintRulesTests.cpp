// The ribbon painter's window-free rules: metrics from font heights, the frames each state picks
// from the stacked skin images, the tab text colours and the grouped-control pieces. Each table
// row is one state; the expected values are the frames the skin stacks for that state.

#include "toolkit/ribbon/XTPRibbonPaintRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each row is checked twice: its font heights give a text height, and that text height gives the
// group caption height. Across the rows, text height 11 gives a caption of 17, 13 gives 19, 16
// gives 24 and 20 gives 30.
TEST(RibbonPaintRules, MetricsFollowTheFontHeights)
{
    // In rows with a fontHeightSetting of 0, the text height comes from the menu font alone. In
    // the last two rows the setting is 11 and then 20, which shows where a setting starts to
    // count.
    struct Row {
        int menuFontHeight;
        int fontHeightSetting;
        int textHeight;
        int groupCaptionHeight;
    } rows[] = {
        {-9, 0, 11, 17},     // small system fonts count as 11
        {-12, 0, 11, 17},
        {-13, 0, 13, 19},
        {-16, 0, 16, 24},
        {16, 0, 16, 24},     // a positive (cell) height counts the same
        {-9, 11, 11, 17},    // a setting of 11 or less is not used
        {-9, 20, 20, 30},    // a larger setting replaces the menu font
    };
    for (const Row& row : rows) {
        // The caption check below uses the computed text height, not the row's expected one. A
        // wrong text height therefore fails both checks and shows which rule went wrong first.
        const int text = XTPRibbonBaseTextHeight(row.menuFontHeight, row.fontHeightSetting);
        // The rows carry no label, so both font inputs are streamed to name the failing row.
        EXPECT_EQ(text, row.textHeight) << row.menuFontHeight << " / " << row.fontHeightSetting;
        EXPECT_EQ(XTPRibbonGroupCaptionHeight(text), row.groupCaptionHeight) << text;
    }
    // The tab row is never below 23, and grows with a fixed control height above 22.
    EXPECT_EQ(XTPRibbonTabRowHeight(22), 23);
    // From 23 upward the row is two pixels taller than the argument: 23 gives 25 and 30 gives 32.
    // At 22 the result is the floor of 23.
    EXPECT_EQ(XTPRibbonTabRowHeight(23), 25);
    EXPECT_EQ(XTPRibbonTabRowHeight(30), 32);
    // A collapsed group's button: at least 42 wide, two caption lines when those are wider.
    EXPECT_EQ(XTPRibbonGroupPopupButtonSize(20, 22).cx, 42);
    // Raising the first argument from 20 to 30, with the second still 22, widens the button from
    // the 42 minimum to 57.
    EXPECT_EQ(XTPRibbonGroupPopupButtonSize(30, 22).cx, 57);
    // The height is checked only for the arguments 20 and 22, where it is 66.
    EXPECT_EQ(XTPRibbonGroupPopupButtonSize(20, 22).cy, 66);
}

// Every row goes through XTPRibbonAdjustTabState before the face and frame rules. The minimised
// rows therefore test the adjustment and the frame choice together.
TEST(RibbonPaintRules, TabFacesByStateAndMinimisedRibbon)
{
    // face says whether the tab draws a face at all. plainFrame is compared only in rows where
    // face is TRUE, and is 0 in the others.
    struct Row {
        const char* what;
        BOOL selected, focused, hot, pressed;
        BOOL minimized, popupShown;
        BOOL face;
        int plainFrame;
    } rows[] = {
        {"normal", FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, 0},
        {"hot", FALSE, FALSE, TRUE, FALSE, FALSE, FALSE, TRUE, 1},
        {"pressed and hot", FALSE, FALSE, TRUE, TRUE, FALSE, FALSE, TRUE, 2},
        {"selected", TRUE, FALSE, FALSE, FALSE, FALSE, FALSE, TRUE, 3},
        {"selected and hot", TRUE, FALSE, TRUE, FALSE, FALSE, FALSE, TRUE, 4},
        {"selected and focused", TRUE, TRUE, FALSE, FALSE, FALSE, FALSE, TRUE, 5},
        {"selected, focused and hot", TRUE, TRUE, TRUE, FALSE, FALSE, FALSE, TRUE, 5},
        // A minimised ribbon with its popup closed shows no selected tab ...
        {"minimised: selected", TRUE, FALSE, FALSE, FALSE, TRUE, FALSE, FALSE, 0},
        {"minimised: selected and hot", TRUE, FALSE, TRUE, FALSE, TRUE, FALSE, TRUE, 1},
        {"minimised: selected and focused counts as hot", TRUE, TRUE, FALSE, FALSE, TRUE, FALSE, TRUE, 1},
        // ... and with its popup open the selected tab shows, but nothing is hot.
        {"minimised, popup: selected and hot", TRUE, FALSE, TRUE, FALSE, TRUE, TRUE, TRUE, 3},
        {"minimised, popup: another tab hot", FALSE, FALSE, TRUE, FALSE, TRUE, TRUE, FALSE, 0},
    };
    for (const Row& row : rows) {
        XTPRibbonTabPaintState state;
        state.selected = row.selected;
        state.focused = row.focused;
        state.hot = row.hot;
        state.pressed = row.pressed;
        // The adjusted state decides both results. For example, a selected and focused tab on a
        // minimised ribbon with its popup closed comes back treated as hot, so it gets frame 1
        // rather than 5.
        const XTPRibbonTabPaintState adjusted = XTPRibbonAdjustTabState(state, row.minimized, row.popupShown);
        EXPECT_EQ(XTPRibbonTabHasFace(adjusted), row.face) << row.what;
        // A tab without a face has no frame to compare, so the frame check is skipped for those
        // rows.
        if (row.face) {
            EXPECT_EQ(XTPRibbonPlainTabFrame(adjusted), row.plainFrame) << row.what;
        }
    }
}

// The image height picks the frame layout. At 69 the image is read as 3 frames, and at 70 or more
// as 5 frames. A selected tab that is also hot or focused on a tall image switches to the plain
// tab image, at frame 5 of 6.
TEST(RibbonPaintRules, ContextTabImageByItsHeight)
{
    struct Row {
        const char* what;
        int imageHeight;
        BOOL selected, focused, hot;
        BOOL plainTabImage;
        int frames, frame;
    } rows[] = {
        {"short: hot", 69, FALSE, FALSE, TRUE, FALSE, 3, 0},
        {"short: selected", 69, TRUE, FALSE, FALSE, FALSE, 3, 1},
        {"short: selected, focused", 69, TRUE, TRUE, FALSE, FALSE, 3, 2},
        {"short: selected, hot", 69, TRUE, FALSE, TRUE, FALSE, 3, 1},
        {"tall: hot", 70, FALSE, FALSE, TRUE, FALSE, 5, 1},
        {"tall: selected", 70, TRUE, FALSE, FALSE, FALSE, 5, 3},
        {"tall: selected, hot uses the plain tab", 70, TRUE, FALSE, TRUE, TRUE, 6, 5},
        {"tall: selected, focused uses the plain tab", 100, TRUE, TRUE, FALSE, TRUE, 6, 5},
    };
    for (const Row& row : rows) {
        XTPRibbonTabPaintState state;
        state.selected = row.selected;
        state.focused = row.focused;
        state.hot = row.hot;
        // All three fields are checked together because one state maps to different frames by
        // image height. A selected tab is frame 1 of 3 at height 69 but frame 3 of 5 at height 70.
        const XTPRibbonImageChoice choice = XTPRibbonContextTabImage(state, row.imageHeight);
        EXPECT_EQ(choice.plainTabImage, row.plainTabImage) << row.what;
        EXPECT_EQ(choice.frames, row.frames) << row.what;
        EXPECT_EQ(choice.frame, row.frame) << row.what;
    }
}

// Disabled overrides every other flag. After that, a minimised ribbon with its popup closed, or an
// open backstage, shows a selected tab as normal, or as hot when it is hot. A minimised selected
// tab that is focused also shows as hot.
TEST(RibbonPaintRules, TabTextColourKinds)
{
    struct Row {
        const char* what;
        BOOL enabled, selected, focused, hot;
        BOOL minimized, popupShown, backstage;
        XTPRibbonTabTextKind kind;
    } rows[] = {
        {"normal", TRUE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, xtpRibbonTabTextNormal},
        {"hot", TRUE, FALSE, FALSE, TRUE, FALSE, FALSE, FALSE, xtpRibbonTabTextHot},
        {"selected", TRUE, TRUE, FALSE, FALSE, FALSE, FALSE, FALSE, xtpRibbonTabTextSelected},
        {"selected wins over hot", TRUE, TRUE, FALSE, TRUE, FALSE, FALSE, FALSE, xtpRibbonTabTextSelected},
        {"disabled wins over all", FALSE, TRUE, TRUE, TRUE, FALSE, FALSE, FALSE, xtpRibbonTabTextDisabled},
        {"minimised: selected looks normal", TRUE, TRUE, FALSE, FALSE, TRUE, FALSE, FALSE, xtpRibbonTabTextNormal},
        {"minimised: selected and focused looks hot", TRUE, TRUE, TRUE, FALSE, TRUE, FALSE, FALSE, xtpRibbonTabTextHot},
        {"minimised: selected and hot looks hot", TRUE, TRUE, FALSE, TRUE, TRUE, FALSE, FALSE, xtpRibbonTabTextHot},
        {"minimised with popup: selected", TRUE, TRUE, FALSE, FALSE, TRUE, TRUE, FALSE, xtpRibbonTabTextSelected},
        {"backstage open: selected looks normal", TRUE, TRUE, FALSE, FALSE, FALSE, FALSE, TRUE, xtpRibbonTabTextNormal},
        {"backstage open: selected and hot", TRUE, TRUE, FALSE, TRUE, FALSE, FALSE, TRUE, xtpRibbonTabTextHot},
    };
    for (const Row& row : rows) {
        XTPRibbonTabPaintState state;
        state.enabled = row.enabled;
        state.selected = row.selected;
        state.focused = row.focused;
        state.hot = row.hot;
        // The context holds the ribbon-wide conditions, kept apart from the per-tab state. With
        // the popup shown over a minimised ribbon, the selected colour returns.
        XTPRibbonTabTextContext context;
        context.minimized = row.minimized;
        context.popupShown = row.popupShown;
        context.backstageOpen = row.backstage;
        EXPECT_EQ(XTPRibbonTabTextColorKind(state, context), row.kind) << row.what;
    }
}

// Each row names its rule through a function pointer, so one loop checks the rules of several
// images. The image string only labels failures.
TEST(RibbonPaintRules, ControlFramesByImage)
{
    using Rule = int (*)(const XTPRibbonControlPaintState&);
    struct Row {
        const char* image;
        Rule rule;
        BOOL enabled, hot, pressed, popupOpen, checked;
        int frame;
    } rows[] = {
        {"group button", XTPRibbonGroupButtonFrame, TRUE, FALSE, FALSE, FALSE, FALSE, 0},
        {"group button", XTPRibbonGroupButtonFrame, TRUE, TRUE, FALSE, FALSE, FALSE, 1},
        {"group button", XTPRibbonGroupButtonFrame, TRUE, TRUE, FALSE, TRUE, FALSE, 2},
        {"option button", XTPRibbonOptionButtonFrame, TRUE, TRUE, FALSE, FALSE, FALSE, 1},
        {"option button", XTPRibbonOptionButtonFrame, TRUE, TRUE, TRUE, FALSE, FALSE, 2},
        {"customize", XTPRibbonQuickAccessCustomizeFrame, FALSE, TRUE, FALSE, TRUE, FALSE, 4},
        {"customize", XTPRibbonQuickAccessCustomizeFrame, TRUE, TRUE, FALSE, TRUE, FALSE, 2},
        {"customize", XTPRibbonQuickAccessCustomizeFrame, TRUE, TRUE, FALSE, FALSE, FALSE, 1},
        {"more", XTPRibbonQuickAccessMoreFrame, TRUE, FALSE, FALSE, TRUE, FALSE, 2},
        {"more", XTPRibbonQuickAccessMoreFrame, TRUE, FALSE, FALSE, FALSE, FALSE, 0},
        {"scroll", XTPRibbonScrollButtonFrame, TRUE, TRUE, TRUE, FALSE, FALSE, 2},
        {"scroll", XTPRibbonScrollButtonFrame, TRUE, TRUE, FALSE, FALSE, FALSE, 1},
        {"system menu button", XTPRibbonSystemMenuButtonFrame, TRUE, TRUE, TRUE, FALSE, FALSE, 1},
        {"system menu button", XTPRibbonSystemMenuButtonFrame, TRUE, FALSE, TRUE, FALSE, FALSE, 0},
        {"grouping", XTPRibbonGroupingFrame, FALSE, FALSE, FALSE, TRUE, TRUE, 0},
        {"grouping", XTPRibbonGroupingFrame, FALSE, TRUE, FALSE, FALSE, FALSE, 1},
        {"grouping", XTPRibbonGroupingFrame, TRUE, FALSE, TRUE, TRUE, FALSE, 3},
        {"grouping", XTPRibbonGroupingFrame, TRUE, FALSE, FALSE, FALSE, TRUE, 3},
        {"grouping", XTPRibbonGroupingFrame, TRUE, TRUE, FALSE, FALSE, TRUE, 4},
        {"grouping", XTPRibbonGroupingFrame, TRUE, TRUE, TRUE, FALSE, TRUE, 2},
        {"grouping", XTPRibbonGroupingFrame, TRUE, TRUE, FALSE, FALSE, FALSE, 1},
        {"grouping", XTPRibbonGroupingFrame, TRUE, FALSE, FALSE, FALSE, FALSE, 0},
    };
    for (const Row& row : rows) {
        XTPRibbonControlPaintState state;
        state.enabled = row.enabled;
        state.hot = row.hot;
        state.pressed = row.pressed;
        state.popupOpen = row.popupOpen;
        state.checked = row.checked;
        // All five flags are printed because rows of one rule can differ by a single flag. For
        // grouping, enabled and checked gives frame 3, adding hot gives 4, and adding pressed as
        // well gives 2.
        EXPECT_EQ(row.rule(state), row.frame) << row.image << " enabled " << row.enabled << " hot " << row.hot
                                              << " pressed " << row.pressed << " popup " << row.popupOpen
                                              << " checked " << row.checked;
    }
}

// The round system button's state is computed first, and its frame is derived from that state. The
// file button's frame comes from the same control state together with the image's frame count.
TEST(RibbonPaintRules, SystemAndFileButtonFrames)
{
    struct Row {
        const char* what;
        BOOL enabled, hot, popupOpen, keyboard;
        int roundState, roundFrame;
        int file7Frame, file3Frame;
    } rows[] = {
        {"normal", TRUE, FALSE, FALSE, FALSE, 0, 0, 0, 0},
        {"disabled", FALSE, FALSE, FALSE, FALSE, 1, 0, 5, 0},
        {"hot", TRUE, TRUE, FALSE, FALSE, 2, 1, 1, 1},
        {"keyboard-selected", TRUE, TRUE, FALSE, TRUE, 2, 1, 4, 1},
        {"popup open", TRUE, FALSE, TRUE, FALSE, 4, 2, 2, 2},
        {"popup open and hot", TRUE, TRUE, TRUE, FALSE, 4, 2, 3, 2},
    };
    for (const Row& row : rows) {
        XTPRibbonControlPaintState state;
        state.enabled = row.enabled;
        state.hot = row.hot;
        state.popupOpen = row.popupOpen;
        state.keyboardSelected = row.keyboard;
        // The states seen here are 0, 1, 2 and 4. The frame rule maps 0 and 1 to frame 0, 2 to
        // frame 1 and 4 to frame 2.
        const int roundState = XTPRibbonSystemButtonState(state);
        EXPECT_EQ(roundState, row.roundState) << row.what;
        EXPECT_EQ(XTPRibbonSystemButtonFrame(roundState), row.roundFrame) << row.what;
        // A 7-frame image tells disabled (5), keyboard-selected (4) and popup-open-and-hot (3)
        // apart. The 3-frame image folds these into frames 0, 1 and 2.
        const XTPRibbonImageChoice seven = XTPRibbonFileButtonFrame(state, 7);
        EXPECT_EQ(seven.frames, 7);
        EXPECT_EQ(seven.frame, row.file7Frame) << row.what;
        // Any count other than 7 is read as 3 frames.
        for (int count : {3, 5, 0}) {
            // The 3-frame result must match row.file3Frame for each of these counts, so the count
            // does not change the chosen frame.
            const XTPRibbonImageChoice three = XTPRibbonFileButtonFrame(state, count);
            EXPECT_EQ(three.frames, 3) << count;
            EXPECT_EQ(three.frame, row.file3Frame) << row.what << " count " << count;
        }
    }
}

TEST(RibbonPaintRules, GroupingPiecesAndContextNames)
{
    // The two flags pick the piece. Both TRUE gives the single piece, and each flag alone gives
    // the left or the right end. The four lines cover every combination.
    EXPECT_STREQ(XTPRibbonGroupingImageKey(XTPRibbonGroupingPieceOf(TRUE, TRUE)), L"TOOLBARBUTTONSSPECIALSINGLE");
    EXPECT_STREQ(XTPRibbonGroupingImageKey(XTPRibbonGroupingPieceOf(TRUE, FALSE)), L"TOOLBARBUTTONSSPECIALLEFT");
    EXPECT_STREQ(XTPRibbonGroupingImageKey(XTPRibbonGroupingPieceOf(FALSE, TRUE)), L"TOOLBARBUTTONSSPECIALRIGHT");
    EXPECT_STREQ(XTPRibbonGroupingImageKey(XTPRibbonGroupingPieceOf(FALSE, FALSE)), L"TOOLBARBUTTONSSPECIALCENTER");

    // Indexes 0 and 8 expect the same value as the out-of-range calls below, so only colours 1 to
    // 7 have their own names.
    const wchar_t* names[] = {L"", L"BLUE", L"YELLOW", L"GREEN", L"RED", L"PURPLE", L"CYAN", L"ORANGE", L""};
    for (int colour = 0; colour <= 8; ++colour)
        EXPECT_STREQ(GetContextColorName(colour), names[colour]) << colour;
    // -1 and the largest int probe both sides beyond the named range.
    EXPECT_STREQ(GetContextColorName(-1), L"");
    EXPECT_STREQ(GetContextColorName(0x7FFFFFFF), L"");
}

}    // namespace
