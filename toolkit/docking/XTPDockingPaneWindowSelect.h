#pragma once
// The Ctrl+Tab selector: a small modal popup centred on the frame that lists the enabled panes
// ("Active Tool Windows") and the frame's MDI children ("Active Files"), shows the selected
// entry's details at the bottom and activates the chosen entry when Ctrl is released.
#include "framework/window/Gdi.h"
#include "framework/window/MiniFrame.h"

#include <memory>
#include <vector>

class CXTPDockingPane;
class CXTPDockingPaneManager;

class CXTPDockingPaneWindowSelect : public CMiniFrameWnd {
    DECLARE_DYNCREATE(CXTPDockingPaneWindowSelect)
public:
    enum ItemKind { itemPane = 0, itemWindow = 1, itemFrame = 2 };

    struct CItem {
        RECT rc{};
        CXTPDockingPane* pPane = nullptr;    // a reference held (kind 0)
        HWND hWnd = nullptr;                 // kinds 1 and 2
        int nIndex = 0;
        int nColumn = 0;
        int nRow = 0;
        int kind = itemPane;
    };
    struct CColumn {
        int nFirst = 0;
        int nLast = -1;
    };

    CXTPDockingPaneWindowSelect();
    ~CXTPDockingPaneWindowSelect() override;

    // Shows the selector until a choice or a cancel; FALSE when it could not be shown.
    BOOL DoModal();
    // Builds the items and places the window.
    BOOL Reposition();
    // The virtual operations, in slot order.
    virtual CString GetItemText(const CItem* item) const;
    virtual CString GetItemDescription(const CItem* item) const;
    virtual CString GetItemPath(const CItem* item) const;
    void EndModal(int result);

    const std::vector<std::unique_ptr<CItem>>& GetItems() const { return m_items; }
    const std::vector<CColumn>& GetColumns() const { return m_columns; }
    CItem* GetSelectedItem() const { return m_pSelected; }
    int GetItemHeight() const { return m_nItemHeight; }

    CXTPDockingPaneManager* m_pManager = nullptr;    // not owned
    int m_nMode = 0;                                 // 0 Ctrl+Tab, 1 Alt+F7

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override {}

    void OnPaint();
    void OnKeyDown(UINT key);
    void OnLButtonDown(CPoint pt);
    void OnLButtonUp(CPoint pt);
    void OnMouseMove(CPoint pt);
    void DrawItem(HDC dc, const CItem* item);
    void Select(CItem* item);
    CItem* HitTest(CPoint pt) const;
    CWnd* GetFrame() const;
    // The manager while it lives; null once it went (its frame closed while the selector was
    // open, as a frame that is not the top-level window can without taking the selector along).
    CXTPDockingPaneManager* GetLiveManager() const;
    void ClearItems();

    std::vector<std::unique_ptr<CItem>> m_items;
    std::vector<CColumn> m_columns;
    CString m_strPanes;
    CString m_strDocuments;
    CFont m_fntNormal;
    CFont m_fntBold;
    CItem* m_pSelected = nullptr;
    int m_nPaneCount = 0;
    int m_nFirstWindow = 0;
    int m_nItemHeight = 0;
    int m_nResult = 0;
    BOOL m_bInLoop = FALSE;
    std::shared_ptr<bool> m_managerAlive;    // the manager's alive token, from DoModal on
    HCURSOR m_hCursorHand = nullptr;     // shared (system or resource cursor)
    HCURSOR m_hCursorArrow = nullptr;    // shared
};
