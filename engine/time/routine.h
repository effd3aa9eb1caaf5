#pragma once
// Routines: timed sequences written as C++20 coroutines, owned by a component.
//
//   engine::Routine SpawnAfterDelay(float d) { co_await engine::wait(d); spawn(); }
//   startRoutine(SpawnAfterDelay(0.3f));
//
// `startRoutine` runs the routine at once, inside the call, up to its first wait. A wait of
// s seconds started at game time t resumes in the first later frame whose game time is at
// least t + s (so a wait of 0 or less ends at the next frame); `nextFrame()` resumes in the
// next frame. Waits stand still while the time scale is 0. A routine stops when its owner's
// object is deactivated or destroyed; disabling only the component does not stop it.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <vector>

#include "engine/scene/handle.h"
#include "engine/time/clock.h"

namespace engine {

class Component;
class RoutineScheduler;

class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;  // set when the routine starts
        std::size_t slot = 0;  // its record in the scheduler, kept current as records move
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        // Frames come from a per-thread list of recycled blocks, so that starting a routine in
        // play allocates nothing once as many have run at once as ever will.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Hands the coroutine frame over to the scheduler.
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// The size of a recycled routine frame; a routine with a larger frame (many or large locals
// kept across a wait) takes it from the heap.
inline constexpr std::size_t kRoutineFrameBlock = 256;
// Frames on this thread's list, ready for reuse.
std::size_t recycledRoutineFrames();

struct WaitAwaiter {
    double seconds;
    bool await_ready() const noexcept { return false; }
    inline void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

inline WaitAwaiter wait(double seconds) {
    return {seconds};
}
inline WaitAwaiter nextFrame() {
    return {-std::numeric_limits<double>::infinity()};
}

struct RoutineId {
    std::uint64_t value = 0;
    bool operator==(const RoutineId&) const = default;
};

// Routines' waits read the scheduler's own clock, so a routine needs no global engine.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Runs the routine up to its first wait; an exception thrown before that reaches the caller.
    RoutineId start(Component& owner, Routine routine);
    void stop(RoutineId id);
    void stopAllOf(const Component& owner);
    // Resumes every routine whose wait is over, each inside the failure boundary.
    void update();
    bool isRunning(RoutineId id) const;
    std::size_t count() const;
    void clear();

private:
    friend struct WaitAwaiter;
    // Where a wait writes its wake time: straight into the arrays the tick's pass reads.
    void suspend(std::size_t slot, double seconds) {
        double wake = clock_.time() + seconds;
        if (wake != wake) wake = -std::numeric_limits<double>::infinity();  // NaN: next frame
        wake_[slot] = wake;
        suspendFrame_[slot] = clock_.frame();
        if (wake < earliestWake_) earliestWake_ = wake;
    }

    struct Record {
        Routine::Handle handle;
        Ref<Component> owner;
        const Component* ownerAddress = nullptr;
        RoutineId id;
        bool running = false;
        bool cancelled = false;
    };
    void finish(std::size_t index);  // destroys the frame and leaves a tombstone
    void resume(std::size_t index);  // the slow path of a tick, kept out of the scan
    void compact();

    const Clock& clock_;
    std::vector<Record> records_;
    // When each record's routine may resume, kept beside the records (not in the coroutine
    // frames) so that a tick's pass over waiting routines reads one small array: the game time
    // (infinite for a finished record) and the frame it suspended in, which it never resumes in.
    std::vector<double> wake_;
    std::vector<std::uint64_t> suspendFrame_;
    // No waiting routine wakes before this (a lower bound: a stopped one may have set it), so a
    // tick before it skips the pass.
    double earliestWake_ = std::numeric_limits<double>::infinity();
    std::size_t tombstones_ = 0;  // finished records not yet compacted away
    std::uint64_t nextId_ = 1;
    int updating_ = 0;
};

void WaitAwaiter::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->suspend(h.promise().slot, seconds);
}

}  // namespace engine
