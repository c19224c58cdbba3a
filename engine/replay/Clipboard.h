#pragma once
// The clipboard as the replay borrows it: a Set Text step pastes through it, and whatever the user
// had there is copied first and put back afterwards, every format of it (CClipboardSnapshot).

#include "framework/Handle.h"
#include "framework/String.h"

#include <vector>

// The clipboard, open for one scope and closed on every return. Opened without an owner window:
// the engine has none, and the setup program must be able to open it for its paste as soon as
// this scope ends.
class ScopedClipboard {
public:
    ScopedClipboard() : m_open(OpenClipboard(nullptr) != FALSE) {}
    ScopedClipboard(const ScopedClipboard&) = delete;
    ScopedClipboard& operator=(const ScopedClipboard&) = delete;
    ~ScopedClipboard()
    {
        if (m_open)
            CloseClipboard();
    }

    bool IsOpen() const { return m_open; }

private:
    bool m_open;
};

using UniqueGlobal = UniqueHandle<ZeroEmptyTraits<HGLOBAL, ::GlobalFree>>;

// A movable global block locked for one scope.
class ScopedGlobalLock {
public:
    explicit ScopedGlobalLock(HGLOBAL block) : m_block(block), m_data(block ? GlobalLock(block) : nullptr) {}
    ScopedGlobalLock(const ScopedGlobalLock&) = delete;
    ScopedGlobalLock& operator=(const ScopedGlobalLock&) = delete;
    ~ScopedGlobalLock()
    {
        if (m_data)
            GlobalUnlock(m_block);
    }

    void* Get() const { return m_data; }

private:
    HGLOBAL m_block; // not owned
    void* m_data;
};

// Puts text on the clipboard, which the caller has opened and emptied; false when it could not.
[[nodiscard]] bool PutClipboardText(const CString& text);

// A copy of every format on the clipboard, in the order the clipboard lists them (programs take
// the first format they understand), from which the same content can be put back.
//
// What can be copied: formats held in global memory (texts, file lists, device-independent
// bitmaps, registered formats), bitmaps, palettes, enhanced metafiles and metafile pictures, also
// in their display forms. What cannot: the owner-display format (the owner draws it and holds no
// data), the private range and the GDI-object range (only their owner knows what the handle is),
// and a format whose owner fails to render it. A clipboard holding any of those is not copied at
// all: the caller then leaves the clipboard alone rather than lose part of it.
class CClipboardSnapshot {
public:
    // Copies every format of the clipboard, which the caller has opened; false when one cannot be
    // copied or memory runs out (the snapshot is then empty).
    [[nodiscard]] bool Take();
    // Empties the clipboard, which the caller has opened, and puts every copied format back; false
    // when one could not be put back (the others are put back all the same).
    [[nodiscard]] bool Restore() const;

    int FormatCount() const { return static_cast<int>(m_formats.size()); }

private:
    enum class Kind { memory, bitmap, palette, enhancedMetafile, metafilePicture };
    struct Format {
        UINT id = 0;
        Kind kind = Kind::memory;
        std::vector<BYTE> bytes;         // memory, metafile bits, palette entries
        UniqueGdiObject bitmap;          // a copy of a bitmap, copied again for each restore
        METAFILEPICT picture = {};       // of a metafile picture; its hMF unused here
    };

    [[nodiscard]] static bool Copy(UINT id, Format& format);
    [[nodiscard]] static HANDLE MakeHandle(const Format& format);

    std::vector<Format> m_formats;
};
