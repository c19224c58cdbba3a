// The thirteen tab shapes and the colour sets drawn into 32-bit DIBs, without a window.
//
// The shape table lays out a three-tab strip (the middle tab selected, the last one hot) for every
// appearance at every position and reads pixels at points worked out from each shape's own
// formulas: figure points (u along the strip from the tab's start, v across it from the header
// side) are turned to the position here, independently of the code under test. Faces and the
// header get custom colours of their own, so that a face, a frame and the background can never be
// mistaken for one another.
#include "TabTestSupport.h"

#include "tests/support/DibCanvas.h"
#include "toolkit/docking/XTPTabPaintHelpers.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPResourceImage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using testsupport::DibCanvas;

namespace {

constexpr COLORREF kSelectedFace = RGB(10, 160, 40);
constexpr COLORREF kNormalFace = RGB(150, 40, 160);
constexpr COLORREF kHeader = RGB(210, 200, 120);
constexpr COLORREF kSentinel = RGB(1, 2, 3);

std::string Hex(COLORREF c)
{
    char text[16];
    std::snprintf(text, sizeof(text), "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// A strip whose hot and pressed tabs the test chooses.
class ShapeStrip : public tabtests::TestStrip {
public:
    using TestStrip::TestStrip;
    void SetHot(CXTPTabManagerItem* item) { m_pHighlighted = item; }
    void SetPressed(CXTPTabManagerItem* item) { m_pPressed = item; }
};

// The device pixel of figure point (u, v) of a tab rectangle at a position.
POINT FigurePixel(const CRect& rc, int position, int u, int v)
{
    switch (position) {
    case xtpTabPositionLeft: return {rc.left + v, rc.top + u};
    case xtpTabPositionBottom: return {rc.left + u, rc.bottom - 1 - v};
    case xtpTabPositionRight: return {rc.right - 1 - v, rc.top + u};
    default: return {rc.left + u, rc.top + v};
    }
}

int AlongOf(const CRect& rc, int position)
{
    return position == xtpTabPositionTop || position == xtpTabPositionBottom ? rc.Width() : rc.Height();
}

int AcrossOf(const CRect& rc, int position)
{
    return position == xtpTabPositionTop || position == xtpTabPositionBottom ? rc.Height() : rc.Width();
}

bool Between(COLORREF c, COLORREF a, COLORREF b)
{
    auto in = [](int x, int p, int q) { return x >= std::min(p, q) - 1 && x <= std::max(p, q) + 1; };
    return in(GetRValue(c), GetRValue(a), GetRValue(b)) && in(GetGValue(c), GetGValue(a), GetGValue(b)) &&
           in(GetBValue(c), GetBValue(a), GetBValue(b));
}

bool IsVs2010Tile(COLORREF colour)
{
    return colour == RGB(41, 57, 86) || colour == RGB(45, 63, 92) || colour == RGB(53, 73, 106);
}

class TabShapes : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    // Installs the appearance (with its colour set) and the position, lays out three tabs with
    // the middle one selected and the last hot, gives faces and header their test colours and
    // draws the strip on a sentinel background.
    void Draw(int appearance, int position)
    {
        paint.SetAppearance(appearance);
        paint.SetPosition(position);
        paint.m_bShowIcons = FALSE;
        if (strip.GetItemCount() == 0)
            strip.AddTabs({0, 0, 0});
        strip.SetSelectedItem(strip.GetItem(1));
        strip.SetHot(strip.GetItem(2));
        CXTPTabPaintManagerColorSet* colours = paint.GetColorSet();
        colours->m_clrSelectedFace.SetCustomValue(kSelectedFace);
        colours->m_clrNormalFace.SetCustomValue(kNormalFace);
        colours->m_clrHeaderFace.clrLight.SetCustomValue(kHeader);
        colours->m_clrHeaderFace.clrDark.SetCustomValue(kHeader);
        strip.Layout(CRect(0, 0, kWidth, kHeight));
        Repaint();
    }
    void Repaint()
    {
        const CRect all(0, 0, kWidth, kHeight);
        ::SetBkColor(canvas.DC(), kSentinel);
        ::ExtTextOutW(canvas.DC(), 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
        paint.DrawTabControl(&strip, CDC::FromHandle(canvas.DC()), all);
    }
    // The pixel at figure point (u, v) of tab i.
    COLORREF At(int i, int u, int v) const
    {
        const POINT p = FigurePixel(strip.GetItem(i)->GetRect(), paint.GetPosition(), u, v);
        return canvas.At(p.x, p.y);
    }
    int Along(int i) const { return AlongOf(strip.GetItem(i)->GetRect(), paint.GetPosition()); }
    int Across(int i) const { return AcrossOf(strip.GetItem(i)->GetRect(), paint.GetPosition()); }
    COLORREF Colour(int index) const { return ManagerColour(index); }

    CXTPTabPaintManager paint;
    ShapeStrip strip{&paint};
    DibCanvas canvas{kWidth, kHeight};
};

}    // namespace

// Every shape at every position: faces inside, outlines on the figure's own lines, background on
// excluded corners, blended corner pixels, the raised property-page tab and the slants' end points.
TEST_F(TabShapes, EveryAppearanceAtEveryPosition)
{
    for (int appearance = 0; appearance <= 12; ++appearance) {
        for (int position = 0; position <= 3; ++position) {
            SCOPED_TRACE("appearance " + std::to_string(appearance) + " position " + std::to_string(position));
            Draw(appearance, position);
            ASSERT_EQ(appearance, paint.GetAppearance());
            CXTPTabPaintManagerColorSet* c = paint.GetColorSet();
            ASSERT_EQ(c->GetTabFaceColor(strip.GetItem(1)), kSelectedFace);
            const int n = Along(1);
            const int h = Across(1);
            const CRect selected = strip.GetItem(1)->GetRect();
            const COLORREF highlight = Colour(COLOR_3DHIGHLIGHT);
            const COLORREF frame = c->m_clrFrameBorder;
            switch (appearance) {
            case 0:
            case 1:
                // The selected tab is raised by 2: its top line lies 2 above its neighbours'.
                EXPECT_EQ(Hex(highlight), Hex(At(1, 3, -2)));
                EXPECT_EQ(Hex(kSelectedFace), Hex(At(1, 3, h / 2)));
                EXPECT_EQ(Hex(Colour(COLOR_3DDKSHADOW)), Hex(At(1, n + 1, h / 2)));
                EXPECT_EQ(Hex(kHeader), Hex(At(1, -2, -2))) << "outline corner left open";
                EXPECT_EQ(Hex(kHeader), Hex(At(0, 3, -1)));
                EXPECT_EQ(Hex(highlight), Hex(At(2, 3, 0))) << "hot tab outlined";
                if (appearance == 0) {
                    EXPECT_EQ(Hex(highlight), Hex(At(0, 3, 0)));
                    EXPECT_EQ(Hex(kNormalFace), Hex(At(0, 3, h / 2)));
                } else {
                    EXPECT_EQ(Hex(kHeader), Hex(At(0, 3, 0))) << "plain tabs have no outline";
                    EXPECT_EQ(Hex(kHeader), Hex(At(0, 3, h / 2)));
                }
                break;
            case 2:
                EXPECT_EQ(Hex(frame), Hex(At(0, 2, 0)));
                EXPECT_EQ(Hex(kHeader), Hex(At(0, 0, 0))) << "excluded corner";
                EXPECT_EQ(Hex(BlendColors(frame, kNormalFace, 180 / 255.0)), Hex(At(0, 1, 1)));
                EXPECT_EQ(Hex(BlendColors(kHeader, frame, 120 / 255.0)), Hex(At(0, 0, 1)));
                EXPECT_EQ(Hex(BlendColors(frame, kNormalFace, 60 / 255.0)), Hex(At(0, 2, 1)));
                EXPECT_EQ(Hex(frame), Hex(At(0, Along(0), Across(0) / 2))) << "one pixel longer";
                EXPECT_EQ(Hex(kNormalFace), Hex(At(0, 3, h / 2)));
                EXPECT_EQ(Hex(kSelectedFace), Hex(At(1, 3, h / 2)));
                // The selected frame lies one deeper, under the header's clip: the face runs on.
                EXPECT_EQ(Hex(frame), Hex(At(0, 2, Across(0) - 1)));
                EXPECT_EQ(Hex(kSelectedFace), Hex(At(1, 2, h - 1))) << "joined to the client";
                break;
            case 3: {
                const COLORREF border = c->m_clrSelectedTabBorder;
                EXPECT_EQ(Hex(border), Hex(At(1, n, h - 2))) << "outline start (r, b-2)";
                EXPECT_EQ(Hex(border), Hex(At(1, 6 - h, h - 2))) << "slant end (l+6-H, b-2)";
                EXPECT_EQ(Hex(border), Hex(At(1, 10, 0)));
                EXPECT_EQ(Hex(kSelectedFace), Hex(At(1, n - 3, h - 1))) << "joined to the client";
                EXPECT_TRUE(Between(At(1, n - 4, h / 2), BlendColors(kSelectedFace, RGB(255, 255, 255), 0.3),
                                    kSelectedFace))
                    << Hex(At(1, n - 4, h / 2));
                break;
            }
            case 4: {
                // The selected state button: dither inside a sunken frame (colours 16 and 20).
                EXPECT_EQ(Hex(Colour(COLOR_3DSHADOW)), Hex(canvas.At(selected.left, selected.top)));
                EXPECT_EQ(Hex(highlight), Hex(canvas.At(selected.right - 1, selected.bottom - 1)));
                const COLORREF d1 = canvas.At(selected.left + 2, selected.top + 2);
                const COLORREF d2 = canvas.At(selected.left + 3, selected.top + 2);
                EXPECT_NE(d1, d2);
                EXPECT_TRUE((d1 == Colour(COLOR_3DFACE) && d2 == highlight) ||
                            (d2 == Colour(COLOR_3DFACE) && d1 == highlight));
                EXPECT_EQ(Hex(Colour(COLOR_3DSHADOW)), Hex(At(0, Along(0) - 2, 2))) << "separator";
                EXPECT_EQ(Hex(highlight), Hex(At(0, Along(0) - 1, 2)));
                break;
            }
            case 5: {
                // A 3-D frame (light top-left, dark bottom-right) whose far side is under the
                // header's clip: look at the two sides that touch the header side.
                const COLORREF dark = c->m_clrSelectedText;
                const CRect& s = selected;
                switch (position) {
                case xtpTabPositionTop:
                    EXPECT_EQ(Hex(highlight), Hex(canvas.At(s.left + 2, s.top)));
                    EXPECT_EQ(Hex(dark), Hex(canvas.At(s.right - 1, s.top + 2)));
                    break;
                case xtpTabPositionLeft:
                    EXPECT_EQ(Hex(highlight), Hex(canvas.At(s.left, s.top + 2)));
                    EXPECT_EQ(Hex(dark), Hex(canvas.At(s.left + 2, s.bottom - 1)));
                    break;
                case xtpTabPositionBottom:
                    EXPECT_EQ(Hex(dark), Hex(canvas.At(s.left + 2, s.bottom - 1)));
                    EXPECT_EQ(Hex(highlight), Hex(canvas.At(s.left, s.bottom - 3)));
                    break;
                default:
                    EXPECT_EQ(Hex(dark), Hex(canvas.At(s.right - 1, s.top + 2)));
                    EXPECT_EQ(Hex(highlight), Hex(canvas.At(s.right - 3, s.top)));
                    break;
                }
                EXPECT_EQ(Hex(kSelectedFace), Hex(At(1, 3, h / 2)));
                EXPECT_EQ(Hex(frame), Hex(At(0, Along(0) - 1, 2))) << "separator";
                EXPECT_EQ(Hex(kHeader), Hex(At(0, 3, h / 2))) << "other tabs unfilled";
                break;
            }
            case 6:
                EXPECT_EQ(Hex(frame), Hex(At(0, 0, 0)));
                EXPECT_EQ(Hex(frame), Hex(At(0, Along(0), Across(0) / 2)));
                EXPECT_EQ(Hex(kNormalFace), Hex(At(0, 3, h / 2)));
                EXPECT_EQ(Hex(kSelectedFace), Hex(At(1, 3, h / 2)));
                EXPECT_EQ(Hex(frame), Hex(At(0, 2, Across(0) - 1)));
                EXPECT_EQ(Hex(kSelectedFace), Hex(At(1, 2, h - 1))) << "joined to the client";
                break;
            case 7: {
                const int q = h / 4;
                const int f = h / 2;
                const int b = h - 1;
                EXPECT_EQ(Hex(c->m_csExcelSelected[0]), Hex(At(1, -q, b - 1))) << "slant start (l, b-1)";
                EXPECT_EQ(Hex(c->m_csExcelSelected[0]), Hex(At(1, f - q + 2, 0)));
                EXPECT_EQ(Hex(c->m_csExcelSelected[2]), Hex(At(1, n - q, 0))) << "right slant start (r, t)";
                EXPECT_EQ(Hex(kSelectedFace), Hex(At(1, 1, b - 2)));
                EXPECT_EQ(Hex(kSelectedFace), Hex(At(1, n / 2, b))) << "joined to the client";
                break;
            }
            case 8: {
                // Bars across the whole control whatever the position: first at the top, the
                // ones after the selected bar at the bottom.
                const int bar = strip.GetItem(0)->GetRect().Height();
                EXPECT_EQ(1, strip.GetItem(0)->GetRect().top);
                EXPECT_EQ(1 + bar, selected.top);
                EXPECT_EQ(kHeight - bar, strip.GetItem(2)->GetRect().top);
                EXPECT_EQ(Hex(highlight), Hex(canvas.At(selected.left, selected.top)));
                EXPECT_EQ(Hex(frame), Hex(canvas.At(selected.right - 1, selected.bottom - 1)));
                EXPECT_EQ(Hex(Colour(38)), Hex(canvas.At(selected.right - 7, selected.top + 4))) << "grip";
                EXPECT_EQ(Hex(kSelectedFace), Hex(canvas.At(selected.left + 2, selected.top + 2)));
                break;
            }
            case 9: {
                const int k = h / 2;
                const int y = h - 2 * k;
                const COLORREF border = c->m_clrSelectedTabBorder;
                EXPECT_EQ(Hex(border), Hex(At(1, n + k - 4, h - 1))) << "outline start (r+k-4, b-1)";
                EXPECT_EQ(Hex(border), Hex(At(1, 10, y)));
                EXPECT_TRUE(Between(At(1, 5, h - 3), BlendColors(kSelectedFace, RGB(255, 255, 255), 0.3), kSelectedFace))
                    << Hex(At(1, 5, h - 3));
                break;
            }
            case 10:
            case 11:
                // Without skin images no tab is drawn at all.
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(Hex(kHeader), Hex(At(i, Along(i) / 2, Across(i) / 2))) << "tab " << i;
                break;
            case 12:
                EXPECT_TRUE(IsVs2010Tile(At(0, 3, 3))) << "plain tabs show the header: " << Hex(At(0, 3, 3));
                EXPECT_EQ(Hex(kSelectedFace), Hex(At(1, 3, h - 1)));
                EXPECT_EQ(Hex(RGB(229, 195, 101)), Hex(At(2, 2, 0))) << "hot frame";
                // The far corner of the last tab: excluded, and no neighbour's blending reaches it.
                EXPECT_TRUE(IsVs2010Tile(At(2, Along(2) - 1, 0))) << "excluded corner: " << Hex(At(2, Along(2) - 1, 0));
                break;
            }
        }
    }
}

// Each number gives its class, margins, preferred colour set and mask.
TEST(TabAppearanceSets, NumbersClassesMarginsAndColourSets)
{
    const struct {
        int number;
        CRect margin;    // before the row-height additions
        int preferred;
        int mask;
    } cases[] = {
        {0, {2, 3, 6, 0}, 1, 13},    {1, {2, 3, 6, 0}, 1, 13},     {2, {2, 2, 4, 0}, 1, 263},
        {3, {2, 3, 6, 0}, 4, 85},    {4, {2, 2, 4, 2}, 2, 95},     {5, {4, 2, 4, 0}, 2, 7},
        {6, {2, 2, 4, 0}, 2, 263},   {7, {2, 3, 2, 0}, 2, 263},    {8, {0, 0, 0, 0}, 1, 5},
        {9, {2, 3, 6, 0}, 4, 85},    {10, {4, 1, 0, 0}, 32, 32},   {11, {4, 1, 0, 0}, 128, 128},
        {12, {2, 2, 4, 0}, 256, 263},
    };
    CXTPTabPaintManager paint;
    for (const auto& c : cases) {
        SCOPED_TRACE("appearance " + std::to_string(c.number));
        CXTPTabPaintManagerAppearanceSet* set = paint.SetAppearance(c.number);
        EXPECT_EQ(c.preferred, paint.GetColor());
        EXPECT_EQ(c.mask, set->GetSupportedColorSets());
        const int row = set->GetRowHeight();
        CRect expected = c.margin;
        if (c.number == 3)
            expected.left += row;
        if (c.number == 9)
            expected.left += row / 2;
        if (c.number == 7) {
            expected.left += row / 2;
            expected.right += row / 2;
        }
        if (c.number == 11)
            expected.right += row / 2;
        EXPECT_EQ(expected, set->GetHeaderMargin());
        EXPECT_EQ(c.number == 4 ? 0 : -2, set->m_nRowGap);
        EXPECT_EQ(c.number == 9, set->m_bDrawTowardSelected != FALSE);
        if (c.number == 11) {
            EXPECT_GE(row, 24);
        }
    }
    auto* flat = dynamic_cast<CXTPTabPaintManager::CAppearanceSetPropertyPageFlat*>(paint.SetAppearance(2));
    ASSERT_NE(nullptr, flat);
    EXPECT_TRUE(flat->m_bBlendCorners && flat->m_bFrameEveryTab && !flat->m_bRoundedFrame);
    auto* vs2010 = dynamic_cast<CXTPTabPaintManager::CAppearanceSetVisualStudio2010*>(paint.SetAppearance(12));
    ASSERT_NE(nullptr, vs2010);
    EXPECT_TRUE(vs2010->m_bBlendCorners && !vs2010->m_bFrameEveryTab);
}

// Three 20-pixel bars in 0..200 with the first selected: bars at 1-21, 160-180 and 180-200, and
// the first bar's page between them.
TEST(TabVisio, BarsAfterTheSelectedOneSitAtTheBottom)
{
    class TwentyHigh : public CXTPTabPaintManager::CAppearanceSetVisio {
    public:
        int GetTabHeight(const CXTPTabManager*) const override { return 20; }
    };
    CXTPTabPaintManager paint;
    paint.SetAppearanceSet(new TwentyHigh);
    ShapeStrip strip(&paint);
    strip.AddTabs({0, 0, 0});
    strip.SetSelectedItem(strip.GetItem(0));
    strip.Layout(CRect(0, 0, 100, 200));
    EXPECT_EQ(CRect(1, 1, 100, 21), strip.GetItem(0)->GetRect());
    EXPECT_EQ(CRect(1, 160, 100, 180), strip.GetItem(1)->GetRect());
    EXPECT_EQ(CRect(1, 180, 100, 200), strip.GetItem(2)->GetRect());
    EXPECT_TRUE(strip.GetHeaderRect().IsRectEmpty());
    EXPECT_EQ(CRect(1, 21, 99, 160), strip.GetClientRect());
    EXPECT_EQ(strip.GetItem(1), strip.HitTest(CPoint(50, 170)));

    // The last bar selected: the page ends one pixel above the control's bottom.
    strip.SetSelectedItem(strip.GetItem(2));
    strip.Layout(CRect(0, 0, 100, 200));
    EXPECT_EQ(CRect(1, 41, 100, 61), strip.GetItem(2)->GetRect());
    EXPECT_EQ(CRect(1, 61, 99, 199), strip.GetClientRect());

    // Too short for all three bars: the page keeps one bar's height and the next bar starts
    // below it, not over it; the last bar is pushed to one pixel above the bottom.
    strip.SetSelectedItem(strip.GetItem(0));
    strip.Layout(CRect(0, 0, 100, 60));
    EXPECT_EQ(CRect(1, 21, 99, 41), strip.GetClientRect());
    EXPECT_EQ(CRect(1, 41, 100, 61), strip.GetItem(1)->GetRect());
    EXPECT_EQ(CRect(1, 59, 100, 79), strip.GetItem(2)->GetRect());
}

// Visio bars are laid out without measuring their content: the caption is drawn from the bar's
// start, not shrunk away around the middle of a length never measured.
TEST(TabVisio, BarsShowTheirCaptions)
{
    CXTPTabPaintManager paint;
    paint.SetAppearance(xtpTabAppearanceVisio);
    ShapeStrip strip(&paint);
    strip.AddTabs({0, 0, 0});
    strip.SetSelectedItem(strip.GetItem(0));
    strip.Layout(CRect(0, 0, 160, 200));
    CXTPTabManagerItem* bar = strip.GetItem(1);
    ASSERT_EQ(0, bar->GetContentLength());
    const CRect area = bar->GetRect();
    ASSERT_FALSE(area.IsRectEmpty());
    // The bar once with its caption and once without: the caption's ink is the difference.
    auto drawBar = [&](const wchar_t* caption) {
        bar->SetCaption(caption);
        DibCanvas canvas(160, 200);
        paint.DrawTabControl(&strip, CDC::FromHandle(canvas.DC()), CRect(0, 0, 160, 200));
        std::vector<COLORREF> pixels;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.left + area.Width() / 2; ++x)
                pixels.push_back(canvas.At(x, y));
        return pixels;
    };
    const std::vector<COLORREF> withCaption = drawBar(L"MMMM");
    const std::vector<COLORREF> without = drawBar(L"");
    EXPECT_NE(withCaption, without) << "no caption ink in the first half of the bar";
}

// The frame parts, drawn one after the other into one rectangle: part 1 paints nothing and moves
// the rectangle for the parts after it (grown by 2, or only its top raised by one with the static
// frame); parts 2 and 3 fill it, the static frame with a frame line along the right or bottom edge.
TEST(TabFrameParts, PartOneMovesTheRectangleForThePartsAfterIt)
{
    constexpr COLORREF kFrame = RGB(200, 20, 20);
    constexpr COLORREF kFace = RGB(20, 20, 200);
    struct PartCase {
        const char* what;
        BOOL staticFrame;
        int part;
        CRect after;          // the rectangle (10, 10, 30, 40) after the call
        COLORREF inside;      // the pixel (15, 20), or the white canvas when nothing is drawn
        COLORREF edge;        // the pixel (29, 20) by the right edge
    };
    const PartCase cases[] = {
        {"part 1 grows by 2", FALSE, 1, CRect(8, 8, 32, 42), RGB(255, 255, 255), RGB(255, 255, 255)},
        {"part 2 fills with the header colour", FALSE, 2, CRect(10, 10, 30, 40), kHeader, kHeader},
        {"static: part 1 raises the top", TRUE, 1, CRect(10, 9, 30, 40), RGB(255, 255, 255), RGB(255, 255, 255)},
        {"static: part 2 with a right edge line", TRUE, 2, CRect(10, 10, 30, 40), kFace, kFrame},
        {"static: part 3 without one", TRUE, 3, CRect(10, 10, 30, 40), kFace, kFace},
    };
    CXTPTabPaintManager paint;
    CXTPTabPaintManagerColorSet* colours = paint.GetColorSet();
    colours->m_clrHeaderFace.clrLight.SetCustomValue(kHeader);
    colours->m_clrFrameBorder.SetCustomValue(kFrame);
    colours->m_clrControlFace.SetCustomValue(kFace);
    DibCanvas canvas(64, 64);
    CDC* dc = CDC::FromHandle(canvas.DC());
    for (const PartCase& c : cases) {
        SCOPED_TRACE(c.what);
        canvas.Clear();
        paint.m_bStaticFrame = c.staticFrame;
        CRect rc(10, 10, 30, 40);
        paint.GetAppearanceSet()->FillFramePart(dc, rc, c.part);
        EXPECT_EQ(c.after, rc);
        EXPECT_EQ(Hex(c.inside), Hex(canvas.At(15, 20)));
        EXPECT_EQ(Hex(c.edge), Hex(canvas.At(29, 20)));
    }
}

// What each set paints on the page and the header, by client frame: the 2003 set's frame 1 is an
// edge line alone, the flat set's fills the page too, and the image sets draw nothing without
// their images (the background shows).
TEST_F(TabShapes, ClientFramePaintingPerSet)
{
    constexpr COLORREF kBackground = RGB(30, 90, 200);
    struct FrameCase {
        const char* what;
        int appearance;
        int clientFrame;
        bool pageFilled;     // the page's middle shows the selected face, else the background
        bool headerFilled;   // a header pixel beyond the tabs shows the header colour
    };
    const FrameCase cases[] = {
        {"2003, framed", xtpTabAppearancePropertyPage2003, 0, true, true},
        {"2003, edge line only", xtpTabAppearancePropertyPage2003, 1, false, true},
        {"flat, edge line and page", xtpTabAppearanceFlat, 1, true, true},
        {"2007 without images", xtpTabAppearancePropertyPage2007, 0, false, false},
        {"Access 2007 without images", xtpTabAppearancePropertyPageAccess2007, 0, false, false},
    };
    ASSERT_FALSE(GetResourceImages()->IsValid());
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        paint.m_clientFrame = c.clientFrame;
        paint.m_bClipHeader = FALSE;    // the header is only what FillClient paints
        Draw(c.appearance, xtpTabPositionTop);
        paint.GetColorSet()->m_clrControlFace.SetCustomValue(kBackground);
        Repaint();
        const CRect page = strip.GetClientRect();
        const CPoint middle = page.CenterPoint();
        EXPECT_EQ(Hex(c.pageFilled ? kSelectedFace : kBackground), Hex(canvas.At(middle.x, middle.y)));
        const CRect header = strip.GetHeaderRect();
        const int beyond = strip.GetItem(2)->GetRect().right + 10;
        ASSERT_LT(beyond, header.right);
        EXPECT_EQ(Hex(c.headerFilled ? kHeader : kBackground), Hex(canvas.At(beyond, header.top + 1)));
    }
}
