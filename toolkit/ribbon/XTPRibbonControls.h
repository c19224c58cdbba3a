#pragma once
// The ribbon bar's control collection and the controls the ribbon makes for itself:
// - CXTPRibbonControls keeps its fixed controls (group option and popup buttons, the tab strip,
//   the quick-access buttons, the scroll buttons) when asked to remove them, and copies and saves
//   only the controls that belong to no group and are none of those;
// - CXTPRibbonQuickAccessControls, the commands of the quick-access toolbar;
// - the quick-access customize button (9603), the system button and the caption buttons that the
//   ribbon shows on a skinned frame.

#include "toolkit/commandbars/XTPControlButton.h"
#include "toolkit/commandbars/XTPControlPopup.h"
#include "toolkit/commandbars/XTPControls.h"

class CXTPCommandBar;
class CXTPFrameSkinHook;
class CXTPRibbonBar;
class CXTPRibbonGroup;

// Control ids of the ribbon's own controls and the commands of its menus.
enum : int {
    // The menus of the customize button and of a right click on a control (toolkit.rc).
    XTP_IDR_RIBBONCUSTOMIZEMENU = 9601,
    XTP_IDR_RIBBONCONTEXTMENU = 9602,
    XTP_ID_RIBBONCUSTOMIZE_QUICKACCESS = 9603,
    XTP_ID_RIBBONCONTROL_REMOVE_QUICKACCESS = 9605,
    XTP_ID_RIBBONCONTROL_ADD_QUICKACCESS = 9606,
    XTP_ID_RIBBONCUSTOMIZE = 9607,
    XTP_ID_RIBBON_QUICKACCESS_BELOW = 9608,
    XTP_ID_RIBBON_QUICKACCESS_ABOVE = 9610,
    XTP_ID_RIBBON_QUICKACCESS_MORE = 9611,
    XTP_ID_RIBBON_MINIMIZE = 9612,
    // The place of the offered commands in menu 9601, and its header line.
    XTP_ID_RIBBONCUSTOMIZE_COMMANDS = 9613,
    XTP_ID_RIBBONCUSTOMIZE_LABEL = 9614,
    // Menu 9601's own ids of "More Commands...", below and above; they stand for 9607, 9608, 9610.
    XTP_ID_RIBBONCUSTOMIZE_MORE = 9616,
    XTP_ID_RIBBONCUSTOMIZE_BELOW = 9617,
    XTP_ID_RIBBONCUSTOMIZE_ABOVE = 9618,
    // The caption "Customize" of 9607 on a ribbon whose quick-access commands are fixed.
    XTP_IDS_RIBBONCUSTOMIZE = 9161,
};

// The size of the quick-access customize and more buttons on a bar.
CSize XTPRibbonQuickAccessButtonSize(CXTPCommandBar* bar);
// A click on a popup button whose popup is made when it opens (it holds none before): opens it, or
// closes it when open. FALSE when the button's own click applies (customize mode, disabled, no bar).
BOOL XTPRibbonClickMadePopup(CXTPControl* button, BOOL keyboard);

class CXTPRibbonControls : public CXTPControls {
    DECLARE_DYNCREATE(CXTPRibbonControls)
public:
    CXTPRibbonControls() = default;

    // Also takes a quick-access command off the quick-access toolbar (RemoveAll too).
    void Remove(CXTPControl* control) override;
    void OnControlRemoved(CXTPControl* control) override;
    BOOL KeepsControl(CXTPControl* control) const override;
    BOOL ShouldSaveControl(CXTPControl* control) const override;
    void CopyFrom(CXTPControls* other, BOOL recursive = FALSE) override;

    CXTPRibbonBar* GetRibbonBar() const;
    // Removes a control even when it is one of the fixed ones (their owners take them off).
    void RemoveFixed(CXTPControl* control);
    // Whether the collection copies and saves the control with the bar's own controls.
    BOOL IsBarOwnControl(CXTPControl* control) const;

    // A control that stays through RemoveAll while the bar's saved controls load (null: none).
    void SetKeptDuringLoad(CXTPControl* control) { m_pKeptDuringLoad = control; }

    // Quick-access commands sit in this collection too, but belong to theirs: renumbering here
    // gives them their index on the bar and leaves their collection alone.
    void Renumber() override;
    // Takes a quick-access command in at the index (one reference more) or out again.
    void InsertQuickAccessCommand(CXTPControl* command, int before);
    void RemoveQuickAccessCommand(CXTPControl* command);

private:
    BOOL m_bRemovingFixed = FALSE;
    CXTPControl* m_pKeptDuringLoad = nullptr;    // not owned
};

// The quick-access commands in toolbar order. Each also sits in the ribbon bar's controls (at its
// index here, after the system button), so the bar hit-tests, draws and tracks it like its own;
// its collection stays this one. The original controls are the commands the menus offer.
class CXTPRibbonQuickAccessControls : public CXTPControls {
    DECLARE_DYNCREATE(CXTPRibbonQuickAccessControls)
public:
    CXTPRibbonQuickAccessControls() = default;
    // The first command with the control's id, type and class that is visible apart from the
    // layout's lack of room, or null.
    CXTPControl* FindDuplicate(CXTPControl* control) const;

    void Remove(CXTPControl* control) override;
    void OnControlAdded(CXTPControl* control) override;
    // Hands every command the ribbon as its bar (their index is the bar's).
    void Renumber() override;

private:
    CXTPRibbonControls* GetBarControls() const;
};

// The drop-down at the end of the quick-access toolbar.
class CXTPRibbonBarControlQuickAccessPopup : public CXTPControlPopup {
    DECLARE_SERIAL(CXTPRibbonBarControlQuickAccessPopup)
public:
    CXTPRibbonBarControlQuickAccessPopup();
    CSize Measure(CDC* dc) override;
    void Draw(CDC* dc) override;
    // Each opening shows a fresh ribbon context menu made for this button.
    BOOL SetPopupOpen(BOOL open) override;
    void OnClick(BOOL keyboard = FALSE, CPoint point = CPoint(0, 0)) override;
    void ActivateByKeyboardTip() override;
};

// The application button at the left of the tab row.
class CXTPRibbonControlSystemButton : public CXTPControlPopup {
    DECLARE_SERIAL(CXTPRibbonControlSystemButton)
public:
    CXTPRibbonControlSystemButton();
    CSize Measure(CDC* dc) override;
    void Draw(CDC* dc) override;
    // Drawn as an ordinary button (the file-button style) rather than the round one.
    BOOL IsSimpleButton() const { return GetEffectiveStyle() != xtpButtonAutomatic; }

    // (XTPRibbonSystemButton.cpp) The round button's menu overlaps its lower part.
    void AdjustExcludeRect(CRect& rect, BOOL vertical) override;
    // Closes a top-level frame, else runs the button.
    BOOL OnLButtonDblClk(CPoint point) override;
    void CopyFrom(CXTPControl* other, BOOL recursive = FALSE) override;
    BOOL IsCloseOnDblClick() const { return m_bCloseOnDblClick; }
    void SetCloseOnDblClick(BOOL close) { m_bCloseOnDblClick = close; }
    // The open state alone, for a popup that opens and closes itself (the backstage view).
    void SetPopupStateRaw(BOOL open) { m_bPopup = open; }

private:
    BOOL m_bCloseOnDblClick = TRUE;
};

// A minimise, maximise, restore or close button of a frame the ribbon skins.
class CXTPRibbonBarControlCaptionButton : public CXTPControlButton {
public:
    explicit CXTPRibbonBarControlCaptionButton(CXTPFrameSkinHook* frameHook = nullptr);
    CSize Measure(CDC* dc) override;
    void Draw(CDC* dc) override;
    void Execute() override;

private:
    CXTPFrameSkinHook* m_pFrameHook;    // not owned: the ribbon's
};
