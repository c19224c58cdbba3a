#pragma once
// CXTPDockBar: one of the four strips along the sides of a site that hold docked toolbars. The
// window has class "XTPDockBar", its side in the style and its name by side. It keeps its toolbars
// in rows (a null entry ends a row) and lays each row out during the frame's layout: bars keep the
// place the user dragged them to, overlaps are pushed right then left, and a row too short makes
// its bars shrink to their minimum lengths and then sends the last one to an extra row.

#include "framework/Array.h"
#include "framework/window/Wnd.h"

#include <vector>

class CXTPCommandBars;
class CXTPToolBar;
struct AFX_SIZEPARENTPARAMS;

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
    // One bar of a row during its layout; for vertical dock bars x and y are swapped, so that a row
    // always runs along x.
    struct DOCK_INFO {
        CXTPToolBar* pBar = nullptr;
        CRect rcBar;
        CRect rcStart;
        int nIndex = 0;       // place in the row as the dock bar holds it
        int nMinWidth = 0;
        int nTotalMinWidth = 0; // of the bars before it
        BOOL bMoved = FALSE;
    };
    using CDockInfoArray = std::vector<DOCK_INFO>;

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

    // ---- rows ----
    // The entries: toolbars, a null one ending each row. A new dock bar holds one null entry.
    int GetEntryCount() const { return static_cast<int>(m_arrBars.size()); }
    CXTPToolBar* GetEntry(int index) const;
    // Docks the bar here: at the row under the centre of the screen rectangle, or in a new last
    // row without one.
    void DockCommandBar(CXTPToolBar* bar, LPCRECT screenRect = nullptr);
    // Takes the bar out (skipping the entry at skipIndex); FALSE when it is not here.
    BOOL RemoveCommandBar(CXTPToolBar* bar, int skipIndex = -1);
    // Puts the bar at the row that holds the client point (or a new row); answers its index.
    int InsertAtPoint(CXTPToolBar* bar, CPoint point);
    // Every stretched bar (flag 0x40) sits alone in its row.
    void IsolateStretchedBars();
    // The visible bars of the row holding the entry, ordered by their left (top) edge.
    void GetRowBarsByPosition(int index, std::vector<CXTPToolBar*>& bars) const;
    int FindBar(const CXTPToolBar* bar, int skipIndex = -1) const;
    // Replaces the entries (a saved state's rows), collapsing runs of row ends; the bars' own
    // dock-bar links are the caller's to set.
    void SetEntries(const std::vector<CXTPToolBar*>& entries);
    // The number of rows of visible bars as laid out last (extra rows of wrapped bars included).
    int GetLaidOutRowCount() const { return m_nLaidOutRows; }

    // ---- layout ----
    // The dock bar's size for the length; with a deferred-position handle in the parameters the
    // bars are moved as well.
    CSize CalcDockBarSize(int length, DWORD layoutFlags, AFX_SIZEPARENTPARAMS* params);
    // The layout flags a bar of this dock bar is measured with.
    DWORD GetBarLayoutFlags(const CXTPToolBar* bar) const;
    // One row with the bars that do not fit sent to extra rows; answers the summed thickness.
    int LayoutRowWrapped(std::vector<CXTPToolBar*> row, int originX, int originY, int length, BOOL horizontal,
                         AFX_SIZEPARENTPARAMS* params, HDWP* hdwp);
    // One row laid out. Answers the row's thickness, or -1 with *moveOut naming the bar that must
    // go to the next row.
    int AdjustRow(const std::vector<CXTPToolBar*>& row, int originX, int originY, int length, BOOL horizontal,
                  AFX_SIZEPARENTPARAMS* params, HDWP* hdwp, CXTPToolBar** moveOut);

private:
    DWORD m_dwStyle = 0;                   // side and border bits, masked with 0x40FFFF
    std::vector<CXTPToolBar*> m_arrBars;   // not owned (the command bars hold the bars); null ends a row
    CXTPCommandBars* m_pCommandBars = nullptr; // not owned: the owner
    int m_nLaidOutRows = 0;

    LRESULT OnEraseBkgnd(WPARAM wParam, LPARAM lParam);
    LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    void OnPaint();
    LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    void OnRButtonDown(UINT flags, CPoint point);
    // HTTRANSPARENT for the top dock bar while it holds a ribbon bar.
    LRESULT OnNcHitTest(CPoint point);
    // A resized top dock bar refreshes the active frame-skin hook.
    void OnSize(UINT type, int cx, int cy);
    BOOL HoldsRibbonBar() const;
    DECLARE_MESSAGE_MAP()
};
