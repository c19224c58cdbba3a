// Floating frames with synchronised captions.

#include "framework/window/MiniFrame.h"

// Creates floating tool-window frames whose extra style bits are kept in m_dwMiniStyle by
// CreateEx. The message map sends float-status requests, caption activation, system commands and
// non-client clicks to handlers that read those bits. MFS_SYNCACTIVE makes the caption follow the
// owner's activation, and MFS_BLOCKSYSMENU keeps the system menu from opening by keyboard or
// mouse.
IMPLEMENT_DYNCREATE(CMiniFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMiniFrameWnd, CFrameWnd)
    ON_MESSAGE(WM_FLOATSTATUS, OnFloatStatus)
    ON_MESSAGE(WM_NCACTIVATE, OnNcActivateMini)
    ON_MESSAGE(WM_SYSCOMMAND, OnSysCommandMini)
    ON_MESSAGE(WM_NCLBUTTONDOWN, OnNcButtonMini)
    ON_MESSAGE(WM_NCRBUTTONDOWN, OnNcButtonMini)
    ON_MESSAGE(WM_NCRBUTTONUP, OnNcButtonMini)
END_MESSAGE_MAP()

BOOL CMiniFrameWnd::Create(const wchar_t* lpClassName, const wchar_t* lpWindowName, DWORD dwStyle, const RECT& rect,
                           CWnd* pParentWnd, UINT nID)
{
    return CreateEx(0, lpClassName, lpWindowName, dwStyle, rect, pParentWnd, nID);
}

BOOL CMiniFrameWnd::CreateEx(DWORD dwExStyle, const wchar_t* lpClassName, const wchar_t* lpWindowName, DWORD dwStyle,
                             const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    m_strTitle = lpWindowName ? lpWindowName : L"";
    // The mini bits are split off so that the plain window style keeps only the standard bits,
    // plus any thick frame they ask for.
    m_dwMiniStyle = dwStyle & (MFS_SYNCACTIVE | MFS_4THICKFRAME | MFS_THICKFRAME | MFS_MOVEFRAME | MFS_BLOCKSYSMENU);
    DWORD style = dwStyle & ~m_dwMiniStyle;
    if (m_dwMiniStyle & (MFS_THICKFRAME | MFS_4THICKFRAME))
        style |= WS_THICKFRAME;
    // The mini style bits stay in the window style's class-specific low word, where a program (or
    // WM_FLOATSTATUS) can read them back with GetStyle.
    style |= m_dwMiniStyle;
    // A child window passes nID as its control id in the menu parameter; a top-level window gets
    // no menu.
    HMENU idOrMenu = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)) : nullptr;
    // Every mini frame is created as a tool window, with its size taken from the rectangle (a
    // right of 300 and a left of 100 give a width of 200).
    return CWnd::CreateEx(dwExStyle | WS_EX_TOOLWINDOW, lpClassName, lpWindowName, style, rect.left, rect.top,
                          rect.right - rect.left, rect.bottom - rect.top, pParentWnd->GetSafeHwnd(), idOrMenu);
}

BOOL CMiniFrameWnd::PreCreateWindow(CREATESTRUCTW& cs)
{
    // A default class with double-clicks, an arrow cursor and a button-face background is used
    // only when the caller names no class.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    return TRUE;
}

void CMiniFrameWnd::PostNcDestroy()
{
    if (m_bAutoDelete)
        AfxDeleteObject(this);
}

LRESULT CMiniFrameWnd::OnFloatStatus(WPARAM wParam, LPARAM)
{
    const BOOL sync = (m_dwMiniStyle & MFS_SYNCACTIVE) != 0;
    // FS_SYNCACTIVE is only a query: it reports the sync bit and nothing else is done.
    if (wParam & FS_SYNCACTIVE)
        return sync;
    // Activation requests redraw the caption only on synced frames; FS_ACTIVATE wins when both
    // bits are set.
    if (wParam & (FS_ACTIVATE | FS_DEACTIVATE)) {
        if (sync)
            ::SendMessageW(m_hWnd, WM_NCACTIVATE, (wParam & FS_ACTIVATE) ? TRUE : FALSE, 0);
    }
    if (wParam & (FS_ENABLE | FS_DISABLE))
        ::EnableWindow(m_hWnd, (wParam & FS_ENABLE) ? TRUE : FALSE);
    // SW_SHOWNA shows the frame without taking activation from its owner.
    if (wParam & (FS_SHOW | FS_HIDE))
        ::ShowWindow(m_hWnd, (wParam & FS_SHOW) ? SW_SHOWNA : SW_HIDE);
    return TRUE;
}

LRESULT CMiniFrameWnd::OnNcActivateMini(WPARAM wParam, LPARAM lParam)
{
    BOOL bActive = static_cast<BOOL>(wParam);
    if (m_dwMiniStyle & MFS_SYNCACTIVE) {
        // The caption follows the owner's: active while the owner frame counts as active.
        CFrameWnd* pOwner = GetTopLevelFrame();
        // While the owner frame stays active, the caption is drawn active even when deactivation
        // was asked.
        if (pOwner && pOwner != this && (pOwner->m_nFlags & WF_STAYACTIVE))
            bActive = TRUE;
    }
    // A disabled frame is always drawn inactive, overriding the owner check above.
    if (!IsWindowEnabled())
        bActive = FALSE;
    return DefWindowProc(WM_NCACTIVATE, static_cast<WPARAM>(bActive), lParam);
}

LRESULT CMiniFrameWnd::OnSysCommandMini(WPARAM wParam, LPARAM lParam)
{
    // The low four bits of a system command are masked off before it is compared with SC_ values.
    const UINT command = static_cast<UINT>(wParam & 0xFFF0);
    if ((m_dwMiniStyle & MFS_BLOCKSYSMENU) && (command == SC_KEYMENU || command == SC_MOUSEMENU))
        return 0;
    return DefWindowProc(WM_SYSCOMMAND, wParam, lParam);
}

LRESULT CMiniFrameWnd::OnNcButtonMini(WPARAM wParam, LPARAM lParam)
{
    // One handler serves three messages, so the current message tells which one arrived.
    const MSG* msg = AfxGetCurrentMessage();
    // On a blocked frame, clicks on the system-menu icon are swallowed, and so are right-button
    // clicks on the caption; a left-button press on the caption still passes.
    if ((m_dwMiniStyle & MFS_BLOCKSYSMENU) && (wParam == HTSYSMENU || (msg->message != WM_NCLBUTTONDOWN && wParam == HTCAPTION)))
        return 0;
    return DefWindowProc(msg->message, wParam, lParam);
}
