/*
 * Builds a keyboard tip from its caller's values and paints it through the paint manager of its
 * command bars; nothing is drawn without command bars or a paint manager.
 */
#include "toolkit/commandbars/XTPKeyboardTip.h"

#include "framework/window/Dc.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/themes/XTPPaintManager.h"

BEGIN_MESSAGE_MAP(CXTPCommandBarKeyboardTip, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CXTPCommandBarKeyboardTip::CXTPCommandBarKeyboardTip(CXTPCommandBars* commandBars, CCmdTarget* target,
                                                     const wchar_t* caption, CPoint point, DWORD alignment,
                                                     BOOL enabled)
    : m_strCaption(caption), m_pTarget(target), m_pt(point), m_bEnabled(enabled), m_pCommandBars(commandBars),
      m_nAlign(alignment)
{
}

void CXTPCommandBarKeyboardTip::OnPaint()
{
    // Taken even when nothing is drawn, so the update region is validated and WM_PAINT does not
    // keep arriving.
    CPaintDC dc(this);
    if (CXTPPaintManager* paintManager = m_pCommandBars ? m_pCommandBars->ResolvePaintManager() : nullptr)
        paintManager->DrawKeyboardTip(&dc, this, FALSE);
}
