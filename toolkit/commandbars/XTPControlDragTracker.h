#pragma once
// CXTPControlDragTracker: the customize drag of the command bars of one site. In customize mode a
// control pressed on a bar is dragged with DoDragDrop: a modal loop of its own (not OLE's) holds
// the mouse capture, finds the registered bar under the pointer, lets it show where the control
// would land and, on release, drops a copy there. Ctrl switches between moving and copying;
// Esc, the right button, a lost capture or WM_QUIT cancel.
//
// It also links the bars to an open customize dialog. Everything runs on the user-interface
// thread of the bars.

#include "framework/Array.h"
#include "framework/Rect.h"

class CWnd;
class CXTPCommandBar;
class CXTPCommandBars;
class CXTPControl;
class CXTPPopupBar;

// Results of a customize drag and drop effects of the drop targets.
enum XTPCustomizeDropEffect : int {
    xtpDropNone = 0,        // no drop: dragged off every bar
    xtpDropCopy = 1,
    xtpDropMove = 2,
    xtpDropCancelled = 5,   // cancelled, or dropped on itself
};

// The cursors of the drag.
constexpr UINT XTP_IDC_COMMANDBARS_DRAGCOPY = 9105;
constexpr UINT XTP_IDC_COMMANDBARS_DRAGMOVE = 9106;
constexpr UINT XTP_IDC_COMMANDBARS_DRAGDELETE = 9107;

class CXTPControlDragTracker {
public:
    explicit CXTPControlDragTracker(CXTPCommandBars* commandBars) : m_pCommandBars(commandBars) {}
    CXTPControlDragTracker(const CXTPControlDragTracker&) = delete;
    CXTPControlDragTracker& operator=(const CXTPControlDragTracker&) = delete;
    ~CXTPControlDragTracker();

    // Every bar registers at creation and unregisters when destroyed.
    void Register(CXTPCommandBar* bar);
    void Unregister(CXTPCommandBar* bar);
    int GetRegisteredCount() const { return static_cast<int>(m_arrBars.GetSize()); }

    // The open customize dialog (null when none); the dialog registers itself while it is open,
    // with the popup its context menu shows (a reference is held; null: it has none).
    void SetCustomizeDialog(CWnd* dialog, CXTPPopupBar* contextMenu = nullptr);
    CWnd* GetCustomizeDialog() const { return m_pCustomizeDialog; }
    CXTPPopupBar* GetCustomizeContextMenu() const { return m_pCustomizeContextMenu; }
    // A right click on a bar in customize mode: the open customize dialog's context menu at the
    // screen point, run nested (the customize mode's own state stays) and right-aligned when
    // the command bars lay out right to left; its commands go to the dialog. FALSE when not in
    // customize mode, without a dialog or without a menu.
    BOOL ShowContextMenu(CPoint screen);
    // The window that holds the capture during a drag; null: the command bars' site.
    void SetCaptureWindow(CWnd* window) { m_pCaptureWindow = window; }

    // Runs the drag of the control from the pointer's place. Answers xtpDropCopy or xtpDropMove
    // after a drop on a bar, xtpDropNone when released outside every bar, xtpDropCancelled when
    // cancelled (also when the pointer never left the drag threshold around the start: a click
    // selects, it does not drag). 0 without command bars or capture window.
    int DoDragDrop(CXTPControl* control, BOOL copyOnly = FALSE);
    BOOL IsDragging() const { return m_pDragged != nullptr; }
    CXTPCommandBar* GetTarget() const { return m_pTarget; }
    BOOL IsMoving() const { return m_bMove && !m_bCopyOnly; }

    // The cursor of the drag state: no target, moving, copying (loaded on first use).
    HCURSOR GetDragCursor(UINT id);

private:
    int TrackLoop();
    void OnDragOver(CPoint screen);
    void UpdateCursor();

    CXTPControl* m_pDragged = nullptr;       // reference held during a drag
    BOOL m_bMove = TRUE;
    BOOL m_bCopyOnly = FALSE;
    CXTPCommandBar* m_pTarget = nullptr;     // not owned
    CWnd* m_pCaptureWindow = nullptr;        // not owned
    HWND m_hwndCapture = nullptr;            // the capture window of the running drag
    CPtrArray m_arrBars;                     // CXTPCommandBar*, not owned
    CPoint m_ptStart;                        // screen
    BOOL m_bDragStarted = FALSE;             // the pointer left the drag threshold
    CXTPCommandBars* m_pCommandBars;         // not owned: the owner
    CWnd* m_pCustomizeDialog = nullptr;      // not owned
    CXTPPopupBar* m_pCustomizeContextMenu = nullptr;   // reference held
    HCURSOR m_hCursorDelete = nullptr;       // shared resources: never destroyed
    HCURSOR m_hCursorMove = nullptr;
    HCURSOR m_hCursorCopy = nullptr;
};
