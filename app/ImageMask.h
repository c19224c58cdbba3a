#pragma once
// The program's bitmaps (resources/app/*.bmp) mark their transparent pixels in magenta: every
// image list made from them takes this as its mask colour.

#include <windows.h>

constexpr COLORREF kMaskColour = RGB(255, 0, 255);
