#include "toolkit/docking/XTPDockingPaneTheme.h"

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"
#include "toolkit/docking/XTPTabPaintManager.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"

namespace XTPDockingPanePaintThemes {

namespace {
// Caption buttons of the Default theme: square, without gap.
constexpr int DefaultThemeButtonSize = 14;
}    // namespace

CXTPDockingPaneDefaultTheme::CXTPDockingPaneDefaultTheme()
{
    m_nCaptionButtonStyle = 0;
    m_nCaptionFontGap = 5;
    m_pTabPaintManager->SetAppearance(xtpTabAppearancePropertyPage);
    m_pPanelPaintManager->SetAppearance(xtpTabAppearancePropertyPage);
}

void CXTPDockingPaneDefaultTheme::RefreshMetrics()
{
    CXTPDockingPanePaintManager::RefreshMetrics();
    m_clrNormalCaption.SetStandardSolid(GetColor(COLOR_INACTIVECAPTION));
    m_clrActiveCaption.SetStandardSolid(GetColor(COLOR_ACTIVECAPTION));
    m_clrActiveCaptionText.SetStandardValue(GetColor(COLOR_CAPTIONTEXT));
    m_clrNormalCaptionText.SetStandardValue(GetColor(COLOR_INACTIVECAPTIONTEXT));
}

CXTPDockingPane* CXTPDockingPaneDefaultTheme::GetSelectedPane(CXTPDockingPaneBase* owner)
{
    return owner ? owner->GetSelectedPane() : nullptr;
}

COLORREF CXTPDockingPaneDefaultTheme::GetCaptionTextColor(CXTPDockingPaneBase* owner, BOOL active) const
{
    CXTPDockingPane* pane = GetSelectedPane(owner);
    if (pane && (pane->GetEnabledState() & 0x1) == 0)
        return m_clrDisabledCaptionText;
    return active ? m_clrActiveCaptionText : m_clrNormalCaptionText;
}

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
    CXTPIconImage& image = enabled ? icon->GetNormalImage() : icon->GetDisabledImage();
    if (vertical) {
        icon->Draw(pDC->GetSafeHdc(), rect.CenterPoint().x - size.cx / 2, rect.top, image, size.cx, size.cy);
        rect.top += size.cy + 3;
    } else if (rect.Width() >= size.cx) {
        icon->Draw(pDC->GetSafeHdc(), rect.left, rect.CenterPoint().y - size.cy / 2, image, size.cx, size.cy);
        rect.left += size.cx + 3;
    }
}

int CXTPDockingPaneDefaultTheme::DrawCaptionText(CDC* pDC, const CString& text, CRect rect, BOOL vertical,
                                                 BOOL measure)
{
    if (text.IsEmpty())
        return 0;
    CXTPFontDC font(pDC, vertical ? &m_fntTitleVertical : &m_fntTitle);
    if (!vertical) {
        if (measure) {
            CRect calc = rect;
            pDC->DrawText(text, &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
            return calc.Width();
        }
        pDC->DrawText(text, &rect, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        return pDC->GetTextExtent(text).cx;
    }
    const SIZE extent = pDC->GetTextExtent(text);
    if (!measure) {
        // The rotated text starts at its top-right corner: centre it across the bar and let it
        // run down the bar's length.
        const int length = rect.Height();
        CRect draw = rect;
        draw.left = rect.right - (rect.Width() - extent.cy) / 2;
        draw.right = draw.left + length;
        draw.bottom = draw.top + extent.cy;
        pDC->DrawText(text, &draw, DT_SINGLELINE | DT_NOCLIP | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    return extent.cx;
}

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
    GetDrawHelpers()->GradientFillColorGradient(pDC, &rect, active ? m_clrActiveCaption : m_clrNormalCaption,
                                                !vertical);
    if (vertical)
        rect.bottom -= 2;
    else
        rect.right -= 2;
    DrawCaptionButtons(pDC, owner ? owner->GetCaptionButtons() : nullptr, rect, GetColor(COLOR_BTNTEXT),
                       DefaultThemeButtonSize, 0, vertical);

    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(GetCaptionTextColor(owner, active));
    if (vertical)
        rect.DeflateRect(1, 4, 0, 0);
    else
        rect.DeflateRect(4, 1, 0, 0);
    DrawCaptionIcon(pDC, owner, rect, vertical);
    DrawCaptionText(pDC, text, rect, vertical);
}

}    // namespace XTPDockingPanePaintThemes
