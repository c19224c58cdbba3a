#pragma once
// The ribbon painter's test skin (fixtures/ribbonskin, written by make-ribbonskin.py): every image
// frame is one flat colour that names the image and the frame, so a pixel read back tells what a
// piece drew. RibbonSkinScope puts the skin into the process-wide store for its lifetime and leaves
// the store without a style afterwards.

#include "framework/CmdTarget.h"
#include "framework/window/Dc.h"
#include "toolkit/foundation/XTPResourceImage.h"

#include "tests/support/DibCanvas.h"

#include "tests/support/TestSupport.h"

#include <windows.h>

// The image numbers of the fixture, in the script's order.
enum RibbonSkinImage : int {
    kSkinGroups = 1,
    kSkinContextBlueClient,
    kSkinContextGreenClient,
    kSkinGroupClient,
    kSkinGroupCaption,
    kSkinContextGroupClient,
    kSkinContextGroupCaption,
    kSkinContextBlueGroupClient,
    kSkinGroupSeparator,
    kSkinGroupButton,
    kSkinContextBlueGroupButton,
    kSkinGroupButtonIcon,
    kSkinOptionButton,
    kSkinTab,
    kSkinContextBlueTab,
    kSkinContextGreenTab,
    kSkinTabSeparator,
    kSkinContextTabSeparator,
    kSkinContextBlueBackground,
    kSkinContextGreenBackground,
    kSkinContextBlueHeader,
    kSkinContextGreenHeader,
    kSkinSystemButton,
    kSkinFileButton,
    kSkinSystemMenu,
    kSkinGroupingSingle,
    kSkinGroupingLeft,
    kSkinGroupingRight,
    kSkinGroupingCenter,
    kSkinQuickAccessFrame,
    kSkinTabBackgroundDwm,
    kSkinFrameTopLeft,
    kSkinFrameTopRight,
    kSkinFrameTopCenter,
    kSkinQuickAccessArea,
    kSkinSystemIconSeparator,
    kSkinQuickAccessButton,
    kSkinQuickAccessMore,
    kSkinScrollLeft,
    kSkinScrollRight,
    kSkinSystemMenuButton,
    kSkinGroupQuickAccess,
    kSkinMorePopupFrame,
    kSkinGroupPopupBackground,
    // Theme 6's images.
    kSkinSplit22,
    kSkinSplitDropDown22,
    kSkinSplit50,
    kSkinSplitDropDown50,
    kSkinSpecialSplitLeft,
    kSkinSpecialSplitCenter,
    kSkinSpecialSplitDropDownRight,
    kSkinSpecialSplitDropDownCenter,
    kSkinToolbarButtons22,
    kSkinToolbarButtons50,
    kSkinCheckBox,
    kSkinRadioButton,
    kSkinStatusLight,
    kSkinStatusDivider,
    kSkinStatusDark,
    kSkinStatusSeparator,
    kSkinStatusGripper,
    kSkinStatusSwitches,
    kSkinMenuCheckMark,
    // Images of more than 12 frames.
    kSkinSpinArrows,
    kSkinSpinGlyphs,
    kSkinGalleryArrowGlyphs,
};

// The colour of frame `frame` of an image (and of piece `piece` of an image made of pieces side by
// side). The images after the ribbon painter's take a second rule, which has room for more images
// and frames, and those of more than 12 frames a third.
inline COLORREF RibbonSkinColor(int image, int frame, int piece = 0)
{
    if (image <= kSkinGroupPopupBackground)
        return RGB(5 * image, 30 + 25 * frame, 90);
    if (image <= kSkinMenuCheckMark)
        return RGB(5 * (image - kSkinGroupPopupBackground), 10 + 20 * frame, 160 + 20 * piece);
    return RGB(5 * (image - kSkinMenuCheckMark), 10 + 15 * frame, 40);
}

// The style's colours (style.txt).
constexpr COLORREF kSkinRibbonFace = RGB(200, 210, 220);
constexpr COLORREF kSkinRibbonInactiveFace = RGB(201, 211, 221);
constexpr COLORREF kSkinTabNormalText = RGB(1, 2, 3);
constexpr COLORREF kSkinTabHighlightText = RGB(4, 5, 6);
constexpr COLORREF kSkinTabSelectedText = RGB(7, 8, 9);
constexpr COLORREF kSkinGroupCaptionText = RGB(10, 11, 12);
constexpr COLORREF kSkinMinimizedEdgeHighLight = RGB(250, 1, 1);
constexpr COLORREF kSkinMinimizedEdgeShadow = RGB(1, 250, 1);
constexpr COLORREF kSkinRecentFileListBackground = RGB(19, 20, 21);

inline HMODULE RibbonSkinModule()
{
    static HMODULE module = ::LoadLibraryExW(testsupport::ModuleFolder() + L"\\fixtures\\toolkit-ribbon-skin.dll",
                                             nullptr, LOAD_LIBRARY_AS_DATAFILE);
    return module;
}

class RibbonSkinScope {
public:
    explicit RibbonSkinScope(BOOL skin) { GetResourceImages()->SetHandle(skin ? RibbonSkinModule() : nullptr); }
    ~RibbonSkinScope() { GetResourceImages()->SetHandle(nullptr); }
    RibbonSkinScope(const RibbonSkinScope&) = delete;
    RibbonSkinScope& operator=(const RibbonSkinScope&) = delete;
};

// Releases a reference-counted toolkit object held by a unique_ptr.
struct ReleaseTarget {
    void operator()(CCmdTarget* target) const { target->InternalRelease(); }
};

// A CDC over a canvas's context for the painter calls, detached again so the canvas keeps it.
class CanvasDC {
public:
    explicit CanvasDC(testsupport::DibCanvas& canvas) { m_dc.Attach(canvas.DC()); }
    ~CanvasDC() { m_dc.Detach(); }
    CanvasDC(const CanvasDC&) = delete;
    CanvasDC& operator=(const CanvasDC&) = delete;
    CDC* get() { return &m_dc; }

private:
    CDC m_dc;
};
