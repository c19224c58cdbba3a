// Skin images and the style text, from a fixture library that carries a CRLF style text (comments,
// sections, a last line without CR), two PNGs and a plain bitmap. Drawing goes into 32-bit DIB
// sections and is compared pixel by pixel.

#include "framework/window/Dc.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPEventSource.h"
#include "toolkit/foundation/XTPResourceImage.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Loaded once per process as a data file, so only its resources are mapped and none of its code
// runs. It stays loaded; a missing file leaves it null, and SetUp asserts on that.
HMODULE FixtureModule()
{
    static HMODULE module = ::LoadLibraryExW(testsupport::ModuleFolder() + L"\\fixtures\\toolkit-popups.dll", nullptr,
                                             LOAD_LIBRARY_AS_DATAFILE);
    return module;
}

// Counts the module lookups of images.
class CountingImages : public CXTPResourceImages {
public:
    // Reached only when the store looks up an image in the module; the counts in the caching test
    // show that cache hits never get here.
    CXTPResourceImage* LoadImage(const wchar_t* imageName) override
    {
        ++m_lookups;
        return CXTPResourceImages::LoadImage(imageName);
    }
    // The number of module lookups since the store was created.
    int m_lookups = 0;
};

// A 32-bit top-down DIB section selected into a memory context, filled with one colour.
class Canvas {
public:
    // A negative height makes the DIB top-down, so row 0 is the top and pixel (x, y) is entry y *
    // width + x.
    Canvas(int width, int height, COLORREF fill) : m_width(width), m_height(height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        // With 32 bits per pixel and DIB_RGB_COLORS no palette is involved. m_bits points straight
        // at the pixels GDI draws into.
        m_bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_bits = static_cast<DWORD*>(bits);
        m_dc.Attach(::CreateCompatibleDC(nullptr));
        // The previous bitmap is kept so that it can be put back. A bitmap still selected into a
        // context cannot be deleted.
        m_old = ::SelectObject(m_dc, m_bitmap);
        m_dc.FillSolidRect(0, 0, width, height, fill);
    }
    // Teardown runs in reverse order: deselect, delete the context, then delete the bitmap.
    ~Canvas()
    {
        ::SelectObject(m_dc, m_old);
        ::DeleteDC(m_dc.Detach());
        ::DeleteObject(m_bitmap);
    }
    // GdiFlush makes queued drawing land in the bits before they are read. There is no bounds
    // check, so x and y must lie inside the canvas.
    COLORREF At(int x, int y) const
    {
        ::GdiFlush();
        const DWORD p = m_bits[static_cast<size_t>(y) * m_width + x];
        // Each pixel DWORD holds red in bits 16-23 and blue in bits 0-7; RGB reorders them into a
        // COLORREF. For example, 0x00FF0000 reads as RGB(255, 0, 0).
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    CDC* dc() { return &m_dc; }

private:
    int m_width, m_height;
    HBITMAP m_bitmap = nullptr;
    DWORD* m_bits = nullptr;
    HGDIOBJ m_old = nullptr;
    CDC m_dc;
};

// Each test gets a fresh counting store aimed at the fixture library. Per the last test, SetHandle
// also loads the style text.
class ResourceImagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(FixtureModule(), nullptr);
        m_images.SetHandle(FixtureModule());
    }
    CountingImages m_images;
};

TEST_F(ResourceImagesTest, TheStyleTextIsReadLineByLine)
{
    // Valid because the fixture carries a style text.
    ASSERT_TRUE(m_images.IsValid());
    EXPECT_EQ(m_images.GetStyleName(), CString()) << "found as the module's first style text";
    struct Row {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
    };
    // Section lookups ignore case ("images" finds [Images]), and image values come back in upper
    // case. An absent key, a commented-out key or an absent section all read as an empty string.
    const Row rows[] = {
        {L"Images", L"Tab.Normal", L"TABNORMAL.PNG"},   // comment cut, blanks trimmed
        {L"images", L"nine", L"NINE.PNG"},              // leading blanks; answers in upper case
        {L"Window", L"Lead", L"ABC"},
        {L"Window", L"Size", L"17"},
        {L"Other", L"Size", L"99"},                     // another section; its header has a comment
        {L"Window", L"Hidden", L""},                    // a comment line
        {L"Window", L"Missing", L""},
        {L"Nowhere", L"Size", L""},
        {L"Other", L"Last", L""},                       // the last line has no CR
        {L"Window", L"PremultiplyImages", L""},         // the key lies in another section
    };
    // Each row is checked separately, and the key is printed when a row fails.
    for (const Row& row : rows)
        EXPECT_EQ(m_images.GetValue(row.section, row.key), CString(row.value)) << testsupport::Utf8(row.key);

    // The last argument is the default, returned only when the key is absent.
    EXPECT_EQ(m_images.GetColor(L"Window", L"TooltipLight", 0), RGB(250, 251, 252));
    EXPECT_EQ(m_images.GetColor(L"Window", L"Wide", 0), RGB(300 & 0xFF, 2, 0)) << "cut to 8 bits, missing 0";
    EXPECT_EQ(m_images.GetColor(L"Window", L"None", RGB(1, 2, 3)), RGB(1, 2, 3));
    // The same pattern holds for rectangles and integers: the parsed value when the key exists,
    // otherwise the given default.
    EXPECT_EQ(m_images.GetRect(L"Window", L"Border", CRect()), CRect(1, 2, 3, 4));
    EXPECT_EQ(m_images.GetRect(L"Window", L"None", CRect(9, 9, 9, 9)), CRect(9, 9, 9, 9));
    EXPECT_EQ(m_images.GetInt(L"Window", L"Size", -1), 17);
    EXPECT_EQ(m_images.GetInt(L"Window", L"None", -1), -1);
    EXPECT_FALSE(m_images.IsPremultiply());
}

TEST_F(ResourceImagesTest, ReadLineNeedsACarriageReturn)
{
    // Three lines: one ended by CRLF, one by CR alone, and a last one with no terminator.
    const char text[] = "one\r\ntwo\rthree";
    const char* cursor = text;
    // end excludes the string literal's terminating zero.
    const char* end = text + sizeof(text) - 1;
    CString line;
    // Each successful read moves the cursor past the line. The second read returns "two" without a
    // leading LF, so the LF after "one" is consumed along with its CR.
    ASSERT_TRUE(CXTPResourceImages::ReadLine(line, cursor, end));
    EXPECT_EQ(line, CString(L"one"));
    ASSERT_TRUE(CXTPResourceImages::ReadLine(line, cursor, end));
    EXPECT_EQ(line, CString(L"two"));
    // "three" has no CR, so it is never returned. This matches the fixture, whose unterminated
    // last key reads as empty.
    EXPECT_FALSE(CXTPResourceImages::ReadLine(line, cursor, end));
    const char* none = nullptr;
    // A null cursor fails instead of being read.
    EXPECT_FALSE(CXTPResourceImages::ReadLine(line, none, end));
}

TEST_F(ResourceImagesTest, ImagesAreFoundThroughTheImagesSectionAndCached)
{
    // A name listed in [Images] is replaced by its value; any other name is used as given. In both
    // cases '.' and '\' then become '_'.
    EXPECT_EQ(m_images.GetImageResourceName(L"Tab.Normal"), CString(L"TABNORMAL_PNG"));
    EXPECT_EQ(m_images.GetImageResourceName(L"Folder\\Other.Png"), CString(L"Folder_Other_Png"));

    // "Tab.Normal" resolves through [Images] to a PNG resource, which carries alpha.
    CXTPResourceImage* tab = m_images.GetImage(L"Tab.Normal");
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->IsAlphaImage());
    EXPECT_EQ(tab->GetExtent(), CSize(40, 100));
    // The 100 rows hold 4 equal states of 25 rows each, so state 2 covers rows 50 to 75: (0, 50,
    // 40, 75).
    EXPECT_EQ(tab->GetStateRect(2, 4), CRect(0, 50, 40, 75));
    // The second request returns the cached pointer, and the lookup count stays at one.
    EXPECT_EQ(m_images.GetImage(L"Tab.Normal"), tab);
    EXPECT_EQ(m_images.m_lookups, 1);

    // A failed name is cached as null: the module is searched once.
    EXPECT_EQ(m_images.GetImage(L"No.Such.Image"), nullptr);
    EXPECT_EQ(m_images.GetImage(L"No.Such.Image"), nullptr);
    EXPECT_EQ(m_images.m_lookups, 2);

    // ClearCache forgets the misses as well as the hits, so the next request goes to the module
    // again.
    m_images.ClearCache();
    EXPECT_NE(m_images.GetImage(L"Tab.Normal"), nullptr);
    EXPECT_EQ(m_images.m_lookups, 3);
}

TEST_F(ResourceImagesTest, TheProgramsOwnModuleHasNoStyleText)
{
    // A default store searches the program's own module, which has no style text, so every read
    // returns its default.
    CXTPResourceImages own;
    EXPECT_FALSE(own.IsValid());
    EXPECT_EQ(own.GetColor(L"Window", L"TooltipLight", RGB(1, 1, 1)), RGB(1, 1, 1));
}

TEST_F(ResourceImagesTest, NineGridCornersKeepTheirSizeAndTheBottomItsParity)
{
    // "Nine" is found through the lower-case [images] key "nine".
    CXTPResourceImage* nine = m_images.GetImage(L"Nine");
    ASSERT_NE(nine, nullptr);
    // The probes show the source's layout: a red top-left corner, a green top-right corner, a blue
    // bottom-left corner, a yellow bottom-right corner, grey edges and a white centre.
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255), yellow = RGB(255, 255, 0);
    const COLORREF grey = RGB(128, 128, 128), white = RGB(255, 255, 255), back = RGB(1, 2, 3);

    // Into 40 x 30 with margins 8: corners 8 x 8 as in the source.
    {
        // The destination sits 5 pixels inside the canvas, so the background must survive around
        // it.
        Canvas canvas(50, 40, back);
        // The arguments are the destination, the source rectangle in the image, and the margins
        // (left, top, right, bottom) that separate the nine parts.
        nine->DrawImage(canvas.dc(), CRect(5, 5, 45, 35), CRect(0, 0, 20, 20), CRect(8, 8, 8, 8));
        struct Probe {
            int x, y;
            COLORREF colour;
        };
        // The corners are copied unscaled. The top-left corner spans x and y 5..12, so (12, 12) is
        // red and (13, 12) is already grey edge. The right corners start at 45 - 8 = 37, and the
        // bottom ones at row 35 - 8 = 27. (45, 35) is outside, because CRect right and bottom are
        // exclusive.
        const Probe probes[] = {{5, 5, red},    {12, 12, red},  {13, 12, grey}, {12, 13, grey}, {44, 5, green},
                                {37, 12, green}, {36, 12, grey}, {5, 34, blue},  {12, 27, blue}, {44, 34, yellow},
                                {37, 27, yellow}, {25, 20, white}, {4, 4, back},  {45, 35, back}, {25, 5, grey}};
        for (const Probe& p : probes)
            EXPECT_EQ(canvas.At(p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
    }
    // A 20 x 20 source with margins 8 into 10 x 10: left 5, right 5, top 5, bottom 6.
    {
        Canvas canvas(10, 10, back);
        // Margins of 8 + 8 do not fit in 10 pixels, so they are shrunk to fit, and no centre or
        // edge part is left.
        nine->DrawImage(canvas.dc(), CRect(0, 0, 10, 10), CRect(0, 0, 20, 20), CRect(8, 8, 8, 8));
        // Column 4 is the last column of the left part and column 5 the first of the right part.
        EXPECT_EQ(canvas.At(4, 3), red);
        EXPECT_EQ(canvas.At(5, 3), green);
        EXPECT_EQ(canvas.At(4, 4), blue) << "the bottom's 6 rows start at row 4, over the top's last row";
        EXPECT_EQ(canvas.At(4, 9), blue);
        EXPECT_EQ(canvas.At(5, 4), yellow);
        EXPECT_EQ(canvas.At(9, 9), yellow);
    }
    // Top and bottom margins above the source height: nothing.
    {
        Canvas canvas(10, 10, back);
        // The margins add up to 24 rows against a 20-row source, so nothing is drawn.
        nine->DrawImage(canvas.dc(), CRect(0, 0, 10, 10), CRect(0, 0, 20, 20), CRect(0, 12, 0, 12));
        EXPECT_EQ(canvas.At(5, 5), back);
    }
}

TEST_F(ResourceImagesTest, DrawingLeavesColourOnColourStretchingOnTheContext)
{
    CXTPResourceImage* nine = m_images.GetImage(L"Nine");
    ASSERT_NE(nine, nullptr);
    struct Row {
        const char* name;
        CRect dst, margins;
        int mode;    // the context's stretch mode afterwards, HALFTONE before
    };
    // Any call that draws leaves COLORONCOLOR behind, even one into an empty destination. Only the
    // call that draws nothing leaves the HALFTONE set beforehand.
    const Row rows[] = {
        {"nine parts", CRect(5, 5, 45, 35), CRect(8, 8, 8, 8), COLORONCOLOR},
        {"one part", CRect(0, 0, 30, 30), CRect(0, 0, 0, 0), COLORONCOLOR},
        {"empty destination", CRect(4, 4, 4, 4), CRect(0, 0, 0, 0), COLORONCOLOR},
        {"margins above the source height: nothing at all", CRect(0, 0, 10, 10), CRect(0, 12, 0, 12), HALFTONE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Canvas canvas(50, 40, RGB(1, 2, 3));
        ::SetStretchBltMode(canvas.dc()->GetSafeHdc(), HALFTONE);
        nine->DrawImage(canvas.dc(), row.dst, CRect(0, 0, 20, 20), row.margins);
        EXPECT_EQ(row.mode, ::GetStretchBltMode(canvas.dc()->GetSafeHdc()));
    }
}

TEST_F(ResourceImagesTest, AStateOfAStackIsDrawnFromItsOwnRows)
{
    CXTPResourceImage* tab = m_images.GetImage(L"Tab.Normal");
    ASSERT_NE(tab, nullptr);
    Canvas canvas(40, 25, RGB(0, 0, 0));
    // State 2's rows 50..74 are drawn one to one into a canvas of the same 40 x 25 size. Both
    // corner pixels must come from that state's colour.
    tab->DrawImagePart(canvas.dc(), CRect(0, 0, 40, 25), tab->GetStateRect(2, 4));
    EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 200));
    EXPECT_EQ(canvas.At(39, 24), RGB(0, 0, 200));
}

TEST_F(ResourceImagesTest, MagentaOfAPlainBitmapBecomesTransparent)
{
    CXTPResourceImage* keyed = m_images.GetImage(L"Keyed.Bmp");
    ASSERT_NE(keyed, nullptr);
    EXPECT_FALSE(keyed->IsAlphaImage());
    const COLORREF back = RGB(10, 200, 30);
    // Both flag values must drop the magenta pixel at (2, 5) to the background and keep the blue
    // one at (7, 5).
    for (UINT flags : {0u, 1u}) {
        SCOPED_TRACE(flags ? "alpha key" : "transparent blit");
        Canvas canvas(10, 10, back);
        keyed->DrawImageAlphaKey(canvas.dc(), CRect(0, 0, 10, 10), CRect(0, 0, 10, 10), CRect(0, 0, 0, 0),
                                 RGB(255, 0, 255), flags);
        EXPECT_EQ(canvas.At(2, 5), back);
        EXPECT_EQ(canvas.At(7, 5), RGB(0, 0, 255));
    }
    // Without a key the magenta is drawn.
    Canvas canvas(10, 10, back);
    // A key of -1 means no key, so the magenta is copied like any other colour.
    keyed->DrawImageTransparent(canvas.dc(), CRect(0, 0, 10, 10), CRect(0, 0, 10, 10), CRect(0, 0, 0, 0),
                                static_cast<COLORREF>(-1));
    EXPECT_EQ(canvas.At(2, 5), RGB(255, 0, 255));
}

// Skin images blend and key through the global image manager, so they keep its fallbacks: without
// msimg32's AlphaBlend and TransparentBlt (as on systems that lack a usable one) they still draw.
TEST_F(ResourceImagesTest, WithoutMsimg32ImagesBlendAndKeyThroughTheManagersFallbacks)
{
    CXTPResourceImage* nine = m_images.GetImage(L"Nine");
    CXTPResourceImage* keyed = m_images.GetImage(L"Keyed.Bmp");
    ASSERT_NE(nine, nullptr);
    ASSERT_NE(keyed, nullptr);
    ASSERT_TRUE(nine->IsAlphaImage());
    // The helpers' entry points are taken away for the case and put back whatever happens.
    struct Without {
        CXTPDrawHelpers* helpers = GetDrawHelpers();
        PFNXTPALPHABLEND alphaBlend = helpers->m_pfnAlphaBlend;
        PFNXTPTRANSPARENTBLT transparentBlt = helpers->m_pfnTransparentBlt;
        // The comma operator clears both entry points in one statement.
        Without() { helpers->m_pfnAlphaBlend = nullptr, helpers->m_pfnTransparentBlt = nullptr; }
        ~Without() { helpers->m_pfnAlphaBlend = alphaBlend, helpers->m_pfnTransparentBlt = transparentBlt; }
    } without;

    const COLORREF back = RGB(10, 200, 30);
    {
        // The expectations are the same as with msimg32 present: the corner, the centre and the
        // untouched background.
        Canvas canvas(50, 40, back);
        nine->DrawImage(canvas.dc(), CRect(5, 5, 45, 35), CRect(0, 0, 20, 20), CRect(8, 8, 8, 8));
        EXPECT_EQ(canvas.At(5, 5), RGB(255, 0, 0)) << "alpha image, corner";
        EXPECT_EQ(canvas.At(25, 20), RGB(255, 255, 255)) << "alpha image, centre";
        EXPECT_EQ(canvas.At(4, 4), back);
    }
    // Keying must still work through both flag paths with TransparentBlt gone.
    for (UINT flags : {0u, 1u}) {
        SCOPED_TRACE(flags ? "alpha key" : "transparent blit");
        Canvas canvas(10, 10, back);
        keyed->DrawImageAlphaKey(canvas.dc(), CRect(0, 0, 10, 10), CRect(0, 0, 10, 10), CRect(0, 0, 0, 0),
                                 RGB(255, 0, 255), flags);
        EXPECT_EQ(canvas.At(2, 5), back);
        EXPECT_EQ(canvas.At(7, 5), RGB(0, 0, 255));
    }
}

// Records each style-changed event with what the store showed while it was being delivered.
class StyleListener : public IXTPEventSink {
public:
    explicit StyleListener(CXTPResourceImages& images) : m_images(images) {}
    // Records the arguments together with whether the store is valid at that moment, which tells
    // whether the new style text was in place before the event was sent.
    void OnEvent(UINT event, DWORD first, DWORD second, DWORD third) override
    {
        m_heard.push_back({event, first, second, third, m_images.IsValid() != FALSE});
    }
    struct Heard {
        UINT event;
        DWORD first, second, third;
        bool validDuringEvent;
    };
    // A reference, so the listener must not outlive the store. In the test it is declared after
    // the store, so it is destroyed first.
    CXTPResourceImages& m_images;
    std::vector<Heard> m_heard;
};

// Notes its own end, so that the store's reference can be seen to keep it alive.
class WatchedSource : public CXTPEventSource {
public:
    // The flag must outlive the source; the test keeps it in the scope around the store.
    explicit WatchedSource(bool* deleted) : m_deleted(deleted) {}
    ~WatchedSource() override { *m_deleted = true; }
    bool* m_deleted;
};

TEST_F(ResourceImagesTest, EveryStyleLoadIsAnnouncedToTheAttachedSource)
{
    bool deleted = false;
    {
        CXTPResourceImages images;
        // The new source starts with the creator's reference. SetEventSource takes one of its own,
        // so the release below leaves the store's as the only one.
        auto* source = new WatchedSource(&deleted);
        images.SetEventSource(source);
        source->InternalRelease(); // the store's reference is now the only one
        ASSERT_FALSE(deleted);
        ASSERT_EQ(images.GetEventSource(), source);

        StyleListener listener(images);
        // The cookie identifies this subscription for Unadvise; 0 would mean the advise failed.
        const DWORD cookie = source->Advise(CXTPResourceImages::kStyleChangedEvent, &listener);
        ASSERT_NE(cookie, 0u);

        struct Row {
            const char* what;
            HMODULE module;
            bool found;
        };
        // A module without style text is announced too: listeners must drop the old style.
        const Row rows[] = {
            {"module with a style text", FixtureModule(), true},
            {"program without style text", ::GetModuleHandleW(nullptr), false},
            {"no module", nullptr, false},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            listener.m_heard.clear();
            // Each SetHandle loads the style and announces it exactly once, whether or not a style
            // text was found.
            images.SetHandle(row.module);
            ASSERT_EQ(listener.m_heard.size(), 1u);
            const StyleListener::Heard& heard = listener.m_heard[0];
            EXPECT_EQ(heard.event, 10575u);
            EXPECT_EQ(heard.first, 0u);
            EXPECT_EQ(heard.second, 0u);
            EXPECT_EQ(heard.third, 0u);
            EXPECT_EQ(heard.validDuringEvent, row.found) << "the new text is in place when the event comes";
            // LoadStyle's result reports whether a style text was found, and every call announces
            // again.
            EXPECT_EQ(images.LoadStyle() != FALSE, row.found);
            EXPECT_EQ(listener.m_heard.size(), 2u) << "a second load is announced again";
        }

        // Detached: loads are silent, and the store's reference is gone with it.
        source->InternalAddRef();
        images.SetEventSource(nullptr);
        listener.m_heard.clear();
        images.SetHandle(FixtureModule());
        EXPECT_TRUE(listener.m_heard.empty());
        // Reattaching takes a store reference again, and the release hands ownership back to the
        // store alone.
        images.SetEventSource(source);
        source->InternalRelease();
        // The subscription ends while the source stays attached, so the LoadStyle below still
        // fires but reaches no one.
        source->Unadvise(cookie);
        images.LoadStyle();
        EXPECT_TRUE(listener.m_heard.empty()) << "an unadvised listener hears nothing";
        // The store still holds its reference, so the source is alive until the store is
        // destroyed.
        EXPECT_FALSE(deleted);
    }
    EXPECT_TRUE(deleted) << "the store releases its source when it ends";
}

} // namespace
