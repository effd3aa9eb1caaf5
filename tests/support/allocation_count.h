#pragma once
// Heap allocations made by the whole program, counted by replacing the global allocation
// functions. A program that calls allocationCount() (a benchmark, a scenario test) links the
// replacement in; every other program keeps the standard allocator.
#include <cstdint>

namespace redrun_testing {

struct AllocationCount {
    std::uint64_t allocations = 0;  // calls of operator new (every form)
    std::uint64_t frees = 0;        // calls of operator delete with a pointer
};

AllocationCount allocationCount();

// Allocations made while a scope runs: `AllocationsDuring during; ...; during.allocations()`.
class AllocationsDuring {
public:
    AllocationsDuring() : start_(allocationCount()) {}
    std::uint64_t allocations() const { return allocationCount().allocations - start_.allocations; }
    std::uint64_t frees() const { return allocationCount().frees - start_.frees; }

private:
    AllocationCount start_;
};

}  // namespace redrun_testing
