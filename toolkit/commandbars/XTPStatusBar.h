#pragma once
// CXTPStatusBar: the frame's status bar, a row of panes laid out left to right. Panes with a
// fixed width keep it, the others fit their content; stretch panes share what is left. Panes show
// text (plain or markup), an icon and an optional child control; button panes react to clicks.
// With customization on, a right click opens a menu that hides and shows panes, and the panes'
// visibility is saved with the bar.
//
// The bar only lays out and dispatches: every pixel is drawn by the command-bar paint manager
// (the command bars' own when the bar belongs to command bars, else the process-wide one).
//
// Ownership: the bar holds one reference to each pane (CCmdTarget counting); a pane remembers its
// bar without owning it, and loses it when the bar lets the pane go. User-interface thread only.

#include "framework/window/ControlBar.h"
#include "framework/window/Gdi.h"
#include "toolkit/commandbars/XTPControlButton.h"

#include <vector>

class CXTPCommandBars;
class CXTPImageManager;
class CXTPImageManagerIcon;
class CXTPMarkupContext;
class CXTPMarkupUIElement;
class CXTPPaintManager;
class CXTPPopupBar;
class CXTPPropExchange;
class CXTPStatusBar;
class CXTPToolTipContext;

// Pane style bits (the framework's SBPS_ values) and state bits.
enum : UINT {
    XTP_SBPS_NOBORDERS = 0x0100,
    XTP_SBPS_POPOUT = 0x0200,
    XTP_SBPS_DISABLED = 0x04000000,
    XTP_SBPS_STRETCH = 0x08000000,
};
enum : UINT {
    XTP_SBPS_NOTFIT = 0x2,     // set by layout: the pane has no room this time
    XTP_SBPS_HIDDEN = 0x10,    // hidden by the user or the program
};

// The id of the pane menu's title, a string of the toolkit's resources.
constexpr UINT XTP_IDS_CUSTOMIZE_STATUSBAR = 9186;
// Sets the bar's minimum height from wParam.
constexpr UINT XTP_SB_SETMINHEIGHT = WM_USER + 8;

class CXTPStatusBarPane : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPStatusBarPane)
public:
    CXTPStatusBarPane();
    ~CXTPStatusBarPane() override;

    // ---- virtual operations, in order ---------------------------------------------------------
    // The fixed width when above 0, else the content's (CalcBestWidth).
    virtual int GetWidth();
    virtual CFont* GetFont();
    // The icon of the icon id through the bar's image manager; null for id -1 or without a bar.
    virtual CXTPImageManagerIcon* GetImage();
    virtual void DrawPane(CDC* dc, CRect rect);
    // The click loop of a button pane; nothing for other panes.
    virtual void OnClick(CPoint point);
    virtual void OnMouseMove(CPoint /*point*/) {}
    virtual INT_PTR OnPaneToolHitTest(CPoint /*point*/, TOOLINFOW* /*toolInfo*/) { return -1; }

    // ---- reading ------------------------------------------------------------------------------
    UINT GetID() const { return m_nID; }
    CRect GetRect() const { return m_rcPane; }
    CRect GetPadding() const { return m_rcPadding; }
    CRect GetMargins() const { return m_rcMargins; }
    int GetIndex() const { return m_nIndex; }
    CXTPStatusBar* GetStatusBar() const { return m_pStatusBar; }
    const CString& GetText() const { return m_strText; }
    const CString& GetTooltip() const { return m_strToolTip; }
    COLORREF GetTextColor() const { return m_clrText; }
    COLORREF GetBackgroundColor() const { return m_clrBackground; }
    COLORREF GetTextGrayColor() const { return m_clrTextGray; }
    int GetTextAlignment() const { return m_nAlignment; }
    UINT GetStyle() const { return m_nStyle; }
    UINT GetState() const { return m_nState; }
    int GetIconId() const { return m_nIconId; }
    HWND GetChild() const { return m_hWndPane; }
    CXTPMarkupUIElement* GetMarkupUIElement() const { return m_pMarkupUIElement; }
    BOOL IsEnabled() const { return (m_nStyle & XTP_SBPS_DISABLED) == 0; }
    BOOL HasPopoutBorder() const { return (m_nStyle & XTP_SBPS_POPOUT) != 0; }
    BOOL HasBorders() const { return (m_nStyle & XTP_SBPS_NOBORDERS) == 0; }
    BOOL IsStretch() const { return (m_nStyle & XTP_SBPS_STRETCH) != 0; }
    BOOL IsVisible() const { return (m_nState & XTP_SBPS_HIDDEN) == 0; }
    // Shown in the bar: neither hidden nor left without room.
    BOOL IsShown() const { return m_nState == 0; }
    BOOL IsButton() const { return m_bButton; }
    BOOL IsPressed() const { return m_bPressed; }
    // A button pane's checked look: its pop-out border (what a command handler's SetCheck sets).
    BOOL IsChecked() const { return HasPopoutBorder(); }
    BOOL IsHot() const;
    BOOL GetBeginGroup() const { return m_bBeginGroup; }
    BOOL IsCustomizable() const { return m_bCustomizable; }
    const CString& GetCustomizationCaption() const { return m_strCustomizationCaption; }
    const CString& GetCustomizationValue() const { return m_strCustomizationValue; }
    int GetComputedWidth() const { return m_nComputedWidth; }

    // ---- changing -----------------------------------------------------------------------------
    void SetVisible(BOOL show);
    void SetStyle(UINT style);
    void SetEnabled(BOOL enabled);
    void SetText(const wchar_t* text);
    void SetTooltip(const wchar_t* text) { m_strToolTip = text; }
    void SetWidth(int width);
    void SetTextColor(COLORREF color);
    void SetBackgroundColor(COLORREF color);
    void SetTextGrayColor(COLORREF color);
    void SetTextAlignment(int alignment);
    void SetIconId(int id);
    void SetPadding(int left, int top, int right, int bottom);
    void SetMargins(int left, int top, int right, int bottom);
    void SetButton(BOOL button = TRUE) { m_bButton = button; }
    void SetBeginGroup(BOOL beginGroup);
    void SetCustomizable(BOOL customizable) { m_bCustomizable = customizable; }
    void SetCustomizationCaption(const wchar_t* text) { m_strCustomizationCaption = text; }
    void SetCustomizationValue(const wchar_t* text) { m_strCustomizationValue = text; }
    // The pane's own font (null goes back to the bar's).
    void SetFont(const LOGFONTW* logFont);
    // A control placed over the pane; with autoDelete its window object is deleted with the pane.
    void SetChild(CWnd* child, BOOL autoDelete = FALSE);
    void SetChildHandle(HWND child) { m_hWndPane = child; }

    // Invalidates the pane's rectangle when the bar has a window and the pane is shown.
    void RedrawPane();
    // Padding plus the markup's or the text's width, plus the icon's.
    int CalcBestWidth();

protected:
    friend class CXTPStatusBar;

    UINT m_nID = 0;
    int m_nWidth = 0;    // 0: fit the content
    UINT m_nStyle = 0;
    CString m_strText;
    UINT m_nState = 0;
    COLORREF m_clrText = static_cast<COLORREF>(-1);
    COLORREF m_clrBackground = static_cast<COLORREF>(-1);
    COLORREF m_clrTextGray = static_cast<COLORREF>(-1);
    CString m_strToolTip;
    CRect m_rcPane{0, 0, 0, 0};
    HWND m_hWndPane = nullptr;    // not owned unless m_bAutoDelete
    CWnd* m_pChildObject = nullptr;    // not owned unless m_bAutoDelete
    BOOL m_bAutoDelete = FALSE;
    int m_nAlignment = 0;    // 0 left, 1 centre, 2 right
    CXTPStatusBar* m_pStatusBar = nullptr;    // not owned
    int m_nIndex = -1;
    CFont m_fntPane;
    int m_nIconId = -1;
    CRect m_rcPadding{3, 1, 3, 1};
    CRect m_rcMargins{0, 0, 0, 0};
    BOOL m_bButton = FALSE;
    BOOL m_bPressed = FALSE;
    CXTPMarkupUIElement* m_pMarkupUIElement = nullptr;    // one reference
    BOOL m_bBeginGroup = TRUE;
    CString m_strCustomizationCaption;
    CString m_strCustomizationValue;
    int m_nComputedWidth = 0;
    BOOL m_bCustomizable = TRUE;
};

// A row of switch buttons in one pane, each naming a command; the paint manager measures and
// draws them.
class CXTPStatusBarSwitchPane : public CXTPStatusBarPane {
    DECLARE_DYNAMIC(CXTPStatusBarSwitchPane)
public:
    struct SWITCH {
        UINT nID = 0;
        int nWidth = 0;
        BOOL bChecked = FALSE;
        BOOL bHot = FALSE;
        BOOL bPressed = FALSE;
        BOOL bEnabled = TRUE;
    };

    CXTPStatusBarSwitchPane() = default;

    int GetWidth() override;
    void DrawPane(CDC* dc, CRect rect) override;
    void OnClick(CPoint point) override;

    void AddSwitch(UINT id);
    void RemoveAllSwitches() { m_arrSwitches.clear(); }
    int GetStatusSwitchCount() const { return static_cast<int>(m_arrSwitches.size()); }
    // Throws the framework's invalid-argument exception outside 0..count-1.
    SWITCH* GetStatusSwitchAt(int index);
    // The switch under a point of the bar, or null.
    SWITCH* HitTestSwitch(CPoint point);

protected:
    std::vector<SWITCH> m_arrSwitches;
};

class CXTPStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CXTPStatusBar)
public:
    // The command-UI of a pane: Enable sets the pane's enabled state, SetCheck its pop-out
    // border, SetText its text.
    class CStatusCmdUI : public CCmdUI {
    public:
        void Enable(BOOL on = TRUE) override;
        void SetCheck(int check = 1) override;
        void SetText(const wchar_t* text) override;
        CXTPStatusBar* m_pBar = nullptr;    // not owned
    };

    // A pane's entry in the pane menu: executing it toggles the pane.
    class CControlCustomization : public CXTPControlButton {
    public:
        explicit CControlCustomization(CXTPStatusBarPane* pane = nullptr);
        ~CControlCustomization() override;
        void Execute() override;
        CXTPStatusBarPane* GetPane() const { return m_pPane; }

    private:
        CXTPStatusBarPane* m_pPane = nullptr;    // one reference
    };

    CXTPStatusBar();
    ~CXTPStatusBar() override;

    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
    // The bar style is style & CBRS_ALL; the window gets the rest with the common-control bits.
    BOOL CreateEx(CWnd* parent, DWORD controlStyle = 0, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                  UINT id = AFX_IDW_STATUS_BAR);

    // ---- panes --------------------------------------------------------------------------------
    // One pane per id; id 0 as the first pane stretches, has no borders and width 1, other ids
    // take their string. FALSE (and the panes made so far) when a string is missing.
    BOOL CreatePanesFromIds(const UINT* ids, int count);
    // Appends a pane (null: a new plain one) with that id; the bar takes a reference.
    CXTPStatusBarPane* AddPane(UINT id, CXTPStatusBarPane* pane = nullptr);
    CXTPStatusBarPane* AddSwitchPane(UINT id);
    void RemovePane(int index);
    void RemoveAllPanes();
    int GetPaneCount() const { return static_cast<int>(m_arrPanes.size()); }
    CXTPStatusBarPane* GetPane(int index) const;
    CXTPStatusBarPane* FindPane(UINT id) const;
    int CommandToIndex(UINT id) const;
    UINT GetPaneStyle(int index) const;
    void SetPaneStyle(int index, UINT style);
    BOOL SetPaneText(int index, const wchar_t* text);
    CString GetPaneText(int index) const;
    // The shown pane at a client point, or null.
    CXTPStatusBarPane* HitTest(CPoint point) const;
    CXTPStatusBarPane* GetHotPane() const { return m_pHighlightedPane; }

    // ---- look ---------------------------------------------------------------------------------
    CXTPImageManager* GetImageManager() const;
    CXTPPaintManager* GetPaintManager() const;
    CFont* GetFont();
    void SetFont(const LOGFONTW* logFont);
    void SetCommandBars(CXTPCommandBars* commandBars) { m_pCommandBars = commandBars; }
    CXTPCommandBars* GetCommandBars() const { return m_pCommandBars; }
    void SetMinHeight(int height) { m_nMinHeight = height; }
    int GetMinHeight() const { return m_nMinHeight; }
    void SetDrawDisabledText(BOOL draw) { m_bDrawDisabledText = draw; }
    BOOL GetDrawDisabledText() const { return m_bDrawDisabledText; }
    BOOL IsSizeGripperVisible() const { return m_bShowSizeGripper; }
    // Whether the gripper is drawn and hit now: the bar has one and the parent is not maximised.
    BOOL IsSizeGripperActive() const;
    void EnableMarkup(BOOL enable = TRUE);
    CXTPMarkupContext* GetMarkupContext() const { return m_pMarkupContext; }
    void SetGroupGap(int gap) { m_nGroupGap = gap; }
    int GetGroupGap() const { return m_nGroupGap; }
    void EnableCustomization(BOOL enable = TRUE) { m_bCustomizable = enable; }
    BOOL IsCustomizationEnabled() const { return m_bCustomizable; }
    CXTPToolTipContext* GetToolTipContext() const { return m_pToolTipContext; }
    // The pane index where a two-tone background (theme 6) changes from its light to its dark
    // part; 0 unless the application sets it.
    void SetRibbonDividerIndex(int index) { m_nRibbonDividerIndex = index; }
    int GetRibbonDividerIndex() const { return m_nRibbonDividerIndex; }

    // ---- size and layout ----------------------------------------------------------------------
    CSize CalcBarSize();
    void CalcInnerRect(CRect& rect, BOOL horizontal) const;
    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    void CalcInsideRect(CRect& rect, BOOL horizontal) const override;
    void UpdatePaneCommands(CCmdTarget* target, BOOL disableIfNoHandler);
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* toolInfo) const override;
    void OnBarStyleChange(DWORD oldStyle, DWORD newStyle) override;

    // ---- saved state --------------------------------------------------------------------------
    void SaveState(const wchar_t* section);
    void LoadState(const wchar_t* section);

    // ---- virtual operations, in order ---------------------------------------------------------
    virtual void DoPropExchange(CXTPPropExchange* px);
    virtual void DrawPaneEntry(CDC* dc, int index, CRect rect);
    virtual void RecalcLayout();
    virtual void DrawSizeGripper(CDC* dc, CRect rect);
    virtual void OnPaneClick(CXTPStatusBarPane* pane);
    virtual void OnSwitchClick(CXTPStatusBarSwitchPane::SWITCH* paneSwitch, UINT id);
    // The pane menu with one reference for the caller; null when no popup bar can be made.
    virtual CXTPPopupBar* CreatePaneMenu();

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // The bar's own handling of one message; FALSE passes it to the control bar.
    BOOL HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    void DrawBar(CDC* dc);
    void RepositionControls();
    void TrackHot(CPoint point);
    void SetHotPane(CXTPStatusBarPane* pane, CPoint point);
    void ShowPaneMenu(CPoint screenPoint);
    // "id=visible" items separated by ";" (empty ones and malformed ones are skipped).
    void ApplyPaneVisibility(const CString& items);
    CString FormatPaneVisibility() const;
    // Hides the bar now and for the frame's next layout.
    void HideBarFromState();
    LRESULT OnNcCalcSize(WPARAM wParam, LPARAM lParam);
    LRESULT OnNcHitTest(CPoint screenPoint);
    LRESULT OnGetText(WPARAM size, LPARAM buffer) const;

    std::vector<CXTPStatusBarPane*> m_arrPanes;    // one reference each
    int m_nMinHeight = 20;
    CFont m_fontStatus;
    BOOL m_bDrawDisabledText = TRUE;
    CXTPStatusBarPane* m_pHighlightedPane = nullptr;    // not owned: one of m_arrPanes
    BOOL m_bShowSizeGripper = FALSE;
    CXTPMarkupContext* m_pMarkupContext = nullptr;      // one reference
    int m_nGroupGap = 2;
    BOOL m_bCustomizable = FALSE;
    CXTPCommandBars* m_pCommandBars = nullptr;          // not owned
    CXTPToolTipContext* m_pToolTipContext = nullptr;    // owned: one reference
    BOOL m_bTrackingLeave = FALSE;
    int m_nRibbonDividerIndex = 0;
};
