/*
 * Loads damaged command-bar state into a frame and judges what comes out. A profile is put into
 * the registry (PutProfile), and a CHostileBarsFrame is made, which builds its menu bar, three
 * built-in toolbars and a context menu and then loads the state. LoadAndCheck times that load,
 * checks the frame's layout, placement and menus, and checks that the load wrote nothing to the
 * registry. It compares the bars against a fresh frame's signature to tell a load that changed
 * something from one that was refused. MakeCommandBarsState runs the same frame through Customize
 * and a save to produce the profile, controls stream and stored value that CommandBarsLoader turns
 * into seeds.
 */
#include "tests/hostile/commandbars/HostileCommandBars.h"

#include "tests/hostile/HostileRecordingArchive.h"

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
#include "toolkit/commandbars/XTPMenuBar.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/commandbars/XTPTabClientWnd.h"
#include "toolkit/commandbars/XTPToolBar.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPZipMemFile.h"

#include "framework/Archive.h"
#include "framework/window/WinApp.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <set>

namespace hostile {

namespace {

// The section name handed to both LoadCommandBars and SaveCommandBars, so a frame reads back
// exactly what the previous one saved.
constexpr wchar_t kProfileName[] = L"CommandBars";
// Where a long controls stream goes (the program keeps it in a hidden file beside its profile).
constexpr DWORD kProfileStreamBytes = 16000;
// Menus are measured and drawn up to this many: a damaged state may hold more than any frame.
constexpr size_t kMaxCheckedPopups = 2000;

// OnCreate resets this, so every frame hands out the same command IDs in the same order; Signature
// compares those IDs against the fresh frame's.
int g_nextCommand = kHostileFirstCommand;

int NextCommand()
{
    return g_nextCommand++;
}

// Each control gets the next command ID; when Add gives back null, no caption is set and null is
// returned.
CXTPControl* AddControl(CXTPCommandBar* bar, int type, const wchar_t* caption)
{
    CXTPControl* control = bar->GetControls()->Add(type, NextCommand());
    if (control)
        control->SetCaption(caption);
    return control;
}

// The caller builds the control; the pointer AddPrepared returns is the one captioned and
// returned.
CXTPControl* AddSpecial(CXTPCommandBar* bar, CXTPControl* control, const wchar_t* caption)
{
    control = bar->GetControls()->AddPrepared(control, NextCommand());
    if (control)
        control->SetCaption(caption);
    return control;
}

// A menu of plain items and one nested menu, for popup controls.
void FillMenu(CXTPCommandBar* menu, int depth)
{
    // Worked: depth 2 gives Open, Check and More, More holding Open, Check and More again, the
    // last holding only Open and Check; so three levels, each taking two or three command IDs.
    AddControl(menu, xtpControlButton, L"&Open");
    AddControl(menu, xtpControlCheckBox, L"&Check");
    if (depth > 0) {
        if (CXTPControl* nested = AddControl(menu, xtpControlPopup, L"&More"))
            if (CXTPCommandBar* sub = nested->GetSubBar())
                FillMenu(sub, depth - 1);
    }
}

std::string ExportProfile()
{
    return ExportCommandBarsProfile();
}

// Declared ahead so PutProfile can reach it before its definition.
const std::string& FreshSignature();

// The first call to FreshSignature deletes the profile key and makes a frame over nothing; were it
// first run after the import, it would wipe the state just put in place.
void PutProfile(const std::vector<uint8_t>& text)
{
    // (the fresh frame's bars are known before any state is put in place: they come from an
    // empty profile)
    FreshSignature();
    PutCommandBarsProfile(text);
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace

// Replaces the "Controls" value of the controls section in a profile text by the stored form:
// the profile keeps it as a binary value, a long one goes to a file named in the profile.
std::string WithStoredControls(const std::string& profile, const std::vector<uint8_t>& stored)
{
    // Any existing controls section is dropped first, so the profile ends up holding exactly one.
    std::string text = WithoutControls(profile);
    const std::string section = "<Key Name=\"CommandBars-Controls\">";
    std::string values;
    // Above kProfileStreamBytes the value goes to a temporary file; the process ID in its name
    // keeps concurrent workers from writing the same file.
    if (stored.size() > kProfileStreamBytes) {
        wchar_t folder[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, folder);
        const std::wstring path = std::wstring(folder) + L"hostile-controls-" + std::to_wstring(::GetCurrentProcessId());
        // CREATE_ALWAYS replaces a file left by an earlier load; if the file cannot be made, the
        // profile still names its path.
        HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            ::WriteFile(file, stored.data(), static_cast<DWORD>(stored.size()), &written, nullptr);
            ::CloseHandle(file);
        }
        values = "<Value Name=\"Controls\" Type=\"1\">" + Utf8(path) + "</Value><Value Name=\"LoadFromFile\" Type=\"4\">1</Value>";
    } else {
        // Each byte becomes two lowercase hex digits (0x0a gives "0a"); digits has room for the
        // two and the terminator.
        std::string hex;
        char digits[3];
        for (uint8_t b : stored) {
            std::snprintf(digits, sizeof(digits), "%02x", b);
            hex += digits;
        }
        values = "<Value Name=\"Controls\" Type=\"3\">" + hex + "</Value><Value Name=\"LoadFromFile\" Type=\"4\">0</Value>";
    }
    // The new section goes before the last closing Registry tag, or at the end of the text if
    // there is none.
    const size_t close = text.rfind("</Registry>");
    text.insert(close == std::string::npos ? text.size() : close, section + values + "</Key>");
    return text;
}

// Compresses the controls stream as the program stores it; an empty input writes nothing and
// yields whatever the empty compressor detaches.
std::vector<uint8_t> CompressControls(const std::vector<uint8_t>& raw)
{
    CXTPZipMemFile file;
    if (!raw.empty())
        file.Write(raw.data(), static_cast<UINT>(raw.size()));
    BYTE* bytes = nullptr;
    DWORD size = 0;
    // The detached buffer is the caller's here: it is copied into the vector and then released
    // with std::free; if it stays null with size 0, the vector is empty and free does nothing.
    file.DetachCompressed(bytes, size);
    std::vector<uint8_t> out(bytes, bytes + size);
    std::free(bytes);
    return out;
}

namespace {

std::vector<uint8_t> Compress(const std::vector<uint8_t>& raw)
{
    return CompressControls(raw);
}

// Stops once the queue is empty or after 10000 messages, so a window that keeps posting cannot
// hold the check forever.
void Pump()
{
    MSG message;
    for (int i = 0; i < 10000 && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// Where each shown toolbar is: inside its dock bar when docked, on the screen when floating,
// where the user can reach it (and from where it would be saved again). The first one out of
// place, or empty.
std::string CheckPlacement(CXTPCommandBars* bars)
{
    // The virtual screen spans all monitors, so a bar floating on a second screen still counts as
    // reachable.
    const CRect screen(CPoint(::GetSystemMetrics(SM_XVIRTUALSCREEN), ::GetSystemMetrics(SM_YVIRTUALSCREEN)),
                       CSize(::GetSystemMetrics(SM_CXVIRTUALSCREEN), ::GetSystemMetrics(SM_CYVIRTUALSCREEN)));
    const auto text = [](const CRect& r) {
        return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
               std::to_string(r.bottom) + ")";
    };
    for (int i = 0; i < bars->GetCount(); ++i) {
        CXTPToolBar* bar = bars->GetAt(i);
        // Bars without a window or hidden are not placed anywhere the user sees, so they are
        // skipped.
        if (!bar->GetSafeHwnd() || !bar->IsWindowVisible())
            continue;
        CRect rect;
        bar->GetWindowRect(&rect);
        const std::string name = "toolbar " + std::to_string(bar->GetBarID());
        if (bar->IsFloating()) {
            CRect shown;
            // A floating bar fails only when no part of it overlaps the screen; a partly visible
            // one passes.
            if (!shown.IntersectRect(&rect, &screen))
                return name + " floats off the screen at " + text(rect);
            continue;
        }
        CXTPDockBar* dockBar = bar->GetDockBar();
        // A docked bar whose dock bar has no window has nothing to be measured against and is
        // skipped.
        if (!dockBar || !dockBar->GetSafeHwnd())
            continue;
        CRect dock;
        dockBar->GetWindowRect(&dock);
        CRect both;
        // The intersection equals the bar's rectangle only when the bar lies wholly inside the
        // dock; e.g. bar (0,0,100,30) in dock (0,0,80,30) gives (0,0,80,30), which is reported.
        both.IntersectRect(&rect, &dock);
        if (both != rect)
            return name + " lies at " + text(rect) + ", outside its dock bar " + text(dock);
    }
    return std::string();
}

// What a loaded frame must still be: its own bars there with their windows, laid out and painted,
// each where the user can reach it. The first thing wrong, or empty.
std::string CheckFrame(CHostileBarsFrame* frame)
{
    CXTPCommandBars* bars = frame->GetCommandBars();
    if (!bars)
        return "the frame has no command bars";
    CXTPMenuBar* menuBar = bars->GetMenuBar();
    if (!menuBar || !menuBar->GetSafeHwnd())
        return "the menu bar is gone";
    // The built-in toolbars are looked up by the IDs OnCreate gave them; a state that removes or
    // replaces one is a fault.
    for (int id : {kHostileStandardBar, kHostileExtrasBar, kHostilePanelBar}) {
        CXTPToolBar* bar = bars->GetToolBarById(id);
        if (!bar || !bar->GetSafeHwnd())
            return "built-in toolbar " + std::to_string(id) + " is gone";
    }
    // Layout and a full synchronous paint run before any rectangle is read, so the loaded state is
    // laid out and drawn at least once, and inside the timed part of LoadAndCheck.
    frame->RecalcLayout();
    ::RedrawWindow(frame->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    for (int i = 0; i < bars->GetCount(); ++i) {
        CXTPToolBar* bar = bars->GetAt(i);
        if (bar->GetSafeHwnd() && bar->IsWindowVisible()) {
            CRect rect;
            bar->GetWindowRect(&rect);
            // Checks stop at the first bad rectangle; only placement is checked after the sizes
            // pass.
            if (rect.Width() < 0 || rect.Height() < 0 || rect.Width() > 32767 || rect.Height() > 32767)
                return "toolbar " + std::to_string(bar->GetBarID()) + " is laid out " + std::to_string(rect.Width()) +
                       " x " + std::to_string(rect.Height());
        }
    }
    return CheckPlacement(bars);
}

// Every menu the frame can reach, measured and drawn as it would be when it opens.
std::string CheckMenus(CHostileBarsFrame* frame)
{
    CXTPCommandBars* bars = frame->GetCommandBars();
    // Depth-first walk from every toolbar and context menu; seen stops repeats, as with a menu
    // shared between two drop-downs, and loops between menus.
    std::vector<CXTPCommandBar*> pending;
    std::set<CXTPCommandBar*> seen;
    for (int i = 0; i < bars->GetCount(); ++i)
        pending.push_back(bars->GetAt(i));
    for (int i = 0; i < bars->GetContextMenus()->GetCount(); ++i)
        pending.push_back(bars->GetContextMenus()->GetAt(i));
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    // Drawing goes into a 64 x 64 memory bitmap, never to the screen; GDI clips whatever falls
    // outside it.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 64, 64);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    CDC* dc = AfxDcFromHandle(memory);
    // kMaxCheckedPopups bounds the walk even when a state holds more distinct bars than any frame
    // would.
    while (!pending.empty() && seen.size() < kMaxCheckedPopups) {
        CXTPCommandBar* bar = pending.back();
        pending.pop_back();
        if (!bar || !seen.insert(bar).second)
            continue;
        // Only popup bars are measured and drawn here; toolbars were laid out and painted by
        // CheckFrame.
        if (bar->IsKindOf(RUNTIME_CLASS(CXTPPopupBar))) {
            const CSize size = bar->ComputeLayout(0, 0);
            bar->DrawBar(dc, CRect(0, 0, size.cx, size.cy));
        }
        for (int i = 0; i < bar->GetControlCount(); ++i)
            if (CXTPCommandBar* sub = bar->GetControl(i)->GetSubBar())
                pending.push_back(sub);
    }
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    // No fault is ever reported as text: the walk only gives a damaged state the chance to crash
    // or hang while being measured and drawn.
    return std::string();
}

// The bars the frame shows, as text: equal to the fresh frame's when a load changed nothing.
std::string Signature(CHostileBarsFrame* frame)
{
    std::string text;
    CXTPCommandBars* bars = frame->GetCommandBars();
    // A frame without command bars gives empty text; each control contributes its ID followed
    // directly by its caption.
    for (int i = 0; bars && i < bars->GetCount(); ++i) {
        CXTPToolBar* bar = bars->GetAt(i);
        text += "bar " + std::to_string(bar->GetBarID()) + ":";
        for (int j = 0; j < bar->GetControlCount(); ++j)
            text += " " + std::to_string(bar->GetControl(j)->GetID()) + Utf8(bar->GetControl(j)->GetCaption().GetString());
        text += "\n";
    }
    return text;
}

// Everything the load left that the user sees, as text (for comparing two builds' loads): each
// toolbar with its place and its window's rectangle, each dock bar's rows, and every bar's
// controls, menus included, as far as the menu check walks them.
std::string LoadedState(CHostileBarsFrame* frame)
{
    std::string text;
    CXTPCommandBars* bars = frame->GetCommandBars();
    if (!bars)
        return "no command bars";
    const auto rect = [](HWND window) {
        CRect r;
        if (!window || !::GetWindowRect(window, &r))
            return std::string("-");
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    };
    std::vector<CXTPCommandBar*> pending;
    for (int i = 0; i < bars->GetCount(); ++i) {
        CXTPToolBar* bar = bars->GetAt(i);
        text += "toolbar " + std::to_string(bar->GetBarID()) + " " + bar->GetRuntimeClass()->m_lpszClassName + " '" +
                Utf8(bar->GetTitle().GetString()) + "' visible " + std::to_string(bar->IsVisible()) + " shown " +
                std::to_string(bar->GetSafeHwnd() && bar->IsWindowVisible()) + " position " +
                std::to_string(bar->GetPosition()) + " window " + rect(bar->GetSafeHwnd()) + "\n";
        pending.push_back(bar);
    }
    // The four sides are read by index 0 to 3; a null entry is written as "|", so breaks between
    // rows stay visible.
    for (int side = 0; side < 4; ++side) {
        CXTPDockBar* dock = bars->GetDockBar(side);
        text += "dock " + std::to_string(side) + ":";
        for (int i = 0; dock && i < dock->GetEntryCount(); ++i)
            text += " " + (dock->GetEntry(i) ? std::to_string(dock->GetEntry(i)->GetBarID()) : std::string("|"));
        text += "\n";
    }
    for (int i = 0; i < bars->GetContextMenus()->GetCount(); ++i)
        pending.push_back(bars->GetContextMenus()->GetAt(i));
    // Reversed so that popping from the back visits the toolbars in order first, then the context
    // menus, each with its submenus depth-first.
    std::reverse(pending.begin(), pending.end());
    std::set<CXTPCommandBar*> seen;
    while (!pending.empty() && seen.size() < kMaxCheckedPopups) {
        CXTPCommandBar* bar = pending.back();
        pending.pop_back();
        if (!bar || !seen.insert(bar).second)
            continue;
        text += "bar " + std::to_string(bar->GetBarID()) + ":";
        for (int i = 0; i < bar->GetControlCount(); ++i) {
            CXTPControl* control = bar->GetControl(i);
            text += " [" + std::to_string(control->GetType()) + " " + std::to_string(control->GetID()) + " '" +
                    Utf8(control->GetCaption().GetString()) + "' " + std::to_string(control->GetFlags()) + " " +
                    std::to_string(control->GetHideFlags()) + " " + std::to_string(control->GetBeginGroup()) + " " +
                    std::to_string(control->GetStyle()) + " " + std::to_string(control->GetIconId()) + "]";
            if (CXTPCommandBar* sub = control->GetSubBar())
                pending.push_back(sub);
        }
        text += "\n";
    }
    return text;
}

const std::string& FreshSignature()
{
    // Computed once per process on first use: the key is deleted so the frame loads nothing.
    // DestroyWindow bypasses WM_CLOSE, so OnClose's save never writes this frame's state back; a
    // failed Make leaves the signature empty for good.
    static const std::string signature = [] {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, ProfileKey().c_str());
        CHostileBarsFrame* frame = CHostileBarsFrame::Make();
        std::string text = frame ? Signature(frame) : std::string();
        if (frame)
            frame->DestroyWindow();
        Pump();
        return text;
    }();
    return signature;
}

// Creates the frame over the profile as it is in the registry now, checks it and closes it.
Result LoadAndCheck(const FrameCheck& extra = FrameCheck())
{
    const std::string& fresh = FreshSignature();
    // The profile as imported, before the frame exists; any difference afterwards was written by
    // the load or the checks.
    const std::string before = ExportProfile();
    // Installed for this scope, so any box the load opens is answered No and its time counted.
    AnswerQuestions answers;
    // The load is the frame's creation (which loads the state) and its first layout and paint.
    const double started = Milliseconds();
    CHostileBarsFrame* frame = CHostileBarsFrame::Make();
    if (!frame)
        return Result::Fault("the frame could not be made");
    const HWND window = frame->GetSafeHwnd();
    std::string fault = CheckFrame(frame);
    // A question the load asks waits for the user: the time its box is up is theirs, not the
    // load's (a box costs a loaded machine hundreds of milliseconds to make, lay out and show).
    const double ms = Milliseconds() - started - answers.AskedMs();
    // The menu walk and the extra check come after the time is taken, so they do not count toward
    // the load's time.
    if (fault.empty())
        fault = CheckMenus(frame);
    if (fault.empty() && extra)
        fault = extra(frame);
    // A registry write replaces any other fault found so far.
    if (ExportProfile() != before)
        fault = "the load wrote to the registry";
    // A state that leaves the bars as the fresh frame had them counts as refused, even if it
    // loaded without fault.
    const bool changed = Signature(frame) != fresh;
    // Taken while the frame still stands; closing below would destroy what it describes.
    const std::string loaded = LoadedState(frame);
    // Closing saves the state again, as the program does.
    if (::IsWindow(window))
        ::SendMessageW(window, WM_CLOSE, 0, 0);
    Pump();
    // A frame still open after WM_CLOSE and the pump is destroyed directly, without a second save.
    if (::IsWindow(window))
        ::DestroyWindow(window);
    if (!fault.empty())
        return Result::Fault(fault).Took(ms).Left(loaded);
    return (changed ? Result::Loaded() : Result::Refused()).Took(ms).Left(loaded);
}

} // namespace

// ---- shared with other loaders --------------------------------------------------------------------

std::string ExportCommandBarsProfile()
{
    return ExportRegistryXml(HKEY_CURRENT_USER, ProfileKey().c_str());
}

void PutCommandBarsProfile(const std::vector<uint8_t>& text)
{
    ImportRegistryXml(HKEY_CURRENT_USER, ProfileKey().c_str(), text);
}

namespace {

// The question box open now (when it was made, 0 for none) and the time boxes were up since the
// hook was set: the thread that owns the windows is the only one that touches them.
double g_questionOpened = 0;
double g_questionsMs = 0;

// Runs for windows made on the hooking thread; only the standard dialog class counts, and a class
// name longer than the buffer is cut short and never matches.
LRESULT CALLBACK AnswerNo(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND || code == HCBT_ACTIVATE || code == HCBT_DESTROYWND) {
        wchar_t name[16] = {};
        ::GetClassNameW(reinterpret_cast<HWND>(wParam), name, 16);
        if (std::wcscmp(name, L"#32770") == 0) {
            // Only the first box open at a time starts the clock; a box opened while one is up
            // adds no time of its own.
            if (code == HCBT_CREATEWND && g_questionOpened == 0) {
                g_questionOpened = Milliseconds();
            } else if (code == HCBT_ACTIVATE) {
                ::PostMessageW(reinterpret_cast<HWND>(wParam), WM_COMMAND, IDNO, 0);
            } else if (code == HCBT_DESTROYWND && g_questionOpened != 0) {
                g_questionsMs += Milliseconds() - g_questionOpened;
                g_questionOpened = 0;
            }
        }
    }
    // Every message, counted or not, is handed on down the hook chain.
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

// Hooks only the calling thread; the globals are reset, so each instance counts from zero, and two
// alive at once share one count.
AnswerQuestions::AnswerQuestions() : m_hook(::SetWindowsHookExW(WH_CBT, AnswerNo, nullptr, ::GetCurrentThreadId()))
{
    g_questionOpened = 0;
    g_questionsMs = 0;
}

AnswerQuestions::~AnswerQuestions()
{
    // If SetWindowsHookExW failed, m_hook is null: nothing was hooked and no box was answered.
    if (m_hook)
        ::UnhookWindowsHookEx(m_hook);
}

double AnswerQuestions::AskedMs() const
{
    return g_questionsMs;
}

// ---- the frame ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CHostileBarsFrame, CXTPFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_COMMAND(XTP_ID_CUSTOMIZE, OnCustomize)
END_MESSAGE_MAP()

CHostileBarsFrame* CHostileBarsFrame::Make()
{
    ProfileApp();
    auto* frame = new CHostileBarsFrame;
    if (!frame->Create(nullptr, L"Hostile command bars", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600))) {
        // (a frame whose creation failed has had its window, and so itself, deleted)
        return nullptr;
    }
    // Shown without taking activation from whatever window is active.
    frame->ShowWindow(SW_SHOWNOACTIVATE);
    return frame;
}

int CHostileBarsFrame::OnCreate(LPCREATESTRUCTW cs)
{
    if (CXTPFrameWnd::OnCreate(cs) == -1 || !CreateCommandBars())
        return -1;
    // Reset after the base creation and before any control is added, so the IDs match those of
    // every other frame.
    g_nextCommand = kHostileFirstCommand;
    CXTPCommandBars* bars = GetCommandBars();

    CXTPMenuBar* menuBar = bars->CreateMenuBar(L"Menu Bar", 0);
    if (!menuBar)
        return -1;
    if (CXTPControl* file = AddControl(menuBar, xtpControlPopup, L"&File")) {
        CXTPCommandBar* menu = file->GetSubBar();
        FillMenu(menu, 2);
        AddSpecial(menu, new CXTPControlRecentFileList, L"Recent");
        AddSpecial(menu, new CXTPControlOleItems, L"Object");
        AddControl(menu, xtpControlSplitButtonPopup, L"&Split");
    }
    if (CXTPControl* window = AddControl(menuBar, xtpControlPopup, L"&Window")) {
        CXTPCommandBar* menu = window->GetSubBar();
        AddSpecial(menu, new CXTPControlWindowList, L"Windows");
        AddSpecial(menu, new CXTPControlToolbars, L"Toolbars");
        AddSpecial(menu, new CXTPControlWorkspaceActions, L"Tab groups");
        AddSpecial(menu, new CXTPControlTabWorkspace, L"Tabs");
    }
    // Called only once every control of the menu bar is in place; each bar below does the same
    // after its own controls.
    menuBar->GetControls()->CreateOriginalControls();

    CXTPToolBar* standard = bars->CreateToolBar(L"Standard", xtpBarTop);
    if (!standard)
        return -1;
    standard->SetBarID(kHostileStandardBar);
    AddControl(standard, xtpControlButton, L"New");
    if (CXTPControl* icon = AddControl(standard, xtpControlButton, L"Painted")) {
        // The system's application icon is stored under kHostileCustomIcon, so the Painted button
        // draws through the image manager.
        HICON picture = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
        bars->ResolveImageManager()->SetIcon(picture, kHostileCustomIcon, 16, 16);
        icon->SetCustomIconId(kHostileCustomIcon);
    }
    if (CXTPControl* dropDown = AddControl(standard, xtpControlButtonPopup, L"Drop"))
        FillMenu(dropDown->GetSubBar(), 1);
    if (CXTPControl* split = AddControl(standard, xtpControlSplitButtonPopup, L"Split"))
        FillMenu(split->GetSubBar(), 0);
    // The cast relies on Add creating a combo box for xtpControlComboBox; a null result skips the
    // filling.
    if (auto* combo = static_cast<CXTPControlComboBox*>(AddControl(standard, xtpControlComboBox, L"Combo"))) {
        combo->AddString(L"first");
        combo->AddString(L"second");
        combo->SetWidth(120);
    }
    AddControl(standard, xtpControlEdit, L"Edit");
    AddControl(standard, xtpControlLabel, L"Label");
    AddControl(standard, xtpControlCheckBox, L"Check");
    AddControl(standard, xtpControlRadioButton, L"Radio");
    AddControl(standard, xtpControlCustom, L"Custom");
    standard->GetControls()->CreateOriginalControls();

    CXTPToolBar* extras = bars->CreateToolBar(L"Extras", xtpBarTop);
    if (!extras)
        return -1;
    extras->SetBarID(kHostileExtrasBar);
    AddSpecial(extras, new CXTPControlSelector, L"Grid");
    AddSpecial(extras, new CXTPControlHyperlink, L"Link");
    AddSpecial(extras, new CXTPControlMarkupLabel, L"Markup");
    AddSpecial(extras, new CXTPControlBitmap, L"Bitmap");
    if (auto* progress = static_cast<CXTPControlProgress*>(AddSpecial(extras, new CXTPControlProgress, L"Progress"))) {
        progress->SetRange(0, 10);
        progress->SetPos(4);
    }
    extras->GetControls()->CreateOriginalControls();

    auto* panel = static_cast<CXTPDialogBar*>(bars->CreateToolBar(L"Panel", xtpBarLeft, RUNTIME_CLASS(CXTPDialogBar)));
    if (!panel)
        return -1;
    panel->SetBarID(kHostilePanelBar);
    // If the static child cannot be made, the panel is left without a child.
    if (m_wndPanelChild.CreateEx(0, L"STATIC", L"panel", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), panel, 0))
        panel->SetChild(&m_wndPanelChild);

    CXTPPopupBar* context = CXTPCommandBars::CreatePopupBar(bars);
    if (context) {
        context->SetBarID(kHostileContextMenu);
        context->SetTitle(L"Context");
        context->SetContextMenu(TRUE);
        FillMenu(context, 1);
        bars->GetContextMenus()->Add(context);
        context->GetControls()->CreateOriginalControls();
    }

    // Loaded last, so the saved state meets every built-in bar and the context menu already built.
    LoadCommandBars(kProfileName);
    return 0;
}

void CHostileBarsFrame::OnClose()
{
    // Saved before the base class closes the frame and destroys its bars.
    SaveCommandBars(kProfileName);
    CXTPFrameWnd::OnClose();
}

void CHostileBarsFrame::Customize()
{
    CXTPCommandBars* bars = GetCommandBars();
    CXTPToolBar* standard = bars->GetToolBarById(kHostileStandardBar);
    CXTPToolBar* extras = bars->GetToolBarById(kHostileExtrasBar);
    auto* panel = static_cast<CXTPDialogBar*>(bars->GetToolBarById(kHostilePanelBar));
    // Does nothing unless all three built-in toolbars exist.
    if (!standard || !extras || !panel)
        return;
    // A button moved, a drop-down copied (its menu shared), captions changed, list items added.
    if (CXTPControl* first = standard->GetControls()->GetFirst()) {
        // The copy is taken before the original is removed, while first is still valid.
        extras->GetControls()->AddCopyOf(first);
        standard->GetControls()->Remove(first);
    }
    for (int i = 0; i < standard->GetControlCount(); ++i) {
        CXTPControl* control = standard->GetControl(i);
        // Copies go to extras, not standard, so the loop over standard's controls is not
        // disturbed.
        if (control->GetType() == xtpControlButtonPopup)
            extras->GetControls()->AddCopyOf(control);
        if (auto* combo = dynamic_cast<CXTPControlComboBox*>(control))
            combo->AddString(L"third");
    }
    if (CXTPMenuBar* menuBar = bars->GetMenuBar())
        if (CXTPControl* file = menuBar->GetControls()->GetFirst())
            if (CXTPCommandBar* menu = file->GetSubBar())
                if (CXTPControl* item = menu->GetControls()->GetFirst())
                    item->SetCaption(L"&Open again");
    if (CXTPPopupBar* context = dynamic_cast<CXTPPopupBar*>(bars->GetContextMenus()->FindById(kHostileContextMenu)))
        AddControl(context, xtpControlButton, L"Added");
    // A toolbar of the user's own, a hidden bar, a floating dialog bar with new sizes.
    if (CXTPToolBar* mine = bars->CreateToolBar(L"Mine", xtpBarBottom)) {
        // An ID away from the built-in ones, marked not built-in, so the save writes it as a
        // toolbar of the user's own.
        mine->SetBarID(kHostilePanelBar + 10);
        mine->SetBuiltIn(FALSE);
        AddControl(mine, xtpControlButton, L"Own");
        AddControl(mine, xtpControlComboBox, L"Own combo");
    }
    extras->SetVisible(FALSE);
    panel->SetDockingClientSize(CSize(180, 240));
    panel->SetFloatingClientSize(CSize(220, 160));
    // The panel's window is moved only if both floating it and making its window succeed.
    if (bars->FloatCommandBar(panel) && panel->CreateBarWindow(this, TRUE))
        panel->SetWindowPos(nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RecalcLayout();
}

// ---- states and loads -----------------------------------------------------------------------------

std::vector<uint8_t> RecordControlsStream(CXTPCommandBars* bars, BinaryMap& map)
{
    XTP_COMMANDBARS_PROPEXCHANGE_PARAM params;
    // Only what differs from the original controls is written, as the program saves it.
    params.bSaveOnlyCustomized = TRUE;
    params.pCommandBars = bars;
    CXTPCommandBarList list(bars);
    bars->CollectBarsForSaving(&list, params);
    CMemFile file;
    {
        // The scopes end the recording archive before the archive is closed, and close the archive
        // before the file's data is read; reading earlier could miss buffered bytes.
        CArchive archive(&file, CArchive::store);
        {
            CRecordingArchive px(archive, map);
            px.m_pContext = &params;
            bars->SaveBarList(&px, &list);
        }
        archive.Close();
    }
    return file.Data();
}

CommandBarsState MakeCommandBarsState()
{
    CommandBarsState state;
    ::RegDeleteTreeW(HKEY_CURRENT_USER, ProfileKey().c_str());
    CHostileBarsFrame* frame = CHostileBarsFrame::Make();
    if (!frame)
        return state;
    frame->Customize();
    Pump();

    // The stream as the program writes it, mapped.
    state.stream = RecordControlsStream(frame->GetCommandBars(), state.map);
    const HWND window = frame->GetSafeHwnd();
    ::SendMessageW(window, WM_CLOSE, 0, 0);
    Pump();
    if (::IsWindow(window))
        ::DestroyWindow(window);
    state.profile = ExportProfile();
    const std::wstring section = ProfileKey() + L"\\CommandBars-Controls";
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, section.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        DWORD size = 0;
        // The first query gets only the value's size, the second reads the bytes; a missing key or
        // value leaves stored empty.
        if (::RegQueryValueExW(key, L"Controls", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
            state.stored.resize(size);
            ::RegQueryValueExW(key, L"Controls", nullptr, nullptr, state.stored.data(), &size);
        }
        ::RegCloseKey(key);
    }
    return state;
}

std::vector<uint8_t> StreamOfBars(CXTPCommandBars* commandBars, const std::vector<CXTPCommandBar*>& bars)
{
    XTP_COMMANDBARS_PROPEXCHANGE_PARAM params;
    params.pCommandBars = commandBars;
    CXTPCommandBarList list(commandBars);
    for (CXTPCommandBar* bar : bars) {
        // Each bar gets a reference for the list to hold. Unlike RecordControlsStream, this writes
        // every control, not only the customized ones, and records no map.
        bar->InternalAddRef();
        list.Add(bar);
    }
    CMemFile file;
    {
        CArchive archive(&file, CArchive::store);
        {
            CXTPPropExchangeArchive px(archive);
            px.m_pContext = &params;
            commandBars->SaveBarList(&px, &list);
        }
        archive.Close();
    }
    return file.Data();
}

std::string WithoutControls(const std::string& profile)
{
    std::string text = profile;
    const std::string section = "<Key Name=\"CommandBars-Controls\">";
    const size_t at = text.find(section);
    if (at != std::string::npos) {
        const size_t end = text.find("</Key>", at);
        // 6 is the length of the closing Key tag; with no closing tag, everything from the section
        // on is erased.
        text.erase(at, end == std::string::npos ? std::string::npos : end + 6 - at);
    }
    return text;
}

Result LoadCommandBarsStream(const std::string& profile, const std::vector<uint8_t>& stream, const FrameCheck& check)
{
    // The stream is compressed the way the program stores it before it goes into the profile.
    PutProfile(Bytes(WithStoredControls(profile, Compress(stream))));
    return LoadAndCheck(check);
}

Result LoadCommandBarsProfile(const std::vector<uint8_t>& profile, const FrameCheck& check)
{
    PutProfile(profile);
    return LoadAndCheck(check);
}

Result LoadCommandBarsProfile(const std::vector<uint8_t>& profile)
{
    PutProfile(profile);
    return LoadAndCheck();
}

Result LoadCommandBarsStream(const std::string& profile, const std::vector<uint8_t>& stream)
{
    PutProfile(Bytes(WithStoredControls(profile, Compress(stream))));
    return LoadAndCheck();
}

Result LoadCommandBarsStored(const std::string& profile, const std::vector<uint8_t>& stored)
{
    // The stored bytes go into the profile as they are, uncompressed, so damage to them meets the
    // decompression first.
    PutProfile(Bytes(WithStoredControls(profile, stored)));
    return LoadAndCheck();
}

Loader CommandBarsLoader()
{
    // Shared by both lambdas: makeSeeds fills it, and load reads the profile from it; before
    // makeSeeds has run, that profile is empty.
    auto state = std::make_shared<CommandBarsState>();
    Loader loader;
    loader.name = "commandbars";
    loader.makeSeeds = [state] {
        *state = MakeCommandBarsState();
        std::vector<Seed> seeds;
        // Without both a stream and a stored value there is nothing to damage, and the loader
        // offers no seeds.
        if (state->stream.empty() || state->stored.empty())
            return seeds;
        Seed profile;
        profile.name = "profile";
        profile.form = Form::Text;
        profile.bytes = Bytes(state->profile);
        Seed stream;
        stream.name = "controls stream";
        stream.form = Form::Binary;
        stream.bytes = state->stream;
        stream.map = state->map;
        Seed stored;
        stored.name = "stored controls";
        stored.form = Form::Binary;
        stored.bytes = state->stored;
        // The profile and the stream twice as often as the stored form, whose damage mostly ends
        // in the decompression.
        seeds = {profile, stream, profile, stream, stored};
        return seeds;
    };
    loader.load = [state](const Seed& seed, const std::vector<uint8_t>& bytes) {
        // Seeds are told apart by name; any seed other than the first two is taken as the stored
        // form.
        if (seed.name == "profile")
            return LoadCommandBarsProfile(bytes);
        if (seed.name == "controls stream")
            return LoadCommandBarsStream(state->profile, bytes);
        return LoadCommandBarsStored(state->profile, bytes);
    };
    return loader;
}

} // namespace hostile
