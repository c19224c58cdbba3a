#pragma once
// CXTPFrameSkinHook: what a skinned frame needs of the window it skins. The frame paint manager and
// the ribbon ask it for the caption height, the status-bar height and the frame region, and the
// hook keeps the window region and the glass margin in step with the frame's size.
//
// Installing the hook, its message hook and the painting of the non-client area belong to whoever
// skins the frame (the frame paint manager, the ribbon): they derive from this class and answer the
// frame-paint-manager questions below, whose answers here mean "no frame paint manager". The ribbon
// questions are answered by the bar that paints the caption (SetRibbonBar: the ribbon registers
// itself when it is given the hook); without one no ribbon paints the caption. This program
// installs no hook.

#include "framework/Rect.h"

#include <windows.h>

#include <vector>

class CDC;
class CWnd;
class CXTPCommandBar;
class CXTPCommandBars;
class CXTPFramePaintManager;
class CXTPPaintManager;

// One caption button of a skinned frame, in window coordinates.
struct XTP_FRAME_CAPTION_BUTTON {
    CRect rect;
    UINT nId = 0;    // SC_CLOSE, SC_MAXIMIZE, SC_RESTORE or SC_MINIMIZE
    BOOL bHot = FALSE;
    BOOL bPressed = FALSE;
    BOOL bEnabled = TRUE;
    BOOL bVisible = TRUE;
};

class CXTPFrameSkinHook {
public:
    // The hook skins the window for the command bars (either may be null).
    CXTPFrameSkinHook(CWnd* window, CXTPCommandBars* commandBars);
    CXTPFrameSkinHook(const CXTPFrameSkinHook&) = delete;
    CXTPFrameSkinHook& operator=(const CXTPFrameSkinHook&) = delete;
    virtual ~CXTPFrameSkinHook();

    CWnd* GetSkinnedWindow() const { return m_pWindow; }
    CXTPCommandBars* GetCommandBars() const { return m_pCommandBars; }

    // The window's style (or its extended style); 0 without a window.
    DWORD GetStyle(BOOL extended = FALSE) const;
    // The command bars' paint manager, else the hook's own.
    CXTPPaintManager* GetPaintManager() const;
    // Takes a reference to the paint manager used when there are no command bars.
    void SetPaintManager(CXTPPaintManager* paintManager);
    CXTPFramePaintManager* GetFramePaintManager() const;

    BOOL IsMaximizedMdiChild() const;
    // FALSE while a visible ribbon at the top paints the caption, unless the frame is a minimized
    // child window.
    BOOL IsCaptionStandard() const;
    void DrawCaptionByRibbon(CDC* dc);
    // Marks an update pending and asks the frame for an idle update.
    void PostIdleUpdate();
    int GetCaptionHeight() const;
    // TRUE with the height of the frame's visible status bar when the frame paint manager skins it
    // and draws status bars with the visual style.
    BOOL GetStatusBarHeight(int& height) const;
    void ExtendFrameIntoClient();
    // Frame change without moving: the region and sizes are computed again.
    void RecalcFrame();
    void SetFrameRegion(int width, int height, BOOL force);
    void UpdateFrameRegion(BOOL force = FALSE);

    int GetFrameBorder() const { return m_nFrameBorder; }
    BOOL IsDwmEnabled() const { return m_bDwmEnabled; }
    void SetDwmEnabled(BOOL enabled) { m_bDwmEnabled = enabled; }
    BOOL IsUpdatePending() const { return m_bPendingUpdate; }
    void SetExtendGlassOverTopDockBar(BOOL extend) { m_bExtendGlassOverTopDockBar = extend; }
    CSize GetLastFrameSize() const { return m_szFrameRegion; }

    // Skinning is on when both are set (the command bars' IsFrameHookActive).
    BOOL IsSkinEnabled() const { return m_bSkinEnabled; }
    BOOL IsActive() const { return m_bActive; }
    void SetSkinEnabled(BOOL enabled) { m_bSkinEnabled = enabled; }
    void SetActive(BOOL active) { m_bActive = active; }

    // The bar that paints the frame's caption (a ribbon), or null. Not owned: the bar clears it
    // before it lets go of the hook or goes away.
    void SetRibbonBar(CXTPCommandBar* bar) { m_pRibbonBar = bar; }
    CXTPCommandBar* GetRibbonBar() const { return m_pRibbonBar; }

    // The caption buttons the frame paint manager draws; whoever skins the frame lays them out.
    std::vector<XTP_FRAME_CAPTION_BUTTON>& GetCaptionButtons() { return m_arrButtons; }
    const std::vector<XTP_FRAME_CAPTION_BUTTON>& GetCaptionButtons() const { return m_arrButtons; }

    // The border margins of the skinned frame (left, top, right, bottom), which whoever sizes the
    // frame's non-client area keeps here; none until then.
    CRect GetBorders() const { return m_rcBorders; }
    void SetBorders(const CRect& borders) { m_rcBorders = borders; }

protected:
    // ---- the ribbon that paints the caption (the registered bar's answers) ----
    // A ribbon that is visible, shows its caption and sits at the top.
    virtual BOOL HasCaptionRibbon() const;
    virtual BOOL HasRibbon() const;
    virtual int GetRibbonCaptionHeight() const;
    virtual int GetRibbonTabsHeight() const;
    // The ribbon draws the caption on the frame window's context (window coordinates).
    virtual void DrawRibbonCaption(CDC* dc);
    virtual void RedrawRibbon();

    // ---- the frame paint manager's answers (none here: the system's caption, no region) ----
    virtual int GetFrameCaptionHeight() const;
    virtual BOOL FrameSkinsStatusBar() const { return FALSE; }
    virtual BOOL FrameUsesGlassCaption() const { return FALSE; }
    virtual BOOL StatusBarUsesVisualStyle() const { return FALSE; }
    // The window region for a frame of that size; null for none. The caller owns the region.
    virtual HRGN CalcFrameRegion(CSize size) const
    {
        (void)size;
        return nullptr;
    }

private:
    CWnd* m_pWindow;                       // not owned: the skinned frame
    CXTPCommandBar* m_pRibbonBar = nullptr; // not owned: the ribbon that paints the caption
    CXTPCommandBars* m_pCommandBars;       // not owned
    CXTPPaintManager* m_pPaintManager = nullptr; // reference held
    CSize m_szFrameRegion;                 // the size the region was made for
    BOOL m_bPendingUpdate = FALSE;
    BOOL m_bBusy = FALSE;                  // SetFrameRegion runs again from the window's messages
    int m_nFrameBorder = 0;
    BOOL m_bDwmEnabled = FALSE;
    BOOL m_bExtendGlassOverTopDockBar = FALSE;
    BOOL m_bSkinEnabled = TRUE;
    BOOL m_bActive = TRUE;
    std::vector<XTP_FRAME_CAPTION_BUTTON> m_arrButtons;
    CRect m_rcBorders{0, 0, 0, 0};
};

// The hook's caption button with that command id, or null (also for a null hook).
XTP_FRAME_CAPTION_BUTTON* FindCaptionButton(CXTPFrameSkinHook* hook, UINT id);
// Where a skinned frame's caption text goes: the hook window's client rectangle inset by the
// hook's border margins, and 18 pixels more on the right when the hook has a close button
// (SC_CLOSE). Empty for a null hook; a hook without a window starts from an empty client area.
CRect GetFrameCaptionTextRect(CXTPFrameSkinHook* hook);
