#pragma once
// CXTPControlGallery: a command-bar control (type 10) that shows a grid of items with a vertical
// scroll bar, in a toolbar, a ribbon group or a popup bar. Items are hot-tracked, selected from
// the keyboard, pressed and executed; a hovered item can be previewed before it runs, and the
// site hears of it through control notifications 0x1010..0x1015. A gallery that owns a popup bar
// shows a three-button scroll column (line up, line down, open the popup) in place of the
// standard scroll bar, and its popup opens over it.
//
// The gallery owns no items: it reads them on every use from the item list that its action's
// target is (CXTPGalleryItemList). Its layout keeps one reference on each laid-out item, so a
// list that is swapped or emptied under it never leaves it pointing at freed items.
//
// The line-scroll animation runs on timer 23346 of the bar window. While it runs the gallery
// subclasses that window (comctl32's window subclassing, keyed by the gallery): the subclass takes
// the ticks and notices the window's end. A gallery that stops, leaves its bar, dies or loses the
// window lands on its target and removes the subclass, so no tick ever reaches a freed control.
// User-interface thread only.

#include "toolkit/commandbars/XTPControlComboBox.h"
#include "toolkit/commandbars/XTPControlPopup.h"
#include "toolkit/foundation/XTPScrollBase.h"

#include <vector>

class CXTPControlGallery;
class CXTPControlGalleryPaintManager;

// Notification codes the gallery sends through NotifySite.
enum : UINT {
    XTP_GN_PREVIEWSTART = 0x1010,
    XTP_GN_PREVIEWCANCEL = 0x1011,
    XTP_GN_PREVIEWAPPLY = 0x1012,
    XTP_GN_PREVIEWCHANGE = 0x1013,
    XTP_GN_STARTDRAG = 0x1014,
    XTP_GN_SELCHANGE = 0x1015,
};

// The resize modes a gallery offers the popup bar that holds it (bits).
enum : int {
    xtpGalleryResizeWidth = 1,
    xtpGalleryResizeHeight = 2,
};

// One item of a gallery. The base measures itself from its list's default size and draws its
// caption over the paint manager's highlight; a label is a full-width heading.
class CXTPGalleryItem : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPGalleryItem)
public:
    CXTPGalleryItem() = default;

    // A width of 0 means the whole width of the item area.
    virtual CSize GetSize();
    virtual void Draw(CDC* dc, CXTPControlGallery* gallery, CRect rect, BOOL enabled, BOOL selected, BOOL pressed,
                      BOOL checked);
    // TRUE when the item handled its click itself (the gallery then executes nothing).
    virtual BOOL OnClick() { return FALSE; }

    int GetID() const { return m_nId; }
    void SetID(int id) { m_nId = id; }
    int GetIndex() const { return m_nIndex; }
    int GetToolTipID() const { return m_nToolTipId < 0 ? m_nId : m_nToolTipId; }
    void SetToolTipID(int id) { m_nToolTipId = id; }
    const CString& GetCaption() const { return m_strCaption; }
    void SetCaption(const wchar_t* caption) { m_strCaption = caption; }
    const CString& GetToolTip() const { return m_strToolTip; }
    void SetToolTip(const wchar_t* text) { m_strToolTip = text; }
    const CString& GetDescription() const { return m_strDescription; }
    void SetDescription(const wchar_t* text) { m_strDescription = text; }
    BOOL IsLabel() const { return m_bLabel; }
    BOOL GetEnabled() const { return m_bEnabled; }
    void SetEnabled(BOOL enabled) { m_bEnabled = enabled; }
    // (-1, -1): the list's default size.
    void SetSize(CSize size) { m_szItem = size; }

protected:
    friend class CXTPGalleryItemList;
    int m_nId = 0;
    int m_nIndex = -1;
    int m_nToolTipId = -1;
    CString m_strCaption;
    CString m_strToolTip;
    CString m_strDescription;
    BOOL m_bLabel = FALSE;
    BOOL m_bEnabled = TRUE;
    CSize m_szItem{-1, -1};
    class CXTPGalleryItemList* m_pList = nullptr;   // not owned: the list owns this item
};

// The items of a gallery, in order; the list holds one reference on each.
class CXTPGalleryItemList : public CCmdTarget {
    DECLARE_DYNAMIC(CXTPGalleryItemList)
public:
    CXTPGalleryItemList() = default;
    ~CXTPGalleryItemList() override;

    // Offered each item before it draws itself; TRUE when the list drew it.
    virtual BOOL DrawItem(CDC* dc, CXTPControlGallery* gallery, CXTPGalleryItem* item, CRect rect, BOOL enabled,
                          BOOL selected, BOOL pressed, BOOL checked);

    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    // Null for an index outside 0..count-1.
    CXTPGalleryItem* GetItem(int index) const;
    // Takes over the caller's reference on item; the new item, or null for a null one.
    CXTPGalleryItem* AddItem(CXTPGalleryItem* item, int before = -1);
    CXTPGalleryItem* AddItem(int id, const wchar_t* caption);
    CXTPGalleryItem* AddLabel(const wchar_t* caption);
    void Remove(int index);
    void RemoveAll();

    CSize m_szItem{20, 20};             // default item size
    DWORD_PTR m_nToolTipContext = 0;    // passed on to the tooltips
    BOOL m_bRedrawIndividually = FALSE; // redraw only the changed items when the selection moves

private:
    void Reindex();
    std::vector<CXTPGalleryItem*> m_items;   // one reference each
};

class CXTPControlGallery : public CXTPControlPopup, public CXTPScrollBase {
    DECLARE_SERIAL(CXTPControlGallery)
public:
    struct GALLERYITEM_POSITION {
        CRect rcItem;                       // bar client coordinates before scrolling
        CXTPGalleryItem* pItem = nullptr;   // one reference held while laid out
        BOOL bBeginRow = FALSE;
    };

    CXTPControlGallery();
    ~CXTPControlGallery() override;

    // ---- new slots ----
    virtual CXTPGalleryItemList* GetItems() const;
    virtual BOOL IsItemChecked(CXTPGalleryItem* item) const;
    virtual CRect GetItemsMargins();
    virtual void OnSelectedItemChanged();
    virtual void OnItemsChanged();
    virtual void FillControl(CDC* dc, CRect rect);
    virtual void RecalcScrollBar();

    // ---- control overrides ----
    BOOL IsFocused() const override;
    void SetRect(int left, int top, int right, int bottom) override;
    void Execute() override;
    CSize Measure(CDC* dc) override;
    void Draw(CDC* dc) override;
    void OnBeforeLayout(DWORD layoutFlags) override;
    void ExchangeProperties(CXTPPropExchange* px) override;
    void SetAction(CXTPControlAction* action) override;
    void CopyFrom(CXTPControl* other, BOOL recursive = FALSE) override;
    void OnClick(BOOL keyboard = FALSE, CPoint point = CPoint(0, 0)) override;
    int OnHookKeyDown(UINT key, LPARAM keyData) override;
    int OnMouseWheel(WPARAM wheelData) override;
    void SetParentBar(CXTPCommandBar* bar) override;
    BOOL SetPopupOpen(BOOL open) override;
    void OnLButtonUp(CPoint point) override;
    void OnMouseMove(CPoint point) override;
    void OnHoverOpen() override;
    BOOL SetSelectionState(int state) override;
    // The popup bar's resize mode and minimum sizes.
    BOOL IsCustomizeResizable() const override { return GetPopupResizeMode(); }
    int GetCustomizeMinWidth() const override { return GetResizeMinWidth(); }
    void OnRemoved() override;
    INT_PTR OnToolHitTest(CPoint point, tagTOOLINFOW* toolInfo) const override;
    CXTPControl* Clone(BOOL recursive = FALSE) override;
    void AdjustExcludeRect(CRect& rect, BOOL vertical) override;

    // ---- the scroll-bar side ----
    BOOL IsScrollBarEnabled() const override;
    CWnd* GetParentWindow() const override;
    void OnAnimationTick() override { OnAnimationTimer(); }
    CRect GetScrollBarRect() override;
    void GetScrollInfo(SCROLLINFO* info) override;
    void DoScroll(int command, int position) override;
    void RedrawScrollBar() override;
    void CalcScrollBarInfo(LPCRECT rect, SCROLLBARPOSINFO* geometry, SCROLLINFO* info) override;
    CXTPScrollBarPaintManager* GetScrollBarPaintManager() const override;

    // ---- accessibility ----
    HRESULT get_accChildCount(long* count) override;
    HRESULT get_accChild(VARIANT childId, IDispatch** child) override;
    HRESULT get_accName(VARIANT childId, BSTR* name) override;
    HRESULT get_accRole(VARIANT childId, VARIANT* role) override;
    HRESULT get_accState(VARIANT childId, VARIANT* state) override;
    HRESULT get_accDefaultAction(VARIANT childId, BSTR* action) override;
    HRESULT accDoDefaultAction(VARIANT childId) override;
    HRESULT accSelect(long flags, VARIANT childId) override;
    HRESULT accLocation(long* left, long* top, long* width, long* height, VARIANT childId) override;
    HRESULT accHitTest(long left, long top, VARIANT* child) override;

    // ---- operations ----
    int GetSelectedItemIndex() const { return m_nSelectedItem; }
    void SetSelectedItem(int index);
    void SetScrollPos(int pos);
    void AnimateScroll(int pos);
    void OnAnimationTimer();
    void EnsureVisible(int index);
    int ScrollItemToTop(int index);
    CRect GetItemRect(int index);
    CXTPGalleryItem* HitTestItem(CPoint point, CRect* itemRect = nullptr);
    int FindItem(int start, const wchar_t* text, BOOL exact) const;
    CString GetItemText(int index) const;
    BOOL HasControlBelowInPopup() const;
    BOOL IsShownAsButton() const;
    BOOL IsScrollButtonEnabled(int part) const;
    CXTPControlGalleryPaintManager* GetGalleryPaintManager() const;
    int FindNextItem(int from, int step) const;
    void RecalcItemPositions(BOOL stopWhenFull);
    void UpdateItemsLayout();
    int GetPopupResizeMode() const;
    int GetResizeMinWidth() const;
    int GetResizeMinHeight() const override;
    // The item area: the control rectangle less the margins.
    CRect GetItemsRect();
    int GetScrollPos() const { return m_nScrollPos; }
    int GetContentHeight() const { return m_nTotalHeight; }
    BOOL IsAnimating() const { return m_bAnimation; }
    int GetAnimationTarget() const { return m_nScrollPosTarget; }
    const std::vector<GALLERYITEM_POSITION>& GetItemPositions() const { return m_arrItemsPosition; }
    BOOL IsItemSelected() const { return !m_bHideSelection && m_nSelectedItem != -1; }

    void SetCheckedItem(int id);
    int GetCheckedItem() const { return m_nCheckedItem; }
    void ShowLabels(BOOL show);
    BOOL IsShowLabels() const { return m_bShowLabels; }
    void ShowScrollBar(BOOL show);
    BOOL IsShowScrollBar() const { return m_bShowScrollBar; }
    void ShowBorders(BOOL show);
    BOOL IsShowBorders() const { return m_bShowBorders; }
    void SetControlsMargin(CRect margin);
    CRect GetControlsMargin() const { return m_rcMargin; }
    void SetResizable(int mode) { m_nResizable = mode; }
    int GetResizable() const { return m_nResizable; }
    void SetTransparent(BOOL transparent) { m_bTransparent = transparent; }
    BOOL IsTransparent() const override { return m_bTransparent; }
    BOOL IsPreviewActive() const { return m_bPreview; }

protected:
    // The mouse left the control.
    void Deselect();
    void RedrawSelectionChange(int oldIndex, int newIndex);
    void StartPreview();
    void EndPreview(UINT code);
    void StopAnimation(BOOL landOnTarget);
    int MaxScrollPos();
    int RowMove(int key) const;
    int ColumnMove(BOOL down) const;
    int PageMove(BOOL down);
    int FirstOrLast(BOOL last) const;
    void ReleasePositions();

    // ---- fields, in order ----
    int m_nCheckedItem = -1;    // the item with this id draws checked
    int m_nSelectedItem = -1;
    BOOL m_bHideSelection = FALSE;
    BOOL m_bPressed = FALSE;
    CPoint m_ptPressed{0, 0};
    int m_nScrollPos = 0;
    int m_nScrollPosTarget = 0;
    double m_dAnimationStep = 0;
    BOOL m_bKeyboardSelected = FALSE;
    int m_nTotalHeight = 0;
    BOOL m_bShowLabels = TRUE;
    BOOL m_bShowScrollBar = TRUE;
    BOOL m_bShowBorders = FALSE;
    CRect m_rcMargin{0, 0, 0, 0};
    BOOL m_bPreview = FALSE;
    int m_nResizable = 0;
    BOOL m_bAutoHideScrollBar = FALSE;
    BOOL m_bTransparent = FALSE;
    std::vector<GALLERYITEM_POSITION> m_arrItemsPosition;
    HWND m_hAnimationWnd = nullptr;   // not owned: the window timer 23346 runs on
};

// The drop-down of a combo box whose list is the gallery at control index 0 of this bar.
class CXTPControlComboBoxGalleryPopupBar : public CXTPControlComboBoxPopupBar {
    DECLARE_SERIAL(CXTPControlComboBoxGalleryPopupBar)
public:
    CXTPControlComboBoxGalleryPopupBar() = default;

    int GetCurSel() const override;
    int FindString(int start, const wchar_t* text) const override;
    int FindStringExact(int start, const wchar_t* text) const override;
    int SetTopIndex(int index) override;
    void SetCurSel(int index) override;
    void GetText(int index, CString& text) const override;
    BOOL HandleTrackingKey(UINT key, LPARAM keyData) override;
    BOOL SetTrackingState(int mode, BOOL selectFirst = TRUE, BOOL keyboard = FALSE) override;

    CXTPControlGallery* GetGalleryControl() const;

protected:
    void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

// A new gallery (the control factory's and the menu import's maker for type 10).
CXTPControl* CreateControlGallery();
