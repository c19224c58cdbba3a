#pragma once
// CXTPControlCustom: an ordinary child window of the application (found by its control id) shown
// on a bar as a control. The bar lays it out with ControlSize and Borders, re-parents the window
// into itself and shows or hides it with the control; while the window is missing or hidden the
// control is a plain button.

#include "toolkit/commandbars/XTPControlButton.h"
#include "toolkit/foundation/XTPHookManager.h"

class CXTPControlCustom : public CXTPControlButton, public CXTPHookManagerHookAble {
    DECLARE_SERIAL(CXTPControlCustom)
public:
    // What happens on a vertically docked bar (VerticalOptions).
    enum : int {
        xtpVerticalHide = 0,     // the control hides
        xtpVerticalShow = 1,     // nothing changes
        xtpVerticalButton = 2,   // the window hides, the control shows as a button
    };

    CXTPControlCustom();
    ~CXTPControlCustom() override;

    void OnEnabledChanged() override;
    void SetRect(int left, int top, int right, int bottom) override;
    void SetHideFlags(DWORD flags) override;
    CSize Measure(CDC* dc) override;
    // Standing in as a button (no window on show), it shows its caption as a button would.
    BOOL IsCaptionVisible() const override;
    void Draw(CDC* dc) override;
    void OnBeforeLayout(DWORD layoutFlags) override;
    void ExchangeProperties(CXTPPropExchange* px) override;
    void CopyFrom(CXTPControl* other, BOOL recursive = FALSE) override;
    void OnClick(BOOL keyboard = FALSE, CPoint point = CPoint(0, 0)) override;
    BOOL CanDropOnBar(CXTPCommandBar* bar, CPoint point, int& effect) override;
    void OnRemoved() override;
    void OnActionChanged(int property) override;
    CXTPControl* Clone(BOOL recursive = FALSE) override;

    // Mouse moves over the hosted window keep the bar's hot tracking going.
    int OnHookMessage(HWND hWnd, UINT message, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override;

    // Hosts the window (null: none). With hook, its mouse moves reach the bar through the hook
    // manager.
    void SetControl(HWND window, BOOL hook = TRUE);
    HWND GetControl() const { return m_hwndControl; }
    // The child with the id of the site window, else of the first toolbar that has one.
    static HWND FindWindowById(CXTPCommandBars* commandBars, int id);
    void UpdateWindowVisibility();

    void SetBorders(const CRect& borders) { m_rcBorders = borders; }
    CRect GetBorders() const { return m_rcBorders; }
    void SetSize(CSize size) { m_szControl = size; }
    CSize GetSize() const { return m_szControl; }
    void SetVerticalPositionOption(int option) { m_nVerticalOptions = option; }
    int GetVerticalPositionOption() const { return m_nVerticalOptions; }
    void SetControlId(int id) { m_nControlId = id; }
    int GetControlId() const { return m_nControlId; }

private:
    BOOL IsWindowShown() const { return m_hwndControl && ::IsWindow(m_hwndControl) && ::IsWindowVisible(m_hwndControl); }

    HWND m_hwndControl = nullptr;   // not owned: the application's window
    CRect m_rcBorders;
    BOOL m_bShowInLayout = TRUE;
    CSize m_szControl{0, 0};        // no window size until one is given
    int m_nVerticalOptions = xtpVerticalHide;
    int m_nControlId = 0;
};
