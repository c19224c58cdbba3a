#pragma once
// The popups that show ribbon groups outside the ribbon: CXTPRibbonTabPopupToolBar, the row of a
// tab's groups that a minimised ribbon drops below (or above) its tab strip, and
// CXTPRibbonGroupPopupToolBar, one collapsed group shown at full size under its button.
//
// Both show copies: the tab popup owns a copy of the tab (with copies of its groups and their
// controls in the popup's own control collection), the group popup a copy of the group. The
// copies go with the popup, so the ribbon's own controls never change while a popup shows.

#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/ribbon/XTPRibbonScrollableBar.h"

class CXTPRibbonBar;
class CXTPRibbonGroup;
class CXTPRibbonTab;

// The ribbon a control belongs to: its bar when that is a ribbon, the ribbon of a tab or group
// popup, or the ribbon whose more button opened the popup the control is on; else null.
CXTPRibbonBar* GetRibbonBar(CXTPControl* control);

class CXTPRibbonTabPopupToolBar : public CXTPPopupToolBar, public CXTPRibbonScrollableBar {
public:
    // The margins of the groups inside the popup.
    static constexpr int kMarginLeft = 4;
    static constexpr int kMarginTop = 3;
    static constexpr int kMarginRight = 6;
    static constexpr int kMarginBottom = 3;

    explicit CXTPRibbonTabPopupToolBar(CXTPRibbonTab* tab);
    ~CXTPRibbonTabPopupToolBar() override;

    // Size and (screen) place: across the ribbon below its tab strip, above it when there is no
    // room below on the work area.
    CSize ComputeLayout(int length, DWORD layoutFlags) override;
    // The place the layout computed; not fitted to the screen again.
    CRect CalcPopupRect(CPoint anchor, CSize size) override;
    void DrawBar(CDC* dc, CRect clip) override;
    void CollectKeyboardTips() override;
    void ActivateKeyboardTip(void* tip) override;
    BOOL HandleNavigationKey(int keyClass) override;
    INT_PTR OnToolHitTest(CPoint point, tagTOOLINFOW* toolInfo) const override;
    void EnsureVisible(CXTPControl* control) override;
    BOOL SetTrackingState(int mode, BOOL selectFirst = TRUE, BOOL keyboard = FALSE) override;
    // The underlines follow the ribbon the popup opened from.
    BOOL AreKeyboardCuesShown() const override;
    void OnScroll(BOOL towardsStart) override;

    CXTPRibbonTab* GetTab() const { return m_pRibbonTab; }
    // The screen rectangle of the last layout.
    CRect GetPopupRect() const { return m_rcPopup; }

protected:
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseLeave();
    DECLARE_MESSAGE_MAP()

    CXTPRibbonTab* m_pRibbonTab = nullptr;    // one reference: the copy shown
    CRect m_rcPopup;
};

class CXTPRibbonGroupPopupToolBar : public CXTPPopupToolBar, public CXTPRibbonScrollableBar {
    DECLARE_SERIAL(CXTPRibbonGroupPopupToolBar)
public:
    // Made by name, the popup shows no group: an empty popup toolbar.
    CXTPRibbonGroupPopupToolBar();
    explicit CXTPRibbonGroupPopupToolBar(CXTPRibbonGroup* group);
    ~CXTPRibbonGroupPopupToolBar() override;

    CSize ComputeLayout(int length, DWORD layoutFlags) override;
    void DrawBar(CDC* dc, CRect clip) override;
    void CollectKeyboardTips() override;
    void ActivateKeyboardTip(void* tip) override;
    BOOL HandleNavigationKey(int keyClass) override;
    BOOL SetTrackingState(int mode, BOOL selectFirst = TRUE, BOOL keyboard = FALSE) override;
    // The underlines follow the ribbon the popup opened from.
    BOOL AreKeyboardCuesShown() const override;
    void OnScroll(BOOL towardsStart) override;
    CRect GetGroupsRect() const override;
    CXTPRibbonGroup* HitTestGroup(CPoint point) const override;

    // The copy shown, and the ribbon's group it was made from.
    CXTPRibbonGroup* GetGroup() const { return m_pRibbonGroup; }
    CXTPRibbonGroup* GetSourceGroup() const { return m_pParentGroup; }

protected:
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseLeave();
    DECLARE_MESSAGE_MAP()

    CXTPRibbonGroup* m_pRibbonGroup = nullptr;   // one reference: the copy shown; null made by name
    // One reference: the ribbon's group (null made by name). The application may remove it (or its tab) while this
    // popup is open, from a quick-access copy of its button; it then stays readable, detached.
    CXTPRibbonGroup* m_pParentGroup = nullptr;
};
