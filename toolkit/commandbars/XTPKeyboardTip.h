#pragma once
// CXTPCommandBarKeyboardTip: the small label with one or two letters shown next to a control (or
// another toolbar) while a bar is worked from the keyboard with keyboard tips switched on; typing
// the letters activates the target. The command bars own the tips and their windows; the paint
// manager draws them.

#include "framework/String.h"
#include "framework/window/Wnd.h"

class CXTPCommandBars;

class CXTPCommandBarKeyboardTip : public CWnd {
public:
    // target: a CXTPControl (point in the tip bar's client coordinates) or a CWnd-derived bar
    // (point on the screen). alignment: 0x1 centre on x, 0x2 right edge at x, 0x4 centre on y,
    // 0x8 bottom edge at y.
    CXTPCommandBarKeyboardTip(CXTPCommandBars* commandBars, CCmdTarget* target, const wchar_t* caption, CPoint point,
                              DWORD alignment, BOOL enabled);

    CString m_strTip;
    CString m_strCaption;
    CString m_strPrefix;
    CCmdTarget* m_pTarget;            // not owned
    CPoint m_pt;
    BOOL m_bEnabled;
    BOOL m_bVisible = TRUE;
    CXTPCommandBars* m_pCommandBars;  // not owned
    DWORD m_nAlign;
    BOOL m_bExplicit = FALSE;

protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};
