#pragma once
// CXTPMenuBar: the toolbar that stands in for the frame's Windows menu. It builds its controls from
// a menu resource and takes the frame's own menu away while it lives (giving it back when the
// frame is destroyed, so that Windows destroys it with the window). It watches the frame, the MDI
// client and the active MDI child through the hook manager:
// - the Alt key alone (SC_KEYMENU with lParam 0) starts keyboard navigation of the bar;
// - WM_MDISETMENU is answered here, so the MDI frame never shows a Windows menu: the bar switches
//   to the control set of the menu being set instead, one set per document template;
// - MDI changes post the bar a timer message, after which it shows the maximized child's system
//   menu first and its minimize, restore and close buttons last.
//
// Everything runs on the thread that owns the frame.

#include "toolkit/commandbars/XTPControlPopup.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/commandbars/XTPToolBar.h"

#include "framework/Map.h"

class CXTPMenuBar;

// The ids of the MDI controls; the buttons' strings give their tooltips.
enum : int {
    XTP_ID_MENUBAR_CLOSE = 9151,
    XTP_ID_MENUBAR_RESTORE = 9152,
    XTP_ID_MENUBAR_MINIMIZE = 9153,
    XTP_ID_MENUBAR_SYSMENU = 9154,
};
// The 16 x 16 strip of the restore, minimize, maximize and close icons.
constexpr UINT XTP_IDB_MENUBAR_ICONS = 9102;
// Posted to the bar itself after an MDI change; the MDI controls are refreshed when it arrives.
constexpr UINT_PTR XTP_TID_MDI_REFRESH = 12223;

// Bar flags of the menu bar.
enum : DWORD {
    xtpFlagHideMinimizeBox = 0x100,
    xtpFlagHideMaximizeBox = 0x200,
    xtpFlagIgnoreSetMenuMessage = 0x400,
    xtpFlagHideClose = 0x1000,
    xtpFlagAddMDISysPopup = 0x2000,
};

// The control set of one document template's menu, kept while another template's is shown.
class CXTPMenuBarMDIMenuInfo : public CCmdTarget {
public:
    CXTPMenuBarMDIMenuInfo(CXTPCommandBars* commandBars, UINT menuId);
    ~CXTPMenuBarMDIMenuInfo() override;
    CXTPMenuBarMDIMenuInfo(const CXTPMenuBarMDIMenuInfo&) = delete;
    CXTPMenuBarMDIMenuInfo& operator=(const CXTPMenuBarMDIMenuInfo&) = delete;

    CXTPControls* m_pControls = nullptr;   // reference held
    CString m_strDescription;              // the template's document name
    CString m_strFileTypeName;             // the template's registry file-type name
    UINT m_nIDResource = 0;                // the menu id
    HICON m_hIcon = nullptr;               // not owned (shared); the icon of the menu id, if any
    BOOL m_bChanged = FALSE;               // the set differs from its originals (computed before saving)
};

// Menu id -> the control set of that menu. Each entry holds a reference.
class CXTPMenuBarMDIMenus : public CCmdTarget {
public:
    explicit CXTPMenuBarMDIMenus(CXTPMenuBar* menuBar);
    ~CXTPMenuBarMDIMenus() override;
    CXTPMenuBarMDIMenus(const CXTPMenuBarMDIMenus&) = delete;
    CXTPMenuBarMDIMenus& operator=(const CXTPMenuBarMDIMenus&) = delete;

    CXTPMenuBarMDIMenuInfo* Lookup(UINT menuId) const;
    // Takes over the caller's reference; an entry already there for the id is released.
    void SetAt(UINT menuId, CXTPMenuBarMDIMenuInfo* info);
    void Remove(UINT menuId);
    void RemoveAll();
    int GetCount() const { return m_map.GetCount(); }
    POSITION GetStartPosition() const { return m_map.GetStartPosition(); }
    void GetNextAssoc(POSITION& position, UINT& menuId, CXTPMenuBarMDIMenuInfo*& info) const
    {
        m_map.GetNextAssoc(position, menuId, info);
    }

private:
    CMap<UINT, UINT, CXTPMenuBarMDIMenuInfo*, CXTPMenuBarMDIMenuInfo*> m_map;
    CXTPMenuBar* m_pMenuBar = nullptr;     // not owned: the bar owns this
};

class CXTPMenuBar : public CXTPToolBar {
    DECLARE_DYNCREATE(CXTPMenuBar)
public:
    // One of the minimize, restore and close buttons of a maximized MDI child; its parameter is
    // the glyph the paint manager draws.
    class CControlMDIButton : public CXTPControlButton {
    public:
        CControlMDIButton();
        CSize Measure(CDC* dc) override;
        void Draw(CDC* dc) override;
        // WM_SYSCOMMAND to the active MDI child (posted: the child may close).
        void Execute() override;
        // The system command of the button's id.
        UINT GetSysCommand() const;
    };

    // The maximized child's system menu, shown as the child's icon at the start of the bar.
    class CControlMDISysMenuPopup : public CXTPControlPopup {
    public:
        // The system menu's popup: not customizable, and its shortcut texts stay the menu's own.
        class CXTPSysMenuPopupBar : public CXTPPopupBar {
        public:
            CXTPSysMenuPopupBar() { SetCustomizable(FALSE); }
            void CollectShortcutTexts() override {}
        };

        CControlMDISysMenuPopup();
        ~CControlMDISysMenuPopup() override;
        CSize Measure(CDC* dc) override;
        void Draw(CDC* dc) override;
        void AdjustExcludeRect(CRect& rect, BOOL vertical) override;
        // Takes the child's icon and rebuilds the popup from the system menu.
        void Rebuild(CWnd* child, HMENU systemMenu);
        HMENU GetSystemMenu() const { return m_hSysMenu; }
        HICON GetIconHandle() const { return m_hIcon; }

    private:
        HMENU m_hSysMenu = nullptr;   // not owned: the child's
        HICON m_hIcon = nullptr;      // owned: a 16-pixel copy
    };

    CXTPMenuBar();
    ~CXTPMenuBar() override;

    // ---- virtual slots added to the toolbar's ----
    // Builds the bar from the menu resource and attaches it to the frame; id 0 only attaches.
    // FALSE, with the bar unchanged, when the menu cannot be loaded or built.
    virtual BOOL LoadMenu(UINT menuId);
    // Shows the control set of the menu id (menu: the Windows menu to build it from when the id
    // has no set yet).
    virtual void SwitchMDIMenu(UINT menuId, CMenu* menu = nullptr);
    // Adds or removes the system-menu popup and the three MDI buttons for the active child.
    virtual void UpdateMdiButtons();
    // The wheel offered to a ribbon, the site's menu bar (forward: the wheel turned towards the
    // user); TRUE takes it.
    virtual BOOL OnMouseWheel(BOOL /*forward*/) { return FALSE; }
    using CXTPToolBar::OnMouseWheel;

    // ---- overrides ----
    void Reset(BOOL ask) override;
    BOOL NeedsSaving() override;
    void CopyFrom(CXTPCommandBar* other, BOOL recursive = FALSE) override;
    // A new menu bar with this bar copied into it (as the toolbar's clone).
    CXTPCommandBar* CloneBar(BOOL recursive = FALSE) override;
    void ExchangeProperties(CXTPPropExchange* px) override;
    void CollectBarsForSaving(void* list) override;
    void RestoreCommandBarReferences(void* list) override;
    int OnHookMessage(HWND hWnd, UINT message, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override;

    // Hooks the frame and, on an MDI frame, its MDI client (the hooks follow a new site), and
    // remembers whether the site is an MDI frame. FALSE while the site has no window yet.
    BOOL HookSiteWindows();
    // Hooks the site windows, adds the system commands' icons and takes the frame's menu away.
    void AttachToFrame();
    // What the hook callback (OnHookMessage) does for the frame, its MDI client and the hooked
    // child: 0 passes the message on, 1 answers it with lResult.
    int OnSiteMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& lResult);
    // Follows the active MDI child and, while the bar shows, updates the MDI controls.
    void RefreshMdiState();
    void HookActiveMdiChild();
    // Starts keyboard navigation of the bar: tracking by keyboard with the first control that is
    // not an MDI control selected. FALSE when nothing could be selected.
    BOOL StartKeyboardNavigation();

    // Switches the per-template sets back to the default menu for saving and answers whether any
    // set differs from its originals; RestoreActiveMdiMenu undoes the switch.
    BOOL CheckMdiMenusChanged();
    void RestoreActiveMdiMenu();
    BOOL IsSwitchedBackForSaving() const { return m_bSwitchedBack; }

    UINT GetResourceId() const { return m_nIDResource; }
    UINT GetCurrentMenuId() const { return m_nCurrentMenuId; }
    HMENU GetFrameMenu() const { return m_hMenu; }
    BOOL IsMdiSite() const { return m_bMdiApp; }
    HWND GetHookedChild() const { return m_hWndActiveChild; }
    CXTPMenuBarMDIMenus* GetMDIMenus() const { return m_pMDIMenus; }
    // The menu id of a Windows menu: the resource id for the frame's own menu, else that of the
    // document template sharing it; 0 when none is known.
    UINT GetMenuIdOf(HMENU menu) const;
    // The active MDI child's window (null when none or not an MDI site); maximized is set.
    HWND GetActiveMdiChild(BOOL* maximized = nullptr) const;

protected:
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

    // Gives the frame its menu back (SetMenu) and forgets it.
    void GiveFrameMenuBack();
    // Takes the frame's current menu off the frame (the remembered one stays remembered).
    void RemoveFrameMenu();
    void UnhookAll();
    HWND GetMdiClient() const;
    // Posts the bar the refresh timer message.
    void PostMdiRefresh();

    // ---- fields, in order ----
    BOOL m_bMdiApp = FALSE;
    HWND m_hWndActiveChild = nullptr;     // not owned: the hooked child
    HMENU m_hMenu = nullptr;              // the frame's menu, taken off the frame; Windows destroys
                                          // it with the frame once it is given back
    UINT m_nIDResource = 0;
    UINT m_nCurrentMenuId = 0;
    CXTPMenuBarMDIMenus* m_pMDIMenus = nullptr;   // owned (one reference)
    BOOL m_bSwitchedBack = FALSE;

    HWND m_hWndSite = nullptr;            // not owned: the hooked frame
    HWND m_hWndMdiClient = nullptr;       // not owned: the hooked MDI client
};
