// Customisation by drag and drop on the sample's frame: where a dropped control would go (a table
// of bar shapes), the drop itself, the drag loop under real input (move, copy with Ctrl, Esc and
// the right button, a control dropped on itself), the customize dialog's context menu, the fade
// of a changed button, and the dialog bar: its resizing, its clone, its hit test and its gripper.

#include "ToolBarTestSupport.h"

#include "toolkit/commandbars/XTPCommandBarAnimation.h"
#include "toolkit/commandbars/XTPControlDragTracker.h"
#include "toolkit/commandbars/XTPDialogBar.h"
#include "toolkit/commandbars/XTPMouseManager.h"
#include "toolkit/themes/XTPDefaultTheme.h"
#include "toolkit/themes/XTPOffice2003Theme.h"
#include "toolkit/themes/XTPOfficeTheme.h"

#include "tests/support/DibCanvas.h"
#include "tests/support/TestSupport.h"
#include "toolkit/foundation/XTPColorManager.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace testsupport;

namespace {

// The test's buttons on a bar, in order: the toolbar's own expand button is no part of it.
std::vector<UINT> TestButtonIds(CXTPCommandBar* bar)
{
    std::vector<UINT> ids;
    for (int i = 0; i < bar->GetControlCount(); ++i) {
        const int id = bar->GetControl(i)->GetID();
        if (id >= 7000 && id < 8000)
            ids.push_back(static_cast<UINT>(id));
    }
    return ids;
}

// ---- where a drop goes ------------------------------------------------------------------------------

// A bar whose controls keep the rectangles the test gives them.
class CDropTableBar : public CXTPCommandBar {
public:
    BOOL IsVisible() const override { return TRUE; }
    BOOL HasNoDropPositionWhenEmpty() const override { return noEmptyBand; }
    BOOL noEmptyBand = FALSE;
};

struct DropControl {
    RECT rect;
    BOOL beginGroup = FALSE;
    BOOL wrap = FALSE;       // starts a new row (column)
    BOOL locked = FALSE;     // xtpFlagNoMovable: not customizable
};

struct InsertCase {
    const char* name;
    int position;                  // the bar's position; xtpBarPopup with popup type below
    int barType;
    BOOL multiColumn;
    std::vector<DropControl> controls;
    POINT point;
    int dragged;                   // index of the dragged control on this bar, -1: from elsewhere
    int index;
    BOOL after;
    RECT marker;
};

// Three 20 x 20 buttons in a row, and the same stacked.
const std::vector<DropControl> kRow = {{{0, 0, 20, 20}}, {{20, 0, 40, 20}}, {{40, 0, 60, 20}}};
const std::vector<DropControl> kColumn = {{{0, 0, 20, 20}}, {{0, 20, 20, 40}}, {{0, 40, 20, 60}}};

const InsertCase kInsertCases[] = {
    {"left of the first centre: before it, inside its left edge", xtpBarTop, xtpBarTypeNormal, FALSE, kRow, {5, 10},
     -1, 0, FALSE, {0, 0, 6, 20}},
    {"right of a centre with a neighbour: just right of it", xtpBarTop, xtpBarTypeNormal, FALSE, kRow, {15, 10}, -1,
     0, TRUE, {20, 0, 26, 20}},
    {"right of the last centre: inside its right edge", xtpBarTop, xtpBarTypeNormal, FALSE, kRow, {55, 10}, -1, 2,
     TRUE, {54, 0, 60, 20}},
    {"beyond the bar's end: still after the last", xtpBarTop, xtpBarTypeNormal, FALSE, kRow, {90, 10}, -1, 2, TRUE,
     {54, 0, 60, 20}},
    {"the next control begins a group: inside the right edge", xtpBarTop, xtpBarTypeNormal, FALSE,
     {{{0, 0, 20, 20}}, {{20, 0, 40, 20}, TRUE}, {{40, 0, 60, 20}}}, {15, 10}, -1, 0, TRUE, {14, 0, 20, 20}},
    {"the nearest control is the dragged one: no marker", xtpBarTop, xtpBarTypeNormal, FALSE, kRow, {25, 10}, 1, 1,
     FALSE, {0, 0, 0, 0}},
    {"a locked control is passed by", xtpBarTop, xtpBarTypeNormal, FALSE,
     {{{0, 0, 20, 20}}, {{20, 0, 40, 20}, FALSE, FALSE, TRUE}, {{40, 0, 60, 20}}}, {28, 10}, -1, 0, TRUE,
     {20, 0, 26, 20}},
    {"vertical bar: below a centre, just below the control", xtpBarLeft, xtpBarTypeNormal, FALSE, kColumn,
     {10, 35}, -1, 1, TRUE, {0, 40, 20, 46}},
    {"vertical bar: above the first centre, across its top", xtpBarRight, xtpBarTypeNormal, FALSE, kColumn, {10, 3},
     -1, 0, FALSE, {0, 0, 20, 6}},
    {"vertical bar: below the last, inside its bottom edge", xtpBarLeft, xtpBarTypeNormal, FALSE, kColumn, {10, 58},
     -1, 2, TRUE, {0, 54, 20, 60}},
    {"second row: the row the point is in wins", xtpBarTop, xtpBarTypeNormal, FALSE,
     {{{0, 0, 20, 20}}, {{20, 0, 40, 20}}, {{0, 20, 20, 40}, FALSE, TRUE}, {{20, 20, 40, 40}}}, {5, 30}, -1, 2, FALSE,
     {0, 20, 6, 40}},
    {"first row: the next row does not take the point", xtpBarTop, xtpBarTypeNormal, FALSE,
     {{{0, 0, 20, 20}}, {{20, 0, 40, 20}}, {{0, 20, 20, 40}, FALSE, TRUE}, {{20, 20, 40, 40}}}, {35, 5}, -1, 1, TRUE,
     {34, 0, 40, 20}},
    {"popup columns: only the column under the point", xtpBarPopup, xtpBarTypePopup, TRUE,
     {{{0, 0, 50, 20}}, {{0, 20, 50, 40}}, {{50, 0, 100, 20}, FALSE, TRUE}, {{50, 20, 100, 40}}}, {70, 28}, -1, 3,
     FALSE, {50, 20, 100, 26}},
};

class InsertPositionTest : public ToolBarFrameTest {
protected:
    CDropTableBar* MakeBar(int position, int barType, const std::vector<DropControl>& controls)
    {
        auto* bar = new CDropTableBar;
        bar->SetCommandBars(commandBars);
        bar->SetPosition(position);
        bar->SetType(barType);
        for (size_t i = 0; i < controls.size(); ++i) {
            CXTPControl* control = bar->GetControls()->Add(xtpControlButton, static_cast<int>(7501 + i));
            const RECT& r = controls[i].rect;
            control->SetRect(r.left, r.top, r.right, r.bottom);
            control->SetBeginGroup(controls[i].beginGroup);
            control->SetWrap(controls[i].wrap);
            if (controls[i].locked)
                control->SetFlags(control->GetFlags() | xtpFlagNoMovable);
        }
        bars.push_back(bar);
        return bar;
    }
    void TearDown() override
    {
        for (CDropTableBar* bar : bars) {
            if (bar->GetSafeHwnd())
                bar->DestroyWindow();
            bar->InternalRelease();
        }
        bars.clear();
        ToolBarFrameTest::TearDown();
    }
    std::vector<CDropTableBar*> bars;
};

TEST_F(InsertPositionTest, TableOfBarShapes)
{
    for (const InsertCase& row : kInsertCases) {
        SCOPED_TRACE(row.name);
        CDropTableBar* bar = MakeBar(row.position, row.barType, row.controls);
        bar->SetMultiColumn(row.multiColumn);
        CXTPControl* outside = nullptr;
        CXTPControl* dragged = row.dragged >= 0 ? bar->GetControl(row.dragged) : nullptr;
        if (!dragged) {
            outside = new CXTPControlButton;
            dragged = outside;
        }
        CRect marker(-1, -1, -1, -1);
        int index = -2;
        BOOL after = -1;
        bar->FindInsertPosition(dragged, row.point, marker, index, after);
        EXPECT_EQ(row.index, index);
        EXPECT_EQ(row.after, after);
        EXPECT_EQ(CRect(row.marker), marker);
        if (outside)
            outside->InternalRelease();
    }
}

// A toolbar docked at the side wraps into columns, each new one left of the one before (the
// layout's own shape, not one made up here): a point in any column finds the control of that
// column beside it, never one of a column to its left or right.
TEST_F(InsertPositionTest, WrappedSideBarFindsTheControlInTheColumnUnderThePoint)
{
    CXTPToolBar* bar = AddBar(L"Side", 30, xtpBarLeft);
    ASSERT_NE(nullptr, bar);
    bar->ModifyFlags(0, xtpBarFlagHideWrap);   // wraps what does not fit instead of hiding it
    Relayout();
    std::vector<int> columnStarts;
    for (int i = 0; i < bar->GetControlCount(); ++i) {
        CXTPControl* control = bar->GetControl(i);
        if (control->IsVisible() && control->GetID() >= 7001 && (columnStarts.empty() || control->GetWrap()))
            columnStarts.push_back(i);
    }
    ASSERT_GE(columnStarts.size(), 2u) << "the bar must wrap for this test";
    ASSERT_LT(bar->GetControl(columnStarts[1])->GetRect().right, bar->GetControl(columnStarts[0])->GetRect().right)
        << "the layout puts the next column to the left";

    CXTPControlButton* dragged = new CXTPControlButton;
    for (size_t column = 0; column < columnStarts.size(); ++column) {
        // The second control of the column, pointed at just below its top edge.
        const int index = columnStarts[column] + 1;
        const CRect rect = bar->GetControl(index)->GetRect();
        SCOPED_TRACE("column " + std::to_string(column));
        CRect marker;
        int found = -2;
        BOOL after = -1;
        bar->FindInsertPosition(dragged, CPoint(rect.CenterPoint().x, rect.top + 2), marker, found, after);
        EXPECT_EQ(index, found);
        EXPECT_FALSE(after);
        EXPECT_EQ(CRect(rect.left, rect.top, rect.right, rect.top + 6), marker);
    }
    dragged->InternalRelease();
}

TEST_F(InsertPositionTest, EmptyBarOffersABandAtItsStartUnlessItDeclines)
{
    CDropTableBar* bar = MakeBar(xtpBarTop, xtpBarTypeNormal, {{{0, 0, 20, 20}, FALSE, FALSE, TRUE}});
    ASSERT_TRUE(bar->CreateBarWindow(frame, CRect(0, 0, 200, 30)));
    CXTPControlButton* dragged = new CXTPControlButton;
    CRect marker;
    int index = 0;
    BOOL after = FALSE;
    bar->FindInsertPosition(dragged, CPoint(50, 10), marker, index, after);
    EXPECT_EQ(-1, index);
    EXPECT_TRUE(after);
    EXPECT_EQ(CRect(2, 2, 8, 28), marker);
    EXPECT_FALSE(bar->IsInsertionMarkerVertical());

    bar->noEmptyBand = TRUE;
    bar->FindInsertPosition(dragged, CPoint(50, 10), marker, index, after);
    EXPECT_EQ(-1, index);
    EXPECT_TRUE(marker.IsRectEmpty());
    dragged->InternalRelease();
}

TEST_F(InsertPositionTest, HiddenOrNotCustomizableBarsRefuseTheDrag)
{
    CXTPToolBar* bar = AddBar(L"Target", 3);
    ASSERT_NE(nullptr, bar);
    CXTPControlButton* dragged = new CXTPControlButton;
    const CRect first = bar->GetControl(0)->GetRect();
    const CPoint point(first.left + 2, first.CenterPoint().y);

    EXPECT_NE(0, bar->OnCustomizeDragEnter(dragged, point));
    EXPECT_EQ(CRect(first.left, first.top, first.left + 6, first.bottom), bar->GetInsertionMarker());
    bar->OnCustomizeDragLeave();
    EXPECT_TRUE(bar->GetInsertionMarker().IsRectEmpty());

    bar->SetCustomizable(FALSE);
    EXPECT_EQ(0, bar->OnCustomizeDragEnter(dragged, point));
    EXPECT_TRUE(bar->GetInsertionMarker().IsRectEmpty());
    bar->SetCustomizable(TRUE);

    bar->SetVisible(FALSE);
    EXPECT_EQ(0, bar->OnCustomizeDragEnter(dragged, point));
    dragged->InternalRelease();
}

// Command bars that let every bar be customized override a bar's own refusal and a control's lock:
// such a bar takes the drag with its marker, and its locked control is a drop place and can be
// customized. A hidden bar still refuses.
TEST_F(InsertPositionTest, CommandBarsAllowingEveryBarOverrideTheBarAndTheLock)
{
    CXTPToolBar* bar = AddBar(L"Target", 3);
    ASSERT_NE(nullptr, bar);
    CXTPControl* locked = bar->GetControl(1);
    locked->SetFlags(locked->GetFlags() | xtpFlagNoMovable);
    bar->SetCustomizable(FALSE);
    CXTPControlButton* dragged = new CXTPControlButton;
    const CRect second = locked->GetRect();
    const CPoint point(second.left + 2, second.CenterPoint().y);
    ASSERT_FALSE(commandBars->IsCustomizeAllBarsEnabled()) << "off unless a program turns it on";
    EXPECT_FALSE(bar->GetControl(0)->CanBeCustomized());
    EXPECT_FALSE(locked->CanBeCustomized());
    EXPECT_EQ(0, bar->OnCustomizeDragEnter(dragged, point));

    commandBars->EnableCustomizeAllBars(TRUE);
    EXPECT_TRUE(bar->GetControl(0)->CanBeCustomized());
    EXPECT_TRUE(locked->CanBeCustomized());
    EXPECT_NE(0, bar->OnCustomizeDragEnter(dragged, point));
    EXPECT_EQ(CRect(second.left, second.top, second.left + 6, second.bottom), bar->GetInsertionMarker())
        << "before the locked control";
    bar->OnCustomizeDragLeave();
    bar->SetVisible(FALSE);
    EXPECT_EQ(0, bar->OnCustomizeDragEnter(dragged, point)) << "a hidden bar";

    commandBars->EnableCustomizeAllBars(FALSE);
    dragged->InternalRelease();
}

// The insertion marker belongs to customize mode: a marker left set outside it is not drawn.
TEST_F(InsertPositionTest, TheMarkerIsDrawnOnlyInCustomizeMode)
{
    CXTPToolBar* bar = AddBar(L"Target", 3);
    ASSERT_NE(nullptr, bar);
    CXTPControlButton* dragged = new CXTPControlButton;
    const CRect first = bar->GetControl(0)->GetRect();
    const CPoint point(first.left + 2, first.CenterPoint().y);
    CRect client;
    bar->GetClientRect(&client);
    const auto print = [&] {
        DibCanvas canvas(client.Width(), client.Height());
        bar->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.DC()), PRF_CLIENT);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < canvas.Height(); ++y)
            for (int x = 0; x < canvas.Width(); ++x)
                pixels.push_back(canvas.At(x, y));
        return pixels;
    };
    for (const BOOL customize : {FALSE, TRUE}) {
        SCOPED_TRACE(customize ? "customize mode" : "outside customize mode");
        commandBars->SetCustomizeMode(customize);
        // (entering also clears the bar's hot control: both pictures are taken after it, and
        // only the marker changes between them)
        ASSERT_NE(0, bar->OnCustomizeDragEnter(dragged, point));
        ASSERT_FALSE(bar->GetInsertionMarker().IsRectEmpty());
        const std::vector<COLORREF> withMarker = print();
        bar->OnCustomizeDragLeave();
        ASSERT_TRUE(bar->GetInsertionMarker().IsRectEmpty());
        EXPECT_EQ(customize != FALSE, print() != withMarker);
    }
    commandBars->SetCustomizeMode(FALSE);
    dragged->InternalRelease();
}

// The marker inverts its shape with colour 15: drawn twice, the picture is as before.
TEST_F(InsertPositionTest, MarkerShapesAreInvertedInPlace)
{
    CDropTableBar* bar = MakeBar(xtpBarTop, xtpBarTypeNormal, {});
    const COLORREF inverted = RGB(255, 255, 255) ^ GetColorManager()->GetColor(15);
    struct {
        const char* name;
        BOOL vertical;
        RECT marker;
        std::vector<POINT> on, off;
    } shapes[] = {
        // a band across a control of a vertical bar: ends at the left and right, a bar between
        {"vertical", TRUE, {10, 10, 30, 16}, {{10, 10}, {10, 15}, {11, 11}, {29, 15}, {28, 11}, {20, 12}, {20, 13}},
         {{11, 10}, {20, 11}, {20, 14}, {28, 10}, {9, 12}, {30, 12}}},
        // a band at a control's side in a horizontal bar: ends at the top and bottom, a bar between
        {"horizontal", FALSE, {10, 10, 16, 30}, {{10, 10}, {15, 10}, {11, 11}, {15, 29}, {11, 28}, {12, 20}, {13, 20}},
         {{10, 11}, {11, 20}, {14, 20}, {10, 28}, {12, 9}, {12, 30}}},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        DibCanvas canvas(40, 40);
        CDC dc;
        dc.Attach(canvas.DC());
        bar->DrawInsertionMarker(&dc, CRect(shape.marker), shape.vertical);
        for (const POINT& point : shape.on)
            EXPECT_EQ(inverted, canvas.At(point.x, point.y)) << point.x << "," << point.y;
        for (const POINT& point : shape.off)
            EXPECT_EQ(RGB(255, 255, 255), canvas.At(point.x, point.y)) << point.x << "," << point.y;
        bar->DrawInsertionMarker(&dc, CRect(shape.marker), shape.vertical);
        EXPECT_EQ(40 * 40, canvas.Count(RGB(255, 255, 255)));
        dc.Detach();
    }
}

// ---- the drop ----------------------------------------------------------------------------------------

TEST_F(InsertPositionTest, DropInsertsACopyThatTakesOverTheGroupMark)
{
    CXTPToolBar* source = AddBar(L"Source", 2, xtpBarTop, 7001);
    CXTPToolBar* target = AddBar(L"Target", 3, xtpBarTop, 7101);
    ASSERT_TRUE(source && target);
    target->GetControl(1)->SetBeginGroup(TRUE);
    Relayout();
    CXTPControl* dragged = source->GetControl(1);
    const CRect second = target->GetControl(1)->GetRect();
    // before the second control, which begins a group: the copy begins it now
    const CPoint point(second.left + 1, second.CenterPoint().y);
    int effect = xtpDropMove;
    target->OnCustomizeDrop(dragged, effect, point, point);
    ASSERT_EQ((std::vector<UINT>{7101, 7002, 7102, 7103}), TestButtonIds(target));
    EXPECT_NE(dragged, target->GetControl(1));
    EXPECT_TRUE(target->GetControl(1)->GetBeginGroup());
    EXPECT_FALSE(target->GetControl(2)->GetBeginGroup());
    EXPECT_EQ(target->GetControl(1), commandBars->GetCustomizeSelection());
    EXPECT_EQ(xtpDropMove, effect);
    EXPECT_EQ((std::vector<UINT>{7001, 7002}), TestButtonIds(source));   // the caller removes a moved original
    EXPECT_TRUE(target->GetInsertionMarker().IsRectEmpty());
}

// A dragged control that begins a group keeps its separator in the copy when the control it
// lands before has none to give; that control is left as it was.
TEST_F(InsertPositionTest, DropKeepsTheDraggedControlsOwnGroupMark)
{
    CXTPToolBar* source = AddBar(L"Source", 2, xtpBarTop, 7001);
    CXTPToolBar* target = AddBar(L"Target", 3, xtpBarTop, 7101);
    ASSERT_TRUE(source && target);
    CXTPControl* dragged = source->GetControl(1);
    dragged->SetBeginGroup(TRUE);
    Relayout();
    const CRect second = target->GetControl(1)->GetRect();
    const CPoint point(second.left + 1, second.CenterPoint().y);
    int effect = xtpDropMove;
    target->OnCustomizeDrop(dragged, effect, point, point);
    ASSERT_EQ((std::vector<UINT>{7101, 7002, 7102, 7103}), TestButtonIds(target));
    EXPECT_TRUE(target->GetControl(1)->GetBeginGroup()) << "the copy keeps the mark it was dragged with";
    EXPECT_FALSE(target->GetControl(2)->GetBeginGroup());
    EXPECT_FALSE(target->GetControl(0)->GetBeginGroup());
}

TEST_F(InsertPositionTest, SelfDropChangesOnlyTheGroupMarkBeyondFourPixels)
{
    CXTPToolBar* bar = AddBar(L"Bar", 3);
    ASSERT_NE(nullptr, bar);
    CXTPControl* control = bar->GetControl(1);
    const CRect rect = control->GetRect();
    const CPoint start(rect.CenterPoint().x - 2, rect.CenterPoint().y);
    struct {
        int dx;
        BOOL beginGroup;
    } moves[] = {{4, FALSE}, {5, TRUE}};
    for (const auto& move : moves) {
        control->SetBeginGroup(FALSE);
        int effect = xtpDropMove;
        bar->OnCustomizeDrop(control, effect, start, CPoint(start.x + move.dx, start.y));
        EXPECT_EQ(xtpDropCancelled, effect) << move.dx;
        EXPECT_EQ((std::vector<UINT>{7001, 7002, 7003}), TestButtonIds(bar)) << move.dx;
        EXPECT_EQ(move.beginGroup, control->GetBeginGroup()) << move.dx;
    }
    // the first control never gets a group mark
    CXTPControl* first = bar->GetControl(0);
    const CRect firstRect = first->GetRect();
    int effect = xtpDropMove;
    bar->OnCustomizeDrop(first, effect, CPoint(firstRect.left + 1, 5), CPoint(firstRect.right - 2, 5));
    EXPECT_FALSE(first->GetBeginGroup());
}

// ---- the drag loop under real input --------------------------------------------------------------

class CustomizeDragTest : public ToolBarFrameTest {
protected:
    void SetUp() override
    {
        ToolBarFrameTest::SetUp();
        source = AddBar(L"Source", 4, xtpBarTop, 7001);
        target = AddBar(L"Target", 4, xtpBarBottom, 7101);
        ASSERT_TRUE(source && target);
        ASSERT_TRUE(BringToForeground(frame->GetSafeHwnd()));
        commandBars->SetCustomizeMode(TRUE);
        // customize mode enables every button, with or without a handler
        source->UpdateCommandUI();
        target->UpdateCommandUI();
        Relayout();
    }
    void TearDown() override
    {
        ReleaseKey(VK_CONTROL);
        if (commandBars)
            commandBars->SetCustomizeMode(FALSE);
        ToolBarFrameTest::TearDown();
    }
    static void ReleaseKey(WORD key)
    {
        if (::GetAsyncKeyState(key) >= 0)
            return;
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        ::SendInput(1, &input, sizeof(input));
    }
    static bool SendKey(WORD key, bool down)
    {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        return ::SendInput(1, &input, sizeof(input)) == 1;
    }
    static POINT Centre(CXTPCommandBar* bar, int index)
    {
        const CRect rect = bar->GetControl(index)->GetRect();
        POINT point = {rect.CenterPoint().x, rect.CenterPoint().y};
        ::ClientToScreen(bar->GetSafeHwnd(), &point);
        return point;
    }
    // Presses the left button on the point and runs the hand on a thread of its own once the
    // site holds the capture (the drag loop runs on this thread); the button goes up afterwards
    // unless the hand let it go. Answers whether the drag ran.
    void Drag(POINT from, const std::function<void()>& hand)
    {
        ASSERT_TRUE(MovePointerTo(from));
        // (the hand lets go where it last put the pointer: Wine may hand the loop a late echo of
        // an earlier move, which puts the pointer back for a moment, and the drop goes where the
        // button went up)
        std::atomic<bool> captured{false};
        ASSERT_TRUE(HoldLeftButtonWhile(frame->GetSafeHwnd(), [&] {
            captured = true;
            hand();
        }));
        ASSERT_TRUE(captured.load()) << "the drag loop never took the capture";
        ASSERT_TRUE(PumpUntil([&] { return ::GetCapture() == nullptr; }));
        PumpPending();
    }
    // Moves the pointer to the point in steps and waits there until the condition holds.
    static bool MoveAndWait(POINT from, POINT to, const std::function<bool()>& condition)
    {
        for (int i = 1; i <= 4; ++i)
            MovePointerTo({from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4});
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (WaitWithPointerAt(to, condition, 3000))
                return true;
            MovePointerTo({to.x - 1, to.y});
        }
        return false;
    }
    static HCURSOR CurrentCursor()
    {
        CURSORINFO info{};
        info.cbSize = sizeof(info);
        return ::GetCursorInfo(&info) ? info.hCursor : nullptr;
    }
    static std::vector<UINT> Ids(CXTPCommandBar* bar) { return TestButtonIds(bar); }
    // Where the pointer goes on the target: 3 pixels into its second control, so the marker is
    // the band inside that control's left edge.
    POINT DropPoint(CRect* expectedMarker) const { return IntoControl(1, expectedMarker); }
    // The same 3 pixels into the target's control at index.
    POINT IntoControl(int index, CRect* expectedMarker) const
    {
        const CRect rect = target->GetControl(index)->GetRect();
        *expectedMarker = CRect(rect.left, rect.top, rect.left + 6, rect.bottom);
        POINT point = {rect.left + 3, rect.CenterPoint().y};
        ::ClientToScreen(target->GetSafeHwnd(), &point);
        return point;
    }
    // Posts a release at the screen point to the site, which holds the capture of the drag; no
    // move goes with it. Answers once the drag is over.
    bool PostReleaseAt(POINT screen)
    {
        const HWND site = frame->GetSafeHwnd();
        ::ScreenToClient(site, &screen);
        ::PostMessageW(site, WM_LBUTTONUP, 0, MAKELPARAM(screen.x, screen.y));
        return WaitFor([&] { return !commandBars->GetDragTracker()->IsDragging(); }, kGuiTimeoutMs);
    }

    // A drag of the source's control at fromIndex, cancelled by the hand given; no bar changes.
    void ExpectCancelledBy(const std::function<void()>& cancel, int fromIndex = 0);

    CXTPToolBar* source = nullptr;
    CXTPToolBar* target = nullptr;
};

// In customize mode the second press of a double click is no press: the first one selected the
// control and ran its drag, and the pair runs no second drag.
TEST_F(CustomizeDragTest, ADoubleClickInCustomizeModePressesOnce)
{
    class CCountingButton : public CXTPControlButton {
    public:
        int presses = 0;
        void OnLButtonDown(CPoint point) override
        {
            ++presses;
            CXTPControlButton::OnLButtonDown(point);
        }
    };
    auto* counting = new CCountingButton;
    source->GetControls()->InsertAt(counting, 1);
    counting->SetID(7050);
    counting->SetCaption(L"Twice");
    counting->SetStyle(xtpButtonCaption);
    Relayout();
    // The double click is seen once it has been taken from the queue (and so dispatched).
    static std::atomic<int> doubleClicks;
    doubleClicks = 0;
    HHOOK hook = ::SetWindowsHookExW(
        WH_GETMESSAGE,
        [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (code == HC_ACTION && reinterpret_cast<const MSG*>(lParam)->message == WM_LBUTTONDBLCLK)
                ++doubleClicks;
            return ::CallNextHookEx(nullptr, code, wParam, lParam);
        },
        nullptr, ::GetCurrentThreadId());
    ASSERT_NE(nullptr, hook);

    ASSERT_TRUE(MovePointerTo(Centre(source, counting->GetIndex())));
    // Both clicks in one batch: sent apart, a loaded machine may part them beyond the double-click time.
    INPUT clicks[4] = {};
    for (int i = 0; i < 4; ++i) {
        clicks[i].type = INPUT_MOUSE;
        clicks[i].mi.dwFlags = i % 2 == 0 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    }
    ASSERT_EQ(4u, ::SendInput(4, clicks, sizeof(INPUT)));
    const bool seen = PumpUntil([&] { return doubleClicks > 0; });
    PumpPending();
    ::UnhookWindowsHookEx(hook);
    ASSERT_TRUE(seen) << "no double click arrived";
    EXPECT_EQ(1, counting->presses);
    EXPECT_EQ(counting, commandBars->GetCustomizeSelection());
    EXPECT_EQ(nullptr, ::GetCapture());
}

// A right click on a control in customize mode makes it the customize selection and, with a
// customize dialog open, shows the dialog's context menu at the point, whose command goes to the
// dialog.
TEST_F(CustomizeDragTest, RightClickShowsTheCustomizeDialogsContextMenu)
{
    class CDialogStandIn : public CWnd {
    public:
        std::vector<UINT> commands;

    protected:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_COMMAND)
                commands.push_back(LOWORD(wParam));
            return CWnd::WindowProc(message, wParam, lParam);
        }
    } dialog;
    ASSERT_TRUE(dialog.CreateEx(0, L"STATIC", L"Customize", WS_POPUP, CRect(0, 0, 10, 10), frame, 0));
    // (a menu of no command bars: it works as a menu while the bars are customized)
    CXTPPopupBar* menu = CXTPCommandBars::CreatePopupBar(nullptr);
    ASSERT_NE(nullptr, menu);
    menu->GetControls()->Add(xtpControlButton, 7301)->SetCaption(L"Reset");
    commandBars->GetDragTracker()->SetCustomizeDialog(&dialog, menu);
    menu->InternalRelease();   // the drag tracker holds it

    const POINT point = Centre(source, 1);
    ASSERT_TRUE(MovePointerTo(point));
    CRect shown;
    std::atomic<bool> done{false};
    std::thread hand([&] {
        if (WaitFor([&] { return ::IsWindowVisible(menu->GetSafeHwnd()) != FALSE; }, kGuiTimeoutMs)) {
            ::GetWindowRect(menu->GetSafeHwnd(), &shown);
            PressKeys({VK_DOWN});
            PressKeys({VK_RETURN});
            // (a menu the keys do not reach must not hold the test in its loop)
            if (!WaitFor([&] { return !::IsWindowVisible(menu->GetSafeHwnd()); }, kGuiTimeoutMs))
                ClickAt({point.x, point.y + 200});
        }
        done = true;
    });
    const bool clicked = ClickAt(point, MouseButton::Right);
    const bool finished = PumpUntil([&] { return done.load(); });
    hand.join();
    ASSERT_TRUE(clicked);
    ASSERT_TRUE(finished);
    EXPECT_TRUE(PumpUntil([&] { return dialog.commands.size() == 1; })) << "the menu never showed or ran nothing";
    EXPECT_EQ((std::vector<UINT>{7301}), dialog.commands);
    EXPECT_EQ(source->GetControl(1), commandBars->GetCustomizeSelection());
    EXPECT_EQ(CPoint(point), shown.TopLeft()) << "at the click";
    EXPECT_FALSE(::IsWindowVisible(menu->GetSafeHwnd()));
    commandBars->GetDragTracker()->SetCustomizeDialog(nullptr);
    dialog.DestroyWindow();
}

TEST_F(CustomizeDragTest, MoveLandsAtTheMarkersPlace)
{
    CRect expected;
    const POINT to = DropPoint(&expected);
    const POINT from = Centre(source, 1);
    CXTPControlDragTracker* tracker = commandBars->GetDragTracker();
    bool markerShown = false;
    bool moveCursor = false;
    bool noDropCursor = false;
    CRect client;
    frame->GetClientRect(&client);
    frame->ClientToScreen(&client);
    const POINT between = {client.CenterPoint().x, client.CenterPoint().y};   // on no bar
    Drag(from, [&] {
        const HCURSOR noDrop = tracker->GetDragCursor(XTP_IDC_COMMANDBARS_DRAGDELETE);
        noDropCursor = MoveAndWait(from, between, [&] { return !tracker->GetTarget() && CurrentCursor() == noDrop; });
        markerShown = MoveAndWait(between, to, [&] {
            return tracker->GetTarget() == target && target->GetInsertionMarker() == expected;
        });
        moveCursor = CurrentCursor() == tracker->GetDragCursor(XTP_IDC_COMMANDBARS_DRAGMOVE);
    });
    EXPECT_TRUE(noDropCursor);
    EXPECT_TRUE(markerShown);
    EXPECT_TRUE(moveCursor);
    EXPECT_EQ((std::vector<UINT>{7001, 7003, 7004}), Ids(source));
    EXPECT_EQ((std::vector<UINT>{7101, 7002, 7102, 7103, 7104}), Ids(target));
    EXPECT_TRUE(target->GetInsertionMarker().IsRectEmpty());
    EXPECT_FALSE(tracker->IsDragging());
}

// The release carries the pointer's last place, and the system need not send a move before it: a
// drag whose only report of the drop point is the release drops there.
TEST_F(CustomizeDragTest, Bug_ADragWithNoMoveBeforeTheReleaseDropsWhereTheButtonWentUp)
{
    CRect expected;
    const POINT to = DropPoint(&expected);
    bool ended = false;
    Drag(Centre(source, 1), [&] { ended = PostReleaseAt(to); });
    EXPECT_TRUE(ended);
    EXPECT_EQ((std::vector<UINT>{7001, 7003, 7004}), Ids(source));
    EXPECT_EQ((std::vector<UINT>{7101, 7002, 7102, 7103, 7104}), Ids(target));
    EXPECT_TRUE(target->GetInsertionMarker().IsRectEmpty());
}

// Moved over one place and let go over another with no move between: the drop goes where the
// button went up, not where the last move (or the pointer, read afterwards) was.
TEST_F(CustomizeDragTest, Bug_ADropGoesWhereTheButtonWentUpNotWhereTheLastMoveWas)
{
    CRect overMarker;
    const POINT over = IntoControl(1, &overMarker);
    CRect letGoMarker;
    const POINT letGo = IntoControl(3, &letGoMarker);
    const POINT from = Centre(source, 1);
    CXTPControlDragTracker* tracker = commandBars->GetDragTracker();
    bool markerShown = false;
    bool ended = false;
    Drag(from, [&] {
        markerShown = MoveAndWait(from, over, [&] {
            return tracker->GetTarget() == target && target->GetInsertionMarker() == overMarker;
        });
        ended = PostReleaseAt(letGo);
    });
    EXPECT_TRUE(markerShown);
    EXPECT_TRUE(ended);
    EXPECT_EQ((std::vector<UINT>{7001, 7003, 7004}), Ids(source));
    EXPECT_EQ((std::vector<UINT>{7101, 7102, 7103, 7002, 7104}), Ids(target));
}

TEST_F(CustomizeDragTest, CtrlShowsTheCopyCursorAndCopies)
{
    CRect expected;
    const POINT to = DropPoint(&expected);
    const POINT from = Centre(source, 2);
    CXTPControlDragTracker* tracker = commandBars->GetDragTracker();
    const HCURSOR copyCursor = tracker->GetDragCursor(XTP_IDC_COMMANDBARS_DRAGCOPY);
    const HCURSOR moveCursor = tracker->GetDragCursor(XTP_IDC_COMMANDBARS_DRAGMOVE);
    // the cursors are the toolkit's own, not the system's stand-ins
    EXPECT_EQ(::LoadCursorW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(9105)), copyCursor);
    EXPECT_EQ(::LoadCursorW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(9106)), moveCursor);
    bool copyShown = false;
    bool moveBack = false;
    bool copyAgain = false;
    bool released = false;
    Drag(from, [&] {
        MoveAndWait(from, to, [&] { return tracker->GetTarget() == target; });
        SendKey(VK_CONTROL, true);
        copyShown = WaitFor([&] { return CurrentCursor() == copyCursor; }, kGuiTimeoutMs);
        SendKey(VK_CONTROL, false);
        moveBack = WaitFor([&] { return CurrentCursor() == moveCursor; }, kGuiTimeoutMs);
        SendKey(VK_CONTROL, true);
        copyAgain = WaitFor([&] { return CurrentCursor() == copyCursor; }, kGuiTimeoutMs);
        // The button and Ctrl go up in one input: the loop reads the release when Ctrl is up
        // already, and the drop still copies, as the button went up with Ctrl down.
        INPUT inputs[2]{};
        inputs[0].type = INPUT_MOUSE;
        inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        inputs[1].type = INPUT_KEYBOARD;
        inputs[1].ki.wVk = VK_CONTROL;
        inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
        released = ::SendInput(2, inputs, sizeof(INPUT)) == 2;
    });
    EXPECT_TRUE(copyShown);
    EXPECT_TRUE(moveBack);
    EXPECT_TRUE(copyAgain);
    EXPECT_TRUE(released);
    EXPECT_EQ((std::vector<UINT>{7001, 7002, 7003, 7004}), Ids(source)) << "the drop moved the button";
    EXPECT_EQ((std::vector<UINT>{7101, 7003, 7102, 7103, 7104}), Ids(target));
}

// Keys other than Esc and Ctrl belong to the window with the focus during a drag too: they reach
// it (untranslated, so they type nothing), and the drag goes on to its drop.
TEST_F(CustomizeDragTest, OtherKeysGoToTheFocusedWindowAndTheDragGoesOn)
{
    // A hidden edit of the frame holds the focus; it counts the key's messages that reach it.
    const HWND edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 40, 20, frame->GetSafeHwnd(), nullptr,
                                        ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, edit);
    ::SetFocus(edit);
    ASSERT_EQ(edit, ::GetFocus());
    static std::atomic<int> keyDowns, keyUps;
    keyDowns = 0;
    keyUps = 0;
    const SUBCLASSPROC watch = [](HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (message == WM_KEYDOWN && wParam == 'Q')
            ++keyDowns;
        if (message == WM_KEYUP && wParam == 'Q')
            ++keyUps;
        return ::DefSubclassProc(hWnd, message, wParam, lParam);
    };
    ASSERT_TRUE(::SetWindowSubclass(edit, watch, 1, 0));
    CRect expected;
    const POINT to = DropPoint(&expected);
    const POINT from = Centre(source, 1);
    CXTPControlDragTracker* tracker = commandBars->GetDragTracker();
    bool overTarget = false;
    bool keyHeard = false;
    bool stillDragging = false;
    Drag(from, [&] {
        overTarget = MoveAndWait(from, to, [&] { return tracker->GetTarget() == target; });
        PressKeys({'Q'});
        keyHeard = WaitFor([&] { return keyDowns.load() == 1 && keyUps.load() == 1; }, kGuiTimeoutMs);
        stillDragging = tracker->IsDragging();
    });
    ::RemoveWindowSubclass(edit, watch, 1);
    EXPECT_TRUE(overTarget);
    EXPECT_TRUE(keyHeard) << "the key's down and up reached the focused window: " << keyDowns.load() << " down, "
                          << keyUps.load() << " up";
    EXPECT_TRUE(stillDragging);
    EXPECT_EQ(L"", WindowText(edit)) << "the key typed a character";
    EXPECT_EQ((std::vector<UINT>{7001, 7003, 7004}), Ids(source));
    EXPECT_EQ((std::vector<UINT>{7101, 7002, 7102, 7103, 7104}), Ids(target));
}

// Esc or the right button in the middle of a drag: nothing changes on either bar.
void CustomizeDragTest::ExpectCancelledBy(const std::function<void()>& cancel, int fromIndex)
{
    const std::vector<UINT> sourceBefore = Ids(source);
    const std::vector<UINT> targetBefore = Ids(target);
    CXTPControlDragTracker* tracker = commandBars->GetDragTracker();
    CRect expected;
    const POINT to = DropPoint(&expected);
    const POINT from = Centre(source, fromIndex);
    bool cancelled = false;
    Drag(from, [&] {
        MoveAndWait(from, to, [&] { return target->GetInsertionMarker() == expected; });
        cancel();
        // the loop lets the capture go at once; the left button is still down
        cancelled = WaitFor([&] { return !tracker->IsDragging(); }, kGuiTimeoutMs);
    });
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(sourceBefore, Ids(source));
    EXPECT_EQ(targetBefore, Ids(target));
    EXPECT_TRUE(target->GetInsertionMarker().IsRectEmpty());
}

TEST_F(CustomizeDragTest, RightButtonCancelsWithNoChange)
{
    ExpectCancelledBy([] {
        PressButton(MouseButton::Right, true);
        PressButton(MouseButton::Right, false);
    });
}

TEST_F(CustomizeDragTest, EscCancelsWithNoChange)
{
    ExpectCancelledBy([] { PressKeys({VK_ESCAPE}); });
}

// A press on another control right after a drag makes no double click (that needs the same
// place), so its drag starts too; a second press on the same place is the double click that
// customize mode ignores (ADoubleClickInCustomizeModePressesOnce).
TEST_F(CustomizeDragTest, ASecondDragRightAfterTheFirstStartsToo)
{
    ExpectCancelledBy([] { PressKeys({VK_ESCAPE}); });
    ExpectCancelledBy(
        [] {
            PressButton(MouseButton::Right, true);
            PressButton(MouseButton::Right, false);
        },
        2);
}

TEST_F(CustomizeDragTest, SelfDropOverFourPixelsOnlyMarksAGroup)
{
    CXTPControl* control = source->GetControl(2);
    ASSERT_FALSE(control->GetBeginGroup());
    const CRect rect = control->GetRect();
    POINT from = {rect.left + 3, rect.CenterPoint().y};
    ::ClientToScreen(source->GetSafeHwnd(), &from);
    const POINT to = {from.x + rect.Width() - 6, from.y};   // right of its centre, still on it
    Drag(from, [&] { MoveAndWait(from, to, [&] { return commandBars->GetDragTracker()->GetTarget() == source; }); });
    EXPECT_EQ((std::vector<UINT>{7001, 7002, 7003, 7004}), Ids(source));
    EXPECT_EQ(control, source->GetControl(2));
    EXPECT_TRUE(control->GetBeginGroup());
}

TEST_F(CustomizeDragTest, AClickWithoutMovingSelectsAndKeepsTheControl)
{
    CXTPControl* control = source->GetControl(1);
    Drag(Centre(source, 1), [] {});
    EXPECT_EQ((std::vector<UINT>{7001, 7002, 7003, 7004}), Ids(source));
    EXPECT_EQ(control, commandBars->GetCustomizeSelection());
}

// The loop must give WM_QUIT back to the loop outside, and the capture with it.
TEST_F(CustomizeDragTest, QuitEndsTheDragAndIsPostedAgain)
{
    const std::vector<UINT> before = Ids(source);
    const HWND site = frame->GetSafeHwnd();
    const DWORD thread = ::GetCurrentThreadId();
    std::thread other([&] {
        WaitFor(
            [&] {
                GUITHREADINFO info{};
                info.cbSize = sizeof(info);
                return ::GetGUIThreadInfo(thread, &info) && info.hwndCapture == site;
            },
            kGuiTimeoutMs);
        ::PostThreadMessageW(thread, WM_QUIT, 42, 0);
    });
    CXTPControl* control = source->GetControl(1);
    const int result = commandBars->GetDragTracker()->DoDragDrop(control, FALSE);
    other.join();
    EXPECT_EQ(xtpDropCancelled, result);
    EXPECT_EQ(nullptr, ::GetCapture());
    MSG msg{};
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(42u, msg.wParam);
    EXPECT_EQ(before, Ids(source));
}

// ---- fades -----------------------------------------------------------------------------------------------

class BarFadeTest : public ToolBarFrameTest {};

TEST_F(BarFadeTest, AChangedButtonFadesInSixStepsAnUnchangedRedrawStartsNone)
{
    CXTPToolBar* bar = AddBar(L"Fading", 3);
    ASSERT_NE(nullptr, bar);
    ASSERT_TRUE(MovePointerTo({2, 2}));   // no hot control
    bar->UpdateCommandUI();   // the buttons' states settled before anything fades
    bar->SetAnimationEnabled(TRUE);
    CXTPCommandBarAnimation* animation = bar->GetAnimation();
    ::UpdateWindow(bar->GetSafeHwnd());
    ASSERT_TRUE(PumpUntil([&] { return animation->HasBackBuffer(); }));

    MessageRecorder timers(bar->GetSafeHwnd(), {WM_TIMER});
    CXTPControl* control = bar->GetControl(1);
    const CRect rect = control->GetRect();
    bar->Redraw(&rect, TRUE);
    EXPECT_EQ(0, animation->GetFadeCount()) << "nothing changed, nothing to fade";

    const RgbImage before = CaptureClient(bar->GetSafeHwnd());
    const DWORD start = ::GetTickCount();
    control->SetChecked(TRUE);
    EXPECT_EQ(1, animation->GetFadeCount());
    ASSERT_TRUE(PumpUntil([&] { return animation->GetFadeCount() == 0; }));
    const DWORD elapsed = ::GetTickCount() - start;
    size_t ticks = 0;
    for (const RecordedMessage& message : timers.Messages())
        ticks += message.wParam == XTP_TID_ANIMATION ? 1 : 0;
    // the first step is drawn at once, the other five on ticks of 50 ms
    EXPECT_GE(ticks, static_cast<size_t>(CXTPCommandBarAnimation::kFadeSteps - 1));
    EXPECT_GE(elapsed, 200u);
    EXPECT_LT(elapsed, 10000u);

    // The fade ends on the checked picture: what a full repaint shows, and not the old one.
    const RgbImage faded = CaptureClient(bar->GetSafeHwnd());
    bar->Redraw();
    ::UpdateWindow(bar->GetSafeHwnd());
    const RgbImage repainted = CaptureClient(bar->GetSafeHwnd());
    EXPECT_TRUE(SameRegion(faded, rect, repainted, {rect.left, rect.top}));
    EXPECT_FALSE(SameRegion(faded, rect, before, {rect.left, rect.top}));
}

// WM_PRINTCLIENT draws the bar whether or not it paints through a back buffer, and the screen
// shows the same picture.
TEST_F(BarFadeTest, PrintClientDrawsTheBarWithAnimationOn)
{
    CXTPToolBar* bar = AddBar(L"Printed", 3);
    ASSERT_NE(nullptr, bar);
    ASSERT_TRUE(MovePointerTo({2, 2}));
    ::UpdateWindow(bar->GetSafeHwnd());
    const RgbImage plain = CaptureClient(bar->GetSafeHwnd(), CaptureMethod::Print);
    bar->SetAnimationEnabled(TRUE);
    ::UpdateWindow(bar->GetSafeHwnd());
    ASSERT_TRUE(bar->GetAnimation()->HasBackBuffer());
    const RgbImage animated = CaptureClient(bar->GetSafeHwnd(), CaptureMethod::Print);
    const RgbImage screen = CaptureClient(bar->GetSafeHwnd());
    CRect client;
    bar->GetClientRect(&client);
    EXPECT_TRUE(SameRegion(plain, client, animated, {0, 0}));
    EXPECT_TRUE(SameRegion(screen, client, animated, {0, 0}));
}

// ---- the dialog bar ---------------------------------------------------------------------------------------

class DialogBarTest : public ToolBarFrameTest {
protected:
    CXTPDialogBar* MakeFloatingDialogBar()
    {
        auto* bar = static_cast<CXTPDialogBar*>(
            commandBars->CreateToolBar(L"Properties", xtpBarFloating, RUNTIME_CLASS(CXTPDialogBar)));
        if (!bar)
            return nullptr;
        bar->SetCloseable(TRUE);
        child.CreateEx(WS_EX_CLIENTEDGE, L"EDIT", L"hosted", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), bar, 1);
        bar->SetChild(&child);
        bar->RecalcLayout();
        PumpPending();
        return bar;
    }
    // The hosted window fills the bar inside the margins and below the caption.
    static void ExpectChildFills(CXTPDialogBar* bar, CWnd* hosted)
    {
        CRect client;
        bar->GetClientRect(&client);
        const CRect margins = bar->GetClientMargins();
        CRect placed;
        hosted->GetWindowRect(&placed);
        ::MapWindowPoints(nullptr, bar->GetSafeHwnd(), reinterpret_cast<POINT*>(&placed), 2);
        EXPECT_EQ(CRect(margins.left, margins.top, client.right - margins.right, client.bottom - margins.bottom),
                  placed);
    }
    CWnd child;
};

// The classic look with a gripper metric of its own for docked dialog bars, so that the bar's
// cursor area has a known size: 6 x 22 beside margins of 2.
class DialogGripperTheme : public CXTPDefaultTheme {
public:
    CSize DrawCommandBarGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw) override
    {
        if (bar && bar->IsDialogBar() && bar->GetPosition() != xtpBarFloating)
            return CSize(6, 22);
        return CXTPDefaultTheme::DrawCommandBarGripper(dc, bar, draw);
    }
    CRect GetCommandBarMargins(CXTPCommandBar*) override { return CRect(2, 2, 2, 2); }
};

// A docked dialog bar shows the move cursor over its gripper corner only: from 3 pixels right of
// its left edge to the left margin plus the gripper width, and from its top to the top margin plus
// the gripper height; elsewhere on the bar the cursor is the bar's own. The gripper is the theme's
// dialog-bar gripper, so each theme gives the corner its own size (text height t):
//   stand-in     margins 2, gripper 6 x 22;
//   Default      margins 2, gripper 6 x (t >= 18 ? t + 4 : 22);
//   Office       margins 2, gripper 6 x max(t + 4, 22);
//   Office 2003  margins left 4 and top 2, gripper 8 x max(t + 6, 25).
struct GripperCornerRow {
    const char* name;
    CXTPPaintManager* (*make)();
    CRect (*corner)(int textHeight);
};
void PrintTo(const GripperCornerRow& row, std::ostream* os)
{
    *os << row.name;
}

class DialogBarGripperCornerTest : public DialogBarTest, public ::testing::WithParamInterface<GripperCornerRow> {};

TEST_P(DialogBarGripperCornerTest, TheMoveCursorShowsOverTheGripperCornerOfADockedBar)
{
    CXTPPaintManager* theme = GetParam().make();
    commandBars->SetPaintManager(theme);
    theme->InternalRelease();    // the command bars hold it now
    auto* bar = static_cast<CXTPDialogBar*>(
        commandBars->CreateToolBar(L"Properties", xtpBarTop, RUNTIME_CLASS(CXTPDialogBar)));
    ASSERT_NE(nullptr, bar);
    Relayout();
    ASSERT_TRUE(bar->IsDocked());
    ASSERT_TRUE(bar->HasGripper());
    ASSERT_TRUE(BringToForeground(frame->GetSafeHwnd()));
    const CRect corner = GetParam().corner(theme->GetTextHeight());
    CRect client;
    bar->GetClientRect(&client);
    ASSERT_GT(client.Height(), 40);
    ASSERT_LT(corner.bottom, 35) << "the starting place below the corner";
    const HCURSOR sizeAll = ::LoadCursorW(nullptr, IDC_SIZEALL);
    const int middle = (corner.top + corner.bottom) / 2;
    const struct {
        POINT at;
        bool moveCursor;
    } cases[] = {
        {{corner.left, corner.top}, true},
        {{corner.left + 2, middle}, true},
        {{corner.right - 1, corner.bottom - 1}, true},
        {{corner.left - 1, middle}, false},     // within 3 pixels of the left edge
        {{corner.right, middle}, false},        // right of the left margin plus the gripper width
        {{corner.left + 2, corner.bottom}, false},  // below the top margin plus the gripper height
        {{1, 35}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.at.x) + ", " + std::to_string(c.at.y));
        // From a place with the other cursor, so that the move changes it.
        const POINT away = c.moveCursor ? POINT{20, 35} : POINT{corner.left + 2, middle};
        ASSERT_TRUE(MovePointerToClient(bar->GetSafeHwnd(), away));
        ASSERT_TRUE(PumpUntil([&] { return (::GetCursor() == sizeAll) != c.moveCursor; }))
            << "the cursor at the starting place";
        ASSERT_TRUE(MovePointerToClient(bar->GetSafeHwnd(), c.at));
        EXPECT_TRUE(PumpUntil([&] { return (::GetCursor() == sizeAll) == c.moveCursor; }));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Themes, DialogBarGripperCornerTest,
    ::testing::Values(
        GripperCornerRow{"StandIn", [] { return static_cast<CXTPPaintManager*>(new DialogGripperTheme); },
                         [](int) { return CRect(3, 0, 2 + 6, 2 + 22); }},
        GripperCornerRow{"Default", [] { return static_cast<CXTPPaintManager*>(new CXTPDefaultTheme); },
                         [](int t) { return CRect(3, 0, 2 + 6, 2 + (t >= 18 ? t + 4 : 22)); }},
        GripperCornerRow{"Office", [] { return static_cast<CXTPPaintManager*>(new CXTPOfficeTheme); },
                         [](int t) { return CRect(3, 0, 2 + 6, 2 + std::max(t + 4, 22)); }},
        GripperCornerRow{"Office2003", [] { return static_cast<CXTPPaintManager*>(new CXTPOffice2003Theme); },
                         [](int t) { return CRect(3, 0, 4 + 8, 2 + std::max(t + 6, 25)); }}),
    [](const ::testing::TestParamInfo<GripperCornerRow>& info) { return std::string(info.param.name); });

// The classic look, counting the dialog-bar grippers it draws.
class GripperCountingTheme : public CXTPDefaultTheme {
public:
    CSize DrawDialogBarGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw) override
    {
        if (dc && draw)
            ++drawn;
        return CXTPDefaultTheme::DrawDialogBarGripper(dc, bar, draw);
    }
    int drawn = 0;
};

// A dialog bar draws as every bar does: its gripper, the strip where the move cursor shows, when
// its style asks for one or it floats, whether or not its caption is shown; a bar whose style
// drops the gripper has none drawn beside its caption either.
TEST_F(DialogBarTest, TheGripperIsDrawnWhenTheStyleAsksForItOrTheBarFloats)
{
    auto* theme = new GripperCountingTheme;
    commandBars->SetPaintManager(theme);
    theme->InternalRelease();    // the command bars hold it now
    const struct {
        const char* what;
        int position;
        bool gripperStyle;
        BOOL caption;
        bool drawn;
    } rows[] = {
        {"docked, gripper style, caption", xtpBarTop, true, TRUE, true},
        {"docked, no gripper style, caption", xtpBarTop, false, TRUE, false},
        {"docked, gripper style, no caption", xtpBarTop, true, FALSE, true},
        {"docked, no gripper style, no caption", xtpBarTop, false, FALSE, false},
        {"floating, no gripper style, no caption", xtpBarFloating, false, FALSE, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto* bar = static_cast<CXTPDialogBar*>(
            commandBars->CreateToolBar(L"Properties", row.position, RUNTIME_CLASS(CXTPDialogBar)));
        ASSERT_NE(nullptr, bar);
        const DWORD style = bar->GetBarStyle();
        bar->SetBarStyle(row.gripperStyle ? (style | XTP_CBRS_GRIPPER) : (style & ~XTP_CBRS_GRIPPER));
        bar->SetCaptionVisible(row.caption);
        Relayout();
        bar->RecalcLayout();
        PumpPending();
        ASSERT_EQ(row.position == xtpBarFloating, bar->IsFloating() != FALSE);
        theme->drawn = 0;
        (void)CaptureClient(bar->GetSafeHwnd(), CaptureMethod::Print);
        EXPECT_EQ(row.drawn, theme->drawn > 0) << theme->drawn << " grippers drawn";
        commandBars->RemoveToolBar(bar);
        PumpPending();
    }
}

TEST_F(DialogBarTest, FloatingBarHostsItsWindowAndRefusesToShrinkBelowFiftyPixels)
{
    CXTPDialogBar* bar = MakeFloatingDialogBar();
    ASSERT_NE(nullptr, bar);
    ASSERT_TRUE(bar->IsFloating());
    const CRect margins = bar->GetClientMargins();
    EXPECT_EQ(3, margins.left);
    EXPECT_GT(margins.top, 3);   // the caption lies below the top margin
    CRect window = ScreenRect(bar);
    EXPECT_EQ(200 + margins.left + margins.right, window.Width());
    EXPECT_EQ(200 + margins.top + margins.bottom, window.Height());
    ExpectChildFills(bar, &child);

    // the close button sits at the caption's right end, the caption control left of it
    CXTPControl* close = nullptr;
    CXTPControl* caption = nullptr;
    for (int i = 0; i < bar->GetControlCount(); ++i) {
        if (bar->GetControl(i)->GetID() == XTP_ID_TOOLBAR_HIDE)
            close = bar->GetControl(i);
        if (bar->GetControl(i)->GetID() == XTP_ID_DIALOGBAR_CAPTION)
            caption = bar->GetControl(i);
    }
    ASSERT_TRUE(close && caption);
    CRect client;
    bar->GetClientRect(&client);
    EXPECT_EQ(client.right - 3, close->GetRect().right);
    EXPECT_EQ(close->GetRect().left, caption->GetRect().right);
    EXPECT_EQ(L"Properties", CString(caption->GetCaption()));

    struct {
        int width, height;
        BOOL accepted;
    } sizes[] = {{49, 120, FALSE}, {120, 49, FALSE}, {30, 30, FALSE}, {50, 50, TRUE}, {160, 130, TRUE}};
    for (const auto& size : sizes) {
        const CRect before = ScreenRect(bar);
        const CRect wanted(before.left, before.top, before.left + size.width, before.top + size.height);
        EXPECT_EQ(size.accepted, bar->ResizeToRect(wanted, HTBOTTOMRIGHT)) << size.width << " x " << size.height;
        EXPECT_EQ(size.accepted ? wanted : before, ScreenRect(bar)) << size.width << " x " << size.height;
        ExpectChildFills(bar, &child);
    }
}

TEST_F(DialogBarTest, WithoutCloseButtonTheCaptionReachesTheRightMargin)
{
    CXTPDialogBar* bar = MakeFloatingDialogBar();
    ASSERT_NE(nullptr, bar);
    bar->SetCloseable(FALSE);
    bar->SetCaption(L"Own caption");
    bar->RecalcLayout();
    CRect client;
    bar->GetClientRect(&client);
    for (int i = 0; i < bar->GetControlCount(); ++i) {
        CXTPControl* control = bar->GetControl(i);
        if (control->GetID() == XTP_ID_TOOLBAR_HIDE) {
            EXPECT_FALSE(control->IsVisible());
        }
        if (control->GetID() == XTP_ID_DIALOGBAR_CAPTION) {
            EXPECT_EQ(client.right - 3, control->GetRect().right);
            EXPECT_EQ(L"Own caption", CString(control->GetCaption()));
        }
    }
}

// A dialog bar with its caption is never longer than the length it is laid out for, stretched or
// not: horizontal layouts cut its width, the others its height. Without the caption it keeps the
// size of its client and margins.
TEST_F(DialogBarTest, ACaptionedBarIsCutToTheLengthStretchedOrNot)
{
    auto* bar = static_cast<CXTPDialogBar*>(
        commandBars->CreateToolBar(L"Properties", xtpBarTop, RUNTIME_CLASS(CXTPDialogBar)));
    ASSERT_NE(nullptr, bar);
    bar->SetDockingClientSize(CSize(200, 150));
    const CRect margins = bar->GetClientMargins();
    const int fullWidth = 200 + margins.left + margins.right;
    const struct {
        const char* what;
        BOOL caption;
        DWORD flags;
        int length;
        CSize expected;   // 0: the full extent that way
    } rows[] = {
        {"horizontal, not stretched", TRUE, xtpLayoutHorz | xtpLayoutHorzDock, 120, {120, 0}},
        {"horizontal, stretched", TRUE, xtpLayoutHorz | xtpLayoutHorzDock | xtpLayoutStretch, 120, {120, 0}},
        {"vertical, not stretched", TRUE, xtpLayoutVertDock, 100, {0, 100}},
        {"horizontal without caption", FALSE, xtpLayoutHorz | xtpLayoutHorzDock, 120, {0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        bar->SetCaptionVisible(row.caption);
        const CSize size = bar->CalcDockedSize(row.length, row.flags);
        EXPECT_EQ(row.expected.cx ? row.expected.cx : fullWidth, size.cx);
        if (row.expected.cy) {
            EXPECT_EQ(row.expected.cy, size.cy);
        } else {
            EXPECT_GT(size.cy, 150);
        }
    }
    bar->SetCaptionVisible(TRUE);
}

// The texts a control draws, recorded through a metafile in drawing order.
std::vector<std::wstring> DrawnTexts(CXTPControl* control)
{
    std::vector<std::wstring> texts;
    HDC metafile = ::CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    if (!metafile)
        return texts;
    {
        CDC dc;
        dc.Attach(metafile);
        control->Draw(&dc);
        dc.Detach();
    }
    HENHMETAFILE recorded = ::CloseEnhMetaFile(metafile);
    ::EnumEnhMetaFile(
        nullptr, recorded,
        [](HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data) -> int {
            if (record->iType == EMR_EXTTEXTOUTW) {
                const auto* text = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
                const auto* chars = reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(record) +
                                                                     text->emrtext.offString);
                reinterpret_cast<std::vector<std::wstring>*>(data)->emplace_back(chars, text->emrtext.nChars);
            }
            return 1;
        },
        &texts, nullptr);
    ::DeleteEnhMetaFile(recorded);
    return texts;
}

// The caption is one line of text as given: "&" marks a mnemonic, and a caption longer than its
// place is cut by the place, not shortened with an ellipsis.
TEST_F(DialogBarTest, TheCaptionIsDrawnAsOneLineOfMenuText)
{
    CXTPDialogBar* bar = MakeFloatingDialogBar();
    ASSERT_NE(nullptr, bar);
    bar->SetCaption(L"Pr&operties of everything the selection holds, and more");
    bar->RecalcLayout();
    PumpPending();
    CXTPControl* caption = bar->GetControls()->FindControlById(XTP_ID_DIALOGBAR_CAPTION);
    ASSERT_NE(nullptr, caption);
    const std::vector<std::wstring> texts = DrawnTexts(caption);
    std::wstring all;
    for (const std::wstring& text : texts)
        all += L"[" + text + L"]";
    EXPECT_EQ(std::wstring(L"[Properties of everything the selection holds, and more]"), all);
}

// The caption opens a menu only when the menu has controls; the bar is active while the focus is
// in its hosted window.
TEST_F(DialogBarTest, CaptionMenuAndActiveState)
{
    CXTPDialogBar* bar = MakeFloatingDialogBar();
    ASSERT_NE(nullptr, bar);
    const auto caption = [&]() -> CXTPDialogBar::CControlCaptionPopup* {
        for (int i = 0; i < bar->GetControlCount(); ++i) {
            if (bar->GetControl(i)->GetID() == XTP_ID_DIALOGBAR_CAPTION)
                return static_cast<CXTPDialogBar::CControlCaptionPopup*>(bar->GetControl(i));
        }
        return nullptr;
    };
    ASSERT_NE(nullptr, caption());
    EXPECT_FALSE(caption()->HasItems());
    EXPECT_FALSE(caption()->SetPopupOpen(TRUE));

    bar->GetCaptionPopupBar()->GetControls()->Add(xtpControlButton, 7201);
    bar->RecalcLayout();
    EXPECT_TRUE(caption()->HasItems());
    bar->EnableCaptionPopup(FALSE);
    bar->RecalcLayout();
    EXPECT_FALSE(caption()->HasItems());

    ASSERT_TRUE(BringToForeground(frame->GetSafeHwnd()));
    child.SetFocus();
    bar->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_TRUE(bar->IsActive());
    frame->SetFocus();
    bar->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_FALSE(bar->IsActive());
}

// The caption menu opens below the caption, its right edge at the caption's right edge, wherever
// the bar is: docked at a side too, where a bar's popups otherwise open beside their control.
TEST_F(DialogBarTest, TheCaptionMenuOpensBelowTheCaptionOnEverySide)
{
    ASSERT_TRUE(BringToForeground(frame->GetSafeHwnd()));
    const struct {
        const char* side;
        XTPBarPosition position;
    } sides[] = {
        {"top", xtpBarTop}, {"left", xtpBarLeft}, {"right", xtpBarRight}, {"bottom", xtpBarBottom},
        {"floating", xtpBarFloating},
    };
    for (const auto& side : sides) {
        SCOPED_TRACE(side.side);
        auto* bar = static_cast<CXTPDialogBar*>(
            commandBars->CreateToolBar(L"Properties", side.position, RUNTIME_CLASS(CXTPDialogBar)));
        ASSERT_NE(nullptr, bar);
        CWnd hosted;
        hosted.CreateEx(0, L"EDIT", L"hosted", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), bar, 1);
        bar->SetChild(&hosted);
        bar->SetDockingClientSize(CSize(160, 120));
        bar->GetCaptionPopupBar()->GetControls()->Add(xtpControlButton, 7201);
        commandBars->RelayoutFrame();
        bar->RecalcLayout();
        PumpPending();
        CXTPControl* caption = nullptr;
        for (int i = 0; i < bar->GetControlCount(); ++i)
            if (bar->GetControl(i)->GetID() == XTP_ID_DIALOGBAR_CAPTION)
                caption = bar->GetControl(i);
        ASSERT_NE(nullptr, caption);
        CRect captionRect = caption->GetRect();
        ASSERT_FALSE(captionRect.IsRectEmpty());
        bar->ClientToScreen(&captionRect);
        ASSERT_TRUE(ClickAt({captionRect.CenterPoint().x, captionRect.CenterPoint().y}));
        CXTPPopupBar* menu = bar->GetCaptionPopupBar();
        ASSERT_TRUE(PumpUntil([&] { return menu->IsTrackingMode() && ::IsWindowVisible(menu->GetSafeHwnd()); }))
            << "the caption menu did not open";
        const CRect opened = ScreenRect(menu);
        EXPECT_GE(opened.top, captionRect.bottom - 1) << "menu at " << opened.top << ", caption bottom " << captionRect.bottom;
        EXPECT_LE(std::abs(opened.right - captionRect.right), 1)
            << "menu right " << opened.right << ", caption right " << captionRect.right;
        CXTPCommandBars::EndAllTracking();
        ASSERT_TRUE(PumpUntil([&] { return !menu->IsTrackingMode(); }));
        bar->SetChild(nullptr);
        hosted.DestroyWindow();
        commandBars->RemoveToolBar(bar);
        PumpPending();
    }
}

// Only the caption strip is the bar's for the mouse manager. A click in the hosted window while
// the bar tracks the keyboard ends the tracking, as a click anywhere else outside the bar does.
TEST_F(DialogBarTest, AClickInTheHostedWindowEndsTheBarsTracking)
{
    CXTPDialogBar* bar = MakeFloatingDialogBar();
    ASSERT_NE(nullptr, bar);
    ASSERT_TRUE(BringToForeground(frame->GetSafeHwnd()));
    const CRect window = ScreenRect(bar);
    const CPoint inCaption(window.CenterPoint().x, window.top + bar->GetTitleHeight() - 2);
    const CPoint inHosted = ScreenRect(&child).CenterPoint();
    EXPECT_EQ(XTP_HITTEST_BAR, bar->HitTestBar(inCaption));
    EXPECT_EQ(XTP_HITTEST_NOT_MINE, bar->HitTestBar(inHosted));

    ASSERT_TRUE(bar->SetTrackingState(1, FALSE, TRUE));
    ASSERT_TRUE(XTPMouseManager()->IsTracked(bar));
    ASSERT_TRUE(ClickAt({inHosted.x, inHosted.y}));
    EXPECT_TRUE(PumpUntil([&] { return !bar->IsTrackingMode(); })) << "the click was taken for the bar's";
    EXPECT_FALSE(XTPMouseManager()->IsTracked(bar));
}

// A clone is a dialog bar with the same margins, sizes, caption and caption menu, but no hosted
// window: that belongs to the bar the program put it in.
TEST_F(DialogBarTest, ACloneKeepsTheDialogBarsOwnSettings)
{
    CXTPDialogBar* bar = MakeFloatingDialogBar();
    ASSERT_NE(nullptr, bar);
    bar->SetMargins(CRect(4, 5, 6, 7));
    bar->SetResizable(FALSE);
    bar->SetMinSize(CSize(80, 60));
    bar->SetCaptionVisible(FALSE);
    bar->EnableCaptionPopup(FALSE);
    bar->SetCaption(L"Own caption");
    bar->SetDockingClientSize(CSize(150, 90));
    bar->SetFloatingClientSize(CSize(260, 170));
    bar->GetCaptionPopupBar()->GetControls()->Add(xtpControlButton, 7201);

    CXTPCommandBar* clone = bar->CloneBar(TRUE);
    auto* copy = dynamic_cast<CXTPDialogBar*>(clone);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(CString(L"Properties"), copy->GetTitle());
    EXPECT_EQ(CRect(4, 5, 6, 7), copy->GetClientMargins()) << "(no caption: the margins alone)";
    EXPECT_FALSE(copy->IsResizable());
    EXPECT_EQ(CSize(80, 60), copy->GetMinSize());
    EXPECT_FALSE(copy->IsCaptionVisible());
    EXPECT_FALSE(copy->IsCaptionPopupEnabled());
    EXPECT_EQ(CString(L"Own caption"), copy->GetCaption());
    EXPECT_EQ(CSize(150, 90), copy->GetDockingClientSize());
    EXPECT_EQ(CSize(260, 170), copy->GetFloatingClientSize());
    ASSERT_EQ(1, copy->GetCaptionPopupBar()->GetControlCount());
    EXPECT_EQ(7201, copy->GetCaptionPopupBar()->GetControl(0)->GetID());
    EXPECT_NE(bar->GetCaptionPopupBar(), copy->GetCaptionPopupBar());
    EXPECT_EQ(nullptr, copy->GetChild());
    clone->InternalRelease();
}

TEST_F(DialogBarTest, SizingEdgesOfAFloatingBar)
{
    CXTPDialogBar* bar = MakeFloatingDialogBar();
    ASSERT_NE(nullptr, bar);
    const CRect w = ScreenRect(bar);
    struct {
        POINT point;
        LRESULT code;
    } cases[] = {
        {{w.left, w.top}, HTTOPLEFT},           {{w.right - 1, w.top}, HTTOPRIGHT},
        {{w.left, w.bottom - 1}, HTBOTTOMLEFT}, {{w.right - 1, w.bottom - 1}, HTBOTTOMRIGHT},
        {{w.CenterPoint().x, w.top + 1}, HTTOP}, {{w.CenterPoint().x, w.bottom - 2}, HTBOTTOM},
        {{w.left + 2, w.CenterPoint().y}, HTLEFT}, {{w.right - 3, w.CenterPoint().y}, HTRIGHT},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(row.code, bar->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(row.point.x, row.point.y)))
            << row.point.x << "," << row.point.y;
    }
    bar->SetResizable(FALSE);
    EXPECT_NE(HTBOTTOMRIGHT, bar->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(w.right - 1, w.bottom - 1)));
}

// Docked bars offer only the edges that face the frame's client area.
TEST_F(DialogBarTest, SizingEdgesOfDockedBarsAndTheirClientSizes)
{
    CXTPDialogBar* bar = MakeFloatingDialogBar();
    ASSERT_NE(nullptr, bar);
    struct {
        const char* name;
        int side;
        BOOL stretched;
        LRESULT top, bottom, left, right;   // the answers at the middle of each edge (0: none)
    } cases[] = {
        {"top", xtpBarTop, FALSE, 0, HTBOTTOM, 0, HTRIGHT},
        {"top, stretched", xtpBarTop, TRUE, 0, HTBOTTOM, 0, 0},
        {"bottom", xtpBarBottom, FALSE, HTTOP, 0, 0, HTRIGHT},
        {"left", xtpBarLeft, FALSE, 0, HTBOTTOM, 0, HTRIGHT},
        {"left, stretched", xtpBarLeft, TRUE, 0, 0, 0, HTRIGHT},
        {"right", xtpBarRight, FALSE, 0, HTBOTTOM, HTLEFT, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const DWORD stretch = xtpBarFlagStretched;
        bar->ModifyFlags(row.stretched ? stretch : 0u, row.stretched ? 0u : stretch);
        ASSERT_TRUE(commandBars->DockCommandBarAt(bar, row.side));
        Relayout();
        const CRect w = ScreenRect(bar);
        const auto edgeAt = [&](int x, int y) {
            const int code = bar->HitTestDialogBarEdge(CPoint(x, y));
            return static_cast<LRESULT>(code);
        };
        EXPECT_EQ(row.top, edgeAt(w.CenterPoint().x, w.top + 1));
        EXPECT_EQ(row.bottom, edgeAt(w.CenterPoint().x, w.bottom - 2));
        EXPECT_EQ(row.left, edgeAt(w.left + 1, w.CenterPoint().y));
        EXPECT_EQ(row.right, edgeAt(w.right - 2, w.CenterPoint().y));
    }
    // A docked bar takes the width from the side edges and the height from the others.
    bar->ModifyFlags(0, xtpBarFlagStretched);
    ASSERT_TRUE(commandBars->DockCommandBarAt(bar, xtpBarLeft));
    const CRect margins = bar->GetClientMargins();
    const CSize before = bar->GetDockingClientSize();
    ASSERT_TRUE(bar->ResizeToRect(CRect(0, 0, 150, 90), HTRIGHT));
    EXPECT_EQ(CSize(150 - margins.left - margins.right, before.cy), bar->GetDockingClientSize());
    ASSERT_TRUE(bar->ResizeToRect(CRect(0, 0, 70, 120), HTBOTTOM));
    EXPECT_EQ(CSize(150 - margins.left - margins.right, 120 - margins.top - margins.bottom),
              bar->GetDockingClientSize());
    EXPECT_FALSE(bar->ResizeToRect(CRect(0, 0, 40, 120), HTRIGHT));
}

// The corner dragged by real input: the bar follows down to 50 x 50 and no further.
TEST_F(DialogBarTest, CornerDragStopsAtTheMinimumSize)
{
    CXTPDialogBar* bar = MakeFloatingDialogBar();
    ASSERT_NE(nullptr, bar);
    ASSERT_TRUE(BringToForeground(frame->GetSafeHwnd()));
    const CRect start = ScreenRect(bar);
    const POINT from = {start.right - 1, start.bottom - 1};
    ASSERT_TRUE(MovePointerTo(from));
    const DWORD thread = ::GetCurrentThreadId();
    const HWND window = bar->GetSafeHwnd();
    std::atomic<bool> done{false};
    bool grew = false;
    bool stopped = false;
    std::thread other([&] {
        const bool captured = WaitFor(
            [&] {
                GUITHREADINFO info{};
                info.cbSize = sizeof(info);
                return ::GetGUIThreadInfo(thread, &info) && info.hwndCapture == window;
            },
            kGuiTimeoutMs);
        if (captured) {
            const POINT wide = {start.left + 260, start.top + 240};
            grew = WaitWithPointerAt(wide, [&] { return ScreenRect(bar).Width() == 261; }, 5000);
            // through a rectangle below the minimum to one just above it: the bar never
            // goes below 50 x 50 on the way
            int smallest = ScreenRect(bar).Width();
            const auto watch = [&](int width) {
                const CRect now = ScreenRect(bar);
                smallest = std::min({smallest, static_cast<int>(now.Width()), static_cast<int>(now.Height())});
                return now.Width() == width;
            };
            MovePointerTo({start.left + 20, start.top + 20});
            const bool settled = WaitWithPointerAt({start.left + 60, start.top + 60}, [&] { return watch(61); }, 5000);
            stopped = settled && smallest >= 50;
        }
        PressButton(MouseButton::Left, false);
        done = true;
    });
    const bool pressed = PressButton(MouseButton::Left, true);
    const bool finished = PumpUntil([&] { return done.load(); });
    other.join();
    ASSERT_TRUE(pressed);
    ASSERT_TRUE(finished);
    PumpPending();
    EXPECT_TRUE(grew);
    EXPECT_TRUE(stopped);
    const CRect end = ScreenRect(bar);
    EXPECT_GE(end.Width(), 50);
    EXPECT_GE(end.Height(), 50);
    ExpectChildFills(bar, &child);
}

} // namespace

// A close of the frame dispatched by the drag's loop ends the command bars, their drag tracker and
// the bars: neither the loop, the tracker nor the control's drag touches them afterwards (the heap
// check crashes on a read of any of them).
TEST_F(CustomizeDragTest, Bug_AFrameClosedDuringACustomizeDragIsNotTouchedAfterIt)
{
    const HWND site = frame->GetSafeHwnd();
    Drag(Centre(source, 1), [&] {
        ::PostMessageW(site, WM_CLOSE, 0, 0);
        WaitFor([&] { return !::IsWindow(site); }, kGuiTimeoutMs);
    });
    EXPECT_FALSE(::IsWindow(site)) << "the close went through inside the drag";
    // deleted itself with its window
    frame = nullptr;
    commandBars = nullptr;
    source = target = nullptr;
}

namespace {

// Command bars of a program's own class, larger than the toolkit's: made anew in place of those,
// they never take the block just freed, so that a read of the old ones stays a read of freed
// memory (and the heap check catches it).
class CLargerCommandBars : public CXTPCommandBars {
    DECLARE_DYNCREATE(CLargerCommandBars)
public:
    char extra[1024] = {};
};
IMPLEMENT_DYNCREATE(CLargerCommandBars, CXTPCommandBars)

// The sample's frame offering the customize command, which Alt-dragging needs; a hand, when set,
// hears the first change of the customize selection and is dropped before it runs.
class CCustomizingFrame : public CBarSampleFrame {
public:
    int customizeCommands = 0;
    std::function<void()> onSelectionChanged;

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        if (message == XTPWM_CUSTOMIZESELECTIONCHANGED && onSelectionChanged) {
            const auto hand = std::move(onSelectionChanged);
            onSelectionChanged = nullptr;
            hand();
        }
        return CBarSampleFrame::OnWndMsg(message, wParam, lParam, result);
    }

protected:
    void OnCustomize() { ++customizeCommands; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CCustomizingFrame, CBarSampleFrame)
    ON_COMMAND(XTP_ID_CUSTOMIZE, OnCustomize)
END_MESSAGE_MAP()

// Two toolbars on a frame that offers customisation, with Alt-dragging allowed and customize mode
// off: a drag is started by a press with Alt held.
class AltDragTest : public CustomizeDragTest {
protected:
    void SetUp() override
    {
        std::string why;
        frame = LoadBarSampleFrame(new CCustomizingFrame, WS_OVERLAPPEDWINDOW, &why);
        ASSERT_NE(nullptr, frame) << why;
        frame->SetWindowPos(nullptr, 100, 80, 640, 420, SWP_NOZORDER | SWP_SHOWWINDOW);
        commandBars = frame->GetCommandBars();
        ASSERT_NE(nullptr, commandBars);
        ASSERT_TRUE(commandBars->IsCustomizeAvail());
        commandBars->GetCommandBarsOptions()->bAltDragCustomization = TRUE;
        source = AddBar(L"Source", 4, xtpBarTop, 7001);
        target = AddBar(L"Target", 4, xtpBarBottom, 7101);
        ASSERT_TRUE(source && target);
        ASSERT_TRUE(BringToForeground(frame->GetSafeHwnd()));
    }
    void TearDown() override
    {
        ReleaseKey(VK_MENU);
        CustomizeDragTest::TearDown();
    }
};

}    // namespace

// With Alt held a press on a toolbar button drags it as customize mode would, outside customize
// mode: the button moves to the other toolbar, and customize mode is off again afterwards.
TEST_F(AltDragTest, AltDragMovesAButtonAndLeavesCustomizeModeOff)
{
    CRect expected;
    const POINT to = DropPoint(&expected);
    const POINT from = Centre(source, 1);
    bool customizing = false;
    bool markerShown = false;
    ASSERT_TRUE(SendKey(VK_MENU, true));
    Drag(from, [&] {
        customizing = commandBars->IsCustomizeMode();
        markerShown = MoveAndWait(from, to, [&] {
            return commandBars->GetDragTracker()->GetTarget() == target && target->GetInsertionMarker() == expected;
        });
    });
    ASSERT_TRUE(SendKey(VK_MENU, false));
    EXPECT_TRUE(customizing) << "customize mode while the drag runs";
    EXPECT_TRUE(markerShown);
    EXPECT_FALSE(commandBars->IsCustomizeMode());
    EXPECT_EQ((std::vector<UINT>{7001, 7003, 7004}), Ids(source));
    EXPECT_EQ((std::vector<UINT>{7101, 7002, 7102, 7103, 7104}), Ids(target));
}

// The site answers the customize mode an Alt-press turns on by making its command bars anew (a
// layout reset), the frame staying: the press that began it touches nothing of the old command
// bars afterwards (the heap check crashes on a read of them), and the new ones are not left in
// customize mode.
TEST_F(AltDragTest, Bug_CommandBarsMadeAnewWhenAnAltDragBeginsAreNotTouchedAfterIt)
{
    auto* site = static_cast<CCustomizingFrame*>(frame);
    bool madeAnew = false;
    site->onSelectionChanged = [&] {
        madeAnew = site->CreateCommandBars(RUNTIME_CLASS(CLargerCommandBars)) != FALSE;
        commandBars = nullptr;
        source = target = nullptr;
    };
    const POINT from = Centre(source, 1);
    ASSERT_TRUE(MovePointerTo(from));
    ASSERT_TRUE(SendKey(VK_MENU, true));
    ASSERT_TRUE(PressButton(MouseButton::Left, true));
    EXPECT_TRUE(PumpUntil([&] { return madeAnew; }));
    ASSERT_TRUE(PressButton(MouseButton::Left, false));
    ASSERT_TRUE(SendKey(VK_MENU, false));
    PumpPending();
    EXPECT_TRUE(::IsWindow(site->GetSafeHwnd()));
    ASSERT_NE(nullptr, site->GetCommandBars());
    EXPECT_FALSE(site->GetCommandBars()->IsCustomizeMode());
    EXPECT_EQ(nullptr, ::GetCapture());
}

// The close command that Alt+F4 gives, dispatched by the loop of an Alt-drag, closes the frame
// and the command bars with it: the press that started the drag touches them no more (the heap
// check crashes on a read of freed command bars). (Posted rather than typed: the frame's own
// handling of a typed Alt+F4 is no part of the case.)
TEST_F(AltDragTest, Bug_AFrameClosedDuringAnAltDragIsNotTouchedAfterIt)
{
    const HWND site = frame->GetSafeHwnd();
    ASSERT_TRUE(SendKey(VK_MENU, true));
    Drag(Centre(source, 1), [&] {
        ::PostMessageW(site, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_TRUE(WaitFor([&] { return !::IsWindow(site); }, kGuiTimeoutMs));
    });
    ASSERT_TRUE(SendKey(VK_MENU, false));
    EXPECT_FALSE(::IsWindow(site)) << "the close went through inside the drag";
    // deleted itself with its window
    frame = nullptr;
    commandBars = nullptr;
    source = target = nullptr;
}
