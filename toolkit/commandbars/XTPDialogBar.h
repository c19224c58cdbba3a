#pragma once
// CXTPDialogBar: a toolbar that hosts a child window of the program below a caption strip. The
// caption shows the bar's caption (its title when empty), a close button when the bar is
// closeable and, when the caption menu has controls, opens that menu. The bar is resized docked
// or floating through sizing edges; the hosted window always fills the space inside the margins
// and below the caption. The bar only positions the hosted window: the program owns it.

#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/commandbars/XTPToolBar.h"

// The caption control's id.
constexpr int XTP_ID_DIALOGBAR_CAPTION = 9147;

class CXTPDialogBar : public CXTPToolBar {
    DECLARE_DYNCREATE(CXTPDialogBar)
public:
    // The close button at the caption's right end: the glyph "r" of the "Marlett" font.
    class CControlButtonHide : public CXTPToolBar::CControlButtonHide {
    public:
        void Draw(CDC* dc) override;
    };

    // The caption text; with items it opens the caption menu.
    class CControlCaptionPopup : public CXTPControlPopup {
    public:
        CControlCaptionPopup();
        void Draw(CDC* dc) override;
        BOOL SetPopupOpen(BOOL open) override;
        // Set by the layout: the caption menu is enabled and holds controls.
        void SetHasItems(BOOL items) { m_bHasItems = items; }
        BOOL HasItems() const { return m_bHasItems; }

    private:
        BOOL m_bHasItems = FALSE;
    };

    // The menu of the caption control.
    class CCaptionPopupBar : public CXTPPopupBar {
    public:
        CCaptionPopupBar() = default;
        // Below the caption, its right edge at the caption's, on every side the bar docks at.
        void UpdatePopupDirection() override;
    };

    CXTPDialogBar();
    ~CXTPDialogBar() override;

    // ---- the hosted window ----
    // The window shown in the client area (null: none). Not owned.
    void SetChild(CWnd* child);
    CWnd* GetChild() const { return m_pChild; }
    // Moves the hosted window into the margins' inner rectangle, without activation.
    void PositionChild();
    // Left, top (plus the caption metric when the caption is shown), right and bottom margins.
    CRect GetClientMargins();

    // ---- settings ----
    void SetMargins(const CRect& margins) { m_rcMargins = margins; }
    void SetResizable(BOOL resizable) { m_bResizable = resizable; }
    BOOL IsResizable() const { return m_bResizable; }
    void SetMinSize(CSize size) { m_szMinSize = size; }
    CSize GetMinSize() const { return m_szMinSize; }
    void SetCaptionVisible(BOOL visible) { m_bCaptionVisible = visible; }
    BOOL IsCaptionVisible() const { return m_bCaptionVisible; }
    void EnableCaptionPopup(BOOL enable) { m_bCaptionPopup = enable; }
    BOOL IsCaptionPopupEnabled() const { return m_bCaptionPopup; }
    void SetCaption(const wchar_t* caption) { m_strCaption = caption; }
    const CString& GetCaption() const { return m_strCaption; }
    CCaptionPopupBar* GetCaptionPopupBar() const { return m_pCaptionPopupBar; }
    // The height of the bar's own caption row (not the frame's caption: see CXTPCommandBar).
    int GetTitleHeight() const { return m_nCaptionHeight; }
    void SetDockingClientSize(CSize size) { m_szDockingClient = size; }
    CSize GetDockingClientSize() const { return m_szDockingClient; }
    void SetFloatingClientSize(CSize size) { m_szFloatingClient = size; }
    CSize GetFloatingClientSize() const { return m_szFloatingClient; }
    BOOL IsActive() const { return m_bActive; }

    // The dock context's resize loop: the new window rectangle for the hit code. A rectangle
    // below the minimum size is refused (FALSE).
    BOOL ResizeToRect(CRect rect, int hitTest);

    // ---- overrides ----
    BOOL IsDialogBar() const override { return TRUE; }
    CSize ComputeLayout(int length, DWORD layoutFlags) override;
    CSize CalcDockedSize(int length, DWORD layoutFlags) override;
    // Only the caption strip belongs to the bar for the mouse manager: a click in the hosted
    // window is the program's, and ends the bar's tracking like any click outside it.
    int HitTestBar(CPoint screenPoint) const override;
    void OnIdleUpdate(WPARAM = 0, LPARAM = 0) override;
    // A dialog bar with the toolbar's copy and this bar's margins, sizes, caption and caption
    // menu; not its hosted window, which the program shows in one bar only.
    CXTPCommandBar* CloneBar(BOOL recursive = FALSE) override;

    // The sizing edge under the screen point by the rules of the bar's place, else 0.
    int HitTestDialogBarEdge(CPoint screenPoint) const;

protected:
    // The size for the client size and the layout flags; places the caption controls.
    CSize CalcLayout(int length, DWORD layoutFlags, int clientWidth, int clientHeight);
    CSize GetCaptionMetric(CDC* dc);

    LRESULT OnNcHitTest(CPoint point);
    void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

    // ---- fields, in order ----
    CRect m_rcMargins{3, 3, 3, 3};
    BOOL m_bResizable = TRUE;
    CSize m_szMinSize{50, 50};
    BOOL m_bCaptionVisible = TRUE;
    BOOL m_bCaptionPopup = TRUE;
    int m_nCaptionHeight = 0;
    CSize m_szDockingClient{200, 200};
    CSize m_szFloatingClient{200, 200};
    CWnd* m_pChild = nullptr;                        // not owned: the program's window
    CString m_strCaption;
    CCaptionPopupBar* m_pCaptionPopupBar = nullptr;  // reference held
    BOOL m_bActive = FALSE;
};
