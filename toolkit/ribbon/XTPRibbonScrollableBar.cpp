// Group scrolling and the hot group, shared by the ribbon bar and the popups that show its groups.

#include "toolkit/ribbon/XTPRibbonScrollableBar.h"

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/ribbon/XTPRibbonPaintManager.h"
#include "toolkit/commandbars/XTPMouseManager.h"
#include "toolkit/foundation/XTPDrawHelpers.h"

#include <algorithm>

// A button that scrolls the owner's groups one way: scrollToStart TRUE steps toward offset 0,
// FALSE away from it. It is skipped by keyboard focus and cannot be moved when customizing.
CXTPRibbonScrollableBar::CControlGroupsScroll::CControlGroupsScroll(BOOL scrollToStart)
    : m_bScrollToStart(scrollToStart)
{
    m_controlType = xtpControlButton;
    m_dwFlags = xtpFlagSkipFocus | xtpFlagNoMovable;
    m_bTemporary = TRUE;
}

// Drawing is left to the owner's ribbon paint manager. With no parent bar or no painter, nothing
// is drawn.
void CXTPRibbonScrollableBar::CControlGroupsScroll::Draw(CDC* dc)
{
    CXTPCommandBar* bar = GetParent();
    if (CXTPRibbonPaintManager* painter = bar ? bar->GetOwnerPaintManager() : nullptr)
        painter->DrawGroupsScrollButton(dc, this, m_bScrollToStart);
}

// The keyboard, or a mouse button already released, gives one step of OnScroll. A primary button
// still down hands over to TrackScrollButton, which repeats the step until release.
void CXTPRibbonScrollableBar::CControlGroupsScroll::OnClick(BOOL keyboard, CPoint /*point*/)
{
    auto* owner = dynamic_cast<CXTPRibbonScrollableBar*>(GetParent());
    if (!owner)
        return;
    // A held button scrolls on; a click from the keyboard scrolls once.
    if (keyboard || !IsPrimaryMouseButtonDown())
        owner->OnScroll(m_bScrollToStart);
    else
        owner->TrackScrollButton(this);
}

CXTPRibbonScrollableBar::CXTPRibbonScrollableBar() = default;
CXTPRibbonScrollableBar::~CXTPRibbonScrollableBar() = default;

// Must run before any scrolling: m_pParent is what OnScroll, EnsureVisibleGroupControl and
// SetHotGroup act on. Both buttons start hidden by xtpHideScroll until ShowScrollButtons reveals
// them.
void CXTPRibbonScrollableBar::InitScrollableBar(CXTPCommandBar* owner)
{
    m_pParent = owner;
    CXTPControls* controls = owner->GetControls();
    // The buttons join the owner's own controls, so they are hit-tested and drawn like the bar's
    // other controls.
    m_pControlScrollGroupsLeft = controls->Append(new CControlGroupsScroll(TRUE));
    m_pControlScrollGroupsRight = controls->Append(new CControlGroupsScroll(FALSE));
    for (CXTPControl* button : {m_pControlScrollGroupsLeft, m_pControlScrollGroupsRight})
        button->SetHideFlags(button->GetHideFlags() | xtpHideScroll);
}

// Each shown button sits on one edge of the groups rect and reaches one pixel past it outward. For
// example, groups.left 10 gives the left button x from 9 to 10 + kScrollButtonWidth. A hidden
// button gets an empty rect, so hit tests miss it.
void CXTPRibbonScrollableBar::ShowScrollButtons(BOOL showLeft, BOOL showRight)
{
    const CRect groups = GetGroupsRect();
    auto place = [](CXTPControl* button, BOOL show, CRect rect) {
        if (!button)
            return;
        const DWORD flags = button->GetHideFlags();
        button->SetHideFlags(show ? flags & ~xtpHideScroll : flags | xtpHideScroll);
        if (show)
            button->SetRect(rect.left, rect.top, rect.right, rect.bottom);
        else
            button->SetRect(0, 0, 0, 0);
    };
    place(m_pControlScrollGroupsLeft, showLeft,
          CRect(groups.left - 1, groups.top, groups.left + kScrollButtonWidth, groups.bottom));
    place(m_pControlScrollGroupsRight, showRight,
          CRect(groups.right - kScrollButtonWidth, groups.top, groups.right + 1, groups.bottom));
}

// The offset lives in m_pGroups: without groups it reads as 0, and SetScrollOffset does nothing.
int CXTPRibbonScrollableBar::GetScrollOffset() const
{
    return m_pGroups ? m_pGroups->GetScrollOffset() : 0;
}

void CXTPRibbonScrollableBar::SetScrollOffset(int offset)
{
    if (m_pGroups)
        m_pGroups->SetScrollOffset(offset);
}

void CXTPRibbonScrollableBar::OnScroll(BOOL towardsStart)
{
    const int old = GetScrollOffset();
    // Toward the start the offset stops at 0: old 5 with a larger step gives 0, and a second call
    // at 0 returns early. Toward the end there is no bound here.
    const int offset = towardsStart ? std::max(0, old - kScrollStep) : old + kScrollStep;
    if (offset == old || !m_pParent)
        return;
    SetScrollOffset(offset);
    // Every tracking ends, not only the owner's: a popup of another bar would stay open over
    // groups that moved under it.
    CXTPCommandBars::EndAllTracking();
    m_pParent->CloseOwnerKeyboardTips();
    // The layout clamps the offset to what the groups can scroll.
    m_pParent->RecalcLayout();
}

// Scrolls so that the control clears the button on each side that is shown, then lays out again if
// the offset changed.
void CXTPRibbonScrollableBar::EnsureVisibleGroupControl(CXTPControl* control)
{
    if (!control || !m_pParent)
        return;
    const CRect groups = GetGroupsRect();
    const CRect rect = control->GetRect();
    const int old = GetScrollOffset();
    int offset = old;
    const BOOL leftShown = m_pControlScrollGroupsLeft && !(m_pControlScrollGroupsLeft->GetHideFlags() & xtpHideScroll);
    const BOOL rightShown = m_pControlScrollGroupsRight && !(m_pControlScrollGroupsRight->GetHideFlags() & xtpHideScroll);
    // Two rules, one after the other: a control wider than the area moves for both of its ends.
    if (rect.left < kScrollButtonWidth && leftShown)
        offset = std::max(0, offset - (kScrollButtonWidth - static_cast<int>(rect.left)));
    // For example, with rect.right 500, groups.right 480, groups.left 0 and old offset 30, the
    // offset becomes 30 + 20 + 0 + kScrollButtonWidth.
    if (rect.right > groups.right && rightShown)
        offset += rect.right - groups.right + groups.left + kScrollButtonWidth;
    if (offset == old)
        return;
    SetScrollOffset(offset);
    m_pParent->RecalcLayout();
}

CXTPRibbonGroup* CXTPRibbonScrollableBar::HitTestGroup(CPoint point) const
{
    return m_pGroups ? m_pGroups->HitTest(point) : nullptr;
}

// The old and the new group's rects are both repainted. Without a window only the field changes.
void CXTPRibbonScrollableBar::SetHotGroup(CXTPRibbonGroup* group)
{
    if (group == m_pHighlightedGroup)
        return;
    CXTPRibbonGroup* old = m_pHighlightedGroup;
    m_pHighlightedGroup = group;
    if (!m_pParent || !m_pParent->GetSafeHwnd())
        return;
    if (old) {
        const CRect rect = old->GetRect();
        m_pParent->Redraw(&rect, TRUE);
    }
    if (group) {
        const CRect rect = group->GetRect();
        m_pParent->Redraw(&rect, TRUE);
        // Asks for a mouse-leave message on the owner's window, the message that clears the hot
        // group.
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = m_pParent->GetSafeHwnd();
        ::TrackMouseEvent(&track);
    }
}

void CXTPRibbonScrollableBar::TrackHotGroup(CPoint point)
{
    if (!m_pParent)
        return;
    CXTPRibbonPaintManager* painter = m_pParent->GetOwnerPaintManager();
    CXTPMouseManager* mouse = XTPMouseManager();
    // Active window of the calling thread. When none of this thread's windows is active, the hot
    // group is left as it is.
    const BOOL active = ::GetActiveWindow() != nullptr;
    // Outside these conditions the hot group stays as it is (over one of its controls it stays
    // lit); mouse leave and the start or end of tracking clear it.
    if (!painter || !painter->IsHotTrackingGroups() || !active || (mouse && mouse->GetTrackedCount() > 0) ||
        m_pParent->IsTrackingMode() || m_pParent->GetHotIndex() != -1)
        return;
    SetHotGroup(HitTestGroup(point));
}

// Runs a modal loop while the button is held. It scrolls once at once, captures the mouse, and
// repeats on a timer. The first repeat comes after four fifths of the double-click time, later
// ones every tenth: 500 ms gives 400 ms, then 50 ms.
void CXTPRibbonScrollableBar::TrackScrollButton(CControlGroupsScroll* button)
{
    CHandlingScope handling;    // a loop: what its messages end is freed once it is over
    CXTPCommandBar* owner = m_pParent;
    if (!owner || !owner->GetSafeHwnd())
        return;
    HWND window = owner->GetSafeHwnd();
    // Keeps the button alive through the loop, whose dispatched messages may rebuild the bar's
    // controls.
    CXTPReferenceHold<CXTPControl> hold(button);
    button->SetPressed(TRUE);
    OnScroll(button->IsScrollToStart());
    ::SetCapture(window);
    const UINT doubleClick = ::GetDoubleClickTime();
    ::SetTimer(window, XTP_TID_RIBBON_GROUPS_SCROLL, doubleClick * 4 / 5, nullptr);
    BOOL first = TRUE;
    BOOL quit = FALSE;
    WPARAM quitCode = 0;
    MSG msg;
    // Losing the capture, or the button being hidden (for example once the groups can scroll no
    // further that way), also ends the loop.
    while (::GetCapture() == window && button->IsVisible()) {
        // GetMessageW returns 0 for WM_QUIT. Its exit code is kept so the quit can be posted again
        // after cleanup, letting the outer loop end too.
        if (!::GetMessageW(&msg, nullptr, 0, 0)) {
            quit = TRUE;
            quitCode = msg.wParam;
            break;
        }
        if (msg.message == WM_TIMER && msg.wParam == XTP_TID_RIBBON_GROUPS_SCROLL && msg.hwnd == window) {
            OnScroll(button->IsScrollToStart());
            if (first) {
                ::SetTimer(window, XTP_TID_RIBBON_GROUPS_SCROLL, doubleClick / 10, nullptr);
                first = FALSE;
            }
            continue;
        }
        // The release is taken here and not dispatched.
        if (msg.message == WM_LBUTTONUP)
            break;
        // (dispatched as they come: a key pressed meanwhile is not turned into a character)
        ::DispatchMessageW(&msg);
    }
    ::KillTimer(window, XTP_TID_RIBBON_GROUPS_SCROLL);
    if (::GetCapture() == window)
        ::ReleaseCapture();
    button->SetPressed(FALSE);
    // A button hidden while held is left not selected.
    if (!button->IsVisible())
        button->SetSelectionState(xtpNotSelected);
    button->InvalidateOnBar();
    if (quit)
        ::PostQuitMessage(static_cast<int>(quitCode));
}
