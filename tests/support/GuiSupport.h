#pragma once
// Helpers for GUI tests with real windows under Xvfb: run the message loop until a condition
// holds, send real input (SendInput: clicks, key chords, typed text), record a window's
// messages and assert their order, read a window's pixels as RGB, and drive a modal window
// from a helper thread.
//
// Under Wine, SendInput goes to the foreground window's thread, and the test thread owns the
// windows it tests: input is only handled while the test pumps (PumpUntil). Nothing here sleeps a
// fixed time; every wait ends as soon as its condition holds, with wide limits for loaded machines.
// The foreground window and the pointer belong to the whole display: a test program that sends
// input declares LOCKS desktop-input in its tarnwick_add_test, so no two such tests run at once,
// and scripts/lib/run-tests gives those tests a display of their own.

#include "framework/Handle.h"

#include <commctrl.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testsupport {

// Default limit for waits on the GUI: generous, because CI machines are loaded (and Wine stalls
// for 2 s whenever a window is hidden without a window manager).
constexpr DWORD kGuiTimeoutMs = 20000;

// Runs this thread's message loop (with TranslateMessage, so key input becomes WM_CHAR) until
// condition() is true or timeoutMs has passed; returns the last answer of condition(). The
// condition is checked first, then after every batch of messages and at least every 10 ms.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = kGuiTimeoutMs);

// Dispatches what is queued now, without waiting for more.
void PumpPending();

// --- Input ---------------------------------------------------------------------------------

// Makes window's top-level window the foreground window (where SendInput goes) and waits until
// the system reports it so; false after the time-out.
bool BringToForeground(HWND window, DWORD timeoutMs = kGuiTimeoutMs);

enum class MouseButton { Left, Right };

// Moves the pointer (no button changes) to a screen point and waits until the system reports it
// there; false when it does not get there. When a window of this process is under the point or
// holds the capture, it also waits until that window's thread has taken the move from its queue,
// and delivers the move again (by a neighbouring pixel) when Wine lost it, so that a window
// tracking a drag has seen each point before the next input.
bool MovePointerTo(POINT screen);
// The same at a point of window's client area.
bool MovePointerToClient(HWND window, POINT client);
// Waits, without pumping (for helper threads beside a modal loop), until condition holds with the
// pointer on screen, and meanwhile puts the pointer back on screen whenever it is found elsewhere:
// Wine now and then hands a window a pointer motion it read from the display before the last
// move, under load even after the move was reported done, and a drag then ends up back where it
// was. While the pointer is there and the condition does not hold, the move is delivered again
// every second (by a neighbouring pixel), for a window thread that lost it. False on time-out.
bool WaitWithPointerAt(POINT screen, const std::function<bool()>& condition, DWORD timeoutMs = kGuiTimeoutMs);
// Presses (down) or releases a mouse button. A press goes where this thread last put the pointer
// with MovePointerTo or WaitWithPointerAt in this test (sent in one batch with a move there, see
// PressButtonAt), where the pointer is when it has not moved it; a release goes where the pointer
// is, but on the hand of HoldLeftButtonWhile the left button is let go where the hand last put it.
bool PressButton(MouseButton button, bool down);
// Moves the pointer to a screen point (as MovePointerTo), then presses or releases the button
// there, the button's event sent in one batch with a move to the point. A late echo of an
// earlier pointer position (see MovePointerTo) that lands between a move and a separate button
// event puts the button's event where the pointer was before: a drag in another process then
// ends a step short, or its press misses what it was aimed at.
bool PressButtonAt(POINT screen, MouseButton button, bool down);
// The same for a series of button events (MOUSEEVENTF_LEFTDOWN, ...), all in the one batch: a
// double-click whose clicks must also land close enough in time. The buttons it leaves down are
// not let go by ReleaseHeldButtons.
bool ButtonEventsAt(POINT screen, std::initializer_list<DWORD> buttonEvents);
// Presses the left button (as PressButton: where this thread last put the pointer) and lets go
// from a second thread: a press that runs its own loop on this thread (a button's press loop, a
// drag) pumps here until the release, so the hand that lets go must be another thread's.
// whileHeld runs on that thread once captureWindow holds this thread's capture (it must not pump:
// use WaitFor or WaitWithPointerAt); the button is let go afterwards unless whileHeld already did.
// The hand lets go where it last put the pointer with MovePointerTo or WaitWithPointerAt, even
// when a late motion has moved the pointer since (where the pointer is when it has not moved it).
// False when the press could not be sent or the release did not come back in time.
bool HoldLeftButtonWhile(HWND captureWindow, const std::function<void()>& whileHeld);
// Lets go of the buttons that PressButton holds down. Run after every test: a test that failed
// between its press and its release leaves no button held for the tests after it.
void ReleaseHeldButtons();

// Moves the pointer to a screen point and clicks there (press and release, in one batch with a
// move to the point).
bool ClickAt(POINT screen, MouseButton button = MouseButton::Left);
// The same at a point of window's client area.
bool ClickClient(HWND window, POINT client, MouseButton button = MouseButton::Left);
// The same at the centre of window's client area.
bool ClickCentre(HWND window, MouseButton button = MouseButton::Left);

// Presses the keys in order and releases them in reverse order: {VK_SHIFT, VK_F10} is Shift+F10,
// {VK_RETURN} one key press. Extended keys (arrows, Insert, Delete, Home, End, Page Up/Down,
// VK_APPS, right-hand Ctrl and Alt) carry their extended flag.
bool PressKeys(std::initializer_list<WORD> chord);

// Types text as Unicode key events (KEYEVENTF_UNICODE): what arrives is WM_CHAR with each
// UTF-16 unit, whatever the keyboard layout.
bool TypeText(std::wstring_view text);

// The window's text, read with WM_GETTEXT so that it works across processes for every class.
std::wstring WindowText(HWND window);
// A window as a failing test names it: its handle, class, text, owner and parent, the process
// and thread that own it (with "this process"/"this thread" when they are the caller's), its
// screen rectangle, whether it is visible or topmost; "null" for none. For messages saying what
// lies under a point in place of the window expected.
std::string DescribeWindow(HWND window);
// The first tree-view item with the text, depth first, below parent or in the whole tree when
// parent is null; null when no item has it. Item texts are read with TVM_GETITEMW, so the tree
// must belong to this process.
HTREEITEM FindTreeItem(HWND tree, std::wstring_view text, HTREEITEM parent = nullptr);
// The text of a message box: its static controls' texts (not the caption), one per line.
std::wstring MessageBoxText(HWND box);
// The window that has the keyboard focus in the thread that owns window; null when none.
HWND FocusOfThread(HWND window);
// Clicks an edit, selects all its text through the keyboard and types text over it. Runs on a
// helper thread: it waits for the focus without pumping the caller's messages.
void ReplaceTextByKeys(HWND edit, std::wstring_view text);

// --- Message recording ---------------------------------------------------------------------

struct RecordedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Subclasses a window for its lifetime and records the messages it receives (before the
// window's own procedure handles them). With a filter, only those messages are kept.
class MessageRecorder {
public:
    explicit MessageRecorder(HWND window, std::initializer_list<UINT> only = {});
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;
    ~MessageRecorder();

    const std::vector<RecordedMessage>& Messages() const { return m_messages; }
    size_t Count(UINT message) const;
    bool Contains(UINT message) const { return Count(message) > 0; }
    // The last recorded message of that kind, if any.
    std::optional<RecordedMessage> Last(UINT message) const;
    void Clear() { m_messages.clear(); }
    HWND Window() const { return m_window; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR self);

    HWND m_window; // not owned
    std::vector<UINT> m_only;
    std::vector<RecordedMessage> m_messages;
    bool m_subclassed = false;
};

// One expected message; unset parameters match anything.
struct ExpectedMessage {
    UINT message;
    std::optional<WPARAM> wParam = std::nullopt;
    std::optional<LPARAM> lParam = std::nullopt;
};

// Checks that the recorded messages of the kinds named in expected are exactly expected, in
// order (messages of other kinds are ignored). A failure is reported at the caller's line with
// both sequences, named after context.
void ExpectMessages(const MessageRecorder& recorder, std::initializer_list<ExpectedMessage> expected,
                    const char* context, std::source_location where = std::source_location::current());

// Name of a window message for failure text ("WM_LBUTTONDOWN", or hex).
std::string MessageName(UINT message);

// --- Pixels --------------------------------------------------------------------------------

// RGB pixels, top row first. Colours are COLORREF values (0x00BBGGRR, as GetSysColor returns
// them); the alpha byte is dropped, since GDI and GDI+ disagree about it.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;

    bool IsEmpty() const { return pixels.empty(); }
    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

enum class CaptureMethod {
    Screen, // BitBlt from the window's DC: what the screen shows (the window must be uncovered)
    Print,  // PrintWindow: the window paints itself into our bitmap
};

// The client area of window; empty when the capture failed. For Print, the window must paint on
// WM_PRINTCLIENT as well as WM_PAINT (the system's controls do).
RgbImage CaptureClient(HWND window, CaptureMethod method = CaptureMethod::Screen);
// What the screen shows in a rectangle of screen coordinates (a window's frame included when it
// is the window rectangle); empty when the capture failed.
RgbImage CaptureScreen(const RECT& screen);

// How many pixels of region (clipped to the image) have colour, each channel within tolerance.
int CountColour(const RgbImage& image, const RECT& region, COLORREF colour, int tolerance = 0);
// Whether every pixel of region has colour (within tolerance); an empty region is false.
bool RegionIs(const RgbImage& image, const RECT& region, COLORREF colour, int tolerance = 0);
// Whether region of a equals the same-sized region of b whose top-left corner is at; pixels
// that differ by more than tolerance in a channel count as different.
bool SameRegion(const RgbImage& a, const RECT& region, const RgbImage& b, POINT at, int tolerance = 0);

// --- Modal windows -------------------------------------------------------------------------

// Criteria for a top-level window of this process; null fields match anything. A window
// matches only once it is visible and enabled (a window can show before it is ready).
struct WindowQuery {
    const wchar_t* className = nullptr;
    const wchar_t* title = nullptr;
};

// Finds a matching window now; null when there is none.
HWND FindProcessWindow(const WindowQuery& query);

// A helper thread that waits for a window to appear (typically one that the test thread is about
// to show modally, which blocks the test thread) and then runs action on it, on the helper
// thread. The action may send input (the modal loop of the test thread handles it) or post
// messages. The destructor calls off a search still running and waits for the thread.
class ModalDriver {
public:
    ModalDriver(WindowQuery query, std::function<void(HWND)> action, DWORD timeoutMs = kGuiTimeoutMs);
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;
    ~ModalDriver();

    // Waits until the thread is done; true when the window appeared and the action ran.
    bool Wait(DWORD timeoutMs = kGuiTimeoutMs);
    HWND Window() const { return m_found; } // valid after Wait
    bool TimedOut() const { return m_timedOut; }

private:
    static DWORD WINAPI Run(void* self);

    std::wstring m_className;
    std::wstring m_title;
    bool m_anyClass;
    bool m_anyTitle;
    std::function<void(HWND)> m_action;
    DWORD m_timeoutMs;
    UniqueKernelHandle m_stop;
    UniqueKernelHandle m_thread;
    HWND m_found = nullptr;    // not owned
    bool m_timedOut = false;
    bool m_ran = false;
};

// Posts the WM_COMMAND that a click on the dialog's button id sends, as a helper thread can
// while the dialog runs modally.
void PostClick(HWND dialog, int id);

// A file dialog's name box: 0x480 in one form of the dialog, the edit of combo 0x47c in the other.
HWND FileDialogNameBox(HWND dialog);

// Whether handle still names an image list of this process: one that a window destroyed with
// itself answers false (comctl32 checks the handle it is given before it reads the list).
bool IsLiveImageList(HIMAGELIST handle);
// A list view's image list of the kind (LVSIL_SMALL, LVSIL_NORMAL), read from any thread.
HIMAGELIST ListViewImageList(HWND list, int kind);

// The items of a menu in order: each one's text ("&" kept), "-" for a separator, the text and ">"
// for a submenu; with deep, a submenu's items follow it, each with ">" in front.
std::vector<std::wstring> MenuItems(HMENU menu, bool deep = false);

// Runs open, which makes owner track a popup menu (a context-menu message, a right click), and
// answers that menu's items as MenuItems does, read from the menu window (MN_GETHMENU) by a helper
// thread, which then dismisses the menu. A test failure when no menu showed.
std::vector<std::wstring> TrackedMenuItems(HWND owner, const std::function<void()>& open, bool deep = false);
// The menu that owner tracks for a context-menu message at a screen point.
std::vector<std::wstring> ContextMenuAt(HWND owner, POINT screen, bool deep = false);

// Shows a dialog modally through show (its DoModal) while drive works on the dialog's window from
// a helper thread; a dialog that drive leaves open is cancelled. Answers show's result, with a
// test failure when the dialog never appeared.
INT_PTR RunModal(const WindowQuery& query, const std::function<INT_PTR()>& show,
                 const std::function<void(HWND)>& drive);

// For the worst-answer tables, which run a road per test case:
// the case's name from the road's words ("a menu by the mouse" -> "AMenuByTheMouse");
std::string TestNameFromWords(const char* words);
// whether every heap of the process is whole (checked after each cell, so that a write into freed
// memory is named by the cell that made it);
bool HeapsWhole();
// the processor time this process has used so far (user and kernel), in seconds.
double ProcessorSeconds();

// Whether a top-level window of the thread with that class is visible.
bool ThreadShowsWindowOfClass(DWORD thread, const wchar_t* className);

// A menu loop of the system's own on a thread (a frame's window menu, or its menu bar's): its popup
// shown, or the thread in menu mode with none shown yet (F10 on a frame without a menu of its own).
bool SystemMenuShown(DWORD thread);

// Watches a road's drive from a thread of its own, so that a step that does not come back costs the
// cell a failure and not the run: a menu of the system's own that an answer let the road's input
// open (the input then falls on the frame, whose menu loop runs on the driving thread until a key
// ends it) is ended by Escape and counted; a drive that runs past the limit is woken and ended the
// same way, and marked.
class DriveWatch {
public:
    explicit DriveWatch(DWORD limitMs);
    DriveWatch(const DriveWatch&) = delete;
    DriveWatch& operator=(const DriveWatch&) = delete;
    ~DriveWatch();
    std::atomic<int> systemMenus{0};
    std::atomic<bool> overran{false};

private:
    DWORD m_thread;
    std::atomic<bool> m_stop{false};
    std::thread m_hand;
};

} // namespace testsupport
