// Ribbon groups: their controls, buttons, drawing and saved state, and the groups of a tab.
// The layout steps are in XTPRibbonGroupLayout.cpp.

#include "toolkit/ribbon/XTPRibbonGroup.h"

#include "framework/window/Dc.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControlAction.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPStateNesting.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonControls.h"
#include "toolkit/ribbon/XTPRibbonPaintManager.h"
#include "toolkit/ribbon/XTPRibbonPopups.h"
#include "toolkit/ribbon/XTPRibbonTab.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <algorithm>

IMPLEMENT_SERIAL(CXTPRibbonGroup, CCmdTarget, XTP_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CXTPRibbonGroupOption, CXTPControlButton, XTP_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CXTPRibbonGroupControlPopup, CXTPControlPopup, XTP_CONTROL_SCHEMA)

namespace {

CXTPRibbonPaintManager* GroupRibbonPainter(const CXTPCommandBar* bar)
{
    return bar ? bar->GetOwnerPaintManager() : nullptr;
}

// Removes a control from its bar even when the bar's collection keeps it against ordinary removal.
void GroupRemoveFromBar(CXTPControl* control)
{
    CXTPControls* controls = control ? control->GetControls() : nullptr;
    if (!controls)
        return;
    if (auto* ribbonControls = dynamic_cast<CXTPRibbonControls*>(controls))
        ribbonControls->RemoveFixed(control);
    else
        controls->Remove(control);
}

}    // namespace

// ---- the option and popup buttons ----------------------------------------------------------------------

CXTPRibbonGroupOption::CXTPRibbonGroupOption()
{
    m_controlType = xtpControlButton;
    m_dwFlags = xtpFlagNoMovable;
}

CSize CXTPRibbonGroupOption::Measure(CDC* dc)
{
    CXTPRibbonPaintManager* painter = GroupRibbonPainter(GetParent());
    if (!GetRibbonGroup() || !painter)
        return CXTPControlButton::Measure(dc);
    return painter->DrawGroupOptionButton(dc, this, FALSE);
}

void CXTPRibbonGroupOption::Draw(CDC* dc)
{
    CXTPRibbonPaintManager* painter = GroupRibbonPainter(GetParent());
    if (!GetRibbonGroup() || !painter)
        CXTPControlButton::Draw(dc);
    else
        painter->DrawGroupOptionButton(dc, this, TRUE);
}

CXTPRibbonGroupControlPopup::CXTPRibbonGroupControlPopup(CXTPRibbonGroup* group)
{
    SetRibbonGroup(group);
    m_controlType = xtpControlButtonPopup;
    m_dwFlags = xtpFlagNoMovable | xtpFlagManualUpdate;
    m_buttonKindStyle = xtpButtonIconAndCaptionBelow;
}

CSize CXTPRibbonGroupControlPopup::Measure(CDC* dc)
{
    CXTPRibbonPaintManager* painter = GroupRibbonPainter(GetParent());
    if (!painter)
        return CSize(42, 66);
    return painter->DrawGroupPopupButton(dc, this, GetTargetGroup(), FALSE);
}

void CXTPRibbonGroupControlPopup::Draw(CDC* dc)
{
    if (CXTPRibbonPaintManager* painter = GroupRibbonPainter(GetParent()))
        painter->DrawGroupPopupButton(dc, this, GetTargetGroup(), TRUE);
}

CXTPRibbonGroup* CXTPRibbonGroupControlPopup::GetTargetGroup() const
{
    if (CXTPRibbonGroup* own = CXTPControl::GetRibbonGroup())
        return own;
    if (!m_bGroupById)
        return nullptr;
    CXTPRibbonBar* ribbon = ::GetRibbonBar(const_cast<CXTPRibbonGroupControlPopup*>(this));
    if (!ribbon)
        return nullptr;
    // The group copied from, while it is in this ribbon: of two groups that share an id, the
    // copy stands for its own. Gone (or in another ribbon), the group of the button's id.
    if (CXTPRibbonGroup* copiedFrom = ribbon->FindGroupBySerial(m_nGroupSerial))
        return copiedFrom;
    return ribbon->FindGroup(GetID());
}

BOOL CXTPRibbonGroupControlPopup::IsVisible(DWORD mask) const
{
    CXTPRibbonGroup* group = GetTargetGroup();
    if (group && !group->IsGroupVisible())
        return FALSE;
    return CXTPControlPopup::IsVisible(mask);
}

// (SetPopupOpen, OnClick and ActivateByKeyboardTip are with the popup they open: XTPRibbonPopups.cpp)

void CXTPRibbonGroupControlPopup::CopyFrom(CXTPControl* other, BOOL recursive)
{
    CXTPControlPopup::CopyFrom(other, recursive);
    auto* source = dynamic_cast<CXTPRibbonGroupControlPopup*>(other);
    if (!source || CXTPControl::GetRibbonGroup())
        return;
    // A copy keeps no pointer to the group: it lives apart from it (on the quick-access toolbar
    // a group's removal leaves it in place), so it finds the group again when asked, by the
    // group's serial number and else by its id.
    CXTPRibbonGroup* group = source->GetTargetGroup();
    m_bGroupById = group != nullptr || source->m_bGroupById;
    m_nGroupSerial = group ? group->GetSerial() : source->m_nGroupSerial;
}

// ---- CXTPRibbonGroup ---------------------------------------------------------------------------------------

namespace {

unsigned RibbonGroupNextSerial()
{
    // (user-interface thread only, as every ribbon object; 0 stands for none)
    static unsigned last = 0;
    if (++last == 0)
        ++last;
    return last;
}

}    // namespace

CXTPRibbonGroup::CXTPRibbonGroup()
    : m_pControlGroupOption(new CXTPRibbonGroupOption), m_pControlGroupPopup(new CXTPRibbonGroupControlPopup(this)),
      m_nSerial(RibbonGroupNextSerial())
{
}

CXTPRibbonGroup::~CXTPRibbonGroup()
{
    SetCopiedCollection(nullptr);
    RemoveAllControls();
    m_pControlGroupOption->SetRibbonGroup(nullptr);
    m_pControlGroupPopup->SetRibbonGroup(nullptr);
    m_pControlGroupOption->InternalRelease();
    m_pControlGroupPopup->InternalRelease();
}

BOOL CXTPRibbonGroup::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nID == XTP_CONTROL_REDRAW_QUERY_ID && nCode == XTP_CONTROL_REDRAW_QUERY_CODE) {
        if (m_pParent)
            m_pParent->Redraw();
        return TRUE;
    }
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

CXTPRibbonTab* CXTPRibbonGroup::GetRibbonTab() const
{
    return m_pGroups ? m_pGroups->GetParentTab() : nullptr;
}

CXTPControl* CXTPRibbonGroup::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_arrControls[static_cast<size_t>(index)] : nullptr;
}

int CXTPRibbonGroup::IndexOf(const CXTPControl* control) const
{
    auto it = std::find(m_arrControls.begin(), m_arrControls.end(), control);
    return it == m_arrControls.end() ? -1 : static_cast<int>(it - m_arrControls.begin());
}

void CXTPRibbonGroup::SetCaption(const wchar_t* caption)
{
    m_strCaption = caption ? caption : L"";
    m_pControlGroupPopup->SetCaption(m_strCaption);
}

void CXTPRibbonGroup::SetID(int id)
{
    m_nId = id;
    m_pControlGroupOption->SetID(id);
    m_pControlGroupPopup->SetID(id);
}

void CXTPRibbonGroup::SetVisible(BOOL visible)
{
    if (m_bVisible == visible)
        return;
    m_bVisible = visible;
    UpdateControlsVisibility();
    if (m_pParent)
        m_pParent->RecalcLayout();
}

BOOL CXTPRibbonGroup::IsGroupVisible() const
{
    if (!m_bVisible)
        return FALSE;
    if (m_pRibbonBar && m_pParent == m_pRibbonBar) {
        CXTPRibbonTab* tab = GetRibbonTab();
        return tab && tab->IsSelected();
    }
    return TRUE;
}

BOOL CXTPRibbonGroup::IsHot() const
{
    auto* scrollable = dynamic_cast<CXTPRibbonScrollableBar*>(m_pParent);
    return scrollable && scrollable->GetHotGroup() == this;
}

CRect CXTPRibbonGroup::GetCaptionRect() const
{
    CXTPRibbonPaintManager* painter = GroupRibbonPainter(m_pParent);
    const int captionHeight = painter ? painter->GetGroupCaptionHeight() : 17;
    return CRect(m_rcGroup.left, m_rcGroup.bottom - captionHeight, m_rcGroup.right, m_rcGroup.bottom);
}

void CXTPRibbonGroup::TieControl(CXTPControl* control, int index)
{
    if (index < 0 || index > GetCount())
        index = GetCount();
    m_arrControls.insert(m_arrControls.begin() + index, control);
    control->InternalAddRef();
    control->SetRibbonGroup(this);
}

void CXTPRibbonGroup::UntieControl(CXTPControl* control)
{
    const int index = IndexOf(control);
    if (control->GetRibbonGroup() == this)
        control->SetRibbonGroup(nullptr);
    if (index == -1)
        return;
    m_arrControls.erase(m_arrControls.begin() + index);
    control->InternalRelease();
}

int CXTPRibbonGroup::GetBarInsertIndex(int groupIndex) const
{
    if (CXTPControl* next = GetAt(groupIndex))
        return next->GetIndex();
    if (m_pControlGroupOption->GetControls())
        return m_pControlGroupOption->GetIndex();
    return -1;
}

BOOL CXTPRibbonGroup::ShowsItsControlsOnTheBar() const
{
    // A minimised ribbon shows none of its groups: their copies open in the tab's popup.
    return IsGroupVisible() && !(m_pRibbonBar && m_pParent == m_pRibbonBar && m_pRibbonBar->IsMinimized());
}

void CXTPRibbonGroup::UpdateControlsVisibility()
{
    const BOOL shown = ShowsItsControlsOnTheBar();
    // The option and popup buttons too: a hidden group is laid out no more, and its option button
    // would keep its last rectangle over the groups that take its place.
    auto apply = [shown](CXTPControl* control) {
        const DWORD flags = control->GetHideFlags();
        control->SetHideFlags(shown ? flags & ~xtpHideRibbonTab : flags | xtpHideRibbonTab);
    };
    for (CXTPControl* control : m_arrControls)
        apply(control);
    apply(m_pControlGroupOption);
    apply(m_pControlGroupPopup);
}

CXTPControl* CXTPRibbonGroup::AddControl(CXTPControl* source, int index, BOOL beginGroup)
{
    if (!source || !m_pParent)
        return nullptr;
    if (index < 0 || index > GetCount())
        index = GetCount();
    CObject* object = source->GetRuntimeClass()->CreateObject();
    auto* control = dynamic_cast<CXTPControl*>(object);
    if (!control) {
        AfxDeleteObject(object);
        return nullptr;
    }
    m_pParent->GetControls()->InsertAt(control, GetBarInsertIndex(index));
    TieControl(control, index);
    control->CopyFrom(source);
    control->SetRibbonGroup(this);
    if (beginGroup)
        control->SetBeginGroup(TRUE);
    const DWORD flags = control->GetHideFlags() & ~xtpHideRibbonTab;
    control->SetHideFlags(ShowsItsControlsOnTheBar() ? flags : flags | xtpHideRibbonTab);
    return control;
}

CXTPControl* CXTPRibbonGroup::Add(int type, int id, const wchar_t* caption, int index)
{
    if (!m_pParent)
        return nullptr;
    if (index < 0 || index > GetCount())
        index = GetCount();
    CXTPControl* control = m_pParent->GetControls()->Add(type, id, L"", GetBarInsertIndex(index));
    if (!control)
        return nullptr;
    TieControl(control, index);
    if (caption)
        control->SetCaption(caption);
    if (!ShowsItsControlsOnTheBar())
        control->SetHideFlags(control->GetHideFlags() | xtpHideRibbonTab);
    return control;
}

void CXTPRibbonGroup::RemoveControl(CXTPControl* control)
{
    if (!control || IndexOf(control) == -1)
        return;
    CXTPReferenceHold<CXTPControl> hold(control);
    UntieControl(control);
    GroupRemoveFromBar(control);
}

void CXTPRibbonGroup::RemoveControl(int index)
{
    RemoveControl(GetAt(index));
}

void CXTPRibbonGroup::RemoveAllControls()
{
    while (!m_arrControls.empty())
        RemoveControl(m_arrControls.back());
}

void CXTPRibbonGroup::OnAdded()
{
    if (!m_pParent)
        return;
    CXTPControls* controls = m_pParent->GetControls();
    m_pControlGroupOption->SetRibbonGroup(this);
    m_pControlGroupPopup->SetRibbonGroup(this);
    m_pControlGroupOption->InternalAddRef();
    controls->InsertAt(m_pControlGroupOption, -1);
    m_pControlGroupPopup->InternalAddRef();
    controls->InsertAt(m_pControlGroupPopup, -1);
    m_pControlGroupOption->SetID(m_nId);
    m_pControlGroupPopup->SetID(m_nId);
    m_pControlGroupPopup->SetCaption(m_strCaption);
    m_pControlGroupPopup->SetDescription(L"");
    CXTPCommandBars* commandBars = m_pParent->GetCommandBars();
    if (commandBars && commandBars->IsActionsEnabled() && m_nId > 0) {
        if (CXTPControlAction* action = commandBars->CreateAction(m_nId)) {
            if (action->GetCaption().IsEmpty())
                action->SetCaption(m_strCaption);
            m_pControlGroupOption->SetAction(action);
            m_pControlGroupPopup->SetAction(action);
        }
    }
}

void CXTPRibbonGroup::OnRemoved()
{
    RemoveAllControls();
    // A copy in a popup leaves its popup button there: the popup goes with the copy.
    if (m_pRibbonBar && m_pParent == m_pRibbonBar) {
        if (m_pRibbonBar->GetHotGroup() == this)
            m_pRibbonBar->SetHotGroup(nullptr);
        GroupRemoveFromBar(m_pControlGroupPopup);
    }
    GroupRemoveFromBar(m_pControlGroupOption);
}

void CXTPRibbonGroup::SetRect(CRect rect)
{
    m_rcGroup = rect;
    if (m_bReduced) {
        m_pControlGroupPopup->SetHideFlags(m_pControlGroupPopup->GetHideFlags() & ~xtpHideWrap);
        m_pControlGroupPopup->SetRect(rect.left, rect.top, rect.right, rect.bottom);
    } else {
        m_pControlGroupPopup->SetHideFlags(m_pControlGroupPopup->GetHideFlags() | xtpHideWrap);
        m_pControlGroupPopup->SetRect(0, 0, 0, 0);
    }
    DWORD optionFlags = m_pControlGroupOption->GetHideFlags() & ~(xtpHideWrap | xtpHideGeneric);
    if (m_bShowOptionButton && !m_bReduced) {
        CXTPRibbonPaintManager* painter = GroupRibbonPainter(m_pParent);
        const int h = painter ? painter->GetGroupCaptionHeight() : 17;
        m_pControlGroupOption->SetRect(rect.right - h - 1, rect.bottom - h, rect.right - 3, rect.bottom - 3);
    } else {
        // Two reasons, each its own flag: the key tips read the collapse's flag alone as "open the
        // group to reach it", which a button the group never shows must not answer.
        if (m_bReduced)
            optionFlags |= xtpHideWrap;
        if (!m_bShowOptionButton)
            optionFlags |= xtpHideGeneric;
        m_pControlGroupOption->SetRect(0, 0, 0, 0);
    }
    m_pControlGroupOption->SetHideFlags(optionFlags);
}

void CXTPRibbonGroup::Draw(CDC* dc, CRect clip)
{
    CXTPRibbonPaintManager* painter = GroupRibbonPainter(m_pParent);
    if (!painter)
        return;
    painter->DrawGroup(dc, this);
    // Controls that begin a group are set off from the ones before by the theme's separator; the
    // rows of a grouping group show their runs by the grouped backgrounds instead.
    CXTPPaintManager* paintManager = m_pParent ? m_pParent->ResolvePaintManager() : nullptr;
    BOOL first = TRUE;
    for (CXTPControl* control : m_arrControls) {
        if (!control->IsVisible())
            continue;
        if (control->GetBeginGroup() && !first && !m_bControlsGrouping && paintManager)
            paintManager->DrawCommandBarSeparator(dc, m_pParent, control, TRUE);
        first = FALSE;
        CRect meet;
        if (meet.IntersectRect(control->GetRect(), clip))
            control->Draw(dc);
    }
    if (m_pControlGroupPopup->IsVisible())
        m_pControlGroupPopup->Draw(dc);
    if (m_pControlGroupOption->IsVisible())
        m_pControlGroupOption->Draw(dc);
}

int CXTPRibbonGroup::GetCaptionWidth(CDC* dc) const
{
    CXTPRibbonPaintManager* painter = GroupRibbonPainter(m_pParent);
    CString caption = m_strCaption;
    caption.Remove(L'&');
    int width = 0;
    if (dc && dc->GetSafeHdc()) {
        HGDIOBJ old = nullptr;
        if (painter && painter->GetRibbonFont()->GetSafeHandle())
            old = ::SelectObject(dc->GetSafeHdc(), painter->GetRibbonFont()->GetSafeHandle());
        SIZE size{};
        ::GetTextExtentPoint32W(dc->GetSafeHdc(), caption, caption.GetLength(), &size);
        width = size.cx;
        if (old)
            ::SelectObject(dc->GetSafeHdc(), old);
    }
    if (m_bShowOptionButton)
        width += painter ? painter->GetGroupCaptionHeight() : 17;
    return width;
}

void CXTPRibbonGroup::ArrangeInRow(CDC* dc)
{
    CXTPRibbonPaintManager* painter = GroupRibbonPainter(m_pParent);
    int x = m_rcGroup.left + 4;
    const int y = m_rcGroup.top + (painter ? painter->GetGroupCaptionHeight() : 17);
    for (CXTPControl* control : m_arrControls) {
        if (!control->IsVisible())
            continue;
        const CSize size = control->Measure(dc);
        control->SetRect(x, y, x + size.cx, y + size.cy);
        x += size.cx;
    }
}

void CXTPRibbonGroup::CopyFrom(CXTPRibbonGroup* other)
{
    if (!other || other == this)
        return;
    m_nId = other->m_nId;
    m_nIconId = other->m_nIconId;
    m_bShowOptionButton = other->m_bShowOptionButton;
    m_strCaption = other->m_strCaption;
    m_bControlsGrouping = other->m_bControlsGrouping;
    m_bControlsCentering = other->m_bControlsCentering;
    m_bAlignEditLabels = other->m_bAlignEditLabels;
    m_bVisible = other->m_bVisible;
    m_nAllowReduce = other->m_nAllowReduce;
    // The collection, and with it the tab the group draws its context images for. A group that a
    // collection holds keeps that one (the tab popup's copies belong to the copy of the tab);
    // a copy that none holds (a collapsed group's popup shows one) takes the other's.
    if (!m_pGroups || m_bHoldsCopiedCollection)
        SetCopiedCollection(other->m_pGroups);
    if (m_pParent) {
        for (CXTPControl* source : other->m_arrControls) {
            CXTPControl* copy = source->Clone(FALSE);
            if (!copy)
                continue;
            m_pParent->GetControls()->InsertAt(copy, GetBarInsertIndex(GetCount()));
            TieControl(copy, GetCount());
            copy->SetHideFlags(copy->GetHideFlags() & ~xtpHideRibbonTab);
        }
    }
    // Like the controls, the buttons' copies do not take over the other's tab visibility: a
    // minimised ribbon's groups are all hidden, and their copies show in the tab's popup.
    m_pControlGroupOption->CopyFrom(other->m_pControlGroupOption);
    m_pControlGroupPopup->CopyFrom(other->m_pControlGroupPopup);
    m_pControlGroupOption->SetHideFlags(m_pControlGroupOption->GetHideFlags() & ~xtpHideRibbonTab);
    m_pControlGroupPopup->SetHideFlags(m_pControlGroupPopup->GetHideFlags() & ~xtpHideRibbonTab);
    m_pControlGroupPopup->SetRibbonGroup(this);
    m_pControlGroupOption->SetRibbonGroup(this);
}

void CXTPRibbonGroup::SetCopiedCollection(CXTPRibbonGroups* groups)
{
    // A reference: the copy may outlive the other group's tab (the application removes it while
    // the popup shows), and the collection then stays, its tab forgotten.
    if (groups)
        groups->InternalAddRef();
    CXTPRibbonGroups* old = m_bHoldsCopiedCollection ? m_pGroups : nullptr;
    m_pGroups = groups;
    m_bHoldsCopiedCollection = groups != nullptr;
    if (old)
        old->InternalRelease();
}

void CXTPRibbonGroup::ExchangeProperties(CXTPPropExchange* px)
{
    long id = m_nId;
    ExchangeLongPropertyDefault(px, L"Id", id, 0);
    long iconId = m_nIconId;
    ExchangeLongPropertyDefault(px, L"IconId", iconId, 0);
    ExchangeBoolProperty(px, L"ShowOptionButton", m_bShowOptionButton, FALSE);
    ExchangeStringPropertyDefault(px, L"Caption", m_strCaption, L"");
    ExchangeBoolProperty(px, L"ControlsGrouping", m_bControlsGrouping, FALSE);
    ExchangeBoolProperty(px, L"ControlsCentering", m_bControlsCentering, FALSE);
    ExchangeBoolProperty(px, L"Visible", m_bVisible, TRUE);
    if (px->IsLoading()) {
        m_nId = static_cast<int>(id);
        m_nIconId = static_cast<int>(iconId);
        // A loaded group joins its bar only now that its id and caption are known: the action of
        // the group id is looked up as it joins. (A group that is in a bar already stays there.)
        if (!m_pControlGroupOption->GetControls())
            OnAdded();
    }

    CXTPPropExchangeSection controls(px->GetSection(L"Controls"));
    if (px->IsStoring()) {
        std::vector<CXTPControl*> saved;
        for (CXTPControl* control : m_arrControls)
            if (!control->IsTemporary())
                saved.push_back(control);
        CXTPPropExchangeEnumeratorPtr enumerator(controls->GetEnumerator(L"Control"));
        POSITION position = enumerator->GetPosition(static_cast<DWORD>(saved.size()));
        for (CXTPControl* control : saved) {
            if (!position)
                break;
            CXTPPropExchangeSection section(enumerator->GetNext(position));
            CObject* object = control;
            section->ExchangeObject(object, RUNTIME_CLASS(CXTPControl));
            control->ExchangeProperties(section.Get());
        }
    } else {
        // A stored control may be a control tab, whose tabs hold groups with controls again: each
        // group read is a level of the state's nesting.
        const CXTPStateNesting nesting;
        RemoveAllControls();
        CXTPPropExchangeEnumeratorPtr enumerator(controls->GetEnumerator(L"Control"));
        POSITION position = enumerator->GetPosition();
        while (position) {
            CXTPPropExchangeSection section(enumerator->GetNext(position));
            // A keyed store answers any number up to a damaged "Count" with a section of defaults:
            // the list ends at the first control the store does not have.
            if (!XTPIsSectionPresent(section.Get()))
                break;
            // The stored class must be a control: anything else fails the load before it is made.
            CObject* object = nullptr;
            if (!section->ExchangeObject(object, RUNTIME_CLASS(CXTPControl)) || !object) {
                AfxDeleteObject(object);
                AfxThrowArchiveException(CArchiveException::badClass);
            }
            auto* control = static_cast<CXTPControl*>(object);
            if (m_pParent)
                m_pParent->GetControls()->InsertAt(control, GetBarInsertIndex(GetCount()));
            TieControl(control, GetCount());
            if (!m_pParent)
                control->InternalRelease();
            control->ExchangeProperties(section.Get());
        }
        m_pControlGroupOption->SetID(m_nId);
        m_pControlGroupPopup->SetID(m_nId);
        m_pControlGroupPopup->SetCaption(m_strCaption);
    }
    CXTPPropExchangeSection option(px->GetSection(L"ControlGroupOption"));
    m_pControlGroupOption->ExchangeProperties(option.Get());
    CXTPPropExchangeSection popup(px->GetSection(L"ControlGroupPopup"));
    m_pControlGroupPopup->ExchangeProperties(popup.Get());
    if (px->IsLoading())
        UpdateControlsVisibility();
}

// ---- CXTPRibbonGroups -------------------------------------------------------------------------------------

CXTPRibbonGroups::CXTPRibbonGroups() = default;

CXTPRibbonGroups::~CXTPRibbonGroups()
{
    RemoveAll();
}

CXTPRibbonGroup* CXTPRibbonGroups::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_arrGroups[static_cast<size_t>(index)] : nullptr;
}

void CXTPRibbonGroups::Renumber()
{
    for (int i = 0; i < GetCount(); i++)
        m_arrGroups[static_cast<size_t>(i)]->m_nIndex = i;
}

void CXTPRibbonGroups::Adopt(int index, CXTPRibbonGroup* group)
{
    if (index < 0 || index > GetCount())
        index = GetCount();
    group->SetCopiedCollection(nullptr);
    group->m_pGroups = this;
    group->m_pRibbonBar = m_pRibbonBarForNew;
    group->m_pParent = m_pParentForNew;
    m_arrGroups.insert(m_arrGroups.begin() + index, group);
    Renumber();
}

CXTPRibbonGroup* CXTPRibbonGroups::InsertAt(int index, CXTPRibbonGroup* group)
{
    if (!group)
        return nullptr;
    Adopt(index, group);
    group->OnAdded();
    return group;
}

CXTPRibbonGroup* CXTPRibbonGroups::Add(const wchar_t* caption, int id, int index)
{
    auto* group = new CXTPRibbonGroup;
    group->m_strCaption = caption ? caption : L"";
    group->m_nId = id;
    return InsertAt(index, group);
}

void CXTPRibbonGroups::Remove(int index)
{
    CXTPRibbonGroup* group = GetAt(index);
    if (!group)
        return;
    m_arrGroups.erase(m_arrGroups.begin() + index);
    group->OnRemoved();
    group->m_pGroups = nullptr;
    group->InternalRelease();
    Renumber();
}

void CXTPRibbonGroups::RemoveAll()
{
    std::vector<CXTPRibbonGroup*> groups;
    groups.swap(m_arrGroups);
    for (CXTPRibbonGroup* group : groups) {
        group->OnRemoved();
        group->m_pGroups = nullptr;
        group->InternalRelease();
    }
}

void CXTPRibbonGroups::CopyFrom(CXTPRibbonGroups* other)
{
    if (!other || other == this)
        return;
    RemoveAll();
    for (CXTPRibbonGroup* source : other->m_arrGroups) {
        auto* group = static_cast<CXTPRibbonGroup*>(source->GetRuntimeClass()->CreateObject());
        if (!group)
            continue;
        InsertAt(GetCount(), group);
        group->CopyFrom(source);
    }
}

CXTPRibbonGroup* CXTPRibbonGroups::HitTest(CPoint point) const
{
    for (CXTPRibbonGroup* group : m_arrGroups)
        if (group->IsGroupVisible() && group->GetRect().PtInRect(point))
            return group;
    return nullptr;
}

BOOL CXTPRibbonGroups::ExchangeProperties(CXTPPropExchange* px)
{
    if (px->IsStoring()) {
        CXTPPropExchangeEnumeratorPtr enumerator(px->GetEnumerator(L"Group"));
        POSITION position = enumerator->GetPosition(static_cast<DWORD>(GetCount()));
        for (CXTPRibbonGroup* group : m_arrGroups) {
            if (!position)
                break;
            CXTPPropExchangeSection section(enumerator->GetNext(position));
            CObject* object = group;
            section->ExchangeObject(object, RUNTIME_CLASS(CXTPRibbonGroup));
            group->ExchangeProperties(section.Get());
        }
        return TRUE;
    }
    RemoveAll();
    CXTPPropExchangeEnumeratorPtr enumerator(px->GetEnumerator(L"Group"));
    POSITION position = enumerator->GetPosition();
    while (position) {
        CXTPPropExchangeSection section(enumerator->GetNext(position));
        // (a damaged "Count" in a keyed store ends at the first group it does not have)
        if (!XTPIsSectionPresent(section.Get()))
            break;
        CObject* object = nullptr;
        if (!section->ExchangeObject(object, RUNTIME_CLASS(CXTPRibbonGroup)) || !object) {
            AfxDeleteObject(object);
            return FALSE;
        }
        auto* group = static_cast<CXTPRibbonGroup*>(object);
        // In the collection before it is read, so that a failure in its controls releases it too;
        // it joins its bar once its keys are read (ExchangeProperties).
        Adopt(GetCount(), group);
        group->ExchangeProperties(section.Get());
    }
    return TRUE;
}
