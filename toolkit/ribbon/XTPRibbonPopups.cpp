// The popups of a minimised ribbon's tab and of a collapsed group, the group button that opens the
// latter, and the ribbon's factory of the former.

#include "toolkit/ribbon/XTPRibbonPopups.h"

#include "framework/window/Dc.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPKeyboardTip.h"
#include "toolkit/foundation/XTPMonitorApi.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/ribbon/XTPRibbonPaintManager.h"
#include "toolkit/ribbon/XTPRibbonQuickAccess.h"
#include "toolkit/ribbon/XTPRibbonTab.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <algorithm>

IMPLEMENT_SERIAL(CXTPRibbonGroupPopupToolBar, CXTPPopupToolBar, VERSIONABLE_SCHEMA | 38)

BEGIN_MESSAGE_MAP(CXTPRibbonTabPopupToolBar, CXTPPopupToolBar)
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CXTPRibbonGroupPopupToolBar, CXTPPopupToolBar)
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

namespace {

// A tab popup keeps this far inside the right edge of the work area when the ribbon reaches it.
constexpr int kRibbonPopupWorkAreaInset = 4;
// A group popup is this much lower than the ribbon's groups row.
constexpr int kRibbonGroupPopupShorter = 7;

// What both popups take over from the ribbon when they are made.
void RibbonPopupAdopt(CXTPPopupToolBar* popup, CXTPRibbonBar* ribbon)
{
    if (!ribbon)
        return;
    popup->SetCommandBars(ribbon->GetCommandBars());
    popup->SetIconSize(ribbon->GetIconSize());
    popup->SetButtonSize(ribbon->GetButtonSize());
    popup->SetCustomizable(FALSE);
    if (ribbon->GetTabCount() > 0)
        popup->SetAnimationEnabled(TRUE);
}

// Selects the command-bar font for the popup's drawing and layout; restores it when it goes.
class RibbonPopupFont {
public:
    RibbonPopupFont(CDC* dc, CXTPCommandBar* bar) : m_dc(dc)
    {
        CXTPPaintManager* paintManager = bar->ResolvePaintManager();
        CFont* font = paintManager ? paintManager->GetCommandBarFont(bar) : nullptr;
        if (dc && dc->GetSafeHdc() && font && font->GetSafeHandle())
            m_old = ::SelectObject(dc->GetSafeHdc(), font->GetSafeHandle());
    }
    ~RibbonPopupFont()
    {
        if (m_old)
            ::SelectObject(m_dc->GetSafeHdc(), m_old);
    }
    RibbonPopupFont(const RibbonPopupFont&) = delete;
    RibbonPopupFont& operator=(const RibbonPopupFont&) = delete;

private:
    CDC* m_dc;
    HGDIOBJ m_old = nullptr;
};

// The scroll step of a popup: as on the ribbon, but the popup keeps tracking and only loses its
// hot control.
void RibbonPopupScroll(CXTPRibbonScrollableBar* scrollable, CXTPCommandBar* bar, BOOL towardsStart)
{
    const int old = scrollable->GetScrollOffset();
    const int offset = towardsStart ? std::max(0, old - CXTPRibbonScrollableBar::kScrollStep)
                                    : old + CXTPRibbonScrollableBar::kScrollStep;
    if (offset == old)
        return;
    scrollable->SetScrollOffset(offset);
    bar->SelectControl(-1);
    bar->CloseOwnerKeyboardTips();
    bar->RecalcLayout();
}

// The navigation keys of both popups: every key but Esc closes the tips, then the ribbon's
// spatial navigation, then the popup's own.
BOOL RibbonPopupNavigate(CXTPRibbonScrollableBar* scrollable, CXTPCommandBar* bar, int keyClass)
{
    if (keyClass != 4)
        bar->CloseOwnerKeyboardTips();
    return scrollable->NavigateKey(keyClass);
}

}    // namespace

CXTPRibbonBar* GetRibbonBar(CXTPControl* control)
{
    CXTPCommandBar* bar = control ? control->GetParent() : nullptr;
    if (!bar)
        return nullptr;
    if (auto* ribbon = dynamic_cast<CXTPRibbonBar*>(bar))
        return ribbon;
    if (auto* scrollable = dynamic_cast<CXTPRibbonScrollableBar*>(bar))
        return scrollable->GetRibbonBarOfScrollable();
    // The more popup: made for the ribbon, or opened by its more button.
    if (auto* more = dynamic_cast<CXTPRibbonBarMorePopupToolBar*>(bar))
        return more->GetRibbonBar();
    if (auto* popup = dynamic_cast<CXTPPopupBar*>(bar)) {
        CXTPControl* opener = popup->GetParentControl();
        auto* ribbon = opener ? dynamic_cast<CXTPRibbonBar*>(opener->GetParent()) : nullptr;
        if (ribbon && opener == ribbon->GetControlQuickAccessMore())
            return ribbon;
    }
    return nullptr;
}

// ---- the tab popup -----------------------------------------------------------------------------------------

CXTPPopupToolBar* CXTPRibbonBar::CreateTabPopupToolBar(CXTPRibbonTab* tab)
{
    if (!tab)
        return nullptr;
    return new CXTPRibbonTabPopupToolBar(tab);
}

CXTPRibbonTabPopupToolBar::CXTPRibbonTabPopupToolBar(CXTPRibbonTab* tab)
{
    InitScrollableBar(this);
    m_pRibbonBar = tab->GetRibbonBar();
    RibbonPopupAdopt(this, m_pRibbonBar);

    // The copy's groups join this popup's controls: the parent bar is set before the ribbon, which
    // hands the parent on to the groups made from then on.
    auto* copy = dynamic_cast<CXTPRibbonTab*>(tab->GetRuntimeClass()->CreateObject());
    if (!copy)
        copy = new CXTPRibbonTab;
    copy->SetParentBar(this);
    copy->SetRibbonBar(m_pRibbonBar);
    copy->CopyFrom(tab);
    copy->SetRect(tab->GetRect());
    m_pRibbonTab = copy;
    m_pGroups = copy->GetGroups();
}

CXTPRibbonTabPopupToolBar::~CXTPRibbonTabPopupToolBar()
{
    m_pGroups = nullptr;
    m_pHighlightedGroup = nullptr;
    if (m_pRibbonTab) {
        m_pRibbonTab->GetGroups()->RemoveAll();
        m_pRibbonTab->InternalRelease();
        m_pRibbonTab = nullptr;
    }
}

CSize CXTPRibbonTabPopupToolBar::ComputeLayout(int, DWORD)
{
    CXTPRibbonBar* ribbon = m_pRibbonBar;
    if (!ribbon || !ribbon->GetSafeHwnd())
        return CSize(0, 0);
    CRect window;
    ribbon->GetWindowRect(&window);
    const CRect work(GetMonitorApi().GetWorkAreaOfRect(window));
    const int height = ribbon->GetGroupsHeight();
    const int left = std::max(window.left, work.left);
    int right = left + window.Width();
    if (right > work.right - kRibbonPopupWorkAreaInset)
        right = work.right - kRibbonPopupWorkAreaInset;
    const int width = std::max(0, right - left);

    // Below the tab strip; above the tab when the work area ends first.
    CRect tab = m_pRibbonTab->GetRect();
    ribbon->ClientToScreen(&tab);
    int top = tab.bottom;
    if (top + height > work.bottom)
        top = tab.top - height;
    m_rcPopup = CRect(left, top, left + width, top + height);

    m_rcGroups = CRect(0, 0, width, height);
    if (m_hWnd) {
        CClientDC dc(this);
        RibbonPopupFont font(&dc, this);
        m_pGroups->Layout(&dc, width, CRect(kMarginLeft, kMarginTop, kMarginRight, kMarginBottom));
    }
    return CSize(width, height);
}

CRect CXTPRibbonTabPopupToolBar::CalcPopupRect(CPoint anchor, CSize size)
{
    if (m_rcPopup.IsRectEmpty())
        return CXTPPopupToolBar::CalcPopupRect(anchor, size);
    return CRect(m_rcPopup.TopLeft(), size);
}

void CXTPRibbonTabPopupToolBar::DrawBar(CDC* dc, CRect clip)
{
    CXTPRibbonPaintManager* painter = GetOwnerPaintManager();
    if (!dc || !painter)
        return;
    RibbonPopupFont font(dc, this);
    ::SetBkMode(dc->GetSafeHdc(), TRANSPARENT);
    painter->FillTabPopupToolBar(dc, this);
    painter->FillRibbonGroupsArea(dc, m_rcGroups, m_pRibbonTab->GetContextColor());
    CRect meet;
    for (int i = 0; i < m_pGroups->GetCount(); i++) {
        CXTPRibbonGroup* group = m_pGroups->GetAt(i);
        if (group->IsVisible() && meet.IntersectRect(group->GetRect(), clip))
            group->Draw(dc, clip);
    }
    for (CXTPControl* button : {m_pControlScrollGroupsLeft, m_pControlScrollGroupsRight})
        if (button && button->IsVisible())
            button->Draw(dc);
}

void CXTPRibbonTabPopupToolBar::CollectKeyboardTips()
{
    AddGroupsKeyboardTips(m_pRibbonTab);
}

void CXTPRibbonTabPopupToolBar::ActivateKeyboardTip(void* tip)
{
    if (!ActivateControlKeyboardTip(static_cast<CXTPCommandBarKeyboardTip*>(tip)))
        CXTPPopupToolBar::ActivateKeyboardTip(tip);
}

BOOL CXTPRibbonTabPopupToolBar::HandleNavigationKey(int keyClass)
{
    // Esc on a popup opened from the tips of the tab strip leaves the ribbon altogether.
    if (keyClass == 4 && m_pRibbonBar && m_pRibbonBar->GetHotIndex() == -1) {
        CXTPCommandBars::EndAllTracking();
        return TRUE;
    }
    if (RibbonPopupNavigate(this, this, keyClass))
        return TRUE;
    return CXTPPopupToolBar::HandleNavigationKey(keyClass);
}

INT_PTR CXTPRibbonTabPopupToolBar::OnToolHitTest(CPoint point, tagTOOLINFOW* toolInfo) const
{
    const INT_PTR hit = CXTPPopupToolBar::OnToolHitTest(point, toolInfo);
    if (hit != -1 && toolInfo) {
        CXTPControl* control = m_pControls->HitTest(point);
        if (control && control->GetRibbonGroup())
            toolInfo->rect = m_rcGroups;
    }
    return hit;
}

void CXTPRibbonTabPopupToolBar::EnsureVisible(CXTPControl* control)
{
    if (control && control->GetRibbonGroup())
        EnsureVisibleGroupControl(control);
    else
        CXTPPopupToolBar::EnsureVisible(control);
}

BOOL CXTPRibbonTabPopupToolBar::SetTrackingState(int mode, BOOL selectFirst, BOOL keyboard)
{
    if (mode || IsTrackingMode())
        SetHotGroup(nullptr);
    return CXTPPopupToolBar::SetTrackingState(mode, selectFirst, keyboard);
}

BOOL CXTPRibbonTabPopupToolBar::AreKeyboardCuesShown() const
{
    return m_pRibbonBar ? m_pRibbonBar->AreKeyboardCuesShown() : CXTPPopupToolBar::AreKeyboardCuesShown();
}

void CXTPRibbonTabPopupToolBar::OnScroll(BOOL towardsStart)
{
    RibbonPopupScroll(this, this, towardsStart);
}

void CXTPRibbonTabPopupToolBar::OnMouseMove(UINT flags, CPoint point)
{
    TrackHotGroup(point);
    CXTPPopupToolBar::OnMouseMove(flags, point);
}

void CXTPRibbonTabPopupToolBar::OnMouseLeave()
{
    SetHotGroup(nullptr);
    CXTPPopupToolBar::OnMouseLeave();
}

// ---- the group popup ---------------------------------------------------------------------------------------

CXTPRibbonGroupPopupToolBar::CXTPRibbonGroupPopupToolBar()
{
    CXTPRibbonScrollableBar::m_pParent = this;
    // (the caption height of a ribbon painter with no style, 17, as the bottom border)
    SetBorders(CRect(2, 2, 3, 17 + 1));
}

CXTPRibbonGroupPopupToolBar::CXTPRibbonGroupPopupToolBar(CXTPRibbonGroup* group)
{
    CXTPRibbonScrollableBar::m_pParent = this;
    m_pRibbonBar = group->GetRibbonBar();
    m_pParentGroup = group;
    m_pParentGroup->InternalAddRef();
    RibbonPopupAdopt(this, m_pRibbonBar);
    CXTPRibbonPaintManager* painter = m_pRibbonBar ? m_pRibbonBar->GetOwnerPaintManager() : nullptr;
    const int captionHeight = painter ? painter->GetGroupCaptionHeight() : 17;
    SetBorders(CRect(2, 2, 3, captionHeight + 1));

    // Added first, so that the option and popup buttons of the copy join this popup's controls.
    auto* copy = dynamic_cast<CXTPRibbonGroup*>(group->GetRuntimeClass()->CreateObject());
    if (!copy)
        copy = new CXTPRibbonGroup;
    copy->m_pParent = this;
    copy->m_pRibbonBar = m_pRibbonBar;
    copy->OnAdded();
    copy->CopyFrom(group);
    m_pRibbonGroup = copy;
}

CXTPRibbonGroupPopupToolBar::~CXTPRibbonGroupPopupToolBar()
{
    m_pHighlightedGroup = nullptr;
    if (m_pRibbonGroup) {
        m_pRibbonGroup->OnRemoved();
        m_pRibbonGroup->InternalRelease();
        m_pRibbonGroup = nullptr;
    }
    if (m_pParentGroup)
        m_pParentGroup->InternalRelease();
    m_pParentGroup = nullptr;
}

CSize CXTPRibbonGroupPopupToolBar::ComputeLayout(int, DWORD)
{
    const CRect borders = GetBorders();
    int width = 0;
    if (m_hWnd && m_pRibbonGroup) {
        CClientDC dc(this);
        RibbonPopupFont font(&dc, this);
        m_pRibbonGroup->BeginLayout(&dc);
        width = m_pRibbonGroup->CalcWidth(&dc);
        m_pRibbonGroup->Position(&dc, width, 0, 0);
        m_pRibbonGroup->EndLayout(&dc);
    }
    const int height = m_pRibbonBar ? m_pRibbonBar->GetGroupsHeight() - kRibbonGroupPopupShorter : 0;
    return CSize(borders.left + borders.right + width, std::max(0, height));
}

void CXTPRibbonGroupPopupToolBar::DrawBar(CDC* dc, CRect clip)
{
    CXTPRibbonPaintManager* painter = GetOwnerPaintManager();
    if (!dc || !painter)
        return;
    RibbonPopupFont font(dc, this);
    ::SetBkMode(dc->GetSafeHdc(), TRANSPARENT);
    CXTPRibbonTab* tab = m_pParentGroup ? m_pParentGroup->GetRibbonTab() : nullptr;
    painter->FillGroupPopupToolBar(dc, tab ? tab->GetContextColor() : 0, this);
    if (m_pRibbonGroup)
        m_pRibbonGroup->Draw(dc, clip);
}

void CXTPRibbonGroupPopupToolBar::CollectKeyboardTips()
{
    // The tips of the whole tab, so that the copy's controls keep the keys they had on the ribbon.
    CXTPRibbonTab* tab = m_pParentGroup ? m_pParentGroup->GetRibbonTab() : nullptr;
    if (tab)
        AddGroupsKeyboardTips(tab, m_pParentGroup, m_pRibbonGroup);
    else if (m_pRibbonGroup)
        AddGroupKeyboardTips(m_pRibbonGroup, TRUE);
}

void CXTPRibbonGroupPopupToolBar::ActivateKeyboardTip(void* tip)
{
    if (!ActivateControlKeyboardTip(static_cast<CXTPCommandBarKeyboardTip*>(tip)))
        CXTPPopupToolBar::ActivateKeyboardTip(tip);
}

BOOL CXTPRibbonGroupPopupToolBar::HandleNavigationKey(int keyClass)
{
    if (RibbonPopupNavigate(this, this, keyClass))
        return TRUE;
    return CXTPPopupToolBar::HandleNavigationKey(keyClass);
}

BOOL CXTPRibbonGroupPopupToolBar::SetTrackingState(int mode, BOOL selectFirst, BOOL keyboard)
{
    if (mode || IsTrackingMode())
        SetHotGroup(nullptr);
    return CXTPPopupToolBar::SetTrackingState(mode, selectFirst, keyboard);
}

BOOL CXTPRibbonGroupPopupToolBar::AreKeyboardCuesShown() const
{
    return m_pRibbonBar ? m_pRibbonBar->AreKeyboardCuesShown() : CXTPPopupToolBar::AreKeyboardCuesShown();
}

void CXTPRibbonGroupPopupToolBar::OnScroll(BOOL towardsStart)
{
    RibbonPopupScroll(this, this, towardsStart);
}

CRect CXTPRibbonGroupPopupToolBar::GetGroupsRect() const
{
    CRect client(0, 0, 0, 0);
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &client);
    return client;
}

CXTPRibbonGroup* CXTPRibbonGroupPopupToolBar::HitTestGroup(CPoint point) const
{
    return m_pRibbonGroup && m_pRibbonGroup->GetRect().PtInRect(point) ? m_pRibbonGroup : nullptr;
}

void CXTPRibbonGroupPopupToolBar::OnMouseMove(UINT flags, CPoint point)
{
    TrackHotGroup(point);
    CXTPPopupToolBar::OnMouseMove(flags, point);
}

void CXTPRibbonGroupPopupToolBar::OnMouseLeave()
{
    SetHotGroup(nullptr);
    CXTPPopupToolBar::OnMouseLeave();
}

// ---- the button of a collapsed group -------------------------------------------------------------------

BOOL CXTPRibbonGroupControlPopup::SetPopupOpen(BOOL open)
{
    CXTPCommandBar* bar = GetParent();
    // A popup that is open stays the one shown; otherwise each opening shows a fresh copy of the
    // group as it is now.
    if (open && bar && !(m_pCommandBar && m_pCommandBar->IsTrackingMode())) {
        CXTPRibbonGroup* group = GetTargetGroup();
        CXTPPopupToolBar* popup = group ? new CXTPRibbonGroupPopupToolBar(group) : new CXTPPopupToolBar;
        if (!popup->GetCommandBars())
            popup->SetCommandBars(bar->GetCommandBars());
        SetCommandBar(popup);
        popup->InternalRelease();
    }
    const BOOL result = CXTPControlPopup::SetPopupOpen(open);
    InvalidateOnBar();
    return result;
}

void CXTPRibbonGroupControlPopup::OnClick(BOOL keyboard, CPoint point)
{
    CXTPCommandBar* bar = GetParent();
    if (!bar || IsParentInCustomizeMode() || !GetEnabled()) {
        CXTPControlPopup::OnClick(keyboard, point);
        return;
    }
    CXTPReferenceHold<CXTPControl> hold(this);
    if (IsPopupOpen())
        bar->SetTrackingState(0);
    else
        bar->OpenControlPopup(GetIndex(), keyboard);
}

void CXTPRibbonGroupControlPopup::ActivateByKeyboardTip()
{
    if (CXTPCommandBar* bar = GetParent())
        bar->OpenControlPopup(GetIndex(), TRUE);
}
