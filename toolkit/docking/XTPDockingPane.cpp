#include "toolkit/docking/XTPDockingPane.h"

#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"
#include "toolkit/docking/XTPTabManager.h"
#include "toolkit/docking/XTPTabPaintManager.h"
#include "toolkit/foundation/XTPCmdTargetRef.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "toolkit/foundation/XTPResourceManager.h"
#include "framework/ScopeGuard.h"
#include "framework/window/Dc.h"
#include "framework/window/Wnd.h"

#include <algorithm>
#include <utility>

namespace {

// Sends the framework's initial update to window and every window below it.
BOOL CALLBACK PaneSendInitialUpdateToChild(HWND window, LPARAM)
{
    ::SendMessageW(window, WM_INITIALUPDATE, 0, 0);
    return TRUE;
}

void PaneSendInitialUpdate(HWND window)
{
    ::SendMessageW(window, WM_INITIALUPDATE, 0, 0);
    ::EnumChildWindows(window, PaneSendInitialUpdateToChild, 0);
}

BOOL PaneIsSelfChild(const VARIANT& childId)
{
    return CXTPAccessible::ChildIdFromVariant(&childId) == CHILDID_SELF;
}

}    // namespace

CXTPDockingPane::CXTPDockingPane(CXTPDockingPaneLayout* layout)
    : CXTPDockingPaneBase(xtpPaneTypeDockingPane, layout)
{
}

CXTPDockingPane::~CXTPDockingPane() = default;

void CXTPDockingPane::SetID(int id)
{
    m_nID = id;
    CString text;
    if (id > 0 && id <= 0xFFFF && GetResourceManager()->LoadStringTo(text, static_cast<UINT>(id)))
        SetTitle(text);
}

void CXTPDockingPane::SetTitle(const CString& text)
{
    if (text == m_strTitle)
        return;
    int feed = text.Find(L'\n');
    if (feed < 0) {
        m_strTitle = text;
    } else {
        m_strTitle = text.Left(feed);
        CString rest = text.Mid(feed + 1);
        int second = rest.Find(L'\n');
        m_strTabCaption = second < 0 ? rest : rest.Left(second);
    }
    if (m_pParentContainer)
        m_pParentContainer->OnChildContainerChanged(this);
}

CXTPImageManagerIcon* CXTPDockingPane::GetIcon(int width) const
{
    CXTPDockingPaneManager* manager = GetManager();
    if (!manager)
        return nullptr;
    return manager->GetPaneIcon(m_nIconID == -1 ? m_nID : m_nIconID, width);
}

void CXTPDockingPane::Close()
{
    if (CXTPDockingPaneManager* manager = GetManager())
        manager->ClosePane(this);
}

void CXTPDockingPane::Hide()
{
    if (CXTPDockingPaneManager* manager = GetManager())
        manager->HidePane(this);
}

void CXTPDockingPane::Select()
{
    if (CXTPDockingPaneManager* manager = GetManager())
        manager->ShowPane(this, TRUE);
}

COLORREF CXTPDockingPane::GetTabColor() const
{
    if (m_clrTab != static_cast<COLORREF>(-1))
        return m_clrTab;
    if (m_hwndChild && ::IsWindow(m_hwndChild)) {
        LRESULT answer = ::SendMessageW(m_hwndChild, WM_XTP_GETTABCOLOR, 0, 0);
        if (answer != 0)
            return static_cast<COLORREF>(answer);
    }
    // C++ remainders truncate towards zero, so negative ids pick entries below the first.
    return static_cast<COLORREF>(xtpTabColorBlue + m_nID % 8);
}

void CXTPDockingPane::CopyFrom(CXTPDockingPane* source)
{
    m_szDocking = source->m_szDocking;
    m_strTitle = source->m_strTitle;
    m_strTabCaption = source->m_strTabCaption;
    m_strTooltip = source->m_strTooltip;
    m_nIconID = source->m_nIconID;
    m_dwOptions = source->m_dwOptions;
    m_nTag = source->m_nTag;
    m_nID = source->m_nID;
    m_nEnabled = source->m_nEnabled;
    m_ptMinTrackSize = source->m_ptMinTrackSize;
    m_ptMaxTrackSize = source->m_ptMaxTrackSize;
    // The window belongs to the source's owner, and colour and help stay this pane's own.
    m_hwndChild = nullptr;
}

void CXTPDockingPane::Copy(CXTPDockingPaneBase* source, CXTPPaneToPaneMap*, DWORD)
{
    auto* pane = static_cast<CXTPDockingPane*>(source);
    CopyFrom(pane);
    // A layout copied, saved and applied brings the tab colour and help id it holds (they are
    // saved with it): the panes the applied copy makes take them.
    m_clrTab = pane->m_clrTab;
    m_nHelpID = pane->m_nHelpID;
}

void CXTPDockingPane::SetDockingRect(int left, int top, int right, int bottom)
{
    m_rcWindow = CRect(left, top, right, bottom);
    m_szDocking = CSize(right - left, bottom - top);
}

DWORD CXTPDockingPane::GetOptions() const
{
    CXTPDockingPaneManager* manager = GetManager();
    return m_dwOptions | (manager ? manager->GetGlobalOptions() : 0);
}

void CXTPDockingPane::GetMinMaxInfo(LPMINMAXINFO info) const
{
    CXTPDockingPaneBase::GetMinMaxInfo(info);
    info->ptMinTrackSize = CPoint(m_ptMinTrackSize.cx, m_ptMinTrackSize.cy);
    info->ptMaxTrackSize = CPoint(m_ptMaxTrackSize.cx, m_ptMaxTrackSize.cy);
}

CWnd* CXTPDockingPane::GetDockingSite() const
{
    return m_pParentContainer ? m_pParentContainer->GetDockingSite() : nullptr;
}

BOOL CXTPDockingPane::IsHidden() const
{
    return m_pParentContainer ? m_pParentContainer->IsHidden() : FALSE;
}

BOOL CXTPDockingPane::IsSelected() const
{
    // (a pane's parent is a tab group)
    return m_pParentContainer && m_pParentContainer->GetType() == xtpPaneTypeTabbedContainer &&
           static_cast<CXTPDockingPaneTabbedContainer*>(m_pParentContainer)->GetSelectedPane() == this;
}

BOOL CXTPDockingPane::IsFloating() const
{
    if (!m_pParentContainer || m_pParentContainer->IsHidden())
        return FALSE;
    HWND window = m_pParentContainer->GetPaneHwnd();
    if (!window || !::IsWindow(window))
        return FALSE;
    CWnd* site = m_pParentContainer->GetDockingSite();
    CXTPDockingPaneLayout* layout = GetLayout();
    if (!site || !layout)
        return FALSE;
    // A floating frame is a node of the layout whose window is the site.
    for (CXTPDockingPaneBase* node : layout->GetObjects()) {
        if (node->GetType() == xtpPaneTypeMiniWnd && node->GetPaneHwnd() == site->GetSafeHwnd())
            return TRUE;
    }
    return FALSE;
}

BOOL CXTPDockingPane::HasFocus() const
{
    HWND focus = ::GetFocus();
    return m_hwndChild && focus && (focus == m_hwndChild || ::IsChild(m_hwndChild, focus));
}

void CXTPDockingPane::SetFocus()
{
    if (!m_hwndChild)
        return;
    HWND focus = ::GetFocus();
    if (focus != m_hwndChild && !::IsChild(m_hwndChild, focus))
        ::SetFocus(m_hwndChild);
}

void CXTPDockingPane::AttachWindow(HWND window)
{
    if (!window)
        return;
    m_hwndChild = window;
    CXTPDockingPaneManager* manager = GetManager();
    // Attached in the answer to the notification 1 of this pane's own placement: that placement
    // goes on to move and show the window, so only the tabs are redrawn. A further layout would
    // ask again, and an owner that attaches at every question would never let the layouts rest.
    if (m_bPlacing) {
        if (m_pParentContainer)
            m_pParentContainer->Invalidate();
    } else if (manager) {
        manager->RedrawPanes();
    }
    if (m_pParentContainer && m_pParentContainer->GetPaneHwnd())
        ::SetParent(window, m_pParentContainer->GetPaneHwnd());
    // Attached while the pane shows (not from notification 1): no later placement would show it.
    if (m_bShown && m_pParentContainer)
        ::ShowWindow(window, SW_SHOW);
    if (manager && manager->m_bInitialUpdateCalled && manager->m_bSendInitialUpdate)
        PaneSendInitialUpdate(window);
}

void CXTPDockingPane::DetachWindow()
{
    CXTPDockingPaneManager* manager = GetManager();
    if (m_hwndChild) {
        ::ShowWindow(m_hwndChild, SW_HIDE);
        CWnd* site = manager ? manager->GetSite() : nullptr;
        ::SetParent(m_hwndChild, site ? site->GetSafeHwnd() : nullptr);
        m_hwndChild = nullptr;
    }
    m_bShown = FALSE;    // the next showing asks the owner for a window again
    if (manager)
        manager->RedrawPanes();
}

void CXTPDockingPane::ShowPaneWindow(BOOL show)
{
    // An owner that lays the frame out again while it answers reaches this pane's placement
    // once more: the answer under way covers it, and asking again would never end.
    if (show && !m_bAskingOwner) {
        if (CXTPDockingPaneManager* manager = GetManager()) {
            // The owner may close this pane while it answers: keep it and its layout alive and
            // show nothing for a pane that no longer sits in a container.
            CXTPDockingPaneNodeHold hold(this);
            {
                ScopedValue asking(m_bAskingOwner, TRUE);
                manager->NotifyOwner(XTP_DPN_SHOWWINDOW, reinterpret_cast<LPARAM>(this));
            }
            // (or applied another layout, or ended the manager)
            if (!m_pParentContainer || !IsInOwnLayout())
                return;
        }
    }
    if (m_hwndChild && ::IsWindow(m_hwndChild))
        ::ShowWindow(m_hwndChild, show ? SW_SHOW : SW_HIDE);
}

void CXTPDockingPane::OnSizeParent(CWnd* parent, CRect rect, AFX_SIZEPARENTPARAMS* params)
{
    m_pDockingSite = parent;
    if (!params || !params->hDWP)
        return;    // a measuring pass
    m_rcWindow = rect;
    // Every placement that gives the pane room asks the owner first: it may have let the window
    // go, or want another one for the pane's new place.
    const BOOL show = !rect.IsRectEmpty();
    CXTPDockingPaneNodeHold hold(this);
    m_bShown = show;
    {
        ScopedValue placing(m_bPlacing, TRUE);
        ShowPaneWindow(show);
    }
    // The owner may have closed this pane while hearing notification 1, applied another layout
    // or ended the manager.
    if (!m_hwndChild || !m_pParentContainer || rect.IsRectEmpty() || !IsInOwnLayout())
        return;
    // The container may still be waiting for its own deferred move: place the window by where
    // the container is going, not where it is now.
    rect.OffsetRect(-m_pParentContainer->GetPaneWindowRect().TopLeft());
    // (the container's background is erased at its paint, not after this move)
    ::SetWindowPos(m_hwndChild, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_DEFERERASE);
    ::InvalidateRect(m_hwndChild, nullptr, FALSE);
    if (m_nEnabled != 7)
        ::EnableWindow(m_hwndChild, (m_nEnabled & 1) != 0);
}

void CXTPDockingPane::SetParentContainer(CXTPDockingPaneBase* container)
{
    m_pParentContainer = container;
    if (!container)
        m_bShown = FALSE;
    if (!m_hwndChild)
        return;
    if (container) {
        if (HWND window = container->GetPaneHwnd())
            ::SetParent(m_hwndChild, window);
        return;
    }
    ::ShowWindow(m_hwndChild, SW_HIDE);
    m_bShown = FALSE;
    CXTPDockingPaneManager* manager = GetManager();
    if (manager && manager->GetSafeHwnd())
        ::SetParent(m_hwndChild, manager->GetSafeHwnd());
    m_pDockingSite = nullptr;
}

HRESULT CXTPDockingPane::get_accParent(IDispatch** parent)
{
    if (!parent)
        return E_POINTER;
    *parent = nullptr;
    // A pane's container is a tab group while it is placed; closed, it has no parent.
    auto* group = dynamic_cast<CXTPDockingPaneTabbedContainer*>(m_pParentContainer);
    if (!group)
        return E_FAIL;
    return group->GetAccessible()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(parent));
}

HRESULT CXTPDockingPane::get_accChildCount(long* count)
{
    if (!count)
        return E_POINTER;
    *count = m_hwndChild ? 1 : 0;
    return S_OK;
}

HRESULT CXTPDockingPane::get_accChild(VARIANT childId, IDispatch** child)
{
    if (!child)
        return E_POINTER;
    *child = nullptr;
    if (ChildIdFromVariant(&childId) != 1 || !m_hwndChild)
        return E_INVALIDARG;
    return GetWindowAccessibleObject(m_hwndChild, OBJID_WINDOW, IID_IDispatch, reinterpret_cast<void**>(child));
}

HRESULT CXTPDockingPane::get_accName(VARIANT childId, BSTR* name)
{
    if (!name)
        return E_POINTER;
    if (!PaneIsSelfChild(childId))
        return E_INVALIDARG;
    *name = ::SysAllocString(GetTabCaption());
    return S_OK;
}

HRESULT CXTPDockingPane::get_accDescription(VARIANT childId, BSTR* description)
{
    if (!description)
        return E_POINTER;
    if (!PaneIsSelfChild(childId))
        return E_INVALIDARG;
    *description = ::SysAllocString(GetTitle());
    return S_OK;
}

HRESULT CXTPDockingPane::get_accRole(VARIANT childId, VARIANT* role)
{
    if (!role)
        return E_POINTER;
    if (!PaneIsSelfChild(childId))
        return E_INVALIDARG;
    role->vt = VT_I4;
    role->lVal = ROLE_SYSTEM_PAGETAB;
    return S_OK;
}

HRESULT CXTPDockingPane::get_accState(VARIANT childId, VARIANT* state)
{
    if (!state)
        return E_POINTER;
    if (!PaneIsSelfChild(childId))
        return E_INVALIDARG;
    state->vt = VT_I4;
    state->lVal = STATE_SYSTEM_SELECTABLE;
    if (!m_pParentContainer)
        state->lVal |= STATE_SYSTEM_INVISIBLE;
    if (IsSelected())
        state->lVal |= STATE_SYSTEM_SELECTED;
    return S_OK;
}

HRESULT CXTPDockingPane::get_accDefaultAction(VARIANT childId, BSTR* action)
{
    if (!action)
        return E_POINTER;
    if (!PaneIsSelfChild(childId))
        return E_INVALIDARG;
    *action = ::SysAllocString(L"Switch");
    return S_OK;
}

HRESULT CXTPDockingPane::accDoDefaultAction(VARIANT childId)
{
    if (!PaneIsSelfChild(childId))
        return E_INVALIDARG;
    CXTPDockingPaneManager* manager = GetManager();
    if (!manager)
        return E_FAIL;
    // The owner hears of the activation and may close or release the pane meanwhile.
    CXTPCmdTargetRef<CCmdTarget> keep(this);
    manager->ShowPane(this, TRUE);
    return S_OK;
}

HRESULT CXTPDockingPane::accSelect(long, VARIANT childId)
{
    return accDoDefaultAction(childId);
}

HRESULT CXTPDockingPane::accLocation(long* left, long* top, long* width, long* height, VARIANT childId)
{
    if (!left || !top || !width || !height)
        return E_POINTER;
    *left = *top = *width = *height = 0;
    const long id = ChildIdFromVariant(&childId);
    CRect rect;
    if (id == 1) {
        if (!m_hwndChild || !::IsWindow(m_hwndChild))
            return E_INVALIDARG;
        ::GetWindowRect(m_hwndChild, &rect);
    } else if (id == CHILDID_SELF) {
        auto* group = dynamic_cast<CXTPDockingPaneTabbedContainer*>(m_pParentContainer);
        HWND window = group ? group->GetSafeHwnd() : nullptr;
        if (!window)
            return E_FAIL;
        ::GetWindowRect(window, &rect);
        if (group->GetItemCount() >= 2) {
            for (int i = 0; i < group->GetItemCount(); ++i) {
                if (group->GetItemPane(i) != this)
                    continue;
                rect = group->GetItem(i)->GetRect();
                ::MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<LPPOINT>(&rect), 2);
                break;
            }
        }
    } else {
        return E_INVALIDARG;
    }
    *left = rect.left;
    *top = rect.top;
    *width = rect.Width();
    *height = rect.Height();
    return S_OK;
}

HRESULT CXTPDockingPane::accHitTest(long, long, VARIANT* child)
{
    if (child)
        child->vt = VT_EMPTY;
    return S_FALSE;
}

BOOL CXTPDockingPane::DoPropExchange(CXTPPropExchange* px)
{
    if (!CXTPDockingPaneBase::DoPropExchange(px))
        return FALSE;
    const BOOL loading = px->IsLoading();
    // Title, tab caption and tooltip in one value, each part ended by a line feed but the last.
    CString texts = m_strTitle + L"\n" + m_strTabCaption + L"\n" + m_strTooltip;
    ExchangeStringProperty(px, L"Title", texts);
    if (loading) {
        CString parts[3];
        int part = 0;
        int start = 0;
        for (; part < 2; ++part) {
            const int feed = texts.Find(L'\n', start);
            if (feed < 0)
                break;
            parts[part] = texts.Mid(start, feed - start);
            start = feed + 1;
        }
        parts[part] = texts.Mid(start);
        m_strTitle = parts[0];
        m_strTabCaption = parts[1];
        m_strTooltip = parts[2];
    }

    long id = m_nID;
    long iconId = m_nIconID;
    long options = static_cast<long>(m_dwOptions);
    ExchangeLongPropertyDefault(px, L"ID", id, 0);
    ExchangeLongPropertyDefault(px, L"IconID", iconId, -1);
    ExchangeLongPropertyDefault(px, L"Options", options, 0);

    // Holders by number. A pane without record saves none (0), which keeps a positional store in
    // step with what loading reads.
    XTP_DOCKINGPANE_INFO* info = loading ? nullptr : m_pLayout->FindPaneInfo(this);
    auto numberOf = [](const CXTPDockingPaneBase* holder) -> long { return holder ? holder->m_nIndex : 0; };
    long docking = info ? numberOf(info->pDockingHolder) : 0;
    long floating = info ? numberOf(info->pFloatingHolder) : 0;
    long last = info ? numberOf(info->pLastHolder) : 0;
    ExchangeLongPropertyDefault(px, L"DockingHolder", docking, 0);
    ExchangeLongPropertyDefault(px, L"FloatingHolder", floating, 0);
    ExchangeLongPropertyDefault(px, L"LastHolder", last, 0);

    long minX = m_ptMinTrackSize.cx;
    long minY = m_ptMinTrackSize.cy;
    long maxX = m_ptMaxTrackSize.cx;
    long maxY = m_ptMaxTrackSize.cy;
    ExchangeLongPropertyDefault(px, L"MinTrackX", minX, 0);
    ExchangeLongPropertyDefault(px, L"MinTrackY", minY, 0);
    ExchangeLongPropertyDefault(px, L"MaxTrackX", maxX, 32000);
    ExchangeLongPropertyDefault(px, L"MaxTrackY", maxY, 32000);

    long tabColor = static_cast<long>(m_clrTab);
    long helpId = m_nHelpID;
    long tag = m_nTag;
    if (px->m_nSchema > 9) {
        ExchangeLongPropertyDefault(px, L"TabColor", tabColor, -1);
        ExchangeLongPropertyDefault(px, L"HelpId", helpId, 0);
        ExchangeLongPropertyDefault(px, L"Tag", tag, 0);
    }
    if (!loading)
        return TRUE;

    if (id <= 0)
        return FALSE;
    m_nID = static_cast<int>(id);
    m_nIconID = static_cast<int>(iconId);
    m_dwOptions = static_cast<DWORD>(options);
    // Limits as read could ask for less than nothing or a maximum below the minimum, which the
    // splitters' sums cannot take, or a minimum no screen can show (the layout is saved again at
    // close, so what is not bounded here stays for good).
    minX = std::min(XTPDockingPaneLoadedExtent(minX), XTPDockingPaneScreenExtent(SM_CXVIRTUALSCREEN));
    minY = std::min(XTPDockingPaneLoadedExtent(minY), XTPDockingPaneScreenExtent(SM_CYVIRTUALSCREEN));
    m_ptMinTrackSize = CSize(minX, minY);
    m_ptMaxTrackSize = CSize(std::max(minX, XTPDockingPaneLoadedExtent(maxX)),
                             std::max(minY, XTPDockingPaneLoadedExtent(maxY)));
    m_clrTab = static_cast<COLORREF>(tabColor);
    m_nHelpID = static_cast<int>(helpId);
    m_nTag = static_cast<int>(tag);
    // Only a tab group can take a pane back; anything else named as holder counts as none.
    const XTP_DOCKINGPANE_NUMBERS* numbers = XTP_DOCKINGPANE_NUMBERS::From(px);
    auto holderOf = [numbers](long number) -> CXTPDockingPaneBase* {
        CXTPDockingPaneBase* node = numbers ? numbers->Find(number) : nullptr;
        return node && node->GetType() == xtpPaneTypeTabbedContainer ? node : nullptr;
    };
    XTP_DOCKINGPANE_INFO record;
    record.pPane = this;
    record.pFloatingHolder = holderOf(floating);
    record.pDockingHolder = holderOf(docking);
    record.pLastHolder = holderOf(last);
    m_pLayout->GetPaneList().push_back(record);
    return TRUE;
}

BOOL CXTPDockingPane::DrawTabIcon(const CXTPTabPaintManager* tabs, CDC* pDC, CPoint pt, CXTPTabManagerItem* item,
                                  BOOL draw, const CSize& size)
{
    if (!item)
        return TRUE;
    if (!tabs || !tabs->m_bShowIcons)
        return FALSE;
    auto* pane = reinterpret_cast<CXTPDockingPane*>(item->GetData());
    CXTPImageManagerIcon* icon = pane ? pane->GetIcon(size.cx) : nullptr;
    if (!icon)
        return FALSE;
    // The tab picks the picture of its state, and turns it on a strip that asks for that.
    if (draw && pDC)
        item->DrawIcon(pDC, CRect(pt, size), icon);
    return TRUE;
}
