// The combo box of bars, its text box and its drop-down list.
//
// The list is a popup bar whose window is a LISTBOX: the bar's message table is bypassed for it
// (WindowProc below) so that the list box keeps its own painting, scrolling and keyboard
// handling, and only the few messages the drop-down changes are taken here. Opening and closing
// the list is popup tracking as for any popup control; closing hides the window instead of
// destroying it, since the items live in the window.

#include "toolkit/commandbars/XTPControlComboBox.h"
#include "toolkit/commandbars/XTPControlEditRouting.h"

#include "framework/ScopeGuard.h"
#include "framework/window/Dc.h"
#include "framework/window/Wnd.h"
#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControlAction.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPMouseManager.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <shlwapi.h>

#include <algorithm>
#include <climits>
#include <cwctype>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

IMPLEMENT_SERIAL(CXTPControlComboBoxPopupBar, CXTPPopupBar, VERSIONABLE_SCHEMA | 38)
IMPLEMENT_SERIAL(CXTPControlComboBoxList, CXTPControlComboBoxPopupBar, VERSIONABLE_SCHEMA | 38)
IMPLEMENT_SERIAL(CXTPControlComboBox, CXTPControlPopup, XTP_CONTROL_SCHEMA)

namespace {

// The list window's control id: owner-drawn list boxes name themselves by it in WM_DRAWITEM and
// WM_MEASUREITEM, which the site reflects only for a non-zero id.
constexpr UINT kComboListWindowId = 0xE7F0;
// Schemas from which the list stores its icon id and its items' data.
constexpr int kComboListIconSchema = 24;
constexpr int kComboItemDataSchema = 37;
// The most items a list keeps from a saved state: what a list box's scroll bar can still reach.
constexpr int kComboMaxLoadedItems = 32767;
// Extra height of the drop-down beyond its items: the client edge and the two frame lines.
constexpr int kComboListFrameHeight = 4;
// The paint manager's colour of the list's outer frame line.
constexpr COLORREF kComboListFrameColour = 43;

BOOL ComboKeyHeld(int key)
{
    return (::GetKeyState(key) & 0x8000) != 0;
}

std::wstring ComboListText(HWND list, int index)
{
    const LRESULT length = ::SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == LB_ERR || length < 0)
        return std::wstring();
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::wcslen(text.c_str()));
    return text;
}

} // namespace

// ---- the text box ------------------------------------------------------------------------------------

BOOL CXTPControlComboBoxEditCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return NotifyChangeTo(m_pCombo, message, wParam, lParam, pResult);
}

LRESULT CXTPControlComboBoxEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return HandleCounted(message, [&]() -> LRESULT {
        if (CXTPControlComboBox* combo = m_pCombo) {
            // A right click and the shell's own suggestions both take the place of the open list.
            if (message == WM_RBUTTONDOWN || message == XTP_WM_SHELLAUTOCOMPLETESTART) {
                if (CXTPCommandBar* list = combo->GetList(); list && list->IsTrackingMode())
                    list->EndTracking();
            }
            if (message == XTP_WM_SHELLAUTOCOMPLETESTART)
                return 0;
        }
        return RouteToControl(m_pCombo, message, wParam, lParam);
    });
}

// ---- the common drop-down bar -------------------------------------------------------------------------

CXTPControlComboBoxPopupBar::CXTPControlComboBoxPopupBar()
{
    SetIgnoreMouseLock(TRUE);
    SetHideCaret(FALSE);
}

CXTPControlComboBox* CXTPControlComboBoxPopupBar::GetCombo() const
{
    return dynamic_cast<CXTPControlComboBox*>(GetParentControl());
}

BOOL CXTPControlComboBoxPopupBar::ProcessListKey(CXTPControlComboBox*, UINT key, LPARAM keyData)
{
    return CXTPPopupBar::HandleTrackingKey(key, keyData);
}

BOOL CXTPControlComboBoxPopupBar::HandleTrackingKey(UINT key, LPARAM keyData)
{
    CXTPControlComboBox* combo = GetCombo();
    if (!combo)
        return CXTPPopupBar::HandleTrackingKey(key, keyData);
    if (key == VK_ESCAPE) {
        // The combo's answer stands: 2 (its text box composing with the IME) leaves the key to
        // the box.
        if (combo->IsFocused())
            return combo->OnHookKeyDown(key, keyData);
        // The bar's own Escape: the list closes and the bar it opened from keeps tracking, the
        // combo still hot, as after a menu closed with Escape.
        return HandleNavigationKey(4);
    }
    if (key == VK_TAB)
        return FALSE;
    return ProcessListKey(combo, key, keyData);
}

CXTPCommandBar* CXTPControlComboBoxPopupBar::CloneBar(BOOL recursive)
{
    auto* clone = static_cast<CXTPCommandBar*>(GetRuntimeClass()->CreateObject());
    if (clone)
        clone->CopyFrom(this, recursive);
    return clone;
}

// ---- the list -----------------------------------------------------------------------------------------

CXTPControlComboBoxList::CXTPControlComboBoxList()
{
    SetMRUWidth(0);
    SetHideCaret(FALSE);
    SetPosition(xtpBarListBox);
}

CXTPControlComboBoxList::~CXTPControlComboBoxList()
{
    DestroyListWindow();
}

void CXTPControlComboBoxList::OnFinalRelease()
{
    DestroyListWindow();
    CXTPPopupBar::OnFinalRelease();
}

BOOL CXTPControlComboBoxList::CreateListWindow()
{
    if (m_hWnd)
        return TRUE;
    CWnd* site = GetSiteWindow();
    const HWND siteWindow = site ? site->GetSafeHwnd() : nullptr;
    const DWORD exStyle = WS_EX_TOOLWINDOW | WS_EX_CLIENTEDGE;
    const RECT initial = {0, 0, 0, 50};
    const BOOL ownerDrawn = (m_dwListStyle & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
    if (ownerDrawn && siteWindow) {
        // Made as a child of the site so that the site answers (reflects) WM_MEASUREITEM during
        // creation; then turned into a popup the site owns.
        const DWORD style = (m_dwListStyle & ~0x400000u) | WS_CHILD | WS_VSCROLL | WS_CLIPCHILDREN | LBS_NOTIFY;
        if (!CreateEx(exStyle, L"LISTBOX", L"", style, initial, site, kComboListWindowId))
            return FALSE;
        ::SetParent(m_hWnd, nullptr);
        const LONG_PTR current = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
        ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (current & ~static_cast<LONG_PTR>(WS_CHILD)) | WS_POPUP);
        ::SetWindowLongPtrW(m_hWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(siteWindow));
    } else {
        // The other list styles are for owner-drawn lists only.
        const DWORD style = WS_POPUP | WS_VSCROLL | WS_CLIPCHILDREN;
        if (!CreateEx(exStyle, L"LISTBOX", L"", style, 0, 0, 0, 50, nullptr, nullptr))
            return FALSE;
    }
    // -1 is "no list icons"; any other id names the first item's icon (0 included).
    if (CXTPCommandBars* commandBars = FindCommandBars(); commandBars && m_nListIconId != -1) {
        CXTPImageManager* images = commandBars->ResolveImageManager();
        if (CXTPImageManagerIcon* icon = images ? images->LookupIcon(static_cast<UINT>(m_nListIconId), 16) : nullptr)
            ::SendMessageW(m_hWnd, LB_SETITEMHEIGHT, 0, icon->GetHeight() + 4);
    }
    return TRUE;
}

void CXTPControlComboBoxList::AppendItems(const Items& items)
{
    if (!m_hWnd || items.empty())
        return;
    size_t characters = 0;
    for (const auto& item : items)
        characters += static_cast<size_t>(item.first.GetLength()) + 1;
    ::SendMessageW(m_hWnd, LB_INITSTORAGE, static_cast<WPARAM>(items.size()),
                   static_cast<LPARAM>(std::min<size_t>(characters * sizeof(wchar_t), INT_MAX)));
    // Without redrawing, the list box leaves its scroll bar and item rectangles until redrawing is
    // on again, instead of working them out once per item. Turning it on again marks a hidden
    // window visible where the default handling answers it: a hidden list is hidden again.
    const BOOL visible = ::IsWindowVisible(m_hWnd);
    ::SendMessageW(m_hWnd, WM_SETREDRAW, FALSE, 0);
    for (const auto& [text, data] : items) {
        const LRESULT index = ::SendMessageW(m_hWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
        if (index >= 0)
            ::SendMessageW(m_hWnd, LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data));
    }
    ::SendMessageW(m_hWnd, WM_SETREDRAW, TRUE, 0);
    if (!visible && (::GetWindowLongPtrW(m_hWnd, GWL_STYLE) & WS_VISIBLE))
        ::ShowWindow(m_hWnd, SW_HIDE);
}

void CXTPControlComboBoxList::SetListOwner(HWND owner)
{
    if (m_hWnd)
        ::SetWindowLongPtrW(m_hWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
}

BOOL CXTPControlComboBoxList::DestroyWindow()
{
    // Closing the drop-down only hides the window: the items are in it.
    if (!m_bReallyDestroy) {
        if (m_hWnd)
            ::ShowWindow(m_hWnd, SW_HIDE);
        return FALSE;
    }
    return CXTPPopupBar::DestroyWindow();
}

void CXTPControlComboBoxList::DestroyListWindow()
{
    if (!m_hWnd)
        return;
    ScopedValue reallyDestroy(m_bReallyDestroy, TRUE);
    CXTPPopupBar::DestroyWindow();
}

int CXTPControlComboBoxList::GetCurSel() const
{
    return m_hWnd ? static_cast<int>(::SendMessageW(m_hWnd, LB_GETCURSEL, 0, 0)) : -1;
}

int CXTPControlComboBoxList::FindString(int start, const wchar_t* text) const
{
    if (!m_hWnd)
        return -1;
    return static_cast<int>(::SendMessageW(m_hWnd, LB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
}

int CXTPControlComboBoxList::FindStringExact(int start, const wchar_t* text) const
{
    if (!m_hWnd)
        return -1;
    return static_cast<int>(
        ::SendMessageW(m_hWnd, LB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
}

int CXTPControlComboBoxList::SetTopIndex(int index)
{
    return m_hWnd ? static_cast<int>(::SendMessageW(m_hWnd, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0)) : -1;
}

void CXTPControlComboBoxList::SetCurSel(int index)
{
    if (m_hWnd)
        ::SendMessageW(m_hWnd, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void CXTPControlComboBoxList::GetText(int index, CString& text) const
{
    text = m_hWnd ? CString(ComboListText(m_hWnd, index).c_str()) : CString();
}

int CXTPControlComboBoxList::AddString(const wchar_t* text)
{
    if (!CreateListWindow())
        return LB_ERR;
    return static_cast<int>(::SendMessageW(m_hWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text ? text : L"")));
}

int CXTPControlComboBoxList::GetCount() const
{
    return m_hWnd ? static_cast<int>(::SendMessageW(m_hWnd, LB_GETCOUNT, 0, 0)) : 0;
}

DWORD_PTR CXTPControlComboBoxList::GetItemData(int index) const
{
    if (!m_hWnd)
        return 0;
    const LRESULT data = ::SendMessageW(m_hWnd, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    return data == LB_ERR ? 0 : static_cast<DWORD_PTR>(data);
}

void CXTPControlComboBoxList::SetItemData(int index, DWORD_PTR data)
{
    if (m_hWnd)
        ::SendMessageW(m_hWnd, LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data));
}

void CXTPControlComboBoxList::ResetContent()
{
    if (m_hWnd)
        ::SendMessageW(m_hWnd, LB_RESETCONTENT, 0, 0);
}

int CXTPControlComboBoxList::GetItemHeight() const
{
    return m_hWnd ? static_cast<int>(::SendMessageW(m_hWnd, LB_GETITEMHEIGHT, 0, 0)) : 0;
}

BOOL CXTPControlComboBoxList::SetTrackingState(int mode, BOOL selectFirst, BOOL keyboard)
{
    CXTPControlComboBox* combo = GetCombo();
    // The site hears of the tracking, of the popup's end and of CBN_DROPDOWN or CBN_CLOSEUP; its
    // answer may remove the combo (and with it this list), reset its toolbar or close the frame.
    // Both are held to the end, as an Escape or a click that ends the tracking holds neither.
    CXTPReferenceHold<CXTPControl> holdCombo(combo);
    CXTPReferenceHold<CXTPCommandBar> holdList(this);
    if (!CXTPPopupBar::SetTrackingState(mode, selectFirst, keyboard))
        return FALSE;
    CXTPMouseManager* mouse = XTPMouseManager();
    if (mode) {
        mouse->LockTrackingMode(TRUE);
        if (combo) {
            combo->SyncListSelection();
            combo->NotifySite(CBN_DROPDOWN);
        }
    } else {
        // The popup bar forgot its control while closing; the combo was taken before.
        if (combo)
            combo->NotifySite(CBN_CLOSEUP);
        mouse->LockTrackingMode(FALSE);
        if (m_hWnd)
            ::ShowWindow(m_hWnd, SW_HIDE);
        // The popup bar has already cleared the parent's open index, so the parent would not
        // tell the combo: the combo hears of the close here.
        if (combo && combo->IsPopupOpen()) {
            CXTPReferenceHold<CXTPControl> hold(combo);
            combo->SetPopupOpen(FALSE);
        }
        if (CXTPCommandBar* parent = combo ? combo->GetParent() : nullptr)
            parent->OpenControlPopup(-1);
        SetParentControl(nullptr);
    }
    return TRUE;
}

BOOL CXTPControlComboBoxList::Popup(CXTPControl* parentControl, BOOL)
{
    auto* combo = dynamic_cast<CXTPControlComboBox*>(parentControl);
    CXTPCommandBar* parentBar = parentControl ? parentControl->GetParent() : nullptr;
    if (!combo || !parentBar || !parentBar->GetSafeHwnd() || !CreateListWindow())
        return FALSE;
    SetParentControl(combo);
    CXTPReferenceHold<CXTPCommandBar> hold(this);
    CXTPReferenceHold<CXTPControl> holdCombo(combo);
    // The list window has no owner to go with the frame: the combo's bar tells whether the site's
    // answers below left anything to drop down from.
    const HWND parentWindow = parentBar->GetSafeHwnd();
    auto parentGone = [this, combo, parentWindow] {
        return !m_hWnd || !::IsWindow(parentWindow) || !combo->GetParent() ||
               combo->GetParent()->GetSafeHwnd() != parentWindow;
    };
    if (CXTPPaintManager* paintManager = combo->ResolvePaintManager()) {
        if (CFont* font = paintManager->GetControlFont(combo))
            ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font->GetSafeHandle()), TRUE);
    }
    if (CWnd* site = GetSiteWindow(); site && site->GetSafeHwnd())
        site->SendMessage(XTPWM_INITCOMMANDSPOPUP, 0, reinterpret_cast<LPARAM>(this));
    if (parentGone())
        return FALSE;

    const LONG_PTR mirroring = WS_EX_RIGHT | WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR;
    LONG_PTR exStyle = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    CXTPCommandBars* commandBars = FindCommandBars();
    if (commandBars && commandBars->IsRightToLeftLayout())
        exStyle = (exStyle & ~static_cast<LONG_PTR>(WS_EX_LAYOUTRTL)) | mirroring;
    else
        exStyle &= ~mirroring;
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, exStyle);

    SetTrackingState(1, FALSE, FALSE);
    if (parentGone()) {
        if (IsTrackingMode())
            SetTrackingState(0);
        return FALSE;
    }
    UpdatePopupDirection();

    // Height: as many items as the combo shows, no more than there are, at least one.
    const int count = GetCount();
    const int shown = std::max(1, std::min(combo->GetDropDownItemCount(), count));
    const int height = GetItemHeight() * shown + kComboListFrameHeight;
    const int width = GetMRUWidth() > 0 ? GetMRUWidth() : combo->GetRect().Width();
    PlaceWindow(CSize(width, height));
    ::EnableWindow(m_hWnd, TRUE);
    return TRUE;
}

BOOL CXTPControlComboBoxList::HandleTrackingKey(UINT key, LPARAM keyData)
{
    CXTPControlComboBox* combo = GetCombo();
    if (!combo)
        return CXTPPopupBar::HandleTrackingKey(key, keyData);
    if (key == VK_RETURN && !(combo->GetEditCtrl() && combo->GetEditCtrl()->IsImeComposing())) {
        CXTPReferenceHold<CXTPControl> hold(combo);
        combo->Execute();
        return TRUE;
    }
    return CXTPControlComboBoxPopupBar::HandleTrackingKey(key, keyData);
}

BOOL CXTPControlComboBoxList::ProcessListKey(CXTPControlComboBox* combo, UINT key, LPARAM keyData)
{
    if (!m_hWnd || !combo)
        return FALSE;
    const int before = GetCurSel();
    const BOOL alt = ComboKeyHeld(VK_MENU);
    if (combo->GetDropDownListStyle()) {
        if (alt)
            return FALSE;
        if (key != VK_PRIOR && key != VK_NEXT && key != VK_UP && key != VK_DOWN)
            return FALSE;
        DefWindowProc(WM_KEYDOWN, key, keyData);
    } else {
        if (((key == VK_UP || key == VK_DOWN) && alt) || (key == VK_F4 && !alt))
            return FALSE;
        MSG message = {m_hWnd, WM_KEYDOWN, key, keyData, 0, {0, 0}};
        ::IsDialogMessageW(m_hWnd, &message);
        // The translation queued the key's character for the list box: letters pick items by
        // their first letter.
        MSG character;
        if (::PeekMessageW(&character, m_hWnd, WM_CHAR, WM_CHAR, PM_REMOVE))
            DefWindowProc(WM_CHAR, character.wParam, character.lParam);
    }
    if (GetCurSel() != before) {
        // CBN_SELCHANGE goes to the site, whose handler may remove the combo (and with it this
        // list) or reset its toolbar: both stay alive until the caret is placed.
        CXTPReferenceHold<CXTPControl> hold(combo);
        CXTPReferenceHold<CXTPCommandBar> holdList(this);
        combo->OnSelChanged();
        if (CXTPControlComboBoxEditCtrl* edit = combo->GetEditCtrl(); edit && edit->GetSafeHwnd()) {
            edit->SetSel(0, -1);
            edit->SendMessage(EM_SCROLLCARET);
        }
    }
    return TRUE;
}

void CXTPControlComboBoxList::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (CXTPControlComboBox* combo = GetCombo())
        combo->DrawListItem(item);
}

void CXTPControlComboBoxList::MeasureItem(LPMEASUREITEMSTRUCT item)
{
    if (CXTPControlComboBox* combo = GetCombo())
        combo->MeasureListItem(item);
}

void CXTPControlComboBoxList::PaintBuffered()
{
    PAINTSTRUCT paint;
    HDC target = ::BeginPaint(m_hWnd, &paint);
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    {
        CXTPBufferDC buffer(target, client);
        buffer.FillSolidRect(&client, ::GetSysColor(COLOR_WINDOW));
        DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(buffer.GetSafeHdc()), 0);
    }
    ::EndPaint(m_hWnd, &paint);
}

void CXTPControlComboBoxList::PaintFrame()
{
    HDC dc = ::GetWindowDC(m_hWnd);
    if (!dc)
        return;
    CRect window;
    ::GetWindowRect(m_hWnd, &window);
    window.OffsetRect(-window.left, -window.top);
    CXTPControlComboBox* combo = GetCombo();
    CXTPPaintManager* paintManager = combo ? combo->ResolvePaintManager() : nullptr;
    const COLORREF outer = paintManager ? paintManager->GetColor(kComboListFrameColour) : ::GetSysColor(COLOR_WINDOWFRAME);
    auto frame = [dc](const CRect& rect, COLORREF colour) {
        HBRUSH brush = ::CreateSolidBrush(colour);
        ::FrameRect(dc, &rect, brush);
        ::DeleteObject(brush);
    };
    frame(window, outer);
    window.DeflateRect(1, 1);
    frame(window, ::GetSysColor(COLOR_WINDOW));
    ::ReleaseDC(m_hWnd, dc);
}

void CXTPControlComboBoxList::SelectItemAt(LPARAM lParam)
{
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    if (!client.PtInRect(point))
        return;
    const LRESULT hit = DefWindowProc(LB_ITEMFROMPOINT, 0, lParam);
    const int index = LOWORD(hit);
    if (!HIWORD(hit) && index != GetCurSel())
        SetCurSel(index);
}

LRESULT CXTPControlComboBoxList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE: {
        SelectItemAt(lParam);
        // Then the popup bar's own move, which lights the combo on its bar again when the bar's
        // hot control went elsewhere while the list stayed open (a menu keeps its combo's list
        // open when its selection moves on). Lighting it tells the site, whose answer may take
        // the list away: it is held for the call.
        CXTPReferenceHold<CXTPCommandBar> hold(this);
        CXTPPopupBar::OnMouseMove(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return 0;
    case WM_LBUTTONUP:
        // The release carries the pointer's last place, and the system need not send a move
        // before it: the item taken is the one the button went up over.
        SelectItemAt(lParam);
        if (CXTPControlComboBox* combo = GetCombo()) {
            CXTPReferenceHold<CXTPControl> hold(combo);
            combo->OnSelChanged();
            combo->Execute();
        }
        return 0;
    case WM_MOUSEWHEEL:
        return IsTrackingMode() ? DefWindowProc(message, wParam, lParam) : 0;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT:
        PaintBuffered();
        return 0;
    case WM_PRINTCLIENT:
        return DefWindowProc(message, wParam, lParam);
    case WM_NCPAINT: {
        const LRESULT result = DefWindowProc(message, wParam, lParam);
        PaintFrame();
        return result;
    }
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_CREATE:
    case WM_DESTROY:
    case WM_NCDESTROY:
        // The bar's bookkeeping of its window.
        return CXTPPopupBar::WindowProc(message, wParam, lParam);
    default:
        break;
    }
    return DefWindowProc(message, wParam, lParam);
}

BOOL CXTPControlComboBoxList::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    } else if (message == WM_MEASUREITEM) {
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    } else {
        return CXTPControlComboBoxPopupBar::OnChildNotify(message, wParam, lParam, pResult);
    }
    if (pResult)
        *pResult = TRUE;
    return TRUE;
}

void CXTPControlComboBoxList::ExchangeProperties(CXTPPropExchange* px)
{
    CXTPPopupBar::ExchangeProperties(px);
    if (!px)
        return;
    // (only the icon id came with a later schema: the items were always stored)
    if (px->m_nSchema >= kComboListIconSchema) {
        long iconId = m_nListIconId;
        ExchangeLongPropertyDefault(px, L"ListIconId", iconId, -1);
        m_nListIconId = static_cast<int>(iconId);
    }

    CXTPPropExchangeSection items(px->GetSection(L"Items"));
    CXTPPropExchange* section = items.operator->();
    if (!section)
        return;
    const BOOL withData = px->m_nSchema >= kComboItemDataSchema;
    const long none = 0;
    if (px->IsStoring()) {
        long count = GetCount();
        section->ExchangeValue(L"Count", VT_I4, &count, &none);
        for (int i = 0; i < count; ++i) {
            CString name;
            name.Format(L"Item%i", i);
            CString text;
            GetText(i, text);
            ExchangeStringProperty(section, name, text);
            if (withData) {
                name.Format(L"ItemData%i", i);
                long data = static_cast<long>(GetItemData(i));
                section->ExchangeValue(name, VT_I4, &data, &none);
            }
        }
        return;
    }
    long count = 0;
    section->ExchangeValue(L"Count", VT_I4, &count, &none);
    // A negative count means no items, and a missing item ends the list: a damaged store never
    // fills the list with empty rows. A positional stream is read to the end of its items all the
    // same, to stay in step, but no list keeps more than a list box can show.
    // The items are all read before any goes into the window: a stream that turns out damaged
    // further on throws before the list box did any work for it (tens of thousands of items
    // added one by one cost the list box most of a second), and the rest go in as one batch.
    Items loaded;
    for (long i = 0; i < count; ++i) {
        CString name;
        name.Format(L"Item%i", static_cast<int>(i));
        CString text;
        if (!ExchangeStringProperty(section, name, text))
            break;
        long data = 0;
        if (withData) {
            name.Format(L"ItemData%i", static_cast<int>(i));
            section->ExchangeValue(name, VT_I4, &data, &none);
        }
        if (loaded.size() < static_cast<size_t>(kComboMaxLoadedItems))
            loaded.emplace_back(text, static_cast<DWORD_PTR>(static_cast<DWORD>(data)));
    }
    // The items live in the window: a list read from a stream is made by its run-time class,
    // without one, and makes it now, or its keys would find nothing to move through.
    CreateListWindow();
    ResetContent();
    AppendItems(loaded);
}

void CXTPControlComboBoxList::CopyFrom(CXTPCommandBar* other, BOOL recursive)
{
    CXTPPopupBar::CopyFrom(other, recursive);
    auto* list = dynamic_cast<CXTPControlComboBoxList*>(other);
    if (!list || list == this)
        return;
    m_nListIconId = list->m_nListIconId;
    m_dwListStyle = list->m_dwListStyle;
    // A clone is made without a window (by its run-time class): it makes one for the items.
    Items items;
    const int count = list->GetCount();
    items.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        CString text;
        list->GetText(i, text);
        items.emplace_back(text, list->GetItemData(i));
    }
    CreateListWindow();
    ResetContent();
    AppendItems(items);
}

// ---- the combo: life ----------------------------------------------------------------------------------

CXTPControlComboBox::CXTPControlComboBox(CXTPCommandBars* commandBars)
{
    m_controlType = xtpControlComboBox;
    m_nWidth = 100;
    // The list's window is made at once: the items live in it, and the combo's keys and wheel
    // move through them before the list was ever shown.
    auto* list = new CXTPControlComboBoxList;
    list->SetCommandBars(commandBars);
    list->CreateListWindow();
    SetCommandBar(list);
    // The control's reference is the only one from here on.
    list->InternalRelease();
}

CXTPControlComboBox::~CXTPControlComboBox()
{
    // A list still open for this combo (the combo went while it showed) must not call back into
    // it: it forgets the combo first, then closes.
    if (CXTPControlComboBoxPopupBar* list = GetList(); list && list->GetParentControl() == this) {
        list->SetParentControl(nullptr);
        if (list->IsTrackingMode())
            list->SetTrackingState(0);
    }
    EndEditWindow(FALSE);
    XTPEndAutoComplete(m_pAutoComplete);
}

void CXTPControlComboBox::EndEditWindow(BOOL keepObject)
{
    if (!m_pEdit)
        return;
    OnWindowDestroyed();   // the text stays in the cache
    if (m_pEdit->EndWindow()) {
        m_pEdit->m_pCombo = nullptr;
        m_pEdit = nullptr;
        if (keepObject) {
            m_pEdit = CreateEditControl();
            m_pEdit->m_pCombo = this;
        }
    } else if (!keepObject) {
        m_pEdit->m_pCombo = nullptr;
        AfxDeleteObject(m_pEdit);
        m_pEdit = nullptr;
    }
}

CXTPControl* CXTPControlComboBox::Clone(BOOL recursive)
{
    auto* copy = new CXTPControlComboBox(GetCommandBars());
    copy->CopyFrom(this, recursive);
    return copy;
}

void CXTPControlComboBox::CopyFrom(CXTPControl* other, BOOL recursive)
{
    auto* combo = dynamic_cast<CXTPControlComboBox*>(other);
    if (combo && combo != this) {
        m_dwEditStyle = combo->m_dwEditStyle;
        m_nComboStyle = combo->m_nComboStyle;
        m_strEditText = combo->GetEditText();
        m_bTextStale = FALSE;
        m_strEditHint = combo->m_strEditHint;
        SetDropDownListStyle(combo->m_bDropDown);
        m_bAutoComplete = combo->m_bAutoComplete;
        m_dwShellAutoCompleteFlags = combo->m_dwShellAutoCompleteFlags;
        m_nEditIconId = combo->m_nEditIconId;
        m_nDropDownItemCount = combo->m_nDropDownItemCount;
        m_nTextLimit = combo->m_nTextLimit;
    }
    // The popup copy shares the list, or clones it for a recursive copy.
    CXTPControlPopup::CopyFrom(other, recursive);
}

BOOL CXTPControlComboBox::IsEqual(CXTPControl* other) const
{
    return CXTPControlPopup::IsEqual(other) && dynamic_cast<CXTPControlComboBox*>(other) != nullptr;
}

void CXTPControlComboBox::ExchangeProperties(CXTPPropExchange* px)
{
    CXTPControlPopup::ExchangeProperties(px);
    if (!px)
        return;
    // Positional stores read these in this order, and an older schema wrote fewer of them: the
    // order and the conditions are the stored layout, not a matter of taste.
    const int schema = px->m_nSchema;
    auto exchangeLong = [px](const wchar_t* name, auto& field, long defaultValue) {
        long value = static_cast<long>(field);
        ExchangeLongPropertyDefault(px, name, value, defaultValue);
        field = static_cast<std::remove_reference_t<decltype(field)>>(value);
    };
    ExchangeBoolProperty(px, L"DropDown", m_bDropDown, TRUE);
    exchangeLong(L"Width", m_nWidth, 0);
    if (px->IsLoading())
        m_nWidth = XTPBoundedStoredControlSide(m_nWidth);
    exchangeLong(L"ComboStyle", m_nComboStyle, 0);
    if (schema > 8) {
        ExchangeStringPropertyDefault(px, L"EditHint", m_strEditHint, L"");
        exchangeLong(L"ShellAutoCompleteFlags", m_dwShellAutoCompleteFlags, 0);
        ExchangeBoolProperty(px, L"AutoComplete", m_bAutoComplete, FALSE);
        exchangeLong(L"EditIconId", m_nEditIconId, 0);
        exchangeLong(L"DropDownItemCount", m_nDropDownItemCount, 12);
    }
    if (schema > 16)
        exchangeLong(L"EditStyle", m_dwEditStyle, 0);
    if (schema > 34)
        exchangeLong(L"TextLimit", m_nTextLimit, 0);
    if (px->IsLoading()) {
        const BOOL editable = m_bDropDown;
        m_bDropDown = !editable;   // so that the style below is applied, not skipped
        SetDropDownListStyle(editable);
        EnableShellAutoComplete(m_dwShellAutoCompleteFlags);
    }
}

// ---- the list -----------------------------------------------------------------------------------------

CXTPControlComboBoxPopupBar* CXTPControlComboBox::GetList() const
{
    return dynamic_cast<CXTPControlComboBoxPopupBar*>(m_pCommandBar);
}

CXTPControlComboBoxList* CXTPControlComboBox::GetComboList() const
{
    return dynamic_cast<CXTPControlComboBoxList*>(m_pCommandBar);
}

int CXTPControlComboBox::GetCurSel() const
{
    CXTPControlComboBoxPopupBar* list = GetList();
    return list ? list->GetCurSel() : m_nCurSel;
}

void CXTPControlComboBox::SetCurSel(int index)
{
    CXTPControlComboBoxPopupBar* list = GetList();
    if (list && list->GetCurSel() == index && m_nCurSel == index)
        return;
    m_nCurSel = index;
    if (list)
        list->SetCurSel(index);
    OnSelChanged();
}

int CXTPControlComboBox::AddString(const wchar_t* text)
{
    CXTPControlComboBoxList* list = GetComboList();
    return list ? list->AddString(text) : -1;
}

int CXTPControlComboBox::GetCount() const
{
    CXTPControlComboBoxList* list = GetComboList();
    return list ? list->GetCount() : 0;
}

void CXTPControlComboBox::ResetContent()
{
    if (CXTPControlComboBoxList* list = GetComboList())
        list->ResetContent();
}

int CXTPControlComboBox::GetListIconId() const
{
    CXTPControlComboBoxList* list = GetComboList();
    return list ? list->GetListIconId() : -1;
}

void CXTPControlComboBox::SetDropDownWidth(int width)
{
    if (CXTPControlComboBoxList* list = GetComboList())
        list->SetMRUWidth(width);
}

CString CXTPControlComboBox::GetListSelectionText() const
{
    CXTPControlComboBoxPopupBar* list = GetList();
    const int selection = GetCurSel();
    CString text;
    if (list && selection >= 0)
        list->GetText(selection, text);
    return text;
}

void CXTPControlComboBox::SyncListSelection()
{
    // Through the drop-down's list operations, so that a gallery drop-down follows the text too.
    CXTPControlComboBoxPopupBar* list = GetList();
    if (m_bUpdatingFromList || !HasTextBox() || !list)
        return;
    // Both searches start after the first item and come back to it last.
    const CString text = GetEditText();
    const int exact = list->FindStringExact(0, text);
    if (exact >= 0) {
        list->SetCurSel(exact);
        return;
    }
    const int prefix = list->FindString(0, text);
    if (prefix >= 0)
        list->SetTopIndex(prefix);
    list->SetCurSel(-1);
}

void CXTPControlComboBox::SetDropDownListStyle(BOOL editable)
{
    if (editable == m_bDropDown && (editable == (m_pEdit != nullptr)))
        return;
    m_bDropDown = editable;
    if (editable) {
        if (!m_pEdit) {
            m_pEdit = CreateEditControl();
            m_pEdit->m_pCombo = this;
        }
    } else {
        EndEditWindow(FALSE);
    }
    RequestBarLayout();
}

void CXTPControlComboBox::OnSelChanged()
{
    // The new text in a focused text box and CBN_SELCHANGE both reach the site, whose answer may
    // remove the combo.
    CXTPReferenceHold<CXTPControl> hold(this);
    {
        ScopedValue fromList(m_bUpdatingFromList, TRUE);
        SetDisplayedText(GetListSelectionText());
        m_bHintShowing = FALSE;
        ApplyColours();
    }
    InvalidateOnBar();
    NotifySite(CBN_SELCHANGE);
}

void CXTPControlComboBox::OnEditChanged()
{
    // The completed text is a change of its own that reaches the site (CBN_EDITCHANGE), whose
    // answer may remove the combo or its text box: both are looked up again after it.
    // The completed text reaches the box as a change of its own: that change is this one, told
    // once below, after the completed part is selected.
    if (m_bCompleting)
        return;
    CXTPReferenceHold<CXTPControl> hold(this);
    CXTPControlComboBoxList* list = GetComboList();
    if (!m_bUpdatingFromList && m_bAutoComplete && !m_bIgnoreAutoComplete && HasTextBox() && list) {
        const CString typed = GetEditText();
        int start = 0;
        int end = 0;
        m_pEdit->GetSel(start, end);
        if (!typed.IsEmpty() && start == end && end == typed.GetLength()) {
            const int found = list->FindString(0, typed);
            if (found >= 0) {
                CString completed;
                list->GetText(found, completed);
                {
                    ScopedValue completing(m_bCompleting, TRUE);
                    SetDisplayedText(completed);
                }
                if (HasTextBox()) {
                    m_pEdit->SetSel(typed.GetLength(), -1);
                    m_pEdit->SendMessage(EM_SCROLLCARET);
                }
            }
        }
        m_bIgnoreAutoComplete = TRUE;
    }
    SyncListSelection();
    NotifySite(CBN_EDITCHANGE);
}

// ---- text ---------------------------------------------------------------------------------------------

BOOL CXTPControlComboBox::IsEditFocused() const
{
    return HasTextBox() && ::GetFocus() == m_pEdit->GetSafeHwnd();
}

CString CXTPControlComboBox::GetEditHint() const
{
    if (!m_strEditHint.IsEmpty())
        return m_strEditHint;
    return m_pAction ? m_pAction->GetEditHint() : CString();
}

void CXTPControlComboBox::SetEditHint(const CString& hint)
{
    const BOOL showing = m_bHintShowing;
    const CString text = GetEditText();
    m_strEditHint = hint;
    if (showing || text.IsEmpty())
        SetEditText(text);
    InvalidateOnBar();
}

CString CXTPControlComboBox::GetDisplayedText() const
{
    if (m_bTextStale && HasTextBox()) {
        m_strEditText = m_pEdit->GetEditWindowText();
        m_bTextStale = FALSE;
    }
    return m_strEditText;
}

void CXTPControlComboBox::SetDisplayedText(const CString& text)
{
    // A focused text box tells the site of the new text, and its answer may remove the combo.
    CXTPReferenceHold<CXTPControl> hold(this);
    if (HasTextBox() && m_pEdit->GetEditWindowText() != text)
        m_pEdit->SetTextSilently(text);
    m_strEditText = text;
    m_bTextStale = FALSE;
}

CString CXTPControlComboBox::GetEditText() const
{
    if (!m_bDropDown)
        return GetListSelectionText();
    if (m_bHintShowing)
        return CString();
    return GetDisplayedText();
}

void CXTPControlComboBox::SetEditText(const CString& text)
{
    CXTPReferenceHold<CXTPControl> hold(this);   // the new text may reach the site (above)
    const CString hint = GetEditHint();
    if (text.IsEmpty() && !hint.IsEmpty() && HasTextBox() && !IsEditFocused()) {
        m_bHintShowing = TRUE;
        SetDisplayedText(hint);
    } else {
        m_bHintShowing = FALSE;
        SetDisplayedText(text);
    }
    ApplyColours();
}

void CXTPControlComboBox::SetTextLimit(int limit)
{
    m_nTextLimit = limit;
    if (HasTextBox() && limit)
        m_pEdit->SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(limit));
}

void CXTPControlComboBox::EnableShellAutoComplete(DWORD flags)
{
    m_dwShellAutoCompleteFlags = flags;
    XTPEndAutoComplete(m_pAutoComplete);
    if (!HasTextBox() || flags == 0)
        return;
    m_pAutoComplete = new CXTPControlComboBoxAutoCompleteWnd;
    if (FAILED(m_pAutoComplete->Attach(m_pEdit->GetSafeHwnd(), flags))) {
        XTPEndAutoComplete(m_pAutoComplete);
    }
}

void CXTPControlComboBox::GetCharFormat(CHARFORMAT2W& format)
{
    format = CHARFORMAT2W{};
    format.cbSize = GetRichEditLibrary().version2 ? sizeof(CHARFORMAT2W) : sizeof(CHARFORMATW);
    format.dwMask = CFM_COLOR | CFM_BACKCOLOR;
    format.crTextColor = ManagerColour(!GetEnabled() || m_bHintShowing ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
    CXTPPaintManager* paintManager = ResolvePaintManager();
    format.crBackColor = paintManager ? paintManager->GetEditBackgroundColor(this) : ::GetSysColor(COLOR_WINDOW);
}

void CXTPControlComboBox::ApplyColours()
{
    if (!HasTextBox())
        return;
    CHARFORMAT2W format;
    GetCharFormat(format);
    m_pEdit->ApplyCharFormat(format, format.crBackColor);
}

void CXTPControlComboBox::OnWindowChanged()
{
    // The site's answer to the change may remove the combo (while the user types): held to the
    // end, the text box looked up again after it.
    CXTPReferenceHold<CXTPControl> hold(this);
    m_bTextStale = TRUE;
    if (HasTextBox() && !m_pEdit->IsSettingText() && IsEditFocused() && !m_bHintShowing)
        OnEditChanged();
    if (HasTextBox()) {
        m_pEdit->SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
        ApplyColours();
    }
}

void CXTPControlComboBox::OnWindowDestroyed()
{
    if (m_pEdit && m_pEdit->GetSafeHwnd() && !m_bHintShowing) {
        m_strEditText = m_pEdit->GetEditWindowText();
        m_bTextStale = FALSE;
    }
}

void CXTPControlComboBox::SelectAllText()
{
    if (IsEditFocused()) {
        m_pEdit->SetSel(0, -1);
        m_pEdit->SendMessage(EM_SCROLLCARET);
    }
}

// ---- layout -------------------------------------------------------------------------------------------

BOOL CXTPControlComboBox::IsWindowShowable() const
{
    CXTPCommandBar* bar = GetParent();
    return GetControls() && bar && bar->GetSafeHwnd() && IsVisible();
}

BOOL CXTPControlComboBox::IsCaptionVisible() const
{
    CXTPCommandBar* bar = GetParent();
    if (bar && bar->GetType() == xtpBarTypePopup)
        return TRUE;
    if (GetCaption().IsEmpty())
        return FALSE;
    const int style = GetEffectiveStyle();
    if (style == xtpButtonCaption || style == xtpButtonIconAndCaption || style == xtpButtonIconAndCaptionBelow)
        return TRUE;
    return m_nComboStyle == 1;
}

void CXTPControlComboBox::SetHideFlags(DWORD flags)
{
    if (flags == m_dwHideFlags)
        return;
    m_dwHideFlags = flags;
    if (HasTextBox())
        m_pEdit->ShowWindow(IsWindowShowable() ? SW_SHOWNA : SW_HIDE);
    RequestBarLayout();
}

void CXTPControlComboBox::OnBeforeLayout(DWORD layoutFlags)
{
    // Like text boxes, combo boxes have no place on a vertically docked bar.
    SetHideFlags((layoutFlags & 0x10) ? (m_dwHideFlags | xtpHideDockingPosition)
                                      : (m_dwHideFlags & ~xtpHideDockingPosition));
}

void CXTPControlComboBox::AdjustEditRect(CRect& rect)
{
    CXTPImageManager* images = m_nEditIconId > 0 ? ResolveImageManager() : nullptr;
    if (CXTPImageManagerIcon* icon = images ? images->LookupIcon(static_cast<UINT>(m_nEditIconId), 16) : nullptr)
        rect.left += icon->GetWidth() + 2;
}

void CXTPControlComboBox::SetRect(int left, int top, int right, int bottom)
{
    const CRect rect(left, top, right, bottom);
    if (!m_pEdit) {
        m_rcControl = rect;
        return;
    }
    const CString text = GetEditText();
    CXTPCommandBar* bar = GetParent();
    HWND barWindow = bar ? bar->GetSafeHwnd() : nullptr;
    if (m_pEdit->GetSafeHwnd() &&
        ((::GetWindowLongW(m_pEdit->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_LAYOUTRTL) ||
         ::GetParent(m_pEdit->GetSafeHwnd()) != barWindow)) {
        EndEditWindow(TRUE);
    }
    if (rect == m_rcControl && m_pEdit->GetSafeHwnd() && !m_bReplacePending)
        return;
    m_rcControl = rect;
    if (!barWindow)
        return;
    if (!m_pEdit->GetSafeHwnd()) {
        if (!m_pEdit->CreateEdit(m_dwEditStyle | WS_CHILD | ES_AUTOHSCROLL, bar))
            return;   // no window: the text stays in the cache
        m_pEdit->EnableWindow(GetEnabled());
        if (m_dwShellAutoCompleteFlags)
            EnableShellAutoComplete(m_dwShellAutoCompleteFlags);
        if (m_nTextLimit)
            m_pEdit->SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(m_nTextLimit));
    }
    CXTPPaintManager* paintManager = ResolvePaintManager();
    if (CFont* font = paintManager ? paintManager->GetControlFont(this) : nullptr)
        m_pEdit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->GetSafeHandle()), FALSE);
    m_pEdit->SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    if (!IsEditFocused())
        SetEditText(text);
    ApplyColours();
    m_pEdit->SetOnGlass(IsOnGlass());

    CRect window = rect;
    window.left += GetLabelWidth() + 4;
    window.right -= GetDropDownButtonWidth() + 3;
    window.top += 3;
    window.bottom -= 3;
    AdjustEditRect(window);
    m_pEdit->MoveWindow(window.left, window.top, window.Width(), window.Height(), TRUE);
    ::SetWindowPos(m_pEdit->GetSafeHwnd(), nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                       (IsWindowShowable() ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    m_bReplacePending = FALSE;
}

void CXTPControlComboBox::SetParentBar(CXTPCommandBar* bar)
{
    if (!bar && m_pEdit && m_pEdit->GetSafeHwnd())
        EndEditWindow(TRUE);
    if (bar && bar != m_pParent) {
        CWnd* site = bar->GetSiteWindow();
        if (CXTPControlComboBoxList* list = GetComboList())
            list->SetListOwner(site ? site->GetSafeHwnd() : nullptr);
    }
    CXTPControlPopup::SetParentBar(bar);
}

void CXTPControlComboBox::OnRemoved()
{
    // Taken off its bar while focused (a site's answer to one of its keys): the hover lock the
    // focus took is given back, or every bar of the process stays locked.
    if (m_bFocused) {
        m_bFocused = FALSE;
        XTPMouseManager()->LockTrackingMode(FALSE);
    }
    if (HasTextBox()) {
        m_pEdit->ShowWindow(SW_HIDE);
        if (!GetControls())
            EndEditWindow(TRUE);
    }
    CXTPControlPopup::OnRemoved();
}

void CXTPControlComboBox::OnEnabledChanged()
{
    if (HasTextBox())
        m_pEdit->EnableWindow(GetEnabled());
    ApplyColours();
}

void CXTPControlComboBox::OnActionChanged(int property)
{
    CXTPControlPopup::OnActionChanged(property);
    if (property == xtpActionVisible && HasTextBox())
        m_pEdit->ShowWindow(IsWindowShowable() ? SW_SHOWNA : SW_HIDE);
    if (property == xtpActionEditHint && GetEditText().IsEmpty())
        SetEditText(CString());
}

void CXTPControlComboBox::OnActionChanging(int property)
{
    if (property == xtpActionEditHint && m_bHintShowing) {
        m_bHintShowing = FALSE;
        SetDisplayedText(CString());
    }
}

// ---- opening and closing ------------------------------------------------------------------------------

BOOL CXTPControlComboBox::SetPopupOpen(BOOL open)
{
    // CBN_SELCHANGE and CBN_SELENDCANCEL's answers may remove the combo before the popup closes.
    CXTPReferenceHold<CXTPControl> hold(this);
    if (open) {
        m_bSelEndOk = FALSE;
        m_nLastSel = GetCurSel();
        if (m_pAutoComplete)
            m_pAutoComplete->HideSuggestions();
    } else if (m_bPopup && !m_bSelEndOk) {
        if (!m_bFocused && !m_pEdit)
            SetCurSel(m_nLastSel);
        NotifySite(CBN_SELENDCANCEL);
    }
    if (open && HasTextBox() && !IsEditFocused()) {
        // The open flag is stored before the focus moves: the focus's own handling closes the
        // bar's open popup unless it is this combo's list, and the bar has already taken this
        // combo as its open popup.
        m_bPopup = TRUE;
        m_pEdit->SetFocus();
    }
    const BOOL done = CXTPControlPopup::SetPopupOpen(open);
    if (open && !done)
        m_bPopup = FALSE;
    return done;
}

void CXTPControlComboBox::OnClick(BOOL keyboard, CPoint point)
{
    if (m_pEdit && m_pEdit->IsImeComposing())
        return;
    CXTPCommandBar* bar = GetParent();
    if (IsParentInCustomizeMode()) {
        // Closing the open popup reaches the site (a list's close-up), whose answer may take the
        // combo or its bar away: both are held, and the drag starts only from the bar it is on.
        CXTPReferenceHold<CXTPControl> hold(this);
        CXTPReferenceHold<CXTPCommandBar> holdBar(bar);
        if (bar) {
            bar->OpenControlPopup(-1);
            if (GetParent() != bar || !bar->GetSafeHwnd())
                return;
            bar->ClearSelection();
            if (GetParent() != bar || !bar->GetSafeHwnd())
                return;
        }
        CustomizeStartDrag(point);
        return;
    }
    if (keyboard) {
        if (!GetEnabled())
            return;
        if (m_bFocused)
            Execute();
        else
            SetFocused(TRUE);
        return;
    }
    if (m_bPopup && m_bFocused && bar) {
        bar->OpenControlPopup(-1);
        return;
    }
    CXTPControlPopup::OnClick(keyboard, point);
}

void CXTPControlComboBox::Execute()
{
    // CBN_SELENDOK's answer may remove the combo before its own fields are set.
    CXTPReferenceHold<CXTPControl> hold(this);
    const BOOL listOpen = m_pCommandBar && m_pCommandBar->IsTrackingMode();
    if (GetCurSel() != -1 && (listOpen || (!m_pEdit && m_bFocused))) {
        NotifySite(CBN_SELENDOK);
        m_bSelEndOk = TRUE;
        m_nLastSel = GetCurSel();
    }
    CXTPControlPopup::Execute();
}

void CXTPControlComboBox::ActivateByKeyboardTip()
{
    if (CXTPCommandBars* commandBars = GetCommandBars())
        commandBars->CloseKeyboardTips();
    SetFocused(TRUE);
}

// ---- focus --------------------------------------------------------------------------------------------

void CXTPControlComboBox::SetFocused(BOOL focused)
{
    if (focused == m_bFocused)
        return;
    // Each step below may reach the site (the bar's tracking, the selection, the notifications),
    // whose answer may remove the combo or its bar: both are held, the bar looked up again.
    CXTPReferenceHold<CXTPControl> hold(this);
    CXTPCommandBar* bar = GetParent();
    CXTPMouseManager* mouse = XTPMouseManager();
    if (focused) {
        m_nLastSel = GetCurSel();
        m_bSelEndOk = FALSE;
        m_bFocused = TRUE;
        if (bar) {
            CXTPReferenceHold<CXTPCommandBar> holdBar(bar);
            bar->SetTrackingState(1, FALSE, TRUE);
            if (GetParent() == bar)
                bar->SelectControl(GetIndex(), TRUE);
        }
        if (HasTextBox() && ::GetFocus() != m_pEdit->GetSafeHwnd())
            m_pEdit->SetFocus();
        mouse->LockTrackingMode(TRUE);
        NotifySite(CBN_SETFOCUS);
    } else {
        m_bFocused = FALSE;
        const BOOL listOpen = m_pCommandBar && m_pCommandBar->IsTrackingMode();
        if (!m_bSelEndOk && !m_pEdit && !listOpen) {
            SetCurSel(m_nLastSel);
            NotifySite(CBN_SELENDCANCEL);
        }
        bar = GetParent();
        if (IsEditFocused())
            ::SetFocus(bar ? bar->GetFocusReturnWindow(m_pEdit->GetSafeHwnd()) : nullptr);
        mouse->LockTrackingMode(FALSE);
        NotifySite(CBN_KILLFOCUS);
    }
    InvalidateOnBar(TRUE);
}

void CXTPControlComboBox::OnSetFocus(HWND previous)
{
    if (m_bHintShowing) {
        // The hint was never the user's text: it goes without a change notice.
        m_bHintShowing = FALSE;
        if (HasTextBox())
            m_pEdit->EmptyTextSilently();
        m_strEditText.Empty();
        m_bTextStale = FALSE;
        ApplyColours();
    }
    m_strLastText = GetEditText();
    m_bIgnoreAutoComplete = TRUE;
    SyncListSelection();
    // As the edit control's: a combo the site took off its bar on the popup's close stays
    // unfocused.
    CXTPReferenceHold<CXTPControl> hold(this);
    if (CXTPCommandBar* bar = GetParent()) {
        bar->RememberFocusWindow(previous);
        // (open, or opening: the list takes its tracking only after the focus came)
        const BOOL ownListOpen = m_bPopup || (m_pCommandBar && m_pCommandBar->IsTrackingMode());
        if (!ownListOpen)
            bar->OpenControlPopup(-1);
        if (GetParent() != bar)
            return;
    }
    SetFocused(TRUE);
    if (m_pAutoComplete)
        m_pAutoComplete->EnableHook(TRUE);
}

void CXTPControlComboBox::OnKillFocus()
{
    // The focus leaving tells the site, whose answer may remove the combo.
    CXTPReferenceHold<CXTPControl> hold(this);
    if (GetDisplayedText().IsEmpty())
        SetEditText(CString());
    SetFocused(FALSE);
    if (m_pCommandBar && m_pCommandBar->IsTrackingMode()) {
        if (CXTPCommandBar* bar = GetParent())
            bar->OpenControlPopup(-1);
    }
    if (m_pAutoComplete)
        m_pAutoComplete->EnableHook(FALSE);
}

BOOL CXTPControlComboBox::SetSelectionState(int state)
{
    // Losing the focus here tells the site, whose answer may remove the combo.
    CXTPReferenceHold<CXTPControl> hold(this);
    const BOOL result = CXTPControlPopup::SetSelectionState(state);
    if (state == xtpNotSelected) {
        SetFocused(FALSE);
        CXTPCommandBar* bar = GetParent();
        if (m_bPopup && bar && bar->GetPosition() != xtpBarPopup)
            bar->OpenControlPopup(-1);
    }
    ApplyColours();
    return result;
}

void CXTPControlComboBox::OnMouseMove(CPoint point)
{
    CXTPControlPopup::OnMouseMove(point);
    if (!GetEnabled() || m_nSelected == xtpNotSelected)
        return;
    const CRect button(m_rcControl.right - GetDropDownButtonWidth(), m_rcControl.top, m_rcControl.right,
                       m_rcControl.bottom);
    int state = m_nSelected;
    if (button.PtInRect(point))
        state = xtpComboDropDownButton;
    else if (state == xtpComboDropDownButton)
        state = xtpSelectedByMouse;
    if (state != m_nSelected) {
        m_nSelected = state;
        InvalidateOnBar(TRUE);
    }
}

// ---- keys and the wheel -------------------------------------------------------------------------------

int CXTPControlComboBox::OnHookKeyDown(UINT key, LPARAM keyData)
{
    if (!m_bFocused)
        return 0;
    m_bIgnoreAutoComplete = key == VK_DELETE || key == VK_BACK;
    if (m_pEdit && m_pEdit->IsImeComposing())
        return 2;
    if (key == VK_TAB) {
        if (!m_pAutoComplete || !(m_pAutoComplete->GetFlags() & SHACF_USETAB))
            return 0;
    }
    if (key == VK_RETURN)
        return 0;
    CXTPCommandBar* bar = GetParent();
    CXTPControlComboBoxPopupBar* list = GetList();
    if (key == VK_ESCAPE) {
        // The list's close, the selection and text coming back and the focus leaving each tell
        // the site, whose answer may remove this combo, take its bar away or close the frame:
        // the combo is held, and the bar's kind is taken before any of it. (The list is reached
        // here from its own key handling, where nothing holds the bar.)
        CXTPReferenceHold<CXTPControl> hold(this);
        const BOOL inPopupBar = bar && bar->GetType() == xtpBarTypePopup;
        if (list && list->IsTrackingMode())
            list->EndTracking();
        SetCurSel(m_nLastSel);
        if (m_pEdit)
            SetEditText(m_strLastText);
        SetFocused(FALSE);
        return inPopupBar ? 1 : 0;
    }
    const BOOL alt = ComboKeyHeld(VK_MENU);
    const BOOL ctrl = ComboKeyHeld(VK_CONTROL);
    if (m_pEdit && alt && !ctrl) {
        // The bar would hand every key back to the focused text box, so the command bars'
        // mnemonics are asked here; a control reached this way runs at once and may take the
        // combo (or its bar) away.
        CXTPReferenceHold<CXTPControl> hold(this);
        CXTPCommandBars* commandBars = GetCommandBars();
        if (commandBars && commandBars->OnAltLetter(key))
            return 1;
    }
    if (((key == VK_UP || key == VK_DOWN) && alt) || (key == VK_F4 && !alt)) {
        CXTPReferenceHold<CXTPControl> hold(this);
        OnClick(FALSE, CPoint(0, 0));
        if (m_bPopup)
            return 1;
        // Closed by the click while focused: OnClick closes an open list itself.
        return 1;
    }
    if (m_pAutoComplete && m_pAutoComplete->HandleKey(key, keyData))
        return 1;
    if (m_pEdit) {
        if (!alt && (key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN)) {
            if (list)
                list->ProcessListKey(this, key, keyData);
            return 1;
        }
        if (m_pEdit->ForwardEditKey(key, keyData))
            return 1;
        return 2;
    }
    if (list)
        list->ProcessListKey(this, key, keyData);
    return 1;
}

int CXTPControlComboBox::OnMouseWheel(WPARAM wheelData)
{
    CXTPControlComboBoxList* list = GetComboList();
    if (!m_bFocused || m_bPopup || m_pAutoComplete || !list)
        return FALSE;
    const short delta = static_cast<short>(HIWORD(wheelData));
    list->ProcessListKey(this, delta > 0 ? VK_UP : VK_DOWN, 0);
    return TRUE;
}

// ---- drawing ------------------------------------------------------------------------------------------

void CXTPControlComboBox::DrawText(CDC* dc, CRect rect)
{
    const BOOL enabled = GetEnabled();
    if (enabled && m_bFocused && !m_pEdit) {
        const CRect highlight(rect.left - 1, rect.top + 1, rect.right - 1, rect.bottom - 1);
        dc->FillSolidRect(&highlight, ::GetSysColor(COLOR_HIGHLIGHT));
    }
    CXTPImageManager* images = m_nEditIconId > 0 ? ResolveImageManager() : nullptr;
    if (CXTPImageManagerIcon* icon = images ? images->LookupIcon(static_cast<UINT>(m_nEditIconId), 16) : nullptr) {
        const int y = rect.top + (rect.Height() - icon->GetHeight()) / 2;
        if (enabled)
            icon->DrawNormal(dc->GetSafeHdc(), rect.left, y);
        else
            icon->Draw(dc->GetSafeHdc(), rect.left, y, icon->GetDisabledImage());
        rect.left += icon->GetWidth() + 2;
    }
    if (m_pEdit)
        return;
    CString text = GetListSelectionText();
    COLORREF colour = ::GetSysColor(m_bFocused && enabled ? COLOR_HIGHLIGHTTEXT : enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    if (text.IsEmpty()) {
        if (!enabled || m_bFocused)
            return;
        text = GetEditHint();
        colour = ::GetSysColor(COLOR_GRAYTEXT);
    }
    const COLORREF old = dc->SetTextColor(colour);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    ::DrawTextW(dc->GetSafeHdc(), text, text.GetLength(), &rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(old);
}

void CXTPControlComboBox::DrawListItem(LPDRAWITEMSTRUCT item)
{
    if (!item || static_cast<int>(item->itemID) < 0)
        return;
    CXTPPaintManager* paintManager = ResolvePaintManager();
    CDC* dc = CDC::FromHandle(item->hDC);
    if (!paintManager || !dc)
        return;
    CRect rect(item->rcItem);
    const BOOL selected = (item->itemState & ODS_SELECTED) != 0;
    CString text;
    if (CXTPControlComboBoxPopupBar* list = GetList())
        list->GetText(static_cast<int>(item->itemID), text);
    const COLORREF textColour =
        paintManager->GetRectangleTextColor(selected, FALSE, TRUE, FALSE, FALSE, xtpBarTypePopup, xtpBarPopup);
    if (selected)
        paintManager->DrawRectangle(dc, rect, TRUE, FALSE, TRUE, FALSE, FALSE, xtpBarTypePopup, xtpBarPopup);
    else
        dc->FillSolidRect(&rect, paintManager->GetColor(COLOR_WINDOW));
    const int iconId = GetListIconId();
    CXTPImageManager* images = iconId != -1 ? ResolveImageManager() : nullptr;
    // The id comes from a saved state: the sum is taken as the image manager's unsigned ids,
    // where a stored id near the top of the range cannot overflow.
    if (CXTPImageManagerIcon* icon =
            images ? images->LookupIcon(static_cast<UINT>(iconId) + static_cast<UINT>(item->itemID), 16) : nullptr) {
        const int y = rect.top + (rect.Height() - icon->GetHeight()) / 2;
        icon->Draw(item->hDC, rect.left + 2, y, selected ? icon->GetHotImage() : icon->GetNormalImage());
        rect.left += 2 + icon->GetWidth();
    }
    CXTPFontDC font(dc, paintManager->GetControlFont(this));
    const COLORREF old = dc->SetTextColor(textColour);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    rect.left += 3;
    ::DrawTextW(item->hDC, text, text.GetLength(), &rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(old);
}
