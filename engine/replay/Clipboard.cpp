/*
 * Copies every clipboard format into this process's memory and later rebuilds new handles from
 * those copies, and also puts plain text on the clipboard. Take walks the listed format ids and
 * hands each one to Copy. Copy picks a Kind from the id and keeps bytes, a bitmap copy or a
 * METAFILEPICT header. Restore empties the clipboard, asks MakeHandle for a fresh handle for each
 * format, and frees any handle the clipboard refuses according to its kind. Every call expects the
 * caller to have opened the clipboard.
 */
#include "engine/replay/Clipboard.h"

#include <cstring>
#include <new>

namespace {

// True for the owner-display format and for the private and GDI-object ranges, whose handles only
// their owner can read; Copy refuses these, so Take fails as a whole.
bool IsOwnersOnly(UINT id)
{
    return id == CF_OWNERDISPLAY || (id >= CF_PRIVATEFIRST && id <= CF_PRIVATELAST) ||
           (id >= CF_GDIOBJFIRST && id <= CF_GDIOBJLAST);
}

// A block of shared global memory holding the bytes, for the clipboard to own; null when it
// cannot be made.
HGLOBAL GlobalCopy(const void* data, size_t size)
{
    // A zero size is raised to one byte, so even an empty format gets a block of its own; the
    // memcpy is then skipped.
    UniqueGlobal block(GlobalAlloc(GMEM_DDESHARE, size ? size : 1));
    if (!block)
        return nullptr;
    {
        // The lock ends in this inner scope, before Release hands the block out, so the caller
        // receives the block unlocked.
        ScopedGlobalLock target(block.Get());
        if (!target.Get())
            return nullptr;
        if (size)
            std::memcpy(target.Get(), data, size);
    }
    return block.Release();
}

// Reads the metafile handle out of a METAFILEPICT block, so Restore can delete the metafile inside
// a block the clipboard refused.
HMETAFILE MetafilePictureHandle(HANDLE picture)
{
    ScopedGlobalLock locked(picture);
    const auto* data = static_cast<const METAFILEPICT*>(locked.Get());
    return data ? data->hMF : nullptr;
}

} // namespace

bool PutClipboardText(const CString& text)
{
    // The one extra character is the terminating null: five characters give (5 + 1) * 2 = 12
    // bytes.
    const size_t bytes = (static_cast<size_t>(text.GetLength()) + 1) * sizeof(wchar_t);
    UniqueGlobal block(GlobalCopy(text.GetString(), bytes));
    // On failure the UniqueGlobal frees the block; the clipboard owns the block only after
    // SetClipboardData succeeds.
    if (!block || !SetClipboardData(CF_UNICODETEXT, block.Get()))
        return false;
    (void)block.Release(); // the clipboard owns the block now
    return true;
}

bool CClipboardSnapshot::Take()
{
    m_formats.clear();
    try {
        // Each call takes the previous id, starting from 0, and a return of 0 ends the list.
        for (UINT id = EnumClipboardFormats(0); id != 0; id = EnumClipboardFormats(id)) {
            Format format;
            if (!Copy(id, format)) {
                // A single format that cannot be copied empties the whole snapshot, so a partial
                // clipboard is never put back.
                m_formats.clear();
                return false;
            }
            m_formats.push_back(std::move(format));
        }
    } catch (const std::bad_alloc&) {
        m_formats.clear();
        return false;
    }
    return true;
}

bool CClipboardSnapshot::Copy(UINT id, Format& format)
{
    format.id = id;
    if (IsOwnersOnly(id))
        return false;
    // Asks a delay-rendering owner to render the format now.
    const HANDLE data = GetClipboardData(id);
    if (!data)
        return false;
    switch (id) {
    case CF_BITMAP:
    case CF_DSPBITMAP:
        format.kind = Kind::bitmap;
        // The clipboard keeps ownership of its handle, so the snapshot stores a copy of the
        // bitmap.
        format.bitmap.Reset(CopyImage(data, IMAGE_BITMAP, 0, 0, 0));
        return static_cast<bool>(format.bitmap);
    case CF_PALETTE: {
        format.kind = Kind::palette;
        // Called with a null buffer, the function returns only the palette's entry count.
        const UINT count = GetPaletteEntries(static_cast<HPALETTE>(data), 0, 0, nullptr);
        if (count == 0)
            return false;
        format.bytes.resize(count * sizeof(PALETTEENTRY));
        return GetPaletteEntries(static_cast<HPALETTE>(data), 0, count,
                                 reinterpret_cast<PALETTEENTRY*>(format.bytes.data())) == count;
    }
    case CF_ENHMETAFILE:
    case CF_DSPENHMETAFILE: {
        format.kind = Kind::enhancedMetafile;
        const auto metafile = static_cast<HENHMETAFILE>(data);
        const UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
        if (size == 0)
            return false;
        format.bytes.resize(size);
        return GetEnhMetaFileBits(metafile, size, format.bytes.data()) == size;
    }
    case CF_METAFILEPICT:
    case CF_DSPMETAFILEPICT: {
        format.kind = Kind::metafilePicture;
        {
            ScopedGlobalLock locked(data);
            const auto* picture = static_cast<const METAFILEPICT*>(locked.Get());
            // The size check prevents reading a header from a block smaller than METAFILEPICT.
            if (!picture || GlobalSize(data) < sizeof(METAFILEPICT))
                return false;
            // Only the header is copied here, so the lock can end first; its hMF still refers to
            // the clipboard's metafile and is used only for reading the bits.
            format.picture = *picture;
        }
        const UINT size = GetMetaFileBitsEx(format.picture.hMF, 0, nullptr);
        if (size == 0)
            return false;
        format.bytes.resize(size);
        return GetMetaFileBitsEx(format.picture.hMF, size, format.bytes.data()) == size;
    }
    default: {
        // Every other format is a block of global memory, whatever it holds.
        format.kind = Kind::memory;
        const SIZE_T size = GlobalSize(data);
        if (size == 0)
            return false;
        ScopedGlobalLock locked(data);
        if (!locked.Get())
            return false;
        const auto* bytes = static_cast<const BYTE*>(locked.Get());
        // The whole GlobalSize is copied, which can be more than the owner actually wrote.
        format.bytes.assign(bytes, bytes + size);
        return true;
    }
    }
}

HANDLE CClipboardSnapshot::MakeHandle(const Format& format)
{
    switch (format.kind) {
    case Kind::bitmap:
        return CopyImage(format.bitmap.Get(), IMAGE_BITMAP, 0, 0, 0);
    case Kind::palette: {
        const size_t count = format.bytes.size() / sizeof(PALETTEENTRY);
        // LOGPALETTE already declares one entry, so this buffer has one entry to spare; for
        // example, 256 entries give 1024 bytes of entries after the header.
        std::vector<BYTE> storage(sizeof(LOGPALETTE) + format.bytes.size());
        auto* palette = reinterpret_cast<LOGPALETTE*>(storage.data());
        palette->palVersion = 0x300;
        palette->palNumEntries = static_cast<WORD>(count);
        std::memcpy(palette->palPalEntry, format.bytes.data(), format.bytes.size());
        return CreatePalette(palette);
    }
    case Kind::enhancedMetafile:
        return SetEnhMetaFileBits(static_cast<UINT>(format.bytes.size()), format.bytes.data());
    case Kind::metafilePicture: {
        HMETAFILE metafile = SetMetaFileBitsEx(static_cast<UINT>(format.bytes.size()), format.bytes.data());
        if (!metafile)
            return nullptr;
        // The restored header keeps the stored sizes, with hMF pointing to the newly made
        // metafile.
        METAFILEPICT picture = format.picture;
        picture.hMF = metafile;
        HGLOBAL block = GlobalCopy(&picture, sizeof(picture));
        if (!block)
            DeleteMetaFile(metafile);
        return block;
    }
    case Kind::memory:
    default:
        return GlobalCopy(format.bytes.data(), format.bytes.size());
    }
}

bool CClipboardSnapshot::Restore() const
{
    EmptyClipboard();
    bool whole = true;
    for (const Format& format : m_formats) {
        HANDLE handle = nullptr;
        try {
            handle = MakeHandle(format);
        } catch (const std::bad_alloc&) {
            handle = nullptr;
        }
        // Once SetClipboardData succeeds, the handle belongs to the clipboard.
        if (handle && SetClipboardData(format.id, handle))
            continue; // the clipboard owns it now
        whole = false;
        if (!handle)
            continue;
        switch (format.kind) {
        case Kind::bitmap:
        case Kind::palette:
            DeleteObject(handle);
            break;
        case Kind::enhancedMetafile:
            DeleteEnhMetaFile(static_cast<HENHMETAFILE>(handle));
            break;
        case Kind::metafilePicture:
            // A refused metafile picture needs two releases: the metafile inside the block, then
            // the block itself.
            DeleteMetaFile(MetafilePictureHandle(handle));
            GlobalFree(handle);
            break;
        case Kind::memory:
            GlobalFree(handle);
            break;
        }
    }
    // False when any format failed; the other formats were still put back.
    return whole;
}
