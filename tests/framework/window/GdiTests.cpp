// Drawing objects on DIB sections: no window and no display needed. Pixels are read straight from
// the section's bits (RGB only: GDI leaves the alpha byte alone).

#include "framework/window/Dc.h"
#include "framework/window/ImageList.h"
#include "framework/window/Menu.h"
#include "framework/window/WinThread.h"
#include "tests/support/TestSupport.h"

#include "DrawingTestsResource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>

namespace {

// Tests for the drawing-object wrappers (device contexts, pens, brushes, fonts, bitmaps, regions,
// image lists and menus), checked through the raw handles and through pixels. DibCanvas gives each
// test a white 32-bit surface selected into its own memory context, with direct access to the
// bits. Pixel and Matches read that surface back in screen coordinates, so a test can compare
// every pixel with a colour function. Other tests follow a handle through its wrapper's life:
// wrapping, lookup by handle, Detach, temporary-map cleanup and destruction. One test runs a copy
// of the program as a child process to watch a thread end.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kMagenta = RGB(255, 0, 255);

// Formats as lowercase "#rrggbb" for failure messages; for example kRed gives "#ff0000", which is
// 7 characters plus the terminator and fits in 16.
std::string ColorText(COLORREF c)
{
    char text[16];
    std::snprintf(text, sizeof(text), "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// A 32-bit top-down DIB section selected into a memory context of its own.
class DibCanvas {
public:
    DibCanvas(int width, int height) : m_width(width), m_height(height)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        // A negative height makes the section top-down, so row 0 is the top row and Pixel can
        // index the bits as y * width + x.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_bitmap.Attach(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        m_bits = static_cast<const DWORD*>(bits);
        m_dc.CreateCompatibleDC(nullptr);
        // The previous bitmap is kept so the destructor can select it back, which leaves m_bitmap
        // unselected before it is destroyed.
        m_old = m_dc.SelectObject(&m_bitmap);
        // Starts white, so tests can treat kWhite as untouched background.
        m_dc.FillSolidRect(0, 0, width, height, kWhite);
    }
    ~DibCanvas() { m_dc.SelectObject(m_old); }

    CDC& Dc() { return m_dc; }
    CBitmap& Bitmap() { return m_bitmap; }

    COLORREF Pixel(int x, int y) const
    {
        ::GdiFlush();
        DWORD bgr = m_bits[y * m_width + x];
        // A 32-bit BI_RGB pixel holds blue in the low byte and red in byte 2, the reverse of
        // COLORREF; for example 0x00FF0000 becomes RGB(255, 0, 0). The top byte is ignored.
        return RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
    }

    // Every pixel compared with the expected colour function; reports the first few misses.
    ::testing::AssertionResult Matches(const std::function<COLORREF(int, int)>& expected) const
    {
        std::string misses;
        int count = 0;
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                COLORREF want = expected(x, y), got = Pixel(x, y);
                // Every miss is counted, but only the first five are described; 12 misses report
                // "12 pixels differ:" followed by five entries.
                if (want != got && count++ < 5)
                    misses += " (" + std::to_string(x) + "," + std::to_string(y) + ") expected " +
                              ColorText(want) + " got " + ColorText(got) + ";";
            }
        }
        if (count == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << count << " pixels differ:" << misses;
    }

private:
    int m_width, m_height;
    CBitmap m_bitmap;
    CDC m_dc;
    CBitmap* m_old = nullptr;
    const DWORD* m_bits = nullptr;
};

TEST(DrawingObjects, SelectObjectAnswersThePreviouslySelectedWrapper)
{
    DibCanvas canvas(8, 8);
    CDC& dc = canvas.Dc();
    CPen red(PS_SOLID, 1, kRed), blue(PS_SOLID, 1, kBlue);
    // Recorded before any selection, so the test can later confirm that the first selection was
    // undone.
    HGDIOBJ originalPen = ::GetCurrentObject(dc, OBJ_PEN);

    CPen* first = dc.SelectObject(&red);
    ASSERT_NE(first, nullptr);
    // The context's original pen has no wrapper of its own, so SelectObject must return a wrapper
    // made for that handle.
    EXPECT_EQ(first->m_hObject, originalPen) << "the system's default pen comes back wrapped";
    EXPECT_EQ(dc.SelectObject(&blue), &red) << "an owned pen answers its own wrapper";
    // Selecting the returned wrapper restores the original pen, which is how callers are expected
    // to undo a selection.
    EXPECT_EQ(dc.SelectObject(first), &blue);
    EXPECT_EQ(::GetCurrentObject(dc, OBJ_PEN), originalPen) << "selection restored";

    CFont font;
    ASSERT_TRUE(font.CreatePointFont(90, L"Tahoma"));
    CFont* oldFont = dc.SelectObject(&font);
    ASSERT_NE(oldFont, nullptr);
    EXPECT_EQ(dc.GetCurrentFont(), &font);
    dc.SelectObject(oldFont);

    CBrush brush(kGreen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    EXPECT_EQ(dc.GetCurrentBrush(), &brush);
    EXPECT_EQ(dc.SelectObject(oldBrush), &brush);
}

TEST(DrawingObjects, SaveDcAndRestoreDcPutBackSelectionAndColours)
{
    DibCanvas canvas(8, 8);
    CDC& dc = canvas.Dc();
    HGDIOBJ originalPen = ::GetCurrentObject(dc, OBJ_PEN);
    dc.SetTextColor(kBlue);

    // SaveDC returns 0 on failure; RestoreDC takes the returned level and undoes everything
    // changed after it, including the pen, text colour and background mode.
    int saved = dc.SaveDC();
    ASSERT_NE(saved, 0);
    CPen red(PS_SOLID, 3, kRed);
    dc.SelectObject(&red);
    dc.SetTextColor(kRed);
    dc.SetBkMode(TRANSPARENT);
    ASSERT_TRUE(dc.RestoreDC(saved));

    EXPECT_EQ(::GetCurrentObject(dc, OBJ_PEN), originalPen);
    EXPECT_EQ(dc.GetTextColor(), kBlue);
    // OPAQUE is the default mode, so after the restore the TRANSPARENT setting must be gone.
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
}

// Each kind of drawing object deletes its handle with its wrapper, and keeps it after Detach.
TEST(DrawingObjects, EachKindIsDeletedWithItsWrapperUnlessDetached)
{
    struct Case {
        const char* name;
        std::function<CGdiObject*()> make;
    };
    // Each factory allocates on the heap so the loop decides when the wrapper's destructor runs.
    const Case cases[] = {
        {"pen", [] { auto* o = new CPen; o->CreatePen(PS_DASH, 1, kRed); return o; }},
        {"brush", [] { auto* o = new CBrush; o->CreateHatchBrush(HS_CROSS, kBlue); return o; }},
        {"font", [] { auto* o = new CFont; o->CreatePointFont(100, L"Tahoma"); return o; }},
        {"bitmap", [] { auto* o = new CBitmap; o->CreateBitmap(4, 4, 1, 1, nullptr); return o; }},
        {"region", [] { auto* o = new CRgn; o->CreateEllipticRgn(0, 0, 10, 10); return o; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGdiObject* object = c.make();
        HGDIOBJ handle = object->m_hObject;
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(CGdiObject::FromHandle(handle), object);
        delete object;
        // GetObjectType returns 0 for a handle that no longer exists.
        EXPECT_EQ(::GetObjectType(handle), 0u) << "handle still alive after its wrapper died";

        object = c.make();
        // Detach takes the handle out of the wrapper, so deleting the wrapper must leave the
        // handle alive.
        handle = object->Detach();
        delete object;
        EXPECT_NE(::GetObjectType(handle), 0u) << "a detached handle must survive the wrapper";
        CGdiObject* temporary = CGdiObject::FromHandle(handle);
        ASSERT_NE(temporary, nullptr);
        EXPECT_EQ(temporary->m_hObject, handle);
        // DeleteTempMap frees the temporary wrappers. The handle must still exist afterwards,
        // which is why it is deleted by hand below.
        CGdiObject::DeleteTempMap();
        EXPECT_NE(::GetObjectType(handle), 0u) << "a temporary wrapper must not delete its handle";
        ::DeleteObject(handle);
    }
}

TEST(DrawingObjects, TypedFromHandleRefusesAnotherKind)
{
    CBrush brush(kRed);
    // The handle is a brush, so the pen-typed lookup must return null rather than a wrapper of the
    // wrong kind.
    EXPECT_EQ(CPen::FromHandle(reinterpret_cast<HPEN>(brush.m_hObject)), nullptr);
    EXPECT_EQ(CBrush::FromHandle(brush), &brush);

    HPEN unowned = ::CreatePen(PS_SOLID, 1, kRed);
    CPen* temporary = CPen::FromHandle(unowned);
    ASSERT_NE(temporary, nullptr);
    EXPECT_TRUE(temporary->IsKindOf(RUNTIME_CLASS(CPen)));
    // A second lookup of the same handle returns the same temporary until DeleteTempMap frees it.
    EXPECT_EQ(CPen::FromHandle(unowned), temporary) << "one temporary per handle until idle";
    CGdiObject::DeleteTempMap();
    ::DeleteObject(unowned);
}

TEST(DrawingObjects, PermanentWrappersAreFoundFromOtherThreads)
{
    CPen pen(PS_SOLID, 1, kRed);
    CGdiObject* seen = nullptr;
    // The thread is joined before `seen` is read, so the write from the other thread is complete
    // when it is checked.
    std::thread([&] { seen = CGdiObject::FromHandle(pen.m_hObject); }).join();
    EXPECT_EQ(seen, &pen);
}

// A thread that used temporary wrappers and the window layer's state ends without touching
// freed memory. Those states were once thread_local objects, whose destructors this toolchain
// runs after the runtime has freed their storage: clearing them there corrupted the heap, and the
// program crashed much later (at exit). Freed memory usually still looks intact, so the check runs
// in a child copy of this program under Wine's heap checks (freed blocks filled, every heap call
// validated), where the first touch of freed memory fails at once. Windows ignores WINEDEBUG: there
// the child only shows that the thread ends.
TEST(DrawingObjects, AThreadEndsWithoutTouchingItsFreedState)
{
    constexpr wchar_t kChildMark[] = L"TARNWICK_THREAD_END_CHILD";
    // With a null buffer the call returns the needed size, which is non-zero only when the marker
    // is set, so only the child takes this branch.
    if (::GetEnvironmentVariableW(kChildMark, nullptr, 0) != 0) {
        // Inside the thread: temporary wrappers for a context, a stock pen and a menu, plus the
        // thread object, so that the thread's cleanup has state to release when it ends.
        std::thread([] {
            HDC memory = ::CreateCompatibleDC(nullptr);
            HMENU menu = ::CreatePopupMenu();
            EXPECT_NE(nullptr, CDC::FromHandle(memory));
            EXPECT_NE(nullptr, CGdiObject::FromHandle(::GetStockObject(BLACK_PEN)));
            EXPECT_NE(nullptr, CMenu::FromHandle(menu));
            AfxGetThread();
            ::DestroyMenu(menu);
            ::DeleteDC(memory);
        }).join();
        // The child returns here and never starts a child of its own.
        return;
    }
    wchar_t self[MAX_PATH * 4] = {};
    ASSERT_NE(0u, ::GetModuleFileNameW(nullptr, self, MAX_PATH * 4));
    // The filter makes the child run only this test, so the child's exit code reflects this check
    // alone.
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=DrawingObjects.AThreadEndsWithoutTouchingItsFreedState";
    // The child inherits this environment: set the two variables around its start only.
    wchar_t oldDebug[256] = {};
    // The return value is the length, or the size needed when the buffer is too small; the old
    // value is restored only if it fitted (under 256), otherwise the variable is removed.
    const DWORD hadDebug = ::GetEnvironmentVariableW(L"WINEDEBUG", oldDebug, 256);
    ::SetEnvironmentVariableW(L"WINEDEBUG", L"-all,warn+heap");
    ::SetEnvironmentVariableW(kChildMark, L"1");
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION child = {};
    const BOOL started = testsupport::CreateProcessForTest(self, command.data(), FALSE, 0, nullptr, &startup, &child);
    // Saved at once, because the SetEnvironmentVariableW calls below can overwrite the last error.
    const DWORD startError = ::GetLastError();
    ::SetEnvironmentVariableW(kChildMark, nullptr);
    ::SetEnvironmentVariableW(L"WINEDEBUG", hadDebug && hadDebug < 256 ? oldDebug : nullptr);
    ASSERT_TRUE(started) << "cannot start " << std::string(command.begin(), command.end()) << ": error " << startError;
    const DWORD waited = ::WaitForSingleObject(child.hProcess, 60000);
    // The exit code is read before any termination. If the child is still running the code stays
    // STILL_ACTIVE, but the wait assertion below fails first.
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(child.hProcess, &code);
    if (waited != WAIT_OBJECT_0)
        ::TerminateProcess(child.hProcess, 1);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), waited) << "the child did not end within 60 s";
    // A gtest process exits with 0 only when every test that ran passed.
    EXPECT_EQ(0u, code) << "the child failed or crashed (exit code 0x" << std::hex << code << ")";
}

TEST(DrawingObjects, FillSolidRectFillsExactlyTheRectangleAndKeepsTheBackgroundColour)
{
    DibCanvas canvas(12, 10);
    CDC& dc = canvas.Dc();
    dc.SetBkColor(kBlue);
    // PtInRect excludes the right and bottom edges, so {2,3,7,7} covers x 2 to 6 and y 3 to 6,
    // which is 20 pixels.
    RECT rect = {2, 3, 7, 7};
    dc.FillSolidRect(&rect, kRed);
    EXPECT_TRUE(canvas.Matches([&](int x, int y) {
        POINT p = {x, y};
        return ::PtInRect(&rect, p) ? kRed : kWhite;
    }));
    // The fill must not leave the background colour changed.
    EXPECT_EQ(dc.GetBkColor(), kBlue);
}

TEST(DrawingObjects, Draw3dRectDrawsTopLeftAndBottomRightEdges)
{
    DibCanvas canvas(14, 12);
    const int left = 2, top = 1, cx = 9, cy = 7;
    canvas.Dc().Draw3dRect(left, top, cx, cy, kRed, kBlue);
    // With left 2, cx 9, top 1 and cy 7, the last column is 10 and the last row is 7.
    const int right = left + cx - 1, bottom = top + cy - 1;    // last column and row
    EXPECT_TRUE(canvas.Matches([&](int x, int y) {
        if (x < left || x > right || y < top || y > bottom)
            return kWhite;
        // The bottom-right edges are tested first, so the shared corners (10,1) and (2,7) are
        // expected blue.
        if (x == right || y == bottom)
            return kBlue;
        if (x == left || y == top)
            return kRed;
        return kWhite;
    }));
}

TEST(DrawingObjects, HalftoneBrushAlternatesPixels)
{
    DibCanvas canvas(16, 16);
    CDC& dc = canvas.Dc();
    // Black text colour and white background colour set the two colours used for the halftone
    // pattern.
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkColor(kWhite);
    CBrush* halftone = CDC::GetHalftoneBrush();
    ASSERT_NE(halftone, nullptr);
    EXPECT_EQ(CDC::GetHalftoneBrush(), halftone) << "one brush for the process";
    CBrush* old = dc.SelectObject(halftone);
    dc.PatBlt(0, 0, 16, 16, PATCOPY);
    dc.SelectObject(old);
    // The phase of the pattern is not fixed, so the colour at the origin is read first. Every
    // pixel with odd x + y must then have the other colour.
    COLORREF origin = canvas.Pixel(0, 0);
    EXPECT_TRUE(origin == kWhite || origin == RGB(0, 0, 0)) << ColorText(origin);
    COLORREF other = origin == kWhite ? RGB(0, 0, 0) : kWhite;
    EXPECT_TRUE(canvas.Matches([&](int x, int y) { return (x + y) % 2 ? other : origin; }));
}

TEST(DrawingObjects, TextIsDrawnInsideItsRectangleOnly)
{
    DibCanvas canvas(120, 40);
    CDC& dc = canvas.Dc();
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(100, L"Tahoma"));
    CFont* old = dc.SelectObject(&font);
    SIZE extent = dc.GetTextExtent(CString(L"Wide text here"));
    EXPECT_GT(extent.cx, 20);
    EXPECT_GT(extent.cy, 5);
    RECT rect = {10, 10, 50, 30};
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    // Without DT_NOCLIP, DrawText clips to the 40x20 rectangle. In TRANSPARENT mode only glyph
    // pixels change.
    dc.DrawText(CString(L"Wide text here"), &rect, DT_SINGLELINE | DT_VCENTER);
    dc.SelectObject(old);

    int inked = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 120; ++x) {
            if (canvas.Pixel(x, y) == kWhite)
                continue;
            POINT p = {x, y};
            // Every non-white pixel must lie inside the rectangle; PtInRect excludes the right and
            // bottom edges.
            EXPECT_TRUE(::PtInRect(&rect, p)) << "ink outside the rectangle at " << x << "," << y;
            ++inked;
        }
    }
    EXPECT_GT(inked, 20) << "no text drawn";
}

// A 16x16 bitmap on a magenta background with a red square at (4,4)-(8,8).
void PaintSample(CBitmap& bitmap)
{
    // The source canvas is destroyed when this function returns. CopyImage with
    // LR_CREATEDIBSECTION gives the caller its own copy, in which the red square covers pixels 4
    // to 7 on both axes.
    DibCanvas source(16, 16);
    source.Dc().FillSolidRect(0, 0, 16, 16, kMagenta);
    source.Dc().FillSolidRect(4, 4, 4, 4, kRed);
    bitmap.Attach(::CopyImage(source.Bitmap(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

TEST(DrawingObjects, ImageListMaskColourIsTransparentWhenDrawn)
{
    CBitmap sample;
    PaintSample(sample);
    CImageList list;
    ASSERT_TRUE(list.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 2));
    ASSERT_EQ(list.Add(&sample, kMagenta), 0);

    // The caller's bitmap keeps its magenta: the platform call would have blackened it.
    CDC probe;
    probe.CreateCompatibleDC(nullptr);
    CBitmap* old = probe.SelectObject(&sample);
    EXPECT_EQ(probe.GetPixel(0, 0), kMagenta);
    probe.SelectObject(old);

    DibCanvas canvas(24, 24);
    canvas.Dc().FillSolidRect(0, 0, 24, 24, kGreen);
    // Drawn at (3,2), the square lands on x 7 to 10 and y 6 to 9. The magenta areas are masked, so
    // the green background shows through.
    ASSERT_TRUE(list.Draw(&canvas.Dc(), 0, POINT{3, 2}, ILD_TRANSPARENT));
    EXPECT_TRUE(canvas.Matches([](int x, int y) {
        bool inSquare = x >= 3 + 4 && x < 3 + 8 && y >= 2 + 4 && y < 2 + 8;
        return inSquare ? kRed : kGreen;
    }));
}

TEST(DrawingObjects, ImageListGrowsAndIsDestroyedWithItsWrapper)
{
    CBitmap sample;
    PaintSample(sample);
    auto* list = new CImageList;
    ASSERT_TRUE(list->Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 2));
    // The list starts empty with a grow step of 2, so each Add must return the next index, 0 to 4,
    // as the list grows.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list->Add(&sample, kMagenta), i);
    EXPECT_EQ(list->GetImageCount(), 5);
    HICON icon = list->ExtractIcon(4);
    ASSERT_NE(icon, nullptr);
    // The icon made from image 4 becomes image 5.
    EXPECT_EQ(list->Add(icon), 5);
    ::DestroyIcon(icon);
    HIMAGELIST handle = list->m_hImageList;
    EXPECT_EQ(CImageList::FromHandle(handle), list);
    delete list;
    // After the wrapper is deleted, the count on the stale handle must not be positive.
    EXPECT_FALSE(ImageList_GetImageCount(handle) > 0) << "the list outlived its wrapper";
}

TEST(DrawingObjects, MenuLoadsSubmenusAndIsDestroyedWithItsWrapper)
{
    auto* menu = new CMenu;
    ASSERT_TRUE(menu->LoadMenu(IDR_TEST_MENU));
    ASSERT_EQ(menu->GetMenuItemCount(), 1u);
    CMenu* popup = menu->GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMenuItemCount(), 3u);
    EXPECT_EQ(popup->GetMenuItemID(0), static_cast<UINT>(ID_TEST_EDIT));
    EXPECT_EQ(popup->GetMenuItemID(1), 0u) << "separator";
    CString text;
    // The returned length counts every character of "&Delete\tDel": 11 characters, including the
    // ampersand and the tab.
    EXPECT_EQ(popup->GetMenuString(ID_TEST_DELETE, text, MF_BYCOMMAND), 11);
    EXPECT_EQ(text, L"&Delete\tDel");
    EXPECT_EQ(menu->GetSubMenu(0), popup) << "one temporary per handle until idle";
    // EnableMenuItem returns the item's previous state, so MF_ENABLED here means the item started
    // enabled.
    EXPECT_EQ(popup->EnableMenuItem(ID_TEST_EDIT, MF_GRAYED), static_cast<UINT>(MF_ENABLED));

    HMENU handle = menu->m_hMenu;
    HMENU popupHandle = popup->m_hMenu;
    // This frees the temporary popup wrapper. The popup menu itself must stay alive because the
    // owning menu still holds it.
    CMenu::DeleteTempMap();
    EXPECT_TRUE(::IsMenu(popupHandle)) << "a temporary must not destroy its menu";
    // Deleting the wrapper destroys the top-level menu, and destroying a menu also destroys its
    // submenus, so both handles must be invalid afterwards.
    delete menu;
    EXPECT_FALSE(::IsMenu(handle));
    EXPECT_FALSE(::IsMenu(popupHandle));
}

} // namespace
