/*
 * Runs a dialog for editing a setup program's arguments. On opening it detects the installer at
 * m_path and shows that maker's help as markup. Blank arguments are filled with the maker's
 * install command. Clicking a hyperlink in the help either opens a web address through m_open or
 * appends the link's Tag as a switch to the arguments box.
 */
#include "app/wizard/ArgsDialog.h"

#include "app/wizard/WizardRules.h"

#include "engine/detection/ParseManifest.h"

#include "toolkit/markup/XTPMarkupInline.h"
#include "toolkit/markup/XTPMarkupValues.h"

#include "resources/app/AppResource.h"

#include <shellapi.h>

CArgsDialog::CArgsDialog(CWnd* parent) : AppResizeDialog(IDD_ARGS_DIALOG, parent)
{
    // The default opener hands the address to the shell; SetOpener replaces it.
    m_open = [](const CString& address) {
        ::ShellExecuteW(nullptr, L"open", address, nullptr, nullptr, SW_SHOWNORMAL);
    };
}

void CArgsDialog::DoDataExchange(CDataExchange* pDX)
{
    AppResizeDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MARKUP_LABEL, m_help);
    DDX_Text(pDX, IDC_ARGUMENTS, m_arguments);
}

BOOL CArgsDialog::OnInitDialog()
{
    AppResizeDialog::OnInitDialog();
    SetControlAnchors(IDC_ARGUMENTS, CXTPResizeFactorRect(0, 0, 1, 0));
    SetControlAnchors(IDC_MARKUP_LABEL, CXTPResizeFactorRect(0, 0, 1, 1));
    SetControlAnchors(IDOK, CXTPResizeFactorRect(1, 1, 1, 1));
    SetControlAnchors(IDCANCEL, CXTPResizeFactorRect(1, 1, 1, 1));
    m_help.AddHandler(CXTPMarkupHyperlink::m_pClickEvent,
                      CreateMarkupClassDelegate<CArgsDialog>(this, &CArgsDialog::OnHyperlinkClick));

    CParseManifest maker;
    // Any nonzero result from Detect counts as recognised.
    const bool recognised = maker.Detect(m_path) != 0;
    // an unrecognised program has neither name, link nor help here: the fallback name is the
    // wizard header's, and an error of the recognition is no help either
    m_help.SetMarkupText(MakeArgsHelpMarkup(recognised ? maker.m_strInstallerName : CString(),
                                            recognised ? maker.m_strWebLink : CString(),
                                            recognised ? maker.m_strHelp : CString()));
    // Only blank or whitespace-only arguments are replaced. UpdateData(FALSE) is needed because
    // the base OnInitDialog has already run the data exchange with the old value.
    CString trimmed = m_arguments;
    trimmed.Trim();
    if (trimmed.IsEmpty()) {
        m_arguments = maker.m_strInstallCmd;
        UpdateData(FALSE);
    }
    return TRUE;
}

void CArgsDialog::OnHyperlinkClick(CXTPMarkupObject* sender, CXTPMarkupRoutedEventArgs* args)
{
    const std::optional<CString> claimed = ClaimedHyperlinkTag(sender, args);
    // A click that yields no claimed tag is ignored.
    if (!claimed)
        return;
    const CString& tag = *claimed;
    if (IsWebAddressTag(tag)) {
        if (m_open)
            m_open(tag);
        return;
    }
    // The box is read first so that typed text is kept, and written back only when AppendSwitch
    // reports a change.
    UpdateData(TRUE);
    if (AppendSwitch(m_arguments, tag))
        UpdateData(FALSE);
}
