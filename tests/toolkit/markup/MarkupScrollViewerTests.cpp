// The scroll viewer without a window: which bars exist for which visibilities, the offsets and their
// limits, the scroll commands and the wheel, the bar's geometry and hit test, and its drawing
// compared with the platform's own scroll-bar drawing at the rectangles the geometry gives.
//
// Cases named "Classic" run only in the classic-look pass (TARNWICK_CLASSIC_LOOK=1, visual styles
// off in the prefix); the themed ones expect the default visual style.

#include "MarkupDocumentSupport.h"
#include "MarkupScrollViewerSupport.h"

#include "tests/support/DibCanvas.h"
#include "toolkit/foundation/XTPWinThemeWrapper.h"
#include "toolkit/markup/XTPMarkupDrawingContext.h"

#include <vssym32.h>

#include <string>
#include <vector>

using namespace markuptests;

namespace {

// Each case parses one document into m_pRoot against a markup context made without a window and
// lays it out at a fixed size; the root itself is the viewer under test.
class MarkupScrollViewerTest : public MarkupTest {
protected:
    void SetUp() override
    {
        MarkupTest::SetUp();
        // A context with no window is enough here, since layout, scrolling and rendering into a
        // canvas all go through it alone.
        m_pContext = CreateMarkupContext(nullptr);
    }
    void TearDown() override
    {
        // The root is released before the context it was parsed against.
        ReleaseMarkupElement(&m_pRoot);
        ReleaseMarkupContext(&m_pContext);
        MarkupTest::TearDown();
    }

    // Parses the document and lays it out in width x height.
    CXTPMarkupScrollViewer* Load(const std::wstring& text, int width = 120, int height = 100)
    {
        // A case may load more than once. The earlier tree is released first, so only the newest
        // one is laid out and torn down.
        ReleaseMarkupElement(&m_pRoot);
        m_pRoot = ParseMarkupText(m_pContext, text.c_str());
        // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_NE(nullptr, m_pRoot) << Narrow(text.c_str());
        Layout(width, height);
        return Viewer();
    }
    // Offsets are clamped and bars are created or dropped during this pass. The cases therefore
    // call it again after changing a visibility or the content's size.
    void Layout(int width, int height)
    {
        CXTPMarkupDrawingContext dc(m_pContext);
        m_pRoot->Measure(&dc, width, height);
        m_pRoot->Arrange(RECT{0, 0, width, height});
    }
    // Null when the root is not a scroll viewer.
    CXTPMarkupScrollViewer* Viewer() const { return MarkupDynamicCast<CXTPMarkupScrollViewer>(m_pRoot); }
    CXTPMarkupFrameworkElement* Content() const
    {
        // The content as a framework element, so that cases can change its height directly.
        return MarkupDynamicCast<CXTPMarkupFrameworkElement>(Viewer()->GetContent());
    }

    CXTPMarkupContext* m_pContext = nullptr;
    CXTPMarkupUIElement* m_pRoot = nullptr;
};

// Each row wraps one Border of the given size and lays it out at the default 120 by 100. The
// gripper must exist exactly when both bars do. The lower-case and upper-case rows show that
// visibility values match regardless of case.
TEST_F(MarkupScrollViewerTest, VisibilitiesDecideWhichBarsAndGripperExist)
{
    struct Case {
        const wchar_t* attributes;
        int contentWidth;
        int contentHeight;
        bool vertical;
        bool horizontal;
    };
    const Case cases[] = {
        {L"", 50, 50, true, false},     // defaults: vertical Visible, horizontal Disabled
        {L"", 500, 300, true, false},
        {L"VerticalScrollBarVisibility='Auto'", 50, 50, false, false},
        {L"VerticalScrollBarVisibility='Auto'", 50, 300, true, false},
        {L"VerticalScrollBarVisibility='auto'", 50, 300, true, false},
        {L"VerticalScrollBarVisibility='Disabled'", 50, 300, false, false},
        {L"HorizontalScrollBarVisibility='Auto'", 90, 50, true, false},
        {L"HorizontalScrollBarVisibility='Auto'", 110, 50, true, true},   // wider than 120 less the bar
        {L"HorizontalScrollBarVisibility='Visible' VerticalScrollBarVisibility='Disabled'", 10, 10, false, true},
        {L"HorizontalScrollBarVisibility='VISIBLE' VerticalScrollBarVisibility='Auto'", 10, 10, false, true},
    };
    for (const Case& c : cases) {
        const std::wstring text = L"<ScrollViewer " + std::wstring(c.attributes) + L"><Border Width='" +
                                  std::to_wstring(c.contentWidth) + L"' Height='" + std::to_wstring(c.contentHeight) +
                                  L"'/></ScrollViewer>";
        // Names the document in any failure, since every row shares one loop.
        SCOPED_TRACE(Narrow(text.c_str()));
        CXTPMarkupScrollViewer* viewer = Load(text);
        ASSERT_NE(nullptr, viewer);
        EXPECT_EQ(c.vertical, viewer->GetVerticalScrollBar() != nullptr);
        EXPECT_EQ(c.horizontal, viewer->GetHorizontalScrollBar() != nullptr);
        EXPECT_EQ(c.vertical && c.horizontal, viewer->GetGripper() != nullptr);
        if (c.vertical) {
            EXPECT_EQ(CXTPMarkupScrollBar::orientationVertical, viewer->GetVerticalScrollBar()->GetOrientation());
        }
        if (c.horizontal) {
            EXPECT_EQ(CXTPMarkupScrollBar::orientationHorizontal, viewer->GetHorizontalScrollBar()->GetOrientation());
        }
    }
}

TEST_F(MarkupScrollViewerTest, ClipsAndPutsBarsOverTheContentInDrawingOrder)
{
    CXTPMarkupScrollViewer* viewer =
        Load(L"<ScrollViewer HorizontalScrollBarVisibility='Visible'><Border Width='300' Height='300' "
             L"Background='White'/></ScrollViewer>");
    // The document never sets ClipToBounds, yet the viewer reports it as true, so the 300 by 300
    // content is cut at the viewport.
    const CXTPMarkupBool* clip = MarkupDynamicCast<CXTPMarkupBool>(viewer->GetValue(CXTPMarkupUIElement::m_pClipToBoundsProperty));
    ASSERT_NE(nullptr, clip);
    EXPECT_TRUE(static_cast<BOOL>(*clip));

    // Visual children are in drawing order: content, vertical bar, horizontal bar, then gripper.
    // The bars therefore paint over the content. An index past the last gives null.
    ASSERT_EQ(4, viewer->GetVisualChildrenCount());
    EXPECT_EQ(viewer->GetContent(), viewer->GetVisualChild(0));
    EXPECT_EQ(viewer->GetVerticalScrollBar(), viewer->GetVisualChild(1));
    EXPECT_EQ(viewer->GetHorizontalScrollBar(), viewer->GetVisualChild(2));
    EXPECT_EQ(viewer->GetGripper(), viewer->GetVisualChild(3));
    EXPECT_EQ(nullptr, viewer->GetVisualChild(4));
    // The bars and the gripper name the viewer as their logical parent, as well as being its
    // visual children.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(viewer, viewer->GetVisualChild(i)->GetLogicalParent());

    // Bars sit along the right and bottom edges, the gripper in the corner; a point over a bar hits
    // the bar, not the content under it, and the gripper answers only in its corner.
    const int w = GetSystemMetrics(SM_CXVSCROLL);
    // The expected rectangles are built from the system metrics, so they follow whatever breadths
    // the platform reports. The vertical bar stops above the horizontal one, and the gripper fills
    // the corner between them.
    const int h = GetSystemMetrics(SM_CYHSCROLL);
    EXPECT_EQ((RECT{120 - w, 0, 120, 100 - h}), viewer->GetVerticalScrollBar()->GetFinalRect());
    EXPECT_EQ((RECT{0, 100 - h, 120 - w, 100}), viewer->GetHorizontalScrollBar()->GetFinalRect());
    EXPECT_EQ((RECT{120 - w, 100 - h, 120, 100}), viewer->GetGripper()->GetFinalRect());
    EXPECT_EQ(viewer->GetVerticalScrollBar(), viewer->InputHitTest(120 - w / 2, 10));
    EXPECT_EQ(viewer->GetHorizontalScrollBar(), viewer->InputHitTest(10, 100 - h / 2));
    // (119, 99) is the last pixel of the 120 by 100 layout, inside the corner rectangle.
    EXPECT_EQ(viewer->GetGripper(), viewer->InputHitTest(119, 99));
    // (3, 3) is clear of both bars, so the content answers.
    EXPECT_EQ(viewer->GetContent(), viewer->InputHitTest(3, 3));
}

TEST_F(MarkupScrollViewerTest, DroppingABarResetsItsOffsetAndShowingItAgainMakesANewOne)
{
    CXTPMarkupScrollViewer* viewer = Load(L"<ScrollViewer><Border Height='300'/></ScrollViewer>");
    // 300 high in a 100 viewport: an offset of 50 moves the content's arranged top to -50.
    viewer->SetScrollOffset(CXTPMarkupScrollViewer::kVertical, 50);
    EXPECT_EQ(50, viewer->GetScrollOffset(CXTPMarkupScrollViewer::kVertical));
    EXPECT_EQ(-50, viewer->GetContent()->GetFinalRect().top);

    // Enum value 0 for this property leaves no vertical bar after the next layout. That same
    // layout returns the offset to 0 and leaves the content as the only visual child.
    viewer->SetValue(CXTPMarkupScrollViewer::m_pVerticalScrollBarVisibilityProperty, CreateMarkupEnum(0));
    Layout(120, 100);
    EXPECT_EQ(nullptr, viewer->GetVerticalScrollBar());
    EXPECT_EQ(0, viewer->GetScrollOffset(CXTPMarkupScrollViewer::kVertical));
    EXPECT_EQ(0, viewer->GetContent()->GetFinalRect().top);
    EXPECT_EQ(1, viewer->GetVisualChildrenCount());

    // Value 2 brings a bar back after layout. The offset stays 0, and the earlier 50 does not
    // return with it.
    viewer->SetValue(CXTPMarkupScrollViewer::m_pVerticalScrollBarVisibilityProperty, CreateMarkupEnum(2));
    Layout(120, 100);
    ASSERT_NE(nullptr, viewer->GetVerticalScrollBar());
    EXPECT_EQ(0, viewer->GetScrollOffset(CXTPMarkupScrollViewer::kVertical));
}

TEST_F(MarkupScrollViewerTest, ScrollCommandsAndTheWheelStayWithinZeroAndTheMaximum)
{
    // 300 high in 100: maximum 299 - (100 - 1) = 200.
    CXTPMarkupScrollViewer* viewer = Load(L"<ScrollViewer><Border Height='300'/></ScrollViewer>");
    // Vertical maximum is 300 - 100 = 200. No horizontal bar exists, and its maximum is 0.
    constexpr int V = CXTPMarkupScrollViewer::kVertical;
    EXPECT_EQ(200, viewer->GetMaxScrollOffset(V));
    EXPECT_EQ(0, viewer->GetMaxScrollOffset(CXTPMarkupScrollViewer::kHorizontal));

    struct Step {
        int command;
        int position;
        int expected;
    };
    // Traced from 0: a line is 16 and a page is 100. LINEUP stays at 0, two LINEDOWNs reach 32,
    // PAGEDOWN gives 132, the next PAGEDOWN stops at 200, PAGEUP gives 100 and LINEUP 84. Thumb
    // positions are clamped into 0..200 (500 becomes 200, -5 becomes 0), and ENDSCROLL leaves the
    // offset alone.
    const Step steps[] = {
        {SB_LINEUP, 0, 0},         {SB_LINEDOWN, 0, 16},      {SB_LINEDOWN, 0, 32},   {SB_PAGEDOWN, 0, 132},
        {SB_PAGEDOWN, 0, 200},     {SB_LINEDOWN, 0, 200},     {SB_PAGEUP, 0, 100},    {SB_LINEUP, 0, 84},
        {SB_THUMBTRACK, 150, 150}, {SB_THUMBPOSITION, 500, 200}, {SB_THUMBTRACK, -5, 0}, {SB_BOTTOM, 0, 200},
        {SB_ENDSCROLL, 0, 200},    {SB_TOP, 0, 0},            {SB_PAGEUP, 0, 0},      {SB_THUMBPOSITION, 40, 40},
    };
    // No layout runs inside the loop. The viewer's offset, the content's arranged top (its
    // negative) and the bar's nPos must all follow each command directly.
    for (const Step& step : steps) {
        viewer->Scroll(V, step.command, step.position);
        EXPECT_EQ(step.expected, viewer->GetScrollOffset(V)) << "command " << step.command;
        EXPECT_EQ(-step.expected, viewer->GetContent()->GetFinalRect().top);
        EXPECT_EQ(step.expected, viewer->GetVerticalScrollBar()->GetScrollInfo().nPos);
    }
    // No horizontal bar: nothing moves.
    viewer->Scroll(CXTPMarkupScrollViewer::kHorizontal, SB_PAGEDOWN, 0);
    // Without a horizontal bar the command is ignored, and the offset stays 0.
    EXPECT_EQ(0, viewer->GetScrollOffset(CXTPMarkupScrollViewer::kHorizontal));

    // The wheel moves 48 per message whatever the delta, down for a negative one.
    viewer->SetScrollOffset(V, 0);
    // Each message moves 48 whatever its size. -120, -1 and -960 each add 48 (48, 96, 144), then
    // +120 and +1 each take 48 back.
    const int deltas[] = {-120, -1, -960, 120, 1};
    const int expected[] = {48, 96, 144, 96, 48};
    for (int i = 0; i < 5; ++i) {
        CXTPMarkupMouseWheelEventArgs args(nullptr, viewer);
        args.m_nDelta = deltas[i];
        viewer->OnMouseWheel(&args);
        // The wheel handler marks the message handled, so it goes no further.
        EXPECT_TRUE(args.IsHandled());
        EXPECT_EQ(expected[i], viewer->GetScrollOffset(V)) << "delta " << deltas[i];
    }
    // Six more downward messages from 48 would reach 336, but the offset stops at the maximum 200.
    for (int i = 0; i < 6; ++i) {
        CXTPMarkupMouseWheelEventArgs args(nullptr, viewer);
        args.m_nDelta = -120;
        viewer->OnMouseWheel(&args);
    }
    EXPECT_EQ(200, viewer->GetScrollOffset(V));
}

TEST_F(MarkupScrollViewerTest, ShrinkingContentPullsTheOffsetBack)
{
    CXTPMarkupScrollViewer* viewer = Load(L"<ScrollViewer><Border Height='300'/></ScrollViewer>");
    constexpr int V = CXTPMarkupScrollViewer::kVertical;
    // Starting at the old maximum 200, shrinking the content to 250 lowers the maximum to 250 -
    // 100 = 150. The next layout pulls the offset down to it, and nMax becomes the height less
    // one, 249.
    viewer->SetScrollOffset(V, 200);
    Content()->SetHeight(250);
    Layout(120, 100);
    EXPECT_EQ(150, viewer->GetScrollOffset(V));    // the content's end stays at the viewport's end
    EXPECT_EQ(-150, viewer->GetContent()->GetFinalRect().top);
    EXPECT_EQ(249, viewer->GetVerticalScrollBar()->GetScrollInfo().nMax);
    // 80 fits in 100, so the maximum and the offset both fall to 0.
    Content()->SetHeight(80);
    Layout(120, 100);
    EXPECT_EQ(0, viewer->GetScrollOffset(V));
    // The content then fills the viewport.
    EXPECT_EQ((RECT{0, 0, 120 - GetSystemMetrics(SM_CXVSCROLL), 100}), viewer->GetContent()->GetFinalRect());
}

TEST_F(MarkupScrollViewerTest, OffsetsSetBeforeTheFirstArrangeAreClampedByIt)
{
    // Parsed directly, with no layout, so no arrange has run yet.
    m_pRoot = ParseMarkupText(m_pContext, L"<ScrollViewer><Border Height='300'/></ScrollViewer>");
    ASSERT_NE(nullptr, m_pRoot);
    // With no maximum known yet, a too-large vertical offset is stored as given (1000).
    Viewer()->SetScrollOffset(CXTPMarkupScrollViewer::kVertical, 1000);
    EXPECT_EQ(1000, Viewer()->GetScrollOffset(CXTPMarkupScrollViewer::kVertical));
    // A negative offset, by contrast, is clamped to 0 at once.
    Viewer()->SetScrollOffset(CXTPMarkupScrollViewer::kHorizontal, -7);
    EXPECT_EQ(0, Viewer()->GetScrollOffset(CXTPMarkupScrollViewer::kHorizontal));
    // The first layout brings 1000 down to the maximum 200.
    Layout(120, 100);
    EXPECT_EQ(200, Viewer()->GetScrollOffset(CXTPMarkupScrollViewer::kVertical));
}

TEST_F(MarkupScrollViewerTest, ScrollInfoRecomputesTheGeometryOnlyWhenMaximumPageOrPositionChange)
{
    CXTPMarkupScrollViewer* viewer = Load(L"<ScrollViewer><Border Height='300'/></ScrollViewer>");
    CXTPMarkupScrollBar* bar = viewer->GetVerticalScrollBar();
    const RECT rect = bar->GetFinalRect();
    SCROLLINFO info = bar->GetScrollInfo();

    // The minimum is not compared: a record differing only there is not taken.
    info.nMin = 5;
    // The record held and the new one differ only in nMin, so the new one is not stored. Arranging
    // at the same rectangle keeps posMin at 0.
    bar->SetScrollInfo(info);
    bar->Arrange(rect);
    EXPECT_EQ(0, bar->GetScrollInfo().nMin);
    EXPECT_EQ(0, bar->GetGeometry().posMin);

    // A new position is taken whole and marks the bar, so the same rectangle lays it out again.
    info.nPos = 200;
    // nPos differs, so the whole record is stored at once, nMin 5 included. The geometry still
    // shows the old position until the next Arrange, which lays the bar out again even at an
    // unchanged rectangle.
    bar->SetScrollInfo(info);
    EXPECT_EQ(5, bar->GetScrollInfo().nMin);
    EXPECT_EQ(0, bar->GetGeometry().pos);
    bar->Arrange(rect);
    EXPECT_EQ(200, bar->GetGeometry().pos);
    EXPECT_EQ(5, bar->GetGeometry().posMin);
}

TEST_F(MarkupScrollViewerTest, GeometryFollowsTheSystemMetricsAndTheScrollInformation)
{
    CXTPMarkupScrollViewer* viewer = Load(L"<ScrollViewer><Border Height='300'/></ScrollViewer>");
    CXTPMarkupScrollBar* bar = viewer->GetVerticalScrollBar();
    const int arrow = GetSystemMetrics(SM_CYVSCROLL);
    const int breadth = GetSystemMetrics(SM_CXVSCROLL);
    // Range 0..299 with a page of 100 on a 100-long bar gives the thumb a third of the track
    // between the arrows, or at least max(16, arrow / 2). With arrows of 17, for example, the
    // track is 66, the thumb 22 and the free room 44.
    const ExpectedGeometry g = ExpectGeometry(arrow, 100, 0, 299, 100, 0);
    const SCROLLBARPOSINFO& spi = bar->GetGeometry();
    EXPECT_EQ(0, spi.pxTop);
    EXPECT_EQ(100, spi.pxBottom);
    EXPECT_EQ(0, spi.pxLeft);
    EXPECT_EQ(breadth, spi.pxRight);
    EXPECT_EQ(g.thumb, spi.cpxThumb);
    EXPECT_EQ(arrow, spi.pxUpArrow);
    EXPECT_EQ(100 - arrow, spi.pxDownArrow);
    EXPECT_EQ(arrow, spi.pxMin);
    EXPECT_EQ(g.free, spi.cpx);
    EXPECT_EQ(g.thumbStart, spi.pxThumbTop);
    EXPECT_EQ(g.thumbStart + g.thumb, spi.pxThumbBottom);
    EXPECT_EQ(0, spi.pxPopup);
    EXPECT_TRUE(spi.fVert);
    EXPECT_EQ((RECT{0, 0, breadth, 100}), spi.rc);

    viewer->SetScrollOffset(CXTPMarkupScrollViewer::kVertical, 200);
    // 200 is the last page start, so the thumb top is arrow + MulDiv(200, free, 300 - 100) = arrow
    // + free, touching the second arrow.
    EXPECT_EQ(100 - arrow - g.thumb, bar->GetGeometry().pxThumbTop);    // at the end of the track

    // Positions from pixels: the minimum before the track, the last page start after it.
    EXPECT_EQ(0, bar->PositionFromPixel(arrow - 1));
    EXPECT_EQ(200, bar->PositionFromPixel(arrow + g.free));
    EXPECT_EQ(MulDiv(299 - 99, g.free / 2, g.free), bar->PositionFromPixel(arrow + g.free / 2));

    // Short bars: arrows take at most half the length each, the thumb keeps its minimum.
    bar->CalcScrollBarInfo(RECT{0, 0, breadth, 20});
    // On a 20-long bar both arrows come out 10, half the length each.
    EXPECT_EQ(10, bar->GetGeometry().pxUpArrow);
    EXPECT_EQ(10, bar->GetGeometry().pxDownArrow);
    // Range 0..99999 with a page of 100 makes the proportional thumb less than a pixel, so the
    // minimum max(16, arrow / 2) applies.
    SCROLLINFO big = {sizeof(SCROLLINFO), SIF_ALL, 0, 99999, 100, 0, 0};
    bar->SetScrollInfo(big);
    bar->CalcScrollBarInfo(RECT{0, 0, breadth, 100});
    EXPECT_EQ(std::max(16, arrow / 2), bar->GetGeometry().cpxThumb);
}

TEST_F(MarkupScrollViewerTest, HitTestNamesEachPartAlongTheAxis)
{
    CXTPMarkupScrollViewer* viewer =
        Load(L"<ScrollViewer HorizontalScrollBarVisibility='Visible'><Border Width='400' Height='300'/></ScrollViewer>");
    CXTPMarkupScrollBar* vertical = viewer->GetVerticalScrollBar();
    const SCROLLBARPOSINFO& g = vertical->GetGeometry();
    struct Case {
        int along;
        int expected;
    };
    // Along the vertical axis the codes are: 60 over the first arrow, 64 over the thumb, 63
    // between the thumb and the second arrow, 61 over the second arrow, and 0 at or beyond either
    // end. At offset 0 there is no track before the thumb.
    const Case cases[] = {
        {0, 60}, {g.pxUpArrow - 1, 60}, {g.pxThumbTop, 64}, {g.pxThumbBottom - 1, 64}, {g.pxThumbBottom, 63},
        {g.pxDownArrow - 1, 63}, {g.pxDownArrow, 61}, {g.pxBottom - 1, 61}, {g.pxBottom, 0}, {-1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, vertical->HitTest(POINT{5, c.along})) << "at " << c.along;
    // x equal to pxRight is one past the bar's breadth and hits nothing.
    EXPECT_EQ(0, vertical->HitTest(POINT{g.pxRight, 30}));
    viewer->SetScrollOffset(CXTPMarkupScrollViewer::kVertical, 100);
    // Scrolled to 100, the thumb has moved down. The first pixel after the arrow now falls in the
    // track before the thumb, code 62.
    EXPECT_EQ(62, vertical->HitTest(POINT{5, g.pxUpArrow}));

    // The horizontal bar reads x along its axis.
    CXTPMarkupScrollBar* horizontal = viewer->GetHorizontalScrollBar();
    // The horizontal bar uses the same fields, with pxThumbTop and pxBottom measured along x.
    EXPECT_FALSE(horizontal->GetGeometry().fVert);
    EXPECT_EQ(60, horizontal->HitTest(POINT{1, 5}));
    EXPECT_EQ(64, horizontal->HitTest(POINT{horizontal->GetGeometry().pxThumbTop, 5}));
    EXPECT_EQ(61, horizontal->HitTest(POINT{horizontal->GetGeometry().pxBottom - 1, 5}));

    // A page that covers the range: nothing to scroll, no part answers.
    CXTPMarkupScrollViewer* still = Load(L"<ScrollViewer><Border Height='60'/></ScrollViewer>");
    EXPECT_FALSE(still->GetVerticalScrollBar()->IsScrollable());
    EXPECT_EQ(0, still->GetVerticalScrollBar()->HitTest(POINT{5, 1}));
}

TEST_F(MarkupScrollViewerTest, HotPartFollowsTheMouseAndLeavingClearsIt)
{
    CXTPMarkupScrollViewer* viewer = Load(L"<ScrollViewer><Border Height='300'/></ScrollViewer>");
    CXTPMarkupScrollBar* bar = viewer->GetVerticalScrollBar();
    // The pointer is three pixels into the bar. At y 2 it is over the first arrow (60), and then
    // one pixel into the thumb (64).
    const int x = bar->GetFinalRect().left + 3;
    CXTPMarkupMouseEventArgs over(CXTPMarkupInputElement::m_pMouseMoveEvent, bar, nullptr, x, 2);
    bar->OnMouseMove(&over);
    // A move over the bar is handled by the bar.
    EXPECT_TRUE(over.IsHandled());
    EXPECT_EQ(60, bar->GetGeometry().ht);
    CXTPMarkupMouseEventArgs thumb(CXTPMarkupInputElement::m_pMouseMoveEvent, bar, nullptr, x,
                                   bar->GetGeometry().pxThumbTop + 1);
    bar->OnMouseMove(&thumb);
    EXPECT_EQ(64, bar->GetGeometry().ht);
    CXTPMarkupMouseEventArgs leave(CXTPMarkupInputElement::m_pMouseLeaveEvent, bar);
    bar->OnMouseLeave(&leave);
    // Leaving resets the hot part to 0.
    EXPECT_EQ(0, bar->GetGeometry().ht);
}

// ---- Drawing against the platform

// Renders the document into a canvas of its own.
void RenderInto(CXTPMarkupUIElement* root, testsupport::DibCanvas& canvas)
{
    // Renders the root over the canvas's full size.
    const RECT rc = {0, 0, canvas.Width(), canvas.Height()};
    RenderMarkupElement(root, canvas.DC(), &rc);
}

// Gives the expected picture the same ground the content's background gives the rendered one.
void FillWith(testsupport::DibCanvas& canvas, COLORREF colour)
{
    const RECT rc = {0, 0, canvas.Width(), canvas.Height()};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(canvas.DC(), &rc, brush);
    DeleteObject(brush);
}

// Pixels of region that differ between two canvases.
int Differences(const testsupport::DibCanvas& a, const testsupport::DibCanvas& b, const RECT& region)
{
    // Counts pixels inside region only, so pixels outside the bar never affect a comparison.
    int differ = 0;
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x)
            differ += a.At(x, y) != b.At(x, y) ? 1 : 0;
    return differ;
}

// The rectangle along the axis from..to of a bar whose final rectangle is bar.
RECT Along(const RECT& bar, bool vertical, int from, int to)
{
    // from and to are offsets from the bar's start along its axis; across the axis the rectangle
    // keeps the bar's full breadth.
    return vertical ? RECT{bar.left, bar.top + from, bar.right, bar.top + to}
                    : RECT{bar.left + from, bar.top, bar.left + to, bar.bottom};
}

// Content larger than the viewport in both directions, so both bars can scroll. Its opaque
// background fills any pixel a bar leaves unpainted.
const wchar_t kBothBars[] =
    L"<ScrollViewer HorizontalScrollBarVisibility='Visible'><Border Width='400' Height='300' "
    L"Background='#FF204080'/></ScrollViewer>";

// The "SCROLLBAR" parts of the two track pieces, by number: before the thumb 6 (vertical) and 4
// (horizontal), after it 7 and 5.
constexpr int kTrackBeforeVert = 6;
constexpr int kTrackBeforeHorz = 4;
constexpr int kTrackAfterVert = 7;
constexpr int kTrackAfterHorz = 5;

// The track pieces the bars ask the visual style for, recorded on their way to the library: the
// style under Wine draws all four track parts alike, so their pixels cannot tell them apart.
struct TrackDraw {
    int part;
    RECT rect;
};
// Filled by RecordingThemeDraw while a TrackDrawRecording exists, and cleared when one is
// constructed.
std::vector<TrackDraw> g_trackDraws;

HRESULT WINAPI RecordingThemeDraw(HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip)
{
    // Only parts 4 to 7 are kept, with an empty rectangle when none is given.
    if (part >= 4 && part <= 7)
        g_trackDraws.push_back({part, rect ? *rect : RECT{}});
    using Draw = HRESULT(WINAPI*)(HTHEME, HDC, int, int, const RECT*, const RECT*);
    // Every call, recorded or not, is forwarded to table A's entry. When that table has none, the
    // call returns E_FAIL.
    auto real = reinterpret_cast<Draw>(reinterpret_cast<void*>(
        GetWinThemeTableA().GetEntry(CXTPWinThemeTable::EntryDrawThemeBackground)));
    return real ? real(theme, dc, part, state, rect, clip) : E_FAIL;
}

// Puts the recorder into the shared table that the bars' wrappers draw through, for the scope.
class TrackDrawRecording {
public:
    // Saves table B's current entry before putting the recorder in its place. The destructor
    // restores it, so the swap lasts only for the scope.
    TrackDrawRecording() : m_saved(GetWinThemeTableB().GetEntry(CXTPWinThemeTable::EntryDrawThemeBackground))
    {
        g_trackDraws.clear();
        GetWinThemeTableB().SetEntry(CXTPWinThemeTable::EntryDrawThemeBackground,
                                     reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&RecordingThemeDraw)));
    }
    // Not copyable, so exactly one object restores the saved entry.
    TrackDrawRecording(const TrackDrawRecording&) = delete;
    TrackDrawRecording& operator=(const TrackDrawRecording&) = delete;
    ~TrackDrawRecording() { GetWinThemeTableB().SetEntry(CXTPWinThemeTable::EntryDrawThemeBackground, m_saved); }

private:
    FARPROC m_saved;
};

TEST_F(MarkupScrollViewerTest, ThemedBarsDrawTheScrollBarPartsOfTheVisualStyle)
{
    // The expected picture is drawn through a wrapper of its own on the same SCROLLBAR class, so
    // both pictures use one visual style.
    CXTPWinThemeWrapper theme;
    theme.OpenThemeData(nullptr, L"SCROLLBAR");
    ASSERT_TRUE(theme.IsAppThemed()) << "the prefix should have its visual style on";

    CXTPMarkupScrollViewer* viewer = Load(kBothBars, 160, 120);
    // The vertical bar's thumb is hot.
    CXTPMarkupScrollBar* vertical = viewer->GetVerticalScrollBar();
    // A move with no event, placed over the thumb, makes part 64 hot. The assertion confirms this
    // before drawing.
    CXTPMarkupMouseEventArgs over(nullptr, vertical, nullptr, vertical->GetFinalRect().left + 2,
                                  vertical->GetGeometry().pxThumbTop + 2);
    vertical->OnMouseMove(&over);
    ASSERT_EQ(64, vertical->GetGeometry().ht);

    testsupport::DibCanvas rendered(160, 120);
    RenderInto(m_pRoot, rendered);
    // The content reaches under both bars: the parts are drawn over its colour.
    testsupport::DibCanvas expected(160, 120);
    FillWith(expected, RGB(0x20, 0x40, 0x80));

    // For each bar the expected picture repeats the parts in order: both arrows, the track before
    // the thumb (skipped when empty, as at offset 0), the thumb, its gripper only when the thumb
    // is longer than 13, and the track after.
    for (CXTPMarkupScrollBar* bar : {vertical, viewer->GetHorizontalScrollBar()}) {
        const SCROLLBARPOSINFO& g = bar->GetGeometry();
        const bool v = g.fVert != FALSE;
        const RECT rc = bar->GetFinalRect();
        const int hot = g.ht;
        // State 2 for the hot part, 1 for every other part.
        auto state = [hot](int part) { return hot == part ? 2 : 1; };
        const RECT first = Along(rc, v, g.pxTop, g.pxUpArrow);
        const RECT second = Along(rc, v, g.pxDownArrow, g.pxBottom);
        const RECT before = Along(rc, v, g.pxUpArrow, g.pxThumbTop);
        const RECT thumb = Along(rc, v, g.pxThumbTop, g.pxThumbBottom);
        const RECT after = Along(rc, v, g.pxThumbBottom, g.pxDownArrow);
        theme.DrawThemeBackground(expected.DC(), SBP_ARROWBTN, v ? ABS_UPNORMAL : ABS_LEFTNORMAL, &first, nullptr);
        theme.DrawThemeBackground(expected.DC(), SBP_ARROWBTN, v ? ABS_DOWNNORMAL : ABS_RIGHTNORMAL, &second, nullptr);
        if (!IsRectEmpty(&before))
            theme.DrawThemeBackground(expected.DC(), v ? kTrackBeforeVert : kTrackBeforeHorz, 1, &before, nullptr);
        theme.DrawThemeBackground(expected.DC(), v ? SBP_THUMBBTNVERT : SBP_THUMBBTNHORZ, state(64), &thumb, nullptr);
        if (g.cpxThumb > 13)
            theme.DrawThemeBackground(expected.DC(), v ? SBP_GRIPPERVERT : SBP_GRIPPERHORZ, state(64), &thumb, nullptr);
        theme.DrawThemeBackground(expected.DC(), v ? kTrackAfterVert : kTrackAfterHorz, 1, &after, nullptr);
        // Compared only inside the bar's own rectangle.
        EXPECT_EQ(0, Differences(rendered, expected, rc)) << (v ? "vertical" : "horizontal");
    }
    // The gripper is the button face; the content keeps its own colour under no bar.
    const RECT corner = viewer->GetGripper()->GetFinalRect();
    // The gripper shows the button face. A point away from both bars keeps the content's colour.
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), rendered.At(corner.left + 3, corner.top + 3));
    EXPECT_EQ(RGB(0x20, 0x40, 0x80), rendered.At(5, 5));

    // Scrolled half way, each bar asks for two track pieces: the one nearer its start is the
    // piece before the thumb.
    viewer->SetScrollOffset(CXTPMarkupScrollViewer::kVertical, 60);
    viewer->SetScrollOffset(CXTPMarkupScrollViewer::kHorizontal, 120);
    // Lays out again so that the recorded rectangles come from the new positions.
    Layout(160, 120);
    {
        // The recorder is live only while this canvas renders. The scope closes, restoring table
        // B, before the draws are read.
        TrackDrawRecording recording;
        testsupport::DibCanvas scrolled(160, 120);
        RenderInto(m_pRoot, scrolled);
    }
    // Copied out of the global, which the next recording would clear.
    const std::vector<TrackDraw> draws = g_trackDraws;
    for (const bool v : {true, false}) {
        SCOPED_TRACE(v ? "vertical" : "horizontal");
        std::vector<TrackDraw> pieces;
        for (const TrackDraw& d : draws)
            if ((d.part == kTrackBeforeVert || d.part == kTrackAfterVert) == v)
                pieces.push_back(d);
        ASSERT_EQ(pieces.size(), 2u);
        const auto start = [v](const TrackDraw& d) { return v ? d.rect.top : d.rect.left; };
        // The piece whose start along the axis is smaller is the nearer one.
        const TrackDraw& nearer = start(pieces[0]) < start(pieces[1]) ? pieces[0] : pieces[1];
        const TrackDraw& farther = &nearer == &pieces[0] ? pieces[1] : pieces[0];
        EXPECT_EQ(nearer.part, v ? kTrackBeforeVert : kTrackBeforeHorz) << "the piece before the thumb";
        EXPECT_EQ(farther.part, v ? kTrackAfterVert : kTrackAfterHorz) << "the piece after the thumb";
    }
}

TEST_F(MarkupScrollViewerTest, ThemedBarThatCannotScrollDrawsDisabledArrowsAndOneTrack)
{
    CXTPWinThemeWrapper theme;
    theme.OpenThemeData(nullptr, L"SCROLLBAR");
    ASSERT_TRUE(theme.IsAppThemed());
    // 40 high in 100 leaves nothing to scroll.
    CXTPMarkupScrollViewer* viewer = Load(L"<ScrollViewer><Border Height='40'/></ScrollViewer>", 60, 100);
    CXTPMarkupScrollBar* bar = viewer->GetVerticalScrollBar();
    testsupport::DibCanvas rendered(60, 100);
    RenderInto(m_pRoot, rendered);
    // The canvas is left as created, matching the rendered one where the content draws nothing.
    testsupport::DibCanvas expected(60, 100);    // the content has no background: white stays
    const SCROLLBARPOSINFO& g = bar->GetGeometry();
    const RECT rc = bar->GetFinalRect();
    const RECT first = Along(rc, true, g.pxTop, g.pxUpArrow);
    const RECT second = Along(rc, true, g.pxDownArrow, g.pxBottom);
    const RECT track = Along(rc, true, g.pxUpArrow, g.pxDownArrow);
    theme.DrawThemeBackground(expected.DC(), SBP_ARROWBTN, ABS_UPDISABLED, &first, nullptr);
    theme.DrawThemeBackground(expected.DC(), SBP_ARROWBTN, ABS_DOWNDISABLED, &second, nullptr);
    // Without a thumb the whole track is the part after it.
    theme.DrawThemeBackground(expected.DC(), kTrackAfterVert, 4, &track, nullptr);
    EXPECT_EQ(0, Differences(rendered, expected, rc));
}

TEST_F(MarkupScrollViewerTest, ClassicBarsDrawFrameControlsTrackAndRaisedThumb)
{
    if (!ClassicLookRequested())
        GTEST_SKIP() << "runs in the classic-look pass";
    // The pass sets ThemeActive to "0" before starting this process: no visual style now.
    CXTPWinThemeWrapper theme;
    theme.OpenThemeData(nullptr, L"SCROLLBAR");
    // Fails if the visual style is still on, since every expectation below assumes classic
    // drawing.
    ASSERT_FALSE(theme.IsAppThemed()) << "ThemeActive=\"0\" did not take effect for a new process";

    CXTPMarkupScrollViewer* viewer = Load(kBothBars, 160, 120);
    testsupport::DibCanvas rendered(160, 120);
    RenderInto(m_pRoot, rendered);
    testsupport::DibCanvas expected(160, 120);
    FillWith(expected, RGB(0x20, 0x40, 0x80));
    HDC dc = expected.DC();
    for (CXTPMarkupScrollBar* bar : {viewer->GetVerticalScrollBar(), viewer->GetHorizontalScrollBar()}) {
        const SCROLLBARPOSINFO& g = bar->GetGeometry();
        const bool v = g.fVert != FALSE;
        const RECT rc = bar->GetFinalRect();
        RECT first = Along(rc, v, g.pxTop, g.pxUpArrow);
        RECT second = Along(rc, v, g.pxDownArrow, g.pxBottom);
        RECT track = Along(rc, v, g.pxUpArrow, g.pxDownArrow);
        RECT thumb = Along(rc, v, g.pxThumbTop, g.pxThumbBottom);
        DrawFrameControl(dc, &first, DFC_SCROLL, v ? DFCS_SCROLLUP : DFCS_SCROLLLEFT);
        DrawFrameControl(dc, &second, DFC_SCROLL, v ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT);
        // The text and background colours are set before the track fill, in case the brush is a
        // monochrome pattern, whose two colours come from them.
        SetBkColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_BTNFACE));
        // The same brush the bar is expected to get from the desktop, or the system scroll-bar
        // brush.
        FillRect(dc, &track, DesktopTrackBrush(dc));
        FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
        // Thumb: a button-face fill, then a raised edge drawn inside it.
        DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_ADJUST);
        EXPECT_EQ(0, Differences(rendered, expected, rc)) << (v ? "vertical" : "horizontal");
    }
    const RECT corner = viewer->GetGripper()->GetFinalRect();
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), rendered.At(corner.left + 3, corner.top + 3));
}

TEST_F(MarkupScrollViewerTest, ClassicTrackIsNeverLeftUnfilled)
{
    if (!ClassicLookRequested())
        GTEST_SKIP() << "runs in the classic-look pass";
    // Whatever the desktop answers, the track gets a real brush: with none it is the system
    // scroll-bar brush, so the track's pixels are never the canvas left as it was.
    testsupport::DibCanvas canvas(20, 20);
    // The returned object must be something GDI reports as a brush.
    HBRUSH brush = CXTPMarkupScrollBar::GetClassicTrackBrush(canvas.DC());
    ASSERT_NE(nullptr, brush);
    EXPECT_EQ(static_cast<DWORD>(OBJ_BRUSH), GetObjectType(brush));

    CXTPMarkupScrollViewer* viewer = Load(L"<ScrollViewer><Border Height='40'/></ScrollViewer>", 60, 100);
    testsupport::DibCanvas rendered(60, 100);
    // A colour no track brush gives, so an unfilled track would show it.
    RECT all = {0, 0, 60, 100};
    // A magenta pre-fill; any track pixel still magenta after rendering was never painted.
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(rendered.DC(), &all, magenta);
    DeleteObject(magenta);
    RenderInto(m_pRoot, rendered);
    const SCROLLBARPOSINFO& g = viewer->GetVerticalScrollBar()->GetGeometry();
    const RECT rc = viewer->GetVerticalScrollBar()->GetFinalRect();
    const RECT track = Along(rc, true, g.pxUpArrow, g.pxDownArrow);
    int unfilled = 0;
    for (int y = track.top; y < track.bottom; ++y)
        for (int x = track.left; x < track.right; ++x)
            unfilled += rendered.At(x, y) == RGB(255, 0, 255) ? 1 : 0;
    EXPECT_EQ(0, unfilled);
}

} // namespace
