// The bar base on a real frame without real input: the command-UI update through the frame's
// handlers, selection and popup rules, context-help hit tests, the sizes every bar works out, the
// hit test of a shaped popup, and what an accessibility client reads through oleacc. Then what the
// bar draws on WM_PRINTCLIENT in the classic themes: faces, frames, grippers, icons, the floating
// caption and a right-to-left popup's check mark, with colours read from the bar's theme; and the
// check column of a toolbar's add-or-remove-buttons menu.

#include "toolkit/commandbars/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/XTPControlPopup.h"
#include "toolkit/commandbars/XTPMouseManager.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/commandbars/XTPToolBar.h"

#include "framework/window/FrameWnd.h"

#include "BarTestSupport.h"
#include "KeepingControls.h"

#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/themes/XTPPaintManager.h"

#include "tests/support/DibCanvas.h"
#include "tests/toolkit/foundation/ImageTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/toolkit/themes/TestPaintManager.h"

#include <oleacc.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

class CommandBarTest : public BarTest {};

VARIANT Child(long id)
{
    VARIANT child;
    ::VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

// What the bar draws on WM_PRINTCLIENT into a canvas of its client size; with rightToLeft the
// canvas's layout is mirrored first, as for a window laid out right to left.
testsupport::RgbImage PrintBar(CXTPCommandBar* bar, bool rightToLeft = false)
{
    CRect client;
    bar->GetClientRect(&client);
    testsupport::DibCanvas canvas(client.Width(), client.Height());
    if (rightToLeft)
        ::SetLayout(canvas.DC(), LAYOUT_RTL);
    bar->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.DC()), PRF_CLIENT);
    ::SetLayout(canvas.DC(), 0);
    testsupport::RgbImage image;
    image.width = canvas.Width();
    image.height = canvas.Height();
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            image.pixels.push_back(canvas.At(x, y));
    return image;
}


// Gives the bar a refreshed theme of its own from the factory (the bar keeps the only reference).
CXTPPaintManager* UseTheme(CXTPCommandBar* bar, int number)
{
    CXTPPaintManager* theme = CreatePaintTheme(number);
    theme->RefreshMetrics();
    bar->SetPaintManager(theme);
    theme->InternalRelease();
    return theme;
}

} // namespace

// The frame's update handlers reach the controls through the idle update; a command nobody
// handles is disabled, a control updated by hand keeps what the program set, and a control
// hidden only by the program is still updated (its state is right when it shows again).
// A frame that cannot be made stops MakeBar with the step that failed, and leaves neither the frame
// (it deleted itself with its window) nor a bar for the test or TearDown to reach.
TEST_F(CommandBarTest, AFrameThatDoesNotLoadLeavesNothingBehind)
{
    ::testing::TestPartResultArray failures;
    CBarSampleFrame::s_pCommandBarsClass = nullptr;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        MakeBar({L"One"});
    }
    CBarSampleFrame::s_pCommandBarsClass = RUNTIME_CLASS(CXTPCommandBars);
    EXPECT_EQ(nullptr, frame);
    EXPECT_EQ(nullptr, bar);
    ASSERT_EQ(1, failures.size());
    EXPECT_TRUE(failures.GetTestPartResult(0).fatally_failed());
    EXPECT_NE(nullptr, std::strstr(failures.GetTestPartResult(0).message(), "the command bars failed"))
        << failures.GetTestPartResult(0).message();
    // Once the class is back the same fixture makes its bar.
    ASSERT_NO_FATAL_FAILURE(MakeBar({L"One"}));
    EXPECT_NE(nullptr, bar->GetSafeHwnd());
}

TEST_F(CommandBarTest, IdleUpdateAppliesTheFramesHandlersToTheControls)
{
    ASSERT_NO_FATAL_FAILURE(MakeBar({L"Plain", L"Disabled", L"Checked", L"Old name", L"No handler", L"Manual", L"Hidden"}));
    CXTPControl* manual = bar->GetControl(5);
    manual->SetFlags(manual->GetFlags() | xtpFlagManualUpdate);
    manual->SetChecked(1);
    CXTPControl* hidden = bar->GetControl(6);
    hidden->SetVisible(FALSE);

    bar->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);

    EXPECT_TRUE(bar->GetControl(0)->GetEnabled());
    EXPECT_FALSE(bar->GetControl(1)->GetEnabled());
    EXPECT_EQ(1, bar->GetControl(2)->GetChecked());
    EXPECT_EQ(CString(L"Renamed"), bar->GetControl(3)->GetCaption());
    EXPECT_FALSE(bar->GetControl(4)->GetEnabled()) << "no handler, and the options disable such commands";
    EXPECT_TRUE(manual->GetEnabled()) << "flag 8: the update leaves the control alone";
    EXPECT_EQ(1, manual->GetChecked());
    EXPECT_FALSE(hidden->GetEnabled()) << "hidden by the program only: still updated";

    // Without the option a command without handler stays enabled.
    frame->GetCommandBars()->GetCommandBarsOptions()->bDisableCommandIfNoHandler = FALSE;
    bar->GetControl(4)->SetEnabled(TRUE);
    bar->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_TRUE(bar->GetControl(4)->GetEnabled());
}

// WM_PRINTCLIENT draws the bar on the device context it is given: recorded into a metafile, the
// captions arrive as text records of their own, not inside one copied image.
TEST_F(CommandBarTest, PrintClientDrawsOnTheGivenDeviceContext)
{
    ASSERT_NO_FATAL_FAILURE(MakeBar({L"Printed"}));
    HDC metafile = ::CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, metafile);
    bar->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(metafile), PRF_CLIENT);
    HENHMETAFILE recorded = ::CloseEnhMetaFile(metafile);
    ASSERT_NE(nullptr, recorded);
    struct Seen {
        std::vector<std::wstring> texts;
        int copies = 0;
    } seen;
    ::EnumEnhMetaFile(
        nullptr, recorded,
        [](HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data) -> int {
            auto* seen = reinterpret_cast<Seen*>(data);
            if (record->iType == EMR_EXTTEXTOUTW) {
                const auto* text = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
                const auto* chars = reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(record) +
                                                                     text->emrtext.offString);
                seen->texts.emplace_back(chars, text->emrtext.nChars);
            } else if (record->iType == EMR_BITBLT || record->iType == EMR_STRETCHBLT ||
                       record->iType == EMR_STRETCHDIBITS) {
                ++seen->copies;
            }
            return 1;
        },
        &seen, nullptr);
    ::DeleteEnhMetaFile(recorded);
    EXPECT_NE(seen.texts.end(), std::find(seen.texts.begin(), seen.texts.end(), std::wstring(L"Printed")))
        << seen.texts.size() << " text records, " << seen.copies << " image copies";
}

// Disabling through the update unchecks a control that the same update did not check.
TEST_F(CommandBarTest, UpdateObjectUnchecksWhatItDisablesUnlessItCheckedIt)
{
    ASSERT_NO_FATAL_FAILURE(MakeBar({L"One"}));
    CXTPControl* control = bar->GetControl(0);
    CXTPCommandBar::CCommandBarCmdUI state;
    state.m_pControl = control;
    control->SetChecked(1);
    state.Enable(FALSE);
    EXPECT_EQ(0, control->GetChecked());
    EXPECT_FALSE(control->GetEnabled());

    CXTPCommandBar::CCommandBarCmdUI second;
    second.m_pControl = control;
    second.SetCheck(1);
    second.Enable(FALSE);
    EXPECT_EQ(1, control->GetChecked());
    second.SetText(L"Texted");
    EXPECT_EQ(CString(L"Texted"), control->GetCaption());
}

TEST_F(CommandBarTest, SelectionAndPopupRules)
{
    ASSERT_NO_FATAL_FAILURE(MakeBar({L"One", L"Two"}));
    EXPECT_TRUE(bar->SelectControl(1));
    EXPECT_EQ(1, bar->GetHotIndex());
    EXPECT_EQ(xtpSelectedByMouse, bar->GetControl(1)->GetSelectionState());
    EXPECT_FALSE(bar->SelectControl(1)) << "the selected index again does nothing";
    EXPECT_TRUE(bar->SelectControl(0, xtpSelectedByKeyboardBackward));
    EXPECT_EQ(xtpNotSelected, bar->GetControl(1)->GetSelectionState());
    EXPECT_EQ(xtpSelectedByKeyboardBackward, bar->GetControl(0)->GetSelectionState());
    EXPECT_FALSE(bar->SelectControl(7)) << "no control there";
    EXPECT_TRUE(bar->SelectControl(-1));
    EXPECT_EQ(-1, bar->GetHotIndex());

    // A disabled control's popup cannot open, and the open index stays -1.
    bar->GetControl(0)->SetEnabled(FALSE);
    EXPECT_FALSE(bar->OpenControlPopup(0));
    EXPECT_EQ(-1, bar->GetPopupedIndex());
    // A button has no popup to open: the tracking it started ends with the refusal's reset.
    EXPECT_FALSE(bar->OpenControlPopup(1));
    EXPECT_EQ(-1, bar->GetPopupedIndex());
    bar->SetTrackingState(0);
}

// Removing the selected control makes the bar select nothing first, also when the collection then
// keeps the control: a kept control is no longer hot, as any removed one would be.
TEST_F(CommandBarTest, RemovingTheSelectedControlDeselectsItEvenWhenItIsKept)
{
    ASSERT_NO_FATAL_FAILURE(MakeBar({L"One"}));
    auto* keeping = new CKeepingControls;
    bar->SetControls(keeping);
    keeping->Add(xtpControlButton, ID_TEST_PLAIN);
    CXTPControl* kept = keeping->Add(xtpControlButton, ID_TEST_CHECKED);
    keeping->kept = kept;
    bar->RecalcLayout();
    ASSERT_TRUE(bar->SelectControl(1));

    keeping->Remove(kept);
    EXPECT_EQ(2, keeping->GetCount()) << "the collection kept it";
    EXPECT_EQ(kept, keeping->GetAt(1));
    EXPECT_EQ(-1, bar->GetHotIndex());
    EXPECT_EQ(xtpNotSelected, kept->GetSelectionState());

    // An unselected kept control: the selection elsewhere stays.
    ASSERT_TRUE(bar->SelectControl(0));
    keeping->Remove(kept);
    EXPECT_EQ(0, bar->GetHotIndex());
}

TEST_F(CommandBarTest, TrackingStateRegistersTheBarWithTheThreadsManagers)
{
    ASSERT_NO_FATAL_FAILURE(MakeBar({L"One", L"Two"}));
    CXTPMouseManager* mouse = XTPMouseManager();
    ASSERT_TRUE(bar->SetTrackingState(1, TRUE, TRUE));
    EXPECT_TRUE(mouse->IsTracked(bar));
    EXPECT_TRUE(XTPKeyboardManager()->IsHookTarget(bar));
    EXPECT_NE(nullptr, XTPKeyboardManager()->GetKeyboardHook());
    EXPECT_EQ(0, bar->GetHotIndex()) << "select-first picks the first navigable control";
    EXPECT_FALSE(bar->SetTrackingState(2)) << "already tracking: only the mode changes";
    EXPECT_EQ(2, bar->GetTrackingMode());
    EXPECT_FALSE(mouse->IsTrackedOtherThan(bar));

    CXTPCommandBars::EndAllTracking();
    EXPECT_FALSE(bar->IsTrackingMode());
    EXPECT_FALSE(mouse->IsTracked(bar));
    EXPECT_EQ(nullptr, XTPKeyboardManager()->GetKeyboardHook()) << "no target left: the hooks go";
    EXPECT_EQ(nullptr, XTPKeyboardManager()->GetCallWndProcHook());
}

// A frame in context-help mode asks the bar what is under a point.
TEST_F(CommandBarTest, HelpHitTestAnswersTheControlsHelpContext)
{
    ASSERT_NO_FATAL_FAILURE(MakeBar({L"One", L"Two"}));
    bar->GetControl(1)->SetHelpId(77);
    const POINT first = CentreOf(0);
    const POINT second = CentreOf(1);
    EXPECT_EQ(ID_TEST_PLAIN + 0x10000, bar->SendMessage(WM_HELPHITTEST, 0, MAKELPARAM(first.x, first.y)));
    EXPECT_EQ(77 + 0x10000, bar->SendMessage(WM_HELPHITTEST, 0, MAKELPARAM(second.x, second.y)));
    EXPECT_EQ(100 + 0x50000, bar->SendMessage(WM_HELPHITTEST, 0, MAKELPARAM(400, 5)))
        << "no control: the bar's own id";
    // A help id from a saved state gives the 32-bit context it stands for, whatever the int.
    bar->GetControl(1)->SetHelpId(0x7FFF0000);
    EXPECT_EQ(0x80000000u, static_cast<DWORD>(bar->SendMessage(WM_HELPHITTEST, 0, MAKELPARAM(second.x, second.y))));
    bar->GetControl(1)->SetHelpId(INT_MAX);
    EXPECT_EQ(0x8000FFFFu, static_cast<DWORD>(bar->SendMessage(WM_HELPHITTEST, 0, MAKELPARAM(second.x, second.y))));
    bar->GetControl(1)->SetHelpId(77);

    // Outside help mode the hit test is the window's own; in help mode a button is client area
    // and a popup item without a command a menu.
    CXTPControl* popup = bar->GetControls()->Add(xtpControlPopup, 0);
    popup->SetCaption(L"More");
    bar->RecalcLayout();
    auto hitAt = [&](CXTPControl* control) {
        CPoint screen(control->GetRect().CenterPoint());
        bar->ClientToScreen(&screen);
        return bar->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    };
    EXPECT_EQ(HTCLIENT, hitAt(bar->GetControl(0)));
    EXPECT_EQ(HTCLIENT, hitAt(popup));
    frame->m_bHelpMode = TRUE;
    EXPECT_EQ(HTCLIENT, hitAt(bar->GetControl(0)));
    EXPECT_EQ(HTMENU, hitAt(popup));
    frame->m_bHelpMode = FALSE;
}

// The icon and button sizes every bar works out from its own sizes, the options and the paint
// manager.
TEST_F(CommandBarTest, IconAndButtonSizesFollowTheBarTheOptionsAndThePaintManager)
{
    ASSERT_NO_FATAL_FAILURE(MakeBar({L"One"}));
    CXTPCommandBarsOptions* options = frame->GetCommandBars()->GetCommandBarsOptions();
    TestPaintManager* paintManager = new TestPaintManager;
    frame->GetCommandBars()->SetPaintManager(paintManager);
    paintManager->InternalRelease();

    struct Case {
        const char* name;
        CSize ownIcon, ownButton, optionIcons, optionLarge;
        BOOL large;
        CSize icon, button;
    };
    const Case cases[] = {
        {"all defaults", {0, 0}, {0, 0}, {0, 0}, {0, 0}, FALSE, {16, 16}, {22, 22}},
        {"the options' size", {0, 0}, {0, 0}, {20, 18}, {0, 0}, FALSE, {20, 18}, {26, 24}},
        {"the bar's own icon size wins", {24, 24}, {0, 0}, {20, 18}, {0, 0}, FALSE, {24, 24}, {30, 30}},
        {"own button size", {0, 0}, {40, 30}, {0, 0}, {0, 0}, FALSE, {16, 16}, {40, 30}},
        {"large icons from the paint manager", {0, 0}, {0, 0}, {0, 0}, {0, 0}, TRUE, {32, 32}, {38, 38}},
        {"large icons from the options", {0, 0}, {0, 0}, {0, 0}, {28, 28}, TRUE, {28, 28}, {34, 34}},
        {"large icons but an own button size", {0, 0}, {30, 30}, {20, 20}, {28, 28}, TRUE, {20, 20}, {30, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bar->SetIconSize(c.ownIcon);
        bar->SetButtonSize(c.ownButton);
        options->szIcons = c.optionIcons;
        options->szLargeIcons = c.optionLarge;
        options->bLargeIcons = c.large;
        EXPECT_EQ(c.icon, bar->GetIconSize());
        EXPECT_EQ(c.button, bar->GetButtonSize());
    }

    // Without command bars: 16 x 16, and twice the own icon size for large icons.
    CTestBar lone;
    EXPECT_EQ(CSize(16, 16), lone.GetIconSize());
    EXPECT_EQ(CSize(32, 32), lone.GetLargeIconSize());
    lone.SetIconSize(CSize(20, 20));
    EXPECT_EQ(CSize(40, 40), lone.GetLargeIconSize());
    EXPECT_EQ(CSize(26, 26), lone.GetButtonSize());
}

// A popup with a window region is hit only inside the region.
TEST_F(CommandBarTest, PopupHitTestHonoursTheWindowRegion)
{
    ASSERT_NO_FATAL_FAILURE(MakeBar({L"One"}));
    CRect window;
    bar->GetWindowRect(&window);
    const CPoint corner(window.left + 1, window.top + 1);
    const CPoint middle(window.left + window.Width() / 2, window.top + window.Height() / 2);
    EXPECT_TRUE(bar->HitTestBar(corner));
    EXPECT_FALSE(bar->HitTestBar(CPoint(window.right + 5, window.top)));
    bar->SetPosition(xtpBarPopup);
    EXPECT_TRUE(bar->HitTestBar(corner)) << "no region: the whole window";
    ::SetWindowRgn(bar->m_hWnd, ::CreateEllipticRgn(0, 0, window.Width(), window.Height()), FALSE);
    EXPECT_FALSE(bar->HitTestBar(corner));
    EXPECT_TRUE(bar->HitTestBar(middle));
    bar->SetPosition(xtpBarTop);
    EXPECT_TRUE(bar->HitTestBar(corner)) << "docked bars ignore regions";
}

// An accessibility client reads the bar and its controls through oleacc.
TEST_F(CommandBarTest, AccessibilityClientReadsTheBarAndItsControls)
{
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    ASSERT_NO_FATAL_FAILURE(MakeBar({L"&Open\tCtrl+O", L"Save"}));
    IAccessible* accessible = nullptr;
    ASSERT_EQ(S_OK, bar->GetWindowAccessibleObject(bar->m_hWnd, OBJID_CLIENT, __uuidof(IAccessible),
                                                   reinterpret_cast<void**>(&accessible)));
    ASSERT_NE(nullptr, accessible);
    long count = 0;
    EXPECT_EQ(S_OK, accessible->get_accChildCount(&count));
    EXPECT_EQ(2, count);
    BSTR name = nullptr;
    ASSERT_EQ(S_OK, accessible->get_accName(Child(CHILDID_SELF), &name));
    EXPECT_STREQ(L"Test bar", name);
    ::SysFreeString(name);
    ASSERT_EQ(S_OK, accessible->get_accName(Child(1), &name));
    EXPECT_STREQ(L"Open\tCtrl+O", name);
    ::SysFreeString(name);
    VARIANT role;
    ASSERT_EQ(S_OK, accessible->get_accRole(Child(CHILDID_SELF), &role));
    EXPECT_EQ(ROLE_SYSTEM_TOOLBAR, role.lVal);
    ASSERT_EQ(S_OK, accessible->get_accRole(Child(2), &role));
    EXPECT_EQ(ROLE_SYSTEM_MENUITEM, role.lVal);
    VARIANT state;
    ASSERT_EQ(S_OK, accessible->get_accState(Child(2), &state));
    EXPECT_EQ(0x300000, state.lVal);
    bar->SelectControl(1);
    ASSERT_EQ(S_OK, accessible->get_accState(Child(2), &state));
    EXPECT_EQ(0x300086, state.lVal);
    bar->SetType(xtpBarTypeMenuBar);
    ASSERT_EQ(S_OK, accessible->get_accRole(Child(CHILDID_SELF), &role));
    EXPECT_EQ(ROLE_SYSTEM_MENUBAR, role.lVal);
    bar->SetType(xtpBarTypePopup);
    ASSERT_EQ(S_OK, accessible->get_accRole(Child(CHILDID_SELF), &role));
    EXPECT_EQ(ROLE_SYSTEM_MENUPOPUP, role.lVal);
    bar->SetType(xtpBarTypeNormal);
    accessible->Release();
    ::CoUninitialize();
}

// A screen reader climbs from an open menu to the item that opened it: the popup's accessible
// parent is that control. A context menu, opened by no control, answers its window's parent.
TEST_F(CommandBarTest, AnOpenPopupsAccessibleParentIsTheControlThatOpenedIt)
{
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    ASSERT_NO_FATAL_FAILURE(MakeBar({L"One"}));
    auto* item = static_cast<CXTPControlPopup*>(bar->GetControls()->Add(xtpControlPopup, ID_TEST_PLAIN + 1));
    ASSERT_NE(nullptr, item);
    item->SetCaption(L"&Tools");
    CXTPPopupBar* popup = CXTPCommandBars::CreatePopupBar(frame->GetCommandBars());
    ASSERT_NE(nullptr, popup);
    popup->GetControls()->Add(xtpControlButton, ID_TEST_CHECKED)->SetCaption(L"Options");
    item->SetCommandBar(popup);
    popup->InternalRelease();    // the item holds it now
    bar->RecalcLayout();

    const auto parentOf = [&](HWND window, IAccessible** parent) {
        *parent = nullptr;
        IAccessible* accessible = nullptr;
        HRESULT hr = bar->GetWindowAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                                    reinterpret_cast<void**>(&accessible));
        if (FAILED(hr) || !accessible)
            return FAILED(hr) ? hr : E_FAIL;
        IDispatch* dispatch = nullptr;
        hr = accessible->get_accParent(&dispatch);
        accessible->Release();
        if (hr != S_OK || !dispatch)
            return hr == S_OK ? E_FAIL : hr;
        hr = dispatch->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(parent));
        dispatch->Release();
        return hr;
    };

    ASSERT_TRUE(bar->OpenControlPopup(1));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return popup->IsVisible() == TRUE; }));
    IAccessible* parent = nullptr;
    ASSERT_EQ(S_OK, parentOf(popup->GetSafeHwnd(), &parent));
    EXPECT_EQ(item->GetAccessible(), parent) << "the item's own accessible object";
    BSTR name = nullptr;
    ASSERT_EQ(S_OK, parent->get_accName(Child(CHILDID_SELF), &name));
    EXPECT_STREQ(L"Tools", name);
    ::SysFreeString(name);
    parent->Release();
    CXTPCommandBars::EndAllTracking();
    testsupport::PumpPending();

    // As a context menu it has no control above it and answers as the bar's own window does
    // (Wine's oleacc has no standard window object to give: both answers are its failure then).
    IAccessible* barParent = nullptr;
    const HRESULT barAnswer = parentOf(bar->GetSafeHwnd(), &barParent);
    if (barParent)
        barParent->Release();
    ASSERT_TRUE(popup->TrackAt(200, 200));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return popup->IsVisible() == TRUE; }));
    EXPECT_EQ(barAnswer, parentOf(popup->GetSafeHwnd(), &parent));
    if (parent)
        parent->Release();
    CXTPCommandBars::EndAllTracking();
    testsupport::PumpPending();
    ::CoUninitialize();
}

// The bar draws its controls through the process-wide theme (the Default one here): a checked
// button that is not hot shows the checked dither of the face and highlight colours inside its
// frame, and loses it when the pointer makes it hot. Drawn by the bar itself on WM_PRINTCLIENT.
TEST_F(CommandBarTest, CheckedButtonShowsTheDitherUntilItIsHot)
{
    ASSERT_NO_FATAL_FAILURE(MakeBar({L"Checked"}));
    CXTPControl* control = bar->GetControl(0);
    control->SetChecked(1);
    CXTPPaintManager* paintManager = bar->ResolvePaintManager();
    ASSERT_NE(nullptr, paintManager);
    const COLORREF face = paintManager->GetColor(COLOR_BTNFACE);
    const COLORREF highlight = paintManager->GetColor(COLOR_BTNHIGHLIGHT);
    ASSERT_NE(face, highlight);

    CRect client;
    bar->GetClientRect(&client);
    testsupport::DibCanvas canvas(client.Width(), client.Height());
    // A strip inside the frame, away from the caption in the middle.
    CRect strip = control->GetRect();
    strip.DeflateRect(2, 2);
    strip.right = strip.left + 6;
    strip.bottom = strip.top + 3;
    const auto countIn = [&](COLORREF colour) {
        int count = 0;
        for (int y = strip.top; y < strip.bottom; ++y)
            for (int x = strip.left; x < strip.right; ++x)
                count += canvas.At(x, y) == colour;
        return count;
    };
    const auto neighboursAlike = [&](COLORREF colour) {
        for (int y = strip.top; y < strip.bottom; ++y)
            for (int x = strip.left; x + 1 < strip.right; ++x)
                if (canvas.At(x, y) == colour && canvas.At(x + 1, y) == colour)
                    return true;
        return false;
    };

    bar->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.DC()), PRF_CLIENT);
    const int area = strip.Width() * strip.Height();
    EXPECT_EQ(area / 2, countIn(highlight));
    EXPECT_EQ(area / 2, countIn(face));
    EXPECT_FALSE(neighboursAlike(highlight)) << "a dither: highlight and face alternate";

    bar->SelectControl(0);
    canvas.Clear();
    bar->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.DC()), PRF_CLIENT);
    EXPECT_LT(countIn(highlight), area / 2) << "hot: the dither is gone";
}

// Without disabled images a disabled 24-bit icon is embossed: its silhouette in the shadow colour
// over the same silhouette in the highlight colour one pixel down and right, none of its own
// colours left. The button is icon-only, so the icon is centred in it.
TEST_F(CommandBarTest, DisabledIconWithoutDisabledImagesIsEmbossedOnTheBar)
{
    ASSERT_NO_FATAL_FAILURE(MakeBar({L"Plain"}));
    CXTPPaintManager* theme = UseTheme(bar, xtpThemeDefault);
    theme->GetIconOptions()->bUseDisabledIcons = FALSE;
    const COLORREF red = RGB(200, 0, 0);
    auto* images = new CXTPImageManager;
    HICON icon = imagetest::Solid24BitIcon(red);
    ASSERT_TRUE(images->SetIcon(icon, ID_TEST_PLAIN, 16, 16));
    ::DestroyIcon(icon);
    bar->SetImageManager(images);
    images->InternalRelease();
    CXTPControl* control = bar->GetControl(0);
    control->SetStyle(xtpButtonIcon);
    bar->RecalcLayout();

    const CPoint centre = control->GetRect().CenterPoint();
    const CRect at(centre.x - 8, centre.y - 8, centre.x + 8, centre.y + 8);
    const COLORREF shadow = theme->GetColor(COLOR_BTNSHADOW);
    const COLORREF highlight = theme->GetColor(COLOR_BTNHIGHLIGHT);

    const testsupport::RgbImage enabled = PrintBar(bar);
    EXPECT_TRUE(testsupport::RegionIs(enabled, at, red)) << "enabled: the icon's own colours";

    control->SetEnabled(FALSE);
    const testsupport::RgbImage disabled = PrintBar(bar);
    EXPECT_TRUE(testsupport::RegionIs(disabled, at, shadow)) << "the silhouette in the shadow colour";
    EXPECT_TRUE(testsupport::RegionIs(disabled, CRect(at.right, at.top + 1, at.right + 1, at.bottom + 1), highlight))
        << "its highlight copy shows one pixel right";
    EXPECT_TRUE(testsupport::RegionIs(disabled, CRect(at.left + 1, at.bottom, at.right + 1, at.bottom + 1), highlight))
        << "... and one pixel down";
    EXPECT_NE(highlight, disabled.At(at.right, at.top)) << "the copy is offset, not grown";
    EXPECT_EQ(0, testsupport::CountColour(disabled, control->GetRect(), red));
}

// A docked bar's gripper: the Default theme draws one raised bar 3 pixels wide and reserves 6
// pixels, Visual Studio 6 draws two and reserves 10. Columns past the reservation are plain face.
TEST_F(CommandBarTest, VisualStudio6ReservesATenPixelDoubleGripperWhereTheDefaultThemeReservesSix)
{
    ASSERT_NO_FATAL_FAILURE(MakeBar({}));
    bar->SetPosition(xtpBarTop);
    ASSERT_TRUE(bar->HasGripper());
    struct Case {
        int theme;
        int reserved;
        std::vector<int> lightColumns;    // the left edges of the raised bars
    };
    const Case cases[] = {
        {xtpThemeDefault, 6, {3}},
        {xtpThemeVisualStudio6, 10, {3, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "theme " << c.theme);
        CXTPPaintManager* theme = UseTheme(bar, c.theme);
        EXPECT_EQ(CSize(c.reserved, 0), theme->DrawCommandBarGripper(nullptr, bar, FALSE));
        const COLORREF face = theme->GetColor(COLOR_BTNFACE);
        const COLORREF light = theme->GetColor(COLOR_BTNHIGHLIGHT);
        const COLORREF shadow = theme->GetColor(COLOR_BTNSHADOW);

        const testsupport::RgbImage image = PrintBar(bar);
        const int bottom = image.height - 3;
        for (int left : c.lightColumns) {
            EXPECT_TRUE(testsupport::RegionIs(image, CRect(left, 3, left + 1, bottom - 1), light)) << left;
            EXPECT_TRUE(testsupport::RegionIs(image, CRect(left + 1, 4, left + 2, bottom - 1), face)) << left;
            EXPECT_TRUE(testsupport::RegionIs(image, CRect(left + 2, 4, left + 3, bottom), shadow)) << left;
        }
        EXPECT_TRUE(testsupport::RegionIs(image, CRect(c.reserved - 1, 4, c.reserved, bottom), shadow))
            << "the last bar ends at the reservation's last column";
        EXPECT_TRUE(testsupport::RegionIs(image, CRect(c.reserved, 1, c.reserved + 8, image.height - 1), face))
            << "nothing of the gripper past it";
    }
}

// A checked menu item without an icon shows a check mark in its icon box. On a right-to-left
// canvas the box lands at the right end, and the mark keeps its usual shape: short arm on the
// left, vertex below the middle (the mirror would otherwise flip it).
TEST_F(CommandBarTest, CheckMarkOnARightToLeftPopupLandsMirroredTheUsualWayRound)
{
    ASSERT_NO_FATAL_FAILURE(MakeBar({L"Checked"}));
    CXTPPaintManager* theme = UseTheme(bar, xtpThemeDefault);
    bar->SetType(xtpBarTypePopup);
    bar->SetPosition(xtpBarPopup);
    CXTPControl* control = bar->GetControl(0);
    control->SetChecked(1);
    control->SetStyle(xtpButtonCaption);
    CRect client;
    bar->GetClientRect(&client);
    control->SetRect(3, 3, client.right - 3, 3 + 22);
    const COLORREF text = theme->GetColor(COLOR_BTNTEXT);
    const int box = std::max(theme->GetTextHeight(), 16 + 4);

    for (bool rightToLeft : {false, true}) {
        SCOPED_TRACE(rightToLeft ? "right to left" : "left to right");
        const testsupport::RgbImage image = PrintBar(bar, rightToLeft);
        const int boxLeft = rightToLeft ? client.right - 3 - box : 3;
        const CRect boxRect(boxLeft, 3, boxLeft + box, 3 + 22);
        int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
        for (int y = boxRect.top; y < boxRect.bottom; ++y)
            for (int x = boxRect.left; x < boxRect.right; ++x)
                if (image.At(x, y) == text) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_LE(left, right) << "no mark in the box at " << boxLeft;
        EXPECT_GT(bottom, boxRect.CenterPoint().y) << "the vertex lies below the middle";
        int vertexX = -1;
        for (int x = left; x <= right; ++x)
            if (image.At(x, bottom) == text)
                vertexX = x;
        EXPECT_LT(vertexX - left, right - vertexX) << "short arm on the left: vertex " << vertexX << " in " << left
                                                   << ".." << right;
    }
}

// A floating bar carries its caption: the active-caption colour from (3, 3) to 3 pixels short of
// the right edge, 15 pixels high with the prefix's small font, its title at the left in the
// caption's text colour and the right end kept free for the caption buttons.
TEST_F(CommandBarTest, FloatingBarDrawsItsTitleOnTheCaptionColours)
{
    ASSERT_NO_FATAL_FAILURE(MakeBar({}));
    CXTPPaintManager* theme = UseTheme(bar, xtpThemeDefault);
    bar->SetPosition(xtpBarFloating);
    CRect client;
    bar->GetClientRect(&client);
    CClientDC dc(bar);
    const CSize caption = theme->DrawCommandBarGripper(&dc, bar, FALSE);
    const int right = client.right - 3;
    ASSERT_EQ(right - 3, caption.cx);
    const int bottom = caption.cy + 3;
    EXPECT_GE(bottom, 18);
    EXPECT_EQ(CSize(0, 0), theme->DrawCommandBarGripper(nullptr, bar, FALSE)) << "no DC, no caption";

    const COLORREF back = theme->GetColor(COLOR_ACTIVECAPTION);
    const COLORREF text = theme->GetColor(COLOR_CAPTIONTEXT);
    ASSERT_NE(back, text);
    const testsupport::RgbImage image = PrintBar(bar);
    const int titleEnd = right - 2 * (bottom - 3);
    EXPECT_TRUE(testsupport::RegionIs(image, CRect(titleEnd, 3, right, bottom), back)) << "the free right end";
    EXPECT_GT(testsupport::CountColour(image, CRect(5, 3, titleEnd, bottom), text), 10) << "the title";
    EXPECT_EQ(0, testsupport::CountColour(image, CRect(3, bottom, right, client.bottom - 2), back))
        << "nothing of the caption below it";
}

// The bar's face and frame in the Default theme: docked bars raised unless their face is flat;
// floating bars and popups an outer frame of face and dark shadow with a raised one inside it.
TEST_F(CommandBarTest, BarFramesFollowThePositionAndTheFlatFace)
{
    ASSERT_NO_FATAL_FAILURE(MakeBar({}));
    CXTPPaintManager* theme = UseTheme(bar, xtpThemeDefault);
    const COLORREF face = theme->GetColor(COLOR_BTNFACE);
    const COLORREF light = theme->GetColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = theme->GetColor(COLOR_BTNSHADOW);
    const COLORREF dark = theme->GetColor(COLOR_3DDKSHADOW);
    bar->SetBarStyle(bar->GetBarStyle() & ~XTP_CBRS_GRIPPER);
    const struct {
        const char* name;
        int position;
        BOOL flat;
        COLORREF topLeft, bottomRight;              // the outermost pixels
        COLORREF innerTopLeft, innerBottomRight;    // one pixel in
    } cases[] = {
        {"docked", xtpBarTop, FALSE, light, shadow, face, face},
        {"docked, flat face", xtpBarTop, TRUE, face, face, face, face},
        {"floating", xtpBarFloating, FALSE, face, dark, light, shadow},
        {"floating, flat face", xtpBarFloating, TRUE, face, dark, light, shadow},
        {"popup", xtpBarPopup, FALSE, face, dark, light, shadow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bar->SetPosition(c.position);
        theme->m_bFlatToolBar = c.flat;
        const testsupport::RgbImage image = PrintBar(bar);
        const int w = image.width;
        const int h = image.height;
        // (the floating caption covers the top of a floating bar from (3, 3): read the left edge)
        EXPECT_EQ(c.topLeft, image.At(0, h / 2)) << "left edge";
        EXPECT_EQ(c.bottomRight, image.At(w / 2, h - 1)) << "bottom edge";
        EXPECT_EQ(c.innerTopLeft, image.At(1, h / 2)) << "one pixel in on the left";
        EXPECT_EQ(c.innerBottomRight, image.At(w / 2, h - 2)) << "one pixel in at the bottom";
        EXPECT_EQ(face, image.At(w / 2, h / 2 + 4)) << "the face";
    }
}

namespace {

// A site that offers customisation: its toolbars' expand menus list add-or-remove menus.
class CCustomizingFrame : public CBarTestFrame {
protected:
    void OnCustomize() {}
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCustomizingFrame, CBarTestFrame)
    ON_COMMAND(XTP_ID_CUSTOMIZE, OnCustomize)
END_MESSAGE_MAP()

} // namespace

// A toolbar's add-or-remove-buttons menu shows each check in a column of its own: the icon column
// is two cells wide, the check stands in the first cell and the icon in the second, in the
// Default and the Office theme.
TEST(AddRemoveButtonsMenu, ChecksStandInAColumnOfTheirOwnBesideTheIcons)
{
    RegistryApp app{L"AddRemoveMenu"};
    auto* frame = new CCustomizingFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
    frame->SetWindowPos(nullptr, 100, 100, 500, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
    CXTPCommandBars* bars = frame->GetCommandBars();
    ASSERT_TRUE(bars->IsCustomizeAvail());
    const COLORREF green = RGB(0, 160, 0);
    auto* images = new CXTPImageManager;
    HICON icon = imagetest::Solid24BitIcon(green);
    ASSERT_TRUE(images->SetIcon(icon, ID_TEST_PLAIN, 16, 16));
    ::DestroyIcon(icon);
    bars->SetImageManager(images);
    images->InternalRelease();
    CXTPToolBar* toolBar = bars->CreateToolBar(L"Tools", xtpBarTop);
    ASSERT_NE(nullptr, toolBar);
    toolBar->GetControls()->Add(xtpControlButton, ID_TEST_PLAIN);
    toolBar->GetControls()->CreateOriginalControls();

    for (int theme : {xtpThemeDefault, xtpThemeOffice}) {
        SCOPED_TRACE(theme);
        CXTPPopupBar* expand = CXTPCommandBars::CreatePopupBar(bars);
        bars->AddAddRemoveMenuToExpandMenu(toolBar, expand);
        ASSERT_GE(expand->GetControlCount(), 1);
        auto* menu = dynamic_cast<CXTPPopupBar*>(expand->GetControl(0)->GetSubBar());
        ASSERT_NE(nullptr, menu);
        EXPECT_TRUE(menu->IsAddRemoveButtonsPopup());
        CXTPPaintManager* paint = UseTheme(menu, theme);
        EXPECT_EQ(2 * paint->GetButtonSize(menu).cx + 1, paint->GetIconColumnWidth(menu));
        EXPECT_TRUE(paint->HasCheckColumn(menu));

        ASSERT_TRUE(menu->TrackAt(150, 150));
        ASSERT_TRUE(testsupport::PumpUntil([&] { return menu->IsVisible() == TRUE; }));
        CXTPControl* item = menu->GetControl(0);
        ASSERT_TRUE(item->GetChecked()) << "the button is on the toolbar";
        const CRect row = item->GetRect();
        const testsupport::RgbImage image = PrintBar(menu);
        int greenLeft = INT_MAX;
        for (int y = row.top; y < row.bottom; ++y) {
            for (int x = row.left; x < row.right; ++x) {
                if (image.At(x, y) == green)
                    greenLeft = std::min(greenLeft, x);
            }
        }
        ASSERT_NE(INT_MAX, greenLeft) << "no icon drawn";
        const int cell = (paint->GetIconColumnWidth(menu) - 1) / 2;
        EXPECT_GE(greenLeft, row.left + cell) << "the icon is in the first cell";
        int mark = 0;
        for (int y = row.top; y < row.bottom; ++y) {
            for (int x = row.left; x < greenLeft; ++x) {
                const COLORREF c = image.At(x, y);
                mark += GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64;
            }
        }
        EXPECT_GT(mark, 4) << "no check mark left of the icon";
        CXTPCommandBars::EndAllTracking();
        testsupport::PumpPending();
        expand->InternalRelease();
    }
    frame->DestroyWindow();
    testsupport::PumpPending();
}
