/*
 * An owner-drawn list box that paints its own items in a classic, Office XP or Office 2007 style.
 * Creation forces owner-draw-variable with strings, so the system asks MeasureItem for a height
 * and DrawItem for each visible item while OnPaintMsg runs the default paint into a buffer. In the
 * Office 2007 style, mouse-move, mouse-leave and focus messages keep m_nHotItem current and redraw
 * the client, and DrawItem reads m_nHotItem to choose one of four skin image states.
 */
#include "toolkit/foundation/XTPListBox.h"

#include "framework/window/Dc.h"
#include "framework/window/Gdi.h"
#include "toolkit/foundation/XTPAuxData.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPResourceImage.h"

namespace {

// Owner-draw-variable makes the system call MeasureItem and DrawItem; has-strings keeps each
// item's text so DrawItem can read it with GetText.
constexpr DWORD kOwnerDrawStyles = LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS;

// The skin image of a selected or hot item: four states stacked top to bottom, sized with
// 4-pixel margins on every side.
constexpr const wchar_t* kItemImage = L"LISTBOX";
constexpr int kItemImageStates = 4;
constexpr int kItemImageMargin = 4;

// All bits set has a non-zero high byte, so RGB never produces it; DrawItem uses it both as "fill
// no background" and as the skin lookup's "not found" answer.
constexpr COLORREF kListBoxNoColor = static_cast<COLORREF>(-1);

// Toolkit colours of the Office XP selection.
constexpr int kOfficeSelectedText = 45;
constexpr int kOfficeSelectedBack = 31;
constexpr int kOfficeSelectedFrame = 32;

// 0 hot, 1 selected with the focus, 2 selected and hot, 3 selected without the focus.
int ItemImageState(bool selected, bool hot, bool focused)
{
    // Example: selected, hot and unfocused gives 2, while unselected but hot gives 0.
    if (!selected)
        return 0;
    if (hot)
        return 2;
    return focused ? 1 : 3;
}

} // namespace

IMPLEMENT_DYNAMIC(CXTPListBox, CListBox)

BEGIN_MESSAGE_MAP(CXTPListBox, CListBox)
    ON_WM_CREATE()
    ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgndMsg)
    ON_MESSAGE(WM_PAINT, OnPaintMsg)
    ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
    ON_MESSAGE(WM_MOUSEMOVE, OnMouseMoveMsg)
    ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeaveMsg)
    ON_MESSAGE(WM_SETFOCUS, OnFocusMsg)
    ON_MESSAGE(WM_KILLFOCUS, OnFocusMsg)
END_MESSAGE_MAP()

void CXTPListBox::SetListStyle(int nStyle)
{
    m_nStyle = nStyle;
    // Only the Office 2007 style tracks a hot item, so leaving it drops the mark rather than
    // keeping a stale one.
    if (m_nStyle != xtpListBoxOffice2007)
        m_nHotItem = -1;
    if (m_hWnd)
        InvalidateRect(nullptr, FALSE);
}

BOOL CXTPListBox::PreCreateWindow(CREATESTRUCTW& cs)
{
    if (!CListBox::PreCreateWindow(cs))
        return FALSE;
    // When the window is created here, PreSubclassWindow leaves setup to OnCreate, so InitListBox
    // runs once.
    m_bPreSubclassInit = FALSE;
    // Only creation styles make the system's list box owner-drawn (see the header).
    cs.style |= static_cast<LONG>(kOwnerDrawStyles);
    return TRUE;
}

void CXTPListBox::PreSubclassWindow()
{
    CListBox::PreSubclassWindow();
    // The flag is still set for a control subclassed from a dialog template, so setup happens
    // here.
    if (m_bPreSubclassInit)
        InitListBox();
}

int CXTPListBox::OnCreate(LPCREATESTRUCTW)
{
    // The system list box is created first, and -1 aborts creation.
    if (Default() == -1)
        return -1;
    InitListBox();
    return 0;
}

void CXTPListBox::InitListBox()
{
#ifdef _DEBUG
    if ((GetStyle() & kOwnerDrawStyles) != kOwnerDrawStyles) {
        ::OutputDebugStringW(L"CXTPListBox: this list box was created without LBS_OWNERDRAWVARIABLE and "
                             L"LBS_HASSTRINGS; added now they are ignored and its items are never drawn "
                             L"here. Give them to the list box in its dialog template.\n");
    }
#endif
    ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(GetStyle() | kOwnerDrawStyles));
}

void CXTPListBox::SetListFont(BOOL bUse)
{
    // FALSE leaves the current font in place.
    if (bUse && m_hWnd)
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetAuxData().font.GetSafeHandle()), TRUE);
}

COLORREF CXTPListBox::GetBackColor()
{
    return ManagerColour(COLOR_WINDOW);
}

void CXTPListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    // Example: with m_nItemHeight 0 and a menu bar height of 20, every item is 18 pixels high.
    lpMeasureItemStruct->itemHeight =
        static_cast<UINT>(m_nItemHeight > 0 ? m_nItemHeight : ::GetSystemMetrics(SM_CYMENU) - 2);
}

void CXTPListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    const UINT action = lpDrawItemStruct->itemAction;
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    CRect item(lpDrawItemStruct->rcItem);

    // An empty list sends itemID -1, and then only the focus rectangle below is drawn.
    if (lpDrawItemStruct->itemID != static_cast<UINT>(-1) && (action & (ODA_DRAWENTIRE | ODA_SELECT))) {
        const BOOL enabled = IsWindowEnabled();
        const bool selected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
        COLORREF back = GetBackColor();
        COLORREF text = ManagerColour(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
        CRect textRect(item);
        textRect.DeflateRect(m_nTextMargin, 0);

        if (selected) {
            back = ManagerColour(enabled ? COLOR_HIGHLIGHT : COLOR_GRAYTEXT);
            text = ManagerColour(COLOR_HIGHLIGHTTEXT);
        }
        // A selected item in a disabled list keeps the grey highlight chosen above.
        if (m_nStyle == xtpListBoxOfficeXP && selected && enabled) {
            text = ManagerColour(kOfficeSelectedText);
            back = ManagerColour(kOfficeSelectedBack);
            dc->Draw3dRect(&item, ManagerColour(kOfficeSelectedFrame), ManagerColour(kOfficeSelectedFrame));
            // The frame takes the outer 1-pixel ring, and the fill and text go inside it.
            item.DeflateRect(1, 1);
            // A font taller than the item would paint its text cell over the frame.
            textRect.top = item.top;
            textRect.bottom = item.bottom;
        }
        if (m_nStyle == xtpListBoxOffice2007) {
            // m_nHotItem is set by UpdateHotItem from mouse messages.
            const bool hot = static_cast<int>(lpDrawItemStruct->itemID) == m_nHotItem;
            bool onImage = false;
            if ((selected || hot) && enabled) {
                if (CXTPResourceImage* image = GetResourceImages()->GetImage(kItemImage)) {
                    // Under the image goes the list's own colour: an item redrawn alone (a
                    // selection change) may still hold its previous state there.
                    dc->FillSolidRect(&item, GetBackColor());
                    const int state = ItemImageState(selected, hot, ::GetFocus() == m_hWnd);
                    image->DrawImageTransparent(dc, item, image->GetStateRect(state, kItemImageStates),
                                                CRect(kItemImageMargin, kItemImageMargin, kItemImageMargin,
                                                      kItemImageMargin),
                                                kListBoxNoColor);
                    onImage = true;
                    // The fill below is skipped, so the text goes transparently over the skin
                    // image.
                    back = kListBoxNoColor;
                }
            }
            dc->SetBkMode(TRANSPARENT);
            // The skin's text colour is for text on the skin: a selected item whose image is
            // missing keeps the highlight and its text colour. Without a colour in the style
            // text the system's stays.
            if (onImage || !selected) {
                const COLORREF skinText = GetResourceImages()->GetColor(L"ListBox", L"NormalText", kListBoxNoColor);
                if (skinText != kListBoxNoColor)
                    text = skinText;
            }
        }

        if (back != kListBoxNoColor)
            dc->FillSolidRect(&item, back);
        dc->SetTextColor(text);
        if (back != kListBoxNoColor)
            dc->SetBkColor(back);

        CString label;
        GetText(static_cast<int>(lpDrawItemStruct->itemID), label);
        dc->DrawText(label, &textRect, DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS);
    }

    // The Office 2007 style shows focus through image states 1 and 3 instead of a focus rectangle.
    if ((action & ODA_FOCUS) && m_nStyle != xtpListBoxOffice2007)
        dc->DrawFocusRect(&lpDrawItemStruct->rcItem);
}

LRESULT CXTPListBox::OnEraseBkgndMsg(WPARAM, LPARAM)
{
    // Erasing is claimed as done because OnPaintMsg fills the background inside the buffer.
    return 1;
}

LRESULT CXTPListBox::OnPaintMsg(WPARAM, LPARAM)
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CXTPBufferDC buffer(paint.GetSafeHdc(), client);
    buffer.FillSolidRect(&client, GetBackColor());
    // The list box may move the origin while it draws (scrolled multi-column boxes do).
    const POINT origin = buffer.GetWindowOrg();
    // The default paint draws into the buffer DC and sends DrawItem for each visible item.
    DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(buffer.GetSafeHdc()), 0);
    buffer.SetWindowOrg(origin);
    return 0;
}

LRESULT CXTPListBox::OnPrintClient(WPARAM wParam, LPARAM lParam)
{
    // The default erase paints the window background into the print DC before the items are
    // printed over it.
    DefWindowProc(WM_ERASEBKGND, wParam, 0);
    return DefWindowProc(WM_PRINTCLIENT, wParam, lParam);
}

int CXTPListBox::ItemFromClientPoint(CPoint point) const
{
    CRect client;
    GetClientRect(&client);
    // Points outside the client area, such as the (-1, -1) sent on mouse leave, never name an
    // item.
    if (!client.PtInRect(point))
        return -1;
    const LRESULT hit =
        ::SendMessageW(m_hWnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
    // The high word says the point lies outside every item (below the last one).
    if (HIWORD(hit) != 0)
        return -1;
    return static_cast<int>(LOWORD(hit));
}

void CXTPListBox::UpdateHotItem(CPoint point)
{
    if (m_nStyle != xtpListBoxOffice2007 || !m_hWnd)
        return;
    const int hot = ItemFromClientPoint(point);
    if (hot == m_nHotItem)
        return;
    m_nHotItem = hot;
    // Both the old and the new hot item change their look, so the whole client area is redrawn.
    InvalidateRect(nullptr, FALSE);
    // Leave tracking is requested only while over an item, and the resulting WM_MOUSELEAVE clears
    // the hot item.
    if (hot != -1) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, m_hWnd, HOVER_DEFAULT};
        ::TrackMouseEvent(&track);
    }
}

LRESULT CXTPListBox::OnMouseMoveMsg(WPARAM, LPARAM lParam)
{
    // The list box handles the move first, for example drag selection, before the hot item is
    // updated.
    const LRESULT result = Default();
    UpdateHotItem(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    return result;
}

LRESULT CXTPListBox::OnMouseLeaveMsg(WPARAM, LPARAM)
{
    const LRESULT result = Default();
    UpdateHotItem(CPoint(-1, -1));
    return result;
}

LRESULT CXTPListBox::OnFocusMsg(WPARAM, LPARAM)
{
    const LRESULT result = Default();
    // Focus decides whether selected items use image state 1 or 3, so they must be redrawn when it
    // changes.
    if (m_nStyle == xtpListBoxOffice2007 && m_hWnd)
        InvalidateRect(nullptr, FALSE);
    return result;
}
