// Controls, actions and the control collection without a bar: texts from the test program's own
// string table, the shared actions of the command bars, the factory and its ids, copies and
// comparisons, keyboard navigation, the import of a real MENU resource (with a site window that
// answers the create-control messages), the execution road to a real window, and the
// customize-mode resize loop on a real capture.

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControlAction.h"
#include "toolkit/commandbars/XTPControlButton.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/foundation/XTPPropExchangeXMLNode.h"

#include "framework/Exception.h"
#include "framework/window/Menu.h"
#include "framework/window/Wnd.h"

#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include "ControlsTestsResource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testsupport::Utf8;

// Converts a CString to UTF-8, so gtest prints a failing text readably and every expectation can
// compare against a narrow literal.
std::string Text(const CString& text)
{
    return Utf8(text.View());
}

// Command bars and a collection of theirs (no bar: the collection asks the command bars for
// actions and the site), released at the end.
class ControlsTest : public ::testing::Test {
protected:
    // The collection is tied to the command bars alone, with no bar above it. Actions, the site
    // and the customize state it asks about all come from these bars.
    void SetUp() override
    {
        bars = new CXTPCommandBars;
        controls = new CXTPControls;
        controls->SetCommandBars(bars);
    }
    void TearDown() override
    {
        // The collection goes first, while the bars it points at still exist.
        controls->InternalRelease();
        bars->InternalRelease();
    }

    // Goes through the collection's factory, so the result is null for any id or kind the factory
    // refuses. The caption is set only when one is given and a control was made.
    CXTPControl* AddButton(CXTPControls* to, int id, const wchar_t* caption = nullptr)
    {
        CXTPControl* control = to->Add(xtpControlButton, id);
        if (control && caption)
            control->SetCaption(caption);
        return control;
    }

    CXTPCommandBars* bars = nullptr;
    CXTPControls* controls = nullptr;
};

// ---- texts ----------------------------------------------------------------------------------------

TEST_F(ControlsTest, PromptsFromTheStringTableFillTheTexts)
{
    // One row per kind of prompt in the test program's string table. ownCaption is set before the
    // id, so SetID can see whether the control already has a caption.
    struct Case {
        const char* name;
        int id;
        const wchar_t* ownCaption;
        const wchar_t* caption;
        const wchar_t* tooltip;
        const wchar_t* description;
        const wchar_t* keyboardTip;
    };
    // In the first two rows the control has no caption of its own, so the tooltip part fills it.
    // In the last row the id has no string, so an own caption and empty tips stay.
    const Case cases[] = {
        {"two parts: the tooltip becomes the caption", ID_PROMPT_TWO_PARTS, L"", L"tip", L"tip", L"desc", L""},
        {"empty caption part, then a keyboard tip", ID_PROMPT_KEYBOARD_TIP, L"", L"tip", L"tip", L"desc", L"K"},
        {"no line break: the whole prompt everywhere", ID_PROMPT_NO_BREAK, L"", L"Whole prompt", L"Whole prompt",
         L"Whole prompt", L""},
        {"a caption part", ID_PROMPT_CAPTION, L"", L"Cap", L"tip", L"desc", L""},
        {"an own caption is kept", ID_PROMPT_TWO_PARTS, L"Mine", L"Mine", L"tip", L"desc", L""},
        {"no string: the texts stay", ID_PROMPT_MISSING, L"Mine", L"Mine", L"", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh button for each row, so no text from an earlier row can leak into the next.
        CXTPControlButton button;
        button.SetCaption(c.ownCaption);
        // SetID is what reads the prompt for the id. The texts checked below come from that call
        // and from the caption set just before it.
        button.SetID(c.id);
        EXPECT_EQ(c.id, button.GetID());
        EXPECT_EQ(Text(c.caption), Text(button.GetCaption()));
        EXPECT_EQ(Text(c.tooltip), Text(button.GetTooltip()));
        EXPECT_EQ(Text(c.description), Text(button.GetDescription()));
        EXPECT_EQ(Text(c.keyboardTip), Text(button.GetKeyboardTipText()));
    }
}

// The prompt's keyboard tip fills the control's own tip when that is empty, even while its action
// has one: the control's own text then wins over the action's, as for every other own text.
TEST_F(ControlsTest, PromptKeyboardTipFillsTheOwnTipBesideAnActionsTip)
{
    CXTPControlButton button;
    // CreateAction works for a customize id even though the factory never attaches an action to
    // one (see FactoryGivesActionsOnlyToOrdinaryIds).
    CXTPControlAction* action = bars->CreateAction(ID_CUSTOMIZE_ITEM);
    ASSERT_NE(nullptr, action);
    action->SetKeyboardTip(L"A");
    button.SetAction(action);
    // While the button has no tip of its own, it shows its action's tip.
    ASSERT_EQ("A", Text(button.GetKeyboardTipText()));
    // The prompt of this id carries the keyboard tip "K". It lands in the button's own tip, which
    // then wins over the action's "A".
    button.SetID(ID_PROMPT_KEYBOARD_TIP);
    EXPECT_EQ("K", Text(button.GetKeyboardTipText()));
    // The button lives on the stack but the action lives on in the bars, so the button leaves the
    // action's list before it goes away.
    button.SetAction(nullptr);
}

TEST_F(ControlsTest, SetIdWithTheSameIdKeepsTheTexts)
{
    CXTPControlButton button;
    // The first SetID loads the prompt's texts. The tooltip is then overwritten, and a second
    // SetID with the same id must not reload the prompt.
    button.SetID(ID_PROMPT_TWO_PARTS);
    button.SetTooltip(L"changed");
    button.SetID(ID_PROMPT_TWO_PARTS);
    EXPECT_EQ("changed", Text(button.GetTooltip()));
}

TEST_F(ControlsTest, CaptionWithTabSplitsOffTheShortcut)
{
    CXTPControlButton button;
    // The text before the tab becomes the own caption and the text after it becomes the automatic
    // shortcut.
    button.SetCaption(L"&Save\tCtrl+S");
    EXPECT_EQ("&Save", Text(button.GetOwnCaption()));
    EXPECT_EQ("Ctrl+S", Text(button.GetShortcutTextAuto()));
    EXPECT_EQ("Ctrl+S", Text(button.GetShortcutLabel()));
    // The accessible name drops the mnemonic ampersand but keeps the tab and the shortcut.
    EXPECT_EQ("Save\tCtrl+S", Text(button.AccGetName()));

    // A caption without a tab leaves the shortcut found before; an own shortcut text wins.
    button.SetCaption(L"Save &As");
    // "Save &As" has no tab, so the shortcut text "Ctrl+S" taken from the earlier caption stays.
    EXPECT_EQ("Ctrl+S", Text(button.GetShortcutTextAuto()));
    button.SetShortcutText(L"F12");
    EXPECT_EQ("F12", Text(button.GetShortcutLabel()));
}

TEST_F(ControlsTest, AccessibleNameMnemonicAndState)
{
    struct Case {
        const char* name;
        const wchar_t* caption;
        const wchar_t* tooltip;
        const wchar_t* accName;
        // A null mnemonic means get_accKeyboardShortcut must answer S_FALSE.
        const wchar_t* mnemonic;    // null: none (S_FALSE)
    };
    const Case cases[] = {
        {"mnemonic after an ampersand", L"Sa&ve", L"", L"Save", L"v"},
        {"a double ampersand is no mnemonic", L"R&&D", L"", L"R&D", nullptr},
        {"no caption: the tooltip names it", L"", L"Tip", L"Tip", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXTPControlButton button;
        button.SetCaption(c.caption);
        button.SetTooltip(c.tooltip);
        EXPECT_EQ(Text(c.accName), Text(button.AccGetName()));
        // CHILDID_SELF asks about the button itself rather than a child element.
        VARIANT self;
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        // Starting from null keeps the SysFreeString below harmless when nothing is returned,
        // because SysFreeString ignores a null string.
        BSTR shortcut = nullptr;
        const HRESULT hr = button.get_accKeyboardShortcut(self, &shortcut);
        if (c.mnemonic) {
            EXPECT_EQ(S_OK, hr);
            // The BSTR is guarded in case S_OK comes with no string, so the comparison never reads
            // through null.
            EXPECT_EQ(Utf8(c.mnemonic), Utf8(shortcut ? shortcut : L""));
        } else {
            EXPECT_EQ(S_FALSE, hr);
        }
        ::SysFreeString(shortcut);
    }

    CXTPControlButton button;
    // A fresh button with no toolbar holding it reports role 12.
    EXPECT_EQ(12, button.AccGetRole());    // a menu item when no toolbar holds it
    EXPECT_EQ(0x100000, button.AccGetState());
    button.SetSelectionState(xtpSelectedByMouse);
    button.SetEnabled(FALSE);
    button.SetChecked(TRUE);
    button.SetVisible(FALSE);
    // Each of the four setters adds its own bits to the base state the fresh button reported, so
    // the expected state is the base ORed with all of them.
    EXPECT_EQ(0x100000 | 0x86 | 0x1 | 0x10 | 0x8000, button.AccGetState());
}

// ---- actions -----------------------------------------------------------------------------------------

TEST_F(ControlsTest, ControlShowsItsActionAndLeavesItEnabledAndUnchecked)
{
    // The prompt gives tooltip and description, and the caption: its own part, else the tooltip.
    const struct {
        UINT id;
        const char* caption;
    } prompts[] = {{ID_PROMPT_TWO_PARTS, "tip"}, {ID_PROMPT_NO_BREAK, "Whole prompt"}, {ID_PROMPT_CAPTION, "Cap"}};
    // CreateAction fills an action's texts from the prompt of its id. The caption is the prompt's
    // own caption part or, when that is empty, the tooltip.
    for (const auto& prompt : prompts) {
        CXTPControlAction* made = bars->CreateAction(prompt.id);
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(prompt.caption, Text(made->GetOwnCaption())) << prompt.id;
    }
    // This id's action was already made in the loop above, and CreateAction hands back the
    // existing action for an id.
    CXTPControlAction* action = bars->CreateAction(ID_PROMPT_TWO_PARTS);
    EXPECT_EQ("tip", Text(action->GetTooltip()));
    EXPECT_EQ("desc", Text(action->GetDescription()));
    // As with controls, the text after the tab is split off, so the caption keeps only "Act&ion".
    action->SetCaption(L"Act&ion\tCtrl+A");
    EXPECT_EQ("Act&ion", Text(action->GetCaption()));

    CXTPControl* button = AddButton(controls, 7, L"Own");
    button->SetTooltip(L"own tip");
    // Attaching the action replaces the id 7, the caption "Own" and the tooltip "own tip" that
    // were set before it with the action's values.
    button->SetAction(action);
    EXPECT_EQ(ID_PROMPT_TWO_PARTS, button->GetID());
    EXPECT_EQ("Act&ion", Text(button->GetCaption()));
    EXPECT_EQ("tip", Text(button->GetTooltip()));
    // An action counts the controls attached to it. This is the count that detaching and removal
    // bring back to 0 below.
    EXPECT_EQ(1, action->GetCount());

    action->SetChecked(TRUE);
    action->SetEnabled(FALSE);
    // The action's checked and enabled state shows through on every control attached to it.
    EXPECT_EQ(1, button->GetChecked());
    EXPECT_FALSE(button->GetEnabled());
    // Every command can be moved about while the bars are customized.
    bars->SetCustomizeMode(TRUE);
    EXPECT_TRUE(button->GetEnabled());
    bars->SetCustomizeMode(FALSE);

    // Once detached, the button falls back to enabled and unchecked, whatever state the action
    // had.
    button->SetAction(nullptr);
    EXPECT_TRUE(button->GetEnabled());
    EXPECT_EQ(0, button->GetChecked());
    EXPECT_EQ(0, action->GetCount());

    // Removing a control from its collection makes it leave its action.
    CXTPControl* second = AddButton(controls, 8);
    second->SetAction(action);
    // Remove detaches the control from its action, so the action is left with no controls.
    controls->Remove(second);
    EXPECT_EQ(0, action->GetCount());
}

TEST_F(ControlsTest, ActionsStaySortedAndAreFoundByHalving)
{
    CXTPControlActions* actions = bars->GetActions();
    ASSERT_NE(nullptr, actions);
    // The ids are created out of order, and the list includes 1 and a very large id, to show that
    // the list is sorted on insertion and not kept in creation order.
    const int created[] = {500, 20, 300, 1, 0xFFFFFFE};
    for (int id : created)
        ASSERT_NE(nullptr, bars->CreateAction(id)) << id;
    // Asking again for id 20 gives back the same action, so the count stays at 5.
    EXPECT_EQ(bars->FindAction(20), bars->CreateAction(20));    // no second action of an id

    const int sorted[] = {1, 20, 300, 500, 0xFFFFFFE};
    ASSERT_EQ(5, actions->GetCount());
    for (int i = 0; i < 5; i++) {
        // Each position holds the next larger id, and the search by id finds that same object.
        EXPECT_EQ(sorted[i], actions->GetAt(i)->GetID());
        EXPECT_EQ(actions->GetAt(i), bars->FindAction(sorted[i]));
    }
    // The ids probed lie before the first id, between two ids, and after the last, so every exit
    // path of a halving search is reached.
    for (int missing : {0, -5, 21, 499, 501, 0xFFFFFFF})
        EXPECT_EQ(nullptr, bars->FindAction(missing)) << missing;
    // Id 0 never gets an action, and the refused request adds nothing.
    EXPECT_EQ(nullptr, bars->CreateAction(0));
    EXPECT_EQ(5, actions->GetCount());
}

TEST_F(ControlsTest, FactoryGivesActionsOnlyToOrdinaryIds)
{
    struct Case {
        const char* name;
        int id;
        // AddPrepared is used for the list ids because the factory builds its own special classes
        // for them (see FactoryMakesOnlyTheKindsItHas). A plain button with the id is needed to
        // check only the action rule.
        bool prepared;        // a button added through AddPrepared (the factory makes none for the id)
        bool enabled;         // actions enabled on the command bars
        bool existing;        // the action exists beforehand
        bool expectAction;
    };
    // The customize range is probed at 9099, 9100, 9299 and 9300, and the list ids at 35000 to
    // 35004. The last two rows show that an action that already exists is attached anyway.
    const Case cases[] = {
        {"ordinary id", ID_PROMPT_TWO_PARTS, false, true, false, true},
        {"actions not enabled", ID_PROMPT_TWO_PARTS, false, false, false, false},
        {"just below the customize ids", 9099, false, true, false, true},
        {"first customize id", 9100, false, true, false, false},
        {"a customize id", ID_CUSTOMIZE_ITEM, false, true, false, false},
        {"last customize id", 9299, false, true, false, false},
        {"just above the customize ids", 9300, false, true, false, true},
        {"window list", 35000, true, true, false, false},
        {"customize command", 35001, false, true, false, false},
        {"workspace actions", 35002, true, true, false, false},
        {"recent files", 35003, true, true, false, false},
        {"just above the list ids", 35004, false, true, false, true},
        {"id 0", 0, false, true, false, false},
        {"an existing action is attached even to a customize id", 9200, false, true, true, true},
        {"an existing action is attached without actions enabled", 9200, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own command bars, so an action made in one row can never be found in
        // another.
        CXTPCommandBars* own = new CXTPCommandBars;
        CXTPControls* collection = new CXTPControls;
        collection->SetCommandBars(own);
        own->EnableActions(c.enabled);
        // Made before the control, so the factory finds this action rather than deciding whether
        // to make one.
        CXTPControlAction* before = c.existing ? own->CreateAction(c.id) : nullptr;

        CXTPControl* control = c.prepared ? collection->AddPrepared(new CXTPControlButton, c.id)
                                          : collection->Add(xtpControlButton, c.id);
        ASSERT_NE(nullptr, control);
        EXPECT_EQ(c.id, control->GetID());
        EXPECT_EQ(c.expectAction, control->GetAction() != nullptr);
        // The bars must hold the action exactly when the control has one. A refused id leaves no
        // stray action behind.
        EXPECT_EQ(c.expectAction, own->FindAction(c.id) != nullptr);
        if (before) {
            EXPECT_EQ(before, control->GetAction());
        }
        if (c.id == ID_CUSTOMIZE_ITEM) {
            // The customize item takes its caption from its own string even though no action
            // supplies texts.
            EXPECT_EQ("Customize", Text(control->GetCaption()));    // its own texts from the string
        }

        // The collection is released before the bars it points at, as in TearDown.
        collection->InternalRelease();
        own->InternalRelease();
    }
}

TEST_F(ControlsTest, FactoryMakesOnlyTheKindsItHas)
{
    struct Case {
        const char* name;
        int type;
        int id;
        BOOL temporary;
        const char* madeClass;   // null: nothing made
    };
    const Case cases[] = {
        {"type 0", 0, 1, FALSE, nullptr},
        {"type 12", 12, 1, FALSE, nullptr},
        {"button", xtpControlButton, 1, FALSE, "CXTPControlButton"},
        {"popup", xtpControlPopup, 1, FALSE, "CXTPControlPopup"},
        {"button popup", xtpControlButtonPopup, 1, FALSE, "CXTPControlPopup"},
        {"split button popup", xtpControlSplitButtonPopup, 1, FALSE, "CXTPControlPopup"},
        {"combo box", xtpControlComboBox, 1, FALSE, "CXTPControlComboBox"},
        {"edit", xtpControlEdit, 1, FALSE, "CXTPControlEdit"},
        {"custom", xtpControlCustom, 1, FALSE, "CXTPControlCustom"},
        {"label", xtpControlLabel, 1, FALSE, "CXTPControlLabel"},
        {"check box", xtpControlCheckBox, 1, FALSE, "CXTPControlCheckBox"},
        {"gallery", xtpControlGallery, 1, FALSE, "CXTPControlGallery"},
        {"no kind", xtpControlError, 1, FALSE, nullptr},
        {"radio button", xtpControlRadioButton, 1, FALSE, "CXTPControlRadioButton"},
        {"window list", xtpControlButton, 35000, FALSE, "CXTPControlWindowList"},
        {"workspace actions", xtpControlButton, 35002, FALSE, "CXTPControlWorkspaceActions"},
        {"toolbars list", xtpControlButton, 0xE800, FALSE, "CXTPControlToolbars"},
        {"recent files", xtpControlButton, 35003, FALSE, "CXTPControlRecentFileList"},
        {"a temporary recent-files button", xtpControlButton, 35003, TRUE, "CXTPControlButton"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's collection collects controls across rows, so the count is checked relative
        // to what it held before each row.
        const int count = controls->GetCount();
        // The last argument marks the control temporary. Only the recent-files id changes class
        // for it, falling back to a plain button.
        CXTPControl* control = controls->Add(c.type, c.id, L"", -1, c.temporary);
        EXPECT_EQ(c.madeClass != nullptr, control != nullptr);
        EXPECT_EQ(count + (c.madeClass ? 1 : 0), controls->GetCount());
        if (control) {
            // The made class is read through the run-time class information.
            EXPECT_STREQ(c.madeClass, control->GetRuntimeClass()->m_lpszClassName);
            EXPECT_EQ(c.type, control->GetType());
            EXPECT_EQ(c.temporary, control->IsTemporary());
        }
    }
}

TEST_F(ControlsTest, HiddenCommandsAndTheCustomizeSelection)
{
    CXTPControl* button = AddButton(controls, 501);
    // Marking id 501 hidden in the options hides every control with that id.
    bars->GetCommandBarsOptions()->m_mapHiddenCommands.SetAt(501, TRUE);
    EXPECT_TRUE(bars->IsControlHidden(button));
    // Using the command takes it out of the hidden set.
    bars->MarkCommandUsed(501);
    EXPECT_FALSE(bars->IsControlHidden(button));

    // The selection holds its own reference: the control outlives its collection's release.
    const LONG references = button->m_dwRef;
    // The customize selection takes its own reference on the control.
    bars->SetCustomizeSelection(button);
    EXPECT_EQ(references + 1, button->m_dwRef);
    // Removing the control drops the collection's reference, so the selection's reference now
    // keeps the control alive.
    controls->Remove(button);
    EXPECT_EQ(references, button->m_dwRef);
    // After this call the control is gone, and the pointer must not be used again.
    bars->SetCustomizeSelection(nullptr);    // releases the last reference
}

// ---- copies and comparisons ---------------------------------------------------------------------------

TEST_F(ControlsTest, IsEqualToIgnoresTemporaryControls)
{
    // This collection has no command bars, and the test releases it itself at the end.
    CXTPControls* other = new CXTPControls;
    AddButton(controls, 1, L"One");
    // The temporary controls sit at different places on the two sides: the middle of this one, and
    // both ends of the other.
    controls->Add(xtpControlButton, 90, L"", -1, TRUE)->SetCaption(L"MDI");
    AddButton(controls, 2, L"Two");

    other->Add(xtpControlButton, 91, L"", -1, TRUE);
    AddButton(other, 1, L"One");
    AddButton(other, 2, L"Two");
    other->Add(xtpControlButton, 92, L"", -1, TRUE);
    EXPECT_TRUE(controls->IsEqualTo(other));
    EXPECT_TRUE(other->IsEqualTo(controls));

    // Index 2 of the other collection is "Two", because its temporary 91 is at index 0.
    other->GetAt(2)->SetCaption(L"Changed");
    EXPECT_FALSE(controls->IsEqualTo(other));
    other->GetAt(2)->SetCaption(L"Two");
    // The extra control makes one side run out while the other still has a control that is not
    // temporary.
    AddButton(other, 3, L"Three");
    EXPECT_FALSE(controls->IsEqualTo(other));    // one side runs out first
    other->InternalRelease();
}

TEST_F(ControlsTest, CopiesLeaveTemporaryControlsAndLayoutFlagsBehind)
{
    CXTPControl* first = AddButton(controls, 11, L"&First\tF1");
    first->SetBeginGroup(TRUE);
    first->SetTag(0x1234);
    first->SetWidth(80);
    // Two hide reasons are set so the copy can show which one it keeps.
    first->SetHideFlags(xtpHideWrap | xtpHideCustomize);
    first->GetDocTemplatesAssigned().SetAt(128, TRUE);
    controls->Add(xtpControlButton, 12, L"", -1, TRUE);
    AddButton(controls, 13, L"Third")->SetStyle(xtpButtonCaption);
    // The snapshot taken here is what IsChanged compares against, so the collection reports no
    // change right after it.
    controls->CreateOriginalControls();
    EXPECT_FALSE(controls->IsChanged());

    CXTPControls* copy = controls->Duplicate();
    // The temporary control 12 is not copied, so only 11 and 13 remain.
    ASSERT_EQ(2, copy->GetCount());
    EXPECT_TRUE(copy->IsEqualTo(controls));
    CXTPControl* firstCopy = copy->GetAt(0);
    EXPECT_NE(first, firstCopy);
    EXPECT_EQ("&First", Text(firstCopy->GetOwnCaption()));
    EXPECT_EQ("F1", Text(firstCopy->GetShortcutTextAuto()));
    EXPECT_TRUE(firstCopy->GetBeginGroup());
    EXPECT_EQ(0x1234u, firstCopy->GetTag());
    EXPECT_EQ(80, firstCopy->GetWidth());
    // "no room in this bar" is the original bar's layout; "removed by the user" is the control's.
    EXPECT_EQ(static_cast<DWORD>(xtpHideCustomize), firstCopy->GetHideFlags());
    BOOL assigned = FALSE;
    EXPECT_TRUE(firstCopy->GetDocTemplatesAssigned().Lookup(128, assigned));
    ASSERT_NE(nullptr, copy->GetOriginalControls());
    // The snapshot is copied as well: a separate object with equal controls.
    EXPECT_NE(controls->GetOriginalControls(), copy->GetOriginalControls());
    EXPECT_TRUE(copy->GetOriginalControls()->IsEqualTo(controls->GetOriginalControls()));

    // CopyFrom replaces what the collection had.
    CXTPControls* target = new CXTPControls;
    // This control must not survive the CopyFrom.
    AddButton(target, 99, L"Old");
    target->CopyFrom(controls);
    ASSERT_EQ(2, target->GetCount());
    EXPECT_EQ(11, target->GetAt(0)->GetID());
    // The copied controls point back at the target collection and carry their new indexes.
    EXPECT_EQ(target, target->GetAt(1)->GetControls());
    EXPECT_EQ(1, target->GetAt(1)->GetIndex());
    // The target receives the snapshot too, so it starts out unchanged.
    EXPECT_FALSE(target->IsChanged());

    // Index 2 of the source is "Third", because the temporary control still sits at index 1.
    // Renaming it sets the source apart from its snapshot.
    controls->GetAt(2)->SetCaption(L"Renamed");
    EXPECT_TRUE(controls->IsChanged());
    target->InternalRelease();
    copy->InternalRelease();
}

// A saved control entry names the class to make; only a control class the run-time class list
// knows by name is made, anything else fails the load. The popup's expand button is made by the
// popup's own layout and never saved, so no saved entry can make one.
TEST_F(ControlsTest, ASavedControlIsMadeOnlyFromAControlClassKnownByName)
{
    // COM is initialised for the XML exchange. The call is balanced below only when it succeeded,
    // and S_FALSE counts as success.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    AddButton(controls, 21, L"Saved");
    CString xml;
    {
        // An exchange built with FALSE saves. The inner scope ends it once the XML text has been
        // read out.
        CXTPPropExchangeXMLNode px(FALSE, nullptr, L"Controls");
        controls->ExchangeProperties(&px);
        xml = px.GetXML();
    }
    // The saved text names the control's class. Each row below rewrites that name.
    ASSERT_NE(-1, xml.Find(L"CXTPControlButton")) << Text(xml);

    const struct {
        const wchar_t* className;
        bool made;
    } cases[] = {
        {L"CXTPControlButton", true},
        {L"CXTPControlPopup", true},
        {L"CXTPPopupBarExpandButton", false},
        {L"CXTPNoSuchControl", false},
        {L"CXTPCommandBars", false},   // known, but no control
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.className));
        CString edited = xml;
        // Every mention of the class name is swapped for the row's class, so the same saved entry
        // asks for a different class.
        edited.Replace(L"CXTPControlButton", c.className);
        auto* loaded = new CXTPControls;
        // The loading collection is tied to the same bars as the collection that was saved.
        loaded->SetCommandBars(bars);
        bool refused = false;
        {
            CXTPPropExchangeXMLNode px(TRUE, nullptr, L"Controls");
            ASSERT_TRUE(px.LoadFromString(Text(edited).c_str()));
            // A refused class arrives as a CArchiveException whose cause is badClass. It is caught
            // here so every row runs.
            try {
                loaded->ExchangeProperties(&px);
            } catch (const CArchiveException& e) {
                refused = true;
                EXPECT_EQ(CArchiveException::badClass, e.m_cause);
            }
        }
        if (c.made) {
            EXPECT_FALSE(refused);
            ASSERT_EQ(1, loaded->GetCount());
            EXPECT_EQ(Utf8(c.className), loaded->GetAt(0)->GetRuntimeClass()->m_lpszClassName);
            EXPECT_EQ(21, loaded->GetAt(0)->GetID());
        } else {
            EXPECT_TRUE(refused);
            // A refused entry leaves the collection empty, with no partial control in it.
            EXPECT_EQ(0, loaded->GetCount());
        }
        loaded->InternalRelease();
    }
    // The expand button's class cannot be found by name at all, which is why a saved entry can
    // never make one.
    EXPECT_EQ(nullptr, CRuntimeClass::FromName("CXTPPopupBarExpandButton"));
    if (SUCCEEDED(com))
        ::CoUninitialize();
}

TEST_F(ControlsTest, ChangeTypeAtAnIndexOutsideChangesNothing)
{
    AddButton(controls, 21, L"A");
    AddButton(controls, 22, L"B");
    // The indexes lie before the first control, just past the last one, and far beyond it. None of
    // them may change the collection.
    for (int index : {-1, 2, 100}) {
        EXPECT_EQ(nullptr, controls->ChangeTypeAt(index, xtpControlButton)) << index;
        ASSERT_EQ(2, controls->GetCount());
        EXPECT_EQ(21, controls->GetAt(0)->GetID());
        EXPECT_EQ(22, controls->GetAt(1)->GetID());
    }
    // A kind the factory cannot make leaves the control in place.
    EXPECT_EQ(nullptr, controls->ChangeTypeAt(0, xtpControlError));
    EXPECT_EQ(21, controls->GetAt(0)->GetID());

    // Changing to a kind it can make puts a copy where the control was.
    CXTPControl* old = controls->GetAt(0);
    // The replacement is a new object in the old control's place, and it keeps the old control's
    // caption "A".
    CXTPControl* replacement = controls->ChangeTypeAt(0, xtpControlButton);
    ASSERT_NE(nullptr, replacement);
    EXPECT_NE(old, replacement);
    ASSERT_EQ(2, controls->GetCount());
    EXPECT_EQ(replacement, controls->GetAt(0));
    EXPECT_EQ("A", Text(replacement->GetCaption()));
    EXPECT_EQ(22, controls->GetAt(1)->GetID());
}

// ---- searches -------------------------------------------------------------------------------------------

TEST_F(ControlsTest, FindNextNavigable)
{
    // One letter per control: v visible, h hidden, n no keyboard focus (flag 0x2), r rarely used
    // (hide flag 0x20), s hidden by a popup's own layout (0x8), t temporary.
    struct Case {
        const char* name;
        const char* layout;
        int start;
        int step;
        BOOL skipTemporary;
        BOOL skipRarelyUsed;
        int expected;
    };
    // Worked case: with "hhh" and a start of 1, the search passes 2 and 0, comes back to 1 after a
    // full round and answers 1. A start of 0 reached the same way by wrapping gives -1 instead.
    const Case cases[] = {
        {"empty collection", "", -1, 1, FALSE, TRUE, -1},
        {"from -1 forward: the first navigable", "hvv", -1, 1, FALSE, TRUE, 1},
        {"from -1 forward with nothing navigable", "hhh", -1, 1, FALSE, TRUE, -1},
        {"from -1 backward: the last navigable", "vvh", -1, -1, FALSE, TRUE, 1},
        {"from the last forward wraps to the first", "vvv", 2, 1, FALSE, TRUE, 0},
        {"from the first backward wraps to the last", "vvv", 0, -1, FALSE, TRUE, 2},
        {"the wrap lands on the start and takes it", "vhh", 0, 1, FALSE, TRUE, 0},
        {"a hidden start after a full round is the answer", "hhh", 1, 1, FALSE, TRUE, 1},
        {"a hidden start reached by the wrap is not", "hhh", 0, 1, FALSE, TRUE, -1},
        {"no-focus controls are passed by", "vnv", 0, 1, FALSE, TRUE, 2},
        {"rarely used controls are passed by", "vrv", 0, 1, FALSE, TRUE, 2},
        {"rarely used controls when asked for", "vrv", 0, 1, FALSE, FALSE, 1},
        {"a popup's own layout never hides from the keys", "vsv", 0, 1, FALSE, TRUE, 1},
        {"temporary controls count by default", "vtv", 0, 1, FALSE, TRUE, 1},
        {"temporary controls skipped when asked", "vtv", 0, 1, TRUE, TRUE, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXTPControls* collection = new CXTPControls;
        // One control for each letter, all with id 100. Only the letter decides a control's flags.
        for (const char* kind = c.layout; *kind; kind++) {
            CXTPControl* control = collection->Add(xtpControlButton, 100, L"", -1, *kind == 't');
            if (*kind == 'h')
                control->SetVisible(FALSE);
            else if (*kind == 'n')
                control->SetFlags(xtpFlagSkipFocus);
            else if (*kind == 'r')
                control->SetHideFlags(xtpHideExpand);
            else if (*kind == 's')
                control->SetHideFlags(xtpHideScroll);
        }
        EXPECT_EQ(c.expected,
                  collection->FindNextNavigable(c.start, c.step, TRUE, c.skipTemporary, c.skipRarelyUsed));
        collection->InternalRelease();
    }
}

TEST_F(ControlsTest, FindHitTestAndVisibleCounts)
{
    CXTPControl* a = AddButton(controls, 31);
    CXTPControl* b = AddButton(controls, 32);
    // c shares id 31 with a, so the searches by id can show which of the two comes first.
    CXTPControl* c = AddButton(controls, 31);
    a->SetRect(0, 0, 20, 20);
    b->SetRect(20, 0, 40, 20);
    c->SetRect(40, 0, 60, 20);
    a->SetVisible(FALSE);
    // A hide flag for no room does not make the control invisible, and it counts unless a strict
    // count is asked for.
    b->SetHideFlags(xtpHideWrap);    // no room: counts unless strict

    // The plain search by id returns the first control with the id, even though that control is
    // hidden.
    EXPECT_EQ(a, controls->FindControlById(31));
    // With TRUE here the hidden a is passed over and the later control with id 31 is found.
    EXPECT_EQ(c, controls->FindControl(0, 31, TRUE, FALSE));
    EXPECT_EQ(nullptr, controls->FindControl(xtpControlPopup, -1, FALSE, TRUE));
    // With -1 as the id, the first button is found, hidden or not.
    EXPECT_EQ(a, controls->FindControl(xtpControlButton, -1, FALSE, FALSE));

    // A hidden control is not hit, even when the point lies inside its rectangle.
    EXPECT_EQ(nullptr, controls->HitTest(CPoint(5, 5)));    // hidden
    EXPECT_EQ(c, controls->HitTest(CPoint(45, 5)));
    EXPECT_EQ(nullptr, controls->HitTest(CPoint(65, 5)));

    // b and c count. The strict count drops b because of its no-room hide flag.
    EXPECT_EQ(2, controls->GetVisibleCount());
    EXPECT_EQ(1, controls->GetVisibleCount(TRUE));
    EXPECT_EQ(b, controls->GetVisibleAt(0));
    EXPECT_EQ(c, controls->GetVisibleAt(0, TRUE));
    // Index 2 is past the two visible controls.
    EXPECT_EQ(nullptr, controls->GetVisibleAt(2));
}

// ---- menu import --------------------------------------------------------------------------------------------

// A site window that answers the create-control messages: for one id it supplies a control of its
// own (and a caption of its choice), and it records every control reported made.
class CImportSite : public CWnd {
public:
    BOOL Make()
    {
        // A small hidden popup. It exists only so the command bars have a window to send the
        // create-control messages to.
        return CreateEx(0, nullptr, L"import site", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    }

    // One record per request to create a control, in the order the requests came.
    struct Before {
        int id;
        int type;
        int position;
        CString caption;
    };
    struct After {
        int id;
        CXTPControl* control;
    };
    int supplyFor = 0;
    CXTPControl* supplied = nullptr;   // not owned: the collection took it over
    std::vector<Before> before;
    std::vector<After> after;

protected:
    // Records every request. Only for supplyFor does it hand over its own button and a caption,
    // and it answers 1 so the collection takes them.
    LRESULT OnBeforeCreateControl(WPARAM, LPARAM lParam)
    {
        auto* record = reinterpret_cast<XTP_COMMANDBARS_CREATECONTROL*>(lParam);
        before.push_back({record->nID, record->controlType, record->nIndex, record->strCaption});
        if (record->nID != supplyFor)
            return 0;
        supplied = new CXTPControlButton;
        record->pControl = supplied;
        record->strCaption = L"Site &actions";
        return 1;
    }
    // Records each control reported as made, together with its id.
    LRESULT OnAfterCreateControl(WPARAM, LPARAM lParam)
    {
        auto* record = reinterpret_cast<XTP_COMMANDBARS_CREATECONTROL*>(lParam);
        after.push_back({record->nID, record->pControl});
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CImportSite, CWnd)
    ON_MESSAGE(XTPWM_BEFORECREATECONTROL, OnBeforeCreateControl)
    ON_MESSAGE(XTPWM_AFTERCREATECONTROL, OnAfterCreateControl)
END_MESSAGE_MAP()

struct ImportedControl {
    // What one imported control must show. newColumn appears on the control as the wrap-row flag.
    int id;
    const wchar_t* caption;
    bool beginGroup;
    bool newColumn;
    int checked;
    bool enabled;
    bool defaultItem;
};

void ExpectImported(CXTPControls* controls, const std::vector<ImportedControl>& expected)
{
    // The count is asserted first, so the loop below never indexes past either list.
    ASSERT_EQ(static_cast<int>(expected.size()), controls->GetCount());
    for (int i = 0; i < controls->GetCount(); i++) {
        const ImportedControl& e = expected[i];
        CXTPControl* control = controls->GetAt(i);
        SCOPED_TRACE(Text(e.caption));
        EXPECT_EQ(e.id, control->GetID());
        EXPECT_EQ(Text(e.caption), Text(control->GetCaption()));
        EXPECT_EQ(e.beginGroup, control->GetBeginGroup() != FALSE);
        EXPECT_EQ(e.newColumn, (control->GetFlags() & xtpFlagWrapRow) != 0);
        EXPECT_EQ(e.checked, control->GetChecked());
        EXPECT_EQ(e.enabled, control->GetEnabled() != FALSE);
        EXPECT_EQ(e.defaultItem, control->GetDefaultItem() != FALSE);
    }
}

class MenuImportTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // The menu comes from the test program's own resources.
        ASSERT_TRUE(menu.LoadMenu(IDR_IMPORT_MENU));
        // Marks the last item as the menu's default, which becomes the control's default-item
        // state.
        ASSERT_TRUE(menu.SetDefaultItem(ID_IMPORT_LAST));
    }
    CMenu menu;
};

TEST_F(MenuImportTest, ConvertsTheItems)
{
    ASSERT_TRUE(controls->BuildFromMenu(&menu));
    // The submenu item becomes a popup control holding the submenu; 0xFF00 never gives a control.
    ExpectImported(controls, {
                                 {ID_IMPORT_NEW, L"&New", false, false, 0, true, false},
                                 {ID_IMPORT_OPEN, L"&Open", true, false, 0, true, false},
                                 {ID_IMPORT_COLUMN, L"Column", true, true, 0, true, false},
                                 {ID_IMPORT_PLAIN_COLUMN, L"Plain column", false, true, 0, true, false},
                                 {ID_IMPORT_CHECKED_GRAYED, L"Checked and grayed", true, false, 1, false, false},
                                 {ID_IMPORT_ACTIONS, L"Actions", false, false, 0, true, false},
                                 {ID_IMPORT_LAST, L"&Last", false, false, 0, true, true},
                             });
    // The control at index 5 is the submenu item, and its sub-bar holds the one inner item.
    CXTPCommandBar* actions = controls->GetAt(5)->GetSubBar();
    ASSERT_NE(nullptr, actions);
    ASSERT_EQ(1, actions->GetControlCount());
    EXPECT_EQ(ID_IMPORT_INNER, actions->GetControl(0)->GetID());
    CXTPControl* first = controls->GetAt(0);
    // "Ctrl+N" comes from the text after the tab in the menu caption.
    EXPECT_EQ("Ctrl+N", Text(first->GetShortcutLabel()));
    EXPECT_EQ("New", Text(first->GetTooltip()));    // the prompt of the id
    // The expected tip is "O", the letter marked in "&Open".
    EXPECT_EQ("O", Text(controls->GetAt(1)->GetKeyboardTipText()));
}

TEST_F(MenuImportTest, SiteSuppliesTheControlOfAPopupItem)
{
    CImportSite site;
    ASSERT_TRUE(site.Make());
    site.supplyFor = ID_IMPORT_ACTIONS;
    // With the site set, the bars send the create-control messages to it during the import.
    bars->SetSite(&site);

    ASSERT_TRUE(controls->BuildFromMenu(&menu));
    ASSERT_NE(nullptr, site.supplied);
    ASSERT_EQ(7, controls->GetCount());
    // The site's button takes the place of the popup control at the same index.
    EXPECT_EQ(site.supplied, controls->GetAt(5));
    EXPECT_EQ(ID_IMPORT_ACTIONS, site.supplied->GetID());
    EXPECT_EQ("Site &actions", Text(site.supplied->GetCaption()));
    // The collection has adopted the supplied button as one of its own.
    EXPECT_EQ(controls, site.supplied->GetControls());

    // The site was asked about the popup item as a popup, its id taken from after the tab.
    const auto asked = std::find_if(site.before.begin(), site.before.end(),
                                    [](const CImportSite::Before& b) { return b.id == ID_IMPORT_ACTIONS; });
    ASSERT_NE(site.before.end(), asked);
    EXPECT_EQ(xtpControlPopup, asked->type);
    EXPECT_EQ(8, asked->position);
    EXPECT_EQ("Actions", Text(asked->caption));

    // Every control made is reported, the site's own among them.
    ASSERT_EQ(7u, site.after.size());
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(controls->GetAt(i), site.after[i].control) << i;
    EXPECT_EQ(ID_IMPORT_ACTIONS, site.after[5].id);
    // The site is cleared before its window goes, so the bars keep no pointer to a destroyed
    // window.
    bars->SetSite(nullptr);
    site.DestroyWindow();
}

TEST_F(MenuImportTest, ActionsOwnTheStateAndTakeTheMenuCaptionsWhenTheyHaveNone)
{
    // With actions enabled, each imported command gets an action, and the action's texts and state
    // override the menu's.
    bars->EnableActions();
    ASSERT_TRUE(controls->BuildFromMenu(&menu));
    // A second import of the same menu into another collection must reuse the actions of the first
    // import.
    CXTPControls* second = new CXTPControls;
    second->SetCommandBars(bars);
    ASSERT_TRUE(second->BuildFromMenu(&menu));

    // The checked and grayed item's action decides its state, not the menu. An action made for a
    // command with a prompt has its caption from the prompt already (the tooltip part); the
    // others take the menu item's.
    ExpectImported(controls, {
                                 {ID_IMPORT_NEW, L"New", false, false, 0, true, false},
                                 {ID_IMPORT_OPEN, L"Open", true, false, 0, true, false},
                                 {ID_IMPORT_COLUMN, L"Column", true, true, 0, true, false},
                                 {ID_IMPORT_PLAIN_COLUMN, L"Plain column", false, true, 0, true, false},
                                 {ID_IMPORT_CHECKED_GRAYED, L"Checked", true, false, 0, true, false},
                                 {ID_IMPORT_ACTIONS, L"Actions", false, false, 0, true, false},
                                 {ID_IMPORT_LAST, L"&Last", false, false, 0, true, true},
                             });
    CXTPControlAction* open = bars->FindAction(ID_IMPORT_OPEN);
    ASSERT_NE(nullptr, open);
    EXPECT_EQ("Open", Text(open->GetCaption()));
    EXPECT_EQ("Open", Text(open->GetTooltip()));
    // Both imports share one action per command.
    EXPECT_EQ(2, open->GetCount());    // both imports share it
    EXPECT_EQ(open, second->GetAt(1)->GetAction());
    second->InternalRelease();
}

// ---- the execution road ---------------------------------------------------------------------------------------

// A window that records the control notification and the command, answering the notification
// with a value of the test's choice or through an ON_NOTIFY entry for one id.
constexpr int kNotifyHandledId = 32850;

class CCommandWindow : public CWnd {
public:
    BOOL Make()
    {
        return CreateEx(0, nullptr, L"command window", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    }

    // The value OnControlNotify returns. Any nonzero answer stops the command from being sent.
    LRESULT notifyAnswer = 0;
    LRESULT handlerResult = 0;
    std::vector<std::string> seen;
    // The record is copied during the message, so the checks made after ExecuteCommand returns
    // never read it through the pointer.
    NMXTPCONTROL lastRecord;

protected:
    LRESULT OnControlNotify(WPARAM wParam, LPARAM lParam)
    {
        lastRecord = *reinterpret_cast<NMXTPCONTROL*>(lParam);
        seen.push_back("notify " + std::to_string(wParam));
        return notifyAnswer;
    }
    void OnExecuteNotify(NMHDR* header, LRESULT* result)
    {
        seen.push_back("handler " + std::to_string(header->idFrom));
        *result = handlerResult;
    }
    // Records the id in the command's low word and reports it handled.
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        seen.push_back("command " + std::to_string(LOWORD(wParam)));
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

// The ON_NOTIFY entry covers only kNotifyHandledId, so for every other id the notification reaches
// no handler.
BEGIN_MESSAGE_MAP(CCommandWindow, CWnd)
    ON_MESSAGE(XTPWM_CONTROLNOTIFY, OnControlNotify)
    ON_NOTIFY(XTP_CN_EXECUTE, kNotifyHandledId, OnExecuteNotify)
END_MESSAGE_MAP()

TEST_F(ControlsTest, ExecuteCommandNotifiesFirstAndCommandsWhenUnanswered)
{
    struct Case {
        const char* name;
        int id;
        LRESULT notifyAnswer;
        LRESULT handlerResult;
        std::vector<std::string> expected;
    };
    // Order in each row: the notification message first, then the notify handler for its id, then
    // the command, which is sent only when neither answered nonzero.
    const Case cases[] = {
        {"unanswered: the command follows", 32851, 0, 0, {"notify 32851", "command 32851"}},
        {"answered by the message: no command", 32851, 1, 0, {"notify 32851"}},
        {"answered by a notify handler: no command", kNotifyHandledId, 0, 1,
         {"notify 32850", "handler 32850"}},
        {"a notify handler that answers 0: the command follows", kNotifyHandledId, 0, 0,
         {"notify 32850", "handler 32850", "command 32850"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window per row, so the log holds only that row's calls.
        CCommandWindow window;
        ASSERT_TRUE(window.Make());
        window.notifyAnswer = c.notifyAnswer;
        window.handlerResult = c.handlerResult;
        // Buttons collect in the fixture's collection across rows, and they are released with it
        // at the end.
        CXTPControl* button = AddButton(controls, c.id);
        ExecuteCommand(button, &window);
        EXPECT_EQ(c.expected, window.seen);
        EXPECT_EQ(button, window.lastRecord.pControl);
        EXPECT_EQ(static_cast<UINT_PTR>(c.id), window.lastRecord.hdr.idFrom);
        EXPECT_EQ(XTP_CN_EXECUTE, window.lastRecord.hdr.code);
        // The notification carries no source window; idFrom and code identify it.
        EXPECT_EQ(nullptr, window.lastRecord.hdr.hwndFrom);
        window.DestroyWindow();
    }
}

// A bar that writes its idle updates and its end into the test's log.
class CProbeBar : public CXTPCommandBar {
public:
    explicit CProbeBar(std::vector<std::string>& log) : m_log(log) {}
    // The log entry written here shows exactly when the bar is deleted relative to the return of
    // Execute.
    ~CProbeBar() override { m_log.push_back("bar deleted"); }
    // Logs before the base call, so the log shows whether an idle update followed the command.
    void OnIdleUpdate(WPARAM wParam = 0, LPARAM lParam = 0) override
    {
        m_log.push_back("idle update");
        CXTPCommandBar::OnIdleUpdate(wParam, lParam);
    }

private:
    std::vector<std::string>& m_log;
};

// The bar's parent and command window, whose command handler takes the bar away as the test asks:
// a command that closes the window holding a toolbar, or one that removes the toolbar.
class CBarHost : public CWnd {
public:
    // What the command handler does to the bar: nothing, destroy its window, or destroy its window
    // and drop the test's reference.
    enum Effect { kLeaveBar, kDestroyBarWindow, kRemoveBar };

    explicit CBarHost(std::vector<std::string>& log) : m_log(log) {}
    BOOL Make()
    {
        return CreateEx(0, nullptr, L"bar host", WS_POPUP, 0, 0, 300, 60, nullptr, nullptr);
    }

    Effect effect = kLeaveBar;
    CXTPCommandBar* bar = nullptr;    // the test's reference is handed to the handler for kRemoveBar

protected:
    // For both effects that take the bar away, its window is destroyed. Only kRemoveBar also drops
    // the reference, which leaves Execute's own hold as the last one.
    BOOL OnCommand(WPARAM, LPARAM) override
    {
        m_log.push_back("command");
        if (effect != kLeaveBar)
            bar->DestroyWindow();
        if (effect == kRemoveBar) {
            bar->InternalRelease();
            m_log.push_back("released");
        }
        return TRUE;
    }

private:
    std::vector<std::string>& m_log;
};

TEST_F(ControlsTest, ExecuteOutlivesACommandThatTakesTheBarAway)
{
    struct Case {
        const char* name;
        CBarHost::Effect effect;
        std::vector<std::string> expected;
    };
    // In the third row "bar deleted" comes before "returned": the deletion happens inside Execute,
    // once it lets go of the bar after the command.
    const Case cases[] = {
        {"the bar stays: its idle update follows the command", CBarHost::kLeaveBar,
         {"command", "idle update", "returned", "bar deleted"}},
        {"the bar's window is gone: no idle update", CBarHost::kDestroyBarWindow,
         {"command", "returned", "bar deleted"}},
        {"the bar is removed: it lives until Execute lets go of it", CBarHost::kRemoveBar,
         {"command", "released", "bar deleted", "returned"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        CBarHost host(log);
        ASSERT_TRUE(host.Make());
        auto* bar = new CProbeBar(log);
        // Commands from the bar's buttons go to the host, whose OnCommand applies the row's
        // effect.
        bar->SetCommandWindow(&host);
        CXTPControl* button = bar->GetControls()->Add(xtpControlButton, 32860);
        ASSERT_NE(nullptr, button);
        // A real bar window is needed so that destroying it in the handler can stop the idle
        // update.
        ASSERT_TRUE(bar->CreateBarWindow(&host, CRect(0, 0, 200, 30)));
        host.bar = bar;
        host.effect = c.effect;

        button->Execute();
        log.push_back("returned");
        // For kRemoveBar the handler has already dropped the test's reference, so the test
        // releases only in the other cases.
        if (c.effect != CBarHost::kRemoveBar)
            bar->InternalRelease();
        EXPECT_EQ(c.expected, log);
        // The host is destroyed after the bar in every row.
        host.DestroyWindow();
    }
}

// ---- the customize-mode resize loop ---------------------------------------------------------------------------

constexpr UINT kReleaseCaptureMessage = WM_APP + 1;

// A window at the top left of the screen, away from the pointer, that drops the capture when
// asked through a posted message (so the loop has to dispatch what it does not own), and counts
// the characters it receives (the loop dispatches keys untranslated: none).
class CResizeWindow : public CWnd {
public:
    BOOL Make()
    {
        return CreateEx(WS_EX_TOPMOST, nullptr, L"resize", WS_POPUP | WS_VISIBLE, 20, 20, 300, 100, nullptr,
                        nullptr);
    }
    int chars = 0;

protected:
    // The capture is dropped inside a posted message, so the loop sees the loss only if it
    // dispatches messages it does not handle itself.
    LRESULT OnReleaseCapture(WPARAM, LPARAM)
    {
        ::ReleaseCapture();
        return 0;
    }
    // Any character arriving here means that some key was translated into one.
    LRESULT OnCharMessage(WPARAM, LPARAM)
    {
        ++chars;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CResizeWindow, CWnd)
    ON_MESSAGE(kReleaseCaptureMessage, OnReleaseCapture)
    ON_MESSAGE(WM_CHAR, OnCharMessage)
END_MESSAGE_MAP()

TEST_F(ControlsTest, CustomizeResizeLoop)
{
    struct Post {
        UINT message;
        WPARAM wParam;
        // The pointer's client y is always 50, so only x moves the edge.
        int x;    // client x of a pointer move
    };
    struct Case {
        const char* name;
        BOOL rightEdge;
        int offset;
        int minWidth;
        std::vector<Post> posts;
        // A negative value means no WM_QUIT is posted.
        int quitCode;    // >= 0: a WM_QUIT with this code after the posts
        int result;
        int left;        // the client edges the frame ends at (the start when not committed)
        int right;
    };
    // The frame starts at client 10 to 110. A pointer offset of 5 with the pointer at 100 puts the
    // right edge at 105. With a minimum width of 40 the left edge stops at 110 - 40 = 70, although
    // the pointer went to 100.
    const Case cases[] = {
        {"the release commits where the moves went", TRUE, 0, 0,
         {{WM_MOUSEMOVE, 0, 150}, {WM_MOUSEMOVE, 0, 160}, {WM_LBUTTONUP, 0, 160}}, -1, xtpResizeCommitted, 10, 160},
        // The system need not send a move before the release: its own point counts.
        {"a release with no move before it commits its own point", TRUE, 0, 0,
         {{WM_MOUSEMOVE, 0, 150}, {WM_LBUTTONUP, 0, 170}}, -1, xtpResizeCommitted, 10, 170},
        {"the pointer keeps its distance to the edge", TRUE, 5, 0,
         {{WM_MOUSEMOVE, 0, 100}, {WM_LBUTTONUP, 0, 100}}, -1, xtpResizeCommitted, 10, 105},
        {"the left edge stops at the minimum width", FALSE, 0, 40,
         {{WM_MOUSEMOVE, 0, 100}, {WM_LBUTTONUP, 0, 100}}, -1, xtpResizeCommitted, 70, 110},
        {"Escape cancels", TRUE, 0, 0, {{WM_MOUSEMOVE, 0, 200}, {WM_KEYDOWN, VK_ESCAPE, 0}}, -1,
         xtpResizeCancelled, 10, 110},
        {"other keys do not end it", TRUE, 0, 0,
         {{WM_KEYDOWN, 'A', 0}, {WM_MOUSEMOVE, 0, 120}, {WM_LBUTTONUP, 0, 120}}, -1, xtpResizeCommitted, 10, 120},
        {"losing the capture cancels", TRUE, 0, 0, {{WM_MOUSEMOVE, 0, 200}, {kReleaseCaptureMessage, 0, 0}}, -1,
         xtpResizeCancelled, 10, 110},
        {"WM_QUIT ends it and is posted again", TRUE, 0, 0, {{WM_MOUSEMOVE, 0, 200}}, 7, xtpResizeQuit, 10, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CResizeWindow window;
        ASSERT_TRUE(window.Make());
        // Flushes the messages from creating the window, so the loop finds only the posts of this
        // row in the queue.
        testsupport::PumpPending();
        const HWND hwnd = window.GetSafeHwnd();

        XTP_RESIZE_TRACK track;
        track.captureWindow = hwnd;
        track.screenRect.SetRect(10, 10, 110, 40);
        // The loop works in screen coordinates, so the client rectangle is converted first.
        window.ClientToScreen(&track.screenRect);
        track.rightEdge = c.rightEdge;
        track.pointerOffset = c.offset;
        track.minWidth = c.minWidth;
        // Every message is queued before the loop starts, and the loop pulls them from this
        // thread's queue in the order posted.
        for (const Post& post : c.posts)
            ::PostMessageW(hwnd, post.message, post.wParam, MAKELPARAM(post.x, 50));
        if (c.quitCode >= 0)
            ::PostQuitMessage(c.quitCode);

        // The loop runs until a release, Escape, loss of capture or WM_QUIT ends it.
        EXPECT_EQ(c.result, TrackCustomizeResize(track));
        // (a character made of a key would wait behind the messages the loop took; a quit posted
        // again is left for the check below)
        for (MSG character; c.quitCode < 0 && ::PeekMessageW(&character, hwnd, WM_CHAR, WM_CHAR, PM_REMOVE);)
            ::DispatchMessageW(&character);
        EXPECT_EQ(0, window.chars) << "the loop made a character of a key it dispatched";
        // The expected edges are given in client coordinates and converted to screen coordinates
        // in the same way as the frame.
        CRect expected(c.left, 10, c.right, 40);
        window.ClientToScreen(&expected);
        EXPECT_EQ(expected, track.screenRect);

        // Every way out gives back the capture and the desktop lock.
        EXPECT_EQ(nullptr, ::GetCapture());
        // LockWindowUpdate fails while another window is locked, so success here shows that the
        // loop unlocked the desktop.
        EXPECT_TRUE(::LockWindowUpdate(hwnd));
        ::LockWindowUpdate(nullptr);
        MSG quit;
        // The WM_QUIT is removed here so it cannot end the next row's loop or the test program.
        const bool quitPosted = ::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
        EXPECT_EQ(c.quitCode >= 0, quitPosted);
        if (quitPosted) {
            EXPECT_EQ(static_cast<WPARAM>(c.quitCode), quit.wParam);
        }
        window.DestroyWindow();
        // Pumps the destruction messages before the next row's window is made.
        testsupport::PumpPending();
    }
}

} // namespace
