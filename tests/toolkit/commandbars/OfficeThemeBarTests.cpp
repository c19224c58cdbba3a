// The Office 2003 and Visual Studio 2008 themes drawn by real bars on the sample's frame: the test
// bar prints itself (WM_PRINTCLIENT) into a DIB through the process-wide theme. Expected colours
// come from the theme's own table and gradients, never from literals. The hot item is made hot by
// the pointer, so the program takes the desktop-input lock.

#include "toolkit/themes/XTPWhidbeyTheme.h"

#include "toolkit/commandbars/XTPDockBar.h"
#include "toolkit/foundation/XTPDrawHelpers.h"

#include "BarTestSupport.h"

#include "tests/support/DibCanvas.h"
#include "tests/support/GuiSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace testsupport;

namespace {

std::string Hex(COLORREF color)
{
    char text[16];
    snprintf(text, sizeof(text), "%06lx", static_cast<unsigned long>(color & 0xFFFFFF));
    return text;
}

bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

class OfficeThemeBarTest : public BarTest {
protected:
    void TearDown() override
    {
        if (second)
            second->InternalRelease();
        second = nullptr;
        BarTest::TearDown();
        ReleaseGlobalPaintManager();
    }
    // The bar's own drawing of its whole client area.
    std::unique_ptr<DibCanvas> Print(CXTPCommandBar* which) const
    {
        CRect client;
        which->GetClientRect(&client);
        auto canvas = std::make_unique<DibCanvas>(client.Width(), client.Height());
        which->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas->DC()), PRF_CLIENT);
        return canvas;
    }
    CXTPOffice2003Theme* Theme() const { return dynamic_cast<CXTPOffice2003Theme*>(bar->ResolvePaintManager()); }

    CTestBar* second = nullptr;    // one reference, released by TearDown
};

}    // namespace

// A hot menu-bar item in the Visual Studio 2008 look: a white frame whose corners show what lies
// behind, a colour-32 frame inside it with corners half way to white, and the face inside that.
// Checked, the same item falls back to the plain Office 2003 frame.
TEST_F(OfficeThemeBarTest, VisualStudio2008HotMenuItemIsFramedWithBlendedCorners)
{
    SetGlobalPaintTheme(7);
    ASSERT_NO_FATAL_FAILURE(MakeBar({L"File", L"Edit"}));
    bar->SetType(xtpBarTypeMenuBar);
    bar->SetPosition(xtpBarTop);
    bar->RecalcLayout();
    CXTPOffice2003Theme* theme = Theme();
    ASSERT_NE(nullptr, dynamic_cast<CXTPVisualStudio2008Theme*>(theme));

    ASSERT_TRUE(BringToForeground(frame->m_hWnd));
    ASSERT_TRUE(MovePointerToClient(bar->m_hWnd, CentreOf(1)));
    ASSERT_TRUE(PumpUntil([&] { return bar->GetControl(1)->GetSelectionState() != 0; }));

    const CRect item = bar->GetControl(1)->GetRect();
    auto canvas = Print(bar);
    const COLORREF white = theme->GetColor(COLOR_WINDOW);
    const COLORREF frameColor = theme->GetColor(32);
    // The bar's face runs left to right, so the pixel above a corner shows what lies behind it.
    EXPECT_EQ(Hex(canvas->At(item.left, item.top - 1)), Hex(canvas->At(item.left, item.top)))
        << "the outer corner is left alone";
    EXPECT_EQ(Hex(white), Hex(canvas->At(item.left + 1, item.top)));
    EXPECT_EQ(Hex(white), Hex(canvas->At(item.left, item.top + 1)));
    EXPECT_EQ(Hex(BlendColors(frameColor, white, 0.5)), Hex(canvas->At(item.left + 1, item.top + 1)));
    EXPECT_EQ(Hex(BlendColors(frameColor, white, 0.5)), Hex(canvas->At(item.right - 2, item.bottom - 2)));
    EXPECT_EQ(Hex(frameColor), Hex(canvas->At(item.left + 2, item.top + 1)));
    EXPECT_EQ(Hex(frameColor), Hex(canvas->At(item.left + 1, item.top + 2)));
    EXPECT_EQ(Hex(frameColor), Hex(canvas->At(item.left + 2, item.bottom - 2)));
    // The other item stays on the bar's face.
    const CRect plain = bar->GetControl(0)->GetRect();
    EXPECT_EQ(Hex(canvas->At(plain.left + 1, 0)), Hex(canvas->At(plain.left + 1, plain.top + 1)));

    bar->GetControl(1)->SetChecked(1);
    canvas = Print(bar);
    EXPECT_EQ(Hex(theme->GetColor(50)), Hex(canvas->At(item.left, item.top))) << "checked: the square frame";
    EXPECT_EQ(Hex(theme->GetColor(33)), Hex(canvas->At(item.left + 1, item.top + 1))) << "and its face";
}

// Two toolbars side by side on the frame's top edge: the dock-bar gradient behind them (their top
// row and the three columns left of each face) is one gradient over the parent, so it runs on
// across the seam instead of starting again at the second bar.
TEST_F(OfficeThemeBarTest, Office2003DockGradientRunsOnAcrossTheSeamOfTwoToolbars)
{
    SetGlobalPaintTheme(2);
    ASSERT_NO_FATAL_FAILURE(MakeBar({L"One"}));
    bar->SetPosition(xtpBarTop);
    bar->MoveWindow(0, 0, 200, 30);
    second = new CTestBar;
    second->SetCommandBars(frame->GetCommandBars());
    second->SetPosition(xtpBarTop);
    ASSERT_TRUE(second->CreateBarWindow(frame, CRect(200, 0, 400, 30), 101));
    second->RecalcLayout();
    CXTPOffice2003Theme* theme = Theme();
    ASSERT_NE(nullptr, theme);
    // A gradient with far apart ends, so that a restart at the second bar is a visible step.
    theme->m_grcDockBar.SetStandardValue(RGB(0, 0, 0), RGB(250, 250, 250));

    auto left = Print(bar);
    auto right = Print(second);
    const COLORREF before = left->At(199, 0);
    const COLORREF after = right->At(0, 0);
    EXPECT_TRUE(Near(before, after, 2)) << Hex(before) << " then " << Hex(after);
    EXPECT_FALSE(Near(after, RGB(0, 0, 0), 20)) << "the second bar does not start the gradient again";
    // Down the three columns left of the second face, the dock-bar gradient goes on too.
    EXPECT_EQ(Hex(after), Hex(right->At(0, 15)));
    EXPECT_EQ(Hex(right->At(2, 0)), Hex(right->At(2, 15)));
}

// A toolbar whose controls make two rows: the toolbar gradient lies behind the first row only;
// below it the face is the gradient's end colour, and the shadow line closes the bar.
TEST_F(OfficeThemeBarTest, Office2003TwoRowToolbarHasItsGradientBehindTheFirstRowOnly)
{
    SetGlobalPaintTheme(2);
    ASSERT_NO_FATAL_FAILURE(MakeBar({L"One", L"Two"}));
    bar->SetPosition(xtpBarTop);
    bar->MoveWindow(0, 0, 300, 60);
    CXTPOffice2003Theme* theme = Theme();
    ASSERT_NE(nullptr, theme);
    theme->m_grcToolBar.SetStandardValue(RGB(250, 250, 250), RGB(100, 100, 100));
    theme->m_clrToolbarShadow.SetStandardValue(RGB(0, 0, 200));
    // The first row ends at y 27; the second control wraps into a row below it.
    bar->GetControl(0)->SetLayoutRect(CRect(4, 2, 300, 27));
    bar->GetControl(1)->SetRect(4, 29, 60, 55);
    bar->GetControl(1)->SetLayoutRect(CRect(4, 29, 300, 55));
    bar->GetControl(1)->SetWrap(TRUE);

    auto canvas = Print(bar);
    const COLORREF end = theme->m_grcToolBar.clrDark.GetEffective();
    const RgbImage image = [&] {
        RgbImage copy;
        copy.width = canvas->Width();
        copy.height = canvas->Height();
        for (int y = 0; y < canvas->Height(); ++y)
            for (int x = 0; x < canvas->Width(); ++x)
                copy.pixels.push_back(canvas->At(x, y));
        return copy;
    }();
    // Right of the controls, away from their captions.
    EXPECT_TRUE(RegionIs(image, CRect(200, 28, 290, 59), end)) << "below the first row: the end colour";
    EXPECT_FALSE(Near(canvas->At(250, 3), end, 40)) << "the first row starts light";
    EXPECT_EQ(Hex(RGB(0, 0, 200)), Hex(canvas->At(100, 59))) << "the shadow line";
}

// The gripper of a toolbar docked at the top: Office draws short lines in colour 38 on every
// other row, Office 2003 two-tone dots every four pixels (a light square under a dark one).
TEST_F(OfficeThemeBarTest, DockedGrippersAreLinesInOfficeAndDotsInOffice2003)
{
    SetGlobalPaintTheme(1);
    ASSERT_NO_FATAL_FAILURE(MakeBar({}));    // no captions over the gripper
    bar->SetPosition(xtpBarTop);
    bar->SetBarStyle(bar->GetBarStyle() | XTP_CBRS_GRIPPER);
    bar->MoveWindow(0, 0, 200, 30);
    CXTPPaintManager* office = bar->ResolvePaintManager();
    ASSERT_EQ(1, office->GetBaseThemeNumber());
    auto canvas = Print(bar);
    const COLORREF dark = office->GetColor(38);
    for (int y = 5; y < 25; y += 2) {
        EXPECT_EQ(Hex(dark), Hex(canvas->At(3, y))) << "y " << y;
        EXPECT_EQ(Hex(dark), Hex(canvas->At(5, y))) << "y " << y;
        EXPECT_NE(Hex(dark), Hex(canvas->At(6, y))) << "the line ends before x 6";
        EXPECT_NE(Hex(dark), Hex(canvas->At(4, y + 1))) << "every other row";
    }

    SetGlobalPaintTheme(2);
    CXTPPaintManager* office2003 = bar->ResolvePaintManager();
    ASSERT_EQ(2, office2003->GetBaseThemeNumber());
    canvas = Print(bar);
    const COLORREF dot = office2003->GetColor(38);
    const COLORREF light = office2003->GetColor(COLOR_WINDOW);
    int dots = 0;
    for (int y = 5; y < 30; y += 4) {
        if (y + 3 - 3 >= 30 - 7)
            break;
        EXPECT_EQ(Hex(dot), Hex(canvas->At(6, y))) << "y " << y;
        EXPECT_EQ(Hex(dot), Hex(canvas->At(7, y + 1))) << "the dark square is drawn last";
        EXPECT_EQ(Hex(light), Hex(canvas->At(8, y + 2))) << "the light square's far corner";
        ++dots;
    }
    EXPECT_EQ(5, dots);
    EXPECT_NE(Hex(dot), Hex(canvas->At(6, 25))) << "no dot past the end";
}

// Visual Studio 2010: a toolbar docked at the top is a flat face inside a rounded outline in the
// toolbar shadow colour, whose corner pixels blend into the face; the menu bar is a gradient from
// top to bottom where the system has scheme colours (Vista on), else the dock bar's colour.
TEST_F(OfficeThemeBarTest, VisualStudio2010ToolbarHasARoundedOutlineAndTheMenuBarAGradient)
{
    SetGlobalPaintTheme(9);
    ASSERT_NO_FATAL_FAILURE(MakeBar({}));
    bar->SetPosition(xtpBarTop);
    bar->MoveWindow(0, 0, 200, 30);
    auto* theme = dynamic_cast<CXTPVisualStudio2010Theme*>(Theme());
    ASSERT_NE(nullptr, theme);
    const COLORREF shadow = theme->m_clrToolbarShadow.GetEffective();
    const COLORREF face = theme->m_grcToolBar.clrDark.GetEffective();
    ASSERT_NE(shadow, face);

    auto canvas = Print(bar);
    EXPECT_EQ(Hex(shadow), Hex(canvas->At(5, 1))) << "the outline's top line";
    EXPECT_EQ(Hex(shadow), Hex(canvas->At(2, 4))) << "its left line";
    EXPECT_EQ(Hex(shadow), Hex(canvas->At(3, 2))) << "the corner's diagonal pixel";
    EXPECT_EQ(Hex(BlendColors(shadow, face, 60 / 255.0)), Hex(canvas->At(3, 1)));
    EXPECT_EQ(Hex(BlendColors(shadow, face, 120 / 255.0)), Hex(canvas->At(4, 1)));
    EXPECT_EQ(Hex(canvas->At(2, 0)), Hex(canvas->At(2, 1))) << "the corner itself shows the dock bar";
    EXPECT_EQ(Hex(face), Hex(canvas->At(100, 15)));

    bar->SetType(xtpBarTypeMenuBar);
    canvas = Print(bar);
    if (theme->m_bSchemeColorsApplied) {
        EXPECT_TRUE(Near(canvas->At(100, 0), RGB(200, 209, 224), 2)) << Hex(canvas->At(100, 0));
        EXPECT_TRUE(Near(canvas->At(100, 29), RGB(174, 185, 205), 2)) << Hex(canvas->At(100, 29));
        EXPECT_EQ(Hex(canvas->At(10, 10)), Hex(canvas->At(190, 10))) << "constant along each row";
    } else {
        EXPECT_EQ(Hex(theme->m_grcDockBar.clrDark.GetEffective()), Hex(canvas->At(100, 15)));
    }
}

// Office 2003 dock bars: the top one carries the dock-bar gradient from left to right, the right
// one the gradient's end colour alone (it continues where the bars beside it end).
TEST_F(OfficeThemeBarTest, Office2003DockBarsAreTheGradientAndTheRightOneItsEndColour)
{
    SetGlobalPaintTheme(2);
    ASSERT_NO_FATAL_FAILURE(MakeBar({}));
    CXTPCommandBars* bars = frame->GetCommandBars();
    CXTPDockBar* top = bars->GetDockBar(0);
    CXTPDockBar* right = bars->GetDockBar(3);
    ASSERT_NE(nullptr, top);
    ASSERT_NE(nullptr, right);
    ::MoveWindow(top->GetSafeHwnd(), 0, 0, 300, 30, TRUE);
    ::MoveWindow(right->GetSafeHwnd(), 300, 30, 30, 100, TRUE);
    CXTPOffice2003Theme* theme = Theme();
    ASSERT_NE(nullptr, theme);
    theme->m_grcDockBar.SetStandardValue(RGB(0, 0, 0), RGB(250, 250, 250));

    DibCanvas topCanvas(300, 30);
    theme->FillDockBarBackground(CDC::FromHandle(topCanvas.DC()), top);
    // At least half a screen wide: at 300 pixels the gradient is not yet at its end.
    const int halfScreen = ::GetSystemMetrics(SM_CXFULLSCREEN) / 2;
    const int expected = 250 * 299 / std::max(300, halfScreen);
    EXPECT_TRUE(Near(topCanvas.At(0, 10), RGB(0, 0, 0), 2)) << Hex(topCanvas.At(0, 10));
    EXPECT_TRUE(Near(topCanvas.At(299, 10), RGB(expected, expected, expected), 3)) << Hex(topCanvas.At(299, 10));
    EXPECT_EQ(Hex(topCanvas.At(150, 0)), Hex(topCanvas.At(150, 29))) << "constant down each column";

    DibCanvas rightCanvas(30, 100);
    theme->FillDockBarBackground(CDC::FromHandle(rightCanvas.DC()), right);
    EXPECT_EQ(Hex(RGB(250, 250, 250)), Hex(rightCanvas.At(0, 0)));
    EXPECT_EQ(Hex(RGB(250, 250, 250)), Hex(rightCanvas.At(29, 99)));
}
