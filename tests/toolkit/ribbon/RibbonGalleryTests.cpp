// The gallery control on the ribbon test frame (command bars on theme 5): one test item list
// (headings, fixed items, one item wider than the gallery, one of width 0, a disabled item) shown
// in a toolbar, a ribbon group and popup bars. Keys, hover and clicks are real input; what is
// asserted is what the gallery, its bars and the site report, and pixels sampled against colours
// read from the theme.

#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControlAction.h"
#include "toolkit/commandbars/XTPControlComboBox.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/commandbars/XTPToolBar.h"
#include "toolkit/foundation/XTPPropExchangeXMLNode.h"
#include "toolkit/ribbon/XTPRibbonGallery.h"
#include "toolkit/ribbon/XTPRibbonGalleryPaintManager.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <climits>
#include <cstdlib>

#include "RibbonTestFrame.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using testsupport::ClickClient;
using testsupport::MovePointerToClient;
using testsupport::PressKeys;
using testsupport::PumpPending;
using testsupport::PumpUntil;

constexpr int kGalleryId = 6500;
constexpr int kComboId = 6501;
constexpr int kAfterId = 6502;
constexpr int kItemWidth = 40;
constexpr int kItemHeight = 30;

// The indices of the test list.
enum : int {
    kLabelColours = 0,   // heading
    kRed = 1,            // row 1: 1..4
    kCyan = 4,
    kMagenta = 5,        // row 2: 5, 6
    kYellow = 6,
    kLabelWide = 7,      // heading
    kWide = 8,           // wider than the gallery: a row of its own
    kFull = 9,           // width 0: the whole width
    kDisabled = 10,      // row 5: 10..13
    kLast = 13,
};

// Counts the items that die, to show when the gallery lets go of them.
int g_itemsDestroyed = 0;
class CCountedItem : public CXTPGalleryItem {
public:
    ~CCountedItem() override { ++g_itemsDestroyed; }
};

CXTPGalleryItemList* MakeTestList()
{
    auto* list = new CXTPGalleryItemList;
    list->m_szItem = CSize(kItemWidth, kItemHeight);
    auto add = [list](int id, const wchar_t* caption) {
        auto* item = new CCountedItem;
        item->SetID(id);
        item->SetCaption(caption);
        return list->AddItem(item);
    };
    list->AddLabel(L"Colours");
    const wchar_t* colours[] = {L"Red", L"Gr&een", L"Blue", L"Cyan", L"Magenta", L"Yellow"};
    for (int i = 0; i < 6; ++i)
        add(100 + i, colours[i]);
    list->AddLabel(L"Sizes");
    add(110, L"Wide")->SetSize(CSize(300, kItemHeight));
    add(111, L"Full")->SetSize(CSize(0, 24));
    add(112, L"Off")->SetEnabled(FALSE);
    add(113, L"Black");
    add(114, L"White");
    CXTPGalleryItem* last = add(115, L"");
    last->SetToolTip(L"Grey");
    return list;
}

// A gallery whose drawing records each new scroll position it paints, in order.
class CRecordingGallery : public CXTPControlGallery {
public:
    std::vector<int> painted;
    void Draw(CDC* dc) override
    {
        if (painted.empty() || painted.back() != GetScrollPos())
            painted.push_back(GetScrollPos());
        CXTPControlGallery::Draw(dc);
    }
};

class GalleryTest : public RibbonFrameTest {
protected:
    void SetUp() override
    {
        g_itemsDestroyed = 0;
        MakeFrame(1000, 600);
        commandBars = frame->GetCommandBars();
        list = MakeTestList();
        action = commandBars->GetActions()->CreateAction(kGalleryId);
        ASSERT_NE(nullptr, action);
        action->SetTarget(list);
        list->InternalRelease();    // the action holds it
    }
    void TearDown() override
    {
        // The pointer rests in the frame's empty client area (where the test programs' frames
        // have no control), so no program after this one starts with a hot control, and its
        // wheel input still lands on a window.
        testsupport::MovePointerTo({500, 500});
        CXTPCommandBars::EndAllTracking();
        PumpPending();
        for (CXTPCommandBar* bar : ownBars)
            bar->InternalRelease();
        ownBars.clear();
        RibbonFrameTest::TearDown();
    }

    // A toolbar at the top holding `gallery` (sized width x height) and a button after it.
    CXTPToolBar* MakeToolBar(CXTPControlGallery* gallery, int width, int height)
    {
        CXTPToolBar* bar = commandBars->CreateToolBar(L"Gallery", xtpBarTop);
        EXPECT_NE(nullptr, bar);
        if (!bar)
            return nullptr;
        Place(bar, gallery, width, height);
        bar->GetControls()->Add(xtpControlButton, kAfterId)->SetCaption(L"After");
        frame->RecalcLayout();
        PumpPending();
        return bar;
    }
    // The gallery on a toolbar as MakeToolBar puts it there, with a popup bar of its own: a
    // gallery that drops a popup shows the scroll column and animates its line steps.
    CXTPToolBar* MakeToolBarWithOwnPopup(CXTPControlGallery* gallery, int width, int height)
    {
        CXTPToolBar* bar = MakeToolBar(gallery, width, height);
        if (!bar)
            return nullptr;
        CXTPPopupBar* own = CXTPCommandBars::CreatePopupBar(commandBars);
        gallery->SetCommandBar(own);
        own->InternalRelease();
        return bar;
    }
    void Place(CXTPCommandBar* bar, CXTPControlGallery* gallery, int width, int height)
    {
        bar->GetControls()->AddPrepared(gallery, kGalleryId);
        gallery->SetAction(action);
        // No handler answers the test ids' command updates: the controls stay as the test sets them.
        gallery->SetFlags(gallery->GetFlags() | xtpFlagManualUpdate);
        gallery->SetWidth(width);
        gallery->SetHeight(height);
    }
    // A popup bar of the command bars holding `gallery` and a button after it, released at the end.
    CXTPPopupBar* MakePopup(CXTPControlGallery* gallery, int width, int height)
    {
        CXTPPopupBar* popup = CXTPCommandBars::CreatePopupBar(commandBars);
        ownBars.push_back(popup);
        Place(popup, gallery, width, height);
        popup->GetControls()->Add(xtpControlButton, kAfterId)->SetCaption(L"After");
        return popup;
    }
    ::testing::AssertionResult OpenAt(CXTPPopupBar* popup, int x, int y)
    {
        if (!popup->TrackAt(x, y))
            return ::testing::AssertionFailure() << "TrackAt answered FALSE";
        if (!PumpUntil([&] { return popup->IsVisible() == TRUE; }))
            return ::testing::AssertionFailure() << "the popup did not show";
        PumpPending();
        return ::testing::AssertionSuccess();
    }
    // A combo box on a toolbar at the top whose drop-down is a gallery.
    struct GalleryCombo {
        CXTPToolBar* bar = nullptr;
        CXTPControlComboBox* combo = nullptr;
        CXTPControlComboBoxGalleryPopupBar* dropDown = nullptr;    // held by the combo
        CXTPControlGallery* gallery = nullptr;
    };
    void MakeGalleryCombo(GalleryCombo* made)
    {
        made->bar = commandBars->CreateToolBar(L"Combo", xtpBarTop);
        ASSERT_TRUE(made->bar);
        made->combo = dynamic_cast<CXTPControlComboBox*>(made->bar->GetControls()->Add(xtpControlComboBox, kComboId));
        ASSERT_NE(nullptr, made->combo);
        made->combo->SetWidth(150);
        made->combo->SetFlags(made->combo->GetFlags() | xtpFlagManualUpdate);
        made->dropDown = new CXTPControlComboBoxGalleryPopupBar;
        made->dropDown->SetCommandBars(commandBars);
        made->gallery = new CXTPControlGallery;
        Place(made->dropDown, made->gallery, 200, 100);
        made->combo->SetCommandBar(made->dropDown);
        made->dropDown->InternalRelease();
        frame->RecalcLayout();
        PumpPending();
    }
    // The centre of an item as the bar shows it now.
    static POINT ItemCentre(CXTPControlGallery* gallery, int index)
    {
        const CPoint centre = gallery->GetItemRect(index).CenterPoint();
        return {centre.x, centre.y};
    }
    std::vector<int> GalleryNotifications() const
    {
        std::vector<int> codes;
        for (int code : frame->notifications)
            if (code >= 0x1010 && code <= 0x1015)
                codes.push_back(code);
        return codes;
    }

    CXTPCommandBars* commandBars = nullptr;
    CXTPGalleryItemList* list = nullptr;      // not owned: the action holds it
    CXTPControlAction* action = nullptr;       // not owned
    std::vector<CXTPCommandBar*> ownBars;      // one reference each
};

}    // namespace

// ---- layout ----------------------------------------------------------------------------------------------

TEST_F(GalleryTest, ItemsFlowInRowsUnderHeadingsAndLabelsTakeNoRoomOrHitsWhenHidden)
{
    auto* gallery = new CXTPControlGallery;
    ASSERT_TRUE(MakeToolBar(gallery, 200, 100));
    const CRect area = gallery->GetItemsRect();
    ASSERT_GE(area.Width(), 4 * kItemWidth) << "four items a row";
    ASSERT_LT(area.Width(), 5 * kItemWidth);
    const auto& positions = gallery->GetItemPositions();
    ASSERT_EQ(14u, positions.size());
    struct Row {
        int index;
        int left, top, width, height;   // relative to the item area
        BOOL beginRow;
    } rows[] = {
        {kLabelColours, 0, 0, area.Width(), 19, TRUE},
        {kRed, 0, 20, kItemWidth, kItemHeight, TRUE},
        {kCyan, 3 * kItemWidth, 20, kItemWidth, kItemHeight, FALSE},
        {kMagenta, 0, 50, kItemWidth, kItemHeight, TRUE},
        {kYellow, kItemWidth, 50, kItemWidth, kItemHeight, FALSE},
        {kLabelWide, 0, 80, area.Width(), 19, TRUE},
        {kWide, 0, 100, 300, kItemHeight, TRUE},
        {kFull, 0, 130, area.Width(), 24, TRUE},
        {kDisabled, 0, 154, kItemWidth, kItemHeight, TRUE},
        {kLast, 3 * kItemWidth, 154, kItemWidth, kItemHeight, FALSE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        const CRect& rect = positions[static_cast<size_t>(row.index)].rcItem;
        EXPECT_EQ(CRect(area.left + row.left, area.top + row.top, area.left + row.left + row.width,
                        area.top + row.top + row.height),
                  rect);
        EXPECT_EQ(row.beginRow, positions[static_cast<size_t>(row.index)].bBeginRow);
    }
    EXPECT_EQ(184, gallery->GetContentHeight());

    // Hits: a heading and a disabled item answer none, an item itself.
    auto hit = [&](int index) {
        const CRect& rect = positions[static_cast<size_t>(index)].rcItem;
        return gallery->HitTestItem(rect.CenterPoint());
    };
    EXPECT_EQ(nullptr, hit(kLabelColours));
    EXPECT_EQ(nullptr, hit(kDisabled));
    EXPECT_EQ(list->GetItem(kRed), hit(kRed));

    // Without labels: headings are empty and the rows close up by their heights.
    const CPoint headingPoint = positions[kLabelColours].rcItem.CenterPoint();
    gallery->ShowLabels(FALSE);
    const auto& closed = gallery->GetItemPositions();
    EXPECT_TRUE(closed[kLabelColours].rcItem.IsRectEmpty());
    EXPECT_TRUE(closed[kLabelWide].rcItem.IsRectEmpty());
    EXPECT_EQ(area.top, closed[kRed].rcItem.top);
    EXPECT_EQ(area.top + 60, closed[kWide].rcItem.top) << "the second heading's room is gone too";
    EXPECT_EQ(184 - 40, gallery->GetContentHeight());
    EXPECT_EQ(list->GetItem(kRed + 2), gallery->HitTestItem(headingPoint)) << "the first row now sits there";
    for (int y = area.top; y < area.bottom; ++y) {
        CXTPGalleryItem* item = gallery->HitTestItem(CPoint(area.left + 1, y));
        EXPECT_TRUE(!item || !item->IsLabel()) << "a hidden heading is never hit, y " << y;
    }
}

TEST_F(GalleryTest, TypeTenComesFromTheFactoryInARibbonGroupAndAsAToolbarControl)
{
    CXTPRibbonGroup* group = ribbon->AddTab(L"Gallery", 1)->GetGroups()->Add(L"Styles", 100);
    CXTPControl* control = group->Add(xtpControlGallery, kGalleryId, L"Styles");
    auto* gallery = dynamic_cast<CXTPControlGallery*>(control);
    ASSERT_NE(nullptr, gallery) << "the control factory makes a gallery for type 10";
    EXPECT_EQ(120, gallery->GetWidth());
    EXPECT_EQ(60, gallery->GetHeight());
    EXPECT_EQ(DWORD(0x40), gallery->GetFlags());
    gallery->SetAction(action);
    gallery->SetFlags(gallery->GetFlags() | xtpFlagManualUpdate);
    gallery->SetWidth(200);
    Relayout();
    ASSERT_FALSE(gallery->IsShownAsButton());
    ASSERT_FALSE(gallery->GetRect().IsRectEmpty());
    ASSERT_EQ(14u, gallery->GetItemPositions().size());

    // The pointer over an item selects it on the ribbon.
    ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
    ASSERT_TRUE(MovePointerToClient(ribbon->GetSafeHwnd(), ItemCentre(gallery, kRed)));
    EXPECT_TRUE(PumpUntil([&] { return gallery->GetSelectedItemIndex() == kRed; }));

    // At size level 4 it is a popup button: no items, no item hits.
    gallery->SetRibbonSizeLevel(xtpButtonIconAndCaptionBelow);
    EXPECT_TRUE(gallery->IsShownAsButton());
    EXPECT_EQ(0, gallery->GetPopupResizeMode());
    EXPECT_EQ(nullptr, gallery->HitTestItem(gallery->GetRect().CenterPoint()));
    gallery->SetRibbonSizeLevel(0);

    // A clone is a gallery with the same switches.
    gallery->ShowBorders(TRUE);
    gallery->SetResizable(xtpGalleryResizeHeight);
    CXTPControl* clone = gallery->Clone();
    auto* copy = dynamic_cast<CXTPControlGallery*>(clone);
    ASSERT_NE(nullptr, copy);
    EXPECT_TRUE(copy->IsShowBorders());
    EXPECT_EQ(xtpGalleryResizeHeight, copy->GetResizable());
    clone->InternalRelease();
}

// ---- keys ------------------------------------------------------------------------------------------------

TEST_F(GalleryTest, KeysMoveTheSelectionByRowColumnAndPageOrPassToTheBar)
{
    auto* gallery = new CXTPControlGallery;
    CXTPPopupBar* popup = MakePopup(gallery, 200, 100);
    ASSERT_TRUE(OpenAt(popup, 150, 150));
    ASSERT_TRUE(testsupport::BringToForeground(popup->GetSafeHwnd()));
    ASSERT_EQ(gallery->GetRect().Height(), 100);
    const int galleryIndex = gallery->GetIndex();

    // Handled: the gallery keeps the bar's selection; passed on: the bar moves to "After".
    struct Row {
        int start;
        WORD key;
        bool shift;
        int expected;
        bool handled;
    } rows[] = {
        {kRed, VK_RIGHT, false, kRed + 1, true},
        {kCyan, VK_RIGHT, false, kRed, true},         // the row's end wraps to its start
        {kRed, VK_LEFT, false, kCyan, true},          // and back
        {kYellow, VK_LEFT, false, kMagenta, true},
        {kWide, VK_RIGHT, false, kWide, true},        // alone in its row
        {kRed + 1, VK_DOWN, false, kYellow, true},    // the same left edge below
        {kMagenta, VK_UP, false, kRed, true},
        {kWide, VK_DOWN, false, kFull, true},
        {kRed, VK_UP, false, kRed, false},            // nothing above: the bar takes the key
        {kLast, VK_DOWN, false, kLast, false},        // nothing below
        {kCyan, VK_HOME, false, kRed, true},
        {kRed, VK_END, false, kLast, true},
        {kRed, VK_NEXT, false, kWide, true},          // a page is the item area's 100 pixels
        {kLast, VK_PRIOR, false, kWide, true},
        {kLast, VK_NEXT, false, kLast, true},         // the last page keeps the selection
        {kRed + 2, VK_TAB, false, kCyan, true},
        {kLast, VK_TAB, false, kLast, false},         // nothing after the last item
        {kRed, VK_TAB, true, kRed, false},            // nothing before the first
        {kYellow, VK_TAB, true, kMagenta, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "start " << row.start << ", key " << row.key << (row.shift ? " with shift" : ""));
        popup->SelectControl(galleryIndex, TRUE);
        gallery->SetSelectedItem(row.start);
        PumpPending();
        ASSERT_EQ(popup->GetSelected(), gallery);
        ASSERT_TRUE(row.shift ? PressKeys({VK_SHIFT, row.key}) : PressKeys({row.key}));
        if (row.handled) {
            EXPECT_TRUE(PumpUntil([&] { return gallery->GetSelectedItemIndex() == row.expected; }))
                << "selection " << gallery->GetSelectedItemIndex();
            PumpPending();
            EXPECT_EQ(popup->GetSelected(), gallery) << "the gallery took the key";
        } else {
            EXPECT_TRUE(PumpUntil([&] { return popup->GetSelected() != gallery; })) << "the bar took the key";
            EXPECT_EQ(row.expected, gallery->GetSelectedItemIndex());
        }
        ASSERT_TRUE(popup->IsVisible()) << "no key of the table closes the popup";
    }
}

// Return and Space on a selected item run the gallery's command once and leave the key to the bar
// (the key table answers "not handled" for them).
TEST_F(GalleryTest, ReturnAndSpaceExecuteOnceAndAreNotHandled)
{
    const struct {
        const char* name;
        WORD key;
    } rows[] = {{"Return", VK_RETURN}, {"Space", VK_SPACE}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto* gallery = new CXTPControlGallery;
        CXTPPopupBar* popup = MakePopup(gallery, 200, 100);
        ASSERT_TRUE(OpenAt(popup, 150, 150));
        ASSERT_TRUE(testsupport::BringToForeground(popup->GetSafeHwnd()));
        popup->SelectControl(gallery->GetIndex(), TRUE);
        gallery->SetSelectedItem(kYellow);
        PumpPending();
        ASSERT_TRUE(gallery->IsFocused());
        frame->commands.clear();
        EXPECT_EQ(0, gallery->OnHookKeyDown(row.key, 0)) << "the key is left to the bar";
        PumpPending();
        EXPECT_EQ(std::vector<UINT>{UINT(kGalleryId)}, frame->commands) << "executed once";
        CXTPCommandBars::EndAllTracking();
        PumpPending();

        // The same by the key itself: the bar that gets it next runs nothing more.
        ASSERT_TRUE(OpenAt(popup, 150, 150));
        ASSERT_TRUE(testsupport::BringToForeground(popup->GetSafeHwnd()));
        popup->SelectControl(gallery->GetIndex(), TRUE);
        gallery->SetSelectedItem(kYellow);
        PumpPending();
        frame->commands.clear();
        ASSERT_TRUE(PressKeys({row.key}));
        EXPECT_TRUE(PumpUntil([&] { return !frame->commands.empty(); }));
        ASSERT_TRUE(PressKeys({VK_SHIFT}));
        PumpPending();
        EXPECT_EQ(std::vector<UINT>{UINT(kGalleryId)}, frame->commands) << "executed once";
        CXTPCommandBars::EndAllTracking();
        PumpPending();
    }
}

TEST_F(GalleryTest, UpFromTheTopOfTheOnlyNavigableControlWrapsToTheLastItem)
{
    auto* gallery = new CXTPControlGallery;
    CXTPPopupBar* popup = CXTPCommandBars::CreatePopupBar(commandBars);
    ownBars.push_back(popup);
    Place(popup, gallery, 200, 100);
    ASSERT_TRUE(OpenAt(popup, 150, 150));
    ASSERT_TRUE(testsupport::BringToForeground(popup->GetSafeHwnd()));
    popup->SelectControl(gallery->GetIndex(), TRUE);
    EXPECT_EQ(kRed, gallery->GetSelectedItemIndex()) << "selected by the keyboard: the first item";
    ASSERT_TRUE(PressKeys({VK_UP}));
    EXPECT_TRUE(PumpUntil([&] { return gallery->GetSelectedItemIndex() == kLast; }));
    ASSERT_TRUE(PressKeys({VK_DOWN}));
    EXPECT_TRUE(PumpUntil([&] { return gallery->GetSelectedItemIndex() == kRed; })) << "and down wraps back";
}

// ---- hover and live preview --------------------------------------------------------------------------------

TEST_F(GalleryTest, HoverStartsThePreviewAndLeavingEndsIt)
{
    auto* gallery = new CXTPControlGallery;
    CXTPToolBar* bar = MakeToolBar(gallery, 200, 100);
    ASSERT_TRUE(bar);
    ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
    // From the empty client area below the bars: the pointer may still rest where an earlier
    // program left it.
    ASSERT_TRUE(testsupport::MovePointerTo({500, 500}));
    ASSERT_TRUE(PumpUntil([&] { return !bar->GetSelected() && !gallery->IsItemSelected(); }));
    PumpPending();
    frame->notifications.clear();

    ASSERT_TRUE(MovePointerToClient(bar->GetSafeHwnd(), ItemCentre(gallery, kRed)));
    ASSERT_TRUE(PumpUntil([&] { return gallery->IsPreviewActive(); })) << "the hover timer starts the preview";
    ASSERT_TRUE(MovePointerToClient(bar->GetSafeHwnd(), ItemCentre(gallery, kRed + 1)));
    ASSERT_TRUE(PumpUntil([&] { return gallery->GetSelectedItemIndex() == kRed + 1; }));
    ASSERT_TRUE(testsupport::MovePointerTo({500, 500}));
    ASSERT_TRUE(PumpUntil([&] { return !gallery->IsPreviewActive(); })) << "leaving ends the preview";
    PumpPending();

    const std::vector<int> expected = {
        XTP_GN_SELCHANGE,                                        // pointer on Red
        XTP_GN_PREVIEWSTART, XTP_GN_PREVIEWCHANGE,               // the hover timer
        XTP_GN_PREVIEWCHANGE, XTP_GN_SELCHANGE,                  // on to Green
        XTP_GN_PREVIEWCHANGE, XTP_GN_PREVIEWCANCEL, XTP_GN_SELCHANGE,    // left the bar
        XTP_GN_SELCHANGE,    // and the bar deselects the control: state 0 deselects again
    };
    EXPECT_EQ(expected, GalleryNotifications());
    EXPECT_TRUE(frame->commands.empty()) << "a preview runs no command";
}

// A pointer that leaves the items for the gallery's empty space during a preview ends the selection
// as leaving the control does: the site hears the previewed item change (to none), then the end.
TEST_F(GalleryTest, APreviewEndsWithAChangeWhenThePointerReachesEmptySpace)
{
    auto* gallery = new CXTPControlGallery;
    CXTPToolBar* bar = MakeToolBar(gallery, 200, 100);
    ASSERT_TRUE(bar);
    ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
    ASSERT_TRUE(testsupport::MovePointerTo({500, 500}));
    ASSERT_TRUE(PumpUntil([&] { return !bar->GetSelected() && !gallery->IsItemSelected(); }));
    ASSERT_TRUE(MovePointerToClient(bar->GetSafeHwnd(), ItemCentre(gallery, kYellow)));
    ASSERT_TRUE(PumpUntil([&] { return gallery->IsPreviewActive(); })) << "the hover timer starts the preview";
    PumpPending();
    frame->notifications.clear();

    // The second row holds two items of four: right of Yellow is the gallery's empty space.
    const CRect yellow = gallery->GetItemRect(kYellow);
    const POINT empty = {yellow.right + kItemWidth / 2, yellow.CenterPoint().y};
    ASSERT_EQ(nullptr, gallery->HitTestItem(CPoint(empty.x, empty.y)));
    ASSERT_TRUE(MovePointerToClient(bar->GetSafeHwnd(), empty));
    ASSERT_TRUE(PumpUntil([&] { return !gallery->IsPreviewActive(); })) << "the preview went on over empty space";
    PumpPending();
    const std::vector<int> expected = {XTP_GN_PREVIEWCHANGE, XTP_GN_PREVIEWCANCEL, XTP_GN_SELCHANGE};
    EXPECT_EQ(expected, GalleryNotifications());
}

// An item's tooltip covers what the gallery shows of it: an item the scroll position cuts at the
// top gives a tool rectangle that starts at the item area's top.
TEST_F(GalleryTest, AnItemsToolRectangleIsItsVisiblePart)
{
    auto* gallery = new CXTPControlGallery;
    ASSERT_TRUE(MakeToolBar(gallery, 200, 100));
    const CRect area = gallery->GetItemsRect();
    gallery->SetScrollPos(30);    // the first row (20 to 50 in the items) loses its top 10 pixels
    ASSERT_EQ(30, gallery->GetScrollPos());
    const CRect red = gallery->GetItemPositions()[static_cast<size_t>(kRed)].rcItem;
    const CPoint point(red.left + 5, area.top + 5);
    TOOLINFOW info{};
    info.cbSize = sizeof(info);
    ASSERT_NE(0, gallery->OnToolHitTest(point, &info)) << "no item under the point";
    EXPECT_EQ(CRect(red.left, area.top, red.right, red.bottom - 30), CRect(info.rect));
    if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKW && !IS_INTRESOURCE(info.lpszText))
        std::free(info.lpszText);
}

TEST_F(GalleryTest, ClickingAnItemExecutesAndAppliesAPreview)
{
    auto* gallery = new CXTPControlGallery;
    CXTPToolBar* bar = MakeToolBar(gallery, 200, 100);
    ASSERT_TRUE(bar);
    ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
    ASSERT_TRUE(MovePointerToClient(bar->GetSafeHwnd(), ItemCentre(gallery, kYellow)));
    ASSERT_TRUE(PumpUntil([&] { return gallery->IsPreviewActive(); }));
    frame->notifications.clear();
    ASSERT_TRUE(ClickClient(bar->GetSafeHwnd(), ItemCentre(gallery, kYellow)));
    ASSERT_TRUE(PumpUntil([&] { return !frame->commands.empty(); }));
    EXPECT_EQ(UINT(kGalleryId), frame->commands.front());
    EXPECT_EQ(kYellow, gallery->GetSelectedItemIndex()) << "the site reads the chosen item";
    EXPECT_EQ(std::vector<int>{XTP_GN_PREVIEWAPPLY}, GalleryNotifications());
    EXPECT_FALSE(gallery->IsPreviewActive());
}

// The release carries the pointer's last place, and the system need not send a move before it:
// pressed on one item and let go over another with no move between, the gallery runs nothing, as
// a move off the pressed item would have let go of the press; let go over the pressed item, it
// runs.
TEST_F(GalleryTest, Bug_AReleaseDecidesByTheItemTheButtonWentUpOver)
{
    auto* gallery = new CXTPControlGallery;
    CXTPToolBar* bar = MakeToolBar(gallery, 200, 100);
    ASSERT_TRUE(bar);
    ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
    const HWND window = bar->GetSafeHwnd();
    const POINT yellow = ItemCentre(gallery, kYellow);
    const POINT red = ItemCentre(gallery, kRed);
    ASSERT_TRUE(MovePointerToClient(window, yellow));
    ASSERT_TRUE(PumpUntil([&] { return gallery->GetSelectedItemIndex() == kYellow; }));
    const struct {
        const char* what;
        POINT release;
        size_t commands;
    } cases[] = {
        {"let go over another item", red, 0},
        {"let go over the pressed item", yellow, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frame->commands.clear();
        // Pressed on the item the pointer rests on, the one selected.
        ::SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(yellow.x, yellow.y));
        ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(yellow.x, yellow.y));
        ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(c.release.x, c.release.y));
        PumpPending();
        EXPECT_EQ(c.commands, frame->commands.size());
    }
}

// A combo whose drop-down is a gallery takes the item the button went up over, with no move
// before the release.
TEST_F(GalleryTest, Bug_AComboGalleryTakesTheItemTheButtonWentUpOver)
{
    GalleryCombo made;
    ASSERT_NO_FATAL_FAILURE(MakeGalleryCombo(&made));
    ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
    const CRect rect = made.combo->GetRect();
    ASSERT_TRUE(ClickClient(made.bar->GetSafeHwnd(), {rect.right - 5, rect.CenterPoint().y}));
    ASSERT_TRUE(PumpUntil([&] { return made.dropDown->IsVisible() == TRUE; }));
    PumpPending();
    const HWND window = made.dropDown->GetSafeHwnd();
    ASSERT_TRUE(MovePointerToClient(window, ItemCentre(made.gallery, kCyan)));
    ASSERT_TRUE(PumpUntil([&] { return made.gallery->GetSelectedItemIndex() == kCyan; })) << "the move selects";
    const POINT blue = ItemCentre(made.gallery, kRed + 2);
    ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(blue.x, blue.y));
    EXPECT_TRUE(PumpUntil([&] { return made.combo->GetDisplayedText() == L"Blue"; }))
        << "text " << testsupport::Utf8(made.combo->GetDisplayedText().GetString());
    EXPECT_EQ(kRed + 2, made.combo->GetCurSel());
}

// ---- searches and the wheel ---------------------------------------------------------------------------------

TEST_F(GalleryTest, FindItemSearchesCaptionsAfterTheStartAndWraps)
{
    auto* gallery = new CXTPControlGallery;
    ASSERT_TRUE(MakeToolBar(gallery, 200, 100));
    struct Row {
        int start;
        const wchar_t* text;
        BOOL exact;
        int expected;
    } rows[] = {
        {-1, L"bl", FALSE, kRed + 2},       // "Blue", case aside
        {kRed + 2, L"bl", FALSE, 11},       // after the start: "Black"
        {11, L"BL", FALSE, kRed + 2},       // wrapping round
        {40, L"red", FALSE, kRed},          // a start out of range begins at 0
        {INT_MAX, L"red", FALSE, kRed},     // (the start after the last int is out of range too)
        {INT_MIN, L"red", FALSE, kRed},
        {-1, L"BLUE", TRUE, kRed + 2},
        {-1, L"Blu", TRUE, -1},             // exact wants the whole caption
        {-1, L"Yellowish", FALSE, -1},      // a caption shorter than the text
        {-1, L"", FALSE, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.start << " " << testsupport::Utf8(row.text));
        EXPECT_EQ(row.expected, gallery->FindItem(row.start, row.text, row.exact));
    }
}

// Bug: an index at the end of int, given by a caller as a start or a selection (the combo's
// list calls pass theirs on), was stepped past before its range was checked: an overflow.
TEST_F(GalleryTest, Bug_AnIndexAtTheEndOfIntIsOutOfRangeNotAnOverflow)
{
    auto* gallery = new CXTPControlGallery;
    ASSERT_TRUE(MakeToolBar(gallery, 200, 100));
    const struct {
        int from;
        int step;
        int expected;
    } rows[] = {
        {INT_MAX, 1, kRed},      // past the end: wraps once to the first item
        {INT_MIN, -1, kLast},    // before the start: wraps to the last
        {kLast, 1, kRed},
        {-1, -1, kLast},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.from << " by " << row.step);
        EXPECT_EQ(row.expected, gallery->FindNextItem(row.from, row.step));
    }
    // A selection stored out of range: selecting it raises no focus event for a child that does
    // not exist, and the row keys start again from the ends.
    gallery->SetSelectedItem(INT_MAX);
    EXPECT_EQ(INT_MAX, gallery->GetSelectedItemIndex());
    gallery->SetSelectedItem(kRed);
    EXPECT_EQ(kRed, gallery->GetSelectedItemIndex());
}

// Deselecting (selection state 0) deselects whether or not an item shows selected: the selection
// is hidden and the site hears that the selected item changed.
TEST_F(GalleryTest, StateZeroDeselectsEvenWithNothingSelected)
{
    auto* gallery = new CXTPControlGallery;
    ASSERT_TRUE(MakeToolBar(gallery, 200, 100));
    ASSERT_EQ(-1, gallery->GetSelectedItemIndex());
    frame->notifications.clear();
    gallery->SetSelectionState(xtpNotSelected);
    EXPECT_EQ(std::vector<int>{0x1015}, GalleryNotifications());
    // A selection hidden already is deselected again.
    gallery->SetSelectedItem(kRed);
    gallery->SetSelectionState(xtpNotSelected);
    frame->notifications.clear();
    gallery->SetSelectionState(xtpNotSelected);
    EXPECT_EQ(std::vector<int>{0x1015}, GalleryNotifications());
}

// The pointer leaving the gallery (the point (-1, -1)) deselects whatever is selected, a selection
// hidden already included, as state 0 does; with nothing selected it is silent.
TEST_F(GalleryTest, TheLeavePointDeselectsASelectionEvenAHiddenOne)
{
    auto* gallery = new CXTPControlGallery;
    ASSERT_TRUE(MakeToolBar(gallery, 200, 100));
    frame->notifications.clear();
    gallery->OnMouseMove(CPoint(-1, -1));
    EXPECT_TRUE(GalleryNotifications().empty()) << "nothing was selected";

    // (selected by the pointer: a keyboard selection stays while the pointer is off the items)
    const POINT red = ItemCentre(gallery, kRed);
    gallery->OnMouseMove(CPoint(red.x, red.y));
    ASSERT_TRUE(gallery->IsItemSelected());
    ASSERT_EQ(kRed, gallery->GetSelectedItemIndex());
    frame->notifications.clear();
    gallery->OnMouseMove(CPoint(-1, -1));
    EXPECT_EQ(std::vector<int>{0x1015}, GalleryNotifications()) << "a shown selection";
    EXPECT_FALSE(gallery->IsItemSelected());

    frame->notifications.clear();
    gallery->OnMouseMove(CPoint(-1, -1));
    EXPECT_EQ(std::vector<int>{0x1015}, GalleryNotifications()) << "a hidden selection";
    EXPECT_EQ(kRed, gallery->GetSelectedItemIndex()) << "deselecting only hides the selection";
}

// A site that removes the gallery when it hears that the selection changed, while the gallery
// is being deselected: the gallery finishes its deselection on itself, held (read under the heap
// check).
TEST_F(GalleryTest, ASiteRemovingTheGalleryAsItIsDeselectedLeavesNothingBehind)
{
    auto* gallery = new CXTPControlGallery;
    CXTPToolBar* bar = MakeToolBar(gallery, 200, 100);
    ASSERT_TRUE(bar);
    gallery->SetSelectedItem(kRed);
    bool removed = false;
    frame->onControlNotify = [&](const NMXTPCONTROL& record) -> LRESULT {
        if (record.hdr.code == 0x1015 && !removed) {
            removed = true;
            bar->GetControls()->Remove(gallery);
        }
        return 0;
    };
    gallery->SetSelectionState(xtpNotSelected);
    frame->onControlNotify = nullptr;
    EXPECT_TRUE(removed);
}

// A release over another item than the pressed one tells the site of the new item (0x1015) on its
// way: a site that removes the gallery then frees it, and the release must neither read it nor run
// it, on a toolbar and in a popup bar (where a release over a selected item executes).
TEST_F(GalleryTest, Bug_ASiteRemovingTheGalleryAsTheReleaseChangesItsItemRunsNothing)
{
    for (const bool inPopup : {false, true}) {
        SCOPED_TRACE(inPopup ? "in a popup bar" : "on a toolbar");
        auto* gallery = new CXTPControlGallery;
        CXTPCommandBar* bar = nullptr;
        if (inPopup) {
            CXTPPopupBar* popup = MakePopup(gallery, 200, 100);
            ASSERT_TRUE(OpenAt(popup, 100, 100));
            bar = popup;
        } else {
            bar = MakeToolBar(gallery, 200, 100);
            ASSERT_TRUE(bar);
        }
        ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
        const HWND window = bar->GetSafeHwnd();
        const POINT yellow = ItemCentre(gallery, kYellow);
        const POINT red = ItemCentre(gallery, kRed);
        ASSERT_TRUE(MovePointerToClient(window, yellow));
        ASSERT_TRUE(PumpUntil([&] { return gallery->GetSelectedItemIndex() == kYellow; }));
        bool removed = false;
        frame->onControlNotify = [&](const NMXTPCONTROL& record) -> LRESULT {
            if (record.hdr.code == XTP_GN_SELCHANGE && record.pControl == gallery && !removed) {
                removed = true;
                bar->GetControls()->Remove(gallery);
            }
            return 0;
        };
        frame->commands.clear();
        // Pressed on the selected item, let go over another with no move between (as a release
        // that the system sends without a move before it).
        ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(yellow.x, yellow.y));
        ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(red.x, red.y));
        PumpPending();
        frame->onControlNotify = nullptr;
        EXPECT_TRUE(removed) << "the release told the site of the new item";
        EXPECT_TRUE(frame->commands.empty()) << "a removed gallery ran its command";
        CXTPCommandBars::EndAllTracking();
        PumpPending();
    }
}

// A click on the gallery's popup button with an item selected by the pointer ends that selection
// on its way (0x1015) before it opens the popup. A site that removes the gallery then leaves its
// old place to the next control: the click opens nothing, neither the gallery's popup nor the
// popup of the control that took its index.
TEST_F(GalleryTest, Bug_AClickThatLosesTheGalleryOnItsWayOpensNothingInItsPlace)
{
    auto* gallery = new CXTPControlGallery;
    CXTPToolBar* bar = commandBars->CreateToolBar(L"Gallery", xtpBarTop);
    ASSERT_NE(nullptr, bar);
    Place(bar, gallery, 200, 100);
    CXTPPopupBar* own = CXTPCommandBars::CreatePopupBar(commandBars);
    own->GetControls()->Add(xtpControlButton, kAfterId + 1)->SetCaption(L"Own");
    gallery->SetCommandBar(own);
    own->InternalRelease();
    // The control after the gallery drops a menu of its own.
    auto* next = static_cast<CXTPControlPopup*>(bar->GetControls()->Add(xtpControlPopup, kAfterId));
    ASSERT_NE(nullptr, next);
    next->SetCaption(L"Next");
    next->SetFlags(next->GetFlags() | xtpFlagManualUpdate);
    CXTPPopupBar* nextMenu = CXTPCommandBars::CreatePopupBar(commandBars);
    nextMenu->GetControls()->Add(xtpControlButton, kAfterId + 2)->SetCaption(L"Item");
    next->SetCommandBar(nextMenu);
    nextMenu->InternalRelease();
    frame->RecalcLayout();
    PumpPending();
    ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
    const HWND window = bar->GetSafeHwnd();
    ASSERT_TRUE(MovePointerToClient(window, ItemCentre(gallery, kRed)));
    ASSERT_TRUE(PumpUntil([&] { return gallery->GetSelectedItemIndex() == kRed; }));
    const CRect column = gallery->GetScrollBarRect();
    const POINT popupButton = {column.CenterPoint().x, column.bottom - 4};
    ASSERT_EQ(XTP_HTSCROLLPOPUP, gallery->HitTest(popupButton));
    bool removed = false;
    frame->onControlNotify = [&](const NMXTPCONTROL& record) -> LRESULT {
        if (record.hdr.code == XTP_GN_SELCHANGE && record.pControl == gallery && !removed) {
            removed = true;
            bar->GetControls()->Remove(gallery);
        }
        return 0;
    };
    ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(popupButton.x, popupButton.y));
    ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(popupButton.x, popupButton.y));
    PumpPending();
    frame->onControlNotify = nullptr;
    ASSERT_TRUE(removed) << "the click told the site the selection ended";
    EXPECT_FALSE(next->IsPopupOpen()) << "the next control's menu opened in the gallery's place";
    EXPECT_FALSE(nextMenu->IsVisible());
    CXTPCommandBars::EndAllTracking();
    PumpPending();
}

TEST_F(GalleryTest, TheWheelScrollsThreeRowsAndAGalleryWithoutItemsAnswersNothing)
{
    auto* gallery = new CXTPControlGallery;
    ASSERT_TRUE(MakeToolBar(gallery, 200, 100));
    const int bottom = gallery->GetContentHeight() - gallery->GetItemsRect().Height();
    ASSERT_EQ(1, gallery->OnMouseWheel(MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA))));
    EXPECT_EQ(std::min(3 * kItemHeight, bottom), gallery->GetScrollPos()) << "at once, no animation";
    EXPECT_FALSE(gallery->IsAnimating());
    ASSERT_EQ(1, gallery->OnMouseWheel(MAKEWPARAM(0, WHEEL_DELTA)));
    EXPECT_EQ(0, gallery->GetScrollPos());

    // Without an item list: no items, no hits, no sizes, no accessible children.
    gallery->SetAction(nullptr);
    EXPECT_EQ(0, gallery->OnMouseWheel(MAKEWPARAM(0, WHEEL_DELTA)));
    EXPECT_TRUE(gallery->GetItemPositions().empty());
    EXPECT_EQ(-1, gallery->FindItem(-1, L"Red", FALSE));
    EXPECT_EQ(CString(), gallery->GetItemText(kRed));
    EXPECT_EQ(nullptr, gallery->HitTestItem(gallery->GetRect().CenterPoint()));
    EXPECT_EQ(0, gallery->GetPopupResizeMode());
    EXPECT_EQ(0, gallery->GetResizeMinWidth());
    EXPECT_EQ(0, gallery->GetResizeMinHeight());
    EXPECT_EQ(-1, gallery->ScrollItemToTop(kRed));
    long count = -1;
    EXPECT_EQ(S_OK, gallery->get_accChildCount(&count));
    EXPECT_EQ(0, count);
}

// ---- scrolling and its timer ---------------------------------------------------------------------------------

TEST_F(GalleryTest, AnimatedLineScrollTicksInThirdsAndLandsOnTheTarget)
{
    auto* gallery = new CRecordingGallery;
    CXTPToolBar* bar = MakeToolBarWithOwnPopup(gallery, 200, 100);
    ASSERT_TRUE(bar);
    list->m_szItem.cy = 40;
    gallery->OnItemsChanged();
    bar->UpdateWindow();
    ASSERT_GT(gallery->GetContentHeight(), gallery->GetItemsRect().Height() + 80);

    gallery->painted.clear();
    gallery->DoScroll(SB_LINEDOWN, 0);
    EXPECT_TRUE(gallery->IsAnimating());
    ASSERT_TRUE(PumpUntil([&] { return !gallery->IsAnimating(); }));
    // A third of 40 is 13.33: whole pixels while the step is shorter than what is left, then the
    // target itself.
    EXPECT_EQ((std::vector<int>{13, 26, 39, 40}), gallery->painted);

    // The down button by a real click: the press's repeat delay is slow, so the steps are eighths.
    const CRect column = gallery->GetScrollBarRect();
    EXPECT_EQ(16, column.Width());
    const POINT down = {column.CenterPoint().x, column.top + 19 + 9};
    gallery->painted.clear();
    ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
    ASSERT_TRUE(ClickClient(bar->GetSafeHwnd(), down));
    ASSERT_TRUE(PumpUntil([&] { return gallery->GetScrollPos() == 80 && !gallery->IsAnimating(); }))
        << "at " << gallery->GetScrollPos();
    const bool slow = ::GetDoubleClickTime() * 4 / 5 > 200;
    const std::vector<int> eighths = {45, 50, 55, 60, 65, 70, 75, 80};
    const std::vector<int> thirds = {53, 66, 79, 80};
    EXPECT_EQ(slow ? eighths : thirds, gallery->painted);
}

TEST_F(GalleryTest, AGalleryThatLeavesItsBarOrLosesItsWindowLandsOnItsTarget)
{
    for (const bool destroyWindow : {false, true}) {
        SCOPED_TRACE(destroyWindow ? "bar window destroyed" : "removed from its bar");
        auto* gallery = new CXTPControlGallery;
        CXTPToolBar* bar = MakeToolBarWithOwnPopup(gallery, 200, 100);
        ASSERT_TRUE(bar);
        gallery->OnItemsChanged();
        gallery->InternalAddRef();    // the test's own hold, past the bar
        gallery->DoScroll(SB_LINEDOWN, 0);
        ASSERT_TRUE(gallery->IsAnimating());
        const int target = gallery->GetAnimationTarget();
        EXPECT_EQ(kItemHeight, target);
        const HWND window = bar->GetSafeHwnd();
        if (destroyWindow)
            bar->DestroyWindow();
        else
            bar->GetControls()->Remove(gallery);
        EXPECT_FALSE(gallery->IsAnimating()) << "the timer is gone with it";
        // Removed, the gallery also left its action and with it its items: it rests at the top.
        const int rest = destroyWindow ? target : 0;
        EXPECT_EQ(rest, gallery->GetScrollPos());
        // No tick reaches it any more, not even one sent by hand to the old bar window.
        if (::IsWindow(window))
            ::SendMessageW(window, WM_TIMER, XTP_TID_SCROLLANIMATION, 0);
        testsupport::WaitFor([] { PumpPending(); return false; }, 200);
        EXPECT_EQ(rest, gallery->GetScrollPos());
        gallery->InternalRelease();
        commandBars->RemoveToolBar(bar);
        PumpPending();
    }
}

TEST_F(GalleryTest, ASwappedItemListDoesNotFreeItemsTheLayoutStillShows)
{
    auto* gallery = new CXTPControlGallery;
    CXTPToolBar* bar = MakeToolBar(gallery, 200, 100);
    ASSERT_TRUE(bar);
    CXTPGalleryItem* shown = gallery->GetItemPositions()[kRed].pItem;
    auto* other = new CXTPGalleryItemList;
    other->AddItem(1, L"One");
    action->SetTarget(other);    // releases the test list and its items
    other->InternalRelease();
    EXPECT_EQ(0, g_itemsDestroyed) << "the layout still holds them";
    EXPECT_EQ(CString(L"Red"), shown->GetCaption());
    bar->RedrawWindow();
    bar->UpdateWindow();    // draws the old layout from held items
    gallery->OnItemsChanged();
    EXPECT_EQ(12, g_itemsDestroyed) << "a new layout lets the old items go";
    EXPECT_EQ(1u, gallery->GetItemPositions().size());
}

// ---- popups: the resize gripper and the combo box -------------------------------------------------------------

TEST_F(GalleryTest, ThePopupGripperResizesTheGalleryNeverBelowItsMinimumWidth)
{
    auto* opener = new CXTPControlGallery;
    CXTPToolBar* bar = MakeToolBar(opener, 200, 100);
    ASSERT_TRUE(bar);
    CXTPPopupBar* popup = CXTPCommandBars::CreatePopupBar(commandBars);
    auto* inner = new CXTPControlGallery;
    Place(popup, inner, 200, 150);
    inner->SetResizable(xtpGalleryResizeWidth | xtpGalleryResizeHeight);
    opener->SetCommandBar(popup);
    popup->InternalRelease();
    opener->OnItemsChanged();
    bar->UpdateWindow();

    // The popup button of the scroll column opens the popup over the gallery.
    ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
    const CRect column = opener->GetScrollBarRect();
    ASSERT_TRUE(ClickClient(bar->GetSafeHwnd(), {column.CenterPoint().x, column.bottom - 4}));
    ASSERT_TRUE(PumpUntil([&] { return popup->IsVisible() == TRUE; }));
    PumpPending();
    CRect popupRect;
    popup->GetWindowRect(&popupRect);
    CRect openerRect = opener->GetRect();
    bar->ClientToScreen(&openerRect);
    EXPECT_LE(std::abs(popupRect.left - openerRect.left), 2) << "opened at the gallery's corner";
    EXPECT_LE(std::abs(popupRect.top - openerRect.top), 2);
    EXPECT_EQ(3, popup->GetResizeMode());
    EXPECT_EQ(opener->GetRect().Width(), inner->GetResizeMinWidth()) << "a popup of a gallery is as wide as it";

    const CRect gripper = popup->GetResizeGripperRect();
    ASSERT_FALSE(gripper.IsRectEmpty());
    POINT start = {gripper.right - 3, gripper.CenterPoint().y};
    ::ClientToScreen(popup->GetSafeHwnd(), &start);
    ASSERT_TRUE(testsupport::MovePointerTo(start));
    PumpPending();
    const HWND window = popup->GetSafeHwnd();
    ASSERT_TRUE(testsupport::HoldLeftButtonWhile(window, [&] {
        testsupport::MovePointerTo({start.x - 400, start.y + 10});
        testsupport::WaitFor([] { return false; }, 300);
    }));
    PumpUntil([] { return ::GetCapture() == nullptr; });
    PumpPending();
    EXPECT_EQ(inner->GetResizeMinWidth(), inner->GetWidth()) << "never below the minimum width";
    EXPECT_GE(inner->GetHeight(), 150);
}

TEST_F(GalleryTest, AComboWhoseListIsAGalleryTakesTheClickedItemsText)
{
    GalleryCombo made;
    ASSERT_NO_FATAL_FAILURE(MakeGalleryCombo(&made));
    CXTPToolBar* bar = made.bar;
    CXTPControlComboBox* combo = made.combo;
    CXTPControlComboBoxGalleryPopupBar* dropDown = made.dropDown;
    CXTPControlGallery* gallery = made.gallery;
    frame->notifications.clear();

    ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
    const CRect rect = combo->GetRect();
    ASSERT_TRUE(ClickClient(bar->GetSafeHwnd(), {rect.right - 5, rect.CenterPoint().y}));
    ASSERT_TRUE(PumpUntil([&] { return dropDown->IsVisible() == TRUE; }));
    PumpPending();
    EXPECT_EQ(dropDown->GetSelected(), gallery) << "opening selects the gallery";
    ASSERT_TRUE(ClickClient(dropDown->GetSafeHwnd(), ItemCentre(gallery, kRed + 2)));
    ASSERT_TRUE(PumpUntil([&] { return combo->GetDisplayedText() == L"Blue"; }))
        << "text " << testsupport::Utf8(combo->GetDisplayedText().GetString());
    EXPECT_EQ(kRed + 2, combo->GetCurSel());
    EXPECT_TRUE(PumpUntil([&] { return dropDown->IsVisible() == FALSE; })) << "executing closes the drop-down";
    const auto& codes = frame->notifications;
    EXPECT_NE(codes.end(), std::find(codes.begin(), codes.end(), CBN_DROPDOWN));
    EXPECT_NE(codes.end(), std::find(codes.begin(), codes.end(), CBN_SELCHANGE));
    EXPECT_NE(codes.end(), std::find(codes.begin(), codes.end(), CBN_CLOSEUP));

    // From the keyboard: the drop-down's keys move the gallery, Return takes its entry.
    ASSERT_TRUE(ClickClient(bar->GetSafeHwnd(), {rect.right - 5, rect.CenterPoint().y}));
    ASSERT_TRUE(PumpUntil([&] { return dropDown->IsVisible() == TRUE; }));
    PumpPending();
    ASSERT_TRUE(PressKeys({VK_RIGHT}));
    ASSERT_TRUE(PumpUntil([&] { return gallery->GetSelectedItemIndex() == kCyan; }))
        << "selection " << gallery->GetSelectedItemIndex();
    ASSERT_TRUE(PressKeys({VK_RETURN}));
    EXPECT_TRUE(PumpUntil([&] { return combo->GetDisplayedText() == L"Cyan"; }))
        << "text " << testsupport::Utf8(combo->GetDisplayedText().GetString());
    EXPECT_TRUE(PumpUntil([&] { return dropDown->IsVisible() == FALSE; }));
}

// While the text box of an editable combo whose list is a gallery composes with the input method,
// the keys are the composition's: the open drop-down leaves them to the box (answer 2) rather than
// eating them. A typed letter lands in the box; Escape and Down leave the list, its selection, the
// text and the focus as they were. Once the composition ends, Down is the list's again.
TEST_F(GalleryTest, Bug_KeysOfAComposingGalleryComboReachItsTextBox)
{
    GalleryCombo made;
    ASSERT_NO_FATAL_FAILURE(MakeGalleryCombo(&made));
    CXTPControlComboBox* combo = made.combo;
    CXTPControlComboBoxGalleryPopupBar* dropDown = made.dropDown;
    CXTPControlGallery* gallery = made.gallery;
    combo->SetDropDownListStyle(TRUE);
    frame->RecalcLayout();
    PumpPending();
    const HWND edit = combo->GetEditCtrl() ? combo->GetEditCtrl()->GetSafeHwnd() : nullptr;
    ASSERT_NE(nullptr, edit);
    ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
    ASSERT_TRUE(testsupport::ClickCentre(edit));
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == edit && combo->IsFocused(); }));
    ASSERT_TRUE(PressKeys({VK_F4}));
    ASSERT_TRUE(PumpUntil([&] { return dropDown->IsVisible() == TRUE; })) << "F4 opens the drop-down";
    PumpPending();
    ASSERT_TRUE(testsupport::TypeText(L"ab"));
    ASSERT_TRUE(PumpUntil([&] { return combo->GetEditText() == L"ab"; }))
        << "text " << testsupport::Utf8(combo->GetEditText().GetString());
    const int selected = gallery->GetSelectedItemIndex();

    // (the caret at the end first: a composition replaces the selected text)
    ::SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(-1), -1);
    ::SendMessageW(edit, WM_IME_STARTCOMPOSITION, 0, 0);
    ASSERT_TRUE(combo->GetEditCtrl()->IsImeComposing());
    for (UINT key : {static_cast<UINT>('C'), static_cast<UINT>(VK_ESCAPE), static_cast<UINT>(VK_DOWN)})
        EXPECT_EQ(2, dropDown->HandleTrackingKey(key, 0)) << "key " << key;
    ASSERT_TRUE(PressKeys({'C'}));
    EXPECT_TRUE(PumpUntil([&] { return combo->GetEditText() == L"abc"; }, 5000))
        << "the letter was eaten: text " << testsupport::Utf8(combo->GetEditText().GetString());
    ASSERT_TRUE(PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(PressKeys({VK_DOWN}));
    // (Escape and Down went by once the letter typed after them is in)
    ASSERT_TRUE(PressKeys({'D'}));
    ASSERT_TRUE(PumpUntil([&] { return combo->GetEditText() == L"abcd"; }, 5000))
        << "text " << testsupport::Utf8(combo->GetEditText().GetString());
    EXPECT_TRUE(dropDown->IsVisible());
    EXPECT_TRUE(combo->IsFocused());
    EXPECT_EQ(edit, ::GetFocus());
    EXPECT_EQ(selected, gallery->GetSelectedItemIndex()) << "Down moved the gallery";
    ::SendMessageW(edit, WM_IME_ENDCOMPOSITION, 0, 0);
    ASSERT_FALSE(combo->GetEditCtrl()->IsImeComposing());

    ASSERT_TRUE(PressKeys({VK_DOWN}));
    EXPECT_TRUE(PumpUntil([&] { return gallery->GetSelectedItemIndex() != selected; }, 5000))
        << "Down is the list's again once the composition ends";
}

// ---- accessibility, saved state, painting -------------------------------------------------------------------

TEST_F(GalleryTest, AnAccessibilityClientSeesTheItemsAsAListWithNamesAndStates)
{
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    auto* gallery = new CXTPControlGallery;
    CXTPToolBar* bar = MakeToolBar(gallery, 200, 100);
    ASSERT_TRUE(bar);
    gallery->SetCheckedItem(list->GetItem(kCyan)->GetID());
    gallery->SetSelectedItem(kRed);

    IAccessible* barAccessible = nullptr;
    ASSERT_EQ(S_OK, bar->GetWindowAccessibleObject(bar->GetSafeHwnd(), OBJID_CLIENT, __uuidof(IAccessible),
                                                   reinterpret_cast<void**>(&barAccessible)));
    auto child = [](long id) {
        VARIANT v;
        ::VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = id;
        return v;
    };
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(S_OK, barAccessible->get_accChild(child(gallery->GetIndex() + 1), &dispatch));
    IAccessible* accessible = nullptr;
    ASSERT_EQ(S_OK, dispatch->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&accessible)));
    dispatch->Release();

    long count = 0;
    ASSERT_EQ(S_OK, accessible->get_accChildCount(&count));
    EXPECT_EQ(14, count);
    VARIANT value;
    ASSERT_EQ(S_OK, accessible->get_accRole(child(CHILDID_SELF), &value));
    EXPECT_EQ(ROLE_SYSTEM_LIST, value.lVal);
    IDispatch* none = nullptr;
    EXPECT_EQ(S_FALSE, accessible->get_accChild(child(kRed + 1), &none)) << "items are no objects of their own";

    const long base = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
    struct Row {
        int index;
        const wchar_t* name;
        long state;
    } rows[] = {
        {kRed, L"Red", base | STATE_SYSTEM_FOCUSED},
        {kRed + 1, L"Green", base},                        // "Gr&een" without its ampersand
        {kCyan, L"Cyan", base | STATE_SYSTEM_SELECTED},   // the checked item
        {kLast, L"Grey", base},                            // no caption: the tooltip
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        BSTR name = nullptr;
        ASSERT_EQ(S_OK, accessible->get_accName(child(row.index + 1), &name));
        EXPECT_STREQ(row.name, name);
        ::SysFreeString(name);
        ASSERT_EQ(S_OK, accessible->get_accRole(child(row.index + 1), &value));
        EXPECT_EQ(ROLE_SYSTEM_LISTITEM, value.lVal);
        ASSERT_EQ(S_OK, accessible->get_accState(child(row.index + 1), &value));
        EXPECT_EQ(row.state, value.lVal);
    }
    BSTR name = nullptr;
    EXPECT_EQ(E_INVALIDARG, accessible->get_accName(child(15), &name));
    // Every ampersand goes, a doubled one too.
    list->GetItem(kYellow)->SetCaption(L"Yel&&low & &gold");
    ASSERT_EQ(S_OK, accessible->get_accName(child(kYellow + 1), &name));
    EXPECT_STREQ(L"Yellow  gold", name);
    ::SysFreeString(name);
    name = nullptr;

    // Bug: child n is item (or control) n - 1, and LONG_MIN has none: the subtraction overflowed.
    // Ids that name nothing, the ends of the range included, are refused by the gallery and its bar.
    for (long id : {-1L, LONG_MIN, LONG_MAX}) {
        SCOPED_TRACE(testing::Message() << "child " << id);
        IDispatch* object = nullptr;
        BSTR text = nullptr;
        long l = 0, t = 0, w = 0, h = 0;
        EXPECT_EQ(E_INVALIDARG, accessible->get_accChild(child(id), &object));
        EXPECT_EQ(E_INVALIDARG, accessible->get_accName(child(id), &text));
        EXPECT_NE(S_OK, accessible->get_accRole(child(id), &value));
        EXPECT_NE(S_OK, accessible->get_accState(child(id), &value));
        EXPECT_NE(S_OK, accessible->get_accDefaultAction(child(id), &text));
        EXPECT_NE(S_OK, accessible->accDoDefaultAction(child(id)));
        EXPECT_NE(S_OK, accessible->accSelect(SELFLAG_TAKEFOCUS, child(id)));
        EXPECT_NE(S_OK, accessible->accLocation(&l, &t, &w, &h, child(id)));
        EXPECT_NE(S_OK, barAccessible->get_accChild(child(id), &object));
        EXPECT_NE(S_OK, barAccessible->get_accName(child(id), &text));
        EXPECT_NE(S_OK, barAccessible->get_accRole(child(id), &value));
        EXPECT_NE(S_OK, barAccessible->get_accState(child(id), &value));
        EXPECT_NE(S_OK, barAccessible->accLocation(&l, &t, &w, &h, child(id)));
    }
    EXPECT_EQ(kRed, gallery->GetSelectedItemIndex()) << "a refused id selected an item";

    // Location and hit test agree on the screen; the default action selects.
    long left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(S_OK, accessible->accLocation(&left, &top, &width, &height, child(kYellow + 1)));
    EXPECT_EQ(kItemWidth, width);
    VARIANT hit;
    ASSERT_EQ(S_OK, accessible->accHitTest(left + width / 2, top + height / 2, &hit));
    EXPECT_EQ(kYellow + 1, hit.lVal);
    ASSERT_EQ(S_OK, accessible->accDoDefaultAction(child(kYellow + 1)));
    EXPECT_EQ(kYellow, gallery->GetSelectedItemIndex());

    accessible->Release();
    barAccessible->Release();
    ::CoUninitialize();
}

// A resizable gallery shown with its items takes the spare width of the groups row, whole items at a
// time and never wider than all its items in one row; a narrower ribbon takes the room back, and a
// gallery that is not resizable keeps its own width.
TEST_F(GalleryTest, AResizableGalleryTakesSpareWidthInWholeItems)
{
    constexpr int kPlainId = kGalleryId + 10;
    constexpr int kPlainItems = 10;
    auto* plain = new CXTPGalleryItemList;
    plain->m_szItem = CSize(kItemWidth, kItemHeight);
    for (int i = 0; i < kPlainItems; ++i)
        plain->AddItem(200 + i, L"Item");
    CXTPControlAction* plainAction = commandBars->GetActions()->CreateAction(kPlainId);
    ASSERT_NE(nullptr, plainAction);
    plainAction->SetTarget(plain);
    plain->InternalRelease();
    CXTPRibbonGroup* group = ribbon->AddTab(L"Gallery", 1)->GetGroups()->Add(L"Styles", 100);
    auto* gallery = dynamic_cast<CXTPControlGallery*>(group->Add(xtpControlGallery, kPlainId, L"Styles"));
    ASSERT_NE(nullptr, gallery);
    gallery->SetAction(plainAction);
    gallery->SetFlags(gallery->GetFlags() | xtpFlagManualUpdate);
    // Wide enough that the narrowest ribbon leaves less than an item to spare.
    gallery->SetWidth(200);
    const int own = gallery->GetWidth();

    auto galleryWidthAt = [&](int frameWidth) {
        frame->SetWindowPos(nullptr, 0, 0, frameWidth, 600, SWP_NOZORDER | SWP_NOMOVE);
        Relayout();
        return gallery->GetRect().Width();
    };
    ASSERT_EQ(own, galleryWidthAt(1000)) << "not resizable: its own width";

    gallery->SetResizable(xtpGalleryResizeWidth);
    const CRect margins = gallery->GetItemsMargins();
    const int widest = kPlainItems * kItemWidth + margins.left + margins.right;
    int previous = INT_MAX;
    BOOL sawWidest = FALSE;
    BOOL sawBetween = FALSE;
    BOOL sawOwn = FALSE;
    for (int frameWidth = 1000; frameWidth >= 260; frameWidth -= 10) {
        SCOPED_TRACE(testing::Message() << "frame " << frameWidth);
        const int width = galleryWidthAt(frameWidth);
        EXPECT_GE(width, own);
        EXPECT_LE(width, widest);
        EXPECT_TRUE(width == widest || (width - own) % kItemWidth == 0) << width << " is no whole number of items";
        EXPECT_LE(width, previous) << "a narrower ribbon gave the gallery more room";
        EXPECT_TRUE(ribbon->GetScrollButtonRight()->GetHideFlags() & xtpHideScroll) << "it took more than spare";
        EXPECT_LE(group->GetRect().right, ribbon->GetGroupsRect().right);
        // Every item it can show in one row is in the first row.
        const int perRow = (width - margins.left - margins.right) / kItemWidth;
        const auto& positions = gallery->GetItemPositions();
        ASSERT_FALSE(positions.empty());
        EXPECT_EQ(positions[0].rcItem.top, positions[static_cast<size_t>(std::min(perRow, kPlainItems) - 1)].rcItem.top);
        sawWidest = sawWidest || width == widest;
        sawBetween = sawBetween || (width > own && width < widest);
        sawOwn = sawOwn || width == own;
        previous = width;
    }
    EXPECT_TRUE(sawWidest);
    EXPECT_TRUE(sawBetween);
    EXPECT_TRUE(sawOwn) << "the narrowest frames still left room for an item";
    EXPECT_EQ(widest, galleryWidthAt(1000)) << "the room came back";
}

TEST_F(GalleryTest, SavedKeysKeepResizableFromSchema24AndLoadMissingBordersAsOn)
{
    auto save = [](CXTPControlGallery* gallery, int schema) {
        auto* xml = new CXTPPropExchangeXMLNode(FALSE, nullptr, L"Gallery");
        CXTPPropExchangeSection px(xml);
        px->m_nSchema = schema;
        gallery->ExchangeProperties(px.Get());
        return CString(xml->GetXML(TRUE));
    };
    auto load = [](CXTPControlGallery* gallery, const CString& text, int schema) {
        auto* xml = new CXTPPropExchangeXMLNode(TRUE, nullptr, L"Gallery");
        CXTPPropExchangeSection px(xml);
        px->m_nSchema = schema;
        ASSERT_TRUE(xml->LoadFromString(testsupport::Utf8(text.GetString()).c_str()));
        gallery->ExchangeProperties(px.Get());
    };
    auto* source = new CXTPControlGallery;
    source->SetResizable(xtpGalleryResizeWidth);
    source->ShowBorders(TRUE);    // the store's default: not written
    for (int schema : {23, 24}) {
        SCOPED_TRACE(schema);
        const CString text = save(source, schema);
        EXPECT_EQ(schema > 23, text.Find(L"Resizable") >= 0);
        EXPECT_LT(text.Find(L"ShowBorders"), 0);
        auto* target = new CXTPControlGallery;
        EXPECT_FALSE(target->IsShowBorders()) << "a new gallery has no borders";
        load(target, text, schema);
        EXPECT_TRUE(target->IsShowBorders()) << "a state without the key loads them on";
        EXPECT_EQ(schema > 23 ? xtpGalleryResizeWidth : 0, target->GetResizable());
        target->InternalRelease();
    }
    source->InternalRelease();
}

TEST_F(GalleryTest, AStoredMarginAtTheEndsOfIntLoadsCutBackAndLaysOut)
{
    // A damaged "GalleryMargin" fed the sums of the items' rectangle and wrapped.
    auto* source = new CXTPControlGallery;
    source->SetControlsMargin(CRect(INT_MAX, INT_MIN, INT_MAX, INT_MIN));
    auto* xml = new CXTPPropExchangeXMLNode(FALSE, nullptr, L"Gallery");
    CString text;
    {
        CXTPPropExchangeSection px(xml);
        source->ExchangeProperties(px.Get());
        text = xml->GetXML(TRUE);
    }
    source->InternalRelease();
    auto* target = new CXTPControlGallery;
    {
        auto* in = new CXTPPropExchangeXMLNode(TRUE, nullptr, L"Gallery");
        CXTPPropExchangeSection px(in);
        ASSERT_TRUE(in->LoadFromString(testsupport::Utf8(text.GetString()).c_str()));
        target->ExchangeProperties(px.Get());
    }
    const CRect margin = target->GetControlsMargin();
    for (const LONG side : {margin.left, margin.top, margin.right, margin.bottom}) {
        EXPECT_GE(side, 0);
        EXPECT_LE(side, 256);
    }
    EXPECT_EQ(margin.left, margin.right) << "both ends of int cut back to the same bounds";
    target->ShowBorders(TRUE);
    CXTPPopupBar* popup = MakePopup(target, 200, 100);
    ASSERT_TRUE(OpenAt(popup, 150, 150));
    // The items start inside the one-pixel border and the margin, counted once, not wrapped.
    const CRect items = target->GetItemsRect();
    EXPECT_EQ(target->GetRect().left + 1 + margin.left, items.left);
    EXPECT_EQ(target->GetRect().top + 1 + margin.top, items.top);
}

TEST_F(GalleryTest, ThemeFivesPainterFillsFromTheThemesColoursInAPopup)
{
    auto* gallery = new CXTPControlGallery;
    CXTPPopupBar* popup = MakePopup(gallery, 200, 100);
    CXTPPaintManager* theme = commandBars->ResolvePaintManager();
    ASSERT_NE(nullptr, dynamic_cast<CXTPControlGalleryResourceTheme*>(theme->GetGalleryPaintManager()))
        << "theme 5 holds the skin painter";
    // The test frame's theme has no style text: its face and heading colours are given here, as a
    // style would give them.
    const int indices[] = {41, 56};
    const COLORREF values[] = {RGB(236, 240, 244), RGB(200, 180, 160)};
    theme->SetColors(2, indices, values);
    ASSERT_TRUE(OpenAt(popup, 150, 150));
    popup->UpdateWindow();
    const testsupport::RgbImage image = testsupport::CaptureClient(popup->GetSafeHwnd());
    ASSERT_FALSE(image.IsEmpty());
    const CRect area = gallery->GetItemsRect();
    const CRect control = gallery->GetRect();
    const COLORREF face = theme->GetColor(41);
    ASSERT_EQ(values[0], face);
    // Right of Yellow (the second row's end) nothing but the popup face, colour 41.
    const CRect& yellow = gallery->GetItemPositions()[kYellow].rcItem;
    const CRect empty(yellow.right + 4, yellow.top + 4, area.right - 4, yellow.bottom - 4);
    EXPECT_TRUE(testsupport::RegionIs(image, empty, face))
        << "found " << std::hex << image.At(empty.left, empty.top) << " for " << face;
    // The heading band in colour 56, its bottom line the look's own grey.
    const CRect& heading = gallery->GetItemPositions()[kLabelColours].rcItem;
    EXPECT_EQ(theme->GetColor(56), image.At(heading.right - 3, heading.top + 2));
    EXPECT_EQ(RGB(197, 197, 197), image.At(heading.right - 3, heading.bottom - 1));
    // The separator above "After", at the gallery's bottom - 2.
    ASSERT_TRUE(gallery->HasControlBelowInPopup());
    EXPECT_TRUE(testsupport::RegionIs(
        image, CRect(control.left + 2, control.bottom - 2, area.right - 2, control.bottom - 1), RGB(197, 197, 197)))
        << "found " << std::hex << image.At(control.left + 2, control.bottom - 2);
}

TEST_F(GalleryTest, TheBasePainterDrawsTheScrollColumnWithGlyphsByButtonState)
{
    // Theme 2 has no skin painter of its own: the base gallery painter draws.
    CXTPPaintManager* theme = CreatePaintTheme(xtpThemeOffice2003);
    theme->RefreshMetrics();
    commandBars->SetPaintManager(theme);
    theme->InternalRelease();
    ASSERT_EQ(typeid(CXTPControlGalleryPaintManager), typeid(*theme->GetGalleryPaintManager()));

    auto* gallery = new CXTPControlGallery;
    CXTPToolBar* bar = MakeToolBarWithOwnPopup(gallery, 200, 100);
    ASSERT_TRUE(bar);
    gallery->OnItemsChanged();
    bar->RedrawWindow();
    bar->UpdateWindow();
    const CRect column = gallery->GetScrollBarRect();
    ASSERT_EQ(16, column.Width());
    EXPECT_FALSE(gallery->IsScrollButtonEnabled(XTP_HTSCROLLUP)) << "at the top";
    EXPECT_TRUE(gallery->IsScrollButtonEnabled(XTP_HTSCROLLDOWN));

    const testsupport::RgbImage image = testsupport::CaptureClient(bar->GetSafeHwnd());
    ASSERT_FALSE(image.IsEmpty());
    auto glyph = [&](BOOL enabled) {
        return theme->GetRectangleTextColor(FALSE, FALSE, enabled, FALSE, FALSE, xtpBarTypeNormal, xtpBarPopup);
    };
    // Each glyph's middle pixel: up (disabled) one row above the centre, down (enabled) one
    // below, and the popup button's bar 3 rows above its centre.
    const CPoint up = CRect(column.left, column.top, column.right, column.top + 19).CenterPoint();
    const CPoint down = CRect(column.left, column.top + 19, column.right, column.top + 38).CenterPoint();
    const CPoint popup = CRect(column.left, column.top + 38, column.right, column.bottom).CenterPoint();
    EXPECT_EQ(glyph(FALSE), image.At(up.x, up.y + 1)) << "the up glyph, disabled";
    EXPECT_EQ(glyph(TRUE), image.At(down.x, down.y - 1)) << "the down glyph";
    EXPECT_EQ(glyph(TRUE), image.At(popup.x, popup.y - 3)) << "the popup glyph's bar";
    EXPECT_EQ(glyph(TRUE), image.At(popup.x, popup.y + 1)) << "and its triangle";
    EXPECT_NE(glyph(TRUE), glyph(FALSE)) << "the states are told apart";
}
