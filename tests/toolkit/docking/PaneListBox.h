#pragma once
// The window a docking test gives a pane that asks for one (XTP_DPN_SHOWWINDOW): a plain list
// box, child of the frame, attached to the pane.
#include "toolkit/docking/XTPDockingPane.h"

#include <windows.h>

// The list box made and attached; null when the pane has its window already.
inline HWND AttachTestListBox(CXTPDockingPane* pane, HWND frame)
{
    if (!pane || pane->HasAttachedWindow())
        return nullptr;
    HWND list = ::CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | LBS_NOTIFY, 0, 0, 10, 10, frame, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    pane->AttachWindow(list);
    return list;
}
