#pragma once
// CXTPReBar: the frame's rebar (child id AFX_IDW_REBAR) holding toolbars as bands. A toolbar given
// to it leaves its dock bar for good: it loses its dock flags and its gripper (the band draws its
// own), is laid out once for a length no row reaches, and the band takes the bar's id as its band
// id. The command bars put their custom toolbars into it when the frame has one
// (CXTPCommandBars::AddToolBarBand) and take the band away with the toolbar.

#include "framework/window/ControlBar.h"

class CXTPToolBar;

class CXTPReBar : public CReBar {
    DECLARE_DYNAMIC(CXTPReBar)
public:
    CXTPReBar() = default;

    // Adds the toolbar as the last band with the band style (RBBS_ bits). FALSE when the band
    // cannot be added; the toolbar has left its dock bar all the same.
    [[nodiscard]] BOOL AddToolBar(CXTPToolBar* toolBar, DWORD bandStyle = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);
    // The toolbar the band at the index holds; null outside the bands or for another child.
    CXTPToolBar* GetBandToolBar(int index) const;
    // The index of the band holding the toolbar, or -1.
    int FindBand(CXTPToolBar* toolBar) const;
};
