// The docking stickers as real popups: their window regions against the runs of the sticker
// PNGs (decoded here, with the parts placed by this file's own tables), hit testing with the
// pointer moved over each arrow by real input, vetoed directions, the client container, the
// frame-edge arrows, keeping the windows over one target, and images that do not load.
#include "../../support/GuiSupport.h"

#include "framework/ResourceHandle.h"
#include "framework/window/Dc.h"
#include "toolkit/docking/XTPDockingPaneBase.h"
#include "toolkit/docking/XTPDockingPaneContextStickerWnd.h"
#include "toolkit/foundation/XTPImageManager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// A node of the layout to aim at; the stickers only compare and pass on its address.
class StickerTestNode : public CXTPDockingPaneBase {
public:
    explicit StickerTestNode(XTPDockingPaneType type) : CXTPDockingPaneBase(type, nullptr) {}
    void Release() override {}
};

// Answers CanDock and CanAttach from veto lists and counts the questions.
class StickerTestSite {
public:
    BOOL CanDock(CXTPDockingPaneBase* target, XTPDockingPaneDirection direction)
    {
        ++questions;
        return vetoedDocks.count({target, direction}) == 0;
    }
    BOOL CanAttach(CXTPDockingPaneBase* target)
    {
        ++questions;
        return vetoedAttach.count(target) == 0;
    }
    std::set<std::pair<CXTPDockingPaneBase*, int>> vetoedDocks;
    std::set<CXTPDockingPaneBase*> vetoedAttach;
    int questions = 0;
};

// A decoded sticker PNG as top-down 0xRRGGBB pixels.
struct TestImage {
    int width = 0, height = 0;
    std::vector<DWORD> bits;
    DWORD At(int x, int y) const { return bits[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
};

TestImage DecodeStickerPng(UINT id)
{
    TestImage image;
    BOOL alpha = FALSE;
    HBITMAP bitmap = LoadResourceBitmap(MAKEINTRESOURCEW(id), &alpha);
    if (!bitmap)
        return image;
    BITMAP info = {};
    GetObjectW(bitmap, sizeof(info), &info);
    BITMAPINFO header = {};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = info.bmWidth;
    header.bmiHeader.biHeight = -info.bmHeight;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    image.bits.resize(static_cast<size_t>(info.bmWidth) * info.bmHeight);
    HDC screen = GetDC(nullptr);
    if (GetDIBits(screen, bitmap, 0, info.bmHeight, image.bits.data(), &header, DIB_RGB_COLORS) == info.bmHeight) {
        image.width = info.bmWidth;
        image.height = info.bmHeight;
    }
    ReleaseDC(nullptr, screen);
    DeleteObject(bitmap);
    return image;
}

// One part of a sticker: where it goes in the window and where it comes from in the PNG.
struct TestPart {
    int bit;     // its code bit, 0x20 for the cross background
    POINT dest;
    RECT source;
};

// The normal parts of each sticker kind, in drawing order.
std::vector<TestPart> TestCrossParts(int style)
{
    if (style == 0)
        return {{0x20, {25, 25}, {0, 0, 43, 43}},   {0x4, {25, 0}, {0, 0, 43, 30}},
                {0x1, {0, 25}, {30, 33, 60, 76}},   {0x8, {25, 63}, {43, 0, 86, 30}},
                {0x2, {63, 25}, {0, 33, 30, 76}},   {0x10, {30, 30}, {86, 0, 119, 33}}};
    return {{0x20, {24, 24}, {120, 0, 161, 41}}, {0x4, {30, 0}, {61, 29, 90, 59}},
            {0x1, {0, 30}, {90, 30, 120, 59}},   {0x8, {30, 59}, {91, 0, 120, 30}},
            {0x2, {60, 30}, {62, 0, 92, 29}},    {0x10, {30, 30}, {120, 82, 148, 111}}};
}

TestPart TestEdgePart(int style, int bit)
{
    if (style == 0) {
        for (const TestPart& part : TestCrossParts(0))
            if (part.bit == bit)
                return {bit, {0, 0}, part.source};
    }
    switch (bit) {
    case 0x4: return {bit, {0, 0}, {0, 29, 29, 61}};
    case 0x1: return {bit, {0, 0}, {29, 32, 61, 61}};
    case 0x8: return {bit, {0, 0}, {32, 0, 61, 32}};
    default: return {bit, {0, 0}, {0, 0, 32, 29}};
    }
}

bool TestOpaque(DWORD pixel) { return pixel != 0x00FF00 && pixel != 0; }

// Which pixels of a width x height window the sticker covers: its parts placed on the window.
std::vector<bool> ExpectedCoverage(int style, int code, int width, int height)
{
    std::vector<bool> covered(static_cast<size_t>(width) * height, false);
    const TestImage arrows = DecodeStickerPng(style == 0 ? 9452 : 9455);
    const TestImage background = DecodeStickerPng(style == 0 ? 9451 : 9455);
    std::vector<TestPart> parts;
    if (code & 0x20) {
        for (const TestPart& part : TestCrossParts(style))
            if (part.bit == 0x20 || (code & part.bit))
                parts.push_back(part);
    } else {
        parts.push_back(TestEdgePart(style, code));
    }
    for (const TestPart& part : parts) {
        const TestImage& image = part.bit == 0x20 ? background : arrows;
        for (int y = part.source.top; y < part.source.bottom; ++y)
            for (int x = part.source.left; x < part.source.right; ++x) {
                const int wx = part.dest.x + x - part.source.left, wy = part.dest.y + y - part.source.top;
                if (wx < width && wy < height && TestOpaque(image.At(x, y)))
                    covered[static_cast<size_t>(wy) * width + wx] = true;
            }
    }
    return covered;
}

// Compares the window's region with the coverage pixel by pixel; the first difference is named.
void ExpectRegionMatches(HWND window, int style, int code, const char* what)
{
    RECT rect;
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, GetWindowRgn(window, region)) << what << ": the sticker has no window region";
    const std::vector<bool> expected = ExpectedCoverage(style, code, width, height);
    int differences = 0;
    std::string first;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((PtInRegion(region, x, y) != FALSE) != expected[static_cast<size_t>(y) * width + x]) {
                if (differences++ == 0)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
    DeleteObject(region);
    EXPECT_EQ(0, differences) << what << ": region and PNG runs differ at " << differences << " pixels, first "
                              << first;
}

// An owner frame for the popups, destroyed with the test.
class DockingStickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = CreateWindowExW(0, L"STATIC", L"sticker owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 80, 60, 660, 520,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(nullptr, frame);
    }
    void TearDown() override
    {
        ReleaseHeldButtons();
        DestroyWindow(frame);
        PumpPending();
    }
    CXTPDockingPaneContextStickers::Update MakeUpdate(CXTPDockingPaneBase* over, BOOL isClient)
    {
        CXTPDockingPaneContextStickers::Update update;
        update.stickerRect = &targetRect;
        update.target = over;
        update.targetIsClient = isClient;
        update.topContainer = &top;
        update.topRect = topRect;
        update.canDock = [this](CXTPDockingPaneBase* target, XTPDockingPaneDirection direction) {
            return site.CanDock(target, direction);
        };
        update.canAttach = [this](CXTPDockingPaneBase* target) { return site.CanAttach(target); };
        return update;
    }
    CXTPDockingPaneContextStickerWnd* FindSticker(CXTPDockingPaneContextStickers& stickers, int code)
    {
        for (int i = 0; i < stickers.GetStickerCount(); ++i)
            if (stickers.GetSticker(i)->GetCode() == code)
                return stickers.GetSticker(i);
        return nullptr;
    }

    HWND frame = nullptr;
    StickerTestNode tabbed{xtpPaneTypeTabbedContainer};
    StickerTestNode client{xtpPaneTypeClient};
    StickerTestNode top{xtpPaneTypeSplitterContainer};
    StickerTestSite site;
    CRect targetRect{200, 150, 501, 400};
    CRect topRect{100, 100, 700, 560};
};

// Each style: the cross and the four frame-edge arrows at their places, their regions equal to
// the PNGs' runs, and the pointer moved over each arrow (real input) hits that arrow.
TEST_F(DockingStickerTest, RegionsAndHitsFollowThePngsInBothStyles)
{
    for (int style : {1, 0}) {
        SCOPED_TRACE("style " + std::to_string(style));
        CXTPDockingPaneContextStickers::Options options;
        options.style = style;
        options.colorScheme = 1;
        options.ownerFrame = frame;
        CXTPDockingPaneContextStickers stickers(options);
        EXPECT_TRUE(stickers.UpdateStickers(MakeUpdate(&tabbed, FALSE)));
        ASSERT_EQ(5, stickers.GetStickerCount());

        const int crossSide = style == 0 ? 93 : 89;
        CXTPDockingPaneContextStickerWnd* cross = FindSticker(stickers, 0x3F);
        ASSERT_NE(nullptr, cross);
        CRect crossRect;
        GetWindowRect(cross->GetSafeHwnd(), &crossRect);
        EXPECT_EQ(CRect(350 - crossSide / 2, 275 - crossSide / 2, 350 - crossSide / 2 + crossSide,
                        275 - crossSide / 2 + crossSide),
                  crossRect);
        EXPECT_TRUE(IsWindowVisible(cross->GetSafeHwnd()));
        EXPECT_EQ(frame, GetWindow(cross->GetSafeHwnd(), GW_OWNER));
        ExpectRegionMatches(cross->GetSafeHwnd(), style, 0x3F, "cross");

        // Frame-edge arrows: 16 pixels inside the top container, centred on its other axis.
        struct EdgeCase {
            int bit;
            CSize size;
            CPoint origin;
        };
        const CSize across = style == 0 ? CSize(30, 43) : CSize(32, 29);
        const CSize along = style == 0 ? CSize(43, 30) : CSize(29, 32);
        const EdgeCase edges[] = {
            {0x4, along, {400 - along.cx / 2, 116}},
            {0x1, across, {116, 330 - across.cy / 2}},
            {0x8, along, {400 - along.cx / 2, 560 - along.cy - 16}},
            {0x2, across, {700 - across.cx - 16, 330 - across.cy / 2}},
        };
        for (const EdgeCase& edge : edges) {
            CXTPDockingPaneContextStickerWnd* sticker = FindSticker(stickers, edge.bit);
            ASSERT_NE(nullptr, sticker) << "edge arrow " << edge.bit;
            CRect rect;
            GetWindowRect(sticker->GetSafeHwnd(), &rect);
            EXPECT_EQ(CRect(edge.origin, edge.size), rect) << "edge arrow " << edge.bit;
            ExpectRegionMatches(sticker->GetSafeHwnd(), style, edge.bit, "edge arrow");
            int part = 0;
            EXPECT_EQ(sticker, stickers.HitTest(rect.CenterPoint(), &part)) << "edge arrow " << edge.bit;
            EXPECT_EQ(edge.bit, part);
        }

        // The pointer over the middle of each part of the cross, and over a transparent corner.
        struct HoverCase {
            int expected;
            CPoint client;
        };
        std::vector<HoverCase> hovers = {{0, {1, 1}}, {0x10, {crossSide / 2, crossSide / 2}}};
        for (const TestPart& part : TestCrossParts(style))
            if (part.bit != 0x20 && part.bit != 0x10)
                hovers.push_back({part.bit, {part.dest.x + (part.source.right - part.source.left) / 2,
                                             part.dest.y + (part.source.bottom - part.source.top) / 2}});
        for (const HoverCase& hover : hovers) {
            const CPoint screen(crossRect.left + hover.client.x, crossRect.top + hover.client.y);
            ASSERT_TRUE(MovePointerTo(screen));
            ASSERT_TRUE(PumpUntil([&] {
                POINT at;
                return GetCursorPos(&at) && at.x == screen.x && at.y == screen.y;
            }));
            POINT at;
            GetCursorPos(&at);
            int part = -1;
            CXTPDockingPaneContextStickerWnd* hit = stickers.HitTest(at, &part);
            EXPECT_EQ(hover.expected, part) << "at (" << hover.client.x << ", " << hover.client.y << ")";
            EXPECT_EQ(hover.expected ? cross : nullptr, hit);
            // The shape is the window's too: the system finds the sticker only over a part.
            EXPECT_EQ(hover.expected != 0, WindowFromPoint(at) == cross->GetSafeHwnd())
                << "at (" << hover.client.x << ", " << hover.client.y << ")";
            stickers.Highlight(hit, part);
            EXPECT_EQ(hover.expected, cross->GetHighlighted());
        }
        const HWND crossWindow = cross->GetSafeHwnd();
        stickers.DestroyStickers();
        EXPECT_FALSE(IsWindow(crossWindow));
    }
}

// Vetoes take parts away: the shape, the hit test and the frame-edge arrows all lose them.
TEST_F(DockingStickerTest, VetoedPartsAreNeitherShownNorHit)
{
    struct VetoCase {
        const char* name;
        CXTPDockingPaneBase* target;
        BOOL isClient;
        int vetoedDirection;    // -1 none
        bool vetoAttach;
        int expectedCode;
        int absentPart;         // part whose middle must hit nothing
    };
    const VetoCase cases[] = {
        {"left docking vetoed", &tabbed, FALSE, xtpPaneDockLeft, false, 0x3E, 0x1},
        {"bottom docking vetoed", &tabbed, FALSE, xtpPaneDockBottom, false, 0x37, 0x8},
        {"attach vetoed", &tabbed, FALSE, -1, true, 0x2F, 0x10},
        {"client container", &client, TRUE, -1, false, 0x2F, 0x10},
    };
    for (const VetoCase& c : cases) {
        SCOPED_TRACE(c.name);
        site = StickerTestSite();
        if (c.vetoedDirection >= 0) {
            site.vetoedDocks.insert({c.target, c.vetoedDirection});
            site.vetoedDocks.insert({&top, c.vetoedDirection});
        }
        if (c.vetoAttach)
            site.vetoedAttach.insert(c.target);
        for (int style : {1, 0}) {
            CXTPDockingPaneContextStickers::Options options;
            options.style = style;
            options.ownerFrame = frame;
            CXTPDockingPaneContextStickers stickers(options);
            EXPECT_TRUE(stickers.UpdateStickers(MakeUpdate(c.target, c.isClient)));
            ASSERT_EQ(c.vetoedDirection >= 0 ? 4 : 5, stickers.GetStickerCount()) << "style " << style;
            CXTPDockingPaneContextStickerWnd* cross = stickers.GetSticker(0);
            ASSERT_EQ(c.expectedCode, cross->GetCode()) << "style " << style;
            EXPECT_EQ(nullptr, FindSticker(stickers, c.absentPart)) << "style " << style;
            ExpectRegionMatches(cross->GetSafeHwnd(), style, c.expectedCode, c.name);
            CRect rect;
            GetWindowRect(cross->GetSafeHwnd(), &rect);
            for (const TestPart& part : TestCrossParts(style)) {
                if (part.bit != c.absentPart)
                    continue;
                const CPoint middle(rect.left + part.dest.x + (part.source.right - part.source.left) / 2,
                                    rect.top + part.dest.y + (part.source.bottom - part.source.top) / 2);
                int hit = -1;
                EXPECT_EQ(nullptr, stickers.HitTest(middle, &hit)) << "style " << style;
                EXPECT_EQ(0, hit) << "style " << style;
            }
        }
    }
}

// Moves over one target keep the windows; another target or none replaces or removes them.
TEST_F(DockingStickerTest, StickersAreMadeOncePerTarget)
{
    CXTPDockingPaneContextStickers::Options options;
    options.ownerFrame = frame;
    CXTPDockingPaneContextStickers stickers(options);
    EXPECT_TRUE(stickers.UpdateStickers(MakeUpdate(&tabbed, FALSE)));
    ASSERT_EQ(5, stickers.GetStickerCount());
    const HWND first = stickers.GetSticker(0)->GetSafeHwnd();
    const int questions = site.questions;

    CRect moved = targetRect;
    moved.OffsetRect(3, 2);
    CXTPDockingPaneContextStickers::Update again = MakeUpdate(&tabbed, FALSE);
    again.stickerRect = &moved;
    EXPECT_TRUE(stickers.UpdateStickers(again));
    EXPECT_EQ(5, stickers.GetStickerCount());
    EXPECT_EQ(first, stickers.GetSticker(0)->GetSafeHwnd());
    EXPECT_TRUE(IsWindow(first));
    EXPECT_EQ(questions, site.questions) << "the second move asked again";
    EXPECT_EQ(&tabbed, stickers.GetStickersShownFor());

    EXPECT_TRUE(stickers.UpdateStickers(MakeUpdate(&client, TRUE)));
    EXPECT_FALSE(IsWindow(first));
    ASSERT_EQ(5, stickers.GetStickerCount());
    EXPECT_EQ(0x2F, stickers.GetSticker(0)->GetCode());

    CXTPDockingPaneContextStickers::Update none = MakeUpdate(nullptr, FALSE);
    none.stickerRect = nullptr;
    const HWND last = stickers.GetSticker(0)->GetSafeHwnd();
    EXPECT_TRUE(stickers.UpdateStickers(none));
    EXPECT_EQ(0, stickers.GetStickerCount());
    EXPECT_FALSE(IsWindow(last));
    EXPECT_EQ(nullptr, stickers.GetStickersShownFor());
}

// The classic style in the olive scheme paints its arrows from the olive image but keeps the
// shapes (and so the hits) of the blue one.
TEST_F(DockingStickerTest, OliveSchemePaintsOliveAndHitsOnBlueShapes)
{
    CXTPDockingPaneContextStickers::Options options;
    options.style = 0;
    options.colorScheme = 2;
    options.ownerFrame = frame;
    CXTPDockingPaneContextStickers stickers(options);
    EXPECT_TRUE(stickers.UpdateStickers(MakeUpdate(&tabbed, FALSE)));
    CXTPDockingPaneContextStickerWnd* cross = FindSticker(stickers, 0x3F);
    ASSERT_NE(nullptr, cross);
    ExpectRegionMatches(cross->GetSafeHwnd(), 0, 0x3F, "olive cross");

    // Draw into a DIB on black and compare an arrow's face with both images' pixels.
    const TestImage olive = DecodeStickerPng(9453), blue = DecodeStickerPng(9452);
    ASSERT_GT(olive.width, 0);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 93;
    info.bmiHeader.biHeight = -93;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    DWORD* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    ASSERT_NE(nullptr, dib);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, dib);
    PatBlt(memory, 0, 0, 93, 93, BLACKNESS);
    CDC dc;
    dc.Attach(memory);
    cross->DrawSticker(&dc);
    dc.Detach();
    GdiFlush();
    // The top arrow's face, a few pixels inside its box (source (0, 0), placed at (25, 0)).
    const DWORD drawn = bits[4 * 93 + 25 + 6] & 0xFFFFFF;
    EXPECT_EQ(olive.At(6, 4), drawn);
    EXPECT_NE(blue.At(6, 4), drawn);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(dib);

    int part = 0;
    CRect rect;
    GetWindowRect(cross->GetSafeHwnd(), &rect);
    EXPECT_EQ(cross, stickers.HitTest(CPoint(rect.left + 25 + 21, rect.top + 15), &part));
    EXPECT_EQ(0x4, part);
}

// Without its images a sticker is still made, with the shape of what it drew: nothing. Its
// window has an empty region, the system finds no window of it under the pointer, and nothing hits.
TEST_F(DockingStickerTest, MissingImagesGiveStickersWithAnEmptyShape)
{
    AfxSetResourceHandle(GetModuleHandleW(L"kernel32.dll"));
    CXTPDockingPaneContextStickers::Options options;
    options.ownerFrame = frame;
    CXTPDockingPaneContextStickers stickers(options);
    EXPECT_TRUE(stickers.UpdateStickers(MakeUpdate(&tabbed, FALSE)));
    AfxSetResourceHandle(nullptr);
    ASSERT_EQ(5, stickers.GetStickerCount()) << "the cross and the four frame-edge arrows";
    for (int i = 0; i < stickers.GetStickerCount(); ++i) {
        const HWND window = stickers.GetSticker(i)->GetSafeHwnd();
        SCOPED_TRACE("sticker " + std::to_string(stickers.GetSticker(i)->GetCode()));
        ASSERT_TRUE(IsWindow(window));
        EXPECT_TRUE(IsWindowVisible(window));
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(NULLREGION, GetWindowRgn(window, region)) << "the window's region is not empty";
        DeleteObject(region);
        CRect rect;
        GetWindowRect(window, &rect);
        EXPECT_NE(window, WindowFromPoint(rect.CenterPoint()));
    }
    int part = -1;
    EXPECT_EQ(nullptr, stickers.HitTest(targetRect.CenterPoint(), &part));
    EXPECT_EQ(0, part);
    stickers.DestroyStickers();
    EXPECT_EQ(0, stickers.GetStickerCount());
}

}  // namespace
