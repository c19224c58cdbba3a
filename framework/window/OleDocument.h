#pragma once
// COleDocument and COleClientItem: a document that holds embedded objects, and one such object.
//
// A client item makes its object by class id (OleCreate) into a storage of its own in memory, and
// is the object's client site. Its state follows the object: empty without one, loaded once made,
// open while the object shows a window of its own (the object says so through OnShowWindow). The
// document owns its items: an item adds itself to the document it is made for, leaves it when it
// is deleted, and the document deletes the items left when it goes.
//
// The document answers the verb commands ID_OLE_VERB_FIRST to ID_OLE_VERB_LAST for the one item
// selected in the view that is active in its frame: the command's offset from the first id is the
// verb run. AfxOleSetEditMenu fills an edit menu's item with the item's verbs through the system's
// verb-menu builder (oledlg): a submenu "<type> Object" of the verbs when the object has several,
// a single verb item when it has one, a disabled "Object" item without an object.
//
// Everything runs on the thread that made the items, which must have OLE initialised (OleInitialize).

#include "framework/window/Document.h"

#include <ole2.h>

#include <vector>

class CMenu;
class COleClientItem;

// The edit menu's verb commands.
enum : UINT {
    ID_OLE_VERB_FIRST = 0xE210,
    ID_OLE_VERB_LAST = 0xE21F,
};

class COleDocument : public CDocument {
    DECLARE_DYNAMIC(COleDocument)
public:
    COleDocument() = default;
    ~COleDocument() override;

    // ---- items ----
    // The items in the order they were added.
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    COleClientItem* GetItemAt(int index) const;
    // Called by the item itself; an item is listed once.
    void AddItem(COleClientItem* pItem);
    void RemoveItem(COleClientItem* pItem);

    // The one item the view shows as selected (CView::IsSelected); null when none or several are.
    virtual COleClientItem* GetPrimarySelectedItem(CView* pView);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    // The view of this document that is active in its frame, else the first view; null without one.
    CView* GetRoutingView() const;

private:
    std::vector<COleClientItem*> m_items;    // owned
};

class COleClientItem : public CCmdTarget {
    DECLARE_DYNAMIC(COleClientItem)
public:
    enum ItemState { emptyState = 0, loadedState = 1, openState = 2, activeState = 3, activeUIState = 4 };

    // The item joins the document when one is given.
    explicit COleClientItem(COleDocument* pContainerDoc = nullptr);
    ~COleClientItem() override;
    COleClientItem(const COleClientItem&) = delete;
    COleClientItem& operator=(const COleClientItem&) = delete;

    // Makes a new embedded object of the class into a fresh storage of the item. FALSE when the
    // item already has an object or the class cannot be made (the result is kept, GetLastStatus);
    // the item then stays empty.
    [[nodiscard]] BOOL CreateNewItem(REFCLSID clsid, OLERENDER render = OLERENDER_NONE);
    // Closes the object (saving it into the item's storage when asked) and lets go of it and of the
    // storage: the item is empty again. Nothing when it is empty.
    void Release(OLECLOSE dwCloseOption = OLECLOSE_NOSAVE);

    // Runs the object's verb for the view (its window is the object's parent, its client area the
    // object's place). S_OK, the object's answer, or E_UNEXPECTED for an empty item.
    [[nodiscard]] HRESULT DoVerb(LONG nVerb, CView* pView, LPMSG lpMsg = nullptr);

    UINT GetItemState() const { return m_nItemState; }
    COleDocument* GetDocument() const { return m_pDocument; }
    // The object (no reference added), null for an empty item.
    LPOLEOBJECT GetOleObject() const { return m_lpObject; }
    HRESULT GetLastStatus() const { return m_scLast; }

    BEGIN_INTERFACE_PART(OleClientSite, IOleClientSite)
        STDMETHOD(SaveObject)() override;
        STDMETHOD(GetMoniker)(DWORD assign, DWORD which, IMoniker** moniker) override;
        STDMETHOD(GetContainer)(IOleContainer** container) override;
        STDMETHOD(ShowObject)() override;
        STDMETHOD(OnShowWindow)(BOOL show) override;
        STDMETHOD(RequestNewObjectLayout)() override;
    END_INTERFACE_PART(OleClientSite)

    DECLARE_INTERFACE_MAP()

protected:
    UINT m_nItemState = emptyState;

private:
    friend class COleDocument;
    COleDocument* m_pDocument = nullptr;    // not owned: the document owns the item
    LPOLEOBJECT m_lpObject = nullptr;       // one reference
    LPSTORAGE m_lpStorage = nullptr;        // one reference
    HRESULT m_scLast = S_OK;
};

// Turns the item at iMenuItem of the menu into the item's verbs (ids from nIDVerbMin, up to
// nIDVerbMax when not 0) with the system's verb-menu builder; with nIDConvert, a "Convert..." item
// of that id follows the verbs. A null or empty item leaves a disabled "Object" item. TRUE when
// the object's verbs were added.
BOOL AfxOleSetEditMenu(COleClientItem* pItem, CMenu* pMenu, UINT iMenuItem, UINT nIDVerbMin, UINT nIDVerbMax = 0,
                       UINT nIDConvert = 0);
