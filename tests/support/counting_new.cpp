/*
 * Replaces the global operator new and delete so that a thread can count its heap allocations
 * between startCountingAllocations and stopCountingAllocations. The flag and counter are
 * thread_local, so other threads' allocations never add to a count. Deletes are never counted.
 */
#include "support/counting_new.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool counting = false;
thread_local long allocations = 0;
}  // namespace

namespace kelpa::test {

void startCountingAllocations() {
  allocations = 0;
  counting = true;
}

long stopCountingAllocations() {
  counting = false;
  return allocations;
}

}  // namespace kelpa::test

void* operator new(std::size_t size) {
  if (counting) ++allocations;
  // A zero-size request still allocates one byte, so each call returns a distinct pointer.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The array forms forward to the single-object forms, so each array allocation counts once.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting) ++allocations;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
