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

class CDC;
class CMenu;
class CWnd;
class CXTPCommandBar;
class CXTPCommandBars;
class CXTPControl;
class CXTPOriginalControls;
class CXTPPropExchange;

// Layout flags: the framework's control-bar layout flags and three of the toolkit's own.
enum XTPLayoutFlags : DWORD {
    xtpLayoutStretch = 0x1,        // in: fill the given length; out: a control was wrapped or hidden
    xtpLayoutHorz = 0x2,
    xtpLayoutMRUWidth = 0x4,       // the bar's MRUWidth is the length
    xtpLayoutHorzDock = 0x8,
    xtpLayoutVertDock = 0x10,      // controls run top to bottom, rows become columns
    xtpLayoutLengthIsHeight = 0x20,
    xtpLayoutCommit = 0x40,        // write the result to the controls
    xtpLayoutHideWrap = 0x80,      // hide what does not fit instead of wrapping
    xtpLayoutFloatShape = 0x100,   // shape a new floating bar from its MRUWidth
};

// The bar flag that asks for the stacked layout: large buttons in columns that shrink to fit.
constexpr DWORD xtpBarFlagStackedLayout = 0x200000;

// One control's place in a layout; made for each layout and written back on commit.
struct XTP_LAYOUT_RECORD {
    CRect rcControl;           // where the control goes
    CRect rcRow;               // the box of its row (column), the control's layout rectangle
    CSize szControl;           // measured
    BOOL bVisible = FALSE;     // visible when the wrap hide flag is ignored
    BOOL bWrap = FALSE;        // begins a new row (column)
    BOOL bHidden = FALSE;      // no room
    BOOL bBeginGroup = FALSE;
    int nStyle = 0;            // effective style
    CXTPControl* pControl = nullptr;   // not owned
};

// The gaps of one layout: the bar's separator size (between groups) and control spacing.
struct XTP_LAYOUT_GAPS {
    CSize szSeparator;   // cx within a row, cy between rows
    CSize szSpacing;     // the same, between controls of one group
};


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
    void SetParentBar(CXTPCommandBar* bar);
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
    // Saving: every control (and every original control) adds the bars it owns to the bar list.
    void CollectBarsForSaving(void* list);
    // Loading: every control (and every original control) turns its saved bar id into the bar.
    void RestoreCommandBarReferences(void* list);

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
    // The first control with that id, hidden ones included, on this bar only (no popups).
    CXTPControl* FindControlById(int id) const { return FindControl(0, id, FALSE, FALSE); }
    CXTPControl* HitTest(CPoint point) const;
    int FindNextNavigable(int start, int step, BOOL skipNoFocus = TRUE, BOOL skipTemporary = FALSE,
                          BOOL skipRarelyUsed = TRUE) const;
    int GetVisibleCount(BOOL strict = FALSE) const;
    CXTPControl* GetVisibleAt(int n, BOOL strict = FALSE) const;

    // ---- layout ----
    // The row layout of toolbars and menu bars (and the stacked layout of bars with
    // xtpBarFlagStackedLayout). layoutFlags is in and out: xtpLayoutStretch is added when a control
    // was wrapped or hidden. Without a bar the gaps are 0.
    void CalcLayout(CSize& size, CDC* dc, int length, DWORD& layoutFlags, const CRect& borders, int minLength = 0);
    // The column layout of popup menus: a column ends at the maximum height (0: none) or at a
    // control with xtpFlagWrapRow; fixedWidth 1..29999 sets the last column's outer width.
    void CalcPopupLayout(CSize& size, CDC* dc, int maxHeight, int fixedWidth, const CRect& borders);
    void ApplyLayoutRecord(const XTP_LAYOUT_RECORD& record);
    // The visible controls of this bar in first..end-1 get the width, their left edges kept.
    void SetColumnWidth(int first, int end, int width);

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
