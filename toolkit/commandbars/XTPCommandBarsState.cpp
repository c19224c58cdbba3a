// The command bars' saved state: where the toolbars were (placement records in the profile),
// how the dock bars' rows were filled, and the controls of every customised bar (a positional
// stream, compressed, in the profile or, when large, in a hidden file).
//
// Saving runs when a site closes, loading while it is created; both on the site's thread.
// The profile and the file are input from outside: a count is never trusted beyond what is
// there to read, a bar is placed once however often it is named, and a stream that does not
// read back whole merges nothing, so that a damaged state leaves the program's own bars in place.

#include "toolkit/commandbars/XTPBarState.h"
#include "toolkit/commandbars/XTPTabClientWnd.h"
#include "toolkit/commandbars/XTPCommandBar.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControlButton.h"
#include "toolkit/commandbars/XTPControlComboBox.h"
#include "toolkit/commandbars/XTPControlCustom.h"
#include "toolkit/commandbars/XTPControlEdit.h"
#include "toolkit/commandbars/XTPControlExt.h"
#include "toolkit/commandbars/XTPControlPopup.h"
#include "toolkit/commandbars/XTPControlProgress.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPDialogBar.h"
#include "toolkit/commandbars/XTPDockBar.h"
#include "toolkit/commandbars/XTPDockContext.h"
#include "toolkit/commandbars/XTPMenuBar.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/commandbars/XTPShortcutManager.h"
#include "toolkit/commandbars/XTPStateNesting.h"
#include "toolkit/commandbars/XTPStatusBar.h"
#include "toolkit/commandbars/XTPToolBar.h"
#include "toolkit/foundation/XTPPropExchange.h"
#include "toolkit/foundation/XTPPropExchangeArchive.h"
#include "toolkit/foundation/XTPZipMemFile.h"

#include "framework/Archive.h"
#include "framework/ScopeGuard.h"
#include "framework/window/FrameWnd.h"
#include "framework/window/WinApp.h"

#include <shlobj.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <exception>
#include <unordered_map>
#include <vector>

namespace {

// A controls stream longer than this goes to a file: registry values of this size and more slow
// the whole hive down.
constexpr DWORD kStateMaxProfileStreamBytes = 16000;
// The buffer of the archive the controls stream is written and read through.
constexpr int kStateArchiveBufferBytes = 4096;
// Bars a stream adds without an id of their own get ids from here on, above any resource id.
constexpr int kStateFirstGeneratedBarId = 0x1000000;
// Read back for keys that are always written, to tell a missing section from a default value.
constexpr int kStateMissing = INT_MIN;
// The most bars a controls stream may hold, and the most toolbars among them: a frame's menus,
// submenus, combo lists and toolbars come to a few hundred at the most, and each toolbar
// loaded makes a window. A stream holding more is damage, and is not loaded.
constexpr DWORD kStateMaxStreamBars = 4096;
constexpr int kStateMaxStreamToolBars = 256;
// The largest dialog-bar client size taken from the profile, in pixels: wider than any screen,
// and far enough from the end of int that margins and captions add to it safely.
constexpr int kStateMaxDialogBarClient = 16384;
// A remembered dock rectangle is in its dock bar's client coordinates: its corner is never
// negative, and neither it nor its size is larger than a window can be. A stored one outside that
// would put the bar where its dock bar cannot show it, and would be saved again from there.
constexpr LONG kStateMaxDockCoordinate = 32767;
CString StateSection(const wchar_t* format, const wchar_t* profileName, int index = 0)
{
    CString section;
    section.Format(format, profileName, index);
    return section;
}

int StateProfileInt(CWinApp* app, const wchar_t* section, const wchar_t* key, int defaultValue)
{
    return static_cast<int>(app->GetProfileInt(section, key, defaultValue));
}

// Empties the section by removing it; it comes back with the next value written.
void StateEmptySection(CWinApp* app, const wchar_t* section)
{
    app->WriteProfileString(section, nullptr, nullptr);
}

// A count read from a positional stream can only be believed up to the bytes still to come:
// every entry takes at least one.
BOOL StateCountFits(CXTPPropExchange* px, DWORD count)
{
    return XTPCountFits(px, count, static_cast<DWORD>(XTP_BARSTATE_MAX_ENTRIES));
}

const XTP_COMMANDBARS_PROPEXCHANGE_PARAM* StateParams(CXTPPropExchange* px)
{
    return px ? static_cast<const XTP_COMMANDBARS_PROPEXCHANGE_PARAM*>(px->m_pContext) : nullptr;
}

// Writes the bytes to a temporary file beside path and moves it over path, so that a failed
// write leaves the previous file whole. The file is hidden: it is the program's, not the user's.
BOOL StateWriteFileReplacing(const CString& path, const BYTE* bytes, DWORD size)
{
    const CString temporary = path + L".new";
    HANDLE file = ::CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD written = 0;
    const BOOL ok = ::WriteFile(file, bytes, size, &written, nullptr) && written == size && ::FlushFileBuffers(file);
    ::CloseHandle(file);
    if (!ok || !::MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileW(temporary);
        return FALSE;
    }
    ::SetFileAttributesW(path, FILE_ATTRIBUTE_HIDDEN);
    return TRUE;
}

} // namespace

// ---- the classes a stream names ------------------------------------------------------------------------

const CRuntimeClass* const* XTPCommandBarsStreamClasses(int* count)
{
    // Naming each class here makes the linker keep its object file, and with it the static
    // registration that lets a stream re-create it by name.
    static const CRuntimeClass* const classes[] = {
        RUNTIME_CLASS(CXTPCommandBar),
        RUNTIME_CLASS(CXTPToolBar),
        RUNTIME_CLASS(CXTPMenuBar),
        RUNTIME_CLASS(CXTPPopupBar),
        RUNTIME_CLASS(CXTPPopupToolBar),
        RUNTIME_CLASS(CXTPDialogBar),
        RUNTIME_CLASS(CXTPControlComboBoxPopupBar),
        RUNTIME_CLASS(CXTPControlComboBoxList),
        RUNTIME_CLASS(CXTPControl),
        RUNTIME_CLASS(CXTPControlButton),
        RUNTIME_CLASS(CXTPControlPopup),
        RUNTIME_CLASS(CXTPControlEdit),
        RUNTIME_CLASS(CXTPControlComboBox),
        RUNTIME_CLASS(CXTPControlCustom),
        RUNTIME_CLASS(CXTPControlProgress),
        RUNTIME_CLASS(CXTPControlWindowList),
        RUNTIME_CLASS(CXTPControlToolbars),
        RUNTIME_CLASS(CXTPControlToolbar),
        RUNTIME_CLASS(CXTPControlOleItems),
        RUNTIME_CLASS(CXTPControlRecentFileList),
        RUNTIME_CLASS(CXTPControlWorkspaceActions),
        RUNTIME_CLASS(CXTPControlLabel),
        RUNTIME_CLASS(CXTPControlMarkupLabel),
        RUNTIME_CLASS(CXTPControlBitmap),
        RUNTIME_CLASS(CXTPControlHyperlink),
        RUNTIME_CLASS(CXTPControlCheckBox),
        RUNTIME_CLASS(CXTPControlRadioButton),
        RUNTIME_CLASS(CXTPControlSelector),
        RUNTIME_CLASS(CXTPControlTabWorkspace),
    };
    if (count)
        *count = static_cast<int>(sizeof(classes) / sizeof(classes[0]));
    return classes;
}

// ---- CXTPToolBarInfo ----------------------------------------------------------------------------------

void CXTPToolBarInfo::FromToolBar(CXTPToolBar* bar)
{
    pBar = bar;
    if (!bar)
        return;
    nBarID = bar->GetBarID();
    bVisible = bar->IsVisible();
    bFloating = bar->GetPosition() == xtpBarFloating;
    CXTPDockContext* context = bar->GetDockContext();
    if (bar->GetSafeHwnd()) {
        CRect window;
        bar->GetWindowRect(&window);
        CPoint topLeft = window.TopLeft();
        CXTPDockBar* dockBar = bar->GetDockBar();
        if (!bFloating && dockBar && dockBar->GetSafeHwnd())
            ::ScreenToClient(dockBar->GetSafeHwnd(), &topLeft);
        pointPos = topLeft;
    } else if (context) {
        pointPos = context->GetRememberedFloatPos();
    }
    nMRUWidth = bar->GetMRUWidth();
    if (context) {
        uMRUDockPosition = context->GetRememberedDockSide();
        rectMRUDockPos = context->GetRememberedDockRect();
        pointMRUFloatPos = context->GetRememberedFloatPos();
    }
    // (the client sizes travel with a dialog bar's placement)
    bDialogBar = bar->IsDialogBar();
    if (bDialogBar) {
        const auto* dialogBar = static_cast<const CXTPDialogBar*>(bar);
        szDialogBarDockingClient = dialogBar->GetDockingClientSize();
        szDialogBarFloatingClient = dialogBar->GetFloatingClientSize();
    }
}

void CXTPToolBarInfo::SaveState(const wchar_t* profileName, int index) const
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    const CString section = StateSection(L"%s-Bar%d", profileName, index);
    StateEmptySection(app, section);
    app->WriteProfileInt(section, L"BarID", nBarID);
    if (!bVisible)
        app->WriteProfileInt(section, L"Visible", 0);
    if (bFloating)
        app->WriteProfileInt(section, L"Floating", 1);
    if (pointPos.x != XTP_BARINFO_NO_POS)
        app->WriteProfileInt(section, L"XPos", pointPos.x);
    if (pointPos.y != XTP_BARINFO_NO_POS)
        app->WriteProfileInt(section, L"YPos", pointPos.y);
    if (nMRUWidth != XTP_BARINFO_NO_MRUWIDTH)
        app->WriteProfileInt(section, L"MRUWidth", nMRUWidth);
    app->WriteProfileInt(section, L"MRUDockID", uMRUDockPosition);
    app->WriteProfileInt(section, L"MRUDockLeftPos", rectMRUDockPos.left);
    app->WriteProfileInt(section, L"MRUDockTopPos", rectMRUDockPos.top);
    app->WriteProfileInt(section, L"MRUDockRightPos", rectMRUDockPos.right);
    app->WriteProfileInt(section, L"MRUDockBottomPos", rectMRUDockPos.bottom);
    app->WriteProfileInt(section, L"MRUFloatXPos", pointMRUFloatPos.x);
    app->WriteProfileInt(section, L"MRUFloatYPos", pointMRUFloatPos.y);
    app->WriteProfileInt(section, L"DialogBar", bDialogBar);
    if (bDialogBar) {
        app->WriteProfileInt(section, L"DialogBarDockingClientCx", szDialogBarDockingClient.cx);
        app->WriteProfileInt(section, L"DialogBarDockingClientCy", szDialogBarDockingClient.cy);
        app->WriteProfileInt(section, L"DialogBarFloatingClientCx", szDialogBarFloatingClient.cx);
        app->WriteProfileInt(section, L"DialogBarFloatingClientCy", szDialogBarFloatingClient.cy);
    }
}

BOOL CXTPToolBarInfo::LoadState(const wchar_t* profileName, int index)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return FALSE;
    const CString section = StateSection(L"%s-Bar%d", profileName, index);
    const int barId = StateProfileInt(app, section, L"BarID", kStateMissing);
    if (barId == kStateMissing)
        return FALSE;
    nBarID = barId;
    bVisible = StateProfileInt(app, section, L"Visible", 1) != 0;
    bFloating = StateProfileInt(app, section, L"Floating", 0) != 0;
    pointPos.x = StateProfileInt(app, section, L"XPos", XTP_BARINFO_NO_POS);
    pointPos.y = StateProfileInt(app, section, L"YPos", XTP_BARINFO_NO_POS);
    nMRUWidth = StateProfileInt(app, section, L"MRUWidth", XTP_BARINFO_NO_MRUWIDTH);
    uMRUDockPosition = StateProfileInt(app, section, L"MRUDockID", 0);
    {
        const auto coordinate = [](long long value) {
            return static_cast<LONG>(std::clamp<long long>(value, 0, kStateMaxDockCoordinate));
        };
        const long long left = StateProfileInt(app, section, L"MRUDockLeftPos", 0);
        const long long top = StateProfileInt(app, section, L"MRUDockTopPos", 0);
        const long long right = StateProfileInt(app, section, L"MRUDockRightPos", 0);
        const long long bottom = StateProfileInt(app, section, L"MRUDockBottomPos", 0);
        // The corner is held inside the dock bar's coordinates; the size is kept as far as it can be.
        rectMRUDockPos.left = coordinate(left);
        rectMRUDockPos.top = coordinate(top);
        rectMRUDockPos.right = rectMRUDockPos.left + coordinate(right - left);
        rectMRUDockPos.bottom = rectMRUDockPos.top + coordinate(bottom - top);
    }
    pointMRUFloatPos.x = StateProfileInt(app, section, L"MRUFloatXPos", 0);
    pointMRUFloatPos.y = StateProfileInt(app, section, L"MRUFloatYPos", 0);
    bDialogBar = StateProfileInt(app, section, L"DialogBar", 0) != 0;
    if (bDialogBar) {
        // The bar adds its margins and caption to these and lays out with them: a size is kept
        // within what a window can be.
        auto clientSize = [&](const wchar_t* key, LONG current) {
            return static_cast<LONG>(std::clamp(StateProfileInt(app, section, key, current), 0, kStateMaxDialogBarClient));
        };
        szDialogBarDockingClient.cx = clientSize(L"DialogBarDockingClientCx", szDialogBarDockingClient.cx);
        szDialogBarDockingClient.cy = clientSize(L"DialogBarDockingClientCy", szDialogBarDockingClient.cy);
        szDialogBarFloatingClient.cx = clientSize(L"DialogBarFloatingClientCx", szDialogBarFloatingClient.cx);
        szDialogBarFloatingClient.cy = clientSize(L"DialogBarFloatingClientCy", szDialogBarFloatingClient.cy);
    }
    return TRUE;
}

// ---- CXTPBarStateInfo ---------------------------------------------------------------------------------

CXTPBarStateInfo::CXTPBarStateInfo()
    : m_sizeScreen(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN))
{
}

void CXTPBarStateInfo::SetSavedScreenSize(int cx, int cy)
{
    m_sizeSaved = CSize(cx, cy);
    m_bScaling = cx > 0 && cy > 0 && m_sizeSaved != m_sizeScreen;
}

void CXTPBarStateInfo::SetScreenSize(CSize size)
{
    m_sizeScreen = size;
    SetSavedScreenSize(m_sizeSaved.cx, m_sizeSaved.cy);
}

void CXTPBarStateInfo::ScalePoint(CPoint& point) const
{
    if (m_bScaling) {
        point.x = ::MulDiv(point.x, m_sizeScreen.cx, m_sizeSaved.cx);
        point.y = ::MulDiv(point.y, m_sizeScreen.cy, m_sizeSaved.cy);
    }
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    if (!::GetMonitorInfoW(::MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    const CRect work(monitor.rcWork);
    // All four sides: a bar saved on a monitor left of or above this one would otherwise come
    // back at negative coordinates that no monitor shows.
    point.x = std::max<LONG>(work.left, std::min<LONG>(point.x, work.right - ::GetSystemMetrics(SM_CXICON)));
    point.y = std::max<LONG>(work.top, std::min<LONG>(point.y, work.bottom - ::GetSystemMetrics(SM_CYICON)));
}

void CXTPBarStateInfo::ScaleRect(CRect& rect) const
{
    if (rect.IsRectNull())
        return;
    CPoint corner = rect.TopLeft();
    if (m_bScaling) {
        corner.x = ::MulDiv(corner.x, m_sizeScreen.cx, m_sizeSaved.cx);
        corner.y = ::MulDiv(corner.y, m_sizeScreen.cy, m_sizeSaved.cy);
    }
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    if (::GetMonitorInfoW(::MonitorFromPoint(corner, MONITOR_DEFAULTTONEAREST), &monitor)) {
        corner.x = std::min<LONG>(corner.x, monitor.rcWork.right);
        corner.y = std::min<LONG>(corner.y, monitor.rcWork.bottom);
    }
    rect.OffsetRect(corner.x - rect.left, corner.y - rect.top);
}

void CXTPBarStateInfo::SaveState(const wchar_t* profileName) const
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    for (size_t i = 0; i < m_arrBarInfo.size(); ++i)
        m_arrBarInfo[i].SaveState(profileName, static_cast<int>(i));
    const CString summary = StateSection(L"%s-Summary", profileName);
    app->WriteProfileInt(summary, L"Bars", static_cast<int>(m_arrBarInfo.size()));
    app->WriteProfileInt(summary, L"ScreenCX", m_sizeScreen.cx);
    app->WriteProfileInt(summary, L"ScreenCY", m_sizeScreen.cy);
}

void CXTPBarStateInfo::LoadState(const wchar_t* profileName)
{
    m_arrBarInfo.clear();
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    const CString summary = StateSection(L"%s-Summary", profileName);
    const int count = std::min(StateProfileInt(app, summary, L"Bars", 0), XTP_BARSTATE_MAX_ENTRIES);
    SetSavedScreenSize(StateProfileInt(app, summary, L"ScreenCX", 0), StateProfileInt(app, summary, L"ScreenCY", 0));
    for (int i = 0; i < count; ++i) {
        CXTPToolBarInfo info;
        if (!info.LoadState(profileName, i))
            break;
        // Docked positions are scaled too and kept an icon's size short of the work area's right
        // and bottom edges, but never pushed right or down: a task bar at the top would move a
        // bar docked at row 0 down by its height. Where a docked bar lands comes from its dock
        // rectangle at the frame's next layout anyway. The markers of an unknown place (-1, -1
        // and 0, 0) stay what they are.
        if (info.pointPos != CPoint(XTP_BARINFO_NO_POS, XTP_BARINFO_NO_POS)) {
            if (info.bFloating) {
                ScalePoint(info.pointPos);
            } else {
                if (m_bScaling) {
                    info.pointPos.x = ::MulDiv(info.pointPos.x, m_sizeScreen.cx, m_sizeSaved.cx);
                    info.pointPos.y = ::MulDiv(info.pointPos.y, m_sizeScreen.cy, m_sizeSaved.cy);
                }
                MONITORINFO monitor = {};
                monitor.cbSize = sizeof(monitor);
                if (::GetMonitorInfoW(::MonitorFromPoint(info.pointPos, MONITOR_DEFAULTTONEAREST), &monitor)) {
                    info.pointPos.x = std::min<LONG>(info.pointPos.x, monitor.rcWork.right - ::GetSystemMetrics(SM_CXICON));
                    info.pointPos.y = std::min<LONG>(info.pointPos.y, monitor.rcWork.bottom - ::GetSystemMetrics(SM_CYICON));
                }
            }
        }
        if (info.pointMRUFloatPos != CPoint(0, 0))
            ScalePoint(info.pointMRUFloatPos);
        ScaleRect(info.rectMRUDockPos);
        m_arrBarInfo.push_back(info);
    }
}

// ---- the dock bar's rows ---------------------------------------------------------------------------------

void CXTPDockBar::SetEntries(const std::vector<CXTPToolBar*>& entries)
{
    // Kept in the dock bar's shape: one leading row end, every row closed by one row end.
    m_arrBars.assign(1, nullptr);
    for (CXTPToolBar* entry : entries) {
        if (!entry && !m_arrBars.back())
            continue;
        m_arrBars.push_back(entry);
    }
    if (m_arrBars.back())
        m_arrBars.push_back(nullptr);
}

// ---- CXTPToolBar: placement and merging ----------------------------------------------------------------

void CXTPToolBar::ApplyPlacement(const CXTPToolBarInfo& info)
{
    m_nMRUWidth = info.nMRUWidth;
    if (info.bDialogBar && IsDialogBar()) {
        auto* dialogBar = static_cast<CXTPDialogBar*>(this);
        dialogBar->SetDockingClientSize(info.szDialogBarDockingClient);
        dialogBar->SetFloatingClientSize(info.szDialogBarFloatingClient);
    }
    if (m_pDockContext) {
        if (info.uMRUDockPosition >= xtpBarTop && info.uMRUDockPosition <= xtpBarRight)
            m_pDockContext->SetRememberedDockSide(info.uMRUDockPosition);
        m_pDockContext->SetRememberedDockRect(info.rectMRUDockPos);
        m_pDockContext->SetRememberedFloatPos(info.pointMRUFloatPos);
    }
    m_bVisible = info.bVisible ? TRUE : FALSE;
    if (m_hWnd) {
        UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (m_bVisible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
        const BOOL known = info.pointPos != CPoint(XTP_BARINFO_NO_POS, XTP_BARINFO_NO_POS);
        if (!known || (!IsFloating() && !m_pDockBar))
            flags |= SWP_NOMOVE;
        SetWindowPos(nullptr, info.pointPos.x, info.pointPos.y, 0, 0, flags);
    }
    if (IsFloating())
        RecalcLayout();
}

void CXTPToolBar::MergeLoadedState(CXTPToolBar* loaded, BOOL silent)
{
    if (!loaded || loaded == this)
        return;
    CXTPOriginalControls* mine = m_pControls->GetOriginalControls();
    CXTPOriginalControls* theirs = loaded->GetControls()->GetOriginalControls();
    BOOL keepNewOriginals = FALSE;
    if (mine && theirs && !mine->IsEqualTo(theirs)) {
        // The program's toolbar changed since the state was saved.
        if (silent || theirs->IsEqualTo(loaded->GetControls()))
            return;
        CString format;
        if (!format.LoadString(XTP_IDS_TOOLBAR_UPDATED))
            format = L"Due to a software update the toolbar '%s' has changed. Would you like to reset your "
                     L"customized toolbar and load the new one?";
        CString question;
        question.Format(format, static_cast<const wchar_t*>(m_strTitle));
        CWnd* site = GetSiteWindow();
        // The question runs a message loop, in which the frame may close with this bar: a bar
        // whose window went takes nothing of the loaded one.
        const HWND window = m_hWnd;
        if (XTPCommandBarsQuestion(site ? site->GetSafeHwnd() : nullptr, question, MB_YESNO | MB_ICONQUESTION) == IDYES)
            return;
        if (window && (!::IsWindow(window) || m_hWnd != window))
            return;
        keepNewOriginals = TRUE;
    } else if (mine && !theirs) {
        keepNewOriginals = TRUE;
    }
    if (mine)
        mine->InternalAddRef();
    // The running bar keeps its place: the loaded one never had a window or a dock bar.
    const int position = m_barPosition;
    const int type = m_barType;
    CopyFrom(loaded, FALSE);
    m_barPosition = position;
    m_barType = type;
    if (mine) {
        if (keepNewOriginals)
            m_pControls->SetOriginalControls(mine);
        else
            mine->InternalRelease();
    }
    m_pControls->SetParentBar(this);
    OnControlsChanged();
    RecalcLayout();
}

// ---- bars: collecting and references ---------------------------------------------------------------------

namespace {

// A loaded bar's references restored as a root: a menu below it that names it again is a loop.
void StateRestoreReferences(CXTPCommandBarList* list, CXTPCommandBar* bar)
{
    if (list->BeginReference(bar)) {
        bar->RestoreCommandBarReferences(list);
        (void)list->EndReference(bar);
    }
}

} // namespace

// Every control of the collection and of its originals (and theirs), visited once each; the
// chain of originals is cut at a depth no sane state reaches.
template <typename Visit>
static void StateForEachControl(CXTPControls* controls, Visit visit)
{
    for (int depth = 0; controls && depth < 8; ++depth) {
        for (int i = 0; i < controls->GetCount(); ++i)
            visit(controls->GetAt(i));
        controls = controls->GetOriginalControls();
    }
}

CXTPStatusBar* CXTPCommandBars::GetFrameStatusBar() const
{
    if (!m_pFrame || !m_pFrame->GetSafeHwnd())
        return nullptr;
    HWND window = ::GetDlgItem(m_pFrame->GetSafeHwnd(), AFX_IDW_STATUS_BAR);
    return window ? dynamic_cast<CXTPStatusBar*>(CWnd::FromHandlePermanent(window)) : nullptr;
}

void CXTPControls::CollectBarsForSaving(void* list)
{
    StateForEachControl(this, [list](CXTPControl* control) { control->CollectBarsForSaving(list); });
}

void CXTPControls::RestoreCommandBarReferences(void* list)
{
    StateForEachControl(this, [list](CXTPControl* control) { control->RestoreCommandBarReferences(list); });
}

void CXTPCommandBar::CollectBarsForSaving(void* list)
{
    auto* bars = static_cast<CXTPCommandBarList*>(list);
    if (!bars || bars->Contains(this))
        return;
    // The next free generated id: one above the highest so far (the list keeps that, so a state
    // of many bars is not scanned again for each).
    if (!IsKindOf(RUNTIME_CLASS(CXTPToolBar)) && (m_nBarID == 0 || m_nBarID > 0xFFFFFF)) {
        const int highest = bars->GetHighestBarId();
        if (highest < INT_MAX) {
            m_nBarID = std::max(kStateFirstGeneratedBarId, highest + 1);
        } else {
            // A toolbar loaded with the last id there is: nothing lies above it, so the first free
            // id past as many as the list holds (each one taken here moves that start on by one).
            int id = kStateFirstGeneratedBarId + bars->GetCount();
            while (bars->FindById(id))
                ++id;
            m_nBarID = id;
        }
    }
    InternalAddRef();
    bars->Add(this);
    if (m_pControls)
        m_pControls->CollectBarsForSaving(list);
}

void CXTPCommandBar::RestoreCommandBarReferences(void* list)
{
    if (m_pControls)
        m_pControls->RestoreCommandBarReferences(list);
}

void CXTPMenuBar::CollectBarsForSaving(void* list)
{
    CXTPToolBar::CollectBarsForSaving(list);
    POSITION position = m_pMDIMenus->GetStartPosition();
    while (position) {
        UINT menuId = 0;
        CXTPMenuBarMDIMenuInfo* info = nullptr;
        m_pMDIMenus->GetNextAssoc(position, menuId, info);
        if (info && info->m_pControls)
            info->m_pControls->CollectBarsForSaving(list);
    }
}

void CXTPMenuBar::RestoreCommandBarReferences(void* list)
{
    CXTPToolBar::RestoreCommandBarReferences(list);
    POSITION position = m_pMDIMenus->GetStartPosition();
    while (position) {
        UINT menuId = 0;
        CXTPMenuBarMDIMenuInfo* info = nullptr;
        m_pMDIMenus->GetNextAssoc(position, menuId, info);
        if (info && info->m_pControls)
            info->m_pControls->RestoreCommandBarReferences(list);
    }
}

void CXTPMenuBar::ExchangeProperties(CXTPPropExchange* px)
{
    if (!px)
        return;
    // The per-template sets travel beside the default menu's, so the bar shows that one while
    // it is written; the command bars switch back once the whole state is stored.
    if (px->IsStoring())
        CheckMdiMenusChanged();
    CXTPToolBar::ExchangeProperties(px);
    long resourceId = static_cast<long>(m_nIDResource);
    ExchangeLongPropertyDefault(px, L"ResourceId", resourceId, 0);
    if (px->IsStoring()) {
        std::vector<CXTPMenuBarMDIMenuInfo*> changed;
        POSITION position = m_pMDIMenus->GetStartPosition();
        while (position) {
            UINT menuId = 0;
            CXTPMenuBarMDIMenuInfo* info = nullptr;
            m_pMDIMenus->GetNextAssoc(position, menuId, info);
            if (info && info->m_bChanged && info->m_pControls)
                changed.push_back(info);
        }
        px->WriteCount(static_cast<DWORD>(changed.size()));
        for (size_t i = 0; i < changed.size(); ++i) {
            CString name;
            name.Format(L"%s%i", L"MDIMenu", static_cast<int>(i));
            CXTPPropExchangeSection section(px->GetSection(name));
            long id = static_cast<long>(changed[i]->m_nIDResource);
            ExchangeLongPropertyDefault(section.Get(), L"Id", id, 0);
            changed[i]->m_pControls->ExchangeProperties(section.Get());
        }
        return;
    }
    m_nIDResource = static_cast<UINT>(resourceId);
    if (px->m_nSchema <= 4)
        return;
    const DWORD count = px->ReadCount();
    if (!StateCountFits(px, count))
        AfxThrowArchiveException(CArchiveException::badIndex);
    for (DWORD i = 0; i < count; ++i) {
        CString name;
        name.Format(L"%s%i", L"MDIMenu", static_cast<int>(i));
        CXTPPropExchangeSection section(px->GetSection(name));
        long id = 0;
        ExchangeLongPropertyDefault(section.Get(), L"Id", id, 0);
        const UINT menuId = static_cast<UINT>(id);
        if (menuId && !m_pMDIMenus->Lookup(menuId)) {
            auto* info = new CXTPMenuBarMDIMenuInfo(m_pCommandBars, menuId);
            m_pMDIMenus->SetAt(menuId, info);
            info->m_pControls->ExchangeProperties(section.Get());
        } else {
            // A positional stream cannot skip a section: it is read and dropped.
            auto* scratch = new CXTPControls;
            scratch->SetCommandBars(m_pCommandBars);
            try {
                scratch->ExchangeProperties(section.Get());
            } catch (...) {
                scratch->InternalRelease();
                throw;
            }
            scratch->InternalRelease();
        }
    }
}

// ---- the control collection ------------------------------------------------------------------------------

void CXTPControls::ExchangeProperties(CXTPPropExchange* px)
{
    if (!px)
        return;
    const XTP_COMMANDBARS_PROPEXCHANGE_PARAM* params = StateParams(px);
    if (px->IsStoring()) {
        std::vector<CXTPControl*> saved;
        for (int i = 0; i < GetCount(); ++i) {
            if (ShouldSaveControl(GetAt(i)))
                saved.push_back(GetAt(i));
        }
        CXTPPropExchangeEnumeratorPtr enumerator(px->GetEnumerator(L"Control"));
        POSITION position = enumerator->GetPosition(static_cast<DWORD>(saved.size()));
        for (CXTPControl* control : saved) {
            if (!position)
                break;
            CXTPPropExchangeSection section(enumerator->GetNext(position));
            CObject* object = control;
            section->ExchangeObject(object, RUNTIME_CLASS(CXTPControl));
            control->ExchangeProperties(section.Get());
        }
        BOOL original = params && params->bSaveOriginalControls && m_pOriginalControls;
        ExchangeBoolProperty(px, L"OriginalControls", original, FALSE);
        if (original) {
            CXTPPropExchangeSection section(px->GetSection(L"OriginalControls"));
            m_pOriginalControls->ExchangeProperties(section.Get());
        }
        BOOL customized = FALSE;
        ExchangeBoolProperty(px, L"CustomizedControls", customized, FALSE);
        return;
    }

    const CXTPStateNesting nesting;
    RemoveAll();
    if (params && params->pCommandBars)
        m_pCommandBars = params->pCommandBars;
    CXTPPropExchangeEnumeratorPtr enumerator(px->GetEnumerator(L"Control"));
    POSITION position = enumerator->GetPosition();
    if (!StateCountFits(px, enumerator->GetCount()))
        AfxThrowArchiveException(CArchiveException::badIndex);
    while (position) {
        CXTPPropExchangeSection section(enumerator->GetNext(position));
        // (a keyed store's damaged "Count" ends at the first control it does not have)
        if (!XTPIsSectionPresent(section.Get()))
            break;
        CObject* object = nullptr;
        if (!section->ExchangeObject(object, RUNTIME_CLASS(CXTPControl)) || !object) {
            AfxDeleteObject(object);
            AfxThrowArchiveException(CArchiveException::badClass);
        }
        auto* control = static_cast<CXTPControl*>(object);
        InsertAt(control, -1);
        control->ExchangeProperties(section.Get());
    }
    Renumber();
    if (px->m_nSchema <= 2)
        return;
    BOOL original = FALSE;
    ExchangeBoolProperty(px, L"OriginalControls", original, FALSE);
    if (original) {
        auto* originals = new CXTPOriginalControls;
        originals->SetCommandBars(m_pCommandBars);
        SetOriginalControls(originals);
        CXTPPropExchangeSection section(px->GetSection(L"OriginalControls"));
        originals->ExchangeProperties(section.Get());
    }
    BOOL customized = FALSE;
    ExchangeBoolProperty(px, L"CustomizedControls", customized, FALSE);
    if (customized) {
        // An older form kept a third collection here that nothing uses any more.
        auto* scratch = new CXTPControls;
        scratch->SetCommandBars(m_pCommandBars);
        CXTPPropExchangeSection section(px->GetSection(L"CustomizedControls"));
        try {
            scratch->ExchangeProperties(section.Get());
        } catch (...) {
            scratch->InternalRelease();
            throw;
        }
        scratch->InternalRelease();
    }
}

// ---- CXTPCommandBars: the bar list --------------------------------------------------------------------------

void CXTPCommandBars::CollectBarsForSaving(CXTPCommandBarList* list, const XTP_COMMANDBARS_PROPEXCHANGE_PARAM& params)
{
    if (!list)
        return;
    for (int i = 0; i < GetCount(); ++i) {
        CXTPToolBar* toolBar = GetAt(i);
        if (params.bSaveOnlyCustomized && toolBar->IsBuiltIn() && !toolBar->NeedsSaving())
            continue;
        toolBar->CollectBarsForSaving(list);
    }
    for (int i = 0; i < m_pContextMenus->GetCount(); ++i) {
        CXTPCommandBar* menu = m_pContextMenus->GetAt(i);
        if (params.bSaveOnlyCustomized && !menu->GetControls()->IsChanged())
            continue;
        menu->CollectBarsForSaving(list);
    }
}

void CXTPCommandBars::SaveBarList(CXTPPropExchange* px, CXTPCommandBarList* list)
{
    CXTPPropExchangeSection section(px->GetSection(L"CommandBars"));
    CXTPPropExchangeEnumeratorPtr enumerator(section->GetEnumerator(L"CommandBar"));
    POSITION position = enumerator->GetPosition(static_cast<DWORD>(list->GetCount()));
    for (int i = 0; i < list->GetCount() && position; ++i) {
        CXTPCommandBar* bar = list->GetAt(i);
        CXTPPropExchangeSection barSection(enumerator->GetNext(position));
        CObject* object = bar;
        barSection->ExchangeObject(object, RUNTIME_CLASS(CXTPCommandBar));
        bar->ExchangeProperties(barSection.Get());
    }
}

BOOL CXTPCommandBars::LoadBarList(CXTPPropExchange* px, CXTPCommandBarList* list)
{
    int classCount = 0;
    if (!XTPCommandBarsStreamClasses(&classCount) || classCount == 0)
        return FALSE;
    CXTPPropExchangeSection section(px->GetSection(L"CommandBars"));
    CXTPPropExchangeEnumeratorPtr enumerator(section->GetEnumerator(L"CommandBar"));
    POSITION position = enumerator->GetPosition();
    if (!StateCountFits(section.Get(), enumerator->GetCount()) || enumerator->GetCount() > kStateMaxStreamBars)
        return FALSE;
    int toolBars = 0;
    while (position) {
        CXTPPropExchangeSection barSection(enumerator->GetNext(position));
        if (!XTPIsSectionPresent(barSection.Get()))
            return FALSE;
        CObject* object = nullptr;
        if (!barSection->ExchangeObject(object, RUNTIME_CLASS(CXTPCommandBar)) || !object) {
            AfxDeleteObject(object);
            return FALSE;
        }
        auto* bar = static_cast<CXTPCommandBar*>(object);
        // In the list before it is read, so that a failure in its controls releases it too.
        list->Add(bar);
        // Every toolbar gets a window of its own when it is merged.
        if (bar->IsKindOf(RUNTIME_CLASS(CXTPToolBar)) && ++toolBars > kStateMaxStreamToolBars)
            return FALSE;
        bar->ExchangeProperties(barSection.Get());
        bar->GetControls()->Renumber();
    }
    return TRUE;
}

void CXTPCommandBars::MergeLoadedBars(CXTPCommandBarList* list, BOOL silent)
{
    if (!list)
        return;
    // The toolbars that now stand for the loaded ones, told once every bar is in (OnLoaded); one
    // reference each, since what they tell the site may take them off.
    std::vector<CXTPToolBar*> merged;
    const CWndEndWatch barsEnd(GetEndMark());
    const HWND siteWindow = m_pFrame ? m_pFrame->GetSafeHwnd() : nullptr;
    // A stream may hold thousands of bars: each is looked up by id once, in maps made here (the
    // first bar of an id is the one found, as GetToolBarById and FindById find it). The frame's
    // layout is the caller's: loading the state lays it out once the placements are applied.
    std::unordered_map<int, CXTPToolBar*> toolBars;
    for (int i = GetCount() - 1; i >= 0; --i) {
        if (GetAt(i)->GetBarID() != 0)
            toolBars[GetAt(i)->GetBarID()] = GetAt(i);
    }
    std::unordered_map<int, CXTPCommandBar*> contextMenus;
    for (int i = m_pContextMenus->GetCount() - 1; i >= 0; --i)
        contextMenus[m_pContextMenus->GetAt(i)->GetBarID()] = m_pContextMenus->GetAt(i);
    for (int i = 0; i < list->GetCount(); ++i) {
        CXTPCommandBar* bar = list->GetAt(i);
        if (bar->IsKindOf(RUNTIME_CLASS(CXTPToolBar))) {
            auto* loaded = static_cast<CXTPToolBar*>(bar);
            StateRestoreReferences(list, loaded);
            const auto found = toolBars.find(loaded->GetBarID());
            CXTPToolBar* existing = found == toolBars.end() ? nullptr : found->second;
            if (existing) {
                if (existing != loaded) {
                    existing->MergeLoadedState(loaded, silent);
                    // A frame closed while the merge asked about a changed toolbar took these
                    // command bars with it: the load stops at once, and the bars merged so far
                    // are let go without hearing of a load into a closed frame.
                    if (barsEnd.Ended() || (siteWindow && !::IsWindow(siteWindow))) {
                        for (CXTPToolBar* toolBar : merged)
                            toolBar->InternalRelease();
                        return;
                    }
                }
                existing->InternalAddRef();
                merged.push_back(existing);
                continue;
            }
            // A toolbar the running bars lack goes where the stream says it stood, docked at its
            // side or floating; the placements read next move it when they name it. A state that
            // names it nowhere (cut short, or made by hand) would otherwise leave it a bare child
            // window of the site, in no dock bar, that nothing ever places.
            int position = loaded->GetPosition();
            if (position < xtpBarTop || position > xtpBarFloating)
                position = xtpBarTop;
            // The list keeps its own reference; the command bars take one of theirs.
            loaded->InternalAddRef();
            const CString title = loaded->GetTitle();
            if (AddToolBar(loaded, title, position)) {
                // (a floating bar sizes its window; a docked one waits for the frame's layout)
                loaded->RecalcLayout();
                // told as any new toolbar is: a frame with a rebar takes it as a band
                AddToolBarBand(loaded);
                if (loaded->GetBarID() != 0)
                    toolBars.emplace(loaded->GetBarID(), loaded);
                loaded->InternalAddRef();
                merged.push_back(loaded);
            }
            continue;
        }
        if (!bar->IsKindOf(RUNTIME_CLASS(CXTPPopupBar)) || !static_cast<CXTPPopupBar*>(bar)->IsContextMenu())
            continue;
        StateRestoreReferences(list, bar);
        const auto found = contextMenus.find(bar->GetBarID());
        CXTPCommandBar* existing = found == contextMenus.end() ? nullptr : found->second;
        if (existing && existing != bar) {
            CXTPControls* controls = existing->GetControls();
            CXTPOriginalControls* originals = controls->GetOriginalControls();
            if (originals)
                originals->InternalAddRef();
            controls->CopyFrom(bar->GetControls(), FALSE);
            if (originals)
                controls->SetOriginalControls(originals);
        } else if (!existing) {
            bar->InternalAddRef();
            m_pContextMenus->Add(bar);
            contextMenus.emplace(bar->GetBarID(), bar);
            if (!bar->GetControls()->GetOriginalControls())
                bar->GetControls()->CreateOriginalControls();
        }
    }
    for (CXTPToolBar* toolBar : merged) {
        toolBar->OnLoaded();
        toolBar->InternalRelease();
    }
}

BOOL CXTPCommandBars::SaveControlsStream(CFile* file, const XTP_COMMANDBARS_PROPEXCHANGE_PARAM& params)
{
    if (!file)
        return FALSE;
    CXTPCommandBarList list(this);
    try {
        CollectBarsForSaving(&list, params);
        CArchive archive(file, CArchive::store, kStateArchiveBufferBytes);
        CXTPPropExchangeSection px(new CXTPPropExchangeArchive(archive));
        px->m_pContext = const_cast<XTP_COMMANDBARS_PROPEXCHANGE_PARAM*>(&params);
        SaveBarList(px.Get(), &list);
        px.Reset();
        archive.Close();
    } catch (const CException&) {
        return FALSE;
    } catch (const std::exception&) {
        return FALSE;
    }
    return TRUE;
}

BOOL CXTPCommandBars::LoadControlsFromFile(CFile* file, BOOL silent)
{
    if (!file)
        return FALSE;
    XTP_COMMANDBARS_PROPEXCHANGE_PARAM params;
    params.bLoadSilent = silent;
    params.pCommandBars = this;
    CXTPCommandBarList list(this);
    try {
        file->SeekToBegin();
        CArchive archive(file, CArchive::load, kStateArchiveBufferBytes);
        CXTPPropExchangeSection px(new CXTPPropExchangeArchive(archive));
        px->m_pContext = &params;
        if (!LoadBarList(px.Get(), &list))
            return FALSE;
    } catch (const CException&) {
        return FALSE;
    } catch (const std::exception&) {
        return FALSE;
    }
    MergeLoadedBars(&list, silent);
    return TRUE;
}

// ---- CXTPCommandBars: placements ------------------------------------------------------------------------------

void CXTPCommandBars::GetBarStateInfo(CXTPBarStateInfo& state) const
{
    state.m_arrBarInfo.clear();
    for (int i = 0; i < GetCount(); ++i) {
        CXTPToolBarInfo info;
        info.FromToolBar(GetAt(i));
        state.m_arrBarInfo.push_back(info);
    }
}

void CXTPCommandBars::SetBarStateInfo(CXTPBarStateInfo& state)
{
    std::vector<CXTPToolBar*> placed;
    for (CXTPToolBarInfo& info : state.m_arrBarInfo) {
        CXTPToolBar* bar = GetToolBarById(info.nBarID);
        // Two records of one bar: the first one places it.
        if (!bar || std::find(placed.begin(), placed.end(), bar) != placed.end())
            continue;
        placed.push_back(bar);
        info.pBar = bar;
        if (info.bFloating) {
            if (!bar->IsFloating() && FloatCommandBar(bar))
                bar->CreateBarWindow(m_pFrame, TRUE);
        } else if (bar->IsFloating() || !bar->GetDockBar()) {
            int side = info.uMRUDockPosition;
            if (side < xtpBarTop || side > xtpBarRight)
                side = xtpBarTop;
            CXTPDockBar* dockBar = GetDockBar(side);
            if (dockBar && bar->CreateBarWindow(dockBar, FALSE))
                DockCommandBar(bar, nullptr, dockBar);
        }
        bar->ApplyPlacement(info);
    }
    RelayoutFrame(TRUE);
}

void CXTPCommandBars::SaveDockBarsState(const wchar_t* profileName)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    for (int side = 0; side < 4; ++side) {
        const CString section = StateSection(L"%s-DockBar%d", profileName, side);
        StateEmptySection(app, section);
        CXTPDockBar* dockBar = m_pDocks[side];
        int written = 0;
        if (dockBar && dockBar->GetEntryCount() > 1) {
            BOOL lastWasRowEnd = FALSE;
            for (int i = 0; i < dockBar->GetEntryCount(); ++i) {
                CXTPToolBar* entry = dockBar->GetEntry(i);
                if (!entry && lastWasRowEnd)
                    continue;
                lastWasRowEnd = entry == nullptr;
                CString key;
                key.Format(L"Bar#%d", written++);
                app->WriteProfileInt(section, key, entry ? entry->GetBarID() : 0);
            }
        }
        if (written > 0) {
            app->WriteProfileInt(section, L"Bars", written);
        } else if (HKEY key = app->GetSectionKey(section)) {
            // An empty dock bar still has its (empty) section.
            ::RegCloseKey(key);
        }
    }
    if (CXTPStatusBar* statusBar = GetFrameStatusBar())
        statusBar->SaveState(profileName);
    else
        app->WriteProfileString(profileName, L"StatusBar", nullptr);
}

void CXTPCommandBars::LoadDockBarsState(const wchar_t* profileName)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    // First every saved row, each bar claimed by the first entry naming it; then every dock bar
    // gets its saved entries followed by those of its own that no saved row claimed.
    std::vector<CXTPToolBar*> saved[4];
    std::vector<CXTPToolBar*> claimed;
    for (int side = 0; side < 4; ++side) {
        const CString section = StateSection(L"%s-DockBar%d", profileName, side);
        const int count = std::min(StateProfileInt(app, section, L"Bars", 0), XTP_BARSTATE_MAX_ENTRIES);
        if (count <= 1 || !m_pDocks[side])
            continue;
        for (int i = 0; i < count; ++i) {
            CString key;
            key.Format(L"Bar#%d", i);
            const int barId = StateProfileInt(app, section, key, kStateMissing);
            if (barId == kStateMissing)
                break;
            CXTPToolBar* bar = GetToolBarById(barId);
            if (bar && std::find(claimed.begin(), claimed.end(), bar) != claimed.end())
                bar = nullptr;
            if (bar)
                claimed.push_back(bar);
            saved[side].push_back(bar);
        }
    }
    for (int side = 0; side < 4; ++side) {
        CXTPDockBar* dockBar = m_pDocks[side];
        if (!dockBar)
            continue;
        // (also for a dock bar without saved rows: it lets go of the bars that moved away)
        std::vector<CXTPToolBar*> entries = saved[side];
        entries.push_back(nullptr);
        for (int i = 0; i < dockBar->GetEntryCount(); ++i) {
            CXTPToolBar* entry = dockBar->GetEntry(i);
            if (entry && std::find(claimed.begin(), claimed.end(), entry) != claimed.end())
                continue;
            entries.push_back(entry);
        }
        dockBar->SetEntries(entries);
        for (CXTPToolBar* bar : saved[side]) {
            if (!bar)
                continue;
            if (!bar->GetSafeHwnd() || ::GetParent(bar->GetSafeHwnd()) != dockBar->GetSafeHwnd()) {
                // A floating window takes the child style first, then the dock bar as its parent:
                // the style alone leaves it a window of its own beside the frame.
                if (bar->IsFloating() || !bar->GetSafeHwnd())
                    bar->CreateBarWindow(dockBar, FALSE);
                if (bar->GetSafeHwnd() && ::GetParent(bar->GetSafeHwnd()) != dockBar->GetSafeHwnd())
                    bar->SetParent(dockBar);
            }
            bar->SetDockBar(dockBar);
            bar->SetPosition(side);
        }
    }
    if (CXTPStatusBar* statusBar = GetFrameStatusBar())
        statusBar->LoadState(profileName);
}

// ---- CXTPCommandBars: the whole state ---------------------------------------------------------------------------

CString CXTPCommandBars::GetControlsFileName(const wchar_t* profileName) const
{
    if (!m_strControlsFileName.IsEmpty())
        return m_strControlsFileName;
    CString name(profileName);
    name.Replace(L'\\', L'_');
    CWinApp* app = AfxGetApp();
    wchar_t appData[MAX_PATH] = {};
    if (app && app->m_pszAppName && *app->m_pszAppName &&
        SUCCEEDED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, appData))) {
        CString folder(appData);
        folder += L"\\";
        folder += app->m_pszAppName;
        ::CreateDirectoryW(folder, nullptr);
        const DWORD attributes = ::GetFileAttributesW(folder);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return folder + L"\\" + name;
    }
    wchar_t module[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return CString();
    CString path;
    path.Format(L"%s-%s", module, profileName);
    return path;
}

void CXTPCommandBars::SaveBarStateProfile(const wchar_t* profileName, BOOL onlyCustomized)
{
    CWinApp* app = AfxGetApp();
    if (app && profileName && *profileName) {
        OnSetPreviewMode(FALSE);
        CXTPBarStateInfo state;
        GetBarStateInfo(state);
        state.SaveState(profileName);
        SaveDockBarsState(profileName);

        if (m_bCustomizeAvail) {
            XTP_COMMANDBARS_PROPEXCHANGE_PARAM params;
            params.bSaveOnlyCustomized = onlyCustomized;
            params.pCommandBars = this;
            const CString section = StateSection(L"%s-Controls", profileName);
            CXTPZipMemFile file;
            // A stream that could not be written leaves the last good customisation in place.
            if (SaveControlsStream(&file, params)) {
                BYTE* bytes = nullptr;
                DWORD size = 0;
                file.DetachCompressed(bytes, size);
                const CString path = size > kStateMaxProfileStreamBytes ? GetControlsFileName(profileName) : CString();
                if (!path.IsEmpty()) {
                    if (StateWriteFileReplacing(path, bytes, size)) {
                        app->WriteProfileString(section, L"Controls", path);
                        app->WriteProfileInt(section, L"LoadFromFile", 1);
                    }
                } else {
                    app->WriteProfileBinary(section, L"Controls", bytes, size);
                    app->WriteProfileInt(section, L"LoadFromFile", 0);
                }
                std::free(bytes);
            }
        }
        if (CXTPMenuBar* menuBar = GetMenuBar()) {
            if (menuBar->IsSwitchedBackForSaving())
                menuBar->RestoreActiveMdiMenu();
        }
        m_pOptions->bDirtyState = FALSE;
    }
    // The shortcuts follow the bars.
    m_pShortcutManager->SaveToProfile(profileName);
}

void CXTPCommandBars::LoadBarStateProfile(const wchar_t* profileName, BOOL silent)
{
    CWinApp* app = AfxGetApp();
    // The question about a changed toolbar runs a message loop: a frame closed there releases
    // these command bars with it. Held for the call; once the frame is gone nothing more is
    // applied and the frame's object is not asked for.
    CXTPReferenceHold<CXTPCommandBars> hold(this);
    const HWND site = m_pFrame ? m_pFrame->GetSafeHwnd() : nullptr;
    const auto siteGone = [&] { return site && !::IsWindow(site); };
    if (app && profileName && *profileName) {
        try {
            // The merge and the placements ask for the frame's layout at every bar they change
            // (a merged toolbar, a docked or moved one): held here, the frame is laid out once,
            // below, when the whole state is in.
            ScopedValue holdLayout(m_bLayoutLocked, TRUE);
            LoadBarStateSections(app, profileName, silent);
        } catch (const CException&) {
            // Out of memory part way (the framework's form or the standard one): the load ends
            // as a failed one. What was applied before stays; the bars stay whole either way.
        } catch (const std::exception&) {
        }
        if (siteGone()) {
            // (the frame's object went with its window: these bars, let go below, must not reach it)
            m_pFrame = nullptr;
            return;
        }
        RelayoutFrame(TRUE);
        m_pOptions->bDirtyState = FALSE;
    }
    try {
        m_pShortcutManager->LoadFromProfile(profileName);
    } catch (const CException&) {
    } catch (const std::exception&) {
    }
}

void CXTPCommandBars::LoadBarStateSections(CWinApp* app, const wchar_t* profileName, BOOL silent)
{
    if (m_bCustomizeAvail) {
        const CString section = StateSection(L"%s-Controls", profileName);
        CXTPZipMemFile file;
        BOOL haveData = FALSE;
        if (StateProfileInt(app, section, L"LoadFromFile", 0) != 0) {
            const CString path = app->GetProfileString(section, L"Controls", L"");
            haveData = !path.IsEmpty() && file.LoadFromFile(path);
        } else {
            ProfileExchangeHolder px(TRUE, section);
            BYTE* data = nullptr;
            DWORD size = 0;
            if (px.Get() && px->ExchangeBlob(L"Controls", data, size) && data && size > 0) {
                file.AttachCompressed(data, size, TRUE);
                haveData = TRUE;
            } else {
                std::free(data);
            }
        }
        const HWND site = m_pFrame ? m_pFrame->GetSafeHwnd() : nullptr;
        if (haveData && file.GetLength() > 0)
            (void)LoadControlsFromFile(&file, silent);
        // (a frame closed during the merge's question has no bars left to place)
        if (site && !::IsWindow(site))
            return;
    }
    CXTPBarStateInfo state;
    state.LoadState(profileName);
    LoadDockBarsState(profileName);
    SetBarStateInfo(state);
}

// ---- nesting of stored levels ------------------------------------------------------------------------

// The levels being read on this thread, one inside the other (see XTPStateNesting.h). A bar's
// controls, their originals and what an older form kept there; a ribbon's tabs, groups and the
// control tabs a group may hold.
static thread_local int t_stateNesting = 0;

CXTPStateNesting::CXTPStateNesting()
{
    if (t_stateNesting >= kMaxLevels)
        AfxThrowArchiveException(CArchiveException::badSchema);
    ++t_stateNesting;
}

CXTPStateNesting::~CXTPStateNesting()
{
    --t_stateNesting;
}
