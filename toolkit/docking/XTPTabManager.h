#pragma once
// The window-less engine of a tab strip. It owns the tabs, knows which one is selected, hot or
// pressed, scrolls the strip, answers hit tests, runs the mouse loops for clicking, reordering and
// the strip's small navigate buttons, turns arrow keys into selection changes and answers tooltip
// queries. It never measures or draws by itself: a CXTPTabPaintManager supplied by the host does.
//
// The mouse loops run nested message loops on the user-interface thread. A dispatched message may
// delete the tab a loop works on, so each loop holds a reference on its tab and checks, once it
// ends, that the tab is still in the strip before acting on it. A navigate button's click may
// even delete the strip: its loop then touches nothing of the strip again.
#include "framework/CmdTarget.h"
#include "framework/Rect.h"
#include "framework/String.h"
#include "framework/window/Dc.h"
#include "framework/window/Wnd.h"
#include "toolkit/foundation/XTPScrollBase.h"

#include <commctrl.h>

#include <vector>

class CXTPTabManager;
class CXTPTabManagerItem;
class CXTPTabPaintManager;
class CXTPTabPaintManagerAppearanceSet;
class CXTPMarkupContext;
class CXTPMarkupUIElement;
class CXTPImageManagerIcon;

// Tab positions and layouts.
enum XTPTabPosition { xtpTabPositionTop = 0, xtpTabPositionLeft = 1, xtpTabPositionBottom = 2, xtpTabPositionRight = 3 };
enum XTPTabLayoutStyle {
    xtpTabLayoutAutoSize = 0,
    xtpTabLayoutSizeToFit = 1,
    xtpTabLayoutFixed = 2,
    xtpTabLayoutCompressed = 3,
    xtpTabLayoutMultiRow = 4,
    xtpTabLayoutRotated = 5
};
// Navigate-button ids and display modes.
enum XTPTabNavigateButton { xtpTabNavigateButtonLeft = 0, xtpTabNavigateButtonRight = 1, xtpTabNavigateButtonClose = 2 };
enum XTPTabNavigateButtonFlags { xtpTabNavigateButtonNone = 0, xtpTabNavigateButtonAutomatic = 1, xtpTabNavigateButtonAlways = 2 };

// Tooltip strings of the navigate buttons.
constexpr UINT XTP_IDS_TABNAVIGATEBUTTON_LEFT = 9800;
constexpr UINT XTP_IDS_TABNAVIGATEBUTTON_RIGHT = 9801;
constexpr UINT XTP_IDS_TABNAVIGATEBUTTON_CLOSE = 9802;
constexpr UINT XTP_IDS_TABNAVIGATEBUTTON_UP = 9803;
constexpr UINT XTP_IDS_TABNAVIGATEBUTTON_DOWN = 9804;

// The coloured-tab palette: 0x1000000 + n stands for entry n (0..7).
constexpr COLORREF xtpTabColorPaletteFirst = 0x1000000;
COLORREF GetColoredTabPaletteColor(COLORREF color);

// What a paint manager knows about the strips attached to it.
class CXTPTabManagerAtom {
public:
    virtual void OnPaintManagerChanged() { Reposition(); }
    virtual void Reposition() = 0;
    virtual ~CXTPTabManagerAtom() = default;
};

// One small button of a strip (the scroll arrows and the close button) or of a tab (its close button).
class CXTPTabManagerNavigateButton {
public:
    CXTPTabManagerNavigateButton(CXTPTabManager* manager, UINT id, int displayMode);
    CXTPTabManagerNavigateButton(const CXTPTabManagerNavigateButton&) = delete;
    CXTPTabManagerNavigateButton& operator=(const CXTPTabManagerNavigateButton&) = delete;
    virtual ~CXTPTabManagerNavigateButton();

    virtual void AdjustLength(int& length);
    virtual CSize GetSize() const;
    // Runs the press loop: repeats every 20 ms while held, acts on release inside.
    virtual void TrackClick(HWND hwnd, CPoint point);
    virtual void Reposition(CRect& rcRemaining);
    virtual void DrawGlyph(CDC* pDC, CRect rc) = 0;
    virtual void PerformClick(BOOL bRepeat);

    // Ends a button: it leaves its strip at once (the strip forgets it as its highlighted button,
    // and it forgets the strip), and it is freed once the message being handled is over, so a press
    // loop it runs goes on to its end and sees that the strip let it go.
    static void End(CXTPTabManagerNavigateButton* button);

    void Draw(CDC* pDC);

    UINT GetID() const { return m_nID; }
    int GetFlags() const { return m_dwFlags; }
    void SetFlags(int displayMode) { m_dwFlags = displayMode; }
    CRect GetRect() const { return m_rcButton; }
    void SetRect(const CRect& rc) { m_rcButton = rc; }
    BOOL IsEnabled() const { return m_bEnabled; }
    void SetEnabled(BOOL enabled) { m_bEnabled = enabled; }
    BOOL IsPressed() const { return m_bPressed; }
    BOOL IsHot() const;
    BOOL IsVisible() const;
    CString GetTooltip() const { return m_strToolTip; }
    void SetTooltip(const CString& text) { m_strToolTip = text; }
    CXTPTabManagerItem* GetItem() const { return m_pItem; }
    CXTPTabManager* GetTabManager() const { return m_pManager; }

protected:
    friend class CXTPTabManager;
    friend class CXTPTabManagerItem;
    void LeaveStrip();

    UINT m_nID;
    int m_dwFlags;
    CXTPTabManager* m_pManager;    // not owned; null once the button ended
    CRect m_rcButton;
    BOOL m_bEnabled = TRUE;
    BOOL m_bPressed = FALSE;
    CString m_strToolTip;
    CXTPTabManagerItem* m_pItem = nullptr;    // not owned
};

// An owning array of navigate buttons.
class CXTPTabManagerNavigateButtons {
public:
    CXTPTabManagerNavigateButtons() = default;
    CXTPTabManagerNavigateButtons(const CXTPTabManagerNavigateButtons&) = delete;
    CXTPTabManagerNavigateButtons& operator=(const CXTPTabManagerNavigateButtons&) = delete;
    ~CXTPTabManagerNavigateButtons() { RemoveAll(); }

    void RemoveAll();
    void Add(CXTPTabManagerNavigateButton* button) { m_buttons.push_back(button); }
    int GetSize() const { return static_cast<int>(m_buttons.size()); }
    CXTPTabManagerNavigateButton* GetAt(int index) const { return m_buttons[static_cast<size_t>(index)]; }
    CXTPTabManagerNavigateButton* operator[](int index) const { return GetAt(index); }

private:
    friend class CXTPTabManagerItem;
    friend class CXTPTabManager;
    std::vector<CXTPTabManagerNavigateButton*> m_buttons;
};

class CXTPTabManagerItem : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPTabManagerItem)
public:
    CXTPTabManagerItem();
    ~CXTPTabManagerItem() override;

    virtual void SetVisible(BOOL visible);
    // Deletes the item's own buttons when it leaves its strip.
    virtual void OnRemoved();

    CString GetCaption() const;
    void SetCaption(const wchar_t* text);
    CString GetTooltip() const { return m_strToolTip; }
    void SetTooltip(const wchar_t* text) { m_strToolTip = text; }
    COLORREF GetColor() const;
    void SetColor(COLORREF color);
    DWORD_PTR GetData() const { return m_dwData; }
    void SetData(DWORD_PTR data) { m_dwData = data; }
    BOOL IsEnabled() const { return m_bEnabled; }
    void SetEnabled(BOOL enabled);
    BOOL IsVisible() const { return m_bVisible; }
    BOOL IsClosable() const { return m_bClosable; }
    void SetClosable(BOOL closable) { m_bClosable = closable; }
    BOOL IsSelected() const;
    BOOL IsHighlighted() const;    // the hot tab
    BOOL IsPressed() const;
    int GetIndex() const { return m_nIndex; }
    int GetImageIndex() const { return m_nImage; }
    void SetImageIndex(int image) { m_nImage = image; }
    HICON GetIcon() const { return m_hIcon; }
    void SetIcon(HICON icon) { m_hIcon = icon; }    // not owned
    CRect GetRect() const { return m_rcItem; }
    void SetRect(const CRect& rc);
    int GetLength() const { return m_nLength; }
    int GetContentLength() const { return m_nContentLength; }
    int GetRow() const { return m_nItemRow; }
    CXTPTabManager* GetTabManager() const { return m_pTabManager; }
    CXTPTabManagerNavigateButtons& GetNavigateButtons() { return m_arrNavigateButtons; }
    CXTPMarkupUIElement* GetMarkupUIElement() const { return m_pMarkupUIElement; }

    void Select();
    void Remove();
    void DrawIcon(CDC* pDC, CRect rc, CXTPImageManagerIcon* icon);

    // Layout results, written by the paint manager.
    int m_nLength = 0;
    int m_nContentLength = 0;
    int m_nItemRow = 0;

protected:
    friend class CXTPTabManager;
    int m_nImage = -1;
    int m_nIndex = -1;
    BOOL m_bEnabled = TRUE;
    BOOL m_bVisible = TRUE;
    DWORD_PTR m_dwData = 0;
    HICON m_hIcon = nullptr;    // not owned
    void* m_pHost = nullptr;    // not owned; the host's
    CRect m_rcItem;
    CString m_strCaption;
    CString m_strToolTip;
    COLORREF m_clrItem = 0;
    CXTPTabManager* m_pTabManager = nullptr;    // not owned
    BOOL m_bClosable = TRUE;
    CXTPTabManagerNavigateButtons m_arrNavigateButtons;
    CXTPMarkupUIElement* m_pMarkupUIElement = nullptr;
};

class CXTPTabManager : public CXTPTabManagerAtom {
public:
    class CNavigateButtonArrow : public CXTPTabManagerNavigateButton {
    public:
        using CXTPTabManagerNavigateButton::CXTPTabManagerNavigateButton;
        void Reposition(CRect& rcRemaining) override;
        void AdjustLength(int& length) override;
        void PerformClick(BOOL bRepeat) override;
    };
    class CNavigateButtonArrowLeft : public CNavigateButtonArrow {
    public:
        CNavigateButtonArrowLeft(CXTPTabManager* manager, int displayMode)
            : CNavigateButtonArrow(manager, xtpTabNavigateButtonLeft, displayMode) {}
        void DrawGlyph(CDC* pDC, CRect rc) override;
    };
    class CNavigateButtonArrowRight : public CNavigateButtonArrow {
    public:
        CNavigateButtonArrowRight(CXTPTabManager* manager, int displayMode)
            : CNavigateButtonArrow(manager, xtpTabNavigateButtonRight, displayMode) {}
        void DrawGlyph(CDC* pDC, CRect rc) override;
    };
    class CNavigateButtonClose : public CXTPTabManagerNavigateButton {
    public:
        CNavigateButtonClose(CXTPTabManager* manager, int displayMode);
        void DrawGlyph(CDC* pDC, CRect rc) override;
    };
    class CNavigateButtonTabClose : public CNavigateButtonClose {
    public:
        CNavigateButtonTabClose(CXTPTabManager* manager, CXTPTabManagerItem* item, int displayMode)
            : CNavigateButtonClose(manager, displayMode)
        {
            m_pItem = item;
        }
    };

    CXTPTabManager();
    CXTPTabManager(const CXTPTabManager&) = delete;
    CXTPTabManager& operator=(const CXTPTabManager&) = delete;
    ~CXTPTabManager() override;

    virtual CString GetItemCaption(const CXTPTabManagerItem* item) const;
    virtual HICON GetItemIcon(const CXTPTabManagerItem* item) const;
    virtual COLORREF GetItemColor(const CXTPTabManagerItem* item) const;
    virtual CString GetItemTooltip(const CXTPTabManagerItem* item) const;
    virtual void OnItemsChanged();
    virtual void SetSelectedItem(CXTPTabManagerItem* item);
    virtual void ClickItem(CXTPTabManagerItem* item);
    virtual void GetItemMetrics(CSize* normal, CSize* minimum, CSize* maximum) const;
    virtual int GetItemsLength() const;
    virtual CXTPTabPaintManager* GetPaintManager() const = 0;
    virtual void OnItemHook(CXTPTabManagerItem*) {}
    virtual void RedrawControl(const RECT* rc, BOOL bAnimate) = 0;
    virtual BOOL IsReorderAllowed() const { return m_bAllowReorder; }
    virtual void SetReorderAllowed(BOOL allowed) { m_bAllowReorder = allowed; }
    virtual BOOL IsDrawStaticFrame() const;
    virtual BOOL DrawIcon(CDC* pDC, CPoint pt, CXTPTabManagerItem* item, BOOL bDraw, CSize& szIcon) const = 0;
    virtual int GetPosition() const;
    virtual void ScrollTabs(BOOL bForward);
    virtual INT_PTR OnToolHitTest(CWnd* wnd, CPoint point, TOOLINFOW* ti) const;
    virtual BOOL PerformKeyDown(HWND hwnd, UINT vk);
    virtual BOOL DrawParentBackground(CDC*, CRect) { return FALSE; }
    virtual CXTPMarkupContext* GetMarkupContext() const { return m_pMarkupContext; }
    virtual BOOL IsNavigateButtonAutoVisible(const CXTPTabManagerNavigateButton* button) const;
    virtual BOOL IsNavigateButtonVisible(const CXTPTabManagerNavigateButton* button) const;
    virtual void OnItemClick(CXTPTabManagerItem* item);
    virtual BOOL OnBeforeItemClick(CXTPTabManagerItem*) { return TRUE; }
    virtual void TrackReorder(HWND hwnd, CPoint point, CXTPTabManagerItem* item);
    virtual void OnSwapItems(CXTPTabManagerItem*, CXTPTabManagerItem*) {}
    virtual void OnItemMoved(CXTPTabManagerItem*, int /*oldIndex*/, int /*newIndex*/) {}
    virtual void OnNavigateButtonCommand(UINT) {}
    virtual void OnNavigateButtonClick(CXTPTabManagerNavigateButton* button);
    virtual BOOL IsMouseLocked() const { return FALSE; }
    virtual BOOL HasFocus() const { return FALSE; }
    virtual void OnHook3(int, int, int) {}

    CXTPTabManagerItem* InsertItem(int index, CXTPTabManagerItem* item = nullptr);
    BOOL DeleteItem(int index);
    void DeleteAllItems();
    int GetItemCount() const { return static_cast<int>(m_arrItems.size()); }
    CXTPTabManagerItem* GetItem(int index) const;
    CXTPTabManagerItem* GetSelectedItem() const { return m_pSelected; }
    CXTPTabManagerItem* GetHighlightedItem() const { return m_pHighlighted; }
    CXTPTabManagerItem* GetPressedItem() const { return m_pPressed; }
    CXTPTabManagerNavigateButton* GetHighlightedNavigateButton() const { return m_pHighlightedNavigateButton; }
    void SetSelectedIndex(int index);
    int GetSelectedIndex() const;
    CXTPTabManagerItem* FindNextSelectableItem(int index, int step) const;
    CXTPTabManagerItem* HitTest(CPoint point) const;
    CXTPTabManagerNavigateButton* HitTestNavigateButton(CPoint point, BOOL bStripOnly, int* pIndex = nullptr) const;
    CXTPTabManagerNavigateButton* FindNavigateButton(UINT id) const;
    CXTPTabManagerNavigateButtons& GetNavigateButtons() { return m_arrNavigateButtons; }
    int GetScrollOffset() const { return m_nScrollDelta; }
    void SetScrollOffset(int offset);
    void EnsureItemVisible(CXTPTabManagerItem* item);
    BOOL IsActive() const { return m_bActive; }
    void SetActive(BOOL active);
    BOOL IsHorizontal() const;
    int GetLengthAlongStrip(const CRect& rc) const { return IsHorizontal() ? rc.Width() : rc.Height(); }
    int GetLayout() const;
    CXTPTabPaintManagerAppearanceSet* GetAppearanceSet() const;
    int GetCloseButtonMode() const { return m_nCloseButtonMode; }
    void SetCloseButtonMode(int mode) { m_nCloseButtonMode = mode; }
    void SetMarkupContext(CXTPMarkupContext* context) { m_pMarkupContext = context; }    // owned from now on

    CRect GetHeaderRect() const { return m_rcHeaderRect; }
    CRect GetControlRect() const { return m_rcControl; }
    CRect GetClientRect() const { return m_rcClient; }

    BOOL OnLButtonDown(HWND hwnd, CPoint point, BOOL bButtonsOnly = FALSE);
    void OnMouseMove(HWND hwnd, CPoint point);
    void TrackClick(HWND hwnd, CPoint point, CXTPTabManagerItem* item);

    // The rows of a multi-row strip: (first, last) item index per row, row 0 next to the client.
    int GetRowCount() const { return m_pRowIndexer->count; }
    void SetRowCount(int count);
    int GetRowFirst(int row) const;
    int GetRowLast(int row) const;
    void SetRowRange(int row, int first, int last);

    // Layout results, written by the paint manager.
    CRect m_rcHeaderRect;
    CRect m_rcControl;
    CRect m_rcClient;
    int m_nScrollDelta = 0;

protected:
    friend class CXTPTabManagerItem;
    friend class CXTPTabManagerNavigateButton;
    void RedrawItem(const CXTPTabManagerItem* item, BOOL bAnimate);
    void RequestMouseLeave(HWND hwnd) const;

    CXTPTabManagerItem* m_pSelected = nullptr;      // not owned (held by m_arrItems)
    CXTPTabManagerItem* m_pHighlighted = nullptr;   // not owned
    CXTPTabManagerItem* m_pPressed = nullptr;       // not owned
    CXTPTabManagerNavigateButton* m_pHighlightedNavigateButton = nullptr;    // not owned
    BOOL m_bAllowReorder = TRUE;
    BOOL m_bActive = TRUE;
    int m_nCloseButtonMode = 0;
    std::vector<CXTPTabManagerItem*> m_arrItems;    // one reference each
    CXTPTabManagerNavigateButtons m_arrNavigateButtons;
    // Pairs (first, last) stored as 2 x count values.
    TabRowIndex* m_pRowIndexer;
    int m_nScrollStep = 20;
    CXTPMarkupContext* m_pMarkupContext = nullptr;
};

// Loops that meet WM_QUIT end and hand it on to the outer loop.
struct XTPLoopQuit {
    bool quit = false;
    WPARAM code = 0;
    void Repost() const
    {
        if (quit)
            PostQuitMessage(static_cast<int>(code));
    }
};
