// The tab colour sets beyond the classic one: Visual Studio 2003, Office 2003 with the three
// Windows XP schemes, the visual-style set ("TAB" and "TOOLBAR"), Visual Studio 2005, 2008 and
// 2010, and the two sets that read the resource images' style text. Each RefreshMetrics starts
// from its base class and overrides what differs; colours n below 63 are the colour manager's.
#include "toolkit/docking/XTPTabPaintManager.h"
#include "toolkit/docking/XTPTabPaintHelpers.h"

#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPOsVersion.h"
#include "toolkit/foundation/XTPResourceImage.h"

#include <vssym32.h>

#include <algorithm>

using namespace tabpaint;

namespace {

// Every colour lookup in these sets goes through here to ManagerColour. The index is either a
// Windows COLOR_ constant or one of the colour manager's numbered entries.
COLORREF TabColour(int index)
{
    return ManagerColour(index);
}

// An item with no tab manager is treated as a top tab, so the gradient direction and the rectangle
// math still get a valid position.
int TabPositionOf(const CXTPTabManagerItem* item)
{
    return item->GetTabManager() ? item->GetTabManager()->GetPosition() : xtpTabPositionTop;
}

// The Office 2003 tab face: 30 % of the face over white at the header's outer side, the face itself
// toward the client area.
COLORREF FillOfficeTab(const CXTPTabPaintManagerColorSet* set, CDC* pDC, const CRect& rc, COLORREF face, int position)
{
    // Blending an unset colour would make a real one out of it.
    if (!IsSet(face))
        return face;
    // The returned colour is the unblended face, not the lighter end, so callers that use it for
    // text or borders get the tab's base colour.
    set->FillGradient(pDC, rc, BlendColors(face, RGB(255, 255, 255), 0.3), face, position);
    return face;
}

// Holds the ten colours of one Luna scheme. Values that are the same in every scheme, such as the
// white light line and the orange selected face, are not stored here; ApplyOfficeScheme writes
// them as constants.
struct OfficeSchemeColours {
    COLORREF frame, darkShadow, shadow, buttonBorder, headerOuter, headerInner, normalFace, hotFace, secondOuter,
        secondInner;
};

// Blue (schemes 1, 4, 5), olive (2) and silver (3).
const OfficeSchemeColours kOfficeTabSchemes[3] = {
    {RGB(59, 97, 156), RGB(0, 53, 154), RGB(117, 166, 241), RGB(0, 0, 128), RGB(196, 218, 250), RGB(252, 253, 254),
     RGB(162, 192, 246), RGB(255, 240, 201), RGB(158, 190, 245), RGB(196, 218, 250)},
    {RGB(96, 128, 88), RGB(96, 119, 107), RGB(176, 194, 140), RGB(63, 93, 56), RGB(242, 241, 228), RGB(252, 254, 254),
     RGB(208, 222, 170), RGB(255, 240, 199), RGB(217, 217, 167), RGB(242, 241, 228)},
    {RGB(124, 124, 148), RGB(118, 116, 146), RGB(186, 185, 206), RGB(75, 75, 111), RGB(243, 243, 247),
     RGB(252, 254, 254), RGB(217, 217, 230), RGB(255, 238, 194), RGB(215, 215, 229), RGB(243, 243, 247)},
};

// Scheme 2 maps to the olive row and scheme 3 to the silver row. Every other value maps to the
// blue row, including values outside 1 to 5; for example, scheme 4 gives kOfficeTabSchemes[0].
const OfficeSchemeColours& OfficeTabScheme(int scheme)
{
    return kOfficeTabSchemes[scheme == 2 ? 1 : scheme == 3 ? 2 : 0];
}

void ApplyOfficeScheme(CXTPTabPaintManager::CColorSetOffice2003& set, const OfficeSchemeColours& c)
{
    // Only standard values are written. Some scheme colours fill two members: frame goes to the
    // frame and selected-tab borders, darkShadow to the third property-page entry and the tab
    // border, and shadow to the second property-page entry and the light line.
    set.m_clrFrameBorder.SetStandardValue(c.frame);
    set.m_clrSelectedTabBorder.SetStandardValue(c.frame);
    set.m_csPropertyPage[2].SetStandardValue(c.darkShadow);
    set.m_clrTabBorder.SetStandardValue(c.darkShadow);
    set.m_csPropertyPage[1].SetStandardValue(c.shadow);
    set.m_clrTabLightLine.SetStandardValue(c.shadow);
    set.m_clrTabLightLine2.SetStandardValue(RGB(255, 255, 255));
    set.m_clrButtonSelected.SetStandardSolid(RGB(255, 192, 111));
    set.m_clrButtonBorderHot.SetStandardSolid(c.buttonBorder);
    // The header and auto-hide faces take a pair of colours (outer, inner); the normal, hot and
    // navigate-border colours take one each.
    set.m_clrHeaderFace.SetStandardValue(c.headerOuter, c.headerInner);
    set.m_clrNormalFace.SetStandardValue(c.normalFace);
    set.m_clrSelectedFace.SetStandardValue(RGB(255, 194, 115));
    set.m_clrHighlightFace.SetStandardValue(c.hotFace);
    set.m_clrAutoHideFace.SetStandardValue(c.secondOuter, c.secondInner);
    set.m_clrNavigateButtonBorder.SetStandardValue(c.buttonBorder);
}

bool ResourceImagesValid()
{
    return GetResourceImages()->IsValid() != FALSE;
}

COLORREF StyleColour(const wchar_t* section, const wchar_t* key)
{
    // kUnset is passed to GetColor as the default colour for the lookup.
    return GetResourceImages()->GetColor(section, key, kUnset);
}

}    // namespace

// ---- Visual Studio 2003 ----

void CXTPTabPaintManager::CColorSetVisualStudio2003::RefreshMetrics()
{
    // The default set's colours are the starting point; only the header face, the text and the
    // auto-hide face change here.
    CColorSetDefault::RefreshMetrics();
    // With no paint manager the appearance is taken as 0. Excel and state-button appearances keep
    // the default header face; every other appearance gets flat colour 48.
    const int appearance = m_pPaintManager ? m_pPaintManager->GetAppearance() : 0;
    if (appearance != xtpTabAppearanceExcel && appearance != xtpTabAppearanceStateButtons)
        m_clrHeaderFace.SetStandardSolid(TabColour(48));
    // Only the Visual Studio appearance changes text: normal and inactive tabs both use colour 49,
    // so they look the same.
    if (appearance == xtpTabAppearanceVisualStudio) {
        m_clrNormalText.SetStandardValue(TabColour(49));
        m_clrInactiveText.SetStandardValue(TabColour(49));
    }
    // This runs after the header face is final. On full-colour displays the auto-hide face is the
    // header's dark end, which is colour 48 for most appearances or the default's for Excel and
    // state buttons; low-colour displays get plain COLOR_3DFACE.
    m_clrAutoHideFace.SetStandardSolid(GetColorManager()->IsLowColor() ? TabColour(COLOR_3DFACE)
                                                                       : m_clrHeaderFace.clrDark.GetEffective());
}

void CXTPTabPaintManager::CColorSetVisualStudio2003::FillNavigateButton(CDC* pDC, CXTPTabManagerNavigateButton* button,
                                                                        CRect& rc)
{
    const int appearance = m_pPaintManager ? m_pPaintManager->GetAppearance() : 0;
    // Excel and state-button appearances draw navigate buttons the default way and skip the text
    // colour below.
    if (appearance == xtpTabAppearanceExcel || appearance == xtpTabAppearanceStateButtons) {
        CColorSetDefault::FillNavigateButton(pDC, button, rc);
        return;
    }
    // Disabled or idle buttons get no frame, only the text colour. Pressed buttons get a sunken
    // frame (button-text colour first) and hot buttons a raised one.
    if (button->IsEnabled()) {
        if (button->IsPressed()) {
            Frame3dSafe(pDC, rc, TabColour(COLOR_BTNTEXT), TabColour(COLOR_3DFACE));
            // rc is a reference, so the caller's rectangle moves one pixel right and down, and
            // whatever is drawn into it next looks pushed in.
            rc.OffsetRect(1, 1);
        } else if (button->IsHot()) {
            Frame3dSafe(pDC, rc, TabColour(COLOR_3DFACE), TabColour(COLOR_BTNTEXT));
        }
    }
    // Set for every button state, enabled or not.
    pDC->SetTextColor(TabColour(49));
}

// ---- Office 2003 ----

void CXTPTabPaintManager::CColorSetOffice2003::RefreshMetrics()
{
    CColorSetDefault::RefreshMetrics();
    // Classic colours come first; the Luna block below replaces most of them when scheme 1 to 5 is
    // active. The header face runs from COLOR_3DFACE to a mix of it with COLOR_WINDOW.
    m_clrHeaderFace.SetStandardValue(TabColour(COLOR_3DFACE),
                                     CXTPColorManager::MixColors(TabColour(COLOR_3DFACE), TabColour(COLOR_WINDOW), 205));
    m_clrButtonSelected.SetStandardSolid(TabColour(36));
    m_clrButtonBorderHot.SetStandardSolid(TabColour(37));
    m_clrHighlightFace.SetStandardValue(TabColour(36));
    m_clrPressedFace.SetStandardValue(TabColour(33));
    m_clrHighlightText.SetStandardValue(TabColour(COLOR_BTNTEXT));
    // Copies the classic header face now. ApplyOfficeScheme later sets the auto-hide face on its
    // own, so under Luna the two differ.
    m_clrAutoHideFace.SetStandardValueFrom(m_clrHeaderFace);
    // The classic look has no navigate-button border colour; only the Luna schemes give it one.
    m_clrNavigateButtonBorder.SetStandardValue(kUnset);
    // Reset on every refresh, so leaving a Luna scheme also drops the Luna drawing in
    // FillNavigateButton.
    m_bLunaTheme = FALSE;

    // With Luna colours disabled, neither branch runs and the selected face keeps the default
    // set's value.
    if (!m_pPaintManager || !m_pPaintManager->IsLunaColorsDisabled()) {
        const int scheme = GetColorManager()->GetCurrentSystemTheme();
        if (scheme >= 1 && scheme <= 5) {
            ApplyOfficeScheme(*this, OfficeTabScheme(scheme));
            m_bLunaTheme = TRUE;
        } else {
            // Scheme 0, or any value above 5, gets colour 36 as the selected face.
            m_clrSelectedFace.SetStandardValue(TabColour(36));
        }
    }
    // Under Luna only, pressed tabs get a strong orange instead of colour 33.
    if (m_bLunaTheme)
        m_clrPressedFace.SetStandardValue(RGB(254, 142, 75));

    // Read after the scheme is applied, so the Excel borders follow the Luna frame colour.
    const COLORREF frame = m_clrFrameBorder;
    // In both six-entry Excel arrays, the first three entries get the frame colour and the last
    // three are unset. Normal entries also take the selected entries' custom value, so a custom
    // colour on a selected entry carries over.
    for (int i = 0; i < 6; ++i) {
        m_csExcelSelected[i].SetStandardValue(i < 3 ? frame : kUnset);
        m_csExcelNormal[i].SetStandardValue(i < 3 ? frame : kUnset);
        m_csExcelNormal[i].SetCustomValue(m_csExcelSelected[i].m_clrCustomValue);
    }
    // The state-button appearance overrides any scheme: the header and auto-hide faces become flat
    // COLOR_3DFACE.
    if (m_pPaintManager && m_pPaintManager->GetAppearance() == xtpTabAppearanceStateButtons) {
        m_clrHeaderFace.SetStandardSolid(TabColour(COLOR_3DFACE));
        m_clrAutoHideFace.SetStandardSolid(TabColour(COLOR_3DFACE));
    }
}

COLORREF CXTPTabPaintManager::CColorSetOffice2003::FillTab(CDC* pDC, CRect rc, CXTPTabManagerItem* item)
{
    // Pressed wins over highlighted, and both win over the state face from GetTabFaceColor; for
    // example, a pressed tab under the mouse uses m_clrPressedFace.
    COLORREF face = GetTabFaceColor(item);
    if (item->IsPressed())
        face = m_clrPressedFace;
    else if (item->IsHighlighted())
        face = m_clrHighlightFace;
    return FillOfficeTab(this, pDC, rc, face, TabPositionOf(item));
}

void CXTPTabPaintManager::CColorSetOffice2003::FillNavigateButton(CDC* pDC, CXTPTabManagerNavigateButton* button,
                                                                  CRect& rc)
{
    // The text colour is set before the early return, so disabled and idle buttons still draw
    // their glyph in COLOR_BTNTEXT.
    pDC->SetTextColor(TabColour(COLOR_BTNTEXT));
    const BOOL hot = button->IsHot();
    const BOOL pressed = button->IsPressed();
    if (!button->IsEnabled() || (!hot && !pressed))
        return;
    // Under Luna, a button that is both pressed and hot gets the darker orange gradient and a
    // hot-only or pressed-only one gets the light gradient; either way a frame in the scheme's
    // button border follows.
    if (m_bLunaTheme) {
        if (hot && pressed)
            GetDrawHelpers()->GradientFill(pDC, &rc, RGB(254, 142, 75), RGB(255, 207, 139), FALSE);
        else
            GetDrawHelpers()->GradientFill(pDC, &rc, RGB(255, 242, 200), RGB(255, 212, 151), FALSE);
        Frame3dSafe(pDC, rc, m_clrNavigateButtonBorder, m_clrNavigateButtonBorder);
        return;
    }
    // Only hot and pressed together count as pressed. A button pressed while the mouse is off it
    // uses the hot colours 32, 31 and 45 rather than 50, 33 and 47.
    const bool both = hot && pressed;
    FillRectSafe(pDC, rc, TabColour(both ? 50 : 32));
    Frame3dSafe(pDC, rc, TabColour(both ? 33 : 31), TabColour(both ? 33 : 31));
    pDC->SetTextColor(TabColour(both ? 47 : 45));
}

// ---- Visual Studio 2005 ----

void CXTPTabPaintManager::CColorSetVisualStudio2005::RefreshMetrics()
{
    // Starts from Office 2003, so with Luna colours enabled, or with no paint manager, Office
    // 2003's colours stand unchanged and only the gradient flag is cleared.
    CColorSetOffice2003::RefreshMetrics();
    m_bGradientButton = FALSE;
    // Everything below runs only when Luna colours are disabled. Office 2003 then left
    // m_bLunaTheme FALSE, yet the system theme is still read here to choose header colours.
    if (!m_pPaintManager || !m_pPaintManager->IsLunaColorsDisabled())
        return;
    m_clrSelectedFace.SetStandardValue(TabColour(COLOR_WINDOW));
    m_clrSelectedText.SetStandardValue(TabColour(COLOR_WINDOWTEXT));
    m_clrHighlightFace.SetStandardValue(TabColour(36));
    m_clrPressedFace.SetStandardValue(TabColour(33));
    m_clrHighlightText.SetStandardValue(TabColour(COLOR_BTNTEXT));
    const int scheme = GetColorManager()->GetCurrentSystemTheme();
    // Blue and olive (1 and 2) share a header colour, and silver (3) also lightens normal tabs.
    // Schemes 4, 5 and all others keep flat fills.
    if (scheme == 1 || scheme == 2) {
        m_clrHeaderFace.SetStandardSolid(RGB(228, 226, 213));
        m_bGradientButton = TRUE;
    } else if (scheme == 3) {
        m_clrNormalFace.SetStandardValue(RGB(245, 245, 248));
        m_clrHeaderFace.SetStandardSolid(RGB(238, 238, 238));
        m_bGradientButton = TRUE;
    }
    // Applies whatever the scheme.
    m_clrSelectedTabBorder.SetStandardValue(TabColour(57));
    m_clrFrameBorder.SetStandardValue(TabColour(57));
}

COLORREF CXTPTabPaintManager::CColorSetVisualStudio2005::FillTab(CDC* pDC, CRect rc, CXTPTabManagerItem* item)
{
    // The highlight face wins even on the selected tab; pressed tabs have no face of their own
    // here.
    const COLORREF face = item->IsHighlighted() ? static_cast<COLORREF>(m_clrHighlightFace) : GetTabFaceColor(item);
    // Gradient fills happen only when RefreshMetrics set m_bGradientButton (schemes 1 to 3 with
    // Luna colours disabled); otherwise the tab gets a flat fill.
    if (m_bGradientButton)
        return FillOfficeTab(this, pDC, rc, face, TabPositionOf(item));
    FillRectSafe(pDC, rc, face);
    return face;
}

// ---- Visual Studio 2008 ----

void CXTPTabPaintManager::CColorSetVisualStudio2008::RefreshMetrics()
{
    CColorSetOffice2003::RefreshMetrics();
    m_bGradientButton = FALSE;
    // This is the same gate as in Visual Studio 2005: without a paint manager, or with Luna
    // colours on, Office 2003's colours stand.
    if (!m_pPaintManager || !m_pPaintManager->IsLunaColorsDisabled())
        return;
    m_clrSelectedText.SetStandardValue(TabColour(COLOR_WINDOWTEXT));
    m_clrPressedFace.SetStandardValue(TabColour(33));
    m_clrHighlightText.SetStandardValue(TabColour(COLOR_BTNTEXT));
    m_clrSelectedTabBorder.SetStandardValue(TabColour(57));
    m_clrFrameBorder.SetStandardValue(TabColour(57));
    // Flat classic faces come first; for schemes 1 to 5 the row below replaces the selected, hot
    // and frame colours.
    m_clrSelectedFace.SetStandardValue(TabColour(COLOR_3DFACE));
    m_clrHighlightFace.SetStandardValue(TabColour(COLOR_WINDOW));
    m_clrNormalFace.SetStandardValue(TabColour(COLOR_3DFACE));
    m_clrHeaderFace.SetStandardSolid(TabColour(COLOR_3DFACE));

    struct Row {
        COLORREF selected, hot, frame, normal;
    };
    const int scheme = GetColorManager()->GetCurrentSystemTheme();
    if (scheme < 1 || scheme > 5)
        return;
    // The blue row is used for schemes 1 and 4. Only scheme 5 sets a normal face; kUnset elsewhere
    // leaves it at COLOR_3DFACE, so scheme 4, for example, keeps a 3D-face normal tab.
    Row row = {RGB(193, 210, 238), RGB(167, 191, 227), RGB(152, 181, 226), kUnset};
    if (scheme == 2)
        row = {RGB(182, 198, 141), RGB(175, 175, 142), RGB(147, 160, 112), kUnset};
    else if (scheme == 3)
        row = {RGB(225, 226, 236), RGB(255, 201, 128), RGB(147, 145, 176), kUnset};
    else if (scheme == 5)
        row = {RGB(210, 230, 250), RGB(129, 208, 241), RGB(105, 161, 191), RGB(152, 180, 210)};
    m_bGradientButton = TRUE;
    m_clrSelectedFace.SetStandardValue(row.selected);
    m_clrHighlightFace.SetStandardValue(row.hot);
    m_clrFrameBorder.SetStandardValue(row.frame);
    m_clrSelectedTabBorder.SetStandardValue(row.frame);
    if (IsSet(row.normal))
        m_clrNormalFace.SetStandardValue(row.normal);
}

COLORREF CXTPTabPaintManager::CColorSetVisualStudio2008::FillTab(CDC* pDC, CRect rc, CXTPTabManagerItem* item)
{
    COLORREF face = GetTabFaceColor(item);
    // A selected tab keeps its selected face even under the mouse.
    if (item->IsHighlighted() && !item->IsSelected())
        face = m_clrHighlightFace;
    // Selected tabs always get the near-white-to-face gradient; other tabs get it only when a
    // scheme set m_bGradientButton.
    if (item->IsSelected() || m_bGradientButton)
        FillGradient(pDC, rc, RGB(253, 253, 253), face, TabPositionOf(item));
    else
        FillRectSafe(pDC, rc, face);
    return face;
}

// ---- Visual Studio 2010 ----

CXTPTabPaintManager::CColorSetVisualStudio2010::CColorSetVisualStudio2010(BOOL bLightSelection)
    : m_bLightSelection(bLightSelection)
{
    // The header's woven look: a 4 x 4 tile, rows in memory order (bottom row first).
    const COLORREF a = RGB(41, 57, 86);
    const COLORREF b = RGB(45, 63, 92);
    const COLORREF c = RGB(53, 73, 106);
    const COLORREF tile[16] = {a, b, b, b, c, b, b, b, b, b, a, b, b, b, c, b};
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 4;
    // A positive height makes the DIB bottom-up, which matches the tile's row order.
    info.bmiHeader.biHeight = 4;
    info.bmiHeader.biPlanes = 1;
    // At 32 bits with BI_RGB, each pixel is a DWORD laid out as 0x00RRGGBB.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // A DIB_RGB_COLORS section needs no DC; bits receives a pointer to the pixel memory.
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return;
    if (bits) {
        DWORD* pixels = static_cast<DWORD*>(bits);
        for (int i = 0; i < 16; ++i)
            pixels[i] = (static_cast<DWORD>(GetRValue(tile[i])) << 16) | (GetGValue(tile[i]) << 8) | GetBValue(tile[i]);
        // The bitmap handle is deleted below whether or not the brush was made; only the brush is
        // kept.
        m_brushHeader = ::CreatePatternBrush(bitmap);
    }
    ::DeleteObject(bitmap);
}

CXTPTabPaintManager::CColorSetVisualStudio2010::~CColorSetVisualStudio2010()
{
    // Frees the pattern brush if the constructor created one.
    if (m_brushHeader)
        ::DeleteObject(m_brushHeader);
}

void CXTPTabPaintManager::CColorSetVisualStudio2010::RefreshMetrics()
{
    // Office 2003's scheme colours are replaced almost entirely by the fixed dark colours below.
    CColorSetOffice2003::RefreshMetrics();
    // Re-read on each refresh; FillTab reads m_bVista to decide on the selected tab's gloss.
    m_bVista = GetOsVersionCache().IsVistaOrLater();
    m_clrInactiveText.SetStandardValue(RGB(206, 212, 221));
    m_clrDisabledText.SetStandardValue(RGB(206, 212, 221));
    m_clrSelectedText.SetStandardValue(RGB(0, 0, 0));
    m_clrHighlightText.SetStandardValue(RGB(255, 255, 255));
    m_clrNormalText.SetStandardValue(RGB(255, 255, 255));
    m_clrNormalFace.SetStandardValue(RGB(74, 93, 128));
    m_clrSelectedFace.SetStandardValue(RGB(255, 232, 166));
    m_clrPressedFace.SetStandardValue(RGB(255, 232, 166));
    m_clrHighlightFace.SetStandardValue(RGB(95, 107, 117));
    m_clrHeaderFace.SetStandardSolid(RGB(45, 63, 92));
    m_clrAutoHideFace.SetStandardSolid(RGB(45, 63, 92));
    // The only member set through SetCustomValue here; the others get standard values.
    m_clrNavigateButtonBorder.SetCustomValue(RGB(229, 195, 101));
    m_clrFrameBorder.SetStandardValue(RGB(47, 65, 95));
    m_clrSelectedTabBorder.SetStandardValue(RGB(47, 65, 95));
    m_clrTabBorder.SetStandardValue(RGB(155, 167, 183));
    m_clrSpare.SetStandardValue(RGB(155, 167, 183));
    m_clrTabLightLine.SetStandardValue(RGB(41, 58, 86));
    m_clrTabLightLine2.SetStandardValue(RGB(41, 58, 86));
    // Before Vista, three faces get different values.
    if (!m_bVista) {
        m_clrHighlightFace.SetStandardValue(RGB(74, 93, 115));
        m_clrNormalFace.SetStandardValue(RGB(57, 81, 115));
        m_clrSelectedFace.SetStandardValue(RGB(255, 243, 206));
    }
    // Applied last, so a light selection is white on every OS version.
    if (m_bLightSelection)
        m_clrSelectedFace.SetStandardValue(RGB(255, 255, 255));
}

void CXTPTabPaintManager::CColorSetVisualStudio2010::SetTabTextColor(CDC* pDC, CXTPTabManagerItem* item)
{
    // The order decides when several states apply: disabled beats selected, and selected beats
    // highlighted, so a disabled selected tab uses m_clrDisabledText. An unset colour leaves the
    // DC's text colour as it was.
    COLORREF colour = m_clrNormalText;
    if (!item->IsEnabled())
        colour = m_clrDisabledText;
    else if (item->IsSelected())
        colour = m_clrSelectedText;
    else if (item->IsHighlighted())
        colour = m_clrHighlightText;
    if (IsSet(colour))
        pDC->SetTextColor(colour);
}

void CXTPTabPaintManager::CColorSetVisualStudio2010::FillHeader(CDC* pDC, CRect rc, CXTPTabManager*)
{
    // Empty rectangles draw nothing. The woven brush is used when the constructor made it;
    // otherwise the fill is the dark end of the header face.
    if (rc.IsRectEmpty())
        return;
    if (m_brushHeader) {
        ::FillRect(pDC->GetSafeHdc(), &rc, m_brushHeader);
        return;
    }
    FillRectSafe(pDC, rc, m_clrHeaderFace.clrDark);
}

COLORREF CXTPTabPaintManager::CColorSetVisualStudio2010::FillTab(CDC* pDC, CRect rc, CXTPTabManagerItem* item)
{
    const int position = TabPositionOf(item);
    // A selected tab gets a flat selected face, then, on Vista without light selection, a gradient
    // over its outer half.
    if (item->IsSelected()) {
        FillRectSafe(pDC, rc, m_clrSelectedFace);
        if (m_bVista && !m_bLightSelection) {
            CRect half = rc;
            const bool horizontal = position == xtpTabPositionTop || position == xtpTabPositionBottom;
            const int thickness = horizontal ? rc.Height() : rc.Width();
            // The fourth margin is the client side in top-tab terms, so half the thickness is
            // trimmed from there. For example, a 21-pixel-high top tab keeps its top 11 rows for
            // the gradient.
            CXTPTabPaintManagerAppearanceSet::DeflateRectForTabPosition(half, 0, 0, 0, thickness / 2, position);
            FillGradient(pDC, half, RGB(255, 252, 242), RGB(255, 243, 207), position);
        }
    } else if (item->IsHighlighted()) {
        // Hot tabs fade from a fixed grey into the highlight face.
        FillGradient(pDC, rc, RGB(109, 117, 118), m_clrHighlightFace, position);
    } else {
        FillRectSafe(pDC, rc, GetTabFaceColor(item));
    }
    // The highlight face is returned whatever state was drawn.
    return m_clrHighlightFace;
}

void CXTPTabPaintManager::CColorSetVisualStudio2010::FillNavigateButton(CDC* pDC, CXTPTabManagerNavigateButton* button,
                                                                        CRect& rc)
{
    // Glyph colour: light grey for buttons without an item and for highlighted unselected items,
    // brown on the selected tab, and dark blue on plain tabs.
    COLORREF glyph = RGB(206, 212, 221);
    if (CXTPTabManagerItem* item = button->GetItem()) {
        if (item->IsSelected())
            glyph = RGB(117, 99, 61);
        else if (!item->IsHighlighted())
            glyph = RGB(41, 56, 82);
    }
    const BOOL hot = button->IsHot();
    const BOOL pressed = button->IsPressed();
    // Enabled buttons that are hot or pressed get a light fill (the selected-face yellow when
    // both), the custom border colour and a black glyph, overriding the choice above.
    if (button->IsEnabled() && (hot || pressed)) {
        FillRectSafe(pDC, rc, hot && pressed ? RGB(255, 232, 166) : RGB(255, 252, 244));
        Frame3dSafe(pDC, rc, m_clrNavigateButtonBorder, m_clrNavigateButtonBorder);
        glyph = RGB(0, 0, 0);
    }
    pDC->SetTextColor(glyph);
}

// ---- Office 2007 and Access ----

void CXTPTabPaintManager::CColorSetOffice2007::RefreshMetrics()
{
    CColorSetOffice2003::RefreshMetrics();
    // With resource images, the colours come from the style text's TabManager, Ribbon and Window
    // sections; without them, the blue Luna scheme is used.
    if (ResourceImagesValid()) {
        const COLORREF frame = StyleColour(L"TabManager", L"FrameBorder");
        m_clrFrameBorder.SetStandardValue(frame);
        m_clrSelectedTabBorder.SetStandardValue(frame);
        const COLORREF dark = StyleColour(L"TabManager", L"DarkShadow");
        m_csPropertyPage[2].SetStandardValue(dark);
        m_clrTabBorder.SetStandardValue(dark);
        const COLORREF light = StyleColour(L"TabManager", L"LightShadow");
        m_csPropertyPage[1].SetStandardValue(light);
        m_clrTabLightLine.SetStandardValue(light);
        // The second light line stays white, as in ApplyOfficeScheme.
        m_clrTabLightLine2.SetStandardValue(RGB(255, 255, 255));
        const COLORREF ribbon = StyleColour(L"Ribbon", L"RibbonFace");
        m_clrHeaderFace.SetStandardSolid(ribbon);
        m_clrAutoHideFace.SetStandardSolid(ribbon);
        m_clrNormalFace.SetStandardValue(StyleColour(L"Window", L"ButtonFace"));
        m_clrSelectedFace.SetStandardValue(StyleColour(L"Window", L"HighlightChecked"));
        m_clrHighlightFace.SetStandardValue(StyleColour(L"Window", L"HighlightSelected"));
        m_clrNavigateButtonBorder.SetStandardValue(StyleColour(L"Window", L"WindowFrame"));
        const COLORREF text = StyleColour(L"Ribbon", L"TabNormalText");
        m_clrHighlightText.SetStandardValue(text);
        m_clrNormalText.SetStandardValue(text);
        m_clrSelectedText.SetStandardValue(StyleColour(L"Ribbon", L"TabSelectedText"));
    } else {
        // The fallback takes the pressed face and hot text from the colour manager, then applies
        // the blue scheme whatever the system theme is.
        m_clrPressedFace.SetStandardValue(TabColour(33));
        m_clrHighlightText.SetStandardValue(TabColour(COLOR_BTNTEXT));
        ApplyOfficeScheme(*this, OfficeTabScheme(1));
    }
    // Runs after either branch, so navigate buttons use the normal text colour just set.
    m_clrNavigateButton.SetStandardValue(m_clrNormalText);
    // Set in both branches, unlike Office 2003, where it depends on the system scheme.
    m_bLunaTheme = TRUE;
}

void CXTPTabPaintManager::CColorSetOffice2007::FillNavigateButton(CDC* pDC, CXTPTabManagerNavigateButton* button,
                                                                  CRect& rc)
{
    // Without resource images, the default set draws the button, not Office 2003.
    if (!ResourceImagesValid()) {
        CColorSetDefault::FillNavigateButton(pDC, button, rc);
        return;
    }
    // Only buttons not tied to a tab item get this colour; the others keep whatever text colour
    // the DC holds.
    if (!button->GetItem())
        pDC->SetTextColor(m_clrNavigateButton);
    if (!button->IsEnabled() || (!button->IsHot() && !button->IsPressed()))
        return;
    if (rc.IsRectEmpty())
        return;
    if (CXTPResourceImage* image = GetResourceImages()->GetImage(L"TOOLBARBUTTONS22")) {
        // Pressed buttons take state rectangle 1 of the image and hot ones state 0. If the image
        // is missing, nothing is drawn, but the text still turns black.
        const CRect src = image->GetStateRect(button->IsPressed() ? 1 : 0, 4);
        image->DrawImage(pDC, rc, src, CRect(8, 8, 8, 8));
    }
    pDC->SetTextColor(RGB(0, 0, 0));
}

void CXTPTabPaintManager::CColorSetOffice2007Access::RefreshMetrics()
{
    CColorSetOffice2007::RefreshMetrics();
    // Access builds on Office 2007 and changes nothing when there are no resource images.
    if (!ResourceImagesValid())
        return;
    m_clrSelectedText.SetStandardValue(RGB(0, 0, 0));
    m_clrHighlightText.SetStandardValue(RGB(0, 0, 0));
    m_clrNormalText.SetStandardValue(RGB(0, 0, 0));
    const COLORREF border = StyleColour(L"TabManager", L"AccessBorder");
    m_clrFrameBorder.SetStandardValue(border);
    m_clrSelectedTabBorder.SetStandardValue(border);
    const COLORREF header = StyleColour(L"TabManager", L"AccessHeader");
    m_clrHeaderFace.SetStandardSolid(header);
    m_clrAutoHideFace.SetStandardSolid(header);
    // Office 2007 copied the normal text colour into the navigate-button colour before it became
    // black here. Reading TabNormalText again keeps navigate buttons in the style's colour.
    m_clrNavigateButton.SetStandardValue(StyleColour(L"Ribbon", L"TabNormalText"));
}

// ---- the visual style ----

CXTPTabPaintManager::CColorSetWinNative::CColorSetWinNative() : m_themeTab(TRUE), m_themeToolbar(TRUE) {}

void CXTPTabPaintManager::CColorSetWinNative::RefreshMetrics()
{
    // Default colours stay wherever the theme gives none, or wherever the application is not
    // themed.
    CColorSetDefault::RefreshMetrics();
    m_themeTab.OpenThemeData(nullptr, L"TAB");
    if (m_themeTab.IsAppThemed()) {
        // Themed tabs clear every property-page colour.
        for (CXTPPaintManagerColor& colour : m_csPropertyPage)
            colour.SetStandardValue(kUnset);
        COLORREF colour = 0;
        // A GetThemeColor call that fails leaves its member at the default set's value.
        if (SUCCEEDED(m_themeTab.GetThemeColor(TABP_PANE, 0, TMT_FILLCOLORHINT, &colour)))
            m_clrPaneFace.SetStandardValue(colour);
        // Normal and inactive tabs share the normal-state text colour.
        if (SUCCEEDED(m_themeTab.GetThemeColor(TABP_TOPTABITEM, TIS_NORMAL, TMT_TEXTCOLOR, &colour))) {
            m_clrNormalText.SetStandardValue(colour);
            m_clrInactiveText.SetStandardValue(colour);
        }
        if (SUCCEEDED(m_themeTab.GetThemeColor(TABP_TOPTABITEM, TIS_HOT, TMT_TEXTCOLOR, &colour)))
            m_clrHighlightText.SetStandardValue(colour);
        if (SUCCEEDED(m_themeTab.GetThemeColor(TABP_TOPTABITEM, TIS_SELECTED, TMT_TEXTCOLOR, &colour)))
            m_clrSelectedText.SetStandardValue(colour);
    }
    // The toolbar theme is opened whether or not the tab theme is active; FillStateButton and
    // FillNavigateButton check it separately.
    m_themeToolbar.OpenThemeData(nullptr, L"TOOLBAR");
}

BOOL CXTPTabPaintManager::CColorSetWinNative::IsAppThemed() const
{
    // const_cast is needed because the wrapper's IsAppThemed is not const.
    return const_cast<CXTPWinThemeWrapper&>(m_themeTab).IsAppThemed();
}

COLORREF CXTPTabPaintManager::CColorSetWinNative::FillClientArea(CDC* pDC, CRect rc, CXTPTabManager* manager)
{
    // Unthemed managers use the default fill. When themed, the pane grows one pixel toward the
    // tabs for bottom and right strips before drawing. The return value is m_clrPaneFace, which
    // holds either the theme's fill hint or the default value.
    if (!IsAppThemed())
        return CColorSetDefault::FillClientArea(pDC, rc, manager);
    const int position = manager->GetPosition();
    if (position == xtpTabPositionBottom)
        rc.bottom += 1;
    else if (position == xtpTabPositionRight)
        rc.right += 1;
    if (!rc.IsRectEmpty())
        m_themeTab.DrawThemeBackground(pDC->GetSafeHdc(), TABP_PANE, 0, &rc, nullptr);
    return m_clrPaneFace;
}

void CXTPTabPaintManager::CColorSetWinNative::AdjustHeaderClip(CDC* pDC, CRect rc, CXTPTabManager* manager)
{
    if (!IsAppThemed())
        return;
    // The pane's rounded corner nearest the first tab stays visible beside the selected tab.
    switch (manager->GetPosition()) {
    // Each case removes one pixel from the clip: at (left, bottom − 2) for bottom strips, at
    // (right − 2, top) for right strips, and at the top-left pixel for top and left strips.
    case xtpTabPositionBottom: pDC->ExcludeClipRect(rc.left, rc.bottom - 2, rc.left + 1, rc.bottom - 1); break;
    case xtpTabPositionRight: pDC->ExcludeClipRect(rc.right - 2, rc.top, rc.right - 1, rc.top + 1); break;
    default: pDC->ExcludeClipRect(rc.left, rc.top, rc.left + 1, rc.top + 1); break;
    }
}

CRect CXTPTabPaintManager::CColorSetWinNative::ThemedTabRect(CRect rc, int position, BOOL selected)
{
    // Selected top tabs reach 2 pixels further down and selected left tabs 1 pixel to the right;
    // then each position grows outward. For example, a selected top tab (10, 0, 60, 20) becomes
    // (10, 0, 60, 22) and then (9, −1, 61, 22).
    if (selected) {
        if (position == xtpTabPositionTop)
            rc.bottom += 2;
        else if (position == xtpTabPositionLeft)
            rc.right += 1;
    }
    switch (position) {
    case xtpTabPositionTop: rc.InflateRect(1, 1, 1, 0); break;
    case xtpTabPositionLeft: rc.InflateRect(1, 1, 0, 1); break;
    case xtpTabPositionBottom: rc.InflateRect(1, 0, 1, 2); break;
    default: rc.InflateRect(0, 1, 2, 1); break;
    }
    return rc;
}

COLORREF CXTPTabPaintManager::CColorSetWinNative::FillTab(CDC* pDC, CRect rc, CXTPTabManagerItem* item)
{
    if (!IsAppThemed())
        return CColorSetDefault::FillTab(pDC, rc, item);
    if (rc.IsRectEmpty())
        return kUnset;
    CXTPTabManager* manager = item->GetTabManager();
    const int position = TabPositionOf(item);
    const BOOL selected = item->IsSelected();
    int part = TABP_TOPTABITEM;
    // Index 0 always uses the left-edge part, even when selected. The last tab uses the right-edge
    // part only when it is not selected, and a one-tab strip uses the left edge.
    if (item->GetIndex() == 0)
        part = TABP_TOPTABITEMLEFTEDGE;
    else if (manager && item->GetIndex() == manager->GetItemCount() - 1 && !selected)
        part = TABP_TOPTABITEMRIGHTEDGE;
    // Selected beats hot.
    const int state = selected ? TIS_SELECTED : item->IsHighlighted() ? TIS_HOT : TIS_NORMAL;
    const CRect target = ThemedTabRect(rc, position, selected);
    if (target.IsRectEmpty())
        return kUnset;
    HDC dc = pDC->GetSafeHdc();
    // Top tabs draw straight into the DC; every themed path returns kUnset.
    if (position == xtpTabPositionTop) {
        m_themeTab.DrawThemeBackground(dc, part, state, &target, nullptr);
        return kUnset;
    }
    // The style has only upright tab parts: draw one off-screen and turn its pixels into place.
    const CSize size = UprightSize(target, position);
    OffscreenDib upright(size.cx, size.cy);
    OffscreenDib turned(target.Width(), target.Height());
    // If either bitmap could not be made, the tab is not drawn.
    if (!upright.Valid() || !turned.Valid())
        return kUnset;
    const CRect whole(0, 0, size.cx, size.cy);
    ::SetBkColor(upright.DC(), TabColour(COLOR_3DFACE));
    ::ExtTextOutW(upright.DC(), 0, 0, ETO_OPAQUE, &whole, nullptr, 0, nullptr);
    m_themeTab.DrawThemeBackground(upright.DC(), part, state, &whole, nullptr);
    TurnPixels(upright, turned, position);
    ::BitBlt(dc, target.left, target.top, target.Width(), target.Height(), turned.DC(), 0, 0, SRCCOPY);
    return kUnset;
}

void CXTPTabPaintManager::CColorSetWinNative::FillStateButton(CDC* pDC, CRect rc, CXTPTabManagerItem* item)
{
    // Only selected items use the toolbar's checked look (hot-checked when highlighted);
    // everything else goes to the default set.
    if (!m_themeToolbar.IsAppThemed() || !item->IsSelected()) {
        CColorSetDefault::FillStateButton(pDC, rc, item);
        return;
    }
    if (!rc.IsRectEmpty())
        m_themeToolbar.DrawThemeBackground(pDC->GetSafeHdc(), TP_BUTTON, item->IsHighlighted() ? TS_HOTCHECKED : TS_CHECKED,
                                           &rc, nullptr);
}

void CXTPTabPaintManager::CColorSetWinNative::FillNavigateButton(CDC* pDC, CXTPTabManagerNavigateButton* button,
                                                                 CRect& rc)
{
    if (!m_themeToolbar.IsAppThemed()) {
        CColorSetDefault::FillNavigateButton(pDC, button, rc);
        return;
    }
    // Disabled buttons get no themed background but still get the text colour. For enabled
    // buttons, pressed beats hot.
    if (button->IsEnabled() && !rc.IsRectEmpty()) {
        const int state = button->IsPressed() ? TS_PRESSED : button->IsHot() ? TS_HOT : TS_NORMAL;
        m_themeToolbar.DrawThemeBackground(pDC->GetSafeHdc(), TP_BUTTON, state, &rc, nullptr);
    }
    pDC->SetTextColor(TabColour(COLOR_BTNTEXT));
}
