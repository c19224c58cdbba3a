/*
 * Calls the themed-drawing and window-manager exports without linking their libraries. Each table
 * loads the library once, looks each export up by name on its first call, and keeps the address
 * until RefreshModule sees a different module handle. Each wrapper method picks its table (a
 * private one, else shared A or B), turns the export into its typed pointer in Guarded, and runs
 * it through CallGuarded, which gives the call's failure value when the export is missing, throws
 * or faults. OpenThemeData stores the handle that later drawing calls pass and that CloseThemeData
 * and the destructor release.
 */
#include "toolkit/foundation/XTPWinThemeWrapper.h"

#include "toolkit/foundation/XTPGuardedCall.h"
#include "toolkit/foundation/XTPModuleHandle.h"

#include <tuple>

namespace {

// Indexed by Entry, so the names must keep the enum's order; a new entry needs its name at the
// same position.
const char* const kEntryNames[CXTPWinThemeTable::EntryCount] = {
    "OpenThemeData",       "CloseThemeData",     "DrawThemeBackground", "DrawThemeTextEx",
    "GetThemeColor",       "GetThemeInt",        "GetThemePartSize",    "GetThemeSysBool",
    "GetCurrentThemeName", "IsAppThemed",        "IsThemeActive",       "BeginBufferedPaint",
    "EndBufferedPaint"};

// Calls fn with its arguments under XTPCallGuarded: the failure value when the call throws or a
// structured exception (a fault inside the library) leaves it. The arguments are plain values
// and pointers, so nothing between the guard and the library needs unwinding.
template <class Fn, class R, class... Args>
R CallGuarded(Fn fn, R failure, Args... args)
{
    // Packs the callee, a copy of its arguments and its result into one object, because
    // XTPCallGuarded carries a single void* context.
    struct Call {
        Fn fn;
        std::tuple<Args...> args;
        // Starts as the failure value.
        R result;
    } call{fn, std::tuple<Args...>(args...), failure};
    // Captureless, so it converts to the plain function pointer XTPCallGuarded takes.
    void (*const run)(void*) = [](void* context) {
        Call* c = static_cast<Call*>(context);
        // std::apply unpacks the stored tuple into the call; the result is written only when the
        // callee returns.
        c->result = std::apply(c->fn, c->args);
    };
    try {
        return XTPCallGuarded(run, &call) ? call.result : failure;
    } catch (...) {
        return failure;
    }
}

// Calls a table entry with its arguments; the failure value when the entry is missing, the call
// throws or it faults.
template <class Fn, class R, class... Args>
R Guarded(CXTPWinThemeTable& table, CXTPWinThemeTable::Entry entry, R failure, Args... args)
{
    // The cast goes through void* to turn FARPROC into the typed pointer; Fn must match the
    // export's real signature, since nothing checks it.
    const Fn fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(table.GetEntry(entry)));
    if (!fn)
        return failure;
    return CallGuarded(fn, failure, args...);
}

} // namespace

// Every entry starts null and is looked up on its first GetEntry.
CXTPWinThemeTable::CXTPWinThemeTable(HMODULE module, DWORD comCtlVersion)
    : m_module(module), m_comCtlVersion(comCtlVersion)
{
}

std::unique_ptr<CXTPWinThemeTable> CXTPWinThemeTable::CreateForSystem()
{
    // LoadLibraryW gives null where the library is absent; the table then keeps a null module and
    // every wrapped call returns its failure value.
    return std::make_unique<CXTPWinThemeTable>(::LoadLibraryW(L"UXTHEME.DLL"), ::GetComCtlVersion());
}

FARPROC CXTPWinThemeTable::GetEntry(Entry entry)
{
    // A missing export stays null, so it is looked up again on each call.
    if (!m_entries[entry] && m_module)
        m_entries[entry] = ::GetProcAddress(m_module, kEntryNames[entry]);
    return m_entries[entry];
}

void CXTPWinThemeTable::RefreshModule(HMODULE currentModule)
{
    if (currentModule == m_module)
        return;
    // Addresses into a library that was unloaded (and maybe loaded elsewhere) are stale.
    m_module = currentModule;
    // Cleared so that the next GetEntry asks the new module; with a null module they stay null and
    // calls fail.
    for (FARPROC& address : m_entries)
        address = nullptr;
}

const char* CXTPWinThemeTable::EntryName(Entry entry)
{
    return kEntryNames[entry];
}

CXTPWinThemeTable& GetWinThemeTableA()
{
    // A function-local static, made on the first call; each table calls LoadLibraryW on its own.
    static const std::unique_ptr<CXTPWinThemeTable> table = CXTPWinThemeTable::CreateForSystem();
    return *table;
}

CXTPWinThemeTable& GetWinThemeTableB()
{
    static const std::unique_ptr<CXTPWinThemeTable> table = CXTPWinThemeTable::CreateForSystem();
    return *table;
}

CXTPWinThemeWrapper::CXTPWinThemeWrapper(BOOL useRefreshingTable)
    : m_useRefreshingTable(useRefreshingTable)
{
}

CXTPWinThemeWrapper::CXTPWinThemeWrapper(std::unique_ptr<CXTPWinThemeTable> privateTable)
    : m_useRefreshingTable(FALSE), m_privateTable(std::move(privateTable))
{
}

CXTPWinThemeWrapper::~CXTPWinThemeWrapper()
{
    CloseThemeData();
}

CXTPWinThemeTable& CXTPWinThemeWrapper::GetTable()
{
    // A private table wins over the flag; that constructor also clears the flag, so
    // RefreshSharedModule never touches table B for it.
    if (m_privateTable)
        return *m_privateTable;
    return m_useRefreshingTable ? GetWinThemeTableB() : GetWinThemeTableA();
}

void CXTPWinThemeWrapper::RefreshSharedModule()
{
    if (m_useRefreshingTable)
        GetWinThemeTableB().RefreshModule(::GetModuleHandleA("UXTHEME.DLL"));
}

HTHEME CXTPWinThemeWrapper::OpenThemeData(HWND window, LPCWSTR classList)
{
    // Refreshed first, so a reloaded library's export is used for the new handle.
    RefreshSharedModule();
    // Releases the previous handle before m_theme is overwritten.
    CloseThemeData();
    using Fn = HTHEME(WINAPI*)(HWND, LPCWSTR);
    m_theme = Guarded<Fn>(GetTable(), CXTPWinThemeTable::EntryOpenThemeData, HTHEME{}, window, classList);
    return m_theme;
}

void CXTPWinThemeWrapper::CloseThemeData()
{
    // Closed through the same table that opened it; m_theme is cleared even when the close fails.
    if (m_theme) {
        using Fn = HRESULT(WINAPI*)(HTHEME);
        (void)Guarded<Fn>(GetTable(), CXTPWinThemeTable::EntryCloseThemeData, E_FAIL, m_theme);
    }
    m_theme = nullptr;
}

HRESULT CXTPWinThemeWrapper::DrawThemeBackground(HDC dc, int part, int state, const RECT* rect,
                                                 const RECT* clip)
{
    using Fn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, const RECT*, const RECT*);
    // m_theme is passed as it stands, null when no theme was opened or the open failed.
    return Guarded<Fn>(GetTable(), CXTPWinThemeTable::EntryDrawThemeBackground, E_FAIL, m_theme,
                       dc, part, state, rect, clip);
}

HRESULT CXTPWinThemeWrapper::DrawThemeTextEx(HDC dc, int part, int state, LPCWSTR text, int length,
                                             DWORD flags, LPRECT rect, const DTTOPTS* options)
{
    using Fn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, LPRECT, const DTTOPTS*);
    return Guarded<Fn>(GetTable(), CXTPWinThemeTable::EntryDrawThemeTextEx, E_FAIL, m_theme, dc,
                       part, state, text, length, flags, rect, options);
}

HRESULT CXTPWinThemeWrapper::GetThemeColor(int part, int state, int property, COLORREF* color)
{
    using Fn = HRESULT(WINAPI*)(HTHEME, int, int, int, COLORREF*);
    return Guarded<Fn>(GetTable(), CXTPWinThemeTable::EntryGetThemeColor, E_FAIL, m_theme, part,
                       state, property, color);
}

HRESULT CXTPWinThemeWrapper::GetThemeInt(int part, int state, int property, int* value)
{
    using Fn = HRESULT(WINAPI*)(HTHEME, int, int, int, int*);
    return Guarded<Fn>(GetTable(), CXTPWinThemeTable::EntryGetThemeInt, E_FAIL, m_theme, part,
                       state, property, value);
}

HRESULT CXTPWinThemeWrapper::GetThemePartSize(HDC dc, int part, int state, LPCRECT rect,
                                              THEMESIZE kind, SIZE* size)
{
    using Fn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCRECT, THEMESIZE, SIZE*);
    return Guarded<Fn>(GetTable(), CXTPWinThemeTable::EntryGetThemePartSize, E_FAIL, m_theme, dc,
                       part, state, rect, kind, size);
}

BOOL CXTPWinThemeWrapper::GetThemeSysBool(int boolId)
{
    using Fn = BOOL(WINAPI*)(HTHEME, int);
    return Guarded<Fn>(GetTable(), CXTPWinThemeTable::EntryGetThemeSysBool, BOOL{FALSE}, m_theme,
                       boolId);
}

HRESULT CXTPWinThemeWrapper::GetCurrentThemeName(LPWSTR fileName, int fileNameLength,
                                                 LPWSTR colorName, int colorNameLength,
                                                 LPWSTR sizeName, int sizeNameLength)
{
    // Uses no theme handle, so it refreshes like OpenThemeData.
    RefreshSharedModule();
    using Fn = HRESULT(WINAPI*)(LPWSTR, int, LPWSTR, int, LPWSTR, int);
    return Guarded<Fn>(GetTable(), CXTPWinThemeTable::EntryGetCurrentThemeName, E_FAIL, fileName,
                       fileNameLength, colorName, colorNameLength, sizeName, sizeNameLength);
}

BOOL CXTPWinThemeWrapper::IsAppThemed()
{
    // A wrapper that could not open its class draws the classic look, themed program or not.
    if (!m_theme)
        return FALSE;
    using Fn = BOOL(WINAPI*)();
    return Guarded<Fn>(GetTable(), CXTPWinThemeTable::EntryIsAppThemed, BOOL{FALSE});
}

BOOL CXTPWinThemeWrapper::IsThemeActive()
{
    // With a theme open the refresh is skipped, so the table stays on the module that produced
    // m_theme.
    if (!m_theme)
        RefreshSharedModule();
    using Fn = BOOL(WINAPI*)();
    return Guarded<Fn>(GetTable(), CXTPWinThemeTable::EntryIsThemeActive, BOOL{FALSE});
}

HPAINTBUFFER CXTPWinThemeWrapper::BeginBufferedPaint(HDC target, const RECT* rect,
                                                     BP_BUFFERFORMAT format,
                                                     BP_PAINTPARAMS* params, HDC* paintDc)
{
    using Fn = HPAINTBUFFER(WINAPI*)(HDC, const RECT*, BP_BUFFERFORMAT, BP_PAINTPARAMS*, HDC*);
    // A null buffer when the export is missing or the call fails; the caller then has no paint DC
    // from it.
    return Guarded<Fn>(GetTable(), CXTPWinThemeTable::EntryBeginBufferedPaint, HPAINTBUFFER{},
                       target, rect, format, params, paintDc);
}

void CXTPWinThemeWrapper::EndBufferedPaint(HPAINTBUFFER buffer, BOOL updateTarget)
{
    using Fn = HRESULT(WINAPI*)(HPAINTBUFFER, BOOL);
    (void)Guarded<Fn>(GetTable(), CXTPWinThemeTable::EntryEndBufferedPaint, E_FAIL, buffer,
                      updateTarget);
}

CXTPDwmApi::CXTPDwmApi(HMODULE module) : m_module(module)
{
    // A null module leaves both entries null, so the calls give FALSE and E_FAIL.
    if (m_module) {
        m_defWindowProc = ::GetProcAddress(m_module, "DwmDefWindowProc");
        m_extendFrame = ::GetProcAddress(m_module, "DwmExtendFrameIntoClientArea");
    }
}

// Entries are used exactly as given; with no module nothing is looked up.
CXTPDwmApi::CXTPDwmApi(FARPROC defWindowProc, FARPROC extendFrame)
    : m_defWindowProc(defWindowProc), m_extendFrame(extendFrame), m_module(nullptr)
{
}

std::unique_ptr<CXTPDwmApi> CXTPDwmApi::CreateForSystem()
{
    // Null where the library is absent.
    return std::make_unique<CXTPDwmApi>(::LoadLibraryW(L"dwmapi.dll"));
}

BOOL CXTPDwmApi::DefWindowProcOf(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                 LRESULT* result)
{
    using Fn = BOOL(WINAPI*)(HWND, UINT, WPARAM, LPARAM, LRESULT*);
    const Fn fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(m_defWindowProc));
    // Not E_FAIL: a non-zero answer means "handled", and the message would be swallowed.
    if (!fn)
        return FALSE;
    return CallGuarded(fn, BOOL{FALSE}, window, message, wParam, lParam, result);
}

HRESULT CXTPDwmApi::ExtendFrameIntoClientAreaOf(HWND window, int left, int right, int top, int bottom)
{
    using Fn = HRESULT(WINAPI*)(HWND, const MARGINS*);
    const Fn fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(m_extendFrame));
    if (!fn)
        return E_FAIL;
    // Member order of MARGINS; margins{0, 0, 30, 0} extends the frame 30 pixels into the top of
    // the client area.
    const MARGINS margins{left, right, top, bottom};
    // The pointer to the local record stays valid, because CallGuarded returns only after the
    // call.
    return CallGuarded(fn, HRESULT{E_FAIL}, window, &margins);
}

CXTPDwmApi& GetDwmApi()
{
    // Made on first use and shared by both forwarding functions below.
    static const std::unique_ptr<CXTPDwmApi> api = CXTPDwmApi::CreateForSystem();
    return *api;
}

BOOL CallDwmDefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return GetDwmApi().DefWindowProcOf(window, message, wParam, lParam, result);
}

HRESULT CallDwmExtendFrameIntoClientArea(HWND window, int left, int right, int top, int bottom)
{
    return GetDwmApi().ExtendFrameIntoClientAreaOf(window, left, right, top, bottom);
}
