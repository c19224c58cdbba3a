// The contexts of real windows and the system's file dialog, under Xvfb. The file dialog runs
// modally on the test thread; a ModalDriver thread types into it like a user (the name field has
// the focus when the dialog opens) and presses Enter.

#include "framework/window/CommonDialog.h"
#include "framework/window/Dc.h"
#include "framework/window/WinApp.h"

#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// Each drawing gets its own colour so a captured pixel tells which one produced it: the canvas's
// own paint is red, the client context's rectangle blue, and the window context's rectangle green.
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kGreen = RGB(0, 160, 0);

// A borderless popup, so client and window coordinates coincide; paints its update region red
// through CPaintDC.
class CCanvasWnd : public CWnd {
public:
    // Counts OnPaint calls; the tests pump until it is positive, so the first paint has happened
    // before they draw over it or capture it.
    int paints = 0;
    bool updateRegionEmptyInPaint = true;
    // Set in each paint to the paint context's address when CDC::FromHandle maps that context's
    // handle back to the same object, otherwise null; it is read after the paint returned, so it
    // is only compared against null.
    CDC* paintWrapperSeen = nullptr;

    // The window sits at 60,60 and is 200 by 120. The file-dialog fixture passes
    // WS_OVERLAPPEDWINDOW to get an owner with a frame, while the default popup keeps the client
    // and window origins equal.
    BOOL CreateCanvas(DWORD style = WS_POPUP | WS_VISIBLE)
    {
        // The brush is COLOR_WINDOW + 1 because, when a system colour is used as a class brush,
        // Win32 takes the colour index plus one.
        return CreateEx(0, AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW),
                                               reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)),
                        L"canvas", style, 60, 60, 200, 120, nullptr, nullptr);
    }

protected:
    void OnPaint()
    {
        CPaintDC dc(this);
        ++paints;
        // Checks that while the paint context lives, the handle map answers with that object
        // itself rather than with another wrapper.
        paintWrapperSeen = CDC::FromHandle(dc.m_hDC) == &dc ? &dc : nullptr;
        // Fills only rcPaint, the area BeginPaint reported as needing paint; after the window is
        // first shown this is the whole client area, which the first test checks is red.
        dc.FillSolidRect(&dc.m_ps.rcPaint, kRed);
    }
    // Returning TRUE reports the background as erased, so the class brush is not painted under the
    // red fill.
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCanvasWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

class WindowContextTest : public ::testing::Test {
protected:
    // Each test starts the framework for this module; a failure here stops the test before any
    // window exists.
    void SetUp() override { ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW)); }
    // Destroys the canvas only if the test created it, then frees the wrappers that FromHandle
    // made during the test so that none outlive it.
    void TearDown() override
    {
        if (canvas.m_hWnd)
            canvas.DestroyWindow();
        AfxDeleteTempMaps();
    }
    // As a member, the application object is constructed before SetUp calls AfxWinInit and is
    // destroyed with each test.
    CWinApp app{L"Window Context Tests"};
    CCanvasWnd canvas;
};

TEST_F(WindowContextTest, PaintContextPaintsTheUpdateRegionAndValidatesIt)
{
    ASSERT_TRUE(canvas.CreateCanvas());
    ASSERT_TRUE(BringToForeground(canvas.m_hWnd));
    // Waits for a paint and for GetUpdateRect to report nothing left to update, which shows that
    // the paint context validated what it painted when it ended.
    ASSERT_TRUE(PumpUntil([&] { return canvas.paints > 0 && !::GetUpdateRect(canvas.m_hWnd, nullptr, FALSE); }));
    // The paint context was the handle's own wrapper while it lived, and is gone with it.
    EXPECT_NE(nullptr, canvas.paintWrapperSeen);

    // A client area that is red everywhere means the paint's update region covered all of it.
    const RgbImage image = CaptureClient(canvas.m_hWnd);
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_TRUE(RegionIs(image, {0, 0, image.width, image.height}, kRed));
}

TEST_F(WindowContextTest, ClientAndWindowContextsDrawOnTheWindowAndAreReleased)
{
    ASSERT_TRUE(canvas.CreateCanvas());
    ASSERT_TRUE(BringToForeground(canvas.m_hWnd));
    ASSERT_TRUE(PumpUntil([&] { return canvas.paints > 0; }));
    // The handle is kept past the client context's scope so the test can check what it maps to
    // once released.
    HDC held = nullptr;
    {
        CClientDC dc(&canvas);
        held = dc.m_hDC;
        EXPECT_EQ(&dc, CDC::FromHandle(held));
        // FillSolidRect takes x, y, width and height, so this covers 10..40 by 10..30, the
        // rectangle checked below.
        dc.FillSolidRect(10, 10, 30, 20, kBlue);
    }
    {
        // The window context starts at the window's corner: the same place here (no frame).
        CWindowDC dc(&canvas);
        // This covers 100..120 by 50..60 in window coordinates, which equal client coordinates for
        // this frameless popup.
        dc.FillSolidRect(100, 50, 20, 10, kGreen);
    }
    // Released: a wrapper asked for the old handle now is a temporary one, not the dead object.
    CDC* after = CDC::FromHandle(held);
    EXPECT_NE(nullptr, after);
    // Frees the wrapper that FromHandle just made for the released handle, before the capture.
    AfxDeleteTempMaps();

    const RgbImage image = CaptureClient(canvas.m_hWnd);
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_TRUE(RegionIs(image, {10, 10, 40, 30}, kBlue));
    EXPECT_TRUE(RegionIs(image, {100, 50, 120, 60}, kGreen));
    // These pixels lie just outside the rectangles: (9,10) is left of the blue one, (40,29) is on
    // its exclusive right edge, and (120,55) is right of the green one, so all three stay red.
    EXPECT_EQ(kRed, image.At(9, 10));
    EXPECT_EQ(kRed, image.At(40, 29));
    EXPECT_EQ(kRed, image.At(120, 55));
}

// ---- tips of plain windows ----

TEST_F(WindowContextTest, HitTestAnswersTheVisibleChildAndTipsFollowTheMouse)
{
    ASSERT_TRUE(canvas.CreateCanvas());
    // Both children share this style; only the first is also given WS_VISIBLE.
    const DWORD childStyle = WS_CHILD | BS_PUSHBUTTON;
    // Id 301 is the answer expected from OnToolHitTest for a point over this child, and 302 marks
    // the hidden one.
    HWND shown = ::CreateWindowExW(0, L"BUTTON", L"shown", childStyle | WS_VISIBLE, 10, 10, 60, 30,
                                   canvas.m_hWnd, reinterpret_cast<HMENU>(301), nullptr, nullptr);
    HWND hidden = ::CreateWindowExW(0, L"BUTTON", L"hidden", childStyle, 100, 10, 60, 30, canvas.m_hWnd,
                                    reinterpret_cast<HMENU>(302), nullptr, nullptr);
    ASSERT_TRUE(shown && hidden);

    TOOLINFOW ti = {};
    ti.cbSize = sizeof(ti);
    // The point 30,20 lies inside the shown child's 10..70 by 10..40, so the hit test names that
    // child by its handle and asks for the text by callback.
    EXPECT_EQ(301, canvas.OnToolHitTest(CPoint(30, 20), &ti));
    EXPECT_EQ(canvas.m_hWnd, ti.hwnd);
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(shown), ti.uId);
    EXPECT_EQ(static_cast<UINT>(TTF_IDISHWND | TTF_NOTBUTTON | TTF_ALWAYSTIP), ti.uFlags);
    EXPECT_EQ(LPSTR_TEXTCALLBACKW, ti.lpszText);
    // A null TOOLINFO still gets the id, so the hit test does not need the structure to answer.
    EXPECT_EQ(301, canvas.OnToolHitTest(CPoint(30, 20), nullptr));
    EXPECT_EQ(-1, canvas.OnToolHitTest(CPoint(120, 20), nullptr)) << "a hidden child has no tip";
    // The point 30,90 is below both children, on the canvas itself.
    EXPECT_EQ(-1, canvas.OnToolHitTest(CPoint(30, 90), nullptr));

    // The mouse moving over the child, then off it, as the pre-translation would see it.
    ASSERT_TRUE(canvas.EnableToolTips());
    // This is the thread's tooltip control, which the canvas's pre-translation feeds.
    HWND tip = AfxGetThreadToolTip();
    ASSERT_NE(nullptr, tip);
    // Builds the WM_MOUSEMOVE that the message loop would retrieve for the target, with lParam in
    // the target's client coordinates and pt in screen coordinates, and hands it to the canvas.
    auto move = [&](HWND target, POINT client) {
        MSG msg = {};
        msg.hwnd = target;
        msg.message = WM_MOUSEMOVE;
        msg.lParam = MAKELPARAM(client.x, client.y);
        msg.pt = client;
        ::ClientToScreen(target, &msg.pt);
        canvas.PreTranslateMessage(&msg);
    };
    move(shown, {20, 10});
    ASSERT_EQ(1, ::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
    TOOLINFOW held = {};
    held.cbSize = sizeof(held);
    ASSERT_TRUE(::SendMessageW(tip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&held)));
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(shown), held.uId);
    // The hit test set TTF_NOTBUTTON and TTF_ALWAYSTIP in its answer; neither bit may be stored
    // with the tool in the control.
    EXPECT_EQ(0u, held.uFlags & (TTF_NOTBUTTON | TTF_ALWAYSTIP)) << "the framework's bits reached the control";
    // A second move within the same child leaves the count at one, so the tool is not added twice.
    move(shown, {25, 12});
    EXPECT_EQ(1, ::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
    // Moving onto the canvas, where there is no child, removes the tool.
    move(canvas.m_hWnd, {30, 90});
    EXPECT_EQ(0, ::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));

    // Without tips enabled the window's messages leave the control alone.
    canvas.EnableToolTips(FALSE);
    move(shown, {20, 10});
    EXPECT_EQ(0, ::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
}

// ---- file dialog ----

const wchar_t* const kDialogTitle = L"Choose Test Files";

// The dialog object under test: remembers which window it was subclassed into and whether that
// window's messages reached its table.
class CWatchedFileDialog : public CFileDialog {
public:
    using CFileDialog::CFileDialog;
    // Holds the first handle seen in WindowProc; Run compares it with the window the driver found
    // to show the object was attached to the system dialog.
    HWND seenWindow = nullptr;
    // Counts WM_INITDIALOG messages that reach the object; Run expects at least one.
    int initDialogs = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Only the first window is recorded, so later messages cannot overwrite it.
        if (!seenWindow)
            seenWindow = m_hWnd;
        if (message == WM_INITDIALOG)
            ++initDialogs;
        return CFileDialog::WindowProc(message, wParam, lParam);
    }
};

// Whether the dialog's name field has the focus (the classic dialog's name combo, 0x47c, or the
// newer one's edit, 0x480).
bool NameFieldFocused(HWND dialog)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    // The focus is read for the dialog's own thread, because the caller runs on the driver thread,
    // where GetFocus would not see it.
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(dialog, nullptr), &info) || !info.hwndFocus)
        return false;
    // Walks up from the focused window to the dialog, since the focus may sit in a child of the
    // name control, such as a combo box's edit.
    for (HWND w = info.hwndFocus; w && w != dialog; w = ::GetParent(w)) {
        const int id = ::GetDlgCtrlID(w);
        if (id == 0x47c || id == 0x480)
            return true;
    }
    return false;
}

// Written by the driver thread and read by the test thread once driver.Wait has returned.
struct DriverReport {
    bool typed = false;
    bool ownerDisabled = false;
    std::vector<std::wstring> filterNames;
};

// Types text into the dialog's name field and presses Enter; when the dialog does not close, it
// is cancelled so the test thread goes on (and fails on what it reads).
std::function<void(HWND)> TypeAndEnter(std::wstring text, HWND owner, DriverReport& report)
{
    // The lambda captures report by reference, so the caller must keep it alive until the driver
    // has been waited for.
    return [text, owner, &report](HWND dialog) {
        // With a null owner this stays false.
        report.ownerDisabled = owner && !::IsWindowEnabled(owner);
        if (HWND types = ::GetDlgItem(dialog, 0x470)) {    // the file-type list
            const LRESULT count = ::SendMessageW(types, CB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < count; ++i) {
                wchar_t name[128] = {};
                // An entry is read only when it fits the 128-character buffer together with its
                // terminator; a longer entry is recorded as empty.
                if (::SendMessageW(types, CB_GETLBTEXTLEN, i, 0) < 127)
                    ::SendMessageW(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name));
                report.filterNames.emplace_back(name);
            }
        }
        // The steps run in order and stop at the first failure, which then falls through to the
        // cancel below.
        if (BringToForeground(dialog) && PumpUntil([dialog] { return NameFieldFocused(dialog); }) &&
            TypeText(text) && PressKeys({VK_RETURN})) {
            report.typed = true;
            // Returns only if the dialog closed on its own; otherwise the posted cancel ends the
            // modal loop.
            if (PumpUntil([dialog] { return !::IsWindow(dialog); }))
                return;
        }
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    };
}

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
        ASSERT_TRUE(owner.CreateCanvas(WS_OVERLAPPEDWINDOW | WS_VISIBLE));
        ASSERT_TRUE(BringToForeground(owner.m_hWnd));
        // Four files go into the scratch folder, one of them with spaces in its name and one with
        // another extension, for the selection and filter cases.
        for (const wchar_t* name : {L"alpha.txt", L"beta.txt", L"gamma with spaces.txt", L"notes.log"})
            ASSERT_TRUE(WriteAllBytes(folder / name, {'x'}));
    }
    void TearDown() override
    {
        if (owner.m_hWnd)
            owner.DestroyWindow();
        AfxDeleteTempMaps();
    }
    // Runs the dialog with the driver typing text; answers what DoModal answered.
    INT_PTR Run(CWatchedFileDialog& dialog, const std::wstring& text, DriverReport& report)
    {
        dialog.m_ofn.lpstrTitle = kDialogTitle;
        dialog.m_ofn.lpstrInitialDir = folder.Path();
        // The driver is set up before DoModal, because DoModal blocks this thread until the dialog
        // ends.
        ModalDriver driver({L"#32770", kDialogTitle}, TypeAndEnter(text, owner.m_hWnd, report));
        const INT_PTR result = dialog.DoModal();
        EXPECT_TRUE(driver.Wait());
        EXPECT_TRUE(report.typed);
        EXPECT_EQ(driver.Window(), dialog.seenWindow) << "the object was not the dialog's window";
        EXPECT_GT(dialog.initDialogs, 0);
        // After DoModal returns, the object is no longer attached to a window.
        EXPECT_EQ(nullptr, dialog.m_hWnd);
        EXPECT_TRUE(report.ownerDisabled);
        EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));
        return result;
    }
    std::vector<CString> Walk(const CFileDialog& dialog)
    {
        std::vector<CString> paths;
        // The walk stops at ten paths, so a position that never reaches null cannot loop forever.
        for (POSITION pos = dialog.GetStartPosition(); pos && paths.size() < 10;)
            paths.push_back(dialog.GetNextPathName(pos));
        return paths;
    }

    CWinApp app{L"File Dialog Tests"};
    ScratchFolder folder;
    CCanvasWnd owner;
};

TEST_F(FileDialogTest, OneFileComesBackAsAFullPathWithItsParts)
{
    CWatchedFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT,
                              L"Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", &owner);
    DriverReport report;
    ASSERT_EQ(IDOK, Run(dialog, L"beta.txt", report));

    const std::vector<CString> paths = Walk(dialog);
    ASSERT_EQ(1u, paths.size());
    EXPECT_EQ(Utf8((folder / L"beta.txt").View()), Utf8(paths[0].View()));
    EXPECT_EQ(Utf8((folder / L"beta.txt").View()), Utf8(dialog.GetPathName().View()));
    EXPECT_EQ("beta.txt", Utf8(dialog.GetFileName().View()));
    EXPECT_EQ("txt", Utf8(dialog.GetFileExt().View()));
    EXPECT_EQ("beta", Utf8(dialog.GetFileTitle().View()));
    EXPECT_EQ(0u, dialog.GetExtendedError());
    // The filter text became the dialog's list of file types.
    ASSERT_EQ(2u, report.filterNames.size());
    EXPECT_EQ(L"Text Files (*.txt)", report.filterNames[0]);
    EXPECT_EQ(L"All Files (*.*)", report.filterNames[1]);
}

TEST_F(FileDialogTest, ThreeFilesComeBackAsFullPathsInTheDialogsOrder)
{
    CWatchedFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT,
                              L"All Files (*.*)|*.*||", &owner);
    DriverReport report;
    // Quoted names let one typed line select several files, including a name that contains spaces.
    ASSERT_EQ(IDOK, Run(dialog, L"\"alpha.txt\" \"gamma with spaces.txt\" \"notes.log\"", report));

    const std::vector<CString> paths = Walk(dialog);
    ASSERT_EQ(3u, paths.size());
    EXPECT_EQ(Utf8((folder / L"alpha.txt").View()), Utf8(paths[0].View()));
    EXPECT_EQ(Utf8((folder / L"gamma with spaces.txt").View()), Utf8(paths[1].View()));
    EXPECT_EQ(Utf8((folder / L"notes.log").View()), Utf8(paths[2].View()));
    // With several files selected, GetPathName answers the first.
    EXPECT_EQ(Utf8(paths[0].View()), Utf8(dialog.GetPathName().View()));
}

TEST_F(FileDialogTest, SelectionLargerThanTheBufferIsReportedNotCut)
{
    CWatchedFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT,
                              L"All Files (*.*)|*.*||", &owner);
    // Room for the folder and hardly a name: the three names cannot fit.
    std::vector<wchar_t> tiny(static_cast<size_t>(folder.Path().GetLength()) + 12, L'\0');
    // The tiny buffer replaces the object's own file buffer.
    dialog.m_ofn.lpstrFile = tiny.data();
    // nMaxFile counts characters, not bytes.
    dialog.m_ofn.nMaxFile = static_cast<DWORD>(tiny.size());
    DriverReport report;
    // A selection that overflows the buffer ends the dialog as cancelled.
    ASSERT_EQ(IDCANCEL, Run(dialog, L"\"alpha.txt\" \"gamma with spaces.txt\" \"notes.log\"", report));

    EXPECT_TRUE(dialog.IsBufferTooSmall());
    EXPECT_EQ(static_cast<DWORD>(FNERR_BUFFERTOOSMALL), dialog.GetExtendedError());
    EXPECT_GT(dialog.GetRequiredBufferSize(), dialog.m_ofn.nMaxFile);
    // Nothing half-read is offered as a selection.
    EXPECT_EQ(nullptr, dialog.GetStartPosition());
    EXPECT_TRUE(dialog.GetPathName().IsEmpty());
}

TEST_F(FileDialogTest, SaveDialogAddsTheDefaultExtensionAndStartsFromTheInitialName)
{
    CWatchedFileDialog dialog(FALSE, L"txt", L"draft", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                              L"Text Files (*.txt)|*.txt||", &owner);
    // The initial name is copied into the file buffer when the object is constructed.
    EXPECT_EQ("draft", Utf8(std::wstring_view(dialog.m_ofn.lpstrFile)));
    DriverReport report;
    // The initial name is selected in the field, so typing replaces it.
    ASSERT_EQ(IDOK, Run(dialog, L"report", report));
    // The typed name has no extension, so the default one is added: report becomes report.txt.
    EXPECT_EQ(Utf8((folder / L"report.txt").View()), Utf8(dialog.GetPathName().View()));
    EXPECT_EQ("txt", Utf8(dialog.GetFileExt().View()));
}

TEST_F(FileDialogTest, CancelLeavesNoSelectionAndNoError)
{
    CWatchedFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, L"All Files (*.*)|*.*||", &owner);
    dialog.m_ofn.lpstrTitle = kDialogTitle;
    dialog.m_ofn.lpstrInitialDir = folder.Path();
    bool pressed = false;
    // This driver presses Escape itself and posts a cancel only if that did not close the dialog.
    ModalDriver driver({L"#32770", kDialogTitle}, [&](HWND box) {
        pressed = BringToForeground(box) && PressKeys({VK_ESCAPE}) &&
                  PumpUntil([box] { return !::IsWindow(box); });
        if (!pressed)
            ::PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    ASSERT_TRUE(driver.Wait());
    EXPECT_TRUE(pressed);
    // A cancel by the user sets no extended error and leaves nothing to walk.
    EXPECT_EQ(0u, dialog.GetExtendedError());
    EXPECT_FALSE(dialog.IsBufferTooSmall());
    EXPECT_EQ(nullptr, dialog.GetStartPosition());
    EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));
}


// The system would put the dialog at its owner's top-left corner; it opens centred on the owner,
// pushed back within the work area when the owner sits at or over an edge of the screen.
TEST_F(FileDialogTest, OpensCentredOnItsOwnerWithinTheWorkArea)
{
    RECT work{};
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    struct Placement {
        const char* name;
        int left, top, width, height;
    };
    // For the third placement the owner's centre is 50 pixels past the work area's right edge
    // (right - 150 + 400 / 2), so the expected left is clamped to right minus the dialog's width.
    const Placement placements[] = {
        {"in the middle", work.left + 150, work.top + 120, 700, 500},
        {"small, at the top-left corner", work.left, work.top, 200, 120},
        {"over the bottom-right edge", work.right - 150, work.bottom - 100, 400, 300},
    };
    for (const Placement& placement : placements) {
        SCOPED_TRACE(placement.name);
        // SWP_NOACTIVATE leaves the foreground window as it was.
        ASSERT_TRUE(owner.SetWindowPos(nullptr, placement.left, placement.top, placement.width, placement.height,
                                       SWP_NOZORDER | SWP_NOACTIVATE));
        CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, L"All Files (*.*)|*.*||", &owner);
        dialog.m_ofn.lpstrTitle = kDialogTitle;
        dialog.m_ofn.lpstrInitialDir = folder.Path();
        CRect shown;
        CRect ownerRect;
        ModalDriver driver({L"#32770", kDialogTitle}, [&](HWND box) {
            ::GetWindowRect(box, &shown);
            ::GetWindowRect(::GetWindow(box, GW_OWNER), &ownerRect);
            ::PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(IDCANCEL, dialog.DoModal());
        ASSERT_TRUE(driver.Wait());
        CRect ownerNow;
        owner.GetWindowRect(&ownerNow);
        // If the rectangle of the dialog's owner differs from the frame's, the centring would be
        // judged against the wrong window.
        ASSERT_EQ(ownerRect, ownerNow) << "the dialog's owner is another window";

        const CPoint centre = ownerRect.CenterPoint();
        // The expected left is the owner's centre x minus half the dialog's width, clamped so the
        // whole dialog stays within the work area; the top is found the same way.
        const LONG left = std::clamp(centre.x - shown.Width() / 2, work.left, work.right - shown.Width());
        const LONG top = std::clamp(centre.y - shown.Height() / 2, work.top, work.bottom - shown.Height());
        // The two-pixel tolerance allows for rounding when the sizes are halved.
        EXPECT_NEAR(shown.left, left, 2) << "dialog at " << shown.left << "," << shown.top;
        EXPECT_NEAR(shown.top, top, 2) << "dialog at " << shown.left << "," << shown.top;
    }
}

} // namespace
