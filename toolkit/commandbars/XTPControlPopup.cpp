// The popup control: when its popup opens and closes, and what a click, a release, a double
// click, the hover timer and the keyboard do on each of its kinds. The popup bar itself (placing,
// laying out, tracking) is the popup bar's business; this control only asks it to open at the
// control, and its parent bar keeps which control has its popup open (OpenControlPopup).
//
// Opening or closing a popup can run code that releases the popup, this control or its bar (the
// program's handlers, a command closing the menu), so the handlers that open keep references on
// what they touch afterwards.

#include "toolkit/commandbars/XTPControlPopup.h"

#include "framework/window/Wnd.h"
#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "toolkit/foundation/XTPShadowManager.h"
#include "toolkit/themes/XTPPaintManager.h"

IMPLEMENT_SERIAL(CXTPControlPopup, CXTPControlButton, XTP_CONTROL_SCHEMA)

namespace {

// How deep SharesPopupWith follows submenus: a customized menu may hold a control whose popup is
// one of its own ancestors, and the walk must still end.
constexpr int kMaxPopupDepth = 32;

// The saved schemas whose popup controls carried their own "Style" value.
constexpr int kFirstSchemaWithStyle = 5;
constexpr int kLastSchemaWithStyle = 17;

CXTPPopupBar* AsPopupBar(CXTPCommandBar* bar)
{
    return bar && bar->IsKindOf(RUNTIME_CLASS(CXTPPopupBar)) ? static_cast<CXTPPopupBar*>(bar) : nullptr;
}

BOOL IsKeyboardState(int state)
{
    return state == xtpSelectedByKeyboardForward || state == xtpSelectedByKeyboardBackward;
}

// Whether `target` is `bar` or the popup bar of a popup control anywhere below it.
BOOL ContainsPopupBar(CXTPCommandBar* bar, const CXTPCommandBar* target, int depth)
{
    if (!bar || depth > kMaxPopupDepth)
        return FALSE;
    if (bar == target)
        return TRUE;
    for (int i = 0; i < bar->GetControlCount(); ++i) {
        if (ContainsPopupBar(bar->GetControl(i)->GetSubBar(), target, depth + 1))
            return TRUE;
    }
    return FALSE;
}

} // namespace

// ---- life ---------------------------------------------------------------------------------------------

CXTPControlPopup::CXTPControlPopup()
{
    m_controlType = xtpControlPopup;
}

CXTPControlPopup::~CXTPControlPopup()
{
    // The popup may outlive its control (held by a loop still running in it, or torn off): it
    // must not find its way back here, nor to the bar this control was on.
    if (auto* popup = dynamic_cast<CXTPPopupBar*>(m_pCommandBar); popup && popup->GetParentControl() == this)
        popup->SetParentControl(nullptr);
    if (m_pCommandBar)
        m_pCommandBar->InternalRelease();
    m_pCommandBar = nullptr;
}

CXTPControlPopup* CXTPControlPopup::CreateControlPopup(int type)
{
    auto* control = new CXTPControlPopup;
    control->SetType(type);
    return control;
}

CXTPControl* CXTPControlPopup::Clone(BOOL recursive)
{
    // Through the run-time class, so that the kinds built on the popup control clone as
    // themselves.
    if (CXTPControl* clone = CXTPControl::Clone(recursive))
        return clone;
    auto* clone = new CXTPControlPopup;
    clone->CopyFrom(this, recursive);
    return clone;
}

void CXTPControlPopup::CopyFrom(CXTPControl* other, BOOL recursive)
{
    CXTPControlButton::CopyFrom(other, recursive);
    if (!other || other == this || !other->IsKindOf(RUNTIME_CLASS(CXTPControlPopup)))
        return;
    CXTPCommandBar* source = static_cast<CXTPControlPopup*>(other)->m_pCommandBar;
    if (recursive && source) {
        CXTPCommandBar* clone = source->CloneBar(recursive);
        SetCommandBar(clone);
        // The clone's creation reference: this control holds the only one from here on.
        if (clone)
            clone->InternalRelease();
        return;
    }
    SetCommandBar(source);
}

BOOL CXTPControlPopup::IsEqual(CXTPControl* other) const
{
    if (!CXTPControlButton::IsEqual(other) || !other->IsKindOf(RUNTIME_CLASS(CXTPControlPopup)))
        return FALSE;
    CXTPCommandBar* theirs = static_cast<CXTPControlPopup*>(other)->m_pCommandBar;
    if (!m_pCommandBar || !theirs)
        return TRUE;
    return m_pCommandBar->GetControls()->IsEqualTo(theirs->GetControls());
}

void CXTPControlPopup::ExchangeProperties(CXTPPropExchange* px)
{
    // (the button's own old-schema style key is not part of a popup's keys)
    CXTPControl::ExchangeProperties(px);
    if (!px)
        return;
    const long none = 0;
    // Written under an older schema too, the style keeps its place: a positional store reads
    // what was written in the same order.
    const BOOL styleKey = px->m_nSchema >= kFirstSchemaWithStyle && px->m_nSchema <= kLastSchemaWithStyle;
    if (px->IsStoring()) {
        long barId = m_pCommandBar ? m_pCommandBar->GetBarID() : 0;
        px->ExchangeValue(L"CommandBarId", VT_I4, &barId, &none);
        if (styleKey) {
            long style = GetStyle();
            px->ExchangeValue(L"Style", VT_I4, &style, &none);
        }
        return;
    }
    long barId = 0;
    px->ExchangeValue(L"CommandBarId", VT_I4, &barId, &none);
    // Kept until the whole bar list is loaded: the bar may come later in the stream.
    m_nPendingBarId = static_cast<int>(barId);
    if (styleKey) {
        long style = 0;
        px->ExchangeValue(L"Style", VT_I4, &style, &none);
        SetStyle(static_cast<int>(style));
    }
}

void CXTPControlPopup::RestoreCommandBarReferences(void* barList)
{
    if (!m_nPendingBarId || !barList)
        return;
    const int barId = m_nPendingBarId;
    // Cleared first: a bar that holds this control again (a menu inside itself) must not resolve
    // it a second time.
    m_nPendingBarId = 0;
    auto* list = static_cast<CXTPCommandBarList*>(barList);
    CXTPCommandBar* bar = list->FindReferenced(barId);
    // The list refuses a reference that would make the menus loop, or too deep or too many to
    // copy out: the control then opens nothing.
    if (!bar || !list->BeginReference(bar))
        return;
    bar->RestoreCommandBarReferences(barList);
    if (list->EndReference(bar))
        SetCommandBar(bar);
}

// ---- the popup bar ------------------------------------------------------------------------------------

void CXTPControlPopup::SetCommandBar(CXTPCommandBar* bar)
{
    if (bar)
        bar->InternalAddRef();
    if (m_pCommandBar)
        m_pCommandBar->InternalRelease();
    m_pCommandBar = bar;
}

BOOL CXTPControlPopup::SharesPopupWith(CXTPControl* other) const
{
    const CXTPCommandBar* target = other ? other->GetSubBar() : nullptr;
    if (!m_pCommandBar || !target)
        return FALSE;
    return ContainsPopupBar(m_pCommandBar, target, 0);
}

BOOL CXTPControlPopup::SetPopupOpen(BOOL open)
{
    if (!m_pCommandBar || (m_controlType == xtpControlSplitButtonPopup && GetEnabled() == xtpSplitDropDownDisabled))
        return FALSE;
    CXTPCommandBar* bar = m_pParent;
    if (!bar || !bar->GetSafeHwnd())
        return FALSE;
    m_bPopup = open;

    if (!open) {
        // The popup's close reaches the site (0x285D), whose answer may rebuild the menu this
        // control is on: held, and drawn only while it is still on its bar.
        CXTPReferenceHold<CXTPControl> holdControl(this);
        m_pCommandBar->SetTrackingState(0);
        if (m_pParent == bar && bar->GetSafeHwnd())
            InvalidateOnBar(TRUE);
        return TRUE;
    }

    // The pressed look shows before the popup covers the screen.
    InvalidateOnBar();
    if (CWnd* site = bar->GetSiteWindow(); site && site->GetSafeHwnd())
        site->UpdateWindow();
    if (bar->GetSafeHwnd())
        bar->UpdateWindow();
    if (m_pCommandBar->IsTrackingMode())
        return TRUE;

    CXTPReferenceHold<CXTPControl> holdControl(this);
    CXTPCommandBar* popupBar = m_pCommandBar;
    CXTPReferenceHold<CXTPCommandBar> holdPopup(popupBar);
    if (!popupBar->Popup(this, IsKeyboardState(m_nSelected))) {
        m_bPopup = FALSE;
        return FALSE;
    }
    // The shadow along this control, now that the popup cast its own.
    UpdateShadow();
    return TRUE;
}

void CXTPControlPopup::AdjustExcludeRect(CRect& rect, BOOL vertical)
{
    if (CXTPPaintManager* paintManager = ResolvePaintManager())
        paintManager->AdjustPopupExclusionRect(rect, this, vertical);
}

void CXTPControlPopup::UpdateShadow()
{
    CXTPCommandBar* bar = m_pParent;
    if (!m_pCommandBar || !bar || bar->GetPosition() == xtpBarPopup || m_controlType < xtpControlPopup ||
        m_controlType > xtpControlSplitButtonPopup)
        return;
    // A torn-off menu opens its submenus like a menu: their shadows leave its items alone.
    if (bar->GetPosition() == xtpBarFloating && bar->GetType() == xtpBarTypePopup)
        return;
    // Both windows first: a popup whose opening ran handlers that closed the frame has neither,
    // and the bar's command bars went with the frame.
    CXTPPopupBar* popupBar = AsPopupBar(m_pCommandBar);
    if (!popupBar || !popupBar->GetSafeHwnd() || !bar->GetSafeHwnd())
        return;
    CXTPPaintManager* paintManager = ResolvePaintManager();
    if (!paintManager || !popupBar->GetShowShadow() || !m_bShowShadow || !paintManager->m_bPopupShadows ||
        bar->InCustomizeMode())
        return;
    CXTPShadowManager* shadows = paintManager->GetShadowManager();
    if (!shadows)
        return;
    CRect rect = m_rcControl;
    bar->ClientToScreen(&rect);
    shadows->SetShadowForRect(rect.left, rect.top, rect.right, rect.bottom, popupBar);
}

void CXTPControlPopup::OnExpandTimer()
{
    CXTPPopupBar* popupBar = AsPopupBar(m_pCommandBar);
    if (m_bPopup && popupBar && m_controlType == xtpControlPopup)
        popupBar->Expand();
}

// ---- the split button's parts ---------------------------------------------------------------------------

CRect CXTPControlPopup::GetSplitCommandRect() const
{
    CXTPPaintManager* paintManager = ResolvePaintManager();
    return paintManager ? paintManager->GetSplitButtonCommandRect(const_cast<CXTPControlPopup*>(this)) : m_rcControl;
}

BOOL CXTPControlPopup::IsOnCommandPart(CPoint point) const
{
    return GetSplitCommandRect().PtInRect(point);
}

// ---- mouse and keyboard -----------------------------------------------------------------------------------

void CXTPControlPopup::OnClick(BOOL keyboard, CPoint point)
{
    const int enabled = GetEnabled();
    if (!enabled)
        return;
    CXTPCommandBar* bar = m_pParent;
    const BOOL customize = IsParentInCustomizeMode();
    // The customize selection's notice and what follows reach the site and the customize dialog,
    // which may take this control away: held, and gone no further then.
    CXTPReferenceHold<CXTPControl> hold(this);
    if (customize) {
        CXTPCommandBars* commandBars = GetCommandBars();
        if (!bar || !commandBars)
            return;
        commandBars->SetCustomizeSelection(this);
        if (m_pParent != bar)
            return;
    }
    // Without a popup it is a plain button.
    if (!m_pCommandBar && !customize) {
        CXTPControlButton::OnClick(keyboard, point);
        return;
    }
    if (!bar)
        return;

    if (m_bPopup && bar->GetPosition() != xtpBarPopup) {
        // A click on the open drop-down closes it instead of opening it again.
        bar->SetTrackingState(0);
    } else {
        BOOL open = TRUE;
        if (m_controlType == xtpControlSplitButtonPopup && !customize) {
            if (keyboard) {
                if (enabled == xtpSplitCommandDisabled)
                    bar->OpenControlPopup(m_nIndex, TRUE);
                else
                    Execute();
                return;
            }
            const CRect command = GetSplitCommandRect();
            if (command.PtInRect(point)) {
                if (bar->GetType() == xtpBarTypePopup) {
                    // In a menu the command runs on the release (OnLButtonUp); the press only
                    // keeps the submenu from opening under the pointer.
                    if (bar->GetSafeHwnd())
                        bar->KillTimer(XTP_TID_HOVER);
                } else if (enabled != xtpSplitCommandDisabled) {
                    TrackPress(command);
                }
                return;
            }
            if (enabled == xtpSplitDropDownDisabled)
                return;
        }
        // In customize mode a popup that must not be customized stays shut, and a control
        // without one is only dragged.
        if (customize && (!m_pCommandBar || !m_pCommandBar->IsCustomizable()))
            open = FALSE;
        if (open && !bar->OpenControlPopup(m_nIndex, FALSE))
            return;
    }
    if (customize)
        CustomizeStartDrag(point);
}

void CXTPControlPopup::OnLButtonUp(CPoint point)
{
    if (!m_pCommandBar) {
        CXTPControlButton::OnLButtonUp(point);
        return;
    }
    const int enabled = GetEnabled();
    CXTPCommandBar* bar = m_pParent;
    if (m_controlType != xtpControlSplitButtonPopup || !enabled || !bar || bar->GetType() != xtpBarTypePopup)
        return;
    CXTPPaintManager* paintManager = ResolvePaintManager();
    const int arrowWidth = paintManager ? paintManager->GetSplitDropDownWidth() : 0;
    if (point.x + arrowWidth < m_rcControl.right && enabled != xtpSplitCommandDisabled)
        Execute();
}

BOOL CXTPControlPopup::OnLButtonDblClk(CPoint point)
{
    CXTPPopupBar* popupBar = AsPopupBar(m_pCommandBar);
    CXTPCommandBar* bar = m_pParent;
    if ((m_controlType != xtpControlPopup && m_controlType != xtpControlButtonPopup) || !popupBar || !bar)
        return CXTPControlButton::OnLButtonDblClk(point);

    CXTPReferenceHold<CXTPControl> holdControl(this);
    CXTPReferenceHold<CXTPCommandBar> holdPopup(popupBar);
    if (!m_bPopup && bar->GetSafeHwnd())
        bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    // The press may have closed the popup, or the program may have given the control another.
    if (!m_bPopup || m_pCommandBar != popupBar)
        return FALSE;

    for (int i = 0; i < popupBar->GetControlCount(); ++i) {
        CXTPControl* item = popupBar->GetControl(i);
        if (item->IsVisible() && item->GetDefaultItem()) {
            item->Execute();
            return TRUE;
        }
    }
    if (popupBar->HasHiddenItems() && !popupBar->IsExpanded()) {
        popupBar->Expand();
        return TRUE;
    }
    return FALSE;
}

void CXTPControlPopup::OnMouseMove(CPoint point)
{
    if (m_controlType != xtpControlSplitButtonPopup || !GetEnabled() || !m_pCommandBar ||
        m_nSelected == xtpNotSelected)
        return;
    const int state = IsOnCommandPart(point) ? xtpSelectedSplitCommand : xtpSelectedSplitArrow;
    if (state == m_nSelected)
        return;
    m_nSelected = state;
    InvalidateOnBar();
}

BOOL CXTPControlPopup::SetSelectionState(int state)
{
    // The selection's notice reaches the site, whose answer may remove this control: held, and
    // its bar read afterwards (null once it is off its bar).
    CXTPReferenceHold<CXTPControl> hold(this);
    if (!CXTPControlButton::SetSelectionState(state))
        return FALSE;
    CXTPCommandBar* bar = m_pParent;
    if (!m_pCommandBar || !bar)
        return TRUE;
    const int enabled = GetEnabled();

    if (state == xtpSelectedByMouse && m_controlType == xtpControlSplitButtonPopup && enabled &&
        bar->GetSafeHwnd()) {
        // The part under the pointer shows at once, before it moves.
        POINT cursor{};
        ::GetCursorPos(&cursor);
        bar->ScreenToClient(&cursor);
        if (m_rcControl.PtInRect(cursor))
            OnMouseMove(cursor);
    }

    if (m_controlType == xtpControlPopup || bar->GetType() == xtpBarTypePopup) {
        if (enabled && state != xtpNotSelected && bar->GetTrackingMode() == 2 && bar->GetPosition() != xtpBarPopup) {
            bar->OpenControlPopup(m_nIndex, IsKeyboardState(state));
            return TRUE;
        }
        if (state == xtpNotSelected && m_bPopup && bar->GetPosition() != xtpBarPopup)
            bar->OpenControlPopup(-1);
        return TRUE;
    }
    if (enabled && IsKeyboardState(state) && bar->GetTrackingMode() == 2)
        bar->OpenControlPopup(m_nIndex, TRUE);
    return TRUE;
}

void CXTPControlPopup::OnHoverOpen()
{
    CXTPCommandBar* bar = m_pParent;
    if (bar && m_pCommandBar && GetEnabled() &&
        (bar->GetTrackingMode() == 2 || bar->GetPosition() == xtpBarPopup)) {
        bar->OpenControlPopup(m_nIndex);
        return;
    }
    CXTPControlButton::OnHoverOpen();
}

void CXTPControlPopup::ActivateByKeyboardTip()
{
    if (m_pCommandBar && m_pParent) {
        m_pParent->OpenControlPopup(m_nIndex, TRUE);
        return;
    }
    CXTPControlButton::ActivateByKeyboardTip();
}

// ---- customize mode -------------------------------------------------------------------------------------

void CXTPControlPopup::OnCustomizeDragOverControl(CXTPControl* dragged, CPoint)
{
    CXTPCommandBar* bar = m_pParent;
    if (!bar || !m_pCommandBar || !m_pCommandBar->IsCustomizable())
        return;
    if (dragged && dragged->IsKindOf(RUNTIME_CLASS(CXTPControlPopup)) &&
        static_cast<CXTPControlPopup*>(dragged)->SharesPopupWith(this)) {
        // Opening this submenu would put the dragged menu inside itself. Closing it reaches the
        // site, whose answer may take the bar away.
        CXTPReferenceHold<CXTPCommandBar> holdBar(bar);
        bar->OpenControlPopup(-1);
        if (bar->GetSafeHwnd())
            bar->ClearSelection();
        return;
    }
    bar->OpenControlPopup(m_nIndex);
}

BOOL CXTPControlPopup::CanDropOnBar(CXTPCommandBar* bar, CPoint, int&)
{
    if (!m_pCommandBar || !bar)
        return TRUE;
    // Open submenus lead back through their parent bars; closed ones only through the controls
    // that hold them.
    int depth = 0;
    for (CXTPCommandBar* above = bar; above && depth <= kMaxPopupDepth; above = above->GetParentBar(), ++depth) {
        if (above == m_pCommandBar)
            return FALSE;
    }
    return !ContainsPopupBar(m_pCommandBar, bar, 0);
}
