#pragma once
// A window of another thread that stops taking messages on request, as a busy program's window
// does: for tests of code that looks at whatever window is under the pointer and must not wait
// for it.

#include "tests/support/GuiSupport.h"

#include <windows.h>

#include <memory>
#include <thread>

namespace testsupport {

// A window of another thread, a top-level one with a child filling it, made and pumped by that
// thread until told to stop; it then takes no message until released (or, should nothing release
// it, until the limit passes), as a busy program's window does.
class BusyForeignWindow {
public:
    static constexpr DWORD kBusyLimitMs = 15000;

    BusyForeignWindow(POINT at, SIZE size) : m_thread([this, at, size] { Run(at, size); })
    {
        ::WaitForSingleObject(m_made.get(), kGuiTimeoutMs);
    }
    ~BusyForeignWindow() { Release(); }
    BusyForeignWindow(const BusyForeignWindow&) = delete;
    BusyForeignWindow& operator=(const BusyForeignWindow&) = delete;

    HWND Child() const { return m_child; }
    void BecomeBusy() { ::SetEvent(m_busy.get()); }
    // Lets the thread go and waits for it: true when it was released before its limit, that is,
    // when nothing waited on it meanwhile.
    bool Release()
    {
        ::SetEvent(m_release.get());
        if (m_thread.joinable())
            m_thread.join();
        return !m_waitedOut;
    }

private:
    struct EventDeleter {
        void operator()(HANDLE event) const { ::CloseHandle(event); }
    };
    using Event = std::unique_ptr<void, EventDeleter>;

    void Run(POINT at, SIZE size)
    {
        HWND top = CreateWindowExW(WS_EX_TOPMOST, L"Static", L"", WS_POPUP | WS_VISIBLE, at.x, at.y, size.cx, size.cy,
                                   nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        m_child = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 0, 0, size.cx, size.cy, top,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
        ::SetEvent(m_made.get());
        HANDLE busy = m_busy.get();
        while (::MsgWaitForMultipleObjects(1, &busy, FALSE, kGuiTimeoutMs, QS_ALLINPUT) != WAIT_OBJECT_0) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
        }
        m_waitedOut = ::WaitForSingleObject(m_release.get(), kBusyLimitMs) != WAIT_OBJECT_0;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        DestroyWindow(top);
    }

    Event m_made{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    Event m_busy{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    Event m_release{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    HWND m_child = nullptr;
    bool m_waitedOut = false;
    std::thread m_thread;
};

} // namespace testsupport
