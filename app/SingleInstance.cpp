/*
 * Creates the named mutex, keeping its creation error, and stores the program's mutex pointer that
 * start-up reads.
 */
#include "app/SingleInstance.h"

CInstanceMutex::CInstanceMutex(const wchar_t* name)
{
    HANDLE handle = ::CreateMutexW(nullptr, FALSE, name);
    // Read straight after the create call, before any other call can overwrite the last-error
    // code.
    m_creationError = ::GetLastError();
    m_handle.Reset(handle);
}

namespace {
const CInstanceMutex* g_programInstanceMutex = nullptr;   // not owned
} // namespace

void UseInstanceMutex(const CInstanceMutex* mutex)
{
    g_programInstanceMutex = mutex;
}

const CInstanceMutex* ProgramInstanceMutex()
{
    return g_programInstanceMutex;
}
