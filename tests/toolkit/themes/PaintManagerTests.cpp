// The paint-manager core through a paint manager of the test's own (the themes have their own tests):
// its colour table against the colour manager, the command-bar fonts from the system's metrics
// (fed through the metrics seam where a system value must be forced), the metrics from a text
// height measured here, and the life of the process-wide paint manager.

#include "toolkit/themes/XTPFramePaintManager.h"
#include "toolkit/themes/XTPPaintManager.h"
#include "toolkit/themes/XTPProgressPaintManager.h"

#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPToolBar.h"

#include "toolkit/foundation/XTPAuxData.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPScrollBase.h"
#include "toolkit/foundation/XTPShadowManager.h"
#include "toolkit/ribbon/XTPRibbonGalleryPaintManager.h"
#include "toolkit/ribbon/XTPRibbonSystemTheme.h"
#include "toolkit/ribbon/XTPRibbonTheme.h"

#include "tests/support/DibCanvas.h"

#include "TestPaintManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <typeinfo>

namespace {

LOGFONTW LogFontOf(CFont* font)
{
    LOGFONTW logFont = {};
    EXPECT_NE(nullptr, font->GetSafeHandle());
    ::GetObjectW(font->GetSafeHandle(), sizeof(logFont), &logFont);
    return logFont;
}

// The system's metrics with some fonts replaced.
CXTPPaintManager::NonClientMetricsSource MetricsWith(LONG menuHeight, LONG statusHeight = 0)
{
    return [=](NONCLIENTMETRICSW* metrics) {
        if (!GetNonClientMetrics(metrics))
            return FALSE;
        metrics->lfMenuFont.lfHeight = menuHeight;
        if (statusHeight)
            metrics->lfStatusFont.lfHeight = statusHeight;
        return TRUE;
    };
}

// Height of a space in the font on the screen, + 6: measured here, never taken from sizes known
// for one system.
int MeasuredTextHeight(CFont* font)
{
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ previous = ::SelectObject(screen, font->GetSafeHandle());
    SIZE space = {};
    ::GetTextExtentPoint32W(screen, L" ", 1, &space);
    ::SelectObject(screen, previous);
    ::ReleaseDC(nullptr, screen);
    return space.cy + 6;
}

}    // namespace

TEST(PaintManagerColors, TableCopiesTheColourManagerAndGetColorPassesRgbThrough)
{
    TestPaintManager paintManager;
    paintManager.RefreshMetrics();

    // Entry 0 is the system's scroll-bar colour, as the table's system-colour numbers go; the
    // colour manager keeps black in its own entry 0.
    EXPECT_EQ(::GetSysColor(COLOR_SCROLLBAR), paintManager.GetColor(0));
    for (int i = 1; i < XPCOLOR_COUNT; ++i)
        EXPECT_EQ(GetColorManager()->GetColor(i), paintManager.GetColor(i)) << "entry " << i;
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), paintManager.GetColor(COLOR_BTNFACE));

    paintManager.m_arrColor[62].SetCustomValue(RGB(1, 2, 3));
    EXPECT_EQ(RGB(1, 2, 3), paintManager.GetColor(62));
    EXPECT_EQ(63u, paintManager.GetColor(63));
    EXPECT_EQ(RGB(10, 20, 30), paintManager.GetColor(RGB(10, 20, 30)));

    const int indices[] = {15, 70};
    const COLORREF values[] = {RGB(9, 8, 7), RGB(1, 1, 1)};
    paintManager.SetColors(2, indices, values);
    EXPECT_EQ(RGB(9, 8, 7), paintManager.GetColor(15));
}

TEST(PaintManagerColors, OverrideSurvivesRefreshAndStaysWithItsPaintManager)
{
    TestPaintManager own;
    TestPaintManager other;
    own.RefreshMetrics();
    other.RefreshMetrics();
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF overridden = face == RGB(200, 10, 10) ? RGB(10, 200, 10) : RGB(200, 10, 10);

    own.m_arrColor[COLOR_BTNFACE].SetCustomValue(overridden);
    own.RefreshMetrics();
    other.RefreshMetrics();

    EXPECT_EQ(overridden, own.GetColor(COLOR_BTNFACE));
    EXPECT_EQ(face, own.m_arrColor[COLOR_BTNFACE].GetStandardColor());
    // The values derived after the copy see the paint manager's own table.
    EXPECT_EQ(overridden, own.m_grcFace.clrLight.GetEffective());
    EXPECT_EQ(face, other.GetColor(COLOR_BTNFACE));
    EXPECT_EQ(face, other.m_grcFace.clrLight.GetEffective());
}

TEST(PaintManagerFonts, FontHeightMemberGivesCommandBarFontHeight)
{
    struct Case {
        int member;
        LONG height;
    } cases[] = {{12, 13}, {1, 13}, {13, 16}, {16, 20}};
    for (const Case& c : cases) {
        TestPaintManager paintManager;
        paintManager.m_nFontHeight = c.member;
        paintManager.RefreshMetrics();
        EXPECT_EQ(c.height, LogFontOf(paintManager.GetCommandBarRegularFont()).lfHeight) << "member " << c.member;
        LOGFONTW bold = LogFontOf(paintManager.GetCommandBarBoldFont());
        EXPECT_EQ(c.height, bold.lfHeight);
        EXPECT_EQ(FW_BOLD, bold.lfWeight);
        LOGFONTW vertical = LogFontOf(paintManager.GetCommandBarVerticalFont());
        EXPECT_EQ(c.height, vertical.lfHeight);
        EXPECT_EQ(2700, vertical.lfEscapement);
        EXPECT_EQ(900, vertical.lfOrientation);
    }
}

// A bar's own text orientation decides its font and its controls' text direction; without one
// (0) the docked side does: vertical on the left and right, horizontal elsewhere.
TEST(PaintManagerFonts, ABarsOwnTextOrientationComesBeforeItsDockedSide)
{
    TestPaintManager paintManager;
    paintManager.RefreshMetrics();
    CXTPToolBar bar;
    CXTPControl* control = bar.GetControls()->Add(xtpControlButton, 1);
    ASSERT_NE(nullptr, control);
    struct Case {
        const char* what;
        int position;
        int own;
        int expected;
    };
    const Case cases[] = {
        {"top, none of its own", xtpBarTop, 0, 2},
        {"left, none of its own", xtpBarLeft, 0, 1},
        {"right, none of its own", xtpBarRight, 0, 1},
        {"top, vertical of its own", xtpBarTop, 1, 1},
        {"floating, vertical of its own", xtpBarFloating, 1, 1},
        {"left, horizontal of its own", xtpBarLeft, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bar.SetPosition(c.position);
        bar.SetTextOrientation(c.own);
        EXPECT_EQ(c.expected, paintManager.GetControlTextOrientation(control));
        CFont* expectedFont =
            c.expected == 1 ? paintManager.GetCommandBarVerticalFont() : paintManager.GetCommandBarRegularFont();
        EXPECT_EQ(expectedFont, paintManager.GetCommandBarFont(&bar));
    }
}

TEST(PaintManagerFonts, SmallSystemMenuFontIsRaisedToEightPoints)
{
    struct Case {
        LONG menu;
        LONG expected;
    } cases[] = {{-9, -11}, {-1, -11}, {-10, -11}, {-11, -11}, {-13, -13}, {16, 16}};
    for (const Case& c : cases) {
        TestPaintManager paintManager;
        paintManager.SetNonClientMetricsSource(MetricsWith(c.menu));
        paintManager.RefreshMetrics();
        EXPECT_EQ(c.expected, LogFontOf(paintManager.GetCommandBarRegularFont()).lfHeight) << "menu " << c.menu;
        EXPECT_EQ(c.expected, LogFontOf(paintManager.GetCommandBarVerticalBoldFont()).lfHeight);
    }
}

TEST(PaintManagerFonts, FontsOfTheApplicationSurviveRefresh)
{
    TestPaintManager paintManager;
    paintManager.SetNonClientMetricsSource(MetricsWith(-12, -14));
    paintManager.RefreshMetrics();

    LOGFONTW own = LogFontOf(paintManager.GetCommandBarRegularFont());
    own.lfHeight = -25;
    paintManager.SetCommandBarsFont(&own, FALSE);
    LOGFONTW second = LogFontOf(&paintManager.m_fontSecond);
    second.lfHeight = -27;
    paintManager.m_fontSecond.SetCustomFont(&second);
    // Set through the follow-the-system path: the next refresh replaces it.
    LOGFONTW status = LogFontOf(&paintManager.m_fontStatus);
    status.lfHeight = -29;
    paintManager.m_fontStatus.SetStandardFont(&status);
    ASSERT_EQ(-29, LogFontOf(&paintManager.m_fontStatus).lfHeight);

    paintManager.RefreshMetrics();

    EXPECT_FALSE(paintManager.m_bUseSystemMenuFont);
    EXPECT_EQ(-25, LogFontOf(paintManager.GetCommandBarRegularFont()).lfHeight);
    EXPECT_FALSE(paintManager.m_fontSecond.IsStandardFont());
    EXPECT_EQ(-27, LogFontOf(&paintManager.m_fontSecond).lfHeight);
    EXPECT_EQ(-14, LogFontOf(&paintManager.m_fontStatus).lfHeight);
    EXPECT_EQ(FW_BOLD, LogFontOf(&paintManager.m_fontSecondBold).lfWeight);
}

// The frame painter's caption font is made anew from the system's caption font at every refresh
// of its paint manager: weight 400, a tiny height raised to -11. A read that fails leaves the
// record zero-filled and the font is made from that record too: the font of an earlier read is
// not kept in its place.
TEST(PaintManagerFonts, FrameCaptionFontFollowsEveryReadOfTheMetrics)
{
    TestPaintManager paintManager;
    // No face of the paint manager's own takes the caption face's place.
    paintManager.m_strFaceName = L"No Such Face";
    CXTPFramePaintManager* frame = paintManager.GetFramePaintManager();
    struct Row {
        const char* what;
        BOOL read;
        LONG height;
        LONG weight;
        LONG expectedHeight;
        const wchar_t* expectedFace;
    } rows[] = {
        {"the caption font at weight 400", TRUE, -20, FW_BOLD, -20, L"Courier New"},
        {"a tiny height raised", TRUE, -5, FW_NORMAL, -11, L"Courier New"},
        {"a failed read: the zero-filled record", FALSE, 0, 0, 0, L""},
    };
    for (const Row& row : rows) {
        paintManager.SetNonClientMetricsSource([&row](NONCLIENTMETRICSW* metrics) {
            if (!row.read) {
                *metrics = {};
                return FALSE;
            }
            if (!GetNonClientMetrics(metrics))
                return FALSE;
            metrics->lfCaptionFont.lfHeight = row.height;
            metrics->lfCaptionFont.lfWeight = row.weight;
            ::lstrcpyW(metrics->lfCaptionFont.lfFaceName, L"Courier New");
            return TRUE;
        });
        paintManager.RefreshMetrics();
        const LOGFONTW font = LogFontOf(frame->GetCaptionFont());
        EXPECT_EQ(row.expectedHeight, font.lfHeight) << row.what;
        EXPECT_EQ(FW_NORMAL, font.lfWeight) << row.what;
        EXPECT_STREQ(row.expectedFace, font.lfFaceName) << row.what;
    }
}

TEST(PaintManagerMetrics, FollowTheMeasuredTextHeight)
{
    // A small menu font (a positive cell height is taken as it is), the system's, and font-height
    // members: text heights on both sides of the split-width switch at 19.
    struct Case {
        LONG menuHeight;    // 0: the system's menu font
        int fontHeight;
    } cases[] = {{8, 0}, {0, 0}, {0, 13}, {0, 20}, {0, 28}};
    bool below19 = false, from19 = false;
    for (const Case& c : cases) {
        TestPaintManager paintManager;
        if (c.menuHeight)
            paintManager.SetNonClientMetricsSource(MetricsWith(c.menuHeight));
        paintManager.m_nFontHeight = c.fontHeight;
        paintManager.RefreshMetrics();
        const int h = MeasuredTextHeight(paintManager.GetCommandBarRegularFont());
        SCOPED_TRACE(testing::Message() << "menu font " << c.menuHeight << ", font height member " << c.fontHeight
                                        << ", text height " << h);
        (h < 19 ? below19 : from19) = true;

        EXPECT_EQ(h, paintManager.GetTextHeight());
        EXPECT_EQ(std::max(h, 22), paintManager.GetControlHeight());
        EXPECT_EQ(2 * (h >= 19 ? h + 3 : 22) - 17, paintManager.GetSplitDropDownWidth());
        paintManager.m_nControlHeight = 24;
        EXPECT_EQ(2 * h - 17, paintManager.GetSplitDropDownWidth());

        EXPECT_EQ(CSize(16, 16), paintManager.GetAutoIconSize(FALSE));
        EXPECT_EQ(CSize(32, 32), paintManager.GetAutoIconSize(TRUE));
        paintManager.m_bScaleIconsWithFont = TRUE;
        const int control = std::max(h, 22);
        const int small = std::max((control - 4) / 8, 2) * 8;
        const int large = std::max((2 * control - 8) / 8, 2) * 8;
        EXPECT_EQ(CSize(small, small), paintManager.GetAutoIconSize(FALSE));
        EXPECT_EQ(CSize(large, large), paintManager.GetAutoIconSize(TRUE));
    }
    EXPECT_TRUE(below19 && from19) << "the cases must measure text heights on both sides of 19";
}

TEST(PaintManagerMetrics, ScaleIconSizeKeepsTheIconsProportions)
{
    CXTPImageManagerIcon wide(1, 32, 16);
    CXTPImageManagerIcon tall(2, 16, 32);
    struct Case {
        const CXTPImageManagerIcon* icon;
        int width, height;
        CSize expected;
    } cases[] = {
        {nullptr, 20, 10, CSize(20, 10)},
        {&wide, 16, 16, CSize(16, 8)},
        {&tall, 16, 16, CSize(8, 16)},
        {&tall, 16, 31, CSize(16, 32)},    // within a pixel of the wanted height: the width wins
        {&wide, 64, 32, CSize(64, 32)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, CXTPPaintManager::ScaleIconSize(c.icon, c.width, c.height))
            << c.width << " x " << c.height;
    }
}

TEST(PaintManagerDrawing, LinesAndFramesResolveColourIndices)
{
    TestPaintManager paintManager;
    paintManager.RefreshMetrics();
    paintManager.m_arrColor[COLOR_BTNSHADOW].SetCustomValue(RGB(0, 0, 200));
    testsupport::DibCanvas canvas(20, 20);
    CDC* dc = CDC::FromHandle(canvas.DC());
    const COLORREF white = RGB(255, 255, 255);

    paintManager.HorizontalLine(dc, 2, 1, 6, COLOR_BTNSHADOW);
    EXPECT_EQ(RGB(0, 0, 200), canvas.At(2, 1));
    EXPECT_EQ(RGB(0, 0, 200), canvas.At(5, 1));
    EXPECT_EQ(white, canvas.At(6, 1));
    EXPECT_EQ(white, canvas.At(2, 2));

    canvas.Clear();
    paintManager.DrawLine(dc, 3, 9, 3, 4, RGB(0, 150, 0));
    EXPECT_EQ(5, canvas.Count(RGB(0, 150, 0)));
    EXPECT_EQ(RGB(0, 150, 0), canvas.At(3, 4));
    EXPECT_EQ(white, canvas.At(3, 9));

    // No fill for -1, and no frame over a fill of the same colour.
    canvas.Clear();
    paintManager.FillRectAndFrame(dc, CRect(0, 0, 10, 10), COLOR_BTNSHADOW, static_cast<COLORREF>(-1));
    EXPECT_EQ(RGB(0, 0, 200), canvas.At(0, 5));
    EXPECT_EQ(white, canvas.At(5, 5));
    EXPECT_EQ(36, canvas.Count(RGB(0, 0, 200)));
    canvas.Clear();
    paintManager.FillRectAndFrame(dc, CRect(0, 0, 10, 10), RGB(0, 100, 0), RGB(0, 100, 0));
    EXPECT_EQ(100, canvas.Count(RGB(0, 100, 0)));
    canvas.Clear();
    paintManager.FillRectAndFrame(dc, CRect(0, 0, 10, 10), COLOR_BTNSHADOW, RGB(0, 100, 0));
    EXPECT_EQ(64, canvas.Count(RGB(0, 100, 0)));
    EXPECT_EQ(36, canvas.Count(RGB(0, 0, 200)));
}

TEST(PaintManager, OwnsItsShadowSliderAndProgressPainters)
{
    TestPaintManager paintManager;
    paintManager.GetShadowManager()->m_clrShadow = RGB(1, 2, 3);
    paintManager.RefreshMetrics();

    EXPECT_EQ(0u, paintManager.GetShadowManager()->m_clrShadow);
    ASSERT_NE(nullptr, paintManager.GetSliderPaintManager());
    EXPECT_EQ(static_cast<CXTPPaintManagerLink*>(&paintManager), paintManager.GetSliderPaintManager()->GetOwner());
    ASSERT_NE(nullptr, paintManager.GetProgressPaintManager());
    EXPECT_EQ(&paintManager, paintManager.GetProgressPaintManager()->m_pPaintManager);
    // The frame painter is made on first request, in system colours, and kept.
    CXTPFramePaintManager* frame = paintManager.GetFramePaintManager();
    EXPECT_NE(nullptr, dynamic_cast<CXTPRibbonSystemFrameTheme*>(frame));
    EXPECT_EQ(frame, paintManager.GetFramePaintManager());
    EXPECT_EQ(&paintManager, frame->GetOwner());
}

TEST(GlobalPaintManager, InstallReplaceAndRelease)
{
    // Nothing installed: foundation's stand-in answers 0.
    ReleaseGlobalPaintManager();
    EXPECT_EQ(0, GetGlobalPaintThemeNumber());

    bool firstDeleted = false;
    auto* first = new TestPaintManager(3, &firstDeleted);
    SetCustomPaintManager(first);
    EXPECT_EQ(first, GetGlobalPaintManager());
    EXPECT_EQ(10, first->GetCurrentTheme());
    EXPECT_GT(first->GetTextHeight(), 6) << "installing refreshes the metrics";
    EXPECT_EQ(3, GetGlobalPaintThemeNumber());

    // Installing the installed one again must not release it: that would delete it.
    SetCustomPaintManager(first);
    EXPECT_FALSE(firstDeleted);
    EXPECT_EQ(first, GetGlobalPaintManager());
    EXPECT_EQ(1, static_cast<LONG>(first->m_dwRef));

    // Null asks the factory for theme 0, which replaces the installed one.
    SetCustomPaintManager(nullptr);
    EXPECT_TRUE(firstDeleted);
    ASSERT_NE(nullptr, GetGlobalPaintManager());
    EXPECT_EQ(0, GetGlobalPaintManager()->GetCurrentTheme());

    bool secondDeleted = false;
    auto* second = new TestPaintManager(2, &secondDeleted);
    SetCustomPaintManager(second);
    EXPECT_EQ(second, GetGlobalPaintManager());
    EXPECT_EQ(2, GetGlobalPaintThemeNumber());

    ReleaseGlobalPaintManager();
    EXPECT_TRUE(secondDeleted);
    EXPECT_EQ(0, GetGlobalPaintThemeNumber());
}

// The paint managers make their gallery and ribbon painters themselves, in a program that links
// the command bars and nothing of the ribbon by name: every paint manager a gallery painter at
// construction, the system-colour ribbon painter on the first request (the same one after it),
// theme 5 its image-based pair, and the factory theme 6.
TEST(PaintManagerPainters, EveryPaintManagerMakesItsGalleryAndRibbonPainters)
{
    TestPaintManager paintManager;
    paintManager.RefreshMetrics();
    ASSERT_NE(nullptr, paintManager.GetGalleryPaintManager());
    EXPECT_EQ(typeid(CXTPControlGalleryPaintManager), typeid(*paintManager.GetGalleryPaintManager()));
    CXTPRibbonPaintManager* ribbon = paintManager.GetRibbonPaintManager();
    ASSERT_NE(nullptr, ribbon);
    EXPECT_EQ(typeid(CXTPRibbonSystemTheme), typeid(*ribbon));
    EXPECT_EQ(ribbon, paintManager.GetRibbonPaintManager()) << "made once";
    paintManager.RefreshMetrics();

    CXTPPaintManager* resource = CreatePaintTheme(xtpThemeResource);
    ASSERT_NE(nullptr, resource);
    EXPECT_EQ(typeid(CXTPControlGalleryResourceTheme), typeid(*resource->GetGalleryPaintManager()));
    ASSERT_NE(nullptr, resource->GetRibbonPaintManager());
    EXPECT_EQ(typeid(CXTPRibbonPaintManager), typeid(*resource->GetRibbonPaintManager()));
    resource->RefreshMetrics();
    resource->InternalRelease();

    CXTPPaintManager* ribbonTheme = CreatePaintTheme(xtpThemeRibbon);
    ASSERT_NE(nullptr, ribbonTheme);
    EXPECT_EQ(typeid(CXTPRibbonTheme), typeid(*ribbonTheme));
    EXPECT_EQ(xtpThemeRibbon, ribbonTheme->GetCurrentTheme());
    ribbonTheme->InternalRelease();
}
