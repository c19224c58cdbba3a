// Toolbars on the sample's frame without input: loading toolbar resources, the docked and floating
// layouts with their special buttons, the rows of the dock bars (insertion, pushing, shrinking and
// wrapping) and the removal of a hidden tear-off bar.

#include "ToolBarTestSupport.h"
#include "ToolBarTestsResource.h"

#include "toolkit/commandbars/XTPControlPopup.h"
#include "toolkit/commandbars/XTPMenuBar.h"
#include "toolkit/commandbars/XTPMouseManager.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPToolTipContext.h"

#include <cstdlib>
#include "toolkit/themes/XTPPaintManager.h"

#include "tests/support/DibCanvas.h"
#include "tests/support/TestSupport.h"

using namespace testsupport;

namespace {

class ToolBarTest : public ToolBarFrameTest {};

// A popup toolbar of the test's own class.
class CMarkedPopupToolBar : public CXTPPopupToolBar {
    DECLARE_DYNCREATE(CMarkedPopupToolBar)
};
IMPLEMENT_DYNCREATE(CMarkedPopupToolBar, CXTPPopupToolBar)

// ---- toolbar resources ----------------------------------------------------------------------------

TEST_F(ToolBarTest, LoadToolBarResourceBuildsButtonsWithGroupsAndIconsOfTheResourceWidth)
{
    struct Case {
        UINT id;
        std::vector<int> ids;
        std::vector<BOOL> groups;
        CSize ownIconSize;   // 0 x 0: the default stays
        CSize iconSize;      // of the first icon stored
    };
    const Case cases[] = {
        {IDR_TOOLBAR16, {ID_TB16_FIRST, ID_TB16_SECOND}, {FALSE, TRUE}, CSize(0, 0), CSize(16, 15)},
        {IDR_TOOLBAR24, {ID_TB24_FIRST, ID_TB24_SECOND}, {FALSE, FALSE}, CSize(24, 24), CSize(24, 24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CXTPToolBar* bar = AddBar(L"Resource", 1);
        ASSERT_NE(nullptr, bar);
        ASSERT_TRUE(bar->LoadToolBarResource(c.id));
        EXPECT_EQ(static_cast<int>(c.id), bar->GetBarID());
        ASSERT_EQ(static_cast<int>(c.ids.size()), bar->GetControlCount()) << "the old button is gone";
        for (size_t i = 0; i < c.ids.size(); ++i) {
            EXPECT_EQ(c.ids[i], bar->GetControl(static_cast<int>(i))->GetID()) << i;
            EXPECT_EQ(c.groups[i], bar->GetControl(static_cast<int>(i))->GetBeginGroup()) << i;
        }
        EXPECT_EQ(c.ownIconSize, bar->GetOwnIconSize());
        CXTPImageManagerIcon* icon = bar->ResolveImageManager()->LookupIcon(c.ids[0], c.iconSize.cx);
        ASSERT_NE(nullptr, icon);
        EXPECT_EQ(c.iconSize.cx, icon->GetImageSize().cx);
        EXPECT_EQ(c.iconSize.cy, icon->GetImageSize().cy);
        ASSERT_NE(nullptr, bar->GetControls()->GetOriginalControls()) << "the resource's buttons are the originals";
        EXPECT_EQ(static_cast<int>(c.ids.size()), bar->GetControls()->GetOriginalControls()->GetCount());
        EXPECT_FALSE(bar->NeedsSaving());
        commandBars->RemoveToolBar(bar);
    }
}

TEST_F(ToolBarTest, LoadToolBarResourceRefusesDamagedOrMissingResources)
{
    struct Case {
        const char* name;
        UINT id;
        BOOL loadIcons;
    };
    const Case cases[] = {
        {"count beyond the block", IDR_TOOLBAR_TRUNCATED, FALSE},
        {"shorter than the header", IDR_TOOLBAR_SHORT, FALSE},
        {"id 0", 0, FALSE},
        {"no such resource", 399, FALSE},
        {"no bitmap", IDR_TOOLBAR_NOBITMAP, TRUE},
    };
    CXTPToolBar* bar = AddBar(L"Resource", 0);
    ASSERT_NE(nullptr, bar);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bar->GetControls()->Add(xtpControlButton, 7100);
        EXPECT_FALSE(bar->LoadToolBarResource(c.id, c.loadIcons));
    }
    EXPECT_EQ(nullptr, bar->GetControls()->FindControlById(ID_TB16_SECOND)) << "nothing read past the truncated block";
}

// ---- docked layout ----------------------------------------------------------------------------------

// The expand button's popup is a popup toolbar of the process-wide popup-toolbar class.
TEST_F(ToolBarTest, TheExpandButtonsPopupIsMadeFromThePopupToolBarClass)
{
    XTP_COMMANDBARS_CLASSES& classes = GetCommandBarsClasses();
    const CRuntimeClass* original = classes.pPopupToolBarClass;
    classes.pPopupToolBarClass = RUNTIME_CLASS(CMarkedPopupToolBar);
    CXTPToolBar* bar = AddBar(L"Wide", 3);
    CXTPControl* expand = bar ? bar->FindExpandButton() : nullptr;
    const BOOL opened = expand && expand->SetPopupOpen(TRUE);
    CXTPCommandBar* popup = opened ? expand->GetSubBar() : nullptr;
    const bool marked = popup && popup->IsKindOf(RUNTIME_CLASS(CMarkedPopupToolBar));
    if (opened)
        expand->SetPopupOpen(FALSE);
    CXTPCommandBars::EndAllTracking();
    PumpPending();
    classes.pPopupToolBarClass = original;
    ASSERT_TRUE(opened);
    ASSERT_NE(nullptr, popup);
    EXPECT_TRUE(marked) << "the popup is of another class";
}

TEST_F(ToolBarTest, NarrowingTheFrameHidesTheLastButtonsBehindAMarkedExpandButton)
{
    CXTPToolBar* bar = AddBar(L"Wide", 12);
    ASSERT_NE(nullptr, bar);
    ASSERT_EQ(0, HiddenForRoom(bar));
    CXTPControl* expand = bar->FindExpandButton();
    ASSERT_NE(nullptr, expand);
    ASSERT_TRUE(expand->IsVisible()) << "shown always by default";

    // The mark: the chevrons in the upper part of the button, in the control text colour.
    auto markPixels = [&] {
        bar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        CRect client;
        bar->GetClientRect(&client);
        DibCanvas canvas(client.Width(), client.Height());
        bar->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.DC()), PRF_CLIENT);
        const CRect rect = expand->GetRect();
        const COLORREF text = bar->ResolvePaintManager()->GetControlTextColor(expand);
        int count = 0;
        for (int y = rect.top; y < std::min(rect.top + 10, rect.bottom - 8); ++y)
            for (int x = rect.left; x < rect.right; ++x)
                count += canvas.At(x, y) == text ? 1 : 0;
        return count;
    };
    EXPECT_EQ(0, markPixels());

    const CRect wide = ScreenRect(bar);
    SetFrameWidth(wide.Width() / 2);
    const int hidden = HiddenForRoom(bar);
    EXPECT_GT(hidden, 0);
    for (int i = 0; i < 12; ++i) {
        // Only the last buttons go.
        CXTPControl* control = bar->GetControls()->FindControlById(7001 + i);
        EXPECT_EQ(i >= 12 - hidden ? static_cast<DWORD>(xtpHideWrap) : 0u, control->GetHideFlags()) << i;
    }
    CRect client;
    bar->GetClientRect(&client);
    EXPECT_LE(expand->GetRect().right, client.right);
    EXPECT_GT(markPixels(), 0);

    // Its popup lists the hidden buttons, in order.
    ASSERT_TRUE(expand->SetPopupOpen(TRUE));
    CXTPCommandBar* popup = expand->GetSubBar();
    ASSERT_NE(nullptr, popup);
    EXPECT_TRUE(::IsWindowVisible(popup->GetSafeHwnd()));
    for (int i = 0; i < hidden; ++i) {
        EXPECT_EQ(7001 + 12 - hidden + i, popup->GetControl(i)->GetID()) << i;
        EXPECT_TRUE(popup->GetControl(i)->IsVisible()) << i;
    }
    // Then the add-or-remove submenu, a group of its own, with an entry per bar of the row
    // (disabled: the sample does not offer customisation).
    ASSERT_EQ(hidden + 1, popup->GetControlCount());
    CXTPControl* addRemove = popup->GetControls()->FindControlById(XTP_ID_TOOLBAR_ADDREMOVE);
    ASSERT_NE(nullptr, addRemove);
    EXPECT_EQ(hidden, addRemove->GetIndex());
    EXPECT_EQ(hidden > 1, addRemove->GetBeginGroup());
    ASSERT_NE(nullptr, addRemove->GetSubBar());
    ASSERT_EQ(1, addRemove->GetSubBar()->GetControlCount());
    EXPECT_EQ(CString(L"Wide"), addRemove->GetSubBar()->GetControl(0)->GetCaption());
    EXPECT_FALSE(addRemove->GetSubBar()->GetControl(0)->GetEnabled());
    expand->SetPopupOpen(FALSE);
    CXTPCommandBars::EndAllTracking();
    PumpPending();
    EXPECT_FALSE(::IsWindowVisible(popup->GetSafeHwnd()));

    SetFrameWidth(640);
    EXPECT_EQ(0, HiddenForRoom(bar));
    EXPECT_EQ(0, markPixels());
}

TEST_F(ToolBarTest, DockedSizeReservesTheExpandButtonOnlyWhenItIsNeeded)
{
    CXTPToolBar* bar = AddBar(L"Sizes", 4);
    ASSERT_NE(nullptr, bar);
    const DWORD horizontal = xtpLayoutHorz | xtpLayoutHorzDock | xtpLayoutHideWrap;
    const CSize always = bar->CalcDockedSize(1000, horizontal | xtpLayoutCommit);

    commandBars->GetCommandBarsOptions()->bShowExpandButtonAlways = FALSE;
    const CSize fitting = bar->CalcDockedSize(1000, horizontal | xtpLayoutCommit);
    EXPECT_EQ(always.cx - XTP_EXPAND_BUTTON_RESERVE, fitting.cx) << "every button fits: no room kept";
    EXPECT_FALSE(bar->FindExpandButton()->IsVisible());

    // A size query keeps the most compact length plus room for the button: the compact length is
    // read with the button switched off, so that it is not itself the query's answer.
    bar->ShowExpandButton(FALSE);
    const CSize compact = bar->CalcDockedSize(1, horizontal);
    bar->ShowExpandButton(TRUE);
    const CSize query = bar->CalcDockedSize(5, horizontal);
    EXPECT_EQ(compact.cx + XTP_EXPAND_BUTTON_RESERVE, query.cx);
    const CSize small = bar->CalcDockedSize(5, horizontal | xtpLayoutCommit);
    EXPECT_TRUE(bar->FindExpandButton()->IsVisible()) << "buttons were hidden for room " << bar->FindExpandButton()->GetHideFlags();
    EXPECT_GT(HiddenForRoom(bar), 0);
    (void)small;
}

TEST_F(ToolBarTest, FloatingCaptionHasTheCloseButtonOnlyWhenCloseableAndTheExpandButtonOnlyWhenAlwaysShown)
{
    struct Case {
        BOOL closeable;
        BOOL always;
        bool close;
        bool expand;
    };
    const Case cases[] = {
        {TRUE, TRUE, true, true},
        {TRUE, FALSE, true, false},
        {FALSE, TRUE, false, true},
        {FALSE, FALSE, false, false},
    };
    CXTPToolBar* bar = AddBar(L"Floating", 3, xtpBarFloating);
    ASSERT_NE(nullptr, bar);
    ASSERT_TRUE(bar->IsFloating());
    EXPECT_TRUE(bar->GetStyle() & WS_POPUP);
    EXPECT_EQ(frame->GetSafeHwnd(), ::GetWindow(bar->GetSafeHwnd(), GW_OWNER));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.closeable << c.always);
        bar->SetCloseable(c.closeable);
        commandBars->GetCommandBarsOptions()->bShowExpandButtonAlways = c.always;
        bar->RecalcLayout();
        CRect client;
        bar->GetClientRect(&client);
        CXTPControl* close = bar->FindHideButton();
        CXTPControl* expand = bar->FindExpandButton();
        EXPECT_EQ(c.close, close && close->IsVisible());
        EXPECT_EQ(c.expand, expand && expand->IsVisible());
        if (c.close && close) {
            EXPECT_EQ(client.right - 3, close->GetRect().right) << "at the caption's right end";
            EXPECT_EQ(3, close->GetRect().top);
        }
        if (c.close && c.expand && close && expand) {
            EXPECT_EQ(close->GetRect().left, expand->GetRect().right) << "directly left of the close button";
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_GT(bar->GetControls()->FindControlById(7001 + i)->GetRect().top, 3 + close->GetRect().Height())
                << "buttons below the caption";
    }
}

// ---- hiding --------------------------------------------------------------------------------------------

TEST_F(ToolBarTest, HidingATearOffBarThroughItsCloseButtonRemovesItOnlyAfterTheHandlerReturned)
{
    CXTPToolBar* tearOff = commandBars->CreateCustomToolBar(L"Torn", 4711, TRUE);
    ASSERT_NE(nullptr, tearOff);
    tearOff->GetControls()->Add(xtpControlButton, 7001)->SetCaption(L"B");
    tearOff->RecalcLayout();
    CXTPControl* close = tearOff->FindHideButton();
    ASSERT_NE(nullptr, close);
    const HWND window = tearOff->GetSafeHwnd();

    close->InternalAddRef();
    close->Execute();
    // Still there while the code that pressed the button runs.
    EXPECT_NE(-1, commandBars->FindIndex(tearOff));
    EXPECT_TRUE(::IsWindow(window));
    EXPECT_FALSE(::IsWindowVisible(window));
    EXPECT_EQ(tearOff, close->GetParent());
    close->InternalRelease();

    ASSERT_TRUE(PumpUntil([&] { return commandBars->GetToolBarById(4711) == nullptr; }));
    EXPECT_FALSE(::IsWindow(window));

    // An ordinary bar is only hidden.
    CXTPToolBar* plain = AddBar(L"Plain", 2, xtpBarFloating);
    ASSERT_NE(nullptr, plain);
    plain->FindHideButton()->Execute();
    PumpPending();
    EXPECT_NE(-1, commandBars->FindIndex(plain));
    EXPECT_FALSE(plain->IsVisible());
}

TEST_F(ToolBarTest, Bug_ATearOffBarShownAgainBeforeItsRemovalArrivesIsStillRemovedByALaterHide)
{
    // Preview mode on and off in one handler: the bar is hidden (its removal is posted) and shown
    // again before the posted removal arrives, which then finds it visible and leaves it.
    CXTPToolBar* tearOff = commandBars->CreateCustomToolBar(L"Torn", 4712, TRUE);
    ASSERT_NE(nullptr, tearOff);
    tearOff->GetControls()->Add(xtpControlButton, 7001)->SetCaption(L"B");
    tearOff->RecalcLayout();
    const HWND window = tearOff->GetSafeHwnd();
    commandBars->OnSetPreviewMode(TRUE);
    commandBars->OnSetPreviewMode(FALSE);
    PumpPending();
    ASSERT_EQ(tearOff, commandBars->GetToolBarById(4712)) << "visible again when the removal came";
    EXPECT_TRUE(::IsWindowVisible(window));

    // A later hide still removes it: a tear-off bar lives only while it is visible.
    tearOff->SetVisible(FALSE);
    EXPECT_TRUE(PumpUntil([&] { return commandBars->GetToolBarById(4712) == nullptr; }))
        << "the hidden tear-off bar stays in the list and would be saved";
    EXPECT_FALSE(::IsWindow(window));

    // Hidden, shown and hidden again before the removal arrives: one removal, the bar goes.
    CXTPToolBar* again = commandBars->CreateCustomToolBar(L"Torn", 4713, TRUE);
    ASSERT_NE(nullptr, again);
    again->SetVisible(FALSE);
    again->SetVisible(TRUE);
    again->SetVisible(FALSE);
    EXPECT_TRUE(PumpUntil([&] { return commandBars->GetToolBarById(4713) == nullptr; }));
}

// A removal posted by a tear-off bar that was taken away before it arrived names no other bar:
// not one made afterwards at the freed bar's address, and hidden, which must stay in the list.
// Whether the heap hands the freed block back at once is its own affair, so the removal such a
// bar would have left behind, naming that address, is posted by hand while the new bar stands
// there; the gone bar's own removal is on its way too.
TEST_F(ToolBarTest, Bug_ARemovalPostedByAGoneTearOffBarLeavesANewBarAtItsAddressAlone)
{
    CXTPToolBar* gone = commandBars->CreateCustomToolBar(L"Torn", 4714, TRUE);
    ASSERT_NE(nullptr, gone);
    gone->SetVisible(FALSE);
    commandBars->RemoveToolBar(gone);
    ASSERT_EQ(nullptr, commandBars->GetToolBarById(4714));

    CXTPToolBar* reborn = commandBars->CreateToolBar(L"Plain", xtpBarTop);
    ASSERT_NE(nullptr, reborn);
    reborn->SetBarID(4715);
    reborn->SetVisible(FALSE);
    const HWND site = commandBars->GetSite()->GetSafeHwnd();
    ASSERT_TRUE(::PostMessageW(site, XTPWM_REMOVETEAROFF, reinterpret_cast<WPARAM>(reborn), 0));
    // Both removals are queued already: dispatching what is queued handles them.
    PumpPending();
    EXPECT_EQ(reborn, commandBars->GetToolBarById(4715)) << "the hidden plain bar was removed";
}

// The site hears of a hidden toolbar (0x2855) and removes it in its handler: hiding touches the
// freed bar no more (the heap check crashes on a read of it), for a plain and a tear-off bar.
TEST_F(ToolBarTest, Bug_ABarRemovedByTheSiteWhenItHidesIsNotTouchedAfterwards)
{
    static CXTPCommandBars* s_bars = nullptr;
    static int s_removed = 0;
    s_bars = commandBars;
    s_removed = 0;
    const auto removeOnHide = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR) -> LRESULT {
        if (message == XTPWM_TOOLBARVISIBLECHANGED && lParam == FALSE) {
            s_bars->RemoveToolBar(reinterpret_cast<CXTPToolBar*>(wParam));
            ++s_removed;
            return 0;
        }
        return ::DefSubclassProc(window, message, wParam, lParam);
    };
    ASSERT_TRUE(::SetWindowSubclass(frame->GetSafeHwnd(), removeOnHide, 1, 0));
    struct Case {
        const char* name;
        BOOL tearOff;
    };
    for (const Case& c : {Case{"plain", FALSE}, Case{"tear-off", TRUE}}) {
        SCOPED_TRACE(c.name);
        CXTPToolBar* bar = c.tearOff ? commandBars->CreateCustomToolBar(L"Torn", 4720, TRUE)
                                     : commandBars->CreateToolBar(L"Plain", xtpBarTop);
        ASSERT_NE(nullptr, bar);
        bar->SetBarID(4720);
        const int before = s_removed;
        bar->SetVisible(FALSE);
        EXPECT_EQ(before + 1, s_removed);
        EXPECT_EQ(nullptr, commandBars->GetToolBarById(4720));
        PumpPending();
    }
    ::RemoveWindowSubclass(frame->GetSafeHwnd(), removeOnHide, 1);
    s_bars = nullptr;
}

// The site hears of a reset toolbar (XTPWM_TOOLBARRESET) and removes it in its handler: the
// reset lays out nothing of the freed bar afterwards.
TEST_F(ToolBarTest, Bug_ABarRemovedByTheSiteWhenItIsResetIsNotTouchedAfterwards)
{
    static CXTPCommandBars* s_bars = nullptr;
    static int s_removed = 0;
    s_bars = commandBars;
    s_removed = 0;
    const auto removeOnReset = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR) -> LRESULT {
        if (message == XTPWM_TOOLBARRESET) {
            s_bars->RemoveToolBar(reinterpret_cast<CXTPToolBar*>(lParam));
            ++s_removed;
            return 0;
        }
        return ::DefSubclassProc(window, message, wParam, lParam);
    };
    CXTPToolBar* bar = AddBar(L"Reset", 2);
    ASSERT_NE(nullptr, bar);
    bar->SetBarID(4730);
    ASSERT_TRUE(::SetWindowSubclass(frame->GetSafeHwnd(), removeOnReset, 1, 0));
    bar->Reset(FALSE);
    ::RemoveWindowSubclass(frame->GetSafeHwnd(), removeOnReset, 1);
    EXPECT_EQ(1, s_removed);
    EXPECT_EQ(nullptr, commandBars->GetToolBarById(4730));
    PumpPending();
    s_bars = nullptr;
}

TEST_F(ToolBarTest, HidingADockedBarGivesItsRowBackToTheFrame)
{
    CXTPToolBar* first = AddBar(L"First", 3);
    CXTPToolBar* second = AddBar(L"Second", 3);
    ASSERT_TRUE(first && second);
    CXTPDockBar* top = commandBars->GetDockBar(0);
    const int twoRows = RectInParent(top).Height();
    EXPECT_EQ(RectInParent(first).bottom, RectInParent(second).top) << "two rows, one under the other";
    commandBars->ToggleVisible(commandBars->FindIndex(first));
    PumpPending();
    EXPECT_FALSE(first->IsVisible());
    EXPECT_EQ(0, RectInParent(second).top);
    EXPECT_LT(RectInParent(top).Height(), twoRows);
    EXPECT_TRUE(commandBars->GetCommandBarsOptions()->bDirtyState);
}

// ---- rows of the dock bars ------------------------------------------------------------------------------

TEST_F(ToolBarTest, DockingAtARectangleJoinsTheRowUnderItOrOpensARowOnARowEdge)
{
    CXTPToolBar* first = AddBar(L"First", 3);
    CXTPToolBar* second = AddBar(L"Second", 3);
    CXTPToolBar* moving = AddBar(L"Moving", 2);
    ASSERT_TRUE(first && second && moving);
    CXTPDockBar* top = commandBars->GetDockBar(0);
    ASSERT_EQ(3u, Rows(top).size());
    const CRect firstRow = RectInParent(first);

    // Inside the first row, right of its bar: it shares that row.
    CRect rect(firstRow.right + 40, firstRow.top + 2, firstRow.right + 90, firstRow.bottom - 2);
    top->ClientToScreen(&rect);
    ASSERT_TRUE(commandBars->DockCommandBar(moving, &rect, top));
    Relayout();
    auto rows = Rows(top);
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ((std::vector<CXTPToolBar*>{moving, first}), rows[0]) << "at the start of the row";
    EXPECT_EQ(firstRow.top, RectInParent(moving).top);
    EXPECT_EQ(firstRow.right + 40, RectInParent(moving).left) << "where it was dropped";

    // Its centre exactly on the first row's lower edge: a row of its own between the two.
    const int edge = RectInParent(first).bottom;
    rect = CRect(10, edge - 5, 60, edge + 5);
    top->ClientToScreen(&rect);
    ASSERT_TRUE(commandBars->DockCommandBar(moving, &rect, top));
    Relayout();
    rows = Rows(top);
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ(std::vector<CXTPToolBar*>{moving}, rows[1]);
    EXPECT_EQ(RectInParent(first).bottom, RectInParent(moving).top);
    EXPECT_EQ(RectInParent(moving).bottom, RectInParent(second).top);
}

TEST_F(ToolBarTest, AStretchedBarSitsAloneInItsRowAndSpansIt)
{
    CXTPToolBar* first = AddBar(L"First", 3);
    CXTPToolBar* stretched = AddBar(L"Stretched", 2);
    ASSERT_TRUE(first && stretched);
    stretched->ModifyFlags(xtpBarFlagStretched, 0);
    CXTPDockBar* top = commandBars->GetDockBar(0);
    CRect rect = RectInParent(first);
    rect.OffsetRect(rect.Width() + 20, 0);
    top->ClientToScreen(&rect);
    ASSERT_TRUE(commandBars->DockCommandBar(stretched, &rect, top));
    Relayout();
    const auto rows = Rows(top);
    ASSERT_EQ(2u, rows.size());
    for (const auto& row : rows)
        EXPECT_EQ(1u, row.size());
    CRect client;
    top->GetClientRect(&client);
    EXPECT_EQ(client.Width(), RectInParent(stretched).Width());
}

TEST_F(ToolBarTest, ARowTooShortShrinksItsBarsToTheirMinimumThenWrapsTheLast)
{
    // Wide buttons, so that two of them are more than the narrowest frame can hold.
    SetFrameWidth(1000);
    CXTPToolBar* first = AddBar(L"First", 4);
    CXTPToolBar* second = AddBar(L"Second", 4);
    ASSERT_TRUE(first && second);
    for (CXTPToolBar* bar : {first, second})
        for (int i = 0; i < 4; ++i)
            bar->GetControls()->FindControlById(7001 + i)->SetCaption(L"A wide caption");
    Relayout();
    CXTPDockBar* top = commandBars->GetDockBar(0);
    const int firstWidth = RectInParent(first).Width();
    const int secondWidth = RectInParent(second).Width();
    CRect rect = RectInParent(first);
    rect.OffsetRect(firstWidth + 5, 0);
    top->ClientToScreen(&rect);
    ASSERT_TRUE(commandBars->DockCommandBar(second, &rect, top));
    Relayout();
    ASSERT_EQ(1u, Rows(top).size());
    ASSERT_EQ(1, top->GetLaidOutRowCount());

    const CSize compact = first->CalcDockedSize(1, top->GetBarLayoutFlags(first));
    const int frameChrome = ScreenRect(frame).Width() - RectInParent(top).Width();
    // Room for both, but not at their full lengths: both shrink, still in one row.
    SetFrameWidth(frameChrome + firstWidth + secondWidth - 40);
    EXPECT_EQ(1, top->GetLaidOutRowCount());
    CRect a = RectInParent(first);
    CRect b = RectInParent(second);
    EXPECT_EQ(a.top, b.top);
    EXPECT_LE(a.right, b.left) << "no overlap";
    EXPECT_LE(b.right, RectInParent(top).Width());
    EXPECT_GT(HiddenForRoom(first) + HiddenForRoom(second), 0);

    // Less than both minimums: the last one goes to a row of its own.
    SetFrameWidth(frameChrome + compact.cx + compact.cx / 2);
    EXPECT_EQ(2, top->GetLaidOutRowCount());
    a = RectInParent(first);
    b = RectInParent(second);
    EXPECT_EQ(a.bottom, b.top);
    EXPECT_EQ(1u, Rows(top).size()) << "the extra row exists only in the layout";

    SetFrameWidth(1000);
    EXPECT_EQ(1, top->GetLaidOutRowCount());
    EXPECT_EQ(RectInParent(first).top, RectInParent(second).top);
}

TEST_F(ToolBarTest, OverlappingBarsArePushedRightInTheirDockOrderAndKeptInsideTheRow)
{
    CXTPToolBar* first = AddBar(L"First", 3);
    CXTPToolBar* second = AddBar(L"Second", 3);
    ASSERT_TRUE(first && second);
    CXTPDockBar* top = commandBars->GetDockBar(0);
    const CRect a = RectInParent(first);
    struct Case {
        const char* name;
        int left;          // where the second bar is dropped, relative to the first's left
        bool secondFirst;  // the dropped bar ends up left of the other
    };
    const Case cases[] = {
        {"onto its right half", a.Width() / 2, false},
        {"onto its left half", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRect rect = RectInParent(second);
        rect.OffsetRect(a.left + c.left - rect.left, a.top - rect.top);
        top->ClientToScreen(&rect);
        ASSERT_TRUE(commandBars->DockCommandBar(second, &rect, top));
        Relayout();
        ASSERT_EQ(1u, Rows(top).size());
        const CRect x = RectInParent(first);
        const CRect y = RectInParent(second);
        EXPECT_EQ(x.top, y.top);
        if (c.secondFirst)
            EXPECT_EQ(y.right, x.left);
        else
            EXPECT_EQ(x.right, y.left);
    }

    // Dropped past the row's end: pulled back inside.
    CRect rect = RectInParent(second);
    const int width = RectInParent(top).Width();
    rect.OffsetRect(width - 10 - rect.left, a.top - rect.top);
    top->ClientToScreen(&rect);
    ASSERT_TRUE(commandBars->DockCommandBar(second, &rect, top));
    Relayout();
    EXPECT_EQ(width, RectInParent(second).right);
}

TEST_F(ToolBarTest, ADockedBarStaysInsideItsDockBarWhateverItsControlsClaim)
{
    CXTPToolBar* claiming = AddBar(L"Claiming", 2);
    CXTPToolBar* below = AddBar(L"Below", 2, xtpBarBottom);
    ASSERT_TRUE(claiming && below);
    CXTPControl* control = claiming->GetControl(0);
    // Where a shown docked bar lies, or empty when it lies inside its dock bar with a size.
    const auto misplaced = [](CXTPToolBar* bar) -> std::string {
        const CRect rect = ScreenRect(bar);
        CRect both;
        both.IntersectRect(&rect, ScreenRect(bar->GetDockBar()));
        if (both == rect && !rect.IsRectEmpty())
            return std::string();
        return "(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " + std::to_string(rect.right) +
               ", " + std::to_string(rect.bottom) + ")";
    };
    struct Case {
        const char* name;
        int width;
        int height;
    };
    // (set through the control's own calls, which a loaded state never reaches: the layout alone
    // must hold the bar)
    const Case cases[] = {
        {"a control 2^31 - 1 high", 0, 0x7FFFFFFF},
        {"a control 32,768 high (one bit of its height)", 0, 0x8000},
        {"a control 2^31 - 1 wide", 0x7FFFFFFF, 0},
        {"a control 2^31 - 1 wide and high", 0x7FFFFFFF, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control->SetWidth(c.width);
        control->SetHeight(c.height);
        Relayout();
        ASSERT_TRUE(claiming->IsWindowVisible()) << "its dock bar is laid out first";
        EXPECT_EQ("", misplaced(claiming));
        CRect client;
        frame->GetClientRect(&client);
        EXPECT_LE(RectInParent(claiming->GetDockBar()).Height(), client.Height());
        // The bar under it: where the frame still has room, inside its dock bar; where it has
        // none, hidden until it has, but still a shown bar for the user's switches and the state.
        EXPECT_TRUE(below->IsVisible());
        EXPECT_EQ("", below->IsWindowVisible() ? misplaced(below) : std::string());

        control->SetWidth(0);
        control->SetHeight(0);
        Relayout();
        EXPECT_TRUE(below->IsWindowVisible()) << "room again";
        EXPECT_EQ("", misplaced(below));
        EXPECT_EQ("", misplaced(claiming));
    }
    // A claim the height of the frame leaves no room under it.
    control->SetHeight(0x7FFFFFFF);
    Relayout();
    EXPECT_FALSE(below->IsWindowVisible());
    EXPECT_TRUE(below->IsVisible());
    control->SetHeight(0);
    Relayout();
}

TEST_F(ToolBarTest, RowBarsByPositionFollowTheirLeftEdges)
{
    CXTPToolBar* first = AddBar(L"First", 2);
    CXTPToolBar* second = AddBar(L"Second", 2);
    ASSERT_TRUE(first && second);
    CXTPDockBar* top = commandBars->GetDockBar(0);
    CRect rect = RectInParent(first);
    rect.OffsetRect(300, 0);
    top->ClientToScreen(&rect);
    commandBars->DockCommandBar(first, &rect, top);
    rect = RectInParent(second);
    rect.OffsetRect(0, -rect.top);
    top->ClientToScreen(&rect);
    commandBars->DockCommandBar(second, &rect, top);
    Relayout();
    ASSERT_EQ(1u, Rows(top).size());
    std::vector<CXTPToolBar*> bars;
    top->GetRowBarsByPosition(top->FindBar(first), bars);
    EXPECT_EQ((std::vector<CXTPToolBar*>{second, first}), bars);
}

TEST_F(ToolBarTest, KeepOnWorkAreaLeavesTenPixelsOnEverySide)
{
    const CRect work(0, 0, 1000, 700);
    struct Case {
        CRect rect;
        CRect expected;
    };
    const Case cases[] = {
        {CRect(100, 100, 200, 150), CRect(100, 100, 200, 150)},
        {CRect(100, 695, 200, 745), CRect(100, 690, 200, 740)},
        {CRect(100, -60, 200, -10), CRect(100, -40, 200, 10)},
        {CRect(995, 100, 1095, 150), CRect(990, 100, 1090, 150)},
        {CRect(-150, 100, -50, 150), CRect(-90, 100, 10, 150)},
        {CRect(990, 690, 1090, 740), CRect(990, 690, 1090, 740)},
    };
    for (const Case& c : cases) {
        CRect rect = c.rect;
        CXTPDockContext::KeepOnWorkArea(rect, work);
        EXPECT_EQ(c.expected, rect) << c.rect.left << "," << c.rect.top;
    }
}

TEST_F(ToolBarTest, ToolbarsAreFoundByIdAndRemovedWithTheirDockEntries)
{
    CXTPToolBar* first = AddBar(L"First", 2);
    CXTPToolBar* second = AddBar(L"Second", 2, xtpBarLeft);
    ASSERT_TRUE(first && second);
    first->SetBarID(11);
    second->SetBarID(12);
    EXPECT_EQ(second, commandBars->GetToolBarById(12));
    EXPECT_EQ(nullptr, commandBars->GetToolBarById(0));
    EXPECT_EQ(commandBars->GetDockBar(2), second->GetDockBar());
    EXPECT_EQ(xtpBarLeft, second->GetPosition());
    CRect left = RectInParent(second);
    EXPECT_GT(left.Height(), left.Width()) << "docked on the left it runs down";

    commandBars->RemoveToolBar(second);
    EXPECT_EQ(nullptr, commandBars->GetToolBarById(12));
    EXPECT_EQ(1, commandBars->GetDockBar(2)->GetEntryCount()) << "only the leading row end is left";
    EXPECT_EQ(0, RectInParent(commandBars->GetDockBar(2)).Width());
}

TEST_F(ToolBarTest, ResetBringsBackTheResourceButtonsOfABuiltInBarOnly)
{
    CXTPToolBar* bar = AddBar(L"Resource", 0);
    ASSERT_NE(nullptr, bar);
    ASSERT_TRUE(bar->LoadToolBarResource(IDR_TOOLBAR16, FALSE));
    bar->GetControls()->Remove(bar->GetControls()->FindControlById(ID_TB16_FIRST));
    bar->GetControls()->Add(xtpControlButton, 7200);
    EXPECT_TRUE(bar->NeedsSaving());

    bar->SetBuiltIn(FALSE);
    bar->Reset(FALSE);
    EXPECT_EQ(nullptr, bar->GetControls()->FindControlById(ID_TB16_FIRST)) << "a user's bar is not reset";

    bar->SetBuiltIn(TRUE);
    bar->Reset(FALSE);
    ASSERT_NE(nullptr, bar->GetControls()->FindControlById(ID_TB16_FIRST));
    EXPECT_NE(nullptr, bar->GetControls()->FindControlById(ID_TB16_SECOND));
    EXPECT_EQ(nullptr, bar->GetControls()->FindControlById(7200));
    EXPECT_TRUE(bar->GetControls()->FindControlById(ID_TB16_SECOND)->GetBeginGroup());
    EXPECT_FALSE(bar->NeedsSaving());
}

// The reset question names the bar in the text of string 9173 and carries the program's name as
// its title (a message box without one is titled "Error"); Cancel leaves the bar as it is, OK
// resets it.
TEST_F(ToolBarTest, ResetAsksWithTheProgramsNameAsTitle)
{
    RegistryApp app{L"ToolBarReset"};
    CXTPToolBar* bar = AddBar(L"Resource", 0);
    ASSERT_NE(nullptr, bar);
    ASSERT_TRUE(bar->LoadToolBarResource(IDR_TOOLBAR16, FALSE));
    // Each pass answers its own box: the one before may still be on its way out when the next
    // search starts (hidden and destroyed by the loop that showed it, after the click was posted),
    // and a box found then reads no text and has no button to click. The driver takes a box only
    // once it is alive, not the previous pass's, and shows its message.
    HWND previous = nullptr;
    for (int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer == IDOK ? "OK" : "Cancel");
        bar->GetControls()->Remove(bar->GetControls()->FindControlById(ID_TB16_FIRST));
        std::wstring text, title;
        HWND answered = nullptr;
        ModalDriver driver({L"#32770", nullptr}, [&](HWND found) {
            HWND box = found;
            WaitFor([&] {
                if (!box || box == previous || !::IsWindow(box) || !::IsWindowVisible(box))
                    box = FindProcessWindow({L"#32770", nullptr});
                if (!box || box == previous)
                    return false;
                text = MessageBoxText(box);
                return !text.empty() && ::GetDlgItem(box, answer) != nullptr;
            });
            answered = box;
            wchar_t caption[256] = {};
            ::GetWindowTextW(box, caption, 256);
            title = caption;
            ::PostMessageW(::GetDlgItem(box, answer), BM_CLICK, 0, 0);
        });
        bar->Reset(TRUE);
        ASSERT_TRUE(driver.Wait()) << "no question";
        // The box is gone once the question is answered; the next pass looks for a new one.
        EXPECT_TRUE(WaitFor([&] { return !::IsWindow(answered); })) << DescribeWindow(answered);
        previous = answered;
        EXPECT_EQ(L"Are you sure you want to reset the changes made to the 'Resource' toolbar?", text);
        EXPECT_EQ(std::wstring(AfxGetAppName()), title);
        EXPECT_EQ(answer == IDOK, bar->GetControls()->FindControlById(ID_TB16_FIRST) != nullptr);
    }
}

// The toolbar's own controls take their texts from the toolkit's string table: the expand button
// its caption and tip "Toolbar Options", the close button "Close", the reset item "&Reset Toolbar";
// and every string the bars name is there with its text.
TEST_F(ToolBarTest, TheSpecialControlsTakeTheirTextsFromTheToolkitStrings)
{
    const struct {
        UINT id;
        const wchar_t* text;
    } strings[] = {
        {9122, L"\n&Add or Remove Buttons"},
        {9123, L"\n&Reset Toolbar"},
        {9148, L"\nToolbar Options"},
        {9149, L"\nClose"},
        {9150, L"\nExpand"},
        {9151, L"\nClose Window"},
        {9152, L"\nRestore Window"},
        {9153, L"\nMinimize Window"},
        {9173, L"Are you sure you want to reset the changes made to the '%s' toolbar?"},
        {9177, L"Due to a software update the toolbar '%s' has changed. Would you like to reset your customized "
               L"toolbar and load the new one?"},
        {9179, L"(System default)"},
        {9180, L"Random"},
        {9181, L"Unfold"},
        {9182, L"Slide"},
        {9183, L"Fade"},
        {9184, L"None"},
    };
    for (const auto& s : strings) {
        CString text;
        EXPECT_TRUE(text.LoadString(s.id)) << s.id;
        EXPECT_EQ(std::wstring(s.text), std::wstring(text.GetString())) << s.id;
    }

    CXTPToolBar* bar = AddBar(L"Floating", 3, xtpBarFloating);
    ASSERT_NE(nullptr, bar);
    bar->SetCloseable(TRUE);
    commandBars->GetCommandBarsOptions()->bShowExpandButtonAlways = TRUE;
    bar->RecalcLayout();
    CXTPControl* expand = bar->FindExpandButton();
    CXTPControl* close = bar->FindHideButton();
    ASSERT_TRUE(expand && close);
    EXPECT_EQ(L"Toolbar Options", std::wstring(expand->GetCaption().GetString()));
    EXPECT_EQ(L"Toolbar Options", std::wstring(expand->GetTooltip().GetString()));
    EXPECT_EQ(L"Close", std::wstring(close->GetCaption().GetString()));
    EXPECT_EQ(L"Close", std::wstring(close->GetTooltip().GetString()));

    // The expand popup's add-or-remove item (9122).
    ASSERT_TRUE(bar->OpenControlPopup(expand->GetIndex(), FALSE));
    CXTPCommandBar* expandPopup = expand->GetSubBar();
    ASSERT_NE(nullptr, expandPopup);
    CXTPControl* addRemove = expandPopup->GetControls()->FindControlById(XTP_ID_TOOLBAR_ADDREMOVE);
    ASSERT_NE(nullptr, addRemove);
    EXPECT_EQ(L"&Add or Remove Buttons", std::wstring(addRemove->GetCaption().GetString()));
    CXTPCommandBars::EndAllTracking();
    PumpPending();

    ASSERT_TRUE(bar->LoadToolBarResource(IDR_TOOLBAR16, FALSE));
    auto* menu = new CXTPCommandBar;
    bar->FillAddRemoveButtons(menu);
    CXTPControl* reset = menu->GetControls()->FindControlById(XTP_ID_TOOLBAR_RESET);
    ASSERT_NE(nullptr, reset);
    EXPECT_EQ(L"&Reset Toolbar", std::wstring(reset->GetCaption().GetString()));
    menu->InternalRelease();
}

TEST_F(ToolBarTest, AddOrRemoveButtonsBringsBackDeletedOriginalsHiddenAndListsAddedButtonsDisabled)
{
    CXTPToolBar* bar = AddBar(L"Resource", 0);
    ASSERT_NE(nullptr, bar);
    ASSERT_TRUE(bar->LoadToolBarResource(IDR_TOOLBAR16, FALSE));
    bar->GetControls()->Remove(bar->GetControls()->FindControlById(ID_TB16_FIRST));
    bar->GetControls()->Add(xtpControlButton, 7200)->SetCaption(L"Added");
    auto* menu = new CXTPCommandBar;
    bar->FillAddRemoveButtons(menu);

    struct Item {
        int target;      // the control's id; 0 for the reset item
        BOOL enabled;
        int checked;
    };
    const Item expected[] = {
        {ID_TB16_FIRST, TRUE, 0},
        {ID_TB16_SECOND, TRUE, 1},
        {7200, FALSE, 1},
        {0, TRUE, 0},
    };
    ASSERT_EQ(4, menu->GetControlCount());
    for (int i = 0; i < 4; ++i) {
        auto* item = static_cast<CXTPToolBar::CControlButtonCustomize*>(menu->GetControl(i));
        CXTPControl* target = item->GetTargetControl();
        EXPECT_EQ(expected[i].target, target ? target->GetID() : 0) << i;
        EXPECT_EQ(expected[i].enabled, item->GetEnabled()) << i;
        if (target) {
            EXPECT_EQ(expected[i].checked, item->GetChecked()) << i;
        }
    }
    EXPECT_EQ(XTP_ID_TOOLBAR_RESET, menu->GetControl(3)->GetID());
    EXPECT_TRUE(menu->GetControl(3)->GetBeginGroup());

    // The deleted original is back at its place, hidden by the user.
    CXTPControl* restored = bar->GetControls()->FindControlById(ID_TB16_FIRST);
    ASSERT_NE(nullptr, restored);
    EXPECT_LT(restored->GetIndex(), bar->GetControls()->FindControlById(ID_TB16_SECOND)->GetIndex());
    EXPECT_EQ(static_cast<DWORD>(xtpHideCustomize), restored->GetHideFlags());

    // Its item shows it again; another hides its button.
    menu->GetControl(0)->Execute();
    EXPECT_EQ(0u, restored->GetHideFlags());
    EXPECT_EQ(1, menu->GetControl(0)->GetChecked());
    menu->GetControl(1)->Execute();
    EXPECT_TRUE(bar->GetControls()->FindControlById(ID_TB16_SECOND)->GetHideFlags() & xtpHideCustomize);
    EXPECT_TRUE(commandBars->GetCommandBarsOptions()->bDirtyState);
    menu->InternalRelease();

    // A bar of the user's gets no reset item.
    bar->SetBuiltIn(FALSE);
    menu = new CXTPCommandBar;
    bar->FillAddRemoveButtons(menu);
    EXPECT_EQ(nullptr, menu->GetControls()->FindControlById(XTP_ID_TOOLBAR_RESET));
    menu->InternalRelease();
}

// Each add-or-remove item shows its button's shortcut: the button's own text, else the key that
// the frame's accelerator table gives the button's command.
TEST_F(ToolBarTest, AddOrRemoveItemsShowTheKeysOfTheFramesAccelerators)
{
    CXTPToolBar* bar = AddBar(L"Resource", 0);
    ASSERT_NE(nullptr, bar);
    ASSERT_TRUE(bar->LoadToolBarResource(IDR_TOOLBAR16, FALSE));
    bar->GetControls()->FindControlById(ID_TB16_SECOND)->SetShortcutText(L"F9");
    ACCEL accels[] = {{FVIRTKEY | FCONTROL, 'K', ID_TB16_FIRST}, {FVIRTKEY, VK_F5, ID_TB16_SECOND}};
    HACCEL table = ::CreateAcceleratorTableW(accels, 2);
    ASSERT_NE(nullptr, table);
    const HACCEL original = frame->m_hAccelTable;
    frame->m_hAccelTable = table;
    auto* menu = new CXTPCommandBar;
    bar->FillAddRemoveButtons(menu);
    frame->m_hAccelTable = original;
    ::DestroyAcceleratorTable(table);

    ASSERT_EQ(3, menu->GetControlCount());    // the two buttons and the reset item
    EXPECT_EQ(L"Ctrl+K", std::wstring(menu->GetControl(0)->GetShortcutText().GetString()));
    EXPECT_EQ(L"F9", std::wstring(menu->GetControl(1)->GetShortcutText().GetString()))
        << "a button's own shortcut text wins over the accelerators";
    menu->InternalRelease();
}

// A toolbar straight in a frame without dock bars takes its strip through the frame's layout.
TEST(ToolBarSizeParent, ABarInAPlainFrameTakesTheTopStripOfItsLayout)
{
    RegistryApp app{L"ToolBarPlain"};
    auto* plain = new CFrameWnd;
    ASSERT_TRUE(plain->Create(nullptr, L"Plain", WS_OVERLAPPEDWINDOW, CRect(100, 100, 600, 400)));
    plain->ShowWindow(SW_SHOWNA);
    auto* bar = new CXTPToolBar;
    bar->SetPosition(xtpBarTop);
    for (int i = 0; i < 3; ++i)
        bar->GetControls()->Add(xtpControlButton, 7001 + i)->SetCaption(L"B");
    ASSERT_TRUE(bar->CreateBarWindow(plain, FALSE));
    bar->ModifyStyle(0, WS_VISIBLE);
    CRect rest(0, 0, 0, 0);
    plain->RecalcLayout();
    plain->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &rest, nullptr, TRUE);
    const CSize size = bar->CalcDockedSize(10000, xtpLayoutHorz | xtpLayoutHorzDock | xtpLayoutHideWrap);
    CRect rect;
    bar->GetWindowRect(&rect);
    plain->ScreenToClient(&rect);
    EXPECT_EQ(CRect(0, 0, size.cx, size.cy), rect);
    EXPECT_EQ(size.cy, rest.top) << "the rest of the frame starts under it";
    // Asked for the bars' total extent (a window sizing itself to its bars), the bar counts with
    // its height as well as its width: a total without it would leave no room for the bar.
    CRect total(0, 0, 0, 0);
    plain->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &total, nullptr, FALSE);
    EXPECT_EQ(size.cx, total.Width());
    EXPECT_EQ(size.cy, total.Height());
    bar->ShowWindow(SW_HIDE);
    plain->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &rest, nullptr, TRUE);
    EXPECT_EQ(0, rest.top) << "a hidden bar takes nothing";
    bar->InternalRelease();
    plain->DestroyWindow();
    PumpPending();
}

TEST_F(ToolBarTest, FloatingBarsNeverTakeActivationAndReportSizingBandsOnTheirEdges)
{
    CXTPToolBar* docked = AddBar(L"Docked", 2);
    CXTPToolBar* floating = AddBar(L"Floating", 3, xtpBarFloating);
    ASSERT_TRUE(docked && floating);
    const LPARAM click = MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN);
    EXPECT_EQ(MA_NOACTIVATE, floating->SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(frame->GetSafeHwnd()), click));
    EXPECT_NE(MA_NOACTIVATE, docked->SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(frame->GetSafeHwnd()), click));

    const CRect rect = ScreenRect(floating);
    struct Case {
        POINT point;
        LRESULT expected;
    };
    const Case cases[] = {
        {{rect.CenterPoint().x, rect.top + 1}, HTTOP},
        {{rect.CenterPoint().x, rect.bottom - 2}, HTBOTTOM},
        {{rect.left + 1, rect.CenterPoint().y}, HTLEFT},
        {{rect.right - 1, rect.CenterPoint().y}, HTRIGHT},
        {{rect.left + 4, rect.top + 4}, HTCLIENT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, floating->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(c.point.x, c.point.y)))
            << c.point.x - rect.left << "," << c.point.y - rect.top;
    const CRect bar = ScreenRect(docked);
    EXPECT_EQ(HTCLIENT, docked->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(bar.left + 1, bar.top + 1)))
        << "a docked bar has no sizing bands";
    EXPECT_EQ(0, floating->SendMessage(WM_CLOSE)) << "closing goes through the bars, not WM_CLOSE";
    EXPECT_TRUE(::IsWindow(floating->GetSafeHwnd()));
}

// A sample frame that notes which bar asked for the toolbars context menu and empties the menu, so
// that it does not run.
class CContextMenuFrame : public CBarSampleFrame {
public:
    std::vector<CXTPCommandBar*> asked;

protected:
    LRESULT OnToolbarContextMenu(WPARAM wParam, LPARAM lParam)
    {
        asked.push_back(reinterpret_cast<CXTPCommandBar*>(wParam));
        if (auto* popup = reinterpret_cast<CXTPCommandBar*>(lParam))
            popup->GetControls()->RemoveAll();
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CContextMenuFrame, CBarSampleFrame)
    ON_MESSAGE(XTPWM_TOOLBARCONTEXTMENU, OnToolbarContextMenu)
END_MESSAGE_MAP()

TEST(ToolBarContextMenu, TheRightButtonOnABarOrADockBarAsksForTheToolbarsMenu)
{
    RegistryApp app{L"ToolBarMenu"};
    auto* site = new CContextMenuFrame;
    ASSERT_TRUE(site->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
    site->SetWindowPos(nullptr, 100, 80, 640, 420, SWP_NOZORDER | SWP_SHOWWINDOW);
    CXTPCommandBars* bars = site->GetCommandBars();
    CXTPToolBar* bar = bars->CreateToolBar(L"Menu", xtpBarTop);
    ASSERT_NE(nullptr, bar);
    bar->GetControls()->Add(xtpControlButton, 7001)->SetCaption(L"B");
    bars->RelayoutFrame(FALSE);
    bar->SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(2, 5));
    bars->GetDockBar(0)->SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(2, 2));
    EXPECT_EQ((std::vector<CXTPCommandBar*>{bar, nullptr}), site->asked);
    bars->SetCustomizeMode(TRUE);
    bar->SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(2, 5));
    EXPECT_EQ(2u, site->asked.size()) << "not in customize mode";
    bars->SetCustomizeMode(FALSE);
    site->DestroyWindow();
    PumpPending();
}

// ---- clones ---------------------------------------------------------------------------------------------

// A program's own toolbar and menu bar classes that leave cloning to the toolkit.
class CProgramToolBar : public CXTPToolBar {
    DECLARE_DYNCREATE(CProgramToolBar)
};
IMPLEMENT_DYNCREATE(CProgramToolBar, CXTPToolBar)

class CProgramMenuBar : public CXTPMenuBar {
    DECLARE_DYNCREATE(CProgramMenuBar)
};
IMPLEMENT_DYNCREATE(CProgramMenuBar, CXTPMenuBar)

// A clone of a toolbar is a toolbar and a clone of a menu bar a menu bar, whatever class derived
// from them the original is of; it holds copies of the original's controls (with copies of their
// popups' bars when recursive) and the bar's own settings.
TEST_F(ToolBarTest, AToolbarOrMenuBarClonesIntoAToolbarOrMenuBarWithCopiesOfItsControls)
{
    const struct {
        const char* name;
        CXTPToolBar* (*make)();
        const CRuntimeClass* cloneClass;
    } cases[] = {
        {"toolbar", []() -> CXTPToolBar* { return new CXTPToolBar; }, RUNTIME_CLASS(CXTPToolBar)},
        {"program's toolbar", []() -> CXTPToolBar* { return new CProgramToolBar; }, RUNTIME_CLASS(CXTPToolBar)},
        {"menu bar", []() -> CXTPToolBar* { return new CXTPMenuBar; }, RUNTIME_CLASS(CXTPMenuBar)},
        {"program's menu bar", []() -> CXTPToolBar* { return new CProgramMenuBar; }, RUNTIME_CLASS(CXTPMenuBar)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CXTPToolBar* source = c.make();
        source->SetCommandBars(commandBars);
        source->SetTitle(L"Source");
        source->SetBuiltIn(FALSE);
        source->SetCloseable(TRUE);
        source->GetControls()->Add(xtpControlButton, 7301)->SetCaption(L"One");
        auto* popup = static_cast<CXTPControlPopup*>(source->GetControls()->Add(xtpControlPopup, 7302));
        ASSERT_NE(nullptr, popup);
        CXTPPopupBar* sub = CXTPCommandBars::CreatePopupBar(commandBars);
        sub->GetControls()->Add(xtpControlButton, 7303);
        popup->SetCommandBar(sub);
        sub->InternalRelease();

        CXTPCommandBar* clone = source->CloneBar(TRUE);
        ASSERT_NE(nullptr, clone);
        EXPECT_STREQ(c.cloneClass->m_lpszClassName, clone->GetRuntimeClass()->m_lpszClassName);
        ASSERT_TRUE(clone->IsKindOf(RUNTIME_CLASS(CXTPToolBar)));
        auto* copy = static_cast<CXTPToolBar*>(clone);
        EXPECT_EQ(CString(L"Source"), copy->GetTitle());
        EXPECT_EQ(source->GetType(), copy->GetType());
        EXPECT_EQ(commandBars, copy->GetCommandBars());
        EXPECT_FALSE(copy->IsBuiltIn());
        EXPECT_TRUE(copy->IsCloseable());
        ASSERT_EQ(2, copy->GetControls()->GetCount());
        CXTPControl* button = copy->GetControls()->GetAt(0);
        EXPECT_NE(source->GetControls()->GetAt(0), button);
        EXPECT_EQ(7301, button->GetID());
        EXPECT_EQ(CString(L"One"), button->GetCaption());
        EXPECT_EQ(copy, button->GetParent());
        CXTPControl* copiedPopup = copy->GetControls()->GetAt(1);
        EXPECT_EQ(7302, copiedPopup->GetID());
        CXTPCommandBar* copiedSub = copiedPopup->GetSubBar();
        ASSERT_NE(nullptr, copiedSub);
        EXPECT_NE(sub, copiedSub);
        ASSERT_EQ(1, copiedSub->GetControlCount());
        EXPECT_EQ(7303, copiedSub->GetControl(0)->GetID());
        clone->InternalRelease();
        source->InternalRelease();
    }
}

// ---- tooltips -------------------------------------------------------------------------------------------

TEST_F(ToolBarTest, ToolTipsCarryTheShortcutUnlessMarkupAndNoneWhileLockedOrSwitchedOff)
{
    CXTPToolBar* bar = AddBar(L"Tips", 1);
    ASSERT_NE(nullptr, bar);
    CXTPControl* control = bar->GetControls()->FindControlById(7001);
    control->SetShortcutText(L"Ctrl+K");
    CXTPCommandBarsOptions* options = commandBars->GetCommandBarsOptions();
    CXTPMouseManager* mouse = XTPMouseManager();
    struct Case {
        const char* name;
        const wchar_t* tip;
        BOOL accelTips;
        BOOL screenTips;
        bool locked;
        const wchar_t* expected;   // null: no tip
    };
    const Case cases[] = {
        {"plain", L"Count", FALSE, TRUE, false, L"Count"},
        {"with the shortcut", L"Count", TRUE, TRUE, false, L"Count (Ctrl+K)"},
        {"markup keeps its text", L"<b>Count</b>", TRUE, TRUE, false, L"<b>Count</b>"},
        {"screen tips off", L"Count", TRUE, FALSE, false, nullptr},
        {"bars locked", L"Count", TRUE, TRUE, true, nullptr},
    };
    const CPoint centre = control->GetRect().CenterPoint();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control->SetTooltip(c.tip);
        options->bToolBarAccelTips = c.accelTips;
        options->bToolBarScreenTips = c.screenTips;
        if (c.locked)
            mouse->LockTrackingMode(TRUE);
        XTP_TOOLTIP_TOOLINFO_EX extra{};
        TOOLINFOW info{};
        info.cbSize = kToolInfoExSize;
        info.lParam = reinterpret_cast<LPARAM>(&extra);
        const INT_PTR hit = bar->OnToolHitTest(centre, &info);
        if (c.locked)
            mouse->LockTrackingMode(FALSE);
        if (!c.expected) {
            EXPECT_EQ(-1, hit);
            EXPECT_EQ(nullptr, info.lpszText);
            continue;
        }
        EXPECT_EQ(7001, hit);
        ASSERT_NE(nullptr, info.lpszText);
        EXPECT_STREQ(c.expected, info.lpszText);
        EXPECT_EQ(control->GetRect(), CRect(info.rect));
        EXPECT_EQ(bar->GetSafeHwnd(), info.hwnd);
        std::free(info.lpszText);
        std::free(extra.lpszTitle);
        std::free(extra.lpszDescription);
    }
    // Nothing over empty space.
    TOOLINFOW info{};
    info.cbSize = kToolInfoSize;
    EXPECT_EQ(-1, bar->OnToolHitTest(CPoint(1, 1), &info));
}

} // namespace
