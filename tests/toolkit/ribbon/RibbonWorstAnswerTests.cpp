// The worst a site can answer the ribbon with: for each road of real input (a tab click, a press,
// move and release on a gallery in a group, the gallery's hover preview ended by leaving or by a
// click, a drag started on a gallery item, the keys in a group's gallery reached from the key tips
// and in a gallery of a popup the group opens, typing into a group's edit box and leaving it, a
// quick-access button click, the backstage view opened and its tabs clicked or chosen with the
// arrow keys), every notice that road
// sends to the frame (each control notification by its code, each other message of the command
// bars' range by its number) is answered in turn by removing what sent it, removing its group,
// removing the popup that holds it (the popup bar, or the control that opens it), rebuilding that
// popup's controls, giving the system button another popup, destroying the ribbon's window or
// closing the whole frame. The program runs under the heap check, so a case where the ribbon reads
// what the answer freed crashes at once; the cases that live on check that the ribbon still lays out
// and that nothing was left holding the pointer.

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

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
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
};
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

Notice NoticeOf(UINT message, LPARAM lParam)
{
    if (message == XTPWM_CONTROLNOTIFY && lParam)
        return (Notice(message) << 32) | reinterpret_cast<const NMXTPCONTROL*>(lParam)->hdr.code;
    return Notice(message) << 32;
}

std::string NoticeName(Notice notice)
{
    char text[48];
    if (UINT(notice >> 32) == XTPWM_CONTROLNOTIFY)
        snprintf(text, sizeof text, "notification %d", int(UINT(notice)));
    else
        snprintf(text, sizeof text, "message 0x%X", unsigned(notice >> 32));
    return text;
}

// What the frame's window procedure does while a road runs: records the notices, or answers one.
struct Site {
    WNDPROC original = nullptr;
    bool recording = false;
    std::vector<Notice> heard;
    bool answering = false;
    Notice target = 0;
    int skip = 0;              // comings of the target let pass before the one answered
    bool answered = false;
    std::function<void()> answer;
    int previewChanges = 0;    // 0x1013 heard, answered or not: the preview runs
    int tabActivations = 0;    // 0x1100 heard
};
Site g_site;

LRESULT CALLBACK SiteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WNDPROC original = g_site.original;
    if (message >= 0x2800 && message <= 0x28FF) {
        const Notice notice = NoticeOf(message, lParam);
        if (message == XTPWM_CONTROLNOTIFY && lParam) {
            const UINT code = reinterpret_cast<const NMXTPCONTROL*>(lParam)->hdr.code;
            if (code == XTP_GN_PREVIEWCHANGE)
                ++g_site.previewChanges;
            if (code == XTP_BACKSTAGE_TABACTIVATED)
                ++g_site.tabActivations;
        }
        if (g_site.recording && std::find(g_site.heard.begin(), g_site.heard.end(), notice) == g_site.heard.end())
            g_site.heard.push_back(notice);
        if (g_site.answering && !g_site.answered && notice == g_site.target && g_site.skip-- <= 0) {
            g_site.answered = true;
            g_site.answering = false;
            const std::function<void()> answer = g_site.answer;
            answer();
            return 0;
        }
    }
    return ::CallWindowProcW(original, window, message, wParam, lParam);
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
    CXTPControlEdit* edit = nullptr;
    CXTPControlPopup* systemButton = nullptr;
    CXTPControlPopup* popupButton = nullptr;     // in the group, opening popupBar
    CXTPPopupBar* popupBar = nullptr;            // held by popupButton
    CXTPControlGallery* popupGallery = nullptr;  // the first control of popupBar
    CXTPRibbonBackstageView* view = nullptr;     // held by the system button
    CXTPControl* secondTab = nullptr;
    HWND pages[2] = {};
    HWND frameWindow = nullptr;

    // A fresh frame for each case: two tabs, a gallery in the first one's group, a quick-access
    // button; the frame's window procedure is the test site's.
    void Build()
    {
        MakeFrame(1000, 600);
        CXTPCommandBars* commandBars = frame->GetCommandBars();
        CXTPGalleryItemList* list = MakeWorstList();
        CXTPControlAction* action = commandBars->GetActions()->CreateAction(kWorstGalleryId);
        ASSERT_NE(nullptr, action);
        action->SetTarget(list);
        list->InternalRelease();
        home = ribbon->AddTab(L"&Home", 1);
        styles = home->GetGroups()->Add(L"Styles", 100);
        AddLargeButton(styles, 0)->SetCaption(L"Paste");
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

    // Whether the answer has a meaning on the road: the popup answers on the popup's road, the
    // system button's on the backstage view's.
    static bool Applies(Road road, Answer answer)
    {
        switch (answer) {
        case Answer::removePopupBar:
        case Answer::removePopupControl:
        case Answer::rebuildPopup:
            return road == Road::popupGalleryKeys;
        case Answer::replaceSystemPopup:
            return road == Road::backstageTabs || road == Road::backstageKeys;
        default:
            return true;
        }
    }

    std::function<void()> AnswerFor(Road road, Answer answer)
    {
        CRibbonTestFrame* site = frame;
        CXTPRibbonBar* bar = ribbon;
        CXTPRibbonTab* tab = insert;
        CXTPRibbonGroup* group = styles;
        CXTPControlGallery* control = gallery;
        CXTPControl* button = quick;
        CXTPControl* box = edit;
        CXTPControlPopup* system = systemButton;
        CXTPRibbonBackstageView* backstage = view;
        CXTPControlPopup* opener = popupButton;
        CXTPPopupBar* popup = popupBar;
        CXTPControlGallery* popupControl = popupGallery;
        CXTPCommandBars* commandBars = frame->GetCommandBars();
        const bool onGallery = road == Road::galleryPressMoveRelease || road == Road::galleryHoverLeave ||
                               road == Road::galleryHoverClick || road == Road::galleryDrag ||
                               road == Road::galleryKeys;
        switch (answer) {
        case Answer::removeSender:
            if (road == Road::tabClick)
                return [tab] { tab->Remove(); };
            if (road == Road::popupGalleryKeys)
                return [popup, popupControl] { popup->GetControls()->Remove(popupControl); };
            if (onGallery)
                return [group, control] { group->RemoveControl(control); };
            if (road == Road::editTyping)
                return [group, box] { group->RemoveControl(box); };
            if (road == Road::backstageTabs || road == Road::backstageKeys)
                // every tab of the view goes, the one that told its activation among them
                return [backstage] { backstage->GetControls()->RemoveAll(); };
            return [bar, button] { bar->GetQuickAccessControls()->Remove(button); };
        case Answer::removeGroup:
            if (road == Road::tabClick)
                return [tab] { tab->GetGroups()->RemoveAll(); };
            if (onGallery || road == Road::editTyping || road == Road::popupGalleryKeys)
                return [group] { group->GetGroups()->Remove(group->GetIndex()); };
            if (road == Road::backstageTabs || road == Road::backstageKeys)
                // the view itself goes: the system button takes no popup
                return [system] { system->SetCommandBar(nullptr); };
            return [bar, button] { bar->GetQuickAccessControls()->RemoveAll(); };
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

TEST_F(RibbonWorstAnswerTest, Bug_EveryNoticeOfARoadAnsweredAtWorstFreesNothingTheRibbonStillReads)
{
    const Road roads[] = {Road::tabClick, Road::galleryPressMoveRelease, Road::galleryHoverLeave,
        Road::galleryHoverClick, Road::galleryDrag, Road::galleryKeys, Road::popupGalleryKeys, Road::editTyping,
        Road::quickAccessClick, Road::backstageTabs, Road::backstageKeys};
    const Answer answers[] = {Answer::removeSender, Answer::removeGroup, Answer::removePopupBar,
        Answer::removePopupControl, Answer::rebuildPopup, Answer::replaceSystemPopup, Answer::destroyBarWindow,
        Answer::closeFrame};
    int rows = 0;
    for (const Road road : roads) {
        SCOPED_TRACE(RoadName(road));
        // What the road tells the site, answered plainly.
        Build();
        g_site.recording = true;
        Drive(road);
        Settle();
        g_site.recording = false;
        {
            std::string heard;
            for (const Notice notice : g_site.heard)
                heard += " " + NoticeName(notice);
            fprintf(stderr, "road: %s heard%s\n", RoadName(road), heard.c_str());
        }
        // The notices the road itself sends, every time: the tab change's three, the gallery's
        // new item, the quick-access command's execution. (The selection messages that follow the
        // pointer's hover come or not by where the system last saw it, so they have no row.)
        const auto notify = [](int code) { return (Notice(XTPWM_CONTROLNOTIFY) << 32) | UINT(code); };
        std::vector<Notice> notices;
        if (road == Road::tabClick)
            notices = {notify(XTP_RIBBON_TCN_SELCHANGING), notify(XTP_RIBBON_TCN_SELCHANGED_SITE),
                notify(XTP_RIBBON_TCN_SELCHANGED)};
        else if (road == Road::galleryPressMoveRelease)
            notices = {notify(XTP_GN_SELCHANGE)};
        else if (road == Road::galleryHoverLeave)
            notices = {notify(XTP_GN_PREVIEWSTART), notify(XTP_GN_PREVIEWCHANGE), notify(XTP_GN_PREVIEWCANCEL)};
        else if (road == Road::galleryHoverClick)
            notices = {notify(XTP_GN_PREVIEWAPPLY)};
        else if (road == Road::galleryDrag)
            notices = {notify(XTP_GN_STARTDRAG)};
        else if (road == Road::galleryKeys || road == Road::popupGalleryKeys)
            notices = {notify(XTP_GN_PREVIEWSTART), notify(XTP_GN_PREVIEWCHANGE), notify(XTP_GN_SELCHANGE),
                notify(XTP_GN_PREVIEWAPPLY)};
        else if (road == Road::editTyping)
            notices = {notify(XTP_FN_SETFOCUS), notify(XTP_FN_CHANGE), notify(XTP_FN_KILLFOCUS)};
        else if (road == Road::backstageTabs || road == Road::backstageKeys)
            notices = {notify(XTP_BACKSTAGE_TABACTIVATED)};
        else
            notices = {notify(XTP_CN_EXECUTE)};
        for (const Notice notice : notices)
            EXPECT_NE(g_site.heard.end(), std::find(g_site.heard.begin(), g_site.heard.end(), notice))
                << NoticeName(notice) << " never reached the site";
        EndCase(false);
        for (const Notice notice : notices) {
            for (const Answer answer : answers) {
                if (!Applies(road, answer))
                    continue;
                const std::string what = NoticeName(notice) + ", " + AnswerName(answer);
                SCOPED_TRACE(what);
                // Named before it runs: a case that crashes takes the trace with it.
                fprintf(stderr, "case: %s, %s\n", RoadName(road), what.c_str());
                ++rows;
                Build();
                g_site.answering = true;
                g_site.target = notice;
                // (the opening activates the first tab: the keys' own activations come after it)
                g_site.skip = road == Road::backstageKeys ? 1 : 0;
                g_site.answer = AnswerFor(road, answer);
                Drive(road);
                EXPECT_TRUE(testsupport::PumpUntil([] { return g_site.answered; })) << "the notice came again";
                Settle();
                const bool closed = !::IsWindow(frameWindow);
                if (answer == Answer::closeFrame && g_site.answered) {
                    EXPECT_TRUE(closed);
                } else if (!closed) {
                    EXPECT_EQ(nullptr, ::GetCapture()) << "something kept the pointer";
                    if (::IsWindow(ribbon->GetSafeHwnd())) {
                        Relayout();
                        testsupport::PumpPending();
                    }
                }
                EndCase(closed);
            }
        }
    }
    RecordProperty("rows", rows);
}

}    // namespace
