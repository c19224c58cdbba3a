// The stand-in browser's server (see tests/support/StandInBrowser.h for what it promises). One
// apartment-threaded object per creation: IWebBrowser2 for the caller, IOleObject and
// IOleInPlaceObject for the container; a document and a body answering through IDispatch only.
// Everything runs on the creating thread. The server stays loaded (DllCanUnloadNow says no), so the
// log outlives the objects.

#include "tests/support/StandInBrowser.h"
#include "tests/support/ComServerParts.h"

#include <exdisp.h>
#include <mshtmhst.h>
#include <ocidl.h>
#include <ole2.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Returned by GetUserClassID and mapped to the browser factory in DllGetClassObject.
const CLSID kBrowserClsid = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
// Mapped to the factory for Plain, which answers only IUnknown.
const CLSID kPlainClsid = {0x5E1D0C2B, 0x7A0B, 0x4C57, {0x9B, 0x8E, 0x3F, 0x1A, 0x6C, 0x2D, 0x4E, 0x91}};
// Spelled out: the import libraries do not carry them.
const IID kIidDocHostUIHandler = {0xbd3f23c0, 0xd43e, 0x11cf, {0x89, 0x3b, 0x00, 0xaa, 0x00, 0xbd, 0xce, 0x1a}};
// This IID and the next two all lead to the IWebBrowser2 base in Browser::QueryInterface.
const IID kIidWebBrowser2 = {0xD30C1661, 0xCDAF, 0x11d0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};
const IID kIidWebBrowserApp = {0x0002DF05, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID kIidWebBrowser = {0xEAB22AC1, 0x30C1, 0x11CF, {0xA7, 0xEB, 0x00, 0x00, 0xC0, 0x5B, 0xAE, 0x0B}};

// Navigate posts this to the browser's own window, and BrowserWindowProc turns it into MakeReady,
// so a load completes only once the container pumps messages.
constexpr UINT kReadyMessage = WM_APP + 7;
// Registered in DllMain at process attach and used by DoVerb to create the in-place window.
constexpr wchar_t kWindowClass[] = L"StandInBrowserWindow";

// Every object of this server shares this log, and StandInBrowserLog hands it out. It lives as
// long as the process because DllCanUnloadNow keeps the DLL loaded.
standin::Log g_log = {};
// When set, MakeReady does nothing, so readyState stays READYSTATE_LOADING after Navigate.
BOOL g_neverReady = FALSE;
HINSTANCE g_instance = nullptr;

void AddEvent(const wchar_t* event)
{
    testsupport::AppendEvent(g_log.events, event);
}

// Copies at most capacity - 1 characters and always terminates, so an over-long text is cut rather
// than overflowing. A null text gives an empty string, and capacity must be at least 1.
void CopyCut(wchar_t* target, size_t capacity, const wchar_t* text)
{
    std::wcsncpy(target, text ? text : L"", capacity - 1);
    target[capacity - 1] = 0;
}

// The words of the body's text, tags left out, as their widths.
std::vector<int> WordWidths(const std::wstring& html)
{
    // Each entry is a word's character count times standin::kCharWidth. Characters inside a tag
    // count for nothing and do not end a word, so "a<br>b" is one word of two characters.
    std::vector<int> words;
    int length = 0;
    bool inTag = false;
    // Runs one step past the end and reads a space there, so the last word is flushed without a
    // separate step. For "<b>ab</b> cde" this yields widths of 2 and 3 characters.
    for (size_t i = 0; i <= html.size(); ++i) {
        const wchar_t c = i < html.size() ? html[i] : L' ';
        // A tag runs from '<' to the next '>', and both are skipped; an unclosed tag swallows the
        // rest of the text.
        if (inTag) {
            inTag = c != L'>';
            continue;
        }
        if (c == L'<') {
            inTag = true;
            continue;
        }
        // Only space, tab, CR and LF separate words. Runs of them add no empty words because
        // length is then zero.
        if (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n') {
            if (length)
                words.push_back(length * standin::kCharWidth);
            length = 0;
        } else {
            ++length;
        }
    }
    return words;
}

struct WordPlace {
    int x, y, width;
};

// The words laid out at a width; widest is the widest line.
std::vector<WordPlace> Flow(const std::wstring& html, int width, int* widest, int* lines)
{
    std::vector<WordPlace> places;
    int line = 0, used = 0;
    *widest = 0;
    for (int word : WordWidths(html)) {
        if (line == 0 || used + word > width) {
            ++line;
            used = 0;
        }
        places.push_back({used, (line - 1) * standin::kLineHeight, word});
        used += word;
        *widest = std::max(*widest, used);
    }
    *lines = line;
    // With no words, both widest and lines come out 0, so the scroll height is 0 as well.
    return places;
}

COLORREF PageBackground()
{
    // Takes the colour from the last navigated URL, from the hex digits after "bgColor=#". For
    // example, "bgColor=#102030" gives RGB(0x10, 0x20, 0x30); without the marker the page is
    // white.
    const wchar_t* found = std::wcsstr(g_log.lastUrl, L"bgColor=#");
    if (!found)
        return RGB(255, 255, 255);
    // The 9 skips the marker's nine characters. wcstoul stops at the first non-hex character and
    // yields 0, black, if no digit follows.
    const unsigned long value = std::wcstoul(found + 9, nullptr, 16);
    return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

// Fills a VT_I4 result only when the caller asked for one, and reports success either way.
HRESULT SetOut(VARIANT* result, LONG value)
{
    if (result) {
        ::VariantInit(result);
        result->vt = VT_I4;
        result->lVal = value;
    }
    return S_OK;
}

// An object answering a few named properties through IDispatch.
class DispatchObject : public IDispatch {
public:
    // liveObjects counts every object of this server, so tests can check that all of them have
    // been released.
    DispatchObject() { ++g_log.liveObjects; }
    virtual ~DispatchObject() { --g_log.liveObjects; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        return testsupport::AnswerInterface(static_cast<IDispatch*>(this),
                                            IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch), object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG refs = --m_refs;
        if (!refs)
            delete this;
        return refs;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        if (count)
            *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        // Resolves one name per call, using the derived class's IdOf. An unknown name still writes
        // DISPID_UNKNOWN into ids[0] before DISP_E_UNKNOWNNAME is returned.
        if (!names || !ids || count != 1)
            return E_INVALIDARG;
        const DISPID id = IdOf(names[0]);
        ids[0] = id;
        return id == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
    }

protected:
    // Both derived classes compare names case-insensitively and return DISPID_UNKNOWN for anything
    // else.
    virtual DISPID IdOf(const wchar_t* name) const = 0;

private:
    // Starts at 1 because the creator holds the first reference, so new objects are not AddRef'd
    // after construction.
    ULONG m_refs = 1;
};

class Body final : public DispatchObject {
public:
    // The ids that GetIDsOfNames hands out and that Invoke expects.
    enum : DISPID { kInnerHtml = 1, kScrollWidth, kScrollHeight };

    // window points at the owning Browser's m_window, so the body always sees the current in-place
    // window, or null.
    explicit Body(HWND* window) : m_window(window) {}

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT*) override
    {
        // The put is checked first, so a call carrying both put and get flags on innerHTML is
        // treated as a put. It needs exactly one BSTR argument, and a null BSTR stores an empty
        // string.
        if (id == kInnerHtml && (flags & DISPATCH_PROPERTYPUT)) {
            if (!params || params->cArgs != 1 || params->rgvarg[0].vt != VT_BSTR)
                return DISP_E_TYPEMISMATCH;
            const BSTR html = params->rgvarg[0].bstrVal;
            m_html.assign(html ? html : L"", html ? ::SysStringLen(html) : 0);
            // The log keeps a copy cut to its buffer, while m_html keeps the full text.
            CopyCut(g_log.bodyHtml, sizeof(g_log.bodyHtml) / sizeof(wchar_t), m_html.c_str());
            // Repaint so the window shows the new words.
            if (*m_window)
                ::InvalidateRect(*m_window, nullptr, TRUE);
            return S_OK;
        }
        // Puts to scrollWidth or scrollHeight land here and are refused.
        if (!(flags & DISPATCH_PROPERTYGET))
            return DISP_E_MEMBERNOTFOUND;
        if (id == kInnerHtml) {
            if (result) {
                ::VariantInit(result);
                result->vt = VT_BSTR;
                // The caller owns the new BSTR.
                result->bstrVal = ::SysAllocStringLen(m_html.data(), static_cast<UINT>(m_html.size()));
            }
            return S_OK;
        }
        if (id != kScrollWidth && id != kScrollHeight)
            return DISP_E_MEMBERNOTFOUND;
        // Without a window the client rect stays empty, so the layout is done at width 0.
        RECT client = {};
        if (*m_window)
            ::GetClientRect(*m_window, &client);
        int widest = 0, lines = 0;
        // Uses the same layout as Paint, so the sizes describe what is drawn. With a 100-pixel
        // client and a widest line of 80 on 2 lines, scrollWidth is 100 and scrollHeight is 2 *
        // kLineHeight. A single word of 140 makes scrollWidth 140.
        Flow(m_html, client.right, &widest, &lines);
        if (id == kScrollWidth)
            return SetOut(result, std::max<LONG>(client.right, widest));
        return SetOut(result, lines * standin::kLineHeight);
    }

    // Read by Browser::Paint.
    const std::wstring& Html() const { return m_html; }

protected:
    DISPID IdOf(const wchar_t* name) const override
    {
        if (!_wcsicmp(name, L"innerHTML"))
            return kInnerHtml;
        if (!_wcsicmp(name, L"scrollWidth"))
            return kScrollWidth;
        if (!_wcsicmp(name, L"scrollHeight"))
            return kScrollHeight;
        return DISPID_UNKNOWN;
    }

private:
    HWND* m_window;    // the browser's window slot; not owned
    std::wstring m_html;
};

class Document final : public DispatchObject {
public:
    // Holds its own reference to the body and releases it in the destructor.
    explicit Document(Body* body) : m_body(body) { m_body->AddRef(); }
    ~Document() override { m_body->Release(); }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                                     UINT*) override
    {
        // The only member is DISPID 1, body, and only as a get.
        if (id != 1 || !(flags & DISPATCH_PROPERTYGET))
            return DISP_E_MEMBERNOTFOUND;
        if (result) {
            ::VariantInit(result);
            result->vt = VT_DISPATCH;
            // The caller receives its own reference, added on the next line.
            result->pdispVal = m_body;
            m_body->AddRef();
        }
        return S_OK;
    }

protected:
    DISPID IdOf(const wchar_t* name) const override { return !_wcsicmp(name, L"body") ? 1 : DISPID_UNKNOWN; }

private:
    Body* m_body;    // one reference
};

LRESULT CALLBACK BrowserWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The browser: IWebBrowser2 for the caller, IOleObject and IOleInPlaceObject for the container.
class Browser final : public IWebBrowser2, public IOleObject, public IOleInPlaceObject {
public:
    // Members are built in declaration order, so m_body exists before the Document that references
    // it. The body gets the address of m_window, not its current value.
    Browser() : m_body(new Body(&m_window)), m_document(new Document(m_body)) { ++g_log.liveObjects; }
    ~Browser()
    {
        // Deactivate runs first, so the window holding this pointer is gone and the in-place site
        // has been told before the references below are dropped.
        Deactivate();
        if (m_site)
            m_site->Release();
        // Cleared so the log does not name a site this object no longer holds.
        g_log.clientSite = nullptr;
        m_document->Release();
        m_body->Release();
        --g_log.liveObjects;
        AddEvent(L"Release(last)");
    }

    // ---- IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // IDispatch and all three browser IIDs share the IWebBrowser2 base, which is also the
        // IUnknown identity that MakeBrowser returns. IOleWindow is answered from the
        // IOleInPlaceObject base.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, kIidWebBrowser2) ||
            IsEqualIID(iid, kIidWebBrowserApp) || IsEqualIID(iid, kIidWebBrowser))
            *object = static_cast<IWebBrowser2*>(this);
        else if (IsEqualIID(iid, IID_IOleObject))
            *object = static_cast<IOleObject*>(this);
        else if (IsEqualIID(iid, IID_IOleInPlaceObject) || IsEqualIID(iid, IID_IOleWindow))
            *object = static_cast<IOleInPlaceObject*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG refs = --m_refs;
        if (!refs)
            delete this;
        return refs;
    }

    // ---- IDispatch (of the browser itself: nothing by name)
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        if (count)
            *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // The browser itself exposes no names; the caller reaches the document and body through
    // get_Document.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }

    // ---- IWebBrowser: what the tip uses, the rest refused
    HRESULT STDMETHODCALLTYPE Navigate(BSTR url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override
    {
        // PageBackground later reads the colour from this cut copy, so a colour beyond the cut is
        // lost.
        CopyCut(g_log.lastUrl, sizeof(g_log.lastUrl) / sizeof(wchar_t), url);
        AddEvent(L"Navigate");
        // The state lives in the log rather than the object, so get_ReadyState reports whatever
        // the last Navigate or MakeReady left there.
        g_log.readyState = READYSTATE_LOADING;
        // From here on get_Document hands out the document. Without a window, or when posting
        // fails, the load completes inside this call instead of waiting for the message.
        m_navigated = true;
        // Complete only once the container pumps messages, as a real page load would.
        if (!m_window || !::PostMessageW(m_window, kReadyMessage, 0, 0))
            MakeReady();
        // Repaint so the background follows the new URL.
        if (m_window)
            ::InvalidateRect(m_window, nullptr, TRUE);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Document(IDispatch** document) override
    {
        if (!document)
            return E_POINTER;
        *document = nullptr;
        // Before any Navigate there is no document, so the caller gets S_FALSE and a null result.
        if (!m_navigated)
            return S_FALSE;
        *document = m_document;
        m_document->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ReadyState(READYSTATE* state) override
    {
        if (!state)
            return E_POINTER;
        // Counted so tests can see how often the caller polled.
        ++g_log.readyStateQueries;
        *state = static_cast<READYSTATE>(g_log.readyState);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_HWND(SHANDLE_PTR* window) override
    {
        // The handle is null until DoVerb has created the window.
        if (!window)
            return E_POINTER;
        *window = reinterpret_cast<SHANDLE_PTR>(m_window);
        return S_OK;
    }

// Each refused member returns E_NOTIMPL without touching its out parameters.
#define REFUSE(name, ...) \
    HRESULT STDMETHODCALLTYPE name(__VA_ARGS__) override { return E_NOTIMPL; }
    REFUSE(GoBack)
    REFUSE(GoForward)
    REFUSE(GoHome)
    REFUSE(GoSearch)
    REFUSE(Refresh)
    REFUSE(Refresh2, VARIANT*)
    REFUSE(Stop)
    REFUSE(get_Application, IDispatch**)
    REFUSE(get_Parent, IDispatch**)
    REFUSE(get_Container, IDispatch**)
    REFUSE(get_TopLevelContainer, VARIANT_BOOL*)
    REFUSE(get_Type, BSTR*)
    REFUSE(get_Left, LONG*)
    REFUSE(put_Left, LONG)
    REFUSE(get_Top, LONG*)
    REFUSE(put_Top, LONG)
    REFUSE(get_Width, LONG*)
    REFUSE(put_Width, LONG)
    REFUSE(get_Height, LONG*)
    REFUSE(put_Height, LONG)
    REFUSE(get_LocationName, BSTR*)
    REFUSE(get_LocationURL, BSTR*)
    REFUSE(get_Busy, VARIANT_BOOL*)
    REFUSE(Quit)
    REFUSE(ClientToWindow, int*, int*)
    REFUSE(PutProperty, BSTR, VARIANT)
    REFUSE(GetProperty, BSTR, VARIANT*)
    REFUSE(get_Name, BSTR*)
    REFUSE(get_FullName, BSTR*)
    REFUSE(get_Path, BSTR*)
    REFUSE(get_Visible, VARIANT_BOOL*)
    REFUSE(put_Visible, VARIANT_BOOL)
    REFUSE(get_StatusBar, VARIANT_BOOL*)
    REFUSE(put_StatusBar, VARIANT_BOOL)
    REFUSE(get_StatusText, BSTR*)
    REFUSE(put_StatusText, BSTR)
    REFUSE(get_ToolBar, int*)
    REFUSE(put_ToolBar, int)
    REFUSE(get_MenuBar, VARIANT_BOOL*)
    REFUSE(put_MenuBar, VARIANT_BOOL)
    REFUSE(get_FullScreen, VARIANT_BOOL*)
    REFUSE(put_FullScreen, VARIANT_BOOL)
    REFUSE(Navigate2, VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT*)
    REFUSE(QueryStatusWB, OLECMDID, OLECMDF*)
    REFUSE(ExecWB, OLECMDID, OLECMDEXECOPT, VARIANT*, VARIANT*)
    REFUSE(ShowBrowserBar, VARIANT*, VARIANT*, VARIANT*)
    REFUSE(get_Offline, VARIANT_BOOL*)
    REFUSE(put_Offline, VARIANT_BOOL)
    REFUSE(get_Silent, VARIANT_BOOL*)
    REFUSE(put_Silent, VARIANT_BOOL)
    REFUSE(get_RegisterAsBrowser, VARIANT_BOOL*)
    REFUSE(put_RegisterAsBrowser, VARIANT_BOOL)
    REFUSE(get_RegisterAsDropTarget, VARIANT_BOOL*)
    REFUSE(put_RegisterAsDropTarget, VARIANT_BOOL)
    REFUSE(get_TheaterMode, VARIANT_BOOL*)
    REFUSE(put_TheaterMode, VARIANT_BOOL)
    REFUSE(get_AddressBar, VARIANT_BOOL*)
    REFUSE(put_AddressBar, VARIANT_BOOL)
    REFUSE(get_Resizable, VARIANT_BOOL*)
    REFUSE(put_Resizable, VARIANT_BOOL)

    // ---- IOleObject
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override
    {
        // Accepts any site, including null to drop the current one; SetSite logs which kind of
        // site it is.
        SetSite(site);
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
        // Close only leaves the in-place state; the object and its client site stay until the last
        // Release.
        AddEvent(L"Close");
        Deactivate();
        return S_OK;
    }
    REFUSE(SetMoniker, DWORD, IMoniker*)
    REFUSE(GetMoniker, DWORD, DWORD, IMoniker**)
    REFUSE(InitFromData, IDataObject*, BOOL, DWORD)
    REFUSE(GetClipboardData, DWORD, IDataObject**)
    HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite* activeSite, LONG, HWND parent, LPCRECT) override
    {
        AddEvent(L"DoVerb");
        // Any other verb, for example OLEIVERB_PRIMARY, gets OLEOBJ_S_INVALIDVERB.
        if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_SHOW && verb != OLEIVERB_UIACTIVATE)
            return OLEOBJ_S_INVALIDVERB;
        // When already active, a second activation does nothing and creates no second window.
        if (m_window)
            return S_OK;
        // The in-place site is kept, with the reference from this QueryInterface, until
        // Deactivate.
        if (!activeSite || FAILED(activeSite->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&m_inPlaceSite))))
            return E_NOINTERFACE;
        // Only exactly S_OK allows activation; S_FALSE is treated like a failure and drops the
        // site again.
        if (m_inPlaceSite->CanInPlaceActivate() != S_OK) {
            m_inPlaceSite->Release();
            m_inPlaceSite = nullptr;
            return OLEOBJ_S_CANNOT_DOVERB_NOW;
        }
        m_inPlaceSite->OnInPlaceActivate();
        IOleInPlaceFrame* frame = nullptr;
        IOleInPlaceUIWindow* document = nullptr;
        RECT position = {}, clip = {};
        OLEINPLACEFRAMEINFO info = {};
        info.cb = sizeof(info);
        HWND container = nullptr;
        // The parent window comes from the site; if the site gives none, the parent argument is
        // used instead.
        m_inPlaceSite->GetWindow(&container);
        // Only the position is used, and the frame and document windows are released at once. If
        // the call fails, the position stays empty and the window is created with zero size.
        if (SUCCEEDED(m_inPlaceSite->GetWindowContext(&frame, &document, &position, &clip, &info))) {
            if (frame)
                frame->Release();
            if (document)
                document->Release();
        }
        g_log.activationParent = container ? container : parent;
        g_log.activationRect = position;
        // this is passed as the creation parameter so BrowserWindowProc can store it at
        // WM_NCCREATE, before any later message needs it.
        m_window = ::CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE, position.left, position.top,
                                     position.right - position.left, position.bottom - position.top,
                                     g_log.activationParent, nullptr, g_instance, this);
        g_log.window = m_window;
        return m_window ? S_OK : E_FAIL;
    }
    REFUSE(EnumVerbs, IEnumOLEVERB**)
    HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* clsid) override
    {
        if (!clsid)
            return E_POINTER;
        *clsid = kBrowserClsid;
        return S_OK;
    }
    REFUSE(GetUserType, DWORD, LPOLESTR*)
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override { return S_OK; }
    REFUSE(GetExtent, DWORD, SIZEL*)
    REFUSE(Advise, IAdviseSink*, DWORD*)
    REFUSE(Unadvise, DWORD)
    REFUSE(EnumAdvise, IEnumSTATDATA**)
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD* status) override
    {
        // Asks the container to set the client site first and to activate the object whenever it
        // becomes visible.
        if (!status)
            return E_POINTER;
        *status = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT;
        return S_OK;
    }
    REFUSE(SetColorScheme, LOGPALETTE*)

    // ---- IOleWindow, IOleInPlaceObject
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override
    {
        if (!window)
            return E_POINTER;
        *window = m_window;
        // Fails with a null window before activation and after deactivation.
        return m_window ? S_OK : E_FAIL;
    }
    REFUSE(ContextSensitiveHelp, BOOL)
    HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override
    {
        AddEvent(L"InPlaceDeactivate");
        Deactivate();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT) override
    {
        if (!position)
            return E_POINTER;
        // The rect is logged even before activation, when there is no window to move.
        AddEvent(L"SetObjectRects");
        g_log.lastObjectRect = *position;
        if (m_window)
            ::MoveWindow(m_window, position->left, position->top, position->right - position->left,
                         position->bottom - position->top, TRUE);
        return S_OK;
    }
    REFUSE(ReactivateAndUndo)
#undef REFUSE

    void MakeReady()
    {
        // Completes once per load: later calls, such as a second ready message, return early and
        // log no second Ready. With g_neverReady set, the state stays READYSTATE_LOADING.
        if (g_neverReady || g_log.readyState == READYSTATE_COMPLETE)
            return;
        g_log.readyState = READYSTATE_COMPLETE;
        AddEvent(L"Ready");
    }

    void Paint(HDC dc)
    {
        // Paint fills the whole client area itself, which is why BrowserWindowProc swallows
        // WM_ERASEBKGND.
        RECT client = {};
        ::GetClientRect(m_window, &client);
        HBRUSH background = ::CreateSolidBrush(PageBackground());
        ::FillRect(dc, &client, background);
        ::DeleteObject(background);
        int widest = 0, lines = 0;
        // Lays the words out at the client width, the same way the body computes its scroll sizes.
        for (const WordPlace& word : Flow(m_body->Html(), client.right, &widest, &lines)) {
            // Each word is drawn as a black bar kWordBarHeight tall, placed kWordBarTop below its
            // line's top. The right edge, which FillRect excludes, is one pixel short, so words
            // that touch in the layout show a one-pixel gap: a word at x 0 of width 30 covers
            // pixels 0 to 28.
            RECT bar = {word.x, word.y + standin::kWordBarTop, word.x + word.width - 1,
                        word.y + standin::kWordBarTop + standin::kWordBarHeight};
            ::FillRect(dc, &bar, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        }
    }

private:
    void Deactivate()
    {
        // m_window is cleared before DestroyWindow, so messages handled during destruction and any
        // repeated call see no window. The site is cleared before OnInPlaceDeactivate in the same
        // way, so it is told only once.
        if (m_window) {
            HWND window = m_window;
            m_window = nullptr;
            g_log.window = nullptr;
            ::DestroyWindow(window);
        }
        if (m_inPlaceSite) {
            IOleInPlaceSite* site = m_inPlaceSite;
            m_inPlaceSite = nullptr;
            site->OnInPlaceDeactivate();
            site->Release();
        }
    }

    void SetSite(IOleClientSite* site)
    {
        if (!site) {
            AddEvent(L"SetClientSite(null)");
        } else {
            void* probe = nullptr;
            // A site that is also an in-place site is taken as the container, and the probe's
            // reference is dropped at once.
            if (SUCCEEDED(site->QueryInterface(IID_IOleInPlaceSite, &probe))) {
                static_cast<IUnknown*>(probe)->Release();
                AddEvent(L"SetClientSite(container)");
            } else if (SUCCEEDED(site->QueryInterface(kIidDocHostUIHandler, &probe))) {
                auto* host = static_cast<IDocHostUIHandler*>(probe);
                DOCHOSTUIINFO info = {};
                info.cbSize = sizeof(info);
                if (SUCCEEDED(host->GetHostInfo(&info))) {
                    g_log.hostFlags = info.dwFlags;
                    g_log.hostDoubleClick = info.dwDoubleClick;
                }
                POINT point = {1, 1};
                g_log.hostContextMenu = host->ShowContextMenu(0, &point, nullptr, nullptr);
                MSG message = {};
                g_log.hostTranslate = host->TranslateAccelerator(&message, nullptr, 0);
                host->Release();
                AddEvent(L"SetClientSite(dochost)");
            } else {
                AddEvent(L"SetClientSite(other)");
            }
        }
        // The new site is AddRef'd before the old one is released, so passing the current site
        // again does not free it.
        if (site)
            site->AddRef();
        if (m_site)
            m_site->Release();
        m_site = site;
        // The log records the site's IUnknown identity only for comparison. The reference from
        // QueryInterface is released at once, so the log owns nothing.
        IUnknown* identity = nullptr;
        if (site && SUCCEEDED(site->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))))
            identity->Release();
        g_log.clientSite = identity;
    }

    ULONG m_refs = 1;
    // Set by DoVerb and cleared by Deactivate; the Body reads it through its pointer.
    HWND m_window = nullptr;
    Body* m_body;                               // one reference
    Document* m_document;                       // one reference
    IOleClientSite* m_site = nullptr;           // one reference
    IOleInPlaceSite* m_inPlaceSite = nullptr;   // one reference, while in place
    // Set by the first Navigate and never cleared.
    bool m_navigated = false;
};

LRESULT CALLBACK BrowserWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The Browser pointer from CreateWindowExW is stored on the first message, so later messages
    // can find it.
    if (message == WM_NCCREATE)
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    // The pointer is null before WM_NCCREATE and after WM_NCDESTROY, so such messages reach no
    // Browser.
    auto* browser = reinterpret_cast<Browser*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case kReadyMessage:
        if (browser)
            browser->MakeReady();
        return 0;
    case WM_ERASEBKGND:
        // Paint fills the whole client area, so the default erase would only cause flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(window, &paint);
        if (browser)
            browser->Paint(dc);
        ::EndPaint(window, &paint);
        return 0;
    }
    // Clearing the pointer on the last message keeps anything later from reaching the Browser
    // through it.
    case WM_NCDESTROY:
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        break;
    default:
        break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// An object of the server that is not an OLE control.
class Plain final : public IUnknown {
public:
    // Counted in liveObjects like every other object of this server.
    Plain() { ++g_log.liveObjects; }
    ~Plain() { --g_log.liveObjects; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        return testsupport::AnswerInterface(static_cast<IUnknown*>(this), IsEqualIID(iid, IID_IUnknown), object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG refs = --m_refs;
        if (!refs)
            delete this;
        return refs;
    }

private:
    ULONG m_refs = 1;
};

IUnknown* MakeBrowser()
{
    // The IWebBrowser2 base is the identity that QueryInterface returns for IID_IUnknown, so the
    // factory's pointer matches it.
    return static_cast<IWebBrowser2*>(new Browser);
}

IUnknown* MakePlain()
{
    return new Plain;
}

// The factories live for the whole process, since the DLL never unloads.
testsupport::StaticClassFactory g_browserFactory(MakeBrowser);
testsupport::StaticClassFactory g_plainFactory(MakePlain);

} // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        // Kept for CreateWindowExW in DoVerb.
        g_instance = instance;
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = BrowserWindowProc;
        windowClass.hInstance = instance;
        windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        // The class is registered once per process, at attach. If registration fails, DoVerb
        // cannot create its window and returns E_FAIL.
        windowClass.lpszClassName = kWindowClass;
        ::RegisterClassW(&windowClass);
    }
    return TRUE;
}

__declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    // Serves only the two CLSIDs above.
    return testsupport::GetServedClassObject({{&kBrowserClsid, &g_browserFactory}, {&kPlainClsid, &g_plainFactory}},
                                             clsid, iid, object);
}

// Kept loaded: the log must outlive the objects.
__declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow()
{
    // S_FALSE keeps the DLL loaded, and with it g_log.
    return S_FALSE;
}

__declspec(dllexport) standin::Log* StandInBrowserLog()
{
    return &g_log;
}

__declspec(dllexport) void StandInBrowserResetLog()
{
    // The live count is carried over because objects still alive will decrement it later; zeroing
    // it would leave the count wrong. The never-ready switch is reset as well.
    const int live = g_log.liveObjects;
    g_log = standin::Log{};
    g_log.liveObjects = live;
    g_neverReady = FALSE;
}

__declspec(dllexport) void StandInBrowserSetNeverReady(BOOL never)
{
    // Takes effect at the next MakeReady, including one triggered by a ready message that is
    // already posted.
    g_neverReady = never;
}

} // extern "C"
