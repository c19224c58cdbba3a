// The table: every road of real input, every notice it sends its site, at every one of its comings,
// answered with the worst. Each road runs once to count the comings of each notice it sends while
// it is driven (the k-th coming is a column); then each (notice, k, answer) cell runs on a new frame,
// the site answering the k-th coming of the notice alone. A cell passes when nothing crashes (the
// heap check turns a read of freed memory into one), no loop is left holding the capture and the
// thread's loop goes on. Each road is a case of its own (a process of its own, beside the others);
// a held spin button's steps repeat while it is held, and only its first three comings are answered.

#include "SiteAnswerSupport.h"

#include <chrono>
#include <cctype>

namespace {

enum class Answer { RemoveSender, RemoveBar, DestroyBarWindow, RebuildMenu, CloseFrame };
constexpr Answer kAnswers[] = {Answer::RemoveSender, Answer::RemoveBar, Answer::DestroyBarWindow, Answer::RebuildMenu,
                               Answer::CloseFrame};

const char* AnswerName(Answer answer)
{
    switch (answer) {
    case Answer::RemoveSender:
        return "the sender removed";
    case Answer::RemoveBar:
        return "its bar removed";
    case Answer::DestroyBarWindow:
        return "its bar's window destroyed";
    case Answer::RebuildMenu:
        return "its menu rebuilt";
    case Answer::CloseFrame:
        return "the frame closed";
    }
    return "?";
}

struct Road {
    const char* name;
    // Builds what the road needs on the open frame; the control the road works on.
    std::function<CXTPControl*(SiteAnswerTest&)> make;
    // The input; waits use the fixture's RunUntil with the hand's mark (fired): once the answer
    // came, what a wait waits for may never come.
    std::function<void(SiteAnswerTest&, CXTPControl*, const bool& fired)> drive;
    // Notices the road must send (a road that sends none of what it is for walks nothing); a code
    // of 0 matches any.
    std::vector<Notice> expected = {};
    // The frame offers customisation (Alt+drag, the expand menu's add-or-remove item).
    bool customizing = false;
    // The comings answered of each notice (0: all): a held button repeats for as long as it is held.
    int maxComings = 0;
};

// The wheel turned by delta as the mouse sends it, where the pointer is.
void Wheel(int delta)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_WHEEL;
    input.mi.mouseData = static_cast<DWORD>(delta);
    ::SendInput(1, &input, sizeof(input));
    ::Sleep(30);
}

// (a road's drive, every wait in it bounded, ends well within this)
constexpr DWORD kDriveLimitMs = 30000;

POINT ScreenCentre(CXTPControl* control)
{
    return SiteAnswerTest::ScreenCentre(control);
}

std::vector<Road> MakeRoads()
{
    // (the waits between steps: what they wait for comes at once on an idle machine)
    const DWORD stepMs = 3000;
    const auto quiet = [] { return !::GetCapture() && !PopupWindowShown(); };
    const auto waitShown = [=](SiteAnswerTest& t, const bool& fired) {
        t.RunUntil([&] { return PopupWindowShown() || (fired && quiet()); }, stepMs);
    };
    const auto waitQuiet = [=](SiteAnswerTest& t) { t.RunUntil([&] { return quiet(); }, stepMs); };
    // What a road leaves open (an answer may keep a menu that the road's next key would have
    // closed): Escape, a bounded number of times, then the bars' tracking ended.
    const auto endMenus = [=](SiteAnswerTest& t) {
        for (int i = 0; i < 3 && t.FrameAlive() && PopupWindowShown(); ++i) {
            PressKeys({VK_ESCAPE});
            t.RunUntil([&] { return !PopupWindowShown(); }, 1000);
        }
        if (t.FrameAlive())
            CXTPCommandBars::EndAllTracking();
        waitQuiet(t);
    };
    // A wait for a second chord that ended leaves shortcuts on and, on a site still there, no
    // chord message in its status bar.
    const auto expectWaitLeftNothing = [](SiteAnswerTest& t) {
        if (!t.FrameAlive())
            return;
        EXPECT_EQ(0, t.bars->GetShortcutManager()->m_nDisableShortcuts);
        const HWND statusBar = ::GetDlgItem(t.frameWindow, AFX_IDW_STATUS_BAR);
        EXPECT_EQ(std::wstring::npos, WindowText(statusBar).find(L"second key"));
    };
    const auto toolbarWith = [](SiteAnswerTest& t, int type, const wchar_t* caption) {
        CXTPToolBar* bar = t.bars->CreateToolBar(L"Road", xtpBarTop);
        CXTPControl* control = bar->GetControls()->Add(type, ID_TEST_PLAIN);
        control->SetCaption(caption);
        return control;
    };
    // A toolbar button for the shortcuts' command, and the site's shortcuts.
    const auto withShortcuts = [=](SiteAnswerTest& t) {
        CXTPControl* button = toolbarWith(t, xtpControlButton, L"Go");
        SetTestShortcuts(t.bars);
        t.Relayout();
        return button;
    };

    std::vector<Road> roads = {
        {"a menu by the mouse", [](SiteAnswerTest& t) { t.Relayout(); return t.menuBar->GetControl(0); },
         [=](SiteAnswerTest& t, CXTPControl* title, const bool& fired) {
             const POINT at = ScreenCentre(title);
             CXTPCommandBar* file = title->GetSubBar();
             ClickAt(at);
             waitShown(t, fired);
             if (!t.FrameAlive() || fired || !file->GetSafeHwnd())
                 return;
             POINT item = ScreenCentre(file->GetControl(0));
             MovePointerTo({item.x + 5, item.y});
             ClickAt(item);
             waitQuiet(t);
         }},
        {"Alt+letter into a menu", [](SiteAnswerTest& t) { t.Relayout(); return t.menuBar->GetControl(0); },
         [=](SiteAnswerTest& t, CXTPControl*, const bool& fired) {
             PressKeys({VK_MENU, 'F'});
             waitShown(t, fired);
             if (!t.FrameAlive())
                 return;
             PressKeys({'C'});
             waitQuiet(t);
         }},
        {"Alt+letter on a menu-bar button",
         [](SiteAnswerTest& t) {
             CXTPControl* button = t.menuBar->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN);
             button->SetCaption(L"&Quick");
             t.Relayout();
             return button;
         },
         [=](SiteAnswerTest& t, CXTPControl*, const bool&) {
             PressKeys({VK_MENU, 'Q'});
             t.RunUntil([&] { return !t.frame->heard.empty() && quiet(); }, stepMs);
         }},
        // Shortcuts reach the shortcut manager as the program's own keys do: the thread's loop
        // offers each key to the frame, whose command bars hand it to the manager.
        {"a shortcut of one chord (Ctrl+J)",
         withShortcuts,
         [=](SiteAnswerTest& t, CXTPControl*, const bool& fired) {
             PressKeys({VK_CONTROL, 'J'});
             t.RunUntil([&] { return fired ? quiet() : t.frame->CommandCount(ID_TEST_PLAIN) > 0; }, stepMs);
         },
         {{WM_COMMAND, ID_TEST_PLAIN}}},
        // The pair waits for its second chord in a loop of its own, with the site holding the
        // capture: the command comes after the wait.
        {"a shortcut of two chords (Ctrl+K, Ctrl+D)",
         withShortcuts,
         [=](SiteAnswerTest& t, CXTPControl*, const bool& fired) {
             const ChordWaitSeen seen = RunChordWait(t.frameWindow, [] { PressKeys({VK_CONTROL, 'D'}); });
             EXPECT_TRUE(seen.began) << "Ctrl+K did not start the wait for the second chord";
             EXPECT_TRUE(seen.ended) << "Ctrl+D did not end the wait";
             t.RunUntil([&] { return fired ? quiet() : t.frame->CommandCount(ID_TEST_PLAIN) > 0; }, stepMs);
             expectWaitLeftNothing(t);
         },
         {{WM_COMMAND, ID_TEST_PLAIN}}},
        // A command that comes while the pair waits (another part of the program posts it) is
        // handled inside the wait, and ends it.
        {"a command during a two-chord wait",
         withShortcuts,
         [=](SiteAnswerTest& t, CXTPControl*, const bool& fired) {
             const HWND site = t.frameWindow;
             const ChordWaitSeen seen =
                 RunChordWait(site, [site] { ::PostMessageW(site, WM_COMMAND, ID_TEST_CHECKED, 0); });
             EXPECT_TRUE(seen.began) << "Ctrl+K did not start the wait for the second chord";
             EXPECT_TRUE(seen.ended) << "the command did not end the wait";
             t.RunUntil([&] { return fired ? quiet() : t.frame->CommandCount(ID_TEST_CHECKED) > 0; }, stepMs);
             expectWaitLeftNothing(t);
         },
         {{WM_COMMAND, ID_TEST_CHECKED}}},
        {"a popup toolbar",
         [=](SiteAnswerTest& t) {
             CXTPControl* popup = toolbarWith(t, xtpControlPopup, L"Tools");
             auto* tools = new CXTPPopupToolBar;
             tools->SetCommandBars(t.bars);
             tools->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN)->SetCaption(L"One");
             tools->GetControls()->Add(xtpControlButton, ID_TEST_CHECKED)->SetCaption(L"Two");
             static_cast<CXTPControlPopup*>(popup)->SetCommandBar(tools);
             tools->InternalRelease();
             t.Relayout();
             return popup;
         },
         [=](SiteAnswerTest& t, CXTPControl* popup, const bool& fired) {
             CXTPCommandBar* tools = popup->GetSubBar();
             ClickAt(ScreenCentre(popup));
             waitShown(t, fired);
             if (!t.FrameAlive() || fired || !tools->GetSafeHwnd())
                 return;
             ClickAt(ScreenCentre(tools->GetControl(0)));
             waitQuiet(t);
         }},
        {"a tear-off",
         [=](SiteAnswerTest& t) {
             CXTPControl* popup = toolbarWith(t, xtpControlPopup, L"Tear");
             auto* menu = static_cast<CXTPPopupBar*>(popup->GetSubBar());
             menu->SetTearOffPopup(L"Torn", 7001, 200);
             menu->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN)->SetCaption(L"One");
             t.Relayout();
             return popup;
         },
         [=](SiteAnswerTest& t, CXTPControl* popup, const bool& fired) {
             auto* menu = static_cast<CXTPPopupBar*>(popup->GetSubBar());
             ClickAt(ScreenCentre(popup));
             waitShown(t, fired);
             if (!t.FrameAlive() || fired || !menu->GetSafeHwnd())
                 return;
             CRect gripper = menu->GetTearOffGripperRect();
             menu->ClientToScreen(&gripper);
             const POINT from = gripper.CenterPoint();
             MovePointerTo(from);
             HoldWhile([&] {
                 for (int i = 1; i <= 6; ++i) {
                     MovePointerTo({from.x + 30 * i, from.y + 25 * i});
                     ::Sleep(30);
                 }
             });
             waitQuiet(t);
         }},
        {"a customize drag",
         [=](SiteAnswerTest& t) {
             CXTPControl* first = toolbarWith(t, xtpControlButton, L"Drag");
             first->GetParent()->GetControls()->Add(xtpControlButton, ID_TEST_CHECKED)->SetCaption(L"Stay");
             CXTPToolBar* other = t.bars->CreateToolBar(L"Other", xtpBarTop);
             other->GetControls()->Add(xtpControlButton, ID_TEST_RENAMED)->SetCaption(L"Target");
             t.Relayout();
             t.bars->SetCustomizeMode(TRUE);
             return first;
         },
         [=](SiteAnswerTest& t, CXTPControl* first, const bool&) {
             const POINT from = ScreenCentre(first);
             CXTPControl* target = t.bars->GetAt(t.bars->GetCount() - 1)->GetControl(0);
             const POINT to = ScreenCentre(target);
             MovePointerTo(from);
             HoldWhile([&] {
                 for (int i = 1; i <= 5; ++i) {
                     MovePointerTo({from.x + (to.x - from.x) * i / 5, from.y + (to.y - from.y) * i / 5});
                     ::Sleep(30);
                 }
             });
             waitQuiet(t);
             if (t.FrameAlive())
                 t.bars->SetCustomizeMode(FALSE);
         }},
        {"typing in an edit box",
         [=](SiteAnswerTest& t) {
             CXTPControl* edit = toolbarWith(t, xtpControlEdit, L"");
             t.Relayout();
             return edit;
         },
         [=](SiteAnswerTest& t, CXTPControl* edit, const bool&) {
             ClickAt(ScreenCentre(edit));
             t.RunUntil([&] { return !t.frame->heard.empty(); }, stepMs);
             TypeText(L"12");
             PressKeys({VK_RETURN});
             t.RunUntil([] { return false; }, 150);
             PressKeys({VK_ESCAPE});
             waitQuiet(t);
         }},
        {"typing in a combo box",
         [=](SiteAnswerTest& t) {
             auto* combo = static_cast<CXTPControlComboBox*>(toolbarWith(t, xtpControlComboBox, L""));
             combo->SetWidth(140);
             combo->SetDropDownListStyle(TRUE);
             combo->SetAutoComplete(TRUE);
             for (const wchar_t* item : {L"cherry", L"apple", L"banana"})
                 combo->AddString(item);
             t.Relayout();
             return combo;
         },
         [=](SiteAnswerTest& t, CXTPControl* combo, const bool& fired) {
             const CRect rect = combo->GetRect();
             POINT text = {rect.left + 20, rect.CenterPoint().y};
             ::ClientToScreen(combo->GetParent()->GetSafeHwnd(), &text);
             ClickAt(text);
             t.RunUntil([&] { return !t.frame->heard.empty(); }, stepMs);
             TypeText(L"ap");
             PressKeys({VK_MENU, VK_DOWN});
             waitShown(t, fired);
             PressKeys({VK_DOWN});
             PressKeys({VK_RETURN});
             t.RunUntil([] { return false; }, 150);
             PressKeys({VK_ESCAPE});
             waitQuiet(t);
         }},
        {"a combo's list by the mouse",
         [=](SiteAnswerTest& t) {
             auto* combo = static_cast<CXTPControlComboBox*>(toolbarWith(t, xtpControlComboBox, L""));
             combo->SetWidth(140);
             combo->SetDropDownListStyle(FALSE);
             for (const wchar_t* item : {L"cherry", L"apple", L"banana"})
                 combo->AddString(item);
             t.Relayout();
             return combo;
         },
         [=](SiteAnswerTest& t, CXTPControl* combo, const bool& fired) {
             const CRect rect = combo->GetRect();
             POINT arrow = {rect.right - 6, rect.CenterPoint().y};
             ::ClientToScreen(combo->GetParent()->GetSafeHwnd(), &arrow);
             ClickAt(arrow);
             waitShown(t, fired);
             if (!t.FrameAlive())
                 return;
             // The second item of the list, below the field.
             ClickAt({arrow.x - 40, arrow.y + rect.Height() + 12});
             waitQuiet(t);
         }},
        {"a held spin button",
         [=](SiteAnswerTest& t) {
             auto* edit = static_cast<CXTPControlEdit*>(toolbarWith(t, xtpControlEdit, L""));
             edit->SetEditText(L"5");
             edit->ShowSpinButtons(TRUE);
             t.Relayout();
             return edit;
         },
         [=](SiteAnswerTest& t, CXTPControl* control, const bool&) {
             auto* edit = static_cast<CXTPControlEdit*>(control);
             const CRect spin = edit->GetSpinButtonsRect();
             POINT up = {spin.CenterPoint().x, spin.top + spin.Height() / 4};
             ::ClientToScreen(edit->GetParent()->GetSafeHwnd(), &up);
             MovePointerTo(up);
             // (past the first repeat, 530 ms after the press)
             HoldWhile([] { ::Sleep(700); });
             waitQuiet(t);
         },
         {},
         false,
         3},
        // The buddy button's press loop dispatches what it does not take: keys typed into the
        // focused box while the button is held step its spin (Up), change its text (Delete) and
        // end its editing (Escape), each telling the site from inside that loop.
        {"keys typed while a box's buddy button is held",
         [=](SiteAnswerTest& t) {
             auto* edit = static_cast<CXTPControlEdit*>(toolbarWith(t, xtpControlEdit, L""));
             edit->SetWidth(140);
             edit->SetEditText(L"57");
             edit->ShowSpinButtons(TRUE);
             edit->SetBuddyButtonId(ID_TEST_CHECKED);
             t.Relayout();
             return edit;
         },
         [=](SiteAnswerTest& t, CXTPControl* control, const bool& fired) {
             auto* edit = static_cast<CXTPControlEdit*>(control);
             const HWND barWindow = edit->GetParent()->GetSafeHwnd();
             POINT text = {edit->GetRect().left + 30, edit->GetRect().CenterPoint().y};
             const CRect buddyRect = edit->GetBuddyButtonRect();
             POINT buddy = buddyRect.CenterPoint();
             ::ClientToScreen(barWindow, &text);
             ::ClientToScreen(barWindow, &buddy);
             ClickAt(text);
             // (the answer may have taken the box: it is not read once the hand fired)
             t.RunUntil([&] { return fired || edit->IsFocused(); }, stepMs);
             if (!t.FrameAlive() || !::IsWindow(barWindow))
                 return;
             PressKeys({VK_HOME});
             MovePointerTo(buddy);
             HoldWhile([] {
                 PressKeys({VK_UP});
                 PressKeys({VK_DELETE});
                 PressKeys({VK_ESCAPE});
             });
             waitQuiet(t);
         },
         // (the step, the change and the end of the editing, all from inside the loop; the step's
         // key is taken by the keyboard hook, so a frame closed in answer to it leaves that loop
         // with nothing to wake it but what the hook posts)
         {{XTPWM_CONTROLNOTIFY, XTP_FN_SPINUP}, {XTPWM_CONTROLNOTIFY, XTP_FN_CHANGE},
          {XTPWM_CONTROLNOTIFY, XTP_FN_KILLFOCUS}}},

        // ---- the inputs and roads added to the first table ----
        {"a right click on a hot toolbar button",
         [=](SiteAnswerTest& t) {
             CXTPControl* button = toolbarWith(t, xtpControlButton, L"Hot");
             button->SetStyle(xtpButtonCaption);
             t.Relayout();
             return button;
         },
         [=](SiteAnswerTest& t, CXTPControl* button, const bool& fired) {
             const POINT at = ScreenCentre(button);
             MovePointerTo(at);
             t.RunUntil([&] { return fired || !t.frame->heard.empty(); }, stepMs);
             if (!t.FrameAlive())
                 return;
             PopupEnder ender;
             ClickAt(at, MouseButton::Right);
             t.RunUntil([&] { return ender.shown.load() > 0 || fired; }, 1000);
             waitQuiet(t);
         }},
        {"the wheel in an open menu and over a combo box",
         [=](SiteAnswerTest& t) {
             auto* combo = static_cast<CXTPControlComboBox*>(toolbarWith(t, xtpControlComboBox, L""));
             combo->SetWidth(140);
             for (const wchar_t* item : {L"cherry", L"apple", L"banana"})
                 combo->AddString(item);
             t.Relayout();
             return combo;
         },
         [=](SiteAnswerTest& t, CXTPControl* combo, const bool& fired) {
             const POINT title = ScreenCentre(t.menuBar->GetControl(0));
             ClickAt(title);
             waitShown(t, fired);
             if (!t.FrameAlive())
                 return;
             Wheel(-120);
             Wheel(120);
             PressKeys({VK_ESCAPE});
             PressKeys({VK_ESCAPE});
             waitQuiet(t);
             if (!t.FrameAlive() || fired)
                 return;
             MovePointerTo(ScreenCentre(combo));
             Wheel(-120);
             Wheel(-120);
             waitQuiet(t);
         }},

        // ---- the keyboard's roads and the double click ----
        // A double click on the menu bar's first title (the first click opens its menu, the
        // second closes it), then on a toolbar button.
        {"a double click on a menu title and on a toolbar button",
         [=](SiteAnswerTest& t) {
             CXTPControl* button = toolbarWith(t, xtpControlButton, L"Twice");
             button->SetStyle(xtpButtonCaption);
             t.Relayout();
             return button;
         },
         [=](SiteAnswerTest& t, CXTPControl* button, const bool& fired) {
             const POINT title = ScreenCentre(t.menuBar->GetControl(0));
             const POINT at = ScreenCentre(button);
             ButtonEventsAt(title, {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
             t.RunUntil([] { return false; }, 150);
             endMenus(t);
             if (!t.FrameAlive() || fired)
                 return;
             ButtonEventsAt(at, {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
             waitQuiet(t);
         }},
        {"F10 then Escape",
         [](SiteAnswerTest& t) { t.Relayout(); return t.menuBar->GetControl(0); },
         [=](SiteAnswerTest& t, CXTPControl*, const bool& fired) {
             CXTPMenuBar* bar = t.menuBar;
             const HWND barWindow = bar->GetSafeHwnd();
             const auto tracking = [bar, barWindow] { return ::IsWindow(barWindow) && bar->IsTrackingMode(); };
             PressKeys({VK_F10});
             t.RunUntil([&] { return fired || tracking(); }, stepMs);
             PressKeys({VK_ESCAPE});
             t.RunUntil([&] { return !tracking(); }, stepMs);
         },
         {{XTPWM_TRACKINGMODECHANGED, 0}}},
        // Shift+F10 and the context key, on the frame and on the menu bar that F10 made track: a
        // context menu that comes runs its own loop here and is ended by Escape.
        {"Shift+F10 and the context key",
         [](SiteAnswerTest& t) { t.Relayout(); return t.menuBar->GetControl(0); },
         [=](SiteAnswerTest& t, CXTPControl*, const bool& fired) {
             CXTPMenuBar* bar = t.menuBar;
             const HWND barWindow = bar->GetSafeHwnd();
             const auto tracking = [bar, barWindow] { return ::IsWindow(barWindow) && bar->IsTrackingMode(); };
             for (const bool onBar : {false, true}) {
                 for (const bool shiftF10 : {true, false}) {
                     if (!t.FrameAlive() || fired)
                         return;
                     if (onBar) {
                         PressKeys({VK_F10});
                         t.RunUntil([&] { return fired || tracking(); }, stepMs);
                     }
                     PopupEnder ender;
                     if (shiftF10)
                         PressKeys({VK_SHIFT, VK_F10});
                     else
                         PressKeys({VK_APPS});
                     t.RunUntil([] { return false; }, 150);
                     waitQuiet(t);
                     ender.Stop();
                     if (t.FrameAlive() && tracking()) {
                         PressKeys({VK_ESCAPE});
                         t.RunUntil([&] { return !tracking(); }, stepMs);
                     }
                 }
             }
         }},
        // Alt+F opens the first menu; Alt+V, while it is open, the second; Escape closes both.
        {"Alt chords across open menus",
         [](SiteAnswerTest& t) { t.Relayout(); return t.menuBar->GetControl(0); },
         [=](SiteAnswerTest& t, CXTPControl*, const bool& fired) {
             PressKeys({VK_MENU, 'F'});
             waitShown(t, fired);
             if (!t.FrameAlive())
                 return;
             PressKeys({VK_MENU, 'V'});
             t.RunUntil([] { return false; }, 150);
             waitShown(t, fired);
             endMenus(t);
         },
         {{XTPWM_INITCOMMANDSPOPUP, 0}}},
        // With key tips on: Alt shows the menu bar's tips, F opens the first menu with its items'
        // tips, C runs its first item.
        {"key tips into a menu",
         [](SiteAnswerTest& t) {
             t.bars->GetCommandBarsOptions()->bShowKeyboardTips = TRUE;
             t.Relayout();
             return t.menuBar->GetControl(0);
         },
         [=](SiteAnswerTest& t, CXTPControl*, const bool& fired) {
             CXTPCommandBars* bars = t.bars;
             PressKeys({VK_MENU});
             t.RunUntil([&] { return fired || bars->GetKeyboardTipCount() > 0; }, stepMs);
             if (!t.FrameAlive())
                 return;
             PressKeys({'F'});
             waitShown(t, fired);
             if (!t.FrameAlive())
                 return;
             PressKeys({'C'});
             waitQuiet(t);
             endMenus(t);
         },
         {{XTPWM_INITCOMMANDSPOPUP, 0}}},
        // Ctrl+Tab in an open menu moves the keyboard to the next toolbar, ending the menu.
        {"Ctrl+Tab in an open menu",
         [=](SiteAnswerTest& t) {
             CXTPControl* button = toolbarWith(t, xtpControlButton, L"Next");
             button->SetStyle(xtpButtonCaption);
             t.Relayout();
             return button;
         },
         [=](SiteAnswerTest& t, CXTPControl* button, const bool& fired) {
             CXTPCommandBar* toolBar = button->GetParent();
             const HWND barWindow = toolBar->GetSafeHwnd();
             ClickAt(ScreenCentre(t.menuBar->GetControl(0)));
             waitShown(t, fired);
             if (!t.FrameAlive() || fired)
                 return;
             PressKeys({VK_CONTROL, VK_TAB});
             t.RunUntil([&] { return fired || !::IsWindow(barWindow) || toolBar->IsTrackingMode(); }, stepMs);
             if (!t.FrameAlive())
                 return;
             PressKeys({VK_ESCAPE});
             endMenus(t);
         },
         {{XTPWM_TRACKINGMODECHANGED, 0}}},
    };
    return roads;
}

const std::vector<Road>& Roads()
{
    static const std::vector<Road> roads = MakeRoads();
    return roads;
}

// The answer, given the notice: who sent it (a control, else a bar), found from the message. True
// when it closed the frame.
bool Apply(SiteAnswerTest& t, Answer answer, const Notice& notice, WPARAM wParam, LPARAM lParam, CXTPControl* roadControl)
{
    CXTPControl* control = nullptr;
    CXTPCommandBar* bar = nullptr;
    switch (notice.message) {
    case XTPWM_CONTROLNOTIFY:
        control = reinterpret_cast<const NMXTPCONTROL*>(lParam)->pControl;
        break;
    case XTPWM_CONTROLSELECTED:
        control = reinterpret_cast<CXTPControl*>(wParam);
        break;
    case XTPWM_CONTROLRBUTTONUP:
        control = reinterpret_cast<CXTPControl*>(lParam);
        break;
    case XTPWM_TRACKINGMODECHANGED:
    case XTPWM_TOOLBARVISIBLECHANGED:
        bar = reinterpret_cast<CXTPCommandBar*>(wParam);
        break;
    case XTPWM_TRACKINGKEYDOWN:
    case XTPWM_INITCOMMANDSPOPUP:
    case XTPWM_UNINITCOMMANDSPOPUP:
    case XTPWM_TEAROFFPOPUP:
    case XTPWM_TOOLBARRESET:
        bar = reinterpret_cast<CXTPCommandBar*>(lParam);
        break;
    case XTPWM_CUSTOMIZESELECTIONCHANGED:
        control = t.bars->GetCustomizeSelection();
        break;
    default:   // commands, and the records of bars and controls being made
        control = roadControl;
    }
    if (auto* popup = dynamic_cast<CXTPPopupBar*>(bar); popup && !control)
        control = popup->GetParentControl();
    if (bar && !control && bar->GetHotIndex() >= 0)
        control = bar->GetControl(bar->GetHotIndex());
    if (control && !bar)
        bar = control->GetParent();
    switch (answer) {
    case Answer::RemoveSender:
        if (control && control->GetControls())
            control->GetControls()->Remove(control);
        return false;
    case Answer::RemoveBar: {
        // The toolbar the sender is on, or that its menus open from.
        CXTPCommandBar* root = bar;
        while (auto* popup = dynamic_cast<CXTPPopupBar*>(root)) {
            CXTPControl* parent = popup->GetParentControl();
            if (!parent || !parent->GetParent())
                break;
            root = parent->GetParent();
        }
        if (auto* toolBar = dynamic_cast<CXTPToolBar*>(root); toolBar && t.bars->FindIndex(toolBar) >= 0)
            t.bars->RemoveToolBar(toolBar);
        return false;
    }
    case Answer::DestroyBarWindow:
        if (bar && bar->GetSafeHwnd())
            bar->DestroyWindow();
        return false;
    case Answer::RebuildMenu:
        if (bar && bar->GetControls()) {
            bar->GetControls()->RemoveAll();
            bar->GetControls()->Add(xtpControlButton, ID_TEST_RENAMED)->SetCaption(L"Rebuilt");
        }
        return false;
    case Answer::CloseFrame:
        t.frame->DestroyWindow();
        return true;
    }
    return false;
}

// The notices of a road, each with the number of its comings while the road is driven.
struct Column {
    Notice notice;
    int comings = 0;
};

class SiteAnswerTable : public SiteAnswerTest, public ::testing::WithParamInterface<size_t> {};

std::string RoadCaseName(const ::testing::TestParamInfo<size_t>& info)
{
    return testsupport::TestNameFromWords(Roads()[info.param].name);
}

} // namespace

TEST_P(SiteAnswerTable, EveryComingOfEveryNoticeAnsweredWithTheWorst)
{
    const Road& road = Roads()[GetParam()];
    SCOPED_TRACE(road.name);
    const auto began = std::chrono::steady_clock::now();
    const DWORD stepMs = 3000;
    const auto quiet = [] { return !::GetCapture() && !PopupWindowShown(); };

    // The dry run: the comings of each notice while the road is driven (not while it is made).
    ASSERT_NO_FATAL_FAILURE(OpenFrame(road.customizing));
    {
        CXTPControl* control = road.make(*this);
        ASSERT_NE(nullptr, control);
        frame->heard.clear();
        const bool never = false;
        DriveWatch watch(kDriveLimitMs);
        road.drive(*this, control, never);
        EXPECT_FALSE(watch.overran) << "the road's drive did not come back";
    }
    std::vector<Column> columns;
    for (const Notice& notice : frame->heard) {
        auto found = std::find_if(columns.begin(), columns.end(), [&](const Column& c) { return c.notice == notice; });
        if (found == columns.end())
            columns.push_back({notice, 1});
        else
            ++found->comings;
    }
    for (const Notice& notice : road.expected) {
        EXPECT_TRUE(std::any_of(columns.begin(), columns.end(), [&](const Column& c) {
            return c.notice.message == notice.message && (notice.code == 0 || c.notice.code == notice.code);
        })) << NoticeName(notice) << " never reached the site";
    }
    CloseCase();

    size_t runs = 0;
    int systemMenus = 0;   // menus of the system's own that an answer let the road open
    int comings = 0;
    std::string list;
    for (const Column& column : columns) {
        comings += column.comings;
        list += " " + NoticeName(column.notice) + " x" + std::to_string(column.comings);
        const int answered = road.maxComings > 0 ? std::min(column.comings, road.maxComings) : column.comings;
        for (int k = 1; k <= answered; ++k) {
            for (Answer answer : kAnswers) {
                const std::string what =
                    NoticeName(column.notice) + ", coming " + std::to_string(k) + ", " + AnswerName(answer);
                SCOPED_TRACE(what);
                // Named before it runs: a cell that crashes takes the trace with it.
                std::fprintf(stderr, "cell: %s, %s\n", road.name, what.c_str());
                ASSERT_NO_FATAL_FAILURE(OpenFrame(road.customizing));
                CXTPControl* roadControl = road.make(*this);
                frame->heard.clear();
                bool fired = false;
                int seen = 0;
                frame->hand = [&](const Notice& notice, WPARAM wParam, LPARAM lParam) {
                    if (fired || !(notice == column.notice) || ++seen < k)
                        return false;
                    fired = true;
                    frame->hand = nullptr;
                    return Apply(*this, answer, notice, wParam, lParam, roadControl);
                };
                {
                    DriveWatch watch(kDriveLimitMs);
                    road.drive(*this, roadControl, fired);
                    EXPECT_FALSE(watch.overran) << "the road's drive did not come back";
                    systemMenus += watch.systemMenus.load();
                }
                // The thread's loop goes on, with no capture left behind.
                RunUntil([&] { return quiet(); }, stepMs);
                EXPECT_EQ(nullptr, ::GetCapture());
                if (FrameAlive() && bars)
                    bars->SetCustomizeMode(FALSE);
                CloseCase();
                ++runs;
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("site answers: %s: %zu notices, %d comings, %zu answers: %zu runs in %.1f s (%.1f s of processor time, "
                "%d system menus ended)\n  notices:%s\n",
                road.name, columns.size(), comings, std::size(kAnswers), runs, seconds, ProcessorSeconds(), systemMenus,
                list.c_str());
}

INSTANTIATE_TEST_SUITE_P(Roads, SiteAnswerTable, ::testing::Range<size_t>(0, Roads().size()), RoadCaseName);
