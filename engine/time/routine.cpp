#include "engine/time/routine.h"

#include <algorithm>

#include "engine/core/assert.h"
#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/time/clock.h"

namespace engine {
namespace {
// Summed frame steps drift by float noise; a wait due within this much counts as due.
constexpr double kTimeEpsilon = 1e-6;

// The recycled frames of this thread: a list threaded through the free blocks themselves.
// Plain thread-locals (no destructor), so that a frame freed after the thread's cleanup has
// run still finds them; the cleanup returns the blocks and closes the list.
struct FreeFrame {
    FreeFrame* next;
};
thread_local FreeFrame* freeFrames = nullptr;
thread_local std::size_t freeFrameCount = 0;
thread_local bool framesClosed = false;

struct FrameListCleanup {
    bool armed = false;
    ~FrameListCleanup() {
        framesClosed = true;
        while (freeFrames) {
            FreeFrame* next = freeFrames->next;
            ::operator delete(freeFrames);
            freeFrames = next;
        }
        freeFrameCount = 0;
    }
};
thread_local FrameListCleanup frameListCleanup;
}  // namespace

std::size_t recycledRoutineFrames() {
    return freeFrameCount;
}

void* Routine::promise_type::operator new(std::size_t size) {
    if (size > kRoutineFrameBlock) return ::operator new(size);
    if (FreeFrame* f = freeFrames) {
        freeFrames = f->next;
        --freeFrameCount;
        return f;
    }
    frameListCleanup.armed = true;  // registers the cleanup for this thread
    return ::operator new(kRoutineFrameBlock);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    if (!frame) return;
    if (size > kRoutineFrameBlock || framesClosed) {
        ::operator delete(frame);
        return;
    }
    FreeFrame* f = static_cast<FreeFrame*>(frame);
    f->next = freeFrames;
    freeFrames = f;
    ++freeFrameCount;
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

RoutineScheduler::~RoutineScheduler() {
    clear();
}

void RoutineScheduler::clear() {
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (!records_[i].running) finish(i);
    records_.clear();
    wake_.clear();
    suspendFrame_.clear();
    tombstones_ = 0;
    earliestWake_ = std::numeric_limits<double>::infinity();
}

RoutineId RoutineScheduler::start(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    std::size_t index = records_.size();
    h.promise().scheduler = this;
    h.promise().slot = index;
    RoutineId id{nextId_++};
    records_.push_back({h, Ref<Component>(&owner), &owner, id});
    wake_.push_back(std::numeric_limits<double>::infinity());
    suspendFrame_.push_back(0);
    ++owner.routineCount_;
    records_[index].running = true;
    h.resume();
    records_[index].running = false;
    if (h.done() || records_[index].cancelled) {
        std::exception_ptr error = h.promise().error;
        finish(index);
        if (error) std::rethrow_exception(error);
        return {};
    }
    return id;
}

void RoutineScheduler::finish(std::size_t index) {
    Record& r = records_[index];
    if (!r.handle) return;
    r.handle.destroy();
    r.handle = {};
    wake_[index] = std::numeric_limits<double>::infinity();
    ++tombstones_;
    if (Component* owner = r.owner.get()) --owner->routineCount_;
}

void RoutineScheduler::stop(RoutineId id) {
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (records_[i].id == id && records_[i].handle) {
            if (records_[i].running)
                records_[i].cancelled = true;
            else
                finish(i);
        }
    }
}

void RoutineScheduler::stopAllOf(const Component& owner) {
    if (owner.routineCount_ == 0) return;  // most components never start one
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (records_[i].ownerAddress == &owner && records_[i].handle) {
            if (records_[i].running)
                records_[i].cancelled = true;
            else
                finish(i);
        }
    }
}

void RoutineScheduler::update() {
    const double now = clock_.time() + kTimeEpsilon;
    if (now < earliestWake_) {
        if (updating_ == 0 && tombstones_ > 0) compact();
        return;
    }
    const std::uint64_t frame = clock_.frame();
    ++updating_;
    // Every routine that suspends in the pass, or starts in it, lowers it again.
    earliestWake_ = std::numeric_limits<double>::infinity();
    double earliest = earliestWake_;
    const std::size_t count = records_.size();
    const double* wakes = wake_.data();  // read again after a resume, which may start routines
    for (std::size_t i = 0; i < count; ++i) {
        // The common case, a routine still waiting, reads one number.
        const double wake = wakes[i];
        if (wake > now || frame <= suspendFrame_[i]) {
            earliest = earliest < wake ? earliest : wake;
            continue;
        }
        resume(i);
        wakes = wake_.data();
    }
    earliestWake_ = std::min(earliestWake_, earliest);
    --updating_;
    if (updating_ == 0 && tombstones_ > 0) compact();
}

void RoutineScheduler::resume(std::size_t i) {
    Record* r = &records_[i];
    if (!r->handle) return;
    if (!r->owner.get()) {
        finish(i);
        return;
    }
    r->running = true;
    r->handle.resume();
    r = &records_[i];  // it may have started routines, which moves the records
    r->running = false;
    if (!r->handle.done() && !r->cancelled) return;
    std::exception_ptr error = r->handle.promise().error;
    finish(i);
    if (error) {
        // The failure boundary for routines: that one routine ends, the frame goes on.
        guarded([&] { std::rethrow_exception(error); },
                [&] { return detail::receiverLabel(records_[i].owner.id(), "routine"); });
    }
}

void RoutineScheduler::compact() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (!records_[i].handle) continue;
        if (kept != i) {
            records_[kept] = std::move(records_[i]);
            records_[kept].handle.promise().slot = kept;
            wake_[kept] = wake_[i];
            suspendFrame_[kept] = suspendFrame_[i];
        }
        ++kept;
    }
    records_.resize(kept);
    wake_.resize(kept);
    suspendFrame_.resize(kept);
    tombstones_ = 0;
}

bool RoutineScheduler::isRunning(RoutineId id) const {
    return std::any_of(records_.begin(), records_.end(),
                       [&](const Record& r) { return r.id == id && r.handle; });
}

std::size_t RoutineScheduler::count() const {
    return static_cast<std::size_t>(
        std::count_if(records_.begin(), records_.end(), [](const Record& r) { return r.handle; }));
}

}  // namespace engine
