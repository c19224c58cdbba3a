// The ribbon on the sample frame with command bars on theme 5: the seam with the theme, the size
// reduction of its groups across widths, tab changes by real input and the site's veto, and its
// saved state through the archive and XML stores.

#include "framework/window/WinApp.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControlAction.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/commandbars/XTPToolBar.h"
#include "toolkit/commandbars/XTPControls.h"
#include "framework/File.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPPropExchangeArchive.h"
#include "toolkit/foundation/XTPPropExchangeRegistry.h"
#include "toolkit/foundation/XTPPropExchangeXMLNode.h"
#include "toolkit/ribbon/XTPRibbonBackstageView.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonControls.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/ribbon/XTPRibbonPaintManager.h"
#include "toolkit/themes/XTPResourceTheme.h"

#include "RibbonTestFrame.h"
#include "barsample/BarSampleResource.h"
#include "tests/support/DibCanvas.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/toolkit/foundation/ExchangeTestSupport.h"
#include "tests/framework/window/AppPump.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Lets a frame take any size, no height at all included: the system otherwise keeps a frame at
// least as large as its minimum tracking size.
LRESULT CALLBACK TakeAnySize(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    const LRESULT result = ::DefSubclassProc(window, message, wParam, lParam);
    if (message == WM_GETMINMAXINFO)
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{0, 0};
    return result;
}

bool SendWheel(int delta)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_WHEEL;
    input.mi.mouseData = static_cast<DWORD>(delta);
    return ::SendInput(1, &input, sizeof(input)) == 1;
}

class RibbonTest : public RibbonFrameTest {
protected:
    // The ribbon comes from the saved state checked in (fixtures/ribbon-state.xml), as a program
    // brings its ribbon back from the last session.
    void SetUp() override
    {
        MakeFrame(1000, 600);
        ASSERT_TRUE(LoadTestRibbonState(ribbon)) << "fixtures/ribbon-state.xml";
        ribbon->SetSelectedTab(ribbon->GetTab(0));
        Relayout();
    }

    CXTPRibbonGroups* HomeGroups() const { return ribbon->GetTab(0)->GetGroups(); }

};

TEST(RibbonThemeSeam, ResourceThemeAnswersRibbonPainterOnceLinked)
{
    CXTPPaintManager* theme = CreatePaintTheme(xtpThemeResource);
    ASSERT_NE(nullptr, theme);
    CXTPRibbonPaintManager* painter = theme->GetRibbonPaintManager();
    ASSERT_NE(nullptr, painter);
    EXPECT_EQ(painter, theme->GetRibbonPaintManager()) << "made once";
    // No style is loaded: the metrics still hold and every style colour is "no colour".
    EXPECT_GE(painter->GetTabsHeight(), 23);
    EXPECT_GE(painter->GetGroupCaptionHeight(), 17);
    EXPECT_EQ(static_cast<COLORREF>(-1), painter->m_clrRibbonFace);
    EXPECT_EQ(static_cast<COLORREF>(-1), painter->m_clrGroupCaptionText);
    EXPECT_EQ(CSize(15, 14), painter->DrawGroupOptionButton(nullptr, nullptr, FALSE));
    theme->InternalRelease();
}

TEST_F(RibbonTest, CreatableByNameWithItsOwnControlsInOrder)
{
    const CRuntimeClass* runtimeClass = CRuntimeClass::FromName("CXTPRibbonBar");
    ASSERT_NE(nullptr, runtimeClass);
    CObject* object = runtimeClass->CreateObject();
    auto* made = dynamic_cast<CXTPRibbonBar*>(object);
    ASSERT_NE(nullptr, made);
    ASSERT_GE(made->GetControlCount(), 3);
    EXPECT_EQ(XTP_ID_RIBBONCUSTOMIZE_QUICKACCESS, made->GetControl(made->GetControlCount() - 3)->GetID());
    EXPECT_EQ(XTP_ID_RIBBON_QUICKACCESS_MORE, made->GetControl(made->GetControlCount() - 2)->GetID());
    EXPECT_EQ(XTP_ID_RIBBONCONTROLTAB, made->GetControl(made->GetControlCount() - 1)->GetID());
    // The fixed controls stay when everything is removed: a group's option and popup buttons
    // among them, but not such buttons that belong to no group.
    CXTPRibbonGroup* group = made->AddTab(L"Home")->GetGroups()->Add(L"Clipboard");
    ASSERT_NE(nullptr, group);
    const int count = made->GetControlCount();
    made->GetControls()->InsertAt(new CXTPRibbonGroupOption, 0);
    made->GetControls()->InsertAt(new CXTPRibbonGroupControlPopup, 0);
    ASSERT_EQ(count + 2, made->GetControlCount());
    made->GetControls()->RemoveAll();
    EXPECT_EQ(count, made->GetControlCount()) << "a button of no group was kept";
    EXPECT_NE(-1, group->GetControlGroupPopup()->GetIndex());
    EXPECT_NE(-1, group->GetControlGroupOption()->GetIndex());
    made->InternalRelease();
}

// One table over frame widths from wide to narrow: groups stay inside the groups area and apart,
// they only ever get narrower, the scroll buttons come only once every group that can collapse has,
// and the Part's three cases hold.
TEST_F(RibbonTest, GroupsShrinkStepByStepAsTheWidthFalls)
{
    CXTPRibbonGroup* single = HomeGroups()->GetAt(0);
    CXTPRibbonGroup* wide = HomeGroups()->GetAt(1);
    CXTPRibbonGroup* lastEditing = HomeGroups()->GetAt(HomeGroups()->GetCount() - 1);
    int previousTotal = INT_MAX;
    int wideAtStart = -1;
    BOOL wideCaptionShrank = FALSE;
    BOOL columnSeen = FALSE;
    for (int width = 1400; width >= 240; width -= 20) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        const CSize size = ribbon->CalcDockedSize(width, xtpLayoutCommit | xtpLayoutHorz);
        if (width < 250) {
            EXPECT_EQ(0, size.cy);
            continue;
        }
        ASSERT_GT(size.cy, 0);
        const CRect area = ribbon->GetGroupsRect();
        const BOOL scrolling = !(ribbon->GetScrollButtonLeft()->GetHideFlags() & xtpHideScroll) ||
                               !(ribbon->GetScrollButtonRight()->GetHideFlags() & xtpHideScroll);
        int total = 0;
        int previousRight = INT_MIN;
        BOOL allCollapsed = TRUE;
        for (int i = 0; i < HomeGroups()->GetCount(); i++) {
            CXTPRibbonGroup* group = HomeGroups()->GetAt(i);
            const CRect rect = group->GetRect();
            EXPECT_GE(rect.left, previousRight) << "group " << i << " overlaps the one before";
            previousRight = rect.right;
            total += rect.Width();
            EXPECT_GE(rect.top, area.top);
            EXPECT_LE(rect.bottom, area.bottom);
            if (!scrolling) {
                EXPECT_GE(rect.left, area.left) << "group " << i;
                EXPECT_LE(rect.right, area.right + 5) << "group " << i;
            }
            if (group->GetCount() > 1 && !group->IsReduced())
                allCollapsed = FALSE;
            for (int c = 0; c < group->GetCount() && !group->IsReduced(); c++) {
                const CRect control = group->GetAt(c)->GetRect();
                EXPECT_TRUE(control.left >= rect.left && control.right <= rect.right + 5 && control.top >= rect.top &&
                            control.bottom <= rect.bottom)
                    << "control " << c << " of group " << i << " leaves its group";
            }
        }
        EXPECT_LE(total, previousTotal) << "groups never widen as the bar narrows";
        previousTotal = total;
        if (scrolling) {
            EXPECT_TRUE(allCollapsed) << "scroll buttons before every group collapsed";
        }
        EXPECT_FALSE(single->IsReduced()) << "a group of one control never collapses";

        if (wideAtStart < 0)
            wideAtStart = wide->GetRect().Width();
        if (!wide->IsReduced() && wide->GetRect().Width() < wideAtStart)
            wideCaptionShrank = TRUE;

        // The three large buttons at the end of the last group turn into one column of three small
        // ones (R = 3) before that group loses anything else.
        CXTPControl* a = lastEditing->GetAt(2);
        CXTPControl* b = lastEditing->GetAt(3);
        CXTPControl* c = lastEditing->GetAt(4);
        if (!columnSeen && !lastEditing->IsReduced() && a->GetRibbonSizeLevel() != xtpButtonIconAndCaptionBelow) {
            columnSeen = TRUE;
            EXPECT_EQ(xtpButtonIconAndCaption, a->GetRibbonSizeLevel());
            EXPECT_EQ(xtpButtonIconAndCaption, b->GetRibbonSizeLevel());
            EXPECT_EQ(xtpButtonIconAndCaption, c->GetRibbonSizeLevel());
            EXPECT_EQ(a->GetRect().left, b->GetRect().left);
            EXPECT_EQ(b->GetRect().left, c->GetRect().left);
            EXPECT_LT(a->GetRect().top, b->GetRect().top);
            EXPECT_LT(b->GetRect().top, c->GetRect().top);
            EXPECT_EQ(xtpButtonIconAndCaption, lastEditing->GetAt(0)->GetRibbonSizeLevel())
                << "the small buttons before them keep their captions";
        }
    }
    EXPECT_TRUE(columnSeen);
    EXPECT_TRUE(wideCaptionShrank) << "the wide caption gave up width before its group collapsed";
}

// Bug: a large button whose caption of several words wraps under its icon is wider as a small
// button with the caption on one line. Turning the three large buttons into a column of small ones
// then widens their group; the levels stayed changed while the layout kept the group's old width,
// so the group's box was narrower than its controls, the next group overlapped it and the groups
// needed more room than the scroll width said.
TEST_F(RibbonFrameTest, Bug_AReductionThatWidensAGroupKeepsItsWidthWithItsLevels)
{
    MakeFrame(1000, 600);
    CXTPRibbonTab* tab = ribbon->AddTab(L"&Home", 1);
    CXTPRibbonGroup* pages = tab->GetGroups()->Add(L"Pages", 100);
    AddLargeButton(pages, 0)->SetCaption(L"Insert a table of contents here");
    AddLargeButton(pages, 1)->SetCaption(L"Cover");
    AddLargeButton(pages, 2)->SetCaption(L"Blank");
    CXTPRibbonGroup* after = tab->GetGroups()->Add(L"Links", 101);
    AddLargeButton(after, 3)->SetCaption(L"Link");
    AddLargeButton(after, 4)->SetCaption(L"Note");
    ribbon->SetSelectedTab(tab);
    Relayout();

    BOOL levelsChanged = FALSE;
    for (int width = 700; width >= 250; width -= 2) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        ASSERT_GT(ribbon->CalcDockedSize(width, xtpLayoutCommit | xtpLayoutHorz).cy, 0);
        if (pages->GetAt(0)->GetRibbonSizeLevel() != xtpButtonIconAndCaptionBelow && !pages->IsReduced())
            levelsChanged = TRUE;
        int right = INT_MIN;
        int contentRight = INT_MIN;
        for (CXTPRibbonGroup* group : {pages, after}) {
            const CRect box = group->GetRect();
            EXPECT_GE(box.left, right) << "group " << group->GetIndex() << " overlaps the one before";
            right = box.right;
            contentRight = std::max<int>(contentRight, box.right);
            for (int c = 0; c < group->GetCount() && !group->IsReduced(); c++) {
                const CRect control = group->GetAt(c)->GetRect();
                contentRight = std::max<int>(contentRight, control.right);
                EXPECT_TRUE(control.left >= box.left && control.right <= box.right)
                    << "control " << c << " (" << control.left << ".." << control.right << ") leaves group "
                    << group->GetIndex() << " (" << box.left << ".." << box.right << ")";
            }
        }
        // The groups need their widths, the gaps between them and the last one's trail: that is
        // from the first group's left to the last one's right, less the 7 pixels that the sum
        // leaves out, and it must cover every control.
        const int needed = tab->GetGroups()->GetNeededWidth();
        EXPECT_GE(needed + 7, contentRight - pages->GetRect().left) << "the scroll width falls short";
        if (HasFailure())
            break;
    }
    EXPECT_TRUE(levelsChanged) << "no width made the three large buttons small: the case is not reached";
}

// The 7 pixels between groups follow every group with a width but the last entry of the row, and a
// hidden group is an entry of width 0: a hidden group at the end of the row leaves the last shown
// group its gap, so the groups start giving up room 7 pixels earlier than without that entry.
TEST_F(RibbonFrameTest, AHiddenLastGroupKeepsTheGapBeforeIt)
{
    MakeFrame(1000, 600);
    CXTPRibbonTab* tab = ribbon->AddTab(L"&Home", 1);
    for (int g = 0; g < 2; g++) {
        CXTPRibbonGroup* group = tab->GetGroups()->Add(L"Group", 100 + g);
        for (int i = 0; i < 4; i++)
            AddLargeButton(group, g * 4 + i);
    }
    CXTPRibbonGroup* hidden = tab->GetGroups()->Add(L"Hidden", 102);
    AddLargeButton(hidden, 8);
    hidden->SetVisible(FALSE);
    ribbon->SetSelectedTab(tab);
    Relayout();

    // The widest bar width at which the shown groups together are narrower than at full width.
    auto firstReducedWidth = [this, tab]() {
        auto sum = [tab]() {
            int total = 0;
            for (int i = 0; i < tab->GetGroups()->GetCount(); i++)
                if (tab->GetGroups()->GetAt(i)->IsVisible())
                    total += tab->GetGroups()->GetAt(i)->GetRect().Width();
            return total;
        };
        ribbon->CalcDockedSize(1400, xtpLayoutCommit | xtpLayoutHorz);
        const int full = sum();
        for (int width = 1000; width >= 250; width--) {
            ribbon->CalcDockedSize(width, xtpLayoutCommit | xtpLayoutHorz);
            if (sum() < full)
                return width;
        }
        return -1;
    };
    const int withHiddenLast = firstReducedWidth();
    ASSERT_GT(withHiddenLast, 250) << "the groups never shrank: the case is not reached";
    tab->GetGroups()->Remove(2);
    const int withoutIt = firstReducedWidth();
    ASSERT_GT(withoutIt, 250);
    EXPECT_EQ(withoutIt + 7, withHiddenLast) << "the hidden last group did not keep the gap before it";
}

// The steps of one group's layout where a reading of them could slip, on a group of the test
// frame's ribbon: a collapse answers whether the group became narrower; a control that starts a
// row of a grouping group and begins a group keeps the 3 pixels before it; a collapsed group's
// hidden controls keep the rectangle of their record.
TEST_F(RibbonFrameTest, GroupLayoutStepsCollapseRowsAndHiddenRecords)
{
    MakeFrame(1000, 600);
    CXTPRibbonTab* tab = ribbon->AddTab(L"&Home", 1);
    // Two icon-only buttons in one column are narrower than the button a collapsed group shows.
    CXTPRibbonGroup* tiny = tab->GetGroups()->Add(L"", 100);
    for (int i = 0; i < 2; i++)
        AddSmallButton(tiny, i)->SetStyle(xtpButtonIcon);
    // A grouping group whose third control starts a row (control flag 0x80) and begins a group.
    CXTPRibbonGroup* rows = tab->GetGroups()->Add(L"Rows", 101);
    rows->SetControlsGrouping(TRUE);
    for (int i = 0; i < 3; i++)
        AddSmallButton(rows, 10 + i)->SetStyle(xtpButtonIcon);
    CXTPControl* third = rows->GetAt(2);
    third->SetBeginGroup(TRUE);
    third->SetFlags(third->GetFlags() | xtpFlagWrapRow);
    ribbon->SetSelectedTab(tab);
    Relayout();

    CClientDC dc(ribbon);
    tiny->BeginLayout(&dc);
    const int before = tiny->CalcWidth(&dc);
    EXPECT_FALSE(tiny->Reduce(&dc, 3, 100)) << "the collapse made the group no narrower, but it answered TRUE";
    EXPECT_TRUE(tiny->IsReduced());
    EXPECT_GE(tiny->CalcWidth(&dc), before);
    tiny->Position(&dc, tiny->CalcWidth(&dc), 0, 0);
    tiny->EndLayout(&dc);
    for (int i = 0; i < tiny->GetCount(); i++) {
        EXPECT_FALSE(tiny->GetAt(i)->IsVisible()) << "control " << i;
        EXPECT_FALSE(tiny->GetAt(i)->GetRect().IsRectEmpty()) << "control " << i << " lost its record's rectangle";
    }

    Relayout();
    ASSERT_TRUE(third->GetWrap());
    EXPECT_EQ(rows->GetAt(0)->GetRect().left + 3, third->GetRect().left)
        << "the row starts without the gap before a control that begins a group";
    EXPECT_GT(third->GetRect().top, rows->GetAt(0)->GetRect().top);
}

// Scrolling a control of a group into view takes both of its ends into account: a control that
// starts left of the left scroll button and ends right of the groups area (wider than the area)
// first moves right by what its left end lacks, then left until its right end shows.
TEST_F(RibbonFrameTest, EnsureVisibleMovesForTheLeftEndThenForTheRightEnd)
{
    MakeFrame(800, 600);
    CXTPRibbonTab* tab = ribbon->AddTab(L"&Home", 1);
    AddLargeButton(tab->GetGroups()->Add(L"Clipboard", 100), 0);
    CXTPRibbonGroup* wide = tab->GetGroups()->Add(L"Find", 101);
    CXTPControl* edit = wide->Add(xtpControlEdit, ID_RIBBON_SMALL_FIRST + 50, L"Find:");
    ASSERT_NE(nullptr, edit);
    edit->SetWidth(1500);
    wide->SetAllowReduce(0);
    CXTPRibbonGroup* after = tab->GetGroups()->Add(L"After", 102);
    AddLargeButton(after, 1);
    ribbon->SetSelectedTab(tab);
    Relayout();
    const int start = edit->GetRect().left;
    // Scrolled so that the edit starts 5 pixels into the groups area: both scroll buttons show.
    ribbon->SetScrollOffset(start - 5);
    Relayout();
    ASSERT_FALSE(ribbon->GetScrollButtonLeft()->GetHideFlags() & xtpHideScroll);
    ASSERT_FALSE(ribbon->GetScrollButtonRight()->GetHideFlags() & xtpHideScroll);
    const int offset = ribbon->GetScrollOffset();
    const CRect rect = edit->GetRect();
    const CRect groups = ribbon->GetGroupsRect();
    ASSERT_LT(rect.left, 12);
    ASSERT_GT(rect.right, groups.right);
    const int expected = std::max(0, offset - (12 - static_cast<int>(rect.left))) + rect.right - groups.right + groups.left + 12;
    ribbon->EnsureVisible(edit);
    EXPECT_EQ(std::clamp(expected, 0, tab->GetGroups()->GetNeededWidth() - groups.Width()), ribbon->GetScrollOffset())
        << "offset before " << offset;
}

// The popup button of a group goes with its group only on the ribbon itself: a copy of the group
// in a popup leaves it on the popup, which goes with it. The option button goes in every case.
TEST_F(RibbonFrameTest, RemovedGroupTakesItsPopupButtonOffOnlyOnTheRibbon)
{
    MakeFrame(1000, 600);
    CXTPRibbonGroup* onRibbon = ribbon->AddTab(L"&Home", 1)->GetGroups()->Add(L"Clipboard", 100);
    AddLargeButton(onRibbon, 0);
    auto* popup = new CXTPPopupToolBar;
    popup->SetCommandBars(frame->GetCommandBars());
    auto* copy = new CXTPRibbonGroup;
    copy->m_pParent = popup;
    copy->m_pRibbonBar = ribbon;
    copy->OnAdded();
    copy->CopyFrom(onRibbon);
    ASSERT_NE(-1, copy->GetControlGroupPopup()->GetIndex());
    ASSERT_NE(-1, copy->GetControlGroupOption()->GetIndex());
    copy->OnRemoved();
    EXPECT_EQ(popup, copy->GetControlGroupPopup()->GetParent()) << "the copy took its popup button off the popup";
    EXPECT_EQ(nullptr, copy->GetControlGroupOption()->GetParent());
    copy->InternalRelease();
    popup->InternalRelease();

    CXTPControl* button = onRibbon->GetControlGroupPopup();
    CXTPReferenceHold<CXTPControl> hold(button);
    ribbon->GetTab(0)->GetGroups()->Remove(0);
    for (int i = 0; i < ribbon->GetControlCount(); i++)
        EXPECT_NE(button, ribbon->GetControl(i)) << "the ribbon kept the popup button of a removed group";
}

// The selected tab's groups are laid out whenever a tab is selected and the backstage view is
// closed, also while the groups area is not shown: narrowed then, the groups shrink as they would
// shown. (A minimised ribbon hides its groups' controls: they are laid out with none.)
TEST_F(RibbonTest, GroupsNotShownAreLaidOutToo)
{
    CXTPRibbonGroup* last = HomeGroups()->GetAt(HomeGroups()->GetCount() - 1);
    ribbon->CalcDockedSize(1400, xtpLayoutCommit | xtpLayoutHorz);
    ASSERT_FALSE(last->IsReduced());
    ribbon->SetGroupsVisible(FALSE);
    ribbon->CalcDockedSize(400, xtpLayoutCommit | xtpLayoutHorz);
    EXPECT_TRUE(last->IsReduced()) << "the groups were left as they were";
    ribbon->SetGroupsVisible(TRUE);
    ribbon->CalcDockedSize(400, xtpLayoutCommit | xtpLayoutHorz);
    EXPECT_TRUE(last->IsReduced());
}

// A frame lower than the minimum height (here the minimum width, 250) hides the ribbon, down to a
// frame with no height at all, as a frame is before it is first sized; one tall enough shows it.
TEST_F(RibbonTest, ShortFrameHidesTheRibbon)
{
    ASSERT_TRUE(::SetWindowSubclass(frame->m_hWnd, TakeAnySize, 1, 0));
    const struct {
        int height;
        bool visible;
    } frames[] = {{200, false}, {600, true}, {0, false}, {250, true}, {249, false}, {600, true}};
    for (const auto& size : frames) {
        SCOPED_TRACE(testing::Message() << "frame height " << size.height);
        frame->SetWindowPos(nullptr, 0, 0, 1000, size.height, SWP_NOZORDER);
        CRect window;
        frame->GetWindowRect(&window);
        ASSERT_EQ(window.Height(), size.height) << "the frame took the height";
        const int height = ribbon->CalcDockedSize(900, xtpLayoutCommit | xtpLayoutHorz).cy;
        EXPECT_EQ(height > 0, size.visible) << "docked height " << height;
        EXPECT_EQ(ribbon->IsRibbonBarVisible() != FALSE, size.visible);
    }
    ::RemoveWindowSubclass(frame->m_hWnd, TakeAnySize, 1);
}

TEST_F(RibbonTest, QuickAccessCommandsHideFromTheFirstThatDoesNotFit)
{
    ribbon->CalcDockedSize(300, xtpLayoutCommit | xtpLayoutHorz);
    CXTPControls* commands = ribbon->GetQuickAccessControls();
    int firstHidden = -1;
    for (int i = 0; i < commands->GetCount(); i++) {
        const BOOL hidden = (commands->GetAt(i)->GetHideFlags() & xtpHideWrap) != 0;
        if (hidden && firstHidden < 0)
            firstHidden = i;
        if (firstHidden >= 0) {
            EXPECT_TRUE(hidden) << "command " << i << " after the first hidden one";
        }
    }
    ASSERT_GT(firstHidden, 0);
    EXPECT_FALSE(ribbon->GetControlQuickAccessMore()->GetHideFlags() & xtpHideWrap) << "the more button shows";
    EXPECT_TRUE(ribbon->GetControlQuickAccess()->GetHideFlags() & xtpHideWrap) << "the customize button hides";

    ribbon->CalcDockedSize(1400, xtpLayoutCommit | xtpLayoutHorz);
    for (int i = 0; i < commands->GetCount(); i++)
        EXPECT_FALSE(commands->GetAt(i)->GetHideFlags() & xtpHideWrap) << "command " << i;
    EXPECT_TRUE(ribbon->GetControlQuickAccessMore()->GetHideFlags() & xtpHideWrap);
}

TEST_F(RibbonTest, ContextTabsOfOneRunShareAHeader)
{
    ribbon->CalcDockedSize(1000, xtpLayoutCommit | xtpLayoutHorz);
    CXTPRibbonTabContextHeaders* headers = ribbon->GetContextHeaders();
    ASSERT_EQ(1, headers->GetCount());
    EXPECT_EQ(ribbon->GetTab(2), headers->GetAt(0)->m_pFirstTab);
    EXPECT_EQ(ribbon->GetTab(3), headers->GetAt(0)->m_pLastTab);
    EXPECT_GE(headers->GetAt(0)->m_rcRect.Width(), 40);
}

// Spreading the context headers over the caption area: forward, only while a header starts left of
// the running left edge is it moved there and widened to 40 pixels; backward, only while a header
// ends right of the running right edge is it cut there (keeping 40 pixels); headers that no longer
// fit inside the area are all dropped. A narrow header that lies inside the area keeps its tabs'
// width, so it never reaches over the next tab of the caption strip.
TEST_F(RibbonFrameTest, ContextHeadersSpreadOnlyWhereTheyLeaveTheArea)
{
    MakeFrame(1000, 600);    // a ribbon without tabs: no tab names a header of the table
    const struct {
        const char* name;
        std::vector<CRect> headers;
        int left, right;
        bool fits;
        std::vector<CRect> expected;
    } cases[] = {
        {"narrow, inside", {{100, 0, 120, 20}}, 50, 400, true, {{100, 0, 120, 20}}},
        {"two narrow, inside", {{100, 0, 120, 20}, {200, 0, 210, 20}}, 50, 400, true,
         {{100, 0, 120, 20}, {200, 0, 210, 20}}},
        {"starts left of the area", {{30, 0, 50, 20}}, 50, 400, true, {{50, 0, 90, 20}}},
        {"pushed in turn", {{30, 0, 45, 20}, {45, 0, 60, 20}, {300, 0, 310, 20}}, 50, 400, true,
         {{50, 0, 90, 20}, {90, 0, 130, 20}, {300, 0, 310, 20}}},
        {"ends right of the area", {{350, 0, 420, 20}}, 50, 400, true, {{350, 0, 400, 20}}},
        {"cut to 40 at the right", {{380, 0, 420, 20}}, 50, 400, true, {{360, 0, 400, 20}}},
        {"no room for 40", {{30, 0, 45, 20}}, 50, 80, false, {}},
        // Cut at both ends, the headers still fit: they stay (the backward pass ends inside the
        // area, however far right the forward pass went).
        {"one header over the whole area", {{30, 0, 420, 20}}, 50, 400, true, {{50, 0, 400, 20}}},
        {"three that fit at 40 each", {{30, 0, 60, 20}, {60, 0, 140, 20}, {140, 0, 200, 20}}, 50, 170, true,
         {{50, 0, 90, 20}, {90, 0, 130, 20}, {130, 0, 170, 20}}},
    };
    CXTPRibbonTabContextHeaders* headers = ribbon->GetContextHeaders();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ribbon->RemoveContextHeaders();
        for (const CRect& rect : c.headers) {
            auto* header = new CXTPRibbonTabContextHeader;
            header->m_rcRect = rect;
            headers->Add(header);
        }
        EXPECT_EQ(c.fits, ribbon->SpreadContextHeaders(c.left, c.right) != FALSE);
        ASSERT_EQ(c.expected.size(), static_cast<size_t>(headers->GetCount()));
        for (size_t i = 0; i < c.expected.size(); i++)
            EXPECT_EQ(c.expected[i], headers->GetAt(static_cast<int>(i))->m_rcRect) << "header " << i;
    }
    ribbon->RemoveContextHeaders();
}

// A context header names the first and last tab of its run. Every road that frees tabs (a load into
// the live ribbon, a copy of another tab strip, removing one tab, the frame's end) leaves no header
// naming a freed tab and no tab pointing at a deleted header, so the drawing and a click on the
// header's place read live tabs only, also before the next layout: here the ribbon's window has no
// width, so no layout runs. (Under the heap check the old headers led the click to a freed tab, and
// the drawing that followed crashed.) The tabs hold no controls: removing a control lays the ribbon
// out at once, which made new headers while the old tabs were still alive.
TEST_F(RibbonTest, Bug_ContextHeadersNeverNameFreedTabs)
{
    // Every header names tabs of the strip, and every tab's header is one of the headers.
    auto headersNameLiveTabs = [this]() -> ::testing::AssertionResult {
        CXTPRibbonTabContextHeaders* headers = ribbon->GetContextHeaders();
        std::vector<CXTPRibbonTab*> tabs;
        for (int i = 0; i < ribbon->GetTabCount(); i++)
            tabs.push_back(ribbon->GetTab(i));
        auto live = [&tabs](CXTPRibbonTab* tab) { return std::find(tabs.begin(), tabs.end(), tab) != tabs.end(); };
        for (int i = 0; i < headers->GetCount(); i++)
            if (!live(headers->GetAt(i)->m_pFirstTab) || !live(headers->GetAt(i)->m_pLastTab))
                return ::testing::AssertionFailure() << "header " << i << " names a tab the strip no longer holds";
        for (CXTPRibbonTab* tab : tabs) {
            BOOL known = tab->GetContextHeader() == nullptr;
            for (int i = 0; i < headers->GetCount() && !known; i++)
                known = headers->GetAt(i) == tab->GetContextHeader();
            if (!known)
                return ::testing::AssertionFailure() << "tab " << tab->GetIndex() << " points at a deleted header";
        }
        return ::testing::AssertionSuccess();
    };
    // Three tabs without groups, the last two one context run under one header.
    auto bareTabs = [this]() -> CRect {
        ribbon->GetControlTab()->DeleteAllItems();
        ribbon->AddTab(L"Home", 1);
        ribbon->AddTab(L"Design", 2)->SetContextTab(1, L"Table Tools");
        ribbon->AddTab(L"Layout", 3)->SetContextTab(1, L"Table Tools");
        ribbon->SetSelectedTab(ribbon->GetTab(0));
        Relayout();
        EXPECT_EQ(1, ribbon->GetContextHeaders()->GetCount()) << "the run has no header to start with";
        return ribbon->GetContextHeaders()->GetCount() ? ribbon->GetContextHeaders()->GetAt(0)->m_rcRect : CRect();
    };
    // Another ribbon with the test tabs, whose strip the copy takes (it has no window of its own).
    auto* other = new CXTPRibbonBar;
    other->SetCommandBars(frame->GetCommandBars());
    BuildTestRibbon(other);

    struct Road {
        const char* name;
        std::function<void()> freeTabs;
    };
    const Road roads[] = {
        {"load into the live ribbon", [this] { ASSERT_TRUE(LoadTestRibbonState(ribbon)); }},
        {"copy of the tab strip", [&] { ribbon->GetControlTab()->CopyFrom(other->GetControlTab()); }},
        {"removing the run's first tab", [this] { ASSERT_TRUE(ribbon->GetControlTab()->DeleteItem(1)); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const CRect header = bareTabs();
        ASSERT_FALSE(header.IsRectEmpty());
        CRect client;
        ribbon->GetClientRect(&client);
        ribbon->SetWindowPos(nullptr, 0, 0, 0, client.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        road.freeTabs();
        EXPECT_TRUE(headersNameLiveTabs());
        // A click on the header's place, then the drawing.
        const LPARAM at = MAKELPARAM(header.CenterPoint().x, header.CenterPoint().y);
        ::SendMessageW(ribbon->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessageW(ribbon->GetSafeHwnd(), WM_LBUTTONUP, 0, at);
        CXTPRibbonTab* selected = ribbon->GetSelectedTab();
        BOOL selectedIsLive = selected == nullptr;
        for (int i = 0; i < ribbon->GetTabCount() && !selectedIsLive; i++)
            selectedIsLive = ribbon->GetTab(i) == selected;
        EXPECT_TRUE(selectedIsLive);
        testsupport::DibCanvas canvas(client.Width(), client.Height());
        ::SendMessageW(ribbon->GetSafeHwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.DC()), PRF_CLIENT);
        Relayout();
        EXPECT_TRUE(headersNameLiveTabs());
    }
    other->InternalRelease();

    // The frame's end with a header in place.
    ASSERT_FALSE(bareTabs().IsRectEmpty());
    frame->DestroyWindow();
    frame = nullptr;
    ribbon = nullptr;
    testsupport::PumpPending();
}

// Hiding the selected tab selects the first selectable one; without tabs the tab row is 2 pixels
// and has no strip; without caption and tabs the system button hides.
TEST_F(RibbonTest, HiddenTabsAndHiddenTabRow)
{
    CXTPControl* systemButton = ribbon->AddSystemButton(0);
    ASSERT_NE(nullptr, systemButton);
    ribbon->SetSelectedTab(ribbon->GetTab(1));
    ribbon->GetTab(1)->SetVisible(FALSE);
    EXPECT_EQ(ribbon->GetTab(0), ribbon->GetSelectedTab());
    EXPECT_FALSE(HomeGroups()->GetAt(0)->GetAt(0)->GetHideFlags() & xtpHideRibbonTab);

    ribbon->ShowCaptionAlways(FALSE);
    EXPECT_EQ(0, ribbon->GetCaptionHeight()) << "no frame hook and no caption strip";
    ribbon->SetTabsVisible(FALSE);
    EXPECT_EQ(2, ribbon->GetTabsHeight());
    ribbon->CalcDockedSize(1000, xtpLayoutCommit | xtpLayoutHorz);
    EXPECT_TRUE(ribbon->GetTabControlRect().IsRectEmpty());
    EXPECT_TRUE(systemButton->GetHideFlags() & xtpHideWrap);
    ribbon->SetTabsVisible(TRUE);
    ribbon->CalcDockedSize(1000, xtpLayoutCommit | xtpLayoutHorz);
    EXPECT_FALSE(ribbon->GetTabControlRect().IsRectEmpty());
    EXPECT_FALSE(systemButton->GetHideFlags() & xtpHideWrap);
}

// A control put into a group of the selected tab while the ribbon is minimised waits hidden with the
// group's others, whether it is made in the group or copied into it, and shows with them again.
TEST_F(RibbonTest, AControlAddedToAMinimisedRibbonsGroupStaysHiddenWithItsGroup)
{
    ASSERT_EQ(ribbon->GetTab(0), ribbon->GetSelectedTab());
    CXTPRibbonGroup* group = HomeGroups()->GetAt(0);
    ribbon->SetMinimized(TRUE);
    ASSERT_TRUE(ribbon->IsMinimized());
    CXTPControl* made = group->Add(xtpControlButton, ID_RIBBON_SMALL_FIRST + 93, L"Made");
    CXTPControl* copied = group->AddControl(group->GetAt(0), -1, FALSE);
    ASSERT_TRUE(made && copied);
    EXPECT_TRUE(group->GetAt(0)->GetHideFlags() & xtpHideRibbonTab);
    EXPECT_TRUE(made->GetHideFlags() & xtpHideRibbonTab) << "made in the group";
    EXPECT_TRUE(copied->GetHideFlags() & xtpHideRibbonTab) << "copied into the group";
    ribbon->SetMinimized(FALSE);
    EXPECT_FALSE(made->GetHideFlags() & xtpHideRibbonTab);
    EXPECT_FALSE(copied->GetHideFlags() & xtpHideRibbonTab);
}

// Real clicks and the wheel switch tabs; a vetoed change leaves the selection and the group controls alone; a
// double click on the selected tab minimises the ribbon and another restores it.
TEST_F(RibbonTest, TabClicksVetoAndDoubleClicks)
{
    ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
    ribbon->CalcDockedSize(1000, xtpLayoutCommit | xtpLayoutHorz);
    frame->RecalcLayout();
    testsupport::PumpPending();
    auto tabCentre = [this](int index) {
        CRect rect = ribbon->GetTab(index)->GetRect();
        CPoint point = rect.CenterPoint();
        ribbon->ClientToScreen(&point);
        return POINT{point.x, point.y};
    };
    CXTPControl* homeControl = HomeGroups()->GetAt(0)->GetAt(0);
    CXTPControl* insertControl = ribbon->GetTab(1)->GetGroups()->GetAt(0)->GetAt(0);
    ASSERT_EQ(ribbon->GetTab(0), ribbon->GetSelectedTab());
    EXPECT_FALSE(homeControl->GetHideFlags() & xtpHideRibbonTab);
    EXPECT_TRUE(insertControl->GetHideFlags() & xtpHideRibbonTab);

    ASSERT_TRUE(testsupport::ClickAt(tabCentre(1)));
    ASSERT_TRUE(testsupport::PumpUntil([this] { return ribbon->GetSelectedTab() == ribbon->GetTab(1); }));
    EXPECT_TRUE(homeControl->GetHideFlags() & xtpHideRibbonTab);
    EXPECT_FALSE(insertControl->GetHideFlags() & xtpHideRibbonTab);
    EXPECT_GE(frame->changedNotifications, 1);

    frame->vetoTabChange = TRUE;
    const int asked = frame->changingNotifications;
    ASSERT_TRUE(testsupport::ClickAt(tabCentre(0)));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return frame->changingNotifications > asked; }));
    testsupport::PumpPending();
    EXPECT_EQ(ribbon->GetTab(1), ribbon->GetSelectedTab()) << "the veto keeps the selection";
    EXPECT_TRUE(homeControl->GetHideFlags() & xtpHideRibbonTab);
    EXPECT_FALSE(insertControl->GetHideFlags() & xtpHideRibbonTab);
    frame->vetoTabChange = FALSE;

    // The wheel over the ribbon turns to the next tab, and back (through the application's loop,
    // whose pre-translation hands the wheel to the command bars).
    CWinApp app(L"Ribbon Tests");
    ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
    app.m_pMainWnd = frame;
    ASSERT_TRUE(testsupport::MovePointerTo(tabCentre(1)));
    ASSERT_TRUE(SendWheel(-WHEEL_DELTA));
    ASSERT_TRUE(apppump::RunUntil([this] { return ribbon->GetSelectedTab() == ribbon->GetTab(2); }));
    ASSERT_TRUE(SendWheel(WHEEL_DELTA));
    ASSERT_TRUE(apppump::RunUntil([this] { return ribbon->GetSelectedTab() == ribbon->GetTab(1); }));
    // on a right-to-left bar the wheel turns the tabs as the arrow keys do there: mirrored
    const LONG exStyle = ::GetWindowLongW(ribbon->GetSafeHwnd(), GWL_EXSTYLE);
    ::SetWindowLongW(ribbon->GetSafeHwnd(), GWL_EXSTYLE, exStyle | WS_EX_LAYOUTRTL);
    ASSERT_TRUE(SendWheel(-WHEEL_DELTA));
    const bool mirrored = apppump::RunUntil([this] { return ribbon->GetSelectedTab() == ribbon->GetTab(0); });
    ::SetWindowLongW(ribbon->GetSafeHwnd(), GWL_EXSTYLE, exStyle);
    ASSERT_TRUE(mirrored) << "selected: " << ribbon->GetSelectedTab()->GetIndex();
    ASSERT_TRUE(SendWheel(-WHEEL_DELTA));
    ASSERT_TRUE(apppump::RunUntil([this] { return ribbon->GetSelectedTab() == ribbon->GetTab(1); }));
    // The command bars reach the ribbon's wheel as their menu bar's: the slot is the menu bar's.
    CXTPMenuBar* asBar = ribbon;
    EXPECT_TRUE(asBar->OnMouseWheel(TRUE));
    EXPECT_EQ(ribbon->GetTab(2), ribbon->GetSelectedTab());
    EXPECT_TRUE(asBar->OnMouseWheel(FALSE));
    EXPECT_EQ(ribbon->GetTab(1), ribbon->GetSelectedTab());

    ASSERT_TRUE(testsupport::ClickAt(tabCentre(1)));
    ASSERT_TRUE(testsupport::ClickAt(tabCentre(1)));
    ASSERT_TRUE(testsupport::PumpUntil([this] { return ribbon->IsMinimized(); }));
    EXPECT_TRUE(insertControl->GetHideFlags() & xtpHideRibbonTab) << "a minimised ribbon hides its groups";
    ASSERT_TRUE(testsupport::ClickAt(tabCentre(1)));
    ASSERT_TRUE(testsupport::ClickAt(tabCentre(1)));
    ASSERT_TRUE(testsupport::PumpUntil([this] { return !ribbon->IsMinimized(); }));
    EXPECT_FALSE(insertControl->GetHideFlags() & xtpHideRibbonTab);
}

// What a ribbon keeps of itself: tabs, groups, controls, selection and flags, the same through
// the archive and the XML store.
struct RibbonSnapshot {
    std::vector<std::wstring> tabs;
    std::vector<int> groupIds;
    std::vector<int> controlIds;
    int selected = -1;
    BOOL below = FALSE;
    int quickAccess = 0;
    // What else a tab, group and control shows: context runs, captions, kinds and separators.
    std::vector<std::wstring> details;
    std::vector<int> quickAccessIds;

    static RibbonSnapshot Of(CXTPRibbonBar* bar)
    {
        RibbonSnapshot snapshot;
        for (int t = 0; t < bar->GetTabCount(); t++) {
            CXTPRibbonTab* tab = bar->GetTab(t);
            snapshot.tabs.push_back(tab->GetCaption().GetString());
            CString detail;
            detail.Format(L"tab %d %d %s", tab->GetID(), tab->GetContextColor(), tab->GetContextCaption().GetString());
            snapshot.details.push_back(detail.GetString());
            if (tab == bar->GetSelectedTab())
                snapshot.selected = t;
            for (int g = 0; g < tab->GetGroups()->GetCount(); g++) {
                CXTPRibbonGroup* group = tab->GetGroups()->GetAt(g);
                snapshot.groupIds.push_back(group->GetID());
                CString detail;
                detail.Format(L"group %s %d", group->GetCaption().GetString(), group->IsControlsGrouping());
                snapshot.details.push_back(detail.GetString());
                for (int c = 0; c < group->GetCount(); c++) {
                    CXTPControl* control = group->GetAt(c);
                    snapshot.controlIds.push_back(control->GetID());
                    detail.Format(L"control %d %s %d %d %d", control->GetType(), control->GetCaption().GetString(),
                                  control->GetBeginGroup(), control->GetWidth(), control->GetStyle());
                    snapshot.details.push_back(detail.GetString());
                }
            }
        }
        snapshot.below = bar->IsQuickAccessBelowRibbon();
        snapshot.quickAccess = bar->GetQuickAccessControls()->GetCount();
        for (int i = 0; i < snapshot.quickAccess; i++)
            snapshot.quickAccessIds.push_back(bar->GetQuickAccessControls()->GetAt(i)->GetID());
        return snapshot;
    }
    bool operator==(const RibbonSnapshot&) const = default;
};

// One store: the bar list saved into it and read back, each bar made by its stored class name.
struct RibbonStoreCase {
    const char* name;
    std::function<BOOL(CXTPCommandBars*, CXTPCommandBarList& saved, CXTPCommandBarList& loaded)> roundTrip;
};

TEST_F(RibbonTest, SavedStateComesBackFromEveryStore)
{
    ribbon->SetCustomizable(TRUE);
    ribbon->SetSelectedTab(ribbon->GetTab(1));
    ribbon->SetQuickAccessBelow(TRUE);
    const RibbonSnapshot before = RibbonSnapshot::Of(ribbon);
    ASSERT_EQ(4u, before.tabs.size());

    exchangetests::ScratchRegistryKey registry(L"RibbonState");
    const RibbonStoreCase cases[] = {
        {"registry",
         [&](CXTPCommandBars* commandBars, CXTPCommandBarList& saved, CXTPCommandBarList& loaded) {
             {
                 CXTPPropExchangeSection px(new CXTPPropExchangeRegistry(FALSE, registry.Get(), L"Bars"));
                 commandBars->SaveBarList(px.Get(), &saved);
             }
             CXTPPropExchangeSection px(new CXTPPropExchangeRegistry(TRUE, registry.Get(), L"Bars"));
             return commandBars->LoadBarList(px.Get(), &loaded);
         }},
        {"XML",
         [&](CXTPCommandBars* commandBars, CXTPCommandBarList& saved, CXTPCommandBarList& loaded) {
             CString text;
             {
                 auto* xml = new CXTPPropExchangeXMLNode(FALSE, nullptr, L"Bars");
                 CXTPPropExchangeSection px(xml);
                 commandBars->SaveBarList(px.Get(), &saved);
                 text = xml->GetXML(FALSE);
             }
             EXPECT_EQ(-1, text.Find(L"9603")) << "the ribbon's own controls are not saved";
             auto* xml = new CXTPPropExchangeXMLNode(TRUE, nullptr, L"Bars");
             CXTPPropExchangeSection px(xml);
             if (!xml->LoadFromString(testsupport::Utf8(text.GetString()).c_str()))
                 return FALSE;
             return commandBars->LoadBarList(px.Get(), &loaded);
         }},
        {"archive",
         [&](CXTPCommandBars* commandBars, CXTPCommandBarList& saved, CXTPCommandBarList& loaded) {
             CMemFile file;
             {
                 CArchive archive(&file, CArchive::store);
                 CXTPPropExchangeSection px(new CXTPPropExchangeArchive(archive));
                 commandBars->SaveBarList(px.Get(), &saved);
                 px.Reset();
                 archive.Close();
             }
             file.SeekToBegin();
             CArchive archive(&file, CArchive::load);
             CXTPPropExchangeSection px(new CXTPPropExchangeArchive(archive));
             return commandBars->LoadBarList(px.Get(), &loaded);
         }},
    };
    for (const RibbonStoreCase& store : cases) {
        SCOPED_TRACE(store.name);
        CXTPCommandBars* commandBars = frame->GetCommandBars();
        CXTPCommandBarList saved(commandBars);
        ribbon->InternalAddRef();
        saved.Add(ribbon);
        CXTPCommandBarList loaded(commandBars);
        BOOL done = FALSE;
        try {
            done = store.roundTrip(commandBars, saved, loaded);
        } catch (const CException&) {
            done = FALSE;
        }
        ASSERT_TRUE(done);
        ASSERT_EQ(1, loaded.GetCount());
        auto* copy = dynamic_cast<CXTPRibbonBar*>(loaded.GetAt(0));
        ASSERT_NE(nullptr, copy) << "made by its class name";
        const RibbonSnapshot after = RibbonSnapshot::Of(copy);
        EXPECT_EQ(before.tabs, after.tabs);
        EXPECT_EQ(before.groupIds, after.groupIds);
        EXPECT_EQ(before.controlIds, after.controlIds);
        EXPECT_EQ(before.selected, after.selected);
        EXPECT_EQ(before.below, after.below);
        EXPECT_EQ(before.quickAccess, after.quickAccess);
        EXPECT_EQ(before.details, after.details);
        EXPECT_EQ(before.quickAccessIds, after.quickAccessIds);
    }
}

// The checked-in state is the ribbon that BuildTestRibbon makes: the window tests run on what the
// code describes. (write_ribbon_state.exe writes it again after BuildTestRibbon changed.)
TEST_F(RibbonTest, CheckedInStateIsTheRibbonTheCodeBuilds)
{
    auto* built = new CXTPRibbonBar;
    built->SetCommandBars(frame->GetCommandBars());
    BuildTestRibbon(built);
    const RibbonSnapshot code = RibbonSnapshot::Of(built);
    const RibbonSnapshot loaded = RibbonSnapshot::Of(ribbon);
    ASSERT_EQ(4u, loaded.tabs.size());
    EXPECT_EQ(code.tabs, loaded.tabs);
    EXPECT_EQ(code.groupIds, loaded.groupIds);
    EXPECT_EQ(code.controlIds, loaded.controlIds);
    EXPECT_EQ(code.details, loaded.details);
    EXPECT_EQ(code.quickAccessIds, loaded.quickAccessIds);
    EXPECT_EQ(code.below, loaded.below);
    built->InternalRelease();
}

// Loading the command bars' state into a frame that has the ribbon: the ribbon takes what was saved,
// the site hears of it (0x2864 with the bar) and the ribbon is laid out and updated at once, before
// any idle time.
TEST_F(RibbonTest, LoadedCommandBarsStateTellsTheSiteAndLaysOutTheRibbon)
{
    CXTPCommandBars* commandBars = frame->GetCommandBars();
    ribbon->SetBarID(100);
    ribbon->SetCustomizable(TRUE);
    ribbon->SetQuickAccessBelow(TRUE);
    CMemFile file;
    XTP_COMMANDBARS_PROPEXCHANGE_PARAM params;
    params.bSaveOnlyCustomized = FALSE;
    ASSERT_TRUE(commandBars->SaveControlsStream(&file, params));
    ribbon->SetQuickAccessBelow(FALSE);
    ASSERT_LT(ribbon->GetQuickAccessRect().top, ribbon->GetGroupsRect().top);

    frame->ribbonsLoaded.clear();
    ASSERT_TRUE(commandBars->LoadControlsFromFile(&file, TRUE));
    EXPECT_EQ(std::vector<LPARAM>{reinterpret_cast<LPARAM>(ribbon)}, frame->ribbonsLoaded);
    EXPECT_TRUE(ribbon->IsQuickAccessBelowRibbon());
    EXPECT_GE(ribbon->GetQuickAccessRect().top, ribbon->GetGroupsRect().bottom) << "not laid out again";
}

// The ribbon's band in the frame after a change of its own state, with no layout of the frame by
// hand: minimised it keeps the tab row alone (no empty band where the groups were), restored the
// whole groups (not clipped at the old bottom), with the quick access below a band for it, and a
// loaded state brings its height with it. The band is the Part's sum: tab row, caption, the groups
// when they show, and the quick-access row below (+1) or the 2-pixel closing edge without groups.
TEST_F(RibbonTest, Bug_AChangeOfTheRibbonsHeightLaysTheFrameOutAgain)
{
    CXTPCommandBars* commandBars = frame->GetCommandBars();
    const HWND topDock = ::GetDlgItem(frame->GetSafeHwnd(), XTP_ID_DOCKBAR_TOP);
    ASSERT_TRUE(topDock);
    // The state to load at the end: minimised, quick access below.
    ribbon->SetBarID(100);
    ribbon->SetCustomizable(TRUE);
    ribbon->SetQuickAccessBelow(TRUE);
    ribbon->SetMinimized(TRUE);
    CMemFile file;
    XTP_COMMANDBARS_PROPEXCHANGE_PARAM params;
    params.bSaveOnlyCustomized = FALSE;
    ASSERT_TRUE(commandBars->SaveControlsStream(&file, params));
    ribbon->SetQuickAccessBelow(FALSE);
    ribbon->SetMinimized(FALSE);
    Relayout();
    const auto expectedBand = [this] {
        int height = ribbon->GetTabsHeight() + ribbon->GetCaptionHeight() + ribbon->GetFrameTopBorder();
        if (!ribbon->IsMinimized())
            height += ribbon->GetGroupsHeight();
        if (ribbon->IsQuickAccessBelowRibbon())
            height += ribbon->GetQuickAccessHeight() + 1;
        else if (ribbon->IsMinimized())
            height += 2;
        return height;
    };
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"minimised", [this] { ribbon->SetMinimized(TRUE); }},
        {"restored", [this] { ribbon->SetMinimized(FALSE); }},
        {"quick access below", [this] { ribbon->SetQuickAccessBelow(TRUE); }},
        {"quick access below, minimised", [this] { ribbon->SetMinimized(TRUE); }},
        {"quick access above, minimised", [this] { ribbon->SetQuickAccessBelow(FALSE); }},
        {"loaded minimised with the quick access below",
         [&] { ASSERT_TRUE(commandBars->LoadControlsFromFile(&file, TRUE)); }},
        {"restored after the load", [this] { ribbon->SetMinimized(FALSE); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        testsupport::PumpPending();
        CRect band;
        ribbon->GetWindowRect(&band);
        CRect dock;
        ::GetWindowRect(topDock, &dock);
        EXPECT_EQ(expectedBand(), band.Height()) << "the ribbon's band";
        EXPECT_EQ(band.Height(), dock.Height()) << "the top dock bar around it";
        CRect client;
        ribbon->GetClientRect(&client);
        if (!ribbon->IsMinimized()) {
            EXPECT_LE(ribbon->GetGroupsRect().bottom, client.bottom) << "the groups are clipped";
            EXPECT_GT(ribbon->GetGroupsRect().Height(), 0);
        }
        if (ribbon->IsQuickAccessBelowRibbon()) {
            const CRect quick = ribbon->GetQuickAccessRect();
            EXPECT_GT(quick.Height(), 0);
            EXPECT_LE(quick.bottom, client.bottom) << "the quick access below has no band";
        }
    }
}

// A ribbon that counts its loaded step.
class CLoadCountingRibbonBar : public CXTPRibbonBar {
public:
    int loadedSteps = 0;
    void OnLoaded() override
    {
        ++loadedSteps;
        CXTPRibbonBar::OnLoaded();
    }
};

// A reset ribbon is a loaded one: back on the program's controls, it runs its loaded step, and the
// site hears of the reset once, with the bar (the step's own notice, not a second one besides it).
// Not customizable, it does not reset and nothing runs.
TEST_F(RibbonFrameTest, ResetRunsTheLoadedStepOnce)
{
    makeRibbon = [] { return new CLoadCountingRibbonBar; };
    MakeFrame(1000, 600);
    auto* counting = static_cast<CLoadCountingRibbonBar*>(ribbon);
    ribbon->AddTab(L"&Home", 1);
    ribbon->SetBarID(100);
    auto* originals = new CXTPOriginalControls;
    originals->SetCommandBars(frame->GetCommandBars());
    originals->Add(xtpControlButton, ID_RIBBON_QUICK_FIRST);
    ribbon->GetControls()->SetOriginalControls(originals);
    Relayout();

    ribbon->Reset(FALSE);
    EXPECT_EQ(0, counting->loadedSteps) << "not customizable";
    EXPECT_TRUE(frame->ribbonsLoaded.empty());

    ribbon->SetCustomizable(TRUE);
    frame->ribbonsLoaded.clear();
    ribbon->Reset(FALSE);
    EXPECT_EQ(1, counting->loadedSteps);
    EXPECT_EQ(std::vector<LPARAM>{reinterpret_cast<LPARAM>(ribbon)}, frame->ribbonsLoaded);
    CXTPControl* restored = ribbon->GetControls()->FindControlById(ID_RIBBON_QUICK_FIRST);
    ASSERT_NE(nullptr, restored);
    EXPECT_FALSE(restored->GetRect().IsRectEmpty()) << "laid out";
}

// With actions on, a loaded group's option and popup buttons take the action of the group's id,
// which gets the group's caption when it has none of its own.
TEST_F(RibbonTest, LoadedGroupsTakeTheActionOfTheirId)
{
    frame->GetCommandBars()->EnableActions();
    ASSERT_TRUE(LoadTestRibbonState(ribbon));
    int groups = 0;
    for (int t = 0; t < ribbon->GetTabCount(); t++) {
        CXTPRibbonGroups* tabGroups = ribbon->GetTab(t)->GetGroups();
        for (int g = 0; g < tabGroups->GetCount(); g++, groups++) {
            CXTPRibbonGroup* group = tabGroups->GetAt(g);
            SCOPED_TRACE(testing::Message() << "group " << group->GetID());
            CXTPControlAction* action = group->GetControlGroupPopup()->GetAction();
            ASSERT_NE(nullptr, action);
            EXPECT_EQ(group->GetID(), action->GetID());
            EXPECT_EQ(action, group->GetControlGroupOption()->GetAction());
            EXPECT_EQ(group->GetCaption(), action->GetCaption());
        }
    }
    EXPECT_GT(groups, 5);
}

// A tab change from outside (the site's code, here) ends the tracking of every bar: a menu open on
// another toolbar closes, as the ribbon's own would.
TEST_F(RibbonTest, TabChangeEndsTheTrackingOfEveryBar)
{
    CXTPCommandBars* commandBars = frame->GetCommandBars();
    CXTPToolBar* other = commandBars->CreateToolBar(L"Other", xtpBarBottom);
    ASSERT_NE(nullptr, other);
    CXTPControl* opener = other->GetControls()->Add(xtpControlPopup, ID_RIBBON_SMALL_FIRST + 90);
    ASSERT_NE(nullptr, opener);
    opener->SetCaption(L"Menu");
    auto* menu = new CXTPPopupBar;
    menu->SetCommandBars(commandBars);
    menu->GetControls()->Add(xtpControlButton, ID_RIBBON_SMALL_FIRST + 91, L"Item");
    static_cast<CXTPControlPopup*>(opener)->SetCommandBar(menu);
    menu->InternalRelease();
    frame->RecalcLayout();
    ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
    testsupport::PumpPending();

    ASSERT_TRUE(other->SetTrackingState(1, FALSE, TRUE));
    ASSERT_TRUE(other->OpenControlPopup(opener->GetIndex(), TRUE));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return opener->GetSubBar() && opener->GetSubBar()->IsTrackingMode(); }));
    ribbon->SetSelectedTab(ribbon->GetTab(1));
    EXPECT_EQ(ribbon->GetTab(1), ribbon->GetSelectedTab());
    EXPECT_FALSE(opener->GetSubBar()->IsTrackingMode()) << "the other toolbar's menu stayed open";
    EXPECT_FALSE(other->IsTrackingMode());
}

// The tab strip selected from the keyboard closes the ribbon's open popup, but not on a minimised
// ribbon (there the strip's own tab popup is the one that shows): a menu beside the tabs stays.
TEST_F(RibbonTest, KeyboardOnTheTabStripClosesTheOpenPopupUnlessMinimised)
{
    // A menu in the tab row, beside the tabs.
    CXTPControl* opener = ribbon->GetControls()->Add(xtpControlPopup, ID_RIBBON_SMALL_FIRST + 90);
    ASSERT_NE(nullptr, opener);
    opener->SetCaption(L"Menu");
    opener->SetFlags(opener->GetFlags() | xtpFlagManualUpdate);
    auto* menu = new CXTPPopupBar;
    menu->SetCommandBars(frame->GetCommandBars());
    menu->GetControls()->Add(xtpControlButton, ID_RIBBON_SMALL_FIRST + 91, L"Item");
    static_cast<CXTPControlPopup*>(opener)->SetCommandBar(menu);
    menu->InternalRelease();
    ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
    // The pointer off the ribbon: resting over a tab (where an earlier program may leave it) it
    // takes the strip's selection by the pointer as the windows move, and the case no longer
    // tests the keyboard's.
    ASSERT_TRUE(ParkPointer());
    CXTPRibbonControlTab* strip = ribbon->GetControlTab();
    for (const BOOL minimised : {TRUE, FALSE}) {
        SCOPED_TRACE(minimised ? "minimised" : "not minimised");
        ribbon->SetMinimized(minimised);
        ASSERT_TRUE(opener->IsVisible());
        strip->SetSelectionState(xtpNotSelected);
        ASSERT_TRUE(ribbon->SetTrackingState(1, FALSE, TRUE));
        ASSERT_TRUE(ribbon->OpenControlPopup(opener->GetIndex(), TRUE));
        ASSERT_TRUE(testsupport::PumpUntil([&] { return opener->GetSubBar() && opener->GetSubBar()->IsTrackingMode(); }));
        strip->SetSelectionState(xtpSelectedByKeyboardForward);
        testsupport::PumpPending();
        EXPECT_EQ(minimised, opener->IsPopupOpen()) << "the menu beside the tabs";
        CXTPCommandBars::EndAllTracking();
        testsupport::PumpPending();
    }
}

// Scrolling the groups and minimising the ribbon end the tracking of every bar, not only the
// ribbon's: a menu open on another toolbar closes.
TEST_F(RibbonTest, GroupScrollAndMinimisingEndTheTrackingOfEveryBar)
{
    CXTPCommandBars* commandBars = frame->GetCommandBars();
    CXTPToolBar* other = commandBars->CreateToolBar(L"Other", xtpBarBottom);
    ASSERT_NE(nullptr, other);
    CXTPControl* opener = other->GetControls()->Add(xtpControlPopup, ID_RIBBON_SMALL_FIRST + 90);
    ASSERT_NE(nullptr, opener);
    opener->SetCaption(L"Menu");
    auto* menu = new CXTPPopupBar;
    menu->SetCommandBars(commandBars);
    menu->GetControls()->Add(xtpControlButton, ID_RIBBON_SMALL_FIRST + 91, L"Item");
    static_cast<CXTPControlPopup*>(opener)->SetCommandBar(menu);
    menu->InternalRelease();
    frame->RecalcLayout();
    ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
    testsupport::PumpPending();

    const struct {
        const char* what;
        std::function<void()> act;
    } rows[] = {
        // (towards the end the offset always changes before the layout clamps it)
        {"groups scrolled", [&] { ribbon->OnScroll(FALSE); }},
        {"ribbon minimised", [&] { ribbon->SetMinimized(TRUE); }},
        {"ribbon restored", [&] { ribbon->SetMinimized(FALSE); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(other->SetTrackingState(1, FALSE, TRUE));
        ASSERT_TRUE(other->OpenControlPopup(opener->GetIndex(), TRUE));
        ASSERT_TRUE(
            testsupport::PumpUntil([&] { return opener->GetSubBar() && opener->GetSubBar()->IsTrackingMode(); }));
        row.act();
        EXPECT_FALSE(opener->GetSubBar()->IsTrackingMode()) << "the other toolbar's menu stayed open";
        EXPECT_FALSE(other->IsTrackingMode());
        other->SetTrackingState(0);
        testsupport::PumpPending();
    }
}

// Arranging a group in one row places only the controls that show, side by side from the group's
// left edge + 4 below its caption height: one hidden for want of room (flag 2) takes no place, as
// one hidden by its owner does not.
TEST_F(RibbonTest, ArrangingInARowSkipsEveryHiddenControl)
{
    CXTPRibbonGroup* group = HomeGroups()->Add(L"Row", 950);
    ASSERT_NE(nullptr, group);
    CXTPControl* shown[2] = {AddSmallButton(group, 70), nullptr};
    CXTPControl* wrapped = AddSmallButton(group, 71);
    CXTPControl* hidden = AddSmallButton(group, 72);
    shown[1] = AddSmallButton(group, 73);
    Relayout();
    wrapped->SetHideFlags(xtpHideWrap);
    hidden->SetHideFlags(xtpHideGeneric);
    const CRect before[2] = {wrapped->GetRect(), hidden->GetRect()};

    CClientDC dc(ribbon);
    group->ArrangeInRow(&dc);
    CXTPRibbonPaintManager* painter = ribbon->GetOwnerPaintManager();
    ASSERT_NE(nullptr, painter);
    int x = group->GetRect().left + 4;
    const int y = group->GetRect().top + painter->GetGroupCaptionHeight();
    for (CXTPControl* control : shown) {
        const CSize size = control->Measure(&dc);
        EXPECT_EQ(CRect(x, y, x + size.cx, y + size.cy), control->GetRect()) << control->GetID();
        x += size.cx;
    }
    EXPECT_EQ(before[0], wrapped->GetRect()) << "a control hidden for want of room was placed";
    EXPECT_EQ(before[1], hidden->GetRect()) << "a hidden control was placed";
}

// A stored tab, group or control whose class is not the expected kind fails the load before an
// object of it is made; a bar left by the failure keeps nothing half-loaded.
TEST_F(RibbonTest, ForeignClassesFailTheLoad)
{
    ribbon->SetCustomizable(TRUE);
    CString text;
    {
        auto* xml = new CXTPPropExchangeXMLNode(FALSE, nullptr, L"Ribbon");
        CXTPPropExchangeSection px(xml);
        ribbon->ExchangeProperties(px.Get());
        text = xml->GetXML(FALSE);
    }
    struct ForeignCase {
        const wchar_t* find;
        const wchar_t* replace;
    };
    const ForeignCase cases[] = {
        {L"<Tab Caption=\"Design\"", L"<Tab Class=\"CXTPRibbonGroup\" Caption=\"Design\""},
        {L"<Group Id=\"104\"", L"<Group Class=\"CXTPControlButton\" Id=\"104\""},
        {L"<Control Class=\"CXTPControlButton\" Id=\"6000\"", L"<Control Class=\"CXTPRibbonTab\" Id=\"6000\""},
        {L"<SystemButton SystemButton=\"0\"/>",
         L"<SystemButton SystemButton=\"1\" Class=\"CXTPRibbonTab\"/>"},
    };
    for (const ForeignCase& foreign : cases) {
        SCOPED_TRACE(testsupport::Utf8(foreign.replace));
        CString changed = text;
        ASSERT_GT(changed.Replace(foreign.find, foreign.replace), 0);
        auto* loaded = new CXTPRibbonBar;
        loaded->SetCommandBars(frame->GetCommandBars());
        loaded->SetCustomizable(TRUE);
        CXTPControl* systemButton = loaded->AddSystemButton(0);
        BOOL failed = FALSE;
        try {
            auto* xml = new CXTPPropExchangeXMLNode(TRUE, nullptr, L"Ribbon");
            CXTPPropExchangeSection px(xml);
            ASSERT_TRUE(xml->LoadFromString(testsupport::Utf8(changed.GetString()).c_str()));
            loaded->ExchangeProperties(px.Get());
        } catch (const CException&) {
            failed = TRUE;
        }
        EXPECT_TRUE(failed);
        EXPECT_EQ(systemButton, loaded->GetSystemButton()) << "the old system button stays until a new one loaded";
        loaded->InternalRelease();
    }
}

}    // namespace
