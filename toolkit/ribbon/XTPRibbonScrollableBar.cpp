// Group scrolling and the hot group, shared by the ribbon bar and the popups that show its groups.

#include "toolkit/ribbon/XTPRibbonScrollableBar.h"

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/ribbon/XTPRibbonPaintManager.h"

CXTPRibbonScrollableBar::CControlGroupsScroll::CControlGroupsScroll(BOOL scrollToStart)
    : m_bScrollToStart(scrollToStart)
{
    m_controlType = xtpControlButton;
    m_dwFlags = xtpFlagSkipFocus | xtpFlagNoMovable;
    m_bTemporary = TRUE;
}

void CXTPRibbonScrollableBar::CControlGroupsScroll::Draw(CDC* dc)
{
    CXTPCommandBar* bar = GetParent();
    if (CXTPRibbonPaintManager* painter = bar ? bar->GetOwnerPaintManager() : nullptr)
        painter->DrawGroupsScrollButton(dc, this, m_bScrollToStart);
}

void CXTPRibbonScrollableBar::CControlGroupsScroll::OnClick(BOOL /*keyboard*/, CPoint /*point*/) {}

CXTPRibbonScrollableBar::CXTPRibbonScrollableBar() = default;
CXTPRibbonScrollableBar::~CXTPRibbonScrollableBar() = default;

void CXTPRibbonScrollableBar::OnScroll(BOOL /*towardsStart*/) {}
CXTPRibbonGroup* CXTPRibbonScrollableBar::HitTestGroup(CPoint /*point*/) const { return nullptr; }
void CXTPRibbonScrollableBar::InitScrollableBar(CXTPCommandBar* owner) { m_pParent = owner; }
void CXTPRibbonScrollableBar::ShowScrollButtons(BOOL, BOOL) {}
void CXTPRibbonScrollableBar::EnsureVisibleGroupControl(CXTPControl*) {}
void CXTPRibbonScrollableBar::SetHotGroup(CXTPRibbonGroup* group) { m_pHighlightedGroup = group; }
void CXTPRibbonScrollableBar::TrackHotGroup(CPoint) {}
void CXTPRibbonScrollableBar::TrackScrollButton(CControlGroupsScroll*) {}
int CXTPRibbonScrollableBar::GetScrollOffset() const { return m_pGroups ? m_pGroups->GetScrollOffset() : 0; }
void CXTPRibbonScrollableBar::SetScrollOffset(int offset)
{
    if (m_pGroups)
        m_pGroups->SetScrollOffset(offset);
}
