#pragma once
// Tooltips of the toolkit. A window that wants tips owns a CXTPToolTipContext and passes it its
// mouse messages (RelayMouseMessage). The context asks the window which tool is under the cursor
// (the window's OnToolHitTest), keeps one tip window, feeds it the tool through the tooltip-control
// messages (TTM_ADDTOOLW, TTM_DELTOOLW, TTM_RELAYEVENT, TTM_ACTIVATE, ...) and hides the tip on
// clicks and keys. The tip window is the platform tooltip control or one of the toolkit's own
// (plain, Office 2007, Luna, rich text, markup, HTML), chosen by style number; all of them speak
// the same message protocol.

#include "framework/CmdTarget.h"
#include "framework/Array.h"
#include "framework/Rect.h"
#include "framework/String.h"
#include "framework/window/Controls.h"
#include "framework/window/Wnd.h"

#include <commctrl.h>
#include <ole2.h>

#include <memory>

class CDC;
class CXTPImageManagerIcon;
class CXTPRichRender;
class CXTPMarkupContext;
class CXTPMarkupUIElement;
class CXTPToolTipContext;

// Asked of a child window: 1 means "tips look through me to my parent".
constexpr UINT WM_XTP_TOOLTIP_TRANSPARENT = 10824;
// The context's order to the tip window: lParam is the image (CXTPImageManagerIcon*) or null.
constexpr UINT WM_XTP_TOOLTIP_SETIMAGE = 10825;

// Private bits of the tip style flags (the low bits are the platform's TTS_ styles).
enum : DWORD {
    xtpToolTipFrameFace = 0x1000,     // top-left edge of the border in COLOR_BTNFACE
    xtpToolTipNoShadow = 0x2000,      // no drop shadow
    xtpToolTipLookOffice2007 = 0x4000,    // resource colours and frame, four corner pixels cut
};

enum XTPToolTipStyle {
    xtpToolTipStandard = 0,
    xtpToolTipBalloon = 1,
    xtpToolTipOffice = 2,
    xtpToolTipRTF = 3,
    xtpToolTipLuna = 4,
    xtpToolTipOffice2007 = 5,
    xtpToolTipHTML = 6,
    xtpToolTipMarkup = 7,
};

// The record that lParam of an extended tool record points to (title and description mode, or
// images). The texts are calloc'ed copies, freed by the context.
struct XTP_TOOLTIP_TOOLINFO_EX {
    wchar_t* lpszDescription;
    wchar_t* lpszTitle;
    DWORD_PTR dwItemData;
    RECT rcExclude;      // placement rectangle: the tip goes below it, at its left edge
    DWORD dwReserved;
};

// The tool records the hit tests fill: the plain size, and the size that carries lParam.
inline const UINT kToolInfoSize = TTTOOLINFOW_V1_SIZE;
inline const UINT kToolInfoExSize = TTTOOLINFOW_V2_SIZE;

class CXTPToolTipContext : public CCmdTarget {
public:
    class CStandardToolTip;
    class CLunaToolTip;
    class CRichEditToolTip;
    class CMarkupToolTip;
    class CHTMLToolTip;

    CXTPToolTipContext();
    ~CXTPToolTipContext() override;
    // The last reference went: the alive mark turns now, the memory may wait.
    void OnFinalRelease() override;

    void SetStyle(int style);
    int GetStyle() const { return m_nStyle; }
    void ModifyTipStyle(DWORD remove, DWORD add);
    DWORD GetTipStyle() const { return m_dwTipStyle; }
    void ShowTitleAndDescription(BOOL show = TRUE, int titleIcon = TTI_INFO)
    {
        m_bShowTitleAndDescription = show;
        m_nTitleIcon = titleIcon;
    }
    void ShowImage(BOOL show, int idOffset = 0, int width = 1)
    {
        m_bShowImage = show;
        m_nImageBase = idOffset;
        m_nImageWidth = width;
    }
    void SetMaxTipWidth(int width) { m_nMaxTipWidth = width; }
    int GetMaxTipWidth() const { return m_nMaxTipWidth; }
    void SetMargin(const RECT& margin) { m_rcMargin = margin; }
    const CRect& GetMargin() const { return m_rcMargin; }
    // TTDT_RESHOW 1, TTDT_AUTOPOP 2, TTDT_INITIAL 3; -1 keeps the tip window's own.
    void SetDelayTime(DWORD which, int ms);
    void SetTipBkColor(COLORREF color) { m_clrTipBack = color; }
    void SetTipTextColor(COLORREF color) { m_clrTipText = color; }
    COLORREF GetTipBkColor() const;
    COLORREF GetTipTextColor() const;
    void SetStripEllipsis(BOOL strip) { m_bStripEllipsis = strip; }
    HFONT GetFont() const { return m_hFont; }
    HFONT GetBoldFont() const { return m_hBoldFont; }
    // For tests: the common-controls version the context decides by.
    void SetComCtlVersion(DWORD version) { m_dwComCtlVersion = version; }

    void CancelToolTip();
    // Runs the message filter for a message of the window (the cursor read now).
    void RelayMouseMessage(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam);
    void FilterToolTipMessage(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam, POINT cursor);

    static void SetToolInfo(TOOLINFOW* ti, HWND hWnd, UINT_PTR id, const RECT& rect, const wchar_t* text);
    static void SetToolInfoEx(TOOLINFOW* ti, HWND hWnd, UINT_PTR id, const RECT& rect, const wchar_t* text,
                              const wchar_t* title, const wchar_t* description, DWORD_PTR itemData);

    CWnd* GetToolTip() const { return m_pToolTip; }

    virtual CWnd* CreateToolTip(CWnd* owner);
    virtual INT_PTR OnToolHitTest(CWnd* wnd, CPoint point, TOOLINFOW* ti);
    virtual void DrawBackground(CDC* dc, const CRect& rect);

protected:
    void DestroyToolTip();
    void RelayToolTipMessage(const MSG& msg);
    static void FreeToolInfoTexts(TOOLINFOW& ti);

    BOOL m_bShowTitleAndDescription = FALSE;
    BOOL m_bShowImage = FALSE;
    int m_nImageWidth = 1;
    int m_nImageBase = 0;
    int m_nStyle = xtpToolTipStandard;
    DWORD m_dwComCtlVersion = 0;
    int m_nTitleIcon = TTI_INFO;
    int m_nMaxTipWidth = 0;
    DWORD m_dwTipStyle = TTS_NOPREFIX;
    CRect m_rcMargin{0, 0, 0, 0};
    int m_nDelayInitial = -1;
    int m_nDelayReshow = -1;
    int m_nDelayAutoPop = -1;
    CWnd* m_pToolTip = nullptr;   // owned
    HWND m_hToolTipOwner = nullptr;
    TOOLINFOW m_lastTool{};
    COLORREF m_clrTipBack = static_cast<COLORREF>(-1);
    COLORREF m_clrTipText = static_cast<COLORREF>(-1);
    HFONT m_hFont = nullptr;
    HFONT m_hBoldFont = nullptr;
    BOOL m_bStripEllipsis = TRUE;
    // Cleared by the destructor. A message sent to the tip can reach the owner (the tip shows a
    // tool and says so, asks for its text, or hides), and an owner may end its tips there: the
    // filter holds a copy and touches nothing of the context once it reads false.
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};

// The toolkit's own tip window.
class CXTPToolTipContextToolTip : public CWnd {
public:
    struct TOOLITEM {
        CString strText;
        BOOL bTextCallback = FALSE;
        UINT uFlags = 0;
        CRect rect;
        HINSTANCE hInst = nullptr;
        HWND hWnd = nullptr;
        UINT_PTR uId = 0;
        CRect rcExclude;
        bool IsSame(const TOOLITEM& other) const { return hWnd == other.hWnd && uId == other.uId; }
        bool IsEmpty() const { return hWnd == nullptr && uId == 0; }
    };

    explicit CXTPToolTipContextToolTip(CXTPToolTipContext* context);
    ~CXTPToolTipContextToolTip() override;

    BOOL Create(CWnd* owner, DWORD style);
    void ShowTool(const TOOLITEM* tool);
    void RelayEvent(const MSG* msg);

    const TOOLITEM* GetShownTool() const { return m_shownTool.IsEmpty() ? nullptr : &m_shownTool; }
    BOOL IsActive() const { return m_bActive; }
    int GetToolCount() const { return m_arrTools.GetSize(); }
    const CString& GetTitle() const { return m_strTitle; }
    // The text of the tool, resolved from a callback when needed.
    CString GetToolText(TOOLITEM& tool);
    // Whether tool is one of the records this tip keeps (the owner may remove one meanwhile).
    bool IsListedTool(const TOOLITEM* tool) const;
    int ToolIndex(const TOOLITEM* tool) const;    // -1: not in the list

    virtual CSize CalcToolSize(TOOLITEM* tool);
    virtual void DrawContent(CDC* dc, TOOLITEM* tool, CRect rect);
    virtual void DrawBackground(CDC* dc, TOOLITEM* tool, const CRect& rect);
    virtual void OnVisibilityChanged(BOOL shown);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // The outer size of the plain tip for a resolved text (title and image included); (0, 0) for
    // an empty text.
    CSize CalcTextSize(const CString& text);
    TOOLITEM* FindTool(bool ignoreButtons = false);
    TOOLITEM* FindToolItem(HWND hWnd, UINT_PTR id);
    static HWND WindowFromPointRule(HWND tip, POINT point);
    void Deactivate();
    void InstallHook();
    void RemoveHook();
    static LRESULT CALLBACK MouseHookProc(int code, WPARAM wParam, LPARAM lParam);
    void OnPaintTip();
    void OnTimerTip(UINT_PTR id);
    void OnDestroyTip();
    // Holds a reference to the icon shown (null: none) and drops the one held before.
    void SetTipIcon(CXTPImageManagerIcon* icon);
    CRect ContentRect() const;

    CPtrArray m_arrTools;   // TOOLITEM*, owned
    BOOL m_bActive = FALSE;
    CXTPToolTipContext* m_pContext;
    TOOLITEM m_shownTool;
    TOOLITEM m_pressedTool;
    TOOLITEM m_pendingTool;
    UINT_PTR m_nPendingTimer = 0;
    DWORD m_dwLastChange = 0;
    int m_nDelayInitial = 500;
    int m_nDelayReshow = 200;
    int m_nDelayAutoPop = 0;
    UINT_PTR m_nAutoPopTimer = 0;
    CString m_strTitle;
    CXTPImageManagerIcon* m_pIcon = nullptr;   // one reference held (SetTipIcon)
    BOOL m_bRegionSet = FALSE;
    HWND m_hOwner = nullptr;
    // False once the tip is destroyed. A measurement may pump messages (the HTML tip's first one),
    // and a message handled meanwhile may delete the tip: the tip's own calls keep a copy and
    // touch nothing of the tip once it reads false.
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);

public:
    // The context let the tip go: calls of its own under way stop.
    void MarkEnded() { *m_pAlive = false; }
};

class CXTPToolTipContext::CLunaToolTip : public CXTPToolTipContextToolTip {
public:
    using CXTPToolTipContextToolTip::CXTPToolTipContextToolTip;
    void DrawBackground(CDC* dc, TOOLITEM* tool, const CRect& rect) override;
};

class CXTPToolTipContext::CRichEditToolTip : public CXTPToolTipContextToolTip {
public:
    explicit CRichEditToolTip(CXTPToolTipContext* context);
    ~CRichEditToolTip() override;
    CSize CalcToolSize(TOOLITEM* tool) override;
    void DrawContent(CDC* dc, TOOLITEM* tool, CRect rect) override;

private:
    std::unique_ptr<CXTPRichRender> m_pRender;
};

class CXTPToolTipContext::CMarkupToolTip : public CXTPToolTipContextToolTip {
public:
    explicit CMarkupToolTip(CXTPToolTipContext* context);
    ~CMarkupToolTip() override;
    CSize CalcToolSize(TOOLITEM* tool) override;
    void DrawContent(CDC* dc, TOOLITEM* tool, CRect rect) override;

private:
    CXTPMarkupContext* m_pMarkupContext = nullptr;
    CXTPMarkupUIElement* m_pElement = nullptr;
};

// What the HTML tip needs of its browser: the body's markup, the browser's place, and the size
// the body scrolls to at the browser's current size.
class IXTPHtmlTipView {
public:
    virtual ~IXTPHtmlTipView() = default;
    // The body's inner HTML becomes html; FALSE when the document cannot take it.
    virtual BOOL SetBodyHtml(const CString& html) = 0;
    // Places the browser in the tip's client area.
    virtual void MoveView(int x, int y, int width, int height) = 0;
    // The body's scroll width and height at the browser's current size.
    virtual CSize GetScrollSize() = 0;
};

// A hosted browser control lays the tip out and shows the tool text as HTML; nothing is drawn
// over the background. The browser is made on the first measurement: the framework hosts it as a
// child control of the tip (CWnd::CreateControl), the tip hands it a client site of its own that
// keeps the browser's context menu, borders and scroll bars away, has it load a blank page in the
// tip's font and colours, and pumps the thread's messages until the page is loaded. A browser
// that cannot be made, or whose page does not load within the ready time-out, gives the size
// (0, 0), no tip, and is not tried again.
class CXTPToolTipContext::CHTMLToolTip : public CXTPToolTipContextToolTip {
public:
    // The browser's size while the blank page loads, and the width at which the height that the
    // text needs is read (the height the narrowest fitting width must not exceed).
    static constexpr int kInitialViewSize = 200;
    static constexpr int kTargetWidth = 650;
    static constexpr UINT kBrowserId = 0xE900;

    explicit CHTMLToolTip(CXTPToolTipContext* context);
    ~CHTMLToolTip() override;

    CSize CalcToolSize(TOOLITEM* tool) override;
    void DrawContent(CDC*, TOOLITEM*, CRect) override {}

    // The blank page the browser first loads: the font (face "Arial" and height 11 without one) and
    // the tip's background colour.
    static CString BuildBlankPage(HFONT font, COLORREF background);
    // The narrowest width (searched by bisection from 0 to twice maxTipWidth) at which the text is
    // no taller than at kTargetWidth; cx the width, cy that height. A word wider than the window
    // ends the search with the content's own width; no fitting width gives maxTipWidth.
    static CSize FitWidth(IXTPHtmlTipView& view, int maxTipWidth);
    // The site handed to the browser: its client site, which also answers for IDocHostUIHandler.
    // No reference is added.
    IOleClientSite* GetClientSite() const { return m_pSite; }
    BOOL HasBrowserFailed() const { return m_bBrowserFailed; }
    // How long the first measurement waits for the blank page to load, in milliseconds. A real
    // browser loads it in a few; the limit is there so that a browser that never gets ready does
    // not hold the user-interface thread for ever.
    static constexpr DWORD kDefaultReadyTimeout = 10000;
    void SetReadyTimeout(DWORD milliseconds) { m_dwReadyTimeout = milliseconds; }
    // The hosted browser's window, null before the first measurement or when it failed.
    CWnd* GetBrowserWindow() const;

protected:
    // The browser with the blank page loaded, or null when it cannot be made.
    virtual std::unique_ptr<IXTPHtmlTipView> CreateView();

private:
    std::unique_ptr<IXTPHtmlTipView> m_pView;
    IOleClientSite* m_pSite = nullptr; // one reference held
    BOOL m_bBrowserFailed = FALSE;
    // Set while the first measurement makes the browser and pumps messages: a measurement asked
    // for meanwhile (a timer of this tip, a relayed move) shows nothing.
    BOOL m_bCreatingView = FALSE;
    DWORD m_dwReadyTimeout = kDefaultReadyTimeout;
};

// The platform tooltip control; TTM_WINDOWFROMPOINT looks through children answering 10824.
class CXTPToolTipContext::CStandardToolTip : public CToolTipCtrl {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
