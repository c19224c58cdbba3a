#pragma once
// Command-bar sites: a frame or a dialog that owns a CXTPCommandBars and lets it see the window's
// messages and keystrokes first.
//
// CXTPCommandBarsSiteBase<TBase> holds the command bars and does the routing; CXTPFrameWndBase<TBase>
// adds what only frames have (accelerators handed over to the shortcut manager, print preview);
// CXTPFrameWnd is the frame programs derive their main window from. The dialog template
// (XTPDialogBase.h) changes only the order in which keys are offered.
//
// Order for a frame: a key first meets the frame's own translation (its accelerators), then the
// command bars; a message first meets the command bars, then the frame's message table.

#include "toolkit/commandbars/XTPCommandBars.h"

#include "framework/window/FrameWnd.h"

#include <utility>

struct CPrintPreviewState;

// The edit window of a command-bar edit or combo box keeps every key but Tab, Return and Escape
// untranslated, so that typing is never taken for a shortcut.
BOOL XTPFocusKeepsItsKeys(const MSG* msg);

// What the frame and dialog sites share. Creation replaces any command bars of the site by new ones
// of the run-time class, with the site set and their four dock bars made; FALSE (and no command
// bars) when the class makes nothing or a dock bar cannot be made. Release drops the site's
// reference; the last one destroys the bars and their windows.
[[nodiscard]] BOOL XTPCreateSiteCommandBars(CWnd* site, const CRuntimeClass* commandBarsClass,
                                            CXTPCommandBars*& commandBars);
void XTPReleaseSiteCommandBars(CXTPCommandBars*& commandBars);
// Options, then the bars with their controls (the shortcut manager's table follows them once there
// is one), under the profile name; nothing without command bars. Loading keeps the same order.
void XTPSaveSiteCommandBars(CXTPCommandBars* commandBars, const wchar_t* profileName);
void XTPLoadSiteCommandBars(CXTPCommandBars* commandBars, const wchar_t* profileName, BOOL silent);

template <class TBase>
class CXTPCommandBarsSiteBase : public TBase {
public:
    // (the base's own constructors: a dialog's template id and parent)
    template <class... Args>
    explicit CXTPCommandBarsSiteBase(Args&&... args) : TBase(std::forward<Args>(args)...)
    {
    }
    ~CXTPCommandBarsSiteBase() override { ReleaseCommandBars(); }

    // ---- virtual slots, after those of the base ----
    // Replaces any command bars by new ones of the run-time class, with this window as their site
    // and their four dock bars made. FALSE when the class makes nothing or a dock bar cannot be
    // made; the site then has no command bars.
    virtual BOOL CreateCommandBars(const CRuntimeClass* commandBarsClass = RUNTIME_CLASS(CXTPCommandBars))
    {
        return XTPCreateSiteCommandBars(this, commandBarsClass, m_pCommandBars);
    }
    // Options, then the bars with their controls, under the profile name; nothing without command
    // bars.
    virtual void SaveCommandBars(const wchar_t* profileName) { XTPSaveSiteCommandBars(m_pCommandBars, profileName); }
    // In the same order as saving; silent keeps a damaged state from being reported.
    virtual void LoadCommandBars(const wchar_t* profileName, BOOL silent = FALSE)
    {
        XTPLoadSiteCommandBars(m_pCommandBars, profileName, silent);
    }

    CXTPCommandBars* GetCommandBars() const { return m_pCommandBars; }

    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (XTPFocusKeepsItsKeys(msg))
            return FALSE;
        if (TBase::PreTranslateMessage(msg))
            return TRUE;
        return m_pCommandBars ? m_pCommandBars->PreTranslateFrameMessage(msg) : FALSE;
    }

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        if (m_pCommandBars && m_pCommandBars->OnFrameMessage(message, wParam, lParam, result))
            return TRUE;
        return TBase::OnWndMsg(message, wParam, lParam, result);
    }

protected:
    void ReleaseCommandBars() { XTPReleaseSiteCommandBars(m_pCommandBars); }

    CXTPCommandBars* m_pCommandBars = nullptr; // reference held
};

template <class TBase>
class CXTPFrameWndBase : public CXTPCommandBarsSiteBase<TBase> {
public:
    // The framework's loading; afterwards, when the shortcut manager holds an accelerator table of
    // its own, the frame's is dropped so that every shortcut goes through the shortcut manager.
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override
    {
        if (!TBase::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext))
            return FALSE;
        if (this->m_pCommandBars && this->m_pCommandBars->ShortcutManagerOwnsAccelerators())
            this->m_hAccelTable = nullptr;
        return TRUE;
    }

    // The framework has no print preview; a frame that switches to one calls this first, so that
    // the bars hide before the preview shows and come back after it closes.
    virtual void OnSetPreviewMode(BOOL preview, CPrintPreviewState* state)
    {
        (void)state;
        if (this->m_pCommandBars)
            this->m_pCommandBars->OnSetPreviewMode(preview);
    }
};

class CXTPFrameWnd : public CXTPFrameWndBase<CFrameWnd> {
    DECLARE_DYNCREATE(CXTPFrameWnd)
public:
    CXTPFrameWnd() = default;
};
