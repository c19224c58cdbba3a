// Replaying script steps: wait, find the step's window, act on it. Steps run on the caller's
// thread; each one joins this thread's input state to the target's for its own duration only, so
// that focus and foreground can be given to a window of another process.

#include "engine/replay/ScriptActions.h"

#include "engine/model/MsgAction.h"
#include "engine/replay/Clipboard.h"
#include "engine/replay/RemoteWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

LPARAM PointParam(const CMsgAction& action)
{
    return MAKELPARAM(action.m_point.x, action.m_point.y);
}

// Joins this thread's input state to the thread of a window for one scope.
class CInputAttachment {
public:
    explicit CInputAttachment(HWND window)
        : m_self(GetCurrentThreadId()), m_target(GetWindowThreadProcessId(window, nullptr))
    {
        m_attached = m_target != 0 && m_target != m_self && AttachThreadInput(m_self, m_target, TRUE);
    }
    ~CInputAttachment()
    {
        if (m_attached)
            AttachThreadInput(m_self, m_target, FALSE);
    }
    CInputAttachment(const CInputAttachment&) = delete;
    CInputAttachment& operator=(const CInputAttachment&) = delete;

private:
    DWORD m_self;
    DWORD m_target;
    bool m_attached = false;
};

// How long a tree item may take to show the toggle that posted input asked for.
constexpr DWORD kTreeToggleWaitMs = 1000;
constexpr DWORD kTreeTogglePollMs = 20;

// Posted input is handled after any message sent meanwhile, so the new state is polled for.
bool WaitForTreeState(HWND tree, CRemoteBlock& block, HTREEITEM item, int before)
{
    const ULONGLONG end = GetTickCount64() + kTreeToggleWaitMs;
    for (;;) {
        const int now = TreeStateImage(tree, block, item);
        if (now != before && now >= 0)
            return true;
        if (GetTickCount64() >= end)
            return false;
        Sleep(kTreeTogglePollMs);
    }
}

// How a click waits for the control's thread to take its press, its release or its focus. Each
// round sends the thread a WM_NULL, which it answers only from its message loop, so a thread busy
// with a message is waited for however long it is busy. But a thread takes sent messages before
// posted ones, and it answers the next round's WM_NULL inside the same GetMessage call when that
// one is already waiting: rounds sent back to back can all be answered before the thread ever
// looks at the posted press, and the wait would give up on a control that was about to take it.
// So after each answer the click pauses, the pause doubling up to a cap, for the thread to go on
// to its posted messages.
//
// How long it waits depends on the control. A push button, check box or radio button captures the
// mouse on every press, so until it has, its thread has not taken the press: on a loaded machine
// that took over a second, and a release posted before the press was taken clicked nothing once
// the next step moved the focus. A press can also be lost outright (a modal loop of the program
// that takes input messages and drops them, a filter that reads the press away): such a control
// is waited for within its patience (ReplayTiming::buttonClickPatienceMs), and the step fails when
// it never takes the press. It is pressed again only when its own state can show that the first
// press never landed: a check box or radio button that checks itself and must change (nothing of
// its check, its pushed state or its window changed, and it never took the capture), pressed again
// every kRepressMs. A push button shows nothing of the sort: one that acts on the press itself and
// never captures (an owner-drawn button that runs its command on the press) may show what it did
// only later, after work it started ends, and a second press would act again. It is told by what
// its press changed (PressEffects), however late within its patience. A second press of a check
// box that took the first one meanwhile changes nothing: it holds the capture already, and only
// the one release clicks. Any other control may never capture: it is pressed once and clicked as
// it is after about a second, since pressing it again might act twice.
//
// A press that was taken can still be lost before its release: the program's late activation of
// its dialog puts the dialog's remembered focus back, the control lets its capture go, and the
// release clicks nothing. A check box or radio button that checks itself shows it (its check state
// did not change), and is clicked again, up to kCheckClickAttempts clicks in all; a push button
// shows nothing of it.
constexpr DWORD kClickPatienceMs = 1000;
constexpr DWORD kRepressMs = 2000;
constexpr int kCheckClickAttempts = 3;
constexpr DWORD kClickFirstPauseMs = 1;
constexpr DWORD kClickLongestPauseMs = 128;

bool CapturesOnEveryPress(const CMsgAction& action)
{
    switch (action.m_controlType) {
    case CMsgAction::controlButton:
    case CMsgAction::controlCheckBox:
    case CMsgAction::controlRadioButton:
        return true;
    default:
        return false;
    }
}

// True once done() holds; false when the time runs out, the thread hangs or the window is gone.
template <typename Done>
bool WaitForClickThread(HWND window, DWORD patienceMs, Done done)
{
    const ULONGLONG start = GetTickCount64();
    DWORD pause = kClickFirstPauseMs;
    while (GetTickCount64() - start < patienceMs) {
        if (done())
            return true;
        DWORD_PTR ignored = 0;
        if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG,
                                 kRemoteMessageTimeoutMs, &ignored))
            return false;
        if (done())
            return true;
        Sleep(pause);
        pause = std::min(pause * 2, kClickLongestPauseMs);
    }
    return done();
}

// True when the thread reports window as its capture window (held) or as not (!held).
bool WaitForClickCapture(DWORD thread, HWND window, bool held, DWORD patienceMs)
{
    return WaitForClickThread(window, patienceMs, [&] {
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        return GetGUIThreadInfo(thread, &info) && (info.hwndCapture == window) == held;
    });
}

// True when the thread reports window as its focus. The focus and activation that the replay
// asks for reach the program's thread as messages of their own, and a dialog that is activated
// late puts its remembered focus back, which takes the capture from a control in the middle of a
// click. A control that takes no focus is clicked as it is once the time runs out.
bool WaitForClickFocus(DWORD thread, HWND window, DWORD patienceMs)
{
    return WaitForClickThread(window, patienceMs, [&] {
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        return GetGUIThreadInfo(thread, &info) && info.hwndFocus == window;
    });
}

// What a press can change that is seen from outside the program, read before the first press: a
// control that acts on the press itself (an owner-drawn button that runs its command on the press
// and never captures) shows there that the press was taken, and pressing it again would act again.
// The control's state, text and place in its window; the texts, visibility and enabled state of
// every window of its top-level window; the thread's visible top-level windows and its active and
// focus windows. Texts are read with InternalGetWindowText, which sends the program nothing.
struct PressEffects {
    bool exists = false;
    LRESULT state = -1;               // BM_GETSTATE: check, pushed and focus
    std::vector<std::wstring> windows;  // one line per window: handle, visible, enabled, text
    HWND active = nullptr;
    HWND focus = nullptr;
    bool operator==(const PressEffects& other) const
    {
        return exists == other.exists && state == other.state && windows == other.windows && active == other.active &&
               focus == other.focus;
    }
};

void NoteWindow(HWND window, std::vector<std::wstring>& lines)
{
    wchar_t text[256] = L"";
    InternalGetWindowText(window, text, static_cast<int>(std::size(text)));
    wchar_t head[64] = L"";
    wsprintfW(head, L"%p %d %d ", static_cast<void*>(window), IsWindowVisible(window) ? 1 : 0,
              IsWindowEnabled(window) ? 1 : 0);
    lines.push_back(std::wstring(head) + text);
}

// (window-enumeration callbacks: CALLBACK functions, which a lambda is not on i686)
BOOL CALLBACK NoteEachWindow(HWND child, LPARAM lines)
{
    NoteWindow(child, *reinterpret_cast<std::vector<std::wstring>*>(lines));
    return TRUE;
}

BOOL CALLBACK NoteEachVisibleWindow(HWND top, LPARAM lines)
{
    if (IsWindowVisible(top))
        NoteWindow(top, *reinterpret_cast<std::vector<std::wstring>*>(lines));
    return TRUE;
}

PressEffects ReadPressEffects(HWND window, DWORD thread)
{
    PressEffects effects;
    effects.exists = IsWindow(window) != FALSE;
    if (!effects.exists)
        return effects;
    effects.state = SendRemote(window, BM_GETSTATE, 0, 0, -1);
    // The thread's windows first (a dialog that opens or closes), then those of the control's own
    // top-level window (a page that changes, a text that changes, a control that is disabled).
    EnumThreadWindows(thread, NoteEachVisibleWindow, reinterpret_cast<LPARAM>(&effects.windows));
    if (HWND root = GetAncestor(window, GA_ROOT))
        EnumChildWindows(root, NoteEachWindow, reinterpret_cast<LPARAM>(&effects.windows));
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    if (GetGUIThreadInfo(thread, &info)) {
        effects.active = info.hwndActive;
        effects.focus = info.hwndFocus;
    }
    return effects;
}

bool HoldsCapture(DWORD thread, HWND window)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(thread, &info) && info.hwndCapture == window;
}

// How a press and release ended: the release was taken (the control held the capture and let it
// go), the press acted without the control being seen to capture (the release is posted but may
// still wait in the queue), or no press was taken at all (nothing posted after it).
enum class PressOutcome { released, actedUnseen, notTaken };

// Posts a press, pressed again (when repress) while a control that captures on every press has
// neither taken it nor changed anything a press changes, then the release once the press was
// taken. notTaken, with no release posted, when such a control never took a press within its
// patience: a release posted then would click it should the press still be taken after the step
// has reported that nothing was clicked. A control that acted on the press without capturing is
// pressed once: the release follows, and the click is done.
//
// What a press changes is read while the program goes on: the control can take the press (its
// focus, its pushed state, its capture) between the look at the capture and the read of the
// effects, and the effects then differ although the press was taken as any other. So a change is
// checked against the capture once more: a control that holds it now took the press, and its
// release is waited for as usual; judged "acted" instead, its release went unwatched and the check
// box it clicked was read before the click, and clicked twice more.
PressOutcome PressAndRelease(HWND window, DWORD thread, LPARAM point, bool capturing, bool repress, DWORD patience)
{
    const ULONGLONG start = GetTickCount64();
    const PressEffects before = capturing ? ReadPressEffects(window, thread) : PressEffects();
    bool pressed = false;
    bool acted = false;
    for (bool first = true;; first = false) {
        const ULONGLONG pressedAt = GetTickCount64();
        // a control whose state cannot show a lost press is only waited for again
        if (first || repress) {
            PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
            SendRemote(window, WM_USER, 0, 0);
        }
        const ULONGLONG spent = GetTickCount64() - start;
        const DWORD left = spent < patience ? static_cast<DWORD>(patience - spent) : 0;
        const DWORD interval = capturing ? std::min(left, kRepressMs) : left;
        const bool done = WaitForClickThread(window, interval, [&] {
            if (HoldsCapture(thread, window))
                return true;
            acted = capturing && !(ReadPressEffects(window, thread) == before);
            if (acted && HoldsCapture(thread, window))
                acted = false;
            return acted;
        });
        pressed = done && !acted;
        // A press that ended the control's thread's wait (the window is gone) acted as well.
        if (!done && capturing) {
            acted = !(ReadPressEffects(window, thread) == before);
            if (acted && HoldsCapture(thread, window)) {
                acted = false;
                pressed = true;
            }
        }
        if (acted || pressed || !capturing || !IsWindow(window))
            break;
        // The wait gives up at once on a hung thread: the looks still come kRepressMs apart.
        const ULONGLONG waited = GetTickCount64() - pressedAt;
        if (waited < interval)
            Sleep(static_cast<DWORD>(interval - waited));
        if (GetTickCount64() - start >= patience)
            break;
    }
    if (!pressed && !acted && capturing)
        return PressOutcome::notTaken;
    PostMessageW(window, WM_LBUTTONUP, 0, point);
    if (pressed) {
        (void)WaitForClickCapture(thread, window, false, patience);
        return PressOutcome::released;
    }
    return PressOutcome::actedUnseen;
}

// After a press that acted without the control being seen to capture, the release is still on its
// way: a check box's state read at once is the state before the click, and a second click would
// undo it. Its state is waited for (by the thread's own progress) until it changed, or until the
// control took the capture and let it go with the state as it was: that release clicked nothing.
LRESULT WaitForCheckAfterRelease(HWND window, DWORD thread, LRESULT before, DWORD patience)
{
    bool captured = false;
    LRESULT now = before;
    (void)WaitForClickThread(window, patience, [&] {
        const bool holds = HoldsCapture(thread, window);
        now = SendRemote(window, BM_GETCHECK, 0, 0, -1);
        if (now != before)
            return true;
        captured = captured || holds;
        return captured && !holds;
    });
    return now;
}

} // namespace

CString MsgActionKindName(int kind)
{
    if (kind < 0 || kind >= static_cast<int>(std::size(kMsgActionKindNames)))
        return L"Action";
    return kMsgActionKindNames[kind];
}

CString MsgControlTypeName(int controlType)
{
    if (controlType < 0 || controlType >= static_cast<int>(std::size(kMsgControlTypeNames)))
        return L"Control";
    return kMsgControlTypeNames[controlType];
}

int CScriptActions::PlayActions(CMsgActions& actions, bool highlight, const StepReport& afterStep)
{
    m_highlight = highlight;
    int result = 0;
    for (int i = 0; i < actions.GetSize(); ++i) {
        CMsgAction& action = actions[i];
        // The step the stop came before says so, as one it came during does.
        if (StopRequested()) {
            action.m_result = kStepStoppedResult;
            if (afterStep)
                (void)afterStep(i, action);
            return 1;
        }
        result = PlayAction(action);
        if (afterStep && !afterStep(i, action))
            break;
        if (result != 0 && !action.m_continueOnFailure)
            break;
    }
    return result;
}

bool CScriptActions::Pause(DWORD ms) const
{
    if (!m_stopEvent) {
        Sleep(ms);
        return true;
    }
    return WaitForSingleObject(m_stopEvent, ms) != WAIT_OBJECT_0;
}

int CScriptActions::FindActionWindow(const CMsgAction& action)
{
    return FindWindowByPath(action.m_processName, action.m_windowPath);
}

int CScriptActions::PlayAction(CMsgAction& action)
{
    m_hCurrentWnd = nullptr;
    m_searchedPath = action.m_windowPath;
    // Bounded where it is read as well: a step made in memory may hold any number.
    const int delay = CMsgAction::BoundedDelay(action.m_delay);
    action.m_result.Format(L"timeout %d sec.", delay);
    const ULONGLONG delayMs = static_cast<ULONGLONG>(delay) * m_timing.msPerDelaySecond;
    if (delay > 0 && !Pause(static_cast<DWORD>(std::min<ULONGLONG>(delayMs, INFINITE - 1)))) {
        action.m_result = kStepStoppedResult;
        return 1;
    }
    if (action.m_kind == CMsgAction::kindTimeout)
        return 0;

    bool found = false;
    for (int attempt = 0; attempt < m_timing.attempts && !found; ++attempt) {
        action.m_result.Format(L"waiting for the control window - %d..", attempt);
        found = FindActionWindow(action) != 0;
        if (!found && !Pause(m_timing.attemptPauseMs)) {
            action.m_result = kStepStoppedResult;
            return 1;
        }
    }
    if (!found) {
        action.m_result.Format(L"%s '%s' was not found", static_cast<const wchar_t*>(MsgControlTypeName(action.m_controlType)),
                               static_cast<const wchar_t*>(action.m_controlText));
        return 1;
    }

    CString outcome = L"ok";
    bool done = false;
    {
        CInputAttachment attachment(m_hCurrentWnd);
        SetForegroundWindow(m_hCurrentWnd);
        SetFocus(m_hCurrentWnd);
        done = ActOnWindow(action, outcome);
    }
    action.m_result = outcome;
    if (m_highlight)
        RepaintWindowArea(m_hCurrentWnd);
    return done ? 0 : 1;
}

bool CScriptActions::ActOnWindow(CMsgAction& action, CString& outcome)
{
    switch (action.m_kind) {
    case CMsgAction::kindClick:
    case CMsgAction::kindRightClick:
    case CMsgAction::kindDblClick:
        // Right and double clicks are replayed as the single left click they were recorded from.
        return ClickControl(action, outcome);
    case CMsgAction::kindSetText:
        SetControlText(action);
        return true;
    case CMsgAction::kindSelect:
    case CMsgAction::kindUnSelect:
        return SelectControlItem(action, outcome);
    default:
        // Send Key to Keyboard Event send nothing: the window was found and focused, and the
        // step ends "ok" as any performed one
        return true;
    }
}

// A click is posted as a press and a release. A control that captures the mouse on the press (a
// button, a check box, an edit, a list or tree) only acts on the release while it still holds the
// capture, and a button lets the capture go when it loses the focus. The replay itself moves the
// focus at the start of the next step: were that to reach the control between its press and its
// release, the release would click nothing (a check box stayed unchecked on a loaded machine). The
// message sent between the two does not prevent it, since a thread takes sent messages before
// posted ones: its answer can come before the press was even read. So the click waits until the
// control's thread reports the control as its capture (the press was taken) before it posts the
// release, and until it no longer does (the release was taken) before the step ends. Both waits
// go by the thread's own progress, so a slow program is waited for however slow it is. A button
// whose press is not taken is pressed again, and fails the step when it never takes one; a control
// that need not capture costs the wait's short pauses and is then clicked as it is (see
// CapturesOnEveryPress). For the same reason the press waits until the focus the step gave the control
// has arrived: the activation of the control's dialog may otherwise come after the press and move
// the focus back to where it was.
bool CScriptActions::ClickControl(const CMsgAction& action, CString& outcome)
{
    HWND window = m_hCurrentWnd;
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    const bool capturing = CapturesOnEveryPress(action);
    const DWORD patience = capturing ? m_timing.buttonClickPatienceMs : kClickPatienceMs;
    // A check box or radio button that checks itself shows whether the click was taken whole.
    const LONG style = GetWindowLongW(window, GWL_STYLE) & 0xF;
    const bool checksItself = capturing && (style == BS_AUTOCHECKBOX || style == BS_AUTO3STATE ||
                                            style == BS_AUTORADIOBUTTON);
    const LRESULT before = checksItself ? SendRemote(window, BM_GETCHECK, 0, 0, -1) : -1;
    const bool changes = before >= 0 && !(style == BS_AUTORADIOBUTTON && before == BST_CHECKED);
    for (int attempt = 1;; ++attempt) {
        if (attempt > 1)
            SetFocus(window); // what took the focus from it may keep it (the step's input is attached)
        (void)WaitForClickFocus(thread, window, patience);
        // only a box whose check must change can show that a press never landed
        const PressOutcome press = PressAndRelease(window, thread, PointParam(action), capturing, changes, patience);
        if (press == PressOutcome::notTaken)
            break;
        if (!changes)
            return true;
        const LRESULT now = press == PressOutcome::released ? SendRemote(window, BM_GETCHECK, 0, 0, -1)
                                                            : WaitForCheckAfterRelease(window, thread, before, patience);
        if (now != before)
            return true;
        if (attempt == kCheckClickAttempts || !IsWindow(window))
            break;
    }
    outcome.Format(L"%s '%s' did not take the click", static_cast<const wchar_t*>(MsgControlTypeName(action.m_controlType)),
                   static_cast<const wchar_t*>(action.m_controlText));
    return false;
}

void CScriptActions::SetControlText(const CMsgAction& action)
{
    HWND window = m_hCurrentWnd;
    if (action.m_controlText.IsEmpty()) {
        SendRemote(window, EM_SETSEL, 0, -1);
        SendRemote(window, WM_CLEAR, 0, 0);
        return;
    }
    // Pasting, not WM_SETTEXT, is what the program sees when a user types: edit boxes that react
    // to their change notifications get them. The clipboard is borrowed for it and given back
    // whole. WM_SETTEXT is the fallback: a clipboard that cannot be opened, or whose content could
    // not be copied whole, is left alone, since emptying it would lose what the user had there.
    CClipboardSnapshot saved;
    bool taken = false;
    {
        ScopedClipboard clipboard;
        taken = clipboard.IsOpen() && saved.Take();
    }
    bool changed = false;
    bool onClipboard = false;
    if (taken) {
        ScopedClipboard clipboard;
        if (clipboard.IsOpen()) {
            changed = EmptyClipboard() != FALSE;
            onClipboard = changed && PutClipboardText(action.m_controlText);
        }
    }
    SendRemote(window, EM_SETSEL, 0, -1);
    SendRemote(window, WM_CLEAR, 0, 0);
    if (onClipboard)
        SendRemote(window, WM_PASTE, 0, 0);
    else
        SendRemote(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(action.m_controlText.GetString()));
    if (changed) {
        ScopedClipboard clipboard;
        if (clipboard.IsOpen())
            (void)saved.Restore(); // a format that cannot be made again is all that is lost
    }
}

bool CScriptActions::SelectControlItem(const CMsgAction& action, CString& outcome)
{
    const bool select = action.m_kind == CMsgAction::kindSelect;
    switch (action.m_controlType) {
    case CMsgAction::controlCheckBox: {
        const LRESULT checked = SendRemote(m_hCurrentWnd, BM_GETCHECK, 0, 0);
        if ((select && checked == BST_UNCHECKED) || (!select && checked == BST_CHECKED))
            return ClickControl(action, outcome);
        return true;
    }
    case CMsgAction::controlListbox: {
        LRESULT selected;
        if (!action.m_controlText.IsEmpty()) {
            selected = SendRemote(m_hCurrentWnd, LB_SELECTSTRING, static_cast<WPARAM>(-1),
                                  reinterpret_cast<LPARAM>(action.m_controlText.GetString()), LB_ERR);
        } else {
            selected = SendRemote(m_hCurrentWnd, LB_SETCURSEL, static_cast<WPARAM>(action.m_controlId), 0, LB_ERR);
            if (action.m_controlId == -1)
                return true; // clearing the selection answers LB_ERR too
        }
        if (selected == LB_ERR) {
            if (action.m_controlText.IsEmpty())
                outcome.Format(L"Listbox item %d was not found", action.m_controlId);
            else
                outcome.Format(L"Listbox item '%s' was not found", static_cast<const wchar_t*>(action.m_controlText));
            return false;
        }
        return true;
    }
    case CMsgAction::controlTreeview:
        return ToggleTreeItem(action, outcome);
    default:
        // other controls have nothing to select: the step ends "ok" without sending anything
        return true;
    }
}

bool CScriptActions::ToggleTreeItem(const CMsgAction& action, CString& outcome)
{
    const CString itemName = MsgControlTypeName(action.m_controlType) + L" '" + action.m_controlText + L"'";
    CRemoteBlock block;
    if (DWORD error = block.Open(m_hCurrentWnd)) {
        if (error == ERROR_EXE_MACHINE_TYPE_MISMATCH)
            outcome.Format(L"%s was not changed: the setup program is a %d-bit process",
                           static_cast<const wchar_t*>(itemName), block.Bits());
        else
            outcome.Format(L"%s was not changed: error %lu", static_cast<const wchar_t*>(itemName), error);
        return false;
    }

    TVHITTESTINFO hit = {};
    hit.pt = action.m_point;
    if (!RemoteHitTest(m_hCurrentWnd, block, TVM_HITTEST, hit) || !hit.hItem) {
        outcome.Format(L"%s was not found at %ld, %ld", static_cast<const wchar_t*>(itemName), action.m_point.x,
                       action.m_point.y);
        return false;
    }
    const int before = TreeStateImage(m_hCurrentWnd, block, hit.hItem);
    const bool select = action.m_kind == CMsgAction::kindSelect;
    if (!((select && before == 1) || (!select && before == 2)))
        return true;

    // A click on the check box toggles the item in some versions of the control; others only
    // toggle on the space key, which acts on the selected item, not on the one clicked. So the
    // click comes first, and only when it changed nothing is the item selected and the space sent:
    // never a toggle of a neighbour, never a double toggle.
    if (!ClickControl(action, outcome))
        return false;
    if (WaitForTreeState(m_hCurrentWnd, block, hit.hItem, before))
        return true;
    SendRemote(m_hCurrentWnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hit.hItem));
    PostMessageW(m_hCurrentWnd, WM_KEYDOWN, VK_SPACE, 0);
    PostMessageW(m_hCurrentWnd, WM_KEYUP, VK_SPACE, 0);
    if (WaitForTreeState(m_hCurrentWnd, block, hit.hItem, before))
        return true;
    outcome.Format(L"%s did not change", static_cast<const wchar_t*>(itemName));
    return false;
}
