// What the splitter drag tracker shows while a docking splitter is dragged: its feedback window,
// and the screen at the bar's new place before and during the drag.

#pragma once

#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <windows.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>

namespace trackerfeedback {

// The tracker's translucent bar: a top-level window of its own class, shown while tracking.
inline HWND FindFeedbackWindow()
{
    HWND window = ::FindWindowW(L"XTPSplitterTrackerFeedback", nullptr);
    return window && ::IsWindowVisible(window) ? window : nullptr;
}

// The share of the pixels at most as bright as the black bar at alpha 100 of 255 leaves them:
// (255 - 100) / 255 of each channel of what lay there before (two units of rounding on top). A
// screen without translucency shows the bar opaque, which passes as well. Pixels that were near
// black already tell nothing and are not counted; none counted gives 0.
inline double DarkenedShare(const testsupport::RgbImage& before, const testsupport::RgbImage& during)
{
    if (before.IsEmpty() || during.IsEmpty() || before.width != during.width || before.height != during.height)
        return 0;
    int counted = 0;
    int darkened = 0;
    for (int y = 0; y < before.height; ++y) {
        for (int x = 0; x < before.width; ++x) {
            const COLORREF was = before.At(x, y);
            const COLORREF now = during.At(x, y);
            if (std::max({GetRValue(was), GetGValue(was), GetBValue(was)}) < 60)
                continue;
            ++counted;
            auto dark = [](int old, int got) { return got * 255 <= old * 155 + 2 * 255; };
            if (dark(GetRValue(was), GetRValue(now)) && dark(GetGValue(was), GetGValue(now)) &&
                dark(GetBValue(was), GetBValue(now)))
                ++darkened;
        }
    }
    return counted ? static_cast<double>(darkened) / counted : 0;
}

struct Seen {
    RECT window{};           // the feedback window's rectangle, empty when none showed
    double darkened = 0;     // DarkenedShare at the bar's new place
};

// Presses the left button on grip (in captureWindow), moves the pointer by delta and, with the
// button still held, reads the feedback at newBar (screen coordinates: where the Part puts the
// bar once the pointer moved), waiting until it shows darkened or the GUI limit passes.
inline Seen DragAndLook(HWND captureWindow, POINT grip, SIZE delta, const RECT& newBar)
{
    Seen seen;
    const testsupport::RgbImage before = testsupport::CaptureScreen(newBar);
    if (!testsupport::MovePointerTo(grip))
        return seen;
    testsupport::HoldLeftButtonWhile(captureWindow, [&] {
        testsupport::MovePointerTo({grip.x + delta.cx / 2, grip.y + delta.cy / 2});
        testsupport::MovePointerTo({grip.x + delta.cx, grip.y + delta.cy});
        testsupport::WaitFor(
            [&] {
                if (HWND window = FindFeedbackWindow())
                    ::GetWindowRect(window, &seen.window);
                seen.darkened = DarkenedShare(before, testsupport::CaptureScreen(newBar));
                return seen.darkened > 0.9 && ::EqualRect(&seen.window, &newBar);
            },
            testsupport::kGuiTimeoutMs);
    });
    return seen;
}

inline std::string Text(const RECT& rect)
{
    std::ostringstream text;
    text << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << ")";
    return text.str();
}

} // namespace trackerfeedback
