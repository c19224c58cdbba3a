/*
 * Keeps the shared state of each command id and a registry of these states sorted by id. Each
 * setter goes through ChangeProperty, which tells every attached control before and after the
 * value changes. NotifyChanged then asks for a bar relayout or only a repaint, depending on the
 * property. Controls join and leave through AddControl and RemoveControl. The registry keeps
 * ascending ids so that FindAction and CreateAction can halve the range, and RemoveAll detaches
 * every action's controls before releasing it.
 */
#include "toolkit/commandbars/XTPControlAction.h"

#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/foundation/XTPHookManager.h"
#include "toolkit/foundation/XTPResourceManager.h"

IMPLEMENT_DYNAMIC(CXTPControlAction, CCmdTarget)
IMPLEMENT_DYNAMIC(CXTPControlActions, CCmdTarget)

namespace {

// Properties whose change moves or resizes the controls, not just repaints them.
bool ChangesLayout(int property)
{
    return property == xtpActionVisible || property == xtpActionCaption || property == xtpActionIcon ||
           property == xtpActionShortcut;
}

} // namespace

// ---- CXTPControlAction ------------------------------------------------------------------------------

CXTPControlAction::~CXTPControlAction()
{
    // The owner makes every control leave before it releases the action; a control still listed
    // here would keep a pointer to freed memory, so let go of them too.
    DetachAllControls();
    // Passing null drops the reference that SetTarget took on the current target.
    SetTarget(nullptr);
}

void CXTPControlAction::DetachAllControls()
{
    // Taking the last control each time means no remaining entry shifts, and RemoveControl
    // guarantees the count falls on every pass.
    while (GetCount() > 0) {
        CXTPControl* control = GetAt(GetCount() - 1);
        control->SetAction(nullptr);
        // (a kind whose SetAction forgot to leave must not keep the loop going)
        RemoveControl(control);
    }
}

CXTPControl* CXTPControlAction::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return static_cast<CXTPControl*>(m_arrControls[index]);
}

void CXTPControlAction::AddControl(CXTPControl* control)
{
    // Null and duplicates are ignored, so each control is listed, and notified, at most once.
    if (control && FindPointerInArray(m_arrControls, control) == -1)
        m_arrControls.Add(control);
}

void CXTPControlAction::RemoveControl(CXTPControl* control)
{
    const int index = FindPointerInArray(m_arrControls, control);
    if (index != -1)
        m_arrControls.RemoveAt(index);
}

void CXTPControlAction::NotifyChanging(int property)
{
    for (int i = 0; i < GetCount(); i++)
        GetAt(i)->OnActionChanging(property);
}

void CXTPControlAction::NotifyChanged(int property)
{
    for (int i = 0; i < GetCount(); i++) {
        CXTPControl* control = GetAt(i);
        control->OnActionChanged(property);
        // Visibility, caption, icon and shortcut alter a control's size, so the whole bar is laid
        // out again; states such as enabled or checked only need the control repainted.
        if (ChangesLayout(property))
            control->RequestBarLayout();
        else
            control->InvalidateOnBar(FALSE);
    }
}

BOOL CXTPControlAction::GetEnabled() const
{
    // Every command can be dragged about while the bars are customized, whatever its state.
    CXTPCommandBars* commandBars = m_pActions ? m_pActions->GetCommandBars() : nullptr;
    // m_bEnabled itself is untouched, so the real state returns once customize mode ends.
    if (commandBars && commandBars->IsCustomizeMode())
        return TRUE;
    return m_bEnabled;
}

void CXTPControlAction::SetEnabled(BOOL enabled)
{
    ChangeProperty(m_bEnabled, enabled, xtpActionEnabled);
}

void CXTPControlAction::SetChecked(BOOL checked)
{
    ChangeProperty(m_bChecked, checked, xtpActionChecked);
}

void CXTPControlAction::SetVisible(BOOL visible)
{
    ChangeProperty(m_bVisible, visible, xtpActionVisible);
}

void CXTPControlAction::SetIconId(int id)
{
    ChangeProperty(m_nIconId, id, xtpActionIcon);
}

CString CXTPControlAction::GetCaption() const
{
    // For example, an empty caption with tooltip "Open" yields "Open".
    return m_strCaption.IsEmpty() ? m_strTooltip : m_strCaption;
}

void CXTPControlAction::SetCaption(const wchar_t* caption)
{
    // A menu caption carries its shortcut after a tab; the controls show the shortcut apart.
    CString text(caption);
    // For example, "&Open\tCtrl+O" is stored as "&Open".
    const int tab = text.Find(L'\t');
    if (tab != -1)
        text = text.Left(tab);
    ChangeProperty(m_strCaption, text, xtpActionCaption);
}

void CXTPControlAction::SetTooltip(const wchar_t* tooltip)
{
    ChangeProperty(m_strTooltip, tooltip, xtpActionTooltip);
}

void CXTPControlAction::SetEditHint(const wchar_t* hint)
{
    ChangeProperty(m_strEditHint, hint, xtpActionEditHint);
}

void CXTPControlAction::SetDescription(const wchar_t* description)
{
    ChangeProperty(m_strDescription, description, xtpActionDescription);
}

void CXTPControlAction::SetShortcutText(const wchar_t* text)
{
    ChangeProperty(m_strShortcutText, text, xtpActionShortcut);
}

void CXTPControlAction::SetPrompt(const wchar_t* prompt)
{
    const CString text(prompt);
    // An empty prompt leaves every text as it was.
    if (text.IsEmpty())
        return;
    const XTP_PROMPT_PARTS parts = SplitPromptString(text);
    SetTooltip(parts.tooltip);
    SetDescription(parts.description);
    // As for a control: an action without a caption takes the prompt's, else its tooltip.
    if (m_strCaption.IsEmpty())
        SetCaption(parts.caption.IsEmpty() ? parts.tooltip : parts.caption);
    if (m_strKeyboardTip.IsEmpty())
        m_strKeyboardTip = parts.keyboardTip;
}

void CXTPControlAction::SetTarget(CCmdTarget* target)
{
    if (target == m_pTarget)
        return;
    // The new target gains its reference before the old one loses its own; an equal target
    // returned above, so no reference is counted twice.
    if (target)
        target->InternalAddRef();
    if (m_pTarget)
        m_pTarget->InternalRelease();
    m_pTarget = target;
}

// ---- CXTPControlActions -----------------------------------------------------------------------------

CXTPControlActions::~CXTPControlActions()
{
    RemoveAll();
}

CXTPControlAction* CXTPControlActions::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return static_cast<CXTPControlAction*>(m_arrActions[index]);
}

CXTPControlAction* CXTPControlActions::FindAction(int id) const
{
    if (!IsActionId(id))
        return nullptr;
    // Relies on the ascending order that CreateAction keeps. With ids 3, 7, 9 and a search for 7,
    // the first middle is 1 and matches.
    int low = 0;
    int high = GetCount() - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        CXTPControlAction* action = GetAt(middle);
        if (action->GetID() == id)
            return action;
        if (action->GetID() < id)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}

CXTPControlAction* CXTPControlActions::CreateAction(int id)
{
    if (!IsActionId(id))
        return nullptr;
    if (CXTPControlAction* existing = FindAction(id))
        return existing;

    // The registry holds this new action's reference until RemoveAll releases it.
    auto* action = new CXTPControlAction(this, id);
    BOOL failed = FALSE;
    // When no string resource exists for the id, the action keeps empty texts.
    const CString prompt = GetResourceManager()->LoadString(static_cast<UINT>(id), &failed);
    if (!failed)
        action->SetPrompt(prompt);

    // Before the first action with a greater id, found by the same halving as FindAction.
    int low = 0;
    // high starts one past the end so that an id greater than all others goes last. With ids 3, 7,
    // 9 and id 8: middle 1 (7 < 8) gives low 2, then middle 2 (9) gives high 2, so 8 is inserted
    // at index 2.
    int high = GetCount();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (GetAt(middle)->GetID() < id)
            low = middle + 1;
        else
            high = middle;
    }
    m_arrActions.InsertAt(low, action);
    return action;
}

void CXTPControlActions::RemoveAll()
{
    for (int i = 0; i < GetCount(); i++) {
        CXTPControlAction* action = GetAt(i);
        // Detaching comes first so that no control still points at an action this release may
        // free.
        action->DetachAllControls();
        action->InternalRelease();
    }
    // Every entry was already released above; clearing drops the pointers so none are left to
    // dangle.
    m_arrActions.RemoveAll();
}
