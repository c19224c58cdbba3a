// The ribbon's system button on the test frame, driven by real input: its application menu with the
// bottom buttons, the recent files it lists (numbers, ampersands, the cut at an empty path), pins,
// the double click that closes the frame, and the backstage view with the frame's windows it hides
// and shows again, its keys, commands, tabs and the hooks it leaves on every way out.

#include "framework/window/WinApp.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPMouseManager.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/commandbars/XTPToolBar.h"
#include "toolkit/foundation/XTPHookManager.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/ribbon/XTPRibbonBackstageView.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonControls.h"
#include "toolkit/ribbon/XTPRibbonSystemButton.h"
#include "toolkit/themes/XTPPaintManager.h"

#include "RibbonTestFrame.h"
#include "RibbonTestIcon.h"
#include "tests/support/DibCanvas.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/toolkit/commandbars/KeepingControls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

// The recent-file items' command ids begin here, as the menu gives them (not the library's name for it).
constexpr int kFirstRecentFileId = 57616;

// A recent-file list that shows the test's own list instead of the application's.
class TestRecentFileList : public CXTPRibbonControlSystemRecentFileList {
public:
    explicit TestRecentFileList(CRecentFileList* list) : m_list(list) {}
    CRecentFileList* GetRecentFileList() override { return m_list; }

private:
    CRecentFileList* m_list;
};

POINT ScreenCentre(CWnd* window, const CRect& client)
{
    CPoint point = client.CenterPoint();
    window->ClientToScreen(&point);
    return POINT{point.x, point.y};
}

BOOL IsHookedBy(HWND window, CXTPHookManagerHookAble* client)
{
    CXTPHookManager::CHookSink* sink = GetHookManager()->FindSink(window);
    return sink && FindPointerInArray(*sink, client) >= 0;
}

class RibbonSystemTest : public RibbonFrameTest {
protected:
    void SetUp() override
    {
        MakeFrame(900, 600);
        CXTPRibbonTab* home = ribbon->AddTab(L"&Home", 1);
        AddLargeButton(home->GetGroups()->Add(L"Clipboard", 100), 0);
        button = static_cast<CXTPRibbonControlSystemButton*>(ribbon->AddSystemButton(6050));
        Relayout();
        ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
    }

    // A system popup with three commands as the button's popup (another popup bar class when
    // given).
    template <class Bar = CXTPRibbonSystemPopupBar>
    Bar* MakeMenu()
    {
        auto* menu = new Bar;
        menu->SetCommandBars(frame->GetCommandBars());
        for (int i = 0; i < 3; ++i)
            menu->GetControls()->Add(xtpControlButton, ID_RIBBON_SMALL_FIRST + i);
        button->SetCommandBar(menu);
        menu->InternalRelease();
        return menu;
    }

    CXTPCommandBar* OpenMenu()
    {
        auto* popup = button->GetSubBar();
        if (!testsupport::ClickAt(ButtonCentre()))
            return nullptr;
        if (!testsupport::PumpUntil([popup] { return popup->GetSafeHwnd() && popup->IsWindowVisible(); }))
            return nullptr;
        return popup;
    }

    POINT ButtonCentre() const { return ScreenCentre(ribbon, button->GetRect()); }

    CXTPRibbonControlSystemButton* button = nullptr;
};

// ---- recent-file captions --------------------------------------------------------------------------

TEST(RibbonRecentFileCaption, NumbersOneToNineAndDoublesAmpersands)
{
    struct Case {
        const wchar_t* title;
        int number;
        const wchar_t* caption;
    };
    const Case cases[] = {
        {L"a.txt", 1, L"&1 a.txt"},
        {L"R&D.doc", 2, L"&2 R&&D.doc"},
        {L"x", 9, L"&9 x"},
        {L"ten.txt", 10, L"ten.txt"},
        {L"&&", 11, L"&&&&"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.caption, static_cast<const wchar_t*>(XTPRibbonRecentFileCaption(c.title, c.number)))
            << c.number;
}

// ---- the application menu --------------------------------------------------------------------------

// The round button opens its menu over its own lower part; the bottom buttons sit right to left in
// the bottom border band.
// The round button measures as any popup control does: its size does not follow the rectangle
// the layout gave it (the layout places it by the caption and the tab row, not by its measure).
TEST_F(RibbonSystemTest, RoundButtonMeasuresAsAPopupControlWhateverItsRectangle)
{
    ASSERT_FALSE(button->IsSimpleButton());
    CClientDC dc(ribbon);
    const CRect placed = button->GetRect();
    ASSERT_FALSE(placed.IsRectEmpty());
    const CSize measured = button->Measure(&dc);
    button->SetRect(placed.left, placed.top, placed.left + 200, placed.top + 120);
    EXPECT_EQ(measured, button->Measure(&dc)) << "the measure followed the rectangle";
    EXPECT_NE(CSize(200, 120), button->Measure(&dc));
    button->SetRect(placed.left, placed.top, placed.right, placed.bottom);
}

// The button counts as a plain "file" button by its effective style: a style the user gave it
// (its custom style) makes it one as much as its own style does.
TEST_F(RibbonSystemTest, ACustomStyleMakesThePlainFileButton)
{
    ASSERT_FALSE(button->IsSimpleButton());
    button->SetCustomStyle(xtpButtonCaption);
    EXPECT_TRUE(button->IsSimpleButton()) << "a custom style left the button round";
    CClientDC dc(ribbon);
    const CSize measured = button->Measure(&dc);
    EXPECT_GE(measured.cx, 56);
    EXPECT_GE(measured.cy, 23);
    button->SetCustomStyle(-1);
    EXPECT_FALSE(button->IsSimpleButton());
}

// A list caption's text is one line from 4 pixels below its top, 7 in from its left, in the bold
// command-bar font: drawn as DrawText draws it there, not centred between top + 4 and bottom - 5.
TEST_F(RibbonSystemTest, ListCaptionTextStartsFourPixelsBelowTheTop)
{
    CXTPRibbonSystemPopupBar* menu = MakeMenu();
    auto* caption = new CXTPRibbonControlSystemPopupBarListCaption;
    menu->GetControls()->AddPrepared(caption, 0);
    caption->SetCaption(L"Recent Documents");
    caption->SetRect(0, 0, 300, 27);
    CXTPPaintManager* paintManager = caption->ResolvePaintManager();
    ASSERT_NE(nullptr, paintManager);

    testsupport::DibCanvas drawn(300, 27);
    {
        CDC dc;
        dc.Attach(drawn.DC());
        caption->Draw(&dc);
        dc.Detach();
    }
    testsupport::DibCanvas expected(300, 27);
    {
        HDC hdc = expected.DC();
        HGDIOBJ old = ::SelectObject(hdc, paintManager->GetCommandBarBoldFont()->GetSafeHandle());
        ::SetBkMode(hdc, TRANSPARENT);
        ::SetTextColor(hdc, paintManager->GetControlTextColor(caption));
        RECT text = {7, 4, 300, 27 - 5};
        ::DrawTextW(hdc, L"Recent Documents", -1, &text, DT_SINGLELINE);
        ::SelectObject(hdc, old);
    }
    int differing = 0;
    for (int y = 0; y < 27 - 6; ++y)
        for (int x = 0; x < 300; ++x)
            differing += drawn.At(x, y) != expected.At(x, y);
    EXPECT_EQ(0, differing) << "the caption is not where one line from top + 4 puts it";
}

// A bottom button is transparent inside the application menu, and a plain button elsewhere.
TEST_F(RibbonSystemTest, BottomButtonIsTransparentOnlyInTheApplicationMenu)
{
    CXTPRibbonSystemPopupBar* menu = MakeMenu();
    CXTPControl* inMenu = menu->GetControls()->AddPrepared(new CXTPRibbonControlSystemPopupBarButton, ID_RIBBON_QUICK_FIRST);
    EXPECT_TRUE(inMenu->IsTransparent());
    auto* popup = CXTPCommandBars::CreatePopupBar(frame->GetCommandBars());
    CXTPControl* elsewhere = popup->GetControls()->AddPrepared(new CXTPRibbonControlSystemPopupBarButton, ID_RIBBON_QUICK_FIRST);
    EXPECT_FALSE(elsewhere->IsTransparent());
    popup->InternalRelease();
}

TEST_F(RibbonSystemTest, RoundButtonOpensMenuWithBottomButtonsRightToLeft)
{
    CXTPRibbonSystemPopupBar* menu = MakeMenu();
    auto* options = menu->GetControls()->AddPrepared(new CXTPRibbonControlSystemPopupBarButton, ID_RIBBON_QUICK_FIRST);
    options->SetCaption(L"Options");
    auto* exitButton = menu->GetControls()->AddPrepared(new CXTPRibbonControlSystemPopupBarButton, ID_RIBBON_QUICK_FIRST + 1);
    exitButton->SetCaption(L"Exit the program");
    ASSERT_FALSE(button->IsSimpleButton());
    EXPECT_EQ(0u, menu->GetBarStyle() & XTP_CBRS_GRIPPER) << "the application menu has no icon column";

    ASSERT_NE(nullptr, OpenMenu());
    CRect client;
    menu->GetClientRect(&client);
    const CRect borders = menu->GetBorders();
    EXPECT_EQ(CRect(6, 18, 6, 29), borders);
    const CRect last = exitButton->GetRect();
    const CRect first = options->GetRect();
    EXPECT_EQ(client.Width() - borders.right + 1, last.right);
    EXPECT_EQ(client.Height() - borders.bottom + 4, last.top);
    EXPECT_EQ(client.Height() - 3, last.bottom);
    EXPECT_EQ(last.left - 6, first.right);
    EXPECT_EQ(last.top, first.top);
    EXPECT_GT(first.Width(), 0);
    EXPECT_TRUE(button->IsPopupOpen());

    // The menu's top edge overlaps the button by 18 pixels.
    CRect buttonScreen = button->GetRect();
    ribbon->ClientToScreen(&buttonScreen);
    CRect window;
    menu->GetWindowRect(&window);
    EXPECT_EQ(buttonScreen.bottom - 18, window.top);

    ASSERT_TRUE(testsupport::PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(testsupport::PumpUntil([menu] { return !menu->GetSafeHwnd(); }));
}

// A hidden bottom button keeps its place in the row: it is measured and placed like the others, so
// the buttons left of it stand where they would with it shown (the program shows it again without
// the row moving).
TEST_F(RibbonSystemTest, AHiddenBottomButtonKeepsItsPlaceInTheRow)
{
    CXTPRibbonSystemPopupBar* menu = MakeMenu();
    auto* options = menu->GetControls()->AddPrepared(new CXTPRibbonControlSystemPopupBarButton, ID_RIBBON_QUICK_FIRST);
    options->SetCaption(L"Options");
    auto* hidden = menu->GetControls()->AddPrepared(new CXTPRibbonControlSystemPopupBarButton, ID_RIBBON_QUICK_FIRST + 2);
    hidden->SetCaption(L"Resources");
    hidden->SetVisible(FALSE);
    auto* exitButton = menu->GetControls()->AddPrepared(new CXTPRibbonControlSystemPopupBarButton, ID_RIBBON_QUICK_FIRST + 1);
    exitButton->SetCaption(L"Exit the program");

    ASSERT_NE(nullptr, OpenMenu());
    EXPECT_FALSE(hidden->IsVisible());
    const CRect last = exitButton->GetRect();
    const CRect middle = hidden->GetRect();
    const CRect first = options->GetRect();
    EXPECT_GT(middle.Width(), 0) << "the hidden button was not measured";
    EXPECT_EQ(last.left - 6, middle.right);
    EXPECT_EQ(middle.left - 6, first.right) << "the hidden button left no room";
    EXPECT_EQ(last.top, middle.top);

    ASSERT_TRUE(testsupport::PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(testsupport::PumpUntil([menu] { return !menu->GetSafeHwnd(); }));
}

// The application menu under the plain command-bar themes 0 and 7, whose ribbon painter draws from
// the system colours.
class RibbonSystemMenuThemeTest : public RibbonSystemTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        RibbonSystemTest::SetUp();
        if (HasFatalFailure())
            return;
        CXTPPaintManager* theme = CreatePaintTheme(GetParam());
        ASSERT_NE(nullptr, theme);
        theme->RefreshMetrics();
        frame->GetCommandBars()->SetPaintManager(theme);
        theme->InternalRelease();
        // (the sample frame handles none of the menu's commands)
        frame->GetCommandBars()->GetCommandBarsOptions()->bDisableCommandIfNoHandler = FALSE;
        Relayout();
    }
};

// Bug: under the plain themes a bottom button of the application menu drew its icon and caption
// twice, once through the theme's normal control drawing and once more centred by the button
// itself, a pixel apart: the caption came out smeared. Drawn once, the button shows as many
// pixels of the text colour as its caption drawn once in the control's font, and its icon once.
TEST_P(RibbonSystemMenuThemeTest, Bug_BottomButtonDrawsItsIconAndCaptionOnce)
{
    const COLORREF iconColour = RGB(200, 30, 40);
    HICON icon = MakeRibbonTestIcon(iconColour, false);
    ASSERT_NE(nullptr, icon);
    const int exitId = ID_RIBBON_QUICK_FIRST + 1;
    ASSERT_TRUE(frame->GetCommandBars()->ResolveImageManager()->SetIcon(icon, exitId, 16, 16));
    ::DestroyIcon(icon);
    CXTPRibbonSystemPopupBar* menu = MakeMenu();
    // Commands with captions, so that the menu is wider than its bottom button.
    for (int i = 0; i < 3; ++i)
        menu->GetControl(i)->SetCaption(L"A command of the application menu");
    auto* exitButton = menu->GetControls()->AddPrepared(new CXTPRibbonControlSystemPopupBarButton, exitId);
    const CString caption = L"Exit the program";
    exitButton->SetCaption(caption);

    ASSERT_NE(nullptr, OpenMenu());
    CRect client;
    menu->GetClientRect(&client);
    const CRect rect = exitButton->GetRect();
    ASSERT_TRUE(exitButton->GetEnabled());
    ASSERT_GE(rect.left, 0);
    ASSERT_LE(rect.right, client.right);
    auto shown = testsupport::PrintClient(menu->GetSafeHwnd());
    CXTPPaintManager* paintManager = exitButton->ResolvePaintManager();
    const COLORREF text = paintManager->GetControlTextColor(exitButton);
    auto countIn = [](const testsupport::DibCanvas& canvas, const CRect& area, COLORREF colour) {
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                count += canvas.At(x, y) == colour;
        return count;
    };

    // The caption once, in the control's font, in the text colour on white.
    testsupport::DibCanvas once(rect.Width(), rect.Height());
    {
        CDC dc;
        dc.Attach(once.DC());
        CFont* font = paintManager->GetControlFont(exitButton);
        HGDIOBJ old = ::SelectObject(once.DC(), font->GetSafeHandle());
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(text);
        CRect area(0, 0, rect.Width(), rect.Height());
        dc.DrawText(caption, &area, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
        ::SelectObject(once.DC(), old);
        dc.Detach();
    }
    const int captionPixels = countIn(once, CRect(0, 0, rect.Width(), rect.Height()), text);
    ASSERT_GT(captionPixels, 20);
    EXPECT_EQ(captionPixels, countIn(*shown, rect, text)) << "pixels of the text colour in the button";
    EXPECT_EQ(16 * 16, countIn(*shown, rect, iconColour)) << "pixels of the icon's colour in the button";

    ASSERT_TRUE(testsupport::PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(testsupport::PumpUntil([menu] { return !menu->GetSafeHwnd(); }));
}

INSTANTIATE_TEST_SUITE_P(CommandBarThemes, RibbonSystemMenuThemeTest, ::testing::Values(0, 7),
                         [](const ::testing::TestParamInfo<int>& info) { return "Theme" + std::to_string(info.param); });

// Any popup bar the system button opens, not only the application menu, lets the pointer through
// over the button: where it covers the button the window under the pointer is the ribbon, so the
// button stays clickable; elsewhere the popup is hit as usual.
TEST_F(RibbonSystemTest, AnyPopupOfTheButtonLetsThePointerThroughOverIt)
{
    CXTPPopupBar* popup = MakeMenu<CXTPPopupBar>();
    ASSERT_EQ(popup, OpenMenu());
    // Laid over the button, as a menu that overlaps it lies.
    CRect buttonScreen = button->GetRect();
    ribbon->ClientToScreen(&buttonScreen);
    CRect window;
    popup->GetWindowRect(&window);
    ASSERT_TRUE(::SetWindowPos(popup->GetSafeHwnd(), nullptr, buttonScreen.left, buttonScreen.top, 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    popup->GetWindowRect(&window);
    ASSERT_TRUE(window.PtInRect(buttonScreen.CenterPoint()));
    EXPECT_EQ(ribbon->GetSafeHwnd(), ::WindowFromPoint(ButtonCentre()));
    const POINT beside{window.right - 3, window.bottom - 3};
    ASSERT_FALSE(buttonScreen.PtInRect(beside));
    EXPECT_EQ(popup->GetSafeHwnd(), ::WindowFromPoint(beside));


    ASSERT_TRUE(testsupport::PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(testsupport::PumpUntil([popup] { return !popup->GetSafeHwnd(); }));
}

// A page opened from the menu is at least as tall as the menu's client area between its borders,
// and starts just below the menu's top border.
TEST_F(RibbonSystemTest, PageFillsTheMenuHeightBelowItsTopBorder)
{
    CXTPRibbonSystemPopupBar* menu = MakeMenu();
    for (int i = 3; i < 9; ++i)
        menu->GetControls()->Add(xtpControlButton, ID_RIBBON_SMALL_FIRST + i);
    CXTPControl* opener = menu->GetControls()->Add(xtpControlPopup, ID_RIBBON_SMALL_FIRST + 20);
    opener->SetCaption(L"Print");
    opener->SetFlags(opener->GetFlags() | xtpFlagManualUpdate);    // no handler in the test frame
    auto* page = new CXTPRibbonSystemPopupBarPage;
    page->SetCommandBars(frame->GetCommandBars());
    page->GetControls()->Add(xtpControlButton, ID_RIBBON_SMALL_FIRST + 21);
    static_cast<CXTPControlPopup*>(opener)->SetCommandBar(page);
    page->InternalRelease();

    ASSERT_NE(nullptr, OpenMenu());
    ASSERT_TRUE(testsupport::ClickAt(ScreenCentre(menu, opener->GetRect())));
    ASSERT_TRUE(testsupport::PumpUntil([page] { return page->GetSafeHwnd() && page->IsWindowVisible(); }));
    EXPECT_EQ(menu, page->GetSystemPopupBar());

    CRect menuClient;
    menu->GetClientRect(&menuClient);
    CRect menuWindow;
    menu->GetWindowRect(&menuWindow);
    CRect pageWindow;
    page->GetWindowRect(&pageWindow);
    EXPECT_EQ(menuClient.Height() - 18 - 29 - 2, pageWindow.Height());
    EXPECT_EQ(menuWindow.top + 18 + 1, pageWindow.top);

    ASSERT_TRUE(testsupport::PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(testsupport::PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(testsupport::PumpUntil([menu] { return !menu->GetSafeHwnd(); }));
}

// Ten recent files: "&1" to "&9", the tenth bare, "&" doubled so that it shows, paths as tooltips;
// the list ends at the first empty path.
TEST_F(RibbonSystemTest, RecentFilesNumberedAndCutAtEmptyPath)
{
    CRecentFileList files(0, L"Recent File List", L"File%d", 12);
    for (int i = 0; i < 10; ++i) {
        CString path;
        path.Format(L"C:\\docs\\file%d.txt", i + 1);
        files.m_arrNames[static_cast<size_t>(i)] = path;
    }
    files.m_arrNames[2] = L"C:\\docs\\R&D.txt";
    // a name the shell's file-title call refuses (brackets) is still shown by its name
    files.m_arrNames[3] = L"C:\\docs\\Plan [old].txt";
    files.m_arrNames[11] = L"C:\\after\\gap.txt";    // after the empty 11th entry: never listed

    CXTPRibbonSystemPopupBar* menu = MakeMenu();
    auto* list = new TestRecentFileList(&files);
    menu->GetControls()->AddPrepared(list, 0);
    list->SetCaption(L"Recent Documents");

    ASSERT_NE(nullptr, OpenMenu());
    std::vector<CXTPControl*> items;
    for (int i = list->GetIndex() + 1; i < menu->GetControlCount(); ++i) {
        CXTPControl* item = menu->GetControl(i);
        if (item->GetID() >= kFirstRecentFileId && item->GetID() < kFirstRecentFileId + 12)
            items.push_back(item);
    }
    ASSERT_EQ(10u, items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(kFirstRecentFileId + static_cast<int>(i), items[i]->GetID());
        EXPECT_TRUE(items[i]->IsTemporary());
        EXPECT_STREQ(files.m_arrNames[i], items[i]->GetOwnTooltip());
        EXPECT_TRUE(dynamic_cast<CXTPRibbonControlSystemRecentFileList::CControlFileItem*>(items[i]));
        EXPECT_TRUE(items[i]->IsVisible());
    }
    EXPECT_STREQ(L"&1 file1.txt", items[0]->GetCaption());
    EXPECT_STREQ(L"&3 R&&D.txt", items[2]->GetCaption());
    EXPECT_STREQ(L"&4 Plan [old].txt", items[3]->GetCaption());
    EXPECT_STREQ(L"&9 file9.txt", items[8]->GetCaption());
    EXPECT_STREQ(L"file10.txt", items[9]->GetCaption());

    // An item's icon is drawn in its own colours, a disabled item's too.
    const COLORREF iconColour = RGB(200, 30, 40);
    HICON icon = MakeRibbonTestIcon(iconColour, false);
    ASSERT_NE(nullptr, icon);
    const int iconId = ID_RIBBON_QUICK_FIRST + 7;
    ASSERT_TRUE(frame->GetCommandBars()->ResolveImageManager()->SetIcon(icon, iconId, 16, 16));
    ::DestroyIcon(icon);
    items[1]->SetIconId(iconId);
    items[1]->SetEnabled(FALSE);

    // Drawn: the mnemonic and digit stand in a column as wide as "0" + 7, the name after it; an
    // entry without a number starts its name at the column's left.
    {
        CRect client;
        menu->GetClientRect(&client);
        testsupport::DibCanvas canvas(client.Width(), client.Height());
        CXTPPaintManager* paintManager = menu->ResolvePaintManager();
        ASSERT_NE(nullptr, paintManager);
        CFont* font = paintManager->GetCommandBarFont(menu);
        HGDIOBJ oldFont = ::SelectObject(canvas.DC(), font->GetSafeHandle());
        SIZE zero = {};
        ::GetTextExtentPoint32W(canvas.DC(), L"0", 1, &zero);
        CDC* dc = CDC::FromHandle(canvas.DC());
        items[0]->Draw(dc);
        items[9]->Draw(dc);
        items[1]->Draw(dc);
        ::SelectObject(canvas.DC(), oldFont);
        const CRect withIcon = items[1]->GetRect();
        const int iconTop = (withIcon.top + withIcon.bottom - 16) / 2;
        int iconPixels = 0;
        for (int y = iconTop; y < iconTop + 16; ++y)
            for (int x = withIcon.left + 7; x < withIcon.left + 7 + 16; ++x)
                iconPixels += canvas.At(x, y) == iconColour ? 1 : 0;
        EXPECT_EQ(16 * 16, iconPixels) << "the disabled item's icon is not drawn in its own colours";
        auto inkIn = [&canvas](const CRect& item, int left, int right) {
            int ink = 0;
            for (int y = item.top + 2; y < item.bottom - 2; ++y)
                for (int x = left; x < right; ++x)
                    ink += canvas.At(x, y) != canvas.At(item.right - 40, item.top + 1) ? 1 : 0;
            return ink;
        };
        const CRect numbered = items[0]->GetRect();
        const int textLeft = numbered.left + 7;
        const int column = zero.cx + 7;
        EXPECT_GT(inkIn(numbered, textLeft, textLeft + zero.cx), 0);                 // "1"
        EXPECT_EQ(0, inkIn(numbered, textLeft + zero.cx + 1, textLeft + column - 1));  // the gap
        EXPECT_GT(inkIn(numbered, textLeft + column, textLeft + column + 2 * zero.cx), 0);    // "file1"
        const CRect bare = items[9]->GetRect();
        EXPECT_GT(inkIn(bare, textLeft + zero.cx + 1, textLeft + column - 1), 0);     // "file10" runs on
    }

    // A second layout replaces the items instead of adding to them.
    menu->RecalcLayout();
    testsupport::PumpPending();
    int count = 0;
    for (int i = 0; i < menu->GetControlCount(); ++i)
        count += menu->GetControl(i)->GetID() == kFirstRecentFileId ? 1 : 0;
    EXPECT_EQ(1, count);

    ASSERT_TRUE(testsupport::PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(testsupport::PumpUntil([menu] { return !menu->GetSafeHwnd(); }));
}

// A click on a pin toggles the pin and its entry's pinned flag and runs nothing; a click on the
// text opens the file.
TEST_F(RibbonSystemTest, PinClickTogglesPinWithoutOpening)
{
    PinnableRecentFileList files(0, L"File%d", 4);
    files.Add(L"C:\\docs\\second.txt");
    files.Add(L"C:\\docs\\first.txt");
    ASSERT_NE(nullptr, files.GetItemAt(0));
    ASSERT_FALSE(files.GetItemAt(0)->pinned);

    CXTPRibbonSystemPopupBar* menu = MakeMenu();
    auto* list = new TestRecentFileList(&files);
    menu->GetControls()->AddPrepared(list, 0);
    ASSERT_NE(nullptr, OpenMenu());

    auto* first = dynamic_cast<CXTPRibbonControlSystemRecentFileList::CControlPinableFileItem*>(
        menu->GetControls()->FindControlById(kFirstRecentFileId));
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ(L"&1 first.txt", first->GetCaption());
    EXPECT_EQ(XTP_RIBBON_PIN_AREA, first->GetPinRect().Width());
    EXPECT_EQ(first->GetRect().right, first->GetPinRect().right);

    // Over the pin the item shows state 5, over its text state 1.
    ASSERT_TRUE(testsupport::MovePointerTo(ScreenCentre(menu, first->GetPinRect())));
    ASSERT_TRUE(testsupport::PumpUntil([first] { return first->GetSelectionState() == XTP_RIBBON_SELECTED_PIN; }));
    CRect text = first->GetRect();
    text.right -= XTP_RIBBON_PIN_AREA;
    ASSERT_TRUE(testsupport::MovePointerTo(ScreenCentre(menu, text)));
    ASSERT_TRUE(testsupport::PumpUntil([first] { return first->GetSelectionState() == xtpSelectedByMouse; }));

    const size_t commandsBefore = frame->commands.size();
    ASSERT_TRUE(testsupport::ClickAt(ScreenCentre(menu, first->GetPinRect())));
    ASSERT_TRUE(testsupport::PumpUntil([first] { return first->GetChecked() == 1; }));
    EXPECT_TRUE(files.GetItemAt(0)->pinned);
    EXPECT_TRUE(menu->GetSafeHwnd() && menu->IsWindowVisible());
    EXPECT_EQ(commandsBefore, frame->commands.size());

    // Again: unpinned.
    ASSERT_TRUE(testsupport::ClickAt(ScreenCentre(menu, first->GetPinRect())));
    ASSERT_TRUE(testsupport::PumpUntil([first] { return first->GetChecked() == 0; }));
    EXPECT_FALSE(files.GetItemAt(0)->pinned);

    CXTPControl* second = menu->GetControls()->FindControlById(kFirstRecentFileId + 1);
    ASSERT_NE(nullptr, second);
    CRect secondText = second->GetRect();
    secondText.right -= XTP_RIBBON_PIN_AREA;
    ASSERT_TRUE(testsupport::ClickAt(ScreenCentre(menu, secondText)));
    ASSERT_TRUE(testsupport::PumpUntil([this] {
        return std::count(frame->commands.begin(), frame->commands.end(),
                          static_cast<UINT>(kFirstRecentFileId + 1)) == 1;
    }));
    EXPECT_TRUE(testsupport::PumpUntil([menu] { return !menu->GetSafeHwnd(); }));
}

// A release on the pin toggles it whether or not the item is enabled (a disabled file can still be
// pinned and unpinned); a release on the text of a disabled item does nothing.
TEST(RibbonPinnableItem, ReleaseOnThePinTogglesADisabledItemToo)
{
    CXTPRibbonControlSystemRecentFileList::CControlPinableFileItem item;
    item.SetRect(0, 0, 300, 21);
    item.SetEnabled(FALSE);
    ASSERT_FALSE(item.GetEnabled());
    const CPoint pin = item.GetPinRect().CenterPoint();
    item.OnLButtonUp(pin);
    EXPECT_EQ(1, item.GetChecked()) << "the pin of a disabled item did not toggle";
    item.OnLButtonUp(pin);
    EXPECT_EQ(0, item.GetChecked());
}

// An item whose entry has no record (an empty entry, or beyond the list) toggles only itself.
TEST(RibbonPinnableItem, WithoutEntryRecordTogglesOnlyItself)
{
    PinnableRecentFileList files(0, L"File%d", 3);
    files.Add(L"C:\\only.txt");
    CXTPRibbonControlSystemRecentFileList::CControlPinableFileItem item;
    for (int index : {1, 7, -1}) {
        item.SetEntry(&files, index);
        ASSERT_EQ(nullptr, files.GetItemAt(index));
        item.SetChecked(1);
        EXPECT_EQ(1, item.GetChecked());
        item.SetChecked(0);
        EXPECT_EQ(0, item.GetChecked());
    }
    EXPECT_FALSE(files.GetItemAt(0)->pinned);
    item.SetEntry(&files, 0);
    item.SetChecked(1);
    EXPECT_TRUE(files.GetItemAt(0)->pinned);
}

// Bug: an expansion removed the items after the list until one fell outside its ids; a control
// the menu keeps with an id among them stayed there, and the loop asked for it forever. It ends
// the items of the last expansion (the new ones go right after the list, before it), and it and
// what follows it stay.
TEST(RibbonRecentFileList, Bug_AnExpansionStopsAtAControlTheMenuKeeps)
{
    CRecentFileList files(0, L"Recent File List", L"File%d", 3);
    files.m_arrNames[0] = L"C:\\docs\\a.txt";
    files.m_arrNames[1] = L"C:\\docs\\b.txt";
    files.m_arrNames[2] = L"C:\\docs\\c.txt";
    auto* menu = new CXTPPopupBar;
    auto* controls = new CKeepingControls;
    menu->SetControls(controls);
    auto* list = new TestRecentFileList(&files);
    ASSERT_NE(nullptr, controls->AddPrepared(list, 0));
    controls->kept = controls->Add(xtpControlButton, kFirstRecentFileId + 1);
    CXTPControl* next = controls->Add(xtpControlButton, ID_RIBBON_SMALL_FIRST);
    for (int expansion = 1; expansion <= 2; expansion++) {
        SCOPED_TRACE("expansion " + std::to_string(expansion));
        list->Expand();
        EXPECT_EQ(expansion, controls->refusals) << "the kept control was asked for again and again";
        ASSERT_EQ(6, controls->GetCount());
        EXPECT_EQ(static_cast<CXTPControl*>(list), controls->GetAt(0));
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(kFirstRecentFileId + i, controls->GetAt(1 + i)->GetID());
        EXPECT_EQ(controls->kept, controls->GetAt(4));
        EXPECT_EQ(next, controls->GetAt(5));
    }
    menu->InternalRelease();
}

// In customize mode the list moves between popup bars only.
TEST_F(RibbonSystemTest, RecentFileListDropsOnPopupBarsOnly)
{
    CXTPRibbonSystemPopupBar* menu = MakeMenu();
    CXTPRibbonControlSystemRecentFileList list;
    int effect = 2;
    EXPECT_TRUE(list.CanDropOnBar(menu, CPoint(0, 0), effect));
    EXPECT_EQ(2, effect);
    EXPECT_FALSE(list.CanDropOnBar(ribbon, CPoint(0, 0), effect));
    EXPECT_EQ(0, effect);
}

// A double click on the round button of a top-level frame closes the frame.
TEST_F(RibbonSystemTest, DoubleClickOnRoundButtonClosesFrame)
{
    MakeMenu();
    const HWND frameWindow = frame->GetSafeHwnd();
    const POINT centre = ButtonCentre();
    ASSERT_TRUE(testsupport::ClickAt(centre));
    ASSERT_TRUE(testsupport::ClickAt(centre));
    ASSERT_TRUE(testsupport::PumpUntil([frameWindow] { return !::IsWindow(frameWindow); }));
    frame = nullptr;    // the frame deleted itself
    ribbon = nullptr;
}

// ---- the backstage view ---------------------------------------------------------------------------

class RibbonBackstageTest : public RibbonSystemTest {
protected:
    void SetUp() override
    {
        RibbonSystemTest::SetUp();
        const HWND frameWindow = frame->GetSafeHwnd();
        auto makeChild = [frameWindow](DWORD style) {
            return ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | style, 0, 300, 200, 100, frameWindow, nullptr,
                                     ::GetModuleHandleW(nullptr), nullptr);
        };
        standIn = makeChild(WS_VISIBLE);
        hiddenChild = makeChild(0);
        page1 = ::CreateWindowExW(0, L"STATIC", L"page 1", WS_POPUP, 0, 0, 50, 50, frameWindow, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
        page2 = ::CreateWindowExW(0, L"STATIC", L"page 2", WS_POPUP, 0, 0, 50, 50, frameWindow, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);

        view = new CXTPRibbonBackstageView;
        view->SetCommandBars(frame->GetCommandBars());
        save = view->AddCommand(ID_RIBBON_SMALL_FIRST + 1, L"Save");
        info = view->AddTab(page1, ID_RIBBON_SMALL_FIRST + 2, L"Info");
        info->SetDefaultItem(TRUE);
        recent = view->AddTab(page2, ID_RIBBON_SMALL_FIRST + 3, L"Recent");
        recent->SetControlPaneMinSize(CSize(2000, 50));
        exitCommand = view->AddCommand(ID_RIBBON_SMALL_FIRST + 4, L"Exit");
        // The test frame has no handlers for these commands: they keep the state they are given.
        save->SetFlags(save->GetFlags() | xtpFlagManualUpdate);
        exitCommand->SetFlags(exitCommand->GetFlags() | xtpFlagManualUpdate);
        button->SetCommandBar(view);
        view->InternalRelease();
    }

    void TearDown() override
    {
        for (HWND window : {standIn, hiddenChild, page1, page2, other})
            if (window && ::IsWindow(window))
                ::DestroyWindow(window);
        RibbonSystemTest::TearDown();
    }

    bool OpenView()
    {
        if (!testsupport::ClickAt(ButtonCentre()))
            return false;
        return testsupport::PumpUntil([this] { return view->GetSafeHwnd() && view->IsWindowVisible(); });
    }

    int Activations() const
    {
        return static_cast<int>(std::count(frame->notifications.begin(), frame->notifications.end(),
                                           static_cast<int>(XTP_BACKSTAGE_TABACTIVATED)));
    }

    HWND StatusBar() const { return ::GetDlgItem(frame->GetSafeHwnd(), AFX_IDW_STATUS_BAR); }

    CXTPRibbonBackstageView* view = nullptr;
    CXTPControl* save = nullptr;
    CXTPRibbonBackstageTab* info = nullptr;
    CXTPRibbonBackstageTab* recent = nullptr;
    CXTPControl* exitCommand = nullptr;
    HWND standIn = nullptr;
    HWND hiddenChild = nullptr;
    HWND page1 = nullptr;
    HWND page2 = nullptr;
    HWND other = nullptr;
};

// The view covers the client area below the tab row, hides the frame's other visible windows but
// the top dock bar, shows the default tab's page; keys move through the items with wrap; Esc brings
// back exactly the windows it hid and leaves the frame's hooks and the keyboard manager.
TEST_F(RibbonBackstageTest, CoversClientHidesWindowsKeysAndEscRestores)
{
    const HWND frameWindow = frame->GetSafeHwnd();
    const HWND status = StatusBar();
    const HWND topDock = ::GetDlgItem(frameWindow, XTP_ID_DOCKBAR_TOP);
    ASSERT_TRUE(status && ::IsWindowVisible(status));
    ASSERT_TRUE(topDock && ::IsWindowVisible(topDock));
    ASSERT_TRUE(OpenView());
    EXPECT_TRUE(ribbon->IsBackstageViewVisible());

    // Placement: the whole client width, from just below the tab row down.
    CRect client;
    frame->GetClientRect(&client);
    CRect rect;
    view->GetWindowRect(&rect);
    frame->ScreenToClient(&rect);
    const int offset = ribbon->GetTabsHeight() + ribbon->GetCaptionHeight() + ribbon->GetFrameTopBorder() + 1;
    EXPECT_EQ(CRect(0, offset, client.right, client.bottom), rect);
    CRect tabRow = ribbon->GetTabControlRect();
    ribbon->ClientToScreen(&tabRow);
    frame->ScreenToClient(&tabRow);
    EXPECT_GE(rect.top, tabRow.bottom);

    // Hidden and remembered: the status bar and the stand-in view; not the top dock bar, not what
    // was hidden already.
    EXPECT_FALSE(::IsWindowVisible(status));
    EXPECT_FALSE(::IsWindowVisible(standIn));
    EXPECT_TRUE(::IsWindowVisible(topDock));
    auto remembered = [this](HWND window) {
        const CArray<HWND, HWND>& hidden = view->GetHiddenWindows();
        for (INT_PTR i = 0; i < hidden.GetSize(); ++i)
            if (hidden[i] == window)
                return true;
        return false;
    };
    EXPECT_TRUE(remembered(status));
    EXPECT_TRUE(remembered(standIn));
    EXPECT_FALSE(remembered(topDock));
    EXPECT_FALSE(remembered(hiddenChild));
    EXPECT_TRUE(IsHookedBy(frameWindow, view));
    EXPECT_TRUE(XTPKeyboardManager()->IsHookTarget(view));

    // The default item is the active tab; its page is the view's child at the menu's edge.
    EXPECT_EQ(info, view->GetActiveTab());
    EXPECT_EQ(view->GetSafeHwnd(), ::GetParent(page1));
    EXPECT_FALSE(::GetWindowLongW(page1, GWL_STYLE) & WS_POPUP);
    EXPECT_TRUE(::IsWindowVisible(page1));
    CRect pageRect;
    ::GetWindowRect(page1, &pageRect);
    view->ScreenToClient(&pageRect);
    EXPECT_EQ(CRect(view->GetMenuWidth(), 2, client.right, client.bottom - offset), pageRect);
    EXPECT_EQ(1, Activations());
    EXPECT_EQ(132, view->GetMenuWidth());

    // Down moves to the next tab, which takes over the page area; the first page goes back to the
    // frame, hidden. A page larger than its share extends past the client area.
    ASSERT_TRUE(testsupport::PressKeys({VK_DOWN}));
    ASSERT_TRUE(testsupport::PumpUntil([this] { return view->GetActiveTab() == recent; }));
    EXPECT_EQ(2, Activations());
    EXPECT_EQ(view->GetSafeHwnd(), ::GetParent(page2));
    EXPECT_EQ(frameWindow, ::GetParent(page1));
    EXPECT_FALSE(::IsWindowVisible(page1));
    ::GetWindowRect(page2, &pageRect);
    EXPECT_EQ(2000, pageRect.Width());

    // Down to the last command, Down wraps to the first, Up wraps back to the last.
    ASSERT_TRUE(testsupport::PressKeys({VK_DOWN}));
    ASSERT_TRUE(testsupport::PumpUntil([this] { return view->GetFocusedItem() == exitCommand; }));
    ASSERT_TRUE(testsupport::PressKeys({VK_DOWN}));
    ASSERT_TRUE(testsupport::PumpUntil([this] { return view->GetFocusedItem() == save; }));
    ASSERT_TRUE(testsupport::PressKeys({VK_UP}));
    ASSERT_TRUE(testsupport::PumpUntil([this] { return view->GetFocusedItem() == exitCommand; }));
    EXPECT_EQ(recent, view->GetActiveTab());

    // A remembered window that another parent took meanwhile stays where it is, hidden.
    other = ::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
    ::SetParent(standIn, other);

    ASSERT_TRUE(testsupport::PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(testsupport::PumpUntil([this] { return !view->GetSafeHwnd(); }));
    EXPECT_FALSE(ribbon->IsBackstageViewVisible());
    EXPECT_TRUE(::IsWindowVisible(status));
    EXPECT_FALSE(::IsWindowVisible(hiddenChild));
    EXPECT_FALSE(::GetWindowLongW(standIn, GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(button->IsPopupOpen());
    EXPECT_FALSE(IsHookedBy(frameWindow, view));
    EXPECT_FALSE(XTPKeyboardManager()->IsHookTarget(view));
    // The page survives the view, back with the frame.
    EXPECT_TRUE(::IsWindow(page2));
    EXPECT_EQ(frameWindow, ::GetParent(page2));
}

// Up and Down move through every navigable item, a disabled command included (it cannot run:
// Return on it does nothing), wrapping at the ends.
TEST_F(RibbonBackstageTest, UpAndDownReachADisabledCommand)
{
    exitCommand->SetEnabled(FALSE);
    ASSERT_TRUE(OpenView());
    ASSERT_EQ(info, view->GetFocusedItem());
    ASSERT_TRUE(testsupport::PressKeys({VK_DOWN}));
    ASSERT_TRUE(testsupport::PumpUntil([this] { return view->GetFocusedItem() == recent; }));
    ASSERT_TRUE(testsupport::PressKeys({VK_DOWN}));
    EXPECT_TRUE(testsupport::PumpUntil([this] { return view->GetFocusedItem() != recent; }));
    EXPECT_EQ(exitCommand, view->GetFocusedItem()) << "the disabled command was passed over";
    const size_t commands = frame->commands.size();
    ASSERT_TRUE(testsupport::PressKeys({VK_RETURN}));
    testsupport::PumpPending();
    EXPECT_EQ(commands, frame->commands.size()) << "a disabled command ran";
    EXPECT_TRUE(view->GetSafeHwnd() != nullptr);
    ASSERT_TRUE(testsupport::PressKeys({VK_DOWN}));
    ASSERT_TRUE(testsupport::PumpUntil([this] { return view->GetFocusedItem() == save; }));
    ASSERT_TRUE(testsupport::PressKeys({VK_UP}));
    ASSERT_TRUE(testsupport::PumpUntil([this] { return view->GetFocusedItem() == exitCommand; }));
    ASSERT_TRUE(testsupport::PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(testsupport::PumpUntil([this] { return !view->GetSafeHwnd(); }));
}

// Coming back onto the active tab from a command (Up or Down) activates it again: the site hears
// 0x1100 once more, and the page stays where it is.
TEST_F(RibbonBackstageTest, BackOntoTheActiveTabTellsTheSiteAgain)
{
    ASSERT_TRUE(OpenView());
    ASSERT_EQ(info, view->GetActiveTab());
    ASSERT_EQ(1, Activations());
    ASSERT_TRUE(testsupport::PressKeys({VK_UP}));
    ASSERT_TRUE(testsupport::PumpUntil([this] { return view->GetFocusedItem() == save; }));
    EXPECT_EQ(info, view->GetActiveTab()) << "a command takes the focus, not the page";
    ASSERT_TRUE(testsupport::PressKeys({VK_DOWN}));
    ASSERT_TRUE(testsupport::PumpUntil([this] { return view->GetFocusedItem() == info; }));
    EXPECT_EQ(2, Activations()) << "the active tab focused again did not tell the site";
    EXPECT_EQ(view->GetSafeHwnd(), ::GetParent(page1));
    EXPECT_TRUE(::IsWindowVisible(page1));
    ASSERT_TRUE(testsupport::PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(testsupport::PumpUntil([this] { return !view->GetSafeHwnd(); }));
}

// Tab moves the focus into the active page as the dialog manager does: onto its first tab stop,
// an edit box's text selected whole (what a user then types replaces it).
TEST_F(RibbonBackstageTest, TabEntersThePageAtItsFirstTabStopAsADialogDoes)
{
    const HWND dialog = ::CreateWindowExW(WS_EX_CONTROLPARENT, L"#32770", L"", WS_POPUP, 0, 0, 300, 200,
                                          frame->GetSafeHwnd(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(dialog);
    other = dialog;    // destroyed by TearDown
    const HWND edit = ::CreateWindowExW(0, L"EDIT", L"hello", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                                        10, 10, 120, 20, dialog, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(edit);
    info->SetDefaultItem(FALSE);
    CXTPRibbonBackstageTab* options = view->AddTab(dialog, ID_RIBBON_SMALL_FIRST + 5, L"Options");
    options->SetDefaultItem(TRUE);

    ASSERT_TRUE(OpenView());
    ASSERT_EQ(options, view->GetActiveTab());
    ASSERT_EQ(view->GetSafeHwnd(), ::GetFocus());
    ASSERT_TRUE(testsupport::PressKeys({VK_TAB}));
    ASSERT_TRUE(testsupport::PumpUntil([edit] { return ::GetFocus() == edit; })) << "the focus stayed out of the page";
    DWORD start = 1, end = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(0u, start);
    EXPECT_EQ(5u, end) << "the edit box's text is not selected as the dialog manager selects it";
    ASSERT_TRUE(testsupport::PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(testsupport::PumpUntil([this] { return !view->GetSafeHwnd(); }));
}

// The program's activation changing either way gives the view the focus (the frame's
// WM_ACTIVATEAPP through its hook); another program that takes the foreground meanwhile keeps it.
TEST_F(RibbonBackstageTest, ActivationGivesTheViewTheFocusAndTakesNoForeground)
{
    ASSERT_TRUE(OpenView());
    ASSERT_EQ(view->GetSafeHwnd(), ::GetFocus());
    for (const BOOL active : {FALSE, TRUE}) {
        SCOPED_TRACE(active ? "activated" : "deactivated");
        ::SetFocus(page1);
        ASSERT_EQ(page1, ::GetFocus());
        frame->SendMessage(WM_ACTIVATEAPP, active, 0);
        EXPECT_EQ(view->GetSafeHwnd(), ::GetFocus()) << "the focus stayed on the page";
    }
    // The other program: a window of a thread of its own (activation between threads is what
    // WM_ACTIVATEAPP reports).
    HWND otherWindow = nullptr;
    HANDLE shown = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE quit = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread otherThread([&] {
        otherWindow = ::CreateWindowExW(0, L"STATIC", L"other program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 100, 300,
                                        200, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ::SetForegroundWindow(otherWindow);
        ::SetEvent(shown);
        while (::MsgWaitForMultipleObjects(1, &quit, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                ::DispatchMessageW(&msg);
        }
        ::DestroyWindow(otherWindow);
    });
    ::WaitForSingleObject(shown, 10000);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return ::GetForegroundWindow() == otherWindow; }));
    // (what the frame's thread does with its deactivation has come through once its queue is empty)
    testsupport::PumpPending();
    EXPECT_EQ(otherWindow, ::GetForegroundWindow()) << "the frame took the foreground back";
    EXPECT_NE(frame->GetSafeHwnd(), ::GetActiveWindow()) << "the frame is active again";
    ::SetEvent(quit);
    otherThread.join();
    ::CloseHandle(shown);
    ::CloseHandle(quit);
    ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
}

// The menu column is as wide as its widest item: a command's text plus 33 pixels without an icon,
// plus the icon and 40 with one.
TEST_F(RibbonBackstageTest, MenuWidthFollowsTheWidestCommand)
{
    const wchar_t* caption = L"A command whose caption is far wider than the column";
    CXTPControl* wide = view->AddCommand(7001, caption);
    wide->SetFlags(wide->GetFlags() | xtpFlagManualUpdate);
    LOGFONTW logFont = {};
    ::SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(logFont), &logFont, 0);
    logFont.lfHeight = -11;
    HFONT font = ::CreateFontIndirectW(&logFont);
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, font);
    RECT text = {0, 0, 0, 0};
    ::DrawTextW(dc, caption, -1, &text, DT_SINGLELINE | DT_CALCRECT);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    ::DeleteObject(font);
    ASSERT_GT(text.right + 33, 132);

    ASSERT_TRUE(OpenView());
    EXPECT_EQ(text.right + 33, view->GetMenuWidth());
    EXPECT_EQ(CRect(6, wide->GetRect().top, view->GetMenuWidth() - 6, wide->GetRect().bottom), wide->GetRect());
    ASSERT_TRUE(testsupport::PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(testsupport::PumpUntil([this] { return !view->GetSafeHwnd(); }));

    wide->SetIconId(ID_RIBBON_SMALL_FIRST);    // a 16-pixel icon
    // A click elsewhere first: two clicks on the button in a row would be a double click.
    ASSERT_TRUE(testsupport::ClickAt(ScreenCentre(CWnd::FromHandle(standIn), CRect(0, 0, 20, 20))));
    ASSERT_TRUE(OpenView());
    EXPECT_EQ(text.right + 16 + 40, view->GetMenuWidth());
    ASSERT_TRUE(testsupport::PressKeys({VK_ESCAPE}));
    ASSERT_TRUE(testsupport::PumpUntil([this] { return !view->GetSafeHwnd(); }));
}

// A click on a command closes the view and sends its command; a tab whose page died is activated
// without touching the dead handle.
TEST_F(RibbonBackstageTest, CommandClickRunsCommandAndDeadPageIsLeftAlone)
{
    ::DestroyWindow(page2);
    ASSERT_TRUE(OpenView());
    ASSERT_TRUE(testsupport::PressKeys({VK_DOWN}));
    ASSERT_TRUE(testsupport::PumpUntil([this] { return view->GetActiveTab() == recent; }));
    EXPECT_TRUE(view->GetSafeHwnd() && view->IsWindowVisible());

    const POINT saveCentre = ScreenCentre(view, save->GetRect());
    EXPECT_EQ(view->GetSafeHwnd(), ::WindowFromPoint(saveCentre));
    ASSERT_TRUE(testsupport::ClickAt(saveCentre));
    ASSERT_TRUE(testsupport::PumpUntil([this] {
        return std::count(frame->commands.begin(), frame->commands.end(), static_cast<UINT>(save->GetID())) == 1;
    }));
    EXPECT_FALSE(view->GetSafeHwnd());
    EXPECT_TRUE(::IsWindowVisible(StatusBar()));
    EXPECT_FALSE(XTPKeyboardManager()->IsHookTarget(view));
}

// A press on a tab closes the view, on the selected tab as on another (the view is no bar that the
// mouse manager tracks, so ending every bar's tracking alone would leave it open); the frame's
// windows come back and the pressed tab is selected.
TEST_F(RibbonBackstageTest, PressOnATabClosesTheView)
{
    CXTPRibbonTab* home = ribbon->GetTab(0);
    CXTPRibbonTab* view2 = ribbon->AddTab(L"&View", 2);
    AddLargeButton(view2->GetGroups()->Add(L"Show", 101), 1);
    Relayout();
    struct Row {
        const char* what;
        CXTPRibbonTab* tab;
    } rows[] = {{"selected tab", home}, {"another tab", view2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A click elsewhere first: two clicks on the button in a row would be a double click.
        ASSERT_TRUE(testsupport::ClickAt(ScreenCentre(CWnd::FromHandle(standIn), CRect(0, 0, 20, 20))));
        ASSERT_TRUE(OpenView());
        ASSERT_FALSE(::IsWindowVisible(StatusBar()));
        CRect tabRect = row.tab->GetRect();
        ASSERT_FALSE(tabRect.IsRectEmpty());
        ASSERT_TRUE(testsupport::ClickAt(ScreenCentre(ribbon, tabRect)));
        EXPECT_TRUE(testsupport::PumpUntil([this] { return !view->GetSafeHwnd(); }));
        EXPECT_FALSE(ribbon->IsBackstageViewVisible());
        EXPECT_FALSE(button->IsPopupOpen());
        EXPECT_TRUE(::IsWindowVisible(StatusBar()));
        EXPECT_FALSE(XTPKeyboardManager()->IsHookTarget(view));
        EXPECT_TRUE(testsupport::PumpUntil([&] { return ribbon->GetSelectedTab() == row.tab; }));
    }
}

// On a minimised ribbon too a press on a tab closes the view first; the press then opens the
// tab's popup, as it does with no view open.
TEST_F(RibbonBackstageTest, PressOnATabOfAMinimisedRibbonClosesTheViewAndOpensTheTabsPopup)
{
    CXTPRibbonTab* home = ribbon->GetTab(0);
    CXTPRibbonTab* view2 = ribbon->AddTab(L"&View", 2);
    AddLargeButton(view2->GetGroups()->Add(L"Show", 101), 1);
    ribbon->SetMinimized(TRUE);
    CXTPRibbonControlTab* strip = ribbon->GetControlTab();
    struct Row {
        const char* what;
        CXTPRibbonTab* tab;
    } rows[] = {{"selected tab", home}, {"another tab", view2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A click elsewhere first: two clicks on the button in a row would be a double click.
        ASSERT_TRUE(testsupport::ClickAt(ScreenCentre(CWnd::FromHandle(standIn), CRect(0, 0, 20, 20))));
        ASSERT_TRUE(testsupport::PumpUntil([this] { return !ribbon->IsTrackingMode(); }));
        ASSERT_TRUE(OpenView());
        ASSERT_FALSE(::IsWindowVisible(StatusBar()));
        CRect tabRect = row.tab->GetRect();
        ASSERT_FALSE(tabRect.IsRectEmpty());
        ASSERT_TRUE(testsupport::ClickAt(ScreenCentre(ribbon, tabRect)));
        EXPECT_TRUE(testsupport::PumpUntil([this] { return !view->GetSafeHwnd(); }));
        EXPECT_FALSE(ribbon->IsBackstageViewVisible());
        EXPECT_TRUE(::IsWindowVisible(StatusBar()));
        EXPECT_TRUE(testsupport::PumpUntil([&] {
            return ribbon->GetSelectedTab() == row.tab && strip->GetSubBar() && strip->GetSubBar()->IsTrackingMode();
        }));
    }
    CXTPCommandBars::EndAllTracking();
    EXPECT_TRUE(testsupport::PumpUntil([this] { return !ribbon->IsTrackingMode(); }));
}

// The frame destroyed while the view is open: the view leaves the keyboard manager (the frame's
// hooks go with the frame) and nothing runs on the dead frame.
TEST_F(RibbonBackstageTest, FrameDestroyedWhileOpenLeavesNoHooks)
{
    ASSERT_TRUE(OpenView());
    const CXTPHookManagerHookAble* viewTarget = view;
    ASSERT_TRUE(XTPKeyboardManager()->IsHookTarget(viewTarget));
    const HWND frameWindow = frame->GetSafeHwnd();
    frame->DestroyWindow();
    frame = nullptr;
    ribbon = nullptr;
    testsupport::PumpPending();
    EXPECT_FALSE(::IsWindow(frameWindow));
    EXPECT_FALSE(XTPKeyboardManager()->IsHookTarget(viewTarget));
    EXPECT_EQ(nullptr, GetHookManager()->FindSink(frameWindow));
    // Keys still reach the thread: nothing calls into the gone view.
    ASSERT_TRUE(testsupport::PressKeys({VK_ESCAPE}));
    testsupport::PumpPending();
}

// The button given another bar while the view is open drops the view's last reference with its
// window still standing: destroying that window runs the view's own close, which holds the view
// for a moment; the view is deleted once, its frame's windows and hooks come back, and the new
// menu opens on the next click.
TEST_F(RibbonBackstageTest, ReleasedWhileOpenGoesOnce)
{
    ASSERT_TRUE(OpenView());
    const HWND viewWindow = view->GetSafeHwnd();
    const CXTPHookManagerHookAble* viewTarget = view;
    ASSERT_FALSE(::IsWindowVisible(StatusBar()));
    view = nullptr;
    CXTPCommandBar* menu = MakeMenu();
    testsupport::PumpPending();
    EXPECT_FALSE(::IsWindow(viewWindow));
    EXPECT_FALSE(XTPKeyboardManager()->IsHookTarget(viewTarget));
    EXPECT_TRUE(::IsWindowVisible(StatusBar()));
    EXPECT_FALSE(button->IsPopupOpen());
    ASSERT_TRUE(testsupport::ClickAt(ScreenCentre(CWnd::FromHandle(standIn), CRect(0, 0, 20, 20))));
    ASSERT_EQ(menu, OpenMenu());
    ASSERT_TRUE(testsupport::PressKeys({VK_ESCAPE}));
    EXPECT_TRUE(testsupport::PumpUntil([menu] { return !menu->IsWindowVisible(); }));
}

// A command added while the view is open gets its line at the next idle update, as the frame's
// other bars lay out changed controls: it is drawn and a click on it runs it. Laid out only when
// the frame moves or a tab changes, it would stay without a rectangle, out of reach.
TEST_F(RibbonBackstageTest, ACommandAddedWhileOpenIsLaidOutAtTheIdleUpdate)
{
    ASSERT_TRUE(OpenView());
    CXTPControl* print = view->AddCommand(ID_RIBBON_SMALL_FIRST + 5, L"Print");
    print->SetFlags(print->GetFlags() | xtpFlagManualUpdate);
    view->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);

    const CRect exitRect = exitCommand->GetRect();
    const CRect printRect = print->GetRect();
    ASSERT_FALSE(printRect.IsRectEmpty());
    EXPECT_EQ(exitRect.bottom + 2, printRect.top);
    EXPECT_EQ(exitRect.left, printRect.left);
    EXPECT_EQ(exitRect.Height(), printRect.Height());

    ASSERT_TRUE(testsupport::ClickAt(ScreenCentre(view, printRect)));
    EXPECT_TRUE(testsupport::PumpUntil([this, print] {
        return std::count(frame->commands.begin(), frame->commands.end(), static_cast<UINT>(print->GetID())) == 1;
    }));
    EXPECT_FALSE(view->GetSafeHwnd());
}

namespace {

// Counts the right-button notices (0x2859) that reach a frame, whatever its own table does.
int g_rightButtonNotices = 0;
WNDPROC g_frameProc = nullptr;

LRESULT CALLBACK CountRightButtonNotices(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == XTPWM_CONTROLRBUTTONUP)
        ++g_rightButtonNotices;
    return ::CallWindowProcW(g_frameProc, window, message, wParam, lParam);
}

}    // namespace

// The view answers the messages it has its own use for; the rest reach the command bar's handling,
// as on any bar: a right-button release on a command asks the site first (0x2859), and the view
// stays open.
TEST_F(RibbonBackstageTest, ARightReleaseOnACommandAsksTheSiteAsOnAnyBar)
{
    ASSERT_TRUE(OpenView());
    const HWND frameWindow = frame->GetSafeHwnd();
    g_rightButtonNotices = 0;
    g_frameProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
        frameWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountRightButtonNotices)));
    const bool clicked = testsupport::ClickAt(ScreenCentre(view, save->GetRect()), testsupport::MouseButton::Right);
    const bool heard = testsupport::PumpUntil([] { return g_rightButtonNotices == 1; });
    ::SetWindowLongPtrW(frameWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_frameProc));
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(heard);
    EXPECT_TRUE(view->GetSafeHwnd() && view->IsWindowVisible());
    EXPECT_TRUE(frame->commands.empty());
}

// A tab that becomes active tells the site (0x1100), by a press and by the arrow keys. A site that
// answers by giving the system button another popup releases the view, one that removes the tab
// takes it from the view: the view goes on with neither freed (it lays out, forgets the tab and
// gives its page back to the frame), and the released view goes with its window.
TEST_F(RibbonBackstageTest, Bug_ASiteAnsweringATabsActivationByReplacingTheViewOrRemovingTheTabFreesNothing)
{
    enum class Answer { anotherPopup, removeTab };
    enum class Road { press, downKey };
    const struct {
        const char* what;
        Road road;
        Answer answer;
    } cases[] = {
        {"pressed, the button given another popup", Road::press, Answer::anotherPopup},
        {"by Down, the button given another popup", Road::downKey, Answer::anotherPopup},
        {"pressed, the tab removed", Road::press, Answer::removeTab},
        {"by Down, the tab removed", Road::downKey, Answer::removeTab},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh view for each case: Info (the default) and Recent.
        view = new CXTPRibbonBackstageView;
        view->SetCommandBars(frame->GetCommandBars());
        info = view->AddTab(page1, ID_RIBBON_SMALL_FIRST + 2, L"Info");
        info->SetDefaultItem(TRUE);
        recent = view->AddTab(page2, ID_RIBBON_SMALL_FIRST + 3, L"Recent");
        button->SetCommandBar(view);
        view->InternalRelease();
        // A click elsewhere first: two clicks on the button in a row would be a double click.
        ASSERT_TRUE(testsupport::ClickAt(ScreenCentre(CWnd::FromHandle(standIn), CRect(0, 0, 20, 20))));
        ASSERT_TRUE(OpenView());
        ASSERT_EQ(info, view->GetActiveTab());
        const HWND viewWindow = view->GetSafeHwnd();
        bool answered = false;
        CXTPCommandBar* replacement = nullptr;
        frame->onControlNotify = [&](const NMXTPCONTROL& record) -> LRESULT {
            if (record.hdr.code != XTP_BACKSTAGE_TABACTIVATED || record.pControl != recent || answered)
                return 0;
            answered = true;
            if (c.answer == Answer::anotherPopup)
                replacement = MakeMenu();
            else
                view->GetControls()->Remove(recent);
            return 0;
        };
        if (c.road == Road::press) {
            ASSERT_TRUE(testsupport::ClickAt(ScreenCentre(view, recent->GetRect())));
        } else {
            ASSERT_TRUE(testsupport::PressKeys({VK_DOWN}));
        }
        ASSERT_TRUE(testsupport::PumpUntil([&] { return answered; })) << "the site heard of the tab";
        testsupport::PumpPending();
        frame->onControlNotify = nullptr;
        if (c.answer == Answer::anotherPopup) {
            EXPECT_FALSE(::IsWindow(viewWindow)) << "the released view kept its window";
            EXPECT_EQ(replacement, button->GetSubBar());
            EXPECT_FALSE(button->IsPopupOpen());
            EXPECT_TRUE(::IsWindowVisible(StatusBar()));
            view = nullptr;
        } else {
            ASSERT_TRUE(::IsWindow(viewWindow));
            EXPECT_EQ(nullptr, view->GetActiveTab());
            EXPECT_EQ(nullptr, view->GetFocusedItem());
            EXPECT_EQ(frame->GetSafeHwnd(), ::GetParent(page2)) << "the removed tab's page stays the program's";
            EXPECT_FALSE(::IsWindowVisible(page2));
            ASSERT_TRUE(testsupport::PressKeys({VK_ESCAPE}));
            EXPECT_TRUE(testsupport::PumpUntil([&] { return !::IsWindow(viewWindow); }));
        }
    }
}

}    // namespace
