#pragma once
// The special controls of command bars. Five placeholders expand, at every layout of their bar,
// into generated items right after themselves: the MDI window list, the toolbars list, the OLE
// verbs, the recent-file list and the tab-workspace actions. The others show or take something
// of their own: label, markup label, bitmap, hyperlink, check box, radio button and the grid
// selector.

#include "framework/window/DocTemplate.h"
#include "toolkit/commandbars/XTPControlButton.h"

#include <memory>
#include <vector>

class CXTPMarkupContext;
class CXTPMarkupUIElement;

// Command ids the placeholders and their items use.
constexpr int XTP_ID_WINDOWLIST = 35000;
constexpr int XTP_ID_WORKSPACE_ACTIONS = 35002;
constexpr int XTP_ID_FILE_MRU = 35003;
constexpr int XTP_ID_TOOLBARLIST = 0xE800;
constexpr int XTP_ID_FILE_MRU_FILE1 = 0xE110;
constexpr int XTP_ID_WINDOW_FIRST = 0xFF00;
constexpr int XTP_IDS_WINDOW_HELP = 0xEF1F;
// The tab-workspace commands: move to the previous and next group, new horizontal and vertical
// group.
constexpr int XTP_ID_WORKSPACE_MOVEPREVIOUS = 9155;
constexpr int XTP_ID_WORKSPACE_MOVENEXT = 9156;
constexpr int XTP_ID_WORKSPACE_NEWHORIZONTAL = 9157;
constexpr int XTP_ID_WORKSPACE_NEWVERTICAL = 9158;
// The selector's notification when its selection changes.
constexpr UINT XTP_SLN_SELCHANGE = 0x1006;

// The text with every "&" doubled, then numbered: 0 the text alone, 1 to 9 "&%i %s", 10
// "1&0 %s", above 10 "%i %s".
CString FormatNumberedCaption(const wchar_t* text, int number);

// One check item per closeable toolbar that allows the context menu, inserted at the position
// (appended for -1) with the command id; the customize item last when asked and the site handles
// it. Returns how many items were added.
int FillToolbarList(CXTPCommandBar* bar, int insertAt, int commandId, BOOL addCustomize, BOOL beginGroup);

// A recent-file list whose entries carry a caption shown in place of the file name, a pinned
// flag and an icon id. Its section in the profile is "PinableRecentFileList".
class PinnableRecentFileList : public CRecentFileList {
public:
    struct Item {
        CString caption;
        BOOL pinned = FALSE;
        int iconId = 0;
    };
    static constexpr const wchar_t* kSectionName = L"PinableRecentFileList";

    PinnableRecentFileList(UINT start, const wchar_t* entryFormat, int size, int maxDisplayLength = 30);

    void Add(const wchar_t* pathName) override;
    void Remove(int index) override;
    void ReadList() override;
    void WriteList() override;

    // The record of the entry at the index; null outside the list or for an empty entry.
    Item* GetItemAt(int index);

private:
    std::vector<Item> m_items;   // one per entry, in the order of the names
};

// ---- placeholders --------------------------------------------------------------------------------

class CXTPControlWindowList : public CXTPControlButton {
    DECLARE_SERIAL(CXTPControlWindowList)
public:
    CXTPControlWindowList() = default;
    void OnBeforeLayout(DWORD layoutFlags) override { Expand(layoutFlags); }
    BOOL CanDropOnBar(CXTPCommandBar* bar, CPoint point, int& effect) override;
    CXTPControl* Clone(BOOL recursive = FALSE) override;
    void Expand(DWORD layoutFlags);
};

// One item of the toolbars list: executing it shows or hides the toolbar whose index is its tag.
// (Known to the list as CXTPControlToolbars::CXTPControlToolbar.)
class CXTPControlToolbar : public CXTPControlButton {
    DECLARE_DYNCREATE(CXTPControlToolbar)
public:
    CXTPControlToolbar() = default;
    void Execute() override;
    CXTPControl* Clone(BOOL recursive = FALSE) override;
};

class CXTPControlToolbars : public CXTPControlButton {
    DECLARE_SERIAL(CXTPControlToolbars)
public:
    using CXTPControlToolbar = ::CXTPControlToolbar;

    CXTPControlToolbars() = default;
    void OnBeforeLayout(DWORD layoutFlags) override { Expand(layoutFlags); }
    BOOL CanDropOnBar(CXTPCommandBar* bar, CPoint point, int& effect) override;
    CXTPControl* Clone(BOOL recursive = FALSE) override;
    void Expand(DWORD layoutFlags);
};

class CXTPControlOleItems : public CXTPControlButton {
    DECLARE_SERIAL(CXTPControlOleItems)
public:
    CXTPControlOleItems() = default;
    void OnBeforeLayout(DWORD layoutFlags) override { Expand(layoutFlags); }
    BOOL CanDropOnBar(CXTPCommandBar* bar, CPoint point, int& effect) override;
    CXTPControl* Clone(BOOL recursive = FALSE) override;
    void Expand(DWORD layoutFlags);
};

class CXTPControlRecentFileList : public CXTPControlButton {
    DECLARE_SERIAL(CXTPControlRecentFileList)
public:
    CXTPControlRecentFileList() = default;
    void OnBeforeLayout(DWORD layoutFlags) override { Expand(layoutFlags); }
    BOOL CanDropOnBar(CXTPCommandBar* bar, CPoint point, int& effect) override;
    CXTPControl* Clone(BOOL recursive = FALSE) override;
    virtual CRecentFileList* GetRecentFileList();
    virtual int GetFirstCommandId() const { return XTP_ID_FILE_MRU_FILE1; }
    void Expand(DWORD layoutFlags);
};

class CXTPControlWorkspaceActions : public CXTPControlButton {
    DECLARE_SERIAL(CXTPControlWorkspaceActions)
public:
    CXTPControlWorkspaceActions() = default;
    void OnBeforeLayout(DWORD layoutFlags) override { Expand(layoutFlags); }
    CXTPControl* Clone(BOOL recursive = FALSE) override;
    void Expand(DWORD layoutFlags);
};

// ---- display and input kinds ---------------------------------------------------------------------

class CXTPControlLabel : public CXTPControl {
    DECLARE_SERIAL(CXTPControlLabel)
public:
    CXTPControlLabel();
    int GetSelectionState() const override { return xtpNotSelected; }
    void OnClick(BOOL keyboard = FALSE, CPoint point = CPoint(0, 0)) override;
    CXTPControl* Clone(BOOL recursive = FALSE) override;
};

// A label whose caption is markup text; a caption that yields no element shows as a plain label.
class CXTPControlMarkupLabel : public CXTPControlLabel {
    DECLARE_SERIAL(CXTPControlMarkupLabel)
public:
    CXTPControlMarkupLabel() = default;
    ~CXTPControlMarkupLabel() override;
    void OnCaptionChanged() override;
    CSize Measure(CDC* dc) override;
    void Draw(CDC* dc) override;
    CXTPControl* Clone(BOOL recursive = FALSE) override;
    BOOL HasMarkupElement() const { return m_pMarkupElement != nullptr; }

private:
    void ReleaseElement();
    CXTPMarkupContext* m_pMarkupContext = nullptr;   // owned (one reference)
    CXTPMarkupUIElement* m_pMarkupElement = nullptr; // owned (one reference)
};

// The icon of the command id at its own size.
class CXTPControlBitmap : public CXTPControlLabel {
    DECLARE_SERIAL(CXTPControlBitmap)
public:
    CXTPControlBitmap() = default;
    CSize Measure(CDC* dc) override;
    void Draw(CDC* dc) override;
    CXTPControl* Clone(BOOL recursive = FALSE) override;

private:
    // The picture measured and drawn: the largest one of the control's id, or null.
    CXTPImageManagerIcon* GetPicture();
};

// A caption drawn as a link; executing it opens the tooltip text, the link's target.
class CXTPControlHyperlink : public CXTPControl {
    DECLARE_SERIAL(CXTPControlHyperlink)
public:
    CXTPControlHyperlink();
    void Execute() override;
    CSize Measure(CDC* dc) override;
    void Draw(CDC* dc) override;
    void OnClick(BOOL keyboard = FALSE, CPoint point = CPoint(0, 0)) override;
    void OnMouseMove(CPoint point) override;
    CXTPControl* Clone(BOOL recursive = FALSE) override;
    // What executing would open: the target, empty when there is none. A test seam.
    static int (*s_openTarget)(const wchar_t* target);

private:
    HCURSOR m_hCursor = nullptr;   // shared system cursor
};

class CXTPControlCheckBox : public CXTPControlButton {
    DECLARE_SERIAL(CXTPControlCheckBox)
public:
    CXTPControlCheckBox() { m_controlType = xtpControlCheckBox; }
    BOOL IsFocused() const override { return GetSelectionState() != xtpNotSelected; }
    int OnHookKeyDown(UINT key, LPARAM keyData) override;
    CXTPControl* Clone(BOOL recursive = FALSE) override;
};

class CXTPControlRadioButton : public CXTPControlButton {
    DECLARE_SERIAL(CXTPControlRadioButton)
public:
    CXTPControlRadioButton() { m_controlType = xtpControlRadioButton; }
    BOOL IsFocused() const override { return GetSelectionState() != xtpNotSelected; }
    int OnHookKeyDown(UINT key, LPARAM keyData) override;
    CXTPControl* Clone(BOOL recursive = FALSE) override;
};

// A grid of cells from which the user picks columns by rows (a table size, say); dragged past
// its edges with the button held it grows up to ItemsMax.
class CXTPControlSelector : public CXTPControl {
    DECLARE_SERIAL(CXTPControlSelector)
public:
    CXTPControlSelector();
    CSize Measure(CDC* dc) override;
    void Draw(CDC* dc) override;
    void OnBeforeLayout(DWORD layoutFlags) override;
    void ExchangeProperties(CXTPPropExchange* px) override;
    void CopyFrom(CXTPControl* other, BOOL recursive = FALSE) override;
    void OnLButtonUp(CPoint point) override;
    void OnMouseMove(CPoint point) override;
    BOOL SetSelectionState(int state) override;
    CXTPControl* Clone(BOOL recursive = FALSE) override;
    virtual void DrawItem(CDC* /*dc*/, int /*left*/, int /*top*/, int /*right*/, int /*bottom*/, COLORREF /*text*/) {}

    void SetSelection(CSize selection, BOOL force = FALSE);
    CSize GetSelection() const { return m_szSelected; }
    CSize GetResult() const { return m_szResult; }
    CSize GetShownGrid() const { return m_szShown; }
    CSize m_szItemsCount{5, 4};
    CSize m_szItemsMax{12, 12};
    CSize m_szItem{28, 28};

private:
    CSize m_szSelected{0, 0};
    CSize m_szResult{0, 0};
    CSize m_szShown{0, 0};
    BOOL m_bResizing = FALSE;
};
