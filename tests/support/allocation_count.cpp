/*
 * Replaces the program's global operator new and delete with versions that count their calls. The
 * forms of new defined here go through allocate and those of delete through release, which share
 * two atomic counters that allocationCount reads. The throwing forms turn a null result into
 * std::bad_alloc, and the nothrow forms hand it back.
 */
#include "tests/support/allocation_count.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
// Initialised at compile time, so allocations made by static constructors in other files are
// counted correctly. Relaxed order is enough, as the counters guard no other data.
std::atomic<std::uint64_t> allocations{0};
std::atomic<std::uint64_t> frees{0};

void* allocate(std::size_t size, std::size_t alignment) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the throwing forms would take for a failure.
    if (size == 0) size = 1;
    void* p = nullptr;
    if (alignment <= alignof(std::max_align_t)) {
        p = std::malloc(size);
    } else {
        // aligned_alloc is given a multiple of the alignment: 100 bytes at 64 become (100 + 63) /
        // 64 * 64 = 128.
        std::size_t rounded = (size + alignment - 1) / alignment * alignment;
        p = std::aligned_alloc(alignment, rounded);
    }
    return p;
}

// Deleting null is allowed and not counted. free takes memory from both malloc and aligned_alloc,
// so size and alignment can be ignored.
void release(void* p) {
    if (!p) return;
    frees.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}
}  // namespace

redrun_testing::AllocationCount redrun_testing::allocationCount() {
    return {allocations.load(std::memory_order_relaxed), frees.load(std::memory_order_relaxed)};
}

void* operator new(std::size_t size) {
    if (void* p = allocate(size, alignof(std::max_align_t))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = allocate(size, alignof(std::max_align_t))) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t a) {
    if (void* p = allocate(size, std::size_t(a))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t a) {
    if (void* p = allocate(size, std::size_t(a))) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, alignof(std::max_align_t));
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, alignof(std::max_align_t));
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
