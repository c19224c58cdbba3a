#pragma once
// CXTPRibbonPaintManager: draws what a ribbon bar shows besides its ordinary controls (the bar
// background, the tab row through a tab paint manager of its own, groups and their captions,
// collapsed-group buttons, scroll buttons, the quick-access area, the system button and, on a
// skinned frame, the frame caption) from the named images and the style text of the process-wide
// resource-image store. Without a style every image is missing, every piece is skipped and every
// style colour stays -1 ("no colour"); the metrics stay usable, so a ribbon still lays out.
//
// One per command-bar paint manager, made on its first request and refreshed with it; reference
// counted (CCmdTarget), released by the owner.

#include "framework/CmdTarget.h"
#include "framework/Rect.h"
#include "framework/String.h"
#include "toolkit/docking/XTPTabPaintManager.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/ribbon/XTPRibbonPaintRules.h"
#include "toolkit/themes/XTPPaintManager.h"

class CDC;
class CWnd;
class CXTPCommandBar;
class CXTPControl;
class CXTPPopupBar;
class CXTPResourceImage;
class CXTPRibbonBar;
class CXTPRibbonGroup;
class CXTPRibbonTab;
class CXTPRibbonTabContextHeaders;

// Whether the rectangle of a ribbon bar lies on its glass caption (never for other bars).
BOOL IsRectOnGlass(CXTPCommandBar* bar, CRect rect);
BOOL IsControlOnGlass(CXTPControl* control);
// The control that continues a grouped run after this one: the next control of its collection
// that the keys reach, when it stands in the same group and is none of the group's own option and
// popup buttons (those follow the group's controls on the bar, and a run ends at the group's end
// as at a control that begins a group or a row); null at the end of a run.
CXTPControl* XTPRibbonNextInGroupedRun(CXTPControl* control);

class CXTPRibbonPaintManager : public CCmdTarget {
public:
    // The tab row's appearance: flat property-page tabs drawn through the ribbon's images.
    class CRibbonAppearanceSet : public CXTPTabPaintManager::CAppearanceSetPropertyPageFlat {
    public:
        explicit CRibbonAppearanceSet(CXTPRibbonPaintManager* ribbonPaintManager);
        int GetTabHeight(const CXTPTabManager* manager) const override;
        void DrawTabControl(CXTPTabManager* manager, CDC* pDC, CRect rc) override;
        void DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item) override;
        void DrawText(CDC* pDC, CXTPTabManager* manager, const CString& text, LPRECT rc, UINT format) override;

        CXTPRibbonPaintManager* m_pRibbonPaintManager;    // not owned: owns the tab paint manager
    };
    // The tab row's text colours: the style's tab colours over the Office 2003 set.
    class CRibbonColorSet : public CXTPTabPaintManager::CColorSetOffice2003 {
    public:
        explicit CRibbonColorSet(CXTPRibbonPaintManager* ribbonPaintManager);
        void SetTabTextColor(CDC* pDC, CXTPTabManagerItem* item) override;
        // Which text colour the tab takes, and that colour: the set's override when set, else the
        // ribbon style's (-1 when neither is set).
        XTPRibbonTabTextKind GetTextKind(CXTPTabManagerItem* item) const;
        COLORREF GetTextColor(XTPRibbonTabTextKind kind) const;

        CXTPRibbonPaintManager* m_pRibbonPaintManager;    // not owned
    };

    explicit CXTPRibbonPaintManager(CXTPPaintManager* owner);
    ~CXTPRibbonPaintManager() override;
    CXTPRibbonPaintManager(const CXTPRibbonPaintManager&) = delete;
    CXTPRibbonPaintManager& operator=(const CXTPRibbonPaintManager&) = delete;

    // ---- virtual slots, in order ----
    virtual void FillRibbonGroupsArea(CDC* dc, CRect rect, int contextColor);
    virtual void FillRibbonBar(CDC* dc, CXTPRibbonBar* ribbonBar);
    virtual void RefreshMetrics();
    virtual void DrawGroup(CDC* dc, CXTPRibbonGroup* group);
    // The collapsed group's button; measures without drawing when draw is FALSE.
    virtual CSize DrawGroupPopupButton(CDC* dc, CXTPControl* control, CXTPRibbonGroup* group, BOOL draw = TRUE);
    // Always 15 x 14; draws only when asked.
    virtual CSize DrawGroupOptionButton(CDC* dc, CXTPControl* control, BOOL draw);
    virtual void DrawRibbonTab(CDC* dc, CXTPRibbonTab* tab);
    virtual void FillTabContextBackgrounds(CDC* dc, CXTPRibbonBar* ribbonBar);
    virtual void FillGroupPopupToolBar(CDC* dc, int contextColor, CXTPCommandBar* popupBar);
    virtual void DrawRibbonFrameCaption(CDC* dc, CXTPRibbonBar* ribbonBar, BOOL active);
    virtual void DrawRibbonCaptionArea(CDC* dc, CXTPRibbonBar* ribbonBar);
    virtual void DrawRibbonFrameEdges(CDC* dc, CXTPRibbonBar* ribbonBar);
    virtual void DrawSystemButton(CDC* dc, CXTPControl* control, CRect rect);
    virtual void DrawContextHeaders(CDC* dc, CXTPRibbonBar* ribbonBar, CXTPRibbonTabContextHeaders* headers);
    virtual void DrawQuickAccessCustomizeButton(CDC* dc, CXTPControl* control);
    virtual void DrawQuickAccessMoreButton(CDC* dc, CXTPControl* control);
    virtual void DrawGroupsScrollButton(CDC* dc, CXTPControl* control, BOOL left);
    virtual void FillMorePopupToolBarFrame(CDC* dc, CXTPCommandBar* popupBar);
    virtual void FillSystemPopupBar(CDC* dc, CXTPPopupBar* popupBar);
    virtual void DrawSystemPopupBarButton(CDC* dc, CXTPControl* control);
    // TRUE when the piece drawn is the control's whole face (the image pieces carry the state);
    // FALSE when nothing was drawn or the control's own face still goes over it.
    virtual BOOL DrawControlGroupingBackground(CDC* dc, CXTPControl* control);
    // A new tab paint manager with the ribbon's sets and settings (the caller owns it).
    virtual CXTPTabPaintManager* CreateTabPaintManager();

    // ---- metrics ----
    // The larger of 22 and the owner's fixed control height.
    int GetControlHeight() const;
    // The owner's command-bar font height setting (0 unless set).
    int GetFontHeight() const;
    int GetTabsHeight() const { return m_nTabsHeight; }
    int GetGroupCaptionHeight() const { return m_nGroupCaptionHeight; }
    int GetGroupSpacing() const { return m_nGroupSpacing; }
    int GetCaptionHeight() const { return m_nFrameCaptionHeight; }
    BOOL IsFlatFrame() const { return m_bFlatFrame != 0; }
    BOOL IsHotTrackingGroups() const { return m_bHotTrackingGroups; }
    CXTPTabPaintManager* GetTabPaintManager() const { return m_pTabPaintManager; }
    CXTPPaintManager* GetOwner() const { return m_pPaintManager; }
    CXTPPaintManagerFont* GetRibbonFont() { return &m_fontRibbon; }
    // The application's own ribbon font, kept by later refreshes; null follows the owner again.
    void SetRibbonFont(const LOGFONTW* logFont);

    // ---- drawing helpers ----
    void DrawIcon(CDC* dc, CXTPCommandBar* bar, CRect rect, HICON icon);
    void DrawCaptionTextOnGlass(CDC* dc, CRect rect, const CString& text, CWnd* window, BOOL active);
    // The popup that shows a minimised ribbon's groups: its client rectangle in RibbonFace.
    void FillTabPopupToolBar(CDC* dc, CXTPCommandBar* popupBar);

    // ---- members, in order ----
    BOOL m_bHotTrackingGroups = TRUE;
    int m_nTabsHeight = 23;
    CXTPPaintManagerFont m_fontRibbon;
    COLORREF m_clrRecentFileListEdgeShadow = static_cast<COLORREF>(-1);
    COLORREF m_clrRecentFileListEdgeHighLight = static_cast<COLORREF>(-1);
    int m_nGroupSpacing = 2;
    int m_nGroupCaptionHeight = 17;
    CXTPTabPaintManager* m_pTabPaintManager = nullptr;    // owned
    COLORREF m_clrRibbonFace = static_cast<COLORREF>(-1);
    COLORREF m_clrGroupCaptionText = static_cast<COLORREF>(-1);
    COLORREF m_clrFileButtonText = static_cast<COLORREF>(-1);
    COLORREF m_clrMinimizedFrameEdgeHighLight = static_cast<COLORREF>(-1);
    COLORREF m_clrMinimizedFrameEdgeShadow = static_cast<COLORREF>(-1);
    CXTPPaintManagerColorGradient m_clrRibbonGroupCaptionText;
    CXTPPaintManager* m_pPaintManager;    // not owned: the owner
    int m_nFrameCaptionHeight = 18;
    COLORREF m_clrRibbonInactiveFace = static_cast<COLORREF>(-1);
    CRect m_rcFileButtonMargin;
    int m_nFileButtonImageCount = 3;
    int m_bFlatFrame = 0;
    HICON m_hIconLast = nullptr;          // not owned: the last icon DrawIcon was given
    BOOL m_bIconLastAlpha = FALSE;
    // The colours of the ribbon's tab text (the ribbon colour set reads them).
    COLORREF m_clrTabNormalText = static_cast<COLORREF>(-1);
    COLORREF m_clrTabHighlightText = static_cast<COLORREF>(-1);
    COLORREF m_clrTabSelectedText = static_cast<COLORREF>(-1);

protected:
    // The tab row across the bar's client width, below the caption strip.
    CRect GetTabRowRect(CXTPRibbonBar* bar) const;
    // The band behind the quick-access toolbar in the caption strip.
    void DrawRibbonQuickAccessArea(CDC* dc, CXTPRibbonBar* bar, BOOL glass);
    // Whether any pixel of the icon's colour bitmap carries alpha.
    static BOOL RibbonIconHasAlpha(HICON icon);
    // The piece of its group's grouped background a control takes: left, centre, right or single,
    // by whether it and its next visible neighbour start a group or a row. FALSE when the control
    // is not in a group that groups its controls, or is a split button's popup part, which draws
    // its own pieces.
    static BOOL GetControlGroupingPiece(CXTPControl* control, XTPRibbonGroupingPiece* piece);
    // The state a tab is drawn in: selected, focused, hot and pressed as its strip says, adjusted
    // for a minimised ribbon and an open tab popup.
    static XTPRibbonTabPaintState GetTabState(CXTPRibbonTab* tab);

private:
    BOOL m_bCustomRibbonFont = FALSE;
};
