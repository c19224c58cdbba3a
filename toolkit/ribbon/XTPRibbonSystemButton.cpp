// The system button's behaviour, the application menu with its page, bottom buttons and list
// items, and the recent-file list that expands into it.

#include "toolkit/ribbon/XTPRibbonSystemButton.h"

#include "framework/ResourceHandle.h"
#include "framework/window/WinApp.h"

#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControlAction.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonControls.h"
#include "toolkit/ribbon/XTPRibbonPaintManager.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <algorithm>

// VERSIONABLE_SCHEMA marks the two bars' schema as versionable in MFC, so loading data stored
// under another schema number reaches their serialisation code rather than failing at the class
// check.
IMPLEMENT_SERIAL(CXTPRibbonSystemPopupBar, CXTPPopupBar, VERSIONABLE_SCHEMA | 38)
IMPLEMENT_SERIAL(CXTPRibbonSystemPopupBarPage, CXTPPopupBar, VERSIONABLE_SCHEMA | 38)
IMPLEMENT_SERIAL(CXTPRibbonControlSystemPopupBarButton, CXTPControlButton, XTP_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CXTPRibbonControlSystemPopupBarListItem, CXTPControlButton, XTP_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CXTPRibbonControlSystemPopupBarPinableListItem, CXTPRibbonControlSystemPopupBarListItem,
                 XTP_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CXTPRibbonControlSystemPopupBarListCaption, CXTPControl, XTP_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CXTPRibbonControlSystemRecentFileList, CXTPRibbonControlSystemPopupBarListCaption, XTP_CONTROL_SCHEMA)
// The recent files' items are made by the list and copied by class (Clone), never saved: made by
// class, but not registered as serialisable.
IMPLEMENT_DYNCREATE(CXTPRibbonControlSystemRecentFileItem, CXTPRibbonControlSystemPopupBarListItem)
IMPLEMENT_DYNCREATE(CXTPRibbonControlSystemRecentPinableFileItem, CXTPRibbonControlSystemPopupBarPinableListItem)

namespace {

// Used for the plain parts of drawing and measuring; when it returns null, list items and captions
// draw nothing and bottom buttons measure as plain buttons.
CXTPPaintManager* SystemMenuPaintManager(const CXTPControl* control)
{
    return control->ResolvePaintManager();
}

// The ribbon painter of the bar's owner, for the theme-specific parts; null when the control sits
// on no bar, and the callers then fall back to plain drawing or skip those parts.
CXTPRibbonPaintManager* SystemMenuRibbonPainter(const CXTPControl* control)
{
    CXTPCommandBar* bar = control->GetParent();
    return bar ? bar->GetOwnerPaintManager() : nullptr;
}

// The file title of a path: the part after its folder, at most MAX_PATH characters.
CString SystemMenuFileTitle(const CString& path)
{
    // start ends one past the last backslash, slash or colon: for "C:\docs\a.txt" it is 8, so the
    // title is "a.txt"; a path ending in a separator gives an empty title.
    int start = 0;
    for (int i = 0; i < path.GetLength(); ++i) {
        const wchar_t c = path[i];
        if (c == L'\\' || c == L'/' || c == L':')
            start = i + 1;
    }
    CString title = path.Mid(start);
    if (title.GetLength() > MAX_PATH)
        title = title.Left(MAX_PATH);
    return title;
}

}    // namespace

CString XTPRibbonRecentFileCaption(const CString& title, int number)
{
    CString escaped = title;
    // Doubling keeps an ampersand in a file name from becoming a mnemonic: "R&D.doc" becomes
    // "R&&D.doc" and is drawn as "R&D.doc".
    escaped.Replace(L"&", L"&&");
    // Only a single digit can follow the mnemonic sign, so entries from 10 on get the escaped
    // title alone.
    if (number < 1 || number > 9)
        return escaped;
    CString caption;
    // With title "a.txt" and number 3 this gives "&3 a.txt", the form that DrawListItem splits
    // into a digit column and the text.
    caption.Format(L"&%i %s", number, static_cast<const wchar_t*>(escaped));
    return caption;
}

// ---- the system button ---------------------------------------------------------------------------

CSize CXTPRibbonControlSystemButton::Measure(CDC* dc)
{
    // A measured size of 40 by 20 becomes 56 by 23; a larger size is kept.
    const CSize measured = CXTPControlPopup::Measure(dc);
    if (!IsSimpleButton())
        return measured;
    // The plain "file" button in the tab row keeps a size that its picture needs.
    return CSize(std::max<int>(measured.cx, 56), std::max<int>(measured.cy, 23));
}

void CXTPRibbonControlSystemButton::AdjustExcludeRect(CRect& rect, BOOL vertical)
{
    // A simple button keeps the exclude rectangle exactly as given, without even the base class's
    // adjustment.
    if (IsSimpleButton())
        return;
    auto* ribbon = dynamic_cast<CXTPRibbonBar*>(GetParent());
    const BOOL captioned = ribbon && (ribbon->GetFrameHook() || ribbon->IsCaptionVisible());
    // The 18-pixel cut applies only with a frame caption (hooked or the ribbon's own), visible
    // tabs and an application menu as the sub-bar; every other case takes the base adjustment.
    if (ribbon && captioned && ribbon->IsTabsVisible() && dynamic_cast<CXTPRibbonSystemPopupBar*>(GetSubBar())) {
        // The menu overlaps the lower part of the round button.
        rect.bottom -= 18;
        return;
    }
    CXTPControlPopup::AdjustExcludeRect(rect, vertical);
}

BOOL CXTPRibbonControlSystemButton::OnLButtonDblClk(CPoint)
{
    // Ending the tracking closes the system menu (its close notice reaches the site), whose
    // answer may remove this button, the ribbon or the frame: both held, and a button that left
    // its ribbon, or a ribbon whose window is gone, neither runs its command nor closes the frame.
    CXTPCommandBar* bar = GetParent();
    CXTPReferenceHold<CXTPControl> hold(this);
    CXTPReferenceHold<CXTPCommandBar> holdBar(bar);
    // The handle is read before the tracking ends so that afterwards a destroyed window, or one
    // whose handle changed, can be told apart; a bar that had no window is only checked for still
    // holding the button.
    const HWND barWindow = bar ? bar->GetSafeHwnd() : nullptr;
    CXTPCommandBars::EndAllTracking();
    if (bar && (GetParent() != bar || (barWindow && (!::IsWindow(barWindow) || bar->GetSafeHwnd() != barWindow))))
        return TRUE;
    CWnd* site = bar ? bar->GetSiteWindow() : nullptr;
    HWND frame = site ? site->GetSafeHwnd() : nullptr;
    // A site window with the WS_CHILD style is never sent the close command; the button's command
    // runs instead.
    const BOOL childFrame = frame && (::GetWindowLongW(frame, GWL_STYLE) & WS_CHILD) != 0;
    if (IsSimpleButton() || !frame || childFrame || !m_bCloseOnDblClick) {
        CXTPControl::Execute();
        return TRUE;
    }
    // SC_CLOSE with the low bits a double click on the window menu gives.
    ::SendMessageW(frame, WM_SYSCOMMAND, SC_CLOSE | 3, 0);
    return TRUE;
}

void CXTPRibbonControlSystemButton::CopyFrom(CXTPControl* other, BOOL recursive)
{
    CXTPControlPopup::CopyFrom(other, recursive);
    // Only another system button passes its double-click flag; any other control gives just the
    // base copy.
    if (auto* button = dynamic_cast<CXTPRibbonControlSystemButton*>(other))
        m_bCloseOnDblClick = button->m_bCloseOnDblClick;
}

// ---- the application menu ------------------------------------------------------------------------

CXTPRibbonSystemPopupBar::CXTPRibbonSystemPopupBar()
{
    // Both the base borders and GetBorders start from the same fixed rectangle; later changes go
    // through SetSystemBorders, which changes what GetBorders returns.
    SetBorders(m_rcSystemBorders);
    SetDoubleGripper(FALSE);
}

CRect CXTPRibbonSystemPopupBar::GetBorders()
{
    return m_rcSystemBorders;
}

void CXTPRibbonSystemPopupBar::FillBackground(CDC* dc)
{
    // Without a ribbon painter the menu is filled like an ordinary popup bar.
    if (CXTPRibbonPaintManager* painter = GetOwnerPaintManager())
        painter->FillSystemPopupBar(dc, this);
    else
        CXTPPopupBar::FillBackground(dc);
}

CSize CXTPRibbonSystemPopupBar::ComputeLayout(int length, DWORD layoutFlags)
{
    std::vector<CXTPControl*> buttons;
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* control = GetControl(i);
        if (dynamic_cast<CXTPRibbonControlSystemPopupBarButton*>(control)) {
            // While the base lays out the commands, the bottom buttons carry the docking hide
            // flag, so they take no place in the command column.
            control->SetHideFlags(control->GetHideFlags() | xtpHideDockingPosition);
            buttons.push_back(control);
        }
    }
    // The base size already holds the bottom border, the band in which the buttons are then
    // placed.
    const CSize size = CXTPPopupBar::ComputeLayout(length, layoutFlags);
    if (buttons.empty())
        return size;

    const CRect borders = GetBorders();
    CXTPPaintManager* paintManager = ResolvePaintManager();
    // The buttons are measured on a screen DC carrying the bar's command-bar font.
    CWindowDC dc(nullptr);
    CXTPFontDC font(&dc, paintManager ? paintManager->GetCommandBarFont(this) : nullptr);
    // With a width of 300 and a right border of 6, the first button ends at x 295.
    int right = size.cx - borders.right + 1;
    // Walking the buttons backwards puts the last one at the right edge and the earlier ones to
    // its left.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        CXTPControl* button = *it;
        // A button the program hides keeps its place: showing it again moves none of the others.
        button->SetHideFlags(button->GetHideFlags() & ~xtpHideDockingPosition);
        const CSize measured = button->Measure(&dc);
        // With a height of 400 and a bottom border of 29, a button spans y 375 to 397, 22 pixels,
        // the same as GetButtonSize.
        const CRect rect(right - measured.cx, size.cy - borders.bottom + 4, right, size.cy - 3);
        button->SetRect(rect.left, rect.top, rect.right, rect.bottom);
        button->SetLayoutRect(rect);
        // A 60-pixel button ending at 295 starts at 235, so the next one ends at 229, 6 pixels to
        // its left.
        right = rect.left - 6;
    }
    return size;
}

// ---- its page --------------------------------------------------------------------------------------

CXTPRibbonSystemPopupBar* CXTPRibbonSystemPopupBarPage::GetSystemPopupBar() const
{
    // Null when the page was opened from no control, or when that control's bar is not an
    // application menu.
    CXTPControl* parent = GetParentControl();
    return parent ? dynamic_cast<CXTPRibbonSystemPopupBar*>(parent->GetParent()) : nullptr;
}

CSize CXTPRibbonSystemPopupBarPage::ComputeLayout(int length, DWORD layoutFlags)
{
    // The page grows to fill the menu's command area: with a client height of 400 and borders 18
    // and 29 it is at least 351 tall, but only while the menu has a window.
    CSize size = CXTPPopupBar::ComputeLayout(length, layoutFlags);
    CXTPRibbonSystemPopupBar* menu = GetSystemPopupBar();
    if (menu && menu->GetSafeHwnd()) {
        CRect client;
        menu->GetClientRect(&client);
        const CRect borders = menu->GetBorders();
        size.cy = std::max<int>(size.cy, client.Height() - borders.top - borders.bottom - 2);
    }
    return size;
}

void CXTPRibbonSystemPopupBarPage::AdjustExcludeRect(CRect& rect, BOOL beside)
{
    CXTPPopupBar::AdjustExcludeRect(rect, beside);
    // (in the menu's client coordinates: the page lines up with the top of the menu's command area)
    if (CXTPRibbonSystemPopupBar* menu = GetSystemPopupBar()) {
        rect.right += 1;
        // With the default top border of 18 the page's top is set to 19, whatever the base
        // computed.
        rect.top = menu->GetBorders().top + 1;
    }
}

// ---- bottom buttons ---------------------------------------------------------------------------------

CXTPRibbonControlSystemPopupBarButton::CXTPRibbonControlSystemPopupBarButton()
{
    m_controlType = xtpControlButton;
}

BOOL CXTPRibbonControlSystemPopupBarButton::IsInSystemPopup() const
{
    return dynamic_cast<CXTPRibbonSystemPopupBar*>(GetParent()) != nullptr;
}

CSize CXTPRibbonControlSystemPopupBarButton::Measure(CDC* dc)
{
    CXTPPaintManager* paintManager = SystemMenuPaintManager(this);
    // Outside an application menu, or without a paint manager, the button measures as a plain
    // button.
    if (!IsInSystemPopup() || !paintManager)
        return CXTPControlButton::Measure(dc);
    return paintManager->DrawControlOnBar(dc, this, FALSE);
}

void CXTPRibbonControlSystemPopupBarButton::Draw(CDC* dc)
{
    // Outside an application menu, or without a ribbon painter, the button draws as a plain
    // button.
    CXTPRibbonPaintManager* painter = SystemMenuRibbonPainter(this);
    if (!IsInSystemPopup() || !painter) {
        CXTPControlButton::Draw(dc);
        return;
    }
    // The ribbon painter draws the whole button, face, icon and caption, each theme in its own way.
    painter->DrawSystemPopupBarButton(dc, this);
}

// ---- list items ----------------------------------------------------------------------------------------

CXTPRibbonControlSystemPopupBarListItem::CXTPRibbonControlSystemPopupBarListItem()
{
    m_controlType = xtpControlButton;
    // Every list item has this fixed size whatever its caption (Measure returns it), so a long
    // caption is cut by the ellipsis in DrawListItem.
    m_nWidth = 300;
    m_nHeight = 21;
}

CSize CXTPRibbonControlSystemPopupBarListItem::Measure(CDC*)
{
    return CSize(m_nWidth, m_nHeight);
}

void CXTPRibbonControlSystemPopupBarListItem::CopyFrom(CXTPControl* other, BOOL recursive)
{
    CXTPControlButton::CopyFrom(other, recursive);
    // The numbered flag is copied only from another list item.
    if (auto* item = dynamic_cast<CXTPRibbonControlSystemPopupBarListItem*>(other))
        m_bNumbered = item->m_bNumbered;
}

void CXTPRibbonControlSystemPopupBarListItem::Draw(CDC* dc)
{
    // The whole rectangle is passed as background and no inset is given, since a plain item has no
    // pin.
    DrawListItem(dc, GetRect(), 0);
}

void CXTPRibbonControlSystemPopupBarListItem::DrawListItem(CDC* dc, CRect background, int rightInset)
{
    CXTPPaintManager* paintManager = SystemMenuPaintManager(this);
    if (!dc || !paintManager)
        return;
    // An empty background rectangle skips the entry's background, for a caller that has already
    // painted it.
    if (!background.IsRectEmpty())
        paintManager->DrawControlEntry(dc, this);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(paintManager->GetControlTextColor(this));

    CRect text = GetRect();
    text.left += 7;
    // rightInset keeps the text out of the pin area of pinnable items.
    text.right -= rightInset;
    if (GetIconId() > 0) {
        if (CXTPImageManagerIcon* icon = GetIcon(16)) {
            // The 16-pixel icon is centred vertically: for an item from y 0 to 21 it is drawn at y
            // 2, and the text then starts 20 pixels further right.
            const int y = (text.top + text.bottom - 16) / 2;
            // the item's own picture whatever its state: the text colour shows a disabled item
            icon->Draw(dc->GetSafeHdc(), text.left, y, icon->GetNormalImage(), 16, 16);
            text.left += 16 + 4;
        }
    }
    CString caption = GetCaption();
    // No DT_NOPREFIX here, so DrawText turns a doubled ampersand back into one and underlines a
    // single mnemonic digit.
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
    // "&1 name": the mnemonic and its digit stand in a column of their own.
    if (m_bNumbered && caption.GetLength() > 2 && caption[0] == L'&' && caption[2] == L' ') {
        // The column is as wide as the digit 0 plus 7 pixels, so every digit from 1 to 9 fits and
        // the names line up.
        const int column = dc->GetTextExtent(CString(L"0")).cx + 7;
        CRect number(text.left, text.top, text.left + column, text.bottom);
        CString digits = caption.Left(2);
        dc->DrawText(digits, &number, DT_SINGLELINE | DT_VCENTER);
        // Dropping the first three characters removes "&N " and leaves the name.
        caption = caption.Mid(3);
        text.left += column;
    }
    dc->DrawText(caption, &text, format);
}

// ---- pinnable items --------------------------------------------------------------------------------------

CXTPRibbonControlSystemPopupBarPinableListItem::CXTPRibbonControlSystemPopupBarPinableListItem()
{
    HINSTANCE module = AfxGetResourceHandle();
    // If the resource handle or the bitmap cannot be had, no pin images are added.
    HBITMAP pins = module ? static_cast<HBITMAP>(::LoadImageW(module, MAKEINTRESOURCEW(XTP_IDB_RIBBON_PINS),
                                                              IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION))
                          : nullptr;
    if (pins) {
        const UINT ids[] = {0, 1};
        m_pinImages.SetTransparentColor(RGB(255, 0, 255));
        // Two 16-pixel images with ids 0 and 1 are cut from the strip, with magenta as
        // transparent.
        m_pinImages.AddIconsFromBitmap(pins, ids, 2, 16, 16, FALSE);
        ::DeleteObject(pins);
    }
}

CXTPRibbonControlSystemPopupBarPinableListItem::~CXTPRibbonControlSystemPopupBarPinableListItem() = default;

CRect CXTPRibbonControlSystemPopupBarPinableListItem::GetPinRect() const
{
    CRect rect = GetRect();
    // For an item from x 0 to 300 the pin area is 272 to 300; an item narrower than the pin area
    // is all pin.
    rect.left = std::max<int>(rect.left, rect.right - XTP_RIBBON_PIN_AREA);
    return rect;
}

BOOL CXTPRibbonControlSystemPopupBarPinableListItem::IsPointerOnPin() const
{
    CXTPCommandBar* bar = GetParent();
    if (!bar || !bar->GetSafeHwnd())
        return FALSE;
    CPoint point;
    ::GetCursorPos(&point);
    bar->ScreenToClient(&point);
    return GetPinRect().PtInRect(point);
}

void CXTPRibbonControlSystemPopupBarPinableListItem::OnMouseMove(CPoint point)
{
    // Only mouse selections follow the pointer between item and pin; a keyboard or absent
    // selection is left as it is.
    if (m_nSelected != xtpSelectedByMouse && m_nSelected != XTP_RIBBON_SELECTED_PIN)
        return;
    const int state = GetPinRect().PtInRect(point) ? XTP_RIBBON_SELECTED_PIN : xtpSelectedByMouse;
    // The item is redrawn only when the pointer crosses between the item's body and its pin.
    if (state != m_nSelected) {
        m_nSelected = state;
        InvalidateOnBar();
    }
}

BOOL CXTPRibbonControlSystemPopupBarPinableListItem::SetSelectionState(int state)
{
    // A mouse selection that starts with the pointer already over the pin begins in the pin state;
    // other states pass unchanged.
    if (state == xtpSelectedByMouse && IsPointerOnPin())
        state = XTP_RIBBON_SELECTED_PIN;
    return CXTPRibbonControlSystemPopupBarListItem::SetSelectionState(state);
}

void CXTPRibbonControlSystemPopupBarPinableListItem::OnLButtonUp(CPoint point)
{
    // Releasing over the pin only toggles; the release is not passed on, so the command does not
    // run.
    if (GetPinRect().PtInRect(point)) {
        TogglePin();
        return;
    }
    CXTPRibbonControlSystemPopupBarListItem::OnLButtonUp(point);
}

void CXTPRibbonControlSystemPopupBarPinableListItem::OnClick(BOOL keyboard, CPoint point)
{
    // A press on the pin must not start the press loop that would run the command.
    if (!keyboard && GetPinRect().PtInRect(point))
        return;
    CXTPRibbonControlSystemPopupBarListItem::OnClick(keyboard, point);
}

void CXTPRibbonControlSystemPopupBarPinableListItem::TogglePin()
{
    // The flip goes to the action when the item has no own state, else between 0 and 1 on the item
    // through the virtual SetChecked, which for a recent file also writes the pin record.
    if (GetOwnChecked() == -1 && GetAction())
        GetAction()->SetChecked(!GetAction()->GetChecked());
    else
        SetChecked(GetChecked() ? 0 : 1);
    InvalidateOnBar();
}

void CXTPRibbonControlSystemPopupBarPinableListItem::Draw(CDC* dc)
{
    CXTPPaintManager* paintManager = SystemMenuPaintManager(this);
    if (!dc || !paintManager)
        return;
    // To show only the pin hot, the state and rectangle are swapped for two entry draws and both
    // are restored before the text, which reads GetRect.
    if (m_nSelected == XTP_RIBBON_SELECTED_PIN) {
        // Only the pin shows hot: the item is drawn as not selected, the pin area as selected.
        const CRect whole = m_rcControl;
        m_nSelected = xtpNotSelected;
        paintManager->DrawControlEntry(dc, this);
        m_nSelected = xtpSelectedByMouse;
        m_rcControl = GetPinRect();
        paintManager->DrawControlEntry(dc, this);
        m_rcControl = whole;
        m_nSelected = XTP_RIBBON_SELECTED_PIN;
        // The empty rectangle keeps DrawListItem from painting over the two entries just drawn.
        DrawListItem(dc, CRect(), XTP_RIBBON_PIN_AREA);
    } else {
        DrawListItem(dc, GetRect(), XTP_RIBBON_PIN_AREA);
    }
    const CRect pin = GetPinRect();
    // Pinned items show image 0, others image 1, centred in the pin area: for 272 to 300 by 0 to
    // 21, at x 278, y 2.
    if (CXTPImageManagerIcon* icon = m_pinImages.LookupIcon(GetChecked() ? 0 : 1, 16)) {
        icon->Draw(dc->GetSafeHdc(), (pin.left + pin.right - 16) / 2, (pin.top + pin.bottom - 16) / 2,
                   icon->GetNormalImage(), 16, 16);
    }
}

// ---- list captions --------------------------------------------------------------------------------------

CXTPRibbonControlSystemPopupBarListCaption::CXTPRibbonControlSystemPopupBarListCaption()
{
    m_controlType = xtpControlLabel;
    // The flags keep the caption out of focus, free of automatic updates, fixed in place and on a
    // row of its own.
    m_dwFlags = xtpFlagSkipFocus | xtpFlagManualUpdate | xtpFlagNoMovable | xtpFlagWrapRow;
    m_nWidth = 300;
    m_nHeight = 27;
}

CSize CXTPRibbonControlSystemPopupBarListCaption::Measure(CDC*)
{
    return CSize(m_nWidth, m_nHeight);
}

void CXTPRibbonControlSystemPopupBarListCaption::Draw(CDC* dc)
{
    CXTPPaintManager* paintManager = SystemMenuPaintManager(this);
    if (!dc || !paintManager)
        return;
    const CRect rect = GetRect();
    CXTPFontDC font(dc, paintManager->GetCommandBarBoldFont());
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(paintManager->GetControlTextColor(this));
    // Text starts 7 pixels in and 4 down and is drawn bold on one line.
    CRect text(rect.left + 7, rect.top + 4, rect.right, rect.bottom - 5);
    CString caption = GetCaption();
    dc->DrawText(caption, &text, DT_SINGLELINE);

    CXTPRibbonPaintManager* painter = SystemMenuRibbonPainter(this);
    const COLORREF shadow = painter ? painter->m_clrRecentFileListEdgeShadow : static_cast<COLORREF>(-1);
    const COLORREF highlight = painter ? painter->m_clrRecentFileListEdgeHighLight : static_cast<COLORREF>(-1);
    // The two etched lines lie 6 and 5 pixels above the bottom (y 21 and 22 for a 27-pixel caption
    // at y 0); a colour of -1, or no ribbon painter, skips that line.
    if (shadow != static_cast<COLORREF>(-1))
        dc->FillSolidRect(rect.left, rect.bottom - 6, rect.Width(), 1, shadow);
    if (highlight != static_cast<COLORREF>(-1))
        dc->FillSolidRect(rect.left, rect.bottom - 5, rect.Width(), 1, highlight);
}

// ---- the recent-file list --------------------------------------------------------------------------------

CXTPRibbonControlSystemRecentFileItem::CXTPRibbonControlSystemRecentFileItem()
{
    // The flag makes DrawListItem put the "&N" mnemonic in its own column.
    m_bNumbered = TRUE;
}

CXTPRibbonControlSystemRecentPinableFileItem::CXTPRibbonControlSystemRecentPinableFileItem()
{
    m_bNumbered = TRUE;
}

void CXTPRibbonControlSystemRecentPinableFileItem::CopyFrom(CXTPControl* other, BOOL recursive)
{
    CXTPRibbonControlSystemPopupBarPinableListItem::CopyFrom(other, recursive);
    // Copying the list and entry lets a copy write its pin to the same record.
    if (auto* item = dynamic_cast<CXTPRibbonControlSystemRecentPinableFileItem*>(other))
        SetEntry(item->m_pList, item->m_nEntry);
}

void CXTPRibbonControlSystemRecentPinableFileItem::SetChecked(int checked)
{
    // The item's state changes first, then the record, if it still exists, follows it.
    CXTPRibbonControlSystemPopupBarPinableListItem::SetChecked(checked);
    // The entry's record may be gone (the list shrank, or the entry was emptied): then only the
    // item's own state changes.
    if (PinnableRecentFileList::Item* record = m_pList ? m_pList->GetItemAt(m_nEntry) : nullptr)
        record->pinned = checked ? TRUE : FALSE;
}

CXTPRibbonControlSystemRecentFileList::CXTPRibbonControlSystemRecentFileList() = default;

BOOL CXTPRibbonControlSystemRecentFileList::CanDropOnBar(CXTPCommandBar* bar, CPoint, int& effect)
{
    // Only popup bars accept the list; elsewhere the drop effect is set to none.
    if (bar && bar->GetType() == xtpBarTypePopup)
        return TRUE;
    effect = 0;    // DROPEFFECT_NONE
    return FALSE;
}

CRecentFileList* CXTPRibbonControlSystemRecentFileList::GetRecentFileList()
{
    // Null when the application object, or its list, is missing, and Expand then leaves the bar
    // unchanged.
    CWinApp* app = AfxGetApp();
    return app ? app->m_pRecentFileList : nullptr;
}

void CXTPRibbonControlSystemRecentFileList::OnBeforeLayout(DWORD)
{
    // Expanding before every layout makes the items follow the application's list as it changes.
    Expand();
}

void CXTPRibbonControlSystemRecentFileList::Expand()
{
    CRecentFileList* list = GetRecentFileList();
    CXTPControls* controls = GetControls();
    if (!list || !controls)
        return;
    const int firstId = GetFirstCommandId();
    const int size = list->GetSize();
    while (CXTPControl* next = controls->GetAt(GetIndex() + 1)) {
        // The id range is inclusive at both ends: with 4 entries, ids 57616 to 57620 are removed
        // while they follow the list directly.
        if (next->GetID() < firstId || next->GetID() > firstId + size)
            break;
        // The hold keeps the control alive through Remove, so its pointer can still be compared
        // afterwards.
        CXTPReferenceHold<CXTPControl> hold(next);
        controls->Remove(next);
        // The menu may keep a control whatever its id: it stays where it was and ends the items
        // of the last expansion (the new ones go right after the list, before it), or the loop
        // would meet it forever.
        if (controls->GetAt(GetIndex() + 1) == next)
            break;
    }
    // In customise mode no file items are added; the caption itself is shown and enabled so it can
    // be moved.
    if (IsParentInCustomizeMode()) {
        SetHideFlags(0);
        SetEnabled(TRUE);
        return;
    }

    auto* pinnable = dynamic_cast<PinnableRecentFileList*>(list);
    // Pin records are used only for a pinnable list under its own section name; any other list
    // gives plain items.
    if (pinnable && pinnable->m_strSectionName != PinnableRecentFileList::kSectionName)
        pinnable = nullptr;

    for (int index = 0; index < size; ++index) {
        const CString& path = (*list)[index];
        // Items stop at the first empty entry.
        if (path.IsEmpty())
            break;
        CString title = SystemMenuFileTitle(path);
        PinnableRecentFileList::Item* record = pinnable ? pinnable->GetItemAt(index) : nullptr;
        if (record && !record->caption.IsEmpty())
            title = record->caption;

        CXTPControl* item = nullptr;
        if (pinnable) {
            auto* pinItem = new CControlPinableFileItem;
            pinItem->SetEntry(pinnable, index);
            item = pinItem;
        } else {
            item = new CControlFileItem;
        }
        // Items follow the caption in list order, with ids from the first id on: the third file
        // gets 57618 at the caption's index plus 3; a null result ends the expansion.
        item = controls->AddPrepared(item, firstId + index, L"", GetIndex() + 1 + index, TRUE);
        if (!item)
            break;
        if (record) {
            // A pinnable item's SetChecked writes the same value back to its record.
            item->SetChecked(record->pinned ? 1 : 0);
            item->SetIconId(record->iconId);
        }
        // The first file titled "a.txt" is captioned "&1 a.txt"; the full path goes into the
        // tooltip and the parameter.
        item->SetCaption(XTPRibbonRecentFileCaption(title, index + 1));
        item->SetFlags(xtpFlagManualUpdate | xtpFlagShowPopupBarTip);
        item->SetTooltip(path);
        item->SetParameter(path);
        item->SetDescription(L"");
    }
}
