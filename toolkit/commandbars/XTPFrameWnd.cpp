#include "toolkit/commandbars/XTPFrameWnd.h"

#include "toolkit/commandbars/XTPControlEdit.h"

IMPLEMENT_DYNCREATE(CXTPFrameWnd, CFrameWnd)

BOOL XTPFocusKeepsItsKeys(const MSG* msg)
{
    if (!msg || msg->message < WM_KEYDOWN || msg->message > WM_UNICHAR)
        return FALSE;
    // Tab, Return and Escape end or leave the editing: the bar's own handling needs them.
    if (msg->wParam == VK_TAB || msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)
        return FALSE;
    CWnd* focus = CWnd::FromHandlePermanent(::GetFocus());
    return focus && focus->IsKindOf(RUNTIME_CLASS(CXTPCommandBarEditCtrl));
}

BOOL XTPCreateSiteCommandBars(CWnd* site, const CRuntimeClass* commandBarsClass, CXTPCommandBars*& commandBars)
{
    XTPReleaseSiteCommandBars(commandBars);
    CObject* made = commandBarsClass ? commandBarsClass->CreateObject() : nullptr;
    if (!made)
        return FALSE;
    if (!made->IsKindOf(RUNTIME_CLASS(CXTPCommandBars))) {
        AfxDeleteObject(made);
        return FALSE;
    }
    commandBars = static_cast<CXTPCommandBars*>(made);
    commandBars->SetSite(site);
    if (!commandBars->CreateDockBars()) {
        XTPReleaseSiteCommandBars(commandBars);
        return FALSE;
    }
    return TRUE;
}

void XTPReleaseSiteCommandBars(CXTPCommandBars*& commandBars)
{
    // (cleared first: releasing destroys windows, whose messages reach the site again)
    if (CXTPCommandBars* released = commandBars) {
        commandBars = nullptr;
        released->InternalRelease();
    }
}

void XTPSaveSiteCommandBars(CXTPCommandBars* commandBars, const wchar_t* profileName)
{
    if (!commandBars)
        return;
    commandBars->SaveOptions(profileName);
    // Only what the user changed: an unchanged built-in bar comes back from the program's own
    // resources, so a newer program's bars are not hidden behind an old copy of them.
    commandBars->SaveBarStateProfile(profileName, TRUE);
}

void XTPLoadSiteCommandBars(CXTPCommandBars* commandBars, const wchar_t* profileName, BOOL silent)
{
    if (!commandBars)
        return;
    commandBars->LoadOptions(profileName);
    commandBars->LoadBarStateProfile(profileName, silent);
}
