#pragma once
// CXTPDockBar: one of the four strips along the sides of a site that hold docked toolbars. This
// part makes the window: class "XTPDockBar", its side in the style, its name by side. Rows and
// their layout belong to the toolbar code.

#include "framework/window/Wnd.h"

class CXTPCommandBars;

// The side and border bits of the four dock bars (the framework's alignment bit of the side and
// the border bit of the opposite edge).
constexpr DWORD XTP_DOCKBAR_TOP = 0x2800;
constexpr DWORD XTP_DOCKBAR_BOTTOM = 0x8200;
constexpr DWORD XTP_DOCKBAR_LEFT = 0x1400;
constexpr DWORD XTP_DOCKBAR_RIGHT = 0x4100;
constexpr DWORD XTP_DOCKBAR_ALIGN_HORZ = 0xA000;
constexpr DWORD XTP_DOCKBAR_ALIGN_VERT = 0x5000;

// The child-window ids of the four dock bars.
enum : UINT {
    XTP_IDW_DOCKBAR_TOP = 59419,
    XTP_IDW_DOCKBAR_LEFT = 59420,
    XTP_IDW_DOCKBAR_RIGHT = 59421,
    XTP_IDW_DOCKBAR_BOTTOM = 59422,
};

class CXTPDockBar : public CWnd {
    DECLARE_DYNCREATE(CXTPDockBar)
public:
    CXTPDockBar();
    ~CXTPDockBar() override;

    static constexpr const wchar_t* kClassName = L"XTPDockBar";
    // Registers the window class (class style 0) once per process; FALSE when that fails.
    static BOOL RegisterWindowClass();

    // A child of parent with an empty rectangle; style carries the side bits. Named
    // "xtpBarTop", "xtpBarBottom", "xtpBarLeft" or "xtpBarRight" by side.
    [[nodiscard]] BOOL Create(CWnd* parent, DWORD style, UINT id, CXTPCommandBars* commandBars);

    // 0 top, 1 bottom, 2 left, 3 right.
    static int GetPositionFromStyle(DWORD style);
    int GetPosition() const { return GetPositionFromStyle(m_dwStyle); }
    BOOL IsHorizontal() const { return (m_dwStyle & XTP_DOCKBAR_ALIGN_HORZ) != 0; }
    DWORD GetBarStyle() const { return m_dwStyle; }
    CXTPCommandBars* GetCommandBars() const { return m_pCommandBars; }

    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;

private:
    DWORD m_dwStyle = 0;                   // side and border bits, masked with 0x40FFFF
    CXTPCommandBars* m_pCommandBars = nullptr; // not owned: the owner

    LRESULT OnEraseBkgnd(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
