#pragma once
// Work handed in from other threads (an advert's reward, a network answer): any thread posts a
// call; the main thread runs every call posted before the frame began at one fixed point of
// that frame (its very start, before input), in the order posted, each inside the failure
// boundary. The main thread may post too: the call then runs at the start of the next frame. A call
// posted for an owner (a handle taken on the main thread, e.g. a component's `handle()` when the
// request was made) is skipped when the owner is gone by then.
//
// A thread that was given work on the main thread may promise to post before the next frame:
// that frame's run then waits until the promise is kept, so what the thread hands in lands on
// the same frame however the threads happen to be scheduled, as headless runs and replays need.
// The main thread goes on meanwhile and only waits if the thread is still busy when the frame
// begins; a promise not kept within the patience is given up with an error.
//
// Threads hold the queue by shared pointer, so a late answer after the engine has gone is
// simply never run.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/scene/handle.h"

namespace engine {

class MainThreadQueue : public std::enable_shared_from_this<MainThreadQueue> {
public:
    static constexpr std::chrono::milliseconds kPatience{2000};

    // Kept by keep() or by going away, on any thread; an empty one promises nothing.
    class Promise {
    public:
        Promise() = default;
        Promise(Promise&& other) noexcept;
        Promise& operator=(Promise&& other) noexcept;
        Promise(const Promise&) = delete;
        Promise& operator=(const Promise&) = delete;
        ~Promise() { keep(); }
        void keep();

    private:
        friend class MainThreadQueue;
        Promise(std::weak_ptr<MainThreadQueue> queue, long round)
            : queue_(std::move(queue)), round_(round) {}
        std::weak_ptr<MainThreadQueue> queue_;
        long round_ = 0;
    };

    // Thread-safe.
    void post(std::function<void()> call) { post(HandleId{}, std::move(call)); }
    void post(HandleId owner, std::function<void()> call);
    // Main thread: the next run waits for this promise (none when the queue is not shared).
    Promise promise();
    void setPatience(std::chrono::milliseconds patience) { patience_ = patience; }
    // Main thread: waits for the promises made so far, then runs what was posted; calls posted
    // meanwhile wait for the next run.
    void run();
    std::size_t pendingCount() const;

private:
    void kept(long round);

    struct Posted {
        HandleId owner;  // none: runs whatever happened
        std::function<void()> call;
    };
    mutable std::mutex mutex_;
    std::vector<Posted> posted_;
    std::vector<Posted> running_;  // kept to reuse its storage
    std::condition_variable keptOne_;
    int promised_ = 0;  // promises made and not yet kept
    long round_ = 0;    // which promises count: those given up belong to an earlier round
    std::chrono::milliseconds patience_ = kPatience;
};

}  // namespace engine
