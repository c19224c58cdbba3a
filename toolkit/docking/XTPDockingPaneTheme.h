#pragma once
// The docking themes: concrete paint managers chosen by number. The Default theme draws flat
// system-coloured captions; the others refine it.
#include "toolkit/docking/XTPDockingPanePaintManager.h"

class CXTPImageManagerIcon;

namespace XTPDockingPanePaintThemes {

class CXTPDockingPaneDefaultTheme : public CXTPDockingPanePaintManager {
public:
    CXTPDockingPaneDefaultTheme();

    void RefreshMetrics() override;
    void DrawCaption(CDC* pDC, CXTPDockingPaneTabbedContainer* container, CRect rect) override;
    void DrawCaptionPart(CDC* pDC, CXTPDockingPaneBase* owner, CRect rect, const CString& text,
                         BOOL active, BOOL vertical) override;

    // Draws the selected pane's icon at the start of rect and moves the start past it.
    void DrawCaptionIcon(CDC* pDC, CXTPDockingPaneBase* owner, CRect& rect, BOOL vertical);
    // Draws (or with measure only measures) a caption title; the text's width, 0 for no text.
    int DrawCaptionText(CDC* pDC, const CString& text, CRect rect, BOOL vertical, BOOL measure = FALSE);
    // The caption text colour: active or inactive, or the disabled colour when the selected
    // pane's content is disabled.
    COLORREF GetCaptionTextColor(CXTPDockingPaneBase* owner, BOOL active) const;
    static CXTPDockingPane* GetSelectedPane(CXTPDockingPaneBase* owner);
};

}    // namespace XTPDockingPanePaintThemes
