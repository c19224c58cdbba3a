/*
 * Draws the docking panes' frames and provides the rectangles that the containers' layout code
 * uses. Caption buttons track their own hot and pressed state, repaint through their owning pane,
 * and run a modal click loop. The paint manager holds two tab paint managers, a colour table
 * copied from the colour manager, the horizontal and vertical caption fonts, and one visual-style
 * wrapper per theme class. RefreshMetrics fills the colours, fonts, heights and themes that the
 * drawing methods read, so it has to run before any drawing. Side panels, floating frames and
 * caption grippers draw or measure nothing at this level.
 */
#include "toolkit/docking/XTPDockingPanePaintManager.h"

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneMiniWnd.h"
#include "toolkit/docking/XTPDockingPaneSidePanel.h"
#include "toolkit/docking/XTPDockingPaneSplitterContainer.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"
#include "toolkit/docking/XTPDockingPaneTheme.h"
#include "toolkit/docking/XTPTabPaintManager.h"
#include "toolkit/foundation/XTPAuxData.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPResourceManager.h"
#include "toolkit/foundation/XTPWinThemeWrapper.h"
#include "framework/window/Wnd.h"

#include <algorithm>

namespace {

// Indices of the visual-style wrappers.
enum DockingThemeClass { DockingThemeToolbar, DockingThemeExplorerBar, DockingThemeButton, DockingThemeWindow,
                         DockingThemeRebar };
// RefreshMetrics opens m_themes[i] with the name at index i, so these names must stay in the same
// order as the enum above.
const wchar_t* const DockingThemeClassNames[] = {L"TOOLBAR", L"EXPLORERBAR", L"BUTTON", L"WINDOW", L"REBAR"};

// The text colour property of a visual-style part.
constexpr int DockingThemeTextColorProperty = 3803;

// Height of " " in font, measured on a context of the desktop window.
int DockingFontTextHeight(CFont* font)
{
    // Without a DC the height is 0; both callers take std::max with a floor (24 for tabs, 13 for
    // titles), so a failed measurement still gives a usable size.
    HWND desktop = ::GetDesktopWindow();
    HDC dc = ::GetDC(desktop);
    if (!dc)
        return 0;
    // A null font, or a font with no handle, is measured as the stock GUI font; the previous
    // object is put back before the DC is released.
    HGDIOBJ old = ::SelectObject(dc, font && font->GetSafeHandle() ? font->GetSafeHandle() : ::GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, L" ", 1, &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(desktop, dc);
    return size.cy;
}

// Each segment starts with its own MoveTo, so the glyph strokes never join into one path; as usual
// in GDI, LineTo leaves out the end pixel.
void DockingLine(CDC* pDC, int x1, int y1, int x2, int y2)
{
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
}

}    // namespace

// ---- Caption button --------------------------------------------------------------------------

BOOL CXTPDockingPaneCaptionButton::IsVisible() const
{
    // A button with no pane is hidden; otherwise the pane decides. The const_cast is there because
    // the pane's query takes a non-const button.
    return m_pPane && m_pPane->IsCaptionButtonVisible(const_cast<CXTPDockingPaneCaptionButton*>(this));
}

BOOL CXTPDockingPaneCaptionButton::IsEnabled() const
{
    // Enabled when there is no selected pane or when bit 0x2 of its enabled state is set;
    // DrawCaptionButtons makes the same test to grey the glyphs.
    CXTPDockingPane* pane = XTPDockingPanePaintThemes::CXTPDockingPaneDefaultTheme::GetSelectedPane(m_pPane);
    return !pane || (pane->GetEnabledState() & 0x2) != 0;
}

void CXTPDockingPaneCaptionButton::Redraw()
{
    // The whole pane is invalidated, not just the button's rectangle.
    if (m_pPane)
        m_pPane->Invalidate();
}

void CXTPDockingPaneCaptionButton::SetRect(const CRect& rect)
{
    // The pane hears only real moves: DrawCaptionButtons sets every rectangle on each paint, and
    // an unchanged rectangle notifies nobody.
    if (!m_pPane || rect == m_rcButton)
        return;
    m_rcButton = rect;
    m_pPane->OnCaptionButtonRectChanged(this);
}

// Returns TRUE only when the button has just become hot; leaving its rectangle clears the
// highlight and returns FALSE, and a disabled or already hot button is left alone.
BOOL CXTPDockingPaneCaptionButton::UpdateHot(POINT point)
{
    if (!m_rcButton.PtInRect(point)) {
        if (m_bSelected) {
            m_bSelected = FALSE;
            Redraw();
        }
        return FALSE;
    }
    if (m_bSelected || !IsEnabled())
        return FALSE;
    // TME_LEAVE asks for WM_MOUSELEAVE on the pane's window, so the highlight can be cleared when
    // the mouse leaves that window without crossing the button's edge.
    if (HWND window = m_pPane ? m_pPane->GetPaneHwnd() : nullptr) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window, 0};
        ::TrackMouseEvent(&track);
    }
    m_bSelected = TRUE;
    Redraw();
    return TRUE;
}

// Runs its own message loop while holding the mouse capture. The button looks pressed whenever the
// pointer is over it, and the result is TRUE only when the left button is released on it.
BOOL CXTPDockingPaneCaptionButton::Click(CWnd* owner, POINT point, BOOL clientCoordinates)
{
    CHandlingScope handling;    // a loop: what its messages end is freed once it is over
    HWND window = owner ? owner->GetSafeHwnd() : nullptr;
    // Returns FALSE without looping when there is no window, or when some window already holds the
    // capture.
    if (!window || ::GetCapture())
        return FALSE;
    ::SetCapture(window);
    BOOL clicked = FALSE;
    BOOL quit = FALSE;
    WPARAM quitCode = 0;
    // The loop also ends when another window takes the capture away.
    while (::GetCapture() == window) {
        BOOL pressed = m_rcButton.PtInRect(point);
        if (pressed != m_bPressed) {
            m_bPressed = pressed;
            Redraw();
        }
        MSG msg;
        if (!::GetMessageW(&msg, nullptr, 0, 0)) {
            // WM_QUIT: the caller's loop must see it too.
            quit = TRUE;
            quitCode = msg.wParam;
            break;
        }
        // A cancel-mode message, a right press or Escape ends the press without a click.
        if (msg.message == WM_CANCELMODE || msg.message == WM_RBUTTONDOWN)
            break;
        if (msg.message == WM_KEYDOWN) {
            if (msg.wParam == VK_ESCAPE)
                break;
            // Any other key is swallowed, so the keyboard cannot act while the press is held.
            continue;
        }
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            // The coordinates are cast to short so that points left of or above the window keep
            // their negative sign.
            point = CPoint(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
            // When the button rectangles are in window coordinates, as on a drawn non-client
            // caption, client points go to the screen and then through ScreenToWindowPointRtl.
            if (!clientCoordinates) {
                ::ClientToScreen(msg.hwnd, &point);
                ScreenToWindowPointRtl(owner, point);
            }
            if (msg.message == WM_MOUSEMOVE)
                continue;
            // The release decides by its own point: the system need not send a move before it,
            // and a press released off the button is no click even when the last move was on it.
            clicked = m_rcButton.PtInRect(point);
            break;
        }
        // Non-client moves are dropped rather than dispatched.
        if (msg.message == WM_NCMOUSEMOVE)
            continue;
        ::DispatchMessageW(&msg);
    }
    // The capture is released only if this loop still holds it.
    if (::GetCapture() == window)
        ::ReleaseCapture();
    // The WM_QUIT taken from the queue is posted again, so the outer loop still ends.
    if (quit)
        ::PostQuitMessage(static_cast<int>(quitCode));
    // Whatever ended the loop, the button is left unpressed, and its hot state is worked out again
    // from the last point seen.
    m_bPressed = FALSE;
    UpdateHot(point);
    Redraw();
    return clicked;
}

// ---- Paint manager ---------------------------------------------------------------------------

CXTPDockingPanePaintManager::CXTPDockingPanePaintManager()
{
    // The tab manager for the tabs inside tabbed containers lays them out size-to-fit along the
    // bottom edge.
    m_pTabPaintManager = new CXTPTabPaintManager();
    m_pTabPaintManager->SetLayout(xtpTabLayoutSizeToFit);
    m_pTabPaintManager->SetPosition(xtpTabPositionBottom);
    m_pTabPaintManager->m_clientFrame = 1;
    m_pTabPaintManager->m_bBoldSelected = FALSE;
    m_pTabPaintManager->m_toolBehaviour = 1;

    // The second tab manager uses a compressed layout with an inverted gradient and no background
    // fill; RefreshMetrics refreshes both managers.
    m_pPanelPaintManager = new CXTPTabPaintManager();
    m_pPanelPaintManager->SetLayout(xtpTabLayoutCompressed);
    m_pPanelPaintManager->m_clientFrame = 2;
    m_pPanelPaintManager->m_bBoldSelected = FALSE;
    m_pPanelPaintManager->m_bInvertGradient = TRUE;
    m_pPanelPaintManager->m_bFillBackground = FALSE;

    // RefreshMetrics reads DockingThemeClassNames[i] for each wrapper, so there must be one name
    // for every slot here.
    for (auto& theme : m_themes)
        theme = std::make_unique<CXTPWinThemeWrapper>();
}

// Both tab managers are reference-counted and are released with InternalRelease rather than
// deleted.
CXTPDockingPanePaintManager::~CXTPDockingPanePaintManager()
{
    if (m_pTabPaintManager)
        m_pTabPaintManager->InternalRelease();
    if (m_pPanelPaintManager)
        m_pPanelPaintManager->InternalRelease();
}

// Indices inside the table give the refreshed colour. Any other value, negative or at or above
// XPCOLOR_COUNT, is returned cast unchanged, so a COLORREF can be passed where an index is
// expected; -1 comes back as 0xFFFFFFFF.
COLORREF CXTPDockingPanePaintManager::GetColor(int index) const
{
    if (index >= 0 && index < XPCOLOR_COUNT)
        return m_arrColor[static_cast<size_t>(index)];
    return static_cast<COLORREF>(index);
}

// Schemes 7 and 6 follow the colour manager's system theme, and scheme 7 gives 0 while luna
// colours are disabled; any other scheme is returned as it is.
int CXTPDockingPanePaintManager::GetCurrentSystemTheme() const
{
    CXTPColorManager* colours = GetColorManager();
    if (m_nColorScheme == 7)
        return colours->IsLunaColorsDisabled() ? 0 : colours->GetCurrentSystemTheme();
    if (m_nColorScheme == 6)
        return colours->GetCurrentSystemTheme();
    return m_nColorScheme;
}

void CXTPDockingPanePaintManager::RefreshMetrics()
{
    // The colours are copied first, because the standard values set just below read them through
    // GetColor.
    RefreshToolkitColors();
    CXTPColorManager* colours = GetColorManager();
    for (int i = 0; i < XPCOLOR_COUNT; ++i)
        m_arrColor[static_cast<size_t>(i)] = colours->GetColor(i);

    m_clrSplitterGripper.SetStandardValue(GetColor(COLOR_BTNSHADOW));
    m_clrSplitter.SetStandardValue(GetColor(COLOR_BTNFACE));
    m_clrSplitterGradient.SetStandardValue(
        ::GetSysColor(COLOR_BTNFACE),
        CXTPColorManager::MixColors(::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_WINDOW), 205), 0.5f);
    m_clrDisabledCaptionText.SetStandardValue(GetColor(COLOR_GRAYTEXT));

    // The caption font is the system small-caption font, set to normal weight unless bold captions
    // are on, with the resource manager's charset; passing TRUE keeps the standard-font flag set.
    if (m_bUseStandardFont) {
        NONCLIENTMETRICSW metrics{};
        if (GetNonClientMetrics(&metrics)) {
            LOGFONTW font = metrics.lfSmCaptionFont;
            if (!m_bBoldCaption)
                font.lfWeight = FW_NORMAL;
            font.lfCharSet = GetResourceManager()->GetFontCharset();
            SetCaptionFontIndirect(&font, TRUE);
        }
    }

    m_pTabPaintManager->RefreshMetrics();
    m_pPanelPaintManager->RefreshMetrics();
    // Tab height is the tab font's text height plus 10, never below 24: 16-pixel text gives 26,
    // and a failed measurement (0) gives 24.
    m_nTabsHeight = std::max(24, DockingFontTextHeight(m_pTabPaintManager->GetFont(FALSE)) + 10);

    for (size_t i = 0; i < m_themes.size(); ++i)
        m_themes[i]->OpenThemeData(nullptr, DockingThemeClassNames[i]);
    // RefreshMetrics always clears the luna flag, so DrawCaptionButton's gradient branch needs it
    // to be set again afterwards.
    m_bLunaButtons = FALSE;
}

// The flag is stored even when font is null; in that case neither font is rebuilt.
void CXTPDockingPanePaintManager::SetCaptionFontIndirect(const LOGFONTW* font, BOOL useSystemFont)
{
    m_bUseStandardFont = useSystemFont;
    if (!font)
        return;
    LOGFONTW logFont = *font;
    // Tahoma replaces the face only for the standard font with a charset of 2 or below, and only
    // when Tahoma is installed.
    if (m_bUseBoldCaptionFontTahoma && logFont.lfCharSet <= 2 && useSystemFont && IsFontInstalled(L"Tahoma"))
        wcscpy_s(logFont.lfFaceName, L"Tahoma");
    m_fntTitle.DeleteObject();
    m_fntTitle.CreateFontIndirect(&logFont);

    // The escapement is in tenths of a degree: 2700 turns the vertical caption's text to run from
    // top to bottom.
    logFont.lfOrientation = 900;
    logFont.lfEscapement = 2700;
    // Rotated text below 11 pixels is unreadable with most faces.
    if (logFont.lfHeight < 0 && logFont.lfHeight > -11)
        logFont.lfHeight = -11;
    // The vertical font's face comes from GetDefaultUIFontFace, not from the horizontal font, and
    // is truncated to fit the LOGFONT face field.
    CString face;
    GetDefaultUIFontFace(face, m_bUseBoldCaptionFontTahoma);
    wcsncpy_s(logFont.lfFaceName, face.GetString(), _TRUNCATE);
    m_fntTitleVertical.DeleteObject();
    m_fntTitleVertical.CreateFontIndirect(&logFont);

    // Title height is the measured text height, at least 13, plus the gap: 15-pixel text gives 15
    // + gap, and 8-pixel text gives 13 + gap.
    m_nTitleHeight = std::max(13, DockingFontTextHeight(&m_fntTitle)) + m_nCaptionFontGap;
}

// FALSE whenever highlighting is off or there is no owner; only tabbed containers, floating
// windows and side panels can report an active state.
BOOL CXTPDockingPanePaintManager::IsCaptionActive(const CXTPDockingPaneBase* owner) const
{
    if (!m_bHighlightActiveCaption || !owner)
        return FALSE;
    switch (owner->GetType()) {
    case xtpPaneTypeTabbedContainer:
        return static_cast<const CXTPDockingPaneTabbedContainer*>(owner)->IsActive();
    case xtpPaneTypeMiniWnd:
        return static_cast<const CXTPDockingPaneMiniWnd*>(owner)->IsActive();
    case xtpPaneTypeSidePanel:
        return static_cast<const CXTPDockingPaneSidePanel*>(owner)->IsActive();
    default:
        return FALSE;
    }
}

// Buttons are placed from the right end (or from the bottom, when vertical), moving left or up.
// Hidden buttons get an empty rectangle so hit tests miss them, and rect is cut to the next free
// slot. With rect.right 100, size 14, gap 2 and two visible buttons, the slots are 86..100 and
// 70..84, and rect.right ends at 68.
void CXTPDockingPanePaintManager::DrawCaptionButtons(CDC* pDC, CXTPDockingPaneCaptionButtons* buttons, CRect& rect,
                                                     COLORREF glyphColor, int buttonSize, int gap, BOOL vertical)
{
    if (!buttons)
        return;
    CRect slot = vertical ? CRect(0, 0, buttonSize, buttonSize) : CRect(0, 0, buttonSize, buttonSize);
    if (vertical)
        slot.OffsetRect((rect.left + rect.right - buttonSize) / 2, rect.bottom - buttonSize);
    else
        slot.OffsetRect(rect.right - buttonSize, (rect.top + rect.bottom - buttonSize) / 2);

    for (size_t i = 0; i < buttons->size(); ++i) {
        CXTPDockingPaneCaptionButton* button = (*buttons)[i];
        // Only the first button's pane is checked, and the grey colour carries over to every
        // button after it, because glyphColor is not reset.
        if (i == 0) {
            CXTPDockingPane* pane = XTPDockingPanePaintThemes::CXTPDockingPaneDefaultTheme::GetSelectedPane(button->GetPane());
            if (pane && (pane->GetEnabledState() & 0x2) == 0)
                glyphColor = m_clrDisabledCaptionText;
        }
        if (!button->IsVisible()) {
            button->SetRect(CRect(0, 0, 0, 0));
            continue;
        }
        button->SetRect(slot);
        DrawCaptionButton(pDC, button, glyphColor);
        if (vertical)
            slot.OffsetRect(0, -(buttonSize + gap));
        else
            slot.OffsetRect(-(buttonSize + gap), 0);
    }
    if (vertical)
        rect.bottom = slot.bottom;
    else
        rect.right = slot.right;
}

// Style 3 falls back to style 4 when the theme draw fails or the button is neither close nor pin.
// Style 6 themes only the close button and draws the rest as style 1. Every path except a
// successful themed draw ends by drawing the glyph.
void CXTPDockingPanePaintManager::DrawCaptionButton(CDC* pDC, CXTPDockingPaneCaptionButton* button,
                                                    COLORREF glyphColor)
{
    CRect rect = button->GetRect();
    CPoint centre = rect.CenterPoint();
    BOOL pressed = button->IsPressed();
    BOOL hot = button->IsHot();
    // A side panel's caption shows its focus, its buttons do not: their active look is for a
    // focused tab group or an active floating window only.
    const CXTPDockingPaneBase* owner = button->GetPane();
    BOOL active = owner && owner->GetType() != xtpPaneTypeSidePanel && IsCaptionActive(owner);
    int style = m_nCaptionButtonStyle;
    // The visual-style looks need an active visual style; without one they look like style 1.
    if (style >= 3 && style <= 6 && !m_themes[DockingThemeButton]->IsAppThemed())
        style = 1;

    if (style == 3) {
        CXTPWinThemeWrapper* theme = m_themes[DockingThemeExplorerBar].get();
        int id = button->GetID();
        // Pressed is state 3, hot is 2 and normal is 1. The close button also shows its hot state
        // on an active caption, and the pin adds 3 to its state when it is not pushed.
        int state = pressed ? 3 : hot ? 2 : 1;
        HRESULT drawn = E_FAIL;
        if (id == XTP_IDS_DOCKINGPANE_CLOSE)
            drawn = theme->DrawThemeBackground(pDC->GetSafeHdc(), 2, pressed ? 3 : (hot || active) ? 2 : 1, &rect,
                                               nullptr);
        else if (id == XTP_IDS_DOCKINGPANE_AUTOHIDE)
            drawn = theme->DrawThemeBackground(pDC->GetSafeHdc(), 3,
                                               state + ((button->GetState() & xtpPanePinPushed) ? 0 : 3), &rect,
                                               nullptr);
        if (SUCCEEDED(drawn))
            return;
        style = 4;
    }
    if (style == 6) {
        if (button->GetID() == XTP_IDS_DOCKINGPANE_CLOSE) {
            int state = pressed ? 3 : hot ? 2 : active ? 1 : 5;
            m_themes[DockingThemeWindow]->DrawThemeBackground(pDC->GetSafeHdc(), 19, state, &rect, nullptr);
            return;
        }
        style = 1;
    }

    switch (style) {
    case 0: {
        CRect frame = rect;
        // DFCS_ADJUSTRECT shrinks only the copy, so the glyph stays centred on the full button.
        pDC->DrawFrameControl(&frame, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (pressed ? DFCS_PUSHED : 0));
        // The glyph shifts one pixel down and to the right, so the pushed button looks sunken.
        if (pressed)
            centre.Offset(1, 1);
        break;
    }
    case 1:
        if (pressed) {
            pDC->Draw3dRect(&rect, GetColor(COLOR_BTNTEXT), GetColor(COLOR_BTNHIGHLIGHT));
            centre.Offset(1, 1);
        } else if (hot) {
            pDC->Draw3dRect(&rect, GetColor(COLOR_BTNHIGHLIGHT), GetColor(COLOR_BTNTEXT));
        }
        break;
    case 2:
        if (hot || pressed) {
            CRect inner = rect;
            inner.DeflateRect(1, 1);
            if (m_bLunaButtons) {
                if (pressed)
                    GetDrawHelpers()->GradientFill(pDC, &rect, RGB(254, 142, 75), RGB(255, 207, 139), FALSE);
                else
                    GetDrawHelpers()->GradientFill(pDC, &rect, RGB(255, 242, 200), RGB(255, 212, 151), FALSE);
                glyphColor = RGB(0, 0, 0);
            } else {
                // The hot and pressed fills and glyph colours are looked up in the colour table by
                // index.
                pDC->FillSolidRect(&rect, GetColor(pressed ? 33 : 31));
                glyphColor = GetColor(pressed ? 47 : 45);
            }
            pDC->Draw3dRect(&rect, GetColor(32), GetColor(32));
        }
        break;
    case 4:
        if (pressed || hot) {
            int state = pressed ? 3 : 2;
            CXTPWinThemeWrapper* theme = m_themes[DockingThemeButton].get();
            theme->DrawThemeBackground(pDC->GetSafeHdc(), 1, state, &rect, nullptr);
            COLORREF text = 0;
            // The glyph takes the theme's text colour for the state when the theme has one;
            // otherwise it keeps the caller's colour.
            if (SUCCEEDED(theme->GetThemeColor(1, state, DockingThemeTextColorProperty, &text)))
                glyphColor = text;
        }
        break;
    case 5:
        if (pressed || hot)
            m_themes[DockingThemeToolbar]->DrawThemeBackground(pDC->GetSafeHdc(), 1, pressed ? 3 : 2, &rect,
                                                               nullptr);
        break;
    default:
        break;
    }
    DrawCaptionButtonGlyph(pDC, button, centre, glyphColor);
}

void CXTPDockingPanePaintManager::DrawCaptionButtonGlyph(CDC* pDC, CXTPDockingPaneCaptionButton* button,
                                                         CPoint centre, COLORREF color)
{
    const int x = centre.x;
    const int y = centre.y;
    // All strokes use a pen of the glyph colour and are placed relative to the button's centre;
    // the pin's shape depends on whether it is pushed.
    CXTPPenDC pen(pDC->GetSafeHdc(), color);
    switch (button->GetID()) {
    case XTP_IDS_DOCKINGPANE_AUTOHIDE:
        if (button->GetState() & xtpPanePinPushed) {
            DockingLine(pDC, x - 4, y - 1, x - 1, y - 1);
            DockingLine(pDC, x - 1, y - 4, x - 1, y + 3);
            pDC->MoveTo(x - 1, y + 1);
            pDC->LineTo(x + 3, y + 1);
            pDC->LineTo(x + 3, y - 3);
            pDC->LineTo(x - 1, y - 3);
            DockingLine(pDC, x - 1, y, x + 3, y);
        } else {
            DockingLine(pDC, x - 3, y, x + 4, y);
            DockingLine(pDC, x, y, x, y + 4);
            pDC->MoveTo(x - 2, y);
            pDC->LineTo(x - 2, y - 5);
            pDC->LineTo(x + 2, y - 5);
            pDC->LineTo(x + 2, y);
            DockingLine(pDC, x + 1, y, x + 1, y - 5);
        }
        break;
    case XTP_IDS_DOCKINGPANE_CLOSE:
        DockingLine(pDC, x - 4, y - 4, x + 3, y + 3);
        DockingLine(pDC, x - 4, y + 2, x + 3, y - 5);
        DockingLine(pDC, x - 3, y - 4, x + 4, y + 3);
        DockingLine(pDC, x - 3, y + 2, x + 4, y - 5);
        break;
    case XTP_IDS_DOCKINGPANE_MAXIMIZE:
        pDC->Draw3dRect(x - 5, y - 5, 9, 9, color, color);
        pDC->FillSolidRect(x - 5, y - 5, 9, 2, color);
        break;
    case XTP_IDS_DOCKINGPANE_RESTORE:
        pDC->Draw3dRect(x - 4, y - 2, 6, 6, color, color);
        pDC->FillSolidRect(x - 4, y - 2, 6, 2, color);
        pDC->FillSolidRect(x - 2, y - 5, 6, 2, color);
        pDC->FillSolidRect(x - 2, y - 3, 1, 1, color);
        pDC->FillSolidRect(x + 3, y - 3, 1, 4, color);
        pDC->FillSolidRect(x + 2, y, 1, 1, color);
        break;
    case XTP_IDS_DOCKINGPANE_MENU: {
        // The menu arrow is a filled polygon, so a brush of the same colour is selected as well as
        // the pen.
        CXTPBrushDC brush(pDC->GetSafeHdc(), color);
        const POINT points[] = {{x - 4, y - 1}, {x - 1, y + 2}, {x, y + 2}, {x + 3, y - 1}};
        pDC->Polygon(points, 4);
        break;
    }
    default:
        break;
    }
}

// The style flags are tested in order, and the first match picks the background. Grip marks and
// grip dots are drawn on top of it, each governed by its own flag.
void CXTPDockingPanePaintManager::DrawSplitterBar(CDC* pDC, CRect rect, BOOL horizontal, CRect rcInParent,
                                                  CSize parentSize)
{
    if (m_dwSplitterStyle & xtpPaneSplitter3D) {
        pDC->FillSolidRect(&rect, m_clrSplitter);
        if (horizontal) {
            pDC->FillSolidRect(rect.left, rect.top, rect.Width(), 1, GetColor(COLOR_BTNHIGHLIGHT));
            pDC->FillSolidRect(rect.left, rect.bottom - 2, rect.Width(), 1, GetColor(52));
            pDC->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, GetColor(COLOR_BTNTEXT));
        } else {
            pDC->FillSolidRect(rect.left, rect.top, 1, rect.Height(), GetColor(COLOR_BTNHIGHLIGHT));
            pDC->FillSolidRect(rect.right - 2, rect.top, 1, rect.Height(), GetColor(52));
            pDC->FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), GetColor(COLOR_BTNTEXT));
        }
    } else if (m_dwSplitterStyle & xtpPaneSplitterFlat) {
        pDC->FillSolidRect(&rect, m_clrSplitter);
        const int half = m_nSplitterSize / 2;
        if (horizontal) {
            pDC->FillSolidRect(rect.left, rect.top + 1, rect.Width(), std::max(0, half - 1), GetColor(COLOR_WINDOW));
            pDC->FillSolidRect(rect.left, rect.top, rect.Width(), 1, GetColor(COLOR_3DDKSHADOW));
            pDC->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, GetColor(COLOR_3DDKSHADOW));
        } else {
            pDC->FillSolidRect(rect.left + 1, rect.top, std::max(0, half - 1), rect.Height(), GetColor(COLOR_WINDOW));
            pDC->FillSolidRect(rect.left, rect.top, 1, rect.Height(), GetColor(COLOR_3DDKSHADOW));
            pDC->FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), GetColor(COLOR_3DDKSHADOW));
        }
    } else if (m_dwSplitterStyle & (xtpPaneSplitterGradient | xtpPaneSplitterGradientVert)) {
        const COLORREF first = m_clrSplitterGradient.clrLight;
        const COLORREF second = m_clrSplitterGradient.clrDark;
        const BOOL across = (m_dwSplitterStyle & xtpPaneSplitterGradient) != 0;
        // A gradient that runs across uses the parent's width, but never less than half the screen
        // width; a vertical one uses the parent's height.
        int extent = across ? std::max<int>(parentSize.cx, ::GetSystemMetrics(SM_CXFULLSCREEN) / 2) : parentSize.cy;
        if (GetColorManager()->IsLowColor() || extent <= 0) {
            // A minimised frame has a parent of zero extent: nothing to continue across.
            pDC->FillSolidRect(&rect, first);
        } else {
            const int start = across ? rcInParent.left : rcInParent.top;
            const int end = across ? rcInParent.right : rcInParent.bottom;
            // The colours are blended by the bar's position in its parent, so neighbouring bars
            // continue one gradient. With an extent of 800 and a bar from 200 to 204, the
            // fractions are 0.25 and 0.255.
            COLORREF from = BlendColors(second, first, static_cast<double>(start) / extent);
            COLORREF to = BlendColors(second, first, static_cast<double>(end) / extent);
            GetDrawHelpers()->GradientFill(pDC, &rect, from, to, across);
        }
    } else {
        pDC->FillSolidRect(&rect, m_clrSplitter);
    }

    const CPoint centre = rect.CenterPoint();
    if (m_dwSplitterStyle & xtpPaneSplitterGripMark) {
        if (horizontal) {
            pDC->FillSolidRect(centre.x - 5, centre.y - 2, 11, 1, m_clrSplitterGripper);
            pDC->FillSolidRect(centre.x - 5, centre.y - 4, 11, 1, m_clrSplitterGripper);
        } else {
            pDC->FillSolidRect(centre.x - 2, centre.y - 5, 1, 11, m_clrSplitterGripper);
            pDC->FillSolidRect(centre.x - 4, centre.y - 5, 1, 11, m_clrSplitterGripper);
        }
    }
    if (m_dwSplitterStyle & xtpPaneSplitterGripDots) {
        const int length = horizontal ? rect.Width() : rect.Height();
        const int along = horizontal ? centre.x : centre.y;
        const int middle = horizontal ? centre.y : centre.x;
        // The dots span 32 pixels each side of the centre when the bar is longer than 84;
        // otherwise length / 2 - 10. A length of 60 gives n = 20 and 10 dots, 100 gives 16 dots,
        // and a bar shorter than 20 gives a negative n and no dots.
        const int n = length / 2 > 42 ? 32 : length / 2 - 10;
        for (int p = along - n + 3; p - 3 < along + n; p += 4) {
            if (horizontal) {
                pDC->FillSolidRect(p - 2, middle, 2, 2, GetColor(COLOR_BTNHIGHLIGHT));
                pDC->FillSolidRect(p - 3, middle - 1, 2, 2, m_clrSplitterGripper);
            } else {
                pDC->FillSolidRect(middle, p - 2, 2, 2, GetColor(COLOR_BTNHIGHLIGHT));
                pDC->FillSolidRect(middle - 1, p - 3, 2, 2, m_clrSplitterGripper);
            }
        }
    }
}

void CXTPDockingPanePaintManager::DrawSplitter(CDC* pDC, CXTPDockingPaneSplitterWnd* splitter)
{
    // Drawing uses the splitter's client rectangle. Its window rectangle, mapped into the parent's
    // client coordinates, places the gradient.
    HWND window = splitter->GetSafeHwnd();
    CRect rect;
    ::GetClientRect(window, &rect);
    CRect inParent;
    CSize parentSize(0, 0);
    HWND parent = ::GetParent(window);
    ::GetWindowRect(window, &inParent);
    // With no parent the size stays zero, so the vertical gradient style falls back to a solid
    // fill.
    if (parent) {
        ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<LPPOINT>(&inParent), 2);
        CRect client;
        ::GetClientRect(parent, &client);
        parentSize = client.Size();
    }
    DrawSplitterBar(pDC, rect, splitter->IsHorizontal(), inParent, parentSize);
}

void CXTPDockingPanePaintManager::DrawPane(CDC* pDC, CXTPDockingPaneTabbedContainer* container, CRect rect)
{
    // The background is filled first, then the tab strip below the caption area, and the caption
    // last.
    pDC->FillSolidRect(&rect, GetColor(COLOR_BTNFACE));
    pDC->SetBkMode(TRANSPARENT);
    if (container->IsTabsVisible()) {
        CRect tabs = rect;
        // The caption is taken off a copy, so the tab strip does not overlap the caption.
        AdjustCaptionRect(container, tabs);
        m_pTabPaintManager->DrawTabControl(container, pDC, tabs);
    }
    if (container->IsCaptionVisible())
        DrawCaption(pDC, container, rect);
}

// The caption's thickness comes off the left edge when the caption is vertical, and off the top
// otherwise.
void CXTPDockingPanePaintManager::AdjustCaptionRect(const CXTPDockingPaneTabbedContainer* container, CRect& rect)
{
    if (!container->IsCaptionVisible())
        return;
    if (container->IsCaptionVertical())
        rect.left += GetCaptionBarThickness();
    else
        rect.top += GetCaptionBarThickness();
}

BOOL CXTPDockingPanePaintManager::AdjustClientRect(CXTPDockingPaneTabbedContainer* container, CRect& rect,
                                                   BOOL reposition)
{
    // When no tabs are shown the result is FALSE, and rect has lost only the caption.
    AdjustCaptionRect(container, rect);
    if (!container->IsTabsVisible())
        return FALSE;
    // The strip lays out, and keeps its place, in the container's own coordinates; rect is in
    // the docking site's. Taking the strip's edge off a rectangle in the site's coordinates
    // would cut every container below the site's top at the strip's local place, leaving its
    // panes no room at all.
    const CPoint origin = container->GetPaneWindowRect().TopLeft();
    CRect local = rect;
    local.OffsetRect(-origin);
    if (reposition) {
        // Repositioning measures the tabs, so it needs a DC of the container.
        CClientDC dc(container);
        m_pTabPaintManager->RepositionTabControl(container, &dc, local);
    }
    m_pTabPaintManager->AdjustClientRect(container, local);
    local.OffsetRect(origin);
    rect = local;
    return TRUE;
}

// The caption lies in the container's client coordinates along its left or top edge; it is empty
// when hidden.
CRect CXTPDockingPanePaintManager::GetCaptionRect(const CXTPDockingPaneTabbedContainer* container)
{
    if (!container->IsCaptionVisible())
        return CRect(0, 0, 0, 0);
    CRect rect;
    ::GetClientRect(container->GetPaneHwnd(), &rect);
    if (container->IsCaptionVertical())
        rect.right = rect.left + GetCaptionBarThickness();
    else
        rect.bottom = rect.top + GetCaptionBarThickness();
    return rect;
}

void CXTPDockingPanePaintManager::DrawSidePanel(CDC*, CXTPDockingPaneBase*, CRect, int) {}

// The caption is a strip m_nTitleHeight thick at the given edge, inside a one-pixel border. Any
// direction other than left, right or top counts as bottom.
CRect CXTPDockingPanePaintManager::GetSidePanelCaptionRect(CRect client, int direction)
{
    CRect rect = client;
    rect.DeflateRect(1, 1);
    switch (direction) {
    case xtpPaneDockLeft: rect.right = rect.left + m_nTitleHeight; break;
    case xtpPaneDockRight: rect.left = rect.right - m_nTitleHeight; break;
    case xtpPaneDockTop: rect.bottom = rect.top + m_nTitleHeight; break;
    default: rect.top = rect.bottom - m_nTitleHeight; break;
    }
    return rect;
}

void CXTPDockingPanePaintManager::AdjustSidePanelClientRect(CRect& rect, int direction)
{
    // The client area sits inside a three-pixel border, then loses the caption strip at the docked
    // edge.
    rect.DeflateRect(3, 3);
    AdjustSidePanelCaptionRect(rect, direction);
}

// Returns the thickness it took off, the same for every direction.
int CXTPDockingPanePaintManager::AdjustSidePanelCaptionRect(CRect& rect, int direction)
{
    switch (direction) {
    case xtpPaneDockLeft: rect.left += m_nTitleHeight; break;
    case xtpPaneDockRight: rect.right -= m_nTitleHeight; break;
    case xtpPaneDockTop: rect.top += m_nTitleHeight; break;
    default: rect.bottom -= m_nTitleHeight; break;
    }
    return m_nTitleHeight;
}

CRect CXTPDockingPanePaintManager::GetCaptionGripperRect(const CXTPDockingPaneTabbedContainer*)
{
    return CRect(0, 0, 0, 0);
}

void CXTPDockingPanePaintManager::DrawFloatingFrame(CDC*, CXTPDockingPaneBase*, CRect) {}
