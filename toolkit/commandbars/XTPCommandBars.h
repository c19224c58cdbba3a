#pragma once
// CXTPCommandBars: the owner of every command bar of one site window (a frame or a dialog). It
// makes the four dock bars, keeps the toolbars and the context menus, the shared options and
// tooltip context, resolves the paint and image managers for its bars, and filters the site's
// messages and keystrokes before the site dispatches them.
//
// The bars themselves (toolbars, menu bar, popup bars), the shortcut manager, the actions, the
// keyboard tips and the per-thread mouse and keyboard managers are separate classes. The options,
// actions, context menus, shortcut manager and tooltip context are made with the command bars; the
// bars when the site asks for them; the frame-skinning hook only when skinning is turned on (null
// otherwise, and what would use it does nothing).
//
// Everything runs on the thread that owns the site window.

#include "framework/Array.h"
#include "framework/CmdTarget.h"
#include "framework/Rect.h"
#include "framework/String.h"
#include "toolkit/commandbars/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/XTPControlDragTracker.h"
#include "toolkit/foundation/XTPProfileExchange.h"

#include <memory>
#include <unordered_set>

class CWinApp;
class CWnd;
class CXTPCommandBars;
class CFrameWnd;
class CMenu;
class CXTPCommandBar;
class CXTPCommandBarKeyboardTip;
class CXTPControl;
class CXTPControls;
class CXTPStatusBar;
class CXTPControlAction;
class CXTPControlActions;
class CXTPDockBar;
class CXTPReBar;
class CXTPFrameSkinHook;
class CXTPImageManager;
class CXTPKeyboardManager;
class CXTPMouseManager;
class CXTPPaintManager;
class CXTPPopupBar;
class CXTPPropExchange;
class CXTPShortcutManager;
class CXTPToolBar;
class CXTPMenuBar;
class CXTPToolTipContext;
class CXTPBarStateInfo;
class CFile;

// ---- messages to the site (wParam, lParam as noted) ------------------------------------------------

constexpr UINT XTPWM_TOOLBARVISIBLECHANGED = 0x2855;    // the toolbar, its new visibility
constexpr UINT XTPWM_CONTROLSELECTED = 0x2856;          // the selected control or 0, 0
constexpr UINT XTPWM_CUSTOMIZESELECTIONCHANGED = 0x2857; // 0, 0: to the customize dialog, else the site
constexpr UINT XTPWM_TRACKINGMODECHANGED = 0x2858;      // the menu bar, 0
constexpr UINT XTPWM_CONTROLRBUTTONUP = 0x2859;         // POINT* (client), the control; 1 = handled
constexpr UINT XTPWM_TRACKINGKEYDOWN = 0x285A;          // XTP_COMMANDBARS_KEY*, the bar
constexpr UINT XTPWM_INITCOMMANDSPOPUP = 0x285B;        // 0, the popup bar
constexpr UINT XTPWM_TOOLBARCONTEXTMENU = 0x285C;       // the toolbar, the popup bar
constexpr UINT XTPWM_UNINITCOMMANDSPOPUP = 0x285D;      // 0, the popup bar
constexpr UINT XTPWM_BEFORECREATECONTROL = 0x285E;      // 0, XTP_COMMANDBARS_CREATECONTROL*; non-zero = handled
constexpr UINT XTPWM_AFTERCREATECONTROL = 0x285F;       // 0, XTP_COMMANDBARS_CREATECONTROL*
constexpr UINT XTPWM_GETMDICHILDICON = 0x2860;          // 0, 0 (to the active MDI child): an HICON or 0
constexpr UINT XTPWM_CREATECOMMANDBAR = 0x2861;         // 0, XTP_COMMANDBARS_CREATEBAR*
constexpr UINT XTPWM_CONTROLNOTIFY = 0x2862;            // the command id, NMXTPCONTROL*; non-zero = handled
constexpr UINT XTPWM_TOOLBARRESET = 0x2864;             // 0, the bar
constexpr UINT XTPWM_TEAROFFPOPUP = 0x2867;             // the new toolbar, the popup bar
constexpr UINT XTPWM_SHELLAUTOCOMPLETESTART = 0x2872;   // 0, 0 (posted to a control's edit window)

// The command a site handles when it offers customisation.
constexpr UINT XTP_ID_CUSTOMIZE = 35001;

// A question of the bars to the user (a reset, a changed toolbar), owned by the window given and
// titled with the program's name (the application's, else its file's), as the framework's
// message boxes are: a box without a title would read "Error". The button pressed.
int XTPCommandBarsQuestion(HWND owner, const wchar_t* text, UINT flags);

// A key arriving while a bar tracks (XTPWM_TRACKINGKEYDOWN).
struct XTP_COMMANDBARS_KEY {
    UINT key = 0;
    LPARAM keyData = 0;
};

// XTPWM_BEFORECREATECONTROL / XTPWM_AFTERCREATECONTROL.
struct XTP_COMMANDBARS_CREATECONTROL {
    int nID = 0;
    CXTPControl* pControl = nullptr;     // out: the site may put its own control here
    int reserved = 0;
    int nIndex = 0;                      // the item's position in the menu
    CMenu* pMenu = nullptr;
    CXTPCommandBar* pCommandBar = nullptr;
    CString strCaption;
    int controlType = 0;
    int buttonStyle = 0;
};

// XTPWM_CREATECOMMANDBAR; fields a sender does not use are 0.
struct XTP_COMMANDBARS_CREATEBAR {
    CXTPCommandBar* pCommandBar = nullptr;   // in and out
    BOOL bPopup = FALSE;
    BOOL bExpandBar = FALSE;
    BOOL bCustomBar = FALSE;
    BOOL bTearOffBar = FALSE;
    const wchar_t* lpcstrCaption = nullptr;
    int nID = 0;
};

// XTPWM_CONTROLNOTIFY: a notification head (window 0, id = the command, code) and the control.
struct NMXTPCONTROL {
    NMHDR hdr = {};
    CXTPControl* pControl = nullptr;
};
constexpr UINT XTP_CN_EXECUTE = 100;

// ---- the bar list -----------------------------------------------------------------------------------

// An ordered list of bars whose references it holds.
class CXTPCommandBarList : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPCommandBarList)
public:
    explicit CXTPCommandBarList(CXTPCommandBars* commandBars = nullptr);
    ~CXTPCommandBarList() override;

    // Appends the bar and takes over the caller's reference.
    virtual void Add(CXTPCommandBar* bar);
    CXTPCommandBar* GetAt(int index) const;
    int GetCount() const { return static_cast<int>(m_arrBars.GetSize()); }
    BOOL Contains(const CXTPCommandBar* bar) const;
    // The first bar with the bar id; the id comes from the bar class, so an empty list or a list
    // of bars without ids finds nothing.
    CXTPCommandBar* FindById(int barId) const;
    // Releases every bar.
    void RemoveAll();
    // The highest bar id of the bars as they were added (0 for an empty list).
    int GetHighestBarId() const { return m_nHighestBarId; }

    // Restoring a loaded list's references (a popup control names the bar it opens by id; see
    // CXTPControlPopup::RestoreCommandBarReferences). BeginReference answers whether the bar may be
    // opened from where the restore stands (FALSE for a bar whose own references are being restored
    // around it: a loop) and, when it does, EndReference, called once the bar's own references are
    // restored, whether the reference is kept: a stored reference may also go deeper than any menu
    // or share a bar so often that copying the menus out (originals, clones, comparisons) would
    // never end. A dropped reference leaves the control without a menu. A bar restored as a root
    // (a loaded toolbar or context menu) is wrapped in the two calls as well. Lookups by id use an
    // index made on the first one, for the ids do not change while a list is restored.
    CXTPCommandBar* FindReferenced(int barId);
    BOOL BeginReference(CXTPCommandBar* bar);
    BOOL EndReference(CXTPCommandBar* bar);

protected:
    CXTPCommandBars* m_pCommandBars; // not owned
    CPtrArray m_arrBars;             // CXTPCommandBar*, reference held

private:
    struct ReferenceState;
    std::unique_ptr<ReferenceState> m_pReferences; // made by the first restore
    std::unordered_set<const CXTPCommandBar*> m_setBars; // the bars of m_arrBars, for Contains
    int m_nHighestBarId = 0;
};

// The popup bars registered as context menus.
class CXTPCommandBarsContextMenus : public CXTPCommandBarList {
    DECLARE_DYNAMIC(CXTPCommandBarsContextMenus)
public:
    explicit CXTPCommandBarsContextMenus(CXTPCommandBars* commandBars) : CXTPCommandBarList(commandBars) {}
    // Also marks a popup bar as a context menu, so that it is saved and loaded as one.
    void Add(CXTPCommandBar* bar) override;
};

// ---- the process-wide bar classes ------------------------------------------------------------------------

// What the command bars make their bars from. Each bar class sets its entry when it is built;
// until then the entry is null and making such a bar answers null.
struct XTP_COMMANDBARS_CLASSES {
    const CRuntimeClass* pToolBarClass = nullptr;
    const CRuntimeClass* pMenuBarClass = nullptr;
    const CRuntimeClass* pPopupBarClass = nullptr;
    const CRuntimeClass* pPopupToolBarClass = nullptr;
    const CRuntimeClass* pDockBarClass = nullptr;
};
XTP_COMMANDBARS_CLASSES& GetCommandBarsClasses();

// ---- the saved state --------------------------------------------------------------------------------------

// What every bar and control exchange of the controls stream is given (the store's m_pContext
// points here).
struct XTP_COMMANDBARS_PROPEXCHANGE_PARAM {
    BOOL bSaveOnlyCustomized = TRUE;     // only built-in bars the user changed, and own bars
    BOOL bLoadSilent = FALSE;            // no questions while merging
    BOOL bSaveOriginalControls = TRUE;   // the original collections travel with the controls
    CXTPCommandBars* pCommandBars = nullptr; // not owned: loaded bars attach to it
};

// The command-bar classes a stream may name, so that a program that names none of them still
// links and registers them (framework/Object.h). count receives the number of entries.
const CRuntimeClass* const* XTPCommandBarsStreamClasses(int* count);

// ---- the manager ---------------------------------------------------------------------------------------

class CXTPCommandBars : public CCmdTarget {
    DECLARE_DYNCREATE(CXTPCommandBars)
public:
    CXTPCommandBars();
    ~CXTPCommandBars() override;
    void OnFinalRelease() override;

    // ---- virtual slots, in order ----
    virtual CXTPMenuBar* GetMenuBar() const;
    // Re-lays out the site: a frame at once (or at the next idle update with delay), another site
    // by a WM_SIZE of its client size. Nothing while layout is locked or without a site window.
    virtual void RelayoutFrame(BOOL delay = FALSE);
    virtual BOOL IsCommandHidden(UINT id);
    virtual BOOL IsControlHidden(CXTPControl* control);
    // The menu resource id of the active document template (MDI frames), else 0.
    virtual UINT GetActiveDocTemplateId();
    virtual void ShowToolbarsContextMenu(CXTPCommandBar* toolBar, CPoint point);
    virtual CXTPPopupBar* CreateToolbarsContextMenu();
    virtual void AddHiddenControlsToExpandMenu(CXTPToolBar* toolBar, CXTPPopupBar* expandBar);
    virtual void AddAddRemoveMenuToExpandMenu(CXTPToolBar* toolBar, CXTPPopupBar* expandBar);
    virtual void AddToolBarBand(CXTPToolBar* toolBar);
    virtual void RemoveToolBarBand(CXTPToolBar* toolBar);
    virtual void OnTrackingChanged(CXTPCommandBar* bar, BOOL tracking);
    virtual CXTPToolBar* CreateCustomToolBar(const wchar_t* title, int id, BOOL tearOff = FALSE);
    virtual void SaveBarList(CXTPPropExchange* px, CXTPCommandBarList* list);
    // FALSE when a bar cannot be made; an archive error is let through to the caller.
    virtual BOOL LoadBarList(CXTPPropExchange* px, CXTPCommandBarList* list);
    virtual void CollectBarsForSaving(CXTPCommandBarList* list, const XTP_COMMANDBARS_PROPEXCHANGE_PARAM& params);
    virtual void MergeLoadedBars(CXTPCommandBarList* list, BOOL silent);
    virtual void CollectKeyboardTipsOfBar(CXTPCommandBar* bar);

    // ---- site and creation ----
    // Stores the site, asks it (without running anything) whether it handles the customize
    // command, and notes a right-to-left layout.
    void SetSite(CWnd* site);
    CWnd* GetSite() const { return m_pFrame; }
    // The site's child with the framework's status-bar id when it is the toolkit's status bar.
    CXTPStatusBar* GetFrameStatusBar() const;
    // The four dock bars (top, bottom, left, right) as children of the site; FALSE when one
    // cannot be made, so that the site's creation fails instead of an exception crossing its
    // window procedure.
    [[nodiscard]] BOOL CreateDockBars();
    // side 0 top, 1 bottom, 2 left, 3 right; null above 3 or before CreateDockBars.
    CXTPDockBar* GetDockBar(int side) const;
    // A window that ends with these command bars (their first dock bar's; null without dock
    // bars). A CWndEndWatch on it tells a caller whose call reached the site whether the site's
    // answer released them: closing the frame, or making its command bars anew while the frame
    // stays, which the frame's window still being there does not tell.
    const CWnd* GetEndMark() const;
    // The site's rebar child (AFX_IDW_REBAR) when it is the toolkit's rebar, else null. With one,
    // custom toolbars become its bands (AddToolBarBand, band style RBBS_BREAK|RBBS_GRIPPERALWAYS)
    // and lose them when they go (RemoveToolBarBand).
    CXTPReBar* GetFrameReBar() const;
    // Null while the bar classes do not exist, or when the window or the menu cannot be made.
    CXTPMenuBar* CreateMenuBar(const wchar_t* title, UINT menuId);
    CXTPToolBar* CreateToolBar(const wchar_t* title, int position, const CRuntimeClass* toolBarClass = nullptr);
    // A popup bar of the process-wide popup class with the command bars set; the caller releases
    // it. Null while there is no popup-bar class.
    static CXTPPopupBar* CreatePopupBar(CXTPCommandBars* commandBars);

    // ---- popup runs ----
    // Runs the popup bar as a context menu at the screen point until it closes. flags are the
    // TrackPopupMenu values: 0x1 keep the popups already open (nested), 0x2 the right button
    // selects too, 0x8 right-align, 0x20 bottom-align, 0x80 no notifications and no command-UI
    // update, 0x100 return the chosen id instead of executing it. Returns that id (0 when the
    // menu was dismissed) with 0x100, else 1; 0 without a popup bar or when it cannot open.
    static int RunPopupBar(CXTPPopupBar* popupBar, UINT flags, int x, int y, CWnd* owner = nullptr,
                           LPCRECT exclude = nullptr, CWnd* commandWindow = nullptr);
    // A temporary popup bar built from the Windows menu, run as above; 0 for an invalid menu.
    int RunMenuAsPopup(CMenu* menu, UINT flags, int x, int y, CWnd* commandWindow = nullptr,
                       LPCRECT exclude = nullptr);

    int GetCount() const { return static_cast<int>(m_arrToolBars.GetSize()); }
    CXTPToolBar* GetAt(int index) const;
    int FindIndex(const CXTPToolBar* toolBar) const;
    // Id 0 finds nothing, even when a bar has id 0.
    CXTPToolBar* GetToolBarById(int barId) const;
    void RemoveToolBar(CXTPToolBar* toolBar);
    void RemoveAllToolBars();
    void ToggleVisible(int index);

    // Gives the bar the command bars and the title, makes its window at the position (0..3 docked,
    // 4 floating) and appends it; on failure the bar is released and FALSE answered.
    BOOL AddToolBar(CXTPToolBar* toolBar, const wchar_t* title, int position);
    // Docks the bar in the dock bar (at the screen rectangle when given) when its flags allow that
    // side; FALSE without a dock bar or when refused.
    BOOL DockCommandBar(CXTPToolBar* toolBar, LPCRECT screenRect, CXTPDockBar* dockBar);
    BOOL DockCommandBarAt(CXTPToolBar* toolBar, int side);
    // Takes the bar out of its dock bar and makes it floating when it may float.
    BOOL FloatCommandBar(CXTPToolBar* toolBar);

    // The dock bar near the screen point: the preferred one when the point lies inside its window
    // rectangle grown by 20 pixels, else the first such of top, bottom, left, right; null when none.
    CXTPDockBar* CanDock(CPoint point, CXTPDockBar* preferred = nullptr) const;
    // Runs a frame layout that was left for the idle update.
    void ApplyDelayedFrameLayout();

    // ---- shared services ----
    // The own paint manager, else the process-wide one (null while there is none).
    CXTPPaintManager* ResolvePaintManager() const;
    CXTPImageManager* ResolveImageManager() const;
    // Takes a reference; null goes back to the process-wide one.
    void SetPaintManager(CXTPPaintManager* paintManager);
    void SetImageManager(CXTPImageManager* imageManager);
    CXTPCommandBarsOptions* GetCommandBarsOptions() const { return m_pOptions; }
    // The options of the command bars given, or null without them (bars before they have a site).
    static CXTPCommandBarsOptions* OptionsOf(const CXTPCommandBars* commandBars)
    {
        return commandBars ? commandBars->m_pOptions : nullptr;
    }
    CXTPShortcutManager* GetShortcutManager() const { return m_pShortcutManager; }
    CXTPToolTipContext* GetToolTipContext() const { return m_pToolTipContext; }
    CXTPCommandBarsContextMenus* GetContextMenus() const { return m_pContextMenus; }
    CXTPControlDragTracker* GetDragTracker() const { return m_pDragTracker.get(); }
    BOOL IsRightToLeftLayout() const;
    BOOL IsFrameHookActive() const;
    // The frame-skin hook, owned from here on (null removes it); this program installs none.
    void SetFrameHook(CXTPFrameSkinHook* hook);
    CXTPFrameSkinHook* GetFrameHook() const { return m_pFrameHook; }
    BOOL IsCustomizeAvail() const { return m_bCustomizeAvail; }

    // ---- actions ----
    // Controls made from menus and by id then share an action per command; off unless turned on.
    void EnableActions(BOOL enable = TRUE) { m_bEnableActions = enable; }
    BOOL IsActionsEnabled() const { return m_bEnableActions; }
    CXTPControlActions* GetActions() const { return m_pActions; }
    // The action of the id, made (with the id's string resource as its prompt) when missing.
    CXTPControlAction* CreateAction(int id);
    // The action of the id, else null.
    CXTPControlAction* FindAction(int id) const;

    // ---- options and adaptive menus ----
    void MarkCommandUsed(UINT id);
    // The "%s-Options" section of the profile; saving empties it first. User options only.
    void SaveOptions(const wchar_t* profileName);
    // A failure to allocate part way ends the load (what loaded before it stays) and does not
    // leave the call; the same holds for LoadBarStateProfile.
    void LoadOptions(const wchar_t* profileName);
    // The bars' placements, the dock bars' rows and (on sites that offer customisation) the
    // controls stream under the profile name; then the shortcuts.
    void SaveBarStateProfile(const wchar_t* profileName, BOOL onlyCustomized = FALSE);
    void LoadBarStateProfile(const wchar_t* profileName, BOOL silent = FALSE);
    // The pieces of the saved state (XTPCommandBarsState.cpp).
    void GetBarStateInfo(CXTPBarStateInfo& state) const;
    void SetBarStateInfo(CXTPBarStateInfo& state);
    void SaveDockBarsState(const wchar_t* profileName);
    void LoadDockBarsState(const wchar_t* profileName);
    // Where a controls stream too large for the profile goes: the path set here, else a file in
    // the user's application-data folder, else beside the program.
    CString GetControlsFileName(const wchar_t* profileName) const;
    void SetControlsFileName(const wchar_t* path) { m_strControlsFileName = path ? path : L""; }
    // The controls stream of the bars to keep, and its reading back and merging; FALSE when an
    // archive error stopped it (nothing is merged then).
    [[nodiscard]] BOOL SaveControlsStream(CFile* file, const XTP_COMMANDBARS_PROPEXCHANGE_PARAM& params);
    [[nodiscard]] BOOL LoadControlsFromFile(CFile* file, BOOL silent);
    // TRUE when the shortcut manager keeps an accelerator table of its own, so that the site's
    // resource accelerators must not translate keys as well.
    BOOL ShortcutManagerOwnsAccelerators() const;

    // ---- customize mode ----
    void SetCustomizeMode(BOOL customize);
    BOOL IsCustomizeMode() const { return m_bCustomizeMode; }
    // Every bar and control may then be customized, whatever the bar's own setting or the
    // control's lock says; off unless a program turns it on (this one does not).
    void EnableCustomizeAllBars(BOOL enable = TRUE) { m_bCustomizeAllBars = enable; }
    BOOL IsCustomizeAllBarsEnabled() const { return m_bCustomizeAllBars; }
    void SetCustomizeSelection(CXTPControl* control);
    CXTPControl* GetCustomizeSelection() const { return m_pCustomizeSelection; }

    // ---- keyboard tips ----
    CXTPCommandBar* GetKeyboardTipsBar() const { return m_pKeyboardTipsBar; }
    int GetKeyboardTipsLevel() const { return m_nKeyboardTipsLevel; }
    // The level the next tips open at (a bar that starts keyboard tracking shows level 1).
    void SetKeyboardTipsLevel(int level) { m_nKeyboardTipsLevel = level; }
    // Destroys every tip window and forgets the tips, the tip bar and the level.
    void CloseKeyboardTips();
    // Shows the tips of the bar at the level (when the options' keyboard-tips switch is on).
    void OpenKeyboardTips(CXTPCommandBar* bar, int level);
    // A key typed while tips show: narrows them, activates the one completed or beeps.
    void OnKeyboardTipChar(UINT virtualKey);
    // Takes the tip over (the bars collect their tips through this).
    void AddKeyboardTip(CXTPCommandBarKeyboardTip* tip) { m_arrKeyboardTips.Add(tip); }
    int GetKeyboardTipCount() const { return static_cast<int>(m_arrKeyboardTips.GetSize()); }
    CXTPCommandBarKeyboardTip* GetKeyboardTip(int index) const
    {
        return static_cast<CXTPCommandBarKeyboardTip*>(m_arrKeyboardTips.GetAt(index));
    }

    // ---- keyboard navigation ----
    // Alt+letter (or a letter in a tracking toolbar): TRUE when a control was reached.
    BOOL OnAltLetter(UINT virtualKey);
    // Starts keyboard navigation in the toolbar, or (direction 1 or -1) in the next shown one.
    BOOL SetToolBarFocus(CXTPCommandBar* toolBar, int direction = 0);
    // The next toolbar that is shown and not empty, walking from start by step and wrapping
    // once; -1 when none.
    int FindNextVisibleToolBar(int start, int step) const;
    // The next navigable control after start in controls; with the options' "use in all bars"
    // bit the walk goes on through the following shown toolbars and around (controls then names
    // the collection the index belongs to). -1 when there is none.
    int FindNextNavigableControl(CXTPControls*& controls, int start) const;
    // The control whose mnemonic answers to the key, searched from after the start bar's hot
    // control (across the shown toolbars when the options say so): an explicit mnemonic wins, a
    // first letter counts only on the menu bar or a tracking bar. *ambiguous tells whether another
    // control answers too. Null when none does.
    CXTPControl* FindMnemonicControl(CXTPCommandBar* startBar, UINT key, BOOL* ambiguous) const;

    // ---- keyboard cues ----
    void SetKeyboardCuesShown(BOOL show);
    BOOL AreKeyboardCuesShown() const { return m_bKeyboardCuesShown; }
    BOOL AreKeyboardCuesOnDemand() const { return m_bKeyboardCuesOnDemand; }

    // ---- the site's messages ----
    // TRUE when the message is consumed (*result then holds the answer).
    BOOL OnFrameMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // TRUE when the keystroke is consumed.
    BOOL PreTranslateFrameMessage(MSG* msg);
    void OnSetPreviewMode(BOOL preview);
    // After a theme or colour change: every bar re-laid out and the site redrawn with its frame.
    void RedrawCommandBars();
    // Ends the tracking of every bar of the calling thread (its mouse manager's track-lost).
    static void EndAllTracking();
    // Whether the calling thread tracks a popup bar (a menu or context menu is up).
    static BOOL IsPopupBarTracked();
    // The calling thread's managers, cached here on first use.
    CXTPMouseManager* GetThreadMouseManager();
    CXTPKeyboardManager* GetThreadKeyboardManager();
    void LockLayout(BOOL lock) { m_bLayoutLocked = lock; }
    BOOL IsLayoutLocked() const { return m_bLayoutLocked; }

    int m_nHelpIdOfSelection = 0;    // help id of the selected control (F1)

private:
    friend class CXTPCommandBarsOptions;

    // What the destructor did before memory could wait: bars, dock bars, managers and actions go.
    // Runs once, at the final release or at the destructor, whichever comes first.
    void EndCommandBars();
    BOOL IsFrameSite() const;
    void RedrawToolBars();
    // LoadBarStateProfile's reading and applying of the controls, placements and dock bars.
    void LoadBarStateSections(CWinApp* app, const wchar_t* profileName, BOOL silent);

    CPtrArray m_arrKeyboardTips;                      // CXTPCommandBarKeyboardTip*
    CXTPCommandBar* m_pKeyboardTipsBar = nullptr;     // not owned
    int m_nKeyboardTipsLevel = 0;
    int m_nTypedTipChars = 0;
    // Alt+letter reached a control: the release of that Alt is not Alt pressed alone.
    BOOL m_bEatAltRelease = FALSE;
    std::unique_ptr<CXTPControlDragTracker> m_pDragTracker;
    CXTPPaintManager* m_pPaintManager = nullptr;      // reference held
    CXTPImageManager* m_pImageManager = nullptr;      // reference held
    CXTPControl* m_pCustomizeSelection = nullptr;     // reference held
    BOOL m_bCustomizeMode = FALSE;
    BOOL m_bCustomizeAvail = FALSE;
    WORD m_nMenuResourceId = 0;
    BOOL m_bEnableActions = FALSE;
    BOOL m_bCustomizeModeCopy = FALSE;
    CXTPCommandBarsOptions* m_pOptions = nullptr;     // reference held
    CXTPCommandBarsContextMenus* m_pContextMenus = nullptr; // reference held
    CPtrArray m_arrToolBars;                          // CXTPToolBar*, reference held
    CXTPDockBar* m_pDocks[4] = {};                    // owned
    CWnd* m_pFrame = nullptr;                         // not owned: the site
    CXTPToolTipContext* m_pToolTipContext = nullptr;  // reference held
    CXTPMouseManager* m_pMouseManager = nullptr;      // not owned: the thread's
    CXTPKeyboardManager* m_pKeyboardManager = nullptr; // not owned: the thread's
    BOOL m_bKeyboardCuesShown = TRUE;
    CXTPShortcutManager* m_pShortcutManager = nullptr; // owned, once the class exists
    CXTPControlActions* m_pActions = nullptr;          // reference held
    CXTPFrameSkinHook* m_pFrameHook = nullptr;         // owned; none in this program
    BOOL m_bLayoutLocked = FALSE;
    BOOL m_bKeyboardCuesOnDemand = FALSE;
    BOOL m_bRightToLeft = FALSE;
    BOOL m_bPreviewMode = FALSE;
    CString m_strControlsFileName;
    BOOL m_bCustomizeAllBars = FALSE;
};
