// Placing the parts of the ribbon bar in the size that docking gives it: the caption strip, the
// quick-access toolbar, the system button, the tab row with its controls and tab strip, and the
// groups of the selected tab; then the context headers over the caption.

#include "toolkit/ribbon/XTPRibbonBar.h"

#include "framework/ScopeGuard.h"
#include "framework/window/Dc.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPFrameSkinHook.h"
#include "toolkit/ribbon/XTPRibbonControls.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/ribbon/XTPRibbonPaintManager.h"
#include "toolkit/themes/XTPFramePaintManager.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <algorithm>
#include <vector>

namespace {

// The caption button ids (SC_MINIMIZE .. SC_RESTORE) that the tab row leaves alone.
constexpr int kRibbonFirstCaptionButtonId = 61472;
constexpr int kRibbonLastCaptionButtonId = 61728;
// Context headers are never narrower than this.
constexpr int kRibbonMinHeaderWidth = 40;
// Room kept at the right of a caption-strip quick-access toolbar.
constexpr int kRibbonQuickAccessRightHooked = 115;

BOOL RibbonIsCaptionButton(const CXTPControl* control)
{
    return control->GetID() >= kRibbonFirstCaptionButtonId && control->GetID() <= kRibbonLastCaptionButtonId &&
           dynamic_cast<const CXTPRibbonBarControlCaptionButton*>(control) != nullptr;
}

void RibbonSetHidden(CXTPControl* control, DWORD flag, BOOL hidden)
{
    const DWORD flags = control->GetHideFlags();
    control->SetHideFlags(hidden ? flags | flag : flags & ~flag);
}

// Where the caption's room for the title and the context headers begins beside a quick-access
// toolbar above the ribbon: the band ends at its last command, and the customize button stands
// after it (with 2 pixels to spare); without the button 12 pixels are kept.
int RibbonCaptionLeftOfQuickAccess(const CRect& quickAccess, const CXTPControl* customize)
{
    if (customize && !(customize->GetHideFlags() & xtpHideWrap))
        return quickAccess.right + customize->GetRect().Width() + 2;
    return quickAccess.right + 12;
}

}    // namespace

CSize CXTPRibbonBar::CalcDockedSize(int length, DWORD layoutFlags)
{
    CWnd* site = GetSiteWindow();
    CRect siteRect;
    if (site && site->GetSafeHwnd())
        site->GetWindowRect(&siteRect);
    // A site with no height yet (or none at all) is below the minimum like any short frame; the
    // layout that follows its sizing shows the ribbon.
    const int minHeight = m_nMinVisibleHeight == -1 ? m_nMinVisibleWidth : m_nMinVisibleHeight;
    const BOOL visible = siteRect.Height() >= minHeight && length >= m_nMinVisibleWidth;
    if (visible != m_bRibbonBarVisible) {
        m_bRibbonBarVisible = visible;
        if (m_pFrameHook)
            m_pFrameHook->PostIdleUpdate();
    }
    if (!visible)
        return CSize(length, 0);
    m_nQuickAccessHeight = CalcQuickAccessHeight();
    const BOOL captioned = m_pFrameHook || m_bShowCaptionAlways;
    int height = GetTabsHeight() + (captioned ? GetCaptionHeight() : 0) + GetFrameTopBorder() + GetVisibleGroupsHeight();
    if (m_bQuickAccessBelow && m_bShowQuickAccessToolBar)
        height += m_nQuickAccessHeight + 1;
    else
        height += IsGroupsVisible() ? 0 : 2;
    if (layoutFlags & xtpLayoutCommit) {
        LayoutRibbon(length, height);
        RunPendingUpdate();
        if (m_dwPendingWork & 1) {
            m_dwPendingWork &= ~1u;
            Redraw();
        }
    }
    return CSize(length, height);
}

void CXTPRibbonBar::RecalcLayout()
{
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    // A change of state (minimised, quick access below, a loaded state, tabs or caption shown)
    // can change the ribbon's height, and everything docked below it moves with it: the frame
    // lays its bars out again, which gives the ribbon its new band and lays it out there. The
    // frame's layout reaching back here (a control's update) finds the flag set and stays inside.
    if (!m_bInRecalcLayout && m_pCommandBars && m_bVisible && m_barPosition == xtpBarTop && client.Width() > 0 &&
        CalcDockedSize(client.Width(), xtpLayoutHorz | xtpLayoutHorzDock).cy != client.Height()) {
        CXTPReferenceHold<CXTPCommandBar> hold(this);    // the bars' layout reaches their sites
        const HWND window = m_hWnd;
        {
            ScopedValue inLayout(m_bInRecalcLayout, TRUE);
            m_pCommandBars->RelayoutFrame(FALSE);
        }
        if (m_hWnd != window || !::IsWindow(window))
            return;
        GetClientRect(&client);
        // A frame whose layout is locked (or running) left the band as it was: the ribbon is
        // laid out inside it, as before.
        if (CalcDockedSize(client.Width(), xtpLayoutHorz | xtpLayoutHorzDock).cy == client.Height()) {
            Redraw();
            return;
        }
    }
    if (client.Width() > 0) {
        LayoutRibbon(client.Width(), client.Height());
        RunPendingUpdate();
    }
    Redraw();
}

void CXTPRibbonBar::RunPendingUpdate()
{
    if (!m_bGroupReducedChanged)
        return;
    m_bGroupReducedChanged = FALSE;
    if (m_hWnd)
        UpdateCommandUI();
}

void CXTPRibbonBar::LayoutRibbon(int width, int /*height*/)
{
    CXTPRibbonPaintManager* painter = GetOwnerPaintManager();
    const int W = width;
    const int T = GetTabsHeight();
    const int G = GetVisibleGroupsHeight();
    const BOOL captioned = m_pFrameHook || m_bShowCaptionAlways;
    CRect tabRow(2, 0, W - 2, T);
    CRect groups(0, T, W, T + G);

    // 2. The caption strip above the tabs.
    const int b = m_pFrameHook ? m_pFrameHook->GetFrameBorder() : 0;
    const int e = GetFrameTopBorder();
    int y0 = 4;
    if (captioned) {
        const int captionHeight = GetCaptionHeight();
        m_rcCaption = CRect(-b, e - b, W + b, e + captionHeight);
        tabRow.OffsetRect(0, captionHeight + e);
        groups.OffsetRect(0, captionHeight + e);
        m_rcHeader = CRect(0, 0, W, m_rcCaption.bottom);
        m_rcCaptionText = m_pFrameHook ? m_rcHeader : CRect();
        y0 = b;
    } else {
        m_rcCaption.SetRectEmpty();
        m_rcCaptionText.SetRectEmpty();
        m_rcHeader.SetRectEmpty();
    }

    // 3. Quick-access and tab-row controls.
    std::vector<CXTPControl*> quickAccess;
    std::vector<CXTPControl*> tabRowControls;
    for (int i = 0; i < m_pControls->GetCount(); i++) {
        CXTPControl* control = m_pControls->GetAt(i);
        if (control->GetRibbonGroup() || dynamic_cast<CXTPRibbonGroupOption*>(control) ||
            dynamic_cast<CXTPRibbonGroupControlPopup*>(control))
            continue;
        if (control == m_pControlQuickAccess || control == m_pControlQuickAccessMore) {
            quickAccess.push_back(control);
            continue;
        }
        // (the quick-access commands are placed from their own collection below)
        if (control->GetControls() == static_cast<CXTPControls*>(m_pQuickAccessControls))
            continue;
        if (RibbonIsCaptionButton(control) || control == m_pControlSystemButton ||
            control == m_pControlScrollGroupsLeft || control == m_pControlScrollGroupsRight ||
            control == static_cast<CXTPControl*>(m_pControlTab))
            continue;
        if (control->IsVisible(xtpHideWrap | xtpHideDockingPosition))
            tabRowControls.push_back(control);
    }
    std::vector<CXTPControl*> commands;
    for (int i = 0; i < m_pQuickAccessControls->GetCount(); i++)
        commands.push_back(m_pQuickAccessControls->GetAt(i));

    // 4. The quick-access band.
    const auto* systemButton = dynamic_cast<CXTPRibbonControlSystemButton*>(m_pControlSystemButton);
    const BOOL normalSystemButton = systemButton && systemButton->IsSimpleButton();
    int L = (!m_pControlSystemButton || normalSystemButton) ? ::GetSystemMetrics(SM_CXSMICON) + 10
                                                             : T + m_nQuickAccessHeight - 3;
    if (m_bShowQuickAccessToolBar && m_bQuickAccessBelow)
        m_rcQuickAccess = CRect(0, groups.bottom, W, groups.bottom + m_nQuickAccessHeight);
    else
        m_rcQuickAccess = CRect(L + 3, y0 + m_rcCaption.top - 2, m_rcCaption.right,
                                y0 + m_rcCaption.top - 3 + m_nQuickAccessHeight);

    // 5. The system button.
    int x = 2;
    if (m_pControlSystemButton) {
        CXTPControl* button = m_pControlSystemButton;
        const BOOL hidden = !captioned && !m_bTabsVisible;
        RibbonSetHidden(button, xtpHideWrap, hidden);
        if (!hidden) {
            CRect rect;
            if (normalSystemButton) {
                CClientDC dc(this);
                const CSize size = button->Measure(&dc);
                const CRect margin = painter ? painter->m_rcFileButtonMargin : CRect();
                rect = CRect(tabRow.left + margin.left, tabRow.top + margin.top, tabRow.left + margin.left + size.cx,
                             tabRow.bottom);
                x = rect.right + margin.right + 3;
            } else if (!captioned) {
                const int side = T;
                rect = CRect(0, tabRow.top + (T - side) / 2, side, tabRow.top + (T + side) / 2);
                x = rect.right;
            } else if (m_bTabsVisible) {
                rect = CRect(0, m_rcCaption.top + b - 1, L - 1, m_rcCaption.top + b - 1 + L - 1);
                x = rect.right;
            } else {
                const int side = m_rcCaption.Height();
                rect = CRect(0, m_rcCaption.top, side, m_rcCaption.bottom);
                if (!m_bQuickAccessBelow)
                    m_rcQuickAccess.left = rect.Width() + 15;
                x = rect.right;
            }
            button->SetRect(rect.left, rect.top, rect.right, rect.bottom);
        }
    }

    // 6. Tab-row controls on the left.
    for (CXTPControl* control : tabRowControls) {
        RibbonSetHidden(control, xtpHideDockingPosition, !m_bTabsVisible);
        if (control->GetFlags() & xtpFlagRightAlign)
            continue;
        CClientDC dc(this);
        const CSize size = control->Measure(&dc);
        if (control->GetBeginGroup())
            x += 6;
        const int top = tabRow.top + (tabRow.Height() - size.cy) / 2;
        control->SetRect(x, top, x + size.cx, top + size.cy);
        x += size.cx;
    }

    // 7. The quick-access toolbar.
    const BOOL inTabRow = m_bShowQuickAccessToolBar && !m_bQuickAccessBelow && !captioned;
    if (inTabRow) {
        m_rcQuickAccess = CRect(x + 5, tabRow.top, x + 5, tabRow.bottom);
    }
    int qx = m_rcQuickAccess.left + (m_bQuickAccessBelow ? 2 : 0);
    const int limit = m_bQuickAccessBelow ? W - 15 : m_pFrameHook ? W - kRibbonQuickAccessRightHooked
                                                                   : W - 3 * GetCaptionHeight();
    RibbonSetHidden(m_pControlQuickAccessMore, xtpHideWrap, TRUE);
    BOOL overflow = FALSE;
    int placedCommands = 0;
    CClientDC quickDc(this);
    auto placeCentred = [this](CXTPControl* control, int left, CSize size, int extra) {
        const int top = m_rcQuickAccess.top + (m_rcQuickAccess.Height() - size.cy) / 2 + extra;
        control->SetRect(left, top, left + size.cx, top + size.cy);
    };
    const int commandExtra = (m_bQuickAccessBelow || inTabRow) ? 0 : normalSystemButton ? 1 : 2;
    for (CXTPControl* control : commands) {
        if (!m_bShowQuickAccessToolBar) {
            RibbonSetHidden(control, xtpHideWrap, TRUE);
            continue;
        }
        if (!control->IsVisible(xtpHideWrap)) {
            continue;
        }
        const CSize size = control->Measure(&quickDc);
        int left = qx + (control->GetBeginGroup() ? 6 : 0);
        if (overflow || left + size.cx > limit) {
            overflow = TRUE;
            RibbonSetHidden(control, xtpHideWrap, TRUE);
            continue;
        }
        RibbonSetHidden(control, xtpHideWrap, FALSE);
        placeCentred(control, left, size, commandExtra);
        qx = left + size.cx;
        placedCommands++;
    }
    for (CXTPControl* control : quickAccess) {
        if (control == m_pControlQuickAccessMore)
            continue;
        const BOOL hide = !m_bShowQuickAccessToolBar || overflow;
        RibbonSetHidden(control, xtpHideWrap, hide);
        if (hide)
            continue;
        const CSize size = control->Measure(&quickDc);
        int left = qx;
        if (placedCommands > 0 && !m_bQuickAccessBelow && !inTabRow && !normalSystemButton)
            left += 12;
        placeCentred(control, left, size, 0);
        // Outside the tab row the band ends at the last command: the caption area counts the
        // customize button's width after it once.
        if (inTabRow)
            qx = left + size.cx;
    }
    if (overflow && m_bShowQuickAccessToolBar) {
        // (in the customize button's place after the last placed command)
        RibbonSetHidden(m_pControlQuickAccessMore, xtpHideWrap, FALSE);
        const CSize size = m_pControlQuickAccessMore->Measure(&quickDc);
        placeCentred(m_pControlQuickAccessMore, qx, size, 0);
        if (inTabRow)
            qx += size.cx;
    }
    if (!m_bQuickAccessBelow)
        m_rcQuickAccess.right = qx;
    if (inTabRow)
        x = qx;

    // 8. Tab-row controls on the right.
    int right = W;
    for (auto it = tabRowControls.rbegin(); it != tabRowControls.rend(); ++it) {
        CXTPControl* control = *it;
        if (!(control->GetFlags() & xtpFlagRightAlign))
            continue;
        CClientDC dc(this);
        const CSize size = control->Measure(&dc);
        const int top = tabRow.top + (tabRow.Height() - size.cy) / 2;
        control->SetRect(right - size.cx, top, right, top + size.cy);
        control->SetBeginGroup(FALSE);
        right -= size.cx;
    }

    // 9. The tab strip.
    if (m_bTabsVisible && right - x >= 6)
        m_rcTabControl = CRect(x, tabRow.top, right, tabRow.bottom + 1);
    else
        m_rcTabControl.SetRectEmpty();
    RibbonSetHidden(m_pControlTab, xtpHideGeneric, !m_bTabsVisible);
    m_pControlTab->SetRect(m_rcTabControl.left, m_rcTabControl.top, m_rcTabControl.right, m_rcTabControl.bottom);
    if (!m_rcTabControl.IsRectEmpty()) {
        CClientDC dc(this);
        m_pControlTab->GetPaintManager()->RepositionTabControl(m_pControlTab, &dc, m_rcTabControl);
    }

    // 10. The groups.
    m_rcGroups = groups;
    LayoutGroups();

    // 11. Caption area and context headers.
    LayoutCaptionArea();
    if (captioned)
        LayoutContextHeaders();
    else
        RemoveContextHeaders();
}

void CXTPRibbonBar::LayoutGroups()
{
    CXTPRibbonTab* tab = GetSelectedTab();
    m_pGroups = tab ? tab->GetGroups() : nullptr;
    // A minimised ribbon's groups and hidden groups are laid out too (in an area of no height).
    // Without a layout the scroll buttons are hidden: their last place would stay clickable
    // over what follows the tab row.
    if (!tab || IsBackstageViewVisible()) {
        ShowScrollButtons(FALSE, FALSE);
        return;
    }
    CXTPRibbonPaintManager* painter = GetOwnerPaintManager();
    const int s = painter && painter->GetGroupSpacing() > 0 ? 4 : 0;
    CClientDC dc(this);
    CXTPPaintManager* paintManager = ResolvePaintManager();
    CFont* font = paintManager ? paintManager->GetCommandBarFont(this) : nullptr;
    HGDIOBJ old = font && font->GetSafeHandle() ? ::SelectObject(dc.GetSafeHdc(), font->GetSafeHandle()) : nullptr;
    tab->GetGroups()->Layout(&dc, m_rcGroups.Width(), CRect(m_rcGroups.left + s, m_rcGroups.top + 3, s + 4, 3));
    if (old)
        ::SelectObject(dc.GetSafeHdc(), old);
}

void CXTPRibbonBar::LayoutCaptionArea()
{
    if (!m_pFrameHook)
        return;
    // 1. The part of the caption left for the title and the context headers.
    CRect area = m_rcHeader;
    CRect avoid;
    if (!m_bShowQuickAccessToolBar || m_bQuickAccessBelow) {
        area.left = m_pControlSystemButton ? 70 : 30;
        if (m_pControlSystemButton)
            avoid = m_pControlSystemButton->GetRect();
    } else {
        area.left = RibbonCaptionLeftOfQuickAccess(m_rcQuickAccess, m_pControlQuickAccess);
        avoid = m_rcQuickAccess;
    }
    area.top += GetFrameTopBorder();
    area.bottom -= 3;

    // 2. The caption buttons, right to left.
    CWnd* site = m_pFrameHook->GetSkinnedWindow();
    const HWND siteWindow = site ? site->GetSafeHwnd() : nullptr;
    const DWORD style = siteWindow ? static_cast<DWORD>(::GetWindowLongW(siteWindow, GWL_STYLE)) : 0;
    const DWORD exStyle = siteWindow ? static_cast<DWORD>(::GetWindowLongW(siteWindow, GWL_EXSTYLE)) : 0;
    const BOOL glass = m_pFrameHook->IsDwmEnabled();
    const BOOL maximisedChild = (style & WS_MAXIMIZE) && (style & WS_CHILD);
    const BOOL sysMenu = (style & WS_SYSMENU) && !(exStyle & WS_EX_TOOLWINDOW) && !maximisedChild;
    const BOOL boxes = sysMenu && (style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX));
    const BOOL maximised = (style & WS_MAXIMIZE) != 0;
    BOOL closeEnabled = TRUE;
    if (HMENU menu = siteWindow ? ::GetSystemMenu(siteWindow, FALSE) : nullptr) {
        const UINT state = ::GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND);
        closeEnabled = state == static_cast<UINT>(-1) || !(state & (MF_GRAYED | MF_DISABLED));
    }
    m_rcHeader = area;
    // (a maximised child keeps its close button: only the boxes go with its system menu)
    UpdateCaptionButton(SC_CLOSE, !glass && (style & WS_SYSMENU), closeEnabled);
    UpdateCaptionButton(SC_RESTORE, !glass && boxes && maximised, (style & WS_MAXIMIZEBOX) != 0);
    UpdateCaptionButton(SC_MAXIMIZE, !glass && boxes && !maximised, (style & WS_MAXIMIZEBOX) != 0);
    UpdateCaptionButton(SC_MINIMIZE, !glass && boxes, (style & WS_MINIMIZEBOX) != 0);
    area = m_rcHeader;
    if (glass)
        area.right -= 100;
    m_rcHeader = area;

    // 3. The title: centred in the caption, or in the part left for it when that would cover the
    // system button or the quick-access toolbar; never past the buttons.
    CString title;
    if (siteWindow)
        site->GetWindowText(title);
    if (title != m_strCaptionText)
        m_dwPendingWork |= 1;
    m_strCaptionText = title;
    int textWidth = 0;
    {
        // Measured in the font the title is drawn in: the frame painter's caption font.
        CClientDC dc(this);
        CXTPPaintManager* paintManager = ResolvePaintManager();
        CXTPFramePaintManager* framePainter = paintManager ? paintManager->GetFramePaintManager() : nullptr;
        CFont* font = framePainter ? framePainter->GetCaptionFont() : nullptr;
        const HGDIOBJ old = font && font->GetSafeHandle() && dc.GetSafeHdc()
                                ? ::SelectObject(dc.GetSafeHdc(), font->GetSafeHandle())
                                : nullptr;
        SIZE size{};
        ::GetTextExtentPoint32W(dc.GetSafeHdc(), title, title.GetLength(), &size);
        if (old)
            ::SelectObject(dc.GetSafeHdc(), old);
        textWidth = size.cx + 20;
    }
    textWidth = std::min(textWidth, static_cast<int>(area.Width()));
    CRect text(m_rcCaption.CenterPoint().x - textWidth / 2, area.top, 0, area.bottom);
    text.right = text.left + textWidth;
    // After a quick-access band above the ribbon its customize (or more) button stands left of the
    // part kept for the title, reaching 10 pixels into it: a title starting left of that part,
    // though clear of the band, would have its text drawn over the button, so it moves into the
    // part as it does off the band (where its text then starts at the button's right edge).
    const BOOL buttonLeftOfArea = m_bShowQuickAccessToolBar && !m_bQuickAccessBelow;
    CRect meet;
    if (meet.IntersectRect(text, avoid) || (buttonLeftOfArea && text.left < area.left)) {
        text.left = area.left + (area.Width() - textWidth) / 2;
        text.right = text.left + textWidth;
    }
    if (text.right > area.right) {
        text.right = area.right;
        text.left = std::max(static_cast<int>(area.left), static_cast<int>(text.right) - textWidth);
    }
    m_rcCaptionText = text;
}

void CXTPRibbonBar::UpdateCaptionButton(int id, BOOL needed, BOOL enabled)
{
    CXTPControl* button = nullptr;
    for (int i = 0; i < m_pControls->GetCount() && !button; i++) {
        CXTPControl* control = m_pControls->GetAt(i);
        if (control->GetID() == id && dynamic_cast<CXTPRibbonBarControlCaptionButton*>(control))
            button = control;
    }
    if (!needed) {
        if (button)
            static_cast<CXTPRibbonControls*>(m_pControls)->RemoveFixed(button);
        return;
    }
    if (!button) {
        button = m_pControls->AddPrepared(new CXTPRibbonBarControlCaptionButton(m_pFrameHook), id, L"", -1, TRUE);
        button->SetCaption(L"");
        button->SetDescription(L"");
        CWnd* site = m_pFrameHook->GetSkinnedWindow();
        if (HMENU menu = site && site->GetSafeHwnd() ? ::GetSystemMenu(site->GetSafeHwnd(), FALSE) : nullptr) {
            wchar_t text[256] = {};
            if (::GetMenuStringW(menu, static_cast<UINT>(id), text, static_cast<int>(sizeof(text) / sizeof(text[0])),
                                 MF_BYCOMMAND) > 0) {
                CString tip = text;
                const int tab = tip.Find(L'\t');
                button->SetTooltip(tab >= 0 ? tip.Left(tab) : tip);
            }
        }
    }
    button->SetEnabled(enabled);
    const int side = m_rcHeader.Height();
    button->SetRect(m_rcHeader.right - side, m_rcHeader.top, m_rcHeader.right, m_rcHeader.bottom);
    m_rcHeader.right -= side;
}

void CXTPRibbonBar::RemoveContextHeaders()
{
    for (int i = 0; m_pControlTab && i < m_pControlTab->GetItemCount(); i++)
        GetTab(i)->SetContextHeader(nullptr);
    m_contextHeaders.RemoveAll();
}

void CXTPRibbonBar::LayoutContextHeaders()
{
    RemoveContextHeaders();
    if (m_rcCaption.IsRectEmpty() || !m_bTabsVisible)
        return;
    int left = m_rcHeader.left;
    if (m_bShowQuickAccessToolBar && !m_bQuickAccessBelow && !m_pFrameHook)
        left = RibbonCaptionLeftOfQuickAccess(m_rcQuickAccess, m_pControlQuickAccess);
    CXTPRibbonTabContextHeader* current = nullptr;
    for (int i = 0; i < GetTabCount(); i++) {
        CXTPRibbonTab* tab = GetTab(i);
        tab->SetContextHeader(nullptr);
        if (!tab->IsVisible() || tab->GetContextColor() == 0 || tab->GetContextCaption().IsEmpty()) {
            current = nullptr;
            continue;
        }
        const CRect rect = tab->GetRect();
        if (current && current->m_nColor == tab->GetContextColor() && current->m_strCaption == tab->GetContextCaption()) {
            current->m_pLastTab = tab;
            current->m_rcRect.right = rect.right;
        } else {
            current = new CXTPRibbonTabContextHeader;
            current->m_pFirstTab = current->m_pLastTab = tab;
            current->m_nColor = tab->GetContextColor();
            current->m_strCaption = tab->GetContextCaption();
            current->m_rcRect = CRect(rect.left, m_rcCaption.top + 4, rect.right, m_rcCaption.bottom);
            m_contextHeaders.Add(current);
        }
        tab->SetContextHeader(current);
    }
    if (m_contextHeaders.GetCount() == 0)
        return;
    if (!SpreadContextHeaders(left, m_rcHeader.right))
        return;
    // The title gives way to the headers.
    const CRect band(m_contextHeaders.GetAt(0)->m_rcRect.left, m_rcCaption.top + 6,
                     m_contextHeaders.GetAt(m_contextHeaders.GetCount() - 1)->m_rcRect.right, m_rcCaption.bottom);
    CRect meet;
    if (!m_rcCaptionText.IsRectEmpty() && meet.IntersectRect(band, m_rcCaptionText)) {
        const int width = m_rcCaptionText.Width();
        if (band.CenterPoint().x < m_rcCaptionText.CenterPoint().x) {
            m_rcCaptionText.left = band.right;
            m_rcCaptionText.right = std::min(band.right + width, m_rcHeader.right);
        } else {
            m_rcCaptionText.right = band.left;
            m_rcCaptionText.left = std::max(band.left - width, m_rcHeader.left);
        }
    }
}

BOOL CXTPRibbonBar::SpreadContextHeaders(int left, int right)
{
    // Only headers pushed in from an edge take the 40 pixels: one that lies inside the area keeps
    // its tabs' width. The headers run left to right, so each pass stops at the first header that
    // needs no move.
    int a = left;
    for (int i = 0; i < m_contextHeaders.GetCount(); i++) {
        CRect& rect = m_contextHeaders.GetAt(i)->m_rcRect;
        if (rect.left >= a)
            break;
        rect.left = a;
        if (rect.Width() < kRibbonMinHeaderWidth)
            rect.right = rect.left + kRibbonMinHeaderWidth;
        a = rect.right;
    }
    int b = right;
    for (int i = m_contextHeaders.GetCount() - 1; i >= 0; i--) {
        CRect& rect = m_contextHeaders.GetAt(i)->m_rcRect;
        if (rect.right <= b)
            break;
        rect.right = b;
        if (rect.Width() < kRibbonMinHeaderWidth)
            rect.left = rect.right - kRibbonMinHeaderWidth;
        b = rect.left;
        if (b < left) {
            RemoveContextHeaders();
            return FALSE;
        }
    }
    return TRUE;
}

int CXTPRibbonBar::HitTestCaption(CPoint point) const
{
    if (!m_pFrameHook || InCustomizeMode())
        return 0;
    CXTPRibbonPaintManager* painter = GetOwnerPaintManager();
    if (painter && painter->IsFlatFrame() && m_rcTabControl.PtInRect(point)) {
        if (!m_pControlTab->HitTest(point) && !m_pControlTab->HitTestNavigateButton(point, TRUE))
            return HTCAPTION;
    }
    if (!m_rcCaption.PtInRect(point) || m_pControls->HitTest(point) || m_contextHeaders.HitTest(point))
        return 0;
    CWnd* site = m_pFrameHook->GetSkinnedWindow();
    const DWORD style = site && site->GetSafeHwnd() ? static_cast<DWORD>(::GetWindowLongW(site->GetSafeHwnd(), GWL_STYLE)) : 0;
    if (point.y < m_rcCaption.top + 5 && (style & WS_THICKFRAME) && !(style & WS_MAXIMIZE))
        return HTTOP;
    const auto* systemButton = dynamic_cast<const CXTPRibbonControlSystemButton*>(m_pControlSystemButton);
    const BOOL circular = systemButton && !systemButton->IsSimpleButton();
    if ((style & WS_SYSMENU) && !circular && point.x < ::GetSystemMetrics(SM_CXSMICON) + 7)
        return HTSYSMENU;
    return HTCAPTION;
}

CXTPRibbonGroup* CXTPRibbonBar::HitTestGroup(CPoint point) const
{
    if (!IsGroupsVisible() || !m_rcGroups.PtInRect(point))
        return nullptr;
    CXTPRibbonTab* tab = GetSelectedTab();
    return tab ? tab->GetGroups()->HitTest(point) : nullptr;
}

void CXTPRibbonBar::OnScroll(BOOL towardsStart)
{
    CXTPRibbonScrollableBar::OnScroll(towardsStart);
}
