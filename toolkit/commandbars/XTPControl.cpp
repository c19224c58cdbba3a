// The control base: texts, state, the execution road to the site, the customize-mode resizing
// and the accessible object of one item. Everything runs on the bar's user-interface thread.
//
// A control's handlers may run code that takes the control or its bar away: a command closes the
// window that holds the toolbar, a popup closes and removes its controls. Execute and the resize
// loop therefore hold references on both while they run, and look at the bar's window again
// before they touch it afterwards.

#include "toolkit/commandbars/XTPControl.h"

#include "framework/window/Wnd.h"
#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControlAction.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPFrameSkinHook.h"
#include "toolkit/commandbars/XTPShortcutManager.h"
#include "toolkit/foundation/XTPCurrentThread.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPPropExchangeArchive.h"
#include "toolkit/foundation/XTPMenuSoundPlayer.h"
#include "toolkit/foundation/XTPResourceManager.h"
#include "toolkit/themes/XTPPaintManager.h"


#include <algorithm>

IMPLEMENT_SERIAL(CXTPControl, CCmdTarget, XTP_CONTROL_SCHEMA)

BEGIN_INTERFACE_MAP(CXTPControl, CCmdTarget)
    INTERFACE_PART(CXTPControl, __uuidof(IAccessible), Accessible)
END_INTERFACE_MAP()

namespace {

// How close to a side edge (in pixels) the pointer must be for a customize-mode resize.
constexpr int kResizeEdgePixels = 3;
// The inverted frame's line width while resizing.
constexpr int kResizeFrameWidth = 2;

// Accessible roles and states (oleacc's values).
constexpr long kRoleMenuItem = 12;          // ROLE_SYSTEM_MENUITEM
constexpr long kRolePushButton = 43;        // ROLE_SYSTEM_PUSHBUTTON
constexpr long kRoleButtonMenu = 57;        // ROLE_SYSTEM_BUTTONMENU
constexpr long kStateUnavailable = 0x1;
constexpr long kStateSelectedFocusedHot = 0x86;   // selected | focused | hot-tracked
constexpr long kStatePressed = 0x8;
constexpr long kStateChecked = 0x10;
constexpr long kStateInvisible = 0x8000;
constexpr long kStateFocusable = 0x100000;
constexpr long kStateHasPopup = 0x40000000;

// The bar type of a ribbon, whose controls are buttons to an accessibility client like a
// toolbar's.
constexpr int kRibbonBarType = 3;

// The hide flags a copy does not take over: they belong to the layout of the bar the original
// control sits in, not to the control.
constexpr DWORD kLayoutHideFlags = xtpHideWrap | xtpHideDockingPosition | xtpHideScroll | xtpHideExpand;

CWnd* RoutingWindowOf(const CXTPControl* control)
{
    CXTPCommandBar* bar = control->GetParent();
    return bar ? bar->GetCommandRoutingWindow() : nullptr;
}

// Ends the tracking that executing a command closes: only the root popup's own tracking when it
// was run nested above other popups, else every bar's tracking of the thread.
void EndTrackingForCommand(CXTPCommandBar* rootBar)
{
    if (rootBar && rootBar->GetKeepOtherPopups())
        rootBar->EndTracking();
    else
        CXTPCommandBars::EndAllTracking();
}

// The popup control whose popup is `bar`, when bar is an open popup of a parent bar.
CXTPControl* PopupControlOf(CXTPCommandBar* bar)
{
    if (!bar || !bar->IsPopupBar())
        return nullptr;
    CXTPCommandBar* parentBar = bar->GetParentBar();
    CXTPControls* controls = parentBar ? parentBar->GetControls() : nullptr;
    CXTPControl* control = controls ? controls->GetAt(parentBar->GetPopupedIndex()) : nullptr;
    return control && control->GetSubBar() == bar ? control : nullptr;
}

// The drawing and the measuring of a control go through the same paint-manager slot; `draw`
// tells which.
CSize PaintControl(CXTPControl* control, CDC* dc, BOOL draw)
{
    CXTPPaintManager* paintManager = control->ResolvePaintManager();
    return paintManager ? paintManager->DrawControl(dc, control, draw) : CSize(0, 0);
}

// The cursor over a resizable control's edges; the system's west-east arrows when the program
// was linked without the toolkit's resources.
HCURSOR LoadResizeCursor()
{
    if (HCURSOR cursor = GetResourceManager()->LoadCursor(XTP_IDC_COMMANDBARS_RESIZE))
        return cursor;
    return ::LoadCursorW(nullptr, IDC_SIZEWE);
}

BSTR AllocBstr(const CString& text)
{
    return ::SysAllocStringLen(text.GetString(), static_cast<UINT>(text.GetLength()));
}

bool IsSelf(const VARIANT& childId)
{
    return CXTPAccessible::ChildIdFromVariant(&childId) == CHILDID_SELF;
}

// A control has no children of its own to answer for (its sub-bar answers for itself): the text
// and number properties answer for the control only.
HRESULT AnswerText(const VARIANT& childId, BSTR* out, const CString& text)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!IsSelf(childId))
        return E_INVALIDARG;
    *out = AllocBstr(text);
    return S_OK;
}

HRESULT AnswerNumber(const VARIANT& childId, VARIANT* out, long value)
{
    if (!out)
        return E_POINTER;
    ::VariantInit(out);
    if (!IsSelf(childId))
        return E_INVALIDARG;
    out->vt = VT_I4;
    out->lVal = value;
    return S_OK;
}

} // namespace

// ---- the document-template sets ---------------------------------------------------------------------

void CXTPControl::CDocTemplateMap::Copy(const CDocTemplateMap& other)
{
    RemoveAll();
    // A table for the other's entries: the default one, filled with thousands of ids, makes every
    // insert walk a chain of hundreds, and controls are copied again and again. Sized by what the
    // other holds, not by its table, which a damaged count may have made far larger than its ids
    // (every copy would clear and walk all of it).
    const UINT entries = static_cast<UINT>(other.GetCount());
    if (entries > 0)
        InitHashTable(std::max<UINT>(17u, (entries + entries / 2) | 1u));
    POSITION pos = other.GetStartPosition();
    while (pos) {
        UINT id = 0;
        BOOL value = FALSE;
        other.GetNextAssoc(pos, id, value);
        SetAt(id, value);
    }
}

void CXTPControl::CDocTemplateMap::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(GetCount()));
        POSITION position = GetStartPosition();
        while (position) {
            UINT id = 0;
            BOOL value = FALSE;
            GetNextAssoc(position, id, value);
            ar << id;
            ar << value;
        }
        return;
    }
    RemoveAll();
    const DWORD count = ar.ReadCount();
    // An id and its value per entry: a count beyond the bytes left is damage, not data.
    if (count > ar.GetLoadingBytesLeft() / (sizeof(UINT) + sizeof(BOOL)))
        AfxThrowArchiveException(CArchiveException::badIndex);
    if (count > 0)
        InitHashTable((count + count / 2) | 1u);   // (the map never grows its table by itself)
    for (DWORD i = 0; i < count; ++i) {
        UINT id = 0;
        BOOL value = FALSE;
        ar >> id;
        ar >> value;
        SetAt(id, value);
    }
}

// ---- life -----------------------------------------------------------------------------------------------

CXTPControl::CXTPControl() = default;

CXTPControl::~CXTPControl()
{
    // Directly, not through SetAction: a virtual call from here would not reach the kind's
    // override anyway, and the bar must not be asked for a layout by a control going away.
    if (m_pAction)
        m_pAction->RemoveControl(this);
    m_pAction = nullptr;
}

CXTPControl* CXTPControl::Clone(BOOL recursive)
{
    auto* clone = static_cast<CXTPControl*>(GetRuntimeClass()->CreateObject());
    if (clone)
        clone->CopyFrom(this, recursive);
    return clone;
}

BOOL CXTPControl::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nID == XTP_CONTROL_REDRAW_QUERY_ID && nCode == XTP_CONTROL_REDRAW_QUERY_CODE) {
        InvalidateOnBar(FALSE);
        return TRUE;
    }
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- texts and ids --------------------------------------------------------------------------------------

CString CXTPControl::GetCaption() const
{
    if (!m_strCustomCaption.IsEmpty())
        return m_strCustomCaption;
    if (!m_strCaption.IsEmpty())
        return m_strCaption;
    return m_pAction ? m_pAction->GetCaption() : CString();
}

CString CXTPControl::GetDescription() const
{
    if (!m_strDescriptionText.IsEmpty() || !m_pAction)
        return m_strDescriptionText;
    return m_pAction->GetDescription();
}

CString CXTPControl::GetTooltip() const
{
    if (!m_strTooltipText.IsEmpty() || !m_pAction)
        return m_strTooltipText;
    return m_pAction->GetTooltip();
}

void CXTPControl::SetCaption(const wchar_t* caption)
{
    CString text(caption);
    const int tab = text.Find(L'\t');
    BOOL shortcutChanged = FALSE;
    if (tab != -1) {
        const CString shortcut = text.Mid(tab + 1);
        text = text.Left(tab);
        shortcutChanged = shortcut != m_strShortcutTextAuto;
        m_strShortcutTextAuto = shortcut;
    }
    if (text != m_strCaption) {
        m_strCaption = text;
        OnCaptionChanged();
        RequestBarLayout();
    } else if (shortcutChanged) {
        RequestBarLayout();
    }
}

void CXTPControl::SetCustomCaption(const wchar_t* caption)
{
    const CString text(caption);
    if (text == m_strCustomCaption)
        return;
    m_strCustomCaption = text;
    // The caption shown changed: a kind that reads its caption (the markup label) reads it again.
    OnCaptionChanged();
    RequestBarLayout();
}

void CXTPControl::SetCaptionFromResource(UINT stringId)
{
    BOOL failed = FALSE;
    const CString text = GetResourceManager()->LoadString(stringId, &failed);
    if (!failed)
        SetCaption(text);
}

void CXTPControl::SetID(int id)
{
    if (id == m_nId)
        return;
    BOOL failed = FALSE;
    const CString prompt = GetResourceManager()->LoadString(static_cast<UINT>(id), &failed);
    if (!failed)
        ApplyPromptString(this, prompt);
    m_nId = id;
}

CString CXTPControl::GetShortcutLabel() const
{
    if (!m_strShortcutText.IsEmpty())
        return m_strShortcutText;
    if (m_pAction && !m_pAction->GetShortcutText().IsEmpty())
        return m_pAction->GetShortcutText();
    return m_strShortcutTextAuto;
}

CString CXTPControl::GetShortcutLabelOrKeys() const
{
    CString text = GetShortcutLabel();
    if (!text.IsEmpty())
        return text;
    CXTPCommandBars* commandBars = GetCommandBars();
    if (CXTPShortcutManager* shortcuts = commandBars ? commandBars->GetShortcutManager() : nullptr)
        shortcuts->GetShortcutText(m_nId, text);
    return text;
}

CString CXTPControl::GetKeyboardTipText() const
{
    if (!m_strKeyboardTip.IsEmpty() || !m_pAction)
        return m_strKeyboardTip;
    return m_pAction->GetKeyboardTip();
}

int CXTPControl::GetIconIdUsed() const
{
    if (m_nCustomIconId != 0)
        return m_nCustomIconId;
    if (m_nIconId > 0)
        return m_nIconId;
    if (m_pAction)
        return m_pAction->GetIconId() > 0 ? m_pAction->GetIconId() : m_pAction->GetID();
    return m_nId;
}

XTP_PROMPT_PARTS SplitPromptString(const CString& prompt)
{
    XTP_PROMPT_PARTS parts;
    parts.hasBreak = prompt.Find(L'\n') != -1;
    if (!parts.hasBreak) {
        parts.description = prompt;
        parts.tooltip = prompt;
        return parts;
    }
    // Empty parts count: "desc\ntip\n\nK" has an empty caption and the keyboard tip "K".
    CString* fields[] = {&parts.description, &parts.tooltip, &parts.caption, &parts.keyboardTip};
    int start = 0;
    for (CString* field : fields) {
        const int end = prompt.Find(L'\n', start);
        *field = end == -1 ? prompt.Mid(start) : prompt.Mid(start, end - start);
        if (end == -1)
            break;
        start = end + 1;
    }
    return parts;
}

void ApplyPromptString(CXTPControl* control, const CString& prompt)
{
    if (!control || prompt.IsEmpty())
        return;
    const XTP_PROMPT_PARTS parts = SplitPromptString(prompt);
    control->SetTooltip(parts.tooltip);
    control->SetDescription(parts.description);
    if (control->GetOwnCaption().IsEmpty())
        control->SetCaption(parts.caption.IsEmpty() ? parts.tooltip : parts.caption);
    // The control's own tip, not the action's: an own tip shows before the action's.
    if (control->GetOwnKeyboardTip().IsEmpty())
        control->SetKeyboardTip(parts.keyboardTip);
}

// ---- state ------------------------------------------------------------------------------------------------

BOOL CXTPControl::GetEnabled() const
{
    if (m_pParent) {
        const int override = m_pParent->GetControlEnabledOverride(this);
        if (override != -1)
            return override;
    }
    if (m_nEnabled != -1)
        return m_nEnabled;
    return m_pAction ? m_pAction->GetEnabled() : TRUE;
}

int CXTPControl::GetChecked() const
{
    if (m_nChecked != -1)
        return m_nChecked;
    return m_pAction ? m_pAction->GetChecked() : 0;
}

void CXTPControl::SetBeginGroup(BOOL beginGroup)
{
    SetLayoutValue(m_bBeginGroup, beginGroup);
}

void CXTPControl::SetEnabled(int enabled)
{
    if (m_nEnabled == enabled)
        return;
    m_nEnabled = enabled;
    OnEnabledChanged();
    InvalidateOnBar(TRUE);
}

void CXTPControl::SetChecked(int checked)
{
    if (m_nChecked == checked)
        return;
    m_nChecked = checked;
    InvalidateOnBar(TRUE);
}

void CXTPControl::SetRect(int left, int top, int right, int bottom)
{
    m_rcControl.SetRect(left, top, right, bottom);
}

BOOL CXTPControl::IsVisible(DWORD mask) const
{
    if (m_dwHideFlags & ~mask)
        return FALSE;
    return !m_pAction || m_pAction->IsVisible();
}

BOOL CXTPControl::IsOnGlass() const
{
    if (!m_pParent)
        return FALSE;
    if (m_pParent->IsRectOnGlass(GetRect()))
        return TRUE;
    if (!m_pParent->IsTopBarOfSkinnedFrame())
        return FALSE;
    CXTPCommandBars* commandBars = m_pParent->FindCommandBars();
    CXTPFrameSkinHook* hook = commandBars ? commandBars->GetFrameHook() : nullptr;
    return hook && hook->IsDwmEnabled();
}

void CXTPControl::SetVisible(BOOL visible)
{
    const DWORD flags = visible ? (m_dwHideFlags & ~xtpHideGeneric) : (m_dwHideFlags | xtpHideGeneric);
    if (flags == m_dwHideFlags)
        return;
    SetHideFlags(flags);
    RequestBarLayout();
}

void CXTPControl::SetDefaultItem(BOOL defaultItem)
{
    SetLayoutValue(m_bDefaultItem, defaultItem);
}

void CXTPControl::SetRarelyUsed(BOOL rarelyUsed)
{
    m_bRarelyUsed = rarelyUsed;
    if (!rarelyUsed)
        m_dwHideFlags &= ~xtpHideExpand;
}

void CXTPControl::SetStyle(int style)
{
    SetLayoutValue(m_buttonStyle, style);
}

int CXTPControl::GetEffectiveStyle() const
{
    if (m_buttonCustomStyle != -1)
        return m_buttonCustomStyle;
    if (m_buttonStyle != xtpButtonAutomatic)
        return m_buttonStyle;
    if (m_buttonKindStyle != xtpButtonAutomatic)
        return m_buttonKindStyle;
    return m_pParent ? m_pParent->GetDefaultButtonStyle() : xtpButtonAutomatic;
}

void CXTPControl::SetWidth(int width)
{
    SetLayoutValue(m_nWidth, width);
}

void CXTPControl::SetHeight(int height)
{
    SetLayoutValue(m_nHeight, height);
}

CSize CXTPControl::GetButtonSize() const
{
    return m_pParent ? m_pParent->GetButtonSize() : CSize(0, 0);
}

CSize CXTPControl::GetIconSize() const
{
    if (m_szIcon.cx != 0 || m_szIcon.cy != 0)
        return m_szIcon;
    return m_pParent ? m_pParent->GetIconSize() : CSize(0, 0);
}

BOOL CXTPControl::IsCaptionVisible() const
{
    if (m_pParent && m_pParent->GetType() == xtpBarTypePopup)
        return TRUE;
    if (GetCaption().IsEmpty())
        return FALSE;
    switch (GetEffectiveStyle()) {
    case xtpButtonCaption:
    case xtpButtonIconAndCaption:
    case xtpButtonIconAndCaptionBelow:
        return TRUE;
    case xtpButtonIcon:
        return FALSE;
    default:
        break;
    }
    switch (m_controlType) {
    case xtpControlButton:
    case xtpControlButtonPopup:
    case xtpControlSplitButtonPopup:
        return GetIcon(0) == nullptr;
    case xtpControlPopup:
    case xtpControlLabel:
    case xtpControlCheckBox:
    case xtpControlRadioButton:
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CXTPControl::IsIconShown() const
{
    if (!GetIcon(GetIconSize().cx))
        return FALSE;
    if (m_pParent && m_pParent->GetType() == xtpBarTypePopup)
        return TRUE;
    const int style = GetEffectiveStyle();
    return style == xtpButtonIcon || style == xtpButtonIconAndCaption;
}

CXTPImageManagerIcon* CXTPControl::GetIcon(int width) const
{
    const int id = GetIconIdUsed();
    if (id == 0)
        return nullptr;
    CXTPImageManager* imageManager = ResolveImageManager();
    return imageManager ? imageManager->LookupIcon(static_cast<UINT>(id), width) : nullptr;
}

BOOL CXTPControl::IsEqual(CXTPControl* other) const
{
    if (!other)
        return FALSE;
    return GetEffectiveStyle() == other->GetEffectiveStyle() && m_controlType == other->m_controlType &&
           m_nId == other->m_nId && m_dwFlags == other->m_dwFlags && m_bBeginGroup == other->m_bBeginGroup &&
           GetIconIdUsed() == other->GetIconIdUsed() && m_strCaption == other->m_strCaption &&
           m_strTooltipText == other->m_strTooltipText && m_strDescriptionText == other->m_strDescriptionText &&
           m_strCustomCaption == other->m_strCustomCaption && m_buttonCustomStyle == other->m_buttonCustomStyle &&
           m_strParameter == other->m_strParameter &&
           (m_dwHideFlags & xtpHideCustomize) == (other->m_dwHideFlags & xtpHideCustomize) &&
           m_nWidth == other->m_nWidth;
}

void CXTPControl::CopyFrom(CXTPControl* other, BOOL /*recursive*/)
{
    if (!other || other == this)
        return;
    m_nId = other->m_nId;
    SetAction(other->m_pAction);
    m_nTag = other->m_nTag;
    m_dwFlags = other->m_dwFlags;
    m_controlType = other->m_controlType;
    m_strCaption = other->m_strCaption;
    m_strShortcutText = other->m_strShortcutText;
    m_strShortcutTextAuto = other->m_strShortcutTextAuto;
    m_strTooltipText = other->m_strTooltipText;
    m_strDescriptionText = other->m_strDescriptionText;
    m_strParameter = other->m_strParameter;
    m_strKeyboardTip = other->m_strKeyboardTip;
    m_nCustomIconId = other->m_nCustomIconId;
    m_nIconId = other->m_nIconId;
    m_nHelpId = other->m_nHelpId;
    m_bTemporary = other->m_bTemporary;
    m_strCustomCaption = other->m_strCustomCaption;
    m_strCategory = other->m_strCategory;
    m_dwHideFlags = other->m_dwHideFlags & ~kLayoutHideFlags;
    m_bDefaultItem = other->m_bDefaultItem;
    m_nEnabled = other->m_nEnabled;
    m_nChecked = other->m_nChecked;
    m_buttonCustomStyle = other->m_buttonCustomStyle;
    m_buttonStyle = other->m_buttonStyle;
    m_nWidth = std::max(other->m_nWidth, GetCustomizeMinWidth());
    m_nHeight = other->m_nHeight;
    m_szIcon = other->m_szIcon;
    m_bBeginGroup = other->m_bBeginGroup;
    m_bCloseSubMenuOnClick = other->m_bCloseSubMenuOnClick;
    m_nExecuteOnPressInterval = other->m_nExecuteOnPressInterval;
    m_mapDocTemplatesAssigned.Copy(other->m_mapDocTemplatesAssigned);
    m_mapDocTemplatesExcluded.Copy(other->m_mapDocTemplatesExcluded);
    OnCaptionChanged();
}

namespace {

// A long property kept in an int-sized field.
template <typename T>
void ExchangeControlLong(CXTPPropExchange* px, const wchar_t* name, T& field, long defaultValue)
{
    long value = static_cast<long>(field);
    ExchangeLongPropertyDefault(px, name, value, defaultValue);
    if (px->IsLoading())
        field = static_cast<T>(value);
}

// A set of document-template menu ids, serialized whole through the exchange (an object in a
// property): written always in a positional store, in a keyed one only when not empty. A set that
// does not read back fails a positional store's load, whose later values would be read from the
// wrong place; a keyed store keeps what it has.
void ExchangeControlTemplateSet(CXTPPropExchange* px, const wchar_t* name, CXTPControl::CDocTemplateMap& map)
{
    const BOOL keyed = px->AllowsOmittedValues();
    if (keyed && px->IsStoring() && map.GetCount() == 0)
        return;
    if (!ExchangeSerializedObject(px, name, &map) && px->IsLoading() && !keyed)
        AfxThrowArchiveException(CArchiveException::badIndex);
}

} // namespace

void CXTPControl::ExchangeProperties(CXTPPropExchange* px)
{
    if (!px)
        return;
    const int schema = px->m_nSchema;
    ExchangeControlLong(px, L"Type", m_controlType, 1);
    ExchangeControlLong(px, L"Id", m_nId, -1);
    ExchangeControlLong(px, L"IconId", m_nIconId, 0);
    ExchangeBoolProperty(px, L"BeginGroup", m_bBeginGroup, FALSE);
    ExchangeControlLong(px, L"Tag", m_nTag, 0);
    ExchangeControlLong(px, L"Flags", m_dwFlags, 0);
    ExchangeControlLong(px, L"HideFlags", m_dwHideFlags, 0);
    ExchangeStringPropertyDefault(px, L"Caption", m_strCaption, L"");
    ExchangeStringPropertyDefault(px, L"ShortcutText", m_strShortcutText, L"");
    ExchangeStringPropertyDefault(px, L"TooltipText", m_strTooltipText, L"");
    ExchangeStringPropertyDefault(px, L"DescriptionText", m_strDescriptionText, L"");
    ExchangeStringPropertyDefault(px, L"Parameter", m_strParameter, L"");
    ExchangeControlLong(px, L"CustomIconId", m_nCustomIconId, 0);
    ExchangeStringPropertyDefault(px, L"CustomCaption", m_strCustomCaption, L"");
    if (schema > 1)
        ExchangeStringPropertyDefault(px, L"Category", m_strCategory, L"");
    const auto* params = static_cast<const XTP_COMMANDBARS_PROPEXCHANGE_PARAM*>(px->m_pContext);
    if (m_nCustomIconId > 0) {
        // The icon the user drew travels with the control; both directions find the image
        // manager the same way, so that a positional stream stays in step.
        CXTPImageManager* images = params && params->pCommandBars ? params->pCommandBars->ResolveImageManager()
                                                                  : GetGlobalImageManager();
        CXTPPropExchangeSection icon(px->GetSection(L"CustomIcon"));
        if (images && icon)
            images->ExchangeIconSet(static_cast<UINT>(m_nCustomIconId), icon.Get());
    }
    if (schema > 3) {
        ExchangeControlTemplateSet(px, L"DocTemplatesExcluded", m_mapDocTemplatesExcluded);
        ExchangeControlTemplateSet(px, L"DocTemplatesAssigned", m_mapDocTemplatesAssigned);
        ExchangeBoolProperty(px, L"DefaultItem", m_bDefaultItem, FALSE);
    }
    if (schema > 6)
        ExchangeBoolProperty(px, L"CloseSubMenuOnClick", m_bCloseSubMenuOnClick, TRUE);
    if (schema > 7) {
        ExchangeControlLong(px, L"CustomStyle", m_buttonCustomStyle, -1);
        if (px->IsLoading() && schema < 18 && m_buttonCustomStyle == 0)
            m_buttonCustomStyle = -1;
    }
    if (schema > 16)
        ExchangeControlLong(px, L"HelpId", m_nHelpId, 0);
    if (schema > 17)
        ExchangeControlLong(px, L"Style", m_buttonStyle, 0);
    if (schema > 18) {
        ExchangeControlLong(px, L"Width", m_nWidth, 0);
        ExchangeControlLong(px, L"Height", m_nHeight, 0);
        if (px->IsLoading()) {
            m_nWidth = XTPBoundedStoredControlSide(m_nWidth);
            m_nHeight = XTPBoundedStoredControlSide(m_nHeight);
        }
        ExchangeControlLong(px, L"ExecuteOnPressInterval", m_nExecuteOnPressInterval, 0);
    }
    if (schema > 22)
        ExchangeStringPropertyDefault(px, L"ShortcutTextAuto", m_strShortcutTextAuto, L"");
    if (schema > 23)
        ExchangeStringPropertyDefault(px, L"KeyboardTip", m_strKeyboardTip, L"");
    if (schema > 25)
        ExchangeSizeProperty(px, L"IconSize", m_szIcon, CSize(0, 0));
    if (!px->IsLoading())
        return;
    m_szIcon = XTPBoundedStoredSize(m_szIcon);
    // The command bars' action of the id, whether or not they make actions for new controls.
    if (params && params->pCommandBars) {
        if (CXTPControlAction* action = params->pCommandBars->FindAction(m_nId))
            SetAction(action);
    }
    OnCaptionChanged();
}

BOOL CXTPControl::CanBeCustomized() const
{
    if (m_pParent && m_pParent->IsCustomizable() && !(m_dwFlags & xtpFlagNoMovable))
        return TRUE;
    const CXTPCommandBars* commandBars = GetCommandBars();
    return commandBars && commandBars->IsCustomizeAllBarsEnabled();
}

// ---- where it lives -------------------------------------------------------------------------------------

CXTPCommandBars* CXTPControl::GetCommandBars() const
{
    if (m_pParent) {
        if (CXTPCommandBars* commandBars = m_pParent->FindCommandBars())
            return commandBars;
    }
    return m_pControls ? m_pControls->GetCommandBars() : nullptr;
}

void CXTPControl::RequestBarLayout()
{
    // The bar lays itself out at its next idle update; controls change in batches.
    if (m_pParent)
        m_pParent->m_dwPendingWork |= 1;
}

void CXTPControl::InvalidateOnBar(BOOL animate)
{
    if (m_pParent && IsVisible())
        m_pParent->Redraw(&m_rcControl, animate);
}

CXTPPaintManager* CXTPControl::ResolvePaintManager() const
{
    if (m_pParent)
        return m_pParent->ResolvePaintManager();
    if (CXTPCommandBars* commandBars = GetCommandBars())
        return commandBars->ResolvePaintManager();
    return GetGlobalPaintManager();
}

CXTPImageManager* CXTPControl::ResolveImageManager() const
{
    if (m_pParent)
        return m_pParent->ResolveImageManager();
    if (CXTPCommandBars* commandBars = GetCommandBars())
        return commandBars->ResolveImageManager();
    return GetGlobalImageManager();
}

BOOL CXTPControl::IsParentInCustomizeMode() const
{
    CXTPCommandBars* commandBars = GetCommandBars();
    return commandBars && commandBars->IsCustomizeMode();
}

CSize CXTPControl::Measure(CDC* dc)
{
    return PaintControl(this, dc, FALSE);
}

void CXTPControl::Draw(CDC* dc)
{
    PaintControl(this, dc, TRUE);
}

// ---- actions ------------------------------------------------------------------------------------------------

void CXTPControl::SetAction(CXTPControlAction* action)
{
    if (action == m_pAction)
        return;
    if (m_pAction) {
        m_pAction->RemoveControl(this);
        m_pAction = nullptr;
        SetStateRaw(1, 0);
    }
    if (action) {
        action->AddControl(this);
        m_pAction = action;
        SetStateRaw(-1, -1);
        m_nId = action->GetID();
        // Own texts would hide the action's, which every control of the command shares.
        m_strCaption.Empty();
        m_strTooltipText.Empty();
        m_strDescriptionText.Empty();
        m_strCategory.Empty();
        m_strShortcutText.Empty();
        m_strKeyboardTip.Empty();
    }
    // The caption shown is now the new action's (or, leaving it, the control's own).
    OnCaptionChanged();
    RequestBarLayout();
}

void CXTPControl::OnActionChanged(int property)
{
    if (property == xtpActionCaption)
        OnCaptionChanged();
    else if (property == xtpActionEnabled)
        OnEnabledChanged();
}

void CXTPControl::OnRemoved()
{
    SetAction(nullptr);
}

void CXTPControl::CollectBarsForSaving(void* barList)
{
    if (CXTPCommandBar* subBar = GetSubBar())
        subBar->CollectBarsForSaving(barList);
}

// ---- execution -----------------------------------------------------------------------------------------------

void CXTPControl::Execute()
{
    GetMenuSoundPlayer().Play(CXTPMenuSoundPlayer::SoundCommand);

    CXTPCommandBar* bar = m_pParent;
    m_nPressed = !bar || bar->GetPosition() != xtpBarPopup ? 2 : 0;

    if (CXTPCommandBars* commandBars = GetCommandBars()) {
        if (m_nId != 0)
            commandBars->MarkCommandUsed(static_cast<UINT>(m_nId));
        // Choosing an item of a submenu uses the submenu's command as well (adaptive menus).
        CXTPControl* popupControl = PopupControlOf(bar);
        if (popupControl && popupControl->GetID() != 0)
            commandBars->MarkCommandUsed(static_cast<UINT>(popupControl->GetID()));
    }

    CXTPCommandBar* rootBar = bar ? bar->GetRootParentBar() : nullptr;
    if (int* returnTarget = rootBar ? rootBar->GetReturnCommandTarget() : nullptr) {
        // A popup run for its answer: the caller gets the id, the site gets no command.
        *returnTarget = m_nId;
        EndTrackingForCommand(rootBar);
        return;
    }

    // The command may close the window that holds the bar or remove the bar: both objects stay
    // alive until the end, and the bar is touched afterwards only while its window still exists.
    CXTPReferenceHold<CXTPControl> holdControl(this);
    CXTPReferenceHold<CXTPCommandBar> holdBar(bar);
    const HWND barWindow = bar ? bar->GetSafeHwnd() : nullptr;

    // Ending the tracking closes popups, whose close reaches the site (0x285D): an answer that
    // closed the routing frame leaves no window for the command, nor its object to ask.
    CWnd* routing = bar ? bar->GetCommandRoutingWindow() : nullptr;
    const HWND routingWindow = routing ? routing->GetSafeHwnd() : nullptr;
    if (m_bCloseSubMenuOnClick)
        EndTrackingForCommand(rootBar);
    if (m_nId != 0 && (!routingWindow || ::IsWindow(routingWindow)))
        ExecuteCommand(this, routingWindow ? routing : (bar ? bar->GetCommandRoutingWindow() : nullptr));

    if (!m_bCloseSubMenuOnClick || m_nPressed) {
        m_nPressed = 0;
        const bool barAlive = barWindow && ::IsWindow(barWindow) && bar->GetSafeHwnd() == barWindow;
        if (barAlive) {
            bar->OnIdleUpdate();
            if (m_pParent == bar)
                InvalidateOnBar(FALSE);
        }
    }
}

LRESULT CXTPControl::NotifySite(UINT code)
{
    NMXTPCONTROL record;
    return NotifySiteWithRecord(code, &record);
}

LRESULT CXTPControl::NotifySiteWithRecord(UINT code, NMXTPCONTROL* record)
{
    if (!m_pParent)
        return 0;
    return SendControlNotification(this, m_pParent->GetCommandRoutingWindow(), code, record);
}

LRESULT SendControlNotification(CXTPControl* control, CWnd* window, UINT code, NMXTPCONTROL* record)
{
    if (!control)
        return 0;
    if (!window)
        window = RoutingWindowOf(control);
    if (!window || !window->GetSafeHwnd())
        return 0;
    NMXTPCONTROL ownRecord;
    if (!record)
        record = &ownRecord;
    const UINT id = static_cast<UINT>(control->GetID());
    record->hdr.hwndFrom = nullptr;
    record->hdr.idFrom = id;
    record->hdr.code = code;
    record->pControl = control;

    const HWND target = window->GetSafeHwnd();
    if (LRESULT answer = window->SendMessage(XTPWM_CONTROLNOTIFY, id, reinterpret_cast<LPARAM>(record)))
        return answer;
    // A handler that closed the window (a frame deletes itself with it) answers 0: nothing of it,
    // nor of the control, is asked again.
    if (!::IsWindow(target))
        return 0;
    // The ON_NOTIFY entries of the window's command road (the frame, its view, the document).
    LRESULT result = 0;
    AFX_NOTIFY notify = {&result, &record->hdr};
    if (window->OnCmdMsg(id, static_cast<int>(MAKELONG(code, WM_NOTIFY)), &notify, nullptr))
        return result;
    return 0;
}

void ExecuteCommand(CXTPControl* control, CWnd* window)
{
    if (!control)
        return;
    if (!window)
        window = RoutingWindowOf(control);
    if (!window || !window->GetSafeHwnd())
        return;
    // The notification's handler may close the window, and a frame deletes its object with it, or
    // remove the control: the command goes on through the handle and id copied before it.
    const HWND target = window->GetSafeHwnd();
    const WPARAM id = static_cast<WPARAM>(control->GetID());
    if (SendControlNotification(control, window, XTP_CN_EXECUTE) != 0)
        return;
    if (::IsWindow(target))
        ::SendMessageW(target, WM_COMMAND, id, 0);
}

// ---- selection and mouse ------------------------------------------------------------------------------------

BOOL CXTPControl::SetSelectionState(int state)
{
    if (m_nSelected == state)
        return FALSE;
    // Closing another control's popup and the selection's notice reach the site, whose answer may
    // remove this control or its bar: both are held, and the bar hears of the selection only while
    // the control is still on it.
    CXTPReferenceHold<CXTPControl> hold(this);
    CXTPCommandBar* bar = m_pParent;
    CXTPReferenceHold<CXTPCommandBar> holdBar(bar);
    if (bar && (state == xtpSelectedByKeyboardForward || state == xtpSelectedByKeyboardBackward)) {
        // Moving on with the keys closes the popup that another control has open.
        const int open = bar->GetPopupedIndex();
        if (open != -1 && open != m_nIndex)
            bar->OpenControlPopup(-1);
    }
    m_nSelected = state;
    if (bar && m_pParent == bar)
        bar->OnControlSelected(state != xtpNotSelected, this);
    // A disabled control shows no hot state, so the mouse passing over it changes nothing.
    if (state == xtpSelectedByMouse && !GetEnabled())
        return TRUE;
    InvalidateOnBar(state == xtpNotSelected);
    return TRUE;
}

void CXTPControl::OnLButtonDown(CPoint point)
{
    if (IsParentInCustomizeMode() && !CanBeCustomized())
        return;
    OnClick(FALSE, point);
}

BOOL CXTPControl::OnLButtonDblClk(CPoint point)
{
    OnClick(FALSE, point);
    return TRUE;
}

void CXTPControl::OnHoverOpen()
{
    CXTPCommandBar* bar = m_pParent;
    if (!bar)
        return;
    // The closed popup's handlers may remove the bar: held, and left alone once its window went.
    CXTPReferenceHold<CXTPCommandBar> hold(bar);
    const HWND window = bar->GetSafeHwnd();
    const BOOL closed = bar->GetPopupedIndex() != -1;
    bar->OpenControlPopup(-1);
    if (window && (!::IsWindow(window) || bar->GetSafeHwnd() != window))
        return;
    if (closed && bar->GetTrackingMode() == 2 && !bar->IsPopupBar())
        bar->SetTrackingState(0);
}

// ---- customize mode -------------------------------------------------------------------------------------------

BOOL CXTPControl::IsOnResizeEdge(CPoint point) const
{
    if (!IsCustomizeResizable() || !m_rcControl.PtInRect(point))
        return FALSE;
    return point.x < m_rcControl.left + kResizeEdgePixels || point.x >= m_rcControl.right - kResizeEdgePixels;
}

void CXTPControl::OnCustomizeMouseMove(CPoint point)
{
    if (IsOnResizeEdge(point))
        ::SetCursor(LoadResizeCursor());
}

void CXTPControl::OnCustomizeDragOverControl(CXTPControl* /*dragged*/, CPoint /*point*/)
{
    if (!m_pParent)
        return;
    m_pParent->OpenControlPopup(-1);
    m_pParent->ClearSelection();
}

BOOL CXTPControl::CustomizeResize(CPoint point)
{
    CXTPCommandBar* bar = m_pParent;
    if (!bar || !bar->GetSafeHwnd() || !IsOnResizeEdge(point))
        return FALSE;
    CXTPReferenceHold<CXTPControl> holdControl(this);
    CXTPReferenceHold<CXTPCommandBar> holdBar(bar);

    CXTPCommandBars* commandBars = GetCommandBars();
    if (commandBars)
        commandBars->SetCustomizeSelection(nullptr);
    bar->Redraw();
    bar->UpdateWindow();

    XTP_RESIZE_TRACK track;
    track.captureWindow = bar->GetSafeHwnd();
    track.screenRect = m_rcControl;
    bar->ClientToScreen(&track.screenRect);
    // A press in the left edge's pixels moves the left edge, anywhere else the right one.
    track.rightEdge = point.x - m_rcControl.left > kResizeEdgePixels - 1;
    CPoint screenPoint = point;
    bar->ClientToScreen(&screenPoint);
    track.pointerOffset = (track.rightEdge ? track.screenRect.right : track.screenRect.left) - screenPoint.x;
    track.minWidth = GetCustomizeMinWidth();
    const int oldWidth = track.screenRect.Width();

    const int result = TrackCustomizeResize(track);
    // A close of the frame dispatched by the loop takes the command bars with the bar's window.
    if (!::IsWindow(track.captureWindow))
        return TRUE;

    if (commandBars)
        commandBars->SetCustomizeSelection(this);
    if (!bar->GetSafeHwnd())
        return TRUE;
    if (result == xtpResizeCommitted && track.screenRect.Width() != oldWidth) {
        int width = track.screenRect.Width();
        if (bar->GetType() == xtpBarTypePopup) {
            // A popup's controls are measured without the icon column the bar adds to each.
            if (CXTPPaintManager* paintManager = ResolvePaintManager())
                width -= paintManager->GetIconColumnWidth(bar);
        }
        SetWidth(width);
        bar->RecalcLayout();
    }
    bar->Redraw();
    return TRUE;
}

void CXTPControl::CustomizeStartDrag(CPoint point)
{
    CXTPCommandBar* bar = m_pParent;
    if (!bar)
        return;
    {
        // Closing the other popup and the selection reach the site, which may take this control
        // or its bar away, or close the frame: then there is nothing to drag.
        CXTPReferenceHold<CXTPControl> hold(this);
        CXTPReferenceHold<CXTPCommandBar> holdBar(bar);
        const HWND window = bar->GetSafeHwnd();
        const auto gone = [this, bar, window] {
            return m_pParent != bar || (window && (!::IsWindow(window) || bar->GetSafeHwnd() != window));
        };
        const int open = bar->GetPopupedIndex();
        if (open != -1 && open != m_nIndex)
            bar->OpenControlPopup(-1);
        if (!gone())
            bar->ClearSelection();
        if (gone())
            return;
    }

    CXTPCommandBars* commandBars = GetCommandBars();
    if (!commandBars)
        return;
    if (commandBars->GetCustomizeSelection() == this && IsCustomizeResizable() && CustomizeResize(point))
        return;
    {
        // The site hears of the new selection, and its answer may take this control or its bar
        // away, or close the frame with the command bars: then nothing is dragged.
        CXTPReferenceHold<CXTPControl> hold(this);
        CXTPReferenceHold<CXTPCommandBar> holdBar(bar);
        const HWND window = bar->GetSafeHwnd();
        commandBars->SetCustomizeSelection(this);
        if (m_pParent != bar || (window && (!::IsWindow(window) || bar->GetSafeHwnd() != window)))
            return;
    }
    // A locked control can be framed but not moved; command bars that ended drag nothing.
    if ((m_dwFlags & xtpFlagNoMovable) || !commandBars->GetDragTracker())
        return;
    // The drop may destroy a popup bar; the bar and the control stay alive until the end.
    bar->InternalAddRef();
    InternalAddRef();
    const int result = commandBars->GetDragTracker()->DoDragDrop(this, FALSE);
    if ((result == xtpDropNone || result == xtpDropMove) && m_pControls) {
        // Moved elsewhere, or dragged off every bar: the control leaves this bar.
        bar->OpenControlPopup(-1);
        bar->ClearSelection();
        if (commandBars->GetCustomizeSelection() == this)
            commandBars->SetCustomizeSelection(nullptr);
        CXTPControls* controls = m_pControls;
        CXTPControl* next = m_nIndex + 1 < controls->GetCount() ? controls->GetAt(m_nIndex + 1) : nullptr;
        if (next && m_bBeginGroup)
            next->SetBeginGroup(TRUE);
        if (next && m_nIndex == 0)
            next->SetBeginGroup(FALSE);
        controls->Remove(this);
        bar->RecalcLayout();
    }
    InternalRelease();
    bar->InternalRelease();
}

namespace {

// The desktop state of one resize: the capture, the update lock, the DC and the frame drawn. Every
// way out of the loop puts them back in this order.
class CResizeTrackScope {
public:
    explicit CResizeTrackScope(HWND captureWindow) : m_captureWindow(captureWindow)
    {
        ::SetCapture(captureWindow);
        m_desktop = ::GetDesktopWindow();
        m_locked = ::LockWindowUpdate(m_desktop);
        // DCX_LOCKWINDOWUPDATE draws through the lock we hold; without the lock (another window
        // holds it) plain drawing is all there is.
        m_dc = ::GetDCEx(m_desktop, nullptr, DCX_WINDOW | DCX_CACHE | (m_locked ? DCX_LOCKWINDOWUPDATE : 0));
    }
    CResizeTrackScope(const CResizeTrackScope&) = delete;
    CResizeTrackScope& operator=(const CResizeTrackScope&) = delete;
    ~CResizeTrackScope()
    {
        if (m_frameShown)
            InvertFrame(m_frame);
        if (::GetCapture() == m_captureWindow)
            ::ReleaseCapture();
        if (m_locked)
            ::LockWindowUpdate(nullptr);
        if (m_dc)
            ::ReleaseDC(m_desktop, m_dc);
    }

    // Inverts the old frame away and draws the new one.
    void ShowFrame(const CRect& rect)
    {
        if (m_frameShown && rect == m_frame)
            return;
        if (m_frameShown)
            InvertFrame(m_frame);
        m_frame = rect;
        m_frameShown = true;
        InvertFrame(m_frame);
    }

private:
    void InvertFrame(const CRect& rect) const
    {
        if (!m_dc)
            return;
        const int w = kResizeFrameWidth;
        ::PatBlt(m_dc, rect.left, rect.top, rect.Width(), w, DSTINVERT);
        ::PatBlt(m_dc, rect.left, rect.bottom - w, rect.Width(), w, DSTINVERT);
        ::PatBlt(m_dc, rect.left, rect.top + w, w, rect.Height() - 2 * w, DSTINVERT);
        ::PatBlt(m_dc, rect.right - w, rect.top + w, w, rect.Height() - 2 * w, DSTINVERT);
    }

    HWND m_captureWindow;            // not owned
    HWND m_desktop = nullptr;        // not owned
    BOOL m_locked = FALSE;
    HDC m_dc = nullptr;              // owned: released to the desktop window
    CRect m_frame;
    bool m_frameShown = false;
};

// Takes one message the loop does not own and dispatches it through the thread's pump; false
// when it was WM_QUIT, which is then posted again for the loop outside.
bool PumpOtherMessage()
{
    // Dispatched as it comes, untranslated (a key typed meanwhile makes no character); a quit is
    // handed on to the loop outside.
    MSG msg;
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
        ::PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
    }
    if (got != -1)
        ::DispatchMessageW(&msg);
    return true;
}

} // namespace

int TrackCustomizeResize(XTP_RESIZE_TRACK& track)
{
    CHandlingScope handling;    // a loop: what its messages end is freed once it is over
    CResizeTrackScope scope(track.captureWindow);
    ::SetCursor(LoadResizeCursor());
    CRect rect = track.screenRect;
    scope.ShowFrame(rect);

    int result = xtpResizeCancelled;
    for (;;) {
        if (::GetCapture() != track.captureWindow)
            break;
        MSG msg;
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            ::WaitMessage();
            continue;
        }
        const UINT message = msg.message;
        const bool owned = message == WM_QUIT || message == WM_MOUSEMOVE || message == WM_LBUTTONUP ||
                           (message == WM_KEYDOWN && msg.wParam == VK_ESCAPE);
        if (!owned) {
            if (!PumpOtherMessage()) {
                result = xtpResizeQuit;
                break;
            }
            continue;
        }
        ::PeekMessageW(&msg, nullptr, message, message, PM_REMOVE);
        if (message == WM_QUIT) {
            // Swallowing it would leave the program running after the resize: hand it on.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            result = xtpResizeQuit;
            break;
        }
        if (message == WM_KEYDOWN)
            break;
        // The release carries the pointer's last place, and the system need not send a move
        // before it: the edge ends where the button went up.
        POINT pointer = {GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
        ::ClientToScreen(track.captureWindow, &pointer);
        const int edge = pointer.x + track.pointerOffset;
        if (track.rightEdge)
            rect.right = std::max(edge, static_cast<int>(rect.left) + track.minWidth);
        else
            rect.left = std::min(edge, static_cast<int>(rect.right) - track.minWidth);
        if (message == WM_LBUTTONUP) {
            result = xtpResizeCommitted;
            break;
        }
        scope.ShowFrame(rect);
    }
    if (result == xtpResizeCommitted)
        track.screenRect = rect;
    return result;
}

// ---- accessibility -------------------------------------------------------------------------------------------

CString CXTPControl::AccGetName() const
{
    CString name = GetCaption();
    StripAmpersands(name);
    if (name.IsEmpty())
        return GetTooltip();
    const CString shortcut = GetShortcutLabel();
    if (!shortcut.IsEmpty())
        name += L"\t" + shortcut;
    return name;
}

long CXTPControl::AccGetRole() const
{
    if (m_pParent && (m_pParent->GetType() == xtpBarTypeNormal || m_pParent->GetType() == kRibbonBarType))
        return GetSubBar() ? kRoleButtonMenu : kRolePushButton;
    return kRoleMenuItem;
}

long CXTPControl::AccGetState() const
{
    long state = kStateFocusable;
    if (m_nSelected != xtpNotSelected)
        state |= kStateSelectedFocusedHot;
    if (!IsVisible() || (m_pParent && !m_pParent->IsVisible()))
        state |= kStateInvisible;
    if (!GetEnabled())
        state |= kStateUnavailable;
    if (GetChecked())
        state |= kStateChecked;
    if (GetPressed())
        state |= kStatePressed;
    if (GetSubBar())
        state |= kStateHasPopup;
    return state;
}

CString CXTPControl::AccGetDescription() const
{
    return GetDescription();
}

CString CXTPControl::AccGetKeyboardShortcut() const
{
    // The mnemonic: the character after a single "&" ("&&" is a literal ampersand).
    const CString caption = GetCaption();
    for (int i = 0; i + 1 < caption.GetLength(); i++) {
        if (caption[i] != L'&')
            continue;
        if (caption[i + 1] != L'&')
            return CString(caption[i + 1]);
        i++;
    }
    return CString();
}

CString CXTPControl::AccGetDefaultAction() const
{
    return L"Click";
}

void CXTPControl::AccDoDefaultAction()
{
    OnClick(TRUE);
}

BOOL CXTPControl::AccSelect()
{
    if (!m_pParent)
        return FALSE;
    m_pParent->SetTrackingState(1, FALSE, FALSE);
    m_pParent->SelectControl(m_nIndex, FALSE);
    return TRUE;
}

BOOL CXTPControl::AccGetLocation(CRect& screenRect) const
{
    screenRect.SetRectEmpty();
    if (!m_pParent || !m_pParent->GetSafeHwnd())
        return FALSE;
    screenRect = m_rcControl;
    m_pParent->ClientToScreen(&screenRect);
    return TRUE;
}

CXTPControl* CXTPControl::AccHitTest(CPoint /*screenPoint*/)
{
    // A control has no parts of its own: any point it is asked about is the control.
    return this;
}

HRESULT CXTPControl::get_accParent(IDispatch** parent)
{
    if (!parent)
        return E_POINTER;
    *parent = nullptr;
    if (!m_pParent)
        return E_FAIL;
    IAccessible* accessible = m_pParent->GetAccessible();
    accessible->AddRef();
    *parent = accessible;
    return S_OK;
}

HRESULT CXTPControl::get_accChildCount(long* count)
{
    if (!count)
        return E_POINTER;
    *count = GetSubBar() ? 1 : 0;
    return S_OK;
}

HRESULT CXTPControl::get_accChild(VARIANT childId, IDispatch** child)
{
    if (!child)
        return E_POINTER;
    *child = nullptr;
    CXTPCommandBar* subBar = GetSubBar();
    if (!subBar || ChildIdFromVariant(&childId) != 1)
        return E_INVALIDARG;
    IAccessible* accessible = subBar->GetAccessible();
    accessible->AddRef();
    *child = accessible;
    return S_OK;
}

HRESULT CXTPControl::get_accName(VARIANT childId, BSTR* name)
{
    return AnswerText(childId, name, AccGetName());
}

HRESULT CXTPControl::get_accDescription(VARIANT childId, BSTR* description)
{
    return AnswerText(childId, description, AccGetDescription());
}

HRESULT CXTPControl::get_accRole(VARIANT childId, VARIANT* role)
{
    return AnswerNumber(childId, role, AccGetRole());
}

HRESULT CXTPControl::get_accState(VARIANT childId, VARIANT* state)
{
    return AnswerNumber(childId, state, AccGetState());
}

HRESULT CXTPControl::get_accKeyboardShortcut(VARIANT childId, BSTR* shortcut)
{
    if (!shortcut)
        return E_POINTER;
    *shortcut = nullptr;
    if (!IsSelf(childId))
        return E_INVALIDARG;
    const CString mnemonic = AccGetKeyboardShortcut();
    if (mnemonic.IsEmpty())
        return S_FALSE;
    *shortcut = AllocBstr(mnemonic);
    return S_OK;
}

HRESULT CXTPControl::get_accDefaultAction(VARIANT childId, BSTR* action)
{
    return AnswerText(childId, action, AccGetDefaultAction());
}

HRESULT CXTPControl::accDoDefaultAction(VARIANT childId)
{
    if (!IsSelf(childId))
        return E_INVALIDARG;
    AccDoDefaultAction();
    return S_OK;
}

HRESULT CXTPControl::accSelect(long /*flags*/, VARIANT childId)
{
    if (!IsSelf(childId))
        return E_INVALIDARG;
    return AccSelect() ? S_OK : E_FAIL;
}

HRESULT CXTPControl::accLocation(long* left, long* top, long* width, long* height, VARIANT childId)
{
    if (!left || !top || !width || !height)
        return E_POINTER;
    *left = *top = *width = *height = 0;
    if (!IsSelf(childId))
        return E_INVALIDARG;
    CRect rect;
    if (!AccGetLocation(rect))
        return E_FAIL;
    *left = rect.left;
    *top = rect.top;
    *width = rect.Width();
    *height = rect.Height();
    return S_OK;
}

HRESULT CXTPControl::accHitTest(long left, long top, VARIANT* child)
{
    if (!child)
        return E_POINTER;
    ::VariantInit(child);
    if (AccHitTest(CPoint(left, top)) != this)
        return S_FALSE;
    child->vt = VT_I4;
    child->lVal = CHILDID_SELF;
    return S_OK;
}
