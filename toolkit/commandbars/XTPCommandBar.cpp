#include "toolkit/commandbars/XTPCommandBar.h"

#include "framework/ResourceHandle.h"
#include "framework/window/Dc.h"
#include "framework/window/FrameWnd.h"
#include "framework/window/Menu.h"
#include "framework/window/WinThread.h"
#include "toolkit/commandbars/XTPCommandBarAnimation.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControlAction.h"
#include "toolkit/commandbars/XTPControlPopup.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPMouseManager.h"
#include "toolkit/commandbars/XTPShortcutManager.h"
#include "toolkit/commandbars/XTPKeyboardTip.h"
#include "toolkit/commandbars/XTPToolBar.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/foundation/XTPCurrentThread.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPHelpContext.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "toolkit/foundation/XTPToolTipContext.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <oleacc.h>
#include <cstdlib>
#include <vector>

IMPLEMENT_SERIAL(CXTPCommandBar, CWnd, VERSIONABLE_SCHEMA | 38)

BEGIN_MESSAGE_MAP(CXTPCommandBar, CWnd)
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdate)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    // Nothing is erased: painting fills the whole bar through a buffer.
    TARNWICK_WND_ENTRY(WM_ERASEBKGND, return TRUE;)
    ON_WM_PAINT()
    ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
    ON_WM_MOUSELEAVE()
    ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
    ON_WM_NCHITTEST()
    TARNWICK_WND_ENTRY(WM_NCLBUTTONDOWN, self->OnNcLButtonDown(static_cast<UINT>(call.wParam), TARNWICK_POINT_LPARAM); return 0;)
    ON_WM_TIMER()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONUP()
    ON_WM_RBUTTONDOWN()
    TARNWICK_WND_ENTRY(WM_NCMOUSEMOVE, self->OnNcMouseMove(static_cast<UINT>(call.wParam), TARNWICK_POINT_LPARAM); return 0;)
    ON_MESSAGE(WM_GETOBJECT, OnGetObject)
END_MESSAGE_MAP()

BEGIN_INTERFACE_MAP(CXTPCommandBar, CWnd)
    INTERFACE_PART(CXTPCommandBar, __uuidof(IAccessible), Accessible)
END_INTERFACE_MAP()

namespace {

// Whether the foreground window belongs to this process: bars of an application in the
// background do not hot-track under a passing pointer.
BOOL IsForegroundApplication()
{
    const HWND foreground = ::GetForegroundWindow();
    DWORD process = 0;
    return foreground && ::GetWindowThreadProcessId(foreground, &process) && process == ::GetCurrentProcessId();
}

} // namespace

// ---- the command-UI object ------------------------------------------------------------------------

void CXTPCommandBar::CCommandBarCmdUI::Enable(BOOL on)
{
    m_bEnableChanged = TRUE;
    if (!m_pControl)
        return;
    if (m_pControl->GetAction()) {
        // The action decides for all its controls; the control only follows it or not.
        m_pControl->SetEnabled(on ? -1 : 0);
        return;
    }
    m_pControl->SetEnabled(on);
    if (!on && !m_bCheckedChanged)
        m_pControl->SetChecked(0);
}

void CXTPCommandBar::CCommandBarCmdUI::SetCheck(int check)
{
    m_bCheckedChanged = TRUE;
    if (m_pControl)
        m_pControl->SetChecked(check);
}

void CXTPCommandBar::CCommandBarCmdUI::SetText(const wchar_t* text)
{
    if (m_pControl)
        m_pControl->SetCaption(text);
}

// ---- construction --------------------------------------------------------------------------------------

CXTPCommandBar::CXTPCommandBar() : m_pAnimation(std::make_unique<CXTPCommandBarAnimation>(this))
{
    m_pControls = new CXTPControls;
    m_pControls->SetParentBar(this);
}

CXTPCommandBar::~CXTPCommandBar()
{
    // The window is gone or going: tracking ends without touching it.
    if (m_nTrackingMode)
        CXTPCommandBar::SetTrackingState(0, FALSE, FALSE);
    LeaveThreadManagers();
    if (m_pControls) {
        m_pControls->RemoveAll();
        m_pControls->SetParentBar(nullptr);
        m_pControls->InternalRelease();
        m_pControls = nullptr;
    }
    if (m_pPaintManager)
        m_pPaintManager->InternalRelease();
    if (m_pImageManager)
        m_pImageManager->InternalRelease();
    if (m_pToolTipContext)
        m_pToolTipContext->InternalRelease();
}

void CXTPCommandBar::LeaveThreadManagers()
{
    // Only managers that exist: a bar destroyed while its thread ends must not make new ones.
    if (CXTPKeyboardManager* keyboard = XTPKeyboardManagerIfAny())
        keyboard->RemoveHookTarget(this);
    if (CXTPMouseManager* mouse = XTPMouseManagerIfAny())
        mouse->ForgetBar(this);
}

void CXTPCommandBar::OnFinalRelease()
{
    if (m_hWnd) {
        // Destroying the window runs the bar's own handlers, and one may hold the bar and let it go
        // again (a view closing itself): with the count back at 0 that release would end the bar
        // inside this one, and this one would then delete it a second time. A reference of our own
        // across the destruction keeps the end here; one a handler kept still owns the bar.
        InternalAddRef();
        DestroyWindow();
        if (::InterlockedDecrement(&m_dwRef) != 0)
            return;
    }
    CCmdTarget::OnFinalRelease();
}

BOOL CXTPCommandBar::RegisterWindowClass()
{
    static const BOOL registered = [] {
        WNDCLASSW windowClass{};
        if (::GetClassInfoW(::GetModuleHandleW(nullptr), kClassName, &windowClass))
            return TRUE;
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = ::DefWindowProcW;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kClassName;
        return ::RegisterClassW(&windowClass) != 0 ? TRUE : FALSE;
    }();
    return registered;
}

BOOL CXTPCommandBar::CreateBarWindow(CWnd* parent, const CRect& rect, UINT id)
{
    if (!RegisterWindowClass())
        return FALSE;
    return CreateEx(0, kClassName, m_strTitle, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect,
                    parent, id);
}

int CXTPCommandBar::OnCreate(LPCREATESTRUCTW createStruct)
{
    if (CWnd::OnCreate(createStruct) == -1)
        return -1;
    // (command bars that have ended have no drag tracker left: a bar they once held may still
    // make or lose its window)
    if (m_pCommandBars && m_barPosition != xtpBarListBox && m_pCommandBars->GetDragTracker())
        m_pCommandBars->GetDragTracker()->Register(this);
    if (m_pCommandBars) {
        CXTPToolTipContext* context = m_pCommandBars->GetToolTipContext();
        if (context)
            context->InternalAddRef();
        if (m_pToolTipContext)
            m_pToolTipContext->InternalRelease();
        m_pToolTipContext = context;
    } else if (!IsPopupBar()) {
        EnableToolTips(TRUE);
    }
    return 0;
}

void CXTPCommandBar::OnDestroy()
{
    if (m_pCommandBars && m_barPosition != xtpBarListBox && m_pCommandBars->GetDragTracker())
        m_pCommandBars->GetDragTracker()->Unregister(this);
    if (m_nTrackingMode)
        SetTrackingState(0, FALSE, FALSE);
    m_pAnimation->OnDestroy();
    CWnd::OnDestroy();
}

void CXTPCommandBar::DestroyBar()
{
    if (m_nTrackingMode)
        SetTrackingState(0, FALSE, FALSE);
    LeaveThreadManagers();
    m_pControls->RemoveAll();
    if (m_hWnd)
        DestroyWindow();
}

CXTPCommandBar* CXTPCommandBar::CloneBar(BOOL recursive)
{
    auto* clone = static_cast<CXTPCommandBar*>(GetRuntimeClass()->CreateObject());
    if (clone)
        clone->CopyFrom(this, recursive);
    return clone;
}

void CXTPCommandBar::CopyFrom(CXTPCommandBar* other, BOOL recursive)
{
    m_barType = other->m_barType;
    m_barPosition = other->m_barPosition;
    m_nBarID = other->m_nBarID;
    m_dwFlags = other->m_dwFlags;
    m_dwStyle = other->m_dwStyle;
    m_strTitle = other->m_strTitle;
    m_bCustomizable = other->m_bCustomizable;
    m_nMRUWidth = other->m_nMRUWidth;
    m_szIcons = other->m_szIcons;
    m_szButtons = other->m_szButtons;
    m_pCommandBars = other->m_pCommandBars;
    m_buttonStyle = other->m_buttonStyle;
    m_pControls->CopyFrom(other->m_pControls, recursive);
}

namespace {

template <typename T>
void ExchangeBarLong(CXTPPropExchange* px, const wchar_t* name, T& field, long defaultValue)
{
    long value = static_cast<long>(field);
    ExchangeLongPropertyDefault(px, name, value, defaultValue);
    if (px->IsLoading())
        field = static_cast<T>(value);
}

} // namespace

void CXTPCommandBar::ExchangeProperties(CXTPPropExchange* px)
{
    if (!px)
        return;
    const int schema = px->m_nSchema;
    ExchangeBarLong(px, L"Type", m_barType, 1);
    ExchangeBarLong(px, L"Position", m_barPosition, 0);
    ExchangeBarLong(px, L"BarID", m_nBarID, 0);
    ExchangeBarLong(px, L"Flags", m_dwFlags, 0);
    ExchangeBarLong(px, L"Style", m_dwStyle, 0);
    ExchangeStringPropertyDefault(px, L"Title", m_strTitle, L"");
    ExchangeBoolProperty(px, L"Customizable", m_bCustomizable, TRUE);
    ExchangeBarLong(px, L"MRUWidth", m_nMRUWidth, 0);
    if (schema > 2) {
        ExchangeSizeProperty(px, L"IconSize", m_szIcons, CSize(0, 0));
        if (px->IsLoading())
            m_szIcons = XTPBoundedStoredSize(m_szIcons);
    }
    if (schema > 17) {
        ExchangeSizeProperty(px, L"ButtonSize", m_szButtons, CSize(0, 0));
        if (px->IsLoading())
            m_szButtons = XTPBoundedStoredSize(m_szButtons);
        // 2 (follow the options) is no BOOL, but the key has always been stored as one.
        ExchangeBoolProperty(px, L"ShowTextBelowIcons", m_nShowTextBelowIcons, 2);
        BOOL animation = GetAnimationEnabled();
        ExchangeBoolProperty(px, L"EnableAnimation", animation, FALSE);
        if (px->IsLoading())
            SetAnimationEnabled(animation);
    }
    if (schema > 18)
        ExchangeBarLong(px, L"DefaultButtonStyle", m_buttonStyle, 0);
    if (px->IsLoading()) {
        if (auto* params = static_cast<const XTP_COMMANDBARS_PROPEXCHANGE_PARAM*>(px->m_pContext))
            SetCommandBars(params->pCommandBars);
        m_pControls->SetCommandBars(m_pCommandBars);
    }
    CXTPPropExchangeSection controls(px->GetSection(L"Controls"));
    if (controls)
        m_pControls->ExchangeProperties(controls.Get());
}

// ---- lookup ----------------------------------------------------------------------------------------------

CXTPCommandBar* CXTPCommandBar::GetRootParentBar() const
{
    const CXTPCommandBar* bar = this;
    while (CXTPCommandBar* parent = bar->GetParentBar())
        bar = parent;
    return const_cast<CXTPCommandBar*>(bar);
}

CXTPCommandBars* CXTPCommandBar::FindCommandBars() const
{
    for (const CXTPCommandBar* bar = this; bar; bar = bar->GetParentBar()) {
        if (bar->m_pCommandBars)
            return bar->m_pCommandBars;
    }
    return nullptr;
}

BOOL CXTPCommandBar::InCustomizeMode() const
{
    CXTPCommandBars* commandBars = FindCommandBars();
    return commandBars && commandBars->IsCustomizeMode();
}

CXTPPaintManager* CXTPCommandBar::ResolvePaintManager() const
{
    if (m_pPaintManager)
        return m_pPaintManager;
    if (CXTPCommandBars* commandBars = FindCommandBars())
        return commandBars->ResolvePaintManager();
    if (CXTPCommandBar* root = GetRootParentBar(); root->m_pPaintManager)
        return root->m_pPaintManager;
    return GetGlobalPaintManager();
}

CXTPRibbonPaintManager* CXTPCommandBar::GetOwnerPaintManager() const
{
    CXTPPaintManager* paintManager = ResolvePaintManager();
    return paintManager ? paintManager->GetRibbonPaintManager() : nullptr;
}

CXTPImageManager* CXTPCommandBar::ResolveImageManager() const
{
    if (m_pImageManager)
        return m_pImageManager;
    if (CXTPCommandBars* commandBars = FindCommandBars())
        return commandBars->ResolveImageManager();
    if (CXTPCommandBar* root = GetRootParentBar(); root->m_pImageManager)
        return root->m_pImageManager;
    return GetGlobalImageManager();
}

void CXTPCommandBar::SetPaintManager(CXTPPaintManager* paintManager)
{
    if (paintManager)
        paintManager->InternalAddRef();
    if (m_pPaintManager)
        m_pPaintManager->InternalRelease();
    m_pPaintManager = paintManager;
}

void CXTPCommandBar::SetImageManager(CXTPImageManager* imageManager)
{
    if (imageManager)
        imageManager->InternalAddRef();
    if (m_pImageManager)
        m_pImageManager->InternalRelease();
    m_pImageManager = imageManager;
}

CWnd* CXTPCommandBar::GetSiteWindow() const
{
    if (CXTPCommandBars* commandBars = FindCommandBars(); commandBars && commandBars->GetSite())
        return commandBars->GetSite();
    const CXTPCommandBar* root = GetRootParentBar();
    if (root->m_pOwner)
        return root->m_pOwner;
    if (root->m_hWnd) {
        HWND above = ::GetWindow(root->m_hWnd, GW_OWNER);
        if (!above)
            above = ::GetParent(root->m_hWnd);
        if (above)
            return CWnd::FromHandle(above);
    }
    return AfxGetMainWnd();
}

CWnd* CXTPCommandBar::GetCommandRoutingWindow() const
{
    const CXTPCommandBar* bar = this;
    for (;;) {
        if (bar->m_pCommandWindow)
            return bar->m_pCommandWindow;
        if (bar->m_hWnd) {
            if (HWND owner = ::GetWindow(bar->m_hWnd, GW_OWNER))
                return CWnd::FromHandle(owner);
        }
        CXTPCommandBar* parent = bar->GetParentBar();
        if (!parent)
            return bar->GetSiteWindow();
        bar = parent;
    }
}

CFrameWnd* CXTPCommandBar::GetSiteFrame() const
{
    CWnd* site = GetSiteWindow();
    return site && site->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(site) : nullptr;
}

BOOL CXTPCommandBar::IsSiteInHelpMode() const
{
    CFrameWnd* frame = GetSiteFrame();
    return frame && frame->m_bHelpMode;
}

int CXTPCommandBar::GetControlCount() const
{
    return m_pControls ? m_pControls->GetCount() : 0;
}

CXTPControl* CXTPCommandBar::GetControl(int index) const
{
    return m_pControls ? m_pControls->GetAt(index) : nullptr;
}

CXTPControl* CXTPCommandBar::GetSelected() const
{
    return GetControl(m_nSelected);
}

void CXTPCommandBar::SetControls(CXTPControls* controls)
{
    if (controls == m_pControls)
        return;
    if (m_pControls) {
        m_pControls->SetParentBar(nullptr);
        m_pControls->InternalRelease();
    }
    m_pControls = controls;
    if (m_pControls)
        m_pControls->SetParentBar(this);
}

BOOL CXTPCommandBar::IsRightToLeft() const
{
    return m_hWnd && (GetExStyle() & (WS_EX_LAYOUTRTL | WS_EX_RTLREADING)) != 0;
}

BOOL CXTPCommandBar::IsRibbonBar() const
{
    // The ribbon is built above the command bars and registers its class by name at start-up.
    const CRuntimeClass* ribbon = CRuntimeClass::FromName("CXTPRibbonBar");
    return ribbon && GetRuntimeClass()->IsDerivedFrom(ribbon);
}

BOOL CXTPCommandBar::IsTopBarOfSkinnedFrame() const
{
    CXTPCommandBars* commandBars = FindCommandBars();
    return m_barPosition == xtpBarTop && commandBars && commandBars->IsFrameHookActive() && !IsAccessibleEmbedded();
}

int CXTPCommandBar::GetKeyboardTipsLevel() const
{
    CXTPCommandBars* commandBars = FindCommandBars();
    return commandBars && commandBars->GetKeyboardTipsBar() == this ? commandBars->GetKeyboardTipsLevel() : 0;
}

void CXTPCommandBar::CloseOwnerKeyboardTips()
{
    if (CXTPCommandBars* commandBars = FindCommandBars())
        commandBars->CloseKeyboardTips();
}

void CXTPCommandBar::RedrawWithParents()
{
    for (CXTPCommandBar* bar = this; bar; bar = bar->GetParentBar())
        bar->Redraw();
}

void CXTPCommandBar::ShowStatusText(const CString& text)
{
    CXTPCommandBars* commandBars = FindCommandBars();
    if (CXTPCommandBarsOptions* options = CXTPCommandBars::OptionsOf(commandBars); options && !options->bShowStatusBarDescriptions)
        return;
    CWnd* site = GetSiteWindow();
    if (!site || !site->GetSafeHwnd())
        return;
    if (!text.IsEmpty())
        site->SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(static_cast<const wchar_t*>(text)));
    else
        site->SendMessage(WM_POPMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
}

BOOL CXTPCommandBar::AreKeyboardCuesShown() const
{
    CXTPCommandBars* commandBars = FindCommandBars();
    return commandBars ? commandBars->AreKeyboardCuesShown() : TRUE;
}

void CXTPCommandBar::SetAnimationEnabled(BOOL enable)
{
    m_pAnimation->SetAnimationEnabled(enable);
    Redraw();
}

BOOL CXTPCommandBar::GetAnimationEnabled() const { return m_pAnimation->GetAnimationEnabled(); }

void CXTPCommandBar::SetAnimationHelperFlag(BOOL on) { m_pAnimation->SetBufferedPainting(on); }

// ---- sizes -------------------------------------------------------------------------------------------------

CSize CXTPCommandBar::GetIconSize() const
{
    if (m_szIcons.cx > 0 && m_szIcons.cy > 0)
        return m_szIcons;
    CXTPCommandBars* commandBars = FindCommandBars();
    if (!commandBars)
        return CSize(16, 16);
    CXTPCommandBarsOptions* options = commandBars->GetCommandBarsOptions();
    BOOL large = FALSE;
    CSize size;
    if (IsPopupBar()) {
        size = options->szPopupIcons;
    } else if (options->bLargeIcons && m_szButtons == CSize(0, 0)) {
        size = options->szLargeIcons;
        large = TRUE;
    } else {
        size = options->szIcons;
    }
    if (size.cx > 0 && size.cy > 0)
        return size;
    return GetDefaultIconSize(large);
}

CSize CXTPCommandBar::GetDefaultIconSize(BOOL large) const
{
    CXTPPaintManager* paintManager = ResolvePaintManager();
    if (!paintManager)
        return large ? CSize(32, 32) : CSize(16, 16);
    return paintManager->GetAutoIconSize(large);
}

CSize CXTPCommandBar::GetLargeIconSize() const
{
    CXTPCommandBars* commandBars = FindCommandBars();
    if (!commandBars) {
        if (m_szIcons.cx > 0 && m_szIcons.cy > 0)
            return CSize(m_szIcons.cx * 2, m_szIcons.cy * 2);
        return CSize(32, 32);
    }
    if (m_szButtons != CSize(0, 0) && m_szIcons.cx > 0 && m_szIcons.cy > 0)
        return m_szIcons;
    const CSize large = commandBars->GetCommandBarsOptions()->szLargeIcons;
    if (large.cx > 0 && large.cy > 0)
        return large;
    if (CXTPPaintManager* paintManager = ResolvePaintManager())
        return paintManager->GetAutoIconSize(TRUE);
    const CSize icon = GetIconSize();
    return CSize(icon.cx * 2, icon.cy * 2);
}

CSize CXTPCommandBar::GetButtonSize() const
{
    if (m_szButtons.cx > 0 && m_szButtons.cy > 0)
        return m_szButtons;
    const CSize icon = GetIconSize();
    return CSize(icon.cx + 6, icon.cy + 6);
}

BOOL CXTPCommandBar::IsTextBelowIcons() const
{
    if (m_nShowTextBelowIcons != 2)
        return m_nShowTextBelowIcons != 0;
    CXTPCommandBars* commandBars = FindCommandBars();
    return commandBars ? commandBars->GetCommandBarsOptions()->bShowTextBelowIcons : FALSE;
}

// ---- controls ----------------------------------------------------------------------------------------------

BOOL CXTPCommandBar::BuildFromMenu(CMenu* menu, BOOL removeOld)
{
    if (!menu || !menu->GetSafeHmenu() || !::IsMenu(menu->GetSafeHmenu()))
        return FALSE;
    if (removeOld)
        m_pControls->RemoveAll();
    if (!m_pControls->BuildFromMenu(menu))
        return FALSE;
    if (CFrameWnd* frame = GetParentFrame())
        frame->m_nIdleFlags |= CFrameWnd::idleNotify | CFrameWnd::idleLayout;
    return TRUE;
}

void CXTPCommandBar::OnControlsChanged()
{
    m_dwPendingWork |= 1;
    m_nSelected = -1;
    m_nPopuped = -1;
}

void CXTPCommandBar::OnControlSelected(BOOL selected, CXTPControl* control)
{
    if (!control)
        return;
    // The site's answer may remove the control, this bar or the frame: both are held, and the
    // command bars are read only while the bar's window lives.
    CXTPReferenceHold<CXTPCommandBar> hold(this);
    CXTPReferenceHold<CXTPControl> holdControl(control);
    const HWND window = m_hWnd;
    if (CWnd* site = GetSiteWindow(); site && site->GetSafeHwnd())
        site->SendMessage(XTPWM_CONTROLSELECTED, selected ? reinterpret_cast<WPARAM>(control) : 0, 0);
    if (window && !::IsWindow(window))
        return;
    if (CXTPCommandBars* commandBars = FindCommandBars()) {
        int helpId = 0;
        if (selected) {
            CXTPControlAction* action = control->GetAction();
            if (control->GetHelpId() > 0)
                helpId = control->GetHelpId();
            else if (action && action->GetHelpId() > 0)
                helpId = action->GetHelpId();
            else if (action)
                helpId = action->GetID();
            else
                helpId = control->GetID();
        }
        commandBars->m_nHelpIdOfSelection = helpId;
    }
    if (control->GetIndex() != m_nLastPressedIndex) {
        m_nLastPressedIndex = -1;
        ShowStatusText(selected ? control->GetDescription() : CString());
    } else if (!selected) {
        m_nLastPressedIndex = -1;
    }
}

// ---- selection, popups and tracking ---------------------------------------------------------------------

BOOL CXTPCommandBar::SelectControl(int index, BOOL keyboard)
{
    if (index == m_nSelected)
        return FALSE;
    m_nSelectedByKeyboard = keyboard;
    if (!m_hWnd)
        return FALSE;
    // The old control's leaving (a focused box or combo tells the site it lost the focus) and the
    // new one's selection (the site hears of it) may remove this bar or close the frame: the bar
    // is held, and goes no further once its window is gone.
    CXTPReferenceHold<CXTPCommandBar> hold(this);
    const HWND window = m_hWnd;
    auto gone = [this, window] { return !::IsWindow(window) || m_hWnd != window; };
    if (CXTPControl* old = GetControl(m_nSelected)) {
        // The pointer leaving it already reaches the site (a selector or gallery clearing its
        // selection), whose answer may take the control away before its deselection: held.
        CXTPReferenceHold<CXTPControl> holdOld(old);
        old->OnMouseMove(CPoint(-1, -1));
        old->SetSelectionState(xtpNotSelected);
        if (gone())
            return FALSE;
    }
    m_nSelected = index;
    if (index == -1) {
        KillTimer(XTP_TID_HOVER);
        return TRUE;
    }
    CXTPControl* control = GetControl(index);
    if (!control)
        return FALSE;
    if (keyboard) {
        EnsureVisible(control);
        control->SetSelectionState(keyboard > 1 ? keyboard : xtpSelectedByKeyboardForward);
    } else {
        control->SetSelectionState(xtpSelectedByMouse);
    }
    if (gone())
        return TRUE;
    if (m_nTrackingMode)
        RaiseWinEvent(EVENT_OBJECT_FOCUS, m_hWnd, OBJID_MENU, index + 1);
    XTPMouseManager()->SetHotBar(this);
    if (!keyboard && m_bHotTrackDuringPopup)
        SetTimer(XTP_TID_HOVER, 300);
    return TRUE;
}

BOOL CXTPCommandBar::OpenControlPopup(int index, BOOL keyboard)
{
    if (index == m_nPopuped)
        return FALSE;
    // Closing the open popup and opening the next run the program's handlers (a combo's close-up
    // and cancel, the popup's first fill and command-UI update), which may remove this bar: it is
    // held to the end, and its command bars are read only while its window lives (a bar taken
    // away, or a frame closed, has none).
    CXTPReferenceHold<CXTPCommandBar> hold(this);
    const HWND window = m_hWnd;
    if (CXTPControl* open = GetControl(m_nPopuped)) {
        m_nPopuped = -1;
        open->SetPopupOpen(FALSE);
    }
    m_nPopuped = -1;
    if (index == -1)
        return TRUE;
    if (window && (!::IsWindow(window) || m_hWnd != window))
        return FALSE;
    CXTPControl* control = GetControl(index);
    if (!control || !control->GetEnabled())
        return FALSE;
    // The start of tracking and the selection reach the site too, which may take the control
    // away: it is held, and opened only while it is still on this bar.
    CXTPReferenceHold<CXTPControl> holdControl(control);
    m_nPopuped = index;
    SetTrackingState(2, FALSE, keyboard);
    SelectControl(index, keyboard);
    if (window && (!::IsWindow(window) || m_hWnd != window)) {
        m_nPopuped = -1;
        return FALSE;
    }
    if (!m_nTrackingMode || control->GetParent() != this) {
        SelectControl(-1);
        m_nPopuped = -1;
        return FALSE;
    }
    if (!control->SetPopupOpen(TRUE)) {
        m_nPopuped = -1;
        return FALSE;
    }
    if (!::IsWindow(m_hWnd))
        return TRUE;
    CXTPCommandBarsOptions* options = CXTPCommandBars::OptionsOf(FindCommandBars());
    if (options && options->bShowFullAfterDelay)
        SetTimer(XTP_TID_EXPANDED_POPUP, 5000);
    return TRUE;
}

BOOL CXTPCommandBar::SetTrackingState(int mode, BOOL selectFirst, BOOL keyboard)
{
    if ((m_nTrackingMode && mode) || m_nTrackingMode == mode) {
        m_nTrackingMode = mode;
        return FALSE;
    }
    CXTPMouseManager* mouse = XTPMouseManager();
    CXTPKeyboardManager* keyboardManager = XTPKeyboardManager();
    // The site's answer to the tracking's start, and the close of the open popup at its end (a
    // combo tells the site of its close-up and cancel), may remove this bar or close the frame:
    // the bar is held, and once its window is gone it neither joins the managers nor reaches its
    // command bars.
    CXTPReferenceHold<CXTPCommandBar> hold(this);
    const HWND window = m_hWnd;
    auto gone = [this, window] { return window && (!::IsWindow(window) || m_hWnd != window); };
    if (mode) {
        m_nTrackingMode = mode;
        if (m_barType == xtpBarTypeMenuBar) {
            if (CWnd* site = GetSiteWindow(); site && site->GetSafeHwnd())
                site->SendMessage(XTPWM_TRACKINGMODECHANGED, reinterpret_cast<WPARAM>(this), 0);
            if (gone()) {
                m_nTrackingMode = 0;
                return FALSE;
            }
        }
        m_bTrackOnHover = !selectFirst && !keyboard;
        m_nSelectedByKeyboard = keyboard;
        if (m_bHideCaret) {
            // A text box that took the focus before the bar tracked has named the window it came
            // from; the focus window now is the box itself.
            if (!m_hwndFocus) {
                HWND focus = ::GetFocus();
                if (!focus) {
                    CWnd* site = GetSiteWindow();
                    focus = site ? site->GetSafeHwnd() : nullptr;
                }
                m_hwndFocus = focus;
            }
            if (m_hwndFocus)
                ::HideCaret(m_hwndFocus);
        }
        mouse->AddTracked(this);
        // Joining the tracked bars deselects the hot bar, which tells the site (0x2856): an answer
        // that took this bar away or closed the frame ends the tracking here.
        if (gone()) {
            mouse->RemoveTracked(this);
            m_nTrackingMode = 0;
            if (m_hwndFocus) {
                if (::IsWindow(m_hwndFocus))
                    ::ShowCaret(m_hwndFocus);
                m_hwndFocus = nullptr;
            }
            return FALSE;
        }
        keyboardManager->AddHookTarget(this);
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        if (selectFirst) {
            const int first = m_pControls->FindNextNavigable(-1, 1);
            SelectControl(first, xtpSelectedByKeyboardForward);
            // The site heard of the selection (0x2856 and the status text) and may have removed
            // this bar or closed the frame with its command bars: tracking ended with the window.
            if (gone())
                return FALSE;
        }
    } else {
        m_nTrackingMode = 0;
        m_bTrackOnHover = FALSE;
        mouse->RemoveTracked(this);
        keyboardManager->RemoveHookTarget(this);
        OpenControlPopup(-1);
        bool removed = gone();
        if (selectFirst && !removed) {
            SelectControl(-1);
            // The control losing its selection tells the site (a focused text box its focus's
            // end), whose answer may remove this bar or close the frame with its command bars.
            removed = gone();
        }
        if (m_hwndFocus) {
            if (::IsWindow(m_hwndFocus))
                ::ShowCaret(m_hwndFocus);
            m_hwndFocus = nullptr;
        }
        if (removed) {
            m_nLockMouseMove = 0;
            if (mouse->GetTrackedCount() == 0)
                mouse->SetHotBar(nullptr);
            return TRUE;
        }
        Redraw();
        if (mouse->GetTrackedCount() == 0)
            mouse->SetHotBar(nullptr);
        if (m_hWnd && ::GetFocus() == m_hWnd) {
            if (CWnd* parent = GetParent()) {
                HWND next = ::GetNextDlgTabItem(parent->m_hWnd, m_hWnd, FALSE);
                if (next && next != m_hWnd)
                    ::SetFocus(next);
            }
        }
        m_nLockMouseMove = 0;
    }
    if (CXTPCommandBars* commandBars = FindCommandBars())
        commandBars->OnTrackingChanged(this, mode != 0);
    return TRUE;
}

void CXTPCommandBar::RememberFocusWindow(HWND previous)
{
    if (m_hwndFocus)
        return;
    if (!previous) {
        CWnd* site = GetSiteWindow();
        previous = site ? site->GetSafeHwnd() : nullptr;
    }
    m_hwndFocus = previous;
}

HWND CXTPCommandBar::GetFocusReturnWindow(HWND box) const
{
    if (m_hwndFocus && m_hwndFocus != box && ::IsWindow(m_hwndFocus))
        return m_hwndFocus;
    CWnd* site = GetSiteWindow();
    return site ? site->GetSafeHwnd() : nullptr;
}

// ---- keys and the wheel while tracking ---------------------------------------------------------------------

int CXTPCommandBar::OnHookMessage(HWND, UINT message, WPARAM& wParam, LPARAM& lParam, LRESULT&)
{
    if (!m_nTrackingMode)
        return 0;
    if (message == WM_KEYDOWN) {
        // The bar's key handling decides the order: customize and help mode, a nested popup, the
        // site's notice, and only then a focused control (a text box) with its own keys. An
        // unhandled key is left to the other targets; when none takes it, it is eaten anyway.
        const BOOL answer = HandleTrackingKey(static_cast<UINT>(wParam), lParam);
        return answer == 2 ? 2 : (answer ? 1 : 0);
    }
    if (message == WM_MOUSEWHEEL) {
        CXTPControl* hot = GetSelected();
        if (hot && hot->IsFocused() && hot->OnMouseWheel(wParam))
            return 1;
        const HWND focus = ::GetFocus();
        if (focus && focus != m_hWnd && ::IsChild(m_hWnd, focus))
            return 2;
        return 1;
    }
    return 0;
}

// ---- the command-UI update ----------------------------------------------------------------------------------

void CXTPCommandBar::OnIdleUpdate(WPARAM, LPARAM)
{
    if (!m_hWnd || !IsWindowVisible())
        return;
    UpdateDocTemplateVisibility();
    UpdateCommandUI();
    if (m_dwPendingWork & 2)
        Redraw();
    if (m_dwPendingWork & 1) {
        m_dwPendingWork &= ~1u;
        RecalcLayout();
    }
}

LRESULT CXTPCommandBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam)
{
    OnIdleUpdate(wParam, lParam);
    return 0;
}

LRESULT CXTPCommandBar::OnInitialUpdate(WPARAM wParam, LPARAM lParam)
{
    OnIdleUpdate(wParam, lParam);
    return 0;
}

void CXTPCommandBar::UpdateDocTemplateVisibility()
{
    CXTPCommandBars* commandBars = FindCommandBars();
    if (!commandBars)
        return;
    const UINT active = commandBars->GetActiveDocTemplateId();
    if (!active)
        return;
    BOOL changed = FALSE;
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* control = GetControl(i);
        BOOL hide = FALSE;
        BOOL value = FALSE;
        if (!control->GetDocTemplatesAssigned().IsEmpty() && !control->GetDocTemplatesAssigned().Lookup(active, value))
            hide = TRUE;
        if (!control->GetDocTemplatesExcluded().IsEmpty() && control->GetDocTemplatesExcluded().Lookup(active, value))
            hide = TRUE;
        const DWORD before = control->GetHideFlags();
        const DWORD after = hide ? before | xtpHideDocTemplate : before & ~DWORD(xtpHideDocTemplate);
        if (after != before) {
            control->SetHideFlags(after);
            changed = TRUE;
        }
    }
    if (changed)
        m_dwPendingWork |= 1;
}

void CXTPCommandBar::UpdateCommandUI()
{
    if (!m_hWnd)
        return;
    CWnd* target = GetCommandRoutingWindow();
    if (!target)
        return;
    CXTPCommandBarsOptions* options = CXTPCommandBars::OptionsOf(FindCommandBars());
    const BOOL disableIfNoHandler = options ? options->bDisableCommandIfNoHandler : FALSE;
    const BOOL customize = InCustomizeMode();
    const BOOL noNotifications = GetRootParentBar()->m_bNoNotifications;

    CCommandBarCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetControlCount());
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* control = GetControl(i);
        if (!control->IsVisible(xtpHideGeneric | xtpHideScroll | xtpHideExpand))
            continue;
        control->OnIdleUpdate();
        if (noNotifications || (control->GetFlags() & xtpFlagManualUpdate))
            continue;
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nID = static_cast<UINT>(control->GetID());
        state.m_pControl = control;
        state.m_bCheckedChanged = FALSE;
        state.m_bEnableChanged = FALSE;
        state.m_bContinueRouting = FALSE;
        // The bar's own handlers first: the reflected update, then the one for the id.
        if (CCmdTarget::OnCmdMsg(0, static_cast<int>(MAKELONG(0xFFFF, WM_REFLECT_BASE + WM_COMMAND)), &state,
                                 nullptr))
            continue;
        if (CCmdTarget::OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr))
            continue;
        if (!customize)
            state.DoUpdate(target, disableIfNoHandler);
        else if (control->GetOwnEnabled() != -1)
            control->SetEnabled(TRUE);
    }
    UpdateDialogControls(target, disableIfNoHandler);
}

// ---- redraw and painting ----------------------------------------------------------------------------------

void CXTPCommandBar::UnlockRedraw()
{
    if (m_nLockRedraw > 0 && --m_nLockRedraw == 0 && (m_dwPendingWork & 2))
        Redraw();
}

void CXTPCommandBar::Redraw(LPCRECT rect, BOOL animate)
{
    if (m_nLockRedraw >= 1) {
        m_dwPendingWork |= 2;
        return;
    }
    if (!rect)
        m_dwPendingWork &= ~2u;
    if (m_hWnd && IsWindowVisible())
        m_pAnimation->RedrawRect(rect, animate);
}

CRect CXTPCommandBar::GetBorders()
{
    CXTPPaintManager* paintManager = ResolvePaintManager();
    return paintManager ? paintManager->GetCommandBarMargins(this) : CRect(0, 0, 0, 0);
}

void CXTPCommandBar::FillBackground(CDC* dc)
{
    if (CXTPPaintManager* paintManager = ResolvePaintManager())
        paintManager->DrawCommandBarFrame(dc, this);
}

void CXTPCommandBar::DrawBar(CDC* dc, CRect clip)
{
    if (!dc)
        return;
    CXTPPaintManager* paintManager = ResolvePaintManager();
    FillBackground(dc);
    if (paintManager && (HasGripper() || m_barPosition == xtpBarFloating))
        paintManager->DrawCommandBarGripper(dc, this, TRUE);
    dc->SetBkMode(TRANSPARENT);
    CFont* oldFont = paintManager ? dc->SelectObject(paintManager->GetCommandBarFont(this)) : nullptr;
    const BOOL customize = InCustomizeMode();
    CXTPCommandBars* commandBars = FindCommandBars();
    CXTPControl* customizeSelection = customize && commandBars ? commandBars->GetCustomizeSelection() : nullptr;
    BOOL first = TRUE;
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* control = GetControl(i);
        if (control->GetParent() != this || !control->IsVisible())
            continue;
        if (control->GetBeginGroup() && !first && paintManager)
            paintManager->DrawCommandBarSeparator(dc, this, control, TRUE);
        first = FALSE;
        CRect meet;
        if (meet.IntersectRect(control->GetRect(), clip))
            control->Draw(dc);
        if (control == customizeSelection) {
            CRect frame = control->GetRect();
            dc->Draw3dRect(frame, RGB(0, 0, 0), RGB(0, 0, 0));
            frame.DeflateRect(1, 1);
            dc->Draw3dRect(frame, RGB(0, 0, 0), RGB(0, 0, 0));
        }
    }
    if (oldFont)
        dc->SelectObject(oldFont);
    if (customize && !m_rcMarker.IsRectEmpty())
        DrawInsertionMarker(dc, m_rcMarker, m_bVerticalMarker);
}

void CXTPCommandBar::OnPaint()
{
    CPaintDC paintDC(this);
    m_pAnimation->OnPaint(paintDC);
}

LRESULT CXTPCommandBar::OnPrintClient(WPARAM wParam, LPARAM)
{
    CRect client;
    GetClientRect(&client);
    // Straight onto the caller's context: a metafile or a printer records the bar's own drawing.
    CDC* dc = AfxDcFromHandle(reinterpret_cast<HDC>(wParam));
    DrawBar(dc, client);
    return 1;
}

// ---- hot tracking --------------------------------------------------------------------------------------

void CXTPCommandBar::HotTrackAt(CPoint point)
{
    if (!m_hWnd)
        return;
    CXTPMouseManager* mouse = XTPMouseManager();
    if (mouse->IsTrackedOtherThan(this))
        return;
    if (mouse->IsTrackingModeLocked() && !m_bIgnoreMouseLock)
        return;
    if (!m_nTrackingMode && !IsForegroundApplication() && m_barPosition != xtpBarPopup)
        return;
    if (InCustomizeMode()) {
        CXTPCommandBars* commandBars = FindCommandBars();
        if (CXTPControl* selection = commandBars ? commandBars->GetCustomizeSelection() : nullptr;
            selection && selection->GetParent() == this)
            selection->OnCustomizeMouseMove(point);
        return;
    }
    if (m_nPopuped != -1 && !m_bHotTrackDuringPopup)
        return;
    int candidate = m_nTrackingMode ? m_nSelected : -1;
    if (IsPopupBar() && m_nPopuped == -1 && !m_nSelectedByKeyboard)
        candidate = -1;
    // The control's move may tell the site (a gallery's item under the pointer), whose answer may
    // remove the control, end this bar's window or close the whole frame: both are held, and the
    // bar selects nothing once its window went or the control left it.
    CXTPReferenceHold<CXTPCommandBar> holdBar(this);
    if (CXTPControl* hit = m_pControls->HitTest(point)) {
        CXTPReferenceHold<CXTPControl> holdHit(hit);
        mouse->TrackMouseLeave(m_hWnd);
        hit->OnMouseMove(point);
        if (!GetSafeHwnd() || hit->GetParent() != this)
            return;
        candidate = hit->GetIndex();
    }
    SelectControl(candidate, FALSE);
}

void CXTPCommandBar::OnMouseMove(UINT, CPoint point)
{
    if (m_nLockMouseMove > 0)
        return;
    HotTrackAt(point);
}

void CXTPCommandBar::OnMouseLeave()
{
    CXTPMouseManager* mouse = XTPMouseManager();
    if (mouse->IsTrackingModeLocked() || m_nLockMouseMove > 0)
        return;
    if (m_nTrackingMode && !(IsPopupBar() && m_nPopuped == -1))
        return;
    SelectControl(-1, FALSE);
}

void CXTPCommandBar::OnNcMouseMove(UINT, CPoint)
{
    OnMouseLeave();
    Default();
}

// ---- buttons ----------------------------------------------------------------------------------------------

void CXTPCommandBar::OnLButtonDown(UINT flags, CPoint point)
{
    // Closing the open popup (and the Alt-drag's closing below) runs the site's handlers, which
    // may take the pressed control away, remove this bar or close the frame: both are held, and
    // the press goes no further once either is gone.
    CXTPReferenceHold<CXTPCommandBar> hold(this);
    const HWND window = m_hWnd;
    CXTPControl* control = m_pControls->HitTest(point);
    CXTPReferenceHold<CXTPControl> holdControl(control);
    const auto gone = [this, window, control] {
        return !::IsWindow(window) || m_hWnd != window || (control && control->GetParent() != this);
    };
    if (m_barPosition == xtpBarPopup && m_barType == xtpBarTypeNormal && m_nPopuped != -1) {
        CXTPControl* open = GetControl(m_nPopuped);
        if (open && open != control) {
            const BOOL openWasHot = m_nPopuped == m_nSelected;
            OpenControlPopup(-1);
            if (openWasHot && !gone())
                SelectControl(-1);
            if (gone())
                return;
        }
    }
    if (!control) {
        CWnd::OnLButtonDown(flags, point);
        return;
    }
    CXTPCommandBars* commandBars = FindCommandBars();
    const CRuntimeClass* toolBarClass = GetCommandBarsClasses().pToolBarClass;
    const BOOL isToolBar = toolBarClass && IsKindOf(toolBarClass);
    if (::GetKeyState(VK_MENU) < 0 && isToolBar && commandBars && !InCustomizeMode() && control->CanBeCustomized() &&
        commandBars->IsCustomizeAvail() && commandBars->GetCommandBarsOptions()->bAltDragCustomization) {
        // Alt+drag moves a button without the customize dialog.
        CWnd* site = commandBars->GetSite();
        const HWND siteWindow = site ? site->GetSafeHwnd() : nullptr;
        // The site hears of customize mode and of the selection, and a key the drag's loop
        // dispatched may close the frame (Alt+F4 with Alt held): either may end these command
        // bars, by closing the frame or by making its command bars anew with the frame staying.
        const CWndEndWatch barsEnd(commandBars->GetEndMark());
        commandBars->SetCustomizeMode(TRUE);
        if (!gone())
            OpenControlPopup(-1);
        if (!gone())
            SelectControl(-1);
        if (!gone())
            control->CustomizeStartDrag(point);
        if (::IsWindow(siteWindow) && !barsEnd.Ended()) {
            // (leaving customize mode tells the site again, which may end them there)
            commandBars->SetCustomizeMode(FALSE);
            if (::IsWindow(siteWindow) && !barsEnd.Ended())
                commandBars->RelayoutFrame();
        }
        CXTPCommandBars::EndAllTracking();
        return;
    }
    control->OnLButtonDown(point);
}

void CXTPCommandBar::OnLButtonUp(UINT flags, CPoint point)
{
    if (InCustomizeMode())
        return;
    if (CXTPControl* control = m_pControls->HitTest(point))
        control->OnLButtonUp(point);
    else
        CWnd::OnLButtonUp(flags, point);
}

void CXTPCommandBar::OnLButtonDblClk(UINT flags, CPoint point)
{
    // The first press of the pair already selected the control and ran its drag.
    if (InCustomizeMode())
        return;
    if (CXTPControl* control = m_pControls->HitTest(point))
        control->OnLButtonDblClk(point);
}

void CXTPCommandBar::OnRButtonDown(UINT flags, CPoint point)
{
    CXTPControl* control = m_pControls->HitTest(point);
    if (control && control->OnRButtonDown(point))
        return;
    CXTPCommandBars* commandBars = FindCommandBars();
    if (IsCustomizable() && InCustomizeMode() && commandBars) {
        if (control && control->IsVisible() && control->CanBeCustomized()) {
            // Closing the popup and the selection reach the site, which may take the control or
            // this bar away, or close the frame with the command bars: held, and left alone then.
            CXTPReferenceHold<CXTPCommandBar> hold(this);
            CXTPReferenceHold<CXTPControl> holdControl(control);
            const HWND window = m_hWnd;
            OpenControlPopup(-1);
            if (::IsWindow(window) && m_hWnd == window)
                SelectControl(-1);
            if (!::IsWindow(window) || m_hWnd != window || control->GetParent() != this)
                return;
            // (the new selection tells the site too, which may end the command bars with the frame)
            const CWndEndWatch barsEnd(commandBars->GetEndMark());
            commandBars->SetCustomizeSelection(control);
            if (barsEnd.Ended() || !::IsWindow(window) || m_hWnd != window)
                return;
            if (commandBars->GetDragTracker() && commandBars->GetDragTracker()->GetCustomizeDialog()) {
                CPoint screen = point;
                ClientToScreen(&screen);
                // (the menu's commands may remove this bar: nothing of it is touched afterwards)
                commandBars->GetDragTracker()->ShowContextMenu(screen);
            }
        }
        return;
    }
    CWnd::OnRButtonDown(flags, point);
}

void CXTPCommandBar::OnRButtonUp(UINT flags, CPoint point)
{
    if (InCustomizeMode())
        return;
    BOOL consumed = FALSE;
    // The site's answer may remove the control, this bar or the frame: both are held, and the
    // release goes no further once the bar's window is gone.
    CXTPReferenceHold<CXTPCommandBar> hold(this);
    const HWND window = m_hWnd;
    if (CXTPControl* control = m_pControls->HitTest(point)) {
        CXTPReferenceHold<CXTPControl> holdControl(control);
        CWnd* site = GetSiteWindow();
        if (site && site->GetSafeHwnd() &&
            site->SendMessage(XTPWM_CONTROLRBUTTONUP, reinterpret_cast<WPARAM>(&point),
                              reinterpret_cast<LPARAM>(control)) == 1)
            return;
        if (!::IsWindow(window) || m_hWnd != window)
            return;
        if (GetRootParentBar()->m_bRightButtonSelects) {
            control->OnLButtonUp(point);
            consumed = TRUE;
        } else {
            consumed = control->OnRButtonUp(point);
        }
    }
    if (consumed)
        return;
    CXTPCommandBar* root = GetRootParentBar();
    if (root != this) {
        CPoint screen = point;
        ClientToScreen(&screen);
        root->OnBarContextMenu(this, screen);
        return;
    }
    CWnd::OnRButtonUp(flags, point);
}

// ---- context help ---------------------------------------------------------------------------------------

LRESULT CXTPCommandBar::OnNcHitTest(CPoint point)
{
    if (!IsSiteInHelpMode())
        return Default();
    CPoint client = point;
    ScreenToClient(&client);
    CXTPControl* control = m_pControls->HitTest(client);
    if (control && control->GetType() >= xtpControlPopup && control->GetType() <= xtpControlSplitButtonPopup &&
        control->GetID() == 0)
        return HTMENU;
    return HTCLIENT;
}

void CXTPCommandBar::OnNcLButtonDown(UINT, CPoint point)
{
    if (!IsSiteInHelpMode()) {
        Default();
        return;
    }
    CPoint client = point;
    ScreenToClient(&client);
    OnLButtonDown(0, client);
}

LRESULT CXTPCommandBar::OnHelpHitTest(WPARAM, LPARAM lParam)
{
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    if (CXTPControl* control = m_pControls->HitTest(point)) {
        if (control->GetHelpId() > 0)
            return XTPHelpContext(XTP_HELPHITTEST_CONTROL, control->GetHelpId());
        if (CXTPControlAction* action = control->GetAction())
            return XTPHelpContext(XTP_HELPHITTEST_CONTROL, action->GetHelpId() > 0 ? action->GetHelpId() : action->GetID());
        return XTPHelpContext(XTP_HELPHITTEST_CONTROL, control->GetID());
    }
    const int dialogId = GetDlgCtrlID();
    return dialogId != 0 ? XTPHelpContext(XTP_HELPHITTEST_BAR, dialogId) : 0;
}

// ---- timers --------------------------------------------------------------------------------------------

void CXTPCommandBar::OnTimer(UINT_PTR id)
{
    CWnd::OnTimer(id);
    switch (id) {
    case XTP_TID_ANIMATION:
        m_pAnimation->OnAnimationTimer();
        break;
    case XTP_TID_SHOWKEYBOARDTIPS: {
        // (a posted message, never an armed timer) Only the bar the keys go to shows tips, and
        // only when none of its own are up: a deeper level the user already reached stays.
        CXTPMouseManager* mouse = XTPMouseManager();
        const int tracked = mouse->GetTrackedCount();
        CXTPCommandBars* commandBars = FindCommandBars();
        if (commandBars && tracked > 0 && mouse->GetTrackedAt(tracked - 1) == this && GetKeyboardTipsLevel() == 0)
            commandBars->OpenKeyboardTips(this, 1);
        break;
    }
    case XTP_TID_HOVER: {
        if (m_nLockMouseMove > 0)
            break;
        KillTimer(id);
        if (CXTPControl* hot = GetSelected())
            hot->OnHoverOpen();
        break;
    }
    case XTP_TID_EXPANDED_POPUP:
        if (m_nLockMouseMove > 0)
            break;
        KillTimer(id);
        // Only a submenu whose control is still hot and under the pointer: a user who went on
        // into the submenu or elsewhere keeps the short menu.
        if (CXTPControl* open = GetControl(m_nPopuped);
            open && m_nPopuped == m_nSelected && open->IsKindOf(RUNTIME_CLASS(CXTPControlPopup))) {
            POINT pointer = {};
            if (::GetCursorPos(&pointer) && ::ScreenToClient(m_hWnd, &pointer) && open->GetRect().PtInRect(pointer))
                static_cast<CXTPControlPopup*>(open)->OnExpandTimer();
        }
        break;
    default:
        break;
    }
}

// ---- hit test ----------------------------------------------------------------------------------------------

int CXTPCommandBar::HitTestBar(CPoint screenPoint) const
{
    if (!m_hWnd)
        return 0;
    CRect window;
    GetWindowRect(&window);
    if (!window.PtInRect(screenPoint))
        return 0;
    if (m_barPosition == xtpBarPopup) {
        HRGN region = ::CreateRectRgn(0, 0, 0, 0);
        const int kind = ::GetWindowRgn(m_hWnd, region);
        BOOL inside = TRUE;
        if (kind != ERROR && kind != NULLREGION)
            inside = ::PtInRegion(region, screenPoint.x - window.left, screenPoint.y - window.top);
        ::DeleteObject(region);
        return inside ? XTP_HITTEST_BAR : 0;
    }
    return XTP_HITTEST_BAR;
}

// ---- message dispatch --------------------------------------------------------------------------------------

BOOL CXTPCommandBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (m_pToolTipContext && message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
        POINT cursor{};
        ::GetCursorPos(&cursor);
        m_pToolTipContext->FilterToolTipMessage(this, message, wParam, lParam, cursor);
    }
    return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- customize drop targets ----------------------------------------------------------------------------
// In customize mode every bar is a drop target of the drag tracker: while a control moves over it
// the bar shows where the control would go, and a drop inserts a copy there.

namespace {

constexpr int kInsertMarkerBand = 6;         // width of the marker band, in pixels
constexpr int kSelfDropThreshold = 4;        // a self-drop moving less changes nothing

BOOL DropTargetIsVertical(const CXTPCommandBar* bar)
{
    return bar->GetPosition() == xtpBarLeft || bar->GetPosition() == xtpBarRight ||
           bar->GetType() == xtpBarTypePopup;
}

// The next visible control after index, or null.
CXTPControl* DropTargetNextVisible(const CXTPCommandBar* bar, int index)
{
    for (int i = index + 1; i < bar->GetControlCount(); ++i) {
        CXTPControl* control = bar->GetControl(i);
        if (control->IsVisible())
            return control;
    }
    return nullptr;
}

} // namespace

void CXTPCommandBar::DrawInsertionMarker(CDC* dc, const CRect& marker, BOOL vertical) const
{
    if (!dc || marker.IsRectEmpty())
        return;
    CBrush brush;
    if (!brush.CreateSolidBrush(GetColorManager()->GetColor(15)))
        return;
    CBrush* old = dc->SelectObject(&brush);
    const int l = marker.left, t = marker.top, r = marker.right, b = marker.bottom;
    const int w = marker.Width(), h = marker.Height();
    if (vertical) {
        // two horizontal rims (top and bottom) joined by a bar down the middle
        dc->PatBlt(l, t, 1, h, PATINVERT);
        dc->PatBlt(l + 1, t + 1, 1, h - 2, PATINVERT);
        dc->PatBlt(r - 1, t, 1, h, PATINVERT);
        dc->PatBlt(r - 2, t + 1, 1, h - 2, PATINVERT);
        dc->PatBlt(l + 2, t + 2, w - 4, 2, PATINVERT);
    } else {
        dc->PatBlt(l, t, w, 1, PATINVERT);
        dc->PatBlt(l + 1, t + 1, w - 2, 1, PATINVERT);
        dc->PatBlt(l, b - 1, w, 1, PATINVERT);
        dc->PatBlt(l + 1, b - 2, w - 2, 1, PATINVERT);
        dc->PatBlt(l + 2, t + 2, 2, h - 4, PATINVERT);
    }
    dc->SelectObject(old);
}

BOOL CXTPCommandBar::FindInsertPosition(CXTPControl* dragged, CPoint point, CRect& marker, int& index, BOOL& after)
{
    const BOOL vertical = DropTargetIsVertical(this);
    marker.SetRectEmpty();
    index = -1;
    after = FALSE;
    BOOL haveDistance = FALSE;
    int bestDistance = 0;
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* control = GetControl(i);
        if (!control->IsVisible() || !control->CanBeCustomized())
            continue;
        const CRect rect = control->GetRect();
        if (m_bMultiColumn) {
            if (!vertical && (point.y < rect.top || point.y >= rect.bottom))
                continue;
            if (vertical && (point.x < rect.left || point.x >= rect.right))
                continue;
        } else if (control->GetWrap() && i > 0) {
            // A new row (column) beyond the point ends the search; one the point lies in or
            // beyond starts the comparison afresh. Rows run top down; a side-docked bar puts each
            // new column left of the one before, so a column wholly left of the point is past it.
            if (!vertical ? point.y < rect.top : rect.right < point.x)
                break;
            haveDistance = FALSE;
        }
        const CPoint centre = rect.CenterPoint();
        const int distance = vertical ? std::abs(point.y - centre.y) : std::abs(point.x - centre.x);
        if (!haveDistance || distance < bestDistance) {
            haveDistance = TRUE;
            bestDistance = distance;
            index = i;
            after = vertical ? centre.y < point.y : centre.x < point.x;
        }
    }
    m_bVerticalMarker = vertical;
    if (index == -1) {
        m_bVerticalMarker = FALSE;
        if (!HasNoDropPositionWhenEmpty()) {
            CRect client;
            GetClientRect(&client);
            marker.SetRect(client.left + 2, client.top + 2, client.left + 8, client.bottom - 2);
            after = TRUE;
        }
        return !marker.IsRectEmpty();
    }
    CXTPControl* best = GetControl(index);
    if (best == dragged)
        return TRUE;
    const CRect rect = best->GetRect();
    CXTPControl* next = DropTargetNextVisible(this, index);
    if (vertical) {
        if (!after)
            marker.SetRect(rect.left, rect.top, rect.right, rect.top + kInsertMarkerBand);
        else if (!next || next->GetBeginGroup())
            marker.SetRect(rect.left, rect.bottom - kInsertMarkerBand, rect.right, rect.bottom);
        else
            marker.SetRect(rect.left, rect.bottom, rect.right, rect.bottom + kInsertMarkerBand);
    } else {
        if (!after)
            marker.SetRect(rect.left, rect.top, rect.left + kInsertMarkerBand, rect.bottom);
        else if (!next || next->GetBeginGroup() || next->GetWrap())
            marker.SetRect(rect.right - kInsertMarkerBand, rect.top, rect.right, rect.bottom);
        else
            marker.SetRect(rect.right, rect.top, rect.right + kInsertMarkerBand, rect.bottom);
    }
    return TRUE;
}

int CXTPCommandBar::OnCustomizeDragEnter(CXTPControl* control, CPoint point)
{
    m_rcMarker.SetRectEmpty();
    return OnCustomizeDragOver(control, point);
}

void CXTPCommandBar::OnCustomizeDragLeave()
{
    if (m_rcMarker.IsRectEmpty())
        return;
    m_rcMarker.SetRectEmpty();
    Redraw();
}

int CXTPCommandBar::OnCustomizeDragOver(CXTPControl* control, CPoint point)
{
    CXTPCommandBars* commandBars = FindCommandBars();
    if (!commandBars || !(IsCustomizable() || commandBars->IsCustomizeAllBarsEnabled()) || !IsVisible() || !control)
        return 0;
    CRect marker;
    int index = -1;
    BOOL after = FALSE;
    FindInsertPosition(control, point, marker, index, after);
    if (CXTPControl* hit = m_pControls->HitTest(point)) {
        // Ending the tracking closes popups, whose handlers may take the control under the point
        // or this bar away: both are held, and the drag passes over a bar that went.
        CXTPReferenceHold<CXTPCommandBar> hold(this);
        CXTPReferenceHold<CXTPControl> holdHit(hit);
        const HWND window = m_hWnd;
        const auto gone = [this, window] { return window && (!::IsWindow(window) || m_hWnd != window); };
        if (!GetParentBar() && hit->GetIndex() != m_nPopuped)
            CXTPCommandBars::EndAllTracking();
        if (gone())
            return 0;
        if (hit->GetParent() == this)
            hit->OnCustomizeDragOverControl(control, point);
        if (gone())
            return 0;
    }
    int effect = xtpDropMove;
    if (!control->CanDropOnBar(this, point, effect) || effect == 0) {
        if (!m_rcMarker.IsRectEmpty()) {
            m_rcMarker.SetRectEmpty();
            Redraw();
        }
        return 0;
    }
    if (marker != m_rcMarker) {
        m_rcMarker = marker;
        Redraw();
    }
    return effect;
}

void CXTPCommandBar::OnCustomizeDrop(CXTPControl* control, int& dropEffect, CPoint start, CPoint end)
{
    CRect marker;
    int index = -1;
    BOOL after = FALSE;
    if (control)
        FindInsertPosition(control, end, marker, index, after);
    CXTPControl* target = index >= 0 ? GetControl(index) : nullptr;
    // Closing a popup and the new customize selection run the site's handlers (0x2857), which may
    // remove this bar or close the frame: held to the end, and neither laid out nor drawn once its
    // window went.
    CXTPReferenceHold<CXTPCommandBar> hold(this);
    const HWND window = m_hWnd;
    const auto gone = [this, window] { return window && (!::IsWindow(window) || m_hWnd != window); };
    if (!control) {
        dropEffect = 0;
    } else if (target != control) {
        if (after)
            ++index;
        OpenControlPopup(-1);
        if (!gone())
            SelectControl(-1);
        if (gone()) {
            dropEffect = 0;
            return;
        }
        CXTPControl* before = index >= 0 ? GetControl(index) : nullptr;
        BOOL beginGroup = FALSE;
        if (before && before->GetBeginGroup()) {
            // the group starts with the new control now
            before->SetBeginGroup(FALSE);
            beginGroup = TRUE;
        }
        if (CXTPControl* copy = m_pControls->AddCopyOf(control, index)) {
            // The copy keeps the dragged control's own mark unless it takes over the group here.
            if (beginGroup)
                copy->SetBeginGroup(TRUE);
            if (CXTPCommandBars* commandBars = FindCommandBars())
                commandBars->SetCustomizeSelection(copy);
            if (gone())
                return;
        } else if (beginGroup) {
            before->SetBeginGroup(TRUE);
        }
    } else {
        if (std::abs(end.x - start.x) > kSelfDropThreshold || std::abs(end.y - start.y) > kSelfDropThreshold)
            control->SetBeginGroup(after && index != 0);
        dropEffect = 5;
    }
    RecalcLayout();
    m_rcMarker.SetRectEmpty();
    Redraw();
}

// ---- accessibility --------------------------------------------------------------------------------------------

LRESULT CXTPCommandBar::OnGetObject(WPARAM wParam, LPARAM lParam)
{
    const LONG objectId = static_cast<LONG>(lParam);
    if (objectId > 0 && objectId <= 0xFFFFFE) {
        if (CXTPControl* control = m_pControls->FindControlById(objectId))
            return MakeGetObjectResult(__uuidof(IAccessible), wParam, control->GetAccessible());
    } else if (objectId == OBJID_CLIENT || objectId == OBJID_MENU) {
        return MakeGetObjectResult(__uuidof(IAccessible), wParam, GetAccessible());
    }
    return Default();
}

HRESULT CXTPCommandBar::get_accParent(IDispatch** parent)
{
    if (!parent)
        return E_INVALIDARG;
    *parent = nullptr;
    if (!m_hWnd)
        return E_FAIL;
    return GetWindowAccessibleObject(m_hWnd, OBJID_WINDOW, __uuidof(IDispatch), reinterpret_cast<void**>(parent));
}

HRESULT CXTPCommandBar::get_accChildCount(long* count)
{
    if (!count)
        return E_INVALIDARG;
    *count = GetControlCount();
    return S_OK;
}

namespace {

// The control index of an accessibility child id (child n is control n - 1), or -1 for an id
// that names no control: a client may send any number, LONG_MIN included, where n - 1 would
// overflow.
int ControlIndexOfChild(long id)
{
    return id > 0 ? static_cast<int>(id - 1) : -1;
}

}    // namespace

HRESULT CXTPCommandBar::get_accChild(VARIANT childId, IDispatch** child)
{
    if (!child)
        return E_INVALIDARG;
    *child = nullptr;
    const long id = ChildIdFromVariant(&childId);
    CXTPControl* control = GetControl(ControlIndexOfChild(id));
    if (!control)
        return E_INVALIDARG;
    IAccessible* accessible = control->GetAccessible();
    accessible->AddRef();
    *child = accessible;
    return S_OK;
}

HRESULT CXTPCommandBar::get_accName(VARIANT childId, BSTR* name)
{
    if (!name)
        return E_INVALIDARG;
    const long id = ChildIdFromVariant(&childId);
    if (id == CHILDID_SELF) {
        *name = ::SysAllocString(m_strTitle);
        return S_OK;
    }
    CXTPControl* control = GetControl(ControlIndexOfChild(id));
    if (!control)
        return E_INVALIDARG;
    *name = ::SysAllocString(control->AccGetName());
    return S_OK;
}

HRESULT CXTPCommandBar::get_accRole(VARIANT childId, VARIANT* role)
{
    if (!role)
        return E_INVALIDARG;
    const long id = ChildIdFromVariant(&childId);
    ::VariantInit(role);
    role->vt = VT_I4;
    if (id == CHILDID_SELF) {
        role->lVal = m_barType == xtpBarTypeMenuBar ? ROLE_SYSTEM_MENUBAR
                     : m_barType == xtpBarTypePopup ? ROLE_SYSTEM_MENUPOPUP
                                                    : ROLE_SYSTEM_TOOLBAR;
        return S_OK;
    }
    if (!GetControl(ControlIndexOfChild(id)))
        return E_INVALIDARG;
    role->lVal = ROLE_SYSTEM_MENUITEM;
    return S_OK;
}

HRESULT CXTPCommandBar::get_accState(VARIANT childId, VARIANT* state)
{
    if (!state)
        return E_INVALIDARG;
    const long id = ChildIdFromVariant(&childId);
    ::VariantInit(state);
    state->vt = VT_I4;
    if (id == CHILDID_SELF) {
        state->lVal = IsWindowVisible() ? 0 : STATE_SYSTEM_INVISIBLE;
        return S_OK;
    }
    if (!GetControl(ControlIndexOfChild(id)))
        return E_INVALIDARG;
    state->lVal = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
    if (ControlIndexOfChild(id) == m_nSelected)
        state->lVal |= STATE_SYSTEM_FOCUSED | STATE_SYSTEM_HOTTRACKED | STATE_SYSTEM_SELECTED;
    return S_OK;
}

HRESULT CXTPCommandBar::accLocation(long* left, long* top, long* width, long* height, VARIANT childId)
{
    if (!left || !top || !width || !height)
        return E_INVALIDARG;
    const long id = ChildIdFromVariant(&childId);
    CRect rect;
    if (id == CHILDID_SELF) {
        GetWindowRect(&rect);
    } else {
        CXTPControl* control = GetControl(ControlIndexOfChild(id));
        if (!control)
            return E_INVALIDARG;
        rect = control->GetRect();
        ClientToScreen(&rect);
    }
    *left = rect.left;
    *top = rect.top;
    *width = rect.Width();
    *height = rect.Height();
    return S_OK;
}

HRESULT CXTPCommandBar::accHitTest(long left, long top, VARIANT* child)
{
    if (!child)
        return E_INVALIDARG;
    ::VariantInit(child);
    CPoint point(left, top);
    ScreenToClient(&point);
    if (CXTPControl* control = m_pControls->HitTest(point)) {
        child->vt = VT_DISPATCH;
        child->pdispVal = control->GetAccessible();
        child->pdispVal->AddRef();
        return S_OK;
    }
    child->vt = VT_I4;
    child->lVal = CHILDID_SELF;
    return S_OK;
}

// ---- the modal loop of a popup run ---------------------------------------------------------------------------

BOOL CXTPCommandBar::PumpTrackingMessages()
{
    CHandlingScope handling;    // a loop: what its messages end is freed once it is over
    // Handlers run from here may release the last other reference (a command closing the menu).
    CXTPReferenceHold<CXTPCommandBar> hold(this);
    CWinThread* thread = GetCurrentThreadOrApp();
    CXTPMouseManager* mouse = XTPMouseManager();
    BOOL idleDone = FALSE;
    while (m_nTrackingMode) {
        MSG msg;
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            // Idle time once per empty queue: the command-UI update of the thread's frames (count
            // 0) and nothing more. Count 1 would free the thread's temporary window objects, and
            // the run holds some of those (its owner may be one).
            if (!idleDone && thread) {
                idleDone = TRUE;
                thread->OnIdle(0);
                continue;
            }
            ::WaitMessage();
            continue;
        }
        if (mouse->IsOutsideClick(this, msg.message)) {
            // The click stays queued for the window under it.
            SetTrackingState(0, TRUE, FALSE);
            return TRUE;
        }
        if (!::GetMessageW(&msg, nullptr, 0, 0)) {
            // The loop outside must see the quit too, with the code it was asked to end with.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return FALSE;
        }
        if (!m_nTrackingMode) {
            // Taken after tracking stopped (GetMessage ran sent messages first): it belongs to the
            // loop outside.
            ::PostMessageW(msg.hwnd, msg.message, msg.wParam, msg.lParam);
            break;
        }
        if (msg.message == WM_KICKIDLE)
            continue;
        if (msg.message != WM_PAINT && msg.message != WM_TIMER)
            idleDone = FALSE;
        if (!thread || !thread->PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return TRUE;
}

// ---- toolbar resources ----------------------------------------------------------------------------------

BOOL CXTPCommandBar::LoadToolBarResource(UINT id, BOOL loadIcons)
{
    m_pControls->RemoveAll();
    std::vector<UINT> items;
    SIZE bitmapSize = {0, 0};
    if (!CXTPImageManager::LoadToolBarResource(AfxGetResourceHandle(), id, items, bitmapSize, true))
        return FALSE;
    BuildFromCommandIds(items.data(), static_cast<int>(items.size()));
    if (!loadIcons)
        return TRUE;
    std::vector<UINT> commands;
    for (UINT item : items) {
        if (item != 0)
            commands.push_back(item);
    }
    CXTPImageManager* imageManager = ResolveImageManager();
    if (!imageManager || commands.empty() ||
        !imageManager->AddIconsFromBitmapResourceId(id, commands.data(), static_cast<int>(commands.size()),
                                                    bitmapSize.cx, bitmapSize.cy))
        return FALSE;
    if (bitmapSize.cx != 16)
        SetIconSize(CSize(bitmapSize.cx, bitmapSize.cy));
    return TRUE;
}

void CXTPCommandBar::BuildFromCommandIds(const UINT* ids, int count)
{
    // The site is asked about every control and may close itself in an answer: it is reached
    // through its window handle alone, this bar is held, and the building stops once either goes.
    CXTPReferenceHold<CXTPCommandBar> hold(this);
    const HWND window = m_hWnd;
    CWnd* siteObject = GetSiteWindow();
    const HWND site = siteObject ? siteObject->GetSafeHwnd() : nullptr;
    const auto stopped = [this, window, site] {
        return (site && !::IsWindow(site)) || (window && (!::IsWindow(window) || m_hWnd != window));
    };
    BOOL beginGroup = FALSE;
    for (int i = 0; i < count; ++i) {
        if (ids[i] == 0) {
            beginGroup = TRUE;
            continue;
        }
        XTP_COMMANDBARS_CREATECONTROL record;
        record.nID = static_cast<int>(ids[i]);
        record.nIndex = i;
        record.pCommandBar = this;
        record.controlType = xtpControlButton;
        if (site) {
            ::SendMessageW(site, XTPWM_BEFORECREATECONTROL, 0, reinterpret_cast<LPARAM>(&record));
            if (stopped()) {
                if (record.pControl)
                    record.pControl->InternalRelease();   // (the site's control, never inserted)
                return;
            }
        }
        CXTPControl* control = nullptr;
        if (record.pControl) {
            control = m_pControls->InsertAt(record.pControl);
        } else {
            control = m_pControls->AddNew(record.controlType, record.nID);
            if (!control)
                continue;
            if (record.buttonStyle != control->GetStyle())
                control->SetStyle(record.buttonStyle);
            if (record.controlType == xtpControlPopup)
                control->SetIconId(record.nID);
        }
        if (beginGroup)
            control->SetBeginGroup(TRUE);
        beginGroup = FALSE;
        if (site) {
            record.pControl = control;
            ::SendMessageW(site, XTPWM_AFTERCREATECONTROL, 0, reinterpret_cast<LPARAM>(&record));
            if (stopped())
                return;
        }
    }
}

// ---- tooltips -------------------------------------------------------------------------------------------

INT_PTR CXTPCommandBar::OnToolHitTest(CPoint point, tagTOOLINFOW* toolInfo) const
{
    if (m_nPopuped != -1 || (m_nTrackingMode == 2 && !IsPopupBar()))
        return -1;
    if (CXTPMouseManager* mouse = XTPMouseManagerIfAny();
        mouse && (mouse->IsTrackingModeLocked() || mouse->IsTrackedOtherThan(this)))
        return -1;
    CXTPCommandBars* commandBars = FindCommandBars();
    CXTPCommandBarsOptions* options = CXTPCommandBars::OptionsOf(commandBars);
    if (options && !options->bToolBarScreenTips)
        return -1;
    CXTPControl* control = m_pControls->HitTest(point);
    if (!control)
        return -1;
    if (IsPopupBar() && !(options && options->bShowPopupBarToolTips) && !(control->GetFlags() & xtpFlagShowPopupBarTip))
        return -1;
    const INT_PTR own = control->OnToolHitTest(point, toolInfo);
    if (own != -1)
        return own;
    CString tip = control->GetTooltip();
    if (tip.IsEmpty())
        return -1;
    if (options && options->bToolBarAccelTips && tip[0] != L'<') {
        const CString shortcut = control->GetShortcutLabelOrKeys();
        if (!shortcut.IsEmpty())
            tip += L" (" + shortcut + L")";
    }
    CXTPToolTipContext::SetToolInfoEx(toolInfo, m_hWnd, static_cast<UINT_PTR>(control->GetID()), control->GetRect(),
                                      tip, tip, control->GetDescription(),
                                      reinterpret_cast<DWORD_PTR>(ResolveImageManager()));
    return control->GetID();
}

// ---- keyboard navigation and mnemonics --------------------------------------------------------------------

namespace {

bool IsHeld(int virtualKey)
{
    return ::GetKeyState(virtualKey) < 0;
}

// The character a caption answers to: the one after its mnemonic ampersand (explicit), else its
// first character. 0 for an empty caption.
wchar_t MnemonicCharOf(const CString& caption, BOOL* explicitMnemonic)
{
    *explicitMnemonic = FALSE;
    if (caption.IsEmpty())
        return 0;
    const int ampersand = FindMnemonicAmpersand(caption);
    if (ampersand >= 0 && ampersand + 1 < caption.GetLength()) {
        *explicitMnemonic = TRUE;
        return caption[ampersand + 1];
    }
    return caption[0];
}

} // namespace

int CXTPCommandBar::FindMnemonicControl(UINT key, BOOL* ambiguous) const
{
    if (ambiguous)
        *ambiguous = FALSE;
    CXTPCommandBarsOptions* options = CXTPCommandBars::OptionsOf(FindCommandBars());
    const BOOL firstLetters = !options || !(options->keyboardCuesUse & xtpKeyboardCuesUseAmpersandOnly);
    int explicitMatch = -1;
    int firstLetterMatch = -1;
    BOOL firstLetterAmbiguous = FALSE;
    const int first = m_pControls->FindNextNavigable(m_nSelected, 1);
    for (int index = first; index != -1;) {
        CXTPControl* control = GetControl(index);
        const CString caption = control->GetCaption();
        if (!caption.IsEmpty() && control->GetEnabled()) {
            BOOL isExplicit = FALSE;
            const wchar_t character = MnemonicCharOf(caption, &isExplicit);
            if (character && IsCharForVirtualKey(character, key)) {
                if (isExplicit) {
                    if (explicitMatch != -1) {
                        if (ambiguous)
                            *ambiguous = TRUE;
                        return explicitMatch;
                    }
                    explicitMatch = index;
                } else if (firstLetters) {
                    if (firstLetterMatch == -1)
                        firstLetterMatch = index;
                    else
                        firstLetterAmbiguous = TRUE;
                }
            }
        }
        index = m_pControls->FindNextNavigable(index, 1);
        if (index == first)
            break;
    }
    if (explicitMatch != -1)
        return explicitMatch;
    if (firstLetterMatch != -1 && ambiguous)
        *ambiguous = firstLetterAmbiguous;
    return firstLetterMatch;
}

BOOL CXTPCommandBar::HandleNavigationKey(int keyClass)
{
    if (keyClass == 10) {
        if (m_barType != xtpBarTypeMenuBar)
            return FALSE;
        CWnd* site = GetSiteWindow();
        CXTPCommandBars::EndAllTracking();
        if (site && site->GetSafeHwnd())
            site->PostMessage(WM_SYSCOMMAND, SC_KEYMENU, 32);
        return TRUE;
    }
    if (keyClass == 8)
        keyClass = 1;
    else if (keyClass == 9)
        keyClass = 0;
    if (keyClass == 0 || keyClass == 1)
        CloseOwnerKeyboardTips();

    const bool popupToolBar = m_barPosition == xtpBarPopup && m_barType == xtpBarTypeNormal;
    CXTPControl* hot = GetSelected();
    const bool hotIsEnabledPopup = hot && CXTPControl::IsPopupControlType(hot->GetType()) && hot->GetEnabled();
    if (popupToolBar && m_nPopuped != -1 && m_nPopuped == m_nSelected) {
        if (keyClass == 0)
            return FALSE;
        if (keyClass == 1)
            keyClass = 2;
    }
    // Up on a menu-bar item opens it like Down.
    if (keyClass == 2 && m_nPopuped == -1 && (popupToolBar || !GetParentBar()) && hotIsEnabledPopup)
        keyClass = 3;

    if ((keyClass == 2 || keyClass == 3) && m_nPopuped == -1 && (popupToolBar || m_barPosition == xtpBarFloating)) {
        const int step = keyClass == 3 ? 1 : -1;
        const int state = keyClass == 3 ? xtpSelectedByKeyboardForward : xtpSelectedByKeyboardBackward;
        if (!hot) {
            const int index = keyClass == 3 ? m_pControls->FindNextNavigable(-1, 1)
                                            : m_pControls->FindNextNavigable(GetControlCount(), -1);
            if (index != -1)
                SelectControl(index, state);
            return TRUE;
        }
        if (!hotIsEnabledPopup) {
            // Into the next row, to the control below (or above) the hot one. The walk ends where
            // it began: a hot control the keys cannot reach (a label, one that skips the focus)
            // never comes round again, and every control may share its row.
            const CRect from = hot->GetRect();
            int candidate = -1;
            int rowTop = 0;
            const int first = m_pControls->FindNextNavigable(m_nSelected, step);
            for (int index = first; index != -1 && index != m_nSelected;) {
                const CRect rect = GetControl(index)->GetRect();
                if (candidate == -1) {
                    if (rect.top != from.top) {
                        candidate = index;
                        rowTop = rect.top;
                    }
                } else if (rect.top != rowTop) {
                    break;
                } else {
                    candidate = index;
                }
                if (candidate != -1 && (step > 0 ? rect.right > from.left : rect.left <= from.left))
                    break;
                index = m_pControls->FindNextNavigable(index, step);
                if (index == first)
                    break;
            }
            if (candidate != -1)
                SelectControl(candidate, state);
            return TRUE;
        }
    }

    switch (keyClass) {
    case 0:
    case 1: {
        const int index = m_pControls->FindNextNavigable(m_nSelected, keyClass == 0 ? 1 : -1);
        if (index != -1)
            SelectControl(index, keyClass == 0 ? xtpSelectedByKeyboardForward : xtpSelectedByKeyboardBackward);
        return TRUE;
    }
    case 2:
        if (m_nPopuped == -1)
            return FALSE;
        OpenControlPopup(-1);
        SetTrackingState(1);
        return TRUE;
    case 3:
        if (!hotIsEnabledPopup || m_nPopuped == m_nSelected)
            return FALSE;
        hot->SetSelectionState(xtpSelectedByKeyboardForward);
        OpenControlPopup(m_nSelected, TRUE);
        return TRUE;
    case 4: {
        if (const int level = GetKeyboardTipsLevel(); level >= 2) {
            if (CXTPCommandBars* commandBars = FindCommandBars())
                commandBars->OpenKeyboardTips(this, level - 1);
            return TRUE;
        }
        CXTPCommandBar* parent = GetParentBar();
        if (parent && IsPopupBar()) {
            // Back to the parent, which keeps tracking with the item that opened this popup.
            // Closing the popup runs the program's handlers (a combo's close-up and cancel),
            // which may remove the parent or close the frame: neither is touched once gone.
            CXTPReferenceHold<CXTPCommandBar> hold(this);
            CXTPReferenceHold<CXTPCommandBar> holdParent(parent);
            const HWND parentWindow = parent->m_hWnd;
            parent->OpenControlPopup(-1);
            if (parentWindow && ::IsWindow(parentWindow) && parent->m_hWnd == parentWindow)
                parent->SetTrackingState(1);
            if (m_hWnd && ::IsWindow(m_hWnd))
                SetTrackingState(0);
        } else {
            SetTrackingState(0);
            SelectControl(-1);
        }
        return TRUE;
    }
    case 5: {
        if (!hot)
            return TRUE;
        // The selection's notice may take the control away: it is clicked only while it stays.
        CXTPReferenceHold<CXTPControl> holdHot(hot);
        hot->SetSelectionState(xtpSelectedByKeyboardForward);
        if (hot->GetParent() == this)
            hot->OnClick(TRUE);
        return TRUE;
    }
    case 6:
    case 7: {
        const int index = keyClass == 6 ? m_pControls->FindNextNavigable(-1, 1)
                                        : m_pControls->FindNextNavigable(GetControlCount(), -1);
        if (index != -1)
            SelectControl(index, keyClass == 6 ? xtpSelectedByKeyboardForward : xtpSelectedByKeyboardBackward);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

BOOL CXTPCommandBar::HandleTrackingKey(UINT key, LPARAM keyData)
{
    if (InCustomizeMode() || IsSiteInHelpMode())
        return 2;
    if (m_nLockMouseMove > 0)
        return TRUE;
    CXTPReferenceHold<CXTPCommandBar> hold(this);
    if (CWnd* site = GetSiteWindow(); site && site->GetSafeHwnd()) {
        XTP_COMMANDBARS_KEY record;
        record.key = key;
        record.keyData = keyData;
        site->SendMessage(XTPWM_TRACKINGKEYDOWN, reinterpret_cast<WPARAM>(&record), reinterpret_cast<LPARAM>(this));
        if (!m_hWnd)
            return TRUE;
    }
    if (CXTPControl* hot = GetSelected(); hot && hot->IsFocused()) {
        const int answer = hot->OnHookKeyDown(key, keyData);
        if (answer == 1 || answer == 2)
            return answer;
    }
    if (!m_hWnd)
        return TRUE;

    CXTPCommandBars* commandBars = FindCommandBars();
    const bool ctrl = IsHeld(VK_CONTROL);
    const bool shift = IsHeld(VK_SHIFT);
    switch (key) {
    case VK_TAB: {
        CXTPCommandBar* root = GetRootParentBar();
        if (ctrl && commandBars && root && !root->IsPopupBar() && root->m_barType != xtpBarTypePopup &&
            commandBars->SetToolBarFocus(root, shift ? -1 : 1))
            return TRUE;
        HandleNavigationKey(shift ? 1 : 0);
        if (CXTPControl* hot = GetSelected(); hot && !(hot->GetFlags() & xtpFlagSkipFocus))
            hot->SetFocused(TRUE);
        return TRUE;
    }
    case VK_RETURN:
        HandleNavigationKey(5);
        return TRUE;
    case VK_ESCAPE:
        HandleNavigationKey(4);
        return TRUE;
    case VK_SPACE:
        if (HandleNavigationKey(10))
            return TRUE;
        break;
    default:
        break;
    }

    // A window hosted on the bar that has the focus keeps its keys, Space included.
    if (const HWND focus = ::GetFocus(); focus && focus != m_hWnd && ::IsChild(m_hWnd, focus))
        return 2;
    const bool horizontal = m_barPosition == xtpBarTop || m_barPosition == xtpBarBottom ||
                            m_barPosition == xtpBarFloating ||
                            (m_barPosition == xtpBarPopup && m_barType == xtpBarTypeNormal);
    const bool rtl = IsRightToLeft() != FALSE;
    int keyClass = -1;
    switch (key) {
    case VK_END:
        keyClass = 7;
        break;
    case VK_HOME:
        keyClass = 6;
        break;
    case VK_LEFT:
    case VK_RIGHT: {
        const bool left = (key == VK_LEFT) != rtl;
        keyClass = horizontal ? (left ? 8 : 9) : (left ? 2 : 3);
        break;
    }
    case VK_UP:
        keyClass = horizontal ? 2 : 1;
        break;
    case VK_DOWN:
        keyClass = horizontal ? 3 : 0;
        break;
    case 0:
        return TRUE;
    default:
        break;
    }
    if (keyClass != -1)
        return HandleNavigationKey(keyClass);

    if (::MapVirtualKeyW(key, MAPVK_VK_TO_CHAR) == 0)
        return TRUE;
    if (commandBars && !ctrl && GetKeyboardTipsLevel() > 0 && commandBars->GetKeyboardTipCount() > 0) {
        commandBars->OnKeyboardTipChar(key);
        return TRUE;
    }
    if (!IsPopupBar() && commandBars && commandBars->OnAltLetter(key))
        return TRUE;
    if (!ctrl) {
        BOOL ambiguous = FALSE;
        const int index = FindMnemonicControl(key, &ambiguous);
        if (index != -1) {
            SelectControl(index, TRUE);
            if (!ambiguous) {
                if (CXTPControl* control = GetControl(index))
                    control->ActivateByKeyboardTip();
            }
            return TRUE;
        }
    }
    if (key != VK_SHIFT && key != VK_CONTROL)
        ::MessageBeep(0);
    return TRUE;
}

// ---- keyboard tips --------------------------------------------------------------------------------------------

void CXTPCommandBar::CollectKeyboardTips()
{
    CXTPCommandBars* commandBars = FindCommandBars();
    if (!commandBars)
        return;
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* control = GetControl(i);
        const CString caption = control->GetCaption();
        if (!control->IsVisible() || caption.IsEmpty() || (control->GetFlags() & xtpFlagSkipFocus) ||
            control->GetType() == xtpControlGallery)
            continue;
        const CRect rect = control->GetRect();
        auto* tip = new CXTPCommandBarKeyboardTip(commandBars, control, caption, CPoint(rect.left + 12, rect.bottom - 11),
                                                  0, control->GetEnabled());
        const CString text = control->GetKeyboardTipText();
        if (!text.IsEmpty())
            tip->m_strTip = text;
        commandBars->AddKeyboardTip(tip);
    }
    if (IsPopupBar())
        return;
    for (int i = 0; i < commandBars->GetCount(); ++i) {
        CXTPToolBar* toolBar = commandBars->GetAt(i);
        if (toolBar == this || !toolBar->IsVisible() || !toolBar->GetSafeHwnd() ||
            toolBar->GetControls()->GetVisibleCount() == 0)
            continue;
        CRect rect;
        toolBar->GetWindowRect(&rect);
        commandBars->AddKeyboardTip(
            new CXTPCommandBarKeyboardTip(commandBars, toolBar, toolBar->GetTitle(), rect.TopLeft(), 0, TRUE));
    }
}

void CXTPCommandBar::ActivateKeyboardTip(void* tipPointer)
{
    auto* tip = static_cast<CXTPCommandBarKeyboardTip*>(tipPointer);
    if (!tip)
        return;
    // Activating may close the tips, and the tip with them.
    CCmdTarget* target = tip->m_pTarget;
    CXTPCommandBars* commandBars = tip->m_pCommandBars;
    if (auto* control = dynamic_cast<CXTPControl*>(target)) {
        CXTPReferenceHold<CXTPControl> hold(control);
        control->ActivateByKeyboardTip();
    } else if (auto* toolBar = dynamic_cast<CXTPToolBar*>(target); toolBar && commandBars) {
        commandBars->SetToolBarFocus(toolBar);
    }
}

// ---- shortcut texts ------------------------------------------------------------------------------

void CXTPCommandBar::CollectShortcutTexts()
{
    CXTPCommandBars* commandBars = FindCommandBars();
    CXTPCommandBarsOptions* options = CXTPCommandBars::OptionsOf(commandBars);
    if (!options || !options->bAutoUpdateShortcuts)
        return;
    // Whatever the manager gives: a command without a shortcut shows none, even when its caption
    // brought a text after a tab (the manager leaves the text as it was only when it has no
    // accelerators to look in).
    CXTPShortcutManager* shortcuts = commandBars->GetShortcutManager();
    for (int i = 0; shortcuts && i < GetControlCount(); ++i) {
        CXTPControl* control = GetControl(i);
        if (!control->IsVisible())
            continue;
        CString text = control->GetShortcutTextAuto();
        shortcuts->GetShortcutText(control->GetID(), text);
        control->SetShortcutTextAuto(text);
    }
}
