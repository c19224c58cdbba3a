#pragma once
// CMarkupStatic: a static control of a dialog template that shows a short markup document (a
// border with text, an image and hyperlinks) in place of plain text. Dialogs attach it to their
// template's control through data exchange, so it keeps that control's place, size and style; the
// template must give SS_NOTIFY, or a static lets the mouse through to its parent and no
// hyperlink is ever hovered or clicked.
//
// The control is its own markup host: every message is offered to the host first (hover, cursor,
// clicks), and what the host handles goes no further. A hyperlink click does nothing until the
// owner registers a Click handler with this control's host:
//     label.AddHandler(CXTPMarkupHyperlink::m_pClickEvent,
//                      CreateMarkupClassDelegate<COwner>(this, &COwner::OnHyperlinkClick));
// Text from outside the program must be escaped before it is pasted into a document.

#include "framework/window/Controls.h"
#include "framework/String.h"
#include "toolkit/markup/XTPMarkupContext.h"

#include <optional>

class CXTPMarkupObject;
class CXTPMarkupRoutedEventArgs;
class CXTPMarkupUIElement;

// The opening of every hyperlink Click handler of the program. Click is shared with the markup
// buttons, so a handler also hears button clicks: those are left alone (not handled, no answer).
// A hyperlink's click is marked handled and its "Tag" answered when that is a string, even an
// empty one; a link without a string Tag answers nothing.
std::optional<CString> ClaimedHyperlinkTag(CXTPMarkupObject* sender, CXTPMarkupRoutedEventArgs* args);

class CMarkupStatic : public CStatic, public CXTPMarkupContext {
public:
    CMarkupStatic() = default;
    // The host's part dies with the object: its elements must go first.
    ~CMarkupStatic() override;

    // Parses the document into a new root that replaces (and releases) the shown one, and
    // repaints without erasing. An empty text, or one that does not parse, shows only the
    // background.
    void SetMarkupText(const wchar_t* markup);
    // The shown document's root; null when there is none. Lent.
    CXTPMarkupUIElement* GetMarkupElement() const { return m_pUIElement; }

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnPaint();

private:
    CXTPMarkupUIElement* m_pUIElement = nullptr;    // one reference

    DECLARE_MESSAGE_MAP()
};
