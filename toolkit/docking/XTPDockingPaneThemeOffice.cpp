// The Office families of docking themes: Office 2003 with its Outlook and 2007 descendants, the
// Word look of 2007 and 2010 (colours from the resource images' style text), and the Visio look.
#include "toolkit/docking/XTPDockingPaneTheme.h"

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"
#include "toolkit/docking/XTPTabPaintManager.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPOsVersion.h"
#include "toolkit/foundation/XTPResourceImage.h"

namespace XTPDockingPanePaintThemes {

namespace {

// The colours one Windows XP scheme gives the Office 2003 captions and table entries.
struct OfficeSchemeColours {
    // The caption fill of the system-coloured look when the scheme is in use: a light and a dark
    // end and the factor passed with them to the gradient setter.
    COLORREF normalLight, normalDark;
    float normalFactor;
    // Becomes the splitter colour of the scheme.
    COLORREF background;
    // Each eN is written to colour table entry N by OfficeApplySchemeEntries; e32 also fills
    // entries 37 and 50.
    COLORREF e38, e39, e40, e41, e43, e31, e32, e33, e36, e30;
};

// Used for system themes 1, 4 and 5 in Office 2003's RefreshMetrics, and as the fixed colours and
// fallbacks of Office 2007.
const OfficeSchemeColours OfficeSchemeBlue = {RGB(221, 236, 254), RGB(129, 169, 226), 0.75f, RGB(216, 231, 252),
                                              RGB(39, 65, 118), RGB(106, 140, 203), RGB(109, 150, 208),
                                              RGB(246, 246, 246), RGB(0, 45, 150), RGB(255, 238, 194),
                                              RGB(0, 0, 128), RGB(254, 128, 62), RGB(255, 192, 111),
                                              RGB(158, 190, 245)};
// Used for system theme 2; its normal caption factor is 0.3 rather than 0.75.
const OfficeSchemeColours OfficeSchemeOlive = {RGB(244, 247, 222), RGB(183, 198, 145), 0.3f, RGB(226, 231, 191),
                                               RGB(81, 94, 51), RGB(96, 128, 88), RGB(159, 174, 122),
                                               RGB(244, 244, 238), RGB(117, 141, 94), RGB(255, 238, 194),
                                               RGB(63, 93, 56), RGB(254, 128, 62), RGB(255, 192, 111),
                                               RGB(217, 217, 167)};
// Used for system theme 3.
const OfficeSchemeColours OfficeSchemeSilver = {RGB(249, 249, 255), RGB(156, 155, 183), 0.75f, RGB(223, 223, 234),
                                                RGB(84, 84, 117), RGB(110, 109, 143), RGB(168, 167, 190),
                                                RGB(253, 250, 255), RGB(124, 124, 148), RGB(255, 238, 194),
                                                RGB(75, 75, 111), RGB(254, 128, 62), RGB(255, 192, 111),
                                                RGB(215, 215, 229)};

// Writes one entry of a theme's colour table by its plain number.
void OfficeSetEntry(std::array<COLORREF, XPCOLOR_COUNT>& table, int index, COLORREF colour)
{
    // The int index is cast to the array's size type; callers pass only fixed numbers below the
    // table size.
    table[static_cast<size_t>(index)] = colour;
}

// The thirteen entries of a scheme (entry 47 black with them).
void OfficeApplySchemeEntries(std::array<COLORREF, XPCOLOR_COUNT>& table, const OfficeSchemeColours& c)
{
    // Writes only the listed entries; every other entry, including 51, 54 and 20, keeps its value,
    // so Office 2007 can set those before or after this call.
    OfficeSetEntry(table, 38, c.e38);
    OfficeSetEntry(table, 39, c.e39);
    OfficeSetEntry(table, 40, c.e40);
    OfficeSetEntry(table, 41, c.e41);
    OfficeSetEntry(table, 43, c.e43);
    OfficeSetEntry(table, 31, c.e31);
    OfficeSetEntry(table, 32, c.e32);
    // Entries 32, 37 and 50 all take the same colour.
    OfficeSetEntry(table, 37, c.e32);
    OfficeSetEntry(table, 50, c.e32);
    OfficeSetEntry(table, 33, c.e33);
    OfficeSetEntry(table, 36, c.e36);
    OfficeSetEntry(table, 30, c.e30);
    // Entry 47 is black in every scheme and is not stored in the struct.
    OfficeSetEntry(table, 47, RGB(0, 0, 0));
}

// COLORREF -1 has its high byte set, so no RGB() value can equal it; this is how a skin lookup
// reports a miss.
constexpr COLORREF OfficeSkinMissing = static_cast<COLORREF>(-1);

// A colour of the skin's style text, or -1 when there is no skin or no such key.
COLORREF OfficeSkinColour(const wchar_t* section, const wchar_t* key)
{
    // With no resource images, or with images that did not load, every key counts as missing.
    CXTPResourceImages* images = GetResourceImages();
    if (!images || !images->IsValid())
        return OfficeSkinMissing;
    // The sentinel is passed as the default, so a key the skin lacks comes back as the same -1.
    return images->GetColor(section, key, OfficeSkinMissing);
}

// Writes a skin colour only when the skin has it: an unset colour must never reach a table entry
// or a fill, where GDI would draw it as white.
BOOL OfficeReadSkin(const wchar_t* section, const wchar_t* key, COLORREF& target)
{
    // On a miss, target is left as it was, so a theme's own value stays when the skin has no such
    // key.
    const COLORREF colour = OfficeSkinColour(section, key);
    if (colour == OfficeSkinMissing)
        return FALSE;
    target = colour;
    return TRUE;
}

// The same read for a paint-manager colour: a found colour becomes its standard value, a missing
// one changes nothing.
BOOL OfficeReadSkin(const wchar_t* section, const wchar_t* key, CXTPPaintManagerColor& target)
{
    const COLORREF colour = OfficeSkinColour(section, key);
    if (colour == OfficeSkinMissing)
        return FALSE;
    target.SetStandardValue(colour);
    return TRUE;
}

// A one-pixel outline just inside rect, all four sides in one colour.
void OfficeFrameLines(CDC* pDC, const CRect& rect, COLORREF colour)
{
    // Draw3dRect with equal colours for top-left and bottom-right gives a flat frame with no
    // bevel.
    pDC->Draw3dRect(&rect, colour, colour);
}

// The bold caption font of the Outlook themes: the icon-title font in a chosen face.
LOGFONTW OfficeOutlookFont(const wchar_t* face)
{
    // Starts from the system's icon-title font, so charset and the other fields follow the system;
    // only face, weight and height are replaced.
    LOGFONTW font{};
    ::SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(font), &font, 0);
    // _TRUNCATE cuts a face name too long for lfFaceName rather than failing.
    wcsncpy_s(font.lfFaceName, face, _TRUNCATE);
    font.lfWeight = FW_BOLD;
    // A positive lfHeight asks GDI for a 20-unit cell height, whatever the system font's size was.
    font.lfHeight = 20;
    return font;
}

}    // namespace

// ---- Office 2003 ------------------------------------------------------------------------------

CXTPDockingPaneOffice2003Theme::CXTPDockingPaneOffice2003Theme()
{
    // Button style 2 and bold captions are shared by the Office families; descendants change the
    // gap, gripper and caption fill in their own constructors, which run after this one.
    m_nCaptionButtonStyle = 2;
    m_nCaptionFontGap = 7;
    m_bBoldCaption = TRUE;
    m_bDrawGripper = TRUE;
    m_bRoundedCaption = TRUE;
    // The docked tabs and the auto-hide panel tabs get the same flat property-page shape, Office
    // 2003 colours and hot tracking.
    for (CXTPTabPaintManager* tabs : {m_pTabPaintManager, m_pPanelPaintManager}) {
        tabs->SetAppearance(xtpTabAppearancePropertyPageFlat);
        tabs->SetColor(xtpTabColorOffice2003);
        tabs->m_bHotTracking = TRUE;
    }
}

// Sets the captions in three layers, each overriding the last: system colours, then low-colour
// replacements, then the Windows XP scheme's colours and the orange active fill.
void CXTPDockingPaneOffice2003Theme::RefreshMetrics()
{
    // The parent's values load first, so anything not set here keeps the Visual Studio 2003
    // metrics.
    CXTPDockingPaneVisualStudio2003Theme::RefreshMetrics();
    // Normal caption: a mix of button face and window colour shading into plain button face,
    // factor 0.5.
    m_clrNormalCaption.SetStandardValue(CXTPColorManager::MixColors(GetColor(COLOR_BTNFACE), GetColor(COLOR_WINDOW), 205),
                                        GetColor(COLOR_BTNFACE), 0.5f);
    m_clrNormalCaptionText.SetStandardValue(GetColor(COLOR_BTNTEXT));
    // The active caption is a solid fill of table entry 36 until the low-colour or Luna steps
    // replace it.
    m_clrActiveCaption.SetStandardSolid(GetColor(36));
    m_clrActiveCaptionText.SetStandardValue(GetColor(COLOR_BTNTEXT));
    // Cleared on every refresh, so leaving an XP scheme turns the Luna look off again.
    m_bLunaButtons = FALSE;

    // On low-colour displays gradients are dropped: solid button face for normal captions,
    // highlight colour and highlight text for the active one.
    if (GetColorManager()->IsLowColor()) {
        m_clrNormalCaption.SetStandardSolid(GetColor(COLOR_BTNFACE));
        m_clrActiveCaption.SetStandardSolid(GetColor(COLOR_HIGHLIGHT));
        m_clrActiveCaptionText.SetStandardValue(GetColor(COLOR_HIGHLIGHTTEXT));
    }

    const OfficeSchemeColours* scheme = nullptr;
    // Any system theme outside 1 to 5 leaves scheme null, so only the system and low-colour values
    // above apply.
    switch (GetCurrentSystemTheme()) {
    case 1:
    case 4:
    case 5: scheme = &OfficeSchemeBlue; break;
    case 2: scheme = &OfficeSchemeOlive; break;
    case 3: scheme = &OfficeSchemeSilver; break;
    default: break;
    }
    // A known scheme replaces the normal caption even on a low-colour display, because this runs
    // after the low-colour step.
    if (scheme) {
        m_clrSplitter.SetStandardValue(scheme->background);
        m_clrNormalCaption.SetStandardValue(scheme->normalLight, scheme->normalDark, scheme->normalFactor);
        m_clrSplitterGripper.SetStandardValue(GetColor(38));
        // Writes the scheme's entries into the theme's colour table, which GetColor lookups such
        // as entry 38 for the gripper dots then read.
        OfficeApplySchemeEntries(m_arrColor, *scheme);
        m_bLunaButtons = TRUE;
    }
    // Every known scheme sets this flag, so with a scheme the active caption is always the orange
    // gradient and the splitter gets the colour manager's gradient 1.
    if (m_bLunaButtons) {
        m_clrActiveCaption.SetStandardValue(RGB(255, 213, 140), RGB(255, 166, 76), 0.5f);
        m_clrSplitterGradient.SetStandardValueFrom(GetColorManager()->Gradient(1));
    }
}

// For a caption at the top, bar keeps rect's left, right and top and ends 3 below the title
// height: with m_nTitleHeight 18 the bar is 21 high; an upright caption gets the same thickness as
// a width.
CRect CXTPDockingPaneOffice2003Theme::GetOfficeCaptionBar(CXTPDockingPaneTabbedContainer* container, CRect rect) const
{
    CRect bar = rect;
    if (container->IsCaptionVertical())
        bar.right = bar.left + m_nTitleHeight + 3;
    else
        bar.bottom = bar.top + m_nTitleHeight + 3;
    return bar;
}

// Picks the active or normal gradient by state, so callers only say which bar and which direction.
void CXTPDockingPaneOffice2003Theme::FillCaptionGradient(CDC* pDC, const CRect& bar, BOOL active, BOOL vertical)
{
    // Office captions shade across the bar: top to bottom, or left to right when upright.
    GetDrawHelpers()->GradientFillColorGradient(pDC, &bar, active ? m_clrActiveCaption : m_clrNormalCaption,
                                                vertical);
}

// Paints the bar in one of two shapes chosen by m_bRoundedCaption, then draws the title, buttons
// and gripper inside the same bar.
void CXTPDockingPaneOffice2003Theme::DrawCaption(CDC* pDC, CXTPDockingPaneTabbedContainer* container, CRect rect)
{
    const BOOL vertical = container->IsCaptionVertical();
    const BOOL active = IsCaptionActive(container);
    const CRect bar = GetOfficeCaptionBar(container, rect);
    // Rounded look: the bar is first filled in the splitter colour, and the gradient is then drawn
    // with the bar's corners excluded, so the splitter colour shows at the corners.
    if (m_bRoundedCaption) {
        pDC->FillSolidRect(&bar, m_clrSplitter);
        CRect fill = bar;
        // The 1-pixel offset leaves a splitter-coloured line along the bar's start edge: top for
        // an upright caption, left for a horizontal one.
        if (vertical)
            fill.top += 1;
        else
            fill.left += 1;
        // SaveDC and RestoreDC wrap the corner exclusion so the clip region does not leak into the
        // caption part or later drawing.
        const int saved = pDC->SaveDC();
        ExcludeRectCorners(pDC, fill);
        FillCaptionGradient(pDC, fill, active, vertical);
        pDC->RestoreDC(saved);
    } else {
        // Square look: the full bar is shaded and framed in entry 54 on three sides, leaving open
        // the side toward the pane's content (right for an upright caption, bottom otherwise).
        FillCaptionGradient(pDC, bar, active, vertical);
        const COLORREF line = GetColor(54);
        if (vertical) {
            pDC->FillSolidRect(bar.left, bar.top, bar.Width(), 1, line);
            pDC->FillSolidRect(bar.left, bar.bottom - 1, bar.Width(), 1, line);
            pDC->FillSolidRect(bar.left, bar.top, 1, bar.Height(), line);
        } else {
            pDC->FillSolidRect(bar.left, bar.top, 1, bar.Height(), line);
            pDC->FillSolidRect(bar.right - 1, bar.top, 1, bar.Height(), line);
            pDC->FillSolidRect(bar.left, bar.top, bar.Width(), 1, line);
        }
    }
    // The caption part gets the bar, not the full rect, so buttons and text stay within the bar's
    // thickness.
    DrawCaptionPart(pDC, container, bar, container->GetTitle(), active, vertical);
}

// Lays out the inside of an Office caption bar from its far end back: a 4-pixel margin, buttons,
// the optional gripper dots, then icon and title in what remains.
void CXTPDockingPaneOffice2003Theme::DrawCaptionPart(CDC* pDC, CXTPDockingPaneBase* owner, CRect rect,
                                                     const CString& text, BOOL active, BOOL vertical)
{
    // Buttons, icon and title share one colour, so a disabled pane greys its buttons too.
    const COLORREF textColor = GetCaptionTextColor(owner, active);
    if (vertical)
        rect.bottom -= 4;
    else
        rect.right -= 4;
    // Buttons are 16 pixels with no gap; with no owner a null button list is passed.
    DrawCaptionButtons(pDC, owner ? owner->GetCaptionButtons() : nullptr, rect, textColor, 16, 0, vertical);
    // Each dot is a 2x2 window-coloured square with a 2x2 entry-38 square 1 pixel up and left over
    // it, which gives it a raised look.
    if (m_bDrawGripper) {
        // A column of raised dots across the bar, 5 pixels in from its start.
        const COLORREF light = GetColor(COLOR_WINDOW);
        const COLORREF dark = GetColor(38);
        if (vertical) {
            const int y = rect.top + 5;
            // Dots step 4 pixels while a whole dot plus 1 fits 2 pixels short of the far side:
            // from left 0 to right 20 the dots sit at x = 3, 7, 11 and 15, and 19 is skipped
            // because 22 passes 18.
            for (int x = rect.left + 3; x + 3 <= rect.right - 2; x += 4) {
                pDC->FillSolidRect(x + 1, y + 1, 2, 2, light);
                pDC->FillSolidRect(x, y, 2, 2, dark);
            }
            // Moves the text start 8 pixels past the start edge, clear of the dot column at offset
            // 5.
            rect.top += 8;
        } else {
            const int x = rect.left + 5;
            for (int y = rect.top + 3; y + 3 <= rect.bottom - 2; y += 4) {
                pDC->FillSolidRect(x + 1, y + 1, 2, 2, light);
                pDC->FillSolidRect(x, y, 2, 2, dark);
            }
            rect.left += 8;
        }
    }
    // Insets for the title: 6 at the start, 2 at the end and 1 on the side away from the content,
    // with the side order depending on the caption direction.
    if (vertical)
        rect.DeflateRect(1, 6, 0, 2);
    else
        rect.DeflateRect(6, 1, 2, 0);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(textColor);
    DrawCaptionIcon(pDC, owner, rect, vertical);
    DrawCaptionText(pDC, text, rect, vertical);
}

// The side panel's caption is a strip title height plus 2 thick along the side named by direction,
// inside the 1-pixel frame that DrawSidePanel draws.
CRect CXTPDockingPaneOffice2003Theme::GetSidePanelCaptionRect(CRect client, int direction)
{
    CRect rect = client;
    rect.DeflateRect(1, 1);
    const int thickness = m_nTitleHeight + 2;
    switch (direction) {
    case xtpPaneDockLeft: rect.right = rect.left + thickness; break;
    case xtpPaneDockRight: rect.left = rect.right - thickness; break;
    case xtpPaneDockTop: rect.bottom = rect.top + thickness; break;
    // Any direction other than left, right or top, including unknown values, puts the strip at the
    // bottom.
    default: rect.top = rect.bottom - thickness; break;
    }
    return rect;
}

// The gripper area is a fixed 10 by title-height rect at the origin, whatever the container.
CRect CXTPDockingPaneOffice2003Theme::GetCaptionGripperRect(const CXTPDockingPaneTabbedContainer*)
{
    return CRect(0, 0, 10, m_nTitleHeight);
}

// The panel is filled with the dark end of its state's caption colour and framed; a caption strip
// with the usual caption part is then drawn on the docked side.
void CXTPDockingPaneOffice2003Theme::DrawSidePanel(CDC* pDC, CXTPDockingPaneBase* panel, CRect rect, int direction)
{
    const BOOL active = IsCaptionActive(panel);
    // Panels on the left or right get upright captions, and the gradient runs across them the same
    // way.
    const BOOL vertical = direction == xtpPaneDockLeft || direction == xtpPaneDockRight;
    pDC->FillSolidRect(&rect, (active ? m_clrActiveCaption : m_clrNormalCaption).clrDark);
    OfficeFrameLines(pDC, rect, GetColor(COLOR_WINDOWFRAME));
    const CRect bar = GetSidePanelCaptionRect(rect, direction);
    FillCaptionGradient(pDC, bar, active, vertical);
    DrawCaptionPart(pDC, panel, bar, GetPanelTitle(panel), active, vertical);
}

// Four nested one-pixel frames, three in entry 43 and the innermost in the normal caption's dark
// end, then a horizontal caption strip at the top inside them.
void CXTPDockingPaneOffice2003Theme::DrawFloatingFrame(CDC* pDC, CXTPDockingPaneBase* miniWnd, CRect rect)
{
    const BOOL active = IsCaptionActive(miniWnd);
    const COLORREF border = GetColor(43);
    const COLORREF inner = m_clrNormalCaption.clrDark;
    // The outer frame has open corners, which round the window off.
    {
        // Only the outermost frame loses its corners; the clip is restored before the inner
        // frames, which are drawn whole.
        const int saved = pDC->SaveDC();
        ExcludeRectCorners(pDC, rect);
        OfficeFrameLines(pDC, rect, border);
        pDC->RestoreDC(saved);
    }
    rect.DeflateRect(1, 1);
    OfficeFrameLines(pDC, rect, border);
    rect.DeflateRect(1, 1);
    OfficeFrameLines(pDC, rect, border);
    rect.DeflateRect(1, 1);
    OfficeFrameLines(pDC, rect, inner);

    // Three deflates leave rect inside the last frame, so the strip starts directly under it.
    CRect strip(rect.left, rect.top, rect.right, rect.top + m_nTitleHeight + 2);
    // A window too small for the strip gets only its frames; no caption part is drawn.
    if (strip.IsRectEmpty())
        return;
    FillCaptionGradient(pDC, strip, active, FALSE);
    // The two bottom corner pixels of the strip are reset to the inner frame colour, which rounds
    // the strip's lower corners into the frame.
    pDC->SetPixel(strip.left, strip.bottom - 1, inner);
    pDC->SetPixel(strip.right - 1, strip.bottom - 1, inner);
    DrawCaptionPart(pDC, miniWnd, strip, GetWindowTitle(miniWnd), active, FALSE);
}

// ---- Office 2003 Outlook ----------------------------------------------------------------------

CXTPDockingPaneOffice2003OutlookTheme::CXTPDockingPaneOffice2003OutlookTheme()
{
    // Outlook keeps the Office 2003 drawing but uses a tighter text gap and the square,
    // gripperless caption.
    m_nCaptionFontGap = 3;
    m_bDrawGripper = FALSE;
    m_bRoundedCaption = FALSE;
}

void CXTPDockingPaneOffice2003OutlookTheme::RefreshMetrics()
{
    // The font goes in before the parent refresh, so the parent's metrics are worked out with the
    // Outlook font in place.
    if (m_bUseStandardFont) {
        // Set once: later refreshes keep it, since the flag goes off with it.
        const LOGFONTW font = OfficeOutlookFont(L"Arial");
        SetCaptionFontIndirect(&font, FALSE);
    }
    CXTPDockingPaneOffice2003Theme::RefreshMetrics();
    // With an XP scheme the normal caption switches to the colour manager's gradient 0 with white
    // text; otherwise it shades from a button-shadow mix to button shadow, darker than Office
    // 2003's button-face mix.
    if (m_bLunaButtons) {
        m_clrNormalCaption.SetStandardValueFrom(GetColorManager()->Gradient(0));
        m_clrNormalCaptionText.SetStandardValue(RGB(255, 255, 255));
    } else {
        m_clrNormalCaption.SetStandardValue(
            CXTPColorManager::MixColors(GetColor(COLOR_BTNSHADOW), GetColor(COLOR_WINDOW), 205),
            GetColor(COLOR_BTNSHADOW), 0.5f);
    }
}

// ---- Office 2007 ------------------------------------------------------------------------------

CXTPDockingPaneOffice2007Theme::CXTPDockingPaneOffice2007Theme()
{
    // Office 2007 draws plain gradient captions with no gripper or rounded corners, vertical
    // gradient splitters and the 2007 tab shape with 2 by 1 button margins.
    m_nCaptionButtonStyle = 2;
    m_nCaptionFontGap = 5;
    m_bDrawGripper = FALSE;
    m_bRoundedCaption = FALSE;
    m_dwSplitterStyle = xtpPaneSplitterGradientVert;
    for (CXTPTabPaintManager* tabs : {m_pTabPaintManager, m_pPanelPaintManager}) {
        tabs->SetAppearance(xtpTabAppearancePropertyPage2007);
        tabs->m_bHotTracking = TRUE;
        tabs->m_rcButtonMargin = CRect(2, 1, 2, 1);
    }
}

// With a skin, each colour comes from the skin's style text, falling back to the fixed blue look
// per key; without one, the fixed blue look is applied whole.
void CXTPDockingPaneOffice2007Theme::RefreshMetrics()
{
    CXTPDockingPaneOffice2003Theme::RefreshMetrics();
    // Read after the parent refresh and before any entry is changed, so the no-skin path can
    // restore the gripper colour the parent left.
    const COLORREF oldGrip = GetColor(38);
    CXTPResourceImages* images = GetResourceImages();
    if (images && images->IsValid()) {
        // Keys the skin lacks keep the fixed blue look's values.
        auto read = [images](const wchar_t* section, const wchar_t* key, COLORREF fallback) {
            return images->GetColor(section, key, fallback);
        };
        OfficeSetEntry(m_arrColor, 54, read(L"Window", L"WindowFrame", RGB(101, 147, 207)));
        OfficeSetEntry(m_arrColor, 51, read(L"Window", L"ButtonFace", RGB(191, 219, 255)));
        OfficeSetEntry(m_arrColor, 20, read(L"Window", L"EdgeHighLightColor", RGB(255, 255, 255)));
        m_clrSplitter.SetStandardValue(read(L"DockingPane", L"Splitter", RGB(216, 231, 252)));
        // Follows the entry 54 just written, so the gripper matches the skin's window frame.
        m_clrSplitterGripper.SetStandardValue(GetColor(54));
        OfficeSetEntry(m_arrColor, 38, read(L"Toolbar", L"ToolbarGripper", OfficeSchemeBlue.e38));
        OfficeSetEntry(m_arrColor, 43, read(L"Toolbar", L"MenuPopupBorder", OfficeSchemeBlue.e43));
        m_bLunaButtons = TRUE;
        // With a skin the caption gradients use factor 0.25; the no-skin path below uses 0.5 for
        // the active caption.
        m_clrSplitterGradient.SetStandardValue(read(L"DockingPane", L"SplitterLight", RGB(190, 218, 254)),
                                               read(L"DockingPane", L"SplitterDark", RGB(100, 143, 203)), 0.5f);
        m_clrNormalCaption.SetStandardValue(read(L"DockingPane", L"NormalCaptionLight", RGB(227, 239, 255)),
                                            read(L"DockingPane", L"NormalCaptionDark", RGB(175, 210, 255)), 0.25f);
        m_clrNormalCaptionText.SetStandardValue(read(L"DockingPane", L"NormalCaptionText", RGB(8, 55, 114)));
        m_clrActiveCaption.SetStandardValue(read(L"DockingPane", L"ActiveCaptionLight", RGB(255, 231, 162)),
                                            read(L"DockingPane", L"ActiveCaptionDark", RGB(255, 166, 76)), 0.25f);
        m_clrActiveCaptionText.SetStandardValue(read(L"DockingPane", L"ActiveCaptionText", RGB(8, 55, 114)));
        // Returns early so the fixed values below never overwrite the skin's.
        return;
    }
    m_clrNormalCaption.SetStandardValue(RGB(227, 239, 255), RGB(175, 210, 255), 0.25f);
    OfficeSetEntry(m_arrColor, 54, RGB(101, 147, 207));
    OfficeSetEntry(m_arrColor, 51, RGB(191, 219, 255));
    OfficeSetEntry(m_arrColor, 20, RGB(255, 255, 255));
    m_clrSplitter.SetStandardValue(RGB(216, 231, 252));
    m_clrSplitterGripper.SetStandardValue(oldGrip);
    m_clrSplitterGradient.SetStandardValue(RGB(190, 218, 254), RGB(100, 143, 203), 0.5f);
    // Runs after entries 54, 51 and 20 are set; the scheme does not write those entries, so they
    // stay as set.
    OfficeApplySchemeEntries(m_arrColor, OfficeSchemeBlue);
    m_clrActiveCaption.SetStandardValue(RGB(255, 231, 162), RGB(255, 166, 76), 0.5f);
    m_bLunaButtons = TRUE;
    m_clrNormalCaptionText.SetStandardValue(RGB(8, 55, 114));
    m_clrActiveCaptionText.SetStandardValue(RGB(8, 55, 114));
}

// A plain bar: gradient fill and caption part, with none of the Office 2003 frame or corner work.
void CXTPDockingPaneOffice2007Theme::DrawCaption(CDC* pDC, CXTPDockingPaneTabbedContainer* container, CRect rect)
{
    const BOOL vertical = container->IsCaptionVertical();
    const BOOL active = IsCaptionActive(container);
    const CRect bar = GetOfficeCaptionBar(container, rect);
    FillCaptionGradient(pDC, bar, active, vertical);
    DrawCaptionPart(pDC, container, bar, container->GetTitle(), active, vertical);
}

// ---- Office 2007 Outlook ----------------------------------------------------------------------

CXTPDockingPaneOffice2007OutlookTheme::CXTPDockingPaneOffice2007OutlookTheme()
{
    m_nCaptionFontGap = 3;
}

// The caption font is Segoe UI when installed, else Arial, bold and 20 high, set before the parent
// refresh as in the 2003 Outlook theme.
void CXTPDockingPaneOffice2007OutlookTheme::RefreshMetrics()
{
    if (m_bUseStandardFont) {
        const BOOL segoe = IsFontInstalled(L"Segoe UI");
        LOGFONTW font = OfficeOutlookFont(segoe ? L"Segoe UI" : L"Arial");
        // ClearType quality is asked for only with Segoe UI on Windows XP or later.
        if (segoe && GetOsVersionCache().IsWinXPOrLater())
            font.lfQuality = CLEARTYPE_QUALITY;
        SetCaptionFontIndirect(&font, FALSE);
    }
    CXTPDockingPaneOffice2007Theme::RefreshMetrics();
}

void CXTPDockingPaneOffice2007OutlookTheme::DrawCaption(CDC* pDC, CXTPDockingPaneTabbedContainer* container,
                                                        CRect rect)
{
    const BOOL vertical = container->IsCaptionVertical();
    const BOOL active = IsCaptionActive(container);
    const CRect bar = GetOfficeCaptionBar(container, rect);
    FillCaptionGradient(pDC, bar, active, vertical);
    // A one-pixel entry-54 frame round the whole bar, then button-highlight lines just inside
    // along the top and left, which gives a raised edge.
    OfficeFrameLines(pDC, bar, GetColor(54));
    const COLORREF highlight = GetColor(COLOR_BTNHIGHLIGHT);
    pDC->FillSolidRect(bar.left + 1, bar.top + 1, bar.Width() - 2, 1, highlight);
    pDC->FillSolidRect(bar.left + 1, bar.top + 1, 1, bar.Height() - 2, highlight);
    DrawCaptionPart(pDC, container, bar, container->GetTitle(), active, vertical);
}

// ---- Office 2007 Word -------------------------------------------------------------------------

CXTPDockingPaneOffice2007WordTheme::CXTPDockingPaneOffice2007WordTheme()
{
    // The Word look starts without splitters (size 0, indent 2); RefreshMetrics changes both when
    // the skin asks for the 2010 style.
    m_nCaptionButtonStyle = 2;
    m_nCaptionFontGap = 2;
    m_bDrawGripper = FALSE;
    m_bRoundedCaption = FALSE;
    m_dwSplitterStyle = 0;
    m_nSplitterSize = 0;
    m_nSplitterIndent = 2;
    for (CXTPTabPaintManager* tabs : {m_pTabPaintManager, m_pPanelPaintManager}) {
        tabs->SetAppearance(xtpTabAppearancePropertyPageAccess2007);
        tabs->m_bHotTracking = TRUE;
    }
}

// Loads the Office 2003 colours and then overlays whatever the skin provides, key by key.
void CXTPDockingPaneOffice2007WordTheme::RefreshMetrics()
{
    CXTPDockingPaneOffice2003Theme::RefreshMetrics();
    CXTPResourceImages* images = GetResourceImages();
    // Without a valid skin the 2010 style is off.
    m_bOffice2010Style = images && images->IsValid() ? images->GetInt(L"DockingPane", L"Office2010Style", 0) : 0;

    // Every read keeps what the entry held when the skin lacks it (or there is no skin).
    OfficeReadSkin(L"DockingPane", L"WordSplitter", m_arrColor[54]);
    OfficeReadSkin(L"DockingPane", L"WordPaneBackground", m_arrColor[51]);
    OfficeReadSkin(L"DockingPane", L"WordPaneBorder", m_arrColor[38]);
    // Entry 43 takes the splitter colour here, then in the 2010 style is replaced by entry 38
    // further down.
    OfficeReadSkin(L"DockingPane", L"WordSplitter", m_arrColor[43]);
    OfficeReadSkin(L"Window", L"EdgeHighLightColor", m_arrColor[20]);
    OfficeReadSkin(L"Window", L"HighlightSelectedBorder", m_arrColor[32]);
    OfficeReadSkin(L"Window", L"HighlightSelected", m_arrColor[31]);
    OfficeReadSkin(L"Window", L"HighlightPressedBorder", m_arrColor[50]);
    OfficeReadSkin(L"Window", L"HighlightPressed", m_arrColor[33]);
    // Entries 45 and 47 are black whatever the skin says.
    OfficeSetEntry(m_arrColor, 45, RGB(0, 0, 0));
    OfficeSetEntry(m_arrColor, 47, RGB(0, 0, 0));
    // Cleared after the parent refresh may have set it, so Word captions never use the Luna look.
    m_bLunaButtons = FALSE;

    const COLORREF splitter = OfficeSkinColour(L"DockingPane", L"WordSplitter");
    // The splitter colour drives both the solid splitter gradient and the splitter fill, and only
    // when the skin has it.
    if (splitter != OfficeSkinMissing) {
        m_clrSplitterGradient.SetStandardSolid(splitter);
        m_clrSplitter.SetStandardValue(splitter);
    }
    const COLORREF normal = OfficeSkinColour(L"DockingPane", L"WordNormalCaption");
    if (normal != OfficeSkinMissing)
        m_clrNormalCaption.SetStandardSolid(normal);
    const COLORREF activeFill = OfficeSkinColour(L"DockingPane", L"WordActiveCaption");
    if (activeFill != OfficeSkinMissing)
        m_clrActiveCaption.SetStandardSolid(activeFill);
    OfficeReadSkin(L"DockingPane", L"WordCaptionText", m_clrNormalCaptionText);
    OfficeReadSkin(L"DockingPane", L"WordCaptionText", m_clrActiveCaptionText);
    // The gripper follows the normal caption text, which is the skin's caption text colour when
    // present.
    m_clrSplitterGripper.SetStandardValue(m_clrNormalCaptionText);

    // 2010 style: 4-pixel splitters with no indent; otherwise no splitter and indent 2, the
    // constructor's values, so a later refresh without the style restores them.
    if (m_bOffice2010Style) {
        m_nSplitterSize = 4;
        m_nSplitterIndent = 0;
        OfficeSetEntry(m_arrColor, 43, GetColor(38));
    } else {
        m_nSplitterSize = 0;
        m_nSplitterIndent = 2;
    }
}

// Draws the Word pane border before the parent's drawing, then hands the parent a rect 3 pixels
// smaller on each side so its content stays inside the border.
void CXTPDockingPaneOffice2007WordTheme::DrawPane(CDC* pDC, CXTPDockingPaneTabbedContainer* container, CRect rect)
{
    // In the 2010 style the border is always drawn: an entry-51 fill with an entry-38 outline.
    if (m_bOffice2010Style) {
        pDC->FillSolidRect(&rect, GetColor(51));
        OfficeFrameLines(pDC, rect, GetColor(38));
        rect.DeflateRect(3, 3);
    } else if (container->IsCaptionVisible()) {
        pDC->FillSolidRect(&rect, GetColor(54));
        CRect lines = rect;
        lines.DeflateRect(2, 2);
        OfficeFrameLines(pDC, lines, GetColor(38));
        rect.DeflateRect(3, 3);
    }
    CXTPDockingPaneOffice2003Theme::DrawPane(pDC, container, rect);
}

BOOL CXTPDockingPaneOffice2007WordTheme::AdjustClientRect(CXTPDockingPaneTabbedContainer* container, CRect& rect,
                                                         BOOL reposition)
{
    // The 3-pixel inset follows caption visibility, the same condition as the non-2010 border in
    // DrawPane.
    if (container->IsCaptionVisible())
        rect.DeflateRect(3, 3);
    return CXTPDockingPaneOffice2003Theme::AdjustClientRect(container, rect, reposition);
}

void CXTPDockingPaneOffice2007WordTheme::DrawCaption(CDC* pDC, CXTPDockingPaneTabbedContainer* container, CRect rect)
{
    const BOOL vertical = container->IsCaptionVertical();
    const BOOL active = IsCaptionActive(container);
    const CRect bar = GetOfficeCaptionBar(container, rect);
    FillCaptionGradient(pDC, bar, active, vertical);
    DrawCaptionPart(pDC, container, bar, container->GetTitle(), active, vertical);
}

// Like the Office 2003 caption part but with no 4-pixel end margin and no gripper dots, and with
// 2-pixel insets at both ends of the title.
void CXTPDockingPaneOffice2007WordTheme::DrawCaptionPart(CDC* pDC, CXTPDockingPaneBase* owner, CRect rect,
                                                         const CString& text, BOOL active, BOOL vertical)
{
    const COLORREF textColor = GetCaptionTextColor(owner, active);
    DrawCaptionButtons(pDC, owner ? owner->GetCaptionButtons() : nullptr, rect, textColor, 16, 0, vertical);
    if (vertical)
        rect.DeflateRect(1, 2, 0, 2);
    else
        rect.DeflateRect(2, 1, 2, 0);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(textColor);
    DrawCaptionIcon(pDC, owner, rect, vertical);
    DrawCaptionText(pDC, text, rect, vertical);
}

// ---- Office 2002 Visio and its descendants -----------------------------------------------------

CXTPDockingPaneOffice2002VisioTheme::CXTPDockingPaneOffice2002VisioTheme()
{
    // Visio panes show their tabs at the top in the Visio shape, with flat tabs for auto-hide
    // panels.
    m_nCaptionButtonStyle = 2;
    m_nCaptionFontGap = 2;
    m_pTabPaintManager->SetAppearance(xtpTabAppearanceVisio);
    m_pTabPaintManager->SetPosition(xtpTabPositionTop);
    m_pPanelPaintManager->SetAppearance(xtpTabAppearanceFlat);
}

// Four 1-pixel lines at offsets -3, -1, 1 and 3 from centreY, a 7-pixel band; for centreY 10 they
// fall on rows 7, 9, 11 and 13.
void CXTPDockingPaneOffice2002VisioTheme::DrawVisioLines(CDC* pDC, int start, int end, int centreY, BOOL active)
{
    // When the title leaves no room between start and end, no lines are drawn.
    if (end <= start)
        return;
    // Active lines take button text colour, inactive ones entry 38.
    const COLORREF colour = active ? GetColor(COLOR_BTNTEXT) : GetColor(38);
    for (int offset : {-3, -1, 1, 3})
        pDC->FillSolidRect(start, centreY + offset, end - start, 1, colour);
}

// Fills the whole pane in its state colour, then draws caption, tabs or client frame, and last the
// corner pixels so they overwrite what came before.
void CXTPDockingPaneOffice2002VisioTheme::DrawPane(CDC* pDC, CXTPDockingPaneTabbedContainer* container, CRect rect)
{
    const BOOL active = IsCaptionActive(container);
    pDC->FillSolidRect(&rect, GetColor(active ? 31 : 30));
    pDC->SetBkMode(TRANSPARENT);
    if (container->IsCaptionVisible()) {
        // A splitter-coloured line across the pane's top edge, drawn only with a caption.
        pDC->FillSolidRect(rect.left, rect.top, rect.Width(), 1, m_clrSplitter);
        DrawCaption(pDC, container, rect);
    }
    CRect client = rect;
    // AdjustCaptionRect gives the client area the tab control or frame is drawn round.
    AdjustCaptionRect(container, client);
    if (container->IsTabsVisible()) {
        m_pTabPaintManager->DrawTabControl(container, pDC, client);
    } else if (m_pTabPaintManager->m_clientFrame != 2) {
        CRect frame = client;
        frame.InflateRect(1, 1);
        pDC->Draw3dRect(&frame, GetColor(COLOR_BTNSHADOW), GetColor(COLOR_BTNHIGHLIGHT));
    }
    // The four corner pixels take entry 51 so the filled pane looks rounded.
    const COLORREF corner = GetColor(51);
    pDC->SetPixel(rect.left, rect.top, corner);
    pDC->SetPixel(rect.right - 1, rect.top, corner);
    pDC->SetPixel(rect.left, rect.bottom - 1, corner);
    pDC->SetPixel(rect.right - 1, rect.bottom - 1, corner);
}

void CXTPDockingPaneOffice2002VisioTheme::AdjustCaptionRect(const CXTPDockingPaneTabbedContainer* container,
                                                            CRect& rect)
{
    // The parent's caption adjustment runs first; the Visio margins are then taken from what it
    // leaves.
    CXTPDockingPaneVisualStudio2003Theme::AdjustCaptionRect(container, rect);
    // A 3-pixel margin left, right and bottom, and on top only when there is no caption: a
    // 100-wide rect becomes 94 wide, and 92 with the frame step below.
    rect.left += 3;
    rect.right -= 3;
    rect.bottom -= 3;
    if (!container->IsCaptionVisible())
        rect.top += 3;
    // One more pixel on every side leaves room for the 1-pixel frame DrawPane draws outside the
    // client, under the same condition.
    if (!container->IsTabsVisible() &&
        m_pTabPaintManager->m_clientFrame != 2)
        rect.DeflateRect(1, 1);
}

// A horizontal caption: black buttons at the far end, the title 4 pixels in, then the four Visio
// lines from 10 pixels past the title to the bar's end.
void CXTPDockingPaneOffice2002VisioTheme::DrawCaption(CDC* pDC, CXTPDockingPaneTabbedContainer* container, CRect rect)
{
    const BOOL active = IsCaptionActive(container);
    // The caption's height comes from GetCaptionRect and its width from rect, which DrawPane
    // passes as the whole pane.
    CRect bar = GetCaptionRect(container);
    bar.left = rect.left;
    bar.right = rect.right;
    DrawCaptionButtons(pDC, container->GetCaptionButtons(), bar, RGB(0, 0, 0), 16, 0, FALSE);
    CXTPDockingPane* pane = GetSelectedPane(container);
    // A container with no selected pane counts as enabled; otherwise bit 0x1 of the pane's enabled
    // state decides.
    const BOOL enabled = !pane || (pane->GetEnabledState() & 0x1) != 0;
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(enabled ? GetColor(COLOR_BTNTEXT) : COLORREF(m_clrDisabledCaptionText));
    CRect text = bar;
    text.left += 4;
    const CString title = container->GetTitle();
    // The first call only measures, so the lines can start after the title: with the text at
    // bar.left + 4 and 50 wide they start at bar.left + 64.
    const int width = DrawCaptionText(pDC, title, text, FALSE, TRUE);
    DrawCaptionText(pDC, title, text, FALSE);
    DrawVisioLines(pDC, text.left + width + 10, bar.right, bar.CenterPoint().y, active);
}

// Three frames (state colour with black, then button highlight with shadow, then a flat
// state-colour one), then a title strip with black buttons, title and Visio lines.
void CXTPDockingPaneOffice2002VisioTheme::DrawFloatingFrame(CDC* pDC, CXTPDockingPaneBase* miniWnd, CRect rect)
{
    const BOOL active = IsCaptionActive(miniWnd);
    const COLORREF face = GetColor(active ? 31 : 30);
    pDC->Draw3dRect(&rect, face, RGB(0, 0, 0));
    rect.DeflateRect(1, 1);
    pDC->Draw3dRect(&rect, GetColor(COLOR_BTNHIGHLIGHT), GetColor(COLOR_BTNSHADOW));
    rect.DeflateRect(1, 1);
    pDC->Draw3dRect(&rect, face, face);
    rect.DeflateRect(1, 1);
    CRect strip(rect.left, rect.top, rect.right, rect.top + m_nTitleHeight + 2);
    // A window too small for the strip keeps only its frames.
    if (strip.IsRectEmpty())
        return;
    pDC->FillSolidRect(&strip, face);
    // The buttons get their own copy of the strip; the title's right end is then taken from that
    // copy's right side after the button call.
    CRect buttons = strip;
    DrawCaptionButtons(pDC, miniWnd ? miniWnd->GetCaptionButtons() : nullptr, buttons, RGB(0, 0, 0), 16, 0, FALSE);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(GetColor(COLOR_BTNTEXT));
    CRect text = strip;
    text.right = buttons.right;
    text.left += 4;
    const CString title = GetWindowTitle(miniWnd);
    const int width = DrawCaptionText(pDC, title, text, FALSE, TRUE);
    DrawCaptionText(pDC, title, text, FALSE);
    // The lines start 14 pixels past the title and stop 4 short of the title area's end; when the
    // title fills the space nothing is drawn.
    DrawVisioLines(pDC, text.left + width + 14, text.right - 4, strip.CenterPoint().y, active);
}

}    // namespace XTPDockingPanePaintThemes
