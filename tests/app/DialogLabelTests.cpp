// Every dialog template of the program, as linked into this test: each is created from its bytes
// with a dialog procedure that does nothing, so what is checked comes from the template and its
// font alone (no program state, no texts set at run time). Each caption (static texts, group
// boxes, check boxes, radio and push buttons) is measured with the font the dialog gave its
// controls, with the line breaking the control itself uses, and must fit its control; and no two
// shown controls overlap, but for a group box and what it holds and an up-down control on its
// buddy's edge.

#include "resources/app/AppResource.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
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

} // namespace
