#pragma once
// CXTPControlButton: the plain button (control type 1) and the base of most other kinds. A click
// with the mouse runs the press loop: the button shows pressed while the pointer stays on it and
// executes when released there; with ExecuteOnPressInterval it executes at once and again every
// interval while held.

#include "toolkit/commandbars/XTPControl.h"

class CXTPControlButton : public CXTPControl {
    DECLARE_SERIAL(CXTPControlButton)
public:
    CXTPControlButton();
    ~CXTPControlButton() override = default;

    void OnLButtonUp(CPoint point) override;
    void OnClick(BOOL keyboard = FALSE, CPoint point = CPoint(0, 0)) override;
    void CopyFrom(CXTPControl* other, BOOL recursive = FALSE) override;
    CXTPControl* Clone(BOOL recursive = FALSE) override;
    void ExchangeProperties(CXTPPropExchange* px) override;

protected:
    // The press loop over the rectangle (the control's own when empty).
    void TrackPress(CRect rect);
};
