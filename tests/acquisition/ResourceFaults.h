#pragma once
// Faults of the system's resources for the test binary that links ResourceFaults.cpp, which
// replaces the global operator new and interposes pthread_create (Boost.Thread and std::thread
// both start their threads through it). Both fail only where a test arms them, and only on the
// thread that armed them.

namespace zx::test {

// The next allocation with operator new on this thread throws std::bad_alloc.
void FailNextAllocationOnThisThread();
// The next thread this thread starts fails to start, as under a process limit (EAGAIN).
void FailNextThreadStartOnThisThread();

}  // namespace zx::test
