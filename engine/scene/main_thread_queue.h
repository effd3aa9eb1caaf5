#pragma once
// Work handed in from other threads (an advert's reward, a network answer): any thread posts a
// call; the main thread runs every call posted before the frame began at one fixed point of
// that frame (its very start, before input), in the order posted, each inside the failure
// boundary. The main thread may post too: the call then runs at the start of the next frame. A call
// posted for an owner (a handle taken on the main thread, e.g. a component's `handle()` when the
// request was made) is skipped when the owner is gone by then.
//
// Threads hold the queue by shared pointer, so a late answer after the engine has gone is
// simply never run.
#include <functional>
#include <mutex>
#include <vector>

#include "engine/scene/handle.h"

namespace engine {

class MainThreadQueue {
public:
    // Thread-safe.
    void post(std::function<void()> call) { post(HandleId{}, std::move(call)); }
    void post(HandleId owner, std::function<void()> call);
    // Main thread: runs what was posted so far; calls posted meanwhile wait for the next run.
    void run();
    std::size_t pendingCount() const;

private:
    struct Posted {
        HandleId owner;  // none: runs whatever happened
        std::function<void()> call;
    };
    mutable std::mutex mutex_;
    std::vector<Posted> posted_;
    std::vector<Posted> running_;  // kept to reuse its storage
};

}  // namespace engine
