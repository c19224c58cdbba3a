#pragma once
// The colours, metrics, cursors and fonts that the stand-alone controls share (caption, list
// box, splitter window), made once on first use. Every cursor is loaded on its own: one that is
// missing (a resource module without it) does not leave the others unloaded. The fonts are made in
// a fixed order and the first that GDI refuses ends the sequence: the fonts made before it stay,
// the rest stay empty.

#include "framework/window/Gdi.h"

#include <windows.h>
#include <functional>
#include <commctrl.h>

class CXTPAuxData {
public:
    CXTPAuxData();
    CXTPAuxData(const CXTPAuxData&) = delete;
    CXTPAuxData& operator=(const CXTPAuxData&) = delete;
    virtual ~CXTPAuxData();

    void UpdateAuxColors();
    void UpdateAuxMetrics();
    // FALSE when any cursor is missing (the others are still loaded).
    BOOL LoadAuxCursors();
    // Order: normal, bold, underlined, vertical, vertical bold, icon title, icon title bold,
    // status, small caption, symbol. FALSE at the first font that cannot be made.
    BOOL UpdateFonts();
    void DeleteFonts();
    static BOOL CreateFontFrom(const LOGFONTW& logFont, CFont& font, int weight = -1, BYTE underline = 0xFF,
                               int orientation = -1, int escapement = -1);

    // System colours through the colour manager.
    COLORREF clr3DFace, clr3DShadow, clr3DDkShadow, clr3DHilight, clr3DLight, clrBtnText, clrGrayText,
        clrHighlight, clrHighlightText, clrMenu, clrMenuText, clrWindow, clrWindowFrame, clrWindowText,
        clrActiveCaption, clrInActiveCaption, clrGradActiveCapt, clrGradInActiveCapt, clrActiveCaptText,
        clrInactiveCaptText;
    // Toolkit colours 30 to 49.
    COLORREF clrXP[20];

    HCURSOR hcurDragCopy = nullptr;      // 9308
    HCURSOR hcurDragMove = nullptr;      // 9309
    HCURSOR hcurDragNone = nullptr;      // 9310
    HCURSOR hcurHand = nullptr;          // IDC_HAND, else 9973
    HCURSOR hcurHSplitBar = nullptr;     // 9970: bars between columns
    HCURSOR hcurVSplitBar = nullptr;     // 9971: bars between rows
    HCURSOR hcurMove = nullptr;          // IDC_SIZEALL

    int cxSmIcon = 0, cySmIcon = 0, cxSize = 18, cySize = 18, cxHThumb = 0, cyVThumb = 0, cyMenuItem = 0;

    CFont font, fontBold, fontULine, fontVert, fontVertBold, fontIconTitle, fontIconTitleBold, fontMarlett,
        fontStatus, fontSmCaption;

    BOOL bWin95 = FALSE, bWin98 = FALSE, bWinNT4 = FALSE, bWin2K = FALSE, bWinXP = FALSE;
    DWORD nComCtlVersion = 0x40000;

    // The base face of the vertical fonts after the last UpdateFonts ("Arial" unless the menu
    // font is Tahoma or Arial is missing).
    const wchar_t* GetVerticalFace() const { return m_verticalFace; }

    // What reads a resource cursor (the resource manager when empty) and what makes one of the
    // shared fonts (CreateFontFrom when empty): a test plays a module without some cursors, or a
    // GDI that refuses a font, by setting one before LoadAuxCursors or UpdateFonts.
    std::function<HCURSOR(UINT id)> m_cursorReader;
    std::function<BOOL(const LOGFONTW& logFont, CFont& font, int weight, BYTE underline, int orientation,
                       int escapement)>
        m_fontMaker;

protected:
    HCURSOR LoadResourceCursor(UINT id);
    BOOL CreateAuxFont(const LOGFONTW& logFont, CFont& font, int weight = -1, BYTE underline = 0xFF,
                       int orientation = -1, int escapement = -1);

    wchar_t m_verticalFace[LF_FACESIZE] = {};

    friend CXTPAuxData& GetAuxData();
    void Init();
};

CXTPAuxData& GetAuxData();

// Command-bar control types 2 and 3 (popups) and 5 (combo box).
BOOL IsDropDownControlType(int type);
LOGFONTW& ClearLogFont(LOGFONTW& logFont);
// Whether two tool records name the same tool: the same window and the same tool id. A null
// record stands for an empty one, so it equals a record without a window.
BOOL ToolRecordsEqual(const TOOLINFOW* first, const TOOLINFOW* second);
// Reads the non-client metrics with the 500-byte record that every Windows since 2000 accepts:
// with this project's WINVER the structure is 504 bytes, which older systems refuse.
BOOL GetNonClientMetrics(NONCLIENTMETRICSW* metrics);
constexpr UINT kNonClientMetricsSize = 500;
