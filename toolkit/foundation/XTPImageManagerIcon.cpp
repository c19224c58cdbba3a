// Image records, the icons of one command id with their state records and derived pictures,
// image-list entries and the manager's tables. Pictures copied into a manager's icons go into
// its shared strips so that many icons of one size share two GDI bitmaps.

#include "toolkit/foundation/XTPImageManager.h"

#include "framework/ResourceHandle.h"
#include "toolkit/foundation/XTPColorManager.h"
#include "toolkit/foundation/XTPDrawHelpers.h"
#include "toolkit/foundation/XTPImageManagerResource.h"

#include <cstdlib>

namespace {

// Live objects, for the leak checks of the reference counting.
volatile LONG g_liveIcons = 0;
volatile LONG g_liveIconSets = 0;

// Returns the pixel size of a bitmap, or 0 by 0 for a null handle or one GetObjectW cannot
// describe, so callers need no separate failure check.
SIZE BitmapSize(HBITMAP bitmap)
{
    BITMAP description = {};
    if (!bitmap || !GetObjectW(bitmap, sizeof(description), &description))
        return SIZE{0, 0};
    return SIZE{description.bmWidth, description.bmHeight};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CXTPIconImage

void CXTPIconImage::Reset()
{
    // Forgets every handle without destroying any; width, height and the packable flag keep their
    // values, so callers that reuse the record set them again.
    m_icon = nullptr;
    m_bitmap = nullptr;
    m_bits = nullptr;
    m_slot = nullptr;
    m_owns = FALSE;
}

void CXTPIconImage::Clear()
{
    // Handles are destroyed only when the record owns them, and an owned strip slot goes back to
    // its strip rather than being destroyed; either way the record ends empty through Reset.
    if (m_owns) {
        if (m_icon)
            DestroyIcon(m_icon);
        if (m_bitmap)
            DeleteObject(m_bitmap);
        if (m_slot && m_slot->strip)
            m_slot->strip->FreeSlot(m_slot);
    }
    Reset();
}

void CXTPIconImage::InitFromIcon(HICON icon, BOOL packable)
{
    // Emptied, not cleared: what the record held stays with whoever owns it (the callers init
    // records that hold nothing; SetIcon clears first).
    Reset();
    m_icon = icon;
    const SIZE size = GetIconPixelSize(icon);
    m_width = size.cx;
    m_height = size.cy;
    // The packable flag is kept so that CopyFrom can later decide whether this picture may go into
    // a shared strip.
    m_packable = packable;
}

void CXTPIconImage::InitFromBitmap(HBITMAP bitmap)
{
    Reset();
    // Like InitFromIcon, the bitmap is only referenced: the record does not own it, and m_bits
    // stays null until GetBits or SetPremultipliedBitmap sets it.
    m_bitmap = bitmap;
    const SIZE size = BitmapSize(bitmap);
    m_width = size.cx;
    m_height = size.cy;
}

void CXTPIconImage::SetIcon(HICON icon)
{
    Clear();
    // The packable flag survives the replacement because the current value is passed back in; a
    // non-null icon then belongs to the record.
    InitFromIcon(icon, m_packable);
    m_owns = icon != nullptr;
}

void CXTPIconImage::SetBitmap(HBITMAP bitmap)
{
    Clear();
    InitFromBitmap(bitmap);
    m_owns = bitmap != nullptr;
}

void CXTPIconImage::SetPremultipliedBitmap(HBITMAP bitmap)
{
    SetBitmap(bitmap);
    DIBSECTION section = {};
    // Only a DIB section fills a whole DIBSECTION through GetObjectW, so m_bits is set only for
    // one; for any other bitmap it stays null and GetBits converts it later.
    if (bitmap && GetObjectW(bitmap, sizeof(section), &section) == sizeof(section))
        m_bits = static_cast<BYTE*>(section.dsBm.bmBits);
}

BOOL CXTPIconImage::IsEmpty() const
{
    // A record with a handle but a zero width or height also counts as empty.
    return (!m_icon && !m_bitmap && !m_slot) || m_width == 0 || m_height == 0;
}

BOOL CXTPIconImage::IsAlpha() const
{
    // Icons never count as alpha; only a bitmap of the record's own or a strip slot marked alpha
    // does.
    return m_bitmap != nullptr || (m_slot && m_slot->alpha);
}

SIZE CXTPIconImage::ComputeSize() const
{
    // The size is read from the handle or the strip, not from the stored width and height; a slot
    // reports its strip's icon size.
    if (m_slot && m_slot->strip)
        return m_slot->strip->GetIconSize();
    if (m_icon)
        return GetIconPixelSize(m_icon);
    if (m_bitmap)
        return BitmapSize(m_bitmap);
    return SIZE{0, 0};
}

HBITMAP CXTPIconImage::GetBitmap() const
{
    if (m_bitmap)
        return m_bitmap;
    // A packed record hands out the whole shared colour strip, not a bitmap of its own; its
    // picture lies in the columns of the slot's rect.
    return m_slot && m_slot->strip ? m_slot->strip->GetColorStrip() : nullptr;
}

BYTE* CXTPIconImage::GetBits()
{
    // On first use the bitmap is replaced by a premultiplied copy that the record owns. Clear
    // destroys an owned original, while one that was only referenced stays with its owner. If the
    // conversion fails, the record keeps its bitmap and this returns null.
    if (m_bits)
        return m_bits;
    if (!m_bitmap)
        return nullptr;
    BYTE* bits = nullptr;
    HBITMAP premultiplied = PremultiplyAlphaBitmap(m_bitmap, nullptr, &bits);
    if (!premultiplied)
        return nullptr;
    Clear();
    m_bitmap = premultiplied;
    m_bits = bits;
    m_owns = TRUE;
    const SIZE size = BitmapSize(premultiplied);
    m_width = size.cx;
    m_height = size.cy;
    return m_bits;
}

void CXTPIconImage::CopyHandlesFrom(CXTPIconImage& source)
{
    // Only handles are copied; callers clear first and set size and ownership afterwards. An icon
    // is preferred over a bitmap, and a slot is unpacked into a bitmap or icon that belongs to
    // this record.
    if (source.m_icon) {
        m_icon = CopyIcon(source.m_icon);
    } else if (source.m_bitmap) {
        BYTE* bits = nullptr;
        m_bitmap = CopyAlphaBitmap(source.m_bitmap, &bits);
        // Bits are kept only when the source had them, so a copy of an unconverted bitmap is
        // converted later by its own GetBits.
        if (source.m_bits)
            m_bits = bits;
    } else if (source.m_slot && source.m_slot->strip) {
        source.m_slot->strip->CopySlotToImage(*this, source.m_slot);
    }
}

void CXTPIconImage::CopyFrom(CXTPIconImage& source)
{
    if (&source == this)
        return;
    Clear();
    const SIZE size = source.GetSize();
    // Packing needs four things: a manager on this record, packing turned on in that manager, a
    // non-empty source and a packable source.
    const bool pack = m_manager && !source.IsEmpty() && m_manager->IsPackImages() && source.IsPackable();
    if (pack) {
        CXTPImageManagerResource* strip = m_manager->GetResourceStrip(size.cx, size.cy);
        if (strip) {
            // AddImage refuses slotted images, so a picture from a strip is first unpacked through
            // a temporary record, and that copy is added.
            if (source.m_slot) {
                CXTPIconImage standalone;
                standalone.CopyFrom(source);
                m_slot = strip->AddImage(standalone);
            } else {
                m_slot = strip->AddImage(source);
            }
        }
    }
    // Not packed, or the strip had no room: a strip stops growing where a bitmap may be no wider
    // (about 2,000 icons of 16 pixels), and the picture is kept as a copy of its own instead of
    // leaving the record empty.
    if (!m_slot)
        CopyHandlesFrom(source);
    // Width and height come from the source as measured before the copy. m_owns is set for a slot
    // too, so that Clear gives the slot back.
    m_packable = source.m_packable;
    m_width = size.cx;
    m_height = size.cy;
    m_owns = TRUE;
}

void CXTPIconImage::Draw(HDC dc, int x, int y, int cx, int cy, BOOL composited)
{
    if (!dc || IsEmpty())
        return;
    // A slot whose strip pointer is null draws nothing, but the call still ends here.
    if (m_slot) {
        if (m_slot->strip)
            m_slot->strip->DrawSlot(dc, m_slot, x, y, cx, cy, static_cast<BOOL>(composited));
        return;
    }
    if (m_icon) {
        CXTPImageManager* manager = m_manager ? m_manager : GetGlobalImageManager();
        const BOOL mirrored = manager->IsDrawMirrored(dc);
        // Mirroring turns the place into the right edge with a negative width: x 10 and cx 16
        // become x 26 and cx -16.
        if (mirrored) {
            x += cx;
            cx = -cx;
        }
        // Wine's DrawIconEx draws to a negative width one pixel right of the place (over the
        // pixel beside the icon, its first column missing); the blended path mirrors in memory.
        if (composited || mirrored)
            DrawIconAlphaBlended(dc, x, y, cx, cy, m_icon);
        else
            DrawIconEx(dc, x, y, m_icon, cx, cy, 0, nullptr, DI_NORMAL);
        return;
    }
    // A bitmap is drawn only premultiplied; GetBits converts it here on the first draw.
    if (!GetBits())
        return;
    int sourceY = 0;
    int height = m_height;
    // Example: y -4 with a 16-row bitmap draws source rows 4 to 15 at y 0 with a height of 12. A
    // stretched draw, where cy is not the bitmap height, is passed on unclipped.
    if (y < 0 && cy == m_height) {
        // Only the rows below the top edge: blending from above it is not portable.
        sourceY = -y;
        height = y + m_height;
        if (height <= 0)
            return;
        cy = height;
        y = 0;
    }
    AlphaBlendBitmap(dc, m_bitmap, x, y, cx, cy, 0, sourceY, m_width, height);
}

BOOL CXTPIconImage::LoadIconResource(HMODULE module, LPCWSTR name, int width, int height, BOOL searchGroup)
{
    XTPLoadedIconImage loaded;
    // Without a module, or when the resource does not load, this returns FALSE and leaves the
    // record as it was.
    if (!module || !LoadIconResourceImage(module, name, width, height, searchGroup != FALSE, loaded))
        return FALSE;
    // The record takes ownership of whichever handle the loader gave, and the alpha bitmap wins
    // when both are present.
    if (loaded.alphaBitmap)
        SetBitmap(loaded.alphaBitmap);
    else
        SetIcon(loaded.icon);
    return !IsEmpty();
}

BOOL CXTPIconImage::LoadIconFromResourceModule(LPCWSTR name, int width, int height, BOOL searchGroup)
{
    // The module is read from AfxGetResourceHandle at call time; if there is none, the result is
    // FALSE.
    HINSTANCE module = AfxGetResourceHandle();
    return module ? LoadIconResource(module, name, width, height, searchGroup) : FALSE;
}

// ---------------------------------------------------------------------------------------------
// CXTPImageManagerIcon

CXTPImageManagerIcon::CXTPImageManagerIcon(UINT id, int width, int height, CXTPImageManagerIconSet* set,
                                           CXTPImageManagerImageList* list)
    : m_id(id), m_width(width), m_height(height), m_set(set), m_list(list)
{
    // Each record gets the set's manager so that CopyFrom can pack into that manager's strips; an
    // image-list icon has no set, so its records are never packed.
    for (CXTPIconImage& image : m_images)
        image.SetManager(set ? set->GetManager() : nullptr);
    InterlockedIncrement(&g_liveIcons);
}

CXTPImageManagerIcon::~CXTPImageManagerIcon()
{
    // Every record and the cached standalone picture are cleared before the live count drops,
    // which gives any strip slots back.
    ClearImages(TRUE);
    InterlockedDecrement(&g_liveIcons);
}

LONG CXTPImageManagerIcon::GetLiveCount()
{
    // A compare-exchange of 0 with 0 reads the count atomically and never changes it.
    return InterlockedCompareExchange(&g_liveIcons, 0, 0);
}

void CXTPImageManagerIcon::Detach()
{
    // The records may be slots of the manager's strips. They go back now, while the strips still
    // exist, rather than when the last reference goes: an icon a caller keeps past the manager
    // then holds nothing of the manager at all. Keeping the strips alive for such icons instead
    // would need the strips counted too and would keep a dead manager's bitmaps and lock around.
    ClearImages(TRUE);
    // Once detached, the records no longer pack into any strip and GetManager returns null.
    for (CXTPIconImage& image : m_images)
        image.SetManager(nullptr);
    m_set = nullptr;
    m_list = nullptr;
}

CXTPImageManager* CXTPImageManagerIcon::GetManager() const
{
    return m_set ? m_set->GetManager() : nullptr;
}

void CXTPImageManagerIcon::ClearStandalone() const
{
    // m_standalone is a cache that GetAlphaBitmap and GetIcon fill from a packed normal record;
    // after clearing it, the next call copies the slot out again.
    m_standalone.Clear();
}

HBITMAP CXTPImageManagerIcon::GetAlphaBitmap() const
{
    // The const_cast is there because GetBits may replace the record's bitmap with its
    // premultiplied copy.
    CXTPIconImage& normal = const_cast<CXTPIconImage&>(m_images[kNormal]);
    if (!normal.IsAlpha())
        return nullptr;
    // An unpacked record returns its own bitmap, converted on demand. A slot has no bitmap of its
    // own, so its picture is copied out of the strip once and cached until the records are
    // cleared.
    if (!normal.GetSlot())
        return normal.GetBits() ? normal.GetBitmap() : nullptr;
    if (m_standalone.IsEmpty() && normal.GetSlot()->strip)
        normal.GetSlot()->strip->CopySlotToImage(m_standalone, normal.GetSlot());
    return m_standalone.GetBitmap();
}

HICON CXTPImageManagerIcon::GetIcon() const
{
    const CXTPIconImage& normal = m_images[kNormal];
    if (normal.GetIcon())
        return normal.GetIcon();
    // Alpha pictures give no icon here; a plain slot is turned into an icon and cached the same
    // way as in GetAlphaBitmap.
    if (!normal.GetSlot() || normal.IsAlpha())
        return nullptr;
    if (m_standalone.IsEmpty() && normal.GetSlot()->strip)
        normal.GetSlot()->strip->CopySlotToImage(m_standalone, normal.GetSlot());
    return m_standalone.GetIcon();
}

bool CXTPImageManagerIcon::SetNormalIcon(HICON icon)
{
    CXTPIconImage image;
    // The temporary record only references the icon, so the caller keeps it; SetNormalImage stores
    // either a copy or a strip slot.
    image.InitFromIcon(icon);
    return !image.IsEmpty() && SetNormalImage(image);
}

bool CXTPImageManagerIcon::SetNormalBitmap(HBITMAP alphaBitmap, bool premultiplied)
{
    CXTPIconImage image;
    // A premultiplied bitmap is copied first and the temporary record owns the copy; otherwise the
    // caller's bitmap is only referenced.
    if (premultiplied)
        image.SetPremultipliedBitmap(CopyAlphaBitmap(alphaBitmap));
    else
        image.InitFromBitmap(alphaBitmap);
    return !image.IsEmpty() && SetNormalImage(image);
}

CXTPIconImage& CXTPImageManagerIcon::GetHotImage()
{
    // Hot falls back to normal, and checked and pressed fall back to hot, so in the end to normal.
    return m_images[kHot].IsEmpty() ? m_images[kNormal] : m_images[kHot];
}

CXTPIconImage& CXTPImageManagerIcon::GetCheckedImage()
{
    return m_images[kChecked].IsEmpty() ? GetHotImage() : m_images[kChecked];
}

CXTPIconImage& CXTPImageManagerIcon::GetPressedImage()
{
    return m_images[kPressed].IsEmpty() ? GetHotImage() : m_images[kPressed];
}

CXTPIconImage& CXTPImageManagerIcon::GetFadedImage()
{
    // The faded picture is made on first request. If nothing can be made, for example from an
    // unpackable or empty normal picture, the normal record is returned.
    if (m_images[kFaded].IsEmpty())
        MakeFadedImage();
    return m_images[kFaded].IsEmpty() ? m_images[kNormal] : m_images[kFaded];
}

CXTPIconImage& CXTPImageManagerIcon::GetShadowImage()
{
    if (m_images[kShadow].IsEmpty())
        MakeShadowImage();
    // Unlike the faded picture there is no fallback, so callers may get an empty record.
    return m_images[kShadow];
}

CXTPIconImage& CXTPImageManagerIcon::GetDisabledImage(BOOL generate)
{
    // An explicit disabled picture wins. Otherwise the generated one is returned; it is made only
    // when generate is TRUE, so the record may be empty.
    if (!m_images[kDisabled].IsEmpty())
        return m_images[kDisabled];
    if (m_images[kGeneratedDisabled].IsEmpty() && generate)
        MakeDisabledImage();
    return m_images[kGeneratedDisabled];
}

BOOL CXTPImageManagerIcon::HasDisabledImage() const
{
    return !m_images[kDisabled].IsEmpty() || !m_images[kGeneratedDisabled].IsEmpty();
}

CXTPIconImage& CXTPImageManagerIcon::GetImageForState(int state)
{
    // Any state not listed here, normal included, gets the normal record.
    switch (state) {
    case xtpImageDisabled:
        return GetDisabledImage(TRUE);
    case xtpImageHot:
        return GetHotImage();
    case xtpImageChecked:
        return GetCheckedImage();
    case xtpImagePressed:
        return GetPressedImage();
    default:
        return m_images[kNormal];
    }
}

bool CXTPImageManagerIcon::IsOwnRecord(const CXTPIconImage& image) const
{
    // Pointer range test: tells whether the record is one of this icon's own, which clearing the
    // icon would also wipe.
    return &image >= m_images && &image < m_images + kRecords;
}

BOOL CXTPImageManagerIcon::SetNormalImage(CXTPIconImage& source)
{
    // A record of this icon (its hot or generated image, say) is cleared below: copy it first.
    CXTPIconImage own;
    if (IsOwnRecord(source))
        own.CopyFrom(source);
    CXTPIconImage& image = IsOwnRecord(source) ? own : source;
    // Every record is cleared, including hot, checked, pressed and disabled, so a new normal
    // picture drops any state pictures set before it.
    ClearImages(TRUE);
    m_images[kNormal].CopyFrom(image);
    // A picture that could not be copied (no handle left to copy it into) is not a success.
    if (m_images[kNormal].IsEmpty() && !image.IsEmpty())
        return FALSE;
    const SIZE size = image.GetSize();
    // A source of zero size keeps the old width and height.
    if (size.cx > 0 && size.cy > 0) {
        m_width = size.cx;
        m_height = size.cy;
    }
    // The derived pictures of every width are made from the normal images of the set.
    if (m_set)
        m_set->ClearGeneratedImages();
    return TRUE;
}

BOOL CXTPImageManagerIcon::SetStateImage(int slot, CXTPIconImage& source)
{
    // Setting a record to itself changes nothing and succeeds.
    if (&source == &m_images[slot])
        return TRUE;
    CXTPIconImage own;
    if (IsOwnRecord(source))
        own.CopyFrom(source);
    // Only derived pictures are cleared. Faded and disabled come from the normal picture and the
    // shadow from the hot one, so a new state picture can leave them stale.
    ClearGeneratedImages();
    CXTPIconImage& image = IsOwnRecord(source) ? own : source;
    m_images[slot].CopyFrom(image);
    // Success means the picture was copied, or the source was empty; an empty source just empties
    // the state, so its getter falls back.
    return !m_images[slot].IsEmpty() || image.IsEmpty();
}

BOOL CXTPImageManagerIcon::SetHotImage(CXTPIconImage& image)
{
    return SetStateImage(kHot, image);
}

BOOL CXTPImageManagerIcon::SetCheckedImage(CXTPIconImage& image)
{
    return SetStateImage(kChecked, image);
}

BOOL CXTPImageManagerIcon::SetPressedImage(CXTPIconImage& image)
{
    return SetStateImage(kPressed, image);
}

BOOL CXTPImageManagerIcon::SetDisabledImage(CXTPIconImage& image)
{
    return SetStateImage(kDisabled, image);
}

void CXTPImageManagerIcon::ClearImages(BOOL includeNormal)
{
    // With includeNormal FALSE the normal picture stays and every other record is cleared; the
    // standalone cache goes in both cases.
    for (int i = 0; i < kRecords; ++i)
        if (i != kNormal || includeNormal)
            m_images[i].Clear();
    ClearStandalone();
}

void CXTPImageManagerIcon::ClearGeneratedImages()
{
    // The standalone cache stays, because it is a copy of the normal picture, which this does not
    // touch.
    m_images[kFaded].Clear();
    m_images[kShadow].Clear();
    m_images[kGeneratedDisabled].Clear();
}

void CXTPImageManagerIcon::MakeFadedImage()
{
    CXTPIconImage& normal = m_images[kNormal];
    // An unpackable picture gets no faded version, and GetFadedImage then returns the normal one.
    if (!normal.IsPackable() || normal.IsEmpty())
        return;
    // The work is done on a copy because the normal record may be a slot with no handle, and
    // GetBits could replace its bitmap.
    CXTPIconImage copy;
    copy.CopyFrom(normal);
    if (copy.IsAlpha()) {
        if (copy.GetBits())
            m_images[kFaded].SetPremultipliedBitmap(MakeFadedBitmap(copy.GetBitmap()));
        return;
    }
    if (!copy.GetIcon())
        return;
    // A screen of few colours would only dither the lighter picture: it stays a plain copy.
    HDC screen = GetDC(nullptr);
    const BOOL lowColour = IsLowColorDC(screen);
    ReleaseDC(nullptr, screen);
    m_images[kFaded].SetIcon(lowColour ? CopyIcon(copy.GetIcon()) : MakeFadedIcon(copy.GetIcon()));
}

void CXTPImageManagerIcon::MakeShadowImage()
{
    if (!m_images[kNormal].IsPackable())
        return;
    // The shadow follows the hot picture, or the normal one when there is no hot picture.
    CXTPIconImage& hot = GetHotImage();
    if (hot.IsEmpty())
        return;
    // The shadow colour is colour 31 of the colour manager scaled to three quarters: (200, 100,
    // 40) becomes (150, 75, 30).
    const COLORREF base = GetColorManager()->GetColor(31);
    const COLORREF shadow = RGB(static_cast<int>(GetRValue(base) * 0.75), static_cast<int>(GetGValue(base) * 0.75),
                                static_cast<int>(GetBValue(base) * 0.75));
    CXTPIconImage copy;
    copy.CopyFrom(hot);
    if (copy.IsAlpha()) {
        if (copy.GetBits())
            m_images[kShadow].SetPremultipliedBitmap(MakeShadowBitmap(copy.GetBitmap(), shadow));
    } else if (copy.GetIcon()) {
        m_images[kShadow].SetIcon(MakeShadowIcon(copy.GetIcon(), shadow));
    }
}

void CXTPImageManagerIcon::MakeDisabledImage(COLORREF light, COLORREF dark)
{
    // Nothing happens if a generated picture already exists or there is nothing to derive one
    // from. Unlike faded and shadow, a packable picture is not required here.
    if (!m_images[kGeneratedDisabled].IsEmpty() || m_images[kNormal].IsEmpty())
        return;
    CXTPIconImage copy;
    copy.CopyFrom(m_images[kNormal]);
    if (copy.IsAlpha()) {
        if (copy.GetBits())
            m_images[kGeneratedDisabled].SetPremultipliedBitmap(MakeDisabledBitmap(copy.GetBitmap(), light, dark));
    } else if (copy.GetIcon()) {
        m_images[kGeneratedDisabled].SetIcon(MakeDisabledIcon(copy.GetIcon(), light, dark));
    }
}

void CXTPImageManagerIcon::Draw(HDC dc, int x, int y, CXTPIconImage& image, int cx, int cy, COLORREF background,
                                COLORREF foreground, UINT style)
{
    // A zero size means the icon's own size. cx 0 gives the width, and cy 0 gives the height
    // scaled to cx: a 16 by 15 icon drawn 32 wide is 30 high.
    if (cx == 0)
        cx = m_width;
    if (cy == 0)
        cy = m_width ? cx * m_height / m_width : 0;
    // An image-list icon is drawn by its list from the id, and the image passed in is ignored.
    if (m_list) {
        m_list->Draw(dc, x, y, this, cx, cy, background, foreground, style);
        return;
    }
    image.Draw(dc, x, y, cx, cy, m_drawComposited);
}

void CXTPImageManagerIcon::DrawMonochrome(HDC dc, int x, int y, CXTPIconImage& image, int cx, int cy,
                                          COLORREF colour)
{
    // Alpha pictures are skipped: this method builds a one-colour shape from a plain drawing of
    // the picture.
    if (!dc || image.IsAlpha() || image.IsEmpty())
        return;
    if (cx == 0)
        cx = m_width;
    if (cy == 0)
        cy = m_width ? cx * m_height / m_width : 0;
    if (cx <= 0 || cy <= 0)
        return;
    // The picture is drawn onto white in a memory bitmap, then DrawStateW with DSS_MONO draws that
    // bitmap in the brush colour at the target.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, cx, cy);
    HDC memory = CreateCompatibleDC(dc);
    if (bitmap && memory) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        const RECT all = {0, 0, cx, cy};
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(memory, &all, white);
        DeleteObject(white);
        image.Draw(memory, 0, 0, cx, cy, FALSE);
        // The bitmap is deselected first, because a bitmap can be selected into only one context
        // and DrawStateW selects it into its own.
        SelectObject(memory, old);
        HBRUSH brush = CreateSolidBrush(colour);
        DrawStateW(dc, brush, nullptr, reinterpret_cast<LPARAM>(bitmap), 0, x, y, cx, cy, DST_BITMAP | DSS_MONO);
        DeleteObject(brush);
    }
    if (memory)
        DeleteDC(memory);
    if (bitmap)
        DeleteObject(bitmap);
}

COLORREF CXTPImageManagerIcon::LightenColor(COLORREF colour, double factor)
{
    // Blends the colour with white through BlendColors; the free function below only forwards
    // here.
    return BlendColors(RGB(255, 255, 255), colour, factor);
}

COLORREF LightenColor(COLORREF colour, double factor)
{
    return CXTPImageManagerIcon::LightenColor(colour, factor);
}

// ---------------------------------------------------------------------------------------------
// CXTPImageManagerIconSet

CXTPImageManagerIconSet::CXTPImageManagerIconSet(UINT id, CXTPImageManager* manager) : m_id(id), m_manager(manager)
{
    InterlockedIncrement(&g_liveIconSets);
}

CXTPImageManagerIconSet::~CXTPImageManagerIconSet()
{
    RemoveAll();
    InterlockedDecrement(&g_liveIconSets);
}

LONG CXTPImageManagerIconSet::GetLiveCount()
{
    return InterlockedCompareExchange(&g_liveIconSets, 0, 0);
}

CXTPImageManagerIcon* CXTPImageManagerIconSet::FindIcon(int width, bool allowNearest) const
{
    if (m_icons.empty())
        return nullptr;
    // Widths 0 and 1 are special: 0 asks for the first entry of the map and 1 for the last,
    // whether or not an icon of that width exists.
    if (width == 0)
        return m_icons.begin()->second.Get();
    if (width == 1)
        return m_icons.rbegin()->second.Get();
    auto exact = m_icons.find(width);
    if (exact != m_icons.end())
        return exact->second.Get();
    if (!allowNearest)
        return nullptr;
    // The nearest width wins. Because the comparison is strict, the entry met first stays when two
    // are equally near: asked for 20 with 16 and 24 present, both are 4 away and the earlier one
    // is returned.
    CXTPImageManagerIcon* best = nullptr;
    int bestDistance = 0;
    for (const auto& [w, icon] : m_icons) {
        const int distance = std::abs(w - width);
        if (!best || distance < bestDistance) {
            best = icon.Get();
            bestDistance = distance;
        }
    }
    return best;
}

CXTPImageManagerIcon* CXTPImageManagerIconSet::GetOrCreateIcon(int width)
{
    auto found = m_icons.find(width);
    if (found != m_icons.end())
        return found->second.Get();
    // Made before it enters the map, so that a failure leaves no empty entry behind.
    auto icon = CXTPCmdTargetRef<CXTPImageManagerIcon>::Adopt(new CXTPImageManagerIcon(m_id, width, 15, this));
    return m_icons.emplace(width, std::move(icon)).first->second.Get();
}

void CXTPImageManagerIconSet::RemoveAll()
{
    // The map is emptied before any reference goes, so that nothing a released icon does can
    // reach an entry that is half removed.
    IconMap icons;
    icons.swap(m_icons);
    // Each icon is detached, which gives back its strip slots even if a caller still holds a
    // reference to it.
    for (auto& [width, icon] : icons)
        icon->Detach();
}

BOOL CXTPImageManagerIconSet::RemoveIcon(int width)
{
    auto found = m_icons.find(width);
    if (found == m_icons.end())
        return FALSE;
    // The reference is moved out before the erase, so the icon outlives its map entry while it is
    // detached.
    CXTPCmdTargetRef<CXTPImageManagerIcon> icon = std::move(found->second);
    m_icons.erase(found);
    icon->Detach();
    return TRUE;
}

BOOL CXTPImageManagerIconSet::InsertIcon(CXTPImageManagerIcon* icon)
{
    // Only icons made for this set are accepted, and each goes in under its own width.
    if (!icon || icon->GetIconSet() != this)
        return FALSE;
    CXTPCmdTargetRef<CXTPImageManagerIcon> held(icon);
    // A reference is taken before the entry is touched; whatever icon held that width before is
    // detached after the swap.
    auto& slot = m_icons[icon->GetWidth()];
    if (slot.Get() == icon)
        return TRUE;
    CXTPCmdTargetRef<CXTPImageManagerIcon> replaced = std::move(slot);
    slot = std::move(held);
    if (replaced)
        replaced->Detach();
    return TRUE;
}

void CXTPImageManagerIconSet::Detach()
{
    RemoveAll();
    // The icons are already detached at this point; the set then forgets its manager as well.
    m_manager = nullptr;
}

void CXTPImageManagerIconSet::ClearGeneratedImages()
{
    // Only derived pictures are cleared; normal and state pictures stay.
    for (auto& [width, icon] : m_icons)
        icon->ClearGeneratedImages();
}

// ---------------------------------------------------------------------------------------------
// CXTPImageManagerImageList

CXTPImageManagerImageList::~CXTPImageManagerImageList()
{
    // The wrappers are detached before the list handle goes, and the list is destroyed only when
    // this object owns it.
    ReleaseIcons();
    if (m_owns && m_list)
        ImageList_Destroy(m_list);
}

void CXTPImageManagerImageList::ReleaseIcons()
{
    std::map<UINT, CXTPCmdTargetRef<CXTPImageManagerIcon>> icons;
    // As in the icon set's RemoveAll, the map is emptied before any icon is detached.
    icons.swap(m_icons);
    for (auto& [id, icon] : icons)
        icon->Detach();
}

BOOL CXTPImageManagerImageList::ContainsId(UINT id) const
{
    // Ids map onto list indexes starting at m_firstId: a first id of 100 with 5 images covers 100
    // to 104. The lower bound is checked first so the unsigned subtraction cannot wrap.
    if (!m_list || id < m_firstId)
        return FALSE;
    const int count = ImageList_GetImageCount(m_list);
    return count > 0 && id - m_firstId < static_cast<UINT>(count);
}

SIZE CXTPImageManagerImageList::GetIconSize() const
{
    int cx = 0, cy = 0;
    // Without a list the size is 0 by 0.
    if (m_list)
        ImageList_GetIconSize(m_list, &cx, &cy);
    return SIZE{cx, cy};
}

CXTPImageManagerIcon* CXTPImageManagerImageList::GetIcon(UINT id)
{
    if (!ContainsId(id))
        return nullptr;
    auto found = m_icons.find(id);
    if (found != m_icons.end())
        return found->second.Get();
    // The wrapper is made on first request with the list's icon size and kept by id until
    // ReleaseIcons drops it.
    const SIZE size = GetIconSize();
    auto icon = CXTPCmdTargetRef<CXTPImageManagerIcon>::Adopt(
        new CXTPImageManagerIcon(id, static_cast<int>(size.cx), static_cast<int>(size.cy), this));
    return m_icons.emplace(id, std::move(icon)).first->second.Get();
}

void CXTPImageManagerImageList::Draw(HDC dc, int x, int y, CXTPImageManagerIcon* icon, int cx, int cy,
                                     COLORREF background, COLORREF foreground, UINT style)
{
    if (!dc || !icon || !ContainsId(icon->GetID()))
        return;
    // ILD_TRANSPARENT is always added to the caller's style.
    ImageList_DrawEx(m_list, static_cast<int>(icon->GetID() - m_firstId), dc, x, y, cx, cy, background, foreground,
                     style | ILD_TRANSPARENT);
}

// ---------------------------------------------------------------------------------------------
// CXTPImageManager tables

CXTPImageManager::CXTPImageManager() = default;

CXTPImageManager::~CXTPImageManager()
{
    RemoveAll();
}

COLORREF CXTPImageManager::SetTransparentColor(COLORREF colour)
{
    // Returns the colour that was set before.
    const COLORREF previous = m_transparent;
    m_transparent = colour;
    return previous;
}

CXTPImageManagerIconSet* CXTPImageManager::FindIconSet(UINT id) const
{
    auto found = m_sets.find(id);
    return found == m_sets.end() ? nullptr : found->second.Get();
}

CXTPImageManagerImageList* CXTPImageManager::FindImageList(UINT id) const
{
    // Lists are searched in the order they were added, so when ranges overlap the first list
    // holding the id wins.
    for (const auto& list : m_imageLists)
        if (list->ContainsId(id))
            return list.get();
    return nullptr;
}

void CXTPImageManager::AddImageList(HIMAGELIST list, UINT firstId, BOOL ownsList)
{
    // A null list is ignored; whether the list is destroyed later is decided by ownsList.
    if (list)
        m_imageLists.push_back(std::make_unique<CXTPImageManagerImageList>(list, firstId, ownsList));
}

CXTPImageManagerIcon* CXTPImageManager::LookupIcon(UINT id, int width) const
{
    // Icon sets come before image lists, and a set answers with its nearest width; an id found in
    // a set is never looked up in the lists.
    if (CXTPImageManagerIconSet* set = FindIconSet(id))
        return set->FindIcon(width, true);
    if (CXTPImageManagerImageList* list = FindImageList(id))
        return list->GetIcon(id);
    return nullptr;
}

BOOL CXTPImageManager::HasIcon(UINT id, int width) const
{
    // Unlike LookupIcon, this needs an exact width; a list matches width 0 or its own icon width.
    if (CXTPImageManagerIconSet* set = FindIconSet(id))
        return set->FindIcon(width, false) != nullptr;
    CXTPImageManagerImageList* list = FindImageList(id);
    return list && (width == 0 || width == list->GetIconSize().cx);
}

CXTPImageManagerResource* CXTPImageManager::GetResourceStrip(int width, int height)
{
    // Any size gets its strip; a strip of no size makes no slot (AllocateSlot), so nothing is
    // ever packed into it.
    const DWORD key = (static_cast<DWORD>(height) << 16) | (static_cast<DWORD>(width) & 0xFFFF);
    auto& strip = m_strips[key];
    if (!strip)
        strip = std::make_unique<CXTPImageManagerResource>(this, width, height);
    return strip.get();
}

void CXTPImageManager::ResetGeneratedImages()
{
    // Sets lose only their derived pictures, while image-list wrappers are dropped whole and made
    // again by GetIcon.
    for (auto& [id, set] : m_sets)
        set->ClearGeneratedImages();
    for (auto& list : m_imageLists)
        list->ReleaseIcons();
}

void CXTPImageManager::RemoveAll()
{
    // The icons give their slots back before the strips go, also those that a caller still holds
    // (they are detached and empty from here on).
    std::map<UINT, CXTPCmdTargetRef<CXTPImageManagerIconSet>> sets;
    sets.swap(m_sets);
    for (auto& [id, set] : sets)
        set->Detach();
    sets.clear();
    m_strips.clear();
    // Image lists go last; their wrappers are detached by each list's destructor.
    m_imageLists.clear();
}

BOOL CXTPImageManager::IsDrawMirrored(HDC dc) const
{
    // m_mirroring 0 never mirrors and 1 always does; any other value follows the layout of the
    // given context.
    if (m_mirroring == 0)
        return FALSE;
    if (m_mirroring == 1)
        return TRUE;
    return dc && GetDeviceLayout(dc) != 0;
}

BOOL CXTPImageManager::SetIcon(CXTPIconImage& image, UINT id, int width, int height, int state)
{
    if (image.IsEmpty())
        return FALSE;
    // When width and height are both 0 the picture's own size is used, and a width that is still
    // not positive is rejected.
    if (width == 0 && height == 0) {
        const SIZE size = image.GetSize();
        width = size.cx;
        height = size.cy;
    }
    if (width <= 0)
        return FALSE;
    if (CXTPImageManagerIconSet* set = FindIconSet(id)) {
        switch (state) {
        case xtpImageNormal:
            return set->SetNormalImage(image, width);
        case xtpImageDisabled:
            return set->SetDisabledImage(image, width);
        case xtpImageHot:
            return set->SetHotImage(image, width);
        case xtpImageChecked:
            return set->SetCheckedImage(image, width);
        case xtpImagePressed:
            return set->SetPressedImage(image, width);
        // With an existing set, an unknown state returns TRUE and stores nothing.
        default:
            return TRUE;
        }
    }
    // A new set is made only for a normal picture; other states need the normal one stored first.
    if (state != xtpImageNormal)
        return FALSE;
    auto set = CXTPCmdTargetRef<CXTPImageManagerIconSet>::Adopt(new CXTPImageManagerIconSet(id, this));
    if (!set->SetNormalImage(image, width))
        return FALSE;
    // The set enters the table only after its normal picture was stored, so a failure leaves no
    // empty set behind.
    m_sets[id] = std::move(set);
    return TRUE;
}

BOOL CXTPImageManager::SetIcon(HICON icon, UINT id, int width, int height, int state)
{
    CXTPIconImage image;
    // The record only references the icon, so the caller keeps the handle.
    image.InitFromIcon(icon);
    return SetIcon(image, id, width, height, state);
}

BOOL CXTPImageManager::SetAlphaBitmap(HBITMAP bitmap, UINT id, int width, int height, int state)
{
    CXTPIconImage image;
    image.InitFromBitmap(bitmap);
    return SetIcon(image, id, width, height, state);
}

bool CXTPImageManager::Store(const XTPLoadedIconImage& image, UINT id, int state)
{
    // When the loaded image has both, the alpha bitmap is preferred.
    if (image.alphaBitmap)
        return SetAlphaBitmap(image.alphaBitmap, id, image.width, image.height, state) != FALSE;
    return image.icon && SetIcon(image.icon, id, image.width, image.height, state);
}

HBITMAP LoadResourceBitmap(LPCWSTR name, BOOL* alpha)
{
    // *alpha is reset first so that it reads FALSE after any failure.
    if (alpha)
        *alpha = FALSE;
    HINSTANCE module = AfxGetResourceHandle();
    return module ? LoadResourceBitmapFromModule(module, name, alpha) : nullptr;
}

BOOL CXTPImageManager::AddIconsFromBitmapResource(LPCWSTR name, const UINT* ids, int count, int width, int height,
                                                  int state)
{
    BOOL alpha = FALSE;
    HBITMAP bitmap = LoadResourceBitmap(name, &alpha);
    if (!bitmap)
        return FALSE;
    const BOOL result = AddIconsFromBitmap(bitmap, ids, count, width, height, alpha, state);
    // The loaded bitmap is deleted here whatever AddIconsFromBitmap returned.
    DeleteObject(bitmap);
    return result;
}

BOOL CXTPImageManager::AddIconsFromBitmapResourceId(UINT resourceId, const UINT* ids, int count, int width,
                                                    int height, int state)
{
    return AddIconsFromBitmapResource(MAKEINTRESOURCEW(resourceId), ids, count, width, height, state);
}

BOOL CXTPImageManager::AddToolBarIcons(UINT toolbarId, UINT bitmapId, int state)
{
    HINSTANCE module = AfxGetResourceHandle();
    return module ? AddToolBarIcons(module, toolbarId, bitmapId, state) : FALSE;
}

BOOL CXTPImageManager::AddIconResource(LPCWSTR name, UINT id, int width, int height, int state)
{
    HINSTANCE module = AfxGetResourceHandle();
    if (!module)
        return FALSE;
    if (FindResourceW(module, name, RT_GROUP_ICON)) {
        // A group stores what its members give; the answer does not depend on them.
        AddIconGroupResource(module, name, id, width, height, state);
        return TRUE;
    }
    // A resource that is not an icon group is loaded as a single icon at the asked size and stored
    // like any other picture.
    CXTPIconImage image;
    if (!image.LoadIconResource(module, name, width, height, FALSE))
        return FALSE;
    return SetIcon(image, id, width, height, state);
}
