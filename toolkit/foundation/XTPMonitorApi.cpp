/*
 * Looks up the five monitor functions in User32.dll at run time and answers rectangle queries
 * through them. BindMonitorEntries fills the set through a lookup callback and keeps it
 * all-or-nothing, so both constructors end with either a complete set or an all-null one. Each
 * query first narrows to an HMONITOR, which is null when the needed entry is missing or no monitor
 * matches, and then calls GetMonitorInfo. When that returns FALSE, the query answers with the
 * primary screen's rectangle or work area. GetMonitorApi holds one instance, built on its first
 * call.
 */
#include "toolkit/foundation/XTPMonitorApi.h"

#include "framework/window/Wnd.h"
#include "toolkit/foundation/XTPOsVersion.h"

namespace {

// Casts through void* because FARPROC and the entry's type are unrelated function pointer types. A
// null address leaves the entry null.
template <class Fn>
void Bind(Fn& entry, FARPROC address)
{
    entry = reinterpret_cast<Fn>(reinterpret_cast<void*>(address));
}

} // namespace

// getSystemMetrics counts here like the other four, so a user32 without it also clears the whole
// set.
bool XTP_MONITOR_ENTRIES::IsComplete() const
{
    return getSystemMetrics && monitorFromWindow && monitorFromRect && monitorFromPoint &&
           getMonitorInfo;
}

bool BindMonitorEntries(XTP_MONITOR_ENTRIES& entries, bool wide,
                        const std::function<FARPROC(const char*)>& lookUp)
{
    Bind(entries.getSystemMetrics, lookUp("GetSystemMetrics"));
    Bind(entries.monitorFromWindow, lookUp("MonitorFromWindow"));
    Bind(entries.monitorFromRect, lookUp("MonitorFromRect"));
    Bind(entries.monitorFromPoint, lookUp("MonitorFromPoint"));
    // wide picks the Unicode export, matching the MONITORINFO record this file passes.
    Bind(entries.getMonitorInfo, lookUp(wide ? "GetMonitorInfoW" : "GetMonitorInfoA"));
    if (entries.IsComplete())
        return true;
    // Half a set would answer some queries per monitor and others for the primary screen.
    entries = XTP_MONITOR_ENTRIES{};
    return false;
}

CXTPMonitorApi::CXTPMonitorApi()
{
    // If the module cannot be loaded, the entries keep their null defaults, and every query then
    // answers for the primary screen.
    if (m_user32.Init(L"User32.dll")) {
        // The result is not needed: on failure BindMonitorEntries has already cleared the entries.
        BindMonitorEntries(m_entries, GetOsVersionCache().IsWinNT4OrLater(), [this](const char* name) {
            FARPROC address = nullptr;
            m_user32.GetProcAddress(&address, name);
            return address;
        });
    }
}

CXTPMonitorApi::CXTPMonitorApi(const XTP_MONITOR_ENTRIES& entries) : m_entries(entries)
{
    // Applies the same all-or-nothing rule as BindMonitorEntries, so a partial set from a test
    // behaves like no set at all.
    if (!m_entries.IsComplete())
        m_entries = XTP_MONITOR_ENTRIES{};
}

BOOL CXTPMonitorApi::GetMonitorInfo(HMONITOR monitor, MONITORINFO* info) const
{
    if (!monitor || !m_entries.getMonitorInfo || !info)
        return FALSE;
    // The API reads cbSize to learn which record it fills. Here it is the plain MONITORINFO,
    // without the device name.
    info->cbSize = sizeof(MONITORINFO);
    return m_entries.getMonitorInfo(monitor, info);
}

RECT CXTPMonitorApi::GetMonitorRect(HMONITOR monitor) const
{
    MONITORINFO info{};
    if (GetMonitorInfo(monitor, &info))
        return info.rcMonitor;
    // Reached for a null monitor too, so a failed lookup upstream ends here.
    return GetPrimaryScreenRect();
}

RECT CXTPMonitorApi::GetWorkArea(HMONITOR monitor) const
{
    MONITORINFO info{};
    if (GetMonitorInfo(monitor, &info))
        return info.rcWork;
    return GetPrimaryWorkArea();
}

HMONITOR CXTPMonitorApi::FromPoint(POINT point) const
{
    // MONITOR_DEFAULTTONULL makes a point outside every monitor give null. That null leads to the
    // primary screen, not to the nearest monitor.
    return m_entries.monitorFromPoint ? m_entries.monitorFromPoint(point, MONITOR_DEFAULTTONULL)
                                      : nullptr;
}

RECT CXTPMonitorApi::GetMonitorRectAtPoint(POINT point) const
{
    return GetMonitorRect(FromPoint(point));
}

RECT CXTPMonitorApi::GetWorkAreaAtPoint(POINT point) const
{
    return GetWorkArea(FromPoint(point));
}

RECT CXTPMonitorApi::GetMonitorRectOfRect(const RECT& rect) const
{
    return GetMonitorRect(m_entries.monitorFromRect
                              ? m_entries.monitorFromRect(&rect, MONITOR_DEFAULTTONULL)
                              : nullptr);
}

RECT CXTPMonitorApi::GetWorkAreaOfRect(const RECT& rect) const
{
    return GetWorkArea(m_entries.monitorFromRect
                           ? m_entries.monitorFromRect(&rect, MONITOR_DEFAULTTONULL)
                           : nullptr);
}

RECT CXTPMonitorApi::GetWorkAreaOfHwnd(HWND window) const
{
    return GetWorkArea(m_entries.monitorFromWindow
                           ? m_entries.monitorFromWindow(window, MONITOR_DEFAULTTONULL)
                           : nullptr);
}

RECT CXTPMonitorApi::GetWorkAreaOfWnd(const CWnd* window) const
{
    // Skips the window lookup altogether when there is no window handle to look up.
    if (!window || !window->m_hWnd)
        return GetPrimaryWorkArea();
    return GetWorkAreaOfHwnd(window->m_hWnd);
}

RECT CXTPMonitorApi::GetWorkAreaAtCursor() const
{
    // If GetCursorPos fails, the point stays (0, 0) and the answer is for the monitor there.
    POINT cursor{};
    ::GetCursorPos(&cursor);
    return GetWorkAreaAtPoint(cursor);
}

CXTPMonitorApi& GetMonitorApi()
{
    // Constructed once, on the first call; later calls reuse the same bindings.
    static CXTPMonitorApi api;
    return api;
}

RECT GetPrimaryScreenRect()
{
    // The origin is (0, 0), and the right and bottom edges are the primary screen's width and
    // height.
    return RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

RECT GetPrimaryWorkArea()
{
    return GetPrimaryWorkAreaThrough(::SystemParametersInfoW);
}

RECT GetPrimaryWorkAreaThrough(BOOL(WINAPI* readSetting)(UINT, UINT, PVOID, UINT))
{
    RECT area{};
    // A null reader counts as a failed reading.
    if (!readSetting || !readSetting(SPI_GETWORKAREA, 0, &area, 0))
        area = GetPrimaryScreenRect();
    return area;
}
