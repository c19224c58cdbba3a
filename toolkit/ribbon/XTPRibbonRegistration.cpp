// What makes the ribbon available by linking its library: theme 5's ribbon painter maker, the
// system-colour ribbon painter every other theme hands out, theme 6 in the theme factory, the
// gallery control for control type 10 with its painters (theme 5's and every other's), and a
// reference to every class that must be creatable by name so that the linker keeps their objects
// (the library's CMake file makes every program that links it need XTPRibbonLinkAnchor).

#include "toolkit/ribbon/XTPRibbonBackstageView.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonGallery.h"
#include "toolkit/ribbon/XTPRibbonGalleryPaintManager.h"
#include "toolkit/ribbon/XTPRibbonSystemButton.h"
#include "toolkit/ribbon/XTPRibbonControls.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/ribbon/XTPRibbonPaintManager.h"
#include "toolkit/ribbon/XTPRibbonPopups.h"
#include "toolkit/ribbon/XTPRibbonSystemTheme.h"
#include "toolkit/ribbon/XTPRibbonTab.h"
#include "toolkit/ribbon/XTPRibbonTheme.h"
#include "toolkit/themes/XTPResourceTheme.h"

namespace {

CXTPRibbonPaintManager* RibbonMakerCreate(CXTPPaintManager* owner)
{
    return new CXTPRibbonPaintManager(owner);
}

void RibbonMakerRefresh(CXTPRibbonPaintManager* painter)
{
    painter->RefreshMetrics();
}

void RibbonMakerRelease(CXTPRibbonPaintManager* painter)
{
    painter->InternalRelease();
}

struct RibbonMakerInstaller {
    RibbonMakerInstaller()
    {
        XTPResourceRibbonMakers makers;
        makers.pfnCreate = RibbonMakerCreate;
        makers.pfnRefreshMetrics = RibbonMakerRefresh;
        makers.pfnRelease = RibbonMakerRelease;
        XTPSetResourceRibbonMakers(&makers);
        XTPSetRibbonThemeMaker(XTPMakeRibbonTheme);
    }
};
const RibbonMakerInstaller g_ribbonMakerInstaller;

CXTPRibbonPaintManager* RibbonSystemThemeCreate(CXTPPaintManager* owner)
{
    return new CXTPRibbonSystemTheme(owner);
}

// Every ribbon painter draws a control of a ribbon through its grouped-background slot.
BOOL RibbonDrawControl(CXTPRibbonPaintManager* painter, CDC* dc, CXTPControl* control)
{
    return painter->DrawControlGroupingBackground(dc, control);
}

struct RibbonSystemThemeInstaller {
    RibbonSystemThemeInstaller()
    {
        XTPRibbonPaintManagerMakers makers;
        makers.pfnCreate = RibbonSystemThemeCreate;
        makers.pfnRefreshMetrics = RibbonMakerRefresh;
        makers.pfnRelease = RibbonMakerRelease;
        XTPSetRibbonPaintManagerMakers(&makers);
        XTPSetRibbonControlDrawer(RibbonDrawControl);
    }
};
const RibbonSystemThemeInstaller g_ribbonSystemThemeInstaller;

CXTPControlGalleryPaintManager* GalleryPainterCreate(CXTPPaintManager* owner)
{
    return new CXTPControlGalleryPaintManager(owner);
}

CXTPControlGalleryPaintManager* GalleryResourcePainterCreate(CXTPPaintManager* owner)
{
    return new CXTPControlGalleryResourceTheme(owner);
}

void GalleryPainterRefresh(CXTPControlGalleryPaintManager* painter)
{
    painter->RefreshMetrics();
}

void GalleryPainterDelete(CXTPControlGalleryPaintManager* painter)
{
    delete painter;
}

struct GalleryInstaller {
    GalleryInstaller()
    {
        XTPSetGalleryControlMaker(CreateControlGallery);
        XTPGalleryPaintManagerMakers base;
        base.pfnCreate = GalleryPainterCreate;
        base.pfnRefreshMetrics = GalleryPainterRefresh;
        base.pfnDelete = GalleryPainterDelete;
        XTPSetGalleryPaintManagerMakers(&base);
        XTPResourceGalleryMakers resource;
        resource.pfnCreate = GalleryResourcePainterCreate;
        resource.pfnRefreshMetrics = GalleryPainterRefresh;
        resource.pfnDelete = GalleryPainterDelete;
        XTPSetResourceGalleryMakers(&resource);
    }
};
const GalleryInstaller g_galleryInstaller;

}    // namespace

// The classes registered by name, referenced here so that their objects are linked in.
extern "C" const CRuntimeClass* const XTPRibbonLinkAnchor[] = {
    RUNTIME_CLASS(CXTPRibbonBar),
    RUNTIME_CLASS(CXTPRibbonTab),
    RUNTIME_CLASS(CXTPRibbonGroup),
    RUNTIME_CLASS(CXTPRibbonControlTab),
    RUNTIME_CLASS(CXTPRibbonControls),
    RUNTIME_CLASS(CXTPRibbonQuickAccessControls),
    RUNTIME_CLASS(CXTPRibbonControlSystemButton),
    RUNTIME_CLASS(CXTPRibbonGroupOption),
    RUNTIME_CLASS(CXTPRibbonGroupControlPopup),
    RUNTIME_CLASS(CXTPRibbonGroupPopupToolBar),
    RUNTIME_CLASS(CXTPRibbonBarControlQuickAccessPopup),
    RUNTIME_CLASS(CXTPRibbonSystemPopupBar),
    RUNTIME_CLASS(CXTPRibbonSystemPopupBarPage),
    RUNTIME_CLASS(CXTPRibbonControlSystemPopupBarButton),
    RUNTIME_CLASS(CXTPRibbonControlSystemPopupBarListItem),
    RUNTIME_CLASS(CXTPRibbonControlSystemPopupBarPinableListItem),
    RUNTIME_CLASS(CXTPRibbonControlSystemPopupBarListCaption),
    RUNTIME_CLASS(CXTPRibbonControlSystemRecentFileList),
    RUNTIME_CLASS(CXTPRibbonControlSystemRecentFileItem),
    RUNTIME_CLASS(CXTPRibbonControlSystemRecentPinableFileItem),
    RUNTIME_CLASS(CXTPRibbonBackstageView),
    RUNTIME_CLASS(CXTPRibbonBackstageCommand),
    RUNTIME_CLASS(CXTPRibbonBackstageTab),
    RUNTIME_CLASS(CXTPControlGallery),
    RUNTIME_CLASS(CXTPControlComboBoxGalleryPopupBar),
};
