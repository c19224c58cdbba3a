#pragma once
// The docking paint manager draws everything of the docking panes that is not a client window
// (captions with their buttons, tab strips through two tab paint managers it owns, splitters) and
// owns the metrics the containers lay out with. Themes derive from it. The caption button is the
// small object every captioned owner keeps in a row and that this class lays out and draws.
#include "toolkit/docking/XTPDockingPaneBase.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "framework/String.h"
#include "framework/window/Dc.h"
#include "framework/window/Gdi.h"

#include <array>
#include <memory>

class CXTPTabPaintManager;
class CXTPDockingPaneSplitterWnd;
class CXTPDockingPaneTabbedContainer;
class CXTPWinThemeWrapper;

// Caption button ids; the same numbers are the string resources of their tooltips.
enum XTPDockingPaneCaptionButtonId {
    XTP_IDS_DOCKINGPANE_AUTOHIDE = 9456,
    XTP_IDS_DOCKINGPANE_CLOSE = 9457,
    XTP_IDS_DOCKINGPANE_MAXIMIZE = 9458,
    XTP_IDS_DOCKINGPANE_RESTORE = 9459,
    XTP_IDS_DOCKINGPANE_MENU = 9460,
};

// Splitter style bits.
enum XTPDockingPaneSplitterStyle {
    xtpPaneSplitter3D = 1,
    xtpPaneSplitterFlat = 2,
    xtpPaneSplitterGradient = 4,
    xtpPaneSplitterGradientVert = 8,
    xtpPaneSplitterGripMark = 0x100,
    xtpPaneSplitterGripDots = 0x200,
};

class CXTPDockingPaneCaptionButton {
public:
    CXTPDockingPaneCaptionButton(int id, CXTPDockingPaneBase* owner) : m_nID(id), m_pPane(owner) {}
    CXTPDockingPaneCaptionButton(const CXTPDockingPaneCaptionButton&) = delete;
    CXTPDockingPaneCaptionButton& operator=(const CXTPDockingPaneCaptionButton&) = delete;
    virtual ~CXTPDockingPaneCaptionButton() = default;

    BOOL IsVisible() const;
    BOOL IsEnabled() const;
    void Redraw();
    void SetRect(const CRect& rect);
    CRect GetRect() const { return m_rcButton; }
    BOOL PtInRect(POINT point) const { return m_rcButton.PtInRect(point); }
    BOOL UpdateHot(POINT point);
    // Runs the press-and-release loop with the mouse captured for owner; TRUE when the button
    // was released over itself. Ends on WM_QUIT too, which is posted again for the caller.
    BOOL Click(CWnd* owner, POINT point, BOOL clientCoordinates = TRUE);

    int GetID() const { return m_nID; }
    CXTPDockingPaneBase* GetPane() const { return m_pPane; }
    BOOL IsPressed() const { return m_bPressed; }
    BOOL IsHot() const { return m_bSelected; }
    void SetState(DWORD state) { m_dwState = state; }
    DWORD GetState() const { return m_dwState; }

    CRect m_rcButton;
    int m_nID;
    CXTPDockingPaneBase* m_pPane;    // not owned: the owner
    BOOL m_bPressed = FALSE;
    BOOL m_bSelected = FALSE;        // hot
    DWORD m_dwState = 0;             // bit 0x2: the pin shows its pinned form
};
// The pin's pinned (lying) form: a group in an auto-hide panel sets its pin's state to 3, a
// collapsed floating window or side panel to this bit alone.
constexpr DWORD xtpPanePinPushed = 2;

class CXTPDockingPanePaintManager : public CCmdTarget {
public:
    CXTPDockingPanePaintManager();
    ~CXTPDockingPanePaintManager() override;
    CXTPDockingPanePaintManager(const CXTPDockingPanePaintManager&) = delete;
    CXTPDockingPanePaintManager& operator=(const CXTPDockingPanePaintManager&) = delete;

    // The virtual operations, in slot order.
    // Fills the container, draws its tab strip and then its caption over rect (client coordinates).
    virtual void DrawPane(CDC* pDC, CXTPDockingPaneTabbedContainer* container, CRect rect);
    // Side panels and floating windows are drawn from what the owner node answers (its caption
    // buttons, selected pane, activity and window text) plus the arguments: the panel's edge
    // (direction 0 left, 1 right, 2 top, 3 bottom) and the rectangle to draw in.
    virtual void DrawSidePanel(CDC* pDC, CXTPDockingPaneBase* panel, CRect rect, int direction);
    // The caption strip of a side panel whose client rectangle is client.
    virtual CRect GetSidePanelCaptionRect(CRect client, int direction);
    virtual void DrawCaption(CDC* pDC, CXTPDockingPaneTabbedContainer* container, CRect rect) = 0;
    // Lays out buttons from the far end of rect towards its start and draws them; rect's far
    // edge then stops where the buttons begin, so the caption text ends before them.
    virtual void DrawCaptionButtons(CDC* pDC, CXTPDockingPaneCaptionButtons* buttons, CRect& rect,
                                    COLORREF glyphColor, int buttonSize, int gap, BOOL vertical);
    virtual void DrawCaptionButton(CDC* pDC, CXTPDockingPaneCaptionButton* button, COLORREF glyphColor);
    virtual void RefreshMetrics();
    // Takes caption and tab strip off rect; with reposition the tabs are laid out in it first.
    // TRUE when the tab strip took its part, FALSE for a container that shows no tabs.
    virtual BOOL AdjustClientRect(CXTPDockingPaneTabbedContainer* container, CRect& rect, BOOL reposition);
    virtual void AdjustSidePanelClientRect(CRect& rect, int direction);
    virtual void AdjustCaptionRect(const CXTPDockingPaneTabbedContainer* container, CRect& rect);
    // Takes the caption strip off rect on the panel's edge; the strip's thickness.
    virtual int AdjustSidePanelCaptionRect(CRect& rect, int direction);
    virtual CRect GetCaptionRect(const CXTPDockingPaneTabbedContainer* container);
    // Where a caption shows the four-way move cursor when the manager asks for it, in the
    // container's client coordinates; none unless a theme draws a gripper there.
    virtual CRect GetCaptionGripperRect(const CXTPDockingPaneTabbedContainer* container);
    // The frame and caption of a floating window; rect is its window rectangle at the origin.
    virtual void DrawFloatingFrame(CDC* pDC, CXTPDockingPaneBase* miniWnd, CRect rect);
    virtual void DrawSplitter(CDC* pDC, CXTPDockingPaneSplitterWnd* splitter);
    virtual void DrawCaptionButtonGlyph(CDC* pDC, CXTPDockingPaneCaptionButton* button, CPoint centre,
                                        COLORREF color);

    // Thickness of the caption bar with its margins.
    int GetCaptionBarThickness() const { return m_nTitleHeight + m_rcCaptionMargin.top + m_rcCaptionMargin.bottom; }
    // Draws a splitter bar whose client rectangle is rect. rcInParent is its place in the
    // parent window's client area and parentSize that area's size; the gradient styles continue
    // across the parent so that neighbouring bars join up.
    void DrawSplitterBar(CDC* pDC, CRect rect, BOOL horizontal, CRect rcInParent, CSize parentSize);

    COLORREF GetColor(int index) const;
    int GetCurrentSystemTheme() const;
    void SetCaptionFontIndirect(const LOGFONTW* font, BOOL useSystemFont = TRUE);
    // Whether the owner's caption is drawn in the active colours.
    BOOL IsCaptionActive(const CXTPDockingPaneBase* owner) const;
    CXTPTabPaintManager* GetTabPaintManager() const { return m_pTabPaintManager; }
    CXTPTabPaintManager* GetPanelPaintManager() const { return m_pPanelPaintManager; }
    int GetCaptionHeight() const { return m_nTitleHeight; }
    int GetTabsHeight() const { return m_nTabsHeight; }
    int GetSplitterSize() const { return m_nSplitterSize; }
    CFont* GetCaptionFont() { return &m_fntTitle; }
    CFont* GetVerticalCaptionFont() { return &m_fntTitleVertical; }
    // The visual-style wrappers, in order: "TOOLBAR", "EXPLORERBAR", "BUTTON", "WINDOW", "REBAR".
    CXTPWinThemeWrapper* GetThemeWrapper(int index) const { return m_themes[index].get(); }

    BOOL m_bBoldCaption = TRUE;
    BOOL m_bHighlightActiveCaption = TRUE;
    int m_nSplitterSize = 4;
    BOOL m_bShowCaption = TRUE;
    BOOL m_bDrawSingleTab = FALSE;
    BOOL m_bDrawCaptionIcon = FALSE;
    BOOL m_bSelectHiddenTab = TRUE;    // mark selected hidden tab
    int m_nSplitterIndent = 0;         // splitter gap
    CXTPPaintManagerColor m_clrSplitterGripper;
    CXTPPaintManagerColor m_clrSplitter;
    CXTPPaintManagerColorGradient m_clrSplitterGradient;
    CXTPPaintManagerColorGradient m_clrNormalCaption;
    CXTPPaintManagerColorGradient m_clrActiveCaption;
    CXTPPaintManagerColor m_clrNormalCaptionText;
    CXTPPaintManagerColor m_clrActiveCaptionText;
    CXTPPaintManagerColor m_clrDisabledCaptionText;
    int m_nCaptionButtonStyle = 0;
    DWORD m_dwSplitterStyle = 0;
    int m_nTitleHeight = 0;
    int m_nCaptionFontGap = 5;         // caption spacing
    int m_nTabsHeight = 0;
    CFont m_fntTitle;
    CFont m_fntTitleVertical;
    BOOL m_bUseBoldCaptionFontTahoma = FALSE;    // prefer Tahoma
    BOOL m_bUseStandardFont = TRUE;              // use system font
    std::array<COLORREF, XPCOLOR_COUNT> m_arrColor{};
    int m_themeCurrent = 0;
    CRect m_rcCaptionMargin = CRect(0, 2, 0, 1);
    int m_nColorScheme = 7;
    BOOL m_bLunaButtons = FALSE;

protected:
    CXTPTabPaintManager* m_pTabPaintManager = nullptr;      // owned (a reference)
    CXTPTabPaintManager* m_pPanelPaintManager = nullptr;    // owned (a reference): auto-hide tabs
    std::array<std::unique_ptr<CXTPWinThemeWrapper>, 5> m_themes;
};
