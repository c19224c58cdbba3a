// The popup bar on the sample's frame, on the 1024 x 768 Xvfb screen: where it places itself at
// points near each edge and under or beside a bar's control, scrolling a menu taller than the
// screen, adaptive menus with the expand button, the tear-off and gallery-resize loops under a
// real drag, the opening animations read from the screen step by step up to the popup's own
// painting, the drop shadow, and what closing leaves behind.

#include "framework/window/Menu.h"   // (the popup control header names CMenu)
#include "toolkit/commandbars/XTPControlPopup.h"
#include "toolkit/commandbars/XTPDockBar.h"
#include "toolkit/commandbars/XTPMouseManager.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/commandbars/XTPToolBar.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPPropExchangeIniFile.h"
#include "toolkit/foundation/XTPShadowManager.h"
#include "toolkit/themes/XTPDefaultTheme.h"
#include "toolkit/themes/XTPPaintManager.h"

#include "BarTestSupport.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <climits>
#include <functional>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

using namespace testsupport;

namespace {

constexpr int kFirstItemId = 6000;

CRect WindowRectOf(const CWnd* window)
{
    CRect rect;
    ::GetWindowRect(window->GetSafeHwnd(), &rect);
    return rect;
}

CRect WorkArea()
{
    CRect work;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// A control that answers as a resizable gallery: type 10, its resize mode and minimum width.
class CTestGallery : public CXTPControlButton {
public:
    CTestGallery() { SetType(10); }
    BOOL IsCustomizeResizable() const override { return 3; }
    int GetCustomizeMinWidth() const override { return 40; }
    CSize Measure(CDC*) override { return CSize(GetWidth() > 0 ? GetWidth() : 100, GetHeight() > 0 ? GetHeight() : 60); }
};

// A popup that records what the exclusion hook was told: beside its control (TRUE) or below it.
class CExcludeRecordingPopup : public CXTPPopupBar {
public:
    void AdjustExcludeRect(CRect& rect, BOOL beside) override
    {
        besides.push_back(beside);
        CXTPPopupBar::AdjustExcludeRect(rect, beside);
    }
    std::vector<BOOL> besides;
};

// The shadows the manager lays along a control's rectangle (not along a popup window).
int ControlShadowCount(CXTPShadowManager* shadows)
{
    int count = 0;
    POSITION pos = shadows->GetShadows().GetHeadPosition();
    while (pos) {
        const auto* shadow = static_cast<const CXTPShadowManager::CShadowWnd*>(shadows->GetShadows().GetNext(pos));
        count += shadow->m_bForRect ? 1 : 0;
    }
    return count;
}

class PopupBarTest : public BarTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MakeBar({L"One", L"Two"}));
        ASSERT_TRUE(BringToForeground(frame->m_hWnd));
        options()->animationType = xtpAnimateNone;
        paint()->m_bPopupShadows = FALSE;
    }
    void TearDown() override
    {
        CXTPCommandBars::EndAllTracking();
        for (CXTPPopupBar* popup : popups)
            popup->InternalRelease();
        popups.clear();
        if (frame) {
            options()->animationType = xtpAnimateWindowsDefault;
            options()->bAlwaysShowFullMenus = TRUE;
            options()->m_mapHiddenCommands.RemoveAll();
            options()->m_mapUsedCommands.RemoveAll();
            paint()->m_bPopupShadows = TRUE;
            paint()->GetShadowManager()->m_nOptions = 0;
        }
        BarTest::TearDown();
    }
    CXTPCommandBarsOptions* options() const { return frame->GetCommandBars()->GetCommandBarsOptions(); }
    CXTPPaintManager* paint() const { return frame->GetCommandBars()->ResolvePaintManager(); }

    // A popup with `count` buttons "Item n" (ids from kFirstItemId), released by TearDown.
    CXTPPopupBar* MakePopup(int count, const wchar_t* longCaption = nullptr)
    {
        CXTPPopupBar* popup = CXTPCommandBars::CreatePopupBar(frame->GetCommandBars());
        EXPECT_NE(nullptr, popup);
        if (!popup)
            return nullptr;
        popups.push_back(popup);
        for (int i = 0; i < count; ++i) {
            CXTPControl* control = popup->GetControls()->Add(xtpControlButton, kFirstItemId + i);
            CString caption;
            caption.Format(L"Item %d", i);
            control->SetCaption(longCaption && i == 0 ? longCaption : static_cast<const wchar_t*>(caption));
        }
        return popup;
    }
    // Opens at the point and waits until the window shows.
    ::testing::AssertionResult OpenAt(CXTPPopupBar* popup, int x, int y)
    {
        if (!popup->TrackAt(x, y))
            return ::testing::AssertionFailure() << "TrackAt answered FALSE";
        if (!PumpUntil([&] { return popup->IsVisible() == TRUE; }))
            return ::testing::AssertionFailure() << "the popup did not show";
        PumpPending();
        return ::testing::AssertionSuccess();
    }
    POINT ScreenCentre(CXTPPopupBar* popup, const CRect& client) const
    {
        POINT point = {client.CenterPoint().x, client.CenterPoint().y};
        ::ClientToScreen(popup->GetSafeHwnd(), &point);
        return point;
    }
    // Presses the left button at the screen point and runs whileHeld on a second thread once this
    // thread's window holds the capture (the popup's modal loop runs here meanwhile); the button
    // is let go afterwards unless whileHeld already did.
    void DragFrom(POINT start, HWND captureWindow, const std::function<void()>& whileHeld)
    {
        ASSERT_TRUE(MovePointerTo(start));
        PumpPending();
        ASSERT_TRUE(HoldLeftButtonWhile(captureWindow, whileHeld));
        PumpUntil([&] { return ::GetCapture() == nullptr; });
        PumpPending();
    }

    // A menu holding one resizable gallery, opened at (200, 200), and the point of its resize
    // gripper (client coordinates) where the resize tests press; an empty point when it did not open.
    struct GalleryMenu {
        CXTPPopupBar* popup = nullptr;
        CTestGallery* gallery = nullptr;
        CPoint grip;
    };
    GalleryMenu OpenGalleryMenu()
    {
        GalleryMenu menu;
        menu.popup = MakePopup(1);
        menu.gallery = new CTestGallery;
        menu.popup->GetControls()->AddPrepared(menu.gallery, 7000);
        const CRect gripper = OpenAt(menu.popup, 200, 200) ? menu.popup->GetResizeGripperRect() : CRect();
        if (!gripper.IsRectEmpty())
            menu.grip = CPoint(gripper.right - 3, gripper.CenterPoint().y);
        return menu;
    }

    std::vector<CXTPPopupBar*> popups;
};

} // namespace

// ---- creation and the window --------------------------------------------------------------------------

TEST_F(PopupBarTest, CreatedByTheCommandBarsAsAToolWindowOwnedByTheSite)
{
    CXTPPopupBar* popup = MakePopup(3);
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(frame->GetCommandBars(), popup->GetCommandBars());
    EXPECT_EQ(xtpBarTypePopup, popup->GetType());
    EXPECT_EQ(xtpBarPopup, popup->GetPosition());
    EXPECT_TRUE(popup->IsPopupBar());
    EXPECT_FALSE(popup->GetSafeHwnd()) << "no window before it opens";

    ASSERT_TRUE(OpenAt(popup, 200, 200));
    const HWND window = popup->GetSafeHwnd();
    wchar_t className[64] = {};
    ::GetClassNameW(window, className, 64);
    EXPECT_STREQ(L"XTPPopupBar", className);
    EXPECT_EQ(static_cast<ULONG_PTR>(CS_DBLCLKS | CS_SAVEBITS), ::GetClassLongPtrW(window, GCL_STYLE) & (CS_DBLCLKS | CS_SAVEBITS));
    EXPECT_TRUE(::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(frame->m_hWnd, ::GetWindow(window, GW_OWNER));
    EXPECT_NE(window, ::GetForegroundWindow()) << "a menu never takes the activation";
    EXPECT_TRUE(popup->IsTrackingMode());
}

// A popup with no command bars reads right to left when its image manager is set to mirror every
// image, or when its site is laid out right to left; otherwise left to right.
TEST_F(PopupBarTest, APopupWithoutCommandBarsReadsRightToLeftWhenItsImagesMirror)
{
    struct Case {
        const char* name;
        int mirroring;
        BOOL siteRightToLeft;
        BOOL expected;
    };
    const Case cases[] = {
        {"images mirrored always", 1, FALSE, TRUE},
        {"images never mirrored", 0, FALSE, FALSE},
        {"images mirrored with the context", 2, FALSE, FALSE},
        {"site right to left", 0, TRUE, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.siteRightToLeft)
            frame->ModifyStyleEx(0, WS_EX_LAYOUTRTL);
        CXTPPopupBar* popup = CXTPCommandBars::CreatePopupBar(nullptr);
        ASSERT_NE(nullptr, popup);
        popup->SetOwnerWindow(frame);
        auto* images = new CXTPImageManager;
        images->SetMirroringMode(c.mirroring);
        popup->SetImageManager(images);
        images->InternalRelease();   // the bar holds its own reference
        ASSERT_TRUE(popup->CreatePopupWindow());
        EXPECT_EQ(c.expected, (::GetWindowLongPtrW(popup->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0);
        popup->InternalRelease();
        frame->ModifyStyleEx(WS_EX_LAYOUTRTL, 0);
    }
}

// ---- placement ---------------------------------------------------------------------------------------

TEST_F(PopupBarTest, ContextMenusStayOnTheScreenNearEachEdge)
{
    const CRect work = WorkArea();
    struct Case {
        const char* name;
        int x, y;
        std::function<void(const CRect& rect)> check;
    };
    const Case cases[] = {
        {"open space: right of and below the point", 200, 200,
         [](const CRect& r) {
             EXPECT_EQ(200, r.left);
             EXPECT_EQ(200, r.top);
         }},
        {"near the right edge: left of the point", work.right - 20, 200,
         [&](const CRect& r) {
             EXPECT_EQ(work.right - 20, r.right);
             EXPECT_EQ(200, r.top);
         }},
        {"near the bottom: upward from the point", 200, work.bottom - 20,
         [&](const CRect& r) {
             EXPECT_EQ(work.bottom - 20, r.bottom);
             EXPECT_EQ(200, r.left);
         }},
        {"bottom-right corner: left of and above the point", work.right - 10, work.bottom - 10,
         [&](const CRect& r) {
             EXPECT_EQ(work.right - 10, r.right);
             EXPECT_EQ(work.bottom - 10, r.bottom);
         }},
        {"top-left corner of the screen", 0, 0,
         [](const CRect& r) {
             EXPECT_EQ(0, r.left);
             EXPECT_EQ(0, r.top);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXTPPopupBar* popup = MakePopup(8);
        ASSERT_TRUE(OpenAt(popup, c.x, c.y));
        const CRect rect = WindowRectOf(popup);
        EXPECT_GT(rect.Height(), 8 * 10);
        c.check(rect);
        EXPECT_GE(rect.left, work.left);
        EXPECT_GE(rect.top, work.top);
        EXPECT_LE(rect.right, work.right);
        EXPECT_LE(rect.bottom, work.bottom);
        EXPECT_FALSE(popup->IsScrolling());
        CXTPCommandBars::EndAllTracking();
        PumpPending();
        EXPECT_FALSE(popup->GetSafeHwnd());
    }
}

TEST_F(PopupBarTest, AMenuTallerThanTheScreenScrollsBetweenItsScrollAreas)
{
    const CRect work = WorkArea();
    CXTPPopupBar* popup = MakePopup(60);
    ASSERT_TRUE(OpenAt(popup, 300, 100));
    const CRect rect = WindowRectOf(popup);
    EXPECT_TRUE(popup->IsScrolling());
    EXPECT_EQ(work.top, rect.top) << "never above the work area";
    EXPECT_EQ(work.bottom - 5, rect.bottom) << "5 pixels above the bottom of the work area";

    CRect client;
    popup->GetClientRect(&client);
    const CRect down = popup->GetScrollDown().rc;
    EXPECT_TRUE(popup->GetScrollUp().rc.IsRectEmpty()) << "nothing above the first item";
    ASSERT_FALSE(down.IsRectEmpty());
    EXPECT_EQ(16, down.Height());
    EXPECT_LE(down.bottom, client.bottom);
    EXPECT_GE(down.bottom, client.bottom - 8);
    // The slice: the first items show and end above the scroll area, the last ones are hidden.
    EXPECT_TRUE(popup->GetControl(0)->IsVisible());
    EXPECT_FALSE(popup->GetControl(59)->IsVisible());
    EXPECT_TRUE(popup->GetControl(59)->GetHideFlags() & xtpHideScroll);
    const int lastShown = popup->GetLastShown();
    ASSERT_GT(lastShown, 10);
    ASSERT_LT(lastShown, 60);
    EXPECT_LE(popup->GetControl(lastShown - 1)->GetRect().bottom, down.top);
}

TEST_F(PopupBarTest, RestingOnTheBottomScrollAreaScrollsToTheLastItemAndStops)
{
    CXTPPopupBar* popup = MakePopup(60);
    for (int i = 7; i < 60; i += 7)
        popup->GetControl(i)->SetBeginGroup(TRUE);
    ASSERT_TRUE(OpenAt(popup, 300, 100));
    ASSERT_TRUE(popup->IsScrolling());
    const POINT area = ScreenCentre(popup, popup->GetScrollDown().rc);
    ASSERT_TRUE(MovePointerTo(area));
    ASSERT_TRUE(PumpUntil([&] { return popup->GetControl(59)->IsVisible() == TRUE; }))
        << "last shown " << popup->GetLastShown();
    EXPECT_GT(popup->GetFirstShown(), 0);
    EXPECT_FALSE(popup->GetControl(0)->IsVisible());
    EXPECT_FALSE(popup->GetScrollUp().rc.IsRectEmpty()) << "the top area appears once items went up";
    EXPECT_TRUE(popup->GetScrollDown().rc.IsRectEmpty());
    EXPECT_FALSE(popup->GetScrollDown().IsActive()) << "the timer stops at the end";
    // The last item ends above the bottom border, inside the window.
    CRect client;
    popup->GetClientRect(&client);
    EXPECT_LE(popup->GetControl(59)->GetRect().bottom, client.bottom);
    // The slice keeps its order and the gaps of its groups, below the top scroll area.
    int previousBottom = popup->GetScrollUp().rc.bottom;
    for (int i = popup->GetFirstShown(); i < 60; ++i) {
        const CRect rect = popup->GetControl(i)->GetRect();
        EXPECT_GE(rect.top, previousBottom + (i % 7 == 0 && i != popup->GetFirstShown() ? 1 : 0)) << "item " << i;
        previousBottom = rect.bottom;
    }
    ASSERT_TRUE(MovePointerTo({10, 10}));
}

TEST_F(PopupBarTest, SelectingAnItemHiddenByScrollingMovesTheSliceToIt)
{
    CXTPPopupBar* popup = MakePopup(60);
    ASSERT_TRUE(OpenAt(popup, 300, 100));
    ASSERT_TRUE(popup->IsScrolling());
    popup->SelectControl(0, xtpSelectedByKeyboardForward);
    // Up from the first item wraps to the last one, far below the slice.
    ASSERT_TRUE(PressKeys({VK_UP}));
    ASSERT_TRUE(PumpUntil([&] { return popup->GetHotIndex() == 59; }));
    EXPECT_TRUE(popup->GetControl(59)->IsVisible());
    EXPECT_FALSE(popup->GetControl(0)->IsVisible());
    EXPECT_EQ(60, popup->GetLastShown());
    CRect client;
    popup->GetClientRect(&client);
    EXPECT_LE(popup->GetControl(59)->GetRect().bottom, client.bottom);
    EXPECT_GE(popup->GetControl(popup->GetFirstShown())->GetRect().top, popup->GetScrollUp().rc.bottom);
    // And down from there wraps back to the top.
    ASSERT_TRUE(PressKeys({VK_DOWN}));
    ASSERT_TRUE(PumpUntil([&] { return popup->GetHotIndex() == 0; }));
    EXPECT_TRUE(popup->GetControl(0)->IsVisible());
    EXPECT_EQ(0, popup->GetFirstShown());
    EXPECT_TRUE(popup->GetScrollUp().rc.IsRectEmpty());
}

TEST_F(PopupBarTest, AnItemWiderThanAThirdOfTheWorkAreaIsCut)
{
    const CRect work = WorkArea();
    CString wide;
    for (int i = 0; i < 120; ++i)
        wide += L"W";
    CXTPPopupBar* popup = MakePopup(3, wide);
    ASSERT_TRUE(OpenAt(popup, 100, 100));
    EXPECT_LE(popup->GetControl(0)->GetRect().Width(), work.right / 3);
    EXPECT_LE(WindowRectOf(popup).Width(), work.right / 3 + 16);
}

// A menu whose widest item is its bold default one, in every numbered theme: the item is laid out
// in the bold font it is drawn in, so the menu grows by just what bold adds to the caption when
// the item becomes the default (laid out in the regular font it would be cut with an ellipsis).
TEST_F(PopupBarTest, ABoldDefaultItemIsLaidOutInBoldInEveryTheme)
{
    const wchar_t* caption = L"Open the selected package";
    for (int theme = xtpThemeDefault; theme <= xtpThemeVisualStudio2010; ++theme) {
        SCOPED_TRACE(testing::Message() << "theme " << theme);
        CXTPPaintManager* themed = CreatePaintTheme(theme);
        ASSERT_NE(nullptr, themed);
        if (theme != xtpThemeDefault) {
            ASSERT_NE(typeid(CXTPDefaultTheme), typeid(*themed)) << "the factory's fallback, not the theme";
        }
        themed->RefreshMetrics();    // (made by the factory, its fonts come with the first refresh)
        themed->m_bPopupShadows = FALSE;
        frame->GetCommandBars()->SetPaintManager(themed);
        themed->InternalRelease();

        CXTPPopupBar* popup = MakePopup(3, caption);
        CXTPControl* item = popup->GetControl(0);
        auto widthWith = [&](BOOL isDefault) {
            item->SetDefaultItem(isDefault);
            EXPECT_TRUE(OpenAt(popup, 200, 200));
            const int width = item->GetRect().Width();
            CXTPCommandBars::EndAllTracking();
            PumpUntil([&] { return !popup->GetSafeHwnd(); });
            return width;
        };
        const int regular = widthWith(FALSE);
        const int bold = widthWith(TRUE);

        // The caption's extent in each of the two fonts the theme gives the item.
        CWindowDC screen(nullptr);
        auto extentIn = [&](BOOL isDefault) {
            item->SetDefaultItem(isDefault);
            CXTPFontDC font(&screen, themed->GetControlFont(item));
            return screen.GetTextExtent(caption, static_cast<int>(wcslen(caption))).cx;
        };
        const int gained = extentIn(TRUE) - extentIn(FALSE);
        ASSERT_GT(gained, 0) << "the bold font is no wider";
        EXPECT_EQ(regular + gained, bold);
    }
}

TEST_F(PopupBarTest, APopupOfABarControlOpensByTheBarsPosition)
{
    const CRect work = WorkArea();
    struct Case {
        const char* name;
        int position;
        int frameTop;    // where the frame (and its bar) sits on the screen
        DWORD controlFlags;
        int direction;
        std::function<void(const CRect& popup, const CRect& control)> check;
    };
    const Case cases[] = {
        {"docked at the top: below its control", xtpBarTop, 100, 0, xtpPopupDown,
         [](const CRect& p, const CRect& c) {
             EXPECT_EQ(c.bottom, p.top);
             EXPECT_EQ(c.left, p.left);
         }},
        {"a control whose popup opens left: below it, right edges aligned", xtpBarTop, 100, 0x4,
         xtpPopupDown | xtpPopupLeft,
         [](const CRect& p, const CRect& c) {
             EXPECT_EQ(c.bottom, p.top);
             EXPECT_EQ(c.right, p.right);
         }},
        {"near the screen bottom: above its control", xtpBarTop, work.bottom - 60, 0, xtpPopupDown,
         [](const CRect& p, const CRect& c) {
             EXPECT_EQ(c.top, p.bottom);
             EXPECT_EQ(c.left, p.left);
         }},
        {"docked left: beside it, to the right", xtpBarLeft, 100, 0, 0,
         [](const CRect& p, const CRect& c) {
             EXPECT_EQ(c.right, p.left);
             EXPECT_EQ(c.top, p.top);
         }},
        {"docked right: beside it, to the left", xtpBarRight, 100, 0, xtpPopupLeft,
         [](const CRect& p, const CRect& c) {
             EXPECT_EQ(c.left, p.right);
             EXPECT_EQ(c.top, p.top);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->SetWindowPos(nullptr, 100, c.frameTop, 500, 300, SWP_NOZORDER | SWP_NOACTIVATE);
        bar->SetPosition(c.position);
        PumpPending();
        CXTPPopupBar* popup = MakePopup(6);
        CXTPControl* parent = bar->GetControl(1);
        parent->SetFlags(c.controlFlags);
        ASSERT_TRUE(popup->Popup(parent, FALSE));
        ASSERT_TRUE(PumpUntil([&] { return popup->IsVisible() == TRUE; }));
        CRect control = parent->GetRect();
        bar->ClientToScreen(&control);
        EXPECT_EQ(c.direction, popup->GetDirection());
        EXPECT_EQ(parent, popup->GetParentControl());
        EXPECT_EQ(bar, popup->GetParentBar());
        c.check(WindowRectOf(popup), control);
        CXTPCommandBars::EndAllTracking();
        PumpPending();
        EXPECT_EQ(nullptr, popup->GetParentControl()) << "closing forgets the parent control";
    }
}

// A control in a popup whose bar drops its popups down (bar flag 0x200000) opens its popup below
// it, and the exclusion hook hears that the popup opens beside it: its bar is a popup.
TEST_F(PopupBarTest, APopupBarThatDropsItsPopupsDownStillCountsAsBesideForTheExclusion)
{
    bar->SetPosition(xtpBarPopup);
    bar->ModifyFlags(0x200000, 0);
    auto* popup = new CExcludeRecordingPopup;
    popup->SetCommandBars(frame->GetCommandBars());
    popups.push_back(popup);
    popup->GetControls()->Add(xtpControlButton, kFirstItemId)->SetCaption(L"Item");
    CXTPControl* parent = bar->GetControl(1);
    ASSERT_TRUE(popup->Popup(parent, FALSE));
    ASSERT_TRUE(PumpUntil([&] { return popup->IsVisible() == TRUE; }));
    EXPECT_EQ(xtpPopupDown, popup->GetDirection() & xtpPopupDown);
    ASSERT_FALSE(popup->besides.empty());
    EXPECT_TRUE(popup->besides.front()) << "told it opens below a control of a popup";
    CXTPCommandBars::EndAllTracking();
    PumpPending();
    bar->ModifyFlags(0, 0x200000);
    bar->SetPosition(7);
}

// The popup itself casts its shadow when it opens; the shadow along the control that opened it is
// the control's to lay once its popup is open: a popup opened for a control directly lays none,
// the control's own opening lays one (bottom and right strips), not two.
TEST_F(PopupBarTest, TheShadowAlongTheOpeningControlIsLaidOnceByTheControl)
{
    paint()->m_bPopupShadows = TRUE;
    CXTPShadowManager* shadows = paint()->GetShadowManager();
    const BOOL layered = shadows->IsLayered();
    shadows->SetLayered(FALSE);
    shadows->m_nOptions = 3;
    CXTPPopupBar* menu = MakePopup(3);
    auto* control = static_cast<CXTPControlPopup*>(bar->GetControls()->Add(xtpControlPopup, 0));
    ASSERT_NE(nullptr, control);
    control->SetCaption(L"Menu");
    control->SetCommandBar(menu);
    bar->RecalcLayout();
    PumpPending();

    ASSERT_TRUE(menu->Popup(control, FALSE));
    ASSERT_TRUE(PumpUntil([&] { return menu->IsVisible() == TRUE; }));
    EXPECT_EQ(0, ControlShadowCount(shadows)) << "the popup laid the control's shadow itself";
    CXTPCommandBars::EndAllTracking();
    PumpPending();

    ASSERT_TRUE(bar->OpenControlPopup(control->GetIndex(), FALSE));
    ASSERT_TRUE(PumpUntil([&] { return menu->IsVisible() == TRUE; }));
    EXPECT_EQ(2, ControlShadowCount(shadows)) << "one bottom and one right strip along the control";
    CXTPCommandBars::EndAllTracking();
    PumpPending();
    EXPECT_EQ(0, ControlShadowCount(shadows)) << "the control's shadow went with its popup";
    shadows->SetLayered(layered);
}

TEST_F(PopupBarTest, ClickingADropDownOnABarNearTheScreenBottomOpensItsMenuAboveIt)
{
    const CRect work = WorkArea();
    frame->SetWindowPos(nullptr, 100, work.bottom - 60, 500, 300, SWP_NOZORDER);
    bar->SetPosition(xtpBarTop);
    CXTPControl* dropDown = bar->GetControls()->Add(xtpControlPopup, 0);
    ASSERT_NE(nullptr, dropDown);
    ASSERT_TRUE(dropDown->IsKindOf(RUNTIME_CLASS(CXTPControlPopup)));
    dropDown->SetCaption(L"Menu");
    CXTPPopupBar* popup = MakePopup(6);
    static_cast<CXTPControlPopup*>(dropDown)->SetCommandBar(popup);
    bar->RecalcLayout();
    PumpPending();
    ASSERT_TRUE(ClickClient(bar->m_hWnd, CentreOf(dropDown->GetIndex())));
    ASSERT_TRUE(PumpUntil([&] { return popup->IsVisible() == TRUE; }));
    CRect control = dropDown->GetRect();
    bar->ClientToScreen(&control);
    const CRect rect = WindowRectOf(popup);
    EXPECT_EQ(dropDown, popup->GetParentControl());
    EXPECT_LE(rect.bottom, control.top + 1) << "above the control";
    EXPECT_GE(rect.bottom, control.top - 2);
    EXPECT_LE(rect.bottom, work.bottom);
    EXPECT_GE(rect.top, work.top);
}

TEST_F(PopupBarTest, APopupWhoseParentBarHasNoWindowDoesNotOpen)
{
    CTestBar* windowless = new CTestBar;
    windowless->SetCommandBars(frame->GetCommandBars());
    CXTPControl* parent = windowless->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN);
    CXTPPopupBar* popup = MakePopup(2);
    EXPECT_FALSE(popup->Popup(parent, FALSE));
    EXPECT_FALSE(popup->GetSafeHwnd());
    EXPECT_FALSE(popup->IsTrackingMode());
    windowless->InternalRelease();
}

// ---- adaptive menus ---------------------------------------------------------------------------------------

TEST_F(PopupBarTest, HiddenCommandsWaitBehindTheExpandButtonUntilCtrlDown)
{
    options()->bAlwaysShowFullMenus = FALSE;
    options()->bShowFullAfterDelay = FALSE;
    options()->m_mapHiddenCommands.SetAt(kFirstItemId + 2, TRUE);
    CXTPPopupBar* popup = MakePopup(4);
    ASSERT_TRUE(OpenAt(popup, 200, 200));
    const int collapsedHeight = WindowRectOf(popup).Height();

    EXPECT_TRUE(popup->HasHiddenItems());
    EXPECT_FALSE(popup->IsExpanded());
    CXTPControl* hidden = popup->GetControl(2);
    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_TRUE(hidden->GetHideFlags() & xtpHideExpand);
    CXTPControl* expand = popup->GetControls()->FindControlById(XTP_ID_POPUPBAR_EXPAND);
    ASSERT_NE(nullptr, expand);
    EXPECT_TRUE(expand->IsVisible());
    // Its texts come from string 9150, "\nExpand": a tip and a name without a line break.
    EXPECT_EQ(L"Expand", std::wstring(expand->GetTooltip().GetString()));
    EXPECT_EQ(L"Expand", std::wstring(expand->GetCaption().GetString()));
    EXPECT_GE(expand->GetRect().top, popup->GetControl(3)->GetRect().bottom) << "below the controls";
    CRect client;
    popup->GetClientRect(&client);
    EXPECT_LE(expand->GetRect().bottom, client.bottom);

    ASSERT_TRUE(PressKeys({VK_CONTROL, VK_DOWN}));
    ASSERT_TRUE(PumpUntil([&] { return popup->IsExpanded() == TRUE; }));
    PumpPending();
    EXPECT_TRUE(hidden->IsVisible());
    EXPECT_FALSE(expand->IsVisible());
    EXPECT_GT(WindowRectOf(popup).Height(), collapsedHeight);
    EXPECT_TRUE(XTPMouseManager()->IsPopupsExpanded());

    // Another popup of the same tracking opens expanded.
    CXTPPopupBar* next = MakePopup(4);
    ASSERT_TRUE(OpenAt(next, 500, 200));
    EXPECT_TRUE(next->IsExpanded());
    EXPECT_FALSE(next->HasHiddenItems());
    EXPECT_TRUE(next->GetControl(2)->IsVisible());

    // Once tracking ends, the next popup collapses again.
    CXTPCommandBars::EndAllTracking();
    PumpPending();
    EXPECT_FALSE(XTPMouseManager()->IsPopupsExpanded());
    ASSERT_TRUE(OpenAt(next, 500, 200));
    EXPECT_FALSE(next->IsExpanded());
    EXPECT_FALSE(next->GetControl(2)->IsVisible());
}

TEST_F(PopupBarTest, RestingOnTheExpandButtonExpandsAfterTheDelayAndDownOnTheLastItemToo)
{
    options()->bAlwaysShowFullMenus = FALSE;
    options()->bShowFullAfterDelay = TRUE;
    options()->m_mapHiddenCommands.SetAt(kFirstItemId + 1, TRUE);
    CXTPPopupBar* popup = MakePopup(3);
    ASSERT_TRUE(OpenAt(popup, 200, 200));
    CXTPControl* expand = popup->GetControls()->FindControlById(XTP_ID_POPUPBAR_EXPAND);
    ASSERT_NE(nullptr, expand);
    const DWORD start = ::GetTickCount();
    ASSERT_TRUE(MovePointerTo(ScreenCentre(popup, expand->GetRect())));
    ASSERT_TRUE(PumpUntil([&] { return popup->IsExpanded() == TRUE; }));
    EXPECT_GE(::GetTickCount() - start, 800u) << "not before the delay";
    EXPECT_TRUE(popup->GetControl(1)->IsVisible());
    ASSERT_TRUE(MovePointerTo({10, 10}));
    CXTPCommandBars::EndAllTracking();
    PumpPending();

    // Down on the last selectable item expands instead of wrapping to the top.
    CXTPPopupBar* other = MakePopup(3);
    ASSERT_TRUE(OpenAt(other, 600, 200));
    ASSERT_FALSE(other->IsExpanded());
    other->SelectControl(2, xtpSelectedByKeyboardForward);
    ASSERT_TRUE(PressKeys({VK_DOWN}));
    ASSERT_TRUE(PumpUntil([&] { return other->IsExpanded() == TRUE; }));
}

// ---- closing ------------------------------------------------------------------------------------------------

TEST_F(PopupBarTest, ClosingDestroysTheWindowKeepsTheObjectAndTellsTheSite)
{
    MessageRecorder recorder(frame->m_hWnd, {XTPWM_INITCOMMANDSPOPUP, XTPWM_UNINITCOMMANDSPOPUP});
    CXTPPopupBar* popup = MakePopup(3);
    ASSERT_TRUE(OpenAt(popup, 200, 200));
    const HWND window = popup->GetSafeHwnd();
    // A custom control's window inside the popup survives it, back on the site.
    CWnd* child = new CWnd;
    ASSERT_TRUE(child->CreateEx(0, L"STATIC", L"hosted", WS_CHILD | WS_VISIBLE, CRect(2, 2, 20, 20), popup, 1));
    const HWND childWindow = child->GetSafeHwnd();

    CXTPCommandBars::EndAllTracking();
    PumpPending();
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_FALSE(popup->GetSafeHwnd());
    EXPECT_EQ(3, popup->GetControlCount());
    ASSERT_TRUE(::IsWindow(childWindow));
    EXPECT_EQ(frame->m_hWnd, ::GetParent(childWindow));
    EXPECT_FALSE(::IsWindowVisible(childWindow));
    ::DestroyWindow(childWindow);
    delete child;

    ExpectMessages(recorder, {{XTPWM_INITCOMMANDSPOPUP}, {XTPWM_UNINITCOMMANDSPOPUP}}, "open and close");
    ASSERT_TRUE(recorder.Last(XTPWM_UNINITCOMMANDSPOPUP));
    EXPECT_EQ(reinterpret_cast<LPARAM>(popup), recorder.Last(XTPWM_UNINITCOMMANDSPOPUP)->lParam);

    // The same object opens again.
    ASSERT_TRUE(OpenAt(popup, 200, 200));
    EXPECT_NE(nullptr, popup->GetSafeHwnd());
}

// The site hears of the popup before it shows, while it can still fill it.
TEST_F(PopupBarTest, TheSiteFillsThePopupBeforeItShows)
{
    struct Seen {
        int calls = 0;
        BOOL windowExisted = FALSE;
        BOOL visible = TRUE;
    } seen;
    const SUBCLASSPROC proc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR data) -> LRESULT {
        if (message == XTPWM_INITCOMMANDSPOPUP) {
            auto* record = reinterpret_cast<Seen*>(data);
            auto* popup = reinterpret_cast<CXTPPopupBar*>(lParam);
            ++record->calls;
            record->windowExisted = popup->GetSafeHwnd() != nullptr;
            record->visible = popup->GetSafeHwnd() && ::IsWindowVisible(popup->GetSafeHwnd());
            popup->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN)->SetCaption(L"Added by the site");
            return 0;
        }
        return ::DefSubclassProc(window, message, wParam, lParam);
    };
    ASSERT_TRUE(::SetWindowSubclass(frame->m_hWnd, proc, 1, reinterpret_cast<DWORD_PTR>(&seen)));
    CXTPPopupBar* popup = MakePopup(2);
    const bool opened = OpenAt(popup, 200, 200);
    ::RemoveWindowSubclass(frame->m_hWnd, proc, 1);
    ASSERT_TRUE(opened);
    EXPECT_EQ(1, seen.calls);
    EXPECT_TRUE(seen.windowExisted);
    EXPECT_FALSE(seen.visible);
    ASSERT_EQ(3, popup->GetControlCount());
    CXTPControl* added = popup->GetControl(2);
    EXPECT_TRUE(added->IsVisible());
    CRect client;
    popup->GetClientRect(&client);
    EXPECT_LE(added->GetRect().bottom, client.bottom) << "laid out with the others";
    EXPECT_GT(added->GetRect().top, popup->GetControl(1)->GetRect().top);
}

TEST_F(PopupBarTest, AnOpenPopupEndsQuietlyWhenItsSiteIsDestroyed)
{
    CXTPPopupBar* popup = MakePopup(3);
    ASSERT_TRUE(OpenAt(popup, 200, 200));
    const HWND window = popup->GetSafeHwnd();
    frame->DestroyWindow();
    frame = nullptr;
    popup->SetCommandBars(nullptr);    // they went with the frame
    PumpPending();
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_FALSE(popup->GetSafeHwnd());
    EXPECT_FALSE(popup->IsTrackingMode());
    EXPECT_EQ(0, XTPMouseManager()->GetTrackedCount());
}

// Another program or the taskbar may post WM_CLOSE to the site while a menu runs its own loop; the
// menu's caller goes back to the site's windows when the run returns, so the menu ends and the
// close is taken only after that.
TEST_F(PopupBarTest, ACloseOfTheSitePostedWhileAMenuRunsIsTakenOnceTheRunHasReturned)
{
    CXTPPopupBar* popup = MakePopup(3);
    const HWND site = frame->m_hWnd;
    ModalDriver driver({L"XTPPopupBar", nullptr}, [site](HWND) { ::PostMessageW(site, WM_CLOSE, 0, 0); });
    const int chosen = CXTPCommandBars::RunPopupBar(popup, TPM_RETURNCMD, 200, 200);
    EXPECT_TRUE(driver.Wait()) << "the menu never showed";
    if (!::IsWindow(site)) {
        frame = nullptr;   // deleted itself with its window
        popup->SetCommandBars(nullptr);
        FAIL() << "the site went inside the menu's loop";
    }
    EXPECT_EQ(0, chosen) << "the menu was ended, nothing chosen";
    EXPECT_FALSE(popup->GetSafeHwnd());
    EXPECT_EQ(0, XTPMouseManager()->GetTrackedCount());
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(site); })) << "the close was not taken after the run";
    if (!::IsWindow(site)) {
        frame = nullptr;
        popup->SetCommandBars(nullptr);
    }
}

TEST_F(PopupBarTest, ClickingAnItemRunsItsCommandAndClosesTheMenu)
{
    CXTPPopupBar* popup = MakePopup(3);
    popup->GetControl(1)->SetID(ID_TEST_PLAIN);
    ASSERT_TRUE(OpenAt(popup, 200, 200));
    ASSERT_TRUE(ClickAt(ScreenCentre(popup, popup->GetControl(1)->GetRect())));
    ASSERT_TRUE(PumpUntil([&] { return frame->CommandCount(ID_TEST_PLAIN) == 1; }));
    EXPECT_FALSE(popup->GetSafeHwnd());
}

namespace {

// A site that closes itself when it hears of the first selected control: the frame, its command
// bars and the popup's window go in the middle of the popup's start of tracking.
LRESULT CALLBACK CloseOnSelection(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    if (message == XTPWM_CONTROLSELECTED && wParam) {
        ++*reinterpret_cast<int*>(data);
        ::RemoveWindowSubclass(window, CloseOnSelection, 1);
        ::DestroyWindow(window);
        return 0;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

// A site that takes a control away from a popup toolbar when a submenu of it closes.
struct ControlTaker {
    CXTPCommandBar* bar = nullptr;
    CXTPControl* control = nullptr;
    int taken = 0;
};

LRESULT CALLBACK TakeControlOnPopupClose(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR data)
{
    auto* taker = reinterpret_cast<ControlTaker*>(data);
    if (message == XTPWM_UNINITCOMMANDSPOPUP && taker->control) {
        ++taker->taken;
        taker->bar->GetControls()->Remove(taker->control);
        taker->control = nullptr;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

} // namespace

// A menu opened from the keyboard selects its first item, and the site hears of the selection; a
// site that closes itself there takes the command bars with it, and the menu touches them no more
// (its start of tracking, its own selection step and the first command-UI update).
TEST_F(PopupBarTest, Bug_ASiteClosedByTheFirstSelectionOfAKeyboardMenuIsNotTouchedAfterwards)
{
    CXTPPopupBar* popup = MakePopup(3);
    const HWND site = frame->GetSafeHwnd();
    int heard = 0;
    ASSERT_TRUE(::SetWindowSubclass(site, CloseOnSelection, 1, reinterpret_cast<DWORD_PTR>(&heard)));
    popup->Popup(nullptr, TRUE);
    EXPECT_EQ(1, heard);
    EXPECT_FALSE(::IsWindow(site));
    frame = nullptr;   // deleted itself with its window
    popup->SetCommandBars(nullptr);
    PumpPending();
    EXPECT_FALSE(popup->GetSafeHwnd());
    EXPECT_FALSE(popup->IsTrackingMode());
    EXPECT_EQ(0, XTPMouseManager()->GetTrackedCount());
}

// A press in a popup toolbar away from its open submenu closes the submenu first; a site that
// takes the pressed control away when the submenu closes leaves the press with nothing to press.
TEST_F(PopupBarTest, Bug_AControlTakenAwayWhileAPopupToolBarClosesItsSubmenuIsNotPressed)
{
    auto* toolBar = static_cast<CXTPPopupBar*>(RUNTIME_CLASS(CXTPPopupToolBar)->CreateObject());
    ASSERT_NE(nullptr, toolBar);
    toolBar->SetCommandBars(frame->GetCommandBars());
    popups.push_back(toolBar);
    // (the pointer on its way to the button must not open or close anything by hovering)
    toolBar->SetHotTrackDuringPopup(FALSE);
    CXTPControl* button = toolBar->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN);
    button->SetCaption(L"Pressed");
    auto* more = static_cast<CXTPControlPopup*>(toolBar->GetControls()->Add(xtpControlPopup, 0));
    more->SetCaption(L"More");
    CXTPPopupBar* sub = MakePopup(2);
    more->SetCommandBar(sub);
    ASSERT_TRUE(OpenAt(toolBar, 200, 200));
    ASSERT_TRUE(toolBar->OpenControlPopup(more->GetIndex(), FALSE));
    ASSERT_TRUE(PumpUntil([&] { return sub->IsVisible() == TRUE; }));
    const POINT target = ScreenCentre(toolBar, button->GetRect());
    ASSERT_EQ(toolBar->GetSafeHwnd(), ::WindowFromPoint(target)) << "the submenu covers the button";

    ControlTaker taker{toolBar, button};
    const HWND site = frame->GetSafeHwnd();
    ASSERT_TRUE(::SetWindowSubclass(site, TakeControlOnPopupClose, 2, reinterpret_cast<DWORD_PTR>(&taker)));
    button = nullptr;   // the toolbar's collection holds the only reference
    ASSERT_TRUE(ClickAt(target));
    EXPECT_TRUE(PumpUntil([&] { return taker.taken == 1; })) << "the submenu did not close";
    PumpPending();
    ::RemoveWindowSubclass(site, TakeControlOnPopupClose, 2);
    EXPECT_FALSE(sub->IsVisible());
    EXPECT_EQ(1, toolBar->GetControlCount());
    EXPECT_EQ(0u, frame->CommandCount(ID_TEST_PLAIN)) << "a control taken away ran its command";
}

// ---- tear-off ----------------------------------------------------------------------------------------------

TEST_F(PopupBarTest, DraggingTheTearOffGripperAwayHidesThePopupAndBackShowsIt)
{
    CXTPPopupBar* popup = MakePopup(4);
    popup->SetTearOffPopup(L"Torn", 0xE810, 200);
    ASSERT_TRUE(OpenAt(popup, 300, 200));
    const CRect gripper = popup->GetTearOffGripperRect();
    ASSERT_FALSE(gripper.IsRectEmpty());
    EXPECT_LE(gripper.bottom, popup->GetControl(0)->GetRect().top) << "above the controls";
    const HWND window = popup->GetSafeHwnd();
    const POINT start = ScreenCentre(popup, gripper);

    // The gripper lights up under the pointer and goes dark when it leaves.
    ASSERT_TRUE(MovePointerTo(start));
    EXPECT_TRUE(PumpUntil([&] { return popup->IsTearOffSelected() == TRUE; }));
    ASSERT_TRUE(MovePointerTo(ScreenCentre(popup, popup->GetControl(2)->GetRect())));
    EXPECT_TRUE(PumpUntil([&] { return popup->IsTearOffSelected() == FALSE; }));

    std::atomic<bool> hiddenAway{false};
    std::atomic<bool> toolBarShown{false};
    std::atomic<bool> shownBack{false};
    MessageRecorder site(frame->m_hWnd, {XTPWM_TEAROFFPOPUP});
    DragFrom(start, window, [&] {
        MovePointerTo({start.x + 5, start.y + 5});    // within 10 pixels: still the popup
        MovePointerTo({start.x + 40, start.y + 60});
        hiddenAway = WaitFor([&] { return !::IsWindowVisible(window); }, kGuiTimeoutMs);
        toolBarShown = WaitFor(
            [&] {
                CXTPCommandBar* torn = popup->GetTearOffBar();
                return torn && ::IsWindowVisible(torn->GetSafeHwnd());
            },
            kGuiTimeoutMs);
        MovePointerTo({start.x + 3, start.y + 2});
        shownBack = WaitFor([&] { return ::IsWindowVisible(window) != FALSE; }, kGuiTimeoutMs);
    });
    EXPECT_TRUE(hiddenAway) << "more than 10 pixels away hides the popup";
    EXPECT_TRUE(toolBarShown) << "and shows a floating toolbar at the pointer";
    EXPECT_EQ(1u, site.Count(XTPWM_TEAROFFPOPUP)) << "the site hears of the new toolbar";
    EXPECT_TRUE(shownBack) << "back within 10 pixels shows it again";
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_TRUE(popup->IsVisible()) << "released on the gripper: the menu stays open";
    EXPECT_EQ(nullptr, popup->GetTearOffBar());
}

// Customize mode keeps the gripper dark under the pointer, but a press on it still tears the menu
// off.
TEST_F(PopupBarTest, InCustomizeModeAPressOnTheTearOffGripperStillTearsTheMenuOff)
{
    CXTPPopupBar* popup = MakePopup(4);
    popup->SetTearOffPopup(L"Torn", 0xE811, 200);
    ASSERT_TRUE(OpenAt(popup, 300, 200));
    CXTPCommandBars* bars = frame->GetCommandBars();
    bars->SetCustomizeMode(TRUE);
    const CRect gripper = popup->GetTearOffGripperRect();
    ASSERT_FALSE(gripper.IsRectEmpty());
    const HWND window = popup->GetSafeHwnd();
    const POINT start = ScreenCentre(popup, gripper);
    std::atomic<bool> torn{false};
    DragFrom(start, window, [&] {
        MovePointerTo({start.x + 40, start.y + 60});
        torn = WaitFor(
            [&] {
                CXTPCommandBar* bar = popup->GetTearOffBar();
                return bar && ::IsWindowVisible(bar->GetSafeHwnd());
            },
            kGuiTimeoutMs);
    });
    bars->SetCustomizeMode(FALSE);
    EXPECT_TRUE(torn) << "the press on the gripper started no tear-off";
    EXPECT_NE(nullptr, bars->GetToolBarById(0xE811));
    EXPECT_EQ(nullptr, ::GetCapture());
}

namespace {

// A site that takes the torn-off toolbar away while it is told of it: the toolbar goes at once, so
// that whatever the popup does with it after the message runs on freed memory.
struct TearOffTaker {
    std::function<void(CXTPCommandBars*, CXTPToolBar*)> take;
    CXTPCommandBars* bars = nullptr;
    int told = 0;
};

LRESULT CALLBACK TakeTornOffBarAway(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    if (message == XTPWM_TEAROFFPOPUP) {
        auto* taker = reinterpret_cast<TearOffTaker*>(data);
        ++taker->told;
        auto* bar = reinterpret_cast<CXTPCommandBar*>(wParam);
        taker->take(taker->bars, dynamic_cast<CXTPToolBar*>(bar));
        return 0;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

} // namespace

// The site's answer to the tear-off may remove the new toolbar, or every toolbar: the popup lets it
// go, shows no torn-off bar, and the drag goes on; released away from the gripper the menu shows
// again.
TEST_F(PopupBarTest, Bug_ATornOffBarTheSiteTakesAwayIsLeftAlone)
{
    struct Row {
        const char* name;
        std::function<void(CXTPCommandBars*, CXTPToolBar*)> take;
    } rows[] = {
        {"the site removes the torn-off toolbar",
         [](CXTPCommandBars* bars, CXTPToolBar* bar) {
             ASSERT_NE(nullptr, bar);
             bars->RemoveToolBar(bar);
         }},
        {"the site resets its toolbars", [](CXTPCommandBars* bars, CXTPToolBar*) { bars->RemoveAllToolBars(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CXTPCommandBars* bars = frame->GetCommandBars();
        CXTPPopupBar* popup = MakePopup(4);
        popup->SetTearOffPopup(L"Torn", 0xE810, 200);
        ASSERT_TRUE(OpenAt(popup, 300, 200));
        const HWND window = popup->GetSafeHwnd();
        const POINT start = ScreenCentre(popup, popup->GetTearOffGripperRect());
        TearOffTaker taker{row.take, bars};
        ASSERT_TRUE(::SetWindowSubclass(frame->m_hWnd, TakeTornOffBarAway, 1, reinterpret_cast<DWORD_PTR>(&taker)));
        std::atomic<bool> hiddenAway{false};
        DragFrom(start, window, [&] {
            MovePointerTo({start.x + 5, start.y + 5});
            MovePointerTo({start.x + 40, start.y + 60});
            hiddenAway = WaitFor([&] { return !::IsWindowVisible(window); }, kGuiTimeoutMs);
            // a little further: the drag goes on without a bar to move
            MovePointerTo({start.x + 60, start.y + 80});
        });
        ::RemoveWindowSubclass(frame->m_hWnd, TakeTornOffBarAway, 1);
        EXPECT_TRUE(hiddenAway) << "the popup hid for the tear-off";
        EXPECT_EQ(1, taker.told) << "the site heard of the new toolbar once";
        EXPECT_EQ(nullptr, popup->GetTearOffBar());
        EXPECT_EQ(nullptr, bars->GetToolBarById(0xE810)) << "the toolbar the site took away stays away";
        EXPECT_EQ(nullptr, ::GetCapture());
        EXPECT_TRUE(PumpUntil([&] { return ::IsWindowVisible(window) != FALSE; }))
            << "released away from the gripper without a toolbar: the menu shows again";
        CXTPCommandBars::EndAllTracking();
        PumpPending();
    }
}

// A tear-off whose id names a toolbar of the frame floats that docked toolbar: it leaves its dock
// bar for a window of its own that follows the pointer, and stays there when the drag ends.
TEST_F(PopupBarTest, TearingOffOntoAnExistingDockedToolBarFloatsItAtThePointer)
{
    constexpr UINT kToolBarId = 0xE811;
    CXTPCommandBars* bars = frame->GetCommandBars();
    CXTPToolBar* toolBar = bars->CreateToolBar(L"Docked", xtpBarTop);
    ASSERT_NE(nullptr, toolBar);
    toolBar->SetBarID(static_cast<int>(kToolBarId));
    toolBar->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN)->SetCaption(L"Go");
    bars->RelayoutFrame(FALSE);
    PumpPending();
    ASSERT_TRUE(toolBar->IsDocked());
    ASSERT_NE(nullptr, toolBar->GetDockBar());
    const HWND dock = toolBar->GetDockBar()->GetSafeHwnd();
    const HWND toolWindow = toolBar->GetSafeHwnd();
    ASSERT_EQ(dock, ::GetParent(toolWindow));

    CXTPPopupBar* popup = MakePopup(4);
    popup->SetTearOffPopup(L"Docked", kToolBarId, 200);
    ASSERT_TRUE(OpenAt(popup, 300, 200));
    const HWND window = popup->GetSafeHwnd();
    const POINT start = ScreenCentre(popup, popup->GetTearOffGripperRect());
    const POINT away = {start.x + 60, start.y + 140};
    const CXTPCommandBar* asBar = toolBar;
    std::atomic<bool> tornOff{false};
    DragFrom(start, window, [&] {
        MovePointerTo({start.x + 5, start.y + 5});
        MovePointerTo(away);
        tornOff = WaitFor([&] { return !::IsWindowVisible(window) && popup->GetTearOffBar() == asBar; },
                          kGuiTimeoutMs);
    });
    ASSERT_TRUE(tornOff) << "the named toolbar is the torn-off one";
    PumpPending();

    EXPECT_EQ(xtpBarFloating, toolBar->GetPosition());
    EXPECT_EQ(nullptr, toolBar->GetDockBar());
    EXPECT_EQ(-1, bars->GetDockBar(xtpBarTop)->FindBar(toolBar)) << "the top dock bar still lists it";
    EXPECT_EQ(toolWindow, toolBar->GetSafeHwnd()) << "the same window";
    EXPECT_FALSE(::GetWindowLongW(toolWindow, GWL_STYLE) & WS_CHILD) << "a window of its own";
    EXPECT_EQ(::GetDesktopWindow(), ::GetAncestor(toolWindow, GA_PARENT));
    EXPECT_TRUE(::IsWindowVisible(toolWindow));
    CRect placed;
    ::GetWindowRect(toolWindow, &placed);
    EXPECT_EQ(away.y - 10, placed.top) << "its top 10 pixels above the pointer";
    EXPECT_LE(placed.left, away.x);
    EXPECT_GT(placed.right, away.x) << "centred on the pointer: " << placed.left << ".." << placed.right;
    EXPECT_EQ(nullptr, ::GetCapture());
}

// The release carries the pointer's last place, and the system need not send a move before it: a
// tear-off whose only report of leaving the gripper is the release tears the menu off there.
TEST_F(PopupBarTest, Bug_ATearOffLetGoAwayWithNoMoveBeforeItTearsOffThere)
{
    constexpr UINT kTornId = 0xE810;
    CXTPPopupBar* popup = MakePopup(4);
    popup->SetTearOffPopup(L"Torn", kTornId, 200);
    ASSERT_TRUE(OpenAt(popup, 300, 200));
    const HWND window = popup->GetSafeHwnd();
    const CPoint press = popup->GetTearOffGripperRect().CenterPoint();
    // The pointer rests at the press: a move the capture may bring changes nothing.
    ASSERT_TRUE(MovePointerTo(ScreenCentre(popup, popup->GetTearOffGripperRect())));
    PumpPending();
    POINT away = {press.x + 40, press.y + 60};
    MessageRecorder site(frame->m_hWnd, {XTPWM_TEAROFFPOPUP});
    ::PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(away.x, away.y));
    ::ClientToScreen(window, &away);
    ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    EXPECT_EQ(nullptr, ::GetCapture());
    PumpPending();

    EXPECT_EQ(1u, site.Count(XTPWM_TEAROFFPOPUP)) << "the site hears of the new toolbar";
    CXTPToolBar* torn = frame->GetCommandBars()->GetToolBarById(static_cast<int>(kTornId));
    ASSERT_NE(nullptr, torn) << "no toolbar was torn off";
    EXPECT_TRUE(::IsWindowVisible(torn->GetSafeHwnd()));
    const CRect placed = WindowRectOf(torn);
    EXPECT_EQ(away.y - 10, placed.top) << "its top 10 pixels above the release";
    EXPECT_LE(placed.left, away.x);
    EXPECT_GT(placed.right, away.x) << "centred on the release: " << placed.left << ".." << placed.right;
    EXPECT_FALSE(::IsWindow(window) && ::IsWindowVisible(window)) << "the menu ends with the tear-off";
}

TEST_F(PopupBarTest, TheTearOffLoopEndsOnEscAndPassesAQuitOn)
{
    CXTPPopupBar* popup = MakePopup(4);
    popup->SetTearOffPopup(L"Torn", 0xE810, 200);
    ASSERT_TRUE(OpenAt(popup, 300, 200));
    const HWND window = popup->GetSafeHwnd();
    const POINT start = ScreenCentre(popup, popup->GetTearOffGripperRect());
    const DWORD thread = ::GetCurrentThreadId();

    // Esc ends the loop with the button still held.
    DragFrom(start, window, [&] {
        PressKeys({VK_ESCAPE});
        WaitFor([&] {
            GUITHREADINFO info{};
            info.cbSize = sizeof(info);
            return ::GetGUIThreadInfo(thread, &info) && info.hwndCapture == nullptr;
        }, kGuiTimeoutMs);
    });
    EXPECT_EQ(nullptr, ::GetCapture());
    ASSERT_TRUE(::IsWindow(window));

    // A quit posted while the loop runs ends it and reaches the loop outside with its code.
    // (pressed a little aside, so that the second press is no double click)
    ASSERT_TRUE(MovePointerTo({start.x + 12, start.y}));
    PumpPending();
    std::atomic<bool> posted{false};
    std::thread hand([&] {
        const bool captured = WaitFor([&] {
            GUITHREADINFO info{};
            info.cbSize = sizeof(info);
            return ::GetGUIThreadInfo(thread, &info) && info.hwndCapture == window;
        }, kGuiTimeoutMs);
        if (captured)
            posted = ::PostThreadMessageW(thread, WM_QUIT, 42, 0) != FALSE;
    });
    ASSERT_TRUE(PressButton(MouseButton::Left, true));
    // Our own loop: it must see the quit that the popup's loop took and posted again.
    MSG msg{};
    bool sawQuit = false;
    const ULONGLONG deadline = ::GetTickCount64() + kGuiTimeoutMs;
    while (!sawQuit && ::GetTickCount64() < deadline) {
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                sawQuit = true;
                break;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    hand.join();
    PressButton(MouseButton::Left, false);
    EXPECT_TRUE(posted);
    ASSERT_TRUE(sawQuit);
    EXPECT_EQ(42u, msg.wParam);
    EXPECT_EQ(nullptr, ::GetCapture());
}

// ---- the gallery resize loop -----------------------------------------------------------------------------

TEST_F(PopupBarTest, DraggingTheResizeGripperSizesTheGalleryNeverBelowItsMinimum)
{
    CXTPPopupBar* popup = MakePopup(1);
    auto* gallery = new CTestGallery;
    popup->GetControls()->AddPrepared(gallery, 7000);
    ASSERT_TRUE(OpenAt(popup, 200, 200));
    EXPECT_EQ(3, popup->GetResizeMode());
    const CRect gripper = popup->GetResizeGripperRect();
    ASSERT_FALSE(gripper.IsRectEmpty());
    // Below the controls, from the left border to the right one, as the expand button.
    CRect client;
    popup->GetClientRect(&client);
    EXPECT_EQ(popup->GetBorders().left, gripper.left);
    EXPECT_EQ(client.right - popup->GetBorders().right, gripper.right);
    const int startHeight = WindowRectOf(popup).Height();
    const HWND window = popup->GetSafeHwnd();
    POINT start = {gripper.right - 3, gripper.CenterPoint().y};
    ::ClientToScreen(window, &start);
    ASSERT_TRUE(MovePointerTo(start));
    EXPECT_TRUE(PumpUntil([] { return ::GetCursor() == ::LoadCursorW(nullptr, IDC_SIZENWSE); }))
        << "both sizes change: the diagonal cursor";

    DragFrom(start, window, [&] { MovePointerTo({start.x + 30, start.y + 20}); WaitFor([] { return false; }, 300); });
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_GE(gallery->GetWidth(), 120);
    EXPECT_GE(gallery->GetHeight(), 70);
    EXPECT_GE(WindowRectOf(popup).Height(), startHeight + 15);

    // Far to the left: the gallery keeps its minimum width.
    const CRect moved = popup->GetResizeGripperRect();
    POINT again = {moved.right - 3, moved.CenterPoint().y};
    ::ClientToScreen(window, &again);
    DragFrom(again, window, [&] { MovePointerTo({again.x - 400, again.y}); WaitFor([] { return false; }, 300); });
    EXPECT_EQ(40, gallery->GetWidth());

    // Esc puts the sizes back as they were before the drag.
    const CSize before(gallery->GetWidth(), gallery->GetHeight());
    const CRect last = popup->GetResizeGripperRect();
    POINT third = {last.right - 3, last.CenterPoint().y};
    ::ClientToScreen(window, &third);
    DragFrom(third, window, [&] {
        MovePointerTo({third.x + 60, third.y + 40});
        WaitFor([] { return false; }, 300);
        PressKeys({VK_ESCAPE});
        WaitFor([&] { return ::GetCapture() == nullptr; }, 300);
        // (released where the drag began: the button-up is no click outside the menu)
        MovePointerTo(third);
    });
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_EQ(before, CSize(gallery->GetWidth(), gallery->GetHeight()));
    EXPECT_TRUE(::IsWindow(window)) << "Esc ends the drag, not the menu";
}

// The release carries the pointer's last place, and the system need not send a move before it: a
// resize whose only report of the new size is the release ends at that size.
TEST_F(PopupBarTest, Bug_AGalleryResizeEndsWhereTheButtonWentUpWithNoMoveBeforeIt)
{
    const GalleryMenu menu = OpenGalleryMenu();
    ASSERT_NE(CPoint(), menu.grip);
    CTestGallery* gallery = menu.gallery;
    const CSize before = gallery->GetRect().Size();
    const HWND window = menu.popup->GetSafeHwnd();
    const CPoint press = menu.grip;
    POINT screen = press;
    ::ClientToScreen(window, &screen);
    // The pointer rests at the press: a move the capture may bring changes nothing.
    ASSERT_TRUE(MovePointerTo(screen));
    PumpPending();
    ::PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(press.x + 30, press.y + 20));
    ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    EXPECT_EQ(nullptr, ::GetCapture());
    PumpPending();
    EXPECT_EQ(before + CSize(30, 20), CSize(gallery->GetWidth(), gallery->GetHeight()));
    EXPECT_TRUE(::IsWindowVisible(window)) << "the resize ends, not the menu";
}

// The press and a move go into the input in one batch: when the popup takes the press the pointer
// is 30 and 20 pixels on already, and the gallery grows by that much from where the button went down.
TEST_F(PopupBarTest, Bug_AGalleryResizeFollowsThePointerFromThePressWhereverThePointerIsWhenItBegins)
{
    const GalleryMenu menu = OpenGalleryMenu();
    ASSERT_NE(CPoint(), menu.grip);
    CTestGallery* gallery = menu.gallery;
    const CSize before = gallery->GetRect().Size();
    const HWND window = menu.popup->GetSafeHwnd();
    POINT press = menu.grip;
    ::ClientToScreen(window, &press);
    ASSERT_TRUE(MovePointerTo(press));
    PumpPending();
    // Absolute coordinates at the pixel's middle, so that the system maps them back to the pixel.
    const auto absolute = [](int value, int extent) {
        return static_cast<LONG>((static_cast<long long>(value) * 65536 + 32768) / extent);
    };
    const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
    const CSize grown = before + CSize(30, 20);
    // The resize loop runs inside the press's dispatch on this thread: another thread presses,
    // watches the gallery and lets go.
    std::atomic<bool> sent{false}, followed{false}, done{false};
    std::thread hand([&] {
        INPUT inputs[2]{};
        inputs[0].type = inputs[1].type = INPUT_MOUSE;
        inputs[0].mi.dx = absolute(press.x, width);
        inputs[0].mi.dy = absolute(press.y, height);
        inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN;
        inputs[1].mi.dx = absolute(press.x + 30, width);
        inputs[1].mi.dy = absolute(press.y + 20, height);
        inputs[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        sent = ::SendInput(2, inputs, sizeof(INPUT)) == 2;
        followed = WaitFor([&] { return CSize(gallery->GetWidth(), gallery->GetHeight()) == grown; }, kGuiTimeoutMs);
        // The release goes with the pointer's place, so that no late echo of the press point moves it.
        inputs[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP;
        ::SendInput(1, &inputs[1], sizeof(INPUT));
        done = true;
    });
    PumpUntil([&] { return done.load(); });
    hand.join();
    PumpUntil([] { return ::GetCapture() == nullptr; });
    ASSERT_TRUE(sent);
    EXPECT_TRUE(followed) << "gallery " << gallery->GetWidth() << "x" << gallery->GetHeight() << ", expected "
                          << grown.cx << "x" << grown.cy;
    EXPECT_EQ(grown, CSize(gallery->GetWidth(), gallery->GetHeight()));
    EXPECT_EQ(nullptr, ::GetCapture());
}

// ---- animation and shadows -------------------------------------------------------------------------------

// How frame compares with step k of steps of the opening animation from what lay under the popup
// to the popup itself (both client-sized): unfold shows a growing top-left part holding the popup's
// bottom-right corner, slide a growing top part holding the popup's bottom rows, fade a blend of
// the two. Counts the pixels unlike that step and unlike each end; a few may be off (the screen
// under the popup is copied again when it opens).
struct StepComparison {
    int area = 0;
    int wrong = 0;        // unlike the step
    int notBefore = 0;    // unlike what lay under the popup
    int notPopup = 0;     // unlike the popup
    // The step, but for a few pixels.
    bool IsTheStep() const { return area > 0 && wrong * 200 <= area; }
    // Its own picture: unlike either end in clearly more pixels than may be off.
    bool IsBetween() const { return notBefore * 50 > area && notPopup * 50 > area; }
};

static StepComparison CompareWithAnimationStep(int animation, int k, int steps, const RgbImage& before,
                                               const RgbImage& popup, const RgbImage& frame)
{
    StepComparison result;
    const int w = popup.width;
    const int h = popup.height;
    if (frame.width != w || frame.height != h || before.width != w || before.height != h)
        return result;
    const int cx = k * w / steps;
    const int cy = k * h / steps;
    const int a = 255 * k / steps;
    auto same = [](COLORREF x, COLORREF y) {
        return std::abs(GetRValue(x) - GetRValue(y)) <= 2 && std::abs(GetGValue(x) - GetGValue(y)) <= 2 &&
               std::abs(GetBValue(x) - GetBValue(y)) <= 2;
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            COLORREF expected;
            if (animation == xtpAnimateUnfold) {
                expected = x < cx && y < cy ? popup.At(x + w - cx, y + h - cy) : before.At(x, y);
            } else if (animation == xtpAnimateSlide) {
                expected = y < cy ? popup.At(x, y + h - cy) : before.At(x, y);
            } else {
                const COLORREF n = popup.At(x, y);
                const COLORREF o = before.At(x, y);
                expected = RGB((GetRValue(n) * a + GetRValue(o) * (255 - a)) >> 8,
                               (GetGValue(n) * a + GetGValue(o) * (255 - a)) >> 8,
                               (GetBValue(n) * a + GetBValue(o) * (255 - a)) >> 8);
            }
            const COLORREF seen = frame.At(x, y);
            result.wrong += same(seen, expected) ? 0 : 1;
            result.notBefore += same(seen, before.At(x, y)) ? 0 : 1;
            result.notPopup += same(seen, popup.At(x, y)) ? 0 : 1;
        }
    }
    result.area = w * h;
    return result;
}

// Each opening animation shows its steps between what lay under the popup and the popup, each one
// its own: unfold and slide n frames, fade the n - 1 blends between the ends. Every frame is read
// from the screen while the animation holds it (the paint manager tells each one as it is shown:
// a second thread reading the screen in real time missed whole animations on a loaded machine).
// It ends with the popup's own painting.
TEST_F(PopupBarTest, EveryOpeningAnimationShowsItsStepsAndEndsWithThePopupsOwnPainting)
{
    constexpr int kSteps = 8;
    // Black under the popups: nothing of a popup looks like it, so every step has its own shape.
    CRect below;
    frame->GetClientRect(&below);
    below.top = 40;
    const HWND black = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, below.left,
                                         below.top, below.Width(), below.Height(), frame->GetSafeHwnd(), nullptr,
                                         nullptr, nullptr);
    ASSERT_NE(nullptr, black);
    paint()->m_nAnimationSteps = kSteps;
    paint()->m_nAnimationTime = 80;
    for (int animation : {xtpAnimateUnfold, xtpAnimateSlide, xtpAnimateFade}) {
        SCOPED_TRACE(animation);
        CXTPPopupBar* popup = MakePopup(5);
        const POINT at = {200 + animation * 40, 150};
        // Where it opens and how it paints itself, without animation; then what lies there.
        options()->animationType = xtpAnimateNone;
        ASSERT_TRUE(OpenAt(popup, at.x, at.y));
        CRect client;
        popup->GetClientRect(&client);
        ::MapWindowPoints(popup->GetSafeHwnd(), nullptr, reinterpret_cast<POINT*>(&client), 2);
        const RgbImage own = CaptureClient(popup->GetSafeHwnd(), CaptureMethod::Print);
        CXTPCommandBars::EndAllTracking();
        PumpPending();
        frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpPending();
        const RgbImage before = CaptureScreen(client);
        ASSERT_FALSE(own.IsEmpty());
        ASSERT_FALSE(before.IsEmpty());

        options()->animationType = animation;
        std::vector<std::pair<int, RgbImage>> frames;
        paint()->SetAnimationFrameObserver(
            [&](int step) { frames.emplace_back(step, CaptureClient(popup->GetSafeHwnd(), CaptureMethod::Screen)); });
        const BOOL opened = popup->TrackAt(at.x, at.y);   // (the animation runs in here)
        paint()->SetAnimationFrameObserver(nullptr);
        ASSERT_TRUE(opened);
        ASSERT_EQ(client.Size(), CSize(own.width, own.height)) << "it opened elsewhere";
        const int shown = animation == xtpAnimateFade ? kSteps - 1 : kSteps;
        ASSERT_EQ(static_cast<size_t>(shown), frames.size()) << "frames the animation showed";
        int between = 0;
        for (int k = 1; k <= shown; ++k) {
            EXPECT_EQ(k, frames[k - 1].first);
            const StepComparison seen =
                CompareWithAnimationStep(animation, k, kSteps, before, own, frames[k - 1].second);
            EXPECT_TRUE(seen.IsTheStep()) << "step " << k << " of " << kSteps << ": " << seen.wrong << " of "
                                          << seen.area << " pixels are not that step";
            between += k < kSteps && seen.IsBetween() ? 1 : 0;
        }
        EXPECT_GT(between, 0) << "none of " << frames.size() << " frames shown was a step between";

        PumpPending();
        const RgbImage screen = CaptureClient(popup->GetSafeHwnd(), CaptureMethod::Screen);
        const RgbImage painted = CaptureClient(popup->GetSafeHwnd(), CaptureMethod::Print);
        ASSERT_FALSE(screen.IsEmpty());
        EXPECT_TRUE(SameRegion(screen, CRect(0, 0, screen.width, screen.height), painted, {0, 0}));
        CXTPCommandBars::EndAllTracking();
        PumpPending();
    }
    paint()->m_nAnimationSteps = 10;
    paint()->m_nAnimationTime = 100;
    ::DestroyWindow(black);
}

TEST_F(PopupBarTest, WithTheAlwaysBitTheShadowDarkensTheFrameRightOfAndBelowThePopup)
{
    paint()->m_bPopupShadows = TRUE;
    CXTPShadowManager* shadows = paint()->GetShadowManager();
    // Sum of the RGB channels over a strip of the screen.
    auto brightness = [](const CRect& strip) {
        const RgbImage image = CaptureScreen(strip);
        long long sum = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const COLORREF c = image.At(x, y);
                sum += GetRValue(c) + GetGValue(c) + GetBValue(c);
            }
        return sum;
    };
    // The solid strips: what Xvfb shows of layered windows depends on the X server.
    const BOOL layered = shadows->IsLayered();
    shadows->SetLayered(FALSE);
    for (int options : {static_cast<int>(CXTPShadowManager::xtpShadowAlways), 0}) {
        SCOPED_TRACE(options ? "always bit set" : "bit clear");
        shadows->m_nOptions = options;
        CXTPPopupBar* popup = MakePopup(4);
        popup->SetMaxHeight(0);
        // Measure where it will go, then look at the frame there before and after.
        ASSERT_TRUE(OpenAt(popup, 200, 200));
        const CRect rect = WindowRectOf(popup);
        CXTPCommandBars::EndAllTracking();
        PumpPending();
        frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpPending();
        const CRect right(rect.right, rect.top + 10, rect.right + 2, rect.bottom - 10);
        const CRect below(rect.left + 10, rect.bottom, rect.right - 10, rect.bottom + 2);
        const long long rightBefore = brightness(right);
        const long long belowBefore = brightness(below);

        ASSERT_TRUE(OpenAt(popup, 200, 200));
        ASSERT_EQ(rect, WindowRectOf(popup));
        PumpPending();
        if (options) {
            ASSERT_TRUE(PumpUntil([&] { return brightness(right) < rightBefore && brightness(below) < belowBefore; }))
                << "right " << brightness(right) << " of " << rightBefore << ", below " << brightness(below)
                << " of " << belowBefore;
        } else {
            EXPECT_EQ(rightBefore, brightness(right));
            EXPECT_EQ(belowBefore, brightness(below));
        }
        CXTPCommandBars::EndAllTracking();
        PumpPending();
    }
    shadows->SetLayered(layered);
}

TEST_F(PopupBarTest, AnAnimatedExpansionEndsWithTheWholeMenuOnTheScreen)
{
    options()->bAlwaysShowFullMenus = FALSE;
    options()->m_mapHiddenCommands.SetAt(kFirstItemId + 1, TRUE);
    options()->m_mapHiddenCommands.SetAt(kFirstItemId + 2, TRUE);
    paint()->m_nAnimationTime = 60;
    for (int animation : {xtpAnimateUnfold, xtpAnimateFade}) {
        SCOPED_TRACE(animation);
        options()->animationType = animation;
        CXTPPopupBar* popup = MakePopup(5);
        ASSERT_TRUE(OpenAt(popup, 250, 150));
        ASSERT_TRUE(popup->HasHiddenItems());
        const int before = WindowRectOf(popup).Height();
        ASSERT_TRUE(popup->Expand());
        PumpPending();
        EXPECT_GT(WindowRectOf(popup).Height(), before);
        EXPECT_TRUE(popup->GetControl(1)->IsVisible());
        const RgbImage screen = CaptureClient(popup->GetSafeHwnd(), CaptureMethod::Screen);
        const RgbImage own = CaptureClient(popup->GetSafeHwnd(), CaptureMethod::Print);
        ASSERT_FALSE(screen.IsEmpty());
        EXPECT_TRUE(SameRegion(screen, CRect(0, 0, screen.width, screen.height), own, {0, 0}));
        EXPECT_FALSE(popup->Expand()) << "once is enough";
        CXTPCommandBars::EndAllTracking();
        PumpPending();
    }
    paint()->m_nAnimationTime = 100;
}

TEST_F(PopupBarTest, TheAnimationChoiceResolvesRandomAndKeepsTheNamedKinds)
{
    CXTPPopupBar* popup = MakePopup(1);
    struct Case {
        int option;
        int expected;
    };
    for (const Case& c : {Case{xtpAnimateUnfold, xtpAnimateUnfold}, Case{xtpAnimateSlide, xtpAnimateSlide},
                          Case{xtpAnimateFade, xtpAnimateFade}, Case{xtpAnimateNone, xtpAnimateNone},
                          Case{42, xtpAnimateNone}}) {
        options()->animationType = c.option;
        EXPECT_EQ(c.expected, popup->ChooseAnimation()) << "option " << c.option;
    }
    options()->animationType = xtpAnimateRandom;
    bool seen[6] = {};
    for (int i = 0; i < 60; ++i) {
        const int chosen = popup->ChooseAnimation();
        ASSERT_TRUE(chosen >= xtpAnimateUnfold && chosen <= xtpAnimateFade) << chosen;
        seen[chosen] = true;
    }
    EXPECT_TRUE(seen[xtpAnimateUnfold] && seen[xtpAnimateSlide] && seen[xtpAnimateFade]);
    // Without command bars nothing animates.
    CXTPPopupBar* loose = static_cast<CXTPPopupBar*>(RUNTIME_CLASS(CXTPPopupBar)->CreateObject());
    EXPECT_EQ(xtpAnimateNone, loose->ChooseAnimation());
    loose->InternalRelease();
}

TEST_F(PopupBarTest, ExpandingWithNoStepsOrANegativeTimeDrawsNothingAndReturnsAtOnce)
{
    CXTPPopupBar* popup = MakePopup(3);
    ASSERT_TRUE(OpenAt(popup, 200, 200));
    CClientDC windowDC(popup);
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(&windowDC));
    CBitmap bitmap;
    CRect client;
    popup->GetClientRect(&client);
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&windowDC, client.Width(), client.Height()));
    memory.SelectObject(&bitmap);
    struct Case {
        int steps, time, expected;
    };
    const Case cases[] = {{0, 100, 0}, {-3, 100, 0}, {10, -50, 0}, {INT_MIN, INT_MIN, 0}, {2, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.steps << " steps, " << c.time << " ms");
        paint()->m_nAnimationSteps = c.steps;
        paint()->m_nAnimationTime = c.time;
        const ULONGLONG start = ::GetTickCount64();
        EXPECT_EQ(c.expected, paint()->AnimateExpanding(popup, &windowDC, &memory, TRUE));
        EXPECT_LT(::GetTickCount64() - start, 1000u);
    }
    paint()->m_nAnimationSteps = 10;
    paint()->m_nAnimationTime = 100;
}

// ---- copies and queries ---------------------------------------------------------------------------------

TEST_F(PopupBarTest, CopiesCarryThePopupsOwnPropertiesAndTheCheckedCommandIsFound)
{
    CXTPPopupBar* popup = MakePopup(4);
    popup->SetTearOffPopup(L"Tools", 812, 300);
    popup->SetShowShadow(FALSE);
    popup->SetContextMenu(TRUE);
    popup->SetBorders(CRect(1, 2, 3, 4));
    CXTPCommandBar* copy = popup->CloneBar(FALSE);
    ASSERT_NE(nullptr, copy);
    ASSERT_TRUE(copy->IsKindOf(RUNTIME_CLASS(CXTPPopupBar)));
    auto* clone = static_cast<CXTPPopupBar*>(copy);
    EXPECT_TRUE(clone->IsTearOffPopup());
    EXPECT_EQ(CString(L"Tools"), clone->GetTearOffCaption());
    EXPECT_EQ(812u, clone->GetTearOffId());
    EXPECT_EQ(300, clone->GetTearOffWidth());
    EXPECT_FALSE(clone->GetShowShadow());
    EXPECT_TRUE(clone->IsContextMenu());
    EXPECT_EQ(4, clone->GetControlCount());
    copy->InternalRelease();

    // The double-gripper mark belongs to the saved state alone: a popup loaded with it saves it
    // again, a copy of that popup does not take it.
    {
        ScratchFolder folder;
        const CString ini = folder / L"popups.ini";
        ASSERT_TRUE(::WritePrivateProfileStringW(L"Loaded", L"DoubleGripper", L"1", ini));
        auto* marked = static_cast<CXTPPopupBar*>(RUNTIME_CLASS(CXTPPopupBar)->CreateObject());
        auto* copied = static_cast<CXTPPopupBar*>(RUNTIME_CLASS(CXTPPopupBar)->CreateObject());
        const auto exchange = [&](CXTPPopupBar* bar, BOOL loading, const wchar_t* section) {
            CXTPPropExchangeIniFile store(loading, nullptr, section);
            store.AssignFile(ini);
            bar->ExchangeProperties(&store);
        };
        exchange(marked, TRUE, L"Loaded");
        copied->CopyFrom(marked, FALSE);
        exchange(marked, FALSE, L"Marked");
        exchange(copied, FALSE, L"Copied");
        EXPECT_EQ(1u, ::GetPrivateProfileIntW(L"Marked", L"DoubleGripper", 0, ini)) << "the loaded mark";
        EXPECT_EQ(0u, ::GetPrivateProfileIntW(L"Copied", L"DoubleGripper", 0, ini)) << "the copy took the mark";
        marked->InternalRelease();
        copied->InternalRelease();
    }

    EXPECT_EQ(-1, popup->GetSelectedCommand());
    popup->GetControl(2)->SetChecked(1);
    EXPECT_EQ(kFirstItemId + 2, popup->GetSelectedCommand());
    EXPECT_EQ(2, popup->GetSelectedCommand(TRUE));
    popup->GetControl(2)->SetVisible(FALSE);
    EXPECT_EQ(-1, popup->GetSelectedCommand()) << "hidden controls do not count";
}

TEST_F(PopupBarTest, APopupToolBarLaysItsControlsOutInRows)
{
    auto* toolBar = static_cast<CXTPPopupBar*>(RUNTIME_CLASS(CXTPPopupToolBar)->CreateObject());
    ASSERT_NE(nullptr, toolBar);
    toolBar->SetCommandBars(frame->GetCommandBars());
    popups.push_back(toolBar);
    EXPECT_EQ(xtpBarTypeNormal, toolBar->GetType());
    for (int i = 0; i < 3; ++i)
        toolBar->GetControls()->Add(xtpControlButton, kFirstItemId + i)->SetCaption(L"B");
    ASSERT_TRUE(OpenAt(toolBar, 200, 200));
    const CRect first = toolBar->GetControl(0)->GetRect();
    const CRect second = toolBar->GetControl(1)->GetRect();
    EXPECT_EQ(first.top, second.top) << "one row";
    EXPECT_GT(second.left, first.left);
    EXPECT_EQ(2, first.left) << "the popup toolbar's own left border";
}
