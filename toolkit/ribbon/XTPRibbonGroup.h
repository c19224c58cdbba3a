#pragma once
// CXTPRibbonGroup: a captioned box of controls on a ribbon tab, and CXTPRibbonGroups, the groups of
// one tab. The controls of a group are ordinary command-bar controls that also stand in the bar's
// control collection, in front of the group's option button; the group records which ones it holds
// and where they go.
//
// Layout runs in four steps per group (BeginLayout, CalcWidth, Position, EndLayout) with a layout
// record that lives from the first to the last. When the groups area is too narrow the groups
// shrink step by step (Reduce): large buttons become small ones, small ones lose their captions,
// and finally a group collapses into one button that opens it as a popup.

#include "framework/Array.h"
#include "framework/CmdTarget.h"
#include "framework/Rect.h"
#include "framework/String.h"
#include "toolkit/commandbars/XTPControlButton.h"
#include "toolkit/commandbars/XTPControlPopup.h"
#include "toolkit/foundation/XTPPropExchange.h"

#include <memory>
#include <vector>

class CDC;
class CXTPCommandBar;
class CXTPControl;
class CXTPPropExchange;
class CXTPRibbonBar;
class CXTPRibbonGroup;
class CXTPRibbonGroups;
class CXTPRibbonTab;

// The small button in a group caption's right corner; its command id is the group's id.
class CXTPRibbonGroupOption : public CXTPControlButton {
    DECLARE_SERIAL(CXTPRibbonGroupOption)
public:
    CXTPRibbonGroupOption();
    CSize Measure(CDC* dc) override;
    void Draw(CDC* dc) override;
};

// The button a collapsed group shows instead of its controls; it opens the group as a popup.
class CXTPRibbonGroupControlPopup : public CXTPControlPopup {
    DECLARE_SERIAL(CXTPRibbonGroupControlPopup)
public:
    explicit CXTPRibbonGroupControlPopup(CXTPRibbonGroup* group = nullptr);
    CSize Measure(CDC* dc) override;
    void Draw(CDC* dc) override;
    BOOL IsVisible(DWORD mask = 0) const override;
    BOOL SetPopupOpen(BOOL open) override;
    void CopyFrom(CXTPControl* other, BOOL recursive = FALSE) override;
    // A button loaded from a saved state (only a copy is ever loaded on its own: a group makes
    // its own button) finds its group by id as a copy does.
    void ExchangeProperties(CXTPPropExchange* px) override
    {
        CXTPControlPopup::ExchangeProperties(px);
        if (px->IsLoading() && !CXTPControl::GetRibbonGroup())
            m_bGroupById = TRUE;
    }
    // The popup is made when it opens (XTPRibbonPopups.cpp), so a click or a tip opens it
    // although the button holds none yet.
    void OnClick(BOOL keyboard = FALSE, CPoint point = CPoint(0, 0)) override;
    void ActivateByKeyboardTip() override;
    // The group the button stands for and opens: the group it belongs to (the control's group
    // link, which its group sets), or, for a copy (on the quick-access toolbar, in another
    // ribbon), the group it was copied from when that group is in the copy's ribbon, else the
    // group of its id there. Both are looked up at each call, never held: the group may be
    // removed, with its tab or by a loaded state, while the copy stays. A copy belongs to no
    // group: the ribbon shows and hides it with the bar it stands on, not with the group.
    CXTPRibbonGroup* GetTargetGroup() const;

private:
    // The group link is the control's own (CXTPControl::GetRibbonGroup): a second one here would
    // let the ribbon take the button for a control outside every group.
    BOOL m_bGroupById = FALSE;          // a copy: the group is found by the button's id
    unsigned m_nGroupSerial = 0;        // a copy: the serial number of the group copied from
};

// One control's place in a group layout.
struct XTP_RIBBON_CONTROL_LAYOUT {
    CRect rcControl;           // relative to the group until positioned
    CRect rcGroup;             // the group rectangle the control is told
    CSize szControl;           // measured
    BOOL bHidden = FALSE;
    BOOL bWrap = FALSE;        // row start (grouping groups)
    BOOL bBeginGroup = FALSE;
    BOOL bSegmentStart = FALSE;    // begins a group or carries control flag 0x80
    int nStyle = 0;            // effective style when the layout began
    CXTPControl* pControl = nullptr;   // not owned
    int nTailWidth = 0;        // width from this control to the end of its segment
};

// One group's layout, from BeginLayout to EndLayout.
struct XTP_RIBBON_GROUP_LAYOUT {
    std::vector<XTP_RIBBON_CONTROL_LAYOUT> controls;
    int nCaptionWidth = 0;
    int nContentWidth = 0;
    BOOL bCollapsedAtStart = FALSE;
};

class CXTPRibbonGroup : public CCmdTarget {
    DECLARE_SERIAL(CXTPRibbonGroup)
public:
    CXTPRibbonGroup();
    ~CXTPRibbonGroup() override;
    CXTPRibbonGroup(const CXTPRibbonGroup&) = delete;
    CXTPRibbonGroup& operator=(const CXTPRibbonGroup&) = delete;

    // Command 1 with code -2 redraws the parent bar.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // ---- virtual slots, in order ----
    virtual void SetRect(CRect rect);
    virtual void CopyFrom(CXTPRibbonGroup* other);
    virtual void Draw(CDC* dc, CRect clip);
    virtual void ExchangeProperties(CXTPPropExchange* px);
    virtual void ArrangeInRow(CDC* dc);
    virtual void OnAdded();
    virtual void OnRemoved();
    virtual int GetCaptionWidth(CDC* dc) const;
    virtual void BeginLayout(CDC* dc);
    virtual void EndLayout(CDC* dc);
    virtual int CalcWidth(CDC* dc);
    // TRUE only when the group became narrower; a level-3 collapse answers by that rule too.
    virtual BOOL Reduce(CDC* dc, int level, int excess);
    virtual BOOL Expand(CDC* dc, int spare);
    virtual void Position(CDC* dc, int width, int x, int y);

    // ---- controls ----
    // A new control of the source's class, copied from it, at index (clamped; out of range = end).
    CXTPControl* AddControl(CXTPControl* source, int index = -1, BOOL beginGroup = FALSE);
    // Adds a control of the factory's type with the id (the usual way to fill a group in code).
    CXTPControl* Add(int type, int id, const wchar_t* caption = nullptr, int index = -1);
    void RemoveControl(int index);
    void RemoveControl(CXTPControl* control);
    void RemoveAllControls();
    int GetCount() const { return static_cast<int>(m_arrControls.size()); }
    CXTPControl* GetAt(int index) const;
    int IndexOf(const CXTPControl* control) const;

    // ---- state ----
    BOOL IsVisible() const { return m_bVisible; }
    void SetVisible(BOOL visible);
    // Visible, and for a group shown by the ribbon itself its tab is the selected tab.
    BOOL IsGroupVisible() const;
    // Visible, and on a ribbon that is not minimised when the ribbon itself shows the group.
    BOOL ShowsItsControlsOnTheBar() const;
    BOOL IsHot() const;
    BOOL HasOptionButton() const { return m_bShowOptionButton && !m_bReduced; }
    void ShowOptionButton(BOOL show) { m_bShowOptionButton = show; }
    BOOL IsOptionButtonVisible() const { return m_bShowOptionButton; }
    BOOL IsReduced() const { return m_bReduced; }
    BOOL IsControlsGrouping() const { return m_bControlsGrouping; }
    void SetControlsGrouping(BOOL grouping) { m_bControlsGrouping = grouping; }
    BOOL IsControlsCentering() const { return m_bControlsCentering; }
    void SetControlsCentering(BOOL centering) { m_bControlsCentering = centering; }
    BOOL IsAlignEditLabels() const { return m_bAlignEditLabels; }
    void SetAlignEditLabels(BOOL align) { m_bAlignEditLabels = align; }
    int GetAllowReduce() const { return m_nAllowReduce; }
    void SetAllowReduce(int levels) { m_nAllowReduce = levels; }
    CString GetCaption() const { return m_strCaption; }
    void SetCaption(const wchar_t* caption);
    int GetID() const { return m_nId; }
    void SetID(int id);
    int GetIconId() const { return m_nIconId; }
    void SetIconId(int id) { m_nIconId = id; }
    int GetIndex() const { return m_nIndex; }
    // A number no other group of the process carries: what a copy of the group's button finds
    // the group by again (ids may repeat; a pointer could outlive the group).
    unsigned GetSerial() const { return m_nSerial; }
    CRect GetRect() const { return m_rcGroup; }
    CRect GetCaptionRect() const;
    CXTPRibbonGroups* GetGroups() const { return m_pGroups; }
    CXTPRibbonTab* GetRibbonTab() const;
    CXTPRibbonBar* GetRibbonBar() const { return m_pRibbonBar; }
    CXTPCommandBar* GetParentBar() const { return m_pParent; }
    CXTPRibbonGroupOption* GetControlGroupOption() const { return m_pControlGroupOption; }
    CXTPRibbonGroupControlPopup* GetControlGroupPopup() const { return m_pControlGroupPopup; }
    const XTP_RIBBON_GROUP_LAYOUT* GetLayoutInfo() const { return m_pLayoutInfo.get(); }
    int GetGroupingRows() const { return m_nGroupingRows; }

protected:
    friend class CXTPRibbonGroups;
    friend class CXTPRibbonControls;

    // Ties a control to this group (the bar's collection already holds it).
    void TieControl(CXTPControl* control, int index);
    void UntieControl(CXTPControl* control);
    // The index in the bar's controls before which a control at group index goes.
    int GetBarInsertIndex(int groupIndex) const;
    // Hide flag 0x80 on the group's controls unless the group shows on the selected tab.
    void UpdateControlsVisibility();
    // A copy that no collection holds takes the collection of the group it copies (a reference).
    void SetCopiedCollection(CXTPRibbonGroups* groups);

    // ---- layout helpers (XTPRibbonGroupLayout.cpp) ----
    int GetAvailableHeight() const;
    int CalcColumnsWidth(CDC* dc);
    int CalcRowsWidth(CDC* dc);
    int Wrap(int limit, BOOL wrapAll);
    int RowsWidth(int rowsHeight);
    BOOL FitThreeRows(int singleRowWidth);
    int SmallRowCount() const;
    BOOL ReduceColumn(int level);

public:
    // ---- fields, in order ----
    BOOL m_bControlsCentering = FALSE;
    BOOL m_bControlsGrouping = FALSE;
    CString m_strCaption;
    int m_nIndex = -1;
    // Not owned: holds this group; for a copy that no collection holds, the copied group's
    // collection, with one reference (m_bHoldsCopiedCollection).
    CXTPRibbonGroups* m_pGroups = nullptr;
    CRect m_rcGroup;
    std::vector<CXTPControl*> m_arrControls;   // one reference each
    CXTPCommandBar* m_pParent = nullptr;       // not owned
    CXTPRibbonBar* m_pRibbonBar = nullptr;     // not owned
    int m_nId = -1;
    int m_nIconId = -1;
    CXTPRibbonGroupOption* m_pControlGroupOption = nullptr;       // one reference
    CXTPRibbonGroupControlPopup* m_pControlGroupPopup = nullptr;  // one reference
    BOOL m_bReduced = FALSE;
    BOOL m_bShowOptionButton = FALSE;
    BOOL m_bVisible = TRUE;
    int m_nAllowReduce = 4;
    int m_nGroupingRows = 2;
    BOOL m_bAlignEditLabels = TRUE;
    std::unique_ptr<XTP_RIBBON_GROUP_LAYOUT> m_pLayoutInfo;
    const unsigned m_nSerial;
    BOOL m_bHoldsCopiedCollection = FALSE;
};

// Made by its tab only: no runtime class of its own, so no stored class name makes one.
class CXTPRibbonGroups : public CCmdTarget {
public:
    CXTPRibbonGroups();
    ~CXTPRibbonGroups() override;
    CXTPRibbonGroups(const CXTPRibbonGroups&) = delete;
    CXTPRibbonGroups& operator=(const CXTPRibbonGroups&) = delete;

    // A new group with the caption and id, appended (or inserted before index).
    CXTPRibbonGroup* Add(const wchar_t* caption, int id = -1, int index = -1);
    // Takes over the caller's reference.
    CXTPRibbonGroup* InsertAt(int index, CXTPRibbonGroup* group);
    void Remove(int index);
    void RemoveAll();
    void CopyFrom(CXTPRibbonGroups* other);
    int GetCount() const { return static_cast<int>(m_arrGroups.size()); }
    CXTPRibbonGroup* GetAt(int index) const;
    CXTPRibbonGroup* HitTest(CPoint point) const;
    // FALSE (and the groups emptied) when an entry is of the wrong class.
    BOOL ExchangeProperties(CXTPPropExchange* px);
    // Lays out the visible groups in width with the margins (left, top, right, bottom).
    void Layout(CDC* dc, int width, CRect margins);
    void Renumber();

    CXTPRibbonTab* GetParentTab() const { return m_pParentTab; }
    void SetParentTab(CXTPRibbonTab* tab) { m_pParentTab = tab; }
    int GetScrollOffset() const { return m_nGroupsScrollPos; }
    void SetScrollOffset(int offset) { m_nGroupsScrollPos = offset < 0 ? 0 : offset; }
    // The width the visible groups need side by side after the last layout.
    int GetNeededWidth() const { return m_nNeededWidth; }

    // The bars a group gets when it joins (the tab's, or a popup's for a copy).
    CXTPRibbonBar* m_pRibbonBarForNew = nullptr;    // not owned
    CXTPCommandBar* m_pParentForNew = nullptr;      // not owned

private:
    // Takes over the caller's reference and gives the group this collection and its bars, without
    // letting it join the bar (OnAdded).
    void Adopt(int index, CXTPRibbonGroup* group);

    std::vector<CXTPRibbonGroup*> m_arrGroups;      // one reference each
    CXTPRibbonTab* m_pParentTab = nullptr;          // not owned: owns this
    int m_nGroupsScrollPos = 0;
    int m_nNeededWidth = 0;
};
