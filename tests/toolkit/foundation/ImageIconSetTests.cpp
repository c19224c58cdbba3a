// Saved icon sets: a manager round-tripped through the archive store, the check sum, an
// old-schema stream, damaged bitmap blocks with records after them, and a sweep of cut and
// flipped saved streams.

#include "tests/toolkit/foundation/ImageTestSupport.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "tests/support/TestSupport.h"
#include "tests/toolkit/foundation/ExchangeTestSupport.h"
#include "toolkit/foundation/XTPPropExchangeArchive.h"
#include "toolkit/foundation/XTPPropExchangeRegistry.h"
#include "toolkit/foundation/XTPPropExchangeXMLNode.h"

#include "framework/Archive.h"
#include "framework/Exception.h"
#include "framework/File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <vector>

namespace {

HBITMAP AlphaPicture(int size, DWORD bgra)
{
    void* bits = nullptr;
    HBITMAP bitmap = CreateAlphaDibSection(nullptr, size, size, &bits);
    for (int i = 0; i < size * size; ++i)
        static_cast<DWORD*>(bits)[i] = bgra;
    return bitmap;
}

// Id 100 with an alpha picture at 16 and a plain icon at 32.
void Fill(CXTPImageManager& manager)
{
    HBITMAP alpha = AlphaPicture(16, 0x80402010);
    HICON plain = imagetest::SolidIcon(32, RGB(200, 100, 50));
    ASSERT_TRUE(manager.SetAlphaBitmap(alpha, 100));
    ASSERT_TRUE(manager.SetIcon(plain, 100));
    DeleteObject(alpha);
    DestroyIcon(plain);
}

std::vector<BYTE> Save(CXTPImageManager& manager)
{
    CMemFile file;
    {
        CArchive archive(&file, CArchive::store);
        manager.Serialize(archive);
        archive.Close();
    }
    return file.Data();
}

BOOL LoadSets(CXTPImageManager& manager, const std::vector<BYTE>& bytes)
{
    imagetest::GuardedBuffer guarded(bytes);
    CMemFile file(guarded.Data(), static_cast<UINT>(guarded.Size()));
    CArchive archive(&file, CArchive::load);
    CXTPPropExchangeArchive px(archive);
    return manager.ExchangeIconSets(&px);
}

// The cause of the archive exception a load of bytes raised (-1 for another framework
// exception); CArchiveException::none when it raised none (and then it must have answered TRUE).
int LoadSetsFailure(CXTPImageManager& manager, const std::vector<BYTE>& bytes)
{
    try {
        EXPECT_TRUE(LoadSets(manager, bytes));
    } catch (const CArchiveException& e) {
        return e.m_cause;
    } catch (const CException&) {
        return -1;
    }
    return CArchiveException::none;
}

TEST(ImageIconSets, AManagerRoundTripsThroughTheArchiveStore)
{
    CXTPImageManager saved;
    Fill(saved);
    const auto bytes = Save(saved);

    CXTPImageManager loaded;
    {
        CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive archive(&file, CArchive::load);
        loaded.Serialize(archive);
    }
    ASSERT_NE(nullptr, loaded.FindIconSet(100));
    EXPECT_EQ(2u, loaded.FindIconSet(100)->GetIcons().size());
    CXTPImageManagerIcon* alpha = loaded.LookupIcon(100, 16);
    ASSERT_TRUE(alpha && alpha->IsAlpha());
    EXPECT_EQ(16, alpha->GetHeight());
    // Saved premultiplied with schema 38, so read back as it was stored.
    EXPECT_EQ((std::array<BYTE, 4>{0x10 * 0x80 / 255, 0x20 * 0x80 / 255, 0x40 * 0x80 / 255, 0x80}),
              imagetest::DibPixel(alpha->GetAlphaBitmap(), 3, 3));
    CXTPImageManagerIcon* plain = loaded.LookupIcon(100, 32);
    ASSERT_TRUE(plain && !plain->IsAlpha() && plain->GetIcon());
    EXPECT_EQ(32, plain->GetHeight());
    EXPECT_EQ(32, GetIconPixelSize(plain->GetIcon()).cx);
    // Custom ids start above the program's own: id 100 leaves the counter where it starts, a
    // larger id handled by the exchange raises it.
    EXPECT_EQ(0x10AAAu, loaded.GetCustomIdCounter());
    {
        CMemFile file;
        CArchive archive(&file, CArchive::store);
        CXTPPropExchangeArchive px(archive);
        EXPECT_TRUE(loaded.ExchangeIconSet(0x20000, &px));
    }
    EXPECT_EQ(0x20000u, loaded.GetCustomIdCounter());
}

// The stream of sets with one icon each written by hand, with the given check sums (one set per
// check sum, ids 7, 8, ...) and icon form.
std::vector<BYTE> SetsStream(const std::vector<CString>& checkSums, const std::function<void(CArchive&)>& icon)
{
    CMemFile file;
    {
        CArchive archive(&file, CArchive::store);
        archive.WriteCount(static_cast<DWORD>(checkSums.size())); // icon sets
        LONG id = 7;
        for (const CString& checkSum : checkSums) {
            archive << id++;               // "Id"
            archive << checkSum;
            archive.WriteCount(1);         // icons
            archive << static_cast<LONG>(16); // "Width"
            icon(archive);
        }
        archive.Close();
    }
    return file.Data();
}

std::vector<BYTE> OneSetStream(const CString& checkSum, const std::function<void(CArchive&)>& icon)
{
    return SetsStream({checkSum}, icon);
}

void EmptyRecords(CArchive& archive, int records)
{
    for (int i = 0; i < records * 2; ++i)
        archive.WriteCount(0);
}

void EmptyIcon(CArchive& archive)
{
    archive << DWORD{16} << DWORD{38};
    EmptyRecords(archive, 5);
}

TEST(ImageIconSets, AWrongCheckSumStopsTheLoadWithTheArchiveException)
{
    CXTPImageManager manager;
    Fill(manager);
    EXPECT_EQ(CArchiveException::none, LoadSetsFailure(manager, OneSetStream(L"CXTPImageManagerIcons", EmptyIcon)));
    EXPECT_EQ(nullptr, manager.FindIconSet(100)) << "loading all sets removes the others first";
    ASSERT_NE(nullptr, manager.FindIconSet(7));

    // The second of three sets is not an icon set: the load stops there with badClass, the set
    // before it stays, and nothing of the second or third is made up.
    CXTPImageManager other;
    Fill(other);
    const auto bad = SetsStream({L"CXTPImageManagerIcons", L"SomethingElse", L"CXTPImageManagerIcons"}, EmptyIcon);
    EXPECT_EQ(CArchiveException::badClass, LoadSetsFailure(other, bad));
    EXPECT_EQ(nullptr, other.FindIconSet(100));
    ASSERT_NE(nullptr, other.FindIconSet(7)) << "a set loaded before the damaged one must stay";
    EXPECT_TRUE(other.HasIcon(7, 16));
    EXPECT_TRUE(other.FindIconSet(8) == nullptr || other.FindIconSet(8)->GetIcons().empty());
    EXPECT_EQ(nullptr, other.FindIconSet(9));

    // One set through ExchangeIconSet: the same exception, and the set is as it was.
    CXTPImageManager single;
    HICON icon = imagetest::SolidIcon(16, RGB(1, 2, 3));
    single.SetIcon(icon, 7);
    DestroyIcon(icon);
    CMemFile file;
    {
        CArchive archive(&file, CArchive::store);
        archive << CString(L"Wrong");
        archive.Close();
    }
    file.SeekToBegin();
    CArchive archive(&file, CArchive::load);
    CXTPPropExchangeArchive px(archive);
    try {
        single.ExchangeIconSet(7, &px);
        ADD_FAILURE() << "a wrong check sum must raise the archive exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(CArchiveException::badClass, e.m_cause);
    }
    EXPECT_TRUE(single.HasIcon(7, 16));

    // Serialize, a framework serialisation, raises it as well.
    CMemFile in(bad.data(), static_cast<UINT>(bad.size()));
    CArchive badArchive(&in, CArchive::load);
    EXPECT_THROW(other.Serialize(badArchive), CArchiveException);
}

TEST(ImageIconSets, ASchema7IconHoldsThreeRecords)
{
    // Schema 7: normal, disabled, hot, then the next icon set data would follow; here the
    // stream ends right after the third record, so reading a fourth would fail.
    HBITMAP alpha = AlphaPicture(16, 0xFF0000FF);
    const auto schema7 = OneSetStream(L"CXTPImageManagerIcons", [alpha](CArchive& a) {
        a << DWORD{16} << DWORD{7};
        CXTPImageManagerIcon::WriteArchiveBitmap(a, alpha);
        CXTPImageManagerIcon::WriteArchiveBitmap(a, nullptr);
        EmptyRecords(a, 2);
    });
    DeleteObject(alpha);
    CXTPImageManager manager;
    ASSERT_TRUE(LoadSets(manager, schema7));
    CXTPImageManagerIcon* icon = manager.LookupIcon(7, 16);
    ASSERT_TRUE(icon && icon->IsAlpha());
    EXPECT_EQ((std::array<BYTE, 4>{0xFF, 0, 0, 0xFF}), imagetest::DibPixel(icon->GetAlphaBitmap(), 0, 0));
}

BITMAPINFOHEADER BlockHeader(LONG width, LONG height, WORD bitCount, DWORD compression = BI_RGB)
{
    return BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, bitCount, compression, 0, 0, 0, 0, 0};
}

// A bitmap block written by hand: the count H and H bytes (the header's first bytes, zeros after
// it), the count P and P pixel bytes of 0x11.
void Block(CArchive& a, const BITMAPINFOHEADER& header, DWORD headerBytes, DWORD pixelBytes)
{
    std::vector<BYTE> info(headerBytes, 0);
    std::memcpy(info.data(), &header, std::min<size_t>(headerBytes, sizeof(header)));
    a.WriteCount(headerBytes);
    a.Write(info.data(), headerBytes);
    a.WriteCount(pixelBytes);
    const std::vector<BYTE> pixels(pixelBytes, 0x11);
    a.Write(pixels.data(), pixelBytes);
}

// An icon of height 16 and schema 38 whose normal record has the given colour block.
std::function<void(CArchive&)> IconWithColour(const std::function<void(CArchive&)>& colour)
{
    return [colour](CArchive& a) {
        a << DWORD{16} << DWORD{38};
        colour(a);
        a.WriteCount(0);       // mask
        EmptyRecords(a, 4);    // disabled, hot, checked, pressed
    };
}

// A whole alpha icon of height 16 at the side's width.
void WholeIcon(CArchive& a, HBITMAP picture)
{
    a << DWORD{16} << DWORD{38};
    CXTPImageManagerIcon::WriteArchiveBitmap(a, picture);
    CXTPImageManagerIcon::WriteArchiveBitmap(a, nullptr);
    EmptyRecords(a, 4);
}

// Bug: a damaged bitmap inside a saved icon threw part-way through the icon; the exchange took
// that as an icon it could not read and went on with the next "Width" from the middle of the
// damaged one, so the icons and sets after it loaded out of step (or the load failed). Every
// damaged block is read to its end: it gives no picture, or the part of one its bytes hold, and
// what follows loads as saved.
TEST(ImageIconSets, Bug_ADamagedBitmapBlockLeavesTheRecordsAfterItInStep)
{
    struct Case {
        const char* name;
        std::function<void(CArchive&)> icon;    // the icon at 16 of set 7
        DWORD copied;                           // pixel bytes the icon's picture holds; 0: no picture
    };
    auto colour = [](BITMAPINFOHEADER header, DWORD headerBytes, DWORD pixelBytes) {
        return IconWithColour([=](CArchive& a) { Block(a, header, headerBytes, pixelBytes); });
    };
    BITMAPINFOHEADER otherSize = BlockHeader(16, 16, 32);
    otherSize.biSize = 12;
    BITMAPINFOHEADER manyColours = BlockHeader(16, 16, 8);
    manyColours.biClrUsed = 1000;
    BITMAPINFOHEADER smallImage = BlockHeader(16, 16, 32);
    smallImage.biSizeImage = 8;
    const DWORD whole = 16 * 16 * 4;
    const Case cases[] = {
        {"a 16 x 16 x 32 header over 8 pixel bytes", colour(BlockHeader(16, 16, 32), 40, 8), 8},
        {"more pixel bytes than the picture holds", colour(BlockHeader(16, 16, 32), 40, whole + 100), whole},
        {"an image size below the pixel bytes", colour(smallImage, 40, 1024), 8},
        {"a header block longer than any header", colour(BlockHeader(16, 16, 32), 2000, whole), whole},
        {"no pixel bytes", colour(BlockHeader(16, 16, 32), 40, 0), 0},
        {"a header block shorter than a header", colour(BlockHeader(16, 16, 32), 20, whole), 0},
        {"a header of another size", colour(otherSize, 40, whole), 0},
        {"a compressed layout", colour(BlockHeader(16, 16, 8, BI_RLE8), 40 + 1024, 256), 0},
        {"a colour table beyond 256 entries", colour(manyColours, 40 + 1024, 256), 0},
        {"a side beyond the largest picture", colour(BlockHeader(40000, 16, 32), 40, 64), 0},
        {"a height no icon has",
         [](CArchive& a) {
             a << DWORD{0x80000000u} << DWORD{38};
             Block(a, BlockHeader(16, 16, 32), 40, whole);
             a.WriteCount(0);
             EmptyRecords(a, 4);
         },
         0},
    };
    HBITMAP green = AlphaPicture(32, 0xFF00FF00);
    HBITMAP red = AlphaPicture(16, 0xFFFF0000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set 7: the damaged icon at 16, a whole one at 32; set 8: a whole one at 16.
        CMemFile file;
        {
            CArchive a(&file, CArchive::store);
            a.WriteCount(2);
            a << LONG{7} << CString(L"CXTPImageManagerIcons");
            a.WriteCount(2);
            a << LONG{16};
            c.icon(a);
            a << LONG{32};
            WholeIcon(a, green);
            a << LONG{8} << CString(L"CXTPImageManagerIcons");
            a.WriteCount(1);
            a << LONG{16};
            WholeIcon(a, red);
            a.Close();
        }
        CXTPImageManager manager;
        ASSERT_EQ(CArchiveException::none, LoadSetsFailure(manager, file.Data()));

        CXTPImageManagerIcon* damaged = manager.LookupIcon(7, 16);
        ASSERT_NE(nullptr, damaged) << "an icon that cannot be read is still inserted";
        if (c.copied == 0) {
            EXPECT_TRUE(damaged->IsEmpty());
        } else {
            ASSERT_TRUE(damaged->IsAlpha());
            // The rows are stored bottom-up: the first pixel bytes are the bottom row's.
            const int lastSet = static_cast<int>(c.copied / 4) - 1;
            EXPECT_EQ((std::array<BYTE, 4>{0x11, 0x11, 0x11, 0x11}),
                      imagetest::DibPixel(damaged->GetAlphaBitmap(), lastSet % 16, 15 - lastSet / 16));
            if (c.copied < whole) {
                EXPECT_EQ((std::array<BYTE, 4>{0, 0, 0, 0}),
                          imagetest::DibPixel(damaged->GetAlphaBitmap(), lastSet % 16 + 1, 15))
                    << "bytes beyond the ones the block gives";
            }
        }
        CXTPImageManagerIcon* after = manager.LookupIcon(7, 32);
        ASSERT_TRUE(after && after->IsAlpha()) << "the icon after the damaged one";
        EXPECT_EQ(16, after->GetHeight());
        EXPECT_EQ((std::array<BYTE, 4>{0, 0xFF, 0, 0xFF}), imagetest::DibPixel(after->GetAlphaBitmap(), 5, 5));
        ASSERT_NE(nullptr, manager.FindIconSet(8)) << "the set after the damaged icon";
        CXTPImageManagerIcon* next = manager.LookupIcon(8, 16);
        ASSERT_TRUE(next && next->IsAlpha());
        EXPECT_EQ((std::array<BYTE, 4>{0, 0, 0xFF, 0xFF}), imagetest::DibPixel(next->GetAlphaBitmap(), 5, 5));
    }
    DeleteObject(green);
    DeleteObject(red);
}

TEST(ImageIconSets, CutAndFlippedSavedStreamsLoadOrFailWithinTheirData)
{
    // Each stream sits right before an inaccessible page, so a read past its end faults.
    CXTPImageManager saved;
    Fill(saved);
    const auto bytes = Save(saved);
    ASSERT_GT(bytes.size(), 100u);
    {
        CXTPImageManager whole;
        ASSERT_TRUE(LoadSets(whole, bytes));
        ASSERT_NE(nullptr, whole.FindIconSet(100));
        EXPECT_EQ(2u, whole.FindIconSet(100)->GetIcons().size());
    }
    // An icon whose data breaks off is kept empty, so only a cut inside the last icon's data
    // (the plain one at 32) may load, and then with the alpha icon before it whole.
    int cutsLoaded = 0;
    for (size_t length = 0; length < bytes.size(); length += (length < 200 ? 1 : 97)) {
        CXTPImageManager manager;
        if (LoadSetsFailure(manager, std::vector<BYTE>(bytes.begin(), bytes.begin() + length)) !=
            CArchiveException::none)
            continue;
        ++cutsLoaded;
        SCOPED_TRACE("cut at " + std::to_string(length) + " of " + std::to_string(bytes.size()));
        CXTPImageManagerIcon* alpha = manager.LookupIcon(100, 16);
        ASSERT_TRUE(alpha && alpha->IsAlpha());
        EXPECT_EQ(16, alpha->GetHeight());
        const auto& icons = manager.FindIconSet(100)->GetIcons();
        ASSERT_EQ(1u, icons.count(32));
        EXPECT_TRUE(icons.at(32)->IsEmpty());
    }
    EXPECT_GT(cutsLoaded, 0);
    // A flipped byte may still make a readable stream; what loads from one must be a manager
    // that saves and loads again, and what fails must fail cleanly.
    int loaded = 0, failed = 0;
    for (size_t at = 0; at < std::min<size_t>(bytes.size(), 160); ++at)
        for (BYTE flip : {BYTE{0x01}, BYTE{0x10}, BYTE{0x80}, BYTE{0xFF}}) {
            auto copy = bytes;
            copy[at] ^= flip;
            CXTPImageManager manager;
            if (LoadSetsFailure(manager, copy) != CArchiveException::none) {
                ++failed;
                continue;
            }
            ++loaded;
            CXTPImageManager again;
            EXPECT_TRUE(LoadSets(again, Save(manager))) << "byte " << at << " flipped by " << int{flip};
        }
    EXPECT_GT(loaded, 0);
    EXPECT_GT(failed, 0);
}

using Exchange = std::function<void(CXTPPropExchange*)>;
using exchangetests::ComApartment;
using exchangetests::ScratchRegistryKey;

void ThroughArchive(const Exchange& save, const Exchange& load)
{
    CMemFile file;
    {
        CArchive archive(&file, CArchive::store);
        CXTPPropExchangeArchive px(archive);
        save(&px);
        archive.Close();
    }
    CMemFile input(file.Data().data(), static_cast<UINT>(file.Data().size()));
    CArchive archive(&input, CArchive::load);
    CXTPPropExchangeArchive px(archive);
    load(&px);
}

void ThroughRegistry(const Exchange& save, const Exchange& load)
{
    ScratchRegistryKey key(L"IconSets");
    {
        CXTPPropExchangeSection px(new CXTPPropExchangeRegistry(FALSE, key.Get(), L"Icons"));
        save(px.Get());
    }
    CXTPPropExchangeSection px(new CXTPPropExchangeRegistry(TRUE, key.Get(), L"Icons"));
    load(px.Get());
}

void ThroughXml(const Exchange& save, const Exchange& load)
{
    ComApartment com;
    CString xml;
    {
        CXTPPropExchangeXMLNode px(FALSE, nullptr, L"Icons");
        save(&px);
        xml = px.GetXML();
    }
    CXTPPropExchangeXMLNode px(TRUE, nullptr, L"Icons");
    ASSERT_TRUE(px.LoadFromString(testsupport::Utf8(xml.View()).c_str()));
    load(&px);
}

struct Store {
    const char* name;
    void (*run)(const Exchange&, const Exchange&);
};

class ImageIconSetStores : public testing::TestWithParam<Store> {};

TEST_P(ImageIconSetStores, OneAlphaAndOnePlainIconComeBackByWidth)
{
    CXTPImageManager saved;
    Fill(saved);
    CXTPImageManager loaded;
    BOOL savedOk = FALSE, loadedOk = FALSE;
    GetParam().run([&](CXTPPropExchange* px) { savedOk = saved.ExchangeIconSets(px); },
                   [&](CXTPPropExchange* px) { loadedOk = loaded.ExchangeIconSets(px); });
    EXPECT_TRUE(savedOk);
    EXPECT_TRUE(loadedOk);
    ASSERT_NE(nullptr, loaded.FindIconSet(100));
    CXTPImageManagerIcon* alpha = loaded.LookupIcon(100, 16);
    ASSERT_TRUE(alpha && alpha->IsAlpha());
    EXPECT_EQ(16, alpha->GetHeight());
    CXTPImageManagerIcon* plain = loaded.LookupIcon(100, 32);
    ASSERT_TRUE(plain && plain->GetIcon());
    EXPECT_EQ(32, plain->GetHeight());
}

// A keyed store ends the list of sets at the first one it lacks, whatever count it holds: the
// sets it does not have are not made up (as empty sets of id 0), and a count of millions costs
// nothing. A positional store has no such thing as a lacking entry.
TEST(ImageIconSets, AKeyedStoreEndsTheSetsAtTheFirstItLacks)
{
    for (const Store& store : {Store{"Registry", ThroughRegistry}, Store{"Xml", ThroughXml}}) {
        SCOPED_TRACE(store.name);
        CXTPImageManager loaded;
        BOOL loadedOk = FALSE;
        store.run(
            [](CXTPPropExchange* px) {
                // The count says three; only the first set is there.
                CXTPPropExchangeEnumeratorPtr sets(px->GetEnumerator(L"IconSet"));
                POSITION position = sets->GetPosition(3, TRUE);
                CXTPPropExchangeSection first(sets->GetNext(position));
                long id = 100;
                ExchangeLongProperty(first.Get(), L"Id", id);
            },
            [&](CXTPPropExchange* px) { loadedOk = loaded.ExchangeIconSets(px); });
        EXPECT_TRUE(loadedOk);
        EXPECT_NE(nullptr, loaded.FindIconSet(100));
        EXPECT_EQ(nullptr, loaded.FindIconSet(0)) << "a set the store does not have was made up";
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, ImageIconSetStores,
                         testing::Values(Store{"Archive", ThroughArchive}, Store{"Registry", ThroughRegistry},
                                         Store{"Xml", ThroughXml}),
                         [](const testing::TestParamInfo<Store>& info) { return std::string(info.param.name); });

} // namespace
