// The manager's tables: lookups by width, and the icons that cutting strips, toolbar resources
// and .ico files leave behind, checked by the colour each stored picture draws.

#include "tests/toolkit/foundation/ImageTestSupport.h"
#include "toolkit/foundation/XTPImageManager.h"

#include <gtest/gtest.h>

#include <vector>

#include <commctrl.h>

namespace {

// The colour the stored picture of id at width draws at its centre over white.
COLORREF DrawnColour(const CXTPImageManager& manager, UINT id, int width)
{
    // LookupIcon falls back to another stored width. A missing id or empty record returns
    // CLR_INVALID, a value no RGB() result can equal, so any EXPECT_EQ against a colour fails.
    CXTPImageManagerIcon* icon = manager.LookupIcon(id, width);
    if (!icon || icon->IsEmpty())
        return CLR_INVALID;
    // Alpha pictures are read straight from their DIB. DibPixel gives bytes in blue, green, red
    // order, so they are swapped back into an RGB value.
    if (icon->IsAlpha()) {
        const auto p = imagetest::DibPixel(icon->GetAlphaBitmap(), icon->GetWidth() / 2, icon->GetHeight() / 2);
        return RGB(p[2], p[1], p[0]);
    }
    // The bitmap is made compatible with the screen rather than the memory DC. A fresh memory DC
    // holds a monochrome bitmap, and a canvas compatible with it would lose the colour.
    HDC screen = GetDC(nullptr);
    HBITMAP canvas = CreateCompatibleBitmap(screen, 64, 64);
    ReleaseDC(nullptr, screen);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, canvas);
    RECT r = {0, 0, 64, 64};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Width and height of 0 without DI_DEFAULTSIZE draw the icon at its own size. The white fill
    // shows through wherever the mask is transparent.
    DrawIconEx(dc, 0, 0, icon->GetIcon(), 0, 0, 0, nullptr, DI_NORMAL);
    const COLORREF colour = GetPixel(dc, icon->GetWidth() / 2, icon->GetHeight() / 2);
    // The old bitmap goes back into the DC first, because GDI will not delete a bitmap that is
    // still selected.
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
    return colour;
}

// A 24-bit strip of count blocks of the width, block i in colour 40 x (i + 1) red.
HBITMAP BlockStrip(int count, int width, int height = 16)
{
    BITMAPINFO info = {};
    // A positive height makes the DIB bottom-up. A 24-bit depth means 3 bytes per pixel and no
    // alpha.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), count * width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // DIB rows are padded to 4 bytes. Three blocks of 16 give 144 bytes, already aligned; a
    // 5-pixel row of 15 bytes would pad to 16.
    const int stride = ((count * width * 3 + 3) / 4) * 4;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < count * width; ++x) {
            BYTE* p = static_cast<BYTE*>(bits) + y * stride + x * 3;
            p[0] = 0;
            p[1] = 0;
            // x / width is the block index, so with width 16, x = 35 lands in block 2 with red
            // 120. Beyond six blocks the value wraps: 40 × 7 = 280 becomes 24. RGB() casts to BYTE
            // the same way, so the colours the tests expect wrap identically.
            p[2] = static_cast<BYTE>(40 * (x / width + 1));
        }
    return bitmap;
}

TEST(ImageManagerTable, LookupsTakeTheExactTheNearestOrTheEnds)
{
    CXTPImageManager manager;
    HICON small = imagetest::SolidIcon(16, RGB(10, 0, 0));
    HICON large = imagetest::SolidIcon(32, RGB(20, 0, 0));
    ASSERT_TRUE(manager.SetIcon(small, 7));
    ASSERT_TRUE(manager.SetIcon(large, 7));
    struct Case {
        int asked;
        int found;
    };
    // Each case pairs a requested width with the width expected back. The tie at 24 goes to 16, 0
    // gives 16 and 1 gives 32. These answers are pinned as the lookup produces them, not derived
    // from plain distance.
    for (const Case& c : {Case{16, 16}, {32, 32}, {24, 16}, {20, 16}, {30, 32}, {0, 16}, {1, 32}, {100, 32}})
        EXPECT_EQ(c.found, manager.LookupIcon(7, c.asked)->GetWidth()) << "asked " << c.asked;
    // HasIcon accepts an exact width or 0, but unlike LookupIcon it does not fall back to a nearby
    // width.
    EXPECT_FALSE(manager.HasIcon(7, 24)) << "no nearest match for HasIcon";
    EXPECT_TRUE(manager.HasIcon(7, 0));
    EXPECT_TRUE(manager.HasIcon(7, 32));
    EXPECT_EQ(nullptr, manager.LookupIcon(8, 16));
    // A null icon is refused, and no set is left behind for its id.
    EXPECT_FALSE(manager.SetIcon(nullptr, 9));
    EXPECT_EQ(nullptr, manager.FindIconSet(9));
    DestroyIcon(small);
    DestroyIcon(large);
}

TEST(ImageManagerTable, CuttingStripsPairsIdsOneToOneOrSkipsSeparators)
{
    CXTPImageManager manager;
    // Magenta appears nowhere in the strips, so no pixel turns transparent and each block draws
    // its full colour.
    manager.SetTransparentColor(RGB(255, 0, 255));
    {
        HBITMAP strip = BlockStrip(10, 16);
        std::vector<UINT> ids = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        // Width and height of 0, with a 160 × 16 strip and ten ids, still give 16-pixel icons, as
        // the checks below confirm.
        ASSERT_TRUE(manager.AddIconsFromBitmap(strip, ids.data(), 10, 0, 0, FALSE));
        for (UINT id : ids) {
            ASSERT_TRUE(manager.HasIcon(id, 16)) << id;
            EXPECT_EQ(16, manager.LookupIcon(id, 16)->GetHeight());
            // Id n comes from block n − 1, whose red is 40 × n.
            EXPECT_EQ(RGB(40 * id, 0, 0), DrawnColour(manager, id, 16)) << id;
        }
        DeleteObject(strip);
    }
    const UINT ids[] = {21, 0, 22};
    {
        CXTPImageManager oneToOne;
        oneToOne.SetTransparentColor(RGB(255, 0, 255));
        HBITMAP strip = BlockStrip(3, 16);
        // With three images for three ids, each id takes the image at its own position. Id 0 is
        // stored with block 1 (red 80), and 22 takes block 2 (red 120).
        ASSERT_TRUE(oneToOne.AddIconsFromBitmap(strip, ids, 3, 16, 16, FALSE));
        EXPECT_EQ(RGB(80, 0, 0), DrawnColour(oneToOne, 0, 16)) << "three ids, three images: id 0 takes image 1";
        EXPECT_EQ(RGB(120, 0, 0), DrawnColour(oneToOne, 22, 16));
        DeleteObject(strip);
    }
    {
        CXTPImageManager skipping;
        skipping.SetTransparentColor(RGB(255, 0, 255));
        HBITMAP strip = BlockStrip(2, 16);
        // With only two images, the separator consumes none, so 22 takes block 1 (red 80).
        ASSERT_TRUE(skipping.AddIconsFromBitmap(strip, ids, 3, 16, 16, FALSE));
        EXPECT_EQ(nullptr, skipping.FindIconSet(0)) << "two images: the separator is skipped";
        EXPECT_EQ(RGB(80, 0, 0), DrawnColour(skipping, 22, 16));
        DeleteObject(strip);
    }
}

TEST(ImageManagerTable, AnImageListStoresWhatItHoldsAndAnswersFalseForIdsBeyondIt)
{
    HBITMAP strip = BlockStrip(2, 16);
    // The list starts empty and grows one image at a time. The 32-pixel strip added next becomes
    // two 16 × 16 images, and ImageList_AddMasked returns 0, the index of the first.
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1);
    ASSERT_EQ(0, ImageList_AddMasked(list, strip, RGB(255, 0, 255)));
    {
        // Three ids for two images: the first two are stored, the third finds no image.
        CXTPImageManager manager;
        const UINT ids[] = {31, 32, 33};
        // False reports that an id ran out of images. The ids that did find one stay stored, so a
        // false result does not mean nothing was added.
        EXPECT_FALSE(manager.AddIconsFromImageList(list, ids, 3, 16, 16));
        EXPECT_EQ(RGB(40, 0, 0), DrawnColour(manager, 31, 16));
        EXPECT_EQ(RGB(80, 0, 0), DrawnColour(manager, 32, 16));
        EXPECT_EQ(nullptr, manager.FindIconSet(33));
    }
    {
        // Separators are skipped without an image, so two ids and a separator fit two images.
        CXTPImageManager manager;
        const UINT ids[] = {41, 0, 42};
        EXPECT_TRUE(manager.AddIconsFromImageList(list, ids, 3, 16, 16));
        EXPECT_EQ(RGB(80, 0, 0), DrawnColour(manager, 42, 16));
    }
    {
        // Ids with a count of 0 ask for nothing: done, nothing stored.
        CXTPImageManager manager;
        const UINT ids[] = {51};
        EXPECT_TRUE(manager.AddIconsFromImageList(list, ids, 0, 16, 16));
        EXPECT_EQ(nullptr, manager.FindIconSet(51));
    }
    {
        // A strip cut through the image list answers the same for ids beyond its blocks.
        CXTPImageManager manager;
        manager.SetTransparentColor(RGB(255, 0, 255));
        const UINT ids[] = {61, 62, 63};
        EXPECT_FALSE(manager.AddIconsFromBitmap(strip, ids, 3, 16, 16, FALSE));
        EXPECT_EQ(RGB(80, 0, 0), DrawnColour(manager, 62, 16));
        EXPECT_EQ(nullptr, manager.FindIconSet(63));
    }
    // A null image list is refused.
    EXPECT_FALSE(CXTPImageManager().AddIconsFromImageList(nullptr, nullptr, 0, 16, 16));
    ImageList_Destroy(list);
    DeleteObject(strip);
}

TEST(ImageManagerTable, AlphaStripsMustDivideExactlyAndZeroCountsAreRefused)
{
    void* bits = nullptr;
    // Each DWORD is 0xAARRGGBB. The shift by 16 puts (column / 16) × 30 into red, so the 100
    // columns make six full 16-pixel blocks plus 4 leftover columns.
    HBITMAP alphaStrip = CreateAlphaDibSection(nullptr, 100, 16, &bits);
    for (int i = 0; i < 100 * 16; ++i)
        static_cast<DWORD*>(bits)[i] = 0xFF000000u | static_cast<DWORD>((i % 100) / 16 * 30) << 16;
    CXTPImageManager manager;
    manager.SetTransparentColor(RGB(255, 0, 255));
    EXPECT_FALSE(manager.AddIconsFromBitmap(alphaStrip, nullptr, 0, 16, 16, TRUE)) << "100 is no multiple of 16";
    EXPECT_EQ(nullptr, manager.FindIconSet(0));
    // The image-list path accepts the uneven width and files the six full blocks under ids 0 to 5,
    // since no id array is passed. The 4 leftover columns make no seventh icon.
    ASSERT_TRUE(manager.AddIconsFromBitmap(alphaStrip, nullptr, 0, 16, 16, FALSE)) << "through the image list";
    for (UINT id = 0; id < 6; ++id)
        EXPECT_TRUE(manager.HasIcon(id, 16)) << id;
    EXPECT_EQ(nullptr, manager.FindIconSet(6));

    HBITMAP even = CreateAlphaDibSection(nullptr, 96, 16, &bits);
    for (int i = 0; i < 96 * 16; ++i)
        static_cast<DWORD*>(bits)[i] = 0xFF000000u | static_cast<DWORD>((i % 96) / 16 * 30);
    CXTPImageManager alpha;
    ASSERT_TRUE(alpha.AddIconsFromBitmap(even, nullptr, 0, 16, 16, TRUE));
    for (UINT id = 0; id < 6; ++id) {
        ASSERT_TRUE(alpha.HasIcon(id, 16));
        EXPECT_TRUE(alpha.LookupIcon(id, 16)->IsAlpha());
        EXPECT_EQ(RGB(0, 0, 30 * id), DrawnColour(alpha, id, 16));
    }

    // No division by zero and no icon wider than its strip.
    CXTPImageManager refused;
    EXPECT_FALSE(refused.AddIconsFromBitmap(even, nullptr, 0, 0, 0, FALSE));
    EXPECT_FALSE(refused.AddIconsFromBitmap(even, nullptr, 0, 0, 0, TRUE));
    EXPECT_FALSE(refused.AddIconsFromBitmap(even, nullptr, 0, 200, 16, FALSE));
    EXPECT_FALSE(refused.AddIconsFromBitmap(even, nullptr, 0, 200, 16, TRUE));
    EXPECT_FALSE(refused.AddIconsFromBitmap(even, nullptr, 200, 0, 0, TRUE)) << "icons narrower than a pixel";
    // A width with height 0: icons as tall as the strip, through the image list or split.
    for (const BOOL alphaStrip : {FALSE, TRUE}) {
        CXTPImageManager tall;
        ASSERT_TRUE(tall.AddIconsFromBitmap(even, nullptr, 0, 16, 0, alphaStrip));
        // A height of 0 takes the strip's 16 rows. Id 5 is the last of the six blocks.
        ASSERT_TRUE(tall.HasIcon(5, 16)) << alphaStrip;
        EXPECT_EQ(16, tall.LookupIcon(5, 16)->GetHeight()) << alphaStrip;
    }
    DeleteObject(even);
    DeleteObject(alphaStrip);
}

TEST(ImageManagerTable, ToolbarAndIcoFileIcons)
{
    HMODULE module = imagetest::ImageResourceModule();
    ASSERT_NE(nullptr, module);
    CXTPImageManager manager;
    manager.SetTransparentColor(RGB(255, 0, 255));
    // Resource 120 is the toolbar and 105 the bitmap that is cut for it.
    ASSERT_TRUE(manager.AddToolBarIcons(module, 120, 105));
    for (UINT id : {100u, 101u, 102u}) {
        ASSERT_TRUE(manager.HasIcon(id, 16)) << id << ": 48 pixels over three buttons, not the 16 x 15 buttons";
        EXPECT_EQ(16, manager.LookupIcon(id, 16)->GetHeight());
    }
    // No icon is filed under id 0.
    EXPECT_EQ(nullptr, manager.FindIconSet(0));
    EXPECT_FALSE(manager.AddToolBarIcons(module, 121, 105)) << "short toolbar resource";
    EXPECT_FALSE(manager.AddToolBarIcons(module, 120, 999)) << "missing bitmap";

    // Sizes of 0 × 0 store every image the file holds, here at 16 and 32.
    ASSERT_TRUE(manager.AddIconsFromIcoFile(imagetest::ImageFixture(L"two-sizes.ico"), 300, 0, 0));
    EXPECT_TRUE(manager.HasIcon(300, 16));
    EXPECT_TRUE(manager.HasIcon(300, 32));
    // The file holds no 24-pixel image, so the call fails and creates no set.
    EXPECT_FALSE(manager.AddIconsFromIcoFile(imagetest::ImageFixture(L"two-sizes.ico"), 301, 24, 24));
    EXPECT_EQ(nullptr, manager.FindIconSet(301));
    EXPECT_FALSE(manager.AddIconsFromIcoFile(imagetest::ImageFixture(L"entry-past-end.ico"), 302, 0, 0));

    // Group 110 holds a 32-pixel alpha image and a 16-pixel image.
    ASSERT_TRUE(manager.AddIconGroupResource(module, MAKEINTRESOURCEW(110), 400, 0, 0));
    EXPECT_TRUE(manager.LookupIcon(400, 32)->IsAlpha());
    EXPECT_TRUE(manager.HasIcon(400, 16));
    // A request for width 1 resolves to 32, as in the lookup table above.
    EXPECT_EQ(manager.LookupIcon(400, 1)->GetWidth(), 32);
    // The global manager exists and is the same object on each call.
    EXPECT_NE(nullptr, GetGlobalImageManager());
    EXPECT_EQ(GetGlobalImageManager(), GetGlobalImageManager());
}

} // namespace
