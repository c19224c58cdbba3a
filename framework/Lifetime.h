#pragma once
// Nothing is freed while it is still being answered.
//
// A handler may send a notice (to a site, an owner, the system) whose answer ends the sender, its
// owner or an object the handler still holds a pointer to, and then go on. So an object that ends
// while its thread is handling a message (inside a window procedure, a hook, a timer callback, or a
// loop that one of those runs) is not freed at once: it goes on the thread's list, and the list is
// emptied (destructors run, memory freed) when the thread's outermost handling returns. Outside any
// handling (a worker thread, start-up, a test's own body) an object is freed at once, as a plain
// delete would.
//
// The list is freed youngest first, by birth mark (objects without one last, in the order they
// ended): a destructor may still reach what made or holds its object (a control its bar, a bar its
// site, an element its context), which is older and so still there.
// What a waiting object's destructor releases itself (the children it owns) goes at once, as under
// a plain delete, while the owner's memory is still there for the child's destructor to reach.
//
// Only the memory waits. An object ends when its owner says so: its window is destroyed, it leaves
// its collection, its notices are sent and its end watches turn at that moment, so code that goes
// on after an answer meets an ended object, never freed memory; where it would act for an ended
// object, it checks and stops.
//
// A modal loop run from a handler frees, between two of its messages, what was made after the loop
// began and has ended since: the frames below the loop have not run since it began, so they can
// hold nothing made later. A long stay in one modal dialog therefore keeps its memory flat. Objects
// made before the loop, and objects that carry no birth mark, wait for the outermost handling.
//
// Threads: each thread has its own depth and list; an object is put on the list of the thread that
// ends it. Birth marks are one count for the whole process, so marks taken on different threads
// compare in time.
//
// The environment variable TARNWICK_FREE_AT_ONCE=1, read once per process, frees every object at
// once instead: it exists to measure what waiting costs (bench/lifetime), never for the program.

#include "framework/Base.h"

#include <cstddef>

// How an object on the list is freed: a function that runs its destructor and frees its memory.
using AFX_FREE_PROC = void (*)(void* object);

// A new birth mark, greater than every mark taken before it in this process.
[[nodiscard]] ULONGLONG AfxTakeBirthMark();

// The mark that the next object made will exceed: what a loop remembers when it begins.
[[nodiscard]] ULONGLONG AfxCurrentBirthMark();

// Frees the object through free: at once when this thread is outside message handling, otherwise
// when its outermost handling ends (or, when birthMark is not 0, when a modal loop that began
// before the object was made finishes one of its messages). A null object is ignored.
void AfxFreeObject(void* object, AFX_FREE_PROC free, ULONGLONG birthMark);

// An object's birth mark for AfxDeleteObject: 0 (none) unless an overload for its class says
// otherwise (command targets carry one, see CmdTarget.h).
inline ULONGLONG AfxBirthMarkOf(const void*) { return 0; }

// delete object, through the rule above.
template <class T>
void AfxDeleteObject(T* object)
{
    if (object)
        AfxFreeObject(object, [](void* p) { delete static_cast<T*>(p); }, AfxBirthMarkOf(object));
}

// TRUE while this thread is inside message handling.
[[nodiscard]] BOOL AfxIsHandlingMessage();

// The objects of this thread's list that are still waiting to be freed.
[[nodiscard]] size_t AfxGetWaitingObjectCount();

// Marks the span of one message's handling: a window procedure, a hook or timer callback, or the
// pump's turn for one message. The outermost one frees the list when it ends.
class CHandlingScope {
public:
    CHandlingScope();
    CHandlingScope(const CHandlingScope&) = delete;
    CHandlingScope& operator=(const CHandlingScope&) = delete;
    ~CHandlingScope();
};

// A modal loop run from a handler: FreeWhatEnded, called between two messages, frees what was
// made after the loop began and has ended since.
class CModalLoopScope {
public:
    CModalLoopScope();
    CModalLoopScope(const CModalLoopScope&) = delete;
    CModalLoopScope& operator=(const CModalLoopScope&) = delete;
    ~CModalLoopScope() = default;

    void FreeWhatEnded() const;

private:
    ULONGLONG m_nBeganAt;   // the birth mark when the loop began
};
