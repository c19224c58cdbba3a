// The ribbon and what the application does to it while the ribbon waits on the application: a
// tab change the site answers, and a placeholder's expansion among the controls the ribbon keeps.
// Each runs under the heap check, so a freed tab or bar read afterwards crashes the case that
// reaches it.

#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControlExt.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonControls.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/ribbon/XTPRibbonTab.h"

#include "RibbonTestFrame.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

POINT OwnerAnswerScreenCentre(CXTPCommandBar* bar, const CRect& rect)
{
    POINT point = rect.CenterPoint();
    ::ClientToScreen(bar->GetSafeHwnd(), &point);
    return point;
}

// The site hears of a tab change three times: before it (-552, its answer may refuse it), after it
// (-551) and once more from the tab strip (100). A handler may remove the tab being selected or
// close the whole frame; the change must then touch neither the tab nor the ribbon.
TEST_F(RibbonFrameTest, Bug_ASiteThatTakesAwayTheTabOrTheFrameWhileHearingOfATabChangeIsNotTouchedAfter)
{
    struct Case {
        const char* what;
        UINT code;
        bool closeFrame;
    };
    const Case cases[] = {
        {"the tab removed while the change is asked for", XTP_RIBBON_TCN_SELCHANGING, false},
        {"the frame closed while the change is asked for", XTP_RIBBON_TCN_SELCHANGING, true},
        {"the tab removed once the site heard of the change", XTP_RIBBON_TCN_SELCHANGED_SITE, false},
        {"the frame closed once the site heard of the change", XTP_RIBBON_TCN_SELCHANGED_SITE, true},
        {"the tab removed once the strip told of the change", XTP_RIBBON_TCN_SELCHANGED, false},
        {"the frame closed once the strip told of the change", XTP_RIBBON_TCN_SELCHANGED, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeFrame(1000, 600);
        CXTPRibbonTab* home = ribbon->AddTab(L"&Home", 1);
        AddLargeButton(home->GetGroups()->Add(L"Clipboard", 100), 0)->SetCaption(L"Paste");
        CXTPRibbonTab* insert = ribbon->AddTab(L"&Insert", 2);
        AddLargeButton(insert->GetGroups()->Add(L"Tables", 200), 1)->SetCaption(L"Table");
        ribbon->SetSelectedTab(home);
        Relayout();
        ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
        const HWND frameWindow = frame->GetSafeHwnd();
        const POINT insertCentre = OwnerAnswerScreenCentre(ribbon, insert->GetRect());
        bool done = false;
        CRibbonTestFrame* site = frame;
        frame->onControlNotify = [&c, &done, site, insert](const NMXTPCONTROL& record) -> LRESULT {
            if (record.hdr.code != c.code)
                return 0;
            // Copied first: clearing the hook destroys this lambda's captures.
            const bool closeFrame = c.closeFrame;
            bool& finished = done;
            CRibbonTestFrame* owner = site;
            CXTPRibbonTab* taken = insert;
            owner->onControlNotify = nullptr;
            if (closeFrame)
                owner->DestroyWindow();
            else
                taken->Remove();
            finished = true;
            return 0;
        };
        ASSERT_TRUE(testsupport::ClickAt(insertCentre));
        EXPECT_TRUE(testsupport::PumpUntil([&] { return done; })) << "the click reached the site";
        testsupport::PumpPending();
        if (c.closeFrame) {
            EXPECT_FALSE(::IsWindow(frameWindow));
            frame = nullptr;   // deleted itself with its window
            ribbon = nullptr;
        } else {
            frame->onControlNotify = nullptr;
            ASSERT_EQ(1, ribbon->GetTabCount());
            EXPECT_EQ(ribbon->GetTab(0), ribbon->GetSelectedTab()) << "the tab left is the one selected";
        }
        TearDown();
    }
}

// A placeholder's expansion first removes the items it made before: the controls after it that
// look like its items. On a ribbon the next control may be one the ribbon keeps (here the group's
// option button, which carries the group's id, numbered among the window ids): its removal is
// refused and the expansion met it again forever. The ribbon's own layout expands no placeholder,
// so the test runs the expansion as a bar's layout does, through the control's layout hook.
TEST_F(RibbonFrameTest, Bug_APlaceholderFollowedByAControlTheRibbonKeepsEndsItsExpansion)
{
    MakeFrame(1000, 600);
    CXTPRibbonTab* tab = ribbon->AddTab(L"&View", 1);
    CXTPRibbonGroup* windows = tab->GetGroups()->Add(L"Windows", XTP_ID_WINDOW_FIRST + 1);
    AddLargeButton(windows, 0)->SetCaption(L"Arrange");
    auto* source = new CXTPControlWindowList;
    CXTPControl* placeholder = windows->AddControl(source);
    source->InternalRelease();
    ASSERT_NE(nullptr, placeholder);
    ribbon->SetSelectedTab(tab);
    Relayout();
    CXTPControl* next = ribbon->GetControl(placeholder->GetIndex() + 1);
    ASSERT_NE(nullptr, next);
    ASSERT_EQ(windows, next->GetRibbonGroup()) << "the group's own button follows its last control";
    const int count = ribbon->GetControlCount();

    placeholder->OnBeforeLayout(0);

    EXPECT_EQ(count, ribbon->GetControlCount()) << "nothing removed, nothing added without an MDI client";
    EXPECT_EQ(next, ribbon->GetControl(placeholder->GetIndex() + 1));
    Relayout();
}

}    // namespace
