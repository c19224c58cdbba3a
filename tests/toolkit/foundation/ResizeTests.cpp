// The anchor layout of resizable dialogs, with real dialogs from templates under Xvfb. Sizes are
// set with SetWindowPos, which delivers WM_SIZE synchronously, so every layout pass has run when
// the call returns; the control rectangles are read back from Windows.

#include "ResizeTestsResource.h"

#include "toolkit/foundation/XTPResize.h"

#include "framework/window/WinApp.h"

#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using namespace testsupport;

namespace {

// Constructed before each test body as a fixture member, so each test has an application object;
// the profile test gives it a registry key and reads the saved placement back through it.
class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp(L"Resize Tests") {}
};

// Anchors every control of the resizable template but the late one.
class CAnchoredDialog : public CXTPResizeDialog {
public:
    // The option flags go to the base unchanged; the options test passes four of them to switch
    // off group-box transparency, clipping, the gripper and the minimum size. There is no parent
    // window.
    explicit CAnchoredDialog(UINT id = IDD_RESIZABLE, int options = 0) : CXTPResizeDialog(id, nullptr, options) {}

protected:
    // The base's setup runs before any anchor is registered. A template without IDC_CORNER
    // (IDD_FIXED) gets no anchors at all. Returning TRUE lets Windows give focus to the first
    // control.
    BOOL OnInitDialog() override
    {
        CXTPResizeDialog::OnInitDialog();
        if (!::GetDlgItem(m_hWnd, IDC_CORNER))
            return TRUE;
        // Only the right edge follows the width change, so ExpectLaidOut expects the control to
        // widen by dx and not move.
        SetControlAnchors(IDC_GROWS, CXTPResizeFactorRect(0, 0, 1, 0));
        // Both corners take the full change, so the control moves by (dx, dy) and keeps its size.
        SetControlAnchors(IDC_CORNER, CXTPResizeFactorPoint(1, 1), CXTPResizeFactorPoint(1, 1));
        // Both horizontal edges take half the width change, so the control slides by dx / 2 and
        // keeps its width. For example, dx = 40 moves it 20 pixels.
        SetControlAnchors(IDC_HALF, CXTPResizeFactorRect(0.5f, 0, 0.5f, 0));
        // twice: the factors add up to (0, 0, 1, 1)
        SetControlAnchors(IDC_TWICE, CXTPResizeFactorRect(0, 0, 1, 0));
        // A second call adds to the first rather than replacing it. ExpectLaidOut expects
        // IDC_TWICE to grow by (dx, dy), which only the sum of both calls gives.
        SetControlAnchors(IDC_TWICE, CXTPResizeFactorRect(0, 0, 0, 1));
        // The group box's left and right edges follow the width and its bottom follows the height,
        // so it slides right and grows taller.
        SetControlAnchors(IDC_GROUP, CXTPResizeFactorRect(1, 0, 1, 1));
        // IDC_LATE is deliberately left without anchors; the late-registration test adds them
        // after the dialog is created and resized.
        return TRUE;
    }
};

// Fails the deferred move of the first item of one pass, as DeferWindowPos does when it runs out
// of resources: the structure is gone and the handle comes back null.
class CFailingDialog : public CAnchoredDialog {
public:
    // Set by a test just before one resize. The first MoveItem that sees it with a live handle
    // clears it, so exactly one item of one pass fails.
    bool failNextPass = false;

    // hdwp is taken by reference so that the caller's batch handle can be replaced with null, the
    // way a failed DeferWindowPos leaves it.
    BOOL MoveItem(HDWP& hdwp, CXTPResizeItem* pItem, float dx, float dy) override
    {
        // Calls made with no batch under way pass straight through and leave the flag armed.
        if (failNextPass && hdwp) {
            failNextPass = false;
            // the move is worked out as always, and DeferWindowPos fails on it
            HDWP failing = nullptr;
            // The base still works out the item's new rectangle from dx and dy, and its return
            // value is passed back unchanged.
            const BOOL moved = CAnchoredDialog::MoveItem(failing, pItem, dx, dy);
            ::EndDeferWindowPos(hdwp);
            // The caller continues with a null handle. The test then expects every control, this
            // one included, at its anchored place.
            hdwp = nullptr;
            return moved;
        }
        return CAnchoredDialog::MoveItem(hdwp, pItem, dx, dy);
    }
};

// Each test builds its own dialog from a template. All rectangles are in dialog client
// coordinates, so each one can be compared with a start snapshot plus a known offset.
class ResizeTest : public ::testing::Test {
protected:
    CTestApp app;

    // GetWindowRect gives screen coordinates, and MapWindowPoints with a count of 2 converts both
    // corners of the RECT into the dialog's client area.
    static RECT ControlRect(const CWnd& dialog, int id)
    {
        RECT rect{};
        // A missing id yields a null window. GetWindowRect then fails and the zeroed rect is
        // returned.
        HWND control = ::GetDlgItem(dialog.m_hWnd, id);
        ::GetWindowRect(control, &rect);
        ::MapWindowPoints(HWND_DESKTOP, dialog.m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }
    // GetClientRect always puts the top-left at (0, 0), so right and bottom are the width and
    // height.
    static SIZE ClientSize(const CWnd& dialog)
    {
        RECT client{};
        ::GetClientRect(dialog.m_hWnd, &client);
        return {client.right, client.bottom};
    }
    // Grows the client area by (dx, dy) from its present size.
    static void Grow(CWnd& dialog, int dx, int dy)
    {
        // The frame does not change with the size, so adding dx and dy to the outer size changes
        // the client area by the same amounts. SWP_NOMOVE keeps the top-left corner where it is.
        RECT window{};
        ::GetWindowRect(dialog.m_hWnd, &window);
        ::SetWindowPos(dialog.m_hWnd, nullptr, 0, 0, window.right - window.left + dx, window.bottom - window.top + dy,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Taken right after Create as the baseline. Every later expectation is an offset from this
    // snapshot, not from the previous pass.
    static std::map<int, RECT> Rects(const CWnd& dialog)
    {
        std::map<int, RECT> rects;
        // kSizeIconId is the gripper's id, so the gripper is checked alongside the template's
        // controls.
        for (int id : {IDC_GROWS, IDC_CORNER, IDC_HALF, IDC_TWICE, IDC_GROUP, IDC_LATE, CXTPResize::kSizeIconId})
            rects[id] = ControlRect(dialog, id);
        return rects;
    }
    // Adds an offset to each edge separately. For example, Moved({10, 10, 50, 30}, 40, 30, 40, 30)
    // gives {50, 40, 90, 60}.
    static RECT Moved(RECT rect, int left, int top, int right, int bottom)
    {
        return {rect.left + left, rect.top + top, rect.right + right, rect.bottom + bottom};
    }
    // Every control where (dx, dy) since `start` puts it by its anchors.
    static void ExpectLaidOut(const CWnd& dialog, std::map<int, RECT>& start, int dx, int dy)
    {
        // dx and dy are totals since `start`, so callers pass cumulative changes: (60, 40) after
        // growing by (40, 30) and then (20, 10). dx / 2 is integer division, so an odd total
        // truncates. IDC_LATE is expected to stay where it started.
        const struct {
            int id;
            RECT expected;
        } cases[] = {
            {IDC_GROWS, Moved(start[IDC_GROWS], 0, 0, dx, 0)},
            {IDC_CORNER, Moved(start[IDC_CORNER], dx, dy, dx, dy)},
            {IDC_HALF, Moved(start[IDC_HALF], dx / 2, 0, dx / 2, 0)},
            {IDC_TWICE, Moved(start[IDC_TWICE], 0, 0, dx, dy)},
            {IDC_GROUP, Moved(start[IDC_GROUP], dx, 0, dx, dy)},
            {IDC_LATE, start[IDC_LATE]},
            {CXTPResize::kSizeIconId, Moved(start[CXTPResize::kSizeIconId], dx, dy, dx, dy)},
        };
        for (const auto& c : cases) {
            const RECT actual = ControlRect(dialog, c.id);
            // All four edges must match. The message prints the actual and the expected rectangle
            // for the failing control id.
            EXPECT_TRUE(::EqualRect(&actual, &c.expected))
                << "control " << c.id << ": (" << actual.left << "," << actual.top << "," << actual.right << ","
                << actual.bottom << "), expected (" << c.expected.left << "," << c.expected.top << ","
                << c.expected.right << "," << c.expected.bottom << ")";
        }
    }
};

}    // namespace

TEST_F(ResizeTest, ControlsFollowTheirAnchorsAndTheGripperTheCorner)
{
    CAnchoredDialog dialog;
    // Create with the template id makes a modeless dialog; OnInitDialog has run when it returns.
    ASSERT_TRUE(dialog.Create(IDD_RESIZABLE));
    std::map<int, RECT> start = Rects(dialog);

    // the gripper: one pixel in from the bottom-right corner, above the other controls
    const SIZE client = ClientSize(dialog);
    HWND grip = ::GetDlgItem(dialog.m_hWnd, CXTPResize::kSizeIconId);
    ASSERT_NE(nullptr, grip);
    // The gripper is one scroll-bar width by one scroll-bar height. For example, a 300 x 200
    // client with 17-pixel metrics gives (282, 182, 299, 199).
    const RECT expectedGrip{client.cx - 1 - ::GetSystemMetrics(SM_CXVSCROLL),
                            client.cy - 1 - ::GetSystemMetrics(SM_CYHSCROLL), client.cx - 1, client.cy - 1};
    EXPECT_TRUE(::EqualRect(&start[CXTPResize::kSizeIconId], &expectedGrip));
    // GW_CHILD returns the topmost child in the z-order, so the gripper paints over any control
    // that reaches the corner.
    EXPECT_EQ(grip, ::GetWindow(dialog.m_hWnd, GW_CHILD)) << "the gripper is first in the z-order";
    // SBS_SIZEGRIP makes the scroll bar draw as a sizing grip.
    EXPECT_TRUE(::GetWindowLongPtrW(grip, GWL_STYLE) & SBS_SIZEGRIP);
    // Without xtpResizeNoClipChildren the dialog clips its children (compare the options test).
    EXPECT_TRUE(dialog.GetStyle() & WS_CLIPCHILDREN);

    // Three passes, with expectations accumulated from the one snapshot.
    Grow(dialog, 40, 30);
    ExpectLaidOut(dialog, start, 40, 30);
    Grow(dialog, 20, 10);
    ExpectLaidOut(dialog, start, 60, 40);
    // Shrinking by the total grown must return every control, the gripper and the half-anchored
    // one included, exactly to the start with nothing left over from rounding.
    Grow(dialog, -60, -40);
    ExpectLaidOut(dialog, start, 0, 0);

    // the group box shows what lies behind it and is repainted after each pass
    EXPECT_TRUE(::GetWindowLongPtrW(::GetDlgItem(dialog.m_hWnd, IDC_GROUP), GWL_EXSTYLE) & WS_EX_TRANSPARENT);
    // The window is destroyed while the dialog object is still alive.
    dialog.DestroyWindow();
}

TEST_F(ResizeTest, HalfFactorsAccumulateWithoutDrift)
{
    CAnchoredDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_RESIZABLE));
    const RECT half = ControlRect(dialog, IDC_HALF);
    // One pixel times a factor of 0.5 is half a pixel.
    Grow(dialog, 1, 0);
    RECT now = ControlRect(dialog, IDC_HALF);
    EXPECT_EQ(half.left, now.left) << "half a pixel is not a pixel yet";
    Grow(dialog, 1, 0);
    now = ControlRect(dialog, IDC_HALF);
    EXPECT_EQ(half.left + 1, now.left) << "two half pixels are one";
    // Each 3-pixel step asks for 1.5 pixels. If each pass rounded down on its own, the total would
    // come to 1 + 10 = 11; carrying the fractions gives (2 + 30) / 2 = 16.
    for (int i = 0; i < 10; ++i)
        Grow(dialog, 3, 0);
    now = ControlRect(dialog, IDC_HALF);
    EXPECT_EQ(half.left + 16, now.left) << "32 pixels wider moves the control by 16";
    dialog.DestroyWindow();
}

TEST_F(ResizeTest, MinimisingLeavesTheControlsAndRestoringContinues)
{
    CAnchoredDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_RESIZABLE));
    // Shown without taking activation, so that minimising and restoring act on a visible window.
    dialog.ShowWindow(SW_SHOWNOACTIVATE);
    std::map<int, RECT> start = Rects(dialog);
    Grow(dialog, 40, 30);

    // The minimised pass must not lay the controls out for the iconic size; otherwise restoring
    // would not bring back the (40, 30) layout checked below.
    dialog.ShowWindow(SW_MINIMIZE);
    // The state change is waited for, with messages processed, rather than assumed right after
    // ShowWindow.
    ASSERT_TRUE(PumpUntil([&] { return ::IsIconic(dialog.m_hWnd) != FALSE; }));
    dialog.ShowWindow(SW_RESTORE);
    ASSERT_TRUE(PumpUntil([&] { return !::IsIconic(dialog.m_hWnd); }));
    ExpectLaidOut(dialog, start, 40, 30);
    // After restoring, further growth still adds to the same baseline.
    Grow(dialog, 10, 10);
    ExpectLaidOut(dialog, start, 50, 40);
    dialog.DestroyWindow();
}

TEST_F(ResizeTest, AControlRegisteredLateTakesTheWholeChangeOnItsFirstPass)
{
    CAnchoredDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_RESIZABLE));
    // The dialog is already 40 by 30 larger when IDC_LATE receives anchors.
    Grow(dialog, 40, 30);
    const RECT registered = ControlRect(dialog, IDC_LATE);
    const size_t before = dialog.GetItems().size();
    // Factors of 1 on every edge move the control by the whole change in both directions without
    // resizing it.
    dialog.SetControlAnchors(IDC_LATE, CXTPResizeFactorRect(1, 1, 1, 1));
    // An id with no control still makes an item, holding no window; every pass skips it.
    dialog.SetControlAnchors(4242, CXTPResizeFactorRect(1, 1, 1, 1));
    // Each call appends one item, in call order, which the two index checks below rely on.
    ASSERT_EQ(before + 2, dialog.GetItems().size());
    EXPECT_EQ(::GetDlgItem(dialog.m_hWnd, IDC_LATE), dialog.GetItems()[before]->m_pWnd->GetSafeHwnd());
    EXPECT_EQ(nullptr, dialog.GetItems()[before + 1]->m_pWnd->GetSafeHwnd());
    // On its first pass the late item takes the change measured from the dialog's initial size, 40
    // + 10 = 50 by 30 + 5 = 35, not just this pass's (10, 5).
    Grow(dialog, 10, 5);
    RECT expected = Moved(registered, 50, 35, 50, 35);
    RECT actual = ControlRect(dialog, IDC_LATE);
    EXPECT_TRUE(::EqualRect(&expected, &actual));
    // from then on it moves by each pass's change only
    Grow(dialog, 10, 5);
    expected = Moved(expected, 10, 5, 10, 5);
    actual = ControlRect(dialog, IDC_LATE);
    EXPECT_TRUE(::EqualRect(&expected, &actual));
    dialog.DestroyWindow();
}

// The tracking limits reported through WM_GETMINMAXINFO, and how options and SetMaxSize change
// them.
TEST_F(ResizeTest, TrackingLimits)
{
    CAnchoredDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_RESIZABLE));
    RECT window{};
    ::GetWindowRect(dialog.m_hWnd, &window);
    // The window size right after creation; the dialog reports it as the minimum.
    const SIZE initial{window.right - window.left, window.bottom - window.top};

    // The maximum fields are preset to 5000 so that values the dialog leaves alone can be told
    // apart from values it sets. The message is sent directly, as the system would send it.
    auto limits = [&] {
        MINMAXINFO info{};
        info.ptMaxTrackSize = {5000, 5000};
        info.ptMaxSize = {5000, 5000};
        dialog.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        return info;
    };
    MINMAXINFO info = limits();
    EXPECT_EQ(initial.cx, info.ptMinTrackSize.x) << "the initial size is the smallest";
    EXPECT_EQ(initial.cy, info.ptMinTrackSize.y);
    EXPECT_EQ(5000, info.ptMaxTrackSize.x);

    // the system applies the limits to a program's own resizing too
    Grow(dialog, -50, -50);
    ::GetWindowRect(dialog.m_hWnd, &window);
    EXPECT_EQ(initial.cx, window.right - window.left);

    // The dialog is now 30 wider and 20 taller than its initial size, since the shrink was
    // refused.
    Grow(dialog, 30, 20);
    // With xtpResizeNoHorizontal both the tracking maximum and the maximised size are pinned to
    // the current width, while the height stays free.
    dialog.SetOptionFlags(CXTPResize::xtpResizeNoHorizontal);
    info = limits();
    EXPECT_EQ(initial.cx + 30, info.ptMaxTrackSize.x) << "the width is locked at the last laid-out width";
    EXPECT_EQ(initial.cx + 30, info.ptMaxSize.x);
    EXPECT_EQ(5000, info.ptMaxTrackSize.y);

    // SetMaxSize takes a client size, with 0 for the width. The reported window limit is the
    // client height plus 7 plus the frame, which here equals the window's present height (initial
    // + 20) plus 7.
    dialog.SetMaxSize(CSize(0, ClientSize(dialog).cy + 7));
    info = limits();
    EXPECT_EQ(initial.cy + 20 + 7, info.ptMaxTrackSize.y);
    dialog.DestroyWindow();
}

TEST_F(ResizeTest, GripperShowsTheSizingCursorAndAFixedDialogHasNone)
{
    CAnchoredDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_RESIZABLE));
    HWND grip = ::GetDlgItem(dialog.m_hWnd, CXTPResize::kSizeIconId);
    ASSERT_NE(nullptr, grip);
    // The gripper is not a tab stop, so keyboard focus never lands on it.
    EXPECT_FALSE(::GetWindowLongPtrW(grip, GWL_STYLE) & WS_TABSTOP);
    // over the gripper the cursor is the diagonal sizing one
    EXPECT_TRUE(::SendMessageW(grip, WM_SETCURSOR, reinterpret_cast<WPARAM>(grip), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    // LoadCursor with a null instance returns the shared system cursor, so the handles can be
    // compared directly.
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_SIZENWSE), ::GetCursor());
    dialog.DestroyWindow();

    // With IDD_FIXED, OnInitDialog returns before anchoring anything.
    CAnchoredDialog fixed(IDD_FIXED);
    ASSERT_TRUE(fixed.Create(IDD_FIXED));
    EXPECT_EQ(nullptr, ::GetDlgItem(fixed.m_hWnd, CXTPResize::kSizeIconId));
    // The constructor passed 0, yet for this template the dialog ends up with xtpResizeNoSizeIcon
    // in its options.
    EXPECT_TRUE(fixed.GetOptionFlags() & CXTPResize::xtpResizeNoSizeIcon);
    fixed.DestroyWindow();
}

TEST_F(ResizeTest, OptionsLeaveGroupBoxesAndClippingAlone)
{
    CAnchoredDialog dialog(IDD_RESIZABLE, CXTPResize::xtpResizeNoTransparentGroup | CXTPResize::xtpResizeNoClipChildren |
                                              CXTPResize::xtpResizeNoSizeIcon | CXTPResize::xtpResizeNoMinsize);
    ASSERT_TRUE(dialog.Create(IDD_RESIZABLE));
    EXPECT_FALSE(::GetWindowLongPtrW(::GetDlgItem(dialog.m_hWnd, IDC_GROUP), GWL_EXSTYLE) & WS_EX_TRANSPARENT);
    EXPECT_FALSE(dialog.GetStyle() & WS_CLIPCHILDREN);
    EXPECT_EQ(nullptr, ::GetDlgItem(dialog.m_hWnd, CXTPResize::kSizeIconId));
    // The structure is zeroed, so a dialog that sets no minimum leaves ptMinTrackSize.x at 0.
    MINMAXINFO info{};
    dialog.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(0, info.ptMinTrackSize.x) << "no minimum";
    dialog.DestroyWindow();
}

TEST_F(ResizeTest, Bug_APassWhoseDeferredMoveFailsStillPutsEveryControlInPlace)
{
    CFailingDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_RESIZABLE));
    std::map<int, RECT> start = Rects(dialog);
    // Armed for the next layout pass only.
    dialog.failNextPass = true;
    Grow(dialog, 40, 30);
    // Cleared, so MoveItem was reached with a live batch during that pass.
    EXPECT_FALSE(dialog.failNextPass);
    // Every control, including those after the failed item, must already be at its anchored place.
    ExpectLaidOut(dialog, start, 40, 30);
    // and the next pass starts from there rather than from where the failed pass left off
    Grow(dialog, 10, 10);
    // The start snapshot is still the baseline, with the totals (50, 40).
    ExpectLaidOut(dialog, start, 50, 40);
    dialog.DestroyWindow();
}

TEST_F(ResizeTest, ThePlacementIsSavedInTheProfileWhenTheDialogCloses)
{
    // With a registry key set, the application's profile reads and writes go to the registry
    // rather than to a file.
    app.SetRegistryKey(L"Tarnwick Test Suite");
    CAnchoredDialog dialog;
    // Set before Create so that the dialog knows the section it writes its placement under.
    dialog.SetPlacementSection(L"Resize Tests Placement");
    ASSERT_TRUE(dialog.Create(IDD_RESIZABLE));
    Grow(dialog, 25, 15);
    WINDOWPLACEMENT expected{};
    expected.length = sizeof(expected);
    // The placement is read while the window still exists, after the last resize; this is the
    // value expected in the profile.
    ASSERT_TRUE(::GetWindowPlacement(dialog.m_hWnd, &expected));
    dialog.DestroyWindow();

    LPBYTE data = nullptr;
    UINT bytes = 0;
    // GetProfileBinary allocates the buffer, which the caller frees with delete[].
    ASSERT_TRUE(app.GetProfileBinary(L"Resize Tests Placement", L"WindowPlacement", &data, &bytes));
    // 44 bytes is sizeof(WINDOWPLACEMENT). The byte-by-byte comparison runs only when the sizes
    // agree, so it never reads past the returned buffer.
    EXPECT_EQ(44u, bytes);
    if (bytes == sizeof(expected)) {
        EXPECT_EQ(0, std::memcmp(data, &expected, bytes));
    }
    delete[] data;
}
