#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPTabClientWnd.h"

#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPMouseManager.h"

#include "framework/window/DocTemplate.h"
#include "framework/window/Document.h"
#include "framework/window/FrameWnd.h"
#include "framework/window/MdiFrame.h"
#include "framework/window/WinApp.h"
#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControlAction.h"
#include "toolkit/commandbars/XTPControlEdit.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPDockBar.h"
#include "toolkit/commandbars/XTPDockContext.h"
#include "toolkit/commandbars/XTPMenuBar.h"
#include "toolkit/commandbars/XTPFrameSkinHook.h"
#include "toolkit/commandbars/XTPMouseManager.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/commandbars/XTPReBar.h"
#include "toolkit/commandbars/XTPShortcutManager.h"
#include "toolkit/commandbars/XTPKeyboardTip.h"
#include "toolkit/commandbars/XTPToolBar.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/foundation/XTPHelpContext.h"
#include "toolkit/foundation/XTPHookManager.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPMenuSoundPlayer.h"
#include "toolkit/foundation/XTPPropExchangeIniFile.h"
#include "toolkit/foundation/XTPPropExchangeRegistry.h"
#include "toolkit/foundation/XTPToolTipContext.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

IMPLEMENT_DYNAMIC(CXTPCommandBarList, CCmdTarget)
IMPLEMENT_DYNAMIC(CXTPCommandBarsContextMenus, CXTPCommandBarList)
IMPLEMENT_DYNCREATE(CXTPCommandBars, CCmdTarget)

namespace {

// The TrackPopupMenu flags a popup run understands.
constexpr UINT kRunKeepOpen = 0x1;          // TPM_RECURSE: nested above the popups already open
constexpr UINT kRunRightButton = 0x2;       // TPM_RIGHTBUTTON
constexpr UINT kRunRightAlign = 0x8;        // TPM_RIGHTALIGN
constexpr UINT kRunBottomAlign = 0x20;      // TPM_BOTTOMALIGN
constexpr UINT kRunNoNotify = 0x80;         // TPM_NONOTIFY
constexpr UINT kRunReturnCommand = 0x100;   // TPM_RETURNCMD
// The owner styles that make a context menu open to the left of its point.
constexpr LONG kRightToLeftStyles = WS_EX_LAYOUTRTL | WS_EX_RIGHT;

// The toolbar-list control of the toolbars context menu.
constexpr int kToolbarsListId = 0xE800;

// A dock bar takes part in docking within this many pixels outside its window rectangle.
constexpr int kDockNearPixels = 20;
// The bar type of a ribbon, which takes the wheel to turn its tabs.
constexpr int kRibbonBarTypeForWheel = 3;

// The four dock bars in the order of the dock-bar array: top, bottom, left, right.
struct DockBarSpec {
    UINT id;
    DWORD sideBits;
};
constexpr DockBarSpec kDockBars[4] = {
    {XTP_IDW_DOCKBAR_TOP, XTP_DOCKBAR_TOP},
    {XTP_IDW_DOCKBAR_BOTTOM, XTP_DOCKBAR_BOTTOM},
    {XTP_IDW_DOCKBAR_LEFT, XTP_DOCKBAR_LEFT},
    {XTP_IDW_DOCKBAR_RIGHT, XTP_DOCKBAR_RIGHT},
};

constexpr DWORD kDockBarWindowStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

// The tooltip style bit the bars' tips add (no prefix processing of their texts).
constexpr DWORD kBarTipStyle = 2;

// The idle flag a frame keeps for a layout left to the next idle update.
constexpr UINT kIdleLayout = CFrameWnd::idleLayout;

bool IsNearDockBar(const CXTPDockBar* dockBar, CPoint point)
{
    if (!dockBar || !dockBar->GetSafeHwnd())
        return false;
    if (!(dockBar->GetBarStyle() & (XTP_DOCKBAR_ALIGN_HORZ | XTP_DOCKBAR_ALIGN_VERT)))
        return false;
    RECT rect;
    dockBar->GetWindowRect(&rect);
    return rect.left - kDockNearPixels < point.x && point.x < rect.right + kDockNearPixels &&
           rect.top - kDockNearPixels < point.y && point.y < rect.bottom + kDockNearPixels;
}

bool BelongsToForegroundProcess(HWND window)
{
    HWND foreground = ::GetForegroundWindow();
    if (!window || !foreground)
        return false;
    DWORD foregroundProcess = 0;
    DWORD windowProcess = 0;
    ::GetWindowThreadProcessId(foreground, &foregroundProcess);
    ::GetWindowThreadProcessId(window, &windowProcess);
    return foregroundProcess == windowProcess;
}

} // namespace

XTP_COMMANDBARS_CLASSES& GetCommandBarsClasses()
{
    static XTP_COMMANDBARS_CLASSES classes = [] {
        XTP_COMMANDBARS_CLASSES initial;
        initial.pDockBarClass = RUNTIME_CLASS(CXTPDockBar);
        initial.pPopupBarClass = RUNTIME_CLASS(CXTPPopupBar);
        initial.pPopupToolBarClass = RUNTIME_CLASS(CXTPPopupToolBar);
        initial.pToolBarClass = RUNTIME_CLASS(CXTPToolBar);
        initial.pMenuBarClass = RUNTIME_CLASS(CXTPMenuBar);
        return initial;
    }();
    return classes;
}

// ---- CXTPCommandBarList -----------------------------------------------------------------------------

namespace {

// How deep restored menus may open one another, and how many menus one toolbar or context menu
// may open in all (a shared menu counted each time it is opened) and all of a list together:
// menus are copied out whole for originals and clones and compared whole, so these bound that
// work. Real menus go a few levels deep and open a few hundred menus.
constexpr int kListMaxMenuDepth = 32;
constexpr int kListMaxMenusPerRoot = 4096;
constexpr int kListMaxMenusPerList = 16384;

} // namespace

struct CXTPCommandBarList::ReferenceState {
    struct Bar {
        bool restoring = false; // its own references are being restored
        bool restored = false;
        int menus = 1;          // the menus it opens in all, itself included
        int depth = 0;          // the levels of menus below it
    };
    std::unordered_map<int, CXTPCommandBar*> byId;
    std::unordered_map<const CXTPCommandBar*, Bar> bars;
    std::vector<CXTPCommandBar*> path; // the bars being restored, outermost first
    int budget = kListMaxMenusPerList;
};

CXTPCommandBarList::CXTPCommandBarList(CXTPCommandBars* commandBars) : m_pCommandBars(commandBars) {}

CXTPCommandBarList::~CXTPCommandBarList()
{
    RemoveAll();
}

void CXTPCommandBarList::Add(CXTPCommandBar* bar)
{
    m_arrBars.Add(bar);
    m_setBars.insert(bar);
    if (bar)
        m_nHighestBarId = std::max(m_nHighestBarId, bar->GetBarID());
    m_pReferences.reset();
}

CXTPCommandBar* CXTPCommandBarList::FindReferenced(int barId)
{
    if (!m_pReferences) {
        m_pReferences = std::make_unique<ReferenceState>();
        for (int i = 0; i < GetCount(); ++i)
            m_pReferences->byId.emplace(GetAt(i)->GetBarID(), GetAt(i));
    }
    const auto found = m_pReferences->byId.find(barId);
    return found == m_pReferences->byId.end() ? nullptr : found->second;
}

BOOL CXTPCommandBarList::BeginReference(CXTPCommandBar* bar)
{
    if (!bar)
        return FALSE;
    FindReferenced(0); // (makes the state)
    ReferenceState& state = *m_pReferences;
    ReferenceState::Bar& entry = state.bars[bar];
    if (entry.restoring)
        return FALSE;
    if (entry.restored)
        return TRUE; // its sizes are known; the end of the reference weighs them
    if (static_cast<int>(state.path.size()) >= kListMaxMenuDepth)
        return FALSE;
    entry.restoring = true;
    state.path.push_back(bar);
    return TRUE;
}

BOOL CXTPCommandBarList::EndReference(CXTPCommandBar* bar)
{
    if (!bar || !m_pReferences)
        return FALSE;
    ReferenceState& state = *m_pReferences;
    ReferenceState::Bar& entry = state.bars[bar];
    if (entry.restoring && !state.path.empty() && state.path.back() == bar) {
        state.path.pop_back();
        entry.restoring = false;
        entry.restored = true;
    }
    if (state.path.empty())
        return TRUE; // a root
    ReferenceState::Bar& opener = state.bars[state.path.back()];
    if (static_cast<int>(state.path.size()) + entry.depth >= kListMaxMenuDepth ||
        opener.menus + entry.menus > kListMaxMenusPerRoot || state.budget < entry.menus)
        return FALSE;
    opener.menus += entry.menus;
    opener.depth = std::max(opener.depth, entry.depth + 1);
    state.budget -= entry.menus;
    return TRUE;
}

CXTPCommandBar* CXTPCommandBarList::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return static_cast<CXTPCommandBar*>(m_arrBars[index]);
}

BOOL CXTPCommandBarList::Contains(const CXTPCommandBar* bar) const
{
    return m_setBars.count(bar) != 0;
}

CXTPCommandBar* CXTPCommandBarList::FindById(int barId) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (GetAt(i)->GetBarID() == barId)
            return GetAt(i);
    }
    return nullptr;
}

void CXTPCommandBarList::RemoveAll()
{
    m_pReferences.reset();
    m_setBars.clear();
    m_nHighestBarId = 0;
    CPtrArray bars;
    bars.Copy(m_arrBars);
    m_arrBars.RemoveAll();
    for (INT_PTR i = 0; i < bars.GetSize(); ++i)
        static_cast<CXTPCommandBar*>(bars[i])->InternalRelease();
}

void CXTPCommandBarsContextMenus::Add(CXTPCommandBar* bar)
{
    // The mark travels with the saved state: a popup loaded without it is taken for a submenu and
    // never comes back as a context menu.
    if (bar && bar->IsKindOf(RUNTIME_CLASS(CXTPPopupBar)))
        static_cast<CXTPPopupBar*>(bar)->SetContextMenu(TRUE);
    CXTPCommandBarList::Add(bar);
}

// ---- CXTPCommandBars: life ------------------------------------------------------------------------------

CXTPCommandBars::CXTPCommandBars()
{
    m_pDragTracker = std::make_unique<CXTPControlDragTracker>(this);
    m_pOptions = new CXTPCommandBarsOptions;
    m_pOptions->m_pCommandBars = this;
    m_pToolTipContext = new CXTPToolTipContext;
    m_pToolTipContext->ModifyTipStyle(0, kBarTipStyle);
    m_pShortcutManager = new CXTPShortcutManager(this);
    m_pActions = new CXTPControlActions(this);
    m_pContextMenus = new CXTPCommandBarsContextMenus(this);
    // Made now so that the first menu sound does not wait for the player's start.
    GetMenuSoundPlayer();
    m_pOptions->SetKeyboardCuesMode(xtpKeyboardCuesShowWindowsDefault);
}

CXTPCommandBars::~CXTPCommandBars()
{
    EndCommandBars();
}

void CXTPCommandBars::OnFinalRelease()
{
    // The command bars end as their last reference goes (their bars and dock bars go, the end mark
    // with them); only the memory may wait for the end of the message being handled.
    EndCommandBars();
    CCmdTarget::OnFinalRelease();
}

void CXTPCommandBars::EndCommandBars()
{
    // (the actions are the last thing made and the last let go: without them the end is done)
    if (!m_pActions)
        return;
    if (m_pCustomizeSelection)
        m_pCustomizeSelection->InternalRelease();
    m_pCustomizeSelection = nullptr;
    // The customize dialog's menu goes while the drag tracker it unregisters from is still there.
    m_pDragTracker->SetCustomizeDialog(nullptr);
    m_pContextMenus->RemoveAll();
    m_pContextMenus->InternalRelease();
    RemoveAllToolBars();
    for (CXTPDockBar*& dockBar : m_pDocks) {
        delete dockBar;    // destroys its window
        dockBar = nullptr;
    }
    // (a drag may be running its loop on the tracker: it waits, as the bars do, for the end of
    // the message being handled)
    AfxDeleteObject(m_pDragTracker.release());
    // Each let go of and forgotten: a bar held across the call that closed the frame (a popup
    // whose key handling closed it) outlives this object, and what the actions below tell its
    // controls resolves the managers through here; it then finds the global ones.
    if (m_pPaintManager)
        m_pPaintManager->InternalRelease();
    m_pPaintManager = nullptr;
    if (m_pImageManager)
        m_pImageManager->InternalRelease();
    m_pImageManager = nullptr;
    m_pToolTipContext->InternalRelease();
    m_pToolTipContext = nullptr;
    // Nothing after this point reads shortcuts: the actions and the tips only let go of controls.
    m_pShortcutManager->InternalRelease();
    m_pShortcutManager = nullptr;
    GetMenuSoundPlayer().StopThread();
    // Each action lets go of its controls first, so that none keeps a pointer to it; a control
    // still on a held bar lays itself out as it lets go, reading the options.
    m_pActions->RemoveAll();
    m_pActions->InternalRelease();
    m_pActions = nullptr;
    m_pOptions->InternalRelease();
    m_pOptions = nullptr;
    delete m_pFrameHook;
    m_pFrameHook = nullptr;
    m_arrToolBars.RemoveAll();
    CloseKeyboardTips();
    // A bar that outlives these command bars finds no site through them.
    m_pFrame = nullptr;
}

// ---- site and creation ------------------------------------------------------------------------------------

void CXTPCommandBars::SetSite(CWnd* site)
{
    m_pFrame = site;
    if (!site || !site->GetSafeHwnd())
        return;
    AFX_CMDHANDLERINFO info;
    m_bCustomizeAvail = site->OnCmdMsg(XTP_ID_CUSTOMIZE, CN_COMMAND, nullptr, &info);
    m_bRightToLeft = (site->GetExStyle() & WS_EX_LAYOUTRTL) != 0;
}

BOOL CXTPCommandBars::CreateDockBars()
{
    if (!m_pFrame || !m_pFrame->GetSafeHwnd())
        return FALSE;
    const CRuntimeClass* dockBarClass = GetCommandBarsClasses().pDockBarClass;
    for (int side = 0; side < 4; side++) {
        if (m_pDocks[side])
            continue;
        CObject* object = dockBarClass ? dockBarClass->CreateObject() : nullptr;
        auto* dockBar = object && object->IsKindOf(RUNTIME_CLASS(CXTPDockBar)) ? static_cast<CXTPDockBar*>(object) : nullptr;
        if (!dockBar) {
            AfxDeleteObject(object);
            return FALSE;
        }
        if (!dockBar->Create(m_pFrame, kDockBarWindowStyle | kDockBars[side].sideBits, kDockBars[side].id, this)) {
            AfxDeleteObject(dockBar);
            return FALSE;
        }
        m_pDocks[side] = dockBar;
    }
    return TRUE;
}

CXTPDockBar* CXTPCommandBars::GetDockBar(int side) const
{
    return side >= 0 && side < 4 ? m_pDocks[side] : nullptr;
}

const CWnd* CXTPCommandBars::GetEndMark() const { return m_pDocks[0]; }

CXTPMenuBar* CXTPCommandBars::CreateMenuBar(const wchar_t* title, UINT menuId)
{
    const CRuntimeClass* menuBarClass = GetCommandBarsClasses().pMenuBarClass;
    CObject* object = menuBarClass ? menuBarClass->CreateObject() : nullptr;
    if (!object || !object->IsKindOf(RUNTIME_CLASS(CXTPMenuBar))) {
        AfxDeleteObject(object);
        return nullptr;
    }
    auto* menuBar = static_cast<CXTPMenuBar*>(object);
    menuBar->SetCommandBars(this);
    menuBar->SetTitle(title);
    menuBar->SetBarID(1);
    if (!menuBar->CanDockAt(xtpBarTop) || !menuBar->LoadMenu(menuId)) {
        if (CXTPDockBar* dockBar = menuBar->GetDockBar())
            dockBar->RemoveCommandBar(menuBar);
        menuBar->DestroyBar();
        menuBar->InternalRelease();
        return nullptr;
    }
    if (menuId) {
        menuBar->GetControls()->CreateOriginalControls();
        m_nMenuResourceId = static_cast<WORD>(menuId);
    }
    m_arrToolBars.Add(menuBar);
    return menuBar;
}

namespace {

CXTPToolBar* MakeToolBar(const CRuntimeClass* toolBarClass)
{
    CObject* object = toolBarClass ? toolBarClass->CreateObject() : nullptr;
    if (object && object->IsKindOf(RUNTIME_CLASS(CXTPToolBar)))
        return static_cast<CXTPToolBar*>(object);
    AfxDeleteObject(object);
    return nullptr;
}

} // namespace

CXTPToolBar* CXTPCommandBars::CreateToolBar(const wchar_t* title, int position, const CRuntimeClass* toolBarClass)
{
    if (!toolBarClass)
        toolBarClass = GetCommandBarsClasses().pToolBarClass;
    CXTPToolBar* toolBar = MakeToolBar(toolBarClass);
    if (!toolBar || !AddToolBar(toolBar, title, position))
        return nullptr;
    return toolBar;
}

BOOL CXTPCommandBars::AddToolBar(CXTPToolBar* toolBar, const wchar_t* title, int position)
{
    if (!toolBar)
        return FALSE;
    toolBar->SetCommandBars(this);
    toolBar->SetTitle(title);
    if (!toolBar->CanDockAt(position)) {
        toolBar->DestroyBar();
        toolBar->InternalRelease();
        return FALSE;
    }
    m_arrToolBars.Add(toolBar);
    return TRUE;
}

CXTPToolBar* CXTPCommandBars::CreateCustomToolBar(const wchar_t* title, int id, BOOL tearOff)
{
    CXTPToolBar* toolBar = MakeToolBar(GetCommandBarsClasses().pToolBarClass);
    if (!toolBar)
        return nullptr;
    toolBar->SetCommandBars(this);
    if (m_pFrame && m_pFrame->GetSafeHwnd()) {
        XTP_COMMANDBARS_CREATEBAR record;
        record.pCommandBar = toolBar;
        record.bCustomBar = TRUE;
        record.bTearOffBar = tearOff;
        record.lpcstrCaption = title;
        record.nID = id;
        // The site's answer may close the frame, and these command bars with it, or make its
        // command bars anew: the new bar is then let go without them, and nothing of them is
        // touched.
        const HWND frameWindow = m_pFrame->GetSafeHwnd();
        const CWndEndWatch barsEnd(GetEndMark());
        m_pFrame->SendMessage(XTPWM_CREATECOMMANDBAR, 0, reinterpret_cast<LPARAM>(&record));
        if (!::IsWindow(frameWindow) || barsEnd.Ended()) {
            toolBar->SetCommandBars(nullptr);
            toolBar->InternalRelease();
            return nullptr;
        }
    }
    toolBar->SetTitle(title);
    if (!toolBar->CanDockAt(tearOff ? xtpBarFloating : xtpBarTop)) {
        toolBar->DestroyBar();
        toolBar->InternalRelease();
        return nullptr;
    }
    m_arrToolBars.Add(toolBar);
    toolBar->SetBarID(id);
    toolBar->SetBuiltIn(FALSE);
    toolBar->SetTearOff(tearOff);
    if (!tearOff)
        RelayoutFrame(FALSE);
    AddToolBarBand(toolBar);
    return toolBar;
}

BOOL CXTPCommandBars::DockCommandBar(CXTPToolBar* toolBar, LPCRECT screenRect, CXTPDockBar* dockBar)
{
    if (!toolBar || !dockBar)
        return FALSE;
    const int side = dockBar->GetPosition();
    if (!(toolBar->GetFlags() & (1u << side)))
        return FALSE;
    // A floating window becomes a child again before the dock bar adopts it.
    if (toolBar->GetSafeHwnd() && (toolBar->GetStyle() & WS_POPUP))
        toolBar->CreateBarWindow(dockBar, FALSE);
    dockBar->DockCommandBar(toolBar, screenRect);
    toolBar->SetPosition(side);
    return TRUE;
}

BOOL CXTPCommandBars::DockCommandBarAt(CXTPToolBar* toolBar, int side)
{
    return DockCommandBar(toolBar, nullptr, GetDockBar(side));
}

BOOL CXTPCommandBars::FloatCommandBar(CXTPToolBar* toolBar)
{
    if (!toolBar || !(toolBar->GetFlags() & xtpBarFlagFloating))
        return FALSE;
    if (CXTPDockBar* dockBar = toolBar->GetDockBar())
        dockBar->RemoveCommandBar(toolBar);
    toolBar->SetPosition(xtpBarFloating);
    return TRUE;
}

CXTPPopupBar* CXTPCommandBars::CreatePopupBar(CXTPCommandBars* commandBars)
{
    const CRuntimeClass* popupClass = GetCommandBarsClasses().pPopupBarClass;
    if (!popupClass)
        return nullptr;
    CObject* object = popupClass->CreateObject();
    if (!object)
        return nullptr;
    if (!object->IsKindOf(RUNTIME_CLASS(CXTPPopupBar))) {
        AfxDeleteObject(object);
        return nullptr;
    }
    auto* popupBar = static_cast<CXTPPopupBar*>(object);
    popupBar->SetCommandBars(commandBars);
    return popupBar;
}

CXTPToolBar* CXTPCommandBars::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return static_cast<CXTPToolBar*>(m_arrToolBars[index]);
}

int CXTPCommandBars::FindIndex(const CXTPToolBar* toolBar) const
{
    return FindPointerInArray(m_arrToolBars, toolBar);
}

CXTPToolBar* CXTPCommandBars::GetToolBarById(int barId) const
{
    // Id 0 is what a bar has before it is given one, so it never names a bar.
    if (barId == 0)
        return nullptr;
    for (int i = 0; i < GetCount(); ++i) {
        if (GetAt(i)->GetBarID() == barId)
            return GetAt(i);
    }
    return nullptr;
}

namespace {

// Hides the bar, takes it out of its dock bar and destroys it; the caller releases it.
void DismantleToolBar(CXTPCommandBars* commandBars, CXTPToolBar* toolBar)
{
    if (toolBar->GetSafeHwnd())
        toolBar->ShowWindow(SW_HIDE);
    if (CXTPDockBar* dockBar = toolBar->GetDockBar())
        dockBar->RemoveCommandBar(toolBar);
    commandBars->RemoveToolBarBand(toolBar);
    toolBar->DestroyBar();
}

} // namespace

void CXTPCommandBars::RemoveToolBar(CXTPToolBar* toolBar)
{
    const int index = FindIndex(toolBar);
    if (index == -1)
        return;
    DismantleToolBar(this, toolBar);
    RelayoutFrame(FALSE);
    // Found again: destroying the window may have run code that changed the list.
    const int now = FindIndex(toolBar);
    if (now != -1)
        m_arrToolBars.RemoveAt(now);
    toolBar->InternalRelease();
}

void CXTPCommandBars::RemoveAllToolBars()
{
    m_bLayoutLocked = TRUE;
    CPtrArray toolBars;
    toolBars.Copy(m_arrToolBars);
    m_arrToolBars.RemoveAll();
    for (INT_PTR i = 0; i < toolBars.GetSize(); ++i) {
        auto* toolBar = static_cast<CXTPToolBar*>(toolBars[i]);
        DismantleToolBar(this, toolBar);
        toolBar->InternalRelease();
    }
    m_bLayoutLocked = FALSE;
    RelayoutFrame(TRUE);
}

void CXTPCommandBars::ToggleVisible(int index)
{
    CXTPToolBar* toolBar = GetAt(index);
    if (!toolBar)
        return;
    // The site hears of the change and may close the frame with these command bars.
    const CWndEndWatch barsEnd(GetEndMark());
    toolBar->SetVisible(!toolBar->IsVisible());
    if (!barsEnd.Ended())
        m_pOptions->bDirtyState = TRUE;
}

CXTPDockBar* CXTPCommandBars::CanDock(CPoint point, CXTPDockBar* preferred) const
{
    if (IsNearDockBar(preferred, point))
        return preferred;
    for (CXTPDockBar* dockBar : m_pDocks) {
        if (IsNearDockBar(dockBar, point))
            return dockBar;
    }
    return nullptr;
}

void CXTPCommandBars::ApplyDelayedFrameLayout()
{
    if (!IsFrameSite())
        return;
    auto* frame = static_cast<CFrameWnd*>(m_pFrame);
    if (frame->m_nIdleFlags & kIdleLayout) {
        frame->RecalcLayout(TRUE);
        frame->m_nIdleFlags &= ~kIdleLayout;
    }
}

// ---- virtual slots that the bar classes fill --------------------------------------------------------------

CXTPMenuBar* CXTPCommandBars::GetMenuBar() const
{
    CXTPToolBar* toolBar = GetToolBarById(1);
    return toolBar && toolBar->IsKindOf(RUNTIME_CLASS(CXTPMenuBar)) ? static_cast<CXTPMenuBar*>(toolBar) : nullptr;
}

void CXTPCommandBars::ShowToolbarsContextMenu(CXTPCommandBar* toolBar, CPoint point)
{
    if (m_bCustomizeMode)
        return;
    CXTPPopupBar* popupBar = CreateToolbarsContextMenu();
    if (!popupBar)
        return;
    // The site's answer may close the frame, or make its command bars anew, and these command
    // bars go either way: the menu is the caller's own reference, and nothing of this object is
    // read then.
    if (const HWND frameWindow = m_pFrame ? m_pFrame->GetSafeHwnd() : nullptr) {
        const CWndEndWatch barsEnd(GetEndMark());
        ::SendMessageW(frameWindow, XTPWM_TOOLBARCONTEXTMENU, reinterpret_cast<WPARAM>(toolBar),
                       reinterpret_cast<LPARAM>(popupBar));
        if (!::IsWindow(frameWindow) || barsEnd.Ended()) {
            popupBar->InternalRelease();
            return;
        }
    }
    // A site that emptied the menu does not want one.
    if (popupBar->GetControlCount() > 0)
        RunPopupBar(popupBar, IsRightToLeftLayout() ? kRunRightAlign : 0, point.x, point.y);
    popupBar->InternalRelease();
}

CXTPPopupBar* CXTPCommandBars::CreateToolbarsContextMenu()
{
    CXTPPopupBar* popupBar = CreatePopupBar(this);
    // The toolbars list expands at every layout of the menu into one check item per toolbar.
    if (popupBar)
        popupBar->GetControls()->Add(xtpControlButton, kToolbarsListId);
    return popupBar;
}

void CXTPCommandBar::CopyWrappedControlsTo(CXTPCommandBar* target)
{
    if (!target || target == this)
        return;
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* control = GetControl(i);
        // Only what the layout hid for want of room; a control hidden for any other reason too
        // stays out of the expand popup.
        if (control->GetHideFlags() != xtpHideWrap)
            continue;
        if (CXTPControl* copy = target->GetControls()->AddCopyOf(control)) {
            copy->SetHideFlags(0);
            copy->SetBeginGroup(FALSE);
        }
    }
}

void CXTPCommandBars::AddHiddenControlsToExpandMenu(CXTPToolBar* toolBar, CXTPPopupBar* expandBar)
{
    CXTPDockBar* dockBar = toolBar ? toolBar->GetDockBar() : nullptr;
    if (!dockBar || !expandBar)
        return;
    // Every bar of the row lends the buttons it had no room for, in the row's order.
    std::vector<CXTPToolBar*> row;
    dockBar->GetRowBarsByPosition(dockBar->FindBar(toolBar), row);
    for (CXTPToolBar* bar : row)
        bar->CopyWrappedControlsTo(expandBar);
}

void CXTPCommandBars::AddAddRemoveMenuToExpandMenu(CXTPToolBar* toolBar, CXTPPopupBar* expandBar)
{
    if (!toolBar || !expandBar)
        return;
    std::vector<CXTPToolBar*> row;
    if (CXTPDockBar* dockBar = toolBar->GetDockBar())
        dockBar->GetRowBarsByPosition(dockBar->FindBar(toolBar), row);
    else
        row.push_back(toolBar);
    for (CXTPToolBar* bar : row) {
        CXTPControl* item = expandBar->GetControls()->Add(xtpControlPopup, 0);
        if (!item)
            continue;
        CString caption = bar->GetTitle();
        caption.Replace(L"&", L"&&");
        item->SetCaption(caption);
        item->SetFlags(item->GetFlags() | xtpFlagManualUpdate);
        const BOOL enabled = m_bCustomizeAvail && bar->IsBuiltIn() && bar->IsCustomizable();
        item->SetEnabled(enabled);
        if (!enabled || !item->IsKindOf(RUNTIME_CLASS(CXTPControlPopup)))
            continue;
        if (CXTPPopupBar* buttons = CreatePopupBar(this)) {
            bar->FillAddRemoveButtons(buttons);
            buttons->SetAddRemoveButtonsPopup(TRUE);
            static_cast<CXTPControlPopup*>(item)->SetCommandBar(buttons);
            buttons->InternalRelease();
        }
    }
    if (m_bCustomizeAvail) {
        if (CXTPControl* customize = expandBar->GetControls()->Add(xtpControlButton, XTP_ID_CUSTOMIZE))
            customize->SetBeginGroup(TRUE);
    }
}

CXTPReBar* CXTPCommandBars::GetFrameReBar() const
{
    if (!m_pFrame || !m_pFrame->GetSafeHwnd())
        return nullptr;
    HWND child = ::GetDlgItem(m_pFrame->GetSafeHwnd(), AFX_IDW_REBAR);
    return child ? dynamic_cast<CXTPReBar*>(CWnd::FromHandlePermanent(child)) : nullptr;
}

void CXTPCommandBars::AddToolBarBand(CXTPToolBar* toolBar)
{
    CXTPReBar* reBar = GetFrameReBar();
    if (reBar && toolBar)
        (void)reBar->AddToolBar(toolBar, RBBS_BREAK | RBBS_GRIPPERALWAYS);
}

void CXTPCommandBars::RemoveToolBarBand(CXTPToolBar* toolBar)
{
    CXTPReBar* reBar = GetFrameReBar();
    const int band = reBar ? reBar->FindBand(toolBar) : -1;
    if (band != -1)
        reBar->SendMessage(RB_DELETEBAND, static_cast<WPARAM>(band));
}
void CXTPCommandBars::OnTrackingChanged(CXTPCommandBar*, BOOL tracking)
{
    CXTPMouseManager* mouse = GetThreadMouseManager();
    if (!tracking && m_bKeyboardCuesOnDemand && mouse->GetTrackedCount() == 0)
        SetKeyboardCuesShown(FALSE);
    if (m_nKeyboardTipsLevel > 0 && m_pOptions->bShowKeyboardTips) {
        CloseKeyboardTips();
        if (mouse->GetTrackedCount() > 0) {
            // A message, not a timer: it arrives once, after the change has run its course.
            CXTPCommandBar* last = mouse->GetTrackedAt(mouse->GetTrackedCount() - 1);
            if (last->GetSafeHwnd())
                last->PostMessage(WM_TIMER, XTP_TID_SHOWKEYBOARDTIPS, 0);
        }
    }
    if (m_pToolTipContext)
        m_pToolTipContext->CancelToolTip();
}

void CXTPCommandBars::CloseKeyboardTips()
{
    for (INT_PTR i = 0; i < m_arrKeyboardTips.GetSize(); ++i) {
        auto* tip = static_cast<CXTPCommandBarKeyboardTip*>(m_arrKeyboardTips.GetAt(i));
        if (tip->GetSafeHwnd())
            tip->DestroyWindow();
        AfxDeleteObject(tip);
    }
    m_arrKeyboardTips.RemoveAll();
    m_pKeyboardTipsBar = nullptr;
    m_nKeyboardTipsLevel = 0;
    m_nTypedTipChars = 0;
}

CXTPMouseManager* CXTPCommandBars::GetThreadMouseManager()
{
    if (!m_pMouseManager)
        m_pMouseManager = XTPMouseManager();
    return m_pMouseManager;
}

CXTPKeyboardManager* CXTPCommandBars::GetThreadKeyboardManager()
{
    if (!m_pKeyboardManager)
        m_pKeyboardManager = XTPKeyboardManager();
    return m_pKeyboardManager;
}
void CXTPCommandBars::CollectKeyboardTipsOfBar(CXTPCommandBar* bar)
{
    if (bar)
        bar->CollectKeyboardTips();
}

// ---- layout -----------------------------------------------------------------------------------------------

BOOL CXTPCommandBars::IsFrameSite() const
{
    return m_pFrame && m_pFrame->IsKindOf(RUNTIME_CLASS(CFrameWnd));
}

void CXTPCommandBars::RelayoutFrame(BOOL delay)
{
    if (m_bLayoutLocked || !m_pFrame || !m_pFrame->GetSafeHwnd())
        return;
    if (IsFrameSite()) {
        auto* frame = static_cast<CFrameWnd*>(m_pFrame);
        if (delay)
            frame->m_nIdleFlags |= kIdleLayout;
        else
            frame->RecalcLayout(TRUE);
        return;
    }
    RECT client;
    m_pFrame->GetClientRect(&client);
    m_pFrame->SendMessage(WM_SIZE, 0, MAKELPARAM(client.right - client.left, client.bottom - client.top));
}

UINT CXTPCommandBars::GetActiveDocTemplateId()
{
    if (!m_pFrame || !m_pFrame->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)))
        return 0;
    CMDIChildWnd* child = static_cast<CMDIFrameWnd*>(m_pFrame)->MDIGetActive();
    if (!child)
        return m_nMenuResourceId;
    CDocument* document = child->GetActiveDocument();
    if (!document)
        return child->m_nIDHelp;
    const HMENU shared = child->m_hMenuShared;
    CDocTemplate* docTemplate = document->GetDocTemplate();
    if (docTemplate && docTemplate->IsKindOf(RUNTIME_CLASS(CMultiDocTemplate)) &&
        (!shared || docTemplate->m_hMenuShared == shared))
        return docTemplate->m_nIDResource;
    CWinApp* app = AfxGetApp();
    if (!app)
        return 0;
    for (int i = 0; i < app->GetDocTemplateCount(); i++) {
        CDocTemplate* candidate = app->GetDocTemplate(i);
        if (candidate->IsKindOf(RUNTIME_CLASS(CMultiDocTemplate)) && candidate->m_hMenuShared == shared)
            return candidate->m_nIDResource;
    }
    return 0;
}

void CXTPCommandBars::RedrawToolBars()
{
    for (int i = 0; i < GetCount(); ++i)
        GetAt(i)->Redraw();
}

void CXTPCommandBars::RedrawCommandBars()
{
    if (!m_pFrame || !m_pFrame->GetSafeHwnd())
        return;
    // Each visible toolbar's own layout redraws it; the frame is laid out once, after the lock.
    m_bLayoutLocked = TRUE;
    for (int i = 0; i < GetCount(); ++i) {
        CXTPToolBar* toolBar = GetAt(i);
        for (int c = 0; c < toolBar->GetControlCount(); ++c)
            toolBar->GetControl(c)->OnThemeChanged();
        if (toolBar->IsVisible())
            toolBar->RecalcLayout();
    }
    // A tab client over the MDI client takes the new theme too.
    if (auto* mdi = dynamic_cast<CMDIFrameWnd*>(m_pFrame))
        if (auto* tabs = dynamic_cast<CXTPTabClientWnd*>(CWnd::FromHandlePermanent(mdi->m_hWndMDIClient)))
            tabs->Refresh(TRUE);
    for (HWND child = ::GetWindow(m_pFrame->GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        ::InvalidateRect(child, nullptr, FALSE);
    m_bLayoutLocked = FALSE;
    RelayoutFrame(FALSE);
    m_pFrame->SetWindowPos(nullptr, 0, 0, 0, 0,
                           SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    m_pFrame->SendMessage(WM_NCPAINT);
}

void CXTPCommandBars::OnSetPreviewMode(BOOL preview)
{
    if (m_bPreviewMode == preview)
        return;
    m_bPreviewMode = preview;
    m_pShortcutManager->OnPreviewMode(preview);
    for (int i = 0; i < GetCount(); ++i)
        GetAt(i)->OnSetPreviewMode(preview);
}

void CXTPCommandBars::EndAllTracking()
{
    // Tracking is kept by the thread's mouse manager; a thread without one tracks nothing.
    if (CXTPMouseManager* mouse = XTPMouseManagerIfAny())
        mouse->SendTrackLost();
}

// ---- shared services ----------------------------------------------------------------------------------------

CXTPPaintManager* CXTPCommandBars::ResolvePaintManager() const
{
    return m_pPaintManager ? m_pPaintManager : GetGlobalPaintManager();
}

CXTPImageManager* CXTPCommandBars::ResolveImageManager() const
{
    return m_pImageManager ? m_pImageManager : GetGlobalImageManager();
}

void CXTPCommandBars::SetPaintManager(CXTPPaintManager* paintManager)
{
    if (paintManager)
        paintManager->InternalAddRef();
    if (m_pPaintManager)
        m_pPaintManager->InternalRelease();
    m_pPaintManager = paintManager;
}

void CXTPCommandBars::SetImageManager(CXTPImageManager* imageManager)
{
    if (imageManager)
        imageManager->InternalAddRef();
    if (m_pImageManager)
        m_pImageManager->InternalRelease();
    m_pImageManager = imageManager;
}

BOOL CXTPCommandBars::IsRightToLeftLayout() const
{
    if (m_bRightToLeft)
        return TRUE;
    return m_pFrame && m_pFrame->GetSafeHwnd() && (m_pFrame->GetExStyle() & WS_EX_LAYOUTRTL) != 0;
}

BOOL CXTPCommandBars::IsFrameHookActive() const
{
    return m_pFrameHook && m_pFrameHook->IsSkinEnabled() && m_pFrameHook->IsActive();
}

void CXTPCommandBars::SetFrameHook(CXTPFrameSkinHook* hook)
{
    if (hook == m_pFrameHook)
        return;
    AfxDeleteObject(m_pFrameHook);
    m_pFrameHook = hook;
}

BOOL CXTPCommandBars::ShortcutManagerOwnsAccelerators() const
{
    // Only a manager that keeps initial shortcuts stores and restores the site's keys itself.
    return m_pShortcutManager->GetInitialShortcuts() != nullptr;
}

// ---- actions -------------------------------------------------------------------------------------------------------

// Ended command bars (EndCommandBars) keep no actions: code still holding them after the answer
// that ended them finds none and makes none.
CXTPControlAction* CXTPCommandBars::CreateAction(int id)
{
    return m_pActions ? m_pActions->CreateAction(id) : nullptr;
}

CXTPControlAction* CXTPCommandBars::FindAction(int id) const
{
    return m_pActions ? m_pActions->FindAction(id) : nullptr;
}

// ---- options and adaptive menus ----------------------------------------------------------------------------------

BOOL CXTPCommandBars::IsCommandHidden(UINT id)
{
    BOOL value = FALSE;
    return m_pOptions->m_mapHiddenCommands.Lookup(id, value) && !m_pOptions->m_mapUsedCommands.Lookup(id, value);
}

BOOL CXTPCommandBars::IsControlHidden(CXTPControl* control)
{
    if (!control)
        return FALSE;
    if (IsCommandHidden(static_cast<UINT>(control->GetID())))
        return TRUE;
    if (!m_pOptions->bAutoHideUnusedPopups || control->GetType() < xtpControlPopup ||
        control->GetType() > xtpControlSplitButtonPopup)
        return FALSE;
    // A popup whose every item is hidden is hidden too; an empty one is not (it may be filled
    // when it opens).
    CXTPCommandBar* popupBar = control->GetSubBar();
    CXTPControls* controls = popupBar ? popupBar->GetControls() : nullptr;
    if (!controls || controls->GetCount() == 0)
        return FALSE;
    for (int i = 0; i < controls->GetCount(); i++) {
        if (!IsControlHidden(controls->GetAt(i)))
            return FALSE;
    }
    return TRUE;
}

void CXTPCommandBars::MarkCommandUsed(UINT id)
{
    if (!IsCommandHidden(id))
        return;
    m_pOptions->m_mapUsedCommands.SetAt(id, TRUE);
    m_pOptions->bDirtyState = TRUE;
}

void CXTPCommandBars::SaveOptions(const wchar_t* profileName)
{
    CString section;
    section.Format(L"%s-Options", profileName);
    ProfileExchangeHolder px(FALSE, section);
    if (!px.Get())
        return;
    px->EmptySection();
    m_pOptions->DoPropExchange(px.Get(), TRUE);
}

void CXTPCommandBars::LoadOptions(const wchar_t* profileName)
{
    CString section;
    section.Format(L"%s-Options", profileName);
    try {
        ProfileExchangeHolder px(TRUE, section);
        if (px.Get())
            m_pOptions->DoPropExchange(px.Get(), TRUE);
    } catch (const CException&) {
        // Out of memory part way: the options read so far stay, the rest keep their values.
    } catch (const std::exception&) {
    }
}

// ---- customize mode ---------------------------------------------------------------------------------------------

void CXTPCommandBars::SetCustomizeMode(BOOL customize)
{
    m_pOptions->bDirtyState = TRUE;
    m_bCustomizeMode = customize;
    m_bCustomizeModeCopy = customize;
    // The site hears that the selection went (0x2857) and may close the frame with these command
    // bars, or make them anew: nothing more is drawn for them then.
    const CWndEndWatch barsEnd(GetEndMark());
    SetCustomizeSelection(nullptr);
    if (barsEnd.Ended())
        return;
    SetKeyboardCuesShown(customize);
}

void CXTPCommandBars::SetCustomizeSelection(CXTPControl* control)
{
    if (control == m_pCustomizeSelection)
        return;
    // The redraw query repaints a control with or without its customize frame.
    if (CXTPControl* old = m_pCustomizeSelection) {
        m_pCustomizeSelection = nullptr;
        old->OnCmdMsg(XTP_CONTROL_REDRAW_QUERY_ID, XTP_CONTROL_REDRAW_QUERY_CODE, nullptr, nullptr);
        old->InternalRelease();
    }
    m_pCustomizeSelection = control;
    if (control) {
        control->InternalAddRef();
        control->OnCmdMsg(XTP_CONTROL_REDRAW_QUERY_ID, XTP_CONTROL_REDRAW_QUERY_CODE, nullptr, nullptr);
    }
    CWnd* target = m_pDragTracker ? m_pDragTracker->GetCustomizeDialog() : nullptr;
    if (!target)
        target = m_pFrame;
    if (target && target->GetSafeHwnd())
        target->SendMessage(XTPWM_CUSTOMIZESELECTIONCHANGED, 0, 0);
}

// ---- keyboard cues ----------------------------------------------------------------------------------------------

void CXTPCommandBars::SetKeyboardCuesShown(BOOL show)
{
    if (m_bCustomizeMode)
        show = TRUE;
    if (!m_bKeyboardCuesOnDemand || m_bKeyboardCuesShown == show)
        return;
    m_bKeyboardCuesShown = show;
    RedrawToolBars();
}

// ---- the site's messages ------------------------------------------------------------------------------------------

BOOL CXTPCommandBars::IsPopupBarTracked()
{
    const CXTPMouseManager* mouse = XTPMouseManagerIfAny();
    for (int i = 0; mouse && i < mouse->GetTrackedCount(); ++i) {
        if (mouse->GetTrackedAt(i)->GetPosition() == xtpBarPopup)
            return TRUE;
    }
    return FALSE;
}

BOOL CXTPCommandBars::OnFrameMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case XTPWM_REMOVETEAROFF: {
        // A tear-off bar hidden by its own handler; it may have been removed meanwhile, and a
        // new bar may stand at its address, so the ticket names it. A bar shown again before
        // this arrived stays; its next hide must post anew, or it would stay in the list hidden
        // and be saved.
        CXTPToolBar* toolBar = nullptr;
        for (int i = 0; wParam != 0 && i < GetCount() && !toolBar; ++i) {
            if (GetAt(i)->GetRemovalTicket() == static_cast<UINT_PTR>(wParam))
                toolBar = GetAt(i);
        }
        if (toolBar) {
            toolBar->OnRemovalArrived();
            if (!toolBar->IsVisible())
                RemoveToolBar(toolBar);
        }
        if (result)
            *result = 0;
        return TRUE;
    }
    case WM_CLOSE:
        // Closing the site under an open customize dialog would pull the bars from under it.
        if (m_pDragTracker->GetCustomizeDialog()) {
            if (result)
                *result = 0;
            return TRUE;
        }
        // A popup bar of this thread runs its own loop (a context menu, a menu of the bars), and
        // its caller goes back to its windows when it returns: the menu ends now and the close
        // comes again once that loop has returned.
        if (IsPopupBarTracked()) {
            EndAllTracking();
            if (m_pFrame && m_pFrame->GetSafeHwnd())
                ::PostMessageW(m_pFrame->GetSafeHwnd(), WM_CLOSE, wParam, lParam);
            if (result)
                *result = 0;
            return TRUE;
        }
        return FALSE;
    case WM_SYSCOLORCHANGE: {
        GetColorManager()->RefreshColors();
        if (CXTPPaintManager* paintManager = ResolvePaintManager())
            paintManager->RefreshMetrics();
        if (CXTPImageManager* imageManager = ResolveImageManager())
            imageManager->ResetGeneratedImages();
        RedrawCommandBars();
        return FALSE;
    }
    case WM_SETTINGCHANGE:
        if (CXTPPaintManager* paintManager = ResolvePaintManager())
            paintManager->RefreshMetrics();
        RedrawCommandBars();
        return FALSE;
    case WM_ACTIVATEAPP:
        if (!wParam)
            EndAllTracking();
        return FALSE;
    case WM_CANCELMODE:
        EndAllTracking();
        return FALSE;
    case WM_SYSCOMMAND:
        if (wParam == SC_KEYMENU || (wParam != 0 && LOWORD(wParam) == 0))
            return FALSE;
        if (!m_bCustomizeMode)
            EndAllTracking();
        return FALSE;
    case WM_COMMAND: {
        // The edit window of a bar's edit or combo box that has the focus takes the commands it
        // knows (cut, copy, paste) before the site does. Only menu, accelerator and bar commands
        // (no control window): a control's notification is the site's to reflect.
        if (!lParam) {
            CWnd* focus = CWnd::FromHandlePermanent(::GetFocus());
            if (focus && focus->IsKindOf(RUNTIME_CLASS(CXTPCommandBarEditCtrl)) && focus->OnCommand(wParam, lParam)) {
                if (result)
                    *result = 1;
                return TRUE;
            }
        }
        if (LOWORD(wParam) == ID_HELP && m_nHelpIdOfSelection > 0 && m_pFrame && m_pFrame->GetSafeHwnd()) {
            AFX_CMDHANDLERINFO info;
            if (m_pFrame->OnCmdMsg(ID_HELP, CN_COMMAND, nullptr, &info)) {
                // The help id may come from a saved state: the context is the 32-bit sum, as the
                // hit test's.
                m_pFrame->SendMessage(WM_COMMANDHELP, 0, XTPHelpContext(XTP_HELPHITTEST_CONTROL, m_nHelpIdOfSelection));
                if (result)
                    *result = 1;
                return TRUE;
            }
        }
        return FALSE;
    }
    case WM_IDLEUPDATECMDUI:
        // Floating toolbars run their idle update here (a hidden one's does nothing); docked
        // ones get the frame's own.
        for (int i = 0; i < GetCount(); ++i) {
            CXTPToolBar* toolBar = GetAt(i);
            if (toolBar->IsFloating())
                toolBar->OnIdleUpdate(wParam, lParam);
        }
        return FALSE;
    default:
        return FALSE;
    }
}

BOOL CXTPCommandBars::PreTranslateFrameMessage(MSG* msg)
{
    if (!msg)
        return FALSE;
    const UINT message = msg->message;
    CXTPMouseManager* mouse = GetThreadMouseManager();
    const bool tracking = mouse->GetTrackedCount() > 0;

    if (message == WM_SYSKEYDOWN && (msg->lParam & (1 << 29)) && !tracking && !mouse->IsTrackingModeLocked() &&
        m_pFrame &&
        BelongsToForegroundProcess(m_pFrame->GetSafeHwnd())) {
        if (msg->wParam == VK_MENU) {
            if (!(msg->lParam & (1 << 30)))
                m_bEatAltRelease = FALSE;
            SetKeyboardCuesShown(TRUE);
            return FALSE;
        }
        // Alt+letter goes to the bars' mnemonics (Shift or Ctrl alone give no character there).
        // The control it reaches may run a command that closes the frame, or that makes the
        // site's command bars anew with the frame still there: these command bars go either way,
        // and nothing of them is touched then.
        const CWndEndWatch barsEnd(GetEndMark());
        if (OnAltLetter(static_cast<UINT>(msg->wParam))) {
            if (!barsEnd.Ended())
                m_bEatAltRelease = TRUE;
            return TRUE;
        }
    }
    if ((message == WM_SYSKEYUP || message == WM_KEYUP) && m_bKeyboardCuesOnDemand && m_bKeyboardCuesShown &&
        !tracking)
        SetKeyboardCuesShown(FALSE);

    // The system decides whether Alt was pressed alone from the key messages its window procedure
    // saw, and it never saw the letter consumed above nor, while a bar tracks, its release (Wine
    // then sends SC_KEYMENU when Alt goes up, even as WM_KEYUP): that release would start the menu
    // bar's keyboard navigation again and close the menu the letter opened.
    if ((message == WM_SYSKEYUP || message == WM_KEYUP) && msg->wParam == VK_MENU && m_bEatAltRelease) {
        m_bEatAltRelease = FALSE;
        return TRUE;
    }
    // While a bar tracks, its keyboard manager has the keys' releases and the context-menu key.
    if ((message == WM_CONTEXTMENU || message == WM_SYSKEYUP) && tracking) {
        XTPKeyboardManager()->ProcessKeyboardHooks(message, msg->wParam, msg->lParam);
        return TRUE;
    }
    if (message == WM_MOUSEWHEEL && XTPKeyboardManager()->GetHookTargetCount() > 0)
        return XTPKeyboardManager()->ProcessKeyboardHooks(message, msg->wParam, msg->lParam);
    if (message == WM_MOUSEWHEEL) {
        // A ribbon (the menu bar of its site) turns its tabs with the wheel.
        const BOOL forward = GET_WHEEL_DELTA_WPARAM(msg->wParam) <= 0;
        CXTPMenuBar* menuBar = GetMenuBar();
        if (menuBar && menuBar->GetType() == kRibbonBarTypeForWheel && menuBar->OnMouseWheel(forward))
            return TRUE;
    }

    if (message >= WM_KEYDOWN && message <= WM_SYSDEADCHAR && m_pShortcutManager->TranslateShortcut(msg))
        return TRUE;
    return FALSE;
}

// ---- questions ---------------------------------------------------------------------------------------------

int XTPCommandBarsQuestion(HWND owner, const wchar_t* text, UINT flags)
{
    CString title = AfxGetAppName();
    if (title.IsEmpty()) {
        wchar_t path[MAX_PATH] = {};
        const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
        if (length > 0 && length < MAX_PATH) {
            title = path;
            title = title.Mid(title.ReverseFind(L'\\') + 1);
            if (const int dot = title.ReverseFind(L'.'); dot > 0)
                title = title.Left(dot);
        }
    }
    return ::MessageBoxW(owner, text, title, flags);
}

// ---- popup runs ---------------------------------------------------------------------------------------------

int CXTPCommandBars::RunPopupBar(CXTPPopupBar* popupBar, UINT flags, int x, int y, CWnd* owner, LPCRECT exclude,
                                 CWnd* commandWindow)
{
    if (!popupBar)
        return 0;
    // A command of the menu may release the popup's last other reference.
    CXTPReferenceHold<CXTPCommandBar> hold(popupBar);
    CXTPCommandBars* commandBars = popupBar->GetCommandBars();
    if (const MSG* current = AfxGetCurrentMessage();
        current && current->message == WM_CONTEXTMENU && current->lParam == -1 && commandBars) {
        // Opened from the keyboard (the menu key): the mnemonics show.
        commandBars->SetKeyboardCuesShown(TRUE);
    }

    if (!owner)
        owner = popupBar->GetSiteWindow();
    popupBar->SetOwnerWindow(owner);
    popupBar->SetCommandWindow(commandWindow);
    if (owner && owner->GetSafeHwnd() && (owner->GetExStyle() & kRightToLeftStyles))
        flags |= kRunRightAlign;

    // With the return flag the control that executes writes its id here instead of sending it.
    int result = 1;
    if (flags & kRunReturnCommand) {
        result = 0;
        popupBar->SetReturnCommandTarget(&result);
    }
    popupBar->SetRunFlags((flags & kRunRightButton) != 0, (flags & kRunNoNotify) != 0, (flags & kRunKeepOpen) != 0);
    popupBar->SetDirection(((flags & kRunRightAlign) ? xtpPopupLeft : 0) |
                           ((flags & kRunBottomAlign) ? xtpPopupUp : xtpPopupDown));

    CXTPMouseManager* mouse = XTPMouseManager();
    const BOOL nested = (flags & kRunKeepOpen) != 0;
    if (nested) {
        if (mouse->GetTrackedCount() > 0 && mouse->GetTrackedAt(0)->GetMouseMoveLockCount() > 0)
            mouse->EndUnlockedTracking();
        mouse->LockMouseMove(TRUE);
    } else {
        EndAllTracking();
        ::ReleaseCapture();
    }

    // The release of the click that opened the menu must not choose an item under it.
    mouse->SetEatNextButtonUp(TRUE);
    if (popupBar->TrackAt(x, y, exclude)) {
        // A quit ends the loop with the popup still open: the run is over, so is its menu.
        if (!popupBar->PumpTrackingMessages() && popupBar->IsTrackingMode())
            popupBar->SetTrackingState(0);
    } else {
        result = 0;
    }
    if (nested)
        mouse->LockMouseMove(FALSE);

    // The result lives in this frame: a later run of the same popup must not write through the
    // pointer, nor inherit this run's flags.
    popupBar->SetReturnCommandTarget(nullptr);
    popupBar->SetRunFlags(FALSE, FALSE, FALSE);
    return result;
}

int CXTPCommandBars::RunMenuAsPopup(CMenu* menu, UINT flags, int x, int y, CWnd* commandWindow, LPCRECT exclude)
{
    if (!menu || !::IsMenu(menu->GetSafeHmenu()))
        return 0;
    CXTPPopupBar* popupBar = CreatePopupBar(this);
    if (!popupBar)
        return 0;
    popupBar->SetOwnerWindow(m_pFrame);
    popupBar->SetCommandBars(this);
    int result = 0;
    if (popupBar->BuildFromMenu(menu, TRUE))
        result = RunPopupBar(popupBar, flags, x, y, nullptr, exclude, commandWindow);
    popupBar->InternalRelease();
    return result;
}

// ---- keyboard navigation ------------------------------------------------------------------------------------

namespace {

BOOL IsBarShownAndNotEmpty(const CXTPToolBar* toolBar)
{
    return toolBar && toolBar->IsVisible() && toolBar->GetSafeHwnd() && toolBar->GetControls()->GetVisibleCount() > 0;
}

} // namespace

int CXTPCommandBars::FindNextVisibleToolBar(int start, int step) const
{
    const int count = GetCount();
    if (count == 0 || step == 0)
        return -1;
    int index = (start == -1 && step < 0) ? count - 1 : start + step;
    BOOL wrapped = FALSE;
    for (;;) {
        if (index >= count || index < 0) {
            if (wrapped || start == -1)
                return -1;
            wrapped = TRUE;
            index = index >= count ? 0 : count - 1;
        }
        if (IsBarShownAndNotEmpty(GetAt(index)))
            return index;
        if (index == start)
            return start;
        index += step;
    }
}

BOOL CXTPCommandBars::SetToolBarFocus(CXTPCommandBar* toolBar, int direction)
{
    if (!toolBar)
        return FALSE;
    CXTPCommandBar* target = toolBar;
    if (direction != 0) {
        if (GetCount() < 2)
            return FALSE;
        const int from = FindIndex(static_cast<CXTPToolBar*>(toolBar));
        const int next = FindNextVisibleToolBar(from, direction > 0 ? 1 : -1);
        if (next == -1 || next == from)
            return FALSE;
        target = GetAt(next);
    }
    CXTPReferenceHold<CXTPCommandBar> hold(target);
    // Ending the tracking closes the open menus and tells the site, and so does the new bar's
    // tracking: an answer that takes the bar away or closes the frame with these command bars
    // leaves nothing to focus.
    const CWndEndWatch barsEnd(GetEndMark());
    const HWND window = target->GetSafeHwnd();
    const auto gone = [&] { return barsEnd.Ended() || !::IsWindow(window) || target->GetSafeHwnd() != window; };
    EndAllTracking();
    if (gone())
        return FALSE;
    SetKeyboardCuesShown(TRUE);
    m_nKeyboardTipsLevel = 1;
    target->SetTrackingState(1, FALSE, TRUE);
    if (gone())
        return FALSE;
    const BOOL menuBar = target->GetType() == 0;
    const int first = target->GetControls()->FindNextNavigable(-1, 1, TRUE, menuBar);
    if (first != -1)
        target->SelectControl(first, xtpSelectedByKeyboardForward);
    return TRUE;
}

BOOL CXTPCommandBars::OnAltLetter(UINT virtualKey)
{
    if (m_pOptions->keyboardCuesUse == xtpKeyboardCuesUseNone)
        return FALSE;
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9 && !m_pOptions->bUseNumPadMnemonics)
        return FALSE;
    if (::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_CHAR) == 0)
        return FALSE;

    CXTPCommandBar* target = nullptr;
    for (int i = 0; i < GetCount() && !target; ++i) {
        if (GetAt(i)->IsTrackingMode())
            target = GetAt(i);
    }
    if (!target) {
        CXTPCommandBar* menuBar = GetMenuBar();
        if (menuBar && menuBar->IsVisible())
            target = menuBar;
    }
    if (!target && (m_pOptions->keyboardCuesUse & xtpKeyboardCuesUseAll)) {
        const int first = FindNextVisibleToolBar(-1, 1);
        if (first != -1)
            target = GetAt(first);
    }
    if (!target || !target->IsVisible())
        return FALSE;
    if (target->OnSystemKey(virtualKey))
        return TRUE;

    BOOL ambiguous = FALSE;
    CXTPControl* control = FindMnemonicControl(target, virtualKey, &ambiguous);
    CXTPCommandBar* bar = control ? control->GetParent() : nullptr;
    const int index = bar ? control->GetIndex() : -1;
    if (index == -1)
        return FALSE;

    // Ending the other tracking (a closed popup), the start of tracking and the selection each
    // reach the site, whose answer may remove the control or its bar, close the frame with these
    // command bars or make its command bars anew: the bar and the control are held, and each step
    // goes on only while the frame and these command bars live and the control is still on its
    // bar.
    CXTPReferenceHold<CXTPCommandBar> hold(bar);
    CXTPReferenceHold<CXTPControl> holdControl(control);
    const HWND site = m_pFrame ? m_pFrame->GetSafeHwnd() : nullptr;
    const CWndEndWatch barsEnd(GetEndMark());
    const auto gone = [&] {
        return (site && !::IsWindow(site)) || barsEnd.Ended() || control->GetParent() != bar || !bar->GetSafeHwnd();
    };
    if (!bar->IsTrackingMode()) {
        EndAllTracking();
        if (gone())
            return TRUE;
    }
    SetKeyboardCuesShown(TRUE);
    m_nKeyboardTipsLevel = 1;
    bar->SetTrackingState(1, FALSE, TRUE);
    if (gone())
        return TRUE;
    bar->SelectControl(control->GetIndex(), TRUE);
    if (gone())
        return TRUE;
    if (!ambiguous)
        control->ActivateByKeyboardTip();
    return TRUE;
}

int CXTPCommandBars::FindNextNavigableControl(CXTPControls*& controls, int start) const
{
    if (!controls)
        return -1;
    const int index = controls->FindNextNavigable(start, 1);
    if (!(m_pOptions->keyboardCuesUse & xtpKeyboardCuesUseAll) || (index != -1 && index > start))
        return index;
    // Past the end of this bar: the following shown toolbars in list order, around to this one.
    auto* toolBar = dynamic_cast<CXTPToolBar*>(controls->GetParent());
    const int from = toolBar ? FindIndex(toolBar) : -1;
    if (from == -1)
        return index;
    int next = from;
    // (bounded: a start bar that is hidden is never met again)
    for (int step = 0; step <= GetCount(); ++step) {
        next = FindNextVisibleToolBar(next, 1);
        if (next == -1)
            break;
        CXTPControls* candidate = GetAt(next)->GetControls();
        const int first = candidate->FindNextNavigable(-1, 1);
        if (first != -1) {
            controls = candidate;
            return first;
        }
        if (next == from)
            break;
    }
    return index;
}

CXTPControl* CXTPCommandBars::FindMnemonicControl(CXTPCommandBar* startBar, UINT key, BOOL* ambiguous) const
{
    if (ambiguous)
        *ambiguous = FALSE;
    if (!startBar)
        return nullptr;
    const BOOL firstLetters = !(m_pOptions->keyboardCuesUse & xtpKeyboardCuesUseAmpersandOnly);
    CXTPControls* controls = startBar->GetControls();
    int index = FindNextNavigableControl(controls, startBar->GetHotIndex());
    CXTPControls* const firstControls = controls;
    const int firstIndex = index;
    CXTPControl* explicitMatch = nullptr;
    CXTPControl* firstLetterMatch = nullptr;
    BOOL firstLetterAmbiguous = FALSE;
    // Bounded as well: a start bar that is not shown is never walked back into.
    int visits = startBar->GetControlCount();
    for (int i = 0; i < GetCount(); ++i)
        visits += GetAt(i)->GetControlCount();
    for (; index != -1 && visits > 0; --visits) {
        CXTPControl* control = controls->GetAt(index);
        const CString caption = control->GetCaption();
        if (!caption.IsEmpty() && control->GetEnabled() && control->IsCaptionVisible()) {
            const int ampersand = FindMnemonicAmpersand(caption);
            const BOOL isExplicit = ampersand >= 0 && ampersand + 1 < caption.GetLength();
            const wchar_t character = isExplicit ? caption[ampersand + 1] : caption[0];
            if (IsCharForVirtualKey(character, key)) {
                if (isExplicit) {
                    if (explicitMatch) {
                        if (ambiguous)
                            *ambiguous = TRUE;
                        return explicitMatch;
                    }
                    explicitMatch = control;
                } else if (CXTPCommandBar* bar = control->GetParent();
                           firstLetters && bar && (bar->GetType() == xtpBarTypeMenuBar || bar->IsTrackingMode())) {
                    // Elsewhere a caption without "&" must not take the site's Alt+letter keys.
                    if (!firstLetterMatch)
                        firstLetterMatch = control;
                    else
                        firstLetterAmbiguous = TRUE;
                }
            }
        }
        index = FindNextNavigableControl(controls, index);
        if (controls == firstControls && index == firstIndex)
            break;
    }
    if (explicitMatch)
        return explicitMatch;
    if (firstLetterMatch && ambiguous)
        *ambiguous = firstLetterAmbiguous;
    return firstLetterMatch;
}

// ---- keyboard tips --------------------------------------------------------------------------------------------

namespace {

// The character the tip's caption starts its tip with: the mnemonic, else the first character.
wchar_t FirstTipChar(const CString& caption)
{
    const int ampersand = FindMnemonicAmpersand(caption);
    if (ampersand >= 0 && ampersand + 1 < caption.GetLength())
        return caption[ampersand + 1];
    return caption[0];
}

// A second character for a tip of a group that shares its first: the first letter of a later
// word, else the next character of the caption, else a digit; never one already used, so that
// every tip of the group stays reachable.
wchar_t SecondTipChar(const CXTPCommandBarKeyboardTip* tip, CString& used)
{
    const CString& caption = tip->m_strCaption;
    for (int i = 1; i < caption.GetLength(); ++i) {
        if (caption[i - 1] == L' ' && used.Find(caption[i]) < 0) {
            used += caption[i];
            return caption[i];
        }
    }
    int start = caption.GetLength() > 0 && caption[0] == L'&' ? 1 : 0;
    if (start < caption.GetLength() && caption[start] == tip->m_strTip[0])
        ++start;
    for (int i = start; i < caption.GetLength(); ++i) {
        if (used.Find(caption[i]) < 0) {
            used += caption[i];
            return caption[i];
        }
    }
    // Counters: digits, and letters once the digits run out.
    for (const wchar_t* counters : {L"123456789", L"ABCDEFGHIJKLMNOPQRSTUVWXYZ"}) {
        for (const wchar_t* c = counters; *c; ++c) {
            if (used.Find(*c) < 0) {
                used += *c;
                return *c;
            }
        }
    }
    return 0;
}

} // namespace

void CXTPCommandBars::OpenKeyboardTips(CXTPCommandBar* bar, int level)
{
    CloseKeyboardTips();
    if (!m_pOptions->bShowKeyboardTips || !bar || !bar->GetSafeHwnd())
        return;
    if (m_pToolTipContext)
        m_pToolTipContext->CancelToolTip();
    bar->UpdateWindow();
    m_nKeyboardTipsLevel = level;
    m_pKeyboardTipsBar = bar;
    m_nTypedTipChars = 0;
    CollectKeyboardTipsOfBar(bar);
    if (m_arrKeyboardTips.GetSize() == 0) {
        m_pKeyboardTipsBar = nullptr;
        return;
    }
    CXTPPaintManager* paintManager = ResolvePaintManager();
    CClientDC dc(bar);
    CFont* oldFont = paintManager ? dc.SelectObject(&paintManager->m_fontStatus) : nullptr;

    // Pass 1: the texts.
    for (INT_PTR i = m_arrKeyboardTips.GetSize() - 1; i >= 0; --i) {
        auto* tip = static_cast<CXTPCommandBarKeyboardTip*>(m_arrKeyboardTips.GetAt(i));
        if (!tip->m_strTip.IsEmpty()) {
            tip->m_bExplicit = TRUE;
            continue;
        }
        tip->m_strCaption.MakeUpper();
        if (tip->m_strCaption.IsEmpty()) {
            m_arrKeyboardTips.RemoveAt(i);
            AfxDeleteObject(tip);
            continue;
        }
        if (!tip->m_strPrefix.IsEmpty())
            tip->m_strTip = tip->m_strPrefix;
        else
            tip->m_strTip = CString(FirstTipChar(tip->m_strCaption));
    }

    // Pass 2: tips sharing a first character get a second one.
    const INT_PTR count = m_arrKeyboardTips.GetSize();
    for (INT_PTR i = 0; i < count; ++i) {
        auto* tip = static_cast<CXTPCommandBarKeyboardTip*>(m_arrKeyboardTips.GetAt(i));
        if (tip->m_strTip.IsEmpty())
            continue;
        std::vector<CXTPCommandBarKeyboardTip*> group{tip};
        CString used(L"& ");
        for (INT_PTR j = i + 1; j < count; ++j) {
            auto* other = static_cast<CXTPCommandBarKeyboardTip*>(m_arrKeyboardTips.GetAt(j));
            if (other->m_strTip.IsEmpty() || other->m_strTip[0] != tip->m_strTip[0])
                continue;
            group.push_back(other);
            if (other->m_strTip.GetLength() == 2)
                used += other->m_strTip[1];
        }
        if (group.size() < 2)
            continue;
        for (CXTPCommandBarKeyboardTip* member : group) {
            if (member->m_strTip.GetLength() != 1)
                continue;
            if (const wchar_t second = SecondTipChar(member, used))
                member->m_strTip += second;
        }
    }

    // Pass 3: the windows.
    const BOOL rightToLeft = bar->IsRightToLeft();
    const wchar_t* windowClass = AfxRegisterWndClass(CS_SAVEBITS, ::LoadCursorW(nullptr, IDC_ARROW));
    for (INT_PTR i = 0; i < m_arrKeyboardTips.GetSize(); ++i) {
        auto* tip = static_cast<CXTPCommandBarKeyboardTip*>(m_arrKeyboardTips.GetAt(i));
        if (!tip->m_bVisible)
            continue;
        const CSize extent = dc.GetTextExtent(tip->m_strTip);
        const CSize size(std::max(16, static_cast<int>(extent.cx) + 6), std::max(15, static_cast<int>(extent.cy) + 2));
        POINT anchor = tip->m_pt;
        if (dynamic_cast<CXTPControl*>(tip->m_pTarget))
            ::ClientToScreen(bar->GetSafeHwnd(), &anchor);
        int left = anchor.x;
        if (tip->m_nAlign & 0x1)
            left -= size.cx / 2;
        else if ((tip->m_nAlign & 0x2) || rightToLeft)
            left -= size.cx;
        int top = anchor.y;
        if (tip->m_nAlign & 0x4)
            top -= size.cy / 2;
        else if (tip->m_nAlign & 0x8)
            top -= size.cy;
        const DWORD exStyle = WS_EX_TOOLWINDOW | (tip->m_bEnabled ? 0 : WS_EX_LAYERED);
        if (!tip->CreateEx(exStyle, windowClass, nullptr, WS_POPUP, CRect(left, top, left + size.cx, top + size.cy),
                           bar, 0))
            continue;
        ::SetWindowPos(tip->GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        if (paintManager)
            paintManager->DrawKeyboardTip(nullptr, tip, TRUE);
        if (!tip->m_bEnabled)
            ::SetLayeredWindowAttributes(tip->GetSafeHwnd(), 0, 150, LWA_ALPHA);
    }
    if (oldFont)
        dc.SelectObject(oldFont);

    // Pass 4: shown together.
    for (INT_PTR i = 0; i < m_arrKeyboardTips.GetSize(); ++i) {
        auto* tip = static_cast<CXTPCommandBarKeyboardTip*>(m_arrKeyboardTips.GetAt(i));
        if (tip->m_bVisible && tip->GetSafeHwnd())
            ::SetWindowPos(tip->GetSafeHwnd(), nullptr, 0, 0, 0, 0,
                           SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
    }
}

void CXTPCommandBars::OnKeyboardTipChar(UINT virtualKey)
{
    for (INT_PTR i = 0; i < m_arrKeyboardTips.GetSize(); ++i) {
        auto* tip = static_cast<CXTPCommandBarKeyboardTip*>(m_arrKeyboardTips.GetAt(i));
        const CString& text = tip->m_strTip;
        if (m_nTypedTipChars >= text.GetLength() || !IsCharForVirtualKey(text[m_nTypedTipChars], virtualKey))
            continue;
        if (m_nTypedTipChars == text.GetLength() - 1) {
            if (!tip->m_bEnabled)
                ::MessageBeep(0);
            else if (m_pKeyboardTipsBar)
                m_pKeyboardTipsBar->ActivateKeyboardTip(tip);
            return;
        }
        ++m_nTypedTipChars;
        const CString typed = text.Left(m_nTypedTipChars);
        for (INT_PTR j = m_arrKeyboardTips.GetSize() - 1; j >= 0; --j) {
            auto* other = static_cast<CXTPCommandBarKeyboardTip*>(m_arrKeyboardTips.GetAt(j));
            if (other->m_strTip.Left(m_nTypedTipChars) == typed)
                continue;
            if (other->GetSafeHwnd())
                other->DestroyWindow();
            m_arrKeyboardTips.RemoveAt(j);
            AfxDeleteObject(other);
        }
        return;
    }
    if (virtualKey != VK_SHIFT && virtualKey != VK_CONTROL)
        ::MessageBeep(0);
}
