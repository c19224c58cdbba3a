#pragma once
// 8-bit texts in the code page of the resources' language, for what takes 8-bit text: class
// names read back from a settings store, rich text streamed into the renderer.
//
// The code page comes from the process-wide resource manager (the window layer), which links
// itself in on its first use; until then its language is English (United States), whose code page
// is the system's ANSI one, and so is the conversion's.

#include <windows.h>

// The text as a new zero-terminated 8-bit string (array new) in the code page of the process-wide
// manager's language (the system's ANSI code page for English); an empty string for null. The
// caller frees it with FreeNarrowTextBuffer.
char* ToNarrowTextBuffer(const wchar_t* text);
void FreeNarrowTextBuffer(char* buffer);

// Holds one such text for a scope and frees it; its first member is the text, which
// ReturnFirstMember gives.
class CXTPNarrowTextBuffer {
public:
    explicit CXTPNarrowTextBuffer(const wchar_t* text) : m_text(ToNarrowTextBuffer(text)) {}
    CXTPNarrowTextBuffer(const CXTPNarrowTextBuffer&) = delete;
    CXTPNarrowTextBuffer& operator=(const CXTPNarrowTextBuffer&) = delete;
    ~CXTPNarrowTextBuffer() { FreeNarrowTextBuffer(m_text); }

    char* m_text;    // owned
};
inline const char* ReturnFirstMember(const CXTPNarrowTextBuffer& buffer)
{
    return buffer.m_text;
}

// Where the conversions read the code page (0: the system's ANSI code page); null reads 0. Set
// by the process-wide resource manager.
using XTPNarrowTextCodePageSource = UINT (*)();
void SetNarrowTextCodePageSource(XTPNarrowTextCodePageSource source);
