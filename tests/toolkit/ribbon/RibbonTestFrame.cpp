/*
 * Builds and drives a ribbon on a real sample frame for the window tests. The frame logs each
 * command, control notification and ribbon-loaded message into vectors a test reads afterwards. A
 * test's callback can answer a notification; otherwise the frame counts tab changes and answers
 * the veto flag. The free functions build the test ribbon in code, save and load it as XML text,
 * and read the checked-in fixture. MakeFrame must run before Relayout or ParkPointer; TearDown
 * destroys a live frame and clears both pointers.
 */
#include "RibbonTestFrame.h"

#include "toolkit/commandbars/XTPControlComboBox.h"
#include "toolkit/commandbars/XTPControlEdit.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPPropExchangeXMLNode.h"
#include "toolkit/ribbon/XTPRibbonControls.h"
#include "toolkit/themes/XTPResourceTheme.h"

#include "barsample/BarSampleResource.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

BEGIN_MESSAGE_MAP(CRibbonTestFrame, CBarSampleFrame)
    ON_MESSAGE(XTPWM_CONTROLNOTIFY, OnControlNotify)
    ON_MESSAGE(XTPWM_RIBBON_LOADED, OnRibbonLoaded)
END_MESSAGE_MAP()

LRESULT CRibbonTestFrame::OnRibbonLoaded(WPARAM, LPARAM lParam)
{
    // lParam is the bar that was loaded, stored unchanged so a test can compare it with its ribbon
    // pointer.
    ribbonsLoaded.push_back(lParam);
    return 0;
}

BOOL CRibbonTestFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The id is logged before the base class handles it, so commands the base consumes are still
    // seen.
    commands.push_back(LOWORD(wParam));
    return CBarSampleFrame::OnCommand(wParam, lParam);
}

LRESULT CRibbonTestFrame::OnControlNotify(WPARAM, LPARAM lParam)
{
    const auto* record = reinterpret_cast<const NMXTPCONTROL*>(lParam);
    // A null record is answered with 0 and is not logged.
    if (!record)
        return 0;
    // The code is logged before the callback runs, so the log is complete even when a test
    // answers.
    notifications.push_back(static_cast<int>(record->hdr.code));
    // When set, the callback's answer is final: the counters and the veto are left untouched.
    if (onControlNotify)
        return onControlNotify(*record);
    if (record->hdr.code == XTP_RIBBON_TCN_SELCHANGING) {
        ++changingNotifications;
        // The frame's answer to a changing tab is whatever vetoTabChange holds.
        return vetoTabChange;
    }
    if (record->hdr.code == XTP_RIBBON_TCN_SELCHANGED_SITE)
        ++changedNotifications;
    return 0;
}

CXTPControl* AddLargeButton(CXTPRibbonGroup* group, int n, BOOL beginGroup)
{
    // n is an offset into the large range: n = 3 gives id 6003.
    CXTPControl* control = group->Add(xtpControlButton, ID_RIBBON_LARGE_FIRST + n, L"Large");
    if (control)
        control->SetBeginGroup(beginGroup);
    return control;
}

CXTPControl* AddSmallButton(CXTPRibbonGroup* group, int n, BOOL beginGroup)
{
    CXTPControl* control = group->Add(xtpControlButton, ID_RIBBON_SMALL_FIRST + n, L"Small");
    if (control)
        control->SetBeginGroup(beginGroup);
    return control;
}

void BuildTestRibbon(CXTPRibbonBar* bar)
{
    CXTPRibbonTab* home = bar->AddTab(L"&Home", 1);
    CXTPRibbonGroup* single = home->GetGroups()->Add(L"Clipboard", 100);
    AddLargeButton(single, 0);
    CXTPRibbonGroup* wide = home->GetGroups()->Add(L"A caption much wider than what it holds", 101);
    AddSmallButton(wide, 0);
    AddSmallButton(wide, 1);
    CXTPRibbonGroup* grouping = home->GetGroups()->Add(L"Font", 102);
    grouping->SetControlsGrouping(TRUE);
    // i runs from 2 to 7, giving ids 6102..6107; id 6105 begins a group, splitting the six buttons
    // into two runs of three.
    for (int i = 2; i < 8; i++)
        AddSmallButton(grouping, i, i == 5);
    // Labels of different widths, so the layout has edit labels to align.
    CXTPRibbonGroup* find = home->GetGroups()->Add(L"Find", 106);
    const wchar_t* labels[] = {L"Find:", L"In:", L"Replace with:", L"Scope:"};
    for (int i = 0; i < 4; i++) {
        // Even indices are edits ("Find:", "Replace with:") and odd ones are combos, with ids
        // 6150..6153.
        const int type = i % 2 == 0 ? xtpControlEdit : xtpControlComboBox;
        CXTPControl* control = find->Add(type, ID_RIBBON_SMALL_FIRST + 50 + i, labels[i]);
        if (!control)
            continue;
        control->SetWidth(150);
        if (auto* edit = dynamic_cast<CXTPControlEdit*>(control))
            edit->ShowLabel(TRUE);
        if (auto* combo = dynamic_cast<CXTPControlComboBox*>(control)) {
            combo->SetStyle(xtpButtonCaption);
            combo->AddString(L"Document");
            combo->AddString(L"Selection");
        }
    }
    // These three groups are numbered 103..105 but come after Find (106) in the tab. Group g holds
    // small ids 6110+4g and 6111+4g, then large ids 6001+3g..6003+3g, and the first large one
    // begins a group.
    for (int g = 0; g < 3; g++) {
        CXTPRibbonGroup* group = home->GetGroups()->Add(L"Editing", 103 + g);
        AddSmallButton(group, 10 + g * 4);
        AddSmallButton(group, 11 + g * 4);
        for (int i = 0; i < 3; i++)
            AddLargeButton(group, 1 + g * 3 + i, i == 0);
    }
    CXTPRibbonTab* insert = bar->AddTab(L"&Insert", 2);
    AddLargeButton(insert->GetGroups()->Add(L"Tables", 200), 20);
    CXTPRibbonTab* design = bar->AddTab(L"Design", 3);
    // Design and Layout share colour 1 and one caption, so they form one context run.
    design->SetContextTab(1, L"Table Tools");
    AddLargeButton(design->GetGroups()->Add(L"Styles", 300), 21);
    CXTPRibbonTab* layout = bar->AddTab(L"Layout", 4);
    layout->SetContextTab(1, L"Table Tools");
    AddLargeButton(layout->GetGroups()->Add(L"Rows", 400), 22);
    // Twelve quick-access ids, 6200..6211.
    for (int i = 0; i < 12; i++)
        bar->GetQuickAccessControls()->Add(xtpControlButton, ID_RIBBON_QUICK_FIRST + i);
}

CString SaveRibbonState(CXTPRibbonBar* bar)
{
    // Tabs and groups are saved only by a customizable ribbon.
    const BOOL customizable = bar->IsCustomizable();
    // The previous flag is kept and restored after the text is read.
    bar->SetCustomizable(TRUE);
    CString text;
    {
        auto* xml = new CXTPPropExchangeXMLNode(FALSE, nullptr, L"Ribbon");
        CXTPPropExchangeSection px(xml);
        bar->ExchangeProperties(px.Get());
        text = xml->GetXML(TRUE);
    }
    bar->SetCustomizable(customizable);
    return text;
}

BOOL LoadRibbonState(CXTPRibbonBar* bar, const CString& text)
{
    // Empty text fails without touching the bar's flag.
    if (text.IsEmpty())
        return FALSE;
    const BOOL customizable = bar->IsCustomizable();
    bar->SetCustomizable(TRUE);
    BOOL loaded = FALSE;
    // A CException thrown while loading yields FALSE; either way the customizable flag is restored
    // afterwards.
    try {
        auto* xml = new CXTPPropExchangeXMLNode(TRUE, nullptr, L"Ribbon");
        CXTPPropExchangeSection px(xml);
        if (xml->LoadFromString(testsupport::Utf8(text.GetString()).c_str())) {
            bar->ExchangeProperties(px.Get());
            loaded = TRUE;
        }
    } catch (const CException&) {
        loaded = FALSE;
    }
    bar->SetCustomizable(customizable);
    return loaded;
}

CString ReadTestRibbonState()
{
    std::vector<uint8_t> bytes;
    if (!testsupport::ReadAllBytes(testsupport::FixturePath(L"ribbon-state.xml"), bytes) || bytes.empty())
        return CString();
    // The first call only measures. An empty file returned earlier, so the length comes from real
    // bytes.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()),
                          text.data(), length);
    return CString(text.c_str());
}

BOOL LoadTestRibbonState(CXTPRibbonBar* bar)
{
    return LoadRibbonState(bar, ReadTestRibbonState());
}

void RibbonFrameTest::MakeFrame(int width, int height)
{
    frame = new CRibbonTestFrame;
    // A failed ASSERT leaves MakeFrame early, with ribbon still null.
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
    frame->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_SHOWWINDOW);
    CXTPCommandBars* commandBars = frame->GetCommandBars();
    ASSERT_NE(nullptr, commandBars);
    CXTPPaintManager* theme = CreatePaintTheme(xtpThemeResource);
    commandBars->SetPaintManager(theme);
    theme->InternalRelease();

    CXTPImageManager* images = commandBars->ResolveImageManager();
    HICON icon = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    // Icons are set for all 100 ids of each range: large ids get both 32- and 16-pixel icons.
    for (int i = 0; i < 100; i++) {
        images->SetIcon(icon, static_cast<UINT>(ID_RIBBON_LARGE_FIRST + i), 32, 32);
        images->SetIcon(icon, static_cast<UINT>(ID_RIBBON_LARGE_FIRST + i), 16, 16);
        images->SetIcon(icon, static_cast<UINT>(ID_RIBBON_SMALL_FIRST + i), 16, 16);
        images->SetIcon(icon, static_cast<UINT>(ID_RIBBON_QUICK_FIRST + i), 16, 16);
    }

    // makeRibbon must be set before MakeFrame is called.
    ribbon = makeRibbon ? makeRibbon() : new CXTPRibbonBar;
    ribbon->SetCommandBars(commandBars);
    ASSERT_TRUE(commandBars->AddToolBar(ribbon, L"Ribbon", xtpBarTop));
}

void RibbonFrameTest::Relayout()
{
    frame->RecalcLayout();
    // Pending messages are pumped so the layout is finished before a test asserts.
    testsupport::PumpPending();
}

bool RibbonFrameTest::ParkPointer()
{
    CRect window;
    CRect bar;
    frame->GetWindowRect(&window);
    ribbon->GetWindowRect(&bar);
    // The point is mid-frame horizontally and halfway between the ribbon's bottom and the frame's:
    // a ribbon bottom of 150 and a window bottom of 600 give y = 375.
    return testsupport::MovePointerTo({window.CenterPoint().x, (bar.bottom + window.bottom) / 2});
}

void RibbonFrameTest::TearDown()
{
    testsupport::ReleaseHeldButtons();
    // A test may already have destroyed the window, or set frame to null itself.
    if (frame && ::IsWindow(frame->GetSafeHwnd()))
        frame->DestroyWindow();
    frame = nullptr;
    // Only the pointer is cleared; the command bars hold the ribbon.
    ribbon = nullptr;
    testsupport::PumpPending();
}
