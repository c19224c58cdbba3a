// The stand-in embeddable object's server (see tests/support/StandInEmbed.h for what it promises).
// One apartment-threaded object per creation, answering IOleObject and IPersistStorage; its verbs
// come from an enumerator of its own. The server stays loaded (DllCanUnloadNow says no), so the log
// outlives the objects.

#include "tests/support/StandInEmbed.h"
#include "tests/support/ComServerParts.h"

#include <ole2.h>

#include <cstring>
#include <cwchar>

namespace {

// Starts with the same values that StandInEmbedResetLog restores.
standin_embed::Log g_log = {0, 0, -1, nullptr, L""};
// Each Embeddable reads this when it is built; StandInEmbedSetVerbCount keeps it within
// 0..kVerbCount.
int g_verbCount = standin_embed::kVerbCount;

void AddEvent(const wchar_t* event)
{
    testsupport::AppendEvent(g_log.events, event);
}

// A copy the caller frees with CoTaskMemFree, as OLE hands strings out.
LPOLESTR TaskCopy(const wchar_t* text)
{
    // text must not be null, and the terminator is copied too. Returns null when the allocation
    // fails.
    const size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    auto* copy = static_cast<LPOLESTR>(::CoTaskMemAlloc(bytes));
    if (copy)
        std::memcpy(copy, text, bytes);
    return copy;
}

class VerbEnumerator final : public IEnumOLEVERB {
public:
    // count is fixed for the enumerator's life; next is the index of the next verb to hand out.
    VerbEnumerator(int count, ULONG next) : m_count(count), m_next(next) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        return testsupport::AnswerInterface(static_cast<IEnumOLEVERB*>(this),
                                            IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumOLEVERB), object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override { return testsupport::DropReference(this, m_refs); }
    HRESULT STDMETHODCALLTYPE Next(ULONG wanted, OLEVERB* verbs, ULONG* fetched) override
    {
        // fetched may be null only when at most one verb is asked for, as COM enumerators require.
        if (!verbs || (wanted > 1 && !fetched))
            return E_POINTER;
        ULONG given = 0;
        // Verb numbers equal their index, so they fall in the range DoVerb accepts. Example: with
        // count 3, next 2 and wanted 2, one verb (number 2) is given, fetched is 1 and the result
        // is S_FALSE.
        while (given < wanted && m_next < static_cast<ULONG>(m_count)) {
            OLEVERB& verb = verbs[given++];
            verb.lVerb = static_cast<LONG>(m_next);
            // Each name is a separate CoTaskMemAlloc copy that the caller must free.
            verb.lpszVerbName = TaskCopy(standin_embed::kVerbNames[m_next]);
            verb.fuFlags = MF_STRING;
            verb.grfAttribs = OLEVERBATTRIB_ONCONTAINERMENU;
            ++m_next;
        }
        if (fetched)
            *fetched = given;
        return given == wanted ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override
    {
        // Skipping past the end returns S_FALSE.
        m_next += count;
        return m_next <= static_cast<ULONG>(m_count) ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override
    {
        m_next = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumOLEVERB** copy) override
    {
        // The copy starts at the same position but then moves independently.
        if (!copy)
            return E_POINTER;
        *copy = new VerbEnumerator(m_count, m_next);
        return S_OK;
    }

private:
    ULONG m_refs = 1;
    int m_count;
    ULONG m_next;
};

class Embeddable final : public IOleObject, public IPersistStorage {
public:
    // The verb count is captured once, so a later StandInEmbedSetVerbCount affects only objects
    // created afterwards.
    Embeddable() : m_verbCount(g_verbCount) { ++g_log.liveObjects; }
    ~Embeddable()
    {
        if (m_site)
            m_site->Release();
        if (m_storage)
            m_storage->Release();
        --g_log.liveObjects;
        AddEvent(L"Release(last)");
    }

    // ---- IUnknown ----
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // IPersist is answered from the IPersistStorage base. IUnknown is answered from the
        // IOleObject base, the same base MakeEmbeddable returns.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleObject))
            *object = static_cast<IOleObject*>(this);
        else if (IsEqualIID(iid, IID_IPersistStorage) || IsEqualIID(iid, IID_IPersist))
            *object = static_cast<IPersistStorage*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override { return testsupport::DropReference(this, m_refs); }

    // ---- IOleObject ----
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override
    {
        // The new site is AddRef'd before the old one is released, so setting the same site again
        // keeps it alive.
        AddEvent(site ? L"SetClientSite(site)" : L"SetClientSite(null)");
        if (site)
            site->AddRef();
        if (m_site)
            m_site->Release();
        m_site = site;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override
    {
        if (!site)
            return E_POINTER;
        *site = m_site;
        if (m_site)
            m_site->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Close(DWORD) override
    {
        AddEvent(L"Close");
        // The site hears OnShowWindow(FALSE) only if DoVerb(1) showed the object, and only once.
        if (m_shown && m_site) {
            m_shown = false;
            m_site->OnShowWindow(FALSE);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override
    {
        if (moniker)
            *moniker = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject** data) override
    {
        if (data)
            *data = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND parent, LPCRECT) override
    {
        // Only verbs 0 to m_verbCount - 1 are run; negative standard verbs such as OLEIVERB_SHOW
        // are refused. With a verb count of 0, every verb is refused.
        if (verb < 0 || verb >= m_verbCount)
            return OLEOBJ_S_INVALIDVERB;
        wchar_t event[32];
        // 32 characters hold the prefix, any long value and the terminator.
        std::swprintf(event, 32, L"DoVerb(%ld)", static_cast<long>(verb));
        AddEvent(event);
        ++g_log.verbsRun;
        g_log.lastVerb = verb;
        g_log.verbParent = parent;
        // Verb 1 shows the object, and the site gets OnShowWindow(TRUE) once until Close.
        if (verb == 1 && m_site && !m_shown) {
            m_shown = true;
            m_site->OnShowWindow(TRUE);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB** verbs) override
    {
        // Each call returns a fresh enumerator that starts at the first verb and uses this
        // object's count.
        if (!verbs)
            return E_POINTER;
        *verbs = new VerbEnumerator(m_verbCount, 0);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* clsid) override
    {
        if (!clsid)
            return E_POINTER;
        *clsid = standin_embed::kClsid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetUserType(DWORD form, LPOLESTR* type) override
    {
        // The short form returns kShortType; every other form gets the same full name.
        if (!type)
            return E_POINTER;
        *type = TaskCopy(form == USERCLASSTYPE_SHORT ? standin_embed::kShortType : L"Stand-in Object");
        return *type ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL* size) override
    {
        if (!size)
            return E_POINTER;
        *size = SIZEL{2540, 2540};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD* connection) override
    {
        if (connection)
            *connection = 0;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** advises) override
    {
        if (advises)
            *advises = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD* status) override
    {
        if (!status)
            return E_POINTER;
        *status = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // ---- IPersistStorage ----
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override { return GetUserClassID(clsid); }
    // Never dirty, so Save writes nothing and still succeeds.
    HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE InitNew(IStorage* storage) override
    {
        AddEvent(L"InitNew");
        return Keep(storage);
    }
    HRESULT STDMETHODCALLTYPE Load(IStorage* storage) override
    {
        AddEvent(L"Load");
        return Keep(storage);
    }
    HRESULT STDMETHODCALLTYPE Save(IStorage*, BOOL) override { return S_OK; }
    // A null storage keeps the storage already held.
    HRESULT STDMETHODCALLTYPE SaveCompleted(IStorage* storage) override { return storage ? Keep(storage) : S_OK; }
    HRESULT STDMETHODCALLTYPE HandsOffStorage() override
    {
        if (m_storage)
            m_storage->Release();
        m_storage = nullptr;
        return S_OK;
    }

private:
    HRESULT Keep(IStorage* storage)
    {
        // AddRef comes before Release, so passing the same storage again keeps it alive.
        if (!storage)
            return E_POINTER;
        storage->AddRef();
        if (m_storage)
            m_storage->Release();
        m_storage = storage;
        return S_OK;
    }

    ULONG m_refs = 1;
    const int m_verbCount;
    IOleClientSite* m_site = nullptr;   // one reference
    IStorage* m_storage = nullptr;      // one reference
    bool m_shown = false;
};

IUnknown* MakeEmbeddable()
{
    // The IOleObject base is the identity that QueryInterface returns for IID_IUnknown.
    return static_cast<IOleObject*>(new Embeddable);
}

testsupport::StaticClassFactory g_factory(MakeEmbeddable);

} // namespace

extern "C" {

__declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    return testsupport::GetServedClassObject({{&standin_embed::kClsid, &g_factory}}, clsid, iid, object);
}

// Kept loaded: the log must outlive the objects.
__declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow()
{
    // S_FALSE keeps the DLL loaded, and with it g_log.
    return S_FALSE;
}

__declspec(dllexport) standin_embed::Log* StandInEmbedLog()
{
    return &g_log;
}

__declspec(dllexport) void StandInEmbedResetLog()
{
    // The live count survives the reset so objects still alive can go on decrementing it; the verb
    // count returns to kVerbCount.
    const int live = g_log.liveObjects;
    g_log = standin_embed::Log{0, 0, -1, nullptr, L""};
    g_log.liveObjects = live;
    g_verbCount = standin_embed::kVerbCount;
}

__declspec(dllexport) void StandInEmbedSetVerbCount(int count)
{
    // Clamped to 0..kVerbCount, so -2 gives 0 and any count above kVerbCount gives kVerbCount.
    g_verbCount = count < 0 ? 0 : (count > standin_embed::kVerbCount ? standin_embed::kVerbCount : count);
}

} // extern "C"
