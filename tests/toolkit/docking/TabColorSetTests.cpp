// The tab colour sets: the Office 2003 schemes forced through the colour manager's seam (Wine's own
// style is not Luna), the Luna switch, the Visual Studio 2010 header pattern, the classic dither,
// coloured tabs, and the drawing routines' safety with unset colours and off-screen failures.
#include "TabTestSupport.h"

#include "tests/support/DibCanvas.h"
#include "toolkit/docking/XTPTabPaintHelpers.h"
#include "toolkit/foundation/XTPDrawHelpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using testsupport::DibCanvas;

namespace {

std::string ColourText(COLORREF c)
{
    char text[16];
    std::snprintf(text, sizeof(text), "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// Gradients end within a step or two of their end colour.
bool NearColour(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= 6 && std::abs(GetGValue(a) - GetGValue(b)) <= 6 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 6;
}

// Keeps the colour scheme the tests ask for and gives the system's back afterwards.
class TabSchemeScope {
public:
    explicit TabSchemeScope(const wchar_t* colour)
    {
        GetColorManager()->SetThemeNameSource([colour](BOOL* active, CString* fileName, CString* colorName) {
            *active = colour != nullptr;
            *fileName = colour ? L"C:\\Windows\\Resources\\Themes\\Luna\\Luna.msstyles" : L"";
            *colorName = colour ? colour : L"";
            return TRUE;
        });
        RefreshToolkitColors();
    }
    TabSchemeScope(const TabSchemeScope&) = delete;
    TabSchemeScope& operator=(const TabSchemeScope&) = delete;
    ~TabSchemeScope()
    {
        GetColorManager()->SetThemeNameSource(nullptr);
        RefreshToolkitColors();
    }
};

class ColourStrip : public tabtests::TestStrip {
public:
    using TestStrip::TestStrip;
    void SetHot(CXTPTabManagerItem* item) { m_pHighlighted = item; }
    void SetPressed(CXTPTabManagerItem* item) { m_pPressed = item; }
    void SetHotButton(CXTPTabManagerNavigateButton* button) { m_pHighlightedNavigateButton = button; }
};

// A close button whose pressed and enabled states the test sets.
class ProbeButton : public CXTPTabManager::CNavigateButtonClose {
public:
    using CNavigateButtonClose::CNavigateButtonClose;
    void Set(BOOL pressed, BOOL enabled)
    {
        m_bPressed = pressed;
        m_bEnabled = enabled;
    }
    void SetItem(CXTPTabManagerItem* item) { m_pItem = item; }
};

class TabColours : public ::testing::Test {
protected:
    void SetUp() override
    {
        strip.AddTabs({0, 0, 0});
        strip.SetSelectedItem(strip.GetItem(1));
        strip.Layout(CRect(0, 0, 300, 100));
    }
    // FillTab of item i into a 40 x 20 rectangle at the origin; returns the colour it reports.
    COLORREF FillTab(int i)
    {
        canvas.Clear();
        return paint.GetColorSet()->FillTab(CDC::FromHandle(canvas.DC()), CRect(0, 0, 40, 20), strip.GetItem(i));
    }
    CXTPTabPaintManager paint;
    ColourStrip strip{&paint};
    DibCanvas canvas{300, 100};
};

}    // namespace

TEST_F(TabColours, Office2003SchemesBlueOliveSilver)
{
    const struct {
        const wchar_t* colour;
        COLORREF frame, normalFace, hotFace, headerOuter;
    } cases[] = {
        {L"NormalColor", RGB(59, 97, 156), RGB(162, 192, 246), RGB(255, 240, 201), RGB(196, 218, 250)},
        {L"HomeStead", RGB(96, 128, 88), RGB(208, 222, 170), RGB(255, 240, 199), RGB(242, 241, 228)},
        {L"Metallic", RGB(124, 124, 148), RGB(217, 217, 230), RGB(255, 238, 194), RGB(243, 243, 247)},
    };
    for (const auto& c : cases) {
        TabSchemeScope scheme(c.colour);
        paint.SetColor(xtpTabColorOffice2003);
        auto* set = dynamic_cast<CXTPTabPaintManager::CColorSetOffice2003*>(paint.GetColorSet());
        ASSERT_NE(nullptr, set);
        SCOPED_TRACE(ColourText(c.frame));
        EXPECT_TRUE(set->m_bLunaTheme);
        EXPECT_EQ(c.frame, static_cast<COLORREF>(set->m_clrFrameBorder));
        EXPECT_EQ(c.frame, static_cast<COLORREF>(set->m_csExcelNormal[0])) << "Excel borders follow the frame";
        EXPECT_EQ(c.headerOuter, static_cast<COLORREF>(set->m_clrHeaderFace.clrLight));

        // Faces as drawn: the gradient ends in the face on the client side (the bottom row).
        EXPECT_EQ(c.normalFace, FillTab(0));
        EXPECT_TRUE(NearColour(c.normalFace, canvas.At(10, 19))) << ColourText(canvas.At(10, 19));
        EXPECT_EQ(ColourText(BlendColors(c.normalFace, RGB(255, 255, 255), 0.3)), ColourText(canvas.At(10, 0)));
        strip.SetHot(strip.GetItem(0));
        EXPECT_EQ(c.hotFace, FillTab(0));
        strip.SetPressed(strip.GetItem(0));
        EXPECT_EQ(RGB(254, 142, 75), FillTab(0)) << "pressed wins over hot";
        EXPECT_TRUE(NearColour(RGB(254, 142, 75), canvas.At(10, 19))) << ColourText(canvas.At(10, 19));
        strip.SetPressed(nullptr);
        strip.SetHot(nullptr);
        EXPECT_EQ(RGB(255, 194, 115), FillTab(1));
    }
}

TEST_F(TabColours, LunaColoursDisabledGiveTheBaseValues)
{
    TabSchemeScope scheme(L"Metallic");
    paint.m_bDisableLunaColors = TRUE;
    paint.SetColor(xtpTabColorOffice2003);
    auto* set = dynamic_cast<CXTPTabPaintManager::CColorSetOffice2003*>(paint.GetColorSet());
    ASSERT_NE(nullptr, set);
    EXPECT_FALSE(set->m_bLunaTheme);
    EXPECT_EQ(ManagerColour(COLOR_3DFACE), static_cast<COLORREF>(set->m_clrNormalFace));
    EXPECT_EQ(ManagerColour(COLOR_3DSHADOW), static_cast<COLORREF>(set->m_clrFrameBorder));
    EXPECT_EQ(ManagerColour(33), static_cast<COLORREF>(set->m_clrPressedFace));
    EXPECT_EQ(CXTPColorManager::MixColors(ManagerColour(COLOR_3DFACE), ManagerColour(COLOR_WINDOW), 205),
              static_cast<COLORREF>(set->m_clrHeaderFace.clrDark));

    // Visual Studio 2008 with Luna off takes its scheme table; silver here.
    paint.SetColor(xtpTabColorVisualStudio2008);
    CXTPTabPaintManagerColorSet* vs2008 = paint.GetColorSet();
    EXPECT_EQ(RGB(225, 226, 236), static_cast<COLORREF>(vs2008->m_clrSelectedFace));
    EXPECT_EQ(RGB(147, 145, 176), static_cast<COLORREF>(vs2008->m_clrFrameBorder));
    EXPECT_EQ(ManagerColour(COLOR_3DFACE), static_cast<COLORREF>(vs2008->m_clrNormalFace));
    // Visual Studio 2005 likewise: silver's own normal face and a light grey header.
    paint.SetColor(xtpTabColorVisualStudio2005);
    EXPECT_EQ(RGB(245, 245, 248), static_cast<COLORREF>(paint.GetColorSet()->m_clrNormalFace));
    EXPECT_EQ(RGB(238, 238, 238), static_cast<COLORREF>(paint.GetColorSet()->m_clrHeaderFace.clrLight));
}

TEST_F(TabColours, VisualStudio2010HeaderShowsItsPatternAtItsPhase)
{
    paint.SetColor(xtpTabColorVisualStudio2010);
    const COLORREF a = RGB(41, 57, 86), b = RGB(45, 63, 92), c = RGB(53, 73, 106);
    // Rows of the tile from the top: the memory rows A B B B, C B B B, B B A B, B B C B run bottom-up.
    const COLORREF rows[4][4] = {{b, b, c, b}, {b, b, a, b}, {c, b, b, b}, {a, b, b, b}};
    paint.GetColorSet()->FillHeader(CDC::FromHandle(canvas.DC()), CRect(0, 0, 16, 16), &strip);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(ColourText(rows[y % 4][x % 4]), ColourText(canvas.At(x, y))) << x << "," << y;
    EXPECT_EQ(RGB(255, 255, 255), canvas.At(16, 0)) << "only the rectangle";
}

TEST_F(TabColours, DefaultSelectedStateButtonIsTheClassicDither)
{
    paint.SetColor(xtpTabColorDefault);
    paint.GetColorSet()->FillStateButton(CDC::FromHandle(canvas.DC()), CRect(0, 0, 20, 12), strip.GetItem(1));
    const COLORREF face = ManagerColour(COLOR_3DFACE);
    const COLORREF light = ManagerColour(COLOR_3DHIGHLIGHT);
    for (int y = 1; y < 11; ++y) {
        for (int x = 1; x < 19; ++x) {
            // Rows 0x55, 0xAA: bit set (background, colour 15) where x + y is odd from the left.
            const COLORREF expected = ((x + y) % 2 == 1) ? face : light;
            ASSERT_EQ(ColourText(expected), ColourText(canvas.At(x, y))) << x << "," << y;
        }
    }
    EXPECT_EQ(ColourText(ManagerColour(COLOR_3DSHADOW)), ColourText(canvas.At(0, 0)));
    EXPECT_EQ(ColourText(light), ColourText(canvas.At(19, 11)));
}

// The Visual Studio 2003 colours by appearance: the header in the toolkit's colour 48 (the plain
// face for Excel and state-button tabs), the Visual Studio tabs' text in colour 49, and the
// auto-hide panels' face the header's inner colour.
TEST_F(TabColours, VisualStudio2003ColoursFollowTheAppearance)
{
    const COLORREF face = ManagerColour(COLOR_3DFACE);
    const COLORREF text = ManagerColour(COLOR_BTNTEXT);
    const struct {
        int appearance;
        COLORREF header;
        COLORREF normalText;
    } cases[] = {
        {xtpTabAppearancePropertyPage, ManagerColour(48), text},
        {xtpTabAppearanceVisualStudio, ManagerColour(48), ManagerColour(49)},
        {xtpTabAppearanceFlat, ManagerColour(48), text},
        {xtpTabAppearanceExcel, face, text},
        {xtpTabAppearanceStateButtons, face, text},
    };
    ASSERT_NE(ManagerColour(48), face) << "the cases need colour 48 apart from the face";
    for (const auto& c : cases) {
        SCOPED_TRACE("appearance " + std::to_string(c.appearance));
        paint.SetAppearance(c.appearance);
        paint.SetColor(xtpTabColorVisualStudio2003);
        CXTPTabPaintManagerColorSet* set = paint.GetColorSet();
        ASSERT_NE(nullptr, dynamic_cast<CXTPTabPaintManager::CColorSetVisualStudio2003*>(set));
        EXPECT_EQ(ColourText(c.header), ColourText(set->m_clrHeaderFace.clrLight));
        EXPECT_EQ(ColourText(c.header), ColourText(set->m_clrHeaderFace.clrDark));
        EXPECT_EQ(ColourText(c.normalText), ColourText(set->m_clrNormalText));
        EXPECT_EQ(ColourText(c.normalText), ColourText(set->m_clrInactiveText));
        EXPECT_EQ(ColourText(text), ColourText(set->m_clrSelectedText));
        EXPECT_EQ(ColourText(c.header), ColourText(set->m_clrAutoHideFace.clrLight));
        // What the header is painted with.
        canvas.Clear();
        set->FillHeader(CDC::FromHandle(canvas.DC()), CRect(0, 0, 50, 20), &strip);
        EXPECT_EQ(ColourText(c.header), ColourText(canvas.At(25, 10)));
    }
}

// Each set's navigate-button background and glyph colour, by the button's state: the frames of the
// classic sets (sunken and shifted when pressed, raised when hot), the Office 2003 gradients and
// their fallback without a scheme, and the Visual Studio 2010 fills and glyph colours of strip and
// tab buttons.
TEST_F(TabColours, NavigateButtonFillsOfEverySet)
{
    enum State { Idle, Hot, Pressed, HotPressed, DisabledHot };
    constexpr COLORREF kWhite = RGB(255, 255, 255);
    const COLORREF face = ManagerColour(COLOR_3DFACE), text = ManagerColour(COLOR_BTNTEXT);
    const COLORREF light = ManagerColour(COLOR_3DHIGHLIGHT), shadow = ManagerColour(COLOR_3DSHADOW);
    const COLORREF navy = RGB(0, 0, 128), vsBorder = RGB(229, 195, 101);
    const struct Case {
        const char* name;
        int set;
        int appearance;
        const wchar_t* scheme;    // null: Luna colours off
        State state;
        int tab;                  // -1 a strip button, else the tab it belongs to (tab 1 selected, 2 hot)
        COLORREF topLeft, bottomRight, top, bottom, glyph;    // frame corners, fill near top and bottom
        bool shifted;
    } cases[] = {
        {"default, idle", xtpTabColorDefault, 0, nullptr, Idle, -1, kWhite, kWhite, kWhite, kWhite, text, false},
        {"default, hot", xtpTabColorDefault, 0, nullptr, Hot, -1, light, shadow, kWhite, kWhite, text, false},
        {"default, pressed", xtpTabColorDefault, 0, nullptr, Pressed, -1, shadow, light, kWhite, kWhite, text, true},
        {"default, disabled", xtpTabColorDefault, 0, nullptr, DisabledHot, -1, kWhite, kWhite, kWhite, kWhite, text,
         false},
        {"2003, idle", xtpTabColorVisualStudio2003, 0, nullptr, Idle, -1, kWhite, kWhite, kWhite, kWhite,
         ManagerColour(49), false},
        {"2003, hot", xtpTabColorVisualStudio2003, 0, nullptr, Hot, -1, face, text, kWhite, kWhite, ManagerColour(49),
         false},
        {"2003, pressed", xtpTabColorVisualStudio2003, 0, nullptr, HotPressed, -1, text, face, kWhite, kWhite,
         ManagerColour(49), true},
        {"2003 with Excel tabs: the default", xtpTabColorVisualStudio2003, xtpTabAppearanceExcel, nullptr, Pressed, -1,
         shadow, light, kWhite, kWhite, text, true},
        {"Office 2003, blue, idle", xtpTabColorOffice2003, 0, L"NormalColor", Idle, -1, kWhite, kWhite, kWhite, kWhite,
         text, false},
        {"Office 2003, blue, hot", xtpTabColorOffice2003, 0, L"NormalColor", Hot, -1, navy, navy, RGB(255, 242, 200),
         RGB(255, 212, 151), text, false},
        {"Office 2003, blue, hot and pressed", xtpTabColorOffice2003, 0, L"NormalColor", HotPressed, -1, navy, navy,
         RGB(254, 142, 75), RGB(255, 207, 139), text, false},
        {"Visual Studio 2005, blue, hot", xtpTabColorVisualStudio2005, 0, L"NormalColor", Hot, -1, navy, navy,
         RGB(255, 242, 200), RGB(255, 212, 151), text, false},
        {"Office 2003 without a scheme, hot", xtpTabColorOffice2003, 0, nullptr, Hot, -1, ManagerColour(31),
         ManagerColour(31), ManagerColour(32), ManagerColour(32), ManagerColour(45), false},
        {"Office 2003 without a scheme, hot and pressed", xtpTabColorOffice2003, 0, nullptr, HotPressed, -1,
         ManagerColour(33), ManagerColour(33), ManagerColour(50), ManagerColour(50), ManagerColour(47), false},
        {"Office 2003 without a scheme, disabled", xtpTabColorOffice2003, 0, nullptr, DisabledHot, -1, kWhite, kWhite,
         kWhite, kWhite, text, false},
        {"Office 2007 without images: the default", xtpTabColorOffice2007, 0, L"NormalColor", Hot, -1, light, shadow,
         kWhite, kWhite, text, false},
        {"2010, strip button, idle", xtpTabColorVisualStudio2010, 0, nullptr, Idle, -1, kWhite, kWhite, kWhite, kWhite,
         RGB(206, 212, 221), false},
        {"2010, strip button, hot", xtpTabColorVisualStudio2010, 0, nullptr, Hot, -1, vsBorder, vsBorder,
         RGB(255, 252, 244), RGB(255, 252, 244), RGB(0, 0, 0), false},
        {"2010, strip button, hot and pressed", xtpTabColorVisualStudio2010, 0, nullptr, HotPressed, -1, vsBorder,
         vsBorder, RGB(255, 232, 166), RGB(255, 232, 166), RGB(0, 0, 0), false},
        {"2010, on the selected tab", xtpTabColorVisualStudio2010, 0, nullptr, Idle, 1, kWhite, kWhite, kWhite, kWhite,
         RGB(117, 99, 61), false},
        {"2010, on the hot tab", xtpTabColorVisualStudio2010, 0, nullptr, Idle, 2, kWhite, kWhite, kWhite, kWhite,
         RGB(206, 212, 221), false},
        {"2010, on another tab", xtpTabColorVisualStudio2010, 0, nullptr, Idle, 0, kWhite, kWhite, kWhite, kWhite,
         RGB(41, 56, 82), false},
    };
    strip.SetHot(strip.GetItem(2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TabSchemeScope scheme(c.scheme ? c.scheme : L"NormalColor");
        paint.m_bDisableLunaColors = c.scheme == nullptr;
        paint.SetAppearance(c.appearance);
        paint.SetColor(c.set);
        ProbeButton button(&strip, xtpTabNavigateButtonAlways);
        button.SetItem(c.tab >= 0 ? strip.GetItem(c.tab) : nullptr);
        button.Set(c.state == Pressed || c.state == HotPressed, c.state != DisabledHot);
        strip.SetHotButton(c.state == Hot || c.state == HotPressed || c.state == DisabledHot ? &button : nullptr);
        canvas.Clear();
        HDC dc = canvas.DC();
        ::SetTextColor(dc, RGB(1, 2, 3));
        const CRect at(10, 10, 24, 25);
        CRect rc = at;
        paint.GetColorSet()->FillNavigateButton(CDC::FromHandle(dc), &button, rc);
        ::GdiFlush();
        EXPECT_EQ(ColourText(c.glyph), ColourText(::GetTextColor(dc))) << "the glyph's colour";
        EXPECT_EQ(c.shifted ? at + CPoint(1, 1) : at, rc) << "the glyph moves with a sunken frame";
        EXPECT_EQ(ColourText(c.topLeft), ColourText(canvas.At(at.left, at.top)));
        EXPECT_EQ(ColourText(c.bottomRight), ColourText(canvas.At(at.right - 1, at.bottom - 1)));
        // The fill just inside the frame: a top-to-bottom gradient from c.top to c.bottom, read at
        // the middle of its second and last but one rows.
        const int middle = at.CenterPoint().x;
        auto along = [&](int y) {
            const double t = (y - at.top + 0.5) / at.Height();
            auto mix = [t](int a, int b) { return static_cast<BYTE>(a + (b - a) * t + 0.5); };
            return RGB(mix(GetRValue(c.top), GetRValue(c.bottom)), mix(GetGValue(c.top), GetGValue(c.bottom)),
                       mix(GetBValue(c.top), GetBValue(c.bottom)));
        };
        for (const int y : {static_cast<int>(at.top) + 1, static_cast<int>(at.bottom) - 2}) {
            EXPECT_TRUE(NearColour(along(y), canvas.At(middle, y)))
                << "row " << y << ": " << ColourText(canvas.At(middle, y)) << " for " << ColourText(along(y));
        }
        EXPECT_EQ(ColourText(kWhite), ColourText(canvas.At(at.right, at.bottom))) << "nothing outside";
        strip.SetHotButton(nullptr);
    }
}

// Coloured tabs: every set that fills through GetTabFaceColor shows the items' palette.
TEST_F(TabColours, ColouredTabsShowThePalette)
{
    paint.m_bOneNoteColors = TRUE;
    for (int set : {1, 2, 4, 16, 64}) {
        SCOPED_TRACE("colour set " + std::to_string(set));
        paint.SetColor(set);
        for (int i = 0; i < 3; ++i) {
            const COLORREF palette = strip.GetItem(i)->GetColor();
            EXPECT_EQ(palette, paint.GetColorSet()->GetTabFaceColor(strip.GetItem(i)));
            EXPECT_EQ(palette, FillTab(i));
            // Gradient sets end in the face on the client side, solid ones are the face throughout.
            EXPECT_TRUE(NearColour(palette, canvas.At(20, 19))) << ColourText(canvas.At(20, 19));
        }
    }
    EXPECT_NE(strip.GetItem(0)->GetColor(), strip.GetItem(1)->GetColor());
}

// ---- unset colours and off-screen drawing ----

// A colour that is not set is skipped, never drawn as white: every shape with every frame, face
// and header colour unset leaves the background as it was. The state buttons draw their
// separators in the system's 3-D colours, which are never unset, and the 2003 and 2005 shapes
// outline the selected tab in white by design: those are drawn without a selection.
TEST_F(TabColours, UnsetColoursAreNeverDrawn)
{
    const COLORREF sentinel = RGB(1, 2, 3);
    for (int appearance = 0; appearance <= 12; ++appearance) {
        SCOPED_TRACE("appearance " + std::to_string(appearance));
        paint.SetAppearance(appearance);
        paint.m_bOneNoteColors = FALSE;
        CXTPTabPaintManagerColorSet* c = paint.GetColorSet();
        for (CXTPPaintManagerColor* colour :
             {&c->m_clrFrameBorder, &c->m_clrControlFace, &c->m_clrActiveHighlight, &c->m_clrSelectedFace,
              &c->m_clrHighlightFace, &c->m_clrPressedFace, &c->m_clrNormalFace, &c->m_csPropertyPage[0],
              &c->m_csPropertyPage[1], &c->m_csPropertyPage[2], &c->m_clrTabBorder, &c->m_clrSelectedTabBorder,
              &c->m_clrTabLightLine, &c->m_clrTabLightLine2, &c->m_clrHeaderFace.clrLight,
              &c->m_clrHeaderFace.clrDark, &c->m_clrButtonSelected.clrLight, &c->m_clrButtonSelected.clrDark,
              &c->m_clrButtonBorderHot.clrLight, &c->m_clrButtonBorderHot.clrDark}) {
            colour->SetStandardValue(tabpaint::kUnset);
            colour->SetCustomValue(tabpaint::kUnset);
        }
        // Captions stay black: only pure white tells an unset colour handed to GDI.
        for (CXTPPaintManagerColor* text : {&c->m_clrNormalText, &c->m_clrSelectedText, &c->m_clrHighlightText,
                                            &c->m_clrInactiveText, &c->m_clrDisabledText})
            text->SetCustomValue(RGB(0, 0, 0));
        for (CXTPPaintManagerColor& colour : c->m_csExcelSelected)
            colour.SetStandardValue(tabpaint::kUnset);
        for (CXTPPaintManagerColor& colour : c->m_csExcelNormal)
            colour.SetStandardValue(tabpaint::kUnset);
        if (auto* vs2010 = dynamic_cast<CXTPTabPaintManager::CColorSetVisualStudio2010*>(c)) {
            ::DeleteObject(vs2010->m_brushHeader);
            vs2010->m_brushHeader = nullptr;
            vs2010->m_clrNavigateButtonBorder.SetCustomValue(tabpaint::kUnset);
        }
        if (appearance == xtpTabAppearanceStateButtons)
            continue;
        const bool whiteByDesign = appearance == xtpTabAppearancePropertyPage2003 ||
                                   appearance == xtpTabAppearanceVisualStudio2005;
        strip.SetSelectedItem(whiteByDesign ? nullptr : strip.GetItem(1));
        strip.Layout(CRect(0, 0, 300, 100));
        const CRect all(0, 0, 300, 100);
        ::SetBkColor(canvas.DC(), sentinel);
        ::ExtTextOutW(canvas.DC(), 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
        paint.m_bShowIcons = FALSE;
        paint.DrawTabControl(&strip, CDC::FromHandle(canvas.DC()), all);
        // Captions are drawn (their colours are set); count only pure white, which no caption uses.
        EXPECT_EQ(0, canvas.Count(RGB(255, 255, 255)));
    }
}

// Off-screen drawing with nothing to draw or no surface to draw on: nothing is written, and the
// clipping and the objects selected into the context are as they were.
TEST_F(TabColours, OffscreenDrawingSurvivesEmptyRectanglesAndFailedSurfaces)
{
    HDC dc = canvas.DC();
    CDC* pDC = CDC::FromHandle(dc);
    paint.SetAppearance(xtpTabAppearanceExcel);
    CXTPTabPaintManagerAppearanceSet* set = paint.GetAppearanceSet();

    HRGN clip = ::CreateRectRgn(5, 5, 200, 80);
    ::SelectClipRgn(dc, clip);
    ::DeleteObject(clip);
    const HGDIOBJ pen = ::GetCurrentObject(dc, OBJ_PEN);
    const HGDIOBJ brush = ::GetCurrentObject(dc, OBJ_BRUSH);
    const HGDIOBJ bitmap = ::GetCurrentObject(dc, OBJ_BITMAP);
    auto unchanged = [&](const char* what) {
        RECT box = {};
        EXPECT_EQ(SIMPLEREGION, ::GetClipBox(dc, &box)) << what;
        EXPECT_EQ(CRect(5, 5, 200, 80), CRect(box)) << what;
        EXPECT_EQ(pen, ::GetCurrentObject(dc, OBJ_PEN)) << what;
        EXPECT_EQ(brush, ::GetCurrentObject(dc, OBJ_BRUSH)) << what;
        EXPECT_EQ(bitmap, ::GetCurrentObject(dc, OBJ_BITMAP)) << what;
    };

    canvas.Clear();
    const POINT flat[] = {{10, 10}, {50, 10}, {90, 10}};
    EXPECT_EQ(tabpaint::kUnset, set->FillPolygonTab(pDC, strip.GetItem(0), flat, 3, TRUE)) << "no area";
    EXPECT_EQ(tabpaint::kUnset, set->FillPolygonTab(pDC, strip.GetItem(0), flat, 2, TRUE)) << "too few points";
    // A polygon far too large for any bitmap: the surface cannot be made.
    const POINT huge[] = {{0, 0}, {200000, 0}, {0, 200000}};
    EXPECT_EQ(tabpaint::kUnset, set->FillPolygonTab(pDC, strip.GetItem(0), huge, 3, TRUE)) << "no surface";
    EXPECT_EQ(300 * 100, canvas.Count(RGB(255, 255, 255)));
    unchanged("after failures");

    // A real polygon is filled inside only, through the clipping, which comes back.
    const POINT triangle[] = {{20, 20}, {60, 0}, {0, 40}};    // relative steps
    EXPECT_EQ(static_cast<COLORREF>(paint.GetColorSet()->m_clrNormalFace),
              set->FillPolygonTab(pDC, strip.GetItem(0), triangle, 3, FALSE));
    EXPECT_EQ(ColourText(paint.GetColorSet()->m_clrNormalFace), ColourText(canvas.At(30, 25)));
    EXPECT_EQ(ColourText(RGB(255, 255, 255)), ColourText(canvas.At(75, 55))) << "outside the triangle";
    unchanged("after a fill");

    // The turned surfaces: empty, inverted and impossible sizes give no surface and no writes.
    EXPECT_FALSE(tabpaint::OffscreenDib(0, 10).Valid());
    EXPECT_FALSE(tabpaint::OffscreenDib(10, -3).Valid());
    EXPECT_FALSE(tabpaint::OffscreenDib(200000, 200000).Valid());
    tabpaint::OffscreenDib none(0, 0);
    tabpaint::OffscreenDib some(4, 2);
    tabpaint::TurnPixels(none, some, xtpTabPositionRight);
    tabpaint::TurnPixels(some, none, xtpTabPositionLeft);

    // WinNative and the image sets with empty and inverted tab rectangles.
    paint.SetColor(xtpTabColorWinNative);
    for (int position = 0; position < 4; ++position) {
        paint.SetPosition(position);
        paint.GetColorSet()->FillTab(pDC, CRect(40, 40, 40, 60), strip.GetItem(0));
        paint.GetColorSet()->FillTab(pDC, CRect(60, 60, 40, 40), strip.GetItem(0));
    }
    EXPECT_EQ(300 * 100, canvas.Count(RGB(255, 255, 255)));
    unchanged("after empty themed tabs");
    ::SelectClipRgn(dc, nullptr);
}

// The pixel turns: a 3 x 2 image with distinct pixels lands where each position puts it.
TEST(TabTurns, UprightImagesTurnToEveryPosition)
{
    tabpaint::OffscreenDib upright(3, 2);
    ASSERT_TRUE(upright.Valid());
    for (int i = 0; i < 6; ++i)
        upright.Bits()[i] = static_cast<DWORD>(i + 1);    // row 0: 1 2 3, row 1: 4 5 6
    const struct {
        int position;
        int width, height;
        DWORD expected[6];
    } cases[] = {
        {xtpTabPositionTop, 3, 2, {1, 2, 3, 4, 5, 6}},
        {xtpTabPositionLeft, 2, 3, {1, 4, 2, 5, 3, 6}},      // top edge to the left edge
        {xtpTabPositionBottom, 3, 2, {4, 5, 6, 1, 2, 3}},    // flipped
        {xtpTabPositionRight, 2, 3, {4, 1, 5, 2, 6, 3}},     // a quarter turn clockwise
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("position " + std::to_string(c.position));
        tabpaint::OffscreenDib turned(c.width, c.height);
        tabpaint::TurnPixels(upright, turned, c.position);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(c.expected[i], turned.Bits()[i]) << i;
        tabpaint::OffscreenDib back(3, 2);
        tabpaint::UnturnPixels(turned, back, c.position);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(static_cast<DWORD>(i + 1), back.Bits()[i]) << "round trip " << i;
    }
}
