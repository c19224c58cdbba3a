// Shapes: desired sizes with and without Stretch, the point-list grammar, exact GDI pixels of
// rectangles, paths, lines and polylines, the hit tests of ellipses and lines, the scaled copy of
// a flat path, and the build errors of stroke names and path data.

#include "MarkupDocumentSupport.h"
#include "MarkupLayoutSupport.h"
#include "tests/support/DibCanvas.h"

#include "toolkit/markup/XTPMarkupParser.h"
#include "toolkit/markup/XTPMarkupShape.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace markuptests;
using testsupport::DibCanvas;

namespace {

// Pure black as the canvas reads it back; PixelList and the pixel checks compare COLORREF values
// exactly, so a blended or grey pixel never counts as black.
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Adds to the shared layout fixture helpers that build a document from text, lay it out in a given
// box and draw it into a canvas. Every helper hands back the root, and the test must Release it.
class MarkupShapeTest : public MarkupContextLayoutTest {
protected:
    // Builds the document, lays it out in the canvas and renders it with GDI; null on a build
    // error (the text is in m_strError). The caller releases the root.
    CXTPMarkupUIElement* Render(const wchar_t* text, DibCanvas& canvas)
    {
        // The layout box is the whole canvas, so element coordinates after Arrange are canvas
        // pixels.
        CXTPMarkupUIElement* root = Layout(text, canvas.Width(), canvas.Height());
        if (root) {
            // The context built with no second device and FALSE is the GDI form; RenderGdiPlus
            // builds it from the DC alone.
            CXTPMarkupDrawingContext dc(canvas.DC(), nullptr, FALSE);
            root->Render(&dc);
        }
        return root;
    }
    // The same through GDI+, as a window's paint draws.
    CXTPMarkupUIElement* RenderGdiPlus(const wchar_t* text, DibCanvas& canvas)
    {
        CXTPMarkupUIElement* root = Layout(text, canvas.Width(), canvas.Height());
        if (root) {
            CXTPMarkupDrawingContext dc(canvas.DC());
            root->Render(&dc);
        }
        return root;
    }
    // Parses the text with a fresh parser and a builder bound to the fixture's context. It stores
    // the builder's last error on every call, whether or not the build succeeded. Only then does
    // it measure the root and arrange it into the rectangle from (0,0) to (width,height).
    CXTPMarkupUIElement* Layout(const wchar_t* text, int width, int height)
    {
        CXTPMarkupParser parser;
        parser.SetBuffer(text, text + wcslen(text));
        CXTPMarkupBuilder builder(m_pContext);
        CXTPMarkupUIElement* root = builder.Parse(&parser);
        m_strError = Narrow(builder.GetLastError());
        if (!root)
            return nullptr;
        // A default-constructed context is all the measure pass gets here; drawing happens later,
        // in Render or RenderGdiPlus, on a context bound to the canvas.
        CXTPMarkupDrawingContext measure;
        root->Measure(&measure, width, height);
        root->Arrange(RECT{0, 0, width, height});
        return root;
    }

    // Narrowed error text from the most recent Layout call. Tests stream it into failure messages,
    // and StrokeNamesAndPathDataInDocuments checks how it starts.
    std::string m_strError;
};

// Lists every pixel of exactly the given colour as "(x,y)", top row first and left to right within
// a row. A whole drawn shape can then be compared as one string; for example, a red run at y=5
// covering x=3 and x=4 gives "(3,5)(4,5)".
std::string PixelList(const DibCanvas& canvas, COLORREF colour)
{
    std::string out;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            if (canvas.At(x, y) == colour)
                out += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    return out;
}

} // namespace

// Runs each text through the point collection's converter. Valid lists give integer points in
// order and their bounding rect. A fraction, an odd count of numbers, a leading plus, a stray or
// doubled comma, a semicolon or a lone sign gives null instead.
TEST_F(MarkupShapeTest, PointListGrammar)
{
    struct Case {
        const wchar_t* text;
        bool valid;
        const char* points;
        RECT bounds;
    };
    // Commas and blanks both separate numbers, so "0 0, 10 10" reads as two points. Blanks around
    // the list are ignored. An empty list is valid, with no points and an all-zero rect.
    const Case cases[] = {
        {L"0,0 10,10 10,0", true, "0,0 10,10 10,0", {0, 0, 10, 10}},
        {L"0 0, 10 10", true, "0,0 10,10", {0, 0, 10, 10}},
        {L"-5,-6 7,8", true, "-5,-6 7,8", {-5, -6, 7, 8}},
        {L"  3,4  ", true, "3,4", {3, 4, 3, 4}},
        {L"", true, "", {0, 0, 0, 0}},
        {L"1.5,2", false, "", {}},
        {L"0,0 10", false, "", {}},
        {L"+1,2", false, "", {}},
        {L",1 2", false, "", {}},
        {L"1,,2", false, "", {}},
        {L"1;2", false, "", {}},
        {L"-,2", false, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        CXTPMarkupString* text = CreateMarkupString(c.text);
        CXTPMarkupPointCollection prototype;
        // ConvertFrom is called on a throwaway prototype and returns a new collection or null. The
        // test drops its reference to the string before reading the result.
        auto* points = static_cast<CXTPMarkupPointCollection*>(prototype.ConvertFrom(nullptr, text));
        text->Release();
        if (!c.valid) {
            EXPECT_EQ(nullptr, points);
            // MarkupRelease runs here too, so a collection that came back against the expectation
            // is still released.
            MarkupRelease(points);
            continue;
        }
        ASSERT_NE(nullptr, points);
        std::string list;
        for (const POINT& p : points->GetPoints())
            list += (list.empty() ? "" : " ") + std::to_string(p.x) + "," + std::to_string(p.y);
        EXPECT_EQ(c.points, list);
        // The bounds are the extreme coordinates of the points: "-5,-6 7,8" spans {-5,-6,7,8}. A
        // single point gives a zero-size rect at that point, as "3,4" does.
        EXPECT_TRUE(EqualRect(&c.bounds, &points->GetBounds()));
        points->Release();
    }
}

// Measures each shape alone against an available size and reads its desired size. Without Stretch
// a Rectangle wants nothing, while Fill takes all of the available size. A stroked Line adds to
// its far coordinate: 0..100 at y=10 wants 100x11, and a 4-thick vertical line at x=20 wants 22
// wide; with no Stroke nothing is added. For a Polyline, a 3-thick stroke makes a height of 2 at
// y=0 but leaves 5 at y=5, and a Polygon adds none.
TEST_F(MarkupShapeTest, DesiredSizes)
{
    struct Case {
        const wchar_t* text;
        SIZE available;
        SIZE desired;
    };
    // Marks an axis as unbounded. A Uniform or UniformToFill shape wants 0 along that axis and the
    // available length along the bounded one, as the cases {U,40}→{0,40} and {60,U}→{60,0} show.
    const int U = XTP_MARKUP_UNBOUNDED;
    const Case cases[] = {
        {L"<Rectangle Fill='Red'/>", {60, 40}, {0, 0}},
        {L"<Rectangle Fill='Red' Stretch='Fill'/>", {60, 40}, {60, 40}},
        {L"<Rectangle Fill='Red' Stretch='Uniform'/>", {U, 40}, {0, 40}},
        {L"<Ellipse Fill='Red' Stretch='UniformToFill'/>", {60, U}, {60, 0}},
        {L"<Line X1='0' Y1='10' X2='100' Y2='10' Stroke='Black'/>", {U, U}, {100, 11}},
        {L"<Line X1='20' Y1='0' X2='20' Y2='30' Stroke='Black' StrokeThickness='4'/>", {U, U}, {22, 30}},
        {L"<Line X1='0' Y1='10' X2='100' Y2='10'/>", {U, U}, {100, 10}},
        {L"<Line X1='5' Y1='10' X2='100' Y2='30' Stroke='Black' Stretch='Fill'/>", {50, 60}, {50, 60}},
        {L"<Polyline Points='10,10 30,20' Stroke='Black'/>", {U, U}, {30, 20}},
        {L"<Polyline Points='-10,-10 30,-2' Stroke='Black'/>", {U, U}, {40, 8}},
        {L"<Polyline Points='0,5 40,5' Stroke='Black' StrokeThickness='3'/>", {U, U}, {40, 5}},
        {L"<Polyline Points='0,0 40,0' Stroke='Black' StrokeThickness='3'/>", {U, U}, {40, 2}},
        {L"<Polyline Points='0,0 40,0'/>", {U, U}, {40, 0}},
        {L"<Polygon Points='0,0 40,0' Stroke='Black' StrokeThickness='3'/>", {U, U}, {40, 0}},
        {L"<Polyline Stroke='Black'/>", {60, 40}, {0, 0}},
        {L"<Path Data='M 10 10 L 30 25' Stroke='Black'/>", {U, U}, {30, 25}},
        {L"<Path Data='M 10 10 L 30 25' Stroke='Black' Stretch='Fill'/>", {70, 80}, {70, 80}},
        {L"<Path Stroke='Black'/>", {60, 40}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        // The 1x1 layout only builds the tree. The Measure call below, with each case's available
        // size, sets the desired size that is checked.
        CXTPMarkupUIElement* root = Layout(c.text, 1, 1);
        ASSERT_NE(nullptr, root) << m_strError;
        CXTPMarkupDrawingContext dc;
        root->Measure(&dc, c.available.cx, c.available.cy);
        EXPECT_EQ(c.desired.cx, root->GetDesiredSize().cx);
        EXPECT_EQ(c.desired.cy, root->GetDesiredSize().cy);
        root->Release();
    }
}

// A closed 10x10 square drawn with relative moves, given a margin of 5 and pinned to the top left,
// must cover x and y 5..14 exactly: no gap inside and no spill outside. That leaves 900-100 = 800
// white pixels.
TEST_F(MarkupShapeTest, PathFillsExactlyItsSquare)
{
    DibCanvas canvas(30, 30);
    CXTPMarkupUIElement* root = Render(L"<Path Data='M 0 0 h 10 v 10 h -10 z' Fill='Red' Margin='5' "
                                       L"HorizontalAlignment='Left' VerticalAlignment='Top'/>",
                                       canvas);
    ASSERT_NE(nullptr, root) << m_strError;
    std::string expected;
    // Built in row-major order to match PixelList.
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x)
            expected += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    EXPECT_EQ(expected, PixelList(canvas, kRed));
    EXPECT_EQ(30 * 30 - 100, canvas.Count(kWhite));
    root->Release();
}

// The points span 100x50, and Fill stretches them to 50x50, so the segment runs from (0,0) to
// (50,50). The expected pixels are (0,0) through (49,49), exactly 50 of them.
TEST_F(MarkupShapeTest, StretchedPolylineDrawsTheBoxDiagonal)
{
    DibCanvas canvas(60, 60);
    CXTPMarkupUIElement* root = Render(L"<Polyline Points='0,0 100,50' Stretch='Fill' Stroke='Black' Width='50' "
                                       L"Height='50' HorizontalAlignment='Left' VerticalAlignment='Top'/>",
                                       canvas);
    ASSERT_NE(nullptr, root) << m_strError;
    std::string expected;
    for (int i = 0; i < 50; ++i)
        expected += "(" + std::to_string(i) + "," + std::to_string(i) + ")";
    EXPECT_EQ(expected, PixelList(canvas, kBlack)) << "GDI leaves the end point out";
    root->Release();
}

// The black line is one pixel wide from x=0 to 100 at y=10, so x=0..99 are set. The red Line sets
// no coordinates, so all of them are 0, and despite its thickness of 5 it must leave no red pixel.
TEST_F(MarkupShapeTest, LineDrawsOnePixelWideWithoutAThickness)
{
    DibCanvas canvas(120, 20);
    CXTPMarkupUIElement* root = Render(L"<StackPanel><Line X1='0' Y1='10' X2='100' Y2='10' Stroke='Black'/>"
                                       L"<Line Stroke='Red' StrokeThickness='5'/></StackPanel>",
                                       canvas);
    ASSERT_NE(nullptr, root) << m_strError;
    std::string expected;
    for (int x = 0; x < 100; ++x)
        expected += "(" + std::to_string(x) + ",10)";
    EXPECT_EQ(expected, PixelList(canvas, kBlack));
    EXPECT_EQ(0, canvas.Count(kRed)) << "a line with every coordinate 0 draws nothing";
    root->Release();
}

// A 20x10 box with a blue fill inside a 2-thick red frame. Radii of 100 are capped to the box, so
// the corners curve away and (0,0) and (19,9) stay white. Setting RadiusX alone leaves the corners
// square and red.
TEST_F(MarkupShapeTest, RectangleFrameFillAndCorners)
{
    struct Case {
        const char* what;
        const wchar_t* radii;
        COLORREF corner;
    };
    const Case cases[] = {
        {"square", L"", kRed},
        {"radii capped to the box: the corners stay empty", L"RadiusX='100' RadiusY='100'", kWhite},
        {"RadiusY unset: square corners", L"RadiusX='100'", kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DibCanvas canvas(20, 10);
        const std::wstring text = L"<Rectangle Fill='Blue' Stroke='Red' StrokeThickness='2' " +
                                  std::wstring(c.radii) + L"/>";
        CXTPMarkupUIElement* root = Render(text.c_str(), canvas);
        ASSERT_NE(nullptr, root) << m_strError;
        EXPECT_EQ(c.corner, canvas.At(0, 0));
        EXPECT_EQ(c.corner, canvas.At(19, 9));
        EXPECT_EQ(kBlue, canvas.At(10, 5));
        EXPECT_EQ(kRed, canvas.At(10, 0)) << "the frame along the straight top";
        EXPECT_EQ(kRed, canvas.At(10, 1));
        if (c.corner == kRed) {
            // Square corners: a frame 2 wide on every side, the fill exactly inside it.
            const RECT inner = {2, 2, 18, 8};
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 20; ++x) {
                    const POINT p = {x, y};
                    ASSERT_EQ(PtInRect(&inner, p) ? kBlue : kRed, canvas.At(x, y)) << x << ", " << y;
                }
        }
        root->Release();
    }
}

// Values the converters accept but GDI+ cannot draw (it recursed out of stack on curves far outside
// their box, and dashed a long line into billions of segments): the engine bounds what it hands on.
// Radii stop at half the box, a frame at the box's width, and a dash pattern whose segments would
// be shorter than a pixel, or not numbers, draws the outline solid.
TEST_F(MarkupShapeTest, DrawingValuesBeyondWhatGdiPlusTakesAreBounded)
{
    ASSERT_TRUE(MarkupGdiPlus::IsRunning()) << "the context loads GDI+";
    struct Case {
        const char* what;
        const wchar_t* text;
        POINT drawn[3];   // pixels in the outline's colour
        POINT empty[2];   // pixels left alone
    };
    // Each case names three pixels that must take the outline colour and two that must stay white.
    // The 60x20 borders fill the canvas, so the capped radius is 10 and (0,0) and (59,19) lie
    // outside the capsule. A corner radius of 4 keeps (0,0) white even under a 1000-wide frame.
    // The 3-thick line covers rows 9..11. The 40-wide ellipse spans x=10..50, and its box corners
    // (11,1) and (49,19) stay white.
    const Case cases[] = {
        {"radii far beyond a bordered box: a capsule",
         L"<Border Width='60' Height='20' CornerRadius='1000000000' BorderThickness='3' BorderBrush='Blue'/>",
         {{30, 1}, {30, 18}, {1, 10}}, {{0, 0}, {59, 19}}},
        {"each corner its own huge radius, with a background",
         L"<Border Width='60' Height='20' CornerRadius='2147483647,1000000000,2147483647,1000000' BorderThickness='2' "
         L"BorderBrush='Blue' Background='Blue'/>",
         {{30, 1}, {30, 10}, {1, 10}}, {{0, 0}, {59, 0}}},
        {"a frame far wider than its box: the box filled",
         L"<Border Width='60' Height='20' CornerRadius='4' BorderThickness='1000' BorderBrush='Blue'/>",
         {{30, 10}, {1, 10}, {58, 10}}, {{0, 0}, {0, 0}}},
        {"dashes of a millionth of a pixel on a long line: solid",
         L"<Line X1='0' Y1='10' X2='2000000000' Y2='10' Stroke='Blue' StrokeThickness='1' "
         L"StrokeDashArray='0.000001'/>",
         {{5, 10}, {30, 10}, {55, 10}}, {{30, 5}, {30, 15}}},
        {"a tiny dash beside a tiny gap on a short thick line: solid",
         L"<Line X1='0' Y1='10' X2='60' Y2='10' Stroke='Blue' StrokeThickness='3' StrokeDashArray='0.0000001 0.0000001'/>",
         {{5, 10}, {30, 11}, {55, 9}}, {{30, 5}, {30, 15}}},
        {"an ellipse's outline far wider than its box (centred, 40 wide), finely dashed: the ellipse filled",
         L"<Ellipse Width='40' Height='20' Stroke='Blue' StrokeThickness='65536' StrokeDashArray='0.01'/>",
         {{30, 10}, {14, 10}, {46, 10}}, {{11, 1}, {49, 19}}},
        {"a negative dash: solid",
         L"<Polyline Points='0,10 60,10' Stroke='Blue' StrokeDashArray='-1 2'/>",
         {{5, 10}, {30, 10}, {55, 10}}, {{30, 5}, {30, 15}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The canvas is as large as every element here, so the element's box and the canvas are
        // the same 60x20.
        DibCanvas canvas(60, 20);
        CXTPMarkupUIElement* root = RenderGdiPlus(c.text, canvas);
        ASSERT_NE(nullptr, root) << m_strError;
        for (const POINT& p : c.drawn)
            EXPECT_EQ(kBlue, canvas.At(p.x, p.y)) << p.x << ", " << p.y;
        for (const POINT& p : c.empty)
            EXPECT_EQ(kWhite, canvas.At(p.x, p.y)) << p.x << ", " << p.y;
        root->Release();
    }
}

// A line's ends may lie billions of pixels away, and the libraries widen and smooth all of it
// before they clip (GDI+ took 17 s over one of 2^31 pixels with a translucent pen): what is handed
// on reaches no further past the drawing's clip box than a few thousand pixels. Read from what the
// drawing records in a metafile; the part shown is where the whole line would be, dashes included.
TEST_F(MarkupShapeTest, LinesReachingFarPastTheClipBoxAreHandedOnCutDown)
{
    struct Recorded {
        std::vector<POINT> ends;
    };
    // Records one document into an enhanced metafile and collects the point of every move-to and
    // line-to record, which are the segment ends the drawing hands to GDI.
    const auto record = [this](const wchar_t* text) {
        Recorded recorded;
        HDC screen = GetDC(nullptr);
        HDC metafile = CreateEnhMetaFileW(screen, nullptr, nullptr, nullptr);
        ReleaseDC(nullptr, screen);
        // (a metafile has no clip box of its own; the drawing's is the element's box)
        IntersectClipRect(metafile, 0, 0, 60, 20);
        EXPECT_NE(nullptr, metafile);
        if (!metafile)
            return recorded;
        // The layout box matches the 60x20 clip, and the context takes the same form as in Render,
        // so these are plain GDI records.
        if (CXTPMarkupUIElement* root = Layout(text, 60, 20)) {
            CXTPMarkupDrawingContext dc(metafile, nullptr, FALSE);
            root->Render(&dc);
            root->Release();
        } else {
            ADD_FAILURE() << m_strError;
        }
        HENHMETAFILE drawn = CloseEnhMetaFile(metafile);
        // With no device the callback only reads the records and plays nothing. Returning 1 from
        // the callback keeps the enumeration going to the last record.
        EnumEnhMetaFile(
            nullptr, drawn,
            [](HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM parameter) -> int {
                auto* into = reinterpret_cast<Recorded*>(parameter);
                // (a move and a line to share their layout: a type and a point)
                if (record->iType == EMR_MOVETOEX || record->iType == EMR_LINETO) {
                    const POINTL& at = reinterpret_cast<const EMRLINETO*>(record)->ptl;
                    into->ends.push_back(POINT{at.x, at.y});
                }
                return 1;
            },
            &recorded, nullptr);
        DeleteEnhMetaFile(drawn);
        return recorded;
    };
    // Far beyond any clip box a drawing has, and far short of the ends written.
    constexpr LONG kFar = 1 << 17;
    // Each of these must come out as exactly one move and one line-to, with both ends within kFar.
    // The cases are a translucent long line, a diagonal across the whole int range, a reversed
    // line with the widest pen, and a dashed line starting 100,010 pixels left of the box.
    const wchar_t* const texts[] = {
        L"<Line X1='0' Y1='0' X2='2147483646' Y2='1' Stroke='#80FF0000'/>",
        L"<Line X1='-2147483647' Y1='-2147483647' X2='2147483647' Y2='2147483647' Stroke='Blue'/>",
        L"<Line X1='2147483647' Y1='5' X2='-2147483647' Y2='5' Stroke='Blue' StrokeThickness='2147483647'/>",
        L"<Line X1='-100010' Y1='10' X2='60' Y2='10' Stroke='Blue' StrokeDashArray='20'/>",
    };
    for (const wchar_t* text : texts) {
        SCOPED_TRACE(Narrow(text));
        const Recorded recorded = record(text);
        // Two points mean the line is still handed on as one segment after the cut, not dropped or
        // split.
        EXPECT_EQ(2u, recorded.ends.size());
        for (const POINT& end : recorded.ends) {
            EXPECT_LE(std::abs(end.x), kFar) << end.x << ", " << end.y;
            EXPECT_LE(std::abs(end.y), kFar) << end.x << ", " << end.y;
        }
    }
    // Nowhere near the box: nothing handed on.
    EXPECT_EQ(0u, record(L"<Line X1='2000000000' Y1='0' X2='2000000001' Y2='2000000000' Stroke='Blue'/>").ends.size());
    // A short line is handed on as written.
    const Recorded whole = record(L"<Line X1='-3000' Y1='10' X2='3000' Y2='12' Stroke='Blue'/>");
    ASSERT_EQ(2u, whole.ends.size());
    EXPECT_EQ(-3000, whole.ends[0].x);
    EXPECT_EQ(3000, whole.ends[1].x);

    // What is shown: the diagonal through the box, and dashes of 20 whose first one in the box
    // ends 10 pixels in (100,010 pixels from the line's start, a whole number of periods and 10).
    struct Shown {
        const wchar_t* text;
        POINT drawn[2];
        POINT empty[2];
    };
    // The second case puts dash and gap at 20 each, so the box holds a dash over x=0..10, a gap
    // over 10..30, a dash over 30..50 and a gap from 50. That is why (4,10) and (40,10) are blue
    // while (20,10) and (57,10) stay white. For the 2-thick diagonal, (5,5) and (15,15) lie on it,
    // and (15,5) and (5,15) lie off it.
    const Shown shown[] = {
        {L"<Line X1='-2147483647' Y1='-2147483647' X2='2147483647' Y2='2147483647' Stroke='Blue' StrokeThickness='2'/>",
         {{5, 5}, {15, 15}}, {{15, 5}, {5, 15}}},
        {L"<Line X1='-100010' Y1='10' X2='60' Y2='10' Stroke='Blue' StrokeDashArray='20'/>",
         {{4, 10}, {40, 10}}, {{20, 10}, {57, 10}}},
    };
    for (const Shown& c : shown) {
        SCOPED_TRACE(Narrow(c.text));
        // Each case is drawn by both back ends, so the cut-down segment has to land where the full
        // line would under either of them.
        for (const bool gdiPlus : {false, true}) {
            SCOPED_TRACE(gdiPlus ? "GDI+" : "GDI");
            if (!gdiPlus && wcsstr(c.text, L"StrokeDashArray"))
                continue; // the GDI back end draws every outline solid
            DibCanvas canvas(60, 20);
            CXTPMarkupUIElement* root = gdiPlus ? RenderGdiPlus(c.text, canvas) : Render(c.text, canvas);
            ASSERT_NE(nullptr, root) << m_strError;
            for (const POINT& p : c.drawn)
                EXPECT_EQ(kBlue, canvas.At(p.x, p.y)) << p.x << ", " << p.y;
            for (const POINT& p : c.empty)
                EXPECT_EQ(kWhite, canvas.At(p.x, p.y)) << p.x << ", " << p.y;
            root->Release();
        }
    }
}

// Fills a bare ellipse, arranges it at the origin in each size and asks for a hit at one point; a
// hit returns the ellipse itself, a miss null. At 10x20, points at the box edge on the axes, such
// as (5,0), (0,10) and (9,10), hit. Near-corner points such as (0,0), (1,1) and (9,19) miss.
TEST_F(MarkupShapeTest, EllipseHitTest)
{
    struct Case {
        SIZE size;
        POINT point;
        bool hit;
    };
    const Case cases[] = {
        {{10, 20}, {5, 10}, true},  {{10, 20}, {0, 0}, false}, {{10, 20}, {5, 0}, true},
        {{10, 20}, {0, 10}, true},  {{10, 20}, {1, 1}, false}, {{10, 20}, {9, 10}, true},
        {{10, 20}, {9, 19}, false},
        // One pixel wide: a half width of 0.5, not a division by 0.
        {{1, 10}, {0, 5}, true},    {{1, 10}, {0, 0}, false},
        // Empty: the element itself, whatever the point.
        {{0, 10}, {0, 5}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.cx) + "x" + std::to_string(c.size.cy) + " at " +
                     std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        auto* ellipse = new CXTPMarkupEllipse();
        ellipse->SetFill(new CXTPMarkupSolidColorBrush(kRed));
        ellipse->Measure(nullptr, c.size.cx, c.size.cy);
        ellipse->Arrange(RECT{0, 0, c.size.cx, c.size.cy});
        EXPECT_EQ(c.hit ? ellipse : nullptr, ellipse->InputHitTestOverride(c.point.x, c.point.y));
        ellipse->Release();
    }
}

// A point hits when its perpendicular distance from the line is within half the thickness. At
// thickness 4 along y=10 the limit is 2, so y=12 hits and y=13 misses. On the 2-thick diagonal,
// (50,51) lies 1/√2 ≈ 0.71 away and hits, while (50,52) lies about 1.41 away and misses. On the
// 3-thick vertical line at x=10, x=11 is 1 away and hits, x=12 is 2 away and misses. With no
// Stroke, or a thickness of 0, the line misses even on its own pixels.
TEST_F(MarkupShapeTest, LineHitTestByPerpendicularDistance)
{
    struct Case {
        const wchar_t* text;
        POINT point;
        bool hit;
    };
    const Case cases[] = {
        {L"<Line X1='0' Y1='10' X2='100' Y2='10' Stroke='Black' StrokeThickness='4'/>", {50, 12}, true},
        {L"<Line X1='0' Y1='10' X2='100' Y2='10' Stroke='Black' StrokeThickness='4'/>", {50, 13}, false},
        {L"<Line X1='0' Y1='0' X2='100' Y2='100' Stroke='Black' StrokeThickness='2'/>", {50, 51}, true},
        {L"<Line X1='0' Y1='0' X2='100' Y2='100' Stroke='Black' StrokeThickness='2'/>", {50, 52}, false},
        {L"<Line X1='10' Y1='0' X2='10' Y2='50' Stroke='Black' StrokeThickness='3'/>", {11, 20}, true},
        {L"<Line X1='10' Y1='0' X2='10' Y2='50' Stroke='Black' StrokeThickness='3'/>", {12, 20}, false},
        {L"<Line X1='0' Y1='10' X2='100' Y2='10' StrokeThickness='4'/>", {50, 10}, false},
        {L"<Line X1='0' Y1='10' X2='100' Y2='10' Stroke='Black' StrokeThickness='0'/>", {50, 10}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text) + " at " + std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        CXTPMarkupUIElement* root = Layout(c.text, 200, 200);
        ASSERT_NE(nullptr, root) << m_strError;
        EXPECT_EQ(c.hit ? root : nullptr, root->InputHitTestOverride(c.point.x, c.point.y));
        root->Release();
    }
}

// The path has zero height. Scaling it to 50x20 takes x from 0..40 to 0..50 but cannot divide by a
// height of 0, so y keeps its value of 5, and this copy carries a pixel offset hint of 0.
TEST_F(MarkupShapeTest, FlatPathWithStretchKeepsItsFlatAxis)
{
    CXTPMarkupPathGeometryBuilder builder;
    const wchar_t* data = L"M 0 5 L 40 5";
    CXTPMarkupPathGeometry* flat = builder.Parse(nullptr, data, static_cast<int>(wcslen(data)));
    ASSERT_NE(nullptr, flat);
    CXTPMarkupPathGeometry* scaled = CXTPMarkupPath::CreateScaledGeometry(flat, 50, 20);
    ASSERT_EQ(2, scaled->GetPointCount());
    EXPECT_FLOAT_EQ(0, scaled->GetPoints()[0].x);
    EXPECT_FLOAT_EQ(50, scaled->GetPoints()[1].x);
    EXPECT_FLOAT_EQ(5, scaled->GetPoints()[0].y) << "no extent to scale: the coordinate stays";
    EXPECT_FLOAT_EQ(5, scaled->GetPoints()[1].y);
    EXPECT_EQ(0, scaled->GetPixelOffsetHint());
    scaled->Release();
    flat->Release();

    // Drawn through a Path with Stretch, the same flat data must reach x=45 on row 5 while leaving
    // (55,5) white and row 6 empty. The line is stretched along x only and stays one pixel thick
    // at y=5.
    DibCanvas canvas(60, 20);
    CXTPMarkupUIElement* root = Render(L"<Path Data='M 0 5 L 40 5' Stroke='Black' Stretch='Fill' Width='50' "
                                       L"Height='20' HorizontalAlignment='Left'/>",
                                       canvas);
    ASSERT_NE(nullptr, root) << m_strError;
    EXPECT_EQ(kBlack, canvas.At(0, 5));
    EXPECT_EQ(kBlack, canvas.At(45, 5)) << "stretched along x";
    EXPECT_EQ(kWhite, canvas.At(55, 5));
    EXPECT_EQ(kWhite, canvas.At(25, 6));
    root->Release();
}

// Stroke enum names match without regard to case ('round', 'TRIANGLE'). Unknown names and
// fractional points fail with an error starting "Cannot convert". Bad path data reports the
// position of the unexpected token. Every case, built or failed, must leave the live object count
// as it was.
TEST_F(MarkupShapeTest, StrokeNamesAndPathDataInDocuments)
{
    struct Case {
        const wchar_t* text;
        const char* errorStart; // null: builds
    };
    const Case cases[] = {
        {L"<Line StrokeStartLineCap='round' StrokeEndLineCap='TRIANGLE' StrokeLineJoin='Bevel' "
         L"StrokeDashArray='2 1'/>",
         nullptr},
        {L"<Line StrokeStartLineCap='Bogus'/>", "Cannot convert"},
        {L"<Line StrokeLineJoin='Square'/>", "Cannot convert"},
        {L"<Polygon Points='1.5,2'/>", "Cannot convert"},
        {L"<Path Data='M 0 0 X 4'/>", "Unexpected token encountered at position '7'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        // Taken before the build and compared after the root is released. A build that fails
        // returns null, so anything it made must be gone by the time it returns.
        const LONG live = CXTPMarkupObject::GetLiveObjectCount();
        CXTPMarkupUIElement* root = Layout(c.text, 10, 10);
        if (!c.errorStart) {
            EXPECT_NE(nullptr, root) << m_strError;
        } else {
            EXPECT_EQ(nullptr, root);
            EXPECT_EQ(0u, m_strError.find(c.errorStart)) << m_strError;
        }
        MarkupRelease(root);
        EXPECT_EQ(live, CXTPMarkupObject::GetLiveObjectCount()) << "what the build made is gone";
    }
}
