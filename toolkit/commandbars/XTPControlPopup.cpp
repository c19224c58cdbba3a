#include "toolkit/commandbars/XTPControlPopup.h"

#include "toolkit/commandbars/XTPCommandBar.h"

IMPLEMENT_SERIAL(CXTPControlPopup, CXTPControlButton, XTP_CONTROL_SCHEMA)

CXTPControlPopup::CXTPControlPopup()
{
    m_controlType = xtpControlPopup;
}

CXTPControlPopup::~CXTPControlPopup()
{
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

void CXTPControlPopup::SetCommandBar(CXTPCommandBar* bar)
{
    if (bar)
        bar->InternalAddRef();
    if (m_pCommandBar)
        m_pCommandBar->InternalRelease();
    m_pCommandBar = bar;
}

BOOL CXTPControlPopup::SetCommandBar(CMenu*) { return FALSE; }
BOOL CXTPControlPopup::IsEqual(CXTPControl* other) const { return CXTPControlButton::IsEqual(other); }
void CXTPControlPopup::ExchangeProperties(CXTPPropExchange* px) { CXTPControlButton::ExchangeProperties(px); }
void CXTPControlPopup::ActivateByKeyboardTip() { CXTPControlButton::ActivateByKeyboardTip(); }
void CXTPControlPopup::CopyFrom(CXTPControl* other, BOOL recursive) { CXTPControlButton::CopyFrom(other, recursive); }
void CXTPControlPopup::OnClick(BOOL keyboard, CPoint point) { CXTPControlButton::OnClick(keyboard, point); }
BOOL CXTPControlPopup::SetPopupOpen(BOOL) { return FALSE; }
void CXTPControlPopup::OnLButtonUp(CPoint point) { CXTPControlButton::OnLButtonUp(point); }
BOOL CXTPControlPopup::OnLButtonDblClk(CPoint point) { return CXTPControlButton::OnLButtonDblClk(point); }
void CXTPControlPopup::OnMouseMove(CPoint) {}
void CXTPControlPopup::OnHoverOpen() { CXTPControlButton::OnHoverOpen(); }
BOOL CXTPControlPopup::SetSelectionState(int state) { return CXTPControlButton::SetSelectionState(state); }
void CXTPControlPopup::OnCustomizeDragOverControl(CXTPControl* dragged, CPoint point)
{
    CXTPControlButton::OnCustomizeDragOverControl(dragged, point);
}
BOOL CXTPControlPopup::CanDropOnBar(CXTPCommandBar*, CPoint, int&) { return TRUE; }
void CXTPControlPopup::RestoreCommandBarReferences(void*) {}
CXTPControl* CXTPControlPopup::Clone(BOOL recursive) { return CXTPControlButton::Clone(recursive); }
void CXTPControlPopup::AdjustExcludeRect(CRect&, BOOL) {}
void CXTPControlPopup::UpdateShadow() {}
BOOL CXTPControlPopup::SharesPopupWith(CXTPControl*) const { return FALSE; }
void CXTPControlPopup::OnExpandTimer() {}
CRect CXTPControlPopup::GetSplitCommandRect() const { return m_rcControl; }
BOOL CXTPControlPopup::IsOnCommandPart(CPoint) const { return FALSE; }
