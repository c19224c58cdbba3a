// The docking themes on a real frame: every number in turn on two docked panes, one focused and
// one not, printed into DIBs and sampled where each theme fixes its bar fills, frame and edge
// lines, gripper bars and dots and pin glyphs, under the three Windows XP schemes; with them, on
// screen, the strip of a pane pinned to the bottom edge and the drawn frame of a floating window;
// the visual-style themes with the platform's style on and (in the classic-look run) off; Office
// 2007 with and without a skin.
#include "DockingTestSupport.h"

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneAutoHidePanel.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPaneMiniWnd.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"
#include "toolkit/docking/XTPDockingPaneTheme.h"
#include "toolkit/docking/XTPTabPaintManager.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPResourceImage.h"
#include "toolkit/foundation/XTPWinThemeWrapper.h"

#include "tests/support/DibCanvas.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <vssym32.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using testsupport::DibCanvas;
using namespace XTPDockingPanePaintThemes;

namespace {

class ThemeSchemeGuiScope {
public:
    explicit ThemeSchemeGuiScope(const wchar_t* colour)
    {
        GetColorManager()->SetThemeNameSource([colour](BOOL* active, CString* fileName, CString* colorName) {
            *active = colour != nullptr;
            *fileName = colour ? L"C:\\Windows\\Resources\\Themes\\Luna\\Luna.msstyles" : L"";
            *colorName = colour ? colour : L"";
            return TRUE;
        });
        RefreshToolkitColors();
    }
    ThemeSchemeGuiScope(const ThemeSchemeGuiScope&) = delete;
    ThemeSchemeGuiScope& operator=(const ThemeSchemeGuiScope&) = delete;
    ~ThemeSchemeGuiScope()
    {
        GetColorManager()->SetThemeNameSource(nullptr);
        RefreshToolkitColors();
    }
};

bool NearColour(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

std::string ColourText(COLORREF c)
{
    return "(" + std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," +
           std::to_string(GetBValue(c)) + ")";
}

// One sampled pixel: where, what it must be, and how close (gradients end within a few steps).
struct Probe {
    const char* what;
    int x, y;
    COLORREF expected;
    int tolerance;
};

// Expected "colours" that stand for a range: a pixel between the panel header's two colours, or
// one of the three colours of Visual Studio 2010's header pattern.
constexpr COLORREF kPanelBetween = 0x7000010;
constexpr COLORREF kPanelPattern = 0x7000011;

// A sample in window coordinates.
struct EdgeProbe {
    const char* what;
    int x, y;
    COLORREF expected;
    int tolerance;
};

class DockingThemeFrameTest : public dockingtest::DockingFrameFixture {
protected:
    CXTPDockingPane* left = nullptr;
    CXTPDockingPane* bottom = nullptr;
    CXTPDockingPane* floating = nullptr;    // only in DockingThemeSecondaryWindowsTest
    CXTPDockingPane* pinned = nullptr;      // only in DockingThemeSecondaryWindowsTest

    void SetUp() override
    {
        CreateFrame(L"Docking themes", CRect(20, 20, 820, 620));
        ASSERT_FALSE(HasFatalFailure());
        left = Manager().CreatePane(4000, CRect(0, 0, 240, 120), xtpPaneDockLeft);
        bottom = Manager().CreatePane(4001, CRect(0, 0, 150, 140), xtpPaneDockBottom);
        ASSERT_NE(left, nullptr);
        ASSERT_NE(bottom, nullptr);
        left->SetTitle(L"A");
        bottom->SetTitle(L"B");
        AddSecondaryWindows();
        ASSERT_FALSE(HasFatalFailure());
        ShowFrame();
    }
    virtual void AddSecondaryWindows() {}
    // Sets the theme, focuses the left pane and checks what Windows and the manager report.
    void ShowTheme(int number)
    {
        frame->manager.SetTheme(number);
        // The pin shows in its docked form, so the themes' pin glyphs are drawn.
        for (CXTPDockingPane* pane : {left, bottom})
            if (CXTPDockingPaneCaptionButton* pin = Holder(pane)->FindCaptionButton(XTP_IDS_DOCKINGPANE_AUTOHIDE))
                pin->SetState(0x1 | xtpPanePinPushed);
        frame->manager.ShowPane(left);
        ASSERT_TRUE(testsupport::PumpUntil([&] {
            Idle();
            return frame->manager.GetActivePane() == left;
        }));
        ASSERT_EQ(frame->manager.GetPaintManager()->m_themeCurrent, number);
        EXPECT_TRUE(Holder(left)->IsActive());
        EXPECT_FALSE(Holder(bottom)->IsActive());
    }
    // The container's client area as it paints it.
    void Print(CXTPDockingPane* pane, DibCanvas& canvas) const
    {
        canvas.Clear();
        ::SendMessageW(Holder(pane)->m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.DC()), PRF_CLIENT);
    }
    CSize ClientSize(CXTPDockingPane* pane) const
    {
        CRect rect;
        ::GetClientRect(Holder(pane)->m_hWnd, &rect);
        return rect.Size();
    }
    void CheckProbes(int number, BOOL active, const DibCanvas& canvas, const std::vector<Probe>& probes) const
    {
        for (const Probe& probe : probes) {
            const COLORREF got = canvas.At(probe.x, probe.y);
            EXPECT_TRUE(NearColour(got, probe.expected, probe.tolerance))
                << "theme " << number << (active ? " focused " : " unfocused ") << probe.what << " at (" << probe.x
                << ", " << probe.y << "): " << ColourText(got) << " expected " << ColourText(probe.expected);
        }
    }
    // Draws both captions of the theme and samples them.
    void CheckTheme(int number)
    {
        ShowTheme(number);
        for (CXTPDockingPane* pane : {left, bottom}) {
            const BOOL active = pane == left;
            const CSize size = ClientSize(pane);
            DibCanvas canvas(size.cx, size.cy);
            Print(pane, canvas);
            CheckProbes(number, active, canvas, ProbesFor(number, pane, active, size));
        }
    }
    std::vector<Probe> ProbesFor(int number, CXTPDockingPane* pane, BOOL active, CSize size) const;
};

std::vector<Probe> DockingThemeFrameTest::ProbesFor(int number, CXTPDockingPane* pane, BOOL active, CSize size) const
{
    CXTPDockingPanePaintManager* paint = frame->manager.GetPaintManager();
    const int h = paint->GetCaptionHeight();
    const int mid = size.cx / 2;    // past the one-letter title, before the buttons
    const CXTPPaintManagerColorGradient& fill = active ? paint->m_clrActiveCaption : paint->m_clrNormalCaption;
    const COLORREF light = fill.clrLight;
    auto c = [paint](int index) { return paint->GetColor(index); };
    std::vector<Probe> probes;
    switch (number) {
    case 0:
        probes.push_back({"area above the bar", mid, 0, c(COLOR_BTNFACE), 0});
        probes.push_back({"bar fill", mid, 2 + h / 2, c(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION), 0});
        break;
    case 4:
    case 13: {
        // Unfilled bar with two raised gripper bars on its centre line.
        const int centre = (2 + 2 + h + 1) / 2;
        probes.push_back({"upper bar's light edge", mid, centre - 3, c(COLOR_BTNHIGHLIGHT), 0});
        probes.push_back({"upper bar's dark edge", mid, centre - 1, c(COLOR_BTNSHADOW), 0});
        probes.push_back({"between the bars", mid, centre, c(COLOR_BTNFACE), 0});
        probes.push_back({"lower bar's light edge", mid, centre + 1, c(COLOR_BTNHIGHLIGHT), 0});
        probes.push_back({"lower bar's dark edge", mid, centre + 3, c(COLOR_BTNSHADOW), 0});
        break;
    }
    case 1:
        if (active) {
            probes.push_back({"solid active bar", mid, 2 + h / 2, c(COLOR_ACTIVECAPTION), 0});
        } else {
            probes.push_back({"frame's top line", mid, 2, c(52), 0});
            probes.push_back({"frame's cut corner", 0, 2, c(COLOR_BTNFACE), 0});
            probes.push_back({"frame's bottom line", mid, 2 + h, c(52), 0});
            probes.push_back({"inside the frame", mid, 2 + h / 2, c(COLOR_BTNFACE), 0});
        }
        break;
    case 2:
        probes.push_back({"gradient's first row", mid, 0, light, 3});
        probes.push_back({"cut corner shows the background", 1, 0, COLORREF(paint->m_clrSplitter), 0});
        probes.push_back({"bar's start column", 0, h / 2, COLORREF(paint->m_clrSplitter), 0});
        probes.push_back({"gripper dot", 5, 3, c(38), 0});
        probes.push_back({"gripper dot's light shadow", 7, 5, c(COLOR_WINDOW), 0});
        break;
    case 7:
        probes.push_back({"top line", mid, 0, c(54), 0});
        probes.push_back({"left line", 0, h / 2, c(54), 0});
        probes.push_back({"gradient below the line", mid, 1, light, 12});
        break;
    case 10:
        probes.push_back({"gradient's first row", mid, 0, light, 3});
        probes.push_back({"gradient's last row", mid, h + 2, fill.clrDark, 12});
        break;
    case 12:
        probes.push_back({"frame", mid, 0, c(54), 0});
        probes.push_back({"highlight line", mid, 1, c(COLOR_BTNHIGHLIGHT), 0});
        probes.push_back({"near highlight line", 1, h / 2, c(COLOR_BTNHIGHLIGHT), 0});
        break;
    case 11:
        probes.push_back({"pane border fill", 0, size.cy / 2, c(54), 0});
        probes.push_back({"pane border line", 2, size.cy / 2, c(38), 0});
        probes.push_back({"caption's first row", mid, 3, light, 3});
        break;
    case 5:
    case 17:
    case 18: {
        const int centre = (h + 3) / 2;
        const COLORREF line = active ? c(COLOR_BTNTEXT) : c(38);
        probes.push_back({"top line in the background colour", mid, 0, COLORREF(paint->m_clrSplitter), 0});
        probes.push_back({"first caption line", mid, centre - 3, line, 0});
        probes.push_back({"between the lines", mid, centre - 2, c(active ? 31 : 30), 0});
        probes.push_back({"last caption line", mid, centre + 3, line, 0});
        probes.push_back({"corner pixel", 0, size.cy - 1, c(51), 0});
        break;
    }
    case 6:
        probes.push_back({"gradient's start", 0, h / 2, light, 3});
        break;
    case 9:
    case 14:
    case 15: {
        const COLORREF border = static_cast<CXTPDockingPaneVisualStudio2005Beta1Theme*>(paint)->m_clrBorder;
        probes.push_back({"border's top", mid, 0, border, 0});
        probes.push_back({"border's left", 0, h / 2, border, 0});
        probes.push_back({"gradient's start", 1, h / 2, light, 6});
        break;
    }
    case 16: {
        const COLORREF border = static_cast<CXTPDockingPaneVisualStudio2010Theme*>(paint)->m_clrBorder;
        const COLORREF under = active ? RGB(255, 252, 242) : light;
        probes.push_back({"softened corner", 0, 0, BlendColors(border, under, 60 / 255.0), 4});
        probes.push_back({"corner's neighbour", 1, 0, BlendColors(border, under, 120 / 255.0), 4});
        if (!active)
            probes.push_back({"gradient's start", 0, h / 2, light, 3});
        // The larger pin in the form the button shows: lying, the needle from x-5 and the head
        // reaching x+4; upright, the cross-bar a row lower and the needle down to y+5.
        CXTPDockingPaneCaptionButton* pin = Holder(pane)->FindCaptionButton(XTP_IDS_DOCKINGPANE_AUTOHIDE);
        if (pin && !pin->GetRect().IsRectEmpty()) {
            const CPoint p = pin->GetRect().CenterPoint();
            const COLORREF glyph = active ? RGB(115, 97, 57) : RGB(206, 215, 222);
            if (pin->GetState() & xtpPanePinPushed) {
                probes.push_back({"pin needle", p.x - 5, p.y - 1, glyph, 0});
                probes.push_back({"pin head's far edge", p.x + 4, p.y + 1, glyph, 0});
                probes.push_back({"pin head's line", p.x + 4, p.y, glyph, 0});
            } else {
                probes.push_back({"pin needle's end", p.x, p.y + 5, glyph, 0});
                probes.push_back({"pin cross-bar", p.x + 3, p.y + 1, glyph, 0});
                probes.push_back({"pin head", p.x - 2, p.y - 5, glyph, 0});
            }
        } else {
            ADD_FAILURE() << "no pin button on the caption";
        }
        break;
    }
    default:
        break;    // the visual-style themes: see their own cases
    }
    return probes;
}

}    // namespace

// Every theme that does not follow the platform's visual style, under each Windows XP scheme.
TEST_F(DockingThemeFrameTest, ThemesDrawFocusedAndUnfocusedCaptionsUnderEachScheme)
{
    for (const wchar_t* scheme : {L"NormalColor", L"HomeStead", L"Metallic"}) {
        ThemeSchemeGuiScope forced(scheme);
        for (int number = 0; number <= 18; ++number) {
            if (number == 3 || number == 8)
                continue;
            SCOPED_TRACE(::testing::Message() << "scheme " << static_cast<char>(scheme[0]) << " theme " << number);
            CheckTheme(number);
            // What the containers lay out with follows the theme's caption metrics.
            CXTPDockingPanePaintManager* paint = frame->manager.GetPaintManager();
            EXPECT_EQ(paint->GetCaptionRect(Holder(left)).Height(), paint->GetCaptionBarThickness());
        }
    }
    // An unknown number draws the Default theme and keeps the number it was given.
    ThemeSchemeGuiScope forced(L"NormalColor");
    ShowTheme(99);
    EXPECT_NE(dynamic_cast<CXTPDockingPaneDefaultTheme*>(frame->manager.GetPaintManager()), nullptr);
    EXPECT_EQ(dynamic_cast<CXTPDockingPaneGripperedTheme*>(frame->manager.GetPaintManager()), nullptr);
}

// The secondary windows every theme draws: a pane pinned to the frame's bottom edge and a pane
// in a floating window with a drawn frame, both sampled on screen.
class DockingThemeSecondaryWindowsTest : public DockingThemeFrameTest {
protected:
    CXTPDockingPaneMiniWnd* window = nullptr;

    void AddSecondaryWindows() override
    {
        floating = Manager().CreatePane(4002, CRect(0, 0, 200, 160), xtpPaneDockRight);
        pinned = Manager().CreatePane(4003, CRect(0, 0, 150, 100), xtpPaneDockBottom);
        ASSERT_NE(floating, nullptr);
        ASSERT_NE(pinned, nullptr);
        floating->SetTitle(L"F");
        pinned->SetTitle(L"P");
    }
    void SetUp() override
    {
        DockingThemeFrameTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        Manager().SetThemedFloatingFrames(TRUE);
        // Below the frame's caption and clear of the bottom strip.
        window = static_cast<CXTPDockingPaneMiniWnd*>(Manager().FloatPane(Holder(floating), CRect(560, 300, 780, 540)));
        ASSERT_NE(window, nullptr);
        Manager().HidePane(pinned);
        ASSERT_TRUE(testsupport::PumpUntil([&] {
            Idle();
            return window->m_hWnd && ::IsWindowVisible(window->m_hWnd) && Panel() && Panel()->m_hWnd &&
                   ::IsWindowVisible(Panel()->m_hWnd);
        }));
    }
    CXTPDockingPaneAutoHidePanel* Panel() { return Manager().GetLayout()->m_wndPanels[xtpPaneDockBottom]; }

    // Samples the window's rectangle on screen until every probe matches (the window repaints
    // after the theme changed), then reports the ones that do not. What is on screen there must
    // be the window: the rectangle is read again at every sample (the window may have moved since
    // the check began), and a top-level window is put back on top and repainted whenever it is not
    // the window at its centre, and again each second the pixels stay wrong. A late activation of
    // the frame on a loaded machine raises it over the window it owns after the first raise, and
    // the screen then shows the frame's view, white, at every probe.
    void CheckOnScreen(int number, const char* what, HWND hwnd, const std::vector<EdgeProbe>& probes)
    {
        const bool topLevel = !(::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD);
        auto bringUp = [&] {
            if (topLevel)
                ::SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            ::RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        };
        auto atCentre = [&] {
            const CRect rect = WindowRect(hwnd);
            const HWND under = ::WindowFromPoint(rect.CenterPoint());
            return under == hwnd || ::IsChild(hwnd, under);
        };
        bringUp();
        DWORD lastBringUp = ::GetTickCount();
        CRect outer;
        testsupport::RgbImage image;
        auto matches = [&] {
            if (topLevel && !atCentre()) {
                bringUp();
                lastBringUp = ::GetTickCount();
                return false;
            }
            outer = WindowRect(hwnd);
            image = testsupport::CaptureScreen(outer);
            if (image.IsEmpty())
                return false;
            for (const EdgeProbe& probe : probes) {
                if (!Matches(probe, image.At(probe.x, probe.y))) {
                    if (::GetTickCount() - lastBringUp >= 1000) {
                        bringUp();
                        lastBringUp = ::GetTickCount();
                    }
                    return false;
                }
            }
            return true;
        };
        if (testsupport::PumpUntil(matches))
            return;
        ASSERT_FALSE(image.IsEmpty()) << "no capture of the " << what;
        const HWND under = ::WindowFromPoint(outer.CenterPoint());
        char underClass[64] = "";
        ::GetClassNameA(under, underClass, 64);
        const std::string where = "the " + std::string(what) + " at (" + std::to_string(outer.left) + ", " +
                                  std::to_string(outer.top) + ")-(" + std::to_string(outer.right) + ", " +
                                  std::to_string(outer.bottom) + "), visible " +
                                  std::to_string(::IsWindowVisible(hwnd)) + ", on top at its centre " +
                                  std::to_string(atCentre()) + " (window there: class " +
                                  std::string(underClass) + "), foreground is " +
                                  (::GetForegroundWindow() == frame->m_hWnd ? "the frame" : "not the frame");
        for (const EdgeProbe& probe : probes) {
            const COLORREF got = image.At(probe.x, probe.y);
            EXPECT_TRUE(Matches(probe, got))
                << "theme " << number << " " << what << ": " << probe.what << " at (" << probe.x << ", " << probe.y
                << "): " << ColourText(got) << " expected " << ColourText(probe.expected) << " (header "
                << ColourText(m_panelFrom) << " to " << ColourText(m_panelTo) << "); " << where;
        }
    }
    std::vector<EdgeProbe> FrameProbes(int number, CSize size) const;
    std::vector<EdgeProbe> PanelProbes(int number, int scheme) const;
    bool Matches(const EdgeProbe& probe, COLORREF got) const
    {
        if (probe.expected == kPanelPattern)
            return got == RGB(41, 57, 86) || got == RGB(45, 63, 92) || got == RGB(53, 73, 106);
        if (probe.expected == kPanelBetween) {
            auto within = [](int value, int a, int b) { return value >= std::min(a, b) - 2 && value <= std::max(a, b) + 2; };
            return within(GetRValue(got), GetRValue(m_panelFrom), GetRValue(m_panelTo)) &&
                   within(GetGValue(got), GetGValue(m_panelFrom), GetGValue(m_panelTo)) &&
                   within(GetBValue(got), GetBValue(m_panelFrom), GetBValue(m_panelTo));
        }
        return NearColour(got, probe.expected, probe.tolerance);
    }
    mutable COLORREF m_panelFrom = 0;
    mutable COLORREF m_panelTo = 0;
};

// The drawn frame of an inactive floating window, in window coordinates.
std::vector<EdgeProbe> DockingThemeSecondaryWindowsTest::FrameProbes(int number, CSize size) const
{
    CXTPDockingPanePaintManager* paint = frame->manager.GetPaintManager();
    auto c = [paint](int index) { return paint->GetColor(index); };
    const int h = paint->GetCaptionHeight();
    const int w = size.cx;
    const int midY = size.cy / 2;
    const COLORREF black = RGB(0, 0, 0);
    switch (number) {
    case 2:
    case 7:
    case 10:
    case 11:
    case 12: {
        // Three rings of the border colour, then the caption strip's gradient with its bottom
        // corners in the inactive fill's second colour.
        const COLORREF border = c(43);
        const CXTPPaintManagerColorGradient& fill = paint->m_clrNormalCaption;
        return {{"outer ring", 0, midY, border, 0},          {"middle ring", 1, midY, border, 0},
                {"inner ring", 2, midY, border, 0},          {"outer ring's right side", w - 1, midY, border, 0},
                {"outer ring's bottom", w / 2, size.cy - 1, border, 0},
                {"inner ring's bottom", w / 2, size.cy - 3, border, 0},
                {"strip's first row", w / 2, 3, fill.clrLight, 4},
                {"strip's bottom corner", 3, 3 + h + 1, fill.clrDark, 0}};
    }
    case 5:
    case 17:
    case 18: {
        // Raised rings in the inactive face (colour 30) and the strip filled with it.
        const COLORREF face = c(30);
        return {{"outer ring's light side", 0, midY, face, 0},  {"outer ring's dark side", w - 1, midY, black, 0},
                {"middle ring's light side", 1, midY, c(COLOR_BTNHIGHLIGHT), 0},
                {"middle ring's dark side", w - 2, midY, c(COLOR_BTNSHADOW), 0},
                {"inner ring", 2, midY, face, 0},               {"outer ring's bottom", w / 2, size.cy - 1, black, 0},
                {"strip", w / 2, 4, face, 0}};
    }
    case 16: {
        const COLORREF border = static_cast<CXTPDockingPaneVisualStudio2010Theme*>(paint)->m_clrBorder;
        return {{"outer ring", 0, midY, border, 0},
                {"middle ring", 1, midY, border, 0},
                {"inner ring", 2, midY, border, 0},
                {"outer ring's right side", w - 1, midY, border, 0},
                {"inner ring's bottom", w / 2, size.cy - 3, border, 0}};
    }
    case 3:
        return {};    // the platform's small frame parts: see the visual-style cases
    default:
        // The Default theme's raised rings and the strip's face above the caption bar.
        return {{"outer ring's light side", 0, midY, c(COLOR_BTNFACE), 0},
                {"outer ring's dark side", w - 1, midY, black, 0},
                {"middle ring's light side", 1, midY, c(COLOR_BTNHIGHLIGHT), 0},
                {"middle ring's dark side", w - 2, midY, c(COLOR_BTNSHADOW), 0},
                {"inner ring", 2, midY, c(COLOR_BTNFACE), 0},
                {"inner ring's right side", w - 3, midY, c(COLOR_BTNFACE), 0},
                {"outer ring's top", w / 2, 0, c(COLOR_BTNFACE), 0},
                {"outer ring's bottom", w / 2, size.cy - 1, black, 0},
                {"strip above the bar", w / 2, 3, c(COLOR_BTNFACE), 0}};
    }
}

// The bottom strip past its one tab, where the panel's background and the tab group's header lie:
// the auto-hide colour set's header colours, solid or as a gradient (along the frame for the
// background, across the strip for a group's header), so every pixel lies between the header's two
// colours; Visual Studio 2010's header is its pattern of three dark blues. scheme is the forced
// Windows XP scheme, 1 blue, 2 olive, 3 silver.
std::vector<EdgeProbe> DockingThemeSecondaryWindowsTest::PanelProbes(int number, int scheme) const
{
    CXTPDockingPaneAutoHidePanel* panel = const_cast<DockingThemeSecondaryWindowsTest*>(this)->Panel();
    CXTPTabPaintManagerColorSet* colours = frame->manager.GetPaintManager()->GetPanelPaintManager()->GetColorSet();
    const COLORREF from = colours->m_clrHeaderFace.clrLight;
    const COLORREF to = colours->m_clrHeaderFace.clrDark;
    // The Visual Studio 2005 themes' strips take the Windows XP schemes' own header colours.
    if (number == 6 || number == 9 || number == 14) {
        const bool silver = scheme == 3;
        EXPECT_EQ(ColourText(from), ColourText(silver ? RGB(215, 215, 229) : RGB(229, 229, 215)))
            << "theme " << number << " header's first colour";
        EXPECT_EQ(ColourText(to), ColourText(silver ? RGB(243, 243, 247) : RGB(244, 241, 231)))
            << "theme " << number << " header's second colour";
    }
    const CRect strip = WindowRect(panel->m_hWnd);
    std::vector<EdgeProbe> probes;
    for (int x : {strip.Width() / 2, strip.Width() - 3}) {
        for (int y : {strip.Height() / 4, strip.Height() / 2, strip.Height() * 3 / 4}) {
            if (number == 16) {
                probes.push_back({"header pattern", x, y, kPanelPattern, 0});
            } else {
                probes.push_back({"between the header's colours", x, y, kPanelBetween, 0});
            }
        }
    }
    m_panelFrom = from;
    m_panelTo = to;
    return probes;
}

TEST_F(DockingThemeSecondaryWindowsTest, ThemesDrawTheAutoHideStripAndTheFloatingFrameUnderEachScheme)
{
    const CSize size = WindowRect(window->m_hWnd).Size();
    CRect client;
    ::GetClientRect(window->m_hWnd, &client);
    EXPECT_EQ(size.cx - client.Width(), 6);
    int scheme = 0;
    for (const wchar_t* name : {L"NormalColor", L"HomeStead", L"Metallic"}) {
        ++scheme;
        ThemeSchemeGuiScope forced(name);
        for (int number = 0; number <= 18; ++number) {
            SCOPED_TRACE(::testing::Message() << "scheme " << scheme << " theme " << number);
            ShowTheme(number);
            ASSERT_FALSE(HasFatalFailure());
            Idle();
            EXPECT_FALSE(window->IsActive());
            // The frame's non-client area follows the theme's caption height.
            ::GetClientRect(window->m_hWnd, &client);
            EXPECT_EQ(WindowRect(window->m_hWnd).Height() - client.Height(),
                      3 + frame->manager.GetPaintManager()->GetCaptionHeight() + 2 + 3);
            CheckOnScreen(number, "floating frame", window->m_hWnd,
                          FrameProbes(number, WindowRect(window->m_hWnd).Size()));
            CheckOnScreen(number, "auto-hide strip", Panel()->m_hWnd, PanelProbes(number, scheme));
        }
    }
}

// Office 2007 with the tab strips' test skin: the frame colour the skin gives, the blue look where
// it has no key; without a skin the fixed blue look.
TEST_F(DockingThemeFrameTest, Office2007WithAndWithoutASkin)
{
    ThemeSchemeGuiScope forced(nullptr);
    CheckTheme(10);
    EXPECT_EQ(frame->manager.GetPaintManager()->GetColor(54), RGB(101, 147, 207));
    HMODULE skin = ::LoadLibraryExW(testsupport::ModuleFolder() + L"\\fixtures\\toolkit-tabskin.dll", nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(skin, nullptr);
    GetResourceImages()->SetHandle(skin);
    CheckTheme(12);
    CXTPDockingPanePaintManager* paint = frame->manager.GetPaintManager();
    EXPECT_EQ(paint->GetColor(54), RGB(121, 122, 123));
    DibCanvas canvas(ClientSize(left).cx, ClientSize(left).cy);
    Print(left, canvas);
    EXPECT_EQ(canvas.At(canvas.Width() / 2, 0), RGB(121, 122, 123));    // the frame in the skin's colour
    // Word without the keys it reads draws no unset colour.
    ShowTheme(11);
    Print(left, canvas);
    paint = frame->manager.GetPaintManager();
    EXPECT_EQ(canvas.At(0, canvas.Height() / 2), paint->GetColor(54));
    GetResourceImages()->SetHandle(nullptr);
    ::FreeLibrary(skin);
}

// The visual-style themes with the platform's style on: WinNative's captions are the style's small
// caption; WinExplorer lays the rebar's background under its bar and then fills the bar as the
// Default theme does, in the grippered themes' face colour.
TEST_F(DockingThemeFrameTest, VisualStyleThemesDrawThePlatformsParts)
{
    if (testsupport::ClassicLookRequested())
        GTEST_SKIP() << "the style is off in this run";
    ASSERT_TRUE(testsupport::VisualStyleOn());
    CXTPWinThemeWrapper window;
    window.OpenThemeData(nullptr, L"WINDOW");
    CXTPWinThemeWrapper rebar;
    rebar.OpenThemeData(nullptr, L"REBAR");
    ASSERT_TRUE(window.IsAppThemed()) << "the style has no \"WINDOW\" class";
    ASSERT_TRUE(rebar.IsAppThemed()) << "the style has no \"REBAR\" class";
    ShowTheme(3);
    for (CXTPDockingPane* pane : {left, bottom}) {
        const BOOL active = pane == left;
        const CSize size = ClientSize(pane);
        DibCanvas canvas(size.cx, size.cy);
        Print(pane, canvas);
        // The platform's own small caption over the caption area, drawn here for comparison.
        const CRect area = frame->manager.GetPaintManager()->GetCaptionRect(Holder(pane));
        DibCanvas expected(size.cx, size.cy);
        ::FillRect(expected.DC(), &area, ::GetSysColorBrush(COLOR_BTNFACE));
        window.DrawThemeBackground(expected.DC(), WP_SMALLCAPTION, active ? CS_ACTIVE : CS_INACTIVE, &area, nullptr);
        const int y = area.top + area.Height() / 2;
        EXPECT_EQ(canvas.At(area.Width() / 2, y), expected.At(area.Width() / 2, y)) << "active " << active;
    }
    ShowTheme(8);
    CXTPDockingPanePaintManager* paint = frame->manager.GetPaintManager();
    for (CXTPDockingPane* pane : {left, bottom}) {
        const BOOL active = pane == left;
        const CSize size = ClientSize(pane);
        DibCanvas canvas(size.cx, size.cy);
        Print(pane, canvas);
        const CRect area = paint->GetCaptionRect(Holder(pane));
        const int y = area.top + area.Height() / 2;
        EXPECT_EQ(ColourText(canvas.At(size.cx / 2, y)), ColourText(paint->GetColor(COLOR_BTNFACE)))
            << "active " << active << ": the bar is not filled";
    }
    EXPECT_EQ(paint->GetTabPaintManager()->GetColor(), xtpTabColorWinNative);
}

// The same two themes with visual styles off: WinNative falls back to the gradient captions,
// WinExplorer to the grippered look with its own shapes.
TEST_F(DockingThemeFrameTest, VisualStyleThemesInTheClassicLook)
{
    if (!testsupport::ClassicLookRequested())
        GTEST_SKIP() << "runs in the classic-look pass";
    ThemeSchemeGuiScope forced(nullptr);
    ShowTheme(3);
    for (CXTPDockingPane* pane : {left, bottom}) {
        const BOOL active = pane == left;
        const CSize size = ClientSize(pane);
        DibCanvas canvas(size.cx, size.cy);
        Print(pane, canvas);
        const CXTPDockingPanePaintManager* paint = frame->manager.GetPaintManager();
        const COLORREF first = (active ? paint->m_clrActiveCaption : paint->m_clrNormalCaption).clrLight;
        EXPECT_TRUE(NearColour(canvas.At(0, 2 + paint->GetCaptionHeight() / 2), first, 3)) << "active " << active;
    }
    ShowTheme(8);
    CXTPDockingPanePaintManager* paint = frame->manager.GetPaintManager();
    EXPECT_EQ(paint->GetTabPaintManager()->GetAppearance(), xtpTabAppearanceVisualStudio);
    EXPECT_EQ(paint->GetPanelPaintManager()->GetAppearance(), xtpTabAppearanceFlat);
    const CSize size = ClientSize(bottom);
    DibCanvas canvas(size.cx, size.cy);
    Print(bottom, canvas);
    EXPECT_EQ(canvas.At(size.cx / 2, paint->GetCaptionHeight() / 2), paint->GetColor(COLOR_BTNFACE));
}
