#pragma once
// CXTPControlAction: what every control of one command id shares (caption, texts, icon, state),
// so that setting it once changes all of them. CXTPControlActions keeps the actions of one set of
// command bars sorted by id. Actions are made only through CXTPControlActions::CreateAction.

#include "framework/Array.h"
#include "framework/CmdTarget.h"
#include "framework/String.h"

class CXTPCommandBars;
class CXTPControl;
class CXTPControlActions;

class CXTPControlAction : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPControlAction)
public:
    ~CXTPControlAction() override;

    int GetID() const { return m_nId; }
    int GetIconId() const { return m_nIconId; }
    void SetIconId(int id);
    int GetHelpId() const { return m_nHelpId; }
    void SetHelpId(int id) { m_nHelpId = id; }
    BOOL GetEnabled() const;
    void SetEnabled(BOOL enabled);
    BOOL GetChecked() const { return m_bChecked; }
    void SetChecked(BOOL checked);
    BOOL IsVisible() const { return m_bVisible; }
    void SetVisible(BOOL visible);
    // The caption as shown: the caption, else the tooltip.
    CString GetCaption() const;
    // The caption itself, empty when none was given.
    const CString& GetOwnCaption() const { return m_strCaption; }
    // Cut at the first tab; tells every control of the action.
    void SetCaption(const wchar_t* caption);
    const CString& GetTooltip() const { return m_strTooltip; }
    void SetTooltip(const wchar_t* tooltip);
    const CString& GetDescription() const { return m_strDescription; }
    void SetDescription(const wchar_t* description);
    const CString& GetShortcutText() const { return m_strShortcutText; }
    void SetShortcutText(const wchar_t* text);
    const CString& GetEditHint() const { return m_strEditHint; }
    // Tells the edit and combo boxes of the action, which show the hint while empty.
    void SetEditHint(const wchar_t* hint);
    const CString& GetKeyboardTip() const { return m_strKeyboardTip; }
    void SetKeyboardTip(const wchar_t* tip) { m_strKeyboardTip = tip; }
    // "description\ntooltip\ncaption\nkeyboard tip": tooltip and description always, caption and
    // keyboard tip only when the action has none (the caption is the tooltip when the prompt has
    // no caption).
    void SetPrompt(const wchar_t* prompt);
    // The attached object (a gallery takes its items from it); a reference is held.
    void SetTarget(CCmdTarget* target);
    CCmdTarget* GetTarget() const { return m_pTarget; }

    int GetCount() const { return static_cast<int>(m_arrControls.GetSize()); }
    CXTPControl* GetAt(int index) const;
    CXTPControlActions* GetActions() const { return m_pActions; }

private:
    friend class CXTPControlActions;
    friend class CXTPControl;

    CXTPControlAction(CXTPControlActions* actions, int id) : m_nId(id), m_pActions(actions) {}
    // Called by the controls as they join and leave.
    void AddControl(CXTPControl* control);
    void RemoveControl(CXTPControl* control);
    // Makes every control leave the action; each is left enabled and unchecked.
    void DetachAllControls();
    // Tells every control about the property, before (changing) or after the change.
    void NotifyChanging(int property);
    void NotifyChanged(int property);
    // Stores a new value of the property between the two notices; nothing when it is unchanged.
    template <typename Field, typename Value>
    void ChangeProperty(Field& field, const Value& value, int property)
    {
        if (field == value)
            return;
        NotifyChanging(property);
        field = value;
        NotifyChanged(property);
    }

    CCmdTarget* m_pTarget = nullptr;      // reference held
    int m_nId;
    int m_nIconId = 0;
    int m_nHelpId = 0;
    BOOL m_bEnabled = TRUE;
    BOOL m_bChecked = FALSE;
    BOOL m_bVisible = TRUE;
    CString m_strCaption;
    CString m_strTooltip;
    CString m_strDescription;
    CString m_strShortcutText;
    CString m_strEditHint;
    CString m_strKeyboardTip;
    CPtrArray m_arrControls;               // CXTPControl*, not owned
    CXTPControlActions* m_pActions;        // not owned: the owner
};

class CXTPControlActions : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPControlActions)
public:
    explicit CXTPControlActions(CXTPCommandBars* commandBars) : m_pCommandBars(commandBars) {}
    ~CXTPControlActions() override;

    // Command ids that can have an action: 1..0xFFFFFFE.
    static BOOL IsActionId(int id) { return id >= 1 && id <= 0xFFFFFFE; }
    // Binary search; null for an id outside 1..0xFFFFFFE or one without action.
    CXTPControlAction* FindAction(int id) const;
    // The existing action, else a new one whose prompt is the id's string resource. Null for an
    // id outside 1..0xFFFFFFE: FindAction could never find such an action again.
    CXTPControlAction* CreateAction(int id);
    void RemoveAll();
    int GetCount() const { return static_cast<int>(m_arrActions.GetSize()); }
    CXTPControlAction* GetAt(int index) const;
    CXTPCommandBars* GetCommandBars() const { return m_pCommandBars; }

private:
    CPtrArray m_arrActions;                // CXTPControlAction*, ascending ids, reference held
    CXTPCommandBars* m_pCommandBars;       // not owned: the owner
};
