/*
 * Implements setters, triggers, resource dictionaries, resource lookup up the logical tree, and
 * styles. Setters and triggers store "Property" and "Value" as ordinary property values, and
 * triggers share the setter's two properties, so one resolver serves both. A dictionary keeps
 * entries in insertion order plus a multimap from its own key hash to entry position, and it
 * confirms each candidate with IsEqual. A style resolves each setter as it arrives, checks BasedOn
 * depth and trigger setters when those are set, and on Seal flattens its chain into one value
 * table, base first.
 */
#include "toolkit/markup/XTPMarkupStyle.h"

#include "toolkit/markup/XTPMarkupBrush.h"
#include "toolkit/markup/XTPMarkupBuilder.h"
#include "toolkit/markup/XTPMarkupGrid.h"
#include "toolkit/markup/XTPMarkupInputElement.h"
#include "toolkit/markup/XTPMarkupThickness.h"
#include "toolkit/markup/XTPMarkupTypeRegistry.h"
#include "toolkit/markup/XTPMarkupValues.h"

#include <functional>
#include <string>

IMPLEMENT_MARKUPCLASS(L"Setter", CXTPMarkupSetter, CXTPMarkupObject, &CreateMarkupObject<CXTPMarkupSetter>,
                      &CXTPMarkupSetter::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(nullptr, CXTPMarkupSetterColection, CXTPMarkupCollection,
                      &CreateMarkupObject<CXTPMarkupSetterColection>, nullptr)
IMPLEMENT_MARKUPCLASS(L"Trigger", CXTPMarkupTrigger, CXTPMarkupObject, &CreateMarkupObject<CXTPMarkupTrigger>,
                      &CXTPMarkupTrigger::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(nullptr, CXTPMarkupTriggerCollection, CXTPMarkupCollection,
                      &CreateMarkupObject<CXTPMarkupTriggerCollection>, nullptr)
IMPLEMENT_MARKUPCLASS(nullptr, CXTPMarkupActiveTriggerCollection, CXTPMarkupTriggerCollection,
                      &CreateMarkupObject<CXTPMarkupActiveTriggerCollection>, nullptr)
IMPLEMENT_MARKUPCLASS(nullptr, CXTPMarkupResourceDictionary, CXTPMarkupObject,
                      &CreateMarkupObject<CXTPMarkupResourceDictionary>, nullptr)
IMPLEMENT_MARKUPCLASS(L"Style", CXTPMarkupStyle, CXTPMarkupObject, &CreateMarkupObject<CXTPMarkupStyle>,
                      &CXTPMarkupStyle::RegisterMarkupClass)

CXTPMarkupDependencyProperty* CXTPMarkupSetter::m_pPropertyProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupSetter::m_pValueProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupTrigger::m_pSettersProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupStyle::m_pResourcesProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupStyle::m_pTargetTypeProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupStyle::m_pBasedOnProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupStyle::m_pTriggersProperty = nullptr;

namespace {

// Shared by every case where a setter lacks a usable Property or Value.
const wchar_t kSetterIncomplete[] = L"Must specify both Property and Value for Setter.";

// "TargetType" written as a tag name: types cannot be made by name, so the value type's own
// conversion has no object to ask.
CXTPMarkupObject* ConvertTargetType(CXTPMarkupBuilder*, CXTPMarkupObject* value)
{
    const CXTPMarkupString* text = MarkupDynamicCast<CXTPMarkupString>(value);
    // Null when the text is not a string or names no registered type.
    CXTPMarkupType* type = text ? FindMarkupType(text->GetBuffer()) : nullptr;
    // The converted value is returned with its own reference, so the found type gets one more.
    if (type)
        type->AddRef();
    return type;
}

} // namespace

// ---- Setters and triggers

void CXTPMarkupSetter::RegisterMarkupClass()
{
    // Both are typed as plain objects, so any text or value is accepted here. ResolveSetter later
    // replaces the name with a real property.
    m_pPropertyProperty =
        CXTPMarkupDependencyProperty::RegisterProperty(L"Property", CXTPMarkupObject::MarkupType(), MarkupType());
    m_pValueProperty =
        CXTPMarkupDependencyProperty::RegisterProperty(L"Value", CXTPMarkupObject::MarkupType(), MarkupType());
}

CXTPMarkupSetter::CXTPMarkupSetter(CXTPMarkupDependencyProperty* property, CXTPMarkupObject* value)
{
    // Registers the class's properties first, since the static property pointers used below stay
    // null until registration.
    CXTPMarkupType::RegisterProperties(MarkupType());
    // The setter stores the property and so holds a reference of its own. The value is taken over
    // as it is.
    if (property)
        property->AddRef();
    SetValue(m_pPropertyProperty, property);
    SetValue(m_pValueProperty, value);
}

CXTPMarkupDependencyProperty* CXTPMarkupSetter::GetSetterProperty() const
{
    // Null while "Property" is still the written name.
    return MarkupDynamicCast<CXTPMarkupDependencyProperty>(GetValue(m_pPropertyProperty));
}

CXTPMarkupSetterColection::CXTPMarkupSetterColection() : CXTPMarkupCollection(CXTPMarkupSetter::MarkupType()) {}

void CXTPMarkupTrigger::RegisterMarkupClass()
{
    // Setter's properties must exist before AddOwner can give them to Trigger. After that a
    // trigger reads and writes "Property" and "Value" exactly as a setter does.
    CXTPMarkupType::RegisterProperties(CXTPMarkupSetter::MarkupType());
    CXTPMarkupSetter::m_pPropertyProperty->AddOwner(MarkupType());
    CXTPMarkupSetter::m_pValueProperty->AddOwner(MarkupType());
    m_pSettersProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"Setters", CXTPMarkupSetterColection::MarkupType(), MarkupType());
}

CXTPMarkupTrigger::CXTPMarkupTrigger(CXTPMarkupDependencyProperty* property, CXTPMarkupObject* value)
{
    CXTPMarkupType::RegisterProperties(MarkupType());
    if (property)
        property->AddRef();
    SetValue(CXTPMarkupSetter::m_pPropertyProperty, property);
    SetValue(CXTPMarkupSetter::m_pValueProperty, value);
}

CXTPMarkupDependencyProperty* CXTPMarkupTrigger::GetTriggerProperty() const
{
    return MarkupDynamicCast<CXTPMarkupDependencyProperty>(GetValue(CXTPMarkupSetter::m_pPropertyProperty));
}

CXTPMarkupSetterColection* CXTPMarkupTrigger::GetSetters() const
{
    return MarkupDynamicCast<CXTPMarkupSetterColection>(GetValue(m_pSettersProperty));
}

void CXTPMarkupTrigger::AddSetter(CXTPMarkupSetter* setter)
{
    CXTPMarkupSetterColection* setters = GetSetters();
    // The collection is made on first use, and SetValue takes over its single reference.
    if (!setters) {
        setters = new CXTPMarkupSetterColection();
        SetValue(m_pSettersProperty, setters);
    }
    setters->Add(setter);
}

CXTPMarkupTriggerCollection::CXTPMarkupTriggerCollection() : CXTPMarkupCollection(CXTPMarkupTrigger::MarkupType())
{
}

// ---- Resource dictionaries

namespace {

constexpr unsigned long long kHashSeed = 0xCBF29CE484222325ull;

// FNV-1a over the value's eight bytes.
unsigned long long MixHash(unsigned long long hash, unsigned long long value)
{
    // Low byte first, eight bytes per value. An int cast to 64 bits sign-extends, so negative
    // numbers fill all eight bytes.
    for (int i = 0; i < 8; ++i) {
        hash ^= (value >> (8 * i)) & 0xFF;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// The dictionary's own hash of a key, which must agree with IsEqual: strings by their text, the
// classes that compare by value by their value, everything else by identity. (The objects' own
// GetHashKey hashes numbers by identity and strings by a sum that text is easily made to collide
// in; a document could then make every lookup a scan.)
size_t HashResourceKey(const CXTPMarkupObject* key)
{
    // The casts below take a non-const pointer, and the key is only read.
    CXTPMarkupObject* object = const_cast<CXTPMarkupObject*>(key);
    unsigned long long hash = 0;
    if (const CXTPMarkupString* text = MarkupDynamicCast<CXTPMarkupString>(object)) {
        hash = kHashSeed;
        const wchar_t* buffer = text->GetBuffer();
        // Bounded by GetLength, so every character counts, including any zero character inside the
        // text.
        for (int i = 0; i < text->GetLength(); ++i)
            hash = (hash ^ static_cast<unsigned long long>(buffer[i])) * 0x100000001B3ull;
    } else if (const CXTPMarkupInt* integer = MarkupDynamicCast<CXTPMarkupInt>(object)) {
        hash = MixHash(kHashSeed, static_cast<unsigned long long>(static_cast<int>(*integer)));
    } else if (const CXTPMarkupEnum* enumerated = MarkupDynamicCast<CXTPMarkupEnum>(object)) {
        hash = MixHash(kHashSeed, static_cast<unsigned long long>(static_cast<int>(*enumerated)));
    } else if (const CXTPMarkupBool* flag = MarkupDynamicCast<CXTPMarkupBool>(object)) {
        // Any true value hashes as 1, matching a value comparison of two flags.
        hash = MixHash(kHashSeed, static_cast<BOOL>(*flag) ? 1 : 0);
    } else if (const CXTPMarkupDouble* number = MarkupDynamicCast<CXTPMarkupDouble>(object)) {
        hash = MixHash(kHashSeed, std::hash<double>()(static_cast<double>(*number)));
    } else if (const CXTPMarkupColor* color = MarkupDynamicCast<CXTPMarkupColor>(object)) {
        hash = MixHash(kHashSeed, color->GetValue());
    } else if (const CXTPMarkupSolidColorBrush* brush = MarkupDynamicCast<CXTPMarkupSolidColorBrush>(object)) {
        hash = MixHash(kHashSeed, brush->GetColor());
    } else if (const CXTPMarkupThickness* thickness = MarkupDynamicCast<CXTPMarkupThickness>(object)) {
        hash = MixHash(kHashSeed, static_cast<unsigned long long>(thickness->GetLeft()));
        hash = MixHash(hash, static_cast<unsigned long long>(thickness->GetTop()));
        hash = MixHash(hash, static_cast<unsigned long long>(thickness->GetRight()));
        hash = MixHash(hash, static_cast<unsigned long long>(thickness->GetBottom()));
    } else if (const CXTPMarkupGridLength* length = MarkupDynamicCast<CXTPMarkupGridLength>(object)) {
        hash = MixHash(MixHash(kHashSeed, std::hash<double>()(length->GetValue())),
                       static_cast<unsigned long long>(length->GetUnit()));
    } else {
        // Any other class hashes by its address, in line with comparison by identity.
        hash = MixHash(kHashSeed, reinterpret_cast<UINT_PTR>(key));
    }
    // Folds the upper half into the lower one, so a 32-bit size_t still depends on all 64 bits.
    return static_cast<size_t>(hash ^ (hash >> 32));
}

} // namespace

CXTPMarkupResourceDictionary::~CXTPMarkupResourceDictionary()
{
    // Last added first: a resource can hold only those before it (a style its BasedOn, an element
    // its Tag), so each one dies here while what it holds is still held by this dictionary, and a
    // long chain of them never frees itself one level deeper at a time.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        // Both key and value had one reference taken by Add.
        it->first->Release();
        it->second->Release();
    }
}

CXTPMarkupObject* CXTPMarkupResourceDictionary::Lookup(const CXTPMarkupObject* key) const
{
    if (!key)
        return nullptr;
    // Several keys can share a hash, so each candidate entry is confirmed with IsEqual.
    const auto range = m_index.equal_range(HashResourceKey(key));
    for (auto it = range.first; it != range.second; ++it) {
        const auto& entry = m_entries[it->second];
        if (entry.first->IsEqual(key))
            return entry.second;
    }
    return nullptr;
}

BOOL CXTPMarkupResourceDictionary::Add(CXTPMarkupObject* key, CXTPMarkupObject* value)
{
    // Rejected input releases the value, since Add takes it over. The key is left untouched. For a
    // duplicate key the first entry stays.
    if (!key || !value || Lookup(key)) {
        MarkupRelease(value);
        return FALSE;
    }
    // The value is held, not adopted: a resource is shared by whoever looks it up.
    key->AddRef();
    // The index is recorded before emplace_back, so it is the position the new entry gets.
    m_index.emplace(HashResourceKey(key), m_entries.size());
    m_entries.emplace_back(key, value);
    return TRUE;
}

void CXTPMarkupResourceDictionary::SetContentObject(CXTPMarkupBuilder*, CXTPMarkupObject* content)
{
    if (!content)
        return;
    // The qualified call reads only the object's own "Key", through the base implementation,
    // whatever a derived class overrides.
    CXTPMarkupObject* key = content->CXTPMarkupObject::GetLocalValue(CXTPMarkupObject::m_pKeyProperty);
    if (!key) {
        // A style without a Key is stored under its target type, so elements of that type can find
        // it by type.
        if (CXTPMarkupStyle* style = MarkupDynamicCast<CXTPMarkupStyle>(content))
            key = style->GetTargetType();
    }
    // On an error the content stays with the caller (the builder), which releases it.
    if (!key)
        CXTPMarkupBuilder::ThrowBuilderException(
            L"Objects added to Dictionary must have Key attribute or some other type of associated Key");
    // Duplicates throw here, before Add, so Add's silent release never disposes of content the
    // builder still owns.
    if (Lookup(key))
        CXTPMarkupBuilder::ThrowBuilderException(L"Dictionary key is already used. Key attributes must be unique.");
    // Add takes another reference to the key and takes over the content.
    Add(key, content);
}

CXTPMarkupResourceDictionary* MarkupGetOwnResources(CXTPMarkupObject* object)
{
    if (!object)
        return nullptr;
    if (CXTPMarkupResourceDictionary* dictionary = MarkupDynamicCast<CXTPMarkupResourceDictionary>(object))
        return dictionary;
    // Before Style registers, the Resources property does not exist, so no object can carry one.
    if (!CXTPMarkupStyle::m_pResourcesProperty)
        return nullptr;
    // The element's own dictionary only: a style's values are not resources of the element.
    return MarkupDynamicCast<CXTPMarkupResourceDictionary>(
        object->CXTPMarkupObject::GetLocalValue(CXTPMarkupStyle::m_pResourcesProperty));
}

namespace {

// One step of a lookup: the object's own resources, then its style's; stop is set after a style.
CXTPMarkupObject* FindResourceIn(CXTPMarkupObject* walk, const CXTPMarkupObject* key, bool* stop)
{
    if (CXTPMarkupResourceDictionary* own = MarkupGetOwnResources(walk)) {
        if (CXTPMarkupObject* found = own->Lookup(key))
            return found;
    }
    if (CXTPMarkupInputElement* element = MarkupDynamicCast<CXTPMarkupInputElement>(walk)) {
        CXTPMarkupStyle* style = MarkupDynamicCast<CXTPMarkupStyle>(element->GetStyle());
        // A style's resources are searched after the element's own.
        if (CXTPMarkupResourceDictionary* resources = style ? style->GetResources() : nullptr) {
            if (CXTPMarkupObject* found = resources->Lookup(key))
                return found;
        }
    }
    *stop = walk->IsKindOf(CXTPMarkupStyle::MarkupType());
    return nullptr;
}

} // namespace

CXTPMarkupObject* MarkupFindResource(CXTPMarkupObject* object, const CXTPMarkupObject* key)
{
    if (!object || !key)
        return nullptr;
    // A dictionary passed directly is searched alone, with no walk up the tree.
    if (CXTPMarkupResourceDictionary* dictionary = MarkupDynamicCast<CXTPMarkupResourceDictionary>(object))
        return dictionary->Lookup(key);
    bool stop = false;
    // Each step climbs to the logical parent until a match, the root, or a style.
    for (CXTPMarkupObject* walk = object; walk && !stop; walk = walk->GetLogicalParent()) {
        if (CXTPMarkupObject* found = FindResourceIn(walk, key, &stop))
            return found;
    }
    return nullptr;
}

// ---- Styles

void CXTPMarkupStyle::RegisterMarkupClass()
{
    CXTPMarkupType* owner = MarkupType();
    // Registering Trigger also registers Setter, whose properties Trigger adopts, before Style's
    // own properties are made.
    CXTPMarkupType::RegisterProperties(CXTPMarkupTrigger::MarkupType());
    m_pResourcesProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"Resources", CXTPMarkupResourceDictionary::MarkupType(), owner);
    m_pTargetTypeProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"TargetType", CXTPMarkupType::MarkupType(), owner, new CXTPMarkupPropertyMetadata(nullptr, &ConvertTargetType));
    // BasedOn is typed as Style itself, so its value must be another style.
    m_pBasedOnProperty = CXTPMarkupDependencyProperty::RegisterProperty(L"BasedOn", owner, owner);
    m_pTriggersProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"Triggers", CXTPMarkupTriggerCollection::MarkupType(), owner);
}

CXTPMarkupStyle::CXTPMarkupStyle() : m_pSetters(new CXTPMarkupSetterColection())
{
    // The setters' logical parent is this style, so walks up the tree from them reach it.
    m_pSetters->SetLogicalParent(this);
}

CXTPMarkupStyle::~CXTPMarkupStyle()
{
    // The parent link is cleared first, so the collection never points at a destroyed style while
    // someone else still holds it.
    m_pSetters->SetLogicalParent(nullptr);
    m_pSetters->Release();
    MarkupRelease(m_pSealedValues);
}

CXTPMarkupStyle* CXTPMarkupStyle::GetBasedOn() const
{
    return MarkupDynamicCast<CXTPMarkupStyle>(GetValue(m_pBasedOnProperty));
}

CXTPMarkupTriggerCollection* CXTPMarkupStyle::GetTriggers() const
{
    return MarkupDynamicCast<CXTPMarkupTriggerCollection>(GetValue(m_pTriggersProperty));
}

CXTPMarkupType* CXTPMarkupStyle::GetTargetType() const
{
    return MarkupDynamicCast<CXTPMarkupType>(GetValue(m_pTargetTypeProperty));
}

CXTPMarkupResourceDictionary* CXTPMarkupStyle::GetResources() const
{
    return MarkupDynamicCast<CXTPMarkupResourceDictionary>(GetValue(m_pResourcesProperty));
}

void CXTPMarkupStyle::ResolveSetter(CXTPMarkupBuilder* builder, CXTPMarkupObject* setter) const
{
    // Takes a plain object, so triggers, which share these properties, go through the same steps.
    CXTPMarkupObject* name = setter->GetLocalValue(CXTPMarkupSetter::m_pPropertyProperty);
    if (!name)
        CXTPMarkupBuilder::ThrowBuilderException(kSetterIncomplete);
    CXTPMarkupDependencyProperty* property = MarkupDynamicCast<CXTPMarkupDependencyProperty>(name);
    if (!property) {
        const CXTPMarkupString* text = MarkupDynamicCast<CXTPMarkupString>(name);
        if (!text)
            CXTPMarkupBuilder::ThrowBuilderException(kSetterIncomplete);
        // Example: "Owner.Name" looks up the type "Owner" and then its property "Name". A plain
        // "Name" needs TargetType, and without it the name cannot resolve and the call throws.
        const std::wstring written = text->GetBuffer();
        const size_t dot = written.find(L'.');
        if (dot != std::wstring::npos) {
            const CXTPMarkupType* owner = FindMarkupType(written.substr(0, dot).c_str());
            if (owner)
                property = CXTPMarkupDependencyProperty::FindProperty(owner, written.c_str() + dot + 1);
        } else if (const CXTPMarkupType* target = GetTargetType()) {
            property = CXTPMarkupDependencyProperty::FindProperty(target, written.c_str());
        }
        if (!property)
            CXTPMarkupBuilder::ThrowBuilderException(L"Cannot find the Style Property '%ls'", written.c_str());
        // The property replaces the name, so a setter resolved once reads as resolved from then
        // on.
        property->AddRef();
        setter->SetValue(CXTPMarkupSetter::m_pPropertyProperty, property);
    }
    CXTPMarkupObject* value = setter->GetLocalValue(CXTPMarkupSetter::m_pValueProperty);
    if (!value)
        CXTPMarkupBuilder::ThrowBuilderException(kSetterIncomplete);
    // The value is converted only when it is not already of the property's type and a builder is
    // present. Without a builder it stays as written.
    if (!value->IsKindOf(property->GetPropertyType()) && builder)
        setter->SetValue(CXTPMarkupSetter::m_pValueProperty, builder->ConvertValue(property, value));
}

void CXTPMarkupStyle::AddSetter(CXTPMarkupBuilder* builder, CXTPMarkupSetter* setter)
{
    // Resolved first: a setter that fails stays with the caller.
    ResolveSetter(builder, setter);
    // The collection takes over the caller's reference only after resolving succeeded.
    m_pSetters->Add(setter);
}

void CXTPMarkupStyle::SetContentObject(CXTPMarkupBuilder* builder, CXTPMarkupObject* content)
{
    if (CXTPMarkupSetter* setter = MarkupDynamicCast<CXTPMarkupSetter>(content)) {
        AddSetter(builder, setter);
        return;
    }
    // Other content gets the base class's handling.
    CXTPMarkupObject::SetContentObject(builder, content);
}

void CXTPMarkupStyle::SetPropertyObject(CXTPMarkupBuilder* builder, CXTPMarkupDependencyProperty* property,
                                        CXTPMarkupObject* value)
{
    if (property == m_pBasedOnProperty) {
        // Sealing, applying triggers and releasing follow the chain; a document may make it only
        // as long as those are made for. The steps from this style: one per style of the base's
        // chain, counted no further than the limit.
        int depth = 0;
        // Example: value B based on C, and C has no base: B counts 1 and C counts 2, so depth is
        // 2. The loop ends once depth exceeds the limit, so a chain that loops also stops and
        // throws.
        for (CXTPMarkupStyle* walk = MarkupDynamicCast<CXTPMarkupStyle>(value); walk && depth <= maxBasedOnDepth;
             walk = walk->GetBasedOn())
            ++depth;
        if (depth > maxBasedOnDepth)
            CXTPMarkupBuilder::ThrowBuilderException(L"Styles are based on one another more than %d levels deep",
                                                     maxBasedOnDepth);
    }
    if (property == m_pTriggersProperty) {
        // Each trigger's own Property and Value and each of its setters resolve against
        // TargetType, so TargetType must also come before Triggers.
        if (CXTPMarkupTriggerCollection* triggers = MarkupDynamicCast<CXTPMarkupTriggerCollection>(value)) {
            for (int i = 0; i < triggers->GetCount(); ++i) {
                CXTPMarkupTrigger* trigger = triggers->GetTrigger(i);
                ResolveSetter(builder, trigger);
                if (CXTPMarkupSetterColection* setters = trigger->GetSetters()) {
                    for (int j = 0; j < setters->GetCount(); ++j)
                        ResolveSetter(builder, setters->GetSetter(j));
                }
            }
        }
    }
    // Stored only after the checks, so a throw leaves the old value in place.
    CXTPMarkupObject::SetPropertyObject(builder, property, value);
}

void CXTPMarkupStyle::Seal()
{
    // A call made while this style is being sealed returns at once, which ends a BasedOn loop.
    if (m_bSealed || m_bSealing)
        return;
    // The unsealed part of the BasedOn chain, this style first, sealed from its base end: a loop,
    // not recursion, so that no chain made in code can run the stack out.
    std::vector<CXTPMarkupStyle*> chain;
    // The walk stops at a sealed style or one being sealed, so a loop in the chain adds each style
    // once.
    for (CXTPMarkupStyle* walk = this; walk && !walk->m_bSealed && !walk->m_bSealing; walk = walk->GetBasedOn()) {
        walk->m_bSealing = TRUE;
        chain.push_back(walk);
    }
    // Reverse order seals the base end first, so each style copies a finished base table.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->SealOwnValues();
}

void CXTPMarkupStyle::SealOwnValues()
{
    if (!m_pSealedValues)
        m_pSealedValues = new CXTPMarkupProperties(nullptr);
    // A sealed style leaves the tree it was written in.
    SetLogicalParent(nullptr);
    // The base is sealed by now, or is this chain coming back to itself (its values so far).
    if (CXTPMarkupStyle* base = GetBasedOn())
        m_pSealedValues->Copy(base->m_pSealedValues);
    for (int i = 0; i < m_pSetters->GetCount(); ++i) {
        CXTPMarkupSetter* setter = m_pSetters->GetSetter(i);
        CXTPMarkupDependencyProperty* property = setter->GetSetterProperty();
        CXTPMarkupObject* value = setter->GetSetterValue();
        // Incomplete setters are skipped instead of failing.
        if (!property || !value)
            continue;
        // The table takes its own reference; the setter keeps its reference too.
        value->AddRef();
        m_pSealedValues->Set(property->GetIndex(), value);
    }
    m_bSealed = TRUE;
    m_bSealing = FALSE;
}

CXTPMarkupObject* CXTPMarkupStyle::FindValue(CXTPMarkupDependencyProperty* property) const
{
    // Null before sealing, and for a null property.
    if (!m_bSealed || !m_pSealedValues || !property)
        return nullptr;
    return m_pSealedValues->Get(property->GetIndex());
}
