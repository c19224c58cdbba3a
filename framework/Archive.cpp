/*
 * Buffers a binary stream over a CFile for either storing or loading, never both. Storing collects
 * values in m_buffer and writes it to the file when it is full, on Flush, on Close or on
 * destruction; loading refills the whole buffer from the file and serves Read and the typed
 * extractors from it. Peek moves bytes from the buffer into m_peeked, which every later Read
 * drains first, so peeked bytes are read again in order. Counts, text lengths and class references
 * share one scheme: a small value in a narrow field, otherwise an escape value followed by a wider
 * field. Classes written by WriteClass are numbered in m_storeMap, which MapObject shares for
 * objects, and ReadClass finds them again by their position in m_loadMap.
 */
#include "framework/Archive.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// A length byte of 0xFF means a wider field follows; the same byte also opens the Unicode marker
// prefix.
constexpr BYTE kLengthEscape = 0xFF;
// Written as a WORD after kLengthEscape, so the stream holds FF FE FF before the real length of
// every wide text.
constexpr WORD kUnicodeMarker = 0xFFFE;
constexpr WORD kWordEscape = 0xFFFF;
constexpr DWORD kDwordEscape = 0xFFFFFFFF;

// Texts are read in slices so that a damaged length costs no more memory than the data behind it
// holds before the end of the stream is met.
constexpr UINT kTextSliceUnits = 32768;

} // namespace

// The buffer has at least 16 bytes because StoreItem copies an item in one piece after at most one
// flush, so any single item must fit in an empty buffer.
CArchive::CArchive(CFile* file, UINT mode, int bufferSize)
    : m_file(file), m_mode(mode), m_buffer(static_cast<size_t>(std::max(bufferSize, 16)))
{
}

CArchive::~CArchive()
{
    // Only a storing archive has bytes to write, and bNoFlushOnDelete lets the owner drop them
    // instead.
    if (m_file && IsStoring() && !(m_mode & bNoFlushOnDelete)) {
        try {
            Flush();
        } catch (const CException&) {
            // nobody can be told from a destructor; Close() reports the same failure
        }
    }
}

void CArchive::CheckStoring() const
{
    if (IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly, FileName());
}

void CArchive::CheckLoading() const
{
    if (IsStoring())
        AfxThrowArchiveException(CArchiveException::writeOnly, FileName());
}

CString CArchive::FileName() const
{
    return m_file ? m_file->GetFilePath() : CString();
}

// Flushes first when the item would overrun the buffer; unlike Write, it never splits an item.
CArchive& CArchive::StoreItem(const void* value, UINT size)
{
    CheckStoring();
    if (m_next + size > m_buffer.size())
        Flush();
    std::memcpy(m_buffer.data() + m_next, value, size);
    m_next += size;
    return *this;
}

// Copies in pieces. With a 16-byte buffer holding 10 bytes and count 20, it copies 6 bytes,
// flushes, then copies the remaining 14.
void CArchive::Write(const void* buffer, UINT count)
{
    CheckStoring();
    const BYTE* source = static_cast<const BYTE*>(buffer);
    while (count > 0) {
        if (m_next == m_buffer.size())
            Flush();
        const size_t n = std::min<size_t>(count, m_buffer.size() - m_next);
        std::memcpy(m_buffer.data() + m_next, source, n);
        m_next += n;
        source += n;
        count -= static_cast<UINT>(n);
    }
}

void CArchive::Flush()
{
    if (!m_file || IsLoading() || m_next == 0)
        return;
    const UINT size = static_cast<UINT>(m_next);
    m_next = 0; // a failed write must not be retried with the same bytes by the destructor
    m_file->Write(m_buffer.data(), size);
}

// Replaces the whole buffer; m_end is the number of bytes the file gave, and 0 means the end of
// the data.
bool CArchive::FillBuffer()
{
    if (!m_file)
        return false;
    m_next = 0;
    m_end = m_file->Read(m_buffer.data(), static_cast<UINT>(m_buffer.size()));
    return m_end > 0;
}

// Returns fewer than count bytes only when the data ends; callers that need exact counts throw
// through LoadItemThroughRead.
UINT CArchive::Read(void* buffer, UINT count)
{
    CheckLoading();
    BYTE* target = static_cast<BYTE*>(buffer);
    UINT done = 0;
    // Peeked bytes were taken from the stream before the buffer's current position, so they must
    // come first.
    if (!m_peeked.empty()) {
        const size_t n = std::min<size_t>(count, m_peeked.size());
        std::memcpy(target, m_peeked.data(), n);
        m_peeked.erase(m_peeked.begin(), m_peeked.begin() + static_cast<std::ptrdiff_t>(n));
        done = static_cast<UINT>(n);
    }
    while (done < count) {
        if (m_next == m_end && !FillBuffer())
            break;
        const size_t n = std::min<size_t>(count - done, m_end - m_next);
        std::memcpy(target + done, m_buffer.data() + m_next, n);
        m_next += n;
        done += static_cast<UINT>(n);
    }
    return done;
}

CArchive& CArchive::LoadItemThroughRead(void* value, UINT size)
{
    if (Read(value, size) != size)
        AfxThrowArchiveException(CArchiveException::endOfFile, FileName());
    return *this;
}

// A size hint, not a limit: peeked and buffered bytes plus what the file still holds past its
// position.
ULONGLONG CArchive::GetLoadingBytesLeft() const
{
    if (IsStoring())
        return 0;
    ULONGLONG left = m_peeked.size() + (m_end - m_next);
    if (!m_file)
        return left;
    try {
        const ULONGLONG length = m_file->GetLength();
        const ULONGLONG position = m_file->GetPosition();
        if (length > position)
            left += length - position;
    } catch (const CException&) {
        // a file without a length still serves its bytes; the hint just knows of none
    }
    return left;
}

void CArchive::Close()
{
    if (!m_file)
        return;
    if (IsStoring())
        Flush();
    m_file = nullptr;
}

// Unlike Close, it writes nothing and drops buffered and peeked bytes.
void CArchive::Abort()
{
    m_file = nullptr;
    m_next = m_end = 0;
    m_peeked.clear();
}

UINT CArchive::Peek(void* buffer, UINT count)
{
    CheckLoading();
    // Bytes already peeked stay in front; more are moved out of the buffer behind them, so the
    // buffer itself is only ever refilled whole.
    while (m_peeked.size() < count) {
        if (m_next == m_end && !FillBuffer())
            break;
        const size_t n = std::min<size_t>(count - m_peeked.size(), m_end - m_next);
        m_peeked.insert(m_peeked.end(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_next),
                        m_buffer.begin() + static_cast<std::ptrdiff_t>(m_next + n));
        m_next += n;
    }
    // Asking again returns the same bytes, because Peek never removes anything from m_peeked.
    const size_t n = std::min<size_t>(count, m_peeked.size());
    std::memcpy(buffer, m_peeked.data(), n);
    return static_cast<UINT>(n);
}

// Values below 0xFFFF take one WORD; otherwise FFFF is followed by the DWORD. For example, 70000
// becomes FF FF and then 70000 as four bytes. ReadCount reads the same two forms back.
void CArchive::WriteCount(DWORD count)
{
    if (count < kWordEscape) {
        *this << static_cast<WORD>(count);
        return;
    }
    *this << kWordEscape;
    *this << count;
}

DWORD CArchive::ReadCount()
{
    WORD count = 0;
    *this >> count;
    if (count != kWordEscape)
        return count;
    DWORD big = 0;
    *this >> big;
    return big;
}

namespace {

// A new class is 0xFFFF, then its schema, its name length and its name. A known class is 0x8000
// ORed with its index in one WORD, or, from index 0x7FFF on, 0x7FFF followed by 0x80000000 ORed
// with the index in a DWORD.
constexpr WORD kNullTag = 0;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
constexpr WORD kBigObjectTag = 0x7FFF;
constexpr DWORD kBigClassTag = 0x80000000;
constexpr WORD kMaxClassNameLength = 64;

} // namespace

void CArchive::WriteClass(const CRuntimeClass* runtimeClass)
{
    CheckStoring();
    if (!runtimeClass) {
        *this << kNullTag;
        return;
    }
    const auto known = m_storeMap.find(runtimeClass);
    if (known != m_storeMap.end()) {
        if (known->second < kBigObjectTag) {
            *this << static_cast<WORD>(kClassTag | known->second);
        } else {
            *this << kBigObjectTag;
            *this << (kBigClassTag | known->second);
        }
        return;
    }
    // The limit matches the reader's fixed 65-byte name buffer, so a name this side writes can
    // always be read back.
    const size_t length = std::strlen(runtimeClass->m_lpszClassName);
    if (length > kMaxClassNameLength)
        AfxThrowArchiveException(CArchiveException::badClass, FileName());
    *this << kNewClassTag;
    *this << static_cast<WORD>(runtimeClass->m_wSchema);
    *this << static_cast<WORD>(length);
    Write(runtimeClass->m_lpszClassName, static_cast<UINT>(length));
    m_storeMap.emplace(runtimeClass, m_storeCount++);
}

const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* expected, UINT* schema)
{
    CheckLoading();
    WORD tag = 0;
    *this >> tag;
    if (tag == kNullTag)
        return nullptr;

    const CRuntimeClass* runtimeClass = nullptr;
    UINT storedSchema = 0xFFFF;
    if (tag == kNewClassTag) {
        WORD wSchema = 0;
        WORD length = 0;
        *this >> wSchema >> length;
        if (length == 0 || length > kMaxClassNameLength)
            AfxThrowArchiveException(CArchiveException::badClass, FileName());
        // Zero-filled with one spare byte, so the name read is terminated whatever its length.
        char name[kMaxClassNameLength + 1] = {};
        if (Read(name, length) != length)
            AfxThrowArchiveException(CArchiveException::endOfFile, FileName());
        runtimeClass = CRuntimeClass::FromName(name);
        if (!runtimeClass)
            AfxThrowArchiveException(CArchiveException::badClass, FileName());
        storedSchema = wSchema;
        // The class takes the next position in m_loadMap, which later known-class tags use as its
        // index.
        m_loadMap.push_back({runtimeClass, true, storedSchema});
    } else {
        DWORD index = 0;
        if (tag == kBigObjectTag) {
            DWORD big = 0;
            *this >> big;
            if (!(big & kBigClassTag))
                AfxThrowArchiveException(CArchiveException::badClass, FileName());
            index = big & ~kBigClassTag;
        } else {
            if (!(tag & kClassTag))
                AfxThrowArchiveException(CArchiveException::badClass, FileName());
            index = tag & static_cast<WORD>(~kClassTag);
        }
        // Index 0 is refused, and an entry that MapObject added for an object cannot be used as a
        // class.
        if (index == 0 || index >= m_loadMap.size() || !m_loadMap[index].isClass)
            AfxThrowArchiveException(CArchiveException::badIndex, FileName());
        runtimeClass = static_cast<const CRuntimeClass*>(m_loadMap[index].entry);
        storedSchema = m_loadMap[index].schema;
    }
    // When an expected base is given, a stored class of another hierarchy throws rather than being
    // returned.
    if (expected && !runtimeClass->IsDerivedFrom(expected))
        AfxThrowArchiveException(CArchiveException::badClass, FileName());
    if (schema)
        *schema = storedSchema;
    return runtimeClass;
}

// When storing, each object gets a number only once, and null gets none; when loading, every call
// appends an entry, null included.
void CArchive::MapObject(const CObject* object)
{
    if (IsStoring()) {
        if (object && !m_storeMap.contains(object))
            m_storeMap.emplace(object, m_storeCount++);
        return;
    }
    m_loadMap.push_back({object, false, 0});
}

CArchive& CArchive::operator>>(bool& value)
{
    BYTE byte = 0;
    *this >> byte;
    // Any nonzero byte reads as true.
    value = byte != 0;
    return *this;
}

// In stream order, a wide text of 10 units gets FF FE FF 0A, and one of 300 units gets FF FE FF,
// then FF, then 300 as a WORD (2C 01). Word lengths stop below 0xFFFE, because that value is the
// marker.
void CArchive::WriteStringLength(ULONGLONG length, bool unicode)
{
    if (unicode) {
        *this << kLengthEscape;
        *this << kUnicodeMarker;
    }
    if (length < kLengthEscape) {
        *this << static_cast<BYTE>(length);
        return;
    }
    *this << kLengthEscape;
    if (length < kUnicodeMarker) {
        *this << static_cast<WORD>(length);
        return;
    }
    *this << kWordEscape;
    if (length < kDwordEscape) {
        *this << static_cast<DWORD>(length);
        return;
    }
    *this << kDwordEscape;
    *this << length;
}

ULONGLONG CArchive::ReadStringLength(bool& unicode)
{
    unicode = false;
    // Loops only so that the marker can be followed by the real length; a second marker throws.
    for (;;) {
        BYTE byteLength = 0;
        *this >> byteLength;
        if (byteLength < kLengthEscape)
            return byteLength;
        WORD wordLength = 0;
        *this >> wordLength;
        if (wordLength == kUnicodeMarker) {
            // the marker may appear once, before the real length
            if (unicode)
                AfxThrowArchiveException(CArchiveException::badIndex, FileName());
            unicode = true;
            continue;
        }
        if (wordLength < kWordEscape)
            return wordLength;
        DWORD dwordLength = 0;
        *this >> dwordLength;
        if (dwordLength < kDwordEscape)
            return dwordLength;
        ULONGLONG longLength = 0;
        *this >> longLength;
        return longLength;
    }
}

// Always writes the wide form; the length counts characters, and the byte count is twice that.
CArchive& CArchive::operator<<(const CString& text)
{
    WriteStringLength(static_cast<ULONGLONG>(text.GetLength()), true);
    Write(text.GetString(), static_cast<UINT>(text.GetLength()) * sizeof(wchar_t));
    return *this;
}

CArchive& CArchive::operator>>(CString& text)
{
    // Nearly every text of a package is short and lies whole in the buffer: its prefix is
    // FF FE FF and a length byte, and its units are copied straight into a carved block. Any
    // other case (a longer length form, the single-byte form, a refill, peeked bytes) goes the
    // general way below.
    if (IsLoading() && m_peeked.empty() && m_end - m_next >= 4) {
        const BYTE* at = m_buffer.data() + m_next;
        // at[3] is the length byte after FF FE FF; the fast path takes it only below 0xFF and only
        // when every unit is already in the buffer.
        const size_t units = at[3];
        const size_t bytes = units * sizeof(wchar_t);
        if (at[0] == kLengthEscape && (at[1] | at[2] << 8) == kUnicodeMarker && units < kLengthEscape &&
            m_end - m_next - 4 >= bytes) {
            CString loaded;
            // A zero length leaves loaded empty and consumes only the 4 prefix bytes.
            if (units > 0)
                std::memcpy(loaded.GetBufferSetLength(static_cast<int>(units), m_texts), at + 4, bytes);
            m_next += 4 + bytes;
            text = std::move(loaded);
            return *this;
        }
    }

    bool unicode = false;
    const ULONGLONG length = ReadStringLength(unicode);
    // Refuses lengths whose byte count would not fit in an int, before anything is allocated.
    if (length > static_cast<ULONGLONG>(INT_MAX / sizeof(wchar_t)))
        AfxThrowArchiveException(CArchiveException::badIndex, FileName());

    if (unicode) {
        if (length == 0) {
            text = CString();
            return *this;
        }
        CString loaded;
        if (length <= static_cast<ULONGLONG>(CStringArena::kMaxCarvedLength)) {
            // Texts of this size are read by the hundred thousand when a package loads: each one
            // goes into a block carved from the archive's arena rather than a heap block of its
            // own. A damaged length costs no more than one such block.
            const UINT bytes = static_cast<UINT>(length) * sizeof(wchar_t);
            wchar_t* target = loaded.GetBufferSetLength(static_cast<int>(length), m_texts);
            if (Read(target, bytes) != bytes)
                AfxThrowArchiveException(CArchiveException::endOfFile, FileName());
            text = std::move(loaded);
            return *this;
        }
        // Longer ones straight into the string, slice by slice, so a damaged length allocates no
        // more than the data behind it holds.
        for (ULONGLONG done = 0; done < length;) {
            const UINT units = static_cast<UINT>(std::min<ULONGLONG>(length - done, kTextSliceUnits));
            wchar_t* target = loaded.GetBufferSetLength(static_cast<int>(done + units)) + done;
            if (Read(target, units * sizeof(wchar_t)) != units * sizeof(wchar_t))
                AfxThrowArchiveException(CArchiveException::endOfFile, FileName());
            done += units;
        }
        text = std::move(loaded);
        return *this;
    }

    // In the single-byte form, the length counts bytes, which are read in slices like the wide
    // form.
    std::vector<BYTE> raw;
    for (ULONGLONG left = length; left > 0;) {
        const UINT units = static_cast<UINT>(std::min<ULONGLONG>(left, kTextSliceUnits));
        const size_t at = raw.size();
        raw.resize(at + units);
        if (Read(raw.data() + at, units) != units)
            AfxThrowArchiveException(CArchiveException::endOfFile, FileName());
        left -= units;
    }

    // The single-byte form carries text in the thread's code page.
    CString converted;
    if (!raw.empty()) {
        // The first call only measures the converted length. When it reports 0 units, the text
        // stays empty.
        const int units = MultiByteToWideChar(CP_THREAD_ACP, 0, reinterpret_cast<const char*>(raw.data()),
                                              static_cast<int>(raw.size()), nullptr, 0);
        if (units > 0) {
            wchar_t* out = converted.GetBufferSetLength(units);
            MultiByteToWideChar(CP_THREAD_ACP, 0, reinterpret_cast<const char*>(raw.data()),
                                static_cast<int>(raw.size()), out, units);
        }
    }
    text = converted;
    return *this;
}
