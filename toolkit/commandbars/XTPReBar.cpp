// Toolbars as rebar bands.

#include "toolkit/commandbars/XTPReBar.h"

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPDockBar.h"
#include "toolkit/commandbars/XTPToolBar.h"

IMPLEMENT_DYNAMIC(CXTPReBar, CReBar)

namespace {

// A length no row reaches, so that the toolbar lays all its controls out on one line.
constexpr int kBandLayoutLength = 32000;
// Commit the layout as a horizontal docked row, so the size returned is the one the bar will keep
// as a band.
constexpr DWORD kBandLayoutFlags = xtpLayoutCommit | xtpLayoutHorzDock | xtpLayoutHorz;

} // namespace

BOOL CXTPReBar::AddToolBar(CXTPToolBar* toolBar, DWORD bandStyle)
{
    if (!toolBar || !::IsWindow(toolBar->GetSafeHwnd()) || !m_hWnd)
        return FALSE;
    // The one-row size is measured and given to the window before it becomes a band. An empty or
    // failing call does not stop the toolbar leaving its dock bar.
    const CSize size = toolBar->CalcDockedSize(kBandLayoutLength, kBandLayoutFlags);
    toolBar->MoveWindow(0, 0, size.cx, size.cy);
    // The toolbar leaves its current dock bar first, so no dock bar still lists a window the rebar
    // now parents.
    if (CXTPDockBar* dockBar = toolBar->GetDockBar())
        dockBar->RemoveCommandBar(toolBar);
    toolBar->ModifyFlags(0, xtpBarFlagDockAny);
    toolBar->SetBarStyle(toolBar->GetBarStyle() & ~XTP_CBRS_GRIPPER);
    if (!AddBar(toolBar, nullptr, nullptr, bandStyle))
        return FALSE;
    // AddBar appends, so the new band is the last one. Only RBBIM_ID is in the mask, so the band's
    // other fields stay as AddBar set them.
    const int last = GetBandCount() - 1;
    REBARBANDINFOW band{};
    band.cbSize = REBARBANDINFOW_V6_SIZE;
    band.fMask = RBBIM_ID;
    band.wID = static_cast<UINT>(toolBar->GetBarID());
    ::SendMessageW(m_hWnd, RB_SETBANDINFOW, static_cast<WPARAM>(last), reinterpret_cast<LPARAM>(&band));
    return TRUE;
}

CXTPToolBar* CXTPReBar::GetBandToolBar(int index) const
{
    if (!m_hWnd || index < 0 || index >= GetBandCount())
        return nullptr;
    REBARBANDINFOW band{};
    band.cbSize = REBARBANDINFOW_V6_SIZE;
    // Only the child handle is used. A band with no child gives null.
    band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_SIZE;
    if (!::SendMessageW(m_hWnd, RB_GETBANDINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&band)) ||
        !band.hwndChild)
        return nullptr;
    // FromHandlePermanent finds only an object already attached to the handle. The cast gives null
    // for a child that is not a CXTPToolBar.
    return dynamic_cast<CXTPToolBar*>(CWnd::FromHandlePermanent(band.hwndChild));
}

int CXTPReBar::FindBand(CXTPToolBar* toolBar) const
{
    if (!toolBar)
        return -1;
    // Scans from the last band back. A null toolbar or one in no band gives -1.
    for (int index = GetBandCount() - 1; index >= 0; --index) {
        if (GetBandToolBar(index) == toolBar)
            return index;
    }
    return -1;
}
