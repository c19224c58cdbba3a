/*
 * Builds the base paint manager that all themes share, and manages the one paint manager used
 * process-wide. RefreshMetrics is the entry point after a settings change: it rebuilds the fonts,
 * then the colour table, then the values derived from both, and finally refreshes the sub-painters
 * (gallery, slider, progress, frame, ribbon), which read those fonts and colours. The drawing
 * helpers take colour-table indices through GetColor, or RGB values through the Rgb variants, and
 * draw nothing for colours that XTPIsSkinColor rejects. The global manager is created on first
 * request, replaced through SetGlobalPaintTheme or SetCustomPaintManager, and released at process
 * exit.
 */
#include "toolkit/themes/XTPPaintManager.h"

#include "toolkit/themes/XTPDefaultTheme.h"
#include "toolkit/themes/XTPNativeXPTheme.h"
#include "toolkit/themes/XTPWhidbeyTheme.h"
#include "toolkit/themes/XTPFramePaintManager.h"
#include "toolkit/themes/XTPProgressPaintManager.h"
#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPPopupBar.h"

#include "toolkit/foundation/XTPAuxData.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPOsVersion.h"
#include "toolkit/foundation/XTPResourceManager.h"
#include "toolkit/foundation/XTPScrollBase.h"
#include "toolkit/foundation/XTPShadowManager.h"
#include "toolkit/ribbon/XTPRibbonGalleryPaintManager.h"
#include "toolkit/ribbon/XTPRibbonSystemTheme.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cwchar>

namespace {

// The visual-style colour of a status pane's text: part 1, state 0, TMT_TEXTCOLOR.
constexpr int kStatusPanePart = 1;
constexpr int kTextColorProperty = 3803;

// The smallest control height, whatever the font.
constexpr int kMinControlHeight = 22;

// The process-wide manager; installed only through InstallGlobalPaintManager and cleared only by
// ReleaseGlobalPaintManager.
CXTPPaintManager* g_pGlobalPaintManager = nullptr;
// Guards InstallLinkSource so the source is registered once; ReleaseGlobalPaintManager clears it
// so a later install registers it again.
bool g_bLinkSourceInstalled = false;
// Stays true once set, so std::atexit is called at most once however often the global manager is
// replaced.
bool g_bExitHooked = false;

// The callback handed to SetGlobalPaintManagerSource; it goes through GetGlobalPaintManager, so
// the first lookup creates the default theme.
CXTPPaintManagerLink* GlobalPaintManagerLink()
{
    return GetGlobalPaintManager();
}

// Foundation reaches the process-wide paint manager through its link from now on.
void InstallLinkSource()
{
    if (!g_bLinkSourceInstalled) {
        g_bLinkSourceInstalled = true;
        SetGlobalPaintManagerSource(&GlobalPaintManagerLink);
    }
}

// wcsncpy leaves the buffer unterminated when the face fills it, so the last slot is always set to
// a terminator; longer names are cut to LF_FACESIZE - 1 characters.
void CopyFace(LOGFONTW& logFont, const wchar_t* face)
{
    wcsncpy(logFont.lfFaceName, face, LF_FACESIZE - 1);
    logFont.lfFaceName[LF_FACESIZE - 1] = L'\0';
}

// Makes paintManager process-wide with the given theme number and refreshes it. The installed
// one is released only when it is a different object: releasing first and then installing the
// same pointer would install an object the release may just have deleted.
void InstallGlobalPaintManager(CXTPPaintManager* paintManager, int theme)
{
    CXTPPaintManager* previous = g_pGlobalPaintManager;
    g_pGlobalPaintManager = paintManager;
    if (previous && previous != paintManager)
        previous->InternalRelease();
    paintManager->m_nThemeNumber = theme;
    paintManager->RefreshMetrics();
    InstallLinkSource();
    if (!g_bExitHooked) {
        // Registered after the first refresh, so the release runs before the destructors of the
        // statics that refresh made (the colour manager, the GDI handle map).
        g_bExitHooked = true;
        std::atexit(&ReleaseGlobalPaintManager);
    }
}

}    // namespace

// ---- CXTPPaintManagerFont ------------------------------------------------------------------------

void CXTPPaintManagerFont::SetStandardFont(const LOGFONTW* logFont)
{
    // A custom font (m_bStandardFont FALSE with a live handle) is kept; a standard font, or no
    // font at all, is replaced by the new one.
    if (!logFont || (!m_bStandardFont && m_hObject))
        return;
    DeleteObject();
    CreateFontIndirect(logFont);
}

void CXTPPaintManagerFont::SetCustomFont(const LOGFONTW* logFont)
{
    // A null font only marks the slot as standard again; the custom font stays until the next
    // SetStandardFont replaces it.
    if (!logFont) {
        m_bStandardFont = TRUE;
        return;
    }
    DeleteObject();
    CreateFontIndirect(logFont);
    m_bStandardFont = FALSE;
}

// ---- construction --------------------------------------------------------------------------------

CXTPPaintManager::CXTPPaintManager()
{
    m_pSliderPaintManager = std::make_unique<CXTPSliderPaintManager>(this);
    m_pProgressPaintManager = new CXTPProgressPaintManager(this);
    // SetLayeredWindowAttributes is looked up at run time; if USER32 does not export it, the
    // member keeps its initial value.
    if (HMODULE user32 = ::GetModuleHandleW(L"USER32")) {
        m_pfnSetLayeredWindowAttributes = reinterpret_cast<PFNSETLAYEREDWINDOWATTRIBUTES>(
            reinterpret_cast<void*>(::GetProcAddress(user32, "SetLayeredWindowAttributes")));
    }
    m_rcRectangle.SetRectEmpty();
    m_themeStatus = std::make_unique<CXTPWinThemeWrapper>();
    m_themeButton = std::make_unique<CXTPWinThemeWrapper>();
    m_pShadowManager = new CXTPShadowManager();
    m_pGalleryPaintManager = new CXTPControlGalleryPaintManager(this);

    // Each construction calls this, but the flag makes only the first call register the source.
    InstallLinkSource();
}

// The slider painter and the theme wrappers are owned by unique_ptr and go with the object; the
// gallery, progress and frame painters are deleted here, and the shadow manager is released rather
// than deleted, like the ribbon painter.
CXTPPaintManager::~CXTPPaintManager()
{
    // The ribbon painter is reference counted: a ribbon may still hold it.
    if (m_pRibbonPaintManager)
        m_pRibbonPaintManager->InternalRelease();
    m_pRibbonPaintManager = nullptr;
    delete m_pGalleryPaintManager;
    delete m_pProgressPaintManager;
    delete m_pFramePaintManager;
    if (m_pShadowManager)
        m_pShadowManager->InternalRelease();
}

// ---- metrics of bars and controls -------------------------------------------------------------------

CRect CXTPPaintManager::GetCommandBarMargins(CXTPCommandBar*)
{
    return CRect(2, 2, 2, 2);
}

// Returns the part of a split button that runs the command, without the drop-down part. Example:
// on a toolbar, with m_nSplitWidthOnBars at 11, a rect spanning 0..100 keeps 0..88.
CRect CXTPPaintManager::GetSplitButtonCommandRect(CXTPControl* control)
{
    CRect rect = control->GetRect();
    CXTPCommandBar* bar = control->GetParent();
    if (bar && bar->GetType() == xtpBarTypePopup) {
        rect.right -= m_nSplitWidthOnPopups;
    } else if (control->GetEffectiveStyle() == xtpButtonIconAndCaptionBelow) {
        // Below-caption buttons put the arrow at the end of the text: with vertical text
        // (orientation 1) the arrow strip is cut from the left, otherwise from the bottom.
        if (GetControlTextOrientation(control) == 1)
            rect.left += GetSplitDropDownWidth();
        else
            rect.bottom -= GetSplitDropDownWidth();
    } else {
        rect.right -= m_nSplitWidthOnBars + 1;
    }
    return rect;
}

void CXTPPaintManager::PreparePopupBar(CXTPPopupBar*)
{
}

void CXTPPaintManager::FillIconColumn(CDC*, int, int, int, int, BOOL)
{
}

CFont* CXTPPaintManager::GetControlFont(CXTPControl* control)
{
    // The default item of a menu uses the bold face of the same orientation.
    const BOOL bold = control && control->GetDefaultItem();
    if (GetControlTextOrientation(control) == 1)
        return bold ? &m_fontCommandBarVertBold : &m_fontCommandBarVert;
    return bold ? &m_fontCommandBarBold : &m_fontCommandBar;
}

namespace {

// The bar's own orientation when it has one, else vertical on the left and right sides.
int BarTextOrientation(const CXTPCommandBar* bar)
{
    // Orientation 1 means vertical and 2 horizontal; with no bar the position defaults to top, so
    // the result is 2.
    if (bar && bar->GetTextOrientation() != 0)
        return bar->GetTextOrientation();
    const int position = bar ? bar->GetPosition() : xtpBarTop;
    return position == xtpBarLeft || position == xtpBarRight ? 1 : 2;
}

}    // namespace

CFont* CXTPPaintManager::GetCommandBarFont(CXTPCommandBar* bar)
{
    return BarTextOrientation(bar) == 1 ? &m_fontCommandBarVert : &m_fontCommandBar;
}

int CXTPPaintManager::GetControlTextOrientation(CXTPControl* control)
{
    return BarTextOrientation(control ? control->GetParent() : nullptr);
}

void CXTPPaintManager::AdjustRightToLeftCaption(CString&)
{
}

int CXTPPaintManager::GetIconColumnWidth(CXTPCommandBar* bar)
{
    // Only popup bars have an icon column; every other bar type, and a null bar, gets 0.
    if (!bar || bar->GetType() != xtpBarTypePopup)
        return 0;
    // Two cells where the check stands beside the icon.
    const auto* popup = dynamic_cast<const CXTPPopupBar*>(bar);
    const int cells = popup && popup->IsAddRemoveButtonsPopup() ? 2 : 1;
    // Example: a button width of 26 gives 27, or 53 on an add/remove-buttons popup.
    return GetButtonSize(bar).cx * cells + 1;
}

CXTPControlGalleryPaintManager* CXTPPaintManager::GetGalleryPaintManager()
{
    return m_pGalleryPaintManager;
}

CXTPSliderPaintManager* CXTPPaintManager::GetSliderPaintManager()
{
    return m_pSliderPaintManager.get();
}

CXTPProgressPaintManager* CXTPPaintManager::GetProgressPaintManager()
{
    return m_pProgressPaintManager;
}

// Created on first request and refreshed at once; RefreshMetrics refreshes it only after it
// exists.
CXTPFramePaintManager* CXTPPaintManager::GetFramePaintManager()
{
    if (!m_pFramePaintManager) {
        m_pFramePaintManager = new CXTPRibbonSystemFrameTheme(this);
        m_pFramePaintManager->RefreshMetrics();
    }
    return m_pFramePaintManager;
}

CXTPRibbonPaintManager* CXTPPaintManager::GetRibbonPaintManager()
{
    // Made on first request and refreshed at once: the system-colour ribbon painter.
    if (!m_pRibbonPaintManager) {
        m_pRibbonPaintManager = new CXTPRibbonSystemTheme(this);
        m_pRibbonPaintManager->RefreshMetrics();
    }
    return m_pRibbonPaintManager;
}

BOOL CXTPPaintManager::IsFlatBarFace(CXTPCommandBar* bar)
{
    // Menu bars and all other bars read separate flags; a null bar counts as a toolbar.
    return bar && bar->GetType() == xtpBarTypeMenuBar ? m_bFlatMenuBar : m_bFlatToolBar;
}

// Width is the larger of text height and icon width, plus 4; height is the larger of text height
// and icon height plus 6. Example: text height 22 with a 16x16 icon gives 26x22; with a 24x24
// icon, 28x30.
CSize CXTPPaintManager::GetButtonSize(CXTPCommandBar* bar)
{
    const CSize icon = bar ? bar->GetIconSize() : CSize(16, 16);
    return CSize(std::max(m_nTextHeight, static_cast<int>(icon.cx)) + 4,
                 std::max(m_nTextHeight, static_cast<int>(icon.cy) + 6));
}


// ---- refresh -------------------------------------------------------------------------------------

void CXTPPaintManager::RefreshMetrics()
{
    // Fonts come first because SetCommandBarsFont sets m_nTextHeight, and the colour-derived
    // members below read the table UpdateColors has just filled.
    UpdateFonts();
    UpdateColors();

    m_pShadowManager->m_clrShadow = 0;

    m_clrStatusTextColor = GetColor(COLOR_BTNTEXT);
    m_clrGrayTextColor = GetColor(COLOR_GRAYTEXT);
    m_clrInfoTextColor = GetColor(COLOR_INFOTEXT);
    m_clrFloatingCaption.SetStandardValue(GetColor(COLOR_BTNSHADOW));
    m_clrFloatingCaptionText.SetStandardValue(GetColor(COLOR_BTNHIGHLIGHT));
    m_grcFace.SetStandardValue(GetColor(COLOR_BTNFACE), GetColor(COLOR_BTNSHADOW), 0.5f);

    // Both theme handles are closed and reopened on each refresh, so a change in visual style
    // takes effect; with the flag off, the handle stays closed.
    m_themeStatus->CloseThemeData();
    if (m_bUseStatusBarTheme && m_themeStatus->OpenThemeData(nullptr, L"STATUS")) {
        // The status text colour stays COLOR_BTNTEXT unless the STATUS theme opens and the colour
        // query succeeds.
        COLORREF color = 0;
        if (SUCCEEDED(m_themeStatus->GetThemeColor(kStatusPanePart, 0, kTextColorProperty, &color)))
            m_clrStatusTextColor = color;
    }
    m_themeButton->CloseThemeData();
    if (m_bUseButtonTheme)
        m_themeButton->OpenThemeData(nullptr, L"BUTTON");

    // The gallery and ribbon painters are refreshed after the fonts and colours they read.
    if (m_pGalleryPaintManager)
        m_pGalleryPaintManager->RefreshMetrics();
    m_pSliderPaintManager->RefreshMetrics();
    m_pProgressPaintManager->RefreshMetrics();
    if (m_pFramePaintManager)
        m_pFramePaintManager->RefreshMetrics();
    if (m_pRibbonPaintManager)
        m_pRibbonPaintManager->RefreshMetrics();
}

void CXTPPaintManager::UpdateColors()
{
    RefreshToolkitColors();
    CXTPColorManager* manager = GetColorManager();
    // Every slot gets a new standard value; SetStandardValue leaves any value set over it to
    // decide what GetEffective returns.
    for (int i = 0; i < XPCOLOR_COUNT; ++i)
        m_arrColor[i].SetStandardValue(manager->GetColor(i));
    // Entry 0 is system colour 0 like entries 1 to 29; the colour manager's own entry 0 is black,
    // which its rules use as such.
    m_arrColor[0].SetStandardValue(manager->GetSystemColor(COLOR_SCROLLBAR));
}

// A metrics reader set in m_nonClientMetrics takes the place of GetNonClientMetrics.
BOOL CXTPPaintManager::ReadNonClientMetrics(NONCLIENTMETRICSW* metrics) const
{
    return m_nonClientMetrics ? m_nonClientMetrics(metrics) : GetNonClientMetrics(metrics);
}

void CXTPPaintManager::ApplyClearType(LOGFONTW& logFont) const
{
    // ClearType quality is applied only when the flag is set and the system is Windows XP or
    // later; otherwise the font keeps its own quality.
    if (m_bClearTypeFonts && GetOsVersionCache().IsWinXPOrLater())
        logFont.lfQuality = CLEARTYPE_QUALITY;
}

void CXTPPaintManager::UpdateFonts()
{
    // Zeroed first, so a failed read leaves zero heights and empty faces rather than stack
    // garbage.
    NONCLIENTMETRICSW metrics = {};
    ReadNonClientMetrics(&metrics);
    BYTE charset = GetResourceManager()->GetFontCharset();

    if (m_bUseSystemMenuFont) {
        const LOGFONTW& menu = metrics.lfMenuFont;
        LOGFONTW logFont = {};
        logFont.lfHeight = menu.lfHeight;
        // Menu fonts smaller than 8 points are too small for bar captions.
        if (logFont.lfHeight < 0 && logFont.lfHeight >= -10)
            logFont.lfHeight = -11;
        logFont.lfWeight = menu.lfWeight;
        logFont.lfItalic = menu.lfItalic;
        logFont.lfQuality = menu.lfQuality;
        CopyFace(logFont, menu.lfFaceName);
        logFont.lfCharSet = charset;
        // A fixed font height overrides the menu's: heights below 13 count as 11, and the result
        // is scaled by 120/96 as a positive cell height. Example: 16 gives 20; 10 gives 11 * 120 /
        // 96 = 13.
        if (m_nFontHeight > 0)
            logFont.lfHeight = (m_nFontHeight < 13 ? 11 : m_nFontHeight) * 120 / 96;
        ApplyClearType(logFont);
        SetCommandBarsFont(&logFont, TRUE);
    }

    // Takes the LOGFONTW by value, so the system metrics are left untouched while charset and
    // ClearType are set on the copy.
    auto prepared = [&](LOGFONTW logFont) {
        logFont.lfCharSet = charset;
        ApplyClearType(logFont);
        return logFont;
    };
    LOGFONTW smallCaption = prepared(metrics.lfSmCaptionFont);
    m_fontRegular.SetStandardFont(&smallCaption);

    LOGFONTW iconTitle = {};
    GetIconTitleLogFont(&iconTitle);
    iconTitle = prepared(iconTitle);
    m_fontSecond.SetStandardFont(&iconTitle);
    // The bold variant reuses the prepared icon-title font, so both share face, size and charset.
    iconTitle.lfWeight = FW_BOLD;
    m_fontSecondBold.SetStandardFont(&iconTitle);

    LOGFONTW status = prepared(metrics.lfStatusFont);
    m_fontStatus.SetStandardFont(&status);
}

void CXTPPaintManager::SetCommandBarsFont(const LOGFONTW* logFont, BOOL useSystem)
{
    // The flag is stored even for a null font, which leaves the current fonts as they are.
    m_bUseSystemMenuFont = useSystem;
    if (!logFont)
        return;

    LOGFONTW font = *logFont;
    ApplyClearType(font);
    m_fontCommandBar.DeleteObject();
    m_fontCommandBarBold.DeleteObject();
    m_fontCommandBarVert.DeleteObject();
    m_fontCommandBarVertBold.DeleteObject();
    m_fontSecondBold.DeleteObject();

    // m_bFaceMatchesSystem is only ever set here, never cleared: once the menu face has matched
    // m_strFaceName, it stays set.
    if (m_strFaceName.CompareNoCase(font.lfFaceName) == 0)
        m_bFaceMatchesSystem = TRUE;
    if (useSystem && m_bFaceMatchesSystem && FontExists(m_strFaceName))
        CopyFace(font, m_strFaceName);

    m_fontCommandBar.CreateFontIndirect(&font);
    LOGFONTW bold = font;
    bold.lfWeight = FW_BOLD;
    m_fontCommandBarBold.CreateFontIndirect(&bold);

    CString verticalFace;
    GetDefaultUIFontFace(verticalFace, m_bFaceMatchesSystem);
    LOGFONTW vertical = font;
    // Escapement and orientation are in tenths of a degree: the text line runs at 270 degrees, so
    // vertical captions read top to bottom.
    vertical.lfEscapement = 2700;
    vertical.lfOrientation = 900;
    CopyFace(vertical, verticalFace);
    m_fontCommandBarVert.CreateFontIndirect(&vertical);
    vertical.lfWeight = FW_BOLD;
    m_fontCommandBarVertBold.CreateFontIndirect(&vertical);

    // The height of a space in the new font, plus 6, becomes m_nTextHeight, the base for button
    // sizes, control height and split width. Example: a 16-pixel font gives 22.
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ previous = ::SelectObject(screen, m_fontCommandBar.GetSafeHandle());
    SIZE space = {};
    ::GetTextExtentPoint32W(screen, L" ", 1, &space);
    ::SelectObject(screen, previous);
    ::ReleaseDC(nullptr, screen);
    m_nTextHeight = space.cy + 6;
}

// ---- colours -------------------------------------------------------------------------------------

COLORREF CXTPPaintManager::GetColor(COLORREF color) const
{
    // COLORREF is unsigned, so indices below XPCOLOR_COUNT read the table and every other value,
    // -1 included, comes back unchanged as an RGB value.
    if (color < static_cast<COLORREF>(XPCOLOR_COUNT))
        return m_arrColor[color].GetEffective();
    return color;
}

void CXTPPaintManager::SetColors(int count, const int* indices, const COLORREF* values)
{
    // Indices out of the table's range are skipped; count entries are read from both arrays.
    for (int i = 0; i < count; ++i) {
        if (indices[i] >= 0 && indices[i] < XPCOLOR_COUNT)
            m_arrColor[indices[i]].SetStandardValue(values[i]);
    }
}

int CXTPPaintManager::GetCurrentSystemTheme() const
{
    CXTPColorManager* manager = GetColorManager();
    // Scheme 7 falls back to 0 when the colour manager reports Luna colours disabled; scheme 6
    // asks the colour manager directly; any other scheme number is returned as it is.
    if (m_nColorScheme == 7)
        return manager->IsLunaColorsDisabled() ? 0 : manager->GetCurrentSystemTheme();
    if (m_nColorScheme == 6)
        return manager->GetSystemTheme();
    return m_nColorScheme;
}

// ---- metrics -------------------------------------------------------------------------------------

int CXTPPaintManager::GetControlHeight() const
{
    // The control height never drops below kMinControlHeight, even with a small font.
    return std::max(m_nTextHeight, kMinControlHeight);
}

int CXTPPaintManager::GetSplitDropDownWidth() const
{
    // With no fixed control height, heights below 19 count as 22 and others gain 3. Example: text
    // height 21 gives 2 * 24 - 17 = 31; 15 gives 27. With a fixed height, 21 gives 25.
    int height = m_nTextHeight;
    if (m_nControlHeight <= 0)
        height = height >= 19 ? height + 3 : 22;
    return 2 * height - 17;
}

CSize CXTPPaintManager::GetAutoIconSize(BOOL large) const
{
    if (!m_bScaleIconsWithFont)
        return large ? CSize(32, 32) : CSize(16, 16);
    int height = GetControlHeight();
    // Sizes are multiples of 8 and at least 16. Example: control height 22 gives 16 (small) and 32
    // (large); 30 gives 24 and 56.
    int steps = (large ? 2 * height - 8 : height - 4) / 8;
    int side = std::max(steps, 2) * 8;
    return CSize(side, side);
}

CSize CXTPPaintManager::ScaleIconSize(const CXTPImageManagerIcon* icon, int wantedWidth, int wantedHeight)
{
    if (!icon || icon->GetWidth() <= 0 || icon->GetHeight() <= 0)
        return CSize(wantedWidth, wantedHeight);
    // In 64 bits: the wanted sides can come from a saved state and the icon's from an image file.
    const long long width = icon->GetWidth();
    const long long height = icon->GetHeight();
    const auto side = [](long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); };
    // Keeps the icon's aspect ratio within the wanted box. Example: a 32x16 icon asked for 16x16
    // gives 16x8, and a 16x32 icon gives 8x16.
    if (wantedHeight + 1LL < wantedWidth * height / width)
        return CSize(side(wantedHeight * width / height), wantedHeight);
    return CSize(wantedWidth, side(wantedWidth * height / width));
}

// ---- lines and fills -----------------------------------------------------------------------------

void XTPFillSkinColor(CDC* dc, LPCRECT rect, COLORREF color)
{
    if (XTPIsSkinColor(color))
        dc->FillSolidRect(rect, color);
}

void XTPFillSkinColor(CDC* dc, int x, int y, int cx, int cy, COLORREF color)
{
    if (XTPIsSkinColor(color))
        dc->FillSolidRect(x, y, cx, cy, color);
}

void XTPFrameSkinColor(CDC* dc, int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    // The sides as Draw3dRect draws them.
    XTPFillSkinColor(dc, x, y, cx - 1, 1, topLeft);
    XTPFillSkinColor(dc, x, y, 1, cy - 1, topLeft);
    XTPFillSkinColor(dc, x + cx - 1, y, 1, cy, bottomRight);
    XTPFillSkinColor(dc, x, y + cy - 1, cx, 1, bottomRight);
}

void XTPFrameSkinColor(CDC* dc, LPCRECT rect, COLORREF topLeft, COLORREF bottomRight)
{
    XTPFrameSkinColor(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft,
                      bottomRight);
}

void XTPSetSkinPixel(CDC* dc, int x, int y, COLORREF color)
{
    if (XTPIsSkinColor(color))
        dc->SetPixel(x, y, color);
}

void XTPSetSkinTextColor(CDC* dc, COLORREF color)
{
    // A colour rejected by XTPIsSkinColor falls back to the colour manager's button text colour.
    dc->SetTextColor(XTPSkinColorOr(color, GetColorManager()->GetColor(COLOR_BTNTEXT)));
}


void CXTPPaintManager::HorizontalLine(CDC* dc, int x1, int y, int x2, COLORREF color)
{
    // x2 is excluded: the line covers x1 to x2 - 1, as VerticalLine does with y2.
    XTPFillSkinColor(dc, x1, y, x2 - x1, 1, GetColor(color));
}

void CXTPPaintManager::VerticalLine(CDC* dc, int x, int y1, int y2, COLORREF color)
{
    XTPFillSkinColor(dc, x, y1, 1, y2 - y1, GetColor(color));
}

void CXTPPaintManager::DrawLine(CDC* dc, int x1, int y1, int x2, int y2, COLORREF color)
{
    // Horizontal and vertical lines go through fills and so honour XTPIsSkinColor; the end point
    // is excluded either way, as LineTo also leaves out the last pixel.
    if (y1 == y2) {
        HorizontalLine(dc, std::min(x1, x2), y1, std::max(x1, x2), color);
    } else if (x1 == x2) {
        VerticalLine(dc, x1, std::min(y1, y2), std::max(y1, y2), color);
    } else if (XTPIsSkinColor(GetColor(color))) {
        // The pen object lives until the end of this block, so it spans the DrawPenLine call.
        CXTPPenDC pen(dc->GetSafeHdc(), GetColor(color));
        DrawPenLine(dc, x1, y1, x2, y2);
    }
}

void CXTPPaintManager::DrawPenLine(CDC* dc, int x1, int y1, int x2, int y2)
{
    ::MoveToEx(dc->GetSafeHdc(), x1, y1, nullptr);
    ::LineTo(dc->GetSafeHdc(), x2, y2);
}

void CXTPPaintManager::DrawSmoothCircle(CDC* dc, LPCRECT rect, COLORREF rim, COLORREF fill)
{
    ::DrawSmoothCircle(dc, rect, rim, fill);
}

COLORREF CXTPPaintManager::MixPixelColor(CDC* dc, int x, int y, COLORREF base, COLORREF other, double factor)
{
    return ::MixPixelColor(dc, x, y, base, other, factor);
}

void CXTPPaintManager::FillRectAndFrame(CDC* dc, CRect rect, COLORREF frameColor, COLORREF fillColor)
{
    constexpr COLORREF kNone = static_cast<COLORREF>(-1);
    if (fillColor != kNone)
        XTPFillSkinColor(dc, &rect, GetColor(fillColor));
    // The test compares indices, not resolved colours: two different indices that resolve to the
    // same RGB still get a frame.
    if (frameColor != kNone && frameColor != fillColor)
        XTPFrameSkinColor(dc, &rect, GetColor(frameColor), GetColor(frameColor));
}

void CXTPPaintManager::FillRectAndFrameRgb(CDC* dc, CRect rect, COLORREF frameColor, COLORREF fillColor)
{
    // Takes RGB values directly; there is no -1 check, and the fill and frame are left to
    // XTPIsSkinColor.
    XTPFillSkinColor(dc, &rect, fillColor);
    if (frameColor != fillColor)
        XTPFrameSkinColor(dc, &rect, frameColor, frameColor);
}

void CXTPPaintManager::GradientFillRgb(CDC* dc, CRect rect, COLORREF color1, COLORREF color2, BOOL horizontal,
                                       LPCRECT clip)
{
    // A gradient with one end missing is drawn solid in the other; with both missing, not at all.
    if (!XTPIsSkinColor(color1) && !XTPIsSkinColor(color2))
        return;
    color1 = XTPSkinColorOr(color1, color2);
    color2 = XTPSkinColorOr(color2, color1);
    // With no clip given, the gradient is clipped to its own rectangle.
    GetDrawHelpers()->GradientFillClipped(dc, &rect, color1, color2, horizontal, clip ? clip : static_cast<LPCRECT>(&rect));
}

void CXTPPaintManager::Draw3dRect(CDC* dc, CRect rect, COLORREF topLeft, COLORREF bottomRight)
{
    XTPFrameSkinColor(dc, &rect, GetColor(topLeft), GetColor(bottomRight));
}

void CXTPPaintManager::GradientFill(CDC* dc, CRect rect, COLORREF color1, COLORREF color2, BOOL horizontal,
                                    LPCRECT clip)
{
    GradientFillRgb(dc, rect, GetColor(color1), GetColor(color2), horizontal, clip);
}

void CXTPPaintManager::StripCaptionAmpersands(CString& text)
{
    StripAmpersands(text);
}

BOOL CXTPPaintManager::FontExists(const wchar_t* faceName)
{
    return IsFontInstalled(faceName);
}

// ---- the factory and the process-wide paint manager ----------------------------------------------

CXTPPaintManager* CreatePaintTheme(int theme)
{
    // Families are tried in order, Office, native, then default, and the first that recognises the
    // theme number makes the manager.
    CXTPPaintManager* paintManager = CreateOfficeFamilyTheme(theme);
    if (!paintManager)
        paintManager = CreateNativeFamilyTheme(theme);
    if (!paintManager)
        paintManager = CreateDefaultFamilyTheme(theme);
    paintManager->m_nThemeNumber = theme;
    return paintManager;
}

void SetCustomPaintManager(CXTPPaintManager* paintManager)
{
    if (!paintManager) {
        // A null manager installs a new default theme; any other is installed under
        // xtpThemeCustom.
        paintManager = CreatePaintTheme(xtpThemeDefault);
        if (paintManager)
            InstallGlobalPaintManager(paintManager, xtpThemeDefault);
        return;
    }
    InstallGlobalPaintManager(paintManager, xtpThemeCustom);
}

void SetGlobalPaintTheme(int theme)
{
    if (CXTPPaintManager* paintManager = CreatePaintTheme(theme))
        InstallGlobalPaintManager(paintManager, theme);
}

void ReleaseGlobalPaintManager()
{
    // The global pointer and the link source are cleared before the release, so the release never
    // finds itself through them; a later GetGlobalPaintManager builds a new default manager, and
    // the exit hook is not registered again.
    CXTPPaintManager* paintManager = g_pGlobalPaintManager;
    g_pGlobalPaintManager = nullptr;
    if (g_bLinkSourceInstalled) {
        g_bLinkSourceInstalled = false;
        SetGlobalPaintManagerSource(nullptr);
    }
    if (paintManager)
        paintManager->InternalRelease();
}

CXTPPaintManager* GetGlobalPaintManager()
{
    // The first request installs the default theme, which also registers the exit release.
    if (!g_pGlobalPaintManager)
        SetGlobalPaintTheme(xtpThemeDefault);
    return g_pGlobalPaintManager;
}
