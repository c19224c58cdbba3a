#include "RibbonTestFrame.h"

#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/themes/XTPResourceTheme.h"

#include "barsample/BarSampleResource.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

BEGIN_MESSAGE_MAP(CRibbonTestFrame, CBarSampleFrame)
    ON_MESSAGE(XTPWM_CONTROLNOTIFY, OnControlNotify)
END_MESSAGE_MAP()

BOOL CRibbonTestFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    commands.push_back(LOWORD(wParam));
    return CBarSampleFrame::OnCommand(wParam, lParam);
}

LRESULT CRibbonTestFrame::OnControlNotify(WPARAM, LPARAM lParam)
{
    const auto* record = reinterpret_cast<const NMXTPCONTROL*>(lParam);
    if (!record)
        return 0;
    notifications.push_back(static_cast<int>(record->hdr.code));
    if (onControlNotify)
        return onControlNotify(*record);
    if (record->hdr.code == XTP_RIBBON_TCN_SELCHANGING) {
        ++changingNotifications;
        return vetoTabChange;
    }
    if (record->hdr.code == XTP_RIBBON_TCN_SELCHANGED_SITE)
        ++changedNotifications;
    return 0;
}

CXTPControl* AddLargeButton(CXTPRibbonGroup* group, int n, BOOL beginGroup)
{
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

void RibbonFrameTest::MakeFrame(int width, int height)
{
    frame = new CRibbonTestFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
    frame->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_SHOWWINDOW);
    CXTPCommandBars* commandBars = frame->GetCommandBars();
    ASSERT_NE(nullptr, commandBars);
    CXTPPaintManager* theme = CreatePaintTheme(xtpThemeResource);
    commandBars->SetPaintManager(theme);
    theme->InternalRelease();

    CXTPImageManager* images = commandBars->ResolveImageManager();
    HICON icon = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    for (int i = 0; i < 100; i++) {
        images->SetIcon(icon, static_cast<UINT>(ID_RIBBON_LARGE_FIRST + i), 32, 32);
        images->SetIcon(icon, static_cast<UINT>(ID_RIBBON_LARGE_FIRST + i), 16, 16);
        images->SetIcon(icon, static_cast<UINT>(ID_RIBBON_SMALL_FIRST + i), 16, 16);
        images->SetIcon(icon, static_cast<UINT>(ID_RIBBON_QUICK_FIRST + i), 16, 16);
    }

    ribbon = new CXTPRibbonBar;
    ribbon->SetCommandBars(commandBars);
    ASSERT_TRUE(commandBars->AddToolBar(ribbon, L"Ribbon", xtpBarTop));
}

void RibbonFrameTest::Relayout()
{
    frame->RecalcLayout();
    testsupport::PumpPending();
}

void RibbonFrameTest::TearDown()
{
    testsupport::ReleaseHeldButtons();
    if (frame && ::IsWindow(frame->GetSafeHwnd()))
        frame->DestroyWindow();
    frame = nullptr;
    ribbon = nullptr;
    testsupport::PumpPending();
}
