#pragma once
// CXTPFrameSkinWindowHook: the frame-skin hook that actually skins a top-level window. It watches
// the window's messages through the hook manager and takes over its non-client area: the size of
// the client (WM_NCCALCSIZE), the painting of the frame through the paint manager's frame paint
// manager (WM_NCPAINT, WM_NCACTIVATE, WM_PRINT), hit testing (WM_NCHITTEST) and the caption
// buttons, which it lays out, hot-tracks and runs in a modal press loop of its own; a button
// released over itself posts its WM_SYSCOMMAND. Moving and sizing stay the system's, driven by the
// hit codes answered here.
//
// The window keeps its frame styles: the border width is the one the system gives those styles,
// the caption height the frame paint manager's. Composition (glass) is not used.
//
// User-interface thread of the window only.

#include "toolkit/commandbars/XTPFrameSkinHook.h"
#include "toolkit/foundation/XTPHookManager.h"

class CXTPFrameSkinWindowHook : public CXTPFrameSkinHook, public CXTPHookManagerHookAble {
public:
    // The paint manager (a reference is taken) serves when there are no command bars; both may be
    // null, the toolkit-wide paint manager then draws.
    CXTPFrameSkinWindowHook(CWnd* window, CXTPCommandBars* commandBars, CXTPPaintManager* paintManager = nullptr);
    ~CXTPFrameSkinWindowHook() override;

    // Hooks the window and recomputes its frame; FALSE without a window or a frame paint manager.
    BOOL Install();
    // Unhooks, drops the window region and lets the system draw its frame again.
    void Uninstall();
    BOOL IsInstalled() const { return m_bInstalled; }

    int OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override;

    // Caption buttons for the window's current style and size, right to left.
    void LayoutCaptionButtons();
    // The hit code of a point in window coordinates.
    int HitTestFrame(CPoint point) const;
    // Paints the frame on the window's own context, leaving the client alone.
    void RedrawFrame();
    // The width of the side borders for the window's current styles.
    int CalcBorderWidth() const;
    // The caption button under a point in window coordinates, or -1.
    int CaptionButtonFromPoint(CPoint point) const;

protected:
    int GetFrameCaptionHeight() const override;
    BOOL FrameSkinsStatusBar() const override;
    BOOL StatusBarUsesVisualStyle() const override;
    HRGN CalcFrameRegion(CSize size) const override;

private:
    HWND GetHwnd() const;
    CPoint ScreenToWindow(CPoint point) const;
    void DrawFrameOn(HDC dc, BOOL excludeClient);
    void TrackCaptionButton(int index);
    // Lets the window procedure handle a message that makes the system draw its own caption,
    // with the window briefly marked invisible so that it draws nothing, then paints ours.
    LRESULT CallWithoutSystemCaption(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    BOOL m_bInstalled = FALSE;
    BOOL m_bTracking = FALSE;
    BOOL m_bMouseLeaveTracked = FALSE;
    BOOL m_bHidingCaption = FALSE;    // the visible bit is off only to keep the system from drawing
};
