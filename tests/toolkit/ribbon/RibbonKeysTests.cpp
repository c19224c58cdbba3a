// The ribbon worked from the keyboard and its popups, on the sample frame by real input: Alt
// shows the first tips at their anchors, a tab's key opens the tips of its groups, a control of a
// collapsed group opens the group's popup and is chosen there, the arrows move between controls
// by their places, Alt with a digit runs a quick-access command and F10 ends it all; a minimised
// ribbon's tab drops its groups across the ribbon (above the tab when the screen ends), and a held
// scroll button repeats.

#include "framework/window/WinApp.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPKeyboardTip.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/foundation/XTPMonitorApi.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonControls.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/ribbon/XTPRibbonPaintManager.h"
#include "toolkit/ribbon/XTPRibbonPopups.h"
#include "toolkit/ribbon/XTPRibbonTab.h"

#include "RibbonTestFrame.h"
#include "barsample/BarSampleResource.h"
#include "tests/framework/window/AppPump.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::PressKeys;
using testsupport::PumpUntil;

// The tip of a target among the command bars' tips, or null.
CXTPCommandBarKeyboardTip* TipOf(CXTPCommandBars* commandBars, CCmdTarget* target)
{
    for (int i = 0; i < commandBars->GetKeyboardTipCount(); i++)
        if (commandBars->GetKeyboardTip(i)->m_pTarget == target)
            return commandBars->GetKeyboardTip(i);
    return nullptr;
}

CRect ScreenRectOf(HWND window)
{
    CRect rect;
    ::GetWindowRect(window, &rect);
    return rect;
}

// Types a tip's key text (letters and digits are their own virtual keys).
bool TypeTipKeys(const CString& keys)
{
    for (int i = 0; i < keys.GetLength(); i++)
        if (!PressKeys({static_cast<WORD>(keys[i])}))
            return false;
    return true;
}

// The offsets of a held scroll button and when they changed, sampled by a thread timer that the
// button's press loop dispatches.
std::vector<std::pair<ULONGLONG, int>> g_scrollSamples;
std::atomic<int> g_scrollChanges{0};
CXTPRibbonBar* g_scrollSampled = nullptr;

// A key that comes while the button is held: the press loop dispatches it as it comes, without
// translating it into characters.
std::atomic<int> g_charsDuringHold{0};
bool g_keyPostedDuringHold = false;

LRESULT CALLBACK CountCharsDuringHold(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == WM_CHAR)
        ++g_charsDuringHold;
    return ::DefSubclassProc(window, message, wParam, lParam);
}

void CALLBACK SampleScrollOffset(HWND, UINT, UINT_PTR, DWORD)
{
    if (!g_keyPostedDuringHold && g_scrollSampled->GetSafeHwnd()) {
        g_keyPostedDuringHold = true;
        ::PostMessageW(g_scrollSampled->GetSafeHwnd(), WM_KEYDOWN, 'A', 0x001E0001);
    }
    const int offset = g_scrollSampled->GetScrollOffset();
    if (g_scrollSamples.empty() || g_scrollSamples.back().second != offset) {
        g_scrollSamples.emplace_back(::GetTickCount64(), offset);
        g_scrollChanges = static_cast<int>(g_scrollSamples.size());
    }
}

class RibbonKeysTest : public RibbonFrameTest {
protected:
    void SetUp() override
    {
        MakeFrame(1000, 600);
        commandBars = frame->GetCommandBars();
        commandBars->GetCommandBarsOptions()->bShowKeyboardTips = TRUE;
        // The sample frame handles none of the test commands, nor the tab strip's id.
        commandBars->GetCommandBarsOptions()->bDisableCommandIfNoHandler = FALSE;
        // The frame's Alt keys reach the bar that stands for its menu.
        ribbon->SetBarID(1);
        ASSERT_TRUE(ribbon->LoadMenu(0));
    }

    // Home: a large button, then a group of six small buttons in two columns of three, then a
    // group with an option button; Insert and View hold one large button each.
    void FillTabs()
    {
        home = ribbon->AddTab(L"&Home", 1);
        large = AddLargeButton(home->GetGroups()->Add(L"Clipboard", 100), 0);
        large->SetCaption(L"Paste");
        CXTPRibbonGroup* font = home->GetGroups()->Add(L"Font", 101);
        for (int i = 0; i < 6; i++) {
            small[i] = AddSmallButton(font, i);
            small[i]->SetStyle(xtpButtonIcon);
        }
        CXTPRibbonGroup* editing = home->GetGroups()->Add(L"Editing", 102);
        editing->ShowOptionButton(TRUE);
        editing->GetControlGroupOption()->SetCaption(L"Editing options");
        AddLargeButton(editing, 1)->SetCaption(L"Replace");
        AddLargeButton(ribbon->AddTab(L"&Insert", 2)->GetGroups()->Add(L"Tables", 200), 2)->SetCaption(L"Table");
        AddLargeButton(ribbon->AddTab(L"&View", 3)->GetGroups()->Add(L"Zoom", 300), 3)->SetCaption(L"Zoom");
    }

    void AddQuickAccess(int count)
    {
        for (int i = 0; i < count; i++)
            ribbon->GetQuickAccessControls()->Add(xtpControlButton, ID_RIBBON_QUICK_FIRST + i);
    }

    void Show()
    {
        Relayout();
        ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
        ASSERT_TRUE(ParkPointer());
        testsupport::PumpPending();
    }

    bool TipsShownAt(int level, CXTPCommandBar* bar)
    {
        return commandBars->GetKeyboardTipsLevel() == level && commandBars->GetKeyboardTipsBar() == bar &&
               commandBars->GetKeyboardTipCount() > 0 && commandBars->GetKeyboardTip(0)->GetSafeHwnd();
    }

    // Alt alone, until the first tips show.
    void PressAltForTips()
    {
        ASSERT_TRUE(PressKeys({VK_MENU}));
        ASSERT_TRUE(PumpUntil([this] { return TipsShownAt(1, ribbon); })) << "Alt shows no tips";
    }

    CXTPCommandBars* commandBars = nullptr;
    CXTPRibbonTab* home = nullptr;
    CXTPControl* large = nullptr;
    CXTPControl* small[6] = {};
};

// Alt: the numbered quick-access tips ("1".."9", "01".."09", none for the 19th) and the tabs'
// tips sit at their anchors; the tab strip is hot and focused while the ribbon tracks.
TEST_F(RibbonKeysTest, AltShowsLevelOneTipsAtTheirAnchors)
{
    FillTabs();
    AddQuickAccess(19);
    CXTPControl* system = ribbon->AddSystemButton(ID_RIBBON_SMALL_FIRST + 90);
    ASSERT_NE(nullptr, system);
    system->SetCaption(L"&File");
    Show();
    CXTPRibbonQuickAccessControls* quick = ribbon->GetQuickAccessControls();
    ASSERT_TRUE(quick->GetAt(18)->IsVisible()) << "the frame is too narrow for 19 quick-access commands";

    PressAltForTips();
    EXPECT_TRUE(ribbon->IsTrackingMode());
    EXPECT_EQ(static_cast<CXTPControl*>(ribbon->GetControlTab()), ribbon->GetSelected());
    EXPECT_TRUE(ribbon->GetControlTab()->IsFocused());

    const struct {
        int command;
        const wchar_t* keys;
    } numbered[] = {{0, L"1"}, {8, L"9"}, {9, L"01"}, {17, L"09"}};
    for (const auto& row : numbered) {
        CXTPControl* command = quick->GetAt(row.command);
        CXTPCommandBarKeyboardTip* tip = TipOf(commandBars, command);
        ASSERT_NE(nullptr, tip) << "command " << row.command;
        EXPECT_EQ(CString(row.keys), tip->m_strTip) << "command " << row.command;
        ASSERT_TRUE(tip->GetSafeHwnd());
        // Centred on the command, its top 11 pixels above the command's bottom.
        CRect rect = command->GetRect();
        ribbon->ClientToScreen(&rect);
        const CRect window = ScreenRectOf(tip->GetSafeHwnd());
        EXPECT_LE(std::abs(window.CenterPoint().x - rect.CenterPoint().x), 1) << "command " << row.command;
        EXPECT_EQ(rect.bottom - 11, window.top) << "command " << row.command;
    }
    EXPECT_EQ(nullptr, TipOf(commandBars, quick->GetAt(18))) << "the 19th command has no tip";

    const struct {
        int tab;
        const wchar_t* keys;
    } tabs[] = {{0, L"H"}, {1, L"I"}, {2, L"V"}};
    for (const auto& row : tabs) {
        CXTPRibbonTab* tab = ribbon->GetTab(row.tab);
        CXTPCommandBarKeyboardTip* tip = TipOf(commandBars, tab);
        ASSERT_NE(nullptr, tip) << "tab " << row.tab;
        EXPECT_EQ(CString(row.keys), tip->m_strTip);
        CRect rect = tab->GetRect();
        ribbon->ClientToScreen(&rect);
        const CRect window = ScreenRectOf(tip->GetSafeHwnd());
        EXPECT_LE(std::abs(window.CenterPoint().x - rect.CenterPoint().x), 1) << "tab " << row.tab;
        EXPECT_EQ(rect.bottom - 9, window.top) << "tab " << row.tab;
    }
    // The system button's tip is centred on it.
    CXTPCommandBarKeyboardTip* systemTip = TipOf(commandBars, system);
    ASSERT_NE(nullptr, systemTip);
    EXPECT_EQ(CString(L"F"), systemTip->m_strTip);
    ASSERT_TRUE(systemTip->GetSafeHwnd());
    CRect systemRect = system->GetRect();
    ribbon->ClientToScreen(&systemRect);
    const CPoint systemTipCentre = ScreenRectOf(systemTip->GetSafeHwnd()).CenterPoint();
    EXPECT_LE(std::abs(systemTipCentre.x - systemRect.CenterPoint().x), 1);
    EXPECT_LE(std::abs(systemTipCentre.y - systemRect.CenterPoint().y), 1);
    // The level-1 tips leave the groups alone.
    EXPECT_EQ(nullptr, TipOf(commandBars, large));

    ASSERT_TRUE(PressKeys({VK_F10}));
    ASSERT_TRUE(PumpUntil([this] { return !ribbon->IsTrackingMode(); })) << "F10 ends the tracking";
    EXPECT_EQ(0, commandBars->GetKeyboardTipCount());
    EXPECT_EQ(-1, ribbon->GetHotIndex());
}

// A ribbon without tabs tips its other captioned controls as a toolbar does, but a quick-access
// command, which also sits among the bar's controls, keeps its one numbered tip.
TEST_F(RibbonKeysTest, WithoutTabsAQuickAccessCommandHasOnlyItsNumberedTip)
{
    AddQuickAccess(2);
    CXTPRibbonQuickAccessControls* quick = ribbon->GetQuickAccessControls();
    quick->GetAt(0)->SetCaption(L"&Save");
    quick->GetAt(1)->SetCaption(L"&Undo");
    Show();
    ASSERT_EQ(0, ribbon->GetTabCount());
    ASSERT_TRUE(quick->GetAt(1)->IsVisible());

    PressAltForTips();
    for (int i = 0; i < 2; i++) {
        std::vector<CString> keys;
        for (int tip = 0; tip < commandBars->GetKeyboardTipCount(); tip++)
            if (commandBars->GetKeyboardTip(tip)->m_pTarget == quick->GetAt(i))
                keys.push_back(commandBars->GetKeyboardTip(tip)->m_strTip);
        ASSERT_EQ(1u, keys.size()) << "command " << i << " has " << keys.size() << " tips";
        EXPECT_EQ(i == 0 ? CString(L"1") : CString(L"2"), keys[0]) << "command " << i;
    }
    ASSERT_TRUE(PressKeys({VK_F10}));
    ASSERT_TRUE(PumpUntil([this] { return !ribbon->IsTrackingMode(); })) << "F10 ends the tracking";
}

// A tab's key selects the tab and shows the tips of its groups: a large button's tip centred on
// the line above its group's caption, a small one's left-aligned on its row, the option button's
// with the prefix "Z" below the groups.
TEST_F(RibbonKeysTest, TabKeyOpensTheTipsOfItsGroups)
{
    FillTabs();
    Show();
    ribbon->SetSelectedTab(ribbon->GetTab(1));
    Relayout();
    PressAltForTips();
    ASSERT_TRUE(PressKeys({'H'}));
    ASSERT_TRUE(PumpUntil([this] { return TipsShownAt(2, ribbon); })) << "no level-2 tips";
    EXPECT_EQ(home, ribbon->GetSelectedTab());
    EXPECT_TRUE(ribbon->IsTrackingMode());

    CXTPRibbonGroup* clipboard = home->GetGroups()->GetAt(0);
    const int captionTop = clipboard->GetRect().bottom - ribbon->GetOwnerPaintManager()->GetGroupCaptionHeight();
    CXTPCommandBarKeyboardTip* largeTip = TipOf(commandBars, large);
    ASSERT_NE(nullptr, largeTip);
    EXPECT_TRUE(largeTip->m_bVisible);
    EXPECT_EQ(5u, largeTip->m_nAlign);
    EXPECT_EQ(CPoint(large->GetRect().CenterPoint().x, captionTop), largeTip->m_pt);

    // Small buttons: x = left + 11, y by the row band of the group.
    CXTPRibbonGroup* font = small[0]->GetRibbonGroup();
    const int fontCaptionTop = font->GetRect().bottom - ribbon->GetOwnerPaintManager()->GetGroupCaptionHeight();
    for (int i = 0; i < 3; i++) {
        CXTPCommandBarKeyboardTip* tip = TipOf(commandBars, small[i]);
        ASSERT_NE(nullptr, tip) << "small " << i;
        EXPECT_EQ(4u, tip->m_nAlign);
        EXPECT_EQ(small[i]->GetRect().left + 11, tip->m_pt.x) << "small " << i;
        const int rowY[] = {font->GetRect().top + 2, (font->GetRect().top + fontCaptionTop + 2) / 2 - 1, fontCaptionTop};
        EXPECT_EQ(rowY[i], tip->m_pt.y) << "small " << i;
    }

    CXTPRibbonGroup* editing = home->GetGroups()->GetAt(2);
    CXTPCommandBarKeyboardTip* optionTip = TipOf(commandBars, editing->GetControlGroupOption());
    ASSERT_NE(nullptr, optionTip);
    EXPECT_EQ(CString(L"Z"), optionTip->m_strPrefix);
    EXPECT_EQ(ribbon->GetGroupsRect().bottom - 6, optionTip->m_pt.y);
    // The level-1 targets are gone.
    EXPECT_EQ(nullptr, TipOf(commandBars, ribbon->GetTab(1)));

    // Esc goes back one level.
    ASSERT_TRUE(PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(PumpUntil([this] { return TipsShownAt(1, ribbon); }));
}

// The tip of a control in a collapsed group is there but not shown; choosing it opens the group's
// popup with the tips of the popup and chooses the copy of the control there. The copies live in
// the popup only.
TEST_F(RibbonKeysTest, CollapsedGroupControlTipOpensThePopupAndChoosesItThere)
{
    FillTabs();
    CXTPRibbonTab* insert = ribbon->GetTab(1);
    for (int g = 0; g < 5; g++) {
        CXTPRibbonGroup* group = insert->GetGroups()->Add(L"Pages", 201 + g);
        for (int i = 0; i < 3; i++)
            AddLargeButton(group, 10 + g * 3 + i)->SetCaption(L"Cover");
    }
    // The last group's last control opens a menu of its own.
    CXTPRibbonGroup* last = insert->GetGroups()->GetAt(insert->GetGroups()->GetCount() - 1);
    CXTPControl* target = last->Add(xtpControlButtonPopup, ID_RIBBON_LARGE_FIRST + 40, L"Menu");
    auto* menu = new CXTPPopupBar;
    menu->SetCommandBars(commandBars);
    menu->GetControls()->Add(xtpControlButton, ID_RIBBON_SMALL_FIRST + 50, L"Item");
    static_cast<CXTPControlPopup*>(target)->SetCommandBar(menu);
    menu->InternalRelease();
    ribbon->SetSelectedTab(insert);
    for (int width = 900; width >= 300 && !last->IsReduced(); width -= 20) {
        frame->SetWindowPos(nullptr, 0, 0, width, 600, SWP_NOZORDER | SWP_NOMOVE);
        Relayout();
    }
    ASSERT_TRUE(last->IsReduced()) << "no width collapsed the last group";
    Show();
    const int ribbonControls = ribbon->GetControlCount();

    PressAltForTips();
    ASSERT_TRUE(PressKeys({'I'}));
    ASSERT_TRUE(PumpUntil([this] { return TipsShownAt(2, ribbon); }));
    CXTPCommandBarKeyboardTip* tip = TipOf(commandBars, target);
    ASSERT_NE(nullptr, tip);
    EXPECT_FALSE(tip->m_bVisible) << "a collapsed group's control shows no tip";
    EXPECT_EQ(nullptr, tip->GetSafeHwnd());
    ASSERT_TRUE(TypeTipKeys(tip->m_strTip));

    CXTPRibbonGroupControlPopup* button = last->GetControlGroupPopup();
    ASSERT_TRUE(PumpUntil([&] { return button->GetSubBar() && button->GetSubBar()->IsTrackingMode(); }))
        << "the group's popup did not open";
    auto* popup = dynamic_cast<CXTPRibbonGroupPopupToolBar*>(button->GetSubBar());
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(last, popup->GetSourceGroup());
    CXTPControl* copy = popup->GetGroup()->GetAt(last->IndexOf(target));
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(target, copy);
    EXPECT_EQ(static_cast<CXTPCommandBar*>(popup), copy->GetParent());
    ASSERT_TRUE(PumpUntil([&] { return copy->IsPopupOpen(); })) << "the copy was not chosen in the popup";
    // Both the ribbon's control and its copy answer the ribbon; a plain menu's item none.
    EXPECT_EQ(ribbon, GetRibbonBar(target));
    EXPECT_EQ(ribbon, GetRibbonBar(copy));
    EXPECT_EQ(nullptr, GetRibbonBar(copy->GetSubBar()->GetControl(0)));
    EXPECT_TRUE(::IsWindowVisible(popup->GetSafeHwnd()));
    // The popup lies below the group's button and shows the whole group.
    CRect buttonRect = button->GetRect();
    ribbon->ClientToScreen(&buttonRect);
    EXPECT_GE(ScreenRectOf(popup->GetSafeHwnd()).top, buttonRect.bottom - 1);
    EXPECT_TRUE(copy->IsVisible());

    CXTPCommandBars::EndAllTracking();
    ASSERT_TRUE(PumpUntil([&] { return !ribbon->IsTrackingMode(); }));
    EXPECT_EQ(ribbonControls, ribbon->GetControlCount()) << "the ribbon's controls stay as they were";
    EXPECT_EQ(static_cast<CXTPCommandBar*>(ribbon), target->GetParent());
}

// Bug: a collapsed group's option button that is not shown carried only the collapse's hide flag.
// With actions in use it takes its group's caption and so a tip, hidden like the group's controls,
// and choosing that tip opened the group's popup for a button the group never shows. Both flags
// stand apart: 2 while collapsed, 1 while not shown; such a tip does nothing.
TEST_F(RibbonKeysTest, Bug_AHiddenOptionButtonOfACollapsedGroupAnswersNoTip)
{
    commandBars->EnableActions();
    FillTabs();
    CXTPRibbonTab* insert = ribbon->GetTab(1);
    for (int g = 0; g < 5; g++) {
        CXTPRibbonGroup* group = insert->GetGroups()->Add(L"Pages", 201 + g);
        for (int i = 0; i < 3; i++)
            AddLargeButton(group, 10 + g * 3 + i)->SetCaption(L"Cover");
    }
    CXTPRibbonGroup* last = insert->GetGroups()->GetAt(insert->GetGroups()->GetCount() - 1);
    ASSERT_FALSE(last->IsOptionButtonVisible());
    ribbon->SetSelectedTab(insert);
    Relayout();
    CXTPControl* option = last->GetControlGroupOption();
    EXPECT_EQ(static_cast<DWORD>(xtpHideGeneric), option->GetHideFlags() & (xtpHideGeneric | xtpHideWrap))
        << "not shown, not collapsed";
    for (int width = 900; width >= 300 && !last->IsReduced(); width -= 20) {
        frame->SetWindowPos(nullptr, 0, 0, width, 600, SWP_NOZORDER | SWP_NOMOVE);
        Relayout();
    }
    ASSERT_TRUE(last->IsReduced()) << "no width collapsed the last group";
    EXPECT_EQ(static_cast<DWORD>(xtpHideGeneric | xtpHideWrap), option->GetHideFlags() & (xtpHideGeneric | xtpHideWrap))
        << "not shown and collapsed";
    Show();

    PressAltForTips();
    ASSERT_TRUE(PressKeys({'I'}));
    ASSERT_TRUE(PumpUntil([this] { return TipsShownAt(2, ribbon); }));
    CXTPCommandBarKeyboardTip* tip = TipOf(commandBars, option);
    ASSERT_NE(nullptr, tip) << "the option button took no caption from its group's action";
    EXPECT_FALSE(tip->m_bVisible);
    ASSERT_TRUE(TypeTipKeys(tip->m_strTip));
    testsupport::PumpPending();
    CXTPRibbonGroupControlPopup* button = last->GetControlGroupPopup();
    EXPECT_FALSE(button->GetSubBar() && button->GetSubBar()->IsTrackingMode())
        << "the hidden option button's tip opened its group's popup";
    CXTPCommandBars::EndAllTracking();
    ASSERT_TRUE(PumpUntil([&] { return !ribbon->IsTrackingMode(); }));
}

// Arrows move the hot control by the controls' places: right to the nearest control in the same
// band (ties to the nearer centre), wrapping around the row; up and down within the column, up
// from the groups to the tab strip.
TEST_F(RibbonKeysTest, ArrowsMoveTheHotControlSpatially)
{
    FillTabs();
    Show();
    CXTPControl* strip = ribbon->GetControlTab();
    // Layout preconditions: two columns of three rows, the large button to their left.
    ASSERT_EQ(small[0]->GetRect().left, small[2]->GetRect().left);
    ASSERT_LT(small[0]->GetRect().top, small[1]->GetRect().top);
    ASSERT_EQ(small[0]->GetRect().top, small[3]->GetRect().top);
    ASSERT_LT(small[0]->GetRect().left, small[3]->GetRect().left);

    PressAltForTips();
    ASSERT_TRUE(PressKeys({VK_DOWN}));
    ASSERT_TRUE(PumpUntil([&] { return ribbon->GetSelected() == large; })) << "Down from the tab strip";

    const struct {
        const char* step;
        WORD key;
        CXTPControl* expected;
    } steps[] = {
        {"right from the large button: the middle row, nearest centre", VK_RIGHT, small[1]},
        {"up in the column", VK_UP, small[0]},
        {"right along the row", VK_RIGHT, small[3]},
        {"down in the second column", VK_DOWN, small[4]},
        {"left back to the first column", VK_LEFT, small[1]},
        {"left to the large button", VK_LEFT, large},
        {"up from the groups: the tab strip", VK_UP, strip},
    };
    for (const auto& row : steps) {
        ASSERT_TRUE(PressKeys({row.key}));
        ASSERT_TRUE(PumpUntil([&] { return ribbon->GetSelected() == row.expected; })) << row.step;
        EXPECT_TRUE(ribbon->IsTrackingMode()) << row.step;
    }
    EXPECT_EQ(0, commandBars->GetKeyboardTipCount()) << "an arrow closes the tips";

    // The row wraps: right from the rightmost control of the top row comes back to its leftmost.
    CXTPControl* replace = home->GetGroups()->GetAt(2)->GetAt(0);
    ASSERT_TRUE(PressKeys({VK_DOWN}));
    ASSERT_TRUE(PumpUntil([&] { return ribbon->GetSelected() == large; }));
    ASSERT_TRUE(PressKeys({VK_LEFT}));
    ASSERT_TRUE(PumpUntil([&] { return ribbon->GetSelected() == replace; })) << "left wraps to the rightmost";
    ASSERT_TRUE(PressKeys({VK_RIGHT}));
    ASSERT_TRUE(PumpUntil([&] { return ribbon->GetSelected() == large; })) << "right wraps to the leftmost";
}

// Bug: a group's option button kept its rectangle and stayed visible once its group was no longer
// shown (another tab selected by a click, or the group hidden), since the layout places only the
// shown groups: the pointer made it hot, a click ran its command and the arrows reached it, where
// nothing of the ribbon shows. Each road goes on with a hover and a click on its old place, then
// the arrows and Enter. The copy of the group in a minimised ribbon's tab popup keeps its button.
TEST_F(RibbonKeysTest, Bug_AGroupsOptionButtonGoesWithItsGroup)
{
    FillTabs();
    Show();
    CXTPRibbonGroup* editing = home->GetGroups()->GetAt(2);
    CXTPControl* option = editing->GetControlGroupOption();
    const UINT optionId = 102;
    ASSERT_EQ(optionId, static_cast<UINT>(option->GetID()));
    ASSERT_TRUE(option->IsVisible());
    const CRect optionRect = option->GetRect();
    ASSERT_FALSE(optionRect.IsRectEmpty());
    auto screenCentre = [this](const CRect& rect) {
        CPoint point = rect.CenterPoint();
        ribbon->ClientToScreen(&point);
        return POINT{point.x, point.y};
    };
    // The ribbon's commands that reached the frame (the sample frame's own Alt command left out).
    auto ribbonCommands = [this] {
        std::vector<UINT> ids;
        for (UINT id : frame->commands)
            if (id != ID_SAMPLE_ALT)
                ids.push_back(id);
        return ids;
    };
    CXTPControl* table = ribbon->GetTab(1)->GetGroups()->GetAt(0)->GetAt(0);

    struct Road {
        const char* name;
        std::function<void()> leave;
        CXTPControl* hotBefore;    // a control the pointer makes hot first, to see the move away land
        std::vector<WORD> arrows;  // after Alt and Down, each moving the hot control
        CXTPControl* reached;      // the control the arrows end on, which Enter runs
    };
    const Road roads[] = {
        {"a click on the Insert tab",
         [&] {
             ASSERT_TRUE(testsupport::ClickAt(screenCentre(ribbon->GetTab(1)->GetRect())));
             ASSERT_TRUE(PumpUntil([&] { return ribbon->GetSelectedTab() == ribbon->GetTab(1); }));
         },
         table, {}, table},
        {"the group hidden",
         [&] {
             editing->SetVisible(FALSE);
             Relayout();
         },
         large, {VK_LEFT}, small[4]},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ribbon->SetSelectedTab(home);
        editing->SetVisible(TRUE);
        Relayout();
        ASSERT_EQ(optionRect, option->GetRect());
        ASSERT_TRUE(ParkPointer());
        frame->commands.clear();
        road.leave();
        EXPECT_TRUE(option->GetHideFlags() & xtpHideRibbonTab);
        EXPECT_FALSE(option->IsVisible());

        // Hover: the pointer leaves a control it made hot for the option button's old place.
        const CRect hotRect = road.hotBefore->GetRect();
        ASSERT_TRUE(testsupport::MovePointerTo(screenCentre(hotRect)));
        ASSERT_TRUE(PumpUntil([&] { return ribbon->GetSelected() == road.hotBefore; }));
        ASSERT_TRUE(testsupport::MovePointerTo(screenCentre(optionRect)));
        ASSERT_TRUE(PumpUntil([&] { return ribbon->GetSelected() != road.hotBefore; }));
        EXPECT_NE(option, ribbon->GetSelected()) << "the pointer made the option button hot";

        // A click there, then one on the shown control: its command comes alone.
        ASSERT_TRUE(testsupport::ClickAt(screenCentre(optionRect)));
        ASSERT_TRUE(testsupport::ClickAt(screenCentre(hotRect)));
        const UINT hotId = static_cast<UINT>(road.hotBefore->GetID());
        ASSERT_TRUE(PumpUntil([&] { return !ribbonCommands().empty() && ribbonCommands().back() == hotId; }));
        EXPECT_EQ(std::vector<UINT>{hotId}, ribbonCommands()) << "a click ran the option button's command";

        // Down from the tab strip into the groups, the arrows, then Enter on the control reached.
        ASSERT_TRUE(ParkPointer());
        ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
        testsupport::PumpPending();
        frame->commands.clear();
        PressAltForTips();
        ASSERT_TRUE(PressKeys({VK_DOWN}));
        CXTPControl* strip = ribbon->GetControlTab();
        ASSERT_TRUE(PumpUntil([&] { return ribbon->GetSelected() && ribbon->GetSelected() != strip; }))
            << "selected " << (ribbon->GetSelected() ? ribbon->GetSelected()->GetID() : -1) << " tracking "
            << ribbon->IsTrackingMode();
        EXPECT_EQ(road.hotBefore, ribbon->GetSelected()) << "Down reached another control first";
        for (WORD key : road.arrows) {
            CXTPControl* from = ribbon->GetSelected();
            ASSERT_TRUE(PressKeys({key}));
            ASSERT_TRUE(PumpUntil([&] { return ribbon->GetSelected() != from; }));
        }
        EXPECT_EQ(road.reached, ribbon->GetSelected());
        ASSERT_TRUE(PressKeys({VK_RETURN}));
        ASSERT_TRUE(PumpUntil([&] { return !ribbonCommands().empty(); })) << "Enter ran nothing";
        EXPECT_EQ(std::vector<UINT>{static_cast<UINT>(road.reached->GetID())}, ribbonCommands())
            << "the keys reached the option button";
        CXTPCommandBars::EndAllTracking();
        ASSERT_TRUE(PumpUntil([&] { return !ribbon->IsTrackingMode(); }));
    }

    // A minimised ribbon hides every group's buttons; its tab popup shows the group with its own.
    ribbon->SetSelectedTab(home);
    editing->SetVisible(TRUE);
    ribbon->SetMinimized(TRUE);
    EXPECT_TRUE(option->GetHideFlags() & xtpHideRibbonTab);
    ASSERT_TRUE(testsupport::ClickAt(screenCentre(home->GetRect())));
    CXTPRibbonControlTab* strip = ribbon->GetControlTab();
    ASSERT_TRUE(PumpUntil([&] { return strip->GetSubBar() && strip->GetSubBar()->IsTrackingMode(); }));
    auto* popup = dynamic_cast<CXTPRibbonTabPopupToolBar*>(strip->GetSubBar());
    ASSERT_NE(nullptr, popup);
    ASSERT_EQ(3, popup->GetTab()->GetGroups()->GetCount());
    CXTPControl* optionCopy = popup->GetTab()->GetGroups()->GetAt(2)->GetControlGroupOption();
    EXPECT_TRUE(optionCopy->IsVisible()) << "hide flags " << optionCopy->GetHideFlags();
    EXPECT_FALSE(optionCopy->GetRect().IsRectEmpty());
    CXTPCommandBars::EndAllTracking();
    ASSERT_TRUE(PumpUntil([&] { return !ribbon->IsTrackingMode(); }));
}

// Bug: the button a collapsed group shows kept a group link of its own beside the control's, so
// the ribbon took it for a control outside every group and cleared its tab-hide flag at each tab
// change and minimise. On a minimised ribbon it stayed where it was last placed, unseen: the keys
// reached it (Down from the tab strip, an arrow from the quick-access toolbar), Enter opened its
// group, and the hit test found it. It goes with its group, as the group's other controls do.
TEST_F(RibbonKeysTest, Bug_ACollapsedGroupsButtonGoesWithAMinimisedRibbon)
{
    FillTabs();
    AddQuickAccess(2);
    CXTPRibbonTab* insert = ribbon->GetTab(1);
    for (int g = 0; g < 5; g++) {
        CXTPRibbonGroup* group = insert->GetGroups()->Add(L"Pages", 201 + g);
        for (int i = 0; i < 3; i++)
            AddLargeButton(group, 10 + g * 3 + i)->SetCaption(L"Cover");
    }
    CXTPRibbonGroup* last = insert->GetGroups()->GetAt(insert->GetGroups()->GetCount() - 1);
    ribbon->SetSelectedTab(insert);
    for (int width = 900; width >= 300 && !last->IsReduced(); width -= 20) {
        frame->SetWindowPos(nullptr, 0, 0, width, 600, SWP_NOZORDER | SWP_NOMOVE);
        Relayout();
    }
    ASSERT_TRUE(last->IsReduced()) << "no width collapsed the last group";
    Show();
    CXTPRibbonGroupControlPopup* button = last->GetControlGroupPopup();
    ASSERT_TRUE(button->IsVisible());
    const CRect buttonRect = button->GetRect();
    ASSERT_FALSE(buttonRect.IsRectEmpty());

    // Each road that rebuilds the group controls' visibility on a minimised ribbon.
    const struct {
        const char* name;
        std::function<void()> take;
    } roads[] = {
        {"minimised", [&] { ribbon->SetMinimized(TRUE); }},
        {"another tab chosen while minimised, then the group's",
         [&] {
             ribbon->SetSelectedTab(home);
             ribbon->SetSelectedTab(insert);
         }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        road.take();
        Relayout();
        EXPECT_TRUE(button->GetHideFlags() & xtpHideRibbonTab) << "hide flags " << button->GetHideFlags();
        EXPECT_FALSE(button->IsVisible());
        EXPECT_NE(static_cast<CXTPControl*>(button), ribbon->GetControls()->HitTest(buttonRect.CenterPoint()))
            << "the hit test found the unseen button at its last place";
    }

    // Alt selects the first quick-access command, Down the tab strip; Down from the strip finds
    // nothing after it (the groups are hidden) and leaves the strip hot; Enter on the command runs
    // it.
    CXTPControl* first = ribbon->GetQuickAccessControls()->GetAt(0);
    CXTPControl* strip = ribbon->GetControlTab();
    PressAltForTips();
    ASSERT_TRUE(PumpUntil([&] { return ribbon->GetSelected() == first; })) << "Alt on a minimised ribbon";
    ASSERT_TRUE(PressKeys({VK_DOWN}));
    ASSERT_TRUE(PumpUntil([&] { return ribbon->GetSelected() == strip; })) << "Down from the quick-access command";
    ASSERT_TRUE(PressKeys({VK_DOWN}));
    testsupport::PumpPending();
    EXPECT_NE(static_cast<CXTPControl*>(button), ribbon->GetSelected()) << "Down selected the unseen button";
    EXPECT_EQ(strip, ribbon->GetSelected()) << "Down from the tab strip";
    ribbon->SelectControl(first->GetIndex(), xtpSelectedByKeyboardForward);
    ASSERT_EQ(first, ribbon->GetSelected());
    frame->commands.clear();
    ASSERT_TRUE(PressKeys({VK_RETURN}));
    ASSERT_TRUE(PumpUntil([&] { return !frame->commands.empty() || button->IsPopupOpen(); })) << "Enter did nothing";
    EXPECT_FALSE(button->IsPopupOpen()) << "Enter opened the unseen button's group";
    EXPECT_EQ(std::vector<UINT>{static_cast<UINT>(first->GetID())}, frame->commands);
    CXTPCommandBars::EndAllTracking();
    ASSERT_TRUE(PumpUntil([&] { return !ribbon->IsTrackingMode(); }));
}

// Alt with a digit runs the quick-access command of that number; Alt+2 with one command does
// nothing at all.
TEST_F(RibbonKeysTest, AltDigitRunsTheQuickAccessCommandOfItsNumber)
{
    FillTabs();
    AddQuickAccess(1);
    Show();
    // The Alt combinations reach the command bars in the program's pre-translation.
    CWinApp app(L"Ribbon Keys Tests");
    ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
    app.m_pMainWnd = frame;

    ASSERT_TRUE(PressKeys({VK_MENU, '2'}));
    ASSERT_TRUE(PressKeys({VK_MENU, '1'}));
    auto ran = [this](UINT id) {
        return std::find(frame->commands.begin(), frame->commands.end(), id) != frame->commands.end();
    };
    ASSERT_TRUE(apppump::RunUntil([&] { return ran(ID_RIBBON_QUICK_FIRST); })) << "Alt+1 ran nothing";
    testsupport::PumpPending();
    // (the sample frame's own accelerator answers every Alt press with its command)
    std::vector<UINT> ribbonCommands;
    for (UINT id : frame->commands)
        if (id != ID_SAMPLE_ALT)
            ribbonCommands.push_back(id);
    EXPECT_EQ(std::vector<UINT>{ID_RIBBON_QUICK_FIRST}, ribbonCommands) << "Alt+2 ran something";
    EXPECT_FALSE(ribbon->IsTrackingMode());
    EXPECT_EQ(0, commandBars->GetKeyboardTipCount());
}

// The focus events of the ribbon's controls (window, child id) that an accessibility client saw.
std::vector<std::pair<HWND, LONG>> g_controlFocusEvents;

void CALLBACK RecordControlFocus(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD)
{
    if (object == OBJID_MENU)
        g_controlFocusEvents.emplace_back(window, child);
}

// Alt with a digit makes the quick-access command the ribbon's hot control from the keyboard before
// it runs it: an accessibility client hears of the command as the focus.
TEST_F(RibbonKeysTest, AltDigitMakesTheCommandHotBeforeItRuns)
{
    FillTabs();
    AddQuickAccess(2);
    Show();
    CWinApp app(L"Ribbon Keys Tests");
    ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
    app.m_pMainWnd = frame;
    CXTPControl* second = ribbon->GetQuickAccessControls()->GetAt(1);
    ASSERT_EQ(second, ribbon->GetControl(second->GetIndex())) << "a quick-access command stands among the bar's controls";
    g_controlFocusEvents.clear();
    HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, RecordControlFocus,
                                           ::GetCurrentProcessId(), ::GetCurrentThreadId(), WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(nullptr, hook);

    ASSERT_TRUE(PressKeys({VK_MENU, '2'}));
    auto ran = [this](UINT id) {
        return std::find(frame->commands.begin(), frame->commands.end(), id) != frame->commands.end();
    };
    ASSERT_TRUE(apppump::RunUntil([&] { return ran(ID_RIBBON_QUICK_FIRST + 1); })) << "Alt+2 ran nothing";
    const std::pair<HWND, LONG> focus(ribbon->GetSafeHwnd(), second->GetIndex() + 1);
    EXPECT_TRUE(apppump::RunUntil([&] {
        return std::find(g_controlFocusEvents.begin(), g_controlFocusEvents.end(), focus) != g_controlFocusEvents.end();
    })) << "the command was never the ribbon's hot control";
    ::UnhookWinEvent(hook);
    EXPECT_FALSE(ribbon->IsTrackingMode());
}

// Bug: Down on the focused tab strip went round the end of the bar when no navigable control
// followed the strip, and made the system button hot (or, without one, the first quick-access
// command in the caption): on a minimised ribbon, and on a tab that shows no controls. Down goes
// only to a control after the strip; with none it leaves the strip hot.
TEST_F(RibbonKeysTest, Bug_DownOnTheTabStripGoesOnlyToAControlAfterIt)
{
    FillTabs();
    CXTPRibbonTab* empty = ribbon->AddTab(L"&Empty", 4);
    AddQuickAccess(2);
    CXTPControl* system = ribbon->AddSystemButton(ID_RIBBON_SMALL_FIRST + 90);
    ASSERT_NE(nullptr, system);
    system->SetCaption(L"&File");
    Show();
    CXTPControl* strip = ribbon->GetControlTab();
    const struct {
        const char* ribbon;
        std::function<void()> make;
    } cases[] = {
        {"minimised", [&] { ribbon->SetMinimized(TRUE); }},
        {"on a tab without groups",
         [&] {
             ribbon->SetMinimized(FALSE);
             ribbon->SetSelectedTab(empty);
         }},
    };
    for (const auto& c : cases) {
        c.make();
        Relayout();
        testsupport::PumpPending();
        PressAltForTips();
        // A minimised ribbon's Alt makes its first control hot; the arrows would bring the strip.
        if (ribbon->GetSelected() != strip)
            ribbon->SelectControl(strip->GetIndex(), xtpSelectedByKeyboardForward);
        ASSERT_TRUE(PumpUntil([&] { return ribbon->GetSelected() == strip && strip->IsFocused(); })) << c.ribbon;
        ASSERT_TRUE(PressKeys({VK_DOWN}));
        testsupport::PumpPending();
        EXPECT_EQ(strip, ribbon->GetSelected()) << c.ribbon;
        EXPECT_TRUE(ribbon->IsTrackingMode()) << c.ribbon;
        CXTPCommandBars::EndAllTracking();
        ASSERT_TRUE(PumpUntil([&] { return !ribbon->IsTrackingMode(); })) << c.ribbon;
    }
}

// While the ribbon tracks, the wheel turns the tabs only when no tips show.
TEST_F(RibbonKeysTest, WheelWhileTrackingTurnsTabsOnlyWithoutTips)
{
    FillTabs();
    Show();
    PressAltForTips();
    // The wheel reaches a tracking bar in the program's pre-translation.
    CWinApp app(L"Ribbon Keys Tests");
    ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
    app.m_pMainWnd = frame;
    auto wheel = [] {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = MOUSEEVENTF_WHEEL;
        input.mi.mouseData = static_cast<DWORD>(-WHEEL_DELTA);
        return ::SendInput(1, &input, sizeof(input)) == 1;
    };
    ASSERT_TRUE(wheel());
    ASSERT_TRUE(PressKeys({VK_DOWN}));
    ASSERT_TRUE(apppump::RunUntil([&] { return ribbon->GetSelected() == large; }));
    EXPECT_EQ(home, ribbon->GetSelectedTab()) << "the wheel turned a tab while the tips showed";
    ASSERT_TRUE(wheel());
    ASSERT_TRUE(apppump::RunUntil([&] { return ribbon->GetSelectedTab() == ribbon->GetTab(1); }))
        << "the wheel did not turn to the next tab";
}

// A minimised ribbon's tab drops a copy of its groups across the ribbon below the tab strip; at
// the bottom of the screen the popup opens above the tab instead.
TEST_F(RibbonKeysTest, MinimisedTabOpensItsPopupAcrossTheRibbon)
{
    FillTabs();
    // With the command bars' default: the tab strip's id has no handler, and the strip stays
    // enabled all the same.
    commandBars->GetCommandBarsOptions()->bDisableCommandIfNoHandler = TRUE;
    Show();
    ribbon->SetMinimized(TRUE);
    const int ribbonControls = ribbon->GetControlCount();
    auto openTab = [&](int index) -> CXTPRibbonTabPopupToolBar* {
        CRect tab = ribbon->GetTab(index)->GetRect();
        ribbon->ClientToScreen(&tab);
        EXPECT_TRUE(testsupport::ClickAt(tab.CenterPoint()));
        CXTPRibbonControlTab* strip = ribbon->GetControlTab();
        EXPECT_TRUE(PumpUntil([&] { return strip->GetSubBar() && strip->GetSubBar()->IsTrackingMode(); }));
        return dynamic_cast<CXTPRibbonTabPopupToolBar*>(strip->GetSubBar());
    };

    CXTPRibbonTabPopupToolBar* popup = openTab(1);
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(ribbon->GetTab(1), ribbon->GetSelectedTab());
    CRect window = ScreenRectOf(ribbon->GetSafeHwnd());
    CRect tab = ribbon->GetTab(1)->GetRect();
    ribbon->ClientToScreen(&tab);
    CRect shown = ScreenRectOf(popup->GetSafeHwnd());
    EXPECT_EQ(window.left, shown.left);
    EXPECT_EQ(window.Width(), shown.Width());
    EXPECT_EQ(tab.bottom, shown.top);
    EXPECT_EQ(ribbon->GetGroupsHeight(), shown.Height());
    // A copy of the tab: its own groups and controls, laid out inside the popup.
    ASSERT_EQ(1, popup->GetTab()->GetGroups()->GetCount());
    CXTPRibbonGroup* copyGroup = popup->GetTab()->GetGroups()->GetAt(0);
    EXPECT_NE(ribbon->GetTab(1)->GetGroups()->GetAt(0), copyGroup);
    CXTPControl* copy = copyGroup->GetAt(0);
    EXPECT_EQ(static_cast<CXTPCommandBar*>(popup), copy->GetParent());
    EXPECT_TRUE(copy->IsVisible());
    EXPECT_GE(copy->GetRect().left, CXTPRibbonTabPopupToolBar::kMarginLeft);
    EXPECT_EQ(ribbon, GetRibbonBar(copy));

    ASSERT_TRUE(PressKeys({VK_ESCAPE}));
    CXTPCommandBars::EndAllTracking();
    ASSERT_TRUE(PumpUntil([&] { return !ribbon->IsTrackingMode(); }));
    EXPECT_EQ(ribbonControls, ribbon->GetControlCount());

    // Near the bottom of the work area.
    const CRect work(GetMonitorApi().GetWorkAreaOfRect(window));
    frame->SetWindowPos(nullptr, 0, work.bottom - 120, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    testsupport::PumpPending();
    tab = ribbon->GetTab(2)->GetRect();
    ribbon->ClientToScreen(&tab);
    ASSERT_GT(tab.bottom + ribbon->GetGroupsHeight(), work.bottom) << "the frame is not low enough";
    popup = openTab(2);
    ASSERT_NE(nullptr, popup);
    shown = ScreenRectOf(popup->GetSafeHwnd());
    EXPECT_EQ(tab.top, shown.bottom) << "above the tab";
    EXPECT_EQ(ribbon->GetGroupsHeight(), shown.Height());
    CXTPCommandBars::EndAllTracking();
    ASSERT_TRUE(PumpUntil([&] { return !ribbon->IsTrackingMode(); }));
}

// A held scroll button scrolls 40 pixels at once, again after four fifths of the double-click
// time, then every tenth of it, until the button is let go.
TEST_F(RibbonKeysTest, HeldScrollButtonRepeatsWithTheTimings)
{
    home = ribbon->AddTab(L"&Home", 1);
    for (int g = 0; g < 8; g++) {
        CXTPRibbonGroup* group = home->GetGroups()->Add(L"Wide", 100 + g);
        group->SetAllowReduce(0);
        for (int i = 0; i < 3; i++)
            AddLargeButton(group, g * 3 + i);
    }
    frame->SetWindowPos(nullptr, 0, 0, 400, 600, SWP_NOZORDER | SWP_NOMOVE);
    Show();
    CXTPControl* right = ribbon->GetScrollButtonRight();
    ASSERT_TRUE(right->IsVisible()) << "the groups fit: nothing to scroll";
    ASSERT_EQ(0, ribbon->GetScrollOffset());
    CRect rect = right->GetRect();
    ribbon->ClientToScreen(&rect);
    ASSERT_TRUE(testsupport::MovePointerTo(rect.CenterPoint()));

    auto& samples = g_scrollSamples;
    samples.clear();
    samples.emplace_back(::GetTickCount64(), 0);
    g_scrollChanges = 1;
    g_scrollSampled = ribbon;
    g_charsDuringHold = 0;
    g_keyPostedDuringHold = false;
    ASSERT_TRUE(::SetWindowSubclass(ribbon->GetSafeHwnd(), CountCharsDuringHold, 1, 0));
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 5, SampleScrollOffset);
    ASSERT_TRUE(testsupport::HoldLeftButtonWhile(ribbon->GetSafeHwnd(), [] {
        testsupport::WaitFor([] { return g_scrollChanges.load() >= 5; }, 20000);
    }));
    ::KillTimer(nullptr, timer);
    testsupport::PumpPending();
    ::RemoveWindowSubclass(ribbon->GetSafeHwnd(), CountCharsDuringHold, 1);
    EXPECT_TRUE(g_keyPostedDuringHold);
    EXPECT_EQ(0, g_charsDuringHold.load()) << "the press loop translated a key into a character";

    ASSERT_GE(samples.size(), 5u) << "the held button did not repeat";
    const UINT doubleClick = ::GetDoubleClickTime();
    for (size_t i = 1; i < 5; i++)
        EXPECT_EQ(static_cast<int>(i) * 40, samples[i].second) << "step " << i;
    // Wide bounds: the second step waits for most of the first delay, the later ones come quicker.
    const ULONGLONG firstWait = samples[2].first - samples[1].first;
    EXPECT_GE(firstWait, doubleClick * 4 / 5 / 2) << "the repeat started at once";
    EXPECT_LE(firstWait, doubleClick * 4 / 5 * 4);
    const ULONGLONG repeatWait = (samples[4].first - samples[2].first) / 2;
    EXPECT_LT(repeatWait, firstWait) << "the repeat is not quicker than the first delay";
    EXPECT_FALSE(right->GetPressed()) << "the pressed look ends with the release";
}

// A ribbon that underlines mnemonics by a rule of its own, as a program's derived ribbon may.
class CCueRibbon : public CXTPRibbonBar {
public:
    BOOL cues = TRUE;
    BOOL AreKeyboardCuesShown() const override { return cues; }
};

// A minimised tab's popup and a collapsed group's popup underline mnemonics as the ribbon they open
// from does, whatever the command bars' own state.
TEST_F(RibbonFrameTest, PopupsTakeTheKeyboardCuesOfTheirRibbon)
{
    makeRibbon = [] { return new CCueRibbon; };
    MakeFrame(1000, 600);
    auto* cueRibbon = static_cast<CCueRibbon*>(ribbon);
    CXTPRibbonTab* tab = ribbon->AddTab(L"&Home", 1);
    CXTPRibbonGroup* group = tab->GetGroups()->Add(L"&Clipboard", 100);
    AddLargeButton(group, 0)->SetCaption(L"&Paste");
    Relayout();
    CXTPCommandBarsOptions* options = frame->GetCommandBars()->GetCommandBarsOptions();
    CXTPPaintManager* paintManager = ribbon->ResolvePaintManager();
    const struct {
        int commandBarsMode;
        BOOL ribbonCues;
    } rows[] = {{xtpKeyboardCuesShowNever, TRUE}, {xtpKeyboardCuesShowAlways, FALSE}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "ribbon cues " << row.ribbonCues);
        options->SetKeyboardCuesMode(row.commandBarsMode);
        cueRibbon->cues = row.ribbonCues;
        ASSERT_NE(row.ribbonCues, frame->GetCommandBars()->AreKeyboardCuesShown());
        CXTPPopupToolBar* tabPopup = ribbon->CreateTabPopupToolBar(tab);
        auto* groupPopup = new CXTPRibbonGroupPopupToolBar(group);
        for (CXTPCommandBar* popup : {static_cast<CXTPCommandBar*>(tabPopup), static_cast<CXTPCommandBar*>(groupPopup)}) {
            EXPECT_EQ(row.ribbonCues, popup->AreKeyboardCuesShown());
            EXPECT_EQ(row.ribbonCues, paintManager->AreKeyboardCuesShown(popup)) << "as its captions are drawn";
        }
        tabPopup->InternalRelease();
        groupPopup->InternalRelease();
    }
}

// A ribbon made by name, as saved bars bring one back, and handed to the command bars: nobody
// loads a menu into it, and the frame's Alt still reaches it.
class RibbonMadeByNameKeysTest : public RibbonKeysTest {
protected:
    void SetUp() override
    {
        makeRibbon = [] {
            const CRuntimeClass* runtimeClass = CRuntimeClass::FromName(L"CXTPRibbonBar");
            return static_cast<CXTPRibbonBar*>(runtimeClass->CreateObject());
        };
        MakeFrame(1000, 600);
        commandBars = frame->GetCommandBars();
        commandBars->GetCommandBarsOptions()->bShowKeyboardTips = TRUE;
        commandBars->GetCommandBarsOptions()->bDisableCommandIfNoHandler = FALSE;
    }
};

// Bug: only loading a menu hooked the frame, so Alt alone never reached such a ribbon and no tip
// showed.
TEST_F(RibbonMadeByNameKeysTest, Bug_AltAloneShowsTheTipsOfARibbonNoMenuWasLoadedInto)
{
    ASSERT_TRUE(ribbon->IsKindOf(RUNTIME_CLASS(CXTPRibbonBar)));
    FillTabs();
    Show();
    PressAltForTips();
    EXPECT_TRUE(ribbon->IsTrackingMode());
    EXPECT_NE(nullptr, TipOf(commandBars, ribbon->GetTab(1)));
    // A tab's key goes on from there.
    ASSERT_TRUE(PressKeys({'I'}));
    ASSERT_TRUE(PumpUntil([this] { return TipsShownAt(2, ribbon); })) << "the tab's key showed no level-2 tips";
    EXPECT_EQ(ribbon->GetTab(1), ribbon->GetSelectedTab());
    ASSERT_TRUE(PressKeys({VK_F10}));
    ASSERT_TRUE(PumpUntil([this] { return !ribbon->IsTrackingMode(); })) << "F10 ends the tracking";
}

// Records the captions that the tab strip draws, as the tab paint manager hands them over.
class CCaptionRecordingSet : public CXTPRibbonPaintManager::CRibbonAppearanceSet {
public:
    using CRibbonAppearanceSet::CRibbonAppearanceSet;
    void DrawText(CDC* pDC, CXTPTabManager* manager, const CString& text, LPRECT rc, UINT format) override
    {
        if (!(format & DT_CALCRECT))
            drawn.emplace_back(text, format);
        CRibbonAppearanceSet::DrawText(pDC, manager, text, rc, format);
    }
    std::vector<std::pair<CString, UINT>> drawn;
};

// Bug: tab captions were always drawn with their mnemonic underlined. They follow the keyboard
// cues: while the cues are off the prefix is hidden ("&Home" is drawn as "Home", with no prefix
// processing); while they show, the caption goes to DrawText with its ampersand to underline.
TEST_F(RibbonFrameTest, TabCaptionsUnderlineTheirMnemonicOnlyWhileTheCuesShow)
{
    MakeFrame(1000, 600);
    CXTPRibbonTab* home = ribbon->AddTab(L"&Home", 1);
    AddLargeButton(home->GetGroups()->Add(L"Clipboard", 100), 0);
    ribbon->SetSelectedTab(home);
    Relayout();
    CXTPRibbonPaintManager* painter = ribbon->GetOwnerPaintManager();
    ASSERT_NE(nullptr, painter);
    auto* recorder = new CCaptionRecordingSet(painter);    // owned by the tab paint manager
    painter->GetTabPaintManager()->SetAppearanceSet(recorder);
    CXTPCommandBars* commandBars = frame->GetCommandBars();
    const struct {
        int mode;
        BOOL cues;
        const wchar_t* drawn;
    } rows[] = {{xtpKeyboardCuesShowNever, FALSE, L"Home"}, {xtpKeyboardCuesShowAlways, TRUE, L"&Home"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "cues shown " << row.cues);
        commandBars->GetCommandBarsOptions()->SetKeyboardCuesMode(row.mode);
        ASSERT_EQ(row.cues, ribbon->AreKeyboardCuesShown());
        recorder->drawn.clear();
        // The strip drawn as the bar draws it, into a bitmap of the bar's size.
        CRect client;
        ribbon->GetClientRect(&client);
        HDC screen = ::GetDC(nullptr);
        HDC memory = ::CreateCompatibleDC(screen);
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.Width(), client.Height());
        ::ReleaseDC(nullptr, screen);
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        {
            CDC dc;
            dc.Attach(memory);
            ribbon->DrawBar(&dc, client);
            dc.Detach();
        }
        ::SelectObject(memory, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
        ASSERT_FALSE(recorder->drawn.empty()) << "no caption was drawn";
        const auto& [text, format] = recorder->drawn.front();
        EXPECT_STREQ(row.drawn, text.GetString());
        EXPECT_EQ(!row.cues, (format & DT_NOPREFIX) != 0) << "format " << format;
    }
}

}    // namespace
