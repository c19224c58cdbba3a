#pragma once
// The painters of the gallery control's own parts (not its items): the background and border,
// the heading rows, the standard scroll bar and the three-button scroll column of a gallery that
// owns a popup. CXTPControlGalleryPaintManager draws them from the owning paint manager's
// colours; CXTPControlGalleryResourceTheme, the one theme 5 installs, draws them from the skin's
// images and falls back to nothing where an image is missing. The owning paint manager deletes
// its painter.

#include "toolkit/foundation/XTPScrollBase.h"

class CXTPControlGallery;
class CXTPGalleryItem;
class CXTPPaintManager;
class CXTPResourceTheme;

class CXTPControlGalleryPaintManager : public CXTPScrollBarPaintManager {
public:
    explicit CXTPControlGalleryPaintManager(CXTPPaintManager* owner);
    ~CXTPControlGalleryPaintManager() override;

    void DrawScrollBar(CDC* dc, CXTPScrollBase* bar) override;
    // The system's scroll-bar metrics, then the scroll column's button sizes.
    void RefreshMetrics() override;
    // A heading row: its band, a bottom line and the caption in the bold font.
    virtual void DrawLabel(CDC* dc, CXTPGalleryItem* label, CRect rect);
    // The control's background and border; nothing for a transparent gallery.
    virtual void FillControl(CDC* dc, CXTPControlGallery* gallery, CRect rect);
    // The up, down and popup buttons of a gallery that owns a popup bar.
    virtual void DrawPopupScrollBar(CDC* dc, CXTPControlGallery* gallery);

    // The paint manager whose colours and fonts this painter uses (not owned).
    CXTPPaintManager* GetPaintManager() const { return m_pOwner; }

    // The state of one scroll-column button: 0 normal, 2 hot, 3 pressed, 4 disabled.
    static int ScrollButtonState(CXTPControlGallery* gallery, int part);

    CXTPPaintManager* m_pOwner;    // not owned: the paint manager owns this painter
    int m_cyPopupUp = 19;          // up button of the scroll column, pixels
    int m_cyPopupDown = 19;        // down button
    int m_cxPopup = 16;            // width of the scroll column
    // The style colours the resource look reads ("ControlGallerySelected", "...Normal", "...Border").
    COLORREF m_clrControlGallerySelected = static_cast<COLORREF>(-1);
    COLORREF m_clrControlGalleryNormal = static_cast<COLORREF>(-1);
    COLORREF m_clrControlGalleryBorder = static_cast<COLORREF>(-1);
};

class CXTPControlGalleryResourceTheme : public CXTPControlGalleryPaintManager {
public:
    explicit CXTPControlGalleryResourceTheme(CXTPPaintManager* owner);

    // Styles 5 (light) and 6 (dark) from the skin's images; other styles as the base.
    void DrawScrollBar(CDC* dc, CXTPScrollBase* bar) override;
    void RefreshMetrics() override;
    void DrawLabel(CDC* dc, CXTPGalleryItem* label, CRect rect) override;
    void FillControl(CDC* dc, CXTPControlGallery* gallery, CRect rect) override;
    // The in-bar scroll column from "CONTROLGALLERYUP", "...DOWN" and "...POPUP".
    void DrawPopupScrollBar(CDC* dc, CXTPControlGallery* gallery) override;

private:
    CXTPResourceTheme* GetTheme() const;
};
