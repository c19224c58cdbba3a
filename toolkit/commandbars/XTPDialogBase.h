#pragma once
// CXTPDialogBase<TBase>: a dialog as a command-bar site. A dialog has command bars only when its
// code creates them. Unlike a frame, the command bars see a key before the dialog's own keys do.

#include "toolkit/commandbars/XTPFrameWnd.h"

template <class TBase>
class CXTPDialogBase : public TBase {
public:
    CXTPDialogBase() = default;
    explicit CXTPDialogBase(UINT nIDTemplate, CWnd* pParentWnd = nullptr) : TBase(nIDTemplate, pParentWnd) {}
    ~CXTPDialogBase() override { ReleaseCommandBars(); }

    // ---- virtual slots, after those of the base ----
    // As for a frame; a dialog checks the creation too.
    virtual BOOL CreateCommandBars(const CRuntimeClass* commandBarsClass = RUNTIME_CLASS(CXTPCommandBars))
    {
        return XTPCreateSiteCommandBars(this, commandBarsClass, m_pCommandBars);
    }
    virtual void SaveCommandBars(const wchar_t* profileName) { XTPSaveSiteCommandBars(m_pCommandBars, profileName); }
    virtual void LoadCommandBars(const wchar_t* profileName, BOOL silent = FALSE)
    {
        XTPLoadSiteCommandBars(m_pCommandBars, profileName, silent);
    }

    CXTPCommandBars* GetCommandBars() const { return m_pCommandBars; }

    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (XTPFocusKeepsItsKeys(msg))
            return FALSE;
        if (m_pCommandBars && m_pCommandBars->PreTranslateFrameMessage(msg))
            return TRUE;
        return TBase::PreTranslateMessage(msg);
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
