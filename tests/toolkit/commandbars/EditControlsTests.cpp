// Edit boxes, the special controls and hosted windows on real bars of the sample's frame: focus,
// typing, Escape, the hint, held spin buttons and the vertical docking under real input; the
// placeholders' expansions on an MDI frame and with recent-file lists; the markup label, the
// selector's growth under a held drag and a hosted window's visibility.

#include "toolkit/commandbars/XTPControlAction.h"
#include "toolkit/commandbars/XTPControlComboBox.h"
#include "toolkit/commandbars/XTPControlCustom.h"
#include "toolkit/commandbars/XTPControlEdit.h"
#include "toolkit/commandbars/XTPControlExt.h"
#include "toolkit/commandbars/XTPFrameSkinHook.h"
#include "toolkit/commandbars/XTPMouseManager.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/commandbars/XTPShortcutManager.h"
#include "toolkit/commandbars/XTPToolBar.h"

#include "framework/window/Dc.h"
#include "framework/window/MdiFrame.h"
#include "framework/window/WinApp.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPToolTipContext.h"
#include "toolkit/foundation/XTPWinThemeWrapper.h"
#include "toolkit/themes/XTPPaintManager.h"

#include "BarTestSupport.h"

#include "tests/framework/window/AppPump.h"
#include "tests/support/TestSupport.h"

#include <shlwapi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <functional>
#include <thread>

using namespace testsupport;

namespace {

// The test frame that also keeps the time of every control notification and may answer one code.
class CEditTestFrame : public CBarTestFrame {
public:
    struct Note {
        UINT code;
        DWORD time;
    };
    std::vector<Note> notes;
    std::atomic<int> executes{0};
    UINT answeredCode = 0;   // notifications with this code answer 1
    std::function<void(UINT code)> onNote;   // runs after each notification was noted
    // The keys a tracking bar told the site of (XTPWM_TRACKINGKEYDOWN), each with the number of
    // notifications that had come before it.
    struct TrackingKey {
        UINT key;
        size_t notesBefore;
    };
    std::vector<TrackingKey> trackingKeys;
    // Posted from elsewhere, this message destroys the frame outright, with no close to refuse.
    static constexpr UINT kDestroyNow = WM_APP + 0x51;

    size_t NoteCount(UINT code) const
    {
        size_t count = 0;
        for (const Note& note : notes)
            count += note.code == code;
        return count;
    }

protected:
    LRESULT OnNotifyTimed(WPARAM, LPARAM lParam)
    {
        const auto* record = reinterpret_cast<const NMXTPCONTROL*>(lParam);
        const UINT code = record ? record->hdr.code : 0;
        notes.push_back({code, ::GetTickCount()});
        if (code == XTP_CN_EXECUTE)
            ++executes;
        const bool answered = code == answeredCode;
        if (onNote)
            onNote(code);
        return answered ? 1 : 0;
    }
    LRESULT OnTrackingKey(WPARAM wParam, LPARAM)
    {
        if (const auto* record = reinterpret_cast<const XTP_COMMANDBARS_KEY*>(wParam))
            trackingKeys.push_back({record->key, notes.size()});
        return 0;
    }
    LRESULT OnDestroyNow(WPARAM, LPARAM)
    {
        DestroyWindow();
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEditTestFrame, CBarTestFrame)
    ON_MESSAGE(XTPWM_CONTROLNOTIFY, OnNotifyTimed)
    ON_MESSAGE(XTPWM_TRACKINGKEYDOWN, OnTrackingKey)
    ON_MESSAGE(kDestroyNow, OnDestroyNow)
END_MESSAGE_MAP()

class EditControlsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenFrame()); }
    void OpenFrame()
    {
        frame = new CEditTestFrame;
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
    CXTPToolBar* AddToolBar(int position = xtpBarTop)
    {
        CXTPToolBar* bar = commandBars->CreateToolBar(L"Fields", position);
        return bar;
    }
    CXTPControlEdit* AddEdit(CXTPToolBar* bar, const wchar_t* text)
    {
        auto* edit = static_cast<CXTPControlEdit*>(bar->GetControls()->Add(xtpControlEdit, ID_TEST_PLAIN));
        edit->SetEditText(text);
        return edit;
    }
    void Relayout()
    {
        commandBars->RelayoutFrame(FALSE);
        PumpPending();
    }
    static HWND EditWindow(CXTPControlEdit* edit) { return edit->GetEditCtrl() ? edit->GetEditCtrl()->GetSafeHwnd() : nullptr; }
    // An empty box on a new toolbar, clicked into until it has the focus; null when it never does.
    CXTPControlEdit* ClickIntoNewEdit()
    {
        CXTPControlEdit* edit = AddEdit(AddToolBar(), L"");
        Relayout();
        const HWND window = EditWindow(edit);
        if (!window || !ClickCentre(window) || !PumpUntil([&] { return ::GetFocus() == window && edit->IsFocused(); }))
            return nullptr;
        return edit;
    }
    static std::pair<int, int> Selection(HWND window)
    {
        DWORD start = 0;
        DWORD end = 0;
        ::SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {static_cast<int>(start), static_cast<int>(end)};
    }

    RegistryApp app{L"EditControls"};
    CEditTestFrame* frame = nullptr;
    CXTPCommandBars* commandBars = nullptr;
};

// ---- the edit box --------------------------------------------------------------------------------

TEST_F(EditControlsTest, ClickFocusesAndSelectsAllTypingNotifiesAndEscapeRestores)
{
    CXTPToolBar* bar = AddToolBar();
    CXTPControlEdit* edit = AddEdit(bar, L"old");
    Relayout();
    const HWND window = EditWindow(edit);
    ASSERT_NE(nullptr, window) << "made at the first layout";
    ASSERT_TRUE(::IsWindowVisible(window));
    EXPECT_EQ(bar->GetSafeHwnd(), ::GetParent(window));
    EXPECT_EQ(L"old", WindowText(window));

    ASSERT_TRUE(ClickCentre(window));
    // (a rich edit's select-all also covers its closing paragraph mark)
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == window && Selection(window).first == 0 && Selection(window).second >= 3; }))
        << "focused with the whole text selected; focus " << ::GetFocus() << " window " << window << " sel "
        << Selection(window).first << "," << Selection(window).second << " focused " << edit->IsFocused()
        << " tracking " << bar->IsTrackingMode() << " selected " << bar->GetSelected();
    EXPECT_TRUE(edit->IsFocused());
    EXPECT_TRUE(bar->IsTrackingMode()) << "the bar tracks the keyboard for the box";
    EXPECT_EQ(1u, frame->NoteCount(XTP_FN_SETFOCUS));
    EXPECT_EQ(0u, frame->NoteCount(XTP_FN_CHANGE)) << "focusing changes nothing";

    ASSERT_TRUE(TypeText(L"new"));
    ASSERT_TRUE(PumpUntil([&] { return edit->GetEditText() == L"new"; }));
    EXPECT_GE(frame->NoteCount(XTP_FN_CHANGE), 1u) << "typing is a user change";

    // A text the program sets is a change of the focused box's window like a typed one: only the
    // emptying before it is kept from the site.
    size_t changes = frame->NoteCount(XTP_FN_CHANGE);
    edit->SetEditText(L"set by the program");
    PumpPending();
    EXPECT_EQ(changes + 1, frame->NoteCount(XTP_FN_CHANGE)) << "the new text, once";
    EXPECT_EQ(L"set by the program", edit->GetEditText());
    changes = frame->NoteCount(XTP_FN_CHANGE);
    ASSERT_TRUE(TypeText(L"x"));
    ASSERT_TRUE(PumpUntil([&] { return frame->NoteCount(XTP_FN_CHANGE) > changes; }));

    ASSERT_TRUE(PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(PumpUntil([&] { return !edit->IsFocused() && ::GetFocus() != window; }));
    EXPECT_EQ(L"old", edit->GetEditText()) << "Escape brings back the text from before editing";
    EXPECT_EQ(1u, frame->NoteCount(XTP_FN_KILLFOCUS));
    EXPECT_FALSE(XTPMouseManager()->IsTrackingModeLocked()) << "the hover lock is given back";
    // Without the focus the box is no one's input: the program's text is not a change.
    changes = frame->NoteCount(XTP_FN_CHANGE);
    edit->SetEditText(L"unfocused");
    PumpPending();
    EXPECT_EQ(changes, frame->NoteCount(XTP_FN_CHANGE));
    EXPECT_EQ(L"unfocused", WindowText(window));
}

// A box that took the focus from another window (a docking pane's list, say) gives it back there
// when editing ends, not to the frame.
TEST_F(EditControlsTest, LeavingTheBoxGivesTheFocusBackToTheWindowItCameFrom)
{
    CXTPToolBar* bar = AddToolBar();
    CXTPControlEdit* edit = AddEdit(bar, L"old");
    Relayout();
    const HWND window = EditWindow(edit);
    ASSERT_NE(nullptr, window);
    CRect client;
    frame->GetClientRect(&client);
    const HWND list = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY,
                                        client.left + 40, client.CenterPoint().y - 40, 200, 80, frame->m_hWnd,
                                        nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, list);
    ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"first"));
    ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"second"));
    ASSERT_TRUE(ClickCentre(list));
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == list; }));

    ASSERT_TRUE(ClickCentre(window));
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == window && edit->IsFocused(); }));
    ASSERT_TRUE(PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(PumpUntil([&] { return !edit->IsFocused(); }));
    EXPECT_EQ(list, ::GetFocus()) << "the focus went to " << ::GetFocus() << ", the frame is " << frame->m_hWnd;
    EXPECT_FALSE(bar->IsTrackingMode());
}

// Return on a box reached with the arrow keys puts the caret in it.
TEST_F(EditControlsTest, ReturnOnABoxReachedWithTheArrowsFocusesIt)
{
    CXTPToolBar* bar = AddToolBar();
    bar->GetControls()->Add(xtpControlButton, ID_TEST_CHECKED);
    CXTPControlEdit* edit = AddEdit(bar, L"text");
    Relayout();
    const HWND window = EditWindow(edit);
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(commandBars->SetToolBarFocus(bar));
    ASSERT_EQ(0, bar->GetHotIndex()) << "the keyboard starts on the button";
    ASSERT_TRUE(PressKeys({VK_RIGHT}));
    ASSERT_TRUE(PumpUntil([&] { return bar->GetSelected() == edit; }));
    EXPECT_NE(window, ::GetFocus());
    ASSERT_TRUE(PressKeys({VK_RETURN}));
    EXPECT_TRUE(PumpUntil([&] { return ::GetFocus() == window && edit->IsFocused(); }, 5000))
        << "focus " << ::GetFocus() << ", the box " << window;
    EXPECT_EQ(0, frame->executes.load()) << "Return on an unfocused box runs nothing";
}

// While a box has the focus its bar tracks the keys, and the site hears of every key before the
// box takes it: typed letters and the Escape that ends the editing alike.
TEST_F(EditControlsTest, TheSiteHearsOfEachKeyBeforeTheFocusedBoxTakesIt)
{
    CXTPControlEdit* edit = ClickIntoNewEdit();
    ASSERT_NE(nullptr, edit);
    frame->trackingKeys.clear();

    ASSERT_TRUE(PressKeys({'Q'}));
    ASSERT_TRUE(PumpUntil([&] { return edit->GetEditText() == L"q"; }));
    ASSERT_EQ(1u, frame->trackingKeys.size()) << "the typed key";
    EXPECT_EQ(static_cast<UINT>('Q'), frame->trackingKeys[0].key);

    ASSERT_TRUE(PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(PumpUntil([&] { return !edit->IsFocused(); }));
    ASSERT_EQ(2u, frame->trackingKeys.size());
    EXPECT_EQ(static_cast<UINT>(VK_ESCAPE), frame->trackingKeys[1].key);
    size_t killFocus = frame->notes.size();
    for (size_t i = 0; i < frame->notes.size(); ++i) {
        if (frame->notes[i].code == XTP_FN_KILLFOCUS) {
            killFocus = i;
            break;
        }
    }
    ASSERT_LT(killFocus, frame->notes.size()) << "Escape ended the editing";
    EXPECT_LE(frame->trackingKeys[1].notesBefore, killFocus) << "the site heard of Escape after the box had let go";
}

// The keys the box edits with (Delete, Backspace, the caret keys) are taken by the focused box
// from its tracking bar's key handling (answer 1) rather than passed on to the thread's message
// loop, where the frame's shortcuts on them come first.
TEST_F(EditControlsTest, EditingKeysAreTakenByTheFocusedBoxFromTheTrackingBar)
{
    XTP_SHORTCUTMANAGER_ACCEL records[2] = {};
    records[0].cmd = ID_TEST_PLAIN;
    records[0].key[0] = {FVIRTKEY, 0, VK_DELETE};
    records[1].cmd = ID_TEST_PLAIN;
    records[1].key[0] = {FVIRTKEY, 0, VK_BACK};
    CXTPShortcutManager* shortcuts = commandBars->GetShortcutManager();
    shortcuts->SetShortcutRecords(records, 2);
    CXTPControlEdit* edit = ClickIntoNewEdit();
    ASSERT_NE(nullptr, edit);
    ASSERT_TRUE(TypeText(L"abc"));
    ASSERT_TRUE(PumpUntil([&] { return edit->GetEditText() == L"abc"; }));

    struct Step {
        const char* what;
        WORD caretKey;
        WORD key;
        const wchar_t* expected;
    };
    const Step steps[] = {
        {"Delete at the start", VK_HOME, VK_DELETE, L"bc"},
        {"Backspace at the end", VK_END, VK_BACK, L"b"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(PressKeys({step.caretKey}));
        PumpPending();
        EXPECT_EQ(1, edit->OnHookKeyDown(step.key, 0)) << "the key was passed on";
        EXPECT_TRUE(PumpUntil([&] { return edit->GetEditText() == step.expected; }, 5000))
            << "the box holds \"" << static_cast<const wchar_t*>(edit->GetEditText()) << "\"";
        EXPECT_TRUE(edit->IsFocused());
    }
    shortcuts->SetShortcutRecords(nullptr, 0);
}

// In the frame's context-help mode the bar leaves every key to the focused window before the box
// could take it: Escape neither brings back the old text nor ends the editing.
TEST_F(EditControlsTest, InContextHelpModeTheBarLeavesTheKeysToTheFocusedWindow)
{
    CXTPControlEdit* edit = ClickIntoNewEdit();
    ASSERT_NE(nullptr, edit);
    ASSERT_TRUE(PressKeys({'Q'}));
    ASSERT_TRUE(PumpUntil([&] { return edit->GetEditText() == L"q"; }));
    frame->trackingKeys.clear();

    frame->m_bHelpMode = TRUE;
    ASSERT_TRUE(PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(PressKeys({'W'}));
    const bool typedOn = PumpUntil([&] { return edit->GetEditText() == L"qw"; }, 5000);
    frame->m_bHelpMode = FALSE;
    EXPECT_TRUE(typedOn) << "the box holds \"" << static_cast<const wchar_t*>(edit->GetEditText()) << "\"";
    EXPECT_TRUE(edit->IsFocused());
    EXPECT_TRUE(frame->trackingKeys.empty()) << "help mode answers before the site's notice";
}

// In customize mode a press on a box that can be customized selects the control for customizing;
// a box that cannot be is edited as always: the press puts the caret in it and typing reaches it.
TEST_F(EditControlsTest, InCustomizeModeABoxThatCannotBeCustomizedIsEditedNormally)
{
    CXTPToolBar* bar = AddToolBar();
    CXTPControlEdit* movable = AddEdit(bar, L"");
    CXTPControlEdit* locked = AddEdit(bar, L"");
    locked->SetFlags(locked->GetFlags() | xtpFlagNoMovable);
    Relayout();
    ASSERT_NE(nullptr, EditWindow(movable));
    ASSERT_NE(nullptr, EditWindow(locked));
    ASSERT_TRUE(movable->CanBeCustomized());
    ASSERT_FALSE(locked->CanBeCustomized());
    commandBars->SetCustomizeMode(TRUE);
    struct EndCustomize {
        CXTPCommandBars* commandBars;
        ~EndCustomize() { commandBars->SetCustomizeMode(FALSE); }
    } end{commandBars};

    ASSERT_TRUE(ClickCentre(EditWindow(locked)));
    EXPECT_TRUE(PumpUntil([&] { return ::GetFocus() == EditWindow(locked); })) << "the focus is on " << ::GetFocus();
    ASSERT_TRUE(TypeText(L"ab"));
    EXPECT_TRUE(PumpUntil([&] { return WindowText(EditWindow(locked)) == L"ab"; }))
        << "the box holds \"" << Utf8(WindowText(EditWindow(locked))) << "\"";

    ASSERT_TRUE(ClickCentre(EditWindow(movable)));
    EXPECT_TRUE(PumpUntil([&] { return commandBars->GetCustomizeSelection() == movable; }))
        << "the press selects the control for customizing";
    EXPECT_NE(EditWindow(movable), ::GetFocus());
}

TEST_F(EditControlsTest, TheHintShowsGreyWhileEmptyAndUnfocusedAndIsNeverTheText)
{
    CXTPToolBar* bar = AddToolBar();
    CXTPControlEdit* edit = AddEdit(bar, L"");
    edit->SetEditHint(L"Search here");
    Relayout();
    const HWND window = EditWindow(edit);
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(::UpdateWindow(window));
    EXPECT_EQ(L"Search here", WindowText(window));
    EXPECT_EQ(L"", edit->GetEditText());

    const COLORREF grey = ::GetSysColor(COLOR_GRAYTEXT);
    const COLORREF ink = ::GetSysColor(COLOR_WINDOWTEXT);
    RECT client;
    ::GetClientRect(window, &client);
    RgbImage image;
    ASSERT_TRUE(PumpUntil([&] {
        image = CaptureClient(window);
        return !image.IsEmpty() && CountColour(image, client, grey, 24) > 10;
    })) << "the hint is drawn in the grey text colour";
    EXPECT_EQ(0, CountColour(image, client, ink, 8)) << "no normal ink while the hint shows";

    ASSERT_TRUE(ClickCentre(window));
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == window; }));
    EXPECT_EQ(L"", WindowText(window)) << "focus takes the hint away";
    ASSERT_TRUE(TypeText(L"W"));
    ASSERT_TRUE(PumpUntil([&] { return edit->GetEditText() == L"W"; }));
    ASSERT_TRUE(PumpUntil([&] {
        image = CaptureClient(window);
        return !image.IsEmpty() && CountColour(image, client, ink, 8) > 5;
    })) << "typed text in the window text colour";

    // Emptied and left: the hint is back, and still not the text.
    ASSERT_TRUE(PressKeys({VK_BACK}));
    ASSERT_TRUE(PumpUntil([&] { return edit->GetEditText().IsEmpty(); }));
    ::SetFocus(frame->m_hWnd);
    ASSERT_TRUE(PumpUntil([&] { return WindowText(window) == L"Search here"; }));
    EXPECT_EQ(L"", edit->GetEditText());
}

// The boxes of one command share its action's hint: a new hint reaches every empty box at once,
// and the tooltip, a separate text of the action, leaves the hint alone.
TEST_F(EditControlsTest, AnActionsNewHintReachesEveryEmptyBoxOfTheAction)
{
    CXTPToolBar* bar = AddToolBar();
    CXTPControlEdit* edit = AddEdit(bar, L"");
    auto* combo = static_cast<CXTPControlComboBox*>(bar->GetControls()->Add(xtpControlComboBox, ID_TEST_PLAIN));
    combo->SetWidth(120);
    combo->SetDropDownListStyle(TRUE);
    CXTPControlAction* action = commandBars->CreateAction(ID_TEST_PLAIN);
    ASSERT_NE(nullptr, action);
    edit->SetAction(action);
    combo->SetAction(action);
    action->SetEditHint(L"Find");
    Relayout();
    const HWND editWindow = EditWindow(edit);
    const HWND comboWindow = combo->GetEditCtrl() ? combo->GetEditCtrl()->GetSafeHwnd() : nullptr;
    ASSERT_NE(nullptr, editWindow);
    ASSERT_NE(nullptr, comboWindow);
    EXPECT_EQ(L"Find", WindowText(editWindow));
    EXPECT_EQ(L"Find", WindowText(comboWindow));

    action->SetEditHint(L"Look up");
    EXPECT_EQ(L"Look up", WindowText(editWindow)) << "the edit box keeps the old hint";
    EXPECT_EQ(L"Look up", WindowText(comboWindow)) << "the combo's box keeps the old hint";
    EXPECT_EQ(L"", edit->GetEditText());
    EXPECT_EQ(L"", combo->GetEditText());

    action->SetTooltip(L"Search the list");
    EXPECT_EQ(L"Look up", WindowText(editWindow)) << "a tooltip change touched the hint";
    EXPECT_EQ(L"Look up", WindowText(comboWindow)) << "a tooltip change touched the hint";

    // A box with text of its own keeps it; it shows the new hint once emptied.
    edit->SetEditText(L"abc");
    action->SetEditHint(L"Seek");
    EXPECT_EQ(L"abc", WindowText(editWindow));
    EXPECT_EQ(L"Seek", WindowText(comboWindow));
    edit->SetEditText(L"");
    EXPECT_EQ(L"Seek", WindowText(editWindow));
}

TEST_F(EditControlsTest, SpinStepsGoToTheNextMultipleAndSaturate)
{
    struct Case {
        const wchar_t* text;
        int step;
        int direction;
        int expected;
    };
    const Case cases[] = {
        {L"7", 5, 1, 15},   // 12, then on to the next multiple upward
        {L"7", 5, -1, 0},   // 2, then on down to 0
        {L"10", 5, 1, 15},
        {L"-7", 5, 1, 0},
        {L"-7", 5, -1, -15},
        {L"abc", 1, 1, 1},  // not a number reads 0
        {L"2147483647", 1, 1, INT_MAX},             // no overflow past the top
        {L"99999999999", 20, 1, INT_MAX - (INT_MAX % 20)},
        {L"-2147483648", 1, -1, INT_MIN},
        {L"-99999999999", 5, -1, INT_MIN - (INT_MIN % 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << c.text << " step " << c.step << " dir " << c.direction);
        EXPECT_EQ(c.expected, XTPNextSpinValue(c.text, c.step, c.direction));
    }

    // Through the control: the text and the execute notification; a site that takes the spin
    // request keeps the text.
    CXTPToolBar* bar = AddToolBar();
    CXTPControlEdit* edit = AddEdit(bar, L"7");
    edit->ShowSpinButtons(TRUE);
    Relayout();
    edit->OnSpin(5, 1);
    EXPECT_EQ(L"15", edit->GetEditText());
    EXPECT_EQ(1u, frame->NoteCount(XTP_FN_SPINUP));
    EXPECT_EQ(1, frame->executes.load());
    frame->answeredCode = XTP_FN_SPINDOWN;
    edit->OnSpin(5, -1);
    EXPECT_EQ(L"15", edit->GetEditText()) << "the site handled it";
    EXPECT_EQ(1, frame->executes.load());
}

// The box's text colours come from the toolkit's colour manager, so a colour the program set
// there (a theme's own text colour) reaches the box as it reaches every bar: an edit box's and an
// editable combo's alike.
TEST_F(EditControlsTest, TheBoxsTextColoursComeFromTheColourManager)
{
    CXTPColorManager* colours = GetColorManager();
    struct Restore {
        CXTPColorManager* colours;
        ~Restore()
        {
            colours->SetCustomColor(COLOR_WINDOWTEXT, static_cast<COLORREF>(-1));
            colours->SetCustomColor(COLOR_GRAYTEXT, static_cast<COLORREF>(-1));
        }
    } restore{colours};
    const COLORREF text = RGB(10, 120, 30);
    const COLORREF grey = RGB(150, 90, 70);
    colours->SetCustomColor(COLOR_WINDOWTEXT, text);
    colours->SetCustomColor(COLOR_GRAYTEXT, grey);
    CXTPToolBar* bar = AddToolBar();
    CXTPControlEdit* edit = AddEdit(bar, L"abc");
    auto* combo = static_cast<CXTPControlComboBox*>(bar->GetControls()->Add(xtpControlComboBox, ID_TEST_RENAMED));
    combo->SetDropDownListStyle(TRUE);
    combo->SetEditText(L"abc");
    Relayout();
    struct Box {
        const char* what;
        CXTPControl* control;
        HWND window;
        std::function<void(CHARFORMAT2W&)> format;
    };
    const Box boxes[] = {
        {"the edit box", edit, EditWindow(edit), [&](CHARFORMAT2W& format) { edit->GetCharFormat(format); }},
        {"the editable combo", combo, combo->GetEditCtrl()->GetSafeHwnd(),
         [&](CHARFORMAT2W& format) { combo->GetCharFormat(format); }},
    };
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.what);
        ASSERT_NE(nullptr, box.window);
        const auto boxColour = [&] {
            CHARFORMAT2W format = {};
            format.cbSize = sizeof(CHARFORMATW);
            ::SendMessageW(box.window, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
            return format.crTextColor;
        };
        CHARFORMAT2W format;
        box.format(format);
        EXPECT_EQ(text, format.crTextColor);
        box.control->SetEnabled(FALSE);
        box.format(format);
        EXPECT_EQ(grey, format.crTextColor);
        EXPECT_EQ(grey, boxColour());
        box.control->SetEnabled(TRUE);
        EXPECT_EQ(text, boxColour());
    }
}

// With Alt held, a focused box first offers the key to the command bars' mnemonics: a letter
// reaches the bar's control; a key that names no control goes on through the box's own keys,
// so Alt+Up and Alt+Down step the spin buttons as Up and Down do.
TEST_F(EditControlsTest, AltKeysInAFocusedBoxGoToTheMnemonicsThenToTheBox)
{
    CXTPToolBar* bar = AddToolBar();
    CXTPControlEdit* edit = AddEdit(bar, L"5");
    edit->ShowSpinButtons(TRUE);
    CXTPControl* go = bar->GetControls()->Add(xtpControlButton, ID_TEST_CHECKED);
    go->SetCaption(L"&Go");
    go->SetStyle(xtpButtonCaption);
    Relayout();
    const HWND window = EditWindow(edit);
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(ClickCentre(window));
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == window && edit->IsFocused(); }));
    ASSERT_TRUE(PressKeys({VK_MENU, VK_UP}));
    EXPECT_TRUE(PumpUntil([&] { return edit->GetEditText() == L"6"; }, 5000))
        << "the box holds \"" << static_cast<const wchar_t*>(edit->GetEditText()) << "\"";
    ASSERT_TRUE(PressKeys({VK_MENU, VK_DOWN}));
    EXPECT_TRUE(PumpUntil([&] { return edit->GetEditText() == L"5"; }, 5000))
        << "the box holds \"" << static_cast<const wchar_t*>(edit->GetEditText()) << "\"";
    EXPECT_TRUE(edit->IsFocused());
    // A letter that is a mnemonic of the bar reaches its control from inside the box.
    ASSERT_TRUE(PressKeys({VK_MENU, 'G'}));
    EXPECT_TRUE(PumpUntil([&] { return frame->CommandCount(ID_TEST_CHECKED) == 1; }, 5000));
}

// The buddy button decides by the point the button went up at: the system need not send a move
// before the release. Let go off it with no move between, no click; moved off and let go back on
// it, one.
TEST_F(EditControlsTest, Bug_TheBuddyButtonDecidesByWhereTheButtonWentUp)
{
    CXTPToolBar* bar = AddToolBar();
    CXTPControlEdit* edit = AddEdit(bar, L"text");
    edit->SetBuddyButtonId(ID_TEST_PLAIN);
    Relayout();
    const CRect buddy = edit->GetBuddyButtonRect();
    ASSERT_FALSE(buddy.IsRectEmpty());
    const CPoint press = buddy.CenterPoint();
    const CPoint off(press.x, press.y + 60);
    const struct {
        const char* name;
        std::vector<CPoint> moves;    // before the release
        CPoint release;
        size_t clicks;
    } cases[] = {
        {"let go off it", {}, off, 0},
        {"moved off and let go back on it", {off}, press, 1},
    };
    // The loop keeps the moves to itself; the release goes on to the bar's window as well.
    static int releases;
    const SUBCLASSPROC watch = [](HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (message == WM_LBUTTONUP)
            ++releases;
        return ::DefSubclassProc(hWnd, message, wParam, lParam);
    };
    ASSERT_TRUE(::SetWindowSubclass(bar->m_hWnd, watch, 1, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = frame->NoteCount(XTP_FN_BUDDYBUTTONCLICK);
        const int executesBefore = frame->executes.load();
        releases = 0;
        // The pointer rests at the press: a move the capture may bring changes nothing.
        CPoint screen = press;
        ::ClientToScreen(bar->m_hWnd, &screen);
        ASSERT_TRUE(MovePointerTo(screen));
        PumpPending();
        for (const CPoint& move : c.moves)
            ::PostMessageW(bar->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(move.x, move.y));
        ::PostMessageW(bar->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(c.release.x, c.release.y));
        ::SendMessageW(bar->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
        EXPECT_EQ(nullptr, ::GetCapture());
        PumpPending();
        EXPECT_EQ(frame->NoteCount(XTP_FN_BUDDYBUTTONCLICK) - before, c.clicks);
        EXPECT_EQ(1, releases) << "the bar never heard of the release";
        EXPECT_EQ(executesBefore, frame->executes.load()) << "the release ran a command on the bar";
    }
    ::RemoveWindowSubclass(bar->m_hWnd, watch, 1);
}

// The buddy and spin buttons' press loops dispatch the messages they do not take untranslated: a
// key typed into the focused box while the button is held reaches the box as a key, and makes no
// character there.
TEST_F(EditControlsTest, Bug_AKeyTypedWhileTheBuddyButtonIsHeldMakesNoCharacter)
{
    CXTPToolBar* bar = AddToolBar();
    CXTPControlEdit* edit = AddEdit(bar, L"text");
    edit->SetBuddyButtonId(ID_TEST_PLAIN);
    Relayout();
    const HWND window = EditWindow(edit);
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(ClickCentre(window));
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == window && edit->IsFocused(); }));
    ASSERT_TRUE(PressKeys({VK_END}));
    PumpPending();

    static std::atomic<bool> keyUpSeen;
    keyUpSeen = false;
    const SUBCLASSPROC watch = [](HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (message == WM_KEYUP && wParam == 'X')
            keyUpSeen = true;
        return ::DefSubclassProc(hWnd, message, wParam, lParam);
    };
    ASSERT_TRUE(::SetWindowSubclass(window, watch, 1, 0));
    const CRect buddy = edit->GetBuddyButtonRect();
    ASSERT_TRUE(MovePointerToClient(bar->m_hWnd, {buddy.CenterPoint().x, buddy.CenterPoint().y}));
    const bool held = HoldLeftButtonWhile(bar->m_hWnd, [&] {
        PressKeys({'X'});
        WaitFor([&] { return keyUpSeen.load(); }, kGuiTimeoutMs);
    });
    ::RemoveWindowSubclass(window, watch, 1);
    ASSERT_TRUE(held);
    ASSERT_TRUE(PumpUntil([&] { return ::GetCapture() == nullptr; }));
    PumpPending();
    EXPECT_TRUE(keyUpSeen.load()) << "the key reached the box";
    EXPECT_EQ(L"text", edit->GetEditText()) << "the key made a character";
}

TEST_F(EditControlsTest, AHeldSpinButtonStepsAtOnceThenAfterAboutHalfASecondThenFaster)
{
    CXTPToolBar* bar = AddToolBar();
    CXTPControlEdit* edit = AddEdit(bar, L"0");
    edit->ShowSpinButtons(TRUE);
    Relayout();
    const CRect spin = edit->GetSpinButtonsRect();
    ASSERT_FALSE(spin.IsRectEmpty());
    const POINT upper = {spin.CenterPoint().x, spin.top + spin.Height() / 4};
    ASSERT_TRUE(MovePointerToClient(bar->m_hWnd, upper));

    // The loop runs on this thread while the button is held: another thread lets go once four
    // steps were taken.
    ASSERT_TRUE(HoldLeftButtonWhile(bar->m_hWnd,
                                    [&] { WaitFor([&] { return frame->executes.load() >= 4; }, kGuiTimeoutMs); }));
    ASSERT_TRUE(PumpUntil([&] { return ::GetCapture() == nullptr; }));

    std::vector<DWORD> times;
    for (const auto& note : frame->notes)
        if (note.code == XTP_CN_EXECUTE)
            times.push_back(note.time);
    ASSERT_GE(times.size(), 4u);
    // A timer never ticks early, but a loaded machine can deliver any tick late: the long first
    // interval is checked from below only, and the short ones by the quicker of the two.
    const DWORD first = times[1] - times[0];
    EXPECT_GE(first, 450u) << "the second step waits for the first interval";
    EXPECT_LT(std::min(times[2] - times[1], times[3] - times[2]), 450u) << "then the short interval";
    CString expected;
    expected.Format(L"%d", static_cast<int>(times.size()));
    EXPECT_EQ(expected, edit->GetEditText()) << "steps of 1 within the first two seconds";
    EXPECT_FALSE(edit->GetPressed());
}

// The held spin button's loop keeps only the moves to itself: the timer's ticks, after each step,
// and the release go on to the bar's window as well.
TEST_F(EditControlsTest, AHeldSpinButtonPassesItsTicksAndTheReleaseOnToTheBar)
{
    CXTPToolBar* bar = AddToolBar();
    CXTPControlEdit* edit = AddEdit(bar, L"0");
    edit->ShowSpinButtons(TRUE);
    Relayout();
    const CRect spin = edit->GetSpinButtonsRect();
    ASSERT_TRUE(MovePointerToClient(bar->m_hWnd, {spin.CenterPoint().x, spin.top + spin.Height() / 4}));
    static std::atomic<int> ticks, releases;
    ticks = 0;
    releases = 0;
    const SUBCLASSPROC watch = [](HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (message == WM_TIMER && wParam == XTP_TID_SPIN)
            ++ticks;
        if (message == WM_LBUTTONUP)
            ++releases;
        return ::DefSubclassProc(hWnd, message, wParam, lParam);
    };
    ASSERT_TRUE(::SetWindowSubclass(bar->m_hWnd, watch, 1, 0));
    // Three steps: the one at the press and two from the timer.
    const bool held = HoldLeftButtonWhile(bar->m_hWnd, [&] { WaitFor([&] { return frame->executes.load() >= 3; }, kGuiTimeoutMs); });
    const bool ended = PumpUntil([&] { return ::GetCapture() == nullptr; });
    PumpPending();
    ::RemoveWindowSubclass(bar->m_hWnd, watch, 1);
    ASSERT_TRUE(held);
    ASSERT_TRUE(ended);
    const int steps = frame->executes.load();
    ASSERT_GE(steps, 3);
    EXPECT_GE(ticks.load(), steps - 1) << "every step the timer made reached the bar";
    EXPECT_EQ(1, releases.load());
    CString expected;
    expected.Format(L"%d", steps);
    EXPECT_EQ(expected, edit->GetEditText()) << "the bar's own handling of the ticks and the release added nothing";
    EXPECT_FALSE(edit->GetPressed());
}

// A held spin button: its pressed value names the half held down (4 up) for the whole press, and
// its selection, 4 at the press, becomes 1 with a move inside that half and 0 outside it. Every field look shows the held half while the pointer is inside it: sunken in
// the default look (the up button's top-left edge in the shadow colour), filled with colour 33 in
// the Office look; outside the half, neither.
TEST_F(EditControlsTest, AHeldSpinButtonIsPressedOnItsHalfAndSelectedWhileThePointerIsInside)
{
    struct Theme {
        const char* name;
        int number;
    };
    for (const Theme& theme : {Theme{"default", xtpThemeDefault}, Theme{"office", xtpThemeOffice}}) {
        SCOPED_TRACE(theme.name);
        CXTPPaintManager* paintManager = CreatePaintTheme(theme.number);
        ASSERT_NE(nullptr, paintManager);
        paintManager->RefreshMetrics();
        const COLORREF heldColour = paintManager->GetColor(theme.number == xtpThemeDefault ? COLOR_BTNSHADOW : 33);
        commandBars->SetPaintManager(paintManager);
        paintManager->InternalRelease();

        CXTPToolBar* bar = AddToolBar();
        CXTPControlEdit* edit = AddEdit(bar, L"0");
        edit->ShowSpinButtons(TRUE);
        Relayout();
        const HWND barWindow = bar->GetSafeHwnd();
        const CRect spin = edit->GetSpinButtonsRect();
        ASSERT_GE(spin.Height(), 8);
        CRect spinOnScreen = spin;
        ::MapWindowPoints(barWindow, nullptr, reinterpret_cast<POINT*>(&spinOnScreen), 2);
        const POINT upper = {spinOnScreen.CenterPoint().x, spinOnScreen.top + spin.Height() / 4};
        const POINT lower = {spinOnScreen.CenterPoint().x, spinOnScreen.bottom - spin.Height() / 4};
        const auto upperShowsHeld = [&] {
            const RgbImage image = CaptureScreen(spinOnScreen);
            if (image.width < 3 || image.height < 3)
                return false;
            if (theme.number == xtpThemeDefault)
                return image.At(1, 1) == heldColour;
            return CountColour(image, CRect(0, 0, spin.Width(), spin.Height() / 2), heldColour) >= 8;
        };
        ASSERT_TRUE(MovePointerTo(upper));

        std::atomic<int> pressedAtFirst{-1}, selectedAtFirst{-1}, pressedOutside{-1}, selectedInsideAgain{-1};
        std::atomic<bool> shownAtFirst{false}, hiddenOutside{false}, shownInsideAgain{false};
        const bool held = HoldLeftButtonWhile(barWindow, [&] {
            WaitFor([&] { return edit->GetPressed() != 0; }, kGuiTimeoutMs);
            pressedAtFirst = edit->GetPressed();
            selectedAtFirst = edit->GetSelectionState();
            shownAtFirst = WaitFor(upperShowsHeld, kGuiTimeoutMs);
            // Out of the held half (into the other one): the selection goes, the press stays.
            WaitWithPointerAt(lower, [&] { return edit->GetSelectionState() == xtpNotSelected; });
            pressedOutside = edit->GetPressed();
            hiddenOutside = WaitFor([&] { return !upperShowsHeld(); }, kGuiTimeoutMs);
            WaitWithPointerAt(upper, [&] { return edit->GetSelectionState() != xtpNotSelected; });
            selectedInsideAgain = edit->GetSelectionState();
            shownInsideAgain = WaitFor(upperShowsHeld, kGuiTimeoutMs);
        });
        const bool ended = PumpUntil([&] { return ::GetCapture() == nullptr; });
        ASSERT_TRUE(held);
        ASSERT_TRUE(ended);
        EXPECT_EQ(xtpEditSpinUp, pressedAtFirst.load()) << "pressed names the held half";
        EXPECT_NE(xtpNotSelected, selectedAtFirst.load()) << "4, or 1 once the press's own move came in";
        EXPECT_TRUE(shownAtFirst.load()) << "the held half is drawn pressed";
        EXPECT_EQ(xtpEditSpinUp, pressedOutside.load()) << "the press outlasts the pointer leaving the half";
        EXPECT_TRUE(hiddenOutside.load()) << "outside the half the press is not shown";
        EXPECT_EQ(xtpSelectedByMouse, selectedInsideAgain.load()) << "back inside, the selection is 1";
        EXPECT_TRUE(shownInsideAgain.load()) << "and the held half is drawn pressed again";
        EXPECT_EQ(0, edit->GetPressed()) << "the release clears the press";
        commandBars->RemoveToolBar(bar);
        PumpPending();
    }
}

TEST_F(EditControlsTest, AQuitDuringSpinTrackingEndsTheLoopAndIsPostedAgain)
{
    CXTPToolBar* bar = AddToolBar();
    CXTPControlEdit* edit = AddEdit(bar, L"0");
    edit->ShowSpinButtons(TRUE);
    Relayout();
    const CRect spin = edit->GetSpinButtonsRect();
    ASSERT_TRUE(MovePointerToClient(bar->m_hWnd, {spin.CenterPoint().x, spin.bottom - 3}));

    const DWORD thread = ::GetCurrentThreadId();
    const HWND barWindow = bar->m_hWnd;
    std::atomic<bool> posted{false};
    std::thread quitter([&] {
        if (WaitFor(
                [&] {
                    GUITHREADINFO info{};
                    info.cbSize = sizeof(info);
                    return ::GetGUIThreadInfo(thread, &info) && info.hwndCapture == barWindow;
                },
                kGuiTimeoutMs))
            posted = ::PostThreadMessageW(thread, WM_QUIT, 7, 0) != FALSE;
    });
    ASSERT_TRUE(PressButton(MouseButton::Left, true));
    // The press runs the loop inside this pump; the quit ends it. The quit alone is waited for:
    // the loop may pass it on before the other thread has even noted that it posted it.
    MSG quit = {};
    const bool sawQuit = PumpUntil([&] { return ::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE; });
    quitter.join();
    ReleaseHeldButtons();
    ASSERT_TRUE(posted.load());
    EXPECT_TRUE(sawQuit) << "the quit is posted again for the loop outside";
    EXPECT_EQ(7u, quit.wParam);
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_FALSE(edit->GetPressed());
    EXPECT_EQ(L"-1", edit->GetEditText()) << "the one step at the press, downward";
}

TEST_F(EditControlsTest, Bug_ABarOrFrameGoneDuringSpinTrackingIsNotTouchedAfterTheLoop)
{
    // The second step comes from the held button's timer, inside the loop; its notification takes
    // the bar away. The loop then ends with the capture and must not use the bar afterwards.
    struct Case {
        const char* what;
        std::function<void(CEditTestFrame*, CXTPToolBar*)> takeAway;
        bool frameGoes;
    };
    const Case cases[] = {
        {"the handler removes the bar", [](CEditTestFrame* f, CXTPToolBar* b) { f->GetCommandBars()->RemoveToolBar(b); }, false},
        {"a close of the frame comes next", [](CEditTestFrame* f, CXTPToolBar*) { f->PostMessageW(WM_CLOSE); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CXTPToolBar* bar = AddToolBar();
        CXTPControlEdit* edit = AddEdit(bar, L"0");
        edit->ShowSpinButtons(TRUE);
        Relayout();
        const CRect spin = edit->GetSpinButtonsRect();
        ASSERT_TRUE(MovePointerToClient(bar->m_hWnd, {spin.CenterPoint().x, spin.top + spin.Height() / 4}));
        const HWND barWindow = bar->m_hWnd;
        const HWND frameWindow = frame->m_hWnd;
        CEditTestFrame* owner = frame;
        frame->executes = 0;
        frame->onNote = [&c, owner, bar](UINT code) {
            if (code == XTP_CN_EXECUTE && owner->executes.load() == 2) {
                // Copied first: clearing the hook destroys this lambda's captures.
                const auto takeAway = c.takeAway;
                CEditTestFrame* site = owner;
                CXTPToolBar* taken = bar;
                site->onNote = nullptr;
                takeAway(site, taken);
            }
        };
        ASSERT_TRUE(HoldLeftButtonWhile(barWindow, [&] { WaitFor([&] { return !::IsWindow(barWindow); }, kGuiTimeoutMs); }));
        EXPECT_FALSE(::IsWindow(barWindow)) << "the bar went inside the loop";
        EXPECT_EQ(nullptr, ::GetCapture());
        if (c.frameGoes) {
            EXPECT_FALSE(::IsWindow(frameWindow));
            frame = nullptr;   // deleted itself with its window
        } else {
            frame->onNote = nullptr;
        }
        PumpPending();
    }
}

// The keyboard and wheel roads to the same notifications: an arrow key on a focused box with spin
// buttons steps it (spin notice, then execute), and an arrow key or the wheel on a focused combo
// moves its list's selection (CBN_SELCHANGE). The site's handler takes the control away; the key
// or wheel handling goes on after the notification and must not use it.
TEST_F(EditControlsTest, Bug_AControlTakenAwayByTheSiteOnAKeyOrWheelStepIsNotTouchedAfterIt)
{
    enum class Road { SpinKey, EditableComboKey, ListComboKey, ComboWheel };
    struct Case {
        const char* what;
        Road road;
        UINT code;   // the notification whose handler takes the control away
        bool wholeBar;
    };
    const Case cases[] = {
        {"Up on a spin box, the control removed", Road::SpinKey, XTP_CN_EXECUTE, false},
        {"Up on a spin box, the toolbar removed", Road::SpinKey, XTP_CN_EXECUTE, true},
        {"Down on an editable combo, the control removed", Road::EditableComboKey, CBN_SELCHANGE, false},
        {"Down on an editable combo, the toolbar removed", Road::EditableComboKey, CBN_SELCHANGE, true},
        {"Down on a list combo, the control removed", Road::ListComboKey, CBN_SELCHANGE, false},
        {"Down on a list combo, the toolbar removed", Road::ListComboKey, CBN_SELCHANGE, true},
        {"the wheel on a combo, the control removed", Road::ComboWheel, CBN_SELCHANGE, false},
        {"the wheel on a combo, the toolbar removed", Road::ComboWheel, CBN_SELCHANGE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CXTPToolBar* bar = AddToolBar();
        CXTPControl* control = nullptr;
        if (c.road == Road::SpinKey) {
            CXTPControlEdit* edit = AddEdit(bar, L"4");
            edit->ShowSpinButtons(TRUE);
            control = edit;
        } else {
            auto* combo = static_cast<CXTPControlComboBox*>(bar->GetControls()->Add(xtpControlComboBox, ID_TEST_PLAIN));
            combo->SetWidth(160);
            combo->SetDropDownListStyle(c.road != Road::ListComboKey);
            for (const wchar_t* item : {L"one", L"two", L"three"})
                combo->AddString(item);
            combo->SetCurSel(0);
            control = combo;
        }
        Relayout();
        if (c.road == Road::ListComboKey) {
            control->SetFocused(TRUE);   // as Tab or a keyboard tip would
        } else {
            const HWND window = c.road == Road::SpinKey
                                    ? EditWindow(static_cast<CXTPControlEdit*>(control))
                                    : static_cast<CXTPControlComboBox*>(control)->GetEditCtrl()->GetSafeHwnd();
            ASSERT_NE(nullptr, window);
            ASSERT_TRUE(ClickCentre(window));
            ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == window && control->IsFocused(); }));
        }
        ASSERT_TRUE(control->IsFocused());
        const HWND barWindow = bar->m_hWnd;
        CEditTestFrame* owner = frame;
        bool takenAway = false;
        frame->onNote = [&c, owner, bar, control, &takenAway](UINT code) {
            if (code != c.code)
                return;
            // Copied first: clearing the hook destroys this lambda's captures.
            CEditTestFrame* site = owner;
            CXTPToolBar* taken = bar;
            CXTPControl* removed = control;
            const bool wholeBar = c.wholeBar;
            bool& done = takenAway;
            site->onNote = nullptr;
            if (wholeBar)
                site->GetCommandBars()->RemoveToolBar(taken);
            else
                taken->GetControls()->Remove(removed);
            done = true;
        };
        if (c.road == Road::ComboWheel) {
            INPUT wheel = {};
            wheel.type = INPUT_MOUSE;
            wheel.mi.dwFlags = MOUSEEVENTF_WHEEL;
            wheel.mi.mouseData = static_cast<DWORD>(-WHEEL_DELTA);
            ASSERT_EQ(1u, ::SendInput(1, &wheel, sizeof(wheel)));
        } else {
            ASSERT_TRUE(PressKeys({static_cast<WORD>(c.road == Road::SpinKey ? VK_UP : VK_DOWN)}));
        }
        // The wheel reaches the bars through the frame's pre-translation, as in the program's loop.
        EXPECT_TRUE(apppump::RunUntil([&] { return takenAway; })) << "the step reached the site";
        frame->onNote = nullptr;
        if (c.wholeBar) {
            EXPECT_FALSE(::IsWindow(barWindow));
        } else {
            for (int i = 0; i < bar->GetControls()->GetCount(); ++i) {
                EXPECT_NE(control, bar->GetControls()->GetAt(i)) << "the box is off its bar";
            }
        }
        PumpPending();
        if (!c.wholeBar)
            commandBars->RemoveToolBar(bar);
        PumpPending();
        EXPECT_FALSE(XTPMouseManager()->IsTrackingModeLocked()) << "the focused control's hover lock is given back";
    }
}

// Escape in a focused box gives the text back and takes the focus away, and the site hears that the
// focus left while the key is still being handled. A handler that takes the box, its toolbar or
// the whole frame away leaves nothing for the key's handling to touch.
TEST_F(EditControlsTest, Bug_ABoxTakenAwayByTheSiteWhenEscapeTakesItsFocusIsNotTouchedAfterIt)
{
    enum class Taken { Box, ToolBar, Frame };
    const struct {
        const char* what;
        Taken taken;
    } cases[] = {{"the box removed", Taken::Box}, {"the toolbar removed", Taken::ToolBar}, {"the frame closed", Taken::Frame}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!frame) {
            ASSERT_NO_FATAL_FAILURE(OpenFrame());
        }
        CXTPControlEdit* edit = ClickIntoNewEdit();
        ASSERT_NE(nullptr, edit);
        auto* bar = static_cast<CXTPToolBar*>(edit->GetParent());
        const HWND barWindow = bar->GetSafeHwnd();
        const HWND frameWindow = frame->GetSafeHwnd();
        CEditTestFrame* site = frame;
        const Taken taken = c.taken;
        bool done = false;
        frame->onNote = [site, bar, edit, taken, &done](UINT code) {
            if (code != XTP_FN_KILLFOCUS)
                return;
            // Copied first: clearing the hook destroys this lambda's captures.
            CEditTestFrame* owner = site;
            CXTPToolBar* toolBar = bar;
            CXTPControl* box = edit;
            const Taken what = taken;
            bool& finished = done;
            owner->onNote = nullptr;
            if (what == Taken::Frame)
                owner->DestroyWindow();
            else if (what == Taken::ToolBar)
                owner->GetCommandBars()->RemoveToolBar(toolBar);
            else
                toolBar->GetControls()->Remove(box);
            finished = true;
        };
        ASSERT_TRUE(PressKeys({VK_ESCAPE}));
        EXPECT_TRUE(PumpUntil([&] { return done; })) << "Escape reached the site";
        PumpPending();
        if (c.taken == Taken::Frame) {
            EXPECT_FALSE(::IsWindow(frameWindow));
            frame = nullptr;   // deleted itself with its window
            commandBars = nullptr;
        } else {
            frame->onNote = nullptr;
            EXPECT_EQ(c.taken == Taken::Box, ::IsWindow(barWindow) != FALSE);
            if (c.taken == Taken::Box)
                commandBars->RemoveToolBar(bar);
            PumpPending();
        }
        EXPECT_FALSE(XTPMouseManager()->IsTrackingModeLocked()) << "the box's hover lock is given back";
    }
}

// Focus leaving a box and typing into it reach the site while the box's own handling of them is
// under way: a click into another box of the same bar takes the focus first (the box hears of it
// in its window's kill-focus), a click outside the bar ends the bar's tracking first (the box
// loses its selection), and every typed character changes the text (the box's change notice). A
// site that takes the box, its toolbar or the frame away in its answer (0x200, 0x300,
// CBN_KILLFOCUS, CBN_EDITCHANGE) leaves nothing for that handling to touch, nor for the rich edit
// of the box being typed into or clicked, whose own handling goes on after the answer: the heap
// check makes a slip crash here.
TEST_F(EditControlsTest, Bug_ABoxTakenAwayByTheSiteWhenTheFocusLeavesOrWhileTypingIsNotTouchedAfterIt)
{
    enum class Kind { Edit, Combo };
    enum class Road { ClickIntoTheBarsOtherBox, ClickOutsideTheBar, Typing };
    enum class Taken { Box, ToolBar, Frame };
    struct Case {
        Kind kind;
        Road road;
        Taken taken;
    };
    std::vector<Case> cases;
    for (const Kind kind : {Kind::Edit, Kind::Combo}) {
        for (const Road road : {Road::ClickIntoTheBarsOtherBox, Road::ClickOutsideTheBar, Road::Typing}) {
            for (const Taken taken : {Taken::Box, Taken::ToolBar, Taken::Frame})
                cases.push_back({kind, road, taken});
        }
    }
    for (const Case& c : cases) {
        static const char* const kinds[] = {"an edit box", "a combo box"};
        static const char* const roads[] = {"a click into the bar's other box", "a click outside the bar", "typing"};
        static const char* const takings[] = {"the box removed", "the toolbar removed", "the frame closed"};
        SCOPED_TRACE(std::string(kinds[static_cast<int>(c.kind)]) + ", " + roads[static_cast<int>(c.road)] + ", " +
                     takings[static_cast<int>(c.taken)]);
        if (!frame) {
            ASSERT_NO_FATAL_FAILURE(OpenFrame());
        }
        CXTPToolBar* bar = AddToolBar();
        CXTPControl* box = nullptr;
        if (c.kind == Kind::Edit) {
            box = AddEdit(bar, L"text");
        } else {
            auto* combo = static_cast<CXTPControlComboBox*>(bar->GetControls()->Add(xtpControlComboBox, ID_TEST_PLAIN));
            combo->SetWidth(160);
            combo->SetDropDownListStyle(TRUE);
            for (const wchar_t* item : {L"one", L"two"})
                combo->AddString(item);
            combo->SetEditText(L"text");
            box = combo;
        }
        CXTPControlEdit* other = AddEdit(bar, L"other");
        CRect client;
        frame->GetClientRect(&client);
        const HWND list = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY,
                                            client.left + 40, client.CenterPoint().y, 200, 80, frame->m_hWnd,
                                            nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, list);
        Relayout();
        const HWND window = c.kind == Kind::Edit ? EditWindow(static_cast<CXTPControlEdit*>(box))
                                                 : static_cast<CXTPControlComboBox*>(box)->GetEditCtrl()->GetSafeHwnd();
        ASSERT_NE(nullptr, window);
        ASSERT_NE(nullptr, EditWindow(other));
        ASSERT_TRUE(ClickCentre(window));
        ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == window && box->IsFocused(); }));

        const UINT code = c.road == Road::Typing ? (c.kind == Kind::Edit ? XTP_FN_CHANGE : CBN_EDITCHANGE)
                                                 : (c.kind == Kind::Edit ? XTP_FN_KILLFOCUS : CBN_KILLFOCUS);
        const HWND barWindow = bar->GetSafeHwnd();
        const HWND frameWindow = frame->GetSafeHwnd();
        CEditTestFrame* site = frame;
        const Taken taken = c.taken;
        bool done = false;
        frame->onNote = [site, bar, box, taken, code, &done](UINT note) {
            if (note != code)
                return;
            // Copied first: clearing the hook destroys this lambda's captures.
            CEditTestFrame* owner = site;
            CXTPToolBar* toolBar = bar;
            CXTPControl* removed = box;
            const Taken what = taken;
            bool& finished = done;
            owner->onNote = nullptr;
            if (what == Taken::Frame)
                owner->DestroyWindow();
            else if (what == Taken::ToolBar)
                owner->GetCommandBars()->RemoveToolBar(toolBar);
            else
                toolBar->GetControls()->Remove(removed);
            finished = true;
        };
        switch (c.road) {
        case Road::ClickIntoTheBarsOtherBox:
            ASSERT_TRUE(ClickCentre(EditWindow(other)));
            break;
        case Road::ClickOutsideTheBar:
            ASSERT_TRUE(ClickCentre(list));
            break;
        case Road::Typing:
            ASSERT_TRUE(TypeText(L"x"));
            break;
        }
        EXPECT_TRUE(PumpUntil([&] { return done; })) << "the site heard of it";
        PumpPending();
        if (c.taken == Taken::Frame) {
            EXPECT_FALSE(::IsWindow(frameWindow));
            frame = nullptr;   // deleted itself with its window
            commandBars = nullptr;
        } else {
            frame->onNote = nullptr;
            EXPECT_EQ(c.taken == Taken::Box, ::IsWindow(barWindow) != FALSE);
            if (c.taken == Taken::Box) {
                for (int i = 0; i < bar->GetControls()->GetCount(); ++i) {
                    EXPECT_NE(box, bar->GetControls()->GetAt(i)) << "the box is off its bar";
                }
                commandBars->RemoveToolBar(bar);
            }
            ::DestroyWindow(list);
            PumpPending();
        }
        EXPECT_FALSE(XTPMouseManager()->IsTrackingModeLocked()) << "the box's hover lock is given back";
    }
}

TEST_F(EditControlsTest, Bug_AFrameGoneWhileTheBoxsContextMenuIsOpenIsNotTouchedAfterTheMenu)
{
    // The menu runs its own loop on this thread, so the frame is reached from a helper thread
    // once the menu shows, as another program would: either way the frame, its bars and the box
    // go while the menu is up, and nothing of them may be touched when its loop returns.
    struct Case {
        const char* what;
        UINT message;
    };
    const Case cases[] = {
        {"a close posted to the frame", WM_CLOSE},
        {"the frame destroyed outright", CEditTestFrame::kDestroyNow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!frame) {
            ASSERT_NO_FATAL_FAILURE(OpenFrame());
        }
        CXTPControlEdit* edit = ClickIntoNewEdit();
        ASSERT_NE(nullptr, edit);
        const HWND frameWindow = frame->m_hWnd;
        ModalDriver driver({L"XTPPopupBar", nullptr}, [&](HWND) { ::PostMessageW(frameWindow, c.message, 0, 0); });
        ASSERT_TRUE(ClickCentre(EditWindow(edit), MouseButton::Right));
        EXPECT_TRUE(PumpUntil([&] { return driver.Wait(0) && !::IsWindow(frameWindow); }))
            << "menu seen " << driver.Wait(0) << ", frame still there " << ::IsWindow(frameWindow);
        frame = ::IsWindow(frameWindow) ? frame : nullptr;   // a destroyed frame deleted itself
        EXPECT_TRUE(PumpUntil([] { return FindProcessWindow({L"XTPPopupBar", nullptr}) == nullptr; }));
        EXPECT_FALSE(XTPMouseManager()->IsTrackingModeLocked()) << "the hover lock is given back";
        PumpPending();
    }
}

// ---- boxes on a popup bar ------------------------------------------------------------------------

// A popup bar tracks the keyboard while it is open, and a box on it that has the focus keeps the
// keys the bar leaves to it: letters and the editing keys reach an edit box and an editable
// combo in a menu as on a toolbar. The menu's own keys stay the menu's: Down and Up move through
// it, Ctrl+Down expands its hidden items and then moves on, Return runs the item and Escape
// closes it; in customize mode every key goes on to the window that has the focus.
TEST_F(EditControlsTest, KeysReachTheFocusedBoxOfAPopupBarAndTheMenuKeepsItsOwn)
{
    CXTPCommandBarsOptions* options = commandBars->GetCommandBarsOptions();
    struct RestoreOptions {
        CXTPCommandBarsOptions* options;
        ~RestoreOptions()
        {
            options->animationType = xtpAnimateWindowsDefault;
            options->bAlwaysShowFullMenus = TRUE;
            options->m_mapHiddenCommands.RemoveAll();
        }
    } restore{options};
    options->animationType = xtpAnimateNone;
    const auto makePopup = [&](std::vector<CXTPPopupBar*>& made) {
        CXTPPopupBar* popup = CXTPCommandBars::CreatePopupBar(commandBars);
        made.push_back(popup);
        return popup;
    };
    std::vector<CXTPPopupBar*> popups;
    struct ReleasePopups {
        std::vector<CXTPPopupBar*>& popups;
        ~ReleasePopups()
        {
            CXTPCommandBars::EndAllTracking();
            for (CXTPPopupBar* popup : popups)
                popup->InternalRelease();
        }
    } release{popups};

    // Typing into the boxes of an open menu.
    CXTPPopupBar* popup = makePopup(popups);
    popup->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN)->SetCaption(L"Plain");
    auto* edit = static_cast<CXTPControlEdit*>(popup->GetControls()->Add(xtpControlEdit, ID_TEST_CHECKED));
    edit->SetCaption(L"Find");
    auto* combo = static_cast<CXTPControlComboBox*>(popup->GetControls()->Add(xtpControlComboBox, ID_TEST_RENAMED));
    combo->SetCaption(L"Look in");
    combo->SetDropDownListStyle(TRUE);
    for (const wchar_t* item : {L"one", L"two"})
        combo->AddString(item);
    ASSERT_TRUE(popup->TrackAt(200, 160));
    ASSERT_TRUE(PumpUntil([&] { return popup->IsVisible() == TRUE && EditWindow(edit) && combo->GetEditCtrl()->GetSafeHwnd(); }));
    PumpPending();
    struct Box {
        const char* what;
        CXTPControl* control;
        HWND window;
        std::function<CString()> text;
    };
    const Box boxes[] = {
        {"the edit box", edit, EditWindow(edit), [&] { return edit->GetEditText(); }},
        {"the editable combo", combo, combo->GetEditCtrl()->GetSafeHwnd(), [&] { return combo->GetEditText(); }},
    };
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.what);
        ASSERT_TRUE(::IsWindowVisible(box.window));
        ASSERT_TRUE(ClickCentre(box.window));
        ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == box.window && box.control->IsFocused(); }));
        ASSERT_TRUE(popup->IsTrackingMode()) << "the menu stays open and tracks";
        ASSERT_TRUE(TypeText(L"abc"));
        EXPECT_TRUE(PumpUntil([&] { return box.text() == L"abc"; }, 5000))
            << "the box holds \"" << static_cast<const wchar_t*>(box.text()) << "\"";
        ASSERT_TRUE(PressKeys({VK_BACK}));
        ASSERT_TRUE(PressKeys({'D'}));
        EXPECT_TRUE(PumpUntil([&] { return box.text() == L"abd"; }, 5000))
            << "the box holds \"" << static_cast<const wchar_t*>(box.text()) << "\"";
        EXPECT_TRUE(box.control->IsFocused());
        EXPECT_TRUE(popup->IsTrackingMode());
    }
    ASSERT_TRUE(PressKeys({VK_ESCAPE}));
    EXPECT_TRUE(PumpUntil([&] { return !combo->IsFocused(); })) << "Escape ends the editing";
    EXPECT_EQ(L"", combo->GetEditText()) << "and gives back the text from before it";
    CXTPCommandBars::EndAllTracking();
    PumpPending();

    // The menu's own keys, on a menu with a hidden item.
    options->bAlwaysShowFullMenus = FALSE;
    options->bShowFullAfterDelay = FALSE;
    options->m_mapHiddenCommands.SetAt(ID_TEST_CHECKED, TRUE);
    CXTPPopupBar* menu = makePopup(popups);
    for (UINT id : {static_cast<UINT>(ID_TEST_PLAIN), static_cast<UINT>(ID_TEST_CHECKED), static_cast<UINT>(ID_TEST_NO_HANDLER)}) {
        CXTPControl* item = menu->GetControls()->Add(xtpControlButton, static_cast<int>(id));
        item->SetCaption(L"Item");
    }
    ASSERT_TRUE(menu->TrackAt(200, 160));
    ASSERT_TRUE(PumpUntil([&] { return menu->IsVisible() == TRUE; }));
    PumpPending();
    ASSERT_TRUE(menu->HasHiddenItems());
    ASSERT_TRUE(PressKeys({VK_DOWN}));
    ASSERT_TRUE(PumpUntil([&] { return menu->GetHotIndex() == 0; })) << "Down selects the first item";
    ASSERT_TRUE(PressKeys({VK_CONTROL, VK_DOWN}));
    ASSERT_TRUE(PumpUntil([&] { return menu->IsExpanded() == TRUE; })) << "Ctrl+Down expands the hidden item";
    // Expanding leaves nothing selected, and the menu's Down goes on from there.
    EXPECT_TRUE(PumpUntil([&] { return menu->GetHotIndex() == 0; }, 5000))
        << "the hot item is " << menu->GetHotIndex();
    ASSERT_TRUE(PressKeys({VK_DOWN}));
    EXPECT_TRUE(PumpUntil([&] { return menu->GetHotIndex() == 1; })) << "Down reaches the item that was hidden";
    ASSERT_TRUE(PressKeys({VK_UP}));
    EXPECT_TRUE(PumpUntil([&] { return menu->GetHotIndex() == 0; }));
    const size_t commands = frame->CommandCount(ID_TEST_PLAIN);
    ASSERT_TRUE(PressKeys({VK_RETURN}));
    EXPECT_TRUE(PumpUntil([&] { return frame->CommandCount(ID_TEST_PLAIN) == commands + 1 && !menu->IsTrackingMode(); }))
        << "Return runs the item and closes the menu";

    ASSERT_TRUE(menu->TrackAt(200, 160));
    ASSERT_TRUE(PumpUntil([&] { return menu->IsVisible() == TRUE; }));
    ASSERT_TRUE(PressKeys({VK_ESCAPE}));
    EXPECT_TRUE(PumpUntil([&] { return !menu->IsTrackingMode(); })) << "Escape closes the menu";

    // In customize mode the open menu leaves every key to the focused window.
    ASSERT_TRUE(menu->TrackAt(200, 160));
    ASSERT_TRUE(PumpUntil([&] { return menu->IsVisible() == TRUE; }));
    commandBars->SetCustomizeMode(TRUE);
    for (UINT key : {static_cast<UINT>('A'), static_cast<UINT>(VK_DOWN), static_cast<UINT>(VK_ESCAPE)})
        EXPECT_EQ(2, menu->HandleTrackingKey(key, 0)) << "key " << key;
    commandBars->SetCustomizeMode(FALSE);
}

TEST_F(EditControlsTest, AHyperlinkOpensItsTooltipTargetAndNothingWithoutOne)
{
    static std::vector<std::wstring> opened;
    opened.clear();
    auto* saved = CXTPControlHyperlink::s_openTarget;
    CXTPControlHyperlink::s_openTarget = [](const wchar_t* target) {
        opened.push_back(target);
        return 33;
    };
    CXTPToolBar* bar = AddToolBar();
    auto* link = new CXTPControlHyperlink;
    bar->GetControls()->AddPrepared(link, 0);
    link->SetCaption(L"Home page");
    link->OnClick(TRUE);
    EXPECT_TRUE(opened.empty()) << "an empty target opens nothing (the shell would open the current folder)";
    link->SetTooltip(L"https://example.invalid/");
    link->OnClick(TRUE);
    ASSERT_EQ(1u, opened.size());
    EXPECT_EQ(L"https://example.invalid/", opened[0]) << "the target is the tooltip, not the caption";

    // In customize mode only a mouse click on a link that can be customized starts a drag
    // instead: keyboard activation, and a click on a link that cannot be, open the target.
    opened.clear();
    link->SetFlags(link->GetFlags() | xtpFlagNoMovable);
    ASSERT_FALSE(link->CanBeCustomized());
    commandBars->SetCustomizeMode(TRUE);
    link->OnClick(TRUE);
    link->OnClick(FALSE, link->GetRect().CenterPoint());
    commandBars->SetCustomizeMode(FALSE);
    EXPECT_EQ(2u, opened.size()) << "opened " << opened.size() << " times";
    CXTPControlHyperlink::s_openTarget = saved;
}

namespace {

// What the visual style was asked to draw as text: the hyperlink's road on glass.
struct ThemeTextCall {
    std::wstring text;
    DWORD format;
    RECT rect;
    DWORD options;
    COLORREF colour;
};
std::vector<ThemeTextCall> g_themeTexts;

HRESULT WINAPI RecordingThemeText(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, int length, DWORD format,
                                  LPRECT rect, const DTTOPTS* options)
{
    g_themeTexts.push_back({std::wstring(text, length < 0 ? wcslen(text) : static_cast<size_t>(length)), format,
                            rect ? *rect : RECT{}, options ? options->dwFlags : 0, options ? options->crText : 0});
    using Draw = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, LPRECT, const DTTOPTS*);
    auto real = reinterpret_cast<Draw>(reinterpret_cast<void*>(
        GetWinThemeTableA().GetEntry(CXTPWinThemeTable::EntryDrawThemeTextEx)));
    return real ? real(theme, dc, part, state, text, length, format, rect, options) : E_FAIL;
}

// Puts the recorder into the shared table that the paint manager's text drawing goes through.
class ThemeTextRecording {
public:
    ThemeTextRecording() : m_saved(GetWinThemeTableB().GetEntry(CXTPWinThemeTable::EntryDrawThemeTextEx))
    {
        g_themeTexts.clear();
        GetWinThemeTableB().SetEntry(CXTPWinThemeTable::EntryDrawThemeTextEx,
                                     reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&RecordingThemeText)));
    }
    ThemeTextRecording(const ThemeTextRecording&) = delete;
    ThemeTextRecording& operator=(const ThemeTextRecording&) = delete;
    ~ThemeTextRecording() { GetWinThemeTableB().SetEntry(CXTPWinThemeTable::EntryDrawThemeTextEx, m_saved); }

private:
    FARPROC m_saved;
};

} // namespace

// Every message of a bar's text box passes the bar's tooltip filter first: the box's tip, shown
// while the pointer rests on the box, goes with any button pressed on the box, as it does over the
// bar itself. (A left click also takes the focus, and a focused box shows no tips; the middle
// button leaves the focus where it is.)
TEST_F(EditControlsTest, AButtonPressedOnTheBoxPutsAwayItsTip)
{
    CXTPToolTipContext* tips = commandBars->GetToolTipContext();
    ASSERT_NE(nullptr, tips);
    tips->SetStyle(xtpToolTipOffice);
    tips->SetDelayTime(TTDT_AUTOPOP, 60000);   // nothing but the filter puts it away in time
    const auto shownTip = [&] { return ShownTipText(tips); };
    const struct {
        const char* what;
        DWORD down;
        DWORD up;
    } cases[] = {{"the left button", MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP},
                 {"the middle button", MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CXTPToolBar* bar = AddToolBar();
        CXTPControlEdit* edit = AddEdit(bar, L"");
        edit->SetTooltip(L"Box tip");
        Relayout();
        const HWND window = EditWindow(edit);
        ASSERT_NE(nullptr, window);
        CRect box;
        ::GetWindowRect(window, &box);
        const POINT centre = box.CenterPoint();
        ASSERT_TRUE(MovePointerTo({centre.x - 1, centre.y}));
        PumpPending();
        ASSERT_TRUE(MovePointerTo(centre));
        ASSERT_TRUE(PumpUntil([&] { return shownTip() == L"Box tip"; })) << "the tip shows \"" << Utf8(shownTip()) << "\"";
        INPUT press[2] = {};
        press[0].type = INPUT_MOUSE;
        press[0].mi.dwFlags = c.down;
        press[1].type = INPUT_MOUSE;
        press[1].mi.dwFlags = c.up;
        ASSERT_EQ(2u, ::SendInput(2, press, sizeof(INPUT)));
        EXPECT_TRUE(PumpUntil([&] { return shownTip().empty(); })) << "the tip stayed";
        if (edit->IsFocused())
            edit->SetFocused(FALSE);
        commandBars->RemoveToolBar(bar);
        PumpPending();
    }
}

// On a toolbar at the top of a frame skinned on glass, the hyperlink's caption goes through the
// paint manager's glass-aware text drawing: composited by the visual style in the link's blue,
// single-line without prefixes, over the control's rectangle (plain text drawing would leave it
// see-through on glass). Off glass nothing of it goes through the visual style.
TEST_F(EditControlsTest, AHyperlinkOnGlassDrawsItsCaptionThroughThePaintManager)
{
    {
        CXTPWinThemeWrapper globals;
        ASSERT_NE(nullptr, globals.OpenThemeData(nullptr, L"GLOBALS")) << "the prefix should have its visual style on";
    }
    CXTPToolBar* bar = AddToolBar();
    ASSERT_NE(nullptr, bar);
    auto* link = new CXTPControlHyperlink;
    bar->GetControls()->AddPrepared(link, 0);
    link->SetCaption(L"Home page");
    auto* hook = new CXTPFrameSkinHook(frame, commandBars);
    commandBars->SetFrameHook(hook);    // owned by the command bars
    hook->SetSkinEnabled(TRUE);
    hook->SetActive(TRUE);
    Relayout();
    ASSERT_FALSE(link->GetRect().IsRectEmpty());
    // The pointer off the frame: a case before on this display may have left it where the link
    // now lies, and a hot link is drawn in its hot colour.
    CRect frameRect;
    frame->GetWindowRect(&frameRect);
    ASSERT_TRUE(MovePointerTo({frameRect.right + 20, frameRect.bottom + 20}));
    ASSERT_TRUE(PumpUntil([&] { return link->GetSelectionState() == xtpNotSelected; }));
    const auto linkCalls = [] {
        std::vector<ThemeTextCall> calls;
        for (const ThemeTextCall& call : g_themeTexts)
            if (call.text == L"Home page")
                calls.push_back(call);
        return calls;
    };
    const auto repaint = [&] {
        ::RedrawWindow(bar->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        PumpPending();
    };
    {
        ThemeTextRecording recording;
        repaint();
        EXPECT_TRUE(linkCalls().empty()) << "off glass the caption is plain text";
    }
    hook->SetDwmEnabled(TRUE);
    ASSERT_TRUE(link->IsOnGlass());
    {
        ThemeTextRecording recording;
        repaint();
        const std::vector<ThemeTextCall> calls = linkCalls();
        ASSERT_EQ(1u, calls.size()) << "the caption was not composited by the visual style";
        const ThemeTextCall& call = calls[0];
        EXPECT_EQ(static_cast<DWORD>(DT_SINGLELINE | DT_NOPREFIX), call.format & (DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT));
        EXPECT_EQ(static_cast<DWORD>(DTT_COMPOSITED | DTT_TEXTCOLOR), call.options & (DTT_COMPOSITED | DTT_TEXTCOLOR));
        EXPECT_EQ(RGB(0, 0, 255), call.colour) << "the link's blue";
        EXPECT_EQ(link->GetRect(), CRect(call.rect));
    }
    hook->SetDwmEnabled(FALSE);
    commandBars->SetFrameHook(nullptr);
}

// The text boxes of a bar drawn on a glass frame know it: each layout of an edit box or an
// editable combo gives its window the control's on-glass state.
TEST_F(EditControlsTest, ABoxsWindowKnowsWhenItsBarIsOnGlass)
{
    CXTPToolBar* bar = AddToolBar();
    ASSERT_NE(nullptr, bar);
    CXTPControlEdit* edit = AddEdit(bar, L"text");
    auto* combo = static_cast<CXTPControlComboBox*>(bar->GetControls()->Add(xtpControlComboBox, ID_TEST_RENAMED));
    combo->SetDropDownListStyle(TRUE);
    auto* hook = new CXTPFrameSkinHook(frame, commandBars);
    commandBars->SetFrameHook(hook);    // owned by the command bars
    hook->SetSkinEnabled(TRUE);
    hook->SetActive(TRUE);
    Relayout();
    CXTPCommandBarEditCtrl* const windows[] = {edit->GetEditCtrl(), combo->GetEditCtrl()};
    for (CXTPCommandBarEditCtrl* window : windows) {
        ASSERT_NE(nullptr, window);
        ASSERT_NE(nullptr, window->GetSafeHwnd());
        EXPECT_FALSE(window->IsOnGlass());
        // (both boxes' windows are of the command-bar text box's run-time class)
        EXPECT_EQ(RUNTIME_CLASS(CXTPCommandBarEditCtrl), window->GetRuntimeClass());
    }
    hook->SetDwmEnabled(TRUE);
    commandBars->RedrawCommandBars();   // (a theme change lays every control out again)
    PumpPending();
    ASSERT_TRUE(edit->IsOnGlass());
    ASSERT_TRUE(combo->IsOnGlass());
    EXPECT_TRUE(edit->GetEditCtrl()->IsOnGlass()) << "the edit box";
    EXPECT_TRUE(combo->GetEditCtrl()->IsOnGlass()) << "the combo's text box";
    hook->SetDwmEnabled(FALSE);
    commandBars->RedrawCommandBars();
    PumpPending();
    EXPECT_FALSE(edit->GetEditCtrl()->IsOnGlass());
    EXPECT_FALSE(combo->GetEditCtrl()->IsOnGlass());
    commandBars->SetFrameHook(nullptr);
}

// A bar at the top of a skinned frame is part of the frame's caption area (its controls on glass),
// unless it is marked as embedded in other content: then it stays an ordinary bar.
TEST_F(EditControlsTest, ABarMarkedEmbeddedIsNotTheTopBarOfTheSkinnedFrame)
{
    CXTPToolBar* bar = AddToolBar();
    ASSERT_NE(nullptr, bar);
    CXTPControlEdit* edit = AddEdit(bar, L"text");
    auto* hook = new CXTPFrameSkinHook(frame, commandBars);
    commandBars->SetFrameHook(hook);    // owned by the command bars
    hook->SetSkinEnabled(TRUE);
    hook->SetActive(TRUE);
    hook->SetDwmEnabled(TRUE);
    Relayout();
    EXPECT_TRUE(bar->IsTopBarOfSkinnedFrame());
    EXPECT_TRUE(edit->IsOnGlass());
    bar->SetAccessibleEmbedded(TRUE);
    EXPECT_FALSE(bar->IsTopBarOfSkinnedFrame()) << "an embedded bar taken for the frame's top bar";
    EXPECT_FALSE(edit->IsOnGlass());
    bar->SetAccessibleEmbedded(FALSE);
    EXPECT_TRUE(bar->IsTopBarOfSkinnedFrame());
    hook->SetDwmEnabled(FALSE);
    commandBars->SetFrameHook(nullptr);
}

// An opaque square icon of one colour and side; the caller destroys it.
HICON SolidSquareIcon(COLORREF colour, int side)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = side;
    info.bmiHeader.biHeight = side;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP colours = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!colours)
        return nullptr;
    auto* pixels = static_cast<DWORD*>(bits);
    for (int i = 0; i < side * side; ++i)
        pixels[i] = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    std::vector<BYTE> maskBits(static_cast<size_t>(((side + 15) / 16) * 2 * side), 0);
    HBITMAP mask = ::CreateBitmap(side, side, 1, 1, maskBits.data());
    ICONINFO iconInfo = {TRUE, 0, 0, mask, colours};
    HICON icon = ::CreateIconIndirect(&iconInfo);
    ::DeleteObject(mask);
    ::DeleteObject(colours);
    return icon;
}

// A bitmap control whose command has a 16-pixel and a 32-pixel picture (as a toolbar's small icon
// of the same command would give it) is as large as the larger one and draws it at its top-left
// corner: the control's box and the pixels on the bar both show the 32-pixel picture.
TEST_F(EditControlsTest, ABitmapShowsTheLargestPictureOfItsCommand)
{
    const COLORREF small = RGB(200, 30, 30);
    const COLORREF large = RGB(30, 160, 40);
    CXTPToolBar* bar = AddToolBar();
    ASSERT_NE(nullptr, bar);
    auto* images = new CXTPImageManager;
    bar->SetImageManager(images);
    images->InternalRelease();
    for (const auto& [colour, side] : {std::pair{small, 16}, std::pair{large, 32}}) {
        HICON icon = SolidSquareIcon(colour, side);
        ASSERT_NE(nullptr, icon);
        ASSERT_TRUE(images->SetIcon(icon, ID_TEST_PLAIN, side, side));
        ::DestroyIcon(icon);
    }
    auto* bitmap = new CXTPControlBitmap;
    bar->GetControls()->AddPrepared(bitmap, ID_TEST_PLAIN);
    Relayout();
    ASSERT_TRUE(bitmap->IsVisible());
    const CRect box = bitmap->GetRect();
    EXPECT_EQ(CSize(32, 32), box.Size()) << "the larger picture's size";

    RgbImage shot;
    ASSERT_TRUE(PumpUntil([&] {
        bar->UpdateWindow();
        shot = CaptureClient(bar->GetSafeHwnd());
        return !shot.IsEmpty() && shot.At(box.left + 1, box.top + 1) != ::GetSysColor(COLOR_3DFACE);
    })) << "the picture reaches the screen";
    EXPECT_TRUE(RegionIs(shot, CRect(box.left, box.top, box.left + 32, box.top + 32), large))
        << "the whole 32-pixel square in the larger picture's colour";
}

// The box's link to the shell's auto-complete (the box keeps it to itself).
struct EditLinkAccess : CXTPControlEdit {
    static CXTPControlComboBoxAutoCompleteWnd* Of(CXTPControlEdit* edit) { return edit->*(&EditLinkAccess::m_pAutoComplete); }
};

// A stand-in for the shell's suggestion window, which this Wine's shell never shows: a hidden
// popup of the shell's class "Auto-Suggest Dropdown" whose second child is the list, as in the
// shell's, that never takes the activation.
class SuggestionWindow {
public:
    explicit SuggestionWindow(const RECT& rect)
    {
        static const ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = [](HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
                if (message == WM_MOUSEACTIVATE)
                    return MA_NOACTIVATE;
                return ::DefWindowProcW(hWnd, message, wParam, lParam);
            };
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.lpszClassName = L"Auto-Suggest Dropdown";
            return ::RegisterClassW(&wc);
        }();
        (void)atom;
        m_window = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"Auto-Suggest Dropdown", L"",
                                     WS_POPUP | WS_BORDER, rect.left, rect.top, rect.right - rect.left,
                                     rect.bottom - rect.top, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 8, 8, m_window, nullptr,
                          ::GetModuleHandleW(nullptr), nullptr);
        m_list = ::CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 8, 0,
                                   rect.right - rect.left - 10, rect.bottom - rect.top - 2, m_window, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
    }
    ~SuggestionWindow()
    {
        if (::IsWindow(m_window))
            ::DestroyWindow(m_window);
    }
    SuggestionWindow(const SuggestionWindow&) = delete;
    SuggestionWindow& operator=(const SuggestionWindow&) = delete;
    HWND Get() const { return m_window; }
    HWND List() const { return m_list; }

private:
    HWND m_window = nullptr;
    HWND m_list = nullptr;    // a child of m_window
};

TEST_F(EditControlsTest, TheShellSuggestionWindowIsTakenAsTheBoxsOwn)
{
    CXTPToolBar* bar = AddToolBar();
    CXTPControlEdit* edit = AddEdit(bar, L"");
    edit->EnableShellAutoComplete(SHACF_FILESYSTEM | SHACF_AUTOSUGGEST_FORCE_ON);
    Relayout();
    const HWND window = EditWindow(edit);
    ASSERT_NE(nullptr, window);
    CXTPControlComboBoxAutoCompleteWnd* link = EditLinkAccess::Of(edit);
    ASSERT_NE(nullptr, link) << "the shell's auto-complete is missing";
    ASSERT_TRUE(ClickCentre(window));
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == window && edit->IsFocused(); }));
    ASSERT_TRUE(bar->IsTrackingMode());

    // Shown below the box while the box has the focus, as the shell shows it.
    RECT box{};
    ::GetWindowRect(window, &box);
    SuggestionWindow suggestions(RECT{box.left, box.bottom + 2, box.left + 200, box.bottom + 122});
    ASSERT_NE(nullptr, suggestions.Get());
    ASSERT_NE(nullptr, suggestions.List());
    MessageRecorder boxMessages(window, {XTP_WM_SHELLAUTOCOMPLETESTART, WM_KEYDOWN});
    MessageRecorder listKeys(suggestions.List(), {WM_KEYDOWN, WM_GETDLGCODE});
    ::ShowWindow(suggestions.Get(), SW_SHOWNOACTIVATE);
    ASSERT_TRUE(PumpUntil([&] { return boxMessages.Contains(XTP_WM_SHELLAUTOCOMPLETESTART); }))
        << "the box hears that the suggestions opened";
    EXPECT_EQ(link->GetSuggestionWindow(), suggestions.Get());
    // A click in the suggestions is no click outside the bar: it leaves the bar tracking.
    const POINT inside{box.left + 100, box.bottom + 60};
    ASSERT_TRUE(MovePointerTo(inside));
    EXPECT_FALSE(XTPMouseManager()->IsOutsideClick(bar, WM_LBUTTONDOWN));
    EXPECT_TRUE(bar->IsTrackingMode()) << "the suggestions do not end the box's editing";
    EXPECT_EQ(::GetFocus(), window);

    // Page and arrow keys go to the list while it shows, through its dialog-message handling
    // (which asks the list which keys it wants); other keys stay the box's.
    for (WORD key : {VK_DOWN, VK_NEXT, VK_UP, VK_PRIOR}) {
        listKeys.Clear();
        boxMessages.Clear();
        ASSERT_TRUE(PressKeys({key}));
        EXPECT_TRUE(PumpUntil([&] { return listKeys.Count(WM_KEYDOWN) == 1; })) << "key " << key;
        EXPECT_EQ(listKeys.Last(WM_KEYDOWN).value_or(RecordedMessage{}).wParam, key);
        EXPECT_TRUE(listKeys.Contains(WM_GETDLGCODE)) << "key " << key;
        EXPECT_FALSE(boxMessages.Contains(WM_KEYDOWN)) << "key " << key;
    }
    listKeys.Clear();
    ASSERT_TRUE(TypeText(L"q"));
    EXPECT_TRUE(PumpUntil([&] { return edit->GetEditCtrl()->GetEditWindowText() == L"q"; }));
    EXPECT_FALSE(listKeys.Contains(WM_KEYDOWN));

    // The wheel is left to the windows while the suggestions show (they scroll their list).
    WPARAM wheel = static_cast<WPARAM>(WHEEL_DELTA) << 16;
    LPARAM where = 0;
    LRESULT answer = 0;
    EXPECT_EQ(link->OnHookMessage(nullptr, WM_MOUSEWHEEL, wheel, where, answer), 2);
    EXPECT_EQ(answer, 2);

    // Hidden, they are forgotten: the keys are the box's again, and the wheel is not answered.
    ::ShowWindow(suggestions.Get(), SW_HIDE);
    EXPECT_EQ(link->GetSuggestionWindow(), nullptr);
    EXPECT_TRUE(XTPMouseManager()->IsOutsideClick(bar, WM_LBUTTONDOWN)) << "the pointer is still there";
    answer = 0;
    EXPECT_EQ(link->OnHookMessage(nullptr, WM_MOUSEWHEEL, wheel, where, answer), 0);
    listKeys.Clear();
    ASSERT_TRUE(PressKeys({VK_DOWN}));
    PumpPending();
    EXPECT_TRUE(bar->IsTrackingMode());
    EXPECT_FALSE(listKeys.Contains(WM_KEYDOWN));

    // Shown again, it is taken again.
    boxMessages.Clear();
    ::ShowWindow(suggestions.Get(), SW_SHOWNOACTIVATE);
    EXPECT_TRUE(PumpUntil([&] { return boxMessages.Contains(XTP_WM_SHELLAUTOCOMPLETESTART); }));
    EXPECT_EQ(link->GetSuggestionWindow(), suggestions.Get());
}

TEST_F(EditControlsTest, OnAToolbarDockedLeftTheEditBoxDisappears)
{
    CXTPToolBar* bar = AddToolBar(xtpBarLeft);
    CXTPControl* button = bar->GetControls()->Add(xtpControlButton, ID_TEST_CHECKED);
    button->SetCaption(L"B");
    CXTPControlEdit* edit = AddEdit(bar, L"text");
    Relayout();
    EXPECT_TRUE(button->IsVisible());
    EXPECT_FALSE(edit->IsVisible());
    EXPECT_TRUE(edit->GetHideFlags() & xtpHideDockingPosition);
    const HWND window = EditWindow(edit);
    EXPECT_TRUE(!window || !::IsWindowVisible(window));

    CXTPToolBar* top = AddToolBar(xtpBarTop);
    CXTPControlEdit* shown = AddEdit(top, L"text");
    Relayout();
    EXPECT_TRUE(shown->IsVisible());
    ASSERT_NE(nullptr, EditWindow(shown));
    EXPECT_TRUE(::IsWindowVisible(EditWindow(shown)));
}

TEST_F(EditControlsTest, CutCopyAndPasteFollowSelectionReadOnlyAndClipboard)
{
    CXTPToolBar* bar = AddToolBar();
    CXTPControlEdit* edit = AddEdit(bar, L"hello");
    Relayout();
    CXTPControlEditCtrl* window = edit->GetEditCtrl();
    ASSERT_NE(nullptr, window);
    ASSERT_NE(nullptr, window->GetSafeHwnd());

    auto setClipboard = [&](const wchar_t* text) {
        ASSERT_TRUE(::OpenClipboard(frame->m_hWnd));
        ::EmptyClipboard();
        if (text) {
            const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
            HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
            memcpy(::GlobalLock(memory), text, bytes);
            ::GlobalUnlock(memory);
            ::SetClipboardData(CF_UNICODETEXT, memory);
        }
        ::CloseClipboard();
    };
    struct Case {
        const char* name;
        int selStart, selEnd;
        BOOL readOnly;
        const wchar_t* clipboard;
        BOOL cut, copy, paste;
    };
    const Case cases[] = {
        {"no selection, clipboard empty", 0, 0, FALSE, nullptr, FALSE, FALSE, FALSE},
        {"selection, clipboard text", 0, 3, FALSE, L"clip", TRUE, TRUE, TRUE},
        {"no selection, clipboard text", 2, 2, FALSE, L"clip", FALSE, FALSE, TRUE},
        {"read-only with selection", 0, 3, TRUE, L"clip", FALSE, TRUE, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setClipboard(c.clipboard);
        edit->SetReadOnly(c.readOnly);
        window->SetSel(c.selStart, c.selEnd);
        EXPECT_EQ(c.cut, window->IsEditCommandEnabled(0xE123));
        EXPECT_EQ(c.copy, window->IsEditCommandEnabled(0xE122));
        EXPECT_EQ(c.paste, window->IsEditCommandEnabled(0xE125));
    }
    // Disabled: neither cut nor paste.
    edit->SetReadOnly(FALSE);
    edit->SetEnabled(FALSE);
    window->SetSel(0, 3);
    EXPECT_FALSE(window->IsEditCommandEnabled(0xE123));
    EXPECT_FALSE(window->IsEditCommandEnabled(0xE125));
    setClipboard(nullptr);
}

// ---- numbered captions and the placeholders ------------------------------------------------------

TEST(FormatNumberedCaption, NumbersAndEscapesAmpersands)
{
    struct Case {
        const wchar_t* text;
        int number;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"Doc", 0, L"Doc"},
        {L"Doc", 1, L"&1 Doc"},
        {L"Doc", 9, L"&9 Doc"},
        {L"Doc", 10, L"1&0 Doc"},
        {L"Doc", 11, L"11 Doc"},
        {L"R&D", 2, L"&2 R&&D"},
        {L"&&", 0, L"&&&&"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CString(c.expected), FormatNumberedCaption(c.text, c.number)) << c.text << " " << c.number;
}

class CTestMdiSite : public CXTPFrameWndBase<CMDIFrameWnd> {};

TEST_F(EditControlsTest, TheWindowListShowsTheFirstNineChildrenWithTheActiveOneChecked)
{
    auto* mdi = new CTestMdiSite;
    ASSERT_TRUE(mdi->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
    ASSERT_TRUE(mdi->CreateCommandBars());
    mdi->SetWindowPos(nullptr, 60, 60, 600, 400, SWP_NOZORDER | SWP_SHOWWINDOW);
    ASSERT_NE(nullptr, mdi->m_hWndMDIClient);
    for (int i = 1; i <= 12; ++i) {
        CString title;
        title.Format(i == 3 ? L"R&D %d" : L"Doc %d", i);
        auto* child = new CMDIChildWnd;
        ASSERT_TRUE(child->Create(nullptr, title, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, mdi));
    }
    PumpPending();
    // The fifth child is the active one (not the last made, to tell activation from order).
    ::SendMessageW(mdi->m_hWndMDIClient, WM_MDIACTIVATE,
                   reinterpret_cast<WPARAM>(::GetDlgItem(mdi->m_hWndMDIClient, AFX_IDM_FIRST_MDICHILD + 4)), 0);
    PumpPending();
    HWND active = reinterpret_cast<HWND>(::SendMessageW(mdi->m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0));
    ASSERT_NE(nullptr, active);

    CXTPPopupBar* menu = CXTPCommandBars::CreatePopupBar(mdi->GetCommandBars());
    ASSERT_NE(nullptr, menu);
    auto* list = dynamic_cast<CXTPControlWindowList*>(menu->GetControls()->Add(xtpControlButton, XTP_ID_WINDOWLIST));
    ASSERT_NE(nullptr, list) << "the factory makes the window list for its id";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first expansion" : "second expansion");
        list->OnBeforeLayout(0);
        ASSERT_EQ(10, menu->GetControlCount()) << "nine items after the placeholder, never more";
        EXPECT_FALSE(list->IsVisible()) << "the placeholder hides behind its items";
        int checked = 0;
        for (int i = 1; i <= 9; ++i) {
            CXTPControl* item = menu->GetControl(i);
            HWND child = ::GetDlgItem(mdi->m_hWndMDIClient, item->GetID());
            ASSERT_NE(nullptr, child);
            const CString expected = FormatNumberedCaption(WindowText(child).c_str(), i);
            EXPECT_EQ(expected, item->GetCaption());
            EXPECT_EQ(CString(L"&") + static_cast<wchar_t>(L'0' + i), expected.Left(2));
            EXPECT_TRUE(item->IsTemporary());
            EXPECT_EQ(i == 1, item->GetBeginGroup());
            if (item->GetChecked()) {
                ++checked;
                EXPECT_EQ(active, child);
            }
        }
        EXPECT_EQ(1, checked);
        EXPECT_EQ(L"&3 R&&D 3", menu->GetControl(3)->GetCaption()) << "the child's & shows as itself";
    }
    menu->InternalRelease();
    mdi->DestroyWindow();
    PumpPending();
}

class RecentFilesTest : public EditControlsTest {
protected:
    void TearDown() override
    {
        if (CWinApp* winApp = AfxGetApp()) {
            delete winApp->m_pRecentFileList;
            winApp->m_pRecentFileList = nullptr;
        }
        if (menu)
            menu->InternalRelease();
        EditControlsTest::TearDown();
    }
    CXTPControlRecentFileList* MakeMenu()
    {
        menu = CXTPCommandBars::CreatePopupBar(commandBars);
        menu->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN)->SetCaption(L"Open");
        auto* list = dynamic_cast<CXTPControlRecentFileList*>(menu->GetControls()->Add(xtpControlButton, XTP_ID_FILE_MRU));
        if (list)
            list->SetCaption(L"Recent files");
        menu->GetControls()->Add(xtpControlButton, ID_TEST_CHECKED)->SetCaption(L"Exit");
        return list;
    }
    CXTPPopupBar* menu = nullptr;
};

TEST_F(RecentFilesTest, TenFilesAreNumberedWithEscapedNamesAndReExpansionDoesNotDuplicate)
{
    auto* files = new CRecentFileList(0, L"Recent File List", L"File%d", 10);
    AfxGetApp()->m_pRecentFileList = files;
    for (int i = 10; i >= 1; --i) {
        CString path;
        path.Format(i == 2 ? L"C:\\docs\\R&D %d.txt" : L"C:\\docs\\file%d.txt", i);
        files->Add(path);
    }
    CXTPControlRecentFileList* list = MakeMenu();
    ASSERT_NE(nullptr, list);
    for (int round = 0; round < 2; ++round) {
        list->OnBeforeLayout(0);
        ASSERT_EQ(13, menu->GetControlCount()) << "round " << round;
    }
    EXPECT_FALSE(list->IsVisible());
    CXTPControl* first = menu->GetControl(2);
    EXPECT_EQ(XTP_ID_FILE_MRU_FILE1, first->GetID());
    EXPECT_TRUE(first->GetBeginGroup());
    EXPECT_EQ(L"C:\\docs\\file1.txt", first->GetParameter());
    EXPECT_EQ(0, menu->GetControl(3)->GetCaption().Find(L"&2 ")) << menu->GetControl(3)->GetCaption().GetString();
    EXPECT_NE(-1, menu->GetControl(3)->GetCaption().Find(L"R&&D 2.txt"));
    EXPECT_EQ(0, menu->GetControl(11)->GetCaption().Find(L"1&0 ")) << menu->GetControl(11)->GetCaption().GetString();
    EXPECT_EQ(L"Exit", menu->GetControl(12)->GetCaption());
}

TEST_F(RecentFilesTest, AnEmptyListShowsItsOwnCaptionDisabled)
{
    AfxGetApp()->m_pRecentFileList = new CRecentFileList(0, L"Recent File List", L"File%d", 4);
    CXTPControlRecentFileList* list = MakeMenu();
    ASSERT_NE(nullptr, list);
    list->OnBeforeLayout(0);
    EXPECT_EQ(3, menu->GetControlCount());
    EXPECT_TRUE(list->IsVisible());
    EXPECT_FALSE(list->GetEnabled());
}

// A placeholder that shows itself (here: no files to list) takes off only the hide it gave itself:
// a hide the user gave it (kept with the saved bar) or the document template's stays.
TEST_F(RecentFilesTest, APlaceholderShowingItselfKeepsTheHidesOthersGaveIt)
{
    AfxGetApp()->m_pRecentFileList = new CRecentFileList(0, L"Recent File List", L"File%d", 4);
    CXTPControlRecentFileList* list = MakeMenu();
    ASSERT_NE(nullptr, list);
    for (DWORD other : {DWORD(xtpHideCustomize), DWORD(xtpHideDocTemplate)}) {
        list->SetHideFlags(xtpHideGeneric | other);
        list->OnBeforeLayout(0);
        EXPECT_EQ(other, list->GetHideFlags());
        EXPECT_FALSE(list->IsVisible());
    }
}

TEST_F(RecentFilesTest, PinnableCaptionsReplaceNamesButOnlyForThePinnableClass)
{
    auto* pinnable = new PinnableRecentFileList(0, L"File%d", 4);
    AfxGetApp()->m_pRecentFileList = pinnable;
    pinnable->Add(L"C:\\docs\\second.txt");
    pinnable->Add(L"C:\\docs\\first.txt");
    ASSERT_NE(nullptr, pinnable->GetItemAt(0));
    EXPECT_EQ(nullptr, pinnable->GetItemAt(2)) << "no record for an empty entry";
    EXPECT_EQ(nullptr, pinnable->GetItemAt(-1));
    pinnable->GetItemAt(1)->caption = L"Budget";
    pinnable->GetItemAt(1)->iconId = 77;
    // Adding an entry already listed moves it and its record to the top.
    pinnable->Add(L"C:\\docs\\second.txt");
    EXPECT_EQ(L"Budget", pinnable->GetItemAt(0)->caption);

    CXTPControlRecentFileList* list = MakeMenu();
    ASSERT_NE(nullptr, list);
    list->OnBeforeLayout(0);
    ASSERT_EQ(5, menu->GetControlCount());
    EXPECT_EQ(L"&1 Budget", menu->GetControl(2)->GetCaption());
    EXPECT_EQ(77, menu->GetControl(2)->GetIconId());
    EXPECT_EQ(L"&2 ", menu->GetControl(3)->GetCaption().Left(3));
    EXPECT_NE(-1, menu->GetControl(3)->GetCaption().Find(L"first.txt")) << "no caption: the name";

    // A plain list whose menu caption merely reads the same has no pin records to read.
    menu->InternalRelease();
    menu = nullptr;
    delete AfxGetApp()->m_pRecentFileList;
    auto* plain = new CRecentFileList(0, L"Recent File List", L"File%d", 4);
    plain->m_strOriginal = PinnableRecentFileList::kSectionName;
    plain->Add(L"C:\\docs\\plain.txt");
    AfxGetApp()->m_pRecentFileList = plain;
    list = MakeMenu();
    list->OnBeforeLayout(0);
    ASSERT_EQ(4, menu->GetControlCount());
    EXPECT_NE(-1, menu->GetControl(2)->GetCaption().Find(L"plain.txt"));
}

TEST_F(EditControlsTest, TheToolbarsMenuListsCloseableToolbarsCheckedWhenVisible)
{
    CXTPToolBar* shown = AddToolBar();
    shown->SetTitle(L"Format & Style");
    shown->SetCloseable(TRUE);
    CXTPToolBar* hidden = commandBars->CreateToolBar(L"Hidden", xtpBarTop);
    hidden->SetCloseable(TRUE);
    hidden->SetVisible(FALSE);
    CXTPToolBar* fixed = commandBars->CreateToolBar(L"Fixed", xtpBarTop);
    fixed->SetCloseable(FALSE);
    Relayout();

    CXTPPopupBar* menu = commandBars->CreateToolbarsContextMenu();
    ASSERT_NE(nullptr, menu);
    ASSERT_GE(menu->GetControlCount(), 1);
    auto* placeholder = dynamic_cast<CXTPControlToolbars*>(menu->GetControl(0));
    ASSERT_NE(nullptr, placeholder);
    for (int round = 0; round < 2; ++round)
        placeholder->OnBeforeLayout(0);
    std::vector<CString> captions;
    for (int i = 1; i < menu->GetControlCount(); ++i) {
        auto* item = dynamic_cast<CXTPControlToolbars::CXTPControlToolbar*>(menu->GetControl(i));
        ASSERT_NE(nullptr, item);
        captions.push_back(item->GetCaption());
        CXTPToolBar* toolBar = commandBars->GetAt(static_cast<int>(item->GetTag()));
        EXPECT_EQ(toolBar->IsVisible() ? 1 : 0, item->GetChecked()) << static_cast<const wchar_t*>(item->GetCaption());
    }
    ASSERT_EQ(2u, captions.size()) << "the fixed toolbar is not listed";
    EXPECT_EQ(L"Format && Style", captions[0]);
    EXPECT_EQ(L"Hidden", captions[1]);

    // Executing an item flips its toolbar.
    menu->GetControl(2)->Execute();
    PumpPending();
    EXPECT_TRUE(hidden->IsVisible());
    menu->InternalRelease();
}

// ---- labels, the selector and hosted windows -----------------------------------------------------

TEST_F(EditControlsTest, AMarkupLabelMeasuresItsRunsAndUnparsableTextDrawsPlain)
{
    CXTPToolBar* bar = AddToolBar();
    auto* bold = new CXTPControlMarkupLabel;
    bar->GetControls()->AddPrepared(bold, 0);
    bold->SetCaption(L"<TextBlock><Bold>Quarterly report</Bold></TextBlock>");
    auto* regular = new CXTPControlMarkupLabel;
    bar->GetControls()->AddPrepared(regular, 0);
    regular->SetCaption(L"<TextBlock>Quarterly report</TextBlock>");
    auto* broken = new CXTPControlMarkupLabel;
    bar->GetControls()->AddPrepared(broken, 0);
    broken->SetCaption(L"<TextBlock>Quarterly report");
    auto* plain = new CXTPControlLabel;
    bar->GetControls()->AddPrepared(plain, 0);
    plain->SetCaption(L"<TextBlock>Quarterly report");
    Relayout();

    ASSERT_TRUE(bold->HasMarkupElement());
    ASSERT_TRUE(regular->HasMarkupElement());
    EXPECT_FALSE(broken->HasMarkupElement());
    CClientDC dc(bar);
    const CSize boldSize = bold->Measure(&dc);
    const CSize regularSize = regular->Measure(&dc);
    EXPECT_GT(boldSize.cx, regularSize.cx) << "bold glyphs are wider";
    EXPECT_GT(regularSize.cy, 0);
    EXPECT_EQ(plain->Measure(&dc), broken->Measure(&dc)) << "no element: measured as the plain label";
    EXPECT_EQ(xtpNotSelected, plain->GetSelectionState());
}

// A markup label shows the element of the caption it shows, whichever road that caption came by:
// its own, its action's (joined, then renamed) or the user's rename, each change read again. A
// reference label with the same text as its own caption gives the size each element must have.
TEST_F(EditControlsTest, AMarkupLabelParsesTheCaptionItShowsAtEveryChangeOfIt)
{
    const wchar_t* const shortText = L"<TextBlock>Q1</TextBlock>";
    const wchar_t* const longText = L"<TextBlock><Bold>Quarterly report, second half</Bold></TextBlock>";
    CXTPToolBar* bar = AddToolBar();
    auto addLabel = [&](const wchar_t* own) {
        auto* label = new CXTPControlMarkupLabel;
        bar->GetControls()->AddPrepared(label, 0);
        if (own)
            label->SetCaption(own);
        return label;
    };
    CXTPControlMarkupLabel* shortRef = addLabel(shortText);
    CXTPControlMarkupLabel* longRef = addLabel(longText);
    CXTPControlAction* action = commandBars->CreateAction(ID_TEST_RENAMED);
    ASSERT_NE(nullptr, action);
    action->SetCaption(shortText);

    CXTPControlMarkupLabel* label = addLabel(nullptr);
    struct Step {
        const char* what;
        std::function<void()> change;
        const wchar_t* shown;
    };
    const Step steps[] = {
        {"own caption set", [&] { label->SetCaption(longText); }, longText},
        {"joins the action: its caption shows", [&] { label->SetAction(action); }, shortText},
        {"the action renamed", [&] { action->SetCaption(longText); }, longText},
        {"renamed by the user", [&] { label->SetCustomCaption(shortText); }, shortText},
        {"the user's name taken away", [&] { label->SetCustomCaption(L""); }, longText},
        {"leaves the action: no caption", [&] { label->SetAction(nullptr); }, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        Relayout();
        ASSERT_EQ(CString(step.shown ? step.shown : L""), label->GetCaption());
        ASSERT_EQ(step.shown != nullptr, !!label->HasMarkupElement());
        if (!step.shown)
            continue;
        CClientDC dc(bar);
        CXTPControlMarkupLabel* reference = step.shown == shortText ? shortRef : longRef;
        EXPECT_EQ(reference->Measure(&dc), label->Measure(&dc)) << "the element of another caption";
    }
    CClientDC dc(bar);
    EXPECT_NE(shortRef->Measure(&dc), longRef->Measure(&dc)) << "the two captions measure apart";
}

// A hyperlink and a markup label measure their captions in the paint manager's regular font (the
// small-caption font, which a program may set), not in the command-bar font of the other captions.
TEST_F(EditControlsTest, AHyperlinkAndAMarkupLabelMeasureInThePaintManagersRegularFont)
{
    CXTPPaintManager* paintManager = commandBars->ResolvePaintManager();
    ASSERT_NE(nullptr, paintManager);
    LOGFONTW large = {};
    large.lfHeight = -40;
    large.lfWeight = FW_NORMAL;
    wcscpy_s(large.lfFaceName, L"Tahoma");
    paintManager->m_fontRegular.SetCustomFont(&large);
    struct Restore {
        CXTPPaintManager* paintManager;
        ~Restore()
        {
            paintManager->m_fontRegular.SetCustomFont(nullptr);
            paintManager->RefreshMetrics();
        }
    } restore{paintManager};

    CXTPToolBar* bar = AddToolBar();
    auto* link = new CXTPControlHyperlink;
    bar->GetControls()->AddPrepared(link, 0);
    link->SetCaption(L"Home page");
    auto* label = new CXTPControlMarkupLabel;
    bar->GetControls()->AddPrepared(label, 0);
    label->SetCaption(L"<TextBlock>Home page</TextBlock>");
    Relayout();
    ASSERT_TRUE(label->HasMarkupElement());

    CClientDC dc(bar);
    RECT expected = {0, 0, 0, 0};
    {
        CXTPFontDC font(&dc, &paintManager->m_fontRegular);
        ::DrawTextW(dc.GetSafeHdc(), L"Home page", -1, &expected, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    }
    ASSERT_GE(expected.bottom, 40) << "the test font is large";
    EXPECT_EQ(CSize(expected.right, expected.bottom), link->Measure(&dc));
    const CSize labelSize = label->Measure(&dc);
    EXPECT_GE(labelSize.cy, expected.bottom * 9 / 10) << "the label's runs in the regular font";
    EXPECT_GE(labelSize.cx, expected.right * 9 / 10);
}

TEST_F(EditControlsTest, DraggingTheSelectorPastItsRightEdgeGrowsItUpToTheMaximum)
{
    CXTPToolBar* bar = AddToolBar();
    auto* selector = new CXTPControlSelector;
    selector->m_szItemsCount = CSize(3, 2);
    selector->m_szItem = CSize(20, 12);
    bar->GetControls()->AddPrepared(selector, ID_TEST_PLAIN);
    // Room on the bar to the right of the grid, where the drag goes.
    CXTPControl* spacer = bar->GetControls()->Add(xtpControlButton, ID_TEST_CHECKED);
    spacer->SetCaption(L"Spacer");
    spacer->SetStyle(xtpButtonCaption);
    spacer->SetWidth(400);
    Relayout();
    frame->SetWindowPos(nullptr, 0, 0, 900, 400, SWP_NOZORDER | SWP_NOMOVE);
    Relayout();
    ASSERT_EQ(CSize(3, 2), selector->GetShownGrid());
    const CRect start = selector->GetRect();
    ASSERT_EQ(60, start.Width());

    ASSERT_TRUE(MovePointerToClient(bar->m_hWnd, {start.left + 5, start.top + 5}));
    ASSERT_TRUE(PumpUntil([&] { return selector->GetSelection() == CSize(1, 1); }));
    ASSERT_TRUE(PressButton(MouseButton::Left, true));
    int lastColumns = selector->GetShownGrid().cx;
    for (int x = start.right + 5; x < start.left + 20 * 15; x += 10) {
        ASSERT_TRUE(MovePointerToClient(bar->m_hWnd, {x, start.top + 5}));
        PumpPending();
        const int columns = selector->GetShownGrid().cx;
        EXPECT_LE(columns - lastColumns, 1) << "column by column";
        lastColumns = columns;
    }
    ASSERT_TRUE(PumpUntil([&] { return selector->GetShownGrid().cx == 12; }));
    EXPECT_EQ(2, selector->GetShownGrid().cy) << "moving right grows only the columns";
    ASSERT_TRUE(MovePointerToClient(bar->m_hWnd, {start.left + 20 * 11 + 5, start.top + 5}));
    ASSERT_TRUE(PumpUntil([&] { return selector->GetSelection() == CSize(12, 1); }));
    ASSERT_TRUE(PressButton(MouseButton::Left, false));
    ASSERT_TRUE(PumpUntil([&] { return selector->GetResult() == CSize(12, 1); }));
}

// A move counts the columns whose left edge and the rows whose top edge lie before the pointer;
// cells of no width or height all start at the grid's edge, so a pointer past it counts them all.
TEST_F(EditControlsTest, SelectorMoveCountsEveryCellEdgeBeforeThePointer)
{
    struct Case {
        CSize item;
        CPoint offset;   // from the grid's top left
        CSize selection;
    };
    const Case cases[] = {
        {CSize(20, 12), CPoint(25, 5), CSize(2, 1)},
        {CSize(0, 12), CPoint(5, 15), CSize(3, 2)},
        {CSize(20, 0), CPoint(45, 1), CSize(3, 2)},
        {CSize(0, 0), CPoint(1, 1), CSize(3, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item.cx << " x " << c.item.cy);
        auto* selector = new CXTPControlSelector;
        selector->m_szItemsCount = CSize(3, 2);
        selector->m_szItem = c.item;
        selector->OnBeforeLayout(0);
        selector->SetRect(10, 10, 10 + 3 * c.item.cx, 10 + 2 * c.item.cy);
        selector->OnMouseMove(CPoint(10 + c.offset.x, 10 + c.offset.y));
        EXPECT_EQ(c.selection, selector->GetSelection());
        selector->InternalRelease();
    }
}

// The release carries the pointer's last place, and the system need not send a move before it:
// the grid taken is the one up to where the button went up, not the last move's.
TEST_F(EditControlsTest, Bug_TheSelectorTakesTheGridUpToWhereTheButtonWentUp)
{
    CXTPToolBar* bar = AddToolBar();
    auto* selector = new CXTPControlSelector;
    selector->m_szItemsCount = CSize(3, 2);
    selector->m_szItem = CSize(20, 12);
    bar->GetControls()->AddPrepared(selector, ID_TEST_PLAIN);
    Relayout();
    const CRect grid = selector->GetRect();
    ASSERT_TRUE(MovePointerToClient(bar->m_hWnd, {grid.left + 5, grid.top + 5}));
    ASSERT_TRUE(PumpUntil([&] { return selector->GetSelection() == CSize(1, 1); })) << "the move selects one cell";
    // Three column edges and two row edges lie left of and above the release.
    ::SendMessageW(bar->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(grid.left + 45, grid.top + 17));
    PumpPending();
    EXPECT_EQ(CSize(3, 2), selector->GetResult());
}

// Moving the hot state on from a selector first moves the pointer off it, which clears its
// selection and tells the site (0x1006); a site that takes the selector away in its answer leaves
// the bar to deselect it and select the next control without touching it again (under the heap
// check a freed selector's deselection crashes).
TEST_F(EditControlsTest, Bug_ASelectorTakenAwayWhenThePointerLeavesItIsNotTouchedAfterIt)
{
    CXTPToolBar* bar = AddToolBar();
    CXTPControl* next = bar->GetControls()->Add(xtpControlButton, ID_TEST_CHECKED);
    next->SetCaption(L"Next");
    auto* selector = new CXTPControlSelector;
    selector->m_szItemsCount = CSize(3, 2);
    selector->m_szItem = CSize(20, 12);
    bar->GetControls()->AddPrepared(selector, ID_TEST_PLAIN);
    Relayout();
    ASSERT_TRUE(bar->SelectControl(selector->GetIndex()));
    const CRect grid = selector->GetRect();
    selector->OnMouseMove(CPoint(grid.left + 25, grid.top + 5));
    ASSERT_EQ(CSize(2, 1), selector->GetSelection());
    const int controls = bar->GetControlCount();
    int taken = 0;
    frame->onNote = [&](UINT code) {
        if (code != XTP_SLN_SELCHANGE || !selector)
            return;
        ++taken;
        CXTPControl* leaving = selector;
        selector = nullptr;    // the bar's collection holds the only reference
        bar->GetControls()->Remove(leaving);
    };
    EXPECT_TRUE(bar->SelectControl(next->GetIndex()));
    frame->onNote = nullptr;
    EXPECT_EQ(1, taken);
    EXPECT_EQ(controls - 1, bar->GetControlCount());
    EXPECT_EQ(next, bar->GetSelected());
}

// Id 0 is an id like any other: the site's child that has it is found.
TEST_F(EditControlsTest, FindingAHostedWindowByIdTakesIdZeroToo)
{
    HWND hosted = ::CreateWindowExW(0, L"BUTTON", L"Id zero", WS_CHILD, 0, 0, 40, 20, frame->m_hWnd, nullptr,
                                    nullptr, nullptr);
    ASSERT_NE(nullptr, hosted);
    HWND found = CXTPControlCustom::FindWindowById(commandBars, 0);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(0, ::GetDlgCtrlID(found));
    EXPECT_EQ(frame->m_hWnd, ::GetParent(found));
    ::DestroyWindow(hosted);
}

TEST_F(EditControlsTest, AHostedWindowFollowsVerticalOptionsAndSurvivesRemoval)
{
    struct Case {
        int option;
        BOOL controlVisible;
        BOOL windowVisible;
    };
    const Case cases[] = {
        {CXTPControlCustom::xtpVerticalHide, FALSE, FALSE},
        {CXTPControlCustom::xtpVerticalShow, TRUE, TRUE},
        {CXTPControlCustom::xtpVerticalButton, TRUE, FALSE},
    };
    int id = 4401;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        HWND hosted = ::CreateWindowExW(0, L"BUTTON", L"Hosted", WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, frame->m_hWnd,
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        ASSERT_NE(nullptr, hosted);
        EXPECT_EQ(hosted, CXTPControlCustom::FindWindowById(commandBars, id)) << "found in the site";

        CXTPToolBar* bar = AddToolBar(xtpBarTop);
        auto* custom = new CXTPControlCustom;
        EXPECT_EQ(CSize(0, 0), custom->GetSize()) << "no window size until one is given";
        bar->GetControls()->AddPrepared(custom, 0);
        custom->SetCaption(L"Hosted");
        custom->SetSize(CSize(40, 20));
        custom->SetVerticalPositionOption(c.option);
        custom->SetControl(hosted);
        Relayout();
        EXPECT_EQ(bar->GetSafeHwnd(), ::GetParent(hosted)) << "re-parented into the bar";
        EXPECT_TRUE(::IsWindowVisible(hosted));
        CRect placed;
        ::GetWindowRect(hosted, &placed);
        EXPECT_EQ(CSize(40, 20), placed.Size());

        // A plain button with the same caption beside it: what "shows as a button" looks like.
        CXTPControl* plain = bar->GetControls()->Add(xtpControlButton, custom->GetID());
        plain->SetCaption(L"Hosted");
        ASSERT_TRUE(commandBars->DockCommandBarAt(bar, xtpBarLeft));
        Relayout();
        EXPECT_EQ(c.controlVisible, custom->IsVisible());
        EXPECT_EQ(c.windowVisible, ::IsWindowVisible(hosted) != FALSE);
        if (c.controlVisible && !c.windowVisible) {
            EXPECT_FALSE(custom->GetRect().IsRectEmpty()) << "the control vanished instead of showing as a button";
            EXPECT_EQ(plain->GetRect().Size(), custom->GetRect().Size()) << "not the size of a plain button";
        }
        bar->GetControls()->Remove(plain);

        bar->GetControls()->Remove(custom);
        PumpPending();
        EXPECT_TRUE(::IsWindow(hosted)) << "removal never destroys the application's window";
        EXPECT_FALSE(::IsWindowVisible(hosted));
        ++id;
    }
}

}  // namespace
