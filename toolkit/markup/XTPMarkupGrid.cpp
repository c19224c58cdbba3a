/*
 * Lays out child elements in rows and columns. It turns length strings into Auto, star or pixel
 * grid lengths, registers the limits of column and row definitions and the attached Column, Row
 * and span properties of children, and then sizes and places the children. Measuring runs
 * ValidateDefinitions, ResetDefinitions and ValidateCells, which build m_arrColumns, m_arrRows and
 * a cell cache that links children into four groups by whether their spanned definitions hold star
 * or auto lengths. The groups are measured in an order, with star resolution between them.
 * Arranging reuses those lists and the cache: SetFinalSize hands out the final length and each
 * child gets the rectangle of its cells. The per-definition fields m_nMinSize, m_dMeasureSize and
 * m_dWorkSize are scratch state shared by these passes, and m_dWorkSize means something different
 * in each step.
 */
#include "toolkit/markup/XTPMarkupGrid.h"

#include "toolkit/markup/XTPMarkupBuilder.h"
#include "toolkit/markup/XTPMarkupConverters.h"
#include "toolkit/markup/XTPMarkupValues.h"

#include <algorithm>
#include <cwctype>

// The last argument names the static routine that registers a type's dependency properties; the
// two definition classes and the grid pass theirs, and the remaining types pass nullptr.
IMPLEMENT_MARKUPCLASS(nullptr, CXTPMarkupGridLength, CXTPMarkupObject, &CreateMarkupObject<CXTPMarkupGridLength>,
                      nullptr)
IMPLEMENT_MARKUPCLASS(L"DefinitionBase", CXTPMarkupDefinitionBase, CXTPMarkupObject,
                      &CreateMarkupObject<CXTPMarkupDefinitionBase>, nullptr)
IMPLEMENT_MARKUPCLASS(L"ColumnDefinition", CXTPMarkupColumnDefinition, CXTPMarkupDefinitionBase,
                      &CreateMarkupObject<CXTPMarkupColumnDefinition>, &CXTPMarkupColumnDefinition::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(L"RowDefinition", CXTPMarkupRowDefinition, CXTPMarkupDefinitionBase,
                      &CreateMarkupObject<CXTPMarkupRowDefinition>, &CXTPMarkupRowDefinition::RegisterMarkupClass)
IMPLEMENT_MARKUPCLASS(nullptr, CXTPMarkupDefinitionCollection, CXTPMarkupCollection,
                      &CreateMarkupObject<CXTPMarkupDefinitionCollection>, nullptr)
IMPLEMENT_MARKUPCLASS(nullptr, CXTPMarkupColumnDefinitionCollection, CXTPMarkupDefinitionCollection,
                      &CreateMarkupObject<CXTPMarkupColumnDefinitionCollection>, nullptr)
IMPLEMENT_MARKUPCLASS(nullptr, CXTPMarkupRowDefinitionCollection, CXTPMarkupDefinitionCollection,
                      &CreateMarkupObject<CXTPMarkupRowDefinitionCollection>, nullptr)
IMPLEMENT_MARKUPCLASS(L"Grid", CXTPMarkupGrid, CXTPMarkupPanel, &CreateMarkupObject<CXTPMarkupGrid>,
                      &CXTPMarkupGrid::RegisterMarkupClass)

CXTPMarkupDependencyProperty* CXTPMarkupColumnDefinition::m_pWidthProperty = nullptr;
// These property pointers are static, so every column or row definition shares them; they stay
// null until the class registration routines below have run.
CXTPMarkupDependencyProperty* CXTPMarkupColumnDefinition::m_pMinWidthProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupColumnDefinition::m_pMaxWidthProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupRowDefinition::m_pHeightProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupRowDefinition::m_pMinHeightProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupRowDefinition::m_pMaxHeightProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupGrid::m_pColumnDefinitionsProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupGrid::m_pRowDefinitionsProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupGrid::m_pColumnProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupGrid::m_pRowProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupGrid::m_pColumnSpanProperty = nullptr;
CXTPMarkupDependencyProperty* CXTPMarkupGrid::m_pRowSpanProperty = nullptr;

namespace {

// Used as "no limit" for sizes and maximums; Truncate also clamps any double beyond it down to
// this value.
constexpr int kUnbounded = 0x7FFFFFFF;
// Ends the singly linked cell lists that run through CELLCACHE::nNext; no child index can reach
// this value.
constexpr int kEndOfGroup = 0x7FFFFFFF;
// Above this available length stars cannot share anything sensible and size as Auto.
constexpr int kStarAsAutoLimit = 32000;

// Returns fallback both when the property is unset and when its value is not a CXTPMarkupInt.
int ReadInt(const CXTPMarkupObject* object, CXTPMarkupDependencyProperty* property, int fallback)
{
    const CXTPMarkupInt* value = MarkupDynamicCast<CXTPMarkupInt>(object->GetValue(property));
    return value ? static_cast<int>(*value) : fallback;
}

// Such a cell spans auto definitions but no star ones on that axis, so it is measured with an
// unbounded length there and its content decides the size.
bool IsAutoWithoutStar(int types)
{
    return (types & CXTPMarkupDefinitionBase::layoutAuto) && !(types & CXTPMarkupDefinitionBase::layoutStar);
}

// A worked-out size as a length. Star sizes come from document numbers (a star of 1e308 over one
// of 1e-308 gives an infinity, 0 over 0 a NaN): no such value may reach the conversion to int.
int Truncate(double value)
{
    // Only NaN compares unequal to itself; it becomes 0. An infinity falls into the clamps below,
    // e.g. +inf gives kUnbounded.
    if (!(value == value))
        return 0;
    if (value >= kUnbounded)
        return kUnbounded;
    if (value <= -kUnbounded)
        return -kUnbounded;
    return static_cast<int>(value);
}

} // namespace

// ---- Length

BOOL CXTPMarkupGridLength::IsEqual(const CXTPMarkupObject* other) const
{
    // The cast drops const only so the type test can run. Both the number and the unit must match,
    // so "2*" and "2" are not equal.
    const CXTPMarkupGridLength* length = MarkupDynamicCast<CXTPMarkupGridLength>(const_cast<CXTPMarkupObject*>(other));
    return length && length->m_dValue == m_dValue && length->m_nUnit == m_nUnit;
}

// Parsing examples: "auto" in any case gives an Auto length with value 1, "*" gives one star,
// "2.5*" gives 2.5 stars, and "40" gives 40 pixels. Anything that is not a string, an empty
// string, or text that fails to parse gives nullptr.
CXTPMarkupObject* CXTPMarkupGridLength::ConvertFrom(CXTPMarkupBuilder*, CXTPMarkupObject* object) const
{
    const CXTPMarkupString* text = MarkupDynamicCast<CXTPMarkupString>(object);
    if (!text || text->GetLength() == 0)
        return nullptr;
    const wchar_t* buffer = text->GetBuffer();
    const int length = text->GetLength();
    if (length == 4 && _wcsicmp(buffer, L"Auto") == 0)
        return new CXTPMarkupGridLength(1, unitAuto);
    // The check for an empty string above keeps this index inside the buffer.
    if (buffer[length - 1] == L'*') {
        if (length == 1)
            return new CXTPMarkupGridLength(1, unitStar);
        const wchar_t* cursor = buffer;
        double value = 0;
        // Parses the number up to the trailing '*'; if that fails, nullptr is returned, as for a
        // bad pixel number.
        if (!ParseMarkupNumber(cursor, value, L'*', TRUE))
            return nullptr;
        return new CXTPMarkupGridLength(value, unitStar);
    }
    const wchar_t* cursor = buffer;
    double value = 0;
    if (!ParseMarkupNumber(cursor, value, 0, TRUE))
        return nullptr;
    return new CXTPMarkupGridLength(value, unitPixel);
}

// ---- Definitions

namespace {

// A change of a definition's length or limits: the grid that owns its collection measures again.
void OnDefinitionPropertyChanged(CXTPMarkupObject* object, CXTPMarkupPropertyChangedEventArgs*)
{
    // Two hops are needed: a definition's logical parent is its collection, and the collection's
    // logical parent is the grid, as set by the grid's constructor and SetDefinitions.
    CXTPMarkupObject* collection = object->GetLogicalParent();
    CXTPMarkupObject* owner = collection ? collection->GetLogicalParent() : nullptr;
    if (CXTPMarkupGrid* grid = MarkupDynamicCast<CXTPMarkupGrid>(owner))
        grid->InvalidateMeasure();
}

// Fills properties in the order length, minimum, maximum, so the caller must pass room for three.
// The length defaults to one star, while the limits have no default and are read through ReadInt
// fallbacks. A change to any of the three re-measures the owning grid.
void RegisterDefinitionProperties(CXTPMarkupType* owner, const wchar_t* length, const wchar_t* minimum,
                                  const wchar_t* maximum, CXTPMarkupDependencyProperty** properties)
{
    using Metadata = CXTPMarkupPropertyMetadata;
    properties[0] = CXTPMarkupDependencyProperty::RegisterProperty(
        length, CXTPMarkupGridLength::MarkupType(), owner,
        new Metadata(new CXTPMarkupGridLength(1, CXTPMarkupGridLength::unitStar), &OnDefinitionPropertyChanged));
    properties[1] = CXTPMarkupDependencyProperty::RegisterProperty(
        minimum, CXTPMarkupInt::MarkupType(), owner, new Metadata(nullptr, &OnDefinitionPropertyChanged));
    properties[2] = CXTPMarkupDependencyProperty::RegisterProperty(
        maximum, CXTPMarkupInt::MarkupType(), owner, new Metadata(nullptr, &OnDefinitionPropertyChanged));
}

} // namespace

void CXTPMarkupColumnDefinition::RegisterMarkupClass()
{
    // Both definition classes register through the same helper, so only the property names differ
    // between columns and rows.
    CXTPMarkupDependencyProperty* properties[3];
    RegisterDefinitionProperties(MarkupType(), L"Width", L"MinWidth", L"MaxWidth", properties);
    m_pWidthProperty = properties[0];
    m_pMinWidthProperty = properties[1];
    m_pMaxWidthProperty = properties[2];
}

void CXTPMarkupRowDefinition::RegisterMarkupClass()
{
    CXTPMarkupDependencyProperty* properties[3];
    RegisterDefinitionProperties(MarkupType(), L"Height", L"MinHeight", L"MaxHeight", properties);
    m_pHeightProperty = properties[0];
    m_pMinHeightProperty = properties[1];
    m_pMaxHeightProperty = properties[2];
}

void CXTPMarkupColumnDefinition::SetWidth(CXTPMarkupGridLength* width)
{
    SetValue(m_pWidthProperty, width);
}

void CXTPMarkupColumnDefinition::SetMinWidth(int width)
{
    SetValue(m_pMinWidthProperty, new CXTPMarkupInt(width));
}

void CXTPMarkupColumnDefinition::SetMaxWidth(int width)
{
    SetValue(m_pMaxWidthProperty, new CXTPMarkupInt(width));
}

void CXTPMarkupRowDefinition::SetHeight(CXTPMarkupGridLength* height)
{
    SetValue(m_pHeightProperty, height);
}

void CXTPMarkupRowDefinition::SetMinHeight(int height)
{
    SetValue(m_pMinHeightProperty, new CXTPMarkupInt(height));
}

void CXTPMarkupRowDefinition::SetMaxHeight(int height)
{
    SetValue(m_pMaxHeightProperty, new CXTPMarkupInt(height));
}

// m_bIsColumn picks the column or the row set of static properties, which lets the shared base
// code read lengths and limits without knowing its subclass.
CXTPMarkupDependencyProperty* CXTPMarkupDefinitionBase::LengthProperty() const
{
    return m_bIsColumn ? CXTPMarkupColumnDefinition::m_pWidthProperty : CXTPMarkupRowDefinition::m_pHeightProperty;
}

CXTPMarkupDependencyProperty* CXTPMarkupDefinitionBase::MinProperty() const
{
    return m_bIsColumn ? CXTPMarkupColumnDefinition::m_pMinWidthProperty
                       : CXTPMarkupRowDefinition::m_pMinHeightProperty;
}

CXTPMarkupDependencyProperty* CXTPMarkupDefinitionBase::MaxProperty() const
{
    return m_bIsColumn ? CXTPMarkupColumnDefinition::m_pMaxWidthProperty
                       : CXTPMarkupRowDefinition::m_pMaxHeightProperty;
}

// Prefers a value set on this definition; otherwise it falls back to the registered default, which
// is one star. Callers treat a nullptr result as one star as well.
const CXTPMarkupGridLength* CXTPMarkupDefinitionBase::GetUserLength() const
{
    if (const CXTPMarkupGridLength* length = MarkupDynamicCast<CXTPMarkupGridLength>(GetValue(LengthProperty())))
        return length;
    const CXTPMarkupDependencyProperty* property = LengthProperty();
    if (property && property->GetMetadata())
        return MarkupDynamicCast<CXTPMarkupGridLength>(property->GetMetadata()->m_pDefaultValue);
    return nullptr;
}

int CXTPMarkupDefinitionBase::GetUserMinValue() const
{
    // A minimum is held to 0 .. what a window can be: the grid adds its columns' minimums up and
    // offers them to the cells.
    return std::clamp(ReadInt(this, MinProperty(), 0), 0, XTP_MARKUP_UNBOUNDED_LIMIT);
}

int CXTPMarkupDefinitionBase::GetUserMaxValue() const
{
    // (a negative maximum is 0: the sizes that it limits are offered to cells)
    const int value = ReadInt(this, MaxProperty(), kUnbounded);
    // For example, a MaxWidth of -5 gives 0, and an unset maximum gives kUnbounded.
    return IsMarkupUnbounded(value) ? kUnbounded : std::max(value, 0);
}

double CXTPMarkupDefinitionBase::GetStarValue() const
{
    // A negative star count counts as none: star totals then never cancel to 0 and divide by it.
    const CXTPMarkupGridLength* length = GetUserLength();
    // A missing length counts as one star, which matches the registered default.
    return length ? std::max(0.0, length->GetValue()) : 1.0;
}

void CXTPMarkupDefinitionBase::UpdateMinSize(double size)
{
    // Only grows the minimum. ResetDefinitions is the only place that lowers it again, at the
    // start of each measure. Truncate keeps NaN and infinities away from the int member.
    m_nMinSize = std::max(m_nMinSize, Truncate(size));
}

// A null type falls back to the base definition type; ValidateDefinitions uses that to build a
// default collection holding either a column or a row definition.
CXTPMarkupDefinitionCollection::CXTPMarkupDefinitionCollection(CXTPMarkupType* elementType)
    : CXTPMarkupCollection(elementType ? elementType : CXTPMarkupDefinitionBase::MarkupType())
{
}

void CXTPMarkupDefinitionCollection::OnChanged()
{
    // Adding or removing a definition re-measures the grid that owns the collection.
    if (CXTPMarkupGrid* grid = MarkupDynamicCast<CXTPMarkupGrid>(GetLogicalParent()))
        grid->InvalidateMeasure();
}

CXTPMarkupColumnDefinitionCollection::CXTPMarkupColumnDefinitionCollection()
    : CXTPMarkupDefinitionCollection(CXTPMarkupColumnDefinition::MarkupType())
{
}

CXTPMarkupRowDefinitionCollection::CXTPMarkupRowDefinitionCollection()
    : CXTPMarkupDefinitionCollection(CXTPMarkupRowDefinition::MarkupType())
{
}

// ---- Grid: properties

namespace {

// A change of a child's cell: the grid it sits in measures again.
void OnCellPropertyChanged(CXTPMarkupObject* object, CXTPMarkupPropertyChangedEventArgs*)
{
    // Cell properties are attached to children, so the grid is found as the child's visual parent.
    // A child that sits outside a grid triggers nothing.
    CXTPMarkupVisual* visual = MarkupDynamicCast<CXTPMarkupVisual>(object);
    if (CXTPMarkupGrid* grid = MarkupDynamicCast<CXTPMarkupGrid>(visual ? visual->GetVisualParent() : nullptr))
        grid->InvalidateMeasure();
}

} // namespace

void CXTPMarkupGrid::RegisterMarkupClass()
{
    using Metadata = CXTPMarkupPropertyMetadata;
    CXTPMarkupType* owner = MarkupType();
    m_pColumnDefinitionsProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"ColumnDefinitions", CXTPMarkupColumnDefinitionCollection::MarkupType(), owner);
    m_pRowDefinitionsProperty = CXTPMarkupDependencyProperty::RegisterProperty(
        L"RowDefinitions", CXTPMarkupRowDefinitionCollection::MarkupType(), owner);
    auto cell = [owner](const wchar_t* name) {
        // The attached properties have no default value; GetColumn and GetRow fall back to 0, and
        // the span getters fall back to 1.
        return CXTPMarkupDependencyProperty::RegisterAttached(name, CXTPMarkupInt::MarkupType(), owner,
                                                              new Metadata(nullptr, &OnCellPropertyChanged));
    };
    m_pColumnProperty = cell(L"Column");
    m_pRowProperty = cell(L"Row");
    m_pColumnSpanProperty = cell(L"ColumnSpan");
    m_pRowSpanProperty = cell(L"RowSpan");
}

CXTPMarkupGrid::CXTPMarkupGrid()
    : m_pRowDefinitions(new CXTPMarkupRowDefinitionCollection()),
      m_pColumnDefinitions(new CXTPMarkupColumnDefinitionCollection())
{
    // Both collections exist from construction on, so the definition pointers are never null. The
    // logical parent links let collection and definition changes reach InvalidateMeasure.
    m_pRowDefinitions->SetLogicalParent(this);
    m_pColumnDefinitions->SetLogicalParent(this);
}

CXTPMarkupGrid::~CXTPMarkupGrid()
{
    // Parents are cleared before Release so a collection that is still referenced elsewhere no
    // longer points back at this grid. m_pDefinitionsU and m_pDefinitionsV hold their own
    // references, taken in ValidateDefinitions.
    m_pRowDefinitions->SetLogicalParent(nullptr);
    m_pColumnDefinitions->SetLogicalParent(nullptr);
    m_pRowDefinitions->Release();
    m_pColumnDefinitions->Release();
    ReleaseCellCache();
    MarkupRelease(m_pDefinitionsU);
    MarkupRelease(m_pDefinitionsV);
}

void CXTPMarkupGrid::ReleaseCellCache()
{
    delete[] m_pCellCache;
    m_pCellCache = nullptr;
    // With the count at 0 and the pointer null, ArrangeOverride takes its overlay path until the
    // next measure.
    m_nCellCacheCount = 0;
}

void CXTPMarkupGrid::SetColumn(CXTPMarkupObject* element, int column)
{
    if (element)
        element->SetValue(m_pColumnProperty, new CXTPMarkupInt(column));
}

void CXTPMarkupGrid::SetRow(CXTPMarkupObject* element, int row)
{
    if (element)
        element->SetValue(m_pRowProperty, new CXTPMarkupInt(row));
}

void CXTPMarkupGrid::SetColumnSpan(CXTPMarkupObject* element, int span)
{
    if (element)
        element->SetValue(m_pColumnSpanProperty, new CXTPMarkupInt(span));
}

void CXTPMarkupGrid::SetRowSpan(CXTPMarkupObject* element, int span)
{
    if (element)
        element->SetValue(m_pRowSpanProperty, new CXTPMarkupInt(span));
}

int CXTPMarkupGrid::GetColumn(const CXTPMarkupObject* element)
{
    // A null element or an unset property puts the child in the first column.
    return element ? ReadInt(element, m_pColumnProperty, 0) : 0;
}

int CXTPMarkupGrid::GetRow(const CXTPMarkupObject* element)
{
    return element ? ReadInt(element, m_pRowProperty, 0) : 0;
}

int CXTPMarkupGrid::GetColumnSpan(const CXTPMarkupObject* element)
{
    const int span = element ? ReadInt(element, m_pColumnSpanProperty, 1) : 1;
    // Spans below 1 become 1; for example, a ColumnSpan of 0 or -3 spans one column.
    return span > 0 ? span : 1;
}

int CXTPMarkupGrid::GetRowSpan(const CXTPMarkupObject* element)
{
    const int span = element ? ReadInt(element, m_pRowSpanProperty, 1) : 1;
    return span > 0 ? span : 1;
}

// Takes over the caller's reference to collection without an AddRef and releases the old
// collection. collection must be non-null.
template <class T>
void CXTPMarkupGrid::SetDefinitions(T*& slot, T* collection)
{
    slot->SetLogicalParent(nullptr);
    slot->Release();
    slot = collection;
    slot->SetLogicalParent(this);
    InvalidateMeasure();
}

void CXTPMarkupGrid::SetPropertyObject(CXTPMarkupBuilder* builder, CXTPMarkupDependencyProperty* property,
                                       CXTPMarkupObject* value)
{
    // On an error the value stays with the builder, which releases it.
    if (property == m_pColumnDefinitionsProperty) {
        // The value's type is checked before it replaces the current collection.
        auto* columns = MarkupDynamicCast<CXTPMarkupColumnDefinitionCollection>(value);
        if (!columns)
            CXTPMarkupBuilder::ThrowBuilderException(L"CXTPMarkupColumnDefinitionCollection class expected");
        SetDefinitions(m_pColumnDefinitions, columns);
        return;
    }
    if (property == m_pRowDefinitionsProperty) {
        auto* rows = MarkupDynamicCast<CXTPMarkupRowDefinitionCollection>(value);
        if (!rows)
            CXTPMarkupBuilder::ThrowBuilderException(L"CXTPMarkupRowDefinitionCollection class expected");
        SetDefinitions(m_pRowDefinitions, rows);
        return;
    }
    CXTPMarkupPanel::SetPropertyObject(builder, property, value);
}

// ---- Grid: measure

void CXTPMarkupGrid::ValidateDefinitions(CXTPMarkupDefinitionCollection*& effective,
                                         CXTPMarkupDefinitionCollection* user, BOOL column, Definitions& list)
{
    // Drops the reference from the previous measure. A non-empty user collection is shared with an
    // extra reference. For example, a grid with three RowDefinitions and no ColumnDefinitions ends
    // up with a columns list of one star column and a rows list of three, so neither list is ever
    // empty.
    MarkupRelease(effective);
    if (user->GetCount() > 0) {
        user->AddRef();
        effective = user;
    } else {
        // Without definitions the axis is one star definition of its own.
        effective = new CXTPMarkupDefinitionCollection();
        if (column)
            effective->Add(new CXTPMarkupColumnDefinition());
        else
            effective->Add(new CXTPMarkupRowDefinition());
    }
    // The list holds raw pointers into effective, which keeps them alive until the next validation
    // or the destructor.
    list.clear();
    for (int i = 0; i < effective->GetCount(); ++i)
        list.push_back(effective->GetDefinition(i));
}

// Clears last measure's scratch state and classifies each definition as pixel, auto or star. With
// treatStarAsAuto set, stars are sized like Auto for this measure.
void CXTPMarkupGrid::ResetDefinitions(Definitions& definitions, BOOL treatStarAsAuto)
{
    for (CXTPMarkupDefinitionBase* d : definitions) {
        d->m_nMinSize = 0;
        d->m_nLayoutType = 0;
        d->m_dMeasureSize = 0;
        int userMin = d->GetUserMinValue();
        const int userMax = d->GetUserMaxValue();
        int userSize = kUnbounded;
        const CXTPMarkupGridLength* length = d->GetUserLength();
        // A missing length takes the star branch, as in GetStarValue.
        switch (length ? length->GetUnit() : CXTPMarkupGridLength::unitStar) {
        case CXTPMarkupGridLength::unitAuto:
            d->m_nLayoutType = CXTPMarkupDefinitionBase::layoutAuto;
            break;
        case CXTPMarkupGridLength::unitPixel:
            d->m_nLayoutType = CXTPMarkupDefinitionBase::layoutPixel;
            // A pixel length as written is held to 0 .. what a window can be, as any size is.
            userSize = std::clamp(Truncate(length->GetValue()), 0, XTP_MARKUP_UNBOUNDED_LIMIT);
            // A pixel size also acts as the minimum, held to the maximum. For example, Width=40,
            // MinWidth=10 and MaxWidth=30 give userMin 30 and a measure size of max(30, min(40,
            // 30)) = 30.
            userMin = std::max(userMin, std::min(userSize, userMax));
            break;
        default:
            d->m_nLayoutType = treatStarAsAuto ? CXTPMarkupDefinitionBase::layoutAuto
                                               : CXTPMarkupDefinitionBase::layoutStar;
            break;
        }
        d->m_nUserMin = userMin;
        d->m_nUserMax = userMax;
        d->m_nUserSize = userSize;
        d->m_nMinSize = std::max(0, userMin);
        // For auto and star definitions userSize is kUnbounded, so this is userMax, which may be
        // unbounded. SumMeasureSizes reads m_nMinSize for auto definitions, and ResolveStar
        // overwrites this value for stars.
        d->m_dMeasureSize = std::max(userMin, std::min(userSize, userMax));
    }
}

// Rebuilds the cell cache from the current children and definition lists, so ValidateDefinitions
// and ResetDefinitions must run first.
void CXTPMarkupGrid::ValidateCells()
{
    const int count = m_pChildren->GetCount();
    ReleaseCellCache();
    // At least one entry is allocated, so with no children the cache is still non-null and its
    // count (0) matches, which keeps ArrangeOverride on the definition path.
    m_pCellCache = new CELLCACHE[static_cast<size_t>(std::max(1, count))]();
    m_nCellCacheCount = count;
    m_nCellGroup1 = m_nCellGroup2 = m_nCellGroup3 = m_nCellGroup4 = kEndOfGroup;
    m_bHasStarCellsU = m_bHasStarCellsV = m_bHasGroup3CellsInAutoRows = FALSE;

    const int columnCount = static_cast<int>(m_arrColumns.size());
    const int rowCount = static_cast<int>(m_arrRows.size());
    // Walking backwards while pushing onto list heads leaves each group in ascending child order.
    for (int i = count - 1; i >= 0; --i) {
        CXTPMarkupUIElement* child = m_pChildren->GetElement(i);
        if (!child)
            continue;
        CELLCACHE& cell = m_pCellCache[i];
        // A negative column or row counts as the first: the passes index the definitions with it.
        cell.nColumnIndex = std::min(std::max(0, GetColumn(child)), columnCount - 1);
        cell.nRowIndex = std::min(std::max(0, GetRow(child)), rowCount - 1);
        // Spans are cut at the last definition. Both lists hold at least one definition, so the
        // index clamps above stay at 0 or more. For example, with three columns, Column=7 and
        // ColumnSpan=5 give index 2 and span 1.
        cell.nColumnSpan = std::min(GetColumnSpan(child), columnCount - cell.nColumnIndex);
        cell.nRowSpan = std::min(GetRowSpan(child), rowCount - cell.nRowIndex);
        cell.nColumnSizeTypes = 0;
        // ORs the layout types of every spanned definition, so a cell can be both star and auto on
        // one axis.
        for (int c = cell.nColumnIndex; c < cell.nColumnIndex + cell.nColumnSpan; ++c)
            cell.nColumnSizeTypes |= m_arrColumns[static_cast<size_t>(c)]->m_nLayoutType;
        cell.nRowSizeTypes = 0;
        for (int r = cell.nRowIndex; r < cell.nRowIndex + cell.nRowSpan; ++r)
            cell.nRowSizeTypes |= m_arrRows[static_cast<size_t>(r)]->m_nLayoutType;

        const bool columnsStar = (cell.nColumnSizeTypes & CXTPMarkupDefinitionBase::layoutStar) != 0;
        const bool columnsAuto = (cell.nColumnSizeTypes & CXTPMarkupDefinitionBase::layoutAuto) != 0;
        const bool rowsStar = (cell.nRowSizeTypes & CXTPMarkupDefinitionBase::layoutStar) != 0;
        const bool rowsAuto = (cell.nRowSizeTypes & CXTPMarkupDefinitionBase::layoutAuto) != 0;
        m_bHasStarCellsU |= columnsStar;
        m_bHasStarCellsV |= rowsStar;

        // Group 1 has no star rows or columns. Group 2 has star rows and columns that are auto
        // without star. Group 3 has star columns without star rows. Group 4 holds the rest: star
        // rows with star or auto-free columns.
        int* head;
        if (!rowsStar) {
            if (columnsStar) {
                head = &m_nCellGroup3;
                // A group 3 cell in an auto row needs the star widths before it can size that row,
                // which MeasureOverride orders around.
                if (rowsAuto)
                    m_bHasGroup3CellsInAutoRows = TRUE;
            } else {
                head = &m_nCellGroup1;
            }
        } else {
            head = columnsAuto && !columnsStar ? &m_nCellGroup2 : &m_nCellGroup4;
        }
        cell.nNext = *head;
        *head = i;
    }
}

// Adds the current minimum of auto definitions and the measure size of the others, e.g. a 30-pixel
// column plus an auto column at minimum 12 gives 42. Adding in double and truncating keeps two
// unbounded sizes (about 4.29e9) from overflowing; they clamp to kUnbounded.
int CXTPMarkupGrid::SumMeasureSizes(const Definitions& definitions, int start, int count)
{
    double sum = 0;
    for (int i = start; i < start + count; ++i) {
        const CXTPMarkupDefinitionBase* d = definitions[static_cast<size_t>(i)];
        sum += d->m_nLayoutType & CXTPMarkupDefinitionBase::layoutAuto ? d->m_nMinSize : d->m_dMeasureSize;
    }
    return Truncate(sum);
}

// Measures every child in one group list. ignoreDesiredWidth skips recording widths;
// forceRowsUnbounded measures with unbounded heights and skips recording heights. Both are used by
// the two-pass handling of group 2.
void CXTPMarkupGrid::MeasureCellsGroup(CXTPMarkupDrawingContext* dc, int head, BOOL ignoreDesiredWidth,
                                       BOOL forceRowsUnbounded)
{
    if (head == kEndOfGroup)
        return;
    // Single-definition sizes are applied at once, while spanning ones wait until every
    // single-span minimum in the group is known.
    std::vector<SPANKEY> spans;
    for (int i = head; i != kEndOfGroup; i = m_pCellCache[i].nNext) {
        const CELLCACHE& cell = m_pCellCache[i];
        CXTPMarkupUIElement* child = m_pChildren->GetElement(i);
        if (!child)
            continue;
        const int width = IsAutoWithoutStar(cell.nColumnSizeTypes)
                              ? kUnbounded
                              : SumMeasureSizes(m_arrColumns, cell.nColumnIndex, cell.nColumnSpan);
        const int height = forceRowsUnbounded || IsAutoWithoutStar(cell.nRowSizeTypes)
                               ? kUnbounded
                               : SumMeasureSizes(m_arrRows, cell.nRowIndex, cell.nRowSpan);
        child->Measure(dc, width, height);
        const SIZE desired = child->GetDesiredSize();
        if (!ignoreDesiredWidth) {
            if (cell.nColumnSpan == 1)
                m_arrColumns[static_cast<size_t>(cell.nColumnIndex)]->UpdateMinSize(desired.cx);
            else
                spans.push_back(SPANKEY{cell.nColumnSpan, cell.nColumnIndex, TRUE, static_cast<int>(desired.cx)});
        }
        if (!forceRowsUnbounded) {
            if (cell.nRowSpan == 1)
                m_arrRows[static_cast<size_t>(cell.nRowIndex)]->UpdateMinSize(desired.cy);
            else
                spans.push_back(SPANKEY{cell.nRowSpan, cell.nRowIndex, FALSE, static_cast<int>(desired.cy)});
        }
    }
    // Each spanning size is then spread over the definitions it covers.
    for (const SPANKEY& span : spans)
        EnsureMinSizeInDefinitionRange(span.bColumn ? m_arrColumns : m_arrRows, span.nStart, span.nCount,
                                       span.nValue);
}

// Grows the minimums of definitions start..start+count-1 so that together they reach requested.
// Each definition's cap (its user maximum, or its minimum when that maximum is unbounded or
// smaller) goes into m_dWorkSize. Four cases follow: the minimums already suffice, fill toward
// preferred sizes, fill toward the caps, or go past the caps.
void CXTPMarkupGrid::EnsureMinSizeInDefinitionRange(Definitions& definitions, int start, int count, int requested)
{
    if (requested == 0 || count <= 0)
        return;
    std::vector<CXTPMarkupDefinitionBase*> spanned(definitions.begin() + start, definitions.begin() + start + count);
    // A non-auto definition prefers its measure size when that exceeds its minimum; otherwise,
    // including auto ones, it prefers its minimum.
    auto preferred = [](const CXTPMarkupDefinitionBase* d) {
        return !(d->m_nLayoutType & CXTPMarkupDefinitionBase::layoutAuto) && d->m_dMeasureSize > d->m_nMinSize
                   ? d->m_dMeasureSize
                   : static_cast<double>(d->m_nMinSize);
    };
    // This tests the written Auto length, not the layout type, so stars treated as Auto do not
    // count here.
    auto isAutoLength = [](const CXTPMarkupDefinitionBase* d) {
        const CXTPMarkupGridLength* length = d->GetUserLength();
        return length && length->IsAuto();
    };

    double rangeMin = 0, rangePreferred = 0, rangeMax = 0, largestMax = 0;
    int autoCount = 0;
    for (CXTPMarkupDefinitionBase* d : spanned) {
        const double m = d->m_nMinSize;
        const double p = preferred(d);
        double x = d->m_nUserMax;
        if (IsMarkupUnbounded(d->m_nUserMax) || x < m)
            x = m;
        d->m_dWorkSize = x;
        rangeMin += m;
        rangePreferred += p;
        rangeMax += x;
        largestMax = std::max(largestMax, x);
        if (isAutoLength(d))
            ++autoCount;
    }
    if (requested <= rangeMin)
        return;

    // Auto lengths come first and keep their minimums; the rest, sorted by preferred size, take
    // even shares of what is left, capped at their preference. For example, 100 over preferences
    // 30 and 80 gives min(50, 30) = 30, then min(70, 80) = 70.
    if (requested <= rangePreferred) {
        std::stable_sort(spanned.begin(), spanned.end(), [&](const CXTPMarkupDefinitionBase* a,
                                                              const CXTPMarkupDefinitionBase* b) {
            const bool autoA = isAutoLength(a), autoB = isAutoLength(b);
            if (autoA != autoB)
                return autoA;
            return autoA ? a->m_nMinSize < b->m_nMinSize : preferred(a) < preferred(b);
        });
        double remaining = requested;
        int i = 0;
        for (; i < autoCount; ++i)
            remaining -= spanned[static_cast<size_t>(i)]->m_nMinSize;
        for (; i < count; ++i) {
            CXTPMarkupDefinitionBase* d = spanned[static_cast<size_t>(i)];
            const double size = std::min(remaining / (count - i), preferred(d));
            if (size > d->m_nMinSize)
                d->UpdateMinSize(size);
            remaining -= size;
        }
    } else if (requested <= rangeMax) {
        std::stable_sort(spanned.begin(), spanned.end(), [&](const CXTPMarkupDefinitionBase* a,
                                                              const CXTPMarkupDefinitionBase* b) {
            const bool autoA = isAutoLength(a), autoB = isAutoLength(b);
            if (autoA != autoB)
                return autoB;
            return a->m_dWorkSize < b->m_dWorkSize;
        });
        double remaining = requested - rangePreferred;
        const int fixedCount = count - autoCount;
        int i = 0;
        for (; i < fixedCount; ++i) {
            CXTPMarkupDefinitionBase* d = spanned[static_cast<size_t>(i)];
            const double p = preferred(d);
            d->UpdateMinSize(std::min(p + remaining / (fixedCount - i), d->m_dWorkSize));
            remaining -= d->m_nMinSize - p;
        }
        for (; i < count; ++i) {
            CXTPMarkupDefinitionBase* d = spanned[static_cast<size_t>(i)];
            const double old = d->m_nMinSize;
            d->UpdateMinSize(std::min(old + remaining / (count - i), d->m_dWorkSize));
            remaining -= d->m_nMinSize - old;
        }
    } else {
        // When the request is past every cap, the definitions are first filled toward the largest
        // cap in proportion to their gap. For example, requesting 70 over caps 20 and 40 gives a
        // gap total of 20 and extra 10, so 20 + 10 * 20 / 20 = 30 and 40. If an equal share
        // already reaches the largest cap, every definition gets that share.
        const double equal = static_cast<double>(requested) / count;
        if (equal < largestMax) {
            const double total = largestMax * count - rangeMax;
            const double extra = requested - rangeMax;
            for (CXTPMarkupDefinitionBase* d : spanned)
                d->UpdateMinSize(d->m_dWorkSize + extra * (largestMax - d->m_dWorkSize) / total);
        } else {
            for (CXTPMarkupDefinitionBase* d : spanned)
                d->UpdateMinSize(equal);
        }
    }
}

// Pixel and auto definitions take their sizes first. m_dWorkSize briefly holds each star's limit
// per star, so stars that hit their limits early are sized first. The suffix sums then replace it,
// and each star gets its share of what is left, clamped to its minimum and maximum. For example,
// 300 over 1* and 2* gives 1/3 * 300 = 100, then 2/2 * 200 = 200.
void CXTPMarkupGrid::ResolveStar(Definitions& definitions, double available)
{
    double taken = 0;
    std::vector<CXTPMarkupDefinitionBase*> stars;
    for (CXTPMarkupDefinitionBase* d : definitions) {
        switch (d->m_nLayoutType) {
        case CXTPMarkupDefinitionBase::layoutPixel:
            taken += d->m_dMeasureSize;
            break;
        case CXTPMarkupDefinitionBase::layoutAuto:
            taken += d->m_nMinSize;
            break;
        case CXTPMarkupDefinitionBase::layoutStar: {
            stars.push_back(d);
            const double star = d->GetStarValue();
            // Zero stars get no share: they sort first and keep only their minimum.
            if (star == 0) {
                d->m_dMeasureSize = 0;
                d->m_dWorkSize = 0;
            } else {
                d->m_dMeasureSize = star;
                const double m = IsMarkupUnbounded(d->m_nUserMax) ? d->m_nMinSize
                                                                   : std::max(d->m_nMinSize, d->m_nUserMax);
                d->m_dWorkSize = m / star;
            }
            break;
        }
        default:
            break;
        }
    }
    if (stars.empty())
        return;
    std::stable_sort(stars.begin(), stars.end(), [](const CXTPMarkupDefinitionBase* a, const CXTPMarkupDefinitionBase* b) {
        return a->m_dWorkSize < b->m_dWorkSize;
    });
    double total = 0;
    // After the loop, stars[i]->m_dWorkSize is the star total of i and every definition after it,
    // which is the divisor for i's share.
    for (size_t i = stars.size(); i-- > 0;) {
        total += stars[i]->GetStarValue();
        stars[i]->m_dWorkSize = total;
    }
    for (CXTPMarkupDefinitionBase* d : stars) {
        const double star = d->GetStarValue();
        double size;
        if (star == 0) {
            size = d->m_nMinSize;
        } else {
            // The remaining space is floored at 0, so pixel and auto sizes larger than available
            // leave stars at their minimums.
            size = Truncate(star / d->m_dWorkSize * std::max(0.0, available - taken));
            size = std::min(size, static_cast<double>(d->m_nUserMax));
            size = std::max(size, static_cast<double>(d->m_nMinSize));
        }
        d->m_dMeasureSize = size;
        taken += size;
    }
}

SIZE CXTPMarkupGrid::MeasureOverride(CXTPMarkupDrawingContext* dc, int availableWidth, int availableHeight)
{
    const int count = m_pChildren->GetCount();
    // With no definitions the grid stacks its children: each child gets the full available size,
    // and the result is the largest desired size. Releasing the cache sends ArrangeOverride down
    // its matching path.
    if (m_pColumnDefinitions->GetCount() == 0 && m_pRowDefinitions->GetCount() == 0) {
        ReleaseCellCache();
        SIZE largest = {0, 0};
        for (int i = 0; i < count; ++i) {
            CXTPMarkupUIElement* child = m_pChildren->GetElement(i);
            if (!child)
                continue;
            child->Measure(dc, availableWidth, availableHeight);
            largest.cx = std::max(largest.cx, child->GetDesiredSize().cx);
            largest.cy = std::max(largest.cy, child->GetDesiredSize().cy);
        }
        return largest;
    }

    ValidateDefinitions(m_pDefinitionsU, m_pColumnDefinitions, TRUE, m_arrColumns);
    ValidateDefinitions(m_pDefinitionsV, m_pRowDefinitions, FALSE, m_arrRows);
    ResetDefinitions(m_arrColumns, availableWidth > kStarAsAutoLimit);
    ResetDefinitions(m_arrRows, availableHeight > kStarAsAutoLimit);
    ValidateCells();

    // Group 1 needs no star sizes, so its auto and pixel minimums are settled first.
    MeasureCellsGroup(dc, m_nCellGroup1, FALSE, FALSE);
    // Without group 3 cells in auto rows, rows are resolved first, so group 2 cells size their
    // auto columns with real heights; then columns are resolved for group 3.
    if (!m_bHasGroup3CellsInAutoRows) {
        if (m_bHasStarCellsV)
            ResolveStar(m_arrRows, availableHeight);
        MeasureCellsGroup(dc, m_nCellGroup2, FALSE, FALSE);
        if (m_bHasStarCellsU)
            ResolveStar(m_arrColumns, availableWidth);
        MeasureCellsGroup(dc, m_nCellGroup3, FALSE, FALSE);
    } else if (m_nCellGroup2 == kEndOfGroup) {
        if (m_bHasStarCellsU)
            ResolveStar(m_arrColumns, availableWidth);
        MeasureCellsGroup(dc, m_nCellGroup3, FALSE, FALSE);
        if (m_bHasStarCellsV)
            ResolveStar(m_arrRows, availableHeight);
    } else {
        // Otherwise columns and rows depend on each other. Group 2 is measured once with unbounded
        // heights only to get widths, then group 3 runs between the column and row resolution, and
        // group 2 is measured again recording heights only.
        MeasureCellsGroup(dc, m_nCellGroup2, FALSE, TRUE);
        if (m_bHasStarCellsU)
            ResolveStar(m_arrColumns, availableWidth);
        MeasureCellsGroup(dc, m_nCellGroup3, FALSE, FALSE);
        if (m_bHasStarCellsV)
            ResolveStar(m_arrRows, availableHeight);
        MeasureCellsGroup(dc, m_nCellGroup2, TRUE, FALSE);
    }
    // Group 4 runs last, once both axes have star sizes.
    MeasureCellsGroup(dc, m_nCellGroup4, FALSE, FALSE);

    // The desired size is the sum of minimums, so star space beyond what the cells need is not
    // requested from the parent.
    SIZE desired = {0, 0};
    for (const CXTPMarkupDefinitionBase* d : m_arrColumns)
        desired.cx = MarkupAddLengths(desired.cx, d->m_nMinSize);
    for (const CXTPMarkupDefinitionBase* d : m_arrRows)
        desired.cy = MarkupAddLengths(desired.cy, d->m_nMinSize);
    return desired;
}

// ---- Grid: arrange

void CXTPMarkupGrid::SetFinalSize(Definitions& definitions, int finalSize)
{
    const size_t count = definitions.size();
    std::vector<CXTPMarkupDefinitionBase*> work(count, nullptr);
    size_t starCount = 0;
    size_t back = count;
    double taken = 0;
    for (CXTPMarkupDefinitionBase* d : definitions) {
        const CXTPMarkupGridLength* length = d->GetUserLength();
        if (length && length->IsStar()) {
            work[starCount++] = d;
            const double star = d->GetStarValue();
            if (star == 0) {
                d->m_dMeasureSize = 0;
                d->m_dWorkSize = 0;
            } else {
                d->m_dMeasureSize = star;
                const double m = IsMarkupUnbounded(d->m_nUserMax) ? d->m_nMinSize
                                                                   : std::max(d->m_nMinSize, d->m_nUserMax);
                d->m_dWorkSize = m / star;
            }
        } else {
            work[--back] = d;
            // An Auto definition takes its minimum and a pixel one its written value, both clamped
            // to minimum and maximum; a missing length gives 0 before the clamp.
            const double userSize = length && length->IsAuto() ? d->m_nMinSize : length ? length->GetValue() : 0;
            d->m_dWorkSize = std::max(static_cast<double>(d->m_nMinSize),
                                      std::min(userSize, static_cast<double>(d->m_nUserMax)));
            taken += d->m_dWorkSize;
        }
    }

    auto byWork = [](const CXTPMarkupDefinitionBase* a, const CXTPMarkupDefinitionBase* b) {
        return a->m_dWorkSize < b->m_dWorkSize;
    };
    std::stable_sort(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(starCount), byWork);
    double total = 0;
    // As in ResolveStar: the limit ratios order the stars, then the suffix star totals become each
    // star's divisor.
    for (size_t i = starCount; i-- > 0;) {
        total += work[i]->GetStarValue();
        work[i]->m_dWorkSize = total;
    }
    for (size_t i = 0; i < starCount; ++i) {
        CXTPMarkupDefinitionBase* d = work[i];
        const double star = d->GetStarValue();
        double size;
        if (star == 0) {
            size = d->m_nMinSize;
        } else {
            size = Truncate(star / d->m_dWorkSize * std::max(0.0, finalSize - taken));
            size = std::min(size, static_cast<double>(d->m_nUserMax));
            size = std::max(size, static_cast<double>(d->m_nMinSize));
        }
        d->m_dWorkSize = size;
        taken += size;
    }

    // If the sizes overflow finalSize, the star part is sorted by room above its minimum. Then
    // each definition, stars first and the rest after, gives up an even share of the excess
    // without going below its minimum. For example, an excess of -30 over sizes 70 (minimum 50)
    // and 60 (minimum 0) gives 55, then 45.
    if (taken > finalSize) {
        std::stable_sort(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(starCount),
                         [](const CXTPMarkupDefinitionBase* a, const CXTPMarkupDefinitionBase* b) {
                             return a->m_dWorkSize - a->m_nMinSize < b->m_dWorkSize - b->m_nMinSize;
                         });
        double excess = finalSize - taken;
        for (size_t i = 0; i < count; ++i) {
            CXTPMarkupDefinitionBase* d = work[i];
            const double size = std::max(static_cast<double>(d->m_nMinSize),
                                         d->m_dWorkSize + excess / static_cast<double>(count - i));
            if (size < d->m_dWorkSize) {
                excess += d->m_dWorkSize - size;
                d->m_dWorkSize = size;
            }
        }
    }

    // Offsets follow definition order, not the sorted work order, and use the same truncated sizes
    // that ArrangeOverride adds up.
    int offset = 0;
    for (size_t i = 0; i < count; ++i) {
        definitions[i]->m_nFinalOffset = offset;
        offset = MarkupAddLengths(offset, Truncate(definitions[i]->m_dWorkSize));
    }
}

SIZE CXTPMarkupGrid::ArrangeOverride(int finalWidth, int finalHeight)
{
    const int count = m_pChildren->GetCount();
    const bool noDefinitions = m_pColumnDefinitions->GetCount() == 0 && m_pRowDefinitions->GetCount() == 0;
    // The fallback places every child over the whole final rectangle: either there are no
    // definitions, or the cache is missing or out of date because the child count changed since
    // the last measure.
    if (noDefinitions || !m_pCellCache || m_nCellCacheCount != count) {
        for (int i = 0; i < count; ++i) {
            if (CXTPMarkupUIElement* child = m_pChildren->GetElement(i))
                child->Arrange(RECT{0, 0, finalWidth, finalHeight});
        }
        return SIZE{finalWidth, finalHeight};
    }

    SetFinalSize(m_arrColumns, finalWidth);
    SetFinalSize(m_arrRows, finalHeight);
    for (int i = 0; i < count; ++i) {
        CXTPMarkupUIElement* child = m_pChildren->GetElement(i);
        if (!child)
            continue;
        // The cell indices were clamped against the lists of the last measure, which SetFinalSize
        // has just sized.
        const CELLCACHE& cell = m_pCellCache[i];
        int width = 0;
        for (int c = cell.nColumnIndex; c < cell.nColumnIndex + cell.nColumnSpan; ++c)
            width = MarkupAddLengths(width, Truncate(m_arrColumns[static_cast<size_t>(c)]->m_dWorkSize));
        int height = 0;
        for (int r = cell.nRowIndex; r < cell.nRowIndex + cell.nRowSpan; ++r)
            height = MarkupAddLengths(height, Truncate(m_arrRows[static_cast<size_t>(r)]->m_dWorkSize));
        const int x = m_arrColumns[static_cast<size_t>(cell.nColumnIndex)]->m_nFinalOffset;
        const int y = m_arrRows[static_cast<size_t>(cell.nRowIndex)]->m_nFinalOffset;
        child->Arrange(RECT{x, y, MarkupAddLengths(x, width), MarkupAddLengths(y, height)});
    }
    // The grid reports the full final size whichever path it takes.
    return SIZE{finalWidth, finalHeight};
}
