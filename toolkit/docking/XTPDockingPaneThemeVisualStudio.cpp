// The Visual Studio 2005 family of docking themes (the two betas, 2005, 2008 and 2010) and the
// tab colour sets they give their strips.
#include "toolkit/docking/XTPDockingPaneTheme.h"

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"
#include "toolkit/docking/XTPTabPaintManager.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPOsVersion.h"
#include "toolkit/foundation/XTPWinThemeWrapper.h"

#include "framework/window/Wnd.h"

#include <algorithm>

namespace XTPDockingPanePaintThemes {

namespace {

constexpr int StudioThemeRebarClass = 4;

// Draws a single GDI line from (x1, y1) to (x2, y2) and leaves the current position at the end
// point; as with any LineTo, the end pixel itself is not painted, so the glyph coordinates below
// reach one pixel past where each stroke should stop.
void StudioLine(CDC* pDC, int x1, int y1, int x2, int y2)
{
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
}

// The strip's window and where it sits in its parent, for fills that continue across the frame.
BOOL StudioPlaceInParent(CXTPTabManager* manager, CRect* inParent, CSize* parentSize)
{
    // The cast goes across to CWnd and yields null when the tab manager is not also a window; that
    // case, a window without a handle, and a window without a parent all return FALSE and leave
    // both out-parameters untouched.
    auto* window = dynamic_cast<CWnd*>(manager);
    HWND handle = window ? window->GetSafeHwnd() : nullptr;
    HWND parent = handle ? ::GetParent(handle) : nullptr;
    if (!parent)
        return FALSE;
    ::GetWindowRect(handle, inParent);
    ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<LPPOINT>(inParent), 2);
    // GetWindowRect gives screen coordinates; mapping its two corners from the desktop into the
    // parent turns inParent into the strip's rectangle in the parent's client space, so its left
    // edge is the strip's offset from the parent's left.
    CRect client;
    ::GetClientRect(parent, &client);
    *parentSize = client.Size();
    return TRUE;
}

}    // namespace

// ---- Tab colour sets -------------------------------------------------------------------------

void CXTPDockingPaneVisualStudio2005Beta1Theme::CColorSetVisualStudio2005::RefreshMetrics()
{
    // The Office 2003 set fills in every colour first; the lines below then override only the ones
    // this set looks different in, so any colour not touched here keeps the Office 2003 value.
    CXTPTabPaintManager::CColorSetOffice2003::RefreshMetrics();
    // Only the pane variant changes the selected tab's face; the other variant keeps the inherited
    // face and changes only the selected text.
    if (m_bPaneVariant) {
        m_clrSelectedFace.SetStandardValue(
            CXTPColorManager::MixColors(::GetSysColor(COLOR_HIGHLIGHT), ::GetSysColor(COLOR_WINDOW), 2));
        m_clrSelectedText.SetStandardValue(::GetSysColor(COLOR_WINDOWTEXT));
    } else {
        m_clrSelectedText.SetStandardValue(::GetSysColor(COLOR_3DDKSHADOW));
    }
    m_clrHeaderFace.SetStandardValue(
        ::GetSysColor(COLOR_BTNFACE),
        CXTPColorManager::MixColors(::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_WINDOW), 205), 0.5f);
    m_clrNormalText.SetStandardValue(::GetSysColor(COLOR_3DDKSHADOW));
    // Cleared here and turned back on only for system schemes 1 to 3 below, which decides which
    // base FillTab the tab fill uses.
    m_bOfficeLook = FALSE;

    const int scheme = GetColorManager()->GetCurrentSystemTheme();
    // Schemes 1 and 2 share one header gradient; scheme 3 gets its own header plus face, border
    // and light-line colours, and any other scheme keeps the system-derived header set above.
    if (scheme == 1 || scheme == 2) {
        m_clrHeaderFace.SetStandardValue(RGB(229, 229, 215), RGB(244, 241, 231), 0.5f);
    } else if (scheme == 3) {
        m_clrHeaderFace.SetStandardValue(RGB(215, 215, 229), RGB(243, 243, 247), 0.5f);
        m_clrNormalFace.SetStandardValue(RGB(242, 242, 247));
        m_clrTabBorder.SetStandardValue(RGB(145, 155, 156));
        m_clrSelectedTabBorder.SetStandardValue(RGB(145, 155, 156));
        m_clrTabLightLine.SetStandardValue(RGB(190, 190, 216));
    }
    if (scheme >= 1 && scheme <= 3) {
        m_bOfficeLook = TRUE;
        m_clrTabLightLine2.SetStandardValue(RGB(255, 255, 255));
    }
    // Copied last so the auto-hide face follows whichever header colours were finally chosen.
    m_clrAutoHideFace.SetStandardValueFrom(m_clrHeaderFace);
}

void CXTPDockingPaneVisualStudio2005Beta1Theme::CColorSetVisualStudio2005::FillHeader(CDC* pDC, CRect rc,
                                                                                      CXTPTabManager* manager)
{
    // An empty rectangle is skipped before any colour lookup or window query.
    if (rc.IsRectEmpty())
        return;
    const COLORREF first = m_clrHeaderFace.clrLight;
    const COLORREF second = m_clrHeaderFace.clrDark;
    CRect inParent;
    CSize parentSize;
    // Low-colour displays get a flat fill in the header's light colour rather than any gradient.
    if (GetColorManager()->IsLowColor()) {
        pDC->FillSolidRect(&rc, first);
        return;
    }
    // Without a parent window to measure against, the header falls back to a gradient over the
    // strip alone.
    if (!manager || !StudioPlaceInParent(manager, &inParent, &parentSize)) {
        GetDrawHelpers()->GradientFill(pDC, &rc, first, second, TRUE);
        return;
    }
    // The gradient runs across the whole frame, so neighbouring strips join up.
    const int extent = std::max<int>(parentSize.cx, ::GetSystemMetrics(SM_CXFULLSCREEN) / 2);
    // Guards the divisions below; the max with half the screen width already keeps extent positive
    // unless both values are zero or negative.
    if (extent <= 0) {
        pDC->FillSolidRect(&rc, first);
        return;
    }
    // Each end colour is picked by the strip edge's position in the parent as a fraction of
    // extent: with extent 1000, inParent.left 200 and rc spanning 0 to 300, the fractions are 0.2
    // and 0.5, so the strip shows only that slice of the whole-frame gradient.
    const int start = inParent.left + rc.left;
    const int end = inParent.left + rc.right;
    const COLORREF from = BlendColors(second, first, static_cast<double>(start) / extent);
    const COLORREF to = BlendColors(second, first, static_cast<double>(end) / extent);
    GetDrawHelpers()->GradientFill(pDC, &rc, from, to, TRUE);
}

COLORREF CXTPDockingPaneVisualStudio2005Beta1Theme::CColorSetVisualStudio2005::FillTab(CDC* pDC, CRect rc,
                                                                                      CXTPTabManagerItem* item)
{
    // With transparent buttons the tab is not painted and only its face colour is returned; the
    // one exception is the selected tab of the pane variant, which still gets a fill.
    if (m_bTransparentButton && !(m_bPaneVariant && item->IsSelected()))
        return GetTabFaceColor(item);
    // m_bOfficeLook, set in RefreshMetrics, chooses between the Office 2003 fill and the default
    // fill.
    if (m_bOfficeLook)
        return CXTPTabPaintManager::CColorSetOffice2003::FillTab(pDC, rc, item);
    return CXTPTabPaintManager::CColorSetDefault::FillTab(pDC, rc, item);
}

void CXTPDockingPaneVisualStudio2005Beta1Theme::CColorSetVisualStudio2003::RefreshMetrics()
{
    CColorSetVisualStudio2005::RefreshMetrics();
    // The 2005 refresh may have turned the Office look on; clearing it afterwards makes this set
    // always use the default tab fill, while keeping every colour the 2005 refresh chose.
    m_bOfficeLook = FALSE;
    const int scheme = GetColorManager()->GetCurrentSystemTheme();
    if (scheme >= 1 && scheme <= 3) {
        m_clrNormalText.SetStandardValue(RGB(113, 111, 100));
        // On the non-pane variant the selected text takes the same colour as normal text.
        if (!m_bPaneVariant)
            m_clrSelectedText.SetStandardValue(RGB(113, 111, 100));
    }
}

// ---- Visual Studio 2005 beta 1 -------------------------------------------------------------------

CXTPDockingPaneVisualStudio2005Beta1Theme::CXTPDockingPaneVisualStudio2005Beta1Theme()
{
    m_nCaptionButtonStyle = 1;
    m_rcCaptionMargin = CRect(0, 0, 0, 0);
    m_bGradientCaption = TRUE;
    m_bBoldCaption = FALSE;
    m_dwSplitterStyle = xtpPaneSplitterGradient;
    m_nColorScheme = 0;
    // Both strip managers get the same treatment; SetAppearance returns the appearance set it
    // installed, and corner blending is switched off only when that set is the flat property-page
    // kind.
    for (CXTPTabPaintManager* tabs : {m_pTabPaintManager, m_pPanelPaintManager}) {
        auto* flat = dynamic_cast<CXTPTabPaintManager::CAppearanceSetPropertyPageFlat*>(
            tabs->SetAppearance(xtpTabAppearancePropertyPageFlat));
        if (flat)
            flat->m_bBlendCorners = FALSE;
        tabs->m_bDisableLunaColors = TRUE;
        // The colour set's flag is TRUE only for the pane strip manager and FALSE for the panel
        // manager.
        tabs->SetColorSet(new CColorSetVisualStudio2005(tabs == m_pTabPaintManager));
        tabs->m_bHotTracking = FALSE;
    }
    m_pTabPaintManager->m_clientFrame = 2;
    m_pPanelPaintManager->SetLayout(xtpTabLayoutAutoSize);
}

void CXTPDockingPaneVisualStudio2005Beta1Theme::RefreshMetrics()
{
    // The base theme refresh runs first, so only the colours set below differ from it; caption
    // text starts from the system inactive-caption text and becomes black under schemes 1 to 3.
    CXTPDockingPaneVisualStudio2003Theme::RefreshMetrics();
    m_clrNormalCaptionText.SetStandardValue(GetColor(COLOR_INACTIVECAPTIONTEXT));
    const int scheme = GetColorManager()->GetCurrentSystemTheme();
    if (scheme == 1 || scheme == 2) {
        m_clrSplitterGradient.SetStandardValue(RGB(229, 229, 215), RGB(244, 241, 231), 0.5f);
        m_clrNormalCaption.SetStandardValue(RGB(216, 215, 198), RGB(238, 239, 229), 0.5f);
        m_clrNormalCaptionText.SetStandardValue(RGB(0, 0, 0));
    } else if (scheme == 3) {
        m_clrSplitterGradient.SetStandardValue(RGB(215, 215, 229), RGB(243, 243, 247), 0.5f);
        m_clrNormalCaption.SetStandardValue(RGB(224, 224, 235), RGB(242, 242, 246), 0.5f);
        m_clrActiveCaption.SetStandardValue(RGB(160, 158, 186), RGB(224, 225, 235), 0.5f);
        m_clrNormalCaptionText.SetStandardValue(RGB(0, 0, 0));
    }
}

// ---- Visual Studio 2005 beta 2 -------------------------------------------------------------------

CXTPDockingPaneVisualStudio2005Beta2Theme::CXTPDockingPaneVisualStudio2005Beta2Theme()
{
    m_nCaptionButtonStyle = 1;
    // Unlike the beta 1 constructor, both managers get a colour set built with TRUE.
    for (CXTPTabPaintManager* tabs : {m_pTabPaintManager, m_pPanelPaintManager}) {
        tabs->SetAppearance(xtpTabAppearanceVisualStudio2005);
        tabs->SetColorSet(new CColorSetVisualStudio2005(TRUE));
    }
}

void CXTPDockingPaneVisualStudio2005Beta2Theme::RefreshMetrics()
{
    // Beta 1's refresh runs first; the solid captions and border set next replace its caption
    // gradients, and the switch then overrides them again per scheme.
    CXTPDockingPaneVisualStudio2005Beta1Theme::RefreshMetrics();
    m_clrNormalCaption.SetStandardSolid(GetColor(COLOR_INACTIVECAPTION));
    m_clrActiveCaption.SetStandardSolid(GetColor(COLOR_ACTIVECAPTION));
    m_clrBorder = GetColor(COLOR_BTNSHADOW);
    const int scheme = GetColorManager()->GetCurrentSystemTheme();
    switch (scheme) {
    case 1:
        m_clrNormalCaption.SetStandardSolid(RGB(204, 199, 186));
        m_clrActiveCaption.SetStandardValue(RGB(59, 128, 237), RGB(49, 106, 197), 0.5f);
        break;
    case 2:
        m_clrNormalCaption.SetStandardSolid(RGB(204, 199, 186));
        m_clrActiveCaption.SetStandardValue(RGB(182, 195, 146), RGB(145, 160, 117), 0.5f);
        break;
    case 3:
        m_clrNormalCaption.SetStandardSolid(RGB(240, 240, 245));
        m_clrActiveCaption.SetStandardValue(RGB(211, 212, 221), RGB(166, 165, 191), 0.5f);
        m_clrBorder = RGB(145, 155, 156);
        break;
    // Any other scheme keeps the system caption and border colours set just above.
    default: break;
    }
    if (scheme >= 1 && scheme <= 3)
        m_clrNormalCaptionText.SetStandardValue(RGB(0, 0, 0));
}

COLORREF CXTPDockingPaneVisualStudio2005Beta2Theme::DrawCaptionBackground(CDC* pDC, CXTPDockingPaneBase* owner,
                                                                         CRect rect, BOOL active, BOOL vertical)
{
    // The caption is filled with the active or inactive gradient, running across a horizontal
    // caption and down an upright one as given by !vertical.
    GetDrawHelpers()->GradientFillColorGradient(pDC, &rect, active ? m_clrActiveCaption : m_clrNormalCaption,
                                                !vertical);
    // Side panels get no border at all; every other owner, including a null one, gets the three
    // 1-pixel edges, where right - 1 and bottom - 1 are needed because CRect's right and bottom
    // are exclusive.
    if (!owner || owner->GetType() != xtpPaneTypeSidePanel) {
        // Open towards the content: the bottom of a horizontal caption, the right of an upright one.
        if (vertical) {
            pDC->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, m_clrBorder);
            pDC->FillSolidRect(rect.left, rect.top, 1, rect.Height(), m_clrBorder);
            pDC->FillSolidRect(rect.left, rect.top, rect.Width(), 1, m_clrBorder);
        } else {
            pDC->FillSolidRect(rect.left, rect.top, 1, rect.Height(), m_clrBorder);
            pDC->FillSolidRect(rect.left, rect.top, rect.Width(), 1, m_clrBorder);
            pDC->FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), m_clrBorder);
        }
    }
    // The returned colour is the one the caller uses for the caption text.
    return active ? m_clrActiveCaptionText : m_clrNormalCaptionText;
}

// ---- Visual Studio 2005 ---------------------------------------------------------------------------

CXTPDockingPaneVisualStudio2005Theme::CXTPDockingPaneVisualStudio2005Theme()
{
    m_nCaptionButtonStyle = 1;

    // Both strips get their own newly built flat appearance set with corner blending off; only the
    // pane strip's set has a rounded frame.
    auto* paneShape = new CXTPTabPaintManager::CAppearanceSetPropertyPageFlat();
    paneShape->m_bBlendCorners = FALSE;
    paneShape->m_bRoundedFrame = TRUE;
    m_pTabPaintManager->SetAppearanceSet(paneShape);
    // The pane strip also gets a one-pixel client frame with a one-pixel top margin, while the
    // panel strip rotates tab images when drawn vertically.
    m_pTabPaintManager->SetColorSet(new CColorSetVisualStudio2003(TRUE, TRUE));
    m_pTabPaintManager->m_clientFrame = 1;
    m_pTabPaintManager->m_rcClientMargin.top = 1;

    auto* panelShape = new CXTPTabPaintManager::CAppearanceSetPropertyPageFlat();
    panelShape->m_bBlendCorners = FALSE;
    m_pPanelPaintManager->SetAppearanceSet(panelShape);
    m_pPanelPaintManager->SetColorSet(new CColorSetVisualStudio2003(FALSE, TRUE));
    m_pPanelPaintManager->m_bRotateImageOnVerticalDraw = TRUE;
}

// ---- Visual Studio 2008 ---------------------------------------------------------------------------

void CXTPDockingPaneVisualStudio2008Theme::RefreshMetrics()
{
    CXTPDockingPaneVisualStudio2005Theme::RefreshMetrics();
    // Only when the theme handle at StudioThemeRebarClass reports visual styles do both strips
    // switch to native property-page tabs with hot tracking; otherwise the strips from the 2005
    // constructor stay as they are.
    if (m_themes[StudioThemeRebarClass]->IsAppThemed()) {
        for (CXTPTabPaintManager* tabs : {m_pTabPaintManager, m_pPanelPaintManager}) {
            tabs->SetAppearance(xtpTabAppearancePropertyPage);
            tabs->SetColor(xtpTabColorWinNative);
            tabs->m_bHotTracking = TRUE;
        }
    }
}

// ---- Visual Studio 2010 ---------------------------------------------------------------------------

CXTPDockingPaneVisualStudio2010Theme::CXTPDockingPaneVisualStudio2010Theme()
{
    // Caption buttons, caption font gap and button size differ from the 2005 family, and
    // m_bSelectHiddenTab is turned off.
    m_nCaptionButtonStyle = 2;
    m_nCaptionFontGap = 6;
    m_nCaptionButtonSize = 15;
    m_bSelectHiddenTab = FALSE;

    // The pane strip gets zero left and right header margins, a one-pixel client frame and top
    // margin, and hot tracking; the panel strip instead frames every tab and zeroes only its left
    // header margin.
    auto* paneShape = new CXTPTabPaintManager::CAppearanceSetVisualStudio2010();
    paneShape->m_rcHeaderMargin.left = 0;
    paneShape->m_rcHeaderMargin.right = 0;
    m_pTabPaintManager->SetAppearanceSet(paneShape);
    m_pTabPaintManager->SetColorSet(new CXTPTabPaintManager::CColorSetVisualStudio2010(TRUE));
    m_pTabPaintManager->m_clientFrame = 1;
    m_pTabPaintManager->m_rcClientMargin.top = 1;
    m_pTabPaintManager->m_bHotTracking = TRUE;

    auto* panelShape = new CXTPTabPaintManager::CAppearanceSetVisualStudio2010();
    panelShape->m_bFrameEveryTab = TRUE;
    panelShape->m_rcHeaderMargin.left = 0;
    m_pPanelPaintManager->SetAppearanceSet(panelShape);
    m_pPanelPaintManager->SetColor(xtpTabColorVisualStudio2010);
    m_pPanelPaintManager->m_bHotTracking = TRUE;
}

void CXTPDockingPaneVisualStudio2010Theme::RefreshMetrics()
{
    // The 2008 theme's switch to the visual-style tabs would undo the strips set up above.
    CXTPDockingPaneVisualStudio2005Beta2Theme::RefreshMetrics();
    // Vista or later turns on m_bLunaButtons and gives the inactive caption a gradient; earlier
    // systems get solid captions in both states.
    const BOOL vista = GetOsVersionCache().IsVistaOrLater();
    m_bLunaButtons = vista;
    // Read after the base refresh, so the header face is the one the pane strip's colour set now
    // holds; using it for border, splitters and m_arrColor[51] makes the frame match the tab
    // header.
    const COLORREF header = m_pTabPaintManager->GetColorSet()->m_clrHeaderFace.clrLight;
    if (vista) {
        m_clrNormalCaption.SetStandardValue(RGB(77, 96, 130), RGB(61, 82, 119), 0.5f);
        m_clrActiveCaption.SetStandardSolid(RGB(255, 232, 166));
    } else {
        m_clrNormalCaption.SetStandardSolid(RGB(74, 97, 132));
        m_clrActiveCaption.SetStandardSolid(RGB(255, 243, 206));
    }
    m_clrBorder = header;
    m_clrSplitter.SetStandardValue(header);
    m_clrSplitterGradient.SetStandardSolid(header);
    m_arrColor[51] = header;
    // Inactive captions get white text and active captions black.
    m_clrNormalCaptionText.SetStandardValue(RGB(255, 255, 255));
    m_clrActiveCaptionText.SetStandardValue(RGB(0, 0, 0));
    m_arrColor[31] = RGB(255, 255, 247);
    m_arrColor[32] = RGB(231, 195, 99);
    m_arrColor[50] = RGB(231, 195, 99);
    m_arrColor[33] = RGB(255, 235, 165);
    m_arrColor[45] = RGB(0, 0, 0);
    m_arrColor[47] = RGB(0, 0, 0);
}

COLORREF CXTPDockingPaneVisualStudio2010Theme::DrawCaptionBackground(CDC* pDC, CXTPDockingPaneBase*, CRect rect,
                                                                      BOOL active, BOOL vertical)
{
    GetDrawHelpers()->GradientFillColorGradient(pDC, &rect, active ? m_clrActiveCaption : m_clrNormalCaption,
                                                !vertical);
    // An active caption gets a second gradient over its first half: the left half when upright,
    // the top half otherwise, so a horizontal caption 21 pixels high gets a 10-pixel band.
    if (active) {
        CRect half = rect;
        if (vertical)
            half.right = half.left + half.Width() / 2;
        else
            half.bottom = half.top + half.Height() / 2;
        GetDrawHelpers()->GradientFill(pDC, &half, RGB(255, 252, 242), RGB(255, 243, 207), vertical);
    }
    // Only horizontal captions wider than 4 and taller than 2 pixels are softened, which keeps the
    // six pixels below inside the rectangle and apart.
    if (!vertical && rect.Width() > 4 && rect.Height() > 2) {
        // Soften the two top corners into the border around them.
        const auto soften = [&](int x, int y, int weight) {
            const COLORREF under = pDC->GetPixel(x, y);
            // Each pixel is read back and mixed with the border colour using weight / 255 as the
            // blend factor: 60 gives about 0.24 for the corner pixel, 120 about 0.47 for its two
            // neighbours.
            pDC->SetPixel(x, y, BlendColors(m_clrBorder, under, weight / 255.0));
        };
        soften(rect.left, rect.top, 60);
        soften(rect.left + 1, rect.top, 120);
        soften(rect.left, rect.top + 1, 120);
        soften(rect.right - 1, rect.top, 60);
        soften(rect.right - 2, rect.top, 120);
        soften(rect.right - 1, rect.top + 1, 120);
    }
    // The caption text colour returned is fixed for each state.
    return active ? RGB(115, 97, 57) : RGB(206, 215, 222);
}

void CXTPDockingPaneVisualStudio2010Theme::DrawFloatingFrame(CDC* pDC, CXTPDockingPaneBase* miniWnd, CRect rect)
{
    // Three 1-pixel rings in the border colour, each drawn one pixel inside the last; a 200 by 100
    // rectangle at the origin ends as (3, 3, 197, 97).
    for (int i = 0; i < 3; ++i) {
        pDC->Draw3dRect(&rect, m_clrBorder, m_clrBorder);
        rect.DeflateRect(1, 1);
    }
    // The title strip is m_nTitleHeight + 2 pixels tall from the inner top, so with a title height
    // of 18 it spans y 3 to 23 in that example.
    CRect strip(rect.left, rect.top, rect.right, rect.top + m_nTitleHeight + 2);
    // A frame too small to leave any inner space has an empty strip, and then only the rings are
    // drawn.
    if (strip.IsRectEmpty())
        return;
    // The strip is filled with the border colour first so any area the caption part leaves
    // unpainted matches the frame.
    pDC->FillSolidRect(&strip, m_clrBorder);
    DrawCaptionPart(pDC, miniWnd, strip, GetWindowTitle(miniWnd), IsCaptionActive(miniWnd), FALSE);
}

void CXTPDockingPaneVisualStudio2010Theme::DrawCaptionButtonGlyph(CDC* pDC, CXTPDockingPaneCaptionButton* button,
                                                                  CPoint centre, COLORREF color)
{
    // Only the auto-hide pin is drawn here; every other button ID goes to the 2008 glyphs.
    if (button->GetID() != XTP_IDS_DOCKINGPANE_AUTOHIDE) {
        CXTPDockingPaneVisualStudio2008Theme::DrawCaptionButtonGlyph(pDC, button, centre, color);
        return;
    }
    const int x = centre.x;
    const int y = centre.y;
    CXTPPenDC pen(pDC->GetSafeHdc(), color);
    // A pushed pin lies on its side: a needle running left from the crossbar at x - 1, and a body
    // from x - 1 to x + 5 and y - 3 to y + 1, with an extra line at y to thicken it.
    if (button->GetState() & xtpPanePinPushed) {
        StudioLine(pDC, x - 5, y - 1, x - 1, y - 1);
        StudioLine(pDC, x - 1, y - 4, x - 1, y + 3);
        pDC->MoveTo(x - 1, y + 1);
        pDC->LineTo(x + 5, y + 1);
        pDC->LineTo(x + 5, y - 3);
        pDC->LineTo(x - 1, y - 3);
        StudioLine(pDC, x - 1, y, x + 5, y);
    } else {
        // An unpinned pin stands upright: a crossbar at y + 1, a needle running down from it along
        // x, and a body from x - 2 to x + 2 and y - 5 to y + 1, thickened by the line at x + 1.
        StudioLine(pDC, x - 3, y + 1, x + 4, y + 1);
        StudioLine(pDC, x, y + 1, x, y + 6);
        pDC->MoveTo(x - 2, y + 1);
        pDC->LineTo(x - 2, y - 5);
        pDC->LineTo(x + 2, y - 5);
        pDC->LineTo(x + 2, y + 1);
        StudioLine(pDC, x + 1, y + 1, x + 1, y - 5);
    }
}

}    // namespace XTPDockingPanePaintThemes
