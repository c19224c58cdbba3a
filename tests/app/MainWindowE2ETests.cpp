// The program's main window on its command bars, through the program itself: the menu bar and the
// "Standard" toolbar of a first run in the Visual Studio 2008 look, a toolbar button clicked with
// real input, the bars' state kept between runs (a damaged state gives the first run's bars), and
// a system colour changed while the program runs, which its panes and bars take up.

#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/themes/XTPPaintManager.h"
#include "toolkit/themes/XTPWhidbeyTheme.h"

#include "tests/support/AppDriver.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/RemoteSysColors.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

constexpr UINT kStatusBarId = 59393;

std::string HexOf(COLORREF colour)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%06lX", static_cast<unsigned long>(colour & 0xFFFFFF));
    return text;
}

bool ChannelsBetween(COLORREF colour, COLORREF a, COLORREF b)
{
    const auto within = [](int value, int x, int y) { return value >= std::min(x, y) - 1 && value <= std::max(x, y) + 1; };
    return within(GetRValue(colour), GetRValue(a), GetRValue(b)) && within(GetGValue(colour), GetGValue(a), GetGValue(b)) &&
           within(GetBValue(colour), GetBValue(a), GetBValue(b));
}

// The colours theme 7 draws with on this desktop, from a paint manager of the test's own.
struct ThemeColours {
    COLORREF toolbarShadow = 0;
    COLORREF dockLight = 0;
    COLORREF dockDark = 0;
};

ThemeColours VisualStudio2008Colours()
{
    ThemeColours colours;
    CXTPPaintManager* paintManager = CreatePaintTheme(7);
    if (auto* theme = dynamic_cast<CXTPVisualStudio2008Theme*>(paintManager)) {
        theme->RefreshMetrics();
        colours.toolbarShadow = theme->m_clrToolbarShadow.GetEffective();
        colours.dockLight = theme->m_grcDockBar.clrLight.GetEffective();
        colours.dockDark = theme->m_grcDockBar.clrDark.GetEffective();
    }
    if (paintManager)
        paintManager->InternalRelease();
    return colours;
}

HWND MenuBarOf(HWND main)
{
    return FindDescendant(main, {nullptr, L"Menu Bar"});
}

HWND StandardBarOf(HWND main)
{
    return FindDescendant(main, {nullptr, L"Standard"});
}

CRect ScreenRectOf(HWND window)
{
    CRect rect;
    ::GetWindowRect(window, &rect);
    return rect;
}

} // namespace

TEST(MainWindow, AFirstRunShowsTheMenuBarAndTheStandardToolbarInTheVisualStudio2008Look)
{
    ASSERT_TRUE(AppDriver::ResetDataFolder());
    AppDriver program;
    ASSERT_TRUE(program.Start());
    HWND main = program.MainWindowPastTheWizard();
    ASSERT_NE(main, nullptr) << "the program showed no window";
    HWND menuBar = nullptr;
    HWND standard = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (menuBar = MenuBarOf(main)) && (standard = StandardBarOf(main)); }, 20000))
        << "the bars are missing";
    EXPECT_EQ(::GetMenu(main), nullptr) << "the menu is the menu bar, not the window's own";
    const CRect menuRect = ScreenRectOf(menuBar);
    const CRect toolRect = ScreenRectOf(standard);
    EXPECT_LE(menuRect.bottom, toolRect.top) << "the toolbar docks below the menu bar";

    ASSERT_TRUE(BringToForeground(main));
    const ThemeColours colours = VisualStudio2008Colours();
    // the toolbar's shadow line along its bottom edge
    const RgbImage toolbar = CaptureScreen(toolRect);
    ASSERT_FALSE(toolbar.IsEmpty());
    EXPECT_EQ(HexOf(toolbar.At(toolbar.width / 2, toolbar.height - 1)), HexOf(colours.toolbarShadow));
    // the menu bar lies on the dock bars' gradient, right of its last item
    const RgbImage menu = CaptureScreen(menuRect);
    ASSERT_FALSE(menu.IsEmpty());
    const COLORREF behind = menu.At(menu.width - 6, menu.height / 2);
    EXPECT_TRUE(ChannelsBetween(behind, colours.dockLight, colours.dockDark))
        << HexOf(behind) << " not between " << HexOf(colours.dockLight) << " and " << HexOf(colours.dockDark);
    ASSERT_TRUE(program.Close());
}

namespace {

// How many pixels of the image pass the test.
template <class Test>
int CountPixels(const RgbImage& image, const Test& test)
{
    int count = 0;
    for (COLORREF pixel : image.pixels)
        count += test(pixel & 0xFFFFFF) ? 1 : 0;
    return count;
}

// The caption of the tab group holding window, on the screen: the strip between the group's top
// and the window's; empty when the group shows none.
CRect CaptionAbove(HWND window)
{
    for (HWND group = ::GetParent(window); group; group = ::GetParent(group)) {
        wchar_t name[64] = {};
        ::GetClassNameW(group, name, 64);
        if (std::wstring(name) == L"XTPDockingPaneTabbedContainer") {
            CRect caption = ScreenRectOf(group);
            caption.bottom = std::max(caption.top, ScreenRectOf(window).top);
            return caption;
        }
    }
    return CRect();
}

// What one look of the window shows in the colours under test.
struct ColourReading {
    int captionPixels = 0;
    int captionArea = 0;
    int stripPixels = 0;
    int stripArea = 0;
    COLORREF menuPixel = 0;
    COLORREF toolbarShadow = 0;
};

} // namespace

// A system colour changed while the program runs (as the user would change it) reaches the
// docking panes through the main frame, and the command bars: the output pane's caption (the
// tree pane has none; the output pane shows one slid out of the auto-hide panel), the auto-hide
// panel's tab strip and the menu bar are drawn in the new colours.
TEST(MainWindow, ASystemColourChangedWhileTheProgramRunsRepaintsThePanesAndTheBars)
{
    ASSERT_TRUE(AppDriver::ResetDataFolder());
    AppDriver program;
    ASSERT_TRUE(program.Start());
    HWND main = program.MainWindowPastTheWizard();
    ASSERT_NE(main, nullptr) << "the program showed no window";
    HWND panel = nullptr;
    HWND menuBar = nullptr;
    HWND standard = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            panel = FindDescendant(main, {L"XTPDockingPaneAutoHidePanel", nullptr, -1});
            menuBar = MenuBarOf(main);
            standard = StandardBarOf(main);
            return panel && menuBar && standard;
        },
        20000))
        << "the output pane's tab strip or a command bar is missing";
    ASSERT_TRUE(BringToForeground(main));
    // A line slides the output pane out with its caption; the list keeps the focus, which keeps it out.
    ASSERT_TRUE(program.SendOutputLine(L"> a line"));
    HWND list = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (list = FindOutputList(main)) != nullptr; }, 20000)) << "no output list";

    // The captions (active and inactive alike), the tab strips and the bars are made of these; the
    // test takes them too, so that its own paint manager works out the bars' new look.
    const COLORREF face = RGB(178, 58, 112);
    const COLORREF captionColour = RGB(34, 150, 76);
    const COLORREF oldCaptions[] = {::GetSysColor(COLOR_ACTIVECAPTION), ::GetSysColor(COLOR_INACTIVECAPTION)};
    const CRect menuRect = ScreenRectOf(menuBar);
    // (right of the menu bar's last item, where it lies on the dock bars' gradient)
    const CRect behindMenu(menuRect.right - 12, menuRect.top + 2, menuRect.right - 2, menuRect.bottom - 2);
    // (the middle of the toolbar's shadow line along its bottom edge)
    const CRect toolRect = ScreenRectOf(standard);
    const CRect toolbarShadow(toolRect.CenterPoint().x, toolRect.bottom - 1, toolRect.CenterPoint().x + 1, toolRect.bottom);
    const auto read = [&](auto isCaption, auto isStrip, ColourReading* reading) {
        const CRect caption = CaptionAbove(list);
        const RgbImage captionImage = CaptureScreen(caption);
        const RgbImage stripImage = CaptureScreen(ScreenRectOf(panel));
        const RgbImage menuImage = CaptureScreen(behindMenu);
        const RgbImage shadowImage = CaptureScreen(toolbarShadow);
        if (!::IsWindowVisible(list) || caption.Height() < 8 || captionImage.IsEmpty() || stripImage.IsEmpty() ||
            menuImage.IsEmpty() || shadowImage.IsEmpty())
            return false;
        reading->captionPixels = CountPixels(captionImage, isCaption);
        reading->captionArea = static_cast<int>(captionImage.pixels.size());
        reading->stripPixels = CountPixels(stripImage, isStrip);
        reading->stripArea = static_cast<int>(stripImage.pixels.size());
        reading->menuPixel = menuImage.At(menuImage.width / 2, menuImage.height / 2) & 0xFFFFFF;
        reading->toolbarShadow = shadowImage.At(0, 0) & 0xFFFFFF;
        return true;
    };
    // Before: the caption shows in the old colours (so the strip read is the caption).
    ColourReading before;
    ASSERT_TRUE(WaitFor(
        [&] {
            const auto isOldCaption = [&](COLORREF pixel) { return pixel == oldCaptions[0] || pixel == oldCaptions[1]; };
            return read(isOldCaption, [](COLORREF) { return false; }, &before) &&
                   before.captionPixels > before.captionArea / 3;
        },
        20000))
        << "the output pane shows no caption in " << HexOf(oldCaptions[0]) << " or " << HexOf(oldCaptions[1]) << " ("
        << before.captionPixels << " pixels of " << before.captionArea << ")";

    const ThemeColours old = VisualStudio2008Colours();
    ScopedSysColors colours(program.Process(), program.ProcessId());
    ASSERT_TRUE(colours.Set(
        {{COLOR_BTNFACE, face}, {COLOR_ACTIVECAPTION, captionColour}, {COLOR_INACTIVECAPTION, captionColour}}))
        << "the colours could not be changed in the program";
    const ThemeColours after = VisualStudio2008Colours();
    ASSERT_NE(HexOf(old.toolbarShadow), HexOf(after.toolbarShadow)) << "the toolbar's shadow does not follow the face";
    // The pane strips' gradient runs from the face to the face mixed with the window colour.
    const COLORREF stripEnd = CXTPColorManager::MixColors(face, ::GetSysColor(COLOR_WINDOW), 205);
    ColourReading reading;
    const bool repainted = WaitFor(
        [&] {
            return read([&](COLORREF pixel) { return pixel == captionColour; },
                        [&](COLORREF pixel) { return ChannelsBetween(pixel, face, stripEnd); }, &reading) &&
                   reading.captionPixels > reading.captionArea / 3 && reading.stripPixels > reading.stripArea / 3 &&
                   ChannelsBetween(reading.menuPixel, after.dockLight, after.dockDark) &&
                   reading.toolbarShadow == (after.toolbarShadow & 0xFFFFFF);
        },
        20000);
    EXPECT_TRUE(repainted) << reading.captionPixels << " of " << reading.captionArea << " caption pixels in "
                           << HexOf(captionColour) << ", " << reading.stripPixels << " of " << reading.stripArea
                           << " tab strip pixels between " << HexOf(face) << " and " << HexOf(stripEnd)
                           << ", the menu bar's background " << HexOf(reading.menuPixel) << " (between "
                           << HexOf(after.dockLight) << " and " << HexOf(after.dockDark) << "), the toolbar's shadow "
                           << HexOf(reading.toolbarShadow) << " (" << HexOf(after.toolbarShadow) << ")";
    ASSERT_TRUE(program.Close());
}

TEST(MainWindow, AToolbarButtonClickedWithTheMouseRunsItsCommand)
{
    ASSERT_TRUE(AppDriver::ResetDataFolder());
    AppDriver program;
    ASSERT_TRUE(program.Start());
    HWND main = program.MainWindowPastTheWizard();
    ASSERT_NE(main, nullptr);
    HWND standard = nullptr;
    HWND status = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        return (standard = StandardBarOf(main)) && (status = FindDescendant(main, {nullptr, nullptr, kStatusBarId}));
    }, 20000));
    ASSERT_TRUE(BringToForeground(main));

    // The button is found as a user finds it: the pointer goes along the bar until the status bar
    // shows the button's prompt.
    const CRect bar = ScreenRectOf(standard);
    POINT found{-1, -1};
    for (int x = bar.left + 2; x < bar.right - 2 && found.x < 0; x += 4) {
        const POINT at{x, bar.CenterPoint().y};
        ASSERT_TRUE(MovePointerTo(at));
        if (WaitFor([&] { return WindowText(status) == L"Open Project"; }, 300))
            found = at;
    }
    ASSERT_GE(found.x, 0) << "no button of the bar prompts \"Open Project\"";
    ASSERT_TRUE(ClickAt(found));
    HWND dialog = program.WaitForTopLevel({L"#32770", nullptr});
    ASSERT_NE(dialog, nullptr) << "the click opened no file dialog";
    EXPECT_TRUE(AppDriver::PressButton(dialog, IDCANCEL));
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, 20000));
    ASSERT_TRUE(program.Close());
}

namespace {

// Overwrites every value below the program's saved command bars with bytes that no reader takes.
bool DamageSavedCommandBars()
{
    HKEY program = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, AppDriver::ProgramKey(), 0, KEY_ALL_ACCESS, &program) != ERROR_SUCCESS)
        return false;
    int damaged = 0;
    // every subkey whose name starts with the profile name, and their subkeys
    std::vector<std::wstring> pending;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD length = static_cast<DWORD>(std::size(name));
        if (::RegEnumKeyExW(program, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        if (std::wstring(name).rfind(L"CommandBars", 0) == 0)
            pending.push_back(name);
    }
    while (!pending.empty()) {
        const std::wstring path = pending.back();
        pending.pop_back();
        HKEY key = nullptr;
        if (::RegOpenKeyExW(program, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
            continue;
        for (DWORD i = 0;; ++i) {
            wchar_t name[256];
            DWORD length = static_cast<DWORD>(std::size(name));
            if (::RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            pending.push_back(path + L"\\" + name);
        }
        std::vector<std::wstring> values;
        for (DWORD i = 0;; ++i) {
            wchar_t name[256];
            DWORD length = static_cast<DWORD>(std::size(name));
            if (::RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            values.push_back(name);
        }
        static const BYTE kGarbage[] = {0xFF, 0x13, 0x00, 0x7F, 0xEE, 0x01, 0x80, 0x42, 0x00, 0xFF, 0xFF, 0xFF};
        for (const std::wstring& value : values)
            if (::RegSetValueExW(key, value.c_str(), 0, REG_BINARY, kGarbage, sizeof(kGarbage)) == ERROR_SUCCESS)
                ++damaged;
        ::RegCloseKey(key);
    }
    ::RegCloseKey(program);
    return damaged > 0;
}

} // namespace

TEST(MainWindow, AToolbarHiddenByTheUserStaysHiddenAfterARestart)
{
    ASSERT_TRUE(AppDriver::ResetDataFolder());
    {
        AppDriver program;
        ASSERT_TRUE(program.Start());
        HWND main = program.MainWindowPastTheWizard();
        ASSERT_NE(main, nullptr);
        HWND standard = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (standard = StandardBarOf(main)) != nullptr; }, 20000));
        ASSERT_TRUE(BringToForeground(main));
        // the toolbars' context menu lists the one toolbar that can close: "Standard", checked
        ASSERT_TRUE(ClickAt(ScreenRectOf(standard).CenterPoint(), MouseButton::Right));
        HWND menu = program.WaitForTopLevel({L"XTPPopupBar", nullptr});
        ASSERT_NE(menu, nullptr) << "no toolbars menu";
        ASSERT_TRUE(ClickAt(ScreenRectOf(menu).CenterPoint()));
        ASSERT_TRUE(WaitFor([&] { return !::IsWindowVisible(standard); }, 20000)) << "the toolbar still shows";
        ASSERT_TRUE(program.Close());
    }
    AppDriver again;
    ASSERT_TRUE(again.Start());
    HWND main = again.MainWindowPastTheWizard();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitFor([&] { return MenuBarOf(main) != nullptr; }, 20000));
    EXPECT_EQ(StandardBarOf(main), nullptr) << "the toolbar came back";
    ASSERT_TRUE(again.Close());
}

TEST(MainWindow, ADamagedSavedStateGivesTheFirstRunBars)
{
    ASSERT_TRUE(AppDriver::ResetDataFolder());
    {
        AppDriver program;
        ASSERT_TRUE(program.Start());
        ASSERT_NE(program.MainWindowPastTheWizard(), nullptr);
        ASSERT_TRUE(program.Close());
    }
    ASSERT_TRUE(DamageSavedCommandBars()) << "closing saved no command bars to damage";
    AppDriver again;
    ASSERT_TRUE(again.Start());
    HWND main = again.MainWindowPastTheWizard();
    ASSERT_NE(main, nullptr) << "a damaged state must not keep the program from starting";
    EXPECT_TRUE(WaitFor([&] { return MenuBarOf(main) && StandardBarOf(main); }, 20000))
        << "the first run's menu bar and toolbar";
    ASSERT_TRUE(again.Close());
}

namespace {

// Points the shell's "open" of .chm files at the test setup program for the life of the object,
// which then writes the command line it was started with to a result file: what the program
// asked the shell to open can be read back exactly. The association it replaces comes back
// afterwards.
class HelpOpenRecorder {
public:
    explicit HelpOpenRecorder(const CString& resultFile) : m_resultFile(resultFile)
    {
        HKEY key = nullptr;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.chm", 0, KEY_READ, &key) == ERROR_SUCCESS) {
            wchar_t value[256] = {};
            DWORD size = sizeof(value) - sizeof(wchar_t);
            if (::RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS)
                m_previous = value;
            ::RegCloseKey(key);
        }
        const CString program = AppDriver::ProgramPath();
        const CString setupProgram = program.Left(program.ReverseFind(L'\\') + 1) + L"setupprog.exe";
        const CString command = L"\"" + setupProgram + L"\" /silent /result:\"" + resultFile + L"\" \"%1\"";
        m_ready = SetDefault(L"Software\\Classes\\.chm", kClass) &&
                  SetDefault(CString(L"Software\\Classes\\") + kClass + L"\\shell\\open\\command", command);
    }
    ~HelpOpenRecorder()
    {
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, CString(L"Software\\Classes\\") + kClass);
        if (m_previous.IsEmpty())
            ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.chm");
        else
            SetDefault(L"Software\\Classes\\.chm", m_previous);
        ::DeleteFileW(m_resultFile);
    }
    bool Ready() const { return m_ready; }

    // The file the shell was asked to open: the last argument of the recorded command line, once
    // the stand-in has ended; empty until then.
    std::wstring OpenedFile() const
    {
        std::vector<uint8_t> bytes;
        if (!ReadAllBytes(m_resultFile, bytes))
            return {};
        const std::string text(bytes.begin(), bytes.end());
        if (text.find("state=ended") == std::string::npos)
            return {};
        const size_t line = text.find("commandline=");
        if (line == std::string::npos)
            return {};
        std::string commandLine = text.substr(line + 12, text.find('\n', line) - line - 12);
        if (!commandLine.empty() && commandLine.back() == '\r')
            commandLine.pop_back();
        // the last argument, in the quotes the command put around it
        if (commandLine.size() < 2 || commandLine.back() != '"')
            return {};
        const size_t open = commandLine.rfind('"', commandLine.size() - 2);
        if (open == std::string::npos)
            return {};
        const std::string argument = commandLine.substr(open + 1, commandLine.size() - open - 2);
        const int length = ::MultiByteToWideChar(CP_UTF8, 0, argument.data(), static_cast<int>(argument.size()), nullptr, 0);
        std::wstring wide(static_cast<size_t>(length), L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, argument.data(), static_cast<int>(argument.size()), wide.data(), length);
        return wide;
    }
    void Forget() const { ::DeleteFileW(m_resultFile); }

private:
    static constexpr const wchar_t* kClass = L"TarnwickTests.HelpFile";

    static bool SetDefault(const CString& path, const CString& value)
    {
        HKEY key = nullptr;
        if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return false;
        const LONG set = ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()),
                                          static_cast<DWORD>((value.GetLength() + 1) * sizeof(wchar_t)));
        ::RegCloseKey(key);
        return set == ERROR_SUCCESS;
    }

    CString m_resultFile;
    CString m_previous;
    bool m_ready = false;
};

} // namespace

// Help > Contents and the toolbar's Help button, each used as a user uses it (the menu through
// the keyboard, the button found by its prompt and clicked), ask the shell to open the help file
// beside the program, which the build put there.
TEST(MainWindow, HelpContentsAndTheHelpButtonOpenTheHelpFileBesideTheProgram)
{
    const CString program = AppDriver::ProgramPath();
    const std::wstring helpFile = std::wstring(program.Left(program.ReverseFind(L'\\') + 1).GetString()) + L"tarnwick.chm";
    EXPECT_TRUE(FileExists(helpFile.c_str())) << "no help file beside the program";
    ScratchFolder scratch;
    const HelpOpenRecorder recorder(scratch / L"opened.txt");
    ASSERT_TRUE(recorder.Ready()) << "the .chm association could not be set";

    ASSERT_TRUE(AppDriver::ResetDataFolder());
    AppDriver app;
    ASSERT_TRUE(app.Start());
    HWND main = app.MainWindowPastTheWizard();
    ASSERT_NE(main, nullptr);
    HWND standard = nullptr;
    HWND status = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        return (standard = StandardBarOf(main)) && (status = FindDescendant(main, {nullptr, nullptr, kStatusBarId}));
    }, 20000));

    // Help > Contents through the keyboard: Alt+H opens the Help menu, C takes "&Contents..."
    ASSERT_TRUE(BringToForeground(main));
    ASSERT_TRUE(PressKeys({VK_MENU, 'H'}));
    ASSERT_TRUE(WaitFor([&] { return app.TopLevelWindows().size() > 1; }, 20000)) << "the Help menu did not open";
    ASSERT_TRUE(PressKeys({'C'}));
    std::wstring opened;
    EXPECT_TRUE(WaitFor([&] { return !(opened = recorder.OpenedFile()).empty(); }, 30000))
        << "Help > Contents asked the shell for nothing";
    EXPECT_EQ(Utf8(opened), Utf8(helpFile));

    // the toolbar's button, found as a user finds it: by the prompt the status bar shows for it
    recorder.Forget();
    ASSERT_TRUE(BringToForeground(main));
    const CRect bar = ScreenRectOf(standard);
    POINT found{-1, -1};
    for (int x = bar.right - 3; x > bar.left + 2 && found.x < 0; x -= 4) {
        const POINT at{x, bar.CenterPoint().y};
        ASSERT_TRUE(MovePointerTo(at));
        if (WaitFor([&] { return WindowText(status) == L"Help"; }, 300))
            found = at;
    }
    ASSERT_GE(found.x, 0) << "no button of the bar prompts \"Help\"";
    ASSERT_TRUE(ClickAt(found));
    opened.clear();
    EXPECT_TRUE(WaitFor([&] { return !(opened = recorder.OpenedFile()).empty(); }, 30000))
        << "the Help button asked the shell for nothing";
    EXPECT_EQ(Utf8(opened), Utf8(helpFile));
    ASSERT_TRUE(app.Close());
}
