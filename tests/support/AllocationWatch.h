#pragma once
// Watches the allocations that the calling thread makes through operator new: how many, the
// largest, and, when asked, makes one of them fail with std::bad_alloc as an exhausted heap would.
// Only programs that link the testsupport_allocwatch object library have it: that library replaces
// the global operator new and delete of the whole program (with malloc and free underneath).

#include <cstddef>

namespace allocwatch {

struct Result {
    size_t count = 0;      // allocations made while armed
    size_t largest = 0;    // the largest size asked for
    bool failed = false;   // the allocation numbered failAt was refused
};

// Starts watching the calling thread's allocations; the one numbered failAt (1 the next, 0
// none) throws std::bad_alloc instead of allocating.
void Arm(size_t failAt = 0);
// Stops watching and says what was seen.
Result Disarm();

// Arms for its length.
class Scope {
public:
    explicit Scope(size_t failAt = 0) { Arm(failAt); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope() { Disarm(); }
};

} // namespace allocwatch
