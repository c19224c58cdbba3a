#pragma once
// The docking themes: concrete paint managers chosen by number. The Default theme draws flat
// system-coloured captions; the others refine it, each from its parent, by constructor settings,
// the colours RefreshMetrics loads and the way captions, floating frames and side panels look.
#include "toolkit/docking/XTPDockingPanePaintManager.h"
#include "toolkit/docking/XTPTabPaintManager.h"

class CXTPImageManagerIcon;

namespace XTPDockingPanePaintThemes {

class CXTPDockingPaneDefaultTheme : public CXTPDockingPanePaintManager {
public:
    CXTPDockingPaneDefaultTheme();

    void RefreshMetrics() override;
    void DrawCaption(CDC* pDC, CXTPDockingPaneTabbedContainer* container, CRect rect) override;
    void DrawSidePanel(CDC* pDC, CXTPDockingPaneBase* panel, CRect rect, int direction) override;
    void DrawFloatingFrame(CDC* pDC, CXTPDockingPaneBase* miniWnd, CRect rect) override;
    // The slot every theme adds: the inside of a caption bar (buttons, icon, title, the theme's
    // marks); every caption drawer ends with it.
    virtual void DrawCaptionPart(CDC* pDC, CXTPDockingPaneBase* owner, CRect rect, const CString& text,
                                 BOOL active, BOOL vertical);

    // The usual end of a caption bar: its buttons (glyph colour, size, gap) at the far end, then
    // the selected pane's icon and the title in textColor; rect is left as the title's place.
    void DrawCaptionButtonsAndTitle(CDC* pDC, CXTPDockingPaneBase* owner, CRect& rect, const CString& text,
                                    COLORREF glyph, COLORREF textColor, int buttonSize, int buttonGap,
                                    BOOL vertical);
    // Draws the selected pane's icon at the start of rect and moves the start past it.
    void DrawCaptionIcon(CDC* pDC, CXTPDockingPaneBase* owner, CRect& rect, BOOL vertical);
    // Draws (or with measure only measures) a caption title; the text's width, 0 for no text.
    int DrawCaptionText(CDC* pDC, const CString& text, CRect rect, BOOL vertical, BOOL measure = FALSE);
    // The caption text colour: active or inactive, or the disabled colour when the selected
    // pane's content is disabled.
    COLORREF GetCaptionTextColor(CXTPDockingPaneBase* owner, BOOL active) const;
    static CXTPDockingPane* GetSelectedPane(CXTPDockingPaneBase* owner);
    // The title a side panel shows: its selected pane's.
    static CString GetPanelTitle(CXTPDockingPaneBase* panel);
    // The text of a floating window's own window.
    static CString GetWindowTitle(CXTPDockingPaneBase* miniWnd);
};

class CXTPDockingPaneGripperedTheme : public CXTPDockingPaneDefaultTheme {
public:
    CXTPDockingPaneGripperedTheme();
    void RefreshMetrics() override;
    void DrawCaption(CDC* pDC, CXTPDockingPaneTabbedContainer* container, CRect rect) override;
    void DrawCaptionPart(CDC* pDC, CXTPDockingPaneBase* owner, CRect rect, const CString& text,
                         BOOL active, BOOL vertical) override;

protected:
    // Two raised 3-pixel bars along the bar's centre line from start to end (along the bar).
    void DrawGripperBars(CDC* pDC, const CRect& bar, int start, int end, BOOL vertical);
};

class CXTPDockingPaneWinExplorerTheme : public CXTPDockingPaneGripperedTheme {
public:
    CXTPDockingPaneWinExplorerTheme();
    void RefreshMetrics() override;
    void DrawCaptionPart(CDC* pDC, CXTPDockingPaneBase* owner, CRect rect, const CString& text,
                         BOOL active, BOOL vertical) override;
};

class CXTPDockingPaneVisualStudio6Theme : public CXTPDockingPaneGripperedTheme {
public:
    CXTPDockingPaneVisualStudio6Theme();
    void DrawCaptionPart(CDC* pDC, CXTPDockingPaneBase* owner, CRect rect, const CString& text,
                         BOOL active, BOOL vertical) override;
};

class CXTPDockingPaneVisualStudio2003Theme : public CXTPDockingPaneGripperedTheme {
public:
    // Auto-hide tabs of the flat shape: dark text, as the panels of that family have it.
    class COfficePanelColorSet : public CXTPTabPaintManager::CColorSetVisualStudio2003 {
    public:
        void RefreshMetrics() override;
    };

    CXTPDockingPaneVisualStudio2003Theme();
    void RefreshMetrics() override;
    void DrawCaptionPart(CDC* pDC, CXTPDockingPaneBase* owner, CRect rect, const CString& text,
                         BOOL active, BOOL vertical) override;
    // Paints the caption bar's background; the colour the button glyphs are drawn in.
    virtual COLORREF DrawCaptionBackground(CDC* pDC, CXTPDockingPaneBase* owner, CRect rect, BOOL active,
                                           BOOL vertical);

    BOOL m_bGradientCaption = FALSE;
    int m_nCaptionButtonSize = 14;
};

class CXTPDockingPaneOffice2003Theme : public CXTPDockingPaneVisualStudio2003Theme {
public:
    CXTPDockingPaneOffice2003Theme();
    void RefreshMetrics() override;
    void DrawCaption(CDC* pDC, CXTPDockingPaneTabbedContainer* container, CRect rect) override;
    void DrawCaptionPart(CDC* pDC, CXTPDockingPaneBase* owner, CRect rect, const CString& text,
                         BOOL active, BOOL vertical) override;
    CRect GetSidePanelCaptionRect(CRect client, int direction) override;
    CRect GetCaptionGripperRect(const CXTPDockingPaneTabbedContainer* container) override;
    void DrawSidePanel(CDC* pDC, CXTPDockingPaneBase* panel, CRect rect, int direction) override;
    void DrawFloatingFrame(CDC* pDC, CXTPDockingPaneBase* miniWnd, CRect rect) override;

    BOOL m_bDrawGripper = TRUE;          // caption gripper dots
    BOOL m_bRoundedCaption = TRUE;       // caption frame fill

protected:
    // The caption bar of a container: h + 3 thick at the caption's edge.
    CRect GetOfficeCaptionBar(CXTPDockingPaneTabbedContainer* container, CRect rect) const;
    // The caption fill of the state across the bar.
    void FillCaptionGradient(CDC* pDC, const CRect& bar, BOOL active, BOOL vertical);
};

class CXTPDockingPaneOffice2003OutlookTheme : public CXTPDockingPaneOffice2003Theme {
public:
    CXTPDockingPaneOffice2003OutlookTheme();
    void RefreshMetrics() override;
};

class CXTPDockingPaneOffice2007Theme : public CXTPDockingPaneOffice2003Theme {
public:
    CXTPDockingPaneOffice2007Theme();
    void RefreshMetrics() override;
    void DrawCaption(CDC* pDC, CXTPDockingPaneTabbedContainer* container, CRect rect) override;
};

class CXTPDockingPaneOffice2007OutlookTheme : public CXTPDockingPaneOffice2007Theme {
public:
    CXTPDockingPaneOffice2007OutlookTheme();
    void RefreshMetrics() override;
    void DrawCaption(CDC* pDC, CXTPDockingPaneTabbedContainer* container, CRect rect) override;
};

class CXTPDockingPaneOffice2007WordTheme : public CXTPDockingPaneOffice2003Theme {
public:
    CXTPDockingPaneOffice2007WordTheme();
    void RefreshMetrics() override;
    void DrawPane(CDC* pDC, CXTPDockingPaneTabbedContainer* container, CRect rect) override;
    BOOL AdjustClientRect(CXTPDockingPaneTabbedContainer* container, CRect& rect, BOOL reposition) override;
    void DrawCaption(CDC* pDC, CXTPDockingPaneTabbedContainer* container, CRect rect) override;
    void DrawCaptionPart(CDC* pDC, CXTPDockingPaneBase* owner, CRect rect, const CString& text,
                         BOOL active, BOOL vertical) override;

    BOOL m_bOffice2010Style = FALSE;
};

class CXTPDockingPaneOffice2002VisioTheme : public CXTPDockingPaneVisualStudio2003Theme {
public:
    CXTPDockingPaneOffice2002VisioTheme();
    void DrawPane(CDC* pDC, CXTPDockingPaneTabbedContainer* container, CRect rect) override;
    void AdjustCaptionRect(const CXTPDockingPaneTabbedContainer* container, CRect& rect) override;
    void DrawCaption(CDC* pDC, CXTPDockingPaneTabbedContainer* container, CRect rect) override;
    void DrawFloatingFrame(CDC* pDC, CXTPDockingPaneBase* miniWnd, CRect rect) override;

protected:
    // The four thin lines after a title, from start to end along a horizontal bar.
    void DrawVisioLines(CDC* pDC, int start, int end, int centreY, BOOL active);
};

class CXTPDockingPaneOffice2003VisioTheme : public CXTPDockingPaneOffice2002VisioTheme {
};

class CXTPDockingPaneOffice2007VisioTheme : public CXTPDockingPaneOffice2003VisioTheme {
};

class CXTPDockingPaneWinNativeTheme : public CXTPDockingPaneVisualStudio2003Theme {
public:
    CXTPDockingPaneWinNativeTheme();
    void RefreshMetrics() override;
    void DrawCaption(CDC* pDC, CXTPDockingPaneTabbedContainer* container, CRect rect) override;
    void DrawCaptionPart(CDC* pDC, CXTPDockingPaneBase* owner, CRect rect, const CString& text,
                         BOOL active, BOOL vertical) override;
    void DrawFloatingFrame(CDC* pDC, CXTPDockingPaneBase* miniWnd, CRect rect) override;

protected:
    BOOL IsWindowStyleActive() const;
};

class CXTPDockingPaneVisualStudio2005Beta1Theme : public CXTPDockingPaneVisualStudio2003Theme {
public:
    // Tabs on a light header that continues across the frame; the pane variant marks its
    // selected tab, the auto-hide variant only darkens its text.
    class CColorSetVisualStudio2005 : public CXTPTabPaintManager::CColorSetOffice2003 {
    public:
        explicit CColorSetVisualStudio2005(BOOL paneVariant, BOOL transparentTabs = FALSE)
            : m_bPaneVariant(paneVariant), m_bTransparentButton(transparentTabs)
        {
        }
        void RefreshMetrics() override;
        void FillHeader(CDC* pDC, CRect rc, CXTPTabManager* manager) override;
        COLORREF FillTab(CDC* pDC, CRect rc, CXTPTabManagerItem* item) override;

        BOOL m_bOfficeLook = FALSE;
        BOOL m_bPaneVariant;
        BOOL m_bTransparentButton;    // unselected tabs are not filled
    };
    class CColorSetVisualStudio2003 : public CColorSetVisualStudio2005 {
    public:
        using CColorSetVisualStudio2005::CColorSetVisualStudio2005;
        void RefreshMetrics() override;
    };

    CXTPDockingPaneVisualStudio2005Beta1Theme();
    void RefreshMetrics() override;

    COLORREF m_clrBorder = 0;
};

class CXTPDockingPaneVisualStudio2005Beta2Theme : public CXTPDockingPaneVisualStudio2005Beta1Theme {
public:
    CXTPDockingPaneVisualStudio2005Beta2Theme();
    void RefreshMetrics() override;
    COLORREF DrawCaptionBackground(CDC* pDC, CXTPDockingPaneBase* owner, CRect rect, BOOL active,
                                   BOOL vertical) override;
};

class CXTPDockingPaneVisualStudio2005Theme : public CXTPDockingPaneVisualStudio2005Beta2Theme {
public:
    CXTPDockingPaneVisualStudio2005Theme();
};

class CXTPDockingPaneVisualStudio2008Theme : public CXTPDockingPaneVisualStudio2005Theme {
public:
    CXTPDockingPaneVisualStudio2008Theme() = default;
    void RefreshMetrics() override;
};

class CXTPDockingPaneVisualStudio2010Theme : public CXTPDockingPaneVisualStudio2008Theme {
public:
    CXTPDockingPaneVisualStudio2010Theme();
    void RefreshMetrics() override;
    COLORREF DrawCaptionBackground(CDC* pDC, CXTPDockingPaneBase* owner, CRect rect, BOOL active,
                                   BOOL vertical) override;
    void DrawFloatingFrame(CDC* pDC, CXTPDockingPaneBase* miniWnd, CRect rect) override;
    void DrawCaptionButtonGlyph(CDC* pDC, CXTPDockingPaneCaptionButton* button, CPoint centre,
                                COLORREF color) override;
};

// The theme for a number given to the manager's SetTheme (any unknown number gives Default),
// with the number stored and its metrics loaded. The caller owns the reference.
CXTPDockingPanePaintManager* CreateDockingPaneTheme(int theme);

}    // namespace XTPDockingPanePaintThemes
