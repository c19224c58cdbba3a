// Documents with embedded objects, their client items and the verbs of the edit menu.

#include "framework/window/OleDocument.h"

#include "framework/window/FrameWnd.h"
#include "framework/window/Menu.h"
#include "framework/window/View.h"

#include <oledlg.h>

#include <algorithm>
#include <utility>

// ---- COleDocument --------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(COleDocument, CDocument)

COleDocument::~COleDocument()
{
    // Each item leaves the list as it is deleted.
    while (!m_items.empty())
        delete m_items.back();
}

COleClientItem* COleDocument::GetItemAt(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_items[static_cast<size_t>(index)] : nullptr;
}

void COleDocument::AddItem(COleClientItem* pItem)
{
    if (!pItem || std::find(m_items.begin(), m_items.end(), pItem) != m_items.end())
        return;
    if (pItem->m_pDocument && pItem->m_pDocument != this)
        pItem->m_pDocument->RemoveItem(pItem);
    m_items.push_back(pItem);
    pItem->m_pDocument = this;
}

void COleDocument::RemoveItem(COleClientItem* pItem)
{
    const auto found = std::find(m_items.begin(), m_items.end(), pItem);
    if (found == m_items.end())
        return;
    m_items.erase(found);
    pItem->m_pDocument = nullptr;
}

COleClientItem* COleDocument::GetPrimarySelectedItem(CView* pView)
{
    if (!pView)
        return nullptr;
    COleClientItem* selected = nullptr;
    for (COleClientItem* item : m_items) {
        if (!pView->IsSelected(item))
            continue;
        if (selected)
            return nullptr;    // several: none is the primary one
        selected = item;
    }
    return selected;
}

CView* COleDocument::GetRoutingView() const
{
    for (CView* view : m_viewList) {
        CFrameWnd* frame = view->GetParentFrame();
        if (frame && frame->GetActiveView() == view)
            return view;
    }
    return m_viewList.empty() ? nullptr : m_viewList.front();
}

BOOL COleDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CDocument::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (nID < ID_OLE_VERB_FIRST || nID > ID_OLE_VERB_LAST || (nCode != CN_COMMAND && nCode != CN_UPDATE_COMMAND_UI))
        return FALSE;
    CView* view = GetRoutingView();
    COleClientItem* item = GetPrimarySelectedItem(view);
    if (!item || !item->GetOleObject())
        return FALSE;
    if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        return TRUE;
    }
    if (nCode == CN_UPDATE_COMMAND_UI) {
        if (pExtra)
            static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
        return TRUE;
    }
    // A verb the object refuses changes nothing; the object tells the user itself if it wants to.
    (void)item->DoVerb(static_cast<LONG>(nID - ID_OLE_VERB_FIRST), view);
    return TRUE;
}

// ---- COleClientItem ------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(COleClientItem, CCmdTarget)

BEGIN_INTERFACE_MAP(COleClientItem, CCmdTarget)
    INTERFACE_PART(COleClientItem, IID_IOleClientSite, OleClientSite)
END_INTERFACE_MAP()

COleClientItem::COleClientItem(COleDocument* pContainerDoc)
{
    if (pContainerDoc)
        pContainerDoc->AddItem(this);
}

COleClientItem::~COleClientItem()
{
    Release();
    if (m_pDocument)
        m_pDocument->RemoveItem(this);
}

BOOL COleClientItem::CreateNewItem(REFCLSID clsid, OLERENDER render)
{
    if (m_lpObject) {
        m_scLast = E_UNEXPECTED;
        return FALSE;
    }
    // The object lives in a compound file in memory: the item's own storage.
    ILockBytes* bytes = nullptr;
    m_scLast = ::CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes);
    if (SUCCEEDED(m_scLast)) {
        m_scLast = ::StgCreateDocfileOnILockBytes(bytes, STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_READWRITE, 0,
                                                  &m_lpStorage);
        bytes->Release();
    }
    if (SUCCEEDED(m_scLast))
        m_scLast = ::OleCreate(clsid, IID_IOleObject, static_cast<DWORD>(render), nullptr, &m_xOleClientSite,
                               m_lpStorage, reinterpret_cast<void**>(&m_lpObject));
    if (FAILED(m_scLast) || !m_lpObject) {
        if (SUCCEEDED(m_scLast))
            m_scLast = E_FAIL;
        const HRESULT failure = m_scLast;
        Release();
        m_scLast = failure;
        return FALSE;
    }
    m_nItemState = loadedState;
    return TRUE;
}

void COleClientItem::Release(OLECLOSE dwCloseOption)
{
    if (IOleObject* object = std::exchange(m_lpObject, nullptr)) {
        // The object calls back into the site while it closes: keep the item counted meanwhile.
        InternalAddRef();
        object->Close(static_cast<DWORD>(dwCloseOption));
        object->SetClientSite(nullptr);
        object->Release();
        InternalRelease();
    }
    if (IStorage* storage = std::exchange(m_lpStorage, nullptr))
        storage->Release();
    m_nItemState = emptyState;
}

HRESULT COleClientItem::DoVerb(LONG nVerb, CView* pView, LPMSG lpMsg)
{
    if (!m_lpObject)
        return E_UNEXPECTED;
    HWND parent = pView ? pView->GetSafeHwnd() : nullptr;
    RECT place{};
    if (parent)
        ::GetClientRect(parent, &place);
    // The verb may run a message loop that deletes this item (its document closing): hold the
    // object, and touch nothing of the item afterwards.
    IOleObject* object = m_lpObject;
    object->AddRef();
    const HRESULT hr = object->DoVerb(nVerb, lpMsg, &m_xOleClientSite, -1, parent, parent ? &place : nullptr);
    object->Release();
    return hr;
}

// ---- the client site: an embedding that is saved with its item and shows where it is --------------

ULONG COleClientItem::XOleClientSite::AddRef()
{
    METHOD_PROLOGUE(COleClientItem, OleClientSite)
    return pThis->ExternalAddRef();
}

ULONG COleClientItem::XOleClientSite::Release()
{
    METHOD_PROLOGUE(COleClientItem, OleClientSite)
    return pThis->ExternalRelease();
}

HRESULT COleClientItem::XOleClientSite::QueryInterface(REFIID iid, void** object)
{
    METHOD_PROLOGUE(COleClientItem, OleClientSite)
    return static_cast<HRESULT>(pThis->ExternalQueryInterface(&iid, object));
}

HRESULT COleClientItem::XOleClientSite::SaveObject()
{
    METHOD_PROLOGUE(COleClientItem, OleClientSite)
    if (!pThis->m_lpObject || !pThis->m_lpStorage)
        return E_UNEXPECTED;
    IPersistStorage* persist = nullptr;
    HRESULT hr = pThis->m_lpObject->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist));
    if (FAILED(hr))
        return hr;
    hr = ::OleSave(persist, pThis->m_lpStorage, TRUE);
    const HRESULT completed = persist->SaveCompleted(nullptr);
    persist->Release();
    return FAILED(hr) ? hr : completed;
}

HRESULT COleClientItem::XOleClientSite::GetMoniker(DWORD, DWORD, IMoniker** moniker)
{
    if (moniker)
        *moniker = nullptr;
    return E_NOTIMPL;
}

HRESULT COleClientItem::XOleClientSite::GetContainer(IOleContainer** container)
{
    if (container)
        *container = nullptr;
    return E_NOINTERFACE;
}

HRESULT COleClientItem::XOleClientSite::ShowObject() { return S_OK; }

HRESULT COleClientItem::XOleClientSite::OnShowWindow(BOOL show)
{
    METHOD_PROLOGUE(COleClientItem, OleClientSite)
    // Only an object that is there and not in place opens or closes a window of its own.
    if (pThis->m_nItemState == loadedState || pThis->m_nItemState == openState)
        pThis->m_nItemState = show ? openState : loadedState;
    return S_OK;
}

HRESULT COleClientItem::XOleClientSite::RequestNewObjectLayout() { return E_NOTIMPL; }

// ---- the edit menu's verbs -----------------------------------------------------------------------

BOOL AfxOleSetEditMenu(COleClientItem* pItem, CMenu* pMenu, UINT iMenuItem, UINT nIDVerbMin, UINT nIDVerbMax,
                       UINT nIDConvert)
{
    if (!pMenu || !pMenu->GetSafeHmenu())
        return FALSE;
    HMENU menu = pMenu->GetSafeHmenu();
    const int before = ::GetMenuItemCount(menu);
    if (before < 0 || iMenuItem >= static_cast<UINT>(before))
        return FALSE;
    IOleObject* object = pItem ? pItem->GetOleObject() : nullptr;
    // The builder answers the verbs' submenu here; the menu owns it.
    HMENU verbs = nullptr;
    const BOOL added = ::OleUIAddVerbMenuW(object, nullptr, menu, iMenuItem, nIDVerbMin, nIDVerbMax, nIDConvert != 0,
                                           nIDConvert, &verbs);
    // The builder is meant to replace the item; Wine's inserts its own before it and leaves the old
    // one below, which would show the placeholder's text under the verbs.
    if (::GetMenuItemCount(menu) == before + 1)
        ::DeleteMenu(menu, iMenuItem + 1, MF_BYPOSITION);
    return added;
}
