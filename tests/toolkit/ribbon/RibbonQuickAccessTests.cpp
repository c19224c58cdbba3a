// The quick-access toolbar on the ribbon test frame: the context menu's lines by the control they
// are opened for, adding and removing commands by real right clicks (also inside a collapsed
// group's popup), the customize button's offered commands, the more button's popup of the
// commands that did not fit, and customize drops at their markers.

#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/XTPControlDragTracker.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPMouseManager.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/commandbars/XTPToolBar.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonControls.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/ribbon/XTPRibbonPaintManager.h"
#include "toolkit/ribbon/XTPRibbonPopups.h"
#include "toolkit/ribbon/XTPRibbonQuickAccess.h"
#include "toolkit/ribbon/XTPRibbonTab.h"

#include "RibbonTestFrame.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using testsupport::ClickClient;
using testsupport::MouseButton;
using testsupport::PressKeys;
using testsupport::PumpUntil;

// The ids of the lines of the ribbon's menus.
enum : int {
    kRemove = XTP_ID_RIBBONCONTROL_REMOVE_QUICKACCESS,
    kAdd = XTP_ID_RIBBONCONTROL_ADD_QUICKACCESS,
    kCustomize = XTP_ID_RIBBONCUSTOMIZE,
    kBelow = XTP_ID_RIBBON_QUICKACCESS_BELOW,
    kAbove = XTP_ID_RIBBON_QUICKACCESS_ABOVE,
    kMinimize = XTP_ID_RIBBON_MINIMIZE,
};

// What a line of a menu shows.
struct LineState {
    int id = 0;
    bool visible = false;
    bool enabled = false;
    bool checked = false;
};

std::vector<LineState> LinesOf(CXTPCommandBar* menu)
{
    std::vector<LineState> lines;
    for (int i = 0; i < menu->GetControlCount(); i++) {
        CXTPControl* line = menu->GetControl(i);
        lines.push_back({line->GetID(), line->IsVisible() != FALSE, line->GetEnabled() != FALSE, line->GetChecked() != 0});
    }
    return lines;
}

const LineState* Line(const std::vector<LineState>& lines, int id)
{
    for (const LineState& line : lines)
        if (line.id == id)
            return &line;
    return nullptr;
}

bool IsVisibleLine(const std::vector<LineState>& lines, int id)
{
    const LineState* line = Line(lines, id);
    return line && line->visible;
}

// A ribbon that keeps the last context menu it made, so a test can read the menu while it runs.
class CMenuKeepingRibbonBar : public CXTPRibbonBar {
public:
    ~CMenuKeepingRibbonBar() override { Forget(); }
    CXTPPopupBar* CreateContextMenu(CXTPControl* control) override
    {
        CXTPPopupBar* menu = CXTPRibbonBar::CreateContextMenu(control);
        Forget();
        if (menu) {
            menu->InternalAddRef();
            lastMenu = menu;
        }
        return menu;
    }
    void Forget()
    {
        if (lastMenu)
            lastMenu->InternalRelease();
        lastMenu = nullptr;
    }
    CXTPPopupBar* lastMenu = nullptr;   // one reference
};

// The context menu runs its own loop inside the right-button release: a thread timer, which that
// loop dispatches, reads the menu once it shows and answers it with keys (the first shown line is
// chosen by Down and Return).
CMenuKeepingRibbonBar* g_watchedRibbon = nullptr;
std::vector<LineState> g_shownLines;
std::atomic<bool> g_menuSeen{false};
bool g_chooseFirstLine = true;

void CALLBACK WatchContextMenu(HWND, UINT, UINT_PTR id, DWORD)
{
    CXTPPopupBar* menu = g_watchedRibbon ? g_watchedRibbon->lastMenu : nullptr;
    if (!menu || !menu->GetSafeHwnd() || !::IsWindowVisible(menu->GetSafeHwnd()))
        return;
    ::KillTimer(nullptr, id);
    g_shownLines = LinesOf(menu);
    g_menuSeen = true;
    if (g_chooseFirstLine) {
        // (a menu opened by the mouse has no hot line yet)
        if (menu->GetHotIndex() == -1)
            PressKeys({VK_DOWN});
        PressKeys({VK_RETURN});
    } else {
        PressKeys({VK_ESCAPE});
    }
}

class RibbonQuickAccessTest : public RibbonFrameTest {
protected:
    void SetUp() override
    {
        makeRibbon = [this] {
            keeping = new CMenuKeepingRibbonBar;
            return keeping;
        };
        MakeFrame(1000, 600);
        commandBars = frame->GetCommandBars();
        // The sample frame handles none of the test commands.
        commandBars->GetCommandBarsOptions()->bDisableCommandIfNoHandler = FALSE;
        home = ribbon->AddTab(L"&Home", 1);
        clipboard = home->GetGroups()->Add(L"Clipboard", 100);
        paste = AddLargeButton(clipboard, 0);
        paste->SetCaption(L"Paste");
        font = home->GetGroups()->Add(L"Font", 101);
        for (int i = 0; i < 6; i++) {
            small[i] = AddSmallButton(font, i);
            small[i]->SetStyle(xtpButtonIcon);
        }
        // A caption much wider than its one control leaves an empty area inside the group.
        wide = home->GetGroups()->Add(L"A caption much wider than the one control it holds", 102);
        AddSmallButton(wide, 10);
        AddLargeButton(ribbon->AddTab(L"&Insert", 2)->GetGroups()->Add(L"Tables", 200), 2)->SetCaption(L"Table");
        // Offered: four commands; on the toolbar: the first three.
        CXTPRibbonQuickAccessControls* quick = ribbon->GetQuickAccessControls();
        for (int i = 0; i < 4; i++)
            quick->Add(xtpControlButton, ID_RIBBON_QUICK_FIRST + i)->SetCaption(offeredCaptions[i]);
        quick->CreateOriginalControls();
        quick->Remove(quick->GetAt(3));
        g_watchedRibbon = keeping;
    }

    void TearDown() override
    {
        g_watchedRibbon = nullptr;
        RibbonFrameTest::TearDown();
    }

    void Show()
    {
        Relayout();
        ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
        testsupport::PumpPending();
    }

    std::vector<int> QuickAccessIds() const
    {
        std::vector<int> ids;
        CXTPRibbonQuickAccessControls* quick = ribbon->GetQuickAccessControls();
        for (int i = 0; i < quick->GetCount(); i++)
            ids.push_back(quick->GetAt(i)->GetID());
        return ids;
    }

    // Right-clicks the control (client point of the bar that shows it) and lets the watch answer
    // the menu; true once the menu was seen and has closed again.
    bool RightClickAndAnswer(CXTPCommandBar* bar, CPoint client, bool chooseFirst)
    {
        keeping->Forget();
        g_menuSeen = false;
        g_chooseFirstLine = chooseFirst;
        g_shownLines.clear();
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, WatchContextMenu);
        const bool clicked = ClickClient(bar->GetSafeHwnd(), client, MouseButton::Right);
        const bool done = clicked && PumpUntil([this] {
            return g_menuSeen && keeping->lastMenu && !keeping->lastMenu->GetSafeHwnd();
        });
        ::KillTimer(nullptr, timer);
        return done;
    }

    static constexpr const wchar_t* offeredCaptions[4] = {L"Save", L"Undo", L"Redo", L"Print"};
    CMenuKeepingRibbonBar* keeping = nullptr;   // not owned: the ribbon
    CXTPCommandBars* commandBars = nullptr;
    CXTPRibbonTab* home = nullptr;
    CXTPRibbonGroup* clipboard = nullptr;
    CXTPRibbonGroup* font = nullptr;
    CXTPRibbonGroup* wide = nullptr;
    CXTPControl* paste = nullptr;
    CXTPControl* small[6] = {};
};

// ---- the context menu's lines ------------------------------------------------------------------------

// Which lines of menu 9602 show and work, by the control and the toolbar's settings.
TEST_F(RibbonQuickAccessTest, ContextMenuLinesFollowTheControlAndTheToolbar)
{
    Show();
    struct Case {
        const char* name;
        std::function<CXTPControl*()> setUp;
        bool remove, add, addEnabled, customize, below, above, minimizeChecked;
    };
    CXTPControl* pasteOnToolbar = nullptr;
    const Case cases[] = {
        {"a group control", [&] { return paste; }, false, true, true, true, true, false, false},
        {"a group control already on the toolbar",
         [&] {
             pasteOnToolbar = ribbon->AddQuickAccessCopy(paste);
             return paste;
         },
         false, true, false, true, true, false, false},
        {"the same with duplicates allowed",
         [&] {
             ribbon->m_bAllowQuickAccessDuplicates = TRUE;
             return paste;
         },
         false, true, true, true, true, false, false},
        {"a quick-access command", [&] { return ribbon->GetQuickAccessControls()->GetAt(0); }, true, false, false, true,
         true, false, false},
        {"a temporary control",
         [&] {
             small[0]->SetTemporary(TRUE);
             return small[0];
         },
         false, false, false, true, true, false, false},
        {"a toolbar below a minimised ribbon",
         [&] {
             ribbon->SetQuickAccessBelow(TRUE);
             ribbon->SetMinimized(TRUE);
             return small[1];
         },
         false, true, true, true, false, true, true},
    };
    for (const Case& c : cases) {
        CXTPControl* control = c.setUp();
        CXTPPopupBar* menu = ribbon->CreateContextMenu(control);
        ASSERT_NE(nullptr, menu) << c.name;
        const std::vector<LineState> lines = LinesOf(menu);
        EXPECT_EQ(c.remove, IsVisibleLine(lines, kRemove)) << c.name;
        EXPECT_EQ(c.add, IsVisibleLine(lines, kAdd)) << c.name;
        if (c.add) {
            EXPECT_EQ(c.addEnabled, Line(lines, kAdd)->enabled) << c.name;
        }
        EXPECT_EQ(c.customize, IsVisibleLine(lines, kCustomize)) << c.name;
        EXPECT_EQ(c.below, IsVisibleLine(lines, kBelow)) << c.name;
        EXPECT_EQ(c.above, IsVisibleLine(lines, kAbove)) << c.name;
        ASSERT_TRUE(IsVisibleLine(lines, kMinimize)) << c.name;
        EXPECT_EQ(c.minimizeChecked, Line(lines, kMinimize)->checked) << c.name;
        // The toolbars list begins a group after the two quick-access lines.
        EXPECT_EQ(0xE800, menu->GetControl(2)->GetID()) << c.name;
        EXPECT_TRUE(menu->GetControl(2)->GetBeginGroup()) << c.name;
        menu->InternalRelease();
    }
    ASSERT_NE(nullptr, pasteOnToolbar);
    EXPECT_EQ(paste->GetID(), pasteOnToolbar->GetID());

    // A toolbar whose commands are fixed offers neither line, and "Customize" only where the
    // command bars can be customised.
    ribbon->m_bAllowQuickAccessCustomization = FALSE;
    CXTPPopupBar* fixed = ribbon->CreateContextMenu(small[2]);
    ASSERT_NE(nullptr, fixed);
    const std::vector<LineState> lines = LinesOf(fixed);
    EXPECT_FALSE(IsVisibleLine(lines, kRemove));
    EXPECT_FALSE(IsVisibleLine(lines, kAdd));
    CXTPControl* customize = fixed->GetControls()->FindControlById(kCustomize);
    ASSERT_NE(nullptr, customize);
    if (commandBars->IsCustomizeAvail()) {
        EXPECT_STREQ(L"Customize", static_cast<const wchar_t*>(customize->GetCaption()));
    } else {
        EXPECT_FALSE(customize->IsVisible());
    }
    fixed->InternalRelease();

    // Without the toolbar the menu is the command bars' list of toolbars.
    ribbon->ShowQuickAccess(FALSE);
    CXTPPopupBar* toolbars = ribbon->CreateContextMenu(small[2]);
    ASSERT_NE(nullptr, toolbars);
    ASSERT_EQ(1, toolbars->GetControlCount());
    EXPECT_EQ(0xE800, toolbars->GetControl(0)->GetID());
    toolbars->InternalRelease();
}

// A right click on a group control shows the menu with "Add" first; choosing it puts a copy of the
// control at the end of the toolbar, on the bar and in the caption strip. A right click on that
// copy offers "Remove", which takes it off again.
TEST_F(RibbonQuickAccessTest, RightClickAddsAGroupControlAndRemovesItAgain)
{
    Show();
    const std::vector<int> before = QuickAccessIds();
    ASSERT_TRUE(RightClickAndAnswer(ribbon, paste->GetRect().CenterPoint(), true)) << "no menu for the control";
    EXPECT_FALSE(IsVisibleLine(g_shownLines, kRemove));
    ASSERT_TRUE(IsVisibleLine(g_shownLines, kAdd));
    EXPECT_TRUE(Line(g_shownLines, kAdd)->enabled);

    std::vector<int> expected = before;
    expected.push_back(paste->GetID());
    ASSERT_TRUE(PumpUntil([&] { return QuickAccessIds() == expected; })) << "Add appended nothing";
    CXTPControl* copy = ribbon->GetQuickAccessControls()->GetAt(static_cast<int>(before.size()));
    EXPECT_NE(paste, copy);
    EXPECT_FALSE(copy->IsTemporary()) << "an added command is kept with the bar's state";
    EXPECT_EQ(nullptr, copy->GetRibbonGroup());
    EXPECT_EQ(copy, ribbon->GetControl(copy->GetIndex())) << "the command sits on the bar at its index";
    Relayout();
    ASSERT_TRUE(copy->IsVisible());
    CRect band = ribbon->GetQuickAccessRect();
    EXPECT_TRUE(band.PtInRect(copy->GetRect().CenterPoint()));
    EXPECT_EQ(static_cast<CXTPControl*>(paste), ribbon->GetControls()->HitTest(paste->GetRect().CenterPoint()));

    ASSERT_TRUE(RightClickAndAnswer(ribbon, copy->GetRect().CenterPoint(), true)) << "no menu for the command";
    EXPECT_TRUE(IsVisibleLine(g_shownLines, kRemove));
    EXPECT_FALSE(IsVisibleLine(g_shownLines, kAdd));
    ASSERT_TRUE(PumpUntil([&] { return QuickAccessIds() == before; })) << "Remove left the command";
    int withPasteId = 0;
    for (int i = 0; i < ribbon->GetControlCount(); i++)
        withPasteId += ribbon->GetControl(i)->GetID() == paste->GetID() ? 1 : 0;
    EXPECT_EQ(1, withPasteId) << "a copy stayed on the bar";
}

// The quick-access commands sit among the ribbon's controls: removing one there takes it off the
// toolbar, and removing all the ribbon's controls empties the toolbar; the fixed controls stay,
// and the commands the customize menu offers are still offered.
TEST_F(RibbonQuickAccessTest, RemovingTheRibbonsControlsTakesTheQuickAccessCommandsOff)
{
    CXTPRibbonQuickAccessControls* quick = ribbon->GetQuickAccessControls();
    ASSERT_EQ((std::vector<int>{ID_RIBBON_QUICK_FIRST, ID_RIBBON_QUICK_FIRST + 1, ID_RIBBON_QUICK_FIRST + 2}),
              QuickAccessIds());
    CXTPControl* undo = quick->GetAt(1);
    ASSERT_EQ(undo, ribbon->GetControl(undo->GetIndex())) << "the command sits on the bar";
    const int barCount = ribbon->GetControlCount();
    ribbon->GetControls()->Remove(undo);
    EXPECT_EQ((std::vector<int>{ID_RIBBON_QUICK_FIRST, ID_RIBBON_QUICK_FIRST + 2}), QuickAccessIds());
    EXPECT_EQ(barCount - 1, ribbon->GetControlCount());
    for (int i = 0; i < ribbon->GetControlCount(); i++)
        EXPECT_NE(ID_RIBBON_QUICK_FIRST + 1, ribbon->GetControl(i)->GetID()) << "still on the bar at " << i;

    ribbon->GetControls()->RemoveAll();
    EXPECT_TRUE(QuickAccessIds().empty());
    EXPECT_NE(-1, ribbon->GetControlQuickAccess()->GetIndex()) << "the customize button is fixed";
    EXPECT_NE(-1, ribbon->GetControlQuickAccessMore()->GetIndex()) << "the more button is fixed";
    EXPECT_NE(-1, static_cast<CXTPControl*>(ribbon->GetControlTab())->GetIndex()) << "the tab strip is fixed";
    EXPECT_NE(-1, clipboard->GetControlGroupPopup()->GetIndex()) << "a group's popup button is fixed";
    for (int i = 0; i < ribbon->GetControlCount(); i++)
        EXPECT_FALSE(ribbon->GetControl(i)->GetID() >= ID_RIBBON_QUICK_FIRST &&
                     ribbon->GetControl(i)->GetID() < ID_RIBBON_QUICK_FIRST + 4)
            << "a command stayed on the bar at " << i;
    ASSERT_NE(nullptr, quick->GetOriginalControls());
    EXPECT_EQ(4, quick->GetOriginalControls()->GetCount());
    Relayout();
}

// A right click inside a collapsed group's popup shows the menu for the popup's copy of the
// control; "Add" ends every tracking, which closes the popup, and still adds the command.
TEST_F(RibbonQuickAccessTest, RightClickInsideAGroupPopupAddsTheControl)
{
    CXTPRibbonTab* insert = ribbon->GetTab(1);
    CXTPRibbonGroup* last = nullptr;
    for (int g = 0; g < 5; g++) {
        last = insert->GetGroups()->Add(L"Pages", 201 + g);
        for (int i = 0; i < 3; i++)
            AddLargeButton(last, 10 + g * 3 + i)->SetCaption(L"Cover");
    }
    ribbon->SetSelectedTab(insert);
    for (int width = 900; width >= 300 && !last->IsReduced(); width -= 20) {
        frame->SetWindowPos(nullptr, 0, 0, width, 600, SWP_NOZORDER | SWP_NOMOVE);
        Relayout();
    }
    ASSERT_TRUE(last->IsReduced()) << "no width collapsed the group";
    Show();
    CXTPControl* target = last->GetAt(1);
    CXTPRibbonGroupControlPopup* button = last->GetControlGroupPopup();
    ASSERT_TRUE(ClickClient(ribbon->GetSafeHwnd(), button->GetRect().CenterPoint()));
    ASSERT_TRUE(PumpUntil([&] { return button->GetSubBar() && button->GetSubBar()->IsTrackingMode(); }))
        << "the group's popup did not open";
    auto* popup = dynamic_cast<CXTPRibbonGroupPopupToolBar*>(button->GetSubBar());
    ASSERT_NE(nullptr, popup);
    CXTPControl* inPopup = popup->GetGroup()->GetAt(1);
    ASSERT_NE(nullptr, inPopup);
    ASSERT_NE(target, inPopup);
    const int ribbonControls = ribbon->GetControlCount();

    std::vector<int> expected = QuickAccessIds();
    expected.push_back(target->GetID());
    ASSERT_TRUE(RightClickAndAnswer(popup, inPopup->GetRect().CenterPoint(), true)) << "no menu inside the popup";
    EXPECT_TRUE(IsVisibleLine(g_shownLines, kAdd));
    ASSERT_TRUE(PumpUntil([&] { return QuickAccessIds() == expected && !ribbon->IsTrackingMode(); }))
        << "Add appended nothing";
    EXPECT_FALSE(popup->IsTrackingMode());
    // The ribbon's controls are as they were, plus the command.
    EXPECT_EQ(ribbonControls + 1, ribbon->GetControlCount());
}

// A command the user added is kept with the bar's state: it comes back, on the bar again, when the
// state loads (a temporary one would be lost at the next start and could not be removed).
TEST_F(RibbonQuickAccessTest, AddedCommandIsKeptWithTheSavedState)
{
    Show();
    ASSERT_NE(nullptr, ribbon->AddQuickAccessCopy(paste));
    const std::vector<int> saved = QuickAccessIds();
    const CString state = SaveRibbonState(ribbon);
    ribbon->GetQuickAccessControls()->RemoveAll();
    ASSERT_TRUE(QuickAccessIds().empty());
    ASSERT_TRUE(LoadRibbonState(ribbon, state));
    EXPECT_EQ(saved, QuickAccessIds());
    CXTPRibbonQuickAccessControls* quick = ribbon->GetQuickAccessControls();
    for (int i = 0; i < quick->GetCount(); i++) {
        CXTPControl* command = quick->GetAt(i);
        EXPECT_EQ(command, ribbon->GetControl(command->GetIndex())) << i;
        EXPECT_EQ(static_cast<CXTPControls*>(quick), command->GetControls()) << i;
    }
}

// A button that counts how many of its kind are alive.
class CCountedButton : public CXTPControlButton {
public:
    static int alive;
    CCountedButton() { ++alive; }
    ~CCountedButton() override { --alive; }
};
int CCountedButton::alive = 0;

// The "Add" line holds the control it was made for: the popup that showed the control may go (ending
// the tracking releases it) before the command runs, and the copy is still made from the control.
TEST_F(RibbonQuickAccessTest, AddLineKeepsItsControlWhenThePopupGoes)
{
    Show();
    auto* holder = new CXTPPopupBar;
    holder->SetCommandBars(commandBars);
    CXTPControl* lone = holder->GetControls()->AddPrepared(new CCountedButton, ID_RIBBON_SMALL_FIRST + 40, L"");
    lone->SetCaption(L"Lone");
    ASSERT_EQ(1, CCountedButton::alive);

    CXTPPopupBar* menu = ribbon->CreateContextMenu(lone);
    ASSERT_NE(nullptr, menu);
    holder->InternalRelease();
    EXPECT_EQ(1, CCountedButton::alive) << "the menu's line lets its control go";

    CXTPControl* add = menu->GetControls()->FindControlById(kAdd);
    ASSERT_NE(nullptr, add);
    ASSERT_TRUE(add->IsVisible());
    EXPECT_EQ(1, SendControlNotification(add, ribbon, XTP_CN_EXECUTE));
    CXTPRibbonQuickAccessControls* quick = ribbon->GetQuickAccessControls();
    CXTPControl* copy = quick->GetAt(quick->GetCount() - 1);
    EXPECT_EQ(ID_RIBBON_SMALL_FIRST + 40, copy->GetID());
    EXPECT_STREQ(L"Lone", static_cast<const wchar_t*>(copy->GetCaption()));
    menu->InternalRelease();
    keeping->Forget();
    // The control went with the menu; the copy (of the class the runtime information names) stays.
    EXPECT_EQ(0, CCountedButton::alive);
    EXPECT_EQ(copy, quick->GetAt(quick->GetCount() - 1));
}

// ---- the customize button -------------------------------------------------------------------------

// The customize button's menu lists every offered command, checked when it is on the toolbar;
// choosing an unchecked one adds it, a checked one removes it.
TEST_F(RibbonQuickAccessTest, CustomizeButtonTogglesOfferedCommands)
{
    Show();
    CXTPControl* button = ribbon->GetControlQuickAccess();
    const CSize size = button->GetRect().Size();
    const int height = ribbon->GetOwnerPaintManager()->GetControlHeight();
    EXPECT_EQ(CSize(height * 13 / 22, height), size);

    auto openMenu = [&]() -> CXTPCommandBar* {
        if (!ClickClient(ribbon->GetSafeHwnd(), button->GetRect().CenterPoint()))
            return nullptr;
        if (!PumpUntil([&] { return button->GetSubBar() && button->GetSubBar()->IsTrackingMode(); }))
            return nullptr;
        return button->GetSubBar();
    };
    CXTPCommandBar* menu = openMenu();
    ASSERT_NE(nullptr, menu) << "the customize menu did not open";
    // The header, the toolbars list, the four commands in order, checked as on the toolbar.
    CXTPControl* header = menu->GetControls()->FindControlById(XTP_ID_RIBBONCUSTOMIZE_LABEL);
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(xtpControlLabel, header->GetType());
    EXPECT_TRUE(header->GetDefaultItem());
    EXPECT_EQ(0xE800, menu->GetControl(0)->GetID());
    std::vector<CXTPControl*> lines;
    for (int i = 0; i < menu->GetControlCount(); i++)
        if (dynamic_cast<CXTPRibbonBar::CControlQuickAccessCommand*>(menu->GetControl(i)))
            lines.push_back(menu->GetControl(i));
    ASSERT_EQ(4u, lines.size());
    for (int i = 0; i < 4; i++) {
        EXPECT_STREQ(offeredCaptions[i], static_cast<const wchar_t*>(lines[i]->GetCaption()));
        EXPECT_EQ(i < 3, lines[i]->GetChecked() != 0) << i;
    }
    EXPECT_EQ(nullptr, menu->GetControls()->FindControlById(XTP_ID_RIBBONCUSTOMIZE_MORE)) << "9616 runs as 9607";
    EXPECT_NE(nullptr, menu->GetControls()->FindControlById(kCustomize));

    ASSERT_TRUE(ClickClient(menu->GetSafeHwnd(), lines[3]->GetRect().CenterPoint()));
    const std::vector<int> all = {ID_RIBBON_QUICK_FIRST, ID_RIBBON_QUICK_FIRST + 1, ID_RIBBON_QUICK_FIRST + 2,
                                  ID_RIBBON_QUICK_FIRST + 3};
    ASSERT_TRUE(PumpUntil([&] { return QuickAccessIds() == all && !ribbon->IsTrackingMode(); }))
        << "the unchecked command was not added";
    EXPECT_TRUE(frame->commands.empty()) << "choosing a line runs no command";

    menu = openMenu();
    ASSERT_NE(nullptr, menu) << "the customize menu did not open again";
    CXTPControl* first = nullptr;
    for (int i = 0; i < menu->GetControlCount() && !first; i++)
        if (dynamic_cast<CXTPRibbonBar::CControlQuickAccessCommand*>(menu->GetControl(i)))
            first = menu->GetControl(i);
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(first->GetChecked());
    ASSERT_TRUE(ClickClient(menu->GetSafeHwnd(), first->GetRect().CenterPoint()));
    const std::vector<int> rest(all.begin() + 1, all.end());
    ASSERT_TRUE(PumpUntil([&] { return QuickAccessIds() == rest && !ribbon->IsTrackingMode(); }))
        << "the checked command was not removed";
}

// Asked to open again while its menu is still on the screen (tracking), the customize button keeps
// that menu: making a fresh one would let go of the menu the user is in, and free it under its
// own window.
TEST_F(RibbonQuickAccessTest, Bug_OpeningAgainKeepsTheMenuStillTracking)
{
    Show();
    CXTPControlPopup* button = dynamic_cast<CXTPControlPopup*>(ribbon->GetControlQuickAccess());
    ASSERT_NE(nullptr, button);
    ASSERT_TRUE(ClickClient(ribbon->GetSafeHwnd(), button->GetRect().CenterPoint()));
    ASSERT_TRUE(PumpUntil([&] { return button->GetSubBar() && button->GetSubBar()->IsTrackingMode(); }));
    CXTPCommandBar* menu = button->GetSubBar();
    button->SetPopupOpen(TRUE);
    testsupport::PumpPending();
    EXPECT_EQ(menu, button->GetSubBar()) << "the menu the user is in was replaced";
    EXPECT_TRUE(menu->IsTrackingMode());
    // Esc closes the menu, and a second one the ribbon's keyboard tracking that the first leaves.
    ASSERT_TRUE(testsupport::PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(PumpUntil([&] { return !menu->IsTrackingMode(); })) << "the menu no longer closes";
    ASSERT_TRUE(testsupport::PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(PumpUntil([&] { return !ribbon->IsTrackingMode(); }));
}

// Moving the toolbar below or above the ribbon (commands 9608 and 9610) ends the tracking of every
// bar of the frame, not only the ribbon's.
TEST_F(RibbonQuickAccessTest, MovingTheToolbarEndsEveryBarsTracking)
{
    CXTPToolBar* other = commandBars->CreateToolBar(L"Other", xtpBarTop);
    ASSERT_NE(nullptr, other);
    other->GetControls()->Add(xtpControlButton, ID_RIBBON_QUICK_FIRST + 20)->SetCaption(L"Other");
    Show();
    const struct {
        const char* name;
        UINT command;
        BOOL below;
    } rows[] = {{"below", XTP_ID_RIBBON_QUICKACCESS_BELOW, TRUE}, {"above", XTP_ID_RIBBON_QUICKACCESS_ABOVE, FALSE}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(other->SetTrackingState(1, TRUE, TRUE));
        ASSERT_TRUE(other->IsTrackingMode());
        ribbon->SendMessage(WM_COMMAND, row.command);
        EXPECT_FALSE(other->IsTrackingMode()) << "the other toolbar still tracks";
        EXPECT_FALSE(ribbon->IsTrackingMode());
        EXPECT_EQ(0, XTPMouseManager()->GetTrackedCount());
        EXPECT_EQ(row.below, ribbon->IsQuickAccessBelowRibbon());
        other->SetTrackingState(0);
    }
}

// Bug: with the toolbar above the ribbon of a frame the ribbon does not paint, the context
// headers began 2 pixels after the toolbar's last command, over the customize button that stands
// there (or the more button in its place once commands overflow), and a click on that button
// selected the header's first tab instead. The headers begin after the customize button's width
// + 2, or 12 pixels after the last command when the customize button is hidden.
TEST_F(RibbonQuickAccessTest, Bug_ContextHeadersLeaveTheCustomizeAndMoreButtonsClickable)
{
    ribbon->AddTab(L"Design", 3)->SetContextTab(1, L"Table Tools");
    ribbon->AddTab(L"Layout", 4)->SetContextTab(1, L"Table Tools");
    // Enough commands to overflow a narrow frame.
    for (int i = 10; i < 19; i++)
        ribbon->GetQuickAccessControls()->Add(xtpControlButton, ID_RIBBON_QUICK_FIRST + i);
    Show();
    ASSERT_FALSE(ribbon->GetFrameHook());
    ASSERT_TRUE(ribbon->IsCaptionVisible());
    ASSERT_FALSE(ribbon->IsQuickAccessBelowRibbon());
    CXTPControl* customize = ribbon->GetControlQuickAccess();
    CXTPControl* more = ribbon->GetControlQuickAccessMore();
    const struct {
        const char* name;
        int frameWidth;
        BOOL overflow;    // the more button stands in the customize button's place
    } rows[] = {{"every command shown", 1000, FALSE}, {"commands overflow", 340, TRUE}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ribbon->SetSelectedTab(home);
        frame->SetWindowPos(nullptr, 0, 0, row.frameWidth, 600, SWP_NOZORDER | SWP_NOMOVE);
        Relayout();
        ASSERT_EQ(row.overflow, (customize->GetHideFlags() & xtpHideWrap) != 0);
        ASSERT_EQ(row.overflow, !(more->GetHideFlags() & xtpHideWrap));
        ASSERT_EQ(1, ribbon->GetContextHeaders()->GetCount());
        const CRect header = ribbon->GetContextHeaders()->GetAt(0)->m_rcRect;
        const CRect band = ribbon->GetQuickAccessRect();
        CXTPControl* button = row.overflow ? more : customize;
        const CRect buttonRect = button->GetRect();
        ASSERT_GE(buttonRect.left, band.right) << "the button stands after the band's last command";
        // (the header would lie further right of its own accord: the tabs of its run are not there)
        const int expectedLeft = row.overflow ? band.right + 12 : band.right + customize->GetRect().Width() + 2;
        EXPECT_EQ(expectedLeft, header.left);

        // A real click on the part of the button that the header leaves free opens its popup.
        const int right = std::min(static_cast<int>(buttonRect.right), expectedLeft);
        ASSERT_LT(buttonRect.left, right);
        ASSERT_TRUE(ClickClient(ribbon->GetSafeHwnd(), CPoint((buttonRect.left + right) / 2, buttonRect.CenterPoint().y)));
        auto popupTracks = [button] { return button->GetSubBar() && button->GetSubBar()->IsTrackingMode(); };
        EXPECT_TRUE(PumpUntil(popupTracks)) << "the button's popup did not open";
        EXPECT_EQ(home, ribbon->GetSelectedTab()) << "the click selected the header's tab";
        CXTPCommandBars::EndAllTracking();
        ASSERT_TRUE(PumpUntil([&] { return !popupTracks(); }));
    }
}

// ---- the more button -----------------------------------------------------------------------------------

// When the commands do not fit, the more button's popup lists exactly the hidden ones, in order,
// then the customize button.
TEST_F(RibbonQuickAccessTest, MoreButtonListsTheHiddenCommandsThenCustomize)
{
    CXTPRibbonQuickAccessControls* quick = ribbon->GetQuickAccessControls();
    for (int i = 4; i < 40; i++)
        quick->Add(xtpControlButton, ID_RIBBON_QUICK_FIRST + i);
    frame->SetWindowPos(nullptr, 0, 0, 600, 600, SWP_NOZORDER | SWP_NOMOVE);
    Show();
    std::vector<int> hidden;
    for (int i = 0; i < quick->GetCount(); i++)
        if (quick->GetAt(i)->GetHideFlags() & xtpHideWrap)
            hidden.push_back(quick->GetAt(i)->GetID());
    ASSERT_FALSE(hidden.empty()) << "every command fitted";
    ASSERT_LT(hidden.size(), static_cast<size_t>(quick->GetCount())) << "no command fitted";
    // A command the user hid is no command that did not fit.
    quick->GetAt(quick->GetCount() - 1)->SetVisible(FALSE);
    hidden.pop_back();

    CXTPControl* more = ribbon->GetControlQuickAccessMore();
    ASSERT_TRUE(more->IsVisible());
    const int height = ribbon->GetOwnerPaintManager()->GetControlHeight();
    EXPECT_EQ(CSize(height * 13 / 22, height), more->GetRect().Size());
    ASSERT_TRUE(ClickClient(ribbon->GetSafeHwnd(), more->GetRect().CenterPoint()));
    ASSERT_TRUE(PumpUntil([&] { return more->GetSubBar() && more->GetSubBar()->IsTrackingMode(); }))
        << "the more popup did not open";
    auto* popup = dynamic_cast<CXTPRibbonBarMorePopupToolBar*>(more->GetSubBar());
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(300, popup->GetMRUWidth());
    EXPECT_EQ(ribbon, GetRibbonBar(popup->GetControl(0)));
    std::vector<int> listed;
    for (int i = 0; i < popup->GetControlCount(); i++) {
        EXPECT_TRUE(popup->GetControl(i)->IsVisible()) << i;
        listed.push_back(popup->GetControl(i)->GetID());
    }
    std::vector<int> expected = hidden;
    expected.push_back(XTP_ID_RIBBONCUSTOMIZE_QUICKACCESS);
    EXPECT_EQ(expected, listed);
    EXPECT_NE(nullptr, dynamic_cast<CXTPRibbonBarControlQuickAccessPopup*>(popup->GetControl(popup->GetControlCount() - 1)));

    ASSERT_TRUE(PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(PumpUntil([&] { return !popup->GetSafeHwnd(); }));
}

// ---- customize drops -------------------------------------------------------------------------------------

// A control dragged over the ribbon shows its marker where it would go, and the drop puts a copy
// there: beside the nearest control of the group's row, at a group's end on its empty area, nowhere
// on the quick-access toolbar, right-aligned in the tab row after the tab strip. Dropped on its own place after a neighbour, a control begins a group
// and stays.
TEST_F(RibbonQuickAccessTest, CustomizeDropPlacesTheControlAtItsMarker)
{
    ribbon->SetCustomizable(TRUE);
    Show();
    auto* source = new CXTPControlButton;
    source->SetID(ID_RIBBON_SMALL_FIRST + 30);
    source->SetCaption(L"Dropped");
    CXTPReferenceHold<CXTPControl> hold(source);
    source->InternalRelease();

    const CRect right = small[1]->GetRect();
    const CPoint afterSmall(right.right - 2, right.CenterPoint().y);
    EXPECT_NE(0, ribbon->OnCustomizeDragEnter(source, afterSmall));
    EXPECT_EQ(CRect(right.right - 6, right.top, right.right, right.bottom), ribbon->GetInsertionMarker());
    int effect = xtpDropCopy;
    ribbon->OnCustomizeDrop(source, effect, afterSmall, afterSmall);
    ASSERT_EQ(7, font->GetCount());
    CXTPControl* dropped = font->GetAt(font->IndexOf(small[1]) + 1);
    EXPECT_EQ(source->GetID(), dropped->GetID());
    EXPECT_NE(static_cast<CXTPControl*>(source), dropped);
    EXPECT_EQ(dropped, commandBars->GetCustomizeSelection());
    EXPECT_TRUE(ribbon->GetInsertionMarker().IsRectEmpty());

    // The empty area right of the wide group's control: the group's end.
    const CRect group = wide->GetRect();
    const CPoint empty(group.right - 10, wide->GetAt(0)->GetRect().bottom + 4);
    ASSERT_LT(empty.y, wide->GetCaptionRect().top);
    ASSERT_EQ(nullptr, ribbon->GetControls()->HitTest(empty));
    EXPECT_NE(0, ribbon->OnCustomizeDragOver(source, empty));
    EXPECT_EQ(CRect(group.left + 2, group.top + 2, group.left + 8, group.top + 22), ribbon->GetInsertionMarker());
    ribbon->OnCustomizeDrop(source, effect, empty, empty);
    ASSERT_EQ(2, wide->GetCount());
    EXPECT_EQ(source->GetID(), wide->GetAt(1)->GetID());

    // The quick-access toolbar takes no drops.
    CXTPControl* command = ribbon->GetQuickAccessControls()->GetAt(0);
    const std::vector<int> commands = QuickAccessIds();
    const int count = ribbon->GetControlCount();
    const CPoint onToolbar = command->GetRect().CenterPoint();
    ribbon->OnCustomizeDragOver(source, onToolbar);
    EXPECT_TRUE(ribbon->GetInsertionMarker().IsRectEmpty());
    ribbon->OnCustomizeDrop(source, effect, onToolbar, onToolbar);
    EXPECT_EQ(commands, QuickAccessIds());
    EXPECT_EQ(count, ribbon->GetControlCount());

    // Right after the tab strip: the control stands at the right end of the tab row.
    const CRect tabRow = ribbon->GetTabControlRect();
    const CPoint rightOfTabs(tabRow.right - 4, tabRow.CenterPoint().y);
    EXPECT_NE(0, ribbon->OnCustomizeDragOver(source, rightOfTabs));
    ribbon->OnCustomizeDrop(source, effect, rightOfTabs, rightOfTabs);
    const int tabIndex = static_cast<CXTPControl*>(ribbon->GetControlTab())->GetIndex();
    CXTPControl* inTabRow = ribbon->GetControl(tabIndex + 1);
    ASSERT_NE(nullptr, inTabRow);
    EXPECT_EQ(source->GetID(), inTabRow->GetID());
    EXPECT_TRUE(inTabRow->GetFlags() & xtpFlagRightAlign);
    EXPECT_EQ(nullptr, inTabRow->GetRibbonGroup());

    // Its own place, dragged past a neighbour: it begins a group and is not moved away.
    Relayout();
    CXTPControl* own = small[3];
    const CRect ownRect = own->GetRect();
    const CPoint end(ownRect.right - 1, ownRect.CenterPoint().y);
    ASSERT_FALSE(own->GetBeginGroup());
    effect = xtpDropMove;
    ribbon->OnCustomizeDrop(own, effect, CPoint(end.x - 10, end.y), end);
    EXPECT_TRUE(own->GetBeginGroup());
    EXPECT_EQ(xtpDropCancelled, effect) << "a move would take the control off its own place";
    EXPECT_EQ(font, own->GetRibbonGroup());
}

// Bug: the quick-access copy of a collapsed group's button pointed at the group; once the group
// went (removed, with its tab, or replaced by a state loaded while the ribbon shows) every layout
// and command update read the freed group. The copy finds its group by id: with none left it is
// a plain button.
TEST_F(RibbonQuickAccessTest, Bug_TheCopyOfACollapsedGroupsButtonOutlivesItsGroup)
{
    struct Case {
        const char* name;
        std::function<void(CXTPRibbonTab*, CXTPRibbonGroup*)> remove;
        bool groupComesBack;
    };
    CString saved;
    const Case cases[] = {
        {"the group removed", [](CXTPRibbonTab* tab, CXTPRibbonGroup* group) { tab->GetGroups()->Remove(group->GetIndex()); },
         false},
        {"its tab removed", [](CXTPRibbonTab* tab, CXTPRibbonGroup*) { tab->Remove(); }, false},
        {"the saved state loaded", [&](CXTPRibbonTab*, CXTPRibbonGroup*) { ASSERT_TRUE(LoadRibbonState(ribbon, saved)); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->SetWindowPos(nullptr, 0, 0, 1000, 600, SWP_NOZORDER | SWP_NOMOVE);
        CXTPRibbonTab* pages = ribbon->AddTab(L"&Pages", 3);
        CXTPRibbonGroup* last = nullptr;
        for (int g = 0; g < 5; g++) {
            last = pages->GetGroups()->Add(L"Pages", 301 + g);
            for (int i = 0; i < 3; i++)
                AddLargeButton(last, 10 + g * 3 + i)->SetCaption(L"Cover");
        }
        ribbon->SetSelectedTab(pages);
        for (int width = 900; width >= 300 && !last->IsReduced(); width -= 20) {
            frame->SetWindowPos(nullptr, 0, 0, width, 600, SWP_NOZORDER | SWP_NOMOVE);
            Relayout();
        }
        ASSERT_TRUE(last->IsReduced()) << "no width collapsed the group";
        auto* copy = dynamic_cast<CXTPRibbonGroupControlPopup*>(ribbon->AddQuickAccessCopy(last->GetControlGroupPopup()));
        ASSERT_NE(nullptr, copy);
        const int id = copy->GetID();
        EXPECT_EQ(last, copy->GetTargetGroup());
        saved = SaveRibbonState(ribbon);
        Show();

        c.remove(pages, last);
        Relayout();
        ribbon->OnIdleUpdate();
        ::RedrawWindow(ribbon->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        testsupport::PumpPending();

        // (a loaded state brings its own copy)
        CXTPRibbonQuickAccessControls* quick = ribbon->GetQuickAccessControls();
        CXTPRibbonGroupControlPopup* shown = nullptr;
        for (int i = 0; i < quick->GetCount(); i++)
            if (quick->GetAt(i)->GetID() == id)
                shown = dynamic_cast<CXTPRibbonGroupControlPopup*>(quick->GetAt(i));
        ASSERT_NE(nullptr, shown) << "the copy left the quick-access toolbar";
        CXTPRibbonGroup* group = shown->GetTargetGroup();
        if (c.groupComesBack) {
            // The copy loaded with the state finds the loaded group of its id, as a copy does.
            ASSERT_NE(nullptr, ribbon->FindGroup(id)) << "the loaded state has no group of the copy's id";
            EXPECT_EQ(ribbon->FindGroup(id), group);
        } else {
            EXPECT_EQ(nullptr, group);
            EXPECT_TRUE(shown->IsVisible()) << "a copy without its group is a plain button";
        }
        ribbon->RemoveQuickAccessCommand(shown);
        for (int t = ribbon->GetTabCount(); t-- > 0;)
            if (ribbon->GetTab(t)->GetID() == 3)
                ribbon->GetTab(t)->Remove();
        Relayout();
    }
}

// Bug: the quick-access copy of a collapsed group's button found its group by id alone, so of
// two groups that share an id it opened (and drew) the first. The copy opens the group it was
// copied from; the other group of that id stays closed.
TEST_F(RibbonQuickAccessTest, Bug_TheCopyOfAGroupsButtonOpensItsOwnGroupOfTwoSharingAnId)
{
    CXTPRibbonTab* pages = ribbon->AddTab(L"&Pages", 3);
    constexpr int kSharedId = 301;
    CXTPRibbonGroup* first = nullptr;
    CXTPRibbonGroup* last = nullptr;
    for (int g = 0; g < 5; g++) {
        last = pages->GetGroups()->Add(g == 0 ? L"First" : L"Pages", g == 0 || g == 4 ? kSharedId : 302 + g);
        if (g == 0)
            first = last;
        for (int i = 0; i < 3; i++)
            AddLargeButton(last, 10 + g * 3 + i)->SetCaption(L"Cover");
    }
    last->SetCaption(L"Last");
    ribbon->SetSelectedTab(pages);
    for (int width = 900; width >= 300 && !last->IsReduced(); width -= 20) {
        frame->SetWindowPos(nullptr, 0, 0, width, 600, SWP_NOZORDER | SWP_NOMOVE);
        Relayout();
    }
    ASSERT_TRUE(last->IsReduced()) << "no width collapsed the group";
    auto* copy = dynamic_cast<CXTPRibbonGroupControlPopup*>(ribbon->AddQuickAccessCopy(last->GetControlGroupPopup()));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(last, copy->GetTargetGroup());
    ASSERT_EQ(first, ribbon->FindGroup(kSharedId)) << "the id alone names the first group";
    Show();
    ASSERT_TRUE(copy->IsVisible()) << "the copy has no room on the toolbar";

    ASSERT_TRUE(ClickClient(ribbon->GetSafeHwnd(), copy->GetRect().CenterPoint()));
    ASSERT_TRUE(PumpUntil([&] { return copy->GetSubBar() && copy->GetSubBar()->IsTrackingMode(); }))
        << "the copy's popup did not open";
    auto* popup = dynamic_cast<CXTPRibbonGroupPopupToolBar*>(copy->GetSubBar());
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(last, popup->GetSourceGroup()) << "the popup shows " << testsupport::Utf8(popup->GetSourceGroup()->GetCaption().GetString());
    EXPECT_STREQ(L"Last", popup->GetGroup()->GetCaption());
    CXTPCommandBars::EndAllTracking();
    testsupport::PumpPending();
}

}    // namespace

// ---- a site that changes the toolbar while a command leaves it ----

namespace {

// The frame's window procedure for the test below: answers the first deselection notice
// (0x2856 with no control) by taking the toolbar's first command off.
WNDPROC g_deselectOriginal = nullptr;
CXTPRibbonBar* g_deselectRibbon = nullptr;    // not owned
bool g_deselectAnswered = false;

LRESULT CALLBACK DeselectAnsweringProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == XTPWM_CONTROLSELECTED && wParam == 0 && !g_deselectAnswered && g_deselectRibbon) {
        g_deselectAnswered = true;
        CXTPRibbonQuickAccessControls* quick = g_deselectRibbon->GetQuickAccessControls();
        quick->Remove(quick->GetAt(0));
        return 0;
    }
    return ::CallWindowProcW(g_deselectOriginal, window, message, wParam, lParam);
}

}    // namespace

// Bug: a hot command leaving the toolbar is deselected first, which the site hears of; a site that
// took another command off in its answer moved the commands along, and the command found before
// the answer was taken out by its old index: its neighbour left the ribbon's controls instead,
// and the command stayed there after both its references were released.
TEST_F(RibbonQuickAccessTest, Bug_ACommandLeavesTheToolbarItselfWhenTheSiteTakesAnotherOffAsItIsDeselected)
{
    Show();
    CXTPRibbonQuickAccessControls* quick = ribbon->GetQuickAccessControls();
    ASSERT_EQ((std::vector<int>{ID_RIBBON_QUICK_FIRST, ID_RIBBON_QUICK_FIRST + 1, ID_RIBBON_QUICK_FIRST + 2}),
              QuickAccessIds());
    CXTPControl* leaving = quick->GetAt(2);
    // The pointer makes it hot.
    ASSERT_TRUE(testsupport::MovePointerTo([&] {
        POINT at = leaving->GetRect().CenterPoint();
        ::ClientToScreen(ribbon->GetSafeHwnd(), &at);
        return at;
    }()));
    ASSERT_TRUE(PumpUntil([&] { return ribbon->GetHotIndex() == leaving->GetIndex(); })) << "the command never got hot";
    const HWND frameWindow = frame->GetSafeHwnd();
    g_deselectRibbon = ribbon;
    g_deselectAnswered = false;
    g_deselectOriginal = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(frameWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DeselectAnsweringProc)));
    quick->Remove(leaving);
    ::SetWindowLongPtrW(frameWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_deselectOriginal));
    g_deselectRibbon = nullptr;
    ASSERT_TRUE(g_deselectAnswered) << "the site never heard the deselection";

    EXPECT_EQ(std::vector<int>{ID_RIBBON_QUICK_FIRST + 1}, QuickAccessIds());
    std::map<int, int> onBar;
    for (int i = 0; i < ribbon->GetControlCount(); i++) {
        CXTPControl* control = ribbon->GetControl(i);
        ++onBar[control->GetID()];
        EXPECT_EQ(i, control->GetIndex()) << "control " << control->GetID() << " out of its place";
    }
    EXPECT_EQ(0, onBar[ID_RIBBON_QUICK_FIRST]) << "the command the site took off";
    EXPECT_EQ(1, onBar[ID_RIBBON_QUICK_FIRST + 1]) << "the neighbour left in its place";
    EXPECT_EQ(0, onBar[ID_RIBBON_QUICK_FIRST + 2]) << "the command that left stayed on the bar";
    Relayout();
    ParkPointer();
}
