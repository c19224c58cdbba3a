#pragma once
// The message bar as the paint manager sees it: a strip across the top of a frame with one framed
// message and a few buttons (the close button among them). The themes draw the strip and its
// buttons from these two records; the host that shows a message bar lays them out and keeps the
// hot and pressed states.

#include "framework/Rect.h"

// One button of a message bar. Command id 0xF060 (SC_CLOSE) is the close button, drawn with its
// own glyph.
class CXTPMessageBarButton {
public:
    CXTPMessageBarButton() = default;
    CXTPMessageBarButton(CRect rect, UINT id, BOOL hot = FALSE, BOOL pressed = FALSE)
        : m_rcButton(rect), m_bPressed(pressed), m_bHot(hot), m_nID(id)
    {
    }

    CRect m_rcButton{0, 0, 0, 0};
    BOOL m_bPressed = FALSE;
    BOOL m_bHot = FALSE;
    UINT m_nID = 0;
};

// The bar: its client area and, inside it, the rectangle that frames the message.
class CXTPMessageBar {
public:
    CXTPMessageBar() = default;
    CXTPMessageBar(CRect client, CRect message) : m_rcClient(client), m_rcMessage(message) {}

    CRect GetClientRect() const { return m_rcClient; }
    CRect GetMessageRect() const { return m_rcMessage; }

    CRect m_rcClient{0, 0, 0, 0};
    CRect m_rcMessage{0, 0, 0, 0};
};
