#pragma once
// The ribbon's tab row: CXTPRibbonTab (a tab that owns the groups shown while it is selected),
// CXTPRibbonTabContextHeader (the coloured header over a run of context tabs) and
// CXTPRibbonControlTab, the control of the ribbon bar that is at the same time the tab strip.
// Every tab change goes through CXTPRibbonControlTab::SetSelectedItem, which asks the bar first
// (a nonzero answer to the changing notification vetoes it) and switches the group controls'
// visibility under a redraw lock.

#include "framework/Rect.h"
#include "framework/String.h"
#include "toolkit/commandbars/XTPControlPopup.h"
#include "toolkit/docking/XTPTabManager.h"

#include <memory>
#include <vector>

class CXTPCommandBar;
class CXTPPropExchange;
class CXTPRibbonBar;
class CXTPRibbonGroups;
class CXTPRibbonTabContextHeader;
class CXTPTabPaintManager;

// The control id of the tab strip, and its notification of a changed selection.
constexpr int XTP_ID_RIBBONCONTROLTAB = 9604;
constexpr UINT XTP_RIBBON_TCN_SELCHANGED = 100;

class CXTPRibbonTab : public CXTPTabManagerItem {
    DECLARE_SERIAL(CXTPRibbonTab)
public:
    CXTPRibbonTab();
    ~CXTPRibbonTab() override;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // After hiding the selected tab the first selectable tab is selected.
    void SetVisible(BOOL visible) override;
    void OnRemoved() override;
    virtual void CopyFrom(CXTPRibbonTab* other);
    // FALSE when a stored group is of the wrong class.
    virtual BOOL ExchangeProperties(CXTPPropExchange* px);

    CXTPRibbonGroups* GetGroups() const { return m_pGroups; }
    CXTPRibbonBar* GetRibbonBar() const { return m_pRibbonBar; }
    CXTPCommandBar* GetParent() const { return m_pParent; }
    void SetRibbonBar(CXTPRibbonBar* ribbonBar);
    void SetParentBar(CXTPCommandBar* parent) { m_pParent = parent; }
    int GetID() const { return m_nId; }
    void SetID(int id) { m_nId = id; }
    int GetContextColor() const { return m_nContextColor; }
    void SetContextColor(int colour) { m_nContextColor = colour; }
    CString GetContextCaption() const { return m_strContextCaption; }
    void SetContextCaption(const wchar_t* caption) { m_strContextCaption = caption; }
    void SetContextTab(int colour, const wchar_t* caption)
    {
        m_nContextColor = colour;
        m_strContextCaption = caption;
    }
    CXTPRibbonTabContextHeader* GetContextHeader() const { return m_pContextHeader; }
    void SetContextHeader(CXTPRibbonTabContextHeader* header) { m_pContextHeader = header; }
    CString GetKeyboardTip() const { return m_strKeyboardTip; }
    void SetKeyboardTip(const wchar_t* tip) { m_strKeyboardTip = tip; }
    void SetIndexRaw(int index) { m_nIndex = index; }

protected:
    CXTPRibbonGroups* m_pGroups;                         // one reference
    CXTPRibbonBar* m_pRibbonBar = nullptr;               // not owned
    CXTPCommandBar* m_pParent = nullptr;                 // not owned
    int m_nId = 0;
    int m_nContextColor = 0;
    CString m_strContextCaption;
    CXTPRibbonTabContextHeader* m_pContextHeader = nullptr;   // not owned: the bar's header array
    CString m_strKeyboardTip;
};

// The header over a run of context tabs. It names the first and last tab of its run, so the ribbon
// drops every header before any tab leaves its strip (CXTPRibbonBar::RemoveContextHeaders).
class CXTPRibbonTabContextHeader {
public:
    CXTPRibbonTab* m_pFirstTab = nullptr;    // not owned
    CXTPRibbonTab* m_pLastTab = nullptr;     // not owned
    CString m_strCaption;
    int m_nColor = 0;
    CRect m_rcRect;
};

// The headers of one layout, owned. Deleting them touches no tab: the tabs' pointers back to
// their headers are the ribbon's to clear.
class CXTPRibbonTabContextHeaders {
public:
    CXTPRibbonTabContextHeaders() = default;
    CXTPRibbonTabContextHeaders(const CXTPRibbonTabContextHeaders&) = delete;
    CXTPRibbonTabContextHeaders& operator=(const CXTPRibbonTabContextHeaders&) = delete;
    ~CXTPRibbonTabContextHeaders() { RemoveAll(); }

    void RemoveAll();
    void Add(CXTPRibbonTabContextHeader* header) { m_arrHeaders.push_back(header); }
    int GetCount() const { return static_cast<int>(m_arrHeaders.size()); }
    CXTPRibbonTabContextHeader* GetAt(int index) const { return m_arrHeaders[static_cast<size_t>(index)]; }
    CXTPRibbonTabContextHeader* HitTest(CPoint point) const;

private:
    std::vector<CXTPRibbonTabContextHeader*> m_arrHeaders;    // owned
};

class CXTPRibbonControlTab : public CXTPControlPopup, public CXTPTabManager {
    DECLARE_SERIAL(CXTPRibbonControlTab)
public:
    CXTPRibbonControlTab();
    ~CXTPRibbonControlTab() override;

    // ---- control slots ----
    void SetFocused(BOOL focused) override;
    BOOL IsFocused() const override { return m_bFocused; }
    void ExchangeProperties(CXTPPropExchange* px) override;
    void ActivateByKeyboardTip() override;
    void CopyFrom(CXTPControl* other, BOOL recursive = FALSE) override;
    int OnHookKeyDown(UINT key, LPARAM keyData) override;
    BOOL SetPopupOpen(BOOL open) override;
    BOOL SetSelectionState(int state) override;
    CXTPControl* Clone(BOOL recursive = FALSE) override;
    void AdjustExcludeRect(CRect& rect, BOOL vertical) override;

    // ---- tab-manager slots ----
    void Reposition() override;
    CString GetItemTooltip(const CXTPTabManagerItem* item) const override;
    void SetSelectedItem(CXTPTabManagerItem* item) override;
    CXTPTabPaintManager* GetPaintManager() const override;
    void RedrawControl(const RECT* rc, BOOL bAnimate) override;
    BOOL DrawIcon(CDC* pDC, CPoint pt, CXTPTabManagerItem* item, BOOL bDraw, CSize& szIcon) const override;
    void OnItemClick(CXTPTabManagerItem* item) override;
    BOOL IsMouseLocked() const override;
    BOOL HasFocus() const override;

    // ---- accessibility: child 0 the strip, child n the n-th tab ----
    HRESULT get_accChildCount(long* count) override;
    HRESULT get_accChild(VARIANT childId, IDispatch** child) override;
    HRESULT get_accName(VARIANT childId, BSTR* name) override;
    HRESULT get_accRole(VARIANT childId, VARIANT* role) override;
    HRESULT get_accState(VARIANT childId, VARIANT* state) override;
    HRESULT get_accDefaultAction(VARIANT childId, BSTR* action) override;
    HRESULT accDoDefaultAction(VARIANT childId) override;
    HRESULT accSelect(long flags, VARIANT childId) override;
    HRESULT accLocation(long* left, long* top, long* width, long* height, VARIANT childId) override;
    HRESULT accHitTest(long left, long top, VARIANT* child) override;

    // A new tab with the caption and id, appended (or inserted before index).
    CXTPRibbonTab* InsertTab(int index, const wchar_t* caption, int id = 0);
    CXTPRibbonTab* GetTab(int index) const;
    CXTPRibbonTab* GetSelectedTab() const;
    CXTPRibbonTab* FindTab(int id) const;
    CXTPRibbonBar* GetRibbonBar() const;
    void ClearHotTab() { m_pHighlighted = nullptr; }
    // Opens the selected tab's popup on a minimised ribbon.
    void ShowTabPopup(BOOL keyboard);
    // FALSE (and no tab left) when a stored tab is of the wrong class.
    BOOL ExchangeTabs(CXTPPropExchange* px);

private:
    BOOL m_bFocused = FALSE;
    // The tab strip's painter while the bar's theme has no ribbon painter (owned).
    mutable std::unique_ptr<CXTPTabPaintManager> m_pFallbackPaintManager;
};
