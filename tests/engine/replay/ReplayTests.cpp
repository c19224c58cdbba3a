#include "engine/model/MsgAction.h"
#include "engine/replay/RemoteWindow.h"
#include "engine/replay/ScriptActions.h"
#include "tests/engine/replay/SetupProgramRun.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/setupprog/SetupProgIds.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace replaytest;

namespace {

const wchar_t kProcess[] = L"setupprog.exe";
const wchar_t kNamePath[] = L"#32770--1\\edit-0\\-0";
const wchar_t kAgreePath[] = L"#32770--1\\button-0\\-0";
const wchar_t kCustomPath[] = L"#32770--1\\button-3\\-0";
const wchar_t kFoldersPath[] = L"#32770--1\\listbox-0\\-0";
const wchar_t kFeaturesPath[] = L"#32770--1\\systreeview32-0\\-0";
const wchar_t kNextPath[] = L"#32770--1\\button-4\\-0";
const wchar_t kCancelPath[] = L"#32770--1\\button-5\\-0";
const wchar_t kDestinationPath[] = L"#32770--1\\#32770-0\\edit-0\\-0";
const wchar_t kBrowsePath[] = L"#32770--1\\#32770-0\\button-0\\-0";
// While the confirmation is up it is listed first and owns the rank 0 of the shared path.
const wchar_t kConfirmYesPath[] = L"#32770--1\\#32770-0\\button-0\\-0";

// The monotonic clock, not the tick count: Wine's tick count is refreshed by the server and
// lags behind under load, so a 300 ms sleep could read as 279 ms.
long long ElapsedMs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

CMsgAction Step(int kind, int controlType, const wchar_t* path, const wchar_t* text = L"", POINT point = {5, 5})
{
    return ScriptStep(kind, controlType, kProcess, path, text, point);
}

CMsgActions Script(std::initializer_list<CMsgAction> steps)
{
    CMsgActions script;
    for (const CMsgAction& step : steps)
        script.Add(step);
    return script;
}

CString ClipboardText()
{
    CString text;
    if (OpenClipboard(nullptr)) {
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            text = static_cast<const wchar_t*>(GlobalLock(data));
            GlobalUnlock(data);
        }
        CloseClipboard();
    }
    return text;
}

void SetClipboardText(const wchar_t* text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(GlobalLock(block), text, bytes);
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
}

// True when another thread can open the clipboard: nobody has left it open.
bool ClipboardFreeForOthers()
{
    bool opened = false;
    std::thread([&opened] {
        opened = OpenClipboard(nullptr) != FALSE;
        if (opened)
            CloseClipboard();
    }).join();
    return opened;
}

// Keeps the clipboard open on another thread for its lifetime, as a program busy with it does.
class ClipboardHolder {
public:
    ClipboardHolder()
        : m_thread([this] {
              m_opened = OpenClipboard(nullptr) != FALSE;
              SetEvent(m_ready.Get());
              WaitForSingleObject(m_release.Get(), INFINITE);
              if (m_opened)
                  CloseClipboard();
          })
    {
        WaitForSingleObject(m_ready.Get(), INFINITE);
    }
    ~ClipboardHolder()
    {
        SetEvent(m_release.Get());
        m_thread.join();
    }
    ClipboardHolder(const ClipboardHolder&) = delete;
    ClipboardHolder& operator=(const ClipboardHolder&) = delete;

    bool Opened() const { return m_opened; }

private:
    UniqueKernelHandle m_ready{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    UniqueKernelHandle m_release{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    bool m_opened = false;
    std::thread m_thread; // last: it uses the members above
};

// Waits of the replays here. A window that should be there is searched for up to the tests' wait
// limit, since under a loaded CTest a dialog can take seconds to show; a step that must fail
// searches briefly (ShortSearches).
ReplayTiming GenerousTiming()
{
    ReplayTiming timing;
    timing.msPerDelaySecond = 100;
    timing.attemptPauseMs = 100;
    timing.attempts = static_cast<int>(kWaitLimitMs / timing.attemptPauseMs);
    timing.highlightMs = 10;
    return timing;
}

class Replay : public ::testing::Test {
protected:
    void SetUp() override { SetReplayTimingForTests(GenerousTiming()); }
    void TearDown() override
    {
        SetReplayTimingForTests(ReplayTiming());
        SetWow64ProbeForTests(nullptr);
    }

    // For engines built after this call: three searches 100 ms apart.
    static void ShortSearches()
    {
        ReplayTiming timing = GenerousTiming();
        timing.attempts = 3;
        SetReplayTimingForTests(timing);
    }

    DesktopLock m_desktop;
};

} // namespace

TEST_F(Replay, EveryActingKindReachesTheWizard)
{
    SetupProgramRun run;
    HWND wizard = run.WaitForMainWindow();
    ASSERT_NE(nullptr, wizard);
    CMsgActions script = Script({
        Step(CMsgAction::kindSetText, CMsgAction::controlEdit, kNamePath, L"Jane Doe"),
        Step(CMsgAction::kindSetText, CMsgAction::controlEdit, kDestinationPath, L"C:\\Program Files\\Test App"),
        Step(CMsgAction::kindSelect, CMsgAction::controlCheckBox, kAgreePath),
        Step(CMsgAction::kindClick, CMsgAction::controlRadioButton, kCustomPath),
        Step(CMsgAction::kindSelect, CMsgAction::controlListbox, kFoldersPath, L"Start Menu"),
        Step(CMsgAction::kindDblClick, CMsgAction::controlButton, kBrowsePath),
        Step(CMsgAction::kindRightClick, CMsgAction::controlButton, kNextPath),
    });
    CScriptActions engine;
    EXPECT_EQ(0, engine.PlayActions(script, true));
    for (const CMsgAction& step : script)
        EXPECT_EQ("ok", testsupport::Utf8(step.m_result.View())) << testsupport::Utf8(step.m_windowPath.View());

    Result result = run.CloseAndRead();
    EXPECT_EQ("Jane Doe", result["name"]);
    EXPECT_EQ("C:\\Program Files\\Test App", result["destination"]);
    EXPECT_EQ("1", result["agree"]);
    EXPECT_EQ("1", result["custom"]);
    EXPECT_EQ("0", result["typical"]);
    EXPECT_EQ("Start Menu", result["folders"]);
    EXPECT_EQ("1", result["clicks.browse"]) << "a double click is replayed as one click";
    EXPECT_EQ("1", result["clicks.next"]);
    EXPECT_EQ("2", result["page"]);
}

TEST_F(Replay, CheckBoxIsClickedOnlyWhenItsStateMustChange)
{
    SetupProgramRun run;
    ASSERT_NE(nullptr, run.WaitForMainWindow());
    // Select, Select again (already checked: no click), UnSelect, UnSelect again.
    CMsgActions script = Script({
        Step(CMsgAction::kindSelect, CMsgAction::controlCheckBox, kAgreePath),
        Step(CMsgAction::kindSelect, CMsgAction::controlCheckBox, kAgreePath),
        Step(CMsgAction::kindUnSelect, CMsgAction::controlCheckBox, kAgreePath),
        Step(CMsgAction::kindUnSelect, CMsgAction::controlCheckBox, kAgreePath),
        Step(CMsgAction::kindSelect, CMsgAction::controlCheckBox, kAgreePath),
    });
    CScriptActions engine;
    EXPECT_EQ(0, engine.PlayActions(script, false));
    Result result = run.CloseAndRead();
    EXPECT_EQ("3", result["clicks.agree"]);
    EXPECT_EQ("1", result["agree"]);
}

TEST_F(Replay, AClickIsWholeBeforeTheNextStepMovesTheFocus)
{
    // The program takes half a second over each press and release, as on a loaded machine: it is
    // still busy with one click when the next one comes, and answers the message sent between
    // press and release before it even reads the press. Each step gives the focus to its own
    // control; a check box or radio button that loses the focus between its press and its
    // release lets its capture go, and the release then clicks nothing.
    SetupProgramRun run(L"/slowpress:500");
    ASSERT_NE(nullptr, run.WaitForMainWindow());
    CMsgActions script = Script({
        Step(CMsgAction::kindClick, CMsgAction::controlCheckBox, kAgreePath),
        Step(CMsgAction::kindClick, CMsgAction::controlRadioButton, kCustomPath),
        Step(CMsgAction::kindClick, CMsgAction::controlButton, kNextPath),
    });
    CScriptActions engine;
    EXPECT_EQ(0, engine.PlayActions(script, false));
    Result result = run.CloseAndRead();
    EXPECT_EQ("1", result["agree"]);
    EXPECT_EQ("1", result["custom"]);
    EXPECT_EQ("1", result["clicks.next"]);
    // A press taken while the replay reads what it changed is taken as any other: clicked once.
    // (Three clicks leave a check box as checked as one does: only the count tells.)
    EXPECT_EQ("1", result["clicks.agree"]);
    EXPECT_EQ("1", result["clicks.custom"]);
}

// A press that the program loses is pressed again; a control that never takes one fails its step
// with nothing clicked, instead of a release posted into the void and "ok".
TEST_F(Replay, APressThatIsNotTakenIsPressedAgainAndNeverReportedDone)
{
    {
        SetupProgramRun run(L"/droppresses:1");
        ASSERT_NE(nullptr, run.WaitForMainWindow());
        CMsgActions script = Script({
            Step(CMsgAction::kindSelect, CMsgAction::controlCheckBox, kAgreePath, L"I accept the agreement"),
            Step(CMsgAction::kindClick, CMsgAction::controlButton, kNextPath, L"Next"),
        });
        CScriptActions engine;
        EXPECT_EQ(0, engine.PlayActions(script, false));
        EXPECT_EQ("ok", testsupport::Utf8(script[0].m_result.View()));
        Result result = run.CloseAndRead();
        EXPECT_EQ("1", result["dropped"]);
        EXPECT_EQ("1", result["agree"]) << "the lost press was not made again";
        EXPECT_EQ("1", result["clicks.agree"]);
        EXPECT_EQ("1", result["clicks.next"]);
    }
    {
        SetupProgramRun run(L"/droppresses:1000");
        ASSERT_NE(nullptr, run.WaitForMainWindow());
        ReplayTiming timing = GenerousTiming();
        timing.buttonClickPatienceMs = 5000; // time for a second press at least
        SetReplayTimingForTests(timing);
        CMsgActions script = Script({
            Step(CMsgAction::kindClick, CMsgAction::controlCheckBox, kAgreePath, L"I accept the agreement"),
            Step(CMsgAction::kindClick, CMsgAction::controlButton, kNextPath, L"Next"),
        });
        CScriptActions engine;
        EXPECT_EQ(1, engine.PlayActions(script, false));
        EXPECT_EQ("CheckBox 'I accept the agreement' did not take the click",
                  testsupport::Utf8(script[0].m_result.View()));
        EXPECT_EQ("", testsupport::Utf8(script[1].m_result.View())) << "the run went on after the failed click";
        Result result = run.CloseAndRead();
        EXPECT_LE(2, std::stoi("0" + result["dropped"])) << "the press was not tried again";
        EXPECT_EQ("0", result["agree"]);
        EXPECT_EQ("", result["clicks.agree"]);
    }
}

// A button that acts on the press and never takes the capture changed its page with the first
// press: it is not pressed again, and the click is done.
TEST_F(Replay, Bug_AButtonThatActsOnThePressIsPressedOnce)
{
    SetupProgramRun run(L"/pressacts");
    ASSERT_NE(nullptr, run.WaitForMainWindow());
    ReplayTiming timing = GenerousTiming();
    timing.buttonClickPatienceMs = 7000; // room for three more presses at least
    SetReplayTimingForTests(timing);
    CMsgActions script = Script({
        Step(CMsgAction::kindClick, CMsgAction::controlButton, kNextPath, L"Next"),
    });
    CScriptActions engine;
    EXPECT_EQ(0, engine.PlayActions(script, false));
    EXPECT_EQ("ok", testsupport::Utf8(script[0].m_result.View()));
    Result result = run.CloseAndRead();
    EXPECT_EQ("1", result["presses.next"]) << "pressed again after it had acted";
    EXPECT_EQ("1", result["clicks.next"]);
}

// A button that acts on the press, never takes the capture and shows it only later (it starts
// work whose end moves the page on after longer than a press is given to show itself) is pressed
// once: nothing in a push button's state tells a press it took from one it never saw, and a
// second press would act again.
TEST_F(Replay, Bug_AButtonThatActsOnThePressAndShowsItLateIsPressedOnce)
{
    SetupProgramRun run(L"/pressacts:3500");
    ASSERT_NE(nullptr, run.WaitForMainWindow());
    ReplayTiming timing = GenerousTiming();
    timing.buttonClickPatienceMs = 9000; // room for the late page and for three more presses
    SetReplayTimingForTests(timing);
    CMsgActions script = Script({
        Step(CMsgAction::kindClick, CMsgAction::controlButton, kNextPath, L"Next"),
    });
    CScriptActions engine;
    EXPECT_EQ(0, engine.PlayActions(script, false));
    EXPECT_EQ("ok", testsupport::Utf8(script[0].m_result.View()));
    Result result = run.CloseAndRead();
    EXPECT_EQ("1", result["presses.next"]) << "pressed again before its press showed";
    EXPECT_EQ("1", result["clicks.next"]);
}

// A press taken and then lost (the focus moved before the release) leaves a check box as it was:
// it is clicked again until it checks.
TEST_F(Replay, ACheckBoxWhoseClickWasLostIsClickedAgain)
{
    SetupProgramRun run(L"/losereleases:2");
    ASSERT_NE(nullptr, run.WaitForMainWindow());
    CMsgActions script = Script({
        Step(CMsgAction::kindClick, CMsgAction::controlCheckBox, kAgreePath, L"I accept the agreement"),
        Step(CMsgAction::kindClick, CMsgAction::controlRadioButton, kCustomPath, L"Custom"),
    });
    CScriptActions engine;
    EXPECT_EQ(0, engine.PlayActions(script, false)) << testsupport::Utf8(script[0].m_result.View());
    Result result = run.CloseAndRead();
    EXPECT_EQ("1", result["agree"]);
    EXPECT_EQ("1", result["custom"]);
}

TEST_F(Replay, ListBoxItemIsSelectedByTextOrByIndex)
{
    SetupProgramRun run;
    ASSERT_NE(nullptr, run.WaitForMainWindow());
    CScriptActions engine;
    CMsgAction byText = Step(CMsgAction::kindSelect, CMsgAction::controlListbox, kFoldersPath, L"desk");
    EXPECT_EQ(0, engine.PlayAction(byText)) << testsupport::Utf8(byText.m_result.View());
    EXPECT_EQ("Desktop", run.CloseAndRead()["folders"]) << "selection by the start of the text";

    SetupProgramRun second;
    ASSERT_NE(nullptr, second.WaitForMainWindow());
    CMsgAction byIndex = Step(CMsgAction::kindUnSelect, CMsgAction::controlListbox, kFoldersPath);
    byIndex.m_controlId = 3;
    EXPECT_EQ(0, engine.PlayAction(byIndex)) << testsupport::Utf8(byIndex.m_result.View());
    CMsgAction missing = Step(CMsgAction::kindSelect, CMsgAction::controlListbox, kFoldersPath, L"Favorites");
    EXPECT_EQ(1, engine.PlayAction(missing)) << "an item that is not in the list was reported done";
    EXPECT_EQ("Listbox item 'Favorites' was not found", testsupport::Utf8(missing.m_result.View()));
    CMsgAction outOfRange = Step(CMsgAction::kindSelect, CMsgAction::controlListbox, kFoldersPath);
    outOfRange.m_controlId = 9;
    EXPECT_EQ(1, engine.PlayAction(outOfRange));
    EXPECT_EQ("Listbox item 9 was not found", testsupport::Utf8(outOfRange.m_result.View()));
    Result result = second.CloseAndRead();
    EXPECT_EQ("Documents", result["folders"]);
}

TEST_F(Replay, TreeItemIsCheckedAndUncheckedAloneAmongItsNeighbours)
{
    SetupProgramRun run;
    HWND wizard = run.WaitForMainWindow();
    ASSERT_NE(nullptr, wizard);
    HWND tree = GetDlgItem(wizard, IDC_FEATURES);
    const POINT documentation = TreeStateIconPoint(tree, L"Documentation");
    const POINT themes = TreeStateIconPoint(tree, L"Themes");
    ASSERT_NE(-1, documentation.x);

    CScriptActions engine;
    CMsgActions script = Script({
        Step(CMsgAction::kindSelect, CMsgAction::controlTreeview, kFeaturesPath, L"Documentation", documentation),
        Step(CMsgAction::kindSelect, CMsgAction::controlTreeview, kFeaturesPath, L"Themes", themes),
        Step(CMsgAction::kindSelect, CMsgAction::controlTreeview, kFeaturesPath, L"Themes", themes),
        Step(CMsgAction::kindUnSelect, CMsgAction::controlTreeview, kFeaturesPath, L"Themes", themes),
    });
    EXPECT_EQ(0, engine.PlayActions(script, false));
    for (const CMsgAction& step : script)
        EXPECT_EQ("ok", testsupport::Utf8(step.m_result.View()));

    Result result = run.CloseAndRead();
    EXPECT_EQ("1", result["feature.Documentation"]);
    EXPECT_EQ("0", result["feature.Themes"]);
    EXPECT_EQ("0", result["feature.Main program"]);
    EXPECT_EQ("0", result["feature.Plug-ins"]);
    EXPECT_EQ("0", result["feature.Samples"]);
}

// A tree step that hits no item, or whose item changes neither on the click nor on the space key,
// fails: reported "ok", the script would go on as if the feature were chosen.
TEST_F(Replay, TreeItemNotHitOrNotChangedFailsTheStep)
{
    {
        SetupProgramRun run;
        HWND wizard = run.WaitForMainWindow();
        ASSERT_NE(nullptr, wizard);
        RECT client = {};
        ASSERT_TRUE(GetClientRect(GetDlgItem(wizard, IDC_FEATURES), &client));
        const POINT below{5, client.bottom - 3}; // under the last item
        CScriptActions engine;
        CMsgAction step = Step(CMsgAction::kindSelect, CMsgAction::controlTreeview, kFeaturesPath, L"Samples", below);
        EXPECT_EQ(1, engine.PlayAction(step));
        EXPECT_EQ("Treeview 'Samples' was not found at 5, " + std::to_string(below.y),
                  testsupport::Utf8(step.m_result.View()));
        EXPECT_EQ("0", run.CloseAndRead()["feature.Samples"]);
    }
    SetupProgramRun run(L"/lockfeatures");
    HWND wizard = run.WaitForMainWindow();
    ASSERT_NE(nullptr, wizard);
    const POINT samples = TreeStateIconPoint(GetDlgItem(wizard, IDC_FEATURES), L"Samples");
    ASSERT_NE(-1, samples.x);
    CScriptActions engine;
    CMsgAction step = Step(CMsgAction::kindSelect, CMsgAction::controlTreeview, kFeaturesPath, L"Samples", samples);
    EXPECT_EQ(1, engine.PlayAction(step));
    EXPECT_EQ("Treeview 'Samples' did not change", testsupport::Utf8(step.m_result.View()));
    EXPECT_EQ("0", run.CloseAndRead()["feature.Samples"]);
}

TEST_F(Replay, TreeOfAnotherBitnessIsNotWrittenInto)
{
    SetupProgramRun run;
    HWND wizard = run.WaitForMainWindow();
    ASSERT_NE(nullptr, wizard);
    const POINT samples = TreeStateIconPoint(GetDlgItem(wizard, IDC_FEATURES), L"Samples");
    // Only 64-bit processes run here: pretend every other process is a 32-bit one.
    SetWow64ProbeForTests(PretendOthersAre32Bit);
    CScriptActions engine;
    CMsgAction step = Step(CMsgAction::kindSelect, CMsgAction::controlTreeview, kFeaturesPath, L"Samples", samples);
    EXPECT_EQ(1, engine.PlayAction(step));
    EXPECT_EQ("Treeview 'Samples' was not changed: the setup program is a 32-bit process",
              testsupport::Utf8(step.m_result.View()));
    SetWow64ProbeForTests(nullptr);
    EXPECT_EQ("0", run.CloseAndRead()["feature.Samples"]);
}

TEST_F(Replay, SetTextKeepsTheUsersClipboard)
{
    SetupProgramRun run;
    ASSERT_NE(nullptr, run.WaitForMainWindow());
    SetClipboardText(L"the user's own text");
    CScriptActions engine;
    CMsgAction type = Step(CMsgAction::kindSetText, CMsgAction::controlEdit, kNamePath, L"typed by the script");
    EXPECT_EQ(0, engine.PlayAction(type));
    EXPECT_TRUE(ClipboardFreeForOthers()) << "the replay left the clipboard open";
    EXPECT_EQ("the user's own text", testsupport::Utf8(ClipboardText().View()));

    // An empty text clears the box without going through the clipboard.
    SetClipboardText(L"untouched");
    CMsgAction clear = Step(CMsgAction::kindSetText, CMsgAction::controlEdit, kDestinationPath, L"");
    CMsgAction fill = Step(CMsgAction::kindSetText, CMsgAction::controlEdit, kDestinationPath, L"D:\\Apps");
    EXPECT_EQ(0, engine.PlayAction(fill));
    EXPECT_EQ(0, engine.PlayAction(clear));
    EXPECT_EQ("untouched", testsupport::Utf8(ClipboardText().View()));
    Result result = run.CloseAndRead();
    EXPECT_EQ("typed by the script", result["name"]);
    EXPECT_EQ("", result["destination"]);
}

namespace {

// What the user may have copied besides text: files, a picture, a drawing, a program's own format.
struct ClipboardFormatBytes {
    UINT id;
    std::vector<BYTE> bytes;
};

std::vector<BYTE> GlobalBytes(HANDLE data)
{
    std::vector<BYTE> bytes;
    if (const void* locked = GlobalLock(data)) {
        const auto* begin = static_cast<const BYTE*>(locked);
        bytes.assign(begin, begin + GlobalSize(data));
        GlobalUnlock(data);
    }
    return bytes;
}

HGLOBAL GlobalFromBytes(const std::vector<BYTE>& bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// Global blocks may come back rounded up: the bytes that were put there are compared.
bool HoldsBytes(const std::vector<BYTE>& now, const std::vector<BYTE>& expected)
{
    return now.size() >= expected.size() && std::equal(expected.begin(), expected.end(), now.begin());
}

std::vector<BYTE> MetafileBytes(HENHMETAFILE metafile)
{
    std::vector<BYTE> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
    GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data());
    return bytes;
}

// The bytes of a format as the clipboard holds it now (an enhanced metafile by its records).
std::vector<BYTE> ClipboardBytes(UINT id)
{
    std::vector<BYTE> bytes;
    if (OpenClipboard(nullptr)) {
        if (HANDLE data = GetClipboardData(id))
            bytes = id == CF_ENHMETAFILE ? MetafileBytes(static_cast<HENHMETAFILE>(data)) : GlobalBytes(data);
        CloseClipboard();
    }
    return bytes;
}

std::vector<ClipboardFormatBytes> UsersClipboard()
{
    const UINT own = RegisterClipboardFormatW(L"Tarnwick Test Private Data");
    std::vector<BYTE> files(sizeof(DROPFILES));
    auto* drop = reinterpret_cast<DROPFILES*>(files.data());
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    const wchar_t names[] = L"C:\\Users\\me\\photo.png\0C:\\Users\\me\\notes.txt\0";
    const BYTE* nameBytes = reinterpret_cast<const BYTE*>(names);
    files.insert(files.end(), nameBytes, nameBytes + sizeof(names));
    // A 2 x 2 picture, 24 bits per pixel, rows padded to 4 bytes.
    std::vector<BYTE> picture(sizeof(BITMAPINFOHEADER));
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(picture.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = 2;
    header->biHeight = 2;
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biCompression = BI_RGB;
    header->biSizeImage = 16;
    const BYTE pixels[16] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    picture.insert(picture.end(), pixels, pixels + sizeof(pixels));
    HDC recorder = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    Rectangle(recorder, 1, 2, 30, 40);
    HENHMETAFILE drawing = CloseEnhMetaFile(recorder);
    std::vector<BYTE> drawingBytes = MetafileBytes(drawing);
    DeleteEnhMetaFile(drawing);
    const wchar_t text[] = L"the user's own text";
    const BYTE* textBytes = reinterpret_cast<const BYTE*>(text);
    return {
        {CF_UNICODETEXT, std::vector<BYTE>(textBytes, textBytes + sizeof(text))},
        {CF_HDROP, files},
        {CF_DIB, picture},
        {CF_ENHMETAFILE, drawingBytes},
        {own, {1, 2, 3, 0, 255}},
    };
}

void PutOnClipboard(const std::vector<ClipboardFormatBytes>& formats)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    for (const ClipboardFormatBytes& format : formats) {
        HANDLE data = format.id == CF_ENHMETAFILE
                          ? static_cast<HANDLE>(SetEnhMetaFileBits(static_cast<UINT>(format.bytes.size()), format.bytes.data()))
                          : GlobalFromBytes(format.bytes);
        EXPECT_NE(nullptr, SetClipboardData(format.id, data)) << format.id;
    }
    CloseClipboard();
}

} // namespace

// A Set Text step pastes through the clipboard and gives it back whole: every format the user had
// there, byte for byte. A clipboard with a format that cannot be copied is not touched at all: the
// text is then set directly.
TEST_F(Replay, SetTextGivesTheClipboardBackWhole)
{
    SetupProgramRun run;
    ASSERT_NE(nullptr, run.WaitForMainWindow());
    const std::vector<ClipboardFormatBytes> formats = UsersClipboard();
    PutOnClipboard(formats);
    CScriptActions engine;
    CMsgAction type = Step(CMsgAction::kindSetText, CMsgAction::controlEdit, kNamePath, L"pasted by the script");
    EXPECT_EQ(0, engine.PlayAction(type));
    EXPECT_TRUE(ClipboardFreeForOthers());
    for (const ClipboardFormatBytes& format : formats)
        EXPECT_TRUE(HoldsBytes(ClipboardBytes(format.id), format.bytes)) << "format " << format.id;

    // The private range holds handles only their owner knows how to copy.
    const HGLOBAL privateData = GlobalFromBytes({7, 7, 7});
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_PRIVATEFIRST, privateData);
    SetClipboardData(CF_UNICODETEXT, GlobalFromBytes(formats[0].bytes));
    CloseClipboard();
    const DWORD untouched = GetClipboardSequenceNumber();
    CMsgAction direct = Step(CMsgAction::kindSetText, CMsgAction::controlEdit, kDestinationPath, L"D:\\Direct");
    EXPECT_EQ(0, engine.PlayAction(direct));
    EXPECT_EQ(untouched, GetClipboardSequenceNumber()) << "the clipboard was changed";
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_PRIVATEFIRST));
    EXPECT_TRUE(HoldsBytes(GlobalBytes(GetClipboardData(CF_UNICODETEXT)), formats[0].bytes));
    EmptyClipboard();
    CloseClipboard();
    GlobalFree(privateData); // the system never frees the private range

    Result result = run.CloseAndRead();
    EXPECT_EQ("pasted by the script", result["name"]);
    EXPECT_EQ("D:\\Direct", result["destination"]);
}

// A clipboard that another program keeps open can be neither read nor replaced: the text is set
// directly, and whatever the clipboard holds is left as it was.
TEST_F(Replay, SetTextWithABusyClipboardSetsTheTextDirectly)
{
    SetupProgramRun run;
    ASSERT_NE(nullptr, run.WaitForMainWindow());
    SetClipboardText(L"kept while busy");
    CScriptActions engine;
    CMsgAction type = Step(CMsgAction::kindSetText, CMsgAction::controlEdit, kNamePath, L"set while busy");
    {
        ClipboardHolder busy;
        ASSERT_TRUE(busy.Opened());
        EXPECT_EQ(0, engine.PlayAction(type));
        EXPECT_EQ("ok", testsupport::Utf8(type.m_result.View()));
    }
    EXPECT_TRUE(ClipboardFreeForOthers());
    EXPECT_EQ("kept while busy", testsupport::Utf8(ClipboardText().View()));
    EXPECT_EQ("set while busy", run.CloseAndRead()["name"]);
}

// A stop ends the delay a step waits in and starts no later step; the step it came to says so.
TEST_F(Replay, AStopEndsTheDelayAndNoLaterStepRuns)
{
    CMsgAction first = Step(CMsgAction::kindTimeout, CMsgAction::controlWindow, L"");
    first.m_delay = 0;
    CMsgAction pause = Step(CMsgAction::kindTimeout, CMsgAction::controlWindow, L"");
    pause.m_delay = CMsgAction::kMaxDelaySeconds; // 18 minutes at the tests' 100 ms a second
    CMsgActions script = Script({first, pause, Step(CMsgAction::kindClick, CMsgAction::controlButton, kNextPath)});
    UniqueKernelHandle stop(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    UniqueKernelHandle firstDone(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread stopper([&] {
        if (::WaitForSingleObject(firstDone.Get(), 60000) == WAIT_OBJECT_0)
            ::SetEvent(stop.Get());
    });
    CScriptActions engine;
    engine.SetStopEvent(stop.Get());
    const auto start = std::chrono::steady_clock::now();
    const int result = engine.PlayActions(script, false, [&](int index, const CMsgAction&) {
        if (index == 0)
            ::SetEvent(firstDone.Get());
        return true;
    });
    stopper.join();
    EXPECT_EQ(1, result);
    EXPECT_LT(ElapsedMs(start), 30000) << "the delay did not wake on the stop";
    EXPECT_EQ("timeout 0 sec.", testsupport::Utf8(script[0].m_result.View()));
    EXPECT_EQ("stopped", testsupport::Utf8(script[1].m_result.View()));
    EXPECT_EQ("", testsupport::Utf8(script[2].m_result.View()));
}

// A delay in memory is bounded where the replay reads it: the seconds never multiply past a DWORD
// of milliseconds, and the result names the pause that was waited.
TEST_F(Replay, Bug_AStepsDelayIsBoundedWhereTheReplayReadsIt)
{
    ReplayTiming timing = GenerousTiming();
    timing.msPerDelaySecond = 0; // the bound shows in the text; nothing is waited
    SetReplayTimingForTests(timing);
    CMsgAction pause = Step(CMsgAction::kindTimeout, CMsgAction::controlWindow, L"");
    pause.m_delay = 0x7FFFFFFF;
    CMsgActions script = Script({pause});
    CScriptActions engine;
    EXPECT_EQ(0, engine.PlayActions(script, false));
    EXPECT_EQ("timeout 10800 sec.", testsupport::Utf8(script[0].m_result.View()));
}

// Removing the highlight repaints what lies on the screen over the setup program's window, the
// program's own windows among them. The program's thread may be waiting for the replaying thread
// without answering (a stop, a close): the repaint must not wait for that thread's painting.
TEST_F(Replay, Bug_RemovingTheHighlightWaitsForNoWindowOfAThreadThatWaitsForIt)
{
    const RECT place{100, 100, 400, 300};
    // the setup program's window, on a thread that answers
    std::atomic<HWND> setup{nullptr};
    UniqueKernelHandle quit(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread setupThread([&] {
        HWND window = ::CreateWindowExW(0, L"STATIC", L"setup", WS_POPUP | WS_VISIBLE, place.left, place.top,
                                        place.right - place.left, place.bottom - place.top, nullptr, nullptr,
                                        nullptr, nullptr);
        setup = window;
        const HANDLE end = quit.Get();
        while (::MsgWaitForMultipleObjects(1, &end, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                ::DispatchMessageW(&msg);
        }
        ::DestroyWindow(window);
    });
    ASSERT_TRUE(WaitFor([&] { return setup.load() != nullptr; }, kWaitLimitMs));
    // this thread's own window over it, then this thread waits without answering
    HWND own = ::CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"own", WS_POPUP | WS_VISIBLE, place.left + 20,
                                 place.top + 20, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(own, nullptr);
    MSG pending;
    while (::PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&pending);
    ::InvalidateRect(own, nullptr, TRUE);
    HANDLE replaying = ::CreateThread(nullptr, 0, [](void* window) -> DWORD {
        RepaintWindowArea(static_cast<HWND>(window));
        return 0;
    }, setup.load(), 0, nullptr);
    ASSERT_NE(replaying, nullptr);
    const DWORD waited = ::WaitForSingleObject(replaying, 10000);
    EXPECT_EQ(WAIT_OBJECT_0, waited) << "the repaint waited for this thread's window";
    // a repaint that waits is answered now, so that the test ends either way
    while (::MsgWaitForMultipleObjects(1, &replaying, FALSE, 60000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
        while (::PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&pending);
    }
    ::CloseHandle(replaying);
    ::DestroyWindow(own);
    ::SetEvent(quit.Get());
    setupThread.join();
}

TEST_F(Replay, MissingWindowFailsAfterItsAttempts)
{
    SetupProgramRun run;
    ASSERT_NE(nullptr, run.WaitForMainWindow());
    ShortSearches();
    CScriptActions engine;
    CMsgAction step = Step(CMsgAction::kindClick, CMsgAction::controlButton, L"#32770--1\\button-9\\-0", L"Install");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(1, engine.PlayAction(step));
    EXPECT_GE(ElapsedMs(start), 280) << "three attempts with a pause after each";
    EXPECT_EQ("Button 'Install' was not found", testsupport::Utf8(step.m_result.View()));
    EXPECT_EQ(nullptr, engine.CurrentWindow());

    CMsgAction odd = Step(CMsgAction::kindClick, 42, L"#32770--1\\nothing-0\\-0", L"x");
    EXPECT_EQ(1, engine.PlayAction(odd));
    EXPECT_EQ("Control 'x' was not found", testsupport::Utf8(odd.m_result.View()));
}

TEST_F(Replay, TimeoutStepOnlyWaits)
{
    CScriptActions engine;
    CMsgAction step;
    step.m_kind = CMsgAction::kindTimeout;
    step.m_delay = 3;
    step.m_windowPath = L"#32770--1\\nothing-0\\-0";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, engine.PlayAction(step));
    const long long elapsed = ElapsedMs(start);
    EXPECT_GE(elapsed, 280) << "the delay of 3 seconds at 100 ms each";
    // A search for the missing window would take the whole search time; half of it is a bound
    // that no load reaches.
    EXPECT_LT(elapsed, static_cast<long long>(kWaitLimitMs / 2)) << "a Timeout step searched for its window";
    EXPECT_EQ("timeout 3 sec.", testsupport::Utf8(step.m_result.View()));
}

TEST_F(Replay, FailedStepStopsTheScriptUnlessItMayFail)
{
    SetupProgramRun run;
    ASSERT_NE(nullptr, run.WaitForMainWindow());
    const CMsgAction missing = Step(CMsgAction::kindClick, CMsgAction::controlButton, L"#32770--1\\button-9\\-0", L"Gone");
    CMsgAction mayFail = missing;
    mayFail.m_continueOnFailure = 1;
    const CMsgAction next = Step(CMsgAction::kindClick, CMsgAction::controlButton, kNextPath);

    ShortSearches(); // the wizard and its Next button are up already
    CScriptActions engine;
    CMsgActions stops = Script({missing, next});
    EXPECT_EQ(1, engine.PlayActions(stops, false));
    EXPECT_EQ("", testsupport::Utf8(stops[1].m_result.View())) << "the step after a failure ran";

    CMsgActions goesOn = Script({mayFail, next, next});
    EXPECT_EQ(0, engine.PlayActions(goesOn, false));
    EXPECT_EQ("Button 'Gone' was not found", testsupport::Utf8(goesOn[0].m_result.View()));
    EXPECT_EQ("ok", testsupport::Utf8(goesOn[2].m_result.View()));

    CMsgActions endsBadly = Script({next, mayFail});
    EXPECT_EQ(1, engine.PlayActions(endsBadly, false)) << "the last step's result is the run's";
    CMsgActions empty;
    EXPECT_EQ(0, engine.PlayActions(empty, false));
    EXPECT_EQ("3", run.CloseAndRead()["clicks.next"]);
}

// Kinds the replay sends nothing for, and a Select on a control it does not select in, still find
// and focus their window and end as any performed step does.
TEST_F(Replay, KindsWithoutActionFindTheirWindowAndReportOk)
{
    SetupProgramRun run;
    ASSERT_NE(nullptr, run.WaitForMainWindow());
    CScriptActions engine;
    const struct {
        int kind;
        int controlType;
    } cases[] = {
        {CMsgAction::kindSendKey, CMsgAction::controlButton},   {CMsgAction::kindSendMessage, CMsgAction::controlButton},
        {CMsgAction::kindPostMessage, CMsgAction::controlButton}, {CMsgAction::kindMouseEvent, CMsgAction::controlButton},
        {CMsgAction::kindKeyboardEvent, CMsgAction::controlButton}, {CMsgAction::kindSelect, CMsgAction::controlButton},
    };
    for (const auto& c : cases) {
        CMsgAction step = Step(c.kind, c.controlType, kNextPath);
        EXPECT_EQ(0, engine.PlayAction(step)) << "kind " << c.kind;
        EXPECT_EQ("ok", testsupport::Utf8(step.m_result.View())) << "kind " << c.kind;
    }
    EXPECT_EQ("", run.CloseAndRead()["clicks.next"]);
}

TEST_F(Replay, OwnedConfirmationIsAnsweredByItsPath)
{
    SetupProgramRun run;
    ASSERT_NE(nullptr, run.WaitForMainWindow());
    CMsgActions script = Script({
        Step(CMsgAction::kindClick, CMsgAction::controlButton, kCancelPath),
        Step(CMsgAction::kindClick, CMsgAction::controlButton, kConfirmYesPath),
    });
    script[1].m_delay = 1;
    CScriptActions engine;
    EXPECT_EQ(0, engine.PlayActions(script, false));
    ASSERT_TRUE(run.WaitForExit());
    EXPECT_EQ(1602u, run.ExitCode());
    Result result = run.ReadResult();
    EXPECT_EQ("1", result["clicks.cancel"]);
    EXPECT_EQ("1", result["clicks.yes"]);
    EXPECT_EQ("", result["clicks.browse"]) << "the page's button answered instead of the confirmation";
}

TEST_F(Replay, HighlightFrameIsDrawnAndRemoved)
{
    HWND window = CreateWindowExW(WS_EX_TOPMOST, L"Static", L"", WS_POPUP | WS_VISIBLE, 100, 100, 120, 80, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    UpdateWindow(window);
    // the frame is drawn on the screen: read it there
    auto pixel = [](int x, int y) {
        const testsupport::RgbImage image = testsupport::CaptureScreen(RECT{100 + x, 100 + y, 101 + x, 101 + y});
        return image.IsEmpty() ? CLR_INVALID : image.At(0, 0);
    };
    const COLORREF background = GetSysColor(COLOR_3DFACE);
    ASSERT_TRUE(WaitFor([&] { return pixel(2, 2) == background; }, kWaitLimitMs)) << std::hex << pixel(2, 2);
    CScriptActions engine;
    engine.HighlightWindow(window);
    EXPECT_TRUE(WaitFor([&] { return pixel(2, 2) == RGB(255, 16, 16); }, kWaitLimitMs))
        << "no frame at the window's edge: " << std::hex << pixel(2, 2);
    EXPECT_EQ(background, pixel(60, 40)) << "the frame filled the window";
    RepaintWindowArea(window);
    EXPECT_TRUE(WaitFor([&] { return pixel(2, 2) == background; }, kWaitLimitMs))
        << "the frame stayed after the repaint: " << std::hex << pixel(2, 2);
    DestroyWindow(window);
}

// The frame is drawn on the screen, so where another window stands in front of the highlighted
// one it lands on that window too: removing the frame repaints what the screen shows there, not
// only the highlighted window and its parent.
TEST_F(Replay, Bug_TheFrameLeavesNoTraceOnAWindowInFront)
{
    HWND window = CreateWindowExW(WS_EX_TOPMOST, L"Static", L"", WS_POPUP | WS_VISIBLE, 100, 100, 120, 80, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    // in front of the window's top edge
    HWND front = CreateWindowExW(WS_EX_TOPMOST, L"Static", L"", WS_POPUP | WS_VISIBLE, 150, 90, 100, 40, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, front);
    UpdateWindow(window);
    UpdateWindow(front);
    auto pixel = [](int x, int y) {
        const testsupport::RgbImage image = testsupport::CaptureScreen(RECT{x, y, x + 1, y + 1});
        return image.IsEmpty() ? CLR_INVALID : image.At(0, 0);
    };
    auto pump = [] {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    };
    const COLORREF background = GetSysColor(COLOR_3DFACE);
    ASSERT_TRUE(WaitFor([&] { return pixel(160, 101) == background; }, kWaitLimitMs)) << std::hex << pixel(160, 101);
    CScriptActions engine;
    engine.HighlightWindow(window);
    ASSERT_TRUE(WaitFor([&] { return pixel(160, 101) == RGB(255, 16, 16); }, kWaitLimitMs))
        << "no frame on the window in front: " << std::hex << pixel(160, 101);
    RepaintWindowArea(window);
    EXPECT_TRUE(WaitFor([&] {
        pump(); // the window in front repaints on this thread
        return pixel(160, 101) == background;
    }, kWaitLimitMs)) << "the frame stayed on the window in front: " << std::hex << pixel(160, 101);
    DestroyWindow(front);
    DestroyWindow(window);
}

// The frame of a replay that highlights lands on the setup program's own window, a window of
// another process: read what the screen shows of the button while the step waits with its frame
// up, then after the click.
TEST_F(Replay, HighlightFrameShowsOnTheSetupProgramsWindowAndGoesAfterTheStep)
{
    using testsupport::CaptureScreen;
    using testsupport::CountColour;
    using testsupport::RegionIs;
    using testsupport::RgbImage;
    constexpr COLORREF kFrame = RGB(255, 16, 16);
    // long enough to be seen on a loaded machine; the wait below ends as soon as the frame shows
    ReplayTiming timing = GenerousTiming();
    timing.highlightMs = 3000;
    SetReplayTimingForTests(timing);

    SetupProgramRun run;
    HWND wizard = run.WaitForMainWindow();
    ASSERT_NE(nullptr, wizard);
    HWND next = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        next = ::GetDlgItem(wizard, IDC_NEXT);
        return next && ::IsWindowVisible(next);
    }, kWaitLimitMs));
    ::SetForegroundWindow(wizard);
    RECT button{};
    ASSERT_TRUE(::GetWindowRect(next, &button));
    const int width = button.right - button.left;
    const int height = button.bottom - button.top;
    ASSERT_GT(width, 20);
    ASSERT_GT(height, 12);
    // The pen is 7 pixels wide and centred on the window's edge: its inner half covers the outer
    // 3 pixels of the button. The edge strips and the button's middle, in image coordinates.
    const RECT strips[] = {{0, 0, width, 3}, {0, height - 3, width, height}, {0, 0, 3, height},
                           {width - 3, 0, width, height}};
    const RECT middle{8, 5, width - 8, height - 5};
    auto framed = [&](const RgbImage& image) {
        if (image.IsEmpty())
            return false;
        for (const RECT& strip : strips)
            if (!RegionIs(image, strip, kFrame))
                return false;
        return true;
    };
    // no frame before the replay
    {
        RgbImage before;
        ASSERT_TRUE(WaitFor([&] { return !(before = CaptureScreen(button)).IsEmpty(); }, kWaitLimitMs));
        ASSERT_EQ(0, CountColour(before, RECT{0, 0, width, height}, kFrame)) << "the button is red already";
    }

    CMsgActions script = Script({Step(CMsgAction::kindClick, CMsgAction::controlButton, kNextPath)});
    std::atomic<bool> done{false};
    int played = -1;
    std::thread replay([&] {
        CScriptActions engine;
        played = engine.PlayActions(script, true);
        done = true;
    });
    RgbImage seen;
    const bool shown = WaitFor([&] {
        seen = CaptureScreen(button);
        return framed(seen) || done.load();
    }, kWaitLimitMs) && framed(seen);
    replay.join();
    EXPECT_TRUE(shown) << "no frame showed on the setup program's button: "
                       << (seen.IsEmpty() ? -1 : CountColour(seen, RECT{0, 0, width, height}, kFrame))
                       << " red pixels, " << std::hex << (seen.IsEmpty() ? 0 : seen.At(1, 1)) << " at the corner";
    if (shown) {
        EXPECT_EQ(0, CountColour(seen, middle, kFrame)) << "the frame filled the button";
    }
    EXPECT_EQ(0, played);
    ASSERT_EQ(1, script.GetSize());
    EXPECT_EQ("ok", testsupport::Utf8(script[0].m_result.View()));

    // the step repainted the button and its parent: no red stays on the screen
    RgbImage after;
    EXPECT_TRUE(WaitFor([&] {
        RECT now{};
        if (!::GetWindowRect(next, &now))
            return false;
        after = CaptureScreen(now);
        return !after.IsEmpty() && CountColour(after, RECT{0, 0, after.width, after.height}, kFrame) == 0;
    }, kWaitLimitMs)) << "the frame stayed after the step";

    Result result = run.CloseAndRead();
    EXPECT_EQ("1", result["clicks.next"]);
}
