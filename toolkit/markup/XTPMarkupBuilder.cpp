/*
 * Builds a tree of markup objects from a parser's token stream and reports failures as a text with
 * a line and a position. Parse resets state, runs BuildTokens, which sends each token to
 * OnStartTag, OnEndTag, OnAttribute or the text buffer, then applies styles to the finished root.
 * Open elements live on m_stack with one reference each, and a value being handed to its parent is
 * parked in m_pPassing. Because of that, ReleaseAll can free everything after any exception.
 * Brace-prefixed attribute values go through ResolveMarkupExtension, which may recurse through
 * ResolveResource and reach the per-builder system-colour cache.
 */
#include "toolkit/markup/XTPMarkupBuilder.h"

#include "toolkit/markup/XTPMarkupBrush.h"
#include "toolkit/markup/XTPMarkupContext.h"
#include "toolkit/markup/XTPMarkupDependencyProperty.h"
#include "toolkit/markup/XTPMarkupInputElement.h"
#include "toolkit/markup/XTPMarkupParser.h"
#include "toolkit/markup/XTPMarkupStyle.h"
#include "toolkit/markup/XTPMarkupTypeRegistry.h"
#include "toolkit/markup/XTPMarkupUIElement.h"
#include "toolkit/markup/XTPMarkupValues.h"

#include <cstdarg>
#include <cwchar>
#include <new>

IMPLEMENT_DYNAMIC(CXTPMarkupBuilderException, CException)
IMPLEMENT_MARKUPCLASS(nullptr, CXTPMarkupColorKey, CXTPMarkupObject, nullptr, nullptr)
IMPLEMENT_MARKUPCLASS(nullptr, CXTPMarkupBrushKey, CXTPMarkupObject, nullptr, nullptr)
IMPLEMENT_MARKUPCLASS(nullptr, CXTPMarkupObjectProperty, CXTPMarkupObject, nullptr, nullptr)

namespace {

// Pairs a system colour name with the index that GetCachedSystemObject passes on to GetSysColor.
struct SystemColorName {
    const wchar_t* name;
    int index;
};

// In the order names are matched: a name that begins an entry selects the first such entry.
const SystemColorName kSystemColorNames[] = {
    {L"ActiveBorder", 10},         {L"ActiveCaption", 2},
    {L"ActiveCaptionText", 9},     {L"AppWorkspace", 12},
    {L"Control", 15},              {L"ControlDark", 16},
    {L"ControlDarkDark", 21},      {L"ControlLight", 22},
    {L"ControlLightLight", 20},    {L"ControlText", 18},
    {L"Desktop", 1},               {L"GradientActiveCaption", 27},
    {L"GradientInactiveCaption", 28}, {L"GrayText", 17},
    {L"Highlight", 13},            {L"HighlightText", 14},
    {L"HotTrack", 26},             {L"InactiveBorder", 11},
    {L"InactiveCaption", 3},       {L"InactiveCaptionText", 19},
    {L"Info", 24},                 {L"InfoText", 23},
    {L"Menu", 4},                  {L"MenuBar", 30},
    {L"MenuHighlight", 29},        {L"MenuText", 7},
    {L"ScrollBar", 0},             {L"Window", 5},
    {L"WindowFrame", 6},           {L"WindowText", 8},
};

// Shared by both memory-failure handlers in DescribeFailure, so a std::bad_alloc and a
// CMemoryException give the same text.
const wchar_t kOutOfMemory[] = L"Not enough memory to build the document";

// Compares only the prefix's length of text, so an empty prefix matches any text.
bool StartsWith(const wchar_t* text, const wchar_t* prefix)
{
    return wcsncmp(text, prefix, wcslen(prefix)) == 0;
}

// Releases a held object when the scope is left by an error.
class ScopedObject {
public:
    // Takes over the caller's reference, which is released however the scope is left, including by
    // a thrown build error.
    explicit ScopedObject(CXTPMarkupObject* object) : m_pObject(object) {}
    // Copying is deleted because two copies would release the same reference twice.
    ScopedObject(const ScopedObject&) = delete;
    ScopedObject& operator=(const ScopedObject&) = delete;
    ~ScopedObject() { MarkupRelease(m_pObject); }
    CXTPMarkupObject* Get() const { return m_pObject; }

private:
    CXTPMarkupObject* m_pObject;
};

} // namespace

// ---- The build error

CXTPMarkupBuilderException::CXTPMarkupBuilderException(const wchar_t* message)
    : m_strMessage(CString(message).Left(maxMessageLength))
{
}

// Copies at most bufferSize - 1 characters and always terminates the buffer. It returns false
// without writing when there is no buffer or no room even for the terminator.
bool CXTPMarkupBuilderException::GetErrorMessage(wchar_t* buffer, UINT bufferSize) const
{
    if (!buffer || bufferSize == 0)
        return false;
    wcsncpy(buffer, m_strMessage, bufferSize - 1);
    buffer[bufferSize - 1] = 0;
    return true;
}

// The message is formatted before the throw, and the exception holds only its first 255
// characters.
void CXTPMarkupBuilder::ThrowBuilderException(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    CString message;
    message.FormatV(format, args);
    va_end(args);
    throw CXTPMarkupBuilderException(message);
}

// ---- Property elements

CXTPMarkupObjectProperty::~CXTPMarkupObjectProperty()
{
    // Both slots are released. m_pBuildingValue is non-null only when an error escaped
    // SetContentObject while a value was still taking content.
    MarkupRelease(m_pValue);
    MarkupRelease(m_pBuildingValue);
}

// After this call HasContentObject reports false, and the element's destructor no longer releases
// the value.
CXTPMarkupObject* CXTPMarkupObjectProperty::DetachValue()
{
    CXTPMarkupObject* value = m_pValue;
    m_pValue = nullptr;
    return value;
}

// Content of the property's type, or any string, replaces the value outright. Other content is
// passed on to an existing value, or to a new one of the property's type. For example, two item
// children of a collection-typed property both land in the one collection made for the first.
void CXTPMarkupObjectProperty::SetContentObject(CXTPMarkupBuilder* builder, CXTPMarkupObject* content)
{
    if (!content || !m_pProperty)
        return;
    CXTPMarkupType* valueType = m_pProperty->GetPropertyType();
    if (content->IsKindOf(valueType) || MarkupDynamicCast<CXTPMarkupString>(content)) {
        MarkupRelease(m_pValue);
        m_pValue = content;
        return;
    }
    // A value already exists, so this content is added to it rather than replacing it.
    if (m_pValue) {
        m_pValue->SetContentObject(builder, content);
        return;
    }
    // A value is made through the builder when there is one, so that it is bound to the builder's
    // markup context.
    CXTPMarkupObject* value = builder ? builder->CreateObject(valueType) : valueType->CreateObject();
    if (!value)
        CXTPMarkupObject::SetContentObject(builder, content);
    // Held here while it takes the content, so that an error releases it with this element.
    m_pBuildingValue = value;
    value->SetContentObject(builder, content);
    m_pBuildingValue = nullptr;
    m_pValue = value;
}

// ---- Builder

CXTPMarkupBuilder::CXTPMarkupBuilder(CXTPMarkupContext* context) : m_pMarkupContext(context)
{
}

// Cached system objects outlive single builds. Each slot holds one reference, which is dropped
// only here.
CXTPMarkupBuilder::~CXTPMarkupBuilder()
{
    ReleaseAll();
    if (m_pSystemColors) {
        for (int i = 0; i < cacheKinds * systemColorCount; ++i)
            MarkupRelease(m_pSystemColors[i]);
        delete[] m_pSystemColors;
    }
}

// Open elements are released innermost first, then the finished root and any value caught
// mid-handover. The text buffer and pending space are reset so the next build starts clean.
void CXTPMarkupBuilder::ReleaseAll()
{
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
        (*it)->Release();
    m_stack.clear();
    MarkupRelease(m_pRoot);
    MarkupRelease(m_pPassing);
    m_text.clear();
    m_bPendingSpace = false;
}

CXTPMarkupObject* CXTPMarkupBuilder::CreateObject(CXTPMarkupType* type)
{
    if (!type)
        return nullptr;
    return m_pMarkupContext ? m_pMarkupContext->CreateObject(type) : type->CreateObject();
}

// Works with the caller's reference without consuming it. Each successful path returns a new
// object.
CXTPMarkupObject* CXTPMarkupBuilder::ConvertValue(CXTPMarkupDependencyProperty* property, CXTPMarkupObject* value)
{
    CXTPMarkupPropertyMetadata* metadata = property->GetMetadata();
    if (metadata && metadata->m_pConverter) {
        if (CXTPMarkupObject* converted = metadata->m_pConverter(this, value))
            return converted;
    }
    // ConvertFrom is asked of a temporary object of the value type: the conversion is the type's.
    CXTPMarkupType* valueType = property->GetPropertyType();
    // A null value type makes CreateObject return null, which skips straight to the conversion
    // error.
    if (CXTPMarkupObject* prototype = CreateObject(valueType)) {
        // A conversion may raise its own build error (bad path data): the prototype goes either way.
        CXTPMarkupObject* converted = nullptr;
        try {
            converted = prototype->ConvertFrom(this, value);
        } catch (...) {
            prototype->Release();
            throw;
        }
        prototype->Release();
        if (converted)
            return converted;
    }
    // valueType is always assigned before this point, and the empty name stands in only when the
    // property has no value type.
    ThrowBuilderException(L"Cannot convert string in attribute '%ls' to object of type '%ls'", property->GetName(),
                          valueType ? valueType->GetTypeName() : L"");
}

// Every failure leaves null plus a text in m_strLastError. On success the caller receives the
// root's single reference.
CXTPMarkupUIElement* CXTPMarkupBuilder::Parse(CXTPMarkupParser* parser)
{
    m_strLastError.Empty();
    ReleaseAll();
    if (!parser || !parser->FirstTag()) {
        m_strLastError = L"Data at the root level is invalid";
        return nullptr;
    }
    // A document is untrusted text: whatever else it makes the build run out of (memory, most of
    // all) ends the build like an error in the document, and never reaches the caller as an
    // exception.
    CString failure;
    try {
        BuildTokens(parser);
    } catch (const CXTPMarkupBuilderException& e) {
        failure = e.GetMessage();
    } catch (...) {
        failure = DescribeFailure();
    }
    if (!failure.IsEmpty()) {
        // Released before the message is made, so that a build that ran out of memory gives back
        // what it held first.
        ReleaseAll();
        m_strLastError.Format(L"%ls. Line %i, position %i", static_cast<const wchar_t*>(failure),
                              parser->GetLine() + 1, parser->GetPosition() + 1);
        return nullptr;
    }
    // The root is detached first so that ReleaseAll clears the rest of the build state without
    // freeing it.
    CXTPMarkupObject* root = m_pRoot;
    m_pRoot = nullptr;
    ReleaseAll();
    CXTPMarkupUIElement* element = MarkupDynamicCast<CXTPMarkupUIElement>(root);
    if (!element) {
        m_strLastError = L"Root element have to be 'CXTPMarkupUIElement' type";
        MarkupRelease(root);
        return nullptr;
    }
    try {
        ApplyStyles(element);
    } catch (...) {
        element->Release();
        m_strLastError = DescribeFailure();
        return nullptr;
    }
    return element;
}

// Must run inside a catch handler, because the bare throw rethrows the exception currently being
// handled. Outside one, the program would terminate.
CString CXTPMarkupBuilder::DescribeFailure()
{
    // Called from a catch-all handler: rethrown here to tell the kinds apart.
    try {
        throw;
    } catch (const CXTPMarkupBuilderException& e) {
        return e.GetMessage();
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    } catch (const CMemoryException&) {
        return kOutOfMemory;
    } catch (...) {
        return L"The document cannot be built";
    }
}

// Recurses once per level of the logical tree, so its depth is bounded by maxNestingDepth.
void CXTPMarkupBuilder::ApplyStyles(CXTPMarkupObject* object)
{
    // Each element finds its implicit style by looking through its own logical ancestors.
    const int count = object->GetLogicalChildrenCount();
    for (int i = 0; i < count; ++i) {
        if (CXTPMarkupObject* child = object->GetLogicalChild(i))
            ApplyStyles(child);
    }
    if (CXTPMarkupInputElement* element = MarkupDynamicCast<CXTPMarkupInputElement>(object))
        element->OnApplyStyle();
}

// Runs until end of file. Every other exit is a thrown build error, which Parse turns into the
// error text.
void CXTPMarkupBuilder::BuildTokens(CXTPMarkupParser* parser)
{
    for (;;) {
        const int token = parser->NextToken();
        switch (token) {
        case CXTPMarkupParser::tokenEof:
            if (!m_stack.empty()) {
                const wchar_t* tag = m_stack.back()->GetTagName();
                // Only the innermost unclosed element is named in the message, even when several
                // are still open.
                ThrowBuilderException(L"Unexpected end of file has occurred. The following elements are not closed: '%ls'",
                                      tag ? tag : L"");
            }
            if (!m_pRoot)
                ThrowBuilderException(L"Root element is missing");
            return;
        case CXTPMarkupParser::tokenStartTag:
            OnStartTag(parser->GetTagName());
            break;
        case CXTPMarkupParser::tokenEndTag:
            OnEndTag(parser->GetTagName());
            break;
        case CXTPMarkupParser::tokenAttribute:
            OnAttribute(parser->GetAttributeName(), parser->GetValue());
            break;
        case CXTPMarkupParser::tokenText:
            // Text outside any element, before the root or after it, is an error.
            if (m_stack.empty())
                ThrowBuilderException(L"Data at the root level is invalid");
            // Whitespace is collapsed to one space, and only when it separates something. With
            // "<T>  a  b</T>", the leading space is dropped because nothing precedes it, and the
            // space between "a" and "b" becomes one.
            if (m_bPendingSpace && (!m_text.empty() || m_stack.back()->HasContentObject()))
                m_text += L' ';
            m_bPendingSpace = false;
            m_text.append(parser->GetValue(), parser->GetValueLength());
            break;
        case CXTPMarkupParser::tokenSpace:
            m_bPendingSpace = true;
            break;
        case CXTPMarkupParser::tokenError:
            ThrowBuilderException(L"%ls", parser->GetValue());
        default:
            // Comments, character-data sections and processing instructions carry nothing here.
            break;
        }
    }
}

// allowPendingSpace is true before a child's start tag and false at an end tag. So "a <B/>" keeps
// "a " but "a </T>" flushes just "a".
void CXTPMarkupBuilder::FlushText(CXTPMarkupObject* target, bool allowPendingSpace)
{
    const bool pendingSpace = allowPendingSpace && m_bPendingSpace;
    CXTPMarkupString* content = nullptr;
    if (!m_text.empty()) {
        if (pendingSpace)
            m_text += L' ';
        content = CreateMarkupString(m_text.c_str(), static_cast<int>(m_text.size()));
    } else if (pendingSpace && target && target->HasContentObject() && target->AllowWhiteSpaceContent()) {
        content = CreateMarkupString(L" ");
    }
    m_text.clear();
    m_bPendingSpace = false;
    if (!content)
        return;
    // Text with no open element has nowhere to go and is discarded.
    if (!target) {
        content->Release();
        return;
    }
    // The target takes the string's reference. Until it returns, m_pPassing holds it so that an
    // error releases it.
    m_pPassing = content;
    target->SetContentObject(this, content);
    m_pPassing = nullptr;
}

void CXTPMarkupBuilder::OnStartTag(const wchar_t* name)
{
    // An empty stack with a finished root means a second top-level element has started.
    if (m_stack.empty() && m_pRoot)
        ThrowBuilderException(L"There are multiple root elements");
    if (static_cast<int>(m_stack.size()) >= maxNestingDepth)
        ThrowBuilderException(L"Elements are nested more than %d levels deep", maxNestingDepth);
    // Text before the tag goes to the parent first, so content keeps document order.
    FlushText(m_stack.empty() ? nullptr : m_stack.back(), true);

    CXTPMarkupObject* object = nullptr;
    // "Owner.Property" names a property element. The owner type is the text before the first dot
    // and the property is the rest, so "Border.Background" looks up Background on Border.
    if (const wchar_t* dot = wcschr(name, L'.')) {
        // A property element: never the root.
        const std::wstring ownerTag(name, dot - name);
        CXTPMarkupType* owner = FindMarkupType(ownerTag.c_str());
        CXTPMarkupDependencyProperty* property =
            owner ? CXTPMarkupDependencyProperty::FindProperty(owner, dot + 1) : nullptr;
        // A property element at the root gets the same message as an unknown tag.
        if (!property || m_stack.empty())
            ThrowBuilderException(L"The tag '%ls' does not exist in XML namespace", name);
        object = new CXTPMarkupObjectProperty(property);
    } else {
        CXTPMarkupType* type = FindMarkupType(name);
        object = type ? CreateObject(type) : nullptr;
        if (!object)
            ThrowBuilderException(L"The tag '%ls' does not exist in XML namespace", name);
    }
    // The tag name is kept so that the end tag and the end-of-file message can name the element.
    object->SetTagName(name);
    m_stack.push_back(object);
}

// The end tag must match the open element exactly, with case counting, because of wcscmp.
void CXTPMarkupBuilder::OnEndTag(const wchar_t* name)
{
    if (m_stack.empty())
        ThrowBuilderException(L"Unexpected end tag");
    // The element stays on the stack until its text is in, so that an error releases it there.
    CXTPMarkupObject* element = m_stack.back();
    const wchar_t* startTag = element->GetTagName() ? element->GetTagName() : L"";
    if (wcscmp(startTag, name) != 0)
        ThrowBuilderException(L"The '%ls' start tag does not match the end tag of '%ls'", startTag, name);
    FlushText(element, false);
    m_stack.pop_back();
    // Once popped, the stack no longer owns the element. m_pPassing carries its reference until
    // the parent takes it.
    m_pPassing = element;

    if (CXTPMarkupObjectProperty* propertyElement = MarkupDynamicCast<CXTPMarkupObjectProperty>(element)) {
        CXTPMarkupDependencyProperty* property = propertyElement->GetProperty();
        // An empty property element, such as "<Border.Background></Border.Background>", is an
        // error.
        if (!propertyElement->HasContentObject())
            ThrowBuilderException(L"'%ls' property does not have a value", property->GetName());
        CXTPMarkupObject* value = propertyElement->DetachValue();
        propertyElement->Release();
        m_pPassing = value;
        // A property element is never the root, so an element is still open.
        m_stack.back()->SetPropertyObject(this, property, value);
        m_pPassing = nullptr;
        return;
    }
    // Popping the last open element completes the document, and it becomes the root.
    if (m_stack.empty()) {
        m_pRoot = element;
        m_pPassing = nullptr;
        return;
    }
    // The parent takes the element's reference as content.
    m_stack.back()->SetContentObject(this, element);
    m_pPassing = nullptr;
}

void CXTPMarkupBuilder::OnAttribute(const wchar_t* name, const wchar_t* text)
{
    // Any attribute beginning with "xmlns", including prefixed forms such as "xmlns:x", is
    // skipped, along with anything it would set.
    if (wcsncmp(name, L"xmlns", 5) == 0)
        return;
    if (m_stack.empty())
        return;
    CXTPMarkupObject* target = m_stack.back();
    CXTPMarkupDependencyProperty* property = nullptr;
    // A dotted attribute name looks the property up on the named owner type. An undotted one looks
    // it up on the element's own type.
    if (const wchar_t* dot = wcschr(name, L'.')) {
        const std::wstring ownerTag(name, dot - name);
        if (CXTPMarkupType* owner = FindMarkupType(ownerTag.c_str()))
            property = CXTPMarkupDependencyProperty::FindProperty(owner, dot + 1);
    } else {
        property = CXTPMarkupDependencyProperty::FindProperty(target->GetType(), name);
    }
    if (!property)
        ThrowBuilderException(L"The property '%ls' does not exist in XML namespace", name);

    CXTPMarkupObject* value = nullptr;
    // "{}" escapes a literal that begins with a brace. The value "{}{Text}" becomes the string
    // "{Text}" and is never taken as an extension.
    if (text[0] == L'{' && text[1] == L'}')
        value = CreateMarkupString(text + 2);
    else if (text[0] == L'{')
        value = ResolveMarkupExtension(text + 1, 1);
    else
        value = CreateMarkupString(text);
    m_pPassing = value;
    target->SetPropertyObject(this, property, value);
    m_pPassing = nullptr;
}

// text starts after the opening brace. For "{StaticResource {x:Static
// SystemColors.WindowBrushKey}}", the outer call sees a body of "StaticResource {x:Static
// SystemColors.WindowBrushKey}". It then recurses at depth 2 for the inner x:Static, which yields
// a brush key for "Window".
CXTPMarkupObject* CXTPMarkupBuilder::ResolveMarkupExtension(const wchar_t* text, int depth)
{
    const size_t length = wcslen(text);
    if (length == 0 || text[length - 1] != L'}')
        ThrowBuilderException(L"Markup extension expressions must end with '}'");
    // Each level recurses and copies the rest of the attribute: a nesting no real key needs is
    // refused before it costs the stack or the square of the attribute's length.
    if (depth > maxExtensionNesting)
        ThrowBuilderException(L"Markup extensions are nested more than %d levels deep", maxExtensionNesting);
    // body is text without its final closing brace. Inner braces stay in it for the nested call to
    // check.
    const std::wstring body(text, length - 1);
    // The argument is used exactly as written: trailing spaces stay part of it.
    if (StartsWith(body.c_str(), L"x:Static ")) {
        // Skips the 9 characters of "x:Static ". The offsets 15, 16 and 7 below are the lengths of
        // their prefixes in the same way.
        const wchar_t* argument = body.c_str() + 9;
        CXTPMarkupObject* member = ResolveSystemColorsMember(argument);
        if (!member)
            ThrowBuilderException(L"Cannot find the static member  '%ls'", argument);
        return member;
    }
    if (StartsWith(body.c_str(), L"StaticResource "))
        return ResolveResource(body.c_str() + 15, depth);
    if (StartsWith(body.c_str(), L"DynamicResource "))
        return ResolveResource(body.c_str() + 16, depth);
    if (StartsWith(body.c_str(), L"x:Type ")) {
        const wchar_t* argument = body.c_str() + 7;
        CXTPMarkupType* type = FindMarkupType(argument);
        if (!type)
            ThrowBuilderException(L"Cannot find type '%ls'", argument);
        // The returned type carries a reference for the caller like every other result of this
        // method.
        type->AddRef();
        return type;
    }
    ThrowBuilderException(L"The tag '%ls' does not exist in XML namespace", body.c_str());
}

// Returns a new reference. It looks first in the open elements' dictionaries and then falls back
// to a system colour or brush when the key is one of the key objects.
CXTPMarkupObject* CXTPMarkupBuilder::ResolveResource(const wchar_t* argument, int depth)
{
    const wchar_t* text = argument;
    // Only leading blanks, carriage returns and line feeds are skipped. Trailing spaces stay part
    // of the key's name.
    while (*text == L' ' || *text == L'\r' || *text == L'\n')
        ++text;
    CXTPMarkupObject* keyObject = nullptr;
    if (text[0] == L'{' && text[1] == L'}')
        keyObject = CreateMarkupString(text + 2);
    else if (text[0] == L'{')
        keyObject = ResolveMarkupExtension(text + 1, depth + 1);
    else
        keyObject = CreateMarkupString(text);
    ScopedObject key(keyObject);

    if (CXTPMarkupObject* found = FindResource(key.Get())) {
        // The dictionary keeps its own reference, so the caller gets an added one.
        found->AddRef();
        return found;
    }
    if (const CXTPMarkupColorKey* colorKey = MarkupDynamicCast<CXTPMarkupColorKey>(key.Get()))
        return GetSystemColorObject(colorKey->GetIndex());
    if (const CXTPMarkupBrushKey* brushKey = MarkupDynamicCast<CXTPMarkupBrushKey>(key.Get()))
        return GetSystemBrushObject(brushKey->GetIndex());
    // The message quotes the argument as written, leading blanks included.
    ThrowBuilderException(L"Cannot find resource named '%ls'. Resource names are case sensitive", argument);
}

// Returns a borrowed pointer owned by the dictionary, or null when no open element's dictionary
// has the key.
CXTPMarkupObject* CXTPMarkupBuilder::FindResource(CXTPMarkupObject* key)
{
    // The open elements, innermost first, each with the dictionary it holds so far; an open
    // property element offers its value's (a dictionary being filled answers from what it has).
    for (auto walk = m_stack.rbegin(); walk != m_stack.rend(); ++walk) {
        CXTPMarkupObject* open = *walk;
        if (CXTPMarkupObjectProperty* property = MarkupDynamicCast<CXTPMarkupObjectProperty>(open))
            open = property->GetValue();
        if (CXTPMarkupResourceDictionary* resources = MarkupGetOwnResources(open)) {
            if (CXTPMarkupObject* found = resources->Lookup(key))
                return found;
        }
    }
    return nullptr;
}

// ---- System colours

CXTPMarkupObject* CXTPMarkupBuilder::GetCachedSystemObject(CacheKind kind, int index)
{
    // An index outside 0..30 yields null for every kind.
    if (index < 0 || index >= systemColorCount)
        return nullptr;
    if (!m_pSystemColors) {
        m_pSystemColors = new CXTPMarkupObject*[cacheKinds * systemColorCount];
        for (int i = 0; i < cacheKinds * systemColorCount; ++i)
            m_pSystemColors[i] = nullptr;
    }
    // Slots are grouped by kind. For example, cacheColor (1) with index 5 uses slot 1 × 31 + 5 =
    // 36.
    CXTPMarkupObject*& slot = m_pSystemColors[static_cast<int>(kind) * systemColorCount + index];
    if (!slot) {
        // The colour current at the first use in this build; a later document reads it afresh.
        switch (kind) {
        case cacheBrush:
            slot = new CXTPMarkupSolidColorBrush(GetSysColor(index));
            break;
        case cacheColor:
            slot = CXTPMarkupColor::FromRgb(GetSysColor(index));
            break;
        case cacheBrushKey:
            slot = new CXTPMarkupBrushKey(index);
            break;
        default:
            slot = new CXTPMarkupColorKey(index);
            break;
        }
    }
    // The slot keeps its own reference, and each caller gets one more.
    slot->AddRef();
    return slot;
}

CXTPMarkupObject* CXTPMarkupBuilder::GetSystemColorObject(int index)
{
    return GetCachedSystemObject(cacheColor, index);
}

CXTPMarkupObject* CXTPMarkupBuilder::GetSystemBrushObject(int index)
{
    return GetCachedSystemObject(cacheBrush, index);
}

// Works only when the member name carries one of the four suffixes after "SystemColors.".
// "SystemColors.WindowTextBrush" ends in "Brush", leaving "WindowText", which selects index 8 as a
// brush.
CXTPMarkupObject* CXTPMarkupBuilder::ResolveSystemColorsMember(const wchar_t* argument)
{
    static const wchar_t prefix[] = L"SystemColors.";
    // 13 is the length of "SystemColors.".
    const size_t prefixLength = 13;
    if (!argument || wcslen(argument) < 20 || wcsncmp(argument, prefix, prefixLength) != 0)
        return nullptr;
    const wchar_t* member = argument + prefixLength;
    const size_t memberLength = wcslen(member);

    struct Suffix {
        const wchar_t* text;
        CacheKind kind;
    };
    static const Suffix suffixes[] = {
        {L"Color", cacheColor}, {L"Brush", cacheBrush}, {L"ColorKey", cacheColorKey}, {L"BrushKey", cacheBrushKey}};
    // Suffixes are tried in table order. A member such as "WindowColorKey" fails "Color" and
    // "Brush" because it ends in "orKey", then matches "ColorKey".
    for (const Suffix& suffix : suffixes) {
        const size_t suffixLength = wcslen(suffix.text);
        if (memberLength < suffixLength || wcscmp(member + memberLength - suffixLength, suffix.text) != 0)
            continue;
        const size_t nameLength = memberLength - suffixLength;
        // Only the given name's length is compared: a beginning selects the first entry it begins,
        // and an empty name ("SystemColors.ColorKey") the first entry of all.
        for (const SystemColorName& entry : kSystemColorNames) {
            // A partial name picks the first entry it begins in table order. "Control" selects
            // Control (15) rather than ControlDark, and "ControlD" selects ControlDark.
            if (wcslen(entry.name) >= nameLength && wcsncmp(entry.name, member, nameLength) == 0)
                return GetCachedSystemObject(suffix.kind, entry.index);
        }
        return nullptr;
    }
    return nullptr;
}
