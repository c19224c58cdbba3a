#pragma once
// The tab paint manager measures, lays out and draws the strips attached to it. It holds the
// options that every strip of one kind shares and two exchangeable strategies chosen by number:
// an appearance set (the shape of tabs and header) and a colour set (the colours and fills).
#include "toolkit/docking/XTPTabManager.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "framework/window/Gdi.h"
#include "toolkit/foundation/XTPWinThemeWrapper.h"

class CXTPTabPaintManager;

// Appearance numbers and colour-set numbers.
enum XTPTabAppearanceStyle {
    xtpTabAppearancePropertyPage = 0,
    xtpTabAppearancePropertyPageSelected = 1,
    xtpTabAppearancePropertyPageFlat = 2,
    xtpTabAppearancePropertyPage2003 = 3,
    xtpTabAppearanceStateButtons = 4,
    xtpTabAppearanceVisualStudio = 5,
    xtpTabAppearanceFlat = 6,
    xtpTabAppearanceExcel = 7,
    xtpTabAppearanceVisio = 8,
    xtpTabAppearanceVisualStudio2005 = 9,
    xtpTabAppearancePropertyPage2007 = 10,
    xtpTabAppearancePropertyPageAccess2007 = 11,
    xtpTabAppearanceVisualStudio2010 = 12,
};
enum XTPTabColorStyle {
    xtpTabColorDefault = 1,
    xtpTabColorVisualStudio2003 = 2,
    xtpTabColorOffice2003 = 4,
    xtpTabColorWinNative = 8,
    xtpTabColorVisualStudio2005 = 16,
    xtpTabColorOffice2007 = 32,
    xtpTabColorVisualStudio2008 = 64,
    xtpTabColorOffice2007Access = 128,
    xtpTabColorVisualStudio2010 = 256,
};

class CXTPTabPaintManagerColorSet {
public:
    CXTPTabPaintManagerColorSet() = default;
    CXTPTabPaintManagerColorSet(const CXTPTabPaintManagerColorSet&) = delete;
    CXTPTabPaintManagerColorSet& operator=(const CXTPTabPaintManagerColorSet&) = delete;
    virtual ~CXTPTabPaintManagerColorSet() = default;

    virtual void RefreshMetrics();
    virtual void SetTabTextColor(CDC* pDC, CXTPTabManagerItem* item);
    virtual void FillHeader(CDC* pDC, CRect rc, CXTPTabManager* manager);
    virtual COLORREF FillClientArea(CDC* pDC, CRect rc, CXTPTabManager* manager);
    virtual void FillStateButton(CDC* pDC, CRect rc, CXTPTabManagerItem* item);
    virtual COLORREF FillTab(CDC* pDC, CRect rc, CXTPTabManagerItem* item);
    virtual void AdjustHeaderClip(CDC*, CRect, CXTPTabManager*) {}
    virtual void FillNavigateButton(CDC* pDC, CXTPTabManagerNavigateButton* button, CRect& rc) = 0;
    virtual COLORREF GetTabFaceColor(CXTPTabManagerItem* item) const;
    virtual BOOL IsAppThemed() const { return FALSE; }

    // Fills rc with a header gradient; an outer colour of -2 is the classic 8 x 8 dither.
    void FillGradient(CDC* pDC, CRect rc, COLORREF outer, COLORREF inner, int position) const;

    CXTPPaintManagerColorGradient m_clrHeaderFace;
    CXTPPaintManagerColorGradient m_clrAutoHideFace;
    CXTPPaintManagerColor m_clrFrameBorder;
    CXTPPaintManagerColor m_clrControlFace;
    CXTPPaintManagerColor m_clrPaneFace;
    CXTPPaintManagerColor m_clrActiveHighlight;
    CXTPPaintManagerColor m_clrSelectedFace;
    CXTPPaintManagerColor m_clrHighlightFace;
    CXTPPaintManagerColor m_clrPressedFace;
    CXTPPaintManagerColor m_clrNormalFace;
    CXTPPaintManagerColor m_clrNormalText;
    CXTPPaintManagerColor m_clrInactiveText;
    CXTPPaintManagerColor m_clrSelectedText;
    CXTPPaintManagerColor m_clrHighlightText;
    CXTPPaintManagerColor m_clrDisabledText;
    CXTPPaintManagerColorGradient m_clrButtonSelected;
    CXTPPaintManagerColorGradient m_clrButtonBorderHot;
    CXTPPaintManagerColor m_csPropertyPage[3];    // 3-D highlight, shadow, dark shadow
    CXTPPaintManagerColor m_clrTabBorder;
    CXTPPaintManagerColor m_clrSelectedTabBorder;
    CXTPPaintManagerColor m_clrTabLightLine;
    CXTPPaintManagerColor m_clrTabLightLine2;
    // Excel tab borders: selected group, then the normal group (outer, outer 2, outer right,
    // inner light, inner shadow, inner extra).
    CXTPPaintManagerColor m_csExcelSelected[6];
    CXTPPaintManagerColor m_csExcelNormal[6];
    CXTPPaintManagerColor m_clrSpare;
    CXTPTabPaintManager* m_pPaintManager = nullptr;    // not owned
};

class CXTPTabPaintManagerAppearanceSet {
public:
    CXTPTabPaintManagerAppearanceSet() = default;
    CXTPTabPaintManagerAppearanceSet(const CXTPTabPaintManagerAppearanceSet&) = delete;
    CXTPTabPaintManagerAppearanceSet& operator=(const CXTPTabPaintManagerAppearanceSet&) = delete;
    virtual ~CXTPTabPaintManagerAppearanceSet() = default;

    virtual void RefreshMetrics();
    virtual CRect GetHeaderRect(CRect rc, CXTPTabManager* manager);
    virtual CRect GetHeaderClipRect(CDC* pDC, CXTPTabManager* manager);
    virtual CRect GetClientRect(CRect rc, CXTPTabManager* manager);
    virtual CRect GetHeaderMargin() const { return m_rcHeaderMargin; }
    virtual CRect GetClientMargin() const;
    virtual int GetItemLength(CDC* pDC, CXTPTabManagerItem* item);
    virtual int GetTabHeight(const CXTPTabManager* manager) const;
    virtual CRect GetTabDrawRect(const CXTPTabManagerItem* item) const;
    virtual void DrawTabControl(CXTPTabManager* manager, CDC* pDC, CRect rc);
    virtual CRect FillClient(CDC* pDC, CXTPTabManager* manager);
    virtual void RepositionTabs(CXTPTabManager* manager, CDC* pDC, CRect rc);
    virtual void AdjustClientRect(CXTPTabManager* manager, CRect& rc);
    virtual void DrawSingleTab(CDC*, CXTPTabManagerItem*) {}
    // Draws part 0..3 of a frame in rc; part 1 only moves rc (grown by 2, or its top raised by one
    // with the static frame) for the parts drawn after it.
    virtual void FillFramePart(CDC* pDC, CRect& rc, int part);
    virtual int GetSupportedColorSets() const { return 95; }
    virtual int GetPreferredColorSet() const { return xtpTabColorDefault; }
    virtual void DrawText(CDC* pDC, CXTPTabManager* manager, const CString& text, LPRECT rc, UINT format);
    virtual void DrawTabImage(CDC*, CXTPTabManagerItem*, CRect) {}

    static void InflateRectForTabPosition(CRect& rc, int left, int headerSide, int right, int farSide, int position);
    static void DeflateRectForTabPosition(CRect& rc, int left, int headerSide, int right, int farSide, int position);
    // A one-pixel line inside rc along side 0 top, 1 left (colour1), 2 bottom, 3 right (colour2).
    static void DrawEdgeLine(CDC* pDC, CRect rc, int side, COLORREF colour1, COLORREF colour2);
    // A pen line through n points: the first absolute, the rest steps relative to the one before.
    static void DrawPolyline(CDC* pDC, COLORREF colour, const POINT* points, int n);
    static void DrawLine(CDC* pDC, COLORREF colour, int x0, int y0, int x1, int y1);
    // Fills the polygon (relative steps unless absolute) through the colour set's FillTab, clipped
    // to it; the caller's clipping is restored. Returns the face colour (-1 when nothing was drawn).
    COLORREF FillPolygonTab(CDC* pDC, CXTPTabManagerItem* item, const POINT* points, int n, BOOL bAbsolute);
    // Softens the header-side corners of a square tab frame.
    static void BlendCornerPixels(CDC* pDC, CRect rc, COLORREF background, COLORREF frame, int position);
    int GetMultiRowHeaderHeight(const CXTPTabManager* manager) const;
    int GetRowHeight() const { return m_nRowHeight; }

    CRect m_rcHeaderMargin;
    int m_nRowGap = -2;
    int m_nRowHeight = 18;
    CXTPTabPaintManager* m_pPaintManager = nullptr;    // not owned
    BOOL m_bDrawTowardSelected = FALSE;
};

class CXTPTabPaintManager : public CCmdTarget {
public:
    // The classic look: the default colours of the system's 3-D elements.
    class CColorSetDefault : public CXTPTabPaintManagerColorSet {
    public:
        void RefreshMetrics() override;
        void FillNavigateButton(CDC* pDC, CXTPTabManagerNavigateButton* button, CRect& rc) override;
    };
    // The property-page tab: raised 3-D outline, the selected tab joined to the page.
    class CAppearanceSetPropertyPage : public CXTPTabPaintManagerAppearanceSet {
    public:
        CAppearanceSetPropertyPage() { m_rcHeaderMargin = CRect(2, 3, 6, 0); }
        CRect GetHeaderClipRect(CDC* pDC, CXTPTabManager* manager) override;
        CRect GetClientMargin() const override;
        CRect FillClient(CDC* pDC, CXTPTabManager* manager) override;
        void DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item) override;
        int GetSupportedColorSets() const override { return 13; }
    };

    // ---- colour sets ----
    class CColorSetVisualStudio2003 : public CColorSetDefault {
    public:
        void RefreshMetrics() override;
        void FillNavigateButton(CDC* pDC, CXTPTabManagerNavigateButton* button, CRect& rc) override;
    };
    class CColorSetOffice2003 : public CColorSetDefault {
    public:
        void RefreshMetrics() override;
        COLORREF FillTab(CDC* pDC, CRect rc, CXTPTabManagerItem* item) override;
        void FillNavigateButton(CDC* pDC, CXTPTabManagerNavigateButton* button, CRect& rc) override;
        CXTPPaintManagerColor m_clrNavigateButtonBorder;
        BOOL m_bLunaTheme = FALSE;    // a fixed Windows XP scheme is in use
    };
    class CColorSetWinNative : public CColorSetDefault {
    public:
        CColorSetWinNative();
        void RefreshMetrics() override;
        COLORREF FillClientArea(CDC* pDC, CRect rc, CXTPTabManager* manager) override;
        void AdjustHeaderClip(CDC* pDC, CRect rc, CXTPTabManager* manager) override;
        COLORREF FillTab(CDC* pDC, CRect rc, CXTPTabManagerItem* item) override;
        void FillStateButton(CDC* pDC, CRect rc, CXTPTabManagerItem* item) override;
        void FillNavigateButton(CDC* pDC, CXTPTabManagerNavigateButton* button, CRect& rc) override;
        BOOL IsAppThemed() const override;
        // The rectangle the themed tab part covers for a tab at the position (see FillTab).
        static CRect ThemedTabRect(CRect rc, int position, BOOL selected);

        CXTPWinThemeWrapper m_themeTab;
        CXTPWinThemeWrapper m_themeToolbar;
    };
    class CColorSetVisualStudio2005 : public CColorSetOffice2003 {
    public:
        void RefreshMetrics() override;
        COLORREF FillTab(CDC* pDC, CRect rc, CXTPTabManagerItem* item) override;
        BOOL m_bGradientButton = FALSE;    // gradient tabs
    };
    class CColorSetOffice2007 : public CColorSetOffice2003 {
    public:
        void RefreshMetrics() override;
        void FillNavigateButton(CDC* pDC, CXTPTabManagerNavigateButton* button, CRect& rc) override;
        CXTPPaintManagerColor m_clrNavigateButton;    // glyph colour
    };
    class CColorSetVisualStudio2008 : public CColorSetOffice2003 {
    public:
        void RefreshMetrics() override;
        COLORREF FillTab(CDC* pDC, CRect rc, CXTPTabManagerItem* item) override;
        BOOL m_bGradientButton = FALSE;    // gradient tabs
    };
    class CColorSetOffice2007Access : public CColorSetOffice2007 {
    public:
        void RefreshMetrics() override;
    };
    class CColorSetVisualStudio2010 : public CColorSetVisualStudio2008 {
    public:
        explicit CColorSetVisualStudio2010(BOOL bLightSelection = FALSE);
        ~CColorSetVisualStudio2010() override;
        void RefreshMetrics() override;
        void SetTabTextColor(CDC* pDC, CXTPTabManagerItem* item) override;
        void FillHeader(CDC* pDC, CRect rc, CXTPTabManager* manager) override;
        COLORREF FillTab(CDC* pDC, CRect rc, CXTPTabManagerItem* item) override;
        void FillNavigateButton(CDC* pDC, CXTPTabManagerNavigateButton* button, CRect& rc) override;
        HBRUSH m_brushHeader = nullptr;    // the 4 x 4 header pattern
        BOOL m_bLightSelection;
        BOOL m_bVista = FALSE;
    };

    // ---- appearance sets ----
    class CAppearanceSetPropertyPageSelected : public CAppearanceSetPropertyPage {
    public:
        void DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item) override;
    };
    class CAppearanceSetFlat : public CXTPTabPaintManagerAppearanceSet {
    public:
        CAppearanceSetFlat() { m_rcHeaderMargin = CRect(2, 2, 4, 0); }
        CRect FillClient(CDC* pDC, CXTPTabManager* manager) override;
        void DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item) override;
        int GetSupportedColorSets() const override { return 263; }
        int GetPreferredColorSet() const override { return xtpTabColorVisualStudio2003; }
    };
    class CAppearanceSetPropertyPageFlat : public CAppearanceSetFlat {
    public:
        CAppearanceSetPropertyPageFlat() { m_rcHeaderMargin = CRect(2, 2, 4, 0); }
        void DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item) override;
        int GetPreferredColorSet() const override { return xtpTabColorDefault; }
        // The frame colour of a painted tab: a hot tab of the Office 2003 family takes the
        // navigate-button border when that is set.
        COLORREF TabFrameColour(CXTPTabManagerItem* item) const;
        BOOL m_bBlendCorners = TRUE;     // square frame with blended corners
        BOOL m_bRoundedFrame = FALSE;    // only the selected tab framed, separators between the rest
        BOOL m_bFrameEveryTab = TRUE;
    };
    class CAppearanceSetVisualStudio2010 : public CAppearanceSetPropertyPageFlat {
    public:
        CAppearanceSetVisualStudio2010() { m_bFrameEveryTab = FALSE; }
        void DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item) override;
        int GetPreferredColorSet() const override { return xtpTabColorVisualStudio2010; }
    };
    class CAppearanceSetExcel : public CAppearanceSetFlat {
    public:
        CAppearanceSetExcel() { m_rcHeaderMargin = CRect(2, 3, 2, 0); }
        CRect GetHeaderMargin() const override;
        CRect GetTabDrawRect(const CXTPTabManagerItem* item) const override;
        void DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item) override;
    };
    class CAppearanceSetPropertyPage2003 : public CXTPTabPaintManagerAppearanceSet {
    public:
        CAppearanceSetPropertyPage2003() { m_rcHeaderMargin = CRect(2, 3, 6, 0); }
        CRect GetHeaderMargin() const override;
        CRect GetTabDrawRect(const CXTPTabManagerItem* item) const override;
        CRect FillClient(CDC* pDC, CXTPTabManager* manager) override;
        void DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item) override;
        int GetSupportedColorSets() const override { return 85; }
        int GetPreferredColorSet() const override { return xtpTabColorOffice2003; }
        BOOL m_bDoubleHighlightedBorder = FALSE;    // hot tabs outlined in the state-button border
    };
    class CAppearanceSetVisualStudio2005 : public CAppearanceSetPropertyPage2003 {
    public:
        CAppearanceSetVisualStudio2005() { m_bDrawTowardSelected = TRUE; }
        CRect GetHeaderMargin() const override;
        CRect GetTabDrawRect(const CXTPTabManagerItem* item) const override;
        void DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item) override;
    };
    class CAppearanceSetStateButtons : public CXTPTabPaintManagerAppearanceSet {
    public:
        CAppearanceSetStateButtons()
        {
            m_rcHeaderMargin = CRect(2, 2, 4, 2);
            m_nRowGap = 0;
        }
        CRect FillClient(CDC* pDC, CXTPTabManager* manager) override;
        void DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item) override;
        int GetPreferredColorSet() const override { return xtpTabColorVisualStudio2003; }
    };
    class CAppearanceSetVisualStudio : public CXTPTabPaintManagerAppearanceSet {
    public:
        CAppearanceSetVisualStudio() { m_rcHeaderMargin = CRect(4, 2, 4, 0); }
        CRect FillClient(CDC* pDC, CXTPTabManager* manager) override;
        void DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item) override;
        int GetSupportedColorSets() const override { return 7; }
        int GetPreferredColorSet() const override { return xtpTabColorVisualStudio2003; }
    };
    // Full-width bars stacked from the top, the selected bar's page between them.
    class CAppearanceSetVisio : public CXTPTabPaintManagerAppearanceSet {
    public:
        CAppearanceSetVisio() { m_rcHeaderMargin = CRect(0, 0, 0, 0); }
        CRect GetHeaderRect(CRect rc, CXTPTabManager* manager) override;
        CRect GetClientRect(CRect rc, CXTPTabManager* manager) override;
        void AdjustClientRect(CXTPTabManager* manager, CRect& rc) override;
        void RepositionTabs(CXTPTabManager* manager, CDC* pDC, CRect rc) override;
        void DrawTabControl(CXTPTabManager* manager, CDC* pDC, CRect rc) override;
        void DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item) override;
        int GetSupportedColorSets() const override { return 5; }
    };
    // Tabs drawn from the resource images; nothing without them.
    class CAppearanceSetPropertyPage2007 : public CXTPTabPaintManagerAppearanceSet {
    public:
        CAppearanceSetPropertyPage2007() { m_rcHeaderMargin = CRect(4, 1, 0, 0); }
        CRect FillClient(CDC* pDC, CXTPTabManager* manager) override;
        void DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item) override;
        void DrawTabImage(CDC* pDC, CXTPTabManagerItem* item, CRect rc) override;
        int GetSupportedColorSets() const override { return 32; }
        int GetPreferredColorSet() const override { return xtpTabColorOffice2007; }

    protected:
        // The image drawn upright off-screen and turned into rc for positions 1-3.
        void DrawTurnedTabImage(CDC* pDC, CXTPTabManagerItem* item, CRect rc, BOOL overScreen);
    };
    class CAppearanceSetPropertyPageAccess2007 : public CAppearanceSetPropertyPage2007 {
    public:
        void RefreshMetrics() override;
        CRect GetHeaderMargin() const override;
        CRect GetTabDrawRect(const CXTPTabManagerItem* item) const override;
        CRect FillClient(CDC* pDC, CXTPTabManager* manager) override;
        void DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item) override;
        void DrawTabImage(CDC* pDC, CXTPTabManagerItem* item, CRect rc) override;
        int GetSupportedColorSets() const override { return 128; }
        int GetPreferredColorSet() const override { return xtpTabColorOffice2007Access; }
    };

    CXTPTabPaintManager();
    ~CXTPTabPaintManager() override;

    virtual void DrawTabControl(CXTPTabManager* manager, CDC* pDC, CRect rcControl);
    virtual void AdjustClientRect(CXTPTabManager* manager, CRect& rc);
    virtual void RepositionTabControl(CXTPTabManager* manager, CDC* pDC, CRect rcControl);
    virtual void DrawNavigateButton(CDC* pDC, CXTPTabManagerNavigateButton* button, CRect& rc);
    virtual int DrawTabContent(CDC* pDC, CXTPTabManagerItem* item, CRect rc, BOOL bDraw);
    virtual void RefreshMetrics();
    virtual void OnPropertyChanged();
    virtual void DrawFocusRect(CDC* pDC, CXTPTabManagerItem* item, CRect rc);

    CXTPTabPaintManagerAppearanceSet* SetAppearance(int appearance);
    CXTPTabPaintManagerAppearanceSet* SetAppearanceSet(CXTPTabPaintManagerAppearanceSet* set);
    CXTPTabPaintManagerColorSet* SetColor(int color);
    CXTPTabPaintManagerColorSet* SetColorSet(CXTPTabPaintManagerColorSet* set);
    CXTPTabPaintManagerAppearanceSet* GetAppearanceSet() const { return m_pAppearanceSet; }
    CXTPTabPaintManagerColorSet* GetColorSet() const { return m_pColorSet; }
    int GetAppearance() const { return m_nAppearance; }
    int GetColor() const { return m_nColor; }
    void SetPosition(int position);
    int GetPosition() const { return m_tabPosition; }
    void SetLayout(int layout);
    int GetLayout() const { return m_tabLayout; }
    void SetFontIndirect(const LOGFONTW* logFont, BOOL bUseSystemFont = FALSE);
    CFont* GetFont(BOOL bVertical) { return bVertical ? &m_fntVerticalNormal : &m_fntNormal; }
    CFont* GetBoldFont(BOOL bVertical) { return bVertical ? &m_fntVerticalBold : &m_fntBold; }
    BOOL IsLunaColorsDisabled() const;

    void AddAtom(CXTPTabManagerAtom* atom);
    void RemoveAtom(CXTPTabManagerAtom* atom);
    size_t GetAtomCount() const { return m_arrAtoms.size(); }

    // Layout (single row, multi-row, shrinking, scrolling into view).
    void RepositionTabs(CXTPTabManager* manager, CDC* pDC, CRect rc);
    void RepositionTabsMultiRow(CXTPTabManager* manager, CDC* pDC, CRect rc);
    int ComputeRows(CXTPTabManager* manager, CDC* pDC, int rowLength);
    // Fills row `row` and, recursively, the rows after it from the row's first tab (its range
    // start); `remaining` is the length of the tabs from there on. It tries the shortest rows
    // first and backs off; a row that failed from a given first tab fails again from it (the
    // outcome depends on nothing else during one fill), so each (row, first tab) is tried once
    // per top-level call and the search stays polynomial in the number of tabs.
    BOOL FillRows(CXTPTabManager* manager, int rowLength, int row, int remaining);
    void ShrinkTabs(CXTPTabManager* manager, int available);
    CRect GetHeaderRectWithButtons(CXTPTabManager* manager, CRect rc);
    void EnsureItemVisible(CXTPTabManager* manager, CXTPTabManagerItem* item);

    // Drawing.
    void DrawTabControlDefault(CXTPTabManager* manager, CDC* pDC, CRect rc);
    void DrawRow(CXTPTabManager* manager, CDC* pDC, CRect rcClip, int row);
    int MeasureCaption(CDC* pDC, const CString& text, UINT format) const;
    void DrawCaptionWithEllipsis(CDC* pDC, CXTPTabManager* manager, const CString& text, CRect rc, UINT format);
    // The text DrawCaptionWithEllipsis shows in a given width (what it draws, for callers and tests).
    CString EllipsisCaption(CDC* pDC, const CString& text, int width, UINT format) const;

    // Options.
    BOOL m_bHotTracking = FALSE;
    BOOL m_bShowIcons = TRUE;
    BOOL m_bBoldSelected = FALSE;
    BOOL m_bBoldNormal = FALSE;
    BOOL m_bDisableLunaColors = FALSE;
    BOOL m_bOneNoteColors = FALSE;    // coloured tabs
    int m_clientFrame = 0;
    BOOL m_bStaticFrame = FALSE;
    CRect m_rcClientMargin;
    CRect m_rcControlMargin;
    CRect m_rcButtonMargin;    // tab inset
    CRect m_rcButtonTextPadding = CRect(6, 0, 6, 0);    // caption margin
    BOOL m_bInvertGradient = FALSE;
    BOOL m_bFillBackground = TRUE;
    CSize m_szIcon = CSize(16, 16);
    BOOL m_bDrawTextPathEllipsis = FALSE;    // middle ellipsis
    BOOL m_bDrawTextEndEllipsis = TRUE;
    BOOL m_bDrawTextNoPrefix = TRUE;
    UINT m_nDrawTextFormat = DT_VCENTER;
    BOOL m_bDrawTextHidePrefix = FALSE;    // strip ampersands
    BOOL m_bMultiRowFixedSelection = FALSE;    // keep row order
    BOOL m_bMultiRowJustified = TRUE;
    BOOL m_bDrawFocusRect = TRUE;
    int m_nDragOverSelection = 2;
    int m_nItemExtraLength = 0;
    BOOL m_bSelectOnButtonDown = TRUE;
    BOOL m_bClearTypeTextQuality = FALSE;
    BOOL m_bRotateImageOnVerticalDraw = FALSE;
    BOOL m_bClipHeader = TRUE;
    CSize m_szNavigateButton = CSize(14, 15);
    BOOL m_bShowTabs = TRUE;
    int m_nMinTabWidth = 0;
    int m_nMaxTabWidth = 0;
    int m_nFixedTabWidth = 70;
    int m_toolBehaviour = 2;    // tooltip mode
    BOOL m_bVerticalTextTopToBottom = TRUE;
    BOOL m_bUseStandardFont = TRUE;
    int m_nItemColor = 0;       // coloured-tab counter
    // Calls of FillRows in the last multi-row fill, nested ones included (for tests and benches).
    int m_nFillRowsCalls = 0;

protected:
    CXTPTabPaintManagerAppearanceSet* m_pAppearanceSet = nullptr;
    CXTPTabPaintManagerColorSet* m_pColorSet = nullptr;
    std::vector<CXTPTabManagerAtom*> m_arrAtoms;    // not owned
    int m_nAppearance = 0;
    int m_nColor = 0;
    int m_tabPosition = xtpTabPositionTop;
    int m_tabLayout = xtpTabLayoutAutoSize;
    CFont m_fntNormal;
    CFont m_fntBold;
    CFont m_fntVerticalNormal;
    CFont m_fntVerticalBold;

private:
    // The rows that failed from a given first tab during the fill under way: index
    // row * (tabs + 1) + first tab. Emptied by each top-level FillRows call.
    std::vector<bool> m_fillRowsFailed;
    int m_nFillRowsDepth = 0;
};
