// The status bar: panes, layout, input, the pane menu and the saved state.
//
// Layout runs in two passes over the panes: the first measures the shown panes and works out the
// room left for stretch panes, the second places them left to right. A fixed pane that does not
// fit takes every later pane with it (they all get the not-fit state), while a stretch pane is
// only cut at the right edge.
//
// A button pane's click runs its own message loop while the bar holds the capture, so a press
// that leaves the pane and comes back still clicks, and Esc, the right button or a cancelled
// mode end it without one.

#include "toolkit/commandbars/XTPStatusBar.h"

#include "framework/window/WinApp.h"
#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPMouseManager.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPMarkupServices.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "toolkit/foundation/XTPResourceManager.h"
#include "toolkit/foundation/XTPToolTipContext.h"
#include "toolkit/themes/XTPPaintManager.h"



#include <algorithm>
#include <climits>
#include <cwchar>

namespace {

// Window class registered in CreateEx with CS_DBLCLKS, so the bar receives WM_LBUTTONDBLCLK, which
// HandleMessage turns into an NM_DBLCLK notification.
constexpr wchar_t kStatusBarClass[] = L"XTPStatusBar";
// Profile value that holds 0 only while the bar was saved hidden. SaveState deletes it for a
// visible bar by writing null, and LoadState then reads its default of 1.
constexpr wchar_t kProfileStatusBar[] = L"StatusBar";
// Profile value that holds FormatPaneVisibility's "id=visible;..." text. It is deleted when that
// text is empty.
constexpr wchar_t kProfileStatusBarPanes[] = L"StatusBarPanes";

// Window-position flags that change nothing but the visibility.
constexpr UINT kShowHideFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;

// The border lines around a pane that has borders, counted into its width by the layout.
constexpr int kPaneBorderWidth = 2;

// The ribbon's paint theme, which draws the frame around the status bar.
constexpr int kRibbonTheme = 6;

// Reads one item that starts "id=visible"; false for anything else. What follows the two numbers
// is not looked at, so an item a user annotated by hand still counts.
bool ParseVisibilityItem(const CString& item, int& id, int& visible)
{
    // %i takes decimal, hex with 0x and octal with a leading 0, so "0x10=1" reads id 16. swscanf
    // returns the count of fields converted, so "5=" gives 1 and the item fails.
    return swscanf(item.GetString(), L"%i=%i", &id, &visible) == 2;
}

}    // namespace

// ---- CXTPStatusBarPane ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CXTPStatusBarPane, CCmdTarget)

CXTPStatusBarPane::CXTPStatusBarPane() = default;

// The child window is destroyed only while its handle is still a window. The child object is
// deleted only when SetChild passed autoDelete. The markup element is released last.
CXTPStatusBarPane::~CXTPStatusBarPane()
{
    if (m_hWndPane && ::IsWindow(m_hWndPane))
        ::DestroyWindow(m_hWndPane);
    if (m_bAutoDelete)
        delete m_pChildObject;
    XTPMarkup::ReleaseElement(&m_pMarkupUIElement);
}

// Hot means the bar's highlighted pane. TrackHot only highlights enabled button panes, so other
// panes are never hot.
BOOL CXTPStatusBarPane::IsHot() const
{
    return m_pStatusBar && m_pStatusBar->GetHotPane() == this;
}

// A positive m_nWidth is a fixed width. Zero or below means the width is measured on each call
// from text, padding and icon.
int CXTPStatusBarPane::GetWidth()
{
    return m_nWidth > 0 ? m_nWidth : CalcBestWidth();
}

// Uses the font made by SetFont when there is one, else the bar's font, which falls back to the
// paint manager's status font. Null only for a detached pane without its own font.
CFont* CXTPStatusBarPane::GetFont()
{
    if (m_fntPane.GetSafeHandle())
        return &m_fntPane;
    return m_pStatusBar ? m_pStatusBar->GetFont() : nullptr;
}

// Id -1 means no icon. The icon is looked up at width 0 in the bar's image manager, and is null
// when the bar has none.
CXTPImageManagerIcon* CXTPStatusBarPane::GetImage()
{
    if (m_nIconId == -1 || !m_pStatusBar)
        return nullptr;
    CXTPImageManager* images = m_pStatusBar->GetImageManager();
    return images ? images->LookupIcon(static_cast<UINT>(m_nIconId), 0) : nullptr;
}

void CXTPStatusBarPane::DrawPane(CDC* dc, CRect rect)
{
    if (m_pStatusBar)
        m_pStatusBar->GetPaintManager()->DrawStatusPaneContent(dc, rect, this);
}

// Returns at once for a pane that is no button, or when the bar has no window. Otherwise it draws
// the pane pressed, captures the mouse to the bar and pumps messages itself until the press ends.
void CXTPStatusBarPane::OnClick(CPoint)
{
    CHandlingScope handling;    // a loop: what its messages end is freed once it is over
    CXTPStatusBar* bar = m_pStatusBar;
    if (!m_bButton || !bar || !bar->GetSafeHwnd())
        return;
    // The loop dispatches messages, and one of them may remove the pane from the bar.
    InternalAddRef();
    m_bPressed = TRUE;
    RedrawPane();
    // The handle is kept so that the loop condition and the final release compare against this
    // bar's window, even if the object changes.
    const HWND barWindow = bar->GetSafeHwnd();
    ::SetCapture(barWindow);

    bool click = false;
    // The loop also ends when another window takes the capture, and then no click is delivered.
    while (::GetCapture() == barWindow) {
        MSG msg;
        // GetMessageW returns 0 for WM_QUIT and -1 on failure; both leave the loop without a
        // click.
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // The loop must not swallow the quit: whoever runs the outer loop still needs it.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got == -1)
            break;
        bool done = false;
        switch (msg.message) {
        case WM_CANCELMODE:
        case WM_RBUTTONDOWN:
            done = true;
            break;
        case WM_KEYDOWN:
            done = msg.wParam == VK_ESCAPE;    // other keys are dropped while the button is held
            break;
        case WM_MOUSEMOVE:
            // Only moves over the bar's own window count. The pressed look changes only when the
            // pointer crosses m_rcPane: leaving draws the pane up, and coming back draws it
            // pressed again.
            if (msg.hwnd == barWindow) {
                const BOOL inside = m_rcPane.PtInRect(CPoint(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)));
                if (inside != m_bPressed) {
                    m_bPressed = inside;
                    RedrawPane();
                }
            }
            break;
        case WM_LBUTTONUP: {
            // The release decides by its own point: the system need not send a move before it.
            CPoint at(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
            // A release reported for another window is mapped into the bar's client coordinates
            // before the pane rectangle is tested.
            if (msg.hwnd != barWindow)
                ::MapWindowPoints(msg.hwnd, barWindow, &at, 1);
            click = m_rcPane.PtInRect(at);
            done = true;
            break;
        }
        // Everything not handled above, such as painting or timers, is still dispatched, so the
        // rest of the application keeps running during the press.
        default:
            ::DispatchMessageW(&msg);
            break;
        }
        if (done)
            break;
    }
    // The capture is released only if the bar still holds it; capture that another window took is
    // left alone.
    if (::GetCapture() == barWindow)
        ::ReleaseCapture();
    m_bPressed = FALSE;
    RedrawPane();
    // m_pStatusBar is read again because a pane removed during the loop has been detached (null),
    // and its click is dropped.
    if (click && m_pStatusBar)
        m_pStatusBar->OnPaneClick(this);
    InternalRelease();
}

// Sets or clears the hidden bit, and relayouts only when the bit actually changes.
void CXTPStatusBarPane::SetVisible(BOOL show)
{
    const UINT state = show ? (m_nState & ~XTP_SBPS_HIDDEN) : (m_nState | XTP_SBPS_HIDDEN);
    if (state == m_nState)
        return;
    m_nState = state;
    if (m_pStatusBar)
        m_pStatusBar->RecalcLayout();
}

// Only a change of the stretch bit relayouts. Every other style change, such as disabled or
// pop-out, just redraws the pane.
void CXTPStatusBarPane::SetStyle(UINT style)
{
    if (style == m_nStyle)
        return;
    const bool stretchChanged = ((style ^ m_nStyle) & XTP_SBPS_STRETCH) != 0;
    m_nStyle = style;
    if (stretchChanged && m_pStatusBar)
        m_pStatusBar->RecalcLayout();
    RedrawPane();
}

void CXTPStatusBarPane::SetEnabled(BOOL enabled)
{
    // Enable state is the disabled style bit, set through SetStyle, so it redraws the pane without
    // a relayout.
    SetStyle(enabled ? (m_nStyle & ~XTP_SBPS_DISABLED) : (m_nStyle | XTP_SBPS_DISABLED));
}

// Equal text is a no-op. New text is reparsed as markup when the bar has a markup context, before
// any layout decision, so that CalcBestWidth measures the new element.
void CXTPStatusBarPane::SetText(const wchar_t* text)
{
    const CString value(text);
    if (value == m_strText)
        return;
    XTPMarkup::ReleaseElement(&m_pMarkupUIElement);
    m_strText = value;
    if (m_pStatusBar && m_pStatusBar->GetMarkupContext())
        m_pMarkupUIElement = XTPMarkup::Parse(m_pStatusBar->GetMarkupContext(), m_strText);
    // A detached or hidden pane only stores the text; its width is measured when a layout shows
    // it.
    if (!m_pStatusBar || !IsShown())
        return;
    // A fixed width does not follow the content, so new text only needs a redraw.
    if (m_nWidth > 0) {
        RedrawPane();
        return;
    }
    // Text of the width the layout already gave the pane needs no new layout.
    if (CalcBestWidth() == m_nComputedWidth)
        RedrawPane();
    else
        m_pStatusBar->RecalcLayout();
}

// Zero or below switches the pane back to measured width.
void CXTPStatusBarPane::SetWidth(int width)
{
    if (width == m_nWidth)
        return;
    m_nWidth = width;
    if (m_pStatusBar)
        m_pStatusBar->RecalcLayout();
}

// The colour and alignment setters only redraw: none of them changes a width.
void CXTPStatusBarPane::SetTextColor(COLORREF color)
{
    m_clrText = color;
    RedrawPane();
}

void CXTPStatusBarPane::SetBackgroundColor(COLORREF color)
{
    m_clrBackground = color;
    RedrawPane();
}

void CXTPStatusBarPane::SetTextGrayColor(COLORREF color)
{
    m_clrTextGray = color;
    RedrawPane();
}

void CXTPStatusBarPane::SetTextAlignment(int alignment)
{
    m_nAlignment = alignment;
    RedrawPane();
}

// Adding or removing an icon changes the measured width, so the bar relayouts.
void CXTPStatusBarPane::SetIconId(int id)
{
    if (id == m_nIconId)
        return;
    m_nIconId = id;
    if (m_pStatusBar)
        m_pStatusBar->RecalcLayout();
}

// No equality check here: every call relayouts.
void CXTPStatusBarPane::SetPadding(int left, int top, int right, int bottom)
{
    m_rcPadding.SetRect(left, top, right, bottom);
    if (m_pStatusBar)
        m_pStatusBar->RecalcLayout();
}

void CXTPStatusBarPane::SetMargins(int left, int top, int right, int bottom)
{
    m_rcMargins.SetRect(left, top, right, bottom);
    if (m_pStatusBar)
        m_pStatusBar->RecalcLayout();
}

void CXTPStatusBarPane::SetBeginGroup(BOOL beginGroup)
{
    if (beginGroup == m_bBeginGroup)
        return;
    m_bBeginGroup = beginGroup;
    if (m_pStatusBar)
        m_pStatusBar->RecalcLayout();
}

// A null logFont drops the pane's own font and returns it to the bar's font.
void CXTPStatusBarPane::SetFont(const LOGFONTW* logFont)
{
    m_fntPane.DeleteObject();
    if (logFont)
        m_fntPane.CreateFontIndirect(logFont);
    if (m_pStatusBar)
        m_pStatusBar->RecalcLayout();
}

// The handle is read now, so a child without a window gets a null handle and RepositionControls
// skips it.
void CXTPStatusBarPane::SetChild(CWnd* child, BOOL autoDelete)
{
    m_pChildObject = child;
    m_hWndPane = child ? child->GetSafeHwnd() : nullptr;
    m_bAutoDelete = autoDelete;
    if (m_pStatusBar)
        m_pStatusBar->RecalcLayout();
}

// Needs the bar's window and a shown pane. It invalidates only m_rcPane, with erasing.
void CXTPStatusBarPane::RedrawPane()
{
    if (m_pStatusBar && m_pStatusBar->GetSafeHwnd() && IsShown())
        m_pStatusBar->InvalidateRect(&m_rcPane, TRUE);
}

// Markup is measured with unlimited room. Plain text is measured in the pane's font on the bar's
// DC, and counts 0 without a window. Padding is added, and an icon adds its width plus a 2-pixel
// gap when there is text. Example: 40 px of text, padding 3+3 and a 16-px icon give 40+6+18 = 64.
int CXTPStatusBarPane::CalcBestWidth()
{
    int width = 0;
    if (m_pMarkupUIElement) {
        width = XTPMarkup::Measure(m_pMarkupUIElement, INT_MAX, INT_MAX).cx;
    } else if (m_pStatusBar && m_pStatusBar->GetSafeHwnd()) {
        CClientDC dc(m_pStatusBar);
        CFont* font = GetFont();
        CFont* old = font ? dc.SelectObject(font) : nullptr;
        width = dc.GetTextExtent(m_strText).cx;
        if (old)
            dc.SelectObject(old);
    }
    width += m_rcPadding.left + m_rcPadding.right;
    if (CXTPImageManagerIcon* icon = GetImage())
        width += m_strText.IsEmpty() ? icon->GetWidth() : icon->GetWidth() + 2;
    return width;
}

// ---- CXTPStatusBarSwitchPane ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CXTPStatusBarSwitchPane, CXTPStatusBarPane)

int CXTPStatusBarSwitchPane::GetWidth()
{
    // A fixed width, or a pane without a bar, uses the base rule. Otherwise the paint manager is
    // called with a null DC just to measure, which also stores each switch's width for
    // HitTestSwitch.
    if (m_nWidth > 0 || !m_pStatusBar)
        return CXTPStatusBarPane::GetWidth();
    // Measuring sets each switch's width; the pane's padding comes on top.
    return m_pStatusBar->GetPaintManager()->DrawStatusBarSwitchPane(nullptr, CRect(0, 0, 0, 0), this) +
           m_rcPadding.left + m_rcPadding.right;
}

void CXTPStatusBarSwitchPane::DrawPane(CDC* dc, CRect rect)
{
    if (!m_pStatusBar)
        return;
    // Padding is taken off horizontally only, matching HitTestSwitch, which starts at the pane's
    // left plus its left padding.
    rect.DeflateRect(m_rcPadding.left, 0, m_rcPadding.right, 0);
    m_pStatusBar->GetPaintManager()->DrawStatusBarSwitchPane(dc, rect, this);
}

// The new switch keeps SWITCH's defaults; its width is set by the next measure.
void CXTPStatusBarSwitchPane::AddSwitch(UINT id)
{
    SWITCH added;
    added.nID = id;
    m_arrSwitches.push_back(added);
    if (m_pStatusBar)
        m_pStatusBar->RecalcLayout();
}

// An index out of range throws instead of returning null.
CXTPStatusBarSwitchPane::SWITCH* CXTPStatusBarSwitchPane::GetStatusSwitchAt(int index)
{
    if (index < 0 || index >= GetStatusSwitchCount())
        AfxThrowInvalidArgException();
    return &m_arrSwitches[static_cast<size_t>(index)];
}

// Walks the switches left to right using the widths of the last measure. Example: pane left 100,
// padding 4 and widths 20 and 20 put the first switch at x 104 to 123 and the second at 124 to
// 143. Anything else returns null.
CXTPStatusBarSwitchPane::SWITCH* CXTPStatusBarSwitchPane::HitTestSwitch(CPoint point)
{
    int x = m_rcPane.left + m_rcPadding.left;
    for (SWITCH& item : m_arrSwitches) {
        if (point.x >= x && point.x < x + item.nWidth && point.y >= m_rcPane.top && point.y < m_rcPane.bottom)
            return &item;
        x += item.nWidth;
    }
    return nullptr;
}

// Nothing happens for a miss, a disabled switch or a disabled pane. The switch's own id is sent,
// not the pane's.
void CXTPStatusBarSwitchPane::OnClick(CPoint point)
{
    SWITCH* hit = HitTestSwitch(point);
    if (!hit || !hit->bEnabled || !IsEnabled() || !m_pStatusBar)
        return;
    m_pStatusBar->OnSwitchClick(hit, hit->nID);
}

// ---- CXTPStatusBar::CStatusCmdUI -----------------------------------------------------------------

void CXTPStatusBar::CStatusCmdUI::Enable(BOOL on)
{
    // The flag records that a handler set the enable state, which is then kept in the pane's
    // disabled bit.
    m_bEnableChanged = TRUE;
    if (CXTPStatusBarPane* pane = m_pBar->GetPane(static_cast<int>(m_nIndex)))
        pane->SetEnabled(on);
}

// A check is shown as the pop-out style bit; any non-zero check value sets it.
void CXTPStatusBar::CStatusCmdUI::SetCheck(int check)
{
    CXTPStatusBarPane* pane = m_pBar->GetPane(static_cast<int>(m_nIndex));
    if (!pane)
        return;
    const UINT style = pane->GetStyle() & ~XTP_SBPS_POPOUT;
    pane->SetStyle(check ? (style | XTP_SBPS_POPOUT) : style);
}

// Goes through SetPaneText, which does nothing for an index without a pane.
void CXTPStatusBar::CStatusCmdUI::SetText(const wchar_t* text)
{
    m_pBar->SetPaneText(static_cast<int>(m_nIndex), text);
}

// ---- CXTPStatusBar::CControlCustomization --------------------------------------------------------

CXTPStatusBar::CControlCustomization::CControlCustomization(CXTPStatusBarPane* pane) : m_pPane(pane)
{
    // The entry carries the pane's id but is no command: a command-UI update would disable it
    // (nothing handles the id) and overwrite its check, which shows the pane's visibility.
    SetFlags(GetFlags() | xtpFlagManualUpdate);
    // The entry holds a pane reference for its whole life. A pane removed while the menu is open
    // stays alive, and toggling it then only flips its hidden bit.
    if (m_pPane)
        m_pPane->InternalAddRef();
}

CXTPStatusBar::CControlCustomization::~CControlCustomization()
{
    if (m_pPane)
        m_pPane->InternalRelease();
}

// Closes the menus first, then toggles the pane's visibility and checks the entry to match.
void CXTPStatusBar::CControlCustomization::Execute()
{
    // The menu closes as it does for any command; only the pane changes.
    CXTPCommandBar* bar = GetParent();
    CXTPCommandBar* rootBar = bar ? bar->GetRootParentBar() : nullptr;
    // A root bar that keeps other popups ends only its own tracking. Otherwise all tracking ends.
    if (rootBar && rootBar->GetKeepOtherPopups())
        rootBar->EndTracking();
    else if (rootBar)
        CXTPCommandBars::EndAllTracking();
    if (!m_pPane)
        return;
    m_pPane->SetVisible(!m_pPane->IsVisible());
    SetChecked(m_pPane->IsVisible());
}

// ---- CXTPStatusBar: construction and creation ----------------------------------------------------

IMPLEMENT_DYNAMIC(CXTPStatusBar, CControlBar)

CXTPStatusBar::CXTPStatusBar()
{
    // Only the top border is 2 pixels; the others are 0. The tooltip context made here is released
    // in the destructor.
    m_cxLeftBorder = 0;
    m_cxRightBorder = 0;
    m_cyTopBorder = 2;
    m_cyBottomBorder = 0;
    m_pToolTipContext = new CXTPToolTipContext();
}

// Each pane is detached before its release. A pane still held elsewhere, by a menu entry or a
// running OnClick, then sees a null bar and stops calling into it.
CXTPStatusBar::~CXTPStatusBar()
{
    for (CXTPStatusBarPane* pane : m_arrPanes) {
        pane->m_pStatusBar = nullptr;
        pane->InternalRelease();
    }
    m_arrPanes.clear();
    m_pHighlightedPane = nullptr;
    if (m_pToolTipContext)
        m_pToolTipContext->InternalRelease();
    XTPMarkup::ReleaseContext(&m_pMarkupContext);
}

BOOL CXTPStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    return CreateEx(parent, 0, style, id);
}

BOOL CXTPStatusBar::CreateEx(CWnd* parent, DWORD controlStyle, DWORD style, UINT id)
{
    // m_dwStyle keeps only the CBRS bits. The window style gets everything else, plus the CCS
    // flags and controlStyle.
    m_dwStyle = style & CBRS_ALL;
    // The size gripper is turned on when the parent has a sizing frame.
    if (parent && (parent->GetStyle() & WS_THICKFRAME))
        m_bShowSizeGripper = TRUE;
    if (!RegisterWndClass(::GetModuleHandleW(nullptr), kStatusBarClass, CS_DBLCLKS))
        return FALSE;
    const DWORD windowStyle = (style & ~static_cast<DWORD>(CBRS_ALL)) | CCS_NOPARENTALIGN | CCS_NOMOVEY |
                              CCS_NODIVIDER | CCS_NORESIZE | controlStyle;
    // The window starts empty; its real size comes from the frame's layout through
    // CalcFixedLayout.
    if (!CWnd::CreateEx(0, kStatusBarClass, nullptr, windowStyle, CRect(0, 0, 0, 0), parent, id))
        return FALSE;
    AttachToFrame(parent);
    return TRUE;
}

BOOL CXTPStatusBar::PreCreateWindow(CREATESTRUCTW& cs)
{
    // A bottom bar with a top border line has its two-pixel top border already.
    if ((m_dwStyle & 0xFF00) == (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP))
        m_dwStyle &= ~static_cast<DWORD>(CBRS_BORDER_ANY | CBRS_BORDER_3D);
    return CControlBar::PreCreateWindow(cs);
}

// ---- panes ---------------------------------------------------------------------------------------

CXTPStatusBarPane* CXTPStatusBar::AddPane(UINT id, CXTPStatusBarPane* pane)
{
    // With no pane given, a new default one is made. The bar keeps the pointer without adding a
    // reference and releases it on removal, so a pane passed in hands over one reference.
    if (!pane)
        pane = new CXTPStatusBarPane();
    pane->m_nID = id;
    pane->m_pStatusBar = this;
    pane->m_nIndex = GetPaneCount();
    m_arrPanes.push_back(pane);
    // Text set before the pane was added is parsed now, unless an element already exists.
    if (m_pMarkupContext && !pane->m_strText.IsEmpty() && !pane->m_pMarkupUIElement)
        pane->m_pMarkupUIElement = XTPMarkup::Parse(m_pMarkupContext, pane->m_strText);
    RecalcLayout();
    return pane;
}

CXTPStatusBarPane* CXTPStatusBar::AddSwitchPane(UINT id)
{
    return AddPane(id, new CXTPStatusBarSwitchPane());
}

// An invalid index does nothing. The later panes' indices are renumbered by the first pass of
// RecalcLayout.
void CXTPStatusBar::RemovePane(int index)
{
    CXTPStatusBarPane* pane = GetPane(index);
    if (!pane)
        return;
    m_arrPanes.erase(m_arrPanes.begin() + index);
    // The highlight is cleared so that the bar keeps no pointer to a released pane.
    if (m_pHighlightedPane == pane)
        m_pHighlightedPane = nullptr;
    pane->m_pStatusBar = nullptr;
    pane->InternalRelease();
    RecalcLayout();
}

void CXTPStatusBar::RemoveAllPanes()
{
    for (CXTPStatusBarPane* pane : m_arrPanes) {
        pane->m_pStatusBar = nullptr;
        pane->InternalRelease();
    }
    m_arrPanes.clear();
    m_pHighlightedPane = nullptr;
    RecalcLayout();
}

// Clears all panes, then makes one pane per id, with its text loaded from the string of the same
// id. Null ids make no panes and return TRUE. A string that fails to load stops the loop with
// FALSE, keeping the panes made so far, including the failing one with empty text.
BOOL CXTPStatusBar::CreatePanesFromIds(const UINT* ids, int count)
{
    RemoveAllPanes();
    BOOL result = TRUE;
    for (int i = 0; ids && i < count; ++i) {
        auto* pane = new CXTPStatusBarPane();
        pane->m_nID = ids[i];
        pane->m_pStatusBar = this;
        pane->m_nIndex = i;
        m_arrPanes.push_back(pane);
        if (ids[i] == 0) {
            // Only a zero id in the first place becomes the stretch pane: fixed width 1, without
            // borders, so it takes the spare room. A zero id elsewhere keeps the defaults and no
            // text.
            if (i == 0) {
                pane->m_nStyle = XTP_SBPS_STRETCH | XTP_SBPS_NOBORDERS;
                pane->m_nWidth = 1;
            }
            continue;
        }
        CString text;
        if (!text.LoadString(ids[i])) {
            result = FALSE;
            break;
        }
        pane->m_strText = text;
        if (m_pMarkupContext)
            pane->m_pMarkupUIElement = XTPMarkup::Parse(m_pMarkupContext, text);
    }
    RecalcLayout();
    return result;
}

CXTPStatusBarPane* CXTPStatusBar::GetPane(int index) const
{
    // Bounds checked: null for any index outside the list.
    return index >= 0 && index < GetPaneCount() ? m_arrPanes[static_cast<size_t>(index)] : nullptr;
}

// The first pane with the id wins, so a later duplicate cannot be found by id.
CXTPStatusBarPane* CXTPStatusBar::FindPane(UINT id) const
{
    for (CXTPStatusBarPane* pane : m_arrPanes) {
        if (pane->m_nID == id)
            return pane;
    }
    return nullptr;
}

int CXTPStatusBar::CommandToIndex(UINT id) const
{
    for (int i = 0; i < GetPaneCount(); ++i) {
        if (m_arrPanes[static_cast<size_t>(i)]->m_nID == id)
            return i;
    }
    return -1;
}

UINT CXTPStatusBar::GetPaneStyle(int index) const
{
    const CXTPStatusBarPane* pane = GetPane(index);
    return pane ? pane->m_nStyle : 0;
}

void CXTPStatusBar::SetPaneStyle(int index, UINT style)
{
    if (CXTPStatusBarPane* pane = GetPane(index))
        pane->SetStyle(style);
}

BOOL CXTPStatusBar::SetPaneText(int index, const wchar_t* text)
{
    CXTPStatusBarPane* pane = GetPane(index);
    if (!pane)
        return FALSE;
    pane->SetText(text);
    return TRUE;
}

CString CXTPStatusBar::GetPaneText(int index) const
{
    const CXTPStatusBarPane* pane = GetPane(index);
    return pane ? pane->m_strText : CString();
}

// Only shown panes are tested, first match in list order; null when none.
CXTPStatusBarPane* CXTPStatusBar::HitTest(CPoint point) const
{
    for (CXTPStatusBarPane* pane : m_arrPanes) {
        if (pane->IsShown() && pane->m_rcPane.PtInRect(point))
            return pane;
    }
    return nullptr;
}

// ---- look ----------------------------------------------------------------------------------------

CXTPImageManager* CXTPStatusBar::GetImageManager() const
{
    // Taken from the command bars when attached, else the global manager; GetPaintManager follows
    // the same rule.
    return m_pCommandBars ? m_pCommandBars->ResolveImageManager() : GetGlobalImageManager();
}

CXTPPaintManager* CXTPStatusBar::GetPaintManager() const
{
    return m_pCommandBars ? m_pCommandBars->ResolvePaintManager() : GetGlobalPaintManager();
}

CFont* CXTPStatusBar::GetFont()
{
    if (m_fontStatus.GetSafeHandle())
        return &m_fontStatus;
    return &GetPaintManager()->m_fontStatus;
}

void CXTPStatusBar::SetFont(const LOGFONTW* logFont)
{
    m_fontStatus.DeleteObject();
    if (logFont)
        m_fontStatus.CreateFontIndirect(logFont);
    RecalcLayout();
}

// The gripper is off while the parent is maximized, even when it is enabled.
BOOL CXTPStatusBar::IsSizeGripperActive() const
{
    if (!m_bShowSizeGripper)
        return FALSE;
    CWnd* parent = GetParent();
    return !(parent && parent->IsZoomed());
}

// Every element is released before the context it was parsed in. When enabling, a new context is
// made and every pane's text is reparsed, even empty text.
void CXTPStatusBar::EnableMarkup(BOOL enable)
{
    for (CXTPStatusBarPane* pane : m_arrPanes)
        XTPMarkup::ReleaseElement(&pane->m_pMarkupUIElement);
    XTPMarkup::ReleaseContext(&m_pMarkupContext);
    if (enable) {
        m_pMarkupContext = XTPMarkup::CreateContext(m_hWnd);
        for (CXTPStatusBarPane* pane : m_arrPanes)
            pane->m_pMarkupUIElement = XTPMarkup::Parse(m_pMarkupContext, pane->m_strText);
    }
    RecalcLayout();
}

// ---- size and layout -----------------------------------------------------------------------------

CSize CXTPStatusBar::CalcBarSize()
{
    // Height is the height of "X" plus the paint manager's margins, two system border lines and
    // the top and bottom borders, raised to the largest minimum. Example: 13 + 2+1 + 2 + 2 + 0 =
    // 20, or 22 with a minimum of 22. The width of 32767 lets the frame give the bar its whole
    // row.
    CXTPPaintManager* paintManager = GetPaintManager();
    int textHeight = 0;
    {
        // Without a window, CClientDC with null measures on the screen's DC.
        CClientDC dc(m_hWnd ? this : nullptr);
        CFont* old = dc.SelectObject(GetFont());
        textHeight = dc.GetTextExtent(L"X", 1).cy;
        dc.SelectObject(old);
    }
    const CRect& margins = paintManager->m_rcStatusBarBorder;
    int height = textHeight + margins.top + margins.bottom + 2 * ::GetSystemMetrics(SM_CYBORDER) + m_cyTopBorder +
                 m_cyBottomBorder;
    height = std::max({height, m_nMinHeight, paintManager->m_nStatusBarMinHeight});
    return CSize(32767, height);
}

CSize CXTPStatusBar::CalcFixedLayout(BOOL, BOOL)
{
    return CalcBarSize();
}

// Applies the base insets, then the paint manager's margins, then keeps room for the gripper: one
// scroll-bar width plus two border lines and the right border. OnNcHitTest uses the same band.
void CXTPStatusBar::CalcInnerRect(CRect& rect, BOOL horizontal) const
{
    CControlBar::CalcInsideRect(rect, horizontal);
    const CRect& margins = GetPaintManager()->m_rcStatusBarBorder;
    rect.left += margins.left;
    rect.top += margins.top;
    rect.right -= margins.right;
    rect.bottom -= margins.bottom;
    if (IsSizeGripperActive())
        rect.right -= 2 * ::GetSystemMetrics(SM_CXBORDER) + m_cxRightBorder + ::GetSystemMetrics(SM_CXVSCROLL);
}

// Only the borders shape the bar's frame; the bar is laid out by its frame's own code, so a
// change of its alignment bits asks nothing of the frame. The 3-D flag counts while a border bit
// is set: it makes each border line two pixels wide, so without a new frame the client area would
// keep the old line's width (a pixel of the panes under the border, or a stale strip beside it).
void CXTPStatusBar::OnBarStyleChange(DWORD oldStyle, DWORD newStyle)
{
    const DWORD changed = oldStyle ^ newStyle;
    const bool bordersChanged = (changed & CBRS_BORDER_ANY) != 0;
    const bool lineWidthChanged = (changed & CBRS_BORDER_3D) && (newStyle & CBRS_BORDER_ANY);
    if ((bordersChanged || lineWidthChanged) && m_hWnd)
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Routes the base class's inside rectangle through CalcInnerRect, so that callers of either see
// the margins and the gripper room.
void CXTPStatusBar::CalcInsideRect(CRect& rect, BOOL horizontal) const
{
    CalcInnerRect(rect, horizontal);
}

// Nothing happens without a window. The window rectangle is moved to the origin and narrowed to
// the inner area before the two passes.
void CXTPStatusBar::RecalcLayout()
{
    if (!m_hWnd)
        return;
    CRect bounds;
    GetWindowRect(&bounds);
    bounds.OffsetRect(-bounds.left, -bounds.top);
    CalcInnerRect(bounds, TRUE);

    // First pass: what the shown panes take, and so the room the stretch panes share. A group
    // begun by a hidden pane still separates the panes around it.
    int room = bounds.Width();
    int stretchCount = 0;
    bool anyShown = false;
    bool groupPending = false;
    for (int i = 0; i < GetPaneCount(); ++i) {
        CXTPStatusBarPane* pane = m_arrPanes[static_cast<size_t>(i)];
        // The not-fit state is cleared on every pane so that the second pass can decide it again.
        // m_nIndex is renumbered here to the list position.
        pane->m_nState &= ~XTP_SBPS_NOTFIT;
        pane->m_nIndex = i;
        // A begin-group on a hidden pane carries over to the next shown pane. Example: A, B hidden
        // with begin-group, then C puts the gap before C.
        groupPending = groupPending || pane->m_bBeginGroup;
        if (!pane->IsShown())
            continue;
        // No gap goes before the first shown pane.
        const int gap = groupPending && anyShown ? m_nGroupGap : 0;
        groupPending = false;
        anyShown = true;
        const int width = pane->GetWidth();
        pane->m_nComputedWidth = width;
        if (pane->IsStretch())
            ++stretchCount;
        room -= pane->m_rcMargins.left + pane->m_rcMargins.right + width +
                (pane->HasBorders() ? kPaneBorderWidth : 0) + gap;
    }

    // Second pass: place them.
    int x = m_cxLeftBorder;
    bool overflowed = false;
    bool anyPlaced = false;
    groupPending = false;
    for (CXTPStatusBarPane* pane : m_arrPanes) {
        // Once a fixed pane has overflowed, each later pane is marked not-fit before its shown
        // test.
        if (overflowed)
            pane->m_nState |= XTP_SBPS_NOTFIT;
        groupPending = groupPending || pane->m_bBeginGroup;
        if (!pane->IsShown()) {
            pane->m_rcPane.SetRectEmpty();
            continue;
        }
        if (groupPending && anyPlaced)
            x += m_nGroupGap;
        groupPending = false;
        int right = x + pane->m_rcMargins.left + pane->m_nComputedWidth +
                    (pane->HasBorders() ? kPaneBorderWidth : 0);
        if (pane->IsStretch()) {
            // A stretch pane gets extra room only while some is left; with none it keeps just its
            // own width.
            if (room > 0) {
                // The room is split by integer division and the rest carries on, so the last
                // stretch pane gets the remainder. Example: 393 for two panes gives 196, then 197.
                const int share = room / stretchCount;
                room -= share;
                right += share;
            }
            --stretchCount;
        }
        // A fixed pane that would pass the right edge gets an empty rectangle and the not-fit
        // state, and ends placement for the rest. A stretch pane is only cut at the edge.
        if (right > bounds.right) {
            if (!pane->IsStretch()) {
                pane->m_nState |= XTP_SBPS_NOTFIT;
                pane->m_rcPane.SetRectEmpty();
                overflowed = true;
                continue;
            }
            right = bounds.right;
        }
        // The vertical margins inset the pane inside the inner area.
        pane->m_rcPane.SetRect(x, bounds.top + pane->m_rcMargins.top, right, bounds.bottom - pane->m_rcMargins.bottom);
        x = right + pane->m_rcMargins.right;
        anyPlaced = true;
    }

    // The highlight is dropped, then recomputed from the real cursor position, so a pane that
    // moved under the pointer becomes hot.
    m_pHighlightedPane = nullptr;
    Invalidate(FALSE);
    RepositionControls();
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    TrackHot(cursor);
}

// A child whose pane is hidden or not placed is hidden. Otherwise it fills the pane's rectangle,
// less one edge on each side when the pane has borders, and is invalidated.
void CXTPStatusBar::RepositionControls()
{
    const int edge = ::GetSystemMetrics(SM_CXEDGE);
    for (CXTPStatusBarPane* pane : m_arrPanes) {
        HWND child = pane->m_hWndPane;
        if (!child || !::IsWindow(child))
            continue;
        CRect rect = pane->m_rcPane;
        if (rect.IsRectEmpty() || !pane->IsShown()) {
            ::SetWindowPos(child, nullptr, 0, 0, 0, 0, kShowHideFlags | SWP_HIDEWINDOW);
            continue;
        }
        if (pane->HasBorders())
            rect.DeflateRect(edge, edge);
        ::SetWindowPos(child, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                       SWP_SHOWWINDOW | SWP_NOZORDER);
        ::InvalidateRect(child, nullptr, FALSE);
    }
}

// ---- command UI ----------------------------------------------------------------------------------

void CXTPStatusBar::UpdatePaneCommands(CCmdTarget* target, BOOL disableIfNoHandler)
{
    // One command-UI object walks every pane by index, with the pane's id as the command. DoUpdate
    // runs with FALSE, so a pane no handler answers keeps its state. Dialog controls then get the
    // caller's flag.
    CStatusCmdUI state;
    state.m_pBar = this;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetPaneCount());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = m_arrPanes[state.m_nIndex]->m_nID;
        // A handler of the bar's own comes first; a pane without any handler keeps its state.
        if (!state.DoUpdate(this, FALSE) && target)
            state.DoUpdate(target, FALSE);
    }
    UpdateDialogControls(target, disableIfNoHandler);
}

void CXTPStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    UpdatePaneCommands(target, disableIfNoHandler);
}

// ---- painting ------------------------------------------------------------------------------------

void CXTPStatusBar::DrawBar(CDC* dc)
{
    // The last shown pane is found first so that its frame can be drawn as the last one. A
    // borderless pane that begins a group gets a divider only after some pane was drawn.
    CXTPPaintManager* paintManager = GetPaintManager();
    paintManager->DrawStatusBackground(dc, this);

    int last = -1;
    for (int i = 0; i < GetPaneCount(); ++i) {
        if (m_arrPanes[static_cast<size_t>(i)]->IsShown())
            last = i;
    }
    bool drawn = false;
    for (int i = 0; i < GetPaneCount(); ++i) {
        CXTPStatusBarPane* pane = m_arrPanes[static_cast<size_t>(i)];
        if (!pane->IsShown())
            continue;
        if (pane->HasBorders())
            paintManager->DrawStatusPaneFrame(dc, pane->m_rcPane, pane, i == last);
        else if (pane->m_bBeginGroup && drawn)
            paintManager->DrawStatusPaneDivider(dc, pane->m_rcPane, pane);
        DrawPaneEntry(dc, i, pane->m_rcPane);
        drawn = true;
    }
    // The gripper is drawn over the whole client rectangle, last, on top of the panes.
    if (IsSizeGripperActive()) {
        CRect client;
        GetClientRect(&client);
        DrawSizeGripper(dc, client);
    }
}

void CXTPStatusBar::DrawPaneEntry(CDC* dc, int index, CRect rect)
{
    if (CXTPStatusBarPane* pane = GetPane(index))
        pane->DrawPane(dc, rect);
}

void CXTPStatusBar::DrawSizeGripper(CDC* dc, CRect rect)
{
    GetPaintManager()->DrawStatusSizeGrip(dc, rect);
}

// ---- clicks --------------------------------------------------------------------------------------

void CXTPStatusBar::OnPaneClick(CXTPStatusBarPane* pane)
{
    // Sends WM_COMMAND with the pane's id (notification code 0, lParam 0) to the parent and waits
    // for it.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, pane->GetID(), 0);
}

void CXTPStatusBar::OnSwitchClick(CXTPStatusBarSwitchPane::SWITCH*, UINT id)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, id, 0);
}

// Nothing is hot while the mouse manager tracks anything, such as an open menu, and only enabled
// button panes can become hot.
void CXTPStatusBar::TrackHot(CPoint point)
{
    CXTPStatusBarPane* hot = nullptr;
    if (!XTPMouseManager()->IsTrackedOtherThan(nullptr)) {
        CXTPStatusBarPane* pane = HitTest(point);
        if (pane && pane->m_bButton && pane->IsEnabled())
            hot = pane;
    }
    SetHotPane(hot, point);
}

void CXTPStatusBar::SetHotPane(CXTPStatusBarPane* pane, CPoint point)
{
    // On a change, the old pane is redrawn and told of a move to (-1,-1) as a leave. The new pane
    // is redrawn, and leave tracking is asked for once until WM_MOUSELEAVE resets the flag.
    if (pane != m_pHighlightedPane) {
        CXTPStatusBarPane* old = m_pHighlightedPane;
        m_pHighlightedPane = pane;
        if (old) {
            old->RedrawPane();
            old->OnMouseMove(CPoint(-1, -1));
        }
        if (pane) {
            pane->RedrawPane();
            if (!m_bTrackingLeave && m_hWnd) {
                TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, m_hWnd, 0};
                m_bTrackingLeave = ::TrackMouseEvent(&track);
            }
        }
    }
    // The hot pane hears every move, including ones that do not change the highlight.
    if (pane)
        pane->OnMouseMove(point);
}

// ---- the pane menu -------------------------------------------------------------------------------

CXTPPopupBar* CXTPStatusBar::CreatePaneMenu()
{
    // Null when no popup bar can be made. The menu is a title label, then one entry per
    // customizable pane with a non-zero id, in pane order.
    CXTPPopupBar* popupBar = CXTPCommandBars::CreatePopupBar(m_pCommandBars);
    if (!popupBar)
        return nullptr;
    CXTPControls* controls = popupBar->GetControls();
    // The title is a label: never hot, skipped by the keyboard, left alone by the command UI.
    CXTPControl* title = controls->AddNew(xtpControlLabel, XTP_IDS_CUSTOMIZE_STATUSBAR);
    if (title) {
        title->SetCaptionFromResource(XTP_IDS_CUSTOMIZE_STATUSBAR);
        title->SetDefaultItem(TRUE);
    }
    bool first = true;
    for (CXTPStatusBarPane* pane : m_arrPanes) {
        // Panes with id 0 are left out; ApplyPaneVisibility ignores id 0 as well.
        if (pane->m_nID == 0 || !pane->m_bCustomizable)
            continue;
        auto* entry = new CControlCustomization(pane);
        controls->Append(entry);
        // The caption is the customization caption, or else the pane's current text. The
        // customization value shows in the shortcut-text column.
        entry->SetCaption(pane->m_strCustomizationCaption.IsEmpty() ? pane->m_strText.GetString()
                                                                    : pane->m_strCustomizationCaption.GetString());
        entry->SetShortcutText(pane->m_strCustomizationValue);
        // Groups start a separator only after the first entry.
        entry->SetBeginGroup(pane->m_bBeginGroup && !first);
        entry->SetChecked(pane->IsVisible());
        first = false;
    }
    return popupBar;
}

void CXTPStatusBar::ShowPaneMenu(CPoint screenPoint)
{
    CXTPPopupBar* popupBar = CreatePaneMenu();
    if (!popupBar)
        return;
    // The menu runs only when it holds some control. Its reference is released once RunPopupBar
    // returns.
    if (popupBar->GetControls()->GetCount() > 0)
        CXTPCommandBars::RunPopupBar(popupBar, 0, screenPoint.x, screenPoint.y, this);
    popupBar->InternalRelease();
}

// ---- saved state ---------------------------------------------------------------------------------

CString CXTPStatusBar::FormatPaneVisibility() const
{
    // Every pane is written, hidden or not and id 0 included, as "id=1" or "id=0" joined by ";",
    // for example "100=1;101=0". Empty when there are no panes.
    CString text;
    for (const CXTPStatusBarPane* pane : m_arrPanes) {
        if (!text.IsEmpty())
            text += L';';
        text.AppendFormat(L"%i=%i", static_cast<int>(pane->m_nID), pane->IsVisible() ? 1 : 0);
    }
    return text;
}

void CXTPStatusBar::ApplyPaneVisibility(const CString& items)
{
    // Tokenize skips empty items and sets start to -1 after the last one, which ends the loop.
    // "100=1;;101=0" therefore reads two items.
    int start = 0;
    for (CString item = items.Tokenize(L";", start); start >= 0; item = items.Tokenize(L";", start)) {
        int id = 0;
        int visible = 0;
        // Unparsable items and id 0 are skipped, and ids without a pane are ignored. A repeated id
        // is applied each time, so the last one wins.
        if (!ParseVisibilityItem(item, id, visible) || id == 0)
            continue;
        if (CXTPStatusBarPane* pane = FindPane(static_cast<UINT>(id)))
            pane->SetVisible(visible != 0);
    }
}

// Hides the window at once when there is one, and also queues the delayed hide that the idle
// update clears.
void CXTPStatusBar::HideBarFromState()
{
    if (m_hWnd)
        SetWindowPos(nullptr, 0, 0, 0, 0, kShowHideFlags | SWP_HIDEWINDOW);
    DelayShow(FALSE);
}

void CXTPStatusBar::SaveState(const wchar_t* section)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    // A hidden bar writes 0. A visible bar, or one without a window, deletes the value by writing
    // null.
    if (m_hWnd && !(GetStyle() & WS_VISIBLE))
        app->WriteProfileInt(section, kProfileStatusBar, 0);
    else
        app->WriteProfileString(section, kProfileStatusBar, nullptr);

    // Pane visibility is written only for a customizable bar; empty text deletes the value.
    const CString panes = m_bCustomizable ? FormatPaneVisibility() : CString();
    app->WriteProfileString(section, kProfileStatusBarPanes, panes.IsEmpty() ? nullptr : panes.GetString());
}

void CXTPStatusBar::LoadState(const wchar_t* section)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    // A missing value reads as 1 and leaves the bar as it is. Loading only ever hides the bar.
    if (app->GetProfileInt(section, kProfileStatusBar, 1) == 0)
        HideBarFromState();
    if (!m_bCustomizable)
        return;
    CString panes = app->GetProfileString(section, kProfileStatusBarPanes, L"");
    // Newlines become separators, so a value split over lines reads like one joined with ";".
    panes.Replace(L'\n', L';');
    ApplyPaneVisibility(panes);
}

void CXTPStatusBar::DoPropExchange(CXTPPropExchange* px)
{
    if (!px)
        return;
    // Loading hides the bar for Visible false. For Visible true, a bar whose window is hidden gets
    // a delayed show. Panes are applied only to a customizable bar.
    if (px->IsLoading()) {
        BOOL visible = TRUE;
        ExchangeBoolProperty(px, L"Visible", visible, TRUE);
        if (!visible)
            HideBarFromState();
        else if (m_hWnd && !(GetStyle() & WS_VISIBLE))
            DelayShow(TRUE);
        CString panes;
        ExchangeStringPropertyDefault(px, L"Panes", panes, L"");
        if (m_bCustomizable)
            ApplyPaneVisibility(panes);
        return;
    }
    // A bar without a window is saved as visible.
    BOOL visible = !m_hWnd || (GetStyle() & WS_VISIBLE) != 0;
    ExchangeBoolProperty(px, L"Visible", visible, TRUE);
    CString panes = m_bCustomizable ? FormatPaneVisibility() : CString();
    ExchangeStringPropertyDefault(px, L"Panes", panes, L"");
}

// ---- tooltips ------------------------------------------------------------------------------------

INT_PTR CXTPStatusBar::OnToolHitTest(CPoint point, TOOLINFOW* toolInfo) const
{
    // Child windows are tested first, then the pane's own hit test. Only then is the pane's
    // tooltip text used, with the pane id as the tool and its rectangle as the area. -1 when
    // nothing matches.
    const INT_PTR child = CControlBar::OnToolHitTest(point, toolInfo);
    if (child != -1)
        return child;
    CXTPStatusBarPane* pane = HitTest(point);
    if (!pane)
        return -1;
    const INT_PTR hit = pane->OnPaneToolHitTest(point, toolInfo);
    if (hit != -1 || pane->m_strToolTip.IsEmpty())
        return hit;
    CXTPToolTipContext::SetToolInfoEx(toolInfo, m_hWnd, pane->m_nID, pane->m_rcPane, pane->m_strToolTip,
                                      pane->m_strToolTip, L"", reinterpret_cast<DWORD_PTR>(GetImageManager()));
    return static_cast<INT_PTR>(pane->m_nID);
}

// ---- messages ------------------------------------------------------------------------------------

BOOL CXTPStatusBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Markup hears every message first, not only the mouse's: an element holding the mouse must
    // hear of WM_CAPTURECHANGED, a focused one of the keys.
    if (m_pMarkupContext) {
        // The pointer position is read now rather than from lParam, because most messages carry no
        // point. The element under it gets the message, else the context does.
        CPoint cursor;
        ::GetCursorPos(&cursor);
        ScreenToClient(&cursor);
        CXTPStatusBarPane* pane = HitTest(cursor);
        const BOOL handled = pane && pane->m_pMarkupUIElement
                                 ? XTPMarkup::RelayToElement(pane->m_pMarkupUIElement, message, wParam, lParam, result)
                                 : XTPMarkup::RelayToContext(m_pMarkupContext, message, wParam, lParam, result);
        if (handled)
            return TRUE;
    }
    // Every message passes the filter: it follows the pointer on moves and WM_MOUSELEAVE (a tip
    // over a pane goes when the pointer leaves the bar), hides the tip on presses and keys, and
    // ignores the rest.
    if (m_pToolTipContext)
        m_pToolTipContext->RelayMouseMessage(this, message, wParam, lParam);
    // The bar's own handlers come before the base control bar's.
    LRESULT own = 0;
    if (HandleMessage(message, wParam, lParam, own)) {
        if (result)
            *result = own;
        return TRUE;
    }
    return CControlBar::OnWndMsg(message, wParam, lParam, result);
}

LRESULT CXTPStatusBar::OnNcCalcSize(WPARAM wParam, LPARAM lParam)
{
    CRect edges(0, 0, 0, 0);
    // Measured on an empty rectangle, the base insets come out as offsets added to each side of
    // the client rectangle. The top is then given back 2 pixels. The last two lines keep the width
    // and height from going negative.
    CControlBar::CalcInsideRect(edges, TRUE);
    RECT* client = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
    // The top border is drawn inside the client area, by the bar's own painting.
    client->left += edges.left;
    client->top += edges.top - 2;
    client->right += edges.right;
    client->bottom += edges.bottom;
    client->right = std::max(client->left, client->right);
    client->bottom = std::max(client->top, client->bottom);
    return 0;
}

LRESULT CXTPStatusBar::OnNcHitTest(CPoint screenPoint)
{
    // Without an active gripper the whole bar is client. With one, the gripper band at the right
    // edge (the left under right-to-left layout) reports the frame corner, for the full height.
    if (!IsSizeGripperActive())
        return HTCLIENT;
    CRect window;
    GetWindowRect(&window);
    const int band = ::GetSystemMetrics(SM_CXVSCROLL) + m_cxRightBorder + 2 * ::GetSystemMetrics(SM_CXBORDER);
    if (GetExStyle() & WS_EX_LAYOUTRTL)
        return screenPoint.x < window.left + band ? HTBOTTOMLEFT : HTCLIENT;
    return screenPoint.x >= window.right - band ? HTBOTTOMRIGHT : HTCLIENT;
}

// Returns the text of the pane with id 0. size counts the terminating null: size 5 with "Ready"
// copies "Read" and returns 4. A size of 0 or a null buffer writes nothing.
LRESULT CXTPStatusBar::OnGetText(WPARAM size, LPARAM buffer) const
{
    auto* out = reinterpret_cast<wchar_t*>(buffer);
    if (size == 0 || !out)
        return 0;
    const CXTPStatusBarPane* pane = FindPane(0);
    const int length = pane ? pane->m_strText.GetLength() : 0;
    const int copied = std::min(length, static_cast<int>(std::min<WPARAM>(size - 1, INT_MAX)));
    if (copied > 0)
        wmemcpy(out, pane->m_strText.GetString(), static_cast<size_t>(copied));
    out[copied] = L'\0';
    return copied;
}

// TRUE means the message was handled and result holds its answer; FALSE passes it to the base
// control bar.
BOOL CXTPStatusBar::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_PAINT: {
        CPaintDC paint(this);
        // Drawn through a buffer DC, and WM_ERASEBKGND reports done, because DrawBar paints the
        // whole background itself.
        CXTPBufferDC dc(paint);
        DrawBar(&dc);
        return TRUE;
    }
    case WM_PRINTCLIENT: {
        if (GetPaintManager()) {
            CDC dc;
            // The given DC is attached only for drawing and detached again, so the caller's handle
            // is not deleted.
            dc.Attach(reinterpret_cast<HDC>(wParam));
            DrawBar(&dc);
            dc.Detach();
        }
        result = 1;
        return TRUE;
    }
    case WM_ERASEBKGND:
        result = 1;
        return TRUE;
    case WM_NCCALCSIZE:
        result = OnNcCalcSize(wParam, lParam);
        return TRUE;
    case WM_WINDOWPOSCHANGING: {
        // The frame's border handling must not see the border bits while the window moves.
        const DWORD style = m_dwStyle;
        m_dwStyle &= ~static_cast<DWORD>(CBRS_BORDER_ANY);
        result = DefWindowProc(message, wParam, lParam);
        m_dwStyle = style;
        return TRUE;
    }
    case WM_WINDOWPOSCHANGED: {
        result = DefWindowProc(message, wParam, lParam);
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        CWnd* parent = GetParent();
        // Under the ribbon paint theme, the parent's frame is recalculated after the bar's
        // position changes, for flag values from SWP_SHOWWINDOW up.
        if (pos && pos->flags >= SWP_SHOWWINDOW && parent && GetPaintManager()->GetThemeNumber() == kRibbonTheme)
            parent->SetWindowPos(nullptr, 0, 0, 0, 0, kShowHideFlags | SWP_FRAMECHANGED);
        return TRUE;
    }
    case WM_SIZE:
        result = DefWindowProc(message, wParam, lParam);
        RecalcLayout();
        return TRUE;
    // Stores the minimum height used by CalcBarSize; the bar's size changes only at the frame's
    // next layout.
    case XTP_SB_SETMINHEIGHT:
        result = DefWindowProc(message, wParam, lParam);
        m_nMinHeight = static_cast<int>(wParam);
        return TRUE;
    // Window text is the text of the pane with id 0; with no such pane the call fails.
    case WM_SETTEXT: {
        CXTPStatusBarPane* pane = FindPane(0);
        if (pane)
            pane->SetText(reinterpret_cast<const wchar_t*>(lParam));
        // SetWindowText reports success for a non-zero answer.
        result = pane ? TRUE : FALSE;
        return TRUE;
    }
    case WM_GETTEXT:
        result = OnGetText(wParam, lParam);
        return TRUE;
    case WM_GETTEXTLENGTH: {
        const CXTPStatusBarPane* pane = FindPane(0);
        result = pane ? pane->m_strText.GetLength() : 0;
        return TRUE;
    }
    // Hot tracking runs before the default handling.
    case WM_MOUSEMOVE:
        TrackHot(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        result = DefWindowProc(message, wParam, lParam);
        return TRUE;
    case WM_MOUSELEAVE:
        // The system ends leave tracking with this message, so the flag is cleared before a point
        // outside every pane clears the highlight.
        m_bTrackingLeave = FALSE;
        TrackHot(CPoint(-1, -1));
        return TRUE;
    case WM_CANCELMODE:
        // Releases the bar's capture; the OnClick loop ends on WM_CANCELMODE itself.
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        result = DefWindowProc(message, wParam, lParam);
        return TRUE;
    case WM_LBUTTONDOWN: {
        result = DefWindowProc(message, wParam, lParam);
        const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // Only the hot pane (an enabled button pane under the pointer) hears of a press.
        if (m_pHighlightedPane)
            m_pHighlightedPane->OnClick(point);
        return TRUE;
    }
    case WM_LBUTTONDBLCLK: {
        result = DefWindowProc(message, wParam, lParam);
        const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // The owner's answer may close the bar (and delete it with its window) or remove the pane:
        // the pane is held, and the bar is read again only when its window is still this bar's.
        const HWND barWindow = m_hWnd;
        CXTPStatusBarPane* hot = m_pHighlightedPane;
        if (hot)
            hot->InternalAddRef();
        NMMOUSE notify = {};
        notify.hdr.hwndFrom = m_hWnd;
        notify.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(m_hWnd));
        notify.hdr.code = NM_DBLCLK;
        // The item is the hot pane's index, or all bits set when there is none.
        notify.dwItemSpec = hot ? static_cast<DWORD_PTR>(hot->m_nIndex) : static_cast<DWORD_PTR>(-1);
        notify.dwItemData = 0;
        notify.pt = point;
        notify.dwHitInfo = 0;
        CWnd* owner = GetOwner();
        if (!owner)
            owner = GetParent();
        const LRESULT answer =
            owner ? owner->SendMessage(WM_NOTIFY, notify.hdr.idFrom, reinterpret_cast<LPARAM>(&notify)) : 0;
        const bool barStays = ::IsWindow(barWindow) && CWnd::FromHandlePermanent(barWindow) == this;
        // A non-zero answer from the owner stops the click. So does a bar that was closed, or a
        // pane that is no longer the hot one.
        if (answer == 0 && barStays && hot && m_pHighlightedPane == hot)
            hot->OnClick(point);
        if (hot)
            hot->InternalRelease();
        return TRUE;
    }
    case WM_RBUTTONUP: {
        result = DefWindowProc(message, wParam, lParam);
        // Only a customizable bar shows the pane menu. The highlight is cleared first so that no
        // pane stays hot under the menu.
        if (!m_bCustomizable)
            return TRUE;
        CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        ClientToScreen(&point);
        SetHotPane(nullptr, point);
        ShowPaneMenu(point);
        return TRUE;
    }
    case WM_NCHITTEST:
        result = OnNcHitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return TRUE;
    case WM_SYSCOMMAND:
        // Sizing from the gripper sizes the frame, never the bar itself.
        if ((wParam & 0xFFF0) == SC_SIZE) {
            if (CWnd* parent = GetParent()) {
                result = parent->SendMessage(WM_SYSCOMMAND, wParam, lParam);
                return TRUE;
            }
        }
        // Other system commands go to the default handling.
        return FALSE;
    case WM_IDLEUPDATECMDUI: {
        const BOOL visible = (GetStyle() & WS_VISIBLE) != 0;
        // Applies a queued hide or show. The frame relayouts only when visibility really changed,
        // and both flags are then cleared. Panes are updated only while the bar is visible, with
        // wParam as disable-if-no-handler.
        if ((m_nStateFlags & delayHide) && visible)
            SetWindowPos(nullptr, 0, 0, 0, 0, kShowHideFlags | SWP_HIDEWINDOW);
        else if ((m_nStateFlags & delayShow) && !visible)
            SetWindowPos(nullptr, 0, 0, 0, 0, kShowHideFlags | SWP_SHOWWINDOW);
        if ((m_nStateFlags & (delayHide | delayShow)) && visible != ((GetStyle() & WS_VISIBLE) != 0)) {
            // The frame gives the bar's room back, or makes room for it.
            if (CFrameWnd* frame = GetDockingFrame())
                frame->RecalcLayout();
        }
        m_nStateFlags &= ~static_cast<UINT>(delayHide | delayShow);
        if (GetStyle() & WS_VISIBLE) {
            CWnd* target = GetOwner();
            if (!target)
                target = GetParent();
            UpdatePaneCommands(target, static_cast<BOOL>(wParam));
        }
        result = 0;
        return TRUE;
    }
    default:
        return FALSE;
    }
}
