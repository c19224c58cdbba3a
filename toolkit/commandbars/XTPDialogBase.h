#pragma once
// CXTPDialogBase<TBase>: a dialog as a command-bar site. A dialog has command bars only when its
// code creates them. Unlike a frame, the command bars see a key before the dialog's own keys do.

#include "toolkit/commandbars/XTPFrameWnd.h"

template <class TBase>
class CXTPDialogBase : public CXTPCommandBarsSiteBase<TBase> {
public:
    using CXTPCommandBarsSiteBase<TBase>::CXTPCommandBarsSiteBase;

    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (XTPFocusKeepsItsKeys(msg))
            return FALSE;
        if (this->m_pCommandBars && this->m_pCommandBars->PreTranslateFrameMessage(msg))
            return TRUE;
        return TBase::PreTranslateMessage(msg);
    }
};
