// The visual-styles wrapper over the prefix's own uxtheme, over a table without a library, and
// the two window-manager calls.

#include "toolkit/foundation/XTPWinThemeWrapper.h"

#include "toolkit/foundation/XTPGuardedCall.h"
#include "toolkit/foundation/XTPModuleHandle.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts calls to CountingClose; the first test zeroes it only after building its table, so the
// count starts from the wrapper's own calls.
int g_closeCalls = 0;
// Must be set before CountingClose runs, since CountingClose calls through it without a check.
HRESULT(WINAPI* g_realClose)(HTHEME) = nullptr;

// Forwards to the real uxtheme export, so each theme handle is still released while the call is
// counted.
HRESULT WINAPI CountingClose(HTHEME theme)
{
    ++g_closeCalls;
    return g_realClose(theme);
}

// Throws a plain int, so a C++ exception from an entry can be checked to come back as E_FAIL.
HRESULT WINAPI ThrowingDraw(HTHEME, HDC, int, int, const RECT*, const RECT*)
{
    throw 42;
}

// Goes through void* because SetEntry and CXTPDwmApi take FARPROC, while the fakes have their own
// signatures.
template <class Fn>
FARPROC AsProc(Fn fn)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(fn));
}

// The module that table A holds; the first test asserts that it is present.
HMODULE UxTheme()
{
    return GetWinThemeTableA().GetModule();
}

// Looks the name up in table A's module and returns null if it is missing, so callers assert on
// the result before calling it.
template <class Fn>
Fn Export(const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(UxTheme(), name)));
}

// Traces the close count: BUTTON opens with 0 closes, SCROLLBAR closes BUTTON (1), the failed open
// closes SCROLLBAR (2), and the destructor closes PROGRESS (3).
TEST(WinThemeWrapper, OpensTheSystemThemeAndClosesTheFirstClassOnASecondOpen)
{
    ASSERT_NE(nullptr, UxTheme()) << "the prefix has uxtheme.dll";
    g_realClose = Export<HRESULT(WINAPI*)(HTHEME)>("CloseThemeData");
    ASSERT_NE(nullptr, g_realClose);
    auto table = std::make_unique<CXTPWinThemeTable>(UxTheme(), GetComCtlVersion());
    // The entry is swapped before the table is moved into the wrapper, so every close the wrapper
    // makes goes through CountingClose.
    table->SetEntry(CXTPWinThemeTable::EntryCloseThemeData, AsProc(&CountingClose));
    g_closeCalls = 0;
    {
        // The inner scope makes the destructor run before the count is checked after it.
        CXTPWinThemeWrapper wrapper(std::move(table));
        EXPECT_FALSE(wrapper.IsAppThemed()) << "no theme opened yet";
        ASSERT_TRUE(testsupport::VisualStyleOn());
        ASSERT_TRUE(wrapper.IsThemeActive()) << "the wrapper does not see the prefix's visual style";

        const HTHEME button = wrapper.OpenThemeData(nullptr, L"BUTTON");
        ASSERT_NE(nullptr, button);
        EXPECT_EQ(button, wrapper.GetThemeHandle());
        EXPECT_EQ(0, g_closeCalls) << "nothing was open";
        EXPECT_TRUE(wrapper.IsAppThemed());
        COLORREF color = 0;
        EXPECT_EQ(S_OK, wrapper.GetThemeColor(1 /* BP_PUSHBUTTON */, 1, 3803 /* TMT_TEXTCOLOR */, &color));

        const HTHEME scroll = wrapper.OpenThemeData(nullptr, L"SCROLLBAR");
        EXPECT_NE(nullptr, scroll);
        EXPECT_EQ(1, g_closeCalls) << "the BUTTON theme was closed first";

        // A failed open still closes the previous theme first and leaves no handle, so IsAppThemed
        // turns false again.
        EXPECT_EQ(nullptr, wrapper.OpenThemeData(nullptr, L"NoSuchClass"));
        EXPECT_EQ(2, g_closeCalls);
        EXPECT_EQ(nullptr, wrapper.GetThemeHandle());
        EXPECT_FALSE(wrapper.IsAppThemed());

        // Left open on purpose, so the only remaining close must come from the destructor.
        wrapper.OpenThemeData(nullptr, L"PROGRESS");
    }
    EXPECT_EQ(3, g_closeCalls) << "the destructor closed the open theme";
}

TEST(WinThemeWrapper, SharedTableBFollowsTheLibraryModule)
{
    CXTPWinThemeTable& tableB = GetWinThemeTableB();
    ASSERT_NE(nullptr, tableB.GetModule());
    const HMODULE loaded = GetModuleHandleA("UXTHEME.DLL");
    // Called through table A's module, so the expected value comes without touching table B.
    const BOOL active = Export<BOOL(WINAPI*)()>("IsThemeActive")();

    // Play an unload: the table forgets its module and every entry.
    ASSERT_NE(nullptr, tableB.GetEntry(CXTPWinThemeTable::EntryIsThemeActive));
    // With a null module, the table drops every entry, as checked just below.
    tableB.RefreshModule(nullptr);
    EXPECT_EQ(nullptr, tableB.GetEntry(CXTPWinThemeTable::EntryIsThemeActive));

    // TRUE selects the shared table B, as the end of this test confirms.
    CXTPWinThemeWrapper refreshing(TRUE);
    EXPECT_EQ(active, refreshing.IsThemeActive()) << "without an open theme IsThemeActive refreshes";
    EXPECT_EQ(loaded, tableB.GetModule());

    tableB.RefreshModule(nullptr);
    wchar_t file[MAX_PATH] = {}, color[64] = {}, size[64] = {};
    const HRESULT named = refreshing.GetCurrentThemeName(file, MAX_PATH, color, 64, size, 64);
    EXPECT_EQ(loaded, tableB.GetModule()) << "GetCurrentThemeName refreshes first";
    // The theme name is only expected when a visual style is active.
    if (active) {
        EXPECT_EQ(S_OK, named);
    }

    if (active) {
        ASSERT_NE(nullptr, refreshing.OpenThemeData(nullptr, L"BUTTON"));
        tableB.RefreshModule(nullptr);
        // An open theme suppresses the refresh, so the emptied table answers FALSE.
        EXPECT_FALSE(refreshing.IsThemeActive()) << "with an open theme there is no refresh";
        refreshing.OpenThemeData(nullptr, L"BUTTON");   // refreshes, closes, opens again
        EXPECT_EQ(loaded, tableB.GetModule());
    }

    // Table A never refreshes.
    CXTPWinThemeTable& tableA = GetWinThemeTableA();
    // FALSE gives table A, which is never refreshed.
    CXTPWinThemeWrapper plain(FALSE);
    EXPECT_EQ(&tableA, &plain.GetTable());
    EXPECT_EQ(&tableB, &refreshing.GetTable());
}

TEST(WinThemeWrapper, ATableWithoutTheLibraryGivesEveryFailureValue)
{
    // A null module gives a table with no entries, yet it keeps the version it was given, which is
    // checked below.
    CXTPWinThemeWrapper wrapper(std::make_unique<CXTPWinThemeTable>(nullptr, 0x40000));
    HDC dc = CreateCompatibleDC(nullptr);
    RECT rect{0, 0, 10, 10};
    COLORREF color = 0;
    int value = 0;
    SIZE size{};
    HDC paintDc = nullptr;
    wchar_t name[32] = {};

    EXPECT_EQ(nullptr, wrapper.OpenThemeData(nullptr, L"BUTTON"));
    EXPECT_EQ(E_FAIL, wrapper.DrawThemeBackground(dc, 1, 1, &rect, nullptr));
    EXPECT_EQ(E_FAIL, wrapper.DrawThemeTextEx(dc, 1, 1, L"x", 1, 0, &rect, nullptr));
    EXPECT_EQ(E_FAIL, wrapper.GetThemeColor(1, 1, 3803, &color));
    EXPECT_EQ(E_FAIL, wrapper.GetThemeInt(1, 1, 2401, &value));
    EXPECT_EQ(E_FAIL, wrapper.GetThemePartSize(dc, 1, 1, &rect, TS_TRUE, &size));
    EXPECT_FALSE(wrapper.GetThemeSysBool(1001));
    EXPECT_EQ(E_FAIL, wrapper.GetCurrentThemeName(name, 32, name, 32, name, 32));
    EXPECT_FALSE(wrapper.IsAppThemed());
    EXPECT_FALSE(wrapper.IsThemeActive());
    EXPECT_EQ(nullptr, wrapper.BeginBufferedPaint(dc, &rect, BPBF_TOPDOWNDIB, nullptr, &paintDc));
    // These two return nothing; the test only needs them to return without a fault when the table
    // is empty.
    wrapper.EndBufferedPaint(nullptr, TRUE);
    wrapper.CloseThemeData();
    EXPECT_EQ(0x40000u, wrapper.GetTable().GetComCtlVersion());

    // An entry that throws is a failure too.
    wrapper.GetTable().SetEntry(CXTPWinThemeTable::EntryDrawThemeBackground,
                                AsProc(&ThrowingDraw));
    // The entry is now present but throws, and the call still gives E_FAIL rather than letting the
    // exception through.
    EXPECT_EQ(E_FAIL, wrapper.DrawThemeBackground(dc, 1, 1, &rect, nullptr));
    DeleteDC(dc);
}

// Entries that fault the ways a damaged library can: a read through a bad pointer, a trap, a
// division by zero and an exception the library raises itself.
HRESULT WINAPI ReadsThroughABadPointer(HTHEME, HDC, int, int, const RECT*, const RECT*)
{
    // volatile keeps the compiler from removing the read, so the access fault really happens.
    volatile int* const bad = reinterpret_cast<int*>(static_cast<uintptr_t>(0x10));
    return *bad;
}

HRESULT WINAPI Traps(HTHEME, HDC, int, int, const RECT*, const RECT*)
{
    // Ends in an illegal-instruction exception, which the row table expects.
    __builtin_trap();
}

// volatile stops the division from being folded at compile time, so it faults at run time.
volatile int g_zero = 0;
HRESULT WINAPI DividesByZero(HTHEME, HDC, int, int, const RECT*, const RECT*)
{
    return 100 / g_zero;
}

// The code passed here is the one the matching row expects to be recorded.
HRESULT WINAPI RaisesItsOwn(HTHEME, HDC, int, int, const RECT*, const RECT*)
{
    ::RaiseException(0xE0001234, 0, 0, nullptr);
    return S_OK;
}

// A well-behaved entry, installed after each fault to show that the wrapper still works.
HRESULT WINAPI Draws(HTHEME, HDC, int, int, const RECT*, const RECT*)
{
    return S_OK;
}

} // namespace

// A fault inside the library is the call's failure value, not the end of the process; the
// wrapper goes on working afterwards, and C++ exceptions are still failures too.
TEST(WinThemeWrapper, AFaultInsideTheLibraryIsAFailureValue)
{
    using DrawFn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, const RECT*, const RECT*);
    // One faulting entry per row; code 0 skips the check of the recorded exception.
    struct Row {
        const char* what;
        DrawFn entry;
        DWORD code;    // the structured exception expected, 0 for a C++ exception
    } rows[] = {
        {"read through a bad pointer", &ReadsThroughABadPointer, EXCEPTION_ACCESS_VIOLATION},
        {"trap", &Traps, EXCEPTION_ILLEGAL_INSTRUCTION},
        {"division by zero", &DividesByZero, EXCEPTION_INT_DIVIDE_BY_ZERO},
        {"exception raised by the library", &RaisesItsOwn, 0xE0001234},
        {"C++ exception", &ThrowingDraw, 0},
    };
    CXTPWinThemeWrapper wrapper(std::make_unique<CXTPWinThemeTable>(nullptr, 0x60000));
    HDC dc = CreateCompatibleDC(nullptr);
    RECT rect{0, 0, 10, 10};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        wrapper.GetTable().SetEntry(CXTPWinThemeTable::EntryDrawThemeBackground, AsProc(row.entry));
        // Every fault, structured or C++, must become the call's E_FAIL.
        EXPECT_EQ(E_FAIL, wrapper.DrawThemeBackground(dc, 1, 1, &rect, nullptr));
        if (row.code != 0) {
            // XTPLastGuardedException must hold the code of the structured exception the guard
            // caught.
            EXPECT_EQ(row.code, XTPLastGuardedException());
        }
        // The good entry replaces the faulting one before the next row, so each row starts from a
        // wrapper that has just faulted.
        wrapper.GetTable().SetEntry(CXTPWinThemeTable::EntryDrawThemeBackground, AsProc(&Draws));
        EXPECT_EQ(S_OK, wrapper.DrawThemeBackground(dc, 1, 1, &rect, nullptr)) << "a call after the fault";
    }
    DeleteDC(dc);

    // The window-manager calls are guarded the same way.
    CXTPDwmApi faulting(nullptr, AsProc(&ReadsThroughABadPointer));
    LRESULT result = 0;
    // The faulting entry comes back as FALSE, and the process goes on.
    EXPECT_FALSE(faulting.DefWindowProcOf(nullptr, WM_NCHITTEST, 0, 0, &result));
}

namespace {

// Filled by RecordMargins so the test can read back the order the wrapper passed.
MARGINS g_margins{};
HRESULT WINAPI RecordMargins(HWND, const MARGINS* margins)
{
    g_margins = *margins;
    return S_OK;
}

HRESULT WINAPI ThrowingExtend(HWND, const MARGINS*)
{
    throw 7;
}

TEST(DwmApi, PassesTheMarginsInRecordOrderAndFailsWithoutTheLibrary)
{
    // A null module with an explicit entry, so the call reaches RecordMargins.
    CXTPDwmApi fake(nullptr, AsProc(&RecordMargins));
    // The arguments 1, 2, 3, 4 must come out as left, right, top and bottom in MARGINS.
    EXPECT_EQ(S_OK, fake.ExtendFrameIntoClientAreaOf(nullptr, 1, 2, 3, 4));
    EXPECT_EQ(1, g_margins.cxLeftWidth);
    EXPECT_EQ(2, g_margins.cxRightWidth);
    EXPECT_EQ(3, g_margins.cyTopHeight);
    EXPECT_EQ(4, g_margins.cyBottomHeight);

    // The cast makes nullptr choose the constructor that takes only a module, which leaves every
    // entry empty.
    CXTPDwmApi missing(static_cast<HMODULE>(nullptr));
    // 7 is a marker value: a call that is not handled must leave result as it was.
    LRESULT result = 7;
    EXPECT_EQ(E_FAIL, missing.ExtendFrameIntoClientAreaOf(nullptr, 0, 0, 30, 0));
    EXPECT_FALSE(missing.DefWindowProcOf(nullptr, WM_NCHITTEST, 0, 0, &result)) << "not handled";
    EXPECT_EQ(7, result);

    CXTPDwmApi throwing(nullptr, AsProc(&ThrowingExtend));
    // A throwing entry here also becomes E_FAIL, like the theme calls.
    EXPECT_EQ(E_FAIL, throwing.ExtendFrameIntoClientAreaOf(nullptr, 0, 0, 30, 0));

    // The prefix's dwmapi is there, with composition off: the call reaches it and answers.
    EXPECT_NE(E_FAIL, CallDwmExtendFrameIntoClientArea(GetDesktopWindow(), 0, 0, 30, 0));
}

} // namespace
