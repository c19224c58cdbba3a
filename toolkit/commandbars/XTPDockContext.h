#pragma once
// CXTPDockContext: the modal mouse loops of one toolbar (owned by it). A drag moves the bar
// between the dock bars of its frame and floating; a resize changes a floating bar's shape; a
// double click toggles between docked and floating. The context remembers where the bar was last
// docked and where it last floated, so that each toggle returns it to its old place.

#include "framework/Rect.h"

#include <windows.h>

class CXTPToolBar;
class CXTPCommandBars;

// The modes of the running loop: moving, or a sizing hit code (HTLEFT 10 ... HTBOTTOMRIGHT 17).
constexpr int XTP_DOCKCONTEXT_MOVE = 1;
// A floating bar keeps at least this much of itself on the work area.
constexpr int XTP_KEEP_ON_WORKAREA = 10;

class CXTPDockContext {
public:
    explicit CXTPDockContext(CXTPToolBar* bar);
    virtual ~CXTPDockContext();
    CXTPDockContext(const CXTPDockContext&) = delete;
    CXTPDockContext& operator=(const CXTPDockContext&) = delete;

    // ---- virtual slots, in order ----
    // The drag loop from the screen point.
    virtual void StartDrag(CPoint point);
    // The resize loop of a floating bar by the sizing hit code.
    virtual void StartResize(int hitTest, CPoint point);
    // Docked to floating (with the options' DblClickFloat) or back; FALSE when not allowed.
    virtual BOOL ToggleDocking();
    // Runs the loop in the current mode until the button is released, the capture lost or Esc.
    virtual BOOL Track();

    // Moves rect so that it keeps XTP_KEEP_ON_WORKAREA pixels on the work area.
    static void KeepOnWorkArea(CRect& rect, const CRect& workArea);
    // The work area of the monitor at the screen point.
    static CRect WorkAreaAt(CPoint point);
    // Moves rect (keeping its size) so that the point lies inside it.
    static void ClampPointIntoRect(CRect& rect, CPoint point);

    CXTPToolBar* GetToolBar() const { return m_pBar; }
    int GetMode() const { return m_nMode; }
    int GetRememberedDockSide() const { return m_uMRUDockPosition; }
    void SetRememberedDockSide(int side) { m_uMRUDockPosition = side; }
    CRect GetRememberedDockRect() const { return m_rectMRUDockPos; }
    void SetRememberedDockRect(const CRect& rect) { m_rectMRUDockPos = rect; }
    CPoint GetRememberedFloatPos() const { return m_ptMRUFloatPos; }
    void SetRememberedFloatPos(CPoint point) { m_ptMRUFloatPos = point; }

protected:
    void OnMove(CPoint point);
    void OnResizeToolBar(CPoint point);
    void OnResizeDialogBar(CPoint point);
    CXTPCommandBars* GetCommandBars() const;

    CXTPToolBar* m_pBar;              // not owned: the owner
    int m_nMode = 0;
    CPoint m_ptLast;
    int m_uMRUDockPosition = 0;       // 0 top ... 3 right
    CRect m_rectMRUDockPos;           // dock bar client coordinates; empty when docked at the end
    CPoint m_ptMRUFloatPos;           // (0, 0): none yet
    CRect m_rectDragDock;
    CRect m_rectTracking;
};
