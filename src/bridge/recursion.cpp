// The recursion guard.  A native frame counts against sys.getrecursionlimit()
// like a Python frame.  Native frames are larger than the interpreter budgets
// for, so the guard also keeps a reserve of C stack: deep recursion, even with
// a raised recursion limit, ends in RecursionError instead of a stack overflow.
#include "values.hpp"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <pthread.h>
#endif

namespace bridge {

namespace {

// The interpreter's own wording for a Python-to-Python call that goes too deep.
constexpr const char* too_deep = " while calling a Python object";

thread_local int native_depth = 0;

// The address below which this thread's stack is too short for a native
// frame and the Python and library code it calls into: a quarter of the
// stack, at most 512 KiB.  0 where the stack bounds are not known.
std::uintptr_t stack_limit() {
#if defined(__linux__)
    thread_local std::uintptr_t limit = [] {
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) != 0) return std::uintptr_t{0};
        void* low = nullptr;
        std::size_t size = 0;
        const int failed = pthread_attr_getstack(&attributes, &low, &size);
        pthread_attr_destroy(&attributes);
        if (failed) return std::uintptr_t{0};
        const std::uintptr_t reserve = std::min<std::uintptr_t>(size / 4, 512 * 1024);
        return reinterpret_cast<std::uintptr_t>(low) + reserve;
    }();
    return limit;
#else
    return 0;
#endif
}

bool stack_nearly_exhausted() {
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    return here < stack_limit();
}

}  // namespace

RecursionGuard::RecursionGuard() {
    if (Py_EnterRecursiveCall(too_deep) != 0) throw_error();
    if (++native_depth > Py_GetRecursionLimit() || stack_nearly_exhausted()) {
        --native_depth;
        Py_LeaveRecursiveCall();
        PyErr_Format(PyExc_RecursionError, "maximum recursion depth exceeded%s", too_deep);
        throw_error();
    }
}

RecursionGuard::~RecursionGuard() {
    --native_depth;
    Py_LeaveRecursiveCall();
}

int python_frames_left() noexcept {
    // The interpreter's own count, kept in step by sys.setrecursionlimit().
    return PyThreadState_Get()->py_recursion_remaining;
}

}  // namespace bridge
