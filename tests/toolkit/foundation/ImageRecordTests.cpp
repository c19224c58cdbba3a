// Image records in a manager: packing into the shared strips, the state records and the rules
// of SetIcon, the derived images and what drops them, image-list entries, the mirroring mode,
// and drawing a record (the crop of alpha bitmaps above the top edge, composited plain slots).

#include "tests/support/DibCanvas.h"
#include "tests/toolkit/foundation/ImageTestSupport.h"
#include "framework/Archive.h"
#include "framework/File.h"
#include "framework/ResourceHandle.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPImageManagerResource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using imagetest::LeftHalfIcon;
using imagetest::kWhite;
using testsupport::DibCanvas;

namespace {

// An opaque 32-bit bitmap of width x height whose row y (from the top) has colour rows[y].
HBITMAP RowsBitmap(int width, const std::vector<COLORREF>& rows)
{
    // Row y from the top is stored at index height − 1 − y, because the DIB is bottom-up. Each
    // pixel is 0xAARRGGBB with alpha fully opaque.
    const int height = static_cast<int>(rows.size());
    void* bits = nullptr;
    HBITMAP bitmap = CreateAlphaDibSection(nullptr, width, height, &bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            static_cast<DWORD*>(bits)[(height - 1 - y) * width + x] =
                0xFF000000 | GetRValue(rows[y]) << 16 | GetGValue(rows[y]) << 8 | GetBValue(rows[y]);
    return bitmap;
}

// Returns the left edge of the record's slot in its shared strip, or -1 when the record holds its
// own picture.
int SlotLeft(CXTPImageManager& manager, UINT id)
{
    CXTPIconImage& image = manager.LookupIcon(id, 16)->GetNormalImage();
    return image.GetSlot() ? image.GetSlot()->rect.left : -1;
}

TEST(ImageRecords, AManagerPacksPicturesIntoOneStripPerSizeAndReusesFreedSlots)
{
    CXTPImageManager manager;
    HICON red = imagetest::SolidIcon(16, RGB(255, 0, 0));
    for (UINT id : {1u, 2u, 3u})
        ASSERT_TRUE(manager.SetIcon(red, id));
    // Three 16-pixel pictures sit side by side at 0, 16 and 32, so the strip's used width is 48.
    CXTPImageManagerResource* strip = manager.GetResourceStrip(16, 16);
    EXPECT_EQ(48, strip->GetUsedWidth());
    EXPECT_EQ(0, SlotLeft(manager, 1));
    EXPECT_EQ(16, SlotLeft(manager, 2));
    EXPECT_EQ(32, SlotLeft(manager, 3));

    // A new picture for id 2 frees its slot before the copy takes one: the same place.
    HICON blue = imagetest::SolidIcon(16, RGB(0, 0, 255));
    // Replacing id 2 lands at left 16 again, and the used width stays 48, so no new slot was
    // appended.
    ASSERT_TRUE(manager.SetIcon(blue, 2));
    EXPECT_EQ(16, SlotLeft(manager, 2));
    EXPECT_EQ(48, strip->GetUsedWidth());
    DibCanvas canvas(16, 16);
    manager.LookupIcon(2, 16)->DrawNormal(canvas.DC(), 0, 0);
    EXPECT_EQ(RGB(0, 0, 255), canvas.At(8, 8));
    // Id 3's slot still draws red, so writing blue into slot 16 did not touch its neighbour.
    manager.LookupIcon(3, 16)->DrawNormal(canvas.DC(), 0, 0);
    EXPECT_EQ(RGB(255, 0, 0), canvas.At(8, 8));

    // A 32 x 32 picture goes to a strip of its own.
    HICON large = imagetest::SolidIcon(32, RGB(0, 255, 0));
    // Id 1 now holds both a 16 and a 32 version. The 32 version fills only the 32 × 32 strip.
    ASSERT_TRUE(manager.SetIcon(large, 1));
    EXPECT_EQ(32, manager.GetResourceStrip(32, 32)->GetUsedWidth());

    // Emptying every set gives every slot back: both strip bitmaps go.
    for (UINT id : {1u, 2u, 3u})
        manager.FindIconSet(id)->RemoveAll();
    // With no slots in use, the strip drops its colour and mask bitmaps.
    EXPECT_EQ(0, strip->GetUsedWidth());
    EXPECT_EQ(nullptr, strip->GetColorStrip());
    EXPECT_EQ(nullptr, strip->GetMaskStrip());

    // Without the pack flag the icons own their handles.
    CXTPImageManager unpacked;
    unpacked.SetPackImages(FALSE);
    ASSERT_TRUE(unpacked.SetIcon(red, 7));
    // Unpacked, the record has no slot and carries an icon handle of its own.
    EXPECT_EQ(nullptr, unpacked.LookupIcon(7, 16)->GetNormalImage().GetSlot());
    EXPECT_NE(nullptr, unpacked.LookupIcon(7, 16)->GetNormalImage().GetIcon());
    DestroyIcon(red);
    DestroyIcon(blue);
    DestroyIcon(large);
}

// Init takes a picture without owning it and empties the record without giving back what it
// held; Set gives back what the record owned and then owns the new picture.
TEST(ImageRecords, InitEmptiesWithoutGivingBackAndSetClearsFirst)
{
    HICON red = imagetest::SolidIcon(16, RGB(255, 0, 0));
    HICON green = imagetest::SolidIcon(16, RGB(0, 255, 0));
    HBITMAP blue = CreateAlphaDibSection(nullptr, 8, 8);
    {
        CXTPIconImage record;
        record.SetIcon(red);
        record.InitFromIcon(green);
        EXPECT_EQ(green, record.GetIcon());
        ICONINFO info = {};
        // GetIconInfo hands back copies of the icon's bitmaps, which the caller deletes. Its
        // success shows red was not destroyed when Init replaced it.
        ASSERT_TRUE(GetIconInfo(red, &info)) << "the icon the record owned is left to its holder";
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        // InitFromBitmap drops green without destroying it, and the record now holds the 8-pixel
        // bitmap.
        record.InitFromBitmap(blue);
        EXPECT_EQ(nullptr, record.GetIcon());
        EXPECT_EQ(8, record.GetSize().cx);
        record.SetIcon(red);    // the bitmap was not owned: nothing to give back
        EXPECT_NE(0, GetObjectType(blue));
    }
    ICONINFO info = {};
    // Leaving the scope destroyed red, which the record owned since the second SetIcon.
    EXPECT_FALSE(GetIconInfo(red, &info)) << "owned by the record, destroyed with it";
    ASSERT_TRUE(GetIconInfo(green, &info)) << "never owned";
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(green);
    DeleteObject(blue);
}

TEST(ImageRecords, RecordsCopiedOutOfASlotOwnTheirOwnPicture)
{
    CXTPImageManager manager;
    // The common-controls 6 override is in force only while storing, then reset with 0. The alpha
    // flags on the slots reflect the stores made under it.
    XTPSetComCtlVersionOverride(0x60000);
    HBITMAP alpha = RowsBitmap(16, std::vector<COLORREF>(16, RGB(10, 20, 30)));
    HICON plain = LeftHalfIcon(RGB(90, 80, 70));
    ASSERT_TRUE(manager.SetAlphaBitmap(alpha, 1));
    ASSERT_TRUE(manager.SetIcon(plain, 2));
    XTPSetComCtlVersionOverride(0);
    CXTPIconImage& alphaSlot = manager.LookupIcon(1, 16)->GetNormalImage();
    CXTPIconImage& plainSlot = manager.LookupIcon(2, 16)->GetNormalImage();
    ASSERT_TRUE(alphaSlot.GetSlot() && alphaSlot.GetSlot()->alpha);
    ASSERT_TRUE(plainSlot.GetSlot() && !plainSlot.GetSlot()->alpha);

    CXTPIconImage alphaCopy, plainCopy;
    // CopyFrom leaves the copies without a slot. Each holds its own bitmap or icon cut out of the
    // strip.
    alphaCopy.CopyFrom(alphaSlot);
    plainCopy.CopyFrom(plainSlot);
    EXPECT_EQ(nullptr, alphaCopy.GetSlot());
    ASSERT_NE(nullptr, alphaCopy.GetBitmap());
    EXPECT_NE(nullptr, alphaCopy.GetBits());
    // RGB(10, 20, 30) reads back as bytes {30, 20, 10, 255}: blue first, alpha opaque.
    EXPECT_EQ((std::array<BYTE, 4>{30, 20, 10, 255}), imagetest::DibPixel(alphaCopy.GetBitmap(), 4, 4));
    EXPECT_EQ(nullptr, plainCopy.GetSlot());
    ASSERT_NE(nullptr, plainCopy.GetIcon());
    EXPECT_EQ(16, GetIconPixelSize(plainCopy.GetIcon()).cx);
    DibCanvas canvas(16, 16);
    plainCopy.Draw(canvas.DC(), 0, 0, 16, 16);
    // The copy keeps the mask. The coloured left half draws, and the transparent right half leaves
    // the canvas white.
    EXPECT_EQ(RGB(90, 80, 70), canvas.At(2, 2));
    EXPECT_EQ(kWhite, canvas.At(12, 2));

    // A 32-bit icon whose alpha bytes are all 0 is a plain icon, even with common controls 6.
    XTPSetComCtlVersionOverride(0x60000);
    HICON noAlpha = imagetest::SolidIcon(16, RGB(1, 2, 3));
    ASSERT_TRUE(manager.SetIcon(noAlpha, 3));
    XTPSetComCtlVersionOverride(0);
    ASSERT_NE(nullptr, manager.LookupIcon(3, 16)->GetNormalImage().GetSlot());
    EXPECT_FALSE(manager.LookupIcon(3, 16)->GetNormalImage().GetSlot()->alpha);
    DeleteObject(alpha);
    DestroyIcon(plain);
    DestroyIcon(noAlpha);
}

TEST(ImageRecords, AlphaBitmapsDrawnAboveTheTopEdgeLoseTheRowsThatDoNotShow)
{
    std::vector<COLORREF> rows;
    for (int y = 0; y < 16; ++y)
        rows.push_back(RGB(10 * y, 255 - 10 * y, 100));
    HBITMAP bitmap = RowsBitmap(4, rows);
    CXTPIconImage image;
    image.SetBitmap(bitmap);

    DibCanvas canvas(4, 20);
    // Drawing at y = −5 loses rows 0 to 4. Canvas row 0 shows row 5, row 10 shows the last row 15,
    // and row 11 stays white.
    image.Draw(canvas.DC(), 0, -5, 4, 16);
    EXPECT_EQ(rows[5], canvas.At(1, 0));
    EXPECT_EQ(rows[10], canvas.At(1, 5));
    EXPECT_EQ(rows[15], canvas.At(1, 10));
    EXPECT_EQ(kWhite, canvas.At(1, 11));

    DibCanvas nothing(4, 20);
    // At y = −16 all 16 rows lie above the edge, so all 80 pixels stay white.
    image.Draw(nothing.DC(), 0, -16, 4, 16);
    EXPECT_EQ(20 * 4, nothing.Count(kWhite));

    DibCanvas whole(4, 20);
    // At y = 2 nothing is cropped: rows 0 to 15 land on canvas rows 2 to 17.
    image.Draw(whole.DC(), 0, 2, 4, 16);
    EXPECT_EQ(rows[0], whole.At(0, 2));
    EXPECT_EQ(rows[15], whole.At(0, 17));
}

TEST(ImageRecords, PlainPicturesDrawCompositedOrMirroredByTheManagersMode)
{
    HICON icon = LeftHalfIcon(RGB(200, 30, 40));
    struct Case {
        const char* name;
        int mode;
        BOOL composited;
        bool colourOnLeft;
    };
    // Mode 2 mirrors only on a right-to-left DC, and these canvases are left to right. Mode 0
    // never mirrors and mode 1 always does.
    const Case cases[] = {
        {"plain, mirroring only right to left", 2, FALSE, true},
        {"composited", 2, TRUE, true},
        {"never mirrored", 0, FALSE, true},
        {"always mirrored", 1, FALSE, false},
        {"always mirrored, composited", 1, TRUE, false},
    };
    for (BOOL pack : {TRUE, FALSE}) {
        SCOPED_TRACE(pack ? "a strip slot" : "an icon of its own");
        CXTPImageManager manager;
        manager.SetPackImages(pack);
        ASSERT_TRUE(manager.SetIcon(icon, 5));
        CXTPImageManagerIcon* entry = manager.LookupIcon(5, 16);
        // The pack flag alone decides whether the picture gets a strip slot.
        ASSERT_EQ(pack != FALSE, entry->GetNormalImage().GetSlot() != nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The mode is set on the manager, yet the entry's drawing follows it, so the entry
            // reads the mode from its manager at draw time.
            manager.SetMirroringMode(c.mode);
            entry->SetDrawComposited(c.composited);
            DibCanvas canvas(20, 20);
            entry->DrawNormal(canvas.DC(), 2, 2);
            // The icon drawn at x = 2 covers canvas columns 2 to 17. Column 4 falls in its
            // coloured left half, column 14 in its transparent right half, and columns 1 and 18
            // fall outside it.
            EXPECT_EQ(c.colourOnLeft ? RGB(200, 30, 40) : kWhite, canvas.At(4, 8));
            EXPECT_EQ(c.colourOnLeft ? kWhite : RGB(200, 30, 40), canvas.At(14, 8));
            EXPECT_EQ(kWhite, canvas.At(1, 8));
            EXPECT_EQ(kWhite, canvas.At(18, 8));
        }
    }

    CXTPImageManager manager;
    DibCanvas canvas(4, 4);
    // With a fresh manager's mode, mirroring follows the DC layout. The layout is set back
    // afterwards.
    EXPECT_FALSE(manager.IsDrawMirrored(canvas.DC()));
    SetDeviceLayout(canvas.DC(), LAYOUT_RTL);
    EXPECT_TRUE(manager.IsDrawMirrored(canvas.DC()));
    SetDeviceLayout(canvas.DC(), 0);
    DestroyIcon(icon);
}

TEST(ImageRecords, SetIconStoresStatesOnlyForIdsThatHaveASet)
{
    CXTPImageManager manager;
    HICON red = imagetest::SolidIcon(16, RGB(255, 0, 0));
    HICON green = imagetest::SolidIcon(16, RGB(0, 255, 0));
    HICON blue = imagetest::SolidIcon(16, RGB(0, 0, 255));
    CXTPIconImage empty;

    // A state image needs an existing set for its id; the call fails and creates no set.
    EXPECT_FALSE(manager.SetIcon(green, 10, 16, 16, xtpImageHot)) << "no set for the id yet";
    EXPECT_EQ(nullptr, manager.FindIconSet(10));
    EXPECT_FALSE(manager.SetIcon(empty, 10, 16, 16, xtpImageNormal)) << "an empty record";
    ASSERT_TRUE(manager.SetIcon(red, 10));
    EXPECT_TRUE(manager.SetIcon(green, 10, 16, 16, 7)) << "an unknown state stores nothing";

    // A hot image for a width without an icon makes one of height 15 without a normal image.
    ASSERT_TRUE(manager.SetIcon(green, 10, 24, 24, xtpImageHot));
    // The 24-pixel entry exists only because of the hot image.
    CXTPImageManagerIcon* wide = manager.FindIconSet(10)->FindIcon(24, false);
    ASSERT_NE(nullptr, wide);
    EXPECT_EQ(15, wide->GetHeight());
    EXPECT_TRUE(wide->GetNormalImage().IsEmpty());
    DibCanvas nothing(24, 24);
    wide->DrawNormal(nothing.DC(), 0, 0);
    EXPECT_EQ(24 * 24, nothing.Count(kWhite));

    CXTPImageManagerIcon* icon = manager.LookupIcon(10, 16);
    // Draws the given record through the entry and returns the centre pixel.
    auto colourOf = [](CXTPImageManagerIcon* entry, CXTPIconImage& image) {
        DibCanvas canvas(16, 16);
        entry->Draw(canvas.DC(), 0, 0, image);
        return canvas.At(8, 8);
    };
    // Nothing but the normal image: every state reads it, disabled reads the generated grey.
    EXPECT_EQ(RGB(255, 0, 0), colourOf(icon, icon->GetImageForState(xtpImageHot)));
    EXPECT_EQ(RGB(255, 0, 0), colourOf(icon, icon->GetImageForState(xtpImageChecked)));
    EXPECT_EQ(RGB(255, 0, 0), colourOf(icon, icon->GetImageForState(xtpImagePressed)));
    // Pure red becomes grey 255 × √0.299 ≈ 139.4, truncated to 139.
    const int grey = static_cast<int>(255.0 * std::sqrt(0.299));
    EXPECT_EQ(RGB(grey, grey, grey), colourOf(icon, icon->GetImageForState(xtpImageDisabled)));

    // A hot image: checked and pressed fall back to it; a pressed image only for pressed.
    ASSERT_TRUE(manager.SetIcon(green, 10, 16, 16, xtpImageHot));
    ASSERT_TRUE(manager.SetIcon(blue, 10, 16, 16, xtpImagePressed));
    EXPECT_EQ(RGB(0, 255, 0), colourOf(icon, icon->GetImageForState(xtpImageHot)));
    EXPECT_EQ(RGB(0, 255, 0), colourOf(icon, icon->GetImageForState(xtpImageChecked)));
    EXPECT_EQ(RGB(0, 0, 255), colourOf(icon, icon->GetImageForState(xtpImagePressed)));
    // An unknown state such as 9 falls back to the normal image.
    EXPECT_EQ(RGB(255, 0, 0), colourOf(icon, icon->GetImageForState(9)));
    ASSERT_TRUE(manager.SetIcon(blue, 10, 16, 16, xtpImageDisabled));
    EXPECT_EQ(RGB(0, 0, 255), colourOf(icon, icon->GetImageForState(xtpImageDisabled)));

    // A new normal image clears the state images.
    ASSERT_TRUE(manager.SetIcon(blue, 10));
    // After the new normal image, hot reads blue from the normal record, because the green hot
    // image was cleared.
    EXPECT_EQ(RGB(0, 0, 255), colourOf(icon, icon->GetImageForState(xtpImageHot)));
    DestroyIcon(red);
    DestroyIcon(green);
    DestroyIcon(blue);
}

TEST(ImageRecords, GeneratedImagesAreDroppedByEveryChangeAndByTheReset)
{
    CXTPImageManager manager;
    HICON small = imagetest::SolidIcon(16, RGB(128, 128, 128));
    HICON large = imagetest::SolidIcon(32, RGB(128, 128, 128));
    ASSERT_TRUE(manager.SetIcon(small, 20));
    ASSERT_TRUE(manager.SetIcon(large, 20));
    CXTPImageManagerIcon* icon32 = manager.LookupIcon(20, 32);
    CXTPImageManagerIcon* icon16 = manager.LookupIcon(20, 16);

    // Generates the disabled and faded images, then reports whether the disabled one now exists.
    auto generate = [&] {
        icon32->GetDisabledImage(TRUE);
        icon32->GetFadedImage();
        return icon32->HasDisabledImage();
    };
    ASSERT_TRUE(generate());
    DibCanvas canvas(32, 32);
    icon32->Draw(canvas.DC(), 0, 0, icon32->GetDisabledImage(FALSE));
    EXPECT_EQ(RGB(180, 180, 180), canvas.At(16, 16)) << "int(255 x sqrt(128 / 255))";
    icon32->Draw(canvas.DC(), 0, 0, icon32->GetFadedImage());
    // The faded image blends 30% white into the picture: 0.3 × 255 + 0.7 × 128 = 166.1, truncated
    // to 166.
    const int faded = static_cast<int>(0.3 * 255 + 0.7 * 128);
    EXPECT_EQ(RGB(faded, faded, faded), canvas.At(16, 16));

    // Setting the 16-pixel image also drops the generated images of the 32-pixel entry in the same
    // set.
    ASSERT_TRUE(manager.SetIcon(small, 20)) << "a new normal image for the other width";
    EXPECT_FALSE(icon32->HasDisabledImage());

    ASSERT_TRUE(generate());
    HICON hot = imagetest::SolidIcon(32, RGB(0, 0, 0));
    ASSERT_TRUE(manager.SetIcon(hot, 20, 32, 32, xtpImageHot));
    EXPECT_FALSE(icon32->HasDisabledImage()) << "a state image of the icon itself";

    ASSERT_TRUE(generate());
    icon16->GetDisabledImage(TRUE);
    // ResetGeneratedImages drops generated images for every entry it holds, here both widths.
    manager.ResetGeneratedImages();
    EXPECT_FALSE(icon32->HasDisabledImage());
    EXPECT_FALSE(icon16->HasDisabledImage());

    // The shadow paints the hot image in colour 31 of the colour manager at three quarters.
    const COLORREF base = GetColorManager()->GetColor(31);
    // Each channel is scaled by 0.75 and truncated separately, matching the shadow's own
    // arithmetic.
    const COLORREF shadow = RGB(static_cast<int>(GetRValue(base) * 0.75), static_cast<int>(GetGValue(base) * 0.75),
                                static_cast<int>(GetBValue(base) * 0.75));
    // The shadow image is generated again on demand, after the reset.
    icon32->Draw(canvas.DC(), 0, 0, icon32->GetShadowImage());
    EXPECT_EQ(shadow, canvas.At(16, 16));

    // A record that is not packable gets no faded or shadow image: the faded one reads normal.
    CXTPIconImage unpackable;
    // The FALSE argument marks the record as not packable.
    unpackable.InitFromIcon(small, FALSE);
    ASSERT_TRUE(manager.SetIcon(unpackable, 21, 16, 16, xtpImageNormal));
    CXTPImageManagerIcon* plain = manager.LookupIcon(21, 16);
    // Both calls return the same address: the faded request hands back the normal record itself.
    EXPECT_EQ(&plain->GetNormalImage(), &plain->GetFadedImage());
    EXPECT_TRUE(plain->GetShadowImage().IsEmpty());
    DestroyIcon(small);
    DestroyIcon(large);
    DestroyIcon(hot);
}

TEST(ImageRecords, ImageListEntriesStandForARunOfIds)
{
    CXTPImageManager manager;
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 1);
    HICON red = imagetest::SolidIcon(16, RGB(255, 0, 0));
    HICON blue = imagetest::SolidIcon(16, RGB(0, 0, 255));
    ImageList_AddIcon(list, red);
    ImageList_AddIcon(list, blue);
    // The list's two images are filed under 500 and 501.
    manager.AddImageList(list, 500, TRUE);

    EXPECT_TRUE(manager.HasIcon(501, 16));
    EXPECT_TRUE(manager.HasIcon(501, 0));
    // A list entry answers only for the list's 16-pixel width and for 0, and only for ids 500 and
    // 501.
    EXPECT_FALSE(manager.HasIcon(501, 24));
    EXPECT_FALSE(manager.HasIcon(502, 16));
    EXPECT_FALSE(manager.HasIcon(499, 0));
    EXPECT_EQ(nullptr, manager.LookupIcon(502, 16));
    CXTPImageManagerIcon* icon = manager.LookupIcon(501, 16);
    ASSERT_NE(nullptr, icon);
    EXPECT_EQ(icon, manager.LookupIcon(501, 32)) << "cached until the reset";
    EXPECT_EQ(501u, icon->GetID());
    DibCanvas canvas(16, 16);
    icon->DrawNormal(canvas.DC(), 0, 0);
    // Id 501 draws the list's second image, blue.
    EXPECT_EQ(RGB(0, 0, 255), canvas.At(8, 8));

    // A set for the id wins over the list.
    ASSERT_TRUE(manager.SetIcon(red, 501));
    canvas.Clear();
    manager.LookupIcon(501, 16)->DrawNormal(canvas.DC(), 0, 0);
    EXPECT_EQ(RGB(255, 0, 0), canvas.At(8, 8));
    manager.ResetGeneratedImages();
    // After the reset, lookups still build entries from the list.
    EXPECT_NE(nullptr, manager.LookupIcon(500, 16));
    DestroyIcon(red);
    DestroyIcon(blue);
}

TEST(ImageRecords, AddersReadTheFrameworksResourceModule)
{
    HMODULE module = imagetest::ImageResourceModule();
    ASSERT_NE(nullptr, module);
    HINSTANCE previous = AfxGetResourceHandle();
    // The adders that take no module read from the framework's resource handle. The previous
    // handle is restored at the end.
    AfxSetResourceHandle(module);
    CXTPImageManager manager;
    EXPECT_TRUE(manager.AddToolBarIcons(120u, 105u));
    EXPECT_TRUE(manager.HasIcon(101, 16));
    const UINT ids[] = {200, 201, 202};
    EXPECT_TRUE(manager.AddIconsFromBitmapResourceId(105, ids, 3, 0, 0));
    EXPECT_TRUE(manager.HasIcon(202, 16));
    EXPECT_FALSE(manager.AddIconsFromBitmapResourceId(999, ids, 3, 0, 0));
    EXPECT_TRUE(manager.AddIconResource(MAKEINTRESOURCEW(110), 300, 0, 0)) << "a group";
    EXPECT_TRUE(manager.HasIcon(300, 16));
    EXPECT_TRUE(manager.HasIcon(300, 32));
    EXPECT_FALSE(manager.AddIconResource(MAKEINTRESOURCEW(998), 301, 16, 16));
    CXTPIconImage image;
    // From group 110 the 32-pixel image is chosen.
    EXPECT_TRUE(image.LoadIconFromResourceModule(MAKEINTRESOURCEW(110), 32, 32, TRUE));
    EXPECT_EQ(32, image.GetSize().cx);
    AfxSetResourceHandle(previous);
}

} // namespace

namespace {

TEST(ImageRecords, StateRecordsAreSavedAndReadBackAndMonochromeDrawingPaintsTheOpaquePart)
{
    CXTPImageManager saved;
    HICON red = LeftHalfIcon(RGB(255, 0, 0));
    HBITMAP green = RowsBitmap(16, std::vector<COLORREF>(16, RGB(0, 255, 0)));
    HICON blue = imagetest::SolidIcon(16, RGB(0, 0, 255));
    ASSERT_TRUE(saved.SetIcon(red, 40));
    ASSERT_TRUE(saved.SetAlphaBitmap(green, 40, 16, 16, xtpImageHot));
    ASSERT_TRUE(saved.SetIcon(blue, 40, 16, 16, xtpImagePressed));
    ASSERT_TRUE(saved.SetIcon(blue, 40, 16, 16, xtpImageDisabled));

    CMemFile file;
    {
        // The archive is scoped so its destructor flushes everything into the memory file before
        // it is rewound and read.
        CArchive archive(&file, CArchive::store);
        saved.Serialize(archive);
    }
    file.SeekToBegin();
    CXTPImageManager loaded;
    {
        CArchive archive(&file, CArchive::load);
        loaded.Serialize(archive);
    }
    CXTPImageManagerIcon* icon = loaded.LookupIcon(40, 16);
    ASSERT_NE(nullptr, icon);
    auto colourOf = [icon](CXTPIconImage& image, int x) {
        DibCanvas canvas(16, 16);
        icon->Draw(canvas.DC(), 0, 0, image);
        return canvas.At(x, 8);
    };
    // Each state checked below shows its picture survived the round trip, including the left-half
    // mask and the alpha hot bitmap.
    EXPECT_EQ(RGB(255, 0, 0), colourOf(icon->GetImageForState(xtpImageNormal), 2));
    EXPECT_EQ(kWhite, colourOf(icon->GetImageForState(xtpImageNormal), 12));
    EXPECT_TRUE(icon->GetImageForState(xtpImageHot).IsAlpha());
    EXPECT_EQ(RGB(0, 255, 0), colourOf(icon->GetImageForState(xtpImageHot), 12));
    EXPECT_EQ(RGB(0, 255, 0), colourOf(icon->GetImageForState(xtpImageChecked), 12)) << "no checked image: hot";
    EXPECT_EQ(RGB(0, 0, 255), colourOf(icon->GetImageForState(xtpImagePressed), 12));
    EXPECT_EQ(RGB(0, 0, 255), colourOf(icon->GetImageForState(xtpImageDisabled), 12));

    // One colour wherever the plain picture is not white; alpha pictures draw nothing this way.
    DibCanvas canvas(20, 20);
    // Canvas x = 4 is icon column 2, in the opaque left half, so it takes the colour. Column 14 is
    // in the transparent half and stays white.
    icon->DrawMonochrome(canvas.DC(), 2, 2, icon->GetNormalImage(), 0, 0, RGB(10, 120, 90));
    EXPECT_EQ(RGB(10, 120, 90), canvas.At(4, 8));
    EXPECT_EQ(kWhite, canvas.At(14, 8));
    EXPECT_EQ(kWhite, canvas.At(1, 8));
    DibCanvas untouched(20, 20);
    icon->DrawMonochrome(untouched.DC(), 2, 2, icon->GetImageForState(xtpImageHot), 0, 0, RGB(10, 120, 90));
    // The alpha hot image leaves all 400 pixels white.
    EXPECT_EQ(20 * 20, untouched.Count(kWhite));
    DestroyIcon(red);
    DeleteObject(green);
    DestroyIcon(blue);
}

TEST(ImageRecords, AnIconNameWithoutAGroupLoadsTheIconResourceItself)
{
    HMODULE module = imagetest::ImageResourceModule();
    ASSERT_NE(nullptr, module);
    CXTPImageManager manager;
    // The resource compiler numbers the images of the first icon file 1 and 2.
    EXPECT_TRUE(manager.AddIconGroupResource(module, MAKEINTRESOURCEW(1), 600, 16, 16));
    EXPECT_TRUE(manager.HasIcon(600, 0));
    // A missing resource is refused, and no set is created for its id.
    EXPECT_FALSE(manager.AddIconGroupResource(module, MAKEINTRESOURCEW(997), 601, 16, 16));
    EXPECT_EQ(nullptr, manager.FindIconSet(601));
}

} // namespace

namespace {

TEST(ImageRecords, AnIconsOwnGeneratedImageCanBecomeOneOfItsStates)
{
    // Setting a state clears the generated images first; one of them passed as the picture must
    // be copied before that, not lost.
    CXTPImageManager manager;
    HICON grey = imagetest::SolidIcon(16, RGB(128, 128, 128));
    ASSERT_TRUE(manager.SetIcon(grey, 50));
    CXTPImageManagerIcon* icon = manager.LookupIcon(50, 16);
    // The generated disabled record is passed as the new disabled state. Grey 128 gives int(255 ×
    // √(128 / 255)) = 180.
    ASSERT_TRUE(icon->SetDisabledImage(icon->GetDisabledImage(TRUE)));
    DibCanvas canvas(16, 16);
    icon->Draw(canvas.DC(), 0, 0, icon->GetDisabledImage(FALSE));
    EXPECT_EQ(RGB(180, 180, 180), canvas.At(8, 8));
    // The normal image is taken from the disabled record. Still drawing 180 afterwards shows the
    // picture was copied before the generated images were cleared.
    ASSERT_TRUE(icon->SetNormalImage(icon->GetDisabledImage(FALSE)));
    canvas.Clear();
    icon->DrawNormal(canvas.DC(), 0, 0);
    EXPECT_EQ(RGB(180, 180, 180), canvas.At(8, 8));
    DestroyIcon(grey);
}

} // namespace
