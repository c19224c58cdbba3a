/*
 * Draws a one-pixel, two-coloured frame along a window's outer edge. When the top non-client band
 * is at least two pixels tall, a second frame in the window colour is drawn just inside it.
 * XTPOfficeBorderColor picks the frame colour from the global paint theme number. FrameRect paints
 * each edge as an opaque text-out with no text and restores the background colour afterwards.
 */
#include "toolkit/foundation/XTPOfficeBorder.h"

#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/foundation/XTPPaintManagerLink.h"

namespace {

// Paint-theme kinds with a frame of their own colour; the others are sunken 3-D frames or the
// common flat colour.
constexpr int kThemeDefault = 0;
constexpr int kThemeOfficeXP = 1;
constexpr int kThemeOffice2003 = 2;
constexpr int kThemeNativeXP = 3;

// Toolkit colours of the flat frames.
constexpr int kOffice2003Frame = 54;
constexpr int kNativeXPFrame = 57;
constexpr int kFlatFrame = 52;

// The top and left edges stop one pixel short, and the right and bottom edges run full length, so
// the top-right and bottom-left corner pixels take bottomRight.
void FrameRect(HDC dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight)
{
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // A zero-sized or inverted rectangle draws nothing.
    if (width <= 0 || height <= 0)
        return;
    // ETO_OPAQUE with no characters fills the rectangle with the current background colour.
    auto fill = [dc](int x, int y, int cx, int cy, COLORREF colour) {
        const RECT part = {x, y, x + cx, y + cy};
        ::SetBkColor(dc, colour);
        ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &part, nullptr, 0, nullptr);
    };
    const COLORREF oldBack = ::GetBkColor(dc);
    fill(rect.left, rect.top, width - 1, 1, topLeft);
    fill(rect.left, rect.top, 1, height - 1, topLeft);
    fill(rect.right - 1, rect.top, 1, height, bottomRight);
    fill(rect.left, rect.bottom - 1, width, 1, bottomRight);
    ::SetBkColor(dc, oldBack);
}

} // namespace

// The default and Office XP themes differ by side (shadow top-left, highlight bottom-right). The
// others use one colour for both sides, and unknown numbers take the flat colour.
COLORREF XTPOfficeBorderColor(BOOL bTopLeft)
{
    switch (GetGlobalPaintThemeNumber()) {
    case kThemeDefault:
    case kThemeOfficeXP:
        return ManagerColour(bTopLeft ? COLOR_3DSHADOW : COLOR_3DHIGHLIGHT);
    case kThemeOffice2003:
        return ManagerColour(kOffice2003Frame);
    case kThemeNativeXP:
        return ManagerColour(kNativeXPFrame);
    default:
        return ManagerColour(kFlatFrame);
    }
}

void XTPDrawOfficeBorder(HWND window, HDC dc, COLORREF topLeft, COLORREF bottomRight)
{
    RECT windowRect = {};
    ::GetWindowRect(window, &windowRect);
    // Coordinates are relative to the window's top-left corner, so dc must have its origin there.
    RECT frame = {0, 0, windowRect.right - windowRect.left, windowRect.bottom - windowRect.top};
    FrameRect(dc, frame, topLeft, bottomRight);

    POINT clientOrigin = {0, 0};
    ::ClientToScreen(window, &clientOrigin);
    // This difference is the height of the top non-client band. For example, a window top of 100
    // and a client top of 102 give 2, so the inner frame fits without touching the client area.
    if (clientOrigin.y - windowRect.top >= 2) {
        ::InflateRect(&frame, -1, -1);
        const COLORREF window5 = ManagerColour(COLOR_WINDOW);
        FrameRect(dc, frame, window5, window5);
    }
}
