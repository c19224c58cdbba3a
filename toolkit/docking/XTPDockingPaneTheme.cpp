// The Default theme and the classic families built on it: Grippered, WinExplorer, Visual Studio 6,
// Visual Studio 2003 and WinNative, plus the number-to-theme table.
#include "toolkit/docking/XTPDockingPaneTheme.h"

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneMiniWnd.h"
#include "toolkit/docking/XTPDockingPaneSidePanel.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"
#include "toolkit/docking/XTPTabPaintManager.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPOsVersion.h"
#include "toolkit/foundation/XTPWinThemeWrapper.h"

#include <vssym32.h>

namespace XTPDockingPanePaintThemes {

namespace {
// Caption buttons of the Default theme: square, without gap.
constexpr int DefaultThemeButtonSize = 14;

// Indices of the paint manager's visual-style wrappers.
constexpr int DefaultThemeWindowClass = 3;
// Used only by the WinExplorer theme: whether this wrapper's visual style is active decides its
// tab looks in RefreshMetrics and whether its caption bars get a rebar background.
constexpr int DefaultThemeRebarClass = 4;

// Only left and right docking gives a vertical caption; top, bottom and any other value give a
// horizontal one.
BOOL DefaultThemeIsVertical(int direction)
{
    return direction == xtpPaneDockLeft || direction == xtpPaneDockRight;
}

// The Default theme's caption bar: the fill in the caption's gradient, then the bar's end shrinks by
// 2 before the buttons are placed. The explorer caption draws its bar this way too.
void FillDefaultCaptionBar(CDC* pDC, CRect& rect, const CXTPPaintManagerColorGradient& fill, BOOL vertical)
{
    // The gradient direction flag is the inverse of vertical. rect is shrunk in place so that the
    // caller lays buttons and title out in what is left; e.g. a horizontal bar spanning 0..100
    // leaves 0..98.
    GetDrawHelpers()->GradientFillColorGradient(pDC, &rect, fill, !vertical);
    if (vertical)
        rect.bottom -= 2;
    else
        rect.right -= 2;
}
}    // namespace

// Sets only fixed options. Derived constructors run after this one and override the button style,
// font gap and tab appearances; colours come later from RefreshMetrics.
CXTPDockingPaneDefaultTheme::CXTPDockingPaneDefaultTheme()
{
    m_nCaptionButtonStyle = 0;
    m_nCaptionFontGap = 5;
    m_pTabPaintManager->SetAppearance(xtpTabAppearancePropertyPage);
    m_pPanelPaintManager->SetAppearance(xtpTabAppearancePropertyPage);
}

// The base metrics come first, then the caption colours from system colours. Derived themes call
// this first and then overwrite what they change, so the order of calls matters.
void CXTPDockingPaneDefaultTheme::RefreshMetrics()
{
    CXTPDockingPanePaintManager::RefreshMetrics();
    m_clrNormalCaption.SetStandardSolid(GetColor(COLOR_INACTIVECAPTION));
    m_clrActiveCaption.SetStandardSolid(GetColor(COLOR_ACTIVECAPTION));
    m_clrActiveCaptionText.SetStandardValue(GetColor(COLOR_CAPTIONTEXT));
    m_clrNormalCaptionText.SetStandardValue(GetColor(COLOR_INACTIVECAPTIONTEXT));
}

// Finds the pane whose title, icon and enabled state the caption shows. The cast is chosen by
// GetType, so each owner type reads its own selection. A null owner or any other type gives null.
CXTPDockingPane* CXTPDockingPaneDefaultTheme::GetSelectedPane(CXTPDockingPaneBase* owner)
{
    if (!owner)
        return nullptr;
    switch (owner->GetType()) {
    case xtpPaneTypeTabbedContainer:
        return static_cast<CXTPDockingPaneTabbedContainer*>(owner)->GetSelectedPane();
    case xtpPaneTypeSidePanel:
        return static_cast<CXTPDockingPaneSidePanel*>(owner)->GetSelectedPane();
    case xtpPaneTypeMiniWnd:
        return static_cast<CXTPDockingPaneMiniWnd*>(owner)->GetSelectedPane();
    default:
        return nullptr;
    }
}

// When bit 0x1 of the selected pane's enabled state is clear, the disabled colour wins over active
// and normal. An owner without a selected pane falls back to the active or normal colour.
COLORREF CXTPDockingPaneDefaultTheme::GetCaptionTextColor(CXTPDockingPaneBase* owner, BOOL active) const
{
    CXTPDockingPane* pane = GetSelectedPane(owner);
    if (pane && (pane->GetEnabledState() & 0x1) == 0)
        return m_clrDisabledCaptionText;
    return active ? m_clrActiveCaptionText : m_clrNormalCaptionText;
}

// Buttons first, then the title in the rect that remains: a 4 px inset along the bar's length and
// 1 px across it, then the icon (which moves rect on), then the text. E.g. a horizontal bar left
// after the buttons as (10,2,80,20) becomes (14,3,80,20) before the icon.
void CXTPDockingPaneDefaultTheme::DrawCaptionButtonsAndTitle(CDC* pDC, CXTPDockingPaneBase* owner, CRect& rect,
                                                             const CString& text, COLORREF glyph,
                                                             COLORREF textColor, int buttonSize, int buttonGap,
                                                             BOOL vertical)
{
    // Without an owner there is no button list to draw.
    DrawCaptionButtons(pDC, owner ? owner->GetCaptionButtons() : nullptr, rect, glyph, buttonSize, buttonGap,
                       vertical);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(textColor);
    if (vertical)
        rect.DeflateRect(1, 4, 0, 0);
    else
        rect.DeflateRect(4, 1, 0, 0);
    DrawCaptionIcon(pDC, owner, rect, vertical);
    DrawCaptionText(pDC, text, rect, vertical);
}

// Draws nothing when icons are turned off, when no pane is selected or when the pane has no icon
// at the tab strip's icon size. Otherwise it advances rect past the icon plus a 3 px gap. E.g. a
// 16 px icon at left 14 moves left to 33.
void CXTPDockingPaneDefaultTheme::DrawCaptionIcon(CDC* pDC, CXTPDockingPaneBase* owner, CRect& rect, BOOL vertical)
{
    if (!m_bDrawCaptionIcon)
        return;
    CXTPDockingPane* pane = GetSelectedPane(owner);
    if (!pane)
        return;
    const CSize size = m_pTabPaintManager->m_szIcon;
    CXTPImageManagerIcon* icon = pane->GetIcon(size.cx);
    if (!icon)
        return;
    const BOOL enabled = (pane->GetEnabledState() & 0x1) != 0;
    // Bit 0x1 clear, the same test as for the text colour, picks the disabled image.
    CXTPIconImage& image = enabled ? icon->GetNormalImage() : icon->GetDisabledImage();
    // A vertical caption draws the icon centred across the bar with no room check. A horizontal
    // one draws it only if the rect is at least the icon's width.
    if (vertical) {
        icon->Draw(pDC->GetSafeHdc(), rect.CenterPoint().x - size.cx / 2, rect.top, image, size.cx, size.cy);
        rect.top += size.cy + 3;
    } else if (rect.Width() >= size.cx) {
        icon->Draw(pDC->GetSafeHdc(), rect.left, rect.CenterPoint().y - size.cy / 2, image, size.cx, size.cy);
        rect.left += size.cx + 3;
    }
}

// Returns the text's length along the bar in pixels, 0 for empty text. With measure set, nothing
// is drawn; the Grippered caption uses this to find where its bars may begin.
int CXTPDockingPaneDefaultTheme::DrawCaptionText(CDC* pDC, const CString& text, CRect rect, BOOL vertical,
                                                 BOOL measure)
{
    if (text.IsEmpty())
        return 0;
    // The title font is selected before any measuring, so extents match what is drawn; vertical
    // captions use the vertical font.
    CXTPFontDC font(pDC, vertical ? &m_fntTitleVertical : &m_fntTitle);
    if (!vertical) {
        if (measure) {
            CRect calc = rect;
            pDC->DrawText(text, &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
            return calc.Width();
        }
        pDC->DrawText(text, &rect, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        // Returns the full text width even when DT_END_ELLIPSIS shortened what was drawn.
        return pDC->GetTextExtent(text).cx;
    }
    // With the vertical font, cx runs along the bar and cy across it.
    const SIZE extent = pDC->GetTextExtent(text);
    if (!measure) {
        // The rotated text starts at its top-right corner: centre it across the bar and let it
        // run down the bar's length.
        const int length = rect.Height();
        CRect draw = rect;
        // E.g. rect (0,10,20,110) and extent.cy 14: left = 20 - 3 = 17, right = 117, bottom = 24.
        // DT_NOCLIP lets the rotated glyphs show outside this rect.
        draw.left = rect.right - (rect.Width() - extent.cy) / 2;
        draw.right = draw.left + length;
        draw.bottom = draw.top + extent.cy;
        pDC->DrawText(text, &draw, DT_SINGLELINE | DT_NOCLIP | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    return extent.cx;
}

// The whole caption area gets the button face colour first. The bar takes its length from that
// area but its position across from rect: it starts 2 px in and is m_nTitleHeight + 1 thick. E.g.
// rect.top 0 and title height 17 give a bar from 2 to 20.
void CXTPDockingPaneDefaultTheme::DrawCaption(CDC* pDC, CXTPDockingPaneTabbedContainer* container, CRect rect)
{
    const BOOL vertical = container->IsCaptionVertical();
    CRect area = GetCaptionRect(container);
    pDC->FillSolidRect(&area, GetColor(COLOR_BTNFACE));
    CRect bar = area;
    if (vertical) {
        bar.left = rect.left + 2;
        bar.right = bar.left + m_nTitleHeight + 1;
    } else {
        bar.top = rect.top + 2;
        bar.bottom = bar.top + m_nTitleHeight + 1;
    }
    DrawCaptionPart(pDC, container, bar, container->GetTitle(), IsCaptionActive(container), vertical);
}

void CXTPDockingPaneDefaultTheme::DrawCaptionPart(CDC* pDC, CXTPDockingPaneBase* owner, CRect rect,
                                                  const CString& text, BOOL active, BOOL vertical)
{
    FillDefaultCaptionBar(pDC, rect, active ? m_clrActiveCaption : m_clrNormalCaption, vertical);
    DrawCaptionButtonsAndTitle(pDC, owner, rect, text, GetColor(COLOR_BTNTEXT), GetCaptionTextColor(owner, active),
                               DefaultThemeButtonSize, 0, vertical);
}

// The selected pane's title, or an empty string when the panel has none selected.
CString CXTPDockingPaneDefaultTheme::GetPanelTitle(CXTPDockingPaneBase* panel)
{
    CXTPDockingPane* pane = GetSelectedPane(panel);
    return pane ? pane->GetTitle() : CString();
}

// The floating window's own window text. A null owner or one without a window gives an empty
// string. At most 255 characters fit the buffer; longer titles come back cut off.
CString CXTPDockingPaneDefaultTheme::GetWindowTitle(CXTPDockingPaneBase* miniWnd)
{
    HWND window = miniWnd ? miniWnd->GetPaneHwnd() : nullptr;
    if (!window)
        return CString();
    wchar_t text[256] = L"";
    ::GetWindowTextW(window, text, static_cast<int>(sizeof(text) / sizeof(text[0])));
    return CString(text);
}

// Fill, a one-pixel frame, then the caption in the rect that GetSidePanelCaptionRect gives for the
// direction.
void CXTPDockingPaneDefaultTheme::DrawSidePanel(CDC* pDC, CXTPDockingPaneBase* panel, CRect rect, int direction)
{
    pDC->FillSolidRect(&rect, GetColor(COLOR_BTNFACE));
    pDC->Draw3dRect(&rect, GetColor(COLOR_WINDOWFRAME), GetColor(COLOR_WINDOWFRAME));
    CRect bar = GetSidePanelCaptionRect(rect, direction);
    DrawCaptionPart(pDC, panel, bar, GetPanelTitle(panel), IsCaptionActive(panel), DefaultThemeIsVertical(direction));
}

// Three one-pixel rings, then a caption strip m_nTitleHeight + 3 high inside them. E.g. rect
// (0,0,200,150) with title height 17: the rings leave (3,3,197,147), the strip is (3,3,197,23) and
// the part drawn is (4,5,196,21).
void CXTPDockingPaneDefaultTheme::DrawFloatingFrame(CDC* pDC, CXTPDockingPaneBase* miniWnd, CRect rect)
{
    pDC->Draw3dRect(&rect, GetColor(COLOR_BTNFACE), RGB(0, 0, 0));
    rect.DeflateRect(1, 1);
    pDC->Draw3dRect(&rect, GetColor(COLOR_BTNHIGHLIGHT), GetColor(COLOR_BTNSHADOW));
    rect.DeflateRect(1, 1);
    pDC->Draw3dRect(&rect, GetColor(COLOR_BTNFACE), GetColor(COLOR_BTNFACE));
    rect.DeflateRect(1, 1);

    CRect strip(rect.left, rect.top, rect.right, rect.top + m_nTitleHeight + 3);
    // A strip with no area, such as in a collapsed window, leaves only the rings drawn.
    if (strip.IsRectEmpty())
        return;
    // Buttons and text are drawn over the fill; the buffer keeps the strip from flickering.
    CXTPBufferDC buffer(pDC->GetSafeHdc(), strip);
    buffer.FillSolidRect(&strip, GetColor(COLOR_BTNFACE));
    CRect part = strip;
    part.DeflateRect(1, 2, 1, 2);
    DrawCaptionPart(&buffer, miniWnd, part, GetWindowTitle(miniWnd), IsCaptionActive(miniWnd), FALSE);
}

// ---- Grippered -------------------------------------------------------------------------------

CXTPDockingPaneGripperedTheme::CXTPDockingPaneGripperedTheme()
{
    m_nCaptionButtonStyle = 1;
}

// Both states share the button face fill and button text colour, so active and inactive captions
// look alike.
void CXTPDockingPaneGripperedTheme::RefreshMetrics()
{
    CXTPDockingPaneDefaultTheme::RefreshMetrics();
    m_clrNormalCaption.SetStandardSolid(GetColor(COLOR_BTNFACE));
    m_clrActiveCaption.SetStandardSolid(GetColor(COLOR_BTNFACE));
    m_clrNormalCaptionText.SetStandardValue(GetColor(COLOR_BTNTEXT));
    m_clrActiveCaptionText.SetStandardValue(GetColor(COLOR_BTNTEXT));
}

// The same as the Default caption, but the bar is offset by the caption margin's top instead of 2
// px.
void CXTPDockingPaneGripperedTheme::DrawCaption(CDC* pDC, CXTPDockingPaneTabbedContainer* container, CRect rect)
{
    const BOOL vertical = container->IsCaptionVertical();
    CRect area = GetCaptionRect(container);
    pDC->FillSolidRect(&area, GetColor(COLOR_BTNFACE));
    CRect bar = area;
    if (vertical) {
        bar.left = rect.left + m_rcCaptionMargin.top;
        bar.right = bar.left + m_nTitleHeight + 1;
    } else {
        bar.top = rect.top + m_rcCaptionMargin.top;
        bar.bottom = bar.top + m_nTitleHeight + 1;
    }
    DrawCaptionPart(pDC, container, bar, container->GetTitle(), IsCaptionActive(container), vertical);
}

// Two raised bars 3 px thick with a 1 px gap around the centre line, spanning start to end. E.g.
// horizontal with centre y 10: one bar covers 7..9 and the other 11..13. An empty or reversed span
// draws nothing.
void CXTPDockingPaneGripperedTheme::DrawGripperBars(CDC* pDC, const CRect& bar, int start, int end, BOOL vertical)
{
    if (end <= start)
        return;
    const COLORREF light = GetColor(COLOR_BTNHIGHLIGHT);
    const COLORREF dark = GetColor(COLOR_BTNSHADOW);
    if (vertical) {
        const int centre = bar.CenterPoint().x;
        pDC->Draw3dRect(centre - 3, start, 3, end - start, light, dark);
        pDC->Draw3dRect(centre + 1, start, 3, end - start, light, dark);
    } else {
        const int centre = bar.CenterPoint().y;
        pDC->Draw3dRect(start, centre - 3, end - start, 3, light, dark);
        pDC->Draw3dRect(start, centre + 1, end - start, 3, light, dark);
    }
}

// No fill here: the button face from DrawCaption shows through. Glyphs use the text colour, and
// the buttons get a 2 px gap.
void CXTPDockingPaneGripperedTheme::DrawCaptionPart(CDC* pDC, CXTPDockingPaneBase* owner, CRect rect,
                                                    const CString& text, BOOL active, BOOL vertical)
{
    const CRect bar = rect;
    const COLORREF textColor = GetCaptionTextColor(owner, active);
    DrawCaptionButtonsAndTitle(pDC, owner, rect, text, textColor, textColor, DefaultThemeButtonSize, 2, vertical);
    // rect is what remains after the buttons and icon; measuring in it gives the title's own
    // width.
    const int width = DrawCaptionText(pDC, text, rect, vertical, TRUE);
    // Without a title the bars start where the title would have.
    const int start = (vertical ? rect.top : rect.left) + (width > 0 ? width + 4 : 0);
    const int end = vertical ? rect.bottom : rect.right;
    DrawGripperBars(pDC, bar, start, end, vertical);
}

// ---- WinExplorer -----------------------------------------------------------------------------

CXTPDockingPaneWinExplorerTheme::CXTPDockingPaneWinExplorerTheme()
{
    // The button style, font gap, margins and boldness differ from the Gripper theme; the colours
    // come from it through RefreshMetrics.
    m_nCaptionButtonStyle = 5;
    m_nCaptionFontGap = 9;
    m_bBoldCaption = FALSE;
    m_rcCaptionMargin = CRect(0, 0, 0, 0);
}

void CXTPDockingPaneWinExplorerTheme::RefreshMetrics()
{
    CXTPDockingPaneGripperedTheme::RefreshMetrics();
    // With the rebar style active, both strips get native property-page tabs with hot tracking.
    // Without it, flat panels and Visual Studio tabs are used, with hot tracking off.
    if (m_themes[DefaultThemeRebarClass]->IsAppThemed()) {
        for (CXTPTabPaintManager* tabs : {m_pTabPaintManager, m_pPanelPaintManager}) {
            tabs->SetAppearance(xtpTabAppearancePropertyPage);
            tabs->SetColor(xtpTabColorWinNative);
            tabs->m_bHotTracking = TRUE;
        }
    } else {
        m_pPanelPaintManager->SetAppearance(xtpTabAppearanceFlat);
        m_pTabPaintManager->SetAppearance(xtpTabAppearanceVisualStudio);
        m_pPanelPaintManager->m_bHotTracking = FALSE;
        m_pTabPaintManager->m_bHotTracking = FALSE;
    }
}

// The rebar background, when its style is active, is drawn under the Default gradient. The buttons
// here are 16 px with a 2 px gap.
void CXTPDockingPaneWinExplorerTheme::DrawCaptionPart(CDC* pDC, CXTPDockingPaneBase* owner, CRect rect,
                                                      const CString& text, BOOL active, BOOL vertical)
{
    CXTPWinThemeWrapper* rebar = m_themes[DefaultThemeRebarClass].get();
    if (rebar->IsAppThemed()) {
        // The rebar's background belongs to the whole window; the bar shows its slice of it.
        CRect whole = rect;
        // whole becomes the owner window's client rect so the background lines up across the
        // window. Without a window it stays the bar itself.
        if (HWND window = owner ? owner->GetPaneHwnd() : nullptr)
            ::GetClientRect(window, &whole);
        rebar->DrawThemeBackground(pDC->GetSafeHdc(), 0, 0, &whole, &rect);
    }
    // Then as the Default theme.
    FillDefaultCaptionBar(pDC, rect, active ? m_clrActiveCaption : m_clrNormalCaption, vertical);
    DrawCaptionButtonsAndTitle(pDC, owner, rect, text, GetColor(COLOR_BTNTEXT), GetCaptionTextColor(owner, active), 16,
                               2, vertical);
}

// ---- Visual Studio 6 ----------------------------------------------------------------------------

CXTPDockingPaneVisualStudio6Theme::CXTPDockingPaneVisualStudio6Theme()
{
    m_nCaptionButtonStyle = 0;
}

// Text and active state are ignored. Glyphs take the normal caption text colour, and a gripper
// fills the rest of the bar.
void CXTPDockingPaneVisualStudio6Theme::DrawCaptionPart(CDC* pDC, CXTPDockingPaneBase* owner, CRect rect,
                                                        const CString&, BOOL, BOOL vertical)
{
    const CRect bar = rect;
    DrawCaptionButtons(pDC, owner ? owner->GetCaptionButtons() : nullptr, rect, m_clrNormalCaptionText,
                       DefaultThemeButtonSize, 2, vertical);
    // No title: the gripper takes the whole bar.
    const int start = vertical ? rect.top : rect.left;
    const int end = vertical ? rect.bottom : rect.right;
    // The bars run from 4 px in to 2 px before the end; e.g. left 5 and right 100 give 9..98. Bars
    // 4 px long or shorter are skipped.
    if (end - start > 4)
        DrawGripperBars(pDC, bar, start + 4, end - 2, vertical);
}

// ---- Visual Studio 2003 -----------------------------------------------------------------------

void CXTPDockingPaneVisualStudio2003Theme::COfficePanelColorSet::RefreshMetrics()
{
    // After the base colour set, flat panel tabs use the dark shadow colour for both normal and
    // selected text. Other appearances and a set without a paint manager keep the base colours.
    CXTPTabPaintManager::CColorSetVisualStudio2003::RefreshMetrics();
    if (m_pPaintManager && m_pPaintManager->GetAppearance() == xtpTabAppearanceFlat) {
        m_clrNormalText.SetStandardValue(::GetSysColor(COLOR_3DDKSHADOW));
        m_clrSelectedText.SetStandardValue(::GetSysColor(COLOR_3DDKSHADOW));
    }
}

// The panels get flat tabs with their own colour set. m_nCaptionButtonSize sets the button size
// DrawCaptionPart passes on.
CXTPDockingPaneVisualStudio2003Theme::CXTPDockingPaneVisualStudio2003Theme()
{
    m_nCaptionButtonStyle = 1;
    m_bBoldCaption = FALSE;
    m_bGradientCaption = FALSE;
    m_nCaptionButtonSize = 14;
    m_pTabPaintManager->SetAppearance(xtpTabAppearanceVisualStudio);
    m_pPanelPaintManager->SetAppearance(xtpTabAppearanceFlat);
    m_pPanelPaintManager->SetColorSet(new COfficePanelColorSet());
}

// On top of the Gripper colours, caption fills come from the caption system colours, solid or as a
// gradient depending on the OS version check. Text differs between active and inactive.
void CXTPDockingPaneVisualStudio2003Theme::RefreshMetrics()
{
    CXTPDockingPaneGripperedTheme::RefreshMetrics();
    if (GetOsVersionCache().IsWin95()) {
        m_clrActiveCaption.SetStandardSolid(GetColor(COLOR_ACTIVECAPTION));
        m_clrNormalCaption.SetStandardSolid(GetColor(COLOR_INACTIVECAPTION));
    } else {
        m_clrActiveCaption.SetStandardValue(GetColor(COLOR_ACTIVECAPTION), GetColor(COLOR_GRADIENTACTIVECAPTION), 0.5f);
        m_clrNormalCaption.SetStandardValue(GetColor(COLOR_INACTIVECAPTION),
                                            ::GetSysColor(COLOR_GRADIENTINACTIVECAPTION), 0.5f);
    }
    m_clrNormalCaptionText.SetStandardValue(GetColor(COLOR_BTNTEXT));
    m_clrActiveCaptionText.SetStandardValue(GetColor(COLOR_CAPTIONTEXT));
}

// Fills the background and returns the glyph colour for the buttons. With gradients on, the
// gradient is used; otherwise active gets a solid fill, inactive gets a thin frame and an inactive
// side panel gets nothing.
COLORREF CXTPDockingPaneVisualStudio2003Theme::DrawCaptionBackground(CDC* pDC, CXTPDockingPaneBase* owner, CRect rect,
                                                                      BOOL active, BOOL vertical)
{
    if (m_bGradientCaption) {
        GetDrawHelpers()->GradientFillColorGradient(pDC, &rect, active ? m_clrActiveCaption : m_clrNormalCaption,
                                                    !vertical);
    } else if (active) {
        // Uses the light end of the active gradient as a solid colour.
        pDC->FillSolidRect(&rect, m_clrActiveCaption.clrLight);
    } else if (!owner || owner->GetType() != xtpPaneTypeSidePanel) {
        // A thin frame whose corner pixels stay open.
        const COLORREF frame = GetColor(52);
        // E.g. rect (0,0,20,10): the top and bottom lines cover x 1..18 and the sides y 1..8, so
        // the four corner pixels stay unpainted.
        pDC->FillSolidRect(rect.left + 1, rect.top, rect.Width() - 2, 1, frame);
        pDC->FillSolidRect(rect.left + 1, rect.bottom - 1, rect.Width() - 2, 1, frame);
        pDC->FillSolidRect(rect.left, rect.top + 1, 1, rect.Height() - 2, frame);
        pDC->FillSolidRect(rect.right - 1, rect.top + 1, 1, rect.Height() - 2, frame);
    }
    return active ? m_clrActiveCaptionText : m_clrNormalCaptionText;
}

void CXTPDockingPaneVisualStudio2003Theme::DrawCaptionPart(CDC* pDC, CXTPDockingPaneBase* owner, CRect rect,
                                                           const CString& text, BOOL active, BOOL vertical)
{
    const COLORREF glyph = DrawCaptionBackground(pDC, owner, rect, active, vertical);
    DrawCaptionButtonsAndTitle(pDC, owner, rect, text, glyph, GetCaptionTextColor(owner, active), m_nCaptionButtonSize,
                               2, vertical);
}

// ---- WinNative -------------------------------------------------------------------------------

CXTPDockingPaneWinNativeTheme::CXTPDockingPaneWinNativeTheme()
{
    // Gradient captions and native hot-tracked tabs on both strips. These hold whether or not the
    // window style is active.
    m_nCaptionButtonStyle = 3;
    m_nCaptionFontGap = 7;
    m_bGradientCaption = TRUE;
    for (CXTPTabPaintManager* tabs : {m_pTabPaintManager, m_pPanelPaintManager}) {
        tabs->SetAppearance(xtpTabAppearancePropertyPage);
        tabs->SetColor(xtpTabColorWinNative);
        tabs->m_bHotTracking = TRUE;
    }
}

// The window-class wrapper's style state. Each drawing method here, and the text colours, fall
// back to the Visual Studio 2003 look while it is off.
BOOL CXTPDockingPaneWinNativeTheme::IsWindowStyleActive() const
{
    return m_themes[DefaultThemeWindowClass]->IsAppThemed();
}

void CXTPDockingPaneWinNativeTheme::RefreshMetrics()
{
    CXTPDockingPaneVisualStudio2003Theme::RefreshMetrics();
    if (IsWindowStyleActive()) {
        m_clrActiveCaptionText.SetStandardValue(GetColor(COLOR_CAPTIONTEXT));
        m_clrNormalCaptionText.SetStandardValue(GetColor(COLOR_INACTIVECAPTIONTEXT));
    }
}

// The small caption background covers the whole area, and the title and buttons use that whole
// area rather than a bar inside it.
void CXTPDockingPaneWinNativeTheme::DrawCaption(CDC* pDC, CXTPDockingPaneTabbedContainer* container, CRect rect)
{
    if (!IsWindowStyleActive()) {
        CXTPDockingPaneVisualStudio2003Theme::DrawCaption(pDC, container, rect);
        return;
    }
    const BOOL vertical = container->IsCaptionVertical();
    CRect area = GetCaptionRect(container);
    pDC->FillSolidRect(&area, GetColor(COLOR_BTNFACE));
    const BOOL active = IsCaptionActive(container);
    m_themes[DefaultThemeWindowClass]->DrawThemeBackground(pDC->GetSafeHdc(), WP_SMALLCAPTION,
                                                           active ? CS_ACTIVE : CS_INACTIVE, &area, nullptr);
    DrawCaptionPart(pDC, container, area, container->GetTitle(), active, vertical);
}

// Glyphs use the caption text colour; the buttons are 16 px with a 3 px gap.
void CXTPDockingPaneWinNativeTheme::DrawCaptionPart(CDC* pDC, CXTPDockingPaneBase* owner, CRect rect,
                                                    const CString& text, BOOL active, BOOL vertical)
{
    if (!IsWindowStyleActive()) {
        CXTPDockingPaneVisualStudio2003Theme::DrawCaptionPart(pDC, owner, rect, text, active, vertical);
        return;
    }
    // The visual style paints docked captions itself; side panels keep the gradient bar.
    if (owner && owner->GetType() == xtpPaneTypeSidePanel)
        DrawCaptionBackground(pDC, owner, rect, active, vertical);
    DrawCaptionButtonsAndTitle(pDC, owner, rect, text, GetCaptionTextColor(owner, active),
                               GetCaptionTextColor(owner, active), 16, 3, vertical);
}

// The frame edges are 3 px and the caption is m_nTitleHeight + 5 high. E.g. top 0 and title height
// 17: caption 0..22, and the side edges run from 22 to the bottom. The title part is inset 4, 3, 4
// and 1.
void CXTPDockingPaneWinNativeTheme::DrawFloatingFrame(CDC* pDC, CXTPDockingPaneBase* miniWnd, CRect rect)
{
    if (!IsWindowStyleActive()) {
        CXTPDockingPaneVisualStudio2003Theme::DrawFloatingFrame(pDC, miniWnd, rect);
        return;
    }
    CXTPWinThemeWrapper* window = m_themes[DefaultThemeWindowClass].get();
    const BOOL active = IsCaptionActive(miniWnd);
    const int state = active ? CS_ACTIVE : CS_INACTIVE;
    HDC dc = pDC->GetSafeHdc();
    const int captionBottom = rect.top + m_nTitleHeight + 5;
    CRect left(rect.left, captionBottom, rect.left + 3, rect.bottom);
    CRect right(rect.right - 3, captionBottom, rect.right, rect.bottom);
    CRect bottom(rect.left, rect.bottom - 3, rect.right, rect.bottom);
    window->DrawThemeBackground(dc, WP_SMALLFRAMELEFT, state, &left, nullptr);
    window->DrawThemeBackground(dc, WP_SMALLFRAMERIGHT, state, &right, nullptr);
    window->DrawThemeBackground(dc, WP_SMALLFRAMEBOTTOM, state, &bottom, nullptr);
    CRect caption(rect.left, rect.top, rect.right, captionBottom);
    window->DrawThemeBackground(dc, WP_SMALLCAPTION, state, &caption, nullptr);
    CRect part = caption;
    part.DeflateRect(4, 3, 4, 1);
    DrawCaptionPart(pDC, miniWnd, part, GetWindowTitle(miniWnd), active, FALSE);
}

// ---- The table of numbers ---------------------------------------------------------------------

CXTPDockingPanePaintManager* CreateDockingPaneTheme(int theme)
{
    // Numbers 1 to 18 pick a theme. Any other number, including 0 and negatives, gives the Default
    // theme. The object is newly allocated and handed to the caller.
    CXTPDockingPanePaintManager* made = nullptr;
    switch (theme) {
    case 1: made = new CXTPDockingPaneVisualStudio2003Theme(); break;
    case 2: made = new CXTPDockingPaneOffice2003Theme(); break;
    case 3: made = new CXTPDockingPaneWinNativeTheme(); break;
    case 4: made = new CXTPDockingPaneGripperedTheme(); break;
    case 5: made = new CXTPDockingPaneOffice2002VisioTheme(); break;
    case 6: made = new CXTPDockingPaneVisualStudio2005Beta1Theme(); break;
    case 7: made = new CXTPDockingPaneOffice2003OutlookTheme(); break;
    case 8: made = new CXTPDockingPaneWinExplorerTheme(); break;
    case 9: made = new CXTPDockingPaneVisualStudio2005Theme(); break;
    case 10: made = new CXTPDockingPaneOffice2007Theme(); break;
    case 11: made = new CXTPDockingPaneOffice2007WordTheme(); break;
    case 12: made = new CXTPDockingPaneOffice2007OutlookTheme(); break;
    case 13: made = new CXTPDockingPaneVisualStudio6Theme(); break;
    case 14: made = new CXTPDockingPaneVisualStudio2005Beta2Theme(); break;
    case 15: made = new CXTPDockingPaneVisualStudio2008Theme(); break;
    case 16: made = new CXTPDockingPaneVisualStudio2010Theme(); break;
    case 17: made = new CXTPDockingPaneOffice2003VisioTheme(); break;
    case 18: made = new CXTPDockingPaneOffice2007VisioTheme(); break;
    default: made = new CXTPDockingPaneDefaultTheme(); break;
    }
    // Keeps the number asked for even when it fell to Default: 42 gives Default with 42 stored.
    made->m_themeCurrent = theme;
    // The constructors set only fixed options. Colours and metrics are filled here, once the
    // object is complete, so the most derived RefreshMetrics runs.
    made->RefreshMetrics();
    return made;
}

}    // namespace XTPDockingPanePaintThemes
