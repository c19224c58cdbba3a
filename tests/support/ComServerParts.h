#pragma once
// What the tests' in-process COM servers (the stand-in browser, the stand-in embeddable object)
// share: their event logs, the answer of an object that knows one family of interfaces, and a
// class factory that never goes away.

#include <objbase.h>

#include <cwchar>
#include <initializer_list>

namespace testsupport {

// Appends the word to a log of words separated by single spaces; a word that does not fit is
// dropped whole.
template <size_t N>
void AppendEvent(wchar_t (&events)[N], const wchar_t* event)
{
    const size_t used = std::wcslen(events);
    if (used + std::wcslen(event) + 1 > N - 1)
        return;
    if (used)
        std::wcscat(events, L" ");
    std::wcscat(events, event);
}

// QueryInterface's answer: the interface when known (a reference added), else E_NOINTERFACE.
template <class Interface>
HRESULT AnswerInterface(Interface* self, bool known, void** object)
{
    if (!object)
        return E_POINTER;
    if (!known) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = self;
    self->AddRef();
    return S_OK;
}

// Release of an object that deletes itself with its last reference.
template <class T>
ULONG DropReference(T* self, ULONG& refs)
{
    const ULONG left = --refs;
    if (!left)
        delete self;
    return left;
}

// A class factory kept as a static object of its server: counting is not needed. make answers a
// new object holding one reference.
class StaticClassFactory final : public IClassFactory {
public:
    explicit StaticClassFactory(IUnknown* (*make)()) : m_make(make) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        return AnswerInterface(static_cast<IClassFactory*>(this),
                               IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory), object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        IUnknown* made = m_make();
        const HRESULT hr = made->QueryInterface(iid, object);
        made->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    IUnknown* (*m_make)();
};

// DllGetClassObject's answer: the factory of the class among the server's classes.
struct ServedClass {
    const CLSID* clsid;
    StaticClassFactory* factory;
};
inline HRESULT GetServedClassObject(std::initializer_list<ServedClass> classes, REFCLSID clsid, REFIID iid,
                                    void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    for (const ServedClass& served : classes) {
        if (IsEqualCLSID(clsid, *served.clsid))
            return served.factory->QueryInterface(iid, object);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

} // namespace testsupport
