#pragma once

#include "framework/Rect.h"

#include <windows.h>

class CCmdTarget;

// Collapse to the caption, which floating windows and side panels share: in collapse mode the
// window shows only its caption until the pointer comes over it; it then expands at once, and
// shrinks back in steps once the pointer and the focus have stayed away for a while. The owner is
// asked before each change (actions 10–13) and may refuse it. The window itself says how large a
// step makes it (SetCollapsedExtent) and where the focus is.
class CXTPDockingPaneCollapsible {
public:
    // Turns collapse mode on. keepExpanded leaves the window at full size for now (it shrinks
    // after the usual wait); otherwise it shrinks at once unless the owner refuses.
    void Collapse(BOOL keepExpanded);
    // Shows a collapsed window at full size, when the owner agrees.
    void Expand();
    BOOL IsCollapsed() const { return m_bCollapsed; }
    BOOL IsExpanded() const { return m_bExpanded; }

    int m_nStepsCount = 1;
    int m_nStep = 0;               // steps * current size / full size
    int m_nCountdown = 0;          // checks left before the window shrinks
    BOOL m_bCollapsed = FALSE;     // collapse mode on
    BOOL m_bExpanded = FALSE;      // in collapse mode, shown full size
    BOOL m_bCollapsing = FALSE;    // the shrinking animation runs

    static constexpr UINT_PTR kCollapseTimerCheck = 1;      // 100 ms: the pointer stayed away long enough?
    static constexpr UINT_PTR kCollapseTimerAnimate = 3;    // 16 ms: one step of the shrinking
    static constexpr int kCollapseActionCollapsing = 10;
    static constexpr int kCollapseActionCollapsed = 11;
    static constexpr int kCollapseActionExpanding = 12;
    static constexpr int kCollapseActionExpanded = 13;

protected:
    virtual ~CXTPDockingPaneCollapsible() = default;

    // The collapsing window (null once it is gone) and the object kept alive while the owner is
    // asked, since an answer may close the window.
    virtual HWND GetCollapsingHwnd() const = 0;
    virtual CCmdTarget* GetCollapsingTarget() = 0;
    // TRUE when the owner refused action for one of the panes inside.
    virtual BOOL NotifyCollapseAction(int action) = 0;
    // Sizes the window for m_nStep of m_nStepsCount (never below its caption).
    virtual void SetCollapsedExtent(BOOL activate) = 0;
    virtual BOOL HasFocusInside() const = 0;
    // Called when the window is about to leave its full size: on entering collapse mode, and when
    // the shrinking starts from full size.
    virtual void OnCollapseFromFullSize(BOOL enteringCollapseMode) { (void)enteringCollapseMode; }

    // Handles the two collapse timers; FALSE for any other timer.
    BOOL OnCollapseTimer(UINT_PTR id);
    // Ends a running shrink where it is, telling the owner it collapsed.
    void EndCollapsing();
};
