/*
 * Keeps the pictures of one icon size side by side in two shared GDI bitmaps, a 32-bit colour DIB
 * section and a 1-bit mask, where each slot names the columns it owns. AllocateSlot widens both
 * bitmaps by one icon width for each new slot and reuses freed slots first; FreeSlot takes slots
 * back and releases both bitmaps once every slot is free. AddIcon, AddAlphaBitmap and AddImage
 * fill a slot, CopySlotToImage copies one back out as a bitmap or icon, and the DrawSlot methods
 * blend alpha slots or draw plain ones by mask and XOR, mirroring in memory. All of this runs
 * through one shared memory context under a critical section.
 */
#include "toolkit/foundation/XTPImageManagerResource.h"

#include "toolkit/foundation/XTPImageManager.h"
#include "toolkit/foundation/XTPLockGuard.h"

#include <algorithm>
#include <cstring>

namespace {

// Selects a bitmap into a context for one scope.
class Selected {
public:
    // Selects the object at construction and puts the previous one back at scope end, so the
    // bitmap is free to be deleted or selected elsewhere afterwards; copying is deleted so the
    // restore happens only once.
    Selected(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(SelectObject(dc, object)) {}
    ~Selected() { SelectObject(m_dc, m_old); }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

} // namespace

CXTPImageManagerResource::CXTPImageManagerResource(int iconWidth, int iconHeight)
    : m_iconWidth(iconWidth), m_iconHeight(iconHeight), m_dc(CreateCompatibleDC(nullptr))
{
    InitializeCriticalSection(&m_lock);
}

CXTPImageManagerResource::CXTPImageManagerResource(CXTPImageManager* manager, int iconWidth, int iconHeight)
    : CXTPImageManagerResource(iconWidth, iconHeight)
{
    // The manager is used by DrawSlot for its mirroring setting; without one the global manager
    // decides.
    m_manager = manager;
}

CXTPImageManagerResource::~CXTPImageManagerResource()
{
    // Clear takes the lock, so the critical section is deleted last.
    Clear();
    if (m_dc)
        DeleteDC(m_dc);
    DeleteCriticalSection(&m_lock);
}

void CXTPImageManagerResource::Clear()
{
    CXTPLockGuard guard(m_lock);
    ClearLocked();
}

void CXTPImageManagerResource::ClearLocked()
{
    // Called with m_lock held. Used and free slot records are destroyed together with both
    // bitmaps, and the width starts again at 0.
    m_used.clear();
    m_free.clear();
    if (m_colour)
        DeleteObject(m_colour);
    if (m_mask)
        DeleteObject(m_mask);
    m_colour = nullptr;
    m_mask = nullptr;
    m_colourBits = nullptr;
    m_usedWidth = 0;
}

XTP_IMAGERESOURCE_INFO* CXTPImageManagerResource::AllocateSlot()
{
    // A critical section may be entered again by the thread that holds it, so AddIcon and
    // AddAlphaBitmap can call this while locked.
    CXTPLockGuard guard(m_lock);
    // A freed slot is reused as it is. Its rect is still valid because the bitmaps shrink only
    // through ClearLocked, which drops the free list too.
    if (!m_free.empty()) {
        m_used.push_back(std::move(m_free.back()));
        m_free.pop_back();
        return m_used.back().get();
    }
    // A strip of no size, or one without a context, makes no slot.
    if (m_iconWidth <= 0 || m_iconHeight <= 0 || !m_dc)
        return nullptr;
    // Example: with 16 by 16 icons and two slots already made, newWidth is 48 and the new slot
    // covers columns 32 to 47.
    const int newWidth = m_usedWidth + m_iconWidth;
    void* bits = nullptr;
    HBITMAP colour = CreateAlphaDibSection(nullptr, newWidth, m_iconHeight, &bits);
    HBITMAP mask = CreateBitmap(newWidth, m_iconHeight, 1, 1, nullptr);
    // On failure the old bitmaps stay as they were and no slot is added.
    if (!colour || !mask) {
        if (colour)
            DeleteObject(colour);
        if (mask)
            DeleteObject(mask);
        return nullptr;
    }
    if (m_colour) {
        // Both strips are bottom-up DIB rows; each old row moves to the wider stride.
        for (int y = 0; y < m_iconHeight; ++y)
            std::memcpy(static_cast<BYTE*>(bits) + static_cast<size_t>(y) * newWidth * 4,
                        m_colourBits + static_cast<size_t>(y) * m_usedWidth * 4, static_cast<size_t>(m_usedWidth) * 4);
        {
            // The old mask, at its own size, into the left part of the wider one.
            Selected target(m_dc, mask);
            // With a width and height of 0, DrawStateW draws the old mask at its own size.
            DrawStateW(m_dc, nullptr, nullptr, reinterpret_cast<LPARAM>(m_mask), 0, 0, 0, 0, 0, DST_BITMAP);
        }
        DeleteObject(m_colour);
        DeleteObject(m_mask);
    }
    m_colour = colour;
    m_colourBits = static_cast<BYTE*>(bits);
    m_mask = mask;
    auto slot = std::make_unique<XTP_IMAGERESOURCE_INFO>();
    slot->strip = this;
    slot->rect = RECT{m_usedWidth, 0, newWidth, m_iconHeight};
    m_usedWidth = newWidth;
    m_used.push_back(std::move(slot));
    return m_used.back().get();
}

void CXTPImageManagerResource::FreeSlot(XTP_IMAGERESOURCE_INFO* slot)
{
    CXTPLockGuard guard(m_lock);
    auto found = std::find_if(m_used.begin(), m_used.end(), [slot](const auto& s) { return s.get() == slot; });
    if (found == m_used.end())
        return;
    (*found)->alpha = false;
    m_free.push_back(std::move(*found));
    m_used.erase(found);
    // Each slot is m_iconWidth wide, so the free count times that width reaches m_usedWidth only
    // when no slot is in use: three free 16-pixel slots out of 48 columns clear the strip.
    if (static_cast<long long>(m_free.size()) * m_iconWidth >= m_usedWidth)
        ClearLocked();
}

XTP_IMAGERESOURCE_INFO* CXTPImageManagerResource::AddIcon(HICON icon)
{
    const SIZE size = GetIconPixelSize(icon);
    // Only icons of exactly the strip's size are accepted; nothing is stretched.
    if (!icon || size.cx != m_iconWidth || size.cy != m_iconHeight)
        return nullptr;
    CXTPLockGuard guard(m_lock);
    XTP_IMAGERESOURCE_INFO* slot = AllocateSlot();
    if (!slot)
        return nullptr;
    // The alpha copy is tried only with version 6 common controls; otherwise the icon is stored as
    // a plain one.
    if (IsComCtl6OrLater()) {
        ICONINFO info = {};
        if (GetIconInfo(icon, &info)) {
            int realAlpha = 0;
            BYTE* pixels = nullptr;
            HBITMAP premultiplied = info.hbmColor ? PremultiplyAlphaBitmap(info.hbmColor, &realAlpha, &pixels) : nullptr;
            // GetIconInfo hands out new bitmaps that the caller must delete, which happens right
            // after premultiplying.
            if (info.hbmColor)
                DeleteObject(info.hbmColor);
            if (info.hbmMask)
                DeleteObject(info.hbmMask);
            // When realAlpha comes back 1, the premultiplied pixels are copied row by row into the
            // slot's columns, starting at byte (y * m_usedWidth + left) * 4 of the strip.
            if (premultiplied && realAlpha == 1) {
                for (int y = 0; y < m_iconHeight; ++y)
                    std::memcpy(m_colourBits + (static_cast<size_t>(y) * m_usedWidth + slot->rect.left) * 4,
                                pixels + static_cast<size_t>(y) * m_iconWidth * 4, static_cast<size_t>(m_iconWidth) * 4);
                DeleteObject(premultiplied);
                slot->alpha = true;
                return slot;
            }
            if (premultiplied)
                DeleteObject(premultiplied);
        }
    }
    // A plain icon: its colour on black, and its mask.
    const RECT& r = slot->rect;
    {
        Selected colour(m_dc, m_colour);
        FillRect(m_dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // The colour is drawn over black, and the mask goes into the same columns of the mask
        // strip, ready for drawing by AND and then XOR.
        DrawIconEx(m_dc, r.left, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    }
    {
        Selected mask(m_dc, m_mask);
        FillRect(m_dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        DrawIconEx(m_dc, r.left, 0, icon, 0, 0, 0, nullptr, DI_MASK);
    }
    // The flush makes the GDI drawing reach the DIB bits before anything reads m_colourBits
    // directly.
    GdiFlush();
    slot->alpha = false;
    return slot;
}

XTP_IMAGERESOURCE_INFO* CXTPImageManagerResource::AddAlphaBitmap(HBITMAP bitmap)
{
    BITMAP description = {};
    // Only 32-bit bitmaps of exactly the icon size are accepted.
    if (!bitmap || !GetObjectW(bitmap, sizeof(description), &description) || description.bmWidth != m_iconWidth ||
        description.bmHeight != m_iconHeight || description.bmBitsPixel != 32)
        return nullptr;
    BYTE* pixels = nullptr;
    // The copy gives pixels that can be read directly; it is deleted once copied, whether or not a
    // slot was found.
    HBITMAP copy = CopyAlphaBitmap(bitmap, &pixels);
    if (!copy)
        return nullptr;
    CXTPLockGuard guard(m_lock);
    XTP_IMAGERESOURCE_INFO* slot = AllocateSlot();
    if (slot) {
        for (int y = 0; y < m_iconHeight; ++y)
            std::memcpy(m_colourBits + (static_cast<size_t>(y) * m_usedWidth + slot->rect.left) * 4,
                        pixels + static_cast<size_t>(y) * m_iconWidth * 4, static_cast<size_t>(m_iconWidth) * 4);
        slot->alpha = true;
    }
    DeleteObject(copy);
    return slot;
}

XTPSlotImage CXTPImageManagerResource::CopySlotToImage(const XTP_IMAGERESOURCE_INFO* slot)
{
    // An empty result means failure; any handles that are returned belong to the caller.
    XTPSlotImage image;
    CXTPLockGuard guard(m_lock);
    if (!slot || !m_colour)
        return image;
    void* bits = nullptr;
    HBITMAP dib = CreateAlphaDibSection(nullptr, m_iconWidth, m_iconHeight, &bits);
    if (!dib)
        return image;
    // The flush lets pending GDI drawing land in the strip bits before they are read.
    GdiFlush();
    for (int y = 0; y < m_iconHeight; ++y)
        std::memcpy(static_cast<BYTE*>(bits) + static_cast<size_t>(y) * m_iconWidth * 4,
                    m_colourBits + (static_cast<size_t>(y) * m_usedWidth + slot->rect.left) * 4,
                    static_cast<size_t>(m_iconWidth) * 4);
    if (slot->alpha) {
        // An alpha slot is handed out as the new DIB itself.
        image.alphaBitmap = dib;
        return image;
    }
    HBITMAP mask = CreateBitmap(m_iconWidth, m_iconHeight, 1, 1, nullptr);
    if (mask) {
        HDC source = CreateCompatibleDC(nullptr);
        {
            // The strip mask is selected into a second context as the source, and the slot's
            // columns are copied into the new mask.
            Selected target(m_dc, mask);
            Selected from(source, m_mask);
            BitBlt(m_dc, 0, 0, m_iconWidth, m_iconHeight, source, slot->rect.left, 0, SRCCOPY);
        }
        DeleteDC(source);
        ICONINFO info = {TRUE, 0, 0, mask, dib};
        // CreateIconIndirect makes its own copies of the mask and the colour bitmap, so both are
        // deleted afterwards.
        image.icon = CreateIconIndirect(&info);
        DeleteObject(mask);
    }
    DeleteObject(dib);
    return image;
}

void CXTPImageManagerResource::DrawSlot(HDC dc, const XTP_IMAGERESOURCE_INFO* slot, int x, int y, int cx, int cy, bool mirrored)
{
    CXTPLockGuard guard(m_lock);
    if (!dc || !slot || !m_colour)
        return;
    if (slot->alpha) {
        Selected colour(m_dc, m_colour);
        const RECT target = {x, y, x + cx, y + cy};
        const RECT source = {slot->rect.left, 0, slot->rect.left + m_iconWidth, m_iconHeight};
        GetGlobalImageManager()->AlphaBlend(dc, &target, m_dc, &source);
        return;
    }
    // The target keeps colour-on-colour stretching: a plain slot's mask and colour must not be
    // blended into each other when the size changes.
    SetStretchBltMode(dc, COLORONCOLOR);
    // A black text colour and a white background map mask bits 0 and 1 when a monochrome bitmap is
    // blitted to a colour context.
    const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
    if (mirrored) {
        DrawSlotMirrored(dc, slot, x, y, cx, cy);
    } else {
        {
            Selected mask(m_dc, m_mask);
            SetTextColor(m_dc, RGB(0, 0, 0));
            SetBkColor(m_dc, RGB(255, 255, 255));
            // AND with the mask clears the target where the icon is opaque and keeps it elsewhere;
            // XOR with the colour, drawn over black in AddIcon, then writes the icon into the
            // cleared part.
            StretchBlt(dc, x, y, cx, cy, m_dc, slot->rect.left, 0, m_iconWidth, m_iconHeight, SRCAND);
        }
        {
            Selected colour(m_dc, m_colour);
            StretchBlt(dc, x, y, cx, cy, m_dc, slot->rect.left, 0, m_iconWidth, m_iconHeight, SRCINVERT);
        }
    }
    // The target's text and background colours are put back.
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
}

void CXTPImageManagerResource::DrawSlotMirrored(HDC dc, const XTP_IMAGERESOURCE_INFO* slot, int x, int y, int cx, int cy)
{
    // The slot's mask and colour are turned round in memory and then drawn like any other slot:
    // a blit to a negative width is not mirrored by every GDI.
    void* maskBits = nullptr;
    void* colourBits = nullptr;
    // The mask also goes into a 32-bit DIB so that both pictures can be reversed the same way, one
    // DWORD per pixel.
    HBITMAP mask = CreateAlphaDibSection(nullptr, m_iconWidth, m_iconHeight, &maskBits);
    HBITMAP colour = CreateAlphaDibSection(nullptr, m_iconWidth, m_iconHeight, &colourBits);
    HDC source = CreateCompatibleDC(nullptr);
    if (mask && colour && source) {
        {
            Selected from(m_dc, m_mask);
            Selected to(source, mask);
            SetTextColor(source, RGB(0, 0, 0));
            SetBkColor(source, RGB(255, 255, 255));
            // Blitting from monochrome to colour takes the destination context's text and
            // background colours, so mask bits become black and white pixels.
            BitBlt(source, 0, 0, m_iconWidth, m_iconHeight, m_dc, slot->rect.left, 0, SRCCOPY);
        }
        GdiFlush();
        for (int row = 0; row < m_iconHeight; ++row) {
            std::memcpy(static_cast<BYTE*>(colourBits) + static_cast<size_t>(row) * m_iconWidth * 4,
                        m_colourBits + (static_cast<size_t>(row) * m_usedWidth + slot->rect.left) * 4,
                        static_cast<size_t>(m_iconWidth) * 4);
            for (void* bits : {maskBits, colourBits}) {
                DWORD* line = static_cast<DWORD*>(bits) + static_cast<size_t>(row) * m_iconWidth;
                // Reversing each row mirrors the picture horizontally.
                std::reverse(line, line + m_iconWidth);
            }
        }
        {
            Selected from(source, mask);
            StretchBlt(dc, x, y, cx, cy, source, 0, 0, m_iconWidth, m_iconHeight, SRCAND);
        }
        {
            Selected from(source, colour);
            StretchBlt(dc, x, y, cx, cy, source, 0, 0, m_iconWidth, m_iconHeight, SRCINVERT);
        }
    }
    if (source)
        DeleteDC(source);
    if (mask)
        DeleteObject(mask);
    if (colour)
        DeleteObject(colour);
}

XTP_IMAGERESOURCE_INFO* CXTPImageManagerResource::AddImage(CXTPIconImage& image)
{
    const SIZE size = image.GetSize();
    // Only non-empty pictures of exactly the strip's size are accepted.
    if (image.IsEmpty() || size.cx != m_iconWidth || size.cy != m_iconHeight)
        return nullptr;
    if (image.GetIcon())
        return AddIcon(image.GetIcon());
    // Slotted images are refused here. GetBits may first convert the image's bitmap to a
    // premultiplied one.
    if (!image.GetSlot() && image.GetBitmap() && image.GetBits())
        return AddAlphaBitmap(image.GetBitmap());
    return nullptr;
}

void CXTPImageManagerResource::CopySlotToImage(CXTPIconImage& image, const XTP_IMAGERESOURCE_INFO* slot)
{
    // The record is cleared first and then takes ownership of whatever handle was copied out.
    image.Clear();
    const XTPSlotImage copy = CopySlotToImage(slot);
    if (copy.alphaBitmap)
        image.SetPremultipliedBitmap(copy.alphaBitmap);
    else if (copy.icon)
        image.SetIcon(copy.icon);
}

void CXTPImageManagerResource::DrawSlot(HDC dc, const XTP_IMAGERESOURCE_INFO* slot, int x, int y, int cx, int cy,
                                        BOOL composited)
{
    CXTPLockGuard guard(m_lock);
    if (!dc || !slot || !m_colour)
        return;
    CXTPImageManager* manager = m_manager ? m_manager : GetGlobalImageManager();
    // A plain slot drawn composited goes through a blended copy; an alpha slot is always blended
    // and never mirrored here.
    if (!slot->alpha && composited) {
        // Mirrored like the plain drawing, so that a picture looks the same whichever way it is
        // drawn.
        SetStretchBltMode(dc, COLORONCOLOR);
        DrawSlotComposited(dc, slot, x, y, cx, cy, manager->IsDrawMirrored(dc) != FALSE);
        return;
    }
    DrawSlot(dc, slot, x, y, cx, cy, !slot->alpha && manager->IsDrawMirrored(dc));
}

void CXTPImageManagerResource::DrawSlotComposited(HDC dc, const XTP_IMAGERESOURCE_INFO* slot, int x, int y, int cx, int cy,
                                                  bool mirrored)
{
    CXTPLockGuard guard(m_lock);
    // A width or height that is not positive draws nothing.
    if (!dc || !slot || !m_colour || cx <= 0 || cy <= 0)
        return;
    void* bits = nullptr;
    HBITMAP dib = CreateAlphaDibSection(nullptr, cx, cy, &bits);
    HDC target = CreateCompatibleDC(nullptr);
    if (dib && target) {
        Selected selected(target, dib);
        SetStretchBltMode(target, COLORONCOLOR);
        SetTextColor(target, RGB(0, 0, 0));
        SetBkColor(target, RGB(255, 255, 255));
        {
            Selected mask(m_dc, m_mask);
            SetTextColor(m_dc, RGB(0, 0, 0));
            SetBkColor(m_dc, RGB(255, 255, 255));
            // The stretched mask lands in the DIB with mask bits 0 as black and 1 as white.
            StretchBlt(target, 0, 0, cx, cy, m_dc, slot->rect.left, 0, m_iconWidth, m_iconHeight, SRCCOPY);
        }
        GdiFlush();
        // Where the mask is 0 the icon is opaque: black with full alpha, so that the colour
        // XOR-ed onto it below comes out as itself.
        auto* pixels = static_cast<DWORD*>(bits);
        for (size_t i = 0; i < static_cast<size_t>(cx) * static_cast<size_t>(cy); ++i)
            pixels[i] = (pixels[i] & 0x00FFFFFF) == 0 ? 0xFF000000 : 0;
        {
            Selected colour(m_dc, m_colour);
            StretchBlt(target, 0, 0, cx, cy, m_dc, slot->rect.left, 0, m_iconWidth, m_iconHeight, SRCINVERT);
        }
        GdiFlush();
        // Mirroring works on the finished pixels, reversing each row of cx pixels.
        if (mirrored)
            for (int row = 0; row < cy; ++row)
                std::reverse(pixels + static_cast<size_t>(row) * cx, pixels + static_cast<size_t>(row + 1) * cx);
        const RECT targetRect = {x, y, x + cx, y + cy};
        const RECT sourceRect = {0, 0, cx, cy};
        // The whole temporary picture is then blended onto the target at x, y.
        GetGlobalImageManager()->AlphaBlend(dc, &targetRect, target, &sourceRect);
    }
    if (target)
        DeleteDC(target);
    if (dib)
        DeleteObject(dib);
}
