// The classes of the command bars and the ribbon that the toolkit registers at start-up so that a
// saved bar list and the archives can make them by name: each is found by its name, can be made,
// derives from the base it is registered with and is serialisable with the versionable schema 38;
// and no other toolkit class is registered as serialisable.

#include "framework/CmdTarget.h"
#include "framework/Object.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/ribbon/XTPRibbonBar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

struct RegisteredClass {
    const char* name;
    const char* base;
};

// The command bars' classes, then the ribbon's and the gallery's. The ribbon's tab strip is a
// popup control that is at the same time a tab strip: its runtime class derives from the popup
// control.
constexpr RegisteredClass kRegisteredClasses[] = {
    {"CXTPControlEdit", "CXTPControl"},
    {"CXTPControlButton", "CXTPControl"},
    {"CXTPCommandBar", "CWnd"},
    {"CXTPControl", "CCmdTarget"},
    {"CXTPPopupBar", "CXTPCommandBar"},
    {"CXTPPopupToolBar", "CXTPPopupBar"},
    {"CXTPMenuBar", "CXTPToolBar"},
    {"CXTPToolBar", "CXTPCommandBar"},
    {"CXTPControlWindowList", "CXTPControlButton"},
    {"CXTPControlToolbars", "CXTPControlButton"},
    {"CXTPControlOleItems", "CXTPControlButton"},
    {"CXTPControlRecentFileList", "CXTPControlButton"},
    {"CXTPControlSelector", "CXTPControl"},
    {"CXTPControlWorkspaceActions", "CXTPControlButton"},
    {"CXTPControlLabel", "CXTPControl"},
    {"CXTPControlCheckBox", "CXTPControlButton"},
    {"CXTPControlRadioButton", "CXTPControlButton"},
    {"CXTPControlMarkupLabel", "CXTPControlLabel"},
    {"CXTPControlBitmap", "CXTPControlLabel"},
    {"CXTPControlHyperlink", "CXTPControl"},
    {"CXTPControlTabWorkspace", "CXTPControlButton"},
    {"CXTPControlPopup", "CXTPControlButton"},
    {"CXTPControlComboBox", "CXTPControlPopup"},
    {"CXTPControlComboBoxPopupBar", "CXTPPopupBar"},
    {"CXTPControlComboBoxList", "CXTPControlComboBoxPopupBar"},
    {"CXTPControlProgress", "CXTPControl"},
    {"CXTPControlCustom", "CXTPControlButton"},
    {"CXTPDialogBar", "CXTPToolBar"},
    {"CXTPControlGallery", "CXTPControlPopup"},
    {"CXTPControlComboBoxGalleryPopupBar", "CXTPControlComboBoxPopupBar"},
    {"CXTPRibbonBar", "CXTPMenuBar"},
    {"CXTPRibbonBarControlQuickAccessPopup", "CXTPControlPopup"},
    {"CXTPRibbonTab", "CXTPTabManagerItem"},
    {"CXTPRibbonControlSystemButton", "CXTPControlPopup"},
    {"CXTPRibbonSystemPopupBar", "CXTPPopupBar"},
    {"CXTPRibbonControlSystemPopupBarButton", "CXTPControlButton"},
    {"CXTPRibbonControlSystemPopupBarListItem", "CXTPControlButton"},
    {"CXTPRibbonControlSystemPopupBarPinableListItem", "CXTPRibbonControlSystemPopupBarListItem"},
    {"CXTPRibbonControlSystemPopupBarListCaption", "CXTPControl"},
    {"CXTPRibbonControlSystemRecentFileList", "CXTPRibbonControlSystemPopupBarListCaption"},
    {"CXTPRibbonSystemPopupBarPage", "CXTPPopupBar"},
    {"CXTPRibbonGroup", "CCmdTarget"},
    {"CXTPRibbonGroupOption", "CXTPControlButton"},
    {"CXTPRibbonGroupControlPopup", "CXTPControlPopup"},
    {"CXTPRibbonGroupPopupToolBar", "CXTPPopupToolBar"},
    {"CXTPRibbonBackstageView", "CXTPCommandBar"},
    {"CXTPRibbonBackstageCommand", "CXTPControl"},
    {"CXTPRibbonBackstageTab", "CXTPControl"},
    {"CXTPRibbonControlTab", "CXTPControlPopup"},
};

constexpr UINT kRegisteredSchema = VERSIONABLE_SCHEMA | 38;

// A class registered by the test itself at run time: it goes to the head of the registration
// list, so the list can be walked from it.
CRuntimeClass g_listProbe = {"RibbonRegistrationListProbe", 0, 0xFFFF, nullptr, nullptr, nullptr};

} // namespace

// One class of the lists: found by name, made by name, its base and schema.
void RibbonRegistrationExpectListed(const RegisteredClass& listed)
{
    SCOPED_TRACE(listed.name);
    const CRuntimeClass* runtimeClass = CRuntimeClass::FromName(listed.name);
    ASSERT_NE(nullptr, runtimeClass) << "not registered";
    ASSERT_NE(nullptr, runtimeClass->m_pBaseClass);
    EXPECT_STREQ(listed.base, runtimeClass->m_pBaseClass->m_lpszClassName);
    EXPECT_EQ(kRegisteredSchema, runtimeClass->m_wSchema);
    CObject* made = runtimeClass->CreateObject();
    ASSERT_NE(nullptr, made) << "cannot be made by name";
    EXPECT_EQ(runtimeClass, made->GetRuntimeClass());
    if (auto* target = dynamic_cast<CCmdTarget*>(made))
        target->InternalRelease();
    else
        delete made;
}

TEST(RibbonRegistrations, EveryListedClassIsMadeByNameFromItsBaseWithSchema38)
{
    for (const RegisteredClass& listed : kRegisteredClasses)
        RibbonRegistrationExpectListed(listed);
}

TEST(RibbonRegistrations, NoOtherToolkitClassIsRegisteredAsSerialisable)
{
    // (the probe stays in the list: the list has no removal, and the probe names no class)
    static const CRuntimeClassRegistration probe(&g_listProbe);
    std::set<std::string> listed;
    for (const RegisteredClass& entry : kRegisteredClasses)
        listed.insert(entry.name);
    int seen = 0;
    for (const CRuntimeClass* cls = g_listProbe.m_pNextClass; cls; cls = cls->m_pNextClass) {
        if (std::strncmp(cls->m_lpszClassName, "CXTP", 4) != 0 || cls->m_wSchema == 0xFFFF)
            continue;
        ++seen;
        EXPECT_TRUE(listed.count(cls->m_lpszClassName)) << cls->m_lpszClassName << " is registered beyond the lists";
    }
    EXPECT_EQ(static_cast<int>(listed.size()), seen);
}

TEST(RibbonRegistrations, HelperObjectsOfTheBarsAreNotKnownByName)
{
    // A tab makes its group collection and a popup its expand button; a stored class name must
    // not make either.
    for (const char* name : {"CXTPRibbonGroups", "CXTPPopupBarExpandButton"}) {
        EXPECT_EQ(nullptr, CRuntimeClass::FromName(name)) << name;
        EXPECT_EQ(nullptr, CRuntimeClass::CreateObject(name)) << name;
    }
}

// The command bars know a ribbon by its registered class: of every bar made by name, only the
// ribbon bar answers the ribbon query (the ribbon's own popup bars do not).
TEST(RibbonRegistrations, OnlyTheRibbonBarAnswersTheRibbonQuery)
{
    int bars = 0;
    for (const RegisteredClass& listed : kRegisteredClasses) {
        CObject* made = CRuntimeClass::CreateObject(listed.name);
        ASSERT_NE(nullptr, made) << listed.name;
        if (auto* bar = dynamic_cast<CXTPCommandBar*>(made)) {
            ++bars;
            EXPECT_EQ(std::strcmp(listed.name, "CXTPRibbonBar") == 0, bar->IsRibbonBar() != FALSE) << listed.name;
        }
        if (auto* target = dynamic_cast<CCmdTarget*>(made))
            target->InternalRelease();
        else
            delete made;
    }
    EXPECT_GE(bars, 6);
}
