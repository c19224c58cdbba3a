// The docking themes on a real frame: every number in turn on two docked panes, one focused and
// one not, printed into DIBs and sampled where each theme fixes its bar fills, frame and edge
// lines, gripper bars and dots and pin glyphs, under the three Windows XP schemes; the visual-style
// themes with the platform's style on and (in the classic-look run) off; Office 2007 with and
// without a skin.
#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"
#include "toolkit/docking/XTPDockingPaneTheme.h"
#include "toolkit/docking/XTPTabPaintManager.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPResourceImage.h"
#include "toolkit/foundation/XTPWinThemeWrapper.h"

#include "framework/window/Document.h"
#include "framework/window/FrameWnd.h"
#include "framework/window/View.h"
#include "framework/window/WinApp.h"

#include "tests/support/DibCanvas.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <vssym32.h>

#include <cstdlib>
#include <string>
#include <vector>

using testsupport::DibCanvas;
using namespace XTPDockingPanePaintThemes;

namespace {

constexpr UINT ThemeFrameIdleMessage = 0x0363;

class CThemeTestApp : public CWinApp {
public:
    CThemeTestApp() : CWinApp(L"Docking Theme Tests") {}
};

class CThemeTestDoc : public CDocument {
    DECLARE_DYNCREATE(CThemeTestDoc)
};
IMPLEMENT_DYNCREATE(CThemeTestDoc, CDocument)

class CThemeTestView : public CView {
    DECLARE_DYNCREATE(CThemeTestView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CThemeTestView, CView)

// The owner gives every pane a list box when asked.
class CThemeTestFrame : public CFrameWnd {
public:
    CXTPDockingPaneManager manager;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != XTPWM_DOCKINGPANE_NOTIFY)
            return CFrameWnd::WindowProc(message, wParam, lParam);
        if (wParam == XTP_DPN_SHOWWINDOW) {
            auto* pane = reinterpret_cast<CXTPDockingPane*>(lParam);
            if (!pane->HasAttachedWindow())
                pane->AttachWindow(::CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD, 0, 0, 10, 10, m_hWnd, nullptr,
                                                     ::GetModuleHandleW(nullptr), nullptr));
        }
        return 0;
    }
};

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

class DockingThemeFrameTest : public ::testing::Test {
protected:
    CThemeTestApp app;
    CThemeTestFrame* frame = nullptr;
    CXTPDockingPane* left = nullptr;
    CXTPDockingPane* bottom = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(AfxWinInit(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW));
        auto* doc = new CThemeTestDoc();
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CThemeTestView);
        context.m_pCurrentDoc = doc;
        frame = new CThemeTestFrame();
        ASSERT_TRUE(frame->Create(nullptr, L"Docking themes", WS_OVERLAPPEDWINDOW, CRect(20, 20, 820, 620), nullptr,
                                  nullptr, 0, &context));
        ASSERT_TRUE(frame->manager.InstallInFrame(frame));
        left = frame->manager.CreatePane(4000, CRect(0, 0, 240, 120), xtpPaneDockLeft);
        bottom = frame->manager.CreatePane(4001, CRect(0, 0, 150, 140), xtpPaneDockBottom);
        ASSERT_NE(left, nullptr);
        ASSERT_NE(bottom, nullptr);
        left->SetTitle(L"A");
        bottom->SetTitle(L"B");
        frame->InitialUpdateFrame(doc, TRUE);
        frame->ShowWindow(SW_SHOW);
        ASSERT_TRUE(testsupport::BringToForeground(frame->m_hWnd));
        Idle();
    }
    void TearDown() override
    {
        if (frame && frame->m_hWnd)
            frame->DestroyWindow();
        AfxDeleteTempMaps();
    }
    void Idle()
    {
        testsupport::PumpPending();
        frame->SendMessage(ThemeFrameIdleMessage);
        frame->manager.SendMessage(ThemeFrameIdleMessage);
    }
    CXTPDockingPaneTabbedContainer* Holder(CXTPDockingPane* pane) const
    {
        return static_cast<CXTPDockingPaneTabbedContainer*>(pane->GetContainer());
    }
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
// caption, WinExplorer's the rebar's background.
TEST_F(DockingThemeFrameTest, VisualStyleThemesDrawThePlatformsParts)
{
    if (testsupport::ClassicLookRequested())
        GTEST_SKIP() << "the style is off in this run";
    CXTPWinThemeWrapper window;
    window.OpenThemeData(nullptr, L"WINDOW");
    CXTPWinThemeWrapper rebar;
    rebar.OpenThemeData(nullptr, L"REBAR");
    if (!window.IsAppThemed() || !rebar.IsAppThemed())
        GTEST_SKIP() << "no visual style in this prefix";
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
    const CSize size = ClientSize(bottom);
    DibCanvas canvas(size.cx, size.cy);
    Print(bottom, canvas);
    DibCanvas expected(size.cx, size.cy);
    const CRect whole(0, 0, size.cx, size.cy);
    rebar.DrawThemeBackground(expected.DC(), 0, 0, &whole, nullptr);
    const CRect area = frame->manager.GetPaintManager()->GetCaptionRect(Holder(bottom));
    EXPECT_EQ(canvas.At(size.cx / 2, area.top + area.Height() / 2), expected.At(size.cx / 2, area.top + area.Height() / 2));
    EXPECT_EQ(frame->manager.GetPaintManager()->GetTabPaintManager()->GetColor(), xtpTabColorWinNative);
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
