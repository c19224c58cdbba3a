// Frame drawing. The caption is drawn into a buffer first (it is repainted on every activation
// change and would flicker otherwise); borders go straight to the window context, one-pixel
// columns and rows as solid fills.

#include "toolkit/themes/XTPFramePaintManager.h"

#include "framework/window/Document.h"
#include "framework/window/FrameWnd.h"
#include "framework/window/Wnd.h"
#include "toolkit/commandbars/XTPFrameSkinHook.h"
#include "toolkit/foundation/XTPAuxData.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/markup/XTPMarkupContext.h"
#include "toolkit/themes/XTPResourceTheme.h"

#include <algorithm>

namespace {

// Marks a colour that the resource style does not supply. RefreshMetrics passes it as the default
// to GetColor, so a missing key leaves it stored, and the colour getters then ask XTPIsSkinColor
// whether to use the stored value or a system colour.
constexpr COLORREF kFrameNoColor = static_cast<COLORREF>(-1);
// The caption is never lower than this, whatever the system says.
constexpr int kFrameMinCaptionHeight = 17;
// The caption icon's left edge, and the text's start without an icon.
constexpr int kFrameIconLeft = 7;
// The frame's document title is appended when the frame style has this bit (FWS_ADDTOTITLE).
constexpr DWORD kFrameAddToTitle = 0x4000;
// Set beside LAYOUT_RTL so that the icon bitmap is not mirrored in a right-to-left context.
// DrawCaptionContent adds it only around DrawIconEx and then restores the old layout.
constexpr DWORD kFrameLayoutBitmapPreserved = 0x8;    // LAYOUT_BITMAPORIENTATIONPRESERVED
// With SMTO_ABORTIFHUNG, a window that does not answer WM_QUERYDRAGICON holds up caption painting
// for at most this long, and the icon search goes on to the stock icon.
constexpr UINT kFrameQueryIconTimeout = 100;          // ms, WM_QUERYDRAGICON of a busy window
// The top images stretch between these sizing margins (left, top, right, bottom).
const CRect kFrameTopMargins(0, 5, 0, 3);

// Caption background for CXTPRibbonSystemFrameTheme: a vertical gradient of system caption
// colours, a bottom line and a rounded outer border. It is rendered over the whole caption
// rectangle.
const wchar_t kSystemCaptionActive[] =
    L"<Grid><Border BorderThickness='0,0,0,1'> <Border.Background><LinearGradientBrush StartPoint='0,0' "
    L"EndPoint='0,1'>    <GradientStop Offset='0' Color='{x:Static SystemColors.GradientActiveCaptionColor}'/>    "
    L"<GradientStop Offset='0.2' Color='{x:Static SystemColors.ActiveCaptionColor}'/>    <GradientStop "
    L"Offset='1.5' Color='{x:Static SystemColors.GradientActiveCaptionColor}'/></LinearGradientBrush>"
    L"</Border.Background></Border><Border BorderThickness='1' CornerRadius='5, 5, 0, 0' BorderBrush='{x:Static "
    L"SystemColors.ActiveCaptionBrush}' /></Grid>";
// The same caption markup built from the inactive system colours; DrawFrame picks it when the hook
// reports the window as not active.
const wchar_t kSystemCaptionInactive[] =
    L"<Grid><Border BorderThickness='0,0,0,1'> <Border.Background><LinearGradientBrush StartPoint='0,0' "
    L"EndPoint='0,1'>    <GradientStop Offset='0' Color='{x:Static SystemColors.GradientInactiveCaptionColor}'/>    "
    L"<GradientStop Offset='0.2' Color='{x:Static SystemColors.InactiveCaptionColor}'/>    <GradientStop "
    L"Offset='1.5' Color='{x:Static SystemColors.GradientInactiveCaptionColor}'/></LinearGradientBrush>"
    L"</Border.Background></Border><Border BorderThickness='1' CornerRadius='5, 5, 0, 0' BorderBrush='{x:Static "
    L"SystemColors.InactiveCaptionBrush}' /></Grid>";
// Button face used when a caption button is both hot and pressed; it is darker than the hot face
// because its gradient runs toward black.
const wchar_t kSystemButtonPressedHot[] =
    L"<Grid><Border Margin='1' BorderThickness='1' CornerRadius ='2' BorderBrush='{x:Static "
    L"SystemColors.ActiveCaptionTextBrush}'> <Border.Background><LinearGradientBrush StartPoint='0,0' "
    L"EndPoint='1,1'>    <GradientStop Offset='-0.5' Color='{x:Static SystemColors.ActiveCaptionColor}'/>    "
    L"<GradientStop Offset='2.0' Color='Black'/></LinearGradientBrush></Border.Background></Border></Grid>";
// Button face used when a caption button is only hot or only pressed.
const wchar_t kSystemButtonHot[] =
    L"<Grid><Border Margin='1' BorderThickness='1' CornerRadius ='2' BorderBrush='{x:Static "
    L"SystemColors.ActiveCaptionTextBrush}'> <Border.Background><LinearGradientBrush StartPoint='0,0' "
    L"EndPoint='1,1'>    <GradientStop Offset='-0.5' Color='{x:Static SystemColors.ControlLightLightColor}'/>    "
    L"<GradientStop Offset='0.8' Color='Transparent'/>    <GradientStop Offset='1' "
    L"Color='Transparent'/></LinearGradientBrush></Border.Background></Border></Grid>";

// Stroke attribute shared by every glyph string below. It is undefined right after them so that it
// does not reach the rest of the file.
#define XTP_CAPTION_TEXT_BRUSH L"Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'"
// Caption glyphs come in an 11 and a 9 pixel set. DrawFrameCaptionButton picks one by button id
// and by the side that GetCaptionGlyphSize returns.
const wchar_t kSystemGlyphClose11[] =
    L"<Canvas><Line X2='11' Y2='11' StrokeThickness='2' " XTP_CAPTION_TEXT_BRUSH L"/><Line X1='11' Y2='11' "
    L"StrokeThickness='2' " XTP_CAPTION_TEXT_BRUSH L"/></Canvas>";
const wchar_t kSystemGlyphClose9[] =
    L"<Canvas><Line X2='9' Y2='9' StrokeThickness='2' " XTP_CAPTION_TEXT_BRUSH L"/><Line X1='9' Y2='9' "
    L"StrokeThickness='2' " XTP_CAPTION_TEXT_BRUSH L"/></Canvas>";
const wchar_t kSystemGlyphMinimize11[] =
    L"<Canvas><Line X1 ='0' X2='8' Y1='9' Y2='9' StrokeThickness='3' " XTP_CAPTION_TEXT_BRUSH L"/></Canvas>";
const wchar_t kSystemGlyphMinimize9[] =
    L"<Canvas><Line X1 ='0' X2='7' Y1='8' Y2='8' StrokeThickness='2' " XTP_CAPTION_TEXT_BRUSH L"/></Canvas>";
const wchar_t kSystemGlyphMaximize11[] =
    L"<Canvas Margin='0, 1, 0, 0'><Line X1 ='0' X2='11'  StrokeThickness='3' " XTP_CAPTION_TEXT_BRUSH
    L"/><Rectangle Width='11' Height='10'  StrokeThickness='1' " XTP_CAPTION_TEXT_BRUSH L"/></Canvas>";
const wchar_t kSystemGlyphMaximize9[] =
    L"<Canvas Margin='0, 1, 0, 0'><Line X1 ='0' X2='9'  StrokeThickness='2' " XTP_CAPTION_TEXT_BRUSH
    L"/><Rectangle Width='9' Height='8'  StrokeThickness='1' " XTP_CAPTION_TEXT_BRUSH L"/></Canvas>";
const wchar_t kSystemGlyphRestore11[] =
    L"<Canvas Margin='0, 1, 0, 0'><Line X1 ='3' X2='9' Y1='1' Y2='1' StrokeThickness='2' " XTP_CAPTION_TEXT_BRUSH
    L"/><Line X1 ='9' X2='9' Y1='0' Y2 = '6' StrokeThickness='1' " XTP_CAPTION_TEXT_BRUSH
    L"/><Line X1 ='8' X2='9' Y1='6' Y2 = '6' StrokeThickness='1' " XTP_CAPTION_TEXT_BRUSH
    L"/><Line X1 ='0' Y1='4' X2='7' Y2='4'  StrokeThickness='2' " XTP_CAPTION_TEXT_BRUSH
    L"/><Rectangle Canvas.Top='4' Width='7' Height='6'  StrokeThickness='1' " XTP_CAPTION_TEXT_BRUSH
    L"/></Canvas>";
const wchar_t kSystemGlyphRestore9[] =
    L"<Canvas Margin='0, 1, 0, 0'><Line X1 ='2' X2='8' Y1='1' Y2='1' StrokeThickness='2' " XTP_CAPTION_TEXT_BRUSH
    L"/><Line X1 ='8' X2='8' Y1='0' Y2 = '5' StrokeThickness='1' " XTP_CAPTION_TEXT_BRUSH
    L"/><Line X1 ='7' X2='8' Y1='5' Y2 = '5' StrokeThickness='1' " XTP_CAPTION_TEXT_BRUSH
    L"/><Line X1 ='0' Y1='4' X2='7' Y2='4'  StrokeThickness='2' " XTP_CAPTION_TEXT_BRUSH
    L"/><Rectangle Canvas.Top='4' Width='7' Height='5'  StrokeThickness='1' " XTP_CAPTION_TEXT_BRUSH
    L"/></Canvas>";
#undef XTP_CAPTION_TEXT_BRUSH

// Returns the whole window size from GetWindowRect. A null hook, a null window or a missing HWND
// leaves the rect zero and gives 0 x 0. For example, (100,50)-(900,650) gives 800 x 600.
CSize FrameWindowSize(CXTPFrameSkinHook* hook)
{
    CWnd* window = hook ? hook->GetSkinnedWindow() : nullptr;
    RECT rect{};
    if (window && window->GetSafeHwnd())
        ::GetWindowRect(window->GetSafeHwnd(), &rect);
    return CSize(rect.right - rect.left, rect.bottom - rect.top);
}

// Skips empty or inverted spans, so formulas such as b - 1 or w - b + 1 can go below their start
// on thin borders without a negative width reaching FillSolidRect. For example, a flat frame with
// b = 2 asks for columns 2..1, and nothing is drawn.
void FrameFill(CDC* dc, int left, int top, int right, int bottom, COLORREF color)
{
    if (right > left && bottom > top)
        dc->FillSolidRect(left, top, right - left, bottom - top, color);
}

}    // namespace

// Returns null when no resource image set is loaded or the name is not in it. Every caller in this
// file checks for that before drawing.
CXTPResourceImage* GetSharedResourceImage(const wchar_t* name)
{
    CXTPResourceImages* images = GetResourceImages();
    return images ? images->GetImage(name) : nullptr;
}

// ---- CXTPFramePaintManager -------------------------------------------------------------------------

CXTPFramePaintManager::CXTPFramePaintManager(CXTPPaintManager* owner) : m_pPaintManager(owner)
{
    // Borders start as "not supplied" until RefreshMetrics reads the style, so the drawing code
    // falls back to system colours before the first refresh.
    std::fill(std::begin(m_clrActiveBorder), std::end(m_clrActiveBorder), kFrameNoColor);
    std::fill(std::begin(m_clrInactiveBorder), std::end(m_clrInactiveBorder), kFrameNoColor);
    // Uses the system caption height, but never less than 17. A system value of 15 gives 17.
    m_nCaptionHeight = std::max(::GetSystemMetrics(SM_CYCAPTION), kFrameMinCaptionHeight);
}

CXTPFramePaintManager::~CXTPFramePaintManager() = default;

// index selects one of the four border columns, counted from the outside in. No range check is
// done, so callers must pass 0..3.
COLORREF CXTPFramePaintManager::GetBorderColor(int index, BOOL active) const
{
    return active ? m_clrActiveBorder[index] : m_clrInactiveBorder[index];
}

// Colour that is actually painted: the skin colour when XTPIsSkinColor accepts it, otherwise a
// system caption colour chosen by index and activity.
COLORREF CXTPFramePaintManager::GetDrawnBorderColor(int index, BOOL active) const
{
    const COLORREF color = GetBorderColor(index, active);
    if (XTPIsSkinColor(color))
        return color;
    // A style without the key: the system's caption colours, as the system frame theme draws
    // them, rather than a border left undrawn over whatever the window held.
    CXTPColorManager* colors = GetColorManager();
    // The outermost column (index 0) takes the plain caption colour; the inner columns 1..3 take
    // the gradient caption colour.
    if (index == 0)
        return colors->GetColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    return colors->GetColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
}

// An inactive window uses one colour whatever title is. An active one uses the title colour for
// the document part of the caption and the plain active colour for the rest. A colour the skin
// does not supply falls back to the system caption text colour.
COLORREF CXTPFramePaintManager::GetCaptionTextColor(BOOL active, BOOL title) const
{
    const COLORREF color = !active ? m_clrCaptionTextInactive
                           : title  ? m_clrCaptionTextActiveTitle
                                    : m_clrCaptionTextActive;
    if (XTPIsSkinColor(color))
        return color;
    return GetColorManager()->GetColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
}

// Sorts the button width into three glyph sizes: below 15 gives 13, 15..26 gives 17, and 27 or
// more gives 23. For example, a 20-pixel button gives 17, which becomes part of a resource name
// such as FRAMECAPTIONCLOSE17.
int CXTPFramePaintManager::GetCaptionGlyphSize(int buttonWidth)
{
    return buttonWidth < 15 ? 13 : buttonWidth < 27 ? 17 : 23;
}

// The bottom is rounded only when the frame border is wider than 3 pixels. It is then rounded if
// the style asks for it or if the hook reports a skinned status bar; the returned height is not
// used here.
BOOL CXTPFramePaintManager::HasRoundedBottom(CXTPFrameSkinHook* hook) const
{
    if (!hook || hook->GetFrameBorder() <= 3)
        return FALSE;
    int statusHeight = 0;
    return m_bRoundedBottom || hook->GetStatusBarHeight(statusHeight);
}

// Builds the window region from horizontal strips. The top rows are inset 4, 2, 1 and 1 pixels,
// which clips the corners. A maximized window or a null hook gets no region (null). For example,
// with w = 800, row 0 spans 4..796.
HRGN CXTPFramePaintManager::CreateFrameRegion(CXTPFrameSkinHook* hook, CSize size)
{
    if (!hook || (hook->GetStyle() & WS_MAXIMIZE))
        return nullptr;
    const int w = size.cx;
    const int h = size.cy;
    // Starts from an empty region and ORs each strip into it. A strip that cannot be created is
    // skipped, which leaves a gap rather than failing the whole region.
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    if (!region)
        return nullptr;
    auto add = [region](int left, int top, int right, int bottom) {
        HRGN part = ::CreateRectRgn(left, top, right, bottom);
        if (!part)
            return;
        ::CombineRgn(region, region, part, RGN_OR);
        ::DeleteObject(part);
    };
    add(4, 0, w - 4, 1);
    add(2, 1, w - 2, 2);
    add(1, 2, w - 1, 3);
    add(1, 3, w - 1, 4);
    add(0, 4, w, h - 4);
    // The rounded bottom mirrors the top: rows h-4 and h-3 are inset 1, row h-2 is inset 2 and row
    // h-1 is inset 4. Otherwise the last four rows are full width.
    if (HasRoundedBottom(hook)) {
        add(1, h - 4, w - 1, h - 2);
        add(2, h - 2, w - 2, h - 1);
        add(4, h - 1, w - 4, h);
    } else {
        add(0, h - 4, w, h);
    }
    // The caller owns the returned region and must hand it on or delete it.
    return region;
}

// Tool windows and windows without a system menu show no caption icon, so they get null. Otherwise
// the search tries, in order, the window's small icon, the class small icon and, for frames that
// are not dialog frames, the drag icon and a stock icon.
HICON CXTPFramePaintManager::GetFrameSmallIcon(CWnd* window)
{
    const HWND hwnd = window ? window->GetSafeHwnd() : nullptr;
    if (!hwnd)
        return nullptr;
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_EXSTYLE));
    if ((exStyle & WS_EX_TOOLWINDOW) || !(style & WS_SYSMENU))
        return nullptr;
    HICON icon = reinterpret_cast<HICON>(::SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(::GetClassLongPtrW(hwnd, GCLP_HICONSM));
    // WS_CAPTION is WS_BORDER | WS_DLGFRAME, so this test means a dialog frame without a caption
    // bar. Such frames, and modal-frame windows, keep a null icon instead of getting a fallback.
    const BOOL dialogFrame = (style & WS_DLGFRAME) && !(style & WS_BORDER);
    if (!icon && !dialogFrame && !(exStyle & WS_EX_DLGMODALFRAME)) {
        DWORD_PTR answer = 0;
        if (::SendMessageTimeoutW(hwnd, WM_QUERYDRAGICON, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, kFrameQueryIconTimeout,
                                  &answer))
            icon = reinterpret_cast<HICON>(answer);
        if (!icon)
            icon = ::LoadIconW(nullptr, MAKEINTRESOURCEW(32517));
    }
    return icon;
}

// Only the window's big icon and then the class icon are tried. There is no further fallback, so
// the result can be null.
HICON CXTPFramePaintManager::GetFrameLargeIcon(CWnd* window)
{
    const HWND hwnd = window ? window->GetSafeHwnd() : nullptr;
    if (!hwnd)
        return nullptr;
    HICON icon = reinterpret_cast<HICON>(::SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(::GetClassLongPtrW(hwnd, GCLP_HICON));
    return icon;
}

// Reads everything again: the caption height, the four active and four inactive border colours,
// the three caption text colours and the flat-frame flag, all from the "Window" section of the
// resource images. Missing keys or missing images give kFrameNoColor and 0.
void CXTPFramePaintManager::RefreshMetrics()
{
    m_nCaptionHeight = std::max(::GetSystemMetrics(SM_CYCAPTION), kFrameMinCaptionHeight);

    CXTPResourceImages* images = GetResourceImages();
    auto color = [images](const wchar_t* key) {
        return images ? images->GetColor(L"Window", key, kFrameNoColor) : kFrameNoColor;
    };
    // Position i in these key tables becomes border index i, which GetBorderColor later looks up.
    const wchar_t* const active[4] = {L"BorderActive0", L"BorderActive1", L"BorderActive2", L"BorderActive3"};
    const wchar_t* const inactive[4] = {L"BorderInactive0", L"BorderInactive1", L"BorderInactive2",
                                        L"BorderInactive3"};
    for (int i = 0; i < 4; ++i) {
        m_clrActiveBorder[i] = color(active[i]);
        m_clrInactiveBorder[i] = color(inactive[i]);
    }
    m_clrCaptionTextActiveTitle = color(L"CaptionTextActiveTitle");
    m_clrCaptionTextInactive = color(L"CaptionTextInActive");
    m_clrCaptionTextActive = color(L"CaptionTextActive");
    m_nFlatFrame = images ? images->GetInt(L"Window", L"FlatFrame", 0) : 0;

    // A failed read leaves the record zero-filled, and the font is made from it as from any
    // other read: a font that follows the system stands for this refresh's metrics, never for
    // those of an earlier one.
    NONCLIENTMETRICSW metrics{};
    // The metrics are read through the owner paint manager when there is one, otherwise directly.
    // Either way the failure result is ignored, as the comment above explains.
    if (m_pPaintManager)
        (void)m_pPaintManager->ReadNonClientMetrics(&metrics);
    else
        (void)GetNonClientMetrics(&metrics);
    // The caption font keeps the system face and size but is always drawn at normal weight.
    LOGFONTW font = metrics.lfCaptionFont;
    font.lfWeight = FW_NORMAL;
    // ClearType quality is requested only when the owner asks for ClearType fonts and the system
    // smoothing type is really ClearType.
    if (m_pPaintManager && m_pPaintManager->m_bClearTypeFonts) {
        UINT smoothing = 0;
        if (::SystemParametersInfoW(SPI_GETFONTSMOOTHINGTYPE, 0, &smoothing, 0) &&
            smoothing == FE_FONTSMOOTHINGCLEARTYPE)
            font.lfQuality = CLEARTYPE_QUALITY;
    }
    // The owner's face name replaces the system face only when the owner's flag is set and the
    // font is installed. lstrcpynW cuts it to LF_FACESIZE characters including the terminator.
    if (m_pPaintManager && m_pPaintManager->m_bFaceMatchesSystem &&
        CXTPPaintManager::FontExists(m_pPaintManager->m_strFaceName))
        lstrcpynW(font.lfFaceName, m_pPaintManager->m_strFaceName, LF_FACESIZE);
    // A tiny caption font stays readable.
    if (font.lfHeight >= -10 && font.lfHeight <= -1)
        font.lfHeight = -11;
    // lfHeight is a negative character height here, so -1..-10 were raised to -11 just above. For
    // example, -9 becomes -11, while -12, 0 and positive values pass unchanged.
    m_fontFrameCaption.SetStandardFont(&font);
}

// Paints the side columns from the caption bottom down and the bottom rows, using the four border
// colours from the outside in. Inner columns stop above a skinned status bar; DrawFrame paints
// beside it separately.
void CXTPFramePaintManager::DrawBorders(CDC* dc, CXTPFrameSkinHook* hook, CSize size, BOOL flat)
{
    const int w = size.cx;
    const int h = size.cy;
    const int b = hook->GetFrameBorder();
    const BOOL active = hook->IsActive();
    auto border = [this, active](int index) { return GetDrawnBorderColor(index, active); };
    const int top = hook->GetCaptionHeight();
    int statusHeight = 0;
    const BOOL skinnedStatus = hook->GetStatusBarHeight(statusHeight);
    // For example, h = 600 with a 22-pixel status bar gives innerBottom = 577. Only the outermost
    // column runs to the window's bottom.
    const int innerBottom = skinnedStatus ? h - statusHeight - 1 : h;

    // 1. Columns, from the outside in.
    FrameFill(dc, 0, top, 1, h, border(0));
    FrameFill(dc, w - 1, top, w, h, border(0));
    FrameFill(dc, 1, top, 2, innerBottom, border(1));
    FrameFill(dc, w - 2, top, w - 1, innerBottom, border(1));
    // A raised frame uses one pixel each for colours 0, 1 and 2, then colour 3 out to b. A flat
    // frame stretches colour 2 and keeps colour 3 for the innermost pixel only. For example, with
    // b = 8 and a flat frame, colour 2 covers columns 2..6 and colour 3 covers column 7.
    if (!flat) {
        FrameFill(dc, 2, top, 3, innerBottom, border(2));
        FrameFill(dc, w - 3, top, w - 2, innerBottom, border(2));
        FrameFill(dc, 3, top, b, innerBottom, border(3));
        FrameFill(dc, w - b, top, w - 3, innerBottom, border(3));
    } else {
        FrameFill(dc, 2, top, b - 1, innerBottom, border(2));
        FrameFill(dc, w - b + 1, top, w - 2, innerBottom, border(2));
        FrameFill(dc, b - 1, top, b, innerBottom, border(3));
        FrameFill(dc, w - b, top, w - b + 1, innerBottom, border(3));
    }

    // 2. Bottom rows.
    const BOOL activeMaximized = active && (hook->GetStyle() & WS_MAXIMIZE);
    // An active maximized window paints its outermost bottom row in the inner colour 3 instead of
    // colour 0.
    FrameFill(dc, 0, h - 1, w, h, activeMaximized ? GetDrawnBorderColor(3, TRUE) : border(0));
    // A raised frame fills rows h-b..h-2 with colour 3. A flat frame puts colour 3 on row h-b and
    // colour 2 below it. For example, with b = 4 and a flat frame: row h-4 is colour 3, rows
    // h-3..h-2 are colour 2 and row h-1 is colour 0.
    if (b > 1) {
        if (!flat) {
            FrameFill(dc, 1, h - b, w - 1, h - 1, border(3));
        } else {
            FrameFill(dc, b, h - b, w - b, h - b + 1, border(3));
            FrameFill(dc, b, h - b + 1, w - b, h - 1, border(2));
        }
    }
}

// Draws the icon, the visible caption buttons and then the text. The text comes last because its
// right edge depends on the button positions.
void CXTPFramePaintManager::DrawCaptionContent(CDC* dc, CXTPFrameSkinHook* hook, CSize size)
{
    const int b = hook->GetFrameBorder();
    const int captionHeight = hook->GetCaptionHeight();
    const BOOL active = hook->IsActive();
    CWnd* window = hook->GetSkinnedWindow();

    int textLeft = kFrameIconLeft;
    if (HICON icon = GetFrameSmallIcon(window)) {
        const int cx = ::GetSystemMetrics(SM_CXSMICON);
        const int cy = ::GetSystemMetrics(SM_CYSMICON);
        // Centres the icon in the part of the caption below the top border. For example, b = 4, a
        // caption of 30 and an icon height of 16 give y = 4 + 5 = 9.
        const int y = b + (captionHeight - b - cy) / 2;
        HDC hdc = dc->GetSafeHdc();
        const DWORD layout = ::GetLayout(hdc);
        const BOOL mirrored = (layout & LAYOUT_RTL) != 0;
        if (mirrored)
            ::SetLayout(hdc, layout | kFrameLayoutBitmapPreserved);
        ::DrawIconEx(hdc, kFrameIconLeft, y, icon, cx, cy, 0, nullptr, DI_NORMAL);
        if (mirrored)
            ::SetLayout(hdc, layout);
        // Text starts 12 pixels past the icon width. A 16-pixel icon gives 28, which leaves a
        // 5-pixel gap after the icon drawn at 7.
        textLeft = cx + 12;
    }

    int textRight = size.cx;
    // Buttons are drawn disabled whenever the window is inactive, because the enabled argument is
    // the button's own state ANDed with active.
    for (const XTP_FRAME_CAPTION_BUTTON& button : hook->GetCaptionButtons()) {
        if (!button.bVisible)
            continue;
        DrawFrameCaptionButton(dc, button.rect, button.nId, button.bHot, button.bPressed,
                               button.bEnabled && active);
        // The text stops at the leftmost visible button. With no visible buttons it can run to the
        // full window width.
        textRight = std::min(textRight, static_cast<int>(button.rect.left));
    }
    // The text box sits between the top border and 3 pixels above the caption bottom, and ends b
    // pixels before the first button.
    DrawFrameCaptionText(dc, CRect(textLeft, b, textRight - b, captionHeight - 3), window, active);
}

// Paints in a fixed order: borders, caption, the sides beside a status bar, then the rounded
// corners, so the corner images land on top of the bottom rows. Resource images hold two state
// rows: row 0 for active, row 1 for inactive.
void CXTPFramePaintManager::DrawFrame(CDC* dc, CXTPFrameSkinHook* hook)
{
    if (!dc || !hook)
        return;
    const CSize size = FrameWindowSize(hook);
    const int w = size.cx;
    const int h = size.cy;
    const int b = hook->GetFrameBorder();
    const BOOL active = hook->IsActive();
    const BOOL flat = m_nFlatFrame != 0;
    const int state = active ? 0 : 1;
    const int captionHeight = hook->GetCaptionHeight();

    DrawBorders(dc, hook, size, flat);

    // 3. The caption.
    CXTPResourceImage* topLeft = GetSharedResourceImage(L"FRAMETOPLEFT");
    CXTPResourceImage* topRight = GetSharedResourceImage(L"FRAMETOPRIGHT");
    CXTPResourceImage* topCenter = GetSharedResourceImage(L"FRAMETOPCENTER");
    // A standard caption is composed off-screen. The left and right images take their natural
    // widths, and the centre image stretches between them only if some width remains. The content
    // and the flat divider line are then drawn into the same buffer.
    if (hook->IsCaptionStandard()) {
        CXTPBufferDC buffer(dc->GetSafeHdc(), CRect(0, 0, w, captionHeight));
        CDC* caption = &buffer;
        int left = 0;
        int right = w;
        if (topLeft) {
            const CRect src = topLeft->GetStateRect(state, 2);
            left = src.Width();
            topLeft->DrawImage(caption, CRect(0, 0, left, captionHeight), src, kFrameTopMargins);
        }
        if (topRight) {
            const CRect src = topRight->GetStateRect(state, 2);
            right = w - src.Width();
            topRight->DrawImage(caption, CRect(right, 0, w, captionHeight), src, kFrameTopMargins);
        }
        if (topCenter && right > left)
            topCenter->DrawImage(caption, CRect(left, 0, right, captionHeight), topCenter->GetStateRect(state, 2),
                                 kFrameTopMargins);
        DrawCaptionContent(caption, hook, size);
        // A flat frame ends the caption with a single line in border colour 3, drawn between the
        // two border columns.
        if (flat)
            FrameFill(caption, b, captionHeight - 1, w - b, captionHeight, GetDrawnBorderColor(3, active));
    } else {
        // When a ribbon draws the caption, only b-wide slices of the corner images and the top b
        // rows of the centre image are painted, and the interior is left to DrawCaptionByRibbon.
        if (topLeft) {
            CRect src = topLeft->GetStateRect(state, 2);
            src.right = src.left + b;
            topLeft->DrawImage(dc, CRect(0, 0, b, captionHeight), src, kFrameTopMargins);
        }
        if (topRight) {
            CRect src = topRight->GetStateRect(state, 2);
            src.left = src.right - b;
            topRight->DrawImage(dc, CRect(w - b, 0, w, captionHeight), src, kFrameTopMargins);
        }
        if (topCenter) {
            CRect src = topCenter->GetStateRect(state, 2);
            src.bottom = src.top + b;
            topCenter->DrawImagePart(dc, CRect(b, 0, w - b, b), src);
        }
        hook->DrawCaptionByRibbon(dc);
    }

    // 4. Beside a skinned status bar.
    int statusHeight = 0;
    // The side strips start at h - statusHeight - b. For example, with h = 600, a 22-pixel status
    // bar and b = 4, they start at 574. A raised frame uses the light image on the left and the
    // dark image on the right, b - 1 pixels wide.
    if (hook->GetStatusBarHeight(statusHeight)) {
        const int top = h - statusHeight - b;
        if (flat) {
            FrameFill(dc, 1, top, b, h - b + 1, GetDrawnBorderColor(2, active));
            FrameFill(dc, w - b, top, w - 1, h - b + 1, GetDrawnBorderColor(2, active));
            if (b > 1) {
                FrameFill(dc, b - 1, top, b, h - b + 1, GetDrawnBorderColor(3, active));
                FrameFill(dc, w - b, top, w - b + 1, h - b + 1, GetDrawnBorderColor(3, active));
            }
        } else {
            auto piece = [&](const wchar_t* name, int left) {
                CXTPResourceImage* image = GetSharedResourceImage(name);
                if (!image || b < 2)
                    return;
                CRect src = image->GetStateRect(0, 1);
                src.right = src.left + b - 1;
                image->DrawImagePart(dc, CRect(left, top, left + b - 1, h - b), src);
            };
            piece(L"STATUSBARLIGHT", 1);
            piece(L"STATUSBARDARK", w - b);
        }
    } else if (!m_bRoundedBottom) {
        return;
    }

    // 5. The rounded bottom corners.
    if (b >= 4) {
        auto corner = [&](const wchar_t* name, BOOL leftSide) {
            CXTPResourceImage* image = GetSharedResourceImage(name);
            if (!image)
                return;
            const CRect src = image->GetStateRect(state, 2);
            const int left = leftSide ? 0 : w - src.Width();
            image->DrawImageTransparent(dc, CRect(left, h - src.Height(), left + src.Width(), h), src,
                                        CRect(0, 0, 0, 0), XTP_SKIN_COLOR_KEY);
        };
        corner(L"FRAMEBOTTOMLEFT", TRUE);
        corner(L"FRAMEBOTTOMRIGHT", FALSE);
    }
}

// Glyph state: 3 when disabled, 2 when hot and pressed, 1 when only one of the two holds, 0
// otherwise. The glyph image is cut into five state rows.
void CXTPFramePaintManager::DrawFrameCaptionButton(CDC* dc, CRect rect, UINT id, BOOL hot, BOOL pressed,
                                                   BOOL enabled)
{
    if (!dc)
        return;
    const int state = !enabled ? 3 : pressed ? (hot ? 2 : 1) : hot ? 1 : 0;
    const int glyphSize = GetCaptionGlyphSize(rect.Width());
    // Any id other than close, minimize or maximize falls to the RESTORE images.
    const wchar_t* name = id == SC_CLOSE ? L"CLOSE" : id == SC_MINIMIZE ? L"MINIMIZE" : id == SC_MAXIMIZE ? L"MAXIMIZE"
                                                                                                         : L"RESTORE";
    // A face is drawn only for hot or pressed buttons. The button-specific image is tried first,
    // then the generic one, using row 1 when hot and pressed and row 0 otherwise, and keeping
    // 3-pixel edges unstretched.
    if (hot || pressed) {
        CString faceName;
        faceName.Format(L"FRAMECAPTION%sBUTTON", name);
        CXTPResourceImage* face = GetSharedResourceImage(faceName);
        if (!face)
            face = GetSharedResourceImage(L"FRAMECAPTIONBUTTON");
        if (face)
            face->DrawImageTransparent(dc, rect, face->GetStateRect(hot && pressed ? 1 : 0, 2), CRect(3, 3, 3, 3),
                                       XTP_SKIN_COLOR_KEY);
    }
    CString glyphName;
    // For example, a 20-pixel close button looks up FRAMECAPTIONCLOSE17. The glyph keeps its own
    // size, is centred in rect, and is skipped when the image is missing.
    glyphName.Format(L"FRAMECAPTION%s%i", name, glyphSize);
    if (CXTPResourceImage* glyph = GetSharedResourceImage(glyphName)) {
        const CRect src = glyph->GetStateRect(state, 5);
        const CPoint origin(rect.left + (rect.Width() - src.Width()) / 2, rect.top + (rect.Height() - src.Height()) / 2);
        glyph->DrawImageTransparent(dc, CRect(origin, src.Size()), src, CRect(0, 0, 0, 0), XTP_SKIN_COLOR_KEY);
    }
}

// Draws the window text in one colour. When the style bit is set, the frame is a CFrameWnd with an
// active document, the layout is not mirrored and the text ends with the document title, the text
// is split instead. For example, "Editor - Doc1" with title "Doc1" draws "Editor - " and then
// "Doc1" in the title colour.
void CXTPFramePaintManager::DrawFrameCaptionText(CDC* dc, CRect rect, CWnd* frame, BOOL active)
{
    const HWND hwnd = frame ? frame->GetSafeHwnd() : nullptr;
    if (!dc || !hwnd)
        return;
    CString text;
    GetWindowTextDirect(hwnd, text);
    dc->SetBkMode(TRANSPARENT);
    CXTPFontDC font(dc, &m_fontFrameCaption);
    dc->SetTextColor(GetCaptionTextColor(active, FALSE));
    constexpr UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | DT_LEFT;

    CString title;
    if ((::GetWindowLongW(hwnd, GWL_STYLE) & kFrameAddToTitle) && frame->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
        if (CDocument* document = static_cast<CFrameWnd*>(frame)->GetActiveDocument())
            title = document->GetTitle();
    }
    const BOOL mirrored = (::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
    const int textLength = text.GetLength();
    const int titleLength = title.GetLength();
    if (!title.IsEmpty() && !mirrored && textLength >= titleLength && text.Right(titleLength) == title) {
        const CString first = text.Left(textLength - titleLength);
        CRect firstRect = rect;
        dc->DrawText(first, &firstRect, format);
        CRect measured = rect;
        dc->DrawText(first, &measured, format | DT_CALCRECT);
        // The prefix width comes from a DT_CALCRECT pass, plus a 2-pixel gap. The title is dropped
        // when fewer than 5 pixels of room remain.
        const int titleLeft = rect.left + measured.Width() + 2;
        if (titleLeft < rect.right - 5) {
            if (active)
                dc->SetTextColor(GetCaptionTextColor(TRUE, TRUE));
            CRect titleRect(titleLeft, rect.top, rect.right, rect.bottom);
            dc->DrawText(title, &titleRect, format);
        }
        // Once the split path is taken, the function returns even if the title did not fit, so the
        // full text is never drawn on top of the prefix.
        return;
    }
    dc->DrawText(text, &rect, format);
}

// ---- CXTPRibbonSystemFrameTheme --------------------------------------------------------------------

CXTPRibbonSystemFrameTheme::CXTPRibbonSystemFrameTheme(CXTPPaintManager* owner)
    : CXTPFramePaintManager(owner), m_pMarkupContext(CreateMarkupContext(nullptr))
{
}

// Releases the markup context the constructor created; every markup call in this class depends on
// it.
CXTPRibbonSystemFrameTheme::~CXTPRibbonSystemFrameTheme()
{
    ReleaseMarkupContext(&m_pMarkupContext);
}

// Keeps the base caption height and font but replaces all skin colours with system caption colours
// (colour 0 from the caption colour, colours 1..3 from the gradient colour) and always draws a
// raised frame.
void CXTPRibbonSystemFrameTheme::RefreshMetrics()
{
    CXTPFramePaintManager::RefreshMetrics();
    CXTPColorManager* colors = GetColorManager();
    m_clrActiveBorder[0] = colors->GetColor(COLOR_ACTIVECAPTION);
    m_clrInactiveBorder[0] = colors->GetColor(COLOR_INACTIVECAPTION);
    for (int i = 1; i < 4; ++i) {
        m_clrActiveBorder[i] = colors->GetColor(COLOR_GRADIENTACTIVECAPTION);
        m_clrInactiveBorder[i] = colors->GetColor(COLOR_GRADIENTINACTIVECAPTION);
    }
    m_clrCaptionTextActive = colors->GetColor(COLOR_CAPTIONTEXT);
    m_clrCaptionTextInactive = colors->GetColor(COLOR_INACTIVECAPTIONTEXT);
    m_clrCaptionTextActiveTitle = colors->GetColor(COLOR_CAPTIONTEXT);
    m_nFlatFrame = 0;
}

// Parses the markup on every call, renders it into rect and frees the element. A missing context
// or a failed parse draws nothing.
void CXTPRibbonSystemFrameTheme::RenderMarkupString(CDC* dc, CRect rect, const wchar_t* markup)
{
    if (!dc || !m_pMarkupContext)
        return;
    CXTPMarkupUIElement* element = ParseMarkupText(m_pMarkupContext, markup);
    if (!element)
        return;
    RenderMarkupElement(element, dc->GetSafeHdc(), &rect);
    ReleaseMarkupElement(&element);
}

// Always draws raised borders. A standard caption is rendered off-screen as markup plus the usual
// icon, buttons and text; otherwise only the border strips of the caption get markup before the
// ribbon draws.
void CXTPRibbonSystemFrameTheme::DrawFrame(CDC* dc, CXTPFrameSkinHook* hook)
{
    if (!dc || !hook)
        return;
    const CSize size = FrameWindowSize(hook);
    const int w = size.cx;
    const int b = hook->GetFrameBorder();
    const int captionHeight = hook->GetCaptionHeight();
    const wchar_t* captionMarkup = hook->IsActive() ? kSystemCaptionActive : kSystemCaptionInactive;

    DrawBorders(dc, hook, size, FALSE);
    const CRect captionRect(0, 0, w, captionHeight);
    if (hook->IsCaptionStandard()) {
        CXTPBufferDC buffer(dc->GetSafeHdc(), captionRect);
        RenderMarkupString(&buffer, captionRect, captionMarkup);
        DrawCaptionContent(&buffer, hook, size);
        return;
    }
    {
        // Only the border strips beside the ribbon's caption show the markup.
        CXTPSavedDC saved(dc);
        // Removes the caption interior below the top border from the clip, so the markup touches
        // only the border strips. The saved DC restores the clip before the ribbon draws.
        dc->ExcludeClipRect(b, b, w - b, captionHeight);
        RenderMarkupString(dc, captionRect, captionMarkup);
    }
    hook->DrawCaptionByRibbon(dc);
}

// The enabled flag is ignored. The face markup depends on hot and pressed alone, and an id other
// than the four caption commands draws the face but no glyph.
void CXTPRibbonSystemFrameTheme::DrawFrameCaptionButton(CDC* dc, CRect rect, UINT id, BOOL hot, BOOL pressed,
                                                        BOOL)
{
    if (!dc)
        return;
    if (hot && pressed)
        RenderMarkupString(dc, rect, kSystemButtonPressedHot);
    else if (hot || pressed)
        RenderMarkupString(dc, rect, kSystemButtonHot);

    const int side = GetCaptionGlyphSize(rect.Width());
    const BOOL large = side == 11;
    const wchar_t* glyph = nullptr;
    switch (id) {
    case SC_CLOSE:
        glyph = large ? kSystemGlyphClose11 : kSystemGlyphClose9;
        break;
    case SC_MINIMIZE:
        glyph = large ? kSystemGlyphMinimize11 : kSystemGlyphMinimize9;
        break;
    case SC_MAXIMIZE:
        glyph = large ? kSystemGlyphMaximize11 : kSystemGlyphMaximize9;
        break;
    case SC_RESTORE:
        glyph = large ? kSystemGlyphRestore11 : kSystemGlyphRestore9;
        break;
    default:
        return;
    }
    // Centres a square of the glyph side in rect. For example, a 26 x 20 rect with side 17 gives
    // an offset of (4, 1).
    const CPoint origin(rect.left + (rect.Width() - side) / 2, rect.top + (rect.Height() - side) / 2);
    RenderMarkupString(dc, CRect(origin, CSize(side, side)), glyph);
}
