// Taking over a toolbar read from a saved state, on the sample's frame in process: when the
// program's own toolbar changed since the state was saved, the user is asked (string 9177) before
// a customised toolbar replaces it; a silent load or an uncustomised saved toolbar keeps the new
// one without asking. The message box is answered from a helper thread. A context menu goes
// through the controls stream and back, and a damaged custom icon inside it fails the load. A
// toolbar only the stream holds comes back at its stored side.

#include "toolkit/commandbars/XTPBarState.h"
#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPControlAction.h"
#include "toolkit/commandbars/XTPControl.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPDockBar.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/commandbars/XTPToolBar.h"

#include "barsample/BarSampleFrame.h"
#include "barsample/BarSampleResource.h"

#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include "CommandBarsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kMergedBarId = 600;

std::vector<int> MergeTestIds(CXTPControls* controls)
{
    std::vector<int> ids;
    for (int i = 0; controls && i < controls->GetCount(); ++i) {
        // (not the bar's own expand button)
        if (!controls->GetAt(i)->IsTemporary())
            ids.push_back(controls->GetAt(i)->GetID());
    }
    return ids;
}

class CommandBarsStateMergeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new CBarSampleFrame;
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
        frame->SetWindowPos(nullptr, 100, 100, 600, 440, SWP_NOZORDER | SWP_SHOWWINDOW);
        bars = frame->GetCommandBars();
        ASSERT_NE(nullptr, bars);
    }
    void TearDown() override
    {
        if (frame && ::IsWindow(frame->GetSafeHwnd()))
            frame->DestroyWindow();
        frame = nullptr;
        testsupport::PumpPending();
    }

    // A toolbar of three sample commands that a merged stream lands on; null when none was made.
    CXTPToolBar* MergeTarget(const wchar_t* title)
    {
        CXTPToolBar* bar = bars->CreateToolBar(title, xtpBarTop);
        if (!bar)
            return nullptr;
        bar->SetBarID(kMergedBarId);
        const UINT ids[] = {ID_SAMPLE_COUNT, ID_SAMPLE_ORPHAN, ID_SAMPLE_ALT};
        bar->BuildFromCommandIds(ids, 3);
        return bar;
    }
    // The bars' whole controls stream; empty when the save failed.
    std::vector<BYTE> SavedControls()
    {
        CMemFile stream;
        XTP_COMMANDBARS_PROPEXCHANGE_PARAM params;
        params.bSaveOnlyCustomized = FALSE;
        params.pCommandBars = bars;
        if (!bars->SaveControlsStream(&stream, params))
            return {};
        return stream.Data();
    }

    RegistryApp app{L"CommandBarsStateMerge"};
    CBarSampleFrame* frame = nullptr;
    CXTPCommandBars* bars = nullptr; // the frame's
};

} // namespace

TEST_F(CommandBarsStateMergeTest, AChangedProgramToolbarAsksBeforeTheSavedOneReplacesIt)
{
    // The program's toolbar now has Count and Orphan; the saved one was made when it had only
    // Count, and (when customised) the user added Alt to it.
    struct Case {
        const char* name;
        BOOL silent;
        bool savedCustomized;
        int answer;                 // the button pressed, 0 when no question may come
        std::vector<int> expected;  // the running toolbar's controls afterwards
    };
    const std::vector<int> program = {ID_SAMPLE_COUNT, ID_SAMPLE_ORPHAN};
    const std::vector<int> customized = {ID_SAMPLE_COUNT, ID_SAMPLE_ALT};
    const Case cases[] = {
        {"Yes resets to the new toolbar", FALSE, true, IDYES, program},
        {"No keeps the customisation", FALSE, true, IDNO, customized},
        {"a silent load keeps the new toolbar", TRUE, true, 0, program},
        {"an uncustomised saved toolbar is not asked about", FALSE, false, 0, program},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXTPToolBar* running = bars->CreateToolBar(L"Merged", xtpBarTop);
        ASSERT_NE(nullptr, running);
        running->SetBarID(kMergedBarId);
        const UINT ids[] = {ID_SAMPLE_COUNT, ID_SAMPLE_ORPHAN};
        running->BuildFromCommandIds(ids, 2);
        running->GetControls()->CreateOriginalControls();

        auto* loaded = static_cast<CXTPToolBar*>(RUNTIME_CLASS(CXTPToolBar)->CreateObject());
        loaded->SetCommandBars(bars);
        loaded->SetBarID(kMergedBarId);
        loaded->SetTitle(L"Merged");
        loaded->GetControls()->Add(xtpControlButton, ID_SAMPLE_COUNT);
        loaded->GetControls()->CreateOriginalControls();
        if (c.savedCustomized)
            loaded->GetControls()->Add(xtpControlButton, ID_SAMPLE_ALT);

        std::wstring question, title;
        bool asked = false;
        testsupport::ModalDriver driver({L"#32770", nullptr}, [&](HWND box) {
            asked = true;
            // (the box can show before its text is in place)
            testsupport::WaitFor([&] {
                question = testsupport::MessageBoxText(box);
                return !question.empty();
            }, 5000);
            wchar_t caption[256] = {};
            ::GetWindowTextW(box, caption, 256);
            title = caption;
            const int button = c.answer ? c.answer : IDNO;
            ::PostMessageW(::GetDlgItem(box, button), BM_CLICK, 0, 0);
        }, c.answer ? testsupport::kGuiTimeoutMs : 1500);
        running->MergeLoadedState(loaded, c.silent);
        driver.Wait();

        EXPECT_EQ(c.answer != 0, asked);
        if (c.answer) {
            EXPECT_EQ(L"Due to a software update the toolbar 'Merged' has changed. Would you like to reset your "
                      L"customized toolbar and load the new one?",
                      question);
            EXPECT_EQ(std::wstring(AfxGetAppName()), title) << "the program's name titles the question";
        }
        EXPECT_EQ(c.expected, MergeTestIds(running->GetControls()));
        EXPECT_EQ(program, MergeTestIds(running->GetControls()->GetOriginalControls()))
            << "the program's originals stay the toolbar's originals";
        EXPECT_EQ(xtpBarTop, running->GetPosition());
        bars->RemoveToolBar(running);
        loaded->InternalRelease();
    }
}

// A popup registered as a context menu is saved as one: read back into command bars that have
// lost it, it joins their context menus again with its controls, its originals made from them.
TEST_F(CommandBarsStateMergeTest, ARegisteredContextMenuComesBackFromTheControlsStream)
{
    constexpr int kMenuId = 700;
    CXTPPopupBar* menu = CXTPCommandBars::CreatePopupBar(bars);
    ASSERT_NE(nullptr, menu);
    menu->SetBarID(kMenuId);
    menu->GetControls()->Add(xtpControlButton, ID_SAMPLE_COUNT);
    menu->GetControls()->Add(xtpControlButton, ID_SAMPLE_ORPHAN);
    bars->GetContextMenus()->Add(menu);   // takes the creation reference
    EXPECT_TRUE(menu->IsContextMenu()) << "registering marks the popup";

    CMemFile stream;
    XTP_COMMANDBARS_PROPEXCHANGE_PARAM params;
    params.bSaveOnlyCustomized = FALSE;
    params.pCommandBars = bars;
    ASSERT_TRUE(bars->SaveControlsStream(&stream, params));
    bars->GetContextMenus()->RemoveAll();
    ASSERT_EQ(nullptr, bars->GetContextMenus()->FindById(kMenuId));

    stream.Seek(0, CFile::begin);
    ASSERT_TRUE(bars->LoadControlsFromFile(&stream, TRUE));
    CXTPCommandBar* loaded = bars->GetContextMenus()->FindById(kMenuId);
    ASSERT_NE(nullptr, loaded) << "the load skipped the context menu";
    EXPECT_EQ((std::vector<int>{ID_SAMPLE_COUNT, ID_SAMPLE_ORPHAN}), MergeTestIds(loaded->GetControls()));
    EXPECT_EQ((std::vector<int>{ID_SAMPLE_COUNT, ID_SAMPLE_ORPHAN}),
              MergeTestIds(loaded->GetControls()->GetOriginalControls()));
}

// A control's custom icon travels inside the control in the controls stream, in the middle of the
// bar's positional data. A stored icon set that is no icon set (its "CheckSum" is another text)
// fails the whole load: nothing of the stream is merged and the running toolbar keeps its
// controls. Here the foreign text stands alone where the set was, so a reader that passed over
// it would find the control's remaining keys right behind it and merge the stream as if whole.
TEST_F(CommandBarsStateMergeTest, ADamagedCustomIconFailsTheControlsStreamAndMergesNothing)
{
    constexpr int kIconId = 0x20100;
    CXTPToolBar* running = MergeTarget(L"Icons");
    ASSERT_NE(nullptr, running);
    // A custom icon id whose set holds no icon: the stored set is its check sum and a count 0.
    running->GetControls()->GetAt(1)->SetCustomIconId(kIconId);

    const std::vector<BYTE> bytes = SavedControls();
    ASSERT_FALSE(bytes.empty());

    // The check sum is stored as UTF-16 text: its last letter becomes another one, and the
    // set's count of icons behind it goes.
    const std::wstring checkSum = L"CXTPImageManagerIcons";
    const BYTE* text = reinterpret_cast<const BYTE*>(checkSum.data());
    const auto found = std::search(bytes.begin(), bytes.end(), text, text + checkSum.size() * sizeof(wchar_t));
    ASSERT_NE(bytes.end(), found) << "the stream holds no icon set";
    const size_t end = static_cast<size_t>(found - bytes.begin()) + checkSum.size() * sizeof(wchar_t);
    ASSERT_LE(end + 2, bytes.size());
    ASSERT_EQ(0, bytes[end] | bytes[end + 1]) << "the set's count of icons";
    std::vector<BYTE> damaged(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end));
    damaged.back() = 0;
    damaged[damaged.size() - 2] = 'Z';
    damaged.insert(damaged.end(), bytes.begin() + static_cast<std::ptrdiff_t>(end + 2), bytes.end());

    // The running toolbar changes after the save: a merge would bring the saved controls back.
    running->GetControls()->Remove(running->GetControls()->GetAt(2));
    const std::vector<int> before = MergeTestIds(running->GetControls());
    ASSERT_EQ((std::vector<int>{ID_SAMPLE_COUNT, ID_SAMPLE_ORPHAN}), before);

    CMemFile bad(damaged.data(), static_cast<UINT>(damaged.size()));
    EXPECT_FALSE(bars->LoadControlsFromFile(&bad, TRUE)) << "a stream with a damaged icon set inside a control loaded";
    EXPECT_EQ(before, MergeTestIds(running->GetControls())) << "the damaged stream was merged";
    EXPECT_EQ(running, bars->GetToolBarById(kMergedBarId));

    // The same stream undamaged merges the saved controls, custom icon included.
    CMemFile good(bytes.data(), static_cast<UINT>(bytes.size()));
    EXPECT_TRUE(bars->LoadControlsFromFile(&good, TRUE));
    ASSERT_EQ((std::vector<int>{ID_SAMPLE_COUNT, ID_SAMPLE_ORPHAN, ID_SAMPLE_ALT}), MergeTestIds(running->GetControls()));
    EXPECT_EQ(kIconId, running->GetControls()->GetAt(1)->GetCustomIconId());
    bars->RemoveToolBar(running);
}

// The document-template sets of a control sit in the middle of its positional data, serialized
// whole: a count, then each id with its value. A count beyond any set fails the whole load,
// instead of the entries being passed over unread and what follows being read from their place
// (here nothing follows the count but the control's remaining keys, so a reader that gave up on
// the set would merge the stream as whole).
TEST_F(CommandBarsStateMergeTest, ADocumentTemplateSetWithAnImpossibleCountFailsTheControlsStream)
{
    constexpr LONG kTemplateId = 0x7B5A;
    CXTPToolBar* running = MergeTarget(L"Templates");
    ASSERT_NE(nullptr, running);
    running->GetControls()->GetAt(1)->GetDocTemplatesExcluded().SetAt(static_cast<UINT>(kTemplateId), TRUE);

    const std::vector<BYTE> bytes = SavedControls();
    ASSERT_FALSE(bytes.empty());

    // The count 1 (a 16-bit count), the id and TRUE: the count becomes 65537 (the escape 0xFFFF
    // and a 32-bit count) and the entry goes.
    const BYTE set[10] = {1, 0, 0x5A, 0x7B, 0, 0, 1, 0, 0, 0};
    const auto found = std::search(bytes.begin(), bytes.end(), std::begin(set), std::end(set));
    ASSERT_NE(bytes.end(), found) << "the stream holds no template set";
    const size_t at = static_cast<size_t>(found - bytes.begin());
    std::vector<BYTE> damaged(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    const BYTE count[6] = {0xFF, 0xFF, 1, 0, 1, 0};
    damaged.insert(damaged.end(), std::begin(count), std::end(count));
    damaged.insert(damaged.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 10), bytes.end());

    running->GetControls()->Remove(running->GetControls()->GetAt(2));
    const std::vector<int> before = MergeTestIds(running->GetControls());
    CMemFile bad(damaged.data(), static_cast<UINT>(damaged.size()));
    EXPECT_FALSE(bars->LoadControlsFromFile(&bad, TRUE)) << "a stream with an impossible template count loaded";
    EXPECT_EQ(before, MergeTestIds(running->GetControls())) << "the damaged stream was merged";

    CMemFile good(bytes.data(), static_cast<UINT>(bytes.size()));
    EXPECT_TRUE(bars->LoadControlsFromFile(&good, TRUE));
    ASSERT_EQ((std::vector<int>{ID_SAMPLE_COUNT, ID_SAMPLE_ORPHAN, ID_SAMPLE_ALT}), MergeTestIds(running->GetControls()));
    BOOL excluded = FALSE;
    EXPECT_TRUE(running->GetControls()->GetAt(1)->GetDocTemplatesExcluded().Lookup(static_cast<UINT>(kTemplateId), excluded));
    bars->RemoveToolBar(running);
}

// A toolbar of the user's own that only the controls stream holds (no placement record and no
// dock-bar row names it: a state cut short or made by hand) comes back where the stream says it
// stood, in the dock bar of its side or floating, and is laid out there. Nothing read after the
// controls would ever place a toolbar left as a bare child window of the frame.
TEST_F(CommandBarsStateMergeTest, AToolbarOnlyTheStreamHoldsComesBackAtItsStoredSide)
{
    constexpr int kOwnBarId = 650;
    struct Case {
        const char* name;
        int position;
    };
    const Case cases[] = {{"docked left", xtpBarLeft}, {"floating", xtpBarFloating}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXTPToolBar* own = bars->CreateToolBar(L"Own", xtpBarTop);
        ASSERT_NE(nullptr, own);
        own->SetBarID(kOwnBarId);
        own->SetBuiltIn(FALSE);
        const UINT ids[] = {ID_SAMPLE_COUNT, ID_SAMPLE_ALT};
        own->BuildFromCommandIds(ids, 2);
        if (c.position == xtpBarFloating) {
            ASSERT_TRUE(bars->FloatCommandBar(own));
            ASSERT_TRUE(own->CreateBarWindow(frame, TRUE));
        } else {
            ASSERT_TRUE(bars->DockCommandBarAt(own, c.position));
        }
        frame->RecalcLayout();
        const std::vector<BYTE> bytes = SavedControls();
        ASSERT_FALSE(bytes.empty());
        bars->RemoveToolBar(own);
        ASSERT_EQ(nullptr, bars->GetToolBarById(kOwnBarId));

        CMemFile stream(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
        ASSERT_TRUE(bars->LoadControlsFromFile(&stream, TRUE));
        frame->RecalcLayout();
        testsupport::PumpPending();

        CXTPToolBar* loaded = bars->GetToolBarById(kOwnBarId);
        ASSERT_NE(nullptr, loaded);
        const HWND window = loaded->GetSafeHwnd();
        ASSERT_NE(nullptr, window);
        EXPECT_EQ(c.position, loaded->GetPosition());
        EXPECT_NE(frame->GetSafeHwnd(), ::GetAncestor(window, GA_PARENT)) << "left a child window of the frame";
        CRect placed;
        loaded->GetWindowRect(&placed);
        if (c.position == xtpBarFloating) {
            EXPECT_NE(0u, loaded->GetStyle() & WS_POPUP);
            EXPECT_EQ(nullptr, loaded->GetDockBar());
        } else {
            CXTPDockBar* side = bars->GetDockBar(c.position);
            ASSERT_NE(nullptr, side);
            EXPECT_EQ(side, loaded->GetDockBar());
            EXPECT_EQ(side->GetSafeHwnd(), ::GetAncestor(window, GA_PARENT));
            CRect dock;
            side->GetWindowRect(&dock);
            CRect both;
            both.IntersectRect(&placed, &dock);
            EXPECT_FALSE(placed.IsRectEmpty());
            EXPECT_EQ(placed, both) << "laid out outside its dock bar";
        }
        bars->RemoveToolBar(loaded);
    }
}

// A state saved on a screen of another size scales every position it read, the docked bars' too
// (a docked bar's position is read in its dock bar's coordinates, which grow and shrink with the
// frame on the screen), not only those of floating bars.
TEST_F(CommandBarsStateMergeTest, ASavedScreenSizeScalesDockedPositionsToo)
{
    CWinApp* profile = AfxGetApp();
    ASSERT_NE(nullptr, profile);
    const int cx = ::GetSystemMetrics(SM_CXSCREEN);
    const int cy = ::GetSystemMetrics(SM_CYSCREEN);
    profile->WriteProfileInt(L"Scaled-Summary", L"Bars", 2);
    profile->WriteProfileInt(L"Scaled-Summary", L"ScreenCX", 2 * cx);
    profile->WriteProfileInt(L"Scaled-Summary", L"ScreenCY", 2 * cy);
    profile->WriteProfileInt(L"Scaled-Bar0", L"BarID", 501);
    profile->WriteProfileInt(L"Scaled-Bar0", L"XPos", 400);
    profile->WriteProfileInt(L"Scaled-Bar0", L"YPos", 60);
    profile->WriteProfileInt(L"Scaled-Bar1", L"BarID", 502);
    profile->WriteProfileInt(L"Scaled-Bar1", L"Floating", 1);
    profile->WriteProfileInt(L"Scaled-Bar1", L"XPos", 600);
    profile->WriteProfileInt(L"Scaled-Bar1", L"YPos", 300);

    CXTPBarStateInfo state;
    state.LoadState(L"Scaled");
    ASSERT_TRUE(state.IsScaling());
    ASSERT_EQ(2u, state.m_arrBarInfo.size());
    EXPECT_EQ(CPoint(200, 30), state.m_arrBarInfo[0].pointPos) << "the docked bar's position";
    EXPECT_EQ(CPoint(300, 150), state.m_arrBarInfo[1].pointPos) << "the floating bar's position";
}

// Every loaded position, scaled to the screen first, stays at most an icon's size left of the
// work area's right edge and above its bottom edge; a docked bar at row 0 is not pushed away from
// the screen's corner.
TEST_F(CommandBarsStateMergeTest, LoadedPositionsStayAnIconInsideTheWorkAreasFarEdges)
{
    CWinApp* profile = AfxGetApp();
    ASSERT_NE(nullptr, profile);
    const int cx = ::GetSystemMetrics(SM_CXSCREEN);
    const int cy = ::GetSystemMetrics(SM_CYSCREEN);
    RECT work{};
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    const int right = work.right - ::GetSystemMetrics(SM_CXICON);
    const int bottom = work.bottom - ::GetSystemMetrics(SM_CYICON);
    struct Case {
        const char* what;
        int savedCx, savedCy;   // the saved screen size
        BOOL floating;
        CPoint saved, loaded;
    };
    const Case cases[] = {
        {"docked, past the right edge", cx, cy, FALSE, {cx + 200, 0}, {right, 0}},
        {"docked, row 0 at the left", cx, cy, FALSE, {0, 0}, {0, 0}},
        {"docked, inside", cx, cy, FALSE, {100, 20}, {100, 20}},
        {"docked, a screen twice as large", 2 * cx, 2 * cy, FALSE, {2 * cx + 400, 2 * cy}, {right, bottom}},
        {"docked, a screen twice as large, inside", 2 * cx, 2 * cy, FALSE, {200, 40}, {100, 20}},
        {"floating, past the right edge", cx, cy, TRUE, {cx + 200, 10}, {right, std::max<int>(work.top, 10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        profile->WriteProfileInt(L"Placed-Summary", L"Bars", 1);
        profile->WriteProfileInt(L"Placed-Summary", L"ScreenCX", c.savedCx);
        profile->WriteProfileInt(L"Placed-Summary", L"ScreenCY", c.savedCy);
        profile->WriteProfileInt(L"Placed-Bar0", L"BarID", 501);
        profile->WriteProfileInt(L"Placed-Bar0", L"Floating", c.floating);
        profile->WriteProfileInt(L"Placed-Bar0", L"XPos", c.saved.x);
        profile->WriteProfileInt(L"Placed-Bar0", L"YPos", c.saved.y);
        CXTPBarStateInfo state;
        state.LoadState(L"Placed");
        ASSERT_EQ(1u, state.m_arrBarInfo.size());
        EXPECT_EQ(c.loaded, state.m_arrBarInfo[0].pointPos);
    }
}

// A toolbar floating now that the saved state names in a dock row becomes a child window of that
// dock bar: a floating window that only took the child style would stay a window of its own
// beside the frame, where the dock bar's layout cannot place it.
TEST_F(CommandBarsStateMergeTest, AFloatingToolbarNamedInASavedDockRowBecomesTheDockBarsChild)
{
    CXTPToolBar* bar = MergeTarget(L"Rowed");
    ASSERT_NE(nullptr, bar);
    frame->RecalcLayout();
    bars->SaveBarStateProfile(L"Rowed");

    ASSERT_TRUE(bars->FloatCommandBar(bar));
    ASSERT_TRUE(bar->CreateBarWindow(frame, TRUE));
    ASSERT_NE(0u, bar->GetStyle() & WS_POPUP);
    bars->LoadBarStateProfile(L"Rowed", TRUE);
    frame->RecalcLayout();
    testsupport::PumpPending();

    CXTPDockBar* top = bars->GetDockBar(xtpBarTop);
    EXPECT_EQ(top, bar->GetDockBar());
    EXPECT_EQ(xtpBarTop, bar->GetPosition());
    EXPECT_EQ(top->GetSafeHwnd(), ::GetAncestor(bar->GetSafeHwnd(), GA_PARENT)) << "not a child of its dock bar";
    EXPECT_EQ(0u, bar->GetStyle() & WS_POPUP);
    CRect placed, dock, both;
    bar->GetWindowRect(&placed);
    top->GetWindowRect(&dock);
    both.IntersectRect(&placed, &dock);
    EXPECT_FALSE(placed.IsRectEmpty());
    EXPECT_EQ(placed, both) << "laid out outside its dock bar";
    bars->RemoveToolBar(bar);
}

// A control read from the controls stream joins the command bars' action of its id, whether or
// not the command bars make actions for new controls themselves.
TEST_F(CommandBarsStateMergeTest, ALoadedControlJoinsTheActionOfItsId)
{
    ASSERT_FALSE(bars->IsActionsEnabled());
    CXTPToolBar* running = MergeTarget(L"Acting");
    ASSERT_NE(nullptr, running);
    const std::vector<BYTE> bytes = SavedControls();
    ASSERT_FALSE(bytes.empty());
    CXTPControlAction* action = bars->CreateAction(ID_SAMPLE_ORPHAN);
    ASSERT_NE(nullptr, action);
    action->SetCaption(L"Orphan action");

    CMemFile stream(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    ASSERT_TRUE(bars->LoadControlsFromFile(&stream, TRUE));
    CXTPControl* loaded = running->GetControls()->FindControlById(ID_SAMPLE_ORPHAN);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(action, loaded->GetAction());
    EXPECT_EQ(L"Orphan action", std::wstring(loaded->GetCaption().GetString()));
    EXPECT_EQ(nullptr, running->GetControls()->FindControlById(ID_SAMPLE_COUNT)->GetAction()) << "an id without action";
    bars->RemoveToolBar(running);
}

namespace {

// The sample's frame offering customisation (so that its state carries the controls stream) and
// counting the layouts it is asked for.
class CLayoutCountingFrame : public CBarSampleFrame {
public:
    int m_nLayouts = 0;
    void RecalcLayout(BOOL notify = TRUE) override
    {
        ++m_nLayouts;
        CBarSampleFrame::RecalcLayout(notify);
    }
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override
    {
        if (id == XTP_ID_CUSTOMIZE && code == CN_COMMAND)
            return TRUE;
        return CBarSampleFrame::OnCmdMsg(id, code, extra, handlerInfo);
    }
};

} // namespace

// Loading a whole state (the controls stream merged into the running toolbars, toolbars only the
// stream holds, the dock rows and the placements) asks for one delayed layout of the frame at its
// end, not one at once for every toolbar merged, docked or placed: a state of many toolbars laid
// the whole frame out again for each of them. The bars are where the state put them once the
// frame is laid out.
TEST(CommandBarsStateLoadLayout, Bug_LoadingAStateLaysTheFrameOutOnceItIsIn)
{
    RegistryApp app{L"CommandBarsStateLayout"};
    auto* frame = new CLayoutCountingFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
    frame->SetWindowPos(nullptr, 100, 100, 700, 500, SWP_NOZORDER | SWP_SHOWWINDOW);
    const HWND window = frame->GetSafeHwnd();
    CXTPCommandBars* bars = frame->GetCommandBars();
    ASSERT_NE(nullptr, bars);
    ASSERT_TRUE(bars->IsCustomizeAvail());

    // Six toolbars of the user's own, two on each of three sides.
    constexpr int kFirstOwnId = 700;
    const int sides[] = {xtpBarTop, xtpBarTop, xtpBarLeft, xtpBarLeft, xtpBarBottom, xtpBarBottom};
    for (int i = 0; i < 6; ++i) {
        CXTPToolBar* own = bars->CreateToolBar(L"Own", sides[i]);
        ASSERT_NE(nullptr, own);
        own->SetBarID(kFirstOwnId + i);
        own->SetBuiltIn(FALSE);
        const UINT ids[] = {ID_SAMPLE_COUNT, ID_SAMPLE_ALT};
        own->BuildFromCommandIds(ids, 2);
    }
    frame->RecalcLayout();
    bars->SaveBarStateProfile(L"Layout", FALSE);
    for (int i = 0; i < 6; ++i)
        bars->RemoveToolBar(bars->GetToolBarById(kFirstOwnId + i));
    frame->RecalcLayout();
    testsupport::PumpPending();

    frame->m_nLayouts = 0;
    bars->LoadBarStateProfile(L"Layout", TRUE);
    EXPECT_EQ(0, frame->m_nLayouts) << "the frame was laid out while the state was going in";
    EXPECT_FALSE(bars->IsLayoutLocked());

    frame->RecalcLayout();
    testsupport::PumpPending();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        CXTPToolBar* own = bars->GetToolBarById(kFirstOwnId + i);
        ASSERT_NE(nullptr, own);
        CXTPDockBar* dockBar = bars->GetDockBar(sides[i]);
        EXPECT_EQ(dockBar, own->GetDockBar());
        CRect placed, dock, both;
        own->GetWindowRect(&placed);
        dockBar->GetWindowRect(&dock);
        both.IntersectRect(&placed, &dock);
        EXPECT_FALSE(placed.IsRectEmpty());
        EXPECT_EQ(placed, both) << "laid out outside its dock bar";
    }
    if (::IsWindow(window))
        frame->DestroyWindow();
    testsupport::PumpPending();
}

// The question about a changed program toolbar runs a message loop in the middle of a state's
// load. A frame closed there (the user closing the program, a site's answer) takes its command
// bars with it: the load ends without writing into them or laying the closed frame out.
TEST(CommandBarsStateLoadLayout, Bug_AFrameClosedWhileTheLoadAsksAboutAChangedToolbarIsLeftAlone)
{
    RegistryApp app{L"CommandBarsStateClosed"};
    // (closed by a posted message: a disabled frame refuses WM_CLOSE while the question is up)
    class CClosingFrame : public CLayoutCountingFrame {
    public:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_APP + 7) {
                DestroyWindow();
                return 0;
            }
            return CLayoutCountingFrame::WindowProc(message, wParam, lParam);
        }
    };
    auto* frame = new CClosingFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
    frame->SetWindowPos(nullptr, 100, 100, 700, 500, SWP_NOZORDER | SWP_SHOWWINDOW);
    const HWND window = frame->GetSafeHwnd();
    CXTPCommandBars* bars = frame->GetCommandBars();
    ASSERT_NE(nullptr, bars);
    ASSERT_TRUE(bars->IsCustomizeAvail());

    // The program's toolbar as it was when the state was saved (Count), customised by the user
    // (Alt added); then the program's toolbar changes (Count and Orphan).
    CXTPToolBar* saved = bars->CreateToolBar(L"Merged", xtpBarTop);
    ASSERT_NE(nullptr, saved);
    saved->SetBarID(kMergedBarId);
    const UINT before[] = {ID_SAMPLE_COUNT};
    saved->BuildFromCommandIds(before, 1);
    saved->GetControls()->CreateOriginalControls();
    saved->GetControls()->Add(xtpControlButton, ID_SAMPLE_ALT);
    bars->SaveBarStateProfile(L"Closed", FALSE);
    bars->RemoveToolBar(saved);
    CXTPToolBar* running = bars->CreateToolBar(L"Merged", xtpBarTop);
    ASSERT_NE(nullptr, running);
    running->SetBarID(kMergedBarId);
    const UINT now[] = {ID_SAMPLE_COUNT, ID_SAMPLE_ORPHAN};
    running->BuildFromCommandIds(now, 2);
    running->GetControls()->CreateOriginalControls();
    testsupport::PumpPending();

    bool asked = false;
    testsupport::ModalDriver driver({L"#32770", nullptr}, [&](HWND box) {
        asked = true;
        // The frame closes while the question is up; the box goes with its owner or is answered.
        ::PostMessageW(window, WM_APP + 7, 0, 0);
        testsupport::WaitFor([&] { return !::IsWindow(window); }, 5000);
        if (::IsWindow(box))
            ::PostMessageW(::GetDlgItem(box, IDNO), BM_CLICK, 0, 0);
    });
    bars->LoadBarStateProfile(L"Closed", FALSE);
    driver.Wait();
    EXPECT_TRUE(asked) << "no question about the changed toolbar";
    EXPECT_FALSE(::IsWindow(window)) << "the frame did not close during the question";
    testsupport::PumpPending();
    if (::IsWindow(window))
        frame->DestroyWindow();
}

// The same close with the asking toolbar first in the state and a toolbar the running bars lack after
// it: the load stops at the question, and the later toolbar is never added to the command bars of
// the closed frame (whose frame object went with its window).
TEST(CommandBarsStateLoadLayout, Bug_AFrameClosedWhileTheLoadAsksStopsTheLoadBeforeTheBarsAfterIt)
{
    RegistryApp app{L"CommandBarsStateClosedFirst"};
    class CClosingFrame : public CLayoutCountingFrame {
    public:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_APP + 7) {
                DestroyWindow();
                return 0;
            }
            return CLayoutCountingFrame::WindowProc(message, wParam, lParam);
        }
    };
    auto* frame = new CClosingFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
    frame->SetWindowPos(nullptr, 100, 100, 700, 500, SWP_NOZORDER | SWP_SHOWWINDOW);
    const HWND window = frame->GetSafeHwnd();
    CXTPCommandBars* bars = frame->GetCommandBars();
    ASSERT_NE(nullptr, bars);
    ASSERT_TRUE(bars->IsCustomizeAvail());

    // Saved: the program's toolbar as the user customised it, then a toolbar of the user's own.
    CXTPToolBar* saved = bars->CreateToolBar(L"Merged", xtpBarTop);
    ASSERT_NE(nullptr, saved);
    saved->SetBarID(kMergedBarId);
    const UINT before[] = {ID_SAMPLE_COUNT};
    saved->BuildFromCommandIds(before, 1);
    saved->GetControls()->CreateOriginalControls();
    saved->GetControls()->Add(xtpControlButton, ID_SAMPLE_ALT);
    CXTPToolBar* later = bars->CreateToolBar(L"Later", xtpBarTop);
    ASSERT_NE(nullptr, later);
    later->SetBarID(kMergedBarId + 1);
    later->BuildFromCommandIds(before, 1);
    bars->SaveBarStateProfile(L"ClosedFirst", FALSE);
    bars->RemoveToolBar(saved);
    bars->RemoveToolBar(later);
    // The program's toolbar changed since; the user's own is not there until the load.
    CXTPToolBar* running = bars->CreateToolBar(L"Merged", xtpBarTop);
    ASSERT_NE(nullptr, running);
    running->SetBarID(kMergedBarId);
    const UINT now[] = {ID_SAMPLE_COUNT, ID_SAMPLE_ORPHAN};
    running->BuildFromCommandIds(now, 2);
    running->GetControls()->CreateOriginalControls();
    testsupport::PumpPending();

    bool asked = false;
    testsupport::ModalDriver driver({L"#32770", nullptr}, [&](HWND box) {
        asked = true;
        ::PostMessageW(window, WM_APP + 7, 0, 0);
        testsupport::WaitFor([&] { return !::IsWindow(window); }, 5000);
        if (::IsWindow(box))
            ::PostMessageW(::GetDlgItem(box, IDNO), BM_CLICK, 0, 0);
    });
    // (held as an application that keeps its command bars and toolbars does: their memory outlives
    // the frame, and what the load left in them can be read)
    bars->InternalAddRef();
    running->InternalAddRef();
    bars->LoadBarStateProfile(L"ClosedFirst", FALSE);
    driver.Wait();
    EXPECT_TRUE(asked) << "no question about the changed toolbar";
    EXPECT_FALSE(::IsWindow(window)) << "the frame did not close during the question";
    EXPECT_EQ(nullptr, ::FindWindowExW(nullptr, nullptr, nullptr, L"Later")) << "the later toolbar got a window";
    for (int i = 0; i < bars->GetCount(); ++i)
        EXPECT_STRNE(L"Later", bars->GetAt(i)->GetTitle()) << "the later toolbar joined the closed frame's bars";
    std::vector<int> ids;
    for (int i = 0; i < running->GetControlCount(); ++i)
        ids.push_back(running->GetControl(i)->GetID());
    EXPECT_EQ((std::vector<int>{ID_SAMPLE_COUNT, ID_SAMPLE_ORPHAN}), ids)
        << "the saved toolbar was written into the toolbar of the closed frame";
    running->InternalRelease();
    bars->InternalRelease();
    testsupport::PumpPending();
    if (::IsWindow(window))
        frame->DestroyWindow();
}
