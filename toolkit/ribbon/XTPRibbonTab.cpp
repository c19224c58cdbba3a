// Ribbon tabs, their context headers and the tab strip control of the ribbon bar.

#include "toolkit/ribbon/XTPRibbonTab.h"

#include "framework/window/Dc.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPMouseManager.h"
#include "toolkit/commandbars/XTPStateNesting.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/ribbon/XTPRibbonPaintManager.h"

#include <oleacc.h>

IMPLEMENT_SERIAL(CXTPRibbonTab, CXTPTabManagerItem, XTP_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CXTPRibbonControlTab, CXTPControlPopup, XTP_CONTROL_SCHEMA)

namespace {

// The accessibility event of a focused tab.
constexpr DWORD kRibbonTabFocusEvent = 0x8005;    // EVENT_OBJECT_FOCUS

}    // namespace

// ---- CXTPRibbonTab ---------------------------------------------------------------------------------------

CXTPRibbonTab::CXTPRibbonTab() : m_pGroups(new CXTPRibbonGroups)
{
    m_pGroups->SetParentTab(this);
}

CXTPRibbonTab::~CXTPRibbonTab()
{
    m_pGroups->RemoveAll();
    // A copy of one of the groups may hold the collection beyond this tab: it names no tab then.
    m_pGroups->SetParentTab(nullptr);
    m_pGroups->InternalRelease();
}

BOOL CXTPRibbonTab::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nID == XTP_CONTROL_REDRAW_QUERY_ID && nCode == XTP_CONTROL_REDRAW_QUERY_CODE) {
        if (m_pParent)
            m_pParent->Redraw();
        return TRUE;
    }
    return CXTPTabManagerItem::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CXTPRibbonTab::SetRibbonBar(CXTPRibbonBar* ribbonBar)
{
    m_pRibbonBar = ribbonBar;
    m_pGroups->m_pRibbonBarForNew = ribbonBar;
    if (!m_pParent)
        m_pParent = ribbonBar;
    m_pGroups->m_pParentForNew = m_pParent;
}

void CXTPRibbonTab::SetVisible(BOOL visible)
{
    const BOOL wasSelected = IsSelected();
    CXTPTabManagerItem::SetVisible(visible);
    if (!visible && wasSelected && m_pTabManager)
        m_pTabManager->SetSelectedItem(m_pTabManager->FindNextSelectableItem(-1, +1));
}

void CXTPRibbonTab::OnRemoved()
{
    // The context headers name the tabs of their runs and are read by drawing and clicks before
    // the next layout makes them again: they go before this tab does. (The strip that removes the
    // tab is still its manager here; a tab of no strip, such as a popup's copy, is in no header.)
    m_pContextHeader = nullptr;
    if (auto* strip = dynamic_cast<CXTPRibbonControlTab*>(m_pTabManager))
        if (CXTPRibbonBar* ribbon = strip->GetRibbonBar())
            ribbon->RemoveContextHeaders();
    m_pGroups->RemoveAll();
    CXTPTabManagerItem::OnRemoved();
}

void CXTPRibbonTab::CopyFrom(CXTPRibbonTab* other)
{
    if (!other || other == this)
        return;
    m_strCaption = other->m_strCaption;
    m_nContextColor = other->m_nContextColor;
    m_strContextCaption = other->m_strContextCaption;
    m_nId = other->m_nId;
    m_bVisible = other->m_bVisible;
    m_strToolTip = other->m_strToolTip;
    if (other->IsSelected() && m_pTabManager)
        m_pTabManager->SetSelectedItem(this);
    m_pGroups->CopyFrom(other->m_pGroups);
}

BOOL CXTPRibbonTab::ExchangeProperties(CXTPPropExchange* px)
{
    ExchangeStringPropertyDefault(px, L"Caption", m_strCaption, L"");
    ExchangeStringPropertyDefault(px, L"ToolTip", m_strToolTip, L"");
    long colour = m_nContextColor;
    ExchangeLongPropertyDefault(px, L"ContextColor", colour, 0);
    m_nContextColor = static_cast<int>(colour);
    ExchangeStringPropertyDefault(px, L"ContextCaption", m_strContextCaption, L"");
    long id = m_nId;
    ExchangeLongPropertyDefault(px, L"Id", id, 0);
    m_nId = static_cast<int>(id);
    ExchangeBoolProperty(px, L"Visible", m_bVisible, TRUE);
    BOOL selected = px->IsStoring() ? IsSelected() : FALSE;
    ExchangeBoolProperty(px, L"Selected", selected, FALSE);
    CXTPPropExchangeSection section(px->GetSection(L"Groups"));
    const BOOL loaded = m_pGroups->ExchangeProperties(section.Get());
    if (px->IsLoading() && selected && m_pTabManager)
        m_pTabManager->SetSelectedItem(this);
    return loaded;
}

// ---- context headers ----------------------------------------------------------------------------------------

void CXTPRibbonTabContextHeaders::RemoveAll()
{
    // (the tabs a header names may be gone already: they are not read here)
    for (CXTPRibbonTabContextHeader* header : m_arrHeaders)
        AfxDeleteObject(header);
    m_arrHeaders.clear();
}

CXTPRibbonTabContextHeader* CXTPRibbonTabContextHeaders::HitTest(CPoint point) const
{
    for (CXTPRibbonTabContextHeader* header : m_arrHeaders)
        if (header->m_rcRect.PtInRect(point))
            return header;
    return nullptr;
}

// ---- CXTPRibbonControlTab ---------------------------------------------------------------------------------

CXTPRibbonControlTab::CXTPRibbonControlTab()
{
    m_controlType = xtpControlPopup;
    m_dwFlags = xtpFlagNoMovable;
    m_bTemporary = TRUE;
    m_nId = XTP_ID_RIBBONCONTROLTAB;
}

CXTPRibbonControlTab::~CXTPRibbonControlTab()
{
    DeleteAllItems();
}

CXTPRibbonBar* CXTPRibbonControlTab::GetRibbonBar() const
{
    return dynamic_cast<CXTPRibbonBar*>(m_pParent);
}

CXTPRibbonTab* CXTPRibbonControlTab::GetTab(int index) const
{
    return static_cast<CXTPRibbonTab*>(GetItem(index));
}

CXTPRibbonTab* CXTPRibbonControlTab::GetSelectedTab() const
{
    return static_cast<CXTPRibbonTab*>(GetSelectedItem());
}

CXTPRibbonTab* CXTPRibbonControlTab::FindTab(int id) const
{
    for (int i = 0; i < GetItemCount(); i++)
        if (GetTab(i)->GetID() == id)
            return GetTab(i);
    return nullptr;
}

CXTPRibbonTab* CXTPRibbonControlTab::InsertTab(int index, const wchar_t* caption, int id)
{
    auto* tab = new CXTPRibbonTab;
    tab->SetRibbonBar(GetRibbonBar());
    tab->SetParentBar(m_pParent);
    tab->SetRibbonBar(GetRibbonBar());
    tab->SetCaption(caption ? caption : L"");
    tab->SetID(id);
    InsertItem(index, tab);
    return tab;
}

void CXTPRibbonControlTab::SetFocused(BOOL focused)
{
    if (focused && !GetSelectedItem())
        SetSelectedItem(FindNextSelectableItem(-1, +1));
    m_bFocused = focused;
    InvalidateOnBar();
}

void CXTPRibbonControlTab::ActivateByKeyboardTip()
{
    SetFocused(TRUE);
}

BOOL CXTPRibbonControlTab::ExchangeTabs(CXTPPropExchange* px)
{
    CXTPRibbonBar* ribbon = GetRibbonBar();
    if (px->IsStoring()) {
        CXTPPropExchangeEnumeratorPtr enumerator(px->GetEnumerator(L"Tab"));
        POSITION position = enumerator->GetPosition(static_cast<DWORD>(GetItemCount()));
        for (int i = 0; i < GetItemCount() && position; i++) {
            CXTPPropExchangeSection section(enumerator->GetNext(position));
            CObject* object = GetTab(i);
            section->ExchangeObject(object, RUNTIME_CLASS(CXTPRibbonTab));
            GetTab(i)->ExchangeProperties(section.Get());
        }
        return TRUE;
    }
    // Tabs read from a group's control nest as deep as the store says: each list is a level.
    const CXTPStateNesting nesting;
    DeleteAllItems();
    CXTPPropExchangeEnumeratorPtr enumerator(px->GetEnumerator(L"Tab"));
    POSITION position = enumerator->GetPosition();
    while (position) {
        CXTPPropExchangeSection section(enumerator->GetNext(position));
        // A keyed store answers any number up to a damaged "Count" with a section of defaults:
        // the tabs end at the first one the store does not have.
        if (!XTPIsSectionPresent(section.Get()))
            break;
        // Only a ribbon tab is ever made from the store: a foreign class is refused before its
        // constructor could run, and the whole load fails.
        CObject* object = nullptr;
        if (!section->ExchangeObject(object, RUNTIME_CLASS(CXTPRibbonTab)) || !object) {
            AfxDeleteObject(object);
            return FALSE;
        }
        auto* tab = static_cast<CXTPRibbonTab*>(object);
        tab->SetParentBar(m_pParent);
        tab->SetRibbonBar(ribbon);
        InsertItem(GetItemCount(), tab);
        if (!tab->ExchangeProperties(section.Get()))
            return FALSE;
    }
    return TRUE;
}

void CXTPRibbonControlTab::ExchangeProperties(CXTPPropExchange* px)
{
    if (!ExchangeTabs(px) && px->IsLoading()) {
        DeleteAllItems();
        AfxThrowArchiveException(CArchiveException::badClass);
    }
}

void CXTPRibbonControlTab::CopyFrom(CXTPControl* other, BOOL recursive)
{
    CXTPControlPopup::CopyFrom(other, recursive);
    auto* otherTab = dynamic_cast<CXTPRibbonControlTab*>(other);
    if (!otherTab || otherTab == this)
        return;
    DeleteAllItems();
    CXTPRibbonBar* ribbon = GetRibbonBar();
    for (int i = 0; i < otherTab->GetItemCount(); i++) {
        CXTPRibbonTab* source = otherTab->GetTab(i);
        auto* tab = static_cast<CXTPRibbonTab*>(source->GetRuntimeClass()->CreateObject());
        if (!tab)
            continue;
        tab->SetParentBar(m_pParent);
        tab->SetRibbonBar(ribbon);
        InsertItem(i, tab);
        tab->CopyFrom(source);
    }
}

CXTPControl* CXTPRibbonControlTab::Clone(BOOL recursive)
{
    auto* clone = new CXTPRibbonControlTab;
    clone->CopyFrom(this, recursive);
    return clone;
}

void CXTPRibbonControlTab::AdjustExcludeRect(CRect& rect, BOOL /*vertical*/)
{
    rect.bottom -= 1;
}

int CXTPRibbonControlTab::OnHookKeyDown(UINT key, LPARAM /*keyData*/)
{
    if (!m_bFocused)
        return 0;
    CXTPRibbonBar* ribbon = GetRibbonBar();
    if (ribbon && ribbon->IsRightToLeft()) {
        if (key == VK_LEFT)
            key = VK_RIGHT;
        else if (key == VK_RIGHT)
            key = VK_LEFT;
    }
    if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
        if (ribbon)
            ribbon->CloseOwnerKeyboardTips();
    }
    if (key == VK_LEFT || key == VK_RIGHT) {
        CXTPTabManagerItem* next = FindNextSelectableItem(GetSelectedIndex(), key == VK_LEFT ? -1 : +1);
        if (next)
            ClickItem(next);
        return 1;
    }
    if (key == VK_DOWN && ribbon) {
        // Only a control after the strip: the search goes round the end of the bar, where the
        // system button and the quick-access commands stand, which are no way down.
        const int index = ribbon->GetControls()->FindNextNavigable(GetIndex(), +1);
        if (index > GetIndex())
            ribbon->SelectControl(index, TRUE);
        return 1;
    }
    if (key == VK_RETURN || (key == VK_SPACE && ribbon && ribbon->IsMinimized())) {
        ShowTabPopup(TRUE);
        return 1;
    }
    return 0;
}

void CXTPRibbonControlTab::ShowTabPopup(BOOL keyboard)
{
    CXTPRibbonBar* ribbon = GetRibbonBar();
    if (!ribbon || !GetSelectedItem() || !ribbon->IsMinimized())
        return;
    if (ribbon->GetPopupedIndex() == GetIndex())
        SetPopupOpen(FALSE);
    ribbon->SetTrackingState(1, FALSE, keyboard);
    ribbon->OpenControlPopup(GetIndex(), keyboard);
}

BOOL CXTPRibbonControlTab::SetPopupOpen(BOOL open)
{
    CXTPRibbonBar* ribbon = GetRibbonBar();
    if (open) {
        if (!ribbon || !GetSelectedTab() || !ribbon->IsMinimized())
            return FALSE;
        CXTPPopupToolBar* popup = ribbon->CreateTabPopupToolBar(GetSelectedTab());
        if (!popup)
            return FALSE;
        SetCommandBar(reinterpret_cast<CXTPCommandBar*>(popup));
        reinterpret_cast<CXTPCommandBar*>(popup)->InternalRelease();
    }
    const BOOL result = CXTPControlPopup::SetPopupOpen(open);
    InvalidateOnBar();
    return result;
}

BOOL CXTPRibbonControlTab::SetSelectionState(int state)
{
    CXTPRibbonBar* ribbon = GetRibbonBar();
    const BOOL keyboard = state == xtpSelectedByKeyboardForward || state == xtpSelectedByKeyboardBackward;
    // Closing the open popup and the selection's notice reach the site, whose answer may remove the
    // strip or the ribbon: both are held, and the ribbon hears of the selection only while the
    // strip is still on it. (Not the control's own rule, which closes another control's popup on
    // a minimised ribbon too: there the popup beside the strip stays.)
    CXTPReferenceHold<CXTPControl> hold(this);
    CXTPReferenceHold<CXTPCommandBar> holdRibbon(ribbon);
    const BOOL result = m_nSelected != state;
    if (result) {
        if (keyboard && ribbon && !ribbon->IsMinimized() && ribbon->GetPopupedIndex() != -1)
            ribbon->OpenControlPopup(-1);
        m_nSelected = state;
        if (ribbon && m_pParent == ribbon)
            ribbon->OnControlSelected(state != xtpNotSelected, this);
    }
    if (keyboard)
        m_bFocused = TRUE;
    else if (state == xtpNotSelected) {
        m_bFocused = FALSE;
        m_pHighlighted = nullptr;
    }
    if (state != xtpNotSelected && ribbon && GetSelectedItem())
        RaiseWinEvent(kRibbonTabFocusEvent, ribbon->GetSafeHwnd(), OBJID_CLIENT, GetSelectedIndex() + 1);
    InvalidateOnBar();
    return result;
}

// ---- the tab manager's side ---------------------------------------------------------------------------------

void CXTPRibbonControlTab::Reposition()
{
    CXTPRibbonBar* ribbon = GetRibbonBar();
    if (ribbon && ribbon->GetSafeHwnd())
        ribbon->RecalcLayout();
}

CString CXTPRibbonControlTab::GetItemTooltip(const CXTPTabManagerItem* item) const
{
    const CString tip = item->GetTooltip();
    return tip.IsEmpty() ? item->GetCaption() : tip;
}

void CXTPRibbonControlTab::SetSelectedItem(CXTPTabManagerItem* item)
{
    CXTPRibbonBar* ribbon = GetRibbonBar();
    if (!ribbon || !ribbon->GetSafeHwnd()) {
        CXTPTabManager::SetSelectedItem(item);
        if (ribbon)
            ribbon->RebuildControlsVisibility();
        return;
    }
    // Every bar's tracking ends, not only the ribbon's: a menu left open elsewhere would float over
    // groups it no longer belongs with.
    if (!m_bFocused && !ribbon->IsMinimized() && item)
        CXTPCommandBars::EndAllTracking();
    if (GetSelectedItem() == item)
        return;
    if (ribbon->GetKeyboardTipsLevel() > 1)
        ribbon->CloseOwnerKeyboardTips();
    auto* tab = static_cast<CXTPRibbonTab*>(item);
    // The site answers the change before it happens and hears of it after; its handler may
    // remove the tab being selected, the ribbon or the whole frame. All three are held, and the
    // change goes on only while the tab is still on this strip and the ribbon's window lives.
    CXTPReferenceHold<CXTPControl> holdThis(this);
    CXTPReferenceHold<CXTPCommandBar> holdRibbon(ribbon);
    CXTPReferenceHold<CCmdTarget> holdTab(tab);
    const HWND ribbonWindow = ribbon->GetSafeHwnd();
    auto stillHere = [&] {
        return ::IsWindow(ribbonWindow) && GetRibbonBar() == ribbon && (!tab || tab->GetTabManager() == this);
    };
    if (ribbon->OnTabChanging(tab) || !stillHere())
        return;

    // Under the redraw lock the visibility switch, the selection and the update redraw once.
    ribbon->LockRedraw();
    m_pSelected = item;
    ribbon->RebuildControlsVisibility();
    m_pSelected = nullptr;
    CXTPTabManager::SetSelectedItem(item);
    ribbon->OnIdleUpdate();
    ribbon->UnlockRedraw();

    ribbon->OnTabChanged(tab);
    if (!stillHere())
        return;
    NotifySite(XTP_RIBBON_TCN_SELCHANGED);
    if (tab && stillHere())
        RaiseWinEvent(kRibbonTabFocusEvent, ribbonWindow, OBJID_CLIENT, tab->GetIndex() + 1);
}

CXTPTabPaintManager* CXTPRibbonControlTab::GetPaintManager() const
{
    CXTPRibbonBar* ribbon = GetRibbonBar();
    if (CXTPRibbonPaintManager* painter = ribbon ? ribbon->GetOwnerPaintManager() : nullptr)
        if (painter->GetTabPaintManager())
            return painter->GetTabPaintManager();
    if (!m_pFallbackPaintManager)
        m_pFallbackPaintManager.reset(new CXTPTabPaintManager);
    return m_pFallbackPaintManager.get();
}

void CXTPRibbonControlTab::RedrawControl(const RECT* rc, BOOL bAnimate)
{
    if (CXTPRibbonBar* ribbon = GetRibbonBar())
        ribbon->Redraw(rc, bAnimate);
}

BOOL CXTPRibbonControlTab::DrawIcon(CDC* pDC, CPoint pt, CXTPTabManagerItem* item, BOOL bDraw, CSize& szIcon) const
{
    const CXTPTabPaintManager* painter = GetPaintManager();
    if (!item)
        return painter->m_bShowIcons;
    if (item->GetImageIndex() == -1 || !painter->m_bShowIcons)
        return FALSE;
    CXTPImageManager* images = ResolveImageManager();
    CXTPImageManagerIcon* icon = images ? images->LookupIcon(static_cast<UINT>(item->GetImageIndex()), szIcon.cx) : nullptr;
    if (!icon)
        return FALSE;
    if (bDraw)
        item->DrawIcon(pDC, CRect(pt, szIcon), icon);
    return TRUE;
}

void CXTPRibbonControlTab::OnItemClick(CXTPTabManagerItem* item)
{
    CXTPRibbonBar* ribbon = GetRibbonBar();
    if (ribbon && ribbon->InCustomizeMode() && ribbon->GetCommandBars())
        ribbon->SetCustomizeSelectedItem(static_cast<CXTPRibbonTab*>(item));
    CXTPTabManager::OnItemClick(item);
}

BOOL CXTPRibbonControlTab::IsMouseLocked() const
{
    CXTPMouseManager* mouse = XTPMouseManager();
    return mouse && mouse->GetTrackedCount() > 0;
}

BOOL CXTPRibbonControlTab::HasFocus() const
{
    CXTPRibbonBar* ribbon = GetRibbonBar();
    return m_bFocused && ribbon && ribbon->IsTrackingMode();
}

// ---- accessibility -------------------------------------------------------------------------------------------

namespace {

// The tab of a child id (1-based), or null for the strip and ids out of range.
CXTPTabManagerItem* RibbonAccTab(const CXTPRibbonControlTab* strip, VARIANT childId)
{
    if (childId.vt != VT_I4 || childId.lVal <= 0)
        return nullptr;
    return strip->GetItem(childId.lVal - 1);
}

}    // namespace

HRESULT CXTPRibbonControlTab::get_accChildCount(long* count)
{
    if (!count)
        return E_POINTER;
    *count = GetItemCount();
    return S_OK;
}

HRESULT CXTPRibbonControlTab::get_accChild(VARIANT /*childId*/, IDispatch** child)
{
    if (!child)
        return E_POINTER;
    *child = nullptr;
    return S_FALSE;
}

HRESULT CXTPRibbonControlTab::get_accName(VARIANT childId, BSTR* name)
{
    if (!name)
        return E_POINTER;
    CXTPTabManagerItem* tab = RibbonAccTab(this, childId);
    if (!tab)
        return CXTPControlPopup::get_accName(childId, name);
    CString caption = tab->GetCaption();
    caption.Remove(L'&');
    *name = ::SysAllocString(caption);
    return S_OK;
}

HRESULT CXTPRibbonControlTab::get_accRole(VARIANT childId, VARIANT* role)
{
    if (!role)
        return E_POINTER;
    role->vt = VT_I4;
    role->lVal = RibbonAccTab(this, childId) ? ROLE_SYSTEM_PAGETAB : ROLE_SYSTEM_PAGETABLIST;
    return S_OK;
}

HRESULT CXTPRibbonControlTab::get_accState(VARIANT childId, VARIANT* state)
{
    if (!state)
        return E_POINTER;
    state->vt = VT_I4;
    CXTPTabManagerItem* tab = RibbonAccTab(this, childId);
    if (!tab) {
        CXTPRibbonBar* ribbon = GetRibbonBar();
        state->lVal = STATE_SYSTEM_FOCUSABLE;
        if (!ribbon || !ribbon->IsVisible() || !IsVisible())
            state->lVal |= STATE_SYSTEM_INVISIBLE;
        return S_OK;
    }
    state->lVal = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
    if (tab->IsSelected())
        state->lVal |= STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED;
    if (!tab->IsVisible())
        state->lVal |= STATE_SYSTEM_INVISIBLE;
    return S_OK;
}

HRESULT CXTPRibbonControlTab::get_accDefaultAction(VARIANT childId, BSTR* action)
{
    if (!action)
        return E_POINTER;
    if (!RibbonAccTab(this, childId))
        return CXTPControlPopup::get_accDefaultAction(childId, action);
    *action = ::SysAllocString(L"Switch");
    return S_OK;
}

HRESULT CXTPRibbonControlTab::accDoDefaultAction(VARIANT childId)
{
    CXTPTabManagerItem* tab = RibbonAccTab(this, childId);
    if (!tab)
        return CXTPControlPopup::accDoDefaultAction(childId);
    SetSelectedItem(tab);
    return S_OK;
}

HRESULT CXTPRibbonControlTab::accSelect(long flags, VARIANT childId)
{
    CXTPTabManagerItem* tab = RibbonAccTab(this, childId);
    if (!tab)
        return CXTPControlPopup::accSelect(flags, childId);
    SetSelectedItem(tab);
    return S_OK;
}

HRESULT CXTPRibbonControlTab::accLocation(long* left, long* top, long* width, long* height, VARIANT childId)
{
    if (!left || !top || !width || !height)
        return E_POINTER;
    *left = *top = *width = *height = 0;
    CXTPRibbonBar* ribbon = GetRibbonBar();
    if (!ribbon || !ribbon->GetSafeHwnd() || !IsVisible())
        return S_FALSE;
    CXTPTabManagerItem* tab = RibbonAccTab(this, childId);
    CRect rect = tab ? tab->GetRect() : GetRect();
    ribbon->ClientToScreen(&rect);
    *left = rect.left;
    *top = rect.top;
    *width = rect.Width();
    *height = rect.Height();
    return S_OK;
}

HRESULT CXTPRibbonControlTab::accHitTest(long left, long top, VARIANT* child)
{
    if (!child)
        return E_POINTER;
    CXTPRibbonBar* ribbon = GetRibbonBar();
    if (!ribbon || !ribbon->GetSafeHwnd()) {
        // (no place on the screen yet: nothing is there, and the answer says so)
        child->vt = VT_EMPTY;
        return S_FALSE;
    }
    CPoint point(left, top);
    ribbon->ScreenToClient(&point);
    // A tab under a point inside the strip, else the strip.
    CXTPTabManagerItem* tab = GetRect().PtInRect(point) ? HitTest(point) : nullptr;
    child->vt = VT_I4;
    child->lVal = tab ? tab->GetIndex() + 1 : CHILDID_SELF;
    return S_OK;
}
