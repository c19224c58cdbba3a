#pragma once
// Faults counted as they are raised, for the life of the object. Wine (as Windows does for a
// 64-bit program) passes over a fault raised in a window procedure it called back while handling
// a message of its own (a frame's WM_SIZE from SetWindowPos), inside a keyboard hook or inside a
// timer's dispatch, and goes on as if the call had returned: a read of freed memory there does not
// end the test that reaches it, so a test where such code runs counts the faults itself. One
// object at a time.

#include <windows.h>

#include <atomic>

namespace testsupport {

// Whether a fault's registers hold what the heap check fills freed blocks with: 0xfeeefeee in the
// high half of a register is a pointer read from a freed block.
inline bool HoldsFreedBlockPattern(const CONTEXT& c)
{
#if defined(_WIN64)
    for (DWORD64 value : {c.Rax, c.Rbx, c.Rcx, c.Rdx, c.Rsi, c.Rdi, c.Rbp, c.R8, c.R9, c.R10, c.R11, c.R12, c.R13,
                          c.R14, c.R15}) {
        if ((value >> 32) == 0xfeeefeeeu)
            return true;
    }
    return false;
#else
    for (DWORD value : {c.Eax, c.Ebx, c.Ecx, c.Edx, c.Esi, c.Edi, c.Ebp}) {
        if (value == 0xfeeefeeeu)
            return true;
    }
    return false;
#endif
}

class RaisedFaults {
public:
    RaisedFaults() : m_handler(::AddVectoredExceptionHandler(1, &Seen))
    {
        s_faults = 0;
        s_freedReads = 0;
    }
    ~RaisedFaults() { ::RemoveVectoredExceptionHandler(m_handler); }
    RaisedFaults(const RaisedFaults&) = delete;
    RaisedFaults& operator=(const RaisedFaults&) = delete;

    // Access violations and traps (the test build's trapped overflows among them).
    int Count() const { return s_faults; }
    // The access violations through a pointer read from a freed block (HoldsFreedBlockPattern).
    int FreedMemoryReads() const { return s_freedReads; }

private:
    static LONG CALLBACK Seen(EXCEPTION_POINTERS* info)
    {
        const DWORD code = info->ExceptionRecord->ExceptionCode;
        if (code != EXCEPTION_ACCESS_VIOLATION && code != EXCEPTION_ILLEGAL_INSTRUCTION)
            return EXCEPTION_CONTINUE_SEARCH;
        ++s_faults;
        if (code == EXCEPTION_ACCESS_VIOLATION && HoldsFreedBlockPattern(*info->ContextRecord))
            ++s_freedReads;
        return EXCEPTION_CONTINUE_SEARCH;
    }
    static inline std::atomic<int> s_faults{0};
    static inline std::atomic<int> s_freedReads{0};
    PVOID m_handler;
};

} // namespace testsupport
