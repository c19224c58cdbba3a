// Drawing and hit testing of a laid-out tree: panels with backgrounds, a child clipped to its slot,
// a Hidden and a Collapsed child, rendered with GDI into a 32-bit DIB and hit-tested on one table
// of points.

#include "MarkupLayoutSupport.h"
#include "tests/support/DibCanvas.h"

#include <vector>

using namespace markuptests;

namespace {

constexpr COLORREF kGreen = RGB(0, 128, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kCyan = RGB(0, 255, 255);
constexpr COLORREF kGray = RGB(128, 128, 128);
constexpr COLORREF kOrange = RGB(255, 128, 0);


// COLORREF stores red in its low byte, so printing the raw value would read blue first. This
// prints #RRGGBB instead; for example RGB(255,128,0) prints "#FF8000", 7 characters, which fits
// the 16-byte buffer.
std::string Hex(COLORREF color)
{
    char text[16];
    snprintf(text, sizeof(text), "#%02X%02X%02X", GetRValue(color), GetGValue(color), GetBValue(color));
    return text;
}

// A negative width or height leaves that size unset. alignTop keeps the panel at its own height,
// so for example a 20-high leaf stays 20 high at the top of the 50-high row.
CXTPMarkupPanel* ColouredPanel(COLORREF color, int width, int height)
{
    auto* panel = WithBackground(new CXTPMarkupPanel(), color);
    if (width >= 0)
        panel->SetWidth(width);
    if (height >= 0)
        panel->SetHeight(height);
    panel->SetVerticalAlignment(CXTPMarkupFrameworkElement::alignTop);
    return panel;
}

} // namespace

// Builds the same scene for the render, clip and hit-test tests, so their tables share one set of
// coordinates.
class MarkupRenderTest : public MarkupLayoutTest {
protected:
    // The scene of the render and hit-test tables, laid out in 200 x 200:
    //   red    (0,0)-(200,40)      a panel with a background
    //   row    (0,40)-(200,90)     green horizontal stack: y1 yellow, a Hidden magenta, a Collapsed
    //                              cyan, y2 yellow, each 30 x 20 at the top
    //   holder (0,90)-(50,130)     gray stack 50 wide; orange child 100 wide, clipped to 50
    //   gap    (0,130)-(200,150)   horizontal stack without a background: b1 and b2 (blue, 20
    //                              wide) with 20 pixels between them
    // The root stack has no background.
    void Build(CTree& t)
    {
        auto* root = t.Root(L"root", new CXTPMarkupStackPanel());
        t.Add(root, L"red", ColouredPanel(kRed, -1, 40));

        // The green background fills the whole row, so it shows through wherever a leaf is not
        // drawn.
        auto* row = t.Add(root, L"row", WithBackground(new CXTPMarkupStackPanel(), kGreen));
        row->SetOrientation(xtpMarkupOrientationHorizontal);
        row->SetHeight(50);
        t.Add(row, L"y1", ColouredPanel(kYellow, 30, 20));
        // The Hidden leaf still takes its 30-pixel slot (x 30 to 60), while the Collapsed one
        // takes none, so y2 starts at x 60.
        t.Add(row, L"hidden", WithVisibility(ColouredPanel(kMagenta, 30, 20), CXTPMarkupUIElement::visibilityHidden));
        t.Add(row, L"collapsed",
              WithVisibility(ColouredPanel(kCyan, 30, 20), CXTPMarkupUIElement::visibilityCollapsed));
        t.Add(row, L"y2", ColouredPanel(kYellow, 30, 20));

        auto* holder = t.Add(root, L"holder", WithBackground(new CXTPMarkupStackPanel(), kGray));
        holder->SetWidth(50);
        holder->SetHeight(40);
        // Without alignLeft, the 50-wide holder would be placed elsewhere within the 200-wide
        // root.
        holder->SetHorizontalAlignment(CXTPMarkupFrameworkElement::alignLeft);
        // 100 wide inside a 50-wide holder; alignLeft puts the overflow to the right, where x 50
        // to 100 is clipped.
        auto* orange = t.Add(holder, L"orange", ColouredPanel(kOrange, 100, 30));
        orange->SetHorizontalAlignment(CXTPMarkupFrameworkElement::alignLeft);

        auto* gap = t.Add(root, L"gap", new CXTPMarkupStackPanel());
        gap->SetOrientation(xtpMarkupOrientationHorizontal);
        gap->SetHeight(20);
        t.Add(gap, L"b1", ColouredPanel(kBlue, 20, 20));
        auto* b2 = t.Add(gap, L"b2", ColouredPanel(kBlue, 20, 20));
        // A left margin of 20 puts b2 at x 40, leaving x 20 to 40 empty between b1 (0 to 20) and
        // b2.
        b2->SetMargin(20, 0, 0, 0);

        t.Layout(200, 200);
    }
};

TEST_F(MarkupRenderTest, RegionsShowTheirBackgroundsClippedAndHiddenOnesDoNot)
{
    CTree t;
    Build(t);
    // Where the layout put the coloured elements, in root coordinates.
    struct Region {
        const wchar_t* name;
        RECT expected;
        COLORREF color;
    } regions[] = {
        {L"red", {0, 0, 200, 40}, kRed},     {L"row", {0, 40, 200, 90}, kGreen},
        {L"y1", {0, 40, 30, 60}, kYellow},   {L"y2", {60, 40, 90, 60}, kYellow},
        {L"holder", {0, 90, 50, 130}, kGray}, {L"orange", {0, 90, 100, 120}, kOrange},
        {L"b1", {0, 130, 20, 150}, kBlue},   {L"b2", {40, 130, 60, 150}, kBlue},
    };
    // Checks the layout before the pixels, so a wrong position can be told apart from a drawing
    // fault. The orange rectangle is its full, unclipped 100-wide box.
    for (const Region& region : regions)
        EXPECT_EQ(Describe(region.expected), Describe(RootRect(t[region.name])))
            << std::string(region.name, region.name + wcslen(region.name));

    testsupport::DibCanvas canvas(200, 200);
    {
        // The block destroys the drawing context before the DC's clip is inspected.
        CXTPMarkupDrawingContext dc(canvas.DC(), nullptr, FALSE);
        t.GetRoot()->Render(&dc);
    }
    // The layout clip was put back: the DC has no clip region left.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 0 when the DC has no clip region.
    EXPECT_EQ(0, GetClipRgn(canvas.DC(), region));
    DeleteObject(region);

    struct Probe {
        const char* what;
        int x, y;
        COLORREF expected;
    } probes[] = {
        {"red panel, corners", 0, 0, kRed},
        {"red panel, far corner", 199, 39, kRed},
        {"first yellow leaf", 1, 41, kYellow},
        {"first yellow leaf, far corner", 29, 59, kYellow},
        {"Hidden leaf: its parent's green shows", 45, 50, kGreen},
        {"second yellow leaf right after the Hidden one (Collapsed takes no room)", 60, 40, kYellow},
        {"second yellow leaf, far corner", 89, 59, kYellow},
        {"row background below the leaves", 15, 75, kGreen},
        {"row background right of the leaves", 150, 60, kGreen},
        {"orange child inside its slot", 49, 119, kOrange},
        {"orange child clipped away", 50, 100, kWhite},
        {"orange child clipped away, far end", 99, 100, kWhite},
        {"holder below its child", 25, 125, kGray},
        {"left of nothing: the root has no background", 150, 110, kWhite},
        {"b1", 10, 140, kBlue},
        {"between b1 and b2: no background", 30, 140, kWhite},
        {"b2", 50, 140, kBlue},
        {"below everything", 100, 180, kWhite},
    };
    // Each probe samples one pixel; comparing hex strings makes a failure print both colours as
    // #RRGGBB.
    for (const Probe& probe : probes)
        EXPECT_EQ(Hex(probe.expected), Hex(canvas.At(probe.x, probe.y))) << probe.what;
    EXPECT_EQ(0, canvas.Count(kMagenta)) << "a Hidden element is not drawn";
    EXPECT_EQ(0, canvas.Count(kCyan)) << "a Collapsed element is not drawn";
    // 30 rows times the 50 columns inside the holder gives 1500; none of the 50 columns beyond the
    // slot is drawn.
    EXPECT_EQ(50 * 30, canvas.Count(kOrange)) << "only the slot's part of the orange child";
}

TEST_F(MarkupRenderTest, TheHostsClipStaysInForceAndIsPutBack)
{
    CTree t;
    Build(t);
    testsupport::DibCanvas canvas(200, 200);
    // The host limits drawing to the top 100 rows before rendering.
    IntersectClipRect(canvas.DC(), 0, 0, 200, 100);
    {
        CXTPMarkupDrawingContext dc(canvas.DC(), nullptr, FALSE);
        t.GetRoot()->Render(&dc);
    }
    // The orange child's own clip was intersected with the host's and then undone: the host's
    // clip is the one in force again.
    RECT box = {};
    GetClipBox(canvas.DC(), &box);
    // The clip box after rendering must equal the host's rectangle again.
    EXPECT_EQ(Describe(RECT{0, 0, 200, 100}), Describe(box));
    EXPECT_EQ(Hex(kOrange), Hex(canvas.At(25, 99)));
    EXPECT_EQ(Hex(kWhite), Hex(canvas.At(25, 100))) << "below the host's clip";
    EXPECT_EQ(Hex(kWhite), Hex(canvas.At(10, 140))) << "b1 lies wholly outside the host's clip";
    // Orange spans y 90 to 120, but only rows 90 to 99 lie inside the host's clip: 10 rows times
    // 50 columns gives 500.
    EXPECT_EQ(10 * 50, canvas.Count(kOrange));
}

TEST_F(MarkupRenderTest, HitTestTable)
{
    CTree t;
    Build(t);
    struct Hit {
        const char* what;
        int x, y;
        const wchar_t* expected; // null: no element
    } hits[] = {
        {"red panel", 10, 20, L"red"},
        {"first yellow leaf", 5, 45, L"y1"},
        {"Hidden leaf: its parent with a background", 45, 45, L"row"},
        {"second yellow leaf", 75, 45, L"y2"},
        {"row background", 150, 60, L"row"},
        {"orange child in its slot", 25, 100, L"orange"},
        {"orange child's clipped-away part", 70, 100, nullptr},
        {"holder below its child", 25, 125, L"holder"},
        {"b1", 10, 140, L"b1"},
        {"between children of a panel without background", 30, 140, nullptr},
        {"b2", 50, 140, L"b2"},
        {"below everything", 100, 180, nullptr},
        {"outside the root", 250, 10, nullptr},
    };
    for (const Hit& hit : hits) {
        // A null entry in the table means no element is hit at that point.
        CXTPMarkupInputElement* expected = hit.expected ? t[hit.expected] : nullptr;
        // Hit testing follows what is drawn: the clipped part of orange hits nothing, a Hidden
        // leaf falls through to the row's background, and a gap in a panel without a background
        // hits nothing.
        EXPECT_EQ(expected, t.GetRoot()->InputHitTest(hit.x, hit.y)) << hit.what;
    }
    // A Collapsed element is never hit, even at its own position.
    EXPECT_EQ(nullptr, t[L"collapsed"]->InputHitTest(0, 0));
}

namespace {

// Counts what the render walk does with it.
class CRenderProbe : public CXTPMarkupFrameworkElement {
public:
    // Counts calls instead of drawing, so the test can see which elements the walk rendered.
    void OnRender(CXTPMarkupDrawingContext*) override { ++m_nRendered; }
    void OnNotRendered(CXTPMarkupDrawingContext* dc) override
    {
        ++m_nNotRendered;
        // Calls the base class as well, so its own not-rendered handling still runs.
        CXTPMarkupFrameworkElement::OnNotRendered(dc);
    }
    void OnRenderFocusVisual(CXTPMarkupDrawingContext*) override { ++m_nFocusVisuals; }

    int m_nRendered = 0;
    int m_nNotRendered = 0;
    int m_nFocusVisuals = 0;
};

// A fixed-size probe; on a canvas each probe starts at the top-left unless given a position.
CRenderProbe* Probe(int width, int height)
{
    auto* probe = new CRenderProbe();
    probe->SetWidth(width);
    probe->SetHeight(height);
    return probe;
}

} // namespace

TEST_F(MarkupRenderTest, HiddenCollapsedAndOffClipElementsAreNotRendered)
{
    CTree t;
    // A canvas places its children where they are told, so one child can be moved outside the 100
    // x 100 area.
    auto* canvas = t.Root(L"canvas", new CXTPMarkupCanvas());
    auto* shown = t.Add(canvas, L"shown", Probe(10, 10));
    auto* focused = t.Add(canvas, L"focused", Probe(10, 10));
    // Only this probe is keyboard-focused, so only it should receive a focus-visual call.
    focused->SetValue(CXTPMarkupInputElement::m_pIsKeyboardFocusedProperty, MarkupTrue());
    auto* hidden = t.Add(canvas, L"hidden", WithVisibility(Probe(10, 10), CXTPMarkupUIElement::visibilityHidden));
    auto* collapsed =
        t.Add(canvas, L"collapsed", WithVisibility(Probe(10, 10), CXTPMarkupUIElement::visibilityCollapsed));
    auto* outside = t.Add(canvas, L"outside", Probe(10, 10));
    // Left 150 lies past the 100-pixel width, so this probe falls outside the DC's clip box.
    CXTPMarkupCanvas::SetLeft(outside, 150);
    t.Layout(100, 100);

    testsupport::DibCanvas dib(100, 100);
    {
        CXTPMarkupDrawingContext dc(dib.DC(), nullptr, FALSE);
        t.GetRoot()->Render(&dc);
    }
    struct Row {
        const char* what;
        CRenderProbe* probe;
        int rendered, notRendered, focusVisuals;
    } rows[] = {
        {"visible", shown, 1, 0, 0},
        {"keyboard-focused", focused, 1, 0, 1},
        {"Hidden", hidden, 0, 1, 0},
        {"Collapsed", collapsed, 0, 1, 0},
        {"outside the clip box", outside, 0, 1, 0},
    };
    // Each element is either rendered or reported as not rendered, exactly once per render pass.
    for (const Row& row : rows) {
        EXPECT_EQ(row.rendered, row.probe->m_nRendered) << row.what;
        EXPECT_EQ(row.notRendered, row.probe->m_nNotRendered) << row.what;
        EXPECT_EQ(row.focusVisuals, row.probe->m_nFocusVisuals) << row.what;
    }
}
