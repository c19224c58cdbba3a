#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonPaintManager.h"
#include "toolkit/themes/XTPResourceTheme.h"

#include <gtest/gtest.h>

TEST(RibbonThemeSeam, ResourceThemeAnswersRibbonPainterOnceLinked)
{
    CXTPPaintManager* theme = CreatePaintTheme(xtpThemeResource);
    ASSERT_NE(nullptr, theme);
    CXTPRibbonPaintManager* painter = theme->GetRibbonPaintManager();
    ASSERT_NE(nullptr, painter);
    EXPECT_GE(painter->GetTabsHeight(), 23);
    EXPECT_GE(painter->GetGroupCaptionHeight(), 17);
    theme->InternalRelease();
}
