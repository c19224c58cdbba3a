#pragma once
// CXTPResourceTheme: theme 5, the Office 2003 look whose colours come from the style text of the
// process-wide resource-image store and whose status bar, message bar, workspace, sliders and
// progress bars are drawn from the store's named skin images. Every colour key has the default -1,
// so a style without the key leaves "no colour"; every image piece is skipped when its image is
// missing, so the theme draws what a partial skin gives it and nothing else.
//
// The ribbon and the gallery painters of this theme are the image-based ones of toolkit/ribbon
// (the same library: the themes make the ribbon's painters, the ribbon draws through the themes).
//
// Skin images with a colour key always use magenta.

#include "toolkit/foundation/XTPResourceImage.h"
#include "toolkit/foundation/XTPScrollBase.h"
#include "toolkit/themes/XTPOffice2003Theme.h"
#include "toolkit/themes/XTPProgressPaintManager.h"

class CXTPRibbonPaintManager;
class CXTPControlGalleryPaintManager;

// The colour key of every keyed skin image.
constexpr COLORREF XTP_SKIN_COLOR_KEY = RGB(255, 0, 255);

// The slider drawn from "SLIDERTRACK", "SLIDERTICK", "SLIDERUP", "SLIDERDOWN" and "SLIDERTHUMB".
class CXTPSliderResourceTheme : public CXTPSliderPaintManager {
public:
    explicit CXTPSliderResourceTheme(CXTPPaintManagerLink* owner);
    void DrawScrollBar(CDC* dc, CXTPScrollBase* bar) override;
    void RefreshMetrics() override;
};

// The progress bar drawn from "PROGRESSTRACK" and "PROGRESSCHUNK".
class CXTPProgressResourceTheme : public CXTPProgressPaintManager {
public:
    explicit CXTPProgressResourceTheme(CXTPPaintManager* owner);
    void DrawProgress(CDC* dc, CXTPProgressBase* progress) override;
    // The drawing for a bar rectangle and range; a zero or reversed range fills nothing and the
    // position is held inside the range.
    void DrawProgressBar(CDC* dc, CRect rect, int position, int minimum, int maximum);
};

class CXTPResourceTheme : public CXTPOffice2003Theme {
public:
    CXTPResourceTheme();
    ~CXTPResourceTheme() override;

    COLORREF GetRectangleTextColor(BOOL selected, BOOL pressed, BOOL enabled, BOOL checked, BOOL popuped,
                                   int barType, int barPosition) override;
    void DrawStatusPaneBorder(CDC* dc, CRect rect, CXTPStatusBarPane* pane, BOOL lastPane) override;
    void DrawStatusBarSizeGrip(CDC* dc, CRect clientRect) override;
    void FillMessageBarBackground(CDC* dc, CXTPMessageBar* messageBar) override;
    void DrawMessageBarButton(CDC* dc, CXTPMessageBarButton* button) override;
    void FillStatusBarBackground(CDC* dc, CWnd* statusBar) override;
    void RefreshMetrics() override;
    int GetBaseThemeNumber() const override { return xtpThemeResource; }
    CXTPFramePaintManager* GetFramePaintManager() override;
    CXTPRibbonPaintManager* GetRibbonPaintManager() override;
    void FillWorkspace(CDC* dc, CRect rect) override;

    // The workspace less an excluded rectangle (empty: nothing excluded). The clipping the context
    // had before comes back afterwards.
    void FillWorkspace(CDC* dc, CRect rect, CRect exclude);
    // The status-bar background over a client rectangle.
    void FillStatusBar(CDC* dc, CRect client);

    CXTPResourceImages* GetImages() const { return m_pImages; }
    CXTPResourceImage* GetImage(const wchar_t* name) const { return m_pImages ? m_pImages->GetImage(name) : nullptr; }
    static CXTPResourceImages* GetResourceImagesForward() { return GetResourceImages(); }

    // ---- members, in declaration order -------------------------------------------------------
    CXTPResourceImages* m_pImages;                     // not owned: the process-wide store
    COLORREF m_clrMenuBarText = static_cast<COLORREF>(-1);
    COLORREF m_clrStatusBarShadow = static_cast<COLORREF>(-1);
    CXTPPaintManagerColorGradient m_grcStatusBarTop;
    CXTPPaintManagerColorGradient m_grcStatusBarBottom;
    COLORREF m_clrWorkspaceClientTop = static_cast<COLORREF>(-1);
    COLORREF m_clrWorkspaceClientMiddle = static_cast<COLORREF>(-1);
    COLORREF m_clrWorkspaceClientBottom = static_cast<COLORREF>(-1);
    CXTPPaintManagerColorGradient m_grcMessageBar;
    COLORREF m_clrMessageBarFrame = static_cast<COLORREF>(-1);
    COLORREF m_clrMessageBarFace = static_cast<COLORREF>(-1);
};
