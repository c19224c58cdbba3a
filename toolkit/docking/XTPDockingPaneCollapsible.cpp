/*
 * Runs the collapse-to-caption steps for any window deriving from CXTPDockingPaneCollapsible.
 * Collapse turns the mode on, Expand restores full size, and OnCollapseTimer drives two timers:
 * the check timer counts down while pointer and focus stay away, then the animate timer shrinks
 * the window one step per tick. EndCollapsing stops a running shrink and reports it to the owner.
 * The window handle is fetched again after each owner answer, since an answer may close the
 * window.
 */
#include "toolkit/docking/XTPDockingPaneCollapsible.h"

#include "framework/CmdTarget.h"
#include "toolkit/foundation/XTPCmdTargetRef.h"

#include <algorithm>

namespace {

constexpr UINT CollapseCheckPeriod = 100;
constexpr UINT CollapseAnimatePeriod = 16;
constexpr int CollapseStepDuration = 128;    // the shrinking: total ms
constexpr int CollapseStepLength = 16;       // ms per step
constexpr int CollapseChecksAfterCollapse = 6;
constexpr int CollapseChecksAfterExpand = 8;

using CollapseHold = CXTPCmdTargetRef<CCmdTarget>;

} // namespace

void CXTPDockingPaneCollapsible::EndCollapsing()
{
    if (!m_bCollapsing)
        return;
    m_bCollapsing = FALSE;
    if (HWND window = GetCollapsingHwnd())
        ::KillTimer(window, kCollapseTimerAnimate);
    NotifyCollapseAction(kCollapseActionCollapsed);
}

void CXTPDockingPaneCollapsible::Collapse(BOOL keepExpanded)
{
    HWND window = GetCollapsingHwnd();
    if (!window)
        return;
    OnCollapseFromFullSize(TRUE);
    // 128 / 16 gives 8 steps; max keeps at least one step if the step length grows past the
    // duration.
    m_nStepsCount = m_nStep = std::max(1, CollapseStepDuration / CollapseStepLength);
    m_bCollapsed = m_bExpanded = TRUE;
    // The owner did not refuse, so the window goes straight to step 0 without animating.
    if (!keepExpanded && !NotifyCollapseAction(kCollapseActionCollapsing)) {
        m_nStep = 0;
        m_bExpanded = FALSE;
        m_bCollapsing = FALSE;
        SetCollapsedExtent(FALSE);
        // SetCollapsedExtent may destroy the window, so the handle is looked up again.
        if ((window = GetCollapsingHwnd()) != nullptr) {
            ::KillTimer(window, kCollapseTimerAnimate);
            ::KillTimer(window, kCollapseTimerCheck);
        }
        NotifyCollapseAction(kCollapseActionCollapsed);
        return;
    }
    // The window stays full size: 6 checks of 100 ms away must pass before it shrinks.
    EndCollapsing();
    m_nCountdown = CollapseChecksAfterCollapse;
    if ((window = GetCollapsingHwnd()) != nullptr)
        ::SetTimer(window, kCollapseTimerCheck, CollapseCheckPeriod, nullptr);
}

void CXTPDockingPaneCollapsible::Expand()
{
    // Only a fully shrunk window (step 0) in collapse mode expands.
    if (!GetCollapsingHwnd() || !m_bCollapsed || m_nStep != 0)
        return;
    CollapseHold hold(GetCollapsingTarget());
    EndCollapsing();
    if (NotifyCollapseAction(kCollapseActionExpanding) || !GetCollapsingHwnd())
        return;
    m_bExpanded = TRUE;
    m_nStep = m_nStepsCount = std::max(1, CollapseStepDuration / CollapseStepLength);
    SetCollapsedExtent(TRUE);
    // A freshly expanded window waits 8 checks, about 800 ms away, before shrinking.
    m_nCountdown = CollapseChecksAfterExpand;
    if (HWND window = GetCollapsingHwnd())
        ::SetTimer(window, kCollapseTimerCheck, CollapseCheckPeriod, nullptr);
    NotifyCollapseAction(kCollapseActionExpanded);
}

BOOL CXTPDockingPaneCollapsible::OnCollapseTimer(UINT_PTR id)
{
    HWND window = GetCollapsingHwnd();
    if (id == kCollapseTimerCheck) {
        if (!window)
            return TRUE;
        CPoint cursor;
        ::GetCursorPos(&cursor);
        CRect rect;
        ::GetWindowRect(window, &rect);
        // Focus inside, a running shrink, the pointer over the window or a mouse capture skip the
        // tick without counting it.
        if (HasFocusInside() || m_bCollapsing || rect.PtInRect(cursor) || ::GetCapture())
            return TRUE;
        // Ticks away add up: coming back for a moment does not start the wait again.
        if (--m_nCountdown > 0)
            return TRUE;
        CollapseHold hold(GetCollapsingTarget());
        if (NotifyCollapseAction(kCollapseActionCollapsing)) {
            // A refusal restarts the whole wait.
            m_nCountdown = CollapseChecksAfterCollapse;
            return TRUE;
        }
        if ((window = GetCollapsingHwnd()) == nullptr)
            return TRUE;
        if (m_nStep == m_nStepsCount)
            OnCollapseFromFullSize(FALSE);
        // The animate timer replaces the check timer until the shrink ends.
        m_bCollapsing = TRUE;
        ::SetTimer(window, kCollapseTimerAnimate, CollapseAnimatePeriod, nullptr);
        ::KillTimer(window, kCollapseTimerCheck);
        return TRUE;
    }
    if (id == kCollapseTimerAnimate) {
        // From full size, 8 ticks of 16 ms reach step 0; the ninth drives m_nStep to -1, which is
        // reset to 0.
        if (--m_nStep >= 0) {
            SetCollapsedExtent(FALSE);
            return TRUE;
        }
        m_nStep = 0;
        m_bExpanded = FALSE;
        EndCollapsing();
        return TRUE;
    }
    return FALSE;
}
