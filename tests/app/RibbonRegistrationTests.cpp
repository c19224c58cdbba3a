// The ribbon in a program linked as tarnwick.exe is (the app library and what it links), reached
// only through the toolkit's registries: the ribbon classes made by name as a saved bar list makes
// them, control type 10 from the control factory, theme 6 from the theme factory and a ribbon
// painter from every theme. Nothing here names a ribbon header: the program knows none either,
// so all of it has to come from the toolkit's start-up registration.

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <gtest/gtest.h>

namespace {

// The command-bar type of a ribbon.
constexpr int kRibbonBarType = 3;

} // namespace

TEST(RibbonInTheProgram, ClassesByNameTypeTenThemeSixAndEveryThemesRibbonPainter)
{
    // By name, as a saved bar list makes its bars, tabs and groups.
    const CRuntimeClass* barClass = CRuntimeClass::FromName("CXTPRibbonBar");
    ASSERT_NE(nullptr, barClass) << "the ribbon bar is not registered by name";
    CObject* object = barClass->CreateObject();
    auto* bar = dynamic_cast<CXTPCommandBar*>(object);
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(kRibbonBarType, bar->GetType());
    bar->InternalRelease();
    for (const char* name : {"CXTPRibbonTab", "CXTPRibbonGroup", "CXTPRibbonControlTab", "CXTPControlGallery"}) {
        const CRuntimeClass* runtimeClass = CRuntimeClass::FromName(name);
        EXPECT_TRUE(runtimeClass && runtimeClass->m_pfnCreateObject) << name << " cannot be made by name";
    }

    // Control type 10 from the control factory.
    auto* controls = new CXTPControls;
    CXTPControl* gallery = controls->Add(xtpControlGallery, 100);
    ASSERT_NE(nullptr, gallery) << "the factory made nothing for type 10";
    EXPECT_EQ(xtpControlGallery, gallery->GetType());
    EXPECT_STREQ("CXTPControlGallery", gallery->GetRuntimeClass()->m_lpszClassName);
    controls->InternalRelease();

    // Theme 6 is itself, not the factory's fallback, and every theme hands out a ribbon painter.
    for (int theme = xtpThemeDefault; theme <= xtpThemeVisualStudio2010; ++theme) {
        SCOPED_TRACE(testing::Message() << "theme " << theme);
        CXTPPaintManager* paintManager = CreatePaintTheme(theme);
        ASSERT_NE(nullptr, paintManager);
        if (theme == xtpThemeRibbon) {
            EXPECT_EQ(xtpThemeRibbon, paintManager->GetThemeNumber());
        }
        EXPECT_NE(nullptr, paintManager->GetRibbonPaintManager());
        paintManager->InternalRelease();
    }
}
