// The owner-drawn button's behaviour in a real dialog under Xvfb: hot tracking and presses driven
// by SendInput, keys and dialog codes sent as the dialog manager would, themes switched by message.

#include "ButtonTestSupport.h"

#include "toolkit/foundation/XTPToolTipContext.h"

#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <utility>

using namespace testsupport;
using namespace buttontests;

namespace {

// Maps a client pixel to the 0–65535 range that MOUSEEVENTF_ABSOLUTE expects. It adds half the
// extent before dividing by extent - 1, so the last pixel lands on 65535. The product is taken in
// long long because value * 65535 leaves the int range once value passes 32768. For example, 512
// on a 1024-pixel screen gives (33553920 + 512) / 1023 = 32800.
int Normalise(int value, int extent)
{
    return static_cast<int>((static_cast<long long>(value) * 65535 + extent / 2) / (extent - 1));
}

// Puts the pointer on a point of a window's client area.
bool PointerTo(HWND window, POINT client)
{
    ::ClientToScreen(window, &client);
    INPUT move{};
    move.type = INPUT_MOUSE;
    // Both axes are normalised against the primary screen's metrics, the space that absolute mouse
    // input is measured in.
    move.mi.dx = Normalise(client.x, ::GetSystemMetrics(SM_CXSCREEN));
    move.mi.dy = Normalise(client.y, ::GetSystemMetrics(SM_CYSCREEN));
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    // A rejected input leaves the pointer where it was, so the caller gets false at once instead
    // of after a wait.
    if (::SendInput(1, &move, sizeof(move)) != 1)
        return false;
    // Compares in screen coordinates, since ClientToScreen above converted client in place.
    auto there = [client] {
        POINT at{};
        return ::GetCursorPos(&at) && at.x == client.x && at.y == client.y;
    };
    // The synthesized move first gets up to 2000 to arrive through the message pump. If the
    // pointer still sits elsewhere, for instance a pixel off after the normalisation's rounding,
    // SetCursorPos puts it there and the wait runs again before success is reported.
    return PumpUntil(there, 2000) || (::SetCursorPos(client.x, client.y) && PumpUntil(there));
}

// Presses or releases the left mouse button wherever the pointer is now. No coordinates are sent,
// so PointerTo must come first.
bool LeftButton(bool down)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    return ::SendInput(1, &input, sizeof(input)) == 1;
}

// The client area's midpoint with integer halving: a 75 x 23 client gives (37, 11).
POINT Centre(HWND window)
{
    const SIZE size = ClientSize(window);
    return {size.cx / 2, size.cy / 2};
}

class ButtonTest : public ::testing::Test {
protected:
    CTestApp app;
    CButtonsDialog dialog;

    // The input-driven tests need the dialog shown and in the foreground, so that synthesized
    // pointer and button events reach its buttons.
    void SetUp() override
    {
        ASSERT_TRUE(dialog.Create());
        dialog.ShowWindow(SW_SHOW);
        ASSERT_TRUE(BringToForeground(dialog.m_hWnd));
    }
    void TearDown() override
    {
        // Releases the left button first, so an assertion that ends a test between press and
        // release does not leave the button held for the next test.
        LeftButton(false);
        dialog.DestroyWindow();
    }
};

} // namespace

TEST_F(ButtonTest, KindAndAlignmentComeFromTheStyleBits)
{
    // Each row pairs a template control with the kind, push-likeness and alignment the button
    // derives from its style bits. Where the template gives no alignment bits, push-like buttons
    // default to centred and the others to left, both vertically centred.
    const struct {
        int id;
        BYTE type;
        BOOL pushLike;
        DWORD alignment;
    } cases[] = {
        {IDC_PUSH, BS_PUSHBUTTON, TRUE, BS_CENTER | BS_VCENTER},
        {IDC_DEFPUSH, BS_DEFPUSHBUTTON, TRUE, BS_CENTER | BS_VCENTER},
        {IDC_CHECK, BS_AUTOCHECKBOX, FALSE, BS_LEFT | BS_VCENTER},
        {IDC_3STATE, BS_AUTO3STATE, FALSE, BS_LEFT | BS_VCENTER},
        {IDC_RADIO, BS_AUTORADIOBUTTON, FALSE, BS_LEFT | BS_VCENTER},
        {IDC_GROUP, BS_GROUPBOX, FALSE, BS_LEFT | BS_VCENTER},
        {IDC_TOGGLE, BS_AUTOCHECKBOX, TRUE, BS_CENTER | BS_VCENTER},    // BS_PUSHLIKE
    };
    for (const auto& c : cases) {
        CProbeButton& button = dialog.Button(c.id);
        EXPECT_EQ(c.type, button.GetButtonType()) << "control " << c.id;
        EXPECT_EQ(c.pushLike, button.IsPushLike()) << "control " << c.id;
        EXPECT_EQ(c.alignment, button.GetTextAlignment()) << "control " << c.id;
    }
    // an explicit part wins, the missing one is filled in
    CProbeButton& push = dialog.Button(IDC_PUSH);
    // With both explicit bits set, both are reported as given.
    push.ModifyStyle(0, BS_RIGHT | BS_TOP);
    EXPECT_EQ(static_cast<DWORD>(BS_RIGHT | BS_TOP), push.GetTextAlignment());
    // Removing only the vertical bit makes the button fill that half with BS_VCENTER, while the
    // explicit BS_RIGHT stays.
    push.ModifyStyle(BS_TOP, 0);
    EXPECT_EQ(static_cast<DWORD>(BS_RIGHT | BS_VCENTER), push.GetTextAlignment());

    // push-like buttons keep their own checked state, the others ask the window
    dialog.Button(IDC_CHECK).SendMessage(BM_SETCHECK, BST_CHECKED);
    EXPECT_EQ(BST_CHECKED, dialog.Button(IDC_CHECK).GetChecked());
    // The push button keeps the value it was given, even 2, which no window message set.
    push.SetChecked(2);
    EXPECT_EQ(2, push.GetChecked());
}

TEST_F(ButtonTest, HotFollowsThePointerAndStaysWhileTheButtonHoldsTheCapture)
{
    CProbeButton& push = dialog.Button(IDC_PUSH);
    // Moving the pointer onto the button must make it hot without any click.
    ASSERT_TRUE(PointerTo(push.m_hWnd, Centre(push.m_hWnd)));
    EXPECT_TRUE(PumpUntil([&] { return push.IsHot() != FALSE; })) << "hot on enter";
    // Point (2, 2) of the dialog's client area lies outside the push button, so the button should
    // get its leave notice and drop the hot state.
    ASSERT_TRUE(PointerTo(dialog.m_hWnd, POINT{2, 2}));
    EXPECT_TRUE(PumpUntil([&] { return !push.IsHot(); })) << "the leave notice clears hot";

    // group boxes never turn hot
    CProbeButton& group = dialog.Button(IDC_GROUP);
    ASSERT_TRUE(PointerTo(group.m_hWnd, Centre(group.m_hWnd)));
    // Lets the move's messages run before checking; there is no state change to wait for here.
    PumpPending();
    EXPECT_FALSE(group.IsHot());

    ASSERT_TRUE(PointerTo(dialog.m_hWnd, POINT{2, 2}));
    // With the pointer still outside, holding the capture alone makes IsHot true. Releasing it
    // must clear the state at once, without pumping.
    push.SetCapture();
    EXPECT_TRUE(push.IsHot()) << "the capture counts as hot with the pointer outside";
    ::ReleaseCapture();
    EXPECT_FALSE(push.IsHot());
}

TEST_F(ButtonTest, ADropDownNotifiesAtPressTimeWhileDrawnPressed)
{
    CProbeButton& drop = dialog.Button(IDC_DROPDOWN);
    ASSERT_TRUE(PointerTo(drop.m_hWnd, Centre(drop.m_hWnd)));
    // The press happens with the pointer on the drop-down's centre. The wait that follows ends as
    // soon as the drop-down notification is recorded, while the mouse button is still down.
    ASSERT_TRUE(LeftButton(true));
    ASSERT_TRUE(PumpUntil([&] { return dialog.Count(IDC_DROPDOWN, XTP_BN_DROPDOWN) > 0; }));
    // the system button repeats its press state on every move while it holds the capture
    ASSERT_TRUE(PointerTo(drop.m_hWnd, POINT{Centre(drop.m_hWnd).x + 3, Centre(drop.m_hWnd).y}));
    // Pumps for a fixed 200 with a condition that never holds, giving any further notification
    // room to arrive.
    PumpUntil([&] { return false; }, 200);
    EXPECT_EQ(1, dialog.Count(IDC_DROPDOWN, XTP_BN_DROPDOWN)) << "one press, one drop-down";
    EXPECT_EQ(0, dialog.Count(IDC_DROPDOWN, BN_CLICKED)) << "nothing else before the release";
    // Only the drop-down has been recorded so far, so the first command is the one the press sent.
    const RecordedCommand& drop7 = dialog.commands.front();
    EXPECT_EQ(2, drop7.pushedState) << "the button is drawn pressed while the parent's menu runs";
    EXPECT_TRUE(drop7.mouseDown);
    ASSERT_TRUE(LeftButton(false));
    // Waits for the release to end the button's capture before reading the pushed state.
    PumpUntil([&] { return ::GetCapture() != drop.m_hWnd; });
    EXPECT_EQ(0, drop.GetPushedState()) << "released";
    EXPECT_EQ(1, dialog.Count(IDC_DROPDOWN, XTP_BN_DROPDOWN));
}

TEST_F(ButtonTest, PressStateSentDuringADropDownIsIgnored)
{
    CProbeButton& drop = dialog.Button(IDC_DROPDOWN);
    // Makes the dialog answer the drop-down notification by sending BM_SETSTATE(FALSE) to the same
    // button from inside OnCommand.
    dialog.releaseDuringDropDown = true;
    // The drop-down notification is sent during this call: the count is checked without pumping
    // and is already 1.
    drop.SendMessage(BM_SETSTATE, TRUE);
    ASSERT_EQ(1, dialog.Count(IDC_DROPDOWN, XTP_BN_DROPDOWN));
    EXPECT_EQ(2, dialog.commands.front().pushedState) << "BM_SETSTATE(FALSE) sent meanwhile changed nothing";
    // Once the press handling returns, the button has released itself.
    EXPECT_EQ(0, drop.GetPushedState());

    // a split button is not opened by a press of its body
    dialog.commands.clear();
    // The split button's body reacts to the press by going to pushed state 1 with no notification.
    // The later BM_SETSTATE(FALSE) puts it back for teardown.
    dialog.Button(IDC_SPLIT).SendMessage(BM_SETSTATE, TRUE);
    EXPECT_TRUE(dialog.commands.empty());
    EXPECT_EQ(1, dialog.Button(IDC_SPLIT).GetPushedState());
    dialog.Button(IDC_SPLIT).SendMessage(BM_SETSTATE, FALSE);
}

TEST_F(ButtonTest, ASplitButtonOpensOnlyFromItsArrowPart)
{
    CProbeButton& split = dialog.Button(IDC_SPLIT);
    const SIZE size = ClientSize(split.m_hWnd);
    // The arrow part spans the border gap plus 16 pixels at the right. The two clicks land 3
    // pixels left of it and 2 pixels inside it. With a client 100 wide and a gap of 4, the arrow
    // part is 20, so the body click is at x = 77 and the arrow click at x = 82.
    const int arrowPart = split.GetBorderGap() + 16;

    // the body: an ordinary click
    ASSERT_TRUE(ClickClient(split.m_hWnd, POINT{size.cx - arrowPart - 3, size.cy / 2}));
    ASSERT_TRUE(PumpUntil([&] { return dialog.Count(IDC_SPLIT, BN_CLICKED) == 1; }));
    EXPECT_EQ(0, dialog.Count(IDC_SPLIT, XTP_BN_DROPDOWN));

    // the arrow part: the drop-down alone
    dialog.commands.clear();
    ASSERT_TRUE(ClickClient(split.m_hWnd, POINT{size.cx - arrowPart + 2, size.cy / 2}));
    ASSERT_TRUE(PumpUntil([&] { return dialog.Count(IDC_SPLIT, XTP_BN_DROPDOWN) == 1; }));
    PumpUntil([&] { return false; }, 200);    // room for a click that must not come
    EXPECT_EQ(0, dialog.Count(IDC_SPLIT, BN_CLICKED));
}

TEST_F(ButtonTest, KeysAndDialogCodesFollowThePushStyle)
{
    // What WM_GETDLGCODE adds for a space character and for Enter (key-down and character).
    const struct {
        int style;
        bool wantsSpaceChar;
        bool wantsEnter;
    } codes[] = {
        {xtpButtonNormal, false, false},         {xtpButtonDropDown, true, true},
        {xtpButtonDropDownRight, true, true},    {xtpButtonSplitDropDown, true, false},
        {xtpButtonDropDownNoGlyph, true, false},
    };
    // For each push style, WM_GETDLGCODE gets the message the dialog manager would test, passed in
    // lParam, so the answer can depend on the key.
    CProbeButton& push = dialog.Button(IDC_PUSH);
    for (const auto& c : codes) {
        // SetPushButtonStyle changes the answer at once. The loop reuses one button and resets it
        // to xtpButtonNormal afterwards, so later checks start plain.
        push.SetPushButtonStyle(c.style);
        MSG spaceChar{push.m_hWnd, WM_CHAR, VK_SPACE, 0, 0, {0, 0}};
        MSG enterDown{push.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
        MSG enterChar{push.m_hWnd, WM_CHAR, VK_RETURN, 0, 0, {0, 0}};
        auto code = [&](MSG& msg) { return push.SendMessage(WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg)); };
        EXPECT_EQ(c.wantsSpaceChar, (code(spaceChar) & DLGC_WANTCHARS) != 0) << "style " << c.style;
        EXPECT_EQ(c.wantsEnter, (code(enterDown) & DLGC_WANTALLKEYS) != 0) << "style " << c.style;
        EXPECT_EQ(c.wantsEnter, (code(enterChar) & DLGC_WANTALLKEYS) != 0) << "style " << c.style;
    }
    push.SetPushButtonStyle(xtpButtonNormal);

    // Which characters open the drop-down, and that key-downs are swallowed without opening it.
    const struct {
        int id;
        WPARAM key;
        int dropDowns;
    } chars[] = {
        {IDC_DROPDOWN, VK_SPACE, 1}, {IDC_DROPDOWN, VK_RETURN, 1}, {IDC_SPLIT, VK_SPACE, 1},
        {IDC_SPLIT, VK_RETURN, 0},   {IDC_NOGLYPH, VK_SPACE, 1},   {IDC_NOGLYPH, VK_RETURN, 0},
    };
    // Each row sends the key-down first and checks that nothing was sent yet. Then it sends the
    // character, which alone may open the drop-down. Space opens all three kinds, but Enter opens
    // only the plain drop-down.
    for (const auto& c : chars) {
        dialog.commands.clear();
        CProbeButton& button = dialog.Button(c.id);
        button.SendMessage(WM_KEYDOWN, c.key, 1);
        EXPECT_TRUE(dialog.commands.empty()) << "key-down of " << c.key << " on " << c.id;
        button.SendMessage(WM_CHAR, c.key, 1);
        EXPECT_EQ(c.dropDowns, dialog.Count(c.id, XTP_BN_DROPDOWN)) << "character " << c.key << " on " << c.id;
        // Opening the drop-down from the keyboard leaves the button unpressed afterwards.
        EXPECT_EQ(0, button.GetPushedState());
    }
    // Enter is swallowed on key-down by the glyphless drop-down: the system button never sees it
    dialog.commands.clear();
    dialog.Button(IDC_NOGLYPH).SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    dialog.Button(IDC_NOGLYPH).SendMessage(WM_KEYUP, VK_RETURN, 1);
    // Runs anything the key messages posted, so a click that came late would still be counted
    // before the check.
    PumpPending();
    EXPECT_TRUE(dialog.commands.empty());
}

TEST_F(ButtonTest, ThemeMessageSelectsTheLookByNumber)
{
    // Numbers outside the named looks, here 6 and 42, fall back to the base CXTPButtonTheme with
    // theme number 0. Only number 0 turns on the visual style, so 6 gives the plain drawing with
    // the same type.
    const struct {
        WPARAM number;
        const std::type_info& type;
        int themeNumber;
    } cases[] = {
        {0, typeid(CXTPButtonTheme), 0},
        {1, typeid(CXTPButtonFlatTheme), 1},
        {2, typeid(CXTPButtonUltraFlatTheme), 2},
        {3, typeid(CXTPButtonOffice2000Theme), 3},
        {4, typeid(CXTPButtonOfficeXPTheme), 4},
        {5, typeid(CXTPButtonOffice2003Theme), 5},
        {6, typeid(CXTPButtonTheme), 0},
        {7, typeid(CXTPButtonResourceTheme), 7},
        {42, typeid(CXTPButtonTheme), 0},
    };
    CProbeButton& push = dialog.Button(IDC_PUSH);
    for (const auto& c : cases) {
        // The theme message returns 0 in every case, unknown numbers included.
        EXPECT_EQ(0, push.SendMessage(WM_CONTROL_SET_THEME, c.number));
        ASSERT_NE(nullptr, push.GetTheme());
        EXPECT_EQ(c.type, typeid(*push.GetTheme())) << "theme " << c.number;
        EXPECT_EQ(c.themeNumber, push.GetTheme()->GetThemeNumber()) << "theme " << c.number;
        EXPECT_EQ(c.number == 0, push.GetUseVisualStyle() != FALSE) << "theme " << c.number;
    }
}

TEST_F(ButtonTest, TooltipCoversTheClientAreaLessTwoPixels)
{
    CProbeButton& push = dialog.Button(IDC_PUSH);
    const SIZE size = ClientSize(push.m_hWnd);
    // Before SetTooltip the hit test answers -1, even at the centre.
    EXPECT_EQ(-1, push.OnToolHitTest(CPoint(size.cx / 2, size.cy / 2), nullptr)) << "no text, no tool";

    push.SetTooltip(L"Saves the package");
    // The tool rectangle is the client area inset by 2 on each side, with the right and bottom
    // edges exclusive. So x = 1 and y = 1 miss, (2, 2) hits, size - 3 is the last hit and size - 2
    // misses.
    const struct {
        POINT at;
        INT_PTR hit;
    } cases[] = {
        {{size.cx / 2, size.cy / 2}, 1}, {{2, 2}, 1}, {{1, 5}, -1}, {{5, 1}, -1},
        {{size.cx - 3, size.cy - 3}, 1}, {{size.cx - 2, 5}, -1}, {{5, size.cy - 2}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.hit, push.OnToolHitTest(CPoint(c.at), nullptr)) << c.at.x << "," << c.at.y;

    TOOLINFOW ti{};
    // cbSize is set to kToolInfoExSize and lParam points at ext, so the hit test can fill in the
    // title and description as well as the tip text.
    ti.cbSize = kToolInfoExSize;
    XTP_TOOLTIP_TOOLINFO_EX ext{};
    ti.lParam = reinterpret_cast<LPARAM>(&ext);
    ASSERT_EQ(1, push.OnToolHitTest(CPoint(size.cx / 2, size.cy / 2), &ti));
    EXPECT_EQ(push.m_hWnd, ti.hwnd);
    // The tool id is 1, the same value the hit test returns.
    EXPECT_EQ(1u, ti.uId);
    const RECT expected{2, 2, size.cx - 2, size.cy - 2};
    EXPECT_TRUE(::EqualRect(&expected, &ti.rect));
    // The three strings come back for the caller to own; the test releases them with free at its
    // end.
    ASSERT_NE(nullptr, ti.lpszText);
    EXPECT_STREQ(L"Saves the package", ti.lpszText);
    ASSERT_NE(nullptr, ext.lpszTitle);
    EXPECT_STREQ(L"Push", ext.lpszTitle) << "the title is the button's text";
    ASSERT_NE(nullptr, ext.lpszDescription);
    EXPECT_STREQ(L"Saves the package", ext.lpszDescription);
    ::free(ti.lpszText);
    ::free(ext.lpszTitle);
    ::free(ext.lpszDescription);
}

TEST_F(ButtonTest, NewTextIsKeptAndTheButtonStaysVisible)
{
    CProbeButton& push = dialog.Button(IDC_PUSH);
    // The new caption must be stored as the window's text.
    push.SetWindowText(L"Renamed");
    EXPECT_EQ(L"Renamed", WindowText(push.m_hWnd));
    EXPECT_TRUE(push.GetStyle() & WS_VISIBLE);
    // Pressing and releasing through BM_SETSTATE must keep WS_VISIBLE set and move the pushed
    // state between 1 and 0.
    dialog.Button(IDC_PUSH).SendMessage(BM_SETSTATE, TRUE);
    EXPECT_TRUE(push.GetStyle() & WS_VISIBLE);
    EXPECT_EQ(1, push.GetPushedState());
    dialog.Button(IDC_PUSH).SendMessage(BM_SETSTATE, FALSE);
    EXPECT_EQ(0, push.GetPushedState());
}

// ---- a button ended inside its own drop-down notification ----

namespace {

// A drop-down button that deletes itself with its window.
class CSelfDeletingButton : public CXTPButton {
protected:
    // Deletes itself once its window is gone, so such a button must be created with new and never
    // touched after its window is destroyed.
    void PostNcDestroy() override { delete this; }
};

// A parent that ends on the drop-down notification: the button, or itself with the button it
// holds as a member (as the program's panels hold theirs).
class CDropDownHost : public CWnd {
public:
    // Goes with the host when the host deletes itself in PostNcDestroy.
    CXTPButton member;
    HWND closeOnDropDown = nullptr;    // not owned

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Handles only the drop-down notification, and only while a window is armed; everything
        // else goes to CWnd. std::exchange disarms before DestroyWindow runs, so a second
        // drop-down during the destruction destroys nothing.
        if (message == WM_COMMAND && HIWORD(wParam) == XTP_BN_DROPDOWN && closeOnDropDown) {
            ::DestroyWindow(std::exchange(closeOnDropDown, nullptr));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // The host is always created with new in the test below and frees itself here.
    void PostNcDestroy() override { delete this; }
};

} // namespace

TEST(ButtonDropDown, Bug_AButtonEndedByItsParentsDropDownAnswerIsNotTouchedAfterIt)
{
    // Under the heap check a button read or written after it was freed crashes or leaves a
    // damaged heap.
    for (const bool hostGoes : {false, true}) {
        // Two passes: in one the host closes while its member button is sending the notification;
        // in the other the self-deleting button is closed directly.
        SCOPED_TRACE(hostGoes ? "the parent ends with its member button" : "the button deletes itself");
        auto* host = new CDropDownHost;
        ASSERT_TRUE(host->CreateEx(0, AfxRegisterWndClass(0), L"drop-down host", WS_POPUP | WS_VISIBLE, 40, 40, 200,
                                   100, nullptr, nullptr));
        const HWND hostWindow = host->GetSafeHwnd();
        // When the host goes, the button is the host's member and dies with it. Otherwise it is a
        // separate heap object that its own PostNcDestroy frees.
        CXTPButton* button = hostGoes ? &host->member : new CSelfDeletingButton;
        ASSERT_TRUE(button->Create(L"Drop", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 120, 40), host, 100));
        button->SetPushButtonStyle(xtpButtonDropDown);
        const HWND buttonWindow = button->GetSafeHwnd();
        // Arms the host with the window that the drop-down notification must destroy.
        host->closeOnDropDown = hostGoes ? hostWindow : buttonWindow;
        ::SendMessageW(buttonWindow, WM_CHAR, VK_SPACE, 0);
        // A Space character sends the drop-down from inside the SendMessageW call, as the key
        // table above shows, so the window is already gone when the call returns.
        EXPECT_FALSE(::IsWindow(buttonWindow)) << "the parent's answer ended the button";
        // In the button-only pass the host is still alive; it is destroyed here and deletes
        // itself.
        if (::IsWindow(hostWindow))
            ::DestroyWindow(hostWindow);
        // Pumps remaining messages so anything posted to the dead windows runs within this pass,
        // under the heap check.
        PumpPending();
    }
}
