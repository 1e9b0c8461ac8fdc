#pragma once
// Measures the heap memory a piece of work takes at its peak. The test program replaces malloc,
// calloc, realloc and free (which operator new and every C library use too) by counting forwarders
// to the C library's own allocator; a build with a sanitizer keeps the sanitizer's allocator and the
// meter is unavailable there.
#include <cstddef>
#include <functional>

// True when the allocations of this test program are counted.
bool AllocationMeterAvailable();
// The most bytes in use at one time while work ran, above what was in use when it began (block
// sizes as the allocator gives them, so a little above what was asked for).
size_t PeakAllocatedBy(const std::function<void()>& work);
