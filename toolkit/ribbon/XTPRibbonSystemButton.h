#pragma once
// The application menu that the ribbon's system button opens, and what goes into it:
// - CXTPRibbonSystemPopupBar: commands on the left, a page on the right, buttons along the bottom
//   edge placed from right to left;
// - CXTPRibbonSystemPopupBarPage: a page opened from the menu, at least as tall as the menu;
// - the bottom buttons, list items (with an optional numbered mnemonic column), pinnable items
//   with a pin at their right, list captions;
// - CXTPRibbonControlSystemRecentFileList: a caption that expands, before every layout of its bar,
//   into the application's recent files, pinnable when the list keeps pin records.
// The system button itself is declared with the ribbon's own controls (XTPRibbonControls.h).
//
// Everything runs on the user-interface thread of the command bars.

#include "toolkit/commandbars/XTPControlButton.h"
#include "toolkit/commandbars/XTPControlExt.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/foundation/XTPImageManager.h"

class CRecentFileList;

// The first command id of the recent files the list expands into.
constexpr int XTP_ID_RIBBON_RECENTFILE_FIRST = 57616;
// The bitmap with the pin images: pinned (icon 0) and not pinned (icon 1), 16 pixels each.
constexpr UINT XTP_IDB_RIBBON_PINS = 9619;
// The selection state of a pinnable item while the pointer is on its pin.
constexpr int XTP_RIBBON_SELECTED_PIN = 5;
// The width of a pinnable item's pin area at its right edge.
constexpr int XTP_RIBBON_PIN_AREA = 28;

class CXTPRibbonSystemPopupBar : public CXTPPopupBar {
    DECLARE_SERIAL(CXTPRibbonSystemPopupBar)
public:
    CXTPRibbonSystemPopupBar();
    void SetSystemBorders(CRect borders) { m_rcSystemBorders = borders; }

    CRect GetBorders() override;
    void FillBackground(CDC* dc) override;
    CSize ComputeLayout(int length, DWORD layoutFlags) override;

private:
    CRect m_rcSystemBorders{6, 18, 6, 29};
};

class CXTPRibbonSystemPopupBarPage : public CXTPPopupBar {
    DECLARE_SERIAL(CXTPRibbonSystemPopupBarPage)
public:
    CXTPRibbonSystemPopupBarPage() = default;

    CSize ComputeLayout(int length, DWORD layoutFlags) override;
    void AdjustExcludeRect(CRect& rect, BOOL beside) override;

    // The system popup that holds the page's parent control (null elsewhere).
    CXTPRibbonSystemPopupBar* GetSystemPopupBar() const;
};

// A button along the bottom edge of the application menu.
class CXTPRibbonControlSystemPopupBarButton : public CXTPControlButton {
    DECLARE_SERIAL(CXTPRibbonControlSystemPopupBarButton)
public:
    CXTPRibbonControlSystemPopupBarButton();
    CSize GetButtonSize() const override { return CSize(22, 22); }
    CSize GetIconSize() const override { return CSize(16, 16); }
    CSize Measure(CDC* dc) override;
    void Draw(CDC* dc) override;
    // Inside an application menu the button is transparent (the menu's bottom band shows through).
    BOOL IsTransparent() const override { return IsInSystemPopup(); }

    // Whether the button sits in an application menu (elsewhere it is a plain button).
    BOOL IsInSystemPopup() const;
};

// An entry of a list page: icon, text that ends with an ellipsis, and for a numbered item the
// mnemonic and digit in a column of their own.
class CXTPRibbonControlSystemPopupBarListItem : public CXTPControlButton {
    DECLARE_SERIAL(CXTPRibbonControlSystemPopupBarListItem)
public:
    CXTPRibbonControlSystemPopupBarListItem();
    CSize Measure(CDC* dc) override;
    void Draw(CDC* dc) override;
    void CopyFrom(CXTPControl* other, BOOL recursive = FALSE) override;

    BOOL IsNumbered() const { return m_bNumbered; }
    void SetNumbered(BOOL numbered) { m_bNumbered = numbered; }

protected:
    // The background and the text, the text ending rightInset pixels before the right edge.
    void DrawListItem(CDC* dc, CRect background, int rightInset);

    BOOL m_bNumbered = FALSE;
};

// A list entry with a pin in its rightmost 28 pixels: a click on the pin toggles the checked state
// instead of running the command.
class CXTPRibbonControlSystemPopupBarPinableListItem : public CXTPRibbonControlSystemPopupBarListItem {
    DECLARE_SERIAL(CXTPRibbonControlSystemPopupBarPinableListItem)
public:
    CXTPRibbonControlSystemPopupBarPinableListItem();
    ~CXTPRibbonControlSystemPopupBarPinableListItem() override;

    void Draw(CDC* dc) override;
    void OnMouseMove(CPoint point) override;
    BOOL SetSelectionState(int state) override;
    void OnLButtonUp(CPoint point) override;
    void OnClick(BOOL keyboard = FALSE, CPoint point = CPoint(0, 0)) override;

    // The pin area in the bar's client coordinates.
    CRect GetPinRect() const;
    CXTPImageManager* GetPinImages() { return &m_pinImages; }

protected:
    // Flips the checked state: the item's own, or its action's when the item's is -1.
    void TogglePin();

private:
    BOOL IsPointerOnPin() const;

    CXTPImageManager m_pinImages;
};

// The caption line of a list page, two etched lines under it.
class CXTPRibbonControlSystemPopupBarListCaption : public CXTPControl {
    DECLARE_SERIAL(CXTPRibbonControlSystemPopupBarListCaption)
public:
    CXTPRibbonControlSystemPopupBarListCaption();
    CSize Measure(CDC* dc) override;
    void Draw(CDC* dc) override;
};

// One recent file of the list (known to the list as CControlFileItem).
class CXTPRibbonControlSystemRecentFileItem : public CXTPRibbonControlSystemPopupBarListItem {
    DECLARE_DYNCREATE(CXTPRibbonControlSystemRecentFileItem)
public:
    CXTPRibbonControlSystemRecentFileItem();
};

// One pinnable recent file (known to the list as CControlPinableFileItem): its pin is the pinned
// flag of its entry in the list.
class CXTPRibbonControlSystemRecentPinableFileItem : public CXTPRibbonControlSystemPopupBarPinableListItem {
    DECLARE_DYNCREATE(CXTPRibbonControlSystemRecentPinableFileItem)
public:
    CXTPRibbonControlSystemRecentPinableFileItem();
    void CopyFrom(CXTPControl* other, BOOL recursive = FALSE) override;
    void SetChecked(int checked) override;
    void SetEntry(PinnableRecentFileList* list, int index)
    {
        m_pList = list;
        m_nEntry = index;
    }
    int GetEntryIndex() const { return m_nEntry; }

private:
    PinnableRecentFileList* m_pList = nullptr;   // not owned: the application's
    // The entry's place in the list; not the control's own index (its place on the bar).
    int m_nEntry = -1;
};

class CXTPRibbonControlSystemRecentFileList : public CXTPRibbonControlSystemPopupBarListCaption {
    DECLARE_SERIAL(CXTPRibbonControlSystemRecentFileList)
public:
    using CControlFileItem = CXTPRibbonControlSystemRecentFileItem;
    using CControlPinableFileItem = CXTPRibbonControlSystemRecentPinableFileItem;

    CXTPRibbonControlSystemRecentFileList();

    void OnBeforeLayout(DWORD layoutFlags) override;
    BOOL CanDropOnBar(CXTPCommandBar* bar, CPoint point, int& effect) override;

    // The application's list (null: nothing to show).
    virtual CRecentFileList* GetRecentFileList();
    int GetFirstCommandId() const { return XTP_ID_RIBBON_RECENTFILE_FIRST; }

    // Removes the items of the last expansion and adds one per recent file.
    void Expand();
};

// The caption of a recent file: every "&" doubled, "&%i %s" for the entries 1 to 9 (number from 1),
// the title alone after them.
CString XTPRibbonRecentFileCaption(const CString& title, int number);
