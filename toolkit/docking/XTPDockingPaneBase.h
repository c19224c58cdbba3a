#pragma once
// Every node of a pane layout (panes, tabbed and splitter containers, floating frames, the client
// container, auto-hide and side panels) shares this base: its docking size, its parent, the window
// whose client area holds it and its caption buttons, plus the virtual operations through which
// the manager and the layout treat all nodes alike. The base is a mix-in: each node class derives
// from a framework command target (or window) first, and Release hands the reference back to it.
#include "framework/CmdTarget.h"
#include "framework/Rect.h"
#include "framework/window/FrameWnd.h"
#include "toolkit/foundation/XTPCmdTargetRef.h"

#include <windows.h>

#include <map>
#include <vector>

class CWnd;
class CXTPDockingPane;
class CXTPDockingPaneBase;
class CXTPDockingPaneCaptionButton;
class CXTPDockingPaneLayout;
class CXTPDockingPaneManager;
class CXTPDockingPanePaintManager;
class CXTPPropExchange;

// Node types; also the factory numbers and the numbers stored in saved layouts.
enum XTPDockingPaneType {
    xtpPaneTypeDockingPane = 0,
    xtpPaneTypeTabbedContainer = 1,
    xtpPaneTypeSplitterContainer = 2,
    xtpPaneTypeMiniWnd = 3,
    xtpPaneTypeClient = 4,
    xtpPaneTypeAutoHidePanel = 5,
    xtpPaneTypeSidePanel = 6,
};

// Docking directions; left and right swap under a right-to-left frame.
enum XTPDockingPaneDirection {
    xtpPaneDockLeft = 0,
    xtpPaneDockRight = 1,
    xtpPaneDockTop = 2,
    xtpPaneDockBottom = 3,
};

// Pane option bits (a pane's own ORed with the manager's global options).
enum XTPDockingPaneOptions {
    xtpPaneNoCloseable = 0x1,
    xtpPaneNoHideable = 0x2,
    xtpPaneNoFloatable = 0x4,
    xtpPaneNoCaption = 0x8,
    xtpPaneHasMenuButton = 0x10,
    xtpPaneNoDockable = 0x20,
    xtpPaneNoFloatableByTabDoubleClick = 0x40,
    xtpPaneNoFloatableByCaptionDoubleClick = 0x80,
    xtpPaneNoHoverShow = 0x400,
};

// The largest extent of a node and its limits: window coordinates end near 32767. Every size,
// limit and rectangle a saved layout brings is put within it as the layout loads, so that the
// sums the layout makes of them stay far from int's end.
constexpr int XTP_DOCKINGPANE_MAX_EXTENT = 32000;
// A size or limit read from a saved layout, brought within 0 .. the largest extent.
long XTPDockingPaneLoadedExtent(long value);
// The extent of all screens together along one axis (SM_CXVIRTUALSCREEN or SM_CYVIRTUALSCREEN),
// within the largest extent: no pane can need more room than that.
long XTPDockingPaneScreenExtent(int metric);
// A rectangle read from a saved layout: corners within the largest extent either side of 0, no
// side before its opposite one, and no wider or taller than the largest extent.
RECT XTPDockingPaneLoadedRect(const RECT& rect);

using CXTPDockingPaneBaseList = std::vector<CXTPDockingPaneBase*>;    // pointers not owned
using CXTPDockingPaneCaptionButtons = std::vector<CXTPDockingPaneCaptionButton*>;
// Source node -> its clone, filled by Clone when a map is given.
using CXTPPaneToPaneMap = std::map<CXTPDockingPaneBase*, CXTPDockingPaneBase*>;

class CXTPDockingPaneBase {
public:
    CXTPDockingPaneBase(XTPDockingPaneType type, CXTPDockingPaneLayout* layout);
    CXTPDockingPaneBase(const CXTPDockingPaneBase&) = delete;
    CXTPDockingPaneBase& operator=(const CXTPDockingPaneBase&) = delete;
    virtual ~CXTPDockingPaneBase();

    virtual void Invalidate();
    // Non-zero when node is this one or lies below it; containers answer the 1-based position
    // of the child that holds it.
    virtual int ContainsPane(CXTPDockingPaneBase* node) const;
    virtual void FindPane(XTPDockingPaneType type, CXTPDockingPaneBaseList* list);
    virtual void GetMinMaxInfo(LPMINMAXINFO info) const;
    // False; the client container is empty while the manager hides the client.
    virtual BOOL IsEmpty() const;
    virtual CWnd* GetDockingSite() const { return m_pDockingSite; }
    virtual BOOL IsHidden() const { return FALSE; }
    virtual HWND GetPaneHwnd() const { return nullptr; }
    virtual void Refresh(BOOL reposition);
    // Places the node on rect (the docking site's client coordinates); a layout pass whose
    // parameters carry no deferred-position handle only measures.
    virtual void OnSizeParent(CWnd* parent, CRect rect, AFX_SIZEPARENTPARAMS* params);
    virtual void OnFocusChanged() {}
    virtual void SetDockingSite(CWnd* site) { m_pDockingSite = site; }
    virtual void SetParentContainer(CXTPDockingPaneBase* container) { m_pParentContainer = container; }
    virtual void OnChildContainerChanged(CXTPDockingPaneBase*) {}
    virtual void OnParentContainerChanged(CXTPDockingPaneBase*) {}
    virtual BOOL DoPropExchange(CXTPPropExchange* px);
    virtual CXTPDockingPaneBase* Clone(CXTPDockingPaneLayout* layout, CXTPPaneToPaneMap* map, DWORD flags);
    virtual void Copy(CXTPDockingPaneBase* source, CXTPPaneToPaneMap* map, DWORD flags);
    virtual void RemovePane(CXTPDockingPaneBase*) {}
    // Told when one of its caption buttons moved; no node overrides it.
    virtual void OnCaptionButtonRectChanged(CXTPDockingPaneCaptionButton*) {}
    virtual BOOL IsCaptionButtonVisible(CXTPDockingPaneCaptionButton*) const { return TRUE; }
    virtual void Release() = 0;
    virtual void CreateContainer();

    // Nodes alive in the process: a load that fails must give back every node it made.
    static long GetLiveNodeCount() { return s_nLiveNodes; }
    XTPDockingPaneType GetType() const { return m_type; }
    CXTPDockingPaneLayout* GetLayout() const { return m_pLayout; }
    CXTPDockingPaneBase* GetContainer() const { return m_pParentContainer; }
    CXTPDockingPaneManager* GetManager() const;
    CXTPDockingPanePaintManager* GetPaintManager() const;
    // Whether this node is still one of its layout's nodes and that layout still has its manager:
    // an owner answering a notification may apply another layout (releasing this arrangement) or
    // end the manager. Ask it only while the layout is alive (CXTPDockingPaneNodeHold).
    BOOL IsInOwnLayout() const;
    CRect GetPaneWindowRect() const { return m_rcWindow; }
    // The last placement mapped to the screen; unchanged when the site has no window.
    CRect GetScreenRect() const;
    CXTPDockingPaneCaptionButton* FindCaptionButton(int id) const;
    BOOL UpdateCaptionButtonsHot(POINT point);
    CXTPDockingPaneCaptionButtons* GetCaptionButtons() { return &m_arrCaptionButtons; }

    CSize m_szDocking;                        // preferred docked size
    CXTPDockingPaneLayout* m_pLayout;         // not owned
    CXTPDockingPaneBase* m_pParentContainer = nullptr;    // not owned
    CWnd* m_pDockingSite = nullptr;           // not owned
    XTPDockingPaneType m_type;
    CRect m_rcWindow;                         // last placement, docking-site client coordinates
    CXTPDockingPaneCaptionButtons m_arrCaptionButtons;    // owned
    int m_nLength = 0;                        // scratch length of the splitter distribution
    int m_nIndex = 0;                         // number in a saved layout while saving or loading

private:
    static long s_nLiveNodes;    // the UI thread's nodes; nodes live on that thread only
};

// Keeps a node and its layout alive for a scope: across an owner's answer that may release them,
// so that the node can still be asked IsInOwnLayout afterwards and left alone when it is out.
class CXTPDockingPaneNodeHold {
public:
    explicit CXTPDockingPaneNodeHold(CXTPDockingPaneBase* node);

private:
    // The layout first: members are released in reverse order, and the node's release may end
    // it while its layout is still held.
    CXTPCmdTargetRef<CCmdTarget> m_layout;
    CXTPCmdTargetRef<CCmdTarget> m_node;
};

// A node with an ordered list of children (tab order, or left-to-right / top-to-bottom).
class CXTPDockingPaneBaseContainer : public CXTPDockingPaneBase {
public:
    using CXTPDockingPaneBase::CXTPDockingPaneBase;

    int ContainsPane(CXTPDockingPaneBase* node) const override;
    void FindPane(XTPDockingPaneType type, CXTPDockingPaneBaseList* list) override;
    BOOL IsEmpty() const override;

    // Asks the owner about action for every pane inside; TRUE as soon as one is cancelled.
    BOOL NotifyActionForPanes(int action);
    const CXTPDockingPaneBaseList& GetPanes() const { return m_lstPanes; }

    CXTPDockingPaneBaseList m_lstPanes;    // children, not owned (the layout owns every node)
};

// Stands for the frame's view: no window, only a rectangle kept free in the layout.
class CXTPDockingPaneClientContainer : public CCmdTarget, public CXTPDockingPaneBase {
public:
    explicit CXTPDockingPaneClientContainer(CXTPDockingPaneLayout* layout);

    void Release() override { InternalRelease(); }
};
