#include "framework/Lifetime.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

namespace {

struct WaitingObject {
    void* object;
    AFX_FREE_PROC free;
    ULONGLONG birthMark;     // 0: none
    ULONGLONG endedAt;       // the order in which the objects ended on this thread
};

// The youngest object first; among objects without a birth mark, the one that ended first. An
// object's destructor may still reach what made it or holds it (its bar, its site, its context),
// and those are older: freed youngest first, they are still there. (Freed in the order they
// ended, a control held across the answer that closed its frame would be freed after the frame
// its destructor reaches.)
bool FreedLater(const WaitingObject& a, const WaitingObject& b)
{
    if (a.birthMark != b.birthMark)
        return a.birthMark < b.birthMark;
    return a.endedAt > b.endedAt;
}

// Per thread, and trivially destructible on purpose: a thread's list exists only while objects
// wait (it is freed with the last of them), so nothing is left for thread exit to clean up, and a
// handler that runs during the process's static destruction still finds valid state.
thread_local int t_depth = 0;                                  // handling scopes on the stack
thread_local std::vector<WaitingObject>* t_waiting = nullptr;  // owned, a heap by FreedLater
thread_local ULONGLONG t_endedCount = 0;
// The depth at which a waiting object's destructor runs, 0 when none runs. What that destructor
// releases itself (the children it owns) goes at once, as under a plain delete: queued, it would
// outlive the memory of the owner whose destructor released it, and its own destructor may still
// reach that owner. What ends inside a message the destructor sends still waits.
thread_local int t_destructorDepth = 0;

std::atomic<ULONGLONG> g_birthMarks{0};

bool FreeAtOnce()
{
    // -1: not read yet. Read once: the answer must not change while objects wait.
    static std::atomic<int> mode{-1};
    int value = mode.load(std::memory_order_acquire);
    if (value < 0) {
        wchar_t text[8] = {};
        const DWORD length = ::GetEnvironmentVariableW(L"TARNWICK_FREE_AT_ONCE", text, 8);
        value = (length == 1 && text[0] == L'1') ? 1 : 0;
        mode.store(value, std::memory_order_release);
    }
    return value == 1;
}

// Frees the waiting objects made after bornAfter (all of them for 0), youngest first. A destructor
// that ends more objects adds them to the list (the depth stays above 0 meanwhile), and they are
// freed in the same walk when they qualify.
void FreeMadeAfter(ULONGLONG bornAfter, bool all)
{
    ++t_depth;
    const int outerDestructorDepth = std::exchange(t_destructorDepth, t_depth);
    while (t_waiting && !t_waiting->empty() && (all || t_waiting->front().birthMark > bornAfter)) {
        std::pop_heap(t_waiting->begin(), t_waiting->end(), FreedLater);
        const WaitingObject entry = t_waiting->back();
        t_waiting->pop_back();
        entry.free(entry.object);
    }
    t_destructorDepth = outerDestructorDepth;
    if (t_waiting && t_waiting->empty()) {
        delete t_waiting;
        t_waiting = nullptr;
    }
    --t_depth;
}

} // namespace

ULONGLONG AfxTakeBirthMark()
{
    return g_birthMarks.fetch_add(1, std::memory_order_relaxed) + 1;
}

ULONGLONG AfxCurrentBirthMark()
{
    return g_birthMarks.load(std::memory_order_relaxed);
}

void AfxFreeObject(void* object, AFX_FREE_PROC free, ULONGLONG birthMark)
{
    if (!object || !free)
        return;
    if (t_depth == 0 || t_depth == t_destructorDepth || FreeAtOnce()) {
        free(object);
        return;
    }
    if (!t_waiting)
        t_waiting = new std::vector<WaitingObject>;
    t_waiting->push_back({object, free, birthMark, ++t_endedCount});
    std::push_heap(t_waiting->begin(), t_waiting->end(), FreedLater);
}

BOOL AfxIsHandlingMessage()
{
    return t_depth > 0;
}

size_t AfxGetWaitingObjectCount()
{
    return t_waiting ? t_waiting->size() : 0;
}

CHandlingScope::CHandlingScope()
{
    ++t_depth;
}

CHandlingScope::~CHandlingScope()
{
    if (--t_depth == 0 && t_waiting)
        FreeMadeAfter(0, true);
}

CModalLoopScope::CModalLoopScope() : m_nBeganAt(AfxCurrentBirthMark()) {}

void CModalLoopScope::FreeWhatEnded() const
{
    if (t_waiting)
        FreeMadeAfter(m_nBeganAt, false);
}
