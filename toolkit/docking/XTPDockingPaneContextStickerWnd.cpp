// Sticker windows are drawn, shaped and hit-tested from the same part tables. Each part is a
// source rectangle of a PNG placed at a point of the window. The PNGs are decoded once per drag
// into plain pixel arrays: drawing composes a part through a mask made from its green pixels,
// the region collects the non-black runs of the parts drawn on black, and a hit test reads the
// pixel under the point straight from the array, which answers what drawing on black and
// reading back would.
#include "toolkit/docking/XTPDockingPaneContextStickerWnd.h"

#include "framework/window/Dc.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPResourceManager.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr UINT StickerPngClassicCross = 9451;
constexpr UINT StickerPngClassicBlue = 9452;
constexpr UINT StickerPngClassicOlive = 9453;
constexpr UINT StickerPngClassicSilver = 9454;
constexpr UINT StickerPngFlat = 9455;
constexpr DWORD StickerTransparent = 0x00FF00;    // pure green, as 0x00RRGGBB
// Frame-edge arrows sit this far inside the frame's docking area.
constexpr int StickerEdgeInset = 16;

struct StickerPartPlace {
    int x, y;
    RECT normal;
    RECT highlighted;
};

// Arrows in drawing order: top, left, bottom, right.
constexpr int StickerArrowBits[4] = {xtpStickerTop, xtpStickerLeft, xtpStickerBottom, xtpStickerRight};

constexpr StickerPartPlace StickerClassicArrows[4] = {
    {25, 0, {0, 0, 43, 30}, {0, 76, 43, 106}},
    {0, 25, {30, 33, 60, 76}, {90, 33, 120, 76}},
    {25, 63, {43, 0, 86, 30}, {43, 76, 86, 106}},
    {63, 25, {0, 33, 30, 76}, {60, 33, 90, 76}},
};
constexpr StickerPartPlace StickerClassicCenter = {30, 30, {86, 0, 119, 33}, {86, 76, 119, 109}};
constexpr StickerPartPlace StickerClassicBackground = {25, 25, {0, 0, 43, 43}, {0, 0, 43, 43}};

constexpr StickerPartPlace StickerFlatCrossArrows[4] = {
    {30, 0, {61, 29, 90, 59}, {61, 90, 90, 120}},
    {0, 30, {90, 30, 120, 59}, {90, 91, 120, 120}},
    {30, 59, {91, 0, 120, 30}, {91, 61, 120, 91}},
    {60, 30, {62, 0, 92, 29}, {62, 61, 92, 90}},
};
constexpr StickerPartPlace StickerFlatEdgeArrows[4] = {
    {0, 0, {0, 29, 29, 61}, {0, 90, 29, 122}},
    {0, 0, {29, 32, 61, 61}, {29, 93, 61, 122}},
    {0, 0, {32, 0, 61, 32}, {32, 61, 61, 93}},
    {0, 0, {0, 0, 32, 29}, {0, 61, 32, 90}},
};
constexpr StickerPartPlace StickerFlatCenter = {30, 30, {120, 82, 148, 111}, {120, 82, 148, 111}};
// The highlighted background goes with a highlighted centre.
constexpr StickerPartPlace StickerFlatBackground = {24, 24, {120, 0, 161, 41}, {120, 41, 161, 82}};

// Owns one GDI object and the DC it is selected into.
class StickerMemoryDib {
public:
    StickerMemoryDib(HDC compatible, int width, int height)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;    // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        m_bitmap = ::CreateDIBSection(compatible, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits),
                                      nullptr, 0);
        m_dc = ::CreateCompatibleDC(compatible);
        if (m_bitmap && m_dc)
            m_old = ::SelectObject(m_dc, m_bitmap);
    }
    StickerMemoryDib(const StickerMemoryDib&) = delete;
    StickerMemoryDib& operator=(const StickerMemoryDib&) = delete;
    ~StickerMemoryDib()
    {
        if (m_old)
            ::SelectObject(m_dc, m_old);
        if (m_dc)
            ::DeleteDC(m_dc);
        if (m_bitmap)
            ::DeleteObject(m_bitmap);
    }
    bool IsValid() const { return m_old != nullptr && m_bits != nullptr; }
    HDC GetDC() const { return m_dc; }
    DWORD* GetBits() const { return m_bits; }

private:
    HBITMAP m_bitmap = nullptr;
    HDC m_dc = nullptr;
    HGDIOBJ m_old = nullptr;
    DWORD* m_bits = nullptr;    // owned by m_bitmap
};

}  // namespace

// ---- the set of stickers --------------------------------------------------------------------

CXTPDockingPaneContextStickers::~CXTPDockingPaneContextStickers()
{
    DestroyStickers();
    EmptyRegionCache();
}

int CXTPDockingPaneContextStickers::GetColorScheme() const
{
    return m_options.colorScheme >= 0 ? m_options.colorScheme : GetColorManager()->GetCurrentSystemTheme();
}

CSize CXTPDockingPaneContextStickers::StickerSize(int code, int style)
{
    if (code == xtpStickerLeft || code == xtpStickerRight)
        return style == 0 ? CSize(30, 43) : CSize(32, 29);
    if (code == xtpStickerTop || code == xtpStickerBottom)
        return style == 0 ? CSize(43, 30) : CSize(29, 32);
    return style == 0 ? CSize(93, 93) : CSize(89, 89);
}

const CXTPDockingPaneContextStickers::Pixels& CXTPDockingPaneContextStickers::GetImage(UINT id)
{
    auto found = m_images.find(id);
    if (found != m_images.end())
        return found->second;
    Pixels& pixels = m_images[id];    // stays empty when the image does not load
    BOOL alpha = FALSE;
    HBITMAP bitmap = nullptr;
    {
        // A resource library's stickers come first, as its other resources do.
        CXTPResourceScope scope;
        bitmap = LoadResourceBitmap(MAKEINTRESOURCEW(id), &alpha);
    }
    if (!bitmap)
        return pixels;
    BITMAP info = {};
    if (::GetObjectW(bitmap, sizeof(info), &info) && info.bmWidth > 0 && info.bmHeight > 0) {
        BITMAPINFO header = {};
        header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        header.bmiHeader.biWidth = info.bmWidth;
        header.bmiHeader.biHeight = -info.bmHeight;
        header.bmiHeader.biPlanes = 1;
        header.bmiHeader.biBitCount = 32;
        header.bmiHeader.biCompression = BI_RGB;
        std::vector<DWORD> bits(static_cast<size_t>(info.bmWidth) * info.bmHeight);
        HDC screen = ::GetDC(nullptr);
        const int rows = ::GetDIBits(screen, bitmap, 0, info.bmHeight, bits.data(), &header, DIB_RGB_COLORS);
        ::ReleaseDC(nullptr, screen);
        if (rows == info.bmHeight) {
            // The alpha channel carries nothing here: these images are opaque with green holes.
            for (DWORD& bit : bits)
                bit &= 0x00FFFFFF;
            pixels.width = info.bmWidth;
            pixels.height = info.bmHeight;
            pixels.bits = std::move(bits);
        }
    }
    ::DeleteObject(bitmap);
    return pixels;
}

namespace {

// The PNG, arrow and centre entries of a sticker of the style and scheme.
struct StickerLook {
    UINT image;                          // arrows and centre
    UINT backgroundImage;                // cross background
    const StickerPartPlace* arrows;      // four, in drawing order
    const StickerPartPlace* center;
    const StickerPartPlace* background;
};

StickerLook StickerLookFor(int style, int scheme, bool cross)
{
    if (style != 0)
        return {StickerPngFlat, StickerPngFlat, cross ? StickerFlatCrossArrows : StickerFlatEdgeArrows,
                &StickerFlatCenter, &StickerFlatBackground};
    const UINT image = scheme == 2 ? StickerPngClassicOlive : scheme == 3 ? StickerPngClassicSilver : StickerPngClassicBlue;
    return {image, StickerPngClassicCross, StickerClassicArrows, &StickerClassicCenter, &StickerClassicBackground};
}

}  // namespace

// Copies the source rectangle of the pixels to the point of the DC, leaving the DC as it was
// under green pixels. A mask of the green pixels ANDed in first clears the shape, and the image
// with its green turned black ORed in then fills it: what a masked image list does.
static void DrawStickerPart(HDC dc, const std::vector<DWORD>& bits, int imageWidth, int imageHeight,
                            const RECT& source, int x, int y)
{
    RECT src = source;
    src.right = std::min<LONG>(src.right, imageWidth);
    src.bottom = std::min<LONG>(src.bottom, imageHeight);
    const int width = src.right - src.left, height = src.bottom - src.top;
    if (width <= 0 || height <= 0)
        return;
    StickerMemoryDib image(dc, width, height);
    StickerMemoryDib mask(dc, width, height);
    if (!image.IsValid() || !mask.IsValid())
        return;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const DWORD pixel = bits[static_cast<size_t>(src.top + row) * imageWidth + src.left + column];
            const bool transparent = pixel == StickerTransparent;
            image.GetBits()[row * width + column] = transparent ? 0 : pixel;
            mask.GetBits()[row * width + column] = transparent ? 0x00FFFFFF : 0;
        }
    }
    ::BitBlt(dc, x, y, width, height, mask.GetDC(), 0, 0, SRCAND);
    ::BitBlt(dc, x, y, width, height, image.GetDC(), 0, 0, SRCPAINT);
}

HRGN CXTPDockingPaneContextStickers::GetRegion(int code, CSize size)
{
    auto found = m_regions.find(code);
    if (found != m_regions.end())
        return found->second;
    HRGN region = nullptr;
    HDC screen = ::GetDC(nullptr);
    {
        StickerMemoryDib canvas(screen, size.cx, size.cy);
        if (canvas.IsValid()) {
            // All parts in their normal state on black; only what was drawn belongs to the window.
            CXTPDockingPaneContextStickerWnd probe(this);
            probe.m_typeSticker = code;
            CDC dc;
            dc.Attach(canvas.GetDC());
            probe.DrawSticker(&dc);
            dc.Detach();
            ::GdiFlush();
            std::vector<RECT> runs;
            for (int y = 0; y < size.cy; ++y) {
                const DWORD* row = canvas.GetBits() + static_cast<size_t>(y) * size.cx;
                for (int x = 0; x < size.cx;) {
                    if ((row[x] & 0x00FFFFFF) == 0) {
                        ++x;
                        continue;
                    }
                    const int start = x;
                    while (x < size.cx && (row[x] & 0x00FFFFFF) != 0)
                        ++x;
                    runs.push_back({start, y, x, y + 1});
                }
            }
            // Nothing drawn (images that did not load) gives an empty region: the window is made
            // all the same, and shows and takes nothing.
            if (runs.empty()) {
                region = ::CreateRectRgn(0, 0, 0, 0);
            } else {
                std::vector<BYTE> data(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
                auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
                header->dwSize = sizeof(RGNDATAHEADER);
                header->iType = RDH_RECTANGLES;
                header->nCount = static_cast<DWORD>(runs.size());
                header->nRgnSize = static_cast<DWORD>(runs.size() * sizeof(RECT));
                header->rcBound = {0, 0, size.cx, size.cy};
                memcpy(data.data() + sizeof(RGNDATAHEADER), runs.data(), runs.size() * sizeof(RECT));
                region = ::ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()),
                                           reinterpret_cast<const RGNDATA*>(data.data()));
            }
        }
    }
    ::ReleaseDC(nullptr, screen);
    // (a code whose drawing bitmap could not be made caches "no region", so it is not tried again)
    m_regions[code] = region;
    return region;
}

CXTPDockingPaneContextStickerWnd* CXTPDockingPaneContextStickers::CreateSticker(const CRect& rect, int code)
{
    if (code == 0 || code == xtpStickerCross)
        return nullptr;
    HRGN cached = GetRegion(code, rect.Size());
    if (!cached)
        return nullptr;    // no bitmap to draw it in: a window without a region would show its whole rectangle
    auto* sticker = new CXTPDockingPaneContextStickerWnd(this);
    sticker->m_typeSticker = code;
    const wchar_t* windowClass = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW));
    if (!sticker->CreateEx(WS_EX_TOOLWINDOW, windowClass, L"", WS_POPUP, rect.left, rect.top, rect.Width(),
                           rect.Height(), m_options.ownerFrame, nullptr)) {
        AfxDeleteObject(sticker);
        return nullptr;
    }
    m_stickers.push_back(sticker);
    HRGN copy = ::CreateRectRgn(0, 0, 0, 0);
    if (copy && ::CombineRgn(copy, cached, nullptr, RGN_COPY) != ERROR) {
        if (!::SetWindowRgn(sticker->GetSafeHwnd(), copy, FALSE))
            ::DeleteObject(copy);    // the window took no ownership
    } else if (copy) {
        ::DeleteObject(copy);
    }
    ::SetWindowPos(sticker->GetSafeHwnd(), nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return sticker;
}

void CXTPDockingPaneContextStickers::DestroyStickers()
{
    std::vector<CXTPDockingPaneContextStickerWnd*> stickers;
    stickers.swap(m_stickers);
    for (CXTPDockingPaneContextStickerWnd* sticker : stickers) {
        sticker->DestroyWindow();
        AfxDeleteObject(sticker);
    }
}

void CXTPDockingPaneContextStickers::EmptyRegionCache()
{
    for (auto& entry : m_regions)
        if (entry.second)
            ::DeleteObject(entry.second);
    m_regions.clear();
    m_images.clear();
}

BOOL CXTPDockingPaneContextStickers::UpdateStickers(const Update& update)
{
    if (!update.stickerRect) {
        m_pShownFor = nullptr;
        DestroyStickers();
        return TRUE;
    }
    const CRect& target = *update.stickerRect;
    const CSize crossSize = StickerSize(xtpStickerCross, GetStyle());
    const CPoint crossOrigin((target.left + target.right) / 2 - crossSize.cx / 2,
                             (target.top + target.bottom) / 2 - crossSize.cy / 2);
    // Re-creating the windows on every move over the same target would make them flicker.
    if (update.target == m_pShownFor && !m_stickers.empty())
        return TRUE;
    DestroyStickers();
    // Each question reaches the owner, whose answer may end the drag (and this object with the
    // drag context): nothing is touched after such an answer.
    auto ask = [&update](BOOL answer, BOOL& gone) {
        gone = update.siteGone && update.siteGone();
        return !gone && answer;
    };
    BOOL gone = FALSE;
    if (update.target && update.canDock) {
        int code = xtpStickerCross;
        const struct {
            XTPDockingPaneDirection direction;
            int part;
        } arrows[] = {{xtpPaneDockLeft, xtpStickerLeft}, {xtpPaneDockRight, xtpStickerRight},
                      {xtpPaneDockBottom, xtpStickerBottom}, {xtpPaneDockTop, xtpStickerTop}};
        for (const auto& arrow : arrows) {
            if (ask(update.canDock(update.target, arrow.direction), gone))
                code |= arrow.part;
            if (gone)
                return FALSE;
        }
        // Attaching to the client container means nothing: it holds no tabs.
        if (!update.targetIsClient && update.canAttach) {
            if (ask(update.canAttach(update.target), gone))
                code |= xtpStickerCenter;
            if (gone)
                return FALSE;
        }
        CreateSticker(CRect(crossOrigin, crossSize), code);
    }
    if (update.topContainer && update.canDock) {
        const CRect& frame = update.topRect;
        const int middleX = (frame.left + frame.right) / 2, middleY = (frame.top + frame.bottom) / 2;
        struct EdgeSticker {
            XTPDockingPaneDirection direction;
            int part;
        };
        const EdgeSticker edges[] = {{xtpPaneDockTop, xtpStickerTop}, {xtpPaneDockLeft, xtpStickerLeft},
                                     {xtpPaneDockBottom, xtpStickerBottom}, {xtpPaneDockRight, xtpStickerRight}};
        for (const EdgeSticker& edge : edges) {
            const BOOL allowed = ask(update.canDock(update.topContainer, edge.direction), gone);
            if (gone)
                return FALSE;
            if (!allowed)
                continue;
            const CSize size = StickerSize(edge.part, GetStyle());
            CPoint origin;
            switch (edge.part) {
            case xtpStickerTop: origin = CPoint(middleX - size.cx / 2, frame.top + StickerEdgeInset); break;
            case xtpStickerLeft: origin = CPoint(frame.left + StickerEdgeInset, middleY - size.cy / 2); break;
            case xtpStickerBottom:
                origin = CPoint(middleX - size.cx / 2, frame.bottom - size.cy - StickerEdgeInset);
                break;
            default: origin = CPoint(frame.right - size.cx - StickerEdgeInset, middleY - size.cy / 2); break;
            }
            CreateSticker(CRect(origin, size), edge.part);
        }
    }
    m_pShownFor = update.target;
    return TRUE;
}

CXTPDockingPaneContextStickerWnd* CXTPDockingPaneContextStickers::HitTest(CPoint screenPoint, int* part)
{
    for (CXTPDockingPaneContextStickerWnd* sticker : m_stickers) {
        const int hit = sticker->HitTest(screenPoint);
        if (hit) {
            if (part)
                *part = hit;
            return sticker;
        }
    }
    if (part)
        *part = 0;
    return nullptr;
}

void CXTPDockingPaneContextStickers::Highlight(CXTPDockingPaneContextStickerWnd* window, int part)
{
    for (CXTPDockingPaneContextStickerWnd* sticker : m_stickers)
        sticker->SetHighlighted(sticker == window ? part : 0);
}

// ---- one sticker window ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CXTPDockingPaneContextStickerWnd, CWnd)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CXTPDockingPaneContextStickerWnd::CXTPDockingPaneContextStickerWnd(CXTPDockingPaneContextStickers* context)
    : m_pContext(context)
{
}

void CXTPDockingPaneContextStickerWnd::DrawSticker(CDC* dc)
{
    const int style = m_pContext->GetStyle();
    const bool cross = (m_typeSticker & xtpStickerCross) != 0;
    const StickerLook look = StickerLookFor(style, m_pContext->GetColorScheme(), cross);
    HDC hdc = dc->GetSafeHdc();
    auto draw = [&](UINT id, const StickerPartPlace& place, bool highlighted) {
        const CXTPDockingPaneContextStickers::Pixels& image = m_pContext->GetImage(id);
        if (image.bits.empty())
            return;    // an image that did not load leaves its part out
        const int x = cross ? place.x : 0, y = cross ? place.y : 0;
        DrawStickerPart(hdc, image.bits, image.width, image.height,
                        highlighted ? place.highlighted : place.normal, x, y);
    };
    if (cross)
        draw(look.backgroundImage, *look.background, style != 0 && m_selectedSticker == xtpStickerCenter);
    for (int i = 0; i < 4; ++i)
        if (m_typeSticker & StickerArrowBits[i])
            draw(look.image, look.arrows[i], m_selectedSticker == StickerArrowBits[i]);
    if (m_typeSticker & xtpStickerCenter)
        draw(look.image, *look.center, style == 0 && m_selectedSticker == xtpStickerCenter);
}

int CXTPDockingPaneContextStickerWnd::HitTest(CPoint screenPoint)
{
    CRect window;
    GetWindowRect(&window);
    if (!window.PtInRect(screenPoint))
        return 0;
    const CPoint point(screenPoint.x - window.left, screenPoint.y - window.top);
    const int style = m_pContext->GetStyle();
    const bool cross = (m_typeSticker & xtpStickerCross) != 0;
    // The shapes of the blue classic image, whatever the scheme: the schemes differ in colour only.
    const StickerLook look = StickerLookFor(style, 0, true);
    auto covers = [&](UINT id, const StickerPartPlace& place, bool atPlace) {
        const CXTPDockingPaneContextStickers::Pixels& image = m_pContext->GetImage(id);
        if (image.bits.empty())
            return false;
        const RECT& source = place.normal;
        const int x = point.x - (atPlace ? place.x : 0) + source.left;
        const int y = point.y - (atPlace ? place.y : 0) + source.top;
        if (x < source.left || y < source.top || x >= source.right || y >= source.bottom || x >= image.width ||
            y >= image.height)
            return false;
        // Green is transparent and leaves the black underneath; black pixels read as empty too.
        const DWORD pixel = image.bits[static_cast<size_t>(y) * image.width + x];
        return pixel != StickerTransparent && pixel != 0;
    };
    for (int i = 0; i < 4; ++i)
        if ((m_typeSticker & StickerArrowBits[i]) && covers(look.image, look.arrows[i], cross))
            return StickerArrowBits[i];
    if ((m_typeSticker & xtpStickerCenter) && covers(look.backgroundImage, *look.background, true))
        return xtpStickerCenter;
    return 0;
}

void CXTPDockingPaneContextStickerWnd::SetHighlighted(int part)
{
    if (m_selectedSticker == part)
        return;
    m_selectedSticker = part;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

BOOL CXTPDockingPaneContextStickerWnd::OnEraseBkgnd(CDC*)
{
    return TRUE;    // the whole client area is painted in OnPaint
}

void CXTPDockingPaneContextStickerWnd::OnPaint()
{
    CPaintDC paint(this);
    CXTPBufferDC buffer(paint);
    DrawSticker(&buffer);
}
