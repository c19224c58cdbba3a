// The image element with real pictures: a 24-bit bitmap with a green key, an .ico of three sizes
// and a PNG with alpha from files, the same bitmap and icon linked into this program as resources,
// and an icon of the global image manager by command id. Sizes follow the Stretch table; pixels
// drawn unscaled equal the source's.

#include "MarkupLayoutSupport.h"
#include "tests/support/DibCanvas.h"

#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/markup/XTPMarkupContext.h"
#include "toolkit/markup/XTPMarkupImage.h"

#include <string>

using namespace markuptests;
using testsupport::DibCanvas;

namespace {


// The rule the fixture script fills the keyed bitmap with (columns 0..7 are the green key).
COLORREF KeyColour(int x, int y)
{
    // Each channel is linear in the pixel position, so x = 10, y = 2 gives RGB(79, 40, 40). Only
    // columns 8..31 of rows 0..15 are ever compared with it.
    return RGB(8 * x - 1, 40, 15 * y + 10);
}

// Narrows a wide string for SCOPED_TRACE one code unit at a time; any unit of 128 or above becomes
// '?', so every source text still gives a readable trace.
std::string AsciiText(const wchar_t* text)
{
    std::string out;
    for (; *text; ++text)
        out += *text < 128 ? static_cast<char>(*text) : '?';
    return out;
}

std::wstring FileSource(const wchar_t* name)
{
    return L"file://" + std::wstring(testsupport::FixturePath(name).GetString());
}

class MarkupImageTest : public MarkupContextLayoutTest {
protected:
    // Created through the test's context, so sources resolve against it; its image manager answers
    // command ids. Left and top alignment pin the picture to the arranged box's corner, so an
    // unscaled picture puts source pixel (x, y) at canvas pixel (x, y). The caller owns the result
    // and must Release it.
    CXTPMarkupImage* MakeImage(const std::wstring& source, CXTPMarkupImage::Stretch stretch)
    {
        auto* image = static_cast<CXTPMarkupImage*>(m_pContext->CreateObject(CXTPMarkupImage::MarkupType()));
        image->SetSource(source.c_str());
        image->SetStretch(stretch);
        image->SetHorizontalAlignment(CXTPMarkupFrameworkElement::alignLeft);
        image->SetVerticalAlignment(CXTPMarkupFrameworkElement::alignTop);
        return image;
    }
    // Runs the passes in the order they depend on. It measures with the canvas size, which picks
    // and loads the picture, then arranges over the whole canvas at the origin, then renders into
    // the canvas's DC.
    void LayoutAndRender(CXTPMarkupImage* image, DibCanvas& canvas)
    {
        CXTPMarkupDrawingContext measure;
        image->Measure(&measure, canvas.Width(), canvas.Height());
        image->Arrange(RECT{0, 0, canvas.Width(), canvas.Height()});
        CXTPMarkupDrawingContext dc(canvas.DC(), nullptr, FALSE);
        image->Render(&dc);
    }

};

} // namespace

TEST_F(MarkupImageTest, StretchTableForA32By16Picture)
{
    struct Case {
        CXTPMarkupImage::Stretch stretch;
        SIZE available;
        SIZE size;
    };
    const int U = XTP_MARKUP_UNBOUNDED;
    // For the 32 x 16 source, Uniform in 64 x 64 scales by min(64/32, 64/16) = 2, giving 64 x 32.
    // UniformToFill uses the larger factor 4, giving 128 x 64. With an unbounded width the height
    // alone decides (32 / 16 = 2), even for Fill. 32001 on both sides gives the natural size, as
    // unbounded would, while 16 x 32000 still scales to 16 x 8.
    const Case cases[] = {
        {CXTPMarkupImage::stretchUniform, {64, 64}, {64, 32}},
        {CXTPMarkupImage::stretchUniformToFill, {64, 64}, {128, 64}},
        {CXTPMarkupImage::stretchFill, {64, 64}, {64, 64}},
        {CXTPMarkupImage::stretchNone, {64, 64}, {32, 16}},
        {CXTPMarkupImage::stretchUniform, {U, 32}, {64, 32}},
        {CXTPMarkupImage::stretchFill, {U, 32}, {64, 32}},
        {CXTPMarkupImage::stretchUniform, {48, U}, {48, 24}},
        {CXTPMarkupImage::stretchUniform, {64, 32001}, {64, 32}},
        {CXTPMarkupImage::stretchUniform, {32001, 32001}, {32, 16}},
        {CXTPMarkupImage::stretchUniform, {16, 32000}, {16, 8}},
    };
    const std::wstring source = FileSource(L"images/markup/key-32x16.bmp");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stretch) + " in " + std::to_string(c.available.cx) + " x " +
                     std::to_string(c.available.cy));
        CXTPMarkupImage* image = MakeImage(source, c.stretch);
        CXTPMarkupDrawingContext dc;
        // MeasureOverride is called directly rather than Measure, so the result is the image's own
        // sizing for exactly the offered box.
        const SIZE size = image->MeasureOverride(&dc, c.available.cx, c.available.cy);
        // The measure pass loads the picture. A null icon here means the fixture never loaded, and
        // the size checks after it would say nothing.
        ASSERT_NE(nullptr, image->GetIcon());
        EXPECT_EQ(c.size.cx, size.cx);
        EXPECT_EQ(c.size.cy, size.cy);
        // Arrange gets the same available box and must come back with the measured width, not the
        // larger box.
        const SIZE arranged = image->ArrangeOverride(c.available.cx, c.available.cy);
        EXPECT_EQ(c.size.cx, arranged.cx) << "arrange sizes the same way, never beyond Stretch";
        image->Release();
    }
}

TEST_F(MarkupImageTest, GreenKeyLeavesTheBackgroundAndOtherPixelsAreTheSources)
{
    // The same keyed bitmap from disk, from the resources by numeric id and from the resources by
    // name; every form must give identical pixels.
    for (const wchar_t* source : {L"file", L"res://#138", L"res://LOGO"}) {
        SCOPED_TRACE(AsciiText(source));
        const std::wstring text =
            wcscmp(source, L"file") == 0 ? FileSource(L"images/markup/key-32x16.bmp") : std::wstring(source);
        // The canvas is larger than the 32 x 16 picture, so the columns and rows past it are
        // checked too.
        DibCanvas canvas(40, 20);
        CXTPMarkupImage* image = MakeImage(text, CXTPMarkupImage::stretchNone);
        LayoutAndRender(image, canvas);
        ASSERT_NE(nullptr, image->GetIcon());
        EXPECT_EQ(32, image->GetDesiredSize().cx);
        EXPECT_EQ(16, image->GetDesiredSize().cy);
        int wrong = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 40; ++x) {
                // Columns 0..7 hold the green key and, like everything outside the picture, must
                // show the white background. Every other pixel must equal the fill rule.
                const COLORREF expected = x < 8 || x >= 32 || y >= 16 ? kWhite : KeyColour(x, y);
                // Every mismatch is counted, but only the first three are reported, which keeps
                // the log short when the whole picture is off.
                if (canvas.At(x, y) != expected && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << ", " << y;
            }
        }
        EXPECT_EQ(0, wrong);
        image->Release();
    }
}

TEST_F(MarkupImageTest, IconFilePicksTheImageNearestTheAvailableWidth)
{
    struct Case {
        int available;
        int size;
        COLORREF colour;
    };
    // The image is chosen by width. 20 is 4 from 16 and 12 from 32, so 16 wins. 41 is 9 from 32
    // and 7 from 48, so 48 wins. Anything wider, unbounded included, stays at the largest, 48.
    const Case cases[] = {
        {16, 16, RGB(255, 0, 0)},  {20, 16, RGB(255, 0, 0)}, {30, 32, RGB(0, 0, 255)},
        {41, 48, RGB(0, 128, 0)},  {200, 48, RGB(0, 128, 0)}, {XTP_MARKUP_UNBOUNDED, 48, RGB(0, 128, 0)},
    };
    for (const std::wstring& source : {FileSource(L"images/markup/sizes.ico"), std::wstring(L"res://SIZES")}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(AsciiText(source.c_str()) + " in " + std::to_string(c.available));
            CXTPMarkupImage* image = MakeImage(source, CXTPMarkupImage::stretchNone);
            CXTPMarkupDrawingContext dc;
            // The offered height stays at 100, so only the available width differs between cases.
            const SIZE size = image->MeasureOverride(&dc, c.available, 100);
            EXPECT_EQ(c.size, size.cx);
            EXPECT_EQ(c.size, size.cy);
            image->Release();
        }
    }
    // 60 is wider than every image, so the green 48-pixel one is drawn unscaled. Pixels 0 and 47
    // are green, and column 48 is background.
    DibCanvas canvas(60, 60);
    CXTPMarkupImage* image = MakeImage(FileSource(L"images/markup/sizes.ico"), CXTPMarkupImage::stretchNone);
    LayoutAndRender(image, canvas);
    EXPECT_EQ(RGB(0, 128, 0), canvas.At(0, 0));
    EXPECT_EQ(RGB(0, 128, 0), canvas.At(47, 47));
    EXPECT_EQ(kWhite, canvas.At(48, 10));
    image->Release();
}

TEST_F(MarkupImageTest, StretchedPictureIsDrawnAtTheRenderSize)
{
    DibCanvas canvas(80, 80);
    // Width and Height 20 make the available width 20, so the 16-pixel image is picked and Uniform
    // scales it up to fill 20 x 20. Column 21 lies past it.
    CXTPMarkupImage* image = MakeImage(FileSource(L"images/markup/sizes.ico"), CXTPMarkupImage::stretchUniform);
    image->SetWidth(20);
    image->SetHeight(20);
    LayoutAndRender(image, canvas);
    EXPECT_EQ(20, image->GetRenderSize().cx);
    EXPECT_EQ(RGB(255, 0, 0), canvas.At(10, 10)) << "the 16-pixel image, nearest to 20, scaled up";
    EXPECT_EQ(RGB(255, 0, 0), canvas.At(19, 19));
    EXPECT_EQ(kWhite, canvas.At(21, 10));
    image->Release();
}

TEST_F(MarkupImageTest, PngWithAlphaBlendsOverTheBackground)
{
    DibCanvas canvas(10, 10);
    // In the 3 x 2 PNG an opaque pixel keeps its colour, a fully transparent one shows the white
    // canvas, and column 3 lies outside the picture.
    CXTPMarkupImage* image = MakeImage(FileSource(L"images/rgba-3x2.png"), CXTPMarkupImage::stretchNone);
    LayoutAndRender(image, canvas);
    EXPECT_EQ(3, image->GetDesiredSize().cx);
    EXPECT_EQ(2, image->GetDesiredSize().cy);
    EXPECT_EQ(RGB(255, 0, 0), canvas.At(0, 0));
    EXPECT_EQ(kWhite, canvas.At(2, 0)) << "alpha 0";
    EXPECT_EQ(kWhite, canvas.At(1, 1));
    EXPECT_EQ(RGB(0, 0, 0), canvas.At(2, 1));
    EXPECT_EQ(kWhite, canvas.At(3, 0));
    image->Release();
}

// A 32-bit bitmap saved with a 124-byte header and top-down rows shows upright, with its alpha.
TEST_F(MarkupImageTest, AlphaBitmapWithALongHeaderAndTopDownRowsShowsUpright)
{
    DibCanvas canvas(10, 10);
    // A 4 x 2 picture. Its first row in the file must come out on top, with the third pixel
    // transparent, and its second row green.
    CXTPMarkupImage* image = MakeImage(FileSource(L"images/markup/alpha-v5-topdown.bmp"), CXTPMarkupImage::stretchNone);
    LayoutAndRender(image, canvas);
    ASSERT_NE(nullptr, image->GetIcon()) << "the file gave no picture";
    EXPECT_EQ(4, image->GetDesiredSize().cx);
    EXPECT_EQ(2, image->GetDesiredSize().cy);
    EXPECT_EQ(RGB(255, 0, 0), canvas.At(0, 0)) << "the top row is the file's first";
    EXPECT_EQ(RGB(255, 0, 0), canvas.At(1, 0));
    EXPECT_EQ(kWhite, canvas.At(2, 0)) << "alpha 0";
    EXPECT_EQ(RGB(0, 0, 255), canvas.At(3, 0));
    EXPECT_EQ(RGB(0, 255, 0), canvas.At(0, 1));
    EXPECT_EQ(RGB(0, 255, 0), canvas.At(3, 1));
    EXPECT_EQ(kWhite, canvas.At(4, 0));
    image->Release();
}

TEST_F(MarkupImageTest, CommandIdComesFromTheContextsImageManager)
{
    CXTPImageManager* manager = m_pContext->GetImageManager();
    ASSERT_EQ(GetGlobalImageManager(), manager) << "a context without its own manager uses the global one";
    void* bits = nullptr;
    // A 24 x 24 DIB section whose pixel memory is written directly. Each DWORD is one pixel laid
    // out as 0xAARRGGBB.
    HBITMAP bitmap = CreateAlphaDibSection(nullptr, 24, 24, &bits);
    for (int i = 0; i < 24 * 24; ++i)
        static_cast<DWORD*>(bits)[i] = 0xFF0000FF; // opaque blue
    // Registers the picture under command id 4242, the number that the Source text names below.
    ASSERT_TRUE(manager->SetAlphaBitmap(bitmap, 4242, 24, 24));
    DeleteObject(bitmap);

    DibCanvas canvas(30, 30);
    // A Source of bare digits is looked up as a command id in the context's image manager.
    CXTPMarkupImage* image = MakeImage(L"4242", CXTPMarkupImage::stretchNone);
    LayoutAndRender(image, canvas);
    EXPECT_EQ(24, image->GetDesiredSize().cx);
    EXPECT_EQ(RGB(0, 0, 255), canvas.At(12, 12));
    image->Release();

    // Sources that yield nothing: id 0, a negative id, text that is not a number, an id never
    // registered, a missing file and a missing resource. Each must leave no icon, a zero desired
    // width and an all-white canvas.
    for (const wchar_t* none : {L"0", L"-4242", L"abc", L"4243", L"file://C:\\missing.bmp", L"res://#999"}) {
        SCOPED_TRACE(AsciiText(none));
        DibCanvas empty(30, 30);
        CXTPMarkupImage* nothing = MakeImage(none, CXTPMarkupImage::stretchUniform);
        LayoutAndRender(nothing, empty);
        EXPECT_EQ(nullptr, nothing->GetIcon());
        EXPECT_EQ(0, nothing->GetDesiredSize().cx);
        EXPECT_EQ(30 * 30, empty.Count(kWhite));
        nothing->Release();
    }
    // The manager is the global one, so the registration is cleared for the tests that follow.
    manager->RemoveAll();
}

TEST_F(MarkupImageTest, ClearedSourceRemovesThePictureAtTheNextMeasure)
{
    DibCanvas canvas(40, 20);
    CXTPMarkupImage* image = MakeImage(FileSource(L"images/markup/key-32x16.bmp"), CXTPMarkupImage::stretchNone);
    LayoutAndRender(image, canvas);
    ASSERT_NE(nullptr, image->GetIcon());

    // A null Source takes effect at the next measure, which drops the loaded picture.
    image->SetSource(nullptr);
    // The canvas is reset so that the white count below sees only the second render.
    canvas.Clear();
    LayoutAndRender(image, canvas);
    EXPECT_EQ(nullptr, image->GetIcon());
    EXPECT_EQ(0, image->GetDesiredSize().cx);
    EXPECT_EQ(0, image->GetDesiredSize().cy);
    EXPECT_EQ(40 * 20, canvas.Count(kWhite)) << "nothing drawn";

    // A new source shows at the next layout.
    image->SetSource(FileSource(L"images/markup/sizes.ico").c_str());
    LayoutAndRender(image, canvas);
    ASSERT_NE(nullptr, image->GetIcon());
    EXPECT_EQ(32, image->GetIcon()->GetWidth()) << "40 lies as near 32 as 48: the smaller comes first";
    image->Release();
}
