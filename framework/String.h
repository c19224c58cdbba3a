#pragma once
// CString: the framework's UTF-16 string. Lengths are counted, so embedded NULs survive copies,
// comparisons and archives. A copy is a deep copy, which makes copies safe to hand to another
// thread without the shared-buffer reference counts.
//
// A string is one pointer: null when empty, else the characters of a block that begins with the
// length and the capacity. Records hold a dozen strings each and are loaded by the ten thousand,
// so the string's own size is a large part of the memory a loaded package fills (a std::wstring
// is four pointers). The block comes from the heap, or is carved out of a CStringArena's slab
// when an archive loads it: see CStringArena below.

#include "framework/Base.h"

#include <cstdarg>
#include <string>
#include <string_view>

class CStringArena;

class CString {
public:
    CString() = default;
    CString(const CString& other) { Assign(other.View()); }
    CString(CString&& other) noexcept : m_text(other.m_text) { other.m_text = nullptr; }
    CString(const wchar_t* text);                 // null gives an empty string
    CString(const wchar_t* text, int length);     // exactly length units, NULs included
    CString(wchar_t ch, int repeat = 1);
    CString(const char* text);                    // converted from the process code page
    explicit CString(std::wstring_view text) { Assign(text); }
    ~CString() { FreeBlock(m_text); }

    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    CString& operator=(const wchar_t* text);
    CString& operator=(wchar_t ch);
    CString& operator=(const char* text);

    // Access
    int GetLength() const { return m_text ? static_cast<int>(HeaderOf(m_text)->length) : 0; }
    bool IsEmpty() const { return GetLength() == 0; }
    void Empty();
    wchar_t GetAt(int index) const;
    void SetAt(int index, wchar_t ch);
    wchar_t operator[](int index) const { return GetAt(index); }
    operator const wchar_t*() const { return GetString(); }
    const wchar_t* GetString() const { return m_text ? m_text : L""; }
    std::wstring_view View() const { return {GetString(), static_cast<size_t>(GetLength())}; }

    // Direct buffer access: GetBuffer gives room for at least minLength units plus a terminator;
    // ReleaseBuffer(-1) takes the length up to the first NUL.
    wchar_t* GetBuffer();
    wchar_t* GetBuffer(int minLength);
    wchar_t* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);
    void Preallocate(int length);
    // Gives the string length units in a block carved from the arena, and returns them unwritten:
    // the caller fills every one. For many strings that are made at once and mostly freed
    // together, such as the texts of a package being loaded.
    wchar_t* GetBufferSetLength(int length, CStringArena& arena);

    // Appending
    CString& operator+=(const CString& text);
    CString& operator+=(const wchar_t* text);
    CString& operator+=(wchar_t ch);
    void Append(const CString& text) { *this += text; }
    void Append(const wchar_t* text) { *this += text; }
    void Append(const wchar_t* text, int length);
    void AppendChar(wchar_t ch) { *this += ch; }

    // Comparison: Compare is ordinal; CompareNoCase folds case the way the system does.
    int Compare(const wchar_t* text) const;
    int CompareNoCase(const wchar_t* text) const;

    // Extraction; out-of-range arguments are clamped, never an error.
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const wchar_t* charSet) const;
    CString SpanExcluding(const wchar_t* charSet) const;
    CString Tokenize(const wchar_t* delimiters, int& start) const;

    // Changing in place
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    int Replace(wchar_t oldChar, wchar_t newChar);
    int Replace(const wchar_t* oldText, const wchar_t* newText);
    int Remove(wchar_t ch);
    int Insert(int index, wchar_t ch);
    int Insert(int index, const wchar_t* text);
    int Delete(int index, int count = 1);
    CString& Trim();
    CString& Trim(wchar_t ch);
    CString& Trim(const wchar_t* chars);
    CString& TrimLeft();
    CString& TrimLeft(wchar_t ch);
    CString& TrimLeft(const wchar_t* chars);
    CString& TrimRight();
    CString& TrimRight(wchar_t ch);
    CString& TrimRight(const wchar_t* chars);

    // Searching; -1 when not found.
    int Find(wchar_t ch, int start = 0) const;
    int Find(const wchar_t* text, int start = 0) const;
    int ReverseFind(wchar_t ch) const;
    int FindOneOf(const wchar_t* charSet) const;

    // printf-style formatting with wide %s (the Microsoft convention, whatever the C runtime's
    // standard mode says).
    void Format(const wchar_t* format, ...);
    void FormatV(const wchar_t* format, va_list args);
    void AppendFormat(const wchar_t* format, ...);
    void AppendFormatV(const wchar_t* format, va_list args);

    // Loads string id of the program's string tables (the resource handle's module first, then
    // the instance; see ResourceHandle.h), or of one module. False when there is no such string;
    // the string is then left as it was.
    BOOL LoadString(UINT id);
    BOOL LoadString(HINSTANCE module, UINT id);

    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, const wchar_t* b);
    friend CString operator+(const wchar_t* a, const CString& b);
    friend CString operator+(const CString& a, wchar_t b);
    friend CString operator+(wchar_t a, const CString& b);

    friend bool operator==(const CString& a, const CString& b) { return a.View() == b.View(); }
    friend bool operator==(const CString& a, const wchar_t* b) { return a.Compare(b) == 0; }
    friend bool operator==(const wchar_t* a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const wchar_t* b) { return !(a == b); }
    friend bool operator!=(const wchar_t* a, const CString& b) { return !(a == b); }
    friend bool operator<(const CString& a, const CString& b) { return a.View() < b.View(); }
    friend bool operator>(const CString& a, const CString& b) { return b.View() < a.View(); }
    friend bool operator<=(const CString& a, const CString& b) { return !(b.View() < a.View()); }
    friend bool operator>=(const CString& a, const CString& b) { return !(a.View() < b.View()); }

private:
    friend class CStringArena;

    // Precedes the characters of every block. The characters are followed by a NUL, which the
    // capacity does not count.
    struct Header {
        UINT length;
        UINT capacity;   // kCarved set: the block lies in an arena's slab
    };
    static constexpr UINT kCarved = 0x80000000u;
    static Header* HeaderOf(const wchar_t* text)
    {
        return reinterpret_cast<Header*>(const_cast<wchar_t*>(text)) - 1;
    }
    // A heap block with room for capacity characters and the NUL, holding the empty string.
    static wchar_t* NewHeapBlock(size_t capacity);
    static void FreeBlock(wchar_t* text);

    size_t Capacity() const;
    // Makes room for units characters, keeping the current ones; the length is unchanged.
    void Reserve(size_t units);
    // Sets the length (within the capacity) and writes the terminating NUL.
    void SetLength(size_t units);
    // text may lie inside this string.
    void Assign(std::wstring_view text);
    void AppendView(std::wstring_view text);

    wchar_t* m_text = nullptr;
};

// CStringArena: hands out string blocks carved one after another from 64 KB slabs, so that
// loading a hundred thousand strings costs a few hundred slab allocations instead of a heap call
// each. Each slab counts the blocks it still holds and goes when the last of them goes; a string
// carved from one behaves like any other (copies are heap copies, and growing moves it to the
// heap), and may be freed on any thread.
//
// A slab stays whole while any string carved from it lives, so an arena suits texts that come and
// go together (a loaded package's), not a few long-lived ones among many short-lived.
//
// Freed slabs are kept for reuse up to a limit rather than given back to the system: under Wine
// on a virtual machine the first touch of a fresh page costs more than filling it, and a package
// loaded again (reopened, or the data file read anew) fills about as much as its old copy freed.
//
// An arena is used by one thread at a time; destroying it leaves its strings alive.
class CStringArena {
public:
    CStringArena() = default;
    CStringArena(const CStringArena&) = delete;
    CStringArena& operator=(const CStringArena&) = delete;
    ~CStringArena();

    // The longest string that is carved; longer ones come from the heap.
    static constexpr int kMaxCarvedLength = 4096;

private:
    friend class CString;
    // A block for a string of length units (length <= kMaxCarvedLength), header included.
    CString::Header* Carve(size_t length);

    BYTE* m_slab = nullptr;   // the slab being carved, one of whose references this holds
    size_t m_next = 0;        // offset of its next free byte
};

// Hash of a string key for CMap.
inline UINT HashKey(const CString& key)
{
    return static_cast<UINT>(std::hash<std::wstring_view>{}(key.View()));
}
