/*
 * Hosts a parsed markup root inside a static control. SetMarkupText swaps the root, OnWndMsg
 * offers each message to the markup context before the static's own handling, and OnPaint fills
 * the background before measuring, arranging and rendering the root into a buffered DC over the
 * client area. ClaimedHyperlinkTag serves Click handlers by filtering out non-hyperlink senders
 * and reading the link's Tag.
 */
#include "app/MarkupStatic.h"

#include "framework/window/Dc.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/markup/XTPMarkupDrawingContext.h"
#include "toolkit/markup/XTPMarkupInline.h"
#include "toolkit/markup/XTPMarkupUIElement.h"
#include "toolkit/markup/XTPMarkupValues.h"

std::optional<CString> ClaimedHyperlinkTag(CXTPMarkupObject* sender, CXTPMarkupRoutedEventArgs* args)
{
    // A sender that is not a hyperlink, such as a markup button, returns before args is touched,
    // so its event stays unhandled.
    if (!sender || !sender->IsKindOf(CXTPMarkupHyperlink::MarkupType()))
        return std::nullopt;
    if (args)
        args->SetHandled();
    const CXTPMarkupString* value =
        MarkupDynamicCast<CXTPMarkupString>(sender->GetValue(CXTPMarkupFrameworkElement::m_pTagProperty));
    if (!value)
        return std::nullopt;
    return CString(value->GetBuffer());
}

BEGIN_MESSAGE_MAP(CMarkupStatic, CStatic)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CMarkupStatic::~CMarkupStatic()
{
    MarkupRelease(m_pUIElement);
}

void CMarkupStatic::SetMarkupText(const wchar_t* markup)
{
    // The old root is released only after the new one is parsed. A null result leaves no root, and
    // OnPaint then stops after the background.
    CXTPMarkupUIElement* root = Parse(markup);
    MarkupRelease(m_pUIElement);
    m_pUIElement = root;
    if (m_hWnd)
        Invalidate(FALSE);
}

BOOL CMarkupStatic::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // the same object may be attached to another window of the template (a dialog shown again)
    m_hContextWnd = m_hWnd;
    if (HandleMessage(m_pUIElement, message, wParam, lParam, result))
        return TRUE;
    return CStatic::OnWndMsg(message, wParam, lParam, result);
}

void CMarkupStatic::OnPaint()
{
    CPaintDC paintDC(this);
    CXTPBufferDC dc(paintDC);
    CRect client;
    GetClientRect(&client);

    HBRUSH background = nullptr;
    // The parent is asked as it would be for a plain static, so the control takes the dialog's own
    // background brush. Without an answer, the button-face colour is used.
    if (CWnd* parent = GetParent())
        background = reinterpret_cast<HBRUSH>(parent->SendMessage(
            WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), reinterpret_cast<LPARAM>(m_hWnd)));
    if (background)
        ::FillRect(dc.GetSafeHdc(), &client, background);
    else
        dc.FillSolidRect(&client, GetColorManager()->GetColor(COLOR_BTNFACE));

    if (!m_pUIElement)
        return;
    CXTPMarkupDrawingContext drawing(this, dc.GetSafeHdc(), nullptr);
    // Layout is redone on every paint against the current client size, so a resized control lays
    // out again.
    m_pUIElement->Measure(&drawing, client.Width(), client.Height());
    m_pUIElement->Arrange(client);
    m_pUIElement->Render(&drawing);
}
