// 200 timers of 0.05 to 1 s that each count when they go off and start again: as routines
// (Component::startRoutine, co_await engine::wait) and as a hand-written array of due times.
// One tick is the clock's advance and the pass over the timers; the frame around it is left
// out on both sides.
#include <string>
#include <vector>

#include "bench/probes/probe.h"
#include "engine/engine.h"

namespace probe {
namespace {

constexpr int kTimers = 200;
constexpr float kTick = engine::Clock::kHeadlessStep;

float period(int i) {
    return 0.05f * float(1 + i % 20);
}

class Owner : public engine::Component {};

engine::Routine timer(float seconds, long long& fired) {
    for (;;) {
        co_await engine::wait(seconds);
        ++fired;
    }
}

class RoutinesEngine : public Workload {
public:
    RoutinesEngine() {
        auto& owner = engine_.createObject("timers").addComponent<Owner>();
        for (int i = 0; i < kTimers; ++i) owner.startRoutine(timer(period(i), fired_));
    }
    void frame() override {
        engine_.clock().advance(kTick);
        engine_.routines().update();
    }
    std::string summary() const override { return "\"fired\": " + std::to_string(fired_); }

private:
    engine::Engine engine_;
    long long fired_ = 0;
};

class RoutinesHand : public Workload {
public:
    RoutinesHand() {
        for (int i = 0; i < kTimers; ++i) timers_.push_back({period(i), period(i)});
    }
    void frame() override {
        time_ += kTick;
        for (Timer& t : timers_) {
            // The same tolerance as the routines' waits: float steps drift.
            if (time_ + 1e-6 < t.due) continue;
            ++fired_;
            t.due = time_ + t.period;
        }
    }
    std::string summary() const override { return "\"fired\": " + std::to_string(fired_); }

private:
    struct Timer {
        double due;
        float period;
    };
    std::vector<Timer> timers_;
    double time_ = 0;
    long long fired_ = 0;
};

}  // namespace

std::unique_ptr<Workload> makeRoutinesEngine() {
    return std::make_unique<RoutinesEngine>();
}
std::unique_ptr<Workload> makeRoutinesHand() {
    return std::make_unique<RoutinesHand>();
}

}  // namespace probe
