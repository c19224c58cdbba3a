// A reference to every ribbon class that must be creatable by name, so that the linker keeps
// their objects (the ribbon's CMake file makes every program that links it need
// XTPRibbonLinkAnchor). The paint managers make the ribbon and gallery painters and theme 6, and
// the control factory the gallery, themselves.

#include "toolkit/ribbon/XTPRibbonBackstageView.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonGallery.h"
#include "toolkit/ribbon/XTPRibbonSystemButton.h"
#include "toolkit/ribbon/XTPRibbonControls.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/ribbon/XTPRibbonPopups.h"
#include "toolkit/ribbon/XTPRibbonTab.h"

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
