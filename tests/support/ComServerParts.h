#pragma once
// What the tests' in-process COM servers (the stand-in browser, the stand-in embeddable object)
// share: their event logs, the answer of an object that knows one family of interfaces, and a
// class factory that never goes away.

#include <objbase.h>

#include <cwchar>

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

} // namespace testsupport
