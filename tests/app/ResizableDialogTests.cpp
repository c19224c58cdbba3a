// The program's resizable dialogs on the toolkit's layout, driven the way a user resizes them: a
// real drag of the size gripper in the corner, after which every anchored control has followed
// its edges and the gripper sits in the new corner.

#include "app/wizard/ArgsDialog.h"

#include "resources/app/AppResource.h"

#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include "framework/window/WinApp.h"

#include <gtest/gtest.h>

#include <map>

using namespace testsupport;

namespace {

class CResizeTestApp : public CWinApp {
public:
    CResizeTestApp() : CWinApp(L"Tarnwick Professional") {}
};

CRect ClientRectOfChild(HWND dialog, int id)
{
    CRect rect;
    HWND child = ::GetDlgItem(dialog, id);
    if (!child)
        return rect;
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

CSize ClientSize(HWND window)
{
    CRect client;
    ::GetClientRect(window, &client);
    return client.Size();
}

} // namespace

TEST(ResizableDialog, TheArgumentsDialogGrowsByItsGripperAndItsControlsFollowTheirAnchors)
{
    CResizeTestApp app;
    ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
    CArgsDialog dialog;
    dialog.m_arguments = L"/quiet";

    constexpr int kGripperId = CXTPResize::kSizeIconId;
    const int ids[] = {IDC_ARGUMENTS, IDC_MARKUP_LABEL, IDOK, IDCANCEL, kGripperId};
    std::map<int, CRect> before, after;
    CSize sizeBefore, sizeAfter;
    bool grew = false;
    bool sizing = false;
    int stepsFollowed = 0;
    RunModal({L"#32770", L"Edit Command line parameters"}, [&] { return dialog.DoModal(); }, [&](HWND window) {
        if (!BringToForeground(window))
            return;
        for (int id : ids)
            before[id] = ClientRectOfChild(window, id);
        sizeBefore = ClientSize(window);
        HWND gripper = ::GetDlgItem(window, kGripperId);
        if (!gripper)
            return;
        CRect grip;
        ::GetWindowRect(gripper, &grip);
        const CPoint start = grip.CenterPoint();
        MovePointerTo(start);
        PressButton(MouseButton::Left, true);
        // The dialog's thread enters its sizing loop when it gets to the press; moves made before
        // that would be lost, so the hand waits for the loop, then moves in steps.
        const DWORD thread = ::GetWindowThreadProcessId(window, nullptr);
        sizing = WaitFor([&] {
            GUITHREADINFO info{};
            info.cbSize = sizeof(info);
            return ::GetGUIThreadInfo(thread, &info) && (info.flags & GUI_INMOVESIZE) != 0;
        });
        // Each step is held until the dialog has followed it, so a loaded machine loses none.
        for (int step = 1; step <= 4; ++step) {
            const CSize by(120 * step / 4, 80 * step / 4);
            stepsFollowed += WaitWithPointerAt(start + by, [&] {
                const CSize now = ClientSize(window);
                return now.cx == sizeBefore.cx + by.cx && now.cy == sizeBefore.cy + by.cy;
            });
        }
        PressButton(MouseButton::Left, false);
        grew = WaitFor([&] {
            const CSize now = ClientSize(window);
            return now.cx == sizeBefore.cx + 120 && now.cy == sizeBefore.cy + 80 &&
                   ClientRectOfChild(window, IDOK).left == before[IDOK].left + 120;
        });
        // The dialog moves its controls one after another inside its WM_SIZE: the OK button may
        // stand in its new place while Cancel is still to follow. A message sent to the dialog is
        // taken only once that pass is over, so its answer says every control has been moved.
        DWORD_PTR answer = 0;
        ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kGuiTimeoutMs, &answer);
        sizeAfter = ClientSize(window);
        for (int id : ids)
            after[id] = ClientRectOfChild(window, id);
    });
    ReleaseHeldButtons();

    ASSERT_TRUE(grew) << "sizing loop seen " << sizing << ", steps followed " << stepsFollowed << ", client "
                      << sizeBefore.cx << "x" << sizeBefore.cy << " -> " << sizeAfter.cx << "x" << sizeAfter.cy;
    const int dx = sizeAfter.cx - sizeBefore.cx, dy = sizeAfter.cy - sizeBefore.cy;
    const auto expectMoved = [&](int id, int left, int top, int right, int bottom) {
        const CRect& was = before[id];
        const CRect& is = after[id];
        EXPECT_EQ(is, CRect(was.left + left, was.top + top, was.right + right, was.bottom + bottom))
            << "control " << id;
    };
    expectMoved(IDC_ARGUMENTS, 0, 0, dx, 0);        // stretches sideways
    expectMoved(IDC_MARKUP_LABEL, 0, 0, dx, dy);    // stretches both ways
    expectMoved(IDOK, dx, dy, dx, dy);              // keeps to the bottom-right corner
    expectMoved(IDCANCEL, dx, dy, dx, dy);
    expectMoved(kGripperId, dx, dy, dx, dy);
}
