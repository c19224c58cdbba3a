#pragma once
// Icons of one colour for the ribbon's drawing tests.

#include <windows.h>

#include <vector>

// A 16 x 16 icon of one colour with an all-opaque mask; with alpha, its left half is opaque and
// its right half clear.
inline HICON MakeRibbonTestIcon(COLORREF colour, bool alpha)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 16;
    info.bmiHeader.biHeight = 16;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = ::GetDC(nullptr);
    HBITMAP colourBitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    auto* pixels = static_cast<DWORD*>(bits);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Without alpha every alpha byte is 0 and the mask decides; with alpha (premultiplied)
            // the clear half carries no colour.
            const DWORD rgb = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
            pixels[y * 16 + x] = !alpha ? rgb : x < 8 ? 0xFF000000u | rgb : 0u;
        }
    const WORD maskBits[16] = {};
    HBITMAP mask = ::CreateBitmap(16, 16, 1, 1, maskBits);
    ICONINFO iconInfo{};
    iconInfo.fIcon = TRUE;
    iconInfo.hbmColor = colourBitmap;
    iconInfo.hbmMask = mask;
    HICON icon = ::CreateIconIndirect(&iconInfo);
    ::DeleteObject(colourBitmap);
    ::DeleteObject(mask);
    return icon;
}

// An opaque square icon of one colour.
inline HICON SolidIcon(int side, COLORREF color)
{
    HDC screen = ::GetDC(nullptr);
    HBITMAP colour = ::CreateCompatibleBitmap(screen, side, side);
    HDC dc = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(dc, colour);
    HBRUSH brush = ::CreateSolidBrush(color);
    const RECT all = {0, 0, side, side};
    ::FillRect(dc, &all, brush);
    ::DeleteObject(brush);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    std::vector<BYTE> maskBits(static_cast<size_t>(side) * side / 8, 0x00);
    HBITMAP mask = ::CreateBitmap(side, side, 1, 1, maskBits.data());
    ICONINFO info = {TRUE, 0, 0, mask, colour};
    HICON icon = ::CreateIconIndirect(&info);
    ::DeleteObject(mask);
    ::DeleteObject(colour);
    return icon;
}
