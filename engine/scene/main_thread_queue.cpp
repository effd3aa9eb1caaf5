/*
 * Passes calls between threads through two lists: post() appends to posted_ under the mutex, and
 * run() swaps that list into running_ and calls it unlocked. Promises are a count that run() waits
 * to see reach zero, each tagged with its round.
 */
#include "engine/scene/main_thread_queue.h"

#include "engine/core/guard.h"
#include "engine/core/log.h"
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

MainThreadQueue::Promise::Promise(Promise&& other) noexcept
    : queue_(std::move(other.queue_)), round_(other.round_) {
    other.queue_.reset();
}

MainThreadQueue::Promise& MainThreadQueue::Promise::operator=(Promise&& other) noexcept {
    if (this != &other) {
        // Dropped without being kept, the promise held so far would leave promised_ above zero and
        // make run() wait out its patience.
        keep();
        queue_ = std::move(other.queue_);
        round_ = other.round_;
        other.queue_.reset();
    }
    return *this;
}

void MainThreadQueue::Promise::keep() {
    if (auto queue = queue_.lock()) queue->kept(round_);
    queue_.reset();
}

MainThreadQueue::Promise MainThreadQueue::promise() {
    std::weak_ptr<MainThreadQueue> self = weak_from_this();
    if (self.expired()) return {};
    std::lock_guard lock(mutex_);
    ++promised_;
    return Promise(std::move(self), round_);
}

void MainThreadQueue::kept(long round) {
    {
        std::lock_guard lock(mutex_);
        // With 2 promises given up in round 0, round_ is 1; a late keep from round 0 returns here
        // and cannot lower the count of round 1.
        if (round != round_ || promised_ == 0) return;
        --promised_;
    }
    keptOne_.notify_all();
}

void MainThreadQueue::run() {
    int givenUp = 0;
    {
        std::unique_lock lock(mutex_);
        if (!keptOne_.wait_for(lock, patience_, [&] { return promised_ == 0; })) {
            givenUp = promised_;
            promised_ = 0;
            ++round_;
        }
        if (posted_.empty() && !givenUp) return;
        // Swapped under the lock but run outside it, so a call may itself post() without deadlock.
        running_.swap(posted_);
    }
    if (givenUp)
        log::error(str("Main thread: ", givenUp, " hand-over(s) from other threads not in after ",
                       patience_.count(), " ms; the frame goes on without them"));
    for (Posted& p : running_) {
        // Checked just before each call, so an owner destroyed by an earlier call in this batch is
        // skipped too.
        if (!p.owner.isNone() && !detail::resolveHandle(p.owner)) continue;
        guarded(p.call, [&] { return detail::receiverLabel(p.owner, "posted call"); });
    }
    running_.clear();
}

}  // namespace engine
