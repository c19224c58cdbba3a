// Combo boxes on a toolbar of the sample's frame under real input: opening the list from the
// keyboard, first-letter selection in the list style, completion while typing, Escape giving back
// text and selection, the wheel on a focused combo, the pointer in the open list of a combo on a
// menu, the list's height, the list drawing the selected text, the combo's saved keys for each
// schema, the item list read from a damaged store, lists restored from a saved state or a reset
// that take keys before their first drop-down, and a site that takes the combo's toolbar or frame
// away while Escape closes the list.

#include "toolkit/commandbars/XTPControlComboBox.h"
#include "toolkit/commandbars/XTPControlPopup.h"
#include "toolkit/commandbars/XTPMouseManager.h"
#include "toolkit/commandbars/XTPToolBar.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPPropExchangeArchive.h"
#include "toolkit/foundation/XTPPropExchangeXMLNode.h"
#include "toolkit/themes/XTPPaintManager.h"

#include "BarTestSupport.h"

#include "tests/framework/window/AppPump.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// The test frame with a hand in the combo's notifications: onNote runs after each was recorded.
class CComboTestFrame : public CBarTestFrame {
public:
    std::function<void(UINT code)> onNote;

protected:
    LRESULT OnNote(WPARAM wParam, LPARAM lParam)
    {
        const LRESULT answer = OnControlNotify(wParam, lParam);
        const auto* record = reinterpret_cast<const NMXTPCONTROL*>(lParam);
        if (onNote)
            onNote(record ? record->hdr.code : 0u);
        return answer;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CComboTestFrame, CBarTestFrame)
    ON_MESSAGE(XTPWM_CONTROLNOTIFY, OnNote)
END_MESSAGE_MAP()

class ComboBoxTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenFrame()); }
    void OpenFrame()
    {
        frame = new CComboTestFrame;
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
        frame->SetWindowPos(nullptr, 100, 80, 640, 420, SWP_NOZORDER | SWP_SHOWWINDOW);
        commandBars = frame->GetCommandBars();
        ASSERT_NE(nullptr, commandBars);
        ASSERT_TRUE(BringToForeground(frame->m_hWnd));
    }
    void TearDown() override
    {
        ReleaseHeldButtons();
        if (frame && ::IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
        frame = nullptr;
        PumpPending();
    }
    // A combo with the items on a new toolbar at the top; editable or list style.
    CXTPControlComboBox* AddCombo(BOOL editable, std::initializer_list<const wchar_t*> items)
    {
        CXTPToolBar* bar = commandBars->CreateToolBar(L"Combos", xtpBarTop);
        auto* combo = static_cast<CXTPControlComboBox*>(bar->GetControls()->Add(xtpControlComboBox, ID_TEST_PLAIN));
        combo->SetWidth(160);
        combo->SetDropDownListStyle(editable);
        for (const wchar_t* item : items)
            combo->AddString(item);
        commandBars->RelayoutFrame(FALSE);
        PumpPending();
        return combo;
    }
    size_t NoteCount(UINT code) const
    {
        size_t count = 0;
        for (const CBarTestFrame::Event& event : frame->events)
            count += event.message == XTPWM_CONTROLNOTIFY && event.code == code;
        return count;
    }
    static HWND EditWindow(CXTPControlComboBox* combo)
    {
        return combo->GetEditCtrl() ? combo->GetEditCtrl()->GetSafeHwnd() : nullptr;
    }
    static HWND ListWindow(CXTPControlComboBox* combo)
    {
        return combo->GetComboList() ? combo->GetComboList()->GetSafeHwnd() : nullptr;
    }
    static bool ListShown(CXTPControlComboBox* combo)
    {
        const HWND list = ListWindow(combo);
        return combo->IsPopupOpen() && list && ::IsWindowVisible(list);
    }
    static std::pair<int, int> Selection(HWND window)
    {
        DWORD start = 0;
        DWORD end = 0;
        ::SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {static_cast<int>(start), static_cast<int>(end)};
    }
    // The combo's field on the screen (its rectangle on the toolbar).
    static POINT ScreenPointOf(CXTPControlComboBox* combo, int dx)
    {
        const CRect rect = combo->GetRect();
        POINT point = {rect.left + dx, rect.CenterPoint().y};
        ::ClientToScreen(combo->GetParent()->GetSafeHwnd(), &point);
        return point;
    }
    static bool Wheel(int delta)
    {
        INPUT input = {};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = MOUSEEVENTF_WHEEL;
        input.mi.mouseData = static_cast<DWORD>(delta);
        return ::SendInput(1, &input, sizeof(input)) == 1;
    }
    // Clicks into the text box of an editable combo and waits for the combo to take the focus.
    bool FocusEditable(CXTPControlComboBox* combo)
    {
        const HWND edit = EditWindow(combo);
        return edit && ClickCentre(edit) && PumpUntil([&] { return ::GetFocus() == edit && combo->IsFocused(); });
    }

    // A list combo brought back without a drop-down: restored from a saved state, or copied back
    // by its toolbar's reset. Answers the combo on the bar that stands for the model's.
    enum class Road { Loaded, Reset };
    CXTPControlComboBox* BringBack(Road road, CXTPControlComboBox* model, int barId)
    {
        auto* modelBar = static_cast<CXTPToolBar*>(model->GetParent());
        modelBar->SetBarID(barId);
        CXTPToolBar* bar = nullptr;
        if (road == Road::Loaded) {
            // The program's own toolbar, saved and taken away, then brought back by the load.
            modelBar->SetBuiltIn(FALSE);
            XTP_COMMANDBARS_PROPEXCHANGE_PARAM params;
            params.pCommandBars = commandBars;
            CMemFile stream;
            EXPECT_TRUE(commandBars->SaveControlsStream(&stream, params));
            commandBars->RemoveToolBar(modelBar);
            EXPECT_EQ(nullptr, commandBars->GetToolBarById(barId));
            EXPECT_TRUE(commandBars->LoadControlsFromFile(&stream, TRUE));
            bar = commandBars->GetToolBarById(barId);
        } else {
            // The originals as customizing keeps them; the reset copies them back.
            modelBar->SetBuiltIn(TRUE);
            modelBar->GetControls()->CreateOriginalControls();
            modelBar->Reset(FALSE);
            bar = modelBar;
        }
        if (!bar)
            return nullptr;
        commandBars->RelayoutFrame(FALSE);
        PumpPending();
        for (int i = 0; i < bar->GetControlCount(); ++i) {
            if (auto* combo = dynamic_cast<CXTPControlComboBox*>(bar->GetControl(i)))
                return combo;
        }
        return nullptr;
    }

    struct BringBackRoad {
        const char* what;
        Road road;
        int barIdOffset;
    };
    static constexpr BringBackRoad kBringBackRoads[] = {{"restored from a saved state", Road::Loaded, 0},
                                                        {"copied back by a reset", Road::Reset, 10}};

    RegistryApp app{L"ComboBoxes"};
    CComboTestFrame* frame = nullptr;
    CXTPCommandBars* commandBars = nullptr;
};

// ---- the keyboard ------------------------------------------------------------------------------------

TEST_F(ComboBoxTest, AltDownAndF4OpenAndCloseTheListOfAFocusedCombo)
{
    CXTPControlComboBox* combo = AddCombo(TRUE, {L"cherry", L"apple", L"banana"});
    ASSERT_TRUE(FocusEditable(combo));

    struct Step {
        std::initializer_list<WORD> keys;
        bool open;
    };
    const Step steps[] = {{{VK_MENU, VK_DOWN}, true}, {{VK_F4}, false}, {{VK_F4}, true}, {{VK_MENU, VK_UP}, false}};
    size_t opened = 0;
    for (const Step& step : steps) {
        ASSERT_TRUE(PressKeys(step.keys));
        ASSERT_TRUE(PumpUntil([&] { return ListShown(combo) == step.open; }))
            << "step " << (&step - steps) << ": the list should be " << (step.open ? "open" : "closed");
        opened += step.open;
        EXPECT_EQ(opened, NoteCount(CBN_DROPDOWN));
        EXPECT_EQ(opened - (step.open ? 1 : 0), NoteCount(CBN_CLOSEUP));
        EXPECT_TRUE(combo->IsFocused()) << "toggling the list keeps the focus in the combo";
    }
    EXPECT_EQ(EditWindow(combo), ::GetFocus());
}

// From a focused editable combo, Alt with a letter goes to the command bars' mnemonics: the
// button of the same toolbar whose mnemonic it is runs its command.
TEST_F(ComboBoxTest, AltWithAMnemonicLetterInAFocusedComboReachesTheBarsControl)
{
    CXTPControlComboBox* combo = AddCombo(TRUE, {L"cherry", L"apple"});
    CXTPControl* go = combo->GetParent()->GetControls()->Add(xtpControlButton, ID_TEST_CHECKED);
    go->SetCaption(L"&Go");
    go->SetStyle(xtpButtonCaption);
    commandBars->RelayoutFrame(FALSE);
    PumpPending();
    ASSERT_TRUE(FocusEditable(combo));
    ASSERT_TRUE(PressKeys({VK_MENU, 'G'}));
    EXPECT_TRUE(PumpUntil([&] { return frame->CommandCount(ID_TEST_CHECKED) == 1; }, 5000));
}

TEST_F(ComboBoxTest, ListStyleLettersSelectByFirstLetterAndEnterConfirms)
{
    CXTPControlComboBox* combo = AddCombo(FALSE, {L"alpha", L"bravo", L"beta", L"charlie"});
    combo->SetCurSel(0);
    EXPECT_EQ(nullptr, EditWindow(combo)) << "the list style has no text box";

    // A click on the field opens the list.
    ASSERT_TRUE(ClickAt(ScreenPointOf(combo, 20)));
    ASSERT_TRUE(PumpUntil([&] { return ListShown(combo); }));
    const HWND list = ListWindow(combo);
    EXPECT_EQ(0, ::GetWindowLongPtrW(list, GWL_STYLE) & WS_CHILD) << "the list is a popup window";

    struct Typed {
        WORD key;
        int selection;
    };
    // "b" twice walks through the items starting with it, "c" jumps on, "a" wraps to the top.
    const Typed typed[] = {{'B', 1}, {'B', 2}, {'C', 3}, {'A', 0}};
    for (const Typed& step : typed) {
        ASSERT_TRUE(PressKeys({step.key}));
        ASSERT_TRUE(PumpUntil([&] { return combo->GetCurSel() == step.selection; }))
            << "key " << static_cast<char>(step.key) << ": selection " << combo->GetCurSel() << ", expected "
            << step.selection;
        EXPECT_TRUE(ListShown(combo)) << "letters keep the list open";
    }
    ASSERT_TRUE(PressKeys({'C'}));
    ASSERT_TRUE(PumpUntil([&] { return combo->GetCurSel() == 3; }));
    EXPECT_EQ(CString(L"charlie"), combo->GetEditText());
    EXPECT_GE(NoteCount(CBN_SELCHANGE), 5u);

    ASSERT_TRUE(PressKeys({VK_RETURN}));
    ASSERT_TRUE(PumpUntil([&] { return !ListShown(combo); }));
    EXPECT_EQ(1u, NoteCount(CBN_SELENDOK)) << "Enter confirms the selection";
    EXPECT_EQ(0u, NoteCount(CBN_SELENDCANCEL));
    EXPECT_EQ(3, combo->GetCurSel()) << "a confirmed selection stays";
    EXPECT_EQ(1u, frame->CommandCount(ID_TEST_PLAIN)) << "and the combo's command runs";
}

TEST_F(ComboBoxTest, ListStyleEscapeWithoutFocusGivesTheOpeningSelectionBack)
{
    CXTPControlComboBox* combo = AddCombo(FALSE, {L"alpha", L"bravo", L"charlie"});
    combo->SetCurSel(1);
    ASSERT_TRUE(ClickAt(ScreenPointOf(combo, 20)));
    ASSERT_TRUE(PumpUntil([&] { return ListShown(combo); }));
    ASSERT_TRUE(PressKeys({'C'}));
    ASSERT_TRUE(PumpUntil([&] { return combo->GetCurSel() == 2; }));
    ASSERT_TRUE(PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(PumpUntil([&] { return !ListShown(combo); }));
    EXPECT_EQ(1, combo->GetCurSel()) << "an unconfirmed close takes the selection back";
    EXPECT_EQ(CString(L"bravo"), combo->GetEditText());
    EXPECT_EQ(1u, NoteCount(CBN_SELENDCANCEL));
    EXPECT_EQ(0u, NoteCount(CBN_SELENDOK));
    // As a menu closed with Escape: the toolbar keeps tracking with the combo hot.
    CXTPCommandBar* bar = combo->GetParent();
    EXPECT_TRUE(bar->IsTrackingMode());
    EXPECT_EQ(combo->GetIndex(), bar->GetHotIndex());
    bar->EndTracking();
}

TEST_F(ComboBoxTest, AFocusedListStyleComboTakesLettersAndTheWheelAndAClickClosesItsOpenList)
{
    CXTPControlComboBox* combo = AddCombo(FALSE, {L"alpha", L"bravo", L"charlie"});
    combo->SetCurSel(0);
    combo->SetFocused(TRUE);   // as Tab or a keyboard tip would
    ASSERT_TRUE(combo->IsFocused());
    EXPECT_EQ(1u, NoteCount(CBN_SETFOCUS));

    ASSERT_TRUE(PressKeys({'C'}));
    ASSERT_TRUE(PumpUntil([&] { return combo->GetCurSel() == 2; })) << combo->GetCurSel();
    EXPECT_FALSE(ListShown(combo)) << "letters select without opening the list";
    // the wheel goes to the window under the pointer, which an earlier program may have left
    // anywhere
    ASSERT_TRUE(testsupport::MovePointerTo(ScreenPointOf(combo, 20)));
    ASSERT_TRUE(Wheel(WHEEL_DELTA));
    ASSERT_TRUE(apppump::RunUntil([&] { return combo->GetCurSel() == 1; })) << combo->GetCurSel();

    ASSERT_TRUE(ClickAt(ScreenPointOf(combo, 20)));
    ASSERT_TRUE(PumpUntil([&] { return ListShown(combo); }));
    ASSERT_TRUE(ClickAt(ScreenPointOf(combo, 20)));
    ASSERT_TRUE(PumpUntil([&] { return !ListShown(combo); })) << "a second click on the field closes the list";
    EXPECT_EQ(1, combo->GetCurSel());
    EXPECT_EQ(1u, NoteCount(CBN_CLOSEUP));
}

// The release carries the pointer's last place, and the system need not send a move before it: a
// button going up over another item of the open list than the last move's takes that item.
TEST_F(ComboBoxTest, Bug_AReleaseInTheOpenListTakesTheItemTheButtonWentUpOver)
{
    CXTPControlComboBox* combo = AddCombo(FALSE, {L"alpha", L"bravo", L"charlie"});
    combo->SetCurSel(1);
    ASSERT_TRUE(ClickAt(ScreenPointOf(combo, 20)));
    ASSERT_TRUE(PumpUntil([&] { return ListShown(combo); }));
    const HWND list = ListWindow(combo);
    auto itemPoint = [list](int index) {
        RECT rect{};
        ::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
        return POINT{rect.left + 5, (rect.top + rect.bottom) / 2};
    };
    POINT first = itemPoint(0);
    ::ClientToScreen(list, &first);
    ASSERT_TRUE(MovePointerTo(first));
    ASSERT_TRUE(PumpUntil([&] { return ::SendMessageW(list, LB_GETCURSEL, 0, 0) == 0; })) << "the move selects";
    const size_t commandsBefore = frame->CommandCount(ID_TEST_PLAIN);
    const POINT third = itemPoint(2);
    ::SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(third.x, third.y));
    EXPECT_TRUE(PumpUntil([&] { return !ListShown(combo); })) << "taking an item closes the list";
    EXPECT_EQ(2, combo->GetCurSel());
    EXPECT_EQ(commandsBefore + 1, frame->CommandCount(ID_TEST_PLAIN)) << "and runs the combo's command";
}

// While a combo's list is open the pointer does not move the hot control of the menu beneath it,
// but the program may (SelectControl); the pointer moving in the list then lights the combo on the
// menu again, as the pointer on any popup lights the control that opened it, and the list stays.
TEST_F(ComboBoxTest, MovingInTheOpenListOfAComboOnAMenuLightsTheComboAgain)
{
    CXTPToolBar* bar = commandBars->CreateToolBar(L"Menus", xtpBarTop);
    auto* opener = static_cast<CXTPControlPopup*>(bar->GetControls()->Add(xtpControlPopup, 0));
    opener->SetCaption(L"Menu");
    opener->SetStyle(xtpButtonCaption);
    CXTPCommandBar* menu = opener->GetSubBar();
    ASSERT_NE(nullptr, menu);
    CXTPControl* button = menu->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN);
    auto* combo = static_cast<CXTPControlComboBox*>(menu->GetControls()->Add(xtpControlComboBox, ID_TEST_CHECKED));
    ASSERT_TRUE(button && combo);
    combo->SetWidth(160);
    combo->SetDropDownListStyle(FALSE);
    for (const wchar_t* item : {L"alpha", L"bravo", L"charlie"})
        combo->AddString(item);
    commandBars->RelayoutFrame(FALSE);
    PumpPending();

    POINT menuPoint = opener->GetRect().CenterPoint();
    ::ClientToScreen(bar->GetSafeHwnd(), &menuPoint);
    ASSERT_TRUE(ClickAt(menuPoint));
    ASSERT_TRUE(PumpUntil([&] { return opener->IsPopupOpen() && menu->GetSafeHwnd() && ::IsWindowVisible(menu->GetSafeHwnd()); }));
    ASSERT_TRUE(ClickAt(ScreenPointOf(combo, 20)));
    ASSERT_TRUE(PumpUntil([&] { return ListShown(combo); }));
    ASSERT_EQ(combo->GetIndex(), menu->GetHotIndex());

    const HWND list = ListWindow(combo);
    auto itemPoint = [list](int index) {
        RECT rect{};
        ::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
        POINT point = {rect.left + 5, (rect.top + rect.bottom) / 2};
        ::ClientToScreen(list, &point);
        return point;
    };
    ASSERT_TRUE(MovePointerTo(itemPoint(0)));
    ASSERT_TRUE(PumpUntil([&] { return ::SendMessageW(list, LB_GETCURSEL, 0, 0) == 0; })) << "the move selects";

    menu->SelectControl(button->GetIndex(), FALSE);
    ASSERT_EQ(button->GetIndex(), menu->GetHotIndex());
    // (at once: the button, hot for long enough, would close the list as any hovered item does)
    ASSERT_TRUE(MovePointerTo(itemPoint(1)));
    ASSERT_TRUE(PumpUntil([&] { return ::SendMessageW(list, LB_GETCURSEL, 0, 0) == 1; })) << "the move selects";
    EXPECT_TRUE(PumpUntil([&] { return menu->GetHotIndex() == combo->GetIndex(); }))
        << "hot on the menu: " << menu->GetHotIndex() << ", the combo is " << combo->GetIndex();
    EXPECT_TRUE(ListShown(combo));
}

TEST_F(ComboBoxTest, TypingAPrefixCompletesFromTheListAndBackspaceDoesNotCompleteAgain)
{
    // The search starts after the first item and wraps to it last: "ap" finds "apple" (item 1)
    // before "apricot"; "ch" finds "cherry" (item 0) only after the wrap.
    CXTPControlComboBox* combo = AddCombo(TRUE, {L"cherry", L"Apple", L"apricot", L"banana"});
    combo->SetAutoComplete(TRUE);
    const HWND edit = EditWindow(combo);
    ASSERT_TRUE(FocusEditable(combo));

    ASSERT_TRUE(TypeText(L"ap"));
    ASSERT_TRUE(PumpUntil([&] { return combo->GetEditText() == L"apple" || combo->GetEditText() == L"Apple"; }))
        << "got " << Utf8(combo->GetEditText().View());
    EXPECT_EQ(CString(L"Apple"), combo->GetEditText()) << "the list's spelling replaces the typed text";
    // (a rich edit's selection to the end also covers its closing paragraph mark)
    EXPECT_EQ(2, Selection(edit).first) << "the completed tail \"ple\" is selected";
    EXPECT_GE(Selection(edit).second, 5);
    EXPECT_EQ(1, combo->GetCurSel()) << "the completed item is the list's selection";
    EXPECT_GE(NoteCount(CBN_EDITCHANGE), 2u);

    // Backspace removes the tail; the two letters left are not completed again.
    ASSERT_TRUE(PressKeys({VK_BACK}));
    ASSERT_TRUE(PumpUntil([&] { return combo->GetEditText() == L"Ap"; })) << Utf8(combo->GetEditText().View());
    PumpPending();
    EXPECT_EQ(CString(L"Ap"), combo->GetEditText());
    EXPECT_EQ(-1, combo->GetCurSel()) << "no item equals the text";

    // Typing goes on completing.
    ASSERT_TRUE(TypeText(L"r"));
    ASSERT_TRUE(PumpUntil([&] { return combo->GetEditText() == L"apricot"; })) << Utf8(combo->GetEditText().View());
    EXPECT_EQ(3, Selection(edit).first);
    EXPECT_GE(Selection(edit).second, 7);

    // Delete too: the selected tail goes and nothing comes back.
    ASSERT_TRUE(PressKeys({VK_DELETE}));
    ASSERT_TRUE(PumpUntil([&] { return combo->GetEditText() == L"apr"; })) << Utf8(combo->GetEditText().View());

    // Wrapping: "ch" is only found at the first item, searched last.
    ASSERT_TRUE(PressKeys({VK_CONTROL, 'A'}));
    ASSERT_TRUE(TypeText(L"ch"));
    ASSERT_TRUE(PumpUntil([&] { return combo->GetEditText() == L"cherry"; })) << Utf8(combo->GetEditText().View());
    EXPECT_EQ(0, combo->GetCurSel());
}

// A key that completes the text is one change for the site: one CBN_EDITCHANGE, and it comes when
// the completed tail is already selected (a second one came first, before the selection, from
// the completed text itself).
TEST_F(ComboBoxTest, Bug_ACompletedKeyIsOneEditChangeToldAfterTheTailIsSelected)
{
    CXTPControlComboBox* combo = AddCombo(TRUE, {L"cherry", L"Apple", L"banana"});
    combo->SetAutoComplete(TRUE);
    const HWND edit = EditWindow(combo);
    ASSERT_TRUE(FocusEditable(combo));
    std::vector<std::pair<int, int>> selections;   // the box's selection at each CBN_EDITCHANGE
    frame->onNote = [&](UINT code) {
        if (code == CBN_EDITCHANGE)
            selections.push_back(Selection(edit));
    };
    frame->events.clear();
    ASSERT_TRUE(TypeText(L"a"));
    ASSERT_TRUE(PumpUntil([&] { return combo->GetEditText() == L"Apple"; })) << Utf8(combo->GetEditText().View());
    PumpPending();
    ASSERT_TRUE(TypeText(L"p"));
    ASSERT_TRUE(PumpUntil([&] { return selections.size() >= 2; }));
    PumpPending();
    frame->onNote = nullptr;
    EXPECT_EQ(2u, NoteCount(CBN_EDITCHANGE)) << "one per key typed";
    ASSERT_FALSE(selections.empty());
    EXPECT_EQ(1, selections[0].first) << "the completed tail \"pple\" selected when the site hears of it";
    EXPECT_GE(selections[0].second, 5);
}

// An editable combo that does not have the focus opens with a click on its arrow: the bar knows
// it as its open popup, so a second click on the arrow closes the list (the focus the first click
// gave the text box made the bar forget it, and the second click could not close it).
TEST_F(ComboBoxTest, Bug_ASecondClickOnTheArrowOfAnUnfocusedEditableComboClosesItsList)
{
    CXTPControlComboBox* combo = AddCombo(TRUE, {L"cherry", L"apple", L"banana"});
    ASSERT_FALSE(combo->IsFocused());
    CXTPCommandBar* bar = combo->GetParent();
    const CRect rect = combo->GetRect();
    const POINT arrow = ScreenPointOf(combo, rect.Width() - 6);
    ASSERT_TRUE(ClickAt(arrow));
    ASSERT_TRUE(PumpUntil([&] { return ListShown(combo); })) << "the list did not open";
    PumpPending();
    EXPECT_EQ(::GetFocus(), EditWindow(combo)) << "the text box takes the focus";
    EXPECT_EQ(combo->GetIndex(), bar->GetPopupedIndex()) << "the bar knows its open popup";
    ASSERT_TRUE(ClickAt(arrow));
    EXPECT_TRUE(PumpUntil([&] { return !ListShown(combo); })) << "the second click did not close the list";
    EXPECT_EQ(-1, bar->GetPopupedIndex());
}

TEST_F(ComboBoxTest, EscapeInTheOpenListRestoresTextAndSelectionFromTheFocus)
{
    CXTPControlComboBox* combo = AddCombo(TRUE, {L"cherry", L"apple", L"banana"});
    combo->SetCurSel(0);
    ASSERT_EQ(CString(L"cherry"), combo->GetEditText());
    ASSERT_TRUE(FocusEditable(combo));

    ASSERT_TRUE(PressKeys({VK_MENU, VK_DOWN}));
    ASSERT_TRUE(PumpUntil([&] { return ListShown(combo); }));
    ASSERT_TRUE(PressKeys({VK_DOWN}));
    ASSERT_TRUE(PressKeys({VK_DOWN}));
    ASSERT_TRUE(PumpUntil([&] { return combo->GetCurSel() == 2; })) << combo->GetCurSel();
    EXPECT_EQ(CString(L"banana"), combo->GetEditText()) << "the list's keys take the item into the text";

    // While the text box composes with the input method, Escape is the composition's: the list
    // leaves it to the box (answer 2) and the combo keeps its list, text and focus.
    // (the caret at the end first: a composition replaces the selected text)
    ::SendMessageW(EditWindow(combo), EM_SETSEL, static_cast<WPARAM>(-1), -1);
    ::SendMessageW(EditWindow(combo), WM_IME_STARTCOMPOSITION, 0, 0);
    ASSERT_TRUE(combo->GetEditCtrl()->IsImeComposing());
    EXPECT_EQ(2, combo->GetList()->HandleTrackingKey(VK_ESCAPE, 0));
    EXPECT_TRUE(ListShown(combo));
    EXPECT_TRUE(combo->IsFocused());
    EXPECT_EQ(CString(L"banana"), combo->GetEditText());
    ::SendMessageW(EditWindow(combo), WM_IME_ENDCOMPOSITION, 0, 0);
    ASSERT_FALSE(combo->GetEditCtrl()->IsImeComposing());

    ASSERT_TRUE(PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(PumpUntil([&] { return !ListShown(combo) && !combo->IsFocused(); }));
    EXPECT_EQ(CString(L"cherry"), combo->GetEditText());
    EXPECT_EQ(0, combo->GetCurSel());
    EXPECT_NE(EditWindow(combo), ::GetFocus()) << "Escape leaves the combo";
    EXPECT_EQ(1u, NoteCount(CBN_KILLFOCUS));
    EXPECT_EQ(0u, NoteCount(CBN_SELENDOK));
    EXPECT_FALSE(XTPMouseManager()->IsTrackingModeLocked()) << "the locks of list and focus are given back";
}

// Escape in an open list tells the site of each step while the key is still being handled. In a
// focused combo the list closes, the selection and the text come back and the focus leaves:
// CBN_CLOSEUP, CBN_SELENDCANCEL, CBN_SELCHANGE, CBN_KILLFOCUS. A list opened by a click closes
// with the opening selection given back: CBN_CLOSEUP, CBN_SELCHANGE, CBN_SELENDCANCEL. A handler
// of any of them may remove the combo's toolbar or close the frame; the key's handling must then
// touch neither, nor the combo or list that went with them.
TEST_F(ComboBoxTest, Bug_ASiteThatTakesAwayTheToolbarOrTheFrameWhileEscapeClosesTheListIsNotTouchedAfter)
{
    struct Case {
        const char* what;
        bool focused;   // an editable combo with the focus; else a list combo opened by a click
        UINT code;      // the notification whose handler takes the toolbar or the frame away
        bool closeFrame;
    };
    const Case cases[] = {
        {"focused: the toolbar removed when the list closed", true, CBN_CLOSEUP, false},
        {"focused: the frame closed when the list closed", true, CBN_CLOSEUP, true},
        {"focused: the toolbar removed when the selection was cancelled", true, CBN_SELENDCANCEL, false},
        {"focused: the frame closed when the selection was cancelled", true, CBN_SELENDCANCEL, true},
        {"focused: the toolbar removed when the selection came back", true, CBN_SELCHANGE, false},
        {"focused: the frame closed when the selection came back", true, CBN_SELCHANGE, true},
        {"focused: the toolbar removed when the focus left", true, CBN_KILLFOCUS, false},
        {"focused: the frame closed when the focus left", true, CBN_KILLFOCUS, true},
        {"clicked open: the toolbar removed when the list closed", false, CBN_CLOSEUP, false},
        {"clicked open: the frame closed when the list closed", false, CBN_CLOSEUP, true},
        {"clicked open: the toolbar removed when the selection came back", false, CBN_SELCHANGE, false},
        {"clicked open: the frame closed when the selection came back", false, CBN_SELCHANGE, true},
        {"clicked open: the toolbar removed when the selection was cancelled", false, CBN_SELENDCANCEL, false},
        {"clicked open: the frame closed when the selection was cancelled", false, CBN_SELENDCANCEL, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!frame) {
            ASSERT_NO_FATAL_FAILURE(OpenFrame());
        }
        CXTPControlComboBox* combo = AddCombo(c.focused, {L"cherry", L"apple", L"banana"});
        combo->SetCurSel(0);
        if (c.focused) {
            ASSERT_TRUE(FocusEditable(combo));
            ASSERT_TRUE(PressKeys({VK_MENU, VK_DOWN}));
        } else {
            ASSERT_TRUE(ClickAt(ScreenPointOf(combo, 20)));
        }
        ASSERT_TRUE(PumpUntil([&] { return ListShown(combo); }));
        ASSERT_TRUE(PressKeys({VK_DOWN}));
        ASSERT_TRUE(PumpUntil([&] { return combo->GetCurSel() == 1; })) << combo->GetCurSel();

        const HWND frameWindow = frame->GetSafeHwnd();
        const HWND barWindow = combo->GetParent()->GetSafeHwnd();
        auto* bar = static_cast<CXTPToolBar*>(combo->GetParent());
        CComboTestFrame* site = frame;
        bool done = false;
        frame->onNote = [&c, &done, site, bar](UINT code) {
            if (code != c.code)
                return;
            // Copied first: clearing the hook destroys this lambda's captures.
            const bool closeFrame = c.closeFrame;
            bool& finished = done;
            CComboTestFrame* owner = site;
            CXTPToolBar* taken = bar;
            owner->onNote = nullptr;
            if (closeFrame)
                owner->DestroyWindow();
            else
                owner->GetCommandBars()->RemoveToolBar(taken);
            finished = true;
        };
        ASSERT_TRUE(PressKeys({VK_ESCAPE}));
        EXPECT_TRUE(PumpUntil([&] { return done; })) << "Escape reached the site";
        PumpPending();
        EXPECT_FALSE(::IsWindow(barWindow)) << "the toolbar went with the answer";
        if (c.closeFrame) {
            EXPECT_FALSE(::IsWindow(frameWindow));
            frame = nullptr;   // deleted itself with its window
            commandBars = nullptr;
        } else {
            frame->onNote = nullptr;
        }
        EXPECT_FALSE(XTPMouseManager()->IsTrackingModeLocked()) << "the locks of list and focus are given back";
    }
}

// A site that answers the cancelled selection by closing the drop-down once more (its bar asked to
// close its open popup again) meets a list that is already closing: the combo tells of the
// cancel once, and the close does not come round again.
TEST_F(ComboBoxTest, Bug_ClosingTheListAgainFromTheCancelNoticeClosesItOnce)
{
    CXTPControlComboBox* combo = AddCombo(FALSE, {L"cherry", L"apple", L"banana"});
    combo->SetCurSel(0);
    CXTPCommandBar* bar = combo->GetParent();
    ASSERT_TRUE(ClickAt(ScreenPointOf(combo, 20)));
    ASSERT_TRUE(PumpUntil([&] { return ListShown(combo); }));
    int cancels = 0;
    frame->onNote = [&](UINT code) {
        if (code != CBN_SELENDCANCEL)
            return;
        if (++cancels > 3)
            return;   // (a loop would otherwise run the stack out before the expectations)
        bar->OpenControlPopup(-1);
    };
    ASSERT_TRUE(PressKeys({VK_ESCAPE}));
    EXPECT_TRUE(PumpUntil([&] { return !ListShown(combo); }));
    PumpPending();
    frame->onNote = nullptr;
    EXPECT_EQ(1, cancels);
    EXPECT_EQ(-1, bar->GetPopupedIndex());
    EXPECT_FALSE(XTPMouseManager()->IsTrackingModeLocked());
}

// ---- the wheel -----------------------------------------------------------------------------------------

// The wheel is not taken by the thread's mouse hook: it reaches the program's loop like any
// message, and the frame's pre-translation hands it to the tracking bar, whose focused combo steps
// once for each notch.
TEST_F(ComboBoxTest, TheWheelStepsAFocusedClosedComboAndLeavesAnOpenOneAlone)
{
    CXTPControlComboBox* combo = AddCombo(TRUE, {L"one", L"two", L"three"});
    combo->SetCurSel(0);
    ASSERT_TRUE(FocusEditable(combo));

    int wheelsTaken = 0;
    const auto countWheels = [&](const MSG& msg) { wheelsTaken += msg.message == WM_MOUSEWHEEL; };
    ASSERT_TRUE(Wheel(-WHEEL_DELTA));
    EXPECT_TRUE(apppump::RunUntil([&] { return wheelsTaken == 1; }, kGuiTimeoutMs, countWheels))
        << "the loop never took the wheel: the hook ate it";
    ASSERT_TRUE(apppump::RunUntil([&] { return combo->GetCurSel() == 1; }, kGuiTimeoutMs, countWheels)) << combo->GetCurSel();
    EXPECT_EQ(CString(L"two"), combo->GetEditText());
    ASSERT_TRUE(Wheel(WHEEL_DELTA));
    ASSERT_TRUE(apppump::RunUntil([&] { return combo->GetCurSel() == 0; }, kGuiTimeoutMs, countWheels)) << combo->GetCurSel();
    EXPECT_EQ(CString(L"one"), combo->GetEditText());
    // a key pressed after the wheel is handled after it: one step a notch, never two
    ASSERT_TRUE(PressKeys({VK_SHIFT}));
    apppump::RunUntil([] {
        MSG queued;
        return !::PeekMessageW(&queued, nullptr, 0, 0, PM_NOREMOVE);
    }, kGuiTimeoutMs, countWheels);
    EXPECT_EQ(0, combo->GetCurSel());
    EXPECT_EQ(2, wheelsTaken);

    ASSERT_TRUE(PressKeys({VK_F4}));
    ASSERT_TRUE(PumpUntil([&] { return ListShown(combo); }));
    const size_t changes = NoteCount(CBN_SELCHANGE);
    ASSERT_TRUE(Wheel(-WHEEL_DELTA));
    // The wheel reaches the thread through its queue; a key pressed after it is handled after it.
    ASSERT_TRUE(PressKeys({VK_SHIFT}));
    PumpPending();
    EXPECT_EQ(0, combo->GetCurSel()) << "the open list is not stepped by the combo";
    EXPECT_EQ(changes, NoteCount(CBN_SELCHANGE));
}

// ---- lists never shown -----------------------------------------------------------------------------------

// A list combo restored from a saved state, or copied back by its toolbar's reset, has never been
// dropped down. Its arrows, letters and the wheel still step its selection, as they do for one
// filled by the program.
TEST_F(ComboBoxTest, Bug_AListComboLoadedOrResetTakesKeysAndTheWheelBeforeItsFirstDropDown)
{
    for (const BringBackRoad& c : kBringBackRoads) {
        SCOPED_TRACE(c.what);
        const int barId = 310 + c.barIdOffset;
        CXTPControlComboBox* combo = BringBack(c.road, AddCombo(FALSE, {L"alpha", L"bravo", L"charlie"}), barId);
        ASSERT_NE(nullptr, combo);
        auto* bar = static_cast<CXTPToolBar*>(combo->GetParent());
        ASSERT_EQ(3, combo->GetCount());
        ASSERT_EQ(-1, combo->GetCurSel());
        combo->SetFocused(TRUE);   // as Tab or a keyboard tip would
        ASSERT_TRUE(combo->IsFocused());

        ASSERT_TRUE(PressKeys({VK_DOWN}));
        ASSERT_TRUE(PumpUntil([&] { return combo->GetCurSel() == 0; })) << "Down: " << combo->GetCurSel();
        ASSERT_TRUE(PressKeys({'C'}));
        ASSERT_TRUE(PumpUntil([&] { return combo->GetCurSel() == 2; })) << "C: " << combo->GetCurSel();
        EXPECT_EQ(CString(L"charlie"), combo->GetEditText());
        // the wheel goes to the window under the pointer
        ASSERT_TRUE(MovePointerTo(ScreenPointOf(combo, 20)));
        ASSERT_TRUE(Wheel(WHEEL_DELTA));
        ASSERT_TRUE(apppump::RunUntil([&] { return combo->GetCurSel() == 1; })) << "the wheel: " << combo->GetCurSel();
        ASSERT_TRUE(PressKeys({VK_UP}));
        ASSERT_TRUE(PumpUntil([&] { return combo->GetCurSel() == 0; })) << "Up: " << combo->GetCurSel();
        EXPECT_FALSE(ListShown(combo)) << "all of it without the list";
        EXPECT_GE(NoteCount(CBN_SELCHANGE), 4u);
        combo->SetFocused(FALSE);
        commandBars->RemoveToolBar(bar);
        PumpPending();
    }
}

// A long list brought back by a load or a reset keeps every item and its data in order and stays
// hidden until it drops down; then its scroll bar spans all the items and a page of rows.
TEST_F(ComboBoxTest, ALongListLoadedOrResetDropsDownWithEveryItemAndItsScrollBar)
{
    constexpr int kItems = 40;
    constexpr int kRows = 8;
    for (const BringBackRoad& c : kBringBackRoads) {
        SCOPED_TRACE(c.what);
        const int barId = 330 + c.barIdOffset;
        CXTPControlComboBox* model = AddCombo(FALSE, {});
        for (int i = 0; i < kItems; ++i) {
            const int index = model->AddString((L"item " + std::to_wstring(i)).c_str());
            model->GetComboList()->SetItemData(index, static_cast<DWORD_PTR>(1000 + i));
        }
        model->SetDropDownItemCount(kRows);
        CXTPControlComboBox* combo = BringBack(c.road, model, barId);
        ASSERT_NE(nullptr, combo);
        auto* bar = static_cast<CXTPToolBar*>(combo->GetParent());
        const HWND list = ListWindow(combo);
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(0, ::GetWindowLongPtrW(list, GWL_STYLE) & WS_VISIBLE) << "hidden before its first drop-down";
        ASSERT_EQ(kItems, static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0)));
        for (int i = 0; i < kItems; ++i) {
            wchar_t text[32] = {};
            ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            EXPECT_EQ(L"item " + std::to_wstring(i), std::wstring(text));
            EXPECT_EQ(1000 + i, static_cast<int>(::SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
        }
        ASSERT_TRUE(ClickAt(ScreenPointOf(combo, 20)));
        ASSERT_TRUE(PumpUntil([&] { return ListShown(combo); }));
        SCROLLINFO info = {};
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE | SIF_PAGE;
        ASSERT_TRUE(::GetScrollInfo(list, SB_VERT, &info));
        EXPECT_EQ(0, info.nMin);
        EXPECT_EQ(kItems - 1, info.nMax);
        EXPECT_EQ(static_cast<UINT>(kRows), info.nPage);
        ASSERT_TRUE(PressKeys({VK_ESCAPE}));
        ASSERT_TRUE(PumpUntil([&] { return !ListShown(combo); }));
        commandBars->RemoveToolBar(bar);
        PumpPending();
    }
}

// ---- the list's height and drawing -------------------------------------------------------------------

TEST_F(ComboBoxTest, TheListIsAsHighAsTheItemsItShows)
{
    struct Case {
        int visibleItems;
        int items;
        int expectedRows;
    };
    const Case cases[] = {{12, 3, 3}, {2, 5, 2}, {12, 0, 1}};
    for (const Case& test : cases) {
        CXTPControlComboBox* combo = AddCombo(FALSE, {});
        for (int i = 0; i < test.items; ++i)
            combo->AddString((L"item " + std::to_wstring(i)).c_str());
        combo->SetDropDownItemCount(test.visibleItems);
        ASSERT_TRUE(ClickAt(ScreenPointOf(combo, 20)));
        ASSERT_TRUE(PumpUntil([&] { return ListShown(combo); }));
        const HWND list = ListWindow(combo);
        const int itemHeight = static_cast<int>(::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
        RECT window;
        ::GetWindowRect(list, &window);
        EXPECT_EQ(itemHeight * test.expectedRows + 4, window.bottom - window.top)
            << test.items << " items, " << test.visibleItems << " visible";
        EXPECT_EQ(combo->GetRect().Width(), window.right - window.left) << "as wide as the combo";
        POINT below = {combo->GetRect().left, combo->GetRect().bottom};
        ::ClientToScreen(combo->GetParent()->GetSafeHwnd(), &below);
        EXPECT_NEAR(below.y, window.top, 2) << "the list drops below the field";
        ASSERT_TRUE(PressKeys({VK_ESCAPE}));
        ASSERT_TRUE(PumpUntil([&] { return !ListShown(combo); }));
        combo->GetParent()->GetControls()->Remove(combo);
    }
}

TEST_F(ComboBoxTest, AListStyleFieldShowsTheSelectedItemsTextInEveryFieldTheme)
{
    struct Theme {
        const char* name;
        int number;
    };
    const Theme themes[] = {{"default", xtpThemeDefault}, {"office", xtpThemeOffice}};
    for (const Theme& theme : themes) {
        SCOPED_TRACE(theme.name);
        CXTPPaintManager* paintManager = CreatePaintTheme(theme.number);
        ASSERT_NE(nullptr, paintManager);
        paintManager->RefreshMetrics();
        commandBars->SetPaintManager(paintManager);
        paintManager->InternalRelease();
        CXTPControlComboBox* combo = AddCombo(FALSE, {L"WWWWWW", L""});
        const HWND barWindow = combo->GetParent()->GetSafeHwnd();
        CRect text = combo->GetRect();
        text.left += combo->GetLabelWidth() + 3;
        text.right -= combo->GetDropDownButtonWidth() + 2;
        text.DeflateRect(0, 3);
        const COLORREF ink = ::GetSysColor(COLOR_WINDOWTEXT);

        auto inkPixels = [&] {
            combo->GetParent()->Redraw();
            ::UpdateWindow(barWindow);
            PumpPending();
            const RgbImage image = CaptureClient(barWindow);
            return image.IsEmpty() ? -1 : CountColour(image, text, ink, 16);
        };
        combo->SetCurSel(1);
        const int empty = inkPixels();
        ASSERT_GE(empty, 0);
        combo->SetCurSel(0);
        int shown = 0;
        ASSERT_TRUE(PumpUntil([&] { return (shown = inkPixels()) > empty + 20; }))
            << "the selected item's text is drawn in the field: " << shown << " ink pixels, " << empty << " without";
        combo->GetParent()->GetControls()->Remove(combo);
    }
}

TEST_F(ComboBoxTest, AnOwnerDrawnListIsMadeUnderTheSiteAndDrawsItsItemsThroughTheCombo)
{
    CXTPControlComboBox* combo = AddCombo(FALSE, {});
    CXTPControlComboBoxList* list = combo->GetComboList();
    list->DestroyListWindow();
    list->SetListStyle(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS);
    list->SetCommandBars(commandBars);
    ASSERT_TRUE(list->CreateListWindow());
    const HWND window = list->GetSafeHwnd();
    EXPECT_EQ(frame->GetSafeHwnd(), ::GetWindow(window, GW_OWNER)) << "owned by the site";
    EXPECT_EQ(0, ::GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) << "a popup once made";
    EXPECT_NE(0, ::GetWindowLongPtrW(window, GWL_STYLE) & WS_POPUP);
    combo->AddString(L"WWWWWW");
    combo->AddString(L"MMMMMM");
    combo->SetCurSel(-1);

    ASSERT_TRUE(ClickAt(ScreenPointOf(combo, 20)));
    ASSERT_TRUE(PumpUntil([&] { return ListShown(combo); }));
    RECT client;
    ::GetClientRect(window, &client);
    const COLORREF ink = ::GetSysColor(COLOR_WINDOWTEXT);
    int inked = 0;
    // Without the reflected WM_DRAWITEM an owner-drawn list shows nothing but its background.
    ASSERT_TRUE(PumpUntil([&] {
        const RgbImage image = CaptureClient(window);
        return !image.IsEmpty() && (inked = CountColour(image, client, ink, 16)) > 40;
    })) << "the combo draws the items' texts: " << inked << " ink pixels";
    ASSERT_TRUE(PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(PumpUntil([&] { return !ListShown(combo); }));

    // A list that is not owner drawn is a plain popup list box without owner, whatever other list
    // style the list holds.
    list->DestroyListWindow();
    list->SetListStyle(LBS_SORT | LBS_HASSTRINGS);
    ASSERT_TRUE(list->CreateListWindow());
    const LONG_PTR style = ::GetWindowLongPtrW(list->GetSafeHwnd(), GWL_STYLE);
    // (the list box itself drops WS_VSCROLL while it has no scroll bar to show)
    EXPECT_EQ(static_cast<LONG_PTR>(WS_POPUP | WS_CLIPCHILDREN), style & (WS_POPUP | WS_CHILD | WS_CLIPCHILDREN | 0xFFFF))
        << std::hex << style;
    EXPECT_EQ(nullptr, ::GetWindow(list->GetSafeHwnd(), GW_OWNER));
}

// The list icon id names the first item's icon, id 0 included; only -1 means none. Items take
// the icon's height plus 4, and each draws the icon of the id plus its index, also for an id at
// the top of the range that a saved state may bring.
TEST_F(ComboBoxTest, ListIconIdsFromZeroUpSizeAndDrawTheItems)
{
    // A 16 x 20 icon for ids 0 and 1 and for the top of the range.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 16;
    info.bmiHeader.biHeight = -20;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = ::GetDC(nullptr);
    HBITMAP colour = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    ASSERT_NE(nullptr, colour);
    std::fill_n(static_cast<DWORD*>(bits), 16 * 20, 0xFF0000FFu);
    HBITMAP mask = ::CreateBitmap(16, 20, 1, 1, nullptr);
    ICONINFO iconInfo{TRUE, 0, 0, mask, colour};
    HICON icon = ::CreateIconIndirect(&iconInfo);
    ::DeleteObject(mask);
    ::DeleteObject(colour);
    ASSERT_NE(nullptr, icon);
    CXTPImageManager* images = commandBars->ResolveImageManager();
    for (UINT id : {0u, 1u, static_cast<UINT>(INT_MAX), static_cast<UINT>(INT_MAX) + 1u})
        ASSERT_TRUE(images->SetIcon(icon, id, 16, 20));
    ::DestroyIcon(icon);

    struct Case {
        int listIconId;
        int itemHeight;   // 0: the list box's own
    };
    const Case cases[] = {{-1, 0}, {0, 24}, {INT_MAX, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listIconId);
        CXTPControlComboBox* combo = AddCombo(FALSE, {});
        CXTPControlComboBoxList* list = combo->GetComboList();
        list->DestroyListWindow();
        list->SetListStyle(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS);
        list->SetCommandBars(commandBars);
        list->SetListIconId(c.listIconId);
        ASSERT_TRUE(list->CreateListWindow());
        const int height = static_cast<int>(::SendMessageW(list->GetSafeHwnd(), LB_GETITEMHEIGHT, 0, 0));
        if (c.itemHeight)
            EXPECT_EQ(c.itemHeight, height);
        else
            EXPECT_NE(24, height);
        combo->AddString(L"first");
        combo->AddString(L"second");
        combo->SetCurSel(-1);
        ASSERT_TRUE(ClickAt(ScreenPointOf(combo, 20)));
        ASSERT_TRUE(PumpUntil([&] { return ListShown(combo); }));
        const HWND window = list->GetSafeHwnd();
        RECT client;
        ::GetClientRect(window, &client);
        const COLORREF ink = ::GetSysColor(COLOR_WINDOWTEXT);
        int marked = 0;
        int inked = 0;
        // (the texts are drawn after the icons: once both show, the items are complete)
        ASSERT_TRUE(PumpUntil([&] {
            const RgbImage image = CaptureClient(window);
            if (image.IsEmpty())
                return false;
            marked = CountColour(image, client, RGB(0, 0, 0xFF), 16);
            inked = CountColour(image, client, ink, 16);
            return inked > 40 && (c.listIconId == -1 || marked >= 2 * 16 * 20);
        })) << marked << " icon pixels, " << inked << " ink pixels";
        if (c.listIconId == -1) {
            EXPECT_EQ(0, marked);
        }
        ASSERT_TRUE(PressKeys({VK_ESCAPE}));
        ASSERT_TRUE(PumpUntil([&] { return !ListShown(combo); }));
        commandBars->RemoveToolBar(static_cast<CXTPToolBar*>(combo->GetParent()));
        PumpPending();
    }
}

// ---- the stored keys ------------------------------------------------------------------------------------

// The combo's own keys of a positional stream in their stored order, each under the schema that
// brought it; the same routine writes a stream and reads one back.
struct StoredComboKeys {
    BOOL dropDown = TRUE;
    long width = 0;
    long comboStyle = 0;
    CString hint;
    long autoCompleteFlags = 0;
    BOOL autoComplete = FALSE;
    long editIconId = 0;
    long itemCount = 12;
    long editStyle = 0;
    long textLimit = 0;
};

void ExchangeStoredComboKeys(CXTPPropExchange* px, StoredComboKeys& keys)
{
    const int schema = px->m_nSchema;
    ExchangeBoolProperty(px, L"DropDown", keys.dropDown, TRUE);
    ExchangeLongPropertyDefault(px, L"Width", keys.width, 0);
    ExchangeLongPropertyDefault(px, L"ComboStyle", keys.comboStyle, 0);
    if (schema > 8) {
        ExchangeStringPropertyDefault(px, L"EditHint", keys.hint, L"");
        ExchangeLongPropertyDefault(px, L"ShellAutoCompleteFlags", keys.autoCompleteFlags, 0);
        ExchangeBoolProperty(px, L"AutoComplete", keys.autoComplete, FALSE);
        ExchangeLongPropertyDefault(px, L"EditIconId", keys.editIconId, 0);
        ExchangeLongPropertyDefault(px, L"DropDownItemCount", keys.itemCount, 12);
    }
    if (schema > 16)
        ExchangeLongPropertyDefault(px, L"EditStyle", keys.editStyle, 0);
    if (schema > 34)
        ExchangeLongPropertyDefault(px, L"TextLimit", keys.textLimit, 0);
}

StoredComboKeys KeysOf(const CXTPControlComboBox* combo)
{
    StoredComboKeys keys;
    keys.dropDown = combo->GetDropDownListStyle();
    keys.width = combo->GetWidth();
    keys.comboStyle = combo->GetComboStyle();
    keys.hint = combo->GetEditHint();
    keys.autoCompleteFlags = static_cast<long>(combo->GetShellAutoCompleteFlags());
    keys.autoComplete = combo->GetAutoComplete();
    keys.editIconId = combo->GetEditIconId();
    keys.itemCount = combo->GetDropDownItemCount();
    keys.editStyle = static_cast<long>(combo->GetEditStyle());
    keys.textLimit = combo->GetTextLimit();
    return keys;
}

void ExpectSameKeys(const StoredComboKeys& expected, const StoredComboKeys& actual)
{
    EXPECT_EQ(expected.dropDown, actual.dropDown);
    EXPECT_EQ(expected.width, actual.width);
    EXPECT_EQ(expected.comboStyle, actual.comboStyle);
    EXPECT_EQ(expected.hint, actual.hint);
    EXPECT_EQ(expected.autoCompleteFlags, actual.autoCompleteFlags);
    EXPECT_EQ(expected.autoComplete, actual.autoComplete);
    EXPECT_EQ(expected.editIconId, actual.editIconId);
    EXPECT_EQ(expected.itemCount, actual.itemCount);
    EXPECT_EQ(expected.editStyle, actual.editStyle);
    EXPECT_EQ(expected.textLimit, actual.textLimit);
}

// A combo reads a positional stream written key by key in the stored layout, for the current
// schema and for older ones that wrote fewer keys, and writes that layout itself: its "Width",
// its keys in their order and nothing a schema did not have.
TEST_F(ComboBoxTest, SavedKeysFollowTheStoredLayoutOfEachSchema)
{
    const struct {
        int schema;
        StoredComboKeys present;   // what the stream holds; keys the schema lacks keep their defaults
    } cases[] = {
        {38, {FALSE, 130, 1, L"Find", 6, TRUE, 321, 7, 0x40, 25}},
        {20, {FALSE, 130, 1, L"Find", 6, TRUE, 321, 7, 0x40, 0}},
        {12, {FALSE, 130, 1, L"Find", 6, TRUE, 321, 7, 0, 0}},
        {8, {FALSE, 130, 1, L"", 0, FALSE, 0, 12, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("schema " + std::to_string(c.schema));
        // Written by hand: the base keys of a combo, then the combo's own, then a marker.
        CMemFile file;
        {
            CArchive archive(&file, CArchive::store);
            CXTPPropExchangeArchive px(archive);
            px.m_nSchema = c.schema;
            auto* model = new CXTPControlComboBox;
            model->CXTPControlPopup::ExchangeProperties(&px);
            model->InternalRelease();
            StoredComboKeys keys = c.present;
            ExchangeStoredComboKeys(&px, keys);
            long marker = 0x5EED;
            ExchangeLongPropertyDefault(&px, L"Marker", marker, 0);
            archive.Close();
        }
        file.Seek(0, CFile::begin);
        auto* loaded = new CXTPControlComboBox;
        long marker = 0;
        {
            CArchive archive(&file, CArchive::load);
            CXTPPropExchangeArchive px(archive);
            px.m_nSchema = c.schema;
            loaded->ExchangeProperties(&px);
            ExchangeLongPropertyDefault(&px, L"Marker", marker, 0);
        }
        ExpectSameKeys(c.present, KeysOf(loaded));
        EXPECT_EQ(0x5EED, marker) << "the combo read past its own keys or stopped short";
        loaded->InternalRelease();

        // Written by the combo, read back by hand.
        auto* saved = new CXTPControlComboBox;
        saved->SetDropDownListStyle(c.present.dropDown);
        saved->SetWidth(c.present.width);
        saved->SetComboStyle(c.present.comboStyle);
        saved->SetEditHint(c.present.hint);
        saved->EnableShellAutoComplete(static_cast<DWORD>(c.present.autoCompleteFlags));
        saved->SetAutoComplete(c.present.autoComplete);
        saved->SetEditIconId(c.present.editIconId);
        saved->SetDropDownItemCount(c.present.itemCount);
        saved->SetEditStyle(static_cast<DWORD>(c.present.editStyle));
        saved->SetTextLimit(c.present.textLimit);
        CMemFile written;
        {
            CArchive archive(&written, CArchive::store);
            CXTPPropExchangeArchive px(archive);
            px.m_nSchema = c.schema;
            saved->ExchangeProperties(&px);
            archive.Close();
        }
        saved->InternalRelease();
        written.Seek(0, CFile::begin);
        {
            CArchive archive(&written, CArchive::load);
            CXTPPropExchangeArchive px(archive);
            px.m_nSchema = c.schema;
            auto* base = new CXTPControlComboBox;
            base->CXTPControlPopup::ExchangeProperties(&px);
            base->InternalRelease();
            StoredComboKeys read;
            ExchangeStoredComboKeys(&px, read);
            ExpectSameKeys(c.present, read);
            EXPECT_EQ(written.GetLength(), file.GetLength() - 4) << "the combo wrote more or fewer keys";
        }
    }
}

// ---- the stored item list --------------------------------------------------------------------------------

TEST_F(ComboBoxTest, ItemsLoadStopsAtTheFirstMissingItemAndANegativeCountLoadsNone)
{
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    struct Stored {
        const char* name;
        long count;
        std::vector<const wchar_t*> items;   // nullptr: the item is missing from the store
        std::vector<std::wstring> expected;
        int schema = 38;
    };
    const Stored cases[] = {
        {"complete", 3, {L"one", L"two", L"three"}, {L"one", L"two", L"three"}},
        {"gap", 4, {L"one", L"two", nullptr, L"four"}, {L"one", L"two"}},
        {"count beyond the items", 1000, {L"one"}, {L"one"}},
        {"negative count", -5, {L"one", L"two"}, {}},
        // the list icon id came later; the items were always there
        {"older than the list icon id", 2, {L"one", L"two"}, {L"one", L"two"}, 23},
    };
    for (const Stored& stored : cases) {
        CString xml;
        {
            CXTPPropExchangeXMLNode px(FALSE, nullptr, L"List");
            CXTPPropExchangeSection items(px.GetSection(L"Items"));
            long count = stored.count;
            const long none = 0;
            items->ExchangeValue(L"Count", VT_I4, &count, &none);
            for (size_t i = 0; i < stored.items.size(); ++i) {
                if (!stored.items[i])
                    continue;
                CString name;
                name.Format(L"Item%i", static_cast<int>(i));
                CString text = stored.items[i];
                ExchangeStringProperty(items.Get(), name, text);
            }
            xml = px.GetXML();
        }
        auto* list = new CXTPControlComboBoxList;
        list->AddString(L"old item");
        {
            CXTPPropExchangeXMLNode px(TRUE, nullptr, L"List");
            ASSERT_TRUE(px.LoadFromString(Utf8(xml.View()).c_str()));
            px.m_nSchema = stored.schema;
            list->ExchangeProperties(&px);
        }
        std::vector<std::wstring> loaded;
        for (int i = 0; i < list->GetCount(); ++i) {
            CString text;
            list->GetText(i, text);
            loaded.emplace_back(text.GetString());
        }
        EXPECT_EQ(stored.expected, loaded) << stored.name;
        list->InternalRelease();
    }

    // A round trip keeps texts, data and the icon id.
    auto* source = new CXTPControlComboBox;
    source->AddString(L"first");
    source->AddString(L"second");
    source->GetComboList()->SetItemData(1, 77);
    source->GetComboList()->SetListIconId(300);
    CString xml;
    {
        CXTPPropExchangeXMLNode px(FALSE, nullptr, L"List");
        source->GetComboList()->ExchangeProperties(&px);
        xml = px.GetXML();
    }
    source->InternalRelease();
    auto* copy = new CXTPControlComboBoxList;
    {
        CXTPPropExchangeXMLNode px(TRUE, nullptr, L"List");
        ASSERT_TRUE(px.LoadFromString(Utf8(xml.View()).c_str()));
        copy->ExchangeProperties(&px);
    }
    ASSERT_EQ(2, copy->GetCount()) << Utf8(xml.View());
    EXPECT_EQ(77u, copy->GetItemData(1));
    EXPECT_EQ(300, copy->GetListIconId());
    copy->InternalRelease();
    ::CoUninitialize();
}

// ---- copies --------------------------------------------------------------------------------------------

TEST_F(ComboBoxTest, ARecursiveCopyClonesTheListAndAPlainCopySharesIt)
{
    auto* source = new CXTPControlComboBox;
    source->SetDropDownListStyle(TRUE);
    source->SetAutoComplete(TRUE);
    source->SetDropDownItemCount(5);
    source->SetEditHint(L"Find");
    source->AddString(L"first");
    source->AddString(L"second");

    CXTPControl* shared = source->Clone(FALSE);
    CXTPControl* cloned = source->Clone(TRUE);
    auto* sharedCombo = dynamic_cast<CXTPControlComboBox*>(shared);
    auto* clonedCombo = dynamic_cast<CXTPControlComboBox*>(cloned);
    ASSERT_NE(nullptr, sharedCombo);
    ASSERT_NE(nullptr, clonedCombo);
    EXPECT_EQ(source->GetComboList(), sharedCombo->GetComboList());
    ASSERT_NE(source->GetComboList(), clonedCombo->GetComboList());
    EXPECT_EQ(2, clonedCombo->GetCount()) << "the clone's list has its own items";
    clonedCombo->AddString(L"third");
    EXPECT_EQ(2, source->GetCount());
    for (CXTPControlComboBox* copy : {sharedCombo, clonedCombo}) {
        EXPECT_TRUE(copy->GetDropDownListStyle());
        EXPECT_TRUE(copy->GetAutoComplete());
        EXPECT_EQ(5, copy->GetDropDownItemCount());
        EXPECT_EQ(CString(L"Find"), copy->GetEditHint());
    }
    shared->InternalRelease();
    cloned->InternalRelease();
    source->InternalRelease();
}

} // namespace
