/*
 * Replaces the global operator new and delete with malloc and free. On a thread whose watch is
 * armed, each allocation is counted and the largest size is kept, and the allocation whose count
 * reaches failAt is refused.
 */
#include "tests/support/AllocationWatch.h"

#include <cstdlib>
#include <new>

namespace {

// Per thread: a watch armed on one thread leaves every other thread's allocations alone.
thread_local bool t_armed = false;
thread_local allocwatch::Result t_seen;
thread_local size_t t_failAt = 0;

} // namespace

namespace allocwatch {

void Arm(size_t failAt)
{
    t_seen = Result();
    t_failAt = failAt;
    t_armed = true;
}

Result Disarm()
{
    t_armed = false;
    return t_seen;
}

} // namespace allocwatch

void* operator new(size_t size)
{
    if (t_armed) {
        ++t_seen.count;
        if (size > t_seen.largest)
            t_seen.largest = size;
        // With failAt 3, the third armed allocation throws. failAt 0 never equals a count, which
        // is at least 1 here.
        if (t_seen.count == t_failAt) {
            t_seen.failed = true;
            throw std::bad_alloc();
        }
    }
    // A zero-byte request still gets a distinct block.
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void* operator new[](size_t size)
{
    return operator new(size);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, size_t) noexcept
{
    std::free(block);
}
