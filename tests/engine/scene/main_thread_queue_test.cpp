// Work posted from other threads runs on the main thread at the start of the next frame.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/services/ad_network.h"
#include "engine/testing/stage.h"

namespace engine::testing {
namespace main_thread_queue_test {
namespace {

// Exercises the engine's queue of posted calls from three sides: many threads posting at once,
// calls that throw or whose owner is destroyed, and a queue that outlives its engine. Each test
// posts lambdas that write to its own local variables, then checks what ran; the first two step
// the stage by hand with frame(). FrameCounter supplies a frame count to the first test and owner
// handles to the second.
class FrameCounter : public Component {
public:
    int frames = 0;

protected:
    void onFrame() override { ++frames; }
};

TEST(MainThreadQueue, CallsFromManyThreadsRunInTheNextFrameInTheOrderEachThreadPosted) {
    Stage stage;
    auto& counter = stage.createWith<FrameCounter>("Counter");
    stage.frame();
    constexpr int kThreads = 4, kEach = 200;
    // One list per posting thread. The lists are filled when the queue runs the calls, not when
    // they are posted, so they need no lock as long as one thread runs them all.
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> offMainThread{0};
    const auto mainId = std::this_thread::get_id();
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t, queue = stage.engine().mainThread()] {
                for (int i = 0; i < kEach; ++i)
                    queue->post([&, t, i] {
                        if (std::this_thread::get_id() != mainId) ++offMainThread;
                        seen[t].push_back(i);
                    });
            });
        // Joining first means all 4 * 200 = 800 calls are queued before the single frame that has
        // to run them.
        for (auto& th : threads) th.join();
    }
    EXPECT_TRUE(seen[0].empty());  // nothing runs between frames
    int framesBefore = counter.frames;
    stage.frame();
    EXPECT_EQ(counter.frames, framesBefore + 1);
    EXPECT_EQ(offMainThread.load(), 0);
    for (const auto& s : seen) {
        ASSERT_EQ(s.size(), std::size_t(kEach));
        EXPECT_TRUE(std::is_sorted(s.begin(), s.end()));
    }
    EXPECT_EQ(stage.engine().mainThread()->pendingCount(), 0u);
}

TEST(MainThreadQueue, AFailingCallIsLoggedAndAGoneOwnerIsSkipped) {
    Stage stage;
    auto& owner = stage.createWith<FrameCounter>("Owner");
    auto& gone = stage.createWith<FrameCounter>("Gone");
    auto queue = stage.engine().mainThread();
    std::vector<std::string> ran;
    queue->post(owner.handle(), [&] {
        ran.push_back("first");
        throw std::runtime_error("reward refused");
    });
    queue->post(gone.handle(), [&] { ran.push_back("for the gone one"); });
    queue->post([&] { ran.push_back("last"); });
    // A call posted on the main thread waits for the next frame too.
    queue->post([&] { queue->post([&] { ran.push_back("next frame"); }); });
    destroyNow(gone.object());
    stage.log().expect(LogLevel::Error, "FrameCounter.posted call failed on Owner: reward refused");
    stage.frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "last"}));
    EXPECT_EQ(stage.log().count(LogLevel::Error,
                                "FrameCounter.posted call failed on Owner: reward refused"),
              1);
    stage.frame();
    EXPECT_EQ(ran.back(), "next frame");
}

TEST(MainThreadQueue, AFrameWaitsForAPromisedHandOverAndGivesUpOnALateOne) {
    Stage stage;
    auto queue = stage.engine().mainThread();
    std::atomic<bool> ran = false;
    std::thread slow([&, promise = queue->promise()]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        queue->post([&] { ran = true; });
        promise.keep();
    });
    stage.frame();
    EXPECT_TRUE(ran) << "the frame began once the thread had handed over";
    slow.join();

    // A promise that is never kept holds up one frame, by the patience, and no more: kept
    // late it counts for nothing, while a new one is waited for.
    queue->setPatience(std::chrono::milliseconds(20));
    MainThreadQueue::Promise broken = queue->promise();
    stage.log().expect(LogLevel::Error, "1 hand-over(s) from other threads not in after 20 ms");
    stage.frame();
    queue->setPatience(MainThreadQueue::kPatience);
    ran = false;
    std::thread next([&, promise = queue->promise()]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        queue->post([&] { ran = true; });
        promise.keep();
    });
    broken.keep();
    stage.frame();
    EXPECT_TRUE(ran);
    next.join();
    EXPECT_EQ(stage.log().count(LogLevel::Error, "not in after"), 1);
}

TEST(MainThreadQueue, AHandOverAfterTheEngineIsGoneIsDropped) {
    // A network's late reward, from its own thread, after the game has closed.
    std::atomic<bool> ran = false;
    RewardHandler late;
    std::weak_ptr<MainThreadQueue> queue;
    {
        Stage stage;
        late = onMainThread([&](const AdReward&) { ran = true; });
        queue = stage.engine().mainThread();
    }
    EXPECT_TRUE(queue.expired()) << "the hand-over does not keep the engine's queue";
    std::thread([&] { late({"coins", 1}); }).join();
    // Nor does it land in the queue of an engine started since.
    Stage next;
    next.frames(2);
    EXPECT_EQ(next.engine().mainThread()->pendingCount(), 0u);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace main_thread_queue_test
}  // namespace engine::testing
