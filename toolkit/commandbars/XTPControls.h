#pragma once
// CXTPControls: the ordered collection of the controls of one bar, holding a reference on each
// and keeping every control's index, collection and bar up to date. It makes the controls of the
// eleven types (the control factory), converts Windows menus into controls, keeps an optional
// snapshot of the controls as the program built them (CXTPOriginalControls), and answers the
// searches that bars need.

#include "framework/Array.h"
#include "framework/CmdTarget.h"
#include "framework/Rect.h"
#include "framework/String.h"

class CMenu;
class CWnd;
class CXTPCommandBar;
class CXTPCommandBars;
class CXTPControl;
class CXTPOriginalControls;
class CXTPPropExchange;

class CXTPControls : public CCmdTarget {
    DECLARE_DYNCREATE(CXTPControls)
public:
    CXTPControls();
    ~CXTPControls() override;

    // ---- virtual slots, in order ----
    virtual void Remove(CXTPControl* control);
    virtual void CopyFrom(CXTPControls* other, BOOL recursive = FALSE);
    virtual void ExchangeProperties(CXTPPropExchange* px);
    virtual BOOL ShouldSaveControl(CXTPControl* control) const;
    virtual void OnControlAdded(CXTPControl* control);
    virtual void OnControlRemoved(CXTPControl* control);
    virtual BOOL KeepsControl(CXTPControl* /*control*/) const { return FALSE; }
    virtual void Renumber();

    // ---- membership ----
    // Takes over the caller's reference; before outside 0..count-1 appends.
    CXTPControl* InsertAt(CXTPControl* control, int before = -1);
    CXTPControl* Append(CXTPControl* control) { return InsertAt(control, -1); }
    CXTPControl* AddCopyOf(CXTPControl* control, int before = -1, BOOL recursive = FALSE);
    void RemoveAt(int index);
    void RemoveAll();
    int GetCount() const { return static_cast<int>(m_arrControls.GetSize()); }
    CXTPControl* GetAt(int index) const;
    CXTPControl* GetFirst() const { return GetAt(0); }
    CXTPCommandBar* GetParent() const { return m_pParent; }
    void SetParent(CXTPCommandBar* bar);
    CXTPCommandBars* GetCommandBars() const;
    void SetCommandBars(CXTPCommandBars* commandBars) { m_pCommandBars = commandBars; }
    // A new collection of this class with copies of the non-temporary controls.
    CXTPControls* Duplicate(BOOL recursive = FALSE);
    void CreateOriginalControls();
    // Takes over the caller's reference; the old original controls are released.
    void SetOriginalControls(CXTPOriginalControls* original);
    CXTPOriginalControls* GetOriginalControls() const { return m_pOriginalControls; }
    void ReleaseOriginalControls();
    BOOL IsEqualTo(CXTPControls* other) const;
    BOOL IsChanged() const;
    BOOL IsOriginal() const { return m_bOriginalControls; }

    // ---- the factory ----
    // Null for a type outside 1..11 or one whose class this build does not have.
    CXTPControl* Add(int type, int id, const wchar_t* parameter = L"", int before = -1, BOOL temporary = FALSE)
    {
        return AddNew(type, id, parameter, before, temporary);
    }
    CXTPControl* AddNew(int type, int id, const wchar_t* parameter = L"", int before = -1, BOOL temporary = FALSE);
    // Takes over the caller's reference on control.
    CXTPControl* AddPrepared(CXTPControl* control, int id, const wchar_t* parameter = L"", int before = -1,
                             BOOL temporary = FALSE);
    CXTPControl* ChangeType(CXTPControl* control, int type);
    // Null, and nothing changed, for an index outside the collection.
    CXTPControl* ChangeTypeAt(int index, int type);

    // ---- searches ----
    CXTPControl* FindControl(int type, int id, BOOL visibleOnly, BOOL recursive) const;
    CXTPControl* FindControl(int id) const { return FindControl(0, id, FALSE, FALSE); }
    CXTPControl* HitTest(CPoint point) const;
    int FindNextNavigable(int start, int step, BOOL skipNoFocus = TRUE, BOOL skipTemporary = FALSE,
                          BOOL skipRarelyUsed = TRUE) const;
    int GetVisibleCount(BOOL strict = FALSE) const;
    CXTPControl* GetVisibleAt(int n, BOOL strict = FALSE) const;

    // ---- menu import ----
    BOOL BuildFromMenu(CMenu* menu);
    CXTPControl* AddMenuItem(CMenu* menu, int position);

protected:
    // The window that the create-control messages go to: the command bars' site, else the bar's
    // command-routing window, else null.
    CWnd* GetSiteForMessages() const;

    CXTPCommandBar* m_pParent = nullptr;        // not owned
    CPtrArray m_arrControls;                    // CXTPControl*, reference held
    CXTPCommandBars* m_pCommandBars = nullptr;  // not owned
    CXTPOriginalControls* m_pOriginalControls = nullptr; // reference held
    BOOL m_bOriginalControls = FALSE;
};

class CXTPOriginalControls : public CXTPControls {
    DECLARE_DYNCREATE(CXTPOriginalControls)
public:
    CXTPOriginalControls() { m_bOriginalControls = TRUE; }
};
