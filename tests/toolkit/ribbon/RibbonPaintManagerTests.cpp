// The image-based ribbon painter without a window: the style keys and their defaults, the metrics,
// the tab paint manager it makes, its text colours, and the pieces that need no bar drawn into a
// DIB with the test skin (fixtures/ribbonskin), whose flat frames tell which image and frame a
// pixel came from. Without a style nothing may be drawn and no colour may be -1 handed to GDI.

#include "toolkit/ribbon/XTPRibbonPaintManager.h"

#include "toolkit/commandbars/XTPControlButton.h"
#include "toolkit/themes/XTPResourceTheme.h"

#include "tests/support/DibCanvas.h"
#include "tests/toolkit/ribbon/RibbonSkinSupport.h"
#include "tests/toolkit/ribbon/RibbonTestIcon.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

using testsupport::DibCanvas;

namespace {

// A fixture builds a skin scope, theme 5 and a ribbon painter in that order, each refreshed before
// the next is used, and its TearDown releases them in reverse. Tests that loop over skinned and
// unstyled runs call Make and TearDown once per pass so that each pass starts from fresh objects;
// the final TearDown then only resets empty pointers. Most drawing checks read single pixels of a
// white DIB and compare them with the flat colour of a skin image frame, or with white where
// nothing may be drawn.
constexpr COLORREF kNoColor = static_cast<COLORREF>(-1);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Theme 5 and a ribbon painter of its own over the store as the scope left it.
class RibbonPainterTest : public ::testing::Test {
protected:
    // The skin scope is created before the theme so that the theme's and painter's RefreshMetrics
    // read the style store as the scope set it; ASSERT_NE returns from Make early when the skin
    // module is absent, leaving the pointers empty.
    void Make(BOOL skin)
    {
        ASSERT_NE(RibbonSkinModule(), nullptr);
        m_skin = std::make_unique<RibbonSkinScope>(skin);
        m_theme.reset(CreatePaintTheme(xtpThemeResource));
        m_theme->RefreshMetrics();
        m_painter.reset(new CXTPRibbonPaintManager(m_theme.get()));
        m_painter->RefreshMetrics();
    }
    // The painter goes first because it was constructed over the theme's pointer; the skin scope
    // is dropped last, after everything that read from it.
    void TearDown() override
    {
        m_painter.reset();
        m_theme.reset();
        m_skin.reset();
    }

    std::unique_ptr<RibbonSkinScope> m_skin;
    std::unique_ptr<CXTPPaintManager, ReleaseTarget> m_theme;
    std::unique_ptr<CXTPRibbonPaintManager, ReleaseTarget> m_painter;
};

TEST_F(RibbonPainterTest, StyleKeysTakeTheStyleOrTheirDefaults)
{
    // A pointer to member lets one loop check every colour field against its skinned value or the
    // unset value.
    struct Row {
        const char* key;
        COLORREF CXTPRibbonPaintManager::*member;
        COLORREF skinned;
    } colours[] = {
        {"RibbonFace", &CXTPRibbonPaintManager::m_clrRibbonFace, kSkinRibbonFace},
        {"RibbonInactiveFace", &CXTPRibbonPaintManager::m_clrRibbonInactiveFace, kSkinRibbonInactiveFace},
        {"TabNormalText", &CXTPRibbonPaintManager::m_clrTabNormalText, kSkinTabNormalText},
        {"TabHighlightText", &CXTPRibbonPaintManager::m_clrTabHighlightText, kSkinTabHighlightText},
        {"TabSelectedText", &CXTPRibbonPaintManager::m_clrTabSelectedText, kSkinTabSelectedText},
        {"GroupCaptionText", &CXTPRibbonPaintManager::m_clrGroupCaptionText, kSkinGroupCaptionText},
        {"MinimizedFrameEdgeHighLight", &CXTPRibbonPaintManager::m_clrMinimizedFrameEdgeHighLight,
         kSkinMinimizedEdgeHighLight},
        {"MinimizedFrameEdgeShadow", &CXTPRibbonPaintManager::m_clrMinimizedFrameEdgeShadow, kSkinMinimizedEdgeShadow},
        {"RecentFileListEdgeShadow", &CXTPRibbonPaintManager::m_clrRecentFileListEdgeShadow, RGB(13, 14, 15)},
        {"RecentFileListEdgeHighLight", &CXTPRibbonPaintManager::m_clrRecentFileListEdgeHighLight, RGB(16, 17, 18)},
        {"FileButtonText", &CXTPRibbonPaintManager::m_clrFileButtonText, RGB(22, 23, 24)},
    };
    // In the unstyled pass every colour must stay kNoColor, while spacing, flat frame and margin
    // fall back to 2, 0 and an empty rectangle.
    for (BOOL skin : {FALSE, TRUE}) {
        Make(skin);
        const CXTPRibbonPaintManager& p = *m_painter;
        for (const Row& row : colours)
            EXPECT_EQ(p.*row.member, skin ? row.skinned : kNoColor) << row.key << (skin ? " (skin)" : " (no style)");
        EXPECT_EQ(p.m_nGroupSpacing, skin ? 5 : 2);
        EXPECT_EQ(p.m_bFlatFrame, skin ? 1 : 0);
        EXPECT_EQ(p.m_rcFileButtonMargin, skin ? CRect(1, 2, 3, 4) : CRect(0, 0, 0, 0));
        // The count is 3 in both passes, so it is a constant default and not a style key.
        EXPECT_EQ(p.m_nFileButtonImageCount, 3) << "the skin does not set it";
        // The metrics do not depend on a style.
        EXPECT_GE(p.GetTabsHeight(), 23);
        EXPECT_GE(p.GetGroupCaptionHeight(), 17);
        // With SM_CYCAPTION at 23 the expected height is 24; at 15 the sum 16 is below the floor,
        // so 18 is expected.
        EXPECT_EQ(p.GetCaptionHeight(), std::max(::GetSystemMetrics(SM_CYCAPTION) + 1, 18));
        EXPECT_NE(p.m_fontRibbon.GetSafeHandle(), nullptr);
        TearDown();
    }
}

TEST_F(RibbonPainterTest, MetricsFollowTheOwnersSettings)
{
    Make(FALSE);
    EXPECT_EQ(m_painter->GetControlHeight(), 22);
    EXPECT_EQ(m_painter->GetTabsHeight(), 23);
    // Both owner settings are changed before the single refresh, so the expected heights come from
    // the new control and font heights together; 22 and 23 were the values before the change.
    m_theme->m_nControlHeight = 30;
    m_theme->m_nFontHeight = 20;
    m_painter->RefreshMetrics();
    EXPECT_EQ(m_painter->GetControlHeight(), 30);
    EXPECT_EQ(m_painter->GetFontHeight(), 20);
    EXPECT_EQ(m_painter->GetTabsHeight(), 32);
    EXPECT_EQ(m_painter->GetGroupCaptionHeight(), 30) << "20 * 144 / 96";
    // The tab fonts follow the ribbon font.
    LOGFONTW ribbon{}, tab{};
    // GetObjectW returns zero when the handle holds no font, so the asserts also prove that both
    // fonts exist.
    ASSERT_TRUE(::GetObjectW(m_painter->m_fontRibbon.GetSafeHandle(), sizeof(ribbon), &ribbon));
    ASSERT_TRUE(::GetObjectW(m_painter->GetTabPaintManager()->GetFont(FALSE)->GetSafeHandle(), sizeof(tab), &tab));
    EXPECT_STREQ(ribbon.lfFaceName, tab.lfFaceName);
    EXPECT_EQ(ribbon.lfHeight, tab.lfHeight);

    // An application's ribbon font survives refreshes.
    LOGFONTW custom = ribbon;
    // A negative lfHeight is a character height in logical units, which makes -23 easy to tell
    // apart from any computed default.
    custom.lfHeight = -23;
    m_painter->SetRibbonFont(&custom);
    // This refresh would rebuild the fonts from the theme, so the check shows that the font set
    // through SetRibbonFont is kept.
    m_painter->RefreshMetrics();
    LOGFONTW kept{};
    ASSERT_TRUE(::GetObjectW(m_painter->m_fontRibbon.GetSafeHandle(), sizeof(kept), &kept));
    EXPECT_EQ(kept.lfHeight, -23);
}

TEST_F(RibbonPainterTest, TheTabPaintManagerHasTheRibbonsSetsAndSettings)
{
    Make(TRUE);
    CXTPTabPaintManager* tabs = m_painter->GetTabPaintManager();
    ASSERT_NE(tabs, nullptr);
    // dynamic_cast yields null unless the tab manager holds the ribbon's own nested set types.
    auto* appearance = dynamic_cast<CXTPRibbonPaintManager::CRibbonAppearanceSet*>(tabs->GetAppearanceSet());
    ASSERT_NE(appearance, nullptr);
    ASSERT_NE(dynamic_cast<CXTPRibbonPaintManager::CRibbonColorSet*>(tabs->GetColorSet()), nullptr)
        << "the colour set is the ribbon's even though the appearance set prefers another";
    EXPECT_EQ(tabs->GetLayout(), xtpTabLayoutSizeToFit);
    EXPECT_EQ(appearance->GetHeaderMargin(), CRect(0, 1, 0, 0));
    // Tab height is asked with no item and must be exactly one more than the ribbon's tabs height.
    EXPECT_EQ(appearance->GetTabHeight(nullptr), m_painter->GetTabsHeight() + 1);
    EXPECT_TRUE(tabs->m_bHotTracking);
    EXPECT_FALSE(tabs->m_bFillBackground);
    EXPECT_EQ(tabs->m_clientFrame, 1);
    EXPECT_FALSE(tabs->m_bDrawTextNoPrefix);
    EXPECT_FALSE(tabs->m_bDrawTextEndEllipsis);
    EXPECT_FALSE(tabs->m_bDrawFocusRect);
    EXPECT_FALSE(tabs->m_bClipHeader);
    EXPECT_EQ(tabs->m_rcButtonMargin, CRect(0, 2, 0, 2));
    EXPECT_EQ(tabs->m_rcButtonTextPadding, CRect(4, 0, 4, 0));
    EXPECT_EQ(tabs->m_nItemExtraLength, 21);
    EXPECT_EQ(tabs->m_toolBehaviour, 2);
    EXPECT_EQ(tabs->m_bClearTypeTextQuality, m_theme->m_bClearTypeFonts);
}

// An unset text colour must leave the context's colour alone: -1 would draw as white.
// Bug: "GroupSpacing" was taken as the style gave it, and the group layout adds it once per group:
// a style's 2^31 - 1 overflowed those sums. A style's spacing is bounded to a sane gap.
TEST_F(RibbonPainterTest, GroupSpacingOfAStyleIsBounded)
{
    Make(TRUE);
    // The store is switched to the skin's wide style, whose GroupSpacing the next line confirms is
    // INT_MAX, so the bound is actually exercised.
    GetResourceImages()->SetHandle(RibbonSkinModule(), L"RIBBONWIDE_INI");
    ASSERT_TRUE(GetResourceImages()->IsValid()) << "the skin has no wide style";
    ASSERT_EQ(INT_MAX, GetResourceImages()->GetInt(L"Ribbon", L"GroupSpacing", 0));
    // Only a refresh rereads the store; without it the spacing from Make would still be 5.
    m_painter->RefreshMetrics();
    EXPECT_GE(m_painter->m_nGroupSpacing, 0);
    EXPECT_LE(m_painter->m_nGroupSpacing, 64);
}

TEST_F(RibbonPainterTest, TabTextColourIsSetOnlyWhenTheStyleHasOne)
{
    for (BOOL skin : {FALSE, TRUE}) {
        Make(skin);
        auto* colors = dynamic_cast<CXTPRibbonPaintManager::CRibbonColorSet*>(m_painter->GetTabPaintManager()->GetColorSet());
        ASSERT_NE(colors, nullptr);
        // A default item has no strip, so the normal-text colour is the one picked.
        CXTPTabManagerItem item;    // no strip: neither selected nor hot
        DibCanvas canvas(4, 4);
        CanvasDC dc(canvas);
        const COLORREF before = RGB(77, 66, 55);
        ::SetTextColor(canvas.DC(), before);
        // With a style the context gets the style's normal tab text colour; without one the colour
        // set beforehand must be left untouched.
        colors->SetTabTextColor(dc.get(), &item);
        EXPECT_EQ(::GetTextColor(canvas.DC()), skin ? kSkinTabNormalText : before);

        // The set's own override wins over the style.
        colors->m_clrNormalText.SetCustomValue(RGB(9, 9, 9));
        colors->SetTabTextColor(dc.get(), &item);
        EXPECT_EQ(::GetTextColor(canvas.DC()), RGB(9, 9, 9));
        TearDown();
    }
}

TEST_F(RibbonPainterTest, GroupsAreaImageByContextColour)
{
    struct Row {
        const char* what;
        BOOL skin;
        int contextColor;
        COLORREF expected;
    } rows[] = {
        {"plain groups", TRUE, 0, RibbonSkinColor(kSkinGroups, 0)},
        {"blue context client", TRUE, 1, RibbonSkinColor(kSkinContextBlueClient, 0)},
        {"green context client, 4 pixels wide", TRUE, 3, RibbonSkinColor(kSkinContextGreenClient, 0)},
        {"colour without an image", TRUE, 4, kWhite},
        {"colour out of range: CONTEXTTABCLIENT, missing", TRUE, 9, kWhite},
        {"no style", FALSE, 0, kWhite},
        {"no style, context", FALSE, 1, kWhite},
    };
    for (const Row& row : rows) {
        Make(row.skin);
        DibCanvas canvas(80, 60);
        CanvasDC dc(canvas);
        // The rectangle spans 5 to 74 horizontally and 5 to 54 vertically, so (74, 54) is its last
        // pixel and (2, 2) lies outside it.
        m_painter->FillRibbonGroupsArea(dc.get(), CRect(5, 5, 75, 55), row.contextColor);
        // Corners, edges and the middle of the nine-grid all show the one flat frame.
        for (POINT p : {POINT{5, 5}, POINT{74, 54}, POINT{40, 30}, POINT{6, 30}, POINT{40, 6}})
            EXPECT_EQ(canvas.At(p.x, p.y), row.expected) << row.what << " at " << p.x << "," << p.y;
        EXPECT_EQ(canvas.At(2, 2), kWhite) << row.what << ": nothing outside the rectangle";
        TearDown();
    }
}

TEST_F(RibbonPainterTest, OptionButtonIsFifteenByFourteenAndDrawsItsStateFrame)
{
    struct Row {
        const char* what;
        BOOL hot, pressed;
        int frame;
    } rows[] = {
        {"normal", FALSE, FALSE, 0},
        {"hot", TRUE, FALSE, 1},
        {"pressed", TRUE, TRUE, 2},
    };
    for (BOOL skin : {FALSE, TRUE}) {
        Make(skin);
        for (const Row& row : rows) {
            std::unique_ptr<CXTPControl, ReleaseTarget> button(new CXTPControlButton);
            // The rectangle is exactly 15 by 14, the size the painter reports, so (12, 12) is
            // inside the drawn button and (9, 9) is just outside it.
            button->SetRect(10, 10, 25, 24);
            // Selection state 1 marks the button as hot; hot and pressed select frames 0, 1 and 2
            // of the option button image.
            button->SetSelectionState(row.hot ? 1 : 0);
            button->SetPressed(row.pressed);
            DibCanvas canvas(40, 40);
            CanvasDC dc(canvas);
            // With FALSE the call only measures, and the canvas must still be entirely white
            // afterwards.
            EXPECT_EQ(m_painter->DrawGroupOptionButton(dc.get(), button.get(), FALSE), CSize(15, 14));
            EXPECT_EQ(canvas.Count(kWhite), 40 * 40) << "measuring draws nothing";
            EXPECT_EQ(m_painter->DrawGroupOptionButton(dc.get(), button.get(), TRUE), CSize(15, 14));
            EXPECT_EQ(canvas.At(12, 12), skin ? RibbonSkinColor(kSkinOptionButton, row.frame) : kWhite) << row.what;
            EXPECT_EQ(canvas.At(9, 9), kWhite);
        }
        TearDown();
    }
}

TEST_F(RibbonPainterTest, CollapsedGroupButtonSizeFollowsTheTextHeight)
{
    Make(FALSE);
    // Measuring takes no DC or controls, so the null arguments must not be touched.
    const CSize size = m_painter->DrawGroupPopupButton(nullptr, nullptr, nullptr, FALSE);
    // With a text height of 20 the formula gives 37, below the floor, so 42 is expected; a text
    // height of 24 would give 45.
    EXPECT_EQ(size.cx, std::max(42, m_theme->GetTextHeight() * 2 - 3));
    EXPECT_EQ(size.cy, 3 * m_painter->GetControlHeight());
}

// DrawIcon draws the icon stretched into the rectangle and nothing outside it; the alpha of the
// last icon is remembered per handle; a clear part of an alpha icon leaves the background; no
// icon draws nothing.
TEST_F(RibbonPainterTest, DrawIconFillsItsRectangleOnly)
{
    Make(FALSE);
    const COLORREF colour = RGB(20, 160, 70);
    struct Row {
        const char* what;
        bool alpha;
        CRect rect;
    } rows[] = {
        {"plain at its size", false, CRect(4, 4, 20, 20)},
        {"plain stretched", false, CRect(8, 6, 40, 38)},
        {"alpha", true, CRect(8, 6, 40, 38)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        HICON icon = MakeRibbonTestIcon(colour, row.alpha);
        ASSERT_NE(nullptr, icon);
        DibCanvas canvas(48, 48);
        CanvasDC dc(canvas);
        m_painter->DrawIcon(dc.get(), nullptr, row.rect, icon);
        // The painter caches the last icon handle with its alpha flag, and each row's new icon
        // must replace the previous row's entry.
        EXPECT_EQ(icon, m_painter->m_hIconLast);
        EXPECT_EQ(row.alpha ? TRUE : FALSE, m_painter->m_bIconLastAlpha);
        const CRect& r = row.rect;
        EXPECT_EQ(colour, canvas.At(r.left, r.top));
        EXPECT_EQ(colour, canvas.At(r.left + 2, r.bottom - 1));
        // The alpha test icon has a clear right half, so that pixel must keep the white
        // background.
        EXPECT_EQ(row.alpha ? kWhite : colour, canvas.At(r.right - 1, r.top + 2)) << "the icon's right half";
        // These three pixels lie one step to the left of, to the right of and below the rectangle.
        EXPECT_EQ(kWhite, canvas.At(r.left - 1, r.top));
        EXPECT_EQ(kWhite, canvas.At(r.right, r.bottom - 1));
        EXPECT_EQ(kWhite, canvas.At(r.left, r.bottom));
        ::DestroyIcon(icon);
    }
    DibCanvas canvas(48, 48);
    CanvasDC dc(canvas);
    // A null icon over the whole canvas must leave every pixel white.
    m_painter->DrawIcon(dc.get(), nullptr, CRect(0, 0, 48, 48), nullptr);
    EXPECT_EQ(48 * 48, canvas.Count(kWhite));
}

}    // namespace
