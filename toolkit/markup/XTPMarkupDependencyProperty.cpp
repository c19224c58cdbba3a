#include "toolkit/markup/XTPMarkupDependencyProperty.h"

#include "toolkit/markup/XTPMarkupTypeRegistry.h"

#include <algorithm>
#include <cwchar>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

// The key of the name map: the property's name (static text) and the type it is found under.
// Names compare character by character, so "background" is not "Background".
struct CXTPMarkupFromNameKey {
    const wchar_t* name;
    const CXTPMarkupType* owner;
};

struct CXTPMarkupFromNameKeyHash {
    size_t operator()(const CXTPMarkupFromNameKey& key) const
    {
        return std::hash<std::wstring_view>{}(key.name) ^ (reinterpret_cast<size_t>(key.owner) >> 4);
    }
};

struct CXTPMarkupFromNameKeyEqual {
    bool operator()(const CXTPMarkupFromNameKey& a, const CXTPMarkupFromNameKey& b) const
    {
        return a.owner == b.owner && wcscmp(a.name, b.name) == 0;
    }
};

// Each entry holds one reference to its property. Made on first use, emptied at exit.
using CXTPMarkupPropertyFromNameMap = std::unordered_map<CXTPMarkupFromNameKey, CXTPMarkupDependencyProperty*,
                                                         CXTPMarkupFromNameKeyHash, CXTPMarkupFromNameKeyEqual>;
CXTPMarkupPropertyFromNameMap* g_pNameMap = nullptr;

// The next store slot; events take none.
int g_nNextPropertyIndex = 0;

CXTPMarkupPropertyFromNameMap& GetNameMap()
{
    if (!g_pNameMap)
        g_pNameMap = new CXTPMarkupPropertyFromNameMap();
    return *g_pNameMap;
}

// Enters the property (whose reference the map takes over) under the key, releasing an entry it
// replaces.
void EnterInNameMap(const wchar_t* name, const CXTPMarkupType* owner, CXTPMarkupDependencyProperty* property)
{
    CXTPMarkupDependencyProperty*& entry = GetNameMap()[CXTPMarkupFromNameKey{name, owner}];
    CXTPMarkupDependencyProperty* replaced = entry;
    entry = property;
    if (replaced)
        replaced->Release();
}

} // namespace

// ---- Metadata

CXTPMarkupPropertyMetadata::CXTPMarkupPropertyMetadata(CXTPMarkupObject* defaultValue, DWORD flags)
    : CXTPMarkupPropertyMetadata(defaultValue, nullptr, nullptr, flags)
{
}

CXTPMarkupPropertyMetadata::CXTPMarkupPropertyMetadata(CXTPMarkupObject* defaultValue, Converter converter,
                                                       DWORD flags)
    : CXTPMarkupPropertyMetadata(defaultValue, converter, nullptr, flags)
{
}

CXTPMarkupPropertyMetadata::CXTPMarkupPropertyMetadata(CXTPMarkupObject* defaultValue, ChangedCallback callback,
                                                       DWORD flags)
    : CXTPMarkupPropertyMetadata(defaultValue, nullptr, callback, flags)
{
}

CXTPMarkupPropertyMetadata::CXTPMarkupPropertyMetadata(CXTPMarkupObject* defaultValue, Converter converter,
                                                       ChangedCallback callback, DWORD flags)
    : m_pDefaultValue(defaultValue), m_pConverter(converter), m_pPropertyChanged(callback), m_dwFlags(flags)
{
}

CXTPMarkupPropertyMetadata::~CXTPMarkupPropertyMetadata()
{
    MarkupRelease(m_pDefaultValue);
}

// ---- Properties

IMPLEMENT_MARKUPCLASS(nullptr, CXTPMarkupDependencyProperty, CXTPMarkupObject, nullptr, nullptr)

CXTPMarkupDependencyProperty::~CXTPMarkupDependencyProperty()
{
    delete m_pMetadata;
}

CXTPMarkupDependencyProperty* CXTPMarkupDependencyProperty::Register(
    CXTPMarkupDependencyProperty* record, const wchar_t* name, CXTPMarkupType* propertyType,
    CXTPMarkupType* ownerType, CXTPMarkupPropertyMetadata* metadata, BOOL attached)
{
    record->m_lpszName = name;
    record->m_pPropertyType = propertyType;
    record->m_pOwnerType = ownerType;
    record->m_bAttached = attached;
    record->m_pMetadata = metadata;
    if (!record->IsEvent())
        record->m_nIndex = g_nNextPropertyIndex++;
    EnterInNameMap(name, ownerType, record);
    return record;
}

CXTPMarkupDependencyProperty* CXTPMarkupDependencyProperty::RegisterProperty(
    const wchar_t* name, CXTPMarkupType* propertyType, CXTPMarkupType* ownerType,
    CXTPMarkupPropertyMetadata* metadata)
{
    return Register(new CXTPMarkupDependencyProperty(), name, propertyType, ownerType, metadata, FALSE);
}

CXTPMarkupDependencyProperty* CXTPMarkupDependencyProperty::RegisterAttached(
    const wchar_t* name, CXTPMarkupType* propertyType, CXTPMarkupType* ownerType,
    CXTPMarkupPropertyMetadata* metadata)
{
    return Register(new CXTPMarkupDependencyProperty(), name, propertyType, ownerType, metadata, TRUE);
}

CXTPMarkupDependencyProperty* CXTPMarkupDependencyProperty::AddOwner(CXTPMarkupType* ownerType)
{
    AddRef();
    EnterInNameMap(m_lpszName, ownerType, this);
    return this;
}

CXTPMarkupDependencyProperty* CXTPMarkupDependencyProperty::FindProperty(const CXTPMarkupType* type,
                                                                         const wchar_t* name)
{
    if (!name || !g_pNameMap)
        return nullptr;
    if (name[0] == L'x' && name[1] == L':')
        name += 2;
    for (const CXTPMarkupType* walk = type; walk; walk = walk->GetBaseType()) {
        auto found = g_pNameMap->find(CXTPMarkupFromNameKey{name, walk});
        if (found != g_pNameMap->end())
            return found->second;
    }
    return nullptr;
}

int CXTPMarkupDependencyProperty::GetPropertyCount()
{
    return g_nNextPropertyIndex;
}

std::vector<MarkupPropertyName> GetMarkupPropertyNames()
{
    std::vector<MarkupPropertyName> names;
    if (!g_pNameMap)
        return names;
    names.reserve(g_pNameMap->size());
    for (const auto& entry : *g_pNameMap)
        names.push_back({entry.first.name, entry.first.owner, entry.second});
    std::sort(names.begin(), names.end(), [](const MarkupPropertyName& a, const MarkupPropertyName& b) {
        const int owner = wcscmp(a.owner ? a.owner->GetTypeName() : L"", b.owner ? b.owner->GetTypeName() : L"");
        return owner != 0 ? owner < 0 : wcscmp(a.name, b.name) < 0;
    });
    return names;
}

void ReleaseMarkupPropertyMap()
{
    CXTPMarkupPropertyFromNameMap* map = g_pNameMap;
    g_pNameMap = nullptr;
    if (map) {
        for (auto& entry : *map)
            entry.second->Release();
        delete map;
    }
    g_nNextPropertyIndex = 0;
}

// ---- Property stores

CXTPMarkupProperties::CXTPMarkupProperties(CXTPMarkupObject* owner)
    : m_values(static_cast<size_t>(CXTPMarkupDependencyProperty::GetPropertyCount()), nullptr), m_pOwner(owner)
{
}

CXTPMarkupProperties::~CXTPMarkupProperties()
{
    for (CXTPMarkupObject*& slot : m_values) {
        CXTPMarkupObject* value = std::exchange(slot, nullptr);
        if (!value)
            continue;
        // A value that still names the dying owner must not keep pointing at it; a shared value
        // (true, an enumeration) stored since under another object keeps that parent.
        if (m_pOwner && value->GetLogicalParent() == m_pOwner)
            value->SetLogicalParent(nullptr);
        value->Release();
    }
}

void CXTPMarkupProperties::Drop(CXTPMarkupObject* value)
{
    // A replaced value loses its parent, whichever object it names now.
    if (m_pOwner)
        value->SetLogicalParent(nullptr);
    value->Release();
}

CXTPMarkupObject* CXTPMarkupProperties::Get(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_values[static_cast<size_t>(index)];
}

void CXTPMarkupProperties::Set(int index, CXTPMarkupObject* value)
{
    if (index < 0 || index >= GetCount()) {
        // An event, an unregistered record or a property registered after this store was made
        // has no slot here.
        MarkupRelease(value);
        return;
    }
    const size_t slot = static_cast<size_t>(index);
    // The old value goes before the new one comes: when both are the same object, it must end up
    // with this store's owner as its parent.
    if (CXTPMarkupObject* old = std::exchange(m_values[slot], nullptr))
        Drop(old);
    if (value) {
        if (CXTPMarkupObject* displaced = std::exchange(m_values[slot], value))
            Drop(displaced); // stored meanwhile by whatever the drop set off
        if (m_pOwner)
            value->SetLogicalParent(m_pOwner);
    }
}

void CXTPMarkupProperties::Copy(const CXTPMarkupProperties* other)
{
    if (!other || other == this)
        return;
    if (other->GetCount() > GetCount())
        m_values.resize(other->m_values.size(), nullptr);
    for (size_t i = 0; i < other->m_values.size(); ++i) {
        CXTPMarkupObject* value = other->m_values[i];
        if (!value)
            continue;
        value->AddRef();
        if (CXTPMarkupObject* old = std::exchange(m_values[i], value))
            Drop(old);
    }
}
