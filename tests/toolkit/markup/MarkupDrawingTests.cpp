// The drawing context over GDI and GDI+, drawn into 32-bit DIB sections. Pixels are compared on
// RGB only (GDI leaves the alpha byte 0, GDI+ writes 0xFF), against colours computed here from the
// gradient formula and the colours given, never against images the code made.

#include "tests/support/DibCanvas.h"
#include "tests/toolkit/markup/MarkupTestSupport.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/markup/XTPMarkupDrawingContext.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace markuptests;

namespace {

using Canvas = testsupport::DibCanvas;


// Formats only the red, green and blue bytes of a COLORREF as rgb(r,g,b) for failure messages, so
// the alpha byte never shows.
std::string Show(COLORREF color)
{
    std::ostringstream out;
    out << "rgb(" << int(GetRValue(color)) << "," << int(GetGValue(color)) << "," << int(GetBValue(color)) << ")";
    return out.str();
}

// Every pixel of the canvas against an expectation; reports the first few differences.
void ExpectPixels(const Canvas& canvas, const std::function<COLORREF(int, int)>& expected, int tolerance,
                  const char* what)
{
    // Counts every differing pixel but reports only the first five as separate failures. A wholly
    // wrong canvas therefore gives five messages and one total, not thousands of lines.
    int wrong = 0;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            const COLORREF want = expected(x, y), got = canvas.At(x, y);
            // Each channel is compared on its own against the same absolute tolerance. A tolerance
            // of 0 demands an exact match, and the high byte of either value is never read.
            const bool same = std::abs(GetRValue(want) - GetRValue(got)) <= tolerance &&
                              std::abs(GetGValue(want) - GetGValue(got)) <= tolerance &&
                              std::abs(GetBValue(want) - GetBValue(got)) <= tolerance;
            if (!same && ++wrong <= 5)
                ADD_FAILURE() << what << ": pixel (" << x << "," << y << ") is " << Show(got) << ", expected "
                              << Show(want);
        }
    }
    EXPECT_EQ(0, wrong) << what << ": pixels that differ";
}

// One gradient stop as the tests write it: a colour with red in its low byte, and an offset along
// the gradient line.
struct Stop {
    DWORD color; // 0xAABBGGRR
    double offset;
};

// Builds a linear gradient brush with the stops in the order given. Start and end points are in
// units of the filled rectangle, so (0,0) to (1,0) runs left to right. The caller releases the
// brush.
CXTPMarkupLinearGradientBrush* MakeGradient(std::vector<Stop> stops, double sx, double sy, double ex, double ey,
                                            bool setPoints = true)
{
    CXTPMarkupLinearGradientBrush* brush = new CXTPMarkupLinearGradientBrush();
    for (const Stop& stop : stops)
        brush->GetGradientStops()->Add(new CXTPMarkupGradientStop(stop.color, stop.offset));
    // With setPoints false the brush keeps whatever start and end points it has by default.
    if (setPoints) {
        brush->SetValue(CXTPMarkupLinearGradientBrush::m_pStartPointProperty, new CXTPMarkupPoint(sx, sy));
        brush->SetValue(CXTPMarkupLinearGradientBrush::m_pEndPointProperty, new CXTPMarkupPoint(ex, ey));
    }
    return brush;
}

// The colour at t along the stops (sorted here by offset, written order kept): the first colour up
// to the first offset, the last from the last offset on, linear between neighbours, truncated.
COLORREF RampColor(std::vector<Stop> stops, double t)
{
    // stable_sort keeps tied offsets in written order. That is what makes the first of two equal
    // offsets end the lower segment and the second start the upper one.
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.offset < b.offset; });
    // Turns a stop colour with red in the low byte into a COLORREF, dropping alpha.
    auto rgb = [](DWORD c) { return RGB(c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF); };
    if (t <= stops.front().offset)
        return rgb(stops.front().color);
    if (t >= stops.back().offset)
        return rgb(stops.back().color);
    // The first stop above t picks the segment. Take kThreeStops sorted red 0, green 0.5, blue 1,
    // and t = 0.25: i = 1, distance 0.5, k = 0.5. Red gives 255*0.5 = 127.5, truncated to 127,
    // green likewise 127, blue 0: rgb(127,127,0).
    for (size_t i = 1; i < stops.size(); ++i) {
        const double distance = stops[i].offset - stops[i - 1].offset;
        // A zero distance is skipped, so two stops at one offset never divide by zero.
        if (stops[i].offset > t && distance != 0) {
            // k is the weight of the lower stop: 1 at the lower offset, 0 at the upper one.
            const double k = (stops[i].offset - t) / distance;
            auto mix = [&](int shift) {
                return int((stops[i - 1].color >> shift & 0xFF) * k + (stops[i].color >> shift & 0xFF) * (1 - k));
            };
            return RGB(mix(0), mix(8), mix(16));
        }
    }
    // Reached only when no stop compares greater than t, as with a NaN t.
    return rgb(stops.back().color);
}

// The gradient colour of one pixel of a rectangle width x height: the projection of
// (column, row + 1) onto the line from start to end, in units of its length.
COLORREF GradientColor(const std::vector<Stop>& stops, double sx, double sy, double ex, double ey, int width,
                       int height, int column, int row)
{
    // Start and end are scaled to the rectangle, so the projection runs in pixels.
    sx *= width, ex *= width, sy *= height, ey *= height;
    // Horizontal example over the 80 x 40 rectangle: sx = 0 and ex = 80, so column 40 gives t =
    // 40*80/6400 = 0.5, the middle stop. Vertically over height 40, row 19 gives (19+1)*40/1600 =
    // 0.5. The row term uses row + 1, not the row alone.
    const double t = ((column - sx) * (ex - sx) + (row + 1 - sy) * (ey - sy)) / ((ex - sx) * (ex - sx) + (ey - sy) * (ey - sy));
    return RampColor(stops, t);
}

// Fixture for every test here; it adds nothing to MarkupTest's own setup.
class MarkupDrawing : public MarkupTest {
protected:
    void SetUp() override
    {
        MarkupTest::SetUp();
        // Solid brushes made below register nothing new; a stop collection is an object like any.
    }
};

// Red at 0, green at 0.5, blue at 1, written out of order.
const std::vector<Stop> kThreeStops = {{0xFFFF0000, 1.0}, {0xFF0000FF, 0.0}, {0xFF00FF00, 0.5}};

// Both back end classes, with GDI+ stopped, must produce the truncated projection from
// GradientColor pixel for pixel, with no tolerance.
TEST_F(MarkupDrawing, SoftwareGradientsFollowTheProjectionExactly)
{
    // Two stops at one offset: the first written ends the gradient below it, the second starts
    // the one above it.
    const std::vector<Stop> tiedStops = {{0xFF0000FF, 0.5}, {0xFFFF0000, 0.5}, {0xFF00FF00, 0.0}, {0xFF000000, 1.0}};
    // Holds a reference to its stops, which kThreeStops and tiedStops both outlive.
    struct Row {
        const char* name;
        const std::vector<Stop>& stops;
        double sx, sy, ex, ey;
    } rows[] = {
        {"horizontal", kThreeStops, 0, 0, 1, 0},
        {"vertical", kThreeStops, 0, 0, 0, 1},
        {"diagonal", kThreeStops, 0, 0, 1, 1},
        {"reversed and partial", kThreeStops, 0.75, 0.5, 0.25, 0.25},
        {"two stops at one offset", tiedStops, 0, 0, 0, 1},
    };
    // An 80 x 40 rectangle inside a 100 x 50 canvas, so the white margin shows any paint that
    // spills past it.
    const RECT rc = {10, 5, 90, 45};
    // The GDI+ back end with GDI+ stopped falls back to the same software gradient.
    ASSERT_FALSE(MarkupGdiPlus::IsRunning());
    // Each of the five rows runs once per back end class, ten fills in all.
    for (BOOL gdiPlusClass : {FALSE, TRUE}) {
        for (const Row& row : rows) {
            Canvas canvas(100, 50);
            CXTPMarkupLinearGradientBrush* brush = MakeGradient(row.stops, row.sx, row.sy, row.ex, row.ey);
            {
                // The context lives in its own scope, so its destructor runs before any pixel is
                // read.
                CXTPMarkupDrawingContext dc(canvas.DC(), nullptr, gdiPlusClass);
                dc.FillRectangle(rc.left, rc.top, rc.right, rc.bottom, brush);
            }
            const std::string what = std::string(row.name) + (gdiPlusClass ? ", GDI+ back end stopped" : ", GDI");
            ExpectPixels(
                canvas,
                [&](int x, int y) {
                    // Pixels outside the rectangle must keep the canvas white.
                    if (x < rc.left || x >= rc.right || y < rc.top || y >= rc.bottom)
                        return kWhite;
                    // Coordinates become relative to the rectangle. For "reversed and partial" the
                    // start lands at (60,20) and the end at (20,10). Column 60 on row 19 then
                    // gives t = 0, the red stop, and the colours run leftward and upward from
                    // there.
                    return GradientColor(row.stops, row.sx, row.sy, row.ex, row.ey, rc.right - rc.left,
                                         rc.bottom - rc.top, x - rc.left, y - rc.top);
                },
                0, what.c_str());
            // Each pass makes a fresh brush, so each pass releases its own.
            brush->Release();
        }
    }
}

// Three gradients that must leave the canvas untouched: one with no stops, one whose start equals
// its end, and one with a single stop over a rectangle of zero width.
TEST_F(MarkupDrawing, GradientsWithoutAnythingToDrawLeaveThePixels)
{
    Canvas canvas(40, 40);
    CXTPMarkupLinearGradientBrush* none = MakeGradient({}, 0, 0, 1, 0);
    CXTPMarkupLinearGradientBrush* samePoints = MakeGradient(kThreeStops, 0.5, 0.5, 0.5, 0.5);
    // A single stop at 0.3 has no segment; the later 10 x 10 fill checks that it paints its one
    // colour everywhere.
    CXTPMarkupLinearGradientBrush* one = MakeGradient({{0xFF00FF00, 0.3}}, 0, 0, 1, 0);
    {
        CXTPMarkupDrawingContext dc(canvas.DC(), nullptr, FALSE);
        dc.FillRectangle(0, 0, 40, 20, none);
        dc.FillRectangle(0, 20, 40, 40, samePoints);
        // Left equals right, so the rectangle holds no pixel.
        dc.FillRectangle(5, 5, 5, 30, one); // empty
    }
    ExpectPixels(canvas, [](int, int) { return kWhite; }, 0, "nothing drawn");
    {
        CXTPMarkupDrawingContext dc(canvas.DC(), nullptr, FALSE);
        // 0xFF00FF00 has green in its middle byte, hence the expected rgb(0,255,0).
        dc.FillRectangle(10, 10, 20, 20, one);
    }
    ExpectPixels(
        canvas, [](int x, int y) { return x >= 10 && x < 20 && y >= 10 && y < 20 ? RGB(0, 255, 0) : kWhite; }, 0,
        "one stop is a solid fill");
    // The casts give the initializer list one element type, so all three brushes go through
    // Release in one loop.
    for (CXTPMarkupObject* brush : {static_cast<CXTPMarkupObject*>(none), static_cast<CXTPMarkupObject*>(samePoints),
                                    static_cast<CXTPMarkupObject*>(one)})
        brush->Release();
}

TEST_F(MarkupDrawing, ClippedGradientComputesOnlyTheVisiblePart)
{
    Canvas canvas(100, 100);
    CXTPMarkupLinearGradientBrush* brush = MakeGradient(kThreeStops, 0, 0, 1, 1);
    // A 15 x 12 clip box, far inside a fill rectangle of 10000 x 12000.
    const RECT clip = {30, 40, 45, 52};
    {
        CXTPMarkupDrawingContext dc(canvas.DC(), nullptr, FALSE);
        dc.IntersectClipRect(clip);
        // With the origin unmoved, the logical clip box equals the rectangle just intersected.
        EXPECT_TRUE(EqualRect(&clip, &dc.GetClipBox()));
        // A rectangle far larger than the canvas: only the clip box is computed and copied.
        dc.FillRectangle(-2000, -3000, 8000, 9000, brush);
    }
    ExpectPixels(
        canvas,
        [&](int x, int y) {
            if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom)
                return kWhite;
            // Canvas x maps to rectangle column x + 2000 and canvas y to row y + 3000. The
            // diagonal spans the whole 10000 x 12000 rectangle, so the visible part must match the
            // same formula as an unclipped fill.
            return GradientColor(kThreeStops, 0, 0, 1, 1, 10000, 12000, x + 2000, y + 3000);
        },
        0, "clipped diagonal");
    brush->Release();
}

// DIB factories for the software gradient: one that records what it was asked for, two that fail.
SIZE g_dibAsked = {};
// Counts factory calls; each test resets it to 0 before the call it checks.
int g_dibCalls = 0;

// Records the size requested, then returns a real 32-bit DIB so the drawing can go on.
HBITMAP RecordingDib(HDC dc, int width, int height, void** bits)
{
    ++g_dibCalls;
    g_dibAsked = {width, height};
    return CreateAlphaDibSection(dc, width, height, bits);
}

// Fails outright, with no bitmap and no bits.
HBITMAP FailingDib(HDC, int, int, void** bits)
{
    ++g_dibCalls;
    *bits = nullptr;
    return nullptr;
}

// Returns a bitmap that exists but has no bits pointer. This checks that the fill needs the bits,
// not just a handle.
HBITMAP DibWithoutBits(HDC dc, int width, int height, void** bits)
{
    ++g_dibCalls;
    *bits = nullptr;
    return CreateCompatibleBitmap(dc, width, height);
}

TEST_F(MarkupDrawing, SoftwareGradientAsksOnlyForTheVisiblePartAndDrawsNothingWithoutADib)
{
    Canvas canvas(100, 100);
    // SelectClipRgn copies the region into the DC, so the handle can be deleted at once while the
    // DC keeps the clip 30..45 by 40..52.
    HRGN clip = CreateRectRgn(30, 40, 45, 52);
    SelectClipRgn(canvas.DC(), clip);
    DeleteObject(clip);
    CXTPMarkupLinearGradientBrush* brush = MakeGradient(kThreeStops, 0, 0, 1, 1);
    // The background of a document two million pixels tall, scrolled to its middle: a DIB of the
    // whole element would need 800 MB.
    const RECT tall = {0, -1000000, 100, 1000000};
    g_dibCalls = 0;
    // Calls the gradient fill function directly so the factory can be swapped for one that records
    // the request.
    FillMarkupGradientRect(canvas.DC(), tall, brush, &RecordingDib);
    // Exactly one DIB is asked for.
    EXPECT_EQ(1, g_dibCalls);
    // 15 and 12 are the width and height of the clip box, not of the 100 x 2000000 rectangle.
    EXPECT_EQ(15, g_dibAsked.cx);
    EXPECT_EQ(12, g_dibAsked.cy);
    ExpectPixels(
        canvas,
        [&](int x, int y) {
            if (x < 30 || x >= 45 || y < 40 || y >= 52)
                return kWhite;
            // The rectangle starts at y = -1000000, so canvas row y is row y + 1000000 of it.
            return GradientColor(kThreeStops, 0, 0, 1, 1, 100, 2000000, x, y + 1000000);
        },
        0, "the visible part of a tall gradient");

    // Each failing factory is called exactly once, with no retry, and nothing reaches the canvas.
    for (MarkupGradientDibFactory failing : {&FailingDib, &DibWithoutBits}) {
        canvas.Clear();
        g_dibCalls = 0;
        FillMarkupGradientRect(canvas.DC(), {0, 0, 100, 100}, brush, failing);
        EXPECT_EQ(1, g_dibCalls);
        ExpectPixels(canvas, [](int, int) { return kWhite; }, 0, "no DIB, nothing drawn");
    }
    brush->Release();
}

TEST_F(MarkupDrawing, FillsOnBothBackEnds)
{
    CXTPMarkupSolidColorBrush* opaque = new CXTPMarkupSolidColorBrush(RGB(10, 20, 30));
    // Alpha 0x80 over white keeps red at 255 and gives green and blue 255*(1 - 128/255) = 127,
    // hence rgb(255,127,127) wherever blending happens.
    CXTPMarkupSolidColorBrush* halfRed = new CXTPMarkupSolidColorBrush(0x80, RGB(255, 0, 0));
    auto inside = [](int x, int y) { return x >= 5 && x < 25 && y >= 5 && y < 15; };

    // The first round starts GDI+ and the second runs with it stopped. Each AddRef(true) is paired
    // with an AddRef(false), so the use count returns to where it was.
    for (bool running : {true, false}) {
        if (running)
            MarkupGdiPlus::AddRef(true);
        ASSERT_EQ(running, MarkupGdiPlus::IsRunning());
        // Four combinations in all: each back end class, with GDI+ running and stopped.
        for (BOOL gdiPlusClass : {TRUE, FALSE}) {
            Canvas canvas(30, 20);
            {
                CXTPMarkupDrawingContext dc(canvas.DC(), nullptr, gdiPlusClass);
                dc.FillRectangle(5, 5, 25, 15, opaque);
            }
            ExpectPixels(canvas, [&](int x, int y) { return inside(x, y) ? RGB(10, 20, 30) : kWhite; }, 0,
                         running ? "opaque fill, GDI+ running" : "opaque fill, GDI+ stopped");
            canvas.Clear();
            {
                CXTPMarkupDrawingContext dc(canvas.DC(), nullptr, gdiPlusClass);
                dc.FillRectangle(5, 5, 25, 15, halfRed);
            }
            // Blended only by GDI+; GDI ignores alpha.
            const bool blended = running && gdiPlusClass;
            const COLORREF fill = blended ? RGB(255, 127, 127) : RGB(255, 0, 0);
            // A tolerance of 1 absorbs GDI+ rounding 127.5 either way; the opaque cases must match
            // exactly.
            ExpectPixels(canvas, [&](int x, int y) { return inside(x, y) ? fill : kWhite; }, blended ? 1 : 0,
                         blended ? "translucent fill blended" : "translucent fill opaque on GDI");
        }
        if (running)
            MarkupGdiPlus::AddRef(false);
    }
    opaque->Release();
    halfRed->Release();
}

TEST_F(MarkupDrawing, TranslucentFramePaintsEachPixelOnce)
{
    CXTPMarkupSolidColorBrush* halfRed = new CXTPMarkupSolidColorBrush(0x80, RGB(255, 0, 0));
    // Sides of 1, 2, 3 and 4 pixels, which inFrame reads as left, top, right and bottom.
    CXTPMarkupThickness* sides = new CXTPMarkupThickness(1, 2, 3, 4);
    const RECT rc = {5, 5, 35, 25};
    auto inFrame = [&](int x, int y) {
        if (x < rc.left || x >= rc.right || y < rc.top || y >= rc.bottom)
            return false;
        // A pixel is in the frame if it lies within its side's width of any edge. Corners belong
        // to two sides, which is where painting twice would show.
        return x < rc.left + 1 || x >= rc.right - 3 || y < rc.top + 2 || y >= rc.bottom - 4;
    };
    for (bool running : {true, false}) {
        if (running)
            MarkupGdiPlus::AddRef(true);
        Canvas canvas(40, 30);
        {
            // The one-argument constructor picks the GDI+ class, as
            // ConstructorsChooseTheirBackEnds checks. It blends only while GDI+ is running and
            // paints plain red otherwise.
            CXTPMarkupDrawingContext dc(canvas.DC());
            dc.DrawFrame(rc.left, rc.top, rc.right, rc.bottom, halfRed, sides);
        }
        // Corners painted twice would come out darker than the sides.
        const COLORREF frame = running ? RGB(255, 127, 127) : RGB(255, 0, 0);
        ExpectPixels(canvas, [&](int x, int y) { return inFrame(x, y) ? frame : kWhite; }, running ? 1 : 0,
                     running ? "translucent frame on GDI+" : "translucent frame on GDI");
        if (running)
            MarkupGdiPlus::AddRef(false);
    }
    sides->Release();
    halfRed->Release();
}

TEST_F(MarkupDrawing, GdiPlusGradientBlendsEveryStopInOffsetOrder)
{
    MarkupGdiPlus::AddRef(true);
    ASSERT_TRUE(MarkupGdiPlus::IsRunning());
    Canvas canvas(100, 50);
    // The three stops are written out of order, so a preset blend built in written order would put
    // the middle stop in the wrong place.
    CXTPMarkupLinearGradientBrush* brush = MakeGradient(kThreeStops, 0, 0, 1, 0);
    const RECT rc = {10, 5, 90, 45};
    {
        CXTPMarkupDrawingContext dc(canvas.DC());
        dc.FillRectangle(rc.left, rc.top, rc.right, rc.bottom, brush);
    }
    // GDI+ samples pixel centres and rounds; the middle stop only shows when the preset blend
    // carries every stop in offset order.
    ExpectPixels(
        canvas,
        [&](int x, int y) {
            if (x < rc.left || x >= rc.right || y < rc.top || y >= rc.bottom)
                return kWhite;
            // The expected colour is taken at the pixel centre. For x = 50: t = 40.5/80 = 0.50625
            // and k = 0.9875, giving rgb(0,251,3) after truncation. The tolerance of 8 covers GDI+
            // rounding and sampling.
            return RampColor(kThreeStops, (x + 0.5 - rc.left) / (rc.right - rc.left));
        },
        8, "horizontal three-stop gradient on GDI+");
    brush->Release();
    MarkupGdiPlus::AddRef(false);
}

TEST_F(MarkupDrawing, GdiPlusLinesAreCrispAndDashed)
{
    MarkupGdiPlus::AddRef(true);
    ASSERT_TRUE(MarkupGdiPlus::IsRunning());
    Canvas canvas(60, 40);
    CXTPMarkupSolidColorBrush* blue = new CXTPMarkupSolidColorBrush(RGB(0, 0, 255));
    // A single dash entry of 3.
    CXTPMarkupDoubleCollection* dashes = new CXTPMarkupDoubleCollection(std::vector<float>{3.0f});
    CXTPMarkupStrokeStyle thin;
    thin.nStrokeThickness = 1;
    thin.pStrokeBrush = blue;
    // The copies share one brush pointer; only the width or the dash array changes.
    CXTPMarkupStrokeStyle thick = thin;
    thick.nStrokeThickness = 2;
    CXTPMarkupStrokeStyle dashed = thin;
    dashed.pStrokeDashArray = dashes;
    {
        CXTPMarkupDrawingContext dc(canvas.DC());
        dc.DrawLine(5, 10, 55, 10, &thin);
        dc.DrawLine(5, 20, 55, 20, &thick);
        // The dashed line spans the whole canvas width, so the counted stretch 10..49 lies well
        // inside it.
        dc.DrawLine(0, 30, 60, 30, &dashed);
    }
    // Odd widths sit on pixel centres, even ones on pixel edges: whole rows, no blending.
    for (int x = 10; x < 50; ++x) {
        // Columns 10..49 stay clear of the line ends. The width-1 line covers only row 10, and the
        // width-2 line at y = 20 covers rows 19 and 20.
        EXPECT_EQ(kWhite, canvas.At(x, 9)) << x;
        EXPECT_EQ(RGB(0, 0, 255), canvas.At(x, 10)) << x;
        EXPECT_EQ(kWhite, canvas.At(x, 11)) << x;
        EXPECT_EQ(kWhite, canvas.At(x, 18)) << x;
        EXPECT_EQ(RGB(0, 0, 255), canvas.At(x, 19)) << x;
        EXPECT_EQ(RGB(0, 0, 255), canvas.At(x, 20)) << x;
        EXPECT_EQ(kWhite, canvas.At(x, 21)) << x;
    }
    // One dash entry 3 means dashes of 3 and gaps of 3: runs of about 3 pixels each way.
    std::vector<int> runs;
    // Starts in whatever state column 10 is in; a run is pushed each time dash and gap switch.
    bool inDash = canvas.At(10, 30) != kWhite;
    int run = 0;
    for (int x = 10; x < 50; ++x) {
        const bool dash = canvas.At(x, 30) != kWhite;
        if (dash != inDash) {
            runs.push_back(run);
            run = 0;
            inDash = dash;
        }
        ++run;
    }
    // Only completed runs are pushed, so the run still open at column 49 is never counted. At
    // least 6 switches over 40 columns rule out a solid or barely broken line.
    EXPECT_GE(runs.size(), 6u) << "the line is dashed";
    for (size_t i = 1; i < runs.size(); ++i) // the first run may start inside a dash or gap
        EXPECT_NEAR(3, runs[i], 1) << "run " << i;
    // The stroke styles hold plain pointers to blue and dashes and are not released themselves.
    dashes->Release();
    blue->Release();
    MarkupGdiPlus::AddRef(false);
}

TEST_F(MarkupDrawing, ConstructorsChooseTheirBackEnds)
{
    Canvas canvas(10, 10);
    // A separate memory DC to pass as the attribute DC; the test deletes it itself at the end.
    HDC attribute = CreateCompatibleDC(nullptr);
    // Set to OPAQUE first, so the check below shows that the constructor changed it.
    SetBkMode(canvas.DC(), OPAQUE);
    {
        CXTPMarkupDrawingContext dc(canvas.DC());
        // Given only a target, the context uses the GDI+ device context class and measures on the
        // target itself.
        EXPECT_NE(nullptr, dynamic_cast<CXTPMarkupGdiPlusDeviceContext*>(dc.GetDeviceContext()));
        EXPECT_EQ(canvas.DC(), dc.GetDC());
        EXPECT_EQ(canvas.DC(), dc.GetDeviceContext()->GetAttributeDC()) << "the target measures too";
        EXPECT_EQ(TRANSPARENT, GetBkMode(canvas.DC()));
        const RECT whole = {0, 0, 10, 10};
        EXPECT_TRUE(EqualRect(&whole, &dc.GetClipBox()));
    }
    {
        // With FALSE and an attribute DC given, the plain GDI class is used and measuring goes to
        // the given DC.
        CXTPMarkupDrawingContext dc(canvas.DC(), attribute, FALSE);
        EXPECT_EQ(nullptr, dynamic_cast<CXTPMarkupGdiPlusDeviceContext*>(dc.GetDeviceContext()));
        EXPECT_EQ(attribute, dc.GetDeviceContext()->GetAttributeDC());
    }
    HDC owned = nullptr;
    {
        // With no DC at all, the context makes a memory DC of its own and uses it both to draw and
        // to measure.
        CXTPMarkupDrawingContext measuring;
        owned = measuring.GetDC();
        EXPECT_EQ(static_cast<DWORD>(OBJ_MEMDC), GetObjectType(owned));
        EXPECT_NE(nullptr, dynamic_cast<CXTPMarkupGdiPlusDeviceContext*>(measuring.GetDeviceContext()));
        EXPECT_EQ(owned, measuring.GetDeviceContext()->GetAttributeDC());
        EXPECT_GT(measuring.GetTextExtent(L"Wide", 4).cx, 0) << "it measures with the DC's font";
    }
    // GetObjectType returns 0 for a handle that no longer names a GDI object, which shows the DC
    // was deleted along with the context.
    EXPECT_EQ(0u, GetObjectType(owned)) << "the measuring context deletes its own DC";
    EXPECT_EQ(static_cast<DWORD>(OBJ_MEMDC), GetObjectType(attribute)) << "a DC it was given stays";
    DeleteDC(attribute);
}

TEST_F(MarkupDrawing, EllipseStrokeStaysInsideItsBox)
{
    MarkupGdiPlus::AddRef(true);
    ASSERT_TRUE(MarkupGdiPlus::IsRunning());
    Canvas canvas(40, 40);
    CXTPMarkupSolidColorBrush* blue = new CXTPMarkupSolidColorBrush(RGB(0, 0, 255));
    CXTPMarkupStrokeStyle stroke;
    stroke.nStrokeThickness = 4;
    stroke.pStrokeBrush = blue;
    {
        CXTPMarkupDrawingContext dc(canvas.DC());
        // The stroke of 4 is kept inside the 20 x 20 box, so its outer edge meets the box and
        // nothing lies beyond it.
        dc.DrawEllipse(10, 10, 30, 30, &stroke, nullptr);
    }
    // Nothing outside the box.
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            if (x < 10 || x >= 30 || y < 10 || y >= 30) {
                // An assertion, so the first stray pixel ends the test instead of flooding the
                // output.
                ASSERT_EQ(kWhite, canvas.At(x, y)) << "drawn outside the box at (" << x << "," << y << ")";
            }
        }
    }
    // The stroke reaches the middle of each side, and the inside stays empty.
    EXPECT_EQ(RGB(0, 0, 255), canvas.At(11, 20));
    // The checked pixels lie one or two pixels in from each edge, within a stroke of 4 that is
    // kept inside the 10..30 box.
    EXPECT_EQ(RGB(0, 0, 255), canvas.At(28, 20));
    EXPECT_EQ(RGB(0, 0, 255), canvas.At(20, 11));
    EXPECT_EQ(RGB(0, 0, 255), canvas.At(20, 28));
    // The fill is nullptr, so the centre stays white.
    EXPECT_EQ(kWhite, canvas.At(20, 20));
    blue->Release();
    MarkupGdiPlus::AddRef(false);
}

TEST_F(MarkupDrawing, RoundedRectanglesOnTheirInteriorsAndWellOutside)
{
    CXTPMarkupSolidColorBrush* green = new CXTPMarkupSolidColorBrush(RGB(0, 128, 0));
    // A rounded frame takes its one outline width from the left side.
    CXTPMarkupThickness* three = new CXTPMarkupThickness(3, 9, 9, 9);
    // Every corner gets radius 6.
    CXTPMarkupCornerRadii radii;
    for (double& r : radii.radii)
        r = 6;
    for (bool running : {true, false}) {
        if (running)
            MarkupGdiPlus::AddRef(true);
        Canvas canvas(60, 60);
        {
            CXTPMarkupDrawingContext dc(canvas.DC());
            // Fills 10..50 by 10..30. With radius 6, the corner pixel (10,10) falls outside the
            // rounding.
            dc.FillRectangle(10, 10, 50, 30, green, &radii);
            // A frame over 10..50 by 35..55 with outline width 3: top side rows 35..37, left side
            // columns 10..12, right side columns 47..49.
            dc.DrawFrame(10, 35, 50, 55, green, three, &radii);
        }
        const char* what = running ? "GDI+" : "GDI";
        EXPECT_EQ(RGB(0, 128, 0), canvas.At(30, 20)) << what << ": filled interior";
        EXPECT_EQ(RGB(0, 128, 0), canvas.At(12, 20)) << what << ": filled left edge, between the corners";
        EXPECT_EQ(kWhite, canvas.At(10, 10)) << what << ": the rounded-off corner";
        EXPECT_EQ(kWhite, canvas.At(5, 5)) << what << ": well outside";
        EXPECT_EQ(kWhite, canvas.At(30, 45)) << what << ": inside the frame";
        EXPECT_EQ(RGB(0, 128, 0), canvas.At(30, 36)) << what << ": the frame's top side";
        EXPECT_EQ(RGB(0, 128, 0), canvas.At(11, 45)) << what << ": the frame's left side";
        // A top side 9 wide would reach row 43 and paint row 41.
        EXPECT_EQ(kWhite, canvas.At(30, 41)) << what << ": below a top side 3 wide, not 9";
        // A right side 9 wide would start at column 41 and paint column 44.
        EXPECT_EQ(kWhite, canvas.At(44, 45)) << what << ": left of a right side 3 wide, not 9";
        EXPECT_EQ(kWhite, canvas.At(30, 58)) << what << ": below the frame";
        if (running)
            MarkupGdiPlus::AddRef(false);
    }
    three->Release();
    green->Release();
}

TEST_F(MarkupDrawing, OriginAndClipNestAndRestore)
{
    struct Row {
        const char* name;
        bool anisotropic;
        bool gdiPlus; // a translucent fill through GDI+, whose Graphics must see the origin and clip
    } rows[] = {
        {"1:1 mapping", false, false},
        {"2:1 mapping", true, false},
        {"1:1 mapping, GDI+", false, true},
    };
    CXTPMarkupSolidColorBrush* halfRed = new CXTPMarkupSolidColorBrush(0x80, RGB(255, 0, 0));
    for (const Row& row : rows) {
        const bool anisotropic = row.anisotropic;
        if (row.gdiPlus)
            MarkupGdiPlus::AddRef(true);
        Canvas canvas(100, 100);
        if (anisotropic) {
            // Twice the size on the device: logical offsets must land at twice the distance.
            SetMapMode(canvas.DC(), MM_ANISOTROPIC);
            SetWindowExtEx(canvas.DC(), 1, 1, nullptr);
            SetViewportExtEx(canvas.DC(), 2, 2, nullptr);
        }
        // Expected device positions are logical ones times scale. For example, the red square at
        // logical 15..20 lands on device 30..40 under 2:1.
        const int scale = anisotropic ? 2 : 1;
        {
            CXTPMarkupDrawingContext dc(canvas.DC(), nullptr, row.gdiPlus);
            // GetClipRegion gives (HRGN)-1 while the DC has no clip region. Selecting it back,
            // then nullptr, must leave the DC unclipped, as the clip box check further down shows.
            const HRGN saved = dc.GetClipRegion();
            EXPECT_EQ(reinterpret_cast<HRGN>(-1), saved) << "no clip region yet";
            dc.OffsetViewport({10, 10});
            // In logical units after the first offset, so the clip covers device 10..30 at 1:1.
            dc.IntersectClipRect({0, 0, 20, 20});
            EXPECT_EQ(0, dc.GetClipBox().left);
            EXPECT_EQ(20, dc.GetClipBox().right);
            dc.OffsetViewport({5, 5});
            // After a second offset of 5, the same device clip starts at logical -5 and ends at
            // 15.
            EXPECT_EQ(-5, dc.GetClipBox().left) << "the clip box follows the origin";
            // Saved so the narrower clip set next can be undone.
            const HRGN inner = dc.GetClipRegion();
            // Logical 0..5 at origin 15 is device 15..20 at 1:1, the only area the fill below may
            // paint.
            dc.IntersectClipRect({0, 0, 5, 5});
            // Drawn over more than the clip: only the clip box gets paint.
            if (row.gdiPlus)
                dc.FillRectangle(-10, -10, 30, 30, halfRed);
            else
                dc.FillSolidRect(-10, -10, 30, 30, RGB(255, 0, 0));
            dc.SelectClipRegion(inner);
            // Back to the clip from before the last intersection: logical -5..15.
            EXPECT_EQ(15, dc.GetClipBox().right);
            // Undoes both offsets, the 10 and the 5.
            dc.OffsetViewport({-15, -15});
            dc.SelectClipRegion(saved);
            dc.SelectClipRegion(nullptr); // nothing
            EXPECT_EQ(0, dc.GetClipBox().left);
            // Unclipped, the clip box is the whole canvas in logical units: 100 at 1:1, 50 at 2:1.
            EXPECT_EQ(100 / scale, dc.GetClipBox().right);
            // Back at the origin and unclipped.
            dc.FillSolidRect(0, 0, 2, 2, RGB(0, 0, 255));
        }
        ExpectPixels(
            canvas,
            [&](int x, int y) {
                // The 2 x 2 logical blue square, drawn last at the restored origin.
                if (x < 2 * scale && y < 2 * scale)
                    return RGB(0, 0, 255);
                const int from = 15 * scale, to = 20 * scale;
                const COLORREF red = row.gdiPlus ? RGB(255, 127, 127) : RGB(255, 0, 0);
                return x >= from && x < to && y >= from && y < to ? red : kWhite;
            },
            row.gdiPlus ? 1 : 0, row.name);
        if (row.gdiPlus)
            MarkupGdiPlus::AddRef(false);
    }
    halfRed->Release();
}

// A scaling map mode turns a logical offset into device units. A far offset times the scale
// leaves the int range while the result does not: the origin still lands there (the test build
// traps an overflowing multiply).
TEST_F(MarkupDrawing, Bug_AFarOffsetUnderAScalingMapModeLandsWhereTheScaleSays)
{
    struct Case {
        const char* name;
        int offset;
        int windowExt, viewportExt;
        int expected;    // the device origin after the offset
    };
    // Case 1: 3000000 * 1000 = 3e9 exceeds INT_MAX 2147483647, yet 3000000 * 1000 / 1500 = 2000000
    // fits. Case 3: 2000000000 * 2 / 1 = 4e9 cannot fit and must stop at INT_MAX.
    const Case cases[] = {
        {"product past the int range, quotient inside", 3000000, 1500, 1000, 2000000},
        {"negative, the same", -3000000, 1500, 1000, -2000000},
        {"quotient past the int range: clamped", 2000000000, 1, 2, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(10, 10);
        SetMapMode(canvas.DC(), MM_ANISOTROPIC);
        SetWindowExtEx(canvas.DC(), c.windowExt, c.windowExt, nullptr);
        SetViewportExtEx(canvas.DC(), c.viewportExt, c.viewportExt, nullptr);
        {
            CXTPMarkupDrawingContext dc(canvas.DC(), nullptr, FALSE);
            // The offset is logical. Under window extent 1500 and viewport extent 1000, it moves
            // the device origin by offset * 1000 / 1500.
            dc.OffsetViewport({c.offset, 0});
            POINT origin{};
            // Read straight from the DC, so the test sees what the context actually set.
            GetViewportOrgEx(canvas.DC(), &origin);
            EXPECT_EQ(c.expected, origin.x);
            // The y offset is 0, so the y origin must stay 0.
            EXPECT_EQ(0, origin.y);
        }
    }
}

TEST_F(MarkupDrawing, PathSquareFillsExactlyItsPixelsOnGdi)
{
    Canvas canvas(40, 40);
    CXTPMarkupPathGeometryBuilder builder;
    // Relative moves trace a 10 x 10 square from the origin and close it.
    CXTPMarkupPathGeometry* square = builder.Parse(nullptr, L"M 0 0 h 10 v 10 h -10 z", -1);
    ASSERT_NE(nullptr, square);
    CXTPMarkupSolidColorBrush* black = new CXTPMarkupSolidColorBrush(RGB(0, 0, 0));
    {
        CXTPMarkupDrawingContext dc(canvas.DC(), nullptr, FALSE);
        // With the origin at (20,20), the square must cover exactly pixels 20..29 on both axes,
        // with tolerance 0.
        dc.OffsetViewport({20, 20});
        dc.DrawPath(square, nullptr, black);
    }
    ExpectPixels(
        canvas, [](int x, int y) { return x >= 20 && x < 30 && y >= 20 && y < 30 ? RGB(0, 0, 0) : kWhite; }, 0,
        "square");

    // With neither fill nor outline the figure is built and closed, and no path call uses it: the
    // DC keeps it as its path, and no pixel changes.
    Canvas bare(40, 40);
    {
        CXTPMarkupDrawingContext dc(bare.DC(), nullptr, FALSE);
        dc.DrawPath(square, nullptr, nullptr);
    }
    // GetPath with null buffers returns the number of points in the DC's current path, which must
    // equal the geometry's own count.
    EXPECT_EQ(square->GetPointCount(), GetPath(bare.DC(), nullptr, nullptr, 0)) << "the DC still holds the path";
    ExpectPixels(bare, [](int, int) { return kWhite; }, 0, "neither fill nor outline");
    black->Release();
    square->Release();
}

TEST_F(MarkupDrawing, TextWithAnotherAttributeDcEndsWhereThatDcMeasured)
{
    Canvas canvas(400, 60);
    HDC attribute = CreateCompatibleDC(nullptr);
    // Two sizes of one face: the target draws with the small font and the attribute DC measures
    // with the large one.
    HFONT small = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    HFONT large = CreateFontW(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    HGDIOBJ oldTarget = SelectObject(canvas.DC(), small);
    HGDIOBJ oldAttribute = SelectObject(attribute, large);
    const wchar_t text[] = L"Markup text lines up";
    const int length = static_cast<int>(wcslen(text));
    SIZE measured = {}, own = {};
    {
        CXTPMarkupDrawingContext dc(canvas.DC(), attribute, FALSE);
        // Measured through the context, so on the attribute DC with the large font; own is the
        // target's own measure for comparison.
        measured = dc.GetTextExtent(text, length);
        GetTextExtentPoint32W(canvas.DC(), text, length, &own);
        // The 40-pixel gap keeps the check meaningful.
        ASSERT_GT(measured.cx, own.cx + 40) << "the fonts must differ clearly for this to show anything";
        dc.DrawTextLine(text, length, {10, 10, 390, 50});
    }
    // The rightmost non-white pixel anywhere marks where the drawn line ends.
    int rightmost = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 400; ++x)
            if (canvas.At(x, y) != kWhite)
                rightmost = std::max(rightmost, x);
    // The last glyph (small) sits centred where the attribute DC put the last character (large).
    INT lastWide = 0;
    // The text ends in 'p', so that character's width on the attribute DC bounds the last
    // character cell.
    GetCharWidth32W(attribute, L'p', L'p', &lastWide);
    // The line starts at x = 10, so the last ink must fall inside that final cell: after 10 +
    // measured.cx - lastWide and no further than 10 + measured.cx.
    EXPECT_GT(rightmost, 10 + measured.cx - lastWide) << "the line ends where the attribute DC measured it";
    EXPECT_LE(rightmost, 10 + measured.cx);
    SelectObject(canvas.DC(), oldTarget);
    SelectObject(attribute, oldAttribute);
    DeleteObject(small);
    DeleteObject(large);
    DeleteDC(attribute);
}

TEST_F(MarkupDrawing, LastUserUnloadsGdiPlusAndALaterOneLoadsItAgain)
{
    // The test needs a clean start: no users counted and the DLL not yet mapped.
    ASSERT_EQ(0, MarkupGdiPlus::GetUseCount());
    ASSERT_EQ(nullptr, GetModuleHandleW(L"gdiplus.dll")) << "nothing else of this program loads GDI+";
    // Two rounds show that GDI+ starts again after a full shutdown.
    for (int round = 0; round < 2; ++round) {
        MarkupGdiPlus::AddRef(true);
        // A second user only raises the count.
        MarkupGdiPlus::AddRef(true);
        EXPECT_TRUE(MarkupGdiPlus::IsRunning()) << round;
        EXPECT_NE(nullptr, GetModuleHandleW(L"gdiplus.dll")) << round;
        MarkupGdiPlus::AddRef(false);
        EXPECT_TRUE(MarkupGdiPlus::IsRunning()) << "one user is left";
        MarkupGdiPlus::AddRef(false);
        EXPECT_FALSE(MarkupGdiPlus::IsRunning()) << round;
        // The DLL is unmapped once the last user leaves.
        EXPECT_EQ(nullptr, GetModuleHandleW(L"gdiplus.dll")) << round;
    }
    // The count is a plain count: one release too many takes it below 0, and the next user, which
    // brings it back to 0, still starts GDI+ (only a count above 1 skips the start).
    MarkupGdiPlus::AddRef(false);
    EXPECT_EQ(-1, MarkupGdiPlus::GetUseCount());
    EXPECT_EQ(nullptr, GetModuleHandleW(L"gdiplus.dll"));
    // This takes the count from -1 to 0, and the call still starts GDI+ even though the count ends
    // at 0.
    MarkupGdiPlus::AddRef(true);
    EXPECT_EQ(0, MarkupGdiPlus::GetUseCount());
    EXPECT_TRUE(MarkupGdiPlus::IsRunning()) << "a stray release does not keep GDI+ from loading";
}

} // namespace
