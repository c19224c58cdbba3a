#pragma once
// Frame paint managers: the non-client area of a window whose frame the frame-skin hook skins.
// CXTPFramePaintManager draws from the skin images and the "Window" section of the process-wide
// resource-image store, skipping every piece whose image is missing; CXTPRibbonSystemFrameTheme
// draws the same parts in system colours, rendering small markup documents for the caption and
// its buttons. Coordinates are relative to the window's top-left corner throughout.
//
// A paint manager owns its frame paint manager (made on first request) and refreshes it with its
// own metrics.

#include "framework/Rect.h"
#include "framework/window/Dc.h"
#include "toolkit/foundation/XTPResourceImage.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <windows.h>

class CWnd;
class CXTPFrameSkinHook;
class CXTPMarkupContext;

// The named image of the process-wide store; null when the store has none.
CXTPResourceImage* GetSharedResourceImage(const wchar_t* name);

class CXTPFramePaintManager {
public:
    explicit CXTPFramePaintManager(CXTPPaintManager* owner);
    CXTPFramePaintManager(const CXTPFramePaintManager&) = delete;
    CXTPFramePaintManager& operator=(const CXTPFramePaintManager&) = delete;

    // ---- virtual operations, in order ---------------------------------------------------------
    virtual ~CXTPFramePaintManager();
    // The window region for a frame of that size; null for a maximized window. The caller owns it.
    virtual HRGN CreateFrameRegion(CXTPFrameSkinHook* hook, CSize size);
    // The whole frame on a context of the window (window coordinates).
    virtual void DrawFrame(CDC* dc, CXTPFrameSkinHook* hook);
    virtual void DrawFrameCaptionButton(CDC* dc, CRect rect, UINT id, BOOL hot, BOOL pressed, BOOL enabled);
    virtual void RefreshMetrics();
    virtual void DrawFrameCaptionText(CDC* dc, CRect rect, CWnd* frame, BOOL active);

    // The caption icon: none for tool windows and windows without a system menu.
    static HICON GetFrameSmallIcon(CWnd* window);
    static HICON GetFrameLargeIcon(CWnd* window);
    // The glyph images' size for a caption button of that width: 23, 17 or 13.
    static int GetCaptionGlyphSize(int buttonWidth);
    // Whether the region and the frame get rounded bottom corners.
    BOOL HasRoundedBottom(CXTPFrameSkinHook* hook) const;

    int GetCaptionHeight() const { return m_nCaptionHeight; }
    CFont* GetCaptionFont() { return &m_fontFrameCaption; }
    CXTPPaintManager* GetOwner() const { return m_pPaintManager; }
    // A border column's colour (0 the outermost, 3 the rest); -1 where the style lacks it.
    COLORREF GetBorderColor(int index, BOOL active) const;
    // The colour a border column is drawn in: where the style lacks it, the system's caption
    // colour, rather than a column left undrawn over whatever the window held.
    COLORREF GetDrawnBorderColor(int index, BOOL active) const;
    // The caption text's colour, the active document part's when title; where the style lacks it,
    // the system's caption text colour.
    COLORREF GetCaptionTextColor(BOOL active, BOOL title) const;

    // ---- members, in declaration order -------------------------------------------------------
    BOOL m_bSkinStatusBar = FALSE;     // the hook reports the frame's status bar for its border pieces
    BOOL m_bRoundedBottom = FALSE;     // rounded bottom corners without a skinned status bar
    CXTPPaintManagerFont m_fontFrameCaption;
    int m_nCaptionHeight = 0;
    COLORREF m_clrActiveBorder[4];     // 0 the outermost column, 3 the rest of the border
    COLORREF m_clrInactiveBorder[4];
    COLORREF m_clrCaptionTextActive = static_cast<COLORREF>(-1);
    COLORREF m_clrCaptionTextInactive = static_cast<COLORREF>(-1);
    COLORREF m_clrCaptionTextActiveTitle = static_cast<COLORREF>(-1);    // the document part of the title
    CXTPPaintManager* m_pPaintManager;    // not owned: the owning theme
    int m_nFlatFrame = 0;

protected:
    // The border columns and bottom rows (steps shared with the system-colour theme).
    void DrawBorders(CDC* dc, CXTPFrameSkinHook* hook, CSize size, BOOL flat);
    // Icon, caption buttons and caption text on the caption context.
    void DrawCaptionContent(CDC* dc, CXTPFrameSkinHook* hook, CSize size);
};

class CXTPRibbonSystemFrameTheme : public CXTPFramePaintManager {
public:
    explicit CXTPRibbonSystemFrameTheme(CXTPPaintManager* owner);
    ~CXTPRibbonSystemFrameTheme() override;

    void DrawFrame(CDC* dc, CXTPFrameSkinHook* hook) override;
    void DrawFrameCaptionButton(CDC* dc, CRect rect, UINT id, BOOL hot, BOOL pressed, BOOL enabled) override;
    void RefreshMetrics() override;

    // Parses the text anew and renders it over the rectangle.
    void RenderMarkupString(CDC* dc, CRect rect, const wchar_t* markup);
    // The glyph's side for a caption button of that width: 11 from 21 pixels on, else 9.
    static int GetCaptionGlyphSize(int buttonWidth) { return buttonWidth >= 21 ? 11 : 9; }

private:
    CXTPMarkupContext* m_pMarkupContext;    // one reference
};
