#pragma once
// CXTPRibbonBar: the ribbon, a menu bar docked at the top of a frame that shows, from top to
// bottom, an optional caption strip (title, quick-access toolbar, context headers and, on a
// skinned frame, the caption buttons), the tab row with the system button at its left, the groups
// of the selected tab and, when asked, the quick-access toolbar below the groups. Its second base
// scrolls groups that do not fit. Everything is drawn through the ribbon paint manager of the bar's
// paint manager (GetOwnerPaintManager); without one the bar lays out with fallback metrics and
// draws nothing of its own.
//
// Runs on the frame's user-interface thread. The bar owns its tabs (through the tab strip control),
// their groups, the quick-access controls and the context headers.

#include "toolkit/commandbars/XTPMenuBar.h"
#include "toolkit/ribbon/XTPRibbonScrollableBar.h"
#include "toolkit/ribbon/XTPRibbonTab.h"

class CXTPFrameSkinHook;
class CXTPPopupToolBar;
class CXTPRibbonControlTab;
class CXTPRibbonGroup;
class CXTPRibbonPaintManager;
class CXTPRibbonQuickAccessControls;
class CXTPRibbonTab;

// The bar type of the ribbon (the command bars' ribbon query answers TRUE for it).
constexpr int XTP_BARTYPE_RIBBON = 3;
// The tab strip's notifications to the site: changing (nonzero vetoes) and changed.
constexpr UINT XTP_RIBBON_TCN_SELCHANGING = static_cast<UINT>(-552);
constexpr UINT XTP_RIBBON_TCN_SELCHANGED_SITE = static_cast<UINT>(-551);
// Sent to the site when the ribbon was minimised or restored (the bar in wParam).
constexpr UINT XTPWM_RIBBON_MINIMIZED = 10349;
// Sent to the site after the bar list was loaded (the bar in lParam).
constexpr UINT XTPWM_RIBBON_LOADED = 0x2864;
// Sent to the site before a control's right-button release (1 = handled).
constexpr UINT XTPWM_RIBBON_CONTROL_RBUTTONUP = 10329;

class CXTPRibbonBar : public CXTPMenuBar, public CXTPRibbonScrollableBar {
    DECLARE_SERIAL(CXTPRibbonBar)
public:
    // The popup button that opens the quick-access commands that did not fit.
    class CControlQuickAccessMorePopup : public CXTPControlPopup {
    public:
        CControlQuickAccessMorePopup();
        CSize Measure(CDC* dc) override;
        void Draw(CDC* dc) override;
        // Each opening lists the commands hidden at that moment (CreateMoreQuickAccessPopup).
        BOOL SetPopupOpen(BOOL open) override;
        void OnClick(BOOL keyboard = FALSE, CPoint point = CPoint(0, 0)) override;
        void ActivateByKeyboardTip() override;
    };
    // One offered command as a line of the customize menu (XTPRibbonQuickAccess.h).
    class CControlQuickAccessCommand;

    CXTPRibbonBar();
    ~CXTPRibbonBar() override;

    // ---- virtual slots added to the menu bar's, in order ----
    virtual void SetMinimized(BOOL minimized);
    virtual int GetVisibleGroupsHeight() const;
    virtual int GetGroupRowHeight() const;
    virtual int GetGroupsHeight() const;
    virtual BOOL IsAllowQuickAccessControl(CXTPControl* control) const;
    // Nonzero vetoes the change.
    virtual LRESULT OnTabChanging(CXTPRibbonTab* tab);
    virtual void OnTabChanged(CXTPRibbonTab* tab);
    virtual CXTPPopupToolBar* CreateTabPopupToolBar(CXTPRibbonTab* tab);
    virtual CXTPPopupBar* CreateContextMenu(CXTPControl* control);
    virtual CXTPPopupBar* CreateMoreQuickAccessPopup();

    // ---- command-bar overrides ----
    INT_PTR OnToolHitTest(CPoint point, tagTOOLINFOW* toolInfo) const override;
    BOOL SetTrackingState(int mode, BOOL selectFirst = TRUE, BOOL keyboard = FALSE) override;
    CSize GetIconSize() const override;
    CSize GetButtonSize() const override;
    void SetVisible(BOOL visible) override;
    void ExchangeProperties(CXTPPropExchange* px) override;
    BOOL AreKeyboardCuesShown() const override;
    void DrawBar(CDC* dc, CRect clip) override;
    void EnsureVisible(CXTPControl* control) override;
    void CopyFrom(CXTPCommandBar* other, BOOL recursive = FALSE) override;
    void CollectBarsForSaving(void* list) override;
    void RestoreCommandBarReferences(void* list) override;
    void DestroyBar() override;
    int GetControlEnabledOverride(const CXTPControl* control) const override;
    CXTPCommandBar* CloneBar(BOOL recursive = FALSE) override;
    CSize CalcDockedSize(int length, DWORD layoutFlags) override;
    // The top of the frame only (the bar flags carry no dock sides, so the user cannot move it).
    BOOL CanDockAt(int position) override;
    void RecalcLayout() override;
    void UpdateMdiButtons() override;
    // The command bars' questions about the caption the ribbon paints (the frame-skin hook and the
    // controls' glass test ask them). IsRectOnGlass: on a frame composed on glass, the caption
    // strip (and the tab row of a flat frame).
    BOOL IsRectOnGlass(const CRect& rect) const override;
    // Visible (by the bar's flag and by size), captioned, docked at the top.
    BOOL PaintsFrameCaption() const override;
    int GetCaptionHeight() const override;
    // The tab row: the ribbon paint manager's tab-row height with the tabs shown, else 2.
    int GetTabsHeight() const override;
    // The frame caption and the flat frame's edges, drawn on the frame window's context: the
    // caption strip reaches over the frame's top and side borders, which only that context shows.
    void DrawFrameCaption(CDC* dc, BOOL active) override;

    // The wheel: the next (forward) or previous tab while the pointer is over the bar. TRUE when
    // taken.
    BOOL OnMouseWheel(BOOL forward) override;
    // After the command bars loaded a bar list or the bar was reset: the site hears of it
    // (0x2864), then the MDI state, the command-UI update and the layout follow what was loaded.
    void OnLoaded() override;
    // A reset bar is a loaded one: the same step follows.
    void OnControlsReset() override { OnLoaded(); }

    // ---- keyboard access (XTPRibbonKeyboard.cpp) ----
    // Level 1: quick-access commands, tabs and the system button; level 2: the selected tab's
    // group controls.
    void CollectKeyboardTips() override;
    void ActivateKeyboardTip(void* tip) override;
    BOOL HandleNavigationKey(int keyClass) override;
    // The frame's Alt processing: Alt alone, Alt+digit (a quick-access command), Alt+a tab's
    // mnemonic. TRUE when the ribbon took the key.
    BOOL OnSystemKey(UINT key) override;
    // While tracking: the keyboard context menu, the wheel over the tabs and F10.
    int OnHookMessage(HWND hWnd, UINT message, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override;

    // ---- tabs and groups ----
    CXTPRibbonTab* AddTab(const wchar_t* caption, int id = 0);
    CXTPRibbonTab* InsertTab(int index, const wchar_t* caption, int id = 0);
    int GetTabCount() const;
    CXTPRibbonTab* GetTab(int index) const;
    CXTPRibbonTab* GetSelectedTab() const;
    void SetSelectedTab(CXTPRibbonTab* tab);
    CXTPRibbonTab* FindTab(int id) const;
    CXTPRibbonGroup* FindGroup(int id) const;
    // The group of the ribbon's tabs that carries the serial number (CXTPRibbonGroup::GetSerial).
    CXTPRibbonGroup* FindGroupBySerial(unsigned serial) const;
    CXTPRibbonControlTab* GetControlTab() const { return m_pControlTab; }
    CXTPRibbonTabContextHeaders* GetContextHeaders() { return &m_contextHeaders; }
    CXTPRibbonQuickAccessControls* GetQuickAccessControls() const { return m_pQuickAccessControls; }
    CXTPControl* GetControlQuickAccess() const { return m_pControlQuickAccess; }
    CXTPControl* GetControlQuickAccessMore() const { return m_pControlQuickAccessMore; }
    CXTPControl* GetSystemButton() const { return m_pControlSystemButton; }
    // Adds the application button (a popup control of the system-button class) at index 0.
    CXTPControl* AddSystemButton(int id = 0);
    void SetSystemButtonRaw(CXTPControl* control) { m_pControlSystemButton = control; }
    // Hide flag 0x80 on the controls of groups that do not show.
    void RebuildControlsVisibility();

    // ---- states ----
    BOOL IsMinimized() const { return m_bMinimized; }
    BOOL IsAllowMinimize() const { return m_bAllowMinimize; }
    void AllowMinimize(BOOL allow) { m_bAllowMinimize = allow; }
    BOOL IsGroupsVisible() const;
    void SetGroupsVisible(BOOL visible);
    BOOL IsTabsVisible() const { return m_bTabsVisible; }
    void SetTabsVisible(BOOL visible);
    BOOL IsQuickAccessBelowRibbon() const { return m_bQuickAccessBelow; }
    void SetQuickAccessBelow(BOOL below);
    BOOL IsQuickAccessVisible() const { return m_bShowQuickAccessToolBar; }
    void ShowQuickAccess(BOOL show);
    BOOL IsCaptionVisible() const { return m_bShowCaptionAlways; }
    void ShowCaptionAlways(BOOL show);
    BOOL IsRibbonBarVisible() const { return m_bRibbonBarVisible; }
    void SetMinimumVisibleWidth(int width) { m_nMinVisibleWidth = width; }
    int GetMinimumVisibleWidth() const { return m_nMinVisibleWidth; }
    void SetMinimumVisibleHeight(int height) { m_nMinVisibleHeight = height; }
    void SetGroupsHeight(int height) { m_nGroupsHeight = height; }
    void SetGroupRowHeight(int height) { m_nGroupRowHeight = height; }
    BOOL IsBackstageViewVisible() const;
    // Closes the backstage view when it is open (its window goes, the frame's windows come back).
    void CloseBackstageView();
    BOOL IsUpdatePending() const { return m_bGroupReducedChanged; }

    // ---- heights and caption ----
    int GetFrameTopBorder() const;
    int GetQuickAccessHeight() const { return m_nQuickAccessHeight; }
    int CalcQuickAccessHeight();
    CXTPFrameSkinHook* GetFrameHook() const { return m_pFrameHook; }
    // Takes ownership of the hook (deleted with the bar); null deletes the current one. The bar
    // registers itself as the hook's ribbon, so the frame gives its caption to the bar's strip,
    // and the frame is computed again.
    void SetFrameHook(CXTPFrameSkinHook* hook);

    // ---- rectangles of the last layout ----
    CRect GetCaptionRect() const { return m_rcCaption; }
    CRect GetCaptionTextRect() const { return m_rcCaptionText; }
    CRect GetCaptionClientRect() const { return m_rcHeader; }
    CRect GetQuickAccessRect() const { return m_rcQuickAccess; }
    CRect GetTabControlRect() const { return m_rcTabControl; }
    CRect GetGroupsRect() const override { return m_rcGroups; }
    const CString& GetLayoutTitle() const { return m_strCaptionText; }

    // ---- layout (XTPRibbonBarLayout.cpp) ----
    void LayoutRibbon(int width, int height);
    void LayoutCaptionArea();
    void LayoutContextHeaders();
    // Deletes the context headers and clears the tabs' pointers to them; runs before any tab
    // leaves the strip, since a header names the tabs of its run.
    void RemoveContextHeaders();
    // Places the headers inside [left, right]; FALSE (headers deleted) when they do not fit.
    BOOL SpreadContextHeaders(int left, int right);
    // The caption's hit-test code at a client point (0: none of the caption's).
    int HitTestCaption(CPoint point) const;
    CXTPRibbonGroup* HitTestGroup(CPoint point) const override;
    // The control a right-button release at a client point opens the ribbon context menu for: the
    // control under it, else the popup button of the group whose caption strip holds it, else the
    // tab strip anywhere in the tab row; null for none.
    CXTPControl* HitTestContextMenuControl(CPoint point) const;
    // Builds the ribbon context menu for the control and runs it at the screen point.
    void ShowContextMenu(CPoint screen, CXTPControl* control);

    // ---- the quick-access toolbar (XTPRibbonQuickAccess.cpp) ----
    // A right-button release inside one of the ribbon's popups (screen point): the menu for the
    // control under it, or for the group whose caption strip holds it.
    void OnBarContextMenu(CXTPCommandBar* bar, CPoint screen) override;
    // Appends a copy of the control to the quick-access commands (kept with the bar's state) and
    // re-lays out; the copy, or null.
    CXTPControl* AddQuickAccessCopy(CXTPControl* source);
    // Takes the command off the toolbar and re-lays out; FALSE when it is no quick-access command.
    BOOL RemoveQuickAccessCommand(CXTPControl* command);
    // Customize drops: no place on the system button or the quick-access toolbar, the end of a
    // group for a point on its empty area, a group's controls for a point inside it.
    BOOL FindInsertPosition(CXTPControl* dragged, CPoint point, CRect& marker, int& index, BOOL& after) override;
    void OnCustomizeDrop(CXTPControl* control, int& dropEffect, CPoint start, CPoint end) override;

    // ---- customize mode ----
    // A tab or group of this bar picked in customize mode (controls are picked through the command
    // bars); null for none. Not owned: drawing checks it still belongs to the bar.
    void SetCustomizeSelectedItem(CCmdTarget* item);
    CCmdTarget* GetCustomizeSelectedItem() const { return m_pCustomizeSelectedItem; }
    // Where the customize frame goes: the selected control, tab or visible group of this bar;
    // empty when the selection is none of these.
    CRect GetCustomizeFrameRect() const;
    void OnScroll(BOOL towardsStart) override;

protected:
    void LayoutGroups();
    void UpdateCaptionButton(int id, BOOL needed, BOOL enabled);
    void RunPendingUpdate();

    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseLeave();
    int OnCreate(LPCREATESTRUCTW createStruct);
    void OnSysColorChange();
    void OnShowWindow(BOOL show, UINT status);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    LRESULT OnNcHitTest(CPoint point);
    void OnQuickAccessBelow();
    void OnQuickAccessAbove();
    // The commands of the ribbon's menus (XTPWM_CONTROLNOTIFY, the command id in wParam).
    LRESULT OnControlNotify(WPARAM wParam, LPARAM lParam);

public:
    // ---- fields, in order ----
    CRect m_rcCaption;
    CRect m_rcCaptionText;
    CRect m_rcHeader;
    CRect m_rcQuickAccess;
    BOOL m_bRibbonBarVisible = TRUE;
    BOOL m_bGroupsVisible = TRUE;
    BOOL m_bTabsVisible = TRUE;
    BOOL m_bQuickAccessBelow = FALSE;
    BOOL m_bShowQuickAccessToolBar = TRUE;
    BOOL m_bAllowQuickAccessDuplicates = FALSE;
    BOOL m_bAllowQuickAccessCustomization = TRUE;
    BOOL m_bGroupReducedChanged = FALSE;
    int m_nQuickAccessHeight = 0;
    BOOL m_bAllowMinimize = TRUE;
    CXTPRibbonQuickAccessControls* m_pQuickAccessControls = nullptr;   // one reference
    CXTPRibbonControlTab* m_pControlTab = nullptr;       // not owned: held by the controls
    CXTPControl* m_pControlQuickAccess = nullptr;        // not owned
    CXTPControl* m_pControlQuickAccessMore = nullptr;    // not owned
    CXTPControl* m_pControlSystemButton = nullptr;       // not owned
    BOOL m_bTabPressedOnSelected = FALSE;
    int m_nMinVisibleWidth = 250;
    int m_nMinVisibleHeight = -1;
    CXTPFrameSkinHook* m_pFrameHook = nullptr;           // owned
    CXTPRibbonTabContextHeaders m_contextHeaders;
    int m_nGroupsHeight = 0;
    int m_nGroupRowHeight = 0;
    BOOL m_bMinimized = FALSE;
    BOOL m_bShowCaptionAlways = TRUE;
    CString m_strCaptionText;
    int m_nQuickAccessEmptyIconId = -1;
    // The tab strip rectangle of the last layout.
    CRect m_rcTabControl;
    CCmdTarget* m_pCustomizeSelectedItem = nullptr;      // not owned: a tab or group of the bar

protected:
    DECLARE_MESSAGE_MAP()
};
