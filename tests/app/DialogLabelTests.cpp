// Every dialog template of the program, as linked into this test: each is created from its bytes
// with a dialog procedure that does nothing, so what is checked comes from the template and its
// font alone (no program state, no texts set at run time). Each caption (static texts, group
// boxes, check boxes, radio and push buttons) is measured with the font the dialog gave its
// controls, with the line breaking the control itself uses, and must fit its control; and no two
// shown controls overlap, but for a group box and what it holds and an up-down control on its
// buddy's edge. Every writable single-line box takes a typed text far wider than itself. The
// templates' own styles, and those of their lists, trees, edits and buttons, are read from the
// template bytes.

#include "resources/app/AppResource.h"
#include "resources/app/ScriptsResource.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// Room a group box's caption needs beside its text: the frame's line shows on both sides of it.
constexpr int kGroupCaptionMargin = 8;    // pixels, each side
// Between a check box's or radio button's glyph and its text.
constexpr int kCheckTextGap = 4;    // pixels

struct DialogTemplate {
    int id = 0;
    const void* bytes = nullptr;    // not owned: the module's resource data
};

BOOL CALLBACK CollectDialog(HMODULE module, LPCWSTR, LPWSTR name, LONG_PTR param)
{
    // Templates are numbered in this program; a named one would be a mistake the walk reports.
    auto* templates = reinterpret_cast<std::vector<DialogTemplate>*>(param);
    DialogTemplate entry;
    entry.id = IS_INTRESOURCE(name) ? static_cast<int>(reinterpret_cast<ULONG_PTR>(name)) : -1;
    if (HRSRC found = ::FindResourceW(module, name, RT_DIALOG))
        if (HGLOBAL loaded = ::LoadResource(module, found))
            entry.bytes = ::LockResource(loaded);
    templates->push_back(entry);
    return TRUE;
}

INT_PTR CALLBACK InertDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

// What one caption needs against what its control offers, in pixels.
struct Caption {
    HWND control = nullptr;
    std::wstring text;
    UINT format = 0;      // DrawText flags the control draws with
    int room = 0;         // width the text may take
    int height = 0;       // height the text may take
    int reserved = 0;     // pixels of the control that are not the text's (glyph, frame)
};

// The caption a control shows and how it lays it out; false for controls without a caption to
// measure (pictures, frames, edits, empty texts).
bool DescribeCaption(HWND control, Caption& caption)
{
    caption.control = control;
    caption.text = std::wstring(static_cast<size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
    caption.text.resize(static_cast<size_t>(::GetWindowTextW(control, caption.text.data(),
                                                             static_cast<int>(caption.text.size()))));
    if (caption.text.empty())
        return false;
    RECT client{};
    ::GetClientRect(control, &client);
    caption.room = client.right;
    caption.height = client.bottom;
    const LONG style = ::GetWindowLongW(control, GWL_STYLE);
    const std::wstring className = ClassOf(control);
    if (::lstrcmpiW(className.c_str(), WC_STATICW) == 0) {
        if (style & SS_ELLIPSISMASK)
            return false;    // cut with an ellipsis on purpose
        caption.format = DT_EXPANDTABS | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
        switch (style & SS_TYPEMASK) {
        case SS_LEFT:
        case SS_CENTER:
        case SS_RIGHT:
            caption.format |= DT_WORDBREAK;
            return true;
        case SS_LEFTNOWORDWRAP:
            return true;
        case SS_SIMPLE:
            caption.format |= DT_SINGLELINE;
            return true;
        default:
            return false;
        }
    }
    if (::lstrcmpiW(className.c_str(), WC_BUTTONW) != 0)
        return false;
    caption.format = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    if (style & (BS_BITMAP | BS_ICON))
        return false;
    switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
        // the raised edge on both sides, and as much again for the focus rectangle inside it
        caption.reserved = 4 * ::GetSystemMetrics(SM_CXEDGE);
        return true;
    case BS_GROUPBOX:
        caption.format = DT_SINGLELINE;
        caption.reserved = 2 * kGroupCaptionMargin;
        return true;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        if (style & BS_PUSHLIKE)
            return false;
        caption.reserved = ::GetSystemMetrics(SM_CXMENUCHECK) + kCheckTextGap;
        return true;
    default:
        return false;
    }
}

// The size the caption's text takes in the control's font, broken into lines as the control
// breaks it within its room.
SIZE Measure(const Caption& caption, HFONT font)
{
    HDC dc = ::GetDC(caption.control);
    HGDIOBJ old = ::SelectObject(dc, font);
    RECT rect{0, 0, caption.room - caption.reserved, 0};
    ::DrawTextW(dc, caption.text.c_str(), -1, &rect, caption.format | DT_CALCRECT);
    ::SelectObject(dc, old);
    ::ReleaseDC(caption.control, dc);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

std::string Describe(int dialogId, HWND dialog, const Caption& caption, SIZE needed)
{
    wchar_t title[128] = {};
    ::GetWindowTextW(dialog, title, 128);
    std::ostringstream out;
    out << "dialog " << dialogId << " (\"" << Utf8(title) << "\"), control " << ::GetDlgCtrlID(caption.control)
        << " (" << Utf8(ClassOf(caption.control)) << ") \"" << Utf8(caption.text) << "\": the text needs "
        << needed.cx + caption.reserved << "x" << needed.cy << " px, the control has " << caption.room << "x"
        << caption.height;
    return out.str();
}

bool IsGroupBox(HWND control)
{
    return ::lstrcmpiW(ClassOf(control).c_str(), WC_BUTTONW) == 0 &&
           (::GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// An up-down control sits on its buddy's border by design.
bool AreBuddies(HWND a, HWND b)
{
    const auto buddyOf = [](HWND control) {
        return ::lstrcmpiW(ClassOf(control).c_str(), UPDOWN_CLASSW) == 0
                   ? reinterpret_cast<HWND>(::SendMessageW(control, UDM_GETBUDDY, 0, 0))
                   : nullptr;
    };
    return buddyOf(a) == b || buddyOf(b) == a;
}

void ExpectNoOverlaps(int dialogId, HWND dialog)
{
    std::vector<HWND> shown;
    for (HWND control = ::GetWindow(dialog, GW_CHILD); control; control = ::GetWindow(control, GW_HWNDNEXT))
        if ((::GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) && !IsGroupBox(control))
            shown.push_back(control);
    for (size_t i = 0; i < shown.size(); ++i) {
        for (size_t j = i + 1; j < shown.size(); ++j) {
            RECT a{}, b{}, common{};
            ::GetWindowRect(shown[i], &a);
            ::GetWindowRect(shown[j], &b);
            EXPECT_TRUE(!::IntersectRect(&common, &a, &b) || AreBuddies(shown[i], shown[j]))
                << "dialog " << dialogId << ": controls " << ::GetDlgCtrlID(shown[i]) << " and "
                << ::GetDlgCtrlID(shown[j]) << " overlap";
        }
    }
}

class DialogLabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        INITCOMMONCONTROLSEX classes{sizeof(classes), 0xFF};
        ASSERT_TRUE(::InitCommonControlsEx(&classes));
        // Child templates (panels, wizard and sheet pages) need a parent; it is never shown.
        host = ::CreateWindowExW(0, WC_STATICW, L"host", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override
    {
        if (host)
            ::DestroyWindow(host);
    }
    HWND host = nullptr;
};

TEST_F(DialogLabelTest, EveryCaptionOfEveryDialogFitsItsControlAndNoControlsOverlap)
{
    std::vector<DialogTemplate> templates;
    ::EnumResourceNamesW(::GetModuleHandleW(nullptr), RT_DIALOG, CollectDialog,
                         reinterpret_cast<LONG_PTR>(&templates));
    std::vector<int> ids;
    for (const DialogTemplate& entry : templates)
        ids.push_back(entry.id);
    // The walk reaches the dialogs whose labels were cut once.
    for (int id : {IDD_ABOUTBOX, IDD_SCRIPT_ACTION, IDD_BUILD_DIALOG, IDD_PACKAGE_PANEL})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << "dialog " << id << " is not linked in";

    int measured = 0;
    for (const DialogTemplate& entry : templates) {
        ASSERT_NE(entry.bytes, nullptr) << "dialog " << entry.id << " has no template";
        HWND dialog = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr),
                                                   static_cast<LPCDLGTEMPLATEW>(entry.bytes), host,
                                                   InertDialogProc, 0);
        const DWORD error = ::GetLastError();
        if (!dialog) {
            ADD_FAILURE() << "dialog " << entry.id << " could not be created (error " << error << ")";
            continue;
        }
        const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
        EXPECT_NE(font, nullptr) << "dialog " << entry.id << " has no font of its own";
        for (HWND control = ::GetWindow(dialog, GW_CHILD); control; control = ::GetWindow(control, GW_HWNDNEXT)) {
            Caption caption;
            if (!DescribeCaption(control, caption))
                continue;
            const SIZE needed = Measure(caption, font);
            ++measured;
            EXPECT_TRUE(needed.cx <= caption.room - caption.reserved && needed.cy <= caption.height)
                << Describe(entry.id, dialog, caption, needed);
        }
        ExpectNoOverlaps(entry.id, dialog);
        ::DestroyWindow(dialog);
    }
    EXPECT_GT(measured, 50) << "the walk found too few captions to mean anything";
}

// ---- typing into the single-line boxes ----

// The writable single-line boxes of the templates, by template. Each is given a text as a user
// types it (WM_CHAR, character by character) that is far wider than the box: a single-line box
// without automatic horizontal scrolling refuses every character that would run past its right
// edge, so a path or a condition longer than the box could not be entered at all (the list-item
// box could not reach its 255 characters).
struct TypedBoxes {
    int dialog;
    std::vector<int> boxes;
};

const TypedBoxes kTypedBoxes[] = {
    {IDD_SCRIPT_PANEL, {IDC_SCRIPT_SETUP_PATH, IDC_SCRIPT_ARGUMENTS}},
    {IDD_PACKAGE_PANEL,
     {IDC_PRODUCT_NAME, IDC_PRODUCT_VERSION, IDC_COMPANY_NAME, IDC_SUPPORT_URL, IDC_SUPPORT_PHONE, IDC_COMMENT,
      IDC_LAUNCH_CONDITION}},
    {IDD_ARGS_DIALOG, {IDC_ARGUMENTS}},
    {IDD_BUILD_DIALOG, {IDC_OUTPUT_FOLDER, IDC_OUTPUT_FILE_NAME}},
    {IDD_SCRIPT_ACTION, {IDC_ACTION_TEXT, IDC_ACTION_DELAY}},
    {IDD_FILE_DIALOG, {IDC_ENTRY_NAME, IDC_FILE_CONDITION}},
    {IDD_SHORTCUT_DIALOG, {IDC_ENTRY_NAME, IDC_SHORTCUT_TARGET, IDC_SHORTCUT_DIRECTORY, IDC_SHORTCUT_ARGUMENTS}},
    {IDD_PROJECT_PANEL, {IDC_PROJECT_NAME, IDC_PROJECT_CONDITIONS, IDC_PROJECT_DESCRIPTION}},
    {IDD_REG_KEY, {IDC_REG_NAME, IDC_REG_CONDITION}},
    {IDD_REG_VALUE, {IDC_REG_NAME, IDC_REG_VALUE, IDC_REG_CONDITION}},
    {IDD_WIZARD_START, {IDC_PROJECT_NAME, IDC_PROJECT_LOCATION, IDC_INSTALLER_PATH}},
    {IDD_WIZARD_PARAMS, {IDC_INSTALL_ARGUMENTS, IDC_UNINSTALL_ARGUMENTS}},
    {IDD_EDIT_ITEM, {IDC_ITEM_TEXT}},
};

bool IsWritableSingleLineBox(HWND control)
{
    const LONG style = ::GetWindowLongW(control, GWL_STYLE);
    return ::lstrcmpiW(ClassOf(control).c_str(), WC_EDITW) == 0 && !(style & (ES_MULTILINE | ES_READONLY));
}

// Pixels a text takes in the box's own font.
int TextWidth(HWND box, const std::wstring& text)
{
    HDC dc = ::GetDC(box);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(box, WM_GETFONT, 0, 0)));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(box, dc);
    return size.cx;
}

// ---- styles read from the template bytes ----

// What a template gives a window: its styles, and for a control its class (the name, or the
// predefined class's number as "#0x80").
struct TemplateStyle {
    DWORD style = 0;
    DWORD exStyle = 0;
    std::wstring className;
};

// Steps over a name-or-number field of a template; the name's text, or "#<number>" for a number.
std::wstring ReadNameOrNumber(const BYTE*& at)
{
    const auto* words = reinterpret_cast<const WORD*>(at);
    if (words[0] == 0) {
        at += sizeof(WORD);
        return {};
    }
    if (words[0] == 0xFFFF) {
        at += 2 * sizeof(WORD);
        return L"#" + std::to_wstring(words[1]);
    }
    std::wstring text(reinterpret_cast<const wchar_t*>(at));
    at += (text.size() + 1) * sizeof(wchar_t);
    return text;
}

const BYTE* AlignToDword(const BYTE* at, const BYTE* base)
{
    return base + ((at - base + 3) & ~static_cast<ptrdiff_t>(3));
}

// The extended template's own styles under id 0, and each control's under its id.
std::map<int, TemplateStyle> ReadTemplateStyles(const void* bytes)
{
    std::map<int, TemplateStyle> styles;
    const auto* base = static_cast<const BYTE*>(bytes);
    const auto* words = reinterpret_cast<const WORD*>(base);
    if (words[0] != 1 || words[1] != 0xFFFF)
        return styles;    // the program's templates are all extended ones
    TemplateStyle dialog;
    std::memcpy(&dialog.exStyle, base + 8, sizeof(DWORD));
    std::memcpy(&dialog.style, base + 12, sizeof(DWORD));
    WORD count = 0;
    std::memcpy(&count, base + 16, sizeof(WORD));
    const BYTE* at = base + 26;
    ReadNameOrNumber(at);    // menu
    ReadNameOrNumber(at);    // class
    ReadNameOrNumber(at);    // title
    if (dialog.style & (DS_SETFONT | DS_SHELLFONT)) {
        at += 2 * sizeof(WORD) + 2;    // point size, weight, italic, character set
        ReadNameOrNumber(at);          // typeface
    }
    styles[0] = dialog;
    for (WORD i = 0; i < count; ++i) {
        at = AlignToDword(at, base);
        TemplateStyle control;
        std::memcpy(&control.exStyle, at + 4, sizeof(DWORD));
        std::memcpy(&control.style, at + 8, sizeof(DWORD));
        DWORD id = 0;
        std::memcpy(&id, at + 20, sizeof(DWORD));
        at += 24;
        control.className = ReadNameOrNumber(at);
        ReadNameOrNumber(at);    // text
        WORD extra = 0;
        std::memcpy(&extra, at, sizeof(WORD));
        at += sizeof(WORD) + extra;
        styles[static_cast<int>(id)] = control;
    }
    return styles;
}

const void* TemplateBytes(int id)
{
    HMODULE module = ::GetModuleHandleW(nullptr);
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    return loaded ? ::LockResource(loaded) : nullptr;
}

// The bits each check compares. A control's own style bits are the low word; the frame and
// scroll bars are the window's. Whether a control is shown, takes the focus by Tab or starts a
// group is the template's layout, not a style of the control, and is left out.
constexpr DWORD kControlBits = 0xFFFF | WS_BORDER | WS_VSCROLL | WS_HSCROLL;
// An edit's own bits: an edit box always has its frame, so the border is not compared.
constexpr DWORD kEditBits = 0xFFFF | WS_VSCROLL | WS_HSCROLL;
constexpr DWORD kTemplateBits = WS_POPUP | WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME |
                                DS_FIXEDSYS | DS_CONTROL | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

} // namespace

TEST_F(DialogLabelTest, EverySingleLineBoxTakesTypedTextFarWiderThanItself)
{
    // digits, which the number box takes as well
    std::wstring typed;
    for (int i = 0; i < 300; ++i)
        typed += static_cast<wchar_t>(L'0' + i % 10);
    std::vector<DialogTemplate> templates;
    ::EnumResourceNamesW(::GetModuleHandleW(nullptr), RT_DIALOG, CollectDialog,
                         reinterpret_cast<LONG_PTR>(&templates));
    for (const TypedBoxes& entry : kTypedBoxes)
        EXPECT_TRUE(std::any_of(templates.begin(), templates.end(),
                                [&](const DialogTemplate& t) { return t.id == entry.dialog; }))
            << "dialog " << entry.dialog << " is not linked in";
    for (const DialogTemplate& entry : templates) {
        const auto listed = std::find_if(std::begin(kTypedBoxes), std::end(kTypedBoxes),
                                         [&](const TypedBoxes& boxes) { return boxes.dialog == entry.id; });
        const std::vector<int> boxes = listed != std::end(kTypedBoxes) ? listed->boxes : std::vector<int>{};
        HWND dialog = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr),
                                                   static_cast<LPCDLGTEMPLATEW>(entry.bytes), host, InertDialogProc, 0);
        ASSERT_NE(dialog, nullptr) << "dialog " << entry.id;
        // every writable single-line box of the template is one of the list
        for (HWND control = ::GetWindow(dialog, GW_CHILD); control; control = ::GetWindow(control, GW_HWNDNEXT))
            EXPECT_TRUE(!IsWritableSingleLineBox(control) ||
                        std::find(boxes.begin(), boxes.end(), ::GetDlgCtrlID(control)) != boxes.end())
                << "dialog " << entry.id << ": box " << ::GetDlgCtrlID(control) << " is not in the list";
        for (int id : boxes) {
            HWND box = ::GetDlgItem(dialog, id);
            if (!box || !IsWritableSingleLineBox(box)) {
                ADD_FAILURE() << "dialog " << entry.id << " has no writable single-line box " << id;
                continue;
            }
            RECT client{};
            ::GetClientRect(box, &client);
            ASSERT_GT(TextWidth(box, typed), 2 * client.right)
                << "dialog " << entry.id << ", box " << id << ": the text is not wider than the box";
            for (wchar_t c : typed)
                ::SendMessageW(box, WM_CHAR, c, 1);
            EXPECT_EQ(::GetWindowTextLengthW(box), static_cast<int>(typed.size()))
                << "dialog " << entry.id << ", box " << id << " (" << client.right
                << " px wide) took only what fits in it";
        }
        ::DestroyWindow(dialog);
    }
}

// The styles that the templates' descriptions give their windows and controls, bit for bit
// within the bits compared; nothing more and nothing less. Where a template carries a bit more,
// the row says what it keeps from going wrong.
TEST(DialogTemplateStyles, TemplatesAndTheirControlsCarryTheirGivenStyles)
{
    struct Row {
        int dialog;
        int control;    // 0: the template's own style
        DWORD bits;
        DWORD expected;
    };
    const Row rows[] = {
        // the panels: child dialogs that are controls of the window hosting them (a panel that
        // were not would take the focus into its first box as it is made, hidden: the keys typed
        // next would land in a box nobody sees)
        {IDD_PACKAGE_PANEL, 0, kTemplateBits, WS_CHILD | DS_CONTROL},
        {IDD_PROJECT_PANEL, 0, kTemplateBits, WS_CHILD | DS_CONTROL},
        // the install-script panel's step list shares its image list, which the panel owns (a
        // list that did not would destroy it with itself, and the panel again)
        {IDD_SCRIPT_PANEL, 0, kTemplateBits, WS_CHILD | DS_CONTROL},
        {IDD_SCRIPT_PANEL, IDC_SCRIPT_STEPS, kControlBits,
         LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | WS_BORDER},
        {IDD_SCRIPT_PANEL, IDC_SCRIPT_HEADER, kControlBits, SS_LEFT | SS_NOTIFY},
        // the recorder and the step editor: popups with a caption, a system menu and a modal frame
        {IDD_SCRIPT_FINDER, 0, kTemplateBits, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME},
        {IDD_SCRIPT_ACTION, 0, kTemplateBits, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME},
        {IDD_SCRIPT_ACTION, IDC_ACTION_CLICK, BS_TYPEMASK, BS_AUTORADIOBUTTON},
        {IDD_SCRIPT_ACTION, IDC_ACTION_SET_TEXT, BS_TYPEMASK, BS_AUTORADIOBUTTON},
        {IDD_SCRIPT_ACTION, IDC_ACTION_SELECT, BS_TYPEMASK, BS_AUTORADIOBUTTON},
        {IDD_SCRIPT_ACTION, IDC_ACTION_UNSELECT, BS_TYPEMASK, BS_AUTORADIOBUTTON},
        // typed text runs on past the box's width (a box without it takes no more than it shows)
        {IDD_SCRIPT_ACTION, IDC_ACTION_TEXT, kEditBits, ES_LEFT | ES_AUTOHSCROLL},
        {IDD_SCRIPT_ACTION, IDC_ACTION_DELAY, kEditBits, ES_LEFT | ES_NUMBER | ES_AUTOHSCROLL},
        {IDD_SCRIPT_ACTION, IDC_ACTION_DELAY_SPIN, kControlBits,
         UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS},
        {IDD_SCRIPT_ACTION, IDC_ACTION_CONTINUE, BS_TYPEMASK, BS_AUTOCHECKBOX},
        {IDD_SCRIPT_ACTION, IDC_ACTION_CONTROL_TYPE, kEditBits, ES_LEFT | ES_READONLY},
        // the registry dialogs; the large editor is a sizable tool window whose box also scrolls
        // down (a box without it takes no line past the last one it shows)
        {IDD_REG_KEY, 0, kTemplateBits, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME},
        {IDD_REG_KEY, IDC_REG_ALWAYS_CREATE, BS_TYPEMASK, BS_AUTOCHECKBOX},
        {IDD_REG_KEY, IDC_REG_DELETE_AT_UNINSTALL, BS_TYPEMASK, BS_AUTOCHECKBOX},
        {IDD_REG_VALUE, 0, kTemplateBits, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME},
        {IDD_EDIT_VALUE, 0, kTemplateBits, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME},
        {IDD_EDIT_VALUE, IDC_EDIT_VALUE_TEXT, kControlBits,
         ES_LEFT | ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL | WS_BORDER | WS_VSCROLL},
        {IDD_EDIT_VALUE, IDOK, BS_TYPEMASK, BS_PUSHBUTTON},
        {IDD_EDIT_VALUE, IDCANCEL, BS_TYPEMASK, BS_PUSHBUTTON},
        // the system folders in the table's order; the dropped list shows fewer rows than there
        // are folders, and its scroll bar brings the last ones to the mouse
        {IDD_SYSTEM_FOLDER, IDC_SYSTEM_FOLDER_NAME, kControlBits, CBS_DROPDOWNLIST | WS_VSCROLL},
        // the monitor page's progress bar: a marquee, and no frame of its own
        {IDD_MONITOR_PAGE, IDC_MONITOR_PROGRESS, kControlBits, PBS_MARQUEE},
        // the monitoring filters: unsorted lists that notify; a filter longer than the box shows a
        // scroll bar that brings its last entries to the mouse
        {IDD_FILE_FILTERS, IDC_FILTER_LIST, kControlBits, LBS_NOTIFY | WS_VSCROLL},
        {IDD_REGISTRY_FILTERS, IDC_FILTER_LIST, kControlBits, LBS_NOTIFY | WS_VSCROLL},
        // the lists below share the image lists their dialogs own (see the step list)
        {IDD_INSTALLED_PROGRAMS, IDC_PROGRAMS_LIST, kControlBits,
         LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_SORTASCENDING | LVS_SHAREIMAGELISTS},
        {IDD_BROWSE_FILES, IDC_PICKER_TREE, kControlBits, TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS},
        {IDD_BROWSE_FILES, IDC_PICKER_LIST, kControlBits,
         LVS_REPORT | LVS_SINGLESEL | LVS_SORTASCENDING | LVS_SHAREIMAGELISTS},
        {IDD_BROWSE_FOLDER, IDC_PICKER_TREE, kControlBits, TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS},
        {IDD_SELECT_ICON, IDC_ICON_LIST, kControlBits, LVS_ICON | LVS_ALIGNLEFT | LVS_SHAREIMAGELISTS},
        {IDD_SELECT_ICON, IDC_ICON_FILE, kEditBits, ES_LEFT | ES_READONLY},
    };
    std::map<int, std::map<int, TemplateStyle>> templates;
    for (const Row& row : rows) {
        if (!templates.count(row.dialog)) {
            const void* bytes = TemplateBytes(row.dialog);
            ASSERT_NE(bytes, nullptr) << "dialog " << row.dialog << " is not linked in";
            templates[row.dialog] = ReadTemplateStyles(bytes);
        }
        const auto& controls = templates[row.dialog];
        const auto found = controls.find(row.control);
        if (found == controls.end()) {
            ADD_FAILURE() << "dialog " << row.dialog << " has no control " << row.control;
            continue;
        }
        const DWORD shown = found->second.style & row.bits;
        EXPECT_EQ(shown, row.expected) << "dialog " << row.dialog << ", control " << row.control << std::hex
                                       << ": has 0x" << shown << ", is given 0x" << row.expected << " (more: 0x"
                                       << (shown & ~row.expected) << ", missing: 0x" << (row.expected & ~shown)
                                       << ")";
    }
    // the large value editor is a tool window
    EXPECT_TRUE(templates[IDD_EDIT_VALUE][0].exStyle & WS_EX_TOOLWINDOW);
}
