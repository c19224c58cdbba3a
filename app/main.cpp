// The program's entry and the globals it owns, constructed in this order before the entry runs:
// the application object, then the single-instance mutex (its creation error is what start-up
// tests first), which start-up is then told of. They are destroyed in the reverse order at exit,
// which closes the mutex.

#include "app/SingleInstance.h"
#include "app/TarnwickApp.h"

CtarnwickApp theApp;
CInstanceMutex InstanceMutex;

namespace {
// Constructed right after the mutex, in this file's order.
struct InstanceMutexUse {
    InstanceMutexUse() { UseInstanceMutex(&InstanceMutex); }
    ~InstanceMutexUse() { UseInstanceMutex(nullptr); }
} instanceMutexUse;
} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show)
{
    return AfxWinMain(instance, previous, commandLine, show);
}
