// Every test ends with a check of the process's heaps, linked into every test program.
//
// Under Wine's heap check (scripts/lib/wine-exec runs every test program with warn+heap) a freed
// block is filled with 0xfeeefeee. A read through a stale pointer then crashes at once, but a
// write through one only changes the pattern, and Wine looks at the pattern only when a heap is
// validated, which it does not do on its own: a write into a freed object would pass unseen, or
// corrupt whatever the block holds next. So after each test every heap of the process is
// validated; a damaged one fails the test, and Wine names the block on the error output
// ("err:heap ... free block overwritten"), which wine-exec also counts.
//
// Without the check (on Windows, or with TARNWICK_HEAP_CHECK=0) HeapValidate still checks the
// heaps' own structure.
//
// A read through a pointer taken from a freed block faults on 0xfeeefeee and usually ends the
// program. But the system passes over a fault raised in a window procedure it called back while it
// handled a call of its own (SetWindowPos sending WM_SIZE), in a hook or in a timer's dispatch, and
// the call answers as if the procedure had returned: the test would pass. Such faults are counted
// as they are raised, and a test during which one was raised fails.

#include <windows.h>

#include "tests/support/RaisedFaults.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// The heaps that fail HeapValidate; empty when all are whole.
std::vector<HANDLE> DamagedHeaps()
{
    std::vector<HANDLE> heaps(64);
    DWORD count = ::GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    if (count > heaps.size()) {
        // (more heaps appeared than fit: ask again with room for them)
        heaps.resize(count + 16);
        count = ::GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    }
    heaps.resize(count < heaps.size() ? count : heaps.size());
    std::vector<HANDLE> damaged;
    for (HANDLE heap : heaps) {
        if (!::HeapValidate(heap, 0, nullptr))
            damaged.push_back(heap);
    }
    return damaged;
}

std::atomic<long> g_freedBlockReads{0};

LONG CALLBACK CountFreedBlockReads(EXCEPTION_POINTERS* info)
{
    if (info->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION &&
        testsupport::HoldsFreedBlockPattern(*info->ContextRecord))
        ++g_freedBlockReads;
    return EXCEPTION_CONTINUE_SEARCH;
}

class HeapCheckListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { m_freedBlockReads = g_freedBlockReads; }

    // Called before the result printer's own OnTestEnd (end events go to the listeners in
    // reverse order), so a failure added here is still the test's.
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        const long reads = g_freedBlockReads - m_freedBlockReads;
        if (reads > 0)
            ADD_FAILURE() << reads << " read(s) through a pointer taken from a freed block faulted during this test, "
                          << "and the system passed over them (a window procedure it called back, a hook or a "
                          << "timer): the code went on as if the call had returned";
        const std::vector<HANDLE> damaged = DamagedHeaps();
        for (HANDLE heap : damaged)
            ADD_FAILURE() << "heap " << heap << " is damaged after this test: a block was written after it was freed, "
                          << "or past its end (Wine's err:heap lines on the error output name it)";
    }

    long m_freedBlockReads = 0;
};

// Registered before main runs; GoogleTest owns the listener from then on.
const bool g_registered = [] {
    ::AddVectoredExceptionHandler(1, &CountFreedBlockReads);
    ::testing::UnitTest::GetInstance()->listeners().Append(new HeapCheckListener);
    return true;
}();

} // namespace
