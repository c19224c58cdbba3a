/*
 * Implements CString's storage. m_text points just past a Header that holds the length and
 * capacity, and a null m_text stands for the empty string. A block comes either from malloc or
 * from a CStringArena that carves it out of a 64 KB slab, which is taken from a kept list or from
 * VirtualAlloc. The kCarved bit in the capacity tells FreeBlock which way to give the block back.
 * Every length change goes through SetLength, which writes the NUL after the text. Each slab
 * counts its live blocks plus the carving arena's hold, and at zero it goes back to the kept list
 * or the system.
 */
#include "framework/String.h"

#include "framework/Exception.h"
#include "framework/ResourceHandle.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

std::wstring_view ViewOf(const wchar_t* text)
{
    // Null reads as empty, so every const wchar_t* entry point accepts null.
    return text ? std::wstring_view(text) : std::wstring_view();
}

std::wstring FromCodePage(const char* text)
{
    if (!text || !*text)
        return {};
    // With length -1 the count includes the terminating NUL: "abc" gives 4. A result of 1, or 0 on
    // failure, means there is nothing to convert, and the NUL is cut off after converting.
    const int units = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (units <= 1)
        return {};
    std::wstring result(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, result.data(), units);
    result.resize(static_cast<size_t>(units - 1));
    return result;
}

bool IsSpace(wchar_t ch)
{
    return std::iswspace(ch) != 0;
}

// Appends the formatted text. _vsnwprintf is used on purpose: in mingw's standard-conforming
// mode swprintf reads %s as a narrow string, while the Microsoft routine keeps %s wide.
void AppendFormatted(std::wstring& out, const wchar_t* format, va_list args)
{
    if (!format)
        return;
    va_list counting;
    va_copy(counting, args);
    // Counting consumes the copy, so args stays unread for the write below.
    const int needed = _vscwprintf(format, counting);
    va_end(counting);
    if (needed <= 0)
        return;
    const size_t start = out.size();
    // One extra unit holds the NUL the routine writes, and the resize after it drops that unit; a
    // negative result leaves out at its old size.
    out.resize(start + static_cast<size_t>(needed) + 1);
    const int written = _vsnwprintf(out.data() + start, static_cast<size_t>(needed) + 1, format, args);
    out.resize(start + static_cast<size_t>(std::max(written, 0)));
}

// Slabs are 64 KB, the system's allocation granularity: VirtualAlloc returns them aligned to their
// size, so a carved block finds its slab by masking its own address.
constexpr size_t kSlabBytes = 64 * 1024;
// Freed slabs kept for reuse: 32 MB, more than the texts of a large package take (some 11 MB for
// 40,000 records), so that closing and loading it again touches no fresh page for them.
constexpr size_t kKeptSlabs = 512;
// Blocks are carved at this alignment, the header's and the heap's.
constexpr size_t kBlockAlignment = 8;

// The start of every slab.
struct SlabHeader {
    std::atomic<LONG> blocks;   // carved blocks still alive, plus one while an arena carves it
};
// Rounds the header up to a multiple of 16 bytes; for example, a 4-byte header reserves 16, and
// the first block starts there.
constexpr size_t kSlabHeaderBytes = (sizeof(SlabHeader) + 15) & ~size_t{15};

SRWLOCK keptLock = SRWLOCK_INIT;
BYTE* keptSlabs[kKeptSlabs];   // guarded by keptLock
size_t keptCount = 0;          // guarded by keptLock

SlabHeader* HeaderOfSlab(BYTE* slab)
{
    return reinterpret_cast<SlabHeader*>(slab);
}

// A slab holding the caller's reference; null when the system has none to give, so that the
// caller falls back to the heap.
BYTE* TakeSlab()
{
    BYTE* slab = nullptr;
    AcquireSRWLockExclusive(&keptLock);
    // A kept slab is reused before fresh pages are asked of the system.
    if (keptCount > 0)
        slab = keptSlabs[--keptCount];
    ReleaseSRWLockExclusive(&keptLock);
    if (!slab) {
        slab = static_cast<BYTE*>(VirtualAlloc(nullptr, kSlabBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        if (!slab)
            return nullptr;
        if (reinterpret_cast<uintptr_t>(slab) % kSlabBytes != 0) {
            // a block could not find its slab again
            VirtualFree(slab, 0, MEM_RELEASE);
            return nullptr;
        }
    }
    // The count starts at 1, the reference handed to the caller, and a reused slab's old count is
    // overwritten here.
    new (slab) SlabHeader{1};
    return slab;
}

void ReleaseSlab(BYTE* slab)
{
    // fetch_sub returns the count before the decrement, so only the call that takes it from 1 to 0
    // goes on to keep or free the slab.
    if (HeaderOfSlab(slab)->blocks.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    AcquireSRWLockExclusive(&keptLock);
    // Once kKeptSlabs slabs are kept, any further freed slab goes back to the system.
    const bool kept = keptCount < kKeptSlabs;
    if (kept)
        keptSlabs[keptCount++] = slab;
    ReleaseSRWLockExclusive(&keptLock);
    if (!kept)
        VirtualFree(slab, 0, MEM_RELEASE);
}

} // namespace

// --- blocks ---------------------------------------------------------------------------------------

wchar_t* CString::NewHeapBlock(size_t capacity)
{
    // Lengths are int in the public interface, so larger capacities are refused. capacity + 1
    // units leaves room for the NUL.
    if (capacity > INT_MAX)
        throw std::length_error("CString too long");
    void* block = std::malloc(sizeof(Header) + (capacity + 1) * sizeof(wchar_t));
    if (!block)
        throw std::bad_alloc();
    Header* header = static_cast<Header*>(block);
    header->length = 0;
    header->capacity = static_cast<UINT>(capacity);
    wchar_t* text = reinterpret_cast<wchar_t*>(header + 1);
    text[0] = L'\0';
    return text;
}

void CString::FreeBlock(wchar_t* text)
{
    if (!text)
        return;
    Header* header = HeaderOf(text);
    // A carved block lives inside a 64 KB-aligned slab, so clearing the low 16 bits of its header
    // address gives the slab start; a header at 0x51230 belongs to the slab at 0x50000.
    if (header->capacity & kCarved)
        ReleaseSlab(reinterpret_cast<BYTE*>(reinterpret_cast<uintptr_t>(header) & ~(kSlabBytes - 1)));
    else
        std::free(header);
}

size_t CString::Capacity() const
{
    return m_text ? HeaderOf(m_text)->capacity & ~kCarved : 0;
}

void CString::Reserve(size_t units)
{
    // Capacity never counts the NUL's unit. A null m_text gets a block even for 0 units, so
    // GetBuffer never returns null.
    if (m_text && units <= Capacity())
        return;
    // Growing always moves the text to a heap block, whether the old block was carved or not, and
    // releases the old one.
    wchar_t* grown = NewHeapBlock(units);
    const size_t length = static_cast<size_t>(GetLength());
    if (length)
        std::wmemcpy(grown, m_text, length);
    FreeBlock(m_text);
    m_text = grown;
    SetLength(length);
}

void CString::SetLength(size_t units)
{
    // Requires a block whose capacity is at least units; the NUL goes after the new length.
    HeaderOf(m_text)->length = static_cast<UINT>(units);
    m_text[units] = L'\0';
}

void CString::Assign(std::wstring_view text)
{
    // The present block is reused whenever the text fits, so shortening never reallocates.
    if (m_text && text.size() <= Capacity()) {
        // text may be a part of this string: move, not copy
        std::wmemmove(m_text, text.data(), text.size());
        SetLength(text.size());
        return;
    }
    // An empty text on a null string keeps it null, with no allocation.
    if (text.empty())
        return;
    // copied before the old block goes, which text may lie in
    wchar_t* fresh = NewHeapBlock(text.size());
    std::wmemcpy(fresh, text.data(), text.size());
    FreeBlock(m_text);
    m_text = fresh;
    SetLength(text.size());
}

void CString::AppendView(std::wstring_view text)
{
    if (text.empty())
        return;
    const size_t length = static_cast<size_t>(GetLength());
    const size_t needed = length + text.size();
    if (m_text && needed <= Capacity()) {
        // text may be this string's own characters, which all lie before the end
        std::wmemmove(m_text + length, text.data(), text.size());
        SetLength(needed);
        return;
    }
    // grown by half at least, so that appending character by character stays linear
    const size_t capacity = Capacity();
    wchar_t* grown = NewHeapBlock(std::max(needed, capacity + capacity / 2));
    if (length)
        std::wmemcpy(grown, m_text, length);
    std::wmemcpy(grown + length, text.data(), text.size());
    FreeBlock(m_text);
    m_text = grown;
    SetLength(needed);
}

CString::CString(const wchar_t* text)
{
    Assign(ViewOf(text));
}

CString::CString(const wchar_t* text, int length)
{
    if (text && length > 0)
        Assign(std::wstring_view(text, static_cast<size_t>(length)));
}

CString::CString(wchar_t ch, int repeat)
{
    if (repeat > 0) {
        Reserve(static_cast<size_t>(repeat));
        std::wmemset(m_text, ch, static_cast<size_t>(repeat));
        SetLength(static_cast<size_t>(repeat));
    }
}

CString::CString(const char* text)
{
    Assign(FromCodePage(text));
}

CString& CString::operator=(const CString& other)
{
    if (this != &other)
        Assign(other.View());
    return *this;
}

CString& CString::operator=(CString&& other) noexcept
{
    if (this != &other) {
        // The other string's block is taken over and the other string is left null, the empty
        // state, so no characters are copied.
        FreeBlock(m_text);
        m_text = other.m_text;
        other.m_text = nullptr;
    }
    return *this;
}

CString& CString::operator=(const wchar_t* text)
{
    Assign(ViewOf(text));
    return *this;
}

CString& CString::operator=(wchar_t ch)
{
    Assign(std::wstring_view(&ch, 1));
    return *this;
}

CString& CString::operator=(const char* text)
{
    Assign(FromCodePage(text));
    return *this;
}

void CString::Empty()
{
    // Keeps the block for reuse, and a null string stays null.
    if (m_text)
        SetLength(0);
}

wchar_t CString::GetAt(int index) const
{
    // Only indexes from 0 to length - 1 are valid, so the NUL's position is refused as well.
    if (index < 0 || index >= GetLength())
        AfxThrowInvalidArgException();
    return m_text[index];
}

void CString::SetAt(int index, wchar_t ch)
{
    if (index < 0 || index >= GetLength())
        AfxThrowInvalidArgException();
    m_text[index] = ch;
}

wchar_t* CString::GetBuffer()
{
    Reserve(0);
    return m_text;
}

wchar_t* CString::GetBuffer(int minLength)
{
    // A longer minLength also sets the length, padding with NULs; a shorter one keeps the length.
    if (minLength > GetLength())
        return GetBufferSetLength(minLength);
    return GetBuffer();
}

wchar_t* CString::GetBufferSetLength(int length)
{
    const size_t units = static_cast<size_t>(std::max(length, 0));
    const size_t before = static_cast<size_t>(GetLength());
    Reserve(units);
    // Units beyond the old length are zeroed, so the buffer holds no stale characters.
    if (units > before)
        std::wmemset(m_text + before, L'\0', units - before);
    SetLength(units);
    return m_text;
}

wchar_t* CString::GetBufferSetLength(int length, CStringArena& arena)
{
    // Nonpositive lengths, lengths over the arena's limit and a failed carve all fall back to a
    // heap block.
    if (length <= 0 || length > CStringArena::kMaxCarvedLength)
        return GetBufferSetLength(length);
    Header* header = arena.Carve(static_cast<size_t>(length));
    if (!header)
        return GetBufferSetLength(length);
    // Unlike the heap path, the old text is not copied and the units are not zeroed; only the NUL
    // after them is written.
    FreeBlock(m_text);
    m_text = reinterpret_cast<wchar_t*>(header + 1);
    SetLength(static_cast<size_t>(length));
    return m_text;
}

void CString::ReleaseBuffer(int newLength)
{
    if (!m_text)
        return;
    // -1 takes the length from the first NUL, and the result never exceeds the current length.
    // After GetBufferSetLength(10) and writing "abc", ReleaseBuffer(-1) gives length 3, while
    // ReleaseBuffer(20) keeps 10.
    if (newLength < 0)
        newLength = static_cast<int>(wcslen(m_text)); // bounded: the block ends in a NUL
    SetLength(std::min(static_cast<size_t>(newLength), static_cast<size_t>(GetLength())));
}

void CString::Preallocate(int length)
{
    if (length > 0)
        Reserve(static_cast<size_t>(length));
}

CString& CString::operator+=(const CString& text)
{
    AppendView(text.View());
    return *this;
}

CString& CString::operator+=(const wchar_t* text)
{
    AppendView(ViewOf(text));
    return *this;
}

CString& CString::operator+=(wchar_t ch)
{
    AppendView(std::wstring_view(&ch, 1));
    return *this;
}

void CString::Append(const wchar_t* text, int length)
{
    if (text && length > 0)
        AppendView(std::wstring_view(text, static_cast<size_t>(length)));
}

int CString::Compare(const wchar_t* text) const
{
    const int order = View().compare(ViewOf(text));
    // The result is folded to -1, 0 or 1, whatever size the difference has.
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int CString::CompareNoCase(const wchar_t* text) const
{
    const int order = _wcsicmp(GetString(), text ? text : L"");
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    // first is clamped into 0..length and count into what remains: for "abcdef", Mid(4, 10) gives
    // "ef" and Mid(-3, 2) gives "ab".
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(View().substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const
{
    return Mid(0, count);
}

CString CString::Right(int count) const
{
    // Right(10) on a 3-unit string returns the whole string.
    count = std::clamp(count, 0, GetLength());
    return Mid(GetLength() - count, count);
}

CString CString::SpanIncluding(const wchar_t* charSet) const
{
    // When every unit is in the set, npos makes substr take the whole string.
    const size_t end = View().find_first_not_of(ViewOf(charSet));
    return CString(View().substr(0, end));
}

CString CString::SpanExcluding(const wchar_t* charSet) const
{
    const size_t end = View().find_first_of(ViewOf(charSet));
    return CString(View().substr(0, end));
}

CString CString::Tokenize(const wchar_t* delimiters, int& start) const
{
    // start -1 means no tokens are left; an out-of-range start sets it and returns an empty
    // string.
    if (start < 0 || start >= GetLength()) {
        start = -1;
        return CString();
    }
    const std::wstring_view text = View();
    const std::wstring_view set = ViewOf(delimiters);
    const size_t from = text.find_first_not_of(set, static_cast<size_t>(start));
    if (from == std::wstring_view::npos) {
        start = -1;
        return CString();
    }
    size_t to = text.find_first_of(set, from);
    if (to == std::wstring_view::npos)
        to = text.size();
    // start moves past the delimiter that ended the token. For "a,,b" with ",", the calls return
    // "a" (start 2), then "b" (start 4), then an empty string with start -1, so empty fields are
    // skipped.
    start = static_cast<int>(std::min(to + 1, text.size()));
    return CString(text.substr(from, to - from));
}

CString& CString::MakeUpper()
{
    if (!IsEmpty())
        CharUpperBuffW(m_text, static_cast<DWORD>(GetLength()));
    return *this;
}

CString& CString::MakeLower()
{
    if (!IsEmpty())
        CharLowerBuffW(m_text, static_cast<DWORD>(GetLength()));
    return *this;
}

CString& CString::MakeReverse()
{
    if (m_text)
        std::reverse(m_text, m_text + GetLength());
    return *this;
}

int CString::Replace(wchar_t oldChar, wchar_t newChar)
{
    int count = 0;
    for (int i = 0; i < GetLength(); ++i) {
        if (m_text[i] == oldChar) {
            m_text[i] = newChar;
            ++count;
        }
    }
    return count;
}

int CString::Replace(const wchar_t* oldText, const wchar_t* newText)
{
    const std::wstring from(ViewOf(oldText));
    const std::wstring to(ViewOf(newText));
    // An empty pattern would match everywhere, so it replaces nothing and returns 0.
    if (from.empty())
        return 0;
    const std::wstring_view text = View();
    int count = 0;
    std::wstring result;
    size_t pos = 0;
    // Matches are found left to right without overlap: in "aaa", "aa" matches once, at 0, and
    // replacing it with "b" gives "ba".
    for (size_t hit; (hit = text.find(from, pos)) != std::wstring_view::npos; pos = hit + from.size()) {
        result.append(text.substr(pos, hit - pos));
        result += to;
        ++count;
    }
    // With no match, the string is left untouched.
    if (count) {
        result.append(text.substr(pos));
        Assign(result);
    }
    return count;
}

int CString::Remove(wchar_t ch)
{
    const int before = GetLength();
    if (!m_text)
        return 0;
    // std::remove keeps the order of the other units; the return is how many were removed.
    wchar_t* end = std::remove(m_text, m_text + before, ch);
    SetLength(static_cast<size_t>(end - m_text));
    return before - GetLength();
}

int CString::Insert(int index, wchar_t ch)
{
    const wchar_t text[2] = {ch, L'\0'};
    return Insert(index, text);
}

int CString::Insert(int index, const wchar_t* text)
{
    // The index is clamped, so an out-of-range index inserts at the start or the end. The new
    // length is returned, including when nothing is inserted.
    index = std::clamp(index, 0, GetLength());
    const std::wstring_view inserted = ViewOf(text);
    if (inserted.empty())
        return GetLength();
    // text may point into this string: build the result aside
    std::wstring result(View().substr(0, static_cast<size_t>(index)));
    result += inserted;
    result += View().substr(static_cast<size_t>(index));
    Assign(result);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    // A negative index starts at 0 and count is cut to what remains, so Delete(1, 99) on "abc"
    // leaves "a".
    if (index < 0)
        index = 0;
    const int length = GetLength();
    if (count > 0 && index < length) {
        count = std::min(count, length - index);
        std::wmemmove(m_text + index, m_text + index + count, static_cast<size_t>(length - index - count));
        SetLength(static_cast<size_t>(length - count));
    }
    return GetLength();
}

CString& CString::Trim()
{
    return TrimRight().TrimLeft();
}

CString& CString::Trim(wchar_t ch)
{
    return TrimRight(ch).TrimLeft(ch);
}

CString& CString::Trim(const wchar_t* chars)
{
    return TrimRight(chars).TrimLeft(chars);
}

CString& CString::TrimLeft()
{
    const std::wstring_view text = View();
    // A string of only spaces trims to empty, because first reaches the size.
    const size_t first = static_cast<size_t>(std::find_if_not(text.begin(), text.end(), IsSpace) - text.begin());
    Assign(text.substr(first));
    return *this;
}

CString& CString::TrimLeft(wchar_t ch)
{
    const std::wstring_view text = View();
    // When every unit is ch, npos is capped at the size and leaves an empty string.
    Assign(text.substr(std::min(text.find_first_not_of(ch), text.size())));
    return *this;
}

CString& CString::TrimLeft(const wchar_t* chars)
{
    const std::wstring_view text = View();
    Assign(text.substr(std::min(text.find_first_not_of(ViewOf(chars)), text.size())));
    return *this;
}

CString& CString::TrimRight()
{
    const std::wstring_view text = View();
    const auto last = std::find_if_not(text.rbegin(), text.rend(), IsSpace);
    // rend - last counts the units kept from the start.
    Assign(text.substr(0, static_cast<size_t>(text.rend() - last)));
    return *this;
}

CString& CString::TrimRight(wchar_t ch)
{
    const std::wstring_view text = View();
    const size_t last = text.find_last_not_of(ch);
    Assign(text.substr(0, last == std::wstring_view::npos ? 0 : last + 1));
    return *this;
}

CString& CString::TrimRight(const wchar_t* chars)
{
    const std::wstring_view text = View();
    const size_t last = text.find_last_not_of(ViewOf(chars));
    Assign(text.substr(0, last == std::wstring_view::npos ? 0 : last + 1));
    return *this;
}

int CString::Find(wchar_t ch, int start) const
{
    // start may equal the length; it then finds nothing and returns -1.
    if (start < 0 || start > GetLength())
        return -1;
    const size_t hit = View().find(ch, static_cast<size_t>(start));
    return hit == std::wstring_view::npos ? -1 : static_cast<int>(hit);
}

int CString::Find(const wchar_t* text, int start) const
{
    if (start < 0 || start > GetLength() || !text)
        return -1;
    const size_t hit = View().find(ViewOf(text), static_cast<size_t>(start));
    return hit == std::wstring_view::npos ? -1 : static_cast<int>(hit);
}

int CString::ReverseFind(wchar_t ch) const
{
    const size_t hit = View().rfind(ch);
    return hit == std::wstring_view::npos ? -1 : static_cast<int>(hit);
}

int CString::FindOneOf(const wchar_t* charSet) const
{
    const size_t hit = View().find_first_of(ViewOf(charSet));
    return hit == std::wstring_view::npos ? -1 : static_cast<int>(hit);
}

void CString::Format(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(const wchar_t* format, va_list args)
{
    std::wstring result;
    AppendFormatted(result, format, args);
    Assign(result); // the arguments may point into this string: it changes only now
}

void CString::AppendFormat(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}

void CString::AppendFormatV(const wchar_t* format, va_list args)
{
    // The current text is copied first, and this string changes only at the end, so arguments that
    // point into it stay valid while formatting.
    std::wstring result(View());
    AppendFormatted(result, format, args);
    Assign(result);
}

CString operator+(const CString& a, const CString& b)
{
    CString result(a);
    result += b;
    return result;
}

CString operator+(const CString& a, const wchar_t* b)
{
    CString result(a);
    result += b;
    return result;
}

CString operator+(const wchar_t* a, const CString& b)
{
    CString result(a);
    result += b;
    return result;
}

CString operator+(const CString& a, wchar_t b)
{
    CString result(a);
    result += b;
    return result;
}

CString operator+(wchar_t a, const CString& b)
{
    CString result(a);
    result += b;
    return result;
}

BOOL CString::LoadString(UINT id)
{
    // The module that holds the string is first looked up from the id.
    return LoadString(AfxFindStringResourceHandle(id), id);
}

BOOL CString::LoadString(HINSTANCE module, UINT id)
{
    return AfxReadStringResource(module, id, *this) ? TRUE : FALSE;
}

// --- arenas -------------------------------------------------------------------------------------

CStringArena::~CStringArena()
{
    // Drops the arena's own hold on its current slab. The slab stays until its last carved block
    // is freed.
    if (m_slab)
        ReleaseSlab(m_slab);
}

CString::Header* CStringArena::Carve(size_t length)
{
    // Header, text and NUL are rounded up to 8 bytes. If the header took 8 bytes, length 5 would
    // need 8 + 12 = 20, rounded to 24, and the capacity would become (24 - 8) / 2 - 1 = 7 units.
    const size_t bytes = (sizeof(CString::Header) + (length + 1) * sizeof(wchar_t) + kBlockAlignment - 1) &
                         ~(kBlockAlignment - 1);
    // A full slab is let go, and it lives on while its blocks do, then a fresh one is taken. When
    // none can be had, null sends the caller to the heap.
    if (!m_slab || m_next + bytes > kSlabBytes) {
        if (m_slab)
            ReleaseSlab(m_slab);
        m_slab = TakeSlab();
        m_next = kSlabHeaderBytes;
        if (!m_slab)
            return nullptr;
    }
    auto* header = reinterpret_cast<CString::Header*>(m_slab + m_next);
    m_next += bytes;
    // Each carved block adds one to the slab's count, and FreeBlock takes it away again through
    // ReleaseSlab.
    HeaderOfSlab(m_slab)->blocks.fetch_add(1, std::memory_order_relaxed);
    header->length = 0;
    // the rounding's spare units are the block's own
    header->capacity = static_cast<UINT>((bytes - sizeof(CString::Header)) / sizeof(wchar_t) - 1) | CString::kCarved;
    return header;
}
