#pragma once
// Heap allocations frame by frame, for tests that hold play to none: the frames that allocated
// or freed are kept (the first few, with their counts) so that a failure names them.
#include <cstdint>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "tests/support/allocation_count.h"

namespace redrun_testing {

class FrameAllocations {
public:
    // Frames before `firstCounted` warm up (lists grow to their size) and are not held to it.
    explicit FrameAllocations(int firstCounted) : firstCounted_(firstCounted) {
        kept_.reserve(kKept);
    }

    // Runs frame `index` through `run` and counts what it allocated and freed.
    template <class Run>
    void frame(int index, Run&& run) {
        frame(index, index >= firstCounted_, std::forward<Run>(run));
    }
    // The same, for a caller that says itself which frames are held to none (frames of
    // several runs, each with its own warm-up).
    template <class Run>
    void frame(int index, bool counted, Run&& run) {
        AllocationsDuring during;
        run();
        const std::uint64_t allocations = during.allocations(), frees = during.frees();
        if (!counted || (allocations == 0 && frees == 0)) return;
        ++frames_;
        if (kept_.size() < kKept) kept_.push_back({index, allocations, frees});
    }

    // The same, with the decision taken after the frame has run (a frame that ended a run).
    template <class Counted, class Run>
        requires std::is_invocable_r_v<bool, Counted>
    void frame(int index, Counted&& counted, Run&& run) {
        AllocationsDuring during;
        run();
        const std::uint64_t allocations = during.allocations(), frees = during.frees();
        if (!counted() || (allocations == 0 && frees == 0)) return;
        ++frames_;
        if (kept_.size() < kKept) kept_.push_back({index, allocations, frees});
    }

    bool none() const { return frames_ == 0; }
    // "frame 130: 2 allocations, 2 frees; ..." and how many frames in all.
    std::string report() const {
        std::ostringstream out;
        out << frames_ << " counted frames allocated or freed (warm-up: " << firstCounted_
            << " frames):";
        for (const Frame& f : kept_)
            out << "\n  frame " << f.index << ": " << f.allocations << " allocations, " << f.frees
                << " frees";
        if (frames_ > kept_.size()) out << "\n  ...";
        return out.str();
    }

private:
    static constexpr std::size_t kKept = 20;
    struct Frame {
        int index;
        std::uint64_t allocations, frees;
    };
    int firstCounted_;
    std::size_t frames_ = 0;
    std::vector<Frame> kept_;
};

}  // namespace redrun_testing
