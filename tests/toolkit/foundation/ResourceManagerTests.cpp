// The resource manager against two resource libraries (all English, and English plus a Russian
// dialog) and the test program's own resources: which module answers, the string-block reader
// on whole and cut blocks, languages, HTML pages, menus, icons and dialog templates.

#include "toolkit/foundation/XTPResourceManager.h"

#include "framework/window/ControlBar.h"
#include "framework/window/Gdi.h"
#include "framework/window/Menu.h"
#include "framework/window/WinApp.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using testsupport::Utf8;

// Fixture libraries live in a fixtures folder next to the test module.
CString FixtureLibrary(const wchar_t* name)
{
    return testsupport::ModuleFolder() + L"\\fixtures\\" + name;
}

// Loads a fixture library and makes it the resource module for the test's duration.
class ResourceModuleScope {
public:
    // If the load fails, Get returns null, and the tests assert on that.
    explicit ResourceModuleScope(const wchar_t* name) : m_module(LoadLibraryW(FixtureLibrary(name)))
    {
        CXTPResourceManager::SetResourceModule(m_module.Get());
    }
    // The destructor body runs before m_module is destroyed, so the manager stops using the
    // library before the handle holding it goes.
    ~ResourceModuleScope() { CXTPResourceManager::SetResourceModule(nullptr); }
    HMODULE Get() const { return m_module.Get(); }

private:
    UniqueModule m_module;
};

// A string block built entry by entry.
std::vector<BYTE> Block(const std::vector<std::wstring>& entries)
{
    // Each entry is a 16-bit little-endian count of UTF-16 units followed by those units, with no
    // terminator. For example, "two" becomes 03 00 followed by 6 bytes.
    std::vector<BYTE> bytes;
    for (const std::wstring& text : entries) {
        const WORD length = static_cast<WORD>(text.size());
        bytes.push_back(static_cast<BYTE>(length));
        bytes.push_back(static_cast<BYTE>(length >> 8));
        const BYTE* units = reinterpret_cast<const BYTE*>(text.data());
        bytes.insert(bytes.end(), units, units + text.size() * sizeof(wchar_t));
    }
    return bytes;
}

TEST(ResourceManager, StringBlockReaderStaysInsideTheBlock)
{
    // The entries take 10 + 2 + 8 + 12 = 32 bytes, so whole is 32.
    const std::vector<BYTE> block = Block({L"zero", L"", L"two", L"three"});
    struct Case {
        const char* name;
        DWORD size;
        UINT index;
        const wchar_t* expected;   // null: not found
    };
    const DWORD whole = static_cast<DWORD>(block.size());
    // A block holds at most 16 entries, so index 16 is outside any block. "text cut short" drops
    // the last unit of "three". "length cut in half" stops 21 bytes in, one byte into the count of
    // "three". A size of 12 still holds all of "zero". An empty entry counts as not found.
    const Case cases[] = {
        {"first entry", whole, 0, L"zero"},
        {"empty entry", whole, 1, nullptr},
        {"after an empty entry", whole, 2, L"two"},
        {"last entry", whole, 3, L"three"},
        {"past the last entry", whole, 4, nullptr},
        {"index beyond a block", whole, 16, nullptr},
        {"text cut short", whole - 2, 3, nullptr},
        {"length cut in half", 2 + 8 + 2 + 2 + 6 + 1, 3, nullptr},
        {"earlier entry intact in a cut block", 12, 0, L"zero"},
        {"empty block", 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        // Preset so that a failed read is seen to clear the text rather than leave it.
        CString text(L"stale");
        const int length = ReadStringBlockEntry(block.data(), c.size, c.index, text);
        if (c.expected) {
            EXPECT_EQ(static_cast<int>(wcslen(c.expected)), length) << c.name;
            EXPECT_EQ(Utf8(c.expected), Utf8(text.View())) << c.name;
        } else {
            EXPECT_EQ(0, length) << c.name;
            EXPECT_TRUE(text.IsEmpty()) << c.name;
        }
    }

    // A block at an odd address (a hand-made file) reads the same.
    std::vector<BYTE> shifted(1, 0);
    shifted.insert(shifted.end(), block.begin(), block.end());
    CString text;
    EXPECT_EQ(5, ReadStringBlockEntry(shifted.data() + 1, whole, 3, text));
    EXPECT_EQ("three", Utf8(text.View()));
    // A null block fails even with a nonzero size.
    EXPECT_EQ(0, ReadStringBlockEntry(nullptr, 100, 0, text));
}

TEST(ResourceManager, StringsComeFromTheModuleFirstThenFromTheProgram)
{
    CXTPResourceManager manager;
    struct Case {
        UINT id;
        const char* withModule;      // null: not found
        const char* withoutModule;
    };
    const Case cases[] = {
        {100, "Module string 100", nullptr},
        {101, "Module string 101", "Program string 101"},
        {102, "Program string 102", "Program string 102"},   // empty in the module's block
        {111, "Last of its block", nullptr},
        {200, "Only in the program", "Only in the program"},  // the module has no such block
        {104, nullptr, nullptr},
    };
    // The same cases run with the English module set and with no module. The scope's destructor
    // resets the module after each run.
    for (const bool withModule : {true, false}) {
        std::unique_ptr<ResourceModuleScope> scope;
        if (withModule) {
            scope = std::make_unique<ResourceModuleScope>(L"toolkit-resources-english.dll");
            ASSERT_NE(nullptr, scope->Get());
        }
        for (const Case& c : cases) {
            const char* expected = withModule ? c.withModule : c.withoutModule;
            CString text;
            // LoadStringTo returns nonzero on success.
            EXPECT_EQ(expected != nullptr, !!manager.LoadStringTo(text, c.id)) << c.id << " module " << withModule;
            // Preset to -1 so that LoadString is seen writing the flag in both outcomes.
            BOOL failed = -1;
            const CString loaded = manager.LoadString(c.id, &failed);
            EXPECT_EQ(expected == nullptr, !!failed) << c.id;
            EXPECT_EQ(expected ? expected : "", Utf8(loaded.View())) << c.id << " module " << withModule;
        }
    }
}

TEST(ResourceManager, WithoutAModuleStringsComeThroughTheFrameworksLookup)
{
    // The framework looks in its resource handle first, then in the program itself.
    UniqueModule library(LoadLibraryW(FixtureLibrary(L"toolkit-resources-english.dll")));
    ASSERT_NE(nullptr, library.Get());
    CXTPResourceManager manager;
    // There is no resource module here, so the framework's resource handle is searched first and
    // then the program.
    AfxSetResourceHandle(library.Get());
    CString text;
    EXPECT_TRUE(manager.LoadStringTo(text, 100));
    EXPECT_EQ("Module string 100", Utf8(text.View())) << "from the framework's resource handle";
    EXPECT_TRUE(manager.LoadStringTo(text, 200));
    EXPECT_EQ("Only in the program", Utf8(text.View())) << "then from the program";
    EXPECT_FALSE(manager.LoadStringTo(text, 104));
    EXPECT_TRUE(text.IsEmpty());
    AfxSetResourceHandle(nullptr);
    // With the handle cleared, string 100 is found nowhere, since the program lacks it.
    EXPECT_FALSE(manager.LoadStringTo(text, 100));
}

TEST(ResourceManager, ToolbarsLoadInsideAResourceScope)
{
    CXTPResourceManager manager;
    // The framework's handle before any scope; every step below must return to it.
    const HINSTANCE program = AfxGetResourceHandle();
    CWnd parent;
    // A hidden popup window to host the toolbar.
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"toolbar parent", WS_POPUP, 0, 0, 200, 60, nullptr,
                                nullptr));
    CToolBar toolBar;
    ASSERT_TRUE(toolBar.Create(&parent));
    EXPECT_FALSE(manager.LoadToolBar(&toolBar, 800)) << "the program has no toolbar 800";
    EXPECT_FALSE(manager.LoadToolBar(nullptr, 800));
    {
        ResourceModuleScope module(L"toolkit-resources-english.dll");
        // The buttons come from the module's toolbar 800: the ids at indexes 0 and 2.
        EXPECT_TRUE(manager.LoadToolBar(&toolBar, 800)) << "the toolbar looked in the resource module";
        EXPECT_EQ(801u, toolBar.GetItemID(0));
        EXPECT_EQ(803u, toolBar.GetItemID(2));
        EXPECT_EQ(program, AfxGetResourceHandle()) << "and the framework's handle came back";

        // BeginResourceScope switches the framework's handle to the resource module and arms the
        // scope. EndResourceScope switches it back and disarms, so a second End does nothing.
        // RestoreModuleResourceHandle also restores and disarms.
        XTP_RESOURCE_SCOPE scope;
        BeginResourceScope(scope);
        EXPECT_TRUE(scope.armed);
        EXPECT_EQ(module.Get(), AfxGetResourceHandle());
        EndResourceScope(scope);
        EXPECT_FALSE(scope.armed);
        EXPECT_EQ(program, AfxGetResourceHandle());
        EndResourceScope(scope);   // disarmed: nothing more
        EXPECT_EQ(program, AfxGetResourceHandle());
        BeginResourceScope(scope);
        RestoreModuleResourceHandle(scope);
        EXPECT_FALSE(scope.armed);
        EXPECT_EQ(program, AfxGetResourceHandle());
    }
    // Outside the module scope no resource module is set, so Begin changes nothing and End has
    // nothing to undo.
    XTP_RESOURCE_SCOPE unarmed;
    BeginResourceScope(unarmed);
    EXPECT_FALSE(unarmed.armed) << "no resource module, nothing to arm";
    EndResourceScope(unarmed);
    EXPECT_EQ(program, AfxGetResourceHandle());
    toolBar.DestroyWindow();
    parent.DestroyWindow();
}

TEST(ResourceManager, LanguageOfTheResourcesInUse)
{
    {
        // Loaded for the walk only: a library left loaded would outlive later cases' checks.
        const UniqueModule english(LoadLibraryW(FixtureLibrary(L"toolkit-resources-english.dll")));
        const UniqueModule russian(LoadLibraryW(FixtureLibrary(L"toolkit-resources-russian.dll")));
        // 0x0409 and 0x0419 are the language ids for US English and Russian.
        EXPECT_EQ(0x0409, DetectResourceLanguage(english.Get()));
        EXPECT_EQ(0x0419, DetectResourceLanguage(russian.Get()));
    }

    CXTPResourceManager manager;
    EXPECT_EQ(0x0409, manager.GetResourcesLangID()) << "English after construction";
    {
        ResourceModuleScope russian(L"toolkit-resources-russian.dll");
        // The language is detected again from the module now in use.
        manager.UpdateResourcesLangID();
        EXPECT_EQ(0x0419, manager.GetResourcesLangID());
        // Russian maps to code page 1251 and character set 204.
        EXPECT_EQ(1251u, manager.GetLanguageInfo()->nCodePage);
        EXPECT_EQ(204u, manager.GetLanguageInfo()->nFontCharSet);
    }
    {
        ResourceModuleScope english(L"toolkit-resources-english.dll");
        manager.UpdateResourcesLangID();
        EXPECT_EQ(0x0409, manager.GetResourcesLangID());
    }
    // With no module, detection from the program's English resources overrides the language set
    // just before.
    manager.SetResourceLanguage(0x0419);
    manager.UpdateResourcesLangID();   // no module: the program's own resources, all English
    EXPECT_EQ(0x0409, manager.GetResourcesLangID());

    // The font character set stays the icon-title font's, whatever the language.
    LOGFONTW iconTitle{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(iconTitle), &iconTitle, 0));
    // 0x0411 is Japanese; the character set still comes from the icon-title font.
    manager.SetResourceLanguage(0x0411);
    EXPECT_EQ(iconTitle.lfCharSet, manager.GetFontCharset());
}

TEST(ResourceManager, LanguageTableAndWhatTheLanguageChanges)
{
    int count = 0;
    const XTP_RESOURCEMANAGER_LANGINFO* table = GetLanguageTable(&count);
    // The table has 35 entries.
    ASSERT_EQ(35, count);
    for (int i = 0; i < count; ++i) {
        // Lookup returns the first match, so getting each record's own address back shows that no
        // id appears twice.
        EXPECT_EQ(&table[i], LookupLanguageRecord(table[i].wLanguage)) << "ids are unique: " << table[i].wLanguage;
        if (table[i].wLanguage != 0x0409) {
            EXPECT_NE(0u, table[i].nCodePage) << table[i].wLanguage;
        }
    }
    EXPECT_EQ(0u, LookupLanguageRecord(0x0409)->nCodePage) << "English takes the ANSI code page";
    // The caption is compared with its trailing blank.
    EXPECT_EQ("Ukrainian ", Utf8(LookupLanguageRecord(0x0422)->lpszCaption));
    EXPECT_EQ("ks_c_5601", Utf8(LookupLanguageRecord(0x0412)->lpszEncoding));
    // An id missing from the table gives null.
    EXPECT_EQ(nullptr, LookupLanguageRecord(0x0C0C));

    CXTPResourceManager manager;
    // A language that is not in the table, or 0, falls back to English.
    manager.SetResourceLanguage(0x0C0C);   // French (Canada) is not in the table
    EXPECT_EQ(0x0409, manager.GetResourcesLangID());
    manager.SetResourceLanguage(0);
    EXPECT_EQ(0x0409, manager.GetResourcesLangID());

    struct FlagCase {
        WORD language;
        UINT expected;
    };
    // Hebrew (0x040D) and Arabic (0x0401) add MB_RTLREADING. Every other bit passed in,
    // MB_ICONSTOP included, comes back unchanged.
    for (const FlagCase c : {FlagCase{0x040D, MB_OK | MB_RTLREADING}, FlagCase{0x0401, MB_OK | MB_RTLREADING},
                             FlagCase{0x0419, MB_OK}, FlagCase{0x0409, MB_OK}}) {
        manager.SetResourceLanguage(c.language);
        EXPECT_EQ(c.expected | MB_ICONSTOP, manager.GetMessageBoxFlags(MB_OK | MB_ICONSTOP)) << c.language;
    }

    // Narrow texts follow the process-wide manager's language.
    CXTPResourceManager* global = GetResourceManager();
    const WORD before = global->GetResourcesLangID();
    global->SetResourceLanguage(0x0419);
    // Converted in the global manager's code page. The buffer comes from ToNarrowTextBuffer and
    // goes back through FreeNarrowTextBuffer.
    char* russian = ToNarrowTextBuffer(L"\x041F\x0440\x0438");   // "При"
    EXPECT_STREQ("\xCF\xF0\xE8", russian) << "converted in code page 1251";
    FreeNarrowTextBuffer(russian);
    global->SetResourceLanguage(0x0409);
    {
        const CXTPNarrowTextBuffer plain(L"Tarnwick");
        EXPECT_STREQ("Tarnwick", ReturnFirstMember(plain));
        // A null source gives an empty string, not a null pointer.
        const CXTPNarrowTextBuffer none(nullptr);
        EXPECT_STREQ("", ReturnFirstMember(none));
    }
    global->SetResourceLanguage(before);
}

TEST(ResourceManager, HtmlPagesAreCutAtTheirFirstZero)
{
    CXTPResourceManager manager;
    CString page;
    EXPECT_FALSE(manager.LoadHtml(&page, 300)) << "the program has no page 300";
    ResourceModuleScope module(L"toolkit-resources-english.dll");
    ASSERT_TRUE(manager.LoadHtml(&page, 300));
    EXPECT_EQ("<p>Start page</p>", Utf8(page.View()));
    // Type 23 is RT_HTML. The page is shorter than the resource's size because the text ends at
    // the first zero byte.
    const HRSRC resource = FindResourceW(module.Get(), MAKEINTRESOURCEW(300), MAKEINTRESOURCEW(23));
    EXPECT_LT(page.GetLength(), static_cast<int>(SizeofResource(module.Get(), resource)));
    // A null destination and a missing page both fail.
    EXPECT_FALSE(manager.LoadHtml(nullptr, 300));
    EXPECT_FALSE(manager.LoadHtml(&page, 301));
}

TEST(ResourceManager, MenuItemTexts)
{
    ResourceModuleScope module(L"toolkit-resources-english.dll");
    const HMENU menu = LoadMenuW(module.Get(), MAKEINTRESOURCEW(400));
    ASSERT_NE(nullptr, menu);
    const HMENU file = GetSubMenu(menu, 0);
    CXTPResourceManager manager;
    CString text;
    // The return value is the text's length: "&Open Package..." has 16 characters, the ampersand
    // included.
    EXPECT_EQ(16, manager.GetMenuItemText(file, 401, text, MF_BYCOMMAND));
    EXPECT_EQ("&Open Package...", Utf8(text.View()));
    EXPECT_EQ(5, manager.GetMenuItemText(file, 2, text, MF_BYPOSITION));
    EXPECT_EQ("E&xit", Utf8(text.View()));
    EXPECT_EQ(5, manager.GetMenuItemText(menu, 0, text, MF_BYPOSITION));
    EXPECT_EQ("&File", Utf8(text.View()));
    // The separator returns 0 and also clears the text left by the previous call.
    EXPECT_EQ(0, manager.GetMenuItemText(file, 1, text, MF_BYPOSITION)) << "a separator has no text";
    EXPECT_TRUE(text.IsEmpty());
    // A null menu handle returns 0.
    EXPECT_EQ(0, manager.GetMenuItemText(HMENU{}, 401, text, MF_BYCOMMAND));
    DestroyMenu(menu);
}

TEST(ResourceManager, MenusAndBitmapsIntoFrameworkObjects)
{
    CXTPResourceManager manager;
    // Returns the text of the first item of the first submenu, or "(none)" when the menu cannot be
    // loaded.
    auto firstItemText = [&manager](UINT id) {
        CMenu menu;
        if (!manager.LoadMenu(&menu, id))
            return std::string("(none)");
        CString text;
        manager.GetMenuItemText(menu.GetSubMenu(0), 0, text, MF_BYPOSITION);
        return Utf8(text.View());
    };
    EXPECT_EQ("From the program", firstItemText(400));
    {
        ResourceModuleScope module(L"toolkit-resources-english.dll");
        // The module is searched first. Menu 410 comes from the program, and 420 exists in
        // neither.
        EXPECT_EQ("&Open Package...", firstItemText(400)) << "the module first";
        EXPECT_EQ("Only in the program", firstItemText(410));
        EXPECT_EQ("(none)", firstItemText(420));

        CMenu held;
        ASSERT_TRUE(manager.LoadMenu(&held, 400));
        const HMENU before = held.m_hMenu;
        // LoadMenu refuses an object that already holds a menu and leaves its handle as it was.
        EXPECT_FALSE(manager.LoadMenu(&held, 410)) << "an object holding a menu keeps it";
        EXPECT_EQ(before, held.m_hMenu);
        EXPECT_FALSE(manager.LoadMenu(nullptr, 400));

        CBitmap bitmap;
        ASSERT_TRUE(manager.LoadBitmap(&bitmap, 700));
        BITMAP info{};
        ASSERT_NE(0, bitmap.GetBitmap(&info));
        EXPECT_EQ(8, info.bmWidth);
        EXPECT_EQ(4, info.bmHeight);
        CBitmap missing;
        // A failed load leaves the bitmap object without a handle.
        EXPECT_FALSE(manager.LoadBitmap(&missing, 701));
        EXPECT_EQ(nullptr, missing.m_hObject);
    }
    CBitmap outside;
    EXPECT_FALSE(manager.LoadBitmap(&outside, 700)) << "the program has no bitmap 700";

    CString text(L"stale");
    CMenu empty;
    // A CMenu without a handle, or a null pointer, returns 0; the first also clears the text.
    EXPECT_EQ(0, manager.GetMenuItemText(&empty, 0, text, MF_BYPOSITION));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(0, manager.GetMenuItemText(static_cast<CMenu*>(nullptr), 0, text, MF_BYPOSITION));
}

struct BoxSeen {
    // Filled in by the helper thread: the caption of the box it found and whether it found one.
    wchar_t caption[64] = {};
    bool found = false;
};

// Finds this process's message box, notes its caption and presses OK.
DWORD WINAPI AnswerMessageBox(void* param)
{
    // Runs on its own thread, because ShowMessageBox blocks the test thread until the box is
    // closed.
    auto* seen = static_cast<BoxSeen*>(param);
    testsupport::WaitFor([seen] {
        HWND box = nullptr;
        // "#32770" is the dialog window class that message boxes use. Top-level windows of that
        // class are walked one after another.
        while ((box = FindWindowExW(nullptr, box, L"#32770", nullptr)) != nullptr) {
            DWORD process = 0;
            GetWindowThreadProcessId(box, &process);
            // Skips dialogs of other processes and boxes not yet shown.
            if (process != GetCurrentProcessId() || !IsWindowVisible(box))
                continue;
            GetWindowTextW(box, seen->caption, 64);
            seen->found = true;
            // Posted rather than sent, so the helper never waits on the box's thread; IDOK closes
            // the box as if OK were pressed.
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            return true;
        }
        return false;
    });
    return 0;
}

BoxSeen ShowAndAnswer(CXTPResourceManager& manager, const wchar_t* text, UINT flags, int& result)
{
    BoxSeen seen;
    // seen lives on this stack, so the thread is waited for, up to 90 seconds, before it is
    // returned.
    UniqueKernelHandle helper(CreateThread(nullptr, 0, AnswerMessageBox, &seen, 0, nullptr));
    result = manager.ShowMessageBox(text, flags);
    WaitForSingleObject(helper.Get(), 90000);
    return seen;
}

// The application's message box, noting the flags it is asked with before it shows the box.
class CRecordingApp : public CWinApp {
public:
    // The application name becomes the message box caption checked below.
    CRecordingApp() : CWinApp(L"Resource Manager Tests") {}
    // Records the flags the framework receives, then shows the box as usual.
    int DoMessageBox(const wchar_t* prompt, UINT type, UINT promptId) override
    {
        askedType = type;
        return CWinApp::DoMessageBox(prompt, type, promptId);
    }
    UINT askedType = 0;
};

TEST(ResourceManager, MessageBoxesAreTheFrameworksWithRightToLeftReadingForHebrew)
{
    CRecordingApp app;
    CXTPResourceManager manager;
    int result = 0;
    const BoxSeen english = ShowAndAnswer(manager, L"Saved.", MB_OKCANCEL | MB_ICONINFORMATION, result);
    EXPECT_EQ(IDOK, result);
    ASSERT_TRUE(english.found);
    EXPECT_EQ("Resource Manager Tests", Utf8(english.caption)) << "the framework's caption";
    // For English the flags reach the framework unchanged.
    EXPECT_EQ(UINT{MB_OKCANCEL | MB_ICONINFORMATION}, app.askedType);

    // Wine's message box shows no trace of right-to-left reading in its styles, so the flag is
    // checked where the framework receives it.
    for (const WORD language : {WORD{0x040D}, WORD{0x0401}}) {
        manager.SetResourceLanguage(language);
        const BoxSeen rtl = ShowAndAnswer(manager, L"Saved.", MB_OK | MB_ICONINFORMATION, result);
        EXPECT_EQ(IDOK, result);
        EXPECT_TRUE(rtl.found);
        // Hebrew and Arabic add MB_RTLREADING to the flags the framework receives.
        EXPECT_EQ(UINT{MB_OK | MB_ICONINFORMATION | MB_RTLREADING}, app.askedType) << language;
    }
}

int IconWidth(HICON icon)
{
    // GetIconInfo hands back copies of the icon's bitmaps, which the caller must delete. A null or
    // invalid icon gives 0.
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info))
        return 0;
    BITMAP bitmap{};
    // The width is read from the mask bitmap.
    GetObjectW(info.hbmMask, sizeof(bitmap), &bitmap);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

TEST(ResourceManager, IconsBySizeAndDialogTemplates)
{
    CXTPResourceManager manager;
    EXPECT_EQ(nullptr, manager.LoadIcon(500, 16, 16)) << "not among the program's resources";
    EXPECT_EQ(nullptr, manager.LoadDialogTemplate(600));

    ResourceModuleScope module(L"toolkit-resources-russian.dll");
    for (const int size : {16, 32}) {
        // The icon of the requested size is picked from the group, so the width is 16 or 32 to
        // match.
        const HICON loaded = manager.LoadIcon(500, size, size);
        EXPECT_EQ(size, IconWidth(loaded));
        DestroyIcon(loaded);
        const HICON made = manager.CreateIconFromResource(module.Get(), MAKEINTRESOURCEW(500), size, size);
        EXPECT_EQ(size, IconWidth(made));
        DestroyIcon(made);
    }
    EXPECT_EQ(nullptr, manager.CreateIconFromResource(module.Get(), MAKEINTRESOURCEW(501), 16, 16));
    EXPECT_EQ(nullptr, manager.LoadIcon(501, 16, 16));

    // DLGTEMPLATEEX keeps the width at byte 22.
    auto width = [](LPCDLGTEMPLATE dialog) {
        WORD cx = 0;
        std::memcpy(&cx, reinterpret_cast<const BYTE*>(dialog) + 22, sizeof(cx));
        return cx;
    };
    ASSERT_NE(nullptr, manager.LoadDialogTemplate(600));
    // Template 600 comes from the module (width 120) and 602 from the program (width 100); 603 is
    // in neither.
    EXPECT_EQ(120, width(manager.LoadDialogTemplate(600)));
    ASSERT_NE(nullptr, manager.LoadDialogTemplate(601)) << "the Russian dialog";
    ASSERT_NE(nullptr, manager.LoadDialogTemplate(602)) << "from the program";
    EXPECT_EQ(100, width(manager.LoadDialogTemplate(602)));
    EXPECT_EQ(nullptr, manager.LoadDialogTemplate(603));

    HMODULE where = nullptr;
    // Type 5 is RT_DIALOG. where is set to the module that holds the resource, or null when none
    // does.
    EXPECT_NE(nullptr, FindResourceInModules(where, MAKEINTRESOURCEW(600), MAKEINTRESOURCEW(5)));
    EXPECT_EQ(module.Get(), where);
    EXPECT_NE(nullptr, FindResourceInModules(where, MAKEINTRESOURCEW(602), MAKEINTRESOURCEW(5)));
    EXPECT_EQ(GetModuleHandleW(nullptr), where);
    EXPECT_EQ(nullptr, FindResourceInModules(where, MAKEINTRESOURCEW(603), MAKEINTRESOURCEW(5)));
    EXPECT_EQ(nullptr, where);

    EXPECT_EQ(nullptr, manager.LoadCursor(9970)) << "neither has the cursor";
}

// Icon groups written into a copy of the fixture library: one well formed, one whose count claims
// more members than its bytes hold.
TEST(ResourceManager, AnIconGroupThatClaimsMoreMembersThanItHoldsIsRefused)
{
    testsupport::ScratchFolder folder;
    const CString copy = folder / L"icons.dll";
    // The resources are written into a copy, so the shared fixture library stays unchanged.
    ASSERT_TRUE(CopyFileW(FixtureLibrary(L"toolkit-resources-english.dll"), copy, FALSE));
    std::vector<BYTE> group;
    {
        UniqueModule original(LoadLibraryW(FixtureLibrary(L"toolkit-resources-english.dll")));
        // Type 14 is RT_GROUP_ICON. A group is a 6-byte header, whose bytes 4-5 hold the member
        // count, followed by 14 bytes per member.
        const HRSRC found = FindResourceW(original.Get(), MAKEINTRESOURCEW(500), MAKEINTRESOURCEW(14));
        ASSERT_NE(nullptr, found);
        const BYTE* bytes = static_cast<const BYTE*>(LockResource(LoadResource(original.Get(), found)));
        group.assign(bytes, bytes + 6 + 14);   // the header and the first member only
    }
    // Count 1, little-endian, matching the single member kept.
    group[4] = 1;
    group[5] = 0;
    std::vector<BYTE> lying = group;
    // The claim of 200 members would need 6 + 200 * 14 bytes, but only 20 are present.
    lying[4] = 200;   // two hundred members in twenty bytes
    const HANDLE update = BeginUpdateResourceW(copy, FALSE);
    ASSERT_NE(nullptr, update);
    const WORD english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    ASSERT_TRUE(UpdateResourceW(update, MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(503), english, group.data(),
                                static_cast<DWORD>(group.size())));
    ASSERT_TRUE(UpdateResourceW(update, MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(502), english, lying.data(),
                                static_cast<DWORD>(lying.size())));
    // FALSE means the updates are written to the file rather than discarded.
    ASSERT_TRUE(EndUpdateResourceW(update, FALSE));

    UniqueModule module(LoadLibraryW(copy));
    ASSERT_NE(nullptr, module.Get());
    CXTPResourceManager manager;
    const HICON whole = manager.CreateIconFromResource(module.Get(), MAKEINTRESOURCEW(503), 16, 16);
    EXPECT_NE(nullptr, whole) << "a group of one member";
    DestroyIcon(whole);
    // The group that claims more members than its bytes hold yields no icon.
    EXPECT_EQ(nullptr, manager.CreateIconFromResource(module.Get(), MAKEINTRESOURCEW(502), 16, 16));
}

TEST(ResourceManager, AnOwnedResourceFileIsForgottenWhenFreed)
{
    CXTPResourceManager manager;
    const CString path = FixtureLibrary(L"toolkit-resources-english.dll");
    // The manager loads the file itself and installs it as the process-wide resource module.
    ASSERT_TRUE(manager.SetResourceFile(path));
    const HMODULE module = CXTPResourceManager::GetResourceModule();
    ASSERT_NE(nullptr, module);
    CString text;
    EXPECT_TRUE(manager.LoadStringTo(text, 100));
    // Freeing both unloads the library and clears the module, so no later lookup reaches freed
    // memory.
    manager.FreeResourceModule();
    EXPECT_EQ(nullptr, CXTPResourceManager::GetResourceModule()) << "no lookups into a freed library";
    // GetModuleHandle by path finds nothing, so the library is no longer loaded.
    EXPECT_EQ(nullptr, GetModuleHandleW(path));
    EXPECT_FALSE(manager.LoadStringTo(text, 100));
    EXPECT_FALSE(manager.SetResourceFile(FixtureLibrary(L"no-such-library.dll")));
    // GetResourceManager returns the same object on every call.
    EXPECT_EQ(GetResourceManager(), GetResourceManager());
}

} // namespace
