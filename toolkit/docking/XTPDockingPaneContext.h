#pragma once
// The drag context: the modal mouse (or keyboard) loop that moves a pane, a tab group or a
// floating window's content. It follows the pointer with a ghost rectangle, finds where the
// object would go (docked at a side of a tab group or of the frame, attached as tabs, in a side
// panel, or floating), previews that place and makes the move when the button is released. The
// preview is an inverted frame drawn on the desktop, or translucent windows, optionally with
// docking stickers.
#include "toolkit/docking/XTPDockingPaneBase.h"
#include "toolkit/docking/XTPDockingPaneContextStickerWnd.h"
#include "toolkit/foundation/XTPCmdTargetRef.h"
#include "framework/window/Wnd.h"

#include <functional>
#include <memory>

class CXTPDockingPaneManager;
class CXTPMonitorApi;

// A translucent window of the alpha preview: its client area in COLOR_HIGHLIGHT.
class CXTPDockingPaneContextAlphaWnd : public CWnd {
public:
    // Makes the layered popup owned by owner when it does not exist yet; FALSE on failure.
    BOOL CreateAlpha(HWND owner, const CRect& rect, BOOL (WINAPI* setLayered)(HWND, COLORREF, BYTE, DWORD));

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CXTPDockingPaneContext {
public:
    CXTPDockingPaneContext();
    CXTPDockingPaneContext(const CXTPDockingPaneContext&) = delete;
    CXTPDockingPaneContext& operator=(const CXTPDockingPaneContext&) = delete;
    virtual ~CXTPDockingPaneContext();

    // Drags object (a pane, a tab group or a floating window's top container) from the screen
    // point; (-1, -1) starts a keyboard drag. Returns when the drag is over.
    virtual void Drag(CXTPDockingPaneBase* object, CPoint point);
    // While a floating window is resized (edge as in WM_SIZING): the moving edges snap to the
    // frame and to the other floating windows. Only with sticky floating frames.
    virtual void SnapSizingRect(CWnd* floatingFrame, int sizingEdge, LPRECT rect);
    virtual void Track();
    virtual void Move(CPoint point);
    virtual void InitLoop();
    virtual void EndLoop();
    virtual void UpdatePreview(BOOL remove);
    virtual void FindTarget(CPoint point);
    virtual void SnapRect(CRect& rect);

    // Asks the owner (actions 4 and 6) for every pane of the dragged object; FALSE when one refused.
    BOOL CanDock(CXTPDockingPaneBase* target, XTPDockingPaneDirection direction);
    BOOL CanAttach(CXTPDockingPaneBase* target);

    void StartDrag(CXTPDockingPaneBase* object, CPoint point, CRect rect);
    // Moves the rectangle (whole) onto window's edges where they are within the snap distance.
    void SnapToWindow(CRect& rect, const CRect& window) const;
    // The work areas come from monitors (null: the process-wide helper); tests inject entries.
    void SetMonitorApi(const CXTPMonitorApi* monitors) { m_pMonitorApi = monitors; }
    const CXTPMonitorApi& GetMonitors() const;
    BOOL IsDragging() const { return m_bDragging; }

    // ---- State of the drag, for the preview's observers and tests ----
    struct State {
        CRect dragRect;          // the ghost (screen)
        CRect targetRect;        // where the object would go at the target
        CRect lastRect;          // what the preview shows now (empty: nothing)
        CXTPDockingPaneBase* target = nullptr;
        int direction = -1;
        BOOL attach = FALSE;
        BOOL sideTarget = FALSE;
        BOOL canFloat = TRUE;
        BOOL canDock = TRUE;
        BOOL moved = FALSE;
        BOOL keyboard = FALSE;
        BOOL alpha = FALSE;
        BOOL stickers = FALSE;
        BOOL screenDCHeld = FALSE;    // the desktop is locked and its DC taken for the XOR frame
    };
    State GetState() const;
    // Called at the end of every Move (tests look at the ghost that Wine may not show).
    std::function<void(const CXTPDockingPaneContext&)> m_fnMoved;
    CXTPDockingPaneContextAlphaWnd& GetPreviewWnd() { return m_wndContext; }
    CXTPDockingPaneContextAlphaWnd& GetTabPreviewWnd() { return m_wndAttachedTab; }
    CXTPDockingPaneContextStickers& GetStickers() { return m_stickers; }

    CXTPDockingPaneManager* m_pManager = nullptr;    // not owned: set by the manager

protected:
    // Edge test of rect for the point: the nearest side within reach becomes the target.
    BOOL FindEdgeTarget(CRect rect, CPoint point, CXTPDockingPaneBase* target, BOOL inside);
    // Side-panel test of the ghost against the client area's edges.
    BOOL FindSideTarget(CXTPDockingPaneBase* client, const CRect& dragRect);
    void ApplyStickerHit(CPoint point);
    void Drop();
    CXTPDockingPaneBaseList PanesOfObject() const;
    BOOL IsPartOfObject(CXTPDockingPaneBase* node) const;
    BOOL IsInLayout(CXTPDockingPaneBase* node) const;
    CWnd* GetSite() const;
    CRect WorkAreaOf(const CRect& rect) const;
    void TakeScreenDC();
    void ReleaseScreenDC();
    void DrawXorFrame(const CRect& rect, BOOL attach, BOOL remove);
    void UpdateAlphaPreview(const CRect& rect);
    void MoveFloatingContent();
    void FloatAtOnce();
    void NotifyPanes(int action, CXTPDockingPaneBase* target, int direction);
    // Asks the owner about action for every pane of the dragged object; TRUE when none refused.
    // The owner may close panes, apply another layout or end the manager (and this context with
    // it) while it answers: FALSE then too, with m_bObjectGone set when the dragged object left
    // the arrangement. A caller holding m_pAlive checks it before touching anything of this.
    BOOL AskOwner(int action, CXTPDockingPaneBase* target, int direction);
    // Ends a drag whose context the owner ended meanwhile: lets go of the site's capture only.
    static void Abandon(HWND siteWnd);

    CXTPDockingPaneContextAlphaWnd m_wndContext;
    CXTPDockingPaneContextAlphaWnd m_wndAttachedTab;
    BOOL(WINAPI* m_pfnSetLayeredWindowAttributes)(HWND, COLORREF, BYTE, DWORD) = nullptr;
    BOOL m_bUseDockingStickers = FALSE;
    BOOL m_bUseAlphaContext = FALSE;
    CRect m_rcSticker;
    CXTPDockingPaneBase* m_pStickerPane = nullptr;    // not owned
    CXTPDockingPaneContextStickers m_stickers;
    CPoint m_ptLast;
    CPoint m_ptStart;
    BOOL m_bMoved = FALSE;        // the drag went past its threshold (a point of its own)
    CRect m_rectDragFrame;
    CRect m_rectDragFrameScreen;    // moved by the pointer, before snapping
    CXTPCmdTargetRef<CCmdTarget> m_holdObject;    // keeps the dragged object alive for the drop
    // False once this context is destroyed: the drag's loop dispatches messages, and a close of
    // the frame among them ends the pane manager and this context with it.
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
    // An owner's answer took the dragged object out of the arrangement: the drag ends, dropping
    // nothing.
    BOOL m_bObjectGone = FALSE;
    CXTPCmdTargetRef<CCmdTarget> m_holdTarget;
    CXTPDockingPaneBase* m_pPane = nullptr;       // not owned: the dragged object
    BOOL m_bKeyboard = FALSE;
    BOOL m_bCtrl = FALSE;          // Ctrl held: docking suppressed
    BOOL m_bScreenDCReleased = FALSE;
    CXTPDockingPaneBase* m_pContainer = nullptr;  // not owned: the target
    CRect m_rectContainer;
    BOOL m_bLastAttach = FALSE;
    BOOL m_bAttach = FALSE;
    BOOL m_bSideDock = FALSE;
    BOOL m_bFloatable = TRUE;
    BOOL m_bDockable = TRUE;
    CRect m_rectLast;
    int m_containDirection = -1;
    HDC m_hScreenDC = nullptr;
    BOOL m_bLocked = FALSE;        // LockWindowUpdate on the desktop succeeded
    BOOL m_bDragging = FALSE;
    const CXTPMonitorApi* m_pMonitorApi = nullptr;    // not owned
};
