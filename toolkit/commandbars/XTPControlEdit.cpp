// The edit control of bars, its text-box window and the shell auto-complete link.

#include "toolkit/commandbars/XTPControlEdit.h"
#include "toolkit/commandbars/XTPControlEditRouting.h"

#include "framework/CmdUI.h"
#include "framework/ScopeGuard.h"
#include "framework/window/Dc.h"
#include "framework/window/Wnd.h"
#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControlAction.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPMouseManager.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "toolkit/foundation/XTPResourceManager.h"
#include "toolkit/themes/XTPPaintManager.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <cwctype>
#include <string>
#include <utility>

IMPLEMENT_DYNAMIC(CXTPCommandBarEditCtrl, CEdit)
IMPLEMENT_SERIAL(CXTPControlEdit, CXTPControl, XTP_CONTROL_SCHEMA)

namespace {

constexpr UINT kIdEditCut = 0xE123;
constexpr UINT kIdEditCopy = 0xE122;
constexpr UINT kIdEditPaste = 0xE125;
constexpr UINT kFirstSpinInterval = 530;
constexpr UINT kSpinInterval = 100;

// The process's rich-edit library, freed when the process ends.
struct RichEditLibraryHolder {
    RichEditLibrary library;
    RichEditLibraryHolder()
    {
        if ((library.module = ::LoadLibraryW(L"RICHED20.DLL")) != nullptr) {
            library.className = L"RichEdit20W";
            library.version2 = TRUE;
        } else if ((library.module = ::LoadLibraryW(L"RICHED32.DLL")) != nullptr) {
            library.className = L"RICHEDIT";
        }
    }
    ~RichEditLibraryHolder()
    {
        if (library.module)
            ::FreeLibrary(library.module);
    }
    RichEditLibraryHolder(const RichEditLibraryHolder&) = delete;
    RichEditLibraryHolder& operator=(const RichEditLibraryHolder&) = delete;
};

// The auto-complete link of the thread that watches the shell's suggestion window.
thread_local CXTPControlComboBoxAutoCompleteWnd* t_currentAutoComplete = nullptr;
thread_local HHOOK t_autoCompleteHook = nullptr;

}  // namespace

const RichEditLibrary& GetRichEditLibrary()
{
    static RichEditLibraryHolder holder;
    return holder.library;
}

int XTPNextSpinValue(const CString& text, int step, int direction)
{
    // Read saturating: a text beyond the int range counts as the nearest limit.
    const wchar_t* digits = text;
    wchar_t* end = nullptr;
    long long value = std::wcstoll(digits, &end, 10);
    if (end == digits)
        value = 0;
    value = std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value));
    if (step <= 0)
        step = 1;
    const int sign = direction > 0 ? 1 : -1;
    value += static_cast<long long>(step) * sign;
    // On to the next multiple of the step in the direction, without leaving the int range.
    long long remainder = value % step;
    if (remainder != 0) {
        if (sign > 0)
            value += remainder > 0 ? step - remainder : -remainder;
        else
            value -= remainder > 0 ? remainder : step + remainder;
    }
    if (value > INT_MAX)
        value = INT_MAX - (INT_MAX % step);
    if (value < INT_MIN)
        value = INT_MIN - (INT_MIN % step);
    return static_cast<int>(value);
}

// ---- auto-complete link --------------------------------------------------------------------------

CXTPControlComboBoxAutoCompleteWnd::~CXTPControlComboBoxAutoCompleteWnd()
{
    EnableHook(FALSE);
}

void XTPEndAutoComplete(CXTPControlComboBoxAutoCompleteWnd*& link)
{
    if (CXTPControlComboBoxAutoCompleteWnd* ending = std::exchange(link, nullptr)) {
        ending->EnableHook(FALSE);
        AfxDeleteObject(ending);
    }
}

HRESULT CXTPControlComboBoxAutoCompleteWnd::Attach(HWND edit, DWORD flags)
{
    m_hwndEdit = edit;
    m_dwFlags = flags;
    HMODULE shell = ::LoadLibraryW(L"shlwapi.dll");
    if (!shell)
        return E_FAIL;
    using AutoCompleteFn = HRESULT(WINAPI*)(HWND, DWORD);
    auto autoComplete = reinterpret_cast<AutoCompleteFn>(reinterpret_cast<void*>(::GetProcAddress(shell, "SHAutoComplete")));
    const HRESULT result = autoComplete ? autoComplete(edit, flags) : E_FAIL;
    ::FreeLibrary(shell);
    return result;
}

void CXTPControlComboBoxAutoCompleteWnd::EnableHook(BOOL enable)
{
    if (enable) {
        if (!t_autoCompleteHook) {
            t_autoCompleteHook = ::SetWindowsHookExW(WH_CALLWNDPROC, CallWndProcHook, nullptr, ::GetCurrentThreadId());
            XTPKeyboardManager()->AddHookTarget(this);
            t_currentAutoComplete = this;
        }
    } else if (t_currentAutoComplete == this) {
        if (t_autoCompleteHook)
            ::UnhookWindowsHookEx(t_autoCompleteHook);
        t_autoCompleteHook = nullptr;
        XTPKeyboardManager()->RemoveHookTarget(this);
        t_currentAutoComplete = nullptr;
    }
    if (!enable)
        SetSuggestionWindow(nullptr);
}

LRESULT CALLBACK CXTPControlComboBoxAutoCompleteWnd::CallWndProcHook(int code, WPARAM wParam, LPARAM lParam)
{
    CHandlingScope handling;    // what ends meanwhile is freed once the callback is over
    CXTPControlComboBoxAutoCompleteWnd* link = t_currentAutoComplete;
    if (code == HC_ACTION && link) {
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (message->message == WM_WINDOWPOSCHANGING) {
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(message->lParam);
            if ((pos->flags & SWP_SHOWWINDOW) && !link->m_hwndSuggestions) {
                wchar_t className[64] = {};
                ::GetClassNameW(message->hwnd, className, static_cast<int>(sizeof(className) / sizeof(className[0])));
                if (std::wcscmp(className, L"Auto-Suggest Dropdown") == 0) {
                    link->SetSuggestionWindow(message->hwnd);
                    ::PostMessageW(link->m_hwndEdit, XTP_WM_SHELLAUTOCOMPLETESTART, 0, 0);
                }
            } else if ((pos->flags & SWP_HIDEWINDOW) && message->hwnd == link->m_hwndSuggestions) {
                link->SetSuggestionWindow(nullptr);
            }
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

BOOL CXTPControlComboBoxAutoCompleteWnd::HandleKey(UINT key, LPARAM keyData)
{
    if (!m_hwndSuggestions || !::IsWindowVisible(m_hwndSuggestions) || (::GetKeyState(VK_MENU) & 0x8000))
        return FALSE;
    if (key != VK_PRIOR && key != VK_NEXT && key != VK_UP && key != VK_DOWN)
        return FALSE;
    HWND list = ::GetWindow(::GetWindow(m_hwndSuggestions, GW_CHILD), GW_HWNDNEXT);
    if (!list)
        return FALSE;
    MSG message = {list, WM_KEYDOWN, key, keyData, 0, {0, 0}};
    ::IsDialogMessageW(list, &message);
    return TRUE;
}

void CXTPControlComboBoxAutoCompleteWnd::HideSuggestions()
{
    if (m_hwndSuggestions && ::IsWindow(m_hwndSuggestions))
        ::ShowWindow(m_hwndSuggestions, SW_HIDE);
}

void CXTPControlComboBoxAutoCompleteWnd::SetSuggestionWindow(HWND window)
{
    if (m_hwndSuggestions == window)
        return;
    CXTPMouseManager* mouse = XTPMouseManager();
    if (m_hwndSuggestions)
        mouse->RemoveTrustedWindow(m_hwndSuggestions);
    m_hwndSuggestions = window;
    if (window)
        mouse->AddTrustedWindow(window);
}

int CXTPControlComboBoxAutoCompleteWnd::OnHookMessage(HWND, UINT message, WPARAM&, LPARAM&, LRESULT& result)
{
    if (message == WM_MOUSEWHEEL && m_hwndSuggestions && ::IsWindowVisible(m_hwndSuggestions)) {
        result = 2;
        return 2;
    }
    // Keys are the bar's to handle (the focused box's key hook asks HandleKey itself).
    return 0;
}

// ---- the text-box window -------------------------------------------------------------------------

BOOL CXTPCommandBarEditCtrl::CreateEdit(DWORD style, CWnd* parent)
{
    const RichEditLibrary& library = GetRichEditLibrary();
    const RECT empty = {0, 0, 0, 0};
    if (!CreateEx(0, library.className, L"", style, empty, parent, 0))
        return FALSE;
    if (library.module) {
        SendMessage(EM_SETEVENTMASK, 0, ENM_CHANGE);
        SendMessage(EM_SETTEXTMODE, TM_PLAINTEXT | TM_SINGLELEVELUNDO, 0);
    }
    return TRUE;
}

void CXTPCommandBarEditCtrl::EndAfterMessages()
{
    m_bEnding = TRUE;
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);   // PostNcDestroy deletes this object
    else
        AfxDeleteObject(this);
}

LRESULT CXTPCommandBarEditCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY && m_bWithholdDestroy)
        return 0;
    return CEdit::DefWindowProc(message, wParam, lParam);
}

void CXTPCommandBarEditCtrl::PostNcDestroy()
{
    // (a window destroyed while one of its messages runs leaves the end to WindowProc)
    if (m_bEndsItself && m_nHandling == 0)
        AfxDeleteObject(this);
}

BOOL CXTPCommandBarEditCtrl::EndWindow()
{
    if (m_nHandling == 0) {
        if (m_hWnd)
            DestroyWindow();
        return FALSE;
    }
    m_bEndsItself = TRUE;
    if (m_hWnd) {
        // Off the bar, so that the bar's end does not take the window with it.
        ::ShowWindow(m_hWnd, SW_HIDE);
        ::SetParent(m_hWnd, HWND_MESSAGE);
    }
    return TRUE;
}

BOOL CXTPCommandBarEditCtrl::IsEditCommandEnabled(UINT id) const
{
    if (!m_hWnd)
        return FALSE;
    DWORD start = 0;
    DWORD end = 0;
    ::SendMessageW(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const BOOL hasSelection = start != end;
    const BOOL writable = !(::GetWindowLongW(m_hWnd, GWL_STYLE) & ES_READONLY) && ::IsWindowEnabled(m_hWnd);
    switch (id) {
    case kIdEditCopy:
        return hasSelection;
    case kIdEditCut:
        return hasSelection && writable;
    case kIdEditPaste:
        return writable && ::IsClipboardFormatAvailable(CF_TEXT);
    default:
        return TRUE;
    }
}

BOOL CXTPCommandBarEditCtrl::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nID == kIdEditCopy || nID == kIdEditCut || nID == kIdEditPaste) {
        if (nCode == CN_UPDATE_COMMAND_UI) {
            if (pExtra)
                static_cast<CCmdUI*>(pExtra)->Enable(IsEditCommandEnabled(nID));
            return TRUE;
        }
        if (nCode == CN_COMMAND) {
            if (!pHandlerInfo)
                SendMessage(nID == kIdEditCopy ? WM_COPY : nID == kIdEditCut ? WM_CUT : WM_PASTE);
            return TRUE;
        }
    }
    return CEdit::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CXTPCommandBarEditCtrl::ForwardEditKey(UINT key, LPARAM keyData)
{
    const BOOL ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const BOOL clipboardKey = ctrl && (key == 'C' || key == 'V' || key == 'X' || key == 'Z');
    if (!clipboardKey && key != VK_BACK && !(key >= VK_PRIOR && key <= VK_DELETE))
        return FALSE;
    MSG message = {m_hWnd, WM_KEYDOWN, key, keyData, 0, {0, 0}};
    ::IsDialogMessageW(m_hWnd, &message);
    return TRUE;
}

void CXTPCommandBarEditCtrl::EmptyTextSilently()
{
    ScopedValue setting(m_bSettingText, TRUE);
    ::SetWindowTextW(m_hWnd, L"");
}

void CXTPCommandBarEditCtrl::SetTextSilently(const CString& text)
{
    // Only the emptying is kept from the control: the new text is the window's change like any
    // other, told to the site while the box has the focus. The site's answer may remove the box
    // and this window object with it, so nothing of it is touched after the second step.
    const HWND window = m_hWnd;
    EmptyTextSilently();
    ::SetWindowTextW(window, text);
}

CString CXTPCommandBarEditCtrl::GetEditWindowText() const
{
    if (!m_hWnd)
        return CString();
    if (GetRichEditLibrary().version2) {
        GETTEXTLENGTHEX lengthQuery = {GTL_DEFAULT | GTL_NUMCHARS, 1200};
        const LRESULT length = ::SendMessageW(m_hWnd, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&lengthQuery), 0);
        if (length <= 0)
            return CString();
        std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
        GETTEXTEX query = {};
        query.cb = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        query.flags = GT_DEFAULT;
        query.codepage = 1200;
        ::SendMessageW(m_hWnd, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&query), reinterpret_cast<LPARAM>(buffer.data()));
        return CString(buffer.c_str());
    }
    const int length = ::GetWindowTextLengthW(m_hWnd);
    std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
    ::GetWindowTextW(m_hWnd, buffer.data(), length + 1);
    return CString(buffer.c_str());
}

BOOL CXTPCommandBarEditCtrl::ShowContextMenu(CXTPControl* control, CPoint point)
{
    CString prompt;
    if (!GetResourceManager()->LoadStringTo(prompt, kIdEditCut))
        return FALSE;
    CXTPCommandBar* bar = control ? control->GetParent() : nullptr;
    // The menu's loop dispatches whatever comes, and a handler may destroy the frame with its bars,
    // this box among them. The hold keeps the control, which clears its parent when its bar goes;
    // the handles copied here tell afterwards whether this window and the bar's are still there.
    CXTPReferenceHold<CXTPControl> hold(control);
    const HWND editWindow = m_hWnd;
    const HWND barWindow = bar ? bar->GetSafeHwnd() : nullptr;
    const auto editAlive = [this, editWindow] {
        return ::IsWindow(editWindow) && CWnd::FromHandlePermanent(editWindow) == this && !IsEnding();
    };
    CXTPMouseManager* mouse = XTPMouseManager();
    mouse->LockTrackingMode(FALSE);

    // A click that focused the box has a select-all queued: it takes effect before the menu.
    MSG pending;
    if (::PeekMessageW(&pending, m_hWnd, EM_SETSEL, EM_SETSEL, PM_NOREMOVE))
        SetSel(0, -1);

    CXTPPopupBar* popup = CXTPCommandBars::CreatePopupBar(control ? control->GetCommandBars() : nullptr);
    if (popup) {
        const UINT ids[] = {kIdEditCut, kIdEditCopy, kIdEditPaste};
        for (UINT id : ids) {
            if (CXTPControl* item = popup->GetControls()->Add(xtpControlButton, static_cast<int>(id)))
                item->SetEnabled(IsEditCommandEnabled(id));
        }
        UINT flags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_RECURSE;
        if (bar && bar->GetSafeHwnd() && (::GetWindowLongW(bar->GetSafeHwnd(), GWL_EXSTYLE) & (WS_EX_LAYOUTRTL | WS_EX_RIGHT)))
            flags |= TPM_RIGHTALIGN;
        const int chosen = CXTPCommandBars::RunPopupBar(popup, flags, point.x, point.y, this);
        popup->InternalRelease();
        const UINT clipboardMessage = chosen == static_cast<int>(kIdEditCut)     ? WM_CUT
                                      : chosen == static_cast<int>(kIdEditCopy)  ? WM_COPY
                                      : chosen == static_cast<int>(kIdEditPaste) ? WM_PASTE
                                                                                 : 0;
        if (clipboardMessage && editAlive())
            ::SendMessageW(editWindow, clipboardMessage, 0, 0);
    }
    mouse->LockTrackingMode(TRUE);
    if (bar && control->GetParent() == bar && ::IsWindow(barWindow)) {
        bar->Redraw();
        ::UpdateWindow(barWindow);
    }
    return TRUE;
}

void CXTPControlEditCtrl::ApplyCharFormat(const CHARFORMAT2W& format, COLORREF background)
{
    if (!m_hWnd || !GetRichEditLibrary().module)
        return;
    SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
    SendMessage(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
    SendMessage(EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(background));
}

BOOL CXTPControlEditCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return NotifyChangeTo(m_pControl, message, wParam, lParam, pResult);
}

LRESULT CXTPControlEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return HandleCounted(message, [&] { return RouteToControl(m_pControl, message, wParam, lParam); });
}

// ---- the control ---------------------------------------------------------------------------------

CXTPControlEdit::CXTPControlEdit()
{
    m_controlType = xtpControlEdit;
    m_nWidth = 100;
}

CXTPControlEdit::~CXTPControlEdit()
{
    EndEditWindow(FALSE);
    XTPEndAutoComplete(m_pAutoComplete);
}

void CXTPControlEdit::EndEditWindow(BOOL keepObject)
{
    if (!m_pEdit)
        return;
    OnWindowDestroyed();   // the text stays in the cache
    if (m_pEdit->EndWindow()) {
        m_pEdit->m_pControl = nullptr;
        m_pEdit = nullptr;
        if (keepObject) {
            m_pEdit = CreateEditControl();
            m_pEdit->m_pControl = this;
        }
    } else if (!keepObject) {
        m_pEdit->m_pControl = nullptr;
        AfxDeleteObject(m_pEdit);
        m_pEdit = nullptr;
    }
}

BOOL CXTPControlEdit::HasEditWindow() const
{
    return m_pEdit && m_pEdit->GetSafeHwnd();
}

BOOL CXTPControlEdit::IsWindowShowable() const
{
    CXTPCommandBar* bar = GetParent();
    return GetControls() && bar && bar->GetSafeHwnd() && IsVisible();
}

BOOL CXTPControlEdit::IsHintShowing() const
{
    return m_bHintShowing && HasEditWindow();
}

CString CXTPControlEdit::GetEditHint() const
{
    if (!m_strEditHint.IsEmpty())
        return m_strEditHint;
    return m_pAction ? m_pAction->GetEditHint() : CString();
}

CString CXTPControlEdit::GetDisplayedText() const
{
    if (m_bTextStale && HasEditWindow()) {
        m_strEditText = m_pEdit->GetEditWindowText();
        m_bTextStale = FALSE;
    }
    return m_strEditText;
}

void CXTPControlEdit::SetDisplayedText(const CString& text)
{
    // A focused box tells the site of the new text, and its answer may remove the box.
    CXTPReferenceHold<CXTPControl> hold(this);
    if (HasEditWindow() && m_pEdit->GetEditWindowText() != text)
        m_pEdit->SetTextSilently(text);
    m_strEditText = text;
    m_bTextStale = FALSE;
}

CString CXTPControlEdit::GetEditText() const
{
    if (m_bHintShowing)
        return CString();
    return GetDisplayedText();
}

void CXTPControlEdit::SetEditText(const CString& text)
{
    CXTPReferenceHold<CXTPControl> hold(this);   // the new text may reach the site (above)
    const CString hint = GetEditHint();
    const BOOL focused = HasEditWindow() && ::GetFocus() == m_pEdit->GetSafeHwnd();
    if (text.IsEmpty() && !hint.IsEmpty() && HasEditWindow() && !focused) {
        m_bHintShowing = TRUE;
        SetDisplayedText(hint);
    } else {
        m_bHintShowing = FALSE;
        SetDisplayedText(text);
    }
    ApplyColours();
}

void CXTPControlEdit::SetEditHint(const CString& hint)
{
    const BOOL showing = m_bHintShowing;
    if (showing)
        SetEditText(CString());   // the window drops the old hint below
    m_strEditHint = hint;
    if (showing || GetEditText().IsEmpty())
        SetEditText(showing ? CString() : GetEditText());
}

void CXTPControlEdit::SetReadOnly(BOOL readOnly)
{
    m_bReadOnly = readOnly;
    if (HasEditWindow())
        m_pEdit->SendMessage(EM_SETREADONLY, readOnly);
}

void CXTPControlEdit::SetTextLimit(int limit)
{
    m_nTextLimit = limit;
    if (HasEditWindow() && limit)
        m_pEdit->SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(limit));
}

void CXTPControlEdit::EnableShellAutoComplete(DWORD flags)
{
    m_dwShellAutoCompleteFlags = flags;
    XTPEndAutoComplete(m_pAutoComplete);
    if (!HasEditWindow() || flags == 0)
        return;
    m_pAutoComplete = new CXTPControlComboBoxAutoCompleteWnd;
    if (FAILED(m_pAutoComplete->Attach(m_pEdit->GetSafeHwnd(), flags))) {
        XTPEndAutoComplete(m_pAutoComplete);
    }
}

CRect CXTPControlEdit::GetSpinButtonsRect() const
{
    if (!m_bShowSpinButtons)
        return CRect(0, 0, 0, 0);
    return CRect(m_rcControl.right - 18, m_rcControl.top + 1, m_rcControl.right - 1, m_rcControl.bottom - 1);
}

CRect CXTPControlEdit::GetBuddyButtonRect() const
{
    if (m_nBuddyButtonId <= 0)
        return CRect(0, 0, 0, 0);
    CRect rect(m_rcControl.right - 19, m_rcControl.top + 1, m_rcControl.right - 1, m_rcControl.bottom - 1);
    if (m_bShowSpinButtons)
        rect.OffsetRect(-17, 0);
    return rect;
}

void CXTPControlEdit::GetCharFormat(CHARFORMAT2W& format)
{
    format = CHARFORMAT2W{};
    format.cbSize = GetRichEditLibrary().version2 ? sizeof(CHARFORMAT2W) : sizeof(CHARFORMATW);
    format.dwMask = CFM_COLOR | CFM_BACKCOLOR;
    format.dwEffects = 0;
    format.crTextColor = ManagerColour(!GetEnabled() || m_bHintShowing ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
    CXTPPaintManager* paintManager = ResolvePaintManager();
    format.crBackColor = paintManager ? paintManager->GetEditBackgroundColor(this) : ::GetSysColor(COLOR_WINDOW);
}

void CXTPControlEdit::ApplyColours()
{
    if (!HasEditWindow())
        return;
    CHARFORMAT2W format;
    GetCharFormat(format);
    m_pEdit->ApplyCharFormat(format, format.crBackColor);
}

void CXTPControlEdit::AdjustEditRect(CRect& rect)
{
    CXTPImageManager* images = m_nEditIconId > 0 ? ResolveImageManager() : nullptr;
    if (CXTPImageManagerIcon* icon = images ? images->LookupIcon(static_cast<UINT>(m_nEditIconId), 16) : nullptr)
        rect.left += icon->GetWidth() + 2;
}

void CXTPControlEdit::DrawEditIcon(CDC* dc, int left, int top, int, int bottom)
{
    CXTPImageManager* images = m_nEditIconId > 0 ? ResolveImageManager() : nullptr;
    CXTPImageManagerIcon* icon = images ? images->LookupIcon(static_cast<UINT>(m_nEditIconId), 16) : nullptr;
    if (!icon)
        return;
    const int y = top + (bottom - top - icon->GetHeight()) / 2;
    if (GetEnabled())
        icon->DrawNormal(dc->GetSafeHdc(), left, y);
    else
        icon->Draw(dc->GetSafeHdc(), left, y, icon->GetDisabledImage());
}

void CXTPControlEdit::SetRect(int left, int top, int right, int bottom)
{
    const CRect rect(left, top, right, bottom);
    const CString text = GetEditText();
    CXTPCommandBar* bar = GetParent();
    if (!m_pEdit) {
        m_pEdit = CreateEditControl();
        m_pEdit->m_pControl = this;
    }
    HWND barWindow = bar ? bar->GetSafeHwnd() : nullptr;
    if (m_pEdit->GetSafeHwnd() &&
        ((::GetWindowLongW(m_pEdit->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_LAYOUTRTL) ||
         ::GetParent(m_pEdit->GetSafeHwnd()) != barWindow)) {
        EndEditWindow(TRUE);
    }
    if (rect == m_rcControl && m_pEdit->GetSafeHwnd() && !m_bReplacePending)
        return;
    m_rcControl = rect;
    if (!barWindow)
        return;
    if (!m_pEdit->GetSafeHwnd()) {
        if (!m_pEdit->CreateEdit(m_dwEditStyle | WS_CHILD | ES_AUTOHSCROLL, bar))
            return;   // no window: the text stays in the cache
        m_pEdit->EnableWindow(GetEnabled());
        if (m_dwShellAutoCompleteFlags)
            EnableShellAutoComplete(m_dwShellAutoCompleteFlags);
        if (m_nTextLimit)
            m_pEdit->SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(m_nTextLimit));
    }
    CXTPPaintManager* paintManager = ResolvePaintManager();
    if (CFont* font = paintManager ? paintManager->GetControlFont(this) : nullptr)
        m_pEdit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->GetSafeHandle()), FALSE);
    m_pEdit->SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    if (::GetFocus() != m_pEdit->GetSafeHwnd())
        SetEditText(text);
    ApplyColours();
    m_pEdit->SetOnGlass(IsOnGlass());
    m_pEdit->SendMessage(EM_SETREADONLY, m_bReadOnly);

    CRect window = rect;
    window.right -= m_nBuddyButtonId > 0 ? 21 : 3;
    if (m_bShowSpinButtons)
        window.right -= 17;
    window.left += GetLabelWidth() + 4;
    window.top += 3;
    window.bottom -= 3;
    AdjustEditRect(window);
    m_pEdit->MoveWindow(window.left, window.top, window.Width(), window.Height(), TRUE);
    ::SetWindowPos(m_pEdit->GetSafeHwnd(), nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                       (IsWindowShowable() ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    m_bReplacePending = FALSE;
}

void CXTPControlEdit::OnEnabledChanged()
{
    if (HasEditWindow())
        m_pEdit->EnableWindow(GetEnabled());
    ApplyColours();
}

BOOL CXTPControlEdit::IsCaptionVisible() const
{
    CXTPCommandBar* bar = GetParent();
    if (bar && bar->GetType() == xtpBarTypePopup)
        return TRUE;
    if (GetCaption().IsEmpty())
        return FALSE;
    const int style = GetEffectiveStyle();
    if (style == xtpButtonCaption || style == xtpButtonIconAndCaption || style == xtpButtonIconAndCaptionBelow)
        return TRUE;
    return m_bShowLabel;
}

BOOL CXTPControlEdit::IsEqual(CXTPControl* other) const
{
    return CXTPControl::IsEqual(other) && dynamic_cast<CXTPControlEdit*>(other) != nullptr;
}

void CXTPControlEdit::SetHideFlags(DWORD flags)
{
    if (flags == m_dwHideFlags)
        return;
    m_dwHideFlags = flags;
    if (HasEditWindow())
        m_pEdit->ShowWindow(IsWindowShowable() ? SW_SHOWNA : SW_HIDE);
    RequestBarLayout();
}

void CXTPControlEdit::OnBeforeLayout(DWORD layoutFlags)
{
    // Text boxes have no place on a vertically docked bar.
    SetHideFlags((layoutFlags & 0x10) ? (m_dwHideFlags | xtpHideDockingPosition)
                                      : (m_dwHideFlags & ~xtpHideDockingPosition));
}

void CXTPControlEdit::ExchangeProperties(CXTPPropExchange* px)
{
    CXTPControl::ExchangeProperties(px);
    if (!px)
        return;
    const int schema = px->m_nSchema;
    long value = 0;
    if (schema > 5) {
        ExchangeBoolProperty(px, L"HasLabel", m_bShowLabel, FALSE);
        value = m_nWidth;
        ExchangeLongPropertyDefault(px, L"Width", value, 0);
        m_nWidth = px->IsLoading() ? XTPBoundedStoredControlSide(value) : static_cast<int>(value);
    }
    if (schema > 7)
        ExchangeBoolProperty(px, L"ReadOnly", m_bReadOnly, FALSE);
    if (schema > 8) {
        ExchangeStringPropertyDefault(px, L"EditHint", m_strEditHint, L"");
        value = static_cast<long>(m_dwShellAutoCompleteFlags);
        ExchangeLongPropertyDefault(px, L"ShellAutoCompleteFlags", value, 0);
        m_dwShellAutoCompleteFlags = static_cast<DWORD>(value);
    }
    if (schema > 16) {
        value = static_cast<long>(m_dwEditStyle);
        ExchangeLongPropertyDefault(px, L"EditStyle", value, 0);
        m_dwEditStyle = static_cast<DWORD>(value);
    }
    if (schema > 18)
        ExchangeBoolProperty(px, L"ShowSpinButtons", m_bShowSpinButtons, FALSE);
    if (schema > 34) {
        value = m_nTextLimit;
        ExchangeLongPropertyDefault(px, L"TextLimit", value, 0);
        m_nTextLimit = static_cast<int>(value);
    }
    if (schema > 36) {
        value = m_nEditIconId;
        ExchangeLongPropertyDefault(px, L"EditIconId", value, 0);
        m_nEditIconId = static_cast<int>(value);
    }
    if (schema > 37) {
        value = m_nBuddyButtonId;
        ExchangeLongPropertyDefault(px, L"BuddyButtonId", value, 0);
        m_nBuddyButtonId = static_cast<int>(value);
    }
    if (px->IsLoading())
        EnableShellAutoComplete(m_dwShellAutoCompleteFlags);
}

void CXTPControlEdit::ActivateByKeyboardTip()
{
    if (CXTPCommandBars* commandBars = GetCommandBars())
        commandBars->CloseKeyboardTips();
    SetFocused(TRUE);
}

void CXTPControlEdit::CopyFrom(CXTPControl* other, BOOL recursive)
{
    CXTPControl::CopyFrom(other, recursive);
    auto* edit = dynamic_cast<CXTPControlEdit*>(other);
    if (!edit || edit == this)
        return;
    m_dwEditStyle = edit->m_dwEditStyle;
    SetEditText(edit->GetEditText());
    m_bShowLabel = edit->m_bShowLabel;
    m_bReadOnly = edit->m_bReadOnly;
    m_strEditHint = edit->m_strEditHint;
    EnableShellAutoComplete(edit->m_dwShellAutoCompleteFlags);
    m_bShowSpinButtons = edit->m_bShowSpinButtons;
    m_nTextLimit = edit->m_nTextLimit;
    m_nBuddyButtonId = edit->m_nBuddyButtonId;
}

void CXTPControlEdit::OnClick(BOOL keyboard, CPoint point)
{
    if (IsParentInCustomizeMode()) {
        CustomizeStartDrag(point);
        return;
    }
    if (keyboard) {
        // Return on a box reached with the arrows puts the caret in it; on a box being edited it
        // runs the command.
        if (HasEditWindow() && ::GetFocus() == m_pEdit->GetSafeHwnd())
            Execute();
        else
            SetFocused(TRUE);
        return;
    }
    if (GetSpinButtonsRect().PtInRect(point) && GetEnabled() && !m_bReadOnly) {
        TrackSpinButtons(point);
        return;
    }
    if (GetBuddyButtonRect().PtInRect(point) && GetEnabled()) {
        TrackBuddyButton();
        return;
    }
    SetFocused(TRUE);
}

void CXTPControlEdit::SetFocused(BOOL focused)
{
    if (focused == m_bFocused)
        return;
    // Each step below may reach the site (the bar's tracking, the selection, the notifications),
    // whose answer may remove the box or its bar: both are held, the bar looked up again.
    CXTPReferenceHold<CXTPControl> hold(this);
    CXTPCommandBar* bar = GetParent();
    CXTPMouseManager* mouse = XTPMouseManager();
    if (focused) {
        if (!HasEditWindow())
            return;
        m_bFocused = TRUE;
        // Tracking first: entering it hides the caret of the window that has the focus, which
        // must not be the box's own.
        if (bar) {
            CXTPReferenceHold<CXTPCommandBar> holdBar(bar);
            bar->SetTrackingState(1, FALSE, TRUE);
            if (GetParent() == bar)
                bar->SelectControl(GetIndex(), TRUE);
        }
        if (HasEditWindow() && ::GetFocus() != m_pEdit->GetSafeHwnd())
            m_pEdit->SetFocus();
        mouse->LockTrackingMode(TRUE);
        NotifySite(XTP_FN_SETFOCUS);
    } else {
        m_bFocused = FALSE;
        if (HasEditWindow() && ::GetFocus() == m_pEdit->GetSafeHwnd())
            ::SetFocus(bar ? bar->GetFocusReturnWindow(m_pEdit->GetSafeHwnd()) : nullptr);
        mouse->LockTrackingMode(FALSE);
        NotifySite(XTP_FN_KILLFOCUS);
    }
    InvalidateOnBar(TRUE);
}

void CXTPControlEdit::OnSetFocus(HWND previous)
{
    if (m_bHintShowing) {
        // The hint was never the user's text: it goes without a change notice.
        m_bHintShowing = FALSE;
        if (HasEditWindow())
            m_pEdit->EmptyTextSilently();
        m_strEditText.Empty();
        m_bTextStale = FALSE;
        ApplyColours();
    }
    m_strLastText = GetEditText();
    // Closing the bar's open popup and the focus notice reach the site, whose answer may take the
    // box off its bar: a box no longer there does not take the focus (nor the hover lock).
    CXTPReferenceHold<CXTPControl> hold(this);
    if (CXTPCommandBar* bar = GetParent()) {
        bar->RememberFocusWindow(previous);
        bar->OpenControlPopup(-1);
        if (GetParent() != bar)
            return;
    }
    SetFocused(TRUE);
    if (m_pAutoComplete)
        m_pAutoComplete->EnableHook(TRUE);
}

void CXTPControlEdit::OnKillFocus()
{
    // The focus leaving tells the site, whose answer may remove the box.
    CXTPReferenceHold<CXTPControl> hold(this);
    if (GetDisplayedText().IsEmpty())
        SetEditText(CString());
    SetFocused(FALSE);
    if (m_pAutoComplete)
        m_pAutoComplete->EnableHook(FALSE);
}

void CXTPControlEdit::OnWindowChanged()
{
    // The site's answer to the change may remove the box (while the user types): held to the
    // end, the window looked up again after it.
    CXTPReferenceHold<CXTPControl> hold(this);
    m_bTextStale = TRUE;
    if (HasEditWindow() && !m_pEdit->IsSettingText() && ::GetFocus() == m_pEdit->GetSafeHwnd() && !m_bHintShowing)
        OnEditChanged();
    if (HasEditWindow()) {
        m_pEdit->SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
        ApplyColours();
    }
}

void CXTPControlEdit::OnWindowDestroyed()
{
    if (m_pEdit && m_pEdit->GetSafeHwnd() && !m_bHintShowing) {
        m_strEditText = m_pEdit->GetEditWindowText();
        m_bTextStale = FALSE;
    }
}

int CXTPControlEdit::OnHookKeyDown(UINT key, LPARAM keyData)
{
    if (!m_bFocused || !HasEditWindow())
        return 0;
    if (m_pEdit->IsImeComposing())
        return 2;
    if (key == VK_TAB || key == VK_RETURN)
        return 0;
    CXTPCommandBar* bar = GetParent();
    if (key == VK_ESCAPE) {
        // The focus leaving tells the site, whose answer may remove the box, take its bar away
        // or close the frame: the box is held and the bar's kind taken first.
        CXTPReferenceHold<CXTPControl> hold(this);
        const BOOL inPopupBar = bar && bar->GetType() == xtpBarTypePopup;
        SetEditText(m_strLastText);
        SetFocused(FALSE);
        return inPopupBar ? 1 : 0;
    }
    const BOOL alt = (::GetKeyState(VK_MENU) & 0x8000) != 0;
    const BOOL ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
    if (alt && !ctrl) {
        // The bar would hand every key back to the focused box, so the command bars' mnemonics
        // are asked here; a key they do not take goes on as the box's own. A control reached
        // this way runs at once and may take this box (or its bar) away.
        CXTPReferenceHold<CXTPControl> hold(this);
        CXTPCommandBars* commandBars = GetCommandBars();
        if (commandBars && commandBars->OnAltLetter(key))
            return 1;
    }
    if ((key == VK_UP || key == VK_DOWN) && m_bShowSpinButtons && GetEnabled() && !m_bReadOnly) {
        // The step notifies the site twice and may execute; a handler that removes the box or
        // resets its toolbar lets go of it, and its edit window goes with the bar.
        CXTPReferenceHold<CXTPControl> hold(this);
        OnSpin(1, key == VK_UP ? 1 : -1);
        if (HasEditWindow() && ::GetFocus() == m_pEdit->GetSafeHwnd()) {
            m_pEdit->SetSel(0, -1);
            m_pEdit->SendMessage(EM_SCROLLCARET);
        }
        return 1;
    }
    if (m_pAutoComplete && m_pAutoComplete->HandleKey(key, keyData))
        return 1;
    // The editing keys go to the box here, not through the thread's message loop, where the
    // frame's shortcuts are looked up before any window gets the key.
    if (m_pEdit->ForwardEditKey(key, keyData))
        return 1;
    return 2;
}

void CXTPControlEdit::SetParentBar(CXTPCommandBar* bar)
{
    if (!bar && m_pEdit && m_pEdit->GetSafeHwnd())
        EndEditWindow(TRUE);
    CXTPControl::SetParentBar(bar);
}

void CXTPControlEdit::OnMouseMove(CPoint point)
{
    if (!GetEnabled() || m_nSelected == xtpNotSelected)
        return;
    int state = m_nSelected;
    const CRect spin = GetSpinButtonsRect();
    const CRect buddy = GetBuddyButtonRect();
    if (spin.PtInRect(point))
        state = point.y < spin.CenterPoint().y ? xtpEditSpinUp : xtpEditSpinDown;
    else if (state == xtpEditSpinUp || state == xtpEditSpinDown)
        state = xtpSelectedByMouse;
    if (buddy.PtInRect(point))
        state = xtpEditBuddy;
    else if (state == xtpEditBuddy)
        state = xtpSelectedByMouse;
    if (state != m_nSelected) {
        m_nSelected = state;
        InvalidateOnBar(TRUE);
    }
}

void CXTPControlEdit::OnHoverOpen()
{
    if (XTPMouseManager()->IsTrackingModeLocked())
        return;
    CXTPControl::OnHoverOpen();
}

BOOL CXTPControlEdit::SetSelectionState(int state)
{
    // Losing the focus here tells the site, whose answer may remove the box.
    CXTPReferenceHold<CXTPControl> hold(this);
    const BOOL result = CXTPControl::SetSelectionState(state);
    if (state == xtpNotSelected)
        SetFocused(FALSE);
    ApplyColours();
    return result;
}

void CXTPControlEdit::OnRemoved()
{
    // Taken off its bar while focused (a site's answer to one of its keys): the hover lock the
    // focus took is given back, or every bar of the process stays locked.
    if (m_bFocused) {
        m_bFocused = FALSE;
        XTPMouseManager()->LockTrackingMode(FALSE);
    }
    if (HasEditWindow()) {
        m_pEdit->ShowWindow(SW_HIDE);
        if (!GetControls())
            EndEditWindow(TRUE);
    }
    CXTPControl::OnRemoved();
}

void CXTPControlEdit::OnActionChanged(int property)
{
    CXTPControl::OnActionChanged(property);
    if (property == xtpActionVisible && HasEditWindow())
        m_pEdit->ShowWindow(IsWindowShowable() ? SW_SHOWNA : SW_HIDE);
    if (property == xtpActionEditHint && GetEditText().IsEmpty())
        SetEditText(CString());
}

void CXTPControlEdit::OnActionChanging(int property)
{
    if (property == xtpActionEditHint && m_bHintShowing) {
        m_bHintShowing = FALSE;
        SetDisplayedText(CString());
    }
}

CXTPControl* CXTPControlEdit::Clone(BOOL recursive)
{
    auto* copy = new CXTPControlEdit;
    copy->CopyFrom(this, recursive);
    return copy;
}

void CXTPControlEdit::OnSpin(int step, int direction)
{
    // The site hears of the step before the text changes, and may remove the box.
    CXTPReferenceHold<CXTPControl> hold(this);
    NMXTPUPDOWN record;
    record.iDelta = step * direction;
    if (NotifySiteWithRecord(direction > 0 ? XTP_FN_SPINUP : XTP_FN_SPINDOWN, &record))
        return;
    CString text;
    text.Format(L"%i", XTPNextSpinValue(GetEditText(), step, direction));
    SetEditText(text);
    NotifySite(XTP_CN_EXECUTE);
}

void CXTPControlEdit::TrackSpinButtons(CPoint point)
{
    CHandlingScope handling;    // a loop: what its messages end is freed once it is over
    CXTPCommandBar* bar = GetParent();
    if (!bar || !bar->GetSafeHwnd())
        return;
    CXTPReferenceHold<CXTPControl> hold(this);
    // The selection and the first step reach the site, whose answer may take the bar or its window
    // away: without them there is no window to capture the mouse or to carry the repeat timer (a
    // timer set on no window belongs to the thread and is never killed here), so the press ends.
    const HWND barWindow = bar->GetSafeHwnd();
    const auto barGone = [&] { return GetParent() != bar || !::IsWindow(barWindow) || bar->GetSafeHwnd() != barWindow; };
    bar->SelectControl(-1);
    bar->SelectControl(GetIndex());
    if (barGone())
        return;
    const CRect spin = GetSpinButtonsRect();
    const BOOL up = point.y < spin.CenterPoint().y;
    const CRect half = up ? CRect(spin.left, spin.top, spin.right, spin.CenterPoint().y)
                          : CRect(spin.left, spin.CenterPoint().y, spin.right, spin.bottom);
    const int pressedState = up ? static_cast<int>(xtpEditSpinUp) : static_cast<int>(xtpEditSpinDown);
    const int direction = up ? 1 : -1;
    // The pressed value names the half held down for the whole press; the selection then only
    // tells whether the pointer is inside that half (1) or not (0).
    m_nPressed = pressedState;
    m_nSelected = pressedState;
    InvalidateOnBar();
    OnSpin(1, direction);
    if (barGone()) {
        m_nPressed = FALSE;
        m_nSelected = xtpNotSelected;
        return;
    }

    ::SetCapture(barWindow);
    ::SetTimer(barWindow, XTP_TID_SPIN, kFirstSpinInterval, nullptr);
    DWORD start = ::GetTickCount();
    BOOL fastInterval = FALSE;
    while (::GetCapture() == barWindow) {
        MSG message;
        if (!::GetMessageW(&message, nullptr, 0, 0)) {
            // The loop outside must see the quit too.
            ::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (message.message == WM_LBUTTONUP) {
            // The bar hears of the release as of any other: only the moves are this loop's alone.
            ::DispatchMessageW(&message);
            break;
        }
        if (message.message == WM_MOUSEMOVE) {
            const CPoint at(GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam));
            CPoint client = at;
            if (message.hwnd != barWindow) {
                POINT p = at;
                ::MapWindowPoints(message.hwnd, barWindow, &p, 1);
                client = p;
            }
            const int state = half.PtInRect(client) ? xtpSelectedByMouse : xtpNotSelected;
            if (state != m_nSelected) {
                m_nSelected = state;
                start = ::GetTickCount();
                InvalidateOnBar(TRUE);
            }
            continue;
        }
        if (message.message == WM_TIMER && message.hwnd == barWindow && message.wParam == XTP_TID_SPIN) {
            if (m_nSelected != xtpNotSelected) {
                const DWORD held = ::GetTickCount() - start;
                OnSpin(held >= 5120 ? 20 : held >= 2048 ? 5 : 1, direction);
            }
            if (!fastInterval) {
                ::SetTimer(barWindow, XTP_TID_SPIN, kSpinInterval, nullptr);
                fastInterval = TRUE;
            }
            // (and the tick goes on to the bar below, as every message but a move does)
        }
        // Untranslated: a key typed while the button is held makes no character.
        ::DispatchMessageW(&message);
    }
    ::KillTimer(barWindow, XTP_TID_SPIN);
    m_nPressed = FALSE;
    if (::GetCapture() == barWindow)
        ::ReleaseCapture();
    // (the selection stays as the last move left it: 1 over the pressed half, 0 off it)
    InvalidateOnBar();
    // Each step notifies the site, whose handler may have removed the bar (the hold keeps this
    // control only): the bar is used only while this control is still on it and its window lives.
    if (GetParent() == bar && ::IsWindow(barWindow) && bar->GetPosition() != xtpBarPopup && !m_bFocused)
        bar->SetTrackingState(0);
}

void CXTPControlEdit::TrackBuddyButton()
{
    CHandlingScope handling;    // a loop: what its messages end is freed once it is over
    CXTPCommandBar* bar = GetParent();
    if (!bar || !bar->GetSafeHwnd())
        return;
    CXTPReferenceHold<CXTPControl> hold(this);
    // The selection reaches the site, whose answer may take the bar or its window away: without
    // them there is no window to hold the capture, and a loop without one would eat the thread's
    // moves until some release.
    const HWND barWindow = bar->GetSafeHwnd();
    bar->SelectControl(GetIndex());
    if (GetParent() != bar || !::IsWindow(barWindow) || bar->GetSafeHwnd() != barWindow)
        return;
    const CRect buddy = GetBuddyButtonRect();
    m_nPressed = xtpEditBuddy;
    m_nSelected = xtpEditBuddy;
    InvalidateOnBar();
    ::SetCapture(barWindow);
    while (::GetCapture() == barWindow) {
        MSG message;
        if (!::GetMessageW(&message, nullptr, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            m_nSelected = xtpSelectedByMouse;   // a quit never counts as a click
            break;
        }
        if (message.message == WM_MOUSEMOVE || message.message == WM_LBUTTONUP) {
            POINT p = {GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
            if (message.hwnd != barWindow)
                ::MapWindowPoints(message.hwnd, barWindow, &p, 1);
            const int state = buddy.PtInRect(p) ? static_cast<int>(xtpEditBuddy) : static_cast<int>(xtpSelectedByMouse);
            if (state != m_nSelected) {
                m_nSelected = state;
                InvalidateOnBar(TRUE);
            }
            // The release decides by its own point: the system need not send a move before it.
            // Only the moves are this loop's alone; the bar hears of the release as of any other.
            if (message.message == WM_LBUTTONUP) {
                ::DispatchMessageW(&message);
                break;
            }
            continue;
        }
        // Untranslated: a key typed while the button is held makes no character.
        ::DispatchMessageW(&message);
    }
    const BOOL clicked = m_nSelected == xtpEditBuddy;
    m_nPressed = FALSE;
    m_nSelected = xtpSelectedByMouse;
    if (::GetCapture() == barWindow)
        ::ReleaseCapture();
    InvalidateOnBar();
    if (clicked)
        NotifySite(XTP_FN_BUDDYBUTTONCLICK);
}
