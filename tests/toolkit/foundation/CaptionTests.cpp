// The caption bar with real windows: a top-level frame holds a panel whose top strip is the
// caption and whose body is an edit control. Clicks and focus moves are real input (SendInput);
// the tests read back what Windows reports (parents, rectangles, visibility, button states, the
// messages the owner received) and then the pixels the caption and its button print into a DIB.

#include "framework/window/Controls.h"
#include "framework/window/Wnd.h"
#include "toolkit/foundation/XTPAuxData.h"
#include "toolkit/foundation/XTPCaption.h"
#include "toolkit/foundation/XTPCaptionTheme.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/foundation/XTPResourceManager.h"

#include "tests/support/DibCanvas.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

using testsupport::DibCanvas;
using testsupport::MessageRecorder;
using testsupport::PumpUntil;

namespace {

// The control id every caption in these tests is created with; the close-mode click test expects
// it back as the low word of WM_COMMAND's wParam, and the refusal test checks no child with it is
// left behind.
constexpr UINT kCaptionId = 4711;
// The background colour of the glyph strip: the resource test counts every pixel that differs from
// it as drawn.
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// Expected colours come from the same colour manager the caption draws with, so the expectations
// follow whatever palette it reports at run time.
COLORREF Colour(int index) { return GetColorManager()->GetColor(index); }

// Compares channel by channel, each of red, green and blue within the tolerance: RGB(100,50,0) is
// near RGB(102,48,1) at tolerance 2, but RGB(103,50,0) is not; used where gradients or blending
// make exact equality unreliable.
bool Near(COLORREF a, COLORREF b, int tolerance = 2)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// Makes a failing colour comparison print readable digits; a COLORREF is laid out as 0x00BBGGRR,
// so RGB(1,2,3) prints as 030201.
std::string Hex(COLORREF colour)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%06lX", static_cast<unsigned long>(colour));
    return text;
}

// A plain window of our own class: the frame (top level) and the panel (its child).
HWND MakeWindow(HWND parent, DWORD style, int x, int y, int width, int height)
{
    // Static, so the class is registered on the first call only and its name is reused for every
    // later window; COLOR_WINDOW + 1 is the Win32 convention for passing a system colour as a
    // class brush.
    static const wchar_t* className =
        AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    // The caller's style decides the role: WS_POPUP with no parent for the frame, WS_CHILD inside
    // the frame for the panel.
    return ::CreateWindowExW(0, className, L"caption test", style, x, y, width, height, parent, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
}

// A standard edit control with the text "body" and no control id, used both as the lifted body and
// as the focus target outside the panel.
HWND MakeEdit(HWND parent, int x, int y, int width, int height)
{
    return ::CreateWindowExW(0, L"Edit", L"body", WS_CHILD | WS_VISIBLE, x, y, width, height, parent, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
}

// Maps both corners of the screen rectangle into the client coordinates of relativeTo, so the
// result compares directly with rectangles the caption computes in its own client space.
CRect WindowRectIn(HWND window, HWND relativeTo)
{
    CRect rect;
    ::GetWindowRect(window, &rect);
    ::MapWindowPoints(nullptr, relativeTo, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::wstring ClassOf(HWND window)
{
    // 64 characters cover every class name compared here; a longer name would come back truncated
    // and simply not match.
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

// EnumThreadWindows callback: the LPARAM carries a pointer to the caller's int, and returning TRUE
// keeps the enumeration going so every window is checked.
BOOL CALLBACK CountPopup(HWND window, LPARAM counter)
{
    if (ClassOf(window) == L"XTPCaptionPopupWnd")
        ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

// Every pop-up of this thread's caption class that is a window now.
int CountPopups()
{
    // EnumThreadWindows visits only this thread's top-level windows, so a pop-up is counted only
    // while it exists as one; zero after closing means it was really destroyed.
    int count = 0;
    ::EnumThreadWindows(::GetCurrentThreadId(), &CountPopup, reinterpret_cast<LPARAM>(&count));
    return count;
}

// BST_PUSHED is reported while the button shows pressed, whether that came from a click or from
// BM_SETSTATE.
bool IsPushed(HWND button) { return (::SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }

// What a window prints of its client area (WM_PRINTCLIENT) into a DIB of its size.
std::unique_ptr<DibCanvas> Print(HWND window)
{
    // The canvas is the size of the client area; the window has to handle WM_PRINTCLIENT itself,
    // so this reads what its own painting code produces, not what is on screen.
    CRect client;
    ::GetClientRect(window, &client);
    // Client rectangles start at 0,0, so right and bottom are the width and height; the floor of 1
    // keeps a zero-sized window from asking for an empty DIB.
    auto canvas = std::make_unique<DibCanvas>(std::max(1L, client.right), std::max(1L, client.bottom));
    ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas->DC()), PRF_CLIENT);
    return canvas;
}

// A 16 x 16 icon of one colour.
HICON SolidIcon(COLORREF colour)
{
    // The solid colour is painted into a DIB first and then copied into a screen-compatible
    // bitmap, which becomes the icon's colour bitmap.
    DibCanvas colourBits(16, 16);
    HBRUSH brush = ::CreateSolidBrush(colour);
    RECT all = {0, 0, 16, 16};
    ::FillRect(colourBits.DC(), &all, brush);
    ::DeleteObject(brush);
    HBITMAP colourBitmap = ::CreateCompatibleBitmap(::GetDC(nullptr), 16, 16);
    HDC memory = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(memory, colourBitmap);
    ::BitBlt(memory, 0, 0, 16, 16, colourBits.DC(), 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    // A 16-pixel row at one bit per pixel takes 2 bytes, and rows are word aligned, so 16 * 2
    // bytes cover all 16 rows of the mask.
    std::vector<BYTE> maskBits(16 * 2, 0);    // all opaque
    HBITMAP mask = ::CreateBitmap(16, 16, 1, 1, maskBits.data());
    // fIcon TRUE with a 0,0 hotspot; CreateIconIndirect copies both bitmaps, which is why they can
    // be deleted right after, and the caller owns the icon and must call DestroyIcon.
    ICONINFO info = {TRUE, 0, 0, mask, colourBitmap};
    HICON icon = ::CreateIconIndirect(&info);
    ::DeleteObject(mask);
    ::DeleteObject(colourBitmap);
    return icon;
}

// The frame, a panel with the caption on its top 20 pixels and an edit below it, and a second
// edit outside the panel that takes the focus away from a pop-up.
struct CaptionFixture : testing::Test {
    // The panel is 200 x 200; the caption strip takes its top 20 pixels and the body the remaining
    // 180.
    static constexpr int kPanelWidth = 200;
    static constexpr int kPanelHeight = 200;
    static constexpr int kCaptionHeight = 20;

    // The body is created before any caption, so a caption made later must move itself above it;
    // the z-order test depends on this order.
    CaptionFixture()
    {
        // The frame sits at 60,60 on the screen; the panel at 10,10 inside it; the second edit at
        // 260,10, to the right of the panel and outside it.
        frame = MakeWindow(nullptr, WS_POPUP | WS_VISIBLE, 60, 60, 420, 320);
        panel = MakeWindow(frame, WS_CHILD | WS_VISIBLE, 10, 10, kPanelWidth, kPanelHeight);
        body = MakeEdit(panel, 0, kCaptionHeight, kPanelWidth, kPanelHeight - kCaptionHeight);
        elsewhere = MakeEdit(frame, 260, 10, 120, 20);
        // The CWnd wrappers exist only because the caption API takes CWnd pointers; they are
        // detached again before the windows are destroyed.
        frameObject.Attach(frame);
        panelObject.Attach(panel);
        bodyObject.Attach(body);
        // Only these three messages sent to the frame are recorded, because the frame is the owner
        // the captions report to.
        recorder = std::make_unique<MessageRecorder>(frame, std::initializer_list<UINT>{WM_COMMAND, WM_CAPTION_PIN,
                                                                                       WM_CAPTION_POPUP_CLOSED});
    }
    // Teardown order matters: the recorder watching the frame goes first, then the caption that
    // lives on the panel, then the wrappers are detached so none still holds a handle that
    // DestroyWindow is about to free.
    ~CaptionFixture() override
    {
        recorder.reset();
        caption.reset();
        bodyObject.Detach();
        panelObject.Detach();
        frameObject.Detach();
        ::DestroyWindow(frame);
        // Handles the messages queued by the destruction so they cannot leak into the next test.
        testsupport::PumpPending();
    }

    // A caption in pin mode over the panel, the body attached, the frame told.
    void MakePinCaption(int theme = 0)
    {
        // Style 0 means no CPS_XTP_CLOSE, i.e. pin mode; the caption covers the panel's top 20
        // pixels with the id the tests look for.
        caption = std::make_unique<CXTPCaption>();
        ASSERT_EQ(TRUE, caption->CreateCaption(&panelObject, L"Script", 0, WS_CHILD | WS_VISIBLE,
                                               CRect(0, 0, kPanelWidth, kCaptionHeight), kCaptionId));
        caption->SetTheme(theme);
        // The body becomes the window lifted into the pop-up and the frame becomes the owner,
        // which is where the recorder sees WM_CAPTION_PIN and WM_CAPTION_POPUP_CLOSED.
        caption->AttachPopupChild(&bodyObject, &frameObject);
        // Lets creation and layout messages run before the test reads any rectangle or state.
        PumpPending();
    }

    // The pane's area on the screen, grown as the pop-up is.
    CRect ExpectedPopupRect() const
    {
        // The panel's whole area grown by twice the edge metric on every side, then mapped to the
        // screen; with an edge of 2 that is 4 pixels each way, i.e. 208 x 208 starting 4 pixels
        // above and left of the panel.
        CRect rect(0, 0, kPanelWidth, kPanelHeight);
        rect.InflateRect(2 * ::GetSystemMetrics(SM_CXEDGE), 2 * ::GetSystemMetrics(SM_CYEDGE));
        ::MapWindowPoints(panel, nullptr, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    static void PumpPending() { testsupport::PumpPending(); }

    // Raw handles for Win32 calls beside the CWnd wrappers for the toolkit calls; frame is
    // reassigned when a test moves the panel to another frame.
    HWND frame = nullptr, panel = nullptr, body = nullptr, elsewhere = nullptr;
    CWnd frameObject, panelObject, bodyObject;
    std::unique_ptr<MessageRecorder> recorder;
    // Owned by the fixture so the destructor can release it before the windows it sits on.
    std::unique_ptr<CXTPCaption> caption;
};

} // namespace

// ---- resources ------------------------------------------------------------------------------------

TEST(CaptionResources, GlyphStripIsFourGlyphsOnMagentaAndTheTipTextIsThere)
{
    // The caption glyph strip is loaded through the resource manager, as the caption itself does.
    CBitmap strip;
    ASSERT_TRUE(GetResourceManager()->LoadBitmap(&strip, XTP_IDB_CAPTION_GLYPHS));
    BITMAP info = {};
    ASSERT_TRUE(::GetObjectW(strip.GetSafeHandle(), sizeof(info), &info));
    // 64 x 15 is four cells of 16 x 15, one per glyph.
    EXPECT_EQ(64, info.bmWidth);
    EXPECT_EQ(15, info.bmHeight);

    // The bitmap is blitted into a DIB so its pixels can be read one by one.
    DibCanvas canvas(64, 15);
    HDC memory = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(memory, strip.GetSafeHandle());
    ::BitBlt(canvas.DC(), 0, 0, 64, 15, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    // Each 16-column cell must hold more than 10 non-magenta pixels, so no glyph is blank, and its
    // top-left pixel must be magenta, so no glyph fills its cell.
    for (int glyph = 0; glyph < 4; ++glyph) {
        int drawn = 0;
        for (int y = 0; y < 15; ++y)
            for (int x = glyph * 16; x < glyph * 16 + 16; ++x)
                drawn += canvas.At(x, y) != kMagenta ? 1 : 0;
        EXPECT_GT(drawn, 10) << "glyph " << glyph;
        EXPECT_EQ(kMagenta, canvas.At(glyph * 16, 0)) << "glyph " << glyph << " corner";
    }

    // The tip text the pin-mode pop-up shows on its caption, as checked again in the click test.
    EXPECT_EQ(L"Click push pin to keep open", std::wstring(GetResourceManager()->LoadString(XTP_IDS_CLICKKEEPOPEN)));
}

// ---- creation and geometry ------------------------------------------------------------------------

TEST_F(CaptionFixture, TextRectangleFollowsTextBorderAndIcon)
{
    // The width the text wants, measured as the caption does: text, one average character, 12.
    auto wanted = [](const wchar_t* text) {
        // Measured with the aux data font on the screen DC, the same font the caption uses, so the
        // expected width matches what the caption computes.
        HDC screen = ::GetDC(nullptr);
        HGDIOBJ old = ::SelectObject(screen, GetAuxData().font.GetSafeHandle());
        SIZE extent = {};
        ::GetTextExtentPoint32W(screen, text, static_cast<int>(wcslen(text)), &extent);
        TEXTMETRICW metrics = {};
        ::GetTextMetricsW(screen, &metrics);
        ::SelectObject(screen, old);
        ::ReleaseDC(nullptr, screen);
        // Width = text extent + one average character + 12; if "Files" measured 28 pixels with an
        // average width of 6, the text rectangle would be 46 wide.
        return static_cast<int>(extent.cx + metrics.tmAveCharWidth + 12);
    };
    const wchar_t* longText = L"A caption text far too long for the narrow strip it is given";
    HICON icon = SolidIcon(RGB(200, 0, 0));
    // A border of b moves left and top in by b and bottom up to 20 - b; a long text is cut at the
    // strip's width, and an icon takes 18 pixels from the right: border 2, width 120, icon gives
    // 2,2,104,18.
    struct Row {
        const char* name;
        const wchar_t* text;
        int border;
        int width;
        bool withIcon;
        CRect expected;
    } rows[] = {
        {"no text", L"", 0, 200, false, CRect(0, 0, 0, 0)},
        {"short text", L"Files", 0, 200, false, CRect(0, 0, wanted(L"Files"), 20)},
        {"short text, border 3", L"Files", 3, 200, false, CRect(3, 3, 3 + wanted(L"Files"), 17)},
        {"long text", longText, 0, 120, false, CRect(0, 0, 120, 20)},
        {"long text beside an icon", longText, 0, 120, true, CRect(0, 0, 120 - 18, 20)},
        {"long text beside an icon, border 2", longText, 2, 120, true, CRect(2, 2, 2 + 120 - 18, 18)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CXTPCaption strip;
        ASSERT_EQ(TRUE, strip.CreateCaption(&frameObject, row.text, 0, WS_CHILD | WS_VISIBLE,
                                            CRect(0, 0, row.width, 20), kCaptionId));
        // Only the border and the icon change; the two null arguments leave the other style parts
        // as they were.
        strip.ModifyCaptionStyle(row.border, nullptr, nullptr, row.withIcon ? icon : nullptr);
        EXPECT_EQ(row.expected, strip.CalcTextRect());
        // In pin mode the button takes the text's place, so an empty text leaves it empty too.
        EXPECT_EQ(row.expected, strip.CalcButtonRect());
    }
    ::DestroyIcon(icon);
}

TEST_F(CaptionFixture, CloseButtonSitsCentredAtTheRightWhateverTheHeight)
{
    // Heights both at and above the 15-pixel button, odd and even, to check the centring rounds
    // down.
    for (int height : {15, 16, 20, 21, 30}) {
        SCOPED_TRACE(height);
        CXTPCaption strip;
        ASSERT_EQ(TRUE, strip.CreateCaption(&frameObject, L"Output", CPS_XTP_CLOSE, WS_CHILD | WS_VISIBLE,
                                            CRect(0, 0, 150, height), kCaptionId));
        // Integer halving of the spare height: 20 gives inset 2 and rectangle 132,2,148,17; 21
        // gives inset 3 and 131,3,147,18; 15 gives 0 and 134,0,150,15.
        const int inset = (height - 15) / 2;
        const CRect expected(150 - inset - 16, inset, 150 - inset, inset + 15);
        EXPECT_EQ(expected, strip.CalcButtonRect());
        // The button is moved there whenever the caption moves.
        strip.SetWindowPos(nullptr, 0, 0, 150, height, SWP_NOZORDER | SWP_NOMOVE);
        EXPECT_EQ(expected, WindowRectIn(strip.GetCaptionButton().GetSafeHwnd(), strip.GetSafeHwnd()));
        EXPECT_TRUE(strip.GetCaptionButton().IsWindowVisible());
    }
}

namespace {

// Refuses to make any button window while it lives.
struct ButtonRefusal {
    // A CBT hook on this thread only, so windows of other threads are never affected.
    ButtonRefusal() { hook = ::SetWindowsHookExW(WH_CBT, &Hook, nullptr, ::GetCurrentThreadId()); }
    ~ButtonRefusal() { ::UnhookWindowsHookEx(hook); }
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        // Returning nonzero for HCBT_CREATEWND makes Windows fail that CreateWindow call.
        if (code == HCBT_CREATEWND) {
            const CREATESTRUCTW* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
            // The class may be given as an atom, which has no string to compare, so only string
            // names are checked, case-insensitively.
            if (!IS_INTRESOURCE(create->lpszClass) && _wcsicmp(create->lpszClass, L"Button") == 0)
                return 1;
        }
        // Every other hook event and window class passes on unchanged.
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
    HHOOK hook = nullptr;
};

// Keeps the close glyph the caption takes from its strip, to see what became of it.
class GlyphWatchingCaption : public CXTPCaption {
public:
    GlyphWatchingCaption()
    {
        // Stores the icon handle the caption hands to this hook, so the test can ask Windows later
        // whether that handle still names a live icon.
        m_closeGlyphTaken = [this](HICON taken) { glyph = taken; };
    }
    HICON glyph = nullptr;
};

} // namespace

TEST_F(CaptionFixture, ACaptionWhoseButtonCannotBeMadeAnswersFalseAndLeavesNoWindow)
{
    // Both modes make a button, so both must fail cleanly when it cannot be made.
    for (DWORD style : {static_cast<DWORD>(CPS_XTP_CLOSE), static_cast<DWORD>(0)}) {
        SCOPED_TRACE(style == CPS_XTP_CLOSE ? "close mode" : "pin mode");
        CXTPCaption strip;
        BOOL created;
        {
            // Scoped so the hook is gone before the expectations run and before the fixture's own
            // windows are destroyed.
            ButtonRefusal refusal;
            created = strip.CreateCaption(&frameObject, L"Output", style, WS_CHILD | WS_VISIBLE,
                                          CRect(0, 0, 150, 20), kCaptionId);
        }
        // Exactly FALSE: every caller tests the answer as a BOOL.
        EXPECT_EQ(FALSE, created);
        // The caption window must be gone too, not left as an empty strip without its button.
        EXPECT_EQ(nullptr, strip.GetSafeHwnd());
        // Looked up by id on the frame, so even a window the CWnd no longer knows about would be
        // found.
        EXPECT_EQ(nullptr, ::GetDlgItem(frame, kCaptionId));
    }
}

TEST_F(CaptionFixture, ACaptionGoesToTheTopOfItsSiblings)
{
    // The body was made first; the caption made after it is put above it, whatever the mode.
    for (DWORD style : {static_cast<DWORD>(CPS_XTP_CLOSE), static_cast<DWORD>(0)}) {
        SCOPED_TRACE(style == CPS_XTP_CLOSE ? "close mode" : "pin mode");
        CXTPCaption strip;
        ASSERT_EQ(TRUE, strip.CreateCaption(&panelObject, L"Output", style, WS_CHILD | WS_VISIBLE,
                                            CRect(0, 0, kPanelWidth, kCaptionHeight), kCaptionId));
        // GW_CHILD returns the panel's top child in z-order, and GW_HWNDNEXT the window right
        // below it.
        EXPECT_EQ(strip.GetSafeHwnd(), ::GetWindow(panel, GW_CHILD));
        EXPECT_EQ(body, ::GetWindow(strip.GetSafeHwnd(), GW_HWNDNEXT));
    }
}

TEST_F(CaptionFixture, CloseGlyphIsDestroyedOnceTheButtonHoldsItsCopy)
{
    GlyphWatchingCaption strip;
    ASSERT_EQ(TRUE, strip.CreateCaption(&frameObject, L"Output", CPS_XTP_CLOSE, WS_CHILD | WS_VISIBLE,
                                        CRect(0, 0, 150, 21), kCaptionId));
    // The hook must have run during creation, or the next check would prove nothing.
    ASSERT_NE(nullptr, strip.glyph);
    ICONINFO info = {};
    // GetIconInfo fails on a handle that no longer names an icon, so failure here means the taken
    // glyph was destroyed.
    EXPECT_FALSE(::GetIconInfo(strip.glyph, &info)) << "the glyph taken from the image list is still alive";

    // The button still draws the cross from its own copy.
    auto button = Print(strip.GetCaptionButton().GetSafeHwnd());
    // The button's own copy must still put more than 10 pixels of either of these two colours into
    // its print.
    EXPECT_GT(button->Count(RGB(0, 0, 0)) + button->Count(RGB(0x3C, 0x3C, 0x3C)), 10);
}

// ---- close mode ------------------------------------------------------------------------------------

TEST_F(CaptionFixture, CloseModeClickSendsTheCaptionsCommandAndOpensNothing)
{
    // Close mode: a click is expected to send a command, not to open a pop-up.
    caption = std::make_unique<CXTPCaption>();
    ASSERT_EQ(TRUE, caption->CreateCaption(&panelObject, L"Output", CPS_XTP_CLOSE, WS_CHILD | WS_VISIBLE,
                                           CRect(0, 0, kPanelWidth, kCaptionHeight), kCaptionId));
    // No child attached: the owner is the panel. Give the frame the part of owner instead.
    caption->AttachPopupChild(nullptr, &frameObject);
    // The click is real input, so the frame has to be in the foreground for it to land on the
    // button.
    ASSERT_TRUE(testsupport::BringToForeground(frame));

    HWND button = caption->GetCaptionButton().GetSafeHwnd();
    ASSERT_TRUE(testsupport::ClickCentre(button));
    ASSERT_TRUE(PumpUntil([&] { return recorder->Contains(WM_COMMAND); }));

    const auto command = recorder->Last(WM_COMMAND);
    // Low word is the caption's id and high word 0; lParam names the caption window, not the
    // button that was clicked.
    EXPECT_EQ(MAKEWPARAM(kCaptionId, 0), command->wParam);
    EXPECT_EQ(reinterpret_cast<LPARAM>(caption->GetSafeHwnd()), command->lParam);
    // No pop-up object and no pop-up window either.
    EXPECT_EQ(nullptr, caption->GetPopupWnd());
    EXPECT_EQ(0, CountPopups());
}

// ---- pin mode ---------------------------------------------------------------------------------------

TEST_F(CaptionFixture, ButtonClickLiftsTheBodyIntoAPopupThatClosesWhenTheFocusLeaves)
{
    MakePinCaption();
    HWND button = caption->GetCaptionButton().GetSafeHwnd();
    ASSERT_TRUE(::IsWindowVisible(button));
    // The reported height equals the 20-pixel rectangle the caption was created with.
    EXPECT_EQ(kCaptionHeight, caption->GetCaptionHeight());
    ASSERT_TRUE(testsupport::BringToForeground(frame));

    ASSERT_TRUE(testsupport::ClickCentre(button));
    // Waits for the pop-up to be both made and shown, since the click is handled asynchronously.
    ASSERT_TRUE(PumpUntil([&] { return caption->GetPopupWnd() && caption->GetPopupWnd()->IsWindowVisible(); }));
    CXTPCaptionPopupWnd* popup = caption->GetPopupWnd();
    HWND popupWindow = popup->GetSafeHwnd();

    EXPECT_EQ(L"XTPCaptionPopupWnd", ClassOf(popupWindow));
    // The body is reparented into the pop-up rather than copied.
    EXPECT_EQ(popupWindow, ::GetParent(body));
    CRect popupRect;
    ::GetWindowRect(popupWindow, &popupRect);
    EXPECT_EQ(ExpectedPopupRect(), popupRect);
    // The button stays pressed for as long as the pop-up is open.
    EXPECT_TRUE(IsPushed(button));
    EXPECT_EQ(L"Click push pin to keep open", std::wstring(popup->GetPopupCaption().GetCaptionText()));

    // Layout: the caption row on top of the inner rectangle, the body below, the pin at its right.
    CRect inner;
    ::GetClientRect(popupWindow, &inner);
    // Inside a 2-pixel margin the caption row is 19 high, the body fills the rest, and the 16 x 15
    // pin sits 2 pixels in from the right and top.
    inner.DeflateRect(2, 2);
    EXPECT_EQ(CRect(inner.left, inner.top, inner.right, inner.top + 19),
              WindowRectIn(popup->GetPopupCaption().GetSafeHwnd(), popupWindow));
    EXPECT_EQ(CRect(inner.left, inner.top + 19, inner.right, inner.bottom), WindowRectIn(body, popupWindow));
    EXPECT_EQ(CRect(inner.right - 2 - 16, inner.top + 2, inner.right - 2, inner.top + 2 + 15),
              WindowRectIn(popup->GetPinButton().GetSafeHwnd(), popupWindow));

    // Asking again while it shows changes nothing.
    EXPECT_EQ(TRUE, caption->ShowChildPopup());
    EXPECT_EQ(popup, caption->GetPopupWnd());
    EXPECT_EQ(1, CountPopups());

    // The focus inside the pop-up keeps it open: on the body, then on the pop-up's own caption,
    // each for a few rounds of the focus watch.
    for (HWND inside : {body, popup->GetPopupCaption().GetSafeHwnd()}) {
        ::SetFocus(inside);
        // Recording the pop-up's timer messages counts rounds of the focus watch.
        MessageRecorder ticks(popupWindow, {WM_TIMER});
        // Three ticks give the watch several chances to close wrongly; the second condition stops
        // the wait early so the ASSERT below can name the window that had the focus.
        EXPECT_TRUE(PumpUntil([&] { return ticks.Count(WM_TIMER) >= 3 || !caption->GetPopupWnd(); }));
        ASSERT_EQ(popup, caption->GetPopupWnd()) << "closed with the focus on a " << ClassOf(inside);
    }

    // A click anywhere else closes it and gives the body back.
    ASSERT_TRUE(testsupport::ClickCentre(elsewhere));
    ASSERT_TRUE(PumpUntil([&] { return caption->GetPopupWnd() == nullptr; }));
    EXPECT_FALSE(::IsWindow(popupWindow));
    EXPECT_EQ(panel, ::GetParent(body));
    // Closing by losing focus reports exactly one WM_CAPTION_POPUP_CLOSED and no pin message.
    EXPECT_EQ(1u, recorder->Count(WM_CAPTION_POPUP_CLOSED));
    EXPECT_EQ(0u, recorder->Count(WM_CAPTION_PIN));
    // The button stays, released, so the body can be lifted again.
    EXPECT_TRUE(::IsWindowVisible(button));
    EXPECT_FALSE(IsPushed(button));
    // The released button can lift the body again, into exactly one new pop-up.
    EXPECT_EQ(TRUE, caption->ShowChildPopup());
    EXPECT_EQ(1, CountPopups());
}

TEST_F(CaptionFixture, PinPutsTheBodyBackBelowTheCaptionOfTheParentAsItIsNow)
{
    MakePinCaption();
    ASSERT_TRUE(testsupport::BringToForeground(frame));
    // Shown directly rather than by a click; the wait below covers the pop-up becoming visible.
    ASSERT_EQ(TRUE, caption->ShowChildPopup());
    CXTPCaptionPopupWnd* popup = caption->GetPopupWnd();
    ASSERT_NE(nullptr, popup);
    ASSERT_TRUE(PumpUntil([&] { return popup->IsWindowVisible(); }));
    // The panel grows while the body is away: the body comes back at the panel's new size.
    ::SetWindowPos(panel, nullptr, 0, 0, kPanelWidth + 40, kPanelHeight + 30, SWP_NOMOVE | SWP_NOZORDER);

    // A real click on the pin button, which ends the pop-up in a different way than losing focus.
    ASSERT_TRUE(testsupport::ClickCentre(popup->GetPinButton().GetSafeHwnd()));
    ASSERT_TRUE(PumpUntil([&] { return caption->GetPopupWnd() == nullptr; }));

    EXPECT_EQ(panel, ::GetParent(body));
    // The body comes back at 0,20 filling the grown panel, 240 x 230, not at the size it had
    // before.
    EXPECT_EQ(CRect(0, kCaptionHeight, kPanelWidth + 40, kPanelHeight + 30), WindowRectIn(body, panel));
    EXPECT_EQ(1u, recorder->Count(WM_CAPTION_PIN));
    EXPECT_EQ(0u, recorder->Count(WM_CAPTION_POPUP_CLOSED));
    // Once pinned, the caption button is hidden, unlike the focus-loss case where it stays
    // visible.
    EXPECT_FALSE(caption->GetCaptionButton().IsWindowVisible());
    // The pop-up window is destroyed, not only hidden.
    EXPECT_EQ(0, CountPopups());
}

TEST_F(CaptionFixture, PopupGrowsWithTheGrandparent)
{
    MakePinCaption();
    CRect frameRect;
    ::GetWindowRect(frame, &frameRect);
    ::SetWindowPos(frame, nullptr, 0, 0, frameRect.Width(), frameRect.Height() + 30, SWP_NOMOVE | SWP_NOZORDER);

    ASSERT_EQ(TRUE, caption->ShowChildPopup());
    CRect popupRect;
    caption->GetPopupWnd()->GetWindowRect(&popupRect);
    // The pop-up follows the frame: the panel did not change, yet the pop-up must be 30 pixels
    // taller than the panel-based rectangle.
    CRect expected = ExpectedPopupRect();
    expected.bottom += 30;
    EXPECT_EQ(expected, popupRect);
}

TEST_F(CaptionFixture, PopupIsNotMadeWhenTheGrandparentIsGone)
{
    MakePinCaption();
    // The panel moves to another frame and the old one goes: the kept grandparent is no window.
    HWND otherFrame = MakeWindow(nullptr, WS_POPUP | WS_VISIBLE, 500, 60, 300, 300);
    ::SetParent(panel, otherFrame);
    // The recorder watches the old frame, so it is released before that window is destroyed.
    recorder.reset();
    frameObject.Detach();
    ::DestroyWindow(frame);
    // The fixture now points at the new frame so its destructor destroys that one.
    frame = otherFrame;
    frameObject.Attach(frame);

    // The grandparent kept when the body was attached no longer exists, so the request fails with
    // FALSE.
    EXPECT_EQ(FALSE, caption->ShowChildPopup());
    EXPECT_EQ(nullptr, caption->GetPopupWnd());
    EXPECT_EQ(0, CountPopups());
    // On failure the body stays on the panel and visible.
    EXPECT_EQ(panel, ::GetParent(body));
    EXPECT_TRUE(::IsWindowVisible(body));
}

TEST_F(CaptionFixture, ThemeMessageReachesCaptionButtonAndPopup)
{
    MakePinCaption();
    // The message returns 0 and sets theme 5 on the caption and on its button alike.
    EXPECT_EQ(0, caption->SendMessage(WM_CONTROL_SET_THEME, 5, 0));
    EXPECT_EQ(5, caption->GetThemeNumber());
    EXPECT_NE(nullptr, dynamic_cast<CXTPCaptionThemeOffice2003*>(caption->GetTheme()));
    EXPECT_NE(nullptr, dynamic_cast<CXTPCaptionButtonThemeOffice2003*>(caption->GetCaptionButton().GetTheme()));

    ASSERT_EQ(TRUE, caption->ShowChildPopup());
    CXTPCaptionPopupWnd* popup = caption->GetPopupWnd();
    // A pop-up made after the theme change starts with the same theme number on its caption and
    // its pin button.
    EXPECT_EQ(5, popup->GetPopupCaption().GetThemeNumber());
    EXPECT_NE(nullptr, dynamic_cast<CXTPCaptionButtonThemeOffice2003*>(popup->GetPinButton().GetTheme()));

    // Numbers other than 4 and 5 are the plain look.
    caption->SendMessage(WM_CONTROL_SET_THEME, 2, 0);
    // Theme 2 is stored as 0.
    EXPECT_EQ(0, caption->GetThemeNumber());
    // typeid demands the exact base class, so a themed subclass of the button theme would fail.
    EXPECT_EQ(typeid(CXTPCaptionButtonTheme), typeid(*caption->GetCaptionButton().GetTheme()));
}

TEST_F(CaptionFixture, ColoursSetByTheCallerSurviveASystemColourChange)
{
    MakePinCaption();
    // Background, inner and text colours, in that order, as the getters below read them back.
    caption->SetCaptionColors(RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9));
    // The system colour change must not replace colours the caller set.
    caption->SendMessage(WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(RGB(1, 2, 3), caption->GetBackgroundColor());
    EXPECT_EQ(RGB(4, 5, 6), caption->GetInnerColor());
    EXPECT_EQ(RGB(7, 8, 9), caption->GetCaptionTextColor());
}

// ---- looks ------------------------------------------------------------------------------------------

namespace {

struct CaptionLookFixture : CaptionFixture {
    // Three clearly distinct colours so each pixel shows which source painted it.
    static constexpr COLORREF kBackground = RGB(120, 20, 20);
    static constexpr COLORREF kInner = RGB(20, 120, 20);
    static constexpr COLORREF kText = RGB(20, 20, 220);

    // Uses EXPECT rather than ASSERT because gtest's fatal assertions only compile in functions
    // returning void.
    std::unique_ptr<CXTPCaption> Make(DWORD captionStyle, int theme, int width = 160, int height = 24,
                                      const wchar_t* text = L"Registry")
    {
        auto strip = std::make_unique<CXTPCaption>();
        EXPECT_EQ(TRUE, strip->CreateCaption(&frameObject, text, captionStyle, WS_CHILD | WS_VISIBLE,
                                             CRect(0, 0, width, height), kCaptionId));
        // The theme is set before the colours so the caller's colours are the last word.
        strip->SetTheme(theme);
        strip->SetCaptionColors(kBackground, kInner, kText);
        return strip;
    }
};

} // namespace

TEST_F(CaptionLookFixture, PlainCaptionFramesByStyleBits)
{
    // Outer corner pixels, the pixel at 1,1 and the centre together tell the frame's kind and
    // width.
    const COLORREF shadow = Colour(COLOR_3DSHADOW), light = Colour(COLOR_3DHIGHLIGHT);
    struct Row {
        const char* name;
        DWORD style;
        COLORREF outerTopLeft, outerBottomRight, at11;
    } rows[] = {
        {"sunken", CPS_XTP_SUNKEN, shadow, light, light},
        {"sunken wins over raised", CPS_XTP_SUNKEN | CPS_XTP_RAISED, shadow, light, light},
        {"raised", CPS_XTP_RAISED, light, shadow, kInner},
        {"no frame", 0, kInner, kInner, kInner},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An empty text keeps the centre pixel free of lettering.
        auto strip = Make(row.style, 0, 160, 24, L"");
        auto image = Print(strip->GetSafeHwnd());
        EXPECT_EQ(Hex(row.outerTopLeft), Hex(image->At(0, 0)));
        EXPECT_EQ(Hex(row.outerBottomRight), Hex(image->At(159, 23)));
        EXPECT_EQ(Hex(row.at11), Hex(image->At(1, 1)));
        EXPECT_EQ(Hex(kInner), Hex(image->At(80, 12)));
    }
}

TEST_F(CaptionLookFixture, CaptionTextAndIconLandWhereTheyBelong)
{
    auto strip = Make(0, 0, 160, 24);
    const CRect textRect = strip->CalcTextRect();
    auto image = Print(strip->GetSafeHwnd());
    int inside = 0, outside = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 160; ++x)
            (textRect.PtInRect(CPoint(x, y)) ? inside : outside) += image->At(x, y) == kText ? 1 : 0;
    EXPECT_GT(inside, 5);
    EXPECT_EQ(0, outside);

    // The icon is drawn whole at the right, or not at all.
    HICON icon = SolidIcon(RGB(250, 0, 0));
    struct Row {
        int width, border;
        bool drawn;
        int x;
    } rows[] = {{160, 0, true, 160 - 16 - 2}, {160, 3, true, 160 - 3 - 16 - 2}, {17, 0, true, 0},
                {16, 0, false, 0},           {20, 2, false, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "width " << row.width << ", border " << row.border);
        auto withIcon = Make(0, 0, row.width, 24, L"");
        withIcon->ModifyCaptionStyle(row.border, nullptr, nullptr, icon);
        auto shot = Print(withIcon->GetSafeHwnd());
        // All 256 pixels of the icon or none at all, so a clipped icon fails.
        EXPECT_EQ(row.drawn ? 16 * 16 : 0, shot->Count(RGB(250, 0, 0)));
        if (row.drawn) {
            EXPECT_EQ(RGB(250, 0, 0), shot->At(row.x, (24 - 16) / 2));
            // Top-left and bottom-right pixels of the icon confirm its exact position.
            EXPECT_EQ(RGB(250, 0, 0), shot->At(row.x + 15, (24 - 16) / 2 + 15));
        }
    }
    ::DestroyIcon(icon);
}

TEST_F(CaptionLookFixture, OfficeCaptionBackgrounds)
{
    CXTPColorManager* colors = GetColorManager();
    {
        SCOPED_TRACE("Office XP, close mode: background and a light/shadow frame");
        auto strip = Make(CPS_XTP_CLOSE, 4, 160, 24, L"");
        auto image = Print(strip->GetSafeHwnd());
        EXPECT_EQ(Hex(Colour(COLOR_3DHIGHLIGHT)), Hex(image->At(0, 0)));
        EXPECT_EQ(Hex(Colour(COLOR_3DSHADOW)), Hex(image->At(159, 23)));
        EXPECT_EQ(Hex(kBackground), Hex(image->At(40, 12)));
    }
    {
        SCOPED_TRACE("Office XP, pin mode: background, inner fill inside the border");
        auto strip = Make(0, 4, 160, 24, L"");
        // Border 3: pixel 2,2 is still background, 3,3 is the first inner pixel, and 156,20 (160 -
        // 4, 24 - 4) is the last.
        strip->ModifyCaptionStyle(3);
        auto image = Print(strip->GetSafeHwnd());
        EXPECT_EQ(Hex(kBackground), Hex(image->At(2, 2)));
        EXPECT_EQ(Hex(kInner), Hex(image->At(3, 3)));
        EXPECT_EQ(Hex(kInner), Hex(image->At(156, 20)));
    }
    {
        SCOPED_TRACE("Office 2003, close mode: toolbar gradient and a line at the bottom");
        auto strip = Make(CPS_XTP_CLOSE, 5, 160, 24, L"");
        auto image = Print(strip->GetSafeHwnd());
        // The top row must be near the light end of the gradient, within the default tolerance.
        EXPECT_TRUE(Near(colors->Gradient(3).clrLight.GetEffective(), image->At(40, 0)))
            << Hex(image->At(40, 0));
        EXPECT_EQ(Hex(Colour(54)), Hex(image->At(40, 23)));
        // The left edge is not the bottom line's colour, so that line runs along the bottom only.
        EXPECT_NE(Hex(Colour(54)), Hex(image->At(0, 10)));
    }
    {
        SCOPED_TRACE("Office 2003, pin mode: caption gradient framed on all sides");
        auto strip = Make(0, 5, 160, 24, L"");
        auto image = Print(strip->GetSafeHwnd());
        // Both corners and the middle of the left, top and right edges carry the frame colour.
        for (POINT at : {POINT{0, 0}, POINT{159, 23}, POINT{0, 12}, POINT{80, 0}, POINT{159, 12}})
            EXPECT_EQ(Hex(Colour(54)), Hex(image->At(at.x, at.y))) << at.x << "," << at.y;
        // Tolerance 6 allows for the gradient already changing at row 1.
        EXPECT_TRUE(Near(colors->Gradient(0).clrLight.GetEffective(), image->At(40, 1), 6)) << Hex(image->At(40, 1));
    }
}

TEST_F(CaptionLookFixture, IdleCaptionButtonsBlendIntoTheirCaption)
{
    {
        SCOPED_TRACE("plain and Office XP: the caption's inner colour");
        for (int theme : {0, 4}) {
            auto strip = Make(CPS_XTP_CLOSE, theme);
            auto image = Print(strip->GetCaptionButton().GetSafeHwnd());
            // The button's corner must show the caption's inner colour, so it does not stand out
            // from the strip.
            EXPECT_EQ(Hex(kInner), Hex(image->At(0, 0))) << "theme " << theme;
        }
        // Without a caption the plain look has its own back colour.
        CXTPCaptionButton loose;
        // A button made on its own on the frame, with no caption behind it.
        ASSERT_TRUE(loose.Create(L"", WS_CHILD | WS_VISIBLE | BS_ICON, CRect(200, 100, 216, 115), &frameObject, 100));
        loose.SetTheme(0);
        auto image = Print(loose.GetSafeHwnd());
        EXPECT_EQ(Hex(Colour(COLOR_BTNFACE)), Hex(image->At(0, 0)));
    }
    {
        SCOPED_TRACE("Office 2003: the caption's gradient where the caption has it");
        // A 40-high strip leaves room for the gradient to change across the button's height.
        auto strip = Make(CPS_XTP_CLOSE, 5, 160, 40, L"");
        HWND button = strip->GetCaptionButton().GetSafeHwnd();
        // The button's place in caption coordinates, so the caption's pixels under it can be lined
        // up row by row.
        const CRect place = WindowRectIn(button, strip->GetSafeHwnd());
        auto captionImage = Print(strip->GetSafeHwnd());
        auto buttonImage = Print(button);
        // The left-most column of the button carries no glyph.
        for (int y = 0; y < place.Height(); ++y)
            EXPECT_TRUE(Near(captionImage->At(place.left, place.top + y), buttonImage->At(0, y), 1))
                << "row " << y << ": caption " << Hex(captionImage->At(place.left, place.top + y)) << ", button "
                << Hex(buttonImage->At(0, y));
    }
}

TEST_F(CaptionLookFixture, PressedCaptionButtonsShowTheirOwnFace)
{
    struct Row {
        int theme;
        COLORREF topLeft, bottomRight, fill;
    } rows[] = {
        {0, Colour(COLOR_3DSHADOW), Colour(COLOR_3DHIGHLIGHT), Colour(COLOR_BTNFACE)},
        {4, Colour(32), Colour(32), Colour(33)},
        {5, GetColorManager()->GetLunaColor(32), GetColorManager()->GetLunaColor(32),
         GetColorManager()->Gradient(8).clrLight.GetEffective()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "theme " << row.theme);
        auto strip = Make(CPS_XTP_CLOSE, row.theme);
        HWND button = strip->GetCaptionButton().GetSafeHwnd();
        ::SendMessageW(button, BM_SETSTATE, 1, 0);
        auto image = Print(button);
        EXPECT_EQ(Hex(row.topLeft), Hex(image->At(0, 0)));
        // 15,14 is the bottom-right pixel of the 16 x 15 button.
        EXPECT_EQ(Hex(row.bottomRight), Hex(image->At(15, 14)));
        EXPECT_TRUE(Near(row.fill, image->At(1, 1), 6)) << Hex(image->At(1, 1));
    }
}

TEST_F(CaptionLookFixture, CaptionButtonTextFollowsCaptionAndState)
{
    auto strip = Make(0, 0);
    // Attached with neither child nor owner, before the text drawing is checked.
    strip->AttachPopupChild(nullptr, nullptr);
    CXTPCaptionButton& button = strip->GetCaptionButton();
    auto* theme = dynamic_cast<CXTPCaptionButtonTheme*>(button.GetTheme());
    ASSERT_NE(nullptr, theme);

    // The caption's text over the button, in the caption's text colour while idle.
    DibCanvas canvas(160, 24);
    // Drawn into a separate canvas, so the only text-colour pixels must come from this call.
    theme->DrawCaptionButtonText(CDC::FromHandle(canvas.DC()), &button);
    EXPECT_GT(canvas.Count(kText), 5);

    EXPECT_EQ(Hex(kText), Hex(theme->GetTextColor(&button)));
    // Pressed, the text switches to the system button text colour.
    button.SendMessage(BM_SETSTATE, 1, 0);
    EXPECT_EQ(Hex(Colour(COLOR_BTNTEXT)), Hex(theme->GetTextColor(&button)));
    // Released before disabling, so only the disabled case decides the next colour.
    button.SendMessage(BM_SETSTATE, 0, 0);
    button.EnableWindow(FALSE);
    EXPECT_EQ(Hex(Colour(COLOR_GRAYTEXT)), Hex(theme->GetTextColor(&button)));

    // A close-mode caption has no text button to write on.
    auto closing = Make(CPS_XTP_CLOSE, 0);
    DibCanvas empty(160, 24);
    theme->DrawCaptionButtonText(CDC::FromHandle(empty.DC()), &closing->GetCaptionButton());
    // All 160 x 24 = 3840 pixels must still be white, i.e. nothing was drawn.
    EXPECT_EQ(160 * 24, empty.Count(RGB(255, 255, 255)));
}

TEST_F(CaptionFixture, UpdateCaptionNowGivesTheButtonTheNewTextAndPlace)
{
    MakePinCaption();
    // The null second argument changes only the text.
    caption->UpdateCaptionNow(L"A longer script caption", nullptr);
    EXPECT_EQ(L"A longer script caption", std::wstring(caption->GetCaptionText()));
    HWND button = caption->GetCaptionButton().GetSafeHwnd();
    EXPECT_EQ(L"A longer script caption", testsupport::WindowText(button));
    // The button is moved to the text rectangle computed for the new, longer text.
    EXPECT_EQ(caption->CalcTextRect(), WindowRectIn(button, caption->GetSafeHwnd()));
}
