// The worst a site can answer the ribbon with, at every coming of every notice. For each road of
// real input (a tab click, a press, move and release on a gallery in a group, the gallery's hover
// preview ended by leaving or by a click, a drag started on a gallery item, the keys in a group's
// gallery reached from the key tips and in a gallery of a popup the group opens, typing into a
// group's edit box and leaving it, a quick-access button click, the backstage view opened and its
// tabs clicked or chosen with the arrow keys, a right click on a group control and on a
// quick-access button, a double click on a tab and on the system button, the wheel over the tabs,
// F10 then Escape, Alt with a tab's letter, a control's two-key key tip typed, Shift+F10 and the
// context key on a control reached by the keys), a first run counts the comings of each notice the
// road sends to the frame (each control notification by its code, each other message of the
// command bars' range by its number, and the frame's close). Then each (notice, k-th coming,
// answer) cell runs on a fresh frame: the k-th coming alone is answered by removing what sent it,
// removing its group, removing the popup that holds it (the popup bar, or the control that opens
// it), rebuilding that popup's controls, giving the system button another popup, destroying the
// ribbon's window or closing the whole frame. A notice that repeats is answered at its first three
// comings. The program runs under the heap check, so a cell where the ribbon reads what the answer
// freed crashes at once; a cell passes when the thread's loop goes on afterwards, nothing holds the
// pointer, and what the answer did holds (the sender gone, the frame closed, ...). Each road is a
// case of its own, run beside the others.

#include "framework/window/WinApp.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControlAction.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPControlEdit.h"
#include "toolkit/commandbars/XTPControlPopup.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/ribbon/XTPRibbonBackstageView.h"
#include "toolkit/ribbon/XTPRibbonBar.h"
#include "toolkit/ribbon/XTPRibbonControls.h"
#include "toolkit/ribbon/XTPRibbonGallery.h"
#include "toolkit/ribbon/XTPRibbonGroup.h"
#include "toolkit/ribbon/XTPRibbonTab.h"

#include "RibbonTestFrame.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include "tests/framework/window/AppPump.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWorstGalleryId = 6550;
constexpr int kWorstQuickId = ID_RIBBON_QUICK_FIRST;
constexpr int kWorstEditId = 6551;
constexpr int kWorstSystemId = 6552;
constexpr int kWorstPopupId = 6553;
constexpr int kWorstPopupGalleryId = 6554;
constexpr int kWorstRebuiltId = 6555;

enum class Road {
    tabClick,
    galleryPressMoveRelease,
    galleryHoverLeave,
    galleryHoverClick,
    galleryDrag,
    galleryKeys,
    popupGalleryKeys,
    editTyping,
    quickAccessClick,
    backstageTabs,
    backstageKeys,
    rightClickGroupControl,
    rightClickQuickAccess,
    doubleClickTab,
    doubleClickSystemButton,
    wheel,
    f10ThenEscape,
    altLetter,
    keyTipKeys,
    shiftF10,
    contextKey,
};
constexpr Road kRoads[] = {Road::tabClick, Road::galleryPressMoveRelease, Road::galleryHoverLeave,
    Road::galleryHoverClick, Road::galleryDrag, Road::galleryKeys, Road::popupGalleryKeys, Road::editTyping,
    Road::quickAccessClick, Road::backstageTabs, Road::backstageKeys, Road::rightClickGroupControl,
    Road::rightClickQuickAccess, Road::doubleClickTab, Road::doubleClickSystemButton, Road::wheel,
    Road::f10ThenEscape, Road::altLetter, Road::keyTipKeys, Road::shiftF10, Road::contextKey};
enum class Answer {
    removeSender,
    removeGroup,
    removePopupBar,
    removePopupControl,
    rebuildPopup,
    replaceSystemPopup,
    destroyBarWindow,
    closeFrame,
};
constexpr Answer kAnswers[] = {Answer::removeSender, Answer::removeGroup, Answer::removePopupBar,
    Answer::removePopupControl, Answer::rebuildPopup, Answer::replaceSystemPopup, Answer::destroyBarWindow,
    Answer::closeFrame};
// A notice that comes again and again (a selection that follows the keys) is answered at its
// first comings only: the later ones walk the same code.
constexpr int kMaxComings = 3;

const char* RoadName(Road road)
{
    switch (road) {
    case Road::tabClick: return "tab click";
    case Road::galleryPressMoveRelease: return "gallery press, move, release";
    case Road::galleryHoverLeave: return "gallery hover preview, pointer leaves";
    case Road::galleryHoverClick: return "gallery hover preview, click";
    case Road::galleryDrag: return "gallery item dragged";
    case Road::galleryKeys: return "keys in a group's gallery";
    case Road::popupGalleryKeys: return "keys in a popup's gallery";
    case Road::editTyping: return "edit box typed into and left";
    case Road::quickAccessClick: return "quick access click";
    case Road::backstageTabs: return "backstage view opened, tab clicked";
    case Road::backstageKeys: return "backstage view opened, tabs by the arrow keys";
    case Road::rightClickGroupControl: return "right click on a group control";
    case Road::rightClickQuickAccess: return "right click on a quick-access button";
    case Road::doubleClickTab: return "double click on a tab";
    case Road::doubleClickSystemButton: return "double click on the system button";
    case Road::wheel: return "wheel over the tabs";
    case Road::f10ThenEscape: return "F10 then Escape";
    case Road::altLetter: return "Alt with a tab's letter";
    case Road::keyTipKeys: return "a two-key key tip typed";
    case Road::shiftF10: return "Shift+F10 on a control reached by the keys";
    case Road::contextKey: return "the context key on a control reached by the keys";
    }
    return "?";
}

const char* AnswerName(Answer answer)
{
    switch (answer) {
    case Answer::removeSender: return "sender removed";
    case Answer::removeGroup: return "its group removed";
    case Answer::removePopupBar: return "the popup bar holding it removed";
    case Answer::removePopupControl: return "the control opening its popup removed";
    case Answer::rebuildPopup: return "its popup's controls rebuilt";
    case Answer::replaceSystemPopup: return "another popup on the system button";
    case Answer::destroyBarWindow: return "ribbon window destroyed";
    case Answer::closeFrame: return "frame closed";
    }
    return "?";
}

// A notice as the site tells it apart: a control notification by its code, any other message by
// its number.
using Notice = std::uint64_t;

Notice NoticeOf(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == XTPWM_CONTROLNOTIFY && lParam)
        return (Notice(message) << 32) | reinterpret_cast<const NMXTPCONTROL*>(lParam)->hdr.code;
    if (message == WM_SYSCOMMAND)
        return (Notice(message) << 32) | UINT(wParam & 0xFFF0);
    return Notice(message) << 32;
}

std::string NoticeName(Notice notice)
{
    char text[48];
    if (UINT(notice >> 32) == XTPWM_CONTROLNOTIFY)
        snprintf(text, sizeof text, "notification %d", int(UINT(notice)));
    else if (UINT(notice >> 32) == WM_SYSCOMMAND)
        snprintf(text, sizeof text, "close asked (0x%X)", unsigned(UINT(notice)));
    else
        snprintf(text, sizeof text, "message 0x%X", unsigned(notice >> 32));
    return text;
}

// What the frame's window procedure does while a road runs: records the notices, or answers one.
struct Site {
    WNDPROC original = nullptr;
    bool recording = false;
    std::vector<Notice> heard;   // every coming, in order
    bool answering = false;
    Notice target = 0;
    int skip = 0;              // comings of the target let pass before the one answered
    bool answered = false;
    std::function<void()> answer;
    int previewChanges = 0;    // 0x1013 heard, answered or not: the preview runs
    int tabActivations = 0;    // 0x1100 heard
    int tabChanges = 0;        // a tab change told, answered or not
};
Site g_site;

LRESULT CALLBACK SiteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WNDPROC original = g_site.original;
    // The frame's close, asked by a double click on the system button, is a notice too; this site
    // keeps its frame unless an answer closes it.
    const bool closeAsked = message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE;
    if ((message >= 0x2800 && message <= 0x28FF) || closeAsked) {
        const Notice notice = NoticeOf(message, wParam, lParam);
        if (message == XTPWM_CONTROLNOTIFY && lParam) {
            const UINT code = reinterpret_cast<const NMXTPCONTROL*>(lParam)->hdr.code;
            if (code == XTP_GN_PREVIEWCHANGE)
                ++g_site.previewChanges;
            if (code == XTP_BACKSTAGE_TABACTIVATED)
                ++g_site.tabActivations;
            if (code == XTP_RIBBON_TCN_SELCHANGED)
                ++g_site.tabChanges;
        }
        if (g_site.recording)
            g_site.heard.push_back(notice);
        if (g_site.answering && !g_site.answered && notice == g_site.target && g_site.skip-- <= 0) {
            g_site.answered = true;
            g_site.answering = false;
            const std::function<void()> answer = g_site.answer;
            answer();
            return 0;
        }
        if (closeAsked)
            return 0;
    }
    return ::CallWindowProcW(original, window, message, wParam, lParam);
}

// A visible popup bar window of a thread (a context menu, a popup, the backstage view), or a menu
// loop of the system's own running on it (Shift+F10 is F10 to the frame's default handling, which
// enters the frame's menu mode).
bool PopupShownOn(DWORD thread)
{
    return testsupport::SystemMenuShown(thread) || testsupport::ThreadShowsWindowOfClass(thread, L"XTPPopupBar");
}

bool PopupShown()
{
    return PopupShownOn(::GetCurrentThreadId());
}

// Ends a menu loop that runs on this thread while it lives: each time a popup shows, counts it and
// presses Escape, from a thread of its own (the loop holds this one).
class MenuEnder {
public:
    MenuEnder() : m_thread(::GetCurrentThreadId())
    {
        m_hand = std::thread([this] {
            while (!m_stop) {
                if (PopupShownOn(m_thread)) {
                    ++shown;
                    testsupport::PressKeys({VK_ESCAPE});
                    for (int i = 0; i < 100 && !m_stop && PopupShownOn(m_thread); ++i)
                        ::Sleep(20);
                }
                ::Sleep(20);
            }
        });
    }
    MenuEnder(const MenuEnder&) = delete;
    MenuEnder& operator=(const MenuEnder&) = delete;
    ~MenuEnder()
    {
        m_stop = true;
        m_hand.join();
    }
    std::atomic<int> shown{0};

private:
    DWORD m_thread;
    std::atomic<bool> m_stop{false};
    std::thread m_hand;
};

// (a road's drive, every wait in it bounded, ends well within this)
constexpr DWORD kDriveLimitMs = 30000;

// The wheel turned by delta where the pointer is, as the mouse sends it.
void SendWheel(int delta)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_WHEEL;
    input.mi.mouseData = static_cast<DWORD>(delta);
    ::SendInput(1, &input, sizeof(input));
}

// The thread's messages until the condition holds, with a limit: an answer may take away what a
// step waits for, and the cell's report, not a hang, is what that costs.
bool Wait(const std::function<bool()>& condition, DWORD timeoutMs = 3000)
{
    return testsupport::PumpUntil(condition, timeoutMs);
}

// The same through the program's own loop, whose pre-translation hands the wheel to the command
// bars.
bool WaitInProgramLoop(const std::function<bool()>& condition, DWORD timeoutMs = 3000)
{
    return apppump::RunUntil(condition, timeoutMs);
}

// Whether the thread's loop still runs: a thread timer's procedure is called from it.
bool g_ticked = false;
bool LoopGoesOn()
{
    g_ticked = false;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { g_ticked = true; });
    const bool ran = Wait([] { return g_ticked; }, 5000);
    ::KillTimer(nullptr, timer);
    return ran;
}

CXTPGalleryItemList* MakeWorstList()
{
    auto* list = new CXTPGalleryItemList;
    list->m_szItem = CSize(40, 30);
    for (int i = 0; i < 8; ++i) {
        auto* item = new CXTPGalleryItem;
        item->SetID(300 + i);
        item->SetCaption(L"Item");
        list->AddItem(item);
    }
    return list;
}

class RibbonWorstAnswerTest : public RibbonFrameTest {
protected:
    CXTPRibbonTab* home = nullptr;
    CXTPRibbonTab* insert = nullptr;
    CXTPRibbonGroup* styles = nullptr;
    CXTPControlGallery* gallery = nullptr;
    CXTPControl* quick = nullptr;
    CXTPControl* paste = nullptr;                // the group's first control
    CXTPControlEdit* edit = nullptr;
    CXTPControlPopup* systemButton = nullptr;
    CXTPControlPopup* popupButton = nullptr;     // in the group, opening popupBar
    CXTPPopupBar* popupBar = nullptr;            // held by popupButton
    CXTPControlGallery* popupGallery = nullptr;  // the first control of popupBar
    CXTPRibbonBackstageView* view = nullptr;     // held by the system button
    CXTPControl* secondTab = nullptr;
    HWND pages[2] = {};
    HWND frameWindow = nullptr;
    HWND ribbonWindow = nullptr;

    // A fresh frame for each case: two tabs, a gallery in the first one's group, a quick-access
    // button; the frame's window procedure is the test site's.
    void Build()
    {
        // Off where the frame comes, so that each case's frame first meets the pointer as the
        // first case's did (a new frame under the pointer a case left on a control would make that
        // control hot before the site listens).
        ASSERT_TRUE(testsupport::MovePointerTo({1015, 760}));
        MakeFrame(1000, 600);
        CXTPCommandBars* commandBars = frame->GetCommandBars();
        CXTPGalleryItemList* list = MakeWorstList();
        CXTPControlAction* action = commandBars->GetActions()->CreateAction(kWorstGalleryId);
        ASSERT_NE(nullptr, action);
        action->SetTarget(list);
        list->InternalRelease();
        home = ribbon->AddTab(L"&Home", 1);
        styles = home->GetGroups()->Add(L"Styles", 100);
        paste = AddLargeButton(styles, 0);
        paste->SetCaption(L"Paste");
        // Typed as two keys once the tab's tips show.
        paste->SetKeyboardTip(L"PA");
        gallery = dynamic_cast<CXTPControlGallery*>(styles->Add(xtpControlGallery, kWorstGalleryId, L"Styles"));
        ASSERT_NE(nullptr, gallery);
        gallery->SetAction(action);
        gallery->SetFlags(gallery->GetFlags() | xtpFlagManualUpdate);
        gallery->SetWidth(200);
        edit = dynamic_cast<CXTPControlEdit*>(styles->Add(xtpControlEdit, kWorstEditId, L"Find"));
        ASSERT_NE(nullptr, edit);
        edit->SetFlags(edit->GetFlags() | xtpFlagManualUpdate);
        edit->SetWidth(120);
        // A popup the group opens, a gallery of the same items first in it.
        popupButton = dynamic_cast<CXTPControlPopup*>(styles->Add(xtpControlPopup, kWorstPopupId, L"More"));
        ASSERT_NE(nullptr, popupButton);
        popupButton->SetFlags(popupButton->GetFlags() | xtpFlagManualUpdate);
        popupBar = CXTPCommandBars::CreatePopupBar(commandBars);
        popupGallery = new CXTPControlGallery;
        popupBar->GetControls()->AddPrepared(popupGallery, kWorstPopupGalleryId);
        popupGallery->SetAction(action);
        popupGallery->SetFlags(popupGallery->GetFlags() | xtpFlagManualUpdate);
        popupGallery->SetWidth(200);
        popupGallery->SetHeight(100);
        popupBar->GetControls()->Add(xtpControlButton, ID_RIBBON_SMALL_FIRST + 3)->SetCaption(L"After");
        popupButton->SetCommandBar(popupBar);
        popupBar->InternalRelease();
        insert = ribbon->AddTab(L"&Insert", 2);
        AddLargeButton(insert->GetGroups()->Add(L"Tables", 200), 1)->SetCaption(L"Table");
        quick = ribbon->GetQuickAccessControls()->Add(xtpControlButton, kWorstQuickId);
        // The system button opens a backstage view of two tabs, each with a page.
        systemButton = dynamic_cast<CXTPControlPopup*>(ribbon->AddSystemButton(kWorstSystemId));
        ASSERT_NE(nullptr, systemButton);
        for (HWND& page : pages)
            page = ::CreateWindowExW(0, L"STATIC", L"page", WS_POPUP, 0, 0, 50, 50, frame->GetSafeHwnd(), nullptr,
                                     ::GetModuleHandleW(nullptr), nullptr);
        view = new CXTPRibbonBackstageView;
        view->SetCommandBars(commandBars);
        view->AddTab(pages[0], ID_RIBBON_SMALL_FIRST + 1, L"Info")->SetDefaultItem(TRUE);
        secondTab = view->AddTab(pages[1], ID_RIBBON_SMALL_FIRST + 2, L"Recent");
        systemButton->SetCommandBar(view);
        view->InternalRelease();
        ribbon->SetSelectedTab(home);
        Relayout();
        ASSERT_FALSE(gallery->IsShownAsButton());
        ASSERT_FALSE(quick->GetRect().IsRectEmpty());
        ASSERT_FALSE(popupButton->GetRect().IsRectEmpty());
        frameWindow = frame->GetSafeHwnd();
        ASSERT_TRUE(testsupport::BringToForeground(frameWindow));
        ASSERT_TRUE(ParkPointer());
        // The park's own move is handled before the site listens: it is no part of the road.
        testsupport::PumpPending();
        g_site = Site();
        ribbonWindow = ribbon->GetSafeHwnd();
        g_site.original = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(frameWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SiteProc)));
    }

    POINT OnRibbon(const CRect& rect) const
    {
        POINT point = rect.CenterPoint();
        ::ClientToScreen(ribbon->GetSafeHwnd(), &point);
        return point;
    }

    // The road's input, sent in full (what the answer ends, the input's rest falls on the frame's
    // client area or on nothing).
    void Drive(Road road)
    {
        switch (road) {
        case Road::tabClick:
            EXPECT_TRUE(testsupport::ClickAt(OnRibbon(insert->GetRect())));
            break;
        case Road::galleryPressMoveRelease: {
            const POINT first = OnRibbon(gallery->GetItemRect(0));
            const POINT second = OnRibbon(gallery->GetItemRect(2));
            EXPECT_TRUE(testsupport::MovePointerTo(first));
            EXPECT_TRUE(testsupport::PressButtonAt(first, testsupport::MouseButton::Left, true));
            EXPECT_TRUE(testsupport::MovePointerTo(second));
            EXPECT_TRUE(testsupport::PressButtonAt(second, testsupport::MouseButton::Left, false));
            break;
        }
        case Road::galleryHoverLeave:
        case Road::galleryHoverClick: {
            // The hover timer starts the preview; the pointer then leaves the bar, or clicks.
            const POINT item = OnRibbon(gallery->GetItemRect(1));
            EXPECT_TRUE(testsupport::MovePointerTo(item));
            EXPECT_TRUE(testsupport::PumpUntil([] { return g_site.answered || g_site.previewChanges > 0; }));
            if (road == Road::galleryHoverLeave) {
                // (the frame's client area below the ribbon, or where it was when the answer closed it)
                if (::IsWindow(frameWindow))
                    EXPECT_TRUE(ParkPointer());
                else
                    EXPECT_TRUE(testsupport::MovePointerTo({500, 500}));
                // The bar hears the pointer leave through a posted notice: the preview ends then.
                CXTPControlGallery* control = gallery;
                EXPECT_TRUE(testsupport::PumpUntil([control] { return g_site.answered || !control->IsPreviewActive(); }));
            } else {
                EXPECT_TRUE(testsupport::ClickAt(item));
            }
            break;
        }
        case Road::galleryDrag: {
            // Pressed and moved inside one item by more than the drag slack.
            const CRect rect = gallery->GetItemRect(0);
            const POINT from = OnRibbon(CRect(rect.left + 4, rect.top + 4, rect.left + 6, rect.top + 6));
            const POINT to = {from.x + 20, from.y + 10};
            EXPECT_TRUE(testsupport::MovePointerTo(from));
            EXPECT_TRUE(testsupport::PressButtonAt(from, testsupport::MouseButton::Left, true));
            EXPECT_TRUE(testsupport::MovePointerTo(to));
            EXPECT_TRUE(testsupport::PressButtonAt(to, testsupport::MouseButton::Left, false));
            break;
        }
        case Road::galleryKeys: {
            // The key tips, Down into the group (its first control), Right to the gallery, which
            // selects its first item; then the gallery's own keys, and Return runs it.
            EXPECT_TRUE(testsupport::PressKeys({VK_MENU}));
            EXPECT_TRUE(testsupport::PumpUntil([this] { return g_site.answered || ribbon->IsTrackingMode(); }));
            EXPECT_TRUE(testsupport::PressKeys({VK_DOWN}));
            testsupport::PumpPending();
            CXTPControlGallery* control = gallery;
            EXPECT_TRUE(testsupport::PressKeys({VK_RIGHT}));
            EXPECT_TRUE(testsupport::PumpUntil([this, control] {
                return g_site.answered || !::IsWindow(frameWindow) || ribbon->GetSelected() == control;
            }));
            PressGalleryKeys();
            break;
        }
        case Road::popupGalleryKeys: {
            // The popup opened by a click, Down to its first control (the gallery, which selects
            // its first item), then the gallery's own keys, and Return runs it.
            CXTPPopupBar* popup = popupBar;
            EXPECT_TRUE(testsupport::ClickAt(OnRibbon(popupButton->GetRect())));
            EXPECT_TRUE(testsupport::PumpUntil([popup] {
                return g_site.answered || (popup->GetSafeHwnd() && popup->IsWindowVisible());
            }));
            testsupport::PumpPending();
            EXPECT_TRUE(testsupport::PressKeys({VK_DOWN}));
            CXTPControlGallery* control = popupGallery;
            EXPECT_TRUE(testsupport::PumpUntil([control] { return g_site.answered || control->GetSelectedItemIndex() >= 0; }));
            PressGalleryKeys();
            break;
        }
        case Road::editTyping: {
            const POINT box = OnRibbon(edit->GetRect());
            EXPECT_TRUE(testsupport::ClickAt(box));
            EXPECT_TRUE(testsupport::PumpUntil([] { return g_site.answered || ::GetFocus() != nullptr; }));
            EXPECT_TRUE(testsupport::TypeText(L"ab"));
            testsupport::PumpPending();
            // Leaving the box: a click on the frame's empty client area.
            POINT away = {500, 500};
            if (::IsWindow(frameWindow))
                ::ClientToScreen(frameWindow, &away);
            EXPECT_TRUE(testsupport::ClickAt(away));
            break;
        }
        case Road::quickAccessClick:
            EXPECT_TRUE(testsupport::ClickAt(OnRibbon(quick->GetRect())));
            break;
        case Road::backstageKeys: {
            // Down twice (the second tab, then the first again, wrapping) and Up.
            EXPECT_TRUE(testsupport::ClickAt(OnRibbon(systemButton->GetRect())));
            EXPECT_TRUE(testsupport::PumpUntil([] { return g_site.answered || g_site.tabActivations > 0; }));
            testsupport::PumpPending();
            for (const WORD key : {WORD(VK_DOWN), WORD(VK_DOWN), WORD(VK_UP)}) {
                EXPECT_TRUE(testsupport::PressKeys({key}));
                testsupport::PumpPending();
            }
            break;
        }
        case Road::rightClickGroupControl:
        case Road::rightClickQuickAccess: {
            // The pointer's hover makes the control hot first (its selection is told), then the
            // right click; a context menu, if one comes, is ended by Escape.
            CXTPControl* control = road == Road::rightClickQuickAccess ? quick : paste;
            const POINT at = OnRibbon(control->GetRect());
            EXPECT_TRUE(testsupport::MovePointerTo(at));
            Wait([this, control] {
                return g_site.answered || !::IsWindow(ribbonWindow) || ribbon->GetSelected() == control;
            });
            MenuEnder ender;
            EXPECT_TRUE(testsupport::ClickAt(at, testsupport::MouseButton::Right));
            testsupport::PumpPending();
            Wait([] { return !PopupShown(); });
            break;
        }
        case Road::doubleClickTab:
        case Road::doubleClickSystemButton: {
            const POINT at =
                OnRibbon(road == Road::doubleClickTab ? insert->GetRect() : systemButton->GetRect());
            EXPECT_TRUE(testsupport::ButtonEventsAt(at, {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP,
                                                         MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP}));
            testsupport::PumpPending();
            break;
        }
        case Road::wheel: {
            // Over the selected tab: the wheel turns to the next tab and back, through the program's
            // own loop, whose pre-translation hands it to the command bars.
            EXPECT_TRUE(testsupport::MovePointerTo(OnRibbon(home->GetRect())));
            for (const int delta : {-WHEEL_DELTA, WHEEL_DELTA}) {
                const int before = g_site.tabChanges;
                SendWheel(delta);
                WaitInProgramLoop(
                    [&] { return g_site.answered || g_site.tabChanges > before || !::IsWindow(frameWindow); });
            }
            break;
        }
        case Road::f10ThenEscape:
            EXPECT_TRUE(testsupport::PressKeys({VK_F10}));
            Wait([this] { return g_site.answered || !::IsWindow(ribbonWindow) || ribbon->IsTrackingMode(); });
            EXPECT_TRUE(testsupport::PressKeys({VK_ESCAPE}));
            Wait([this] { return g_site.answered || !::IsWindow(ribbonWindow) || !ribbon->IsTrackingMode(); });
            break;
        case Road::altLetter:
        case Road::keyTipKeys: {
            // Alt, then a tab's letter: Insert chosen (its tips show), then Escape twice; or Home's
            // letter, then the two keys of the Paste button's tip, which run it.
            EXPECT_TRUE(testsupport::PressKeys({VK_MENU}));
            Wait([this] { return g_site.answered || !::IsWindow(ribbonWindow) || ribbon->IsTrackingMode(); });
            const bool keyTip = road == Road::keyTipKeys;
            EXPECT_TRUE(testsupport::PressKeys({WORD(keyTip ? 'H' : 'I')}));
            testsupport::PumpPending();
            for (const WORD key : keyTip ? std::vector<WORD>{'P', 'A'} : std::vector<WORD>{VK_ESCAPE, VK_ESCAPE}) {
                EXPECT_TRUE(testsupport::PressKeys({key}));
                testsupport::PumpPending();
            }
            Wait([this] { return g_site.answered || !::IsWindow(ribbonWindow) || !ribbon->IsTrackingMode(); });
            break;
        }
        case Road::shiftF10:
        case Road::contextKey: {
            // Alt, Down into the group (its first control, Paste), then the menu key; a menu that
            // comes (the ribbon's, or the frame's own), is ended by Escape, and Escape ends the
            // tracking.
            MenuEnder ender;
            EXPECT_TRUE(testsupport::PressKeys({VK_MENU}));
            Wait([this] { return g_site.answered || !::IsWindow(ribbonWindow) || ribbon->IsTrackingMode(); });
            EXPECT_TRUE(testsupport::PressKeys({VK_DOWN}));
            CXTPControl* control = paste;
            Wait([this, control] {
                return g_site.answered || !::IsWindow(ribbonWindow) || ribbon->GetSelected() == control;
            });
            if (road == Road::shiftF10)
                EXPECT_TRUE(testsupport::PressKeys({VK_SHIFT, VK_F10}));
            else
                EXPECT_TRUE(testsupport::PressKeys({VK_APPS}));
            testsupport::PumpPending();
            Wait([] { return !PopupShown(); });
            EXPECT_TRUE(testsupport::PressKeys({VK_ESCAPE}));
            EXPECT_TRUE(testsupport::PressKeys({VK_ESCAPE}));
            testsupport::PumpPending();
            Wait([] { return !PopupShown(); });
            break;
        }
        case Road::backstageTabs: {
            EXPECT_TRUE(testsupport::ClickAt(OnRibbon(systemButton->GetRect())));
            EXPECT_TRUE(testsupport::PumpUntil([] { return g_site.answered || g_site.tabActivations > 0; }));
            testsupport::PumpPending();
            // The second tab, clicked in the view (what is left of it after the answer).
            if (!g_site.answered && ::IsWindow(view->GetSafeHwnd())) {
                POINT second = secondTab->GetRect().CenterPoint();
                ::ClientToScreen(view->GetSafeHwnd(), &second);
                EXPECT_TRUE(testsupport::ClickAt(second));
            }
            break;
        }
        }
    }

    // Right, End, Home and Return, each let run out before the next: what one key's notice
    // answered, the next key falls on what is left.
    void PressGalleryKeys()
    {
        for (const WORD key : {WORD(VK_RIGHT), WORD(VK_END), WORD(VK_HOME), WORD(VK_RETURN)}) {
            EXPECT_TRUE(testsupport::PressKeys({key}));
            testsupport::PumpPending();
        }
    }

    // What sends a road's notices, as the answers see it.
    enum class Sender { insertTab, homeTab, gallery, popupGallery, edit, quickAccess, backstage, paste };
    static Sender SenderOf(Road road)
    {
        switch (road) {
        case Road::tabClick:
        case Road::doubleClickTab:
        case Road::wheel:
        case Road::altLetter:
            return Sender::insertTab;
        case Road::f10ThenEscape:
            return Sender::homeTab;
        case Road::galleryPressMoveRelease:
        case Road::galleryHoverLeave:
        case Road::galleryHoverClick:
        case Road::galleryDrag:
        case Road::galleryKeys:
            return Sender::gallery;
        case Road::popupGalleryKeys:
            return Sender::popupGallery;
        case Road::editTyping:
            return Sender::edit;
        case Road::quickAccessClick:
        case Road::rightClickQuickAccess:
            return Sender::quickAccess;
        case Road::backstageTabs:
        case Road::backstageKeys:
        case Road::doubleClickSystemButton:
            return Sender::backstage;
        case Road::rightClickGroupControl:
        case Road::keyTipKeys:
        case Road::shiftF10:
        case Road::contextKey:
            return Sender::paste;
        }
        return Sender::paste;
    }

    // Whether the answer has a meaning on the road: the popup answers on the popup's road, the
    // system button's on the backstage view's.
    static bool Applies(Road road, Answer answer)
    {
        switch (answer) {
        case Answer::removePopupBar:
        case Answer::removePopupControl:
        case Answer::rebuildPopup:
            return SenderOf(road) == Sender::popupGallery;
        case Answer::replaceSystemPopup:
            return SenderOf(road) == Sender::backstage;
        default:
            return true;
        }
    }

    CXTPControl* SenderControl(Sender sender) const
    {
        switch (sender) {
        case Sender::gallery: return gallery;
        case Sender::popupGallery: return popupGallery;
        case Sender::edit: return edit;
        case Sender::quickAccess: return quick;
        case Sender::paste: return paste;
        default: return nullptr;
        }
    }

    std::function<void()> AnswerFor(Road road, Answer answer)
    {
        CRibbonTestFrame* site = frame;
        CXTPRibbonBar* bar = ribbon;
        CXTPRibbonTab* tab = SenderOf(road) == Sender::homeTab ? home : insert;
        CXTPRibbonGroup* group = styles;
        CXTPControl* control = SenderControl(SenderOf(road));
        CXTPControl* button = quick;
        CXTPControlPopup* system = systemButton;
        CXTPRibbonBackstageView* backstage = view;
        CXTPControlPopup* opener = popupButton;
        CXTPPopupBar* popup = popupBar;
        CXTPControlGallery* popupControl = popupGallery;
        CXTPCommandBars* commandBars = frame->GetCommandBars();
        const Sender sender = SenderOf(road);
        switch (answer) {
        case Answer::removeSender:
            switch (sender) {
            case Sender::insertTab:
            case Sender::homeTab:
                return [tab] { tab->Remove(); };
            case Sender::popupGallery:
                return [popup, popupControl] { popup->GetControls()->Remove(popupControl); };
            case Sender::backstage:
                // every tab of the view goes, the one that told its activation among them
                return [backstage] { backstage->GetControls()->RemoveAll(); };
            case Sender::quickAccess:
                return [bar, button] { bar->GetQuickAccessControls()->Remove(button); };
            default:
                return [group, control] { group->RemoveControl(control); };
            }
        case Answer::removeGroup:
            switch (sender) {
            case Sender::insertTab:
            case Sender::homeTab:
                return [tab] { tab->GetGroups()->RemoveAll(); };
            case Sender::backstage:
                // the view itself goes: the system button takes no popup
                return [system] { system->SetCommandBar(nullptr); };
            case Sender::quickAccess:
                return [bar] { bar->GetQuickAccessControls()->RemoveAll(); };
            default:
                return [group] { group->GetGroups()->Remove(group->GetIndex()); };
            }
        case Answer::removePopupBar:
            return [opener] { opener->SetCommandBar(nullptr); };
        case Answer::removePopupControl:
            return [group, opener] { group->RemoveControl(opener); };
        case Answer::rebuildPopup:
            return [popup] {
                popup->GetControls()->RemoveAll();
                popup->GetControls()->Add(xtpControlButton, kWorstRebuiltId)->SetCaption(L"Rebuilt");
            };
        case Answer::replaceSystemPopup:
            return [system, commandBars] {
                CXTPPopupBar* other = CXTPCommandBars::CreatePopupBar(commandBars);
                other->GetControls()->Add(xtpControlButton, kWorstRebuiltId)->SetCaption(L"Other");
                system->SetCommandBar(other);
                other->InternalRelease();
            };
        case Answer::destroyBarWindow:
            return [bar] { bar->DestroyWindow(); };
        case Answer::closeFrame:
            return [site] { site->DestroyWindow(); };
        }
        return [] {};
    }

    // Whether the ribbon still lists the control (compared, never read: it may be freed).
    bool RibbonHolds(const CXTPControl* control) const
    {
        if (BarHolds(ribbon, control))
            return true;
        CXTPControls* quickControls = ribbon->GetQuickAccessControls();
        for (int i = 0; i < quickControls->GetCount(); ++i)
            if (quickControls->GetAt(i) == control)
                return true;
        return false;
    }

    static bool BarHolds(const CXTPCommandBar* bar, const CXTPControl* control)
    {
        for (int i = 0; i < bar->GetControlCount(); ++i)
            if (bar->GetControl(i) == control)
                return true;
        return false;
    }

    bool HasTab(const CXTPRibbonTab* tab) const
    {
        for (int i = 0; i < ribbon->GetTabCount(); ++i)
            if (ribbon->GetTab(i) == tab)
                return true;
        return false;
    }

    // What the answer did still holds once the road ran out (the frame alive, the answer given):
    // nothing the road did afterwards brought back what it removed, nor kept the frame.
    void ExpectEffectHolds(Road road, Answer answer, const CXTPRibbonBackstageView* oldView)
    {
        const Sender sender = SenderOf(road);
        switch (answer) {
        case Answer::closeFrame:
            EXPECT_FALSE(::IsWindow(frameWindow)) << "the frame stayed";
            return;
        case Answer::destroyBarWindow:
            EXPECT_FALSE(::IsWindow(ribbonWindow)) << "the ribbon's window stayed";
            return;
        case Answer::removeSender:
            if (sender == Sender::insertTab || sender == Sender::homeTab)
                EXPECT_FALSE(HasTab(sender == Sender::homeTab ? home : insert)) << "the tab came back";
            else if (sender == Sender::backstage)
                EXPECT_EQ(0, view->GetControls()->GetCount()) << "the view's tabs came back";
            else if (sender == Sender::popupGallery)
                EXPECT_FALSE(BarHolds(popupBar, popupGallery)) << "the control came back";
            else
                EXPECT_FALSE(RibbonHolds(SenderControl(sender))) << "the control came back";
            return;
        case Answer::removeGroup:
            if (sender == Sender::insertTab || sender == Sender::homeTab)
                EXPECT_EQ(0, (sender == Sender::homeTab ? home : insert)->GetGroups()->GetCount());
            else if (sender == Sender::backstage)
                EXPECT_EQ(nullptr, systemButton->GetSubBar()) << "the system button took a popup again";
            else if (sender == Sender::quickAccess)
                EXPECT_EQ(0, ribbon->GetQuickAccessControls()->GetCount());
            else
                EXPECT_EQ(0, home->GetGroups()->GetCount()) << "the group came back";
            return;
        case Answer::removePopupBar:
            EXPECT_EQ(nullptr, popupButton->GetSubBar());
            return;
        case Answer::removePopupControl:
            EXPECT_FALSE(RibbonHolds(popupButton)) << "the popup's control came back";
            return;
        case Answer::rebuildPopup:
            ASSERT_EQ(1, popupBar->GetControls()->GetCount());
            EXPECT_EQ(kWorstRebuiltId, popupBar->GetControls()->GetAt(0)->GetID());
            return;
        case Answer::replaceSystemPopup:
            EXPECT_NE(nullptr, systemButton->GetSubBar());
            EXPECT_NE(static_cast<const void*>(oldView), static_cast<const void*>(systemButton->GetSubBar()));
            return;
        }
    }

    // Lets the road's input and what follows it run out, the button let go.
    void Settle()
    {
        testsupport::PumpPending();
        testsupport::ReleaseHeldButtons();
        testsupport::PumpPending();
    }

    void EndCase(bool frameClosed)
    {
        for (HWND& page : pages) {
            if (page && ::IsWindow(page))
                ::DestroyWindow(page);
            page = nullptr;
        }
        if (frameClosed) {
            frame = nullptr;    // deleted itself with its window
            ribbon = nullptr;
        } else if (::IsWindow(frameWindow)) {
            ::SetWindowLongPtrW(frameWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_site.original));
        }
        CXTPCommandBars::EndAllTracking();
        testsupport::PumpPending();
        TearDown();
        g_site = Site();
    }
};

// The notices each road must send (a road that sends none of what it is for walks nothing): the
// tab change's three, the gallery's new item, the quick-access command's execution, ... (The
// selection messages that follow the pointer's hover come or not by where the system last saw
// it: they are answered when they come, and required of no road.)
std::vector<Notice> RequiredNotices(Road road)
{
    const auto notify = [](int code) { return (Notice(XTPWM_CONTROLNOTIFY) << 32) | UINT(code); };
    const std::vector<Notice> tabChange = {notify(XTP_RIBBON_TCN_SELCHANGING), notify(XTP_RIBBON_TCN_SELCHANGED_SITE),
        notify(XTP_RIBBON_TCN_SELCHANGED)};
    switch (road) {
    case Road::tabClick:
    case Road::doubleClickTab:
    case Road::wheel:
    case Road::altLetter:
        return tabChange;
    case Road::galleryPressMoveRelease:
        return {notify(XTP_GN_SELCHANGE)};
    case Road::galleryHoverLeave:
        return {notify(XTP_GN_PREVIEWSTART), notify(XTP_GN_PREVIEWCHANGE), notify(XTP_GN_PREVIEWCANCEL)};
    case Road::galleryHoverClick:
        return {notify(XTP_GN_PREVIEWAPPLY)};
    case Road::galleryDrag:
        return {notify(XTP_GN_STARTDRAG)};
    case Road::galleryKeys:
    case Road::popupGalleryKeys:
        return {notify(XTP_GN_PREVIEWSTART), notify(XTP_GN_PREVIEWCHANGE), notify(XTP_GN_SELCHANGE),
            notify(XTP_GN_PREVIEWAPPLY)};
    case Road::editTyping:
        return {notify(XTP_FN_SETFOCUS), notify(XTP_FN_CHANGE), notify(XTP_FN_KILLFOCUS)};
    case Road::backstageTabs:
    case Road::backstageKeys:
        return {notify(XTP_BACKSTAGE_TABACTIVATED)};
    case Road::quickAccessClick:
    case Road::keyTipKeys:
        return {notify(XTP_CN_EXECUTE)};
    case Road::rightClickGroupControl:
    case Road::rightClickQuickAccess:
        return {Notice(XTPWM_CONTROLRBUTTONUP) << 32};
    case Road::doubleClickSystemButton:
        return {(Notice(WM_SYSCOMMAND) << 32) | SC_CLOSE};
    case Road::f10ThenEscape:
    case Road::shiftF10:
    case Road::contextKey:
        return {Notice(XTPWM_CONTROLSELECTED) << 32};
    }
    return {};
}

class RibbonWorstAnswerTable : public RibbonWorstAnswerTest, public ::testing::WithParamInterface<Road> {
protected:
    // The program's loop (its pre-translation hands the wheel to the command bars) is the thread's.
    CWinApp app{L"Ribbon Worst Answers"};
};

std::string RoadCaseName(const ::testing::TestParamInfo<Road>& info)
{
    return testsupport::TestNameFromWords(RoadName(info.param));
}

TEST_P(RibbonWorstAnswerTable, EveryComingOfEveryNoticeAnsweredAtWorstFreesNothingTheRibbonStillReads)
{
    const Road road = GetParam();
    SCOPED_TRACE(RoadName(road));
    const auto began = std::chrono::steady_clock::now();

    // The dry run: every coming of every notice while the road is driven, answered plainly.
    Build();
    g_site.recording = true;
    {
        testsupport::DriveWatch watch(kDriveLimitMs);
        Drive(road);
        EXPECT_FALSE(watch.overran) << "the road's drive did not come back";
    }
    Settle();
    g_site.recording = false;
    struct Column {
        Notice notice;
        int comings;
    };
    std::vector<Column> columns;
    for (const Notice notice : g_site.heard) {
        auto found = std::find_if(columns.begin(), columns.end(), [&](const Column& c) { return c.notice == notice; });
        if (found == columns.end())
            columns.push_back({notice, 1});
        else
            ++found->comings;
    }
    EXPECT_FALSE(g_site.heard.empty()) << "the road told the site nothing";
    for (const Notice notice : RequiredNotices(road))
        EXPECT_NE(g_site.heard.end(), std::find(g_site.heard.begin(), g_site.heard.end(), notice))
            << NoticeName(notice) << " never reached the site";
    const size_t heardCount = g_site.heard.size();
    EndCase(!::IsWindow(frameWindow));

    int answers = 0;
    for (const Answer answer : kAnswers)
        answers += Applies(road, answer) ? 1 : 0;
    int cells = 0;
    int comings = 0;
    std::string list;
    for (const Column& column : columns) {
        const int answered = std::min(column.comings, kMaxComings);
        comings += answered;
        list += " " + NoticeName(column.notice) + " x" + std::to_string(column.comings);
        for (int k = 1; k <= answered; ++k) {
            for (const Answer answer : kAnswers) {
                if (!Applies(road, answer))
                    continue;
                const std::string what =
                    NoticeName(column.notice) + ", coming " + std::to_string(k) + ", " + AnswerName(answer);
                SCOPED_TRACE(what);
                // Named before it runs: a cell that crashes takes the trace with it.
                fprintf(stderr, "cell: %s, %s\n", RoadName(road), what.c_str());
                ++cells;
                Build();
                const CXTPRibbonBackstageView* oldView = view;
                g_site.recording = true;
                g_site.answering = true;
                g_site.target = column.notice;
                g_site.skip = k - 1;
                g_site.answer = AnswerFor(road, answer);
                {
                    testsupport::DriveWatch watch(kDriveLimitMs);
                    Drive(road);
                    EXPECT_FALSE(watch.overran) << "the road's drive did not come back";
                }
                if (!Wait([] { return g_site.answered; })) {
                    std::string heard;
                    for (const Notice notice : g_site.heard)
                        heard += " " + NoticeName(notice);
                    ADD_FAILURE() << "the coming never came again; the site heard:" << heard;
                }
                Settle();
                // The thread's loop goes on.
                EXPECT_TRUE(LoopGoesOn()) << "the thread's loop stopped";
                const bool closed = !::IsWindow(frameWindow);
                if (!closed) {
                    EXPECT_EQ(nullptr, ::GetCapture()) << "something kept the pointer";
                    if (g_site.answered)
                        ExpectEffectHolds(road, answer, oldView);
                    if (::IsWindow(ribbon->GetSafeHwnd())) {
                        Relayout();
                        testsupport::PumpPending();
                    }
                } else if (g_site.answered) {
                    EXPECT_EQ(Answer::closeFrame, answer) << "the frame went though the answer did not close it";
                }
                EndCase(closed);
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    printf("ribbon worst answers: %s: %zu notices, %d comings answered (of %zu heard), %d answers: %d cells in "
           "%.1f s (%.1f s of processor time)\n  notices:%s\n",
        RoadName(road), columns.size(), comings, heardCount, answers, cells, seconds, testsupport::ProcessorSeconds(),
        list.c_str());
    RecordProperty("cells", cells);
}

INSTANTIATE_TEST_SUITE_P(Roads, RibbonWorstAnswerTable, ::testing::ValuesIn(kRoads), RoadCaseName);

}    // namespace
