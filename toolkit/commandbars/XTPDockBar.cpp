#include "toolkit/commandbars/XTPDockBar.h"

#include "toolkit/foundation/XTPDrawHelpers.h"

IMPLEMENT_DYNCREATE(CXTPDockBar, CWnd)

BEGIN_MESSAGE_MAP(CXTPDockBar, CWnd)
    ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
END_MESSAGE_MAP()

namespace {

// The style bits the dock bar keeps of its creation style: the control-bar bits and the border bit.
constexpr DWORD kKeptStyleBits = 0x40FFFF;

} // namespace

CXTPDockBar::CXTPDockBar() = default;

CXTPDockBar::~CXTPDockBar()
{
    // Destroyed here, while the dock bar's own handlers can still take its last messages.
    DestroyWindow();
}

BOOL CXTPDockBar::RegisterWindowClass()
{
    return RegisterWndClass(nullptr, kClassName, 0);
}

int CXTPDockBar::GetPositionFromStyle(DWORD style)
{
    if ((style & XTP_DOCKBAR_TOP) == XTP_DOCKBAR_TOP)
        return 0;
    if ((style & XTP_DOCKBAR_BOTTOM) == XTP_DOCKBAR_BOTTOM)
        return 1;
    if ((style & XTP_DOCKBAR_LEFT) == XTP_DOCKBAR_LEFT)
        return 2;
    return 3;
}

BOOL CXTPDockBar::Create(CWnd* parent, DWORD style, UINT id, CXTPCommandBars* commandBars)
{
    static const wchar_t* const kNames[] = {L"xtpBarTop", L"xtpBarBottom", L"xtpBarLeft", L"xtpBarRight"};
    if (!RegisterWindowClass())
        return FALSE;
    m_pCommandBars = commandBars;
    m_dwStyle = style & kKeptStyleBits;
    const RECT empty = {0, 0, 0, 0};
    return CWnd::Create(kClassName, kNames[GetPositionFromStyle(style)], style, empty, parent, id);
}

BOOL CXTPDockBar::PreCreateWindow(CREATESTRUCTW& cs)
{
    if (!CWnd::PreCreateWindow(cs))
        return FALSE;
    cs.style |= WS_CLIPSIBLINGS;
    return TRUE;
}

LRESULT CXTPDockBar::OnEraseBkgnd(WPARAM, LPARAM)
{
    return TRUE;
}
