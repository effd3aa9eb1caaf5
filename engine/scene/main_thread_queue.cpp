/*
 * Collects calls under a mutex and runs them later as one batch, skipping those whose owner no
 * longer resolves.
 */
#include "engine/scene/main_thread_queue.h"

#include "engine/core/guard.h"
#include "engine/scene/event.h"

namespace engine {

void MainThreadQueue::post(HandleId owner, std::function<void()> call) {
    std::lock_guard lock(mutex_);
    posted_.push_back({owner, std::move(call)});
}

std::size_t MainThreadQueue::pendingCount() const {
    std::lock_guard lock(mutex_);
    return posted_.size();
}

void MainThreadQueue::run() {
    {
        std::lock_guard lock(mutex_);
        if (posted_.empty()) return;
        // Swapping takes the whole batch at once, so calls run with the mutex released and may
        // post without deadlocking.
        running_.swap(posted_);
    }
    for (Posted& p : running_) {
        if (!p.owner.isNone() && !detail::resolveHandle(p.owner)) continue;
        guarded(p.call, [&] { return detail::receiverLabel(p.owner, "posted call"); });
    }
    running_.clear();
}

}  // namespace engine
