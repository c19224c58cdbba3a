#pragma once
// Collapse to the caption, which floating windows and side panels share: in collapse mode the
// window shows only its caption until the pointer comes over it; it then expands at once, and
// shrinks back in steps once the pointer and the focus have stayed away for a while. The owner is
// asked before each change (actions 10–13) and may refuse it.
//
// Each window keeps its own collapse state and its own Collapse and Expand; the steps themselves
// are written once here, for a window class that has, as plain members: the state fields
// m_nStepsCount, m_nStep, m_nCountdown, m_bCollapsed, m_bExpanded and m_bCollapsing;
// NotifyActionForPanes (action) (TRUE when the owner refused); HasFocusInside (); SizeForStep
// (activate), which sizes the window for m_nStep of m_nStepsCount (never below its caption); and
// OnCollapseFromFullSize (entering collapse mode), called when the window is about to leave its
// full size: on entering collapse mode, and when the shrinking starts from full size.

#include "framework/CmdTarget.h"
#include "framework/Rect.h"
#include "toolkit/foundation/XTPCmdTargetRef.h"

#include <windows.h>

#include <algorithm>

namespace dockingcollapse {

constexpr UINT_PTR kTimerCheck = 1;      // 100 ms: the pointer stayed away long enough?
constexpr UINT_PTR kTimerAnimate = 3;    // 16 ms: one step of the shrinking
constexpr int kActionCollapsing = 10;
constexpr int kActionCollapsed = 11;
constexpr int kActionExpanding = 12;
constexpr int kActionExpanded = 13;

constexpr UINT kCheckPeriod = 100;
constexpr UINT kAnimatePeriod = 16;
constexpr int kStepDuration = 128;    // the shrinking: total ms
constexpr int kStepLength = 16;       // ms per step
constexpr int kChecksAfterCollapse = 6;
constexpr int kChecksAfterExpand = 8;

// The number of steps of the shrinking.
constexpr int StepCount()
{
    return std::max(1, kStepDuration / kStepLength);
}

template <class Window>
struct Steps {
    // Ends a running shrink where it is, telling the owner it collapsed.
    static void EndCollapsing(Window& w)
    {
        if (!w.m_bCollapsing)
            return;
        w.m_bCollapsing = FALSE;
        if (w.m_hWnd)
            ::KillTimer(w.m_hWnd, kTimerAnimate);
        w.NotifyActionForPanes(kActionCollapsed);
    }

    // Turns collapse mode on. keepExpanded leaves the window at full size for now (it shrinks
    // after the usual wait); otherwise it shrinks at once unless the owner refuses.
    static void Collapse(Window& w, BOOL keepExpanded)
    {
        if (!w.m_hWnd)
            return;
        // (an answer may close the window or release it with its layout)
        CXTPCmdTargetRef<CCmdTarget> hold(&w);
        w.OnCollapseFromFullSize(TRUE);
        w.m_nStepsCount = w.m_nStep = StepCount();
        w.m_bCollapsed = w.m_bExpanded = TRUE;
        if (!keepExpanded && !w.NotifyActionForPanes(kActionCollapsing)) {
            if (!w.m_hWnd)
                return;
            w.m_nStep = 0;
            w.m_bExpanded = FALSE;
            w.m_bCollapsing = FALSE;
            w.SizeForStep(FALSE);
            if (w.m_hWnd) {
                ::KillTimer(w.m_hWnd, kTimerAnimate);
                ::KillTimer(w.m_hWnd, kTimerCheck);
            }
            w.NotifyActionForPanes(kActionCollapsed);
            return;
        }
        EndCollapsing(w);
        w.m_nCountdown = kChecksAfterCollapse;
        if (w.m_hWnd)
            ::SetTimer(w.m_hWnd, kTimerCheck, kCheckPeriod, nullptr);
    }

    // Shows a collapsed window at full size, when the owner agrees.
    static void Expand(Window& w)
    {
        if (!w.m_hWnd || !w.m_bCollapsed || w.m_nStep != 0)
            return;
        // (an answer may close the window)
        CXTPCmdTargetRef<CCmdTarget> hold(&w);
        EndCollapsing(w);
        if (w.NotifyActionForPanes(kActionExpanding) || !w.m_hWnd)
            return;
        w.m_bExpanded = TRUE;
        w.m_nStep = w.m_nStepsCount = StepCount();
        w.SizeForStep(TRUE);
        w.m_nCountdown = kChecksAfterExpand;
        if (w.m_hWnd)
            ::SetTimer(w.m_hWnd, kTimerCheck, kCheckPeriod, nullptr);
        w.NotifyActionForPanes(kActionExpanded);
    }

    // Handles the two collapse timers; FALSE for any other timer.
    static BOOL OnTimer(Window& w, UINT_PTR id)
    {
        if (id == kTimerCheck) {
            if (!w.m_hWnd)
                return TRUE;
            CPoint cursor;
            ::GetCursorPos(&cursor);
            CRect rect;
            ::GetWindowRect(w.m_hWnd, &rect);
            if (w.HasFocusInside() || w.m_bCollapsing || rect.PtInRect(cursor) || ::GetCapture())
                return TRUE;
            // Ticks away add up: coming back for a moment does not start the wait again.
            if (--w.m_nCountdown > 0)
                return TRUE;
            CXTPCmdTargetRef<CCmdTarget> hold(&w);
            if (w.NotifyActionForPanes(kActionCollapsing)) {
                w.m_nCountdown = kChecksAfterCollapse;
                return TRUE;
            }
            if (!w.m_hWnd)
                return TRUE;
            if (w.m_nStep == w.m_nStepsCount)
                w.OnCollapseFromFullSize(FALSE);
            w.m_bCollapsing = TRUE;
            ::SetTimer(w.m_hWnd, kTimerAnimate, kAnimatePeriod, nullptr);
            ::KillTimer(w.m_hWnd, kTimerCheck);
            return TRUE;
        }
        if (id == kTimerAnimate) {
            // (each step lays the window out, and its panes ask the owner for their windows)
            CXTPCmdTargetRef<CCmdTarget> hold(&w);
            if (--w.m_nStep >= 0) {
                // (each step resizes the window, which the owner hears of: an answer that
                // applies another layout ends the window in the middle of the step)
                CXTPCmdTargetRef<CCmdTarget> hold(&w);
                w.SizeForStep(FALSE);
                return TRUE;
            }
            w.m_nStep = 0;
            w.m_bExpanded = FALSE;
            EndCollapsing(w);
            return TRUE;
        }
        return FALSE;
    }
};

}    // namespace dockingcollapse
