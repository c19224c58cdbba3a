#include "toolkit/commandbars/XTPControlButton.h"

IMPLEMENT_SERIAL(CXTPControlButton, CXTPControl, XTP_CONTROL_SCHEMA)

CXTPControlButton::CXTPControlButton()
{
    m_controlType = xtpControlButton;
}

void CXTPControlButton::CopyFrom(CXTPControl* other, BOOL recursive)
{
    CXTPControl::CopyFrom(other, recursive);
}

CXTPControl* CXTPControlButton::Clone(BOOL recursive)
{
    // A kind derived from the button keeps its class when it is creatable by name; one that is
    // not still clones into a plain button rather than into nothing.
    if (CXTPControl* clone = CXTPControl::Clone(recursive))
        return clone;
    auto* clone = new CXTPControlButton;
    clone->CopyFrom(this, recursive);
    return clone;
}

void CXTPControlButton::ExchangeProperties(CXTPPropExchange* px)
{
    CXTPControl::ExchangeProperties(px);
}

// ---- the press loop (owned by the bar's implementation; filled in with it) ---------------------------

void CXTPControlButton::OnLButtonUp(CPoint /*point*/) {}

void CXTPControlButton::OnClick(BOOL /*keyboard*/, CPoint /*point*/) {}

void CXTPControlButton::TrackPress(CRect /*rect*/) {}
