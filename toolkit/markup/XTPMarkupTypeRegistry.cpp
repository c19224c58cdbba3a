#include "toolkit/markup/XTPMarkupTypeRegistry.h"

#include "toolkit/markup/XTPMarkupBrush.h"
#include "toolkit/markup/XTPMarkupBuilder.h"
#include "toolkit/markup/XTPMarkupButton.h"
#include "toolkit/markup/XTPMarkupCanvas.h"
#include "toolkit/markup/XTPMarkupCollection.h"
#include "toolkit/markup/XTPMarkupContext.h"
#include "toolkit/markup/XTPMarkupControl.h"
#include "toolkit/markup/XTPMarkupDecorator.h"
#include "toolkit/markup/XTPMarkupDelegate.h"
#include "toolkit/markup/XTPMarkupDependencyProperty.h"
#include "toolkit/markup/XTPMarkupDockPanel.h"
#include "toolkit/markup/XTPMarkupGrid.h"
#include "toolkit/markup/XTPMarkupImage.h"
#include "toolkit/markup/XTPMarkupInline.h"
#include "toolkit/markup/XTPMarkupKeyboardNavigation.h"
#include "toolkit/markup/XTPMarkupPathGeometry.h"
#include "toolkit/markup/XTPMarkupScrollBar.h"
#include "toolkit/markup/XTPMarkupScrollViewer.h"
#include "toolkit/markup/XTPMarkupShape.h"
#include "toolkit/markup/XTPMarkupStyle.h"
#include "toolkit/markup/XTPMarkupTextBlock.h"
#include "toolkit/markup/XTPMarkupThickness.h"
#include "toolkit/markup/XTPMarkupToggleButton.h"
#include "toolkit/markup/XTPMarkupUniformGrid.h"
#include "toolkit/markup/XTPMarkupWrapPanel.h"
#include "toolkit/markup/XTPMarkupValues.h"

#include <cstdlib>
#include <string>
#include <unordered_map>

namespace {

struct TypeRegistry {
    // Tag to type, compared case-sensitively; only types with a non-empty tag. Not counted: the
    // list holds the references.
    std::unordered_map<std::wstring, CXTPMarkupType*> byTag;
    CXTPMarkupType* first = nullptr; // newest first, one reference each
};

TypeRegistry* g_pRegistry = nullptr;
bool g_bPropertiesRegistered = false;
bool g_bExitHooked = false;

// The tag table: one line per markup class, in the order the types are made. A class joins the
// markup library by adding its line here; naming it here is also what keeps its object file in a
// program that links the library, so its tag is found without anyone else naming the class.
void MakeTableTypes()
{
    CXTPMarkupFrameworkContentElement::MarkupType();
    CXTPMarkupTextElement::MarkupType();
    CXTPMarkupInline::MarkupType();
    CXTPMarkupRun::MarkupType();
    CXTPMarkupLineBreak::MarkupType();
    CXTPMarkupInlineCollection::MarkupType();
    CXTPMarkupSpan::MarkupType();
    CXTPMarkupBold::MarkupType();
    CXTPMarkupHyperlink::MarkupType();
    CXTPMarkupItalic::MarkupType();
    CXTPMarkupUnderline::MarkupType();
    CXTPMarkupInlineUIContainer::MarkupType();
    CXTPMarkupDependencyProperty::MarkupType();
    CXTPMarkupType::MarkupType();
    CXTPMarkupObject::MarkupType();
    CXTPMarkupInt::MarkupType();
    CXTPMarkupDouble::MarkupType();
    CXTPMarkupEnum::MarkupType();
    CXTPMarkupBool::MarkupType();
    CXTPMarkupColor::MarkupType();
    CXTPMarkupString::MarkupType();
    CXTPMarkupCollection::MarkupType();
    CXTPMarkupDoubleCollection::MarkupType();
    CXTPMarkupBrush::MarkupType();
    CXTPMarkupSolidColorBrush::MarkupType();
    CXTPMarkupPoint::MarkupType();
    CXTPMarkupGradientStop::MarkupType();
    CXTPMarkupGradientStops::MarkupType();
    CXTPMarkupLinearGradientBrush::MarkupType();
    CXTPMarkupVisual::MarkupType();
    CXTPMarkupUIElement::MarkupType();
    CXTPMarkupObjectProperty::MarkupType();
    CXTPMarkupColorKey::MarkupType();
    CXTPMarkupBrushKey::MarkupType();
    CXTPMarkupInputElement::MarkupType();
    CXTPMarkupStackPanel::MarkupType();
    CXTPMarkupWrapPanel::MarkupType();
    CXTPMarkupDockPanel::MarkupType();
    CXTPMarkupUniformGrid::MarkupType();
    CXTPMarkupResourceDictionary::MarkupType();
    CXTPMarkupSetter::MarkupType();
    CXTPMarkupSetterColection::MarkupType();
    CXTPMarkupStyle::MarkupType();
    CXTPMarkupTrigger::MarkupType();
    CXTPMarkupTriggerCollection::MarkupType();
    CXTPMarkupScrollBar::MarkupType();
    CXTPMarkupScrollBarGripper::MarkupType();
    CXTPMarkupScrollViewer::MarkupType();
    CXTPMarkupTextBlock::MarkupType();
    CXTPMarkupShape::MarkupType();
    CXTPMarkupPointCollection::MarkupType();
    CXTPMarkupPolygon::MarkupType();
    CXTPMarkupPolyline::MarkupType();
    CXTPMarkupRectangle::MarkupType();
    CXTPMarkupEllipse::MarkupType();
    CXTPMarkupLine::MarkupType();
    CXTPMarkupPathGeometry::MarkupType();
    CXTPMarkupPath::MarkupType();
    CXTPMarkupPage::MarkupType();
    CXTPMarkupWindowContainer::MarkupType();
    CXTPMarkupButtonBase::MarkupType();
    CXTPMarkupButton::MarkupType();
    CXTPMarkupToggleButton::MarkupType();
    CXTPMarkupCheckBox::MarkupType();
    CXTPMarkupRadioButton::MarkupType();
    CXTPMarkupControl::MarkupType();
    CXTPMarkupContentControl::MarkupType();
    CXTPMarkupPanel::MarkupType();
    CXTPMarkupImage::MarkupType();
    CXTPMarkupGridLength::MarkupType();
    CXTPMarkupDefinitionBase::MarkupType();
    CXTPMarkupColumnDefinition::MarkupType();
    CXTPMarkupRowDefinition::MarkupType();
    CXTPMarkupDefinitionCollection::MarkupType();
    CXTPMarkupRowDefinitionCollection::MarkupType();
    CXTPMarkupColumnDefinitionCollection::MarkupType();
    CXTPMarkupGrid::MarkupType();
    CXTPMarkupCanvas::MarkupType();
    CXTPMarkupBorder::MarkupType();
    CXTPMarkupFrameworkElement::MarkupType();
    CXTPMarkupKeyboardNavigation::MarkupType();
    CXTPMarkupThickness::MarkupType();
    // Types of the library that the tag table does not list: made after it, so that the table's
    // own types keep its order.
    CXTPMarkupRoutedEvent::MarkupType();
    CXTPMarkupDelegate::MarkupType();
    CXTPMarkupUIElementCollection::MarkupType();
    CXTPMarkupActiveTriggerCollection::MarkupType();
    CXTPMarkupFont::MarkupType();
}

TypeRegistry& GetRegistry()
{
    if (!g_pRegistry) {
        g_pRegistry = new TypeRegistry();
        if (!g_bExitHooked) {
            // Registered at first use, so the teardown runs before the destructors of statics
            // made earlier; it only drops references and needs none of them.
            g_bExitHooked = true;
            std::atexit(&ReleaseMarkupStatics);
        }
        MakeTableTypes();
    }
    return *g_pRegistry;
}

} // namespace

void CXTPMarkupType::CreateMarkupType(CXTPMarkupType** slot, const wchar_t* tag, const wchar_t* className,
                                      Factory factory, BaseTypeGetter baseType, Registrar registrar)
{
    // Making the registry makes every type of the table, possibly the one asked for.
    GetRegistry();
    if (*slot)
        return;
    CXTPMarkupType* type = new CXTPMarkupType();
    type->m_lpszTag = tag;
    type->m_lpszClassName = className;
    type->m_pfnCreateObject = factory;
    type->m_pfnGetBaseType = baseType;
    type->m_pfnRegister = registrar;
    type->m_ppSlot = slot;
    *slot = type;
    // A class outside the table made after the one-time registration registers its properties
    // when its owner asks (CXTPMarkupType::RegisterProperties).
    AddMarkupType(type);
}

void AddMarkupType(CXTPMarkupType* type)
{
    TypeRegistry& registry = GetRegistry();
    const wchar_t* tag = type->GetTag();
    if (tag && *tag)
        registry.byTag[tag] = type;
    type->SetNextType(registry.first);
    registry.first = type;
}

CXTPMarkupType* FindMarkupType(const wchar_t* tag)
{
    if (!tag || !*tag)
        return nullptr;
    TypeRegistry& registry = GetRegistry();
    auto found = registry.byTag.find(tag);
    return found == registry.byTag.end() ? nullptr : found->second;
}

CXTPMarkupType* GetFirstMarkupType()
{
    return GetRegistry().first;
}

void RegisterAllMarkupTypes()
{
    for (CXTPMarkupType* type = GetRegistry().first; type; type = type->GetNextType())
        CXTPMarkupType::RegisterProperties(type);
}

void RegisterMarkupTypesOnce()
{
    if (g_bPropertiesRegistered)
        return;
    g_bPropertiesRegistered = true;
    RegisterAllMarkupTypes();
}

void ReleaseMarkupStatics()
{
    ReleaseMarkupSharedValues();
    CXTPMarkupThickness::ReleaseDefault();
    ReleaseMarkupPropertyMap();
    TypeRegistry* registry = g_pRegistry;
    g_pRegistry = nullptr;
    g_bPropertiesRegistered = false;
    if (registry) {
        CXTPMarkupType* type = registry->first;
        while (type) {
            CXTPMarkupType* next = type->GetNextType();
            type->Release();
            type = next;
        }
        delete registry;
    }
}
