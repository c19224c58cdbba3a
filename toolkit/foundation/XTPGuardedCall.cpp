// The guard of XTPCallGuarded, for both architectures the toolkit is built for.
//
// x86_64: exceptions are found through the unwind tables. The trampoline declares a scope record
// for the C runtime's language handler (__C_specific_handler, as a compiler's own __try would):
// the scope covers the call, its filter is XTPGuardedCallFilter and its target the landing that
// answers 1. The handler calls the filter, and for EXCEPTION_EXECUTE_HANDLER unwinds every frame
// below the trampoline and resumes at the landing with the trampoline's stack.
//
// i686: exceptions are found through the chain of registration records at fs:[0]. The trampoline
// pushes a record of its own (next, handler, landing, saved frame pointer), the handler unwinds
// the records below it (RtlUnwind) and continues at the landing on the record's stack, as a
// compiler's __except does. This build does not run on the machines the tests run on (they have
// no 32-bit Wine); it is compiled with every build of the program.
//
// Both filters let this compiler's own C++ exceptions pass: they are raised as structured
// exceptions with the codes below and must reach the caller's catch.

#include "toolkit/foundation/XTPGuardedCall.h"

#include <excpt.h>

namespace {

// The codes under which this compiler's runtime raises and unwinds C++ exceptions ("GCC" with a
// kind in the top byte).
constexpr DWORD kCxxThrowCode = 0x20474343;
constexpr DWORD kCxxUnwindCode = 0x21474343;
constexpr DWORD kCxxForcedCode = 0x22474343;

thread_local DWORD t_lastException = 0;

BOOL IsCxxException(DWORD code)
{
    return code == kCxxThrowCode || code == kCxxUnwindCode || code == kCxxForcedCode;
}

} // namespace

extern "C" int XTPGuardedCallTrampoline(void (*call)(void*), void* context);

#if defined(__x86_64__)

// Called by __C_specific_handler while it searches for a handler of an exception that reached the
// trampoline's frame.
extern "C" LONG XTPGuardedCallFilter(EXCEPTION_POINTERS* pointers, void*)
{
    const DWORD code = pointers->ExceptionRecord->ExceptionCode;
    if (IsCxxException(code))
        return EXCEPTION_CONTINUE_SEARCH;
    t_lastException = code;
    return EXCEPTION_EXECUTE_HANDLER;
}

// int XTPGuardedCallTrampoline(call /* rcx */, context /* rdx */): 0 when call returned, 1 when
// a structured exception left it. 40 bytes of frame: the callee's 32-byte home area and the
// alignment of the stack to 16 at the call. The scope ends after the nop that follows the call,
// so the return address (the nop) lies inside it.
asm(R"(
    .text
    .p2align 4
    .globl XTPGuardedCallTrampoline
    .def XTPGuardedCallTrampoline; .scl 2; .type 32; .endef
    .seh_proc XTPGuardedCallTrampoline
XTPGuardedCallTrampoline:
    subq $40, %rsp
    .seh_stackalloc 40
    .seh_endprologue
    .seh_handler __C_specific_handler, @except
    .seh_handlerdata
    .long 1
    .rva .Lxtp_guarded_begin, .Lxtp_guarded_end, XTPGuardedCallFilter, .Lxtp_guarded_landing
    .text
    movq %rcx, %rax
    movq %rdx, %rcx
.Lxtp_guarded_begin:
    callq *%rax
    nop
.Lxtp_guarded_end:
    xorl %eax, %eax
    addq $40, %rsp
    ret
.Lxtp_guarded_landing:
    movl $1, %eax
    addq $40, %rsp
    ret
    .seh_endproc
)");

#elif defined(__i386__)

namespace {

// The trampoline's registration record, as it lies on its stack.
struct GuardedRecord {
    GuardedRecord* next;
    void* handler;
    void* landing;
    DWORD framePointer;
};

} // namespace

extern "C" void XTPGuardedCallResume(GuardedRecord* record);

extern "C" EXCEPTION_DISPOSITION XTPGuardedCallHandler(EXCEPTION_RECORD* exception, void* frame, CONTEXT*, void*)
{
    if (exception->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
        return ExceptionContinueSearch;
    if (IsCxxException(exception->ExceptionCode))
        return ExceptionContinueSearch;
    t_lastException = exception->ExceptionCode;
    // Unwinds the records below ours (theirs run their termination handlers) and leaves ours at
    // the head of the chain; then on to the landing, never back into the dispatcher.
    ::RtlUnwind(frame, nullptr, exception, nullptr);
    XTPGuardedCallResume(static_cast<GuardedRecord*>(frame));
    return ExceptionContinueSearch;
}

// int XTPGuardedCallTrampoline(call, context), cdecl. The record is 16 bytes at the stack top
// while the call runs; the landing finds the stack pointer at the record and the frame pointer
// restored by XTPGuardedCallResume, pops the record from the chain and the saved registers.
asm(R"(
    .text
    .p2align 4
    .globl _XTPGuardedCallTrampoline
    .def _XTPGuardedCallTrampoline; .scl 2; .type 32; .endef
_XTPGuardedCallTrampoline:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushl %ebp
    pushl $Lxtp_guarded_landing
    pushl $_XTPGuardedCallHandler
    pushl %fs:0
    movl %esp, %fs:0
    pushl 12(%ebp)
    call *8(%ebp)
    addl $4, %esp
    xorl %eax, %eax
Lxtp_guarded_out:
    movl (%esp), %ecx
    movl %ecx, %fs:0
    addl $16, %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
Lxtp_guarded_landing:
    movl $1, %eax
    jmp Lxtp_guarded_out

    .globl _XTPGuardedCallResume
    .def _XTPGuardedCallResume; .scl 2; .type 32; .endef
_XTPGuardedCallResume:
    movl 4(%esp), %eax
    movl 12(%eax), %ebp
    movl %eax, %esp
    jmp *8(%eax)
)");

#else
#error "XTPCallGuarded has a guard for x86_64 and i686 only"
#endif

BOOL XTPCallGuarded(void (*call)(void*), void* context)
{
    return XTPGuardedCallTrampoline(call, context) == 0;
}

DWORD XTPLastGuardedException()
{
    return t_lastException;
}
