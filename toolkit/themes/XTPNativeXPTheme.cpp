/*
 * Draws command bars, popup menus, grippers, separators and small controls through the platform's
 * visual-style classes, and falls back to the Default theme wherever a needed class is not in use.
 * The constructor only creates empty wrappers for the rebar, toolbar, combo box, window, spin and
 * menu classes. RefreshMetrics opens each class against the main window and reads the colours the
 * drawing methods use, so it must run before any themed drawing. Most drawing is gated by
 * IsToolBarThemed, which needs both the rebar and toolbar classes; popup-menu parts are gated by
 * IsMenuThemed. A drawing call that fails falls back to classic drawing in only some places.
 */
#include "toolkit/themes/XTPNativeXPTheme.h"

#include "framework/window/WinThread.h"
#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControlEdit.h"
#include "toolkit/commandbars/XTPDockBar.h"
#include "toolkit/commandbars/XTPMenuBar.h"
#include "toolkit/foundation/XTPDrawHelpers.h"

#include <algorithm>

namespace {

// Parts, states and properties of the style classes, as the platform's style tables number them.
constexpr int kNativeRebarBackgroundPart = 0;
constexpr int kNativeRebarGripperPart = 1;
constexpr int kNativeRebarGripperVertPart = 2;
constexpr int kNativeRebarBandPart = 3;

constexpr int kNativeToolbarFacePart = 0;
constexpr int kNativeToolbarButtonPart = 1;
constexpr int kNativeToolbarSplitButtonPart = 3;
constexpr int kNativeToolbarSplitDropDownPart = 4;
constexpr int kNativeToolbarSeparatorPart = 5;
constexpr int kNativeToolbarSeparatorVertPart = 6;

constexpr int kNativeMenuPopupBackgroundPart = 9;
constexpr int kNativeMenuPopupBordersPart = 10;
constexpr int kNativeMenuPopupCheckPart = 11;
constexpr int kNativeMenuPopupCheckBackgroundPart = 12;
constexpr int kNativeMenuPopupGutterPart = 13;
constexpr int kNativeMenuPopupItemPart = 14;
constexpr int kNativeMenuPopupSeparatorPart = 15;

constexpr int kNativeComboDropDownPart = 1;
constexpr int kNativeSpinUpPart = 1;
constexpr int kNativeSpinDownPart = 2;

constexpr int kNativeWindowSmallCaptionPart = 2;
constexpr int kNativeWindowSmallFrameLeftPart = 10;
constexpr int kNativeWindowSmallFrameRightPart = 11;
constexpr int kNativeWindowSmallFrameBottomPart = 12;
constexpr int kNativeWindowMdiMinimizePart = 16;
constexpr int kNativeWindowMdiClosePart = 20;
constexpr int kNativeWindowMdiRestorePart = 22;

// Colour properties read through GetThemeColor in RefreshMetrics and DrawControlEditFrame, for the
// band, the toolbar text and the combo box border.
constexpr int kNativeBorderColorProperty = 3801;
constexpr int kNativeTextColorProperty = 3803;
constexpr int kNativeEdgeLightColorProperty = 3805;
constexpr int kNativeEdgeShadowColorProperty = 3806;
// The popup menu's border size: only styles with the newer popup-menu parts answer it.
constexpr int kNativeBorderSizeProperty = 2403;
// A style-wide boolean asked through GetThemeSysBool when the system setting reports non-flat
// menus.
constexpr int kNativeFlatMenusSysBool = 1001;

// A split button's drop-down part on a bar, the same width as the Default theme's.
constexpr int kNativeSplitDropDown = 12;
// A floating bar's frame parts are this thick.
constexpr int kNativeFloatingFrame = 3;
// A floating caption is never lower than this, whatever the font.
constexpr int kNativeMinCaption = 15;

// Returns an empty rectangle for a null window or one without a handle, so the fills and theme
// parts drawn over it cover no area.
CRect NativeClientRectOf(CWnd* wnd)
{
    CRect rect(0, 0, 0, 0);
    if (wnd && wnd->GetSafeHwnd())
        wnd->GetClientRect(&rect);
    return rect;
}

// Only left- and right-docked bars count as vertical; top, bottom, floating and popup positions do
// not.
BOOL NativeIsVertical(int position)
{
    return position == xtpBarLeft || position == xtpBarRight;
}

// Null when there is no main window; the style classes are then opened with a null window.
HWND NativeMainWindow()
{
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

}    // namespace

// Creates a theme only for xtpThemeNativeXP and returns null for any other value, so the caller
// can try other families; the caller owns the result.
CXTPPaintManager* CreateNativeFamilyTheme(int theme)
{
    return theme == xtpThemeNativeXP ? new CXTPNativeXPTheme() : nullptr;
}

// The wrappers are created empty and hold no open class until RefreshMetrics, so each IsThemeInUse
// check before then depends on the wrapper alone.
CXTPNativeXPTheme::CXTPNativeXPTheme()
{
    m_iconOptions.bUseFadedIcons = TRUE;
    m_iconOptions.bIconsWithShadow = FALSE;
    m_nMenuTextColor = COLOR_MENUTEXT;
    m_bFlatMenus = TRUE;
    m_bUseStatusBarTheme = TRUE;
    m_bUseButtonTheme = TRUE;
    m_bFlatPopupHighlight = TRUE;
    m_bBoldCheckMark = TRUE;
    // Every wrapper exists from here on, which lets RefreshMetrics and the drawing methods
    // dereference them without null checks.
    m_themeRebar = std::make_unique<CXTPWinThemeWrapper>();
    m_themeToolbar = std::make_unique<CXTPWinThemeWrapper>();
    m_themeComboBox = std::make_unique<CXTPWinThemeWrapper>();
    m_themeWindow = std::make_unique<CXTPWinThemeWrapper>();
    m_themeSpin = std::make_unique<CXTPWinThemeWrapper>();
    m_themeMenu = std::make_unique<CXTPWinThemeWrapper>();
}

CXTPNativeXPTheme::~CXTPNativeXPTheme()
{
    // The wrappers close their themes before the base's members go.
    m_themeMenu.reset();
    m_themeSpin.reset();
    m_themeWindow.reset();
    m_themeComboBox.reset();
    m_themeToolbar.reset();
    m_themeRebar.reset();
}

// A null wrapper counts as not themed; otherwise the wrapper's own IsAppThemed answer decides.
BOOL CXTPNativeXPTheme::IsThemeInUse(CXTPWinThemeWrapper* wrapper)
{
    return wrapper && wrapper->IsAppThemed();
}

// A bar is drawn themed only when both the rebar and toolbar classes are in use, because bar
// frames mix band and toolbar parts.
BOOL CXTPNativeXPTheme::IsToolBarThemed() const
{
    return IsThemeInUse(m_themeRebar.get()) && IsThemeInUse(m_themeToolbar.get());
}

void CXTPNativeXPTheme::RefreshMetrics()
{
    // The Default theme's metrics are refreshed first, so the colours set below are laid over the
    // Default theme's.
    CXTPDefaultTheme::RefreshMetrics();

    const HWND main = NativeMainWindow();
    m_themeRebar->OpenThemeData(main, L"REBAR");
    m_themeToolbar->OpenThemeData(main, L"TOOLBAR");
    m_themeComboBox->OpenThemeData(main, L"COMBOBOX");
    m_themeWindow->OpenThemeData(main, L"WINDOW");
    m_themeSpin->OpenThemeData(main, L"SPIN");
    m_themeMenu->OpenThemeData(main, L"MENU");
    // Older styles open "MENU" for the menu bar alone; their popups have no parts to draw with.
    int borderSize = 0;
    // A failed border-size query closes the menu class, which leaves m_themeMenu without a handle;
    // the check further down relies on that.
    if (FAILED(m_themeMenu->GetThemeInt(kNativeMenuPopupBackgroundPart, 0, kNativeBorderSizeProperty, &borderSize)))
        m_themeMenu->CloseThemeData();

    BOOL flatMenus = FALSE;
    // If the system-parameter call fails, menus count as not flat.
    if (!::SystemParametersInfoW(SPI_GETFLATMENU, 0, &flatMenus, 0))
        flatMenus = FALSE;
    m_bFlatMenus = flatMenus;

    COLORREF color = 0;
    // The band's edge colours fall back to the system button shadow and highlight when the rebar
    // style lacks them; DrawCommandBarFrame uses them for raised edges.
    m_clrEdgeShadowColor =
        SUCCEEDED(m_themeRebar->GetThemeColor(kNativeRebarBandPart, 0, kNativeEdgeShadowColorProperty, &color))
            ? color
            : GetColor(COLOR_BTNSHADOW);
    m_clrEdgeHighLightColor =
        SUCCEEDED(m_themeRebar->GetThemeColor(kNativeRebarBandPart, 0, kNativeEdgeLightColorProperty, &color))
            ? color
            : GetColor(COLOR_BTNHIGHLIGHT);

    // The toolbar's text colour replaces the standard button text, so the fallbacks below already
    // use the style's colour when this succeeded.
    if (SUCCEEDED(m_themeToolbar->GetThemeColor(kNativeToolbarFacePart, 0, kNativeTextColorProperty, &color)))
        m_arrColor[COLOR_BTNTEXT].SetStandardValue(color);
    // Toolbar button states 2 and 3 give the hot and pressed text colours.
    m_clrSelectedText = SUCCEEDED(m_themeToolbar->GetThemeColor(kNativeToolbarButtonPart, 2, kNativeTextColorProperty, &color))
                            ? color
                            : GetColor(COLOR_BTNTEXT);
    m_clrPressedText = SUCCEEDED(m_themeToolbar->GetThemeColor(kNativeToolbarButtonPart, 3, kNativeTextColorProperty, &color))
                           ? color
                           : GetColor(COLOR_BTNTEXT);

    if (!m_bFlatMenus) {
        // The boolean is the style's, not a class's: any wrapper may ask it. One without an open
        // class still asks, and the library answers for the system as it stands.
        CXTPWinThemeWrapper* style = m_themeMenu->GetThemeHandle() ? m_themeMenu.get() : m_themeToolbar.get();
        m_bFlatMenus = style->GetThemeSysBool(kNativeFlatMenusSysBool);
        // Still non-flat: the menu highlight takes the system highlight colour.
        if (!m_bFlatMenus)
            m_arrColor[COLOR_MENUHILIGHT].SetStandardValue(GetColor(COLOR_HIGHLIGHT));
    }
}

// ---- text colours --------------------------------------------------------------------------------

COLORREF CXTPNativeXPTheme::GetRectangleTextColor(BOOL selected, BOOL pressed, BOOL enabled, BOOL checked,
                                                  BOOL popuped, int barType, int barPosition)
{
    // Popup menus use the menu text colour when menus are themed, and docked or floating bars use
    // the toolbar's hot and pressed colours for enabled selected controls; all other cases keep
    // the Default theme's colours.
    if (barType == xtpBarTypePopup && barPosition == xtpBarPopup && IsMenuThemed())
        return GetColor(enabled ? m_nMenuTextColor : COLOR_GRAYTEXT);
    if (IsToolBarThemed() && barType != xtpBarTypePopup && barPosition != xtpBarPopup) {
        if (enabled && selected)
            return pressed ? m_clrPressedText : m_clrSelectedText;
        return GetColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    }
    return CXTPDefaultTheme::GetRectangleTextColor(selected, pressed, enabled, checked, popuped, barType,
                                                   barPosition);
}

// True only for a popup control on a menu bar that is not itself shown as a popup, when the bar
// has a flat face and toolbars are themed; a null control gives false.
BOOL CXTPNativeXPTheme::IsFlatMenuBarTitle(CXTPControl* control)
{
    CXTPCommandBar* bar = control ? control->GetParent() : nullptr;
    return bar && control->GetType() == xtpControlPopup && bar->GetType() == xtpBarTypeMenuBar &&
           bar->GetPosition() != xtpBarPopup && IsFlatBarFace(bar) && IsToolBarThemed();
}

// A flat menu-bar title that is hot, open or pressed gets highlight text to match the highlight
// fill that DrawControlEntry paints.
COLORREF CXTPNativeXPTheme::GetControlTextColor(CXTPControl* control)
{
    if (IsFlatMenuBarTitle(control) &&
        (control->GetSelectionState() || control->IsPopupOpen() || control->GetPressed()))
        return GetColor(COLOR_HIGHLIGHTTEXT);
    return CXTPDefaultTheme::GetControlTextColor(control);
}

// ---- control faces -------------------------------------------------------------------------------

void CXTPNativeXPTheme::DrawControlEntry(CDC* dc, CXTPControl* control)
{
    // Flat menu-bar titles draw no button face, only a highlight fill when hot, open or pressed,
    // so the band background shows otherwise.
    if (!IsFlatMenuBarTitle(control)) {
        CXTPDefaultTheme::DrawControlEntry(dc, control);
        return;
    }
    if (control->GetSelectionState() || control->IsPopupOpen() || control->GetPressed())
        dc->FillSolidRect(control->GetRect(), GetColor(COLOR_HIGHLIGHT));
}

void CXTPNativeXPTheme::DrawRectangle(CDC* dc, CRect rect, BOOL selected, BOOL pressed, BOOL enabled, BOOL checked,
                                      BOOL popuped, int barType, int barPosition)
{
    // Without toolbar theming every rectangle is the Default theme's, including popup menu items.
    if (!IsToolBarThemed()) {
        CXTPDefaultTheme::DrawRectangle(dc, rect, selected, pressed, enabled, checked, popuped, barType,
                                        barPosition);
        return;
    }
    const HDC hdc = dc->GetSafeHdc();
    // An unchecked popup item draws nothing unless hot or pressed; it then uses the themed menu
    // item's hot state, or a highlight fill with a frame.
    if (barType == xtpBarTypePopup && !checked) {
        if (!selected && !pressed)
            return;
        if (IsMenuThemed())
            m_themeMenu->DrawThemeBackground(hdc, kNativeMenuPopupItemPart, 2, &rect, nullptr);
        else
            FillRectAndFrame(dc, rect, COLOR_HIGHLIGHT, COLOR_MENUHILIGHT);
        return;
    }
    // A checked item on a popup menu draws the check-background part, state 2 when enabled and 1
    // when disabled, instead of a toolbar button.
    if (barType == xtpBarTypePopup && barPosition == xtpBarPopup && m_bFlatPopupHighlight && IsMenuThemed()) {
        m_themeMenu->DrawThemeBackground(hdc, kNativeMenuPopupCheckBackgroundPart, enabled ? 2 : 1, &rect, nullptr);
        return;
    }

    // State mapping example: enabled, not popuped, checked TRUE, not pressed and selected gives 6,
    // and unselected gives 5. A checked item that is also pressed goes through the held branch. A
    // pressed value of 2 or 3 counts as held even without selection.
    int state = 1;
    if (!enabled) {
        state = checked ? 3 : 4;
    } else if (popuped) {
        state = 3;
    } else if (checked != TRUE || pressed) {
        // A mixed check (2) shows as unchecked.
        const BOOL held = (selected && pressed) || pressed == 2 || pressed == 3;
        state = held ? 3 : selected ? 2 : 1;
    } else {
        state = selected ? 6 : 5;
    }
    m_themeToolbar->DrawThemeBackground(hdc, kNativeToolbarButtonPart, state, &rect, nullptr);
}

void CXTPNativeXPTheme::DrawSplitButtonFrame(CDC* dc, CXTPControl* control, CRect rect)
{
    if (!IsToolBarThemed()) {
        CXTPDefaultTheme::DrawSplitButtonFrame(dc, control, rect);
        return;
    }
    // Precedence is disabled 4, pressed while selected 3, checked 5, open or hot 2, else 1.
    const BOOL selected = control->GetSelectionState() != 0;
    const BOOL popuped = control->IsPopupOpen();
    const int enabledValue = control->GetEnabled();
    const int state = !enabledValue                           ? 4
                      : (control->GetPressed() && selected)   ? 3
                      : control->GetChecked()                 ? 5
                      : (popuped || selected)                 ? 2
                                                              : 1;
    CRect command = rect;
    CRect dropDown = rect;
    // With the caption below the icon, the drop-down part is GetSplitDropDownWidth pixels at the
    // left edge when the text orientation is 1, else at the bottom. Otherwise it is the rightmost
    // 12 pixels: a rectangle 0..40 gives command 0..28 and drop-down 28..40.
    if (control->GetEffectiveStyle() == xtpButtonIconAndCaptionBelow) {
        const int width = GetSplitDropDownWidth();
        if (GetControlTextOrientation(control) == 1) {
            command.left += width;
            dropDown.right = command.left;
        } else {
            command.bottom -= width;
            dropDown.top = command.bottom;
        }
    } else {
        command.right -= kNativeSplitDropDown;
        dropDown.left = command.right;
    }
    const HDC hdc = dc->GetSafeHdc();
    m_themeToolbar->DrawThemeBackground(hdc, kNativeToolbarSplitButtonPart, state, &command, nullptr);
    // Enabled value 4 keeps the command working while the drop-down is disabled.
    const int dropState = enabledValue == 4 ? 4 : popuped ? 3 : state;
    m_themeToolbar->DrawThemeBackground(hdc, kNativeToolbarSplitDropDownPart, dropState, &dropDown, nullptr);
}

// ---- bars ----------------------------------------------------------------------------------------

void CXTPNativeXPTheme::FillBandBackground(CDC* dc, CWnd* wnd, CWnd* reference)
{
    // The themed band is drawn over the reference window's rectangle mapped into wnd's client
    // coordinates, clipped to wnd's client area, so wnd's background lines up with the
    // reference's.
    const CRect client = NativeClientRectOf(wnd);
    if (!IsToolBarThemed()) {
        dc->FillSolidRect(&client, GetColor(COLOR_BTNFACE));
        return;
    }
    // The themed band is the style's alone; without a reference window there is none to continue.
    if (!reference || !reference->GetSafeHwnd())
        return;
    CRect band;
    reference->GetWindowRect(&band);
    wnd->ScreenToClient(&band);
    m_themeRebar->DrawThemeBackground(dc->GetSafeHdc(), kNativeRebarBackgroundPart, 0, &band, &client);
}

void CXTPNativeXPTheme::DrawCommandBarFrame(CDC* dc, CXTPCommandBar* bar)
{
    const int position = bar->GetPosition();
    const BOOL floatingDialog = position == xtpBarFloating && bar->IsDialogBar();
    // Floating dialog bars and positions beyond popup keep the Default theme's frame even when
    // themed.
    if (!IsToolBarThemed() || floatingDialog || position > xtpBarPopup) {
        CXTPDefaultTheme::DrawCommandBarFrame(dc, bar);
        return;
    }
    CRect client = NativeClientRectOf(bar);
    const HDC hdc = dc->GetSafeHdc();

    if (position == xtpBarPopup) {
        // A failed border draw falls through to the flat or classic frame, so the popup is never
        // left unframed.
        if (IsMenuThemed() &&
            SUCCEEDED(m_themeMenu->DrawThemeBackground(hdc, kNativeMenuPopupBordersPart, 0, &client, nullptr))) {
            CRect inside = client;
            // The 3-pixel inset matches the popup border that AdjustPopupExclusionRect and the
            // gutter rectangle assume.
            inside.DeflateRect(3, 3);
            m_themeMenu->DrawThemeBackground(hdc, kNativeMenuPopupBackgroundPart, 0, &inside, nullptr);
        } else if (m_bFlatMenus) {
            FillRectAndFrame(dc, client, COLOR_BTNSHADOW, COLOR_MENU);
        } else {
            dc->FillSolidRect(&client, GetColor(COLOR_MENU));
            Draw3dFrame(dc, client, COLOR_BTNFACE, COLOR_3DDKSHADOW);
            client.DeflateRect(1, 1);
            DrawRaised(dc, client);
        }
        return;
    }

    if (position != xtpBarFloating) {
        // Top-docked bars continue their parent's rebar background; bars docked elsewhere start
        // from a plain face before the band part is drawn.
        if (position == xtpBarTop)
            FillBandBackground(dc, bar, bar->GetParent());
        else
            dc->FillSolidRect(&client, GetColor(COLOR_BTNFACE));
        m_themeRebar->DrawThemeBackground(hdc, kNativeRebarBandPart, 0, &client, nullptr);
        if (!IsFlatBarFace(bar))
            dc->Draw3dRect(&client, m_clrEdgeHighLightColor, m_clrEdgeShadowColor);
        return;
    }

    if (bar->GetType() == xtpBarTypePopup) {
        dc->FillSolidRect(&client, GetColor(COLOR_MENU));
    } else {
        dc->FillSolidRect(&client, GetColor(COLOR_BTNFACE));
        m_themeToolbar->DrawThemeBackground(hdc, kNativeToolbarFacePart, 0, &client, nullptr);
    }
    // The floating frame parts are 3 pixels thick: a 100x50 client gets left 0..3, right 97..100,
    // and bottom rows 47..50.
    const int w = client.Width();
    const int h = client.Height();
    const CRect left(0, 0, kNativeFloatingFrame, h);
    const CRect right(w - kNativeFloatingFrame, 0, w, h);
    const CRect bottom(0, h - kNativeFloatingFrame, w, h);
    m_themeWindow->DrawThemeBackground(hdc, kNativeWindowSmallFrameLeftPart, 1, &left, nullptr);
    m_themeWindow->DrawThemeBackground(hdc, kNativeWindowSmallFrameRightPart, 1, &right, nullptr);
    m_themeWindow->DrawThemeBackground(hdc, kNativeWindowSmallFrameBottomPart, 1, &bottom, nullptr);
}

void CXTPNativeXPTheme::FillDockBarBackground(CDC* dc, CXTPDockBar* dockBar)
{
    if (!IsToolBarThemed() || !dockBar) {
        CXTPDefaultTheme::FillDockBarBackground(dc, dockBar);
        return;
    }
    // A top dock bar is its own reference, so the band fills exactly its own window rectangle.
    if (dockBar->GetPosition() == xtpBarTop) {
        FillBandBackground(dc, dockBar, dockBar);
        return;
    }
    const CRect client = NativeClientRectOf(dockBar);
    dc->FillSolidRect(&client, GetColor(COLOR_BTNFACE));
}

// Without a themed menu the gutter is not drawn at all.
void CXTPNativeXPTheme::FillIconColumn(CDC* dc, int left, int top, int width, int height, BOOL)
{
    if (!IsMenuThemed())
        return;
    const CRect rect(left, top, left + width, top + height);
    m_themeMenu->DrawThemeBackground(dc->GetSafeHdc(), kNativeMenuPopupGutterPart, 0, &rect, nullptr);
}

int CXTPNativeXPTheme::GetIconColumnWidth(CXTPCommandBar* bar)
{
    const int width = CXTPDefaultTheme::GetIconColumnWidth(bar);
    // Three pixels are added only when menus are themed, to leave room for the themed popup
    // border.
    return IsMenuThemed() ? width + 3 : width;
}

// ---- grippers and separators ---------------------------------------------------------------------

CSize CXTPNativeXPTheme::DrawDialogBarGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw)
{
    if (!IsToolBarThemed())
        return CXTPDefaultTheme::DrawDialogBarGripper(dc, bar, draw);
    // The gripper height follows the text height from 18 pixels on, plus 4 (20 gives 24); below
    // that it stays 22. The 8-pixel width is returned even when nothing is drawn, so layout can
    // reserve it.
    const int height = m_nTextHeight >= 18 ? m_nTextHeight + 4 : 22;
    if (dc && draw) {
        const CRect gripper(2, 3, 8, height);
        m_themeRebar->DrawThemeBackground(dc->GetSafeHdc(), kNativeRebarGripperPart, 1, &gripper, nullptr);
    }
    return CSize(8, height);
}

CSize CXTPNativeXPTheme::DrawCommandBarGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw)
{
    if (!IsToolBarThemed() || !bar)
        return CXTPDefaultTheme::DrawCommandBarGripper(dc, bar, draw);
    const int position = bar->GetPosition();
    if (bar->IsDialogBar())
        return DrawDialogBarGripper(dc, bar, draw);
    const CRect client = NativeClientRectOf(bar);
    // Drawing needs a context with a handle and the draw flag; the sizes below are returned either
    // way, since layout calls this without drawing.
    const BOOL drawing = dc && draw && dc->GetSafeHdc();

    if (position == xtpBarPopup) {
        if (!IsMenuThemed())
            return CXTPDefaultTheme::DrawCommandBarGripper(dc, bar, draw);
        if (drawing) {
            const CRect gutter(3, 3, 3 + GetIconColumnWidth(bar), client.bottom - 3);
            m_themeMenu->DrawThemeBackground(dc->GetSafeHdc(), kNativeMenuPopupGutterPart, 0, &gutter, nullptr);
        }
        // A themed popup's gripper takes no space; its icon gutter is painted inside the 3-pixel
        // border instead.
        return CSize(0, 0);
    }
    if (position == xtpBarTop || position == xtpBarBottom) {
        if (drawing) {
            const CRect gripper(client.left + 2, client.top, client.left + 8, client.bottom);
            m_themeRebar->DrawThemeBackground(dc->GetSafeHdc(), kNativeRebarGripperPart, 1, &gripper, nullptr);
        }
        // Horizontal bars reserve 8 pixels of width for the gripper, and vertical bars reserve 8
        // of height.
        return CSize(8, 0);
    }
    if (NativeIsVertical(position)) {
        if (drawing) {
            const CRect gripper(client.left, client.top + 2, client.right, client.top + 8);
            m_themeRebar->DrawThemeBackground(dc->GetSafeHdc(), kNativeRebarGripperVertPart, 1, &gripper, nullptr);
        }
        return CSize(0, 8);
    }
    // Only floating bars continue, and only with a real context, because the caption height is
    // measured with the font on that context.
    if (position != xtpBarFloating || !dc || !dc->GetSafeHdc())
        return CXTPDefaultTheme::DrawCommandBarGripper(dc, bar, draw);

    CXTPFontDC font(dc, &m_fontRegular);
    // The caption is the height of a space in the regular font, but at least 15 pixels: a 13-pixel
    // font still gives 15.
    const int caption = std::max(static_cast<int>(dc->GetTextExtent(L" ", 1).cy), kNativeMinCaption);
    if (draw) {
        const CRect band(0, 0, client.right, caption + 3);
        m_themeWindow->DrawThemeBackground(dc->GetSafeHdc(), kNativeWindowSmallCaptionPart, 1, &band, nullptr);
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(m_clrFloatingCaptionText.GetEffective());
        // The title stops short of two caption-button widths: a client right edge of 200 with a
        // caption of 15 ends the title at 200 - 36 + 3 = 167.
        CRect title(5, 3, client.right - 2 * (caption + 3) + 3, caption + 3);
        dc->DrawText(bar->GetTitle(), &title, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    }
    return CSize(client.Width(), caption);
}

CSize CXTPNativeXPTheme::DrawCommandBarSeparator(CDC* dc, CXTPCommandBar* bar, CXTPControl* control, BOOL draw)
{
    // The themed separators take no space of their own (0x0 is returned); they are drawn in the
    // gap the layout left beside or above the control.
    if (!IsToolBarThemed() || !dc || !draw || !control || !bar)
        return CXTPDefaultTheme::DrawCommandBarSeparator(dc, bar, control, draw);

    const CRect c = control->GetRect();
    const CRect row = control->GetLayoutRect();
    const BOOL wrap = control->GetWrap();
    const HDC hdc = dc->GetSafeHdc();
    if (bar->GetType() == xtpBarTypePopup) {
        if (bar->GetPosition() != xtpBarPopup || !IsMenuThemed() || wrap)
            return CXTPDefaultTheme::DrawCommandBarSeparator(dc, bar, control, draw);
        // The popup separator runs from the gutter's right edge across the item, in the 6 rows
        // ending 2 above the control.
        const CRect line(GetIconColumnWidth(bar) + c.left, c.top - 8, c.right, c.top - 2);
        m_themeMenu->DrawThemeBackground(hdc, kNativeMenuPopupSeparatorPart, 0, &line, nullptr);
        return CSize(0, 0);
    }
    if (!NativeIsVertical(bar->GetPosition())) {
        // On horizontal bars, a wrapped control gets a line in the 5 rows above its row; otherwise
        // a line fills the 6 columns left of the control across the row. Vertical bars mirror
        // this.
        if (wrap) {
            const CRect line(row.left + 4, row.top - 5, row.right, row.top);
            m_themeToolbar->DrawThemeBackground(hdc, kNativeToolbarSeparatorVertPart, 0, &line, nullptr);
        } else {
            const CRect line(c.left - 6, row.top, c.left, row.bottom);
            m_themeToolbar->DrawThemeBackground(hdc, kNativeToolbarSeparatorPart, 0, &line, nullptr);
        }
    } else if (wrap) {
        const CRect line(row.right, row.top + 4, row.right + 5, row.bottom);
        m_themeToolbar->DrawThemeBackground(hdc, kNativeToolbarSeparatorPart, 0, &line, nullptr);
    } else {
        const CRect line(row.left, c.top - 6, row.right, c.top);
        m_themeToolbar->DrawThemeBackground(hdc, kNativeToolbarSeparatorVertPart, 0, &line, nullptr);
    }
    return CSize(0, 0);
}

void CXTPNativeXPTheme::AdjustPopupExclusionRect(CRect& rect, CXTPControl* control, BOOL vertical)
{
    if (!IsToolBarThemed()) {
        CXTPDefaultTheme::AdjustPopupExclusionRect(rect, control, vertical);
        return;
    }
    // Only controls on popup bars are adjusted; others keep the exclusion rectangle as given.
    CXTPCommandBar* bar = control ? control->GetParent() : nullptr;
    if (bar && bar->GetType() == xtpBarTypePopup) {
        // The style's popup border is 3 pixels: a submenu overlaps its item's row by that much.
        rect.DeflateRect(3, 0);
        rect.InflateRect(0, 3);
    }
}

// ---- glyphs and controls -------------------------------------------------------------------------

void CXTPNativeXPTheme::DrawCheckMark(CDC* dc, CRect rect, BOOL enabled, COLORREF color)
{
    // The same check part serves both marks: the check uses states 1 and 2, and DrawRadioMark uses
    // 3 and 4, each enabled first.
    if (!IsMenuThemed()) {
        CXTPDefaultTheme::DrawCheckMark(dc, rect, enabled, color);
        return;
    }
    m_themeMenu->DrawThemeBackground(dc->GetSafeHdc(), kNativeMenuPopupCheckPart, enabled ? 1 : 2, &rect, nullptr);
}

void CXTPNativeXPTheme::DrawRadioMark(CDC* dc, CRect rect, BOOL enabled, COLORREF color)
{
    if (!IsMenuThemed()) {
        CXTPDefaultTheme::DrawRadioMark(dc, rect, enabled, color);
        return;
    }
    m_themeMenu->DrawThemeBackground(dc->GetSafeHdc(), kNativeMenuPopupCheckPart, enabled ? 3 : 4, &rect, nullptr);
}

CSize CXTPNativeXPTheme::DrawSpecialControl(CDC* dc, int kind, CXTPControl* control, CXTPCommandBar* bar,
                                            BOOL draw, LPVOID parameter)
{
    // On a themed caption the close and customise buttons keep the caption behind them: no face.
    if ((kind == 2 || kind == 3) && IsThemeInUse(m_themeToolbar.get()))
        return CXTPPaintManager::DrawSpecialControl(dc, kind, control, bar, draw, parameter);
    return CXTPDefaultTheme::DrawSpecialControl(dc, kind, control, bar, draw, parameter);
}

void CXTPNativeXPTheme::DrawControlMDIButton(CDC* dc, CXTPControl* control)
{
    if (!IsThemeInUse(m_themeWindow.get())) {
        CXTPDefaultTheme::DrawControlMDIButton(dc, control);
        return;
    }
    const int id = control->GetID();
    // Any id other than restore or minimize draws the close part.
    const int part = id == XTP_ID_MENUBAR_RESTORE    ? kNativeWindowMdiRestorePart
                     : id == XTP_ID_MENUBAR_MINIMIZE ? kNativeWindowMdiMinimizePart
                                                     : kNativeWindowMdiClosePart;
    const int state = !control->GetEnabled()        ? 4
                      : control->GetPressed()        ? 3
                      : control->GetSelectionState() ? 2
                                                     : 1;
    const CRect rect = control->GetRect();
    // A failed themed draw falls back to the classic button, so the control never stays blank.
    if (FAILED(m_themeWindow->DrawThemeBackground(dc->GetSafeHdc(), part, state, &rect, nullptr)))
        CXTPDefaultTheme::DrawControlMDIButton(dc, control);
}

void CXTPNativeXPTheme::DrawControlEditFrame(CDC* dc, CRect rect, BOOL enabled, BOOL selected)
{
    if (!IsThemeInUse(m_themeComboBox.get())) {
        CXTPDefaultTheme::DrawControlEditFrame(dc, rect, enabled, selected);
        return;
    }
    // The frame is one colour from the combo box's border property (state 4 when disabled), or the
    // button shadow; the selected flag does not change it.
    COLORREF border = 0;
    if (FAILED(m_themeComboBox->GetThemeColor(kNativeComboDropDownPart, enabled ? 1 : 4, kNativeBorderColorProperty, &border)))
        border = GetColor(COLOR_BTNSHADOW);
    dc->Draw3dRect(&rect, border, border);
}

void CXTPNativeXPTheme::DrawComboButton(CDC* dc, CRect rect, BOOL enabled, BOOL selected, BOOL dropped)
{
    if (!IsThemeInUse(m_themeComboBox.get())) {
        CXTPDefaultTheme::DrawComboButton(dc, rect, enabled, selected, dropped);
        return;
    }
    const int state = !enabled ? 4 : dropped ? 3 : selected ? 2 : 1;
    // The themed button is drawn 2 pixels wider at the left and 1 pixel inside the other three
    // edges.
    const CRect button(rect.left - 2, rect.top + 1, rect.right - 1, rect.bottom - 1);
    m_themeComboBox->DrawThemeBackground(dc->GetSafeHdc(), kNativeComboDropDownPart, state, &button, nullptr);
}

void CXTPNativeXPTheme::DrawEditSpinButtons(CDC* dc, CXTPControlEdit* edit)
{
    // A style with toolbars but without the spin class still needs buttons to click: the
    // classic ones then.
    if (!IsToolBarThemed() || !IsThemeInUse(m_themeSpin.get())) {
        CXTPDefaultTheme::DrawEditSpinButtons(dc, edit);
        return;
    }
    const CRect spin = edit->GetSpinButtonsRect();
    // An odd height gives the extra row to the down half: a height of 15 gives an up half of 7
    // rows and a down half of 8.
    const int middle = spin.top + spin.Height() / 2;
    const CRect up(spin.left, spin.top, spin.right, middle);
    const CRect down(spin.left, middle, spin.right, spin.bottom);
    const int selected = edit->GetSelectionState();
    // Pressed (4 up, 5 down) shows while the control is selected; hot, the half the selection names.
    const int pressed = selected != xtpNotSelected ? edit->GetPressed() : 0;
    const BOOL enabled = edit->GetEnabled();
    // Example: enabled, with both selection and pressed naming the up half, draws up as 3 and down
    // as 1.
    auto stateOf = [&](int half) { return !enabled ? 4 : pressed == half ? 3 : selected == half ? 2 : 1; };
    const HDC hdc = dc->GetSafeHdc();
    m_themeSpin->DrawThemeBackground(hdc, kNativeSpinUpPart, stateOf(xtpEditSpinUp), &up, nullptr);
    m_themeSpin->DrawThemeBackground(hdc, kNativeSpinDownPart, stateOf(xtpEditSpinDown), &down, nullptr);
}
