// The ribbon as part of its frame: on a skinned frame its caption strip is the only caption (its
// buttons run the frame), answers the frame's hit codes (sizing band, system menu, caption), passes
// double clicks to the frame and a real drag of it moves the frame; the caption area after the
// quick-access toolbar and the title's box, off what stands left of its space; the sizing cursor
// comes from the frame; the top dock bar holding the ribbon lets hit tests through, and its size
// refreshes the frame-skin hook; a press on the selected tab, and a double click on a tab that
// minimises nothing, are the toolbar's; a right-button release asks the site, then the
// control, then opens the context menu for the right control; the tab strip as an accessibility
// client sees it; separators before controls that begin a group; the customize frame; and the
// system popup's background and the painter's icons in pixels.

#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPDockBar.h"
#include "toolkit/commandbars/XTPFrameSkinHook.h"
#include "toolkit/commandbars/XTPFrameSkinWindowHook.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/commandbars/XTPToolBar.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonControls.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/ribbon/XTPRibbonPaintManager.h"
#include "toolkit/ribbon/XTPRibbonSystemButton.h"
#include "toolkit/ribbon/XTPRibbonTab.h"
#include "toolkit/themes/XTPFramePaintManager.h"
#include "toolkit/themes/XTPPaintManager.h"
#include "toolkit/themes/XTPResourceTheme.h"

#include "RibbonSkinSupport.h"
#include "RibbonTestFrame.h"
#include "tests/support/DibCanvas.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <commctrl.h>
#include <windowsx.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using testsupport::DibCanvas;

namespace {

// Asks a frame for its system menu (what the caption strip sends instead of the system's caption).
constexpr UINT kPopupSystemMenu = 0x313;

// A ribbon that records for which controls the context menu was asked.
class CRecordingRibbonBar : public CXTPRibbonBar {
public:
    std::vector<CXTPControl*> contextMenus;
    CXTPPopupBar* CreateContextMenu(CXTPControl* control) override
    {
        contextMenus.push_back(control);
        return nullptr;
    }
};

// Answers chosen messages of a window before its own procedure (the rest pass through) and counts
// what it answered.
class MessageAnswerer {
public:
    MessageAnswerer(HWND window, std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)> answer)
        : m_window(window), m_answer(std::move(answer))
    {
        m_subclassed = ::SetWindowSubclass(window, Procedure, 1, reinterpret_cast<DWORD_PTR>(this)) != FALSE;
    }
    ~MessageAnswerer()
    {
        if (m_subclassed && ::IsWindow(m_window))
            ::RemoveWindowSubclass(m_window, Procedure, 1);
    }
    MessageAnswerer(const MessageAnswerer&) = delete;
    MessageAnswerer& operator=(const MessageAnswerer&) = delete;
    bool Subclassed() const { return m_subclassed; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                      DWORD_PTR self)
    {
        LRESULT result = 0;
        if (reinterpret_cast<MessageAnswerer*>(self)->m_answer(message, wParam, lParam, result))
            return result;
        return ::DefSubclassProc(window, message, wParam, lParam);
    }
    HWND m_window;
    std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)> m_answer;
    bool m_subclassed = false;
};

class RibbonFrameGuiTest : public RibbonFrameTest {
protected:
    void SetUp() override
    {
        makeRibbon = [] { return new CRecordingRibbonBar; };
        MakeFrame(1000, 600);
        ASSERT_TRUE(LoadTestRibbonState(ribbon)) << "fixtures/ribbon-state.xml";
        ribbon->SetSelectedTab(ribbon->GetTab(0));
        Relayout();
    }

    CRecordingRibbonBar* Recording() const { return static_cast<CRecordingRibbonBar*>(ribbon); }

    // The frame skinned by the frame-skin hook on theme 5, handed to the ribbon (which owns it).
    void SkinFrame()
    {
        auto* hook = new CXTPFrameSkinWindowHook(frame, frame->GetCommandBars());
        ASSERT_TRUE(hook->Install());
        ribbon->SetFrameHook(hook);
        Relayout();
        ribbon->CalcDockedSize(FrameClientWidth(), xtpLayoutCommit | xtpLayoutHorz);
        testsupport::PumpPending();
        ASSERT_FALSE(ribbon->GetCaptionRect().IsRectEmpty());
    }

    int FrameClientWidth() const
    {
        CRect client;
        frame->GetClientRect(&client);
        return client.Width();
    }

    // The title's box as the caption lays it out before it moves it anywhere: the title's width in
    // the frame's caption font + 20 (at most the width kept for the title), centred in the caption.
    CRect CentredTitleBox(const CString& title) const
    {
        CFont* font = ribbon->ResolvePaintManager()->GetFramePaintManager()->GetCaptionFont();
        HDC screen = ::GetDC(nullptr);
        const HGDIOBJ old = ::SelectObject(screen, font->GetSafeHandle());
        SIZE extent{};
        ::GetTextExtentPoint32W(screen, title, title.GetLength(), &extent);
        ::SelectObject(screen, old);
        ::ReleaseDC(nullptr, screen);
        const CRect area = ribbon->GetCaptionClientRect();
        const int width = std::min<int>(extent.cx + 20, area.Width());
        const int left = ribbon->GetCaptionRect().CenterPoint().x - width / 2;
        return CRect(left, area.top, left + width, area.bottom);
    }

    // Gives the frame a title whose centred box (CentredTitleBox) starts at from or after it and
    // before to, and lays the ribbon out; false when no length of title does. The context tabs
    // become plain ones first: the title gives way to their headers, wherever it was placed.
    bool SetTitleStartingBetween(int from, int to, CRect& box)
    {
        for (int i = 0; i < ribbon->GetTabCount(); i++)
            ribbon->GetTab(i)->SetContextTab(0, L"");
        ribbon->CalcDockedSize(FrameClientWidth(), xtpLayoutCommit | xtpLayoutHorz);
        if (ribbon->GetContextHeaders()->GetCount() != 0)
            return false;
        CString title = L"Title ";
        for (int letters = 0; letters < 400; ++letters, title += L'a') {
            box = CentredTitleBox(title);
            if (box.left >= from && box.left < to) {
                frame->SetWindowTextW(title);
                ribbon->CalcDockedSize(FrameClientWidth(), xtpLayoutCommit | xtpLayoutHorz);
                return ribbon->GetLayoutTitle() == title;
            }
        }
        return false;
    }

    // A point of the caption strip at height y that lies on no control and no context header,
    // searched from the right of the space left for the title.
    CPoint FreeCaptionPoint(int y) const
    {
        const CRect area = ribbon->GetCaptionClientRect();
        for (int x = area.right - 4; x > area.left; x -= 4) {
            const CPoint point(x, y);
            if (!ribbon->GetControls()->HitTest(point) && !ribbon->GetContextHeaders()->HitTest(point))
                return point;
        }
        return CPoint(-1, -1);
    }

    POINT ScreenOf(CPoint client) const
    {
        ribbon->ClientToScreen(&client);
        return POINT{client.x, client.y};
    }
};

// On a skinned frame the caption strip is the frame's caption: a sizing band at its top (not
// when maximised), the system-menu corner, the caption elsewhere, and nothing on its controls or
// outside it. Maximised, no point of the strip gives a sizing code.
TEST_F(RibbonFrameGuiTest, CaptionHitCodesOnASkinnedFrame)
{
    ASSERT_EQ(0, ribbon->HitTestCaption(ribbon->GetCaptionRect().CenterPoint())) << "no hook, no caption codes";
    SkinFrame();
    struct Row {
        const char* what;
        std::function<CPoint()> point;
        int normal;
        int maximised;
    };
    const Row rows[] = {
        {"top band", [&] { return FreeCaptionPoint(ribbon->GetCaptionRect().top + 2); }, HTTOP, HTCAPTION},
        {"caption", [&] { return FreeCaptionPoint(ribbon->GetCaptionRect().CenterPoint().y); }, HTCAPTION,
         HTCAPTION},
        {"system menu corner", [&] { return CPoint(3, ribbon->GetCaptionRect().CenterPoint().y); }, HTSYSMENU,
         HTSYSMENU},
        {"quick-access customize button", [&] { return ribbon->GetControlQuickAccess()->GetRect().CenterPoint(); }, 0,
         0},
        {"tab row beside the tabs",
         [&] { return CPoint(ribbon->GetGroupsRect().right - 20, ribbon->GetTabControlRect().CenterPoint().y); }, 0,
         0},
        {"groups", [&] { return ribbon->GetGroupsRect().CenterPoint(); }, 0, 0},
    };
    for (const bool maximised : {false, true}) {
        if (maximised) {
            frame->ShowWindow(SW_MAXIMIZE);
            Relayout();
            ribbon->CalcDockedSize(FrameClientWidth(), xtpLayoutCommit | xtpLayoutHorz);
        }
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << row.what << (maximised ? ", maximised" : ""));
            const CPoint point = row.point();
            ASSERT_NE(CPoint(-1, -1), point);
            EXPECT_EQ(maximised ? row.maximised : row.normal, ribbon->HitTestCaption(point));
        }
        if (maximised) {
            const CRect caption = ribbon->GetCaptionRect();
            for (int y = caption.top; y < caption.bottom; y++)
                for (int x = caption.left; x < caption.right; x += 7) {
                    const int code = ribbon->HitTestCaption(CPoint(x, y));
                    ASSERT_FALSE(code >= HTLEFT && code <= HTBOTTOMRIGHT) << x << "," << y << ": " << code;
                }
        }
    }
}

// The ribbon's caption button of a command id, or null.
CXTPControl* CaptionButton(CXTPRibbonBar* bar, int id)
{
    for (int i = 0; i < bar->GetControlCount(); i++) {
        CXTPControl* control = bar->GetControl(i);
        if (control->GetID() == id && dynamic_cast<CXTPRibbonBarControlCaptionButton*>(control))
            return control;
    }
    return nullptr;
}

// A skinned frame with a ribbon shows one caption, the ribbon's: the frame keeps only its border
// above the client area and draws no caption buttons of its own; the ribbon's strip (as high as
// the painter's caption, raised to the quick-access row) is drawn from the frame's top edge down
// to the tab row, in the skin's caption image. The strip's caption buttons run the frame under
// real clicks.
TEST_F(RibbonFrameGuiTest, SkinnedFrameShowsTheRibbonsCaptionOnlyWithWorkingButtons)
{
    RibbonSkinScope skin(TRUE);
    CXTPRibbonPaintManager* painter = ribbon->GetOwnerPaintManager();
    ASSERT_NE(nullptr, painter);
    painter->RefreshMetrics();
    SkinFrame();
    ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
    testsupport::PumpPending();
    CXTPFrameSkinHook* hook = ribbon->GetFrameHook();
    ASSERT_NE(nullptr, hook);
    const int border = hook->GetFrameBorder();
    ASSERT_GT(border, 0);

    // What the ribbon's caption is as tall as: the frame caption of the painter (the system caption
    // + 1, at least 18), raised to the quick-access row and the tab row less 2.
    const int controlHeight = painter->GetControlHeight();
    const int tabsHeight = controlHeight + 2 > 22 ? controlHeight + 2 : 23;
    const int captionHeight = std::max(std::max(::GetSystemMetrics(SM_CYCAPTION) + 1, 18),
                                       std::max(ribbon->GetQuickAccessHeight(), tabsHeight - 2));
    EXPECT_FALSE(hook->IsCaptionStandard());
    EXPECT_EQ(captionHeight, ribbon->GetCaptionHeight());
    EXPECT_EQ(captionHeight + border, hook->GetCaptionHeight());
    EXPECT_TRUE(hook->GetCaptionButtons().empty()) << "the frame's own caption buttons";

    auto clientTop = [&] {
        CRect window;
        frame->GetWindowRect(&window);
        CPoint origin(0, 0);
        frame->ClientToScreen(&origin);
        return origin.y - window.top;
    };
    EXPECT_EQ(border, clientTop()) << "a caption of the frame's own above the client area";
    CRect bar;
    ribbon->GetWindowRect(&bar);
    CRect window;
    frame->GetWindowRect(&window);
    EXPECT_EQ(window.top + border, bar.top);

    // One caption in pixels: from the frame's top edge the caption image down to the tab row, then
    // the ribbon face of the tab row. The skin has a flat frame: the outer columns beside the
    // caption are the frame's edges, in its outermost border colour (which the test skin leaves
    // unset: it is given here).
    CXTPFramePaintManager* framePainter = ribbon->ResolvePaintManager()->GetFramePaintManager();
    ASSERT_NE(nullptr, framePainter);
    ASSERT_NE(0, framePainter->m_nFlatFrame);
    constexpr COLORREF kEdge = RGB(240, 16, 120);
    framePainter->m_clrActiveBorder[0] = kEdge;
    ::RedrawWindow(frame->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    testsupport::PumpPending();
    const CPoint free = FreeCaptionPoint(ribbon->GetCaptionRect().CenterPoint().y);
    ASSERT_NE(CPoint(-1, -1), free);
    const int x = free.x + border;    // in window coordinates
    const testsupport::RgbImage shot = testsupport::CaptureScreen(window);
    ASSERT_FALSE(shot.IsEmpty());
    const int tabRow = border + captionHeight;
    EXPECT_TRUE(testsupport::RegionIs(shot, RECT{x, 0, x + 1, tabRow}, RibbonSkinColor(kSkinFrameTopCenter, 0)))
        << "at y 0: " << std::hex << shot.At(x, 0) << ", at y " << std::dec << tabRow - 1 << ": " << std::hex
        << shot.At(x, tabRow - 1);
    const int beside = ribbon->GetGroupsRect().right - 20 + border;
    EXPECT_EQ(kSkinRibbonFace, shot.At(beside, tabRow + 2))
        << "the tab row right below the caption; on screen there: "
        << testsupport::DescribeWindow(::WindowFromPoint(POINT{window.left + beside, window.top + tabRow + 2}));
    // (the frame's region leaves the outer columns out of the top four rows: its rounded corners)
    EXPECT_TRUE(testsupport::RegionIs(shot, RECT{0, 4, 1, tabRow}, kEdge)) << "left edge: " << std::hex << shot.At(0, 5);
    EXPECT_TRUE(testsupport::RegionIs(shot, RECT{window.Width() - 1, 4, window.Width(), tabRow}, kEdge))
        << "right edge: " << std::hex << shot.At(window.Width() - 1, 5);
    framePainter->RefreshMetrics();

    // The caption buttons under real clicks.
    auto click = [&](int id) {
        CXTPControl* button = CaptionButton(ribbon, id);
        if (!button || !button->IsVisible())
            return false;
        return testsupport::ClickAt(ScreenOf(button->GetRect().CenterPoint()));
    };
    const HWND frameWindow = frame->GetSafeHwnd();
    ASSERT_TRUE(click(SC_MAXIMIZE));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return ::IsZoomed(frameWindow) != FALSE; }));
    ASSERT_TRUE(testsupport::PumpUntil([&] {
        CXTPControl* restore = CaptionButton(ribbon, SC_RESTORE);
        return restore && restore->IsVisible() && !CaptionButton(ribbon, SC_MAXIMIZE);
    }));
    EXPECT_EQ(border, clientTop()) << "maximised";
    ASSERT_TRUE(click(SC_RESTORE));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !::IsZoomed(frameWindow) && CaptionButton(ribbon, SC_MAXIMIZE); }));
    ASSERT_TRUE(click(SC_MINIMIZE));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return ::IsIconic(frameWindow) != FALSE; }));
    frame->ShowWindow(SW_RESTORE);
    ASSERT_TRUE(testsupport::BringToForeground(frameWindow));
    Relayout();

    // A hidden ribbon gives the caption back: the frame's own, with its own buttons.
    ribbon->SetVisible(FALSE);
    Relayout();
    EXPECT_TRUE(hook->IsCaptionStandard());
    EXPECT_EQ(hook->GetCaptionHeight(), clientTop()) << "hidden ribbon";
    EXPECT_EQ(framePainter->GetCaptionHeight() + border, hook->GetCaptionHeight());
    EXPECT_FALSE(hook->GetCaptionButtons().empty());
    ribbon->SetVisible(TRUE);
    Relayout();
    EXPECT_FALSE(hook->IsCaptionStandard());
    EXPECT_EQ(border, clientTop()) << "shown again";
    EXPECT_TRUE(hook->GetCaptionButtons().empty());

    std::vector<WPARAM> closes;
    MessageAnswerer answerer(frameWindow, [&](UINT message, WPARAM wParam, LPARAM, LRESULT&) {
        // (kept from closing: the fixture ends the frame)
        if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
            closes.push_back(wParam);
            return true;
        }
        return false;
    });
    ASSERT_TRUE(answerer.Subclassed());
    ASSERT_TRUE(click(SC_CLOSE));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !closes.empty(); }));
}

// The top dock bar that holds the ribbon lets hit tests through to the frame where no bar covers
// it; the bottom dock bar is hit itself.
TEST_F(RibbonFrameGuiTest, TopDockBarHoldingTheRibbonLetsHitTestsThrough)
{
    CXTPCommandBars* commandBars = frame->GetCommandBars();
    for (const int side : {xtpBarTop, xtpBarBottom}) {
        CXTPToolBar* bar = commandBars->CreateToolBar(side == xtpBarTop ? L"Top" : L"Bottom", side);
        ASSERT_NE(nullptr, bar);
        bar->GetControls()->Add(xtpControlButton, ID_RIBBON_SMALL_FIRST + 70 + side);
    }
    Relayout();
    struct Row {
        const char* what;
        int side;
        LRESULT code;
        bool frameBelow;
    } rows[] = {
        {"top, with the ribbon", xtpBarTop, HTTRANSPARENT, true},
        {"bottom", xtpBarBottom, HTCLIENT, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CXTPDockBar* dockBar = commandBars->GetDockBar(row.side);
        ASSERT_NE(nullptr, dockBar);
        CRect dock;
        dockBar->GetWindowRect(&dock);
        // A point of the dock bar right of the last bar of its last row.
        CRect last;
        for (int i = 0; i < commandBars->GetCount(); i++) {
            CXTPToolBar* bar = commandBars->GetAt(i);
            if (!bar->GetSafeHwnd() || ::GetParent(bar->GetSafeHwnd()) != dockBar->GetSafeHwnd() ||
                !::IsWindowVisible(bar->GetSafeHwnd()))
                continue;
            CRect rect;
            bar->GetWindowRect(&rect);
            if (rect.bottom > last.bottom || (rect.bottom == last.bottom && rect.right > last.right))
                last = rect;
        }
        ASSERT_FALSE(last.IsRectEmpty());
        const POINT point{last.right + 20, last.CenterPoint().y};
        ASSERT_TRUE(dock.PtInRect(point));
        EXPECT_EQ(row.code, ::SendMessageW(dockBar->GetSafeHwnd(), WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y)));
        const HWND under = ::WindowFromPoint(point);
        EXPECT_EQ(row.frameBelow ? frame->GetSafeHwnd() : dockBar->GetSafeHwnd(), under)
            << "at " << point.x << "," << point.y << ": " << testsupport::DescribeWindow(under);
    }
}

// A resized top dock bar refreshes the command bars' frame-skin hook while it is active: the
// frame's region is made again. The bottom dock bar's size, and an inactive hook, do not.
class CRegionCountingHook : public CXTPFrameSkinHook {
public:
    using CXTPFrameSkinHook::CXTPFrameSkinHook;
    mutable int regions = 0;

protected:
    HRGN CalcFrameRegion(CSize) const override
    {
        ++regions;
        return nullptr;
    }
};

TEST_F(RibbonFrameGuiTest, ResizedTopDockBarRefreshesTheActiveFrameHook)
{
    CXTPCommandBars* commandBars = frame->GetCommandBars();
    auto* hook = new CRegionCountingHook(frame, commandBars);
    commandBars->SetFrameHook(hook);    // owned by the command bars
    ASSERT_TRUE(commandBars->IsFrameHookActive());
    CXTPToolBar* bottom = nullptr;
    CXTPToolBar* top = nullptr;
    struct Row {
        const char* what;
        std::function<void()> act;
        bool refreshed;
    } rows[] = {
        {"a toolbar docked at the bottom",
         [&] {
             bottom = commandBars->CreateToolBar(L"Bottom", xtpBarBottom);
             bottom->GetControls()->Add(xtpControlButton, ID_RIBBON_SMALL_FIRST + 75);
         },
         false},
        {"a toolbar docked at the top",
         [&] {
             top = commandBars->CreateToolBar(L"Top", xtpBarTop);
             top->GetControls()->Add(xtpControlButton, ID_RIBBON_SMALL_FIRST + 76);
         },
         true},
        {"the top toolbar hidden, hook inactive",
         [&] {
             hook->SetActive(FALSE);
             top->SetVisible(FALSE);
         },
         false},
        {"the top toolbar shown, hook active",
         [&] {
             hook->SetActive(TRUE);
             top->SetVisible(TRUE);
         },
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int before = hook->regions;
        row.act();
        Relayout();
        EXPECT_EQ(row.refreshed, hook->regions > before) << hook->regions - before;
    }
    commandBars->SetFrameHook(nullptr);
}

// Double clicks on the caption strip are the frame's own: on the caption it maximises, on the
// system-menu corner it closes (as on a caption's icon).
TEST_F(RibbonFrameGuiTest, DoubleClicksOnTheCaptionStripAreTheFramesOwn)
{
    SkinFrame();
    ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
    std::vector<WPARAM> doubleClicks;
    std::vector<WPARAM> commands;
    MessageAnswerer answerer(frame->GetSafeHwnd(), [&](UINT message, WPARAM wParam, LPARAM, LRESULT&) {
        if (message == WM_NCLBUTTONDBLCLK)
            doubleClicks.push_back(wParam);    // (passed on: the frame's own handling decides)
        if (message == WM_SYSCOMMAND) {
            // (the first press on the caption starts a move: eaten, as the rest, so that the frame
            // is neither moved, maximised nor closed; the fixture ends it)
            if ((wParam & 0xFFF0) != SC_MOVE)
                commands.push_back(wParam & 0xFFF0);
            return true;
        }
        return message == kPopupSystemMenu;    // the first press's system menu would hold the test
    });
    ASSERT_TRUE(answerer.Subclassed());
    const CRect caption = ribbon->GetCaptionRect();
    struct Row {
        const char* what;
        CPoint point;
        int code;
        WPARAM command;
    } rows[] = {
        {"caption", FreeCaptionPoint(caption.CenterPoint().y), HTCAPTION, SC_MAXIMIZE},
        {"system-menu corner", CPoint(3, caption.CenterPoint().y), HTSYSMENU, SC_CLOSE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(row.code, ribbon->HitTestCaption(row.point));
        doubleClicks.clear();
        commands.clear();
        ASSERT_TRUE(testsupport::ClickAt(ScreenOf(row.point)));
        ASSERT_TRUE(testsupport::ClickAt(ScreenOf(row.point)));
        // (the rows' points lie far apart: the next row's first click starts no double click)
        EXPECT_TRUE(testsupport::PumpUntil([&] { return !commands.empty(); }));
        testsupport::PumpPending();
        EXPECT_EQ(std::vector<WPARAM>{static_cast<WPARAM>(row.code)}, doubleClicks);
        EXPECT_EQ(std::vector<WPARAM>{row.command}, commands);
    }
}

// The caption area of a skinned frame: the quick-access band ends at its last command, the space
// left for the title starts after it by the customize button's width + 2, and the title's box is
// its width in the frame's caption font + 20, centred.
TEST_F(RibbonFrameGuiTest, CaptionAreaAfterTheQuickAccessToolbarAndTitleInTheCaptionFont)
{
    SkinFrame();
    frame->SetWindowTextW(L"Wide Window Title WWWW");
    Relayout();
    ribbon->CalcDockedSize(FrameClientWidth(), xtpLayoutCommit | xtpLayoutHorz);
    CXTPControls* commands = ribbon->GetQuickAccessControls();
    CXTPControl* lastCommand = nullptr;
    for (int i = 0; i < commands->GetCount(); i++)
        if (commands->GetAt(i)->IsVisible())
            lastCommand = commands->GetAt(i);
    ASSERT_NE(nullptr, lastCommand);
    CXTPControl* customize = ribbon->GetControlQuickAccess();
    ASSERT_TRUE(customize->IsVisible()) << "all commands fit: the customize button shows";
    EXPECT_EQ(lastCommand->GetRect().right, ribbon->GetQuickAccessRect().right);
    const CRect area = ribbon->GetCaptionClientRect();
    EXPECT_EQ(lastCommand->GetRect().right + customize->GetRect().Width() + 2, area.left);

    CFont* font = ribbon->ResolvePaintManager()->GetFramePaintManager()->GetCaptionFont();
    ASSERT_NE(nullptr, font->GetSafeHandle());
    const wchar_t* title = L"Wide Window Title WWWW";
    HDC screen = ::GetDC(nullptr);
    const HGDIOBJ old = ::SelectObject(screen, font->GetSafeHandle());
    SIZE extent{};
    ::GetTextExtentPoint32W(screen, title, lstrlenW(title), &extent);
    ::SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
    const CRect text = ribbon->GetCaptionTextRect();
    ASSERT_LT(extent.cx + 20, area.Width()) << "the title fits";
    EXPECT_EQ(extent.cx + 20, text.Width());
    EXPECT_EQ(ribbon->GetCaptionRect().CenterPoint().x - (extent.cx + 20) / 2, text.left);
}

// After a quick-access toolbar above the ribbon its customize button stands left of the space kept
// for the title (12 pixels after the last command, reaching 10 pixels into the space). A title is
// drawn 10 pixels into its box (its width + 20): one whose centred box would start left of the
// space, though clear of the band of commands, is centred in the space instead, so that its text
// starts no further left than the button's right edge.
TEST_F(RibbonFrameGuiTest, ATitleIsNeverDrawnOverTheCustomizeButton)
{
    SkinFrame();
    CXTPControl* customize = ribbon->GetControlQuickAccess();
    ASSERT_TRUE(customize->IsVisible());
    const CRect button = customize->GetRect();
    const CRect band = ribbon->GetQuickAccessRect();
    const CRect area = ribbon->GetCaptionClientRect();
    ASSERT_LE(band.right, button.left);
    CRect box;
    // (a box starting there has its text start over the button)
    ASSERT_TRUE(SetTitleStartingBetween(band.right, button.right - 10, box))
        << "band ends at " << band.right << ", button " << button.left << ".." << button.right;
    const CRect text = ribbon->GetCaptionTextRect();
    EXPECT_GE(text.left + 10, button.right) << "the title's text starts over the customize button (" << button.left
                                            << ".." << button.right << ")";
    EXPECT_EQ(area.left + (area.Width() - box.Width()) / 2, text.left);
    EXPECT_EQ(box.Width(), text.Width());
}

// Where no button stands left of the space kept for the title, a title centred in the caption that
// starts left of the space, clear of the system button, stays centred: beside a round system button
// with the quick-access toolbar below the ribbon, and with no system button and the toolbar hidden
// (the frame's icon takes less than the 10 pixels before the title's text). The frame has no
// minimise and maximise boxes (and in the second case no system menu, so no caption button): with
// them, a title clipped to the space kept for it could never start left of it.
TEST_F(RibbonFrameGuiTest, ATitleBesideNoButtonStaysCentredInTheCaption)
{
    frame->ModifyStyle(WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0);
    struct Case {
        const char* what;
        std::function<void()> prepare;
        int spaceLeft;
    } cases[] = {
        {"beside a round system button",
         [&] {
             ASSERT_NE(nullptr, ribbon->AddSystemButton(ID_RIBBON_SMALL_FIRST + 90));
             ribbon->SetQuickAccessBelow(TRUE);
             SkinFrame();
         },
         70},
        {"with no system button",
         [&] {
             ribbon->GetControls()->Remove(ribbon->GetSystemButton());
             ASSERT_EQ(nullptr, ribbon->GetSystemButton());
             frame->ModifyStyle(WS_SYSMENU, 0);
             ribbon->SetQuickAccessBelow(FALSE);
             ribbon->ShowQuickAccess(FALSE);
             ribbon->CalcDockedSize(FrameClientWidth(), xtpLayoutCommit | xtpLayoutHorz);
         },
         30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(nullptr, CaptionButton(ribbon, SC_MINIMIZE));
        const int from = ribbon->GetSystemButton() ? ribbon->GetSystemButton()->GetRect().right : 0;
        const CRect area = ribbon->GetCaptionClientRect();
        ASSERT_EQ(c.spaceLeft, area.left);
        CRect box;
        ASSERT_TRUE(SetTitleStartingBetween(from, area.left, box))
            << "from " << from << ", the title's space starts at " << area.left;
        EXPECT_EQ(box, ribbon->GetCaptionTextRect());
    }
}

// A press on another tab is the tab strip's (the tab is selected); a press on the selected tab
// goes to the toolbar's handling, where the strip control is pressed and runs as a button does:
// its command (9604) reaches the site.
TEST_F(RibbonFrameGuiTest, PressOnTheSelectedTabGoesToTheToolbarsHandling)
{
    ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
    ribbon->CalcDockedSize(FrameClientWidth(), xtpLayoutCommit | xtpLayoutHorz);
    testsupport::PumpPending();
    const UINT stripId = static_cast<UINT>(ribbon->GetControlTab()->GetID());
    ASSERT_EQ(9604u, stripId);
    auto stripCommands = [&] {
        return std::count(frame->commands.begin(), frame->commands.end(), stripId);
    };
    // (the two presses on one tab lie too far apart to make a double click, which would minimise)
    struct Row {
        const char* what;
        int tab;
        int dx;
        std::ptrdiff_t commands;
    } rows[] = {
        {"another tab", 1, -8, 0},
        {"the selected tab", 1, 8, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        frame->commands.clear();
        const int changed = frame->changedNotifications;
        const bool selectsAnother = ribbon->GetSelectedTab() != ribbon->GetTab(row.tab);
        const CPoint centre = ribbon->GetTab(row.tab)->GetRect().CenterPoint();
        ASSERT_TRUE(testsupport::ClickAt(ScreenOf(CPoint(centre.x + row.dx, centre.y))));
        if (selectsAnother)
            ASSERT_TRUE(testsupport::PumpUntil([&] { return ribbon->GetSelectedTab() == ribbon->GetTab(row.tab); }));
        else
            EXPECT_TRUE(testsupport::PumpUntil([&] { return stripCommands() > 0; }));
        testsupport::PumpPending();
        EXPECT_EQ(row.commands, stripCommands());
        EXPECT_EQ(ribbon->GetTab(row.tab), ribbon->GetSelectedTab());
        EXPECT_EQ(selectsAnother ? changed + 1 : changed, frame->changedNotifications);
        EXPECT_FALSE(ribbon->IsMinimized());
    }
}

// A double click on the selected tab of a ribbon that may not be minimised is the toolbar's as a
// press there is: each of its two clicks presses the strip control, whose command (9604) reaches
// the site once for each, and the ribbon stays as it was.
TEST_F(RibbonFrameGuiTest, DoubleClickOnATabThatMinimisesNothingIsTheToolbars)
{
    ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
    ribbon->AllowMinimize(FALSE);
    ribbon->CalcDockedSize(FrameClientWidth(), xtpLayoutCommit | xtpLayoutHorz);
    testsupport::PumpPending();
    const UINT stripId = static_cast<UINT>(ribbon->GetControlTab()->GetID());
    auto stripCommands = [&] {
        return std::count(frame->commands.begin(), frame->commands.end(), stripId);
    };
    frame->commands.clear();
    CXTPRibbonTab* selected = ribbon->GetSelectedTab();
    ASSERT_NE(nullptr, selected);
    const POINT point = ScreenOf(selected->GetRect().CenterPoint());
    ASSERT_TRUE(testsupport::ClickAt(point));
    ASSERT_TRUE(testsupport::ClickAt(point));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return stripCommands() >= 2; }));
    testsupport::PumpPending();
    EXPECT_EQ(2, stripCommands());
    EXPECT_EQ(selected, ribbon->GetSelectedTab());
    EXPECT_FALSE(ribbon->IsMinimized());
}

// A skinned window that is a maximised child window has no minimise, maximise or restore button
// in the caption strip, but keeps its close button while it has a system menu.
TEST_F(RibbonFrameGuiTest, AMaximisedChildWindowsCaptionKeepsOnlyTheCloseButton)
{
    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, AfxRegisterWndClass(0), L"Child",
                               WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
                                   WS_MAXIMIZE,
                               0, 0, 300, 200, frame->GetSafeHwnd(), nullptr));
    auto* hook = new CXTPFrameSkinWindowHook(&child, frame->GetCommandBars());
    ASSERT_TRUE(hook->Install());
    ribbon->SetFrameHook(hook);
    ribbon->CalcDockedSize(FrameClientWidth(), xtpLayoutCommit | xtpLayoutHorz);
    testsupport::PumpPending();
    EXPECT_NE(nullptr, CaptionButton(ribbon, SC_CLOSE)) << "the close button went with the boxes";
    EXPECT_EQ(nullptr, CaptionButton(ribbon, SC_MINIMIZE));
    EXPECT_EQ(nullptr, CaptionButton(ribbon, SC_MAXIMIZE));
    EXPECT_EQ(nullptr, CaptionButton(ribbon, SC_RESTORE));
    ribbon->SetFrameHook(nullptr);
    child.DestroyWindow();
}

// Showing or hiding the bar's window makes the skinned frame compute its frame again; a show
// that changes nothing does not.
TEST_F(RibbonFrameGuiTest, ShowingOrHidingTheRibbonRecalculatesTheSkinnedFrame)
{
    SkinFrame();
    testsupport::MessageRecorder recorder(frame->GetSafeHwnd(), {WM_NCCALCSIZE});
    struct Row {
        const char* what;
        int show;
        bool recalculates;
    } rows[] = {
        {"hide", SW_HIDE, true},
        {"hide again", SW_HIDE, false},
        {"show", SW_SHOWNA, true},
        {"show again", SW_SHOWNA, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        recorder.Clear();
        ribbon->ShowWindow(row.show);
        EXPECT_EQ(row.recalculates, recorder.Contains(WM_NCCALCSIZE));
    }
}

// Over the sizing band the frame's sizing cursor shows; a real drag of the caption strip moves
// the frame by the distance dragged.
TEST_F(RibbonFrameGuiTest, CaptionStripSizesAndMovesTheFrame)
{
    SkinFrame();
    ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));

    const CPoint band = FreeCaptionPoint(ribbon->GetCaptionRect().top + 2);
    ASSERT_EQ(HTTOP, ribbon->HitTestCaption(band));
    ASSERT_TRUE(testsupport::MovePointerTo(ScreenOf(band)));
    ::SetCursor(nullptr);
    ::SendMessageW(ribbon->GetSafeHwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(ribbon->GetSafeHwnd()),
                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_SIZENS)), ::GetCursor());

    CRect before;
    frame->GetWindowRect(&before);
    const CPoint grip = FreeCaptionPoint(ribbon->GetCaptionRect().CenterPoint().y);
    ASSERT_EQ(HTCAPTION, ribbon->HitTestCaption(grip));
    const POINT start = ScreenOf(grip);
    const POINT end{start.x + 60, start.y + 40};
    ASSERT_TRUE(testsupport::MovePointerTo(start));
    ASSERT_TRUE(testsupport::HoldLeftButtonWhile(frame->GetSafeHwnd(), [&] {
        // Two steps: the system's move loop starts on the first motion and follows the second.
        const POINT half{start.x + 30, start.y + 20};
        testsupport::WaitWithPointerAt(half, [&] { return true; });
        testsupport::WaitWithPointerAt(end, [&] {
            CRect now;
            ::GetWindowRect(frame->GetSafeHwnd(), &now);
            return now.left == before.left + 60 && now.top == before.top + 40;
        });
    }));
    EXPECT_TRUE(testsupport::PumpUntil([&] {
        CRect now;
        frame->GetWindowRect(&now);
        return now.TopLeft() == CPoint(before.left + 60, before.top + 40);
    }));
    CRect after;
    frame->GetWindowRect(&after);
    EXPECT_EQ(before.Size(), after.Size());
}

// A real press on the system-menu corner of the caption strip asks the frame for its system menu
// (0x313) at the strip's bottom-left corner, as a press on a caption's icon opens it below the
// caption; the frame gets no non-client press of its own for it.
TEST_F(RibbonFrameGuiTest, PressOnTheSystemMenuCornerOpensTheMenuBelowTheCaption)
{
    SkinFrame();
    ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
    std::vector<POINT> systemMenus;
    std::vector<WPARAM> nonClientPresses;
    MessageAnswerer answerer(frame->GetSafeHwnd(), [&](UINT message, WPARAM wParam, LPARAM lParam, LRESULT&) {
        // Both are eaten: the system menu's own loop would hold the test.
        if (message == kPopupSystemMenu) {
            systemMenus.push_back(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return true;
        }
        if (message == WM_NCLBUTTONDOWN) {
            nonClientPresses.push_back(wParam);
            return true;
        }
        return false;
    });
    ASSERT_TRUE(answerer.Subclassed());

    const CRect caption = ribbon->GetCaptionRect();
    const CPoint corner(3, caption.CenterPoint().y);
    ASSERT_EQ(HTSYSMENU, ribbon->HitTestCaption(corner));
    ASSERT_TRUE(testsupport::ClickAt(ScreenOf(corner)));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !systemMenus.empty() || !nonClientPresses.empty(); }));
    testsupport::PumpPending();
    ASSERT_EQ(1u, systemMenus.size());
    const POINT expected = ScreenOf(CPoint(caption.left, caption.bottom));
    EXPECT_EQ(expected.x, systemMenus[0].x);
    EXPECT_EQ(expected.y, systemMenus[0].y);
    EXPECT_TRUE(nonClientPresses.empty());
}

// A press on the caption strip ends the tracking of every bar, not only the ribbon's: a toolbar
// driven from the keyboard lets go.
TEST_F(RibbonFrameGuiTest, PressOnTheCaptionEndsTheTrackingOfEveryBar)
{
    SkinFrame();
    CXTPToolBar* other = frame->GetCommandBars()->CreateToolBar(L"Other", xtpBarBottom);
    ASSERT_NE(nullptr, other);
    other->GetControls()->Add(xtpControlButton, ID_RIBBON_SMALL_FIRST + 90)->SetCaption(L"Other");
    frame->RecalcLayout();
    ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
    std::vector<POINT> systemMenus;
    MessageAnswerer answerer(frame->GetSafeHwnd(), [&](UINT message, WPARAM, LPARAM lParam, LRESULT&) {
        // (eaten: the system menu's own loop would hold the test)
        if (message == kPopupSystemMenu) {
            systemMenus.push_back(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return true;
        }
        return false;
    });
    ASSERT_TRUE(answerer.Subclassed());
    ASSERT_TRUE(other->SetTrackingState(1, TRUE, TRUE));
    ASSERT_TRUE(other->IsTrackingMode());

    const CPoint corner(3, ribbon->GetCaptionRect().CenterPoint().y);
    ASSERT_EQ(HTSYSMENU, ribbon->HitTestCaption(corner));
    // First a press that reaches the ribbon alone (sent, as a program drives it: the mouse
    // manager, which ends the tracking for a press it sees elsewhere, does not see it), then a
    // real one.
    ribbon->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(corner.x, corner.y));
    ribbon->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(corner.x, corner.y));
    EXPECT_EQ(1u, systemMenus.size());
    EXPECT_FALSE(other->IsTrackingMode()) << "the toolbar kept tracking";
    ASSERT_TRUE(other->SetTrackingState(1, TRUE, TRUE));
    ASSERT_TRUE(testsupport::ClickAt(ScreenOf(corner)));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return systemMenus.size() == 2u; }));
    EXPECT_FALSE(other->IsTrackingMode()) << "the toolbar kept tracking";
    CXTPCommandBars::EndAllTracking();
}

// A right-button release: on the caption the frame's system menu; on a control the site first
// (10329 with the point and the control: 1 ends it), then the context menu for that control; in a
// group's caption strip the menu of the group's popup button; in the empty tab row the tab strip's.
TEST_F(RibbonFrameGuiTest, RightButtonReleaseAsksTheSiteThenOpensTheContextMenu)
{
    ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
    ribbon->CalcDockedSize(FrameClientWidth(), xtpLayoutCommit | xtpLayoutHorz);
    testsupport::PumpPending();
    LRESULT siteAnswer = 0;
    std::vector<CXTPControl*> askedSite;
    std::vector<POINT> systemMenus;
    // Answers the site's messages. Made again after the frame is skinned, so that the subclass
    // always sits above the skin's and comes off cleanly.
    auto answer = [&](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        if (message == XTPWM_CONTROLRBUTTONUP) {
            askedSite.push_back(reinterpret_cast<CXTPControl*>(lParam));
            EXPECT_NE(0u, wParam) << "the point comes along";
            result = siteAnswer;
            return true;
        }
        if (message == kPopupSystemMenu) {
            systemMenus.push_back(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return true;    // the system menu's own loop would hold the test
        }
        return false;
    };
    auto answerer = std::make_unique<MessageAnswerer>(frame->GetSafeHwnd(), answer);
    ASSERT_TRUE(answerer->Subclassed());

    CXTPRibbonGroups* homeGroups = ribbon->GetTab(0)->GetGroups();
    CXTPRibbonGroup* group = homeGroups->GetAt(homeGroups->GetCount() - 1);
    CXTPControl* control = group->GetAt(group->GetCount() - 1);
    auto rightClick = [&](CPoint client) {
        const size_t menus = Recording()->contextMenus.size();
        const size_t asked = askedSite.size();
        const size_t systems = systemMenus.size();
        EXPECT_TRUE(testsupport::ClickAt(ScreenOf(client), testsupport::MouseButton::Right));
        return testsupport::PumpUntil([&] {
            return Recording()->contextMenus.size() > menus || askedSite.size() > asked ||
                   systemMenus.size() > systems;
        });
    };

    // The site handles it: no menu.
    siteAnswer = 1;
    ASSERT_TRUE(rightClick(control->GetRect().CenterPoint()));
    testsupport::PumpPending();
    ASSERT_EQ(1u, askedSite.size());
    EXPECT_EQ(control, askedSite[0]);
    EXPECT_TRUE(Recording()->contextMenus.empty());

    struct Row {
        const char* what;
        CPoint point;
        CXTPControl* menuFor;
        bool asksSite;
    };
    const CRect caption = group->GetCaptionRect();
    const CRect tabs = ribbon->GetTabControlRect();
    const Row rows[] = {
        {"control", control->GetRect().CenterPoint(), control, true},
        {"group caption", CPoint(caption.left + 3, caption.CenterPoint().y), group->GetControlGroupPopup(), false},
        // (the strip spans the tab row: the site is asked about it as about any control)
        {"tab row", CPoint(ribbon->GetGroupsRect().right - 20, tabs.CenterPoint().y), ribbon->GetControlTab(), true},
    };
    siteAnswer = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(ribbon->GetControls()->HitTest(row.point) && !row.asksSite) << "the point lies on a control";
        const size_t asked = askedSite.size();
        Recording()->contextMenus.clear();
        ASSERT_TRUE(rightClick(row.point));
        ASSERT_TRUE(testsupport::PumpUntil([&] { return !Recording()->contextMenus.empty(); }));
        EXPECT_EQ(row.menuFor, Recording()->contextMenus.back());
        EXPECT_EQ(row.asksSite ? asked + 1 : asked, askedSite.size());
    }

    // On a skinned frame the caption strip gives the frame's system menu at the pointer.
    answerer.reset();
    SkinFrame();
    answerer = std::make_unique<MessageAnswerer>(frame->GetSafeHwnd(), answer);
    ASSERT_TRUE(answerer->Subclassed());
    Recording()->contextMenus.clear();
    const CPoint grip = FreeCaptionPoint(ribbon->GetCaptionRect().CenterPoint().y);
    ASSERT_TRUE(rightClick(grip));
    ASSERT_EQ(1u, systemMenus.size());
    EXPECT_EQ(ScreenOf(grip).x, systemMenus[0].x);
    EXPECT_EQ(ScreenOf(grip).y, systemMenus[0].y);
    EXPECT_TRUE(Recording()->contextMenus.empty());
    answerer.reset();
}

// What an accessibility client reads of the tab strip through oleacc: one child per tab with its
// role, name without the mnemonic, states and screen rectangle; the hit test; the default action
// "Switch" and selecting a tab both switch to it, and the switch raises the focus event for it.
std::vector<LONG> g_ribbonFocusEvents;

void CALLBACK RibbonFocusEventProc(HWINEVENTHOOK, DWORD event, HWND, LONG object, LONG child, DWORD, DWORD)
{
    if (event == EVENT_OBJECT_FOCUS && object == OBJID_CLIENT)
        g_ribbonFocusEvents.push_back(child);
}

VARIANT ChildVariant(long id)
{
    VARIANT child;
    ::VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

TEST_F(RibbonFrameGuiTest, TabStripSeenByAnAccessibilityClient)
{
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    ribbon->CalcDockedSize(FrameClientWidth(), xtpLayoutCommit | xtpLayoutHorz);
    testsupport::PumpPending();
    IAccessible* bar = nullptr;
    ASSERT_EQ(S_OK, ribbon->GetWindowAccessibleObject(ribbon->GetSafeHwnd(), OBJID_CLIENT, __uuidof(IAccessible),
                                                      reinterpret_cast<void**>(&bar)));
    long stripChild = 0;
    for (int i = 0; i < ribbon->GetControlCount(); i++)
        if (ribbon->GetControl(i) == static_cast<CXTPControl*>(ribbon->GetControlTab()))
            stripChild = i + 1;
    ASSERT_GT(stripChild, 0);
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(S_OK, bar->get_accChild(ChildVariant(stripChild), &dispatch));
    ASSERT_NE(nullptr, dispatch);
    IAccessible* strip = nullptr;
    ASSERT_EQ(S_OK, dispatch->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&strip)));
    dispatch->Release();

    long count = 0;
    ASSERT_EQ(S_OK, strip->get_accChildCount(&count));
    EXPECT_EQ(4, count);
    VARIANT value;
    ASSERT_EQ(S_OK, strip->get_accRole(ChildVariant(CHILDID_SELF), &value));
    EXPECT_EQ(ROLE_SYSTEM_PAGETABLIST, value.lVal);
    ASSERT_EQ(S_OK, strip->get_accState(ChildVariant(CHILDID_SELF), &value));
    EXPECT_EQ(STATE_SYSTEM_FOCUSABLE, value.lVal);

    ribbon->GetTab(3)->SetVisible(FALSE);
    struct Row {
        long child;
        const wchar_t* name;
        long state;
    } rows[] = {
        {1, L"Home", STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED},
        {2, L"Insert", STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE},
        {4, L"Layout", STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_INVISIBLE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testsupport::Utf8(row.name));
        ASSERT_EQ(S_OK, strip->get_accRole(ChildVariant(row.child), &value));
        EXPECT_EQ(ROLE_SYSTEM_PAGETAB, value.lVal);
        BSTR name = nullptr;
        ASSERT_EQ(S_OK, strip->get_accName(ChildVariant(row.child), &name));
        EXPECT_STREQ(row.name, name);
        ::SysFreeString(name);
        ASSERT_EQ(S_OK, strip->get_accState(ChildVariant(row.child), &value));
        EXPECT_EQ(row.state, value.lVal);
    }
    ribbon->GetTab(3)->SetVisible(TRUE);
    ribbon->CalcDockedSize(FrameClientWidth(), xtpLayoutCommit | xtpLayoutHorz);

    // Location and hit test agree with the tab's rectangle on screen.
    CRect insert = ribbon->GetTab(1)->GetRect();
    ribbon->ClientToScreen(&insert);
    long left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(S_OK, strip->accLocation(&left, &top, &width, &height, ChildVariant(2)));
    EXPECT_EQ(insert, CRect(left, top, left + width, top + height));
    VARIANT hit;
    ::VariantInit(&hit);
    ASSERT_EQ(S_OK, strip->accHitTest(insert.CenterPoint().x, insert.CenterPoint().y, &hit));
    ASSERT_EQ(VT_I4, hit.vt);
    EXPECT_EQ(2, hit.lVal);
    // A point outside the strip (in the groups area) answers the strip itself.
    CRect groups = ribbon->GetGroupsRect();
    ribbon->ClientToScreen(&groups);
    ::VariantInit(&hit);
    ASSERT_EQ(S_OK, strip->accHitTest(groups.CenterPoint().x, groups.CenterPoint().y, &hit));
    ASSERT_EQ(VT_I4, hit.vt);
    EXPECT_EQ(CHILDID_SELF, hit.lVal);

    // The default action and selection switch tabs, each with a focus event for the new tab.
    g_ribbonFocusEvents.clear();
    HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, RibbonFocusEventProc,
                                           ::GetCurrentProcessId(), ::GetCurrentThreadId(), WINEVENT_OUTOFCONTEXT);
    BSTR action = nullptr;
    ASSERT_EQ(S_OK, strip->get_accDefaultAction(ChildVariant(2), &action));
    EXPECT_STREQ(L"Switch", action);
    ::SysFreeString(action);
    ASSERT_EQ(S_OK, strip->accDoDefaultAction(ChildVariant(2)));
    EXPECT_EQ(ribbon->GetTab(1), ribbon->GetSelectedTab());
    ASSERT_EQ(S_OK, strip->accSelect(SELFLAG_TAKESELECTION, ChildVariant(3)));
    EXPECT_EQ(ribbon->GetTab(2), ribbon->GetSelectedTab());
    ASSERT_NE(nullptr, hook);
    EXPECT_TRUE(testsupport::PumpUntil([] { return g_ribbonFocusEvents.size() >= 2; }));
    EXPECT_EQ((std::vector<LONG>{2, 3}), g_ribbonFocusEvents);
    ::UnhookWinEvent(hook);

    // A hidden ribbon hides the strip: invisible, and no location.
    ribbon->SetVisible(FALSE);
    ASSERT_EQ(S_OK, strip->get_accState(ChildVariant(CHILDID_SELF), &value));
    EXPECT_TRUE(value.lVal & STATE_SYSTEM_INVISIBLE);
    ribbon->SetVisible(TRUE);
    strip->Release();
    bar->Release();
    ::CoUninitialize();
}

// Theme 5 that records the controls it drew a bar separator before.
class CSeparatorRecordingTheme : public CXTPResourceTheme {
public:
    std::vector<CXTPControl*> separators;
    CSize DrawCommandBarSeparator(CDC* dc, CXTPCommandBar* bar, CXTPControl* control, BOOL draw) override
    {
        if (dc && draw)
            separators.push_back(control);
        return CXTPResourceTheme::DrawCommandBarSeparator(dc, bar, control, draw);
    }
};

// Controls that begin a group get the theme's separator before them: outside groups except the
// first control drawn; inside a group except its first control and in grouping groups (whose
// runs show by their backgrounds). The groups are drawn before the controls outside them.
TEST_F(RibbonFrameGuiTest, SeparatorsBeforeControlsThatBeginAGroup)
{
    auto* theme = new CSeparatorRecordingTheme;
    frame->GetCommandBars()->SetPaintManager(theme);
    CXTPControl* first = ribbon->GetControls()->Add(xtpControlButton, ID_RIBBON_SMALL_FIRST + 60);
    CXTPControl* second = ribbon->GetControls()->Add(xtpControlButton, ID_RIBBON_SMALL_FIRST + 61);
    CXTPControl* third = ribbon->GetControls()->Add(xtpControlButton, ID_RIBBON_SMALL_FIRST + 62);
    ASSERT_TRUE(first && second && third);
    first->SetBeginGroup(TRUE);
    third->SetBeginGroup(TRUE);
    ribbon->CalcDockedSize(FrameClientWidth(), xtpLayoutCommit | xtpLayoutHorz);
    ASSERT_TRUE(first->IsVisible() && second->IsVisible() && third->IsVisible());
    CXTPControl* drawnFirst = nullptr;
    for (int i = 0; i < ribbon->GetControlCount() && !drawnFirst; i++) {
        CXTPControl* control = ribbon->GetControl(i);
        // (groups draw their own option and popup buttons)
        if (control->IsVisible() && !control->GetRibbonGroup() &&
            control != static_cast<CXTPControl*>(ribbon->GetControlTab()) &&
            !dynamic_cast<CXTPRibbonGroupOption*>(control) && !dynamic_cast<CXTPRibbonGroupControlPopup*>(control))
            drawnFirst = control;
    }
    // The quick-access commands come first (they sit on the bar before the customize button);
    // beginning a group, the first still gets no separator.
    CXTPControls* commands = ribbon->GetQuickAccessControls();
    CXTPControl* expectedFirst = commands->GetCount() > 0 ? commands->GetAt(0) : ribbon->GetControlQuickAccess();
    ASSERT_EQ(expectedFirst, drawnFirst) << (drawnFirst ? drawnFirst->GetID() : 0);
    drawnFirst->SetBeginGroup(TRUE);

    // A group's first control that begins a group gets none.
    CXTPRibbonGroups* groups = ribbon->GetSelectedTab()->GetGroups();
    CXTPControl* groupFirst = groups->GetAt(0)->GetAt(0);
    ASSERT_NE(nullptr, groupFirst);
    const BOOL groupFirstBegins = groupFirst->GetBeginGroup();
    groupFirst->SetBeginGroup(TRUE);
    ribbon->CalcDockedSize(FrameClientWidth(), xtpLayoutCommit | xtpLayoutHorz);
    std::vector<CXTPControl*> expected;
    int grouped = 0;
    for (int g = 0; g < groups->GetCount(); g++) {
        CXTPRibbonGroup* group = groups->GetAt(g);
        if (!group->IsVisible())
            continue;
        BOOL firstInGroup = TRUE;
        for (int i = 0; i < group->GetCount(); i++) {
            CXTPControl* control = group->GetAt(i);
            if (!control->IsVisible())
                continue;
            if (control->GetBeginGroup() && !firstInGroup) {
                if (group->IsControlsGrouping())
                    grouped++;
                else
                    expected.push_back(control);
            }
            firstInGroup = FALSE;
        }
    }
    ASSERT_FALSE(expected.empty()) << "the test ribbon has groups with controls that begin a group";
    ASSERT_GT(grouped, 0) << "the test ribbon has a grouping group with a control that begins a group";
    expected.push_back(first);
    expected.push_back(third);

    CRect client;
    ribbon->GetClientRect(&client);
    DibCanvas canvas(client.Width(), client.Height());
    ::SendMessageW(ribbon->GetSafeHwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.DC()), PRF_CLIENT);
    EXPECT_EQ(expected, theme->separators);
    drawnFirst->SetBeginGroup(FALSE);
    groupFirst->SetBeginGroup(groupFirstBegins);
    theme->InternalRelease();
}

// In customize mode a tab, a shown group or a control of the bar that is the customize selection
// gets a two-pixel black frame; a group of a tab not shown, or no selection, gets none.
TEST_F(RibbonFrameGuiTest, CustomizeSelectionIsFramed)
{
    // (the skin paints the bar, so black comes only from the frame)
    RibbonSkinScope skin(TRUE);
    ribbon->GetOwnerPaintManager()->RefreshMetrics();
    ribbon->CalcDockedSize(FrameClientWidth(), xtpLayoutCommit | xtpLayoutHorz);
    testsupport::PumpPending();
    CXTPCommandBars* commandBars = frame->GetCommandBars();
    CXTPRibbonGroup* shown = ribbon->GetTab(0)->GetGroups()->GetAt(1);
    CXTPRibbonGroup* hidden = ribbon->GetTab(1)->GetGroups()->GetAt(0);
    CXTPControl* command = ribbon->GetTab(0)->GetGroups()->GetAt(0)->GetAt(0);
    auto print = [&] { return testsupport::PrintClient(ribbon->GetSafeHwnd()); };
    auto framed = [](const DibCanvas& canvas, const CRect& rect) {
        const COLORREF black = RGB(0, 0, 0);
        return canvas.At(rect.left, rect.CenterPoint().y) == black &&
               canvas.At(rect.left + 1, rect.CenterPoint().y) == black &&
               canvas.At(rect.CenterPoint().x, rect.top) == black &&
               canvas.At(rect.right - 1, rect.CenterPoint().y) == black &&
               canvas.At(rect.CenterPoint().x, rect.bottom - 2) == black;
    };

    ribbon->SetCustomizeSelectedItem(ribbon->GetTab(1));
    EXPECT_FALSE(framed(*print(), ribbon->GetTab(1)->GetRect())) << "not in customize mode";
    commandBars->SetCustomizeMode(TRUE);
    ribbon->SetCustomizeSelectedItem(ribbon->GetTab(1));
    struct Row {
        const char* what;
        std::function<void()> select;
        CRect frame;
    } rows[] = {
        {"tab", [&] { ribbon->SetCustomizeSelectedItem(ribbon->GetTab(1)); }, ribbon->GetTab(1)->GetRect()},
        {"shown group", [&] { ribbon->SetCustomizeSelectedItem(shown); }, shown->GetRect()},
        {"group of another tab", [&] { ribbon->SetCustomizeSelectedItem(hidden); }, CRect()},
        {"control", [&] { commandBars->SetCustomizeSelection(command); }, command->GetRect()},
        {"none", [&] {
             commandBars->SetCustomizeSelection(nullptr);
             ribbon->SetCustomizeSelectedItem(nullptr);
         },
         CRect()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.select();
        EXPECT_EQ(row.frame, ribbon->GetCustomizeFrameRect());
        if (!row.frame.IsRectEmpty()) {
            EXPECT_TRUE(framed(*print(), row.frame));
        }
    }
    // Nothing is framed where a tab was framed before.
    EXPECT_FALSE(framed(*print(), ribbon->GetTab(1)->GetRect()));
    commandBars->SetCustomizeMode(FALSE);
    GetResourceImages()->SetHandle(nullptr);
    ribbon->GetOwnerPaintManager()->RefreshMetrics();
}

// The round button straddles the caption and the tab row; its application menu overlaps its lower
// part and draws it again there, at the button's place (not lowered as a button cut by the top of
// its bar is), on both image themes and whether the ribbon skins its frame or only shows its own
// caption.
TEST_F(RibbonFrameGuiTest, Bug_TheApplicationMenuDrawsTheButtonAtItsPlaceWithOrWithoutAFrameHook)
{
    RibbonSkinScope skin(TRUE);
    std::vector<BYTE> andBits(32 * 32 / 8, 0xFF), xorBits(32 * 32 / 8, 0x00);
    HICON clear = ::CreateIcon(nullptr, 32, 32, 1, 1, andBits.data(), xorBits.data());
    ASSERT_NE(nullptr, clear);
    constexpr int kButtonId = ID_RIBBON_LARGE_FIRST + 91;
    ASSERT_TRUE(frame->GetCommandBars()->ResolveImageManager()->SetIcon(clear, kButtonId, 32, 32));
    ::DestroyIcon(clear);
    auto* button = static_cast<CXTPControlPopup*>(ribbon->AddSystemButton(kButtonId));
    ASSERT_NE(nullptr, button);
    auto* menu = new CXTPRibbonSystemPopupBar;
    menu->SetCommandBars(frame->GetCommandBars());
    menu->GetControls()->Add(xtpControlButton, ID_RIBBON_SMALL_FIRST);
    button->SetCommandBar(menu);
    menu->InternalRelease();
    // (the frame is skinned last: its hook stays with the frame)
    const struct {
        const char* what;
        XTPPaintTheme theme;
        bool skinned;
    } cases[] = {
        {"theme 5, the ribbon's own caption", xtpThemeResource, false},
        {"theme 6, the ribbon's own caption", xtpThemeRibbon, false},
        {"theme 5, a skinned frame", xtpThemeResource, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CXTPPaintManager* theme = CreatePaintTheme(c.theme);
        frame->GetCommandBars()->SetPaintManager(theme);
        theme->InternalRelease();
        ribbon->GetOwnerPaintManager()->RefreshMetrics();
        if (c.skinned) {
            ASSERT_NO_FATAL_FAILURE(SkinFrame());
        }
        Relayout();
        ASSERT_EQ(c.skinned, ribbon->GetFrameHook() != nullptr);
        ASSERT_TRUE(ribbon->IsCaptionVisible());
        ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
        // A click elsewhere first: two clicks on the button in a row would be a double click.
        CRect below;
        frame->GetWindowRect(&below);
        ASSERT_TRUE(testsupport::ClickAt({below.CenterPoint().x, below.bottom - 40}));
        ASSERT_TRUE(testsupport::ClickClient(ribbon->GetSafeHwnd(),
                                             {button->GetRect().CenterPoint().x, button->GetRect().CenterPoint().y}));
        ASSERT_TRUE(testsupport::PumpUntil([&] { return menu->GetSafeHwnd() && menu->IsWindowVisible(); }));
        testsupport::PumpPending();
        CPoint centre = button->GetRect().CenterPoint();
        ribbon->ClientToScreen(&centre);
        menu->ScreenToClient(&centre);
        ASSERT_LT(centre.y, 0) << "the menu overlaps the button's lower half only";
        // The image (30 pixels, centred on the button) reaches 15 pixels below the centre, the
        // menu's top 18 pixels above the button's bottom: the menu's first rows show the image.
        auto canvas = testsupport::PrintClient(menu->GetSafeHwnd());
        const int row = std::max<int>(1, centre.y + 15 - 4);
        EXPECT_EQ(RibbonSkinColor(kSkinSystemButton, 2), canvas->At(centre.x, row)) << "row " << row;
        CXTPCommandBars::EndAllTracking();
        ASSERT_TRUE(testsupport::PumpUntil([&] { return !menu->IsWindowVisible(); }));
        testsupport::PumpPending();
    }
    ribbon->GetOwnerPaintManager()->RefreshMetrics();
}

// The system popup's background with the test skin: the menu image over the client rectangle and
// the recent-file colour over the first control that begins a group; without a style nothing.
TEST_F(RibbonFrameGuiTest, SystemPopupBackgroundInPixels)
{
    for (const BOOL skinned : {TRUE, FALSE}) {
        SCOPED_TRACE(skinned ? "test skin" : "no style");
        RibbonSkinScope skin(skinned);
        CXTPRibbonPaintManager* painter = ribbon->GetOwnerPaintManager();
        ASSERT_NE(nullptr, painter);
        painter->RefreshMetrics();
        auto* popup = new CXTPPopupBar;
        popup->SetCommandBars(frame->GetCommandBars());
        ASSERT_TRUE(popup->CreateBarWindow(frame, CRect(0, 0, 200, 150)));
        CXTPControl* first = popup->GetControls()->Add(xtpControlButton, ID_RIBBON_SMALL_FIRST);
        CXTPControl* recent = popup->GetControls()->Add(xtpControlButton, ID_RIBBON_SMALL_FIRST + 1);
        CXTPControl* later = popup->GetControls()->Add(xtpControlButton, ID_RIBBON_SMALL_FIRST + 2);
        first->SetRect(10, 10, 90, 40);
        recent->SetRect(100, 10, 190, 60);
        recent->SetBeginGroup(TRUE);
        later->SetRect(100, 80, 190, 110);
        later->SetBeginGroup(TRUE);

        DibCanvas canvas(200, 150);
        CDC dc;
        dc.Attach(canvas.DC());
        painter->FillSystemPopupBar(&dc, popup);
        dc.Detach();
        const COLORREF white = RGB(255, 255, 255);
        const COLORREF menu = skinned ? RibbonSkinColor(kSkinSystemMenu, 0) : white;
        EXPECT_EQ(menu, canvas.At(50, 100)) << "the menu image";
        EXPECT_EQ(menu, canvas.At(50, 25)) << "under a control that begins no group";
        EXPECT_EQ(menu, canvas.At(145, 95)) << "the second control that begins a group";
        EXPECT_EQ(skinned ? kSkinRecentFileListBackground : white, canvas.At(145, 35));
        EXPECT_EQ(skinned ? kSkinRecentFileListBackground : white, canvas.At(100, 10));
        EXPECT_EQ(skinned ? kSkinRecentFileListBackground : white, canvas.At(189, 59));
        popup->DestroyWindow();
        popup->InternalRelease();
    }
    ribbon->GetOwnerPaintManager()->RefreshMetrics();
}

}    // namespace
