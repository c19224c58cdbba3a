// The image shapes (Office 2007 and Access tabs) and their colour sets with a small test skin from
// a fixture library: every state image is one flat colour with a shared two-row edge on its
// header side, so the state chosen for a tab is read back from the colour inside it, and the
// edge shows which side the image was turned to.
#include "TabTestSupport.h"

#include "tests/support/DibCanvas.h"
#include "tests/support/TestSupport.h"
#include "toolkit/foundation/XTPResourceImage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using testsupport::DibCanvas;

namespace {

constexpr COLORREF kSkinEdge = RGB(20, 20, 20);

std::string SkinHex(COLORREF c)
{
    char text[16];
    std::snprintf(text, sizeof(text), "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

HMODULE TabSkinModule()
{
    static HMODULE module = ::LoadLibraryExW(testsupport::ModuleFolder() + L"\\fixtures\\toolkit-tabskin.dll", nullptr,
                                             LOAD_LIBRARY_AS_DATAFILE);
    return module;
}

// The skin in force for the length of a scope.
class TabSkinScope {
public:
    explicit TabSkinScope(HMODULE module) { GetResourceImages()->SetHandle(module); }
    TabSkinScope(const TabSkinScope&) = delete;
    TabSkinScope& operator=(const TabSkinScope&) = delete;
    ~TabSkinScope() { GetResourceImages()->SetHandle(nullptr); }
};

class SkinStrip : public tabtests::TestStrip {
public:
    using TestStrip::TestStrip;
    void SetHot(CXTPTabManagerItem* item) { m_pHighlighted = item; }
};

POINT SkinFigurePixel(const CRect& rc, int position, int u, int v)
{
    switch (position) {
    case xtpTabPositionLeft: return {rc.left + v, rc.top + u};
    case xtpTabPositionBottom: return {rc.left + u, rc.bottom - 1 - v};
    case xtpTabPositionRight: return {rc.right - 1 - v, rc.top + u};
    default: return {rc.left + u, rc.top + v};
    }
}

class TabSkin : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(nullptr, TabSkinModule()) << "fixture library"; }
    // Tab 1 selected and the given tab hot (set last: changing the appearance forgets it).
    void Draw(int appearance, int position, int hot)
    {
        paint.SetAppearance(appearance);
        paint.SetPosition(position);
        paint.m_bShowIcons = FALSE;
        if (strip.GetItemCount() == 0)
            strip.AddTabs({0, 0, 0});
        strip.SetSelectedItem(strip.GetItem(1));
        strip.SetHot(strip.GetItem(hot));
        strip.Layout(CRect(0, 0, 320, 240));
        const CRect all(0, 0, 320, 240);
        paint.DrawTabControl(&strip, CDC::FromHandle(canvas.DC()), all);
    }
    // Figure point (u, v) of tab i: u along the strip, v across from the header side.
    COLORREF At(int i, int u, int v) const
    {
        const POINT p = SkinFigurePixel(strip.GetItem(i)->GetRect(), paint.GetPosition(), u, v);
        return canvas.At(p.x, p.y);
    }
    int Across(int i) const
    {
        const CRect rc = strip.GetItem(i)->GetRect();
        return strip.IsHorizontal() ? rc.Height() : rc.Width();
    }
    CXTPTabPaintManager paint;
    SkinStrip strip{&paint};
    DibCanvas canvas{320, 240};
};

}    // namespace

TEST_F(TabSkin, Office2007AndAccessColoursComeFromTheStyleText)
{
    TabSkinScope skin(TabSkinModule());
    ASSERT_TRUE(GetResourceImages()->IsValid());
    paint.SetColor(xtpTabColorOffice2007);
    auto* office = dynamic_cast<CXTPTabPaintManager::CColorSetOffice2007*>(paint.GetColorSet());
    ASSERT_NE(nullptr, office);
    EXPECT_EQ(RGB(11, 12, 13), static_cast<COLORREF>(office->m_clrFrameBorder));
    EXPECT_EQ(RGB(11, 12, 13), static_cast<COLORREF>(office->m_clrSelectedTabBorder));
    EXPECT_EQ(RGB(21, 22, 23), static_cast<COLORREF>(office->m_clrTabBorder));
    EXPECT_EQ(RGB(31, 32, 33), static_cast<COLORREF>(office->m_clrTabLightLine));
    EXPECT_EQ(RGB(61, 62, 63), static_cast<COLORREF>(office->m_clrHeaderFace.clrLight));
    EXPECT_EQ(RGB(91, 92, 93), static_cast<COLORREF>(office->m_clrNormalFace));
    EXPECT_EQ(RGB(101, 102, 103), static_cast<COLORREF>(office->m_clrSelectedFace));
    EXPECT_EQ(RGB(111, 112, 113), static_cast<COLORREF>(office->m_clrHighlightFace));
    EXPECT_EQ(RGB(121, 122, 123), static_cast<COLORREF>(office->m_clrNavigateButtonBorder));
    EXPECT_EQ(RGB(71, 72, 73), static_cast<COLORREF>(office->m_clrNormalText));
    EXPECT_EQ(RGB(81, 82, 83), static_cast<COLORREF>(office->m_clrSelectedText));
    EXPECT_EQ(RGB(71, 72, 73), static_cast<COLORREF>(office->m_clrNavigateButton));
    EXPECT_TRUE(office->m_bLunaTheme);

    paint.SetColor(xtpTabColorOffice2007Access);
    auto* access = dynamic_cast<CXTPTabPaintManager::CColorSetOffice2007*>(paint.GetColorSet());
    ASSERT_NE(nullptr, access);
    EXPECT_EQ(RGB(41, 42, 43), static_cast<COLORREF>(access->m_clrFrameBorder));
    EXPECT_EQ(RGB(51, 52, 53), static_cast<COLORREF>(access->m_clrHeaderFace.clrDark));
    EXPECT_EQ(RGB(0, 0, 0), static_cast<COLORREF>(access->m_clrNormalText));
    EXPECT_EQ(RGB(0, 0, 0), static_cast<COLORREF>(access->m_clrSelectedText));
    EXPECT_EQ(RGB(91, 92, 93), static_cast<COLORREF>(access->m_clrNormalFace)) << "the rest as Office 2007";
}

TEST_F(TabSkin, WithoutImagesTheOffice2007SetsFallBackToBlue)
{
    TabSkinScope none(nullptr);
    paint.SetColor(xtpTabColorOffice2007Access);
    CXTPTabPaintManagerColorSet* set = paint.GetColorSet();
    EXPECT_EQ(RGB(59, 97, 156), static_cast<COLORREF>(set->m_clrFrameBorder));
    EXPECT_EQ(RGB(162, 192, 246), static_cast<COLORREF>(set->m_clrNormalFace));
    EXPECT_EQ(RGB(196, 218, 250), static_cast<COLORREF>(set->m_clrHeaderFace.clrLight));
    EXPECT_EQ(ManagerColour(33), static_cast<COLORREF>(set->m_clrPressedFace));
}

// Set 10 draws the selected and hot tabs only, each from the state its tab is in; the image is
// turned so that its edge lies on the header side at every position.
TEST_F(TabSkin, Office2007TabsTakeTheirStateImageAtEveryPosition)
{
    TabSkinScope skin(TabSkinModule());
    for (int position = 0; position < 4; ++position) {
        SCOPED_TRACE("position " + std::to_string(position));
        canvas.Clear();
        strip.focused = false;
        Draw(xtpTabAppearancePropertyPage2007, position, 2);
        const COLORREF header = paint.GetColorSet()->m_clrHeaderFace.clrLight;
        EXPECT_EQ(SkinHex(RGB(61, 62, 63)), SkinHex(header));
        const int h = Across(1);
        EXPECT_EQ(SkinHex(RGB(200, 200, 0)), SkinHex(At(1, 2, h - 3))) << "selected";
        EXPECT_EQ(SkinHex(kSkinEdge), SkinHex(At(1, 2, 0))) << "edge on the header side";
        EXPECT_EQ(SkinHex(kSkinEdge), SkinHex(At(1, 2, 1)));
        EXPECT_EQ(SkinHex(RGB(0, 200, 0)), SkinHex(At(2, 2, h - 3))) << "hot";
        EXPECT_EQ(SkinHex(header), SkinHex(At(0, 2, h - 3))) << "a plain tab is not drawn";

        strip.focused = true;
        Draw(xtpTabAppearancePropertyPage2007, position, 2);
        EXPECT_EQ(SkinHex(RGB(200, 0, 200)), SkinHex(At(1, 2, h - 3))) << "selected with focus";
        strip.focused = false;
        Draw(xtpTabAppearancePropertyPage2007, position, 1);
        EXPECT_EQ(SkinHex(RGB(0, 200, 200)), SkinHex(At(1, 2, h - 3))) << "selected and hot";
    }
}

// Set 11 draws every tab, each reaching half a row further on at its end.
TEST_F(TabSkin, AccessTabsTakeTheirStateImageAtEveryPosition)
{
    TabSkinScope skin(TabSkinModule());
    for (int position = 0; position < 4; ++position) {
        SCOPED_TRACE("position " + std::to_string(position));
        canvas.Clear();
        Draw(xtpTabAppearancePropertyPageAccess2007, position, 2);
        const int h = Across(1);
        EXPECT_GE(paint.GetAppearanceSet()->GetRowHeight(), 24);
        EXPECT_EQ(SkinHex(RGB(100, 0, 0)), SkinHex(At(0, 2, h - 3))) << "normal";
        EXPECT_EQ(SkinHex(RGB(0, 0, 100)), SkinHex(At(1, 2, h - 3))) << "selected";
        // The selected tab's longer image covers the start of the next one: look at its end.
        const int end = (strip.IsHorizontal() ? strip.GetItem(2)->GetRect().Width() : strip.GetItem(2)->GetRect().Height()) - 3;
        EXPECT_EQ(SkinHex(RGB(0, 100, 0)), SkinHex(At(2, end, h - 3))) << "hot";
        EXPECT_EQ(SkinHex(kSkinEdge), SkinHex(At(2, end, 0))) << "edge on the header side";
        Draw(xtpTabAppearancePropertyPageAccess2007, position, 1);
        EXPECT_EQ(SkinHex(RGB(100, 100, 0)), SkinHex(At(1, 2, h - 3))) << "selected and hot";
    }
}
