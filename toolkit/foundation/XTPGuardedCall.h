#pragma once
// XTPCallGuarded: a call into a system library that must not take the process down with it.
//
// The visual-styles and window-manager libraries are called through entry points looked up at
// run time; a fault inside them (an access violation on a damaged theme file, say) is a Windows
// structured exception, which this compiler's C++ try/catch does not see. The call runs under a
// frame-based handler of its own (assembly in XTPGuardedCall.cpp, one for each architecture) that
// takes any structured exception leaving the call, unwinds to its own frame and reports it.
//
// C++ exceptions are left alone: they pass the guard and reach the caller's own catch. Nothing is
// unwound in the frames between the guard and the fault beyond what their own handlers do, so the
// called code must own nothing that needs a destructor (a plain function pointer call does not).

#include "framework/Base.h"

// Runs call(context). TRUE when it returned; FALSE when a structured exception left it (the call
// is then abandoned where it faulted).
BOOL XTPCallGuarded(void (*call)(void*), void* context);

// The code of the last structured exception a guarded call on this thread stopped; 0 before any.
DWORD XTPLastGuardedException();
