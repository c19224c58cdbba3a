#pragma once
// CXTPRibbonSystemTheme: the ribbon painter of every command-bar theme that has no ribbon images of
// its own. It needs no skin: each piece is drawn from the Windows system colours, either with plain
// GDI or by rendering a short markup document whose brushes bind to SystemColors, so the ribbon
// follows the user's colour scheme (classic or styled) without a style loaded. Context tabs, the
// context headers and a glass caption keep the image-based drawing of CXTPRibbonPaintManager, which
// draws nothing for them without a style.
//
// The documents are constants of this file; each draw parses one, renders it over the piece's
// rectangle and lets it go again.

#include "toolkit/ribbon/XTPRibbonPaintManager.h"

class CXTPMarkupContext;
class CXTPMarkupUIElement;

class CXTPRibbonSystemTheme : public CXTPRibbonPaintManager {
public:
    explicit CXTPRibbonSystemTheme(CXTPPaintManager* owner);
    ~CXTPRibbonSystemTheme() override;
    CXTPRibbonSystemTheme(const CXTPRibbonSystemTheme&) = delete;
    CXTPRibbonSystemTheme& operator=(const CXTPRibbonSystemTheme&) = delete;

    void FillRibbonGroupsArea(CDC* dc, CRect rect, int contextColor) override;
    void FillRibbonBar(CDC* dc, CXTPRibbonBar* ribbonBar) override;
    void RefreshMetrics() override;
    void DrawGroup(CDC* dc, CXTPRibbonGroup* group) override;
    CSize DrawGroupPopupButton(CDC* dc, CXTPControl* control, CXTPRibbonGroup* group, BOOL draw = TRUE) override;
    CSize DrawGroupOptionButton(CDC* dc, CXTPControl* control, BOOL draw) override;
    void DrawRibbonTab(CDC* dc, CXTPRibbonTab* tab) override;
    void FillGroupPopupToolBar(CDC* dc, int contextColor, CXTPCommandBar* popupBar) override;
    void DrawRibbonFrameCaption(CDC* dc, CXTPRibbonBar* ribbonBar, BOOL active) override;
    void DrawRibbonCaptionArea(CDC* dc, CXTPRibbonBar* ribbonBar) override;
    void DrawSystemButton(CDC* dc, CXTPControl* control, CRect rect) override;
    void DrawQuickAccessCustomizeButton(CDC* dc, CXTPControl* control) override;
    void DrawQuickAccessMoreButton(CDC* dc, CXTPControl* control) override;
    void DrawGroupsScrollButton(CDC* dc, CXTPControl* control, BOOL left) override;
    void FillMorePopupToolBarFrame(CDC* dc, CXTPCommandBar* popupBar) override;
    void FillSystemPopupBar(CDC* dc, CXTPPopupBar* popupBar) override;
    void DrawSystemPopupBarButton(CDC* dc, CXTPControl* control) override;
    // Lays the grouped run's background under an idle control and reports FALSE, so the theme's
    // own control face is still drawn over it.
    BOOL DrawControlGroupingBackground(CDC* dc, CXTPControl* control) override;

    // Parses the document in the theme's markup context and renders it into rect; nothing for a
    // document that does not parse.
    void RenderMarkup(CDC* dc, CRect rect, const wchar_t* markup);
    // A tab's document, drawn for a strip on top, turned to the strip's tab position.
    void RenderTabMarkup(CDC* dc, CRect rect, const wchar_t* markup, int position);
    CXTPMarkupContext* GetMarkupContext() const { return m_pMarkupContext; }

private:
    // The tab strip's state for a plain tab, with the minimised-ribbon rules applied.
    void DrawQuickAccessShape(CDC* dc, CXTPRibbonBar* bar, int top, int bottom);
    void DrawCaptionBackground(CDC* dc, CRect rect, BOOL active);
    void DrawGroupCaptionText(CDC* dc, CXTPRibbonGroup* group);

    CXTPMarkupContext* m_pMarkupContext;    // one reference
};
