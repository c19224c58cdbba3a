// Gradients asked for without a device context land on the screen: callers that have no context
// of their own (and the low-colour test, which then asks about the screen) rely on it.

#include "toolkit/foundation/XTPDrawHelpers.h"

#include "tests/support/GuiSupport.h"

#include <gtest/gtest.h>

using testsupport::CaptureScreen;
using testsupport::RgbImage;

namespace {

std::string Rgb(COLORREF c)
{
    return "RGB(" + std::to_string(GetRValue(c)) + ", " + std::to_string(GetGValue(c)) + ", " +
           std::to_string(GetBValue(c)) + ")";
}

}    // namespace

TEST(ScreenGradient, ANullContextPaintsOnTheScreen)
{
    ASSERT_FALSE(IsLowColorDC(nullptr)) << "the screen must have more than 256 colours here";
    CXTPDrawHelpers manual(nullptr, nullptr, nullptr);
    const struct {
        const char* name;
        CXTPDrawHelpers* helpers;
        COLORREF from, to;
        COLORREF atHalf;    // the pixel 50 columns in from the left edge
    } cases[] = {
        {"solid, equal colours", GetDrawHelpers(), RGB(30, 160, 90), RGB(30, 160, 90), RGB(30, 160, 90)},
        {"manual gradient", &manual, RGB(200, 100, 0), RGB(0, 50, 255), RGB(100, 75, 127)},
    };
    int top = 40;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const CRect rect(60, top, 160, top + 8);
        top += 20;
        row.helpers->GradientFill(nullptr, &rect, row.from, row.to, TRUE);
        const RgbImage shot = CaptureScreen(rect);
        ASSERT_FALSE(shot.IsEmpty());
        EXPECT_EQ(Rgb(row.from), Rgb(shot.At(0, 4)));
        EXPECT_EQ(Rgb(row.atHalf), Rgb(shot.At(50, 4)));
        EXPECT_EQ(Rgb(BlendColors(row.from, row.to, 1.0 - 99 / 100.0)), Rgb(shot.At(99, 7)));
    }
}
