// The ribbon painter on a real ribbon: the sample frame with command bars on theme 5 and the ribbon
// test skin (fixtures/ribbonskin), whose flat frames name the image and the frame that each pixel
// came from. States come from real pointer input where the ribbon tracks it (hot tabs, hot groups,
// a collapsed group's button hot); the bar is read back through WM_PRINTCLIENT into a DIB
// and the expected colours are computed from the skin's numbering. Without a style the painter
// draws nothing at all.

#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControlButton.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPFrameSkinHook.h"
#include "toolkit/commandbars/XTPToolBar.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonControls.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/ribbon/XTPRibbonPaintManager.h"
#include "toolkit/ribbon/XTPRibbonPopups.h"
#include "toolkit/ribbon/XTPRibbonTab.h"
#include "toolkit/ribbon/XTPRibbonTheme.h"
#include "toolkit/themes/XTPResourceTheme.h"

#include "barsample/BarSampleFrame.h"
#include "barsample/BarSampleResource.h"
#include "tests/support/DibCanvas.h"
#include "tests/support/GuiSupport.h"
#include "tests/toolkit/ribbon/RibbonSkinSupport.h"
#include "tests/toolkit/ribbon/RibbonTestIcon.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using testsupport::DibCanvas;

namespace {

constexpr COLORREF kPaintWhite = RGB(255, 255, 255);

enum : int {
    ID_PAINT_BUTTON_FIRST = 7000,
};

// Tab indices of the test ribbon.
enum : int {
    kTabHome = 0,      // plain, six groups
    kTabView = 1,      // plain
    kTabDesign = 2,    // context colour 1 (blue; its tab image is tall: 5 frames)
    kTabLayout = 3,    // same run as Design
    kTabFormat = 4,    // context colour 3 (green; its tab image is short: 3 frames)
};

class RibbonPaintGuiTest : public ::testing::Test {
protected:
    void MakeRibbon(BOOL skin, int width = 900, int theme = xtpThemeResource)
    {
        ASSERT_NE(RibbonSkinModule(), nullptr);
        // The style is in the store before the theme reads it.
        m_skin = std::make_unique<RibbonSkinScope>(skin);
        frame = new CBarSampleFrame;
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
        frame->SetWindowPos(nullptr, 0, 0, width, 500, SWP_NOZORDER | SWP_SHOWWINDOW);
        CXTPCommandBars* commandBars = frame->GetCommandBars();
        ASSERT_NE(nullptr, commandBars);
        CXTPPaintManager* paintManager = CreatePaintTheme(theme);
        commandBars->SetPaintManager(paintManager);
        paintManager->InternalRelease();

        ribbon = new CXTPRibbonBar;
        ribbon->SetCommandBars(commandBars);
        int id = ID_PAINT_BUTTON_FIRST;
        CXTPRibbonTab* home = ribbon->AddTab(L"Home", id++);
        // Wide enough groups that a narrow frame collapses them.
        for (const wchar_t* caption : {L"One", L"Two", L"Three", L"Four", L"Five", L"Six"}) {
            CXTPRibbonGroup* group = home->GetGroups()->Add(caption, id++);
            for (int i = 0; i < 9; ++i)
                ASSERT_NE(nullptr, group->Add(xtpControlButton, id++, L"A button with a long caption"));
        }
        // One group of one button on each other tab.
        const struct {
            const wchar_t* caption;
            int contextColor;
            const wchar_t* contextCaption;
        } others[] = {{L"View", 0, L""}, {L"Design", 1, L"Tools"}, {L"Layout", 1, L"Tools"}, {L"Format", 3, L"Picture"}};
        for (const auto& other : others) {
            CXTPRibbonTab* tab = ribbon->AddTab(other.caption, id++);
            tab->SetContextTab(other.contextColor, other.contextCaption);
            CXTPRibbonGroup* group = tab->GetGroups()->Add(L"Group", id++);
            ASSERT_NE(nullptr, group->Add(xtpControlButton, id++, L"B"));
        }

        // The ribbon's own window across the frame's top, laid out as docking would lay it out.
        CRect client;
        frame->GetClientRect(&client);
        ASSERT_TRUE(static_cast<CXTPCommandBar*>(ribbon)->CreateBarWindow(frame, CRect(0, 0, client.Width(), 200), 100));
        Layout(client.Width());
        ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
        painter = ribbon->GetOwnerPaintManager();
        ASSERT_NE(nullptr, painter);
        PointerAway();
    }
    void TearDown() override
    {
        testsupport::ReleaseHeldButtons();
        if (ribbon)
            ribbon->InternalRelease();
        if (frame && ::IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
        frame = nullptr;
        ribbon = nullptr;
        testsupport::PumpPending();
        m_skin.reset();
    }

    // The ribbon laid out for a width, its window sized to what the layout answers.
    void Layout(int width)
    {
        const CSize size = ribbon->CalcDockedSize(width, xtpLayoutCommit | xtpLayoutHorz);
        ribbon->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        ribbon->UpdateWindow();
        testsupport::PumpPending();
    }
    // The pointer off the frame, and nothing of the ribbon hot.
    void PointerAway()
    {
        CRect window;
        frame->GetWindowRect(&window);
        ASSERT_TRUE(testsupport::MovePointerTo({window.right + 40, window.bottom + 40}));
        ASSERT_TRUE(testsupport::PumpUntil([&] {
            return !ribbon->GetControlTab()->GetHighlightedItem() && !ribbon->GetHotGroup();
        }));
    }
    // The pointer on a point of the bar, until the bar shows it has seen it there. On a loaded
    // machine the pointer has stood on the point with the bar never told of a move there (Wine
    // echoes each move back through the X server, and an echo taken late moves the pointer back to
    // where it was; the support then puts it on the point with SetCursorPos). So a bar that has
    // not reacted gets the move again, by a neighbouring pixel (Wine drops a move to where the
    // pointer is) and back.
    void PointerTo(POINT client, const std::function<bool()>& until)
    {
        const HWND bar = ribbon->GetSafeHwnd();
        ASSERT_TRUE(testsupport::MovePointerToClient(bar, client));
        for (int delivery = 0; delivery < 5 && !testsupport::PumpUntil(until, 4000); ++delivery) {
            ASSERT_TRUE(testsupport::MovePointerToClient(bar, {client.x > 0 ? client.x - 1 : client.x + 1, client.y}));
            ASSERT_TRUE(testsupport::MovePointerToClient(bar, client));
        }
        ASSERT_TRUE(until());
    }
    // The bar as it paints itself.
    std::unique_ptr<DibCanvas> Snapshot() { return testsupport::PrintClient(ribbon->GetSafeHwnd()); }
    CXTPRibbonTab* Tab(int index) const { return ribbon->GetTab(index); }
    // A pixel of a tab's face clear of its caption.
    static POINT TabFacePoint(CXTPRibbonTab* tab)
    {
        const CRect rc = tab->GetRect();
        return {rc.left + 2, rc.top + 3};
    }
    static POINT Centre(const CRect& rc) { return {rc.CenterPoint().x, rc.CenterPoint().y}; }
    void SelectByClick(int index)
    {
        ASSERT_TRUE(testsupport::ClickClient(ribbon->GetSafeHwnd(), Centre(Tab(index)->GetRect())));
        ASSERT_TRUE(testsupport::PumpUntil([&] { return ribbon->GetSelectedTab() == Tab(index); }));
    }

    std::unique_ptr<RibbonSkinScope> m_skin;
    CBarSampleFrame* frame = nullptr;
    CXTPRibbonBar* ribbon = nullptr;               // one reference, released by TearDown
    CXTPRibbonPaintManager* painter = nullptr;     // not owned: the theme's
};

TEST_F(RibbonPaintGuiTest, TabFacesFollowSelectionHotTrackingAndFocus)
{
    MakeRibbon(TRUE);
    ASSERT_EQ(ribbon->GetSelectedTab(), Tab(kTabHome));
    const COLORREF tab3 = RibbonSkinColor(kSkinTab, 3);
    {
        auto canvas = Snapshot();
        POINT p = TabFacePoint(Tab(kTabHome));
        EXPECT_EQ(canvas->At(p.x, p.y), tab3) << "selected";
        p = TabFacePoint(Tab(kTabView));
        EXPECT_EQ(canvas->At(p.x, p.y), kSkinRibbonFace) << "neither selected nor hot: only the tab row's face";
        p = TabFacePoint(Tab(kTabDesign));
        EXPECT_EQ(canvas->At(p.x + 2, p.y), RibbonSkinColor(kSkinContextBlueBackground, 0)) << "context background";
        // The first and the last tab of the context run are set off by the separator.
        const CRect design = Tab(kTabDesign)->GetRect();
        const CRect layout = Tab(kTabLayout)->GetRect();
        EXPECT_EQ(canvas->At(design.left, design.top + 5), RibbonSkinColor(kSkinContextTabSeparator, 0));
        EXPECT_EQ(canvas->At(layout.right - 1, layout.top + 5), RibbonSkinColor(kSkinContextTabSeparator, 0));
    }

    PointerTo(Centre(Tab(kTabView)->GetRect()), [&] { return ribbon->GetControlTab()->GetHighlightedItem() == Tab(kTabView); });
    {
        auto canvas = Snapshot();
        POINT p = TabFacePoint(Tab(kTabView));
        EXPECT_EQ(canvas->At(p.x, p.y), RibbonSkinColor(kSkinTab, 1)) << "hot";
        p = TabFacePoint(Tab(kTabHome));
        EXPECT_EQ(canvas->At(p.x, p.y), tab3) << "still selected";
    }

    PointerTo(Centre(Tab(kTabHome)->GetRect()), [&] { return ribbon->GetControlTab()->GetHighlightedItem() == Tab(kTabHome); });
    {
        auto canvas = Snapshot();
        const POINT p = TabFacePoint(Tab(kTabHome));
        EXPECT_EQ(canvas->At(p.x, p.y), RibbonSkinColor(kSkinTab, 4)) << "selected and hot";
    }

    PointerAway();
    ribbon->GetControlTab()->SetFocused(TRUE);
    {
        auto canvas = Snapshot();
        const POINT p = TabFacePoint(Tab(kTabHome));
        EXPECT_EQ(canvas->At(p.x, p.y), RibbonSkinColor(kSkinTab, 5)) << "selected and focused";
    }
    ribbon->GetControlTab()->SetFocused(FALSE);
}

TEST_F(RibbonPaintGuiTest, ContextTabsByTheHeightOfTheirImage)
{
    MakeRibbon(TRUE);
    // A tall context image: selected and hot hands over to the plain tab's focused frame; selected
    // alone shows the context image's selected frame.
    SelectByClick(kTabDesign);
    // (a click leaves no hot tab until the pointer moves again)
    PointerTo(TabFacePoint(Tab(kTabDesign)), [&] { return ribbon->GetControlTab()->GetHighlightedItem() == Tab(kTabDesign); });
    {
        auto canvas = Snapshot();
        const POINT p = TabFacePoint(Tab(kTabDesign));
        EXPECT_EQ(canvas->At(p.x, p.y), RibbonSkinColor(kSkinTab, 5)) << "selected under the pointer";
    }
    PointerAway();
    {
        auto canvas = Snapshot();
        POINT p = TabFacePoint(Tab(kTabDesign));
        EXPECT_EQ(canvas->At(p.x, p.y), RibbonSkinColor(kSkinContextBlueTab, 3)) << "selected";
        // The groups of a context tab: its own client image for the area, and the colour's group
        // client image over the whole group, caption strip included.
        CXTPRibbonGroup* group = Tab(kTabDesign)->GetGroups()->GetAt(0);
        const CRect g = group->GetRect();
        EXPECT_EQ(canvas->At(g.left + 2, g.top + 2), RibbonSkinColor(kSkinContextBlueGroupClient, 0));
        EXPECT_EQ(canvas->At(g.left + 2, g.bottom - 2), RibbonSkinColor(kSkinContextBlueGroupClient, 0));
        const CRect area = ribbon->GetGroupsRect();
        EXPECT_EQ(canvas->At(area.right - 3, area.bottom - 3), RibbonSkinColor(kSkinContextBlueClient, 0));
        // A hot tab of the same run.
        p = TabFacePoint(Tab(kTabLayout));
        EXPECT_EQ(canvas->At(p.x + 2, p.y), RibbonSkinColor(kSkinContextBlueBackground, 0));
    }
    PointerTo(Centre(Tab(kTabLayout)->GetRect()), [&] { return ribbon->GetControlTab()->GetHighlightedItem() == Tab(kTabLayout); });
    {
        auto canvas = Snapshot();
        const POINT p = TabFacePoint(Tab(kTabLayout));
        EXPECT_EQ(canvas->At(p.x + 2, p.y), RibbonSkinColor(kSkinContextBlueTab, 1)) << "hot";
    }

    // A short context image has 3 frames: selected 1 whether hot or not.
    SelectByClick(kTabFormat);
    {
        auto canvas = Snapshot();
        const POINT p = TabFacePoint(Tab(kTabFormat));
        EXPECT_EQ(canvas->At(p.x, p.y), RibbonSkinColor(kSkinContextGreenTab, 1));
    }
}

TEST_F(RibbonPaintGuiTest, ContextHeadersShowTheirColoursImage)
{
    MakeRibbon(TRUE);
    CXTPRibbonTabContextHeaders* headers = ribbon->GetContextHeaders();
    ASSERT_EQ(headers->GetCount(), 2) << "Design and Layout share one header, Format has its own";
    auto canvas = Snapshot();
    const struct {
        int index;
        COLORREF expected;
    } rows[] = {{0, RibbonSkinColor(kSkinContextBlueHeader, 0)}, {1, RibbonSkinColor(kSkinContextGreenHeader, 0)}};
    for (const auto& row : rows) {
        const CRect rc = headers->GetAt(row.index)->m_rcRect;
        ASSERT_FALSE(rc.IsRectEmpty());
        // Left of where the text starts (6 pixels in) and along the bottom row.
        EXPECT_EQ(canvas->At(rc.left + 2, rc.top + (rc.Height() / 2)), row.expected) << row.index;
        EXPECT_EQ(canvas->At(rc.right - 1, rc.bottom - 1), row.expected) << row.index;
    }
}

TEST_F(RibbonPaintGuiTest, GroupsTheHotGroupAndTheBarBackground)
{
    MakeRibbon(TRUE);
    CXTPRibbonGroups* groups = Tab(kTabHome)->GetGroups();
    ASSERT_EQ(groups->GetCount(), 6);
    const int caption = painter->GetGroupCaptionHeight();
    auto expectGroup = [&](DibCanvas& canvas, int index, int frame) {
        const CRect g = groups->GetAt(index)->GetRect();
        EXPECT_EQ(canvas.At(g.left + 2, g.top + 2), RibbonSkinColor(kSkinGroupClient, frame)) << "client of " << index;
        EXPECT_EQ(canvas.At(g.left + 2, g.bottom - caption + 2), RibbonSkinColor(kSkinGroupCaption, frame))
            << "caption strip of " << index;
        EXPECT_EQ(canvas.At(g.right, g.top + 4), RibbonSkinColor(kSkinGroupSeparator, 0)) << "separator after " << index;
    };
    {
        auto canvas = Snapshot();
        for (int i = 0; i < 3; ++i)
            expectGroup(*canvas, i, 0);
        // The groups area behind and between the groups, and the tab row's face.
        const CRect area = ribbon->GetGroupsRect();
        EXPECT_EQ(canvas->At(area.right - 3, area.bottom - 3), RibbonSkinColor(kSkinGroups, 0));
        const CRect strip = ribbon->GetTabControlRect();
        EXPECT_EQ(canvas->At(strip.right - 3, strip.top + 3), kSkinRibbonFace);
    }

    // The pointer on the second group's caption strip, where no control is.
    const CRect second = groups->GetAt(1)->GetRect();
    PointerTo({second.left + 3, second.bottom - 3}, [&] { return ribbon->GetHotGroup() == groups->GetAt(1); });
    {
        auto canvas = Snapshot();
        expectGroup(*canvas, 0, 0);
        expectGroup(*canvas, 1, 1);
        expectGroup(*canvas, 2, 0);
    }
}

// The hot group follows the pointer only where no control of the bar is hot: the pointer moving on
// from a group's empty strip onto one of its controls leaves the group hot.
TEST_F(RibbonPaintGuiTest, TheHotGroupStaysWhileOneOfItsControlsIsHot)
{
    MakeRibbon(TRUE);
    CXTPRibbonGroup* group = Tab(kTabHome)->GetGroups()->GetAt(1);
    const CRect rect = group->GetRect();
    PointerTo({rect.left + 3, rect.bottom - 3}, [&] { return ribbon->GetHotGroup() == group; });
    CXTPControl* control = group->GetAt(0);
    ASSERT_TRUE(control->IsVisible());
    PointerTo(Centre(control->GetRect()), [&] { return ribbon->GetHotIndex() == control->GetIndex(); });
    // (a further move over the control, as the pointer resting there gives)
    PointerTo({control->GetRect().CenterPoint().x + 1, control->GetRect().CenterPoint().y},
              [&] { return ribbon->GetHotIndex() == control->GetIndex(); });
    testsupport::PumpPending();
    EXPECT_EQ(group, ribbon->GetHotGroup()) << "the hot control cleared its group's highlight";
}

TEST_F(RibbonPaintGuiTest, MinimisedRibbonClosesWithItsEdgeLines)
{
    MakeRibbon(TRUE);
    ribbon->SetMinimized(TRUE);
    CRect client;
    ribbon->GetClientRect(&client);
    Layout(client.Width());
    auto canvas = Snapshot();
    const int bottom = canvas->Height() - 1;
    EXPECT_EQ(canvas->At(canvas->Width() / 2, bottom), kSkinMinimizedEdgeHighLight);
    EXPECT_EQ(canvas->At(canvas->Width() / 2, bottom - 1), kSkinMinimizedEdgeShadow);
    // No selected face on a minimised ribbon: the selected tab shows the row's face only.
    const POINT p = TabFacePoint(Tab(kTabHome));
    EXPECT_EQ(canvas->At(p.x, p.y), kSkinRibbonFace);
}

// The quick-access toolbar below the ribbon sits on its frame image; the bar then needs no edge
// lines even when minimised.
TEST_F(RibbonPaintGuiTest, QuickAccessBelowSitsOnItsFrame)
{
    MakeRibbon(TRUE);
    ribbon->SetQuickAccessBelow(TRUE);
    ribbon->SetMinimized(TRUE);
    CRect client;
    ribbon->GetClientRect(&client);
    Layout(client.Width());
    const CRect quick = ribbon->GetQuickAccessRect();
    ASSERT_FALSE(quick.IsRectEmpty());
    auto canvas = Snapshot();
    EXPECT_EQ(canvas->At(quick.right - 2, quick.top + 1), RibbonSkinColor(kSkinQuickAccessFrame, 0));
    EXPECT_EQ(canvas->At(quick.right - 2, quick.bottom - 2), RibbonSkinColor(kSkinQuickAccessFrame, 0));
    const int bottom = canvas->Height() - 1;
    EXPECT_NE(canvas->At(canvas->Width() - 2, bottom), kSkinMinimizedEdgeHighLight);
}

TEST_F(RibbonPaintGuiTest, CollapsedGroupButtonNormalAndHot)
{
    // Narrow the frame until the last group of Home collapses into its button.
    MakeRibbon(TRUE);
    CXTPRibbonGroup* last = Tab(kTabHome)->GetGroups()->GetAt(5);
    for (int width = 880; width >= 300 && !last->IsReduced(); width -= 20)
        Layout(width);
    ASSERT_TRUE(last->IsReduced()) << "no width collapsed the last group";
    CXTPControl* button = last->GetControlGroupPopup();
    ASSERT_NE(nullptr, button);
    const CRect rc = button->GetRect();
    ASSERT_FALSE(rc.IsRectEmpty());
    const POINT face = {rc.left + 2, rc.top + 2};
    {
        auto canvas = Snapshot();
        EXPECT_EQ(canvas->At(face.x, face.y), RibbonSkinColor(kSkinGroupButton, 0)) << "normal";
        // A collapsed group draws no group images of its own.
        EXPECT_NE(canvas->At(face.x, face.y), RibbonSkinColor(kSkinGroupClient, 0));
    }
    PointerTo(Centre(rc), [&] { return button->GetSelectionState() != 0; });
    {
        auto canvas = Snapshot();
        EXPECT_EQ(canvas->At(face.x, face.y), RibbonSkinColor(kSkinGroupButton, 1)) << "hot";
    }
    // (The open state, frame 2, is a row of the rules tests: a collapsed group opens no popup
    // toolbar here yet.)
}

// A collapsed group of a context tab opens as a popup whose copy of the group draws as the
// group does on the ribbon: with its tab's context images (the copy belongs to the tab's groups).
// The tab may go while the popup shows; the copy then draws without a tab, never from it.
TEST_F(RibbonPaintGuiTest, ACollapsedContextGroupsPopupDrawsItsTabsImages)
{
    MakeRibbon(TRUE);
    CXTPRibbonGroup* group = Tab(kTabDesign)->GetGroups()->GetAt(0);
    // (so many that even as icons in columns of three they are wider than the narrowest ribbon)
    for (int i = 0; i < 40; ++i)
        ASSERT_NE(nullptr, group->Add(xtpControlButton, ID_PAINT_BUTTON_FIRST + 800 + i, L"A button with a long caption"));
    SelectByClick(kTabDesign);
    for (int width = 880; width >= 200 && !group->IsReduced(); width -= 20)
        Layout(width);
    ASSERT_TRUE(group->IsReduced()) << "no width collapsed the group";
    CXTPRibbonGroupControlPopup* button = group->GetControlGroupPopup();
    ASSERT_TRUE(testsupport::ClickClient(ribbon->GetSafeHwnd(), Centre(button->GetRect())));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return button->GetSubBar() && button->GetSubBar()->IsTrackingMode(); }))
        << "the group's popup did not open";
    auto* popup = dynamic_cast<CXTPRibbonGroupPopupToolBar*>(button->GetSubBar());
    ASSERT_NE(nullptr, popup);
    CXTPReferenceHold<CXTPCommandBar> holdPopup(popup);
    EXPECT_EQ(Tab(kTabDesign), popup->GetGroup()->GetRibbonTab());
    const CRect copy = popup->GetGroup()->GetRect();
    {
        auto canvas = testsupport::PrintClient(popup->GetSafeHwnd());
        EXPECT_EQ(canvas->At(copy.left + 2, copy.top + 2), RibbonSkinColor(kSkinContextBlueGroupClient, 0))
            << "the copy drew the plain group client";
    }
    // The tab goes (its removal ends the tracking; the popup is held here): the copy then draws
    // without a tab, never from the freed one (read under the heap check).
    Tab(kTabDesign)->Remove();
    ASSERT_NE(nullptr, popup->GetGroup());
    EXPECT_EQ(nullptr, popup->GetGroup()->GetRibbonTab());
    {
        DibCanvas canvas(copy.right + 4, copy.bottom + 4);
        CanvasDC dc(canvas);
        popup->GetGroup()->Draw(dc.get(), CRect(0, 0, canvas.Width(), canvas.Height()));
        EXPECT_EQ(canvas.At(copy.left + 2, copy.top + 2), RibbonSkinColor(kSkinGroupClient, 0));
    }
    CXTPCommandBars::EndAllTracking();
    testsupport::PumpPending();
}

// Bug: a copy of a group's button on the quick-access toolbar was never drawn (the bar passed over
// every group button, its group draws its own), and drew only its background image when it was.
// It shows the group's icon and caption as the button does in the groups (only its background
// image is the toolbar's): without a style, which has no image for it, the icon still shows.
TEST_F(RibbonPaintGuiTest, Bug_AGroupButtonOnTheQuickAccessToolbarShowsItsGroupsIcon)
{
    MakeRibbon(FALSE);
    CXTPRibbonGroup* last = Tab(kTabHome)->GetGroups()->GetAt(5);
    constexpr COLORREF kGroupColour = RGB(10, 200, 10);
    constexpr int kGroupIcon = ID_PAINT_BUTTON_FIRST + 611;
    HICON icon = SolidIcon(32, kGroupColour);
    ASSERT_NE(nullptr, icon);
    ASSERT_TRUE(frame->GetCommandBars()->ResolveImageManager()->SetIcon(icon, kGroupIcon, 32, 32));
    ::DestroyIcon(icon);
    last->SetIconId(kGroupIcon);
    CXTPControl* copy = ribbon->AddQuickAccessCopy(last->GetControlGroupPopup());
    ASSERT_NE(nullptr, copy);
    CRect client;
    ribbon->GetClientRect(&client);
    Layout(client.Width());
    ASSERT_TRUE(copy->IsVisible());
    const CRect rc = copy->GetRect();
    ASSERT_FALSE(rc.IsRectEmpty());
    auto canvas = Snapshot();
    int iconPixels = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            iconPixels += canvas->At(x, y) == kGroupColour;
    EXPECT_GT(iconPixels, 0) << "the button on the toolbar drew nothing of its group";
}

// A collapsed group's button shows the group's own icon: none while the group has no icon id, even
// where the image manager holds a picture for the button's command id; a small one 9 pixels down on
// its plate.
TEST_F(RibbonPaintGuiTest, CollapsedGroupButtonShowsTheGroupsOwnIcon)
{
    MakeRibbon(TRUE);
    CXTPRibbonGroup* last = Tab(kTabHome)->GetGroups()->GetAt(5);
    for (int width = 880; width >= 300 && !last->IsReduced(); width -= 20)
        Layout(width);
    ASSERT_TRUE(last->IsReduced()) << "no width collapsed the last group";
    CXTPControl* button = last->GetControlGroupPopup();
    ASSERT_NE(nullptr, button);
    CXTPImageManager* images = frame->GetCommandBars()->ResolveImageManager();
    constexpr COLORREF kCommandColour = RGB(200, 10, 10), kGroupColour = RGB(10, 200, 10), kSmallColour = RGB(10, 10, 200);
    constexpr int kGroupIcon = ID_PAINT_BUTTON_FIRST + 601, kSmallIcon = ID_PAINT_BUTTON_FIRST + 602;
    const struct {
        UINT id;
        int side;
        COLORREF colour;
    } icons[] = {{static_cast<UINT>(button->GetID()), 32, kCommandColour}, {kGroupIcon, 32, kGroupColour},
                 {kSmallIcon, 16, kSmallColour}};
    for (const auto& entry : icons) {
        HICON icon = SolidIcon(entry.side, entry.colour);
        ASSERT_NE(nullptr, icon);
        ASSERT_TRUE(images->SetIcon(icon, entry.id, entry.side, entry.side));
        ::DestroyIcon(icon);
    }
    const CRect rc = button->GetRect();
    ASSERT_FALSE(rc.IsRectEmpty());
    const int x = rc.CenterPoint().x;

    const struct {
        int groupIconId;
        int y;              // offset from the button's top
        COLORREF expected;
        const char* what;
    } rows[] = {
        {-1, 20, RibbonSkinColor(kSkinGroupButton, 0), "no icon of its own: the button's face"},
        {kGroupIcon, 20, kGroupColour, "the group's 32-pixel icon"},
        {kGroupIcon, 4, kGroupColour, "a large icon starts 4 pixels down"},
        {kSmallIcon, 9, kSmallColour, "a small icon starts 9 pixels down"},
        {kSmallIcon, 8, RibbonSkinColor(kSkinGroupButton, 0), "above the small icon: the button's face"},
    };
    for (const auto& row : rows) {
        last->SetIconId(row.groupIconId);
        auto canvas = Snapshot();
        EXPECT_EQ(canvas->At(x, rc.top + row.y), row.expected) << row.what;
        EXPECT_NE(canvas->At(x, rc.top + 20), kCommandColour) << row.what << ": the command's picture";
    }
}

TEST_F(RibbonPaintGuiTest, FileStyleSystemButtonByState)
{
    MakeRibbon(TRUE);
    CXTPControl* button = ribbon->AddSystemButton(ID_PAINT_BUTTON_FIRST + 500);
    ASSERT_NE(nullptr, button);
    button->SetCaption(L"File");
    button->SetStyle(xtpButtonCaption);    // a button style: the file button, not the round one
    CRect client;
    ribbon->GetClientRect(&client);
    Layout(client.Width());
    const CRect rc = button->GetRect();
    ASSERT_FALSE(rc.IsRectEmpty());
    const POINT face = {rc.left + 1, rc.top + 1};
    {
        auto canvas = Snapshot();
        EXPECT_EQ(canvas->At(face.x, face.y), RibbonSkinColor(kSkinFileButton, 0)) << "normal";
    }
    PointerTo(Centre(rc), [&] { return button->GetSelectionState() != 0; });
    {
        auto canvas = Snapshot();
        EXPECT_EQ(canvas->At(face.x, face.y), RibbonSkinColor(kSkinFileButton, 1)) << "hot";
    }
}

// Grouped controls draw the piece of their run: a run ends before a control that begins a group.
TEST_F(RibbonPaintGuiTest, GroupedControlsDrawTheirRunsPieces)
{
    MakeRibbon(TRUE);
    CXTPRibbonGroup* grouping = Tab(kTabView)->GetGroups()->Add(L"Font", ID_PAINT_BUTTON_FIRST + 600);
    grouping->SetControlsGrouping(TRUE);
    CXTPControl* controls[3] = {};
    for (int i = 0; i < 3; ++i) {
        controls[i] = grouping->Add(xtpControlButton, ID_PAINT_BUTTON_FIRST + 601 + i, L"G");
        ASSERT_NE(nullptr, controls[i]);
    }
    controls[2]->SetBeginGroup(TRUE);
    // The option button that follows the group's controls on the bar ends the last run as the
    // group's end does: it is none of the run.
    grouping->ShowOptionButton(TRUE);
    ribbon->SetSelectedTab(Tab(kTabView));
    CRect client;
    ribbon->GetClientRect(&client);
    Layout(client.Width());
    ASSERT_TRUE(grouping->GetControlGroupOption()->IsVisible());
    const struct {
        int index;
        int image;
    } rows[] = {{0, kSkinGroupingLeft}, {1, kSkinGroupingRight}, {2, kSkinGroupingSingle}};
    for (const auto& row : rows) {
        CXTPControl* control = controls[row.index];
        const CRect rc = control->GetRect();
        ASSERT_FALSE(rc.IsRectEmpty()) << row.index;
        DibCanvas canvas(client.Width(), client.Height());
        CDC dc;
        dc.Attach(canvas.DC());
        painter->DrawControlGroupingBackground(&dc, control);
        dc.Detach();
        EXPECT_EQ(canvas.At(rc.left + 1, rc.top + 1), RibbonSkinColor(row.image, 0)) << row.index;
    }
    // A control of a group that does not group its controls gets no piece.
    CXTPControl* plain = Tab(kTabView)->GetGroups()->GetAt(0)->GetAt(0);
    DibCanvas canvas(client.Width(), client.Height());
    CDC dc;
    dc.Attach(canvas.DC());
    painter->DrawControlGroupingBackground(&dc, plain);
    dc.Detach();
    EXPECT_EQ(canvas.Count(kPaintWhite), client.Width() * client.Height());
}

// When the bar paints, every control of a grouping group is offered to the ribbon painter first: its
// piece of the run is its face under theme 5 and under theme 6, which draw no face of their own
// over it. A split button draws its own grouped pieces.
TEST_F(RibbonPaintGuiTest, GroupedControlsKeepTheirRunsPiecesWhenTheBarPaints)
{
    for (const int theme : {static_cast<int>(xtpThemeResource), static_cast<int>(xtpThemeRibbon)}) {
        SCOPED_TRACE(testing::Message() << "theme " << theme);
        MakeRibbon(TRUE, 900, theme);
        CXTPRibbonGroup* grouping = Tab(kTabView)->GetGroups()->Add(L"Font", ID_PAINT_BUTTON_FIRST + 600);
        grouping->SetControlsGrouping(TRUE);
        CXTPControl* controls[3] = {};
        for (int i = 0; i < 3; ++i) {
            controls[i] = grouping->Add(xtpControlButton, ID_PAINT_BUTTON_FIRST + 601 + i, L"G");
            ASSERT_NE(nullptr, controls[i]);
        }
        controls[2]->SetBeginGroup(TRUE);
        ribbon->SetSelectedTab(Tab(kTabView));
        CRect client;
        ribbon->GetClientRect(&client);
        Layout(client.Width());
        auto canvas = Snapshot();
        const struct {
            int index;
            int image;
        } rows[] = {{0, kSkinGroupingLeft}, {1, kSkinGroupingRight}, {2, kSkinGroupingSingle}};
        for (const auto& row : rows) {
            const CRect rc = controls[row.index]->GetRect();
            ASSERT_FALSE(rc.IsRectEmpty()) << row.index;
            EXPECT_EQ(canvas->At(rc.left + 1, rc.top + 1), RibbonSkinColor(row.image, 0)) << row.index;
        }
        TearDown();
    }
}

// A control sits on glass where its rectangle meets the glass caption of its ribbon, or anywhere on
// a bar docked at the top of a skinned frame composed on glass; its caption then takes the glass
// road of the text drawing.
TEST_F(RibbonPaintGuiTest, ControlsOnAGlassCaptionAreOnGlass)
{
    MakeRibbon(TRUE);
    auto* hook = new CXTPFrameSkinHook(frame, frame->GetCommandBars());
    ribbon->SetFrameHook(hook);    // owned by the ribbon from here on
    CXTPControl* command = ribbon->GetQuickAccessControls()->Add(xtpControlButton, ID_PAINT_BUTTON_FIRST + 700);
    ASSERT_NE(nullptr, command);
    CRect client;
    ribbon->GetClientRect(&client);
    Layout(client.Width());
    CXTPControl* inGroup = Tab(kTabHome)->GetGroups()->GetAt(0)->GetAt(0);
    ASSERT_FALSE(IsRectOnGlass(ribbon, ribbon->GetCaptionRect()));
    EXPECT_FALSE(command->IsOnGlass()) << "no desktop composition";

    hook->SetDwmEnabled(TRUE);
    EXPECT_TRUE(command->IsOnGlass()) << "a quick-access command in the caption";
    EXPECT_FALSE(inGroup->IsOnGlass()) << "a control of a group";
    auto* loose = new CXTPControlButton;
    EXPECT_FALSE(loose->IsOnGlass()) << "a control without a bar";
    loose->InternalRelease();

    // A toolbar at the top of a frame whose command bars skin it on glass.
    CXTPCommandBars* commandBars = frame->GetCommandBars();
    CXTPToolBar* top = commandBars->CreateToolBar(L"Top", xtpBarTop);
    ASSERT_NE(nullptr, top);
    CXTPControl* onTop = top->GetControls()->Add(xtpControlButton, ID_PAINT_BUTTON_FIRST + 701);
    auto* frameHook = new CXTPFrameSkinHook(frame, commandBars);
    commandBars->SetFrameHook(frameHook);    // owned by the command bars
    frameHook->SetSkinEnabled(TRUE);
    frameHook->SetActive(TRUE);
    EXPECT_FALSE(onTop->IsOnGlass()) << "the frame is not composed on glass";
    frameHook->SetDwmEnabled(TRUE);
    EXPECT_TRUE(onTop->IsOnGlass());
    commandBars->SetFrameHook(nullptr);
    hook->SetDwmEnabled(FALSE);
}

// The alpha byte of a canvas pixel (the canvas reads RGB only).
BYTE RibbonPaintAlphaAt(DibCanvas& canvas, int x, int y)
{
    ::GdiFlush();
    DIBSECTION section = {};
    if (!::GetObjectW(::GetCurrentObject(canvas.DC(), OBJ_BITMAP), sizeof(section), &section) || !section.dsBm.bmBits)
        return 0;
    const auto* bits = static_cast<const DWORD*>(section.dsBm.bmBits);
    return static_cast<BYTE>(bits[y * canvas.Width() + x] >> 24);
}

// Theme 6 draws a piece on glass where the control is on glass by the control's own rule: an edit
// on a toolbar at the top of a frame skinned on glass makes its field opaque. The ribbon's own
// rule for a rectangle of its bar is its glass caption, without the tab row that the flat frame
// adds for the ribbon painter.
TEST_F(RibbonPaintGuiTest, ThemeSixTakesGlassFromTheControlsRule)
{
    MakeRibbon(TRUE, 900, xtpThemeRibbon);
    CXTPCommandBars* commandBars = frame->GetCommandBars();
    CXTPToolBar* top = commandBars->CreateToolBar(L"Top", xtpBarTop);
    ASSERT_NE(nullptr, top);
    CXTPControl* edit = top->GetControls()->Add(xtpControlEdit, ID_PAINT_BUTTON_FIRST + 710);
    ASSERT_NE(nullptr, edit);
    edit->SetWidth(120);
    frame->RecalcLayout();
    auto* frameHook = new CXTPFrameSkinHook(frame, commandBars);
    commandBars->SetFrameHook(frameHook);    // owned by the command bars
    frameHook->SetSkinEnabled(TRUE);
    frameHook->SetActive(TRUE);
    frameHook->SetDwmEnabled(TRUE);
    ASSERT_TRUE(edit->IsOnGlass());
    const CRect rc = edit->GetRect();
    ASSERT_FALSE(rc.IsRectEmpty());
    {
        DibCanvas canvas(rc.right + 4, rc.bottom + 4);
        CDC dc;
        dc.Attach(canvas.DC());
        top->ResolvePaintManager()->DrawControlEdit(&dc, edit, TRUE);
        dc.Detach();
        EXPECT_EQ(0xFF, RibbonPaintAlphaAt(canvas, rc.right - 10, rc.CenterPoint().y)) << "the field is not opaque";
    }
    commandBars->SetFrameHook(nullptr);

    auto* hook = new CXTPFrameSkinHook(frame, commandBars);
    ribbon->SetFrameHook(hook);    // owned by the ribbon from here on
    CRect client;
    ribbon->GetClientRect(&client);
    Layout(client.Width());
    hook->SetDwmEnabled(TRUE);
    ASSERT_TRUE(painter->IsFlatFrame());
    const CRect caption = ribbon->GetCaptionRect();
    const CRect tabRow = ribbon->GetTabControlRect();
    ASSERT_GE(tabRow.top, caption.bottom);
    EXPECT_TRUE(CXTPRibbonTheme::IsPopupBarRectOnGlass(ribbon, CRect(10, caption.top, 20, caption.top + 4)));
    EXPECT_FALSE(CXTPRibbonTheme::IsPopupBarRectOnGlass(ribbon, CRect(10, tabRow.top + 2, 20, tabRow.top + 6)))
        << "the tab row of a flat frame counted as glass";
    hook->SetDwmEnabled(FALSE);
}

// The round application button: its image at its natural size, centred, frame by state. The
// button's 32-pixel icon is fully transparent, so the image shows where the icon goes.
TEST_F(RibbonPaintGuiTest, RoundSystemButtonByState)
{
    MakeRibbon(TRUE);
    constexpr int kSystemId = ID_PAINT_BUTTON_FIRST + 501;
    std::vector<BYTE> andBits(32 * 32 / 8, 0xFF), xorBits(32 * 32 / 8, 0x00);
    HICON clear = ::CreateIcon(nullptr, 32, 32, 1, 1, andBits.data(), xorBits.data());
    ASSERT_NE(nullptr, clear);
    ASSERT_TRUE(frame->GetCommandBars()->ResolveImageManager()->SetIcon(clear, kSystemId, 32, 32));
    ::DestroyIcon(clear);
    CXTPControl* button = ribbon->AddSystemButton(kSystemId);
    ASSERT_NE(nullptr, button);
    CRect client;
    ribbon->GetClientRect(&client);
    Layout(client.Width());
    const CRect rc = button->GetRect();
    ASSERT_FALSE(rc.IsRectEmpty());
    const POINT centre = Centre(rc);
    {
        auto canvas = Snapshot();
        EXPECT_EQ(canvas->At(centre.x, centre.y), RibbonSkinColor(kSkinSystemButton, 0)) << "normal";
    }
    PointerTo(centre, [&] { return button->GetSelectionState() != 0; });
    {
        auto canvas = Snapshot();
        EXPECT_EQ(canvas->At(centre.x, centre.y), RibbonSkinColor(kSkinSystemButton, 1)) << "hot";
    }
}

// A ribbon that paints its frame's caption: the caption pieces by activation, and on glass a black
// caption and tab row (flat frame) with the glass image along the bottom, the glass tests agreeing.
TEST_F(RibbonPaintGuiTest, FrameCaptionActiveInactiveAndOnGlass)
{
    MakeRibbon(TRUE);
    auto* hook = new CXTPFrameSkinHook(frame, frame->GetCommandBars());
    ribbon->SetFrameHook(hook);    // owned by the ribbon from here on
    CRect client;
    ribbon->GetClientRect(&client);
    Layout(client.Width());
    const CRect caption = ribbon->GetCaptionRect();
    ASSERT_GT(caption.Height(), 0);
    const int middle = caption.top + caption.Height() / 2;
    struct Row {
        const char* what;
        BOOL active;
        int frame;
    } rows[] = {{"active", TRUE, 0}, {"inactive", FALSE, 1}};
    for (const Row& row : rows) {
        hook->SetActive(row.active);
        auto canvas = Snapshot();
        // (the top row: the frame's small icon sits lower at the left end)
        EXPECT_EQ(canvas->At(caption.left + 1, caption.top + 1), RibbonSkinColor(kSkinFrameTopLeft, row.frame))
            << row.what;
        EXPECT_EQ(canvas->At(caption.right - 2, middle), RibbonSkinColor(kSkinFrameTopRight, row.frame)) << row.what;
        EXPECT_EQ(canvas->At(caption.left + 12, caption.top + 1), RibbonSkinColor(kSkinFrameTopCenter, row.frame))
            << row.what;
    }
    EXPECT_FALSE(IsRectOnGlass(ribbon, caption)) << "no desktop composition";

    hook->SetDwmEnabled(TRUE);
    const CRect tabRow(client.left, caption.bottom, client.right, caption.bottom + painter->GetTabsHeight());
    EXPECT_TRUE(IsRectOnGlass(ribbon, caption));
    EXPECT_TRUE(IsRectOnGlass(ribbon, CRect(tabRow.left, tabRow.bottom - 2, tabRow.left + 5, tabRow.bottom)))
        << "a flat frame's tab row is on glass too";
    EXPECT_FALSE(IsRectOnGlass(ribbon, ribbon->GetGroupsRect()));
    EXPECT_FALSE(IsRectOnGlass(nullptr, caption));
    auto canvas = Snapshot();
    EXPECT_EQ(canvas->At(caption.left + 12, caption.top + 1), RGB(0, 0, 0)) << "glass caption";
    EXPECT_EQ(canvas->At(caption.left + 12, caption.bottom - 1), RibbonSkinColor(kSkinTabBackgroundDwm, 0));
    EXPECT_EQ(canvas->At(client.right - 3, tabRow.bottom - 1), RibbonSkinColor(kSkinTabBackgroundDwm, 0));
    EXPECT_EQ(canvas->At(client.right - 3, tabRow.top + 1), RGB(0, 0, 0)) << "glass tab row";
    hook->SetDwmEnabled(FALSE);
}

// Without a style every image is missing and every colour unset: not one pixel may change, which
// also shows that no unset colour (-1, white on screen) reached GDI as a fill.
TEST_F(RibbonPaintGuiTest, WithoutAStyleNothingIsDrawn)
{
    MakeRibbon(FALSE);
    EXPECT_EQ(painter->m_clrRibbonFace, static_cast<COLORREF>(-1));
    CRect client;
    ribbon->GetClientRect(&client);
    DibCanvas canvas(client.Width(), client.Height());
    constexpr COLORREF kBackground = RGB(12, 34, 56);
    ::SetDCBrushColor(canvas.DC(), kBackground);
    ::FillRect(canvas.DC(), &client, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
    CDC dc;
    dc.Attach(canvas.DC());
    painter->FillRibbonBar(&dc, ribbon);
    painter->DrawRibbonCaptionArea(&dc, ribbon);
    painter->FillRibbonGroupsArea(&dc, ribbon->GetGroupsRect(), 0);
    painter->FillTabContextBackgrounds(&dc, ribbon);
    for (int i = 0; i < ribbon->GetTabCount(); ++i)
        painter->DrawRibbonTab(&dc, Tab(i));
    CXTPRibbonGroups* groups = Tab(kTabHome)->GetGroups();
    for (int i = 0; i < groups->GetCount(); ++i) {
        painter->DrawGroup(&dc, groups->GetAt(i));
        painter->DrawGroupOptionButton(&dc, groups->GetAt(i)->GetControlGroupOption(), TRUE);
    }
    painter->DrawContextHeaders(&dc, ribbon, ribbon->GetContextHeaders());
    ribbon->SetMinimized(TRUE);
    painter->FillRibbonBar(&dc, ribbon);
    dc.Detach();
    EXPECT_EQ(canvas.Count(kBackground), client.Width() * client.Height());
}

}    // namespace
