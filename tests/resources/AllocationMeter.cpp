/*
 * Replaces malloc, calloc, realloc and free with versions that call glibc's own and keep a running
 * count of the bytes in use. PeakAllocatedBy sets the peak to the present count, runs the work and
 * returns how far the count rose above its start, so memory freed again during the work still
 * shows. In sanitizer builds the replacements are left out, the result is 0 and
 * AllocationMeterAvailable returns false.
 */
#include "AllocationMeter.h"

#include <malloc.h>

#include <atomic>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LF_METER_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define LF_METER_OFF 1
#endif
#endif

#ifndef LF_METER_OFF
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void __libc_free(void* pointer);
}

namespace {
// Bytes in use (signed: blocks from memalign and the like are freed here but were not counted) and
// the highest value since the last PeakAllocatedBy began.
std::atomic<int64_t> gInUse{0};
std::atomic<int64_t> gPeak{0};

void Taken(void* pointer) {
  if (!pointer) return;
  const int64_t now = gInUse.fetch_add(int64_t(malloc_usable_size(pointer))) + int64_t(malloc_usable_size(pointer));
  int64_t peak = gPeak.load(std::memory_order_relaxed);
  // A failed exchange reloads peak, so the loop ends as soon as another thread has stored a value
  // at least as high.
  while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
  }
}

void Given(void* pointer) {
  if (pointer) gInUse.fetch_sub(int64_t(malloc_usable_size(pointer)));
}
}  // namespace

extern "C" {
void* malloc(size_t size) {
  void* p = __libc_malloc(size);
  Taken(p);
  return p;
}
void* calloc(size_t count, size_t size) {
  void* p = __libc_calloc(count, size);
  Taken(p);
  return p;
}
void* realloc(void* pointer, size_t size) {
  // Must come before the call, because the old block's size cannot be asked for once realloc has
  // freed it.
  Given(pointer);
  void* p = __libc_realloc(pointer, size);
  // A failed realloc leaves the old block in place.
  Taken(p ? p : (size ? pointer : nullptr));
  return p;
}
void free(void* pointer) {
  Given(pointer);
  __libc_free(pointer);
}
}

bool AllocationMeterAvailable() { return true; }

size_t PeakAllocatedBy(const std::function<void()>& work) {
  const int64_t before = gInUse.load();
  gPeak.store(before);
  work();
  const int64_t peak = gPeak.load();
  return peak > before ? size_t(peak - before) : 0;
}
#else
bool AllocationMeterAvailable() { return false; }
size_t PeakAllocatedBy(const std::function<void()>& work) {
  work();
  return 0;
}
#endif
