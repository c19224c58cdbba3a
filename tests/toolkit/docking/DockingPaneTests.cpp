// Panes, the node base and the Default docking theme without a frame: a manager without window
// whose site is a plain recording window, a stand-in tabbed container with a real window, and
// drawing into a DIB.
#include "../../support/DibCanvas.h"
#include "../../support/TestSupport.h"

#include "toolkit/docking/XTPDockingPane.h"
#include "toolkit/docking/XTPDockingPaneLayout.h"
#include "toolkit/docking/XTPDockingPaneManager.h"
#include "toolkit/docking/XTPDockingPaneSplitterContainer.h"
#include "toolkit/docking/XTPDockingPaneTabbedContainer.h"
#include "toolkit/docking/XTPDockingPaneTheme.h"
#include "toolkit/docking/XTPTabPaintManager.h"
#include "toolkit/foundation/XTPDrawHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using testsupport::DibCanvas;
using XTPDockingPanePaintThemes::CXTPDockingPaneDefaultTheme;
using XTPDockingPanePaintThemes::CXTPDockingPaneWinExplorerTheme;

namespace {

// A top-level window that records the notifications it receives and answers the tab-colour
// question with a chosen value.
struct Recorder {
    // One received XTPWM_DOCKINGPANE_NOTIFY: its code and parameter and, for XTP_DPN_ACTION only,
    // the action number and the cancel flag as it arrived, before this window may set it. Notes of
    // other codes keep action 0 and cancelled FALSE.
    struct Note {
        WPARAM code;
        LPARAM parameter;
        int action;
        BOOL cancelled;
    };
    // Kept in arrival order: tests index it directly (notes[0] is the first action sent), and
    // CountNotes filters it by code.
    std::vector<Note> notes;
    // Returned unchanged for WM_XTP_GETTABCOLOR. The tab-colour cases expect a zero answer to be
    // treated as no answer.
    LRESULT tabColor = 0;
    // When TRUE, every action notification is cancelled after it has been recorded, so a note
    // still shows whether it arrived cancelled.
    BOOL cancelActions = FALSE;
    int initialUpdates = 0;
    std::vector<LPARAM> sizes;    // the WM_SIZE messages, by their size parameter
};

// Finds its Recorder through GWLP_USERDATA. MakeRecorderWindow sets that only after
// CreateWindowExW returns, so messages sent during creation see null and go straight to
// DefWindowProcW. Docking notifications are answered with 0 and the tab-colour question with
// tabColor, and neither reaches DefWindowProcW. WM_INITIALUPDATE and WM_SIZE are only counted and
// then handled by default.
LRESULT CALLBACK RecorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* recorder = reinterpret_cast<Recorder*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (recorder && message == XTPWM_DOCKINGPANE_NOTIFY) {
        Recorder::Note note{wParam, lParam, 0, FALSE};
        if (wParam == XTP_DPN_ACTION) {
            // For an action, lParam points at the XTP_DOCKINGPANE_ACTION the sender passed, so a
            // bCancel set here is seen by the sender. NotifyAction returning TRUE for an
            // owner-cancelled action shows this.
            auto* action = reinterpret_cast<XTP_DOCKINGPANE_ACTION*>(lParam);
            note.action = action->action;
            note.cancelled = action->bCancel;
            // The flag was copied into the note first, so cancelling here never changes what a
            // test reads as "arrived cancelled".
            if (recorder->cancelActions)
                action->bCancel = TRUE;
        }
        recorder->notes.push_back(note);
        return 0;
    }
    if (recorder && message == WM_XTP_GETTABCOLOR)
        return recorder->tabColor;
    if (recorder && message == WM_INITIALUPDATE)
        ++recorder->initialUpdates;
    if (recorder && message == WM_SIZE)
        recorder->sizes.push_back(lParam);
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// Registers the window class on the first call only, through the static initialiser; later calls
// reuse it. With a parent the window is a child, otherwise a popup. It is 400 x 300 and starts
// hidden, since WS_VISIBLE is not set. The caller owns the window and destroys it. The recorder
// must outlive the window, because the window procedure writes into it.
HWND MakeRecorderWindow(Recorder* recorder, HWND parent = nullptr)
{
    // The atom is kept only so that registration runs once; its value is never checked.
    static ATOM atom = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = RecorderProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"DockingPaneTestsRecorder";
        return ::RegisterClassW(&wc);
    }();
    (void)atom;
    HWND window = ::CreateWindowExW(0, L"DockingPaneTestsRecorder", L"", parent ? WS_CHILD : WS_POPUP, 0, 0, 400,
                                    300, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(recorder));
    return window;
}

// A container reduced to what panes ask of it: a window and a child list.
class TestContainer : public CCmdTarget, public CXTPDockingPaneBaseContainer {
public:
    // Only with a site does the container get a window: a visible STATIC child at (50, 40), 200 x
    // 150, in the site's client area. The placement test relies on that origin when it maps a
    // pane's rectangle into it. Without a site, m_hwnd stays null and attached pane windows have
    // no container window to live in.
    TestContainer(CXTPDockingPaneLayout* layout, HWND site, XTPDockingPaneType type = xtpPaneTypeTabbedContainer)
        : CXTPDockingPaneBaseContainer(type, layout)
    {
        if (site)
            m_hwnd = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 50, 40, 200, 150, site, nullptr,
                                       ::GetModuleHandleW(nullptr), nullptr);
    }
    // Destroys only its own STATIC window. The object itself goes away through Release, and the
    // tests never delete containers directly.
    ~TestContainer() override
    {
        if (m_hwnd)
            ::DestroyWindow(m_hwnd);
    }
    // Appends the child without notifying the layout. SetParentContainer is what moves an attached
    // pane window into m_hwnd, as the placement test checks with GetParent.
    void Add(CXTPDockingPaneBase* child)
    {
        m_lstPanes.push_back(child);
        child->SetParentContainer(this);
    }
    HWND GetPaneHwnd() const override { return m_hwnd; }
    // The base fills in the defaults first, then both track sizes are overwritten, so this
    // container's limits are exactly minimum and maximum whatever the base chose. The counter is
    // mutable because the method is const.
    void GetMinMaxInfo(LPMINMAXINFO info) const override
    {
        ++limitQuestions;
        CXTPDockingPaneBaseContainer::GetMinMaxInfo(info);
        info->ptMinTrackSize = CPoint(minimum.cx, minimum.cy);
        info->ptMaxTrackSize = CPoint(maximum.cx, maximum.cy);
    }
    // Lets a test make the container count as empty without removing its children.
    BOOL IsEmpty() const override { return empty; }
    // Like a tabbed container: the placement is kept, the frame's rectangle left to the client.
    // onPlaced stands for an owner answering the pane shown there (it may change other nodes).
    void OnSizeParent(CWnd*, CRect rect, AFX_SIZEPARENTPARAMS*) override
    {
        m_rcWindow = rect;
        if (onPlaced) {
            // std::exchange clears onPlaced before the call. The callback therefore runs once even
            // if it triggers another placement, and it may set a new onPlaced for the next pass.
            const std::function<void()> run = std::exchange(onPlaced, nullptr);
            run();
        }
    }
    // Counted so the title test can see whether a child's change reached its holder.
    void OnChildContainerChanged(CXTPDockingPaneBase*) override { ++childChanges; }
    // Hides the one button whose id equals hiddenButton; every other button is shown.
    BOOL IsCaptionButtonVisible(CXTPDockingPaneCaptionButton* button) const override
    {
        return button->GetID() != hiddenButton;
    }
    // InternalRelease drops the CCmdTarget reference, and the object is deleted when the count
    // reaches zero.
    void Release() override { InternalRelease(); }

    HWND m_hwnd = nullptr;
    int childChanges = 0;
    int hiddenButton = 0;
    // Both limits are copied into every GetMinMaxInfo answer. The maximum defaults to 32000 on
    // each axis, which the splitter limit test adds into its expected totals.
    CSize minimum = CSize(0, 0);
    CSize maximum = CSize(32000, 32000);
    BOOL empty = FALSE;
    mutable int limitQuestions = 0;    // GetMinMaxInfo calls
    std::function<void()> onPlaced;    // run once, at the next placement
};

// A tab group whose selected pane the test sets directly: no window, no layout pass.
class TestGroup : public CXTPDockingPaneTabbedContainer {
public:
    using CXTPDockingPaneTabbedContainer::CXTPDockingPaneTabbedContainer;
    // Like TestContainer::Add but on a real tabbed container; the selection is left unchanged.
    void Hold(CXTPDockingPane* pane)
    {
        m_lstPanes.push_back(pane);
        pane->SetParentContainer(this);
    }
    // Writes the selection field directly, skipping any selection logic or window work. The pane
    // need not be held by this group, as the disabled-caption test shows.
    void Select(CXTPDockingPane* pane) { m_pSelectedPane = pane; }
};

// A manager without window whose site is a recording window, and a layout that owns the nodes.
class DockingPaneTest : public ::testing::Test {
protected:
    // The order matters. The site window must exist before siteWnd wraps it, and the manager gets
    // its site before the layout, which takes the manager in its constructor, is built.
    void SetUp() override
    {
        site = MakeRecorderWindow(&recorder);
        // Children only count as visible inside a visible site.
        ::ShowWindow(site, SW_SHOWNOACTIVATE);
        // Attach wraps the existing handle without creating a window. TearDown detaches before
        // destroying the window, so siteWnd never holds a dead handle.
        siteWnd.Attach(site);
        manager.SetSite(&siteWnd);
        layout = new CXTPDockingPaneLayout(&manager);
    }
    // Releasing the layout frees the nodes the tests create with new. The manager and siteWnd are
    // members and are destroyed after TearDown returns.
    void TearDown() override
    {
        layout->InternalRelease();
        siteWnd.Detach();
        ::DestroyWindow(site);
    }
    // Each pane belongs to the fixture's layout and is never deleted by a test. SetID may also
    // load the id's string resource as the title, as the title test shows for
    // XTP_IDS_DOCKINGPANE_CLOSE.
    CXTPDockingPane* NewPane(int id)
    {
        auto* pane = new CXTPDockingPane(layout);
        pane->SetID(id);
        return pane;
    }
    // Counts recorded notifications with the given code, whichever pane they concern.
    int CountNotes(WPARAM code) const
    {
        int count = 0;
        for (const Recorder::Note& note : recorder.notes)
            count += note.code == code ? 1 : 0;
        return count;
    }

    // Declared first, so it is destroyed last, after TearDown has destroyed the window that points
    // at it.
    Recorder recorder;
    HWND site = nullptr;
    CWnd siteWnd;
    CXTPDockingPaneManager manager;
    CXTPDockingPaneLayout* layout = nullptr;
};

// The text up to the first line feed becomes the title and the text after it the tab caption. A
// third part is dropped, a text without a line feed serves as both, and a leading line feed gives
// an empty title.
TEST_F(DockingPaneTest, TitleSplitsAtLineFeedAndIdLoadsItsString)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* title;
        const wchar_t* tab;
    };
    const Case cases[] = {
        {L"Project", L"Project", L"Project"},
        {L"Output\nLog", L"Output", L"Log"},
        {L"Output\nLog\nignored", L"Output", L"Log"},
        {L"\nOnly tab", L"", L"Only tab"},
    };
    for (const Case& c : cases) {
        // A fresh pane for each case, so no title is left over from the previous one.
        CXTPDockingPane* pane = NewPane(0);
        pane->SetTitle(c.text);
        EXPECT_EQ(std::wstring(pane->GetTitle()), c.title) << "text " << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(std::wstring(pane->GetTabCaption()), c.tab);
    }

    // A string resource of the id becomes the title; an id without one leaves the title alone.
    CXTPDockingPane* close = NewPane(XTP_IDS_DOCKINGPANE_CLOSE);
    // Both title and tab caption come from the id's string resource.
    EXPECT_EQ(std::wstring(close->GetTitle()), L"Close");
    EXPECT_EQ(std::wstring(close->GetTabCaption()), L"Close");
    // No string resource is expected for 31999: the id changes, and the title keeps "Close".
    close->SetID(31999);
    EXPECT_EQ(close->GetID(), 31999);
    EXPECT_EQ(std::wstring(close->GetTitle()), L"Close");

    // The holder hears of a changed title, not of an unchanged one.
    TestContainer* holder = new TestContainer(layout, nullptr);
    // A holder without a site has no window, which is enough for counting child-change
    // notifications.
    holder->Add(close);
    // Setting the same title again must not notify; a different title notifies once.
    close->SetTitle(L"Close");
    EXPECT_EQ(holder->childChanges, 0);
    close->SetTitle(L"Shut");
    EXPECT_EQ(holder->childChanges, 1);
}

// The tab colour is chosen in this order: the pane's own colour when set (not -1), else a nonzero
// answer from the attached window, else a palette value from the id. The palette expectations
// equal 0x1000000 plus the id's C++ remainder by 8: 13 gives 5, 16 gives 0, and -3 keeps its sign
// and gives -3.
TEST_F(DockingPaneTest, TabColourComesFromPaneClientOrPalette)
{
    Recorder client;
    // A child of the site, so it can answer WM_XTP_GETTABCOLOR while attached to a pane.
    HWND window = MakeRecorderWindow(&client, site);
    struct Case {
        int id;
        COLORREF own;
        bool attach;
        LRESULT answer;
        COLORREF expected;
    };
    const Case cases[] = {
        {13, static_cast<COLORREF>(-1), false, 0, 0x1000005},
        {-3, static_cast<COLORREF>(-1), false, 0, 0x1000000 - 3},
        {16, static_cast<COLORREF>(-1), false, 0, 0x1000000},
        {13, RGB(1, 2, 3), true, RGB(9, 9, 9), RGB(1, 2, 3)},
        {13, static_cast<COLORREF>(-1), true, RGB(9, 9, 9), RGB(9, 9, 9)},
        {13, static_cast<COLORREF>(-1), true, 0, 0x1000005},    // a zero answer does not count
    };
    for (const Case& c : cases) {
        CXTPDockingPane* pane = NewPane(0);
        // Set directly rather than through SetID, so no string resource is looked up for these
        // ids.
        pane->m_nID = c.id;
        pane->SetTabColor(c.own);
        // The same window is attached to each new pane that needs one; only the pane just made is
        // asked.
        if (c.attach)
            pane->AttachWindow(window);
        client.tabColor = c.answer;
        EXPECT_EQ(pane->GetTabColor(), c.expected) << "id " << c.id << " attached " << c.attach;
    }
    ::DestroyWindow(window);
}

// CopyFrom carries a pane's text, icon, options, tag, id, enabled state, docking size and track
// limits. It does not carry the attached window, the pane's own tab colour or its help id.
TEST_F(DockingPaneTest, CopyFromLeavesWindowColourAndHelpBehind)
{
    Recorder client;
    HWND window = MakeRecorderWindow(&client, site);
    CXTPDockingPane* source = NewPane(0);
    source->SetTitle(L"Files\nF");
    source->SetTooltip(L"tip");
    source->SetIconID(7);
    source->SetOptions(0x15);
    source->m_nTag = 9;
    source->m_nID = 4000;
    source->SetEnabled(1);
    source->SetMinTrackSize(CSize(10, 20));
    source->SetMaxTrackSize(CSize(300, 400));
    // The rectangle's width and height become the docking size, 200 x 120 here.
    source->SetDockingRect(0, 0, 200, 120);
    source->SetTabColor(RGB(1, 2, 3));
    source->m_nHelpID = 77;
    source->AttachWindow(window);

    CXTPDockingPane* copy = NewPane(0);
    copy->CopyFrom(source);
    EXPECT_EQ(std::wstring(copy->GetTitle()), L"Files");
    EXPECT_EQ(std::wstring(copy->GetTabCaption()), L"F");
    EXPECT_EQ(std::wstring(copy->GetTooltip()), L"tip");
    EXPECT_EQ(copy->m_nIconID, 7);
    EXPECT_EQ(copy->GetOptions(), 0x15u);
    EXPECT_EQ(copy->m_nTag, 9);
    EXPECT_EQ(copy->GetID(), 4000);
    EXPECT_EQ(copy->GetEnabledState(), 1u);
    EXPECT_EQ(copy->m_szDocking, CSize(200, 120));
    MINMAXINFO info{};
    // A pane reports its own track sizes through GetMinMaxInfo, so the copied limits show up here.
    copy->GetMinMaxInfo(&info);
    EXPECT_EQ(info.ptMinTrackSize.x, 10);
    EXPECT_EQ(info.ptMaxTrackSize.y, 400);
    EXPECT_FALSE(copy->HasAttachedWindow());
    // -1 is the unset tab colour, the same value the tab-colour cases use for "no own colour".
    EXPECT_EQ(copy->m_clrTab, static_cast<COLORREF>(-1));
    EXPECT_EQ(copy->m_nHelpID, 0);
    ::DestroyWindow(window);
}

TEST_F(DockingPaneTest, EnabledStateAndGlobalOptionsReachTheOwner)
{
    CXTPDockingPane* pane = NewPane(0);
    EXPECT_EQ(pane->GetEnabledState(), 3u);    // never set
    // The manager's default options are ORed into every pane's own options when they are read, so
    // this pane answers with both flags.
    manager.SetDefaultPaneOptions(xtpPaneNoCaption);
    pane->SetOptions(xtpPaneNoCloseable);
    EXPECT_EQ(pane->GetOptions(), static_cast<DWORD>(xtpPaneNoCloseable | xtpPaneNoCaption));

    // Actions on a pane that forbids them arrive already cancelled; the owner may cancel others.
    EXPECT_FALSE(manager.NotifyAction(5, pane));
    // State 1 makes the next action arrive already cancelled, so the call returns TRUE.
    pane->SetEnabled(1);
    EXPECT_TRUE(manager.NotifyAction(6, pane));
    pane->SetEnabled(3);
    recorder.cancelActions = TRUE;
    // Back at state 3, the owner cancels by itself. The TRUE result shows the flag is read back
    // after the notification is sent.
    EXPECT_TRUE(manager.NotifyAction(7, pane));
    // Without a pane nothing is sent and the answer is FALSE, which is why only three notes are
    // recorded.
    EXPECT_FALSE(manager.NotifyAction(8, nullptr));
    ASSERT_EQ(recorder.notes.size(), 3u);
    EXPECT_EQ(recorder.notes[0].action, 5);
    EXPECT_FALSE(recorder.notes[0].cancelled);
    EXPECT_EQ(recorder.notes[1].action, 6);
    EXPECT_TRUE(recorder.notes[1].cancelled);
    EXPECT_FALSE(recorder.notes[2].cancelled);
}

TEST_F(DockingPaneTest, PlacementShowsHidesAndAsksAgainAfterAnEmptyRectangle)
{
    Recorder client;
    HWND window = MakeRecorderWindow(&client, site);
    // Made with the site, so attached pane windows are reparented into this holder's STATIC
    // window.
    TestContainer* holder = new TestContainer(layout, site);
    holder->m_rcWindow = CRect(50, 40, 250, 190);    // where its window is
    CXTPDockingPane* pane = NewPane(0);
    pane->AttachWindow(window);
    holder->Add(pane);
    // Adding the pane has moved its window into the holder's window.
    ASSERT_EQ(::GetParent(window), holder->m_hwnd);

    AFX_SIZEPARENTPARAMS measure;    // no deferred positions: only a measuring pass
    // The same rectangle as the real placement below, yet no XTP_DPN_SHOWWINDOW is sent and the
    // window stays hidden.
    pane->OnSizeParent(&siteWnd, CRect(60, 50, 160, 120), &measure);
    EXPECT_EQ(CountNotes(XTP_DPN_SHOWWINDOW), 0);
    EXPECT_FALSE(::IsWindowVisible(window));

    AFX_SIZEPARENTPARAMS place;
    // One deferral handle is reused for all the placements below and ended once. The checks in
    // between already see the window shown, moved and disabled.
    place.hDWP = ::BeginDeferWindowPos(1);
    pane->OnSizeParent(&siteWnd, CRect(60, 50, 160, 120), &place);
    EXPECT_EQ(CountNotes(XTP_DPN_SHOWWINDOW), 1);
    EXPECT_TRUE(::IsWindowVisible(window));
    CRect rc;
    ::GetWindowRect(window, &rc);
    ::MapWindowPoints(HWND_DESKTOP, holder->m_hwnd, reinterpret_cast<LPPOINT>(&rc), 2);
    // The pane rectangle (60, 50)-(160, 120) is in site coordinates. Less the holder window's
    // origin (50, 40), it becomes (10, 10)-(110, 80) inside that window.
    EXPECT_EQ(rc, CRect(10, 10, 110, 80));    // the container window sits at (50, 40) in the site

    // Every placement with room asks again, showing or not, and moves and repaints the window,
    // even where it already stands.
    pane->OnSizeParent(&siteWnd, CRect(60, 50, 170, 120), &place);
    EXPECT_EQ(CountNotes(XTP_DPN_SHOWWINDOW), 2);
    ::GetWindowRect(window, &rc);
    // The width follows the new rectangle: 170 - 60 = 110.
    EXPECT_EQ(rc.Width(), 110);
    ::ValidateRect(window, nullptr);
    pane->OnSizeParent(&siteWnd, CRect(60, 50, 170, 120), &place);
    EXPECT_EQ(CountNotes(XTP_DPN_SHOWWINDOW), 3);
    EXPECT_TRUE(::GetUpdateRect(window, nullptr, FALSE)) << "the same place again was not repainted";

    // An empty rectangle hides the window and sends no XTP_DPN_SHOWWINDOW, so the count stays at
    // 3.
    pane->OnSizeParent(&siteWnd, CRect(0, 0, 0, 0), &place);
    EXPECT_FALSE(::IsWindowVisible(window));
    EXPECT_EQ(CountNotes(XTP_DPN_SHOWWINDOW), 3);
    // The next placement with room shows the window and asks again, making 4.
    pane->OnSizeParent(&siteWnd, CRect(60, 50, 160, 120), &place);
    EXPECT_EQ(CountNotes(XTP_DPN_SHOWWINDOW), 4);
    EXPECT_TRUE(::IsWindowVisible(window));

    // An explicit enabled state reaches the window; 7 leaves it as the owner set it.
    pane->SetEnabled(2);
    pane->OnSizeParent(&siteWnd, CRect(60, 50, 160, 120), &place);
    EXPECT_FALSE(::IsWindowEnabled(window));
    ::EndDeferWindowPos(place.hDWP);

    // Closing (no parent) hides the window and forgets the site.
    pane->SetParentContainer(nullptr);
    EXPECT_FALSE(::IsWindowVisible(window));
    EXPECT_TRUE(pane->IsClosed());
    EXPECT_EQ(pane->GetDockingSite(), nullptr);
    ::DestroyWindow(window);
}

TEST_F(DockingPaneTest, AttachSendsInitialUpdateOnlyAfterTheManagersOwn)
{
    Recorder client;
    HWND window = MakeRecorderWindow(&client, site);
    Recorder inner;
    // A grandchild of the site, to check that WM_INITIALUPDATE also reaches the children of the
    // attached window.
    HWND child = MakeRecorderWindow(&inner, window);
    CXTPDockingPane* pane = NewPane(0);
    // Attaching null leaves the pane without a window.
    pane->AttachWindow(nullptr);
    EXPECT_FALSE(pane->HasAttachedWindow());
    // The manager has not had its own initial update yet, so nothing is sent.
    pane->AttachWindow(window);
    EXPECT_EQ(client.initialUpdates, 0);

    // Set by hand in place of the manager's own initial update.
    manager.m_bInitialUpdateCalled = TRUE;
    CXTPDockingPane* second = NewPane(0);
    // Attaching after that sends one WM_INITIALUPDATE to the window and one to its child.
    second->AttachWindow(window);
    EXPECT_EQ(client.initialUpdates, 1);
    EXPECT_EQ(inner.initialUpdates, 1);

    // With sending switched off, attaching again adds none.
    manager.m_bSendInitialUpdate = FALSE;
    second->AttachWindow(window);
    EXPECT_EQ(client.initialUpdates, 1);

    // After detaching, the window's parent is the site.
    second->DetachWindow();
    EXPECT_FALSE(second->HasAttachedWindow());
    EXPECT_EQ(::GetParent(window), site);
    ::DestroyWindow(child);
    ::DestroyWindow(window);
}

TEST_F(DockingPaneTest, AccessibleAnswersOfAPane)
{
    Recorder client;
    HWND window = MakeRecorderWindow(&client, site);
    CXTPDockingPane* pane = NewPane(0);
    pane->SetTitle(L"Packages\nTree");
    // CHILDID_SELF asks about the pane itself rather than about a child.
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;

    long count = -1;
    // A pane without a window reports no accessible children; with one attached it reports one.
    EXPECT_EQ(pane->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    pane->AttachWindow(window);
    EXPECT_EQ(pane->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 1);

    BSTR text = nullptr;
    // The name is the tab caption and the description is the title: the parts after and before the
    // line feed.
    ASSERT_EQ(pane->get_accName(self, &text), S_OK);
    EXPECT_EQ(std::wstring(text), L"Tree");
    ::SysFreeString(text);
    ASSERT_EQ(pane->get_accDescription(self, &text), S_OK);
    EXPECT_EQ(std::wstring(text), L"Packages");
    ::SysFreeString(text);
    ASSERT_EQ(pane->get_accDefaultAction(self, &text), S_OK);
    EXPECT_EQ(std::wstring(text), L"Switch");
    ::SysFreeString(text);

    VARIANT value{};
    // The role is a page tab. The state includes invisible while no group has the pane selected.
    ASSERT_EQ(pane->get_accRole(self, &value), S_OK);
    EXPECT_EQ(value.lVal, ROLE_SYSTEM_PAGETAB);
    ASSERT_EQ(pane->get_accState(self, &value), S_OK);
    EXPECT_EQ(value.lVal, STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_INVISIBLE);
    // Once a group selects the pane, the invisible flag gives way to selected.
    TestGroup* holder = new TestGroup(layout);
    holder->Hold(pane);
    holder->Select(pane);
    ASSERT_EQ(pane->get_accState(self, &value), S_OK);
    EXPECT_EQ(value.lVal, STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_SELECTED);
    // The screen origin hits nothing, and the answer is S_FALSE.
    EXPECT_EQ(pane->accHitTest(0, 0, &value), S_FALSE);
    ::DestroyWindow(window);
}

// A site that is no frame lays its panes out on WM_SIZE: a layout asked for now sends it with the
// client size; asked for later, it is posted once, however often it is asked.
TEST_F(DockingPaneTest, ASiteThatIsNoFrameIsToldToLayOutBySize)
{
    ::SetWindowPos(site, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CRect client;
    ::GetClientRect(site, &client);
    // The expected WM_SIZE parameter packs the client width and height, as WM_SIZE does.
    const LPARAM size = MAKELPARAM(client.Width(), client.Height());
    MSG drained;
    // Drains the WM_SIZE and other messages left over from resizing and showing the site, so only
    // the layout requests below are recorded.
    while (::PeekMessageW(&drained, site, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&drained);
    recorder.sizes.clear();

    // With FALSE, the message is sent before RecalcFrameLayout returns.
    manager.RecalcFrameLayout(nullptr, FALSE);
    EXPECT_EQ(recorder.sizes, std::vector<LPARAM>{size}) << "sent at once";

    recorder.sizes.clear();
    // With TRUE, both requests are posted and collapse into one message, which arrives only when
    // the queue is pumped.
    manager.RecalcFrameLayout(nullptr, TRUE);
    manager.RecalcFrameLayout(nullptr, TRUE);
    EXPECT_TRUE(recorder.sizes.empty()) << "posted, not sent";
    while (::PeekMessageW(&drained, site, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&drained);
    EXPECT_EQ(recorder.sizes, std::vector<LPARAM>{size}) << "one message for both requests";
}

// A frame site lays out at once when asked for it now, and without notifying its children.
TEST(DockingPaneFrameSite, Bug_AFrameSiteAskedToLayOutNowLaysOutWithoutNotification)
{
    // Records every bNotify it is called with, then lays out as usual.
    class CRecordingFrame : public CFrameWnd {
    public:
        void RecalcLayout(BOOL bNotify = TRUE) override
        {
            notify.push_back(bNotify);
            CFrameWnd::RecalcLayout(bNotify);
        }
        std::vector<BOOL> notify;
    };
    auto* frame = new CRecordingFrame;    // deletes itself with its window
    ASSERT_TRUE(frame->Create(nullptr, L"site", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    CXTPDockingPaneManager manager;
    manager.SetSite(frame);
    // Create has already laid out the frame; only the call below should be recorded.
    frame->notify.clear();
    manager.RecalcFrameLayout(nullptr, FALSE);
    // Exactly one layout, with notification off.
    EXPECT_EQ(frame->notify, std::vector<BOOL>{FALSE});
    // The site is cleared before the frame is destroyed, so the manager does not refer to a
    // destroyed frame when it is itself destroyed.
    manager.SetSite(nullptr);
    frame->DestroyWindow();
}

TEST_F(DockingPaneTest, ContainersFindContainAndAnswerEmpty)
{
    auto* splitter = new CXTPDockingPaneSplitterContainer(layout);
    auto* full = new CXTPDockingPaneSplitterContainer(layout);
    auto* empty = new CXTPDockingPaneSplitterContainer(layout);
    // Splitters typed as tabbed containers stand in for tab groups here; the outer splitter keeps
    // its own type.
    full->m_type = xtpPaneTypeTabbedContainer;
    empty->m_type = xtpPaneTypeTabbedContainer;
    EXPECT_TRUE(empty->IsEmpty());
    CXTPDockingPane* pane = NewPane(0);
    // From here, full holds one pane, and splitter holds empty and then full.
    full->Insert(pane, nullptr, TRUE);
    splitter->Insert(empty, nullptr, TRUE);
    splitter->Insert(full, nullptr, TRUE);

    CXTPDockingPaneBaseList found;
    // Only full is found: the empty container of the same type is not returned.
    splitter->FindPane(xtpPaneTypeTabbedContainer, &found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], full);
    EXPECT_EQ(splitter->ContainsPane(pane), 2);    // held by the second child
    // A pane held by no child answers 0.
    EXPECT_EQ(splitter->ContainsPane(NewPane(0)), 0);
    EXPECT_FALSE(splitter->IsEmpty());

    // The actions stop at the first pane the owner cancels.
    CXTPDockingPane* second = NewPane(0);
    full->Insert(second, nullptr, TRUE);
    second->SetEnabled(1);
    // full asks both of its panes. The second arrives cancelled because of state 1, so the result
    // is TRUE after two notifications.
    EXPECT_TRUE(full->NotifyActionForPanes(3));
    EXPECT_EQ(CountNotes(XTP_DPN_ACTION), 2);
    recorder.notes.clear();
    second->SetEnabled(3);
    // With both panes at state 3 and the owner not cancelling, both panes of full are notified and
    // the result is FALSE; the empty child adds no notification.
    EXPECT_FALSE(splitter->NotifyActionForPanes(3));
    EXPECT_EQ(CountNotes(XTP_DPN_ACTION), 2);

    // Clones of panes land in the map only when one is given.
    CXTPPaneToPaneMap map;
    // With a map given, the clone is recorded under the original pane.
    CXTPDockingPaneBase* clone = pane->Clone(layout, &map, 0);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(map[pane], clone);
    // Without a map the clone is still made, and the map keeps its one entry.
    EXPECT_NE(pane->Clone(layout, nullptr, 0), nullptr);
    EXPECT_EQ(map.size(), 1u);
}

TEST_F(DockingPaneTest, ClientContainerKeepsRoomUnlessHidden)
{
    auto* client = new CXTPDockingPaneClientContainer(layout);
    MINMAXINFO info{};
    // A shown client keeps 60 x 60 of room and does not count as empty.
    client->GetMinMaxInfo(&info);
    EXPECT_EQ(info.ptMinTrackSize.x, 60);
    EXPECT_EQ(info.ptMinTrackSize.y, 60);
    EXPECT_EQ(info.ptMaxTrackSize.x, 32000);
    EXPECT_FALSE(client->IsEmpty());
    // Hiding the client drops its minimum to 0 and makes it count as empty.
    manager.HideClient(TRUE);
    client->GetMinMaxInfo(&info);
    EXPECT_EQ(info.ptMinTrackSize.x, 0);
    EXPECT_TRUE(client->IsEmpty());

    AFX_SIZEPARENTPARAMS params;
    // The client container hands back the rectangle it was given as the view's area, and takes it
    // as its own window rectangle.
    client->OnSizeParent(&siteWnd, CRect(204, 0, 1000, 600), &params);
    EXPECT_EQ(CRect(params.rect), CRect(204, 0, 1000, 600));
    EXPECT_EQ(client->GetPaneWindowRect(), CRect(204, 0, 1000, 600));
}

// ---- Default theme ---------------------------------------------------------------------------

TEST(DockingPaintManagerTest, MetricsFontsAndTabManagers)
{
    CXTPDockingPaneDefaultTheme theme;
    // RefreshMetrics fills in the colours, fonts and sizes checked below; every theme test calls
    // it before any use.
    theme.RefreshMetrics();
    EXPECT_GE(theme.GetCaptionHeight(), 13 + 5);
    EXPECT_GE(theme.GetTabsHeight(), 24);
    // 15 is the index of COLOR_BTNFACE and comes back as that system colour, while 0x123456 passes
    // through unchanged.
    EXPECT_EQ(theme.GetColor(15), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(theme.GetColor(0x123456), 0x123456u);
    EXPECT_EQ(COLORREF(theme.m_clrActiveCaption.clrLight), ::GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_EQ(COLORREF(theme.m_clrNormalCaptionText), ::GetSysColor(COLOR_INACTIVECAPTIONTEXT));

    CXTPTabPaintManager* tabs = theme.GetTabPaintManager();
    // The tab manager puts tabs at the bottom, sized to fit; the panel manager below compresses
    // them instead.
    EXPECT_EQ(tabs->GetLayout(), xtpTabLayoutSizeToFit);
    EXPECT_EQ(tabs->GetPosition(), xtpTabPositionBottom);
    EXPECT_EQ(tabs->m_clientFrame, 1);
    EXPECT_EQ(tabs->m_toolBehaviour, 1);
    CXTPTabPaintManager* panel = theme.GetPanelPaintManager();
    EXPECT_EQ(panel->GetLayout(), xtpTabLayoutCompressed);
    EXPECT_EQ(panel->m_clientFrame, 2);
    EXPECT_TRUE(panel->m_bInvertGradient);
    EXPECT_FALSE(panel->m_bFillBackground);

    struct Case {
        LONG height;
        LONG vertical;
    };
    // Vertical caption font heights: -5, -1 and -10 become -11, -12 stays, and a positive 14 is
    // kept. Each font is rotated by 2700 tenths of a degree, that is 270 degrees.
    for (const Case c : {Case{-5, -11}, Case{-1, -11}, Case{-10, -11}, Case{-12, -12}, Case{14, 14}}) {
        LOGFONTW font{};
        font.lfHeight = c.height;
        wcscpy_s(font.lfFaceName, L"Arial");
        // With FALSE here the given face is kept. The TRUE call below is the only one where the
        // Tahoma preference can apply.
        theme.SetCaptionFontIndirect(&font, FALSE);
        LOGFONTW made{};
        theme.GetVerticalCaptionFont()->GetLogFont(&made);
        EXPECT_EQ(made.lfHeight, c.vertical) << "height " << c.height;
        EXPECT_EQ(made.lfEscapement, 2700);
        EXPECT_GE(theme.GetCaptionHeight(), 13 + 5);
    }
    // Setting the fonts this way leaves the standard-font flag off.
    EXPECT_FALSE(theme.m_bUseStandardFont);

    // Tahoma only when preferred, installed and the system font is followed.
    theme.m_bUseBoldCaptionFontTahoma = TRUE;
    LOGFONTW font{};
    font.lfHeight = -11;
    wcscpy_s(font.lfFaceName, L"Arial");
    theme.SetCaptionFontIndirect(&font, FALSE);
    LOGFONTW made{};
    theme.GetCaptionFont()->GetLogFont(&made);
    EXPECT_EQ(std::wstring(made.lfFaceName), L"Arial");
    theme.SetCaptionFontIndirect(&font, TRUE);
    theme.GetCaptionFont()->GetLogFont(&made);
    // The expectation depends on the machine: Tahoma only where it is installed.
    EXPECT_EQ(std::wstring(made.lfFaceName), IsFontInstalled(L"Tahoma") ? L"Tahoma" : L"Arial");
}

// A captioned owner for the button row, without a selected pane: visibility comes from the test.
class ButtonOwner : public CCmdTarget, public CXTPDockingPaneBase {
public:
    // A client-typed node without a layout. The tests fill m_arrCaptionButtons themselves.
    ButtonOwner() : CXTPDockingPaneBase(xtpPaneTypeClient, nullptr) {}
    BOOL IsCaptionButtonVisible(CXTPDockingPaneCaptionButton* button) const override
    {
        return button->GetID() != hiddenButton;
    }
    HWND GetPaneHwnd() const override { return window; }
    // Counted so a test can tell how many button rectangles changed.
    void OnCaptionButtonRectChanged(CXTPDockingPaneCaptionButton*) override { ++rectChanges; }
    void Release() override { InternalRelease(); }

    int hiddenButton = 0;
    HWND window = nullptr;                  // not owned
    int rectChanges = 0;
};

TEST(DockingPaintManagerTest, CaptionButtonsRunRightToLeftAndSkipInvisibleOnes)
{
    CXTPDockingPaneDefaultTheme theme;
    theme.RefreshMetrics();
    ButtonOwner owner;
    // Close comes first in the list, so it takes the slot nearest the bar's end.
    for (int id : {XTP_IDS_DOCKINGPANE_CLOSE, XTP_IDS_DOCKINGPANE_AUTOHIDE, XTP_IDS_DOCKINGPANE_MENU})
        owner.m_arrCaptionButtons.push_back(new CXTPDockingPaneCaptionButton(id, &owner));
    owner.hiddenButton = XTP_IDS_DOCKINGPANE_AUTOHIDE;

    DibCanvas canvas(200, 40);
    CDC* dc = CDC::FromHandle(canvas.DC());
    CRect rect(0, 0, 200, 20);
    // Buttons are 14 pixels with a gap of 2. Close takes 186..200 at the right, centred in the
    // 20-pixel bar at 3..17. The hidden pin gets an empty rectangle and no slot. The menu sits one
    // gap further left at 170..184, leaving the text up to 168.
    theme.DrawCaptionButtons(dc, &owner.m_arrCaptionButtons, rect, RGB(0, 0, 0), 14, 2, FALSE);
    EXPECT_EQ(owner.m_arrCaptionButtons[0]->GetRect(), CRect(186, 3, 200, 17));
    EXPECT_TRUE(owner.m_arrCaptionButtons[1]->GetRect().IsRectEmpty());
    EXPECT_EQ(owner.m_arrCaptionButtons[2]->GetRect(), CRect(170, 3, 184, 17));
    EXPECT_EQ(rect.right, 168);    // the text stops where the next slot would end
    // Only the two rectangles that changed are reported; the hidden button's rectangle stays
    // empty.
    EXPECT_EQ(owner.rectChanges, 2);

    // Vertical captions stack from the bottom, horizontally centred.
    CRect column(0, 0, 20, 200);
    // Gap 0 here: close takes 186..200 from the bottom, the menu sits directly above at 172..186,
    // and the caption ends at 172.
    theme.DrawCaptionButtons(dc, &owner.m_arrCaptionButtons, column, RGB(0, 0, 0), 14, 0, TRUE);
    EXPECT_EQ(owner.m_arrCaptionButtons[0]->GetRect(), CRect(3, 186, 17, 200));
    EXPECT_EQ(owner.m_arrCaptionButtons[2]->GetRect(), CRect(3, 172, 17, 186));
    EXPECT_EQ(column.bottom, 172);
}

// Draws one glyph of button id, style 1 and not hot, at the centre (20, 20); the pixels in the
// glyph colour.
std::vector<POINT> GlyphPixels(CXTPDockingPaneDefaultTheme& theme, ButtonOwner& owner, int id, DWORD state,
                               COLORREF color)
{
    // A fresh canvas for each glyph, so pixels from an earlier drawing cannot match the colour.
    DibCanvas canvas(40, 40);
    CXTPDockingPaneCaptionButton button(id, &owner);
    button.SetState(state);
    // The centre is (20, 20), so each pixel below is stored relative to it, matching the tests'
    // offsets.
    theme.DrawCaptionButtonGlyph(CDC::FromHandle(canvas.DC()), &button, CPoint(20, 20), color);
    std::vector<POINT> pixels;
    // Each pixel is compared exactly with the colour, so only pixels drawn in that exact colour
    // count.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (canvas.At(x, y) == color)
                pixels.push_back({x - 20, y - 20});
    return pixels;
}

// A linear search over the glyph's pixels.
bool HasPixel(const std::vector<POINT>& pixels, int dx, int dy)
{
    for (const POINT& p : pixels)
        if (p.x == dx && p.y == dy)
            return true;
    return false;
}

TEST(DockingPaintManagerTest, GlyphsSitWhereTheCentreSays)
{
    CXTPDockingPaneDefaultTheme theme;
    theme.RefreshMetrics();
    ButtonOwner owner;
    // An ink unlike the canvas background, so only glyph pixels match it.
    const COLORREF ink = RGB(10, 20, 30);

    // Close: a cross two pixels thick; line ends are exclusive.
    std::vector<POINT> close = GlyphPixels(theme, owner, XTP_IDS_DOCKINGPANE_CLOSE, 0, ink);
    EXPECT_TRUE(HasPixel(close, -4, -4));
    EXPECT_TRUE(HasPixel(close, -3, -4));
    EXPECT_TRUE(HasPixel(close, 3, 2));
    EXPECT_FALSE(HasPixel(close, 3, 3));
    EXPECT_TRUE(HasPixel(close, -4, 2));
    // Four lines of 7 pixels make 28, and the strokes overlap in two pixels where they cross,
    // leaving 26.
    EXPECT_EQ(close.size(), 26u);    // four 7-pixel lines crossing twice

    // Maximise: a 9 x 9 frame with a two-row title bar.
    std::vector<POINT> maximise = GlyphPixels(theme, owner, XTP_IDS_DOCKINGPANE_MAXIMIZE, 0, ink);
    EXPECT_TRUE(HasPixel(maximise, -5, -5));
    EXPECT_TRUE(HasPixel(maximise, 3, 3));
    EXPECT_TRUE(HasPixel(maximise, 0, -4));
    // Below the two-row title bar, the inside of the frame stays empty.
    EXPECT_FALSE(HasPixel(maximise, 0, -3));
    EXPECT_FALSE(HasPixel(maximise, 4, 0));

    // Restore: the front window and the edges of the one behind it.
    std::vector<POINT> restore = GlyphPixels(theme, owner, XTP_IDS_DOCKINGPANE_RESTORE, 0, ink);
    EXPECT_TRUE(HasPixel(restore, -4, -2));
    EXPECT_TRUE(HasPixel(restore, 1, 3));
    EXPECT_TRUE(HasPixel(restore, 3, -5));
    EXPECT_TRUE(HasPixel(restore, -2, -3));
    EXPECT_TRUE(HasPixel(restore, 3, -2));
    EXPECT_TRUE(HasPixel(restore, 2, 0));
    EXPECT_FALSE(HasPixel(restore, 3, 1));

    // Pin upright and lying.
    std::vector<POINT> pin = GlyphPixels(theme, owner, XTP_IDS_DOCKINGPANE_AUTOHIDE, 0, ink);
    EXPECT_TRUE(HasPixel(pin, -3, 0));
    EXPECT_TRUE(HasPixel(pin, 0, 3));
    EXPECT_FALSE(HasPixel(pin, 0, 4));
    EXPECT_TRUE(HasPixel(pin, -2, -5));
    EXPECT_TRUE(HasPixel(pin, 1, -4));
    // With the pin pushed, the glyph is drawn lying, so a different set of offsets is checked.
    std::vector<POINT> pinned = GlyphPixels(theme, owner, XTP_IDS_DOCKINGPANE_AUTOHIDE, xtpPanePinPushed, ink);
    EXPECT_TRUE(HasPixel(pinned, -4, -1));
    EXPECT_TRUE(HasPixel(pinned, -1, -4));
    EXPECT_TRUE(HasPixel(pinned, 3, 1));
    EXPECT_TRUE(HasPixel(pinned, 2, 0));
    EXPECT_FALSE(HasPixel(pinned, -1, 3));

    // Menu: a filled downward triangle.
    std::vector<POINT> menu = GlyphPixels(theme, owner, XTP_IDS_DOCKINGPANE_MENU, 0, ink);
    EXPECT_TRUE(HasPixel(menu, 0, 1));
    EXPECT_TRUE(HasPixel(menu, -3, -1));
    EXPECT_FALSE(HasPixel(menu, 0, 3));
}

TEST(DockingPaintManagerTest, DisabledPaneGreysGlyphsAndCaptionText)
{
    CXTPDockingPaneDefaultTheme theme;
    theme.RefreshMetrics();
    CXTPDockingPaneManager manager;
    // This test has its own manager and layout. Releasing the layout at the end frees the group
    // and the pane.
    CXTPDockingPaneLayout* layout = new CXTPDockingPaneLayout(&manager);
    auto* pane = new CXTPDockingPane(layout);
    // A tab group showing the pane: its first caption button is the close button.
    TestGroup* owner = new TestGroup(layout);
    // The pane is selected without being held, which is enough for the group's caption to reflect
    // its state.
    owner->Select(pane);
    CXTPDockingPaneCaptionButtons& buttons = *owner->GetCaptionButtons();
    ASSERT_EQ(buttons[0]->GetID(), XTP_IDS_DOCKINGPANE_CLOSE);

    const COLORREF ink = RGB(0, 0, 0);
    const COLORREF grey = theme.m_clrDisabledCaptionText;
    // The pixel at (-4, -4) from the close glyph's centre belongs to the cross, as the glyph test
    // shows. It is ink at state 3 and the disabled grey at state 1, and the button's enabled flag
    // follows the same states.
    for (DWORD state : {3u, 1u}) {
        pane->SetEnabled(state);
        DibCanvas canvas(60, 20);
        CRect rect(0, 0, 60, 20);
        theme.DrawCaptionButtons(CDC::FromHandle(canvas.DC()), &buttons, rect, ink, 14, 0, FALSE);
        CPoint centre = buttons[0]->GetRect().CenterPoint();
        EXPECT_EQ(canvas.At(centre.x - 4, centre.y - 4), state == 3 ? ink : grey) << "state " << state;
        EXPECT_EQ(buttons[0]->IsEnabled(), state == 3);
    }
    pane->SetEnabled(2);    // content disabled: the title is grey whatever the state
    EXPECT_EQ(theme.GetCaptionTextColor(owner, TRUE), grey);
    pane->SetEnabled(7);
    // State 7 keeps the normal active and inactive caption text colours.
    EXPECT_EQ(theme.GetCaptionTextColor(owner, TRUE), COLORREF(theme.m_clrActiveCaptionText));
    EXPECT_EQ(theme.GetCaptionTextColor(owner, FALSE), COLORREF(theme.m_clrNormalCaptionText));
    layout->InternalRelease();
}

TEST(DockingPaintManagerTest, CaptionPartFillsTheBarAndMeasuresItsText)
{
    CXTPDockingPaneDefaultTheme theme;
    theme.RefreshMetrics();
    ButtonOwner owner;
    DibCanvas canvas(200, 40);
    CDC* dc = CDC::FromHandle(canvas.DC());
    // An empty text draws nothing and measures 0; a real text gives a positive result.
    EXPECT_EQ(theme.DrawCaptionText(dc, CString(), CRect(0, 0, 100, 20), FALSE, TRUE), 0);
    EXPECT_GT(theme.DrawCaptionText(dc, CString(L"Packages"), CRect(0, 0, 100, 20), FALSE, TRUE), 0);

    for (BOOL active : {TRUE, FALSE}) {
        canvas.Clear();
        // The bar is 19 rows high on a 20-row canvas. The fill must reach the bar's right end and
        // its last row, and leave row 19 as cleared.
        theme.DrawCaptionPart(dc, &owner, CRect(0, 0, 200, 19), CString(L"Packages"), active, FALSE);
        const COLORREF fill = active ? ::GetSysColor(COLOR_ACTIVECAPTION) : ::GetSysColor(COLOR_INACTIVECAPTION);
        EXPECT_EQ(canvas.At(199, 0), fill);
        EXPECT_EQ(canvas.At(100, 18), fill);
        EXPECT_EQ(canvas.At(100, 19), RGB(255, 255, 255));
        const COLORREF text = active ? ::GetSysColor(COLOR_CAPTIONTEXT) : ::GetSysColor(COLOR_INACTIVECAPTIONTEXT);
        int textPixels = 0;
        // The caption text is looked for in the left 80 columns, where it starts.
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 80; ++x)
                textPixels += canvas.At(x, y) == text ? 1 : 0;
        EXPECT_GT(textPixels, 10) << "active " << active;
    }
}

// The explorer theme draws its caption bar as the Default theme does, the bar's end shrunk by 2,
// with its own 16-pixel buttons 2 apart (the bar's background is the rebar's with visual styles).
TEST(DockingPaintManagerTest, ExplorerCaptionButtonsEndTwoPixelsBeforeTheBarsEnd)
{
    CXTPDockingPaneWinExplorerTheme theme;
    theme.RefreshMetrics();
    ButtonOwner owner;
    for (int id : {XTP_IDS_DOCKINGPANE_CLOSE, XTP_IDS_DOCKINGPANE_AUTOHIDE})
        owner.m_arrCaptionButtons.push_back(new CXTPDockingPaneCaptionButton(id, &owner));
    // In both orientations, the close button ends 2 pixels before the bar's end and is 16 pixels
    // long, and the pin ends 2 pixels before the close button starts.
    for (BOOL vertical : {FALSE, TRUE}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        DibCanvas canvas(200, 200);
        const CRect bar = vertical ? CRect(0, 0, 20, 200) : CRect(0, 0, 200, 20);
        theme.DrawCaptionPart(CDC::FromHandle(canvas.DC()), &owner, bar, CString(L"Packages"), FALSE, vertical);
        const CRect close = owner.m_arrCaptionButtons[0]->GetRect();
        const CRect pin = owner.m_arrCaptionButtons[1]->GetRect();
        if (vertical) {
            EXPECT_EQ(close.bottom, bar.bottom - 2);
            EXPECT_EQ(close.Height(), 16);
            EXPECT_EQ(pin.bottom, close.top - 2);
        } else {
            EXPECT_EQ(close.right, bar.right - 2);
            EXPECT_EQ(close.Width(), 16);
            EXPECT_EQ(pin.right, close.left - 2);
        }
    }
}

// Draws a splitter of the given style into a canvas of the bar's size.
struct SplitterCase {
    const char* name;
    DWORD style;
    BOOL horizontal;
    CRect inParent;
    CSize parent;
};

TEST(DockingPaintManagerTest, SplitterStyles)
{
    CXTPDockingPaneDefaultTheme theme;
    theme.RefreshMetrics();
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF dark = ::GetSysColor(COLOR_3DDKSHADOW);

    DibCanvas bar(100, 4);
    CDC* dc = CDC::FromHandle(bar.DC());
    // 3D style, from the top row down: highlight, face, a theme colour, then button text.
    theme.m_dwSplitterStyle = xtpPaneSplitter3D;
    theme.DrawSplitterBar(dc, CRect(0, 0, 100, 4), TRUE, CRect(0, 0, 100, 4), CSize(100, 100));
    EXPECT_EQ(bar.At(50, 0), light);
    EXPECT_EQ(bar.At(50, 1), face);
    EXPECT_EQ(bar.At(50, 2), theme.GetColor(52));
    EXPECT_EQ(bar.At(50, 3), ::GetSysColor(COLOR_BTNTEXT));

    // Flat style, from the top row down: dark shadow, window colour, face, dark shadow.
    theme.m_dwSplitterStyle = xtpPaneSplitterFlat;
    theme.DrawSplitterBar(dc, CRect(0, 0, 100, 4), TRUE, CRect(0, 0, 100, 4), CSize(100, 100));
    EXPECT_EQ(bar.At(50, 0), dark);
    EXPECT_EQ(bar.At(50, 1), ::GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(bar.At(50, 2), face);
    EXPECT_EQ(bar.At(50, 3), dark);

    // A vertical gradient continued across a parent 400 high: a bar from 100 to 104 starts a
    // quarter of the way.
    theme.m_dwSplitterStyle = xtpPaneSplitterGradientVert;
    // Black to RGB(200, 200, 200) over the parent's height of 400. The bar at 100 begins 100 / 400
    // of the way, so red is about 200 x 100 / 400 = 50.
    theme.m_clrSplitterGradient.SetStandardValue(RGB(0, 0, 0), RGB(200, 200, 200));
    theme.DrawSplitterBar(dc, CRect(0, 0, 100, 4), TRUE, CRect(0, 100, 100, 104), CSize(100, 400));
    EXPECT_NEAR(GetRValue(bar.At(50, 0)), 50, 2);
    // A minimised frame's parent has no height: the first colour, no division by zero.
    theme.DrawSplitterBar(dc, CRect(0, 0, 100, 4), TRUE, CRect(0, 100, 100, 104), CSize(0, 0));
    EXPECT_EQ(bar.At(50, 0), RGB(0, 0, 0));
    EXPECT_EQ(bar.At(50, 3), RGB(0, 0, 0));

    // Grip dots: 16 pairs over 32 pixels each side for a long bar, 10 over 20 for a 60-pixel one.
    theme.m_dwSplitterStyle = xtpPaneSplitterGripDots;
    struct Dots {
        int length;
        int pairs;
        int first;
    };
    // Each pair leaves 4 gripper pixels, and the first dot starts twice the pair count before the
    // centre. A bar 100 long gives 16 pairs from 50 - 32 = 18; one 60 long gives 10 pairs from 30
    // - 20 = 10.
    for (const Dots d : {Dots{100, 16, 50 - 32}, Dots{60, 10, 30 - 20}}) {
        DibCanvas dots(d.length, 6);
        theme.DrawSplitterBar(CDC::FromHandle(dots.DC()), CRect(0, 0, d.length, 6), TRUE,
                              CRect(0, 0, d.length, 6), CSize(d.length, 6));
        EXPECT_EQ(dots.Count(theme.m_clrSplitterGripper), d.pairs * 4) << "length " << d.length;
        EXPECT_EQ(dots.At(d.first, 2), COLORREF(theme.m_clrSplitterGripper)) << "length " << d.length;
        EXPECT_NE(dots.At(d.first - 1, 2), COLORREF(theme.m_clrSplitterGripper)) << "length " << d.length;
    }
}

// ---- Caption-button click loop ---------------------------------------------------------------

class ClickLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A visible popup at (100, 100), 200 x 50, that wnd and the owner both refer to. The close
        // button's rectangle below lies inside its client area.
        window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 100, 100, 200, 50, nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
        wnd.Attach(window);
        owner.window = window;
        // The button joins the owner's list, which owns it from then on.
        button = new CXTPDockingPaneCaptionButton(XTP_IDS_DOCKINGPANE_CLOSE, &owner);
        owner.m_arrCaptionButtons.push_back(button);
        button->m_rcButton = CRect(180, 10, 194, 24);
    }
    void TearDown() override
    {
        // Every test must end with the capture released, whichever way Click returned.
        EXPECT_EQ(::GetCapture(), nullptr);
        wnd.Detach();
        ::DestroyWindow(window);
        // Drains the queue so messages a test left posted cannot reach the next test.
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    // Posted, not sent, so the messages wait in the queue, in order, for the loop inside Click to
    // read them.
    void Post(UINT message, WPARAM wParam, int x, int y)
    {
        ::PostMessageW(window, message, wParam, MAKELPARAM(x, y));
    }

    HWND window = nullptr;
    CWnd wnd;
    ButtonOwner owner;
    CXTPDockingPaneCaptionButton* button = nullptr;    // owned by owner
};

// The system need not send a move before the release: the release decides by its own point, in
// client coordinates (a container's caption) and in window coordinates (a floating frame's).
TEST_F(ClickLoopTest, Bug_TheReleaseDecidesByItsOwnPointWithNoMoveBeforeIt)
{
    // Both coordinate modes expect the same results with these points.
    for (const BOOL client : {TRUE, FALSE}) {
        SCOPED_TRACE(client ? "client coordinates" : "window coordinates");
        // Only a release is queued, at (20, 15), off the button, so Click returns FALSE.
        Post(WM_LBUTTONUP, 0, 20, 15);
        EXPECT_FALSE(button->Click(&wnd, CPoint(185, 15), client)) << "let go off the button";
        // A move off the button, then a release back on it at (185, 15). The release alone
        // decides, so Click returns TRUE.
        Post(WM_MOUSEMOVE, MK_LBUTTON, 20, 15);
        Post(WM_LBUTTONUP, 0, 185, 15);
        EXPECT_TRUE(button->Click(&wnd, CPoint(185, 15), client)) << "moved off and let go back on it";
        // The pressed state is cleared once the loop ends.
        EXPECT_FALSE(button->IsPressed());
    }
}

TEST_F(ClickLoopTest, ReleaseOverTheButtonClicksAndEverythingElseDoesNot)
{
    // A move and a release both over the button make a click.
    Post(WM_MOUSEMOVE, MK_LBUTTON, 185, 15);
    Post(WM_LBUTTONUP, 0, 185, 15);
    EXPECT_TRUE(button->Click(&wnd, CPoint(185, 15)));
    EXPECT_FALSE(button->IsPressed());

    // Moved off and released off the button: no click.
    Post(WM_MOUSEMOVE, MK_LBUTTON, 20, 15);
    Post(WM_LBUTTONUP, 0, 20, 15);
    EXPECT_FALSE(button->Click(&wnd, CPoint(185, 15)));

    // A key other than Escape is swallowed and the loop goes on; Escape then ends it without a
    // click.
    Post(WM_KEYDOWN, 'A', 0, 0);    // swallowed
    Post(WM_KEYDOWN, VK_ESCAPE, 0, 0);
    EXPECT_FALSE(button->Click(&wnd, CPoint(185, 15)));

    // A right button press ends the loop without a click.
    Post(WM_RBUTTONDOWN, 0, 185, 15);
    EXPECT_FALSE(button->Click(&wnd, CPoint(185, 15)));

    // Someone else holding the capture: no loop at all.
    ::SetCapture(window);
    // With the capture already held, Click returns FALSE and runs no loop.
    EXPECT_FALSE(button->Click(&wnd, CPoint(185, 15)));
    ::ReleaseCapture();
}

TEST_F(ClickLoopTest, QuitEndsTheLoopReleasesTheCaptureAndIsPostedAgain)
{
    ::PostQuitMessage(42);
    // The quit message ends the loop without a click.
    EXPECT_FALSE(button->Click(&wnd, CPoint(185, 15)));
    EXPECT_EQ(::GetCapture(), nullptr);
    MSG msg;
    // The WM_QUIT is posted again with its exit code, so an outer message loop still receives it.
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 42u);
}

TEST_F(ClickLoopTest, HotTrackingFollowsThePoint)
{
    // TRUE only when a button becomes hot. Staying hot answers FALSE, and moving off clears hot
    // but also answers FALSE.
    EXPECT_TRUE(owner.UpdateCaptionButtonsHot(CPoint(185, 15)));
    EXPECT_TRUE(button->IsHot());
    EXPECT_FALSE(owner.UpdateCaptionButtonsHot(CPoint(186, 15)));    // already hot
    EXPECT_FALSE(owner.UpdateCaptionButtonsHot(CPoint(20, 15)));
    EXPECT_FALSE(button->IsHot());
    // Buttons are found by id; an id the owner lacks gives null.
    EXPECT_EQ(owner.FindCaptionButton(XTP_IDS_DOCKINGPANE_CLOSE), button);
    EXPECT_EQ(owner.FindCaptionButton(XTP_IDS_DOCKINGPANE_MENU), nullptr);
}

}    // namespace

// ---- Splitter distribution -------------------------------------------------------------------

namespace {

class SplitterTest : public DockingPaneTest {
protected:
    // A test container without a window and with the given docking size; the height defaults to
    // 100.
    TestContainer* NewChild(int width, int height = 100)
    {
        auto* child = new TestContainer(layout, nullptr);
        child->m_szDocking = CSize(width, height);
        return child;
    }
    // Lays out container in rect for real (a deferred-position pass).
    void Place(CXTPDockingPaneBase* container, CRect rect)
    {
        AFX_SIZEPARENTPARAMS params;
        // Room for 4 deferred positions. The handle is ended inside Place, so the deferred
        // positions are applied before Place returns.
        params.hDWP = ::BeginDeferWindowPos(4);
        container->OnSizeParent(&siteWnd, rect, &params);
        ::EndDeferWindowPos(params.hDWP);
        // The rectangle left after the pass.
        lastParams = params.rect;
    }
    CRect lastParams;
};

TEST_F(SplitterTest, DistributionCases)
{
    struct Case {
        const char* name;
        int width;
        int gap;
        std::vector<int> sizes;    // docking widths; -1 the client container
        std::vector<int> minimums;
        std::vector<CRect> expected;
    };
    // Worked cases: a pane of 200 leaves the client 1000 - 200 - 4 = 796. 610 less two gaps of 5
    // leaves 600, split equally. 310 - 10 = 300 with the middle share fixed at 150 leaves 75 each.
    // 100 / 3 gives 33 and 33, with the remaining 34 going to the last. 500 - 8 = 492, with the
    // panes keeping 100 and 150, leaves 242 for the client.
    const Case cases[] = {
        {"pane and client", 1000, 4, {200, -1}, {0, 0}, {CRect(0, 0, 200, 600), CRect(204, 0, 1000, 600)}},
        {"three equal shares", 610, 5, {100, 100, 100}, {0, 0, 0},
         {CRect(0, 0, 200, 600), CRect(205, 0, 405, 600), CRect(410, 0, 610, 600)}},
        {"share fixed at its minimum", 310, 5, {100, 100, 100}, {0, 150, 0},
         {CRect(0, 0, 75, 600), CRect(80, 0, 230, 600), CRect(235, 0, 310, 600)}},
        {"remainders carried to the last", 100, 0, {1, 1, 1}, {0, 0, 0},
         {CRect(0, 0, 33, 600), CRect(33, 0, 66, 600), CRect(66, 0, 100, 600)}},
        {"client grows, panes keep their size", 500, 4, {100, -1, 150}, {0, 0, 0},
         {CRect(0, 0, 100, 600), CRect(104, 0, 346, 600), CRect(350, 0, 500, 600)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The gap between children is the paint manager's splitter size, set for each case.
        manager.GetPaintManager()->m_nSplitterSize = c.gap;
        auto* splitter = new CXTPDockingPaneSplitterContainer(layout);
        splitter->SetHorizontal(TRUE);
        std::vector<CXTPDockingPaneBase*> children;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            CXTPDockingPaneBase* child = nullptr;
            if (c.sizes[i] < 0) {
                child = new CXTPDockingPaneClientContainer(layout);
                // The layout must know the client container so the splitter treats it as the
                // client; each case replaces it with a new one.
                layout->m_pClient = child;
            } else {
                TestContainer* test = NewChild(c.sizes[i]);
                test->minimum.cx = c.minimums[i];
                child = test;
            }
            // Inserted at the end, so the children run left to right in the order of sizes.
            splitter->Insert(child, nullptr, TRUE);
            children.push_back(child);
        }
        Place(splitter, CRect(0, 0, c.width, 600));
        for (size_t i = 0; i < children.size(); ++i)
            EXPECT_EQ(children[i]->GetPaneWindowRect(), c.expected[i]) << "child " << i;
    }
}

// Limits no pane would set, as a damaged layout brings them: the distribution still ends, and
// every child lies inside the splitter, in order, however the limits contradict each other.
TEST_F(SplitterTest, ContradictoryAndHugeLimitsStillGiveEachChildAPlaceInside)
{
    constexpr int kHuge = 0x7FFFFFFF;
    struct Child {
        int size;    // docking width; -1 the client container
        CSize minimum;
        CSize maximum;
    };
    struct Case {
        const char* name;
        std::vector<Child> children;
        std::vector<CRect> expected;    // in a splitter 1000 wide, gap 4; empty: only inside and in order
    };
    // Worked cases: a maximum below zero leaves the pane 0 wide and the client from 4 to 1000. A
    // maximum below the minimum yields to the minimum, 50, with the client from 54. The three huge
    // shares come out as 330 + 331 + 331 = 992, the width less two gaps of 4.
    const Case cases[] = {
        // (a maximum below the minimum handed length back at every pass: the division never ended)
        {"a maximum below zero", {{200, {0, 0}, {-5, 32000}}, {-1, {60, 60}, {32000, 32000}}},
         {CRect(0, 0, 0, 600), CRect(4, 0, 1000, 600)}},
        {"a maximum below the minimum", {{200, {50, 0}, {10, 32000}}, {-1, {60, 60}, {32000, 32000}}},
         {CRect(0, 0, 50, 600), CRect(54, 0, 1000, 600)}},
        {"three shares that add up past int",
         {{kHuge, {0, 0}, {kHuge, kHuge}}, {kHuge, {0, 0}, {kHuge, kHuge}}, {kHuge, {0, 0}, {kHuge, kHuge}}},
         {CRect(0, 0, 330, 600), CRect(334, 0, 665, 600), CRect(669, 0, 1000, 600)}},
        {"two minimums that add up past int",
         {{100, {kHuge - 10, 0}, {kHuge, kHuge}}, {-1, {60, 60}, {32000, 32000}}, {100, {kHuge - 10, 0}, {kHuge, kHuge}}},
         {}},
    };
    manager.GetPaintManager()->m_nSplitterSize = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* splitter = new CXTPDockingPaneSplitterContainer(layout);
        splitter->SetHorizontal(TRUE);
        std::vector<CXTPDockingPaneBase*> children;
        for (const Child& spec : c.children) {
            CXTPDockingPaneBase* child = nullptr;
            if (spec.size < 0) {
                child = new CXTPDockingPaneClientContainer(layout);
                layout->m_pClient = child;
            } else {
                TestContainer* test = NewChild(spec.size);
                test->minimum = spec.minimum;
                test->maximum = spec.maximum;
                child = test;
            }
            splitter->Insert(child, nullptr, TRUE);
            children.push_back(child);
        }
        // The pass must end and place every child, however the limits contradict each other.
        Place(splitter, CRect(0, 0, 1000, 600));
        int previousEnd = 0;
        for (size_t i = 0; i < children.size(); ++i) {
            const CRect placed = children[i]->GetPaneWindowRect();
            // Each child must start at or after the previous child's end, have a width of at least
            // zero and end within the 1000 pixels.
            EXPECT_TRUE(placed.left >= previousEnd && placed.left <= placed.right && placed.right <= 1000)
                << "child " << i << " at " << placed.left << ".." << placed.right;
            previousEnd = placed.right;
            if (!c.expected.empty()) {
                EXPECT_EQ(placed, c.expected[i]) << "child " << i;
            }
        }
    }
}

// Each splitter asks its children for their limits as it divides its length, so a limit that
// changes while the tree is placed (an owner, answering for the pane placed first, sets another
// pane's minimum) holds for a splitter that divides after it in the same pass.
TEST_F(SplitterTest, ALimitChangedWhileTheTreeIsPlacedHoldsForASplitterThatDividesAfterIt)
{
    manager.GetPaintManager()->m_nSplitterSize = 4;
    auto* top = new CXTPDockingPaneSplitterContainer(layout);
    top->SetHorizontal(TRUE);
    // first is 200 wide. The column, 800 wide by docking size, holds two children of 300 in
    // height.
    TestContainer* first = NewChild(200, 100);
    auto* column = new CXTPDockingPaneSplitterContainer(layout);
    column->SetHorizontal(FALSE);
    column->m_szDocking = CSize(800, 600);
    TestContainer* upper = NewChild(100, 300);
    TestContainer* lower = NewChild(100, 300);
    column->Insert(upper, nullptr, TRUE);
    column->Insert(lower, nullptr, TRUE);
    top->Insert(first, nullptr, TRUE);
    top->Insert(column, nullptr, TRUE);
    // Runs while first is placed, before the column divides its height. It captures lower by
    // reference, which stays valid through the Place call below.
    first->onPlaced = [&] { lower->minimum = CSize(0, 500); };
    Place(top, CRect(0, 0, 1000, 600));
    // 596 pixels of height: the lower child is fixed at its new minimum, the upper one takes the rest.
    EXPECT_EQ(lower->GetPaneWindowRect().Height(), 500) << "the column divided with the limit from before the pass";
    EXPECT_EQ(upper->GetPaneWindowRect().Height(), 96);
    // 1000 less a gap of 4 leaves 996, shared 200 : 800 by docking width. first gets 199, and the
    // column starts at 199 + 4 = 203.
    EXPECT_EQ(column->GetPaneWindowRect(), CRect(203, 0, 1000, 600));
}

TEST_F(SplitterTest, TopContainerLeavesTheClientRectangleForTheView)
{
    // A new layout already has a top container.
    CXTPDockingPaneSplitterContainer* top = layout->GetTopContainer();
    ASSERT_NE(top, nullptr);
    TestContainer* left = NewChild(200);
    // Inserted relative to the layout's client; the expectations put it to the client's left.
    top->Insert(left, layout->m_pClient, FALSE);
    AFX_SIZEPARENTPARAMS params;
    params.hDWP = ::BeginDeferWindowPos(4);
    // The pass places the tree and leaves the client's rectangle in params.rect: 200 for the pane,
    // 4 for the gap, and 204..1000 for the view.
    layout->RecalcLayout(&siteWnd, CRect(0, 0, 1000, 600), &params);
    ::EndDeferWindowPos(params.hDWP);
    EXPECT_EQ(left->GetPaneWindowRect(), CRect(0, 0, 200, 600));
    EXPECT_EQ(CRect(params.rect), CRect(204, 0, 1000, 600));
    EXPECT_EQ(layout->GetObjectSide(left), 0);

    // A bottom pane under everything: a vertical splitter above the horizontal one.
    TestContainer* bottom = NewChild(100, 150);
    auto* column = new CXTPDockingPaneSplitterContainer(layout);
    // A vertical splitter wraps the old top container. bottom goes after it, and the new splitter
    // becomes the top.
    column->Init(top, FALSE, &siteWnd);
    column->Insert(bottom, top, TRUE);
    layout->m_pTopContainer = column;
    EXPECT_EQ(layout->GetObjectSide(bottom), 3);
    params.hDWP = ::BeginDeferWindowPos(4);
    layout->RecalcLayout(&siteWnd, CRect(0, 0, 1000, 600), &params);
    ::EndDeferWindowPos(params.hDWP);
    // bottom keeps its docking height of 150, at 450..600. Above it, the gap of 4 leaves 446 for
    // the old tree.
    EXPECT_EQ(bottom->GetPaneWindowRect(), CRect(0, 450, 1000, 600));
    EXPECT_EQ(left->GetPaneWindowRect(), CRect(0, 0, 200, 446));
    EXPECT_EQ(CRect(params.rect), CRect(204, 0, 1000, 446));

    // A hidden client leaves the list: the pane beside it takes the whole width.
    manager.HideClient(TRUE);
    params.hDWP = ::BeginDeferWindowPos(4);
    layout->RecalcLayout(&siteWnd, CRect(0, 0, 1000, 600), &params);
    ::EndDeferWindowPos(params.hDWP);
    // Without the client, left takes the full 1000 width.
    EXPECT_EQ(left->GetPaneWindowRect(), CRect(0, 0, 1000, 446));
    EXPECT_TRUE(layout->m_pClient->GetPaneWindowRect().IsRectEmpty());

    // The client margin comes off every side first.
    manager.HideClient(FALSE);
    manager.m_nClientMargin = 3;
    // A measuring pass is enough to read the client rectangle.
    AFX_SIZEPARENTPARAMS measure;
    layout->RecalcLayout(&siteWnd, CRect(0, 0, 1000, 600), &measure);
    // 3 pixels come off each side of the view's rectangle: 204 + 3, 0 + 3, 1000 - 3 and 446 - 3.
    EXPECT_EQ(CRect(measure.rect), CRect(207, 3, 997, 443));
}

TEST_F(SplitterTest, LimitsAndMinMaxOfASplitter)
{
    manager.GetPaintManager()->m_nSplitterSize = 4;
    auto* splitter = new CXTPDockingPaneSplitterContainer(layout);
    splitter->SetHorizontal(TRUE);
    TestContainer* a = NewChild(300);
    TestContainer* b = NewChild(300);
    a->minimum = CSize(50, 10);
    b->minimum = CSize(30, 40);
    b->maximum = CSize(500, 300);
    splitter->Insert(a, nullptr, TRUE);
    splitter->Insert(b, nullptr, TRUE);
    MINMAXINFO info{};
    splitter->GetMinMaxInfo(&info);
    // Along the axis, minimums and maximums add up together with the gap. Across it, the largest
    // minimum (40) and the smallest maximum (300) stand.
    EXPECT_EQ(info.ptMinTrackSize.x, 50 + 30 + 4);
    EXPECT_EQ(info.ptMinTrackSize.y, 40);
    // 32000 is a's default maximum width.
    EXPECT_EQ(info.ptMaxTrackSize.x, 32000 + 500 + 4);
    EXPECT_EQ(info.ptMaxTrackSize.y, 300);
    // Across the axis the smallest maximum stands, also above the default of 32000.
    a->maximum.cy = 50000;
    b->maximum.cy = 40000;
    splitter->GetMinMaxInfo(&info);
    EXPECT_EQ(info.ptMaxTrackSize.y, 40000);

    // The preview rectangle leaves the docking sizes alone.
    CRect preview = CXTPDockingPaneSplitterContainer::CalcChildRect(&manager, TRUE, splitter->GetPanes(),
                                                                   CRect(0, 0, 400, 100), b);
    EXPECT_EQ(preview, CRect(202, 0, 400, 100));
    EXPECT_EQ(a->m_szDocking.cx, 300);

    // The bar between them stops 22 pixels (or a larger minimum) short of either side.
    b->maximum.cx = 32000;
    // 604 wide: 600 after the gap, 300 for each child.
    Place(splitter, CRect(0, 0, 604, 100));
    CXTPDockingPaneSplitterWnd bar;
    ASSERT_TRUE(bar.Create(splitter, a, b));
    int low = 0;
    int high = 0;
    ASSERT_TRUE(bar.GetTrackingLimits(low, high));
    CRect screen = a->GetScreenRect();
    // low is a's left edge plus a's minimum of 50. high is the far edge less the gap and b's
    // minimum of 30.
    EXPECT_EQ(low, screen.left + 50);
    EXPECT_EQ(high, screen.left + 604 - 4 - 30);
    a->minimum.cx = 0;
    ASSERT_TRUE(bar.GetTrackingLimits(low, high));
    // With a's minimum at 0, the 22-pixel floor applies; b's 30 already exceeds it on the other
    // side.
    EXPECT_EQ(low, screen.left + 22);
    EXPECT_EQ(high, screen.left + 604 - 34);
    // b may not grow past 500, so the bar stays at least 504 from the far edge.
    b->maximum.cx = 500;
    ASSERT_TRUE(bar.GetTrackingLimits(low, high));
    // b's limit of 500 plus the gap puts the low limit at 604 - 504 = 100, above a's floor of 22.
    EXPECT_EQ(low, screen.left + 604 - 500 - 4);

    // Moving the bar 50 pixels right moves 50 pixels of docking width from b to a.
    bar.SetSplitterPosition(screen.left + 350);
    EXPECT_EQ(a->m_szDocking.cx, 350);
    EXPECT_EQ(b->m_szDocking.cx, 250);

    // Neighbours that cannot give length make no valid limits.
    a->minimum.cx = 400;
    b->minimum.cx = 400;
    EXPECT_FALSE(bar.GetTrackingLimits(low, high));
}

}    // namespace
