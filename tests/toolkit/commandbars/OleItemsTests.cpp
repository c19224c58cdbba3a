// The OLE verbs' placeholder of an edit menu on the sample's frame, over an OLE document shown in
// the frame's view, with the stand-in embeddable object registered for the test's length: the
// selected item's verbs open from the menu under real input and a chosen verb runs on the object;
// the expansion's edge cases without input.

#include "toolkit/commandbars/XTPControlExt.h"
#include "toolkit/commandbars/XTPControlPopup.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPMenuBar.h"
#include "toolkit/commandbars/XTPPopupBar.h"

#include "framework/window/OleDocument.h"
#include "framework/window/View.h"

#include "barsample/BarSampleFrame.h"
#include "CommandBarsTestSupport.h"
#include "OleItemsTestsResource.h"

#include "tests/support/GuiSupport.h"
#include "tests/framework/window/OleTestDocument.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace testsupport;

namespace {

// The parameter that marks the popup the expansion inserts. VerbsPopup and VerbsPopupCount tell
// that popup apart from the menu's other controls by it.
constexpr wchar_t kOleMenuParameter[] = L"OLEMENUPOPUP";

// An item whose state the test sets, as an object active in place would have it.
class CStatedItem : public COleClientItem {
public:
    using COleClientItem::COleClientItem;
    // Writes the state field directly, so a test can give the item states such as activeState
    // without activating its object.
    void SetState(UINT state) { m_nItemState = state; }
};

class OleItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A problem reported by the embedding scope stops the test before any window or item is
        // made.
        ASSERT_EQ("", embedding.Problem());
        // Taken before anything can fail. TearDown reads it only when it is set, and otherwise
        // counts zero live objects.
        log = standin_embed::GetLog();
        std::string why;
        frame = LoadBarSampleFrame(new CBarSampleFrame, WS_OVERLAPPEDWINDOW, &why);
        ASSERT_NE(nullptr, frame) << why;
        frameWindow = frame->GetSafeHwnd();
        commandBars = frame->GetCommandBars();
        ASSERT_NE(nullptr, commandBars);
        menuBar = commandBars->CreateMenuBar(L"Menu Bar", IDR_OLE_MENU);
        ASSERT_NE(nullptr, menuBar);
        edit = menuBar->GetControl(0);
        ASSERT_NE(nullptr, edit);
        menu = edit->GetSubBar();
        ASSERT_NE(nullptr, menu);
        // The cast gives null when the control with that id is not an OLE items control. That way,
        // a menu import that made a plain button fails here.
        placeholder = dynamic_cast<CXTPControlOleItems*>(menu->GetControls()->FindControlById(ID_OLE_VERB_FIRST));
        ASSERT_NE(nullptr, placeholder) << "the menu import makes the placeholder of its item";

        document = std::make_unique<COwnedDocument>();
        CCreateContext context;
        // The creation context joins the view to the document when the view is created.
        context.m_pCurrentDoc = document.get();
        view = new CSelectingView;
        ASSERT_TRUE(view->Create(nullptr, L"view", AFX_WS_DEFAULT_VIEW, CRect(0, 0, 10, 10), frame, AFX_IDW_PANE_FIRST,
                                 &context));
        frame->SetActiveView(view);
        // Shows the frame at a fixed place and size, so the edit control lies on the screen where
        // the real clicks go.
        frame->SetWindowPos(nullptr, 100, 80, 640, 420, SWP_NOZORDER | SWP_SHOWWINDOW);
        frame->RecalcLayout();
        PumpPending();
    }
    void TearDown() override
    {
        // Lets go of any button a failed test left down, so the next test starts with no held
        // input.
        ReleaseHeldButtons();
        // The frame may already be gone. It deletes itself with its window, so only the saved
        // handle is tested.
        if (frameWindow && ::IsWindow(frameWindow))
            ::DestroyWindow(frameWindow);
        PumpPending();
        // Reset only after the windows are gone, so the view no longer refers to it. Dropping the
        // document lets its items go, and the log must then show no live object.
        document.reset();
        EXPECT_EQ(0, log ? log->liveObjects : 0) << "every embedded object was let go";
    }
    template <class TItem = COleClientItem>
    TItem* NewItem()
    {
        // The item joins the document it is built with, so the document frees it. A failed
        // creation reports its status in hex and still returns the item.
        auto* item = new TItem(document.get());
        EXPECT_TRUE(item->CreateNewItem(standin_embed::kClsid)) << std::hex << item->GetLastStatus();
        return item;
    }
    // The popup control the last expansion put after the placeholder, or null.
    CXTPControlPopup* VerbsPopup() const
    {
        // Reads the control right after the placeholder. If the placeholder is the menu's last
        // control, it gets null.
        CXTPControl* next = menu->GetControls()->GetAt(placeholder->GetIndex() + 1);
        return next && next->GetParameter() == kOleMenuParameter ? dynamic_cast<CXTPControlPopup*>(next) : nullptr;
    }
    int VerbsPopupCount() const
    {
        int count = 0;
        // Counts over the whole menu, so a popup left behind by an earlier expansion would be
        // counted too.
        for (int i = 0; i < menu->GetControlCount(); ++i)
            count += menu->GetControl(i)->GetParameter() == kOleMenuParameter;
        return count;
    }
    static POINT ScreenCentreOf(CXTPControl* control)
    {
        // The rectangle is in the client coordinates of the control's bar, so it is mapped to the
        // screen from that bar's window.
        const CRect rect = control->GetRect();
        POINT point = {rect.CenterPoint().x, rect.CenterPoint().y};
        ::ClientToScreen(control->GetParent()->GetSafeHwnd(), &point);
        return point;
    }
    static bool Shown(CXTPCommandBar* bar) { return bar && bar->GetSafeHwnd() && bar->IsWindowVisible(); }

    // Declared first, so it is constructed before every other member and destroyed after all of
    // them.
    RegistryApp app{L"OleItems"};
    EmbeddingScope embedding;
    standin_embed::Log* log = nullptr;
    CBarSampleFrame* frame = nullptr;    // deletes itself with its window
    HWND frameWindow = nullptr;
    CXTPCommandBars* commandBars = nullptr;
    CXTPMenuBar* menuBar = nullptr;
    CXTPControl* edit = nullptr;
    CXTPCommandBar* menu = nullptr;
    CXTPControlOleItems* placeholder = nullptr;
    std::unique_ptr<COwnedDocument> document;
    CSelectingView* view = nullptr;      // deletes itself with its window
};

TEST_F(OleItemsTest, TheSelectedItemsVerbsOpenFromTheMenuAndAChosenVerbRunsOnTheObject)
{
    COleClientItem* item = NewItem();
    // A second, unselected item. The verb must reach only the first item's object.
    NewItem();
    view->selected = {item};
    // Clears what creating the objects logged, so the events hold only what the clicks cause.
    standin_embed::ResetLog();
    ASSERT_TRUE(BringToForeground(frameWindow));

    ASSERT_TRUE(ClickAt(ScreenCentreOf(edit)));
    ASSERT_TRUE(PumpUntil([&] { return Shown(menu); }));
    // Lets the opening finish its layout before the menu's controls are read.
    PumpPending();
    CXTPControlPopup* verbs = VerbsPopup();
    ASSERT_NE(nullptr, verbs) << "the verbs' popup follows the placeholder";
    EXPECT_FALSE(placeholder->IsVisible()) << "the placeholder hides behind it";
    EXPECT_TRUE(verbs->IsVisible());
    EXPECT_TRUE(verbs->IsTemporary());
    EXPECT_EQ(0, verbs->GetID());
    EXPECT_NE(-1, verbs->GetCaption().Find(standin_embed::kShortType)) << verbs->GetCaption().GetString();
    CXTPCommandBar* verbMenu = verbs->GetSubBar();
    ASSERT_NE(nullptr, verbMenu);
    // One control per verb, with ids counting up from ID_OLE_VERB_FIRST. For example, verb 2 gets
    // ID_OLE_VERB_FIRST + 2.
    ASSERT_EQ(standin_embed::kVerbCount, verbMenu->GetControlCount());
    for (int verb = 0; verb < standin_embed::kVerbCount; ++verb) {
        CXTPControl* control = verbMenu->GetControl(verb);
        EXPECT_EQ(static_cast<int>(ID_OLE_VERB_FIRST) + verb, control->GetID());
        EXPECT_EQ(CString(standin_embed::kVerbNames[verb]), control->GetCaption());
    }

    // The verbs open from their popup item and show enabled: the document answers for them.
    ASSERT_TRUE(ClickAt(ScreenCentreOf(verbs)));
    ASSERT_TRUE(PumpUntil([&] { return Shown(verbMenu); }));
    PumpPending();
    // The third control is verb 2, because the index and the verb number match.
    CXTPControl* stamp = verbMenu->GetControl(2);
    EXPECT_TRUE(stamp->GetEnabled());
    ASSERT_TRUE(ClickAt(ScreenCentreOf(stamp)));
    ASSERT_TRUE(PumpUntil([&] { return log->verbsRun > 0; }));
    EXPECT_EQ(L"DoVerb(2)", standin_embed::Events()) << "the chosen verb, on the selected item's object only";
    EXPECT_EQ(view->GetSafeHwnd(), log->verbParent);
    EXPECT_TRUE(PumpUntil([&] { return !Shown(menu); }));

    // Nothing selected: the menu opens without verbs, and the last ones are gone.
    view->selected.clear();
    ASSERT_TRUE(ClickAt(ScreenCentreOf(edit)));
    ASSERT_TRUE(PumpUntil([&] { return Shown(menu); }));
    PumpPending();
    EXPECT_EQ(0, VerbsPopupCount());
    EXPECT_FALSE(placeholder->IsVisible());
    ASSERT_TRUE(PressKeys({VK_ESCAPE}));
    EXPECT_TRUE(PumpUntil([&] { return !Shown(menu); }));
}

TEST_F(OleItemsTest, OnlyASubmenuOfVerbsOfAnItemNotActiveInPlaceOutsideCustomizingIsInserted)
{
    auto* item = NewItem<CStatedItem>();
    view->selected = {item};
    // Expands without opening the menu. The second call must replace the popup of the first.
    placeholder->OnBeforeLayout(0);
    placeholder->OnBeforeLayout(0);
    EXPECT_EQ(1, VerbsPopupCount()) << "a new expansion takes the last one's popup away";
    ASSERT_NE(nullptr, VerbsPopup());

    struct Case {
        const char* name;
        UINT state;
        BOOL customize;
        bool popup;
        bool placeholderShown;
    };
    const Case cases[] = {
        {"open in its own window", COleClientItem::openState, FALSE, true, false},
        {"active in place", COleClientItem::activeState, FALSE, false, false},
        {"active with its own menus", COleClientItem::activeUIState, FALSE, true, false},
        {"customizing", COleClientItem::loadedState, TRUE, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same item changes state each round. Each expansion replaces the last popup, so the
        // count is 0 or 1.
        item->SetState(c.state);
        commandBars->SetCustomizeMode(c.customize);
        placeholder->OnBeforeLayout(0);
        // Customize mode is switched off right after each expansion, so the following cases and
        // TearDown run outside it.
        commandBars->SetCustomizeMode(FALSE);
        EXPECT_EQ(c.popup ? 1 : 0, VerbsPopupCount());
        // IsVisible answers a BOOL, so it is compared with TRUE.
        EXPECT_EQ(c.placeholderShown, placeholder->IsVisible() == TRUE);
    }

    // An object of one verb gets no popup of it (the system's builder makes it a plain item).
    item->SetState(COleClientItem::loadedState);
    // Set before the next item is made, so that object has one verb.
    standin_embed::SetVerbCount(1);
    auto* single = NewItem();
    view->selected = {single};
    placeholder->OnBeforeLayout(0);
    EXPECT_EQ(0, VerbsPopupCount());

    // Two selected items have no primary one.
    view->selected = {item, single};
    placeholder->OnBeforeLayout(0);
    EXPECT_EQ(0, VerbsPopupCount());
}

} // namespace
