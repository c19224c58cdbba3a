// The visual-style colour set against the platform's own drawing: with Wine's style on, the
// selected property-page tab is the style's top tab item (state 3) drawn by the test itself, as it
// is at the top and turned a quarter clockwise at the right; with visual styles off (the Classic
// cases, run by the classic-look pass) every fill is the classic set's.
#include "TabTestSupport.h"

#include "tests/support/DibCanvas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <uxtheme.h>
#include <vssym32.h>

#include <cstdio>
#include <string>
#include <vector>

using testsupport::DibCanvas;

namespace {

constexpr int kNativeWidth = 320;
constexpr int kNativeHeight = 240;

std::string NativeHex(COLORREF c)
{
    char text[16];
    std::snprintf(text, sizeof(text), "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// The style's tab item drawn by the test: upright, width x height, over the given background.
std::vector<COLORREF> ThemedTabItem(int width, int height, COLORREF background)
{
    DibCanvas canvas(width, height);
    const RECT all = {0, 0, width, height};
    ::SetBkColor(canvas.DC(), background);
    ::ExtTextOutW(canvas.DC(), 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
    HTHEME theme = ::OpenThemeData(nullptr, L"TAB");
    if (theme) {
        ::DrawThemeBackground(theme, canvas.DC(), TABP_TOPTABITEM, TIS_SELECTED, &all, nullptr);
        ::CloseThemeData(theme);
    }
    std::vector<COLORREF> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(canvas.At(x, y));
    return pixels;
}

class NativeStrip : public tabtests::TestStrip {
public:
    using TestStrip::TestStrip;
};

void DrawStrip(CXTPTabPaintManager& paint, NativeStrip& strip, DibCanvas& canvas)
{
    const CRect all(0, 0, kNativeWidth, kNativeHeight);
    strip.Layout(all);
    ::SetBkColor(canvas.DC(), RGB(1, 2, 3));
    ::ExtTextOutW(canvas.DC(), 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
    paint.DrawTabControl(&strip, CDC::FromHandle(canvas.DC()), all);
}

}    // namespace

TEST(TabWinNative, SelectedTabIsTheStylesTabItemUprightAtTopAndTurnedAtRight)
{
    if (testsupport::ClassicLookRequested())
        GTEST_SKIP() << "visual styles are off in this process";
    ASSERT_TRUE(testsupport::VisualStyleOn());
    CXTPTabPaintManager paint;
    paint.SetAppearance(xtpTabAppearancePropertyPage);
    paint.SetColor(xtpTabColorWinNative);
    paint.m_bShowIcons = FALSE;
    ASSERT_TRUE(paint.GetColorSet()->IsAppThemed()) << "a visual style is active by default";
    NativeStrip strip(&paint);
    strip.AddTabs({0, 0, 0});
    strip.SetSelectedItem(strip.GetItem(1));
    DibCanvas canvas(kNativeWidth, kNativeHeight);

    for (int position : {xtpTabPositionTop, xtpTabPositionRight}) {
        SCOPED_TRACE("position " + std::to_string(position));
        paint.SetPosition(position);
        DrawStrip(paint, strip, canvas);
        const CRect item = strip.GetItem(1)->GetRect();
        // The selected tab grows by 2 on its three outer sides, loses 1 all round for the face,
        // and the style's part covers that face grown by 1 (and 2 more at the top's client side).
        CRect target;
        if (position == xtpTabPositionTop)
            target.SetRect(item.left - 2, item.top - 2, item.right + 2, item.bottom + 1);
        else
            target.SetRect(item.left + 1, item.top - 2, item.right + 3, item.bottom + 2);
        const bool turned = position == xtpTabPositionRight;
        const int uprightWidth = turned ? target.Height() : target.Width();
        const int uprightHeight = turned ? target.Width() : target.Height();
        // At the top the part lies straight on the strip: only its opaque pixels are compared
        // (the same on black and on white). At the right it was drawn over the 3-D face and turned.
        const std::vector<COLORREF> onBlack = ThemedTabItem(uprightWidth, uprightHeight, RGB(0, 0, 0));
        const std::vector<COLORREF> onWhite = ThemedTabItem(uprightWidth, uprightHeight, RGB(255, 255, 255));
        const std::vector<COLORREF> onFace = ThemedTabItem(uprightWidth, uprightHeight, ::GetSysColor(COLOR_3DFACE));
        ASSERT_NE(onWhite, std::vector<COLORREF>(onWhite.size(), RGB(255, 255, 255))) << "the style drew";

        // The caption inside the tab is not the style's.
        CRect caption = item;
        caption.DeflateRect(turned ? 2 : 5, turned ? 5 : 2);
        const CRect header = strip.GetHeaderRect();
        int compared = 0;
        int differing = 0;
        std::string first;
        for (int v = 0; v < uprightHeight; ++v) {
            for (int u = 0; u < uprightWidth; ++u) {
                const size_t index = static_cast<size_t>(v * uprightWidth + u);
                // A quarter turn clockwise: the upright top row becomes the right column.
                const int x = turned ? target.left + (uprightHeight - 1 - v) : target.left + u;
                const int y = turned ? target.top + u : target.top + v;
                if (!header.PtInRect(CPoint(x, y)) || caption.PtInRect(CPoint(x, y)))
                    continue;
                if (!turned && onBlack[index] != onWhite[index])
                    continue;
                const COLORREF expected = turned ? onFace[index] : onBlack[index];
                ++compared;
                if (canvas.At(x, y) != expected) {
                    if (differing++ == 0)
                        first = std::to_string(x) + "," + std::to_string(y) + ": " + NativeHex(canvas.At(x, y)) +
                                " for " + NativeHex(expected);
                }
            }
        }
        EXPECT_GT(compared, target.Width() + target.Height()) << "enough of the tab lies in the header";
        EXPECT_EQ(0, differing) << "first at " << first;
    }
}

// Visual styles off: the visual-style set draws exactly what the classic set draws.
TEST(TabWinNative, ClassicLookFillsLikeTheDefaultSet)
{
    if (!testsupport::ClassicLookRequested())
        GTEST_SKIP() << "needs visual styles off and TARNWICK_CLASSIC_LOOK=1";
    for (int appearance : {0, 1, 2, 4, 5, 6}) {
        for (int position = 0; position < 4; ++position) {
            SCOPED_TRACE("appearance " + std::to_string(appearance) + " position " + std::to_string(position));
            DibCanvas classic(kNativeWidth, kNativeHeight), native(kNativeWidth, kNativeHeight);
            for (int colour : {xtpTabColorDefault, xtpTabColorWinNative}) {
                CXTPTabPaintManager paint;
                paint.SetAppearance(appearance);
                paint.SetColor(colour);
                paint.SetPosition(position);
                paint.m_bShowIcons = FALSE;
                EXPECT_FALSE(paint.GetColorSet()->IsAppThemed());
                NativeStrip strip(&paint);
                strip.AddTabs({0, 0, 0});
                strip.SetSelectedItem(strip.GetItem(1));
                DrawStrip(paint, strip, colour == xtpTabColorDefault ? classic : native);
            }
            int differing = 0;
            for (int y = 0; y < kNativeHeight; ++y)
                for (int x = 0; x < kNativeWidth; ++x)
                    differing += classic.At(x, y) != native.At(x, y) ? 1 : 0;
            EXPECT_EQ(0, differing);
        }
    }
}
