// The progress control without a window: the range and position rules, the classic and themed
// drawing into a DIB, and the saved properties. Cases named Classic need visual styles off
// (TARNWICK_CLASSIC_LOOK=1) and skip otherwise; the themed case skips in that process.

#include "toolkit/commandbars/XTPControlProgress.h"

#include "toolkit/foundation/XTPPropExchangeXMLNode.h"
#include "toolkit/themes/XTPPaintManager.h"
#include "toolkit/themes/XTPProgressPaintManager.h"

#include "tests/toolkit/themes/TestPaintManager.h"
#include "tests/support/DibCanvas.h"
#include "tests/support/TestSupport.h"

#include <uxtheme.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

using namespace testsupport;

namespace {

// A progress bar at a fixed rectangle that counts its redraws.
class CTestProgress : public CXTPProgressBase {
public:
    CTestProgress(CXTPProgressPaintManager* painter, CRect rect) : m_painter(painter), m_rect(rect) {}
    CRect GetProgressRect() override { return m_rect; }
    void RedrawProgress() override { ++redraws; }
    CXTPProgressPaintManager* GetProgressPaintManager() override { return m_painter; }
    int redraws = 0;

private:
    CXTPProgressPaintManager* m_painter;    // not owned
    CRect m_rect;
};

// A paint manager of the given theme, refreshed, released at the end of the scope.
class PaintManagerScope {
public:
    explicit PaintManagerScope(CXTPPaintManager* paintManager) : m_paintManager(paintManager)
    {
        m_paintManager->RefreshMetrics();
    }
    ~PaintManagerScope() { m_paintManager->InternalRelease(); }
    PaintManagerScope(const PaintManagerScope&) = delete;
    PaintManagerScope& operator=(const PaintManagerScope&) = delete;
    CXTPPaintManager* operator->() const { return m_paintManager; }
    CXTPProgressPaintManager* Painter() const { return m_paintManager->GetProgressPaintManager(); }

private:
    CXTPPaintManager* m_paintManager;
};

class ComScope {
public:
    ComScope() : m_hr(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope()
    {
        if (SUCCEEDED(m_hr))
            ::CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT m_hr;
};

const CRect kBar(0, 0, 104, 20);
const CRect kClassicInner(2, 2, 102, 18);

// Checks a classic bar: frame, face, and the highlight over exactly `filled` columns of the inner
// rectangle.
void ExpectClassicBar(const DibCanvas& canvas, int filled, const char* what)
{
    SCOPED_TRACE(what);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF frame = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF fill = ::GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_EQ(frame, canvas.At(0, 0));
    EXPECT_EQ(frame, canvas.At(103, 19));
    EXPECT_EQ(face, canvas.At(1, 1));
    EXPECT_EQ(filled * kClassicInner.Height(), canvas.Count(fill));
    if (filled > 0) {
        EXPECT_EQ(fill, canvas.At(kClassicInner.left, kClassicInner.top));
        EXPECT_EQ(fill, canvas.At(kClassicInner.left + filled - 1, kClassicInner.bottom - 1));
    }
    EXPECT_EQ(face, canvas.At(kClassicInner.left + filled, 10));
}

} // namespace

TEST(ProgressBase, SetPosClampsSetRangeStoresBothAndEachRedrawsOnlyOnAChange)
{
    struct Step {
        const char* what;
        int min, max;    // SetRange(min, max)
        int posAfterRange;
        int pos;    // then SetPos(pos)
        int expectedPos;
        int expectedRedraws;    // total so far
    };
    CTestProgress progress(nullptr, kBar);
    int minimum = -1;
    int maximum = -1;
    progress.GetRange(minimum, maximum);
    EXPECT_EQ(0, minimum);
    EXPECT_EQ(100, maximum);
    EXPECT_EQ(0, progress.GetPos());

    const Step steps[] = {
        {"inside", 0, 100, 0, 40, 40, 1},
        {"the same again", 0, 100, 40, 40, 40, 1},
        {"above the maximum", 0, 100, 40, 150, 100, 2},
        {"above again: still the maximum", 0, 100, 100, 500, 100, 2},
        {"below the minimum", 0, 100, 100, -5, 0, 3},
        // SetRange stores both and leaves the position where it was, outside the new range too.
        {"a new range above the position", 10, 50, 0, 10, 10, 5},
        {"a range below the position", -20, -10, 10, -10, -10, 7},
        {"the same range", -20, -10, -10, -15, -15, 8},
        {"an empty range", 7, 7, -15, 3, 7, 10},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        progress.SetRange(step.min, step.max);
        progress.GetRange(minimum, maximum);
        EXPECT_EQ(step.min, minimum);
        EXPECT_EQ(step.max, maximum);
        EXPECT_EQ(step.posAfterRange, progress.GetPos());
        progress.SetPos(step.pos);
        EXPECT_EQ(step.expectedPos, progress.GetPos());
        EXPECT_EQ(step.expectedRedraws, progress.redraws);
    }
}

TEST(ProgressPainter, FilledWidthIsMulDivKeptInsideTheBar)
{
    struct Case {
        int width, pos, min, max, expected;
    };
    const Case cases[] = {
        {100, 50, 0, 100, 50},    {100, 100, 0, 100, 100}, {100, 0, 0, 100, 0},
        // rounded to the nearest, as MulDiv rounds: 0.96 and 1.5 go up, 0.4 down
        {96, 1, 0, 100, 1},       {3, 1, 0, 2, 2},         {4, 1, 0, 10, 0},
        // a reversed range divides by a negative range, as MulDiv does
        {100, 3, 10, 0, 70},
        // a position outside the range (SetRange keeps it) fills the bar at most, never less than
        // nothing
        {100, 150, 0, 100, 100},  {100, -5, 0, 100, 0},
        // a zero range is MulDiv's -1: nothing
        {100, 5, 5, 5, 0},        {0, 50, 0, 100, 0},
        {1000, INT_MAX, INT_MIN, INT_MAX, 1000}, {1000, 0, INT_MIN, INT_MAX, 500},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, CXTPProgressPaintManager::FilledWidth(c.width, c.pos, c.min, c.max))
            << c.width << " " << c.pos << " " << c.min << " " << c.max;
        // Inside the bar, and where both differences fit an int, the platform's MulDiv agrees.
        const int64_t share = static_cast<int64_t>(c.pos) - c.min;
        const int64_t range = static_cast<int64_t>(c.max) - c.min;
        if (c.expected > 0 && c.expected < c.width && share >= INT_MIN && share <= INT_MAX && range >= INT_MIN &&
            range <= INT_MAX) {
            EXPECT_EQ(c.expected, ::MulDiv(c.width, static_cast<int>(share), static_cast<int>(range)))
                << c.width << " " << c.pos << " " << c.min << " " << c.max;
        }
    }
}

TEST(ProgressPainter, DefaultThemeDrawsTheClassicWellAndFill)
{
    PaintManagerScope paintManager(CreatePaintTheme(xtpThemeDefault));
    ASSERT_NE(nullptr, paintManager.Painter());
    EXPECT_FALSE(paintManager.Painter()->UsesVisualStyle()) << "the default theme never uses visual styles";
    CTestProgress progress(paintManager.Painter(), kBar);
    DibCanvas canvas(kBar.Width(), kBar.Height());
    CDC dc;
    dc.Attach(canvas.DC());

    progress.SetPos(50);
    paintManager.Painter()->DrawProgress(&dc, &progress);
    ExpectClassicBar(canvas, 50, "half");

    // At the minimum nothing is filled; a position left above a narrower range fills the inner
    // rectangle and not a pixel more.
    canvas.Clear();
    progress.SetPos(0);
    paintManager.Painter()->DrawProgress(&dc, &progress);
    ExpectClassicBar(canvas, 0, "empty");
    canvas.Clear();
    progress.SetPos(100);
    progress.SetRange(0, 50);
    paintManager.Painter()->DrawProgress(&dc, &progress);
    ExpectClassicBar(canvas, kClassicInner.Width(), "full after a narrower range");
    canvas.Clear();
    progress.SetRange(30, 30);
    paintManager.Painter()->DrawProgress(&dc, &progress);
    ExpectClassicBar(canvas, 0, "a range of one value");

    // Colours given to the bar theme do not reach the classic bar: it keeps the standard ones.
    const int indices[] = {COLOR_BTNFACE, COLOR_BTNSHADOW, COLOR_HIGHLIGHT};
    const COLORREF values[] = {RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)};
    paintManager->SetColors(3, indices, values);
    canvas.Clear();
    progress.SetRange(0, 100);
    progress.SetPos(50);
    paintManager.Painter()->DrawProgress(&dc, &progress);
    ExpectClassicBar(canvas, 50, "with the theme's own colours set");
    dc.Detach();
}

// With visual styles off, even a theme that would use them draws the classic bar.
TEST(ProgressPainter, ClassicLookDrawsTheClassicBarForEveryTheme)
{
    if (!ClassicLookRequested())
        GTEST_SKIP() << "needs visual styles off and TARNWICK_CLASSIC_LOOK=1";
    PaintManagerScope paintManager(new TestPaintManager(xtpThemeOffice2003));
    EXPECT_FALSE(paintManager.Painter()->UsesVisualStyle());
    CTestProgress progress(paintManager.Painter(), kBar);
    progress.SetPos(25);
    DibCanvas canvas(kBar.Width(), kBar.Height());
    CDC dc;
    dc.Attach(canvas.DC());
    paintManager.Painter()->DrawProgress(&dc, &progress);
    dc.Detach();
    ExpectClassicBar(canvas, 25, "a quarter");
}

// The themed bar: chunks from the inner left, as many as the filled width needs, the last cut
// before the inner right.
TEST(ProgressPainter, ThemedBarDrawsTheChunksTheFilledWidthNeeds)
{
    PaintManagerScope paintManager(new TestPaintManager(xtpThemeOffice2003));
    if (!paintManager.Painter()->UsesVisualStyle())
        GTEST_SKIP() << "visual styles are off in this process";
    const CRect inner(4, 3, 100, 17);
    int chunk = 0;
    int space = 0;
    HTHEME theme = ::OpenThemeData(nullptr, L"PROGRESS");
    ASSERT_NE(nullptr, theme);
    if (FAILED(::GetThemeInt(theme, 3, 0, 2411, &chunk)) || chunk <= 0)
        chunk = inner.Height() * 2 / 3;
    if (FAILED(::GetThemeInt(theme, 3, 0, 2412, &space)) || space < 0)
        space = 2;
    ::CloseThemeData(theme);

    CTestProgress progress(paintManager.Painter(), kBar);
    DibCanvas empty(kBar.Width(), kBar.Height());
    CDC dc;
    dc.Attach(empty.DC());
    paintManager.Painter()->DrawProgress(&dc, &progress);
    dc.Detach();

    // The columns of the middle row that differ from the empty bar are the chunks: each chunk wide
    // from the inner left with a gap after it, the last one cut before the inner right.
    auto drawnColumns = [&](int position) {
        progress.SetPos(position);
        DibCanvas canvas(kBar.Width(), kBar.Height());
        CDC target;
        target.Attach(canvas.DC());
        paintManager.Painter()->DrawProgress(&target, &progress);
        target.Detach();
        std::vector<bool> columns(static_cast<size_t>(kBar.Width()));
        for (int x = 0; x < kBar.Width(); ++x)
            columns[static_cast<size_t>(x)] = canvas.At(x, inner.CenterPoint().y) != empty.At(x, inner.CenterPoint().y);
        return columns;
    };
    for (int position : {0, 1, 30, 50, 99, 100}) {
        SCOPED_TRACE(position);
        const int filled = CXTPProgressPaintManager::FilledWidth(inner.Width(), position, 0, 100);
        std::vector<bool> expected(static_cast<size_t>(kBar.Width()));
        const int count = (filled + space + chunk - 1) / (chunk + space);
        for (int i = 0; i < count; ++i) {
            const int left = inner.left + i * (chunk + space);
            for (int x = left; x < std::min<int>(left + chunk, inner.right - 1); ++x)
                expected[static_cast<size_t>(x)] = true;
        }
        const std::vector<bool> drawn = drawnColumns(position);
        for (int x = 0; x < kBar.Width(); ++x)
            ASSERT_EQ(expected[static_cast<size_t>(x)], drawn[static_cast<size_t>(x)])
                << "column " << x << " (chunk " << chunk << ", gap " << space << ")";
    }
}

// ---- the control -------------------------------------------------------------------------------------

TEST(ControlProgress, SizeCopiesAndClones)
{
    auto* control = new CXTPControlProgress;
    EXPECT_EQ(CSize(100, 16), control->GetSize()) << "the progress painter's height when the control has none";
    control->SetHeight(22);
    EXPECT_EQ(CSize(100, 22), control->GetSize());
    control->SetRange(10, 60);
    control->SetPos(35);
    CXTPControl* clone = control->Clone();
    auto* copy = dynamic_cast<CXTPControlProgress*>(clone);
    ASSERT_NE(nullptr, copy);
    int minimum = 0;
    int maximum = 0;
    copy->GetRange(minimum, maximum);
    EXPECT_EQ(10, minimum);
    EXPECT_EQ(60, maximum);
    EXPECT_EQ(35, copy->GetPos());
    EXPECT_EQ(22, copy->GetHeight());
    clone->InternalRelease();
    control->InternalRelease();
}

TEST(ControlProgress, PropertiesSkipDefaultsAndComeBackAsStored)
{
    ComScope com;
    auto save = [](CXTPControlProgress* control) {
        CXTPPropExchangeXMLNode px(FALSE, nullptr, L"Control");
        control->ExchangeProperties(&px);
        return px.GetXML();
    };
    auto* plain = new CXTPControlProgress;
    const CString defaults = save(plain);
    for (const wchar_t* name : {L"Min", L"Max", L"Pos"})
        EXPECT_EQ(-1, defaults.Find(name)) << Utf8(defaults.View());
    plain->InternalRelease();

    auto* control = new CXTPControlProgress;
    control->SetRange(-50, 1000);
    control->SetPos(500);
    CString xml = save(control);
    control->InternalRelease();
    auto load = [](const CString& text, int& minimum, int& maximum) {
        auto* loaded = new CXTPControlProgress;
        CXTPPropExchangeXMLNode px(TRUE, nullptr, L"Control");
        EXPECT_TRUE(px.LoadFromString(Utf8(text.View()).c_str()));
        loaded->ExchangeProperties(&px);
        loaded->GetRange(minimum, maximum);
        const int position = loaded->GetPos();
        loaded->InternalRelease();
        return position;
    };
    int minimum = 0;
    int maximum = 0;
    EXPECT_EQ(500, load(xml, minimum, maximum));
    EXPECT_EQ(-50, minimum);
    EXPECT_EQ(1000, maximum);
    // A stored position outside the stored range comes back as stored (the painter bounds the
    // fill; the next SetPos clamps).
    ASSERT_EQ(1, xml.Replace(L"1000", L"200")) << Utf8(xml.View());
    EXPECT_EQ(500, load(xml, minimum, maximum));
    EXPECT_EQ(200, maximum);
}
