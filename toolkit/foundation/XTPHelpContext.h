#pragma once
// The answer to WM_HELPHITTEST: a help context is a 32-bit value, a base that says what was hit
// plus the id of the thing. The ids come from saved states and layouts ("HelpId", "ID") and may be
// anything an int holds, so the sum is taken as the 32-bit context it stands for, wrapping as the
// framework's DWORD contexts do, never as an int that overflows.

#include "framework/Base.h"

inline LRESULT XTPHelpContext(DWORD base, int id)
{
    return static_cast<LRESULT>(base + static_cast<DWORD>(id));
}
