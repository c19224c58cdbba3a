#pragma once
// CXTPRibbonScrollableBar: what the ribbon bar and the popups that show its groups share. Groups
// that do not fit scroll horizontally behind two scroll buttons (controls of the owner bar, hide
// flag 8 while not needed); the group under the mouse is the hot group.

#include "framework/Rect.h"
#include "toolkit/commandbars/XTPControlButton.h"

class CXTPCommandBar;
class CXTPCommandBarKeyboardTip;
class CXTPControl;
class CXTPRibbonBar;
class CXTPRibbonGroup;
class CXTPRibbonGroups;
class CXTPRibbonTab;

// The timer of a held scroll button.
constexpr UINT_PTR XTP_TID_RIBBON_GROUPS_SCROLL = 17821;

class CXTPRibbonScrollableBar {
public:
    // A groups scroll button: direction 1 scrolls towards the start (the left button), 0 towards
    // the end.
    class CControlGroupsScroll : public CXTPControlButton {
    public:
        explicit CControlGroupsScroll(BOOL scrollToStart);
        void Draw(CDC* dc) override;
        void OnClick(BOOL keyboard = FALSE, CPoint point = CPoint(0, 0)) override;
        BOOL IsScrollToStart() const { return m_bScrollToStart; }

    private:
        BOOL m_bScrollToStart;
    };

    // The scroll step of one click, in pixels.
    static constexpr int kScrollStep = 40;
    // The width of the part of a scroll button that covers the groups area.
    static constexpr int kScrollButtonWidth = 12;

    CXTPRibbonScrollableBar();
    CXTPRibbonScrollableBar(const CXTPRibbonScrollableBar&) = delete;
    CXTPRibbonScrollableBar& operator=(const CXTPRibbonScrollableBar&) = delete;

    // ---- virtual slots, in order ----
    // towardsStart: the left button's direction.
    virtual void OnScroll(BOOL towardsStart);
    virtual CRect GetGroupsRect() const { return m_rcGroups; }
    virtual CXTPRibbonGroup* HitTestGroup(CPoint point) const;

    // Appends the two scroll buttons to the owner's controls; the offset starts at 0.
    void InitScrollableBar(CXTPCommandBar* owner);
    // Places (or hides with flag 8) the two buttons for the groups rectangle.
    void ShowScrollButtons(BOOL showLeft, BOOL showRight);
    // Scrolls so that a control of a group shows; re-lays out the owner when the offset changed.
    void EnsureVisibleGroupControl(CXTPControl* control);
    // Makes the group hot (null: none) and redraws the old and the new one.
    void SetHotGroup(CXTPRibbonGroup* group);
    // The mouse-move part of hot tracking at a client point.
    void TrackHotGroup(CPoint point);
    // The press loop of a scroll button (capture, timer 17821, private message loop).
    void TrackScrollButton(CControlGroupsScroll* button);

    // ---- keyboard access (XTPRibbonKeyboard.cpp) ----
    // The tips of the controls of a tab's groups, group by group. standIn takes the place of
    // replaced (a group popup shows a copy of one group of the tab).
    void AddGroupsKeyboardTips(CXTPRibbonTab* tab, CXTPRibbonGroup* replaced = nullptr,
                               CXTPRibbonGroup* standIn = nullptr);
    void AddGroupKeyboardTips(CXTPRibbonGroup* group, BOOL groupShown);
    void AddControlKeyboardTip(CXTPControl* control, const wchar_t* prefix, BOOL groupShown);
    // A control's tip: a control of a collapsed group opens the group's popup and is activated
    // there. FALSE when the tip's target is no control.
    BOOL ActivateControlKeyboardTip(CXTPCommandBarKeyboardTip* tip);
    // Spatial keyboard navigation among the owner's controls from the hot one; TRUE when taken.
    BOOL NavigateKey(int keyClass);

    int GetScrollOffset() const;
    void SetScrollOffset(int offset);
    CXTPRibbonGroup* GetHotGroup() const { return m_pHighlightedGroup; }
    CXTPControl* GetScrollButtonLeft() const { return m_pControlScrollGroupsLeft; }
    CXTPControl* GetScrollButtonRight() const { return m_pControlScrollGroupsRight; }
    CXTPRibbonGroups* GetGroups() const { return m_pGroups; }
    CXTPRibbonBar* GetRibbonBarOfScrollable() const { return m_pRibbonBar; }
    CXTPCommandBar* GetOwnerBar() const { return m_pParent; }

protected:
    CXTPCommandBar* m_pParent = nullptr;               // not owned: the owner bar (this object's other side)
    CXTPControl* m_pControlScrollGroupsLeft = nullptr;  // not owned: held by the owner's controls
    CXTPControl* m_pControlScrollGroupsRight = nullptr; // not owned
    CXTPRibbonGroup* m_pHighlightedGroup = nullptr;     // not owned
    CXTPRibbonGroups* m_pGroups = nullptr;              // not owned: the shown groups
    CXTPRibbonBar* m_pRibbonBar = nullptr;              // not owned
    CRect m_rcGroups;

protected:
    // Not a slot of its own: the bars that mix this in are deleted through their bar's destructor,
    // never through this part.
    ~CXTPRibbonScrollableBar();
};
