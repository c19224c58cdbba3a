// Command-bar theme 6 without windows: controls and status-bar pieces drawn into DIBs with the
// ribbon test skin (fixtures/ribbonskin), whose flat frames tell which image and frame a pixel came
// from; the same calls without the skin, which must draw nothing or the Office 2003 look; the fonts
// scaled from the system menu font; and the factory's number 6.

#include "toolkit/ribbon/XTPRibbonTheme.h"

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControlEdit.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPKeyboardTip.h"
#include "toolkit/commandbars/XTPStatusBar.h"
#include "toolkit/commandbars/XTPToolBar.h"
#include "toolkit/commandbars/XTPFrameSkinHook.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/themes/XTPFramePaintManager.h"

#include "RibbonTestIcon.h"
#include "tests/support/DibCanvas.h"
#include "tests/toolkit/ribbon/RibbonSkinSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>

using testsupport::DibCanvas;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// A control whose selection, pressed and popup states the test sets directly.
class StateControl : public CXTPControl {
public:
    StateControl() { SetType(xtpControlSplitButtonPopup); }
    int GetSelectionState() const override { return m_selection; }
    int GetPressed() const override { return m_pressedState; }
    BOOL IsPopupOpen() const override { return m_open; }

    int m_selection = 0;
    int m_pressedState = 0;
    BOOL m_open = FALSE;
};

using ControlPtr = std::unique_ptr<StateControl, ReleaseTarget>;

// The frame colour a split part drew, or -1 for an untouched (white) pixel.
int FrameAt(const DibCanvas& canvas, int x, int y, int image, int frames)
{
    const COLORREF pixel = canvas.At(x, y);
    if (pixel == kWhite)
        return -1;
    for (int frame = 0; frame < frames; ++frame) {
        if (pixel == RibbonSkinColor(image, frame))
            return frame;
    }
    return -2;    // something else: neither the image nor the background
}

class RibbonThemeTest : public ::testing::Test {
protected:
    void Make(BOOL skin)
    {
        ASSERT_NE(RibbonSkinModule(), nullptr);
        m_skin = std::make_unique<RibbonSkinScope>(skin);
        m_theme.reset(static_cast<CXTPRibbonTheme*>(CreatePaintTheme(xtpThemeRibbon)));
        ASSERT_NE(dynamic_cast<CXTPRibbonTheme*>(m_theme.get()), nullptr);
        m_theme->RefreshMetrics();
    }
    void TearDown() override
    {
        m_theme.reset();
        m_skin.reset();
    }

    std::unique_ptr<RibbonSkinScope> m_skin;
    std::unique_ptr<CXTPRibbonTheme, ReleaseTarget> m_theme;
};

TEST(RibbonThemeFactory, NumberSixIsTheRibbonThemeOnceTheRibbonLibraryIsLinked)
{
    std::unique_ptr<CXTPPaintManager, ReleaseTarget> theme(CreatePaintTheme(xtpThemeRibbon));
    ASSERT_NE(dynamic_cast<CXTPRibbonTheme*>(theme.get()), nullptr);
    EXPECT_EQ(theme->GetThemeNumber(), xtpThemeRibbon);
    EXPECT_EQ(theme->GetCurrentTheme(), xtpThemeRibbon);
    // Theme 6 still has theme 5's ribbon painter and a frame painter of its own from the start.
    EXPECT_NE(theme->GetRibbonPaintManager(), nullptr);
    ASSERT_NE(theme->m_pFramePaintManager, nullptr);
    EXPECT_TRUE(theme->m_pFramePaintManager->m_bSkinStatusBar);
    EXPECT_EQ(theme->m_nSplitWidthOnPopups, 26);
    EXPECT_EQ(theme->m_strFaceName, CString(L"Segoe UI"));
}

// ---- split buttons -------------------------------------------------------------------------------

struct SplitRow {
    int s, p, o, c, e, z;    // selection, pressed, popup open, checked, enabled value, zero spacing
    int command, dropDown;   // n of each part, -1 none
};
// One row per line of the two state tables (first matching line wins), with both parts' answers.
const SplitRow kSplitRows[] = {
    {0, 0, 0, 0, 1, 0, -1, -1},    // idle: neither part
    {4, 0, 0, 0, 1, 0, 0, 4},      // mouse over the command part
    {5, 0, 0, 0, 1, 0, 5, 0},      // mouse over the drop-down part
    {2, 0, 0, 0, 0, 0, 5, 4},      // disabled, reached by the keyboard
    {1, 0, 0, 0, 0, 0, -1, -1},    // disabled under the mouse
    {4, 0, 0, 0, 5, 0, 4, 4},      // only the drop-down works, command part hot
    {0, 0, 1, 0, 4, 0, 5, 3},      // only the command works, popup open
    {0, 0, 1, 0, 1, 1, 1, 2},      // popup open with zero group spacing
    {0, 0, 1, 0, 5, 0, 4, 2},      // only the drop-down works, popup open
    {3, 0, 0, 0, 4, 0, 5, 3},      // only the command works, keyboard-selected
    {0, 0, 0, 1, 1, 0, 2, 2},      // checked
    {4, 0, 0, 1, 1, 0, 3, 4},      // checked and hot
    {4, 0, 0, 1, 1, 1, 3, 2},      // checked and hot, zero spacing
    {0, 2, 0, 0, 1, 0, 1, 0},      // pressed from the keyboard
    {0, 2, 0, 0, 1, 1, 1, 4},      // pressed from the keyboard, zero spacing
    {0, 1, 0, 1, 1, 0, 2, 4},      // checked and pressed, not hot
    {4, 1, 0, 1, 1, 0, 1, 0},      // checked, pressed and hot
    {0, 1, 0, 0, 1, 0, 5, 4},      // pressed, not hot
    {4, 1, 0, 0, 1, 0, 1, 0},      // pressed and hot
    {5, 1, 0, 0, 1, 1, 1, 4},      // pressed over the drop-down, zero spacing
};

TEST_F(RibbonThemeTest, SplitButtonPartsFollowTheStateTables)
{
    Make(TRUE);
    ControlPtr control(new StateControl);
    const int split = m_theme->m_nSplitWidthOnBars;
    const CRect rect(0, 0, 60, 22);
    for (const SplitRow& row : kSplitRows) {
        SCOPED_TRACE(testing::Message() << "S " << row.s << " P " << row.p << " O " << row.o << " C " << row.c
                                        << " E " << row.e << " Z " << row.z);
        control->m_selection = row.s;
        control->m_pressedState = row.p;
        control->m_open = row.o;
        control->SetChecked(row.c);
        control->SetEnabled(row.e);
        m_theme->m_bZeroGroupSpacing = row.z;
        DibCanvas canvas(64, 24);
        CanvasDC dc(canvas);
        m_theme->DrawSplitButtonFrame(dc.get(), control.get(), rect);
        // Corners of each part stay clear of the drop-down arrow at the part's centre.
        EXPECT_EQ(FrameAt(canvas, 3, 3, kSkinSplit22, 6), row.command);
        EXPECT_EQ(FrameAt(canvas, rect.right - split + 1, 2, kSkinSplitDropDown22, 5), row.dropDown);
        // The split between the parts lies where the drop-down width says.
        if (row.command >= 0 && row.dropDown >= 0) {
            EXPECT_EQ(FrameAt(canvas, rect.right - split - 1, 2, kSkinSplit22, 6), row.command);
            EXPECT_EQ(FrameAt(canvas, rect.right - split, 2, kSkinSplitDropDown22, 5), row.dropDown);
        }
    }
}

TEST_F(RibbonThemeTest, LargeSplitButtonStacksItsDropDownPartAtTheBottom)
{
    Make(TRUE);
    ControlPtr control(new StateControl);
    control->SetStyle(xtpButtonIconAndCaptionBelow);
    control->m_selection = 4;    // command part 0, drop-down part 4
    DibCanvas canvas(40, 70);
    CanvasDC dc(canvas);
    const CRect rect(0, 0, 40, 66);
    m_theme->DrawSplitButtonFrame(dc.get(), control.get(), rect);
    const int dropDown = m_theme->GetSplitDropDownWidth();
    EXPECT_EQ(FrameAt(canvas, 20, 5, kSkinSplit50, 6), 0);
    EXPECT_EQ(FrameAt(canvas, 20, rect.bottom - dropDown - 1, kSkinSplit50, 6), 0);
    EXPECT_EQ(FrameAt(canvas, 20, rect.bottom - dropDown, kSkinSplitDropDown50, 5), 4);
    EXPECT_EQ(FrameAt(canvas, 20, rect.bottom - 2, kSkinSplitDropDown50, 5), 4);
}

TEST_F(RibbonThemeTest, GroupedSplitButtonsTakeTheRunImagesAndAnExtraFrame)
{
    Make(TRUE);
    std::unique_ptr<CXTPRibbonGroup, ReleaseTarget> group(new CXTPRibbonGroup);
    group->SetControlsGrouping(TRUE);
    std::unique_ptr<CXTPControls, ReleaseTarget> controls(new CXTPControls);
    StateControl* first = new StateControl;
    StateControl* second = new StateControl;
    controls->AddPrepared(first, 1);
    controls->AddPrepared(second, 2);
    // The group's option button follows its controls on the bar: it is none of their run.
    CXTPControl* option = controls->AddPrepared(new CXTPRibbonGroupOption, 3);
    first->SetBeginGroup(TRUE);
    first->SetRibbonGroup(group.get());
    second->SetRibbonGroup(group.get());
    option->SetRibbonGroup(group.get());
    const int split = m_theme->m_nSplitWidthOnBars;
    const CRect rect(0, 0, 60, 22);

    struct Row {
        StateControl* control;
        int selection;
        int commandImage, command;
        int dropDownImage, dropDown;
    } rows[] = {
        // The first begins the run and has a navigable control after it; idle parts draw frame 0.
        {first, 0, kSkinSpecialSplitLeft, 0, kSkinSpecialSplitDropDownCenter, 0},
        // The second continues the run and ends it (the option button after it is none of the
        // run); hot over the command part: n 0 and 4, plus 1.
        {second, 4, kSkinSpecialSplitCenter, 1, kSkinSpecialSplitDropDownRight, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.control == first ? "first" : "second");
        row.control->m_selection = row.selection;
        DibCanvas canvas(64, 24);
        CanvasDC dc(canvas);
        m_theme->DrawSplitButtonFrame(dc.get(), row.control, rect);
        EXPECT_EQ(FrameAt(canvas, 3, 3, row.commandImage, 7), row.command);
        EXPECT_EQ(FrameAt(canvas, rect.right - split + 1, 2, row.dropDownImage, 6), row.dropDown);
    }
    first->SetRibbonGroup(nullptr);
    second->SetRibbonGroup(nullptr);
    option->SetRibbonGroup(nullptr);
}

// ---- text colours ------------------------------------------------------------------------------

// Controls straight on a ribbon bar take the ribbon's text colours; everything else, and a control
// whose face is lit, keeps the resource look's.
TEST_F(RibbonThemeTest, ControlsOnTheRibbonTakeTheRibbonTextColours)
{
    Make(TRUE);
    constexpr COLORREF kRibbonText = RGB(1, 2, 3);
    constexpr COLORREF kGrayText = RGB(4, 5, 6);
    m_theme->m_clrRibbonText = kRibbonText;
    m_theme->m_clrRibbonGrayText = kGrayText;
    auto* ribbon = new CXTPRibbonBar;
    std::unique_ptr<CXTPRibbonGroup, ReleaseTarget> group(new CXTPRibbonGroup);
    struct Row {
        const char* name;
        int type;
        int enabled, selection;
        BOOL inGroup;
        COLORREF expected;    // 0xFFFFFFFF: whatever the resource look gives
    } rows[] = {
        {"idle button", xtpControlButton, 1, 0, FALSE, kRibbonText},
        {"disabled button", xtpControlButton, 0, 0, FALSE, kGrayText},
        {"hot button", xtpControlButton, 1, 1, FALSE, 0xFFFFFFFF},
        {"hot check box", xtpControlCheckBox, 1, 1, FALSE, kRibbonText},
        {"disabled radio button", xtpControlRadioButton, 0, 0, FALSE, kGrayText},
        {"button in a group", xtpControlButton, 1, 0, TRUE, 0xFFFFFFFF},
        {"disabled button in a group", xtpControlButton, 0, 0, TRUE, 0xFFFFFFFF},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* control = new StateControl;
        control->SetType(row.type);
        ribbon->GetControls()->AddPrepared(control, 100);
        ASSERT_EQ(control->GetParent(), ribbon);
        control->SetEnabled(row.enabled);
        control->m_selection = row.selection;
        if (row.inGroup)
            control->SetRibbonGroup(group.get());
        const COLORREF colour = m_theme->GetControlTextColor(control);
        if (row.expected != 0xFFFFFFFF) {
            EXPECT_EQ(colour, row.expected);
        } else {
            EXPECT_NE(colour, kRibbonText);
            EXPECT_NE(colour, kGrayText);
        }
        control->SetRibbonGroup(nullptr);
    }
    ribbon->InternalRelease();
}

// ---- toolbar buttons, check and radio boxes ------------------------------------------------------------

TEST_F(RibbonThemeTest, ToolbarButtonFramesByState)
{
    Make(TRUE);
    struct Row {
        const char* name;
        int selected, pressed, enabled, checked, popuped;
        int frame;
    } rows[] = {
        {"normal", 0, 0, 1, 0, 0, -1},
        {"hot", 1, 0, 1, 0, 0, 0},
        {"hot and pressed", 1, 1, 1, 0, 0, 1},
        {"pressed by the mouse", 0, 1, 1, 0, 0, 0},
        {"pressed from the keyboard", 0, 2, 1, 0, 0, 1},
        {"popup open", 1, 0, 1, 0, 1, 2},
        {"checked", 0, 0, 1, 1, 0, 2},
        {"checked and hot", 1, 0, 1, 1, 0, 3},
        {"checked, hot and pressed", 1, 1, 1, 1, 0, 1},
        {"disabled, keyboard-selected", 2, 0, 0, 0, 0, 0},
        {"disabled under the mouse", 1, 0, 0, 0, 0, -1},
    };
    for (const int height : {22, 40}) {
        const int image = height < 33 ? kSkinToolbarButtons22 : kSkinToolbarButtons50;
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << row.name << ", height " << height);
            DibCanvas canvas(40, 44);
            CanvasDC dc(canvas);
            m_theme->DrawRectangle(dc.get(), CRect(0, 0, 30, height), row.selected, row.pressed, row.enabled,
                                   row.checked, row.popuped, xtpBarTypeNormal, xtpBarTop);
            EXPECT_EQ(FrameAt(canvas, 15, height / 2, image, 4), row.frame);
            EXPECT_EQ(canvas.At(35, 2), kWhite);
        }
    }
}

TEST_F(RibbonThemeTest, CheckAndRadioBoxFramesByState)
{
    Make(TRUE);
    struct Row {
        BOOL radio;
        int selected, pressed, checked, enabled;
        int frame;
    } rows[] = {
        {FALSE, 0, 0, 0, 1, 0},  {FALSE, 1, 0, 0, 1, 1},  {FALSE, 1, 1, 0, 1, 2}, {FALSE, 0, 0, 0, 0, 3},
        {FALSE, 0, 0, 1, 1, 4},  {FALSE, 1, 0, 1, 1, 5},  {FALSE, 0, 0, 2, 1, 8}, {FALSE, 0, 0, 2, 0, 11},
        {TRUE, 0, 0, 0, 1, 0},   {TRUE, 1, 1, 1, 1, 6},   {TRUE, 0, 0, 1, 0, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.radio ? "radio" : "check") << " S " << row.selected << " P "
                                        << row.pressed << " C " << row.checked << " E " << row.enabled);
        DibCanvas canvas(20, 20);
        CanvasDC dc(canvas);
        const CRect rect(0, 0, 17, 17);
        const CSize size = row.radio ? m_theme->DrawRadioButtonMark(dc.get(), rect, TRUE, row.selected, row.pressed,
                                                                    row.checked, row.enabled)
                                     : m_theme->DrawCheckBoxMark(dc.get(), rect, TRUE, row.selected, row.pressed,
                                                                 row.checked, row.enabled);
        EXPECT_EQ(size, CSize(13, 13));
        const int image = row.radio ? kSkinRadioButton : kSkinCheckBox;
        EXPECT_EQ(FrameAt(canvas, 8, 8, image, row.radio ? 8 : 12), row.frame);
        // 13 x 13, centred in the 17-pixel box.
        EXPECT_EQ(canvas.At(1, 8), kWhite);
        EXPECT_NE(canvas.At(2, 8), kWhite);
        EXPECT_NE(canvas.At(14, 14), kWhite);
        EXPECT_EQ(canvas.At(15, 14), kWhite);
    }
}

// ---- the status bar ------------------------------------------------------------------------------

TEST(RibbonThemeStatusSplit, SplitFromThePanesOrTheWidthRule)
{
    const int widthRule = 300 - 2 * ::GetSystemMetrics(SM_CXBORDER) - ::GetSystemMetrics(SM_CXVSCROLL);
    const int three[] = {0, 50, 100};
    const int middleHidden[] = {0, INT_MIN, 100};
    const int lastHidden[] = {0, 50, INT_MIN};
    struct Row {
        const char* name;
        const int* lefts;
        int count;
        int divider;
        int split;
    } rows[] = {
        // A bar without panes once looked at pane -1.
        {"no panes", nullptr, 0, 0, widthRule},
        {"no panes, divider set", three, 0, 1, widthRule},
        {"the pane after the divider", three, 3, 0, 47},
        {"a hidden pane is passed over", middleHidden, 3, 0, 97},
        {"a divider past the end takes the last pane", three, 3, 7, 97},
        {"no shown pane from there on", lastHidden, 3, 1, widthRule},
        {"a negative divider starts at the first pane", three, 3, -5, -3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(XTPRibbonStatusSplit(row.lefts, row.count, row.divider, 0, 300), row.split);
    }
}

TEST_F(RibbonThemeTest, StatusBarBackgroundLightDividerAndDark)
{
    Make(TRUE);
    DibCanvas canvas(200, 20);
    CanvasDC dc(canvas);
    m_theme->FillStatusBarSplit(dc.get(), CRect(0, 0, 200, 20), 47);
    // Light up to split - 3, the 3-pixel divider image, then dark to the right edge.
    EXPECT_EQ(canvas.At(0, 10), RibbonSkinColor(kSkinStatusLight, 0));
    EXPECT_EQ(canvas.At(43, 19), RibbonSkinColor(kSkinStatusLight, 0));
    EXPECT_EQ(canvas.At(44, 0), RibbonSkinColor(kSkinStatusDivider, 0));
    EXPECT_EQ(canvas.At(46, 10), RibbonSkinColor(kSkinStatusDivider, 0));
    EXPECT_EQ(canvas.At(47, 10), RibbonSkinColor(kSkinStatusDark, 0));
    EXPECT_EQ(canvas.At(199, 10), RibbonSkinColor(kSkinStatusDark, 0));
}

TEST_F(RibbonThemeTest, StatusPaneSeparatorsGripperAndSwitchesByState)
{
    Make(TRUE);
    CXTPStatusBar bar;
    CXTPStatusBarPane* panes[] = {bar.AddPane(1), bar.AddPane(2), bar.AddPane(3)};
    bar.SetRibbonDividerIndex(1);
    const CRect rect(20, 4, 60, 20);
    const COLORREF separator = RibbonSkinColor(kSkinStatusSeparator, 0);
    struct Row {
        int pane;
        BOOL divider;      // DrawStatusPaneDivider, else DrawStatusPaneBorder
        int stripLeft;     // -1: nothing drawn
    } rows[] = {
        {0, FALSE, 60},    // below the divider index: a strip at the right edge
        {1, FALSE, -1},    // at the divider index: no edge
        {1, TRUE, 18},     // at most the divider index: a strip at the left edge
        {2, TRUE, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "pane " << row.pane << (row.divider ? " divider" : " edge"));
        DibCanvas canvas(80, 24);
        CanvasDC dc(canvas);
        if (row.divider)
            m_theme->DrawStatusPaneDivider(dc.get(), rect, panes[row.pane]);
        else
            m_theme->DrawStatusPaneBorder(dc.get(), rect, panes[row.pane], FALSE);
        if (row.stripLeft < 0) {
            EXPECT_EQ(canvas.Count(kWhite), 80 * 24);
            continue;
        }
        // Two pixels wide, from two pixels above the pane to its bottom.
        EXPECT_EQ(canvas.Count(separator), 2 * (rect.bottom - rect.top + 2));
        EXPECT_EQ(canvas.At(row.stripLeft, rect.top - 2), separator);
        EXPECT_EQ(canvas.At(row.stripLeft + 1, rect.bottom - 1), separator);
    }

    // The gripper at its natural 6 x 6 with its right edge at the corner, 4 pixels above the bottom.
    DibCanvas gripCanvas(100, 30);
    CanvasDC gripDC(gripCanvas);
    m_theme->DrawStatusBarSizeGrip(gripDC.get(), CRect(0, 0, 100, 30));
    EXPECT_EQ(gripCanvas.Count(RibbonSkinColor(kSkinStatusGripper, 0)), 36);
    EXPECT_EQ(gripCanvas.At(94, 20), RibbonSkinColor(kSkinStatusGripper, 0));
    EXPECT_EQ(gripCanvas.At(99, 25), RibbonSkinColor(kSkinStatusGripper, 0));

    // Switches: the outer ones 19 wide, the middle 18; first, middle and last pieces by state.
    auto* switches = static_cast<CXTPStatusBarSwitchPane*>(bar.AddSwitchPane(4));
    for (UINT id : {101u, 102u, 103u})
        switches->AddSwitch(id);
    EXPECT_EQ(m_theme->DrawStatusBarSwitchPane(nullptr, CRect(0, 0, 0, 0), switches), 19 + 18 + 19);
    switches->GetStatusSwitchAt(0)->bChecked = TRUE;
    switches->GetStatusSwitchAt(0)->bHot = TRUE;
    switches->GetStatusSwitchAt(1)->bPressed = TRUE;
    switches->GetStatusSwitchAt(2)->bEnabled = FALSE;
    DibCanvas switchCanvas(60, 20);
    CanvasDC switchDC(switchCanvas);
    m_theme->DrawStatusBarSwitchPane(switchDC.get(), CRect(0, 0, 56, 20), switches);
    EXPECT_EQ(switchCanvas.At(3, 3), RibbonSkinColor(kSkinStatusSwitches, 4, 0));     // checked and hot
    EXPECT_EQ(switchCanvas.At(22, 3), RibbonSkinColor(kSkinStatusSwitches, 2, 1));    // pressed
    EXPECT_EQ(switchCanvas.At(40, 3), RibbonSkinColor(kSkinStatusSwitches, 5, 2));    // disabled
    EXPECT_EQ(switchCanvas.At(58, 3), kWhite);
}

// ---- separators on the top bar of a skinned frame ----------------------------------------------

// The separator before a control on the frame's top bar spans the control's row, not the control:
// x from the control's left - 4 to left - 1, y from row top + 4 + 1 to row bottom - 4 + 1 (the
// default inset 4); a control that starts a row gets none.
TEST_F(RibbonThemeTest, TopBarSeparatorsOfASkinnedFrameSpanTheRow)
{
    Make(TRUE);
    auto* commandBars = new CXTPCommandBars;
    auto* hook = new CXTPFrameSkinHook(nullptr, commandBars);
    commandBars->SetFrameHook(hook);    // owned by the command bars
    hook->SetSkinEnabled(TRUE);
    hook->SetActive(TRUE);
    auto* bar = new CXTPToolBar;
    bar->SetCommandBars(commandBars);
    bar->SetPosition(xtpBarTop);
    ASSERT_TRUE(bar->IsTopBarOfSkinnedFrame());
    CXTPControl* control = bar->GetControls()->Add(xtpControlButton, 1);
    ASSERT_NE(nullptr, control);
    control->SetRect(20, 8, 40, 20);
    control->SetLayoutRect(CRect(0, 2, 200, 30));

    DibCanvas canvas(60, 40);
    {
        CanvasDC dc(canvas);
        EXPECT_EQ(CSize(0, 0), m_theme->DrawCommandBarSeparator(dc.get(), bar, control, TRUE));
    }
    const COLORREF separator = RibbonSkinColor(kSkinSystemIconSeparator, 0);
    CRect drawn;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            if (canvas.At(x, y) == separator)
                drawn.UnionRect(drawn, CRect(x, y, x + 1, y + 1));
    EXPECT_EQ(CRect(16, 7, 19, 27), drawn);
    EXPECT_EQ(drawn.Width() * drawn.Height(), canvas.Count(separator));

    DibCanvas wrapCanvas(60, 40);
    control->SetWrap(TRUE);
    {
        CanvasDC dc(wrapCanvas);
        m_theme->DrawCommandBarSeparator(dc.get(), bar, control, TRUE);
    }
    EXPECT_EQ(60 * 40, wrapCanvas.Count(kWhite)) << "a control that starts a row";
    bar->InternalRelease();
    commandBars->InternalRelease();
}

// ---- without the skin ----------------------------------------------------------------------------

TEST_F(RibbonThemeTest, WithoutImagesTheImagePiecesDrawNothing)
{
    Make(FALSE);
    ControlPtr control(new StateControl);
    control->m_selection = 4;
    control->m_pressedState = 1;
    CXTPStatusBar bar;
    CXTPStatusBarPane* pane = bar.AddPane(1);
    bar.SetRibbonDividerIndex(1);
    auto* switches = static_cast<CXTPStatusBarSwitchPane*>(bar.AddSwitchPane(2));
    switches->AddSwitch(101);

    DibCanvas canvas(120, 60);
    CanvasDC dc(canvas);
    CDC* d = dc.get();
    m_theme->DrawSplitButtonFrame(d, control.get(), CRect(0, 0, 60, 22));
    m_theme->DrawRectangle(d, CRect(0, 0, 30, 22), TRUE, TRUE, TRUE, FALSE, FALSE, xtpBarTypeNormal, xtpBarTop);
    m_theme->DrawRectangle(d, CRect(0, 0, 30, 40), TRUE, FALSE, TRUE, TRUE, TRUE, xtpBarTypeNormal, xtpBarTop);
    m_theme->DrawCheckBoxMark(d, CRect(0, 0, 13, 13), TRUE, TRUE, FALSE, TRUE, TRUE);
    m_theme->DrawRadioButtonMark(d, CRect(0, 0, 13, 13), TRUE, TRUE, FALSE, TRUE, TRUE);
    m_theme->FillStatusBarSplit(d, CRect(0, 0, 120, 20), 50);
    m_theme->DrawStatusPaneBorder(d, CRect(10, 10, 40, 30), pane, FALSE);
    m_theme->DrawStatusPaneDivider(d, CRect(10, 10, 40, 30), pane);
    m_theme->DrawStatusBarSizeGrip(d, CRect(0, 0, 120, 60));
    // A hot switch falls back to the toolbar button's face, which has no image either.
    switches->GetStatusSwitchAt(0)->bHot = TRUE;
    switches->GetStatusSwitchAt(0)->nWidth = 19;
    m_theme->DrawStatusBarSwitchPane(d, CRect(60, 30, 80, 50), switches);
    EXPECT_EQ(canvas.Count(kWhite), 120 * 60);
}

// Theme 6 as the toolkit ships it has no arrow images (the test skin has none either): the
// drop-down arrow and a popup item's sub-menu arrow are the base look's triangles, in their own
// places only, so combo boxes, drop-down buttons and sub-menu items keep their arrows.
TEST_F(RibbonThemeTest, ArrowsWithoutTheirImagesAreTheBaseTriangles)
{
    for (const BOOL skin : {TRUE, FALSE}) {
        SCOPED_TRACE(skin ? "skinned" : "no skin");
        Make(skin);
        ASSERT_EQ(nullptr, m_theme->GetImage(L"TOOLBARBUTTONDROPDOWNGLYPH"));
        ASSERT_EQ(nullptr, m_theme->GetImage(L"MENUPOPUPGLYPH"));
        ControlPtr item(new StateControl);
        item->SetType(xtpControlPopup);
        item->SetRect(0, 20, 30, 40);
        DibCanvas canvas(40, 44);
        {
            CanvasDC dc(canvas);
            // Drop-down arrow around (10, 10): (8, 9)-(12, 9) down to (10, 11).
            m_theme->DrawDropDownArrow(dc.get(), nullptr, CPoint(10, 10), FALSE, FALSE, TRUE, FALSE);
            // Sub-menu arrow of the item: tip at (right - 8, middle), base at right - 11, 3 up and down.
            m_theme->DrawSubmenuArrow(dc.get(), item.get(), item->GetRect(), FALSE, TRUE);
        }
        const CRect dropDown(7, 8, 14, 13);
        const CRect subMenu(18, 26, 24, 35);
        int inDropDown = 0;
        int inSubMenu = 0;
        int elsewhere = 0;
        for (int y = 0; y < 44; ++y) {
            for (int x = 0; x < 40; ++x) {
                if (canvas.At(x, y) == kWhite)
                    continue;
                const CPoint point(x, y);
                (dropDown.PtInRect(point) ? inDropDown : subMenu.PtInRect(point) ? inSubMenu : elsewhere)++;
            }
        }
        EXPECT_GE(inDropDown, 3);
        EXPECT_GE(inSubMenu, 4);
        EXPECT_EQ(0, elsewhere);
        m_theme.reset();
        m_skin.reset();
    }
}

TEST_F(RibbonThemeTest, MenuCheckMarkAndExpandButtonFallBackToTheOfficeLookAndSwitchesToTheButtonFace)
{
    for (const BOOL skin : {TRUE, FALSE}) {
        SCOPED_TRACE(skin ? "skinned" : "no skin");
        Make(skin);
        // The menu check mark: frame 0 of its image, else the base's drawn mark.
        DibCanvas canvas(20, 20);
        CanvasDC dc(canvas);
        m_theme->DrawCheckMark(dc.get(), CRect(0, 0, 20, 20), TRUE, RGB(0, 0, 0));
        if (skin) {
            EXPECT_EQ(canvas.Count(RibbonSkinColor(kSkinMenuCheckMark, 0)), 64);
        } else {
            EXPECT_GT(canvas.Count(RGB(0, 0, 0)), 0);
            EXPECT_EQ(canvas.Count(RibbonSkinColor(kSkinMenuCheckMark, 0)), 0);
        }

        // The toolbar's expand button has no image in either case: the Office 2003 button, inside
        // the control only.
        ControlPtr expand(new StateControl);
        expand->SetRect(10, 2, 22, 18);
        int hidden = 1;
        DibCanvas expandCanvas(30, 20);
        CanvasDC expandDC(expandCanvas);
        m_theme->DrawSpecialControl(expandDC.get(), 0, expand.get(), nullptr, TRUE, &hidden);
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                (expand->GetRect().PtInRect(CPoint(x, y)) ? inside : outside) += expandCanvas.At(x, y) != kWhite;
        EXPECT_GT(inside, 0);
        EXPECT_EQ(outside, 0);

        // A hot switch: the single piece of the switch image, else a toolbar-button face, which
        // without its own image is nothing.
        CXTPStatusBar bar;
        auto* switches = static_cast<CXTPStatusBarSwitchPane*>(bar.AddSwitchPane(1));
        switches->AddSwitch(101);
        switches->GetStatusSwitchAt(0)->nWidth = 19;
        switches->GetStatusSwitchAt(0)->bHot = TRUE;
        DibCanvas switchCanvas(24, 20);
        CanvasDC switchDC(switchCanvas);
        m_theme->DrawStatusBarSwitchPane(switchDC.get(), CRect(0, 0, 19, 20), switches);
        EXPECT_EQ(switchCanvas.At(9, 10), skin ? RibbonSkinColor(kSkinStatusSwitches, 1, 3) : kWhite);
        m_theme.reset();
        m_skin.reset();
    }
}

// The edit field's fill covers the base's spin buttons; without the spin image they must come back
// rather than leave a blank column.
TEST_F(RibbonThemeTest, EditSpinButtonsWithoutTheirImageAreTheOfficeOnes)
{
    Make(FALSE);
    std::unique_ptr<CXTPControlEdit, ReleaseTarget> edit(new CXTPControlEdit);
    edit->SetRect(0, 0, 80, 22);
    edit->ShowSpinButtons(TRUE);
    DibCanvas canvas(84, 24);
    CanvasDC dc(canvas);
    m_theme->DrawControlEdit(dc.get(), edit.get(), TRUE);
    const COLORREF arrow = m_theme->GetColor(COLOR_BTNTEXT);
    int arrowPixels = 0;
    // (inside the column, clear of the field's frame)
    for (int y = 3; y < 19; ++y)
        for (int x = 80 - 16; x < 80 - 3; ++x)
            arrowPixels += canvas.At(x, y) == arrow;
    EXPECT_GT(arrowPixels, 4);
    // The field itself is the window colour, framed.
    EXPECT_EQ(canvas.At(20, 11), m_theme->GetEditBackgroundColor(edit.get()));
}

// An edit whose selection and pressed states the test sets directly.
class StateEdit : public CXTPControlEdit {
public:
    int GetSelectionState() const override { return m_selection; }
    int GetPressed() const override { return m_pressedState; }

    int m_selection = 0;
    int m_pressedState = 0;
};

// Bug: the arrows of the spin buttons were taken from their 16-frame strip (four directions of
// four states: normal, hot, pressed, disabled) at 4 per half over the buttons' five frames, so a
// disabled upper button showed the down arrow. Each half takes its own arrow in the state of its
// button; a half lower than 13 pixels takes the gallery's arrows.
TEST_F(RibbonThemeTest, Bug_SpinButtonsShowTheirOwnArrowInEachState)
{
    Make(TRUE);
    const struct {
        const char* what;
        BOOL enabled;
        int selection;
        int pressed;
        int upButton, downButton;    // frames of the buttons' image
        int upArrow, downArrow;      // frames of the arrow strip
    } rows[] = {
        {"normal", TRUE, 0, 0, 0, 5, 0, 4},
        {"selected", TRUE, 1, 0, 1, 6, 1, 5},
        {"over the upper half", TRUE, xtpEditSpinUp, 0, 2, 6, 1, 5},
        // The pressed value names the held half; the selection is 1 while the pointer is inside it.
        {"pressed on the lower half", TRUE, xtpSelectedByMouse, xtpEditSpinDown, 1, 8, 1, 6},
        {"held on the lower half, the pointer gone", TRUE, xtpNotSelected, xtpEditSpinDown, 0, 8, 0, 6},
        {"disabled", FALSE, 0, 0, 4, 9, 3, 7},
    };
    for (int height : {22, 40}) {
        const int glyphs = height < 2 * 13 ? kSkinGalleryArrowGlyphs : kSkinSpinGlyphs;
        for (const auto& row : rows) {
            SCOPED_TRACE(::testing::Message() << row.what << ", " << height << " pixels high");
            std::unique_ptr<StateEdit, ReleaseTarget> edit(new StateEdit);
            edit->SetRect(0, 0, 80, height);
            edit->ShowSpinButtons(TRUE);
            edit->SetEnabled(row.enabled);
            edit->m_selection = row.selection;
            edit->m_pressedState = row.pressed;
            DibCanvas canvas(84, height + 2);
            CanvasDC dc(canvas);
            m_theme->DrawControlEdit(dc.get(), edit.get(), TRUE);
            // The 18-pixel column one pixel in from the field's right, split in two halves.
            const int left = 80 - 18, right = 80 - 1, top = 1, bottom = height - 1, middle = top + (bottom - top) / 2;
            const int x = (left + right) / 2;
            EXPECT_EQ(RibbonSkinColor(kSkinSpinArrows, row.upButton), canvas.At(left + 1, top + 1)) << "upper button";
            EXPECT_EQ(RibbonSkinColor(kSkinSpinArrows, row.downButton), canvas.At(left + 1, bottom - 2))
                << "lower button";
            EXPECT_EQ(RibbonSkinColor(glyphs, row.upArrow), canvas.At(x, (top + middle) / 2)) << "upper arrow";
            EXPECT_EQ(RibbonSkinColor(glyphs, row.downArrow), canvas.At(x, (middle + bottom) / 2)) << "lower arrow";
        }
    }
}

// The field's fill comes first, then what the edit draws in the field: its edit icon stays on it.
TEST_F(RibbonThemeTest, TheEditIconIsDrawnOverTheFieldsFill)
{
    Make(FALSE);
    constexpr UINT kEditIcon = 47111;
    constexpr COLORREF kIconColour = RGB(12, 140, 34);
    HICON icon = MakeRibbonTestIcon(kIconColour, false);
    // (a control of no bar takes its icons from the global image manager; the id is this test's)
    ASSERT_TRUE(GetGlobalImageManager()->SetIcon(icon, kEditIcon, 16, 16));
    ::DestroyIcon(icon);
    std::unique_ptr<CXTPControlEdit, ReleaseTarget> edit(new CXTPControlEdit);
    edit->SetRect(0, 0, 80, 22);
    edit->SetEditIconId(static_cast<int>(kEditIcon));
    DibCanvas canvas(84, 24);
    CanvasDC dc(canvas);
    m_theme->DrawControlEdit(dc.get(), edit.get(), TRUE);
    // (the icon's 16 pixels from the field's left + 3, centred in the field's height)
    EXPECT_EQ(canvas.At(3 + 8, 11), kIconColour) << "the fill covered the edit icon";
    EXPECT_EQ(canvas.At(40, 11), m_theme->GetEditBackgroundColor(edit.get()));
}

TEST_F(RibbonThemeTest, WithoutAStyleNoTextOrEditColourIsMinusOne)
{
    Make(FALSE);
    constexpr COLORREF kNone = static_cast<COLORREF>(-1);
    EXPECT_NE(m_theme->GetRectangleTextColor(FALSE, FALSE, TRUE, FALSE, FALSE, xtpBarTypeMenuBar, xtpBarTop), kNone);
    ControlPtr control(new StateControl);
    EXPECT_EQ(m_theme->GetEditBackgroundColor(control.get()), m_theme->GetColor(COLOR_WINDOW));
    control->m_selection = 1;
    EXPECT_EQ(m_theme->GetEditBackgroundColor(control.get()), RGB(255, 255, 255));
    control->SetEnabled(FALSE);
    EXPECT_EQ(m_theme->GetEditBackgroundColor(control.get()), m_theme->GetColor(COLOR_BTNFACE));
    // The style keys' own defaults.
    EXPECT_EQ(m_theme->m_clrRibbonGrayText, RGB(141, 141, 141));
    EXPECT_EQ(m_theme->m_clrPopupSeparator, RGB(197, 197, 197));
    EXPECT_EQ(m_theme->m_clrEditDisabledBorder, m_theme->GetColor(53));
    EXPECT_FALSE(m_theme->m_bZeroGroupSpacing);
}

// The skin's colours are RGB values: black or a dark red below 63 draws as itself, never as the
// colour-table entry of that number (entry 0 is the scroll-bar colour).
TEST_F(RibbonThemeTest, Bug_SkinColoursBelow63DrawAsThemselvesInTheIconColumn)
{
    Make(FALSE);
    const COLORREF shadow = RGB(40, 0, 0);
    const COLORREF black = RGB(0, 0, 0);
    ASSERT_NE(m_theme->GetColor(shadow), shadow);
    ASSERT_NE(m_theme->GetColor(black), black);
    m_theme->m_clrPopupGripperShadow = shadow;
    m_theme->m_grcPopupGripper.SetStandardValue(black, black);
    DibCanvas canvas(24, 10);
    CanvasDC dc(canvas);
    dc.get()->FillSolidRect(0, 0, 24, 10, kWhite);
    m_theme->FillIconColumn(dc.get(), 0, 0, 20, 10, FALSE);
    EXPECT_EQ(canvas.At(10, 5), black) << "the column's gradient";
    EXPECT_EQ(canvas.At(19, 5), shadow) << "its shadow line";
    EXPECT_EQ(canvas.At(20, 5), RGB(0xF5, 0xF5, 0xF5)) << "the light line beside it";
}

// A working tip writes in button text and a disabled one in grey (the other way round would show
// the tips that do nothing as the strong ones). The window-only call cuts the corners.
TEST_F(RibbonThemeTest, KeyboardTipTextIsGreyOnlyWhenDisabled)
{
    Make(TRUE);
    for (const BOOL enabled : {TRUE, FALSE}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        CXTPCommandBarKeyboardTip tip(nullptr, nullptr, L"W", CPoint(0, 0), 0, enabled);
        tip.m_strTip = L"W";
        ASSERT_TRUE(tip.CreateEx(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, CRect(0, 0, 24, 18), nullptr, 0));
        DibCanvas canvas(24, 18);
        CanvasDC dc(canvas);
        m_theme->DrawKeyboardTip(dc.get(), &tip, FALSE);
        EXPECT_EQ(dc.get()->GetTextColor(), m_theme->GetColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        EXPECT_NE(canvas.Count(kWhite), 24 * 18);

        m_theme->DrawKeyboardTip(nullptr, &tip, TRUE);
        HRGN region = ::CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(::GetWindowRgn(tip.GetSafeHwnd(), region), ERROR);
        EXPECT_FALSE(::PtInRegion(region, 0, 0));
        EXPECT_FALSE(::PtInRegion(region, 23, 17));
        EXPECT_TRUE(::PtInRegion(region, 1, 0));
        EXPECT_TRUE(::PtInRegion(region, 0, 1));
        ::DeleteObject(region);
        tip.DestroyWindow();
    }
}

// ---- fonts ---------------------------------------------------------------------------------------

// The theme's refresh fixes base colours of the paint manager after the resource look's, style or
// none: the status text 0x8D8D8D, the grey status text 0xA7A7A7, the info text 0x868686, the
// floating caption's text 0xFAFAFA, and the gradient of generated disabled icons 0xEEEEE9 to
// 0xEEEEE9 at 0.5.
TEST_F(RibbonThemeTest, RefreshFixesTheBaseColours)
{
    for (const BOOL skin : {FALSE, TRUE}) {
        SCOPED_TRACE(skin ? "test skin" : "no style");
        Make(skin);
        EXPECT_EQ(static_cast<COLORREF>(0x8D8D8D), m_theme->m_clrStatusTextColor);
        EXPECT_EQ(static_cast<COLORREF>(0xA7A7A7), m_theme->m_clrGrayTextColor);
        EXPECT_EQ(static_cast<COLORREF>(0x868686), m_theme->m_clrInfoTextColor);
        EXPECT_EQ(static_cast<COLORREF>(0xFAFAFA), m_theme->m_clrFloatingCaptionText.GetEffective());
        EXPECT_EQ(static_cast<COLORREF>(0xEEEEE9), m_theme->m_grcFace.clrLight.GetEffective());
        EXPECT_EQ(static_cast<COLORREF>(0xEEEEE9), m_theme->m_grcFace.clrDark.GetEffective());
        EXPECT_FLOAT_EQ(0.5f, m_theme->m_grcFace.fGradientFactor);
        TearDown();
    }
}

TEST_F(RibbonThemeTest, FontsScaleFromTheMenuFont)
{
    Make(FALSE);
    struct Row {
        int menuHeight;
        int regular, textHeight, controlSize, splitOnBars;
    } rows[] = {
        {9, 13, 22, 22, 12},     // below 12 pixels: 11, then 11 x 120 / 96
        {-12, 13, 22, 22, 12},   // the absolute height; 12 still counts as 11
        {16, 20, 30, 32, 15},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "menu font " << row.menuHeight);
        m_theme->SetNonClientMetricsSource([&row](NONCLIENTMETRICSW* metrics) {
            *metrics = {};
            metrics->cbSize = sizeof(*metrics);
            metrics->lfMenuFont.lfHeight = row.menuHeight;
            metrics->lfMenuFont.lfWeight = FW_NORMAL;
            ::lstrcpyW(metrics->lfMenuFont.lfFaceName, L"Tahoma");
            metrics->lfStatusFont = metrics->lfMenuFont;
            metrics->lfSmCaptionFont = metrics->lfMenuFont;
            return TRUE;
        });
        m_theme->RefreshMetrics();
        LOGFONTW font = {};
        ASSERT_TRUE(m_theme->GetCommandBarRegularFont()->GetLogFont(&font));
        EXPECT_EQ(std::abs(static_cast<int>(font.lfHeight)), row.regular);
        EXPECT_EQ(m_theme->GetTextHeight(), row.textHeight);
        EXPECT_EQ(m_theme->m_nControlHeight, row.controlSize);
        EXPECT_EQ(m_theme->m_nSplitWidthOnBars, row.splitOnBars);
        // The bold font follows the regular one.
        LOGFONTW bold = {};
        ASSERT_TRUE(m_theme->GetCommandBarBoldFont()->GetLogFont(&bold));
        EXPECT_EQ(bold.lfHeight, font.lfHeight);
        EXPECT_EQ(bold.lfWeight, FW_BOLD);
    }
}

}    // namespace
