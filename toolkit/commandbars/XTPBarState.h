#pragma once
// The placement part of the command bars' saved state: one record per toolbar (where it was
// docked or floating, whether it was shown, what its dock context remembered) and the whole set
// with the screen size it was saved on. The records travel through the application's profile
// ("%s-Bar%d" and "%s-Summary" sections); the controls of the bars travel in a separate stream
// (XTPCommandBars.cpp).
//
// Everything read here comes from a profile that anyone may have edited or cut short, so reading
// stops at the first missing section, bounds every count and ignores values out of range.

#include "framework/Rect.h"
#include "framework/String.h"

#include <vector>

class CXTPToolBar;
class CXTPCommandBars;

// Unknown values of a placement record, as the profile stores them.
constexpr int XTP_BARINFO_NO_POS = -1;
constexpr int XTP_BARINFO_NO_MRUWIDTH = 32767;
constexpr int XTP_BARINFO_DIALOGBAR_SIZE = 200;

// The most "%s-Bar%d" sections and "Bar#%d" keys read back: far above any real program, low
// enough that a damaged count cannot keep the loader busy.
constexpr int XTP_BARSTATE_MAX_ENTRIES = 4096;

// The placement record of one toolbar.
class CXTPToolBarInfo {
public:
    // Fills the record from the bar's current state.
    void FromToolBar(CXTPToolBar* bar);
    // Writes the "%s-Bar%d" section (emptied first); keys equal to their defaults are left out,
    // except those that are always written.
    void SaveState(const wchar_t* profileName, int index) const;
    // FALSE when the section is missing (no "BarID"); the record then keeps its defaults.
    [[nodiscard]] BOOL LoadState(const wchar_t* profileName, int index);

    int nBarID = 0;
    BOOL bVisible = TRUE;
    BOOL bFloating = FALSE;
    CPoint pointPos{XTP_BARINFO_NO_POS, XTP_BARINFO_NO_POS}; // dock-bar client or screen coordinates
    int nMRUWidth = XTP_BARINFO_NO_MRUWIDTH;
    int uMRUDockPosition = 0;        // 0 top ... 3 right; a loaded value outside is not applied
    CRect rectMRUDockPos;
    CXTPToolBar* pBar = nullptr;     // not owned; not saved
    CPoint pointMRUFloatPos;
    BOOL bDialogBar = FALSE;
    CSize szDialogBarDockingClient{XTP_BARINFO_DIALOGBAR_SIZE, XTP_BARINFO_DIALOGBAR_SIZE};
    CSize szDialogBarFloatingClient{XTP_BARINFO_DIALOGBAR_SIZE, XTP_BARINFO_DIALOGBAR_SIZE};
};

// The placement state of all toolbars of one site.
class CXTPBarStateInfo {
public:
    // Takes the current screen size (SM_CXSCREEN, SM_CYSCREEN).
    CXTPBarStateInfo();

    // Scaling is on when both saved values are known (non-zero) and differ from the current size.
    void SetSavedScreenSize(int cx, int cy);
    CSize GetSavedScreenSize() const { return m_sizeSaved; }
    CSize GetScreenSize() const { return m_sizeScreen; }
    BOOL IsScaling() const { return m_bScaling; }
    // Only for tests and callers that know better than GetSystemMetrics.
    void SetScreenSize(CSize size);

    // Scales the point by current / saved screen size when scaling, then keeps it inside the
    // work area of the monitor nearest to it, an icon's size away from the right and bottom
    // edges, so that a bar placed there can still be grabbed.
    void ScalePoint(CPoint& point) const;
    // Moves the rectangle (keeping its size) so that its top-left corner is scaled like a point
    // and lies no further right or down than its monitor's work area.
    void ScaleRect(CRect& rect) const;

    // The "%s-Bar%d" sections, then "%s-Summary".
    void SaveState(const wchar_t* profileName) const;
    // "%s-Summary" and the records it announces; a negative count reads nothing and reading stops
    // at the first missing section. Positions are scaled and clamped as they are read.
    void LoadState(const wchar_t* profileName);

    std::vector<CXTPToolBarInfo> m_arrBarInfo;

private:
    CSize m_sizeSaved;
    CSize m_sizeScreen;
    BOOL m_bScaling = FALSE;
};
