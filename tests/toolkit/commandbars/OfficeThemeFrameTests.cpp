// The Office 2003 (2) and Visual Studio 2008 (7) themes on the sample's frame with real toolbars
// docked in its top dock bar and a real menu bar whose popup is opened by a click. Bars are read
// back through their own drawing (WM_PRINTCLIENT) and the open popup from the screen. Expected
// colours come from the theme's colour table and members; where a blended pixel depends on what
// lay under it, the unblended neighbour in the same column is the reference. The hot items are
// made by the pointer, so the program takes the desktop-input lock.

#include "ToolBarTestSupport.h"

#include "toolkit/commandbars/XTPMenuBar.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/themes/XTPWhidbeyTheme.h"

#include "tests/support/DibCanvas.h"
#include "tests/support/GuiSupport.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

using namespace testsupport;

namespace {

std::string FrameThemeHex(COLORREF color)
{
    char text[16];
    snprintf(text, sizeof(text), "%06lx", static_cast<unsigned long>(color & 0xFFFFFF));
    return text;
}

int FrameThemeChannelStep(COLORREF a, COLORREF b)
{
    return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                     std::abs(GetBValue(a) - GetBValue(b))});
}

class OfficeThemeFrameTest : public ToolBarFrameTest {
protected:
    void TearDown() override
    {
        CXTPCommandBars::EndAllTracking();
        ToolBarFrameTest::TearDown();
        ReleaseGlobalPaintManager();
    }

    // The process-wide theme, taken by the frame's bars at their next layout.
    CXTPOffice2003Theme* UseTheme(int number)
    {
        SetGlobalPaintTheme(number);
        Relayout();
        return dynamic_cast<CXTPOffice2003Theme*>(commandBars->ResolvePaintManager());
    }
    // The window's own drawing of its client area.
    static std::unique_ptr<DibCanvas> Print(CWnd* wnd)
    {
        CRect client;
        wnd->GetClientRect(&client);
        auto canvas = std::make_unique<DibCanvas>(client.Width(), client.Height());
        wnd->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas->DC()), PRF_CLIENT);
        return canvas;
    }
    static RgbImage ToImage(const DibCanvas& canvas)
    {
        RgbImage image;
        image.width = canvas.Width();
        image.height = canvas.Height();
        for (int y = 0; y < canvas.Height(); ++y)
            for (int x = 0; x < canvas.Width(); ++x)
                image.pixels.push_back(canvas.At(x, y));
        return image;
    }
    // The menu bar made from the frame's menu, laid out with the toolbars.
    CXTPMenuBar* AddMenuBar()
    {
        CXTPMenuBar* menuBar = commandBars->CreateMenuBar(L"Menu Bar", IDR_MAINFRAME);
        Relayout();
        return menuBar;
    }
    // Hot by the pointer: moved over the control's centre, then the bar's answer awaited.
    static bool MakeHot(CXTPControl* control)
    {
        const CPoint centre = control->GetRect().CenterPoint();
        return MovePointerToClient(control->GetParent()->GetSafeHwnd(), POINT{centre.x, centre.y}) &&
               PumpUntil([&] { return control->GetSelectionState() != 0; });
    }
    // A pixel of the same column as (x, y) that lies outside rect, on the bar: the colour that a
    // face running left to right has behind the pixel.
    static COLORREF BehindInColumn(const DibCanvas& canvas, const CRect& rect, int x)
    {
        return canvas.At(x, rect.top > 0 ? 0 : canvas.Height() - 1);
    }
};

}    // namespace

// Two toolbars in one row of the top dock bar, with a stretch of dock bar between them. The
// dock-bar gradient behind them (each toolbar's top row) is one gradient over the dock bar, so the
// line across dock bar, first toolbar, gap and second toolbar has no step anywhere: a toolbar
// that started the gradient again would jump back to the dark end at its left edge.
TEST_F(OfficeThemeFrameTest, DockBarGradientRunsOnAcrossTheSeamOfTwoToolbarsInOneRow)
{
    for (const int number : {2, 7}) {
        SCOPED_TRACE("theme " + std::to_string(number));
        CXTPOffice2003Theme* theme = UseTheme(number);
        ASSERT_NE(nullptr, theme);
        ASSERT_EQ(number, theme->GetBaseThemeNumber());
        CXTPToolBar* first = AddBar(L"First", 3);
        CXTPToolBar* second = AddBar(L"Second", 3);
        ASSERT_TRUE(first && second);
        CXTPDockBar* top = commandBars->GetDockBar(xtpBarTop);
        const CRect firstPlace = RectInParent(first);
        CRect drop(firstPlace.right + 20, firstPlace.top + 2, firstPlace.right + 70, firstPlace.bottom - 2);
        top->ClientToScreen(&drop);
        ASSERT_TRUE(commandBars->DockCommandBar(second, &drop, top));
        Relayout();
        ASSERT_EQ(1u, Rows(top).size()) << "both toolbars share the row";
        // Far apart ends, so that a restart shows as a jump of many levels.
        theme->m_grcDockBar.SetStandardValue(RGB(0, 0, 0), RGB(250, 250, 250));

        CRect dockClient;
        top->GetClientRect(&dockClient);
        DibCanvas dock(dockClient.Width(), dockClient.Height());
        theme->FillDockBarBackground(CDC::FromHandle(dock.DC()), top);
        std::vector<COLORREF> line;
        for (int x = 0; x < dockClient.Width(); ++x)
            line.push_back(dock.At(x, 0));
        for (CXTPToolBar* bar : {first, second}) {
            const CRect place = RectInParent(bar);
            ASSERT_EQ(0, place.top) << "the row starts at the dock bar's top";
            auto canvas = Print(bar);
            for (int x = 0; x < canvas->Width() && place.left + x < static_cast<int>(line.size()); ++x)
                line[static_cast<size_t>(place.left + x)] = canvas->At(x, 0);
            EXPECT_LE(FrameThemeChannelStep(dock.At(place.left, 0), canvas->At(0, 0)), 2)
                << "the toolbar's first column continues the dock bar: " << FrameThemeHex(canvas->At(0, 0));
        }
        EXPECT_LE(FrameThemeChannelStep(theme->m_grcDockBar.clrLight.GetEffective(), line.front()), 2)
            << "the gradient starts at the dock bar's left edge";
        int steepest = 0;
        int at = 0;
        for (size_t x = 1; x < line.size(); ++x) {
            const int step = FrameThemeChannelStep(line[x - 1], line[x]);
            if (step > steepest) {
                steepest = step;
                at = static_cast<int>(x);
            }
        }
        EXPECT_LE(steepest, 2) << "a step of " << steepest << " at x " << at << " (first toolbar "
                               << firstPlace.left << ".." << firstPlace.right << ", second from "
                               << RectInParent(second).left << ")";

        for (CXTPToolBar* bar : {first, second})
            commandBars->RemoveToolBar(bar);
        Relayout();
    }
}

// A toolbar that wraps its buttons into two rows: the toolbar gradient runs from its top down to
// the end of the first row's box; below that the face is the gradient's end colour alone.
TEST_F(OfficeThemeFrameTest, TwoRowToolbarHasItsGradientBehindTheFirstRowOnly)
{
    for (const int number : {2, 7}) {
        SCOPED_TRACE("theme " + std::to_string(number));
        CXTPOffice2003Theme* theme = UseTheme(number);
        ASSERT_NE(nullptr, theme);
        CXTPToolBar* bar = AddBar(L"Rows", 12);
        ASSERT_NE(nullptr, bar);
        bar->ModifyFlags(0, xtpBarFlagHideWrap);    // wrap what does not fit instead of hiding it
        SetFrameWidth(220);
        Relayout();
        std::set<LONG> rowTops;
        CRect firstRow;
        bool haveFirst = false;
        for (int i = 0; i < bar->GetControlCount(); ++i) {
            CXTPControl* control = bar->GetControl(i);
            if (!control->IsVisible())
                continue;
            rowTops.insert(control->GetLayoutRect().top);
            if (!haveFirst) {
                firstRow = control->GetLayoutRect();
                haveFirst = true;
            }
        }
        ASSERT_TRUE(haveFirst);
        ASSERT_GE(rowTops.size(), 2u) << "the buttons wrap into rows";
        theme->m_grcToolBar.SetStandardValue(RGB(250, 250, 250), RGB(100, 100, 100));
        const COLORREF end = theme->m_grcToolBar.clrDark.GetEffective();
        const COLORREF start = theme->m_grcToolBar.clrLight.GetEffective();

        auto canvas = Print(bar);
        const int w = canvas->Width();
        const int h = canvas->Height();
        const int split = firstRow.bottom + 1;
        ASSERT_LT(split, h - 2);
        // Right of the gripper and left of the expand button; buttons draw captions only.
        const int left = 14;
        const int right = w - 14;
        auto onControl = [&](int x, int y) {
            for (int i = 0; i < bar->GetControlCount(); ++i) {
                if (bar->GetControl(i)->IsVisible() && bar->GetControl(i)->GetRect().PtInRect(CPoint(x, y)))
                    return true;
            }
            return false;
        };
        int below = 0;
        int belowWrong = 0;
        for (int y = split; y < h - 1; ++y) {
            for (int x = left; x < right; ++x) {
                if (onControl(x, y))
                    continue;
                ++below;
                belowWrong += canvas->At(x, y) == end ? 0 : 1;
            }
        }
        EXPECT_GT(below, 0);
        EXPECT_EQ(0, belowWrong) << "pixels below the first row that are not " << FrameThemeHex(end);
        for (int x = left; x < right; x += 7) {
            EXPECT_LE(FrameThemeChannelStep(start, canvas->At(x, 1)), 3)
                << "the gradient starts light at x " << x << ": " << FrameThemeHex(canvas->At(x, 1));
        }
        EXPECT_NE(FrameThemeHex(end), FrameThemeHex(canvas->At(left, split - 2))) << "still the gradient";

        commandBars->RemoveToolBar(bar);
        SetFrameWidth(640);
    }
}

// A hot menu-bar title in theme 7: a white frame without its corner pixels (they show the bar's
// face behind), a colour-32 frame inside it whose corners are half way to white, and inside that
// the hot face. Checked, the same title falls back to the square Office 2003 frame.
TEST_F(OfficeThemeFrameTest, HotMenuTitleHasTheWhiteFrameWithBlendedCornersAndCheckedFallsBack)
{
    CXTPOffice2003Theme* theme = UseTheme(7);
    ASSERT_NE(nullptr, dynamic_cast<CXTPVisualStudio2008Theme*>(theme));
    CXTPMenuBar* menuBar = AddMenuBar();
    ASSERT_NE(nullptr, menuBar);
    ASSERT_GE(menuBar->GetControlCount(), 2);
    ASSERT_TRUE(BringToForeground(frame->GetSafeHwnd()));
    CXTPControl* view = menuBar->GetControl(1);
    ASSERT_TRUE(MakeHot(view));

    const CRect item = view->GetRect();
    auto canvas = Print(menuBar);
    const COLORREF white = theme->GetColor(COLOR_WINDOW);
    const COLORREF frameColor = theme->GetColor(32);
    const COLORREF blended = BlendColors(frameColor, white, 0.5);
    EXPECT_EQ(FrameThemeHex(BehindInColumn(*canvas, item, item.left)), FrameThemeHex(canvas->At(item.left, item.top)))
        << "the outer corner is the bar's face";
    EXPECT_EQ(FrameThemeHex(BehindInColumn(*canvas, item, item.right - 1)),
              FrameThemeHex(canvas->At(item.right - 1, item.bottom - 1)));
    for (const POINT p : {POINT{item.left + 1, item.top}, POINT{item.left, item.top + 1},
                          POINT{item.right - 2, item.bottom - 1}, POINT{item.right - 1, item.top + item.Height() / 2}})
        EXPECT_EQ(FrameThemeHex(white), FrameThemeHex(canvas->At(p.x, p.y))) << "white at " << p.x << "," << p.y;
    for (const POINT p : {POINT{item.left + 1, item.top + 1}, POINT{item.right - 2, item.top + 1},
                          POINT{item.left + 1, item.bottom - 2}, POINT{item.right - 2, item.bottom - 2}})
        EXPECT_EQ(FrameThemeHex(blended), FrameThemeHex(canvas->At(p.x, p.y))) << "blended at " << p.x << "," << p.y;
    EXPECT_EQ(FrameThemeHex(frameColor), FrameThemeHex(canvas->At(item.left + 2, item.top + 1)));
    EXPECT_EQ(FrameThemeHex(frameColor), FrameThemeHex(canvas->At(item.left + 1, item.bottom - 3)));
    const COLORREF face = canvas->At(item.left + 2, item.top + 2);
    if (theme->m_bSchemeColorsApplied)
        EXPECT_LE(FrameThemeChannelStep(theme->m_grcHotHighlight.clrLight.GetEffective(), face), 2) << FrameThemeHex(face);
    else
        EXPECT_EQ(FrameThemeHex(theme->GetColor(31)), FrameThemeHex(face));

    view->SetChecked(TRUE);
    canvas = Print(menuBar);
    EXPECT_EQ(FrameThemeHex(theme->GetColor(50)), FrameThemeHex(canvas->At(item.left, item.top)))
        << "checked: a square frame from the very corner";
    EXPECT_EQ(FrameThemeHex(theme->GetColor(50)), FrameThemeHex(canvas->At(item.right - 1, item.bottom - 1)));
    const COLORREF checkedFace = canvas->At(item.left + 1, item.top + 1);
    if (theme->m_bSchemeColorsApplied)
        EXPECT_LE(FrameThemeChannelStep(theme->m_grcPressedHighlight.clrLight.GetEffective(), checkedFace), 2);
    else
        EXPECT_EQ(FrameThemeHex(theme->GetColor(33)), FrameThemeHex(checkedFace));
    view->SetChecked(FALSE);
}

// The File popup opened by a click on its title, in theme 7, read from the screen: the hot item
// under the pointer has the popup highlight face inside a rounded outline whose corner pixels blend
// with the icon column or the popup's face; the separator is two lines (colours 39 and 20) from the
// caption column to the item's right edge; the icon column ends in a colour-39 and a colour-20 line.
TEST_F(OfficeThemeFrameTest, PopupOfTheMenuBarShowsTheHotItemSeparatorAndIconColumnLines)
{
    auto* theme = dynamic_cast<CXTPVisualStudio2008Theme*>(UseTheme(7));
    ASSERT_NE(nullptr, theme);
    CXTPMenuBar* menuBar = AddMenuBar();
    ASSERT_NE(nullptr, menuBar);
    commandBars->GetCommandBarsOptions()->animationType = xtpAnimateNone;
    // Distinct colours for the hot item, so that face, outline and what lies under them differ.
    theme->m_grcPopupHighlight.SetStandardValue(RGB(250, 240, 200), RGB(200, 120, 40));
    theme->m_clrPopupHighlightBorder.SetStandardValue(RGB(20, 60, 160));
    ASSERT_TRUE(BringToForeground(frame->GetSafeHwnd()));

    CXTPControl* file = menuBar->GetControl(0);
    CXTPCommandBar* popup = file->GetSubBar();
    ASSERT_NE(nullptr, popup);
    CPoint titleCentre = file->GetRect().CenterPoint();
    menuBar->ClientToScreen(&titleCentre);
    ASSERT_TRUE(ClickAt(POINT{titleCentre.x, titleCentre.y}));
    ASSERT_TRUE(PumpUntil([&] { return popup->GetSafeHwnd() && popup->IsWindowVisible(); }));
    ASSERT_GE(popup->GetControlCount(), 3);
    CXTPControl* count = popup->GetControl(0);
    CXTPControl* orphan = popup->GetControl(1);
    CXTPControl* exitItem = popup->GetControl(2);
    ASSERT_TRUE(exitItem->GetBeginGroup()) << "the separator precedes Exit";
    ASSERT_TRUE(MakeHot(count));
    PumpPending();

    RgbImage shot;
    ASSERT_TRUE(PumpUntil([&] {
        popup->UpdateWindow();
        shot = CaptureClient(popup->GetSafeHwnd());
        const CRect r = count->GetRect();
        return !shot.IsEmpty() && shot.At(r.left + 3, r.top) == RGB(20, 60, 160);
    })) << "the hot item's outline reaches the screen";

    // The hot item: outline, blended corners, face.
    const CRect r = count->GetRect();
    const COLORREF border = RGB(20, 60, 160);
    for (const POINT p : {POINT{r.left + 3, r.top}, POINT{r.right - 4, r.top}, POINT{r.left + 3, r.bottom - 1},
                          POINT{r.left, r.top + 3}, POINT{r.right - 1, r.bottom - 4}, POINT{r.left + 1, r.top + 1},
                          POINT{r.right - 2, r.top + 1}, POINT{r.left + 1, r.bottom - 2}, POINT{r.right - 2, r.bottom - 2}})
        EXPECT_EQ(FrameThemeHex(border), FrameThemeHex(shot.At(p.x, p.y))) << "outline at " << p.x << "," << p.y;
    // Each corner's edge pixels: 60 on the pixel next to the corner, 120 on the next, over what the
    // row below the item shows in that column (the popup's face or the icon column, which run top
    // to bottom unchanged).
    const int under = orphan->GetRect().top + 1;
    struct Edge {
        int x, y, alpha;
    };
    for (const Edge e : {Edge{r.left + 1, r.top, 60}, Edge{r.left + 2, r.top, 120}, Edge{r.right - 2, r.top, 60},
                         Edge{r.right - 3, r.top, 120}, Edge{r.left + 1, r.bottom - 1, 60},
                         Edge{r.right - 3, r.bottom - 1, 120}}) {
        const COLORREF expected = BlendColors(border, shot.At(e.x, under), e.alpha / 255.0);
        EXPECT_LE(FrameThemeChannelStep(expected, shot.At(e.x, e.y)), 1)
            << "alpha " << e.alpha << " at " << e.x << "," << e.y << ": " << FrameThemeHex(shot.At(e.x, e.y))
            << " for " << FrameThemeHex(expected);
    }
    EXPECT_EQ(FrameThemeHex(shot.At(r.left, under)), FrameThemeHex(shot.At(r.left, r.top)))
        << "the corner pixel itself is left alone";
    const int faceX = r.left + 4;    // in the empty icon cell: Count has no icon
    EXPECT_EQ(FrameThemeHex(RGB(250, 240, 200)), FrameThemeHex(shot.At(faceX, r.top + 1))) << "the face starts light";
    EXPECT_LE(FrameThemeChannelStep(RGB(200, 120, 40), shot.At(faceX, r.bottom - 2)), 160 / std::max(1, r.Height() - 2) + 2)
        << "and ends dark: " << FrameThemeHex(shot.At(faceX, r.bottom - 2));

    // The separator over Exit.
    const CRect e = exitItem->GetRect();
    const int x1 = e.left + theme->GetIconColumnWidth(popup) + theme->m_nTextGap - 1;
    const COLORREF line39 = theme->GetColor(39);
    const COLORREF line20 = theme->GetColor(20);
    const COLORREF face41 = theme->GetColor(41);
    ASSERT_NE(line39, face41);
    EXPECT_TRUE(RegionIs(shot, CRect(x1, e.top - 2, e.right + 1, e.top - 1), line39)) << "the dark line";
    EXPECT_TRUE(RegionIs(shot, CRect(x1, e.top - 1, e.right + 1, e.top), line20)) << "the light line under it";
    EXPECT_EQ(FrameThemeHex(face41), FrameThemeHex(shot.At(x1 - 1, e.top - 2))) << "nothing left of the caption column";

    // The icon column's edge, down the whole column, hot item included.
    const CRect borders = popup->GetBorders();
    const int edge = borders.left - 1 + theme->GetIconColumnWidth(popup);
    const int columnTop = borders.top;
    const int columnBottom = shot.height - borders.bottom;
    if (r.top > columnTop) {
        EXPECT_TRUE(RegionIs(shot, CRect(edge, columnTop, edge + 1, r.top), line39));
        EXPECT_TRUE(RegionIs(shot, CRect(edge + 1, columnTop, edge + 2, r.top), line20));
    }
    EXPECT_TRUE(RegionIs(shot, CRect(edge, r.bottom, edge + 1, columnBottom), line39));
    EXPECT_TRUE(RegionIs(shot, CRect(edge + 1, r.bottom, edge + 2, columnBottom), line20));
    EXPECT_EQ(FrameThemeHex(face41), FrameThemeHex(shot.At(edge + 2, orphan->GetRect().CenterPoint().y)))
        << "the popup's face right of the lines";

    CXTPCommandBars::EndAllTracking();
    EXPECT_TRUE(PumpUntil([&] { return !popup->GetSafeHwnd() || !popup->IsWindowVisible(); }));
}

// The popup's gripper setting decides its icon column: on, the column's two edge lines run down
// the popup; off (as an application menu sets it), the popup has no column and nothing of the
// lines shows. The menu's popup is opened by a click each time.
TEST_F(OfficeThemeFrameTest, APopupShowsItsIconColumnOnlyWithTheGripperSetting)
{
    auto* theme = dynamic_cast<CXTPVisualStudio2008Theme*>(UseTheme(7));
    ASSERT_NE(nullptr, theme);
    CXTPMenuBar* menuBar = AddMenuBar();
    ASSERT_NE(nullptr, menuBar);
    commandBars->GetCommandBarsOptions()->animationType = xtpAnimateNone;
    ASSERT_TRUE(BringToForeground(frame->GetSafeHwnd()));
    CXTPControl* file = menuBar->GetControl(0);
    auto* popup = dynamic_cast<CXTPPopupBar*>(file->GetSubBar());
    ASSERT_NE(nullptr, popup);
    const COLORREF line39 = theme->GetColor(39);
    const COLORREF line20 = theme->GetColor(20);
    ASSERT_NE(line39, line20);

    for (const BOOL on : {TRUE, FALSE}) {
        SCOPED_TRACE(on ? "gripper on" : "gripper off");
        popup->SetDoubleGripper(on);
        EXPECT_EQ(!!on, (popup->GetBarStyle() & XTP_CBRS_GRIPPER) != 0);
        CPoint titleCentre = file->GetRect().CenterPoint();
        menuBar->ClientToScreen(&titleCentre);
        ASSERT_TRUE(ClickAt(POINT{titleCentre.x, titleCentre.y}));
        ASSERT_TRUE(PumpUntil([&] { return popup->GetSafeHwnd() && popup->IsWindowVisible(); }));
        ASSERT_GE(popup->GetControlCount(), 2);
        // The lines would stand at the column's right edge; measured with the bit set, as the
        // theme places the column.
        const CRect borders = popup->GetBorders();
        const int edge = borders.left - 1 + theme->GetIconColumnWidth(popup);
        const int top = borders.top;
        RgbImage shot;
        ASSERT_TRUE(PumpUntil([&] {
            popup->UpdateWindow();
            shot = CaptureClient(popup->GetSafeHwnd());
            return !shot.IsEmpty() && shot.height > top + 4;
        }));
        const CRect column(edge, top, edge + 1, shot.height - borders.bottom);
        const CRect light(edge + 1, top, edge + 2, shot.height - borders.bottom);
        EXPECT_EQ(!!on, RegionIs(shot, column, line39)) << "the dark edge line";
        EXPECT_EQ(!!on, RegionIs(shot, light, line20)) << "the light edge line";
        CXTPCommandBars::EndAllTracking();
        ASSERT_TRUE(PumpUntil([&] { return !popup->GetSafeHwnd() || !popup->IsWindowVisible(); }));
    }
}
