#pragma once
// One docking pane: an identifier, texts, an icon, options and size limits and, once the owner
// attaches it, a client window. A visible pane is always the child of a tabbed container; without
// a parent container it is closed. The client window follows the pane into whatever container
// window holds it, so the owner never moves it itself.
#include "toolkit/docking/XTPDockingPaneBase.h"
#include "toolkit/foundation/XTPAccessible.h"
#include "framework/String.h"

class CXTPImageManagerIcon;
class CXTPTabManagerItem;
class CXTPTabPaintManager;
class CDC;

// Asked of a pane's client window for the colour of its tab (non-zero answers count).
constexpr UINT WM_XTP_GETTABCOLOR = 0x28B9;
// Coloured-tab palette entries of the tab manager start here.
constexpr int xtpTabColorBlue = 0x1000000;

class CXTPDockingPane : public CCmdTarget, public CXTPDockingPaneBase, public CXTPAccessible {
public:
    explicit CXTPDockingPane(CXTPDockingPaneLayout* layout);
    ~CXTPDockingPane() override;

    virtual void SetFocus();
    virtual CString GetTitle() const { return m_strTitle; }
    virtual CString GetTabCaption() const { return m_strTabCaption.IsEmpty() ? m_strTitle : m_strTabCaption; }
    virtual CString GetTooltip() const { return m_strTooltip; }
    virtual CXTPImageManagerIcon* GetIcon(int width) const;
    // The icon of the pane behind a tab of a strip drawn by tabs, drawn at pt (or only measured
    // without draw); FALSE when the strip shows no icons or the pane has none. Every strip that
    // shows panes as tabs draws their icons this way.
    static BOOL DrawTabIcon(const CXTPTabPaintManager* tabs, CDC* pDC, CPoint pt, CXTPTabManagerItem* item,
                            BOOL draw, const CSize& size);
    virtual COLORREF GetTabColor() const;
    virtual void CopyFrom(CXTPDockingPane* source);

    // Base operations.
    void GetMinMaxInfo(LPMINMAXINFO info) const override;
    CWnd* GetDockingSite() const override;
    BOOL IsHidden() const override;
    void OnSizeParent(CWnd* parent, CRect rect, AFX_SIZEPARENTPARAMS* params) override;
    void SetParentContainer(CXTPDockingPaneBase* container) override;
    void Copy(CXTPDockingPaneBase* source, CXTPPaneToPaneMap* map, DWORD flags) override;
    // Texts, id, icon, options, holders (by number), limits and, from schema 10 on, colour,
    // help id and tag. Loading appends the pane's record to its layout.
    BOOL DoPropExchange(CXTPPropExchange* px) override;
    void Release() override { InternalRelease(); }

    void SetID(int id);
    int GetID() const { return m_nID; }
    void SetTitle(const CString& text);
    void SetTabCaption(const CString& text) { m_strTabCaption = text; }
    void SetTooltip(const CString& text) { m_strTooltip = text; }
    void SetIconID(int id) { m_nIconID = id; }
    void SetTabColor(COLORREF color) { m_clrTab = color; }
    void SetDockingRect(int left, int top, int right, int bottom);
    void SetOptions(DWORD options) { m_dwOptions = options; }
    DWORD GetOptions() const;
    void SetEnabled(DWORD state) { m_nEnabled = state; }
    DWORD GetEnabledState() const { return m_nEnabled == 7 ? 3 : m_nEnabled; }
    void SetMinTrackSize(CSize size) { m_ptMinTrackSize = size; }
    void SetMaxTrackSize(CSize size) { m_ptMaxTrackSize = size; }
    BOOL IsClosed() const { return m_pParentContainer == nullptr; }
    BOOL IsSelected() const;
    BOOL IsFloating() const;
    BOOL HasFocus() const;
    BOOL HasAttachedWindow() const { return m_hwndChild != nullptr; }
    HWND GetChild() const { return m_hwndChild; }
    void AttachWindow(HWND window);
    void DetachWindow();
    // With show set the owner first hears notification 1, so it can attach the window now.
    void ShowPaneWindow(BOOL show);
    // The manager's operations for this pane: closing (the owner may refuse), hiding into the
    // auto-hide panel of its side, and showing it with activation.
    void Close();
    void Hide();
    void Select();

    // Accessibility: a page tab of its tab group whose one child is the client window.
    HRESULT get_accParent(IDispatch** parent) override;
    HRESULT get_accChildCount(long* count) override;
    HRESULT get_accChild(VARIANT childId, IDispatch** child) override;
    HRESULT get_accName(VARIANT childId, BSTR* name) override;
    HRESULT get_accDescription(VARIANT childId, BSTR* description) override;
    HRESULT get_accRole(VARIANT childId, VARIANT* role) override;
    HRESULT get_accState(VARIANT childId, VARIANT* state) override;
    HRESULT get_accDefaultAction(VARIANT childId, BSTR* action) override;
    // Both show the pane with activation, as a click on its tab does.
    HRESULT accDoDefaultAction(VARIANT childId) override;
    HRESULT accSelect(long flags, VARIANT childId) override;
    // The client window (child 1), else the pane's tab; a group of fewer than two tabs shows no
    // strip, and its window stands for the tab.
    HRESULT accLocation(long* left, long* top, long* width, long* height, VARIANT childId) override;
    HRESULT accHitTest(long left, long top, VARIANT* child) override;
    CCmdTarget* GetCmdTarget() override { return this; }

    HWND m_hwndChild = nullptr;    // not owned: the owner's window
    int m_nID = 0;
    int m_nIconID = -1;
    CString m_strTitle;
    CString m_strTabCaption;
    CString m_strTooltip;
    DWORD m_dwOptions = 0;
    int m_nTag = 0;
    CSize m_ptMinTrackSize = CSize(0, 0);
    CSize m_ptMaxTrackSize = CSize(32000, 32000);
    COLORREF m_clrTab = static_cast<COLORREF>(-1);
    int m_nHelpID = 0;
    // 0x1: window and tab enabled; 0x2: actions allowed. 7 means "never set" and reads as 3.
    DWORD m_nEnabled = 7;
    // The last placement gave the pane room: a window attached later shows at once.
    BOOL m_bShown = FALSE;
    // Notification 1 for this pane is being answered.
    BOOL m_bAskingOwner = FALSE;
    // This pane's placement is asking the owner (and will place the window after the answer).
    BOOL m_bPlacing = FALSE;
};
