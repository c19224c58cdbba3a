// The hook manager: one sink per watched window, subclassed once.

#include "toolkit/foundation/XTPHookManager.h"

#include "framework/ScopeGuard.h"
#include "framework/window/Wnd.h"

#include <cstdlib>
#include <cstring>
#include <new>

const UINT WM_HOOKMANAGER_SINKREMOVED = ::RegisterWindowMessageW(L"WM_HOOKMANAGER_SINKREMOVED");

namespace {

CXTPHookManager::SinkDeletedHook g_sinkDeletedHook = nullptr;
bool g_poisonFreedSinks = false;

LONG_PTR GetWindowProcOf(HWND hWnd, BOOL unicode)
{
    return unicode ? ::GetWindowLongPtrW(hWnd, GWLP_WNDPROC) : ::GetWindowLongPtrA(hWnd, GWLP_WNDPROC);
}

LONG_PTR SetWindowProcOf(HWND hWnd, BOOL unicode, LONG_PTR proc)
{
    return unicode ? ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, proc) : ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, proc);
}

// Puts the thread's current-message record back however the dispatch is left.
class CCurrentMessageScope {
public:
    CCurrentMessageScope(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
        : m_record(AfxGetCurrentMessage()), m_saved(*m_record)
    {
        m_record->hwnd = hWnd;
        m_record->message = message;
        m_record->wParam = wParam;
        m_record->lParam = lParam;
    }
    ~CCurrentMessageScope() { *m_record = m_saved; }
    CCurrentMessageScope(const CCurrentMessageScope&) = delete;
    CCurrentMessageScope& operator=(const CCurrentMessageScope&) = delete;

private:
    MSG* m_record;
    MSG m_saved;
};

} // namespace

int FindPointerInArray(const CPtrArray& array, const void* pointer)
{
    for (int i = 0; i < array.GetSize(); ++i) {
        if (array.GetAt(i) == pointer)
            return i;
    }
    return -1;
}

void XTPWakeLoopWhoseCaptureEnded(HWND captureBefore)
{
    if (captureBefore && ::GetCapture() != captureBefore)
        ::PostThreadMessageW(::GetCurrentThreadId(), WM_NULL, 0, 0);
}

CXTPHookManager* GetHookManager()
{
    static CXTPHookManager manager;
    return &manager;
}

void CXTPHookManager::SetSinkDeletedHook(SinkDeletedHook hook) { g_sinkDeletedHook = hook; }
void CXTPHookManager::SetPoisonFreedSinks(bool poison) { g_poisonFreedSinks = poison; }

// ---- the sink ------------------------------------------------------------------------------------

CXTPHookManager::CHookSink::CHookSink(HWND hWnd) : m_hWnd(hWnd)
{
    m_bUnicode = ::IsWindowUnicode(hWnd);
    m_pOldWndProc = reinterpret_cast<WNDPROC>(GetWindowProcOf(hWnd, m_bUnicode));
    SetWindowProcOf(hWnd, m_bUnicode, reinterpret_cast<LONG_PTR>(&CXTPHookManager::HookWindowProc));
    m_bSubclassed = TRUE;
}

CXTPHookManager::CHookSink::~CHookSink()
{
    for (int i = GetSize() - 1; i >= 0; --i) {
        if (i >= GetSize())
            continue;
        auto* client = static_cast<CXTPHookManagerHookAble*>(GetAt(i));
        if (!client)
            continue;
        // Off the sink before it goes: an owned client's destructor may remove its hooks, and
        // must not find itself here (it would be deleted a second time).
        SetAt(i, nullptr);
        if (client->m_dwHookFlags != 0)
            delete client;
    }
    RemoveAll();
}

void* CXTPHookManager::CHookSink::operator new(size_t size)
{
    if (void* p = std::malloc(size))
        return p;
    throw std::bad_alloc();
}

void CXTPHookManager::CHookSink::operator delete(void* p, size_t size)
{
    if (g_poisonFreedSinks && p)
        std::memset(p, 0xDD, size);
    std::free(p);
}

int CXTPHookManager::CHookSink::GetClientCount() const
{
    int count = 0;
    for (int i = 0; i < GetSize(); ++i)
        count += GetAt(i) != nullptr ? 1 : 0;
    return count;
}

void CXTPHookManager::CHookSink::RemoveClient(CXTPHookManagerHookAble* client)
{
    const int index = FindPointerInArray(*this, client);
    if (index < 0 || !client)
        return;
    CXTPHookManager* manager = GetHookManager();
    if (manager->IsDeferring()) {
        // A walk may be standing on this array, or on this client: mark the slot only.
        SetAt(index, nullptr);
        if (!m_bNeedsCompact) {
            m_bNeedsCompact = TRUE;
            manager->m_arrCompact.Add(this);
        }
        if (client->m_dwHookFlags != 0)
            manager->DeleteClientLater(client);
        return;
    }
    RemoveAt(index);
    if (client->m_dwHookFlags != 0)
        AfxDeleteObject(client);
    if (GetSize() == 0)
        manager->RemoveSink(m_hWnd, FALSE);
}

BOOL CXTPHookManager::CHookSink::OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam,
                                               LRESULT& lResult)
{
    if (nMessage == WM_HOOKMANAGER_SINKREMOVED && reinterpret_cast<WNDPROC>(wParam) == m_pOldWndProc) {
        // The sink below this one leaves the chain: take over its link.
        m_pOldWndProc = reinterpret_cast<WNDPROC>(lParam);
        lResult = 1;
        return TRUE;
    }
    // Clients added while the walk runs are not asked this time; removed ones leave a null slot.
    for (int i = GetSize() - 1; i >= 0; --i) {
        if (i >= GetSize())
            continue;
        auto* client = static_cast<CXTPHookManagerHookAble*>(GetAt(i));
        if (!client)
            continue;
        const int answer = client->OnHookMessage(hWnd, nMessage, wParam, lParam, lResult);
        if (answer == 1)
            return TRUE;
        if (answer == 2)
            return FALSE;
    }
    return FALSE;
}

void CXTPHookManager::CHookSink::Unsubclass()
{
    if (!m_bSubclassed)
        return;
    m_bSubclassed = FALSE;
    if (!m_bWindowDestroyed) {
        if (::SendMessageW(m_hWnd, WM_HOOKMANAGER_SINKREMOVED, reinterpret_cast<WPARAM>(&HookWindowProc),
                           reinterpret_cast<LPARAM>(m_pOldWndProc)) != 0)
            return;    // a sink above this one now links past it
    }
    if (!::IsWindow(m_hWnd))
        return;
    const LONG_PTR current = GetWindowProcOf(m_hWnd, m_bUnicode);
    if (!m_bWindowDestroyed && current != reinterpret_cast<LONG_PTR>(&HookWindowProc)) {
        // A foreign subclasser sits above and did not take over the link: writing the saved
        // procedure back would cut it out of the chain. The sink stays, clientless, and passes
        // every message through until the window goes.
        m_bSubclassed = TRUE;
        return;
    }
    SetWindowProcOf(m_hWnd, m_bUnicode, reinterpret_cast<LONG_PTR>(m_pOldWndProc));
}

// ---- the manager -----------------------------------------------------------------------------------

CXTPHookManager::CXTPHookManager() = default;

CXTPHookManager::~CXTPHookManager()
{
    // Each sink leaves the map before it is deleted: the owned clients it deletes may remove
    // their hooks from their destructors, and must find no sink half destroyed.
    while (!m_mapSinks.IsEmpty()) {
        POSITION pos = m_mapSinks.GetStartPosition();
        void* key = nullptr;
        void* value = nullptr;
        m_mapSinks.GetNextAssoc(pos, key, value);
        m_mapSinks.RemoveKey(key);
        auto* sink = static_cast<CHookSink*>(value);
        if (::IsWindow(sink->m_hWnd)) {
            sink->m_bWindowDestroyed = TRUE;    // no messages at exit: put the procedure back
            sink->Unsubclass();
        }
        delete sink;
    }
    while (m_arrPendingSinks.GetSize() > 0) {
        auto* sink = static_cast<CHookSink*>(m_arrPendingSinks[0]);
        m_arrPendingSinks.RemoveAt(0);
        delete sink;
    }
}

CXTPHookManager::CHookSink* CXTPHookManager::FindSink(HWND hWnd) const
{
    void* value = nullptr;
    if (!hWnd || !m_mapSinks.Lookup(hWnd, value))
        return nullptr;
    return static_cast<CHookSink*>(value);
}

void CXTPHookManager::SetHook(HWND hWnd, CXTPHookManagerHookAble* client)
{
    if (!hWnd || !client || !::IsWindow(hWnd))
        return;
    CHookSink* sink = FindSink(hWnd);
    if (!sink) {
        sink = new CHookSink(hWnd);
        m_mapSinks.SetAt(hWnd, sink);
    }
    if (FindPointerInArray(*sink, client) == -1)
        sink->Add(client);
}

void CXTPHookManager::RemoveHook(HWND hWnd, CXTPHookManagerHookAble* client)
{
    if (CHookSink* sink = FindSink(hWnd))
        sink->RemoveClient(client);
    ForgetInPendingSinks(client);
}

void CXTPHookManager::ForgetInPendingSinks(CXTPHookManagerHookAble* client)
{
    // A sink whose window went during a dispatch has left the map (its handle may already name a
    // new window) and waits for the dispatch to end; a client removing itself meanwhile, often
    // because the window's owner deletes it from that very WM_NCDESTROY, must not stay in it: the
    // sink's destructor and any walk still standing on it read their clients. Only the slot is
    // cleared; the sink goes as planned.
    if (!client)
        return;
    bool dropped = false;
    for (int i = 0; i < m_arrPendingSinks.GetSize(); ++i) {
        auto* sink = static_cast<CHookSink*>(m_arrPendingSinks[i]);
        for (int j = 0; j < sink->GetSize(); ++j) {
            if (sink->GetAt(j) == client) {
                sink->SetAt(j, nullptr);
                dropped = true;
            }
        }
    }
    // An owned client taken off goes as RemoveClient lets one go: the sink would have deleted it,
    // and no one else will. After the dispatch, unless it is hooked again meanwhile.
    if (dropped && client->m_dwHookFlags != 0)
        DeleteClientLater(client);
}

void CXTPHookManager::RemoveAll(CXTPHookManagerHookAble* client)
{
    // RemoveClient may take a sink out of the map: collect first.
    CPtrArray sinks;
    POSITION pos = m_mapSinks.GetStartPosition();
    while (pos) {
        void* key = nullptr;
        void* value = nullptr;
        m_mapSinks.GetNextAssoc(pos, key, value);
        sinks.Add(value);
    }
    for (int i = 0; i < sinks.GetSize(); ++i) {
        auto* sink = static_cast<CHookSink*>(sinks[i]);
        if (FindSink(sink->m_hWnd) == sink)
            sink->RemoveClient(client);
    }
    ForgetInPendingSinks(client);
}

void CXTPHookManager::RemoveSink(HWND hWnd, BOOL bDestroyed)
{
    CHookSink* sink = FindSink(hWnd);
    if (!sink)
        return;
    sink->m_bWindowDestroyed = bDestroyed;
    sink->Unsubclass();
    if (sink->m_bSubclassed && !bDestroyed)
        return;    // kept as a pass-through under a foreign subclasser
    m_mapSinks.RemoveKey(hWnd);
    DeleteSink(sink);
}

void CXTPHookManager::DeleteSink(CHookSink* sink)
{
    if (IsDeferring()) {
        if (!sink->m_bPendingDelete) {
            sink->m_bPendingDelete = TRUE;
            m_arrPendingSinks.Add(sink);
        }
        return;
    }
    const HWND hWnd = sink->m_hWnd;
    // At once, not after the message: the sink's destructor deletes the clients it owns and reads
    // each one it still holds, and a client freed meanwhile could no longer take itself off a sink
    // that has left the map. The manager's own deferral (IsDeferring) covers its dispatch.
    delete sink;
    if (g_sinkDeletedHook)
        g_sinkDeletedHook(hWnd, m_nDispatchDepth);
}

void CXTPHookManager::DeleteClientLater(CXTPHookManagerHookAble* client)
{
    if (FindPointerInArray(m_arrPendingClients, client) == -1)
        m_arrPendingClients.Add(client);
}

void CXTPHookManager::FinishDispatch()
{
    // Each step may run messages (Unsubclass sends one), which may queue more work: loop until
    // nothing waits. Meanwhile removals keep being deferred, so nothing this loop holds goes away.
    if (m_bFinishing)
        return;
    // (a step that throws, out of memory for a copy, must not stop every later finish)
    ScopedValue finishing(m_bFinishing, true);
    while (m_arrCompact.GetSize() > 0 || m_arrPendingClients.GetSize() > 0 || m_arrPendingSinks.GetSize() > 0) {
        CPtrArray compact;
        compact.Copy(m_arrCompact);
        m_arrCompact.RemoveAll();
        for (int i = 0; i < compact.GetSize(); ++i) {
            auto* sink = static_cast<CHookSink*>(compact[i]);
            sink->m_bNeedsCompact = FALSE;
            for (int j = sink->GetSize() - 1; j >= 0; --j) {
                if (!sink->GetAt(j))
                    sink->RemoveAt(j);
            }
            if (!sink->m_bPendingDelete && sink->GetSize() == 0 && FindSink(sink->m_hWnd) == sink)
                RemoveSink(sink->m_hWnd, FALSE);
        }

        CPtrArray clients;
        clients.Copy(m_arrPendingClients);
        m_arrPendingClients.RemoveAll();
        for (int i = clients.GetSize() - 1; i >= 0; --i) {
            auto* client = static_cast<CXTPHookManagerHookAble*>(clients[i]);
            // Hooked again meanwhile somewhere: it is not dropped after all.
            bool stillHooked = false;
            POSITION pos = m_mapSinks.GetStartPosition();
            while (pos && !stillHooked) {
                void* key = nullptr;
                void* value = nullptr;
                m_mapSinks.GetNextAssoc(pos, key, value);
                stillHooked = FindPointerInArray(*static_cast<CHookSink*>(value), client) != -1;
            }
            // A sink waiting for deletion still holding it deletes it itself.
            for (int j = 0; j < m_arrPendingSinks.GetSize() && !stillHooked; ++j)
                stillHooked = FindPointerInArray(*static_cast<CHookSink*>(m_arrPendingSinks[j]), client) != -1;
            if (!stillHooked)
                AfxDeleteObject(client);
        }

        // One at a time, the others staying in the list: a client that deleting one sink deletes
        // may take itself off the others (ForgetInPendingSinks).
        while (m_arrPendingSinks.GetSize() > 0) {
            auto* sink = static_cast<CHookSink*>(m_arrPendingSinks[0]);
            m_arrPendingSinks.RemoveAt(0);
            // A sink deleted here must not delete clients that were dropped (and maybe deleted)
            // above; its marked slots are null already.
            const int compact = FindPointerInArray(m_arrCompact, sink);
            if (compact >= 0)
                m_arrCompact.RemoveAt(compact);
            const HWND hWnd = sink->m_hWnd;
            delete sink;    // (at once, as in DeleteSink)
            if (g_sinkDeletedHook)
                g_sinkDeletedHook(hWnd, m_nDispatchDepth);
        }
    }
}

LRESULT CALLBACK CXTPHookManager::HookWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CHandlingScope handling;    // what ends meanwhile is freed once the callback is over
    CCurrentMessageScope scope(hWnd, message, wParam, lParam);
    CXTPHookManager* manager = GetHookManager();
    CHookSink* sink = manager->FindSink(hWnd);
    if (!sink)
        return 0;
    // Read before any client runs: the sink may be gone when the clients are done.
    const WNDPROC previous = sink->m_pOldWndProc;

    ++manager->m_nDispatchDepth;
    LRESULT result = 0;
    BOOL handled = FALSE;
    if (message == WM_NCDESTROY) {
        manager->RemoveSink(hWnd, TRUE);
    } else {
        handled = sink->OnHookMessage(hWnd, message, wParam, lParam, result);
    }
    // The previous procedure's turn belongs to the dispatch: what waits is done after it.
    if (!handled)
        result = ::CallWindowProcW(previous, hWnd, message, wParam, lParam);
    if (--manager->m_nDispatchDepth == 0 && !manager->m_bFinishing)
        manager->FinishDispatch();
    return result;
}
