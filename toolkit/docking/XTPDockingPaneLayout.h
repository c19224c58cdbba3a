#pragma once
// A pane layout owns every node of one arrangement of panes (the object list) and remembers, for
// each pane, the holders it was last floating, docked and shown in (the pane-info list).
#include "toolkit/docking/XTPDockingPaneBase.h"

#include <vector>

// Where a pane lives and lived: its holders when floating, when docked and the last one.
class CArchive;
class CXTPDockingPaneAutoHidePanel;
class CXTPDockingPaneSplitterContainer;
class CXTPDockingPaneSplitterWnd;
class CXTPPropExchange;

struct XTP_DOCKINGPANE_INFO {
    CXTPDockingPane* pPane = nullptr;                 // not owned
    CXTPDockingPaneBase* pFloatingHolder = nullptr;   // not owned
    CXTPDockingPaneBase* pDockingHolder = nullptr;    // not owned
    CXTPDockingPaneBase* pLastHolder = nullptr;       // not owned
};
using CXTPDockingPaneInfoList = std::vector<XTP_DOCKINGPANE_INFO>;

// The room a layout gives one pane: the size of the place that shows it (see MeasureRoom).
struct XTP_DOCKINGPANE_ROOM {
    CXTPDockingPane* pPane = nullptr;    // not owned
    CSize szRoom;
};

// Shared by every section of one saved layout while it loads (through the exchange's context
// slot): the objects by their number, 1-based, so that a node can name its children and a pane
// its holders.
struct XTP_DOCKINGPANE_NUMBERS {
    std::vector<CXTPDockingPaneBase*> objects;    // not owned: objects[n - 1] has number n

    // The object with the number, or null for 0 and numbers that name nothing.
    CXTPDockingPaneBase* Find(long number) const
    {
        return number >= 1 && static_cast<size_t>(number) <= objects.size() ? objects[number - 1] : nullptr;
    }
    // The map that a loading section carries, or null.
    static const XTP_DOCKINGPANE_NUMBERS* From(CXTPPropExchange* px);
};

// A count or an object number of a saved layout: always written, and 0 (nothing) when absent.
BOOL ExchangeLayoutNumber(CXTPPropExchange* px, const wchar_t* name, long& value);

class CXTPDockingPaneLayout : public CCmdTarget {
public:
    explicit CXTPDockingPaneLayout(CXTPDockingPaneManager* manager);
    ~CXTPDockingPaneLayout() override;
    CXTPDockingPaneLayout(const CXTPDockingPaneLayout&) = delete;
    CXTPDockingPaneLayout& operator=(const CXTPDockingPaneLayout&) = delete;

    // Forgets top and client and releases every node; the layout is empty afterwards.
    void Free();
    BOOL IsValid() const;
    CXTPDockingPaneManager* GetManager() const { return m_pManager; }
    // Told by the manager as it ends: this layout (held past it) has no manager from here on.
    void ForgetManager() { m_pManager = nullptr; }

    void AddObject(CXTPDockingPaneBase* node) { m_lstObjects.push_back(node); }
    // Takes back the objects added after the first count: a node enters the list as its
    // construction begins, and one whose construction then failed is gone (what it had made of
    // its own is given up with it).
    void ForgetObjectsAfter(size_t count)
    {
        if (count < m_lstObjects.size())
            m_lstObjects.resize(count);
    }
    const CXTPDockingPaneBaseList& GetObjects() const { return m_lstObjects; }
    CXTPDockingPaneInfoList& GetPaneList() { return m_lstPanes; }
    XTP_DOCKINGPANE_INFO* FindPaneInfo(const CXTPDockingPane* pane);
    // 0 left, 1 right, 2 top, 3 bottom of the client area, 4 floating, -1 none.
    int GetObjectSide(CXTPDockingPaneBase* object) const;
    // Moves a pane or a tabbed container into the auto-hide panel of its side (made when missing);
    // panes that may not hide stay where they are.
    void HideToAutoHide(CXTPDockingPaneBase* object);
    // Lays out the frame's remaining client rectangle: the client margin, then the docked tree.
    // params->rect ends as the client container's rectangle, where the frame puts its view.
    void RecalcLayout(CWnd* frame, CRect rect, AFX_SIZEPARENTPARAMS* params);
    CXTPDockingPaneSplitterContainer* GetTopContainer() const;
    // What this layout would give the view and each pane in area (the site's client rectangle
    // that the frame leaves its panes), worked out as a layout pass that moves no window: for a
    // loaded layout, before the frame takes it. Answers the view's rectangle (empty when the
    // client is hidden) and fills rooms, one per pane record in order: the size of the docked
    // group that shows the pane, of its floating frame (at full height when collapsed), of its
    // side panel, or the size its group slides out at from an auto-hide panel; 0 x 0 for a
    // closed pane. The nodes keep the placements of the pass, as after a first layout.
    CRect MeasureRoom(CWnd* site, CRect area, std::vector<XTP_DOCKINGPANE_ROOM>* rooms);
    // Drops what docking left behind: tab groups nobody is in or remembers, splitters without
    // children, and a splitter that is the lone child of a lone-child splitter; repeats until a
    // pass drops nothing. The top container and the client container always stay.
    void Normalize();

    // Makes this layout a copy of source: every root of source is cloned with all it holds, and
    // top, client and the pane records point at the clones. Nodes of a detached layout get no
    // windows; panes come without client windows. A copy that throws (memory running out)
    // leaves this layout empty, and the exception goes on to the caller.
    void Copy(CXTPDockingPaneLayout* source);
    // Copy is putting this live layout together: windows made for its nodes meanwhile lay out
    // nothing yet (a pane shown would ask the owner for its window in a layout half made).
    BOOL IsCopying() const { return m_bCopying; }
    // Moves object to the end of the object list (it is then saved and laid out last).
    void MoveObjectToEnd(CXTPDockingPaneBase* object);
    // Saves (after normalising) or loads the layout; loading answers FALSE for a layout that is
    // damaged or names what this manager cannot make, and may leave it partly filled: apply only
    // what IsValid accepts.
    BOOL DoPropExchange(CXTPPropExchange* px);
    // The same through a framework archive. A load whose data is damaged or ends early leaves a
    // layout that IsValid refuses; the archive's exception does not get out.
    void Serialize(CArchive& ar) override;
    // The layout under "DockingPaneLayouts\<name>" of the application's profile.
    BOOL LoadFromProfile(const wchar_t* name);
    void SaveToProfile(const wchar_t* name);

    // Whether container may take node as a child while a layout loads: node exists, has no parent
    // yet and is neither container itself nor above it, so that what loads stays a tree, and the
    // tree would not nest deeper than LayoutMaximumDepth levels.
    static BOOL CanAdoptChild(const CXTPDockingPaneBase* container, const CXTPDockingPaneBase* node);
    // Levels from node down to its deepest leaf, node's own included (a pane counts 1); counting
    // stops a level past the maximum depth.
    static int CountLevels(const CXTPDockingPaneBase* node);
    // The deepest nesting a loaded layout may have, from a root (the docked tree's splitter, a
    // floating frame, a panel) down to its panes. Arrangements made by docking stay far below it
    // (each change of axis beside a neighbour adds one level); the recursive walks over a tree
    // stay far below any stack's end with it.
    static constexpr int LayoutMaximumDepth = 64;

    CXTPDockingPaneBase* m_pTopContainer = nullptr;      // not owned (in the object list)
    CXTPDockingPaneBase* m_pClient = nullptr;            // not owned (in the object list)
    BOOL m_bUserLayout = TRUE;    // detached: made by the application, its containers make no windows
    // The auto-hide panels by side (left, right, top, bottom); null until a pane is hidden there.
    CXTPDockingPaneAutoHidePanel* m_wndPanels[4] = {};    // not owned (in the object list)

protected:
    // Copy's work once this layout is empty.
    void CopyNodes(CXTPDockingPaneLayout* source);

    BOOL SaveLayout(CXTPPropExchange* px);
    BOOL LoadLayout(CXTPPropExchange* px);
    // The rules a loaded arrangement must keep beyond what each node checked.
    BOOL IsLoadedTreeSound() const;

    CXTPDockingPaneManager* m_pManager;    // not owned
    CXTPDockingPaneBaseList m_lstObjects;  // each holds one reference taken by this layout
    CXTPDockingPaneInfoList m_lstPanes;
    CXTPDockingPaneSplitterWnd* m_wndMargins[4] = {};    // owned: left, right, top, bottom
    BOOL m_bCopying = FALSE;
};
