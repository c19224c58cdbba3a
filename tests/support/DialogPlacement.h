#pragma once
// Where the framework opens a modal dialog or a property sheet: centred on its owner (kept within
// the owner's monitor, which the tests' owners never leave). Tests of such windows check the place
// they opened at with CentredOn.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>

// Whether the window rectangle is centred on the owner's window, two pixels either way for the
// halves that do not divide evenly.
inline ::testing::AssertionResult CentredOn(const RECT& window, HWND owner)
{
    RECT around = {};
    if (!::GetWindowRect(owner, &around))
        return ::testing::AssertionFailure() << "the owner has no window";
    const long dx = (window.left + window.right) / 2 - (around.left + around.right) / 2;
    const long dy = (window.top + window.bottom) / 2 - (around.top + around.bottom) / 2;
    if (std::labs(dx) <= 2 && std::labs(dy) <= 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "opened at " << window.left << "," << window.top << " to " << window.right
                                         << "," << window.bottom << ", its middle " << dx << "," << dy
                                         << " off the middle of its owner at " << around.left << "," << around.top
                                         << " to " << around.right << "," << around.bottom;
}
