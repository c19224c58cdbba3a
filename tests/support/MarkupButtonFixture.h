#pragma once
// A foundation button whose caption is drawn alone over its face, for the tests of markup
// captions: where its theme puts the caption, and its client area as it paints.

#include "toolkit/foundation/XTPButton.h"
#include "toolkit/foundation/XTPButtonTheme.h"

#include "framework/window/Dc.h"

#include "tests/support/DibCanvas.h"

namespace testsupport {

// The plain theme (no visual style drawn over the caption) and no focus rectangle.
inline void ShowCaptionAlone(CXTPButton& button)
{
    button.SendMessage(WM_CONTROL_SET_THEME, 6);
    button.SetShowFocus(FALSE);
}

// Where the button's theme puts its caption, measured in the button's font.
inline CRect CaptionRect(CXTPButton& button)
{
    DibCanvas canvas(10, 10);
    HGDIOBJ old = ::SelectObject(canvas.DC(), reinterpret_cast<HFONT>(button.SendMessage(WM_GETFONT)));
    CRect text, image;
    UINT format = 0;
    button.GetTheme()->CalcLayout(CDC::FromHandle(canvas.DC()), &button, text, format, image);
    ::SelectObject(canvas.DC(), old);
    return text;
}

// The button's client area as drawn on WM_PRINTCLIENT into the canvas, cleared to white first.
inline void PrintButton(HWND button, DibCanvas& canvas)
{
    canvas.Clear();
    ::SendMessageW(button, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.DC()), PRF_CLIENT);
    ::GdiFlush();
}

} // namespace testsupport
