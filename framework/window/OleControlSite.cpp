#include "framework/window/OleControlSite.h"

#include <ole2.h>

#include <utility>

namespace {

// Pixels of the screen to HIMETRIC (hundredths of a millimetre), the unit of an OLE extent.
SIZEL PixelsToHimetric(int width, int height)
{
    HDC screen = ::GetDC(nullptr);
    const int dpiX = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
    const int dpiY = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return SIZEL{::MulDiv(width, 2540, dpiX > 0 ? dpiX : 96), ::MulDiv(height, 2540, dpiY > 0 ? dpiY : 96)};
}

template <class T>
void ReleaseInto(T*& pointer)
{
    if (T* old = std::exchange(pointer, nullptr))
        old->Release();
}

} // namespace

IMPLEMENT_DYNAMIC(COleControlSite, CCmdTarget)

BEGIN_INTERFACE_MAP(COleControlSite, CCmdTarget)
    INTERFACE_PART(COleControlSite, IID_IOleClientSite, OleClientSite)
    INTERFACE_PART(COleControlSite, IID_IOleInPlaceSite, OleInPlaceSite)
    INTERFACE_PART(COleControlSite, IID_IOleWindow, OleInPlaceSite)
    INTERFACE_PART(COleControlSite, IID_IOleControlSite, OleControlSite)
    INTERFACE_PART(COleControlSite, IID_IOleInPlaceFrame, OleInPlaceFrame)
    INTERFACE_PART(COleControlSite, IID_IOleInPlaceUIWindow, OleInPlaceFrame)
END_INTERFACE_MAP()

COleControlSite::COleControlSite(HWND container) : m_hWndContainer(container) {}

COleControlSite::~COleControlSite()
{
    if (!m_pObject)
        return;
    // Reached through the last release with the control still set (it let go of this site before
    // it was closed). Its calls back while it closes add and release references again: the count
    // is raised for good first, or their last release would delete this object a second time.
    InternalAddRef();
    CloseControl();
}

HRESULT COleControlSite::CreateControl(REFCLSID clsid, const RECT& rect, HWND* window)
{
    if (!window)
        return E_POINTER;
    *window = nullptr;
    if (m_pObject)
        return E_UNEXPECTED;
    m_rect = rect;
    // In process only: the control's window must belong to this thread, where its wrapper and
    // this site live.
    HRESULT hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                    reinterpret_cast<void**>(&m_pObject));
    if (FAILED(hr)) {
        m_pObject = nullptr;
        return hr;
    }
    IOleClientSite* clientSite = &m_xOleClientSite;
    // Some controls need their site before they initialise (they read ambient state then).
    DWORD misc = 0;
    if (FAILED(m_pObject->GetMiscStatus(DVASPECT_CONTENT, &misc)))
        misc = 0;
    const bool siteFirst = (misc & OLEMISC_SETCLIENTSITEFIRST) != 0;
    if (siteFirst)
        hr = m_pObject->SetClientSite(clientSite);
    IPersistStreamInit* persist = nullptr;
    if (SUCCEEDED(hr) && SUCCEEDED(m_pObject->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)))) {
        hr = persist->InitNew();
        persist->Release();
    }
    if (SUCCEEDED(hr) && !siteFirst)
        hr = m_pObject->SetClientSite(clientSite);
    if (SUCCEEDED(hr)) {
        SIZEL extent = PixelsToHimetric(m_rect.Width(), m_rect.Height());
        // A control of a fixed size may refuse; the rectangles given in place still rule.
        (void)m_pObject->SetExtent(DVASPECT_CONTENT, &extent);
        hr = m_pObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, clientSite, 0, m_hWndContainer, &m_rect);
    }
    if (SUCCEEDED(hr) && !m_pInPlaceObject)
        hr = m_pObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_pInPlaceObject));
    HWND controlWindow = nullptr;
    if (SUCCEEDED(hr) && (FAILED(m_pInPlaceObject->GetWindow(&controlWindow)) || !::IsWindow(controlWindow)))
        hr = E_FAIL;   // a windowless control: nothing for the wrapper to hold
    if (FAILED(hr)) {
        DestroyControl();
        return hr;
    }
    *window = controlWindow;
    return S_OK;
}

void COleControlSite::DestroyControl()
{
    if (!m_pObject)
        return;
    // The control calls back into this site while it deactivates and closes.
    InternalAddRef();
    CloseControl();
    InternalRelease();
}

void COleControlSite::CloseControl()
{
    if (m_pInPlaceObject)
        m_pInPlaceObject->InPlaceDeactivate();
    ReleaseInto(m_pInPlaceObject);
    IOleObject* object = std::exchange(m_pObject, nullptr);
    object->Close(OLECLOSE_NOSAVE);
    // The control lets go of whatever site it holds now, ours or one handed to it since.
    object->SetClientSite(nullptr);
    object->Release();
    m_bInPlaceActive = FALSE;
}

HRESULT COleControlSite::MoveControl(const RECT& rect)
{
    m_rect = rect;
    if (!m_pObject)
        return E_UNEXPECTED;
    SIZEL extent = PixelsToHimetric(m_rect.Width(), m_rect.Height());
    (void)m_pObject->SetExtent(DVASPECT_CONTENT, &extent);
    if (!m_pInPlaceObject)
        return E_UNEXPECTED;
    return m_pInPlaceObject->SetObjectRects(&m_rect, &m_rect);
}

// ---- the nested objects' IUnknown: one count and one table, the site's ----------------------------

#define CONTROL_SITE_IUNKNOWN(localClass)                                                    \
    ULONG COleControlSite::X##localClass::AddRef()                                           \
    {                                                                                        \
        METHOD_PROLOGUE(COleControlSite, localClass)                                         \
        return pThis->ExternalAddRef();                                                      \
    }                                                                                        \
    ULONG COleControlSite::X##localClass::Release()                                          \
    {                                                                                        \
        METHOD_PROLOGUE(COleControlSite, localClass)                                         \
        return pThis->ExternalRelease();                                                     \
    }                                                                                        \
    HRESULT COleControlSite::X##localClass::QueryInterface(REFIID iid, void** object)        \
    {                                                                                        \
        METHOD_PROLOGUE(COleControlSite, localClass)                                         \
        return static_cast<HRESULT>(pThis->ExternalQueryInterface(&iid, object));            \
    }

CONTROL_SITE_IUNKNOWN(OleClientSite)
CONTROL_SITE_IUNKNOWN(OleInPlaceSite)
CONTROL_SITE_IUNKNOWN(OleControlSite)
CONTROL_SITE_IUNKNOWN(OleInPlaceFrame)

#undef CONTROL_SITE_IUNKNOWN

// ---- IOleClientSite: a site with nothing to save and no container to name ----------------------

HRESULT COleControlSite::XOleClientSite::SaveObject() { return S_OK; }

HRESULT COleControlSite::XOleClientSite::GetMoniker(DWORD, DWORD, IMoniker** moniker)
{
    if (moniker)
        *moniker = nullptr;
    return E_NOTIMPL;
}

HRESULT COleControlSite::XOleClientSite::GetContainer(IOleContainer** container)
{
    if (container)
        *container = nullptr;
    return E_NOINTERFACE;
}

HRESULT COleControlSite::XOleClientSite::ShowObject() { return S_OK; }
HRESULT COleControlSite::XOleClientSite::OnShowWindow(BOOL) { return S_OK; }
HRESULT COleControlSite::XOleClientSite::RequestNewObjectLayout() { return E_NOTIMPL; }

// ---- IOleInPlaceSite: in place in the container window, at the site's rectangle ------------------

HRESULT COleControlSite::XOleInPlaceSite::GetWindow(HWND* window)
{
    METHOD_PROLOGUE(COleControlSite, OleInPlaceSite)
    if (!window)
        return E_POINTER;
    *window = pThis->m_hWndContainer;
    return *window ? S_OK : E_FAIL;
}

HRESULT COleControlSite::XOleInPlaceSite::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }
HRESULT COleControlSite::XOleInPlaceSite::CanInPlaceActivate() { return S_OK; }

HRESULT COleControlSite::XOleInPlaceSite::OnInPlaceActivate()
{
    METHOD_PROLOGUE(COleControlSite, OleInPlaceSite)
    pThis->m_bInPlaceActive = TRUE;
    if (!pThis->m_pInPlaceObject && pThis->m_pObject)
        pThis->m_pObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&pThis->m_pInPlaceObject));
    return S_OK;
}

HRESULT COleControlSite::XOleInPlaceSite::OnUIActivate() { return S_OK; }

HRESULT COleControlSite::XOleInPlaceSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                                           LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo)
{
    METHOD_PROLOGUE(COleControlSite, OleInPlaceSite)
    if (!frame || !document || !position || !clip || !frameInfo)
        return E_POINTER;
    *frame = &pThis->m_xOleInPlaceFrame;
    (*frame)->AddRef();
    // No document window of its own: the frame stands for both.
    *document = nullptr;
    *position = pThis->m_rect;
    *clip = pThis->m_rect;
    frameInfo->fMDIApp = FALSE;
    frameInfo->hwndFrame = ::GetAncestor(pThis->m_hWndContainer, GA_ROOT);
    frameInfo->haccel = nullptr;
    frameInfo->cAccelEntries = 0;
    return S_OK;
}

HRESULT COleControlSite::XOleInPlaceSite::Scroll(SIZE) { return S_FALSE; }
HRESULT COleControlSite::XOleInPlaceSite::OnUIDeactivate(BOOL) { return S_OK; }

HRESULT COleControlSite::XOleInPlaceSite::OnInPlaceDeactivate()
{
    METHOD_PROLOGUE(COleControlSite, OleInPlaceSite)
    pThis->m_bInPlaceActive = FALSE;
    return S_OK;
}

HRESULT COleControlSite::XOleInPlaceSite::DiscardUndoState() { return S_OK; }

HRESULT COleControlSite::XOleInPlaceSite::DeactivateAndUndo()
{
    METHOD_PROLOGUE(COleControlSite, OleInPlaceSite)
    return pThis->m_pInPlaceObject ? pThis->m_pInPlaceObject->UIDeactivate() : S_OK;
}

HRESULT COleControlSite::XOleInPlaceSite::OnPosRectChange(LPCRECT position)
{
    METHOD_PROLOGUE(COleControlSite, OleInPlaceSite)
    if (!position)
        return E_POINTER;
    // The control asks for another rectangle: it is granted as asked.
    pThis->m_rect = *position;
    return pThis->m_pInPlaceObject ? pThis->m_pInPlaceObject->SetObjectRects(position, position) : S_OK;
}

// ---- IOleControlSite ------------------------------------------------------------------------------

HRESULT COleControlSite::XOleControlSite::OnControlInfoChanged() { return S_OK; }
HRESULT COleControlSite::XOleControlSite::LockInPlaceActive(BOOL) { return S_OK; }

HRESULT COleControlSite::XOleControlSite::GetExtendedControl(IDispatch** control)
{
    if (control)
        *control = nullptr;
    return E_NOTIMPL;
}

HRESULT COleControlSite::XOleControlSite::TransformCoords(POINTL*, POINTF*, DWORD) { return E_NOTIMPL; }
// S_FALSE: the container has no accelerators of its own for the control's keys.
HRESULT COleControlSite::XOleControlSite::TranslateAccelerator(MSG*, DWORD) { return S_FALSE; }
HRESULT COleControlSite::XOleControlSite::OnFocus(BOOL) { return S_OK; }
HRESULT COleControlSite::XOleControlSite::ShowPropertyFrame() { return E_NOTIMPL; }

// ---- IOleInPlaceFrame: the top-level window, without menus or tool space ---------------------------

HRESULT COleControlSite::XOleInPlaceFrame::GetWindow(HWND* window)
{
    METHOD_PROLOGUE(COleControlSite, OleInPlaceFrame)
    if (!window)
        return E_POINTER;
    *window = ::GetAncestor(pThis->m_hWndContainer, GA_ROOT);
    return *window ? S_OK : E_FAIL;
}

HRESULT COleControlSite::XOleInPlaceFrame::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }
HRESULT COleControlSite::XOleInPlaceFrame::GetBorder(LPRECT) { return INPLACE_E_NOTOOLSPACE; }
HRESULT COleControlSite::XOleInPlaceFrame::RequestBorderSpace(LPCBORDERWIDTHS) { return INPLACE_E_NOTOOLSPACE; }
HRESULT COleControlSite::XOleInPlaceFrame::SetBorderSpace(LPCBORDERWIDTHS widths)
{
    // Giving up all border space is always possible.
    return widths ? INPLACE_E_NOTOOLSPACE : S_OK;
}
HRESULT COleControlSite::XOleInPlaceFrame::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) { return S_OK; }
HRESULT COleControlSite::XOleInPlaceFrame::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return E_NOTIMPL; }
HRESULT COleControlSite::XOleInPlaceFrame::SetMenu(HMENU, HOLEMENU, HWND) { return S_OK; }
HRESULT COleControlSite::XOleInPlaceFrame::RemoveMenus(HMENU) { return S_OK; }
HRESULT COleControlSite::XOleInPlaceFrame::SetStatusText(LPCOLESTR) { return S_OK; }
HRESULT COleControlSite::XOleInPlaceFrame::EnableModeless(BOOL) { return S_OK; }
HRESULT COleControlSite::XOleInPlaceFrame::TranslateAccelerator(LPMSG, WORD) { return S_FALSE; }
