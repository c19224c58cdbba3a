/*
 * Implements the IAccessible mix-in: virtual hooks with default answers, a nested COM object whose
 * IAccessible calls reach those hooks, and system entries bound on first use. The nested object
 * recovers its owner with METHOD_PROLOGUE and passes each call to the virtual hook, so a class's
 * overrides answer the client. Reference counting and QueryInterface go to the command target from
 * GetCmdTarget, falling back to the object's own interfaces. NotifyWinEvent comes from the already
 * loaded user32, while OleaccEntry loads oleacc for GetWindowAccessibleObject and
 * MakeGetObjectResult. Module fields stay null until first use and hold kUnavailable after a
 * permanent failure, which each entry point checks before calling.
 */
#include "toolkit/foundation/XTPAccessible.h"

namespace {

template <class Fn>
Fn AsEntry(FARPROC address)
{
    // The hop through void* converts one function pointer type to another; nothing checks the
    // signature, so Fn must match what the export really takes.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(address));
}

} // namespace

CXTPAccessible::~CXTPAccessible()
{
    // kUnavailable is a marker, not a handle, and null means nothing was loaded, so only a real
    // module is freed; user32's handle is never freed here because it was only found.
    if (m_hOleacc && m_hOleacc != kUnavailable)
        ::FreeLibrary(m_hOleacc);
}

// ---- hooks ---------------------------------------------------------------------------------------

HRESULT CXTPAccessible::get_accParent(IDispatch**)
{
    return E_NOTIMPL;
}

HRESULT CXTPAccessible::get_accChildCount(long*)
{
    return E_NOTIMPL;
}

HRESULT CXTPAccessible::get_accChild(VARIANT, IDispatch**)
{
    return E_NOTIMPL;
}

HRESULT CXTPAccessible::get_accName(VARIANT, BSTR*)
{
    return E_NOTIMPL;
}

HRESULT CXTPAccessible::get_accValue(VARIANT, BSTR*)
{
    return E_NOTIMPL;
}

HRESULT CXTPAccessible::get_accDescription(VARIANT, BSTR*)
{
    return E_NOTIMPL;
}

HRESULT CXTPAccessible::get_accRole(VARIANT, VARIANT*)
{
    return E_NOTIMPL;
}

HRESULT CXTPAccessible::get_accState(VARIANT, VARIANT*)
{
    return E_NOTIMPL;
}

HRESULT CXTPAccessible::get_accHelp(VARIANT, BSTR*)
{
    return E_NOTIMPL;
}

HRESULT CXTPAccessible::get_accHelpTopic(BSTR*, VARIANT, long*)
{
    return E_NOTIMPL;
}

HRESULT CXTPAccessible::get_accKeyboardShortcut(VARIANT, BSTR*)
{
    return E_NOTIMPL;
}

// S_FALSE: "no object has the focus" is an answer, unlike "not implemented".
HRESULT CXTPAccessible::get_accFocus(VARIANT*)
{
    return S_FALSE;
}

HRESULT CXTPAccessible::get_accSelection(VARIANT*)
{
    return S_FALSE;
}

HRESULT CXTPAccessible::get_accDefaultAction(VARIANT, BSTR*)
{
    return E_NOTIMPL;
}

HRESULT CXTPAccessible::accSelect(long, VARIANT)
{
    return E_NOTIMPL;
}

HRESULT CXTPAccessible::accLocation(long*, long*, long*, long*, VARIANT)
{
    return E_NOTIMPL;
}

HRESULT CXTPAccessible::accNavigate(long, VARIANT, VARIANT*)
{
    return E_NOTIMPL;
}

HRESULT CXTPAccessible::accHitTest(long, long, VARIANT*)
{
    return E_NOTIMPL;
}

HRESULT CXTPAccessible::accDoDefaultAction(VARIANT)
{
    return E_NOTIMPL;
}

HRESULT CXTPAccessible::put_accName(VARIANT, BSTR)
{
    return E_NOTIMPL;
}

HRESULT CXTPAccessible::put_accValue(VARIANT, BSTR)
{
    return E_NOTIMPL;
}

CCmdTarget* CXTPAccessible::GetCmdTarget()
{
    // With no command target, AddRef and Release answer 1 without counting, and QueryInterface
    // hands out only this object's own interfaces.
    return nullptr;
}

// ---- system entries ------------------------------------------------------------------------------

void CXTPAccessible::RaiseWinEvent(DWORD event, HWND window, LONG objectId, LONG childId)
{
    // Once the lookup has failed, later events return here at once instead of asking the system
    // again.
    if (m_hUser32 == kUnavailable)
        return;
    if (!m_pNotifyWinEvent) {
        // user32 is loaded in every process with windows; it is found, never loaded or freed.
        m_hUser32 = ::GetModuleHandleW(m_user32Name);
        if (m_hUser32)
            m_pNotifyWinEvent = AsEntry<NotifyWinEventFn>(::GetProcAddress(m_hUser32, "NotifyWinEvent"));
        if (!m_pNotifyWinEvent) {
            // Reached both when user32 is not found and when it lacks the export; either way the
            // object stops trying.
            m_hUser32 = kUnavailable;
            return;
        }
    }
    m_pNotifyWinEvent(event, window, objectId, childId);
}

FARPROC CXTPAccessible::OleaccEntry(FARPROC& slot, const char* exportName)
{
    // A filled slot is returned without touching the module, so each export is looked up once per
    // library load.
    if (slot || m_hOleacc == kUnavailable)
        return slot;
    if (!m_hOleacc) {
        // A library that does not load is asked for again on the next call; only a library
        // without the export is given up for the object's life.
        m_hOleacc = ::LoadLibraryW(m_oleaccName);
        if (!m_hOleacc)
            return nullptr;
    }
    // A second entry asked for after the first reuses the module already held in m_hOleacc.
    slot = ::GetProcAddress(m_hOleacc, exportName);
    if (!slot) {
        // A library without the export is not the one these calls expect: give up on both.
        ::FreeLibrary(m_hOleacc);
        m_hOleacc = kUnavailable;
        // After FreeLibrary an address taken earlier from the library no longer points at loaded
        // code, so the other slot is cleared too, not just the missing one.
        m_pLresultFromObject = nullptr;
        m_pAccessibleObjectFromWindow = nullptr;
    }
    return slot;
}

HRESULT CXTPAccessible::GetWindowAccessibleObject(HWND window, LONG objectId, REFIID iid, void** object)
{
    const auto fn = AsEntry<AccessibleObjectFromWindowFn>(
        OleaccEntry(m_pAccessibleObjectFromWindow, "AccessibleObjectFromWindow"));
    if (!fn) {
        // The out pointer is nulled so a caller that ignores the HRESULT does not read an
        // uninitialised value.
        if (object)
            *object = nullptr;
        return E_FAIL;
    }
    // The cast keeps the bit pattern, so negative object ids pass through as the large DWORD
    // values the system uses for them.
    return fn(window, static_cast<DWORD>(objectId), iid, object);
}

LRESULT CXTPAccessible::MakeGetObjectResult(REFIID iid, WPARAM wParam, IUnknown* object)
{
    const auto fn = AsEntry<LresultFromObjectFn>(OleaccEntry(m_pLresultFromObject, "LresultFromObject"));
    // The WM_GETOBJECT handler then gets E_FAIL as its result instead of a marshalled object.
    if (!fn)
        return E_FAIL;
    return fn(iid, wParam, object);
}

long CXTPAccessible::ChildIdFromVariant(const VARIANT* variant)
{
    // One by-reference hop at most: a VARIANT may point at itself, and a longer chain is no
    // child id any client sends.
    for (int hops = 0; variant && hops < 2; ++hops) {
        switch (variant->vt) {
        case VT_EMPTY:
            return 0;
        case VT_I2:
            return variant->iVal;
        case VT_I4:
            return variant->lVal;
        case VT_BYREF | VT_I2:
            // A null pointer inside a by-reference VARIANT gives -1 rather than being
            // dereferenced.
            return variant->piVal ? *variant->piVal : -1;
        case VT_BYREF | VT_I4:
            return variant->plVal ? *variant->plVal : -1;
        case VT_BYREF | VT_VARIANT:
            // Example: a by-reference VARIANT pointing at a VT_I4 of 3 moves on at hop 0 and
            // returns 3 at hop 1; if it points at another by-reference VARIANT, or at itself, hop
            // 1 ends here with -1.
            if (hops > 0)
                return -1;
            variant = variant->pvarVal;
            break;
        default:
            return -1;
        }
    }
    // Reached only when the pointer passed in, or the one followed, is null.
    return -1;
}

// ---- the COM object ------------------------------------------------------------------------------

STDMETHODIMP_(ULONG) CXTPAccessible::XAccessible::AddRef()
{
    METHOD_PROLOGUE(CXTPAccessible, Accessible)
    CCmdTarget* target = pThis->GetCmdTarget();
    // The owner's external count is returned and drives the owner's lifetime; this nested object
    // has no count of its own.
    return target ? target->ExternalAddRef() : 1;
}

STDMETHODIMP_(ULONG) CXTPAccessible::XAccessible::Release()
{
    METHOD_PROLOGUE(CXTPAccessible, Accessible)
    CCmdTarget* target = pThis->GetCmdTarget();
    return target ? target->ExternalRelease() : 1;
}

STDMETHODIMP CXTPAccessible::XAccessible::QueryInterface(REFIID iid, void** ppvObj)
{
    METHOD_PROLOGUE(CXTPAccessible, Accessible)
    if (!ppvObj)
        return E_POINTER;
    *ppvObj = nullptr;
    CCmdTarget* target = pThis->GetCmdTarget();
    // Only an exact S_OK counts; any other answer from the owner's table falls through to the
    // object's own interfaces.
    if (target && target->ExternalQueryInterface(&iid, ppvObj) == S_OK)
        return S_OK;
    // An owner whose interface table does not list this object: its own interfaces are still
    // this object's, or a client holding IAccessible could not ask for it again (a COM rule).
    // (IUnknown gets here only when the owner's table is empty.)
    const bool own = ::IsEqualIID(iid, __uuidof(IAccessible)) || ::IsEqualIID(iid, IID_IDispatch) ||
                     ::IsEqualIID(iid, IID_IUnknown);
    if (!own)
        return E_NOINTERFACE;
    *ppvObj = static_cast<IAccessible*>(this);
    // The reference goes through AddRef above, so it lands on the owner's count just as the
    // owner's table would have.
    AddRef();
    return S_OK;
}

STDMETHODIMP CXTPAccessible::XAccessible::GetTypeInfoCount(UINT*)
{
    // Late binding is not offered: each IDispatch call fails, and clients must use the IAccessible
    // calls directly.
    return E_NOTIMPL;
}

STDMETHODIMP CXTPAccessible::XAccessible::GetTypeInfo(UINT, LCID, ITypeInfo**)
{
    return E_NOTIMPL;
}

STDMETHODIMP CXTPAccessible::XAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CXTPAccessible::XAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                                 EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}

// Each IAccessible call goes unchanged to the owner's hook of the same name.
#define XTP_FORWARD_ACCESSIBLE(method, params, args) \
    STDMETHODIMP CXTPAccessible::XAccessible::method params \
    {                                                     \
        METHOD_PROLOGUE(CXTPAccessible, Accessible)       \
        return pThis->method args;                        \
    }

// Each expansion defines one nested method; pThis->method is a virtual call, so an owner's
// override is reached and not only the default hook.
XTP_FORWARD_ACCESSIBLE(get_accParent, (IDispatch** parent), (parent))
XTP_FORWARD_ACCESSIBLE(get_accChildCount, (long* count), (count))
XTP_FORWARD_ACCESSIBLE(get_accChild, (VARIANT childId, IDispatch** child), (childId, child))
XTP_FORWARD_ACCESSIBLE(get_accName, (VARIANT childId, BSTR* name), (childId, name))
XTP_FORWARD_ACCESSIBLE(get_accValue, (VARIANT childId, BSTR* value), (childId, value))
XTP_FORWARD_ACCESSIBLE(get_accDescription, (VARIANT childId, BSTR* description), (childId, description))
XTP_FORWARD_ACCESSIBLE(get_accRole, (VARIANT childId, VARIANT* role), (childId, role))
XTP_FORWARD_ACCESSIBLE(get_accState, (VARIANT childId, VARIANT* state), (childId, state))
XTP_FORWARD_ACCESSIBLE(get_accHelp, (VARIANT childId, BSTR* help), (childId, help))
XTP_FORWARD_ACCESSIBLE(get_accHelpTopic, (BSTR* helpFile, VARIANT childId, long* topic),
                       (helpFile, childId, topic))
XTP_FORWARD_ACCESSIBLE(get_accKeyboardShortcut, (VARIANT childId, BSTR* shortcut), (childId, shortcut))
XTP_FORWARD_ACCESSIBLE(get_accFocus, (VARIANT* child), (child))
XTP_FORWARD_ACCESSIBLE(get_accSelection, (VARIANT* children), (children))
XTP_FORWARD_ACCESSIBLE(get_accDefaultAction, (VARIANT childId, BSTR* action), (childId, action))
XTP_FORWARD_ACCESSIBLE(accSelect, (long flags, VARIANT childId), (flags, childId))
XTP_FORWARD_ACCESSIBLE(accLocation, (long* left, long* top, long* width, long* height, VARIANT childId),
                       (left, top, width, height, childId))
XTP_FORWARD_ACCESSIBLE(accNavigate, (long direction, VARIANT start, VARIANT* end), (direction, start, end))
XTP_FORWARD_ACCESSIBLE(accHitTest, (long left, long top, VARIANT* child), (left, top, child))
XTP_FORWARD_ACCESSIBLE(accDoDefaultAction, (VARIANT childId), (childId))
XTP_FORWARD_ACCESSIBLE(put_accName, (VARIANT childId, BSTR name), (childId, name))
XTP_FORWARD_ACCESSIBLE(put_accValue, (VARIANT childId, BSTR value), (childId, value))

#undef XTP_FORWARD_ACCESSIBLE
