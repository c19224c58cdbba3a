// The tab paint manager: options, fonts, the appearance and colour sets chosen by number, and the
// drawing of a strip (frame, header, rows of tabs, tab content, navigate buttons). The layout is in
// XTPTabPaintManagerLayout.cpp.
#include "toolkit/docking/XTPTabPaintManager.h"
#include "toolkit/docking/XTPTabPaintHelpers.h"

#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPMarkupServices.h"
#include "toolkit/foundation/XTPOsVersion.h"

#include <algorithm>

using namespace tabpaint;

namespace {

COLORREF SysColour(int index)
{
    return ManagerColour(index);
}

} // namespace

// ---- colour sets ----

void CXTPTabPaintManagerColorSet::RefreshMetrics()
{
    // Refreshes the toolkit colours first and then gives each slot its standard value. Derived
    // sets call this and then override slots. Order matters only where one slot copies another:
    // the auto-hide face copies the header face, and the Excel normal slots copy the selected
    // ones.
    RefreshToolkitColors();
    m_clrHeaderFace.SetStandardSolid(SysColour(COLOR_3DFACE));
    // Taken from the header face, so the header face must be set on the line above first.
    m_clrAutoHideFace.SetStandardValueFrom(m_clrHeaderFace);
    m_clrFrameBorder.SetStandardValue(SysColour(COLOR_3DSHADOW));
    m_clrControlFace.SetStandardValue(SysColour(COLOR_3DFACE));
    m_clrPaneFace.SetStandardValue(SysColour(COLOR_3DFACE));
    m_clrActiveHighlight.SetStandardValue(SysColour(COLOR_3DHIGHLIGHT));
    // The selected face uses the window colour only when the paint manager reports appearance 7.
    // Without a paint manager it falls back to the 3-D face.
    m_clrSelectedFace.SetStandardValue(SysColour(m_pPaintManager && m_pPaintManager->GetAppearance() == 7 ? COLOR_WINDOW
                                                                                                            : COLOR_3DFACE));
    m_clrHighlightFace.SetStandardValue(SysColour(COLOR_3DFACE));
    m_clrPressedFace.SetStandardValue(SysColour(COLOR_3DFACE));
    m_clrNormalFace.SetStandardValue(SysColour(COLOR_3DFACE));
    m_clrNormalText.SetStandardValue(SysColour(COLOR_BTNTEXT));
    m_clrInactiveText.SetStandardValue(SysColour(COLOR_BTNTEXT));
    m_clrSelectedText.SetStandardValue(SysColour(COLOR_BTNTEXT));
    m_clrHighlightText.SetStandardValue(RGB(0, 0, 128));
    m_clrDisabledText.SetStandardValue(SysColour(COLOR_GRAYTEXT));
    m_clrButtonSelected.SetStandardSolid(SysColour(COLOR_WINDOW));
    m_clrButtonBorderHot.SetStandardSolid(SysColour(COLOR_HIGHLIGHT));
    m_csPropertyPage[0].SetStandardValue(SysColour(COLOR_3DHIGHLIGHT));
    m_csPropertyPage[1].SetStandardValue(SysColour(COLOR_3DSHADOW));
    m_csPropertyPage[2].SetStandardValue(SysColour(COLOR_3DDKSHADOW));
    m_clrTabBorder.SetStandardValue(SysColour(COLOR_3DSHADOW));
    m_clrSelectedTabBorder.SetStandardValue(SysColour(COLOR_3DSHADOW));
    m_clrTabLightLine.SetStandardValue(SysColour(COLOR_3DFACE));
    m_clrTabLightLine2.SetStandardValue(SysColour(COLOR_3DFACE));
    m_csExcelSelected[0].SetStandardValue(SysColour(COLOR_BTNTEXT));
    m_csExcelSelected[1].SetStandardValue(SysColour(COLOR_3DSHADOW));
    m_csExcelSelected[2].SetStandardValue(SysColour(COLOR_BTNTEXT));
    // Slots 3 to 5 get -1, the value that the property page's FillClient treats as unset.
    m_csExcelSelected[3].SetStandardValue(static_cast<COLORREF>(-1));
    m_csExcelSelected[4].SetStandardValue(static_cast<COLORREF>(-1));
    m_csExcelSelected[5].SetStandardValue(static_cast<COLORREF>(-1));
    // The normal set starts as a copy of the selected set, custom values included. Slots 3 to 5
    // then get their own standard values below.
    for (int i = 0; i < 6; ++i) {
        m_csExcelNormal[i].SetStandardValue(m_csExcelSelected[i].GetStandardColor());
        m_csExcelNormal[i].SetCustomValue(m_csExcelSelected[i].m_clrCustomValue);
    }
    m_csExcelNormal[3].SetStandardValue(SysColour(COLOR_WINDOW));
    m_csExcelNormal[4].SetStandardValue(SysColour(COLOR_3DSHADOW));
    m_csExcelNormal[5].SetStandardValue(static_cast<COLORREF>(-1));
}

void CXTPTabPaintManagerColorSet::SetTabTextColor(CDC* pDC, CXTPTabManagerItem* item)
{
    // Picks one colour by priority: disabled, then inactive strip, then selected, then
    // highlighted. For example, a selected tab on an inactive strip gets the inactive text colour.
    // The DC is left unchanged when the chosen colour fails IsSet.
    COLORREF colour = m_clrNormalText;
    if (!item->IsEnabled())
        colour = m_clrDisabledText;
    else if (item->GetTabManager() && !item->GetTabManager()->IsActive())
        colour = m_clrInactiveText;
    else if (item->IsSelected())
        colour = m_clrSelectedText;
    else if (item->IsHighlighted())
        colour = m_clrHighlightText;
    if (IsSet(colour))
        pDC->SetTextColor(colour);
}

void CXTPTabPaintManagerColorSet::FillGradient(CDC* pDC, CRect rc, COLORREF outer, COLORREF inner, int position) const
{
    // An outer colour of -2 selects the dither pattern instead of a gradient. The inner colour and
    // the position are then ignored.
    if (outer == static_cast<COLORREF>(-2)) {
        if (rc.IsRectEmpty())
            return;
        // The classic dither: alternating pixels of the 3-D face and the 3-D highlight.
        static const WORD pattern[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
        // A 1-bit pattern brush paints its bits in the DC's text and background colours, which is
        // why both are set before PatBlt and restored after it. If the bitmap or the brush cannot
        // be created, nothing is drawn.
        OwnedGdi bitmap(::CreateBitmap(8, 8, 1, 1, pattern));
        OwnedGdi brush(bitmap.get() ? ::CreatePatternBrush(static_cast<HBITMAP>(bitmap.get())) : nullptr);
        if (!brush.get())
            return;
        HDC dc = pDC->GetSafeHdc();
        const COLORREF oldBack = ::SetBkColor(dc, SysColour(COLOR_3DFACE));
        const COLORREF oldText = ::SetTextColor(dc, SysColour(COLOR_3DHIGHLIGHT));
        {
            // The brush stays selected only for the PatBlt. It is deselected before OwnedGdi
            // deletes it when the function ends.
            ScopedSelect select(dc, brush.get());
            ::PatBlt(dc, rc.left, rc.top, rc.Width(), rc.Height(), PATCOPY);
        }
        ::SetBkColor(dc, oldBack);
        ::SetTextColor(dc, oldText);
        return;
    }
    // The swap comes after the dither check, so inverting affects only true gradients.
    if (m_pPaintManager && m_pPaintManager->m_bInvertGradient)
        std::swap(outer, inner);
    // Nothing is drawn when either end fails IsSet or the rectangle is empty.
    if (!IsSet(outer) || !IsSet(inner) || rc.IsRectEmpty())
        return;
    // Equal ends need no gradient, so the rectangle gets a solid fill.
    if (outer == inner) {
        FillRectSafe(pDC, rc, outer);
        return;
    }
    // The outer colour on the header's outer side, the inner one toward the client area.
    switch (position) {
    // Top and left pass the outer colour first; bottom and right pass the inner colour first. This
    // puts the outer colour on the edge away from the client. The flag is FALSE for the horizontal
    // strips and TRUE for the vertical ones.
    case xtpTabPositionTop: GetDrawHelpers()->GradientFill(pDC, &rc, outer, inner, FALSE); break;
    case xtpTabPositionBottom: GetDrawHelpers()->GradientFill(pDC, &rc, inner, outer, FALSE); break;
    case xtpTabPositionLeft: GetDrawHelpers()->GradientFill(pDC, &rc, outer, inner, TRUE); break;
    default: GetDrawHelpers()->GradientFill(pDC, &rc, inner, outer, TRUE); break;
    }
}

void CXTPTabPaintManagerColorSet::FillHeader(CDC* pDC, CRect rc, CXTPTabManager* manager)
{
    const COLORREF outer = m_clrHeaderFace.clrLight;
    const COLORREF inner = m_clrHeaderFace.clrDark;
    // When both ends are the plain 3-D face, the manager is first asked to draw the parent
    // background. Only if it declines is the header filled, as a solid fill since both ends are
    // equal.
    if (outer == SysColour(COLOR_3DFACE) && inner == outer && manager->DrawParentBackground(pDC, rc))
        return;
    FillGradient(pDC, rc, outer, inner, manager->GetPosition());
}

COLORREF CXTPTabPaintManagerColorSet::FillClientArea(CDC* pDC, CRect rc, CXTPTabManager* manager)
{
    CXTPTabManagerItem* selected = manager->GetSelectedItem();
    // With no selected item, the selected face colour is used. The colour is returned so that
    // callers can match adjoining lines to it.
    const COLORREF colour = selected ? GetTabFaceColor(selected) : static_cast<COLORREF>(m_clrSelectedFace);
    FillRectSafe(pDC, rc, colour);
    return colour;
}

void CXTPTabPaintManagerColorSet::FillStateButton(CDC* pDC, CRect rc, CXTPTabManagerItem* item)
{
    // A selected button gets a filled face and a 3-D border.
    if (item->IsSelected()) {
        if (m_pPaintManager && m_pPaintManager->m_bOneNoteColors)
            FillRectSafe(pDC, rc, item->GetColor());
        else
            FillGradient(pDC, rc, m_clrButtonSelected.clrLight, m_clrButtonSelected.clrDark, xtpTabPositionTop);
        Frame3dSafe(pDC, rc, m_clrButtonBorderHot.clrLight, m_clrButtonBorderHot.clrDark);
        return;
    }
    // An unselected button gets only a two-line separator inset 2 pixels from each end. On a
    // horizontal strip these are shadow and highlight columns at the right edge; otherwise they
    // are rows at the bottom. For example, with a height of 20 the columns run 16 pixels from
    // rc.top + 2.
    if (item->GetTabManager() && item->GetTabManager()->IsHorizontal()) {
        FillPixels(pDC, rc.right - 2, rc.top + 2, 1, rc.Height() - 4, SysColour(COLOR_3DSHADOW));
        FillPixels(pDC, rc.right - 1, rc.top + 2, 1, rc.Height() - 4, SysColour(COLOR_3DHIGHLIGHT));
    } else {
        FillPixels(pDC, rc.left + 2, rc.bottom - 2, rc.Width() - 4, 1, SysColour(COLOR_3DSHADOW));
        FillPixels(pDC, rc.left + 2, rc.bottom - 1, rc.Width() - 4, 1, SysColour(COLOR_3DHIGHLIGHT));
    }
}

COLORREF CXTPTabPaintManagerColorSet::FillTab(CDC* pDC, CRect rc, CXTPTabManagerItem* item)
{
    // The face colour is returned so that DrawSingleTab can paint the line joining a selected tab
    // to the client in the same colour.
    const COLORREF colour = GetTabFaceColor(item);
    FillRectSafe(pDC, rc, colour);
    return colour;
}

COLORREF CXTPTabPaintManagerColorSet::GetTabFaceColor(CXTPTabManagerItem* item) const
{
    // With m_bOneNoteColors each tab takes its item's own colour whether or not it is selected.
    // Otherwise the selected or the normal face is used.
    if (m_pPaintManager && m_pPaintManager->m_bOneNoteColors)
        return item->GetColor();
    return item->IsSelected() ? m_clrSelectedFace : m_clrNormalFace;
}

void CXTPTabPaintManager::CColorSetDefault::RefreshMetrics()
{
    CXTPTabPaintManagerColorSet::RefreshMetrics();
    // Both ends are -2, so FillGradient paints selected state buttons with the dither pattern.
    m_clrButtonSelected.SetStandardValue(static_cast<COLORREF>(-2), static_cast<COLORREF>(-2));
    m_clrButtonBorderHot.SetStandardValue(SysColour(COLOR_3DSHADOW), SysColour(COLOR_3DHIGHLIGHT));
    m_csExcelSelected[0].SetStandardValue(SysColour(COLOR_BTNTEXT));
    m_csExcelSelected[1].SetStandardValue(SysColour(COLOR_BTNTEXT));
    m_csExcelSelected[2].SetStandardValue(SysColour(COLOR_BTNTEXT));
    m_csExcelSelected[3].SetStandardValue(SysColour(COLOR_WINDOW));
    m_csExcelSelected[4].SetStandardValue(SysColour(COLOR_3DSHADOW));
    m_csExcelSelected[5].SetStandardValue(SysColour(COLOR_3DSHADOW));
    for (int i = 0; i < 6; ++i) {
        // Normal slots 0 to 2 copy the selected standard colours. Slots 3 to 5 get -1, and every
        // slot copies the selected custom value.
        m_csExcelNormal[i].SetStandardValue(i >= 3 ? static_cast<COLORREF>(-1) : m_csExcelSelected[i].GetStandardColor());
        m_csExcelNormal[i].SetCustomValue(m_csExcelSelected[i].m_clrCustomValue);
    }
    // For appearance 7 this reverses the base choice: the selected face becomes the 3-D face and
    // the normal face becomes the window colour.
    if (m_pPaintManager && m_pPaintManager->GetAppearance() == 7) {
        m_clrSelectedFace.SetStandardValue(SysColour(COLOR_3DFACE));
        m_clrNormalFace.SetStandardValue(SysColour(COLOR_WINDOW));
        m_clrFrameBorder.SetStandardValue(SysColour(COLOR_BTNTEXT));
    }
}

void CXTPTabPaintManager::CColorSetDefault::FillNavigateButton(CDC* pDC, CXTPTabManagerNavigateButton* button, CRect& rc)
{
    // A pressed button is framed sunken, and rc moves one pixel right and down so that the glyph
    // moves with the press. A hot button is framed raised, and a disabled or idle button gets no
    // frame. rc is passed by reference so the caller draws the glyph at the shifted place.
    if (button->IsEnabled()) {
        if (button->IsPressed()) {
            Frame3dSafe(pDC, rc, SysColour(COLOR_3DSHADOW), SysColour(COLOR_3DHIGHLIGHT));
            rc.OffsetRect(1, 1);
        } else if (button->IsHot()) {
            Frame3dSafe(pDC, rc, SysColour(COLOR_3DHIGHLIGHT), SysColour(COLOR_3DSHADOW));
        }
    }
    // The text colour set here is the colour DrawNavigateButton uses for the glyph's pen and
    // brush.
    pDC->SetTextColor(SysColour(COLOR_BTNTEXT));
}

// ---- appearance sets ----

void CXTPTabPaintManagerAppearanceSet::InflateRectForTabPosition(CRect& rc, int left, int headerSide, int right,
                                                                 int farSide, int position)
{
    // The amounts are named as for a top strip: left, header side (the tab's outer edge), right,
    // and far side (toward the client). Each position rotates them onto CRect sides. For example,
    // at the left position headerSide goes to the left edge and left/right go to top/bottom. The
    // right position is the default case.
    switch (position) {
    case xtpTabPositionTop: rc.InflateRect(left, headerSide, right, farSide); break;
    case xtpTabPositionLeft: rc.InflateRect(headerSide, left, farSide, right); break;
    case xtpTabPositionBottom: rc.InflateRect(left, farSide, right, headerSide); break;
    default: rc.InflateRect(farSide, left, headerSide, right); break;
    }
}

void CXTPTabPaintManagerAppearanceSet::DeflateRectForTabPosition(CRect& rc, int left, int headerSide, int right,
                                                                 int farSide, int position)
{
    // The same mapping with every amount negated.
    InflateRectForTabPosition(rc, -left, -headerSide, -right, -farSide, position);
}

void CXTPTabPaintManagerAppearanceSet::RefreshMetrics()
{
    // The caption part of the tab height, from the normal font on a screen device context.
    HDC screen = ::GetDC(nullptr);
    SIZE size = {0, 0};
    if (screen) {
        // The normal, unturned font of the paint manager, so the row height follows the horizontal
        // caption font.
        HGDIOBJ font = m_pPaintManager ? static_cast<HGDIOBJ>(static_cast<HFONT>(*m_pPaintManager->GetFont(FALSE)))
                                       : nullptr;
        ScopedSelect select(screen, font);
        ::GetTextExtentPoint32W(screen, L" ", 1, &size);
        ::ReleaseDC(nullptr, screen);
    }
    // The height of a space plus 3, but never below 18. For example, cy 16 gives 19, and any cy
    // under 15 gives 18.
    m_nRowHeight = size.cy >= 15 ? size.cy + 3 : 18;
}

int CXTPTabPaintManagerAppearanceSet::GetMultiRowHeaderHeight(const CXTPTabManager* manager) const
{
    // Zero when tabs are hidden, so the header takes no space.
    if (!m_pPaintManager->m_bShowTabs)
        return 0;
    const int rows = manager->GetRowCount();
    // Rows times the tab height plus the gaps between rows. For example, 2 rows of 22 with a gap
    // of 1 give 45. This assumes at least one row, which RepositionTabControl sets.
    int height = rows * GetTabHeight(manager) + (rows - 1) * m_nRowGap;
    // The rotated layout widens the header to the longest item length before the header margins
    // are added.
    if (m_pPaintManager->GetLayout() == xtpTabLayoutRotated) {
        for (int i = 0; i < manager->GetItemCount(); ++i)
            height = std::max(height, manager->GetItem(i)->m_nLength);
    }
    const CRect margin = GetHeaderMargin();
    return height + margin.top + margin.bottom;
}

CRect CXTPTabPaintManagerAppearanceSet::GetHeaderRect(CRect rc, CXTPTabManager* manager)
{
    // Keeps the edge on the tab side and cuts the rectangle to the header height measured from
    // that edge.
    const int h = GetMultiRowHeaderHeight(manager);
    switch (manager->GetPosition()) {
    case xtpTabPositionTop: rc.bottom = rc.top + h; break;
    case xtpTabPositionLeft: rc.right = rc.left + h; break;
    case xtpTabPositionBottom: rc.top = rc.bottom - h; break;
    default: rc.left = rc.right - h; break;
    }
    return rc;
}

CRect CXTPTabPaintManagerAppearanceSet::GetHeaderClipRect(CDC* pDC, CXTPTabManager* manager)
{
    CRect clip;
    // The result is empty when the clip box and the header do not meet, which makes
    // DrawTabControlDefault skip the rows.
    pDC->GetClipBox(&clip);
    CRect header = manager->GetHeaderRect();
    CRect result;
    result.IntersectRect(&clip, &header);
    return result;
}

CRect CXTPTabPaintManagerAppearanceSet::GetClientRect(CRect rc, CXTPTabManager* manager)
{
    // With tabs hidden the whole rectangle is client.
    if (!m_pPaintManager->m_bShowTabs)
        return rc;
    const CRect header = manager->GetHeaderRect();
    // The client starts one pixel inside the header's inner edge, so the header and the client
    // share one line. For example, for a top header with bottom 30, the client top is 29.
    switch (manager->GetPosition()) {
    case xtpTabPositionTop: rc.top = header.bottom - 1; break;
    case xtpTabPositionLeft: rc.left = header.right - 1; break;
    case xtpTabPositionBottom: rc.bottom = header.top + 1; break;
    default: rc.right = header.left + 1; break;
    }
    return rc;
}

CRect CXTPTabPaintManagerAppearanceSet::GetClientMargin() const
{
    return m_pPaintManager->m_rcClientMargin;
}

int CXTPTabPaintManagerAppearanceSet::GetItemLength(CDC* pDC, CXTPTabManagerItem* item)
{
    // Measures by running DrawTabContent in measuring mode, where the empty rectangle is not used.
    return m_pPaintManager->DrawTabContent(pDC, item, CRect(), FALSE);
}

int CXTPTabPaintManagerAppearanceSet::GetTabHeight(const CXTPTabManager* manager) const
{
    const CXTPTabPaintManager* paint = m_pPaintManager;
    const CRect inset = paint->m_rcButtonMargin;
    // Row height plus the top and bottom button margins, then raised to the manager's minimum item
    // height.
    int height = m_nRowHeight + static_cast<int>(inset.top + inset.bottom);
    CSize minimum(0, 0);
    manager->GetItemMetrics(nullptr, &minimum, nullptr);
    height = std::max(height, static_cast<int>(minimum.cy));
    if (paint->m_bShowIcons) {
        CSize icon = paint->m_szIcon;
        // The call with no DC and no item lets the manager adjust the icon size. The height is
        // then raised to the margins plus the larger icon side plus 4. For example, with row 18,
        // margins 2+2 and a 16x16 icon: max(22, 24) = 24.
        manager->DrawIcon(nullptr, CPoint(0, 0), nullptr, FALSE, icon);
        height = std::max(height, static_cast<int>(inset.top + inset.bottom) + std::max(static_cast<int>(icon.cx), static_cast<int>(icon.cy)) + 4);
    }
    return height;
}

CRect CXTPTabPaintManagerAppearanceSet::GetTabDrawRect(const CXTPTabManagerItem* item) const
{
    // Two pixels larger than the item on every side. DrawRow tests this area against the clip.
    CRect rc = item->GetRect();
    rc.InflateRect(2, 2);
    return rc;
}

void CXTPTabPaintManagerAppearanceSet::DrawTabControl(CXTPTabManager* manager, CDC* pDC, CRect rc)
{
    // The base appearance hands the whole control drawing back to the paint manager's default
    // routine.
    m_pPaintManager->DrawTabControlDefault(manager, pDC, rc);
}

CRect CXTPTabPaintManagerAppearanceSet::FillClient(CDC*, CXTPTabManager*)
{
    // The base draws no client fill and returns an empty rectangle.
    return CRect();
}

void CXTPTabPaintManagerAppearanceSet::RepositionTabs(CXTPTabManager* manager, CDC* pDC, CRect rc)
{
    m_pPaintManager->RepositionTabs(manager, pDC, rc);
}

void CXTPTabPaintManagerAppearanceSet::AdjustClientRect(CXTPTabManager* manager, CRect& rc)
{
    // The order is: control margin, then the header is cut off, then the client margin, then the
    // frame. m_clientFrame 0 takes 2 pixels on every side, 1 takes 2 only on the header side, and
    // other values take nothing.
    rc.DeflateRect(&m_pPaintManager->m_rcControlMargin);
    rc = GetClientRect(rc, manager);
    rc.DeflateRect(GetClientMargin());
    const int position = manager->GetPosition();
    if (m_pPaintManager->m_clientFrame == 0)
        rc.DeflateRect(2, 2);
    else if (m_pPaintManager->m_clientFrame == 1)
        DeflateRectForTabPosition(rc, 0, 2, 0, 0, position);
}

void CXTPTabPaintManagerAppearanceSet::FillFramePart(CDC* pDC, CRect& rc, int part)
{
    CXTPTabPaintManagerColorSet* colours = m_pPaintManager->GetColorSet();
    // Without a static frame: part 1 grows rc by 2 on every side, parts 2 and 3 are filled with
    // the header's light colour, and other parts do nothing.
    if (!m_pPaintManager->m_bStaticFrame) {
        if (part == 1)
            rc.InflateRect(2, 2);
        else if (part == 2 || part == 3)
            FillRectSafe(pDC, rc, colours->m_clrHeaderFace.clrLight);
        return;
    }
    // With a static frame: part 0 draws a face-coloured inner frame and then the border; part 1
    // moves the top up one pixel; parts 2 and 3 fill with the control face and draw a border line
    // on the right or bottom edge.
    switch (part) {
    case 0: {
        // Inset one pixel at left, right and bottom, but not at the top.
        const CRect inner(rc.left + 1, rc.top, rc.left + 1 + rc.Width() - 2, rc.top + rc.Height() - 1);
        Frame3dSafe(pDC, inner, SysColour(COLOR_3DFACE), SysColour(COLOR_3DFACE));
        Frame3dSafe(pDC, rc, colours->m_clrFrameBorder, colours->m_clrFrameBorder);
        break;
    }
    case 1:
        rc.top -= 1;
        break;
    case 2:
        FillRectSafe(pDC, rc, colours->m_clrControlFace);
        FillPixels(pDC, rc.right - 1, rc.top, 1, rc.Height(), colours->m_clrFrameBorder);
        break;
    case 3:
        FillRectSafe(pDC, rc, colours->m_clrControlFace);
        FillPixels(pDC, rc.left, rc.bottom - 1, rc.Width(), 1, colours->m_clrFrameBorder);
        break;
    default: break;
    }
}

void CXTPTabPaintManagerAppearanceSet::DrawText(CDC* pDC, CXTPTabManager*, const CString& text, LPRECT rc, UINT format)
{
    ::DrawTextW(pDC->GetSafeHdc(), text.GetString(), text.GetLength(), rc, format);
}

// ---- the property page (appearance 0) ----

CRect CXTPTabPaintManager::CAppearanceSetPropertyPage::GetHeaderClipRect(CDC* pDC, CXTPTabManager* manager)
{
    // At the bottom and right positions the header grows one pixel on its far side, so the clip
    // also takes the line next to the client.
    CRect clip;
    pDC->GetClipBox(&clip);
    CRect header = manager->GetHeaderRect();
    const int position = manager->GetPosition();
    if (position == xtpTabPositionBottom || position == xtpTabPositionRight)
        InflateRectForTabPosition(header, 0, 0, 0, 1, position);
    CRect result;
    result.IntersectRect(&clip, &header);
    return result;
}

CRect CXTPTabPaintManager::CAppearanceSetPropertyPage::GetClientMargin() const
{
    CRect margin = CXTPTabPaintManagerAppearanceSet::GetClientMargin();
    // Only for a themed colour set with frame style 0: 2 more on the right, and 2 more on the
    // bottom only for top or left. This reads the paint manager's position, not the strip's.
    if (m_pPaintManager->GetColorSet()->IsAppThemed() && m_pPaintManager->m_clientFrame == 0) {
        margin.right += 2;
        const int position = m_pPaintManager->GetPosition();
        if (position == xtpTabPositionTop || position == xtpTabPositionLeft)
            margin.bottom += 2;
    }
    return margin;
}

CRect CXTPTabPaintManager::CAppearanceSetPropertyPage::FillClient(CDC* pDC, CXTPTabManager* manager)
{
    CXTPTabPaintManagerColorSet* colours = m_pPaintManager->GetColorSet();
    const int position = manager->GetPosition();
    CRect header = manager->GetHeaderRect();
    // The header is filled one pixel past its client-side edge, under the line shared with the
    // client.
    InflateRectForTabPosition(header, 0, 0, 0, 1, position);
    colours->FillHeader(pDC, header, manager);

    const CRect rc = manager->GetClientRect();
    // The client rectangle is the page inside its frame: the frame lies 2 pixels outside it.
    CRect frame = rc;
    frame.InflateRect(2, 2);
    const COLORREF highlight = colours->m_csPropertyPage[0];
    const COLORREF shadow = colours->m_csPropertyPage[1];
    const COLORREF dark = colours->m_csPropertyPage[2];
    const COLORREF unset = static_cast<COLORREF>(-1);
    if (m_pPaintManager->m_clientFrame == 0) {
        colours->FillClientArea(pDC, frame, manager);
        // The 3-D frame is skipped when either colour is -1; the shadow lines below are drawn
        // regardless.
        if (highlight != unset && dark != unset)
            Frame3dSafe(pDC, frame, highlight, dark);
        FillPixels(pDC, frame.left + 1, frame.bottom - 2, frame.Width() - 2, 1, shadow);
        FillPixels(pDC, frame.right - 2, frame.top + 1, 1, frame.Height() - 2, shadow);
    } else if (m_pPaintManager->m_clientFrame == 1) {
        switch (position) {
        case xtpTabPositionTop: FillPixels(pDC, frame.left, frame.top, frame.Width(), 1, highlight); break;
        case xtpTabPositionLeft: FillPixels(pDC, frame.left, frame.top, 1, frame.Height(), highlight); break;
        case xtpTabPositionBottom:
            FillPixels(pDC, frame.left, frame.bottom - 1, frame.Width(), 1, dark);
            FillPixels(pDC, frame.left, frame.bottom - 2, frame.Width(), 1, shadow);
            break;
        default:
            FillPixels(pDC, frame.right - 1, frame.top, 1, frame.Height(), dark);
            FillPixels(pDC, frame.right - 2, frame.top, 1, frame.Height(), shadow);
            break;
        }
    }
    // Returns the unenlarged header rectangle, not the filled one.
    return manager->GetHeaderRect();
}

void CXTPTabPaintManager::CAppearanceSetPropertyPage::DrawSingleTab(CDC* pDC, CXTPTabManagerItem* item)
{
    CXTPTabManager* manager = item->GetTabManager();
    CXTPTabPaintManagerColorSet* colours = m_pPaintManager->GetColorSet();
    const int position = manager->GetPosition();
    CRect rc = item->GetRect();
    const BOOL selected = item->IsSelected();
    // A selected tab grows 2 pixels on its left, header side and right, so it stands over its
    // neighbours. The face is filled one pixel inside the outline.
    if (selected)
        InflateRectForTabPosition(rc, 2, 2, 2, 0, position);

    // Face inside the outline.
    CRect face = rc;
    face.DeflateRect(1, 1);
    const COLORREF faceColour = colours->FillTab(pDC, face, item);

    // TurnedFigure takes coordinates for a tab on top and maps them onto the real position, so one
    // set of lines serves all four sides.
    const TurnedFigure figure(pDC, rc, position);
    const int along = figure.Along();
    const int across = figure.Across();
    const COLORREF H = colours->m_csPropertyPage[0];
    const COLORREF S = colours->m_csPropertyPage[1];
    const COLORREF D = colours->m_csPropertyPage[2];
    // Lines for a tab on top with (l, t, r, b) = (0, 0, along, across).
    figure.VLine(0, 2, across - 2, H);
    // The left edge and top edge are drawn in highlight, with one pixel cutting the corner between
    // them. The right corner and edge are dark, with a shadow column inside: a raised outline.
    figure.Pixel(1, 1, H);
    figure.HLine(2, 0, along - 4, H);
    figure.Pixel(along - 2, 1, D);
    figure.VLine(along - 1, 2, across - 3, D);
    figure.VLine(along - 2, 2, across - 3, S);
    // Only on row 0 is a selected tab's client-side edge painted in its own face colour, so it
    // joins the client area it touches.
    if (selected && item->GetRow() == 0)
        figure.HLine(1, across - 1, along - 3, faceColour);

    // Content uses the item rectangle before the selection growth, so a selected tab's caption
    // does not move.
    m_pPaintManager->DrawTabContent(pDC, item, item->GetRect(), TRUE);
}

// ---- the paint manager ----

CXTPTabPaintManager::CXTPTabPaintManager()
{
    // Setting the appearance also creates the colour set it prefers. RefreshMetrics then builds
    // the fonts and refreshes both sets.
    SetAppearance(xtpTabAppearancePropertyPage);
    RefreshMetrics();
}

CXTPTabPaintManager::~CXTPTabPaintManager()
{
    // Both sets are owned by the paint manager. Atoms are not, and are not deleted here.
    delete m_pColorSet;
    delete m_pAppearanceSet;
}

void CXTPTabPaintManager::AddAtom(CXTPTabManagerAtom* atom)
{
    // Each atom is held once; adding it again is ignored.
    if (std::find(m_arrAtoms.begin(), m_arrAtoms.end(), atom) == m_arrAtoms.end())
        m_arrAtoms.push_back(atom);
}

void CXTPTabPaintManager::RemoveAtom(CXTPTabManagerAtom* atom)
{
    // Removes every entry equal to atom; a missing atom is ignored.
    m_arrAtoms.erase(std::remove(m_arrAtoms.begin(), m_arrAtoms.end(), atom), m_arrAtoms.end());
}

void CXTPTabPaintManager::OnPropertyChanged()
{
    // A strip may detach itself while it is told: work on a copy.
    const std::vector<CXTPTabManagerAtom*> atoms = m_arrAtoms;
    // Atoms added while this loop runs are not told this time.
    for (CXTPTabManagerAtom* atom : atoms)
        atom->OnPaintManagerChanged();
}

CXTPTabPaintManagerAppearanceSet* CXTPTabPaintManager::SetAppearance(int appearance)
{
    CXTPTabPaintManagerAppearanceSet* set = nullptr;
    // An unknown number falls back to the property page set.
    switch (appearance) {
    case xtpTabAppearancePropertyPageSelected: set = new CAppearanceSetPropertyPageSelected; break;
    case xtpTabAppearancePropertyPageFlat: set = new CAppearanceSetPropertyPageFlat; break;
    case xtpTabAppearancePropertyPage2003: set = new CAppearanceSetPropertyPage2003; break;
    case xtpTabAppearanceStateButtons: set = new CAppearanceSetStateButtons; break;
    case xtpTabAppearanceVisualStudio: set = new CAppearanceSetVisualStudio; break;
    case xtpTabAppearanceFlat: set = new CAppearanceSetFlat; break;
    case xtpTabAppearanceExcel: set = new CAppearanceSetExcel; break;
    case xtpTabAppearanceVisio: set = new CAppearanceSetVisio; break;
    case xtpTabAppearanceVisualStudio2005: set = new CAppearanceSetVisualStudio2005; break;
    case xtpTabAppearancePropertyPage2007: set = new CAppearanceSetPropertyPage2007; break;
    case xtpTabAppearancePropertyPageAccess2007: set = new CAppearanceSetPropertyPageAccess2007; break;
    case xtpTabAppearanceVisualStudio2010: set = new CAppearanceSetVisualStudio2010; break;
    default: set = new CAppearanceSetPropertyPage; break;
    }
    // The number as given, also one without a set of its own: hosts read back what they chose.
    m_nAppearance = appearance;
    // SetAppearanceSet deletes the previous set and replaces the colour set with the new
    // appearance's preferred one.
    return SetAppearanceSet(set);
}

CXTPTabPaintManagerAppearanceSet* CXTPTabPaintManager::SetAppearanceSet(CXTPTabPaintManagerAppearanceSet* set)
{
    // A null set leaves everything in place but still notifies the atoms.
    if (!set) {
        OnPropertyChanged();
        return nullptr;
    }
    // Any colour set chosen before is replaced by the preferred one below. Atoms are notified
    // twice: once in SetColorSet and once here.
    AfxDeleteObject(m_pAppearanceSet);
    m_pAppearanceSet = set;
    // Linked before RefreshMetrics, which reads the font through m_pPaintManager.
    set->m_pPaintManager = this;
    set->RefreshMetrics();
    SetColor(set->GetPreferredColorSet());
    OnPropertyChanged();
    return set;
}

CXTPTabPaintManagerColorSet* CXTPTabPaintManager::SetColor(int color)
{
    CXTPTabPaintManagerColorSet* set = nullptr;
    // An unknown number falls back to the default colour set. The number is stored as given.
    switch (color) {
    case xtpTabColorVisualStudio2003: set = new CColorSetVisualStudio2003; break;
    case xtpTabColorOffice2003: set = new CColorSetOffice2003; break;
    case xtpTabColorWinNative: set = new CColorSetWinNative; break;
    case xtpTabColorVisualStudio2005: set = new CColorSetVisualStudio2005; break;
    case xtpTabColorOffice2007: set = new CColorSetOffice2007; break;
    case xtpTabColorVisualStudio2008: set = new CColorSetVisualStudio2008; break;
    case xtpTabColorOffice2007Access: set = new CColorSetOffice2007Access; break;
    case xtpTabColorVisualStudio2010: set = new CColorSetVisualStudio2010(FALSE); break;
    default: set = new CColorSetDefault; break;
    }
    m_nColor = color;
    return SetColorSet(set);
}

CXTPTabPaintManagerColorSet* CXTPTabPaintManager::SetColorSet(CXTPTabPaintManagerColorSet* set)
{
    // A null set is ignored without notifying the atoms, unlike SetAppearanceSet.
    if (!set)
        return nullptr;
    AfxDeleteObject(m_pColorSet);
    m_pColorSet = set;
    // Linked before RefreshMetrics, which reads the paint manager's appearance and flags.
    set->m_pPaintManager = this;
    set->RefreshMetrics();
    OnPropertyChanged();
    return set;
}

void CXTPTabPaintManager::SetPosition(int position)
{
    // Stored and announced to every atom; nothing is laid out here.
    m_tabPosition = position;
    OnPropertyChanged();
}

void CXTPTabPaintManager::SetLayout(int layout)
{
    m_tabLayout = layout;
    OnPropertyChanged();
}

BOOL CXTPTabPaintManager::IsLunaColorsDisabled() const
{
    // Disabled by this manager's own flag or by the global colour manager.
    return m_bDisableLunaColors || GetColorManager()->IsLunaColorsDisabled();
}

void CXTPTabPaintManager::RefreshMetrics()
{
    // The fonts are rebuilt from the icon title font only while the standard font is in use.
    if (m_bUseStandardFont) {
        LOGFONTW logFont = {};
        if (GetIconTitleLogFont(&logFont))
            SetFontIndirect(&logFont, TRUE);
    }
    if (m_pColorSet)
        m_pColorSet->RefreshMetrics();
    // SetFontIndirect above already refreshed the appearance set, so when the font is rebuilt it
    // is refreshed twice.
    if (m_pAppearanceSet)
        m_pAppearanceSet->RefreshMetrics();
}

void CXTPTabPaintManager::SetFontIndirect(const LOGFONTW* logFont, BOOL bUseSystemFont)
{
    // The flag is recorded even when logFont is null; the existing fonts are then kept.
    m_bUseStandardFont = bUseSystemFont;
    if (!logFont)
        return;
    LOGFONTW lf = *logFont;
    // ClearType quality is requested only when enabled and on Windows XP or later.
    if (m_bClearTypeTextQuality && GetOsVersionCache().IsWinXPOrLater())
        lf.lfQuality = CLEARTYPE_QUALITY;
    m_fntNormal.DeleteObject();
    m_fntBold.DeleteObject();
    m_fntVerticalNormal.DeleteObject();
    m_fntVerticalBold.DeleteObject();

    // The normal font is bold when m_bBoldNormal is set, so normal and bold can match.
    lf.lfWeight = m_bBoldNormal ? FW_BOLD : FW_NORMAL;
    m_fntNormal.CreateFontIndirect(&lf);
    lf.lfWeight = FW_BOLD;
    m_fntBold.CreateFontIndirect(&lf);

    // Vertical fonts use the default UI face. Escapement is in tenths of a degree: 2700 turns text
    // to read top to bottom, and 900 bottom to top.
    CString face;
    GetDefaultUIFontFace(face, FALSE);
    lstrcpynW(lf.lfFaceName, face.GetString(), LF_FACESIZE);
    lf.lfOrientation = 900;
    lf.lfEscapement = m_bVerticalTextTopToBottom ? 2700 : 900;
    // Very small heights do not render turned: raise them to a readable minimum.
    if (lf.lfHeight >= -10 && lf.lfHeight <= -1)
        lf.lfHeight = -11;
    lf.lfWeight = m_bBoldNormal ? FW_BOLD : FW_NORMAL;
    m_fntVerticalNormal.CreateFontIndirect(&lf);
    lf.lfWeight = FW_BOLD;
    m_fntVerticalBold.CreateFontIndirect(&lf);
    // The row height depends on the normal font, so the appearance set is measured again.
    if (m_pAppearanceSet)
        m_pAppearanceSet->RefreshMetrics();
}

void CXTPTabPaintManager::DrawTabControl(CXTPTabManager* manager, CDC* pDC, CRect rcControl)
{
    m_pAppearanceSet->DrawTabControl(manager, pDC, rcControl);
}

void CXTPTabPaintManager::AdjustClientRect(CXTPTabManager* manager, CRect& rc)
{
    // A static frame takes 2 at left and right, 1 on the header side and 2 on the far side. A
    // strip with no items keeps the rest.
    if (m_bStaticFrame)
        CXTPTabPaintManagerAppearanceSet::DeflateRectForTabPosition(rc, 2, 1, 2, 2, m_tabPosition);
    if (manager->GetItemCount() > 0)
        m_pAppearanceSet->AdjustClientRect(manager, rc);
}

void CXTPTabPaintManager::RepositionTabControl(CXTPTabManager* manager, CDC* pDC, CRect rcControl)
{
    // Resets the rectangles and puts every item in row 0 before the appearance set lays them out.
    // A layout that adds no rows therefore leaves one row.
    manager->m_rcHeaderRect.SetRectEmpty();
    manager->m_rcControl = rcControl;
    manager->m_rcClient = rcControl;
    manager->SetRowCount(1);
    for (int i = 0; i < manager->GetItemCount(); ++i)
        manager->GetItem(i)->m_nItemRow = 0;
    m_pAppearanceSet->RepositionTabs(manager, pDC, rcControl);
    // The client rectangle is then cut from the control rectangle.
    AdjustClientRect(manager, manager->m_rcClient);
}

void CXTPTabPaintManager::DrawNavigateButton(CDC* pDC, CXTPTabManagerNavigateButton* button, CRect& rc)
{
    CRect glyph = rc;
    // The colour set frames the button, may shift the glyph rectangle, and sets the text colour.
    // The caller's rc is not changed.
    m_pColorSet->FillNavigateButton(pDC, button, glyph);
    const COLORREF colour = pDC->GetTextColor();
    HDC dc = pDC->GetSafeHdc();
    OwnedGdi pen(::CreatePen(PS_SOLID, 1, colour));
    // An enabled glyph is outlined and filled in the text colour. A disabled one gets the null
    // stock brush, so its shapes are only outlined.
    OwnedGdi brush(button->IsEnabled() ? ::CreateSolidBrush(colour) : nullptr);
    ScopedSelect selectPen(dc, pen.get());
    ScopedSelect selectBrush(dc, button->IsEnabled() ? brush.get() : ::GetStockObject(NULL_BRUSH));
    button->DrawGlyph(pDC, glyph);
}

void CXTPTabPaintManager::DrawFocusRect(CDC* pDC, CXTPTabManagerItem*, CRect rc)
{
    if (!m_bDrawFocusRect)
        return;
    // DrawFocusRect draws with XOR, so its look depends on the DC colours; black and white are set
    // first. The rectangle is inset 3 pixels.
    pDC->SetTextColor(RGB(0, 0, 0));
    pDC->SetBkColor(RGB(255, 255, 255));
    rc.DeflateRect(3, 3);
    pDC->DrawFocusRect(&rc);
}

void CXTPTabPaintManager::DrawTabControlDefault(CXTPTabManager* manager, CDC* pDC, CRect rc)
{
    // A static frame is two one-pixel frames, the border and then the control face. The second
    // step keeps the top, so the header meets the frame there.
    if (m_bStaticFrame) {
        Frame3dSafe(pDC, rc, m_pColorSet->m_clrFrameBorder, m_pColorSet->m_clrFrameBorder);
        rc.DeflateRect(1, 1, 1, 1);
        Frame3dSafe(pDC, rc, m_pColorSet->m_clrControlFace, m_pColorSet->m_clrControlFace);
        rc.DeflateRect(1, 0, 1, 1);
    }
    if (m_bFillBackground)
        FillRectSafe(pDC, rc, m_pColorSet->m_clrControlFace);
    rc.DeflateRect(&m_rcControlMargin);
    pDC->SetBkMode(TRANSPARENT);
    // The client fill comes after the background, so the appearance set paints over it.
    if (m_bFillBackground)
        m_pAppearanceSet->FillClient(pDC, manager);

    CRect clip;
    pDC->GetClipBox(&clip);
    // With header clipping off, the whole clip box is used.
    if (m_bClipHeader)
        clip = m_pAppearanceSet->GetHeaderClipRect(pDC, manager);
    if (!clip.IsRectEmpty()) {
        HDC dc = pDC->GetSafeHdc();
        // SaveDC and RestoreDC undo the clip region and whatever AdjustHeaderClip changes.
        const int saved = ::SaveDC(dc);
        if (m_bClipHeader) {
            // SelectClipRgn takes device coordinates, so the logical clip rectangle is shifted by
            // the window origin.
            POINT origin = {0, 0};
            ::GetWindowOrgEx(dc, &origin);
            CRect region = clip;
            region.OffsetRect(-origin.x, -origin.y);
            // The DC keeps its own copy of the region, so OwnedGdi can delete it afterwards.
            OwnedGdi rgn(::CreateRectRgnIndirect(&region));
            ::SelectClipRgn(dc, static_cast<HRGN>(rgn.get()));
            m_pColorSet->AdjustHeaderClip(pDC, manager->GetClientRect(), manager);
            m_pColorSet->FillHeader(pDC, manager->GetHeaderRect(), manager);
        }
        // Rows are drawn from the last down to row 0, so row 0, whose selected tab joins the
        // client, lies on top.
        for (int row = manager->GetRowCount() - 1; row >= 0; --row)
            DrawRow(manager, pDC, clip, row);
        ::RestoreDC(dc, saved);
    }
    CXTPTabManagerNavigateButtons& buttons = manager->GetNavigateButtons();
    // Buttons are drawn from the last to the first.
    for (int i = buttons.GetSize() - 1; i >= 0; --i)
        buttons[i]->Draw(pDC);
}

void CXTPTabPaintManager::DrawRow(CXTPTabManager* manager, CDC* pDC, CRect rcClip, int row)
{
    // On a single-row strip the row is every item. Otherwise it is the row's index range, with the
    // last index capped at count - 1.
    const int count = manager->GetItemCount();
    int first = 0;
    int last = count - 1;
    if (manager->GetRowCount() > 1) {
        first = manager->GetRowFirst(row);
        last = std::min(manager->GetRowLast(row), count - 1);
    }
    // Only visible items whose enlarged draw rectangle meets the clip are drawn.
    auto draw = [&](CXTPTabManagerItem* item) {
        if (!item->IsVisible())
            return;
        CRect drawRect = m_pAppearanceSet->GetTabDrawRect(item);
        CRect meet;
        if (meet.IntersectRect(&drawRect, &rcClip))
            m_pAppearanceSet->DrawSingleTab(pDC, item);
    };
    CXTPTabManagerItem* selected = nullptr;
    if (m_pAppearanceSet->m_bDrawTowardSelected && manager->GetSelectedItem()) {
        // Toward the selected tab, in its row and in the others alike: the row's tabs before it
        // from the first on, then the rest from the last down (the selected one last of all).
        const int s = manager->GetSelectedItem()->GetIndex();
        // For example, for row 0 to 5 with the selected index 3, the order is 0, 1, 2, then 5, 4,
        // 3. If the selected tab lies in a later row, the first loop draws all and the second
        // none. If it lies in an earlier row, only the second loop runs, from last down to first.
        for (int i = first; i <= last && i < s; ++i)
            draw(manager->GetItem(i));
        for (int i = last; i >= std::max(s, first); --i)
            draw(manager->GetItem(i));
        return;
    }
    // Last to first, the selected tab last of all: it lies on top of its neighbours.
    for (int i = last; i >= first; --i) {
        CXTPTabManagerItem* item = manager->GetItem(i);
        if (item->IsSelected()) {
            selected = item;
            continue;
        }
        draw(item);
    }
    if (selected)
        draw(selected);
}

int CXTPTabPaintManager::MeasureCaption(CDC* pDC, const CString& text, UINT format) const
{
    CString shown = text;
    if (!(format & DT_NOPREFIX))
        StripAmpersands(shown);
    SIZE size = {0, 0};
    ::GetTextExtentPoint32W(pDC->GetSafeHdc(), shown.GetString(), shown.GetLength(), &size);
    return size.cx;
}

namespace {

bool IsLowSurrogate(wchar_t ch)
{
    // The low (second) half of a UTF-16 surrogate pair.
    return ch >= 0xDC00 && ch <= 0xDFFF;
}

// The first n - n/2 and the last n/2 units of text around "...", moved so that neither cut
// splits a surrogate pair.
CString MiddleCut(const CString& text, int n)
{
    // For example, n = 7 keeps 4 units at the head and 3 at the tail. If the head would end
    // between the halves of a pair, it steps back one, dropping the whole pair. If the tail would
    // start on a low half, it keeps one unit fewer.
    const int length = text.GetLength();
    int head = n - n / 2;
    int tail = n / 2;
    if (head > 0 && head < length && IsLowSurrogate(text[head]))
        --head;
    if (tail > 0 && tail < length && IsLowSurrogate(text[length - tail]))
        --tail;
    return text.Left(head) + CString(L"...") + text.Right(tail);
}

} // namespace

CString CXTPTabPaintManager::EllipsisCaption(CDC* pDC, const CString& text, int width, UINT format) const
{
    // Text that fits is returned unchanged. If not even the dots fit, only the dots are returned.
    if (MeasureCaption(pDC, text, format) <= width)
        return text;
    const int dots = MeasureCaption(pDC, CString(L"..."), format | DT_NOPREFIX);
    if (dots > width)
        return CString(L"...");
    const int room = width - dots;
    const int length = text.GetLength();
    // At least 1, so the proportion below never divides by zero.
    const int full = std::max(MeasureCaption(pDC, text, format), 1);
    // A first guess in proportion to width, computed in 64 bits so that room * length cannot
    // overflow. For example, room 90, 40 units and width 200 give 18.
    int n = std::clamp(static_cast<int>(static_cast<long long>(room) * length / full), 0, length);
    // The width of the cut text minus the dots is the width of its two parts.
    auto partsWidth = [&](int count) { return MeasureCaption(pDC, MiddleCut(text, count), format) - dots; };
    // Grow while the parts are narrower than room, then shrink while they are wider, so the result
    // fits unless n reaches 0.
    while (n < length && partsWidth(n) < room)
        ++n;
    while (n > 0 && partsWidth(n) > room)
        --n;
    return MiddleCut(text, n);
}

void CXTPTabPaintManager::DrawCaptionWithEllipsis(CDC* pDC, CXTPTabManager* manager, const CString& text, CRect rc,
                                                  UINT format)
{
    // Captions with a backslash are left to DrawText's own path ellipsis; others get a middle
    // ellipsis.
    if (text.Find(L'\\') >= 0) {
        m_pAppearanceSet->DrawText(pDC, manager, text, &rc, format | DT_PATH_ELLIPSIS);
        return;
    }
    const CString shown = EllipsisCaption(pDC, text, rc.Width(), format);
    m_pAppearanceSet->DrawText(pDC, manager, shown, &rc, format);
}

int CXTPTabPaintManager::DrawTabContent(CDC* pDC, CXTPTabManagerItem* item, CRect rc, BOOL bDraw)
{
    CXTPTabManager* manager = item->GetTabManager();
    const int position = manager->GetPosition();
    // With bDraw FALSE this measures and returns the tab's length along the strip. With TRUE it
    // draws buttons, icon, caption and focus and returns 0. Text is vertical on a vertical strip,
    // and the rotated layout flips this.
    bool vertical = !manager->IsHorizontal();
    if (m_tabLayout == xtpTabLayoutRotated)
        vertical = !vertical;
    // Bold only for the selected tab on an active strip.
    const bool bold = m_bBoldSelected && item->IsSelected() && manager->IsActive();
    CFont* font = bold ? GetBoldFont(vertical) : GetFont(vertical);
    HDC dc = pDC->GetSafeHdc();
    ScopedSelect selectFont(dc, static_cast<HFONT>(*font));

    CSize icon = m_szIcon;
    // The FALSE call only reports whether the item has an icon and its size; the TRUE calls below
    // draw it.
    const BOOL hasIcon = manager->DrawIcon(pDC, CPoint(0, 0), item, FALSE, icon);
    // In the compressed layout only the selected tab shows its caption.
    const bool showCaption = m_tabLayout != xtpTabLayoutCompressed || item->IsSelected();
    const int iconExtent = hasIcon ? (vertical ? icon.cy : icon.cx) : 0;

    int buttonsLength = 0;
    CXTPTabManagerNavigateButtons& buttons = item->GetNavigateButtons();
    if (showCaption) {
        for (int i = 0; i < buttons.GetSize(); ++i) {
            if (buttons[i]->IsVisible()) {
                const CSize size = buttons[i]->GetSize();
                buttonsLength += vertical ? size.cy : size.cx;
            }
        }
        // Visible buttons get a 3-pixel gap from the caption. For example, two 14-pixel buttons
        // need 31.
        if (buttonsLength > 0)
            buttonsLength += 3;
    }
    const CRect inset = m_rcButtonMargin;
    const CRect pad = m_rcButtonTextPadding;
    const UINT measureFormat = DT_CALCRECT | DT_SINGLELINE | DT_NOCLIP | (m_bDrawTextNoPrefix ? DT_NOPREFIX : 0);
    auto captionWidth = [&](CXTPTabManagerItem* of) {
        // Markup is measured unbounded, and only for horizontal text. Otherwise DrawText with
        // DT_CALCRECT measures in the selected font.
        if (of->GetMarkupUIElement() && !vertical) {
            XTPMarkup::SetDefaults(manager->GetMarkupContext(), static_cast<HFONT>(*font), pDC->GetTextColor());
            return static_cast<int>(XTPMarkup::Measure(of->GetMarkupUIElement(), INT_MAX, INT_MAX).cx);
        }
        CRect calc(0, 0, 0, 0);
        m_pAppearanceSet->DrawText(pDC, manager, of->GetCaption(), &calc, measureFormat);
        return calc.Width();
    };

    if (!bDraw) {
        int length = 0;
        // Fixed layout uses the fixed width. In the compressed layout the selected tab takes the
        // widest caption of all tabs, so its length does not change when the selection moves, and
        // the others get the icon plus 8. Otherwise the tab takes its own caption. For example,
        // caption 60, icon 16, padding 4+4 and margins 2+2 give 88.
        if (m_tabLayout == xtpTabLayoutFixed) {
            length = m_nFixedTabWidth;
        } else if (m_tabLayout == xtpTabLayoutCompressed) {
            if (item->IsSelected()) {
                int widest = 0;
                for (int i = 0; i < manager->GetItemCount(); ++i)
                    widest = std::max(widest, captionWidth(manager->GetItem(i)));
                length = widest + iconExtent + buttonsLength + pad.left + pad.right;
            } else {
                length = iconExtent + 8;
            }
        } else {
            length = captionWidth(item) + iconExtent + buttonsLength + pad.left + pad.right;
        }
        length += inset.left + inset.right;
        // The maximum is applied last, so it wins when the minimum is larger.
        if (m_nMinTabWidth > 0)
            length = std::max(length, m_nMinTabWidth);
        if (m_nMaxTabWidth > 0)
            length = std::min(length, m_nMaxTabWidth);
        return length;
    }

    m_pColorSet->SetTabTextColor(pDC, item);
    CRect content = rc;
    // Buttons are placed from the last to the first. Each takes its size from the right or bottom
    // end of the area inside the margins, less the 3-pixel gap, and is centred across. The
    // caption's content ends where the buttons begin.
    if (buttonsLength > 0) {
        CRect area = rc;
        area.DeflateRect(&inset);
        if (vertical)
            area.bottom -= 3;
        else
            area.right -= 3;
        for (int i = buttons.GetSize() - 1; i >= 0; --i) {
            CXTPTabManagerNavigateButton* button = buttons[i];
            if (!button->IsVisible()) {
                // A hidden button gets an empty rectangle, so no stale place remains.
                button->SetRect(CRect());
                continue;
            }
            const CSize size = button->GetSize();
            CRect place;
            if (vertical) {
                const int left = (area.left + area.right) / 2 - size.cx / 2;
                place.SetRect(left, area.bottom - size.cy, left + size.cx, area.bottom);
                area.bottom -= size.cy;
            } else {
                const int top = (area.top + area.bottom) / 2 - size.cy / 2;
                place.SetRect(area.right - size.cx, top, area.right, top + size.cy);
                area.right -= size.cx;
            }
            button->SetRect(place);
            CRect drawAt = place;
            DrawNavigateButton(pDC, button, drawAt);
        }
        if (vertical)
            content.bottom = area.bottom;
        else
            content.right = area.right;
    }
    // Set again because drawing the buttons changes the text colour; the default set's
    // FillNavigateButton sets it.
    m_pColorSet->SetTabTextColor(pDC, item);

    const int along = vertical ? rc.Height() : rc.Width();
    // A tab longer than the item's content length centres the content by taking half the spare
    // length from each end. For example, length 100 and content 80 take 10 from each end.
    if (along > item->GetContentLength() && item->GetContentLength() > 0) {
        const int half = (along - item->GetContentLength()) / 2;
        if (vertical)
            content.DeflateRect(0, half, 0, half);
        else
            content.DeflateRect(half, 0, half, 0);
    }

    const CString caption = item->GetCaption();
    if (!vertical) {
        content.left += pad.left + inset.left;
        CRect across = CRect(0, 0, 0, 0);
        // The empty rectangle picks up the margins as mapped for the position. At the top, top
        // margin goes on top; at the bottom the two swap; for left and right, top and bottom get
        // none.
        CXTPTabPaintManagerAppearanceSet::InflateRectForTabPosition(across, 0, inset.top, 0, inset.bottom, position);
        content.top += -across.top;
        content.bottom -= across.bottom;
        if (hasIcon) {
            // The icon is drawn only if it fits, but its space is taken either way.
            if (content.left + icon.cx <= content.right)
                manager->DrawIcon(pDC, CPoint(content.left - 1, content.CenterPoint().y - icon.cy / 2), item, TRUE, icon);
            content.left += icon.cx + 2;
        }
        if (showCaption && content.left < content.right) {
            // The right end loses the padding and margin, and gets 2 back when there is an icon.
            content.right = content.right - pad.right - inset.right + (hasIcon ? 2 : 0);
            if (item->GetMarkupUIElement()) {
                XTPMarkup::SetDefaults(manager->GetMarkupContext(), static_cast<HFONT>(*font), pDC->GetTextColor());
                CRect markupRect = content;
                // Markup is centred vertically only when the text format asks for DT_VCENTER.
                if (m_nDrawTextFormat & DT_VCENTER) {
                    const SIZE size = XTPMarkup::Measure(item->GetMarkupUIElement(), content.Width(), INT_MAX);
                    markupRect.top = (content.top + content.bottom - size.cy) / 2;
                    markupRect.bottom = markupRect.top + size.cy;
                }
                XTPMarkup::Render(item->GetMarkupUIElement(), dc, &markupRect);
            } else if (m_bDrawTextPathEllipsis) {
                DrawCaptionWithEllipsis(pDC, manager, caption, content,
                                        DT_SINGLELINE | m_nDrawTextFormat | (m_bDrawTextNoPrefix ? DT_NOPREFIX : 0));
            } else {
                CString shown = caption;
                UINT format = DT_SINGLELINE | m_nDrawTextFormat | (m_bDrawTextEndEllipsis ? DT_END_ELLIPSIS : 0);
                // Hidden prefixes are stripped here, and DT_NOPREFIX keeps DrawText from acting on
                // the rest.
                if (m_bDrawTextHidePrefix) {
                    StripAmpersands(shown);
                    format |= DT_NOPREFIX;
                } else if (m_bDrawTextNoPrefix) {
                    format |= DT_NOPREFIX;
                }
                m_pAppearanceSet->DrawText(pDC, manager, shown, &content, format);
            }
        }
    } else {
        // Vertical text starts after the padding and margin at the top.
        content.top += pad.left + inset.left;
        CRect across = CRect(0, 0, 0, 0);
        CXTPTabPaintManagerAppearanceSet::InflateRectForTabPosition(across, 0, inset.top, 0, inset.bottom, position);
        content.left += -across.left;
        content.right -= across.right;
        if (hasIcon) {
            // Top-to-bottom text puts the icon at the top; bottom-to-top text puts it at the
            // bottom.
            if (m_bVerticalTextTopToBottom) {
                manager->DrawIcon(pDC, CPoint(content.CenterPoint().x - icon.cx / 2, content.top - 1), item, TRUE, icon);
                content.top += icon.cy + 2;
            } else {
                manager->DrawIcon(pDC, CPoint(content.CenterPoint().x - icon.cx / 2, content.bottom - icon.cy), item,
                                  TRUE, icon);
                content.bottom -= pad.left + inset.left + icon.cy - 1;
            }
        }
        // The caption is drawn only when more than 8 pixels of length remain.
        if (showCaption && content.top + 8 < content.bottom) {
            SIZE textSize = {0, 0};
            ::GetTextExtentPoint32W(dc, caption.GetString(), caption.GetLength(), &textSize);
            const int th = textSize.cy;
            const int w = content.Width();
            const int available = content.Height();
            CRect text = content;
            // The left edge centres a line of text height th across the content width, one pixel
            // further for the right position. Bottom-to-top text runs upward from its start, so
            // its rectangle moves left by th and down by the text width, at most the available
            // length.
            text.left = content.right - (w - th - (position == xtpTabPositionRight ? 1 : 0)) / 2;
            text.right = text.left + available;
            text.bottom -= std::max(static_cast<int>(pad.right) - 4, 0) + inset.right;
            if (!m_bVerticalTextTopToBottom) {
                text.OffsetRect(-th, std::min(static_cast<int>(textSize.cx), available));
            }
            CString shown = caption;
            // Ampersands are stripped here unless prefixes are off, and DT_NOPREFIX is passed
            // either way.
            if (!m_bDrawTextNoPrefix)
                StripAmpersands(shown);
            const UINT format = DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX | (m_bDrawTextEndEllipsis ? DT_END_ELLIPSIS : 0);
            if (m_bDrawTextPathEllipsis)
                DrawCaptionWithEllipsis(pDC, manager, shown, text, format);
            else
                m_pAppearanceSet->DrawText(pDC, manager, shown, &text, format);
        }
    }
    // The focus rectangle is drawn only for the selected tab on a focused strip, over the whole
    // tab rectangle.
    if (item->IsSelected() && manager->HasFocus())
        DrawFocusRect(pDC, item, rc);
    // In drawing mode the return value is always 0; only the measuring mode returns a length.
    return 0;
}
