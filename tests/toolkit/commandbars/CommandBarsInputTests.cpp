// The sample's frame as a command-bar site, driven by real keys and by a real change of the
// system's colours: which of the frame and its command bars sees a key first, and which paint
// managers follow the new colours. Both change what every window of the desktop sees (the
// foreground, the system colours), so these tests hold the desktop to themselves.

#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/XTPControlEdit.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPToolBar.h"
#include "toolkit/commandbars/XTPFrameWnd.h"

#include "barsample/BarSampleFrame.h"
#include "barsample/BarSampleResource.h"

#include "tests/support/GuiSupport.h"
#include "tests/support/TestSupport.h"

#include "tests/toolkit/themes/TestPaintManager.h"

#include "CommandBarsTestSupport.h"

#include "tests/framework/window/AppPump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// A sample frame shown at a place of the test's; it deletes itself when its window goes.
CBarSampleFrame* ShowSampleFrame(int left)
{
    auto* frame = new CBarSampleFrame;
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW))
        return nullptr;
    frame->SetWindowPos(nullptr, left, 80, 400, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
    return frame;
}

void Close(CBarSampleFrame* frame)
{
    if (frame && ::IsWindow(frame->GetSafeHwnd()))
        frame->DestroyWindow();
    testsupport::PumpPending();
}

// Presses Escape from a thread of its own unless it is gone within 30 s, so that a test whose thread
// is caught in a menu's modal loop fails instead of hanging.
class MenuLoopBreaker {
public:
    MenuLoopBreaker()
        : m_thread([this] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_done.wait_for(lock, std::chrono::seconds(30), [this] { return m_finished; })) {
                  testsupport::PressKeys({VK_ESCAPE});
                  testsupport::PressKeys({VK_ESCAPE});
              }
          })
    {
    }
    ~MenuLoopBreaker()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

// The system's "hide keyboard cues until Alt" setting, switched on for the test's time.
class SystemCuesHidden {
public:
    SystemCuesHidden()
    {
        ::SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &m_original, 0);
        ::SystemParametersInfoW(SPI_SETKEYBOARDCUES, 0, reinterpret_cast<void*>(static_cast<INT_PTR>(FALSE)), 0);
    }
    ~SystemCuesHidden()
    {
        ::SystemParametersInfoW(SPI_SETKEYBOARDCUES, 0, reinterpret_cast<void*>(static_cast<INT_PTR>(m_original)), 0);
    }

private:
    BOOL m_original = FALSE;
};

// The system's button face, put back however the test ends.
class ButtonFaceRestorer {
public:
    ButtonFaceRestorer() : m_original(::GetSysColor(COLOR_BTNFACE)) {}
    ~ButtonFaceRestorer()
    {
        const int element = COLOR_BTNFACE;
        ::SetSysColors(1, &element, &m_original);
    }
    COLORREF Original() const { return m_original; }

private:
    COLORREF m_original;
};

} // namespace

// Alt alone is one of the frame's accelerators. Pressed for real, the frame translates it and its
// command runs, and the command bars never see the key: had they seen it first, they would have
// shown the keyboard cues, as they do when they are handed the same message.
TEST(CommandBarsSiteInput, TheFramesAcceleratorRunsBeforeTheCommandBarsSeeItsKey)
{
    RegistryApp app(L"CommandBarsInput");
    CBarSampleFrame* frame = ShowSampleFrame(100);
    ASSERT_NE(nullptr, frame);
    CXTPCommandBars* bars = frame->GetCommandBars();
    ASSERT_NE(nullptr, bars);
    // Cues shown on demand, as the system's setting "hide until Alt" asks: Alt would show them.
    SystemCuesHidden hidden;
    bars->GetCommandBarsOptions()->SetKeyboardCuesMode(xtpKeyboardCuesShowWindowsDefault);
    ASSERT_TRUE(bars->AreKeyboardCuesOnDemand());
    ASSERT_FALSE(bars->AreKeyboardCuesShown());
    ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));

    {
        // Were the key not translated, its release would open the window menu, whose modal loop
        // only keys end.
        MenuLoopBreaker breaker;
        EXPECT_TRUE(testsupport::PressKeys({VK_MENU}));
        // (through the framework's own loop, which offers each message to the frame first)
        EXPECT_TRUE(apppump::RunUntil([frame] { return frame->m_nAltCommands == 1; }))
            << "the frame's accelerator did not run";
        apppump::RunUntil([] { return false; }, 200);
    }
    EXPECT_FALSE(frame->m_bCuesShownAtAlt);
    EXPECT_FALSE(bars->AreKeyboardCuesShown()) << "the command bars saw the key the frame translated";

    // The same key handed to the command bars shows the cues, so the check above can fail.
    MSG altDown{};
    altDown.hwnd = frame->GetSafeHwnd();
    altDown.message = WM_SYSKEYDOWN;
    altDown.wParam = VK_MENU;
    altDown.lParam = static_cast<LPARAM>(1 | (1u << 29));
    EXPECT_FALSE(bars->PreTranslateFrameMessage(&altDown));
    EXPECT_TRUE(bars->AreKeyboardCuesShown());
    Close(frame);
}

// A change of the system's colours reaches each site, whose command bars refresh the paint manager
// they draw with: the process-wide one follows the new button face, while a command bars' own paint
// manager keeps the face it was told to use and changes nothing for the other site.
TEST(CommandBarsSiteInput, ASystemColourChangeReachesThePaintManagersButNotAnOverride)
{
    RegistryApp app(L"CommandBarsColours");
    ButtonFaceRestorer restorer;
    auto* global = new TestPaintManager;
    SetCustomPaintManager(global);

    CBarSampleFrame* plain = ShowSampleFrame(40);
    CBarSampleFrame* themed = ShowSampleFrame(480);
    ASSERT_NE(nullptr, plain);
    ASSERT_NE(nullptr, themed);
    auto* own = new TestPaintManager;
    themed->GetCommandBars()->SetPaintManager(own);
    own->InternalRelease();    // the command bars hold it now
    const COLORREF overridden = RGB(12, 34, 56);
    own->m_arrColor[COLOR_BTNFACE].SetCustomValue(overridden);
    own->RefreshMetrics();
    ASSERT_EQ(global, plain->GetCommandBars()->ResolvePaintManager());

    const COLORREF changed = restorer.Original() == RGB(200, 100, 50) ? RGB(50, 100, 200) : RGB(200, 100, 50);
    const int element = COLOR_BTNFACE;
    ASSERT_TRUE(::SetSysColors(1, &element, &changed));
    ASSERT_EQ(changed, ::GetSysColor(COLOR_BTNFACE));
    // SetSysColors tells every top-level window; the message is sent here as well, so that the
    // test does not depend on when that broadcast arrives.
    plain->SendMessage(WM_SYSCOLORCHANGE);
    themed->SendMessage(WM_SYSCOLORCHANGE);
    testsupport::PumpPending();

    EXPECT_EQ(changed, global->GetColor(COLOR_BTNFACE)) << "the process-wide paint manager kept the old face";
    EXPECT_EQ(overridden, own->GetColor(COLOR_BTNFACE)) << "the override did not survive the refresh";
    EXPECT_EQ(changed, own->m_arrColor[COLOR_BTNFACE].GetStandardColor());
    EXPECT_EQ(global, plain->GetCommandBars()->ResolvePaintManager());
    EXPECT_EQ(changed, plain->GetCommandBars()->ResolvePaintManager()->GetColor(COLOR_BTNFACE))
        << "the other site's bars took the override";

    Close(plain);
    Close(themed);
    ReleaseGlobalPaintManager();
}

namespace {

std::wstring ClipboardText()
{
    std::wstring text;
    if (!::OpenClipboard(nullptr))
        return text;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
            text = chars;
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return text;
}

} // namespace

// A toolbar edit box with the focus keeps its keys: a letter, Ctrl+K and Delete that are the
// frame's accelerators reach the box and run nothing. The frame's edit commands go to the box
// (copy and cut here; Wine's rich edit does not paste from a message); other commands still reach
// the frame.
TEST(CommandBarsSiteInput, AToolbarEditBoxKeepsItsKeysAndTakesTheEditCommands)
{
    RegistryApp app(L"CommandBarsEditKeys");
    CBarSampleFrame* frame = ShowSampleFrame(100);
    ASSERT_NE(nullptr, frame);
    CXTPCommandBars* bars = frame->GetCommandBars();
    CXTPToolBar* bar = bars->CreateToolBar(L"Find", xtpBarTop);
    ASSERT_NE(nullptr, bar);
    auto* edit = static_cast<CXTPControlEdit*>(bar->GetControls()->Add(xtpControlEdit, ID_SAMPLE_ORPHAN));
    ASSERT_NE(nullptr, edit);
    bars->RelayoutFrame(FALSE);
    testsupport::PumpPending();
    const HWND box = edit->GetEditCtrl() ? edit->GetEditCtrl()->GetSafeHwnd() : nullptr;
    ASSERT_NE(nullptr, box);

    ACCEL accelerators[] = {{FVIRTKEY, 'Q', ID_SAMPLE_COUNT},
                            {FVIRTKEY, VK_DELETE, ID_SAMPLE_COUNT},
                            {FVIRTKEY | FCONTROL, 'K', ID_SAMPLE_COUNT}};
    HACCEL table = ::CreateAcceleratorTable(accelerators, 3);
    ASSERT_NE(nullptr, table);
    const HACCEL original = frame->m_hAccelTable;
    frame->m_hAccelTable = table;
    ASSERT_TRUE(testsupport::BringToForeground(frame->GetSafeHwnd()));
    ASSERT_TRUE(testsupport::ClickCentre(box));
    ASSERT_TRUE(apppump::RunUntil([&] { return ::GetFocus() == box && edit->IsFocused() != FALSE; }));

    for (WORD key : {WORD('A'), WORD('Q'), WORD('B')})
        ASSERT_TRUE(testsupport::PressKeys({key}));
    ASSERT_TRUE(testsupport::PressKeys({VK_CONTROL, 'K'}));
    ASSERT_TRUE(testsupport::PressKeys({VK_HOME}));
    ASSERT_TRUE(testsupport::PressKeys({VK_DELETE}));
    EXPECT_TRUE(apppump::RunUntil([&] { return edit->GetEditText() == L"qb"; }))
        << "the box shows \"" << testsupport::Utf8(edit->GetEditText().View()) << "\"";
    EXPECT_EQ(0, frame->m_nCount) << "the frame's accelerators took keys typed into the box";

    // The edit commands of the frame's menu or toolbar reach the box.
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    ::CloseClipboard();
    ::SendMessageW(box, EM_SETSEL, 0, -1);
    frame->SendMessage(WM_COMMAND, 0xE122);   // copy
    EXPECT_EQ(L"qb", ClipboardText());
    ::SendMessageW(box, EM_SETSEL, 0, 1);
    frame->SendMessage(WM_COMMAND, 0xE123);   // cut
    EXPECT_EQ(L"q", ClipboardText());
    EXPECT_TRUE(apppump::RunUntil([&] { return edit->GetEditText() == L"b"; }))
        << "the box shows \"" << testsupport::Utf8(edit->GetEditText().View()) << "\"";
    frame->SendMessage(WM_COMMAND, ID_SAMPLE_COUNT);
    EXPECT_EQ(1, frame->m_nCount) << "a command the box does not know is the frame's";

    frame->m_hAccelTable = original;
    ::DestroyAcceleratorTable(table);
    Close(frame);
}
