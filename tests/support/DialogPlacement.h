#pragma once
// Where a dialog of a template opens by its owner when nothing moves it: the same template made as
// a plain dialog of the same owner shows the place. Tests of dialogs that must not move themselves
// compare their window with it.

#include "framework/window/Dialog.h"

#include <windows.h>

// The plain dialog's window rectangle; empty when it could not be made.
inline RECT PlainDialogPlace(UINT templateId, CWnd* owner)
{
    RECT placed = {};
    CDialog plain(templateId);
    if (plain.Create(templateId, owner)) {
        ::GetWindowRect(plain.m_hWnd, &placed);
        plain.DestroyWindow();
    }
    return placed;
}
