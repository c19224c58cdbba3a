// The ribbon painter of the themes without ribbon images, on a real ribbon of the test frame under
// command-bar themes 0 and 7. The ribbon is read back through WM_PRINTCLIENT and each sampled pixel
// is compared with the system colour the piece's document puts there, read from the system at run
// time, so the same cases hold with the visual style on and off: the cases named Classic run only
// with it off (TARNWICK_CLASSIC_LOOK=1, through tests/support/classic-look.sh), the others only
// with it on. Hot states come from real pointer input; the system button's popup opens by a click.

#include "RibbonTestFrame.h"

#include "toolkit/commandbars/XTPControlPopup.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/markup/XTPMarkupObject.h"
#include "toolkit/ribbon/XTPRibbonPaintManager.h"
#include "toolkit/ribbon/XTPRibbonSystemButton.h"
#include "toolkit/docking/XTPTabPaintManager.h"
#include "toolkit/ribbon/XTPRibbonSystemTheme.h"
#include "toolkit/themes/XTPPaintManager.h"

#include "tests/support/DibCanvas.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/toolkit/ribbon/RibbonTestIcon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

using testsupport::ClassicLookRequested;
using testsupport::DibCanvas;

namespace {

constexpr int kSysTestSystemButtonId = ID_RIBBON_LARGE_FIRST + 90;

// Largest difference of one channel.
int ChannelDistance(COLORREF a, COLORREF b)
{
    return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                     std::abs(GetBValue(a) - GetBValue(b))});
}

// Colour c under white of alpha a (0..1).
COLORREF UnderWhite(COLORREF c, double a)
{
    auto channel = [a](int v) { return static_cast<int>(v + (255 - v) * a + 0.5); };
    return RGB(channel(GetRValue(c)), channel(GetGValue(c)), channel(GetBValue(c)));
}

// The alpha of white over `base` that gave `seen`, from the channel with the most room.
double WhiteAlpha(COLORREF base, COLORREF seen)
{
    const int channels[][2] = {{GetRValue(base), GetRValue(seen)}, {GetGValue(base), GetGValue(seen)},
                               {GetBValue(base), GetBValue(seen)}};
    const auto* best = std::min_element(std::begin(channels), std::end(channels),
                                        [](const int* x, const int* y) { return x[0] < y[0]; });
    return (*best)[0] >= 255 ? 0.0 : static_cast<double>((*best)[1] - (*best)[0]) / (255 - (*best)[0]);
}

std::string Hex(COLORREF c)
{
    char text[16];
    std::snprintf(text, sizeof(text), "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

#define EXPECT_COLOR_NEAR(seen, expected, tolerance)                                                                   \
    EXPECT_LE(ChannelDistance((seen), (expected)), (tolerance)) << "seen " << Hex(seen) << ", expected " << Hex(expected)

class RibbonSystemThemeTest : public RibbonFrameTest, public ::testing::WithParamInterface<int> {
protected:
    // The frame on the parameter's theme, its ribbon with two plain tabs and a context tab.
    void MakeSystemRibbon(BOOL systemButton = FALSE, int width = 900, int groupCount = 3, int buttonsPerGroup = 3)
    {
        MakeFrame(width, 500);
        CXTPPaintManager* theme = CreatePaintTheme(GetParam());
        ASSERT_NE(nullptr, theme);
        theme->RefreshMetrics();
        frame->GetCommandBars()->SetPaintManager(theme);
        theme->InternalRelease();

        CXTPRibbonTab* home = ribbon->AddTab(L"Home", 1);
        for (int g = 0; g < groupCount; ++g) {
            CXTPRibbonGroup* group = home->GetGroups()->Add(L"Group", 100 + g);
            for (int i = 0; i < buttonsPerGroup; ++i)
                ASSERT_NE(nullptr, AddLargeButton(group, (g * buttonsPerGroup + i) % 60));
        }
        CXTPRibbonTab* view = ribbon->AddTab(L"View", 2);
        ASSERT_NE(nullptr, AddSmallButton(view->GetGroups()->Add(L"Group", 200), 0));
        CXTPRibbonTab* design = ribbon->AddTab(L"Design", 3);
        design->SetContextTab(1, L"Tools");
        ASSERT_NE(nullptr, AddSmallButton(design->GetGroups()->Add(L"Group", 300), 1));

        if (systemButton) {
            // A clear icon, so that the face shows through where the icon goes.
            std::vector<BYTE> andBits(32 * 32 / 8, 0xFF), xorBits(32 * 32 / 8, 0x00);
            HICON clear = ::CreateIcon(nullptr, 32, 32, 1, 1, andBits.data(), xorBits.data());
            ASSERT_NE(nullptr, clear);
            ASSERT_TRUE(frame->GetCommandBars()->ResolveImageManager()->SetIcon(clear, kSysTestSystemButtonId, 32, 32));
            ::DestroyIcon(clear);
            CXTPControl* button = ribbon->AddSystemButton(kSysTestSystemButtonId);
            ASSERT_NE(nullptr, button);
            CXTPPopupBar* popup = CXTPCommandBars::CreatePopupBar(frame->GetCommandBars());
            ASSERT_NE(nullptr, popup);
            popup->GetControls()->Add(xtpControlButton, ID_RIBBON_SMALL_FIRST + 50);
            static_cast<CXTPControlPopup*>(button)->SetCommandBar(popup);
            popup->InternalRelease();
        }
        Relayout();
        ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
        painter = dynamic_cast<CXTPRibbonSystemTheme*>(ribbon->GetOwnerPaintManager());
        ASSERT_NE(nullptr, painter) << "theme " << GetParam() << " hands out the system-colour ribbon painter";
        PointerAway();
    }

    void PointerAway()
    {
        CRect window;
        frame->GetWindowRect(&window);
        ASSERT_TRUE(testsupport::MovePointerTo({window.right + 40, window.bottom + 40}));
        ASSERT_TRUE(testsupport::PumpUntil([&] {
            return !ribbon->GetControlTab()->GetHighlightedItem() && !ribbon->GetHotGroup() &&
                   (!ribbon->GetSystemButton() || ribbon->GetSystemButton()->GetSelectionState() == 0);
        })) << "nothing of the ribbon hot once the pointer is away";
    }
    void PointerTo(POINT client, const std::function<bool()>& until)
    {
        ASSERT_TRUE(testsupport::MovePointerToClient(ribbon->GetSafeHwnd(), client));
        ASSERT_TRUE(testsupport::PumpUntil(until));
    }
    std::unique_ptr<DibCanvas> Snapshot() { return testsupport::PrintClient(ribbon->GetSafeHwnd()); }
    CXTPRibbonTab* Tab(int index) const { return ribbon->GetTab(index); }
    static POINT Centre(const CRect& rc) { return {rc.CenterPoint().x, rc.CenterPoint().y}; }
    // Whether a pixel of exactly the colour lies on the row within `reach` pixels inside either
    // side of the rectangle: where a one-pixel outline falls depends on how the markup rounds
    // half-pixel insets, which is the markup's business, not the theme's.
    static bool OutlineHas(DibCanvas& canvas, const CRect& rc, int y, int reach, COLORREF color)
    {
        for (int i = 0; i < reach; ++i) {
            if (canvas.At(rc.left + i, y) == color || canvas.At(rc.right - 1 - i, y) == color)
                return true;
        }
        return false;
    }
    static int MidRow(const CRect& rc) { return rc.top + rc.Height() / 2; }

    void CheckTabs();
    void CheckGroups();
    void CheckSystemButton();
    void CheckCollapsedGroupAndQuickAccess();

    CXTPRibbonSystemTheme* painter = nullptr;    // not owned: the theme's
};

void RibbonSystemThemeTest::CheckTabs()
{
    MakeSystemRibbon();
    ASSERT_EQ(ribbon->GetSelectedTab(), Tab(0));
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF dark = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);

    // A tab neither selected nor hot, and a context tab without a style, leave the tab row's face:
    // every pixel of their sides, above the row the groups area overlaps.
    auto expectBare = [&](DibCanvas& canvas, CXTPRibbonTab* tab, const char* what) {
        const CRect rc = tab->GetRect();
        int wrong = 0;
        for (int y = rc.top; y < rc.bottom - 2; ++y) {
            for (int x : {rc.left, rc.left + 1, rc.left + 2, rc.left + 3, rc.right - 3, rc.right - 2, rc.right - 1})
                wrong += canvas.At(x, y) != face;
        }
        EXPECT_EQ(wrong, 0) << what << ": pixels other than the face " << Hex(face);
    };
    {
        auto canvas = Snapshot();
        const CRect rc = Tab(0)->GetRect();
        EXPECT_TRUE(OutlineHas(*canvas, rc, MidRow(rc), 6, dark)) << "selected: ControlDark border " << Hex(dark);
        EXPECT_FALSE(OutlineHas(*canvas, rc, MidRow(rc), 6, highlight)) << "no Highlight border without the focus";
        expectBare(*canvas, Tab(1), "idle tab");
        expectBare(*canvas, Tab(2), "context tab");
    }

    PointerTo(Centre(Tab(1)->GetRect()), [&] { return ribbon->GetControlTab()->GetHighlightedItem() == Tab(1); });
    {
        auto canvas = Snapshot();
        const CRect rc = Tab(1)->GetRect();
        EXPECT_TRUE(OutlineHas(*canvas, rc, MidRow(rc), 6, dark)) << "hot: ControlDark border " << Hex(dark);
        // Hot only: the face runs from transparent to ControlDark, so the top stays the row's face.
        EXPECT_COLOR_NEAR(canvas->At(rc.left + 6, rc.top + 4), face, 8) << "hot face near its top";
    }

    PointerAway();
    ribbon->GetControlTab()->SetFocused(TRUE);
    {
        auto canvas = Snapshot();
        const CRect rc = Tab(0)->GetRect();
        EXPECT_TRUE(OutlineHas(*canvas, rc, MidRow(rc), 6, highlight))
            << "selected and focused: Highlight border " << Hex(highlight);
        expectBare(*canvas, Tab(1), "idle tab beside a focused one");
    }
    ribbon->GetControlTab()->SetFocused(FALSE);
}

void RibbonSystemThemeTest::CheckGroups()
{
    MakeSystemRibbon();
    CXTPRibbonGroups* groups = Tab(0)->GetGroups();
    ASSERT_EQ(groups->GetCount(), 3);
    const COLORREF dark = ::GetSysColor(COLOR_BTNSHADOW);
    const CRect second = groups->GetAt(1)->GetRect();
    ASSERT_FALSE(second.IsRectEmpty());
    const POINT inside = {second.left + 4, MidRow(second)};

    auto idle = Snapshot();
    EXPECT_TRUE(OutlineHas(*idle, second, MidRow(second), 3, dark)) << "a group's ControlDark border " << Hex(dark);

    // The pointer on the second group's caption strip, where no control is.
    PointerTo({second.left + 3, second.bottom - 3}, [&] { return ribbon->GetHotGroup() == groups->GetAt(1); });
    auto hot = Snapshot();
    EXPECT_TRUE(OutlineHas(*hot, second, MidRow(second), 3, dark)) << "the hot group's ControlDark border " << Hex(dark);
    // Inside the border the hot group lays "#5FFFFFFF" over the groups area it showed before.
    EXPECT_COLOR_NEAR(hot->At(inside.x, inside.y), UnderWhite(idle->At(inside.x, inside.y), 0x5F / 255.0), 2)
        << "the hot group's light fill";
    const CRect first = groups->GetAt(0)->GetRect();
    EXPECT_EQ(hot->At(first.left + 4, inside.y), idle->At(first.left + 4, inside.y)) << "the other groups stay idle";
}

void RibbonSystemThemeTest::CheckSystemButton()
{
    MakeSystemRibbon(TRUE);
    CXTPControl* button = ribbon->GetSystemButton();
    ASSERT_NE(nullptr, button);
    CRect rc = button->GetRect();
    ASSERT_FALSE(rc.IsRectEmpty());
    if (rc.top < 0)
        rc.OffsetRect(0, -rc.top);
    // Just below the middle of the face, where the glass overlay is nearly clear.
    const POINT face = {rc.CenterPoint().x, rc.CenterPoint().y + 3};
    const COLORREF dark = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);

    auto idle = Snapshot();
    const COLORREF idleFace = idle->At(face.x, face.y);
    const double overlay = WhiteAlpha(dark, idleFace);
    ASSERT_GE(overlay, 0.0);
    ASSERT_LE(overlay, 0.3) << "idle face " << Hex(idleFace) << " is ControlDark " << Hex(dark) << " under the glass";

    ASSERT_TRUE(testsupport::ClickClient(ribbon->GetSafeHwnd(), Centre(button->GetRect())));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return button->IsPopupOpen() != FALSE; }));
    auto open = Snapshot();
    EXPECT_COLOR_NEAR(open->At(face.x, face.y), UnderWhite(highlight, overlay), 3)
        << "the open button's Highlight face under the same glass";

    ASSERT_TRUE(testsupport::PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !button->IsPopupOpen(); }));
}

void RibbonSystemThemeTest::CheckCollapsedGroupAndQuickAccess()
{
    // Narrow enough that the last group collapses to its popup button.
    MakeSystemRibbon(FALSE, 600, 6, 9);
    // (laid out for the narrow width as docking would lay it out)
    ribbon->CalcDockedSize(400, xtpLayoutCommit | xtpLayoutHorz);
    testsupport::PumpPending();
    CXTPRibbonGroup* group = nullptr;
    for (int i = 0; i < Tab(0)->GetGroups()->GetCount() && !group; ++i) {
        if (Tab(0)->GetGroups()->GetAt(i)->IsReduced())
            group = Tab(0)->GetGroups()->GetAt(i);
    }
    ASSERT_NE(nullptr, group) << "a group collapses at this width";
    CXTPControl* button = group->GetControlGroupPopup();
    ASSERT_NE(nullptr, button);
    const CRect rc = button->GetRect();
    ASSERT_FALSE(rc.IsRectEmpty());
    const COLORREF dark = ::GetSysColor(COLOR_BTNSHADOW);
    const POINT inside = {rc.left + 4, MidRow(rc)};

    auto idle = Snapshot();
    EXPECT_TRUE(OutlineHas(*idle, rc, MidRow(rc), 3, dark)) << "the collapsed group's ControlDark border";
    PointerTo(inside, [&] { return button->GetSelectionState() != 0; });
    auto hot = Snapshot();
    EXPECT_TRUE(OutlineHas(*hot, rc, MidRow(rc), 3, dark)) << "hot: the same border";
    EXPECT_COLOR_NEAR(hot->At(inside.x, inside.y), UnderWhite(idle->At(inside.x, inside.y), 0x5F / 255.0), 2)
        << "hot: the light fill";

    // The quick-access customize button's glyph: a bar over a down arrow in the button text
    // colour, with a relief in the highlight colour one pixel lower.
    CXTPControl* customize = ribbon->GetControlQuickAccess();
    ASSERT_NE(nullptr, customize);
    const CRect quick = customize->GetRect();
    ASSERT_FALSE(quick.IsRectEmpty());
    PointerAway();
    auto glyph = Snapshot();
    const int cx = quick.CenterPoint().x;
    const int cy = quick.CenterPoint().y;
    EXPECT_EQ(Hex(glyph->At(cx, cy - 3)), Hex(::GetSysColor(COLOR_BTNTEXT))) << "the bar";
    EXPECT_EQ(Hex(glyph->At(cx, cy - 2)), Hex(::GetSysColor(COLOR_BTNHIGHLIGHT))) << "the bar's relief";
    EXPECT_EQ(Hex(glyph->At(cx, cy + 1)), Hex(::GetSysColor(COLOR_BTNTEXT))) << "the arrow";

    // The collapsed button shows the group's own icon only: a picture for the button's command id
    // (the group's id) is none of the group's.
    CXTPImageManager* images = frame->GetCommandBars()->ResolveImageManager();
    constexpr COLORREF kCommandColour = RGB(200, 10, 10), kOwnColour = RGB(10, 200, 10);
    constexpr UINT kOwnIcon = 31000;
    for (const auto& entry : {std::make_pair(static_cast<UINT>(button->GetID()), kCommandColour),
                              std::make_pair(kOwnIcon, kOwnColour)}) {
        HICON icon = SolidIcon(32, entry.second);
        ASSERT_NE(nullptr, icon);
        ASSERT_TRUE(images->SetIcon(icon, entry.first, 32, 32));
        ::DestroyIcon(icon);
    }
    const POINT iconPoint = {rc.CenterPoint().x, rc.top + 20};
    group->SetIconId(-1);
    EXPECT_NE(Hex(Snapshot()->At(iconPoint.x, iconPoint.y)), Hex(kCommandColour)) << "the command's picture";
    group->SetIconId(static_cast<int>(kOwnIcon));
    EXPECT_EQ(Hex(Snapshot()->At(iconPoint.x, iconPoint.y)), Hex(kOwnColour)) << "the group's icon";
}

TEST_P(RibbonSystemThemeTest, CollapsedGroupButtonAndQuickAccessGlyph)
{
    if (ClassicLookRequested())
        GTEST_SKIP() << "the styled look only";
    ASSERT_TRUE(testsupport::VisualStyleOn());
    CheckCollapsedGroupAndQuickAccess();
}

TEST_P(RibbonSystemThemeTest, ClassicCollapsedGroupButtonAndQuickAccessGlyph)
{
    if (!ClassicLookRequested())
        GTEST_SKIP() << "needs visual styles off (TARNWICK_CLASSIC_LOOK=1)";
    CheckCollapsedGroupAndQuickAccess();
}

TEST_P(RibbonSystemThemeTest, TabsByState)
{
    if (ClassicLookRequested())
        GTEST_SKIP() << "the styled look only";
    ASSERT_TRUE(testsupport::VisualStyleOn());
    CheckTabs();
}

TEST_P(RibbonSystemThemeTest, ClassicTabsByState)
{
    if (!ClassicLookRequested())
        GTEST_SKIP() << "needs visual styles off (TARNWICK_CLASSIC_LOOK=1)";
    CheckTabs();
}

TEST_P(RibbonSystemThemeTest, GroupsAndTheHotGroup)
{
    if (ClassicLookRequested())
        GTEST_SKIP() << "the styled look only";
    ASSERT_TRUE(testsupport::VisualStyleOn());
    CheckGroups();
}

TEST_P(RibbonSystemThemeTest, ClassicGroupsAndTheHotGroup)
{
    if (!ClassicLookRequested())
        GTEST_SKIP() << "needs visual styles off (TARNWICK_CLASSIC_LOOK=1)";
    CheckGroups();
}

TEST_P(RibbonSystemThemeTest, SystemButtonIdleAndOpen)
{
    if (ClassicLookRequested())
        GTEST_SKIP() << "the styled look only";
    ASSERT_TRUE(testsupport::VisualStyleOn());
    CheckSystemButton();
}

TEST_P(RibbonSystemThemeTest, ClassicSystemButtonIdleAndOpen)
{
    if (!ClassicLookRequested())
        GTEST_SKIP() << "needs visual styles off (TARNWICK_CLASSIC_LOOK=1)";
    CheckSystemButton();
}

// What the theme sets and reports without drawing into the bar: the metrics from system colours,
// the option button's fixed size, and a grouping background that never claims the control's face.
TEST_P(RibbonSystemThemeTest, MetricsOptionButtonAndGroupingBackground)
{
    if (ClassicLookRequested())
        GTEST_SKIP() << "the styled look only";
    ASSERT_TRUE(testsupport::VisualStyleOn());
    MakeSystemRibbon();
    EXPECT_EQ(painter->m_clrRibbonFace, ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(painter->m_clrMinimizedFrameEdgeShadow, ::GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(painter->m_clrRecentFileListEdgeHighLight, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(painter->m_clrGroupCaptionText, ::GetSysColor(COLOR_BTNTEXT));
    EXPECT_EQ(painter->m_clrTabSelectedText, ::GetSysColor(COLOR_BTNTEXT));
    EXPECT_EQ(painter->GetGroupSpacing(), 2);
    EXPECT_FALSE(painter->IsFlatFrame());

    DibCanvas canvas(60, 40);
    CDC dc;
    dc.Attach(canvas.DC());
    EXPECT_EQ(CSize(15, 14), painter->DrawGroupOptionButton(nullptr, nullptr, FALSE));
    CXTPRibbonGroup* group = Tab(0)->GetGroups()->GetAt(0);
    group->SetControlsGrouping(TRUE);
    for (int i = 0; i < group->GetCount(); ++i)
        EXPECT_FALSE(painter->DrawControlGroupingBackground(&dc, group->GetAt(i))) << "control " << i;
    dc.Detach();
}

// A tab's figure is drawn for a strip on top, open towards the groups below; on a strip at another
// position it is turned so that its open side faces the client area. The selected tab's outline
// runs along its sides, straight to the open side and rounded into the header side.
TEST_P(RibbonSystemThemeTest, TheTabFigureTurnsWithTheStripsPosition)
{
    if (ClassicLookRequested())
        GTEST_SKIP() << "the styled look only";
    MakeSystemRibbon();
    CXTPRibbonTab* tab = Tab(0);
    ASSERT_TRUE(tab->IsSelected());
    CXTPTabPaintManager* strip = ribbon->GetControlTab()->GetPaintManager();
    ASSERT_NE(nullptr, strip);
    const COLORREF dark = ::GetSysColor(COLOR_BTNSHADOW);
    const int side = 30;    // a square tab: every position keeps its shape
    // A point of the figure as drawn for a strip on top (u across, v from the header side),
    // turned to the position: left mirrors it across the diagonal, bottom flips it, right turns
    // it a quarter clockwise.
    auto turned = [&](int position, int u, int v) -> POINT {
        switch (position) {
        case 1:
            return {v, u};
        case 2:
            return {u, side - 1 - v};
        case 3:
            return {side - 1 - v, u};
        default:
            return {u, v};
        }
    };
    const int old = strip->GetPosition();
    for (int position = 0; position < 4; ++position) {
        SCOPED_TRACE(testing::Message() << "position " << position);
        strip->SetPosition(position);
        tab->SetRect(CRect(0, 0, side, side));
        DibCanvas canvas(side, side);
        CDC dc;
        dc.Attach(canvas.DC());
        painter->DrawRibbonTab(&dc, tab);
        dc.Detach();
        // (the right side of the figure: where its left side falls is the markup's rounding)
        const POINT straight = turned(position, side - 2, side - 3);
        const POINT corner = turned(position, side - 2, 2);
        EXPECT_LE(ChannelDistance(dark, canvas.At(straight.x, straight.y)), 12) << "no straight side to the open side";
        EXPECT_GT(ChannelDistance(dark, canvas.At(corner.x, corner.y)), 12) << "a square corner on the header side";
    }
    strip->SetPosition(old);
    Relayout();
}

// The application menu overlaps the lower part of the round button; the button is drawn again in
// the menu where they overlap, on a ribbon that shows its own caption without painting the frame
// too: the overlap shows the button as the ribbon shows it.
TEST_P(RibbonSystemThemeTest, TheApplicationMenuShowsTheButtonWhereItOverlapsIt)
{
    MakeSystemRibbon(TRUE);
    CXTPControl* button = ribbon->GetSystemButton();
    ASSERT_NE(nullptr, button);
    auto* menu = new CXTPRibbonSystemPopupBar;
    menu->SetCommandBars(frame->GetCommandBars());
    menu->GetControls()->Add(xtpControlButton, ID_RIBBON_SMALL_FIRST + 50);
    static_cast<CXTPControlPopup*>(button)->SetCommandBar(menu);
    menu->InternalRelease();
    ASSERT_FALSE(ribbon->GetFrameHook());
    ASSERT_TRUE(ribbon->IsCaptionVisible());
    ASSERT_TRUE(testsupport::ClickClient(ribbon->GetSafeHwnd(), Centre(button->GetRect())));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return menu->GetSafeHwnd() && menu->IsWindowVisible(); }));
    testsupport::PumpPending();

    // The overlap, in both windows' client coordinates.
    CRect onRibbon = button->GetRect();
    ribbon->ClientToScreen(&onRibbon);
    CRect menuWindow;
    menu->GetWindowRect(&menuWindow);
    CRect overlap;
    ASSERT_TRUE(overlap.IntersectRect(onRibbon, menuWindow)) << "the menu does not overlap the button";
    auto ribbonCanvas = Snapshot();
    auto menuCanvas = testsupport::PrintClient(menu->GetSafeHwnd());
    CPoint ribbonOrigin(0, 0), menuOrigin(0, 0);
    ribbon->ClientToScreen(&ribbonOrigin);
    menu->ClientToScreen(&menuOrigin);
    // The open button's face is Highlight (under the glass overlay's thin white near its middle):
    // the overlap shows about as much of it in the menu as in the ribbon.
    const COLORREF face = ::GetSysColor(COLOR_HIGHLIGHT);
    int onRibbonFace = 0;
    int inMenuFace = 0;
    for (int y = overlap.top; y < overlap.bottom; ++y) {
        for (int x = overlap.left; x < overlap.right; ++x) {
            if (x < menuOrigin.x || y < menuOrigin.y)
                continue;
            onRibbonFace += ChannelDistance(ribbonCanvas->At(x - ribbonOrigin.x, y - ribbonOrigin.y), face) <= 48;
            inMenuFace += ChannelDistance(menuCanvas->At(x - menuOrigin.x, y - menuOrigin.y), face) <= 48;
        }
    }
    ASSERT_GT(onRibbonFace, 20) << "the open button shows too little of its face in the overlap";
    EXPECT_GT(inMenuFace * 2, onRibbonFace) << inMenuFace << " pixels of the face in the menu, " << onRibbonFace
                                            << " on the ribbon";
    CXTPCommandBars::EndAllTracking();
    testsupport::PumpPending();
}

// Each drawing parses its documents, renders them and lets them go: a paint of the whole ribbon
// leaves no markup object alive that was not alive before it (the first paint has made what the
// markup shares between documents), also after a refresh, and paints the same pixels again.
TEST_P(RibbonSystemThemeTest, EachPaintLetsItsDocumentsGo)
{
    MakeSystemRibbon(TRUE);
    auto first = Snapshot();
    const LONG afterFirst = CXTPMarkupObject::GetLiveObjectCount();
    painter->RefreshMetrics();
    const LONG before = CXTPMarkupObject::GetLiveObjectCount();
    EXPECT_EQ(before, afterFirst) << "a refresh let go of markup objects the paint had kept";
    auto second = Snapshot();
    EXPECT_EQ(CXTPMarkupObject::GetLiveObjectCount(), before) << "markup objects a paint kept alive";
    CRect client;
    ribbon->GetClientRect(&client);
    int different = 0;
    for (int y = 0; y < client.Height(); ++y) {
        for (int x = 0; x < client.Width(); ++x)
            different += first->At(x, y) != second->At(x, y);
    }
    EXPECT_EQ(different, 0) << "pixels that differ between two paints";
}

// Theme 5 keeps the image painter; the others get the system theme, made once and kept.
TEST(RibbonSystemThemeMakers, EveryPlainThemeHandsOutTheSystemTheme)
{
    for (int theme : {0, 1, 2, 3, 4, 7, 8, 9}) {
        CXTPPaintManager* paintManager = CreatePaintTheme(theme);
        ASSERT_NE(nullptr, paintManager) << theme;
        paintManager->RefreshMetrics();
        CXTPRibbonPaintManager* ribbonPainter = paintManager->GetRibbonPaintManager();
        EXPECT_NE(nullptr, dynamic_cast<CXTPRibbonSystemTheme*>(ribbonPainter)) << "theme " << theme;
        EXPECT_EQ(ribbonPainter, paintManager->GetRibbonPaintManager()) << "theme " << theme;
        paintManager->InternalRelease();
    }
    CXTPPaintManager* resource = CreatePaintTheme(xtpThemeResource);
    CXTPRibbonPaintManager* imagePainter = resource->GetRibbonPaintManager();
    EXPECT_NE(nullptr, imagePainter);
    EXPECT_EQ(nullptr, dynamic_cast<CXTPRibbonSystemTheme*>(imagePainter));
    resource->InternalRelease();
}

INSTANTIATE_TEST_SUITE_P(CommandBarThemes, RibbonSystemThemeTest, ::testing::Values(0, 7),
                         [](const ::testing::TestParamInfo<int>& info) { return "Theme" + std::to_string(info.param); });

}    // namespace
