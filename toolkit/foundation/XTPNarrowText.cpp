/*
 * Converts wide text to a newly allocated 8-bit string, in a code page that each call reads from a
 * source function that can be replaced at run time.
 */
#include "toolkit/foundation/XTPNarrowText.h"

#include <atomic>
#include <cstddef>

namespace {

// Atomic, so a converter on one thread sees either the old or the new source pointer.
std::atomic<XTPNarrowTextCodePageSource> g_codePageSource{nullptr};

} // namespace

void SetNarrowTextCodePageSource(XTPNarrowTextCodePageSource source)
{
    g_codePageSource.store(source);
}

char* ToNarrowTextBuffer(const wchar_t* text)
{
    const XTPNarrowTextCodePageSource source = g_codePageSource.load();
    const UINT codePage = source ? source() : CP_ACP;
    // Length -1 makes the measurement include the terminator. A null text or a failed conversion
    // gives 0.
    const int size = text ? ::WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr) : 0;
    // At least one byte, so null text or a failed conversion still yields an empty string.
    char* buffer = new char[static_cast<size_t>(size > 0 ? size : 1)];
    buffer[0] = '\0';
    if (size > 0)
        ::WideCharToMultiByte(codePage, 0, text, -1, buffer, size, nullptr, nullptr);
    return buffer;
}

void FreeNarrowTextBuffer(char* buffer)
{
    delete[] buffer;
}
