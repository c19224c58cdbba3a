#pragma once
// What a markup document shows, read through the markup engine's own element tree: the text of
// its runs, its hyperlinks with their Tags and texts, its bold spans and its images; and where a
// hyperlink, a text or an image was laid out in the host window, so that a test can click it or
// read its pixels. The rule tests parse the program's documents with a context of their own
// (ParsedMarkup); the window tests read the tree that a label shows.

#include "toolkit/markup/XTPMarkupContext.h"
#include "toolkit/markup/XTPMarkupFrameworkElement.h"
#include "toolkit/markup/XTPMarkupImage.h"
#include "toolkit/markup/XTPMarkupInline.h"
#include "toolkit/markup/XTPMarkupTextBlock.h"
#include "toolkit/markup/XTPMarkupUIElement.h"
#include "toolkit/markup/XTPMarkupValues.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace markuptree {

struct MarkupLink {
    std::wstring tag;     // empty when the Tag is missing or no string
    std::wstring text;    // the text of the runs inside the link
};

struct MarkupContent {
    std::wstring text;                       // every run in document order; a line break, and
                                             // the start of each text block after the first, "\n"
    std::vector<MarkupLink> links;           // in document order
    int boldSpans = 0;                       // Bold elements (FontWeight attributes do not count)
    std::vector<std::wstring> imageSources;  // in document order
};

inline std::wstring StringValue(const CXTPMarkupObject* object, CXTPMarkupDependencyProperty* property)
{
    const CXTPMarkupString* value = MarkupDynamicCast<CXTPMarkupString>(object->GetValue(property));
    return value && value->GetBuffer() ? std::wstring(value->GetBuffer()) : std::wstring();
}

// Calls visit for object and every logical descendant, parents first.
inline void WalkMarkup(CXTPMarkupObject* object, const std::function<void(CXTPMarkupObject*)>& visit)
{
    if (!object)
        return;
    visit(object);
    for (int i = 0; i < object->GetLogicalChildrenCount(); ++i)
        WalkMarkup(object->GetLogicalChild(i), visit);
}

// The hyperlink that object lies in (or is), or null.
inline CXTPMarkupHyperlink* EnclosingLink(CXTPMarkupObject* object)
{
    for (CXTPMarkupObject* walk = object; walk; walk = walk->GetLogicalParent())
        if (auto* link = MarkupDynamicCast<CXTPMarkupHyperlink>(walk))
            return link;
    return nullptr;
}

// The first hyperlink in document order, or null.
inline CXTPMarkupHyperlink* FirstLink(CXTPMarkupObject* root)
{
    CXTPMarkupHyperlink* found = nullptr;
    WalkMarkup(root, [&](CXTPMarkupObject* object) {
        if (!found)
            found = MarkupDynamicCast<CXTPMarkupHyperlink>(object);
    });
    return found;
}

inline MarkupContent ReadMarkup(CXTPMarkupObject* root)
{
    MarkupContent content;
    std::vector<CXTPMarkupHyperlink*> links;
    WalkMarkup(root, [&](CXTPMarkupObject* object) {
        if (MarkupDynamicCast<CXTPMarkupTextBlock>(object) && !content.text.empty()) {
            content.text += L'\n';
        } else if (auto* run = MarkupDynamicCast<CXTPMarkupRun>(object)) {
            const std::wstring text = run->GetText() ? run->GetText() : L"";
            content.text += text;
            if (CXTPMarkupHyperlink* link = EnclosingLink(run)) {
                for (size_t i = 0; i < links.size(); ++i)
                    if (links[i] == link)
                        content.links[i].text += text;
            }
        } else if (auto* link = MarkupDynamicCast<CXTPMarkupHyperlink>(object)) {
            links.push_back(link);
            content.links.push_back({StringValue(link, CXTPMarkupFrameworkElement::m_pTagProperty), L""});
        } else if (MarkupDynamicCast<CXTPMarkupBold>(object)) {
            ++content.boldSpans;
        } else if (auto* image = MarkupDynamicCast<CXTPMarkupImage>(object)) {
            content.imageSources.push_back(StringValue(image, CXTPMarkupImage::m_pSourceProperty));
        }
    });
    return content;
}

// A document parsed by a markup context of its own; both die with the object.
class ParsedMarkup {
public:
    explicit ParsedMarkup(const wchar_t* markup)
        : m_context(CreateMarkupContext(nullptr)), m_root(ParseMarkupText(m_context, markup))
    {
    }
    ParsedMarkup(const ParsedMarkup&) = delete;
    ParsedMarkup& operator=(const ParsedMarkup&) = delete;
    ~ParsedMarkup()
    {
        ReleaseMarkupElement(&m_root);
        ReleaseMarkupContext(&m_context);
    }

    CXTPMarkupUIElement* Root() const { return m_root; }
    MarkupContent Content() const { return ReadMarkup(m_root); }

private:
    CXTPMarkupContext* m_context;
    CXTPMarkupUIElement* m_root;
};

// Where the visual's own origin lies in the host window.
inline POINT HostOrigin(const CXTPMarkupVisual* visual)
{
    POINT origin{0, 0};
    for (const CXTPMarkupVisual* walk = visual; walk; walk = walk->GetVisualParent()) {
        origin.x += walk->GetVisualOffset().x;
        origin.y += walk->GetVisualOffset().y;
    }
    return origin;
}

// The host-window rectangle of the first laid-out piece of text for which accept holds (given the
// piece's inline and its text); none before the document was laid out or when no piece fits.
inline std::optional<RECT> FindPiece(CXTPMarkupObject* root,
                                     const std::function<bool(CXTPMarkupInline*, const std::wstring&)>& accept)
{
    std::optional<RECT> found;
    WalkMarkup(root, [&](CXTPMarkupObject* object) {
        auto* block = MarkupDynamicCast<CXTPMarkupTextBlock>(object);
        if (found || !block)
            return;
        const POINT origin = HostOrigin(block);
        for (const MARKUP_TEXT_LINE& line : block->GetLines()) {
            for (const MARKUP_TEXT_PIECE& piece : line.pieces) {
                std::wstring text;
                if (MarkupDynamicCast<CXTPMarkupRun>(piece.pInline) && piece.from != XTP_MARKUP_NO_POSITION &&
                    piece.to != XTP_MARKUP_NO_POSITION && piece.to > piece.from)
                    text.assign(reinterpret_cast<const wchar_t*>(piece.from), reinterpret_cast<const wchar_t*>(piece.to));
                if (found || piece.width <= 0 || !accept(piece.pInline, text))
                    continue;
                RECT rect = piece.GetRect();
                OffsetRect(&rect, origin.x, origin.y);
                found = rect;
            }
        }
    });
    return found;
}

// The first piece of the hyperlink whose Tag is tag.
inline std::optional<RECT> LinkPiece(CXTPMarkupObject* root, const std::wstring& tag)
{
    return FindPiece(root, [&](CXTPMarkupInline* piece, const std::wstring&) {
        CXTPMarkupHyperlink* link = EnclosingLink(piece);
        return link && StringValue(link, CXTPMarkupFrameworkElement::m_pTagProperty) == tag;
    });
}

// The first piece outside hyperlinks whose text holds needle.
inline std::optional<RECT> TextPiece(CXTPMarkupObject* root, const std::wstring& needle)
{
    return FindPiece(root, [&](CXTPMarkupInline* piece, const std::wstring& text) {
        return !EnclosingLink(piece) && text.find(needle) != std::wstring::npos;
    });
}

// The host-window rectangle of the first image element; none without one.
inline std::optional<RECT> ImageRect(CXTPMarkupObject* root)
{
    std::optional<RECT> found;
    WalkMarkup(root, [&](CXTPMarkupObject* object) {
        auto* image = MarkupDynamicCast<CXTPMarkupImage>(object);
        if (found || !image)
            return;
        const POINT origin = HostOrigin(image);
        found = RECT{origin.x, origin.y, origin.x + image->GetRenderSize().cx, origin.y + image->GetRenderSize().cy};
    });
    return found;
}

inline POINT Centre(const RECT& rect)
{
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

} // namespace markuptree
