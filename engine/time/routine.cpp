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
}  // namespace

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

void WaitAwaiter::await_suspend(Routine::Handle h) const {
    ENGINE_ASSERT(h.promise().clock, "a routine waits before it was started");
    const Clock& clock = *h.promise().clock;
    h.promise().suspendFrame = clock.frame();
    h.promise().wakeTime = clock.time() + seconds;
}

RoutineScheduler::~RoutineScheduler() {
    clear();
}

void RoutineScheduler::clear() {
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (!records_[i].running) finish(i);
    records_.clear();
    due_.clear();
    tombstones_ = 0;
}

RoutineId RoutineScheduler::start(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    h.promise().clock = &clock_;
    RoutineId id{nextId_++};
    records_.push_back({h, Ref<Component>(&owner), &owner, id});
    due_.emplace_back();
    ++owner.routineCount_;
    std::size_t index = records_.size() - 1;
    records_[index].running = true;
    h.resume();
    records_[index].running = false;
    if (h.done() || records_[index].cancelled) {
        std::exception_ptr error = h.promise().error;
        finish(index);
        if (error) std::rethrow_exception(error);
        return {};
    }
    suspended(index);
    return id;
}

void RoutineScheduler::suspended(std::size_t index) {
    const auto& p = records_[index].handle.promise();
    due_[index] = {p.wakeTime, p.suspendFrame};
}

void RoutineScheduler::finish(std::size_t index) {
    Record& r = records_[index];
    if (!r.handle) return;
    r.handle.destroy();
    r.handle = {};
    due_[index] = {};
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
    const std::uint64_t frame = clock_.frame();
    ++updating_;
    const std::size_t count = records_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The common case, a routine still waiting, reads one number.
        if (due_[i].wake > now || frame <= due_[i].frame) continue;
        if (!records_[i].handle) continue;
        if (!records_[i].owner.get()) {
            finish(i);
            continue;
        }
        records_[i].running = true;
        records_[i].handle.resume();
        records_[i].running = false;
        if (records_[i].handle.done() || records_[i].cancelled) {
            std::exception_ptr error = records_[i].handle.promise().error;
            finish(i);
            if (error) {
                // The failure boundary for routines: that one routine ends, the frame goes on.
                guarded([&] { std::rethrow_exception(error); },
                        [&] { return detail::receiverLabel(records_[i].owner.id(), "routine"); });
            }
        } else {
            suspended(i);
        }
    }
    --updating_;
    if (updating_ == 0 && tombstones_ > 0) compact();
}

void RoutineScheduler::compact() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (!records_[i].handle) continue;
        if (kept != i) {
            records_[kept] = std::move(records_[i]);
            due_[kept] = due_[i];
        }
        ++kept;
    }
    records_.resize(kept);
    due_.resize(kept);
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
