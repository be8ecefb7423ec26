/*
 * Replaces the global operator new and pthread_create for the test binary. Each checks its own
 * thread_local flag, armed by the matching Fail…OnThisThread function. An armed call clears the
 * flag and fails once; an unarmed call allocates with malloc or forwards to the next
 * pthread_create that dlsym finds.
 */
#include "ResourceFaults.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <cstdlib>
#include <new>

namespace {

// thread_local, so arming on one thread never makes an allocation or thread start on another
// thread fail.
thread_local bool failAllocation = false;
thread_local bool failThreadStart = false;

}  // namespace

namespace zx::test {

void FailNextAllocationOnThisThread() { failAllocation = true; }
void FailNextThreadStartOnThisThread() { failThreadStart = true; }

}  // namespace zx::test

// Allocation and release go to malloc and free together, so the sanitizers see them match.
void* operator new(std::size_t size) {
    if (failAllocation) {
        // Cleared before the throw, so only the next allocation fails and the handler that catches
        // it can allocate again.
        failAllocation = false;
        throw std::bad_alloc();
    }
    // A zero-size request takes one byte, so each new still returns its own non-null pointer.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) noexcept {
    if (failThreadStart) {
        failThreadStart = false;
        return EAGAIN;
    }
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    // Looked up once, on first use; RTLD_NEXT yields the definition after this one, normally the C
    // library's.
    static const auto real = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    return real(thread, attributes, start, argument);
}
